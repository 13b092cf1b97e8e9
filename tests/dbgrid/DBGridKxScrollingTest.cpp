// DBGridKxScrollingTest.cpp: the data grid's window size (held back by an update lock, auto-fit
// sharing out the new width), its vertical scroll commands over records and what follows a scroll.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <algorithm>

namespace kx::test {
namespace {

// Counts the data row count's recomputations.
class TSizeCountingGrid : public TTestDBGridKx {
public:
    void RecalcDataRowCount() override {
        ++RowCountRecalcs;
        TTestDBGridKx::RecalcDataRowCount();
    }
    int RowCountRecalcs = 0;
};

// A table that cannot number its records: the grid's bar then has five places.
class TUnnumberedTable : public TMemTableKx {
public:
    bool IsSequenced() const override { return false; }
};

// Twenty rows (Id 1..20) on a 300 x 200 grid.
class ScrollingFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        OpenWithRows();
        for (int I = 4; I <= 20; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Table->FieldByName(u"Code")->SetAsInteger(10 * I);
            Table->Post();
        }
        Table->First();
    }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }
    TSizeCountingGrid* NewCountingGrid() {
        auto* G = New<TSizeCountingGrid>(nullptr);
        G->SetParent(Form);
        G->SetBounds(0, 0, 300, 200);
        Grids.push_back(G);
        return G;
    }
    std::vector<int> Widths(TCustomDBGridKx* G) {
        std::vector<int> Result;
        for (int I = 0; I < G->Columns()->Count(); ++I) {
            Result.push_back(G->Columns()->GetColumn(I)->Width());
        }
        return Result;
    }
};

// Sizes that arrive during an update lock change nothing until it ends; then the rows are fitted
// to the last size, once.
TEST_F(ScrollingFixture, ASizeInAnUpdateLockAppliesOnceAtItsEnd) {
    TSizeCountingGrid* G = NewCountingGrid();
    G->SetTryUseMemTableInt(false);
    Bind(G);
    const int Rows = G->DataRowCount();
    const int Row = G->DefaultRowHeight();

    G->BeginUpdateLock();
    G->BeginUpdateLock();
    const int Before = G->RowCountRecalcs;
    G->SetBounds(0, 0, 300, 200 + 2 * Row);
    G->SetBounds(0, 0, 300, 200 + 4 * Row);
    G->EndUpdateLock();
    EXPECT_EQ(G->RowCountRecalcs, Before) << "the inner lock's end is not the lock's end";
    EXPECT_EQ(G->DataRowCount(), Rows);
    G->EndUpdateLock();
    EXPECT_EQ(G->RowCountRecalcs, Before + 1);
    EXPECT_EQ(G->DataRowCount(), Rows + 4);

    G->BeginUpdateLock();
    G->EndUpdateLock();
    EXPECT_EQ(G->RowCountRecalcs, Before + 1) << "the size was applied: a later lock has nothing to apply";

    G->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(G->RowCountRecalcs, Before + 2) << "without a lock the size applies at once";
    EXPECT_EQ(G->DataRowCount(), Rows);
}

// Under auto-fit a new width is shared out by the columns' start widths; the pixels the rounding
// leaves over (or takes too many) are settled one at a time from the last column back.
TEST_F(ScrollingFixture, AutoFitSharesANewWidthAndSettlesTheRoundingFromTheLastColumn) {
    Grid->SetAutoFitColWidths(true);
    Bind();
    for (int I = 0; I < 3; ++I) {
        Grid->Columns()->GetColumn(I)->SetInitWidth(50); // equal shares
    }
    for (int Step = 0; Step < 3; ++Step) {
        Grid->SetBounds(0, 0, 301 + Step, 200);
        const std::vector<int> W = Widths(Grid);
        ASSERT_EQ(W.size(), 3u);
        const int Sum = W[0] + W[1] + W[2];
        SCOPED_TRACE(Sum);
        const int Even = Sum / 3;
        const std::vector<std::vector<int>> Expected = {
            {Even, Even, Even},         // shared out exactly
            {Even, Even, Even + 1},     // a third rounds down: the last takes the pixel left
            {Even + 1, Even + 1, Even}, // two thirds round up: the last gives the extra one back
        };
        EXPECT_EQ(W, Expected[Sum % 3]);
        if (Step > 0) {
            EXPECT_NE(Sum % 3, (Sum - 1) % 3);
        }
    }
    Grid->SetBounds(0, 0, 400, 200);
    const std::vector<int> W = Widths(Grid);
    EXPECT_GT(W[0] + W[1] + W[2], 300) << "the columns follow the window";
}

