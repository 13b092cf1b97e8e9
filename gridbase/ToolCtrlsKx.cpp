// ToolCtrlsKx.cpp: see the header. The text painter's two ways (one clipped text call, or DrawTextEx
// with margins) are the hot path of every grid paint; neither creates fonts or layouts per cell.
#include "gridbase/ToolCtrlsKx.h"

#include "gridbase/CacheAlphaBitmapKx.h"
#include "gridbase/GraphicProvidersKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Region.h"
#include "platform/rtl/IcuLibrary.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kx {

namespace {

// The fraction is cut off after clamping, so 127.9 gives 127. Callers that need rounding do it
// before they pass the value in.
int ClampChannel(double Value) {
    return static_cast<int>(std::clamp(Value, 0.0, 255.0));
}

// Rounds half to even, as the gradient and percentage mixes of the foundation do.
int RoundChannel(double Value) {
    // With the usual rounding mode 126.5 becomes 126 and 127.5 becomes 128. Clamping comes after
    // rounding, so the result is always a valid channel.
    return static_cast<int>(std::clamp(std::nearbyint(Value), 0.0, 255.0));
}

struct TRgbKx {
    int R, G, B;
};

// Resolves system colours to real RGB first, since the channel arithmetic of the mixes would be
// meaningless on a symbolic colour value.
TRgbKx Channels(TColor Color) {
    const TColorRef C = ColorToRGB(Color);
    return {GetRValue(C), GetGValue(C), GetBValue(C)};
}

// The casts keep only the low eight bits, so each channel must already be in 0..255. A 256 would
// wrap to 0 instead of staying bright.
TColor MakeColor(int R, int G, int B) {
    return static_cast<TColor>(RGB(static_cast<Byte>(R), static_cast<Byte>(G), static_cast<Byte>(B)));
}

// The colour Step / Steps of the way from From to To, per channel rounded half to even.
TColor GradientStep(const TRgbKx& From, const TRgbKx& To, Int64 Step, Int64 Steps) {
    // Steps must not be zero. Step 0 gives From and Step equal to Steps gives To. From 10 to 20,
    // step 1 of 4 is 12.5, which rounds to the even 12.
    const auto Channel = [&](int F, int T) { return RoundChannel(F - double(Step) * (F - T) / Steps); };
    return MakeColor(Channel(From.R, To.R), Channel(From.G, To.G), Channel(From.B, To.B));
}

} // namespace

// ---- colours

TColor MixColors(TColor FromColor, TColor ToColor, double Weight) {
    const TRgbKx F = Channels(FromColor);
    const TRgbKx T = Channels(ToColor);
    // Weight counts in 255ths of the way to ToColor. The change is cut toward zero, so a mix leans
    // to FromColor in either direction: 0 to 100 at weight 128 moves by 50.2 and gives 50.
    const auto Channel = [Weight](int From, int To) {
        return ClampChannel(From + std::trunc((To - From) / 255.0 * Weight));
    };
    return MakeColor(Channel(F.R, T.R), Channel(F.G, T.G), Channel(F.B, T.B));
}

TColor MixColorsByPercent(TColor Color1, TColor Color2, int Percent) {
    const TRgbKx A = Channels(Color1);
    const TRgbKx B = Channels(Color2);
    // Percent 0 gives Color1 and 100 gives Color2. A channel going from 0 to 255 at 50 is 127.5
    // and rounds to 128. A percentage outside 0..100 runs past the end colours until the clamp
    // stops it.
    const auto Channel = [Percent](int From, int To) {
        return RoundChannel(From + Percent * double(To - From) / 100.0);
    };
    return MakeColor(Channel(A.R, B.R), Channel(A.G, B.G), Channel(A.B, B.B));
}

int ColorLuminance(TColor Color) {
    const TRgbKx C = Channels(Color);
    // The weights add up to 256, so the shift by eight brings the sum back to 0..255. White gives
    // 255, and pure green gives 38250 >> 8 = 149.
    return (77 * C.R + 150 * C.G + 29 * C.B) >> 8;
}

TColor GrayOfColor(TColor Color) {
    const int L = ColorLuminance(Color);
    return MakeColor(L, L, L);
}

TColor DarkerColor(TColor A, TColor B) {
    // On equal luminance A wins. The chosen argument is returned as it was passed, so a system
    // colour stays a system colour.
    return ColorLuminance(B) < ColorLuminance(A) ? B : A;
}

