// DBGridKxGroupPanelTest.cpp: the grouping panel above the titles: the stairs of its boxes and
// the strip's height, the drop place among the boxes, and titles and boxes dragged with the mouse
// between the panel and the titles.
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DBGridKxParams.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {

namespace {

// Twenty rows and four columns (Id, Name, Code, Done) with the grouping panel shown.
class DBGridGroupPanelFixture : public DBGridMouseFixture {
protected:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Grid->SetBounds(0, 0, 520, 300);
        for (const char16_t* Name : {u"Id", u"Name", u"Code", u"Done"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Grid->DataGrouping()->SetActive(true);
        Grid->DataGrouping()->SetGroupPanelVisible(true);
        Application()->OnException = [this](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        DBGridMouseFixture::TearDown();
    }
    TGridDataGroupLevelKx* GroupBy(int ColumnIndex) {
        TGridDataGroupLevelKx* Level = Grid->DataGrouping()->GroupLevels()->Add();
        Level->SetColumn(Column(ColumnIndex));
        Application()->ProcessMessages();
        return Level;
    }
    TGridDataGroupLevelKx* Active(int I) { return Grid->DataGrouping()->GetActiveGroupLevels(I); }
    // The box of active level I in client coordinates.
    TRect Box(int I) {
        const TRect R = Active(I)->GroupPanelRect;
        const int Top = Grid->DataGrouping()->Top();
        return TRect{R.Left, R.Top + Top, R.Right, R.Bottom + Top};
    }
    TPoint Middle(const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // The columns grouped by, in level order.
    std::string Grouped() {
        std::string Result;
        for (int I = 0; I < Grid->DataGrouping()->ActiveGroupLevelsCount(); ++I) {
            Result += (I ? "," : "") + Utf16ToUtf8(static_cast<TColumnKx*>(Active(I)->Column())->FieldName());
        }
        return Result;
    }
    std::string VisibleColumns() {
        std::string Result;
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            if (Column(I)->Visible()) {
                Result += (Result.empty() ? "" : ",") + Utf16ToUtf8(Column(I)->FieldName());
            }
        }
        return Result;
    }
    // Drags the title of data column DataCol into the strip at Target and drops it there.
    void DragTitleTo(int DataCol, const TPoint& Target) {
        const TPoint From = TitleAt(DataCol);
        Press(From);
        Move(TPoint{From.X + 6, From.Y});
        Move(TPoint{Target.X, Target.Y + 1});
        Move(Target);
        Release(Target);
    }
    int StripY() { return Grid->DataGrouping()->Top() + 4; }

    std::vector<String> Errors;
};

// A stand-in for the title filter form: it records where it drops down and keeps its callback and
// the parameters the grid hands over, which the callback gives back to the grid to free.
class TPanelFilterFormKx : public TForm, public IDropDownFormKx, public ITitleFilterFormKx {
public:
    bool Execute(TControl*, TControl*, TDropDownAlign, TDynVarsKx*) override { return false; }
    bool GetReadOnly() override { return false; }
    void ExecuteNomodal(const TRect& RelativePosRect, TControl*, TDropDownAlign, TDynVarsKx* DynParams,
                        TDropDownFormSysParams* SysParams, const TDropDownFormCallbackProcKx& CallbackProc) override {
        ++Shown;
        Under = RelativePosRect;
        Callback = CallbackProc;
        Dyn = DynParams;
        Sys = SysParams;
    }
    // Closes as the real form does: the callback with the parameters it was given.
    void Report(bool Accept) {
        Callback(this, Accept, Dyn, Sys);
        Dyn = nullptr;
        Sys = nullptr;
    }
    void Close() override {}
    void SetReadOnly(bool) override {}
    void SetColumn(TColumnKx* Value) override { FormColumn = Value; }
    TStrings* BaseList() override { return List.get(); }
    void InitDataForBaseList() override { Ticks.assign(List->Count(), false); }
    std::vector<bool>& ListValuesCheckingState() override { return Ticks; }

    TOwnedPtr<TStringList> List{New<TStringList>()};
    std::vector<bool> Ticks;
    TColumnKx* FormColumn = nullptr;
    int Shown = 0;
    TRect Under;
    TDropDownFormCallbackProcKx Callback;
    TDynVarsKx* Dyn = nullptr;
    TDropDownFormSysParams* Sys = nullptr;
};

TPanelFilterFormKx* GPanelFilterForm = nullptr;

} // namespace

// Three levels step down like stairs: each box s pixels right of the one before and half a box
// lower; the strip ends five pixels under the last box, and the titles start there.
TEST_F(DBGridGroupPanelFixture, ThreeLevelsMakeStairsAndTheStripEndsUnderTheLastBox) {
    const int EmptyStrip = Grid->OutBoundaryData()->TopIndent();
    ASSERT_GT(EmptyStrip, 0) << "the empty strip keeps room for its hint";
    EXPECT_EQ(Grid->CalcCellRect(1, 0).Top, EmptyStrip);
    for (int I : {0, 1, 2}) {
        GroupBy(I);
    }
    ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 3);
    TCanvas* C = Grid->Canvas();
    C->Font()->Assign(Grid->Font());
    const int W = C->TextWidth(u"o");
    const int S = W * 2 / 3;
    EXPECT_EQ(Active(0)->GroupPanelRect.TopLeft(), (TPoint{W, S}));
    for (int I : {1, 2}) {
        const TRect Prev = Active(I - 1)->GroupPanelRect;
        const TRect R = Active(I)->GroupPanelRect;
        EXPECT_EQ(R.Left, Prev.Right + S) << I;
        EXPECT_EQ(R.Top, Prev.Top + Prev.Height() / 2) << I;
        EXPECT_EQ(R.Height(), Prev.Height()) << I;
    }
    EXPECT_LE(Active(0)->GroupPanelRect.Height(), Grid->TitleRowHeight() + 2);
    const int Strip = Active(2)->GroupPanelRect.Bottom + 5;
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Strip);
    EXPECT_EQ(Grid->CalcCellRect(1, 0).Top, Strip) << "the titles move down under the strip";
    Grid->DataGrouping()->SetGroupPanelVisible(false);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), 0);
    EXPECT_EQ(Grid->CalcCellRect(1, 0).Top, 0);
}

