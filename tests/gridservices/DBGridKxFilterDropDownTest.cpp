// DBGridKxFilterDropDownTest.cpp: the title filter drop-down form over a grid: its value list with
// the search box and the select-all row, ticking by click, Space and drag, OK and Escape, the menu
// buttons and the one form shared by every column.
#include "gridservices/DBGridKxFilterDropDown.h"

#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "editors/DBEditKx.h"
#include "gridservices/DBGridKxSimpleFilterDlg.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/ui/Themes.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <algorithm>
#include <vector>

namespace kx::test {
namespace {

constexpr int NameCol = 1;
constexpr int CodeCol = 2;

// Twenty rows with title filters; applications of the filter are recorded with the column texts.
class FilterDropDownFixture : public DBGridMouseFixture {
public:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        InitDbUtilsKxUnit();
        InitDBGridKxFilterFormsUnit();
        Grid->STFilter()->SetVisible(true);
        Grid->STFilter()->SetLocation(stflInTitleFilterKx);
        Grid->OnApplyFilter = TNotifyEvent([this](TObject*) {
            Applied.push_back(Filter(CodeCol)->ExpressionStr() + u"|" + Filter(NameCol)->ExpressionStr());
        });
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        if (TDBGridFilterDropDownForm* F = Form(); F->Visible()) {
            F->Close();
        }
        Application()->ProcessMessages();
        DoneDBGridKxFilterFormsUnit();
        DBGridMouseFixture::TearDown();
    }
    TSTColumnFilterKx* Filter(int DataCol) { return Column(DataCol)->STFilter(); }
    TDBGridFilterDropDownForm* Form() { return TDBGridFilterDropDownForm::GetGlobalRef(); }
    TCustomListboxKx* List() { return Form()->FilterList(); }
    void Open(int DataCol) {
        Settle();
        Grid->ShowTitleFilterDropDown(Column(DataCol));
        Application()->ProcessMessages();
    }
    // The texts of the visible rows after the select-all row.
    std::vector<String> VisibleValues() {
        std::vector<String> Values;
        for (int I = 1; I < List()->Items()->Count(); ++I) {
            Values.push_back(List()->Items()->Strings(I));
        }
        return Values;
    }
    int RowOf(const String& Value) { return List()->Items()->IndexOf(Value); }
    bool Ticked(const String& Value) {
        const int Base = Form()->BaseList()->IndexOf(Value);
        return Base >= 0 && Form()->ListValuesCheckingState()[Base];
    }
    std::vector<String> TickedValues() {
        std::vector<String> Values;
        for (int I = 0; I < Form()->BaseList()->Count(); ++I) {
            if (Form()->ListValuesCheckingState()[I]) {
                Values.push_back(Form()->BaseList()->Strings(I));
            }
        }
        return Values;
    }
    TPoint RowPoint(int Row) {
        const TRect R = List()->CalcCellRect(0, Row);
        return List()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }
    void ClickRow(int Row) {
        InputMouseMove(RowPoint(Row));
        InputMouseButton(mbLeft, true, RowPoint(Row));
        InputMouseButton(mbLeft, false, RowPoint(Row));
        Application()->ProcessMessages();
        Settle();
    }
    void DragRows(int From, int To) {
        InputMouseMove(RowPoint(From));
        InputMouseButton(mbLeft, true, RowPoint(From));
        Application()->ProcessMessages();
        InputMouseMove(RowPoint(To));
        Application()->ProcessMessages();
        InputMouseButton(mbLeft, false, RowPoint(To));
        Application()->ProcessMessages();
        Settle();
    }
    void ClickControl(TControl* Control) {
        const TPoint P = Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2});
        InputMouseMove(P);
        InputMouseButton(mbLeft, true, P);
        InputMouseButton(mbLeft, false, P);
        Application()->ProcessMessages();
    }
    void TypeInSearch(const String& Text) {
        ClickControl(Form()->SearchEdit());
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }

    std::vector<String> Applied;
};

TEST_F(FilterDropDownFixture, TheTitleFilterButtonOpensTheSharedFormWithTheColumnsValues) {
    ASSERT_EQ(TitleFilterFormProc(), Form());
    Filter(NameCol)->SetExpressionStr(u"in ('N5','N7')");
    Open(NameCol);
    ASSERT_TRUE(Form()->Visible());
    EXPECT_EQ(Form()->Column(), Column(NameCol));
    EXPECT_EQ(List()->Items()->Strings(0), u"(Выбрать все элементы)");
    EXPECT_EQ(List()->Items()->Count(), Form()->BaseList()->Count() + 1);
    EXPECT_EQ(TickedValues(), (std::vector<String>{u"N5", u"N7"}));
    EXPECT_EQ(Form()->SelectAllState(), cbGrayed);
    EXPECT_EQ(Form()->ActiveControl(), List());

    // Another column: the same form, that column's values and ticks.
    Form()->Close();
    Application()->ProcessMessages();
    Filter(CodeCol)->SetExpressionStr(u"=70");
    Open(CodeCol);
    EXPECT_EQ(TitleFilterFormProc(), Form());
    EXPECT_EQ(Form()->Column(), Column(CodeCol));
    // The values are those of the records the other columns' filters keep.
    EXPECT_EQ(VisibleValues(), (std::vector<String>{u"50", u"70"}));
    EXPECT_EQ(TickedValues(), std::vector<String>{u"70"});
}

