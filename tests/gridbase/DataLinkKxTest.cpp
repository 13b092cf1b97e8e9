// Tests of the forwarding data link and of the distinct-value list following a small array
// dataset: sorted distinct texts, one walk per change, the change kinds it reacts to, the case rule,
// missing fields and outside data sources.
#include "gridbase/DataLinkKx.h"

#include "tests/platform/ArrayDataSet.h"

#include "platform/classes/Strings.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kx;
using test::TArrayDataSet;

namespace {

// Copies the strings out by value, so a result stays usable after a later read rebuilds the list,
// and two results can be compared whole, order included.
std::vector<String> Texts(TStrings& Strings) {
    std::vector<String> Result;
    for (int I = 0; I < Strings.Count(); ++I) {
        Result.push_back(Strings.Strings(I));
    }
    return Result;
}

class DataLinkKxTest : public ::testing::Test {
protected:
    // Seven rows get IDs 1 to 7. Ignoring case they hold four distinct texts (empty, abc, b, x);
    // with case they hold five, because "ABC" then counts by itself.
    void SetUp() override {
        Table = MakeTable({u"abc", u"x", u"ABC", nullptr, u"b", u"abc", nullptr});
        // Building the list moves the dataset's cursor, so counting scroll events shows whether a
        // read walked the rows or answered from what it had.
        Table->AfterScroll = [this](TDataSet*) { ++Scrolls; };
        List = TIntfPtr<TDatasetFieldValueListKx>(New<TDatasetFieldValueListKx>());
        List->SetDataSet(Table);
        List->SetFieldName(u"Name");
    }
    void TearDown() override {
        // The list is released first, while the dataset it is linked to still exists.
        List.Reset();
        Table->Free();
    }

    // Rows with IDs 1.. and the given names (nullptr: a null name).
    static TArrayDataSet* MakeTable(std::initializer_list<const char16_t*> Names) {
        // The table comes back open, and the caller must free it. The counter is raised before
        // use, so the first row gets ID 1.
        auto* Result = New<TArrayDataSet>(nullptr);
        Result->FieldDefs().Add(u"ID", ftInteger);
        Result->FieldDefs().Add(u"Name", ftString, 20);
        int Id = 0;
        for (const char16_t* Name : Names) {
            Result->AddRow({Variant(++Id), Name ? Variant(Name) : Null()});
        }
        Result->Open();
        return Result;
    }
    int CurrentId() { return Table->FieldByName(u"ID")->AsInteger(); }
    // Reads the values and says whether that read walked the dataset.
    bool ReadWalks() {
        // Only the difference counts, so scrolls a test caused earlier do not matter. The read
        // itself brings the list up to date: a second call with no change in between returns
        // false.
        const int Before = Scrolls;
        List->Values();
        return Scrolls != Before;
    }

