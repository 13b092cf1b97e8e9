// The data grid's layout: the column areas, the standard row, button and title heights, the
// indicator width, the data rows for the client height, the vertical scroll data, the layout
// locks, the cell rectangles and the title sizing grab zone. Expected sizes come from the test
// font's measured metrics.
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/graphics/Gdi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <functional>
#include <string>
#include <tuple>

namespace kx::test {
namespace {

// Counts rebuilds and stands in for what other parts of the grid answer (tree-line width, the
// editor button width the window's creation measures).
class TLayoutGridKx : public TTestDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TLayoutGridKx>(u"TLayoutGridKx", &TTestDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void RebuildLayout() override {
        ++Rebuilds;
        TTestDBGridKx::RebuildLayout();
        if (DuringRebuild) {
            DuringRebuild();
        }
    }
    int GetCellTreeElmentsAreaWidth() override { return TreeWidth; }
    void SetEditorButtonWidth(int Value) { FInplaceEditorButtonWidth = Value; }
    void ReadState(TReader& Reader) override {
        TTestDBGridKx::ReadState(Reader);
        if (WhileLoading) {
            WhileLoading();
        }
    }

    void RecalcDataRowCount() override {
        if (ThrowWhileFitting) {
            throw Exception(u"fitting failed");
        }
        TTestDBGridKx::RecalcDataRowCount();
    }

    int Rebuilds = 0;
    int TreeWidth = 0;
    bool ThrowWhileFitting = false;
    std::function<void()> WhileLoading;
    std::function<void()> DuringRebuild;
};

// A table that cannot tell record numbers: the vertical bar shows a three-place thumb.
class TUnsequencedTableKx : public TMemTableKx {
public:
    bool IsSequenced() const override { return false; }
};

struct LayoutFontSizes {
    int Wg = 0; // text height of "Wg"
    TTextMetric Metric;
};

class DBGridKxLayoutTest : public DBGridFixture {
protected:
    TLayoutGridKx* NewLayoutGrid() {
        auto* G = New<TLayoutGridKx>(nullptr);
        G->SetParent(Form);
        G->SetBounds(0, 0, 300, 200);
        G->HandleNeeded();
        Grids.push_back(G);
        return G;
    }
    LayoutFontSizes Measure(TFont* AFont) {
        TCanvas* C = Grid->Canvas();
        const TCanvasFontScope Scope(C, AFont);
        LayoutFontSizes Sizes;
        Sizes.Wg = C->TextHeight(u"Wg");
        GetTextMetrics(C, Sizes.Metric);
        return Sizes;
    }
    // Width of Text in a font one point smaller than the grid's.
    int SmallerWidth(TCustomDBGridKx* G, const String& Text) {
        TCanvas* C = G->Canvas();
        const TCanvasFontScope Scope(C, G->Font());
        C->Font()->SetSize(C->Font()->Size() - 1);
        return C->TextWidth(Text);
    }
    void AppendRows(TDataSet* DS, int From, int Count) {
        for (int I = From; I < From + Count; ++I) {
            DS->Append();
            DS->FieldByName(u"Id")->SetAsInteger(I + 1);
            DS->Post();
        }
    }
    int Line(TCustomDBGridKx* G) { return G->Options().Contains(dgRowLines) ? G->GridLineWidth() : 0; }
};

// Frozen and contra counts are cut back so that one column still scrolls: three columns,
// frozen 5 gives 2; contra 2 gives 2, or 0 beside 2 frozen.
TEST_F(DBGridKxLayoutTest, FrozenAndContraColumnsAreClampedToTheColumns) {
    OpenWithRows();
    const struct { int Frozen, Contra, WantFrozen, WantContra; } Cases[] = {{5, 0, 2, 0}, {0, 2, 0, 2}, {2, 2, 2, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Frozen << "/" << C.Contra);
        TLayoutGridKx* G = NewLayoutGrid();
        G->SetFrozenCols(C.Frozen); // unbound and without columns: stored as given
        G->SetContraColCount(C.Contra);
        Bind(G);
        ASSERT_EQ(G->Columns()->Count(), 3);
        EXPECT_EQ(G->GetFixedColCount(), G->IndicatorOffset() + C.WantFrozen);
        EXPECT_EQ(G->FrozenColCount(), C.WantFrozen);
        EXPECT_EQ(G->TCustomGridKx::ContraColCount(), C.WantContra);
        EXPECT_EQ(G->FullColCount(), G->IndicatorOffset() + 3);
    }
}

// The standard row follows RowLines and RowHeight; heights stored in the axis carry the row line,
// the ones the grid reports do not; DefaultRowHeight converts both ways and resets every row.
TEST_F(DBGridKxLayoutTest, RowHeightAndRowLinesGiveTheStandardRow) {
    OpenWithRows();
    const LayoutFontSizes F = Measure(Grid->Font());
    const int TextLine = F.Metric.tmHeight + F.Metric.tmExternalLeading;
    const struct {
        int Lines, Height, Want;
        const char* What;
    } Cases[] = {
        {0, 0, -1, "the font's row"},
        {2, 4, 2 * TextLine + 4, "two lines and 4 pixels"},
        {0, 25, 25, "25 pixels"},
    };
    for (bool RowLines : {true, false}) {
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message() << C.What << (RowLines ? " with row lines" : " without row lines"));
            TLayoutGridKx* G = NewLayoutGrid();
            Bind(G);
            TDBGridOptions Options = G->Options();
            RowLines ? Options.Include(dgRowLines) : Options.Exclude(dgRowLines);
            G->SetOptions(Options);
            G->SetRowLines(C.Lines);
            G->SetRowHeight(C.Height);
            const int Want = C.Want >= 0 ? C.Want : F.Wg + 3 + Line(G);
            EXPECT_EQ(G->StdDefaultRowHeight(), Want);
            EXPECT_EQ(G->DefaultRowHeight(), Want);
            EXPECT_EQ(G->GetRowHeightAt(G->TopDataOffset()), Want + Line(G));

            G->SetDefaultRowHeight(30);
            EXPECT_EQ(G->GetRowDefaultHeight(), 30 + Line(G));
            EXPECT_EQ(G->DefaultRowHeight(), 30);
            for (int R = 0; R < G->FullRowCount(); ++R) {
                EXPECT_EQ(G->GetRowHeightAt(R), 30 + Line(G)) << "row " << R;
            }
        }
    }
}

