// The data grid's columns: widths and their limits, the default width from the field, the field's
// DisplayWidth written back, aggregate checks, navigation among columns, the collection's change
// handling, the storage interceptors and the drop-down events of a column's cell button.
#include "dbgrid/DBGridColumnsKx.h"

#include "tests/dbgrid/DBGridColumnsKxTestSupport.h"

#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Forms.h"

#include <string>
#include <utility>

#include <algorithm>
#include <functional>
#include <vector>

namespace kx::test {

// ---- widths

struct ColumnWidthCase {
    const char* What;
    std::function<void(TColumnKx*)> Act;
    int Width;
    bool Assigned;
};

TEST(ColumnWidthTest, WritesRespectTheLimitsAndIgnoreMinusOne) {
    const ColumnWidthCase Cases[] = {
        {"-1 stores nothing", [](TColumnKx* C) { C->SetWidth(-1); }, 64, false},
        {"-1 keeps an assigned width",
         [](TColumnKx* C) {
             C->SetWidth(30);
             C->SetWidth(-1);
         },
         30, true},
        {"the default width itself is not stored", [](TColumnKx* C) { C->SetWidth(64); }, 64, false},
        {"above MaxWidth takes MaxWidth",
         [](TColumnKx* C) {
             C->SetMaxWidth(50);
             C->SetWidth(80);
         },
         50, true},
        {"MinWidth widens a narrower column",
         [](TColumnKx* C) {
             C->SetWidth(30);
             C->SetMinWidth(40);
         },
         40, true},
        {"below MinWidth takes MinWidth",
         [](TColumnKx* C) {
             C->SetMinWidth(20);
             C->SetWidth(10);
         },
         20, true},
        {"MaxWidth narrows a wider column",
         [](TColumnKx* C) {
             C->SetWidth(90);
             C->SetMaxWidth(70);
         },
         70, true},
        {"a zero limit binds nothing",
         [](TColumnKx* C) {
             C->SetMaxWidth(0);
             C->SetWidth(500);
         },
         500, true},
        {"the minimum wins when both bind",
         [](TColumnKx* C) {
             C->SetMaxWidth(50);
             C->SetMinWidth(60);
             C->SetWidth(100);
         },
         60, true},
    };
    for (const ColumnWidthCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TLooseColumns Columns;
        TColumnKx* C = Columns.Add();
        Case.Act(C);
        EXPECT_EQ(C->Width(), Case.Width);
        EXPECT_EQ(C->AssignedValues().Contains(cvWidth), Case.Assigned);
    }
}

TEST(ColumnWidthTest, ClampWidthLetsTheMinimumWin) {
    TLooseColumns Columns;
    TColumnKx* C = Columns.Add();
    EXPECT_EQ(C->ClampWidth(500), 500) << "no limits";
    C->SetMaxWidth(50);
    EXPECT_EQ(C->ClampWidth(80), 50);
    EXPECT_EQ(C->ClampWidth(-3), -3) << "no minimum";
    C->SetMinWidth(60);
    EXPECT_EQ(C->ClampWidth(80), 60);
    EXPECT_EQ(C->ClampWidth(10), 60);
}

// A column without a grid is 64 wide, one without a field takes the grid's column width, and a
// bound one is as wide as DisplayWidth characters "0" of its own font, following the field.
TEST_F(ColumnsFixture, DefaultWidthComesFromTheGridOrTheFieldsDisplayWidth) {
    TLooseColumns Loose;
    EXPECT_EQ(Loose.Add()->DefaultWidth(), 64);
    Grid->SetColDefaultWidth(77);
    AddColumns({u"Name", u"Code"});
    TColumnKx* Unbound = static_cast<TColumnKx*>(Cols()->Add());
    EXPECT_EQ(Unbound->DefaultWidth(), 77);

    TColumnKx* Name = Col(0);
    ASSERT_NE(Name->BoundField(), nullptr);
    const int Zero = TextWidthIn(Name->Font(), u"0");
    ASSERT_GT(Zero, 0);
    Name->BoundField()->SetDisplayWidth(10);
    const int Ten = Name->DefaultWidth();
    Name->BoundField()->SetDisplayWidth(20);
    EXPECT_EQ(Name->DefaultWidth() - Ten, 10 * Zero);
    EXPECT_EQ(Name->Width(), Name->DefaultWidth()) << "an unassigned width follows the field";
    Name->Font()->SetHeight(-30);
    EXPECT_GT(Name->DefaultWidth(), Ten + 10 * Zero) << "measured in the column's own font";
}

// Every cell drew its column's edit button while the grid answered yes for all of them: a column
// shows its button in a cell only when it says so itself.
TEST_F(ColumnsFixture, AColumnShowsItsEditButtonInCellsOnlyWhenItSaysSo) {
    AddColumns({u"Name", u"Code"});
    EXPECT_FALSE(Col(0)->AlwaysShowEditButtonInCell(1, 1));
    Col(0)->SetAlwaysShowEditButton(true);
    EXPECT_TRUE(Col(0)->AlwaysShowEditButtonInCell(1, 1));
    EXPECT_FALSE(Col(1)->AlwaysShowEditButtonInCell(2, 1));
}

// A column the grid made for a field writes a new width back to the field's DisplayWidth, in
// characters "0" of its font; the user's own columns and a grid not updating fields leave it.
TEST_F(ColumnsFixture, AnAutoCreatedColumnWritesItsWidthToTheFieldsDisplayWidth) {
    Grid->SetDataSourceProp(Source);
    ASSERT_GT(Cols()->Count(), 1);
    TColumnKx* Name = Col(1);
    ASSERT_TRUE(Name->IsNotStored());
    ASSERT_EQ(Name->BoundField(), Table->FieldByName(u"Name"));
    TTextMetric TM;
    {
        TOwnedPtr<TFont> Saved(New<TFont>());
        Saved->Assign(Grid->Canvas()->Font());
        Grid->Canvas()->Font()->Assign(Name->Font());
        GetTextMetrics(Grid->Canvas(), TM);
        Grid->Canvas()->Font()->Assign(Saved.get());
    }
    const int Zero = TextWidthIn(Name->Font(), u"0");
    for (int Width : {40, 75, 121}) {
        SCOPED_TRACE(Width);
        Name->SetWidth(Width);
        EXPECT_EQ(Name->BoundField()->DisplayWidth(), (Width + TM.tmAveCharWidth / 2 - TM.tmOverhang - 3) / Zero);
    }
    const int Kept = Name->BoundField()->DisplayWidth();
    Grid->SetUpdateFields(false);
    Name->SetWidth(200);
    EXPECT_EQ(Name->BoundField()->DisplayWidth(), Kept) << "UpdateFields off";
}

// The width written back divided by the width of "0" in the column's font: a font whose "0" has
// no width (a height of 1 pixel) divided by zero. Such a font leaves the field's DisplayWidth.
TEST_F(ColumnsFixture, AZeroWidthDigitLeavesTheDisplayWidth) {
    Grid->SetDataSourceProp(Source);
    TColumnKx* Name = Col(1);
    ASSERT_TRUE(Name->IsNotStored());
    Name->Font()->SetHeight(1);
    ASSERT_EQ(TextWidthIn(Name->Font(), u"0"), 0) << "the font this test needs";
    Name->BoundField()->SetDisplayWidth(12);
    Name->SetWidth(90);
    EXPECT_EQ(Name->BoundField()->DisplayWidth(), 12);
    EXPECT_EQ(Name->Width(), 90);
}

TEST_F(ColumnsFixture, StoredColumnsLeaveTheFieldsDisplayWidth) {
    AddColumns({u"Name"});
    Col(0)->BoundField()->SetDisplayWidth(12);
    Col(0)->SetWidth(150);
    EXPECT_EQ(Col(0)->BoundField()->DisplayWidth(), 12);
}

// ---- aggregates

TEST_F(ColumnsFixture, AggregatesApplyByFieldType) {
    AddColumns({u"Name", u"Code", u"Active"});
    TColumnKx* Unbound = static_cast<TColumnKx*>(Cols()->Add());
    const struct {
        TGroupFooterValueTypeKx Func;
        bool Text, Number, Boolean;
    } Cases[] = {
        {gfvNonKx, false, false, false},     {gfvSumKx, false, true, true},   {gfvAvgKx, false, true, false},
        {gfvCountKx, true, true, true},      {gfvMaxKx, true, true, true},    {gfvMinKx, true, true, true},
        {gfvStaticTextKx, true, true, true}, {gfvCustomKx, true, true, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.Func));
        EXPECT_EQ(Col(0)->CanApplyAggregateFunction(Case.Func), Case.Text);
        EXPECT_EQ(Col(1)->CanApplyAggregateFunction(Case.Func), Case.Number);
        EXPECT_EQ(Col(2)->CanApplyAggregateFunction(Case.Func), Case.Boolean);
        EXPECT_FALSE(Unbound->CanApplyAggregateFunction(Case.Func)) << "no field";
    }
}

