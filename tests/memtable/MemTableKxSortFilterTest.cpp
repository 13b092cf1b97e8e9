// MemTableKxSortFilterTest.cpp: a table sorted by a sort-order text, filtered by its expression, its
// event and extra filters, and following a master table.
#include "memtable/MemTableKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/DataDriverKx.h"
#include "memtable/ExtraFiltersKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/ServerOperationsKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataLink.h"
#include "platform/db/FieldDefs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

using test::AddInteger;
using test::AddString;
using test::MakeTable;
using test::MessageOf;
using test::Utf8;

using Rows = std::vector<std::string>;

// Name (text), Num (integer), Grp (integer).
class SortFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"T");
        AddString(Table, u"Name", 20, true);
        AddInteger(Table, u"Num");
        AddInteger(Table, u"Grp");
        Table->Open();
    }
    void TearDown() override { Table->Free(); }

    void Add(const String& Name, const Variant& Num, int Grp = 0) {
        Table->Append();
        Table->FieldByName(u"Name")->SetAsString(Name);
        Table->FieldByName(u"Num")->SetAsVariant(Num);
        Table->FieldByName(u"Grp")->SetAsInteger(Grp);
        Table->Post();
    }

    // "Name:Num" of every row, first to last.
    Rows Shown() {
        Rows Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result.push_back(Utf8(Table->FieldByName(u"Name")->AsString()) + ":" +
                             Utf8(Table->FieldByName(u"Num")->AsString()));
        }
        return Result;
    }

    TMemTableKx* Table = nullptr;
};

struct SortCase {
    const char* What;
    const char16_t* Order;
    Rows Expected;
};

TEST_F(SortFilterTest, SortOrderTextsOrderByTheirTermsWithNullFirstAndEqualKeysInStoredOrder) {
    Add(u"b", 2);
    Add(u"a", Null());
    Add(u"B", 1);
    Add(u"a", 2);
    Add(u"c", 1);
    const SortCase Cases[] = {
        {"ascending, Null first, ties stored", u"Num", {"a:", "B:1", "c:1", "b:2", "a:2"}},
        {"descending, Null last", u"Num DESC", {"b:2", "a:2", "B:1", "c:1", "a:"}},
        {"two terms by ';'", u"Name DESC;Num", {"c:1", "b:2", "a:", "a:2", "B:1"}},
        {"DESC then ASC stays descending, ','", u"Num DESC ASC, Name", {"a:2", "b:2", "B:1", "c:1", "a:"}},
        {"empty text: stored order", u"", {"b:2", "a:", "B:1", "a:2", "c:1"}},
    };
    for (const SortCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->SetSortOrder(Case.Order);
        EXPECT_EQ(Shown(), Case.Expected);
    }
}

TEST_F(SortFilterTest, CaseInsensitiveTextFieldsSortAndFilterWithoutRegardToCase) {
    Add(u"b", 1);
    Add(u"A", 2);
    Add(u"a", 3);
    Add(u"B", 4);
    Table->SetSortOrder(u"Name");
    EXPECT_EQ(Shown(), (Rows{"A:2", "B:4", "a:3", "b:1"}));
    Table->SetOptions({mtoPersistentStructKx, mtoTextFieldsCaseInsensitive});
    EXPECT_EQ(Shown(), (Rows{"A:2", "a:3", "b:1", "B:4"}));
    Table->SetFilter(u"Name = 'b'");
    Table->SetFiltered(true);
    EXPECT_EQ(Shown(), (Rows{"b:1", "B:4"}));
}

// A NaN compared as unordered with every value: the keyed sort declined it and the pair comparison
// tied it with every number, so one NaN left the whole column unsorted ("3 NaN 1 2 NaN -3 ...").
// NaN now has one place, after every number, in the sort, locate and the filter alike.
TEST(NaNOrderTest, NaNComesAfterEveryNumberInSortLocateAndFilter) {
    TMemTableKx* Table = MakeTable(u"T");
    AddInteger(Table, u"Id");
    auto* F = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    F->SetFieldName(u"F");
    F->SetNumericDataType(fdtFloatKx);
    Table->Open();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Values[] = {3, NaN, 1, 2, -NaN, -3, -1, 0.5, -HUGE_VAL, HUGE_VAL};
    int Id = 0;
    for (const double Value : Values) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(++Id);
        Table->FieldByName(u"F")->SetAsFloat(Value);
        Table->Post();
    }
    Table->Append();
    Table->FieldByName(u"Id")->SetAsInteger(++Id);
    Table->Post();
    const auto Ids = [Table] {
        std::string Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result += std::to_string(Table->FieldByName(u"Id")->AsInteger()) + " ";
        }
        return Result;
    };
    const std::pair<const char16_t*, const char*> Orders[] = {
        {u"F; Id", "11 9 6 7 8 3 4 1 10 2 5 "},
        {u"F DESC; Id", "2 5 10 1 4 3 8 7 6 9 11 "},
        {u"F DESC; Id DESC", "5 2 10 1 4 3 8 7 6 9 11 "},
    };
    for (const auto& [Order, Expected] : Orders) {
        SCOPED_TRACE(Utf8(Order));
        Table->SetSortOrder(Order);
        EXPECT_EQ(Ids(), Expected);
        // An edit places its record by the pair comparison, where the sort put it.
        Table->Locate(u"Id", Variant(4), {});
        Table->Edit();
        Table->FieldByName(u"F")->SetAsFloat(NaN);
        Table->Post();
        Table->Edit();
        Table->FieldByName(u"F")->SetAsFloat(2);
        Table->Post();
        EXPECT_EQ(Ids(), Expected) << "after an edit to NaN and back";
    }
    Table->SetSortOrder(u"Id");
    EXPECT_TRUE(Table->Locate(u"F", Variant(NaN), {}));
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 2);
    EXPECT_TRUE(Table->Locate(u"F;Id", VarArrayOf({Variant(-NaN), Variant(5)}), {}));
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 5);

    const std::pair<const char16_t*, const char*> Filters[] = {
        {u"F > 2", "1 2 5 10 "},
        // Null orders before every value and equals only Null.
        {u"F <= 1", "3 6 7 8 9 11 "},
        {u"F <> 3", "2 3 4 5 6 7 8 9 10 11 "},
    };
    Table->SetFiltered(true);
    for (const auto& [Filter, Expected] : Filters) {
        SCOPED_TRACE(Utf8(Filter));
        Table->SetFilter(Filter);
        EXPECT_EQ(Ids(), Expected);
    }
    Table->Free();
}

