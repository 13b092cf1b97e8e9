// DBGridKxKeysTest.cpp: the data grid's keys, injected as key messages into a focused grid over a
// 30-row table: the application's editor option set key by key, the kept behaviours at the table's
// edges, Ctrl+F between the in-place search and the find dialog, check-box cells, appending by Tab,
// the Ctrl release after a sort marking, and keys that find nothing to act on.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/MemTableIntfKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace kx::test {
namespace {

// Records the calls the keys make into the center (the clipboard hooks record into it too).
class TKeysCenterDouble : public TDBGridKxCenter {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TKeysCenterDouble>(u"TKeysCenterDouble", &TDBGridKxCenter::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void RecordClipboardHooks() {
        GridCopyToClipboardProc = [this](TCustomDBGridKx*, bool) { Calls += "copy;"; };
        GridCutToClipboardProc = [this](TCustomDBGridKx*, bool) { Calls += "cut;"; };
        GridPasteFromClipboardProc = [this](TCustomDBGridKx*, bool) { Calls += "paste;"; };
        GridDeleteSelectionProc = [this](TCustomDBGridKx*, bool) { Calls += "delete;"; };
    }
    void ShowFindDialog(TCustomDBGridKx* Grid, const String& Text, bool Modal) override {
        Calls += Modal ? "find-modal;" : "find;";
    }
    void DefaultApplySorting(TCustomDBGridKx* Grid) override { Calls += "sort;"; }

    std::string Calls;
};

// Records where the filter row's editor would open.
class TFilterEntryGrid : public TTestDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFilterEntryGrid>(u"TFilterEntryGrid", &TTestDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void StartFilterEdit(int DataCol) override { OnStartFilterEdit(DataCol); }
    std::function<void(int)> OnStartFilterEdit;
};

// The table gets a Flag (Boolean) field and 30 rows (Id 1..30); the grid shows Id, Name, Code and
// Flag with the application's editor option set, has the focus and the recording center.
class KeysFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        AddBoolean(Table, u"Flag");
        Table->Open();
        for (int I = 1; I <= 30; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Table->FieldByName(u"Code")->SetAsInteger(10 * I);
            Table->Post();
        }
        Table->First();
        Center = New<TKeysCenterDouble>();
        Center->RecordClipboardHooks();
        Grid->SetCenter(Center);
        UseEditorOptionSet();
        Bind();
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        ClearGridClipboardHooks();
        DBGridFixture::TearDown();
        Center->Free();
    }
    void UseEditorOptionSet() {
        Grid->SetOptions({dgEditing, dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection,
                          dgConfirmDelete, dgCancelOnExit});
        Grid->SetOptionsKx({dghClearSelection, dghDialogFind});
        Grid->SetEditActions({geaCopyKx});
        Grid->SetAllowedOperations({alopUpdateKx});
    }
    void Stroke(Word Key, bool Shift = false, bool Ctrl = false) {
        HeadlessBackend().KeyStroke(Key, Shift, Ctrl);
        Application()->ProcessMessages();
    }
    int Id() { return Table->FieldByName(u"Id")->AsInteger(); }
    void GoTo(int AId, int Column) {
        Table->Locate(u"Id", AId, {});
        Grid->SetSelectedIndex(Column);
    }

    TKeysCenterDouble* Center = nullptr;
};

struct KeyCase {
    const char* What;
    int FromId, FromCol;
    Word Key;
    bool Shift, Ctrl;
    int Id, Col;
    bool Editor;
    TDataSetState State;
    const char* Calls;
};