// ---- navigation

// Tab steps by index to the next column that can take focus (visible, not read-only, an editable
// field), never into the contra columns at the end and not past either end.
TEST_F(ColumnsFixture, TabNavigationSkipsHiddenReadOnlyAndContraColumns) {
    AddColumns({u"Id", u"Name", u"Code", u"Active", u"City"});
    Col(1)->SetVisible(false);
    Col(3)->SetReadOnly(true);
    Grid->SetContraColCount(1);
    ASSERT_EQ(Grid->ContraColCount(), 1);
    const struct {
        int From;
        bool Forward;
        int Expected;
        const char* What;
    } Cases[] = {
        {0, true, 2, "over the hidden column"},       {2, true, 2, "the read-only one, then the contra column: stays"},
        {2, false, 0, "back over the hidden column"}, {0, false, 0, "nothing before the first"},
        {4, false, 2, "from the contra column back"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Cols()->GetNextTabColumn(Col(Case.From), Case.Forward), Col(Case.Expected));
    }
    EXPECT_EQ(Cols()->GetFirstTabColumn(), Col(0));
    EXPECT_EQ(Cols()->GetLastTabColumn(), Col(2)) << "the contra column is not entered";
    Col(0)->SetVisible(false);
    EXPECT_EQ(Cols()->GetFirstTabColumn(), Col(2));
    Col(2)->SetReadOnly(true);
    EXPECT_EQ(Cols()->GetFirstTabColumn(), Col(4)) << "the first search takes the contra columns too";
    EXPECT_EQ(Cols()->GetLastTabColumn(), nullptr);
}

