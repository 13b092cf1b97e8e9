// The data grid control: construction and its defaults.
#include "dbgrid/DBGridKx.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

class DBGridKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Grid = New<TDBGridKx>(nullptr);
    }
    void TearDown() override { Grid->Free(); }

    TDBGridKx* Grid = nullptr;
};

TEST_F(DBGridKxTest, ANewGridHasItsDefaultOptionSets) {
    EXPECT_TRUE(Grid->Options() == (TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
                                                   dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit}));
    EXPECT_TRUE(Grid->OptionsKx() == (TDBGridKxOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind,
                                                       dghColumnResize, dghColumnMove, dghExtendVertLines}));
    EXPECT_TRUE(Grid->IndicatorOptions() == TDBGridKxIndicatorOptions{gioShowRowIndicatorKx});
    EXPECT_EQ(Grid->IndicatorOffset(), 1);
    EXPECT_EQ(Grid->DataSource(), nullptr);
}

} // namespace
} // namespace kx::test
