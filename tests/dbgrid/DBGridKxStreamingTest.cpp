// The grid with its columns: what a form stream keeps of a customized grid, what loading does with
// the columns, scaling, and the sort markers the option sets govern.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

namespace kx::test {
namespace {

class DBGridKxStreamingTest : public DBGridFixture {
protected:
    TColumnKx* AddColumn(TCustomDBGridKx* G, const String& FieldName, int Width) {
        auto* Column = static_cast<TColumnKx*>(G->Columns()->Add());
        Column->SetFieldName(FieldName);
        Column->SetWidth(Width);
        return Column;
    }
    // A new grid that read G's stream.
    TTestDBGridKx* StreamedCopy(TCustomDBGridKx* G) {
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        WriteComponentToStream(*Stream, G);
        TTestDBGridKx* Copy = NewGrid();
        Stream->SetPosition(0);
        ReadComponentFromStream(*Stream, Copy);
        return Copy;
    }
};

TEST_F(DBGridKxStreamingTest, ACustomizedGridStreamsOutAndBack) {
    Grid->SetOptions((DefOptions - dgTabs) | dgRowSelect | dgMultiSelect);
    Grid->SetOptionsKx((DefOptionsKx | dghMultiSortMarking | dghRowHighlight) - dghColumnMove);
    Grid->SetIndicatorOptions(Grid->IndicatorOptions() | gioShowRecNoKx);
    Grid->SetAllowedSelections(TDBGridKxAllowedSelections{gstRectangle, gstAll});
    Grid->SetEditActions(TGridEditActionsKx{geaCopyKx, geaSelectAllKx});
    Grid->SetEditButtonsShowOptions(TEditButtonsShowOptionsKx{sebShowOnlyForCurRowKx});
    Grid->SetColor(clYellow);
    Grid->SetEvenRowColor(clAqua);
    Grid->SetParentFont(false);
    Grid->Font()->SetName(u"DejaVu Sans");
    Grid->Font()->SetSize(11);
    Grid->SetFooterRowCount(2);
    Grid->SetRowHeight(22);
    Grid->SetMinAutoFitWidth(5);
    Grid->SetFrozenCols(1);
    Grid->ColumnDefValues()->Title()->SetShowImageAndText(true);
    Grid->ColumnDefValues()->SetEndEllipsis(true);
    Grid->TitleParams()->SetColor(clLime);
    Grid->FooterFont()->SetSize(14);
    Grid->GridLineParams()->PutVertEmptySpaceStyle(dessSolidKx);

    TColumnKx* Id = AddColumn(Grid, u"Id", 50);
    TColumnKx* Name = AddColumn(Grid, u"Name", 60);
    TColumnKx* Code = AddColumn(Grid, u"Code", 70);
    Name->Title()->SetCaption(u"Имя");
    Name->Font()->SetSize(12);
    Name->Font()->SetStyle(TFontStyles{fsBold});
    Name->Title()->Font()->SetColor(clRed);
    Name->SetVisible(false);
    Code->SetMinWidth(40);
    Code->Title()->SetSortMarker(TSortMarkerKx::smDownKx);
    Id->Title()->SetSortMarker(TSortMarkerKx::smUpKx);
    ASSERT_EQ(Grid->SortMarkedColumns()->Count(), 2);

    TTestDBGridKx* Copy = StreamedCopy(Grid);
    EXPECT_TRUE(Copy->Options() == Grid->Options());
    EXPECT_TRUE(Copy->OptionsKx() == Grid->OptionsKx());
    EXPECT_TRUE(Copy->IndicatorOptions() == Grid->IndicatorOptions());
    EXPECT_TRUE(Copy->AllowedSelections() == Grid->AllowedSelections());
    EXPECT_TRUE(Copy->EditActions() == Grid->EditActions());
    EXPECT_TRUE(Copy->EditButtonsShowOptions() == Grid->EditButtonsShowOptions());
    EXPECT_TRUE(Copy->TCustomGridKx::Options() == Grid->TCustomGridKx::Options());
    EXPECT_EQ(Copy->Color(), clYellow);
    EXPECT_EQ(Copy->EvenRowColor(), clAqua);
    EXPECT_FALSE(Copy->OddRowColorStored());
    EXPECT_EQ(Copy->Font()->Name(), u"DejaVu Sans");
    EXPECT_EQ(Copy->Font()->Size(), 11);
    EXPECT_EQ(Copy->FooterRowCount(), 2);
    EXPECT_EQ(Copy->RowHeight(), 22);
    EXPECT_EQ(Copy->MinAutoFitWidth(), 5);
    EXPECT_EQ(Copy->FrozenCols(), 1);
    EXPECT_TRUE(Copy->ColumnDefValues()->Title()->ShowImageAndText());
    EXPECT_TRUE(Copy->ColumnDefValues()->EndEllipsis());
    EXPECT_EQ(Copy->TitleParams()->Color(), clLime);
    EXPECT_EQ(Copy->FooterFont()->Size(), 14);
    EXPECT_EQ(Copy->GridLineParams()->VertEmptySpaceStyle(), dessSolidKx);

    ASSERT_EQ(Copy->Columns()->Count(), 3);
    const int Widths[] = {50, 60, 70};
    const char16_t* Fields[] = {u"Id", u"Name", u"Code"};
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Copy->Columns()->GetColumn(I)->FieldName(), Fields[I]);
        EXPECT_EQ(Copy->Columns()->GetColumn(I)->Width(), Widths[I]);
    }
    TColumnKx* CopyName = Copy->Columns()->GetColumn(1);
    EXPECT_EQ(CopyName->Title()->Caption(), u"Имя");
    EXPECT_EQ(CopyName->Font()->Size(), 12);
    EXPECT_TRUE(CopyName->Font()->Style() == TFontStyles{fsBold});
    EXPECT_EQ(CopyName->Title()->Font()->Color(), clRed);
    EXPECT_FALSE(CopyName->Visible());
    EXPECT_EQ(Copy->Columns()->GetColumn(2)->MinWidth(), 40);
    // The sort-marked list is rebuilt from the titles, in rank order.
    ASSERT_EQ(Copy->SortMarkedColumns()->Count(), 2);
    EXPECT_EQ(Copy->SortMarkedColumns()->GetColumn(0), Copy->Columns()->GetColumn(2));
    EXPECT_EQ(Copy->SortMarkedColumns()->GetColumn(1), Copy->Columns()->GetColumn(0));
    EXPECT_EQ(Copy->Columns()->GetColumn(0)->Title()->SortMarker(), TSortMarkerKx::smUpKx);