// Fit-to-text rounds the text part to whole "Wg" lines (down while the rest is at most half a
// line) and writes RowLines and RowHeight back; the next rebuild finds the same row.
TEST_F(DBGridKxLayoutTest, FitRowHeightToTextWritesTheSettingsBackAndIsStable) {
    OpenWithRows();
    const LayoutFontSizes F = Measure(Grid->Font());
    ASSERT_GT(F.Wg, 0);
    for (int Height : {20, 24, 30, 3}) {
        SCOPED_TRACE(testing::Message() << "RowHeight " << Height);
        TLayoutGridKx* G = NewLayoutGrid();
        Bind(G);
        G->SetRowHeight(Height);
        G->SetOptionsKx(G->OptionsKx() | TDBGridKxOptions{dghFitRowHeightToText});
        const int S = 3 + Line(G);
        const int T = Height - S;
        const int Whole = T / F.Wg;
        const int Want = (T % F.Wg <= F.Wg / 2 && Whole != 0 ? Whole : Whole + 1) * F.Wg + S;
        EXPECT_EQ(G->StdDefaultRowHeight(), Want);
        EXPECT_EQ(G->RowLines(), (Want - S) / F.Wg);
        EXPECT_EQ(G->RowHeight(), S);

        const int Rebuilds = G->Rebuilds;
        G->LayoutChangedNotify();
        EXPECT_EQ(G->Rebuilds, Rebuilds + 1);
        EXPECT_EQ(G->StdDefaultRowHeight(), Want);
        EXPECT_EQ(G->RowLines(), (Want - S) / F.Wg);
        EXPECT_EQ(G->RowHeight(), S);
    }
}

// A button 16 wide may be 24 high: a row of 20 gives it 20, a row of 30 leaves it 16.
TEST_F(DBGridKxLayoutTest, EditorButtonHeightFollowsTheRowWhileTheButtonMayBeThatTall) {
    const struct { int Row, Want; } Cases[] = {{20, 20}, {24, 24}, {30, 16}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "row " << C.Row);
        TLayoutGridKx* G = NewLayoutGrid();
        G->SetEditorButtonWidth(16);
        G->SetRowHeight(C.Row);
        ASSERT_EQ(G->StdDefaultRowHeight(), C.Row);
        EXPECT_EQ(G->InplaceEditorButtonHeight(), C.Want);
    }
}

// TitleLines 2 gives 2 x tmHeight + tmExternalLeading + 2 of the title font, one more with row
// lines; the title row holds it with its line.
TEST_F(DBGridKxLayoutTest, TitleLinesGiveTheTitleRow) {
    OpenWithRows();
    for (bool RowLines : {true, false}) {
        SCOPED_TRACE(RowLines ? "with row lines" : "without row lines");
        TLayoutGridKx* G = NewLayoutGrid();
        Bind(G);
        TDBGridOptions Options = G->Options();
        RowLines ? Options.Include(dgRowLines) : Options.Exclude(dgRowLines);
        G->SetOptions(Options);
        const LayoutFontSizes F = Measure(G->Columns()->GetColumn(0)->Title()->Font());
        EXPECT_EQ(G->TitleRowHeight(), F.Wg + G->Interlinear()) << "without TitleLines: the title font's row";
        G->SetTitleLines(2);
        const int Want = 2 * F.Metric.tmHeight + F.Metric.tmExternalLeading + 2 + (RowLines ? 1 : 0);
        EXPECT_EQ(G->TitleRowHeight(), Want);
        EXPECT_EQ(G->TitleHeightFull(), Want);
        EXPECT_EQ(G->GetRowHeightAt(0), Want + Line(G));
    }
}

// The filter row under the titles is a fixed, frozen row before the data; in the title it takes
// no row.
TEST_F(DBGridKxLayoutTest, AFilterRowUnderTheTitlesMovesTheDataDown) {
    OpenWithRows();
    Bind();
    ASSERT_EQ(Grid->TopDataOffset(), 1);
    Grid->STFilter()->SetVisible(true);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Grid->TopDataOffset(), 2);
    EXPECT_EQ(Grid->GetFixedRowCount(), 2);
    EXPECT_EQ(Grid->FrozenRowCount(), 1);
    EXPECT_EQ(Grid->DataRowCount(), Grid->RowCount() - 2);
    EXPECT_EQ(Grid->DataRowCount(), 3);
    EXPECT_EQ(Grid->GetRowHeightAt(1), Grid->StdDefaultRowHeight() + Line(Grid));

    Grid->STFilter()->SetLocation(TSTFilterLocationKx::stflInTitleFilterKx);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Grid->TopDataOffset(), 1);
    EXPECT_EQ(Grid->GetFixedRowCount(), 1);
    EXPECT_EQ(Grid->FrozenRowCount(), 0);
}

// The record-number area is as wide as the count's digits in the grid font one point smaller,
// plus 2 (plus 4 without the indicator), never under 11; the indicator adds 11.
TEST_F(DBGridKxLayoutTest, IndicatorWidthFollowsTheRecordCount) {
    Table->Open();
    int Appended = 0;
    for (int Count : {0, 5, 9, 12345}) {
        Table->DisableControls(); // the grids of the earlier counts need not follow each row
        AppendRows(Table, Appended, Count - Appended);
        Table->EnableControls();
        Appended = Count;
        const String Digits(std::to_string(Count).size(), u'0');
        for (bool Indicator : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << Count << " records" << (Indicator ? " with" : " without") << " the indicator");
            TLayoutGridKx* G = NewLayoutGrid();
            TDBGridOptions Options = G->Options();
            Indicator ? Options.Include(dgIndicator) : Options.Exclude(dgIndicator);
            G->SetOptions(Options);
            G->SetOptionsKx(G->OptionsKx() | TDBGridKxOptions{dghShowRecNo});
            Bind(G);
            const int Area = std::max(SmallerWidth(G, Digits) + (Indicator ? 0 : 2) + 2, 11);
            EXPECT_EQ(G->DefaultCalcIndicatorRowNumAreaWidth(), Area);
            if (Count < 10) {
                EXPECT_EQ(Area, 11) << "a single digit never makes the area narrower than 11";
            }
            const int Want = (Indicator ? 11 : 0) + Area;
            EXPECT_EQ(G->CalcIndicatorColWidth(), Want);
            EXPECT_EQ(G->RecNoTextWidth(), Want);
            EXPECT_EQ(G->ColWidthWithoutLine(0), Want);
            EXPECT_FALSE(G->CheckIndicatorColWidthChanged());
        }
    }
    TLayoutGridKx* Plain = NewLayoutGrid();
    Bind(Plain);
    EXPECT_EQ(Plain->CalcIndicatorColWidth(), 11);
}

