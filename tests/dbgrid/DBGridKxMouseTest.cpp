// Mouse input of the data grid: clicks, double clicks, title clicks and sorting, check boxes, the
// wheel, row selection by dragging and the end of tracking, given as a user gives them.
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxRows.h"
#include "dbgrid/DbUtilsKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemoryRecordKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdEdit.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"
#include "tests/dbgrid/DBGridKxSearchPanelStub.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kx::test {

// The editor's option set: no indicator, no multi-select, no sort marking, no title buttons,
// editing of updates only. Each gesture from a fresh grid, with its effect on record, column,
// editor and dataset.
struct MouseGestureCase {
    const char* Name;
    std::function<void(DBGridMouseFixture&)> Act;
    int Id;            // the current record afterwards
    int Col;           // the current grid column afterwards
    bool Editor;       // the cell editor shows
    const char* Order; // the columns' fields afterwards
    int TitleClicks;
    int CellClicks;
};

class DBGridMouseOptionSetTest : public DBGridMouseFixture, public ::testing::WithParamInterface<MouseGestureCase> {
protected:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Grid->SetOptions(TDBGridOptions{dgEditing, dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                        dgConfirmDelete, dgCancelOnExit});
        Grid->SetOptionsKx(TDBGridKxOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghColumnResize,
                                            dghColumnMove, dghDblClickOptimizeColWidth});
        Grid->SetEditActions(TGridEditActionsKx{geaCopyKx});
        Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopUpdateKx});
        Grid->OnTitleClick = [this](TColumnKx*) { ++TitleClicks; };
        Grid->OnTitleBtnClick = [this](TObject*, int, TColumnKx*) { ++TitleBtnClicks; };
        Grid->OnCellClick = [this](TColumnKx*) { ++CellClicks; };
        Grid->OnDblClick = [this](TObject*) { ++DblClicks; };
        Grid->OnSortMarkingChanged = [this](TObject*) { ++Sorts; };
        Application()->ProcessMessages();
    }
    std::string Order() {
        std::string Result;
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Result += (I ? "," : "") + Utf16ToUtf8(Column(I)->FieldName());
        }
        return Result;
    }

public:
    int TitleClicks = 0;
    int TitleBtnClicks = 0;
    int CellClicks = 0;
    int DblClicks = 0;
    int Sorts = 0;
};

TEST_P(DBGridMouseOptionSetTest, MouseGestureOfTheEditorsOptionSet) {
    const MouseGestureCase& C = GetParam();
    ASSERT_EQ(Grid->IndicatorOffset(), 0);
    C.Act(*this);
    EXPECT_EQ(CurrentId(), C.Id);
    EXPECT_EQ(Grid->Col(), C.Col);
    EXPECT_EQ(EditorShown(), C.Editor);
    EXPECT_EQ(Order(), C.Order);
    EXPECT_EQ(TitleClicks, C.TitleClicks);
    EXPECT_EQ(CellClicks, C.CellClicks);
    EXPECT_EQ(TitleBtnClicks, 0);
    EXPECT_EQ(DblClicks, 0);
    EXPECT_EQ(Sorts, 0);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(Grid->Tracking());
    EXPECT_FALSE(Grid->MouseCapture());
}

const MouseGestureCase MouseGestureCases[] = {
    {"ClickMakesTheCellCurrent", [](DBGridMouseFixture& F) { F.ClickAt(1, 3); }, 4, 1, false, "Id,Name,Code,Done", 0,
     1},
    {"SecondClickOpensTheEditor",
     [](DBGridMouseFixture& F) {
         F.ClickAt(1, 3);
         F.Settle();
         F.ClickAt(1, 3);
     },
     4, 1, true, "Id,Name,Code,Done", 0, 1},
    {"TitleClickFiresOnlyOnTitleClick", [](DBGridMouseFixture& F) { F.ClickTitle(1); }, 1, 0, false,
     "Id,Name,Code,Done", 1, 0},
    {"TitleDragBeyondThreePixelsMovesTheColumn",
     [](DBGridMouseFixture& F) {
         const TPoint From = F.TitleAt(0);
         F.Press(From);
         F.Move(TPoint{From.X + 4, From.Y});
         F.Move(F.TitleAt(2));
         F.Release(F.TitleAt(2));
     },
     1, 2, false, "Name,Code,Id,Done", 1, 0},
    {"TitleDragOfThreePixelsKeepsTheOrder",
     [](DBGridMouseFixture& F) {
         const TPoint From = F.TitleAt(1);
         F.Press(From);
         F.Move(TPoint{From.X + 3, From.Y});
         F.Release(TPoint{From.X + 3, From.Y});
     },
     1, 0, false, "Id,Name,Code,Done", 1, 0},
    {"DoubleClickOnTitleEdgeOptimizesTheWidth",
     [](DBGridMouseFixture& F) {
         F.Grid->Columns()->GetColumn(1)->SetWidth(12);
         F.Settle();
         const TPoint Edge = F.TitleEdge(1);
         F.Click(Edge);
         F.Click(Edge);
         EXPECT_GT(F.Grid->Columns()->GetColumn(1)->Width(), 12);
     },
     1, 0, false, "Id,Name,Code,Done", 0, 0},
    {"WheelMovesTheRecord",
     [](DBGridMouseFixture& F) {
         F.Grid->Center()->SetUseExtendedScrollingForMemTable(false);
         F.Wheel(-120);
         F.Wheel(-120);
         F.Grid->Center()->SetUseExtendedScrollingForMemTable(true);
     },
     3, 0, false, "Id,Name,Code,Done", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Gestures, DBGridMouseOptionSetTest, ::testing::ValuesIn(MouseGestureCases),
                         [](const ::testing::TestParamInfo<MouseGestureCase>& I) { return std::string(I.param.Name); });

// Title buttons with automatic multi-column sort marking; every applied sorting is counted.
class DBGridMouseSortTest : public DBGridMouseFixture {
protected:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghAutoSortMarking, dghMultiSortMarking});
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Column(I)->Title()->SetTitleButton(true);
        }
        Grid->OnSortMarkingChanged = [this](TObject*) { ++Sorts; };
        Grid->OnTitleBtnClick = [this](TObject*, int, TColumnKx*) { ++TitleBtnClicks; };
        Application()->OnException = [this](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        DBGridMouseFixture::TearDown();
    }
    std::vector<TSortMarkerKx> Markers() {
        std::vector<TSortMarkerKx> Result;
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Result.push_back(Column(I)->Title()->SortMarker());
        }
        return Result;
    }
    int Sorts = 0;
    int TitleBtnClicks = 0;
    std::vector<String> Errors;
};

constexpr TSortMarkerKx MouseNone = TSortMarkerKx::smNoneKx;

// A plain click keeps the other markers and cycles none, first, opposite, none; a Ctrl click
// clears the others and sorts at the click; the Ctrl release sorts again only when the markers
// changed since.
TEST_F(DBGridMouseSortTest, MouseTitleClicksCycleTheMarkersAndSortOncePerGesture) {
    ClickTitle(1);
    Settle();
    const TSortMarkerKx First = Column(1)->Title()->SortMarker();
    ASSERT_NE(First, MouseNone);
    EXPECT_EQ(Sorts, 1);
    EXPECT_EQ(TitleBtnClicks, 1);
    ClickTitle(2);
    Settle();
    EXPECT_EQ(Markers(), (std::vector<TSortMarkerKx>{MouseNone, First, First, MouseNone}));
    EXPECT_EQ(Sorts, 2);
    ClickTitle(1);
    Settle();
    EXPECT_NE(Column(1)->Title()->SortMarker(), First);
    EXPECT_NE(Column(1)->Title()->SortMarker(), MouseNone);
    ClickTitle(1);
    Settle();
    EXPECT_EQ(Markers(), (std::vector<TSortMarkerKx>{MouseNone, MouseNone, First, MouseNone}));
    EXPECT_EQ(Sorts, 4);

    // The Ctrl release stays queued until the next message loop; EndSortMarking stands in for it.
    ClickTitle(0, TShiftState{ssCtrl});
    Clock.Advance(2000);
    EXPECT_EQ(Markers(), (std::vector<TSortMarkerKx>{First, MouseNone, MouseNone, MouseNone}));
    EXPECT_EQ(Sorts, 5) << "a Ctrl click sorts at the click";
    EXPECT_TRUE(Grid->SortMarking());
    Grid->EndSortMarking();
    EXPECT_FALSE(Grid->SortMarking());
    EXPECT_EQ(Sorts, 5) << "the Ctrl release of the same gesture does not sort again";

    ClickTitle(0, TShiftState{ssCtrl});
    Clock.Advance(2000);
    EXPECT_EQ(Sorts, 6);
    Column(3)->Title()->SetSortMarker(First);
    Grid->EndSortMarking();
    EXPECT_EQ(Sorts, 7) << "markers changed since the click: the release sorts";
    Grid->EndSortMarking();
    EXPECT_EQ(Sorts, 7) << "no marking, no sorting";
    EXPECT_TRUE(Errors.empty());
}

// A column whose values cannot be compared raises after tracking, timer and capture ended, with
// the markers as they were and nothing sorted.
TEST_F(DBGridMouseSortTest, MouseTitleClickOnANonComparableColumnRaisesWithTheStateCleanedUp) {
    class TNoCompareCenter : public TDBGridKxCenter {
    public:
        bool ColumnValueTypeIsComparable(TCustomDBGridKx*, TColumnKx* Column) override {
            return Column->FieldName() != u"Name";
        }
    };
    TDBGridKxCenter* Shared = Grid->Center();
    TOwnedPtr<TNoCompareCenter> Center(New<TNoCompareCenter>());
    Grid->SetCenter(Center.get());
    ClickTitle(2);
    Settle();
    const std::vector<TSortMarkerKx> Before = Markers();
    ClickTitle(1);
    Settle();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], u"Сортировка по этому полю невозможна");
    EXPECT_EQ(Markers(), Before);
    EXPECT_EQ(Sorts, 1);
    EXPECT_FALSE(Grid->Tracking());
    EXPECT_FALSE(Grid->MouseCapture());
    EXPECT_FALSE(Grid->GridTimer() != nullptr && Grid->GridTimer()->Enabled());
    EXPECT_EQ(Grid->PressedCol(), -1);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    ClickTitle(2);
    Settle();
    EXPECT_EQ(Sorts, 2) << "the grid takes the next click";
    Grid->SetCenter(Shared);
}

// The check-box column Done (grid column of data column 3): a release on the pressed cell steps
// it once; a release elsewhere, the second click of a double click and a column stepped by double
// clicks do not.
TEST_F(DBGridMouseFixture, MouseCheckBoxTogglesOnlyOnAReleaseInThePressedCell) {
    TColumnKx* Done = Column(3);
    Done->SetCheckboxes(true);
    ASSERT_EQ(Done->GetBarType(), ctCheckboxes);
    TField* Field = Table->FieldByName(u"Done");
    const int Row = Grid->TopDataOffset();
    const TPoint Cell = At(3 + Grid->IndicatorOffset(), Row);
    auto Value = [&] { return Field->IsNull() ? -1 : int(Field->AsBoolean()); };
    ASSERT_EQ(Value(), -1);

    Click(Cell);
    Settle();
    const int Once = Value();
    EXPECT_NE(Once, -1) << "a click steps the value";
    Press(Cell);
    Release(At(2 + Grid->IndicatorOffset(), Row));
    Settle();
    EXPECT_EQ(Value(), Once) << "released in another cell";
    Click(Cell);
    Click(Cell);
    Settle();
    EXPECT_NE(Value(), Once) << "a double click steps once";
    const int AfterDouble = Value();
    Click(Cell);
    Settle();
    EXPECT_NE(Value(), AfterDouble);

    Done->SetDblClickNextVal(true);
    const int Before = Value();
    Click(Cell);
    Settle();
    EXPECT_EQ(Value(), Before) << "stepped by double clicks only";
    Click(Cell);
    Click(Cell);
    Settle();
    EXPECT_NE(Value(), Before);
    EXPECT_EQ(CurrentId(), 1);
}

// The mouse fixture with a memo Memo beside the check box Done.
class DBGridMouseMemoFixture : public DBGridMouseFixture {
public:
    void AddFields() override {
        DBGridMouseFixture::AddFields();
        auto* Memo = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
        Memo->SetFieldName(u"Memo");
        Memo->SetBlobType(ftMemo);
    }
};

// Fault: a click on a memo cell shown as a check box without a key list (a box that can show only
// grey) beeped and then stored an empty memo when the record was left, where Space beeps and keeps
// it. Every way of ticking such a box, on a text or a memo, now beeps and keeps the text.
TEST_F(DBGridMouseMemoFixture, EveryTickOfABoxThatCanShowOnlyGreyBeepsAndKeepsTheText) {
    Grid->SetDrawMemoText(true);
    enum TWay { Space, OneClick, DoubleClick };
    struct TCase {
        const char* What;
        int Col; // 1 Name, 4 Memo
        TWay Way;
    };
    const TCase Cases[] = {
        {"Space on a text", 1, Space},      {"a click on a text", 1, OneClick},           {"Space on a memo", 4, Space},
        {"a click on a memo", 4, OneClick}, {"a double click on a memo", 4, DoubleClick},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->First();
        Table->Edit();
        Table->FieldByName(u"Memo")->SetAsString(u"memo 1");
        Table->Post();
        TColumnKx* Box = Column(Case.Col);
        Box->SetCheckboxes(true);
        ASSERT_EQ(Box->GetBarType(), ctCheckboxes);
        const String Held = Box->Field()->AsString();
        Grid->SetFocus();
        Grid->SetSelectedIndex(Case.Col);
        Settle();
        const TPoint Cell = At(Case.Col + Grid->IndicatorOffset(), Grid->TopDataOffset());
        const int Beeps = HeadlessBackend().BeepCount();
        switch (Case.Way) {
        case Space:
            InputKey(VK_SPACE, true);
            InputKey(VK_SPACE, false);
            break;
        case OneClick:
            Click(Cell);
            break;
        case DoubleClick:
            Click(Cell);
            Click(Cell);
            break;
        }
        Settle();
        InputKey(VK_DOWN, true);
        InputKey(VK_DOWN, false);
        Settle();
        EXPECT_GE(HeadlessBackend().BeepCount() - Beeps, 1);
        EXPECT_EQ(Table->State(), dsBrowse);
        Table->First();
        EXPECT_EQ(Utf8(Box->Field()->AsString()), Utf8(Held));
        Box->SetCheckboxes(false);
    }
}

// With extended scrolling the plain wheel scrolls the view and keeps the record; with Shift it
// moves the record, with Ctrl+Shift a page. Without it the wheel moves the record.
TEST_F(DBGridMouseFixture, MouseWheelScrollsOrMovesTheRecord) {
    ASSERT_TRUE(Grid->UseExtendedScrolling());
    const int TopBefore = Grid->VertAxis()->RolStartVisCel();
    Wheel(-120);
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_GT(Grid->VertAxis()->RolStartVisCel(), TopBefore);
    Wheel(-120, TShiftState{ssShift});
    EXPECT_EQ(CurrentId(), 2);
    const int Page = Grid->LastFullVisibleRow() - Grid->VertAxis()->StartVisCel() + 1;
    ASSERT_GT(Page, 1);
    Wheel(-120, TShiftState{ssShift, ssCtrl});
    EXPECT_EQ(CurrentId(), 2 + Page);
    Wheel(120, TShiftState{ssShift, ssCtrl});
    EXPECT_EQ(CurrentId(), 2);
    Wheel(120, TShiftState{ssShift});
    EXPECT_EQ(CurrentId(), 1);

    Grid->Center()->SetUseExtendedScrollingForMemTable(false);
    Wheel(-120);
    EXPECT_EQ(CurrentId(), 2);
    Wheel(120);
    EXPECT_EQ(CurrentId(), 1);
    Grid->Center()->SetUseExtendedScrollingForMemTable(true);
}

// Row selection in the indicator of a multi-select grid, and by dragging over the rows.
TEST_F(DBGridMouseFixture, MouseIndicatorSelectsRowsByShiftCtrlAndDragging) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Application()->ProcessMessages();
    ASSERT_EQ(Grid->IndicatorOffset(), 1);
    const int Top = Grid->TopDataOffset();
    auto Selected = [&] { return Grid->SelectedRows()->Count(); };
    Click(At(0, Top + 1));
    Settle();
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(Selected(), 0) << "a lone row selected by a plain click is released";
    Click(At(0, Top + 1), TShiftState{ssCtrl});
    Settle();
    EXPECT_EQ(Selected(), 1) << "a Ctrl click keeps it";
    Click(At(0, Top + 4), TShiftState{ssShift});
    Settle();
    EXPECT_EQ(CurrentId(), 5);
    EXPECT_EQ(Selected(), 4) << "rows 2 to 5";
    Click(At(0, Top + 2), TShiftState{ssCtrl});
    Settle();
    EXPECT_EQ(Selected(), 3) << "Ctrl toggles row 3 off";
    Click(At(0, Top + 7), TShiftState{ssCtrl});
    Settle();
    EXPECT_EQ(Selected(), 4) << "and row 8 on";

    Click(At(0, Top));
    Settle();
    Press(At(0, Top));
    Move(At(0, Top + 1));
    Move(At(0, Top + 3));
    EXPECT_TRUE(Grid->IndicatorPressed());
    Release(At(0, Top + 3));
    Settle();
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_EQ(Selected(), 4) << "rows 1 to 4 dragged over";
    EXPECT_FALSE(Grid->Tracking());
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
}

// Held below the rows, the selection drag scrolls on the timer and the selection follows; a
// cancel mode then ends the gesture with timer and capture given up.
TEST_F(DBGridMouseFixture, MouseSelectionDragAutoScrollsAndCancelModeEndsIt) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Application()->ProcessMessages();
    const int Top = Grid->TopDataOffset();
    Press(At(0, Top));
    EXPECT_TRUE(Grid->IndicatorPressed());
    EXPECT_TRUE(Grid->MouseCapture());
    Move(TPoint{At(0, Top).X, Grid->ClientHeight() + 30});
    const int Reached = CurrentId();
    EXPECT_GT(Reached, 1);
    for (int I = 0; I < 10; ++I) {
        Clock.Advance(200);
        Application()->ProcessMessages();
    }
    EXPECT_GT(CurrentId(), Reached) << "the timer went on";
    EXPECT_EQ(Grid->SelectedRows()->Count(), CurrentId());
    EXPECT_TRUE(Grid->GridTimer()->Enabled());
    Grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(Grid->Tracking());
    EXPECT_FALSE(Grid->IndicatorPressed());
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    EXPECT_FALSE(Grid->MouseCapture());
    const int Stopped = CurrentId();
    Clock.Advance(1000);
    Application()->ProcessMessages();
    EXPECT_EQ(CurrentId(), Stopped);
    Release(At(0, Top));
}

} // namespace kx::test

