// Tests of the MRU list: adding within the limit, moving re-added texts, filtering by prefix and
// giving way to a waiting key press.
#include "gridbase/MRUListKx.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Copies the texts in list order, oldest first, into a vector that can be compared and printed as
// a whole.
std::vector<String> MruTexts(const TStrings* List) {
    std::vector<String> Result;
    for (int I = 0; I < List->Count(); ++I) {
        Result.push_back(List->Strings(I));
    }
    return Result;
}

class MRUListKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        // Made without an owner, so TearDown has to free the list as well as the filter target.
        List = New<TMRUListKx>(nullptr);
        Filtered = New<TStringList>();
    }
    void TearDown() override {
        Filtered->Free();
        List->Free();
    }

    TMRUListKx* List = nullptr;
    TStringList* Filtered = nullptr;
};

// Added goes through Add one text at a time, and Items is the expected list, oldest first. With
// Moscow, Tver, MOSCOW and no case sensitivity, the third text matches the first, so the stored
// Moscow moves to the end and keeps its old spelling.
struct AddCase {
    std::vector<String> Added;
    int Limit;
    bool CaseSensitive;
    std::vector<String> Items;
    const char* What;
};

TEST_F(MRUListKxTest, AddKeepsTheNewestWithinTheLimit) {
    const AddCase Cases[] = {
        {{u"one", u"two", u"three", u"four"}, 3, false, {u"two", u"three", u"four"}, "the oldest goes"},
        {{u"Moscow", u"Tver", u"MOSCOW"}, 3, false, {u"Tver", u"Moscow"}, "re-added in another case moves"},
        {{u"Moscow", u"Tver", u"MOSCOW"}, 3, true, {u"Moscow", u"Tver", u"MOSCOW"}, "case-sensitive: another text"},
        {{u"  ", u"\t\r\n", u""}, 3, false, {}, "blank texts are ignored"},
        {{u" padded "}, 3, false, {u" padded "}, "stored untrimmed"},
        {{u"Ёлка", u"ёлка"}, 3, false, {u"Ёлка"}, "case-insensitive Cyrillic"},
    };
    for (const AddCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The rows share one list, so it is emptied first. The limit and the case rule must be set
        // before the loop, because Add applies both.
        List->Items()->Clear();
        List->SetLimit(Case.Limit);
        List->SetCaseSensitive(Case.CaseSensitive);
        for (const String& S : Case.Added) {
            List->Add(S);
        }
        EXPECT_EQ(MruTexts(List->Items()), Case.Items);
    }
}

TEST_F(MRUListKxTest, LoweringTheLimitDropsTheOldest) {
    for (const char16_t* S : {u"a", u"b", u"c", u"d"}) {
        List->Add(S);
    }
    // The excess goes at once and from the front: of a, b, c, d a limit of 2 leaves c and d.
    List->SetLimit(2);
    EXPECT_EQ(MruTexts(List->Items()), (std::vector<String>{u"c", u"d"}));
    // Zero means that nothing is kept, not that there is no limit.
    List->SetLimit(0);
    EXPECT_EQ(List->Items()->Count(), 0);
}

TEST_F(MRUListKxTest, FilterKeepsTheItemsThatBeginWithTheMask) {
    List->Items()->Add(u"Alpha");
    List->Items()->Add(u"alps");
    List->Items()->Add(u"Beta");
    List->Items()->Add(u"Al");
    const struct {
        const char16_t* Mask;
        bool CaseSensitive;
        std::vector<String> Expected;
        const char* What;
    } Cases[] = {
        {u"", false, {u"Alpha", u"alps", u"Beta", u"Al"}, "an empty mask accepts every item"},
        {u"al", false, {u"Alpha", u"alps", u"Al"}, "case-insensitive"},
        {u"Al", true, {u"Alpha", u"Al"}, "case-sensitive"},
        {u"Alph", false, {u"Alpha"}, "an item shorter than the mask never matches"},
        {u"z", false, {}, "nothing"},
    };
    // Left in the target on purpose: the first row accepts all four items and would show a fifth
    // if the filter did not empty its target.
    Filtered->Add(u"stale");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        List->SetCaseSensitive(Case.CaseSensitive);
        EXPECT_TRUE(List->FilterItemsTo(Filtered, Case.Mask));
        EXPECT_EQ(MruTexts(Filtered), Case.Expected);
    }
    // The handler gets the mask's verdict in Accept and may turn it round. It is asked about
    // rejected items too: the three that begin with "al" are dropped and Beta, which does not, is
    // let in.
    List->OnFilterItem = [](TObject*, bool& Accept) { Accept = !Accept; };
    List->SetCaseSensitive(false);
    List->FilterItemsTo(Filtered, u"al");
    EXPECT_EQ(MruTexts(Filtered), (std::vector<String>{u"Beta"})) << "the event has the last word";
}