// The application's option set: no indicator, no multi-select, no sort marking, copy only, update
// only. Column 3 is the last one (Flag).
constexpr KeyCase EditorSetCases[] = {
    {"Down", 5, 1, VK_DOWN, false, false, 6, 1, false, dsBrowse, ""},
    {"Up", 5, 1, VK_UP, false, false, 4, 1, false, dsBrowse, ""},
    {"Right", 5, 1, VK_RIGHT, false, false, 5, 2, false, dsBrowse, ""},
    {"Left", 5, 1, VK_LEFT, false, false, 5, 0, false, dsBrowse, ""},
    {"Tab", 5, 1, VK_TAB, false, false, 5, 2, false, dsBrowse, ""},
    {"Tab wraps to the next record", 5, 3, VK_TAB, false, false, 6, 0, false, dsBrowse, ""},
    {"Shift+Tab", 5, 1, VK_TAB, true, false, 5, 0, false, dsBrowse, ""},
    {"Shift+Tab from the first column goes up and stays", 5, 0, VK_TAB, true, false, 4, 0, false, dsBrowse, ""},
    {"Home", 5, 2, VK_HOME, false, false, 5, 0, false, dsBrowse, ""},
    {"End", 5, 1, VK_END, false, false, 5, 3, false, dsBrowse, ""},
    {"Ctrl+Home", 5, 2, VK_HOME, false, true, 1, 2, false, dsBrowse, ""},
    {"Ctrl+End", 5, 2, VK_END, false, true, 30, 2, false, dsBrowse, ""},
    {"Down on the last record appends nothing", 30, 1, VK_DOWN, false, false, 30, 1, false, dsBrowse, ""},
    {"Up on the first record", 1, 1, VK_UP, false, false, 1, 1, false, dsBrowse, ""},
    {"F2 opens the editor", 5, 1, VK_F2, false, false, 5, 1, true, dsBrowse, ""},
    {"Enter alone has no key-down action", 5, 1, VK_RETURN, false, false, 5, 1, true, dsBrowse, ""},
    {"Esc", 5, 1, VK_ESCAPE, false, false, 5, 1, false, dsBrowse, ""},
    {"Insert is refused", 5, 1, VK_INSERT, false, false, 5, 1, false, dsBrowse, ""},
    {"Ctrl+Delete is refused", 5, 1, VK_DELETE, false, true, 5, 1, false, dsBrowse, ""},
    {"Ctrl+C copies", 5, 1, u'C', false, true, 5, 1, false, dsBrowse, "copy;"},
    {"Ctrl+Insert copies", 5, 1, VK_INSERT, false, true, 5, 1, false, dsBrowse, "copy;"},
    {"Ctrl+X cuts nothing", 5, 1, u'X', false, true, 5, 1, false, dsBrowse, ""},
    {"Ctrl+V pastes nothing", 5, 1, u'V', false, true, 5, 1, false, dsBrowse, ""},
    {"Shift+Insert pastes nothing", 5, 1, VK_INSERT, true, false, 5, 1, false, dsBrowse, ""},
    {"Shift+Delete cuts nothing", 5, 1, VK_DELETE, true, false, 5, 1, false, dsBrowse, ""},
    {"Ctrl+F opens the find dialog", 5, 1, u'F', false, true, 5, 1, false, dsBrowse, "find-modal;"},
    {"Ctrl+A selects nothing", 5, 1, u'A', false, true, 5, 1, false, dsBrowse, ""},
    {"Shift+Down moves without selecting", 5, 1, VK_DOWN, true, false, 6, 1, false, dsBrowse, ""},
};

TEST_F(KeysFixture, EditorOptionSetKeysMoveRecordColumnAndEditor) {
    for (const KeyCase& Case : EditorSetCases) {
        SCOPED_TRACE(Case.What);
        Grid->SetEditorMode(false);
        GoTo(Case.FromId, Case.FromCol);
        Center->Calls.clear();
        Stroke(Case.Key, Case.Shift, Case.Ctrl);
        EXPECT_EQ(Id(), Case.Id);
        EXPECT_EQ(Grid->SelectedIndex(), Case.Col);
        EXPECT_EQ(Grid->EditorMode(), Case.Editor);
        EXPECT_EQ(Table->State(), Case.State);
        EXPECT_EQ(Center->Calls, Case.Calls);
        EXPECT_EQ(Table->RecordCount(), 30);
        EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon) << "no multi-select";
        EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
        if (Table->State() != dsBrowse) {
            Table->Cancel();
        }
    }
}

TEST_F(KeysFixture, PageKeysMoveByTheFullyVisibleRows) {
    const int Page = Grid->FullVisibleRolRowCount();
    ASSERT_GT(Page, 1);
    ASSERT_LT(Page, 15);
    GoTo(1, 1);
    Stroke(VK_NEXT);
    EXPECT_EQ(Id(), 1 + Page);
    Stroke(VK_NEXT);
    EXPECT_EQ(Id(), 1 + 2 * Page);
    Stroke(VK_PRIOR);
    EXPECT_EQ(Id(), 1 + Page);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
}