namespace kx::test {

// A press on a cell's up-down button reaches the button: it steps at once and repeats on the
// clock until the release; the cell's editor stays closed.
TEST_F(DBGridMouseFixture, MouseUpDownCellButtonStepsOnThePressAndRepeats) {
    TColumnKx* Code = Column(2);
    Code->SetIncrement(2);
    auto* Button = static_cast<TCellButtonKx*>(Code->CellButtons()->Add());
    Button->SetStyle(ebsUpDownKx);
    Button->SetDefaultAction(true);
    // Adding a cell button does not rebuild the cells' boxes by itself.
    Grid->LayoutChanged();
    Application()->ProcessMessages();
    const int GridCol = 2 + Grid->IndicatorOffset();
    const int Row = Grid->TopDataOffset();
    const TRect R = Grid->CalcCellRect(GridCol, Row);
    TPoint Upper{-1, R.Top + 3};
    for (int X = R.Right - 1; X > R.Left; --X) {
        TInCellPlaceBoxKx* Box = Grid->PlaceBoxChildAt(GridCol, Row, Code, X - R.Left, 3);
        if (Box != nullptr && Box->Control() == Button) {
            Upper.X = X;
            break;
        }
    }
    ASSERT_GE(Upper.X, 0) << "the button has a place in the cell";
    auto Value = [&] { return Table->FieldByName(u"Code")->AsInteger(); };
    ASSERT_EQ(Value(), 10);
    Press(Upper);
    EXPECT_EQ(Value(), 12);
    Clock.Advance(400);
    Application()->ProcessMessages();
    EXPECT_EQ(Value(), 14);
    Clock.Advance(100);
    Application()->ProcessMessages();
    EXPECT_EQ(Value(), 16);
    Release(Upper);
    Clock.Advance(1000);
    Application()->ProcessMessages();
    EXPECT_EQ(Value(), 16);
    EXPECT_EQ(Grid->MouseDownInCellPlaceBox(), nullptr);
    EXPECT_FALSE(EditorShown());
}

} // namespace kx::test

namespace kx::test {

// Clicks, double clicks, drags and the wheel on a grid that has nothing to act on change nothing
// and raise nothing.
TEST_F(DBGridMouseFixture, MouseBadSetupsTakeEveryGestureQuietly) {
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    const struct {
        const char* Name;
        std::function<void()> Break;
    } Setups[] = {
        {"closed dataset", [&] { Table->Close(); }},
        {"inactive link", [&] { Source->SetEnabled(false); }},
        {"no columns",
         [&] {
             Grid->Columns()->SetState(csCustomized);
             Grid->Columns()->Clear();
         }},
        {"zero-width columns",
         [&] {
             for (int I = 0; I < Grid->Columns()->Count(); ++I) {
                 Column(I)->SetWidth(0);
             }
         }},
    };
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Grid->SetOptionsKx(Grid->OptionsKx() |
                       TDBGridKxOptions{dghRecordMoving, dghAutoSortMarking, dghDblClickOptimizeColWidth});
    Application()->ProcessMessages();
    const TPoint Points[] = {At(1, 0), At(2, 2), At(0, 3), TPoint{200, 100}, TPoint{5, 5}, TitleEdge(1)};
    for (const auto& S : Setups) {
        SCOPED_TRACE(S.Name);
        S.Break();
        Application()->ProcessMessages();
        for (const TPoint& P : Points) {
            Click(P);
            Click(P);
            Settle();
            Click(P, TShiftState{ssShift});
            Click(P, TShiftState{ssCtrl});
            Settle();
            Press(P);
            Move(TPoint{P.X + 40, P.Y + 40});
            Move(TPoint{P.X + 40, Grid->ClientHeight() + 20});
            Clock.Advance(500);
            Application()->ProcessMessages();
            Release(TPoint{P.X + 40, P.Y + 40});
            Settle();
        }
        Wheel(-120);
        Wheel(120, TShiftState{ssShift, ssCtrl});
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Utf16ToUtf8(Errors[0]));
        EXPECT_EQ(Grid->GridState(), gsNormalKx);
        EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
        EXPECT_FALSE(Grid->Tracking());
        EXPECT_FALSE(Grid->MouseCapture());
        EXPECT_FALSE(Grid->GridTimer()->Enabled());
        Errors.clear();
        Source->SetEnabled(true);
        if (!Table->Active()) {
            Table->Open();
        }
    }
    Application()->OnException = nullptr;
}

// A press whose column exit throws leaves record and column as they were; one whose record refuses
// to be left keeps the record (its column below); either way editor and gesture state are as they
// were, and the next gesture works.
TEST_F(DBGridMouseFixture, MouseAThrowingColumnExitOrWriteLeavesTheStateConsistent) {
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    const int Top = Grid->TopDataOffset();
    Click(At(1 + Grid->IndicatorOffset(), Top));
    Settle();
    bool Throw = true;
    Grid->OnColExit = [&](TObject*) {
        if (Throw) {
            throw Exception(u"exit refused");
        }
    };
    Click(At(2 + Grid->IndicatorOffset(), Top + 2));
    Settle();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Grid->Col(), 1 + Grid->IndicatorOffset());
    Throw = false;

    Table->BeforePost = [](TDataSet*) { throw Exception(u"post refused"); };
    const int Id = CurrentId();
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"Changed");
    Click(At(1 + Grid->IndicatorOffset(), Top + 5));
    Settle();
    EXPECT_EQ(Errors.size(), 2u);
    EXPECT_EQ(CurrentId(), Id) << "the post failed: the record stays";
    Table->BeforePost = nullptr;
    Table->Cancel();
    for (int Step = 0; Step < 2; ++Step) {
        EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
        EXPECT_FALSE(Grid->Tracking());
        EXPECT_FALSE(Grid->MouseCapture());
        EXPECT_FALSE(Grid->GridTimer()->Enabled());
        EXPECT_FALSE(EditorShown());
        Click(At(2 + Grid->IndicatorOffset(), Top + 4));
        Settle();
    }
    EXPECT_EQ(CurrentId(), 5);
    EXPECT_EQ(Grid->Col(), 2 + Grid->IndicatorOffset());
    Application()->OnException = nullptr;
}

// Regression: the dataset's own MoveBy posts (or drops) the record being edited before it moves,
// even when it moves by no rows, and the grid handed it every move: a press on the current row
// posted a new record before anything could be typed into it (a rule of its table refused it with
// its message at once), and Esc could no longer drop it. Every gesture that stays on the record,
// by no rows or towards the end the cursor stands at, leaves it being edited.
struct MouseStayCase {
    const char* Name;
    bool AtTop; // the first row is being edited; else a new record appended at the end
    std::function<void(DBGridMouseFixture&)> Act;
};

void PrintTo(const MouseStayCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

void MouseKey(Word Key, TShiftState Shift = {}) {
    if (Shift.Contains(ssCtrl)) {
        InputKey(VK_CONTROL, true);
    }
    InputKey(Key, true);
    InputKey(Key, false);
    if (Shift.Contains(ssCtrl)) {
        InputKey(VK_CONTROL, false);
    }
    Application()->ProcessMessages();
}

void MouseWheelWithoutExtendedScrolling(DBGridMouseFixture& F, int Delta) {
    F.Grid->Center()->SetUseExtendedScrollingForMemTable(false);
    F.Wheel(Delta);
    F.Grid->Center()->SetUseExtendedScrollingForMemTable(true);
}

const MouseStayCase MouseStayCases[] = {
    {"PressOnAnotherCellOfTheRow", false,
     [](DBGridMouseFixture& F) { F.Click(F.At(F.Grid->Col() + 1, F.Grid->Row())); }},
    {"PressOnTheCurrentCell", false, [](DBGridMouseFixture& F) { F.Click(F.At(F.Grid->Col(), F.Grid->Row())); }},
    {"PressOnTheIndicatorOfTheRow", false, [](DBGridMouseFixture& F) { F.Click(F.At(0, F.Grid->Row())); }},
    {"TitleClick", false, [](DBGridMouseFixture& F) { F.ClickTitle(1); }},
    {"WheelDownAtTheEnd", false, [](DBGridMouseFixture& F) { MouseWheelWithoutExtendedScrolling(F, -120); }},
    {"ShiftWheelDownAtTheEnd", false, [](DBGridMouseFixture& F) { F.Wheel(-120, TShiftState{ssShift}); }},
    {"DownAtTheEnd", false, [](DBGridMouseFixture&) { MouseKey(VK_DOWN); }},
    {"PageDownAtTheEnd", false, [](DBGridMouseFixture&) { MouseKey(VK_NEXT); }},
    {"CtrlDownInTheRowsShown", false, [](DBGridMouseFixture&) { MouseKey(VK_DOWN, TShiftState{ssCtrl}); }},
    {"CtrlEndAtTheEnd", false, [](DBGridMouseFixture&) { MouseKey(VK_END, TShiftState{ssCtrl}); }},
    {"PressOnAnotherCellOfTheFirstRow", true,
     [](DBGridMouseFixture& F) { F.Click(F.At(F.Grid->Col() + 1, F.Grid->Row())); }},
    {"WheelUpAtTheTop", true, [](DBGridMouseFixture& F) { MouseWheelWithoutExtendedScrolling(F, 120); }},
    {"ShiftWheelUpAtTheTop", true, [](DBGridMouseFixture& F) { F.Wheel(120, TShiftState{ssShift}); }},
    {"UpAtTheTop", true, [](DBGridMouseFixture&) { MouseKey(VK_UP); }},
    {"PageUpAtTheTop", true, [](DBGridMouseFixture&) { MouseKey(VK_PRIOR); }},
    {"CtrlUpInTheRowsShown", true, [](DBGridMouseFixture&) { MouseKey(VK_UP, TShiftState{ssCtrl}); }},
    {"CtrlHomeAtTheTop", true, [](DBGridMouseFixture&) { MouseKey(VK_HOME, TShiftState{ssCtrl}); }},
};

class DBGridMouseStayTest : public DBGridMouseFixture, public ::testing::WithParamInterface<MouseStayCase> {};

TEST_P(DBGridMouseStayTest, MouseAGestureThatStaysOnTheRecordLeavesItBeingEdited) {
    const MouseStayCase& C = GetParam();
    // The editor's grids: rows are neither appended nor inserted by the grid.
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopUpdateKx});
    int Posts = 0;
    int Cancels = 0;
    Table->BeforePost = [&](TDataSet*) { ++Posts; };
    Table->BeforeCancel = [&](TDataSet*) { ++Cancels; };
    Grid->SetFocus();
    if (C.AtTop) {
        // Reached by moving, so the dataset has not met its first record's edge yet.
        Table->Last();
        Table->First();
        Table->Next();
        Table->Prior();
        Table->Edit();
    } else {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(21);
    }
    Table->FieldByName(u"Name")->SetAsString(u"typed");
    Application()->ProcessMessages();
    const TDataSetState State = Table->State();
    C.Act(*this);
    Settle();
    EXPECT_EQ(Table->State(), State);
    EXPECT_EQ(Posts, 0);
    EXPECT_EQ(Cancels, 0);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"typed");
    EXPECT_EQ(CurrentId(), C.AtTop ? 1 : 21);
    EXPECT_EQ(Table->RecordCount(), 20);
    Table->BeforePost = nullptr;
    Table->BeforeCancel = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Gestures, DBGridMouseStayTest, ::testing::ValuesIn(MouseStayCases),
                         [](const ::testing::TestParamInfo<MouseStayCase>& I) { return std::string(I.param.Name); });

// A press on another row that the record being edited refuses to leave (a rule of its table raises
// in the post) keeps the record and still takes the pressed column, so what is typed next goes into
// the column the press pointed at, where the grid shows the current cell, and never into the column
// current before the press.
TEST_F(DBGridMouseFixture, MouseARefusedPressKeepsTheRecordAndTakesItsColumn) {
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    const int Top = Grid->TopDataOffset();
    Click(At(Grid->IndicatorOffset(), Top + 2)); // Id of the third record
    Settle();
    Table->Edit();
    Table->FieldByName(u"Code")->SetAsInteger(5);
    Table->BeforePost = [](TDataSet*) { throw Exception(u"post refused"); };
    Click(At(1 + Grid->IndicatorOffset(), Top + 6)); // Name of another record
    Settle();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors.front(), u"post refused");
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    EXPECT_EQ(Grid->Row(), Top + 2);
    InputChar(u'Q');
    Application()->ProcessMessages();
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Grid->InplaceEditor()->BoundsRect().Left, Grid->CellRect(Grid->Col(), Grid->Row()).Left);
    MouseKey(VK_RETURN);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Q");
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 3);
    Table->BeforePost = nullptr;
    Table->Cancel();
    Application()->OnException = nullptr;
}

// Done is false for odd Ids and Null for even ones (two groups when grouped by it); the table ends
// on its first record.
void MarkTheOddIdsDone(TMemTableKx* Table) {
    TField* Done = Table->FieldByName(u"Done");
    for (Table->First(); !Table->Eof(); Table->Next()) {
        Table->Edit();
        if (Table->FieldByName(u"Id")->AsInteger() % 2 == 1) {
            Done->SetAsBoolean(false);
        } else {
            Done->Clear();
        }
        Table->Post();
    }
    Table->First();
}

// A data cell among the first Rows rows, for a press: the row is picked first, then the column, in
// statements of their own, so every compiler takes the same walk from a seed.
template <class TPick> TGridCoord PickCell(TPick& Pick, TCustomDBGridKx* Grid, int Rows) {
    const int Row = Grid->TopDataOffset() + Pick(Rows);
    const int Col = Pick(Grid->Columns()->Count()) + Grid->IndicatorOffset();
    return TGridCoord{Col, Row};
}

// The table's next scroll sets Filter when one is given, else sorts by Sort; once, telling Changed.
void SortOrFilterOnTheNextScroll(TMemTableKx* Table, const char16_t* Sort, const char16_t* Filter, bool& Changed) {
    Table->AfterScroll = [Table, Sort, Filter, &Changed](TDataSet*) {
        if (Changed) {
            return;
        }
        Changed = true;
        if (*Filter != 0) {
            Table->SetFilter(Filter);
            Table->SetFiltered(true);
        } else {
            Table->SetSortOrder(Sort);
        }
    };
}

// A grouped grid shows the table's record: its current group node is the record's, or the group
// row standing for it, on the grid's current row.
void ExpectGroupNodeOnTheTablesRecord(TCustomDBGridKx* Grid, const std::string& At = {}) {
    TGridGroupDataTreeKx* Tree = Grid->DataGrouping()->GroupDataTree();
    TGroupDataTreeNodeKx* Node = Grid->CurGroupDataNode();
    ASSERT_NE(Node, nullptr) << At << ": no current group node";
    TGroupDataTreeNodeKx* Rec = GroupRowRecordNode(Tree, Node);
    ASSERT_NE(Rec, nullptr) << At;
    EXPECT_EQ(Rec->DataSetRecordViewNo(), Grid->IntMemTable()->CurrentViewRow()) << At;
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Tree->IndexOfVisibleNode(Node)) << At;
}

// A click whose AfterScroll handler sorts or filters the table: the press moved the record, the view
// changed under it, and the press then went on with the cell it had worked out before the move (an
// error box: the cell outside the axis, or outside the visible place boxes). Now the press ends on
// the record the table stands on (the clicked one after a sort), the grid shows that record as
// current (grouped: its group node is current), and no other record takes the press (a check box column steps no other
// record's value).
TEST_F(DBGridMouseFixture, MouseAClickWhoseScrollHandlerSortsOrFiltersStaysOnTheClickedRecord) {
    struct TCase {
        const char* What;
        bool Grouped;
        const char16_t* Sort;   // set by the handler
        const char16_t* Filter; // set by the handler, when not empty
        int DataRow;            // the row clicked
        int DataCol;
    };
    const TCase Cases[] = {
        {"flat, sort", false, u"Id DESC", u"", 9, 1},
        {"flat, sort, in the check box column", false, u"Id DESC", u"", 9, 3},
        {"flat, sort, the last row shown", false, u"Code DESC", u"", 11, 1},
        {"flat, filter", false, u"", u"Id > 8 AND Id < 12", 9, 1},
        {"flat, filter, in the check box column", false, u"", u"Id > 8 AND Id < 12", 9, 3},
        {"grouped, sort", true, u"Id DESC", u"", 9, 1},
        {"grouped, sort, in the check box column", true, u"Id DESC", u"", 7, 3},
        {"grouped, sort, the last row shown", true, u"Code DESC", u"", 12, 1},
        {"grouped, filter", true, u"", u"Id > 8 AND Id < 12", 9, 1},
    };
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    TScopeExit Reset([this] {
        Application()->OnException = nullptr;
        Table->AfterScroll = nullptr;
    });
    Column(3)->SetCheckboxes(true);
    TField* Done = Table->FieldByName(u"Done");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Errors.clear();
        Grid->DataGrouping()->SetActive(false);
        Table->SetFiltered(false);
        Table->SetSortOrder(u"");
        MarkTheOddIdsDone(Table);
        TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
        if (Case.Grouped && Groups->GroupLevels()->Count() == 0) {
            static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())->SetColumn(Column(3));
            Groups->SetDefaultStateExpanded(true);
        }
        Groups->SetActive(Case.Grouped);
        Application()->ProcessMessages();
        Settle();
        const int Row = Grid->TopDataOffset() + Case.DataRow;
        ASSERT_LE(Grid->CalcCellRect(0, Row).Bottom, Grid->ClientHeight()) << "the clicked row is shown";
        // The record shown on the clicked row, and every record's Done.
        Click(At(1 + Grid->IndicatorOffset(), Row));
        Settle();
        ASSERT_EQ(Grid->Row(), Row);
        const int Clicked = CurrentId();
        // The table waits on the second record: grouped, the first shows on the last row.
        Table->First();
        Table->Next();
        Application()->ProcessMessages();
        ASSERT_NE(Grid->Row(), Row);
        std::vector<int> DoneBefore;
        auto DoneValues = [&] {
            std::vector<int> Values(21, -2);
            const TBookmark Mark = Table->GetBookmark();
            Table->DisableControls();
            for (Table->First(); !Table->Eof(); Table->Next()) {
                Values[static_cast<size_t>(CurrentId())] = Done->IsNull() ? -1 : int(Done->AsBoolean());
            }
            Table->GotoBookmark(Mark);
            Table->EnableControls();
            return Values;
        };
        DoneBefore = DoneValues();
        bool Changed = false;
        SortOrFilterOnTheNextScroll(Table, Case.Sort, Case.Filter, Changed);
        Click(At(Case.DataCol + Grid->IndicatorOffset(), Row));
        Settle();
        Table->AfterScroll = nullptr;
        EXPECT_TRUE(Changed);
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? std::string() : Utf8(Errors.front()));
        if (*Case.Filter == 0) {
            EXPECT_EQ(CurrentId(), Clicked);
        }
        if (!Case.Grouped) {
            EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Table->RecNo() - 1) << "the grid shows the table's record";
        } else {
            ExpectGroupNodeOnTheTablesRecord(Grid);
        }
        EXPECT_EQ(Grid->SelectedIndex(), Case.DataCol);
        Table->SetFiltered(false);
        std::vector<int> DoneAfter = DoneValues();
        DoneAfter[static_cast<size_t>(Clicked)] = DoneBefore[static_cast<size_t>(Clicked)];
        EXPECT_EQ(DoneAfter, DoneBefore) << "no other record's value stepped";
    }
}

