// DBGridKxSelectionTest.cpp: the data grid's selection by direct calls over a ten-row table: the
// allowed kinds, row and rectangle extension, column ranges, the column move, the change events,
// the repainted cells, the selection's grid rectangles, and the record list under a random run of
// table changes.
#include "dbgrid/DBGridKxSelection.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/ToolCtrlsKx.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/platform/ArrayDataSet.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace kx::test {

namespace {

// Records the cells the grid is asked to repaint, and the selection's kind at every layout change
// and repaint while the data link is inactive.
class TSelRecordingGrid : public TTestDBGridKx {
public:
    static const TClassRef& StaticClass() {
        // The class reference is a function-local static, so it is built on the first call, links
        // to the parent's reference, and every later call returns the same object.
        static const TClassRef Ref =
            MakeClassRef<TSelRecordingGrid>(u"TSelRecordingGrid", &TTestDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Notes the rectangle before passing it on, so the list holds what was asked for, in the order
    // it was asked, and the grid still repaints as usual.
    void InvalidateRect(const TGridRect& ARect) override {
        if (Recording) {
            Rects.push_back(ARect);
        }
        TTestDBGridKx::InvalidateRect(ARect);
    }
    // This override and Paint note the kind before the base method runs. What is recorded is
    // therefore the selection as the base layout or painting is about to see it, not as it may be
    // afterwards.
    void LayoutChangedNotify() override {
        NoteInactiveKind();
        TTestDBGridKx::LayoutChangedNotify();
    }
    void Paint() override {
        NoteInactiveKind();
        TTestDBGridKx::Paint();
    }
    // The null test comes first because the overrides can only ask for a kind when the grid has a
    // selection object. Nothing is noted while the link is active, so ordinary layouts and paints
    // leave the list alone.
    void NoteInactiveKind() {
        if (Selection() != nullptr && !DataLink()->Active()) {
            KindsWhileInactive.push_back(Selection()->SelectionType());
        }
    }

    // Off by default, so the repaints of set-up and cursor moves stay out of Rects. A test clears
    // Rects, switches this on around one call and compares the result.
    bool Recording = false;
    std::vector<TGridRect> Rects;
    std::vector<TDBGridKxSelectionType> KindsWhileInactive;
};

// Ten records Id 1..10 in a multi-select grid with five columns (Id, Name, Code, Id, Name).
class SelectionFixture : public DBGridFixture {
protected:
    // The rows are appended before the grid exists, in ascending Id, so record position equals Id
    // until a test sorts, filters or deletes. RowOf and the expected grid rows depend on that.
    void SetUp() override {
        DBGridFixture::SetUp();
        Table->Open();
        for (int I = 1; I <= 10; ++I) {
            AppendRow(I);
        }
        Table->First();
        G = New<TSelRecordingGrid>(nullptr);
        G->SetParent(Form);
        G->SetBounds(0, 0, 380, 280);
        // A test that frees G itself must first take it out of this list, as the destruction test
        // does.
        Grids.push_back(G);
        // Id and Name are each shown twice, so a field name does not identify a column here. The
        // tests go by column index or pointer instead.
        for (const char16_t* Name : {u"Id", u"Name", u"Code", u"Id", u"Name"}) {
            G->Columns()->Add()->SetFieldName(Name);
        }
        TDBGridOptions Options = G->Options();
        Options.Include(dgMultiSelect);
        G->SetOptions(Options);
        Bind(G);
        // One fixed column stands for the indicator and the five scrolling ones match the five
        // columns just added. Tests that expect raw column 0 to be the indicator, or compute the
        // last column from these counts, need both settings.
        G->SetFixedColCount(1);
        G->SetRolColCount(5);
        G->SetSelectedIndex(0);
    }
    // Code is ten times the Id, so the random test's filter "Code > 30" hides exactly Ids 1 to 3
    // of these rows: Id 3 gives 30, which fails the test, and Id 4 gives 40.
    void AppendRow(int Id) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id);
        Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(Id));
        Table->FieldByName(u"Code")->SetAsInteger(10 * Id);
        Table->Post();
    }
    // ASSERT_TRUE returns from this helper alone. If the Id is not found the failure is reported
    // with its number, but the calling test carries on.
    void Go(int Id) { ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), TLocateOptions{})) << Id; }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }
    // Fetches a bookmark by moving to the record and back again, so the caller's cursor ends where
    // it was. The cursor does move in between, which matters to a test that records repaints.
    TBookmark BM(int Id) {
        const TBookmark Saved = Table->GetBookmark();
        Go(Id);
        const TBookmark Result = Table->GetBookmark();
        Table->GotoBookmark(Saved);
        return Result;
    }
    // The Ids of the listed bookmarks, in list order.
    std::vector<int> ListedIds() {
        // The result keeps the list's order and any duplicates, so a test can check both. The
        // cursor is put back at the end, because callers read CurrentId after asking for the list.
        std::vector<int> Ids;
        const TBookmark Saved = Table->GetBookmark();
        for (int I = 0; I < G->SelectedRows()->Count(); ++I) {
            const TBookmark& Item = G->SelectedRows()->GetItem(I);
            if (!DataSetBookmarkValid(*Table, Item)) {
                Ids.push_back(-1); // a record the table no longer holds
                continue;
            }
            Table->GotoBookmark(Item);
            Ids.push_back(CurrentId());
        }
        Table->GotoBookmark(Saved);
        return Ids;
    }
    // A set drops order and duplicates, so this answers only which records are selected. Tests
    // about the list's order or about doubled rows use ListedIds.
    std::set<int> SelectedIds() {
        const std::vector<int> Ids = ListedIds();
        return {Ids.begin(), Ids.end()};
    }
    // Selects the rows one by one by making each current, so every Id is a separate selection
    // change and the cursor stays on the last one.
    template <class C> void SelectIds(const C& Ids) {
        for (int Id : Ids) {
            Go(Id);
            G->SelectedRows()->SetCurrentRowSelected(true);
        }
    }
    // A braced list gives a template parameter nothing to deduce from, so calls such as
    // SelectIds({2, 5}) need this overload, while a std::set goes to the template.
    void SelectIds(std::initializer_list<int> Ids) {
        for (int Id : Ids) {
            Go(Id);
            G->SelectedRows()->SetCurrentRowSelected(true);
        }
    }
    // Changes a local copy of the option set and hands it back through the setter, leaving the
    // other options as they were.
    void SetOptionKx(TDBGridKxOption Option, bool On) {
        TDBGridKxOptions Options = G->OptionsKx();
        On ? Options.Include(Option) : Options.Exclude(Option);
        G->SetOptionsKx(Options);
    }
    TColumnKx* Col(int Index) { return G->Columns()->GetColumn(Index); }
    std::set<int> SelectedCols() {
        std::set<int> Result;
        for (int I = 0; I < G->Selection()->Columns()->Count(); ++I) {
            Result.insert(G->Selection()->Columns()->GetColumn(I)->Index());
        }
        return Result;
    }
    TDBGridKxSelectionType Kind() { return G->Selection()->SelectionType(); }
    int Raw(int DataCol) { return G->DataToRawColumn(DataCol); }
    // Valid while the table is in Id order with no row removed or hidden and the grid is not
    // scrolled. Id 1 is the first data row, so Id 3 lies at TopDataOffset() + 2.
    int RowOf(int Id) { return G->TopDataOffset() + Id - 1; }

    TSelRecordingGrid* G = nullptr;
};

std::string SelKindName(TDBGridKxSelectionType Kind) {
    // The enumerator's number is the index, so the names must stay in the order in which
    // TDBGridKxSelectionType declares its kinds.
    const char* Names[] = {"rows", "rectangle", "columns", "all", "none"};
    return Names[static_cast<int>(Kind)];
}

} // namespace