// Turning record numbers on through IndicatorOptions widens the indicator at once, also while
// the rebuild waits for an update lock; turning them off narrows it back.
TEST_F(DBGridKxLayoutTest, RecordNumbersThroughIndicatorOptionsWidenTheIndicatorAtOnce) {
    Table->Open();
    AppendRows(Table, 0, 12345);
    TLayoutGridKx* G = NewLayoutGrid();
    Bind(G);
    ASSERT_EQ(G->IndicatorOptions(), TDBGridKxIndicatorOptions{gioShowRowIndicatorKx});
    ASSERT_EQ(G->RecNoTextWidth(), 11);
    const int Want = 11 + SmallerWidth(G, u"00000") + 2;
    G->BeginUpdateLock();
    G->SetIndicatorOptions({gioShowRowIndicatorKx, gioShowRecNoKx});
    EXPECT_EQ(G->RecNoTextWidth(), Want) << "before the rebuild";
    EXPECT_TRUE(G->OptionsKx().Contains(dghShowRecNo));
    G->EndUpdateLock();
    EXPECT_EQ(G->ColWidthWithoutLine(0), Want);
    G->BeginUpdateLock();
    G->SetIndicatorOptions({gioShowRowIndicatorKx});
    EXPECT_EQ(G->RecNoTextWidth(), 11);
    G->EndUpdateLock();
    EXPECT_EQ(G->ColWidthWithoutLine(0), 11);
}

// Record-buffer mode: the rows that fit below the title, at least one; at height 0 one row.
TEST_F(DBGridKxLayoutTest, RecalcDataRowCountFitsTheClientHeightWithAtLeastOneRow) {
    Table->Open();
    AppendRows(Table, 0, 40);
    Table->First();
    TLayoutGridKx* G = NewLayoutGrid();
    G->SetTryUseMemTableInt(false);
    Bind(G);
    ASSERT_FALSE(G->UsesMemTable());
    for (int Height : {200, 120, 60, 30, 0}) {
        SCOPED_TRACE(testing::Message() << "height " << Height);
        G->SetBounds(0, 0, 300, Height);
        G->RecalcDataRowCount();
        const int Row = G->StdDefaultRowHeight() + Line(G);
        const int Used = G->TitleRowHeight() + Line(G);
        const int Want = std::max(1, (G->GridClientHeight() - Used) / Row);
        EXPECT_EQ(G->DataRowCount(), Want);
        EXPECT_GE(G->DataRowCount(), 1);
        EXPECT_EQ(G->DataLink()->RecordCount(), Want);
    }
}

// Sequenced: record numbers from 1, a page of the fully visible rows. Otherwise three places:
// 0 at the start (also when it is the end), 2 between, 4 at the end. No link: a fixed range.
TEST_F(DBGridKxLayoutTest, VerticalScrollDataOfSequencedAndUnsequencedDatasets) {
    OpenWithRows();
    TLayoutGridKx* G = NewLayoutGrid();
    G->SetTryUseMemTableInt(false);
    Bind(G);
    Table->First();
    Table->Next();
    int Pos = -9, Min = -9, Page = -9, Max = -9;
    G->CalcVertScrollBarData(Pos, Min, Page, Max);
    EXPECT_EQ(Min, 1);
    EXPECT_EQ(Page, G->FullVisibleRolRowCount());
    EXPECT_EQ(Max, 3 + Page - 1);
    EXPECT_EQ(Pos, Table->RecNo());

    TUnsequencedTableKx* Plain = New<TUnsequencedTableKx>(nullptr);
    AddInteger(Plain, u"Id");
    TDataSource* PlainSource = New<TDataSource>(nullptr);
    PlainSource->SetDataSet(Plain);
    TLayoutGridKx* P = NewLayoutGrid();
    P->SetTryUseMemTableInt(false);
    P->SetDataSourceProp(PlainSource);
    Plain->Open();
    int Pos0 = -9;
    P->CalcVertScrollBarData(Pos0, Min, Page, Max);
    EXPECT_EQ(Pos0, 0) << "an empty dataset is at both ends: the start wins";
    AppendRows(Plain, 0, 3);
    const struct {
        const char* What;
        std::function<void()> Move;
        int Pos;
    } Cases[] = {
        {"at the start", [&] { Plain->First(); }, 0},
        {"between",
         [&] {
             Plain->First();
             Plain->Next();
         },
         2},
        {"at the end",
         [&] {
             Plain->Last();
             Plain->Next();
         },
         4},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        C.Move();
        Pos = Min = Page = Max = -9;
        P->CalcVertScrollBarData(Pos, Min, Page, Max);
        EXPECT_EQ(Min, 0);
        EXPECT_EQ(Page, 0);
        EXPECT_EQ(Max, 4);
        EXPECT_EQ(Pos, C.Pos);
    }
    Plain->Close();
    Pos = Min = Page = Max = -9;
    P->CalcVertScrollBarData(Pos, Min, Page, Max);
    EXPECT_EQ(Pos, 0);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Page, 2);
    EXPECT_EQ(Max, 1);
    P->SetDataSourceProp(nullptr);
    PlainSource->Free();
    Plain->Free();
}

// A grid over the table's interface scrolls by pixels while the center asks for it.
TEST_F(DBGridKxLayoutTest, ATableScrollsByPixelsWhenTheCenterAsksForIt) {
    OpenWithRows();
    Bind();
    ASSERT_TRUE(Grid->UsesMemTable());
    TDBGridKxCenter* Center = Grid->Center();
    ASSERT_NE(Center, nullptr);
    const bool Old = Center->UseExtendedScrollingForMemTable();
    for (bool Extended : {true, false}) {
        SCOPED_TRACE(Extended ? "extended" : "by records");
        Center->SetUseExtendedScrollingForMemTable(Extended);
        int Pos = -9, Min = -9, Page = -9, Max = -9;
        Grid->CalcVertScrollBarData(Pos, Min, Page, Max);
        int BPos = -9, BMin = -9, BPage = -9, BMax = -9;
        Grid->TCustomGridKx::CalcVertScrollBarData(BPos, BMin, BPage, BMax);
        if (Extended) {
            EXPECT_EQ(std::make_tuple(Pos, Min, Page, Max), std::make_tuple(BPos, BMin, BPage, BMax));
        } else {
            EXPECT_EQ(Min, 1);
            EXPECT_EQ(Max, 3 + Page - 1);
        }
    }
    Center->SetUseExtendedScrollingForMemTable(Old);
}