// Converts the colour to hue, saturation and lightness, swaps in the new lightness and converts
// back. Lightness runs from 0 (black) to 256 (white). Pure red at 64 has L 0.25, Q 0.5 and P 0,
// and comes out as 128, 0, 0.
TColor ColorWithLightness(TColor Color, int Lightness) {
    const TRgbKx C = Channels(Color);
    const double R = C.R / 255.0, G = C.G / 255.0, B = C.B / 255.0;
    const double Max = std::max({R, G, B}), Min = std::min({R, G, B});
    double H = 0, S = 0;
    const double OldL = (Max + Min) / 2;
    // A grey has equal channels and no hue. Skipping it leaves S at 0 and avoids dividing by a
    // zero D.
    if (Max != Min) {
        const double D = Max - Min;
        S = OldL > 0.5 ? D / (2 - Max - Min) : D / (Max + Min);
        if (Max == R) {
            // Hue is counted in sixths of the circle here. When red leads and blue exceeds green
            // the quotient is negative, so 6 is added to keep H from falling below zero.
            H = (G - B) / D + (G < B ? 6 : 0);
        } else if (Max == G) {
            H = (B - R) / D + 2;
        } else {
            H = (R - G) / D + 4;
        }
        H /= 6;
    }
    const double L = std::clamp(Lightness, 0, 256) / 256.0;
    // A grey stays grey: only the new lightness counts, and 256 gives 255 in every channel.
    if (S == 0) {
        const int V = ClampChannel(std::lround(L * 255));
        return MakeColor(V, V, V);
    }
    // Q is the highest and P the lowest channel value that this lightness and saturation allow.
    // The Hue lambda places each channel between them.
    const double Q = L < 0.5 ? L * (1 + S) : L + S - L * S;
    const double P = 2 * L - Q;
    const auto Hue = [P, Q](double T) {
        // Red and blue are looked up a third of the circle to either side of H, which can step
        // past 0 or 1 by less than a full turn, so one correction is enough.
        T = T < 0 ? T + 1 : (T > 1 ? T - 1 : T);
        if (T < 1.0 / 6) {
            return P + (Q - P) * 6 * T;
        }
        if (T < 0.5) {
            return Q;
        }
        if (T < 2.0 / 3) {
            return P + (Q - P) * (2.0 / 3 - T) * 6;
        }
        return P;
    };
    return MakeColor(ClampChannel(std::lround(Hue(H + 1.0 / 3) * 255)), ClampChannel(std::lround(Hue(H) * 255)),
                     ClampChannel(std::lround(Hue(H - 1.0 / 3) * 255)));
}

// ---- gradients

void FillGradientRect(TCanvas& Canvas, const TRect& Rect, TColor FromColor, TColor ToColor) {
    // Row arithmetic is done in 64 bits because the edges may lie so far apart that their
    // difference does not fit an int.
    const Int64 H = Int64{Rect.Bottom} - Rect.Top;
    if (H < 1) {
        return;
    }
    // A rectangle may reach far beyond the surface; only the rows inside the clip box are drawn,
    // each in the colour of its place in the whole rectangle. A canvas without an image surface
    // shows nothing and has no clip box to go by: it is given every row, as a recording expects.
    const TRect Clip = Canvas.Width() > 0 ? Canvas.ClipRect() : Rect;
    // Rows are numbered from the top of the whole rectangle. With Top -100, height 1000 and a clip
    // from 0 to 50, rows 100 to 149 are drawn, and the first visible row has the colour of step
    // 100 of 999.
    const Int64 FirstRow = std::max<Int64>(0, Int64{Clip.Top} - Rect.Top);
    const Int64 EndRow = std::min<Int64>(H, Int64{Clip.Bottom} - Rect.Top);
    if (FirstRow >= EndRow || Rect.Right <= Clip.Left || Rect.Left >= Clip.Right) {
        return;
    }
    const TRgbKx F = Channels(FromColor);
    const TRgbKx T = Channels(ToColor);
    const TColor SavedBrush = Canvas.Brush()->Color();
    const TColor SavedPen = Canvas.Pen()->Color();
    const int SavedWidth = Canvas.Pen()->Width();
    Canvas.Pen()->SetWidth(1);
    for (Int64 Y = FirstRow; Y < EndRow; ++Y) {
        // A single row has no steps to divide by, so it takes FromColor directly. Otherwise H - 1
        // steps make the last row exactly ToColor.
        const TColor Row = H == 1 ? static_cast<TColor>(ColorToRGB(FromColor)) : GradientStep(F, T, Y, H - 1);
        const int Top = static_cast<int>(Rect.Top + Y);
        // Rows wider than one pixel are filled with the brush as boxes one pixel high. Narrower
        // ones are drawn with the pen, which is why its width was set to 1 before the loop.
        if (Rect.Right - Rect.Left > 1) {
            Canvas.Brush()->SetColor(Row);
            Canvas.FillRect(TRect{Rect.Left, Top, Rect.Right, Top + 1});
            continue;
        }
        Canvas.Pen()->SetColor(Row);
        Canvas.Polyline({TPoint{Rect.Left, Top}, TPoint{Rect.Right, Top}});
    }
    Canvas.Brush()->SetColor(SavedBrush);
    Canvas.Pen()->SetColor(SavedPen);
    Canvas.Pen()->SetWidth(SavedWidth);
}

