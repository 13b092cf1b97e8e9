// Tests of the data grid's painting frame: the cell-side line rules, 3-D frames, the focus
// rectangle under row selection, footer cells, the tree elements and the node button, the empty
// areas, the empty-data text and hot tracking. Pixels are read from the headless window image;
// calls are recorded on the canvas or by the test grid.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <set>
#include <tuple>

namespace kx::test {
namespace {

// Records the cell ranges it repaints and the focus rectangles it draws.
class TPaintTestGridKx : public TDBGridKx {
public:
    // The function-local static builds the class reference once, on first use, with TDBGridKx as
    // its parent. ClassType returns the same reference, so an instance reports the test class at
    // run time.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TPaintTestGridKx>(u"TPaintTestGridKx", &TDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The range is in cells, not pixels, and both ends are included: {1, 1, 1, 1} is the single
    // cell in column 1, row 1. The call is passed on, so the grid still repaints while it is being
    // recorded.
    void InvalidateRect(const TGridRect& ARect) override {
        Invalidated.push_back(ARect);
        TDBGridKx::InvalidateRect(ARect);
    }
    // A call without a clip is stored with an empty rectangle as its second part. The row
    // selection test relies on this when it uses RectIsEmpty to tell an unclipped focus rectangle
    // from a clipped one.
    void PaintFocusRect(TCanvas& ACanvas, const TRect& ARect, const TRect* ClipRect) override {
        FocusRects.push_back({ARect, ClipRect != nullptr ? *ClipRect : TRect{}});
        TDBGridKx::PaintFocusRect(ACanvas, ARect, ClipRect);
    }

    // Both lists grow with every paint, including those in SetUp, so a test clears the list just
    // before the action it measures.
    std::vector<TGridRect> Invalidated;
    std::vector<std::pair<TRect, TRect>> FocusRects;
};

// Puts a recording grid on the fixture's form in place of the fixture's own one. Grid column 0 is
// the indicator and columns 1 to 3 show the data columns with index 0 to 2. Row 0 is the title and
// rows 1 to 3 hold the records; footer rows follow them.
class DBGridKxPaintTest : public DBGridFixture {
protected:
    // The base SetUp has to run first, because it provides the form, the table and the data source
    // used here. The base grid is hidden so that it does not share the form's surface with P.
    void SetUp() override {
        DBGridFixture::SetUp();
        Grid->Hide();
        P = New<TPaintTestGridKx>(nullptr);
        P->SetParent(Form);
        P->SetBounds(0, 0, 300, 200);
        // With both scroll bars kept away, the client area does not shrink. Several tests read
        // pixels near its right and bottom edges or use fixed coordinates there.
        P->HorzScrollBar()->SetVisibleMode(sbNeverShowKx);
        P->VertScrollBar()->SetVisibleMode(sbNeverShowKx);
        OpenWithRows();
        // The source is attached before the widths are set because the loop needs the columns to
        // exist. Three columns of 60 pixels leave free space on the right of the 300 pixel wide
        // grid, which the empty-area tests need.
        P->SetDataSourceProp(Source);
        for (int I = 0; I < P->Columns()->Count(); ++I) {
            P->Columns()->GetColumn(I)->SetWidth(60);
        }
        Repaint();
    }
    // P was created without an owner, so it is freed by hand. It goes before the base TearDown
    // because it still refers to the form and the data source.
    void TearDown() override {
        P->Free();
        DBGridFixture::TearDown();
    }
    // Invalidate only marks the window as needing a paint; handling the messages here makes the
    // paint happen before the function returns. Without that, Pixel and FocusRects would still
    // show the state before the change.
    void Repaint() {
        P->Invalidate();
        Application()->ProcessMessages();
    }
    // Reads what was last painted, in client coordinates. After a change of settings Repaint has
    // to run first, or the old colour comes back.
    TColor Pixel(int X, int Y) { return static_cast<TColor>(GetWindowImage(P->Handle()).PixelColor(X, Y)); }
    // Resolves a system colour such as clInfoBk through the current style to plain RGB, the form
    // in which pixels are read. Expected colours go through this before they are compared with
    // Pixel.
    static TColor Rgb(TColor C) { return static_cast<TColor>(ColorToRGB(StyleServices()->GetSystemColor(C))); }
    struct TSide {
        bool Draw = false;
        TColor Color = clNone;
    };
    // CellBorderParams returns its answer through reference parameters, so the fields start as "no
    // line, no colour". Each call also checks that the grid reports the line as extended,
    // whichever side is asked for.
    TSide Side(int ACol, int ARow, TGridCellBorderTypeKx Which) {
        bool Extend = false;
        TSide S;
        P->CellBorderParams(ACol, ARow, Extend, S.Color, S.Draw, Which);
        EXPECT_TRUE(Extend);
        return S;
    }
    int FirstDataRow() const { return P->TopDataOffset(); }