// The kept behaviours at the table's edges: an untouched new record stays on Down at the end and
// goes on Up; Tab on the last cell appends only when appending is allowed.
TEST_F(KeysFixture, UntouchedInsertedRecordIsKeptByDownAtTheEndAndCancelledByUp) {
    Grid->SetAllowedOperations({alopUpdateKx, alopAppendKx});
    Table->Append();
    Application()->ProcessMessages();
    ASSERT_EQ(Table->State(), dsInsert);
    Stroke(VK_DOWN);
    EXPECT_EQ(Table->State(), dsInsert) << "Down keeps it";
    Stroke(VK_UP);
    EXPECT_EQ(Table->State(), dsBrowse) << "Up cancels it";
    EXPECT_EQ(Table->RecordCount(), 30);
    EXPECT_EQ(Id(), 30);
}

// Ctrl+Home and Ctrl+End from an untouched new record that already stands at that end go nowhere
// and keep it, with Shift too, selecting cells or rows; with Shift over a rectangle selection they
// once moved the dataset all the same, which dropped the new record.
TEST_F(KeysFixture, CtrlHomeAndEndKeepAnUntouchedNewRecordAtTheirEndWithOrWithoutShift) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
    Grid->SetAllowedOperations({alopUpdateKx, alopInsertKx, alopAppendKx});
    struct {
        const char* What;
        bool Append;
        Word Key;
        bool Shift;
    } const Cases[] = {
        {"Ctrl+End on an appended record", true, VK_END, false},
        {"Shift+Ctrl+End on an appended record", true, VK_END, true},
        {"Ctrl+Home on a record inserted first", false, VK_HOME, false},
        {"Shift+Ctrl+Home on a record inserted first", false, VK_HOME, true},
    };
    for (const bool RowSelect : {false, true}) {
        Grid->SetOptions(RowSelect ? Grid->Options() | TDBGridOptions{dgRowSelect}
                                   : Grid->Options() - TDBGridOptions{dgRowSelect});
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.What) + (RowSelect ? ", rows" : ""));
            GoTo(1, 1);
            Case.Append ? Table->Append() : Table->Insert();
            Application()->ProcessMessages();
            ASSERT_EQ(Table->State(), dsInsert);
            Stroke(Case.Key, Case.Shift, true);
            EXPECT_EQ(Table->State(), dsInsert) << "the new record stays";
            EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + (Case.Append ? 30 : 0));
            Table->Cancel();
            EXPECT_EQ(Table->RecordCount(), 30);
        }
    }
}