    // The row detail control is written as the grid's child and read back into the copy's own
    // control: no second control, nothing renamed.
    int DetailControls = 0;
    for (int I = 0; I < Copy->ComponentCount(); ++I) {
        if (Copy->Components(I)->ClassType().InheritsFrom(TRowDetailPanelControlKx::StaticClass())) {
            ++DetailControls;
        }
    }
    EXPECT_EQ(DetailControls, 1);
    ASSERT_NE(Copy->RowDetailPanelControl(), nullptr);
    EXPECT_EQ(Copy->RowDetailPanelControl()->Name(), u"RowDetailData");
    EXPECT_EQ(Copy->RowDetailPanelControl()->Parent(), Copy);
}

// Counts stored beyond the columns a stream brings are cut back once loading ends: at least one
// scrollable column stays between the frozen and the contra ones. A frozen count above the
// columns used to be cut to all of them (7 of 3 gave 3), which left nothing to scroll.
TEST_F(DBGridKxStreamingTest, LoadingBringsStoredCountsIntoTheColumnsRange) {
    const struct {
        int Frozen, Contra;
        int WantFrozen, WantContra;
    } Cases[] = {{1, 5, 1, 1}, {7, 1, 2, 0}, {0, 2, 0, 2}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Frozen << "/" << C.Contra);
        TTestDBGridKx* Source = NewGrid();
        // Without columns or data an unbound grid takes any count.
        Source->SetFrozenCols(C.Frozen);
        Source->SetContraColCount(C.Contra);
        for (const char16_t* F : {u"Id", u"Name", u"Code"}) {
            AddColumn(Source, F, 30);
        }
        TTestDBGridKx* Copy = StreamedCopy(Source);
        EXPECT_EQ(Copy->FrozenCols(), C.WantFrozen);
        EXPECT_EQ(Copy->ContraColCount(), C.WantContra);
        // The layout gives the frozen columns to the fixed area and the contra ones to the end.
        EXPECT_EQ(Copy->FullColCount(), Copy->IndicatorOffset() + 3);
        EXPECT_EQ(Copy->GetFixedColCount(), Copy->IndicatorOffset() + C.WantFrozen);
        EXPECT_EQ(Copy->TCustomGridKx::ContraColCount(), C.WantContra);
    }
}

