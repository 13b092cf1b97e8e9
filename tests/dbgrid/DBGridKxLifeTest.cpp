// A grid's whole life: made, bound to a table or not, shown, painted and destroyed, with every part
// it makes freed (the sanitizer build checks the leaks).
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxStyle.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

namespace kx::test {
namespace {

using DBGridKxLifeTest = DBGridFixture;

TEST_F(DBGridKxLifeTest, BoundAndUnboundGridsPaintAndAreDestroyed) {
    OpenWithRows();
    Bind();
    Grid->SetFixedColCount(1);
    Grid->SetFixedRowCount(1);
    Grid->SetRolColCount(Grid->Columns()->Count());
    Grid->SetRolRowCount(3);
    ASSERT_EQ(Grid->Columns()->Count(), 3) << "a column per field of the table";

    TTestDBGridKx* Unbound = NewGrid();
    Unbound->SetBounds(0, 200, 300, 80);
    std::vector<String> Errors;
    SetErrorBoxHook([&](const String&, const String& Text) { Errors.push_back(Text); });
    Grid->Invalidate();
    Unbound->Invalidate();
    Application()->ProcessMessages();
    SetErrorBoxHook(nullptr);
    EXPECT_TRUE(Errors.empty()) << Utf8(Errors.empty() ? String() : Errors.front());
    EXPECT_GT(Grid->PaintCount, 0);
    EXPECT_GT(Unbound->PaintCount, 0);

    // Each goes before the table and the source it showed.
    for (TTestDBGridKx* G : Grids) {
        G->Free();
    }
    Grids.clear();
    EXPECT_EQ(GlobalDBGridStyle()->ChangeNotificationCount(), 0);
}

// A grid destroyed while its table is in insert state and its editor open leaves the table usable.
TEST_F(DBGridKxLifeTest, DestroyingAGridDetachesItFromTheDataFirst) {
    OpenWithRows();
    Bind();
    Table->Insert();
    Grid->Free();
    Grids.clear();
    EXPECT_EQ(Source->DataSet(), Table);
    Table->Cancel();
    Table->Next();
    EXPECT_EQ(Table->RecordCount(), 3);
}

} // namespace
} // namespace kx::test
