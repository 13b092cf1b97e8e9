// DBGridKxRowPanelTest.cpp: the row panel: where the cells of one record's panel lie, the panel's
// size on the grid's axes, the scaling of the cells to the client width, the keys that walk the
// panel, the point hit test in both reading orders, the filter row's focus and the lines painted
// between the cells.
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kx::test {
namespace {

struct RowPanelCell {
    const char16_t* Field;
    int Line;
    int Lines;
    int Width;
    bool Visible = true;
};

// The table gets City (string) and Zip (integer) and 10 rows; the grid shows explicit columns laid
// out in the panel by each test.
class RowPanelFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        AddString(Table, u"City", 20, true);
        AddInteger(Table, u"Zip");
        Table->Open();
        for (int I = 1; I <= 10; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Table->FieldByName(u"Code")->SetAsInteger(10 * I);
            Table->FieldByName(u"City")->SetAsString(u"C" + IntToStr(I));
            Table->FieldByName(u"Zip")->SetAsInteger(100 + I);
            Table->Post();
        }
        Table->First();
        Grid->SetBounds(0, 0, 380, 260);
    }
    void UsePanel(std::initializer_list<RowPanelCell> Cells, TDBGridOptions Options) {
        Grid->SetOptions(Options);
        Bind();
        Grid->Columns()->Clear();
        for (const RowPanelCell& Cell : Cells) {
            auto* C = static_cast<TColumnKx*>(Grid->Columns()->Add());
            C->SetFieldName(Cell.Field);
            C->SetWidth(Cell.Width);
            C->SetInRowLinePos(Cell.Line);
            C->SetInRowLineHeight(Cell.Lines);
            C->SetVisible(Cell.Visible);
        }
        Grid->HandleNeeded();
        Grid->RowPanel()->SetActive(true);
    }
    TColumnKx* Col(const char16_t* Field) {
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            if (Grid->Columns()->GetColumn(I)->FieldName() == Field) {
                return Grid->Columns()->GetColumn(I);
            }
        }
        ADD_FAILURE() << "no column";
        return nullptr;
    }
    const TColumnKxInRowPanelPlacement& At(const char16_t* Field) { return Col(Field)->RowPlacement(); }
    int Pitch() { return Grid->InRowPanelLineHeight() + Grid->HorzLineWidth(); }
    std::u16string Selected() {
        const int I = Grid->SelectedIndex();
        return I >= 0 && I < Grid->Columns()->Count() ? Grid->Columns()->GetColumn(I)->FieldName() : u"?";
    }
};

const TDBGridOptions NoLines{dgEditing, dgTitles, dgIndicator, dgTabs};
const TDBGridOptions RowLinesOnly{dgEditing, dgTitles, dgIndicator, dgTabs, dgRowLines};
const TDBGridOptions BothLines{dgEditing, dgTitles, dgIndicator, dgTabs, dgRowLines, dgColLines};

// A (line 0, width 100), B (lines 0-1, width 50), C (line 1, width 80): B starts right of A and C
// right of B's span on line 1; the panel is as wide as C's right edge and two lines high, and the
// grid's axes hold it as one data column and one row height.
TEST_F(RowPanelFixture, CellsFollowTheRightEdgesOfTheirLines) {
    const struct {
        TDBGridOptions Options;
        int BLeft, CLeft, Master;
        const char* What;
    } Cases[] = {
        {NoLines, 100, 150, 230, "no lines"},
        {RowLinesOnly, 100, 150, 230, "row lines: the panel is a line shorter"},
        {BothLines, 101, 152, 232, "column lines count in the edges"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->Columns()->Clear();
        UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 50}, {u"Code", 1, 1, 80}}, Case.Options);
        const int HorzLine = Grid->HorzLineWidth();
        EXPECT_EQ(At(u"Id").Left, 0);
        EXPECT_EQ(At(u"Name").Left, Case.BLeft);
        EXPECT_EQ(At(u"Name").Height, 2 * Pitch() - HorzLine);
        EXPECT_EQ(At(u"Code").Left, Case.CLeft);
        EXPECT_EQ(At(u"Code").Top, Pitch());
        EXPECT_EQ(At(u"Code").DataCellWidth, 80);
        EXPECT_EQ(Grid->GridMasterCellWidth(), Case.Master);
        EXPECT_EQ(Grid->GridMasterCellHeight(), 2 * Pitch() - HorzLine);
        const int First = Grid->FirstDataRawColumn();
        EXPECT_EQ(Grid->ColWidthWithoutLine(First), Case.Master);
        EXPECT_EQ(Grid->GetColWidthAt(First + 1), 0);
        EXPECT_EQ(Grid->GetColWidthAt(First + 2), 0);
        EXPECT_EQ(Grid->RowHeightWithoutLine(0), Grid->GridMasterCellHeight()) << "the title row";
        EXPECT_EQ(Grid->RowHeightWithoutLine(Grid->TopDataOffset()), Grid->GridMasterCellHeight());
        Grid->RowPanel()->SetActive(false);
    }
}

// A hidden cell takes no width, yet lifts every line it spans to the largest edge among them: the
// later cell on its shorter line starts right of it, not at the panel's left. It keeps its place in
// the column order (hidden before visible at one place).
TEST_F(RowPanelFixture, AHiddenCellLiftsTheEdgesOfItsLines) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 70, false}, {u"Code", 1, 1, 80}}, NoLines);
    EXPECT_EQ(At(u"Name").Left, 100);
    EXPECT_EQ(At(u"Name").Width, 0);
    EXPECT_EQ(At(u"Code").Left, 100) << "line 1 was lifted to 100";
    EXPECT_EQ(Grid->GridMasterCellWidth(), 180);
    EXPECT_EQ(Grid->GridMasterCellHeight(), 2 * Pitch());
    EXPECT_EQ(Col(u"Name")->Index(), 1);
    EXPECT_EQ(Col(u"Code")->Index(), 2);
    Col(u"Name")->SetVisible(true);
    EXPECT_EQ(At(u"Code").Left, 170);
    EXPECT_EQ(Grid->GridMasterCellWidth(), 250);
}