// Searching and sorting share one rule for what a text field is. The sort's own list had left out
// fixed-width wide text, so a case-insensitive sort ordered such a field by case.
TEST(FixedWidthTextTest, FixedWidthTextFieldsLocateAndSortAsText) {
    const std::pair<TStringDataFieldTypesKx, const char*> Types[] = {
        {fdtFixedCharKx, "fixed 8-bit text"},
        {fdtFixedWideCharKx, "fixed wide text"},
    };
    for (const auto& [Type, What] : Types) {
        SCOPED_TRACE(What);
        TMemTableKx* Table = MakeTable(u"T");
        auto* Code = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
        Code->SetFieldName(u"Code");
        Code->SetStringDataType(Type);
        Code->SetSize(6);
        Table->Open();
        for (const char16_t* Text : {u"b", u"Ab", u"a", u"B"}) {
            Table->Append();
            Table->FieldByName(u"Code")->SetAsString(Text);
            Table->Post();
        }
        EXPECT_TRUE(Table->Locate(u"Code", Variant(String(u"A")), {loPartialKey}));
        EXPECT_EQ(Table->FieldByName(u"Code")->AsString(), u"Ab");
        EXPECT_TRUE(Table->Locate(u"Code", Variant(String(u"AB")), {loCaseInsensitive}));
        EXPECT_EQ(Table->FieldByName(u"Code")->AsString(), u"Ab");

        Table->SetOptions({mtoPersistentStructKx, mtoTextFieldsCaseInsensitive});
        Table->SetSortOrder(u"Code");
        std::string Shown;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Shown += Utf8(Table->FieldByName(u"Code")->AsString()) + " ";
        }
        EXPECT_EQ(Shown, "a Ab b B ");
        Table->Free();
    }
}

TEST_F(SortFilterTest, AnEditedRecordMovesToItsPlaceAndTheOthersKeepTheirOrder) {
    for (int I = 1; I <= 6; ++I) {
        Add(String(1, static_cast<Char>(u'a' + I - 1)), (I % 3) * 10);
    }
    Table->SetSortOrder(u"Num");
    ASSERT_EQ(Shown(), (Rows{"c:0", "f:0", "a:10", "d:10", "b:20", "e:20"}));
    ASSERT_TRUE(Table->Locate(u"Name", String(u"a"), {}));
    Table->Edit();
    Table->FieldByName(u"Num")->SetAsInteger(15);
    Table->Post();
    // The cursor stays on the edited record at its new place.
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"a");
    EXPECT_EQ(Table->RecNo(), 4);
    EXPECT_EQ(Shown(), (Rows{"c:0", "f:0", "d:10", "a:15", "b:20", "e:20"}));
    Add(u"g", 5);
    EXPECT_EQ(Shown(), (Rows{"c:0", "f:0", "g:5", "d:10", "a:15", "b:20", "e:20"}));
}

// A link holding text typed into the edited record's Name, as a grid's cell editor does.
class TTypedNameLink : public TDataLink {
public:
    String Typed;

protected:
    void UpdateData() override {
        if (!Typed.empty()) {
            DataSet()->FieldByName(u"Name")->SetAsString(Typed);
            Typed.clear();
        }
    }
};

// With the controls held, the table's moves, sorts and filters left the edited record as unmodified:
// the held request for the links' edits never reached them and the typed text was lost.
TEST_F(SortFilterTest, WithTheControlsHeldEveryMoveSortAndFilterWritesTheTypedTextFirst) {
    int Num = 0;
    for (const char16_t* Name : {u"d", u"b", u"c", u"a"}) {
        Add(Name, ++Num);
    }
    TDataSource* Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    auto* Link = New<TTypedNameLink>();
    Link->SetDataSource(Source);
    struct Case {
        const char* What;
        std::function<void()> Leave;
    };
    const Case Cases[] = {
        {"First", [&] { Table->First(); }},
        {"Locate", [&] { Table->Locate(u"Name", String(u"c"), {}); }},
        {"RecNo", [&] { Table->SetRecNo(4); }},
        {"sort", [&] { Table->SetSortOrder(u"Name"); }},
        {"filter",
         [&] {
             Table->SetFilter(u"Num > 0");
             Table->SetFiltered(true);
         }},
        {"Refresh", [&] { Table->Refresh(); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Table->SetFiltered(false);
        Table->SetSortOrder(u"");
        ASSERT_TRUE(Table->Locate(u"Num", 2, {}));
        Table->Edit();
        Link->Typed = u"typed";
        Table->DisableControls();
        C.Leave();
        Table->EnableControls();
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_TRUE(Link->Typed.empty());
        Link->Typed.clear();
        ASSERT_TRUE(Table->Locate(u"Num", 2, {}));
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"typed");
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(u"b");
        Table->Post();
    }
    Link->Free();
    Source->Free();
}

TEST_F(SortFilterTest, ARefusedSortOrderRaisesAndKeepsThePreviousOrder) {
    Add(u"b", 1);
    Add(u"a", 2);
    Table->SetSortOrder(u"Name");
    EXPECT_EQ(MessageOf([&] { Table->SetSortOrder(u"Nope"); }), u" Field - \"Nope\" not found.");
    EXPECT_EQ(MessageOf([&] { Table->SortByOrderText(u"Name Num"); }), u" Invalid token - \"Num\"");
    EXPECT_EQ(Table->SortOrder(), u"Name");
    EXPECT_EQ(Shown(), (Rows{"a:2", "b:1"}));
}

TEST_F(SortFilterTest, SortByOrderTextReordersTheStoredRecordsOnce) {
    Add(u"b", 1);
    Add(u"c", 3);
    Add(u"a", 2);
    Table->SortByOrderText(u"Num DESC");
    EXPECT_EQ(Shown(), (Rows{"c:3", "a:2", "b:1"}));
    EXPECT_TRUE(Table->SortOrder().empty());
    Add(u"d", 9); // no sort order in force: a new row goes last
    EXPECT_EQ(Shown(), (Rows{"c:3", "a:2", "b:1", "d:9"}));
}

TEST_F(SortFilterTest, AFilterTextAppliesOnlyWhileFilteredAndMovesToTheFirstRow) {
    Add(u"a", 1);
    Add(u"b", 2);
    Add(u"c", 3);
    Table->SetFilter(u"Num >= 2");
    EXPECT_EQ(Table->RecordCount(), 3);
    Table->Last();
    Table->SetFiltered(true);
    EXPECT_EQ(Table->RecNo(), 1);
    EXPECT_EQ(Shown(), (Rows{"b:2", "c:3"}));
    Table->SetFilter(u"Num < 2");
    EXPECT_EQ(Shown(), (Rows{"a:1"}));
    Table->SetFiltered(false);
    EXPECT_EQ(Table->RecordCount(), 3);
}

TEST_F(SortFilterTest, AFilterThatDoesNotCompileRaisesAndKeepsThePreviousFiltering) {
    // Fault: the text was stored and the view rebuilt before compiling, so a typo left the table
    // silently unfiltered.
    Add(u"a", 1);
    Add(u"b", 2);
    Table->SetFilter(u"Num = 2");
    Table->SetFiltered(true);
    EXPECT_ANY_THROW(Table->SetFilter(u"Num = = 2"));
    EXPECT_EQ(Table->Filter(), u"Num = 2");
    EXPECT_EQ(Shown(), (Rows{"b:2"}));
    // A posted edit is still filtered by the kept expression.
    Add(u"c", 3);
    EXPECT_EQ(Shown(), (Rows{"b:2"}));
}

TEST_F(SortFilterTest, TheFilterEventTheExpressionAndExtraFiltersMustAllAccept) {
    for (int I = 1; I <= 6; ++I) {
        Add(String(1, static_cast<Char>(u'a' + I - 1)), I, I % 2);
    }
    Table->SetOnFilterRecord(
        [](TDataSet* DataSet, bool& Accept) { Accept = Accept && DataSet->FieldByName(u"Num")->AsInteger() != 3; });
    Table->SetFilter(u"Num > 1");
    Table->SetFiltered(true);
    EXPECT_EQ(Shown(), (Rows{"b:2", "d:4", "e:5", "f:6"}));

    TMemTableFilterItemKx* ByText = Table->AddExtraFilter(u"Grp = 0", nullptr);
    EXPECT_EQ(Shown(), (Rows{"b:2", "d:4", "f:6"}));
    TMemTableFilterItemKx* ByEvent = Table->AddExtraFilter(u"", [](TDataSet* DataSet, bool& Accept) {
        Accept = Accept && DataSet->FieldByName(u"Name")->AsString() != u"d";
    });
    EXPECT_EQ(Shown(), (Rows{"b:2", "f:6"}));

    EXPECT_TRUE(Table->RemoveExtraFilter(ByText));
    EXPECT_EQ(Shown(), (Rows{"b:2", "e:5", "f:6"}));
    EXPECT_FALSE(Table->RemoveExtraFilter(ByText));
    EXPECT_TRUE(Table->UpdateExtraFilter(ByEvent, u"Num < 6", ByEvent->OnFilterRecord()));
    EXPECT_EQ(Shown(), (Rows{"b:2", "e:5"}));
    Table->SetFiltered(false);
    EXPECT_EQ(Shown(), (Rows{"a:1", "b:2", "c:3", "e:5"}));
}

TEST_F(SortFilterTest, AnExtraFilterThatDoesNotCompileRaisesAndKeepsThePreviousFiltering) {
    Add(u"a", 1);
    Add(u"b", 2);
    TMemTableFilterItemKx* Item = Table->AddExtraFilter(u"Num = 2", nullptr);
    EXPECT_ANY_THROW(Table->UpdateExtraFilter(Item, u"Num = = 1", nullptr));
    EXPECT_EQ(Item->Filter(), u"Num = 2");
    EXPECT_EQ(Shown(), (Rows{"b:2"}));
    const int Count = Table->ExtraFilters()->Count();
    EXPECT_ANY_THROW(Table->AddExtraFilter(u"Nope > 1", nullptr));
    EXPECT_EQ(Table->ExtraFilters()->Count(), Count);
    EXPECT_EQ(Shown(), (Rows{"b:2"}));
}

// Fault: a sort change re-sorted the rows under a record in edit and left the table in edit; the
// next Post wrote the typed values into the record that then stood at the edited row, so one record
// showed twice and another was gone, also after unsorting. The sort change posts the edit first,
// as a filter change does.
TEST_F(SortFilterTest, ASortChangeDuringAnEditPostsTheEditToItsOwnRecord) {
    Add(u"c", 1);
    Add(u"a", 2);
    Add(u"b", 3);
    Table->SetRecNo(1);
    Table->Edit();
    Table->FieldByName(u"Num")->SetAsInteger(10);
    Table->SetSortOrder(u"Name");
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Shown(), (Rows{"a:2", "b:3", "c:10"}));
    Table->SetSortOrder(u"");
    EXPECT_EQ(Shown(), (Rows{"c:10", "a:2", "b:3"}));
}

