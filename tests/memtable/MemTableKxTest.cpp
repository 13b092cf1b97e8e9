// MemTableKxTest.cpp: the in-memory dataset driven the way the editor drives its tables: a table
// declared in code with a persistent structure, opened, filled with Append/Post, edited, cancelled,
// deleted, walked, searched with Locate and Lookup, bookmarked, emptied, and its events in order.
// Navigation, bookmarks and cached updates are in MemTableKxNavigationTest.cpp.
#include "memtable/MemTableKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

using test::AddBoolean;
using test::AddInteger;
using test::AddString;
using test::MakeTable;
using test::MessageOf;
using test::TelTableTest;

TEST_F(TelTableTest, ATableDeclaredInCodeOpensWithFieldsFromItsStructure) {
    // The fixture has already opened the table here, since the body never calls Open. An ASSERT
    // ends the test at once, so the field checks below do not run against a closed table.
    ASSERT_TRUE(Table->Active());
    EXPECT_EQ(Table->FieldCount(), 5);
    EXPECT_EQ(Table->RecordCount(), 0);
    EXPECT_TRUE(Table->IsEmpty());
    // Names are asked for in mixed case in this test (number, REM, TELID), so it also holds that
    // finding a field by name ignores case.
    auto* Number = dynamic_cast<TStringField*>(Table->FieldByName(u"number"));
    ASSERT_NE(Number, nullptr);
    EXPECT_EQ(Number->Size(), 15);
    EXPECT_EQ(Table->FieldByName(u"REM")->DataType(), ftWideString);
    EXPECT_EQ(Table->FieldByName(u"TELID")->DataType(), ftInteger);
    EXPECT_EQ(Table->FieldByName(u"Checked")->DataType(), ftBoolean);
    // The structure's limits reach the field object; the minimum -0.01 becomes 0.
    auto* Hrs = dynamic_cast<TIntegerField*>(Table->FieldByName(u"Hrs"));
    // A failed cast gives null, and the two limit checks below would dereference it, so the test
    // must stop here.
    ASSERT_NE(Hrs, nullptr);
    EXPECT_EQ(Hrs->MaxValue(), 23);
    EXPECT_EQ(Hrs->MinValue(), 0);
}

// A plain TEST without the fixture, because the fixture's table already has a structure and this
// one must have none.
TEST(MemTableKxOpenTest, AStoreWithoutStructureIsRefusedAndTheTableStaysClosed) {
    // The table has no owner, so nothing else frees it; the Free at the end of the test is needed.
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    EXPECT_EQ(MessageOf([&] { Table->Open(); }), u"MemTable doesn't have data.");
    EXPECT_FALSE(Table->Active());
    // This table was never given a name, and its message comes without the "T: " that stands
    // before the messages of the fixture's table in later tests.
    EXPECT_EQ(MessageOf([&] { Table->RecordCount(); }), u"Cannot perform this operation on a closed dataset");
    Table->Free();
}