// Columns are ordered by their place in the panel: left edge first, then line; a change of a
// column's line relays the panel out at once.
TEST_F(RowPanelFixture, ColumnsAreOrderedByTheirPlace) {
    UsePanel({{u"Zip", 0, 1, 60}, {u"Id", 1, 1, 40}, {u"Name", 0, 1, 50}, {u"Code", 1, 1, 90}}, NoLines);
    const char16_t* Expected[] = {u"Zip", u"Id", u"Code", u"Name"};
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Grid->Columns()->GetColumn(I)->FieldName(), Expected[I]) << I;
    }
    Col(u"Name")->SetInRowLinePos(2);
    EXPECT_EQ(At(u"Name").Left, 0);
    EXPECT_EQ(At(u"Name").Top, 2 * Pitch());
    EXPECT_EQ(Grid->GridMasterCellHeight(), 3 * Pitch());
}

TEST_F(RowPanelFixture, OutOfRangeLinesReadAsTheNearestSoundOnes) {
    auto* C = static_cast<TColumnKx*>(Grid->Columns()->Add());
    C->SetInRowLinePos(-3);
    C->SetInRowLineHeight(0);
    EXPECT_EQ(C->InRowLinePos(), 0);
    EXPECT_EQ(C->InRowLineHeight(), 1);
    C->SetInRowLineHeight(-2);
    EXPECT_EQ(C->InRowLineHeight(), 1);
}

// A stored form's wild line numbers end at the panel's last line instead of overflowing.
TEST_F(RowPanelFixture, WildLineNumbersStopAtThePanelsLastLine) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 1, 50}}, RowLinesOnly);
    Col(u"Name")->SetInRowLinePos(2147483647);
    Col(u"Name")->SetInRowLineHeight(2147483647);
    EXPECT_EQ(At(u"Name").Top, 1023 * Pitch());
    EXPECT_EQ(At(u"Name").Height, Pitch() - 1);
    EXPECT_EQ(Grid->GridMasterCellHeight(), 1024 * Pitch() - 1);
    Col(u"Id")->SetInRowLineHeight(2147483647);
    EXPECT_EQ(At(u"Id").Height, 1024 * Pitch() - 1);
    EXPECT_EQ(At(u"Name").Left, 100) << "Id now spans Name's line";
}

// Both edges of each cell are scaled and rounded half to even, and the width is what lies between
// them. Id and Name share line 0 (5 + 5), Code fills line 1 (10).
TEST_F(RowPanelFixture, ScalingRoundsBothEdgesHalfToEven) {
    const struct {
        TDBGridOptions Options;
        int Divisor, Denominator;
        int Id, Name, Code;
        const char* What;
    } Cases[] = {
        {NoLines, 10, 15, 8, 7, 15, "7.5 goes up to 8"},
        {NoLines, 10, 25, 12, 13, 25, "12.5 goes down to 12"},
        {NoLines, 10, 5, 2, 3, 5, "2.5 goes down to 2"},
        {BothLines, 11, 22, 11, 11, 21, "the column line is scaled with the cell and taken off after"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->Columns()->Clear();
        UsePanel({{u"Id", 0, 1, 5}, {u"Name", 0, 1, 5}, {u"Code", 1, 1, 10}}, Case.Options);
        Grid->Columns()->ScaleWidths(Case.Divisor, Case.Denominator);
        EXPECT_EQ(Col(u"Id")->Width(), Case.Id);
        EXPECT_EQ(Col(u"Name")->Width(), Case.Name);
        EXPECT_EQ(Col(u"Code")->Width(), Case.Code);
        EXPECT_EQ(At(u"Name").Left, Case.Id + Grid->VertLineWidth()) << "laid out again";
        Grid->RowPanel()->SetActive(false);
    }
}

// With auto-fit the panel fills the room beside the indicator, and lines that ended together still
// do; a panel of hidden columns only is 0 wide and scales nothing (no division by zero).
TEST_F(RowPanelFixture, AutoFitScalesThePanelToTheClientWidth) {
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowKx);
    UsePanel({{u"Id", 0, 1, 50}, {u"Name", 0, 1, 70}, {u"Code", 1, 1, 121}}, BothLines);
    Grid->SetAutoFitColWidths(true);
    const int Room = Grid->HorzAxis()->GridClientLen() - Grid->GetColWidthAt(0) - 1;
    EXPECT_EQ(Grid->GridMasterCellWidth() + Grid->VertLineWidth(), Room);
    EXPECT_EQ(At(u"Name").Left + At(u"Name").Width, At(u"Code").Width) << "both lines end together";

    Grid->SetAutoFitColWidths(false);
    Grid->RowPanel()->SetActive(false);
    UsePanel({{u"Id", 0, 1, 50, false}, {u"Name", 0, 1, 70, false}}, NoLines);
    Grid->SetAutoFitColWidths(true);
    EXPECT_EQ(Col(u"Id")->Width(), 50);
    EXPECT_EQ(Col(u"Name")->Width(), 70);
    Grid->Columns()->ScaleWidths(0, 100);
    EXPECT_EQ(Col(u"Name")->Width(), 70);
}

// The point hit test inside a panel: data cells measured with their lines, the x mirrored from the
// panel's width (232) for right-to-left reading. A hidden cell at the place of the next cell never
// answers (Zip at 152 on line 1). Layout with both lines: Id [0,101), Name lines 0-1 [101,152),
// Code line 1 [152,233).
TEST_F(RowPanelFixture, ThePointHitTestFindsTheCellInBothReadingOrders) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 50}, {u"Zip", 1, 1, 30, false}, {u"Code", 1, 1, 80}}, BothLines);
    const int P = Pitch();
    const struct {
        int X, Y;
        const char16_t* Ltr;
        const char16_t* Rtl;
    } Cases[] = {
        {0, 0, u"Id", nullptr},     {100, 0, u"Id", u"Name"},   {101, 0, u"Name", u"Name"},
        {140, 0, u"Name", u"Id"},   {152, P, u"Code", nullptr}, {80, P, nullptr, u"Code"},
        {232, P, u"Code", nullptr}, {5, P, nullptr, u"Code"},   {233, P, nullptr, nullptr},
    };
    for (const bool Rtl : {false, true}) {
        Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::to_string(Case.X) + "," + std::to_string(Case.Y) + (Rtl ? " rtl" : " ltr"));
            const char16_t* Want = Rtl ? Case.Rtl : Case.Ltr;
            TColumnKx* Found = Grid->GetColumnInRowPanelAtPos(TPoint{Case.X, Case.Y}, false);
            if (Want == nullptr) {
                EXPECT_EQ(Found, nullptr);
            } else {
                EXPECT_EQ(Found, Col(Want));
            }
        }
    }
}

