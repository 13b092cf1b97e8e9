// DataSetTest.cpp: the dataset base driven by an array-backed dataset: the buffer window as a
// data link sees it, event order, required fields, bookmarks, control locking, lookup fields.
#include "platform/db/DataSet.h"

#include "ArrayDataSet.h"
#include "platform/db/DataLink.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kx {
namespace {

using test::TArrayDataSet;

// A link that records what it is told and can read the ID of every row of its window.
class TRecordingLink : public TDataLink {
public:
    std::vector<std::string> Events;
    std::vector<int> Distances;

    // Fields read the row that the link's active record points at, so the loop moves that index
    // over the window and then puts it back. Without the restore, later reads would come from the
    // last row. A null ID means the freshly inserted row and is reported as 0.
    std::vector<int> WindowIds() {
        std::vector<int> Ids;
        const int Saved = ActiveRecord();
        for (int I = 0; I < RecordCount(); ++I) {
            SetActiveRecord(I);
            TField* Id = DataSet()->FieldByName(u"ID");
            Ids.push_back(Id->IsNull() ? 0 : Id->AsInteger());
        }
        SetActiveRecord(Saved);
        return Ids;
    }

protected:
    void DataSetChanged() override { Events.push_back("change"); }
    // The distance tells by how many rows the link's window slid, with its sign. It is kept apart
    // from Events, so that event order can be compared without it.
    void DataSetScrolled(int Distance) override {
        Events.push_back("scroll");
        Distances.push_back(Distance);
    }
    void LayoutChanged() override { Events.push_back("layout"); }
};

// Builds the chain the tests work on: a table of 100 rows with IDs 1 to 100 and names "N1" to
// "N100", a data source on it, and a link that shows 10 rows.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = New<TArrayDataSet>(nullptr);
        Table->SetName(u"Table1");
        Table->FieldDefs().Add(u"ID", ftInteger);
        Table->FieldDefs().Add(u"Name", ftString, 20);
        for (int I = 1; I <= 100; ++I) {
            Table->AddRow({Variant(I), Variant(u"N" + IntToStr(I))});
        }
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Link = New<TRecordingLink>();
        Link->SetBufferCount(10);
        Link->SetDataSource(Source);
        // Opened last, with the link already attached, so the buffer window has its 10 rows from
        // the start.
        Table->Open();
    }
    void TearDown() override {
        // Released from the outside in: the link refers to the source and the source to the table.
        Link->Free();
        Source->Free();
        Table->Free();
    }

    // Both ends are included: Range(1, 3) gives 1, 2, 3.
    std::vector<int> Range(int From, int To) {
        std::vector<int> Ids;
        for (int I = From; I <= To; ++I) {
            Ids.push_back(I);
        }
        return Ids;
    }
    int Id() { return Table->FieldByName(u"ID")->AsInteger(); }

    TArrayDataSet* Table = nullptr;
    TDataSource* Source = nullptr;
    TRecordingLink* Link = nullptr;
};

// One step of a walk over the table: what is done, then the IDs the link must show and the index
// of the active row among them.
struct WindowStep {
    const char* What;
    std::function<void(TDataSet&)> Action;
    std::vector<int> Ids; // 0 stands for the new row
    int Active;
};