// A move in a grouped grid, given as a call, a click or the Down key, whose AfterScroll handler
// sorts or filters the table: the table ends on the record moved to after a sort, and where the
// filter puts it (its first record) after a filter; the grid's current group node is the record's
// and stands on the grid's current row, and the next move goes on from there. The grid used to pull
// the table onto the record now shown where the moved-to one stood before the sort, and lost its
// node after a filter.
TEST_F(DBGridMouseFixture, GroupedMoveWhoseScrollHandlerSortsOrFiltersEndsOnTheRecordMovedTo) {
    enum TWay { wMoveBy, wClick, wDown };
    struct TCase {
        const char* What;
        TWay Way;
        const char16_t* Sort;   // set by the handler
        const char16_t* Filter; // set by the handler, when not empty
        int Target;             // the Id moved to
        int Ends;               // the Id current afterwards
        int Next;               // the Id one move further on
    };
    // Grouped by Done: Null (the even Ids) before false (the odd ones).
    const TCase Cases[] = {
        {"MoveBy, sort", wMoveBy, u"Id DESC", u"", 16, 16, 14},
        {"click, sort", wClick, u"Id DESC", u"", 16, 16, 14},
        {"Down, sort", wDown, u"Id DESC", u"", 16, 16, 14},
        {"MoveBy, filter", wMoveBy, u"", u"Id > 8 AND Id < 14", 10, 9, 11},
        {"click, filter", wClick, u"", u"Id > 8 AND Id < 14", 10, 9, 11},
        {"Down, filter", wDown, u"", u"Id > 8 AND Id < 14", 10, 9, 11},
        {"MoveBy, filter leaving the record out", wMoveBy, u"", u"Id > 8 AND Id < 14", 16, 9, 11},
    };
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    TScopeExit Reset([this] {
        Application()->OnException = nullptr;
        Table->AfterScroll = nullptr;
    });
    TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
    static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())->SetColumn(Column(3));
    Groups->SetDefaultStateExpanded(true);
    TGridGroupDataTreeKx* Tree = Groups->GroupDataTree();
    // The node showing the record of Id, -1 when none does.
    auto IndexOfId = [&](int Id) {
        for (int I = 0; I < Tree->FlatVisibleCount(); ++I) {
            TGroupDataTreeNodeKx* Node = Tree->GetFlatVisibleItem(I);
            if (Node->NodeType() == dntDataSetRecordKx) {
                const TBookmark Mark = Table->GetBookmark();
                Table->DisableControls();
                Table->SetRecNo(Node->DataSetRecordViewNo() + 1);
                const bool Found = CurrentId() == Id;
                Table->GotoBookmark(Mark);
                Table->EnableControls();
                if (Found) {
                    return I;
                }
            }
        }
        return -1;
    };
    auto ExpectOn = [&](int Id) {
        EXPECT_EQ(CurrentId(), Id);
        ExpectGroupNodeOnTheTablesRecord(Grid);
        if (Grid->CurGroupDataNode() != nullptr) {
            EXPECT_EQ(Grid->CurGroupDataNode()->NodeType(), dntDataSetRecordKx);
        }
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Errors.clear();
        Groups->SetActive(false);
        Table->SetFiltered(false);
        Table->SetSortOrder(u"");
        MarkTheOddIdsDone(Table);
        Groups->SetActive(true);
        Application()->ProcessMessages();
        Settle();
        const int Target = IndexOfId(Case.Target);
        ASSERT_GT(Target, 0);
        if (Case.Way == wDown) {
            Grid->SetCurGroupDataNode(Tree->GetFlatVisibleItem(Target - 1), true);
        }
        Settle();
        bool Changed = false;
        SortOrFilterOnTheNextScroll(Table, Case.Sort, Case.Filter, Changed);
        switch (Case.Way) {
        case wMoveBy:
            Grid->MoveBy(Target - Tree->IndexOfVisibleNode(Grid->CurGroupDataNode()));
            break;
        case wClick:
            Click(At(1 + Grid->IndicatorOffset(), Grid->TopDataOffset() + Target));
            break;
        case wDown:
            MouseKey(VK_DOWN);
            break;
        }
        Settle();
        EXPECT_TRUE(Changed);
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? std::string() : Utf8(Errors.front()));
        ExpectOn(Case.Ends);
        Grid->MoveBy(1);
        ExpectOn(Case.Next);
        Table->AfterScroll = nullptr;
    }
}

// A press on a group row while a record whose ticked check box moves it to another group is being
// edited: the press made the group row current, then moved the table onto the group's first
// record, which posted the ticked record first. The tree was built again around the record still
// current, and the grid, keeping to a group row, took the group the ticked record had moved into;
// the table then went on to the pressed group's record, so the grid's current row stood on
// another group than the table's record. Now the pressed group row is current and the table on its
// first record, with the ticked value stored.
TEST_F(DBGridMouseFixture, APressOnAGroupRowPostingARecordIntoAnotherGroupLeavesGridAndTableTogether) {
    struct TCase {
        const char* What;
        int Ticked; // the Id whose check box is ticked
    };
    // Grouped by Done: Null (the even Ids) before false (the odd ones); the Null group is pressed.
    const TCase Cases[] = {
        {"a record of another group", 3},
        {"a record of the pressed group, not its first", 4},
    };
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    TScopeExit Reset([] { Application()->OnException = nullptr; });
    Column(3)->SetCheckboxes(true);
    TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
    static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())->SetColumn(Column(3));
    Groups->SetDefaultStateExpanded(true);
    TGridGroupDataTreeKx* Tree = Groups->GroupDataTree();
    // Every row in view, so no scroll moves the rows pressed.
    Form->SetBounds(20, 20, 400, 600);
    Grid->SetBounds(0, 0, 360, 560);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Errors.clear();
        Groups->SetActive(false);
        MarkTheOddIdsDone(Table);
        Groups->SetActive(true);
        Grid->SetFocus();
        Application()->ProcessMessages();
        Settle();
        ASSERT_TRUE(Table->Locate(u"Id", Case.Ticked, {}));
        Application()->ProcessMessages();
        const int TickedRow = Grid->Row();
        ClickAt(3, TickedRow - Grid->TopDataOffset());
        Settle();
        ASSERT_EQ(Table->State(), dsEdit);
        ASSERT_TRUE(Table->FieldByName(u"Done")->AsBoolean());
        ASSERT_EQ(Tree->GetFlatVisibleItem(0)->NodeType(), dntDataGroupKx);
        ClickAt(1, 0);
        Settle();
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? std::string() : Utf8(Errors.front()));
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(CurrentId(), 2);
        ExpectGroupNodeOnTheTablesRecord(Grid);
        EXPECT_EQ(Grid->CurGroupDataNode(), Tree->GetFlatVisibleItem(0)) << "the pressed group row is current";
        ASSERT_TRUE(Table->Locate(u"Id", Case.Ticked, {}));
        EXPECT_TRUE(Table->FieldByName(u"Done")->AsBoolean());
    }
}

// A random walk of clicks on data cells (check boxes among them), in a flat and a grouped grid, with
// an AfterScroll handler that now and then sorts the table, filters it or drops the filter: after
// every step no error box came up and the grid's rows are the view's.
TEST_F(DBGridMouseFixture, MouseClicksWhoseScrollHandlerChangesTheViewLeaveTheGridWhole) {
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    TScopeExit Reset([this] {
        Application()->OnException = nullptr;
        Table->AfterScroll = nullptr;
    });
    Column(3)->SetCheckboxes(true);
    TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
    static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())->SetColumn(Column(3));
    Groups->SetDefaultStateExpanded(true);
    std::mt19937 Rng(108);
    auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
    bool InHandler = false;
    Table->AfterScroll = [&](TDataSet*) {
        if (InHandler || Pick(3) != 0) {
            return;
        }
        InHandler = true;
        TScopeExit Out([&] { InHandler = false; });
        const char16_t* Orders[] = {u"", u"Id DESC", u"Code", u"Name DESC"};
        const char16_t* Filters[] = {u"Id > 8 AND Id < 12", u"Id < 15", u"Code > 60"};
        switch (Pick(3)) {
        case 0:
            Table->SetSortOrder(Orders[Pick(4)]);
            break;
        case 1:
            Table->SetFilter(Filters[Pick(3)]);
            Table->SetFiltered(true);
            break;
        default:
            Table->SetFiltered(false);
            break;
        }
    };
    for (const unsigned Seed : PropertySeedsOr({108u})) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        Rng.seed(Seed);
        for (const bool Grouped : {false, true}) {
            SCOPED_TRACE(Grouped ? "grouped" : "flat");
            Groups->SetActive(Grouped);
            Application()->ProcessMessages();
            for (int Step = 0; Step < PropertyStepsOr(150) && !HasFailure(); ++Step) {
                const int Shown = Grouped ? Groups->GroupDataTree()->FlatVisibleCount() : Table->RecordCount();
                const int Rows = std::min(Shown, 10);
                if (Rows > 0) {
                    const TGridCoord Cell = PickCell(Pick, Grid, Rows);
                    Click(At(Cell.X, Cell.Y));
                } else {
                    Table->SetFiltered(false);
                }
                Settle();
                const std::string At = "step " + std::to_string(Step);
                ASSERT_TRUE(Errors.empty()) << At << ": " << Utf8(Errors.front());
                const int View = Grouped ? Groups->GroupDataTree()->FlatVisibleCount() : Table->RecordCount();
                EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + std::max(View, 1)) << At;
                if (!Grouped && View > 0) {
                    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Table->RecNo() - 1) << At;
                } else if (View > 0) {
                    ExpectGroupNodeOnTheTablesRecord(Grid, At);
                }
            }
        }
    }
}

// A value typed into a cell and left in its editor survives what comes next: posted, kept in the
// editor, or refused with a message. Tracks the values typed and reads the stored records without
// moving the table. The records tracked are those the table held at the start, known by their
// objects: a record the grid appended may have been given the Id of one of them.
class HeldEditWalk {
public:
    explicit HeldEditWalk(DBGridMouseFixture& F) : F(F) {
        TRecordsListKx* List = F.Table->MemTableData()->RecordsList();
        for (int I = 0; I < List->Count(); ++I) {
            TMemoryRecordKx* Rec = List->GetRec(I);
            const Variant Id = Rec->GetDataValue(0, dvvValueKx);
            if (Id.IsNull()) {
                continue;
            }
            Tracked[Rec] = Id.AsInteger();
            std::array<String, 2>& Values = Expected[Id.AsInteger()];
            for (size_t Slot = 0; Slot < 2; ++Slot) {
                Values[Slot] = VarToStr(Rec->GetDataValue(FieldIndexes[Slot], dvvValueKx));
            }
        }
    }
    // Types Value over the current cell's text, its editor left open; answers whether the editor
    // holds it (a record must be current and the column editable). A value the table refuses to
    // store comes with the message that refuses it: every write then says it and leaves it in the
    // editor, its record unchanged, until another value is typed over it.
    bool Type(const String& Value, const std::string& Refusal = {}) {
        TField* Field = F.Grid->SelectedField();
        // The values of a row the grid appended are not tracked; keys go where the focus is, the
        // find box say.
        const bool EditorFocused = F.EditorShown() && F.Grid->InplaceEditor()->Focused();
        if (Field == nullptr || !(F.Grid->Focused() || EditorFocused) || F.Table->IsEmpty() ||
            Tracked.count(F.Table->CurrentRecordObject()) == 0) {
            return false;
        }
        const int Id = Tracked.at(F.Table->CurrentRecordObject());
        const int Slot = SlotOf(Field);
        if (Slot < 0) {
            return false;
        }
        if (!F.EditorShown()) {
            MouseKey(VK_F2);
        }
        if (!F.EditorShown() && KeysSay) {
            // Keys the grid cannot act on beep; typed into a cell that shows no editor they either
            // bring it up with what was typed or beep.
            const int Beeps = HeadlessBackend().BeepCount();
            for (const Char C : Value) {
                InputChar(C);
            }
            Application()->ProcessMessages();
            if (!F.EditorShown() && HeadlessBackend().BeepCount() == Beeps) {
                Silent = "'" + Utf8(Value) + "' typed into record " + std::to_string(F.CurrentId()) +
                         " went nowhere, without a beep";
            }
            if (!EditorHolds(Value)) {
                return false;
            }
            Hold(Id, Slot, Value, Refusal);
            return true;
        }
        if (!F.EditorShown()) {
            return false;
        }
        F.Grid->InplaceEditor()->SelectAll();
        const int Beeps = HeadlessBackend().BeepCount();
        for (const Char C : Value) {
            InputChar(C);
        }
        Application()->ProcessMessages();
        if (!EditorHolds(Value)) {
            if (KeysSay && HeadlessBackend().BeepCount() == Beeps) {
                Silent = "'" + Utf8(Value) + "' typed into the editor of record " + std::to_string(F.CurrentId()) +
                         " went nowhere, without a beep";
            }
            return false;
        }
        Hold(Id, Slot, Value, Refusal);
        return true;
    }
    // The editor shows Value typed into the record being edited. Keys the grid refused (with a
    // beep) leave the editor as it was, which may be the same text, with the record unedited.
    bool EditorHolds(const String& Value) {
        const TDataSetState State = F.Table->State();
        return F.EditorShown() && F.Grid->InplaceEditor()->Text() == Value && (State == dsEdit || State == dsInsert);
    }
    // Whether a refused value is in the editor.
    bool Refused() const { return Held.has_value(); }
    // Types the record's own value over a refused one, as a user told of the refusal may.
    void Mend() {
        if (Held) {
            const THeld Was = *Held;
            ASSERT_TRUE(Type(Expected[Was.Id][static_cast<size_t>(Was.Slot)])) << "the refused value's editor is gone";
        }
    }
    // What came in a step: nothing, or while a refused value is in the editor its refusal once,
    // and surely so when the step Left its cell (a press elsewhere on the grid or its add-ons).
    // Empty when that holds, else what came beyond it.
    std::string Unsaid(const std::vector<std::string>& Messages, bool Left) const {
        if (Held && Left && Messages.empty()) {
            return "the refusal of '" + Utf8(Held->Value) + "' went unsaid";
        }
        if (Messages.empty() || (Held && Messages.size() == 1 && Messages.front() == Held->Refusal)) {
            return {};
        }
        if (Held && Messages.front() == Held->Refusal) {
            return "the refusal of '" + Utf8(Held->Value) + "' said " + std::to_string(Messages.size()) + " times";
        }
        return Messages.front();
    }
    // Every record holds what was typed into it last: stored, in the record being edited, or in
    // the editor of its cell. Empty when all do, else what differs.
    std::string Check() {
        if (!Silent.empty()) {
            return Silent;
        }
        if (Held) {
            TField* Field = F.Grid->SelectedField();
            // Its editor is hidden only while its row is out of view.
            const TRect R = F.Grid->CalcCellRect(F.Grid->Col(), F.Grid->Row());
            const bool InView = R.Bottom > R.Top && R.Bottom <= F.Grid->ClientHeight();
            if (!(F.EditorShown() || (EditorBound() && !InView)) || F.Table->IsEmpty() || F.CurrentId() != Held->Id ||
                Field == nullptr || SlotOf(Field) != Held->Slot || F.Grid->InplaceEditor()->Text() != Held->Value) {
                return "'" + Utf8(Held->Value) + "', refused for record " + std::to_string(Held->Id) +
                       ", left its editor" + Describe();
            }
        }
        TRecordsListKx* List = F.Table->MemTableData()->RecordsList();
        size_t Known = 0;
        for (int I = 0; I < List->Count(); ++I) {
            TMemoryRecordKx* Rec = List->GetRec(I);
            const auto Found = Tracked.find(Rec);
            // A record the grid appended is none of the tracked ones.
            if (Found == Tracked.end()) {
                continue;
            }
            ++Known;
            const int Id = Found->second;
            const String StoredId = VarToStr(Rec->GetDataValue(0, dvvValueKx));
            if (StoredId != IntToStr(Id)) {
                return "record " + std::to_string(Id) + " Id: holds '" + Utf8(StoredId) + "'" + Describe();
            }
            for (size_t Slot = 0; Slot < 2; ++Slot) {
                const String& Want = Expected[Id][Slot];
                const String Stored = VarToStr(Rec->GetDataValue(FieldIndexes[Slot], dvvValueKx));
                if (Stored != Want && !Pending(Rec, Slot, Want)) {
                    return "record " + std::to_string(Id) + " " + Utf8(FieldNames[Slot]) + ": typed '" + Utf8(Want) +
                           "', holds '" + Utf8(Stored) + "'" + Describe();
                }
            }
        }
        if (Known != Expected.size()) {
            return "the table holds " + std::to_string(Known) + " of its " + std::to_string(Expected.size()) +
                   " records";
        }
        return {};
    }

private:
    struct THeld {
        int Id;
        int Slot;
        String Value;
        std::string Refusal;
    };
    void Hold(int Id, int Slot, const String& Value, const std::string& Refusal) {
        if (Refusal.empty()) {
            Expected[Id][static_cast<size_t>(Slot)] = Value;
            Held.reset();
        } else {
            // What the editor held before is typed over: the record keeps what was written to it.
            Expected[Id][static_cast<size_t>(Slot)] = F.Table->FieldByName(FieldNames[Slot])->AsString();
            Held = THeld{Id, Slot, Value, Refusal};
        }
    }
    static constexpr const char16_t* FieldNames[] = {u"Name", u"Code"};
    static constexpr int FieldIndexes[] = {1, 2};
    static int SlotOf(TField* Field) {
        for (int Slot = 0; Slot < 2; ++Slot) {
            if (Field->FieldName() == FieldNames[Slot]) {
                return Slot;
            }
        }
        return -1;
    }
    bool Pending(TMemoryRecordKx* Rec, size_t Slot, const String& Want) {
        if (F.Table->IsEmpty() || F.Table->CurrentRecordObject() != Rec) {
            return false;
        }
        TField* Field = F.Table->FieldByName(FieldNames[Slot]);
        if (F.Table->State() == dsEdit && Field->AsString() == Want) {
            return true;
        }
        return EditorBound() && F.Grid->SelectedField() == Field && F.Grid->InplaceEditor()->Text() == Want;
    }
    // An editor whose row was scrolled out of view is hidden but still bound to its cell.
    bool EditorBound() {
        const TGridCoord Cell = F.Grid->InplaceCell();
        return F.Grid->InplaceEditor() != nullptr &&
               (F.EditorShown() || (Cell.X == F.Grid->Col() && Cell.Y == F.Grid->Row()));
    }
    std::string Describe() {
        std::string Text = "; the table ";
        Text += F.Table->State() == dsEdit ? "edits" : "browses";
        if (!F.Table->IsEmpty()) {
            Text += " record " + std::to_string(F.CurrentId());
        }
        if (F.EditorShown()) {
            Text += ", the editor holds '" + Utf8(F.Grid->InplaceEditor()->Text()) + "'";
        } else if (Held) {
            Text += ", no editor shown";
        }
        return Text;
    }

public:
    // Keys that go nowhere are a fault the check reports.
    bool KeysSay = false;

private:
    DBGridMouseFixture& F;
    std::map<const TMemoryRecordKx*, int> Tracked; // the Id each record held at the start
    std::map<int, std::array<String, 2>> Expected;
    std::string Silent;
    std::optional<THeld> Held; // the refused value in the editor
};