// gstNon passes even with multi-select off or an empty allowed set. Row select refuses the two
// kinds made of cells or columns, but leaves records and everything available.
TEST_F(SelectionFixture, SelectionTypeAllowedNeedsMultiSelectAndTheAllowedSetAndRowSelectRefusesCells) {
    struct Case {
        bool MultiSelect;
        bool RowSelect;
        TDBGridKxAllowedSelections Allowed;
        TDBGridKxSelectionType Type;
        bool Expected;
    };
    const TDBGridKxAllowedSelections All{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
    const Case Cases[] = {
        {false, false, All, gstNon, true},
        {false, false, All, gstRecordBookmarks, false},
        {false, false, All, gstAll, false},
        {true, false, All, gstRecordBookmarks, true},
        {true, false, All, gstRectangle, true},
        {true, false, All, gstColumns, true},
        {true, false, All, gstAll, true},
        {true, true, All, gstRecordBookmarks, true},
        {true, true, All, gstRectangle, false},
        {true, true, All, gstColumns, false},
        {true, true, All, gstAll, true},
        {true, false, {gstRecordBookmarks}, gstRectangle, false},
        {true, false, {gstRecordBookmarks}, gstAll, false},
        {true, false, {}, gstNon, true},
    };
    for (const Case& C : Cases) {
        // Both options and the allowed set are written for every case, included or excluded
        // explicitly, so no case inherits a setting from the one before.
        TDBGridOptions Options = G->Options();
        C.MultiSelect ? Options.Include(dgMultiSelect) : Options.Exclude(dgMultiSelect);
        C.RowSelect ? Options.Include(dgRowSelect) : Options.Exclude(dgRowSelect);
        G->SetOptions(Options);
        G->SetAllowedSelections(C.Allowed);
        EXPECT_EQ(G->SelectionTypeAllowed(C.Type), C.Expected)
            << SelKindName(C.Type) << " multi " << C.MultiSelect << " row select " << C.RowSelect;
    }
}

TEST_F(SelectionFixture, WithoutMultiSelectNoGestureMakesASelection) {
    TDBGridOptions Options = G->Options();
    Options.Exclude(dgMultiSelect);
    G->SetOptions(Options);
    // The arguments are whether to extend the selection, the signed distance, whether whole
    // records rather than cells are extended, and whether to go on to the end in that direction.
    // From Id 1 a distance of 3 leads to Id 4.
    G->MoveRowsWithSelection(true, 3, true, false);
    EXPECT_EQ(CurrentId(), 4) << "the cursor still moves";
    G->MoveRowsWithSelection(true, 2, false, false);
    G->MoveToColumn(3, 0, true);
    EXPECT_EQ(Kind(), gstNon);
    EXPECT_EQ(G->SelectedRows()->Count(), 0);
}

// A selection survives as long as its own kind stays allowed. Taking gstColumns away leaves a
// rectangle standing, while taking gstRectangle away ends it.
TEST_F(SelectionFixture, NarrowingAllowedSelectionsClearsOnlyTheRemovedKind) {
    struct Case {
        bool MakeRows; // else a rectangle
        TDBGridKxSelectionType Removed;
        TDBGridKxSelectionType KindAfter;
    };
    const Case Cases[] = {
        {false, gstColumns, gstRectangle},        {false, gstAll, gstRectangle},      {false, gstRectangle, gstNon},
        {true, gstRectangle, gstRecordBookmarks}, {true, gstRecordBookmarks, gstNon},
    };
    const TDBGridKxAllowedSelections All{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
    for (const Case& C : Cases) {
        // The full set goes back first, because the previous case left it narrowed and the
        // selection made below has to be of an allowed kind.
        G->SetAllowedSelections(All);
        G->ResetAllSelection();
        if (C.MakeRows) {
            SelectIds({2, 5});
        } else {
            // With false, Select sets the anchor cell; with true, it moves the opposite corner.
            // Both calls are needed, since a single cell does not count as a rectangle.
            G->Selection()->Rect()->Select(1, BM(2), false);
            G->Selection()->Rect()->Select(2, BM(4), true);
        }
        ASSERT_EQ(Kind(), C.MakeRows ? gstRecordBookmarks : gstRectangle);
        TDBGridKxAllowedSelections Narrowed = All;
        Narrowed.Exclude(C.Removed);
        G->SetAllowedSelections(Narrowed);
        EXPECT_EQ(Kind(), C.KindAfter) << SelKindName(C.Removed) << " removed";
        EXPECT_EQ(G->SelectedRows()->Count(), C.KindAfter == gstRecordBookmarks ? 2 : 0);
    }
}

// An extension acts on the row it starts from as well as on those it passes: from Id 3 a distance
// of 3 gives 3, 4, 5 and 6. Several single steps must give the same result as one long move.
TEST_F(SelectionFixture, RowExtensionsSelectOrToggleTheRowsTheCursorPasses) {
    struct Move {
        int Distance;
        bool ToEnd;
    };
    struct Case {
        const char* Name;
        bool ClearSelection;
        bool Anti;
        std::set<int> Before;
        int Start;
        std::vector<Move> Moves;
        std::set<int> After;
        int EndId;
    };
    const Case Cases[] = {
        {"three downs from an unselected row",
         true,
         false,
         {},
         1,
         {{1, false}, {1, false}, {1, false}},
         {1, 2, 3, 4},
         4},
        {"one move of three", true, false, {}, 3, {{3, false}}, {3, 4, 5, 6}, 6},
        {"anti-selection from a selected row deselects",
         false,
         true,
         {1, 2, 3, 4},
         3,
         {{-1, false}, {-1, false}},
         {4},
         1},
        {"anti-selection from an unselected row selects", false, true, {1}, 5, {{1, false}}, {1, 5, 6}, 6},
        {"to the end", true, false, {}, 8, {{1, true}}, {8, 9, 10}, 10},
        {"stops at the last record", true, false, {}, 9, {{5, false}}, {9, 10}, 10},
        {"upwards to the start", true, false, {}, 3, {{-1, true}}, {1, 2, 3}, 1},
    };
    for (const Case& C : Cases) {
        G->ResetAllSelection();
        // Every case that starts from selected rows switches dghClearSelection off. With the
        // option on, the ResetSelecting call below would clear Before ahead of the first move.
        SetOptionKx(dghClearSelection, C.ClearSelection);
        SelectIds(C.Before);
        Go(C.Start);
        // As a plain move would: any earlier extension ends.
        G->ResetSelecting();
        // Under anti-selection the state of the starting row decides the direction of the change.
        // Starting on selected Id 3 and going up twice deselects 3, 2 and 1 and leaves 4; starting
        // on unselected Id 5 and going down once selects 5 and 6.
        G->SetAntiSelection(C.Anti);
        for (const Move& M : C.Moves) {
            G->MoveRowsWithSelection(true, M.Distance, true, M.ToEnd);
        }
        EXPECT_EQ(SelectedIds(), C.After) << C.Name;
        EXPECT_EQ(CurrentId(), C.EndId) << C.Name;
        EXPECT_EQ(Kind(), C.After.empty() ? gstNon : gstRecordBookmarks) << C.Name;
        // The upward case reaches its rows as 3, 2, 1, yet the list must read 1, 2, 3. The set
        // compared above cannot show that, so the order is checked on the raw list.
        const std::vector<int> Listed = ListedIds();
        EXPECT_TRUE(std::is_sorted(Listed.begin(), Listed.end())) << C.Name << ": the list keeps record order";
    }
}

// Row select does not allow rectangles, so the call that would extend cells elsewhere must fall
// back to whole records, here 5, 6 and 7.
TEST_F(SelectionFixture, UnderRowSelectACellExtensionSelectsRecords) {
    TDBGridOptions Options = G->Options();
    Options.Include(dgRowSelect);
    G->SetOptions(Options);
    Go(5);
    G->MoveRowsWithSelection(true, 2, false, false);
    EXPECT_EQ(SelectedIds(), (std::set<int>{5, 6, 7}));
    EXPECT_EQ(Kind(), gstRecordBookmarks);
}

TEST_F(SelectionFixture, AGridBeingDestroyedReportsNoRowLeavingItsSelection) {
    int Items = 0;
    int Changes = 0;
    G->OnSelectedRowsItemChanged = [&](TObject*, const TBookmark&, TListNotification) { ++Items; };
    G->OnSelectionChange = [&](TObject*, TSelectionChangeKind) { ++Changes; };
    SelectIds({2, 3});
    ASSERT_EQ(Items, 2);
    ASSERT_EQ(Changes, 2);
    // G leaves the fixture's list before it is freed, so the list keeps no pointer to a destroyed
    // grid. The two counters are locals of the test and outlive the grid, so an event raised
    // during destruction would show up in them.
    Grids.erase(std::find(Grids.begin(), Grids.end(), G));
    G->Free();
    EXPECT_EQ(Items, 2);
    EXPECT_EQ(Changes, 2);
}

// The copy has no grid of its own, so it must answer from what AssignAsBaseRef took over. Each
// further assignment replaces the previous kind together with its contents.
TEST_F(SelectionFixture, ASelectionWithoutAGridTakesTheRowsColumnsOrEverythingOfAnother) {
    TOwnedPtr<TDBGridKxSelection> Copy(New<TDBGridKxSelection>(static_cast<TCustomDBGridKx*>(nullptr)));
    SelectIds({2, 5, 9});
    Copy->AssignAsBaseRef(G->Selection());
    EXPECT_EQ(Copy->SelectionType(), gstRecordBookmarks);
    ASSERT_EQ(Copy->Rows()->RowsRef().size(), 3U);
    // The table's own records, which stay found whatever the view does.
    Table->SetSortOrder(u"Id DESC");
    std::set<int> Ids;
    for (TMemoryRecordKx* Rec : Copy->Rows()->RowsRef()) {
        ASSERT_TRUE(G->IntMemTable()->GotoRecord(Rec));
        Ids.insert(CurrentId());
    }
    EXPECT_EQ(Ids, (std::set<int>{2, 5, 9}));
    // Choosing a column replaces the row selection in the source grid. InvertSelect then adds
    // column 3 without dropping column 1, which makes the two columns expected in the copy.
    G->Selection()->Columns()->Select(Col(1), false);
    G->Selection()->Columns()->InvertSelect(Col(3));
    Copy->AssignAsBaseRef(G->Selection());
    EXPECT_EQ(Copy->SelectionType(), gstColumns);
    EXPECT_EQ(Copy->Columns()->Count(), 2);
    EXPECT_TRUE(Copy->Rows()->RowsRef().empty()) << "the rows went with the kind";
    G->Selection()->SelectAll();
    Copy->AssignAsBaseRef(G->Selection());
    EXPECT_EQ(Copy->SelectionType(), gstAll);
    // When everything is selected, neither the column nor the record has to be looked up, so even
    // an empty bookmark gets a yes.
    EXPECT_TRUE(Copy->DataCellSelected(0, TBookmark()));
}

// Three events report at different levels: OnSelectionChanged once for the whole action,
// OnSelectionChange with a kind for each change, and OnSelectedRowsItemChanged for each bookmark
// that enters or leaves the list.
TEST_F(SelectionFixture, AnExtensionSignalsTheSelectionOnceAndReportsEachRow) {
    int Changed = 0;
    std::vector<TSelectionChangeKind> Kinds;
    std::vector<TListNotification> Items;
    G->OnSelectionChanged = [&](TObject*) { ++Changed; };
    G->OnSelectionChange = [&](TObject*, TSelectionChangeKind K) { Kinds.push_back(K); };
    G->OnSelectedRowsItemChanged = [&](TObject*, const TBookmark&, TListNotification A) { Items.push_back(A); };
    Go(2);
    // From Id 2 a distance of 3 selects Ids 2 to 5. That makes four rows, hence four entries in
    // each list but a single OnSelectionChanged.
    G->MoveRowsWithSelection(true, 3, true, false);
    EXPECT_EQ(Changed, 1);
    EXPECT_EQ(Kinds, std::vector<TSelectionChangeKind>(4, sckSelected));
    EXPECT_EQ(Items, std::vector<TListNotification>(4, lnAdded));

    Changed = 0;
    Kinds.clear();
    Items.clear();
    // Clearing is not symmetrical to selecting: the four rows are reported one by one as deleted,
    // but the change kind arrives once, as sckClear.
    G->ResetAllSelection();
    EXPECT_EQ(Changed, 1) << "clearing is one change";
    EXPECT_EQ(Kinds, std::vector<TSelectionChangeKind>{sckClear});
    EXPECT_EQ(Items, std::vector<TListNotification>(4, lnDeleted));
}

TEST_F(SelectionFixture, EachGestureIsOneChangeAndAFailingHandlerLeavesNoBracketOpen) {
    int Changed = 0;
    G->OnSelectionChanged = [&](TObject*) { ++Changed; };
    // The order matters, because each gesture works on what the one before left. The plain move
    // comes last so that there is a selection for it to end; with nothing selected there would be
    // no change to count.
    const std::vector<std::pair<const char*, std::function<void()>>> Gestures = {
        {"rectangle down", [&] { G->MoveRowsWithSelection(true, 2, false, false); }},
        {"rectangle right", [&] { G->MoveToColumn(3, 0, true); }},
        {"rows to the end", [&] { G->MoveRowsWithSelection(true, 1, true, true); }},
        {"plain move", [&] { G->MoveRowsWithSelection(false, -1, true, false); }},
    };
    Go(2);
    for (const auto& [Name, Gesture] : Gestures) {
        Changed = 0;
        Gesture();
        EXPECT_EQ(Changed, 1) << Name;
    }

    // The handler now throws from inside each gesture. The checks below require every lock, update
    // bracket and disabled-controls state the gesture opened to be closed again while the
    // exception travels out.
    G->OnSelectionChanged = [](TObject*) { throw Exception(u"handler failed"); };
    for (const auto& [Name, Gesture] : Gestures) {
        Go(2);
        EXPECT_THROW(Gesture(), Exception) << Name;
        EXPECT_EQ(G->UpdateLock(), 0) << Name;
        EXPECT_FALSE(G->SelectedRows()->Updating()) << Name;
        EXPECT_FALSE(G->Selection()->Updating()) << Name;
        EXPECT_FALSE(Table->ControlsDisabled()) << Name;
    }
}

TEST_F(SelectionFixture, ChangesInsideNestedUpdateBracketsSignalOnceAtTheOutermostEnd) {
    int Changed = 0;
    G->OnSelectionChanged = [&](TObject*) { ++Changed; };
    TDBGridKxSelection& Sel = *G->Selection();
    // Each step makes exactly one change when run alone, which is why SelectIds gets a single Id:
    // two Ids would signal twice. The last step clears, so the list can be run again from an empty
    // selection.
    const std::vector<std::function<void()>> Steps = {
        [&] { Sel.Rect()->Select(0, BM(1), false); },
        [&] { Sel.Rect()->Select(2, BM(3), true); },
        [&] { Sel.Columns()->Select(Col(1), false); },
        [&] { Sel.Columns()->SelectShift(Col(3)); },
        [&] { SelectIds({4}); },
        [&] { Sel.SelectAll(); },
        [&] { Sel.Clear(); },
    };
    Sel.BeginUpdate();
    Sel.BeginUpdate();
    for (const auto& Step : Steps) {
        Step();
    }
    // Only the end that brings the nesting back to zero may signal. The selection is empty before
    // the brackets and empty after them, yet one signal is due because changes took place in
    // between.
    Sel.EndUpdate();
    EXPECT_EQ(Changed, 0) << "the inner end waits for the outer";
    Sel.EndUpdate();
    EXPECT_EQ(Changed, 1);
    // Each step alone is one change as well.
    for (size_t I = 0; I < Steps.size(); ++I) {
        Changed = 0;
        Steps[I]();
        EXPECT_EQ(Changed, 1) << "step " << I;
    }
}

// The anchor stays at column 1, Id 2 throughout. The kind depends on whether the opposite corner
// differs from it in row or column, so an extension that returns to the anchor reports nothing
// selected, and extending again brings the rectangle back.
TEST_F(SelectionFixture, AOneCellRectangleExtendedBackToItselfIsNoSelection) {
    TDBGridKxSelectionRect& Rect = *G->Selection()->Rect();
    Rect.Select(1, BM(2), false);
    EXPECT_EQ(Kind(), gstNon) << "one cell is no rectangle";
    Rect.Select(1, BM(5), true);
    EXPECT_EQ(Kind(), gstRectangle);
    Rect.Select(1, BM(2), true);
    EXPECT_EQ(Kind(), gstNon);
    Rect.Select(3, BM(2), true);
    EXPECT_EQ(Kind(), gstRectangle) << "another column on the same row is a rectangle";

    // The same through the grid's moves.
    G->ResetAllSelection();
    Go(4);
    // This move without extension places the starting column, so the extension that follows is
    // anchored at column 1, Id 4. Going down 2 reaches Id 6, and going back 2 returns to the
    // anchor cell.
    G->MoveToColumn(1, 0, false);
    G->MoveRowsWithSelection(true, 2, false, false);
    EXPECT_EQ(Kind(), gstRectangle);
    EXPECT_EQ(Rect.TopRow(), BM(4));
    EXPECT_EQ(Rect.BottomRow(), BM(6));
    G->MoveRowsWithSelection(true, -2, false, false);
    EXPECT_EQ(Kind(), gstNon);
    // Extending sideways from the same anchor gives columns 1 to 3 on Id 4 alone. The rows passed
    // earlier must be gone, which the check on Id 5 confirms.
    G->MoveToColumn(3, 0, true);
    EXPECT_EQ(Kind(), gstRectangle);
    EXPECT_EQ(Rect.LeftCol(), 1);
    EXPECT_EQ(Rect.RightCol(), 3);
    EXPECT_TRUE(G->Selection()->DataCellSelected(2, BM(4)));
    EXPECT_FALSE(G->Selection()->DataCellSelected(2, BM(5)));
}

// The list must drop a bookmark when its record is deleted, and the kind must follow: it stays
// gstRecordBookmarks while Id 7 remains and becomes gstNon when the list runs empty.
TEST_F(SelectionFixture, DeletingTheLastSelectedRecordLeavesNoSelection) {
    SelectIds({3, 7});
    Go(5);
    Table->Delete();
    EXPECT_EQ(SelectedIds(), (std::set<int>{3, 7})) << "an unselected record goes alone";
    Go(3);
    Table->Delete();
    EXPECT_EQ(SelectedIds(), std::set<int>{7});
    EXPECT_EQ(Kind(), gstRecordBookmarks);
    Go(7);
    Table->Delete();
    EXPECT_EQ(G->SelectedRows()->Count(), 0);
    EXPECT_EQ(Kind(), gstNon);
}

TEST_F(SelectionFixture, DeletingTheSelectedRowsDeletesTheirRecordsAndEndsTheSelection) {
    std::vector<TSelectionChangeKind> Kinds;
    G->OnSelectionChange = [&](TObject*, TSelectionChangeKind K) { Kinds.push_back(K); };
    SelectIds({2, 4, 9});
    // Selecting the three rows has already reported changes, so they are dropped here. What
    // follows must be a single sckClear for the whole deletion, not one report for each of the
    // three records.
    Kinds.clear();
    G->SelectedRows()->Delete();
    EXPECT_EQ(Table->RecordCount(), 7);
    for (int Gone : {2, 4, 9}) {
        EXPECT_FALSE(Table->Locate(u"Id", Variant(Gone), TLocateOptions{})) << Gone;
    }
    EXPECT_EQ(Kind(), gstNon);
    EXPECT_EQ(Kinds, std::vector<TSelectionChangeKind>{sckClear});
}

TEST_F(SelectionFixture, SelectingTheCurrentRowOfAnEmptyTableIsRefused) {
    Table->EmptyTable();
    G->SelectedRows()->SetCurrentRowSelected(true);
    EXPECT_EQ(G->SelectedRows()->Count(), 0);
    EXPECT_EQ(Kind(), gstNon);
}

// Row and all selections span the full width from raw column 0, so they take in the indicator.
// Columns start at row 0 and take in the title. With nothing selected, all four edges are -1.
TEST_F(SelectionFixture, SelectionToGridRectSpansWhatEachKindSelects) {
    const int Offset = G->TopDataOffset();
    const int LastCol = G->FixedRolColCount() - 1;
    const int LastRow = G->RowCount() - 1;
    struct Case {
        const char* Name;
        std::function<void()> Make;
        TGridRect Expected;
    };
    TDBGridKxSelection& Sel = *G->Selection();
    const Case Cases[] = {
        {"none", [] {}, {-1, -1, -1, -1}},
        {"rows",
         [&] {
             // The Ids are selected in descending order on purpose. The rectangle must still run
             // from the row of Id 3, Offset + 2, to the row of Id 5, Offset + 4.
             SelectIds({5, 3});
         },
         {0, Offset + 2, LastCol, Offset + 4}},
        {"rectangle",
         [&] {
             // The anchor is the lower right corner and the extension goes up and left, so the
             // expected rectangle has its edges swapped back into order: columns 1 to 2, Ids 2 to
             // 4.
             Sel.Rect()->Select(2, BM(4), false);
             Sel.Rect()->Select(1, BM(2), true);
         },
         {Raw(1), Offset + 1, Raw(2), Offset + 3}},
        {"columns",
         [&] {
             Sel.Columns()->Select(Col(3), false);
             Sel.Columns()->InvertSelect(Col(1));
         },
         {Raw(1), 0, Raw(3), LastRow}},
        {"all", [&] { Sel.SelectAll(); }, {0, 0, LastCol, LastRow}},
    };
    for (const Case& C : Cases) {
        G->ResetAllSelection();
        C.Make();
        EXPECT_EQ(Sel.SelectionToGridRect(), C.Expected) << C.Name;
    }
    // One contra column, with the grid's counts as the layout rebuild sets them.
    G->ResetAllSelection();
    G->SetContraColCount(1);
    G->SetRolColCount(4);
    // The qualified name calls the base grid's own version directly, past any override, so both
    // the data grid's count and the base grid's count are set. With four scrolling columns left,
    // the last one is data column 3.
    G->TCustomGridKx::SetContraColCount(1);
    Sel.SelectAll();
    EXPECT_EQ(Sel.SelectionToGridRect().Right, Raw(3)) << "the contra column is not part of everything";
}

TEST_F(SelectionFixture, AShiftRangeOfColumnsAddsAndRemovesAroundItsAnchor) {
    enum Op { Plain, Ctrl, Shift };
    struct Step {
        Op Kind;
        int Col;
        std::set<int> Expected;
    };
    // A shift range runs from the anchor to the clicked column, and each new range first undoes
    // the last. Ctrl on 2 leaves an unselected anchor, so ranges now remove: shift to 4 takes out
    // 2 to 4, shift to 3 gives 4 back, and shift to 0 gives 3 back and takes out 0 and 1.
    const Step Steps[] = {
        {Plain, 0, {0}},
        {Shift, 3, {0, 1, 2, 3}},
        {Shift, 1, {0, 1}},          // the range shrinks: what it added beyond goes
        {Shift, 4, {0, 1, 2, 3, 4}}, // and grows again
        {Ctrl, 2, {0, 1, 3, 4}},     // the anchor is now an unselected column
        {Shift, 4, {0, 1}},          // so the range removes
        {Shift, 3, {0, 1, 4}},       // a removed column back outside the range returns
        {Shift, 0, {3, 4}},          //
        {Plain, 4, {4}},
        {Ctrl, 4, {}},
    };
    TDBGridKxSelectionCols& Cols = *G->Selection()->Columns();
    for (const Step& S : Steps) {
        switch (S.Kind) {
        case Plain:
            Cols.Select(Col(S.Col), false);
            break;
        case Ctrl:
            Cols.InvertSelect(Col(S.Col));
            break;
        case Shift:
            Cols.SelectShift(Col(S.Col));
            break;
        }
        EXPECT_EQ(SelectedCols(), S.Expected) << "op " << S.Kind << " on column " << S.Col;
        EXPECT_EQ(Kind(), S.Expected.empty() ? gstNon : gstColumns);
        // The column last acted on is remembered as the end of the range, even when the operation
        // deselected it.
        EXPECT_EQ(Cols.ShiftCol(), Col(S.Col));
    }
    Col(2)->SetVisible(false);
    Cols.Select(Col(0), false);
    Cols.SelectShift(Col(4));
    EXPECT_EQ(SelectedCols(), (std::set<int>{0, 1, 3, 4})) << "a hidden column is passed over";
}

// The selection refers to columns in several places: the list, the anchor, the shift end and the
// columns a range added. Each of them has to let go of a column when it is deleted.
TEST_F(SelectionFixture, ADeletedColumnLeavesTheColumnSelection) {
    TDBGridKxSelectionCols& Cols = *G->Selection()->Columns();
    Cols.Select(Col(1), false);
    Cols.SelectShift(Col(3));
    G->Columns()->Delete(3);
    EXPECT_EQ(SelectedCols(), (std::set<int>{1, 2}));
    // Column 3 was the end of the range, so the reference becomes null instead of passing to a
    // neighbour. The range had added columns 2 and 3 to anchor 1, which leaves one of them.
    EXPECT_EQ(Cols.ShiftCol(), nullptr);
    EXPECT_EQ(Cols.ShiftSelectedCols()->Count(), 1) << "column 2 is still the range's";
    // A moved column: Refresh puts the list back in index order.
    Col(2)->SetIndex(0);
    Cols.Refresh();
    ASSERT_EQ(Cols.Count(), 2);
    EXPECT_LT(Cols.GetColumn(0)->Index(), Cols.GetColumn(1)->Index());
    // Index 0 is the column that was moved. Once it is gone, the former column 1, which is the
    // anchor, stands at index 1, so the second deletion removes the last selected column and the
    // anchor together.
    G->Columns()->Delete(0);
    G->Columns()->Delete(1);
    EXPECT_EQ(Cols.Count(), 0);
    EXPECT_EQ(Kind(), gstNon) << "nothing is left selected";
    EXPECT_EQ(Cols.Anchor(), nullptr);
}

TEST_F(SelectionFixture, MoveToColumnStepsOverHiddenColumnsAndStopsBeforeTheContraArea) {
    G->SetContraColCount(1); // data column 4
    Col(2)->SetVisible(false);
    struct Case {
        int Start;
        int Index;
        int Direction;
        bool HideThree;
        int Expected;
    };
    // Columns 0 to 3 can be reached and 2 is hidden. A direction steps past a hidden target: 2
    // going right gives 3, going left gives 1. Direction 0 takes a hidden target as it is. Targets
    // out of range are cut to 0 or 3, and with 3 hidden as well a move right from 1 finds nothing
    // and stays.
    const Case Cases[] = {
        {0, 2, 1, false, 3}, {3, 2, -1, false, 1}, {0, 9, 0, false, 3},  {1, 4, 1, false, 3},
        {0, 2, 0, false, 2}, {1, 2, 1, true, 1},   {3, -5, 0, false, 0}, {0, 0, 1, false, 0},
    };
    int Enters = 0;
    int Exits = 0;
    G->OnColEnter = [&](TObject*) { ++Enters; };
    G->OnColExit = [&](TObject*) { ++Exits; };
    for (const Case& C : Cases) {
        Col(3)->SetVisible(!C.HideThree);
        G->MoveToColumn(C.Start, 0, false);
        ASSERT_EQ(G->SelectedIndex(), C.Start);
        // The counters are reset after the move to the start column, so its own events do not
        // count. A move that ends where it began must raise neither event.
        Enters = 0;
        Exits = 0;
        G->MoveToColumn(C.Index, C.Direction, false);
        EXPECT_EQ(G->SelectedIndex(), C.Expected) << C.Start << " -> " << C.Index << " dir " << C.Direction;
        EXPECT_EQ(G->Col(), Raw(C.Expected));
        const int Events = C.Expected != C.Start ? 1 : 0;
        EXPECT_EQ(Enters, Events);
        EXPECT_EQ(Exits, Events);
    }
}

// The exit handler changes the column while the outer move to 3 is under way. The outer move must
// notice this and give up, so column 1 stays current, no second enter event follows, and the base
// column for up and down moves is column 1 as well.
TEST_F(SelectionFixture, AnOnColExitThatMovesTheColumnEndsTheMoveThere) {
    int Enters = 0;
    G->OnColEnter = [&](TObject*) { ++Enters; };
    G->OnColExit = [&](TObject*) { G->SetSelectedIndex(1); };
    G->MoveToColumn(3, 0, false);
    EXPECT_EQ(G->SelectedIndex(), 1);
    EXPECT_EQ(Enters, 1) << "only the handler's move entered a column";
    EXPECT_EQ(G->Columns()->UpDownBaseColumn(), Col(1));
}

TEST_F(SelectionFixture, ColEnterKeepsTheColumnsInputMethodSettingsWhileTheGridHasTheFocus) {
    Col(2)->SetImeMode(imHira);
    Col(2)->SetImeName(u"kana");
    G->MoveToColumn(2, 0, false);
    EXPECT_EQ(G->ColImeMode(), imDontCare) << "not focused";
    // Going back to column 0 makes the next move to column 2 a real change of column. Without it,
    // the focused half of the test would not enter the column again.
    G->MoveToColumn(0, 0, false);
    G->SetFocus();
    ASSERT_TRUE(G->FocusInsideGrid());
    G->MoveToColumn(2, 0, false);
    EXPECT_EQ(G->ColImeMode(), imHira);
    EXPECT_EQ(G->ColImeName(), u"kana");
}

TEST_F(SelectionFixture, ARectangleExtensionRepaintsOnlyTheCellsThatChanged) {
    struct Step {
        int Col;
        int Id;
        bool AddSel;
        std::vector<TGridRect> Expected;
    };
    // Each step builds on the rectangle left by the one before, with the anchor at column 1, Id 2.
    // The expected rectangles cover the difference between old and new. In the crossing step the
    // anchor cell belongs to both, so the row of Id 2 is repainted in columns 0 and 2 but not 1.
    // The order of the rectangles is compared too.
    const Step Steps[] = {
        {1, 2, false, {}},                                    // one cell: nothing selected
        {1, 4, true, {{Raw(1), RowOf(2), Raw(1), RowOf(4)}}}, // becomes a rectangle
        {1, 5, true, {{Raw(1), RowOf(5), Raw(1), RowOf(5)}}}, // one row more
        {2, 5, true, {{Raw(2), RowOf(2), Raw(2), RowOf(5)}}}, // one column more
        {2, 3, true, {{Raw(1), RowOf(4), Raw(2), RowOf(5)}}}, // two rows less
        {0,
         1,
         true,
         {{Raw(0), RowOf(1), Raw(1), RowOf(1)},
          {Raw(1), RowOf(3), Raw(2), RowOf(3)},
          {Raw(0), RowOf(2), Raw(0), RowOf(2)},
          {Raw(2), RowOf(2), Raw(2), RowOf(2)}}},             // across the anchor: new top, old bottom, the sides
        {1, 2, true, {{Raw(0), RowOf(1), Raw(1), RowOf(2)}}}, // back to one cell
    };
    ASSERT_TRUE(G->HandleAllocated());
    TDBGridKxSelectionRect& Rect = *G->Selection()->Rect();
    for (const Step& S : Steps) {
        // BM moves the cursor, so the bookmark is fetched before recording starts; any repaint
        // that causes would otherwise be mixed with those of Select.
        const TBookmark Row = BM(S.Id);
        G->Rects.clear();
        G->Recording = true;
        Rect.Select(S.Col, Row, S.AddSel);
        G->Recording = false;
        EXPECT_EQ(G->Rects, S.Expected) << "to column " << S.Col << ", Id " << S.Id;
    }
}

TEST_F(SelectionFixture, RectangleOperationsRaiseWithoutAnActiveDataset) {
    // Reading an edge raises just as selecting does: without an active dataset, rows cannot be
    // compared, so an edge has no meaningful value to return.
    const std::vector<std::pair<const char*, std::function<void(TDBGridKxSelectionRect&)>>> Ops = {
        {"TopRow", [](TDBGridKxSelectionRect& R) { R.TopRow(); }},
        {"BottomRow", [](TDBGridKxSelectionRect& R) { R.BottomRow(); }},
        {"LeftCol", [](TDBGridKxSelectionRect& R) { R.LeftCol(); }},
        {"RightCol", [](TDBGridKxSelectionRect& R) { R.RightCol(); }},
        {"DataCellSelected", [](TDBGridKxSelectionRect& R) { R.DataCellSelected(0, TBookmark()); }},
        {"Select", [](TDBGridKxSelectionRect& R) { R.Select(0, TBookmark(), false); }},
    };
    TOwnedPtr<TDBGridKxSelection> Free(New<TDBGridKxSelection>(static_cast<TCustomDBGridKx*>(nullptr)));
    const std::vector<std::pair<const char*, std::function<TDBGridKxSelectionRect&()>>> Setups = {
        {"closed table",
         [&]() -> TDBGridKxSelectionRect& {
             Table->Close();
             return *G->Selection()->Rect();
         }},
        {"no data source",
         [&]() -> TDBGridKxSelectionRect& {
             G->SetDataSourceProp(nullptr);
             return *G->Selection()->Rect();
         }},
        {"no grid", [&]() -> TDBGridKxSelectionRect& { return *Free->Rect(); }},
    };
    // A set-up runs when the loop reaches it, and its effect stays. The table is therefore already
    // closed when the data source is taken away, and the grid has no data source in the message
    // checks after the loop.
    for (const auto& [SetupName, Setup] : Setups) {
        TDBGridKxSelectionRect& Rect = Setup();
        for (const auto& [OpName, Op] : Ops) {
            EXPECT_THROW(Op(Rect), EInvalidGridOperationKx) << OpName << " with " << SetupName;
        }
    }
    auto MessageOfRect = [&](const std::function<void(TDBGridKxSelectionRect&)>& Op) -> String {
        try {
            Op(*G->Selection()->Rect());
        } catch (const EInvalidGridOperationKx& E) {
            return E.Message();
        }
        // Returned when nothing was raised, so a missing exception appears as a mismatch of texts
        // instead of passing unnoticed.
        return u"no error";
    };
    // The texts are fixed word for word. The name in this message is CellSelected although the
    // method called is DataCellSelected, and its opening differs from that of the BottomRow
    // message.
    EXPECT_EQ(MessageOfRect([](TDBGridKxSelectionRect& R) { R.DataCellSelected(0, TBookmark()); }),
              u"Error in function TDBGridKxSelectionRect.CellSelected");
    EXPECT_EQ(MessageOfRect([](TDBGridKxSelectionRect& R) { R.BottomRow(); }),
              u"Error in TDBGridKxSelectionRect.GetBottomRow");
}

TEST_F(SelectionFixture, ASelectedFixedCellIsDarkInTheIndicatorAndTitlesAndHighlightedElsewhere) {
    TOwnedPtr<TFont> Font(New<TFont>());
    TColor Color = clRed;
    const TCellAreaTypeKx Title{hctDataKx, vctTitleKx};
    ASSERT_NE(G->Style(), nullptr);
    EXPECT_EQ(G->SelectedCellColors(Raw(1), 0, Font.get(), Color, true, {}, Title, 1, 0),
              G->Style()->HighlightFixedCellColor(G, Raw(1), Font.get(), Color, true, {}, Title, 1, 0, 0))
        << "a grid with a style asks it";

    // With the unit's default style released, SelectedCellColors has to fall back on its own
    // colours, which is what the table below checks. InitDBGridsKxUnit and UseDefaultStyle at the
    // end of the test bring the style back.
    DoneDBGridsKxUnit(); // the grids are left without a style
    ASSERT_EQ(G->Style(), nullptr);
    // The expected colour is calculated, since clHighlight is a system colour whose value depends
    // on the machine.
    const TColor Dark = MixColors(TColor(4210752), clHighlight, 63);
    struct Case {
        const char* Name;
        TCellAreaTypeKx Area;
        bool Selected;
        bool Focused;
        bool Expected;
        TColor Color;
        TColor FontColor;
    };
    // Indicator and title cells turn dark whether or not the grid has the focus. Other fixed cells
    // use the highlight pair with the focus and clBtnFace with an unchanged font colour without
    // it. A cell that is not selected returns false and leaves both colours alone.
    const Case Cases[] = {
        {"not selected", {hctDataKx, vctFooterKx}, false, true, false, clRed, clBlack},
        {"indicator", {hctIndicatorKx, vctDataKx}, true, false, true, Dark, clWhite},
        {"indicator title", {hctIndicatorKx, vctTitleKx}, true, false, true, Dark, clWhite},
        {"column title", {hctDataKx, vctTitleKx}, true, true, true, Dark, clWhite},
        {"footer, focused", {hctDataKx, vctFooterKx}, true, true, true, clHighlight, clHighlightText},
        {"footer, not focused", {hctDataKx, vctFooterKx}, true, false, true, clBtnFace, clBlack},
        {"filter row, focused", {hctDataKx, vctSubTitleKx}, true, true, true, clHighlight, clHighlightText},
    };
    for (const Case& C : Cases) {
        // The fixture's other grid takes the focus away.
        C.Focused ? G->SetFocus() : Grid->SetFocus();
        ASSERT_EQ(G->FocusInsideGrid(), C.Focused) << C.Name;
        // The colour and the font go in and come back changed, so both are reset before each case;
        // otherwise a case expecting no change would see the previous one's result.
        Color = clRed;
        Font->SetColor(clBlack);
        EXPECT_EQ(G->SelectedCellColors(Raw(1), 0, Font.get(), Color, C.Selected, {}, C.Area, 1, 0), C.Expected)
            << C.Name;
        EXPECT_EQ(Color, C.Color) << C.Name;
        EXPECT_EQ(Font->Color(), C.FontColor) << C.Name;
    }
    InitDBGridsKxUnit();
    G->UseDefaultStyle();
}

TEST_F(SelectionFixture, ClosingTheTableClearsEveryKindBeforeTheGridRelaysOrPaints) {
    TDBGridKxSelection& Sel = *G->Selection();
    const std::vector<std::pair<const char*, std::function<void()>>> Makers = {
        {"rectangle",
         [&] {
             Sel.Rect()->Select(0, BM(2), false);
             Sel.Rect()->Select(2, BM(6), true);
         }},
        {"rows",
         [&] {
             SelectIds({1, 8});
         }},
        {"columns", [&] { Sel.Columns()->Select(Col(1), false); }},
        {"all", [&] { Sel.SelectAll(); }},
    };
    for (const auto& [Name, Make] : Makers) {
        // Each pass ends with the table closed, so the next one has to open it again before it can
        // select anything.
        if (!Table->Active()) {
            Table->Open();
        }
        Make();
        ASSERT_NE(Kind(), gstNon) << Name;
        // Cleared after the selection is made, so the entries checked below come from closing and
        // repainting alone. The list must not be empty, or the loop over it would prove nothing.
        G->KindsWhileInactive.clear();
        Table->Close();
        G->Repaint();
        EXPECT_EQ(Kind(), gstNon) << Name;
        EXPECT_EQ(G->SelectedRows()->Count(), 0) << Name;
        EXPECT_FALSE(G->KindsWhileInactive.empty()) << Name << ": the grid relaid out and painted";
        for (TDBGridKxSelectionType Seen : G->KindsWhileInactive) {
            EXPECT_EQ(Seen, gstNon) << Name;
        }
        // Every cell is asked, title and indicator included, with an empty bookmark, since a
        // closed table has no records to name.
        for (int R = 0; R < G->RowCount(); ++R) {
            for (int C = 0; C < G->FullColCount(); ++C) {
                EXPECT_FALSE(G->CellInSelection(C, R, TBookmark(), G->RawToDataColumn(C)));
            }
        }
    }
}

TEST_F(SelectionFixture, CellInSelectionAnswersForDataTitleAndIndicatorCells) {
    TDBGridKxSelection& Sel = *G->Selection();
    const int Title = 0;
    // Col and Row are raw grid coordinates, and Id supplies the bookmark passed along. For a title
    // cell the bookmark must not matter: under a row selection the title is not selected even when
    // Id 3, a selected record, is passed.
    struct Probe {
        int Col;
        int Row;
        int Id;
        bool Expected;
    };
    struct Case {
        const char* Name;
        std::function<void()> Make;
        std::vector<Probe> Probes;
    };
    const Case Cases[] = {
        {"rows",
         [&] { SelectIds({3}); },
         {{0, RowOf(3), 3, true}, {Raw(2), RowOf(3), 3, true}, {Raw(2), Title, 3, false}, {0, RowOf(4), 4, false}}},
        {"rectangle",
         [&] {
             Sel.Rect()->Select(1, BM(2), false);
             Sel.Rect()->Select(2, BM(3), true);
         },
         {{0, RowOf(2), 2, false},
          {Raw(1), RowOf(3), 3, true},
          {Raw(3), RowOf(3), 3, false},
          {Raw(1), Title, 2, false}}},
        {"columns",
         [&] { Sel.Columns()->Select(Col(2), false); },
         {{Raw(2), Title, 1, true}, {Raw(2), RowOf(7), 7, true}, {Raw(1), Title, 1, false}, {0, RowOf(7), 7, false}}},
        {"all", [&] { Sel.SelectAll(); }, {{0, Title, 1, true}, {Raw(4), RowOf(9), 9, true}}},
    };
    // The kinds differ at the edges. Rows include the indicator but not the title, columns include
    // the title but not the indicator, a rectangle includes neither, and everything includes both.
    for (const Case& C : Cases) {
        G->ResetAllSelection();
        C.Make();
        for (const Probe& P : C.Probes) {
            EXPECT_EQ(G->CellInSelection(P.Col, P.Row, BM(P.Id), G->RawToDataColumn(P.Col)), P.Expected)
                << C.Name << " at " << P.Col << "," << P.Row;
        }
    }
}

// A one-row selection whose table is then sorted the other way: the list's find remembered where
// a row it had looked for would go under the old order, and the re-sort of a list that short
// kept that answer. Select all then put the row on the wrong side of the selected one, the
// bisections after it missed the selected row, and the list named it twice. Now any re-sort
// forgets the answer.
TEST_F(SelectionFixture, SelectAllAfterTheTableIsSortedListsEveryRowOnceInItsOrder) {
    SelectIds({5});
    Go(10);
    // This is more than a check: asking about Id 10 makes the list search for it under the
    // ascending order, and that remembered answer is what the sort must invalidate.
    ASSERT_FALSE(G->SelectedRows()->CurrentRowSelected());
    Table->SetSortOrder(u"Id DESC");
    G->SelectedRows()->SelectAll();
    // Compared as a list and not as a set, because a row named twice would vanish in a set.
    EXPECT_EQ(ListedIds(), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

// The list against a recomputation after every step: the Ids the model says are selected, in the
// table's bookmark order, without duplicates.
TEST_F(SelectionFixture, TheSelectedRowsFollowARandomRunOfTableChangesAndGestures) {
    // The sequence depends on the seed alone, so a failing step can be reached again by running
    // with the same seed.
    std::mt19937 Rng(PropertySeed(63));
    std::set<int> Model;
    int NextId = 11;
    // The mode of an extension is fixed when it starts. While the grid is still selecting, later
    // moves reuse these two values, so the model must not draw them again.
    bool ExtAnti = false;
    bool ExtAnchorSelected = false;
    // Every live record's bookmark, so that listed records are named also while a filter hides them.
    std::map<int, TBookmark> Marks;
    for (int Id = 1; Id <= 10; ++Id) {
        Marks[Id] = BM(Id);
    }
    auto ListedLiveIds = [&] {
        std::set<int> Ids;
        TBookmarkListKx& Rows = *G->SelectedRows();
        for (int I = 0; I < Rows.Count(); ++I) {
            // A listed bookmark that matches no live record stays -1 and enters the set, where it
            // cannot equal the model. Comparing bookmarks leaves the cursor alone, so a record
            // hidden by the filter can still be named.
            int Found = -1;
            for (const auto& [Id, Mark] : Marks) {
                if (CompareDataSetBookmarks(*Table, Mark, Rows.GetItem(I)) == 0) {
                    Found = Id;
                }
            }
            Ids.insert(Found);
        }
        return Ids;
    };
    auto GoRandom = [&] {
        const int Rows = Table->RecordCount();
        if (Rows > 0) {
            // The draw is a position counted from zero and RecNo counts from one, so the
            // difference is the distance to move. At RecNo 3, a draw of 7 gives 7 - 2 = 5 and
            // leads to RecNo 8.
            Table->MoveBy(static_cast<int>(Rng() % Rows) - (Table->RecNo() - 1));
        }
    };
    auto Visible = [&] {
        std::set<int> Ids;
        const TBookmark Saved = Table->GetBookmark();
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Ids.insert(CurrentId());
        }
        // The saved bookmark may be empty when no record is shown, so it is tested before the
        // cursor is put back.
        if (!Saved.empty() && DataSetBookmarkValid(*Table, Saved)) {
            Table->GotoBookmark(Saved);
        }
        return Ids;
    };
    for (int Step = 0; Step < 300; ++Step) {
        const int Op = static_cast<int>(Rng() % 9);
        std::string What;
        if (Op <= 1) {
            GoRandom();
            if (Table->RecordCount() > 0) {
                const bool Was = G->SelectedRows()->CurrentRowSelected();
                G->SelectedRows()->SetCurrentRowSelected(!Was);
                if (Was) {
                    Model.erase(CurrentId());
                } else {
                    Model.insert(CurrentId());
                }
            }
            What = "toggle";
        } else if (Op == 2) {
            // In one draw of three the running extension ends and the next starts afresh.
            // Otherwise it goes on from wherever GoRandom has put the cursor.
            if (Rng() % 3 == 0) {
                G->ResetSelecting(); // dghClearSelection: everything goes
                Model.clear();
            }
            GoRandom();
            if (!G->Selecting()) {
                ExtAnti = Rng() % 2 == 0;
                ExtAnchorSelected = G->SelectedRows()->CurrentRowSelected();
            }
            G->SetAntiSelection(ExtAnti);
            const int Distance = static_cast<int>(Rng() % 7) - 3;
            // A normal extension selects what it passes. An anti-selection selects when its
            // starting row was unselected and deselects when it was selected.
            const bool Sets = ExtAnti ? !ExtAnchorSelected : true;
            std::vector<int> Passed;
            // The starting row belongs to the change only for the first move of an extension, and
            // only if the move has a distance. Later moves find it already dealt with.
            if (!G->Selecting() && Distance != 0 && Table->RecordCount() > 0) {
                Passed.push_back(CurrentId());
            }
            const int Before = Table->RecNo();
            G->MoveRowsWithSelection(true, Distance, true, false);
            // The distance really covered, which is shorter than the one asked for when the move
            // meets either end of the table.
            const int Moved = Table->RecNo() - Before;
            const TBookmark Here = Table->GetBookmark();
            // Walks back from the end of the move to just short of its start. From record 4 with
            // Moved = 3 it collects 7, 6 and 5; record 4 itself was added above if it counts. The
            // cursor then returns to where the move ended.
            for (int I = 0; I < std::abs(Moved); ++I) {
                Passed.push_back(CurrentId());
                Table->MoveBy(Moved > 0 ? -1 : 1);
            }
            Table->GotoBookmark(Here);
            for (int Id : Passed) {
                Sets ? static_cast<void>(Model.insert(Id)) : static_cast<void>(Model.erase(Id));
            }
            What = "extension";
        } else if (Op == 3) {
            GoRandom();
            Op == 3 && Rng() % 2 == 0 ? Table->Insert() : Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(NextId++);
            Table->FieldByName(u"Name")->SetAsString(u"N");
            // Above the filter's bound, so the new record stays current and its bookmark is its own.
            Table->FieldByName(u"Code")->SetAsInteger(31 + static_cast<int>(Rng() % 100));
            Table->Post();
            Marks[NextId - 1] = Table->GetBookmark();
            What = "insert";
        } else if (Op == 4 && Table->RecordCount() > 0) {
            GoRandom();
            // The model and the marks are updated before the deletion, because CurrentId would
            // name another record afterwards.
            Model.erase(CurrentId());
            Marks.erase(CurrentId());
            Table->Delete();
            What = "delete";
        } else if (Op == 5) {
            // All inserted records share the name N, so sorting by name needs Id as the second key
            // to give them a definite order.
            const char16_t* Orders[] = {u"", u"Code", u"Name DESC, Id", u"Id DESC"};
            Table->SetSortOrder(Orders[Rng() % 4]);
            What = "sort";
        } else if (Op == 6) {
            Table->SetFilter(u"Code > 30");
            // Toggles the filter, so about every second draw brings the hidden records back. The
            // model is left as it is, because hiding a record must not deselect it.
            Table->SetFiltered(!Table->Filtered());
            What = "filter";
        } else if (Op == 7) {
            if (Rng() % 4 == 0) {
                G->SelectedRows()->SelectAll();
                const std::set<int> All = Visible();
                // The visible Ids are added to the model and do not replace it: records that were
                // selected before the filter hid them remain selected.
                Model.insert(All.begin(), All.end());
                What = "select all";
            } else {
                // The bracket holds back notifications, but each toggle still has to see the ones
                // before it. The same row can be drawn twice, and CurrentRowSelected must then
                // report it as already changed.
                G->SelectedRows()->BeginUpdate();
                for (int I = 0; I < 3; ++I) {
                    GoRandom();
                    if (Table->RecordCount() > 0) {
                        const bool Was = G->SelectedRows()->CurrentRowSelected();
                        G->SelectedRows()->SetCurrentRowSelected(!Was);
                        if (Was) {
                            Model.erase(CurrentId());
                        } else {
                            Model.insert(CurrentId());
                        }
                    }
                }
                G->SelectedRows()->EndUpdate();
                What = "toggles in one bracket";
            }
        } else {
            // Op 8 leads here, and so does Op 4 when the table shows no record to delete. The
            // model is cleared in both cases, so they need no separate handling.
            G->ResetAllSelection();
            Model.clear();
            What = "clear";
        }
        // A record a filter hides stays in the table, and selected.
        const std::string At = "step " + std::to_string(Step) + " " + What;
        EXPECT_EQ(ListedLiveIds(), Model) << At;
        EXPECT_EQ(Kind(), Model.empty() ? gstNon : gstRecordBookmarks) << At;
        TBookmarkListKx& Rows = *G->SelectedRows();
        for (int I = 1; I < Rows.Count(); ++I) {
            // Strictly less between neighbours proves two things at once: the list is in the
            // table's current order, and no record is listed twice.
            EXPECT_LT(CompareDataSetBookmarks(*Table, Rows.GetItem(I - 1), Rows.GetItem(I)), 0)
                << At << ": ascending, no duplicates at " << I;
        }
        // The first failure ends the run, since later steps start from a list that already differs
        // from the model and would only repeat the message.
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace kx::test

// ---- record-buffer mode: only the records the data link holds have grid rows

namespace kx::test {

namespace {

// Puts the grid over an array dataset, without a memory table, and scrolls it so that its window
// lies in the middle of ten records. The tests can then select records on both sides that have no
// grid row.
class SelectionBufferFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Data = New<TArrayDataSet>(nullptr);
        Data->FieldDefs().Add(u"Id", ftInteger);
        for (int I = 1; I <= 10; ++I) {
            Data->AddRow({Variant(I)});
        }
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Data);
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 300);
        Grid = New<TSelRecordingGrid>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 300, 200);
        Grid->Columns()->Add()->SetFieldName(u"Id");
        TDBGridOptions Options = Grid->Options();
        Options.Include(dgMultiSelect);
        Grid->SetOptions(Options);
        Form->Show();
        Data->Open();
        // The bookmarks are collected before the grid is bound, so the pass through the table does
        // not scroll its window. Marks[Id - 1] belongs to the record with that Id.
        for (Data->First(); !Data->Eof(); Data->Next()) {
            Marks.push_back(Data->GetBookmark());
        }
        Data->First();
        Grid->SetDataSourceProp(Source);
        Grid->SetFixedColCount(1);
        Grid->SetRolColCount(1);
        // A short grid: the layout gives its window a few of the ten records. From the last
        // record, a step back past the window's top makes that record the window's first, so the
        // window holds neither the first two records nor the last two.
        Grid->SetBounds(0, 0, 300, 110);
        Grid->LayoutChangedNotify();
        Data->Last();
        // With W records held, the step from Id 10 goes back W + 2 and lands on 8 - W, the new
        // first record of the window. For W = 4 that is Id 4, and the window holds 4 to 7.
        Data->MoveBy(-(Grid->DataLink()->RecordCount() + 2));
        TDataLink& Link = *Grid->DataLink();
        const int Active = Link.ActiveRecord();
        // Making the link's first record active lets the field be read from it without moving the
        // dataset. The active record is put back straight after.
        Link.SetActiveRecord(0);
        FirstHeld = Data->FieldByName(u"Id")->AsInteger();
        Link.SetActiveRecord(Active);
    }
    void TearDown() override {
        // The grid goes first, since it refers to the data source and has the form as its parent.
        // The source follows before the dataset it points to.
        Grid->Free();
        Source->Free();
        Data->Free();
        Form->Free();
    }
    // Reads the stored list, so unlike the other fixture's helper it does not move the cursor and
    // cannot scroll the window.
    TBookmark BM(int Id) { return Marks[static_cast<size_t>(Id - 1)]; }
    // The grid row of the held record with this Id.
    int RowOf(int Id) { return Grid->TopDataOffset() + Id - FirstHeld; }

    TArrayDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TSelRecordingGrid* Grid = nullptr;
    std::vector<TBookmark> Marks;
    int FirstHeld = 0; // the Id of the first record the window holds
};

} // namespace

TEST_F(SelectionBufferFixture, RowsOutsideTheHeldRecordsAreCutToTheRowsShown) {
    ASSERT_FALSE(Grid->UsesMemTable());
    const int W = Grid->DataLink()->RecordCount();
    // The cases name records F + 1 and F + 2 as shown, so the window must hold at least three.
    ASSERT_GE(W, 3);
    const int ActiveBefore = Grid->DataLink()->ActiveRecord();
    TDBGridKxSelection& Sel = *Grid->Selection();
    struct Case {
        int FromId;
        int ToId;
        TGridRect Expected;
    };
    const int C = Grid->DataToRawColumn(0);
    const int F = FirstHeld; // records F .. L are held
    const int L = F + W - 1;
    // These bounds keep the cases inside the table: F - 2 must be at least 1 and L + 2 at most 10.
    // With F = 4 and W = 4, L is 7, and the second case runs from Id 2 to Id 9.
    ASSERT_GE(F, 3);
    ASSERT_LE(L, 8);
    const Case Cases[] = {
        {F + 1, F + 2, {C, RowOf(F + 1), C, RowOf(F + 2)}},
        {F - 2, L + 2, {C, RowOf(F), C, RowOf(L)}}, // both ends outside the window
        {1, F + 1, {C, RowOf(F), C, RowOf(F + 1)}},
        {1, F - 1, {-1, -1, -1, -1}}, // nothing of it shown
    };
    for (const Case& K : Cases) {
        Grid->ResetAllSelection();
        Sel.Rect()->Select(0, BM(K.FromId), false);
        Sel.Rect()->Select(0, BM(K.ToId), true);
        EXPECT_EQ(Sel.SelectionToGridRect(), K.Expected) << K.FromId << ".." << K.ToId;
        // Finding out which records are shown may need another active record for a while. It must
        // be restored, or the fields would afterwards be read from the wrong row.
        EXPECT_EQ(Grid->DataLink()->ActiveRecord(), ActiveBefore) << "the active record is given back";
    }
    // Extending from a record above the window to one below repaints the rows shown.
    Grid->ResetAllSelection();
    const TBookmark From = BM(1);
    const TBookmark To = BM(L + 2);
    Sel.Rect()->Select(0, From, false);
    Grid->Rects.clear();
    Grid->Recording = true;
    Sel.Rect()->Select(0, To, true);
    Grid->Recording = false;
    // Neither corner has a grid row, so the repaint must be cut to the rows F to L instead of
    // being left out.
    EXPECT_EQ(Grid->Rects, (std::vector<TGridRect>{{C, RowOf(F), C, RowOf(L)}}));

    // Selected rows: the first and the last selected record the window holds.
    Grid->ResetAllSelection();
    for (int Id : {1, F + 1, F + 2, 10}) {
        // Going to Ids 1 and 10 scrolls the window, so after this loop FirstHeld and RowOf can no
        // longer be relied on.
        Data->GotoBookmark(BM(Id));
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    Data->GotoBookmark(BM(F + 1));
    TDataLink& Link = *Grid->DataLink();
    Link.SetActiveRecord(0);
    // Reads the Id of the first record now held. The GotoBookmark call after it makes F + 1
    // current again. If Shown were F + 1, the selected rows would be the first two data rows.
    const int Shown = Data->FieldByName(u"Id")->AsInteger();
    Data->GotoBookmark(BM(F + 1));
    const TGridRect Rows = Sel.SelectionToGridRect();
    const int Top = Grid->TopDataOffset();
    EXPECT_EQ(Rows.Left, 0);
    EXPECT_EQ(Rows.Right, Grid->FixedRolColCount() - 1);
    EXPECT_EQ(Rows.Top, Top + (F + 1 - Shown)) << "the first selected row shown";
    EXPECT_EQ(Rows.Bottom, Top + (F + 2 - Shown));
}

} // namespace kx::test