// The steps form one continuous walk on the same table, and a step starts where the one before it
// ended. Inserting, removing or reordering a step changes what the later ones must expect.
TEST_F(DataSetTest, LinkSeesTheBufferWindowAfterEachOperation) {
    auto Ids = [](int From, int To) {
        std::vector<int> R;
        for (int I = From; I <= To; ++I) {
            R.push_back(I);
        }
        return R;
    };
    // The first list is taken by value, so it can be extended and returned without changing the
    // caller's list.
    auto Join = [](std::vector<int> A, const std::vector<int>& B) {
        A.insert(A.end(), B.begin(), B.end());
        return A;
    };
    // The first moves in numbers: from row 1, MoveBy(5) reaches row 6 at index 5. MoveBy(10)
    // reaches row 16, and the window slides just far enough to hold it at the bottom, 7 to 16.
    // MoveBy(-12) reaches row 4, which becomes the top of 4 to 13.
    const WindowStep Steps[] = {
        {"open shows the first rows", [](TDataSet&) {}, Ids(1, 10), 0},
        {"MoveBy inside the window", [](TDataSet& D) { D.MoveBy(5); }, Ids(1, 10), 5},
        {"MoveBy past the bottom slides", [](TDataSet& D) { D.MoveBy(10); }, Ids(7, 16), 9},
        {"MoveBy past the top slides", [](TDataSet& D) { D.MoveBy(-12); }, Ids(4, 13), 0},
        {"Last fills from the end", [](TDataSet& D) { D.Last(); }, Ids(91, 100), 9},
        {"Locate centres", [](TDataSet& D) { D.Locate(u"ID", Variant(50), {}); }, Ids(46, 55), 4},
        // Resync rebuilds around the descendant's cursor, so callers put it on the active row first.
        {"Resync keeps the active index",
         [](TDataSet& D) {
             D.UpdateCursorPos();
             D.Resync({});
         },
         Ids(46, 55), 4},
        {"Resync centred",
         [](TDataSet& D) {
             // Row 50 at index 4 becomes row 53 at index 7. Centring brings it back to index 4, so
             // the window starts at 49. Without rmCenter the index would have been kept, as in the
             // step before.
             D.MoveBy(3);
             D.UpdateCursorPos();
             D.Resync({rmCenter});
         },
         Ids(49, 58), 4},
        {"Insert pushes rows down", [](TDataSet& D) { D.Insert(); }, Join(Join(Ids(49, 52), {0}), Ids(53, 57)), 4},
        {"Cancel restores", [](TDataSet& D) { D.Cancel(); }, Ids(49, 58), 4},
        {"Delete closes the gap", [](TDataSet& D) { D.Delete(); }, Join(Ids(49, 52), Ids(54, 59)), 4},
        {"Posted insert stays in place",
         [](TDataSet& D) {
             // Row 53 was deleted in the previous step, so the new row goes in before 54. After
             // the post it keeps index 4 and pushes 59 out of the window.
             D.Insert();
             D.FieldByName(u"ID")->SetAsInteger(1000);
             D.Post();
         },
         Join(Join(Ids(49, 52), {1000}), Ids(54, 58)), 4},
        {"Delete of the last row keeps the window full",
         [](TDataSet& D) {
             // With row 100 gone nothing follows to fill the gap, so a row comes in from above:
             // the window is 90 to 99 and row 99 is active at the bottom.
             D.Last();
             D.Delete();
         },
         Ids(90, 99), 9},
        {"Append puts the new row at the bottom", [](TDataSet& D) { D.Append(); }, Join(Ids(91, 99), {0}), 9},
        {"Cancelled append goes back to the last row", [](TDataSet& D) { D.Cancel(); }, Ids(90, 99), 9},
        {"First", [](TDataSet& D) { D.First(); }, Ids(1, 10), 0},
    };
    for (const WindowStep& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Step.Action(*Table);
        // Looks at the dataset's own bookkeeping first, since a wrong window seen by the link is
        // easier to explain when the inner state is known.
        Table->CheckInvariants();
        EXPECT_EQ(Link->WindowIds(), Step.Ids);
        EXPECT_EQ(Link->ActiveRecord(), Step.Active);
    }
}

TEST_F(DataSetTest, SmallerLinkScrollsOnlyWhenTheActiveRowLeavesIt) {
    auto* Small = New<TRecordingLink>();
    // Three rows inside a dataset window of ten: the link has its own first row, which moves
    // independently of the dataset's buffers.
    Small->SetBufferCount(3);
    Small->SetDataSource(Source);
    // Row 3 is the last one the small link shows, so nothing scrolls yet. One more step to row 4
    // shifts it by exactly 1, to rows 2 to 4.
    Table->MoveBy(2);
    EXPECT_EQ(Small->WindowIds(), Range(1, 3));
    Table->MoveBy(1);
    EXPECT_EQ(Small->WindowIds(), Range(2, 4));
    // An ASSERT, because back() on an empty vector is undefined and the test must stop before it.
    ASSERT_FALSE(Small->Distances.empty());
    EXPECT_EQ(Small->Distances.back(), 1);
    Table->MoveBy(-1);
    EXPECT_EQ(Small->WindowIds(), Range(2, 4)) << "moving up inside the link's rows does not scroll it";
    EXPECT_EQ(Small->ActiveRecord(), 1);
    Small->Free();
}

