// MemTableKxReviewTest.cpp: the in-memory table driven as a data grid and the editor drive it: a
// link with several buffers watching the window while the cursor scrolls, edits, inserts and
// deletes; bookmarks, Locate and RecNo across those changes; instant reads during edits.
#include "memtable/MemTableKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/RecordsViewKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using test::MessageOf;
using test::TelTableTest;
using test::Utf8;

// Reads (RecNo, TelID) of every row of its window, as a grid paints them.
class TWindowLink : public TDataLink {
public:
    // The defaulted equality lets a whole window, as a vector of rows, be compared before and
    // after an operation.
    struct TRow {
        int RecNo;
        int TelID;
        bool operator==(const TRow&) const = default;
    };
    std::vector<TRow> Window() {
        std::vector<TRow> Rows;
        // The active record decides which row later field reads see, so it has to be put back once
        // the walk is done.
        const int Saved = ActiveRecord();
        for (int I = 0; I < RecordCount(); ++I) {
            SetActiveRecord(I);
            TField* Id = DataSet()->FieldByName(u"TelID");
            // A null TelID is recorded as 0, which keeps a freshly inserted, still blank row
            // readable.
            Rows.push_back({DataSet()->RecNo(), Id->IsNull() ? 0 : Id->AsInteger()});
        }
        SetActiveRecord(Saved);
        return Rows;
    }
    // Counts both kinds of notification together, so a test can assert that none arrived or that
    // several were merged into one.
    int Changes = 0;

protected:
    void DataSetChanged() override { ++Changes; }
    void DataSetScrolled(int) override { ++Changes; }
};

class MemTableKxReviewTest : public TelTableTest {
protected:
    // Leaves ten posted rows in which row N has TelID N * 10, so row 7 holds 70. The expected
    // values in the tests below are derived from that rule.
    void SetUp() override {
        TelTableTest::SetUp();
        for (int I = 1; I <= RowCount; ++I) {
            AppendTel(u"+700" + IntToStr(I), I * 10, u"row " + IntToStr(I));
        }
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Link = New<TWindowLink>();
        // Four buffers against ten rows: the window cannot hold the table, so scrolling has to
        // shift and refill buffers.
        Link->SetBufferCount(4);
        Link->SetDataSource(Source);
        Table->First();
    }
    // The link goes before the source it is attached to, and both go before the base fixture tears
    // down the table they watch.
    void TearDown() override {
        Link->Free();
        Source->Free();
        TelTableTest::TearDown();
    }
    int TelID() {
        TField* Id = Table->FieldByName(u"TelID");
        return Id->IsNull() ? 0 : Id->AsInteger();
    }
    // The row must already be in edit or insert state, so callers go through Edit, Insert or
    // Append first.
    void SetTelID(int Value) { Table->FieldByName(u"TelID")->SetAsInteger(Value); }
    // The window must show consecutive posted rows, each with its own record's values, and the
    // active row must be the cursor's.
    void ExpectWindowConsistent() {
        Table->CheckInvariants();
        const std::vector<TWindowLink::TRow> Rows = Link->Window();
        for (std::size_t I = 0; I < Rows.size(); ++I) {
            SCOPED_TRACE("window row " + std::to_string(I));
            // A row being inserted has no record number yet and no stored record to compare with,
            // so it is passed over.
            if (Rows[I].RecNo <= 0) {
                continue;
            }
            // Neighbours are compared only when both are posted; a pair with an unposted row in it
            // has no consecutive numbers to check.
            if (I > 0 && Rows[I - 1].RecNo > 0) {
                EXPECT_EQ(Rows[I].RecNo, Rows[I - 1].RecNo + 1);
            }
            // Instant reads take a zero-based view row while RecNo starts at 1, so RecNo 7 is read
            // as row 6. This gives a second path to the same record, independent of the link's
            // buffers.
            Table->InstantReadEnter(Rows[I].RecNo - 1);
            const int Expected = Table->FieldByName(u"TelID")->AsInteger();
            Table->InstantReadLeave();
            EXPECT_EQ(Rows[I].TelID, Expected);
        }
        // An empty table has an empty window, and indexing Rows would then run out of range.
        if (!Table->IsEmpty()) {
            EXPECT_EQ(Rows[static_cast<std::size_t>(Link->ActiveRecord())].RecNo, Table->RecNo());
        }
    }