    TPaintTestGridKx* P = nullptr;
};

// One row of the border table. Setup changes a new grid before it is painted. Color is a function
// and not a value because the expected colour is often one of the grid's own parameters, which can
// be read only after Setup; it is nullptr where no line is expected.
struct BorderCase {
    const char* What;
    std::function<void(TPaintTestGridKx*)> Setup;
    int Col, Row; // the row -1 means the first footer row
    TGridCellBorderTypeKx Which;
    bool Draw;
    std::function<TColor(TPaintTestGridKx*)> Color;
};

// The colour expected for the fixed area, the frozen boundary and the outer grid boundaries when
// no colour of their own is set.
TColor DarkOf(TPaintTestGridKx* G) {
    return G->GridLineParams()->GetDarkColor();
}

// The colour expected for ordinary vertical lines between data cells, and for footer cells without
// a line colour of their own.
TColor BrightOf(TPaintTestGridKx* G) {
    return G->GridLineParams()->ActualDataVertColor();
}

TEST_F(DBGridKxPaintTest, CellBorderRulesByAreaAndEdge) {
    auto None = [](TPaintTestGridKx*) {};
    // Besides turning the outer boundaries on, this turns off the lines in the empty space below
    // the rows, so the last data row is where the drawn grid ends.
    auto Boundaries = [](TPaintTestGridKx* G) {
        G->GridLineParams()->PutGridBoundaries(true);
        G->GridLineParams()->PutVertEmptySpaceStyle(dessNonKx);
    };
    // Columns and rows are grid numbers: column 0 is the indicator, column 3 the last data column,
    // row 0 the title and row 3 the last record. Most areas come both with default settings and
    // with the one setting that changes the result.
    const BorderCase Cases[] = {
        {"title of a data column", None, 1, 0, cbtRightKx, true, DarkOf},
        {"title, bottom", None, 1, 0, cbtBottomKx, true, DarkOf},
        {"title with its borders in the fill",
         [](TPaintTestGridKx* G) { G->TitleParams()->SetBorderInFillStyle(true); }, 1, 0, cbtBottomKx, false, nullptr},
        {"title without vertical lines", [](TPaintTestGridKx* G) { G->TitleParams()->SetVertLines(false); }, 1, 0,
         cbtRightKx, false, nullptr},
        {"indicator of a data row", None, 0, 1, cbtBottomKx, true,
         [](TPaintTestGridKx* G) { return G->IndicatorParams()->GetHorzLineColor(); }},
        {"indicator in the indicator's own colour",
         [](TPaintTestGridKx* G) { G->IndicatorParams()->SetVertLineColor(clRed); }, 0, 1, cbtRightKx, true,
         [](TPaintTestGridKx*) { return clRed; }},
        {"data cell", None, 1, 1, cbtRightKx, true, BrightOf},
        {"data cell without data vertical lines",
         [](TPaintTestGridKx* G) { G->GridLineParams()->SetDataVertLines(false); }, 1, 1, cbtRightKx, false, nullptr},
        {"data cell, bottom in the data horizontal colour",
         [](TPaintTestGridKx* G) { G->GridLineParams()->SetDataHorzColor(clLime); }, 1, 1, cbtBottomKx, true,
         [](TPaintTestGridKx*) { return clLime; }},
        {"frozen boundary", [](TPaintTestGridKx* G) { G->SetFrozenCols(1); }, 1, 1, cbtRightKx, true, DarkOf},
        {"last column without boundaries", None, 3, 1, cbtRightKx, true, BrightOf},
        {"last column with boundaries", Boundaries, 3, 1, cbtRightKx, true, DarkOf},
        {"last column with boundaries in the boundary colour",
         [](TPaintTestGridKx* G) {
             // The same edge as in the case before, but an explicit boundary colour now takes the
             // place of the dark line colour.
             G->GridLineParams()->PutGridBoundaries(true);
             G->GridLineParams()->SetDataBoundaryColor(clBlue);
         },
         3, 1, cbtRightKx, true, [](TPaintTestGridKx*) { return clBlue; }},
        {"last row with boundaries", Boundaries, 2, 3, cbtBottomKx, true, DarkOf},
        {"filter row: the title rule",
         [](TPaintTestGridKx* G) {
             // Once the filter row is visible under the title, grid row 1 is the filter row and no
             // longer the first record. That is why row 1 is expected in the title's vertical
             // colour here.
             G->STFilter()->SetLocation(stflUnderTitleFilterKx);
             G->STFilter()->SetVisible(true);
             G->TitleParams()->SetVertLineColor(clPurple);
         },
         1, 1, cbtRightKx, true, [](TPaintTestGridKx*) { return clPurple; }},
        {"title, last column with boundaries: the darker title colour",
         [](TPaintTestGridKx* G) {
             // The two title colours differ clearly in brightness, so the result shows which one
             // was chosen: navy, the horizontal colour, wins over silver even though a vertical
             // line is asked for.
             G->GridLineParams()->PutGridBoundaries(true);
             G->TitleParams()->SetHorzLineColor(clNavy);
             G->TitleParams()->SetVertLineColor(clSilver);
         },
         3, 0, cbtRightKx, true, [](TPaintTestGridKx*) { return clNavy; }},
        // Footer rows go on from the data rows: boxing them in the dark fixed-area line drew every
        // classic footer cell in black among silver data lines.
        {"footer cell: the data lines' colour", [](TPaintTestGridKx* G) { G->SetFooterRowCount(1); }, 1, -1, cbtRightKx,
         true, BrightOf},
        {"footer cell, bottom: the data lines' colour", [](TPaintTestGridKx* G) { G->SetFooterRowCount(1); }, 1, -1,
         cbtBottomKx, true, [](TPaintTestGridKx* G) { return G->GridLineParams()->ActualDataHorzColor(); }},
        {"footer cell with a line colour of its own",
         [](TPaintTestGridKx* G) {
             // The footer's own colour replaces the data line colour that the two footer cases
             // above expect.
             G->SetFooterRowCount(1);
             G->FooterParams()->SetVertLineColor(clMaroon);
         },
         1, -1, cbtRightKx, true, [](TPaintTestGridKx*) { return clMaroon; }},
        {"footer cell without footer vertical lines",
         [](TPaintTestGridKx* G) {
             G->SetFooterRowCount(1);
             G->FooterParams()->SetVertLines(false);
         },
         1, -1, cbtRightKx, false, nullptr},
    };
    // Every case gets a new grid, so a setting from one case cannot leak into the next. All of
    // them share the fixture's source and with it the same three records.
    for (const BorderCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TPaintTestGridKx* G = New<TPaintTestGridKx>(nullptr);
        G->SetParent(Form);
        G->SetBounds(0, 0, 300, 200);
        G->SetDataSourceProp(Source);
        Case.Setup(G);
        G->Invalidate();
        Application()->ProcessMessages();
        // Taken after the setup and the paint, so a failure message shows the row and column
        // counts the case really ran with.
        SCOPED_TRACE(testing::Message() << "cols " << G->FullColCount() << " rows " << G->FullRowCount() << " fixed "
                                        << G->GetFixedColCount() << " footers " << G->FullFooterRowCount());
        // Footer rows are counted in FullRowCount and stand at its end. With one title, three
        // records and one footer row this gives 5 - 1 = 4, the first footer row.
        const int Row = Case.Row >= 0 ? Case.Row : G->FullRowCount() - G->FullFooterRowCount();
        bool Extend = false;
        bool Draw = false;
        TColor Color = clNone;
        G->CellBorderParams(Case.Col, Row, Extend, Color, Draw, Case.Which);
        EXPECT_EQ(Draw, Case.Draw);
        // Where no line is expected, the colour has no meaning and Case.Color is null, so calling
        // it would throw.
        if (Case.Draw) {
            EXPECT_EQ(Color, Case.Color(G));
        }
        // The grid has no owner and would otherwise stay on the form. The checks in the loop are
        // EXPECT and not ASSERT, so a failing case still reaches this call.
        G->Free();
    }
}

TEST_F(DBGridKxPaintTest, AZeroWidthColumnDrawsNoVerticalLine) {
    // Index 1 among the columns is grid column 2, because the indicator takes grid column 0.
    P->Columns()->GetColumn(1)->SetWidth(0);
    P->GridLineParams()->PutGridBoundaries(true);
    // The title row is included, so neither the title rule nor the boundary rule may draw a line
    // at a column without width.
    for (int Row = 0; Row < P->RowCount(); ++Row) {
        SCOPED_TRACE(Row);
        EXPECT_FALSE(Side(2, Row, cbtRightKx).Draw);
        EXPECT_FALSE(Side(2, Row, cbtLeftKx).Draw);
    }
    // The last shown column closes the grid instead of the hidden one after it.
    P->Columns()->GetColumn(2)->SetWidth(0);
    // Grid columns 2 and 3 now both have no width, so column 1 is the last one shown and its right
    // edge takes the dark boundary colour in place of the data line colour.
    EXPECT_EQ(Side(1, 1, cbtRightKx).Color, DarkOf(P));
}

// A hidden column keeps its grid column without width; the columns after it keep theirs.
TEST_F(DBGridKxPaintTest, ColumnsAfterAHiddenOneShowTheirOwnTitlesAndData) {
    P->Columns()->GetColumn(0)->SetVisible(false);
    Repaint();
    for (int DataCol : {1, 2}) {
        SCOPED_TRACE(DataCol);
        // The hidden column still counts: data columns 1 and 2 stay at grid columns 2 and 3. If it
        // were dropped from the numbering, each column would show its neighbour's title and data.
        const int Col = P->DataToRawColumn(DataCol);
        TColumnKx* Column = P->Columns()->GetColumn(DataCol);
        TCanvas* C = P->Canvas();
        // Both cells are painted into one recording, and the loop below looks for the caption and
        // the field text among all recorded calls.
        C->StartRecording();
        P->PaintCell(Col, 0, {gdFixed}, P->CellRect(Col, 0));
        P->PaintCell(Col, P->TopDataOffset(), {}, P->CellRect(Col, P->TopDataOffset()));
        bool Title = false;
        bool Data = false;
        for (const TCanvasCall& Call : C->StopRecording()) {
            Title = Title || Call.Text == Column->Title()->Caption();
            // AsString reads the table's current record, so this holds as long as the table stands
            // on the record shown in the first data row.
            Data = Data || Call.Text == Table->FieldByName(Column->FieldName())->AsString();
        }
        EXPECT_TRUE(Title);
        EXPECT_TRUE(Data);
    }
}

TEST_F(DBGridKxPaintTest, ThreeDFramesByOption) {
    P->SetFooterRowCount(1);
    // There is one footer row, so the last of all rows is the footer.
    const int Footer = P->FullRowCount() - 1;
    const struct {
        TDBGridKxOptions Options;
        int Col, Row;
        bool Fixed;
        bool Framed;
        const char* What;
    } Cases[] = {
        {{dghFixed3D}, 1, 0, true, true, "title with dghFixed3D"},
        {{dghFixed3D}, 0, 1, true, true, "indicator with dghFixed3D"},
        {{dghFixed3D}, 1, 1, false, false, "data cell with dghFixed3D"},
        {{}, 1, 0, true, false, "title without it"},
        {{dghData3D}, 1, 1, false, true, "data cell with dghData3D"},
        {{dghData3D}, 1, Footer, false, false, "footer cell with dghData3D"},
        {{dghFooter3D}, 1, Footer, false, true, "footer cell with dghFooter3D"},
        {{dghFooter3D}, 1, Footer, true, true, "footer cell painted as a contra cell"},
        {{dghFooter3D}, 0, Footer, true, false, "indicator of a footer row"},
        {{dghFooter3D}, 1, 1, false, false, "data cell with dghFooter3D"},
        {{dghFrozen3D}, 1, 1, false, false, "no frozen column"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The call replaces the whole option set, so each case is tested with just the options it
        // lists and nothing left from the case before.
        P->SetOptionsKx(Case.Options);
        EXPECT_EQ(P->IsCell3DFramed(Case.Col, Case.Row, Case.Fixed ? TGridDrawState{gdFixed} : TGridDrawState{}),
                  Case.Framed);
    }
    // Freezing one column makes grid column 1 the frozen one. The frame is expected on its data
    // cells, but not on the next column and not on the footer below it.
    P->SetOptionsKx({dghFrozen3D});
    P->SetFrozenCols(1);
    EXPECT_TRUE(P->IsCell3DFramed(1, 1, {}));
    EXPECT_FALSE(P->IsCell3DFramed(2, 1, {}));
    EXPECT_FALSE(P->IsCell3DFramed(1, Footer, {})) << "footer rows are not frozen data";
}

TEST_F(DBGridKxPaintTest, ThemedFillByArea) {
    P->SetFooterRowCount(1);
    // The 3-D options are added to the existing ones, so the fixed cells and the footer are framed
    // while the theme question is asked.
    P->SetOptionsKx(P->OptionsKx() | TDBGridKxOptions{dghFixed3D, dghFooter3D});
    const int Footer = P->FullRowCount() - 1;
    const struct {
        THorzCellAreaTypeKx Horz;
        TVertCellAreaTypeKx Vert;
        int Col, Row;
        bool Themed;
        const char* What;
    } Cases[] = {
        {hctDataKx, vctTitleKx, 1, 0, true, "title"},
        {hctIndicatorKx, vctTitleKx, 0, 0, true, "indicator title"},
        {hctIndicatorKx, vctDataKx, 0, 1, true, "indicator of a data row"},
        {hctIndicatorKx, vctSubTitleKx, 0, 1, true, "indicator of the filter row"},
        {hctDataKx, vctFooterKx, 1, Footer, true, "footer"},
        {hctDataKx, vctDataKx, 1, 1, false, "data cell"},
        {hctDataKx, vctSubTitleKx, 1, 1, false, "filter-row cell"},
    };
    // The classic pass expects false for every area, since Styles is part of the expected value.
    // The themed pass then shows which areas hand their fill to the theme.
    for (bool Styles : {false, true}) {
        TStyleServicesScope Look(Styles);
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Styles ? "themed " : "classic ") + Case.What);
            const TCellAreaTypeKx Area{Case.Horz, Case.Vert};
            // The area is passed in and not worked out from the row. This lets the filter-row
            // cases run against row 1 although no filter row is visible.
            EXPECT_EQ(P->IsCellDrawnByThemes(Case.Col, Case.Row, true, Area, {}, 0, 0), Styles && Case.Themed);
        }
    }
}