TEST_F(DataSetTest, BigLinkEnlargesTheWindowAndBofEofHold) {
    Table->First();
    EXPECT_TRUE(Table->Bof());
    // Prior on the first row is no error: the cursor stays on row 1 and Bof remains true.
    Table->Prior();
    EXPECT_TRUE(Table->Bof());
    EXPECT_EQ(Id(), 1);
    Table->Last();
    EXPECT_TRUE(Table->Eof());
    // MoveBy returns the rows actually travelled, not those asked for: 0 at the end, and -99 for
    // -150, since just 99 rows lie above row 100.
    EXPECT_EQ(Table->MoveBy(5), 0);
    EXPECT_EQ(Id(), 100);
    EXPECT_EQ(Table->MoveBy(-150), -99);
    EXPECT_TRUE(Table->Bof());
    EXPECT_EQ(Id(), 1);

    auto* Big = New<TRecordingLink>();
    Big->SetBufferCount(20);
    Big->SetDataSource(Source);
    // The dataset keeps as many buffers as its most demanding link needs: 20 while this link is
    // attached, and 10 again once it is freed.
    EXPECT_EQ(Table->BufferCount(), 20);
    EXPECT_EQ(Big->WindowIds(), Range(1, 20));
    Big->Free();
    EXPECT_EQ(Table->BufferCount(), 10);
    EXPECT_EQ(Link->WindowIds(), Range(1, 10));
    Table->CheckInvariants();
}

