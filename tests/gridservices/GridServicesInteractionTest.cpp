// GridServicesInteractionTest.cpp: one grid with title filters, the search panel in its navigator
// and the navigator's buttons, driven only by injected mouse and keys, as a user drives them.
#include "tests/gridservices/GridServicesTestSupport.h"

#include "gridservices/SearchPanelControlKx.h"

#include <vector>

namespace kx::test {
namespace {

class GridServicesInteractionFixture : public FilterFormsInteractionFixture {
public:
    void SetUp() override {
        // The grid makes its search panel and scroll-bar panels through the units' factories.
        InitPlatform();
        InitDBGridsKxUnit();
        InitSearchPanelsKxUnit();
        InitDBGridKxNavigatorUnit();
        FilterFormsInteractionFixture::SetUp();
        Form->SetBounds(20, 20, 600, 300);
        Grid->SetBounds(0, 0, 580, 250);
        Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
        TDBGridSearchPanelKx* Search = Grid->SearchPanel();
        Search->SetLocation(splHorzScrollBarExtraPanelKx);
        Search->SetEnabled(true);
        Search->SetFilterOnTyping(true);
        Application()->ProcessMessages();
    }
    void TearDown() override {
        FilterFormsInteractionFixture::TearDown();
        DoneDBGridKxNavigatorUnit();
        DoneSearchPanelsKxUnit();
    }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }
};

TEST_F(GridServicesInteractionFixture, TitleFiltersSearchPanelAndNavigatorOnOneGrid) {
    TDBGridKxNavigatorPanel* Nav = GridNavigator(Grid);
    ASSERT_NE(Nav, nullptr);
    ASSERT_TRUE(Nav->Visible());
    auto* Strip = dynamic_cast<TDBGridSearchPanelControlKx*>(Grid->SearchPanelControl());
    ASSERT_NE(Strip, nullptr);
    ASSERT_EQ(Strip->Parent(), Nav);

    // Typing in the search panel filters on each change; Escape gives every row back.
    ClickScreen(Strip->FindEditor()->ClientToScreen(TPoint{5, 3}));
    ASSERT_TRUE(Grid->SearchEditorMode());
    HeadlessBackend().TypeText(u"N");
    Application()->ProcessMessages();
    EXPECT_EQ(Table->RecordCount(), 18); // Ann and N4..N20
    HeadlessBackend().TypeText(u"1");
    Application()->ProcessMessages();
    EXPECT_EQ(Table->RecordCount(), 10); // N10..N19
    HeadlessBackend().KeyStroke(VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_EQ(Table->RecordCount(), 20);

    // The navigator's buttons move, and Delete asks first and deletes the current record.
    ClickNavigatorButton(Nav, nbLastKx);
    EXPECT_EQ(CurrentId(), 20);
    ClickNavigatorButton(Nav, nbFirstKx);
    EXPECT_EQ(CurrentId(), 1);
    ClickNavigatorButton(Nav, nbNextKx);
    EXPECT_EQ(CurrentId(), 2);
    ClickNavigatorButton(Nav, nbLastKx);
    ClickNavigatorButton(Nav, nbPriorKx);
    EXPECT_EQ(CurrentId(), 19);
    int Questions = 0;
    HeadlessBackend().OnWait = [&] {
        ++Questions;
        HeadlessBackend().KeyStroke(VK_RETURN);
    };
    ClickNavigatorButton(Nav, nbDeleteKx);
    HeadlessBackend().OnWait = nullptr;
    EXPECT_GE(Questions, 1);
    EXPECT_EQ(Table->RecordCount(), 19);
    EXPECT_FALSE(Table->Locate(u"Name", Variant(String(u"N19")), TLocateOptions{}));

    // A title's drop-down narrowed by its search box, two values ticked, OK.
    TDBGridFilterDropDownForm* DropDown = OpenTitleDropDownAndSearch(UiNameCol, u"n1");
    ASSERT_TRUE(DropDown->Visible());
    TickTwoAndOk(DropDown, u"N12", u"N15");
    EXPECT_EQ(Column(UiNameCol)->STFilter()->ExpressionStr(), u"in ('N12','N15')");
    EXPECT_EQ(ShownNames(), (std::vector<String>{u"N12", u"N15"}));

    // Every filter cleared from a drop-down, then a range built through "(Условие...)".
    ClickTitleFilterButton(UiCodeCol);
    ASSERT_TRUE(DropDown->Visible());
    ClickScreen(Middle(DropDown->ClearFilterButton()));
    EXPECT_EQ(ShownNames().size(), 19u);
    Grid->STFilter()->SetInstantApply(true);
    ClickTitleFilterButton(UiCodeCol);
    BuildRangeThroughConditionDialog(u"10", u"20");
    EXPECT_EQ(Column(UiCodeCol)->STFilter()->ExpressionStr(), u">=10 AND <20");
    EXPECT_EQ(ShownNames(), std::vector<String>{u"Ann"});
}

} // namespace
} // namespace kx::test