    static constexpr int RowCount = 10;
    TDataSource* Source = nullptr;
    TWindowLink* Link = nullptr;
};

// Stepping past row 10 sets Eof but leaves the cursor on row 10, which is why the upward loop
// starts at RowCount without a Prior first.
TEST_F(MemTableKxReviewTest, ScrollingDownAndUpKeepsTheWindowOnConsecutiveRows) {
    for (int I = 1; I <= RowCount; ++I) {
        SCOPED_TRACE("down to " + std::to_string(I));
        EXPECT_EQ(Table->RecNo(), I);
        EXPECT_EQ(TelID(), I * 10);
        ExpectWindowConsistent();
        Table->Next();
    }
    EXPECT_TRUE(Table->Eof());
    for (int I = RowCount; I >= 1; --I) {
        SCOPED_TRACE("up to " + std::to_string(I));
        EXPECT_EQ(Table->RecNo(), I);
        ExpectWindowConsistent();
        Table->Prior();
    }
    EXPECT_TRUE(Table->Bof());
}

// Moving off an edited row posts it implicitly. Both Next and a jump by MoveBy are tried, and the
// typed value is read back after returning to row 6.
TEST_F(MemTableKxReviewTest, ScrollingWhileEditingPostsTheRowAndMoves) {
    Table->SetRecNo(6);
    Table->Edit();
    SetTelID(66);
    Table->Next();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecNo(), 7);
    Table->Prior();
    EXPECT_EQ(TelID(), 66);
    ExpectWindowConsistent();
    Table->Edit();
    SetTelID(67);
    // Row 6 is posted with 67 before the move, and the distance counts from that row: 6 - 3 = 3.
    Table->MoveBy(-3);
    EXPECT_EQ(Table->RecNo(), 3);
    ExpectWindowConsistent();
    Table->SetRecNo(6);
    EXPECT_EQ(TelID(), 67);
}

// The new row takes the place of row 5 and pushes the old one down: after Post, 45 is at RecNo 5
// and 50 at RecNo 6.
TEST_F(MemTableKxReviewTest, InsertInTheMiddleShowsTheNewRowAtTheCursorAndPostsItThere) {
    Table->SetRecNo(5);
    const int Active = Link->ActiveRecord();
    Table->Insert();
    EXPECT_EQ(Link->ActiveRecord(), Active);
    // Until it is posted the new row has no number, and RecordCount below does not include it
    // either.
    EXPECT_EQ(Table->RecNo(), 0);
    EXPECT_TRUE(Table->FieldByName(u"TelID")->IsNull());
    SetTelID(45);
    EXPECT_EQ(Table->RecordCount(), RowCount);
    Table->Post();
    EXPECT_EQ(Table->RecordCount(), RowCount + 1);
    EXPECT_EQ(Table->RecNo(), 5);
    EXPECT_EQ(TelID(), 45);
    ExpectWindowConsistent();
    Table->Next();
    EXPECT_EQ(TelID(), 50);
    EXPECT_EQ(Table->RecNo(), 6);
}

// The first, a middle and the last row are tried because each sits differently in a four-row
// window. The comparison covers every buffer, not just the cursor's row.
TEST_F(MemTableKxReviewTest, CancelledInsertRestoresTheWindowAndTheCursor) {
    for (const int Row : {1, 5, RowCount}) {
        SCOPED_TRACE("insert at " + std::to_string(Row));
        Table->SetRecNo(Row);
        // The snapshot has to be taken before Insert, which changes the window's contents.
        const std::vector<TWindowLink::TRow> Before = Link->Window();
        const int Active = Link->ActiveRecord();
        Table->Insert();
        SetTelID(1);
        Table->Cancel();
        EXPECT_EQ(Table->RecordCount(), RowCount);
        EXPECT_EQ(Table->RecNo(), Row);
        EXPECT_EQ(TelID(), Row * 10);
        EXPECT_EQ(Link->ActiveRecord(), Active);
        EXPECT_EQ(Link->Window(), Before);
    }
}