// Changes under nested update and layout locks rebuild once, at the outermost end.
TEST_F(DBGridKxLayoutTest, NestedLocksRebuildOnceAtTheOutermostEnd) {
    OpenWithRows();
    TLayoutGridKx* G = NewLayoutGrid();
    Bind(G);
    int Before = G->Rebuilds;
    G->BeginUpdateLock();
    G->BeginUpdateLock();
    G->SetRowLines(2);
    G->SetFooterRowCount(1);
    G->EndUpdateLock();
    EXPECT_EQ(G->Rebuilds, Before);
    G->EndUpdateLock();
    EXPECT_EQ(G->Rebuilds, Before + 1);
    EXPECT_EQ(G->ContraRowCount(), 1);

    Before = G->Rebuilds;
    G->BeginLayout();
    G->BeginLayout();
    G->SetRowLines(1);
    G->SetFooterRowCount(2);
    G->EndLayout();
    EXPECT_EQ(G->Rebuilds, Before);
    G->EndLayout();
    EXPECT_EQ(G->Rebuilds, Before + 1);
    EXPECT_EQ(G->ContraRowCount(), 2);
}

// A rebuild that changes the window's size asks for another; the passes stop when the size stays
// (one pass when nothing changes, a further one when the window's new width moves the scroll bars),
// and after three when it never does. Asked for directly or at the end of an update lock alike.
TEST_F(DBGridKxLayoutTest, ASizeChangeALayoutMakesIsSettledInFewPasses) {
    OpenWithRows();
    TLayoutGridKx* G = NewLayoutGrid();
    Bind(G);
    G->SetAutoFitColWidths(true);
    struct Case {
        const char* Name;
        int SizeChanges; // how many rebuilds change the width
        int MinPasses;
        int MaxPasses;
    };
    const Case Cases[] = {
        {"no size change", 0, 1, 1}, {"one size change", 1, 2, 3}, {"a size that never settles", -1, 3, 3}};
    for (const Case& C : Cases) {
        for (const bool InLock : {false, true}) {
            SCOPED_TRACE(testing::Message() << C.Name << (InLock ? ", at the end of a lock" : ""));
            int Changes = 0;
            G->DuringRebuild = [&] {
                if (C.SizeChanges < 0 || Changes < C.SizeChanges) {
                    ++Changes;
                    G->SetBounds(0, 0, G->Width() == 300 ? 301 : 300, 200);
                }
            };
            const int Before = G->Rebuilds;
            if (InLock) {
                G->BeginUpdateLock();
                G->SetRowLines(G->RowLines() == 1 ? 2 : 1);
                EXPECT_EQ(G->Rebuilds, Before);
                G->EndUpdateLock();
            } else {
                G->LayoutChangedNotify();
            }
            G->DuringRebuild = nullptr;
            EXPECT_GE(G->Rebuilds - Before, C.MinPasses);
            EXPECT_LE(G->Rebuilds - Before, C.MaxPasses);
            EXPECT_EQ(G->LayoutLock(), 0);
            EXPECT_EQ(G->UpdateLock(), 0);
            const int Settled = G->Rebuilds;
            G->LayoutChangedNotify();
            EXPECT_GE(G->Rebuilds, Settled + 1) << "the next request is a layout of its own";
            EXPECT_LE(G->Rebuilds, Settled + 3);
        }
    }
}

// A rebuild asked for while the grid loads or is being destroyed changes nothing.
TEST_F(DBGridKxLayoutTest, ARebuildWhileLoadingOrDestroyingDoesNothing) {
    OpenWithRows();
    TLayoutGridKx* G = NewLayoutGrid();
    Bind(G);
    const int Standard = G->StdDefaultRowHeight();
    int Seen = -1;
    G->WhileLoading = [&] {
        ASSERT_TRUE(G->ComponentState().Contains(csLoading));
        G->SetRowHeight(Standard + 10);
        G->RebuildLayout();
        Seen = G->StdDefaultRowHeight();
    };
    TOwnedPtr<TGridSettingsImage> Image(New<TGridSettingsImage>(nullptr));
    LoadSettingsImage(G, Image.get());
    EXPECT_EQ(Seen, Standard);
    G->WhileLoading = nullptr;
    G->LayoutChangedNotify();
    EXPECT_EQ(G->StdDefaultRowHeight(), Standard + 10);

    TLayoutGridKx* Going = NewLayoutGrid();
    Bind(Going);
    const int Rows = Going->RowCount();
    Going->TComponent::Destroying();
    Going->SetRowHeight(Standard + 20);
    Going->RebuildLayout();
    EXPECT_EQ(Going->StdDefaultRowHeight(), Standard);
    EXPECT_EQ(Going->RowCount(), Rows);
}

// The data rectangle keeps clear of the column's cell buttons on either side.
TEST_F(DBGridKxLayoutTest, CellDataRectLeavesRoomForTheCellButtons) {
    OpenWithRows();
    Bind();
    TColumnKx* Column = Grid->Columns()->GetColumn(1);
    auto* Left = static_cast<TCellButtonKx*>(Column->CellButtons()->Add());
    Left->SetHorzPlacement(ebhpLeftKx);
    static_cast<TCellButtonKx*>(Column->CellButtons()->Add())->SetHorzPlacement(ebhpRightKx);
    static_cast<TCellButtonKx*>(Column->CellButtons()->Add())->SetHorzPlacement(ebhpRightKx);
    const int LeftWidth = Column->EditButtonWidth(Left);
    ASSERT_GT(LeftWidth, 0);
    ASSERT_EQ(Column->GetCellEditorLeftMargin(), LeftWidth);
    const int RightWidth = Column->GetCellEditorRightMargin();
    ASSERT_GT(RightWidth, LeftWidth);
    const int Raw = Grid->DataToRawColumn(1);
    const int Row = Grid->TopDataOffset();
    const TRect Cell = Grid->TCustomDBAxisGridKx::CellDataRect(Raw, Row);
    const TRect Data = Grid->CellDataRect(Raw, Row);
    EXPECT_EQ(Data.Left, Cell.Left + LeftWidth);
    EXPECT_EQ(Data.Right, Grid->CalcCellRectAbs(Raw, Row).Right - RightWidth);
    EXPECT_EQ(Data.Top, Cell.Top);
    EXPECT_EQ(Data.Bottom, Cell.Bottom);

    Column->SetWidth(RightWidth / 2); // narrower than the buttons: the rectangle collapses
    const TRect Squeezed = Grid->CellDataRect(Raw, Row);
    EXPECT_EQ(Squeezed.Left, Squeezed.Right);
}