struct THeldEditSetup {
    const char* What;
    int GroupedBy;        // the column grouped by; -1: flat
    bool AutoHeights;     // automatic row heights over a narrow word-wrapped Name, and the detail panel
    bool Appends = false; // Tab and Down from the last row append a record, as the grid's default allows
    // The search panel (filtering as one types when FindFilters), the filter row, the group-by panel
    // and a footer row are shown, and the walk presses and types on them too; in an empty view it
    // presses on the empty row and gives Del, Backspace, a digit, Ins or Ctrl+Del.
    bool AddOns = false;
    bool FindFilters = false;
    // Now and then a value the table refuses to store is typed: a Name with '!', a Code over 9999.
    bool Refusals = false;
};

// Drags the title of data column DataCol into the group-by panel, or the first box of that panel
// down onto the titles.
void DragIntoOrOutOfTheGroupPanel(DBGridMouseFixture& F, int DataCol, bool Out) {
    TDBGridKxDataGroupsKx* Groups = F.Grid->DataGrouping();
    const int StripY = Groups->Top() + 4;
    TPoint From = F.TitleAt(DataCol);
    TPoint To{20, StripY};
    if (Out) {
        const TRect R = Groups->GetActiveGroupLevels(0)->GroupPanelRect;
        From = TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2 + Groups->Top()};
        To = F.TitleAt(DataCol);
        To.X = F.Grid->CalcCellRect(DataCol + F.Grid->IndicatorOffset(), 0).Left + 2;
    }
    F.Press(From);
    F.Move(TPoint{From.X + 6, From.Y});
    F.Move(TPoint{To.X, To.Y + 1});
    F.Move(To);
    F.Release(To);
}

// Whether a press at P falls on the grid itself (a cell, a title, empty space) other than the
// current cell: the grid then leaves that cell, or takes the press while it is edited.
bool PressLeavesTheCell(TCustomDBGridKx* Grid, const TPoint& P) {
    if (P.X < 0 || P.Y < 0 || P.X >= Grid->ClientWidth() || P.Y >= Grid->ClientHeight() ||
        Grid->ControlAtPos(P, true, true) != nullptr) {
        return false;
    }
    const TGridCoord Cell = Grid->MouseCoord(P.X, P.Y);
    return Cell.X != Grid->Col() || Cell.Y != Grid->Row();
}

// A move over the grid's add-ons, or in an empty view a key on the empty row. Answers what was
// done, and in Left whether it pressed somewhere other than the current cell. While a refused value
// is in the cell's editor, the user types into the find box or a filter cell only if the press took
// the focus there.
template <typename TPick> std::string WalkOverTheAddOns(DBGridMouseFixture& F, TPick& Pick, bool Refused, bool& Left) {
    TTestDBGridKx* Grid = F.Grid;
    auto TypeText = [](const String& Text) {
        for (const Char C : Text) {
            InputChar(C);
        }
        Application()->ProcessMessages();
    };
    if (F.Table->IsEmpty()) {
        // The empty row's cell of Name or Code, wherever a drag out of the group-by panel moved it.
        // A column dropped into the panel is hidden, and a press where its cell was lands on the
        // next one: a digit typed into Id gives the new record the Id of a tracked one.
        const int DataCol = Grid->GetFieldColumns(Pick(2) == 0 ? u"Name" : u"Code")->Index();
        F.Click(F.At(DataCol + Grid->IndicatorOffset(), Grid->TopDataOffset()));
        switch (Pick(5)) {
        case 0:
            MouseKey(VK_DELETE);
            return "a press on the empty row, Del";
        case 1:
            MouseKey(VK_BACK);
            return "a press on the empty row, Backspace";
        case 2:
            // A column dragged into the group-by panel is hidden, and the press took its neighbour.
            if (Grid->SelectedField() == F.Table->FieldByName(u"Id")) {
                return "a press on the empty row's Id";
            }
            TypeText(u"7");
            return "a press on the empty row, 7";
        case 3:
            MouseKey(VK_INSERT);
            return "a press on the empty row, Ins";
        default:
            MouseKey(VK_DELETE, TShiftState{ssCtrl});
            return "a press on the empty row, Ctrl+Del";
        }
    }
    switch (Pick(6)) {
    case 0: {
        auto* Panel = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
        if (Panel == nullptr || !Panel->Visible()) {
            return "no find box";
        }
        TEdit* Find = Panel->FindEdit();
        Left = true;
        F.Click(Grid->ScreenToClient(Find->ClientToScreen(TPoint{Find->Width() / 2, Find->Height() / 2})));
        const char16_t* Texts[] = {u"N1", u"1", u"q", u"9"};
        const char16_t* Text = Texts[Pick(4)];
        if (Refused && !Find->Focused()) {
            return "a press on the find box";
        }
        Find->SelectAll();
        TypeText(Text);
        return "a press on the find box and typing";
    }
    case 1: {
        const int DataCol = 1 + Pick(2);
        Left = true;
        F.Click(F.At(DataCol + Grid->IndicatorOffset(), Grid->TopDataOffset() - 1));
        const bool Editing = Grid->FilterEdit() != nullptr && Grid->FilterEdit()->Visible();
        // The press starts from the column's filter text: typed over, as a user selects it first.
        if (Editing) {
            Grid->FilterEdit()->SelectAll();
        }
        // A hidden column's filter cell has no width: the press lands beside it, and what the walk
        // typed would go to what holds the focus, the cell's editor say, untracked.
        const bool Shown = F.Column(DataCol)->Visible();
        const char16_t* Texts[] = {u"1", u">5", u"", u"2"};
        const char16_t* Text = Texts[Pick(4)];
        if (Refused && !(Editing && Grid->FilterEdit()->Focused())) {
            return "a press on a filter-row cell";
        }
        if (Shown) {
            TypeText(Text);
        }
        if (Pick(2) == 0) {
            if (Shown) {
                MouseKey(VK_RETURN);
            }
            return "a press on a filter-row cell, typing and Enter";
        }
        return "a press on a filter-row cell and typing";
    }
    case 2: {
        TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
        const bool Out = Groups->ActiveGroupLevelsCount() > 0 && Pick(2) == 0;
        int DataCol = Pick(Grid->Columns()->Count());
        if (!F.Column(DataCol)->Visible()) {
            DataCol = 0;
        }
        Left = true;
        DragIntoOrOutOfTheGroupPanel(F, DataCol, Out);
        return Out ? "a drag out of the group-by panel" : "a drag into the group-by panel";
    }
    case 3: {
        const TRect R = Grid->CalcCellRect(1 + Pick(2) + Grid->IndicatorOffset(), Grid->FullRowCount() - 1);
        Left = true;
        F.Click(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        return "a press on the footer";
    }
    case 4: {
        // Whatever the grid shows, taken from the grid itself rather than from a list: the middle
        // of a control it holds, or any point of its client area (titles, indicator, panels, edges).
        std::vector<TControl*> Shown;
        for (int I = 0; I < Grid->ControlCount(); ++I) {
            if (Grid->Controls(I)->Visible()) {
                Shown.push_back(Grid->Controls(I));
            }
        }
        if (!Shown.empty() && Pick(2) == 0) {
            TControl* Control = Shown[static_cast<size_t>(Pick(static_cast<int>(Shown.size())))];
            F.Click(Grid->ScreenToClient(Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2})));
            return "a press on the grid's " + Utf8(Control->ClassName());
        }
        const int X = Pick(Grid->ClientWidth());
        const int Y = Pick(Grid->ClientHeight());
        F.Click(TPoint{X, Y});
        return "a press at (" + std::to_string(X) + ", " + std::to_string(Y) + ")";
    }
    default:
        const TGridCoord Cell = PickCell(Pick, Grid, std::min(Grid->RowCount() - Grid->TopDataOffset(), 8));
        Left = PressLeavesTheCell(Grid, F.At(Cell.X, Cell.Y));
        F.Click(F.At(Cell.X, Cell.Y));
        return "a press on a cell";
    }
}

// A random walk of presses and keys, each move at random after a value typed into the current
// cell and left in its editor, and now and then controls disabled and enabled by the program, a
// write to another field or a column's new width while it is held: presses on cells of other
// rows, below the last row and right of the last column, Tab, Shift+Tab, PgDn, PgUp, Up and Down,
// and the detail panel shown; an AfterScroll
// handler now and then sorts the table by one of Orders, filters it by one of Filters (typed values
// leave some filters) or drops the filter. After every step every typed value is on its record,
// stored or still held, the table holds its twenty records (and any the grid appended), and no message came.
// A value the table refuses (where the setup types them) is said once by each press that leaves
// its cell, and stays in its editor on its record, which keeps what it held. Steps per setup (a
// third in the sanitizer pass).
void WalkFromHeldCellEdits(DBGridMouseFixture& F, const std::vector<THeldEditSetup>& Setups,
                           const std::vector<String>& Orders, const std::vector<String>& Filters, unsigned Seed,
                           int Steps) {
    TTestDBGridKx* Grid = F.Grid;
    TMemTableKx* Table = F.Table;
    std::vector<std::string> Messages;
    Application()->OnException = [&](TObject*, const Exception& E) { Messages.push_back(Utf8(E.Message())); };
    TMessageBoxHook OldHook = SetMessageBoxHook([&](const String& Text, const String& Caption, UINT) {
        // The grid's question before a delete is no fault; it is answered no.
        if (Caption == u"Confirm") {
            return IDCANCEL;
        }
        Messages.push_back(Utf8(Text));
        return IDOK;
    });
    TScopeExit Reset([Table, &OldHook] {
        Application()->OnException = nullptr;
        Table->AfterScroll = nullptr;
        SetMessageBoxHook(OldHook);
    });
    TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
    Groups->GroupLevels()->Add();
    Groups->SetDefaultStateExpanded(true);
    MarkTheOddIdsDone(Table);
    std::mt19937 Rng(Seed);
    auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
    bool InHandler = false;
    Table->AfterScroll = [&](TDataSet*) {
        if (InHandler || Pick(2) != 0) {
            return;
        }
        InHandler = true;
        TScopeExit Out([&] { InHandler = false; });
        switch (Pick(3)) {
        case 0:
            Table->SetSortOrder(Orders[static_cast<size_t>(Pick(static_cast<int>(Orders.size())))]);
            break;
        case 1:
            Table->SetFilter(Filters[static_cast<size_t>(Pick(static_cast<int>(Filters.size())))]);
            Table->SetFiltered(true);
            break;
        default:
            Table->SetFiltered(false);
            break;
        }
    };
    const String Names[] = {u"Tq", u"wrapped over lines", u"x"};
    const int Codes[] = {0, 5, 70, 150, 9706};
    TField* Name = Table->FieldByName(u"Name");
    auto* Code = static_cast<TIntegerField*>(Table->FieldByName(u"Code"));
    Name->OnValidate = [](TField* Sender) {
        if (Sender->AsString().find(u'!') != String::npos) {
            throw Exception(u"A name takes no '!'");
        }
    };
    Code->SetMaxValue(9999);
    TScopeExit NoRefusals([Name, Code] {
        Name->OnValidate = nullptr;
        Code->SetMaxValue(0);
    });
    HeldEditWalk Walk(F);
    for (const THeldEditSetup& Setup : Setups) {
        SCOPED_TRACE(Setup.What);
        Table->CheckBrowseMode();
        // Unless the setup appends, rows are neither appended nor inserted, as in the editor's grids.
        Grid->SetAllowedOperations(
            Setup.Appends ? TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx}
                          : TDBGridKxAllowedOperations{alopUpdateKx});
        Groups->SetActive(false);
        // A drag out of the group-by panel may have taken the level away.
        if (Groups->GroupLevels()->Count() == 0) {
            Groups->GroupLevels()->Add();
        }
        if (Setup.GroupedBy >= 0) {
            Groups->GroupLevels()->GetDataGroup(0)->SetColumn(F.Column(Setup.GroupedBy));
        }
        Groups->SetActive(Setup.GroupedBy >= 0);
        Walk.KeysSay = Setup.AddOns;
        Grid->SearchPanel()->SetEnabled(Setup.AddOns);
        Grid->SearchPanel()->SetFilterOnTyping(Setup.FindFilters);
        Grid->STFilter()->SetVisible(Setup.AddOns);
        Groups->SetGroupPanelVisible(Setup.AddOns);
        Grid->SetFooterRowCount(Setup.AddOns ? 1 : 0);
        Grid->SetOptionsKx(Setup.AutoHeights ? DefOptionsKx | dghAutoFitRowHeight : DefOptionsKx);
        F.Column(1)->SetWordWrap(Setup.AutoHeights);
        F.Column(1)->SetWidth(Setup.AutoHeights ? 48 : 64);
        Grid->RowDetailPanel()->SetActive(Setup.AutoHeights);
        Grid->RowDetailPanel()->SetHeight(50);
        Grid->SetFocus();
        Application()->ProcessMessages();
        F.Settle();
        for (int Step = 0; Step < PropertyStepsOr(Steps) && !::testing::Test::HasFailure(); ++Step) {
            const std::string Where = "step " + std::to_string(Step);
            if (Pick(2) == 0 && !Table->IsEmpty()) {
                if (Grid->SelectedIndex() == 0 || Grid->SelectedIndex() == 3) {
                    Grid->SetSelectedIndex(1 + Pick(2));
                }
                const bool InName = Grid->SelectedIndex() == 1;
                const bool Refuse = Setup.Refusals && Pick(4) == 0;
                bool Held = false;
                // A drag out of the group-by panel may have moved Name or Code: the refused value is
                // the field's own.
                TField* Typed = Grid->SelectedField();
                if (Refuse && Typed != nullptr) {
                    Held = Typed->FieldName() == u"Name"
                               ? Walk.Type(u"Zap!", "A name takes no '!'")
                               : Walk.Type(u"12345", "12345 is not a valid value for field 'Code'. The "
                                                     "allowed range is 0 to 9999");
                } else if (!Refuse) {
                    Held = Walk.Type(InName ? Names[Pick(3)] : IntToStr(Codes[Pick(5)]));
                }
                // The program's own work while the value is held.
                switch (Held ? Pick(6) : -1) {
                case 0:
                    Table->DisableControls();
                    Table->EnableControls();
                    break;
                case 1: {
                    TField* Done = Table->FieldByName(u"Done");
                    Done->SetAsBoolean(Done->IsNull() || !Done->AsBoolean());
                    break;
                }
                case 2:
                    F.Column(0)->SetWidth(F.Column(0)->Width() == 40 ? 44 : 40);
                    break;
                default:
                    break;
                }
                // The columns moved by the program take the typed value to its field first: a
                // refused one is said then.
                const std::string Said = Walk.Unsaid(Messages, false);
                ASSERT_TRUE(Said.empty()) << Where << ", the program's work: " << Said;
                Messages.clear();
                if (Walk.Refused()) {
                    const std::string Lost = Walk.Check();
                    ASSERT_TRUE(Lost.empty()) << Where << ", the program's work: " << Lost;
                }
            }
            const int Rows = Grid->RowCount() - Grid->TopDataOffset();
            const TRect Last = Grid->CalcCellRect(Grid->FixedRolColCount() - 1, Grid->RowCount() - 1);
            std::string Move;
            bool Left = false; // pressed elsewhere than on the current cell
            if (Setup.AddOns && (Table->IsEmpty() || Pick(3) == 0)) {
                Move = WalkOverTheAddOns(F, Pick, Walk.Refused(), Left);
            } else {
                switch (Pick(10)) {
                case 0:
                case 1: {
                    Move = "press on a cell";
                    const TGridCoord Cell = PickCell(Pick, Grid, std::min(Rows, 8));
                    Left = PressLeavesTheCell(Grid, F.At(Cell.X, Cell.Y));
                    F.Click(F.At(Cell.X, Cell.Y));
                    break;
                }
                case 2:
                    Move = "press below the last row";
                    if (Last.Bottom < Grid->ClientHeight() - 4) {
                        const TPoint P{Last.Left + 2, (Last.Bottom + Grid->ClientHeight()) / 2};
                        Left = PressLeavesTheCell(Grid, P);
                        F.Click(P);
                    }
                    break;
                case 3:
                    Move = "press right of the last column";
                    if (Last.Right < Grid->ClientWidth() - 4) {
                        const TPoint P{(Last.Right + Grid->ClientWidth()) / 2, F.At(1, Grid->Row()).Y};
                        Left = PressLeavesTheCell(Grid, P);
                        F.Click(P);
                    }
                    break;
                case 4:
                    Move = "Tab";
                    MouseKey(VK_TAB);
                    break;
                case 5:
                    Move = "Shift+Tab";
                    InputKey(VK_SHIFT, true);
                    MouseKey(VK_TAB);
                    InputKey(VK_SHIFT, false);
                    break;
                case 6:
                    Move = Pick(3) == 0 ? "PgUp" : "PgDn";
                    MouseKey(Move == "PgUp" ? VK_PRIOR : VK_NEXT);
                    break;
                case 7:
                    Move = "Up";
                    MouseKey(VK_UP);
                    break;
                case 8:
                    Move = "Down";
                    MouseKey(VK_DOWN);
                    break;
                default:
                    Move = "the detail panel shown";
                    if (Grid->RowDetailPanel()->Active()) {
                        Grid->RowDetailPanel()->SetVisible(true);
                    }
                    break;
                }
            }
            F.Settle();
            // KX_WALK_TRACE=1 prints every step, to follow a failing seed.
            if (std::getenv("KX_WALK_TRACE") != nullptr) {
                std::fprintf(stderr, "%s, %s: record %d, state %d, column %d, editor %s'%s'\n", Where.c_str(),
                             Move.c_str(), Table->IsEmpty() ? -1 : F.CurrentId(), static_cast<int>(Table->State()),
                             Grid->SelectedIndex(), F.EditorShown() ? "shown " : "hidden ",
                             Grid->InplaceEditor() != nullptr ? Utf8(Grid->InplaceEditor()->Text()).c_str() : "");
            }
            const std::string Said = Walk.Unsaid(Messages, Left);
            ASSERT_TRUE(Said.empty()) << Where << ", " << Move << ": " << Said;
            Messages.clear();

            const std::string Lost = Walk.Check();
            ASSERT_TRUE(Lost.empty()) << Where << ", " << Move << ": " << Lost;
            if (!Grid->Focused() && !F.EditorShown()) {
                Grid->SetFocus();
            }
        }
        if (!::testing::Test::HasFailure()) {
            Walk.Mend();
        }
    }
}