TEST_F(TelTableTest, AppendPostKeepsRowsInOrderAndTheCursorOnTheNewRow) {
    AppendTel(u"+7001", 1, u"first");
    AppendTel(u"+7002", 2, u"second");
    // The number is checked between appends too, so a cursor that lags one row behind is caught
    // before the third append.
    EXPECT_EQ(Table->RecNo(), 2);
    AppendTel(u"+7003", 3, u"third");
    EXPECT_EQ(Table->RecordCount(), 3);
    EXPECT_EQ(Table->RecNo(), 3);
    EXPECT_EQ(Table->FieldByName(u"Number")->AsString(), u"+7003");
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(u"rem"), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(TelTableTest, InsertOnAnEmptyTableAddsRowZeroAndInsertPutsTheRowBeforeTheCursor) {
    Table->Insert();
    EXPECT_EQ(Table->RecNo(), 0); // a new row has no number until it is posted
    Table->FieldByName(u"TelID")->SetAsInteger(2);
    Table->Post();
    EXPECT_EQ(Table->RecNo(), 1);
    // The cursor stands on the row with 2, so the new row with 1 must land in front of it and take
    // number 1. Had it been added at the end, the column would read 2, 1.
    Table->Insert();
    Table->FieldByName(u"TelID")->SetAsInteger(1);
    Table->Post();
    EXPECT_EQ(Table->RecNo(), 1);
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(TelTableTest, ANewRowReadsNullInEveryField) {
    // A stored row with values comes first, so a new row that wrongly kept the previous row's
    // contents would read as not null.
    AppendTel(u"+7001", 1, u"first");
    Table->Append();
    for (TField* Field : Table->Fields().Items()) {
        SCOPED_TRACE(std::string(Field->FieldName().begin(), Field->FieldName().end()));
        EXPECT_TRUE(Field->IsNull());
        // Starts from 7 rather than from an empty value. GetFieldData answers false for a null
        // field, and only a recognisable start value can show that it did not write to the Variant
        // as well.
        Variant Value(7);
        EXPECT_FALSE(Table->GetFieldData(Field, Value));
        EXPECT_EQ(Value.AsInteger(), 7) << "the caller's value stays untouched";
    }
    // The row was never posted, so cancelling drops it completely and the count goes back to the
    // single stored row.
    Table->Cancel();
    EXPECT_EQ(Table->RecordCount(), 1);
}

TEST_F(TelTableTest, EditPostStoresAndCancelRestoresTheStoredValues) {
    AppendTel(u"+7001", 1, u"first");
    AppendTel(u"+7002", 2, u"second");
    Table->First();
    Table->Edit();
    Table->FieldByName(u"rem")->SetAsString(u"changed");
    // The new value is readable before any Post, so the edit works on a buffer that Cancel can
    // throw away.
    EXPECT_EQ(Table->FieldByName(u"rem")->AsString(), u"changed");
    Table->Cancel();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(u"rem")->AsString(), u"first");

    // The same change again, this time posted, so the only difference between the two halves is
    // Cancel against Post.
    Table->Edit();
    Table->FieldByName(u"rem")->SetAsString(u"changed");
    Table->Post();
    EXPECT_EQ(Table->RecNo(), 1);
    EXPECT_EQ(Column(u"rem"), (std::vector<std::string>{"changed", "second"}));
}

TEST_F(TelTableTest, DeleteRemovesTheRowAndMovesToTheNextOrTheLast) {
    AppendTel(u"+7001", 1, u"a");
    AppendTel(u"+7002", 2, u"b");
    AppendTel(u"+7003", 3, u"c");
    // Starting on the middle row of 1, 2, 3 lets one run cover each way the cursor can go:
    // deleting 2 lands on 3, deleting 3 has no next row and goes back to 1, deleting 1 leaves the
    // table empty.
    Table->SetRecNo(2);
    Table->Delete();
    EXPECT_EQ(Table->RecordCount(), 2);
    EXPECT_EQ(Table->FieldByName(u"TelID")->AsInteger(), 3);
    Table->Delete();
    EXPECT_EQ(Table->FieldByName(u"TelID")->AsInteger(), 1) << "deleting the last row goes back one";
    Table->Delete();
    EXPECT_TRUE(Table->IsEmpty());
    // With no row left, a further Delete raises instead of silently doing nothing.
    EXPECT_EQ(MessageOf([&] { Table->Delete(); }), u"T: Cannot perform this operation on an empty dataset");
}

TEST_F(TelTableTest, FirstNextWalkReachesEofWithConsecutiveRecordNumbers) {
    // TelID gets the same value as the row's number, which is what lets the check after
    // SetRecNo(3) tell the rows apart.
    for (int I = 1; I <= 5; ++I) {
        AppendTel(u"+700" + IntToStr(I), I, u"");
    }
    std::vector<int> RecNos;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        RecNos.push_back(Table->RecNo());
    }
    EXPECT_EQ(RecNos, (std::vector<int>{1, 2, 3, 4, 5}));
    Table->SetRecNo(3);
    EXPECT_EQ(Table->FieldByName(u"TelID")->AsInteger(), 3);
    // 0 and 6 are the nearest numbers outside the five rows. Neither call raises, and the cursor
    // stays where SetRecNo(3) put it.
    Table->SetRecNo(0);
    Table->SetRecNo(6);
    EXPECT_EQ(Table->RecNo(), 3) << "record numbers outside 1..count are ignored";
}