// The drop index counts the boxes whose middle lies left of the point.
TEST_F(DBGridGroupPanelFixture, TheDropPlaceFollowsTheMiddlesOfTheBoxes) {
    for (int I : {0, 1, 2}) {
        GroupBy(I);
    }
    const struct {
        const char* What;
        int X;
        int Index;
    } Cases[] = {
        {"left of everything", 0, 0},
        {"first box, left half", Middle(Box(0)).X - 1, 0},
        {"first box, right half", Middle(Box(0)).X, 1},
        {"second box, right half", Middle(Box(1)).X + 1, 2},
        {"last box, right half", Middle(Box(2)).X + 1, 3},
        {"far right", Grid->ClientWidth() - 1, 3},
    };
    TCanvas* C = Grid->Canvas();
    C->Font()->Assign(Grid->Font());
    const int W = C->TextWidth(u"o");
    for (const auto& Case : Cases) {
        int Index = -1;
        int Height = 0;
        TPoint At;
        Grid->CalcGroupPanelDropPlace(Case.X, StripY(), Index, Height, At);
        EXPECT_EQ(Index, Case.Index) << Case.What;
        EXPECT_GT(Height, 0) << Case.What;
        if (Index == 3) {
            EXPECT_EQ(At, (TPoint{Box(2).Right + W / 2, Box(2).Top})) << Case.What;
        } else if (Index > 0) {
            EXPECT_EQ(At, (TPoint{Box(Index).Left - W / 2, Box(Index).Top})) << Case.What;
        } else {
            EXPECT_EQ(At.X, W - W / 2) << Case.What;
        }
    }
}