// Flat and grouped, with fixed and automatic row heights.
TEST_F(DBGridMouseFixture, MovesFromAHeldCellEditKeepTheTypedValue) {
    for (const unsigned Seed : PropertySeedsOr({113u})) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        WalkFromHeldCellEdits(*this,
                              {
                                  {"flat", -1, false},
                                  {"grouped", 3, false},
                                  {"flat, automatic heights, detail panel", -1, true},
                                  {"grouped, automatic heights, detail panel", 3, true},
                                  {"grouped by the column typed into, automatic heights, detail panel", 2, true},
                                  {"flat, values refused", -1, false, false, false, false, true},
                                  {"grouped, automatic heights, values refused", 3, true, false, false, false, true},
                              },
                              {u"", u"Id DESC", u"Code", u"Name DESC", u"Code DESC, Id"},
                              {u"Id > 8 AND Id < 12", u"Id < 15", u"Code > 60", u"Code <= 100"}, Seed, 120);
    }
}

// Twenty rows grouped by a float F of five values, a text Txt in another order, and Code 0 on every
// fourth record.
class DBGridFloatGroupsFixture : public DBGridMouseFixture {
public:
    void AddFields() override {
        DBGridMouseFixture::AddFields();
        AddInteger(Table, u"F")->SetNumericDataType(fdtFloatKx);
        AddString(Table, u"Txt", 10, true);
    }
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        for (Table->First(); !Table->Eof(); Table->Next()) {
            const int Id = CurrentId();
            Table->Edit();
            Table->FieldByName(u"F")->SetAsFloat(0.5 * (Id % 5));
            Table->FieldByName(u"Txt")->SetAsString(String(1, static_cast<Char>(u'a' + (Id * 7) % 20)));
            if (Id % 4 == 1) {
                Table->FieldByName(u"Code")->SetAsInteger(0);
            }
            Table->Post();
        }
        Table->First();
    }
    void GroupByF() {
        auto* Level = static_cast<TDBGridKxDataGroupLevelKx*>(Grid->DataGrouping()->GroupLevels()->Add());
        Level->SetColumn(Column(4));
        Grid->DataGrouping()->SetDefaultStateExpanded(true);
        Grid->DataGrouping()->SetActive(true);
        Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopUpdateKx});
        Grid->SetOptionsKx(DefOptionsKx | dghAutoFitRowHeight);
        Column(1)->SetWordWrap(true);
        Column(1)->SetWidth(48);
        Grid->RowDetailPanel()->SetActive(true);
        Grid->RowDetailPanel()->SetHeight(50);
        Grid->SetFocus();
        Application()->ProcessMessages();
        Settle();
    }
    // The grid at its first size, grouped by F or flat, focused.
    void ShowGrouped(bool Grouped) {
        Grid->SetBounds(0, 0, 360, 240);
        if (Grouped && Grid->DataGrouping()->GroupLevels()->Count() == 0) {
            GroupByF();
        }
        Grid->DataGrouping()->SetActive(Grouped);
        Grid->SetFocus();
        Settle();
    }
    void Goto(int Id) {
        Table->Locate(u"Id", Id, {});
        Application()->ProcessMessages();
        Grid->SetSelectedIndex(2);
        Settle();
    }
    // A press on the Code cell of an empty view's empty row, and F2 there when InEditor.
    void PressTheEmptyRowsCode(bool InEditor) {
        Click(At(Grid->GetFieldColumns(u"Code")->Index() + Grid->IndicatorOffset(), Grid->TopDataOffset()));
        Settle();
        ASSERT_EQ(Grid->SelectedField(), Table->FieldByName(u"Code"));
        if (InEditor) {
            MouseKey(VK_F2);
            ASSERT_TRUE(EditorShown());
            ASSERT_EQ(Grid->InplaceEditor()->Text(), u"");
        }
    }
    // Collects in Messages what reaches the application's error handler, until the test ends.
    void CatchErrors() {
        Application()->OnException = [this](TObject*, const Exception& E) { Messages.push_back(Utf8(E.Message())); };
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        Table->AfterScroll = nullptr;
        DBGridMouseFixture::TearDown();
    }

    std::vector<std::string> Messages;
};

// Grouped by a float column whose groups hold several records, with sorts on F and on a text column
// and a filter a typed Code leaves; two seeds, as the moves that lose a value need a rare order.
TEST_F(DBGridFloatGroupsFixture, MovesFromAHeldCellEditKeepTheTypedValue) {
    for (const unsigned Seed : PropertySeedsOr({113u, 7u})) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        WalkFromHeldCellEdits(*this,
                              {
                                  {"grouped by F, automatic heights, detail panel", 4, true},
                                  {"grouped by F", 4, false},
                                  {"grouped by F, values refused", 4, false, false, false, false, true},
                              },
                              {u"", u"F DESC, Id", u"Txt, Id", u"Code"}, {u"Code <= 0", u"Id < 15"}, Seed, 120);
    }
}

// The same with Tab and Down appending records at the last row, as the grid's default allows: the
// handler then changes the filter under the new row too. Seeds where Down appends and the handler
// changes the filter.
TEST_F(DBGridFloatGroupsFixture, MovesFromAHeldCellEditWithAppendingAllowedKeepTheTypedValue) {
    for (const unsigned Seed : PropertySeedsOr({2051u, 2047u})) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        WalkFromHeldCellEdits(*this,
                              {
                                  {"grouped by F, automatic heights, detail panel, appending", 4, true, true},
                                  {"grouped by F, appending", 4, false, true},
                                  {"flat, appending", -1, false, true},
                                  {"grouped by F, automatic heights, detail panel, appending, values refused", 4, true,
                                   true, false, false, true},
                              },
                              {u"", u"F DESC, Id", u"Txt, Id", u"Code"}, {u"Code <= 0", u"Id < 15"}, Seed, 120);
    }
}

// The walk also over the search panel's find box, the filter row, the group-by panel and the
// footer, with a handler's filter that empties the view and keys on the empty row; each seed on a
// fresh grid.
class DBGridAddOnsWalkTest : public DBGridFloatGroupsFixture, public ::testing::WithParamInterface<unsigned> {
public:
    // Persistent columns: a column moved by a drag out of the group-by panel leaves the table's
    // fields in their order.
    void SetUp() override {
        DBGridFloatGroupsFixture::SetUp();
        for (const char16_t* Name : {u"Id", u"Name", u"Code", u"Done", u"F", u"Txt"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        // Room for rows under the add-ons.
        Form->SetBounds(20, 20, 400, 460);
        Grid->SetBounds(0, 0, 360, 420);
        Application()->ProcessMessages();
    }
};

TEST_P(DBGridAddOnsWalkTest, MovesFromAHeldCellEditOverTheAddOnsKeepTheTypedValue) {
    WalkFromHeldCellEdits(
        *this,
        {
            {"grouped by F, add-ons, appending, values refused", 4, false, true, true, false, true},
            {"flat, add-ons, the find box filtering, appending, values refused", -1, false, true, true, true, true},
        },
        {u"", u"F DESC, Id", u"Txt, Id", u"Code"}, {u"Code <= 0", u"Id < 15", u"Id > 100"}, GetParam(), 80);
}

// Seeds 1 to 13; KX_PROPERTY_SEED names a first seed and KX_PROPERTY_RUNS how many from it to run
// instead, to look for more failures.
std::vector<unsigned> AddOnsWalkSeeds() {
    std::vector<unsigned> Seeds(13);
    std::iota(Seeds.begin(), Seeds.end(), 1u);
    return PropertySeedsOr(Seeds);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DBGridAddOnsWalkTest, ::testing::ValuesIn(AddOnsWalkSeeds()));

// The held-edit walk took any record with the Id of a tracked one for that record: Name dropped
// into the group-by panel is hidden, and the walk's press on its cell of an empty view's new row
// landed on Id, left of it; the digit typed there gave the new record the Id 7, and once posted,
// the walk said record 7's Name, 'N7', was lost. The walk knows its records by their objects now.
TEST_F(DBGridFloatGroupsFixture, TheHeldEditWalkTakesNoNewRecordForTheOneWhoseIdItWasGiven) {
    CatchErrors();
    for (const char16_t* Name : {u"Name", u"Id", u"Code", u"Done", u"F", u"Txt"}) {
        Grid->Columns()->Add()->SetFieldName(Name);
    }
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    // Name, as a drop into the group-by panel leaves it.
    Column(0)->SetVisible(false);
    Grid->SetFocus();
    Settle();
    HeldEditWalk Walk(*this);
    Table->SetFilter(u"Id > 100");
    Table->SetFiltered(true);
    Settle();
    ASSERT_TRUE(Table->IsEmpty());
    // Where Name's cell of the empty row would be.
    Click(At(Grid->IndicatorOffset(), Grid->TopDataOffset()));
    ASSERT_EQ(Grid->SelectedField()->FieldName(), u"Id");
    InputChar(u'7');
    MouseKey(VK_DOWN);
    Settle();
    EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? std::string() : Messages.front());
    Table->CheckBrowseMode();
    Table->SetFiltered(false);
    Settle();
    // The digit is stored where it was typed, on a record of its own.
    ASSERT_EQ(Table->RecordCount(), 21);
    int Sevens = 0;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        Sevens += CurrentId() == 7 ? 1 : 0;
    }
    EXPECT_EQ(Sevens, 2);
    const std::string Lost = Walk.Check();
    EXPECT_TRUE(Lost.empty()) << Lost;
}

// A key move from a value typed into Code, grouped by F with automatic heights and the detail panel:
// PgDn whose AfterScroll handler sorts by F descending, and Down in the view of `Code <= 0` sorted
// by Txt with a value leaving the filter. The value is posted to its record or still held, and the
// table gains no record.
TEST_F(DBGridFloatGroupsFixture, AKeyMoveFromAHeldCellEditKeepsTheTypedValue) {
    struct TCase {
        const char* What;
        Word Key;
        const char16_t* Filter; // empty: none
        const char16_t* Sort;
        bool HandlerSorts; // the AfterScroll handler sorts by F descending, Id
        bool PanelShown;
    };
    const TCase Cases[] = {
        {"PgDn, the handler sorts", VK_NEXT, u"", u"", true, false},
        {"PgDn, the handler sorts, the panel shown", VK_NEXT, u"", u"", true, true},
        {"Down, filtered and sorted by Txt", VK_DOWN, u"Code <= 0", u"Txt, Id", false, false},
        {"Down, filtered and sorted by Txt, the panel shown", VK_DOWN, u"Code <= 0", u"Txt, Id", false, true},
        {"Up, filtered and sorted by Txt", VK_UP, u"Code <= 0", u"Txt, Id", false, false},
    };
    CatchErrors();
    GroupByF();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        for (int Id = 1; Id <= 20; ++Id) {
            Table->AfterScroll = nullptr;
            Table->CheckBrowseMode();
            Table->SetFilter(Case.Filter);
            Table->SetFiltered(Case.Filter[0] != 0);
            Table->SetSortOrder(Case.Sort);
            Settle();
            if (!Table->Locate(u"Id", Id, {})) {
                continue;
            }
            SCOPED_TRACE("record " + std::to_string(Id));
            Goto(Id);
            Grid->RowDetailPanel()->SetVisible(Case.PanelShown);
            Settle();
            HeldEditWalk Walk(*this);
            ASSERT_TRUE(Walk.Type(u"9706"));
            bool Sorts = Case.HandlerSorts;
            Table->AfterScroll = [&](TDataSet*) {
                if (Sorts) {
                    Sorts = false;
                    Table->SetSortOrder(u"F DESC, Id");
                }
            };
            MouseKey(Case.Key);
            Settle();
            Table->AfterScroll = nullptr;
            ASSERT_TRUE(Messages.empty()) << Messages.front();
            const std::string Lost = Walk.Check();
            ASSERT_TRUE(Lost.empty()) << Lost;
            Table->CheckBrowseMode();
            Table->SetFiltered(false);
            ASSERT_TRUE(Table->Locate(u"Id", Id, {}));
            EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 9706);
            Table->Edit();
            Table->FieldByName(u"Code")->SetAsInteger(Id % 4 == 1 ? 0 : 10 * Id);
            Table->Post();
        }
    }
}

// A press on the search panel's find box took the focus from the cell's editor to a control inside
// the grid: the grid's exit, which writes a typed value, never came, and the find that moved the
// record cancelled the edit (a typed number came back refused, as the record was no longer
// edited). A press on an add-on that takes the focus now writes the value to its record first,
// flat and grouped, whether the panel filters or only finds; a value the grid cannot write is said
// and stays in the editor, which keeps the focus. A filter cell and a title dropped into the group
// panel keep the value as well.
TEST_F(DBGridFloatGroupsFixture, APressOnAnAddOnKeepsAHeldCellEdit) {
    enum TAddOn { FindBox, FilterCell, GroupPanelDrop };
    struct TCase {
        const char* What;
        TAddOn AddOn;
        bool Grouped;
        bool Filters; // the search panel filters as one types
        int Col;
        const char16_t* Typed;
        bool Refused = false; // the grid's write of the value raises
    };
    const TCase Cases[] = {
        {"find box, flat, Name", FindBox, false, false, 1, u"Tq"},
        {"find box, flat, Code", FindBox, false, false, 2, u"9706"},
        {"find box, grouped, Name", FindBox, true, false, 1, u"Tq"},
        {"find box, grouped, Code", FindBox, true, false, 2, u"9706"},
        {"find box, flat, Code, filtering", FindBox, false, true, 2, u"9706"},
        {"find box, grouped, Name, filtering", FindBox, true, true, 1, u"Tq"},
        {"filter cell, flat, Code", FilterCell, false, false, 2, u"9706"},
        {"filter cell, grouped, Name", FilterCell, true, false, 1, u"Tq"},
        {"a title dropped into the group panel, flat, Code", GroupPanelDrop, false, false, 2, u"9706"},
        {"a title dropped into the group panel, grouped, Name", GroupPanelDrop, true, false, 1, u"Tq"},
        {"find box, flat, Code, refused", FindBox, false, false, 2, u"9706", true},
        {"find box, grouped, Name, refused", FindBox, true, false, 1, u"Tq", true},
    };
    CatchErrors();
    InitDbUtilsKxUnit();
    TDBGridSearchPanelKx* Panel = Grid->SearchPanel();
    Panel->SetEnabled(true);
    Panel->SetPersistentShowing(true);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const char16_t* FieldName = Case.Col == 1 ? u"Name" : u"Code";
        if (Case.Grouped && Grid->DataGrouping()->GroupLevels()->Count() == 0) {
            GroupByF();
        }
        Grid->DataGrouping()->SetActive(Case.Grouped);
        Grid->STFilter()->SetVisible(Case.AddOn == FilterCell);
        Grid->DataGrouping()->SetGroupPanelVisible(Case.AddOn == GroupPanelDrop);
        Panel->SetFilterOnTyping(Case.Filters);
        Grid->SetFocus();
        Settle();
        Goto(5);
        Grid->SetSelectedIndex(Case.Col);
        Settle();
        const String Old = Table->FieldByName(FieldName)->AsString();
        HeldEditWalk Walk(*this);
        ASSERT_TRUE(Walk.Type(Case.Typed));
        auto* Stub = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
        ASSERT_TRUE(Stub != nullptr && Stub->Showing());
        TEdit* Find = Stub->FindEdit();
        const int Levels = Grid->DataGrouping()->GroupLevels()->Count();
        Grid->ThrowOnUpdate = Case.Refused;
        if (Case.AddOn == FindBox) {
            Click(
                Grid->ScreenToClient(Find->ClientToScreen(TPoint{Find->ClientWidth() / 2, Find->ClientHeight() / 2})));
        } else if (Case.AddOn == FilterCell) {
            Click(At(Grid->IndicatorOffset() + 2, Grid->TopDataOffset() - 1));
        } else {
            // The Txt title into the panel, after the levels there.
            const TPoint From = TitleAt(5);
            const TPoint To{Grid->ClientWidth() - 10, Grid->DataGrouping()->Top() + 4};
            Press(From);
            Move(TPoint{From.X + 6, From.Y});
            Move(TPoint{To.X, To.Y + 1});
            Move(To);
            Release(To);
        }
        Grid->ThrowOnUpdate = false;
        const char16_t* Typed = Case.AddOn == FindBox ? u"N1" : Case.AddOn == FilterCell ? u">1" : u"";
        for (const Char C : String(Case.Refused ? u"" : Typed)) {
            InputChar(C);
        }
        Settle();
        if (Case.Refused) {
            EXPECT_EQ(Messages, std::vector<std::string>{"write failed"});
            EXPECT_FALSE(Find->Focused());
            EXPECT_EQ(Panel->SearchingText(), u"");
            ASSERT_TRUE(EditorShown());
            EXPECT_TRUE(Grid->InplaceEditor()->Focused());
            EXPECT_EQ(Grid->InplaceEditor()->Text(), Case.Typed);
            EXPECT_EQ(CurrentId(), 5);
            Table->Cancel();
        } else {
            EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? std::string() : Messages.front());
            const std::string Lost = Walk.Check();
            EXPECT_TRUE(Lost.empty()) << Lost;
        }
        Messages.clear();
        // Escape leaves the find box; a value still held would be cancelled by it.
        if (Case.AddOn != GroupPanelDrop) {
            MouseKey(VK_ESCAPE);
        }
        Grid->STFilter()->SetVisible(false);
        if (Case.AddOn == GroupPanelDrop) {
            ASSERT_EQ(Grid->DataGrouping()->GroupLevels()->Count(), Levels + 1) << "the drop groups";
            Grid->DataGrouping()->GroupLevels()->Delete(Grid->DataGrouping()->GroupLevels()->Count() - 1);
            Column(5)->SetVisible(true);
            Grid->DataGrouping()->SetGroupPanelVisible(false);
        }
        Panel->SetSearchingText(u"");
        Grid->RemoveSearchPanelFilter();
        Table->CheckBrowseMode();
        ASSERT_TRUE(Table->Locate(u"Id", 5, {}));
        EXPECT_EQ(Table->FieldByName(FieldName)->AsString(), Case.Refused ? Old : String(Case.Typed));
        Table->Edit();
        Table->FieldByName(FieldName)->SetAsString(Old);
        Table->Post();
    }
}