// The search keeps the values containing its text (any case) and the select-all row, which then
// ticks only those; the hidden values keep their ticks, and clearing the search shows them again.
TEST_F(FilterDropDownFixture, SearchNarrowsTheRowsAndSelectAllTicksOnlyTheVisibleOnes) {
    Filter(NameCol)->SetExpressionStr(u"=Ann");
    Open(NameCol);
    ASSERT_TRUE(Ticked(u"Ann"));
    TypeInSearch(u"n1");
    EXPECT_EQ(VisibleValues(),
              (std::vector<String>{u"N10", u"N11", u"N12", u"N13", u"N14", u"N15", u"N16", u"N17", u"N18", u"N19"}));
    EXPECT_EQ(Form()->SelectAllState(), cbUnchecked);
    EXPECT_TRUE(Form()->SearchEdit()->EditButtons()->Items(0)->Enabled());
    ClickRow(0);
    EXPECT_EQ(Form()->SelectAllState(), cbChecked);
    EXPECT_EQ(TickedValues().size(), 11u);
    EXPECT_TRUE(Ticked(u"Ann")) << "a hidden value keeps its tick";
    EXPECT_FALSE(Ticked(u"N4"));
    ClickRow(RowOf(u"N12"));
    EXPECT_EQ(Form()->SelectAllState(), cbGrayed);
    // Clearing the search box through its button shows every value again.
    Form()->SearchEdit()->SetText(String());
    Application()->ProcessMessages();
    EXPECT_EQ(List()->Items()->Count(), Form()->BaseList()->Count() + 1);
    EXPECT_FALSE(Form()->SearchEdit()->EditButtons()->Items(0)->Enabled());
    EXPECT_EQ(Form()->SelectAllState(), cbGrayed);
    ClickControl(Form()->bOk());
    EXPECT_FALSE(Form()->Visible());
    EXPECT_EQ(Applied.size(), 1u);
    EXPECT_EQ(Filter(NameCol)->Expression().Operator1, foIn);
}

// While a key for the search box waits in the queue the list stops filling: that key's change
// fills it again.
TEST_F(FilterDropDownFixture, AQueuedSearchKeyStopsTheFilling) {
    Open(NameCol);
    // A key that changes neither the text nor the keyboard's state.
    PostMessage(Form()->SearchEdit()->Handle(), WM_KEYUP, VK_F12, 0);
    Form()->FillFilterList();
    EXPECT_EQ(List()->Items()->Count(), 1);
    EXPECT_EQ(Form()->ListRefCheckingState(), std::vector<int>{-1});
    Application()->ProcessMessages();
    Form()->FillFilterList();
    EXPECT_EQ(List()->Items()->Count(), Form()->BaseList()->Count() + 1);
}

// A click toggles one value and keeps the others; a drag gives the rows from the pressed one to the
// released one the opposite of the pressed row's tick; Space ticks the current row.
TEST_F(FilterDropDownFixture, ClickDragAndSpaceTicking) {
    Open(NameCol);
    const int First = RowOf(u"Bob");
    ClickRow(First);
    ClickRow(First + 2);
    EXPECT_EQ(TickedValues(), (std::vector<String>{u"Bob", u"N10"}));
    ClickRow(First);
    EXPECT_EQ(TickedValues(), std::vector<String>{u"N10"});
    DragRows(First, First + 3);
    EXPECT_EQ(TickedValues(), (std::vector<String>{u"Bob", u"Cid", u"N10", u"N11"}));
    EXPECT_EQ(Form()->PopupListboxDownIndex(), -1);
    DragRows(First + 3, First + 1);
    EXPECT_EQ(TickedValues(), std::vector<String>{u"Bob"});
    List()->SetItemIndex(RowOf(u"N12"));
    HeadlessBackend().KeyStroke(VK_SPACE);
    Application()->ProcessMessages();
    EXPECT_EQ(TickedValues(), (std::vector<String>{u"Bob", u"N12"}));
    EXPECT_TRUE(Form()->Visible());
}

