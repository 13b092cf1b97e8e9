// DBGridKxPaintEmpty.cpp: the space past the last row and the last column, as the line
// parameters' empty-space styles ask: column lines and colours continued down, titles, filter row,
// footers and data rows continued right; the text over an empty dataset; the background
// picture's bounds.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"

#include "axisgrid/DBSumListKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Themes.h"

namespace kx {

namespace {

// A vertical line of the area below the rows, plain or fading into Internal.
void PaintEmptyVertLine(TCanvas& C, int X, const TRect& Area, TColor Color, TColor Internal, bool Gradient) {
    // The gradient line is a rectangle one pixel wide. LineTo leaves out its end point, so both
    // forms cover the rows from Top to Bottom - 1.
    if (Gradient) {
        FillGradientRect(C, TRect{X, Area.Top, X + 1, Area.Bottom}, Color, Internal);
        return;
    }
    C.Pen()->SetColor(Color);
    C.MoveTo(X, Area.Top);
    C.LineTo(X, Area.Bottom);
}

} // namespace

// ---- the empty areas

void TCustomDBGridKx::PaintEmptyArea(int ACol, int ARow, const TRect& ARect) {
    // A negative index marks the direction that has run out: ARow below zero is the space under
    // column ACol, ACol below zero the space right of row ARow. With both negative it is the
    // corner, which the base class paints.
    if (ACol < 0 && ARow < 0) {
        TCustomDBAxisGridKx::PaintEmptyArea(ACol, ARow, ARect);
        return;
    }
    TCanvas& C = *Canvas();
    // Brush and pen styles are set here once, because the painters below mostly change only
    // colours and rely on a solid brush and a one-pixel solid pen.
    C.Brush()->SetStyle(bsSolid);
    C.Pen()->SetWidth(1);
    C.Pen()->SetStyle(psSolid);
    if (ARow < 0) {
        PaintBelowRowsArea(ACol, ARect);
        return;
    }
    PaintRightOfColumnsArea(ARow, ARect);
}

// Continues one column downwards. Lines come first and each takes its pixel off R, so the fill at
// the end can't cover them. The model for the lines is the last row above the footers: 12 rows in
// all with 2 footer rows give row 9.
void TCustomDBGridKx::PaintBelowRowsArea(int ACol, const TRect& ARect) {
    TCanvas& C = *Canvas();
    const TColor Internal = InternalColor();
    const bool Gradient = GridLineParams()->VertEmptySpaceStyle() == dessGradiendKx;
    TRect R = ARect;
    TColor Fill = Internal;
    if (TCustomGridKx::Options().Contains(goExtendVertLinesKx)) {
        // The lines of the last body row decide whether the column's lines go on.
        const int LastBodyRow = std::max(0, FullRowCount() - FullFooterRowCount() - 1);
        bool Extend = false;
        bool Draw = false;
        TColor Line = clNone;
        CellBorderParams(ACol, LastBodyRow, Extend, Line, Draw, cbtRightKx);
        // The width test keeps a line from being drawn in an area with no room for it. For R from
        // 100 to 160 the line goes at x 159 and the fill then stops before it.
        if (Draw && R.Right > R.Left) {
            PaintEmptyVertLine(C, R.Right - 1, R, StyleServices()->GetSystemColor(Line), Internal, Gradient);
            --R.Right;
        }
        // Only the first contra column gets a left line here, matching the edge that
        // ApplyBorderEdges sets between the scrolling and the contra columns. Draw and Line are
        // reused, as the call sets them afresh.
        if (ContraColCount() > 0 && ACol == FixedRolColCount()) {
            CellBorderParams(ACol, LastBodyRow, Extend, Line, Draw, cbtLeftKx);
            if (Draw && R.Right > R.Left) {
                PaintEmptyVertLine(C, R.Left, R, StyleServices()->GetSystemColor(Line), Internal, Gradient);
                ++R.Left;
            }
        }
        int AreaCol = 0;
        int AreaRow = 0;
        const TCellAreaTypeKx Area = GetCellAreaType(ACol, LastBodyRow, AreaCol, AreaRow);
        // The bound check protects the lookup in the column collection. A column that has the
        // grid's own colour doesn't count as coloured and leaves Fill at Internal, which the
        // background test below depends on.
        if (Area.HorzType == hctDataKx && AreaCol < Columns()->Count()) {
            const TColor ColumnColor = StyledColumnColor(Columns()->GetColumn(AreaCol));
            if (ColumnColor != Color()) {
                Fill = ColumnColor;
            }
        }
    }
    // A plain column leaves the background picture visible, with its lines already drawn on top. A
    // column with a colour of its own is still filled over the picture.
    if (IsBackgroundShowing() && Fill == Internal) {
        return;
    }
    if (Gradient) {
        FillGradientRect(C, R, Fill, Internal);
        return;
    }
    C.Brush()->SetColor(Fill);
    C.FillRect(R);
}

// Continues one row to the right, taking the last visible column as the model for area and lines.
// Title rows are continued under any style except deshNonKx; filter, footer and data rows only
// under deshExtendGridWideSpaceKx.
void TCustomDBGridKx::PaintRightOfColumnsArea(int ARow, const TRect& ARect) {
    TCanvas& C = *Canvas();
    const TDBGridHorzEmptySpaceStyleKx Wide = GridLineParams()->HorzEmptySpaceStyle();
    // LastShownColumn gives -1 when all columns are hidden; column 0 then serves for the area
    // lookup.
    const int LastCol = std::max(0, LastShownColumn());
    int AreaCol = 0;
    int AreaRow = 0;
    const TCellAreaTypeKx Area = GetCellAreaType(LastCol, ARow, AreaCol, AreaRow);
    const bool TitleWide = Wide != deshNonKx;
    const bool GridWide = Wide == deshExtendGridWideSpaceKx;
    TRect R = ARect;
    // The area's own bottom line, as the last cell of the row has it.
    auto Borders = [&] { DrawWideSpaceBottomLine(LastCol, ARow, R); };
    // R is captured by reference, so this must run after Borders: only then does the background
    // stop above the bottom line instead of painting over it.
    auto FixedFill = [&](TColor FillColor, TGridCellFillStyleKx FillStyle, bool The3D, TColor HorzLine,
                         TColor VertLine) {
        TDBGridDrawFixedStateKx State;
        State.FillColor = FillColor;
        State.FillStyle = FillStyle;
        State.The3DRect = The3D;
        State.HorzLineColor = HorzLine;
        State.VertLineColor = VertLine;
        State.DrawByThemesOverLines = FillStyle == cfstThemedKx && FStyle->ThemeTitleFillElement() == gtfeSplitButtonKx;
        TRect Inside;
        FStyle->DrawFixedCellBackground(this, C, R, true, Inside, TGridDrawState{gdFixed}, State);
    };
    if (Area.VertType == vctTitleKx && TitleWide) {
        Borders();
        FixedFill(FTitleParams->Color(), FTitleParams->GetActualFillStyle(), FOptionsKx.Contains(dghFixed3D),
                  FTitleParams->GetHorzLineColor(), FTitleParams->GetVertLineColor());
        return;
    }
    if (GridWide && Area.VertType == vctSubTitleKx) {
        Borders();
        C.Brush()->SetColor(FStyle->GetSubtitleRowColor(this));
        C.FillRect(R);
        return;
    }
    if (GridWide && Area.VertType == vctFooterKx) {
        // Only the first footer row needs its top line continued. It goes at R.Top - 1, the last
        // pixel row of the area above, so R doesn't have to shrink for it.
        if (AreaRow == 0) {
            bool Extend = false;
            bool Draw = false;
            TColor Line = clNone;
            CellBorderParams(LastCol, ARow, Extend, Line, Draw, cbtTopKx);
            if (Draw) {
                C.Pen()->SetColor(StyleServices()->GetSystemColor(Line));
                C.MoveTo(R.Left, R.Top - 1);
                C.LineTo(R.Right, R.Top - 1);
            }
        }
        Borders();
        FixedFill(FFooterParams->GetColor(), FFooterParams->GetActualFillStyle(), FOptionsKx.Contains(dghFooter3D),
                  FFooterParams->GetHorzLineColor(), FFooterParams->GetVertLineColor());
        return;
    }
    // Borders isn't called here because PaintDataRowWideSpace draws the bottom line itself;
    // calling both would take two pixels off the row.
    if (GridWide && Area.VertType == vctDataKx) {
        PaintDataRowWideSpace(ARow, AreaRow, R);
        return;
    }
    // Rows whose style doesn't continue them get the base class's empty area, unless a background
    // picture is showing, which is then left untouched.
    if (!IsBackgroundShowing()) {
        TCustomDBAxisGridKx::PaintEmptyArea(-1, ARow, ARect);
    }
}

// The row's bottom line continued through the wide space, as its last cell has it; R loses it.
void TCustomDBGridKx::DrawWideSpaceBottomLine(int LastCol, int ARow, TRect& R) {
    bool Extend = false;
    bool Draw = false;
    TColor Line = clNone;
    // The last cell's bottom side is asked for, so edge and footer exceptions carry over into the
    // wide space.
    CellBorderParams(LastCol, ARow, Extend, Line, Draw, cbtBottomKx);
    if (Draw) {
        TCanvas& C = *Canvas();
        C.Pen()->SetColor(StyleServices()->GetSystemColor(Line));
        C.MoveTo(R.Left, R.Bottom - 1);
        C.LineTo(R.Right, R.Bottom - 1);
        // With Bottom at 40 the line lies at 39, and a later fill of R ends just above it.
        --R.Bottom;
    }
}

// Paints the space beside one data row so that it looks like part of the row, with its bottom
// line, odd or even colour and row selection. The work sits in a lambda because it must run inside
// InstantReadRow when the row has a record.
void TCustomDBGridKx::PaintDataRowWideSpace(int ARow, int AreaRow, const TRect& ARect) {
    TCanvas& C = *Canvas();
    TRect R = ARect;
    const int LastCol = std::max(0, LastShownColumn());
    // False for a closed data link and for grid rows past the last record read; such rows get
    // neither striping nor selection.
    const bool HasRecord = DataLink()->Active() && AreaRow < InstantReadRecordCount();
    auto Paint = [&] {
        DrawWideSpaceBottomLine(LastCol, ARow, R);
        TColor Fill = Color();
        TDBGridKxSumList* Sums = SumList();
        // Striping needs two different colours and a usable record number, either from the dataset
        // or from the sum list. Without one the plain grid colour stays.
        if (HasRecord && OddRowColor() != EvenRowColor() &&
            (DataLink()->DataSet()->IsSequenced() || (Sums != nullptr && Sums->IsSequenced()))) {
            const int RecNo = Sums != nullptr ? Sums->RecNo() : DataLink()->DataSet()->RecNo();
            // Record 7 leaves remainder 1 and takes the odd colour, record 8 the even one.
            Fill = RecNo % 2 == 1 ? OddRowColor() : EvenRowColor();
        }
        const bool Current = ARow == Row();
        const bool Shown = Focused() || FOptions.Contains(dgAlwaysShowSelection);
        // The selection reaches into the wide space only for the current row in row-select mode,
        // and only while the grid has focus or is set to show its selection permanently.
        if (HasRecord && Current && FOptions.Contains(dgRowSelect) && Shown) {
            TGridDrawState State{gdSelected, gdRowSelected};
            if (Focused()) {
                State.Include(gdFocused);
            }
            if (UseThemedSelectionForState(LastCol, ARow, State)) {
                // The band starts left of the area so that it joins the row's last cell.
                TThemedElementDetails Details;
                // When no themed element fits the state, control drops through to the plain
                // highlight below instead of leaving the row unpainted.
                if (SelectionElementDetails(SelectionDrawParams()->GetActualSelectionStyle(), State, Details)) {
                    // The row colour goes down first because the themed element is drawn over it.
                    C.Brush()->SetColor(Fill);
                    C.FillRect(R);
                    StyleServices()->DrawElement(C.Handle(), Details, TRect{R.Left - 10, R.Top, R.Right, R.Bottom}, &R);
                    return;
                }
            }
            HighlightDataCellColor(RawToDataColumn(LastCol), AreaRow, String(), State, Fill, nullptr);
        }
        C.Brush()->SetColor(Fill);
        C.FillRect(R);
    };
    if (HasRecord) {
        // Paint asks for RecNo, which has to belong to this row and not to the current record,
        // hence the detour through InstantReadRow. HasRecord keeps AreaRow below the number of
        // records read.
        InstantReadRow(AreaRow, Paint);
        return;
    }
    Paint();
}

// ---- the empty-data text

String TGridEmptyDataInfoKx::DisplayText() const {
    // An empty FText falls back to the built-in text. Measuring and drawing both take the string
    // from here, so the rectangle always fits what is drawn.
    return !FText.empty() ? FText : String(u"Нет данных");
}

// The text is shown only over an open dataset without records. A closed or unassigned dataset
// gives false, and the null tests come before the calls that need the pointers.
bool TGridEmptyDataInfoKx::Showing() const {
    if (!FActive || DisplayText().empty() || FGrid == nullptr) {
        return false;
    }
    const TDataSource* Source = FGrid->DataSource();
    const TDataSet* DS = Source != nullptr ? Source->DataSet() : nullptr;
    return DS != nullptr && DS->Active() && DS->IsEmpty();
}

// Centres the text in the client area. A 400 by 300 client with text of 80 by 16 gives height 18,
// left 160 and top 141, so the rectangle runs from (160, 141) to (240, 159).
void TGridEmptyDataInfoKx::GetDrawRect(TRect& ADrawRect) {
    TCanvas& C = *FGrid->Canvas();
    // The font must be set before measuring, as the extent is taken with the canvas's current
    // font.
    C.Font()->Assign(FFont.get());
    const TSize Size = C.TextExtent(DisplayText());
    const int Height = Size.cy + 2;
    const int Left = FGrid->ClientWidth() / 2 - Size.cx / 2;
    const int Top = FGrid->ClientHeight() / 2 - Height / 2;
    ADrawRect = TRect{Left, Top, Left + Size.cx, Top + Height};
}

void TGridEmptyDataInfoKx::PaintEmptyDataInfo() {
    TRect R;
    GetDrawRect(R);
    // Adds a five-pixel margin: the 160 to 240 of the example above becomes 155 to 245, and the
    // text rectangle 161 to 239, 78 pixels for a text of 80.
    InflateRect(R, 5, 5);
    TCanvas& C = *FGrid->Canvas();
    C.Font()->Assign(FFont.get());
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(FGrid->Color());
    C.FillRect(R);
    String Text = DisplayText();
    // The margins leave less room than the text's own width; centred unclipped it keeps every
    // letter whole inside the filled rectangle.
    TRect TextRect{R.Left + 6, R.Top, R.Right - 6, R.Bottom};
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in the
    // text as a plain character.
    DrawText(C.Handle(), Text, -1, TextRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    if (FGrid->OptionsKx().Contains(dghExtendVertLines)) {
        C.Brush()->SetColor(MixColors(FFont->Color(), FGrid->Color(), 192));
        TRect Frame = R;
        // The frame is one pixel larger on each side, so it surrounds the filled rectangle instead
        // of covering its edge.
        InflateRect(Frame, 1, 1);
        C.FrameRect(Frame);
    }
}

// ---- the background picture

const TClassRef& TDBGridBackgroundDataKx::StaticClass() {
    using B = TDBGridBackgroundDataKx;
    // Built once, on the first call, on top of the base class's description. The declared defaults
    // of false must stay in step with the initial values of the fields.
    static const TClassRef Ref = TClassBuilder<B>(u"TDBGridBackgroundDataKx", &TGridBackgroundDataKx::StaticClass())
                                     .BoolProp(u"ExcludeFooter", &B::ExcludeFooter, &B::SetExcludeFooter)
                                     .Default(false)
                                     .BoolProp(u"ExcludeIndicator", &B::ExcludeIndicator, &B::SetExcludeIndicator)
                                     .Default(false)
                                     .BoolProp(u"ExcludeTitle", &B::ExcludeTitle, &B::SetExcludeTitle)
                                     .Default(false)
                                     .Build();
    return Ref;
}

// Setting the value it already has ends early, so BackgroundChanged is called only for a real
// change. The two setters below follow the same rule.
void TDBGridBackgroundDataKx::SetExcludeIndicator(bool Value) {
    if (Value == FExcludeIndicator) {
        return;
    }
    FExcludeIndicator = Value;
    BackgroundChanged(this);
}

void TDBGridBackgroundDataKx::SetExcludeTitle(bool Value) {
    if (Value == FExcludeTitle) {
        return;
    }
    FExcludeTitle = Value;
    BackgroundChanged(this);
}

void TDBGridBackgroundDataKx::SetExcludeFooter(bool Value) {
    if (Value == FExcludeFooter) {
        return;
    }
    FExcludeFooter = Value;
    BackgroundChanged(this);
}

// Starts from the inherited bounds and cuts off the excluded parts. Each switch touches a
// different side, so they combine freely and their order doesn't matter.
TRect TDBGridBackgroundDataKx::BoundRect() const {
    TRect R = TGridBackgroundDataKx::BoundRect();
    auto* DBGrid = dynamic_cast<TCustomDBGridKx*>(Grid()->GridControl());
    // The exclusions need this grid's axes and title rows; for another kind of grid the inherited
    // bounds stand.
    if (DBGrid == nullptr) {
        return R;
    }
    const TGridAxisDataKx& Horz = *DBGrid->HorzAxis();
    const TGridAxisDataKx& Vert = *DBGrid->VertAxis();
    if (FExcludeFooter) {
        // The bottom is set outright to where the contra rows begin, while the other two switches
        // shift the inherited edge.
        R.Bottom = Vert.ContraStart();
    }
    if (FExcludeIndicator) {
        // Frozen columns are taken out of the fixed span, so the picture still runs behind them. A
        // fixed boundary at 150, client start 0 and frozen length 120 move the left edge by 30.
        R.Left += Horz.FixedBoundary() - Horz.GridClientStart() - Horz.FrozenLen();
    }
    if (FExcludeTitle) {
        R.Top += static_cast<int>(DBGrid->SumRowHeights(0, DBGrid->TitleRowCount()));
    }
    return R;
}

// The type created here is what BackgroundData() relies on; an override has to return this class
// or one derived from it.
TGridBackgroundDataKx* TCustomDBGridKx::NewBackgroundData() {
    return New<TDBGridBackgroundDataKx>(static_cast<IGridAppearanceOwnerKx*>(this));
}

TDBGridBackgroundDataKx* TCustomDBGridKx::BackgroundData() const {
    // The cast is unchecked and holds only because NewBackgroundData creates the derived type.
    return static_cast<TDBGridBackgroundDataKx*>(TCustomDBAxisGridKx::BackgroundData());
}

void TCustomDBGridKx::SetBackgroundData(const TDBGridBackgroundDataKx* Value) {
    // The settings are assigned into the grid's existing object; the pointer passed in isn't
    // stored here.
    BackgroundData()->Assign(Value);
}

} // namespace kx