void DrawGradientHorzLines(TCanvas& Canvas, const TPoint& Origin, const std::vector<TPoint>& Points, TColor FromColor,
                           TColor ToColor) {
    // Points holds a start and an end for each line, and an odd last point is ignored.
    const int N = static_cast<int>(Points.size() / 2);
    if (N == 0) {
        return;
    }
    const TRgbKx F = Channels(FromColor);
    const TRgbKx T = Channels(ToColor);
    // While an alpha bitmap is being captured the lines go to the shared alpha bitmap and the
    // canvas gets none of them, so its clip box is not consulted either.
    TCacheAlphaBitmapKx* Alpha = IsAlphaBitmapCaptured() ? SharedCacheAlphaBitmap(0, 0) : nullptr;
    const TColor SavedPen = Canvas.Pen()->Color();
    const bool Clipped = Alpha == nullptr && Canvas.Width() > 0;
    const TRect Clip = Clipped ? Canvas.ClipRect() : TRect{};
    for (int I = 0; I < N; ++I) {
        // A single line would give zero steps, so the divisor is at least 1 and the line takes
        // FromColor. Three lines get FromColor, the halfway colour and ToColor. The colour depends
        // on the index, so skipping clipped lines does not shift it.
        const TColor Color = GradientStep(F, T, I, std::max(N - 1, 1));
        const TPoint A{Origin.X + Points[2 * I].X, Origin.Y + Points[2 * I].Y};
        const TPoint B{Origin.X + Points[2 * I + 1].X, Origin.Y + Points[2 * I + 1].Y};
        if (Alpha) {
            // Only A's height and the horizontal distance are passed on, so both points of a pair
            // must lie on the same row.
            Alpha->DrawHorzLine(A, B.X - A.X, Color);
            continue;
        }
        if (Clipped && (A.Y < Clip.Top || A.Y >= Clip.Bottom)) {
            continue;
        }
        Canvas.Pen()->SetColor(Color);
        Canvas.Polyline({A, B});
    }
    Canvas.Pen()->SetColor(SavedPen);
}

// ---- style and input state

bool IsStyleServicesEnabled() {
    return StyleServices()->Enabled();
}

bool IsVclCustomStyleActive() {
    return TStyleManager::IsCustomStyleActive();
}

TShiftState ReadKeyboardShiftState() {
    TShiftState Result;
    // The high bit of the key state means the key is held. The low bit is the toggle state and
    // must be masked out.
    const auto Down = [](int Key) { return (GetKeyState(Key) & 0x8000) != 0; };
    if (Down(VK_SHIFT)) {
        Result.Include(ssShift);
    }
    if (Down(VK_MENU)) {
        Result.Include(ssAlt);
    }
    if (Down(VK_CONTROL)) {
        Result.Include(ssCtrl);
    }
    return Result;
}

bool FieldTypeCanBeImageIndex(TFieldType FieldType) {
    switch (FieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    // Floating-point and decimal fields count as well as integer ones. A type not listed here
    // gives false.
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftSingle:
        return true;
    default:
        return false;
    }
}

// ---- clip regions