// The cell rectangle walk is never mirrored; it answers the cell with or without its lines, and
// leaves the last cell tried when none holds the point.
TEST_F(RowPanelFixture, TheCellRectangleWalkAnswersTheCellAndItsLines) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 50}, {u"Code", 1, 1, 80}}, BothLines);
    Grid->SetBiDiMode(bdRightToLeft);
    const int P = Pitch();
    TRect R;
    EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint{10, 0}, R, false), Col(u"Id"));
    EXPECT_EQ(R, (TRect{0, 0, 100, P - 1}));
    EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint{100, 0}, R, false), nullptr) << "the line is outside";
    EXPECT_EQ(R, (TRect{152, P, 232, 2 * P - 1}));
    EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint{100, 0}, R, true), Col(u"Id"));
    EXPECT_EQ(R, (TRect{0, 0, 101, P}));
}

// A cell button's drop-down goes under the column's own cell in the panel, not under the panel.
TEST_F(RowPanelFixture, TheEditRectangleIsTheColumnsPanelDataCell) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 50}, {u"Code", 1, 1, 80}}, BothLines);
    const int Raw = Grid->FirstDataRawColumn();
    const int DataRow = Grid->TopDataOffset() + 1;
    const TRect Panel = Grid->CellRectAbs(Raw, DataRow, false);
    const TRect R = Grid->CellEditRect(Raw, DataRow, Col(u"Code"));
    EXPECT_EQ(R, (TRect{Panel.Left + 152, Panel.Top + Pitch(), Panel.Left + 232, Panel.Top + 2 * Pitch() - 1}));
}

// A panel wider than the client scrolls across by pixels to show the current cell: a cell beyond
// the right edge comes in with its right edge (and its line) at the client's edge, a cell wider
// than the client shows its left edge, and a cell left of the view brings the view back to it.
TEST_F(RowPanelFixture, TheCurrentCellIsScrolledIntoView) {
    Grid->SetWidth(260);
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 1, 150}, {u"Code", 0, 1, 90}, {u"City", 1, 1, 400}}, BothLines);
    const int Client = Grid->HorzAxis()->RolClientLen();
    ASSERT_LT(Client, 300);
    const struct {
        const char16_t* Field;
        Int64 Pos;
    } Steps[] = {
        {u"Code", 252 + 90 + 1 - Client}, {u"Id", 0}, {u"City", 0}, {u"Name", 101 + 150 + 1 - Client}, {u"Id", 0},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(std::string(Step.Field, Step.Field + std::char_traits<char16_t>::length(Step.Field)));
        Grid->SetSelectedIndex(Col(Step.Field)->Index());
        EXPECT_EQ(Grid->GetHorzScrollPos(), Step.Pos);
    }
    // A cell ending under the part of the client the indicator covers is cut off too.
    ASSERT_GT(Grid->ClientWidth(), Client + 6);
    Col(u"Name")->SetWidth(Client - 101 + 5);
    Grid->SetSelectedIndex(Col(u"Name")->Index());
    EXPECT_EQ(Grid->GetHorzScrollPos(), 6);
}

// The designer's hit test: a point on the panel's title row, only while the panel is active.
TEST_F(RowPanelFixture, ATitlePointIsOneOnThePanelsTitleRow) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 50}}, BothLines);
    const int Raw = Grid->FirstDataRawColumn();
    const TRect Title = Grid->CellRect(Raw, 0);
    const TRect Data = Grid->CellRect(Raw, Grid->TopDataOffset());
    const TRect Indicator = Grid->CellRect(0, 0);
    EXPECT_TRUE(Grid->IsRowPanelTitlePoint(TPoint{Title.Left + 120, Title.Top + 20}));
    EXPECT_FALSE(Grid->IsRowPanelTitlePoint(TPoint{Data.Left + 5, Data.Top + 5}));
    EXPECT_FALSE(Grid->IsRowPanelTitlePoint(TPoint{Indicator.Left + 2, Indicator.Top + 2}));
    Grid->RowPanel()->SetActive(false);
    EXPECT_FALSE(Grid->IsRowPanelTitlePoint(TPoint{Title.Left + 5, Title.Top + 5}));
}

// The filter row's cell takes the focus only while its column's filter shows.
TEST_F(RowPanelFixture, AFilterRowCellIsFocusableOnlyWhileItsFilterShows) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 1, 50}}, BothLines);
    Grid->RowPanel()->SetActive(false);
    Grid->STFilter()->SetVisible(true);
    int FilterRow = -1;
    for (int R = 0; R < Grid->TopDataOffset(); ++R) {
        int AreaCol = 0;
        int AreaRow = 0;
        if (Grid->GetCellAreaType(Grid->FirstDataRawColumn(), R, AreaCol, AreaRow).VertType == vctSubTitleKx) {
            FilterRow = R;
        }
    }
    ASSERT_GE(FilterRow, 0);
    const int Raw = Grid->FirstDataRawColumn();
    EXPECT_TRUE(Grid->CanFocusCell(Raw, FilterRow));
    Col(u"Id")->STFilter()->SetVisible(false);
    EXPECT_FALSE(Grid->CanFocusCell(Raw, FilterRow));
    EXPECT_TRUE(Grid->CanFocusCell(Raw + 1, FilterRow)) << "Name's filter still shows";
    EXPECT_TRUE(Grid->CanFocusCell(Raw, Grid->TopDataOffset())) << "data cells are not concerned";
}