// Unlike a cancelled Insert, a cancelled Append does not return to the row it started from: the
// cursor was on row 3 and ends on row 10.
TEST_F(MemTableKxReviewTest, CancelledAppendReturnsToTheLastRow) {
    Table->SetRecNo(3);
    Table->Append();
    SetTelID(1);
    Table->Cancel();
    EXPECT_EQ(Table->RecordCount(), RowCount);
    ExpectWindowConsistent();
    EXPECT_EQ(Table->RecNo(), RowCount);
}

TEST_F(MemTableKxReviewTest, DeletingTheLastRowMovesToTheNewLastRow) {
    Table->Last();
    Table->Delete();
    EXPECT_EQ(Table->RecordCount(), RowCount - 1);
    EXPECT_EQ(Table->RecNo(), RowCount - 1);
    EXPECT_EQ(TelID(), (RowCount - 1) * 10);
    ExpectWindowConsistent();
    // The cursor is already on the new last row, so Next can only raise Eof; RecNo stays at 9.
    Table->Next();
    EXPECT_TRUE(Table->Eof());
    EXPECT_EQ(Table->RecNo(), RowCount - 1);
}

// Each pass removes the last row, so the window shrinks below its four buffers and finally to
// none. The append at the end shows that the emptied table still takes rows.
TEST_F(MemTableKxReviewTest, DeletingEveryRowFromTheEndLeavesAnEmptyUsableTable) {
    while (!Table->IsEmpty()) {
        Table->Last();
        Table->Delete();
        ExpectWindowConsistent();
    }
    EXPECT_EQ(Table->RecordCount(), 0);
    // With no rows the cursor is at both ends at once.
    EXPECT_TRUE(Table->Bof());
    EXPECT_TRUE(Table->Eof());
    EXPECT_EQ(Link->RecordCount(), 0);
    EXPECT_EQ(MessageOf([&] { Table->Delete(); }), u"T: Cannot perform this operation on an empty dataset");
    AppendTel(u"+7", 7, u"again");
    EXPECT_EQ(Table->RecNo(), 1);
    EXPECT_EQ(TelID(), 7);
}

TEST_F(MemTableKxReviewTest, DeletingFromTheTopKeepsTheCursorOnTheFollowingRow) {
    for (int I = 1; I <= RowCount; ++I) {
        SCOPED_TRACE(I);
        Table->First();
        EXPECT_EQ(TelID(), I * 10);
        Table->Delete();
        ExpectWindowConsistent();
    }
    EXPECT_TRUE(Table->IsEmpty());
}

TEST_F(MemTableKxReviewTest, EmptyTableAnswersEveryNavigationQuietly) {
    Table->EmptyTable();
    EXPECT_TRUE(Table->IsEmpty());
    EXPECT_EQ(Table->RecordCount(), 0);
    Table->First();
    Table->Last();
    Table->Next();
    Table->Prior();
    EXPECT_TRUE(Table->Bof());
    EXPECT_TRUE(Table->Eof());
    EXPECT_FALSE(Table->Locate(u"TelID", Variant(10), {}));
    EXPECT_TRUE(Table->Lookup(u"TelID", Variant(10), u"Number").IsEmpty());
    // Only a position that is not a row is demanded; zero and negative values both pass.
    EXPECT_LE(Table->RecNo(), 0);
    EXPECT_EQ(Table->UpdateStatus(), usUnmodified);
    // Row 1 does not exist here; the call must be harmless rather than throw.
    Table->SetRecNo(1);
    // Two answers are acceptable on an empty table: no bookmark at all, or one that does not count
    // as valid.
    EXPECT_TRUE(Table->GetBookmark().empty() || !Table->BookmarkValid(Table->GetBookmark()));
    EXPECT_EQ(Link->RecordCount(), 0);
    // Edit on an empty table begins an insert.
    Table->Edit();
    EXPECT_EQ(Table->State(), dsInsert);
    Table->Cancel();
    EXPECT_TRUE(Table->IsEmpty());
}