TEST_F(KeysFixture, TabOnTheLastCellAppendsOnlyWithAppendAllowed) {
    struct {
        const char* What;
        TDBGridKxAllowedOperations Allowed;
        TDataSetState State;
        int Col;
    } const Cases[] = {
        {"update only: back to the first column of the same record", {alopUpdateKx}, dsBrowse, 0},
        {"insert but no append", {alopUpdateKx, alopInsertKx}, dsBrowse, 0},
        {"append", {alopUpdateKx, alopAppendKx}, dsInsert, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->SetAllowedOperations(Case.Allowed);
        GoTo(30, 3);
        Stroke(VK_TAB);
        EXPECT_EQ(Table->State(), Case.State);
        EXPECT_EQ(Grid->SelectedIndex(), Case.Col);
        EXPECT_EQ(Table->RecordCount(), 30);
        Table->Cancel();
    }
}

TEST_F(KeysFixture, InsertKeyInsertsOrAppendsByTheAllowedOperations) {
    struct {
        const char* What;
        TDBGridKxAllowedOperations Allowed;
        bool ReadOnly;
        TDataSetState State;
        int Id; // of the record after the new one's cancel
    } const Cases[] = {
        {"update only", {alopUpdateKx}, false, dsBrowse, 5},
        {"insert", {alopInsertKx, alopAppendKx}, false, dsInsert, 5},
        {"append", {alopAppendKx}, false, dsInsert, 5},
        {"read-only grid", {alopInsertKx}, true, dsBrowse, 5},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->SetAllowedOperations(Case.Allowed);
        Grid->SetReadOnly(Case.ReadOnly);
        GoTo(5, 1);
        Stroke(VK_INSERT);
        EXPECT_EQ(Table->State(), Case.State);
        Table->Cancel();
        Grid->SetReadOnly(false);
    }
}

// Ctrl+F: with the in-place search allowed, the first press starts it and a second one during the
// search opens the find dialog; without it (the editor's set), the find dialog alone.
TEST_F(KeysFixture, CtrlFStartsTheInplaceSearchFirstThenOpensTheFindDialog) {
    Grid->SetOptionsKx({dghClearSelection, dghDialogFind, dghIncSearch});
    Stroke(u'F', false, true);
    EXPECT_TRUE(Grid->InplaceSearching());
    EXPECT_EQ(Grid->InplaceSearchTimeOut(), -1) << "a search without time-out";
    EXPECT_EQ(Center->Calls, "");
    Stroke(u'F', false, true);
    EXPECT_FALSE(Grid->InplaceSearching());
    EXPECT_EQ(Center->Calls, "find-modal;");

    Center->Calls.clear();
    Grid->SetOptionsKx({dghClearSelection, dghIncSearch});
    Stroke(u'F', false, true);
    Stroke(u'F', false, true);
    EXPECT_TRUE(Grid->InplaceSearching()) << "no find dialog to open: the search goes on";
    EXPECT_EQ(Center->Calls, "");
}

TEST_F(KeysFixture, KeysSteerARunningInplaceSearch) {
    Grid->SetOptionsKx({dghClearSelection, dghIncSearch});
    Table->Locate(u"Id", 7, {});
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"ab\U0001F600");
    Table->Post();
    GoTo(1, 1);
    Grid->StartInplaceSearch(u"ab\U0001F600", 1500, TLocateTextDirectionKx::ltdAllKx);
    ASSERT_EQ(Id(), 7) << "the search text is the found cell's";
    Stroke(VK_BACK);
    EXPECT_EQ(Grid->InplaceSearchText(), u"ab") << "the surrogate pair goes whole";
    Stroke(VK_BACK);
    EXPECT_EQ(Grid->InplaceSearchText(), u"a");
    for (Word Key : {VK_RETURN, VK_ESCAPE, VK_F2}) {
        Grid->StartInplaceSearch(u"x", 1500, TLocateTextDirectionKx::ltdAllKx);
        Stroke(Key);
        EXPECT_FALSE(Grid->InplaceSearching()) << Key;
    }
}

// Delete on a check-box cell sets Null only when the field may be empty.
TEST_F(KeysFixture, DeleteOnACheckBoxCellSetsNullOnlyForAFieldNotRequired) {
    TColumnKx* FlagColumn = Grid->Columns()->GetColumn(3);
    ASSERT_EQ(FlagColumn->GetBarType(), ctCheckboxes);
    for (bool Required : {false, true}) {
        SCOPED_TRACE(Required ? "required" : "not required");
        Table->FieldByName(u"Flag")->SetRequired(Required);
        GoTo(5, 3);
        Table->Edit();
        Table->FieldByName(u"Flag")->SetAsBoolean(true);
        Table->Post();
        Stroke(VK_DELETE);
        EXPECT_EQ(Table->FieldByName(u"Flag")->IsNull(), !Required);
        Grid->SetEditorMode(false);
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
    }
    Table->FieldByName(u"Flag")->SetRequired(false);
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgRowSelect});
    GoTo(6, 3);
    Table->Edit();
    Table->FieldByName(u"Flag")->SetAsBoolean(true);
    Table->Post();
    Stroke(VK_DELETE);
    EXPECT_FALSE(Table->FieldByName(u"Flag")->IsNull()) << "not under row selection";
}