// A press on a group row took the row: its expand box opened or closed the group and laid the rows
// out anew, or its text made the group row current, and the editor of a held cell edit left its
// cell with the typed text unwritten; its record, still edited, kept the old value without a word.
// The value now goes to its record first, whether the press is on a group above the record, the
// record's own group or (Ctrl) the whole level; a value the grid cannot write is said, and the
// group stays open with the text in the editor.
TEST_F(DBGridFloatGroupsFixture, APressOnAGroupRowKeepsAHeldCellEdit) {
    struct TCase {
        const char* What;
        bool OwnGroup; // else the first group, above the record's
        bool Ctrl;
        int Col;
        const char16_t* Typed;
        bool Refused = false; // the grid's write of the value raises
        bool OnText = false;  // the row's text, else its expand box
    };
    const TCase Cases[] = {
        {"a group above, Code", false, false, 2, u"150"},
        {"a group above, Name", false, false, 1, u"Tq"},
        {"its own group, Code", true, false, 2, u"150"},
        {"its own group, Name", true, false, 1, u"wrapped over lines"},
        {"the whole level, Code", true, true, 2, u"9706"},
        {"a group above, Code, refused", false, false, 2, u"150", true},
        {"the text of its own group row, Code", true, false, 2, u"9706", false, true},
        {"the text of a group row above, Name", false, false, 1, u"Tq", false, true},
    };
    CatchErrors();
    GroupByF();
    TGridGroupDataTreeKx* Tree = Grid->DataGrouping()->GroupDataTree();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const char16_t* FieldName = Case.Col == 1 ? u"Name" : u"Code";
        Tree->ExpandLevelNodes(1);
        Settle();
        Goto(1);
        Grid->SetSelectedIndex(Case.Col);
        Settle();
        const String Old = Table->FieldByName(FieldName)->AsString();
        TGroupDataTreeNodeKx* Group = Case.OwnGroup ? Grid->CurGroupDataNode()->Parent() : Tree->GetFlatVisibleItem(0);
        ASSERT_EQ(Group->NodeType(), dntDataGroupKx);
        ASSERT_TRUE(Case.OwnGroup || Group != Grid->CurGroupDataNode()->Parent());
        HeldEditWalk Walk(*this);
        ASSERT_TRUE(Walk.Type(Case.Typed));
        const TRect Row =
            Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + Tree->IndexOfVisibleNode(Group));
        Grid->ThrowOnUpdate = Case.Refused;
        ASSERT_LT(Row.Top, Row.Bottom) << "the group row is in view";
        Click(TPoint{Row.Left + (Case.OnText ? 40 : 9), (Row.Top + Row.Bottom) / 2},
              Case.Ctrl ? TShiftState{ssCtrl} : TShiftState{});
        Grid->ThrowOnUpdate = false;
        Settle();
        if (Case.Refused) {
            EXPECT_EQ(Messages, std::vector<std::string>{"write failed"});
            EXPECT_TRUE(Group->Expanded());
            ASSERT_TRUE(EditorShown());
            EXPECT_EQ(Grid->InplaceEditor()->Text(), Case.Typed);
            Table->Cancel();
        } else {
            EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? std::string() : Messages.front());
            EXPECT_EQ(Group->Expanded(), Case.OnText) << "a press on the box closes the group";
            const std::string Lost = Walk.Check();
            EXPECT_TRUE(Lost.empty()) << Lost;
        }
        Messages.clear();
        Table->CheckBrowseMode();
        ASSERT_TRUE(Table->Locate(u"Id", 1, {}));
        EXPECT_EQ(Table->FieldByName(FieldName)->AsString(), Case.Refused ? Old : String(Case.Typed));
        Table->Edit();
        Table->FieldByName(FieldName)->SetAsString(Old);
        Table->Post();
    }
}

// A press on a group row made that row current, hiding the cell's editor, before the value typed
// into it was written: a value the table refuses came back with its word, the editor was gone and
// the typed text with it. A value the table refuses, left by a press on another cell, a group row
// or the footer, or by a key that moves, is refused with the table's word once, and the editor
// stays on the record with the value to mend, flat and grouped.
TEST_F(DBGridFloatGroupsFixture, AMoveWhoseWriteIsRefusedKeepsTheValueInItsEditor) {
    struct TCase {
        const char* What;
        bool Grouped;
        std::function<void(DBGridFloatGroupsFixture&)> Move;
    };
    auto PressOtherRow = [](DBGridFloatGroupsFixture& F) { F.ClickAt(2, F.Grid->Row() - F.Grid->TopDataOffset() + 2); };
    auto PressSameRow = [](DBGridFloatGroupsFixture& F) { F.ClickAt(1, F.Grid->Row() - F.Grid->TopDataOffset()); };
    auto Key = [](Word K) { return [K](DBGridFloatGroupsFixture&) { MouseKey(K); }; };
    auto Footer = [](DBGridFloatGroupsFixture& F) {
        F.Grid->SetFooterRowCount(1);
        F.Settle();
        F.Click(F.At(2 + F.Grid->IndicatorOffset(), F.Grid->FullRowCount() - 1));
    };
    const TCase Cases[] = {
        {"flat, a press on another row", false, PressOtherRow},
        {"flat, a press on the same row", false, PressSameRow},
        {"flat, Down", false, Key(VK_DOWN)},
        {"flat, PgDn", false, Key(VK_NEXT)},
        {"flat, Tab", false, Key(VK_TAB)},
        {"flat, a press on the footer", false, Footer},
        {"grouped, a press on another row", true, PressOtherRow},
        {"grouped, Down", true, Key(VK_DOWN)},
        {"flat, a press on its check box", false,
         [](DBGridFloatGroupsFixture& F) { F.ClickAt(3, F.Grid->Row() - F.Grid->TopDataOffset()); }},
        {"flat, a press on another row's check box", false,
         [](DBGridFloatGroupsFixture& F) { F.ClickAt(3, F.Grid->Row() - F.Grid->TopDataOffset() + 2); }},
        {"flat, a press on another row's Id", false,
         [](DBGridFloatGroupsFixture& F) { F.ClickAt(0, F.Grid->Row() - F.Grid->TopDataOffset() + 2); }},
        {"flat, a press on the indicator's title", false, [](DBGridFloatGroupsFixture& F) { F.Click(F.At(0, 0)); }},
        {"grouped, a press on the indicator's title", true, [](DBGridFloatGroupsFixture& F) { F.Click(F.At(0, 0)); }},
        {"grouped, Up onto the group row", true, Key(VK_UP)},
        {"grouped, a press on a group row", true, [](DBGridFloatGroupsFixture& F) { F.ClickAt(2, 0); }},
    };
    CatchErrors();
    TMessageBoxHook OldHook = SetMessageBoxHook([this](const String& Text, const String&, UINT) {
        Messages.push_back(Utf8(Text));
        return IDOK;
    });
    TScopeExit Reset([&OldHook] { SetMessageBoxHook(OldHook); });
    auto* Code = static_cast<TIntegerField*>(Table->FieldByName(u"Code"));
    Code->SetMaxValue(9999);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        ShowGrouped(Case.Grouped);
        Goto(5);
        Grid->SetSelectedIndex(2);
        Settle();
        const int Old = Table->FieldByName(u"Code")->AsInteger();
        MouseKey(VK_F2);
        ASSERT_TRUE(EditorShown());
        Grid->InplaceEditor()->SelectAll();
        for (const Char C : String(u"12345")) {
            InputChar(C);
        }
        Application()->ProcessMessages();
        Case.Move(*this);
        Settle();
        EXPECT_EQ(Messages, std::vector<std::string>{
                                "12345 is not a valid value for field 'Code'. The allowed range is 0 to 9999"});
        EXPECT_EQ(CurrentId(), 5);
        ASSERT_TRUE(EditorShown());
        EXPECT_EQ(Grid->SelectedIndex(), 2);
        EXPECT_EQ(Grid->InplaceEditor()->Text(), u"12345");
        Messages.clear();
        MouseKey(VK_ESCAPE);
        Table->Cancel();
        Grid->SetFooterRowCount(0);
        ASSERT_TRUE(Table->Locate(u"Id", 5, {}));
        EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), Old);
    }
    Code->SetMaxValue(0);
}

// Grouped by F, text typed into the search panel's find box walks the table with its controls
// disabled; the walk's first move ran an AfterScroll handler that filters, and the grid, not yet
// told, was then asked to make the hit's column current: it measured the rows of the view it still
// showed, and read a row past the end of the new one («TCustomMemTableKx.InstantReadEnter: row 15
// is outside the view of 3 rows»). Now the hit is marked once the grid shows the table's view.
TEST_F(DBGridFloatGroupsFixture, AFindWhoseScrollHandlerFiltersMarksItsHitInTheNewView) {
    struct TCase {
        const char* What;
        bool Filters; // the search panel filters as one types
        const char16_t* Filter;
        const char16_t* Typed;
    };
    const TCase Cases[] = {
        {"N7, three rows left", false, u"Id < 4", u"N7"},
        {"1, three rows left", false, u"Id < 4", u"1"},
        {"N7, the zero codes left", false, u"Code <= 0", u"N7"},
        {"N7, three rows left, filtering", true, u"Id < 4", u"N7"},
        {"1, the last rows left, filtering", true, u"Id > 15", u"1"},
    };
    CatchErrors();
    InitDbUtilsKxUnit();
    TDBGridSearchPanelKx* Panel = Grid->SearchPanel();
    Panel->SetEnabled(true);
    Panel->SetPersistentShowing(true);
    GroupByF();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Panel->SetFilterOnTyping(Case.Filters);
        Grid->SetFocus();
        Settle();
        Goto(2);
        bool Once = true;
        Table->AfterScroll = [&](TDataSet*) {
            if (Once) {
                Once = false;
                Table->SetFilter(Case.Filter);
                Table->SetFiltered(true);
            }
        };
        TEdit* Find = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl())->FindEdit();
        Click(Grid->ScreenToClient(Find->ClientToScreen(TPoint{Find->ClientWidth() / 2, Find->ClientHeight() / 2})));
        Find->SelectAll();
        for (const Char C : String(Case.Typed)) {
            InputChar(C);
        }
        Settle();
        Table->AfterScroll = nullptr;
        EXPECT_FALSE(Once) << "no move ran the handler";
        EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? std::string() : Messages.front());
        // An empty view keeps its empty row.
        if (!Table->IsEmpty()) {
            EXPECT_EQ(Grid->RowCount(),
                      Grid->TopDataOffset() + Grid->DataGrouping()->GroupDataTree()->FlatVisibleCount());
            ExpectGroupNodeOnTheTablesRecord(Grid);
        }
        Messages.clear();
        MouseKey(VK_ESCAPE);
        Panel->SetSearchingText(u"");
        Grid->RemoveSearchPanelFilter();
        Table->SetFiltered(false);
        Settle();
    }
}

// The wheel scrolls the view and keeps the record: the current row out of view, F2 showed no
// editor and a typed digit went nowhere, neither stored nor beeped. The key now brings the row into
// view and edits it, flat and grouped; a key the grid cannot act on (F2 with editing off) beeps.
TEST_F(DBGridFloatGroupsFixture, AKeyOnACurrentRowOutOfViewEditsIt) {
    struct TCase {
        const char* What;
        bool Grouped;
        Word Key;               // 0: the digit 7 typed
        bool NoEditing = false; // the grid's editing is off
    };
    const TCase Cases[] = {
        {"F2, flat", false, VK_F2},
        {"a digit, flat", false, 0},
        {"F2, grouped", true, VK_F2},
        {"a digit, grouped", true, 0},
        {"F2 with editing off, flat", false, VK_F2, true},
    };
    CatchErrors();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        if (Case.Grouped && Grid->DataGrouping()->GroupLevels()->Count() == 0) {
            GroupByF();
        }
        Grid->DataGrouping()->SetActive(Case.Grouped);
        const TDBGridOptions Options = Grid->Options();
        Grid->SetOptions(Case.NoEditing ? Options - TDBGridOptions{dgEditing} : Options);
        Grid->SetFocus();
        Settle();
        // The first record shown.
        const int Id = Case.Grouped ? 5 : 1;
        Goto(Id);
        for (int I = 0; I < 6; ++I) {
            Wheel(-120);
        }
        Settle();
        ASSERT_EQ(CurrentId(), Id);
        ASSERT_LT(Grid->Row(), Grid->GetTopRolRow()) << "the current row is out of view";
        const int Beeps = HeadlessBackend().BeepCount();
        if (Case.Key != 0) {
            MouseKey(Case.Key);
        } else {
            InputChar(u'7');
            Application()->ProcessMessages();
        }
        Settle();
        EXPECT_EQ(CurrentId(), Id);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Case.NoEditing ? 1 : 0);
        EXPECT_EQ(EditorShown(), !Case.NoEditing);
        if (!Case.NoEditing) {
            EXPECT_GE(Grid->Row(), Grid->GetTopRolRow());
            EXPECT_LE(Grid->Row(), Grid->LastFullVisibleRow());
        }
        if (Case.Key == 0 && EditorShown()) {
            EXPECT_EQ(Grid->InplaceEditor()->Text(), u"7");
        }
        EXPECT_TRUE(Messages.empty());
        MouseKey(VK_ESCAPE);
        MouseKey(VK_ESCAPE);
        Table->CheckBrowseMode();
        Grid->SetOptions(Options);
    }
}

// A character typed where the grid can take none (a group row, a read-only column or grid, editing
// off) went through the base key press and nowhere: nothing stored and no beep, so the user could
// not tell the keys were lost. It beeps, and the record is not touched. A program had made a hidden
// column current: the characters moved the cell to the first column and wrote into Id.
TEST_F(DBGridFloatGroupsFixture, ACharacterTheGridCannotTakeBeeps) {
    struct TCase {
        const char* What;
        bool GroupRow;
        bool ColumnReadOnly;
        bool GridReadOnly;
        bool NoEditing;
        bool ColumnHidden = false;
    };
    const TCase Cases[] = {
        {"a group row", true, false, false, false},
        {"a read-only column", false, true, false, false},
        {"a read-only grid", false, false, true, false},
        {"editing off", false, false, false, true},
        {"a hidden column made current by the program", false, false, false, false, true},
    };
    CatchErrors();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        ShowGrouped(Case.GroupRow);
        const TDBGridOptions Options = Grid->Options();
        Grid->SetOptions(Case.NoEditing ? Options - TDBGridOptions{dgEditing} : Options);
        Grid->SetReadOnly(Case.GridReadOnly);
        Column(2)->SetReadOnly(Case.ColumnReadOnly);
        Goto(5);
        Column(2)->SetVisible(!Case.ColumnHidden);
        Grid->SetSelectedIndex(2);
        Settle();
        if (Case.GroupRow) {
            // Right of the group row's button: the row becomes current, its node stays open.
            ClickAt(2, 0);
            Settle();
            ASSERT_FALSE(EditorShown());
        }
        const int Id = CurrentId();
        const String Code = Table->FieldByName(u"Code")->AsString();
        const String Name = Table->FieldByName(u"Name")->AsString();
        const int Beeps = HeadlessBackend().BeepCount();
        for (const Char C : String(u"7x")) {
            InputChar(C);
            Application()->ProcessMessages();
        }
        Settle();
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 2);
        EXPECT_FALSE(EditorShown());
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(CurrentId(), Id);
        EXPECT_EQ(Table->FieldByName(u"Code")->AsString(), Code);
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), Name);
        EXPECT_TRUE(Messages.empty());
        Column(2)->SetVisible(true);
        Column(2)->SetReadOnly(false);
        Grid->SetReadOnly(false);
        Grid->SetOptions(Options);
    }
}

