// DBGridKxStyleFixed.cpp: the style's fixed-cell painter: title, footer, filter-row and indicator
// backgrounds in each fill style, their 3-D edges and the lines drawn inside the fill when the
// borders belong to it (BorderInFillStyle).
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxStyle.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Themes.h"

namespace kx {

namespace {

// Bottom is an exclusive end: StyleFixedSplitLine passes the same Y as one piece's end and the
// next piece's start, so the pieces meet without overlapping.
void StyleFixedVertLine(TCanvas& Canvas, int X, int Top, int Bottom, TColor Color) {
    Canvas.Pen()->SetColor(Color);
    Canvas.MoveTo(X, Top);
    Canvas.LineTo(X, Bottom);
}

// A vertical edge drawn as two 2-pixel ends in EndColor and the middle in MiddleColor.
void StyleFixedSplitLine(TCanvas& Canvas, int X, const TRect& R, TColor EndColor, TColor MiddleColor) {
    // With R.Top 0 and R.Bottom 20, rows 0-1 and 18-19 take EndColor and rows 2-17 take
    // MiddleColor.
    StyleFixedVertLine(Canvas, X, R.Top, R.Top + 2, EndColor);
    StyleFixedVertLine(Canvas, X, R.Top + 2, R.Bottom - 2, MiddleColor);
    StyleFixedVertLine(Canvas, X, R.Bottom - 2, R.Bottom, EndColor);
}

} // namespace

void TDBGridKxStyle::DrawCustomStyleCellBackground(TCustomDBGridKx* Grid, TCanvas& Canvas, const TRect& ARect,
                                                   TGridCellFillStyleKx FillStyle, TColor AColor, TGridDrawState AState,
                                                   int ACol, int ARow, bool CellPressed, const TRect& ClipRect) {
    // Without a custom platform style (never active here) a plain fill.
    Canvas.Brush()->SetColor(AColor);
    Canvas.FillRect(ARect);
}

// Combines the cell's own state from ATitleState with the title-wide fill style and line colours,
// then leaves the painting to DrawFixedCellBackground. InsideRect comes back as the area left for
// the caption.
void TDBGridKxStyle::DrawTitleCellBackground(TCustomDBGridKx* Grid, TColumnKx* Column, TCanvas& Canvas,
                                             const TRect& ARect, bool FillInside, TRect& InsideRect,
                                             TGridDrawState AState, TDBGridDrawTitleCellParamsKx& ATitleState,
                                             const TRect& ClipRect) {
    TDBGridTitleParamsKx* Title = Grid->TitleParams();
    TDBGridDrawFixedStateKx State;
    State.Pressed = ATitleState.Down;
    State.Selected = ATitleState.CellMultiSelected;
    State.HotTrack = AState.Contains(gdHotTrack);
    State.The3DRect = ATitleState.Draw3DBorder;
    State.FillStyle = Title->GetActualFillStyle();
    State.FillColor = ATitleState.Color;
    State.StartGradientColor = ATitleState.SecondColor;
    State.EndGradientColor = clDefault;
    State.DrawByThemesOverLines = ATitleState.DrawByThemesOverLines;
    State.FontColor = ATitleState.Font != nullptr ? ATitleState.Font->Color() : clWindowText;
    State.HorzBorderInFillStyle = ATitleState.HorzBorderInFillStyle;
    State.VertBorderInFillStyle = ATitleState.VertBorderInFillStyle;
    State.HorzLineColor = Title->GetHorzLineColor();
    State.VertLineColor = Title->GetVertLineColor();
    State.ClipRect = ClipRect;
    DrawFixedCellBackground(Grid, Canvas, ARect, FillInside, InsideRect, AState, State);
}

// InsideRect starts as the whole cell and shrinks as lines and edges take their pixels, so the
// order of the steps decides what the later ones may cover. The themed style is painted by one
// call and returns early. For the other styles FillInside chooses between filling the interior and
// painting just the border columns.
void TDBGridKxStyle::DrawFixedCellBackground(TCustomDBGridKx* Grid, TCanvas& Canvas, const TRect& ARect,
                                             bool FillInside, TRect& InsideRect, TGridDrawState AState,
                                             TDBGridDrawFixedStateKx& S) {
    InsideRect = ARect;
    HRGN SavedClip = nullptr;
    // An empty ClipRect means no extra clipping, and the canvas region is then left alone.
    const bool Clipped = !IsRectEmpty(S.ClipRect);
    if (Clipped) {
        SavedClip = IntersectCanvasClipRect(Canvas, S.ClipRect);
    }
    // The themed branch and the FillInside branch both return early, so the clip region is
    // restored by scope exit rather than at the end.
    const TScopeExit RestoreClip([&] {
        if (Clipped) {
            RestoreCanvasClipRegion(Canvas, SavedClip);
        }
    });
    const bool BorderInFill = S.HorzBorderInFillStyle || S.VertBorderInFillStyle;
    Canvas.Brush()->SetColor(S.FillColor);

    if (S.FillStyle == cfstThemedKx) {
        TRect ElementRect = ARect;
        const TRect* Clip = nullptr;
        // If a border lies outside the fill and the theme may not paint over the lines, the
        // element rectangle is adjusted for that border and ARect is passed along as the clip.
        if (!(S.HorzBorderInFillStyle && S.VertBorderInFillStyle) && !S.DrawByThemesOverLines) {
            GetThemeTitleFillRect(ElementRect, !S.VertBorderInFillStyle, !S.HorzBorderInFillStyle);
            Clip = &ARect;
        }
        Grid->FillCellBackground(cfstThemedKx, ElementRect, S.Pressed, S.Selected, Clip, S.StartGradientColor);
        // A 100 by 20 cell at the origin reports 2,1,98,19, or a bottom of 18 when the horizontal
        // border belongs to the fill.
        InsideRect.Left += 2;
        InsideRect.Right -= 2;
        InsideRect.Top += 1;
        InsideRect.Bottom -= S.HorzBorderInFillStyle ? 2 : 1;
        return;
    }

    const bool FlatOrGradient = Grid->Flat() || S.FillStyle == cfstGradientKx;
    // The line takes the cell's last row, and InsideRect gives that row up so that the later fill
    // does not cover it. With clNone no row is reserved.
    if (S.HorzBorderInFillStyle && S.HorzLineColor != clNone) {
        Canvas.Pen()->SetColor(S.HorzLineColor);
        Canvas.MoveTo(ARect.Left, ARect.Bottom - 1);
        Canvas.LineTo(ARect.Right, ARect.Bottom - 1);
        InsideRect.Bottom -= 1;
    }
    if (S.The3DRect) {
        Canvas.Brush()->SetColor(S.FillColor);
        const bool Raised = !FlatOrGradient;
        // With a border in the fill just the top and bottom are inset here; the left and right
        // columns are handled further down.
        if (BorderInFill) {
            Grid->PaintFixedCellEdges(Canvas, ARect, S.Pressed, false, false, !Raised);
            InsideRect.Top += 1;
            InsideRect.Bottom -= 1;
        } else {
            Grid->PaintFixedCellEdges(Canvas, ARect, S.Pressed, true, Raised, !Raised);
            InsideRect.Top += 1;
            InsideRect.Bottom -= 1;
            InsideRect.Left += 1;
            if (Raised) {
                InsideRect.Right -= 1;
            } else if (S.FillStyle == cfstSolidKx) {
                // The flat solid style paints its right column in the fill colour itself, then
                // takes it out of the interior.
                StyleFixedVertLine(Canvas, InsideRect.Right - 1, InsideRect.Top, InsideRect.Bottom, S.FillColor);
                InsideRect.Right -= 1;
            }
        }
    }
    Canvas.Brush()->SetColor(S.FillColor);
    if (FillInside) {
        Grid->FillCellBackground(S.FillStyle, InsideRect, S.Pressed, S.Selected, nullptr, S.StartGradientColor);
        // The vertical border is drawn after the fill because it lies inside the filled rectangle.
        // It stops two pixels short at both ends, where the fill shows through.
        if (S.VertBorderInFillStyle) {
            StyleFixedVertLine(Canvas, InsideRect.Right - 1, InsideRect.Top + 2, InsideRect.Bottom - 2,
                               S.VertLineColor);
            InsideRect.Right -= 1;
        }
        if (BorderInFill && S.The3DRect && !FlatOrGradient) {
            StyleFixedVertLine(Canvas, InsideRect.Left, InsideRect.Top + 2, InsideRect.Bottom - 2, clBtnHighlight);
        }
        // These insets come after all painting and affect just the reported rectangle. A flat
        // 100-pixel cell with no 3-D edge and no border in the fill is filled from 0 to 100 but
        // reports 2 to 98.
        InsideRect.Left += 1;
        InsideRect.Right -= 1;
        if (FlatOrGradient) {
            InsideRect.Right -= 1;
            if (!S.The3DRect) {
                InsideRect.Left += 1;
            }
        }
        return;
    }
    // No fill lies under the border here, so the two-pixel ends must be painted in the fill colour
    // explicitly.
    if (S.VertBorderInFillStyle) {
        StyleFixedSplitLine(Canvas, InsideRect.Right - 1, InsideRect, S.FillColor, S.VertLineColor);
        InsideRect.Right -= 1;
    }
    if (BorderInFill) {
        if (!S.The3DRect || FlatOrGradient) {
            StyleFixedVertLine(Canvas, InsideRect.Left, InsideRect.Top, InsideRect.Bottom, S.FillColor);
        } else {
            StyleFixedSplitLine(Canvas, InsideRect.Left, InsideRect, S.FillColor, clBtnHighlight);
        }
        InsideRect.Left += 1;
    }
}

} // namespace kx
