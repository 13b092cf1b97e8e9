// FilterFormsInteractionTest.cpp: a grid with title filters driven only by injected mouse and keys,
// as a user drives it: a title's drop-down narrowed by its search box and two values ticked, and the
// condition dialog reached from "(Условие...)" building a range.
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "editors/DBComboBoxKx.h"
#include "editors/DBEditKx.h"
#include "gridservices/DBGridKxFilterDropDown.h"
#include "gridservices/DBGridKxSimpleFilterDlg.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace kx::test {
namespace {

constexpr int UiNameCol = 1;
constexpr int UiCodeCol = 2;

class FilterFormsInteractionFixture : public DBGridMouseFixture {
public:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        InitDbUtilsKxUnit();
        InitDBGridKxFilterFormsUnit();
        Grid->STFilter()->SetVisible(true);
        Grid->STFilter()->SetLocation(stflInTitleFilterKx);
        // As an application does: the columns' filters become the table's filter text.
        Grid->OnApplyFilter = TNotifyEvent([this](TObject*) {
            String Text;
            BuildGridFilterText(Grid, &STFilterExpressionToFilterText, nullptr, false, true, false, false, Text);
            Table->SetFilter(Text);
            Table->SetFiltered(!Trim(Text).empty());
        });
        // An error shows no modal box the scripted steps would wait behind.
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        SetErrorBoxHook(nullptr);
        HeadlessBackend().OnWait = nullptr;
        DoneDBGridKxFilterFormsUnit();
        DBGridMouseFixture::TearDown();
    }
    // A press and release at a screen point, then the double-click time passes.
    void ClickScreen(const TPoint& P) {
        InputMouseMove(P);
        InputMouseButton(mbLeft, true, P);
        InputMouseButton(mbLeft, false, P);
        Application()->ProcessMessages();
        Settle();
    }
    static TPoint Middle(TControl* Control) {
        return Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2});
    }
    void ClickTitleFilterButton(int DataCol) {
        TRect Button;
        Grid->PointInTitleFilterButton(TPoint{}, Grid->CalcCellRect(DataCol + Grid->IndicatorOffset(), 0), Button);
        ClickScreen(Screen(TPoint{(Button.Left + Button.Right) / 2, (Button.Top + Button.Bottom) / 2}));
    }
    TPoint ListRow(TCustomListboxKx* List, const String& Text) {
        const int Row = List->Items()->IndexOf(Text);
        EXPECT_GE(Row, 0) << Utf16ToUtf8(Text);
        const TRect R = List->CalcCellRect(0, std::max(Row, 0));
        return List->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }
    // The names of the records the table shows now.
    std::vector<String> ShownNames() {
        std::vector<String> Names;
        Table->First();
        while (!Table->Eof()) {
            Names.push_back(Table->FieldByName(u"Name")->AsString());
            Table->Next();
        }
        std::sort(Names.begin(), Names.end());
        return Names;
    }
    std::vector<String> Errors;

    static void Keys(std::initializer_list<Word> Strokes) {
        for (Word Key : Strokes) {
            HeadlessBackend().KeyStroke(Key);
        }
    }
};

TEST_F(FilterFormsInteractionFixture, TitleDropDownSearchTickTwoAndOkFiltersTheGrid) {
    ClickTitleFilterButton(UiNameCol);
    TDBGridFilterDropDownForm* Form = TDBGridFilterDropDownForm::GetGlobalRef();
    ASSERT_TRUE(Form->Visible());
    ClickScreen(Middle(Form->SearchEdit()));
    HeadlessBackend().TypeText(u"n1");
    Application()->ProcessMessages();
    ASSERT_EQ(Form->FilterList()->Items()->Count(), 11); // select-all and N10..N19
    ClickScreen(ListRow(Form->FilterList(), u"N12"));
    ClickScreen(ListRow(Form->FilterList(), u"N15"));
    ClickScreen(Middle(Form->bOk()));
    Application()->ProcessMessages();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Column(UiNameCol)->STFilter()->ExpressionStr(), u"in ('N12','N15')");
    EXPECT_EQ(ShownNames(), (std::vector<String>{u"N12", u"N15"}));
}

TEST_F(FilterFormsInteractionFixture, ConditionCommandBuildsARangeThroughTheDialog) {
    Grid->STFilter()->SetInstantApply(true);
    ClickTitleFilterButton(UiCodeCol);
    TDBGridFilterDropDownForm* Form = TDBGridFilterDropDownForm::GetGlobalRef();
    ASSERT_TRUE(Form->Visible());
    // Inside the dialog's modal loop: the first condition by keys from the first list, the second
    // by the mouse, then OK.
    int Step = 0;
    bool SawDialog = false;
    HeadlessBackend().OnWait = [&] {
        TDBGridKxSimpleFilterDialog* D = GridSimpleFilterDialogKx();
        if (D == nullptr || !D->Visible()) {
            return;
        }
        SawDialog = true;
        switch (Step++) {
        case 0:
            // Home takes the empty row; four rows down is "больше или равно".
            Keys({VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_TAB});
            HeadlessBackend().TypeText(u"10");
            break;
        case 1:
            // A click drops the list down; F4 puts it away and leaves the keys to the closed box.
            ClickScreen(Middle(D->ComboBox2()));
            if (D->ComboBox2()->DroppedDown()) {
                Keys({VK_F4});
            }
            Keys({VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
            break;
        case 2:
            ClickScreen(Middle(D->DBComboBoxKx2()));
            HeadlessBackend().TypeText(u"20");
            break;
        case 3:
            ClickScreen(Middle(D->bOk()));
            break;
        default:
            D->bCancel()->Click(); // never reached when the steps work
            break;
        }
        PostMessage(D->Handle(), WM_NULL, 0, 0);
    };
    ClickScreen(Middle(Form->CustomFilterButton()));
    HeadlessBackend().OnWait = nullptr;
    EXPECT_TRUE(SawDialog);
    EXPECT_EQ(Step, 4);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Column(UiCodeCol)->STFilter()->ExpressionStr(), u">=10 AND <20");
    EXPECT_EQ(ShownNames(), std::vector<String>{u"Ann"});
}

} // namespace
} // namespace kx::test