// A bar that comes or goes while the window keeps its size: auto-fit gives the bar's width up, and
// takes it back.
TEST_F(ScrollingFixture, AutoFitFollowsABarThatComesOrGoes) {
    Grid->SetBounds(0, 0, 300, 600);
    Grid->SetAutoFitColWidths(true);
    Bind();
    auto Total = [this] {
        const std::vector<int> W = Widths(Grid);
        return W[0] + W[1] + W[2];
    };
    const int Wide = Total();
    Grid->VertScrollBar()->SetVisibleMode(sbAlwaysShowKx);
    EXPECT_EQ(Wide - Total(), Grid->VertScrollBar()->ActualSize());
    Grid->VertScrollBar()->SetVisibleMode(sbAutoShowKx);
    EXPECT_EQ(Total(), Wide);
}

// The title row is as tall as "Wg" in the tallest of the columns' title fonts, plus the line
// spacing.
TEST_F(ScrollingFixture, TheTitleRowTakesTheTallestTitleFont) {
    TCanvas* C = Grid->Canvas();
    auto Wg = [C](TFont* F) {
        C->SetFont(F);
        return C->TextHeight(u"Wg");
    };
    Grid->GetTitleFont()->SetSize(14);
    Grid->Columns()->Add()->SetFieldName(u"Id");
    Grid->Columns()->Add()->SetFieldName(u"Name");
    Grid->Columns()->Add()->SetFieldName(u"Code");
    Bind();
    const int Sizes[] = {8, 24, 11};
    for (int I = 0; I < 3; ++I) {
        Grid->Columns()->GetColumn(I)->Title()->Font()->SetSize(Sizes[I]);
    }
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Grid->TitleRowHeight(), Wg(Grid->Columns()->GetColumn(1)->Title()->Font()) + Grid->Interlinear());
    Grid->Columns()->GetColumn(1)->Title()->Font()->SetSize(9);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Grid->TitleRowHeight(), Wg(Grid->Columns()->GetColumn(2)->Title()->Font()) + Grid->Interlinear());
}

struct VertCommandCase {
    const char* What;
    int StartId;
    TScrollCode Code;
    int Pos;
    // The expected record from the rows shown before the command: the first shown, how many are
    // shown (the data link's records) and a page (the rows in full view).
    std::function<int(int First, int Shown, int Page)> Expected;
};

// Record-buffer rows: the commands move the record, by lines past the rows shown, by pages, to the
// ends, and the thumb by record number.
TEST_F(ScrollingFixture, VerticalCommandsMoveTheRecord) {
    Grid->SetTryUseMemTableInt(false);
    Bind();
    const VertCommandCase Cases[] = {
        {"line down: the record after the last one shown", 1, scLineDown, 0,
         [](int First, int Shown, int) { return First + Shown; }},
        {"line up: the record before the first one shown", 15, scLineUp, 0,
         [](int First, int, int) { return First - 1; }},
        {"page down", 2, scPageDown, 0, [](int, int, int Page) { return 2 + Page; }},
        {"page up", 18, scPageUp, 0, [](int, int, int Page) { return 18 - Page; }},
        {"top", 9, scTop, 0, [](int, int, int) { return 1; }},
        {"bottom", 9, scBottom, 0, [](int, int, int) { return 20; }},
        {"thumb position: the record number", 3, scPosition, 17, [](int, int, int) { return 17; }},
        {"thumb track: the record number", 5, scTrack, 12, [](int, int, int) { return 12; }},
        {"end of the thumb", 3, scEndScroll, 17, [](int, int, int) { return 3; }},
    };
    for (const VertCommandCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->Locate(u"Id", Case.StartId, {});
        const int First = CurrentId() - Grid->DataLink()->ActiveRecord();
        const int Expected = Case.Expected(First, Grid->DataLink()->RecordCount(), Grid->FullVisibleRolRowCount());
        Grid->HandleVertScrollCommand(Case.Code, Case.Pos);
        EXPECT_EQ(CurrentId(), Expected);
    }
}