// Fault: a post wrote the edited values into the record at the cursor's row, whatever had moved the
// rows while the record was edited. The edit is written into the record it was started on.
TEST_F(SortFilterTest, AnEditIsPostedToItsOwnRecordWhenTheRowsMovedUnderIt) {
    struct Case {
        const char* What;
        std::function<void()> MoveRows;
        Rows After;
    };
    TMemTableKx* Other = MakeTable(u"Other");
    const Case Cases[] = {
        {"the sort made case-insensitive",
         [&] {
             Table->SetOptions({mtoPersistentStructKx, mtoTextFieldsCaseInsensitive});
         },
         Rows{"a:2", "B:10", "c:3"}},
        {"a row added through a table sharing the store",
         [&] {
             Other->SetExternalMemData(Table);
             Other->Open();
             Other->Append();
             Other->FieldByName(u"Name")->SetAsString(u"A");
             Other->FieldByName(u"Num")->SetAsInteger(4);
             Other->Post();
         },
         Rows{"A:4", "B:10", "a:2", "c:3"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TearDown();
        SetUp();
        Add(u"B", 1);
        Add(u"a", 2);
        Add(u"c", 3);
        Table->SetSortOrder(u"Name");
        Table->SetRecNo(1);
        ASSERT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "B");
        Table->Edit();
        Table->FieldByName(u"Num")->SetAsInteger(10);
        C.MoveRows();
        // The case switch posts the edit itself.
        if (Table->State() == dsEdit) {
            Table->Post();
        }
        EXPECT_EQ(Shown(), C.After);
        Other->Close();
    }
    Other->Free();
}

// Fault: switching the case option (or the filter options alone) refiltered the rows under a record
// in edit without posting it; the edited record had left the rows, so Post raised "Record not
// found", the table stayed in edit and only Cancel got out, dropping the typed values. The extra
// filters, compiled under the old option, were not evaluated again unless Filtered was on. The
// switch now posts the edit first and evaluates the own and the extra filters again.
TEST_F(SortFilterTest, SwitchingTheCaseOptionDuringAnEditUnderAFilterPostsTheEditToItsOwnRecord) {
    struct Case {
        const char* What;
        bool ByExtraFilter;   // else by the Filter text with Filtered on
        bool ByFilterOptions; // else by the table's case option
    };
    const Case Cases[] = {
        {"filter text, case option", false, false},
        {"filter text, filter options", false, true},
        {"extra filter, case option", true, false},
        {"extra filter, filter options", true, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TearDown();
        SetUp();
        Table->SetOptions({mtoPersistentStructKx, mtoTextFieldsCaseInsensitive});
        Add(u"abc", 1);
        Add(u"ABC", 2);
        Add(u"x", 3);
        Add(u"Abc", 4);
        if (C.ByExtraFilter) {
            Table->AddExtraFilter(u"Name = 'abc'", nullptr);
        } else {
            Table->SetFilter(u"Name = 'abc'");
            Table->SetFiltered(true);
        }
        ASSERT_EQ(Shown(), (Rows{"abc:1", "ABC:2", "Abc:4"}));
        Table->SetRecNo(2);
        Table->Edit();
        Table->FieldByName(u"Num")->SetAsInteger(20);
        if (C.ByFilterOptions) {
            Table->SetFilterOptions({});
        } else {
            Table->SetOptions({mtoPersistentStructKx});
        }
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Shown(), (Rows{"abc:1"}));
        // Unfiltered, the edit is on its own record.
        Table->SetFiltered(false);
        Table->ExtraFilters()->Clear();
        EXPECT_EQ(Shown(), (Rows{"abc:1", "ABC:20", "x:3", "Abc:4"}));
    }
}

// Fault: the case option re-sorted the rows under a record in edit and left the cursor's row where
// it was; Cancel then showed the record that had moved onto that row. The edit is posted and the
// cursor follows its record, through the switch and a later Cancel.
TEST_F(SortFilterTest, AfterACaseSwitchInASortedViewTheCursorStaysOnTheEditedRecord) {
    Add(u"b", 1);
    Add(u"A", 2);
    Add(u"a", 3);
    Add(u"B", 4);
    Table->SetSortOrder(u"Name");
    ASSERT_EQ(Shown(), (Rows{"A:2", "B:4", "a:3", "b:1"}));
    Table->SetRecNo(3);
    Table->Edit();
    Table->FieldByName(u"Num")->SetAsInteger(30);
    Table->SetOptions({mtoPersistentStructKx, mtoTextFieldsCaseInsensitive});
    Table->Cancel();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "a");
    EXPECT_EQ(Table->FieldByName(u"Num")->AsInteger(), 30);
    EXPECT_EQ(Table->RecNo(), 2);
    Table->Edit();
    Table->Cancel();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "a");
    EXPECT_EQ(Shown(), (Rows{"A:2", "a:30", "b:1", "B:4"}));
}