// Field objects moved away from the order of their numbers still write and post each value to
// its own column, for new rows and for edits of stored ones.
TEST_F(TelTableTest, FieldsMovedOutOfTheirNumbersOrderKeepTheirValuesApart) {
    // Moving rem to 0 and then Checked to 1 puts both ahead of TelID, which must then stand at 3
    // with one further field before it. The ASSERT makes sure the new order is in force before any
    // row is written.
    Table->FieldByName(u"rem")->SetIndex(0);
    Table->FieldByName(u"Checked")->SetIndex(1);
    ASSERT_EQ(Table->FieldByName(u"TelID")->Index(), 3);
    AppendTel(u"+7001", 1, u"first");
    AppendTel(u"+7002", 2, u"second");
    Table->First();
    Table->Edit();
    Table->FieldByName(u"rem")->SetAsString(u"edited");
    Table->FieldByName(u"Checked")->SetAsBoolean(true);
    Table->Post();
    EXPECT_EQ(Column(u"Number"), (std::vector<std::string>{"+7001", "+7002"}));
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(u"rem"), (std::vector<std::string>{"edited", "second"}));
    // Checked was written only in the edit of the first row. The second row's value is still null
    // and reads as empty text, not as "False".
    EXPECT_EQ(Column(u"Checked"), (std::vector<std::string>{"True", ""}));
}

// The table hands out each field's texts through one reused Variant; a value a reader keeps must
// not change when the next row is read.
TEST_F(TelTableTest, AKeptFieldValueStaysWhenLaterRowsAreRead) {
    // The texts of the two rows differ in content, and the remarks in length as well, so a kept
    // value that shared storage with the next read would show the second row's text.
    AppendTel(u"+79160000001", 1, u"first remark, a long one");
    AppendTel(u"+79160000002", 2, u"second remark");
    Table->First();
    const Variant Number = Table->FieldByName(u"Number")->AsVariant();
    const Variant Rem = Table->FieldByName(u"rem")->AsVariant();
    // The reads after this step use the same fields again, which would overwrite the kept values
    // if they only referred to the table's own Variant.
    Table->Next();
    EXPECT_EQ(Table->FieldByName(u"Number")->AsString(), u"+79160000002");
    EXPECT_EQ(Table->FieldByName(u"rem")->AsString(), u"second remark");
    EXPECT_EQ(Number.AsString(), u"+79160000001");
    EXPECT_EQ(Rem.AsString(), u"first remark, a long one");
    EXPECT_EQ(Column(u"rem"), (std::vector<std::string>{"first remark, a long one", "second remark"}));
}

TEST_F(TelTableTest, WritingInBrowseStateIsRefused) {
    AppendTel(u"+7001", 1, u"a");
    // The setter itself raises, without waiting for a Post, and the stored text is unchanged
    // afterwards.
    EXPECT_EQ(MessageOf([&] { Table->FieldByName(u"rem")->SetAsString(u"x"); }),
              u"T: Dataset not in edit or insert mode");
    EXPECT_EQ(Table->FieldByName(u"rem")->AsString(), u"a");
}

TEST_F(TelTableTest, AReadOnlyTableRefusesEveryChangeBeforeAnyEvent) {
    // The lambdas are only stored here and run in the loop below, after the table has rows and has
    // been made read-only.
    const std::pair<const char*, std::function<void()>> Changes[] = {
        {"edit", [&] { Table->Edit(); }},
        {"append", [&] { Table->Append(); }},
        {"insert", [&] { Table->Insert(); }},
        {"delete", [&] { Table->Delete(); }},
    };
    // The rows must be added before SetReadOnly, because afterwards Append is refused like the
    // other changes.
    AppendTel(u"+7001", 1, u"a");
    AppendTel(u"+7002", 2, u"b");
    Table->SetReadOnly(true);
    std::vector<std::string> Log;
    // Recording begins after the two appends, so anything in the log can come only from the
    // refused operations. An empty log shows that the refusal comes before even the "Before"
    // events.
    RecordEvents(Log);
    for (const auto& [What, Change] : Changes) {
        SCOPED_TRACE(What);
        EXPECT_EQ(MessageOf(Change), u"T: Cannot modify a read-only dataset");
        EXPECT_EQ(Table->State(), dsBrowse);
    }
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(TelTableTest, AnIntegerOverItsMaximumIsRefusedAndTheRecordKeepsItsValue) {
    AppendTel(u"+7001", 1, u"a");
    Table->Edit();
    // 5 lies inside the range 0 to 23 and is posted as the known value that the refused writes
    // must leave alone.
    Table->FieldByName(u"Hrs")->SetAsInteger(5);
    Table->Post();
    Table->Edit();
    // The text is the platform's range message with the structure's limits.
    EXPECT_EQ(MessageOf([&] { Table->FieldByName(u"Hrs")->SetAsInteger(24); }),
              u"24 is not a valid value for field 'Hrs'. The allowed range is 0 to 23");
    // 24 and -1 are the first values past each end of the range. One goes in as an integer and the
    // other as text, so both ways of writing have to apply the limits.
    EXPECT_EQ(MessageOf([&] { Table->FieldByName(u"Hrs")->SetAsString(u"-1"); }),
              u"-1 is not a valid value for field 'Hrs'. The allowed range is 0 to 23");
    EXPECT_EQ(Table->FieldByName(u"Hrs")->AsInteger(), 5);
    // The record is still in edit after two refused writes. Posting it must store the old 5 and
    // not a remnant of a refused value.
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"Hrs")->AsInteger(), 5);
}