// Escape closes the form and leaves the filter as it was; OK turns the ticks into the filter.
TEST_F(FilterDropDownFixture, EscapeKeepsTheFilterAndOkAppliesTheTicks) {
    Filter(NameCol)->SetExpressionStr(u"='Bob'");
    Open(NameCol);
    ClickRow(RowOf(u"N5"));
    HeadlessBackend().KeyStroke(VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_FALSE(Form()->Visible());
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"='Bob'");
    EXPECT_TRUE(Applied.empty());

    Open(NameCol);
    EXPECT_EQ(TickedValues(), std::vector<String>{u"Bob"}) << "the ticks come from the filter again";
    ClickRow(RowOf(u"Bob"));
    ClickControl(Form()->bOk());
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"");
    Open(NameCol);
    ClickRow(RowOf(u"Cid"));
    ClickControl(Form()->bOk());
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"='Cid'");
    EXPECT_EQ(Applied.back(), u"|='Cid'");
}

struct SortButtonsCase {
    bool AutoSortMarking;
    bool TitleButton;
};

TEST_F(FilterDropDownFixture, SortButtonsOnlyWithAutoSortMarkingAndATitleButton) {
    for (const SortButtonsCase& C : {SortButtonsCase{true, true}, SortButtonsCase{true, false},
                                     SortButtonsCase{false, true}, SortButtonsCase{false, false}}) {
        SCOPED_TRACE(std::to_string(C.AutoSortMarking) + std::to_string(C.TitleButton));
        TDBGridKxOptions Kx = Grid->OptionsKx();
        C.AutoSortMarking ? Kx.Include(dghAutoSortMarking) : Kx.Exclude(dghAutoSortMarking);
        Grid->SetOptionsKx(Kx);
        Column(NameCol)->Title()->SetTitleButton(C.TitleButton);
        Open(NameCol);
        const bool Shown = C.AutoSortMarking && C.TitleButton;
        EXPECT_EQ(Form()->SortButton1()->Visible(), Shown);
        EXPECT_EQ(Form()->SortButton2()->Visible(), Shown);
        EXPECT_EQ(Form()->LineMenuButton1()->Visible(), Shown);
        // The visible buttons stack from the top, the search box 5 pixels under the last line.
        const int Top = Shown ? 2 * Form()->MenuItemHeight() + 5 : 0;
        EXPECT_EQ(Form()->ClearFilterButton()->Top(), Top);
        EXPECT_EQ(Form()->SearchEdit()->Top(), Form()->LineMenuButton2()->Top() + 5 + 5);
        EXPECT_EQ(Form()->FilterList()->Top(), Form()->SearchEdit()->Top() + Form()->SearchEdit()->Height() + 5);
        Form()->Close();
        Application()->ProcessMessages();
    }
}

// Right to left the form mirrors: Cancel before OK at the left edge, the search box and list from
// the left edge to the left margin's distance from the right.
TEST_F(FilterDropDownFixture, RightToLeftMirrorsTheLayout) {
    for (bool Rtl : {false, true}) {
        SCOPED_TRACE(Rtl ? "right to left" : "left to right");
        Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        Open(NameCol);
        TFilterDropDownForm* F = Form();
        const int W = F->ClientWidth();
        EXPECT_EQ(F->bCancel()->Left() < F->bOk()->Left(), Rtl);
        EXPECT_EQ(Rtl ? F->bCancel()->Left() : W - (F->bCancel()->Left() + F->bCancel()->Width()), 7);
        EXPECT_EQ(F->SearchEdit()->Left(), Rtl ? 5 : F->LeftMargin());
        EXPECT_EQ(W - (F->SearchEdit()->Left() + F->SearchEdit()->Width()), Rtl ? F->LeftMargin() : 5);
        EXPECT_EQ(F->FilterList()->Left(), F->SearchEdit()->Left());
        EXPECT_EQ(F->FilterList()->Width(), F->SearchEdit()->Width());
        F->Close();
        Application()->ProcessMessages();
    }
}