// The first visible column's data rectangle on the current row of a tree-view table gives the tree
// lines their width only when the rest keeps room; the row detail strip takes 18 pixels from the
// reading side.
TEST_F(DBGridKxLayoutTest, CellDataRectOfTheFirstColumnLeavesTreeLinesAndRowDetailStrip) {
    TMemTableKx* Tree = MakeTreeTable();
    Tree->TreeList()->SetKeyFieldName(u"Id");
    Tree->TreeList()->SetRefParentFieldName(u"ParentId");
    Tree->TreeList()->SetActive(true);
    Tree->Open();
    AppendTreeRow(Tree, 1, 0, u"Root");
    AppendTreeRow(Tree, 2, 0, u"Other");
    Tree->First();
    TDataSource* TreeSource = New<TDataSource>(nullptr);
    TreeSource->SetDataSet(Tree);
    TLayoutGridKx* G = NewLayoutGrid();
    G->SetBounds(0, 0, 400, 200);
    G->SetDataSourceProp(TreeSource);
    ASSERT_TRUE(G->UsesMemTable());
    ASSERT_TRUE(G->IntMemTable()->ViewIsTree());
    G->TreeWidth = 180;
    const int Raw = G->DataToRawColumn(0);
    const int Current = G->Row();
    const struct { int Width, Shift; } Cases[] = {{150, 0}, {200, 180}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "width " << C.Width);
        G->Columns()->GetColumn(0)->SetWidth(C.Width);
        const TRect Cell = G->TCustomDBAxisGridKx::CellDataRect(Raw, Current);
        EXPECT_EQ(G->CellDataRect(Raw, Current).Left, Cell.Left + C.Shift);
    }
    const int Other = Current == G->TopDataOffset() ? Current + 1 : G->TopDataOffset();
    EXPECT_EQ(G->CellDataRect(Raw, Other).Left, G->TCustomDBAxisGridKx::CellDataRect(Raw, Other).Left)
        << "only the current row knows its tree lines";

    G->TreeWidth = 0;
    G->RowDetailPanel()->SetActive(true);
    const TRect Cell = G->TCustomDBAxisGridKx::CellDataRect(Raw, Other);
    EXPECT_EQ(G->CellDataRect(Raw, Other).Left, Cell.Left + 18);
    EXPECT_EQ(G->CellDataRect(Raw, Other).Right, Cell.Right);
    const int Second = G->DataToRawColumn(1);
    EXPECT_EQ(G->CellDataRect(Second, Other), G->TCustomDBAxisGridKx::CellDataRect(Second, Other));
    G->SetBiDiMode(bdRightToLeft);
    const TRect Mirrored = G->TCustomDBAxisGridKx::CellDataRect(Raw, Other);
    EXPECT_EQ(G->CellDataRect(Raw, Other).Right, Mirrored.Right - 18);
    EXPECT_EQ(G->CellDataRect(Raw, Other).Left, Mirrored.Left);

    G->SetDataSourceProp(nullptr);
    TreeSource->Free();
    Tree->Free();
}

// A cell button's drop-down goes where the editor would: after the tree lines of the first column.
TEST_F(DBGridKxLayoutTest, ACellButtonIsPlacedByTheEditorRectangle) {
    TMemTableKx* Tree = MakeTreeTable();
    Tree->TreeList()->SetKeyFieldName(u"Id");
    Tree->TreeList()->SetRefParentFieldName(u"ParentId");
    Tree->TreeList()->SetActive(true);
    Tree->Open();
    AppendTreeRow(Tree, 1, 0, u"Root");
    Tree->First();
    TDataSource* TreeSource = New<TDataSource>(nullptr);
    TreeSource->SetDataSet(Tree);
    TLayoutGridKx* G = NewLayoutGrid();
    G->SetDataSourceProp(TreeSource);
    G->TreeWidth = 20;
    TColumnKx* Column = G->Columns()->GetColumn(0);
    const int Raw = G->DataToRawColumn(0);
    const int Row = G->TopDataOffset();
    const TRect Edit = G->CellEditRect(Raw, Row, Column);
    EXPECT_EQ(Edit.Left, G->CellRectAbs(Raw, Row, false).Left + 20);
    EXPECT_EQ(G->CellEditRect(G->DataToRawColumn(1), Row, G->Columns()->GetColumn(1)),
              G->CellRectAbs(G->DataToRawColumn(1), Row, false));

    auto* Button = static_cast<TCellButtonKx*>(Column->CellButtons()->Add());
    TRect Seen;
    Button->OnMouseDown = [&](TCustomDBAxisGridKx*, TAxisBarKx*, TCellButtonKx*, TMouseButton, TShiftState,
                              const TPoint&, TCellButtonMouseParamsKx& P, bool& Handled) {
        Seen = P.CellRect;
        Handled = true;
    };
    TOwnedPtr<TInCellPlaceBoxKx> Box(New<TInCellPlaceBoxKx>());
    Box->SetCtrlClientRect(TRect{0, 0, 16, 16});
    Button->InCellMouseDown(Raw, Row, Box.get(), mbLeft, TShiftState(), 4, 4);
    EXPECT_EQ(Seen, Edit);
    G->SetDataSourceProp(nullptr);
    TreeSource->Free();
    Tree->Free();
}

// The frozen column's right line in the title takes the press within 7 pixels centred on a thin
// line, or on the line itself when it is 7 or wider; data rows never do.
TEST_F(DBGridKxLayoutTest, TitleSizingGrabZoneAroundTheFrozenColumnsLine) {
    OpenWithRows();
    const struct { int LineWidth, First, Last; } Cases[] = {{1, -4, 2}, {7, -7, -1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "line width " << C.LineWidth);
        TLayoutGridKx* G = NewLayoutGrid();
        G->SetGridLineWidth(C.LineWidth);
        Bind(G);
        G->SetFrozenCols(1);
        ASSERT_EQ(G->GetFixedColCount(), 2);
        const int Right = G->HorzAxis()->GridClientStart() + G->GetColWidthAt(0) + G->GetColWidthAt(1);
        const int Y = 2;
        int Ofs = 0, Pos = 0, Index = -1;
        for (int X = C.First - 2; X <= C.Last + 2; ++X) {
            SCOPED_TRACE(testing::Message() << "x " << X << " from the edge");
            const bool Inside = X >= C.First && X <= C.Last;
            EXPECT_EQ(G->CalcTitleColSizingState(Right + X, Y, Ofs, Pos, Index), Inside);
            if (Inside) {
                EXPECT_EQ(Pos, Right);
                EXPECT_EQ(Ofs, -X);
                EXPECT_EQ(Index, 1);
            }
        }
        const int DataY = G->CalcCellRect(1, G->TopDataOffset()).Top + 2;
        EXPECT_FALSE(G->CalcTitleColSizingState(Right - 1, DataY, Ofs, Pos, Index));
    }
}