// Five columns in the row panel: A B on the first line, C D on the second, E alone on the third.
class RowPanelNavigationTest : public ColumnsFixture {
protected:
    void SetUp() override {
        ColumnsFixture::SetUp();
        AddColumns({u"Id", u"Name", u"Code", u"Active", u"City"});
        const TColumnKxInRowPanelPlacement Places[] = {
            {0, 0, 100, 20, 40, 60},     {100, 0, 100, 20, 140, 60}, {0, 20, 60, 20, 30, 30},
            {60, 20, 140, 20, 100, 100}, {0, 40, 200, 20, 50, 150},
        };
        for (int I = 0; I < 5; ++I) {
            Col(I)->RowPlacement() = Places[I];
        }
    }
    TColumnKx* A() { return Col(0); }
    TColumnKx* B() { return Col(1); }
    TColumnKx* C() { return Col(2); }
    TColumnKx* D() { return Col(3); }
    TColumnKx* E() { return Col(4); }
};

TEST_F(RowPanelNavigationTest, HorizontalStepsStayOnTheLineOrWrapToTheNext) {
    enum { A, B, C, D, E };
    const struct {
        int From;
        bool Forward;
        bool TillTheLastCol;
        int Expected;
        const char* What;
    } Cases[] = {
        {A, true, false, B, "right on the line"},
        {B, true, false, B, "the line's end"},
        {B, true, true, C, "wraps to the next line's first"},
        {C, false, true, B, "wraps back to the last of the line above"},
        {D, false, false, C, "left on the line"},
        {E, true, true, E, "nothing after the last line"},
        {A, false, true, A, "nothing before the first line"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Cols()->GetNextHorzColumn(Col(Case.From), Case.Forward, Case.TillTheLastCol, true),
                  Col(Case.Expected));
    }
    Col(B)->SetVisible(false);
    EXPECT_EQ(Cols()->GetNextHorzColumn(Col(A), true, true, false), Col(C)) << "a hidden column is passed over";
    Col(B)->SetVisible(true);
    Col(B)->SetReadOnly(true);
    EXPECT_EQ(Cols()->GetNextHorzColumn(Col(A), true, false, false), Col(B)) << "without the tab-stop check";
    EXPECT_EQ(Cols()->GetNextHorzColumn(Col(A), true, false, true), Col(A)) << "with it";
}

// Down and up go to the nearest line whose column overlaps the measuring column's range, the
// leftmost on ties; the up/down base column measures instead of the column itself.
TEST_F(RowPanelNavigationTest, VerticalStepsFollowOverlappingColumns) {
    EXPECT_EQ(Cols()->GetNextVertColumn(A(), true), C()) << "C and D overlap A: the left one";
    EXPECT_EQ(Cols()->GetNextVertColumn(B(), true), D()) << "only D overlaps B";
    EXPECT_EQ(Cols()->GetNextVertColumn(C(), true), E());
    EXPECT_EQ(Cols()->GetNextVertColumn(E(), true), E()) << "nothing below";
    EXPECT_EQ(Cols()->GetNextVertColumn(E(), false), C());
    EXPECT_EQ(Cols()->GetNextVertColumn(A(), false), A()) << "nothing above";
    EXPECT_EQ(Cols()->GetTopColumn(E()), A());
    EXPECT_EQ(Cols()->GetBottomColumn(B()), E());
    Cols()->SetUpDownBaseColumn(B());
    EXPECT_EQ(Cols()->GetNextVertColumn(E(), false), D()) << "measured from the base column B";
    Col(1)->Free();
    EXPECT_EQ(Cols()->UpDownBaseColumn(), nullptr) << "the base column went";
}

