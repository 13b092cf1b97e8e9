// DBGridKxPaintBorders.cpp: which line each side of a cell gets. The area rule is a table (area x
// vertical or horizontal side -> the line setting that decides whether it is drawn and its
// colour), read against the grid's look parameters; the edges of the grid (the last column, the
// first contra column, the last row) and the frozen boundary are applied after it.
// The grouping rows' own line rules come last (AdjustGroupListBorder, DBGridKxGroupPaint.cpp).
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"

#include "gridbase/ToolCtrlsKx.h"

namespace kx {

namespace {

// Areas the rule table tells apart. Title, body and footer each have a separate member for the
// indicator column, while the filter row is one area across its whole width, indicator cell
// included.
enum class TPaintBorderAreaKx : Byte { TitleData, TitleIndicator, FilterRow, Indicator, Data, Footer, FooterIndicator };

// The setting a side follows.
enum class TPaintBorderLineKx : Byte {
    TitleVert,
    TitleHorz,
    IndicatorVert,
    IndicatorHorz,
    DataVert,
    DataHorz,
    FooterVert,
    FooterHorz
};

// Area and Vertical together form the key, Line is the answer. Left and right sides share one
// rule, as do top and bottom.
struct TPaintBorderRuleKx {
    TPaintBorderAreaKx Area;
    bool Vertical;
    TPaintBorderLineKx Line;
};

// Seven areas by two directions give 14 rows, each pair listed once. The footer's indicator cell
// is the mixed case: its vertical sides follow the title's vertical setting, but its horizontal
// sides follow the footer's.
constexpr TPaintBorderRuleKx PaintBorderRules[] = {
    {TPaintBorderAreaKx::TitleData, true, TPaintBorderLineKx::TitleVert},
    {TPaintBorderAreaKx::TitleData, false, TPaintBorderLineKx::TitleHorz},
    {TPaintBorderAreaKx::TitleIndicator, true, TPaintBorderLineKx::TitleVert},
    {TPaintBorderAreaKx::TitleIndicator, false, TPaintBorderLineKx::TitleHorz},
    {TPaintBorderAreaKx::FilterRow, true, TPaintBorderLineKx::TitleVert},
    {TPaintBorderAreaKx::FilterRow, false, TPaintBorderLineKx::TitleHorz},
    {TPaintBorderAreaKx::Indicator, true, TPaintBorderLineKx::IndicatorVert},
    {TPaintBorderAreaKx::Indicator, false, TPaintBorderLineKx::IndicatorHorz},
    {TPaintBorderAreaKx::Data, true, TPaintBorderLineKx::DataVert},
    {TPaintBorderAreaKx::Data, false, TPaintBorderLineKx::DataHorz},
    {TPaintBorderAreaKx::Footer, true, TPaintBorderLineKx::FooterVert},
    {TPaintBorderAreaKx::Footer, false, TPaintBorderLineKx::FooterHorz},
    {TPaintBorderAreaKx::FooterIndicator, true, TPaintBorderLineKx::TitleVert},
    {TPaintBorderAreaKx::FooterIndicator, false, TPaintBorderLineKx::FooterHorz},
};

// The vertical type is decided first and the indicator column only splits the result. A vertical
// type other than title, subtitle and footer falls into the default branch and gets body rules.
TPaintBorderAreaKx PaintBorderAreaOf(const TCellAreaTypeKx& Area) {
    const bool InIndicator = Area.HorzType == hctIndicatorKx;
    switch (Area.VertType) {
    case vctTitleKx:
        return InIndicator ? TPaintBorderAreaKx::TitleIndicator : TPaintBorderAreaKx::TitleData;
    case vctSubTitleKx:
        return TPaintBorderAreaKx::FilterRow;
    case vctFooterKx:
        return InIndicator ? TPaintBorderAreaKx::FooterIndicator : TPaintBorderAreaKx::Footer;
    default:
        return InIndicator ? TPaintBorderAreaKx::Indicator : TPaintBorderAreaKx::Data;
    }
}

TPaintBorderLineKx PaintBorderLineOf(TPaintBorderAreaKx Area, bool Vertical) {
    for (const TPaintBorderRuleKx& Rule : PaintBorderRules) {
        if (Rule.Area == Area && Rule.Vertical == Vertical) {
            return Rule.Line;
        }
    }
    // Fallback for a pair without a row in the table. A new area added to the enum but not to the
    // table would silently take the data lines here.
    return Vertical ? TPaintBorderLineKx::DataVert : TPaintBorderLineKx::DataHorz;
}

// A line drawn in Color unless Color is clNone.
void PaintBorderLineUnlessNone(bool On, TColor Color, bool& Draw, TColor& LineColor) {
    // LineColor is left alone when nothing is drawn, so the caller's earlier colour survives.
    Draw = On && Color != clNone;
    if (Draw) {
        LineColor = Color;
    }
}

} // namespace

// Settles one side of one cell in layers, each able to overwrite the one before: the table rule,
// the area exceptions, the grid edges, the grouping rows and finally the multi-title case. Color
// can hold a value while Draw is false, so a caller must test Draw before using it.
void TCustomDBGridKx::CellBorderParams(int ACol, int ARow, bool& Extend, TColor& Color, bool& Draw,
                                       TGridCellBorderTypeKx Side) {
    const bool Vertical = Side == cbtLeftKx || Side == cbtRightKx;
    Extend = true;
    // Indexes outside the full grid go to the base class before any width or area is looked up for
    // them.
    if (ACol < 0 || ARow < 0 || ACol >= FullColCount() || ARow >= FullRowCount()) {
        TCustomDBAxisGridKx::CellBorderParams(ACol, ARow, Extend, Color, Draw, Side);
        return;
    }
    // A column with no visible width gets no vertical lines, and Color is left unset. Its
    // horizontal sides still go through the rules below.
    if (Vertical && ColWidthWithoutLine(ACol) <= 0) {
        Draw = false;
        return;
    }
    TDBGridLineParamsKx* L = GridLineParams();
    const bool InFixed = ACol < GetFixedColCount() || ARow < GetFixedRowCount();
    // Each case of the switch overwrites Draw. The colour chosen here, dark for fixed cells and
    // bright for the rest, remains only when a line setting is off or its colour is clNone.
    Draw = FOptions.Contains(Vertical ? dgColLines : dgRowLines);
    Color = InFixed ? L->GetDarkColor() : L->GetBrightColor();
    int AreaCol = 0;
    int AreaRow = 0;
    const TCellAreaTypeKx Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
    const TPaintBorderAreaKx BorderArea = PaintBorderAreaOf(Area);
    switch (PaintBorderLineOf(BorderArea, Vertical)) {
    case TPaintBorderLineKx::TitleVert:
        // A fill style that includes the border suppresses the separate line. Color is assigned
        // all the same, which lets RefineBorderByArea turn Draw back on for the indicator column
        // without choosing a colour.
        Draw = FTitleParams->VertLines() && !FTitleParams->BorderInFillStyle();
        Color = FTitleParams->GetVertLineColor();
        break;
    case TPaintBorderLineKx::TitleHorz:
        Draw = FTitleParams->HorzLines() && !FTitleParams->BorderInFillStyle();
        Color = FTitleParams->GetHorzLineColor();
        break;
    case TPaintBorderLineKx::IndicatorVert:
        PaintBorderLineUnlessNone(FIndicatorParams->VertLines(), FIndicatorParams->GetVertLineColor(), Draw, Color);
        break;
    case TPaintBorderLineKx::IndicatorHorz:
        PaintBorderLineUnlessNone(FIndicatorParams->HorzLines(), FIndicatorParams->GetHorzLineColor(), Draw, Color);
        break;
    case TPaintBorderLineKx::DataVert:
        PaintBorderLineUnlessNone(L->DataVertLines(), L->ActualDataVertColor(), Draw, Color);
        break;
    case TPaintBorderLineKx::DataHorz:
        PaintBorderLineUnlessNone(L->DataHorzLines(), L->ActualDataHorzColor(), Draw, Color);
        break;
    case TPaintBorderLineKx::FooterVert:
        PaintBorderLineUnlessNone(FFooterParams->VertLines(), FFooterParams->GetVertLineColor(), Draw, Color);
        break;
    case TPaintBorderLineKx::FooterHorz:
        PaintBorderLineUnlessNone(FFooterParams->HorzLines(), FFooterParams->GetHorzLineColor(), Draw, Color);
        break;
    }
    // The order matters: on the bottom of the last footer row this call picks a footer colour, and
    // ApplyBorderEdges may then replace it with the grid's boundary colour.
    RefineBorderByArea(ACol, ARow, Area, AreaRow, Vertical, Side, Draw, Color);
    ApplyBorderEdges(ACol, ARow, Area, Vertical, Side, Draw, Color);
    // Grouping affects only data cells outside the indicator. The call isn't given Color, so a
    // line that stays on keeps the colour found above.
    if (Area.VertType == vctDataKx && Area.HorzType != hctIndicatorKx) {
        AdjustGroupListBorder(ACol, ARow, AreaCol, AreaRow, Vertical, Draw);
    }
    // The multi-title painter draws the lines between title cells itself.
    if (Vertical && Area.VertType == vctTitleKx && Area.HorzType == hctDataKx && FTitleParams->MultiTitle()) {
        Draw = false;
    }
}

// Handles three exceptions to the table: vertical sides of the indicator in title and footer, the
// frozen boundary, and horizontal sides of footer rows. Other sides leave with Draw and Color as
// they came.
void TCustomDBGridKx::RefineBorderByArea(int ACol, int ARow, const TCellAreaTypeKx& Area, int AreaRow, bool Vertical,
                                         TGridCellBorderTypeKx Side, bool& Draw, TColor& Color) {
    TDBGridLineParamsKx* L = GridLineParams();
    const bool IndicatorCol = Area.HorzType == hctIndicatorKx;
    if (Vertical && IndicatorCol && (Area.VertType == vctTitleKx || Area.VertType == vctFooterKx)) {
        // The indicator's own line continues through the title when it is the darker one.
        const TColor IndVert = FIndicatorParams->GetVertLineColor();
        if (IndVert != clNone &&
            ColorLuminance(FIndicatorParams->GetHorzLineColor()) < ColorLuminance(FTitleParams->GetVertLineColor())) {
            Draw = true;
            Color = IndVert;
        }
        if (FTitleParams->BorderInFillStyle()) {
            Draw = true;
        }
        return;
    }
    // With three fixed columns this matches column 2. The line is drawn even when the data's
    // vertical lines are switched off.
    if (Area.VertType == vctDataKx && Vertical && FFrozenCols > 0 && ACol == GetFixedColCount() - 1) {
        // The frozen boundary.
        Draw = true;
        Color = L->GetDarkColor();
        return;
    }
    // Past this point only top and bottom sides of footer rows remain.
    if (Area.VertType != vctFooterKx || Vertical) {
        return;
    }
    const bool FirstFooterTop = Side == cbtTopKx && AreaRow == 0;
    const bool LastBottom = Side == cbtBottomKx && ARow == FullRowCount() - 1;
    if (IndicatorCol && FIndicatorParams->HorzLines()) {
        // The line above the first footer row depends on the row lines or grid boundaries, the one
        // under the last row on the footer's own setting, and those between are drawn
        // unconditionally.
        Draw = FirstFooterTop ? (FOptions.Contains(dgRowLines) || L->GridBoundaries())
                              : (LastBottom ? FFooterParams->HorzLines() : true);
        Color = FIndicatorParams->GetHorzLineColor();
        if (FirstFooterTop || LastBottom) {
            Color = DarkerColor(Color, FIndicatorParams->GetVertLineColor());
        }
        return;
    }
    if (FirstFooterTop) {
        Draw = FOptions.Contains(dgRowLines) || L->GridBoundaries();
        Color = FFooterParams->GetHorzLineColor();
    }
    // Inner footer lines keep the table's result. clNone is a marker and not a real colour, so it
    // is kept out of the comparison.
    if ((FirstFooterTop || LastBottom) && FFooterParams->GetVertLineColor() != clNone) {
        Color = DarkerColor(Color, FFooterParams->GetVertLineColor());
    }
}

// An explicit boundary colour wins. Otherwise, two data colours left at clDefault give the dark
// line colour, and if either is set, the darker of the two actual colours is used.
TColor TCustomDBGridKx::DataBoundaryLineColor() {
    TDBGridLineParamsKx* L = GridLineParams();
    if (L->DataBoundaryColor() != clDefault) {
        return L->DataBoundaryColor();
    }
    if (L->DataHorzColor() == clDefault && L->DataVertColor() == clDefault) {
        return L->GetDarkColor();
    }
    return DarkerColor(L->ActualDataVertColor(), L->ActualDataHorzColor());
}

// Scans from the right past columns without width: widths 40, 60, 0 give column 1. The result is
// -1 when no column is visible, so a caller using it as an index must handle that.
int TCustomDBGridKx::LastShownColumn() {
    for (int Col = FullColCount() - 1; Col >= 0; --Col) {
        if (ColWidthWithoutLine(Col) > 0) {
            return Col;
        }
    }
    return -1;
}

// Overrides the result on the outer edges of the grid and on the left of the first contra column;
// other sides pass through unchanged.
void TCustomDBGridKx::ApplyBorderEdges(int ACol, int ARow, const TCellAreaTypeKx& Area, bool Vertical,
                                       TGridCellBorderTypeKx Side, bool& Draw, TColor& Color) {
    TDBGridLineParamsKx* L = GridLineParams();
    // Works both ways: clNone switches off a line that an earlier step had switched on.
    auto Set = [&](TColor Value) {
        Draw = Value != clNone;
        if (Draw) {
            Color = Value;
        }
    };
    if (!Vertical) {
        // The boundary colour applies only when nothing is continued below the rows (dessNonKx);
        // with another style the last row keeps its ordinary line.
        if (ARow == FullRowCount() - 1 && L->GridBoundaries() && L->VertEmptySpaceStyle() == dessNonKx) {
            Set(Area.HorzType == hctIndicatorKx ? L->GetDarkColor() : DataBoundaryLineColor());
        }
        return;
    }
    const bool LeftOfContra = Side == cbtLeftKx && ContraColCount() > 0 && ACol == FixedRolColCount();
    const bool LastColumn = Side == cbtRightKx && ACol == LastShownColumn();
    if (!LeftOfContra && !LastColumn) {
        return;
    }
    const bool Boundaries = L->GridBoundaries();
    // clNone gives way to the other colour, and two clNone values give clNone, which Set then
    // turns into no line.
    auto Darker = [](TColor A, TColor B) {
        const TColor D = A == clNone ? B : (B == clNone ? A : DarkerColor(A, B));
        return D;
    };
    switch (Area.VertType) {
    case vctTitleKx:
    case vctSubTitleKx:
        // With auto-fitted widths the title's own vertical setting isn't enough to bring in this
        // colour. Two clNone colours fall back to the dark line colour, so the edge is still
        // drawn.
        if (Boundaries || (!FAutoFitColWidths && FTitleParams->VertLines()) ||
            (LeftOfContra && FOptions.Contains(dgColLines))) {
            const TColor D = Darker(FTitleParams->GetVertLineColor(), FTitleParams->GetHorzLineColor());
            Set(D == clNone ? L->GetDarkColor() : D);
        }
        return;
    case vctFooterKx:
        if (Boundaries || (!FAutoFitColWidths && FFooterParams->HorzLines() && LastColumn) || LeftOfContra) {
            Set(Darker(FFooterParams->GetVertLineColor(), FFooterParams->GetHorzLineColor()));
        }
        return;
    case vctDataKx:
        // Without grid boundaries the last data column keeps the line the table gave it.
        if (Boundaries || LeftOfContra) {
            Set(DataBoundaryLineColor());
        }
        return;
    default:
        if (Boundaries && FOptions.Contains(dgRowLines)) {
            // The lower luminance is the darker colour. The horizontal colour takes over the edge
            // when it is darker, or when column lines are off.
            const bool HorzDarker = ColorLuminance(L->ActualDataHorzColor()) < ColorLuminance(L->ActualDataVertColor());
            if (HorzDarker || !FOptions.Contains(dgColLines)) {
                Set(L->ActualDataHorzColor());
            }
        }
        return;
    }
}

} // namespace kx