HRGN IntersectCanvasClipRect(TCanvas& Canvas, const TRect& R) {
    // GetClipRgn copies into a region that must already exist, so an empty one is made first. It
    // returns 1 only if the canvas had a clip region.
    HRGN Saved = CreateRectRgn(0, 0, 0, 0);
    const bool Had = GetClipRgn(&Canvas, Saved) == 1;
    IntersectClipRect(&Canvas, R.Left, R.Top, R.Right, R.Bottom);
    if (Had) {
        return Saved;
    }
    // Without an earlier clip there is nothing to keep, so the region is freed and nullptr tells
    // the restore to remove clipping altogether.
    DeleteObject(Saved);
    return nullptr;
}

// Takes over Region: the canvas receives its own copy and the handle is deleted here, so the
// caller must not use it again. A null Region clears the clip.
void RestoreCanvasClipRegion(TCanvas& Canvas, HRGN Region) {
    SelectClipRgn(&Canvas, Region);
    if (Region) {
        DeleteObject(Region);
    }
}

void SaveAndIntersectClip(TCanvas& Canvas, const TRect& R, TSavedClipKx& Saved) {
    Saved.Region = IntersectCanvasClipRect(Canvas, R);
    Saved.HadClip = Saved.Region != nullptr;
}

void RestoreClip(TCanvas& Canvas, TSavedClipKx& Saved) {
    RestoreCanvasClipRegion(Canvas, Saved.Region);
    // The handle has just been deleted, so the record is emptied rather than left holding it.
    Saved = {};
}

// ---- pop-up closing clicks

namespace {

// A control without a window of its own receives its mouse messages through its parent. The result
// is null when it has no parent, which PendingPress accepts.
TWinControl* PressWindowOf(TControl* Control) {
    if (auto* Win = dynamic_cast<TWinControl*>(Control)) {
        return Win;
    }
    return Control->Parent();
}

// The next press for Window, when no release is ahead of it.
bool PendingPress(TWinControl* Window, TMsg& Msg) {
    if (!Window || !Window->HandleAllocated()) {
        return false;
    }
    // The message range also covers WM_LBUTTONUP, which lies between the two press messages. A
    // waiting release is therefore found first and makes the check below fail. Nothing is taken
    // from the queue yet.
    if (!PeekMessage(Msg, Window->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE)) {
        return false;
    }
    return Msg.Message == WM_LBUTTONDOWN || Msg.Message == WM_LBUTTONDBLCLK;
}

TPoint PressPoint(const TMsg& Msg) {
    // The halves are cast to a signed 16-bit type so that points left of or above the window stay
    // negative: 0xFFFF is -1, not 65535.
    return {static_cast<SmallInt>(Msg.LParam & 0xFFFF), static_cast<SmallInt>((Msg.LParam >> 16) & 0xFFFF)};
}

void RemovePress(TWinControl* Window) {
    TMsg Msg;
    // Uses the same window and range as PendingPress, so it removes the message that was just
    // examined. Call it only after PendingPress has returned true.
    PeekMessage(Msg, Window->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE);
}

} // namespace

bool PeekMouseDownOnControl(TControl* Control) {
    TWinControl* Window = Control ? PressWindowOf(Control) : nullptr;
    TMsg Msg;
    // A press meant for something else stays in the queue and is handled as usual. Only a match is
    // swallowed.
    if (!PendingPress(Window, Msg) || Window->ControlAtPos(PressPoint(Msg), true) != Control) {
        return false;
    }
    RemovePress(Window);
    return true;
}

bool PeekMouseDownInControlRect(TControl* Control, const TRect& Rect) {
    TWinControl* Window = Control ? PressWindowOf(Control) : nullptr;
    TMsg Msg;
    if (!PendingPress(Window, Msg)) {
        return false;
    }
    TPoint P = PressPoint(Msg);
    if (Window != Control) {
        if (Window->ControlAtPos(P, true) != Control) {
            return false;
        }
        // The press is in the parent's coordinates, while Rect and the client area are in the
        // control's. A press at 130, 45 on a control placed at 100, 40 becomes 30, 5.
        P = {P.X - Control->Left(), P.Y - Control->Top()};
    }
    const auto Inside = [&P](const TRect& R) {
        return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
    };
    // The point must lie in both rectangles, so a Rect reaching outside the control cannot match
    // there. Right and bottom edges are exclusive.
    if (!Inside(Control->ClientRect()) || !Inside(Rect)) {
        return false;
    }
    RemovePress(Window);
    return true;
}