TEST_F(DataSetTest, EventsFireInThePlatformOrder) {
    std::vector<std::string> Log;
    // Makes a handler that appends its own name to Log. The name is captured by value, because the
    // handlers run long after this call has returned; Log is captured by reference and shared
    // between them.
    auto Record = [&Log](const char* Name) {
        return TDataSetNotifyEvent([&Log, Name](TDataSet*) { Log.push_back(Name); });
    };
    Table->BeforeScroll = Record("BeforeScroll");
    Table->AfterScroll = Record("AfterScroll");
    Table->BeforeInsert = Record("BeforeInsert");
    Table->AfterInsert = Record("AfterInsert");
    Table->OnNewRecord = Record("OnNewRecord");
    Table->BeforeEdit = Record("BeforeEdit");
    Table->AfterEdit = Record("AfterEdit");
    Table->BeforePost = Record("BeforePost");
    Table->AfterPost = Record("AfterPost");
    Table->BeforeCancel = Record("BeforeCancel");
    Table->AfterCancel = Record("AfterCancel");
    Table->BeforeDelete = Record("BeforeDelete");
    Table->AfterDelete = Record("AfterDelete");

    // Prepare brings the table into the state the case needs, and its events are not part of
    // Expected.
    struct Case {
        const char* What;
        std::function<void(TDataSet&)> Prepare;
        std::function<void(TDataSet&)> Action;
        std::vector<std::string> Expected;
    };
    // The order of the cases matters: "Append" leaves the table in insert state for "Post", and
    // "Edit" leaves it in edit state for "Cancel". Cancelling an edit stays on its row and raises
    // no scroll events. Deleting a row that was never posted counts as a cancel, so the delete
    // events do not appear.
    const Case Cases[] = {
        {"First", {}, [](TDataSet& D) { D.First(); }, {"BeforeScroll", "AfterScroll"}},
        {"Next", {}, [](TDataSet& D) { D.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"Locate", {}, [](TDataSet& D) { D.Locate(u"ID", Variant(30), {}); }, {"BeforeScroll", "AfterScroll"}},
        {"Append",
         {},
         [](TDataSet& D) { D.Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"Post",
         [](TDataSet& D) { D.FieldByName(u"ID")->SetAsInteger(500); },
         [](TDataSet& D) { D.Post(); },
         {"BeforePost", "AfterPost"}},
        {"Edit", {}, [](TDataSet& D) { D.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"Cancel", {}, [](TDataSet& D) { D.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"Delete", {}, [](TDataSet& D) { D.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        // Dropping an inserted row moves the cursor back to a stored row: the after-scroll rules
        // must see that row, however the insert is dropped.
        {"Cancel of an inserted row",
         [](TDataSet& D) { D.Append(); },
         [](TDataSet& D) { D.Cancel(); },
         {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
        {"Delete of an inserted row",
         [](TDataSet& D) { D.Insert(); },
         [](TDataSet& D) { D.Delete(); },
         {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // An empty std::function tests false, and calling it would throw.
        if (C.Prepare) {
            C.Prepare(*Table);
        }
        // Cleared after Prepare and right before the action, so the events of the preparation do
        // not mix with those being compared.
        Log.clear();
        C.Action(*Table);
        EXPECT_EQ(Log, C.Expected);
    }
}

TEST_F(DataSetTest, RequiredFieldRefusesPostAndKeepsTheInsert) {
    Table->FieldByName(u"Name")->SetRequired(true);
    Table->Append();
    Table->FieldByName(u"ID")->SetAsInteger(101);
    try {
        // The check comes before anything is stored. The table therefore stays in insert state
        // with 100 rows, and the ID already entered is kept, so filling in the name is enough for
        // the second post.
        Table->Post();
        FAIL() << "post of a row without a required value succeeded";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Field 'Name' must have a value");
    }
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Table->RecordCount(), 100);
    Table->FieldByName(u"Name")->SetAsString(u"Added");
    Table->Post();
    EXPECT_EQ(Table->RecordCount(), 101);
    EXPECT_EQ(Table->FieldByName(u"name")->AsString(), u"Added");
}

TEST_F(DataSetTest, WritesOutsideEditStateAndUnknownFieldsAreRefused) {
    try {
        // The table is only browsing here, so the write must throw and leave the stored ID at 1,
        // which is checked at the end.
        Table->FieldByName(u"ID")->SetAsInteger(7);
        FAIL() << "write in browse state succeeded";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Table1: Dataset not in edit or insert mode");
    }
    try {
        Table->FieldByName(u"Missing");
        FAIL() << "unknown field found";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Table1: Field 'Missing' not found");
    }
    // Field names are matched without regard to case, and FindField gives the same object as
    // FieldByName.
    EXPECT_EQ(Table->FindField(u"nAmE"), Table->FieldByName(u"Name"));
    EXPECT_EQ(Id(), 1);
}

TEST_F(DataSetTest, FieldValuesReadAndWriteSeveralFields) {
    // The values come as an array in the order of the names, and the blank after the semicolon is
    // skipped.
    const Variant Both = Table->FieldValues(u"ID; Name");
    ASSERT_TRUE(Both.IsArray());
    EXPECT_EQ(Both.GetElement(0).AsInteger(), 1);
    EXPECT_EQ(Both.GetElement(1).AsString(), u"N1");
    Table->Edit();
    Table->SetFieldValues(u"ID;Name", VarArrayOf({Variant(77), Variant(u"Seventy")}));
    Table->Post();
    // Read from the rows behind the dataset and not through its fields, to show that Post really
    // stored both values.
    EXPECT_EQ(Table->Rows()[0].Values[0].AsInteger(), 77);
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"Seventy");
}

TEST_F(DataSetTest, BookmarksSurviveInsertsAndDeletesAndInvalidOnesAreRefused) {
    // The marked record is moved on purpose: the row inserted in front pushes ID 50 down by one.
    // MoveBy(10) from the new row then lands on ID 10, and deleting it pulls ID 50 up again. The
    // bookmark has to follow the record, not its position.
    Table->Locate(u"ID", Variant(50), {});
    const TBookmark Mark = Table->GetBookmark();
    Table->First();
    Table->Insert();
    Table->FieldByName(u"ID")->SetAsInteger(1000);
    Table->Post();
    Table->MoveBy(10);
    Table->Delete();
    EXPECT_TRUE(Table->BookmarkValid(Mark));
    Table->GotoBookmark(Mark);
    EXPECT_EQ(Id(), 50);

    // The comma operator moves to the next record first and takes the bookmark there, so Other
    // marks ID 51, right after Mark.
    const TBookmark Other = (Table->Next(), Table->GetBookmark());
    EXPECT_EQ(Table->CompareBookmarks(Mark, Other), -1);
    EXPECT_EQ(Table->CompareBookmarks(Other, Mark), 1);
    // An empty bookmark sorts before a real one.
    EXPECT_EQ(Table->CompareBookmarks(TBookmark(), Mark), -1);

    Table->GotoBookmark(Mark);
    Table->Delete();
    EXPECT_FALSE(Table->BookmarkValid(Mark));
    // Taken after the delete, when the cursor already stands on another record. The refused jump
    // must leave it there.
    const int Before = Id();
    try {
        Table->GotoBookmark(Mark);
        FAIL() << "a deleted record's bookmark was accepted";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Table1: Record not found");
    }
    EXPECT_EQ(Id(), Before);
    Table->CheckInvariants();
}

TEST_F(DataSetTest, DisableControlsHoldsDataEventsUntilTheOuterEnable) {
    // Opening the table in SetUp has already produced events, which must not be counted here.
    Link->Events.clear();
    Table->DisableControls();
    Table->DisableControls();
    Table->Next();
    Table->Last();
    // The disables are counted, so with two of them the first enable only lowers the count and the
    // link still hears nothing. The second one releases a single "change" that stands for both
    // moves, and the window is then already on rows 91 to 100.
    Table->EnableControls();
    EXPECT_TRUE(Link->Events.empty());
    Table->EnableControls();
    EXPECT_EQ(Link->Events, std::vector<std::string>{"change"});
    EXPECT_EQ(Link->WindowIds(), Range(91, 100));
    EXPECT_EQ(Link->ActiveRecord(), 9);
}

// A link holding text typed for the edited record, as a grid's or an edit box's link does; the
// write of "bad" is refused as a field refuses a value.
class TTypingLink : public TDataLink {
public:
    String Typed;
    // Counts the texts that reached the field, to tell one hand-over from none or several.
    int Writes = 0;

protected:
    void UpdateData() override {
        // The dataset may ask more than once; without pending text there is nothing to write.
        if (Typed.empty()) {
            return;
        }
        if (Typed == u"bad") {
            // Thrown before Typed is cleared, so the refused text is still there for the user to
            // correct.
            throw EDatabaseError(u"'bad' is not a valid name");
        }
        DataSet()->FieldByName(u"Name")->SetAsString(Typed);
        // Once the field has the text it is no longer pending. Without this a second request would
        // write it again, perhaps into another record.
        Typed.clear();
        ++Writes;
    }
};

// A walk with the controls held (a text search over a grid) left the edited record without asking
// the links for their edits: the held request never reached them, the record was cancelled as
// unmodified and the typed text was lost without a word.
TEST_F(DataSetTest, HeldControlsStillHandOverTheTypedTextBeforeTheRecordIsLeft) {
    auto* Typing = New<TTypingLink>();
    Typing->SetDataSource(Source);
    // Frees the link on any way out of the test, an exception included, and before TearDown
    // releases the source it is attached to.
    const TScopeExit FreeTyping([Typing] { Typing->Free(); });
    struct Case {
        const char* What;
        std::function<void(TDataSet&)> Leave;
    };
    // Different ways to finish the edit of record 3. Some stay on the same record, such as going
    // to its own bookmark, Refresh and Post, but they too must collect the text and store it.
    const Case Cases[] = {
        {"Next", [](TDataSet& D) { D.Next(); }},
        {"First", [](TDataSet& D) { D.First(); }},
        {"Last", [](TDataSet& D) { D.Last(); }},
        {"MoveBy", [](TDataSet& D) { D.MoveBy(5); }},
        {"Locate", [](TDataSet& D) { D.Locate(u"ID", Variant(40), {}); }},
        {"GotoBookmark", [](TDataSet& D) { D.GotoBookmark(D.GetBookmark()); }},
        {"Refresh", [](TDataSet& D) { D.Refresh(); }},
        {"Post", [](TDataSet& D) { D.Post(); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // ID 3 is the third row, which is why the stored value is looked up in Rows()[2] below.
        Table->Locate(u"ID", Variant(3), {});
        Table->Edit();
        Typing->Typed = u"Typed";
        Typing->Writes = 0;
        Table->DisableControls();
        C.Leave(*Table);
        Table->EnableControls();
        // One write, neither lost nor repeated, even though the controls are enabled again after
        // the record was left.
        EXPECT_EQ(Typing->Writes, 1);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Table->Rows()[2].Values[1].AsString(), u"Typed");
        // If the case failed, the text would still be pending and would spoil the repair that
        // follows. The name is then set back to "N3", so the next case cannot pass on an old
        // "Typed".
        Typing->Typed.clear();
        Table->Locate(u"ID", Variant(3), {});
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(u"N3");
        Table->Post();
    }

    // A refused value stops the walk on its record, which stays in edit with the text still held.
    Table->Locate(u"ID", Variant(3), {});
    Table->Edit();
    Typing->Typed = u"bad";
    Table->DisableControls();
    EXPECT_THROW(Table->Next(), EDatabaseError);
    // The exception left the controls disabled, so they are enabled here by hand; the record must
    // still be in edit afterwards.
    Table->EnableControls();
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Typing->Typed, u"bad");
    Table->Cancel();

    // Text held for an edit that ended while the controls were held was not typed for the next
    // record a program edits meanwhile.
    Table->Edit();
    Typing->Typed = u"Stale";
    Typing->Writes = 0;
    Table->DisableControls();
    // Ends the edit the text belonged to. The walk goes on to record 4, which the program edits
    // and posts itself: if the text were still accepted, record 4 would be named "Stale" instead
    // of "N4".
    Table->Cancel();
    Table->Next();
    Table->Edit();
    Table->FieldByName(u"ID")->SetAsInteger(400);
    Table->Post();
    Table->EnableControls();
    EXPECT_EQ(Typing->Writes, 0);
    EXPECT_EQ(Table->Rows()[3].Values[1].AsString(), u"N4");
}

TEST_F(DataSetTest, DataSourceReportsStateAndDataChanges) {
    int StateChanges = 0;
    int DataChanges = 0;
    TField* Changed = nullptr;
    Source->OnStateChange = [&](TObject*) { ++StateChanges; };
    Source->OnDataChange = [&](TObject*, TField* Field) {
        ++DataChanges;
        Changed = Field;
    };
    // Editing through the source puts the dataset itself into edit state, which the link sees as
    // Editing. This counts as one state change.
    Source->Edit();
    EXPECT_EQ(Source->State(), dsEdit);
    EXPECT_TRUE(Link->Editing());
    EXPECT_EQ(StateChanges, 1);
    Table->FieldByName(u"Name")->SetAsString(u"X");
    // A write to a field reports that very field, so a listener can limit itself to what changed.
    EXPECT_EQ(Changed, Table->FieldByName(u"Name"));
    EXPECT_TRUE(Table->Modified());
    Table->Cancel();
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"N1");
    EXPECT_EQ(StateChanges, 2);
    // A lower bound: at least the field write and the cancel must be reported, while the exact
    // number is not fixed here.
    EXPECT_GE(DataChanges, 2);
    // Without automatic editing the source's Edit does nothing, and the dataset stays in browse
    // state.
    Source->SetAutoEdit(false);
    Source->Edit();
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DataSetTest, CircularDataSourceIsRefused) {
    // A dataset whose master is shown through this source would link to itself.
    class TDetail : public TArrayDataSet {
    public:
        TDataSource* Master = nullptr;
        TDataSource* DataSource() const override { return Master; }
    };
    auto* Detail = New<TDetail>(nullptr);
    // The detail follows Source as its master. Showing the detail through the same source would
    // make the dataset depend on itself, so SetDataSet has to refuse it.
    Detail->Master = Source;
    try {
        Source->SetDataSet(Detail);
        FAIL() << "circular link accepted";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Circular datalinks are not allowed");
    }
    // The refusal comes without side effects: the source still shows the dataset it had.
    EXPECT_EQ(Source->DataSet(), Table);
    Detail->Free();
}

// A source re-pointed from one open dataset to another: its links go inactive with the old one and
// active with the new one, so they re-read everything; the source reports both state changes.
TEST_F(DataSetTest, SwitchingBetweenOpenDataSetsDeactivatesAndReactivatesTheLinks) {
    class TActivityLink : public TDataLink {
    public:
        // What the link saw at the moment of a notification: whether it was active, and on which
        // dataset.
        std::vector<std::pair<bool, TDataSet*>> Seen;

    protected:
        void ActiveChanged() override { Seen.emplace_back(Active(), DataSet()); }
    };
    auto* Other = New<TArrayDataSet>(nullptr);
    Other->FieldDefs().Add(u"ID", ftInteger);
    Other->AddRow({Variant(7)});
    Other->Open();
    auto* Activity = New<TActivityLink>();
    Activity->SetDataSource(Source);
    // Attaching to a source with an open dataset already activates the link, and that entry is not
    // part of the switch.
    Activity->Seen.clear();
    int StateChanges = 0;
    Source->OnStateChange = [&](TObject*) { ++StateChanges; };
    Source->SetDataSet(Other);
    using TSeen = std::vector<std::pair<bool, TDataSet*>>;
    // The link is first told that it is inactive, at a point where it has no dataset at all, and
    // then that it is active on the new one. It never sees an active link on the old dataset
    // during the switch.
    EXPECT_EQ(Activity->Seen, (TSeen{{false, nullptr}, {true, Other}}));
    EXPECT_EQ(StateChanges, 2);
    EXPECT_EQ(Activity->DataSet()->FieldByName(u"ID")->AsInteger(), 7);
    // The source goes back to the table before Other is freed, so it does not keep pointing at a
    // dataset that is gone.
    Source->SetDataSet(Table);
    Activity->Free();
    Other->Free();
}

TEST(DataSetLookupTest, LookupFieldResolvesThroughASecondDataSet) {
    // The cached and the live lookup must behave alike, so the whole scene is built anew for both.
    for (const bool Cached : {false, true}) {
        SCOPED_TRACE(Cached ? "cached" : "live");
        auto* Cities = New<TArrayDataSet>(nullptr);
        Cities->FieldDefs().Add(u"CityID", ftInteger);
        Cities->FieldDefs().Add(u"CityName", ftString, 30);
        Cities->AddRow({Variant(1), Variant(u"Minsk")});
        Cities->AddRow({Variant(2), Variant(u"Vilnius")});

        auto* People = New<TArrayDataSet>(nullptr);
        People->FieldDefs().Add(u"ID", ftInteger);
        People->FieldDefs().Add(u"CityID", ftInteger);
        People->AddRow({Variant(10), Variant(2)});
        // City 7 does not exist in Cities: this row is the one whose lookup must come out empty.
        People->AddRow({Variant(11), Variant(7)});
        auto* Id = New<TIntegerField>(People);
        Id->SetFieldName(u"ID");
        Id->SetDataSet(People);
        auto* CityId = New<TIntegerField>(People);
        CityId->SetFieldName(u"CityID");
        CityId->SetDataSet(People);
        auto* City = New<TStringField>(People);
        City->SetFieldName(u"City");
        City->SetFieldKind(fkLookup);
        // The lookup in words: take CityID of the current person, find the row of Cities with the
        // same CityID, and show its CityName. The field is bound to People last, when its
        // description is complete.
        City->SetLookupDataSet(Cities);
        City->SetKeyFields(u"CityID");
        City->SetLookupKeyFields(u"CityID");
        City->SetLookupResultField(u"CityName");
        City->SetLookupCache(Cached);
        City->SetDataSet(People);

        People->Open();
        EXPECT_TRUE(Cities->Active()) << "binding opens the lookup dataset";
        EXPECT_EQ(City->AsString(), u"Vilnius");
        // The value is derived from the key, so it cannot be edited directly; changing CityID is
        // the way to change it.
        EXPECT_FALSE(City->CanModify());
        People->Next();
        EXPECT_TRUE(City->IsNull()) << "a key the lookup dataset lacks gives no value";
        People->Edit();
        // The city changes from none to "Minsk" at once, before the row is posted.
        CityId->SetAsInteger(1);
        EXPECT_EQ(City->AsString(), u"Minsk") << "the lookup follows its key while editing";
        People->Post();
        // People goes first because its lookup field refers to Cities.
        People->Free();
        Cities->Free();
    }
}

} // namespace
} // namespace kx