class FilterErrorTest : public SortFilterTest {
protected:
    void SetUp() override {
        InitPlatform();
        SortFilterTest::SetUp();
        Application()->OnException = [this](TObject*, const Exception& E) { Shown_.push_back(E.Message()); };
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        SortFilterTest::TearDown();
    }
    std::vector<String> Shown_;
};

TEST_F(FilterErrorTest, AFailingFilterHandlerIsShownOncePerRebuildAndFilteringGoesOn) {
    // Fault: the error was shown for every record, one error box per row of the table.
    for (int I = 1; I <= 5; ++I) {
        Add(u"r", I);
    }
    Table->SetOnFilterRecord([](TDataSet* DataSet, bool& Accept) {
        if (DataSet->FieldByName(u"Num")->AsInteger() % 2 == 0) {
            throw EConvertError(u"bad row");
        }
        Accept = DataSet->FieldByName(u"Num")->AsInteger() > 1;
    });
    Table->SetFiltered(true);
    EXPECT_EQ(Shown_, (std::vector<String>{u"bad row"}));
    // Failing rows keep the answer reached so far (accepted); the others are decided.
    EXPECT_EQ(Shown(), (Rows{"r:2", "r:3", "r:4", "r:5"}));
}

// Fault: a record filter handler that changed the view (the filter text, Filtered, the sort order)
// rebuilt it while the rebuild that called the handler was still collecting rows. Sorted, the outer
// rebuild then read the full list the inner one had emptied and the program ended; unsorted, the
// outer rebuild wrote its rows over the inner one's, without the record being tested when the
// handler ran, while Filtered said every row was shown; a sort made there left the rows unsorted.
// The change is now refused with an error naming it, shown once per rebuild, and the view is what
// its settings give.
TEST_F(FilterErrorTest, AViewChangeAskedByTheRecordFilterHandlerIsRefusedAndTheViewStaysWhole) {
    enum class TTrigger { FilterText, Filtered, Handler };
    struct TCase {
        const char* What;
        const char16_t* Sort;
        bool HandlerSorts; // else it sets the filter text and switches the filter off
        TTrigger Trigger;
        int Threshold; // the rows shown: Num above it
        const char16_t* Said;
    };
    const char16_t* const FilterRefused = u"T: The filter cannot be changed while the view is being built.";
    const TCase Cases[] = {
        {"sorted, the filter text changed", u"Num", false, TTrigger::FilterText, 3, FilterRefused},
        {"sorted, filtered", u"Num", false, TTrigger::Filtered, 5, FilterRefused},
        {"sorted, the handler set", u"Num", false, TTrigger::Handler, 5, FilterRefused},
        {"unsorted, filtered", u"", false, TTrigger::Filtered, 5, FilterRefused},
        {"unsorted, the filter text changed", u"", false, TTrigger::FilterText, 3, FilterRefused},
        {"the handler sorts, filtered", u"Num", true, TTrigger::Filtered, 5,
         u"T: The sort order cannot be changed while the view is being built."},
        {"the handler sorts an unsorted view", u"", true, TTrigger::FilterText, 3,
         u"T: The sort order cannot be changed while the view is being built."},
    };
    // Stored out of order, so that a sort shows.
    for (int I = 0; I < 20; ++I) {
        Add(u"r", (I * 7) % 20 + 1);
    }
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        bool Armed = false;
        const TFilterRecordEvent Handler = [&](TDataSet* DataSet, bool&) {
            if (!Armed) {
                return;
            }
            if (Case.HandlerSorts) {
                Table->SetSortOrder(u"Num DESC");
                return;
            }
            DataSet->SetFilter(u"Num > 1");
            DataSet->SetFiltered(false);
        };
        Table->SetOnFilterRecord(nullptr);
        Table->SetFiltered(false);
        Table->SetSortOrder(Case.Sort);
        Table->SetFilter(u"Num > 5");
        Table->SetFiltered(Case.Trigger != TTrigger::Filtered);
        Table->SetOnFilterRecord(Handler);
        Shown_.clear();
        Armed = true;
        switch (Case.Trigger) {
        case TTrigger::FilterText:
            Table->SetFilter(u"Num > 3");
            break;
        case TTrigger::Filtered:
            Table->SetFiltered(true);
            break;
        case TTrigger::Handler:
            Table->SetOnFilterRecord(Handler);
            break;
        }
        Armed = false;
        EXPECT_EQ(Shown_, (std::vector<String>{Case.Said}));
        EXPECT_TRUE(Table->Filtered());
        EXPECT_EQ(Table->SortOrder(), Case.Sort);
        std::vector<int> Walked;
        for (Table->First(); !Table->Eof() && Walked.size() <= 20; Table->Next()) {
            Walked.push_back(Table->FieldByName(u"Num")->AsInteger());
        }
        std::vector<int> Expected;
        for (int I = 0; I < 20; ++I) {
            if ((I * 7) % 20 + 1 > Case.Threshold) {
                Expected.push_back((I * 7) % 20 + 1);
            }
        }
        if (Case.Sort[0] != 0) {
            std::sort(Expected.begin(), Expected.end());
        }
        EXPECT_EQ(Walked, Expected);
        EXPECT_EQ(Table->RecordCount(), static_cast<int>(Expected.size()));
    }
    Table->SetOnFilterRecord(nullptr);
}

// Fault: a calculated-field handler runs while a rebuild reads the rows it filters by field objects,
// and while the refiltered view fills the window; a sort it made there was taken as the table's
// order while the rebuild left the rows in the old one. The sort is refused with the error naming
// it, the rebuild fails with it as with any failing handler, and the rows keep the table's order.
TEST_F(SortFilterTest, ASortAskedByACalculatedFieldHandlerDuringARebuildIsRefused) {
    for (int I = 0; I < 20; ++I) {
        Add(u"r", (I * 7) % 20 + 1);
    }
    Table->SetSortOrder(u"Num");
    Table->SetFilter(u"Num > 5");
    Table->SetOnFilterRecord([](TDataSet*, bool&) {});
    bool Armed = true;
    Table->OnCalcFields = [&](TDataSet*) {
        if (std::exchange(Armed, false)) {
            Table->SetSortOrder(u"Num DESC");
        }
    };
    EXPECT_EQ(MessageOf([&] { Table->SetFiltered(true); }),
              u"T: The sort order cannot be changed while the view is being built.");
    Table->OnCalcFields = nullptr;
    EXPECT_EQ(Table->SortOrder(), u"Num");
    std::vector<int> Walked;
    for (Table->First(); !Table->Eof() && Walked.size() <= 20; Table->Next()) {
        Walked.push_back(Table->FieldByName(u"Num")->AsInteger());
    }
    EXPECT_EQ(static_cast<int>(Walked.size()), Table->RecordCount());
    EXPECT_TRUE(std::is_sorted(Walked.begin(), Walked.end()));
}