// ---- text

bool TextStartsRightToLeft(const String& Text, bool Default) {
    // Empty text counts as left to right whatever Default says.
    if (Text.empty()) {
        return false;
    }
    UChar32 Ch = Text[0];
    // A character beyond the basic plane takes two code units, which must be joined before its
    // direction is looked up. A lone surrogate is looked up as it is.
    if (U16_IS_LEAD(Text[0]) && Text.size() > 1 && U16_IS_TRAIL(Text[1])) {
        Ch = U16_GET_SUPPLEMENTARY(Text[0], Text[1]);
    }
    switch (Icu().CharDirection(Ch)) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
        return true;
    case U_LEFT_TO_RIGHT:
        return false;
    // Only the first character is examined. One without a strong direction, such as a space or a
    // European digit, leaves the choice to the caller.
    default:
        return Default;
    }
}

int TextWidthByDrawText(TCanvas& Canvas, const String& Text) {
    TRect R{0, 0, 1, 0};
    // DT_CALCRECT only measures: without word breaking it widens the one-pixel rectangle to fit
    // the text. DT_NOPREFIX makes an ampersand count as a character.
    DrawText(&Canvas, Text, R, DT_CALCRECT | DT_NOPREFIX);
    return R.Right - R.Left;
}

namespace {

// The three values differ only in their lowest bits, which select the alignment. The caller adds
// wrapping, ellipsis and reading order on top.
constexpr unsigned AlignmentFlags(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify:
        return 0x842;
    case taCenter:
        return 0x841;
    default:
        return 0x840;
    }
}

// Brush colour and style put back when the painter leaves, also on an exception.
class TBrushRestore {
public:
    explicit TBrushRestore(TCanvas& Canvas)
        : FCanvas(Canvas), FColor(Canvas.Brush()->Color()), FStyle(Canvas.Brush()->Style()) {}
    ~TBrushRestore() {
        FCanvas.Brush()->SetColor(FColor);
        // The style goes back after the colour, so it holds whatever setting the colour may do to
        // it.
        FCanvas.Brush()->SetStyle(FStyle);
    }
    TBrushRestore(const TBrushRestore&) = delete;
    TBrushRestore& operator=(const TBrushRestore&) = delete;

private:
    TCanvas& FCanvas;
    TColor FColor;
    TBrushStyle FStyle;
};

void WriteSimpleText(TCanvas& Canvas, const TRect& ARect, int DX, int DY, const String& Text, TAlignment Alignment,
                     TTextLayout Layout) {
    // One measurement at most: a left-aligned text needs no width, and the height is the font's.
    int Width = 0;
    if (Alignment != taLeftJustify) {
        const TFontStyles Style = Canvas.Font()->Style();
        // Bold and italic glyphs can reach beyond their advance width, so these styles are
        // measured through DrawText instead of the plain text width.
        const bool Overhang = Style.Contains(TFontStyle::fsBold) || Style.Contains(TFontStyle::fsItalic);
        Width = Overhang ? TextWidthByDrawText(Canvas, Text) : Canvas.TextWidth(Text);
    }
    int X = ARect.Left + DX;
    if (Alignment == taRightJustify) {
        // In a rectangle from 0 to 100, a text 40 wide with DX 2 starts at 57, keeping one more
        // pixel free on the right. The centred case below ignores DX and starts at 30.
        X = ARect.Right - Width - DX - 1;
    } else if (Alignment == taCenter) {
        X = ARect.Right == ARect.Left ? 0 : (ARect.Right - ARect.Left) / 2 + ARect.Left - Width / 2;
    }
    int Y = ARect.Top;
    if (Layout != tlTop) {
        TTextMetric Metric;
        GetTextMetrics(&Canvas, Metric);
        const int Height = Metric.tmHeight;
        // Text too tall for the rectangle stays at the top, so its upper part remains visible. For
        // a height of 13 in 0 to 20 with DY 1, centred text ends up at 3 and bottom text at 6,
        // since DY is added again when drawing.
        if (Height < ARect.Bottom - ARect.Top - DY) {
            Y = Layout == tlCenter ? (ARect.Top + ARect.Bottom - Height) / 2 - DY : ARect.Bottom - Height - 2 * DY;
        }
    }
    Canvas.TextRect(ARect, X, Y + DY, Text);
}