// With the row panel's Tab order along its lines, Tab goes by place, not by index, and the last
// Tab column is the rightmost of the lowest line. The panel lays E out after B on the first line and
// orders the collection by place (A C D B E) while it is active.
TEST_F(RowPanelNavigationTest, TabGoesAlongThePanelLinesWhenTheRowPanelSaysSo) {
    TColumnKx* Named[] = {A(), B(), C(), D(), E()};
    const int Lines[] = {0, 0, 1, 1, 0};
    const int Widths[] = {100, 100, 60, 140, 100};
    for (int I = 0; I < 5; ++I) {
        Named[I]->SetInRowLinePos(Lines[I]);
        Named[I]->SetWidth(Widths[I]);
    }
    Col(4)->RowPlacement() = TColumnKxInRowPanelPlacement{200, 0, 100, 20, 240, 60}; // E after B
    enum { IA, IB, IC, ID, IE };
    const struct {
        bool Active;
        TRowPanelTabNavigationTypeKx Order;
        int FromB, Last;
        const char* What;
    } Cases[] = {
        {false, rpntLeftToRightPriorityKx, IC, IE, "panel off: by index"},
        {true, rpntUpToDownPriorityKx, IE, IE, "panel on, up to down: by the index of the panel's order"},
        {true, rpntLeftToRightPriorityKx, IE, ID, "along the lines"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->RowPanel()->SetTabNavigationType(Case.Order);
        Grid->RowPanel()->SetActive(Case.Active);
        EXPECT_EQ(Cols()->GetNextTabColumn(Named[IB], true), Named[Case.FromB]);
        EXPECT_EQ(Cols()->GetLastTabColumn(), Named[Case.Last]);
    }
}

// The scrollable area's first and last visible columns lie between the frozen columns and the
// contra columns at the end.
TEST_F(ColumnsFixture, ScrollVisibleColumnsLieBetweenFrozenAndContraColumns) {
    AddColumns({u"Id", u"Name", u"Code", u"Active", u"City"});
    const struct {
        int Frozen, Contra;
        std::vector<int> Hidden;
        int First, Last;
        const char* What;
    } Cases[] = {
        {0, 0, {}, 0, 4, "all scrollable"},
        {1, 1, {}, 1, 3, "one frozen, one contra"},
        {1, 1, {1, 3}, 2, 2, "the hidden ones passed over"},
        {2, 0, {2, 3, 4}, -1, -1, "nothing visible to scroll"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->SetFrozenCols(Case.Frozen);
        Grid->SetContraColCount(Case.Contra);
        for (int I = 0; I < 5; ++I) {
            Col(I)->SetVisible(std::find(Case.Hidden.begin(), Case.Hidden.end(), I) == Case.Hidden.end());
        }
        Cols()->UpdateScrollVisibleColumns();
        EXPECT_EQ(Cols()->FirstScrollVisibleColumn(), Case.First < 0 ? nullptr : Col(Case.First));
        EXPECT_EQ(Cols()->LastScrollVisibleColumn(), Case.Last < 0 ? nullptr : Col(Case.Last));
    }
}

// ---- the collection's change handling

// A column's own change sets its grid column's width, the line included; a hidden column's to 0.
TEST_F(ColumnsFixture, AColumnWidthChangeReachesItsGridColumn) {
    AddColumns({u"Id", u"Name", u"Code"});
    Col(1)->SetWidth(90);
    EXPECT_EQ(Grid->ColWidthWithoutLine(Grid->DataToRawColumn(1)), 90);
    EXPECT_EQ(Grid->GetColWidthAt(Grid->DataToRawColumn(1)), 90 + Grid->VertLineWidth());
    {
        const TCollectionUpdate Update(*Cols());
        Col(2)->SetVisible(false);
    }
    Col(2)->SetWidth(70);
    EXPECT_EQ(Grid->GetColWidthAt(Grid->DataToRawColumn(2)), 0);
}

// A hidden selected column gives way to the first visible one; with no column visible it stays.
TEST_F(ColumnsFixture, AHiddenSelectedColumnGivesWayToTheFirstVisibleOne) {
    AddColumns({u"Id", u"Name", u"Code"});
    Grid->SetSelectedIndex(2);
    Col(0)->SetVisible(false);
    ASSERT_EQ(Grid->SelectedIndex(), 2);
    Col(2)->SetVisible(false);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    {
        const TCollectionUpdate Update(*Cols());
        Col(1)->SetVisible(false);
    }
    EXPECT_EQ(Grid->SelectedIndex(), 1) << "no column is visible";
}

// The selected column beyond the collection gave way to "the first visible column", which does
// not exist while every column is hidden: the change read through a missing column. The layout
// rebuild now takes the grid's columns down with the collection, so the current column stays
// inside it.
TEST_F(ColumnsFixture, ASelectedColumnBeyondTheCollectionWithNoVisibleColumnStaysInsideIt) {
    AddColumns({u"Id", u"Name", u"Code"});
    Grid->SetSelectedIndex(2);
    {
        const TCollectionUpdate Update(*Cols());
        for (int I = 0; I < 3; ++I) {
            Col(I)->SetVisible(false);
        }
    }
    Col(2)->Free();
    EXPECT_LT(Grid->SelectedIndex(), Cols()->Count());
    Col(0)->SetVisible(true);
    EXPECT_EQ(Grid->SelectedIndex(), 0) << "a visible column is selected again";
}

// Under auto-fit a column's own width change rescales the width auto-fit starts from by the
// ratio of the new width to the grid column's, and hands the difference to the next column.
TEST_F(ColumnsFixture, AnAutoFitColumnsWidthChangeRescalesItsStartWidth) {
    AddColumns({u"Id", u"Name", u"Code"});
    Grid->SetAutoFitColWidths(true);
    // A bar that came or went with the written widths would fit them anew in between.
    Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowKx);
    const struct {
        int Column, GridWidth, InitWidth, NextInit, NewWidth;
        int ExpectedInit, ExpectedNextInit;
        const char* What;
    } Cases[] = {
        {0, 100, 50, 40, 150, 75, 15, "wider: the next gives up the difference"},
        {0, 100, 50, 10, 160, 80, 0, "the next never goes below 0"},
        {1, 80, 60, 30, 40, 30, 60, "narrower: the next takes it"},
        {2, 90, 60, 0, 45, 30, 0, "the last column hands nothing on"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Written under an update lock, as the layout writes it: a width written outside one is the
        // user's sizing, which the grid takes back into the shares and lays out anew.
        Grid->BeginUpdateLock();
        Grid->SetColWidthWithLines(Grid->DataToRawColumn(Case.Column), Case.GridWidth);
        Grid->EndUpdateLock();
        Col(Case.Column)->SetInitWidth(Case.InitWidth);
        if (Case.Column + 1 < Cols()->Count()) {
            Col(Case.Column + 1)->SetInitWidth(Case.NextInit);
        }
        Col(Case.Column)->SetWidth(Case.NewWidth);
        EXPECT_EQ(Col(Case.Column)->InitWidth(), Case.ExpectedInit);
        if (Case.Column + 1 < Cols()->Count()) {
            EXPECT_EQ(Col(Case.Column + 1)->InitWidth(), Case.ExpectedNextInit);
        }
    }
    Col(0)->SetInitWidth(33);
    Col(0)->SetAutoFitColWidth(false);
    EXPECT_EQ(Col(0)->Width(), 33) << "switching auto-fit off goes back to the start width";
}

// A copy takes the width only when the source holds one, and the limits, auto-fit settings,
// duplicates flag, cell-parameter event and title ranks with it.
TEST_F(ColumnsFixture, AssignCopiesTheColumnsOwnSettings) {
    AddColumns({u"Id", u"Name", u"Code"});
    SetMultiSortMarking(true);
    Col(0)->SetWidth(120);
    Col(0)->SetMaxWidth(100);
    Col(0)->SetMinWidth(30);
    Col(0)->SetHideDuplicates(true);
    Col(0)->SetInitWidth(70);
    Col(0)->SetAutoFitColWidth(false);
    int Calls = 0;
    Col(0)->SetOnGetCellParams([&](TObject*, bool, TAxisColCellParamsKx*) { ++Calls; });
    Col(0)->Title()->SetSortMarker(TSortMarkerKx::smDownKx);
    Col(2)->SetWidth(55);
    Col(2)->Assign(Col(0));
    EXPECT_EQ(Col(2)->Width(), 100);
    EXPECT_EQ(Col(2)->MaxWidth(), 100);
    EXPECT_EQ(Col(2)->MinWidth(), 30);
    EXPECT_TRUE(Col(2)->HideDuplicates());
    EXPECT_EQ(Col(2)->InitWidth(), 70);
    EXPECT_FALSE(Col(2)->AutoFitColWidth());
    EXPECT_EQ(Col(2)->Title()->SortMarker(), TSortMarkerKx::smDownKx);
    TColCellParamsKx Params;
    Col(2)->GetColCellParams(false, &Params);
    EXPECT_EQ(Calls, 1);
    Col(2)->Assign(Col(1));
    EXPECT_FALSE(Col(2)->AssignedValues().Contains(cvWidth)) << "an unassigned source width is not copied";
}

// A title shows image and text as the grid's title defaults say until it is given its own
// setting; its image area is the title images' width and 2 for a title with an image.
TEST_F(ColumnsFixture, TitlesFollowTheTitleDefaultsUntilSet) {
    AddColumns({u"Id", u"Name"});
    TColumnDefValuesKx* Defaults = Grid->ColumnDefValues();
    EXPECT_FALSE(Title(0)->ShowImageAndText());
    Defaults->Title()->SetShowImageAndText(true);
    EXPECT_TRUE(Title(0)->ShowImageAndText());
    Title(1)->SetShowImageAndText(false);
    EXPECT_FALSE(Title(1)->ShowImageAndText());
    EXPECT_TRUE(Title(1)->IsShowImageAndTextStored());
    Defaults->Title()->SetShowImageAndText(false);
    EXPECT_FALSE(Title(0)->ShowImageAndText());
    EXPECT_FALSE(Title(0)->IsShowImageAndTextStored());

    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    Images->SetWidth(20);
    Title(0)->SetImageIndex(0);
    EXPECT_EQ(Title(0)->ImageAreaWidth(), 0) << "no title images";
    Grid->SetTitleImages(Images.get());
    EXPECT_EQ(Title(0)->ImageAreaWidth(), 22);
    EXPECT_EQ(Title(1)->ImageAreaWidth(), 0) << "no image index";
    Grid->SetTitleImages(nullptr);
}

// The text a cell shows: the column's text, passed through the grid's cell-parameter event for
// the column and then the column's own.
TEST_F(ColumnsFixture, TheTextValueGoesThroughTheCellParameterEvents) {
    AddColumns({u"Id", u"Name"});
    TColumnKx* Name = Col(1);
    EXPECT_EQ(Utf8(Name->GetTextValue(true)), "N0");
    std::vector<std::string> Heard;
    Grid->OnGetCellParams = [&](TObject* Sender, TColumnKx* Column, TFont*, TColor&, TGridDrawState) {
        Heard.push_back("grid");
        EXPECT_EQ(Sender, Grid);
        EXPECT_EQ(Column, Name);
    };
    Name->SetOnGetCellParams([&](TObject* Sender, bool EditMode, TAxisColCellParamsKx* Params) {
        Heard.push_back("column");
        EXPECT_EQ(Sender, Name);
        EXPECT_FALSE(EditMode);
        Params->Text = u"<" + Params->Text + u">";
    });
    EXPECT_EQ(Utf8(Name->GetTextValue(true)), "<N0>");
    EXPECT_EQ(Heard, (std::vector<std::string>{"grid", "column"}));
}

// In the row panel a word-wrapped column wraps when its line in the panel is more than one high.
TEST_F(ColumnsFixture, WordWrapInTheRowPanelFollowsTheColumnsLineHeight) {
    AddColumns({u"Name"});
    TColumnKx* Name = Col(0);
    Name->SetWordWrap(false);
    EXPECT_FALSE(Name->CurLineWordWrap(500)) << "no word wrap";
    Name->SetWordWrap(true);
    EXPECT_TRUE(Name->CurLineWordWrap(500)) << "a tall row";
    EXPECT_FALSE(Name->CurLineWordWrap(5)) << "a row of less than a line";
    Grid->RowPanel()->SetActive(true);
    EXPECT_FALSE(Name->CurLineWordWrap(500)) << "one panel line";
    Name->SetInRowLineHeight(2);
    EXPECT_TRUE(Name->CurLineWordWrap(5)) << "two panel lines";
}

// The column's place in the row panel streams under names of its own, only when not the default.
TEST_F(ColumnsFixture, TheRowPanelLineOfAColumnStreamsOnlyWhenSet) {
    AddColumns({u"Id", u"Name"});
    Col(1)->SetInRowLinePos(2);
    Col(1)->SetInRowLineHeight(3);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Grid);
    const std::string Bytes(static_cast<const char*>(Stream->Memory()), static_cast<size_t>(Stream->Size()));
    auto Occurrences = [&](const std::string& Name) {
        size_t Count = 0;
        for (size_t At = Bytes.find(Name); At != std::string::npos; At = Bytes.find(Name, At + 1)) {
            ++Count;
        }
        return Count;
    };
    EXPECT_EQ(Occurrences("InRowLinePos"), 1u) << "only the column with a line";
    EXPECT_EQ(Occurrences("InRowLineHeight"), 1u);
    TDBGridKx* Copy = New<TDBGridKx>(nullptr);
    Stream->SetPosition(0);
    ReadComponentFromStream(*Stream, Copy);
    ASSERT_EQ(Copy->Columns()->Count(), 2);
    EXPECT_EQ(Copy->Columns()->GetColumn(1)->InRowLinePos(), 2);
    EXPECT_EQ(Copy->Columns()->GetColumn(1)->InRowLineHeight(), 3);
    EXPECT_EQ(Copy->Columns()->GetColumn(0)->InRowLinePos(), 0);
    EXPECT_EQ(Copy->Columns()->GetColumn(0)->InRowLineHeight(), 1);
    Copy->Free();
}

// A setting the column holds itself streams and is its own after reading; one that follows the
// column defaults is not written, so the read column follows the defaults too.
TEST_F(ColumnsFixture, OwnSettingsStreamAndDefaultedOnesKeepFollowing) {
    AddColumns({u"Id", u"Name"});
    const struct {
        TAxisBarKxValue Flag;
        std::function<void(TColumnKx*)> Set;
        const char* What;
    } Cases[] = {
        {cvAlwaysShowEditButton, [](TColumnKx* C) { C->SetAlwaysShowEditButton(true); }, "AlwaysShowEditButton"},
        {cvAutoDropDown, [](TColumnKx* C) { C->SetAutoDropDown(true); }, "AutoDropDown"},
        {cvDblClickNextVal, [](TColumnKx* C) { C->SetDblClickNextVal(true); }, "DblClickNextVal"},
        {cvDropDownShowTitles, [](TColumnKx* C) { C->SetDropDownShowTitles(true); }, "DropDownShowTitles"},
        {cvDropDownSizing, [](TColumnKx* C) { C->SetDropDownSizing(true); }, "DropDownSizing"},
        {cvHighlightRequired, [](TColumnKx* C) { C->SetHighlightRequired(true); }, "HighlightRequired"},
        {cvBiDiMode, [](TColumnKx* C) { C->SetBiDiMode(bdRightToLeft); }, "BiDiMode"},
        {cvImeMode, [](TColumnKx* C) { C->SetImeMode(imOpen); }, "ImeMode"},
    };
    for (const auto& Case : Cases) {
        Case.Set(Col(0));
    }
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Grid);
    TDBGridKx* Copy = New<TDBGridKx>(nullptr);
    Stream->SetPosition(0);
    ReadComponentFromStream(*Stream, Copy);
    ASSERT_EQ(Copy->Columns()->Count(), 2);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_TRUE(Copy->Columns()->GetColumn(0)->AssignedValues().Contains(Case.Flag));
        EXPECT_FALSE(Copy->Columns()->GetColumn(1)->AssignedValues().Contains(Case.Flag));
    }
    EXPECT_TRUE(Copy->Columns()->GetColumn(0)->AutoDropDown());
    EXPECT_EQ(Copy->Columns()->GetColumn(0)->BiDiMode(), bdRightToLeft);
    Copy->ColumnDefValues()->SetAutoDropDown(true);
    EXPECT_TRUE(Copy->Columns()->GetColumn(1)->AutoDropDown()) << "follows the defaults";
    Copy->Free();
}