// A title dropped on the panel groups by its column at the drop place and hides the column; the
// only visible column is grouped by but stays; a level's own title dropped again only moves it.
TEST_F(DBGridGroupPanelFixture, DraggingTitlesOntoThePanelGroupsByThem) {
    DragTitleTo(1, TPoint{20, StripY()});
    EXPECT_EQ(Grouped(), "Name");
    EXPECT_EQ(VisibleColumns(), "Id,Code,Done");
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    EXPECT_FALSE(Grid->MouseCapture());
    // Code before Name: left of the first box's middle.
    DragTitleTo(2, TPoint{Box(0).Left + 1, StripY()});
    EXPECT_EQ(Grouped(), "Code,Name");
    // Done after the last box.
    DragTitleTo(3, TPoint{Box(1).Right + 10, Middle(Box(1)).Y});
    EXPECT_EQ(Grouped(), "Code,Name,Done");
    EXPECT_EQ(VisibleColumns(), "Id");
    // The only visible column: grouped by, still shown.
    DragTitleTo(0, TPoint{Box(0).Left + 1, StripY()});
    EXPECT_EQ(Grouped(), "Id,Code,Name,Done");
    EXPECT_EQ(VisibleColumns(), "Id");
    EXPECT_EQ(Grid->DataGrouping()->GroupLevels()->Count(), 4);
    // Dropping the grouped column's title again moves its level to the end.
    DragTitleTo(0, TPoint{Box(3).Right + 10, Middle(Box(3)).Y});
    EXPECT_EQ(Grouped(), "Code,Name,Done,Id");
    EXPECT_EQ(Grid->DataGrouping()->GroupLevels()->Count(), 4);
    EXPECT_TRUE(Errors.empty());
}

// Grouping switched on by the program or by a title dropped into the panel rebuilt the rows around
// the current record but left the rows shown where they were: the current row could be out of view,
// F2 then showed no editor and a typed digit went nowhere, without a beep. The current row is in
// view after grouping changes, and F2 and a digit edit it. Every record, grouped by Code (a group a
// record, so the rows double).
TEST_F(DBGridGroupPanelFixture, TheCurrentRowIsInViewAfterGroupingChanges) {
    struct TCase {
        const char* What;
        bool Dragged;
    };
    const TCase Cases[] = {{"the program groups", false}, {"a title dropped into the panel", true}};
    auto Stroke = [](Word Key) {
        HeadlessBackend().KeyStroke(Key, false, false);
        Application()->ProcessMessages();
    };
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        for (int Id = 1; Id <= 20; ++Id) {
            SCOPED_TRACE("record " + std::to_string(Id));
            Grid->DataGrouping()->GroupLevels()->Clear();
            Column(2)->SetVisible(true);
            Table->Locate(u"Id", Id, {});
            Grid->SetSelectedIndex(1);
            Grid->SetFocus();
            Application()->ProcessMessages();
            Settle();
            if (Case.Dragged) {
                DragTitleTo(2, TPoint{20, StripY()});
            } else {
                GroupBy(2);
            }
            Settle();
            ASSERT_EQ(Grouped(), "Code");
            ASSERT_EQ(CurrentId(), Id);
            EXPECT_GE(Grid->Row(), Grid->GetTopRolRow());
            EXPECT_LE(Grid->Row(), Grid->LastFullVisibleRow());
            Stroke(VK_F2);
            ASSERT_TRUE(EditorShown());
            HeadlessBackend().TypeText(u"7");
            Application()->ProcessMessages();
            EXPECT_EQ(Grid->InplaceEditor()->Text().back(), u'7');
            Stroke(VK_ESCAPE);
            Stroke(VK_ESCAPE);
        }
    }
    EXPECT_TRUE(Errors.empty());
}

