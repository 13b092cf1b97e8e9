// Tests of context lists and contexts: names, paths, notices and deletion.
#include "dataprovider/DataContexts.h"

#include "TestProvider.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// Top level: A, B, Fixed; below A: C.
class DataContextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartDataProvider();
        Provider.reset(New<TTestProvider>(nullptr));
        Top = Provider->UseContexts();
        A = TTestProvider::AddContext(Top, u"A");
        B = TTestProvider::AddContext(Top, u"B");
        Fixed = TTestProvider::AddContext(Top, u"Fixed", true);
        Below = Provider->SubContexts(A);
        C = TTestProvider::AddContext(Below, u"C");
    }

    TOwnedPtr<TTestProvider> Provider;
    TPxDataContexts* Top = nullptr;
    TPxDataContexts* Below = nullptr;
    IPxDataContext *A = nullptr, *B = nullptr, *Fixed = nullptr, *C = nullptr;
};

struct NameCase {
    bool FromBelow;
    const char16_t* Path;
    const char16_t* Found;
    const char* What;
};

const NameCase NameCases[] = {
    {false, u"a", u"A", "case is ignored"},
    {false, u"B", u"B", "plain name"},
    {false, u"..", nullptr, "nothing above the top level"},
    {false, u"Z", nullptr, "unknown name"},
    {true, u"C", u"C", "own list"},
    {true, u"../B", u"B", "the ancestor's list"},
    {true, u"/Fixed", u"Fixed", "a leading separator goes to the top level"},
    {true, u"\\A", u"A", "backslash"},
    {false, u"A/B", u"B", "a name path continues in the matched context's list"},
};

TEST_F(DataContextsTest, ContextByNameFollowsNamesAndPaths) {
    for (const NameCase& Case : NameCases) {
        SCOPED_TRACE(Case.What);
        IPxDataContext* Found = (Case.FromBelow ? Below : Top)->ContextByName(Case.Path);
        if (!Case.Found) {
            EXPECT_EQ(Found, nullptr);
            continue;
        }
        ASSERT_NE(Found, nullptr);
        EXPECT_EQ(Found->ContextName(), Case.Found);
    }
}

TEST_F(DataContextsTest, RenamingKeepsNamesUniqueWithinTheList) {
    auto* Manager = Supports<IPxDataContextManager>(A);
    ASSERT_NE(Manager, nullptr);
    Manager->RenameContext(u"A"); // its own name: nothing happens
    EXPECT_EQ(A->ContextName(), u"A");
    Manager->RenameContext(u"a"); // its own name in another case: only the case changes
    EXPECT_EQ(A->ContextName(), u"a");
    try {
        Manager->RenameContext(u"b");
        ADD_FAILURE() << "renamed";
    } catch (const EPxDataContexts& Error) {
        EXPECT_EQ(Error.Message(), u"A context with that name already exists");
    }
    EXPECT_EQ(A->ContextName(), u"a");
    Manager->RenameContext(u"C"); // C lives in another list
    EXPECT_EQ(A->ContextName(), u"C");
}

TEST_F(DataContextsTest, AddingAndDeletingContexts) {
    TRecordingListener Listener;
    Provider->AddChangeListener(&Listener);

    Top->AppendContext(B); // the same context again: one entry, no notice
    EXPECT_EQ(Top->ContextCount(), 3);
    // Made for the list below (a name free there), then offered to the top level.
    TIntfPtr<IPxDataContext> Twin(New<TPxDataContext>(Below, u"b"));
    try {
        Top->AppendContext(Twin.Get());
        ADD_FAILURE() << "added";
    } catch (const EPxDataContexts& Error) {
        EXPECT_EQ(Error.Message(), u"A context with that name already exists");
    }
    EXPECT_EQ(Top->ContextCount(), 3);

    auto* Manager = Supports<IPxDataContextsManager>(Top);
    ASSERT_NE(Manager, nullptr);
    Manager->DeleteContext(Fixed); // cannot be deleted: stays, without an error
    EXPECT_EQ(Top->IndexOfContext(Fixed), 2);
    EXPECT_TRUE(Listener.Notices.empty());

    IInterface* const BSource = B;
    Manager->DeleteContext(B);
    EXPECT_EQ(Top->IndexOfContext(B), -1);
    ASSERT_EQ(Listener.Notices.size(), 2u);
    EXPECT_EQ(Listener.Notices[0], (TRecordingListener::TNotice{true, pcrContextDelete, BSource}));
    EXPECT_EQ(Listener.Notices[1], (TRecordingListener::TNotice{false, pcrContextDelete, nullptr}));

    IPxDataContext* Made = Manager->NewContext();
    EXPECT_EQ(Made->ContextName(), u"New1");
    EXPECT_EQ(Top->ContextCount(), 3);
    EXPECT_EQ(Listener.Notices.back().Reason, pcrContextAdd);
    Provider->RemoveChangeListener(&Listener);
}

TEST_F(DataContextsTest, ContextNeedsAListAndAFreeName) {
    try {
        New<TPxDataContext>(static_cast<TPxBaseDataContexts*>(nullptr), u"X");
        ADD_FAILURE() << "made";
    } catch (const EPxDataContexts& Error) {
        EXPECT_EQ(Error.Message(), u"Cannot create a context without a context list owner");
    }
    EXPECT_THROW(New<TPxDataContext>(Top, u"A"), EPxDataContexts);
}

// A consumer may keep a context after its provider dropped the list: the context must not reach
// the freed list.
TEST_F(DataContextsTest, ContextKeptAfterItsListIsFreedForgetsTheList) {
    TIntfPtr<IPxDataContext> Kept(C);
    Provider->SubContexts(B); // the list below A goes
    EXPECT_EQ(Kept->OwnerContexts(), nullptr);
}

} // namespace
} // namespace kx::test