// Fault: a record filter handler that changed the store through a table sharing it (a delete, an
// edit, an append) changed the records under the rebuild that called it: the rebuild kept a deleted
// record among its rows, and reading them read freed memory. The change is refused before it is
// made, the error is shown once, and the rebuild goes on over the records as they were.
// Fault: asked by a calculated-field handler while a walk filled a row, the change went through
// unrefused, and the table walking counted other rows than its walk visited until it was refreshed.
// It is refused as well, before any view hears of it, with an error naming the table whose view is
// built; the store keeps its records.
TEST_F(FilterErrorTest, ARecordChangeThroughASharingTableDuringARebuildIsRefused) {
    enum class TChange { Delete, Edit, Append };
    struct TCase {
        const char* What;
        const char16_t* Sort;
        TChange Change;
        bool BuildsSharing; // the sharing table builds and the change goes through the store table
        bool ByCalcFields;  // the calculated-field handler of a row a walk fills asks, else the filter's
    };
    const TCase Cases[] = {
        {"a delete", u"", TChange::Delete, false, false},
        {"a delete, sorted", u"Num", TChange::Delete, false, false},
        {"an edit, sorted", u"Num", TChange::Edit, false, false},
        {"an append", u"", TChange::Append, false, false},
        {"through the store table, a delete", u"", TChange::Delete, true, false},
        {"through the store table, an edit", u"", TChange::Edit, true, false},
        {"through the store table, an edit, sorted", u"Num", TChange::Edit, true, false},
        {"through the store table, an append", u"", TChange::Append, true, false},
        {"a walk's calculation, an append through the store table", u"", TChange::Append, true, true},
        {"a walk's calculation, an edit through the store table", u"Num", TChange::Edit, true, true},
        {"a walk's calculation, a delete through the store table", u"", TChange::Delete, true, true},
        {"a walk's calculation, an append", u"", TChange::Append, false, true},
        {"a walk's calculation, an edit", u"", TChange::Edit, false, true},
    };
    for (int I = 0; I < 20; ++I) {
        Add(u"r", (I * 7) % 20 + 1);
    }
    TMemTableKx* Sharing = MakeTable(u"S");
    Sharing->SetExternalMemData(Table);
    Sharing->Open();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TMemTableKx* Building = Case.BuildsSharing ? Sharing : Table;
        TMemTableKx* Changer = Case.BuildsSharing ? Table : Sharing;
        Building->SetFiltered(false);
        Building->SetSortOrder(Case.Sort);
        Building->SetFilter(u"Num > 5");
        bool Armed = true;
        const auto Change = [&] {
            if (!std::exchange(Armed, false)) {
                return;
            }
            Changer->First();
            if (Case.Change == TChange::Delete) {
                Changer->Delete();
                return;
            }
            if (Case.Change == TChange::Edit) {
                Changer->Edit();
            } else {
                Changer->Append();
            }
            Changer->FieldByName(u"Num")->SetAsInteger(99);
            Changer->Post();
        };
        const String Refused = Building->Name() + u": The records cannot be changed while the view is being built.";
        Shown_.clear();
        if (Case.ByCalcFields) {
            Building->OnCalcFields = [&](TDataSet*) { Change(); };
            EXPECT_EQ(Utf8(MessageOf([&] {
                          for (Building->First(); !Building->Eof(); Building->Next()) {
                          }
                      })),
                      Utf8(Refused));
            Building->OnCalcFields = nullptr;
        } else {
            Building->SetOnFilterRecord([&](TDataSet*, bool&) { Change(); });
            Building->SetFiltered(true);
            Building->SetOnFilterRecord(nullptr);
            EXPECT_EQ(Shown_, (std::vector<String>{Refused}));
        }
        Changer->Cancel();
        EXPECT_EQ(Table->MemTableData()->RecordsList()->Count(), 20);
        for (TMemTableKx* Each : {Building, Changer}) {
            std::vector<int> Walked;
            for (Each->First(); !Each->Eof() && Walked.size() <= 21; Each->Next()) {
                Walked.push_back(Each->FieldByName(u"Num")->AsInteger());
            }
            EXPECT_EQ(static_cast<int>(Walked.size()), Each->RecordCount()) << Utf8(Each->Name());
            EXPECT_EQ(Each->RecordCount(), Each == Building && Building->Filtered() ? 15 : 20) << Utf8(Each->Name());
            EXPECT_EQ(std::find(Walked.begin(), Walked.end(), 99), Walked.end()) << Utf8(Each->Name());
        }
        Building->SetFiltered(false);
        Building->SetSortOrder(u"");
    }
    Sharing->Free();
}

// Fault: a handler of a view's build that changed the store's structure (a definition added, renamed,
// moved or freed, the structure cleared) was told the tables over the store could not close, yet the
// structure kept the change: the next close and open failed ("Field name missing") and the table
// stayed closed. The change is refused before it is made; the table closes and opens as before.
TEST_F(FilterErrorTest, AStructureChangeAskedWhileAViewIsBuiltIsRefusedAndChangesNothing) {
    struct TCase {
        const char* What;
        std::function<void(TMTDataStructKx*)> Change;
    };
    const TCase Cases[] = {
        {"a definition added", [](TMTDataStructKx* S) { S->CreateField<TMTStringDataFieldKx>(); }},
        {"a definition renamed", [](TMTDataStructKx* S) { S->GetDataField(1)->SetFieldName(u"Other"); }},
        {"a definition's property", [](TMTDataStructKx* S) { S->GetDataField(1)->SetDisplayLabel(u"Number"); }},
        {"a definition moved", [](TMTDataStructKx* S) { S->GetDataField(2)->SetIndex(0); }},
        {"a definition freed", [](TMTDataStructKx* S) { S->GetDataField(2)->Free(); }},
        {"a definition taken out", [](TMTDataStructKx* S) { S->RemoveField(S->GetDataField(2)); }},
        {"the structure cleared", [](TMTDataStructKx* S) { S->Clear(); }},
    };
    for (int I = 1; I <= 6; ++I) {
        Add(u"r", I);
    }
    TMemTableKx* Sharing = MakeTable(u"S");
    Sharing->SetExternalMemData(Table);
    Sharing->Open();
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        bool Armed = true;
        Sharing->SetFilter(u"Num > 2");
        Sharing->SetOnFilterRecord([&](TDataSet* DataSet, bool&) {
            if (DataSet->FieldByName(u"Num")->AsInteger() == 3 && std::exchange(Armed, false)) {
                Case.Change(Struct);
            }
        });
        Shown_.clear();
        Sharing->SetFiltered(true);
        EXPECT_EQ(Shown_, (std::vector<String>{u"T: The structure cannot be changed while the view is being built."}));
        ASSERT_EQ(Struct->Count(), 3);
        EXPECT_EQ(Utf8(Struct->GetDataField(0)->FieldName() + u"," + Struct->GetDataField(1)->FieldName() + u"," +
                       Struct->GetDataField(2)->FieldName()),
                  "Name,Num,Grp");
        EXPECT_EQ(Struct->GetDataField(1)->DisplayLabel(), u"");
        EXPECT_EQ(Sharing->RecordCount(), 4);
        Sharing->SetOnFilterRecord(nullptr);
        Sharing->SetFiltered(false);
        for (TMemTableKx* Each : {Table, Sharing}) {
            EXPECT_EQ(MessageOf([&] {
                          Each->Close();
                          Each->Open();
                      }),
                      u"(nothing raised)");
            EXPECT_EQ(Each->RecordCount(), 6);
        }
    }
    Sharing->Free();
}