// In the panel's filter row a press finds the panel cell under it, and the filter editor lies over
// that cell (its title placement, cut at the filter row's bottom), mirrored right-to-left.
TEST_F(RowPanelFixture, TheFilterRowEditsThePanelCellUnderThePress) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 1, 60}, {u"Code", 1, 1, 80}}, BothLines);
    Grid->STFilter()->SetVisible(true);
    Grid->SetFocus();
    Application()->ProcessMessages();
    for (const bool Rtl : {false, true}) {
        SCOPED_TRACE(Rtl ? "rtl" : "ltr");
        Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        Application()->ProcessMessages();
        const TRect Row = Grid->CellRect(Grid->FirstDataRawColumn(), Grid->TopDataOffset() - 1, false);
        const int NameLeft = Rtl ? Row.Right - 101 - 60 : Row.Left + 101;
        Grid->StopFilterEdit();
        ASSERT_TRUE(Grid->StartFilterEditingAt(NameLeft + 30, Row.Top + 3));
        Application()->ProcessMessages();
        ASSERT_TRUE(Grid->FilterEditMode());
        EXPECT_EQ(Selected(), u"Name");
        ASSERT_NE(Grid->FilterEdit(), nullptr);
        const int Bottom = std::min(Row.Top + Grid->InRowPanelLineHeight(), static_cast<int>(Row.Bottom));
        EXPECT_EQ(Grid->FilterEdit()->BoundsRect(), (TRect{NameLeft + 1, Row.Top, NameLeft + 60, Bottom}));
        EXPECT_TRUE(Grid->FilterEdit()->Visible());
    }
}

// Over a dataset read through its record window, following the active record puts the grid's
// column back on the panel (a column of width 0 beside it would take the editor and the keys),
// while the panel's own current cell stays.
TEST_F(RowPanelFixture, FollowingTheRecordPutsTheGridColumnBackOnThePanel) {
    Grid->SetTryUseMemTableInt(false);
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 1, 50}, {u"Code", 1, 1, 80}}, BothLines);
    ASSERT_FALSE(Grid->UsesMemTable());
    Grid->SetSelectedIndex(Col(u"Code")->Index());
    const int Panel = Grid->FirstDataRawColumn();
    for (const int Step : {1, 1, -1}) {
        SCOPED_TRACE(Step);
        Grid->SetCol(Panel + 1);
        ASSERT_EQ(Grid->Col(), Panel + 1);
        Table->MoveBy(Step);
        Grid->FollowActiveRecord();
        EXPECT_EQ(Grid->Col(), Panel);
        EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Grid->DataLink()->ActiveRecord());
        EXPECT_EQ(Selected(), u"Code");
    }
}

// Keys inside a focused panel. Line 0: Id 100, Name 100; line 1: Code 60, City 140; line 2: Zip 200.
// The panel orders the columns Id, Code, Zip, City, Name.
class RowPanelKeysFixture : public RowPanelFixture {
protected:
    void SetUp() override {
        RowPanelFixture::SetUp();
        UsePanel(
            {{u"Id", 0, 1, 100}, {u"Name", 0, 1, 100}, {u"Code", 1, 1, 60}, {u"City", 1, 1, 140}, {u"Zip", 2, 1, 200}},
            BothLines);
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void GoTo(int Id, const char16_t* Field) {
        Table->Locate(u"Id", Id, {});
        Grid->SetSelectedIndex(Col(Field)->Index());
        Grid->Columns()->SetUpDownBaseColumn(nullptr);
    }
    void Stroke(Word Key, bool Shift = false) {
        HeadlessBackend().KeyStroke(Key, Shift, false);
        Application()->ProcessMessages();
    }
    int Id() { return Table->FieldByName(u"Id")->AsInteger(); }
};

TEST_F(RowPanelKeysFixture, KeysWalkThePanel) {
    const struct {
        const char* What;
        TRowPanelNavKeysNavigationTypeKx Nav;
        TRowPanelTabNavigationTypeKx Tab;
        int FromId;
        const char16_t* From;
        Word Key;
        int ToId;
        const char16_t* To;
    } Cases[] = {
        {"Right on the line", rpntCellToCellKx, rpntUpToDownPriorityKx, 5, u"Id", VK_RIGHT, 5, u"Name"},
        {"Right on the line's last cell stays", rpntCellToCellKx, rpntUpToDownPriorityKx, 5, u"Name", VK_RIGHT, 5,
         u"Name"},
        {"Left on the line's first cell stays", rpntCellToCellKx, rpntUpToDownPriorityKx, 5, u"Code", VK_LEFT, 5,
         u"Code"},
        {"Down to the overlapping cell", rpntCellToCellKx, rpntUpToDownPriorityKx, 5, u"Name", VK_DOWN, 5, u"City"},
        {"Down: of two overlapping cells the left one", rpntCellToCellKx, rpntUpToDownPriorityKx, 5, u"Id", VK_DOWN, 5,
         u"Code"},
        {"Up to the overlapping cell", rpntCellToCellKx, rpntUpToDownPriorityKx, 5, u"City", VK_UP, 5, u"Id"},
        {"Down from the bottom goes to the next record's top", rpntCellToCellKx, rpntUpToDownPriorityKx, 5, u"Zip",
         VK_DOWN, 6, u"Id"},
        {"Up from the top goes to the previous record's bottom", rpntCellToCellKx, rpntUpToDownPriorityKx, 5, u"Name",
         VK_UP, 4, u"Zip"},
        {"Up on the first record stays", rpntCellToCellKx, rpntUpToDownPriorityKx, 1, u"Name", VK_UP, 1, u"Name"},
        {"Tab along the lines wraps to the next line", rpntCellToCellKx, rpntLeftToRightPriorityKx, 5, u"Name", VK_TAB,
         5, u"Code"},
        {"Tab along the lines from the last cell goes to the next record", rpntRowToRowKx, rpntLeftToRightPriorityKx, 5,
         u"Zip", VK_TAB, 6, u"Id"},
        {"Tab by index, in the panel's order", rpntRowToRowKx, rpntUpToDownPriorityKx, 5, u"Id", VK_TAB, 5, u"Code"},
        {"Tab by index from the last index goes to the next record", rpntRowToRowKx, rpntUpToDownPriorityKx, 5, u"Name",
         VK_TAB, 6, u"Id"},
        {"Right from record to record moves by index", rpntRowToRowKx, rpntUpToDownPriorityKx, 5, u"Code", VK_RIGHT, 5,
         u"Zip"},
        {"Down from record to record", rpntRowToRowKx, rpntUpToDownPriorityKx, 5, u"Name", VK_DOWN, 6, u"Name"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->RowPanel()->SetNavKeysNavigationType(Case.Nav);
        Grid->RowPanel()->SetTabNavigationType(Case.Tab);
        GoTo(Case.FromId, Case.From);
        Stroke(Case.Key);
        EXPECT_EQ(Id(), Case.ToId);
        EXPECT_EQ(Selected(), Case.To);
        EXPECT_EQ(Grid->Col(), Grid->FirstDataRawColumn()) << "the grid column stays the panel";
    }
}

// A press on a panel cell of another record makes that record and that cell current; a press
// beside the cells leaves the cell as it was.
TEST_F(RowPanelKeysFixture, APressOnAPanelCellMakesItCurrent) {
    GoTo(1, u"Id");
    const TRect Third = Grid->CellRect(Grid->FirstDataRawColumn(), Grid->TopDataOffset() + 2);
    const TColumnKxInRowPanelPlacement& City = At(u"City");
    HeadlessBackend().ClickWindow(Grid->Handle(), TPoint{Third.Left + City.DataCellLeft + 5, Third.Top + City.Top + 3});
    Application()->ProcessMessages();
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Selected(), u"City");
    const TRect Current = Grid->CellRect(Grid->FirstDataRawColumn(), Grid->Row());
    HeadlessBackend().ClickWindow(Grid->Handle(), TPoint{Current.Left + 250, Current.Top + 3});
    Application()->ProcessMessages();
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Selected(), u"City") << "no cell there";
}

