// FilterFormsInteractionTest.cpp: a grid with title filters driven only by injected mouse and keys,
// as a user drives it: a title's drop-down narrowed by its search box and two values ticked, and the
// condition dialog reached from "(Условие...)" building a range.
#include "tests/gridservices/GridServicesTestSupport.h"

#include <vector>

namespace kx::test {
namespace {

TEST_F(FilterFormsInteractionFixture, TitleDropDownSearchTickTwoAndOkFiltersTheGrid) {
    TDBGridFilterDropDownForm* Form = OpenTitleDropDownAndSearch(UiNameCol, u"n1");
    ASSERT_TRUE(Form->Visible());
    ASSERT_EQ(Form->FilterList()->Items()->Count(), 11); // select-all and N10..N19
    TickTwoAndOk(Form, u"N12", u"N15");
    EXPECT_EQ(Column(UiNameCol)->STFilter()->ExpressionStr(), u"in ('N12','N15')");
    EXPECT_EQ(ShownNames(), (std::vector<String>{u"N12", u"N15"}));
}

TEST_F(FilterFormsInteractionFixture, ConditionCommandBuildsARangeThroughTheDialog) {
    Grid->STFilter()->SetInstantApply(true);
    ClickTitleFilterButton(UiCodeCol);
    BuildRangeThroughConditionDialog(u"10", u"20");
    EXPECT_EQ(Column(UiCodeCol)->STFilter()->ExpressionStr(), u">=10 AND <20");
    EXPECT_EQ(ShownNames(), std::vector<String>{u"Ann"});
}

} // namespace
} // namespace kx::test