// Fault: a record filter handler, or an extra filter item's own, that closed its table or a table
// sharing its store freed the buffers the rebuild went on to fill: the rebuild failed its own check
// ("not a buffer of this table") where nothing could catch it, and the program ended. The close is
// refused with an error naming it, shown once, and every view is what its settings give.
TEST_F(FilterErrorTest, ACloseAskedWhileAViewOverTheStoreIsBuiltIsRefused) {
    enum class TTrigger { Filtered, Refresh, FilterText, ExtraItem };
    struct TCase {
        const char* What;
        TTrigger Trigger;
        bool BuildsSharing; // the sharing table builds its view, else the store table
        bool ClosesOther;   // the handler closes the other table, else its own
    };
    const TCase Cases[] = {
        {"Filtered", TTrigger::Filtered, false, false},
        {"a refresh of a filtered table", TTrigger::Refresh, false, false},
        {"the filter text of a filtered table", TTrigger::FilterText, false, false},
        {"an extra filter item's handler", TTrigger::ExtraItem, false, false},
        {"a sharing table's own", TTrigger::Filtered, true, false},
        {"a sharing table closes the store table", TTrigger::FilterText, true, true},
        {"the store table closes a sharing table", TTrigger::ExtraItem, false, true},
    };
    for (int I = 1; I <= 6; ++I) {
        Add(u"r", I);
    }
    TMemTableKx* Sharing = MakeTable(u"S");
    Sharing->SetExternalMemData(Table);
    Sharing->Open();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TMemTableKx* Building = Case.BuildsSharing ? Sharing : Table;
        TMemTableKx* Other = Case.BuildsSharing ? Table : Sharing;
        TMemTableKx* Closed = Case.ClosesOther ? Other : Building;
        // Asked on a row that passes: a failing handler's row keeps the answer reached so far.
        bool Armed = false;
        const TFilterRecordEvent Handler = [&](TDataSet* DataSet, bool&) {
            if (DataSet->FieldByName(u"Num")->AsInteger() == 3 && std::exchange(Armed, false)) {
                Closed->Close();
            }
        };
        Building->SetFilter(Case.Trigger == TTrigger::FilterText ? u"Num > 1" : u"Num > 2");
        Building->SetFiltered(Case.Trigger == TTrigger::Refresh || Case.Trigger == TTrigger::FilterText);
        Building->SetOnFilterRecord(Case.Trigger == TTrigger::ExtraItem ? TFilterRecordEvent() : Handler);
        Shown_.clear();
        Armed = true;
        TMemTableFilterItemKx* Item = nullptr;
        switch (Case.Trigger) {
        case TTrigger::Filtered:
            Building->SetFiltered(true);
            break;
        case TTrigger::Refresh:
            Building->Refresh();
            break;
        case TTrigger::FilterText:
            Building->SetFilter(u"Num > 2");
            break;
        case TTrigger::ExtraItem:
            Item = Building->AddExtraFilter(u"Num > 2", Handler);
            break;
        }
        EXPECT_EQ(Shown_, (std::vector<String>{Closed->Name() + u": Active cannot be changed while the view is being "
                                                                u"built."}));
        EXPECT_TRUE(Closed->Active());
        std::vector<int> Walked;
        for (Building->First(); !Building->Eof() && Walked.size() <= 6; Building->Next()) {
            Walked.push_back(Building->FieldByName(u"Num")->AsInteger());
        }
        EXPECT_EQ(Walked, (std::vector<int>{3, 4, 5, 6}));
        EXPECT_EQ(Building->RecordCount(), 4);
        EXPECT_EQ(Other->RecordCount(), 6);
        Building->RemoveExtraFilter(Item);
        Building->SetOnFilterRecord(nullptr);
        Building->SetFiltered(false);
    }
    Sharing->Free();
}