// Hot tracking follows the panel's cell under the mouse, not the panel's grid cell.
TEST_F(RowPanelKeysFixture, HotTrackingFollowsThePanelsCell) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghHotTrack});
    const TRect Second = Grid->CellRect(Grid->FirstDataRawColumn(), Grid->TopDataOffset() + 1);
    const struct {
        const char16_t* Field;
        int DX;
    } Moves[] = {{u"City", 5}, {u"Code", 2}, {u"Name", 90}, {u"Zip", 150}};
    for (const auto& Move : Moves) {
        const int X = At(Move.Field).DataCellLeft + Move.DX;
        const int Y = At(Move.Field).Top + 3;
        HeadlessBackend().MouseMove(
            HeadlessBackend().ScreenPoint(Grid->Handle(), TPoint{Second.Left + X, Second.Top + Y}));
        Application()->ProcessMessages();
        EXPECT_EQ(Grid->HotTrackCell().Y, Grid->TopDataOffset() + 1);
        EXPECT_EQ(Grid->RowPanelHotColumn(), Col(Move.Field)->Index());
    }
}

// Up and Down remember where a run of moves started: from Name down to City and Zip, and back up
// to Name rather than to the left Id.
TEST_F(RowPanelKeysFixture, ARunOfVerticalMovesComesBackToItsColumn) {
    Grid->RowPanel()->SetNavKeysNavigationType(rpntCellToCellKx);
    GoTo(5, u"Name");
    const struct {
        Word Key;
        const char16_t* To;
    } Steps[] = {{VK_DOWN, u"City"}, {VK_DOWN, u"Zip"}, {VK_UP, u"City"}, {VK_UP, u"Name"}};
    for (const auto& Step : Steps) {
        Stroke(Step.Key);
        EXPECT_EQ(Selected(), Step.To);
    }
}

// The panel's cells have lines between them, in both looks: under Id (which ends above the row's
// bottom) and right of Id (which ends left of the row's right edge); the title row's are dark, the
// current row's bright and other rows' paler.
TEST_F(RowPanelFixture, LinesArePaintedBetweenThePanelsCells) {
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 50}, {u"Code", 1, 1, 80}}, BothLines);
    Grid->GridLineParams()->SetDataHorzLines(true);
    Grid->SetSelectedIndex(Col(u"Code")->Index());
    // The image is in window coordinates: the grid's border lies around the client area.
    TRect Window;
    GetWindowRect(Grid->Handle(), Window);
    const TPoint Origin = Grid->ClientOrigin();
    const auto Pixel = [&](int X, int Y) {
        const int WX = X + Origin.X - Window.Left;
        const int WY = Y + Origin.Y - Window.Top;
        return static_cast<TColor>(GetWindowImage(Grid->Handle()).PixelColor(WX, WY));
    };
    const auto Rgb = [](TColor C) { return static_cast<TColor>(ColorToRGB(C)); };
    for (const bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        Grid->Invalidate();
        Application()->ProcessMessages();
        const TColor Bright = Rgb(Grid->GridLineParams()->GetBrightColor());
        const TColor Pale = Rgb(MixColorsByPercent(Grid->GridLineParams()->GetBrightColor(), clWindow, 66));
        const TColor Dark = Rgb(Grid->GridLineParams()->GetDarkColor());
        ASSERT_NE(Bright, Pale);
        const TRect Title = Grid->CellRect(Grid->FirstDataRawColumn(), 0);
        const TRect Current = Grid->CellRect(Grid->FirstDataRawColumn(), Grid->Row());
        const TRect Other = Grid->CellRect(Grid->FirstDataRawColumn(), Grid->Row() + 1);
        const int Left = Current.Left;
        const int LineY = Pitch() - 1;
        EXPECT_EQ(Pixel(Left + 50, Title.Top + LineY), Dark) << "under Id, title row";
        EXPECT_EQ(Pixel(Left + 50, Current.Top + LineY), Bright) << "under Id, current row";
        EXPECT_EQ(Pixel(Left + 100, Current.Top + 3), Bright) << "right of Id, current row";
        EXPECT_EQ(Pixel(Left + 50, Other.Top + LineY), Pale) << "under Id, another row";
        EXPECT_NE(Pixel(Left + 120, Current.Top + LineY), Bright) << "Name spans both lines";
    }
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// The cell editor in a focused panel. Line 0: Id 100, Name 100; line 1: Code 60, City 140; line 2:
// Zip 200.
class RowPanelEditorFixture : public RowPanelKeysFixture {
protected:
    TInplaceEdit* Editor() { return Grid->InplaceEditor(); }
    // The column's data cell in the current panel, within the column's editor margins.
    TRect PanelCell(const char16_t* Field) {
        const TRect Panel = Grid->CellRectAbs(Grid->FirstDataRawColumn(), Grid->Row(), false);
        const TColumnKxInRowPanelPlacement& P = At(Field);
        TRect R{Panel.Left + P.DataCellLeft, Panel.Top + P.Top, Panel.Left + P.DataCellLeft + P.DataCellWidth,
                Panel.Top + P.Top + P.Height};
        if (Grid->UseRightToLeftAlignment()) {
            R = TRect{Panel.Right - P.DataCellLeft - P.DataCellWidth, R.Top, Panel.Right - P.DataCellLeft, R.Bottom};
        }
        R.Left += Col(Field)->GetCellEditorLeftMargin();
        R.Right -= Col(Field)->GetCellEditorRightMargin();
        return R;
    }
};

