// Themes.cpp: the two looks of the style services. The classic look goes through the frame
// controls and edges of Gdi.h so that it matches what callers draw themselves with styles off;
// the themed look is flat: one-pixel borders, light fills, blue accents for hot and pressed.
// Classic size boxes in the top corners are the bottom ones drawn upside down through the
// canvas mapping, as the platform's own grips are. Flipping the switch (SetEnabled) notifies the
// windows here; the colours of the looks are answered in ThemesColors.cpp.
#include "platform/ui/Themes.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollBarGeometry.h"
#include "platform/ui/ThemesInternal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kx {
namespace {

using namespace themes;

void Fill(HDC DC, const TRect& R, TColor Color) {
    FillRect(DC, R, Color);
}

void Frame(HDC DC, const TRect& R, TColor Color) {
    FrameRect(DC, R, Color);
}

void FlatBox(HDC DC, const TRect& R, TThemedColors Colors) {
    // The fill goes first because it covers the border pixels too; the frame is then drawn over
    // it.
    Fill(DC, R, Colors.Fill);
    Frame(DC, R, Colors.Border);
}

// A filled arrow A pixels wide centred in R, pointing down or up.
void Arrow(HDC DC, const TRect& R, bool Down, TColor Color) {
    // The | 1 makes the width odd so that the tip is a single pixel. In a 17x17 box, 17 / 2 = 8
    // becomes 9, with 5 rows that are 9, 7, 5, 3 and 1 pixels wide.
    const int A = std::max(3, std::min(R.Width(), R.Height()) / 2) | 1;
    const int Rows = A / 2 + 1;
    const int X0 = (R.Left + R.Right - A) / 2;
    const int Y0 = (R.Top + R.Bottom - Rows) / 2;
    for (int I = 0; I < Rows; ++I) {
        const int Row = Down ? I : Rows - 1 - I;
        Fill(DC, Rect(X0 + I, Y0 + Row, X0 + A - I, Y0 + Row + 1), Color);
    }
}

// A header's sort arrow: the widest odd triangle that fits R, rows narrowing by 2 toward the tip.
void SortArrow(HDC DC, const TRect& R, bool Up, TColor Color) {
    // An odd width A needs (A + 1) / 2 rows, so the height allows at most 2 * Height - 1.
    // Subtracting 1 and setting the lowest bit rounds down to odd: 9x5 gives 9, and a width of 8
    // gives 7. The outer max keeps at least one pixel.
    const int A = std::max(1, (std::min(R.Width(), 2 * R.Height() - 1) - 1) | 1);
    const int Rows = A / 2 + 1;
    const int X0 = R.Left + (R.Width() - A) / 2;
    const int Y0 = R.Top + (R.Height() - Rows) / 2;
    for (int I = 0; I < Rows; ++I) {
        const int Y = Up ? Y0 + Rows - 1 - I : Y0 + I;
        Fill(DC, Rect(X0 + I, Y, X0 + A - I, Y + 1), Color);
    }
}

void Tick(HDC DC, const TRect& Box, TColor Color) {
    // Seven columns of a 3-pixel-high stroke in a 13x13 box: down for three columns, then up for
    // four, so the right arm ends two rows above the left one's start.
    const int X0 = Box.Left + 3;
    // The offsets are fixed and meant for a 13x13 box, where the stroke covers columns and rows 3
    // to 9. A box that ThemedCheckElementBox had to shrink does not scale the tick.
    const int Y0 = Box.Top + 3;
    for (int I = 0; I < 7; ++I) {
        const int Y = I < 3 ? Y0 + 2 + I : Y0 + 6 - I;
        Fill(DC, Rect(X0 + I, Y, X0 + I + 1, Y + 3), Color);
    }
}

// A check box or radio button keeps its element's own 13x13, centred in a larger rectangle (a
// grid's cell).
TRect ThemedCheckElementBox(const TRect& R) {
    // A rectangle smaller than 13 shrinks the box so that it stays inside. In a 20x18 cell the box
    // starts 3 pixels from the left and 2 from the top.
    const int W = std::min(13, R.Width());
    const int H = std::min(13, R.Height());
    return Bounds(R.Left + (R.Width() - W) / 2, R.Top + (R.Height() - H) / 2, W, H);
}

// --- themed painters ---

void ThemedButton(HDC DC, int State, const TRect& R) {
    // The tests rely on the order of the state constants: push buttons up to
    // tbPushButtonDefaulted, then the group box and check boxes, with the radio buttons last. A
    // state added in between would land in the wrong branch.
    if (State <= tbPushButtonDefaulted) {
        // The defaulted state is handled apart from the four looks: it takes the normal colours
        // and gets a second ring one pixel inside the border.
        const TFourState S = State == tbPushButtonDefaulted ? fsNormal4 : FourOf(State);
        FlatBox(DC, R, ButtonColors(S));
        if (State == tbPushButtonDefaulted) {
            TRect Inner = R;
            InflateRect(Inner, -1, -1);
            Frame(DC, Inner, ThHotBorder);
        }
        return;
    }
    if (State == tbGroupBoxNormal) {
        Frame(DC, R, ThLine);
        return;
    }
    const bool Radio = State >= tbRadioButtonUncheckedNormal;
    // Counted from the first state of its kind, so check boxes and radio buttons share the
    // arithmetic below. The states come in groups of four looks per mark: index 6 is in group 1, a
    // checked one.
    const int Index = State - (Radio ? tbRadioButtonUncheckedNormal : tbCheckBoxUncheckedNormal);
    const TFourState S = FourOf(Index);
    const int Mark = Index / 4; // 0 unchecked, 1 checked, 2 mixed
    const TRect Box = ThemedCheckElementBox(R);
    // Hot and pressed share a border colour and differ in the fill alone; disabled overrides
    // border, fill and mark.
    const TColor Border = S == fsDisabled4 ? ThDisabledBorder : (S == fsNormal4 ? ThGlyph : ThHotBorder);
    const TColor Inside = S == fsDisabled4 ? ThDisabledFill : (S == fsPressed4 ? ThPressedFill : clWhite);
    const TColor MarkColor = S == fsDisabled4 ? ThDisabledText : ThGlyph;
    if (Radio) {
        DC->Pen()->SetColor(Border);
        DC->Brush()->SetColor(Inside);
        DC->Ellipse(Box);
        if (Mark == 1) {
            TRect Dot = Box;
            // For the 13-pixel box this is -3 - 1 = -4 on each side, which leaves a 5-pixel dot in
            // the middle.
            InflateRect(Dot, -Box.Width() / 4 - 1, -Box.Height() / 4 - 1);
            // Ellipse outlines with the pen and fills with the brush, so both take the mark's
            // colour to give a solid dot.
            DC->Pen()->SetColor(MarkColor);
            DC->Brush()->SetColor(MarkColor);
            DC->Ellipse(Dot);
        }
        return;
    }
    FlatBox(DC, Box, {Inside, Border});
    if (Mark == 1) {
        Tick(DC, Box, MarkColor);
    } else if (Mark == 2) {
        TRect Square = Box;
        // Leaves a 7x7 square inside a 13x13 box.
        InflateRect(Square, -3, -3);
        Fill(DC, Square, MarkColor);
    }
}

void ThemedToolBar(HDC DC, int State, const TRect& R) {
    switch (State) {
    case ttbButtonHot:
    // Hot wins over checked here, so a checked button loses its pressed fill under the mouse.
    // ClassicToolBar instead keeps it sunken.
    case ttbButtonCheckedHot:
        FlatBox(DC, R, {ThHotFill, ThHotBorder});
        return;
    case ttbButtonPressed:
    case ttbButtonChecked:
        FlatBox(DC, R, {ThPressedFill, ThPressedBorder});
        return;
    default:
        return; // normal and disabled tool-bar buttons show their background
    }
}

void ThemedSpinOrCombo(HDC DC, TFourState S, const TRect& R, bool Down) {
    FlatBox(DC, R, ButtonColors(S));
    // Drawn after the box, whose fill would cover it.
    Arrow(DC, R, Down, S == fsDisabled4 ? ThDisabledText : ThGlyph);
}

void ThemedTreeGlyph(HDC DC, int State, const TRect& R) {
    // A chevron two pixels thick: ">" when closed, its apex right of its ends; "v" when open, its
    // apex on the column the tree's connector lines are drawn on, (Left + Right) / 2.
    const int Cx = (R.Left + R.Right) / 2;
    const int Cy = (R.Top + R.Bottom) / 2;
    for (int I = 0; I < 4; ++I) {
        if (State == ttGlyphClosed) {
            const int X = Cx - 2 + I;
            Fill(DC, Rect(X, Cy - 3 + I, X + 2, Cy - 2 + I), ThGlyph);
            Fill(DC, Rect(X, Cy + 3 - I, X + 2, Cy + 4 - I), ThGlyph);
            continue;
        }
        const int Y = Cy - 2 + I;
        Fill(DC, Rect(Cx - 3 + I, Y, Cx - 2 + I, Y + 2), ThGlyph);
        Fill(DC, Rect(Cx + 3 - I, Y, Cx + 4 - I, Y + 2), ThGlyph);
    }
}

void Grip(HDC DC, const TRect& R, bool Right, bool Top, TColor Dark, TColor Light) {
    // Six dots in a triangle against the corner, each with its light shadow below and right.
    for (int Row = 0; Row < 3; ++Row) {
        for (int Col = 0; Col <= Row; ++Col) {
            // Dots are 2x2 and stand 4 pixels apart. Row 0 has one dot and row 2 has three; row 2
            // lies next to the bottom edge, or next to the top edge for a top corner.
            const int X = Right ? R.Right - 4 - Col * 4 : R.Left + 2 + Col * 4;
            const int Y = Top ? R.Top + 2 + (2 - Row) * 4 : R.Bottom - 4 - (2 - Row) * 4;
            // The light square overlaps the dark one in one pixel, so it has to be drawn first to
            // leave the dot whole.
            Fill(DC, Rect(X + 1, Y + 1, X + 3, Y + 3), Light);
            Fill(DC, Rect(X, Y, X + 2, Y + 2), Dark);
        }
    }
}

void ThemedGrid(HDC DC, int State, const TRect& R) {
    switch (State) {
    case tgCellNormal:
        Fill(DC, R, clWhite);
        return;
    case tgCellSelected:
        Fill(DC, R, ThSelection);
        return;
    default: {
        // This branch takes the fixed cells: hot and pressed have their own fill and any other
        // state gets the plain face.
        const TColor Face =
            State == tgFixedCellHot ? ThHotFill : (State == tgFixedCellPressed ? ThPressedFill : ThFace);
        Fill(DC, R, Face);
        // Only the bottom and right edges are drawn; cells side by side then share one-pixel lines
        // instead of doubling them.
        Fill(DC, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), ThLine);
        Fill(DC, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), ThLine);
        return;
    }
    }
}