// The menu buttons close the form without building a filter from the ticks, then run their command.
TEST_F(FilterDropDownFixture, MenuButtonsRunTheirCommands) {
    TDBGridKxOptions Kx = Grid->OptionsKx();
    Kx.Include(dghAutoSortMarking);
    Grid->SetOptionsKx(Kx);
    Column(NameCol)->Title()->SetTitleButton(true);
    Open(NameCol);
    ClickRow(RowOf(u"N5"));
    ClickControl(Form()->SortButton2());
    EXPECT_FALSE(Form()->Visible());
    EXPECT_EQ(Column(NameCol)->Title()->SortMarker(), smDownKx);
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"");

    Filter(NameCol)->SetExpressionStr(u"=Ann");
    Filter(CodeCol)->SetExpressionStr(u">10");
    Open(NameCol);
    ClickControl(Form()->ClearColumnFilterButton());
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"");
    EXPECT_EQ(Applied.back(), u">10|");
    Open(NameCol);
    ClickControl(Form()->ClearFilterButton());
    EXPECT_EQ(Applied.back(), u"|");

    // "(Условие...)" runs the simple filter dialog for the column.
    static TColumnKx* DialogColumn = nullptr;
    ExecuteGridSimpleFilterDialog = [](TColumnKx* C) {
        DialogColumn = C;
        C->STFilter()->SetExpressionStr(u">=10 AND <20");
        return true;
    };
    Grid->STFilter()->SetInstantApply(true);
    Open(CodeCol);
    ClickControl(Form()->CustomFilterButton());
    EXPECT_FALSE(Form()->Visible());
    EXPECT_EQ(DialogColumn, Column(CodeCol));
    EXPECT_EQ(Applied.back(), u">=10 AND <20|");
    ExecuteGridSimpleFilterDialog = &ExecuteGridSimpleFilterDialogKx;
}

// A menu button shows the parent's background; under the mouse (themed) or focused (classic) the
// hot menu item; a line button the menu separator across its middle.
TEST_F(FilterDropDownFixture, MenuButtonsPaintHotItemsAndSeparators) {
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        TCustomStyleServices* S = StyleServices();
        Open(NameCol);
        TMenuButtonKx* Button = Form()->ClearColumnFilterButton();
        auto Pixel = [](TWinControl* C, int X, int Y) {
            return static_cast<TColor>(GetWindowImage(C->Handle()).PixelColor(X, Y));
        };
        const TColor Face = static_cast<TColor>(ColorToRGB(Form()->Color()));
        EXPECT_EQ(Pixel(Button, 3, 3), Face);
        const TPoint Over = Button->ClientToScreen(TPoint{Button->Width() - 10, Button->Height() / 2});
        InputMouseMove(Over);
        Application()->ProcessMessages();
        EXPECT_EQ(Button->MouseInControl(), Themed) << "only the themed look follows the mouse";
        if (!Themed) {
            Button->SetFocus();
            Application()->ProcessMessages();
        }
        TColor Hot = clNone;
        ASSERT_TRUE(S->GetElementColor(S->GetElementDetails(tmPopupItemHot), ecFillColor, Hot));
        EXPECT_EQ(Pixel(Button, 3, 3), Hot);
        InputMouseMove(Button->ClientToScreen(TPoint{Button->Width() - 10, -30}));
        Application()->ProcessMessages();

        TMenuButtonKx* Line = Form()->LineMenuButton2();
        ASSERT_TRUE(Line->IsLine());
        EXPECT_EQ(Line->Height(), 5);
        int LineRows = 0;
        for (int Y = 0; Y < Line->Height(); ++Y) {
            LineRows += Pixel(Line, Line->Width() / 2, Y) != Face;
        }
        EXPECT_EQ(LineRows, Themed ? 1 : 2);
        Form()->Close();
        Application()->ProcessMessages();
    }
}

// The grid freed under its open form used to leave the form a close callback into the freed grid.
TEST_F(FilterDropDownFixture, GridFreedUnderItsOpenFormClosesTheForm) {
    Open(NameCol);
    ASSERT_TRUE(Form()->Visible());
    Grids.erase(std::find(Grids.begin(), Grids.end(), Grid));
    Grid->Free();
    Grid = nullptr;
    EXPECT_FALSE(Form()->Visible());
    Form()->Close();
    Application()->ProcessMessages();
    EXPECT_TRUE(Applied.empty());
}

// A column freed while its form is open leaves the form without a column: its commands do nothing.
TEST_F(FilterDropDownFixture, ColumnFreedUnderItsOpenFormLeavesTheCommandsIdle) {
    TDBGridKxOptions Kx = Grid->OptionsKx();
    Kx.Include(dghAutoSortMarking);
    Grid->SetOptionsKx(Kx);
    Column(NameCol)->Title()->SetTitleButton(true);
    Open(NameCol);
    ASSERT_TRUE(Form()->SortButton1()->Visible());
    Column(NameCol)->Free();
    EXPECT_EQ(Form()->Column(), nullptr);
    Grid->OnApplyFilter = nullptr; // the recorder reads columns by their old places
    ClickControl(Form()->SortButton1());
    EXPECT_FALSE(Form()->Visible());
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        EXPECT_EQ(Column(I)->Title()->SortMarker(), smNoneKx);
    }
}

} // namespace
} // namespace kx::test