// Dragging a data row's boundary sets every data row's height; the search starts at the first
// data row, so a filter row of its own height under the titles is not taken for it.
TEST_F(DBGridKxLayoutTest, DraggingADataRowSetsRowHeightPastTheFilterRow) {
    OpenWithRows();
    Bind();
    Grid->STFilter()->SetVisible(true);
    Grid->LayoutChangedNotify();
    ASSERT_EQ(Grid->TopDataOffset(), 2);
    const int Standard = Grid->StdDefaultRowHeight();
    Grid->SetRowHeightWithLines(1, Standard + 7); // the filter row measures its own height
    Grid->SetDefaultRowChanged(true);
    Grid->SetRowHeightWithLines(Grid->TopDataOffset() + 1, Standard + 12);
    EXPECT_FALSE(Grid->DefaultRowChanged());
    EXPECT_EQ(Grid->RowLines(), 0);
    EXPECT_EQ(Grid->RowHeight(), Standard + 12);
    EXPECT_EQ(Grid->StdDefaultRowHeight(), Standard + 12);
    for (int R = Grid->TopDataOffset(); R < Grid->RowCount(); ++R) {
        EXPECT_EQ(Grid->RowHeightWithoutLine(R), Standard + 12) << "row " << R;
    }
}

// Settings out of range are refused or ignored as each says, and the grid lays out as before.
TEST_F(DBGridKxLayoutTest, BadCountsAndHeightsAreRefusedOrIgnored) {
    OpenWithRows();
    Bind();
    Grid->SetFooterRowCount(1);
    Grid->SetFrozenCols(1);
    Grid->SetRowLines(-2);
    EXPECT_EQ(Grid->RowLines(), 0);
    Grid->SetRowHeight(-5);
    EXPECT_EQ(Grid->RowHeight(), 0);
    Grid->SetFooterRowCount(-1);
    EXPECT_EQ(Grid->FooterRowCount(), 1);
    Grid->SetFrozenCols(-1);
    EXPECT_EQ(Grid->FrozenCols(), 1);
    try {
        Grid->SetFrozenCols(3);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGridOperationKx& E) {
        EXPECT_EQ(E.Message(), u"Frozen column count must be less than scrollable column count");
    }
    EXPECT_EQ(Grid->FrozenCols(), 1);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Grid->GetFixedColCount(), Grid->IndicatorOffset() + 1);
    EXPECT_EQ(Grid->ContraRowCount(), 1);
    EXPECT_EQ(Grid->DataRowCount(), 3);
    Grid->SetFrozenCols(2);
    EXPECT_EQ(Grid->GetFixedColCount(), Grid->IndicatorOffset() + 2);
}

// A flat grid's standard row has 1 pixel around the text instead of 3.
TEST_F(DBGridKxLayoutTest, AFlatGridHasALowerStandardRow) {
    OpenWithRows();
    Bind();
    const LayoutFontSizes F = Measure(Grid->Font());
    ASSERT_EQ(Grid->StdDefaultRowHeight(), F.Wg + 3 + Line(Grid));
    Grid->SetFlat(true);
    EXPECT_EQ(Grid->Interlinear(), 2);
    EXPECT_EQ(Grid->StdDefaultRowHeight(), F.Wg + 1 + Line(Grid));
    EXPECT_EQ(Grid->GetRowHeightAt(Grid->TopDataOffset()), F.Wg + 1 + 2 * Line(Grid));
}

// Footer rows: the footer parameters' lines and pixels, else the standard row while the footer
// font is the grid's size, else "Wg" in the footer font plus the line spacing; each with its line.
// The filter row measures itself: as tall as a data row while its font is the grid font's size,
// the text height of a larger font, or its own RowLines and RowHeight in its font.
TEST_F(DBGridKxLayoutTest, TheFilterRowFollowsItsFontAndSettings) {
    OpenWithRows();
    Bind();
    TSTDBGridKxFilter* Filter = Grid->STFilter();
    Filter->SetVisible(true);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Filter->RowFullRowHeight(), Grid->StdDefaultRowHeight());

    Filter->Font()->SetSize(Grid->Font()->Size() + 6);
    ASSERT_FALSE(Filter->ParentFont());
    const LayoutFontSizes Big = Measure(Filter->Font());
    EXPECT_EQ(Filter->RowFullRowHeight(), Big.Wg + Grid->Interlinear());
    EXPECT_EQ(Grid->GetRowHeightAt(1), Big.Wg + Grid->Interlinear() + Line(Grid));
    EXPECT_EQ(Grid->GetRowHeightAt(2), Grid->StdDefaultRowHeight() + Line(Grid)) << "the data rows stay";

    Filter->SetRowLines(2);
    Filter->SetRowHeight(3);
    const int Want = 2 * (Big.Metric.tmHeight + Big.Metric.tmExternalLeading) + 3;
    EXPECT_EQ(Filter->RowFullRowHeight(), Want);
    EXPECT_EQ(Grid->GetRowHeightAt(1), Want + Line(Grid));
}

// The filter editor's button follows the filter row by the cell editor's rule: a button 16 wide
// may be 24 high.
TEST_F(DBGridKxLayoutTest, TheFilterButtonFollowsTheFilterRowWhileTheButtonMayBeThatTall) {
    const struct { int Row, Want; } Cases[] = {{20, 20}, {24, 24}, {30, 16}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "filter row " << C.Row);
        TLayoutGridKx* G = NewLayoutGrid();
        G->SetEditorButtonWidth(16);
        G->STFilter()->SetRowHeight(C.Row);
        ASSERT_EQ(G->STFilter()->RowFullRowHeight(), C.Row);
        EXPECT_EQ(G->STFilter()->InplaceEditorButtonHeight(), C.Want);
    }
}