void ThemedHeader(HDC DC, int State, const TRect& R) {
    const TColor Face = State == thHeaderItemHot ? ThHotFill : (State == thHeaderItemPressed ? ThPressedFill : clWhite);
    Fill(DC, R, Face);
    Fill(DC, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), ThLine);
    Fill(DC, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), ThLine);
}

void ThemedTab(HDC DC, int State, const TRect& R) {
    switch (State) {
    case ttPane:
        FlatBox(DC, R, {clWhite, ThLine});
        return;
    case ttTabItemSelected:
        Fill(DC, R, clWhite);
        // The frame is one row taller than R, so its bottom line falls just below the tab. The
        // tab's own last row has no line across it and looks open towards the pane.
        Frame(DC, Rect(R.Left, R.Top, R.Right, R.Bottom + 1), ThLine);
        return;
    case ttTabItemHot:
        FlatBox(DC, R, {ThHotFill, ThHotBorder});
        return;
    default:
        FlatBox(DC, R, {ThFace, ThLine});
        return;
    }
}

// From at the top (or left) to To at the bottom (or right), one row (or column) at a time.
void Gradient(HDC DC, const TRect& R, TColor From, TColor To, bool Vertical) {
    // System colours are resolved first, because the red, green and blue parts can only be mixed
    // from real RGB values.
    const TColorRef A = ColorToRGB(From), B = ColorToRGB(To);
    const int Steps = Vertical ? R.Height() : R.Width();
    for (int I = 0; I < Steps; ++I) {
        auto Mix = [&](int CA, int CB) { return CA + (CB - CA) * I / std::max(1, Steps - 1); };
        const TColor Line = static_cast<TColor>(
            RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)), Mix(GetBValue(A), GetBValue(B))));
        Fill(DC,
             Vertical ? Rect(R.Left, R.Top + I, R.Right, R.Top + I + 1)
                      : Rect(R.Left + I, R.Top, R.Left + I + 1, R.Bottom),
             Line);
    }
}