// The editor lies over the current panel cell, not over the panel, and is loaded again with all its
// text selected whenever the panel cell changes (it stays shown, as the grid always shows it): on
// another line of the same record as well as on another record. Hiding forgets the cell it was
// loaded for.
TEST_F(RowPanelEditorFixture, TheEditorFollowsTheCurrentPanelCell) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgAlwaysShowEditor});
    GoTo(5, u"City");
    Grid->ShowCellEditor();
    Application()->ProcessMessages();
    const struct {
        int Id;
        const char16_t* Field;
        const char* Text;
    } Steps[] = {{5, u"City", "C5"}, {5, u"Name", "N5"}, {5, u"Code", "50"}, {6, u"Code", "60"}, {6, u"Zip", "106"}};
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Text);
        Table->Locate(u"Id", Step.Id, {});
        Grid->SetSelectedIndex(Col(Step.Field)->Index());
        Application()->ProcessMessages();
        ASSERT_NE(Editor(), nullptr);
        ASSERT_TRUE(Editor()->Visible());
        EXPECT_EQ(Utf8(Editor()->Text()), Step.Text);
        EXPECT_EQ(Editor()->SelStart(), 0);
        EXPECT_EQ(Editor()->SelLength(), static_cast<int>(std::strlen(Step.Text)));
        EXPECT_EQ(Editor()->BoundsRect(), PanelCell(Step.Field));
        EXPECT_EQ(Grid->InplaceColInRowPanel(), Col(Step.Field)->Index());
        EXPECT_EQ(Grid->InplaceRowInPanel(), Grid->Row());
    }
    Grid->HideCellEditor();
    EXPECT_FALSE(Editor()->Visible());
    EXPECT_EQ(Grid->InplaceColInRowPanel(), -1);
    EXPECT_EQ(Grid->InplaceRowInPanel(), -1);
}

// Repainting the editor in the panel asks for the editor's own window only: the panel's cell under
// it is repainted with its row. Without the panel the grid under the editor is asked for too.
TEST_F(RowPanelEditorFixture, TheEditorRepaintsItsOwnWindowOnlyInThePanel) {
    for (const bool Panel : {true, false}) {
        SCOPED_TRACE(Panel ? "panel" : "no panel");
        Grid->RowPanel()->SetActive(Panel);
        if (Panel) {
            GoTo(2, u"City");
        }
        Grid->ShowCellEditor();
        Application()->ProcessMessages();
        ASSERT_TRUE(Editor() != nullptr && Editor()->Visible());
        Grid->Update();
        Editor()->Update();
        ASSERT_FALSE(GetUpdateRect(Grid->Handle(), nullptr, false));
        Editor()->Invalidate();
        EXPECT_TRUE(GetUpdateRect(Editor()->Handle(), nullptr, false));
        EXPECT_EQ(GetUpdateRect(Grid->Handle(), nullptr, false), !Panel);
        Application()->ProcessMessages();
    }
}

// With the detail panel on, the first visible cell's editor leaves the sign's 18 pixels on the
// reading-start side; other cells keep their whole width.
TEST_F(RowPanelEditorFixture, TheFirstCellLeavesRoomForTheDetailSign) {
    const struct {
        bool Detail;
        bool Rtl;
        const char16_t* Field;
        int LeftCut, RightCut;
    } Cases[] = {
        {false, false, u"Id", 0, 0},  {true, false, u"Id", 18, 0}, {true, true, u"Id", 0, 18},
        {true, false, u"City", 0, 0}, {true, true, u"Name", 0, 0}, {false, true, u"Zip", 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Field, Case.Field + std::char_traits<char16_t>::length(Case.Field)) +
                     (Case.Detail ? " detail" : "") + (Case.Rtl ? " rtl" : ""));
        Grid->SetBiDiMode(Case.Rtl ? bdRightToLeft : bdLeftToRight);
        Grid->RowDetailPanel()->SetActive(Case.Detail);
        GoTo(3, Case.Field);
        Grid->ShowCellEditor();
        Application()->ProcessMessages();
        ASSERT_TRUE(Editor() != nullptr && Editor()->Visible());
        TRect Want = PanelCell(Case.Field);
        Want.Left += Case.LeftCut;
        Want.Right -= Case.RightCut;
        EXPECT_EQ(Editor()->BoundsRect(), Want);
    }
}