    TArrayDataSet* Table = nullptr;
    TIntfPtr<TDatasetFieldValueListKx> List;
    int Scrolls = 0;
};

TEST_F(DataLinkKxTest, ValuesAreSortedDistinctTextsAndTheCursorStays) {
    // The cursor is put on a middle row, where a walk that failed to restore it would show.
    Table->Locate(u"ID", Variant(5), {});
    EXPECT_TRUE(List->Obsolete());
    // Case is ignored by default; a null name gives the empty text once.
    EXPECT_EQ(Texts(List->Values()), (std::vector<String>{u"", u"abc", u"b", u"x"}));
    EXPECT_FALSE(List->Obsolete());
    EXPECT_EQ(CurrentId(), 5);
    EXPECT_FALSE(Table->ControlsDisabled());

    IMemTableDataFieldValueListKx* Intf = Supports<IMemTableDataFieldValueListKx>(List.Get());
    ASSERT_NE(Intf, nullptr);
    // The filter does not narrow the list: "a*" would match only "abc", yet all four texts remain,
    // and both accessors return the same object.
    Intf->SetFilter(u"a*");
    EXPECT_EQ(&Intf->GetValues(), &List->Values());
    EXPECT_EQ(List->Values().Count(), 4);
}

TEST_F(DataLinkKxTest, CaseSensitiveKeepsTextsThatDifferInCase) {
    List->SetCaseSensitive(true);
    EXPECT_TRUE(List->CaseSensitive());
    const std::vector<String> Values = Texts(List->Values());
    // The five are the empty text, "abc", "ABC", "b" and "x". The two spellings are searched for,
    // not compared by position, so their relative order is left open.
    EXPECT_EQ(Values.size(), 5u);
    EXPECT_NE(std::find(Values.begin(), Values.end(), u"abc"), Values.end());
    EXPECT_NE(std::find(Values.begin(), Values.end(), u"ABC"), Values.end());

    List->SetCaseSensitive(false);
    EXPECT_EQ(List->Values().Count(), 4);
}

TEST_F(DataLinkKxTest, ReadsWalkOnlyAfterAChange) {
    EXPECT_TRUE(ReadWalks());
    EXPECT_FALSE(ReadWalks());

    struct Change {
        const char* What;
        std::function<void()> Action;
        bool Rebuilds;
    };
    // The entries run in order on the same dataset and build on each other: the post needs the
    // edit begun by the entry before it. Each read also leaves the list current for the next
    // entry.
    const Change Changes[] = {
        {"scrolling", [&] { Table->Next(); }, false},
        {"editing a field before the post",
         [&] {
             Table->Edit();
             Table->FieldByName(u"Name")->SetAsString(u"edited");
         },
         false},
        {"posting", [&] { Table->Post(); }, true},
        {"the same field name", [&] { List->SetFieldName(u"Name"); }, false},
        {"the field name in another case", [&] { List->SetFieldName(u"NAME"); }, true},
        {"the same dataset: the link is detached and attached again", [&] { List->SetDataSet(Table); }, true},
        {"the same case rule", [&] { List->SetCaseSensitive(false); }, false},
    };
    for (const Change& C : Changes) {
        SCOPED_TRACE(C.What);
        C.Action();
        // Obsolete has to be asked before ReadWalks, because a successful read clears it.
        EXPECT_EQ(List->Obsolete(), C.Rebuilds);
        EXPECT_EQ(ReadWalks(), C.Rebuilds);
    }
    const std::vector<String> Values = Texts(List->Values());
    EXPECT_NE(std::find(Values.begin(), Values.end(), u"edited"), Values.end());
}

TEST_F(DataLinkKxTest, ValuesFollowAppendsAndDeletes) {
    // The first read builds the list, so the later results can only come from it noticing the
    // changes.
    EXPECT_EQ(List->Values().Count(), 4);

    Table->Append();
    Table->FieldByName(u"ID")->SetAsInteger(100);
    Table->FieldByName(u"Name")->SetAsString(u"zz");
    Table->Post();
    EXPECT_EQ(Texts(List->Values()), (std::vector<String>{u"", u"abc", u"b", u"x", u"zz"}));

    // Row 2 holds the only "x", so the text disappears with it. Deleting row 1 would not remove
    // "abc", which rows 3 and 6 also give.
    Table->Locate(u"ID", Variant(2), {});
    Table->Delete();
    EXPECT_EQ(Texts(List->Values()), (std::vector<String>{u"", u"abc", u"b", u"zz"}));
}

TEST_F(DataLinkKxTest, MissingFieldOrClosedDataSetGivesAnEmptyListEveryTime) {
    List->SetFieldName(u"Absent");
    EXPECT_EQ(List->Values().Count(), 0);
    // A read that finds no field leaves the list obsolete, so the next read tries again. That is
    // why reopening the dataset below is enough to bring the four texts back.
    EXPECT_TRUE(List->Obsolete());

    List->SetFieldName(u"Name");
    Table->Close();
    EXPECT_EQ(List->Values().Count(), 0);
    EXPECT_TRUE(List->Obsolete());
    Table->Open();
    EXPECT_EQ(List->Values().Count(), 4);

    List->SetDataSet(nullptr);
    EXPECT_EQ(List->DataSet(), nullptr);
    EXPECT_EQ(List->Values().Count(), 0);
}

TEST_F(DataLinkKxTest, OutsideDataSourceReplacesTheOwnOne) {
    TArrayDataSet* Other = MakeTable({u"q", u"p"});
    TDataSource* Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Other);

    // Reading first makes the list current, so the obsolete state below comes from the change of
    // source.
    List->Values();
    List->SetDataSource(Source);
    EXPECT_TRUE(List->Obsolete());
    EXPECT_EQ(List->DataSource(), Source);
    EXPECT_EQ(List->DataSet(), Table); // the own source keeps its dataset
    EXPECT_EQ(Texts(List->Values()), (std::vector<String>{u"p", u"q"}));

    // Giving a dataset again leaves the outside source.
    List->SetDataSet(Table);
    EXPECT_NE(List->DataSource(), Source);
    EXPECT_EQ(List->Values().Count(), 4);

    // The list goes before the source and the source before its dataset, so nothing is freed while
    // something still points to it. TearDown then finds the list pointer already empty.
    List.Reset();
    Source->Free();
    Other->Free();
}

TEST(DataLinkKxForwardTest, LinkForwardsEveryDataEvent) {
    TArrayDataSet* Table = New<TArrayDataSet>(nullptr);
    Table->FieldDefs().Add(u"ID", ftInteger);
    for (int Id = 1; Id <= 3; ++Id) {
        Table->AddRow({Variant(Id)});
    }
    TDataSource* Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    TDataLinkKx* Link = New<TDataLinkKx>();
    std::vector<TDataEvent> Events;
    Link->OnDataEvent = [&Events](TDataEvent Event, NativeInt) { Events.push_back(Event); };
    Link->SetDataSource(Source);

    Table->Open();
    EXPECT_TRUE(Link->Active()); // the platform link's own handling ran first
    // Events from attaching and opening are dropped, so the three searched for below come from the
    // steps in between: Next scrolls, Edit changes the state, and the assignment changes a field.
    Events.clear();
    Table->Next();
    Table->Edit();
    Table->FieldByName(u"ID")->SetAsInteger(7);
    EXPECT_NE(std::find(Events.begin(), Events.end(), deDataSetScroll), Events.end());
    EXPECT_NE(std::find(Events.begin(), Events.end(), deUpdateState), Events.end());
    EXPECT_NE(std::find(Events.begin(), Events.end(), deFieldChange), Events.end());
    // Cancelling gives up the unposted 7, so the dataset is not freed in the middle of an edit.
    Table->Cancel();

    Link->Free();
    Source->Free();
    Table->Free();
}

} // namespace