// Fault: a handler of a sharing table's filter (its record filter or an extra item's) that emptied,
// reloaded or cancelled the changes of the store table asked only that table's own guard: the store
// was emptied or reloaded under the sharing table's half-built view, which kept freed records among
// its rows (read under the sanitizers as objects of no type) and showed more rows than the store
// had, while the store table lost a record. The change is refused with an error naming it, shown
// once, and the store keeps its records and its pending change.
TEST_F(FilterErrorTest, AStoreChangeThroughTheStoreTableWhileASharingViewIsBuiltIsRefused) {
    enum class TChange { Empty, Refresh, CancelUpdates };
    struct TCase {
        const char* What;
        TChange Change;
        bool ByExtraItem; // the extra item's handler asks, else the record filter handler
        const char16_t* Said;
    };
    const TCase Cases[] = {
        {"EmptyTable", TChange::Empty, false, u"P: The records cannot be changed while the view is being built."},
        {"Refresh through the driver", TChange::Refresh, true,
         u"P: The records cannot be changed while the view is being built."},
        {"CancelUpdates", TChange::CancelUpdates, false,
         u"P: The change log cannot be changed while the view is being built."},
        {"CancelUpdates by an extra item", TChange::CancelUpdates, true,
         u"P: The change log cannot be changed while the view is being built."},
    };
    InitDataDriverKxUnit();
    for (int I = 1; I <= 10; ++I) {
        Add(u"r", I);
    }
    TDataDriverKx* Driver = New<TDataDriverKx>(nullptr);
    Driver->SetProviderDataSet(Table);
    TMemTableKx* Store = New<TMemTableKx>(nullptr);
    Store->SetName(u"P");
    Store->SetDataDriver(Driver);
    Store->Open();
    Store->Last();
    Store->SetCachedUpdates(true);
    // A change pending in the log.
    Store->First();
    Store->Edit();
    Store->FieldByName(u"Num")->SetAsInteger(100);
    Store->Post();
    TMemTableKx* Sharing = MakeTable(u"S");
    Sharing->SetExternalMemData(Store);
    Sharing->Open();
    Sharing->SetFilter(u"Num > 5");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Asked on a row that passes: a failing handler's row keeps the answer reached so far.
        bool Armed = true;
        const TFilterRecordEvent Handler = [&](TDataSet* DataSet, bool&) {
            if (DataSet->FieldByName(u"Num")->AsInteger() != 7 || !std::exchange(Armed, false)) {
                return;
            }
            switch (Case.Change) {
            case TChange::Empty:
                Store->EmptyTable();
                break;
            case TChange::Refresh:
                Store->Refresh();
                break;
            case TChange::CancelUpdates:
                Store->CancelUpdates();
                break;
            }
        };
        Shown_.clear();
        TMemTableFilterItemKx* Item = nullptr;
        if (Case.ByExtraItem) {
            Sharing->SetFiltered(true);
            Item = Sharing->AddExtraFilter(u"Num < 100", Handler);
        } else {
            Sharing->SetOnFilterRecord(Handler);
            Sharing->SetFiltered(true);
        }
        EXPECT_EQ(Shown_, (std::vector<String>{Case.Said}));
        std::vector<int> Walked;
        for (Sharing->First(); !Sharing->Eof() && Walked.size() <= 10; Sharing->Next()) {
            Walked.push_back(Sharing->FieldByName(u"Num")->AsInteger());
        }
        const std::vector<int> Passing =
            Case.ByExtraItem ? std::vector<int>{6, 7, 8, 9, 10} : std::vector<int>{100, 6, 7, 8, 9, 10};
        EXPECT_EQ(Walked, Passing);
        EXPECT_EQ(Sharing->RecordCount(), static_cast<int>(Walked.size()));
        Walked.clear();
        for (Store->First(); !Store->Eof() && Walked.size() <= 10; Store->Next()) {
            Walked.push_back(Store->FieldByName(u"Num")->AsInteger());
        }
        EXPECT_EQ(Walked, (std::vector<int>{100, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_EQ(Store->RecordCount(), 10);
        EXPECT_TRUE(Store->MemTableData()->RecordsList()->HasCachedChanges());
        Sharing->RemoveExtraFilter(Item);
        Sharing->SetOnFilterRecord(nullptr);
        Sharing->SetFiltered(false);
    }
    Sharing->Free();
    Store->Free();
    Driver->Free();
}

// Fault: a handler of a sharing table's filter that made the store table read on through its driver
// (a walk, or a filter change whose rebuild reads) while the sharing view went through the records:
// the record read was refused by that view only after the driver had taken the provider's row, so
// the row never reached the store, and the filter change stayed made though it raised. The reading
// is refused before the driver reads, the filter change before it is made; every row comes later.
TEST_F(FilterErrorTest, ReadingOnRefusedWhileASharingViewGoesThroughTheRecordsLosesNoRow) {
    enum class TAsk { Last, Filtered };
    struct TCase {
        const char* What;
        TAsk Ask;
        const char16_t* Said;
    };
    const TCase Cases[] = {
        {"a walk to the last row", TAsk::Last, u"P: The records cannot be changed while the view is being built."},
        {"a filter switched on", TAsk::Filtered, u"P: Filtered cannot be changed while the view is being built."},
    };
    InitDataDriverKxUnit();
    for (int I = 1; I <= 10; ++I) {
        Add(u"r", I);
    }
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TDataDriverKx* Driver = New<TDataDriverKx>(nullptr);
        Driver->SetProviderDataSet(Table);
        TMemTableKx* Store = New<TMemTableKx>(nullptr);
        Store->SetName(u"P");
        Store->SetDataDriver(Driver);
        Store->SetFilter(u"Num > 3");
        Store->Open();
        TMemTableKx* Sharing = MakeTable(u"S");
        Sharing->SetExternalMemData(Store);
        Sharing->Open();
        ASSERT_LT(Store->RecordCount(), 10) << "read in part";
        bool Armed = true;
        Sharing->SetOnFilterRecord([&](TDataSet*, bool&) {
            if (!std::exchange(Armed, false)) {
                return;
            }
            if (Case.Ask == TAsk::Last) {
                Store->Last();
            } else {
                Store->SetFiltered(true);
            }
        });
        Shown_.clear();
        Sharing->SetFiltered(true);
        EXPECT_EQ(Shown_, (std::vector<String>{Case.Said}));
        EXPECT_FALSE(Store->Filtered());
        std::vector<int> Walked;
        for (Store->First(); !Store->Eof() && Walked.size() <= 10; Store->Next()) {
            Walked.push_back(Store->FieldByName(u"Num")->AsInteger());
        }
        EXPECT_EQ(Walked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_EQ(Sharing->RecordCount(), 10);
        Sharing->Free();
        Store->Free();
        Driver->Free();
    }
}

TEST_F(SortFilterTest, AnAbortingFilterHandlerStopsTheRebuildAndKeepsTheRows) {
    Add(u"a", 1);
    Add(u"b", 2);
    Table->SetFiltered(true);
    EXPECT_THROW(Table->SetOnFilterRecord([](TDataSet*, bool&) { Abort(); }), EAbort);
    EXPECT_EQ(Table->RecordCount(), 2);
}

// Master: ID and a text Code (the ID's digits, or 'x'); detail: MasterID, Name, with an index on
// MasterID when asked.
// A loop from First (or Last) whose AfterScroll handler sorts the table, after the program dropped
// its filter: the sort took the cursor along with its record, which the new order put at the other
// end, and the loop visited that record alone. Now the cursor stays on the end row First or Last
// gave, and the loop visits every row of the view once.
TEST_F(SortFilterTest, ASortInTheScrollHandlerOfFirstOrLastLeavesALoopVisitingEveryRow) {
    struct TCase {
        const char* What;
        bool FromLast;          // the loop runs Last ... Prior
        const char16_t* Sort;   // the handler's sort order; empty: it filters instead
        const char16_t* Filter; // the handler's filter
        bool Filtered;          // the handler switches the filter on
        int Rows;               // the rows of the view after the loop
    };
    const TCase Cases[] = {
        {"First, the handler sorts descending", false, u"Num DESC", u"", false, 20},
        {"First, the handler sorts by name", false, u"Name DESC", u"", false, 20},
        {"Last, the handler sorts descending", true, u"Num DESC", u"", false, 20},
        {"First, the handler sets a filter text, unfiltered", false, u"", u"Num > 30", false, 20},
        {"First, the handler filters", false, u"", u"Num > 30", true, 17},
    };
    for (int I = 1; I <= 20; ++I) {
        Add(u"n" + IntToStr(I), I * 10);
    }
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->AfterScroll = nullptr;
        Table->SetSortOrder(u"");
        Table->SetFilter(u"Num <= 0");
        Table->SetFiltered(true);
        Table->AfterScroll = [&Case, this](TDataSet*) {
            if (Case.Sort[0] != 0) {
                Table->SetSortOrder(Case.Sort);
                return;
            }
            Table->SetFilter(Case.Filter);
            Table->SetFiltered(Case.Filtered);
        };
        Table->SetFiltered(false);
        std::vector<int> Visited;
        if (Case.FromLast) {
            for (Table->Last(); !Table->Bof(); Table->Prior()) {
                Visited.push_back(Table->FieldByName(u"Num")->AsInteger());
            }
        } else {
            for (Table->First(); !Table->Eof(); Table->Next()) {
                Visited.push_back(Table->FieldByName(u"Num")->AsInteger());
            }
        }
        Table->AfterScroll = nullptr;
        EXPECT_EQ(Table->RecordCount(), Case.Rows);
        EXPECT_EQ(static_cast<int>(Visited.size()), Case.Rows);
        std::sort(Visited.begin(), Visited.end());
        EXPECT_EQ(std::unique(Visited.begin(), Visited.end()), Visited.end()) << "a row visited twice";
        // The current record is one of the view's.
        const TBookmark Mark = Table->GetBookmark();
        EXPECT_EQ(MessageOf([&] { Table->GotoBookmark(Mark); }), u"(nothing raised)");
    }
    Table->SetFiltered(false);
}

class MasterDetailTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Master = MakeTable(u"M");
        AddInteger(Master, u"ID");
        AddString(Master, u"Code", 5, true);
        Master->Open();
        for (const auto& [Id, Code] : {std::pair{1, u"1"}, {2, u"2"}, {2, u"x"}, {3, u"3"}}) {
            Master->Append();
            Master->FieldByName(u"ID")->SetAsInteger(Id);
            Master->FieldByName(u"Code")->SetAsString(Code);
            Master->Post();
        }
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Master);
        Detail = MakeTable(u"D");
        AddInteger(Detail, u"MasterID");
        AddString(Detail, u"Name", 10, true);
        if (GetParam()) {
            Detail->IndexDefs().Add(u"ByMaster", u"MasterID", {});
        }
        Detail->Open();
        const std::pair<int, const char16_t*> Rows[] = {{1, u"a"}, {2, u"b"}, {1, u"c"}, {3, u"d"}, {2, u"e"}};
        for (const auto& [Id, Name] : Rows) {
            Detail->Append();
            Detail->FieldByName(u"MasterID")->SetAsInteger(Id);
            Detail->FieldByName(u"Name")->SetAsString(Name);
            Detail->Post();
        }
        Detail->SetMasterFields(u"ID");
        Detail->SetDetailFields(u"MasterID");
        Detail->SetMasterSource(Source);
    }
    void TearDown() override {
        Detail->Free();
        Source->Free();
        Master->Free();
    }
    Rows Names() {
        Rows Result;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            Result.push_back(Utf8(Detail->FieldByName(u"Name")->AsString()));
        }
        return Result;
    }

    TMemTableKx* Master = nullptr;
    TMemTableKx* Detail = nullptr;
    TDataSource* Source = nullptr;
};