// Lines on the bottom and right edges of a cell.
void BottomRightLines(HDC DC, const TRect& R, TColor Color) {
    Fill(DC, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), Color);
    Fill(DC, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), Color);
}

// A one-pixel 3-D frame: TopLeft on the top and left edges, BottomRight on the others.
void FlatEdge(HDC DC, const TRect& R, TColor TopLeft, TColor BottomRight) {
    // The light lines stop one pixel short, so the top right and bottom left corners belong to the
    // BottomRight colour.
    Fill(DC, Rect(R.Left, R.Top, R.Right - 1, R.Top + 1), TopLeft);
    Fill(DC, Rect(R.Left, R.Top, R.Left + 1, R.Bottom - 1), TopLeft);
    BottomRightLines(DC, R, BottomRight);
}

// An X two pixels thick, centred, a little smaller than R.
void CloseCross(HDC DC, const TRect& R, TColor Color) {
    // Leaves about 4 pixels around the cross but keeps at least 4 rows. In a 20x20 rectangle S is
    // 12 and the cross covers rows 4 to 15 and columns 4 to 16, one column more than S because the
    // strokes are two wide.
    const int S = std::max(4, std::min(R.Width(), R.Height()) - 8);
    const int X = R.Left + (R.Width() - S) / 2, Y = R.Top + (R.Height() - S) / 2;
    for (int I = 0; I < S; ++I) {
        Fill(DC, Rect(X + I, Y + I, X + I + 2, Y + I + 1), Color);
        Fill(DC, Rect(X + S - 1 - I, Y + I, X + S + 1 - I, Y + I + 1), Color);
    }
}