// ---- row height from the content

// Under dghAutoFitRowHeight a word-wrapped text taller than a row asks for its height and 3 (1 on a
// flat grid) and the row line; a text that fits, or no automatic height, asks for the default.
TEST_F(ColumnsFixture, RowHeightFromTheTextOfTheCurrentRecord) {
    AddColumns({u"Id", u"Name"});
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"aaaa bbbb cccc dddd");
    Table->Post();
    TColumnKx* Name = Col(1);
    Name->SetWordWrap(true);
    Name->SetWidth(40);
    const int Default = Grid->DefaultRowHeight();
    EXPECT_EQ(Name->CalcRowHeight(), Default) << "no automatic height";
    Grid->SetOptionsKx(Grid->OptionsKx() | dghAutoFitRowHeight);
    const int Wrapped = Name->CalcRowHeight();
    EXPECT_GT(Wrapped, Default + 3);
    Grid->SetFlat(true);
    EXPECT_EQ(Name->CalcRowHeight(), Wrapped - 2) << "flat: 1 instead of 3";
    Grid->SetFlat(false);
    Grid->SetOptions(Grid->Options() - dgRowLines);
    EXPECT_EQ(Name->CalcRowHeight(), Wrapped - Grid->GridLineWidth()) << "no row line";
    Grid->SetOptions(Grid->Options() | dgRowLines);
    Name->SetWordWrap(false);
    EXPECT_EQ(Name->CalcRowHeight(), Default) << "one line fits";
    Name->SetWordWrap(true);
    Name->SetWidth(400);
    EXPECT_EQ(Name->CalcRowHeight(), Default) << "a wide column";
    Name->SetWidth(40);
    Name->SetOnGetCellParams([](TObject*, bool, TAxisColCellParamsKx* Params) { Params->Text = u"a"; });
    EXPECT_EQ(Name->CalcRowHeight(), Default) << "the text the cell shows is measured";
}