TEST_F(DBGridKxLayoutTest, FooterRowHeightsFollowTheFooterParameters) {
    OpenWithRows();
    Bind();
    Grid->SetFooterRowCount(2);
    ASSERT_EQ(Grid->ContraRowCount(), 2);
    const int First = Grid->RowCount();
    EXPECT_EQ(Grid->GetRowHeightAt(First), Grid->StdDefaultRowHeight() + Line(Grid));

    Grid->FooterFont()->SetSize(Grid->Font()->Size() + 6);
    Grid->LayoutChangedNotify();
    const LayoutFontSizes Big = Measure(Grid->FooterFont());
    EXPECT_EQ(Grid->GetRowHeightAt(First + 1), Big.Wg + Grid->Interlinear() + Line(Grid));

    Grid->FooterParams()->SetRowLines(2);
    Grid->FooterParams()->SetRowHeight(3);
    Grid->LayoutChangedNotify();
    const int Want = 2 * (Big.Metric.tmHeight + Big.Metric.tmExternalLeading) + 3;
    EXPECT_EQ(Grid->FontLinesHeight(Grid->FooterFont(), 2, 3), Want);
    EXPECT_EQ(Grid->GetRowHeightAt(First), Want + Line(Grid));
    EXPECT_EQ(Grid->GetRowHeightAt(First + 1), Want + Line(Grid));
}

// Rows are sized on the indicator column only; the dotted sizing line leaves the pen as it was.
TEST_F(DBGridKxLayoutTest, RowsAreSizedOnTheIndicatorOnly) {
    OpenWithRows();
    Bind();
    Grid->SetRowSizingAllowed(true);
    const int Boundary = Grid->CalcCellRect(0, Grid->TopDataOffset()).Bottom - 1;
    int Ofs = 0, Pos = 0, Index = -1;
    TGridStateKx State = gsNormalKx;
    Grid->CalcSizingStateAtPos(3, Boundary, Ofs, Pos, Index, State);
    EXPECT_EQ(State, gsRowSizingKx);
    EXPECT_EQ(Index, Grid->TopDataOffset());
    const int DataX = Grid->CalcCellRect(Grid->DataToRawColumn(0), 0).Left + 5;
    Grid->CalcSizingStateAtPos(DataX, Boundary, Ofs, Pos, Index, State);
    EXPECT_EQ(State, gsNormalKx);

    TPen* Pen = Grid->Canvas()->Pen();
    Pen->SetStyle(psSolid);
    Pen->SetMode(pmCopy);
    Pen->SetWidth(2);
    Grid->DrawSizingLine(50);
    EXPECT_EQ(Pen->Style(), psSolid);
    EXPECT_EQ(Pen->Mode(), pmCopy);
    EXPECT_EQ(Pen->Width(), 2);
}

// The in-cell boxes of the first visible column leave the row detail strip out of the cell; other
// columns and non-data cells keep the whole cell.
TEST_F(DBGridKxLayoutTest, InCellBoxesOfTheFirstColumnLeaveTheRowDetailStrip) {
    OpenWithRows();
    Bind();
    const int First = Grid->DataToRawColumn(0);
    const int Second = Grid->DataToRawColumn(1);
    const int Row = Grid->TopDataOffset() + 1;
    auto DataWidth = [&](int ACol) { return Grid->PlaceBoxAtCell(ACol, Row)->GetChildItem(0)->AreaRect().Width(); };
    const int FirstWidth = DataWidth(First);
    const int SecondWidth = DataWidth(Second);
    Grid->RowDetailPanel()->SetActive(true);
    EXPECT_EQ(DataWidth(First), FirstWidth - 18);
    EXPECT_EQ(DataWidth(Second), SecondWidth);
    EXPECT_EQ(Grid->PlaceBoxAtCell(First, 0)->ChildCount(), 0) << "a title cell holds no boxes";
}

// The indent above the cells is the search panel's height while it shows across the grid's top;
// placing the panel takes the indent along, so a second update finds nothing to change.
TEST_F(DBGridKxLayoutTest, TopIndentFollowsTheSearchPanel) {
    Grid->HandleNeeded();
    EXPECT_FALSE(Grid->UpdateTopIndent());
    TControl* Panel = Grid->SearchPanelControl();
    Grid->SearchPanel()->SetEnabled(true);
    EXPECT_TRUE(Panel->Visible());
    EXPECT_GT(Panel->Height(), 0);
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Panel->Height());
    EXPECT_FALSE(Grid->UpdateTopIndent());
    Grid->SearchPanel()->SetLocation(splExternal);
    EXPECT_FALSE(Panel->Visible());
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), 0);
    Grid->SearchPanel()->SetLocation(splGridTopKx);
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Panel->Height());
    Grid->SearchPanel()->SetEnabled(false);
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), 0);
}

// Without a window no rows are fitted and the indicator keeps its width; making the window runs
// those steps.
TEST_F(DBGridKxLayoutTest, MakingTheWindowFitsTheRowsAndTheIndicator) {
    OpenWithRows();
    auto* G = New<TLayoutGridKx>(nullptr);
    Grids.push_back(G);
    G->SetTryUseMemTableInt(false);
    G->SetOptionsKx(G->OptionsKx() | TDBGridKxOptions{dghShowRecNo});
    G->SetBounds(0, 0, 300, 200);
    Bind(G);
    ASSERT_FALSE(G->HandleAllocated());
    EXPECT_EQ(G->DataRowCount(), 1);
    G->SetParent(Form);
    G->HandleNeeded();
    EXPECT_EQ(G->DataRowCount(), 3);
    EXPECT_EQ(G->ColWidthWithoutLine(0), G->CalcIndicatorColWidth());
    EXPECT_GT(G->InplaceEditorButtonWidth(), 0);
    EXPECT_GT(G->InplaceEditorButtonHeight(), 0);
}