TEST_F(MemTableKxReviewTest, PostErrorsKeepTheRowInItsStateWithTheTypedValues) {
    // Makes Post reject a row whose Number is null, which gives the test a failure it can trigger
    // at will.
    Table->FieldByName(u"Number")->SetRequired(true);
    Table->SetRecNo(4);
    Table->Insert();
    SetTelID(35);
    EXPECT_EQ(MessageOf([&] { Table->Post(); }), u"Field 'Number' must have a value");
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(TelID(), 35);
    EXPECT_EQ(Table->RecordCount(), RowCount);
    // The rejected insert is still open, so filling in the field and posting again completes the
    // same row at position 4; no second Insert is needed.
    Table->FieldByName(u"Number")->SetAsString(u"+7035");
    Table->Post();
    EXPECT_EQ(Table->RecNo(), 4);
    EXPECT_EQ(TelID(), 35);
    ExpectWindowConsistent();

    Table->Edit();
    Table->FieldByName(u"Number")->Clear();
    EXPECT_EQ(MessageOf([&] { Table->Post(); }), u"Field 'Number' must have a value");
    EXPECT_EQ(Table->State(), dsEdit);
    // Cancel drops the cleared value and brings back the posted one.
    Table->Cancel();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Number")->AsString()), "+7035");
}

// Bookmarks stick to records, not positions. Rows 3 and 1 are deleted, both above the seventh, so
// its record moves to 7 - 2 = 5 and still reads 70.
TEST_F(MemTableKxReviewTest, BookmarksFollowTheirRecordsAcrossDeletes) {
    Table->SetRecNo(7);
    const TBookmark Seventh = Table->GetBookmark();
    Table->SetRecNo(2);
    const TBookmark Second = Table->GetBookmark();
    Table->SetRecNo(3);
    Table->Delete();
    Table->First();
    Table->Delete();
    EXPECT_TRUE(Table->BookmarkValid(Seventh));
    EXPECT_EQ(Table->BookmarkToRecNo(Seventh), 5);
    Table->GotoBookmark(Seventh);
    EXPECT_EQ(TelID(), 70);
    EXPECT_EQ(Table->RecNo(), 5);
    ExpectWindowConsistent();
    // The second record now stands at position 1 and the seventh at 5, so the first argument sorts
    // before the other.
    EXPECT_EQ(Table->CompareBookmarks(Second, Seventh), -1);
    Table->GotoBookmark(Second);
    Table->Delete();
    EXPECT_FALSE(Table->BookmarkValid(Second));
    // A bookmark equals itself even after its record is gone.
    EXPECT_EQ(Table->CompareBookmarks(Second, Second), 0);
}

// Descending order reverses the positions: TelID 100 is row 1, 30 is row 8 and 90 is row 2. Locate
// and RecNo must both work on that order and not on the order of insertion.
TEST_F(MemTableKxReviewTest, LocateAndRecNoAfterSortingUseTheSortedRows) {
    Table->SetSortOrder(u"TelID DESC");
    Table->First();
    EXPECT_EQ(TelID(), RowCount * 10);
    ASSERT_TRUE(Table->Locate(u"TelID", Variant(30), {}));
    EXPECT_EQ(TelID(), 30);
    EXPECT_EQ(Table->RecNo(), RowCount - 2);
    ExpectWindowConsistent();
    // Of the ten numbers only that of the ninth row starts with this text, so the partial match
    // has a single answer.
    ASSERT_TRUE(Table->Locate(u"Number", Variant(u"+7009"), {loPartialKey}));
    EXPECT_EQ(TelID(), 90);
    EXPECT_EQ(Table->RecNo(), 2);
    for (int I = RowCount; I >= 1; --I) {
        SCOPED_TRACE(I);
        Table->SetRecNo(I);
        EXPECT_EQ(Table->RecNo(), I);
        EXPECT_EQ(TelID(), (RowCount + 1 - I) * 10);
        ExpectWindowConsistent();
    }
    // An edit that moves the row in the sort keeps the cursor on it.
    Table->SetRecNo(1);
    // The row changes from 100, the largest value, to 5, the smallest, so Post moves it from first
    // to last in the descending order.
    Table->Edit();
    SetTelID(5);
    Table->Post();
    EXPECT_EQ(TelID(), 5);
    EXPECT_EQ(Table->RecNo(), RowCount);
    ExpectWindowConsistent();
}

// The value sought exists only in the unposted row, so Locate can find it only if that row is
// posted before the search. It lands at position 2, where the insert began.
TEST_F(MemTableKxReviewTest, LocateWhileInsertingPostsTheNewRowFirst) {
    Table->SetRecNo(2);
    Table->Insert();
    SetTelID(15);
    ASSERT_TRUE(Table->Locate(u"TelID", Variant(15), {}));
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecNo(), 2);
    EXPECT_EQ(Table->RecordCount(), RowCount + 1);
    ExpectWindowConsistent();
}