void ThemedFixedCellKinds(HDC DC, int State, const TRect& R) {
    // DrawElement sends only states from tgClassicFixedCellNormal on to this function, so
    // everything up to the pressed one is the classic kind and the rest is the gradient kind.
    if (State <= tgClassicFixedCellPressed) {
        const bool Pressed = State == tgClassicFixedCellPressed;
        Fill(DC, R, State == tgClassicFixedCellHot ? ThHotFill : (Pressed ? ThPressedFill : ThFace));
        // Swapping the light and dark edges turns the raised cell into a sunken one.
        FlatEdge(DC, R, Pressed ? ThBorder : clWhite, Pressed ? clWhite : ThBorder);
        return;
    }
    const TColor Bottom =
        State == tgGradientFixedCellHot ? ThHotFill : (State == tgGradientFixedCellPressed ? ThPressedFill : ThFace);
    // The top colour is white except when pressed, where the gradient runs from the hot fill to
    // the pressed fill.
    Gradient(DC, R, State == tgGradientFixedCellPressed ? ThHotFill : clWhite, Bottom, true);
    // Comes after the gradient, which covers the whole cell including these edges.
    BottomRightLines(DC, R, ThLine);
}

void ThemedListView(HDC DC, int State, const TRect& R) {
    if (State == tlGroupHeaderCloseSelected) {
        FlatBox(DC, R, {ThListSelection, ThListSelectionBorder});
        return;
    }
    // The remaining states are plain bars in the line colour; the caller's rectangle decides how
    // thick they are.
    Fill(DC, R, ThLine);
}

void ThemedWindow(HDC DC, int State, const TRect& R) {
    switch (State) {
    case twSmallCaptionActive:
        Fill(DC, R, ThHotBorder);
        return;
    case twSmallFrameBottomActive:
        FlatBox(DC, R, {ThFace, ThHotBorder});
        return;
    case twSmallCloseButtonHot:
        Fill(DC, R, ThCloseHot);
        CloseCross(DC, R, clWhite);
        return;
    case twSmallCloseButtonPushed:
        Fill(DC, R, ThClosePushed);
        CloseCross(DC, R, clWhite);
        return;
    default:
        CloseCross(DC, R, ThGlyph); // the caption shows through
        return;
    }
}

void ThemedToolTipClose(HDC DC, int State, const TRect& R) {
    if (State == tttCloseHot) {
        FlatBox(DC, R, {ThHotFill, ThHotBorder});
    } else if (State == tttClosePressed) {
        FlatBox(DC, R, {ThPressedFill, ThPressedBorder});
    }
    // The cross is drawn in every state. In the normal one it has no box behind it, so the tip's
    // background stays visible.
    CloseCross(DC, R, ThGlyph);
}

void ThemedMonthCal(HDC DC, int State, const TRect& R) {
    switch (State) {
    case tmcBackground:
        Fill(DC, R, clWhite);
        return;
    case tmcGridCellBackgroundHot:
        Fill(DC, R, ThHotFill);
        return;
    case tmcGridCellBackgroundSelected:
        Fill(DC, R, ThPressedFill);
        return;
    case tmcGridCellBackgroundSelectedHot:
        Fill(DC, R, ThSelection);
        return;
    default:
        // Just an outline, so what was already painted inside the cell remains.
        Frame(DC, R, ThHotBorder);
        return;
    }
}

// --- classic painters ---

unsigned ClassicFourFlags(TFourState S) {
    // Gives at most one flag, which callers combine with the kind of control; the normal look adds
    // nothing.
    switch (S) {
    case fsPressed4:
        return DFCS_PUSHED;
    case fsDisabled4:
        return DFCS_INACTIVE;
    case fsHot4:
        return DFCS_HOT;
    default:
        return 0;
    }
}