// Two visible group footers and a footer row give three contra rows: the footer row first at the
// standard row, then the group footers at their computed heights.
TEST_F(DBGridKxLayoutTest, GroupFootersFollowTheFooterRows) {
    OpenWithRows();
    Bind();
    Grid->SetFooterRowCount(1);
    TGridDataGroupFootersKx* Footers = Grid->DataGrouping()->Footers();
    Footers->Add()->SetVisible(true);
    Footers->Add()->SetVisible(true);
    // The second footer's item writes in a larger font: its row is taller.
    TGridDataGroupFooterColumnItemKx* Item = Footers->GetFooter(1)->ColumnItems()->Add();
    TOwnedPtr<TFont> Large(New<TFont>());
    Large->Assign(Grid->Font());
    Large->SetSize(Grid->Font()->Size() + 8);
    Item->SetFont(Large.get());
    Grid->DataGrouping()->SetActive(true);
    ASSERT_TRUE(Grid->GroupingWorks());
    Grid->LayoutChangedNotify();
    ASSERT_EQ(Footers->VisibleItemsCount(), 2);
    EXPECT_EQ(Grid->FullFooterRowCount(), 3);
    EXPECT_EQ(Grid->ContraRowCount(), 3);
    const int First = Grid->RowCount();
    EXPECT_EQ(Grid->GetRowHeightAt(First), Grid->StdDefaultRowHeight() + Line(Grid));
    for (int I = 0; I < 2; ++I) {
        TGridDataGroupFooterKx* Footer = Footers->GetVisibleFooter(I);
        int Want = 1;
        for (int J = 0; J < Footer->ColumnItems()->Count(); ++J) {
            Want = std::max(Want, Measure(Footer->ColumnItems()->GetItem(J)->Font()).Wg + 3 + Line(Grid));
        }
        EXPECT_EQ(Footer->AutoCalcHeight(), Want) << "footer " << I;
        if (I == 1) {
            EXPECT_GT(Want, Grid->StdDefaultRowHeight() + Line(Grid));
        }
        EXPECT_EQ(Grid->GetRowHeightAt(First + 1 + I), Want) << "footer " << I;
    }
    Grid->DataGrouping()->SetActive(false);
}

// By default the grid scrolls across by pixels and down by whole rows; each bar's SmoothStep
// decides, and the row panel always scrolls across by pixels.
TEST_F(DBGridKxLayoutTest, SmoothScrollingFollowsTheBarsSmoothStep) {
    EXPECT_TRUE(Grid->IsHorzSmoothScroll());
    EXPECT_FALSE(Grid->IsVertSmoothScroll());
    Grid->HorzScrollBar()->SetSmoothStep(false);
    Grid->VertScrollBar()->SetSmoothStep(true);
    EXPECT_FALSE(Grid->IsHorzSmoothScroll());
    EXPECT_TRUE(Grid->IsVertSmoothScroll());
    Grid->RowPanel()->SetActive(true);
    EXPECT_TRUE(Grid->IsHorzSmoothScroll());
    Grid->RowPanel()->SetActive(false);
}

// A rebuild that fails releases its paint lock and the layout lock, and the grid lays out again.
TEST_F(DBGridKxLayoutTest, AFailingRebuildReleasesItsLocks) {
    OpenWithRows();
    TLayoutGridKx* G = NewLayoutGrid();
    Bind(G);
    G->ThrowWhileFitting = true;
    EXPECT_THROW(G->SetRowLines(2), Exception);
    EXPECT_FALSE(G->PaintLocked());
    EXPECT_EQ(G->LayoutLock(), 0);
    EXPECT_EQ(G->UpdateLock(), 0);
    G->ThrowWhileFitting = false;
    G->LayoutChangedNotify();
    const LayoutFontSizes F = Measure(G->Font());
    EXPECT_EQ(G->StdDefaultRowHeight(), 2 * (F.Metric.tmHeight + F.Metric.tmExternalLeading));
    EXPECT_EQ(G->DataRowCount(), 3);
}

// Under grouping the first visible column carries the group indent: in its grid width, its data
// rectangle and its editor rectangle; other columns do not.
TEST_F(DBGridKxLayoutTest, TheGroupIndentWidensTheFirstColumn) {
    OpenWithRows();
    Grid->Columns()->Add()->SetFieldName(u"Id");
    Grid->Columns()->Add()->SetFieldName(u"Code");
    Grid->Columns()->GetColumn(0)->SetWidth(60);
    Bind();
    auto* Level = Grid->DataGrouping()->GroupLevels()->Add();
    Level->SetColumn(Grid->Columns()->GetColumn(1));
    Grid->DataGrouping()->SetShiftFolldataGroupRow(true);
    Grid->DataGrouping()->SetActive(true);
    ASSERT_TRUE(Grid->GroupingWorks());
    ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 1);
    Grid->HandleMemTableEvent(-1, mtViewDataChangedKx, -1); // the group tree takes the table's rows
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 18);
    ASSERT_GT(Grid->DataGrouping()->GroupDataTree()->FlatVisibleCount(), 0);
    const int First = Grid->DataToRawColumn(0);
    const int Second = Grid->DataToRawColumn(1);
    EXPECT_EQ(Grid->ColWidthWithoutLine(First), 60 + 18);
    const int Row = Grid->TopDataOffset();
    const TRect Plain = Grid->TCustomDBAxisGridKx::CellDataRect(First, Row);
    EXPECT_EQ(Grid->CellDataRect(First, Row).Left, Plain.Left + 18);
    ASSERT_TRUE(Grid->GridLineParams()->DataHorzLines());
    EXPECT_EQ(Grid->CellDataRect(First, Row).Bottom, Plain.Bottom - Grid->GridLineWidth())
        << "the group rows' line is drawn inside the data rows";
    EXPECT_EQ(Grid->CellEditRect(First, Row, Grid->Columns()->GetColumn(0)).Left,
              Grid->CellRectAbs(First, Row, false).Left + 18);
    EXPECT_EQ(Grid->CellEditRect(Second, Row, Grid->Columns()->GetColumn(1)), Grid->CellRectAbs(Second, Row, false));
    Grid->DataGrouping()->SetActive(false);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 0);
    EXPECT_EQ(Grid->ColWidthWithoutLine(First), 60);
}

} // namespace
} // namespace kx::test

namespace kx::test {

// Assigning a row panel copies whether it is active; assigning none switches the panel on only
// while the grid loads.
TEST_F(DBGridKxLayoutTest, AssigningTheRowPanelCopiesItAndNoneWhileLoadingSwitchesItOn) {
    OpenWithRows();
    TLayoutGridKx* G = NewLayoutGrid();
    Bind(G);
    G->SetRowPanel(nullptr);
    EXPECT_FALSE(G->RowPanel()->Active()) << "not loading";
    TLayoutGridKx* Other = NewLayoutGrid();
    Other->RowPanel()->SetActive(true);
    G->SetRowPanel(Other->RowPanel());
    EXPECT_TRUE(G->RowPanel()->Active());
    Other->RowPanel()->SetActive(false);
    G->SetRowPanel(Other->RowPanel());
    EXPECT_FALSE(G->RowPanel()->Active());
    G->WhileLoading = [&] { G->SetRowPanel(nullptr); };
    TOwnedPtr<TGridSettingsImage> Image(New<TGridSettingsImage>(nullptr));
    LoadSettingsImage(G, Image.get());
    G->WhileLoading = nullptr;
    EXPECT_TRUE(G->RowPanel()->Active());
}

} // namespace kx::test
