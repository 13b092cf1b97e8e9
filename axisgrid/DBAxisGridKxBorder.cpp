// DBAxisGridKxBorder.cpp: the grid's extended border. When the border object asks for it, the
// window drops its own frame and keeps one pixel on each side named in EdgeBorders as its
// non-client area, which the grid paints itself after the window's own non-client painting.
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

// Settles the border once per window creation: FExtendedBorderInForce and FBorderWidth are set
// here and read by the size and paint handlers below. The width is zeroed first, so a window
// recreated without the extended border reserves no pixel.
void TCustomDBAxisGridKx::CreateParams(TCreateParams& Params) {
    TCustomGridKx::CreateParams(Params);
    FBorderWidth = 0;
    FExtendedBorderInForce = FBorder != nullptr && FBorder->ExtendedDraw();
    if (FExtendedBorderInForce) {
        Params.Style &= ~WS_BORDER;
        Params.ExStyle &= ~WS_EX_CLIENTEDGE;
        FBorderWidth = BorderStyle() == bsSingle ? 1 : 0;
    }
    Params.Style |= WS_CLIPCHILDREN;
}

// The inherited handler runs first, and the border is cut from what it leaves. LParam points to a
// rectangle, or to a structure that begins with one, so the cast holds for both forms of the
// message. With only ebLeft and ebTop, a 200 by 100 area becomes 199 by 99.
void TCustomDBAxisGridKx::WMNCCalcSize(TMessage& Message) {
    TCustomGridKx::WMNCCalcSize(Message);
    if (FBorderWidth == 0 || Message.LParam == 0) {
        return;
    }
    TRect& R = *reinterpret_cast<TRect*>(Message.LParam);
    const TEdgeBorders Sides = FBorder->EdgeBorders();
    R.Left += Sides.Contains(ebLeft) ? FBorderWidth : 0;
    R.Top += Sides.Contains(ebTop) ? FBorderWidth : 0;
    R.Right -= Sides.Contains(ebRight) ? FBorderWidth : 0;
    R.Bottom -= Sides.Contains(ebBottom) ? FBorderWidth : 0;
}

void TCustomDBAxisGridKx::WMNCPaint(TMessage& Message) {
    TCustomGridKx::WMNCPaint(Message);
    if (FExtendedBorderInForce && !ControlStyle().Contains(csOverrideStylePaint)) {
        PaintNonClientBorder();
    }
}

void TCustomDBAxisGridKx::PaintNonClientBorder() {
    if (FBorderWidth == 0 || !HandleAllocated()) {
        return;
    }
    const HWND Wnd = WindowHandle();
    HDC DC = GetWindowDC(Wnd);
    if (!DC) {
        return;
    }
    const TScopeExit Release([&] { ReleaseDC(Wnd, DC); });
    // A window DC has its origin at the window's corner, not the client area's, so this rectangle
    // covers the reserved pixels too.
    TRect R{0, 0, Width(), Height()};
    const TEdgeBorders Sides = FBorder->EdgeBorders();
    if (FBorder->Color() == clDefault) {
        unsigned Flags = (Sides.Contains(ebLeft) ? BF_LEFT : 0) | (Sides.Contains(ebTop) ? BF_TOP : 0) |
                         (Sides.Contains(ebRight) ? BF_RIGHT : 0) | (Sides.Contains(ebBottom) ? BF_BOTTOM : 0);
        if (!Ctl3D()) {
            Flags |= BF_FLAT;
        }
        DrawEdge(DC, R, BDR_SUNKENOUTER, Flags);
        return;
    }
    // One-pixel lines along the chosen sides, each its whole length.
    const TColor Color = FBorder->Color();
    if (Sides.Contains(ebLeft)) {
        FillRect(DC, TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, Color);
    }
    if (Sides.Contains(ebTop)) {
        FillRect(DC, TRect{R.Left, R.Top, R.Right, R.Top + 1}, Color);
    }
    // FillRect leaves out the right and bottom edges: at width 200 this fills column 199, the last
    // one.
    if (Sides.Contains(ebRight)) {
        FillRect(DC, TRect{R.Right - 1, R.Top, R.Right, R.Bottom}, Color);
    }
    if (Sides.Contains(ebBottom)) {
        FillRect(DC, TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom}, Color);
    }
}

// SWP_FRAMECHANGED makes the system ask for the client area again although the size stays, so
// changed EdgeBorders take effect. FBorderWidth is not recomputed here; a change to ExtendedDraw
// or the border style needs a new window.
void TCustomDBAxisGridKx::NotifyFrameChanged() {
    if (HandleAllocated()) {
        SetWindowPos(WindowHandle(), 0, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace kx