// A single line is as high as the font, so only wrapped or multi-line text is laid out to measure.
int FormattedTextHeight(TCanvas& Canvas, const String& Text, const TRect& R, unsigned Flags, TDrawTextParams& Params) {
    if (Flags & DT_SINGLELINE) {
        TTextMetric Metric;
        GetTextMetrics(&Canvas, Metric);
        return Metric.tmHeight;
    }
    // Measuring overwrites the rectangle, so a copy is used. The flags and margins must match the
    // later drawing, or the lines would wrap differently from what was measured.
    TRect Measured = R;
    DrawTextEx(&Canvas, Text, -1, Measured, Flags | DT_CALCRECT, &Params);
    return Measured.Bottom - Measured.Top;
}

void WriteFormattedText(TCanvas& Canvas, const TRect& ARect, bool FillRect, int DX, int DY, const String& Text,
                        TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis, int LeftMargin,
                        int RightMargin, bool RightToLeft, bool SingleLine) {
    if (FillRect) {
        Canvas.FillRect(ARect);
    }
    unsigned Flags = AlignmentFlags(Alignment);
    // Word wrap takes precedence over SingleLine, because DT_SINGLELINE would suppress the line
    // breaks.
    if (WordWrap) {
        Flags |= DT_WORDBREAK;
    } else if (SingleLine) {
        Flags |= DT_SINGLELINE;
    }
    if (EndEllipsis) {
        Flags |= DT_END_ELLIPSIS;
    }
    if (RightToLeft) {
        Flags |= DT_RTLREADING;
    }
    TDrawTextParams Params;
    Params.iLeftMargin = LeftMargin;
    // The indent DX counts from the aligned edge, so a right-aligned text keeps it off the right.
    Params.iRightMargin = Alignment == taRightJustify ? RightMargin + DX : RightMargin;
    TRect R = ARect;
    R.Left += DX;
    // Centred text is indented on both sides so that its middle stays put: 0 to 100 with DX 2
    // becomes 2 to 98, still centred on 50.
    if (Alignment == taCenter) {
        R.Right -= DX;
    }
    const TRect Before = R;
    if (Layout != tlTop) {
        const int Height = FormattedTextHeight(Canvas, Text, R, Flags, Params);
        // Text higher than the rectangle gets a top above it: a height of 39 centred in 0 to 20
        // starts at -9. DY plays no part in the centred case.
        R.Top = Layout == tlBottom ? R.Bottom - Height - DY : (R.Top + R.Bottom - Height) / 2;
    } else {
        R.Top += DY;
    }
    if (R.Top >= Before.Top) {
        DrawTextEx(&Canvas, Text, -1, R, Flags, &Params);
        return;
    }
    // R now begins above the cell, so DrawTextEx's own clipping to R would let the text spill over
    // what lies above. The clip to the former rectangle prevents that.
    TClipGuard Clip(Canvas, Before);
    DrawTextEx(&Canvas, Text, -1, R, Flags, &Params);
}

} // namespace

void WriteTextInRect(TCanvas& Canvas, const TRect& ARect, bool FillRect, int DX, int DY, const String& Text,
                     TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis, int LeftMargin,
                     int RightMargin, bool RightToLeft, bool SingleLine) {
    // Every colour of our image surfaces is pure, so the off-screen way for dithered brushes is
    // never needed: the text always goes straight onto the canvas.
    TBrushRestore Restore(Canvas);
    if (!FillRect) {
        // A clear brush makes the text calls leave the background alone. The guard above brings
        // the old style back.
        Canvas.Brush()->SetStyle(bsClear);
    }
    // The simple painter knows nothing of margins, wrapping, ellipsis or several lines, so a
    // request for one of them, or a very long text, takes the DrawTextEx way.
    const bool Formatted =
        WordWrap || EndEllipsis || LeftMargin != 0 || RightMargin != 0 || Text.size() > 32768 || !SingleLine;
    if (Formatted) {
        WriteFormattedText(Canvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis, LeftMargin,
                           RightMargin, RightToLeft, SingleLine);
        return;
    }
    WriteSimpleText(Canvas, ARect, DX, DY, Text, Alignment, Layout);
}