// A picture column asks for the picture's height, scaled down (to the nearest, a half to the even
// neighbour) when the column is narrower; data no picture reads leaves the default height.
TEST_F(ColumnsFixture, RowHeightFromAPicture) {
    TOwnedPtr<TMemTableKx> Photos(MakeTable(u"Photos"));
    auto* Photo = Photos->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
    Photo->SetFieldName(u"Photo");
    Photo->SetBlobType(ftGraphic);
    Photos->Open();
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(200, 100);
    TOwnedPtr<TBytesStream> Bytes(New<TBytesStream>());
    Bmp->SaveToStream(*Bytes);
    Photos->Append();
    Photos->FieldByName(u"Photo")->SetAsBytes(Bytes->Bytes());
    Photos->Post();
    Source->SetDataSet(Photos.get());
    Cols()->Add()->SetFieldName(u"Photo");
    Grid->SetDataSourceProp(Source);
    Grid->SetDrawGraphicData(true);
    Grid->SetOptionsKx(Grid->OptionsKx() | dghAutoFitRowHeight);
    TColumnKx* Column = Col(0);
    ASSERT_EQ(Column->GetBarType(), ctGraphicData);
    const struct { int Width, Height; } Cases[] = {{300, 100}, {200, 100}, {100, 50}, {67, 34}, {69, 34}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Width);
        Column->SetWidth(Case.Width);
        EXPECT_EQ(Column->CalcRowHeight(), Case.Height);
    }
    Photos->Edit();
    Photos->FieldByName(u"Photo")->SetAsBytes(TBytes{1, 2, 3, 4, 5, 6, 7, 8});
    Photos->Post();
    EXPECT_EQ(Column->CalcRowHeight(), Grid->DefaultRowHeight()) << "unreadable data";
    Source->SetDataSet(Table);
}