// Space steps a check-box cell (Shift+Space backwards; a check box toggles either way); Ctrl+'
// copies the previous record's value and does nothing on the first record.
TEST_F(KeysFixture, SpaceStepsACheckBoxCellAndCtrlQuoteCopiesThePreviousValue) {
    GoTo(5, 3);
    const bool Before = Table->FieldByName(u"Flag")->AsBoolean();
    Stroke(VK_SPACE);
    EXPECT_NE(Table->FieldByName(u"Flag")->AsBoolean(), Before);
    Stroke(VK_SPACE, true);
    EXPECT_EQ(Table->FieldByName(u"Flag")->AsBoolean(), Before);
    if (Table->State() != dsBrowse) {
        Table->Post();
    }

    GoTo(5, 2);
    Stroke(222, false, true);
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 40) << "record 4's Code";
    Table->Cancel();
    GoTo(1, 2);
    Stroke(222, false, true);
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 10);
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(KeysFixture, CtrlDeleteDeletesTheRecordWhenAllowed) {
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgConfirmDelete});
    Grid->SetAllowedOperations({alopUpdateKx, alopDeleteKx});
    GoTo(5, 1);
    Stroke(VK_DELETE, false, true);
    EXPECT_EQ(Table->RecordCount(), 29);
    EXPECT_FALSE(Table->Locate(u"Id", 5, {}));
}

// A Ctrl title click applies the marked sorting at once; the Ctrl release used to apply it again,
// sorting the table twice for one gesture. The release now applies only markers changed since.
TEST_F(KeysFixture, CtrlReleaseSortsOnlyWhenTheMarkersChangedSinceTheLastSorting) {
    Grid->SetOptionsKx({dghClearSelection, dghAutoSortMarking, dghMultiSortMarking});
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        Grid->Columns()->GetColumn(I)->Title()->SetTitleButton(true);
    }
    TVirtualClockScope Clock;
    auto ClickTitle = [this, &Clock](int Col) {
        const TRect R = Grid->CellRect(Col, 0);
        HeadlessBackend().ClickWindow(Grid->WindowHandle(), TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        Application()->ProcessMessages();
        Clock.Advance(2000);
    };
    auto Ctrl = [](bool Down) {
        Down ? HeadlessBackend().KeyDown(VK_CONTROL) : HeadlessBackend().KeyUp(VK_CONTROL);
        Application()->ProcessMessages();
    };
    Ctrl(true);
    ClickTitle(1);
    EXPECT_TRUE(Grid->SortMarking());
    EXPECT_EQ(Center->Calls, "sort;") << "applied at the click";
    Ctrl(false);
    EXPECT_FALSE(Grid->SortMarking());
    EXPECT_EQ(Center->Calls, "sort;") << "once per gesture";

    Center->Calls.clear();
    Ctrl(true);
    ClickTitle(2);
    Grid->Columns()->GetColumn(1)->Title()->SetSortMarker(TSortMarkerKx::smDownKx);
    Ctrl(false);
    EXPECT_EQ(Center->Calls, "sort;sort;") << "a marker changed after the click is applied at the release";

    Center->Calls.clear();
    HeadlessBackend().KeyStroke(VK_SHIFT);
    Ctrl(true);
    Ctrl(false);
    EXPECT_EQ(Center->Calls, "") << "a Ctrl release without a title click sorts nothing";
}

// A table that records the rows the grid asks it to fetch.
class TFetchCountingTable : public TMemTableKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TFetchCountingTable>(u"TFetchCountingTable", &TMemTableKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    int FetchRecords(int Count) override {
        Fetches.push_back(Count);
        return TMemTableKx::FetchRecords(Count);
    }
    std::vector<int> Fetches;
};

// PgDn asks the table for rows ahead by the kept formula: rows-below = (fixed plus scrolling rows)
// - (first visible scrolling row) - (last fully visible row); when that is less than the last fully
// visible row, the difference is fetched.
TEST_F(KeysFixture, PageDownFetchesAheadByTheKeptFormula) {
    auto* Counting = New<TFetchCountingTable>(nullptr);
    TScopeExit FreeTable([Counting] { Counting->Free(); });
    Counting->SetOptions({mtoPersistentStructKx});
    AddInteger(Counting, u"Id");
    Counting->Open();
    for (int I = 1; I <= 40; ++I) {
        Counting->Append();
        Counting->FieldByName(u"Id")->SetAsInteger(I);
        Counting->Post();
    }
    Counting->First();
    Source->SetDataSet(Counting);
    Application()->ProcessMessages();
    ASSERT_NE(Grid->IntMemTable(), nullptr);
    int Asked = 0;
    for (int Step = 0; Step < 6; ++Step) {
        SCOPED_TRACE(Step);
        const int LastFull = Grid->LastFullVisibleRow();
        const int RowsBelow = Grid->RowCount() - Grid->GetTopRolRow() - LastFull;
        Counting->Fetches.clear();
        Stroke(VK_NEXT);
        if (RowsBelow < LastFull) {
            ++Asked;
            ASSERT_FALSE(Counting->Fetches.empty());
            EXPECT_EQ(Counting->Fetches.front(), LastFull - RowsBelow);
        } else {
            EXPECT_TRUE(Counting->Fetches.empty());
        }
    }
    EXPECT_GT(Asked, 0) << "the walk reached the end of the table";
    EXPECT_EQ(Counting->FieldByName(u"Id")->AsInteger(), 40);
}