// Typed text goes back to the grid when the editor moves to another panel cell, and reaches the
// record's field when the record changes.
TEST_F(RowPanelEditorFixture, TypedTextReachesTheFieldOfItsPanelCell) {
    GoTo(2, u"Name");
    for (Char C : String(u"Zed")) {
        PostMessage(Grid->Handle(), WM_CHAR, C, 0);
    }
    Application()->ProcessMessages();
    ASSERT_TRUE(Editor() != nullptr && Editor()->Visible());
    ASSERT_EQ(Utf8(Editor()->Text()), "Zed");
    Grid->SetSelectedIndex(Col(u"City")->Index());
    Application()->ProcessMessages();
    EXPECT_EQ(Utf8(Grid->EditText()), "Zed") << "handed back on leaving the cell";
    Stroke(VK_DOWN);
    ASSERT_EQ(Id(), 3);
    Table->Locate(u"Id", 2, {});
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Zed");
    EXPECT_EQ(Utf8(Table->FieldByName(u"City")->AsString()), "C2");
}

// Showing the editor brings its panel cell into view when the panel was scrolled away from it.
TEST_F(RowPanelFixture, ShowingTheEditorScrollsItsCellIntoView) {
    Grid->SetWidth(260);
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 1, 150}, {u"Code", 0, 1, 90}}, BothLines);
    Grid->SetFocus();
    Application()->ProcessMessages();
    Grid->SetSelectedIndex(Col(u"Code")->Index());
    const Int64 Shown = Grid->GetHorzScrollPos();
    ASSERT_GT(Shown, 0);
    Grid->SetHorzScrollPos(0);
    Grid->ShowCellEditor();
    EXPECT_EQ(Grid->GetHorzScrollPos(), Shown);
    ASSERT_TRUE(Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Visible());
    EXPECT_GE(Grid->InplaceEditor()->Left(), 0);
    EXPECT_LE(Grid->InplaceEditor()->BoundsRect().Right, Grid->ClientWidth());
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// A cell button of a panel cell is found at that cell's place in the panel: every point that
// answers the button lies inside the cell's data rectangle, at its right end, and no other line of
// the panel answers it. Named, the column takes the point relative to its own data cell.
TEST_F(RowPanelKeysFixture, ACellsButtonIsFoundAtItsPanelCell) {
    auto* Button = static_cast<TCellButtonKx*>(Col(u"City")->CellButtons()->Add());
    Button->SetStyle(ebsUpDownKx);
    Grid->LayoutChanged();
    Application()->ProcessMessages();
    const int Raw = Grid->FirstDataRawColumn();
    const int Row = Grid->TopDataOffset() + 1;
    const TColumnKxInRowPanelPlacement& City = At(u"City");
    for (const int Y : {At(u"Id").Top + 3, City.Top + 3, At(u"Zip").Top + 3}) {
        SCOPED_TRACE(Y);
        int First = -1;
        int Last = -1;
        for (int X = 0; X < Grid->GridMasterCellWidth(); ++X) {
            TInCellPlaceBoxKx* Child = Grid->PlaceBoxChildAt(Raw, Row, nullptr, X, Y);
            if (Child != nullptr && Child->Control() == Button) {
                First = First < 0 ? X : First;
                Last = X;
            }
        }
        if (Y != City.Top + 3) {
            EXPECT_EQ(First, -1);
            continue;
        }
        EXPECT_GT(First, City.DataCellLeft + City.DataCellWidth / 2);
        EXPECT_EQ(Last, City.DataCellLeft + City.DataCellWidth - 1);
        // Named, the column takes the point relative to its own data cell, as a hint gives it.
        for (const int X : {First, Last}) {
            TInCellPlaceBoxKx* Child = Grid->PlaceBoxChildAt(Raw, Row, Col(u"City"), X - City.DataCellLeft, 3);
            EXPECT_TRUE(Child != nullptr && Child->Control() == Button);
        }
        TInCellPlaceBoxKx* Text = Grid->PlaceBoxChildAt(Raw, Row, Col(u"City"), First - City.DataCellLeft - 2, 3);
        EXPECT_TRUE(Text == nullptr || Text->Control() != Button);
    }
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// In the designer the grid offers column sizing only until its columns are customized, then
// column sizing and moving, and row sizing as well with the row panel; at run time its own options.
TEST_F(RowPanelFixture, TheDesignerSizesAndMovesByTheEffectiveOptions) {
    Grid->SetOptions(BothLines);
    Bind();
    const TGridOptionsKx RunTime = Grid->TCustomGridKx::Options();
    EXPECT_EQ(Grid->EffectiveGridOptions(), RunTime);
    Grid->SetDesigning(true, false);
    EXPECT_EQ(Grid->EffectiveGridOptions(), TGridOptionsKx{goColSizingKx}) << "columns follow the fields";
    UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 50}}, BothLines);
    EXPECT_EQ(Grid->EffectiveGridOptions(), (TGridOptionsKx{goRowSizingKx, goColSizingKx, goColMovingKx}));
    Grid->RowPanel()->SetActive(false);
    EXPECT_EQ(Grid->EffectiveGridOptions(), (TGridOptionsKx{goColSizingKx, goColMovingKx}));
    Grid->SetDesigning(false, false);
    EXPECT_EQ(Grid->EffectiveGridOptions(), Grid->TCustomGridKx::Options());
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// Dragging a panel cell's edges in the title row with the mouse: the right edge sizes the width
// (snapping to another cell's right edge within 4 pixels), the bottom edge the lines in whole
// lines; without Shift the cells ending at the same edge follow.
TEST_F(RowPanelFixture, TitleEdgesSizeThePanelCellsByTheMouse) {
    const struct {
        const char* What;
        const char16_t* Field;
        int DX, DY;
        bool Bottom, Shift;
        int IdWidth, IdLines, NameLines, CodeLines;
    } Cases[] = {
        {"wider", u"Id", 30, 0, false, false, 130, 1, 2, 1},
        {"snapped to Name's right edge", u"Id", 48, 0, false, false, 151, 1, 2, 1},
        {"narrower", u"Id", -20, 0, false, false, 80, 1, 2, 1},
        {"too narrow changes nothing", u"Id", -99, 0, false, false, 100, 1, 2, 1},
        {"one line lower", u"Id", 0, 1, true, false, 100, 2, 2, 1},
        {"Code ends on Name's last line and follows it", u"Name", 0, 1, true, false, 100, 1, 3, 2},
        {"with Shift Code stays", u"Name", 0, 1, true, true, 100, 1, 3, 1},
        {"less than half a line changes nothing", u"Name", 0, 0, true, false, 100, 1, 2, 1},
    };
    // Presses at one point one after the other would make double clicks.
    int Step = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->Columns()->Clear();
        Grid->SetBounds(0, 0, 380, 260);
        UsePanel({{u"Id", 0, 1, 100}, {u"Name", 0, 2, 50}, {u"Code", 1, 1, 80}},
                 BothLines | TDBGridOptions{dgColumnResize});
        Grid->SetRowSizingAllowed(true);
        Application()->ProcessMessages();
        const TRect Title = Grid->CellRect(Grid->FirstDataRawColumn(), 0);
        const TColumnKxInRowPanelPlacement& Cell = At(Case.Field);
        const int Jog = 3 + 9 * (Step++ % 2);
        const TPoint From = Case.Bottom ? TPoint{Title.Left + Cell.Left + Jog, Title.Top + Cell.Top + Cell.Height}
                                        : TPoint{Title.Left + Cell.Left + Cell.Width, Title.Top + Cell.Top + Jog};
        const TPoint To{From.X + Case.DX, From.Y + (Case.DY > 0 ? Case.DY * Pitch() : Pitch() / 3)};
        const auto Screen = [&](TPoint P) { return HeadlessBackend().ScreenPoint(Grid->Handle(), P); };
        if (Case.Shift) {
            HeadlessBackend().KeyDown(VK_SHIFT);
        }
        HeadlessBackend().MouseMove(Screen(From));
        HeadlessBackend().MouseDown(Screen(From));
        Application()->ProcessMessages();
        HeadlessBackend().MouseMove(Screen(To));
        Application()->ProcessMessages();
        HeadlessBackend().MouseUp(Screen(To));
        Application()->ProcessMessages();
        if (Case.Shift) {
            HeadlessBackend().KeyUp(VK_SHIFT);
        }
        EXPECT_EQ(Col(u"Id")->Width(), Case.IdWidth);
        EXPECT_EQ(Col(u"Name")->Width(), 50);
        EXPECT_EQ(Col(u"Id")->InRowLineHeight(), Case.IdLines);
        EXPECT_EQ(Col(u"Name")->InRowLineHeight(), Case.NameLines);
        EXPECT_EQ(Col(u"Code")->InRowLineHeight(), Case.CodeLines);
        EXPECT_EQ(Grid->GridState(), gsNormalKx);
    }
}