// A value typed into a cell and held in its editor outlives what a program does to the table or the
// grid while the record is still being edited: a resync, controls disabled and enabled again, a write
// to another field, a column made wider, the grid resized or made read-only and back. Before, each
// of the first four loaded the cell's field value into the editor and the post stored the old value.
// Escape and a program's write to the field itself still replace what was typed. Grouped (first, as
// the grid then starts with grouping), flat, and flat with a masked cell.
TEST_F(DBGridFloatGroupsFixture, ATypedValueOutlivesWhatAProgramDoesWhileItsRecordIsEdited) {
    struct TCase {
        const char* What;
        std::function<void(DBGridFloatGroupsFixture&)> Do;
        const char16_t* Stored; // what the record holds after the post
        const char* Said = "";  // the message shown
    };
    const TCase Cases[] = {
        {"a resync", [](auto& F) { F.Table->Resync({}); }, u"9706"},
        {"controls disabled and enabled",
         [](auto& F) {
             F.Table->DisableControls();
             F.Table->EnableControls();
         },
         u"9706"},
        {"another field written", [](auto& F) { F.Table->FieldByName(u"Txt")->SetAsString(u"q"); }, u"9706"},
        {"another field written, controls disabled",
         [](auto& F) {
             F.Table->DisableControls();
             F.Table->FieldByName(u"Txt")->SetAsString(u"q");
             F.Table->EnableControls();
         },
         u"9706"},
        {"a column made wider", [](auto& F) { F.Column(1)->SetWidth(F.Column(1)->Width() + 7); }, u"9706"},
        {"the grid resized", [](auto& F) { F.Grid->SetBounds(0, 0, 380, 250); }, u"9706"},
        {"the grid read-only and back",
         [](auto& F) {
             F.Grid->SetReadOnly(true);
             F.Grid->SetReadOnly(false);
         },
         u"9706"},
        {"Escape", [](auto&) { MouseKey(VK_ESCAPE); }, u"70"},
        {"the program writes the field", [](auto& F) { F.Table->FieldByName(u"Code")->SetAsInteger(5); }, u"5"},
        {"the column before it moved to the end",
         [](auto& F) { F.Column(1)->SetIndex(F.Grid->Columns()->Count() - 1); }, u"9706"},
        {"the column before it moved, the field refusing the value",
         [](auto& F) {
             F.Table->FieldByName(u"Code")->OnValidate = [](TField*) { throw Exception(u"Code refused"); };
             F.Column(1)->SetIndex(F.Grid->Columns()->Count() - 1);
             F.Table->FieldByName(u"Code")->OnValidate = nullptr;
         },
         u"70", "Code refused"},
    };
    CatchErrors();
    for (const auto& [Grouped, Masked] : {std::pair{true, false}, {false, false}, {false, true}}) {
        Column(2)->SetEditMask(Masked ? u"cccc;0;_" : u"");
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(std::string(Case.What) + (Grouped ? ", grouped" : ", flat") + (Masked ? ", masked" : ""));
            Table->CheckBrowseMode();
            for (int I = 0; I < Grid->Columns()->Count(); ++I) {
                if (Column(I)->FieldName() == u"Name") {
                    Column(I)->SetIndex(1);
                }
            }
            ShowGrouped(Grouped);
            Goto(7);
            HeldEditWalk Walk(*this);
            ASSERT_TRUE(Walk.Type(u"9706"));
            Case.Do(*this);
            Settle();
            Table->CheckBrowseMode();
            EXPECT_EQ(Messages, *Case.Said ? std::vector<std::string>{Case.Said} : std::vector<std::string>{});
            Messages.clear();
            ASSERT_TRUE(Table->Locate(u"Id", 7, {}));
            EXPECT_EQ(Utf8(Table->FieldByName(u"Code")->AsString()), Utf8(Case.Stored));
            Table->Edit();
            Table->FieldByName(u"Code")->SetAsInteger(70);
            Table->Post();
        }
    }
}

// Fault: a grid without persistent columns moves the field when its column's title is dragged, and
// the record being edited or inserted held its typed values by the fields' places: after Code's
// title was dragged onto Done's, Down posted Name's and Code's values into other fields (Done set,
// Code erased) or failed with a conversion error until the row was cancelled, and a value still
// held in the cell's editor went to another field. Every typed value now reaches its own field.
TEST_F(DBGridFloatGroupsFixture, ATitleDraggedWhileItsRecordIsEditedLeavesEveryValueOnItsField) {
    const char16_t* Order[] = {u"Id", u"Name", u"Code", u"Done", u"F", u"Txt"};
    CatchErrors();
    for (const bool Grouped : {false, true}) {
        for (const bool Inserted : {false, true}) {
            for (const bool Held : {false, true}) {
                // A grouped grid here allows updates only.
                if (Grouped && Inserted) {
                    continue;
                }
                SCOPED_TRACE(std::string(Grouped ? "grouped" : "flat") + (Inserted ? ", inserted" : ", edited") +
                             (Held ? ", Code held in the editor" : ", Code written"));
                Table->CheckBrowseMode();
                for (int I = 0; I < 6; ++I) {
                    Table->FieldByName(Order[I])->SetIndex(I);
                }
                ShowGrouped(Grouped);
                Goto(5);
                const int Id = Inserted ? 99 : 5;
                const std::string Done = Inserted ? "" : Utf8(Table->FieldByName(u"Done")->AsString());
                const std::string Txt = Inserted ? "" : Utf8(Table->FieldByName(u"Txt")->AsString());
                if (Inserted) {
                    MouseKey(VK_INSERT);
                    Settle();
                    ASSERT_EQ(Table->State(), dsInsert);
                    Grid->SetSelectedIndex(0);
                    MouseKey(VK_F2);
                    InputChar(u'9');
                    InputChar(u'9');
                    MouseKey(VK_TAB);
                } else {
                    Grid->SetSelectedIndex(1);
                }
                MouseKey(VK_F2);
                Grid->InplaceEditor()->SelectAll();
                for (const Char C : String(u"Tq")) {
                    InputChar(C);
                }
                MouseKey(VK_TAB);
                MouseKey(VK_F2);
                Grid->InplaceEditor()->SelectAll();
                for (const Char C : String(u"9706")) {
                    InputChar(C);
                }
                if (!Held) {
                    MouseKey(VK_TAB);
                }
                Application()->ProcessMessages();
                Press(TitleAt(2));
                Move(TitleAt(3));
                Release(TitleAt(3));
                Settle();
                ASSERT_EQ(Table->FieldByName(u"Code")->Index(), 3);
                MouseKey(VK_DOWN);
                Settle();
                Table->CheckBrowseMode();
                EXPECT_EQ(Messages, std::vector<std::string>{});
                Messages.clear();
                ASSERT_TRUE(Table->Locate(u"Id", Id, {}));
                EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Tq");
                EXPECT_EQ(Utf8(Table->FieldByName(u"Code")->AsString()), "9706");
                EXPECT_EQ(Utf8(Table->FieldByName(u"Done")->AsString()), Done);
                EXPECT_EQ(Utf8(Table->FieldByName(u"Txt")->AsString()), Txt);
                if (Inserted) {
                    Table->Delete();
                    continue;
                }
                Table->Edit();
                Table->FieldByName(u"Name")->SetAsString(u"N5");
                Table->FieldByName(u"Code")->SetAsInteger(50);
                Table->Post();
            }
        }
    }
}

// Tab or Down from the last cell appends a record (Insert inserts one), and an AfterScroll handler changes the filter
// of the filtered table while the new row is being inserted: the view was rebuilt under the insert,
// the new row kept the grid row the old view gave it, past the end of the shrunken view, and the
// grid measuring its rows read a row outside the view (an internal error box). Now the insert ends
// as a filter change ends it (a new row given values is posted, one left empty is dropped), the
// value typed into the last record is stored, and the grid's rows are the view's.
TEST_F(DBGridFloatGroupsFixture, AnAppendWhoseScrollHandlerChangesTheFilterEndsTheInsert) {
    struct TCase {
        const char* What;
        bool Grouped;
        Word Key;
        bool NewValues;         // the handler gives the new record its Id before the filter
        const char16_t* Filter; // set by the handler over the filter `Id < 18`
        bool Shown;             // the new record is in the view afterwards
    };
    const TCase Cases[] = {
        {"flat, Tab, an empty new row", false, VK_TAB, false, u"Id < 15", false},
        {"flat, Down, an empty new row", false, VK_DOWN, false, u"Id < 15", false},
        {"flat, Tab, the filter keeps the new row", false, VK_TAB, true, u"Id < 15 OR Id > 25", true},
        {"flat, Down, the filter leaves out the new row", false, VK_DOWN, true, u"Id < 15", false},
        {"grouped, Tab, an empty new row", true, VK_TAB, false, u"Code <= 0", false},
        {"grouped, Down, an empty new row", true, VK_DOWN, false, u"Id < 15", false},
        {"grouped, Tab, the filter leaves out the new row", true, VK_TAB, true, u"Id < 15", false},
        {"grouped, Down, the filter keeps the new row", true, VK_DOWN, true, u"Id < 15 OR Id > 25", true},
        {"flat, Insert, an empty new row", false, VK_INSERT, false, u"Id < 15", false},
        {"grouped, Insert, the filter keeps the new row", true, VK_INSERT, true, u"Id < 15 OR Id > 25", true},
    };
    CatchErrors();
    GroupByF();
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    // Code last, so Tab from the value typed into it leaves the last cell.
    const int Last = Grid->Columns()->Count() - 1;
    Column(2)->SetIndex(Last);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->AfterScroll = nullptr;
        Table->CheckBrowseMode();
        TRecordsListKx* List = Table->MemTableData()->RecordsList();
        for (int I = List->Count() - 1; I >= 0; --I) {
            if (List->GetRec(I)->GetDataValue(0, dvvValueKx).AsInteger() > 20) {
                Table->SetFiltered(false);
                ASSERT_TRUE(Table->Locate(u"Id", List->GetRec(I)->GetDataValue(0, dvvValueKx), {}));
                Table->Delete();
            }
        }
        Table->SetFilter(u"Id < 18");
        Table->SetFiltered(true);
        Grid->DataGrouping()->SetActive(Case.Grouped);
        Grid->SetFocus();
        Settle();
        MouseKey(VK_END);
        for (int Page = 0; Page < 10 && Grid->Row() < Grid->RowCount() - 1; ++Page) {
            MouseKey(VK_NEXT);
        }
        Grid->SetSelectedIndex(Last);
        Settle();
        ASSERT_EQ(Grid->Row(), Grid->RowCount() - 1);
        HeldEditWalk Walk(*this);
        ASSERT_TRUE(Walk.Type(u"9706"));
        bool Changes = true;
        Table->AfterScroll = [&](TDataSet*) {
            if (Changes && Table->State() == dsInsert) {
                Changes = false;
                if (Case.NewValues) {
                    Table->FieldByName(u"Id")->SetAsInteger(30);
                }
                Table->SetFilter(Case.Filter);
                Table->SetFiltered(true);
            }
        };
        MouseKey(Case.Key);
        Settle();
        Table->AfterScroll = nullptr;
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_FALSE(Changes) << "the move appended a record";
        EXPECT_EQ(Table->State(), dsBrowse);
        const std::string Lost = Walk.Check();
        EXPECT_TRUE(Lost.empty()) << Lost;
        EXPECT_EQ(List->Count(), Case.NewValues ? 21 : 20);
        EXPECT_EQ(Table->Locate(u"Id", 30, {}), Case.Shown);
        Settle();
        if (Case.Grouped) {
            EXPECT_EQ(Grid->RowCount(),
                      Grid->TopDataOffset() + Grid->DataGrouping()->GroupDataTree()->FlatVisibleCount());
            ExpectGroupNodeOnTheTablesRecord(Grid);
        } else {
            EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + Table->RecordCount());
            EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Table->RecNo() - 1);
        }
    }
}

// A press where no cell is (below the last row, right of the last column, the group panel) went to
// the base grid, which hid the cell's editor first: the typed text was kept only as the grid's
// pending text, the editor came back filled from the field, and the next post stored the old value.
// Every press, and the focus leaving for another control, keeps the typed value on its record; a
// value the grid cannot write is said and stays in the editor.
TEST_F(DBGridMouseFixture, MouseAPressWhereNoCellIsKeepsTheTypedValue) {
    struct TCase {
        const char* What;
        bool Grouped;
        bool Refused;                                     // the grid's write of the value raises
        bool Footer;                                      // the grid shows a footer row
        std::function<TPoint(DBGridMouseFixture&)> Where; // null: the focus goes to another control
    };
    auto LastRowRect = [](DBGridMouseFixture& F) {
        return F.Grid->CalcCellRect(1 + F.Grid->IndicatorOffset(), F.Grid->RowCount() - 1);
    };
    auto Below = [LastRowRect](DBGridMouseFixture& F) {
        const TRect R = LastRowRect(F);
        return TPoint{(R.Left + R.Right) / 2, R.Bottom + 20};
    };
    auto BelowIndicator = [LastRowRect](DBGridMouseFixture& F) {
        return TPoint{F.Grid->CalcCellRect(0, F.Grid->RowCount() - 1).Left + 3, LastRowRect(F).Bottom + 20};
    };
    auto RightOf = [](DBGridMouseFixture& F) {
        const TRect R = F.Grid->CalcCellRect(F.Grid->FullColCount() - 1, F.Grid->TopDataOffset() + 1);
        return TPoint{R.Right + 10, (R.Top + R.Bottom) / 2};
    };
    auto RightOfTitle = [](DBGridMouseFixture& F) {
        const TRect R = F.Grid->CalcCellRect(F.Grid->FullColCount() - 1, 0);
        return TPoint{R.Right + 10, (R.Top + R.Bottom) / 2};
    };
    auto Footer = [](DBGridMouseFixture& F) {
        const TRect R = F.Grid->CalcCellRect(1 + F.Grid->IndicatorOffset(), F.Grid->FullRowCount() - 1);
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    };
    auto GroupPanel = [](DBGridMouseFixture& F) {
        return TPoint{F.Grid->ClientWidth() - 10, F.Grid->DataGrouping()->Top() + 5};
    };
    const TCase Cases[] = {
        {"flat, below the last row", false, false, false, Below},
        {"flat, below the indicator", false, false, false, BelowIndicator},
        {"flat, right of the last column", false, false, false, RightOf},
        {"flat, right of the last title", false, false, false, RightOfTitle},
        {"flat, focus to another control", false, false, false, nullptr},
        {"flat, the footer row", false, false, true, Footer},
        {"grouped, below the last row", true, false, false, Below},
        {"grouped, right of the last column", true, false, false, RightOf},
        {"grouped, the group panel", true, false, false, GroupPanel},
        {"grouped, focus to another control", true, false, false, nullptr},
        {"flat, below the last row, the value refused", false, true, false, Below},
        {"grouped, right of the last column, the value refused", true, true, false, RightOf},
    };
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    TScopeExit Reset([] { Application()->OnException = nullptr; });
    TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
    static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())->SetColumn(Column(3));
    Groups->SetDefaultStateExpanded(true);
    TTestDBGridKx* Other = NewGrid();
    Other->SetBounds(0, 250, 50, 20);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Errors.clear();
        Table->SetFilter(u"Id <= 3");
        Table->SetFiltered(true);
        Groups->SetActive(Case.Grouped);
        Groups->SetGroupPanelVisible(Case.Grouped);
        Grid->SetFooterRowCount(Case.Footer ? 1 : 0);
        Application()->ProcessMessages();
        Settle();
        // Name of the record shown on the last row.
        const TRect Last = LastRowRect(*this);
        Click(TPoint{(Last.Left + Last.Right) / 2, (Last.Top + Last.Bottom) / 2});
        Settle();
        const int Id = CurrentId();
        const String Name = Table->FieldByName(u"Name")->AsString();
        for (const Char C : String(u"Zed")) {
            InputChar(C);
        }
        Application()->ProcessMessages();
        ASSERT_TRUE(EditorShown());
        // The editor may have been open already: the text then ends with what was typed.
        const String Typed = Grid->InplaceEditor()->Text();
        ASSERT_EQ(Typed.substr(Typed.size() - 3), u"Zed");
        if (Case.Where) {
            const TPoint P = Case.Where(*this);
            ASSERT_LT(P.X, Grid->ClientWidth());
            ASSERT_LT(P.Y, Grid->ClientHeight());
            Grid->ThrowOnUpdate = Case.Refused;
            Click(P);
            Grid->ThrowOnUpdate = false;
        } else {
            Other->SetFocus();
            Application()->ProcessMessages();
        }
        Settle();
        if (Case.Refused) {
            // Said once, and the editor keeps the text to mend.
            ASSERT_EQ(Errors.size(), 1u);
            EXPECT_EQ(Errors.front(), u"write failed");
            ASSERT_TRUE(EditorShown());
            Errors.clear();
        }
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? std::string() : Utf8(Errors.front()));
        EXPECT_EQ(CurrentId(), Id);
        if (EditorShown()) {
            EXPECT_EQ(Grid->InplaceEditor()->Text(), Typed) << "the editor shows the typed value";
        }
        Table->CheckBrowseMode();
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), Typed);
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(Name);
        Table->Post();
        Grid->SetFocus();
    }
}

} // namespace kx::test