// Up on the first record, or Ctrl+Up from any record, enters a filter row shown under the titles.
TEST_F(KeysFixture, UpEntersTheFilterRowFromTheFirstRecordAndCtrlUpFromAny) {
    int EnteredAt = -2;
    struct {
        const char* What;
        TSTFilterLocationKx Location;
        int FromId;
        bool Ctrl;
        int Entered; // data column, or -2 for not entered
        int Id;
    } const Cases[] = {
        {"Up on the first record", stflUnderTitleFilterKx, 1, false, 2, 1},
        {"Up elsewhere moves", stflUnderTitleFilterKx, 5, false, -2, 4},
        {"Ctrl+Up elsewhere", stflUnderTitleFilterKx, 5, true, 2, 5},
        {"filter in the titles", stflInTitleFilterKx, 1, false, -2, 1},
    };
    auto* Filtering = New<TFilterEntryGrid>(nullptr);
    TScopeExit FreeGrid([Filtering] { Filtering->Free(); });
    Filtering->OnStartFilterEdit = [&EnteredAt](int DataCol) { EnteredAt = DataCol; };
    Filtering->SetParent(Form);
    Filtering->SetBounds(0, 0, 300, 200);
    Filtering->SetDataSourceProp(Source);
    Filtering->STFilter()->SetVisible(true);
    Filtering->SetFocus();
    Application()->ProcessMessages();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Filtering->STFilter()->SetLocation(Case.Location);
        Table->First(); // at the start of the data (Bof)
        if (Case.FromId != 1) {
            Table->Locate(u"Id", Case.FromId, {});
        }
        Filtering->SetSelectedIndex(2);
        EnteredAt = -2;
        Stroke(VK_UP, false, Case.Ctrl);
        EXPECT_EQ(EnteredAt, Case.Entered);
        EXPECT_EQ(Id(), Case.Id);
    }
}

// Esc in the middle of a column sizing by the mouse ends the gesture, by the dotted line or traced
// live: normal state, no capture, and the release sizes nothing.
TEST_F(KeysFixture, EscapeEndsAColumnSizingGesture) {
    TVirtualClockScope Clock;
    for (bool Traced : {false, true}) {
        SCOPED_TRACE(Traced ? "traced" : "by the line");
        Clock.Advance(2000); // no double click with the last gesture
        TDBGridKxOptions Kx{dghClearSelection, dghDialogFind, dghColumnResize, dghColumnMove};
        if (Traced) {
            Kx.Include(dghTraceColSizing);
        }
        Grid->SetOptionsKx(Kx);
        Application()->ProcessMessages();
        const TRect R = Grid->CellRect(0, 0);
        const TPoint At = Grid->ClientToScreen(TPoint{R.Right - 1, (R.Top + R.Bottom) / 2});
        const int Width = Grid->Columns()->GetColumn(0)->Width();
        HeadlessBackend().MouseMove(At);
        HeadlessBackend().MouseDown(At);
        Application()->ProcessMessages();
        HeadlessBackend().MouseMove(TPoint{At.X + 20, At.Y});
        Application()->ProcessMessages();
        ASSERT_TRUE(Grid->GridState() == gsColSizingKx || Grid->DBGridKxState() == dgsColSizing);
        Stroke(VK_ESCAPE);
        EXPECT_EQ(Grid->GridState(), gsNormalKx);
        EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
        EXPECT_EQ(GetCapture(), HWND(0));
        HeadlessBackend().MouseUp(TPoint{At.X + 20, At.Y});
        Application()->ProcessMessages();
        if (!Traced) {
            EXPECT_EQ(Grid->Columns()->GetColumn(0)->Width(), Width) << "the release after Esc sizes nothing";
        }
        Grid->Columns()->GetColumn(0)->SetWidth(Width);
    }
}