TEST_F(MRUListKxTest, AWaitingKeyPressInterruptsTheFilter) {
    for (int I = 0; I < 250; ++I) {
        // Filled directly instead of through Add. All 250 items stay, as the count after the full
        // run shows.
        List->Items()->Add(u"item " + IntToStr(I));
    }
    PostMessage(Application()->Handle(), WM_KEYDOWN, 'A', 0);
    // False means that the filter was cut short. The target then holds only part of the result, so
    // a caller must not take it for the full list.
    EXPECT_FALSE(List->FilterItemsTo(Filtered, u"item"));
    EXPECT_EQ(Filtered->Count(), 1) << "checked after the first item";
    // With the check off the same key is still waiting, yet the filter runs through all 250 items.
    List->SetCancelIfKeyInQueue(false);
    EXPECT_TRUE(List->FilterItemsTo(Filtered, u"item"));
    EXPECT_EQ(Filtered->Count(), 250);
    TMsg Msg;
    // Taking the key out also keeps it from reaching a later test in the same process.
    EXPECT_TRUE(PeekMessage(Msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << "the key stays queued for the edit";
}

TEST_F(MRUListKxTest, GeneratedItemsComeFromTheEvent) {
    // A stored text that must not appear in the result, since the list now shows generated items.
    List->Items()->Add(u"typed");
    List->SetListSourceKind(lskDataSetFieldValuesKx);
    // Clears before adding, so being called again would not pile up lines.
    List->OnFillAutogenItems = [](TObject*, TStrings* Items) {
        Items->Clear();
        Items->Add(u"from data");
    };
    EXPECT_EQ(List->ActiveItems()->Count(), 0);
    // Generated items exist only after this call. Filtering before it would work on an empty list.
    List->PrepareActiveItems();
    EXPECT_TRUE(List->FilterItemsTo(Filtered, u""));
    EXPECT_EQ(MruTexts(Filtered), (std::vector<String>{u"from data"}));
}

TEST_F(MRUListKxTest, AssignCopiesTheStoredSettings) {
    int ActiveChanges = 0;
    // Hooked up before Assign, so the count of 1 shows that copying the active state raises the
    // event, and does so once.
    List->OnActiveChanged = [&](TObject*) { ++ActiveChanges; };
    TMRUListKx* Source = New<TMRUListKx>(nullptr);
    for (const char16_t* S : {u"a", u"b", u"c"}) {
        Source->Add(S);
    }
    Source->SetActive(true);
    // Drops "a" from the source here, which is why the copy is expected to hold only b and c.
    Source->SetLimit(2);
    Source->SetRows(3);
    Source->SetCaseSensitive(true);
    List->Assign(Source);
    EXPECT_TRUE(List->Active());
    EXPECT_EQ(ActiveChanges, 1);
    EXPECT_EQ(MruTexts(List->Items()), (std::vector<String>{u"b", u"c"}));
    EXPECT_EQ(List->Limit(), 2);
    EXPECT_EQ(List->Rows(), 3);
    EXPECT_TRUE(List->CaseSensitive());
    Source->Free();
}

} // namespace
} // namespace kx

namespace kx {
namespace {

// A component with the list as its one declared property, so that the list can be written and read
// the way a form stores it.
class TMRUHolder : public TComponent {
public:
    // Built on the first call and kept for the life of the process. The property has a getter and
    // no setter, so reading fills the list that the holder already owns.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = TClassBuilder<TMRUHolder>(u"TMRUHolder", &TComponent::StaticClass())
                                         .ClassProp<TMRUListKx>(u"MRUList", &TMRUHolder::MRUList)
                                         .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    // The list is made during construction because reading a stream needs an existing object to
    // fill.
    void Create(TComponent* AOwner) override {
        TComponent::Create(AOwner);
        FList.reset(New<TMRUListKx>(this));
    }
    TMRUListKx* MRUList() const { return FList.get(); }

private:
    TOwnedPtr<TMRUListKx> FList;
};

TEST(MRUListKxStreamTest, StoresWhatDiffersFromTheDefaultsAndReadsItBack) {
    InitPlatform();
    TOwnedPtr<TMRUHolder> Source(New<TMRUHolder>(nullptr));
    TOwnedPtr<TMemoryStream> Plain(New<TMemoryStream>());
    WriteComponentToStream(*Plain, Source.get());
    const auto* Bytes = static_cast<const char*>(Plain->Memory());
    // Taken by its bounds and not as a C string, since binary stream data may contain zero bytes.
    // Property names stand in it as plain characters, so a text search finds any that were stored.
    const std::string PlainText(Bytes, Bytes + Plain->Size());
    for (const char* Unstored : {"Active", "AutoAdd", "CaseSensitive", "Limit", "ListSourceKind", "Rows"}) {
        EXPECT_EQ(PlainText.find(Unstored), std::string::npos) << Unstored << " has its default";
    }

    TMRUListKx* List = Source->MRUList();
    // Added while the default settings apply. The later limit of 5 is above the two items, so
    // nothing is dropped before writing.
    List->Add(u"первый");
    List->Add(u"second");
    List->SetActive(true);
    List->SetAutoAdd(false);
    List->SetCaseSensitive(true);
    List->SetLimit(5);
    List->SetListSourceKind(lskDataSetFieldValuesKx);
    List->SetRows(12);
    TOwnedPtr<TMemoryStream> Full(New<TMemoryStream>());
    WriteComponentToStream(*Full, Source.get());
    TOwnedPtr<TMRUHolder> Target(New<TMRUHolder>(nullptr));
    // Writing leaves the position at the end, so without this the reader would find nothing.
    Full->SetPosition(0);
    ReadComponentFromStream(*Full, Target.get());
    const TMRUListKx* Read = Target->MRUList();
    EXPECT_EQ(MruTexts(Read->Items()), (std::vector<String>{u"первый", u"second"}));
    EXPECT_TRUE(Read->Active());
    EXPECT_FALSE(Read->AutoAdd());
    EXPECT_TRUE(Read->CaseSensitive());
    EXPECT_EQ(Read->Limit(), 5);
    EXPECT_EQ(Read->ListSourceKind(), lskDataSetFieldValuesKx);
    EXPECT_EQ(Read->Rows(), 12);
}

} // namespace
} // namespace kx