// With auto-fit in force, loading makes each column's width the one auto-fit starts from. The
// streamed widths are those the source's fit gave; the copy, as wide, fits to the same widths.
TEST_F(DBGridKxStreamingTest, LoadingGivesAutoFitItsStartWidths) {
    Grid->SetAutoFitColWidths(true);
    AddColumn(Grid, u"Id", 40);
    AddColumn(Grid, u"Name", 90);
    TTestDBGridKx* Copy = StreamedCopy(Grid);
    ASSERT_TRUE(Copy->AutoFitColWidths());
    ASSERT_EQ(Copy->Columns()->Count(), 2);
    for (int I = 0; I < 2; ++I) {
        SCOPED_TRACE(I);
        const int Streamed = Grid->Columns()->GetColumn(I)->Width();
        EXPECT_EQ(Copy->Columns()->GetColumn(I)->InitWidth(), Streamed);
        EXPECT_EQ(Copy->Columns()->GetColumn(I)->Width(), Streamed);
    }
}

// Widths scale by running sums (13, 25, 38), and the footer font by the platform's rounding, a half
// away from zero (10 × 1.25 = 12.5 gives 13).
TEST_F(DBGridKxStreamingTest, ScalingKeepsTheSumOfTheColumnWidths) {
    for (const char16_t* F : {u"Id", u"Name", u"Code"}) {
        AddColumn(Grid, F, 10);
    }
    Grid->SetParentFont(false);
    Grid->FooterFont()->SetSize(10);
    Form->ScaleBy(120, 96); // scales its children, the grid among them
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->Width(), 13);
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->Width(), 12);
    EXPECT_EQ(Grid->Columns()->GetColumn(2)->Width(), 13);
    EXPECT_EQ(Grid->FooterFont()->Size(), 13);
    EXPECT_EQ(Grid->Columns()->UpdateCount(), 0);

    // No scaling leaves everything.
    Form->ScaleBy(96, 96);
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->Width(), 12);
}

// Switching multi-sort marking off leaves the marker of the first-ranked column only.
TEST_F(DBGridKxStreamingTest, EndingMultiSortMarkingKeepsTheFirstMarker) {
    Grid->SetOptionsKx(DefOptionsKx | dghMultiSortMarking);
    TColumnKx* Columns[3];
    int I = 0;
    for (const char16_t* F : {u"Id", u"Name", u"Code"}) {
        Columns[I++] = AddColumn(Grid, F, 30);
    }
    Columns[1]->Title()->SetSortMarker(TSortMarkerKx::smDownKx);
    Columns[2]->Title()->SetSortMarker(TSortMarkerKx::smUpKx);
    Columns[0]->Title()->SetSortMarker(TSortMarkerKx::smUpKx);
    Grid->SetOptionsKx(DefOptionsKx);
    ASSERT_EQ(Grid->SortMarkedColumns()->Count(), 1);
    EXPECT_EQ(Grid->SortMarkedColumns()->GetColumn(0), Columns[1]);
    EXPECT_EQ(Columns[1]->Title()->SortIndex(), 1);
    EXPECT_EQ(Columns[0]->Title()->SortMarker(), TSortMarkerKx::smNoneKx);
    EXPECT_EQ(Columns[2]->Title()->SortMarker(), TSortMarkerKx::smNoneKx);

    Grid->ClearSortMarkers();
    EXPECT_EQ(Grid->SortMarkedColumns()->Count(), 0);
    EXPECT_EQ(Columns[1]->Title()->SortMarker(), TSortMarkerKx::smNoneKx);
}

TEST_F(DBGridKxStreamingTest, TheUnitRegistersTheColumnStorageInterceptors) {
    auto Registered = [](const TClassRef& Target, const TClassRef& Interceptor) {
        for (const TStoragePropertyInterceptorPair& P : RegisteredStoragePropertyInterceptors()) {
            if (P.TargetClass == &Target && P.InterceptorClass == &Interceptor) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(Registered(TColumnKx::StaticClass(), TColumnKxPropertyInterceptor::StaticClass()));
    EXPECT_TRUE(Registered(TDBGridColumnsKx::StaticClass(), TColumnsKxPropertyInterceptor::StaticClass()));
    DoneDBGridsKxUnit();
    EXPECT_FALSE(Registered(TColumnKx::StaticClass(), TColumnKxPropertyInterceptor::StaticClass()));
    EXPECT_FALSE(Registered(TDBGridColumnsKx::StaticClass(), TColumnsKxPropertyInterceptor::StaticClass()));
    InitDBGridsKxUnit();
    EXPECT_TRUE(Registered(TColumnKx::StaticClass(), TColumnKxPropertyInterceptor::StaticClass()));
}

} // namespace
} // namespace kx::test