// The numeric pad's *, + and - toggle, expand and collapse the current node of a tree-view table.
TEST_F(KeysFixture, NumericPadKeysExpandAndCollapseTheCurrentTreeNode) {
    TMemTableKx* Tree = MakeTreeTable();
    TScopeExit FreeTree([Tree] { Tree->Free(); });
    Tree->TreeList()->SetKeyFieldName(u"Id");
    Tree->TreeList()->SetRefParentFieldName(u"ParentId");
    Tree->TreeList()->SetActive(true);
    Tree->Open();
    AppendTreeRow(Tree, 1, 0, u"Root");
    AppendTreeRow(Tree, 2, 1, u"Child");
    AppendTreeRow(Tree, 3, 0, u"Other");
    Tree->First();
    Source->SetDataSet(Tree);
    Application()->ProcessMessages();
    ASSERT_TRUE(Grid->UsesMemTable());
    ASSERT_TRUE(Grid->IntMemTable()->ViewIsTree());
    struct {
        Word Key;
        bool Expanded;
    } const Steps[] = {{VK_ADD, true}, {VK_SUBTRACT, false}, {VK_MULTIPLY, true}, {VK_MULTIPLY, false}};
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Key);
        Stroke(Step.Key);
        Tree->Locate(u"Id", 1, {});
        EXPECT_EQ(Grid->IntMemTable()->CurrentNodeExpanded(), Step.Expanded);
        EXPECT_EQ(Tree->RecordCount(), Step.Expanded ? 3 : 2) << "the child shows only under an expanded root";
    }
}

// Keys with nothing to act on change and raise nothing.
TEST_F(KeysFixture, KeysWithoutDataOrColumnsChangeNothing) {
    const Word Keys[] = {VK_DOWN, VK_UP,     VK_NEXT,   VK_PRIOR,  VK_HOME, VK_END, VK_LEFT, VK_RIGHT,
                         VK_TAB,  VK_ESCAPE, VK_INSERT, VK_DELETE, VK_F2,   u'C',   u'A',    u'F'};
    auto AllKeys = [&] {
        for (Word Key : Keys) {
            for (bool Ctrl : {false, true}) {
                EXPECT_NO_THROW(Stroke(Key, false, Ctrl)) << Key;
            }
        }
    };
    {
        SCOPED_TRACE("zero-width columns");
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Grid->Columns()->GetColumn(I)->SetWidth(0);
        }
        GoTo(5, 1);
        AllKeys();
        EXPECT_EQ(Table->RecordCount(), 30);
        EXPECT_EQ(Table->State(), dsBrowse);
    }
    {
        SCOPED_TRACE("no columns");
        Grid->Columns()->Clear();
        AllKeys();
        EXPECT_EQ(Table->RecordCount(), 30);
        EXPECT_EQ(Table->State(), dsBrowse);
    }
    {
        SCOPED_TRACE("closed dataset");
        Center->Calls.clear();
        Table->Close();
        AllKeys();
        EXPECT_FALSE(Table->Active());
        EXPECT_EQ(Center->Calls, "");
    }
    {
        SCOPED_TRACE("no data source");
        Grid->SetDataSourceProp(nullptr);
        AllKeys();
        EXPECT_EQ(Center->Calls, "");
    }
}

// A handler that raises in OnColExit leaves the column and the record where they were.
TEST_F(KeysFixture, RaisingColExitHandlerLeavesTheCellAsItWas) {
    GoTo(5, 1);
    Grid->OnColExit = [](TObject*) { throw Exception(u"no leaving"); };
    Word Key = VK_RIGHT;
    EXPECT_THROW(Grid->KeyDown(Key, {}), Exception);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    EXPECT_EQ(Id(), 5);
    Grid->OnColExit = nullptr;
    Stroke(VK_RIGHT);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
}

} // namespace
} // namespace kx::test