// A column whose values cannot be compared is refused with a message; nothing changes.
TEST_F(DBGridGroupPanelFixture, AColumnThatCannotBeComparedIsNotGroupedBy) {
    class TNoCompareCenter : public TDBGridKxCenter {
    public:
        bool ColumnValueTypeIsComparable(TCustomDBGridKx*, TColumnKx* Column) override {
            return Column->FieldName() != u"Name";
        }
    };
    TDBGridKxCenter* Shared = Grid->Center();
    TOwnedPtr<TNoCompareCenter> Center(New<TNoCompareCenter>());
    Grid->SetCenter(Center.get());
    DragTitleTo(1, TPoint{20, StripY()});
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], u"Группировка по этому полю невозможна");
    EXPECT_EQ(Grouped(), "");
    EXPECT_EQ(Grid->DataGrouping()->GroupLevels()->Count(), 0);
    EXPECT_EQ(VisibleColumns(), "Id,Name,Code,Done");
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    Grid->SetCenter(Shared);
}

// Boxes dragged along the strip reorder the levels; a box dragged down into the titles becomes
// the column move of its column, which shows again there and stops grouping.
TEST_F(DBGridGroupPanelFixture, DraggingBoxesReordersLevelsOrReturnsTheColumnToTheTitles) {
    for (int I : {0, 1, 2}) {
        GroupBy(I);
        Column(I)->SetVisible(false);
    }
    Application()->ProcessMessages();
    ASSERT_EQ(VisibleColumns(), "Done");
    Grid->SetFocus();
    // A press on a box that is no title button starts its drag at once.
    Press(Middle(Box(0)));
    EXPECT_EQ(Grid->DBGridKxState(), dgsGroupPanelTitleMoving);
    EXPECT_EQ(Grid->GroupDataMovingIndex(), Active(0)->Index());
    EXPECT_TRUE(SharedGridMoveLine()->Visible());
    // Escape ends the drag without a drop.
    HeadlessBackend().KeyStroke(VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    Release(Middle(Box(0)));
    EXPECT_EQ(Grouped(), "Id,Name,Code");

    Press(Middle(Box(0)));
    const TPoint AfterLast{Box(2).Right + 10, Middle(Box(2)).Y};
    Move(AfterLast);
    Release(AfterLast);
    EXPECT_EQ(Grouped(), "Name,Code,Id");
    EXPECT_FALSE(SharedGridMoveLine()->Visible());

    // Code's box down into the titles, dropped left of Done's title.
    const TPoint From = Middle(Box(1));
    Press(From);
    const TRect DoneTitle = Grid->CalcCellRect(Column(3)->Index() + Grid->IndicatorOffset(), 0);
    const TPoint Down{DoneTitle.Left + 2, (DoneTitle.Top + DoneTitle.Bottom) / 2};
    Move(TPoint{From.X, Grid->OutBoundaryData()->TopIndent() + 2});
    EXPECT_EQ(Grid->GridState(), gsColMovingKx) << "the drag left the strip";
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    Move(Down);
    Release(Down);
    EXPECT_EQ(Grouped(), "Name,Id");
    EXPECT_EQ(VisibleColumns(), "Code,Done");
    EXPECT_EQ(Grid->DataGrouping()->GroupLevels()->Count(), 2);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_TRUE(Errors.empty());
}

// In the row panel a cell dragged by its title up into the strip groups by its column, as a title
// does in the plain grid; a box dragged down out of the strip becomes the panel's cell move, its
// drag box as big as the column's cell and centred on the mouse, and the drop shows the column
// again without grouping.
TEST_F(DBGridGroupPanelFixture, TheRowPanelsCellsGoIntoTheStripAndBoxesComeBackAsCellMoves) {
    for (int I = 0; I < 4; ++I) {
        Column(I)->SetWidth(80);
        Column(I)->SetInRowLinePos(I < 2 ? 0 : 1);
    }
    Grid->RowPanel()->SetActive(true);
    Grid->SetFocus();
    Application()->ProcessMessages();
    // The panel orders the collection by its lines: columns are looked for by their fields.
    const auto ByName = [this](const char16_t* Field) {
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            if (Column(I)->FieldName() == Field) {
                return Column(I);
            }
        }
        return static_cast<TColumnKx*>(nullptr);
    };
    const auto CellMiddle = [this](TColumnKx* C) {
        const TRect R = Grid->RowPanelCellRect(0, C->Index());
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    };
    TColumnKx* Name = ByName(u"Name");
    ASSERT_NE(Name, nullptr);
    const TPoint NameTitle = CellMiddle(Name);
    ASSERT_GE(NameTitle.Y, Grid->OutBoundaryData()->TopIndent()) << "the panel's titles";
    Press(NameTitle);
    Move(TPoint{NameTitle.X + 6, NameTitle.Y});
    ASSERT_TRUE(Grid->RowPanelColumnMoving());
    Move(TPoint{20, StripY() + 1});
    EXPECT_FALSE(Grid->RowPanelColumnMoving()) << "the cell move gave way to the strip";
    EXPECT_EQ(Grid->DBGridKxState(), dgsGroupPanelTitleMoving);
    EXPECT_FALSE(SharedGridDragBox()->Visible());
    EXPECT_TRUE(SharedGridMoveLine()->Visible());
    Move(TPoint{20, StripY()});
    Release(TPoint{20, StripY()});
    EXPECT_EQ(Grouped(), "Name");
    EXPECT_EQ(VisibleColumns(), "Id,Code,Done");
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(SharedGridMoveLine()->Visible());

    // Name's box down into the panel's titles: a cell move of Name, dropped on Done's cell.
    const TPoint From = Middle(Box(0));
    Press(From);
    ASSERT_EQ(Grid->DBGridKxState(), dgsGroupPanelTitleMoving);
    const TPoint Down = CellMiddle(ByName(u"Done"));
    Move(TPoint{From.X, Grid->OutBoundaryData()->TopIndent() + 2});
    Move(Down);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    ASSERT_TRUE(Grid->RowPanelColumnMoving()) << "the panel's cell move, not the base grid's column move";
    TGridDragBoxKx* DragBox = SharedGridDragBox();
    ASSERT_TRUE(DragBox->Visible());
    EXPECT_EQ(DragBox->Width(), 80);
    EXPECT_EQ(DragBox->Height(), Grid->InRowPanelLineHeight());
    const TPoint Centre = Grid->ClientToScreen(Down);
    EXPECT_EQ(DragBox->BoundsRect().Left, Centre.X - 40);
    EXPECT_EQ(DragBox->BoundsRect().Top, Centre.Y - Grid->InRowPanelLineHeight() / 2);
    Release(Down);
    EXPECT_FALSE(Grid->RowPanelColumnMoving());
    EXPECT_FALSE(DragBox->Visible());
    EXPECT_EQ(Grouped(), "");
    EXPECT_EQ(Grid->DataGrouping()->GroupLevels()->Count(), 0);
    EXPECT_EQ(VisibleColumns(), "Id,Code,Name,Done") << "after Code, the cell left of the mouse";
    EXPECT_EQ(Name->InRowLinePos(), 1) << "on Done's line";
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_TRUE(Errors.empty());
}