namespace kx::test {

// The lowest pixels of a title select columns: a press selects one, dragging extends, Ctrl adds,
// Shift extends from the anchor; a press higher up does not.
TEST_F(DBGridMouseFixture, MouseTitleBottomSelectsColumns) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Grid->SetAllowedSelections(TDBGridKxAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
    Application()->ProcessMessages();
    const int Ind = Grid->IndicatorOffset();
    auto Zone = [&](int DataCol) {
        const TRect R = Grid->CalcCellRect(DataCol + Ind, 0);
        return TPoint{(R.Left + R.Right) / 2, R.Bottom - 2};
    };
    TDBGridKxSelectionCols* Cols = Grid->Selection()->Columns();
    Press(Zone(1));
    EXPECT_EQ(Grid->DBGridKxState(), dgsColSelecting);
    Move(TPoint{Zone(3).X, Grid->CalcCellRect(Ind, Grid->TopDataOffset() + 2).Top + 3});
    Release(Zone(3));
    Settle();
    EXPECT_EQ(Cols->Count(), 3);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstColumns);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    Click(Zone(0), TShiftState{ssCtrl});
    Settle();
    EXPECT_EQ(Cols->Count(), 4);
    Click(Zone(2));
    Settle();
    EXPECT_EQ(Cols->Count(), 1);
    Click(Zone(0), TShiftState{ssShift});
    Settle();
    EXPECT_EQ(Cols->Count(), 3) << "from the anchor at 2 to 0";
    Click(TitleAt(1));
    Settle();
    EXPECT_EQ(Cols->Count(), 3) << "the upper part of a title selects nothing";
}

} // namespace kx::test

namespace kx::test {

struct EmptyViewKeyCase {
    const char* Name;
    bool HandlerDropsFilter; // the AfterScroll handler drops the filter once
    bool Grouped;
    Char Key;      // VK_DELETE, VK_BACK or a digit
    bool InEditor; // F2 shows the cell's editor before the key
};

void PrintTo(const EmptyViewKeyCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

// Id and Code of every stored record, in the order of the store.
std::vector<std::pair<String, String>> StoredIdsAndCodes(TMemTableKx* Table) {
    std::vector<std::pair<String, String>> Result;
    TRecordsListKx* List = Table->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) {
        TMemoryRecordKx* Rec = List->GetRec(I);
        Result.emplace_back(VarToStr(Rec->GetDataValue(0, dvvValueKx)), VarToStr(Rec->GetDataValue(2, dvvValueKx)));
    }
    return Result;
}

class DBGridEmptyViewKeyTest : public DBGridFloatGroupsFixture, public ::testing::WithParamInterface<EmptyViewKeyCase> {
public:
    std::vector<std::pair<String, String>> Stored() { return StoredIdsAndCodes(Table); }
};

// The filter `Id > 100` leaves the view empty; a press on the empty row's Code cell shows its
// editor, and a key there starts a new record. An AfterScroll handler that drops the filter then
// ended that insert (the empty new row is dropped by the filter change), record 1 became current,
// and the grid went on: a second start of the edit edited record 1, and Up/Down posted it with
// the digit typed or, grouped, with Code cleared. Now the key is refused with a beep and record 1
// holds what it held. Without the handler, Del or Backspace in the empty editor (or Backspace at
// the grid) deleted nothing yet marked the new record changed, which the next move posted blank;
// now such a key changes nothing.
TEST_P(DBGridEmptyViewKeyTest, AKeyInAnEmptyViewChangesNoRecordItWasNotTypedFor) {
    const EmptyViewKeyCase& Case = GetParam();
    CatchErrors();
    if (Case.Grouped) {
        GroupByF();
    }
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    const auto Before = Stored();
    Table->SetFilter(u"Id > 100");
    Table->SetFiltered(true);
    Grid->SetFocus();
    Settle();
    ASSERT_TRUE(Table->IsEmpty());
    bool Once = Case.HandlerDropsFilter;
    Table->AfterScroll = [&](TDataSet*) {
        if (Once) {
            Once = false;
            Table->SetFiltered(false);
        }
    };
    ASSERT_NO_FATAL_FAILURE(PressTheEmptyRowsCode(Case.InEditor));
    if (Case.Key == VK_DELETE) {
        MouseKey(VK_DELETE);
    } else if (Case.Key == VK_BACK) {
        InputKeyChar(VK_BACK, VK_BACK);
    } else {
        InputChar(Case.Key);
    }
    Application()->ProcessMessages();
    // Up leaves an empty new row at the end without posting it; one given a value is posted.
    MouseKey(VK_UP);
    Settle();
    Table->AfterScroll = nullptr;
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Stored(), Before);
}

const EmptyViewKeyCase EmptyViewKeyCases[] = {
    {"FlatDelete", false, false, VK_DELETE, false},
    {"FlatBackspace", false, false, VK_BACK, false},
    {"GroupedDelete", false, true, VK_DELETE, false},
    {"GroupedBackspace", false, true, VK_BACK, false},
    {"FlatDeleteInTheEditor", false, false, VK_DELETE, true},
    {"FlatBackspaceInTheEditor", false, false, VK_BACK, true},
    {"GroupedDeleteInTheEditor", false, true, VK_DELETE, true},
    {"GroupedBackspaceInTheEditor", false, true, VK_BACK, true},
    {"FlatDeleteFilterDropped", true, false, VK_DELETE, false},
    {"FlatBackspaceFilterDropped", true, false, VK_BACK, false},
    {"FlatDigitFilterDropped", true, false, u'7', false},
    {"GroupedDeleteFilterDropped", true, true, VK_DELETE, false},
    {"GroupedBackspaceFilterDropped", true, true, VK_BACK, false},
    {"GroupedDigitFilterDropped", true, true, u'7', false},
    {"FlatDigitInTheEditorFilterDropped", true, false, u'7', true},
    {"GroupedDigitInTheEditorFilterDropped", true, true, u'7', true},
};

INSTANTIATE_TEST_SUITE_P(Keys, DBGridEmptyViewKeyTest, ::testing::ValuesIn(EmptyViewKeyCases),
                         [](const ::testing::TestParamInfo<EmptyViewKeyCase>& Info) { return Info.param.Name; });

// What comes between the digits refused in an emptied view and the next key.
enum class TAfterRefusal { Nothing, Down, DownAndBack, F2, Escape, ColumnHidden };

struct RefusedKeyCase {
    const char* Name;
    bool Grouped;
    bool InEditor; // F2 shows the empty row's editor before the digits
    TAfterRefusal Then;
    bool Edits; // the next key edits the record then current; else it is refused with a beep
};

void PrintTo(const RefusedKeyCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class DBGridRefusedKeyTest : public DBGridFloatGroupsFixture, public ::testing::WithParamInterface<RefusedKeyCase> {};

// The filter `Id > 100` leaves the view empty and an AfterScroll handler drops it once: the digit
// typed on the empty row's Code cell (at the grid or in its editor) and the one typed after it are
// refused, as record 1, now current, is not the record they were typed for. The refusal was held
// until the editor was loaded again: after a move to another record, away and back, or Escape,
// the user's digits were refused as well; where the cell takes no character (a column the
// program hid) they went nowhere without a beep; and in the editor each refused digit beeped
// twice. Now the refusal ends when another record becomes current or the editor is hidden, and
// every key it refuses beeps once.
TEST_P(DBGridRefusedKeyTest, ARefusedKeyGuardsOnlyTheRecordItLeftCurrent) {
    const RefusedKeyCase& Case = GetParam();
    CatchErrors();
    if (Case.Grouped) {
        GroupByF();
    }
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    const auto Before = StoredIdsAndCodes(Table);
    Table->SetFilter(u"Id > 100");
    Table->SetFiltered(true);
    Grid->SetFocus();
    Settle();
    ASSERT_TRUE(Table->IsEmpty());
    bool Once = true;
    Table->AfterScroll = [&](TDataSet*) {
        if (std::exchange(Once, false)) {
            Table->SetFiltered(false);
        }
    };
    Click(At(2 + Grid->IndicatorOffset(), Grid->TopDataOffset()));
    Settle();
    if (Case.InEditor) {
        MouseKey(VK_F2);
        ASSERT_TRUE(EditorShown());
    }
    int Beeps = HeadlessBackend().BeepCount();
    InputChar(u'7');
    InputChar(u'5');
    Application()->ProcessMessages();
    ASSERT_FALSE(Table->IsEmpty());
    EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 2);
    EXPECT_EQ(StoredIdsAndCodes(Table), Before);
    switch (Case.Then) {
    case TAfterRefusal::Nothing:
        break;
    case TAfterRefusal::Down:
        MouseKey(VK_DOWN);
        break;
    case TAfterRefusal::DownAndBack:
        MouseKey(VK_DOWN);
        MouseKey(VK_UP);
        break;
    case TAfterRefusal::F2:
        MouseKey(VK_F2);
        ASSERT_TRUE(EditorShown());
        Grid->InplaceEditor()->SelectAll();
        break;
    case TAfterRefusal::Escape:
        MouseKey(VK_ESCAPE);
        ASSERT_FALSE(EditorShown());
        break;
    case TAfterRefusal::ColumnHidden:
        Column(2)->SetVisible(false);
        Grid->SetSelectedIndex(2);
        break;
    }
    Settle();
    const String Id = IntToStr(CurrentId());
    Beeps = HeadlessBackend().BeepCount();
    InputChar(u'9');
    Application()->ProcessMessages();
    auto Want = Before;
    if (Case.Edits) {
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps);
        ASSERT_TRUE(EditorShown());
        EXPECT_EQ(Grid->InplaceEditor()->Text(), u"9");
        for (auto& [StoredId, Code] : Want) {
            if (StoredId == Id) {
                Code = u"9";
            }
        }
        // Down posts the record.
        MouseKey(VK_DOWN);
        Settle();
    } else {
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1);
    }
    Table->AfterScroll = nullptr;
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(StoredIdsAndCodes(Table), Want);
}

const RefusedKeyCase RefusedKeyCases[] = {
    {"FlatNextKey", false, false, TAfterRefusal::Nothing, false},
    {"GroupedNextKey", true, false, TAfterRefusal::Nothing, false},
    {"FlatNextKeyInTheEditor", false, true, TAfterRefusal::Nothing, false},
    {"GroupedNextKeyInTheEditor", true, true, TAfterRefusal::Nothing, false},
    {"FlatDown", false, false, TAfterRefusal::Down, true},
    {"GroupedDown", true, false, TAfterRefusal::Down, true},
    {"GroupedDownInTheEditor", true, true, TAfterRefusal::Down, true},
    {"FlatDownAndBack", false, false, TAfterRefusal::DownAndBack, true},
    {"GroupedDownAndBack", true, false, TAfterRefusal::DownAndBack, true},
    {"FlatEditorLoaded", false, false, TAfterRefusal::F2, true},
    {"FlatEditorHidden", false, true, TAfterRefusal::Escape, true},
    {"FlatHiddenColumn", false, false, TAfterRefusal::ColumnHidden, false},
    {"GroupedHiddenColumn", true, false, TAfterRefusal::ColumnHidden, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, DBGridRefusedKeyTest, ::testing::ValuesIn(RefusedKeyCases),
                         [](const ::testing::TestParamInfo<RefusedKeyCase>& Info) { return Info.param.Name; });

// In an empty grouped view the new row a digit begins stands under a group row of its own, a grid
// row below the empty row whose editor the digit was typed into: the grid followed the new row and
// hid that editor, which kept the digit to itself, and the next post (Up, a move) stored the new
// record blank. Now the editor follows the row and the digit is stored.
TEST_F(DBGridFloatGroupsFixture, ADigitTypedIntoAnEmptyViewIsStoredOnTheNewRecord) {
    struct TCase {
        const char* What;
        bool Grouped;
        bool InEditor; // F2 shows the empty row's editor before the digit
    };
    const TCase Cases[] = {
        {"flat", false, false},
        {"flat, in the editor", false, true},
        {"grouped", true, false},
        {"grouped, in the editor", true, true},
    };
    CatchErrors();
    GroupByF();
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    TRecordsListKx* List = Table->MemTableData()->RecordsList();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->DataGrouping()->SetActive(Case.Grouped);
        Table->SetFilter(u"Id > 100");
        Table->SetFiltered(true);
        Grid->SetFocus();
        Settle();
        ASSERT_TRUE(Table->IsEmpty());
        ASSERT_NO_FATAL_FAILURE(PressTheEmptyRowsCode(Case.InEditor));
        InputChar(u'7');
        Application()->ProcessMessages();
        // A post writes what the editor holds.
        Table->CheckBrowseMode();
        Settle();
        EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? std::string() : Messages.front());
        ASSERT_EQ(List->Count(), 21);
        EXPECT_EQ(VarToStr(List->GetRec(20)->GetDataValue(2, dvvValueKx)), u"7");
        Messages.clear();
        Table->SetFiltered(false);
        ASSERT_TRUE(Table->Locate(u"Code", 7, {}));
        Table->Delete();
    }
}

enum class TKeyLeftBy {
    FooterPress,  // a press on the footer from the last row
    PgDn,         // PgDn on the last row
    RefusedInsert // Ins that a BeforeInsert handler refuses
};

struct StaleGroupKeyCase {
    const char* Name;
    TKeyLeftBy LeftBy;
    int Drags; // titles dragged into the front of the group-by panel afterwards: Txt, then Id
};

void PrintTo(const StaleGroupKeyCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class DBGridStaleGroupKeyTest : public DBGridFloatGroupsFixture,
                                public ::testing::WithParamInterface<StaleGroupKeyCase> {};

// Grouped by F, a new row begun by a digit typed into the empty row of a view a filter emptied
// takes the key (a value per group level) the grid set aside for a new row. A move past the last
// row that appended nothing (a press on the footer, PgDn) and an Ins a handler refused left such a
// key behind, and the new row begun later, in another view and perhaps under other group levels,
// took it: F got the last row's value, or with titles dragged into the group-by panel since, Txt,
// Id and F got values of other columns, or levels found none in the shorter key («Variant or safe
// array index out of bounds»). Now a key is set only for a row being begun and dropped when the
// levels change: the new row holds the digit and nothing else.
TEST_P(DBGridStaleGroupKeyTest, ANewRowInAnEmptiedViewTakesNoGroupKeyOfAnotherRow) {
    const StaleGroupKeyCase& Case = GetParam();
    CatchErrors();
    GroupByF();
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    Grid->SetFooterRowCount(1);
    Grid->DataGrouping()->SetGroupPanelVisible(true);
    Form->SetBounds(20, 20, 400, 460);
    Grid->SetBounds(0, 0, 360, 420);
    Grid->SetFocus();
    Settle();
    // Record 19 ends the last group, F 2.
    Goto(19);
    ASSERT_EQ(Grid->Row(), Grid->RowCount() - 1);
    const int LastId = CurrentId();
    switch (Case.LeftBy) {
    case TKeyLeftBy::FooterPress: {
        const TRect R = Grid->CalcCellRect(2 + Grid->IndicatorOffset(), Grid->FullRowCount() - 1);
        Click(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        break;
    }
    case TKeyLeftBy::PgDn:
        MouseKey(VK_NEXT);
        break;
    case TKeyLeftBy::RefusedInsert:
        Table->BeforeInsert = [](TDataSet*) { throw Exception(u"No new rows here"); };
        MouseKey(VK_INSERT);
        Table->BeforeInsert = nullptr;
        ASSERT_EQ(Messages, std::vector<std::string>{"No new rows here"});
        Messages.clear();
        break;
    }
    Settle();
    ASSERT_EQ(Table->State(), dsBrowse);
    ASSERT_EQ(CurrentId(), LastId);
    const int DragCols[] = {5, 0};
    for (int I = 0; I < Case.Drags; ++I) {
        DragIntoOrOutOfTheGroupPanel(*this, DragCols[I], false);
        Settle();
    }
    ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 1 + Case.Drags);
    Table->SetFilter(u"Id > 100");
    Table->SetFiltered(true);
    Settle();
    ASSERT_TRUE(Table->IsEmpty());
    ASSERT_NO_FATAL_FAILURE(PressTheEmptyRowsCode(false));
    InputChar(u'7');
    Application()->ProcessMessages();
    MouseKey(VK_UP);
    Settle();
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Table->State(), dsBrowse);
    TRecordsListKx* List = Table->MemTableData()->RecordsList();
    ASSERT_EQ(List->Count(), 21);
    TMemoryRecordKx* Rec = List->GetRec(20);
    // Id, Name, Code, Done, F and Txt.
    std::vector<std::string> Values;
    for (int I = 0; I < Table->FieldCount(); ++I) {
        Values.push_back(Utf8(VarToStr(Rec->GetDataValue(I, dvvValueKx))));
    }
    EXPECT_EQ(Values, (std::vector<std::string>{"", "", "7", "", "", ""}));
}

const StaleGroupKeyCase StaleGroupKeyCases[] = {
    {"TypedAfterAFooterPress", TKeyLeftBy::FooterPress, 0},
    {"TypedAfterPgDn", TKeyLeftBy::PgDn, 0},
    {"TypedAfterARefusedInsert", TKeyLeftBy::RefusedInsert, 0},
    {"TypedAfterAFooterPressAndADrag", TKeyLeftBy::FooterPress, 1},
    {"TypedAfterAFooterPressAndTwoDrags", TKeyLeftBy::FooterPress, 2},
    {"TypedAfterARefusedInsertAndTwoDrags", TKeyLeftBy::RefusedInsert, 2},
};

INSTANTIATE_TEST_SUITE_P(Keys, DBGridStaleGroupKeyTest, ::testing::ValuesIn(StaleGroupKeyCases),
                         [](const ::testing::TestParamInfo<StaleGroupKeyCase>& Info) { return Info.param.Name; });

// Ins on a grouped row sets its group's key aside for the new row; a BeforeInsert handler that
// groups by another column as well rebuilt the levels, and the new row took the old key under the
// new levels: Txt got the F of its group and F the number of a view row. Now a change of the levels
// drops the key, and the new row holds nothing nobody typed.
TEST_F(DBGridFloatGroupsFixture, ANewRowBegunUnderOtherGroupLevelsTakesNoKeyOfTheOldOnes) {
    CatchErrors();
    GroupByF();
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    Goto(19);
    bool Once = true;
    Table->BeforeInsert = [&](TDataSet*) {
        if (!std::exchange(Once, false)) {
            return;
        }
        TGridDataGroupLevelKx* Level = Grid->DataGrouping()->GroupLevels()->Add();
        Level->SetIndex(0);
        Level->SetColumn(Column(5));
    };
    MouseKey(VK_INSERT);
    Settle();
    Table->BeforeInsert = nullptr;
    EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? std::string() : Messages.front());
    ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 2);
    ASSERT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(VarToStr(Table->FieldByName(u"Txt")->Value()), u"");
    EXPECT_EQ(VarToStr(Table->FieldByName(u"F")->Value()), u"");
    Table->Cancel();
}

} // namespace kx::test
