// DBGridKxRowPanelMoveTest.cpp: the row panel under the mouse, with injected mouse input: moving
// panel cells by dragging their titles (the drop mark after the target cell on the target line, the
// drop that gives the moved column its new line and place, scrolling at the edges, short and
// cancelled drags that change nothing), and clicks that belong to the panel cell under the mouse
// (title buttons, the click events, check-box cells).
#include "axisgrid/AxisBarPartsKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {

namespace {

// Line 0: Id (100 wide) and Name (60); line 1: Code (80). With both grid lines Name starts at 101;
// the panel orders the columns Id, Code, Name.
class RowPanelMoveFixture : public DBGridMouseFixture {
public:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Grid->SetBounds(0, 0, 360, 240);
        Grid->Columns()->Clear();
        const struct {
            const char16_t* Field;
            int Line;
            int Width;
        } Cells[] = {{u"Id", 0, 100}, {u"Name", 0, 60}, {u"Code", 1, 80}};
        for (const auto& Cell : Cells) {
            auto* C = static_cast<TColumnKx*>(Grid->Columns()->Add());
            C->SetFieldName(Cell.Field);
            C->SetWidth(Cell.Width);
            C->SetInRowLinePos(Cell.Line);
        }
        Grid->RowPanel()->SetActive(true);
        Grid->SetFocus();
        Application()->ProcessMessages();
        ASSERT_EQ(Order(), "Id Code Name");
    }
    void TearDown() override {
        Grid->CancelMode();
        DBGridMouseFixture::TearDown();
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
    std::string Order() {
        std::string Names;
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            const String Name = Grid->Columns()->GetColumn(I)->FieldName();
            Names += (Names.empty() ? "" : " ") + std::string(Name.begin(), Name.end());
        }
        return Names;
    }
    TRect Title() { return Grid->CellRectAbs(Grid->FirstDataRawColumn(), 0, false); }
    // A point of the title row at panel pixel X on panel line Line (its middle).
    TPoint OnLine(int X, int Line) {
        const int L = Grid->InRowPanelLineHeight();
        return TPoint{Title().Left + X, Title().Top + Line * (L + Grid->HorzLineWidth()) + L / 2};
    }
    TPoint Middle(const char16_t* Field) {
        const TRect R = Grid->RowPanelCellRect(0, Col(Field)->Index());
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
};

} // namespace