void ClassicButton(HDC DC, int State, const TRect& R) {
    TRect Box = R;
    if (State <= tbPushButtonDefaulted) {
        if (State == tbPushButtonDefaulted) {
            // The dark frame takes the outermost pixel, and the button itself is drawn one pixel
            // smaller inside it.
            Frame(DC, Box, clWindowFrame);
            InflateRect(Box, -1, -1);
        }
        DrawFrameControl(DC, Box, DFC_BUTTON, DFCS_BUTTONPUSH | ClassicFourFlags(FourOf(State)));
        return;
    }
    if (State == tbGroupBoxNormal) {
        DrawEdge(DC, Box, EDGE_ETCHED, BF_RECT);
        return;
    }
    const bool Radio = State >= tbRadioButtonUncheckedNormal;
    const int Index = State - (Radio ? tbRadioButtonUncheckedNormal : tbCheckBoxUncheckedNormal);
    unsigned Flags = (Radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | ClassicFourFlags(FourOf(Index));
    // The same grouping as in ThemedButton: indexes 4 to 7 are checked and 8 to 11 are mixed.
    if (Index / 4 == 1) {
        Flags |= DFCS_CHECKED;
    } else if (Index / 4 == 2) {
        // The mixed look needs both flags: the three-state kind of box and the mark in it.
        Flags |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    }
    DrawFrameControl(DC, Box, DFC_BUTTON, Flags);
}

void ClassicToolBar(HDC DC, int State, const TRect& R) {
    TRect Box = R;
    switch (State) {
    case ttbButtonHot:
        // BF_RECT without BF_MIDDLE draws the edges alone, so the tool bar's background shows
        // inside the button.
        DrawEdge(DC, Box, BDR_RAISEDINNER, BF_RECT);
        return;
    case ttbButtonPressed:
    case ttbButtonChecked:
    case ttbButtonCheckedHot:
        DrawEdge(DC, Box, BDR_SUNKENOUTER, BF_RECT);
        return;
    default:
        return;
    }
}

void ClassicTreeGlyph(HDC DC, int State, const TRect& R) {
    const int Cx = (R.Left + R.Right) / 2;
    const int Cy = (R.Top + R.Bottom) / 2;
    // A 9x9 box around the centre, the size GetElementSize reports for this element. The tree's
    // connector lines meet the same centre column.
    const TRect Box = Rect(Cx - 4, Cy - 4, Cx + 5, Cy + 5);
    Fill(DC, Box, clWindow);
    Frame(DC, Box, clGray);
    // The five-pixel bar is the minus sign of an open node; a closed node gets the upright bar as
    // well, which makes it a plus.
    Fill(DC, Rect(Cx - 2, Cy, Cx + 3, Cy + 1), clWindowText);
    if (State == ttGlyphClosed) {
        Fill(DC, Rect(Cx, Cy - 2, Cx + 1, Cy + 3), clWindowText);
    }
}

void ClassicGrid(HDC DC, int State, const TRect& R) {
    TRect Box = R;
    switch (State) {
    case tgCellNormal:
        Fill(DC, R, clWindow);
        return;
    case tgCellSelected:
        Fill(DC, R, clHighlight);
        return;
    case tgFixedCellPressed:
        // The edge call below has no BF_MIDDLE and would leave the inside unpainted, so the face
        // is filled first. The default branch lets BF_MIDDLE do that.
        Fill(DC, R, clBtnFace);
        DrawEdge(DC, Box, BDR_SUNKENINNER, BF_RECT);
        return;
    default:
        DrawEdge(DC, Box, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        return;
    }
}

// Keeps the canvas turned upside down within R (as the platform draws a size box in a top
// corner) and puts the mapping back at the end of the scope.
class TUpsideDown {
public:
    // The old mapping is saved before anything is changed, since the destructor puts back exactly
    // this copy.
    TUpsideDown(TCanvas& Canvas, const TRect& R) : FCanvas(Canvas), FSaved(Canvas.Mapping()) {
        TCanvasMapping M = FSaved;
        // The extents can be chosen freely, including a negative one, in this mode; the default
        // text mode has fixed extents.
        M.Mode = MM_ANISOTROPIC;
        // Together with the negated extent this maps y to Top + Bottom - y. For an R from 10 to
        // 30, drawing at 10 lands at 30 and drawing at 30 lands at 10, so the picture stays within
        // R.
        M.WindowOrg.Y = R.Top + R.Bottom - M.WindowOrg.Y;
        M.WindowExt.cy = -M.WindowExt.cy;
        FCanvas.SetMapping(M);
    }
    ~TUpsideDown() { FCanvas.SetMapping(FSaved); }
    // A copy would restore the mapping a second time, possibly after someone else had changed it,
    // so copying is ruled out.
    TUpsideDown(const TUpsideDown&) = delete;
    TUpsideDown& operator=(const TUpsideDown&) = delete;

private:
    TCanvas& FCanvas;
    TCanvasMapping FSaved;
};

void ClassicSizeBox(HDC DC, int State, const TRect& R) {
    TRect Box = R;
    // Despite its name, DFCS_SCROLLSIZEGRIPRIGHT is the grip for the lower left corner;
    // DFCS_SCROLLSIZEGRIP is the one for the lower right.
    const unsigned Corner = (State == tsSizeBoxRightAlign || State == tsSizeBoxTopRightAlign)
                                ? DFCS_SCROLLSIZEGRIP
                                : DFCS_SCROLLSIZEGRIPRIGHT;
    if (State == tsSizeBoxRightAlign || State == tsSizeBoxLeftAlign) {
        DrawFrameControl(DC, Box, DFC_SCROLL, Corner);
        return;
    }
    // It has to be a named object: a temporary would be destroyed at the end of this statement and
    // the grip would be drawn the right way up.
    const TUpsideDown Flipped(*DC, R);
    DrawFrameControl(DC, Box, DFC_SCROLL, Corner);
}

void ClassicFixedCellKinds(HDC DC, int State, const TRect& R) {
    TRect Box = R;
    if (State <= tgClassicFixedCellPressed) {
        if (State == tgClassicFixedCellPressed) {
            Fill(DC, R, clBtnFace);
            DrawEdge(DC, Box, BDR_SUNKENINNER, BF_RECT);
            return;
        }
        DrawEdge(DC, Box, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        return;
    }
    const bool Pressed = State == tgGradientFixedCellPressed;
    // Pressed runs the same two colours the other way round, dark at the top, so the cell appears
    // pushed in.
    Gradient(DC, R, Pressed ? clBtnFace : clBtnHighlight, Pressed ? clBtnHighlight : clBtnFace, true);
    BottomRightLines(DC, R, clBtnShadow);
}

void ClassicWindow(HDC DC, int State, const TRect& R) {
    TRect Box = R;
    switch (State) {
    case twSmallCaptionActive:
        // The last argument makes the caption's gradient run from left to right.
        Gradient(DC, R, clActiveCaption, clGradientActiveCaption, false);
        return;
    case twSmallFrameBottomActive:
        DrawEdge(DC, Box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        return;
    default:
        // The normal, hot and pushed close buttons share this call; the normal one adds no extra
        // flag.
        DrawFrameControl(DC, Box, DFC_CAPTION,
                         DFCS_CAPTIONCLOSE | (State == twSmallCloseButtonPushed ? DFCS_PUSHED : 0) |
                             (State == twSmallCloseButtonHot ? DFCS_HOT : 0));
        return;
    }
}

void ClassicToolTipClose(HDC DC, int State, const TRect& R) {
    TRect Box = R;
    if (State == tttCloseHot) {
        DrawEdge(DC, Box, BDR_RAISEDINNER, BF_RECT);
    } else if (State == tttClosePressed) {
        DrawEdge(DC, Box, BDR_SUNKENOUTER, BF_RECT);
        // Shifted after the edge is drawn, so the cross moves by a pixel as if pushed while the
        // edge stays in place.
        OffsetRect(Box, 1, 1);
    }
    CloseCross(DC, Box, clBtnText);
}

void ClassicMonthCal(HDC DC, int State, const TRect& R) {
    switch (State) {
    case tmcBackground:
        Fill(DC, R, clWindow);
        return;
    case tmcGridCellBackgroundHot:
        Frame(DC, R, clHotLight); // the cell's own fill shows inside
        return;
    case tmcGridCellBackgroundSelected:
        Fill(DC, R, clHighlight);
        return;
    case tmcGridCellBackgroundSelectedHot:
        // The frame has to follow the fill, or the highlight would cover it.
        Fill(DC, R, clHighlight);
        Frame(DC, R, clHotLight);
        return;
    default:
        Frame(DC, R, clMaroon);
        return;
    }
}

void ClassicTab(HDC DC, int State, const TRect& R) {
    TRect Box = R;
    if (State == ttPane) {
        DrawEdge(DC, Box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        return;
    }
    // Apart from the pane, the state is not looked at: selected, hot and normal tabs are drawn
    // alike here.
    Fill(DC, R, clBtnFace);
    // A tab has a raised edge on the top and the sides and rounded upper corners.
    Fill(DC, Rect(R.Left, R.Top + 2, R.Left + 1, R.Bottom), clBtnHighlight);
    // The top line starts and ends two pixels in, and single pixels at one step in and down join
    // it to the sides, which rounds the corners. No line is drawn at the bottom.
    Fill(DC, Rect(R.Left + 2, R.Top, R.Right - 2, R.Top + 1), clBtnHighlight);
    DC->SetPixel(R.Left + 1, R.Top + 1, clBtnHighlight);
    Fill(DC, Rect(R.Right - 2, R.Top + 2, R.Right - 1, R.Bottom), clBtnShadow);
    Fill(DC, Rect(R.Right - 1, R.Top + 2, R.Right, R.Bottom), cl3DDkShadow);
    DC->SetPixel(R.Right - 2, R.Top + 1, cl3DDkShadow);
}

// The classic separator is an etched line across the middle; the themed one a single light line
// with a margin on each side.
void MenuElement(HDC DC, int State, const TRect& R, bool Themed) {
    if (State == tmPopupSeparator) {
        // Centres a line two rows high: in a separator 8 rows high it takes rows 3 and 4, and the
        // themed line uses the first of them.
        const int Y = R.Top + (R.Height() - 2) / 2;
        if (Themed) {
            // A narrow separator gives up its margin before its line: a width of 4 has a margin of
            // 1 and a width of 3 has none.
            const int Margin = std::min(2, R.Width() / 4);
            Fill(DC, Rect(R.Left + Margin, Y, R.Right - Margin, Y + 1), themes::ThLine);
        } else {
            Fill(DC, Rect(R.Left, Y, R.Right, Y + 1), clBtnShadow);
            // In a separator one row high the second row would fall below R; the min makes this
            // rectangle empty instead.
            Fill(DC, Rect(R.Left, Y + 1, R.Right, std::min(Y + 2, R.Bottom)), clBtnHighlight);
        }
        return;
    }
    const bool Hot = State == tmPopupItemHot;
    if (!Themed) {
        Fill(DC, R, Hot ? clHighlight : clMenu);
        return;
    }
    if (Hot) {
        Fill(DC, R, themes::ThListSelection);
        Frame(DC, R, themes::ThListSelectionBorder);
    } else {
        Fill(DC, R, themes::ThFace);
    }
}

} // namespace

void TCustomStyleServices::DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R,
                                       const TRect* ClipRect) {
    // The painters below use the canvas without testing it, so a null one has to stop here.
    if (DC == nullptr || R.IsEmpty()) {
        return;
    }
    // Held outside the if so that the clip lasts while the painter runs and ends with any of the
    // returns below.
    std::unique_ptr<TClipGuard> Clip;
    if (ClipRect) {
        Clip = std::make_unique<TClipGuard>(*DC, *ClipRect);
    }
    // State numbers have a meaning only together with the element, so each case hands its number
    // to painters that know that element's constants.
    const int S = Details.State;
    TRect Box = R;
    switch (Details.Element) {
    case TThemedElement::teButton:
        FEnabled ? ThemedButton(DC, S, R) : ClassicButton(DC, S, R);
        return;
    case TThemedElement::teToolBar:
        FEnabled ? ThemedToolBar(DC, S, R) : ClassicToolBar(DC, S, R);
        return;
    case TThemedElement::teComboBox:
        if (FEnabled) {
            ThemedSpinOrCombo(DC, FourOf(S), R, true);
        } else {
            DrawFrameControl(DC, Box, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | ClassicFourFlags(FourOf(S)));
        }
        return;
    case TThemedElement::teSpin:
        if (FEnabled) {
            // The up states come before the down states, so one comparison picks the arrow's
            // direction for both looks.
            ThemedSpinOrCombo(DC, FourOf(S), R, S >= tsDownNormal);
        } else {
            DrawFrameControl(DC, Box, DFC_SCROLL,
                             (S >= tsDownNormal ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | ClassicFourFlags(FourOf(S)));
        }
        return;
    case TThemedElement::teTreeview:
        FEnabled ? ThemedTreeGlyph(DC, S, R) : ClassicTreeGlyph(DC, S, R);
        return;
    case TThemedElement::teScrollBar:
        if (FEnabled) {
            Fill(DC, R, ThFace);
            // The first flag picks the right-hand corners and the second the top ones; the classic
            // branch gets the same four states and sorts them out itself.
            Grip(DC, R, S == tsSizeBoxRightAlign || S == tsSizeBoxTopRightAlign,
                 S == tsSizeBoxTopLeftAlign || S == tsSizeBoxTopRightAlign, ThGripDark, clWhite);
        } else {
            ClassicSizeBox(DC, S, R);
        }
        return;
    case TThemedElement::teGrid:
        // Has to be tested before the plain cells: ThemedGrid and ClassicGrid would treat these
        // states as ordinary fixed cells in their default branch.
        if (S >= tgClassicFixedCellNormal) {
            FEnabled ? ThemedFixedCellKinds(DC, S, R) : ClassicFixedCellKinds(DC, S, R);
            return;
        }
        FEnabled ? ThemedGrid(DC, S, R) : ClassicGrid(DC, S, R);
        return;
    case TThemedElement::teListView:
        if (FEnabled) {
            ThemedListView(DC, S, R);
        } else {
            Fill(DC, R, S == tlGroupHeaderCloseSelected ? clHighlight : clBtnFace);
        }
        return;
    case TThemedElement::teWindow:
        FEnabled ? ThemedWindow(DC, S, R) : ClassicWindow(DC, S, R);
        return;
    case TThemedElement::teToolTip:
        FEnabled ? ThemedToolTipClose(DC, S, R) : ClassicToolTipClose(DC, S, R);
        return;
    case TThemedElement::teMonthCal:
        FEnabled ? ThemedMonthCal(DC, S, R) : ClassicMonthCal(DC, S, R);
        return;
    case TThemedElement::teHeader:
        // Sort arrows are numbered after the header items and draw no background, so they are
        // taken out before the item painters, which would fill R.
        if (S >= thHeaderSortArrowSortedUp) {
            SortArrow(DC, R, S == thHeaderSortArrowSortedUp, FEnabled ? ThGlyph : clBtnShadow);
            return;
        }
        if (FEnabled) {
            ThemedHeader(DC, S, R);
        } else {
            // A pressed header swaps the raised edge for a thin flat one.
            DrawEdge(DC, Box, S == thHeaderItemPressed ? BDR_SUNKENOUTER : EDGE_RAISED,
                     BF_RECT | BF_MIDDLE | (S == thHeaderItemPressed ? BF_FLAT : 0));
        }
        return;
    case TThemedElement::teTab:
        FEnabled ? ThemedTab(DC, S, R) : ClassicTab(DC, S, R);
        return;
    case TThemedElement::teMenu:
        MenuElement(DC, S, R, FEnabled);
        return;
    }
}

void TCustomStyleServices::DrawText(HDC DC, const TThemedElementDetails& Details, const String& Text, const TRect& R,
                                    unsigned Flags, TColor Color) {
    if (DC == nullptr) {
        return;
    }
    // clNone asks for the style's own text colour; any other value is used as given.
    const TColor Ink = Color == clNone ? GetElementTextColor(Details) : Color;
    // Transparent mode keeps the element's background visible between the letters. The old mode
    // and colour are put back below, so the caller's DC settings survive the call.
    const int OldMode = SetBkMode(DC, TRANSPARENT);
    const TColorRef OldColor = SetTextColor(DC, Ink);
    TRect Box = R;
    // The kx:: prefix is needed because inside this class the plain name finds the method itself.
    // The -1 stands for the whole string.
    kx::DrawText(DC, Text, -1, Box, Flags);
    SetTextColor(DC, static_cast<TColor>(OldColor));
    SetBkMode(DC, OldMode);
}

bool TCustomStyleServices::GetElementSize(HDC DC, const TThemedElementDetails& Details, TElementSize ElementSize,
                                          TSize& Result) const {
    switch (Details.Element) {
    case TThemedElement::teButton:
        // Check boxes and radio buttons have a size of their own; push buttons and group boxes
        // fill whatever they are given, so they report none.
        if (Details.State > tbPushButtonDefaulted && Details.State != tbGroupBoxNormal) {
            Result = {13, 13};
            return true;
        }
        return false;
    case TThemedElement::teTreeview:
        Result = {9, 9};
        return true;
    case TThemedElement::teScrollBar:
        Result = {ScrollBarSize, ScrollBarSize};
        return true;
    case TThemedElement::teComboBox:
        Result = {ScrollBarSize, ScrollBarSize};
        // Result is filled in either way, but for esStretch the answer is false, as the button can
        // be drawn at any size. Callers have to look at the return value before they use Result.
        // The spin case works the same way.
        return ElementSize != esStretch;
    case TThemedElement::teSpin:
        Result = {17, 9};
        return ElementSize != esStretch;
    case TThemedElement::teHeader:
        if (Details.State < thHeaderSortArrowSortedUp) {
            return false;
        }
        // Both sizes fit SortArrow without a remainder: 9 wide needs 5 rows and 7 wide needs 4.
        Result = FEnabled ? TSize{9, 5} : TSize{7, 4};
        return true;
    default:
        return false;
    }
}

TRect TCustomStyleServices::GetElementContentRect(HDC DC, const TThemedElementDetails& Details,
                                                  const TRect& Bounds) const {
    TRect R = Bounds;
    switch (Details.Element) {
    case TThemedElement::teButton:
    case TThemedElement::teToolBar:
    case TThemedElement::teTab:
    case TThemedElement::teHeader:
        // The classic edges are thicker, so the content moves in by one pixel more: of a 100x20
        // button, 96x16 is left in the themed look and 94x14 in the classic one.
        InflateRect(R, FEnabled ? -2 : -3, FEnabled ? -2 : -3);
        return R;
    default:
        return R;
    }
}

namespace {

void NotifyStyleChanged(TControl& Control) {
    // The parent hears of the change before its children. A control that is no TWinControl has no
    // children, and the recursion ends there.
    Control.Perform(CM_STYLECHANGED, 0, 0);
    auto* Parent = dynamic_cast<TWinControl*>(&Control);
    if (!Parent) {
        return;
    }
    // The children are listed before any of them is told, so a handler that adds or reorders
    // controls does not shift the loop's indexes.
    std::vector<TControl*> Children;
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        Children.push_back(Parent->Controls(I));
    }
    for (TControl* Child : Children) {
        NotifyStyleChanged(*Child);
    }
}

} // namespace

void TCustomStyleServices::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    // Set before anyone is told, so that handlers which ask for the look or repaint at once get
    // the new one.
    FEnabled = Value;
    for (HWND Wnd : GetTopLevelWindows()) {
        if (!IsWindow(Wnd)) {
            continue; // a handler before closed it
        }
        SendMessage(Wnd, WM_THEMECHANGED, 0, 0);
        // A window that belongs to no control still gets the message above and the redraw below;
        // only the walk through the controls is skipped.
        if (TWinControl* Control = FindControl(Wnd)) {
            NotifyStyleChanged(*Control);
        }
        // Asked again because the handlers that just ran may have closed this very window.
        if (IsWindow(Wnd)) {
            // The frame and all child windows are included, since borders and nested controls
            // change their look as well.
            RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
    }
}

TCustomStyleServices* StyleServices() {
    // One shared instance, made on the first call. The caller gets a pointer to it but does not
    // own it.
    static TCustomStyleServices Services;
    return &Services;
}

// The old setting is read in the initialiser, before the body changes it. Scopes may be nested as
// long as they end in reverse order.
TStyleServicesScope::TStyleServicesScope(bool Enabled) : FWasEnabled(StyleServices()->Enabled()) {
    StyleServices()->SetEnabled(Enabled);
}

TStyleServicesScope::~TStyleServicesScope() {
    // Goes through SetEnabled like the constructor, so windows are notified again, but not if the
    // setting is already the one to restore.
    StyleServices()->SetEnabled(FWasEnabled);
}

} // namespace kx