TEST_F(MemTableKxReviewTest, BulkChangesUnderDisabledControlsReachTheLinkOnce) {
    // Attaching the link and filling the window may already have counted, so the count starts
    // afresh here.
    Link->Changes = 0;
    Table->DisableControls();
    for (int I = 0; I < 20; ++I) {
        AppendTel(u"+7100", 1000 + I, u"bulk");
    }
    Table->First();
    Table->Delete();
    EXPECT_EQ(Link->Changes, 0);
    Table->EnableControls();
    // Twenty appends, a move and a delete are reported as a single change once the controls are
    // enabled again.
    EXPECT_EQ(Link->Changes, 1);
    EXPECT_EQ(Table->RecNo(), 1);
    // The row with TelID 10 was the one deleted, so the next one is now first.
    EXPECT_EQ(TelID(), 20);
    ExpectWindowConsistent();
}

TEST_F(MemTableKxReviewTest, GotoBookmarkUnderDisabledControlsAsTheEditorsAfterPostDoes) {
    Table->SetRecNo(4);
    Table->Edit();
    SetTelID(44);
    // The handler moves the cursor from inside Post. The bookmark must be taken before the walk,
    // since the loop ends at Eof and nothing else leads back to the posted row.
    Table->AfterPost = [this](TDataSet* DataSet) {
        const TBookmark Mark = DataSet->Bookmark();
        // Keeps the walk over all rows from reaching the link; the matching EnableControls comes
        // after the cursor is back in place.
        DataSet->DisableControls();
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        }
        if (DataSet->BookmarkValid(Mark)) {
            DataSet->GotoBookmark(Mark);
        }
        DataSet->EnableControls();
    };
    Table->Post();
    EXPECT_EQ(Table->RecNo(), 4);
    EXPECT_EQ(TelID(), 44);
    ExpectWindowConsistent();
}

// View row 2 is RecNo 3, the row being edited, and reads the typed 33; view row 1 reads its stored
// 20. Leaving the read must restore the edited row, its state and its RecNo.
TEST_F(MemTableKxReviewTest, InstantReadsWhileEditingShowTheTypedValuesOnlyOnTheEditedRow) {
    Table->SetRecNo(3);
    Table->Edit();
    SetTelID(33);
    Table->InstantReadEnter(2);
    EXPECT_EQ(TelID(), 33);
    Table->InstantReadLeave();
    Table->InstantReadEnter(1);
    EXPECT_EQ(TelID(), 20);
    EXPECT_EQ(Table->RecNo(), 2);
    Table->InstantReadLeave();
    EXPECT_EQ(TelID(), 33);
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->RecNo(), 3);
    Table->Post();
    EXPECT_EQ(TelID(), 33);
    ExpectWindowConsistent();
}

// The unposted row counts as a view row of its own, at index 2, and shifts those after it by one.
TEST_F(MemTableKxReviewTest, InstantReadsWhileInsertingCountTheShownRow) {
    Table->SetRecNo(3);
    Table->Insert();
    SetTelID(25);
    // The upper bound is inclusive because eleven rows are shown: ten stored and one being typed.
    for (int Row = 0; Row <= RowCount; ++Row) {
        SCOPED_TRACE(Row);
        Table->InstantReadEnter(Row);
        // Rows 0 and 1 give 10 and 20, row 2 gives the typed 25, and row 3 gives 30, since the
        // inserted row makes up for the zero-based index.
        const int Expected = Row < 2 ? (Row + 1) * 10 : Row == 2 ? 25 : Row * 10;
        EXPECT_EQ(TelID(), Expected);
        EXPECT_EQ(Table->InstantReadViewRow(), Row);
        Table->InstantReadLeave();
    }
    EXPECT_EQ(Table->InstantReadRowCount(), RowCount + 1);
    Table->Post();
    EXPECT_EQ(Table->RecNo(), 3);
    ExpectWindowConsistent();
}

