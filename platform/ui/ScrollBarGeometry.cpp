// ScrollBarGeometry.cpp: scroll-bar layout, hit testing and classic painting.
#include "platform/ui/ScrollBarGeometry.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"

#include <algorithm>

namespace kx {

namespace {

// A rectangle across the bar from Start to End along it.
TRect Across(const TRect& Bar, bool Vertical, int Start, int End) {
    // Only the two coordinates along the bar vary; the cross extent is copied from Bar, so the
    // arrows, track and thumb built here share its full breadth.
    return Vertical ? Rect(Bar.Left, Start, Bar.Right, End) : Rect(Start, Bar.Top, End, Bar.Bottom);
}

} // namespace

// Lays the bar out once from its ends inwards; PartAt, PositionAt and PaintScrollBar then only
// read the result. For a vertical 17 by 100 bar from 0, range 0..99, page 10 and Pos 45, the
// arrows take 17 each, the track 66, and the thumb spans 46 to 54.
TScrollBarGeometry::TScrollBarGeometry(const TRect& ABar, bool AVertical, int Min, int Max, int Page, int Pos)
    : Bar(ABar), Vertical(AVertical), FMin(Min) {
    const int Start = Vertical ? Bar.Top : Bar.Left;
    const int End = Vertical ? Bar.Bottom : Bar.Right;
    const int Length = End - Start;
    const int Breadth = Vertical ? Bar.Width() : Bar.Height();
    // Capping at half the length keeps the arrows from overlapping on a short bar.
    const int Arrow = std::max(0, std::min(Breadth, Length / 2));
    FirstArrow = Across(Bar, Vertical, Start, Start + Arrow);
    SecondArrow = Across(Bar, Vertical, End - Arrow, End);
    Track = Across(Bar, Vertical, Start + Arrow, End - Arrow);
    // Widened before subtracting, since the count of positions in a full int range does not fit an
    // int.
    const Int64 Range = Int64(Max) - Min + 1;
    Scrolls = Max > Min && (Page <= 0 || Page < Range);
    const int TrackLength = Length - 2 * Arrow;
    // Leaves Thumb empty and FSpan at 1. It also guards the clamp below, whose lower bound must
    // not exceed its upper one.
    if (!Scrolls || TrackLength < MinThumb) {
        return;
    }
    int Size = Page > 0 ? static_cast<int>(TrackLength * Int64(Page) / Range) : Breadth;
    Size = std::clamp(Size, MinThumb, TrackLength);
    // Pos stops where the last page begins: range 100 with page 10 gives 90. Without a page it
    // runs up to Max.
    FSpan = static_cast<int>(std::max<Int64>(1, Range - std::max(Page, 1)));
    const int Offset = static_cast<int>(Int64(TrackLength - Size) * std::clamp(Pos - Min, 0, FSpan) / FSpan);
    Thumb = Across(Bar, Vertical, Start + Arrow + Offset, Start + Arrow + Offset + Size);
}

TScrollBarPart TScrollBarGeometry::PartAt(const TPoint& P) const {
    if (!Bar.Contains(P)) {
        return TScrollBarPart::None;
    }
    if (FirstArrow.Contains(P)) {
        return TScrollBarPart::FirstArrow;
    }
    if (SecondArrow.Contains(P)) {
        return TScrollBarPart::SecondArrow;
    }
    // Must precede the paging test, as an empty thumb has no meaningful start to compare with.
    if (Thumb.IsEmpty()) {
        return TScrollBarPart::None;
    }
    if (Thumb.Contains(P)) {
        return TScrollBarPart::Thumb;
    }
    return AlongOf(P) < ThumbStart() ? TScrollBarPart::PageBefore : TScrollBarPart::PageAfter;
}

// Inverse of the constructor's offset formula, rounded to nearest. With the bar above, Along 46 is
// offset 29 of 58 free pixels, which gives 45 again. Results stay within FMin..FMin + FSpan.
int TScrollBarGeometry::PositionAt(int Along) const {
    const int TrackStart = Vertical ? Track.Top : Track.Left;
    const int TrackLength = Vertical ? Track.Height() : Track.Width();
    const int ThumbLength = Vertical ? Thumb.Height() : Thumb.Width();
    // At least 1, as a thumb filling the track would otherwise cause a division by zero.
    const int Free = std::max(1, TrackLength - ThumbLength);
    const int Offset = std::clamp(Along - TrackStart, 0, Free);
    return FMin + static_cast<int>((Int64(Offset) * FSpan + Free / 2) / Free);
}

void PaintScrollBar(HDC DC, const TScrollBarGeometry& G, bool Enabled, TScrollBarPart Pressed) {
    const bool Active = Enabled && G.Scrolls;
    TBrush* Brush = DC->Brush();
    TBitmap* Checker = AllocPatternBitmap(clBtnFace, clBtnHighlight);
    Brush->SetBitmap(Checker);
    DC->FillRect(G.Track);
    // Detaches the checker so that later fills through this canvas's brush don't use it.
    Brush->SetBitmap(nullptr);
    const unsigned Inactive = Active ? 0 : DFCS_INACTIVE;
    // Pushed replaces inactive only on an active bar, so a disabled one ignores Pressed.
    auto ArrowState = [&](TScrollBarPart Part) { return Active && Pressed == Part ? DFCS_PUSHED : Inactive; };
    TRect First = G.FirstArrow;
    TRect Second = G.SecondArrow;
    DrawFrameControl(DC, First, DFC_SCROLL,
                     (G.Vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | ArrowState(TScrollBarPart::FirstArrow));
    DrawFrameControl(DC, Second, DFC_SCROLL,
                     (G.Vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | ArrowState(TScrollBarPart::SecondArrow));
    if (Active && !G.Thumb.IsEmpty()) {
        TRect Thumb = G.Thumb;
        DrawEdge(DC, Thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

} // namespace kx