namespace {

// The canvas font put back when the writer leaves, also on an exception.
class TFontRestore {
public:
    // A full copy is kept because the writer changes the name and orientation on the canvas's own
    // font object.
    explicit TFontRestore(TCanvas& Canvas) : FCanvas(Canvas), FSaved(New<TFont>()) { FSaved->Assign(Canvas.Font()); }
    ~TFontRestore() { FCanvas.Font()->Assign(FSaved.get()); }
    TFontRestore(const TFontRestore&) = delete;
    TFontRestore& operator=(const TFontRestore&) = delete;

private:
    TCanvas& FCanvas;
    TOwnedPtr<TFont> FSaved;
};

} // namespace

int WriteRotatedText(TCanvas& Canvas, const TRect& ARect, bool FillRect, int DX, int DY, const String& Text,
                     TAlignment Alignment, TTextLayout Layout, int Angle, bool CalcOnly) {
    TFontRestore RestoreFont(Canvas);
    if (SameText(Canvas.Font()->Name(), u"Default")) {
        Canvas.Font()->SetName(u"MS Sans Serif");
    }
    // Measured before the font is turned, so this is the length along the baseline. It is returned
    // in both modes.
    const int Width = Canvas.TextWidth(Text);
    // Angle is in degrees and the font orientation in tenths of a degree, so 90 becomes 900.
    Canvas.Font()->SetOrientation(Angle * 10);
    if (CalcOnly) {
        return Width;
    }
    // The turned text's frame: its width runs along the rectangle's height, its height across.
    const int TextHeight = Canvas.TextHeight(Text);
    const int H = ARect.Bottom - ARect.Top;
    int X = ARect.Left + DX;
    if (Alignment == taRightJustify) {
        X = ARect.Right - TextHeight;
    } else if (Alignment == taCenter) {
        X = (ARect.Right - ARect.Left) / 2 + ARect.Left - TextHeight / 2;
    }
    // Text turned by 90 degrees runs upwards from its starting point, so Y is the lower end. Top
    // layout therefore starts Width below the upper edge.
    int Y = ARect.Top + Width;
    if (Layout == tlBottom) {
        Y = ARect.Bottom - DY;
    } else if (Layout == tlCenter) {
        // For a height of 100 and a text 40 long, the start lies 30 above the bottom edge and the
        // text ends 30 below the top.
        Y = ARect.Bottom - H / 2 + Width / 2;
    }
    TBrushRestore RestoreBrush(Canvas);
    if (!FillRect) {
        Canvas.Brush()->SetStyle(bsClear);
    }
    Canvas.TextRect(ARect, X, Y, Text);
    return Width;
}

int WriteVerticalText(TCanvas& Canvas, const TRect& ARect, bool FillRect, int DX, int DY, const String& Text,
                      TAlignment Alignment, TTextLayout Layout, bool CalcOnly) {
    return WriteRotatedText(Canvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, 90, CalcOnly);
}

// ---- process-wide drawing objects

namespace {

struct TSharedTextBitmapKx {
    TOwnedPtr<TBitmap> Bitmap;
    int RefCount = 0;
};

// The static inside the function is built on first use, so callers do not depend on the start-up
// order of other units.
TSharedTextBitmapKx& SharedText() {
    static TSharedTextBitmapKx Shared;
    return Shared;
}

} // namespace

void AcquireSharedTextBitmap() {
    TSharedTextBitmapKx& Shared = SharedText();
    // Only the first user creates the bitmap. Each later call just adds a reference and needs its
    // own release.
    if (Shared.RefCount++ == 0) {
        Shared.Bitmap.reset(New<TBitmap>());
    }
}

void ReleaseSharedTextBitmap() {
    TSharedTextBitmapKx& Shared = SharedText();
    // A release without a matching acquire is ignored, so the count cannot go negative.
    if (Shared.RefCount == 0) {
        return;
    }
    if (--Shared.RefCount == 0) {
        Shared.Bitmap.reset();
        // The last release also frees the shared alpha bitmap, the one DrawGradientHorzLines draws
        // into during a capture.
        FreeSharedCacheAlphaBitmap();
    }
}

int SharedTextBitmapRefCount() {
    return SharedText().RefCount;
}

void InitToolCtrlsKxDrawing() {
    AcquireSharedTextBitmap();
    InitGraphicProviderList();
}

// Undoes the start-up in reverse order. The text bitmap goes away here only if no one else still
// holds a reference.
void DoneToolCtrlsKxDrawing() {
    DoneGraphicProviderList();
    ReleaseSharedTextBitmap();
}

} // namespace kx