// The window grows from four to eight buffers, shrinks to two, which may push the active row's
// buffer out of place, and then exceeds the table.
TEST_F(MemTableKxReviewTest, GrowingAndShrinkingTheLinkWindowKeepsTheActiveRow) {
    Table->SetRecNo(6);
    Link->SetBufferCount(8);
    EXPECT_EQ(Table->RecNo(), 6);
    ExpectWindowConsistent();
    Link->SetBufferCount(2);
    EXPECT_EQ(Table->RecNo(), 6);
    ExpectWindowConsistent();
    // With more buffers than rows the link reports only the ten rows that exist.
    Link->SetBufferCount(20);
    EXPECT_EQ(Link->RecordCount(), RowCount);
    ExpectWindowConsistent();
}

TEST_F(MemTableKxReviewTest, EmptyTableUnderAnOpenLinkThenRefillAsTheLoaderDoes) {
    Table->SetRecNo(5);
    Table->Edit();
    SetTelID(55);
    // Emptying the table in the middle of an edit discards the edit as well: the state returns to
    // browse and the link has nothing to show.
    Table->EmptyTable();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Link->RecordCount(), 0);
    for (int I = 1; I <= 6; ++I) {
        AppendTel(u"+7", I, u"new");
    }
    Table->First();
    EXPECT_EQ(TelID(), 1);
    ExpectWindowConsistent();
    Table->Last();
    EXPECT_EQ(TelID(), 6);
    ExpectWindowConsistent();
}

// With cached updates a deleted row leaves the count at once, yet the deletion stays pending and
// CancelUpdates can undo it.
TEST_F(MemTableKxReviewTest, CachedDeleteOfTheLastRowAndCancelUpdatesBringItBack) {
    Table->SetCachedUpdates(true);
    Table->Last();
    Table->Delete();
    EXPECT_EQ(Table->RecordCount(), RowCount - 1);
    ExpectWindowConsistent();
    Table->CancelUpdates();
    EXPECT_EQ(Table->RecordCount(), RowCount);
    // The position after CancelUpdates is not asserted, so the cursor is moved explicitly to the
    // restored row.
    Table->Last();
    EXPECT_EQ(TelID(), RowCount * 10);
    ExpectWindowConsistent();
}

// The filter leaves 10, 20, 30 and 40. Changing 40 to 99 makes the row fail the filter as it is
// posted, so the cursor loses its row and must land on one of the three left.
TEST_F(MemTableKxReviewTest, FilterHidingTheEditedRowMovesTheCursorInsideTheRows) {
    Table->SetFilter(u"TelID < 50");
    Table->SetFiltered(true);
    EXPECT_EQ(Table->RecordCount(), 4);
    Table->Last();
    Table->Edit();
    SetTelID(99);
    Table->Post();
    EXPECT_EQ(Table->RecordCount(), 3);
    EXPECT_GE(Table->RecNo(), 1);
    EXPECT_LE(Table->RecNo(), 3);
    ExpectWindowConsistent();
}