// Dragging a title to another place: while dragging, the drag box follows the mouse and the mark
// stands after the target cell on the target line; the drop gives the moved cell that line and
// puts it after the target.
TEST_F(RowPanelMoveFixture, DraggingATitlePutsTheCellAfterTheTargetOnItsLine) {
    const int L = Grid->InRowPanelLineHeight();
    const int Pitch = L + Grid->HorzLineWidth();
    const struct {
        const char* What;
        const char16_t* Moved;
        int ToX, ToLine;
        const char16_t* Target;
        std::string Order;
        int Left, Top;
    } Cases[] = {
        {"line 1 to the end of line 0", u"Code", 170, 0, u"Name", "Id Name Code", 162, 0},
        {"line 0 to the end of line 1", u"Name", 90, 1, u"Code", "Id Code Name", 81, Pitch},
        {"the first cell of line 0 to its end", u"Id", 170, 0, u"Name", "Name Code Id", 61, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Back to the fixture's layout.
        Grid->Columns()->BeginUpdate();
        Col(u"Id")->SetInRowLinePos(0);
        Col(u"Name")->SetInRowLinePos(0);
        Col(u"Code")->SetInRowLinePos(1);
        Col(u"Id")->SetIndex(0);
        Col(u"Code")->SetIndex(1);
        Col(u"Name")->SetIndex(2);
        Grid->Columns()->EndUpdate();
        Application()->ProcessMessages();
        Settle();

        const TPoint From = Middle(Case.Moved);
        const TPoint Grab = TPoint{From.X - Grid->RowPanelCellRect(0, Col(Case.Moved)->Index()).Left,
                                   From.Y - Grid->RowPanelCellRect(0, Col(Case.Moved)->Index()).Top};
        Press(From);
        Move(TPoint{From.X + 10, From.Y});
        ASSERT_TRUE(Grid->RowPanelColumnMoving());
        // The mouse takes the cell by the point it grabbed: the drop line is the one its top reaches.
        const TPoint To = OnLine(Case.ToX, Case.ToLine);
        Move(TPoint{To.X, To.Y - L / 2 + Grab.Y});
        EXPECT_EQ(Grid->RowPanelMoveTarget(), Col(Case.Target)->Index());
        EXPECT_EQ(Grid->RowPanelMoveLine(), Case.ToLine);
        TGridMoveLineKx* Mark = SharedGridMoveLine();
        ASSERT_TRUE(Mark->Visible());
        const TRect Target = Grid->RowPanelCellRect(0, Col(Case.Target)->Index());
        const TPoint MarkAt = Grid->ClientToScreen(TPoint{Target.Right, Title().Top + Case.ToLine * Pitch});
        EXPECT_EQ(Mark->BoundsRect().Left + 3, MarkAt.X);
        EXPECT_EQ(Mark->BoundsRect().Top + 4, MarkAt.Y);
        EXPECT_EQ(Mark->Height(), L + 8) << "one panel line";
        TGridDragBoxKx* Box = SharedGridDragBox();
        ASSERT_TRUE(Box->Visible());
        EXPECT_EQ(Box->BoundsRect().TopLeft(),
                  Grid->ClientToScreen(TPoint{To.X - Grab.X, To.Y - L / 2 + Grab.Y - Grab.Y}));

        Release(TPoint{To.X, To.Y - L / 2 + Grab.Y});
        EXPECT_FALSE(Grid->RowPanelColumnMoving());
        EXPECT_FALSE(Mark->Visible());
        EXPECT_FALSE(Box->Visible());
        EXPECT_EQ(Order(), Case.Order);
        EXPECT_EQ(Col(Case.Moved)->InRowLinePos(), Case.ToLine);
        EXPECT_EQ(Col(Case.Moved)->RowPlacement().Left, Case.Left);
        EXPECT_EQ(Col(Case.Moved)->RowPlacement().Top, Case.Top);
    }
}

// Right-to-left the panel is mirrored: the mouse's distance from the panel's right edge finds the
// target, and the mark stands on the target cell's left edge.
TEST_F(RowPanelMoveFixture, RightToLeftTheDragIsMirrored) {
    Grid->SetBiDiMode(bdRightToLeft);
    Application()->ProcessMessages();
    const int L = Grid->InRowPanelLineHeight();
    const TPoint From = Middle(u"Code");
    const TRect Grabbed = Grid->RowPanelCellRect(0, Col(u"Code")->Index());
    Press(From);
    const TPoint To{Title().Right - 170, Title().Top + (From.Y - Grabbed.Top)};
    Move(To);
    ASSERT_TRUE(Grid->RowPanelColumnMoving());
    EXPECT_EQ(Grid->RowPanelMoveTarget(), Col(u"Name")->Index());
    EXPECT_EQ(Grid->RowPanelMoveLine(), 0);
    const TRect Name = Grid->RowPanelCellRect(0, Col(u"Name")->Index());
    EXPECT_EQ(Name.Right, Title().Right - 101);
    EXPECT_EQ(SharedGridMoveLine()->BoundsRect().Left + 3, Grid->ClientToScreen(TPoint{Name.Left, 0}).X);
    Release(To);
    EXPECT_EQ(Order(), "Id Name Code");
    EXPECT_EQ(Col(u"Code")->RowPlacement().Left, 162);
    EXPECT_EQ(Col(u"Code")->RowPlacement().Top, 0);
    EXPECT_EQ(Grid->RowPanelCellRect(0, Col(u"Code")->Index()).Bottom - Title().Top, L) << "one line left";
}

// Held past the client's right edge, the drag scrolls the panel across on the timer, half a scroll
// step a tick, and back again past the left edge.
TEST_F(RowPanelMoveFixture, HeldPastAnEdgeTheDragScrollsAcross) {
    Col(u"Code")->SetWidth(600);
    Application()->ProcessMessages();
    ASSERT_EQ(Grid->GetHorzScrollPos(), 0);
    const TPoint From = Middle(u"Name");
    Press(From);
    Move(TPoint{Grid->ClientWidth() + 10, From.Y});
    ASSERT_TRUE(Grid->RowPanelColumnMoving());
    const Int64 Moved = Grid->GetHorzScrollPos();
    EXPECT_GT(Moved, 0) << "the move itself steps once";
    for (int Tick = 0; Tick < 3; ++Tick) {
        Clock.Advance(60);
        Application()->ProcessMessages();
    }
    EXPECT_GT(Grid->GetHorzScrollPos(), Moved);
    Move(TPoint{2, From.Y});
    for (int Tick = 0; Tick < 40; ++Tick) {
        Clock.Advance(60);
        Application()->ProcessMessages();
    }
    EXPECT_EQ(Grid->GetHorzScrollPos(), 0);
    Release(TPoint{2, From.Y});
}

// The title and cell click events name the panel cell under the mouse.
TEST_F(RowPanelMoveFixture, ClickEventsNameThePanelCellUnderTheMouse) {
    std::vector<String> Titles;
    std::vector<String> Cells;
    Grid->OnTitleClick = [&](TColumnKx* Column) { Titles.push_back(Column->FieldName()); };
    Grid->OnCellClick = [&](TColumnKx* Column) { Cells.push_back(Column->FieldName()); };
    Click(Middle(u"Code"));
    Settle();
    const TRect Row = Grid->CellRectAbs(Grid->FirstDataRawColumn(), Grid->TopDataOffset() + 1, false);
    const TRect Name = Grid->RowPanelCellRect(Grid->TopDataOffset() + 1, Col(u"Name")->Index());
    ASSERT_LT(Name.Left, Row.Right);
    Click(TPoint{Name.Left + 10, Name.Top + 3});
    Settle();
    EXPECT_EQ(Titles, (std::vector<String>{u"Code"}));
    EXPECT_EQ(Cells, (std::vector<String>{u"Name"}));
}

// A check-box cell of the panel steps its value on a click in it, not on a click elsewhere in the
// panel nor on a release in another panel cell.
TEST_F(RowPanelMoveFixture, APanelCheckBoxStepsOnAClickInItsOwnCell) {
    auto* Done = static_cast<TColumnKx*>(Grid->Columns()->Add());
    Done->SetFieldName(u"Done");
    Done->SetWidth(40);
    Done->SetInRowLinePos(1);
    Done->SetCheckboxes(true);
    Application()->ProcessMessages();
    ASSERT_EQ(Done->GetBarType(), ctCheckboxes);
    TField* Field = Table->FieldByName(u"Done");
    const auto Value = [&] { return Field->IsNull() ? -1 : int(Field->AsBoolean()); };
    const int Row = Grid->TopDataOffset();
    const auto CellMiddle = [&](const char16_t* Name) {
        const TRect R = Grid->RowPanelCellRect(Row, Col(Name)->Index());
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    };
    ASSERT_EQ(Value(), -1);
    Click(CellMiddle(u"Done"));
    Settle();
    const int Once = Value();
    EXPECT_NE(Once, -1) << "a click in the cell steps it";
    Click(CellMiddle(u"Id"));
    Settle();
    EXPECT_EQ(Value(), Once) << "a click in another panel cell";
    Press(CellMiddle(u"Done"));
    Release(CellMiddle(u"Code"));
    Settle();
    EXPECT_EQ(Value(), Once) << "released in another panel cell";
}

// A drag of 3 pixels or less is no drag; a cancelled drag and a drop on the cell itself change
// nothing.
TEST_F(RowPanelMoveFixture, ShortCancelledAndSelfDropsChangeNothing) {
    const TPoint From = Middle(u"Name");
    Press(From);
    Move(TPoint{From.X + 3, From.Y - 3});
    EXPECT_FALSE(Grid->RowPanelColumnMoving());
    Release(TPoint{From.X + 3, From.Y - 3});
    Settle();

    Press(From);
    Move(OnLine(90, 1));
    ASSERT_TRUE(Grid->RowPanelColumnMoving());
    SendMessage(Grid->Handle(), WM_CANCELMODE, 0, 0);
    Application()->ProcessMessages();
    EXPECT_FALSE(Grid->RowPanelColumnMoving());
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    EXPECT_FALSE(SharedGridDragBox()->Visible());
    Release(OnLine(90, 1));
    Settle();

    Press(From);
    Move(TPoint{From.X + 40, From.Y});
    ASSERT_TRUE(Grid->RowPanelColumnMoving());
    EXPECT_EQ(Grid->RowPanelMoveTarget(), Col(u"Name")->Index());
    Release(TPoint{From.X + 40, From.Y});
    EXPECT_EQ(Order(), "Id Code Name");
    EXPECT_EQ(Col(u"Name")->InRowLinePos(), 0);
    EXPECT_EQ(Col(u"Code")->InRowLinePos(), 1);
}

// Without column moving a title drag moves nothing; a click on a title button in the panel is the
// click of the cell under the mouse, not of the panel's first cell.
TEST_F(RowPanelMoveFixture, TitleClicksBelongToThePanelCellUnderTheMouse) {
    std::vector<String> Clicked;
    Grid->OnTitleBtnClick = [&](TObject*, int, TColumnKx* Column) { Clicked.push_back(Column->FieldName()); };
    for (const char16_t* Field : {u"Id", u"Name", u"Code"}) {
        Col(Field)->Title()->SetTitleButton(true);
    }
    Click(Middle(u"Name"));
    Settle();
    Click(Middle(u"Code"));
    Settle();
    EXPECT_EQ(Clicked, (std::vector<String>{u"Name", u"Code"}));

    Grid->SetOptionsKx(Grid->OptionsKx() - TDBGridKxOptions{dghColumnMove});
    const TPoint From = Middle(u"Name");
    Press(From);
    Move(OnLine(90, 1));
    EXPECT_FALSE(Grid->RowPanelColumnMoving());
    Release(From);
    EXPECT_EQ(Order(), "Id Code Name");
}

} // namespace kx::test