TEST_F(DBGridKxPaintTest, RowSelectFocusRectangleSpansTheRowAndEachCellDrawsItsPart) {
    P->SetOptions(P->Options() | TDBGridOptions{dgRowSelect});
    // The focus rectangle is expected only on a focused grid, so the test stops here if the focus
    // was not taken; the counts below would mean nothing.
    P->SetFocus();
    ASSERT_TRUE(P->Focused());
    P->FocusRects.clear();
    Repaint();
    const int Row = P->Row();
    const TRect First = P->CellRect(1, Row);
    const TRect Last = P->CellRect(3, Row);
    ASSERT_EQ(P->FocusRects.size(), 3u) << "one per data cell of the current row";
    // Every cell passes the rectangle of the whole row and limits the drawing with its clip. The
    // pieces therefore join into one frame, without vertical edges between the columns.
    for (const auto& [Rect, Clip] : P->FocusRects) {
        EXPECT_EQ(Rect.Left, First.Left);
        EXPECT_GE(Rect.Right, Last.Right - 1);
        EXPECT_EQ(Rect.Top, First.Top);
        // A column is 60 pixels wide, and one more pixel is allowed for its line.
        EXPECT_LE(Clip.Right - Clip.Left, 61) << "clipped to its own cell";
    }
    // The style's setting decides whether the grid draws it.
    TDBGridKxStyle* Own = New<TDBGridKxStyle>(nullptr);
    // A style of the grid's own is used so that the change does not touch the global style, which
    // other grids share.
    P->SetStyle(Own);
    Own->SetIsDrawFocusRect(false);
    EXPECT_FALSE(P->SelectionDrawParams()->DrawFocusFrame());
    P->FocusRects.clear();
    Repaint();
    EXPECT_TRUE(P->FocusRects.empty());
    Own->SetIsDrawFocusRect(true);
    EXPECT_TRUE(P->SelectionDrawParams()->DrawFocusFrame());
    // Freeing the style must send the grid back to the global one. The assertion makes sure that
    // the rest of the test does not run on a deleted style.
    Own->Free();
    ASSERT_EQ(P->Style(), GlobalDBGridStyle());
    // Without row selection only the focused cell draws it, as its own rectangle.
    P->SetOptions(P->Options() - TDBGridOptions{dgRowSelect});
    P->SetFocus();
    P->FocusRects.clear();
    Repaint();
    ASSERT_EQ(P->FocusRects.size(), 1u);
    EXPECT_TRUE(RectIsEmpty(P->FocusRects[0].second)) << "no clip";
}

