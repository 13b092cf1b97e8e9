// A grid's whole life: made, bound to a table or not, shown, painted and destroyed, with every part
// it makes freed (the sanitizer build checks the leaks).
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxStyle.h"
#include "platform/graphics/ImageList.h"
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

namespace kx::test {
namespace {

class DBGridKxPartsOfTheGridTest : public DBGridFixture {};

// The title image list repaints the grid when it changes, and a list that goes is forgotten, so
// neither the grid nor its link refer to it afterwards.
TEST_F(DBGridKxPartsOfTheGridTest, TitleImagesAreFollowedAndForgotten) {
    TImageList* Images = New<TImageList>(nullptr);
    Grid->SetTitleImages(Images);
    Application()->ProcessMessages();
    Grid->PaintCount = 0;
    Images->SetWidth(24); // a change of the list
    Application()->ProcessMessages();
    EXPECT_GT(Grid->PaintCount, 0);

    Images->Free();
    EXPECT_EQ(Grid->TitleImages(), nullptr);
    Grid->SetTitleImages(nullptr);
}

// The grouping model reaches its grid through the interface the grid implements: its data, looks
// and columns, and the footer events with their Processed answer.
TEST_F(DBGridKxPartsOfTheGridTest, TheGroupingModelFindsItsGrid) {
    OpenWithRows();
    Bind();
    auto* Owner = dynamic_cast<IGridDataGroupsOwnerKx*>(static_cast<TComponent*>(Grid));
    ASSERT_NE(Owner, nullptr);
    EXPECT_EQ(Owner->GroupingDataSet(), Table);
    EXPECT_EQ(Owner->GroupingFont(), Grid->Font());
    EXPECT_EQ(Owner->GroupingColor(), Grid->Color());
    EXPECT_FALSE(Owner->GroupingLoading());
    const TGroupingColumnsKx Columns = Owner->GroupingColumns();
    ASSERT_EQ(Columns.size(), 3u);
    EXPECT_EQ(Owner->ColumnFieldName(Columns[1]), u"Name");
    EXPECT_EQ(Owner->ColumnField(Columns[1]), Table->FieldByName(u"Name"));

    Variant Value = 1;
    EXPECT_FALSE(Owner->FireDataGroupFooterFinalizeValue(Columns[2], nullptr, Value, nullptr));
    TColumnKx* Seen = nullptr;
    Grid->OnDataGroupFooterFinalizeValue = [&](TCustomDBGridKx*, TColumnKx* Column, TGridDataGroupFooterKx*,
                                               Variant& AValue, TGridDataGroupFooterColumnItemKx*, bool& Processed) {
        Seen = Column;
        AValue = 5;
        Processed = true;
    };
    EXPECT_TRUE(Owner->FireDataGroupFooterFinalizeValue(Columns[2], nullptr, Value, nullptr));
    EXPECT_EQ(Seen, Grid->Columns()->GetColumn(2));
    EXPECT_EQ(Value.AsInteger(), 5);
}

// With automatic sort marking a marker change goes to the handler; without it nothing happens.
TEST_F(DBGridKxPartsOfTheGridTest, SortMarkingChangesReachTheHandlerOnlyWhenMarkingIsAutomatic) {
    int Calls = 0;
    Grid->OnSortMarkingChanged = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Grid);
        ++Calls;
    };
    Grid->SortMarkingChanged();
    EXPECT_EQ(Calls, 0);
    Grid->SetOptionsKx(DefOptionsKx | dghAutoSortMarking);
    Grid->SortMarkingChanged();
    EXPECT_EQ(Calls, 1);
}

} // namespace
} // namespace kx::test