TEST_F(TelTableTest, ABeforePostThatRaisesKeepsTheRecordInEditWithItsValues) {
    AppendTel(u"+7001", 1, u"a");
    Table->BeforePost = [](TDataSet* DataSet) {
        if (!DataSet->FieldByName(u"Number")->AsString().starts_with(u"+")) {
            throw EDatabaseError(u"The number must begin with \"+\"");
        }
    };
    Table->Edit();
    // The text lacks the leading "+", so the handler raises during Post, before the row is stored.
    Table->FieldByName(u"Number")->SetAsString(u"7002");
    EXPECT_EQ(MessageOf([&] { Table->Post(); }), u"The number must begin with \"+\"");
    // The record stays in edit and keeps the typed text, so the user can correct it and post
    // again. Only Cancel brings back the stored number.
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->FieldByName(u"Number")->AsString(), u"7002");
    Table->Cancel();
    EXPECT_EQ(Table->FieldByName(u"Number")->AsString(), u"+7001");
}

TEST_F(TelTableTest, AfterPostFollowsEverySuccessfulPostOfNewAndEditedRows) {
    int AfterPosts = 0;
    Table->AfterPost = [&](TDataSet*) { ++AfterPosts; };
    AppendTel(u"+7001", 1, u"a");
    Table->Edit();
    Table->FieldByName(u"rem")->SetAsString(u"b");
    Table->Post();
    Table->Edit();
    Table->Cancel();
    // One call for the appended row and one for the edited row. The edit that ended in Cancel
    // posts nothing and adds none.
    EXPECT_EQ(AfterPosts, 2);
}

// The event names of one operation, as the editor's handlers see them.
struct EventCase {
    const char* What;
    // The operation receives the table as a parameter, so the lambdas in the case list need no
    // captures.
    std::function<void(TCustomMemTableKx&)> Run;
    std::vector<std::string> Expected;
};

