// DBGridKxRowsFetchTest.cpp: a grid over a table that a data driver fills as rows are asked for
// loads one screenful of rows, by default row height, and no more; over the same table read as a
// plain dataset it asks for nothing itself.
#include "dbgrid/DBGridKx.h"
#include "memtable/DataDriverKx.h"
#include "memtable/ServerOperationsKx.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

namespace kx::test {
namespace {

// A provider of 100 rows, a driver reading from it and a consumer table that loads rows only as
// the cursor or a grid asks; a grid on a shown form, not yet bound.
class FetchRowsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        InitDataDriverKxUnit();
        Provider = MakeTable(u"Provider");
        AddInteger(Provider, u"Id");
        Provider->Open();
        for (int I = 1; I <= 100; ++I) {
            Provider->Append();
            Provider->FieldByName(u"Id")->SetAsInteger(I);
            Provider->Post();
        }
        Driver = New<TDataDriverKx>(nullptr);
        Driver->SetProviderDataSet(Provider);
        Driver->SetKeyFields(u"Id");
        Table = New<TMemTableKx>(nullptr);
        Table->SetDataDriver(Driver);
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 400);
        Grid = New<TTestDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 300, 200);
        Form->Show();
        Table->Open();
    }
    void TearDown() override {
        Grid->Free();
        Form->Free();
        Source->Free();
        Table->Free();
        Driver->Free();
        Provider->Free();
    }
    int Loaded() { return Table->RecordCount(); }
    // Where the rows end on screen and where the footers begin.
    int RowsBottom() { return static_cast<int>(Grid->SumRowHeights(0, Grid->RowCount())); }
    int DataBottom() {
        return Grid->GridClientHeight() -
               static_cast<int>(Grid->SumRowHeights(Grid->RowCount(), Grid->ContraRowCount()));
    }

    TMemTableKx* Provider = nullptr;
    TDataDriverKx* Driver = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TTestDBGridKx* Grid = nullptr;
};

} // namespace

// Bound in table mode, the grid asks for the rows its data area lacks, counted by default row
// height and one more: the rows then reach the footers, and not a screenful further.
TEST_F(FetchRowsFixture, BindingLoadsTheRowsThatFillTheDataArea) {
    const int Before = Loaded();
    ASSERT_LT(Before, 3) << "opening read only what the cursor needs";
    Grid->SetDataSourceProp(Source);
    ASSERT_TRUE(Grid->UsesMemTable());
    EXPECT_EQ(Grid->DataRowCount(), Loaded());
    EXPECT_GE(RowsBottom(), DataBottom()) << "the rows fill the data area";
    const int DataHeight = DataBottom() - static_cast<int>(Grid->SumRowHeights(0, Grid->TopDataOffset()));
    EXPECT_LE(Loaded(), DataHeight / Grid->DefaultRowHeight() + 2) << "no more than a screenful and one row";

    const int Full = Loaded();
    Grid->FetchRecordsForView();
    EXPECT_EQ(Loaded(), Full) << "a full data area asks for nothing";

    // A window grown by three rows asks for what it lacks.
    Grid->SetBounds(0, 0, 300, Grid->Height() + 3 * Grid->DefaultRowHeight());
    Grid->FetchRecordsForView();
    EXPECT_GE(RowsBottom(), DataBottom());
    EXPECT_GT(Loaded(), Full);
}

// Rows that end exactly at the bottom of the data area, the last one in full view: one more row is
// asked for, so the view can scroll on.
TEST_F(FetchRowsFixture, RowsEndingExactlyAtTheBottomAskForOneMore) {
    Grid->SetDataSourceProp(Source);
    const int Full = Loaded();
    const int Frame = Grid->Height() - Grid->GridClientHeight();
    // Sized under an update lock: the size's own row count would already have asked.
    Grid->BeginUpdateLock();
    Grid->SetBounds(0, 0, 300, Frame + RowsBottom());
    ASSERT_EQ(RowsBottom(), DataBottom());
    ASSERT_EQ(Grid->LastFullVisibleRow(), Grid->RowCount() - 1);
    Grid->FetchRecordsForView();
    EXPECT_EQ(Loaded(), Full + 1);
    Grid->EndUpdateLock();
}

// Read as a plain dataset (the grid told not to use the table's interface) the rows are the data
// link's window, which the dataset fills itself; the grid asks the table for nothing.
TEST_F(FetchRowsFixture, RecordBufferModeAsksTheTableForNothing) {
    Grid->SetTryUseMemTableInt(false);
    Grid->SetDataSourceProp(Source);
    ASSERT_FALSE(Grid->UsesMemTable());
    const int Before = Loaded();
    // Under an update lock: the size's own row count would make the link read more records.
    Grid->BeginUpdateLock();
    Grid->SetBounds(0, 0, 300, Grid->Height() + 5 * Grid->DefaultRowHeight());
    Grid->FetchRecordsForView();
    EXPECT_EQ(Loaded(), Before);
    Grid->EndUpdateLock();
}

// With record numbers in the indicator, a scroll that reads the tenth record widens the indicator
// for the second digit.
TEST_F(FetchRowsFixture, RecordNumbersWidenTheIndicatorAsScrollingReadsMoreRecords) {
    Grid->SetTryUseMemTableInt(false);
    Grid->SetBounds(0, 0, 300, 100);
    Grid->SetIndicatorOptions(TDBGridKxIndicatorOptions{gioShowRowIndicatorKx, gioShowRecNoKx});
    Grid->SetDataSourceProp(Source);
    ASSERT_FALSE(Grid->UsesMemTable());
    ASSERT_LT(Table->RecordCount(), 10);
    const int Narrow = Grid->GetColWidthAt(0);
    Table->MoveBy(20);
    ASSERT_GE(Table->RecordCount(), 10);
    EXPECT_GT(Grid->GetColWidthAt(0), Narrow);
}

} // namespace kx::test