// While grouping is active a change of the columns reaches it: a group footer gets an item for
// a column added; inactive grouping hears nothing.
TEST_F(ColumnsFixture, ActiveGroupingHearsOfColumnChanges) {
    AddColumns({u"Id", u"Name"});
    TGridDataGroupsKx* Grouping = Grid->DataGrouping();
    Grouping->ColumnsLoaded();
    Grouping->Footers()->Add();
    auto FooterItems = [&] { return Grouping->Footers()->GetFooter(0)->ColumnItems()->Count(); };
    const int Before = FooterItems();
    Cols()->Add()->SetFieldName(u"Code");
    EXPECT_EQ(FooterItems(), Before) << "inactive";
    Grouping->SetActive(true);
    Cols()->Add()->SetFieldName(u"City");
    EXPECT_EQ(FooterItems(), 4);
    Grouping->SetActive(false);
}

// ---- storage interceptors

TEST(ColumnsInterceptorTest, ColumnsIndexReadsQuotedFieldNamesAndWritesTheirOrder) {
    TLooseColumns Loose;
    for (const char16_t* Name : {u"A", u"B, C", u"D"}) {
        Loose.Add()->SetFieldName(Name);
    }
    TOwnedPtr<TColumnsKxPropertyInterceptor> Interceptor(New<TColumnsKxPropertyInterceptor>(Loose.Columns()));
    const String Saved = Interceptor->ColumnsIndex();
    EXPECT_EQ(Utf8(Saved), "\"A\",\"B, C\",\"D\"");
    auto Order = [&] {
        std::string Names;
        for (int I = 0; I < Loose.Columns()->Count(); ++I) {
            Names += Utf8(Loose.Columns()->GetColumn(I)->FieldName()) + ";";
        }
        return Names;
    };
    const struct {
        const char16_t* Text;
        std::string Order;
        const char* What;
    } Cases[] = {
        {u"\"D\",\"B, C\",\"A\"", "D;B, C;A;", "reversed, the comma kept inside its quotes"},
        {u"\"X\",\"A\"", "B, C;A;D;", "an unknown name skipped, its place counted"},
        {u"\"X\",\"Y\",\"Z\",\"W\",\"D\"", "A;B, C;D;", "a place beyond the columns puts the column last"},
        {u"", "A;B, C;D;", "an empty text changes nothing"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Interceptor->SetColumnsIndex(Saved);
        ASSERT_EQ(Order(), "A;B, C;D;");
        Interceptor->SetColumnsIndex(Case.Text);
        EXPECT_EQ(Order(), Case.Order);
    }
    Interceptor->SetColumnsIndex(u"\"D\",\"A\",\"B, C\"");
    const String Moved = Interceptor->ColumnsIndex();
    Interceptor->SetColumnsIndex(Saved);
    EXPECT_EQ(Interceptor->ColumnsIndex(), Saved);
    Interceptor->SetColumnsIndex(Moved);
    EXPECT_EQ(Order(), "D;A;B, C;") << "the text read back restores the order";
}

TEST_F(ColumnsFixture, TheWidthInterceptorSetsTheAutoFitStartWithAutoFitColWidths) {
    AddColumns({u"Id"});
    Col(0)->SetWidth(50);
    TOwnedPtr<TColumnKxPropertyInterceptor> Interceptor(New<TColumnKxPropertyInterceptor>(Col(0)));
    EXPECT_EQ(Interceptor->Width(), 50);
    Interceptor->SetWidth(70);
    EXPECT_EQ(Col(0)->Width(), 70);
    Grid->SetAutoFitColWidths(true);
    Interceptor->SetWidth(33);
    EXPECT_EQ(Col(0)->InitWidth(), 33);
    EXPECT_NE(Col(0)->Width(), 33);
}

// ---- the drop-down events of a column

namespace {

// A drop-down form that records its showing and hands the call objects back on CloseUp.
class TColumnDropDownTestForm : public TForm, public IDropDownFormKx {
public:
    bool Execute(TControl*, TControl*, TDropDownAlign, TDynVarsKx*) override { return false; }
    bool GetReadOnly() override { return false; }
    void SetReadOnly(bool) override {}
    void ExecuteNomodal(const TRect&, TControl*, TDropDownAlign, TDynVarsKx* DynParams,
                        TDropDownFormSysParams* SysParams, const TDropDownFormCallbackProcKx& CallbackProc) override {
        Heard->push_back("shown");
        Bag = DynParams;
        Sys = SysParams;
        Callback = CallbackProc;
    }
    void Close() override { CloseUp(true); }
    void CloseUp(bool Accept) {
        Heard->push_back("closed");
        Callback(this, Accept, std::exchange(Bag, nullptr), std::exchange(Sys, nullptr));
    }

    std::vector<std::string>* Heard = nullptr;
    TDynVarsKx* Bag = nullptr;
    TDropDownFormSysParams* Sys = nullptr;
    TDropDownFormCallbackProcKx Callback;
};

} // namespace

// A press on a column's drop-down cell button: the button's grid-typed press event, then the
// column's OnOpenDropDownForm before the form shows, and OnCloseDropDownForm after it closes.
TEST_F(ColumnsFixture, AColumnsDropDownEventsFireAroundItsCellButtonsForm) {
    AddColumns({u"Id", u"Name"});
    std::vector<std::string> Heard;
    auto* DropDown = New<TColumnDropDownTestForm>(Form);
    DropDown->Heard = &Heard;
    TColumnKx* Column = Col(1);
    auto* Button = static_cast<TDBGridCellButtonKx*>(Column->CellButtons()->Add());
    ASSERT_EQ(Column->CellButtons()->GetCellButton(0), Button);
    Button->SetStyle(ebsDropDownKx);
    Button->SetDefaultAction(true);
    Button->DropDownFormParams()->SetDropDownForm(DropDown);
    Button->OnMouseDown = [&](TCustomDBGridKx* G, TColumnKx* C, TDBGridCellButtonKx* B, TMouseButton, TShiftState,
                              const TPoint&, TCellButtonMouseParamsKx&, bool&) {
        Heard.push_back("press");
        EXPECT_EQ(G, Grid);
        EXPECT_EQ(C, Column);
        EXPECT_EQ(B, Button);
    };
    Column->OnOpenDropDownForm = [&](TCustomDBAxisGridKx* G, TAxisBarKx* C, TEditButtonKx* B, TCustomForm*& F,
                                     TDynVarsKx*) {
        Heard.push_back("open");
        EXPECT_EQ(G, Grid);
        EXPECT_EQ(C, Column);
        EXPECT_EQ(B, Button);
        EXPECT_EQ(F, DropDown);
    };
    Column->OnCloseDropDownForm = [&](TCustomDBAxisGridKx* G, TAxisBarKx* C, TEditButtonKx*, bool Accept,
                                      TCustomForm* F, TDynVarsKx*) {
        Heard.push_back(Accept ? "close accepted" : "close cancelled");
        EXPECT_EQ(C, Column);
        EXPECT_EQ(F, DropDown);
    };
    TOwnedPtr<TInCellPlaceBoxKx> Box(New<TInCellPlaceBoxKx>());
    Box->SetCtrlClientRect(TRect{0, 0, 16, 17});
    const int RawCol = Grid->DataToRawColumn(Column->Index());
    Button->InCellMouseDown(RawCol, 1, Box.get(), mbLeft, TShiftState(), 4, 2);
    Button->InCellMouseUp(RawCol, 1, Box.get(), mbLeft, TShiftState(), 4, 2);
    ASSERT_EQ(Heard, (std::vector<std::string>{"press", "open", "shown"}));
    DropDown->CloseUp(false);
    EXPECT_EQ(Heard, (std::vector<std::string>{"press", "open", "shown", "closed", "close cancelled"}));
}

// The cell button's enabled state goes through its grid-typed event, which a copy takes along.
TEST_F(ColumnsFixture, ACellButtonsEnabledStateAsksItsGridTypedEvent) {
    AddColumns({u"Id", u"Name"});
    auto* Button = static_cast<TDBGridCellButtonKx*>(Col(1)->CellButtons()->Add());
    EXPECT_TRUE(Button->GetEnabledState()) << "an active link";
    Button->OnGetEnabledState = [&](TCustomDBGridKx* G, TColumnKx* C, TDBGridCellButtonKx* B, bool& Enabled) {
        EXPECT_EQ(G, Grid);
        EXPECT_EQ(C, Col(1));
        Enabled = B != Button;
    };
    EXPECT_FALSE(Button->GetEnabledState());
    auto* Copy = static_cast<TDBGridCellButtonKx*>(Col(1)->CellButtons()->Add());
    Col(1)->CellButtons()->SetCellButton(1, Button);
    EXPECT_TRUE(Copy->GetEnabledState()) << "the copied event, asked for the copy";
}

} // namespace kx::test