TEST_F(DBGridKxPaintTest, FooterCellInsetsAndTheFooterParamsEvent) {
    P->SetFooterRowCount(1);
    P->Columns()->GetColumn(0)->Footer()->SetValueType(fvtStaticText);
    P->Columns()->GetColumn(0)->Footer()->SetValue(u"total");
    // The footer's own value is "total", and the handler replaces it. Finding "changed" among the
    // recorded calls therefore proves that the event ran and that its text was used.
    P->OnGetFooterParams = [](TObject*, int, int, TColumnKx*, TFont*, TColor& Background, TAlignment&, TGridDrawState,
                              String& Text) {
        Text = u"changed";
        Background = clYellow;
    };
    const int Footer = P->FullRowCount() - 1;
    // The themed look fills a framed footer with its header element, which reaches over the cell's
    // lines; its text once took that rectangle and touched the right line.
    const struct {
        bool Themed, Footer3D;
        const char* What;
    } Cases[] = {{false, false, "flat"}, {false, true, "dghFooter3D"}, {true, true, "dghFooter3D, themed"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const bool Footer3D = Case.Footer3D;
        TStyleServicesScope Look(Case.Themed);
        P->SetOptionsKx(Footer3D ? P->OptionsKx() | TDBGridKxOptions{dghFooter3D}
                                 : P->OptionsKx() - TDBGridKxOptions{dghFooter3D});
        // Confirms that only the themed case takes the themed fill; otherwise it would repeat the
        // case before it unnoticed.
        ASSERT_EQ(P->FooterParams()->GetActualFillStyle() == cfstThemedKx, Case.Themed);
        Repaint();
        const TRect Cell = P->CellRect(1, Footer);
        TCanvas* C = P->Canvas();
        C->StartRecording();
        P->PaintCell(1, Footer, {}, Cell);
        const TCanvasCall* Written = nullptr;
        // The list is kept in a variable because Written points into it and is read after the
        // loop.
        const std::vector<TCanvasCall> Calls = C->StopRecording();
        for (const TCanvasCall& Call : Calls) {
            // The four numbers checked below are the left, top, right and bottom of the text
            // rectangle, so a call with fewer arguments cannot be the one looked for. If several
            // match, the last is used.
            if (Call.Text == u"changed" && Call.Args.size() >= 4) {
                Written = &Call;
            }
        }
        ASSERT_NE(Written, nullptr);
        // Inside the 3-D frame the text rectangle keeps one pixel off every side and the offsets
        // shrink from 2 to 1, so the text starts where it does without the frame.
        const int Inset = Footer3D ? 1 : 0;
        // Framed, this is 1 pixel of frame plus an offset of 1; flat, it is the offset of 2 alone.
        // Both give 2, while the right and bottom limits differ by the frame's pixel.
        EXPECT_EQ(Written->Args[0], Cell.Left + 2) << Utf8(Written->ToString());
        EXPECT_EQ(Written->Args[1], Cell.Top + 2);
        EXPECT_EQ(Written->Args[2], Cell.Right - Inset);
        EXPECT_EQ(Written->Args[3], Cell.Bottom - Inset);
        // In the themed look the header element fills the cell, so the event's yellow is not
        // looked for there.
        if (Case.Themed) {
            continue;
        }
        // The background comes from the event; the 3-D frame leaves its light edge at the top left.
        Repaint();
        EXPECT_EQ(Pixel(Cell.Left + 4, Cell.Bottom - 3), Rgb(clYellow));
    }
}

TEST_F(DBGridKxPaintTest, TreeElementCodes) {
    // The flags pick a code within a group: 0 to 3 for expanded nodes, 5 to 8 for collapsed ones,
    // from 10 on for leaves. A root alone is 3 expanded and 3 + 5 = 8 collapsed, but 14 as a leaf.
    // Below the first level the prior sibling makes no difference: a collapsed last node without
    // one is 6, as if it had one, since its line comes from the parent.
    const struct {
        int Level;
        bool Children, Expanded, Next, Prior;
        int Element;
        const char* What;
    } Cases[] = {
        {1, true, true, true, true, 0, "root, expanded, both siblings"},
        {1, true, true, false, true, 1, "root, expanded, prior only"},
        {1, true, true, true, false, 2, "root, expanded, next only"},
        {1, true, true, false, false, 3, "root, expanded, alone"},
        {1, true, false, true, true, 5, "root, collapsed, both"},
        {1, true, false, false, false, 8, "root, collapsed, alone"},
        {2, true, true, true, true, 0, "deeper, expanded, next"},
        {2, true, true, false, true, 1, "deeper, expanded, last"},
        {3, true, false, true, false, 5, "deeper, collapsed, next"},
        {3, true, false, false, false, 6, "deeper, collapsed, last"},
        {1, false, false, true, true, 10, "root leaf, both"},
        {1, false, false, false, true, 11, "root leaf, prior only"},
        {1, false, false, true, false, 12, "root leaf, next only"},
        {1, false, false, false, false, 14, "root leaf alone"},
        {2, false, false, true, false, 10, "leaf with a next sibling"},
        {2, false, false, false, true, 11, "last leaf"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(TreeNodeElementKx(Case.Level, Case.Children, Case.Expanded, Case.Next, Case.Prior, true),
                  Case.Element);
    }
    // Without lines the boxes stand alone and the branches leave their box filled.
    EXPECT_EQ(TreeNodeElementKx(1, true, true, true, true, false), 4);
    // Without lines the siblings no longer matter: any expanded node gives 4 and any collapsed one
    // 9.
    EXPECT_EQ(TreeNodeElementKx(2, true, false, false, true, false), 9);
    // A leaf has no box, so without lines there is nothing to draw and the result is -1.
    EXPECT_EQ(TreeNodeElementKx(1, false, false, true, true, false), -1);
    // A lone root keeps its box without lines too.
    EXPECT_EQ(TreeNodeElementKx(1, true, true, false, false, false), 4);
    EXPECT_EQ(TreeNodeElementKx(1, true, false, false, false, false), 9);
}

TEST_F(DBGridKxPaintTest, ANodeButtonClickExpandsItsNodeInTheTable) {
    TMemTableKx* Tree = MakeTreeTable();
    Tree->Open();
    // The numbers are the key and the parent's key. Rows 1 and 3 have parent 0 and become roots;
    // row 2 is the child of row 1.
    AppendTreeRow(Tree, 1, 0, u"a");
    AppendTreeRow(Tree, 2, 1, u"b");
    AppendTreeRow(Tree, 3, 0, u"c");
    // The key and parent fields are named before the tree is switched on, because the tree is
    // built from them.
    Tree->TreeList()->SetKeyFieldName(u"Id");
    Tree->TreeList()->SetRefParentFieldName(u"ParentId");
    Tree->TreeList()->SetActive(true);
    Tree->First();
    TDataSource* TreeSource = New<TDataSource>(nullptr);
    TreeSource->SetDataSet(Tree);
    P->SetDataSourceProp(TreeSource);
    Repaint();
    ASSERT_NE(P->IntMemTable(), nullptr);
    ASSERT_TRUE(P->IntMemTable()->ViewIsTree());
    EXPECT_EQ(P->DataRowCount(), 2) << "collapsed: the two roots";
    const TRect Cell = P->CellRect(1, P->TopDataOffset());
    // The node button of a root is near the left edge of the first data column; 9 pixels in and
    // half the row height down hits it.
    const TPoint Button{Cell.Left + 9, Cell.Top + Cell.Height() / 2};
    // With true as the last argument the call only reports whether the point is on the button. The
    // same point is used again below with false, which really expands the node.
    EXPECT_TRUE(P->TreeNodeButtonClick(Button.X, Button.Y, true));
    EXPECT_EQ(P->DataRowCount(), 2) << "a test changes nothing";
    EXPECT_FALSE(P->TreeNodeButtonClick(Cell.Left + 30, Button.Y, true)) << "right of the tree area";
    // The same height in the next column misses, because the tree is drawn in the first data
    // column only.
    EXPECT_FALSE(P->TreeNodeButtonClick(P->CellRect(2, P->TopDataOffset()).Left + 5, Button.Y, true));
    EXPECT_TRUE(P->TreeNodeButtonClick(Button.X, Button.Y, false));
    EXPECT_EQ(P->DataRowCount(), 3) << "the first root's child shows";
    // The grid goes back to the fixture's source before the tree's source and table are freed, so
    // it is not left pointing at deleted objects.
    P->SetDataSourceProp(Source);
    TreeSource->Free();
    Tree->Free();
}

TEST_F(DBGridKxPaintTest, EmptyDataTextOnlyOverAnOpenEmptyDatasetCentred) {
    TGridEmptyDataInfoKx* Info = P->EmptyDataInfo();
    Info->SetActive(true);
    EXPECT_FALSE(Info->Showing()) << "rows";
    // Each Delete removes the current record, so the loop ends when none is left. The table stays
    // open, which is the state the text is meant for.
    while (!Table->IsEmpty()) {
        Table->Delete();
    }
    EXPECT_TRUE(Info->Showing());
    TCanvas* C = P->Canvas();
    // The painting method is called directly, so the recording holds just the calls that draw the
    // text and its surroundings.
    C->StartRecording();
    Info->PaintEmptyDataInfo();
    const std::vector<TCanvasCall> Calls = C->StopRecording();
    const TCanvasCall* Text = nullptr;
    for (const TCanvasCall& Call : Calls) {
        // This is the default text, shown as long as SetText has not been given another one.
        if (Call.Text == u"Нет данных") {
            Text = &Call;
        }
    }
    ASSERT_NE(Text, nullptr);
    TRect R;
    Info->GetDrawRect(R);
    // Halving whole numbers can round the two centres differently, hence the tolerance of one
    // pixel.
    EXPECT_NEAR((R.Left + R.Right) / 2, P->ClientWidth() / 2, 1);
    EXPECT_NEAR((R.Top + R.Bottom) / 2, P->ClientHeight() / 2, 1);
    Table->Close();
    EXPECT_FALSE(Info->Showing()) << "a closed dataset shows nothing";
    Info->SetText(u"пусто");
    // The deleted records do not return when the table is opened again, so the text shows once
    // more, now with the words set while the table was closed.
    Table->Open();
    EXPECT_TRUE(Info->Showing());
    EXPECT_EQ(Utf8(Info->DisplayText()), "пусто");
    Info->SetActive(false);
    EXPECT_FALSE(Info->Showing());
}

// The text's rectangle is narrower than the text once its margins are taken off; the first and
// last letters were cut by a pixel. Every letter shows whole now: the painted ink is as wide as
// the same text written freely.
TEST_F(DBGridKxPaintTest, EmptyDataTextKeepsItsLettersWhole) {
    TGridEmptyDataInfoKx* Info = P->EmptyDataInfo();
    Info->SetActive(true);
    while (!Table->IsEmpty()) {
        Table->Delete();
    }
    Repaint();
    TRect R;
    Info->GetDrawRect(R);
    const int Y = (R.Top + R.Bottom) / 2;
    const TColor Back = Rgb(P->Color());
    // Looks at nine pixel rows around Y and returns the distance between the first and the last
    // column that differs from the background. If nothing differs, both ends stay at -1 and the
    // result is 0.
    auto InkSpan = [&](auto&& PixelAt, int From, int To) {
        int First = -1;
        int Last = -1;
        for (int X = From; X < To; ++X) {
            for (int DY = -4; DY <= 4; ++DY) {
                if (PixelAt(X, Y + DY) != Back && PixelAt(X, Y + DY) != Rgb(P->Color())) {
                    First = First < 0 ? X : First;
                    Last = X;
                }
            }
        }
        return Last - First;
    };
    // The frame around the text has a colour mixed from the font and the grid colour. The reader
    // below turns it into background, otherwise the span would measure the frame and not the
    // letters.
    const TColor Frame = Rgb(MixColors(Info->Font()->Color(), P->Color(), 192));
    // The scan starts and ends four pixels outside the rectangle, so letters that reach beyond it
    // are measured in full.
    const int Painted = InkSpan(
        [&](int X, int PY) {
            const TColor C = Pixel(X, PY);
            return C == Frame ? Back : C;
        },
        R.Left - 4, R.Right + 4);
    TOwnedPtr<TBitmap> Free(New<TBitmap>());
    // The bitmap is 40 pixels wider than the rectangle and the text starts at 20, so nothing can
    // be cut at either side. It is as tall as the client area, so the same Y can be used in both
    // images.
    Free->SetSize(R.Width() + 40, P->ClientHeight());
    TCanvas& C = *Free->Canvas();
    C.Brush()->SetColor(P->Color());
    C.FillRect(TRect{0, 0, Free->Width(), Free->Height()});
    C.Font()->Assign(Info->Font());
    C.TextOut(20, R.Top + 1, Info->DisplayText());
    const int Written = InkSpan([&](int X, int PY) { return C.Pixel(X, PY); }, 0, Free->Width());
    // The two texts start at different places, so only their widths are compared. A letter cut at
    // either end would make the painted span shorter.
    EXPECT_EQ(Painted, Written);
}

TEST_F(DBGridKxPaintTest, ExtendedVerticalLinesContinueToTheBottom) {
    const TRect Cell = P->CellRect(1, P->RowCount() - 1);
    // The pixel below the rows is read 20 pixels further down, so that point has to be inside the
    // client area.
    ASSERT_LT(Cell.Bottom + 20, P->ClientHeight()) << "room below the rows";
    const TColor Line = Rgb(P->GridLineParams()->ActualDataVertColor());
    // The column's line as the last row draws it.
    int X = Cell.Right - 2;
    // Tries the five columns from Right - 2 to Right + 2 instead of assuming where in the cell the
    // line lies. If none matches, the loop stops at Right + 3 and the assertion after it fails.
    while (X < Cell.Right + 3 && Pixel(X, Cell.Top + 3) != Line) {
        ++X;
    }
    ASSERT_EQ(Pixel(X, Cell.Top + 3), Line);
    const int Y = Cell.Bottom + 20;
    P->SetOptionsKx(P->OptionsKx() - TDBGridKxOptions{dghExtendVertLines});
    Repaint();
    EXPECT_EQ(Pixel(X, Y), Rgb(P->InternalColor()));
    // The style and the option are tied together: choosing solid lines for the empty space also
    // switches on dghExtendVertLines, which the next line checks.
    P->GridLineParams()->PutVertEmptySpaceStyle(dessSolidKx);
    ASSERT_TRUE(P->OptionsKx().Contains(dghExtendVertLines));
    Repaint();
    EXPECT_EQ(Pixel(X, Y), Line);
    EXPECT_EQ(Pixel(X, P->ClientHeight() - 1), Line) << "down to the bottom";
    // Five pixels left of the line the background is unchanged, so it is the line that continues
    // and not a fill of the whole column.
    EXPECT_EQ(Pixel(X - 5, Y), Rgb(P->InternalColor()));
}

TEST_F(DBGridKxPaintTest, NoInternalFillOverABackgroundPicture) {
    // Below lies under grid column 2, beneath the last row; Right lies beside the first data row,
    // past the last column. Both are in client pixels.
    const TRect Below{P->CellRect(2, 0).Left, 150, P->CellRect(2, 0).Right, 180};
    const TRect Right{250, P->CellRect(1, 1).Top, 290, P->CellRect(1, 1).Bottom};
    // Paints one empty area and counts its fills. A column or row of -1 means that the area has
    // none: (2, -1) is below column 2 and (-1, 1) is right of row 1.
    auto Fills = [&](int ACol, int ARow, const TRect& R) {
        TCanvas* C = P->Canvas();
        C->StartRecording();
        P->PaintEmptyArea(ACol, ARow, R);
        int Count = 0;
        for (const TCanvasCall& Call : C->StopRecording()) {
            Count += Call.Name == u"FillRect" ? 1 : 0;
        }
        return Count;
    };
    P->SetOptionsKx(P->OptionsKx() - TDBGridKxOptions{dghExtendVertLines});
    // These two checks come first as a control: the same calls do fill without a picture, so the
    // zeros further down are due to the picture.
    EXPECT_GT(Fills(2, -1, Below), 0);
    EXPECT_GT(Fills(-1, 1, Right), 0);
    TOwnedPtr<TBitmap> Picture(New<TBitmap>());
    Picture->SetSize(8, 8);
    P->BackgroundData()->Picture()->Assign(Picture.get());
    P->BackgroundData()->SetVisible(true);
    ASSERT_TRUE(P->IsBackgroundShowing());
    EXPECT_EQ(Fills(2, -1, Below), 0) << "below the rows";
    EXPECT_EQ(Fills(-1, 1, Right), 0) << "right of the columns";
    // A column colour of its own is still laid over the picture.
    P->SetOptionsKx(P->OptionsKx() | TDBGridKxOptions{dghExtendVertLines});
    // Index 1 is grid column 2, the column above the area Below, so its own colour has to show up
    // as a fill there.
    P->Columns()->GetColumn(1)->SetColor(clYellow);
    EXPECT_GT(Fills(2, -1, Below), 0);
}

TEST_F(DBGridKxPaintTest, WideSpaceRightOfTheColumns) {
    const int Row = P->TopDataOffset();
    const TRect Cell = P->CellRect(3, Row);
    const int X = Cell.Right + 20;
    ASSERT_LT(X, P->ClientWidth());
    const int Y = Cell.Top + 3;
    // A colour other than the default makes sure that the pixel comes from the grid's own setting.
    P->SetColor(clInfoBk);
    P->SetOptions(P->Options() | TDBGridOptions{dgRowSelect});
    P->SetFocus();
    // deshNonKx: the internal colour only.
    Repaint();
    EXPECT_EQ(Pixel(X, Y), Rgb(clInfoBk));
    // Grid-wide: the current row's selection runs to the right edge; the next row alternates.
    P->SetOddRowColor(clYellow);
    // The two colours differ from each other and from the grid colour, so each row's pixel shows
    // which rule painted it.
    P->SetEvenRowColor(clAqua);
    P->GridLineParams()->SetHorzEmptySpaceStyle(deshExtendGridWideSpaceKx);
    Repaint();
    // HighlightDataCellColor changes the colour passed to it, so it starts as the grid's normal
    // colour. The expected value is thus what the grid itself uses for a selected, focused row.
    TColor Selected = P->Color();
    P->HighlightDataCellColor(2, 0, String(), TGridDrawState{gdSelected, gdFocused, gdRowSelected}, Selected, nullptr);
    EXPECT_EQ(Pixel(X, Y), Rgb(Selected));
    EXPECT_EQ(Pixel(P->ClientWidth() - 2, Y), Rgb(Selected));
    EXPECT_EQ(Pixel(X, P->CellRect(3, Row + 1).Top + 3), Rgb(clAqua)) << "record 2 is even";
    EXPECT_EQ(Pixel(X, P->CellRect(3, Row + 2).Top + 3), Rgb(clYellow)) << "record 3 is odd";
}

TEST_F(DBGridKxPaintTest, ThemedRowSelectionRunsOnIntoTheWideSpace) {
    TStyleServicesScope Look(true);
    P->SetOptions(P->Options() | TDBGridOptions{dgRowSelect});
    P->GridLineParams()->SetHorzEmptySpaceStyle(deshExtendGridWideSpaceKx);
    P->SelectionDrawParams()->SetSelectionStyle(gsdsListViewThemedKx);
    P->SetFocus();
    Repaint();
    const int Row = P->Row();
    const TGridDrawState State{gdSelected, gdFocused, gdRowSelected};
    // Without this the grid could fall back to a plain selection colour, and the comparison with
    // the theme's fill would test something else.
    ASSERT_TRUE(P->UseThemedSelectionForState(3, Row, State));
    TThemedElementDetails Details;
    // The expected colour is read from the same theme element that the grid chooses for this
    // state, not written down as a fixed value.
    ASSERT_TRUE(P->SelectionElementDetails(P->SelectionDrawParams()->GetActualSelectionStyle(), State, Details));
    TColor Fill = clNone;
    ASSERT_TRUE(StyleServices()->GetElementColor(Details, ecFillColor, Fill));
    const TRect Cell = P->CellRect(3, Row);
    // Measured at half the height, away from the element's upper and lower edges, which may be
    // drawn in another colour.
    const int Y = Cell.Top + Cell.Height() / 2;
    EXPECT_EQ(Pixel(Cell.Right + 20, Y), Rgb(Fill)) << "right of the columns";
    // The next row is not selected.
    EXPECT_NE(Pixel(Cell.Right + 20, P->CellRect(3, Row + 1).Top + 3), Rgb(Fill));
}

// The base grid repaints the hot cell and the hot spot separately, so a cell may be asked twice;
// what counts is which cells are repainted.
std::set<std::tuple<int, int, int, int>> DistinctRects(const std::vector<TGridRect>& Rects) {
    // Tuples can be ordered and compared, so the set drops repeats and the order of the calls no
    // longer matters when two results are compared.
    std::set<std::tuple<int, int, int, int>> Out;
    for (const TGridRect& R : Rects) {
        Out.insert({R.Left, R.Top, R.Right, R.Bottom});
    }
    return Out;
}

TEST_F(DBGridKxPaintTest, HotTrackingRepaintsTheOldAndTheNewCellOrRow) {
    using Cells = std::set<std::tuple<int, int, int, int>>;
    const TRect A = P->CellRect(1, 1);
    const TRect B = P->CellRect(2, 1);
    const TRect Below = P->CellRect(2, 2);
    P->SetOptionsKx(P->OptionsKx() | TDBGridKxOptions{dghHotTrack});
    // Makes cell (1, 1) the hot one. The list is cleared after this, so only the move to (2, 1) is
    // measured.
    P->TrackHotCell(A.Left + 3, A.Top + 3);
    P->Invalidated.clear();
    P->TrackHotCell(B.Left + 3, B.Top + 3);
    EXPECT_EQ(DistinctRects(P->Invalidated), (Cells{{1, 1, 1, 1}, {2, 1, 2, 1}}));
    // With row highlight, a move to another row repaints both rows whole.
    P->SetOptionsKx(P->OptionsKx() | TDBGridKxOptions{dghRowHighlight});
    P->Invalidated.clear();
    P->TrackHotCell(Below.Left + 3, Below.Top + 3);
    // A whole row reaches from the indicator in column 0 to the last column. With four columns
    // Last is 3, and the range for row 1 is {0, 1, 3, 1}.
    const int Last = P->FullColCount() - 1;
    const Cells Moved = DistinctRects(P->Invalidated);
    // The two rows are looked up one by one because the set may also hold the ranges of the single
    // cells.
    EXPECT_TRUE(Moved.count({0, 1, Last, 1}) == 1) << "the old row";
    EXPECT_TRUE(Moved.count({0, 2, Last, 2}) == 1) << "the new row";
    // Within the row only the two cells.
    P->Invalidated.clear();
    // The mouse goes from column 2 to column 3 and stays in row 2. The highlighted row does not
    // change, so the row itself is not repainted.
    P->TrackHotCell(P->CellRect(3, 2).Left + 3, Below.Top + 3);
    EXPECT_EQ(DistinctRects(P->Invalidated), (Cells{{2, 2, 2, 2}, {3, 2, 3, 2}}));
    // Without dghHotTrack no row repaints.
    P->SetOptionsKx(P->OptionsKx() - TDBGridKxOptions{dghHotTrack});
    P->Invalidated.clear();
    // This moves to another row while dghRowHighlight is still set, so the missing row repaint is
    // due to dghHotTrack alone.
    P->TrackHotCell(A.Left + 3, A.Top + 3);
    EXPECT_EQ(DistinctRects(P->Invalidated).count({0, 1, Last, 1}), 0u);
}

} // namespace
} // namespace kx::test