// A click on a box whose title acts as a button fires the title-button click and reverses the
// level's order; a press that leaves the box before the release changes nothing.
TEST_F(DBGridGroupPanelFixture, AClickOnATitleButtonBoxReversesTheGroupOrder) {
    GroupBy(2);
    Column(2)->Title()->SetTitleButton(true);
    int BtnClicks = 0;
    Grid->OnTitleBtnClick = [&](TObject*, int ACol, TColumnKx* Col) {
        ++BtnClicks;
        EXPECT_EQ(ACol, 2);
        EXPECT_EQ(Col, Column(2));
    };
    ASSERT_EQ(Active(0)->SortOrder(), soAscKx);
    Move(Middle(Box(0)));
    EXPECT_EQ(Grid->DataGrouping()->HotTrackGroupLevelIdx(), Active(0)->Index()) << "the box under the mouse";
    Move(TPoint{Box(0).Right + 30, Box(0).Bottom + 30});
    EXPECT_EQ(Grid->DataGrouping()->HotTrackGroupLevelIdx(), -1);
    Press(Middle(Box(0)));
    EXPECT_EQ(Grid->DBGridKxState(), dgsGroupPanelTitleDown);
    EXPECT_EQ(Grid->PressedDataGroupLevelIdx(), Active(0)->Index());
    Release(Middle(Box(0)));
    EXPECT_EQ(Active(0)->SortOrder(), soDescKx);
    EXPECT_EQ(BtnClicks, 1);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(Grid->Tracking());
    Settle();
    Press(Middle(Box(0)));
    Move(TPoint{Box(0).Right + 30, Box(0).Bottom + 30});
    Release(TPoint{Box(0).Right + 30, Box(0).Bottom + 30});
    EXPECT_EQ(Active(0)->SortOrder(), soDescKx) << "released off the box";
    EXPECT_EQ(BtnClicks, 1);
    EXPECT_EQ(Grouped(), "Code");
}