// The sequenced bar counts from 1 and shows the record number: the track's position less the
// 1-based record number is the distance to the record under the thumb, so no record is skipped or
// repeated; without tracking the thumb moves nothing until it is let go.
TEST_F(ScrollingFixture, ThumbTrackDistanceIsThePositionLessTheRecordNumber) {
    Grid->SetTryUseMemTableInt(false);
    Bind();
    Table->Locate(u"Id", 5, {});
    int Pos = 0;
    int Min = 0;
    int Page = 0;
    int Max = 0;
    Grid->CalcVertScrollBarData(Pos, Min, Page, Max);
    EXPECT_EQ(Min, 1);
    EXPECT_EQ(Pos, 5) << "the thumb of record 5";
    for (int Target : {6, 12, 11, 1, 20}) {
        Grid->HandleVertScrollCommand(scTrack, Target);
        EXPECT_EQ(CurrentId(), Target);
        Grid->CalcVertScrollBarData(Pos, Min, Page, Max);
        EXPECT_EQ(Pos, Target);
    }
    Grid->VertScrollBar()->SetTracking(false);
    Grid->HandleVertScrollCommand(scTrack, 7);
    EXPECT_EQ(CurrentId(), 20);
}

// A dataset without record numbers has a bar of five places: first, a page up, the middle where
// the thumb rests, a page down, last.
TEST_F(ScrollingFixture, UnnumberedDatasetsThumbHasFivePlaces) {
    auto* Unnumbered = New<TUnnumberedTable>(nullptr);
    Unnumbered->SetName(u"Unnumbered");
    AddInteger(Unnumbered, u"Id");
    Unnumbered->Open();
    for (int I = 1; I <= 40; ++I) {
        Unnumbered->Append();
        Unnumbered->FieldByName(u"Id")->SetAsInteger(I);
        Unnumbered->Post();
    }
    Source->SetDataSet(Unnumbered);
    Grid->SetTryUseMemTableInt(false);
    Bind();
    const int Page = Grid->FullVisibleRolRowCount();
    ASSERT_GT(Page, 2);
    struct {
        int Pos;
        int Expected;
    } Cases[] = {{0, 1}, {1, 20 - Page}, {2, 20}, {3, 20 + Page}, {4, 40}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Pos);
        Unnumbered->Locate(u"Id", 20, {});
        Grid->HandleVertScrollCommand(scPosition, Case.Pos);
        EXPECT_EQ(Unnumbered->FieldByName(u"Id")->AsInteger(), Case.Expected);
    }
    Source->SetDataSet(Table);
    Unnumbered->Free();
}

// A table's rows scroll by pixels under the center's extended scrolling; the record stays. Every
// scroll tells OnTopLeftChanged.
TEST_F(ScrollingFixture, TableRowsScrollByPixelsAndTellTheTopLeftChange) {
    Bind();
    ASSERT_TRUE(Grid->UsesMemTable());
    int TopLeftChanges = 0;
    Grid->OnTopLeftChanged = [&](TObject*) { ++TopLeftChanges; };
    Grid->HandleVertScrollCommand(scLineDown, 0);
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_GT(Grid->GetVertScrollPos(), 0);
    EXPECT_EQ(TopLeftChanges, 1);
    Grid->HandleVertScrollCommand(scTop, 0);
    EXPECT_EQ(Grid->GetVertScrollPos(), 0);
    EXPECT_EQ(TopLeftChanges, 2);
}

// A column hiding duplicates shows its value again in the row that scrolled to the top: that row
// is repainted whole, not only the strip the scroll uncovers.
TEST_F(ScrollingFixture, AScrollRepaintsTheTopRowWhenAColumnHidesDuplicates) {
    Bind();
    ASSERT_TRUE(Grid->UsesMemTable());
    for (bool Hide : {false, true}) {
        SCOPED_TRACE(Hide);
        Grid->Columns()->GetColumn(1)->SetHideDuplicates(Hide);
        Grid->HandleVertScrollCommand(scTop, 0);
        Grid->InvalidatedRects.clear();
        Grid->HandleVertScrollCommand(scLineDown, 0);
        const int Top = Grid->GetTopRolRow();
        const bool TopRowRepainted =
            std::any_of(Grid->InvalidatedRects.begin(), Grid->InvalidatedRects.end(),
                        [Top](const TGridRect& R) { return R.Left == 0 && R.Top == Top && R.Bottom == Top; });
        EXPECT_EQ(TopRowRepainted, Hide);
    }
}

} // namespace
} // namespace kx::test