// ID and Name are stored; Twice (calculated, ID * 2) lives in the record buffers only. A grid's
// window of several buffers watches rows being appended, inserted and edited.
class MemTableKxWindowPostTest : public ::testing::TestWithParam<int> {
protected:
    // The link's buffer count is the test parameter, so the same steps run with different window
    // sizes.
    void SetUp() override {
        Table = test::MakeTable(u"W");
        test::AddInteger(Table, u"ID");
        test::AddString(Table, u"Name", 20, true);
        AddField(New<TIntegerField>(Table), u"ID", fkData);
        AddField(New<TWideStringField>(Table), u"Name", fkData)->SetSize(20);
        // This field has no column in the table; its value comes only from the handler below and
        // must be computed for each buffer.
        AddField(New<TIntegerField>(Table), u"Twice", fkCalculated);
        Table->OnCalcFields = [](TDataSet* DataSet) {
            TField* Id = DataSet->FieldByName(u"ID");
            // A new row is blank until its ID is typed, and Twice is then left unset.
            if (!Id->IsNull()) {
                DataSet->FieldByName(u"Twice")->SetAsInteger(Id->AsInteger() * 2);
            }
        };
        // The fields and the calculation handler are in place before opening, so the table opens
        // with this field list.
        Table->Open();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Link = New<TWindowLink>();
        Link->SetBufferCount(GetParam());
        Link->SetDataSource(Source);
    }
    // The table is freed last because the source and the link refer to it; the fields were created
    // with the table as their owner and go with it.
    void TearDown() override {
        Link->Free();
        Source->Free();
        Table->Free();
    }
    // Name and kind are set before the field joins the table. The field is returned so that a
    // caller can go on to set its size.
    TField* AddField(TField* Field, const String& Name, TFieldKind Kind) {
        Field->SetFieldName(Name);
        Field->SetFieldKind(Kind);
        Field->SetDataSet(Table);
        return Field;
    }
    // Name is derived from ID, so any row can be checked by itself: a row with ID 30 must read
    // "name 30", and a mix of two records' values shows up.
    void Type(int Id) {
        Table->FieldByName(u"ID")->SetAsInteger(Id);
        Table->FieldByName(u"Name")->SetAsString(u"name " + IntToStr(Id));
    }
    // Every row of the window reads its own record's values and its own calculated value.
    void ExpectWindowRowsWhole() {
        const int Saved = Link->ActiveRecord();
        for (int I = 0; I < Link->RecordCount(); ++I) {
            SCOPED_TRACE("window row " + std::to_string(I));
            Link->SetActiveRecord(I);
            const int Id = Table->FieldByName(u"ID")->AsInteger();
            EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"name " + IntToStr(Id));
            EXPECT_EQ(Table->FieldByName(u"Twice")->AsInteger(), Id * 2);
        }
        Link->SetActiveRecord(Saved);
    }
    // Walks the table with the real cursor and leaves it at Eof, so it belongs at the end of a
    // test.
    std::vector<int> Ids() {
        std::vector<int> Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result.push_back(Table->FieldByName(u"ID")->AsInteger());
        }
        return Result;
    }

    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TWindowLink* Link = nullptr;
};

TEST_P(MemTableKxWindowPostTest, PostedRowsAndTheRowsAroundThemKeepTheirValues) {
    std::vector<int> Seen;
    // Reads the fields during the event itself, which shows that the calculated value and the
    // stored ones already belong together at that moment.
    Table->AfterPost = [&](TDataSet* DataSet) {
        Seen.push_back(DataSet->FieldByName(u"Twice")->AsInteger());
        EXPECT_EQ(DataSet->FieldByName(u"Name")->AsString(),
                  u"name " + IntToStr(DataSet->FieldByName(u"ID")->AsInteger()));
    };
    for (int Id = 1; Id <= 6; ++Id) {
        Table->Append();
        Type(Id);
        Table->Post();
        ExpectWindowRowsWhole();
    }
    Table->SetRecNo(3);
    Table->Insert();
    Type(30);
    Table->Post();
    ExpectWindowRowsWhole();
    // After the insert the IDs run 1, 2, 30, 3, 4, 5, 6, so row 5 is the one with ID 4 and becomes
    // 50.
    Table->SetRecNo(5);
    Table->Edit();
    Type(50);
    Table->Post();
    ExpectWindowRowsWhole();
    // Six appends give 2 to 12, the insert gives 30 * 2 = 60 and the edit 50 * 2 = 100, one entry
    // for each post.
    EXPECT_EQ(Seen, (std::vector<int>{2, 4, 6, 8, 10, 12, 60, 100}));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 30, 3, 50, 5, 6}));
}

// One buffer holds only the active row, three make the window scroll, and twenty exceed the seven
// rows the test ends with.
INSTANTIATE_TEST_SUITE_P(WindowSizes, MemTableKxWindowPostTest, ::testing::Values(1, 3, 20));

// A resync while the only row is being typed finds no record to show; the typed values stay.
TEST_F(TelTableTest, AResyncWhileTheFirstRowIsTypedKeepsItsValues) {
    Table->Append();
    Table->FieldByName(u"Number")->SetAsString(u"+7001");
    Table->FieldByName(u"rem")->SetAsString(u"typed");
    // No mode flags are passed, so failing to find a record is not treated as an error and the
    // insert stays open.
    Table->Resync({});
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Table->FieldByName(u"Number")->AsString(), u"+7001");
    EXPECT_EQ(Table->FieldByName(u"rem")->AsString(), u"typed");
    Table->Post();
    // Exactly one row is stored, carrying the text typed before the resync.
    EXPECT_EQ(Column(u"rem"), (std::vector<std::string>{"typed"}));
}

} // namespace
} // namespace kx