// With the filter row in the titles a box has the filter button of its column: a press on it
// drops the column's filter list down under the box instead of dragging the box, and the list's
// sort rows then order the group, not the title.
TEST_F(DBGridGroupPanelFixture, ABoxsFilterButtonDropsTheColumnsFilterListForTheGroup) {
    GroupBy(2);
    const int Plain = Box(0).Width();
    Grid->STFilter()->SetLocation(stflInTitleFilterKx);
    Grid->STFilter()->SetVisible(true);
    Application()->ProcessMessages();
    EXPECT_GT(Box(0).Width(), Plain) << "room for the filter button";
    TOwnedPtr<TPanelFilterFormKx> Form(New<TPanelFilterFormKx>(nullptr));
    GPanelFilterForm = Form.get();
    TitleFilterFormProc = []() -> TCustomForm* { return GPanelFilterForm; };
    const TRect B = Box(0);
    Press(TPoint{B.Right - 4, Middle(B).Y});
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal) << "no drag";
    ASSERT_EQ(Form->Shown, 1);
    const TPoint TopLeft = Grid->ClientToScreen(B.TopLeft());
    EXPECT_EQ(Form->Under, (TRect{TopLeft.X, TopLeft.Y, TopLeft.X + B.Width(), TopLeft.Y + B.Height()}));
    EXPECT_EQ(Form->FormColumn, Column(2));
    EXPECT_EQ(Grid->TitleFilterGroupLevel(), Active(0));
    Release(TPoint{B.Right - 4, Middle(B).Y});

    TOwnedPtr<TPopupListboxKx> List(New<TPopupListboxKx>(Grid));
    FilterPopupSortItemKx(smDownKx)->Execute(List.get(), 0, TPoint{}, TShiftState{});
    EXPECT_EQ(Active(0)->SortOrder(), soDescKx);
    EXPECT_EQ(Column(2)->Title()->SortMarker(), smNoneKx) << "the title keeps its marker";
    Form->Report(false);
    Application()->ProcessMessages(); // the grid's guard against reopening by the closing press
    EXPECT_EQ(Grid->TitleFilterGroupLevel(), nullptr);
    // The same list from the title orders by the title again.
    Grid->ShowTitleFilterDropDown(Column(2));
    ASSERT_EQ(Form->Shown, 2);
    EXPECT_EQ(Grid->TitleFilterGroupLevel(), nullptr);
    Form->Report(false);
    TitleFilterFormProc = nullptr;
    GPanelFilterForm = nullptr;
    EXPECT_TRUE(Errors.empty());
}

