// The bar's edit buttons: ButtonStyle as a view of the main button, their sizes in cells and
// which one takes the parent-defined default action.
#include "axisgrid/AxisBarPartsKx.h"
#include "gridbase/GridAxisKx.h"
#include "platform/classes/Strings.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

namespace kx::test {

class AxisBarButtonsTest : public AxisGridFixture {
protected:
    TAxisBarKx* NewBar() {
        Grid->AxisBars()->Clear();
        return Grid->AxisBars()->Add();
    }
};

TEST_F(AxisBarButtonsTest, ButtonStyleWritesAndReadsTheMainButton) {
    struct {
        TCellButtonStyleKx Style;
        bool Visible;
        TEditButtonStyleKx Edit;
    } const Cases[] = {
        {cbsNone, false, ebsDropDownKx},      {cbsEllipsis, true, ebsEllipsisKx},
        {cbsUpDown, true, ebsUpDownKx},       {cbsDropDown, true, ebsDropDownKx},
        {cbsAltUpDown, true, ebsAltUpDownKx}, {cbsAltDropDown, true, ebsAltDropDownKx},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Style));
        TAxisBarKx* Bar = NewBar();
        Bar->SetButtonStyle(C.Style);
        EXPECT_TRUE(Bar->EditButton()->VisibleStored());
        EXPECT_EQ(Bar->EditButton()->Visible(), C.Visible);
        EXPECT_EQ(Bar->EditButton()->Style(), C.Edit);
        EXPECT_EQ(Bar->ButtonStyle(), C.Style);
    }
}

TEST_F(AxisBarButtonsTest, AutoFollowsTheDefaultVisibility) {
    TAxisBarKx* Bar = NewBar();
    EXPECT_EQ(Bar->ButtonStyle(), cbsAuto);
    EXPECT_FALSE(Bar->EditButton()->Visible());
    Bar->PickList()->Add(u"one"); // a pick list offers its button
    EXPECT_TRUE(Bar->EditButton()->Visible());
    Bar->SetButtonStyle(cbsNone);
    EXPECT_FALSE(Bar->EditButton()->Visible());
    Bar->SetButtonStyle(cbsAuto);
    EXPECT_FALSE(Bar->EditButton()->VisibleStored());
    EXPECT_TRUE(Bar->EditButton()->Visible());
    // A stored, visible button of a style the bar has no name for reads as cbsAuto.
    Bar->EditButton()->SetVisible(true);
    Bar->EditButton()->SetStyle(ebsGlyphKx);
    EXPECT_EQ(Bar->ButtonStyle(), cbsAuto);
}

TEST_F(AxisBarButtonsTest, CalcEditorButtonHeightAndWidths) {
    // A row taller than 1.5 x the grid's button width keeps the grid's button height at its width,
    // below the 18 of a 12 px button.
    Grid->VertAxis()->SetDefaultCelLen(30);
    TAxisBarKx* Bar = NewBar();
    Grid->UpdateEditorButtonHeights();
    ASSERT_EQ(Grid->InplaceEditorButtonHeight(), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(Bar->CalcEditorButtonHeight(), Grid->InplaceEditorButtonHeight()); // all widths 0
    Bar->EditButton()->SetWidth(12);
    EXPECT_EQ(Bar->CalcEditorButtonHeight(), 18);
    Bar->EditButton()->SetWidth(21); // 31.5 rounds to 32, above the row height
    EXPECT_EQ(Bar->CalcEditorButtonHeight(), 30);
    Bar->EditButton()->SetWidth(12);
    Bar->EditButtons()->Add(); // width 0 makes the height 0, below the grid's
    EXPECT_EQ(Bar->CalcEditorButtonHeight(), Grid->InplaceEditorButtonHeight());

    TAxisBarKx* Two = NewBar();
    Two->SetButtonStyle(cbsNone);
    Two->EditButtons()->Add();
    Two->EditButtons()->Add();
    EXPECT_EQ(Two->EditButtonsWidth(), 2 * GetSystemMetrics(SM_CXVSCROLL));
    Two->EditButtons()->Items(0)->SetWidth(9);
    EXPECT_EQ(Two->EditButtonsWidth(), 9 + GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(AxisBarButtonsTest, OnlyOneButtonTakesTheParentDefinedDefaultAction) {
    TAxisBarKx* Bar = NewBar();
    Bar->SetButtonStyle(cbsNone);
    for (int I = 0; I < 3; ++I) {
        Bar->EditButtons()->Add();
    }
    Bar->EditButtons()->Items(0)->SetOnClick([](TObject*, bool&) {});
    Bar->UpdateEditButtonsDefaultActions();
    EXPECT_FALSE(Bar->EditButton()->DefaultAction());
    EXPECT_FALSE(Bar->EditButtons()->Items(0)->DefaultAction());
    EXPECT_TRUE(Bar->EditButtons()->Items(1)->DefaultAction());
    EXPECT_FALSE(Bar->EditButtons()->Items(2)->DefaultAction());

    Bar->SetButtonStyle(cbsEllipsis); // a visible main button without bar handlers takes it
    Bar->UpdateEditButtonsDefaultActions();
    EXPECT_TRUE(Bar->EditButton()->DefaultAction());
    EXPECT_FALSE(Bar->EditButtons()->Items(1)->DefaultAction());

    Bar->OnEditButtonClick = [](TObject*, bool&) {};
    Bar->UpdateEditButtonsDefaultActions();
    EXPECT_FALSE(Bar->EditButton()->DefaultAction());
    EXPECT_TRUE(Bar->EditButtons()->Items(1)->DefaultAction());
}

} // namespace kx::test