// A double click on a cell's right edge in the title row fits the cell up to the next cell on its
// lines (that cell's line left free), or to the panel's right edge when none follows.
TEST_F(RowPanelFixture, ADoubleClickOnACellEdgeFitsItToTheNextCell) {
    // Line 0: Id 60, Name 80; line 1: Code 200 (ending at the panel's right edge).
    UsePanel({{u"Id", 0, 1, 60}, {u"Name", 0, 1, 80}, {u"Code", 1, 1, 200}},
             BothLines | TDBGridOptions{dgColumnResize});
    Application()->ProcessMessages();
    const struct {
        const char16_t* Field;
        int Width;
    } Cases[] = {{u"Name", 200 - 61}, {u"Id", 60}};
    for (const auto& Case : Cases) {
        const TRect Title = Grid->CellRect(Grid->FirstDataRawColumn(), 0);
        const TColumnKxInRowPanelPlacement& Cell = At(Case.Field);
        const TPoint Edge = HeadlessBackend().ScreenPoint(
            Grid->Handle(), TPoint{Title.Left + Cell.Left + Cell.Width, Title.Top + Cell.Top + 4});
        HeadlessBackend().MouseMove(Edge);
        HeadlessBackend().MouseDown(Edge);
        HeadlessBackend().MouseUp(Edge);
        HeadlessBackend().MouseDown(Edge);
        HeadlessBackend().MouseUp(Edge);
        Application()->ProcessMessages();
        EXPECT_EQ(Col(Case.Field)->Width(), Case.Width);
        EXPECT_EQ(Grid->GridState(), gsNormalKx);
    }
}

// Id and Code end at one right edge on two lines: sizing Id takes Code along unless Shift is held.
TEST_F(RowPanelFixture, CellsEndingAtTheSizedEdgeFollowItsWidth) {
    int Step = 0;
    for (const bool Shift : {false, true}) {
        SCOPED_TRACE(Shift ? "with Shift" : "without Shift");
        Grid->Columns()->Clear();
        UsePanel({{u"Id", 0, 1, 100}, {u"Code", 1, 1, 100}, {u"Name", 0, 1, 40}},
                 BothLines | TDBGridOptions{dgColumnResize});
        Application()->ProcessMessages();
        const TRect Title = Grid->CellRect(Grid->FirstDataRawColumn(), 0);
        const TPoint From{Title.Left + 100, Title.Top + 3 + 9 * (Step++ % 2)};
        const auto Screen = [&](TPoint P) { return HeadlessBackend().ScreenPoint(Grid->Handle(), P); };
        if (Shift) {
            HeadlessBackend().KeyDown(VK_SHIFT);
        }
        HeadlessBackend().MouseMove(Screen(From));
        HeadlessBackend().MouseDown(Screen(From));
        Application()->ProcessMessages();
        HeadlessBackend().MouseMove(Screen(TPoint{From.X + 20, From.Y}));
        HeadlessBackend().MouseUp(Screen(TPoint{From.X + 20, From.Y}));
        Application()->ProcessMessages();
        if (Shift) {
            HeadlessBackend().KeyUp(VK_SHIFT);
        }
        EXPECT_EQ(Col(u"Id")->Width(), 120);
        EXPECT_EQ(Col(u"Code")->Width(), Shift ? 100 : 120);
        EXPECT_EQ(Col(u"Name")->Width(), 40);
    }
}

} // namespace
} // namespace kx::test