// A click on a group row's expand box closes or opens the group (with Ctrl its whole level); a
// click right of the box makes the group row current.
TEST_F(DBGridGroupPanelFixture, ClicksOnAGroupRowsBoxOpenAndCloseIt) {
    GroupBy(3); // Done: every record in one group
    GroupBy(2); // Code: one record a group
    Grid->SetFocus();
    TGridGroupDataTreeKx* Tree = Grid->DataGrouping()->GroupDataTree();
    TGroupDataTreeNodeKx* Top = Tree->GetFlatVisibleItem(0);
    ASSERT_EQ(Top->NodeType(), dntDataGroupKx);
    ASSERT_FALSE(Top->Expanded()) << "groups start closed";
    const TRect Row = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->TopDataOffset());
    const TPoint Box{Row.Left + 9, (Row.Top + Row.Bottom) / 2};
    Click(Box);
    Settle();
    EXPECT_TRUE(Top->Expanded());
    TGroupDataTreeNodeKx* Inner = Tree->GetFlatVisibleItem(1);
    ASSERT_EQ(Inner->Level(), 2);
    const TRect InnerRow = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + 1);
    const TPoint InnerBox{InnerRow.Left + 18 + 9, (InnerRow.Top + InnerRow.Bottom) / 2};
    Click(TPoint{InnerRow.Left + 9, InnerBox.Y});
    Settle();
    EXPECT_FALSE(Inner->Expanded()) << "left of the box: no toggle";
    Click(InnerBox);
    Settle();
    EXPECT_TRUE(Inner->Expanded());
    Click(InnerBox, TShiftState{ssCtrl});
    Settle();
    int Open = 0;
    for (int I = 0; I < Top->Count(); ++I) {
        Open += Top->Items(I)->Expanded() ? 1 : 0;
    }
    EXPECT_EQ(Open, 0) << "Ctrl closes the whole level";
    Click(InnerBox, TShiftState{ssCtrl});
    Settle();
    Open = 0;
    for (int I = 0; I < Top->Count(); ++I) {
        Open += Top->Items(I)->Expanded() ? 1 : 0;
    }
    EXPECT_EQ(Open, Top->Count()) << "and opens it";
    Click(TPoint{InnerBox.X + 40, InnerBox.Y});
    Settle();
    EXPECT_EQ(Grid->CurGroupDataNode(), Inner) << "right of the box: the row becomes current";
    EXPECT_TRUE(Inner->Expanded());
}

} // namespace kx::test

namespace kx::test {

// A title dropped on the panel groups by it inside a layout that a clean-up ends; the end of the
// layout reads the view again, and when that read failed (a new row pending in a view a handler's
// filter had emptied: "Record not found") the error left a clean-up that could not throw, and the
// program ended with everything unsaved. Now the error reaches the application's error handler
// once, the layout is ended all the same, and the grid takes the next drag and click as before.
TEST_F(DBGridGroupPanelFixture, ALayoutEndThatFailsAfterADropIsShownOnceAndTheGridGoesOn) {
    struct TCase {
        const char* What;
        int LevelBefore; // a column grouped by before the drag, or -1
        const char* GroupedAfter;
        const char* GroupedAtTheEnd; // after Done is dropped after the last box
    };
    const TCase Cases[] = {
        {"flat", -1, "Name", "Name,Done"},
        {"grouped", 2, "Code,Name", "Code,Name,Done"},
    };
    // Right of the last box, or the strip's start while it is empty.
    auto StripEnd = [this] {
        const int Count = Grid->DataGrouping()->ActiveGroupLevelsCount();
        return Count == 0 ? TPoint{20, StripY()} : TPoint{Box(Count - 1).Right + 10, StripY()};
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->DataGrouping()->GroupLevels()->Clear();
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Column(I)->SetVisible(true);
        }
        if (Case.LevelBefore >= 0) {
            GroupBy(Case.LevelBefore);
        }
        Errors.clear();
        Grid->SetFocus();
        Settle();
        Grid->FailingLayouts = 1;
        DragTitleTo(1, StripEnd());
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], u"People: Record not found");
        EXPECT_EQ(Grid->FailingLayouts, 0);
        EXPECT_EQ(Grouped(), Case.GroupedAfter);
        EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
        EXPECT_FALSE(SharedGridMoveLine()->Visible());
        EXPECT_EQ(VisibleColumns(), "Id,Code,Done") << "Name went into the panel";
        // Usable: the layout lock is off, so the next drop groups and lays the grid out again.
        Settle();
        DragTitleTo(3, StripEnd());
        EXPECT_EQ(Grouped(), Case.GroupedAtTheEnd);
        EXPECT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + Grid->DataGrouping()->GroupDataTree()->FlatVisibleCount());
    }
}

} // namespace kx::test