TEST_P(MasterDetailTest, TheDetailShowsTheRecordsOfTheMastersKeyAndFollowsIt) {
    ASSERT_TRUE(Detail->DetailMode());
    Master->First();
    EXPECT_EQ(Names(), (Rows{"a", "c"}));
    Master->Next();
    EXPECT_EQ(Names(), (Rows{"b", "e"}));
    Master->Last();
    EXPECT_EQ(Names(), (Rows{"d"}));
    Detail->SetMasterSource(nullptr);
    EXPECT_FALSE(Detail->DetailMode());
    EXPECT_EQ(Detail->RecordCount(), 5);
}

TEST_P(MasterDetailTest, ScrollingTheMasterToTheSameKeyDoesNotRebuildTheDetail) {
    Master->First();
    Master->Next();
    Detail->Last();
    ASSERT_EQ(Detail->FieldByName(u"Name")->AsString(), u"e");
    Master->Next(); // the second master row with key 2
    EXPECT_EQ(Detail->FieldByName(u"Name")->AsString(), u"e");
}

TEST_P(MasterDetailTest, ANewDetailRecordTakesTheMastersKey) {
    Master->Last();
    Detail->Append();
    EXPECT_EQ(Detail->FieldByName(u"MasterID")->AsInteger(), 3);
    Detail->FieldByName(u"Name")->SetAsString(u"f");
    Detail->Post();
    EXPECT_EQ(Names(), (Rows{"d", "f"}));
    Master->First();
    EXPECT_EQ(Names(), (Rows{"a", "c"}));
}

TEST_P(MasterDetailTest, ASortedDetailShowsTheRecordsOfTheMastersKeyInItsOrder) {
    Detail->SetSortOrder(u"Name DESC");
    Master->First();
    EXPECT_EQ(Names(), (Rows{"c", "a"}));
    Master->Next();
    EXPECT_EQ(Names(), (Rows{"e", "b"}));
    Master->Last();
    EXPECT_EQ(Names(), (Rows{"d"}));
}

// Fault: with an index on the detail field, a master key that does not convert to the detail
// field's type (the text 'x' over integers) made the index lookup raise "Could not convert
// variant..." as the master moved onto it, and the detail kept the previous key's rows. Such a key
// matches no record, as a record-by-record test finds.
TEST_P(MasterDetailTest, AMasterKeyThatDoesNotConvertShowsNoDetailRows) {
    Detail->SetMasterFields(u"Code");
    Master->First();
    EXPECT_EQ(Names(), (Rows{"a", "c"}));
    Master->Next();
    EXPECT_EQ(Names(), (Rows{"b", "e"}));
    EXPECT_NO_THROW(Master->Next());
    EXPECT_EQ(Utf8(Master->FieldByName(u"Code")->AsString()), "x");
    EXPECT_EQ(Names(), Rows{});
    Master->Last();
    EXPECT_EQ(Names(), (Rows{"d"}));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutIndex, MasterDetailTest, ::testing::Bool());

// A module owning its components and writing them as its children, as a form does.
class TTableModule : public TComponent {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TTableModule>(u"TTableModule", &TComponent::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
        for (int I = 0; I < ComponentCount(); ++I) {
            Proc(Components(I));
        }
    }
};

TEST(MasterDetailStreamTest, ADetailReadFromAStreamFollowsItsMaster) {
    const TClassRef* Classes[] = {&TTableModule::StaticClass(), &TDataSource::StaticClass()};
    InitMemTableDataKxUnit();
    InitMemTableKxUnit();
    for (const TClassRef* Class : Classes) {
        RegisterClass(*Class);
    }
    auto* Module = New<TTableModule>(nullptr);
    Module->SetName(u"Module");
    TMemTableKx* Master = New<TMemTableKx>(Module);
    Master->SetName(u"Master");
    AddInteger(Master, u"ID");
    Master->Open();
    for (const int Id : {1, 2}) {
        Master->Append();
        Master->FieldByName(u"ID")->SetAsInteger(Id);
        Master->Post();
    }
    auto* Source = New<TDataSource>(Module);
    Source->SetName(u"MasterSource");
    Source->SetDataSet(Master);
    TMemTableKx* Detail = New<TMemTableKx>(Module);
    Detail->SetName(u"Detail");
    AddInteger(Detail, u"MasterID");
    AddString(Detail, u"Name", 10, true);
    Detail->Open();
    for (const auto& [Id, Name] : {std::pair{1, u"a"}, {2, u"b"}, {1, u"c"}}) {
        Detail->Append();
        Detail->FieldByName(u"MasterID")->SetAsInteger(Id);
        Detail->FieldByName(u"Name")->SetAsString(Name);
        Detail->Post();
    }
    Detail->SetMasterFields(u"ID");
    Detail->SetDetailFields(u"MasterID");
    Detail->SetMasterSource(Source);

    TMemoryStream Stream;
    WriteComponentToStream(Stream, Module);
    Module->Free();
    Stream.SetPosition(0);
    auto* Read = dynamic_cast<TTableModule*>(ReadComponentFromStream(Stream));
    ASSERT_NE(Read, nullptr);
    auto* ReadMaster = dynamic_cast<TMemTableKx*>(Read->FindComponent(u"Master"));
    auto* ReadDetail = dynamic_cast<TMemTableKx*>(Read->FindComponent(u"Detail"));
    ASSERT_TRUE(ReadMaster && ReadDetail);
    EXPECT_EQ(ReadDetail->MasterSource(), Read->FindComponent(u"MasterSource"));
    ASSERT_TRUE(ReadDetail->DetailMode());
    const auto Names = [&] {
        Rows Result;
        for (ReadDetail->First(); !ReadDetail->Eof(); ReadDetail->Next()) {
            Result.push_back(Utf8(ReadDetail->FieldByName(u"Name")->AsString()));
        }
        return Result;
    };
    ReadMaster->First();
    EXPECT_EQ(Names(), (Rows{"a", "c"}));
    ReadMaster->Next();
    EXPECT_EQ(Names(), (Rows{"b"}));
    Read->Free();
    for (const TClassRef* Class : Classes) {
        UnRegisterClass(*Class);
    }
    DoneMemTableKxUnit();
    DoneMemTableDataKxUnit();
}

} // namespace
} // namespace kx