TEST_F(TelTableTest, BeforeAndAfterEventsComeInThePlatformOrder) {
    // The cases share one table and each starts where the one before left the cursor. The append
    // leaves it on row 4, "first" goes to row 1 and "next" to row 2. "locate" for TelID 2 then
    // finds the row it already stands on, and the scroll events still come. The edit and the
    // delete work on that same row 2, so reordering the cases changes what they test.
    const EventCase Cases[] = {
        {"append and post",
         [](TCustomMemTableKx& T) {
             T.Append();
             T.FieldByName(u"TelID")->SetAsInteger(9);
             T.Post();
         },
         {"BeforeInsert", "BeforeScroll", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}},
        {"first", [](TCustomMemTableKx& T) { T.First(); }, {"BeforeScroll", "AfterScroll"}},
        {"next", [](TCustomMemTableKx& T) { T.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"locate", [](TCustomMemTableKx& T) { T.Locate(u"TelID", Variant(2), {}); }, {"BeforeScroll", "AfterScroll"}},
        {"locate of a missing key", [](TCustomMemTableKx& T) { T.Locate(u"TelID", Variant(99), {}); }, {}},
        {"edit and post",
         [](TCustomMemTableKx& T) {
             T.Edit();
             T.FieldByName(u"rem")->SetAsString(u"x");
             T.Post();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
        {"delete",
         [](TCustomMemTableKx& T) { T.Delete(); },
         {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
    };
    AppendTel(u"+7001", 1, u"a");
    AppendTel(u"+7002", 2, u"b");
    AppendTel(u"+7003", 3, u"c");
    std::vector<std::string> Log;
    RecordEvents(Log);
    for (const EventCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Each case is compared with its own events only, so the log must be emptied before the
        // operation runs.
        Log.clear();
        Case.Run(*Table);
        EXPECT_EQ(Log, Case.Expected);
    }
}

struct LocateCase {
    const char* What;
    // Several field names are separated by semicolons. Key is then an array with one element for
    // each name, in the same order.
    const Char* Fields;
    Variant Key;
    TLocateOptions Options;
    int ExpectedRecNo; // 0: not found, the cursor stays
};

TEST_F(TelTableTest, LocateFindsByTextIntegerAndSeveralFields) {
    AppendTel(u"+79161234567", 10, u"Office");
    AppendTel(u"+79031112233", 20, u"home phone");
    AppendTel(u"+79269998877", 30, u"Dacha");
    // A partial key must match from the start of the text: "ho" finds "home phone", while "Dacha
    // and more" fails on "Dacha" because the key is the longer one. A key for a single field must
    // be the plain value; the same value wrapped in an array finds nothing.
    const LocateCase Cases[] = {
        {"integer key, fast comparison", u"TelID", Variant(20), {}, 2},
        {"text key, exact", u"Number", Variant(String(u"+79269998877")), {}, 3},
        {"text key in other case without options", u"rem", Variant(String(u"OFFICE")), {}, 0},
        {"case-insensitive", u"rem", Variant(String(u"OFFICE")), {loCaseInsensitive}, 1},
        {"partial key of the first letters", u"rem", Variant(String(u"ho")), {loPartialKey}, 2},
        {"partial and case-insensitive", u"rem", Variant(String(u"DA")), {loPartialKey, loCaseInsensitive}, 3},
        {"partial key longer than the text", u"rem", Variant(String(u"Dacha and more")), {loPartialKey}, 0},
        {"several fields", u"TelID;rem", VarArrayOf({Variant(10), Variant(String(u"Office"))}), {}, 1},
        {"several fields, one differs", u"TelID;rem", VarArrayOf({Variant(10), Variant(String(u"Dacha"))}), {}, 0},
        {"an array for one field finds nothing", u"TelID", VarArrayOf({Variant(10)}), {}, 0},
        {"missing key", u"TelID", Variant(40), {}, 0},
    };
    for (const LocateCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Every case starts on row 2, so a search that finds nothing can be seen to leave the
        // cursor there. Where row 2 is also the expected answer, the check of Found is what tells
        // success from failure.
        Table->SetRecNo(2);
        const bool Found = Table->Locate(Case.Fields, Case.Key, Case.Options);
        EXPECT_EQ(Found, Case.ExpectedRecNo != 0);
        EXPECT_EQ(Table->RecNo(), Case.ExpectedRecNo != 0 ? Case.ExpectedRecNo : 2);
    }
    // An unknown field name is an error and raises; it is not treated as a key that was not found.
    EXPECT_EQ(MessageOf([&] { Table->Locate(u"Phone", Variant(1), {}); }), u"T: Field 'Phone' not found");
}

TEST_F(TelTableTest, LocatePostsAPendingInsertFirstAndAnEmptyTableFindsNothing) {
    EXPECT_FALSE(Table->Locate(u"TelID", Variant(1), {}));
    Table->Append();
    Table->FieldByName(u"TelID")->SetAsInteger(7);
    // The key 7 exists only in the row still being inserted. The search can succeed only because
    // Locate posts that row first, which also explains the browse state and the count of 1.
    EXPECT_TRUE(Table->Locate(u"TelID", Variant(7), {}));
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 1);
}

TEST_F(TelTableTest, LookupAnswersResultFieldsWithoutMovingTheCursor) {
    AppendTel(u"+7001", 1, u"a");
    AppendTel(u"+7002", 2, u"b");
    Table->First();
    EXPECT_EQ(Table->Lookup(u"TelID", Variant(2), u"Number").AsString(), u"+7002");
    // One result field gives its plain value, as above; two give an array whose elements follow
    // the order of the names, here TelID and then rem.
    const Variant Both = Table->Lookup(u"Number", Variant(String(u"+7002")), u"TelID;rem");
    ASSERT_TRUE(Both.IsArray());
    EXPECT_EQ(Both.GetElement(0).AsInteger(), 2);
    EXPECT_EQ(Both.GetElement(1).AsString(), u"b");
    // Both lookups answered from row 2 while the cursor stayed on row 1.
    EXPECT_EQ(Table->RecNo(), 1);
    const Variant Missing = Table->Lookup(u"TelID", Variant(3), u"Number");
    EXPECT_TRUE(Missing.IsEmpty()) << "a missing key answers Unassigned, not Null";
}

TEST_F(TelTableTest, EmptyTablePostsThePendingRowThenRemovesEveryRecord) {
    int AfterPosts = 0;
    Table->AfterPost = [&](TDataSet*) { ++AfterPosts; };
    AppendTel(u"+7001", 1, u"a");
    Table->Append();
    Table->FieldByName(u"TelID")->SetAsInteger(2);
    // The table is still inserting here. The pending row is posted first, so AfterPost runs a
    // second time, and only then are both rows removed.
    Table->EmptyTable();
    EXPECT_EQ(AfterPosts, 2);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_TRUE(Table->IsEmpty());
    EXPECT_EQ(Table->RecordCount(), 0);
    EXPECT_TRUE(Table->Bof());
    EXPECT_TRUE(Table->Eof());
    // Emptying leaves the table open with its structure, so it takes new rows straight away.
    AppendTel(u"+7003", 3, u"c");
    EXPECT_EQ(Table->RecordCount(), 1);
}

TEST_F(TelTableTest, CopyFieldsTakesTheValuesOfFieldsWithTheSameNames) {
    AppendTel(u"+7001", 4, u"office");
    TMemTableKx* Link = MakeTable(u"Link");
    // The names differ from those of the source table only in case, and the fields are declared in
    // another order, so the match can rest neither on exact spelling nor on position.
    AddString(Link, u"NUMBER", 15, false);
    AddBoolean(Link, u"Checked");
    AddInteger(Link, u"telid");
    Link->Open();
    // The target has to be in insert or edit mode before the copy, because writing a field in
    // browse state raises.
    Link->Append();
    // Three is the number of fields with a counterpart, not of values present: Checked was never
    // written in the source, is counted all the same, and arrives as null.
    EXPECT_EQ(Link->CopyFields(Table), 3);
    Link->Post();
    EXPECT_EQ(Link->FieldByName(u"Number")->AsString(), u"+7001");
    EXPECT_EQ(Link->FieldByName(u"TelID")->AsInteger(), 4);
    EXPECT_TRUE(Link->FieldByName(u"Checked")->IsNull());
    Link->Free();
}

TEST_F(TelTableTest, DisableControlsHoldsDataEventsUntilEnableControls) {
    TDataSource* Source = New<TDataSource>(nullptr);
    int Changes = 0;
    Source->OnDataChange = [&](TObject*, TField*) { ++Changes; };
    Source->SetDataSet(Table);
    // Attaching the source may already report a change, so the count starts again from zero here.
    Changes = 0;
    Table->DisableControls();
    AppendTel(u"+7001", 1, u"a");
    AppendTel(u"+7002", 2, u"b");
    Table->First();
    EXPECT_EQ(Changes, 0);
    Table->EnableControls();
    // Only a lower limit is checked: the held events need not be repeated one by one, but the
    // source must hear at least once that the data changed.
    EXPECT_GE(Changes, 1);
    Changes = 0;
    Table->Next();
    EXPECT_EQ(Changes, 1);
    Source->Free();
}

// Events that no source hears are not handled at all; one attached later hears every change again,
// and the table's own following of its fields goes on with or without one.
TEST_F(TelTableTest, ASourceAttachedToABusyTableHearsEachChangeAndNoneOnceDetached) {
    AppendTel(u"+7001", 1, u"a");
    int FieldChanges = 0;
    // This counter follows the field itself, apart from any source. It must reach 1 before one is
    // attached, 2 while one listens and 3 after it is detached.
    Table->FieldByName(u"Rem")->OnChange = [&](TField*) { ++FieldChanges; };
    Table->Edit();
    Table->FieldByName(u"Rem")->SetAsString(u"b");
    EXPECT_EQ(FieldChanges, 1);
    EXPECT_TRUE(Table->Modified());
    Table->Post();

    TDataSource* Source = New<TDataSource>(nullptr);
    int Changes = 0;
    int States = 0;
    std::vector<TField*> Changed;
    Source->OnDataChange = [&](TObject*, TField* Field) {
        ++Changes;
        Changed.push_back(Field);
    };
    Source->OnStateChange = [&](TObject*) { ++States; };
    Source->SetDataSet(Table);
    Changes = 0;
    States = 0;
    Changed.clear();
    AppendTel(u"+7002", 2, u"c");
    // One change from browse to insert and one back to browse at Post.
    EXPECT_EQ(States, 2);
    EXPECT_EQ(std::count(Changed.begin(), Changed.end(), Table->FieldByName(u"Rem")), 1);
    EXPECT_EQ(std::count(Changed.begin(), Changed.end(), Table->FieldByName(u"TelID")), 1);
    Table->First();
    // A null field means that the record as a whole changed, as it does on a move of the cursor,
    // and not one particular field.
    EXPECT_EQ(Changed.back(), nullptr);
    EXPECT_EQ(FieldChanges, 2);

    // From here the source must hear nothing, while the write to Rem inside AppendTel still raises
    // the field's own OnChange.
    Source->SetDataSet(nullptr);
    Changes = 0;
    States = 0;
    AppendTel(u"+7003", 3, u"d");
    Table->First();
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(States, 0);
    EXPECT_EQ(FieldChanges, 3);
    Source->Free();
}

TEST_F(TelTableTest, AUniqueIndexRefusesADuplicateAndTheRecordKeepsItsKey) {
    // The index is declared while the table is closed and is in force for the rows added after it
    // opens again.
    Table->Close();
    Table->IndexDefs().Add(u"ByTelID", u"TelID", {ixUnique});
    Table->Open();
    AppendTel(u"+7001", 1, u"a");
    AppendTel(u"+7002", 2, u"b");
    Table->Edit();
    Table->FieldByName(u"TelID")->SetAsInteger(1);
    // MessageOf answers "(nothing raised)" when the call does not raise. The test asks only that
    // some error comes and does not fix its wording.
    EXPECT_NE(MessageOf([&] { Table->Post(); }), u"(nothing raised)");
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Cancel();
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "2"}));
    // Searching for the old key after the Cancel shows that the refused change to 1 did not
    // disturb how row 2 is found.
    EXPECT_TRUE(Table->Locate(u"TelID", Variant(2), {}));
    EXPECT_EQ(Table->RecNo(), 2);
}

// AsString and AsInteger read a row's value in place; they must answer what the Variant read does.
TEST_F(TelTableTest, TypedReadsOfRowsAnswerAsTheVariantRead) {
    struct Row {
        const Char* Number; // nullptr: Null
        bool HasId;
        int Id;
        const Char* Rem;
    };
    // The rows cover ordinary values, both ends of the int range, text outside Latin with a
    // character that takes two UTF-16 units, Null in every field, and empty text that is not Null.
    // The smallest int is written as a subtraction because 2147483648 does not fit an int.
    const Row Rows[] = {
        {u"+7916", true, 1, u"plain"},
        {u"Тел №5", true, -2147483647 - 1, u"ü€日本 \U0001F600"},
        {nullptr, false, 0, nullptr},
        {u"", true, 2147483647, u""},
    };
    for (const Row& R : Rows) {
        Table->Append();
        // A null pointer means that the field is not written at all, which leaves it Null in the
        // posted row.
        if (R.Number) {
            Table->FieldByName(u"Number")->SetAsString(R.Number);
        }
        if (R.HasId) {
            Table->FieldByName(u"TelID")->SetAsInteger(R.Id);
        }
        if (R.Rem) {
            Table->FieldByName(u"rem")->SetAsString(R.Rem);
        }
        Table->Post();
    }
    TField* Number = Table->FieldByName(u"Number");
    TField* Id = Table->FieldByName(u"TelID");
    TField* Rem = Table->FieldByName(u"rem");
    std::size_t I = 0;
    for (Table->First(); !Table->Eof(); Table->Next(), ++I) {
        SCOPED_TRACE(I);
        const Row& R = Rows[I];
        EXPECT_EQ(Number->AsString(), String(R.Number ? R.Number : u""));
        EXPECT_EQ(Number->AsString(), VarToStr(Number->AsVariant()));
        // Null has no number of its own: it reads as 0 here and as empty text two lines below.
        EXPECT_EQ(Id->AsInteger(), R.HasId ? R.Id : 0);
        EXPECT_EQ(Id->AsLargeInt(), R.HasId ? R.Id : 0);
        EXPECT_EQ(Id->AsString(), R.HasId ? IntToStr(R.Id) : String());
        EXPECT_EQ(Rem->AsString(), String(R.Rem ? R.Rem : u""));
        // As text, a Null number and an empty one read the same. IsNull is what tells the third
        // row from the fourth.
        EXPECT_EQ(Number->IsNull(), R.Number == nullptr);
    }
}

TEST_F(TelTableTest, TypedReadsShowWhatOnGetFieldValueAndOnValidateSee) {
    AppendTel(u"+7001", 1, u"first");
    // The handler changes only what readers see. The typed reads must go through it as well: the
    // stored 1 has to read as 101, and the narrow string has to come back as the field's wide
    // text.
    Table->OnGetFieldValue = [](TCustomMemTableKx*, TField* Field, Variant& Value) {
        if (Field->FieldName() == u"TelID") {
            Value = Variant(Value.AsInteger() + 100);
        } else if (Field->FieldName() == u"Number") {
            Value = Variant(AnsiString("changed"));
        }
    };
    EXPECT_EQ(Table->FieldByName(u"TelID")->AsInteger(), 101);
    EXPECT_EQ(Table->FieldByName(u"Number")->AsString(), u"changed");
    // The handler has to go before the next part, which expects the stored number to be read back
    // unchanged.
    Table->OnGetFieldValue = nullptr;

    // While the record still holds the old value, OnValidate reads the value being written.
    String Seen;
    TField* Number = Table->FieldByName(u"Number");
    // The handler reads the field in the middle of the write. It must see the new "+7002", or a
    // validator would be judging the old value.
    Number->OnValidate = [&Seen](TField* Sender) { Seen = Sender->AsString(); };
    Table->Edit();
    Number->SetAsString(u"+7002");
    EXPECT_EQ(Seen, u"+7002");
    Table->Cancel();
    EXPECT_EQ(Number->AsString(), u"+7001");
}

// Values reach the buffer handed over or copied; either way OnSetFieldValue's change is what is
// stored, the caller's own Variant stays as it was, and a handler that raises stores nothing.
TEST_F(TelTableTest, OnSetFieldValueChangesWhatIsStoredAndNeverTheCallersValue) {
    TField* Number = Table->FieldByName(u"Number");
    TField* Id = Table->FieldByName(u"TelID");
    TField* Rem = Table->FieldByName(u"rem");
    // Each branch covers one outcome: the integer is raised by 100, the text is replaced with a
    // narrow string, and the word "refused" raises before anything is stored. Other text passes
    // unchanged.
    Table->OnSetFieldValue = [](TCustomMemTableKx*, TField* Field, Variant& Value) {
        if (Field->FieldName() == u"TelID") {
            Value = Variant(Value.AsInteger() + 100);
        } else if (Field->FieldName() == u"Number") {
            Value = Variant(AnsiString("+7999"));
        } else if (Value.AsString() == u"refused") {
            throw Exception(u"refused");
        }
    };
    Table->Append();
    // The value is const and is handed over as a Variant, so the checks at the end can tell
    // whether the handler's 105 was written into the caller's 5.
    const Variant Given(5);
    Id->SetAsVariant(Given);
    Number->SetAsString(u"+7001");
    Rem->SetAsString(u"kept");
    // Rem already holds "kept" in the row being inserted. The refused write must leave that text
    // in place, and the Post that follows stores it.
    EXPECT_EQ(MessageOf([&] { Rem->SetAsString(u"refused"); }), u"refused");
    Table->Post();
    Table->OnSetFieldValue = nullptr;

    EXPECT_EQ(Given.VarType(), varInteger);
    EXPECT_EQ(Given.AsInteger(), 5);
    EXPECT_EQ(Id->AsInteger(), 105);
    EXPECT_EQ(Number->AsString(), u"+7999");
    EXPECT_EQ(Rem->AsString(), u"kept");
}

} // namespace
} // namespace kx
