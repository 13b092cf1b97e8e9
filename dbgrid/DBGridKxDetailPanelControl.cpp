// DBGridKxDetailPanelControl.cpp: the row detail panel's container. Its single border, the bevel
// kind and the sizing bar are its non-client area: the window keeps no frame style of its own, so
// changing any of them asks for the frame again instead of a new window (the children stay).
// Sizing: a non-client press on the bar takes the capture and the client moves that follow set
// the panel's Height; the non-client moves while captured add nothing.
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"

#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// Hosts the detail controls inside a frame it measures and paints itself, and lets the user drag
// the bar at its bottom. FrameInsets reserves the frame's space and PaintFrame fills it from the
// same settings, so the widths in both must stay in step. In a drag, WMNCHitTest marks the bar,
// WndProc takes the capture and stores FYDelta, and WMMouseMove passes the new height to the
// grid's panel settings, whose placement then resizes this control. Releasing the button or a
// cancel ends the drag.
constexpr int DetailControlWidth = 185;
constexpr int DetailControlHeight = 41;

TPoint DetailMessagePoint(const TMessage& Message) {
    // The casts keep the sign: on a monitor left of the main one the word 0xFFF6 means -10, not
    // 65526.
    return TPoint{static_cast<SmallInt>(Message.LParam & 0xFFFF),
                  static_cast<SmallInt>((Message.LParam >> 16) & 0xFFFF)};
}

} // namespace

void TRowDetailPanelControlKx::Create(TComponent* AOwner) {
    TCustomPanel::Create(AOwner);
    // A starting size only; the grid sets the real bounds when it places the control.
    SetBounds(Left(), Top(), DetailControlWidth, DetailControlHeight);
    SetShowCaption(false);
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks,
                                                   csSetCaption, csReplicatable});
}

void TRowDetailPanelControlKx::CreateParams(TCreateParams& Params) {
    TCustomPanel::CreateParams(Params);
    // A border style left on the window would make the system reserve and draw an edge of its own
    // on top of the space FrameInsets takes.
    Params.Style &= ~WS_BORDER;
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TRowDetailPanelControlKx::SetBorderStyle(TBorderStyle Value) {
    if (Value != FBorderStyle) {
        FBorderStyle = Value;
        FrameChanged();
    }
}

void TRowDetailPanelControlKx::SetBevelKind(TBevelKind Value) {
    if (Value != FBevelKind) {
        FBevelKind = Value;
        FrameChanged();
    }
}

void TRowDetailPanelControlKx::SetVertSizing(bool Value) {
    if (Value != FVertSizing) {
        FVertSizing = Value;
        FrameChanged();
    }
}

void TRowDetailPanelControlKx::SetSizingBarHeight(int Value) {
    if (Value != FSizingBarHeight) {
        FSizingBarHeight = Value;
        FrameChanged();
    }
}

void TRowDetailPanelControlKx::SetSizingBarBeveled(bool Value) {
    if (Value != FSizingBarBeveled) {
        FSizingBarBeveled = Value;
        // The bevel lies inside the bar's height, so the insets stay the same and repainting is
        // enough.
        PaintFrame();
    }
}

void TRowDetailPanelControlKx::FrameChanged() {
    if (HandleAllocated()) {
        // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE although size and position stay;
        // without it the client area would keep the old insets. Before the window exists there is
        // nothing to refresh.
        SetWindowPos(WindowHandle(), 0, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
    }
}

// The layers add up from the outside in. A single 3D border (2), a non-flat bevel on all edges (2)
// and a sizing bar of 6 give 4 on the left, top and right and 10 at the bottom. Edges left out of
// the bevel get the border alone.
TRect TRowDetailPanelControlKx::FrameInsets() const {
    const int Border = FBorderStyle == bsSingle ? (Ctl3D() ? 2 : 1) : 0;
    TRect R{Border, Border, Border, Border};
    if (FBevelKind != bkNone) {
        const int Edge = FBevelKind == bkFlat ? 1 : 2;
        const TBevelEdges Edges = BevelEdges();
        R.Left += Edges.Contains(TBevelEdge::beLeft) ? Edge : 0;
        R.Top += Edges.Contains(TBevelEdge::beTop) ? Edge : 0;
        R.Right += Edges.Contains(TBevelEdge::beRight) ? Edge : 0;
        R.Bottom += Edges.Contains(TBevelEdge::beBottom) ? Edge : 0;
    }
    if (FVertSizing) {
        R.Bottom += FSizingBarHeight;
    }
    return R;
}

void TRowDetailPanelControlKx::WMNCCalcSize(TMessage& Message) {
    TCustomPanel::WMNCCalcSize(Message);
    if (Message.LParam == 0) {
        return;
    }
    // The message carries either a rectangle or a structure that begins with one, so this cast
    // fits both forms.
    TRect& R = *reinterpret_cast<TRect*>(Message.LParam);
    const TRect In = FrameInsets();
    R.Left += In.Left;
    R.Top += In.Top;
    // Keeps the rectangle from turning inside out when the window is smaller than its frame; the
    // client area is then empty.
    R.Right = std::max(R.Left, static_cast<int>(R.Right - In.Right));
    R.Bottom = std::max(R.Top, static_cast<int>(R.Bottom - In.Bottom));
}

void TRowDetailPanelControlKx::WMNCPaint(TMessage& Message) {
    TCustomPanel::WMNCPaint(Message);
    PaintFrame();
}

void TRowDetailPanelControlKx::PaintFrame() {
    if (!HandleAllocated()) {
        return;
    }
    const HWND Wnd = WindowHandle();
    // This DC covers the whole window with its origin at the window's corner, so the rectangle
    // starts at 0,0 and includes the frame.
    HDC DC = GetWindowDC(Wnd);
    if (!DC) {
        return;
    }
    // Bound to the scope because the method can also leave early, when there is no bar to paint.
    const TScopeExit Release([&] { ReleaseDC(Wnd, DC); });
    TRect R{0, 0, Width(), Height()};
    if (FBorderStyle == bsSingle) {
        if (Ctl3D()) {
            DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT);
            InflateRect(R, -2, -2);
        } else {
            FrameRect(DC, R, clWindowFrame);
            InflateRect(R, -1, -1);
        }
    }
    if (FBevelKind != bkNone) {
        const TBevelEdges Edges = BevelEdges();
        const unsigned Flags = (Edges.Contains(TBevelEdge::beLeft) ? BF_LEFT : 0) |
                               (Edges.Contains(TBevelEdge::beTop) ? BF_TOP : 0) |
                               (Edges.Contains(TBevelEdge::beRight) ? BF_RIGHT : 0) |
                               (Edges.Contains(TBevelEdge::beBottom) ? BF_BOTTOM : 0);
        const unsigned Edge = FBevelKind == bkFlat ? BDR_SUNKENOUTER : FBevelKind == bkSoft ? EDGE_ETCHED : EDGE_SUNKEN;
        DrawEdge(DC, R, Edge, Flags | (FBevelKind == bkFlat ? BF_FLAT : 0));
        const int W = FBevelKind == bkFlat ? 1 : 2;
        // The rectangle shrinks only on edges that have a bevel, by the widths FrameInsets uses,
        // so the bar lands exactly in its reserved space.
        R.Left += Edges.Contains(TBevelEdge::beLeft) ? W : 0;
        R.Top += Edges.Contains(TBevelEdge::beTop) ? W : 0;
        R.Right -= Edges.Contains(TBevelEdge::beRight) ? W : 0;
        R.Bottom -= Edges.Contains(TBevelEdge::beBottom) ? W : 0;
    }
    if (!FVertSizing || FSizingBarHeight <= 0) {
        return;
    }
    TRect Bar{R.Left, R.Bottom - FSizingBarHeight, R.Right, R.Bottom};
    if (FSizingBarBeveled && Bar.Height() >= 2) {
        // The face colour goes down first so that it stays visible in the end pixels, which the
        // shadow and highlight lines leave free. Moving Bar.Top then protects both lines from the
        // last fill: a bar of 6 has 2 rows of bevel and 4 of face.
        FillRect(DC, TRect{Bar.Left, Bar.Top, Bar.Right, Bar.Top + 2}, clBtnFace);
        FillRect(DC, TRect{Bar.Left + 1, Bar.Top, Bar.Right - 1, Bar.Top + 1}, clBtnShadow);
        FillRect(DC, TRect{Bar.Left + 1, Bar.Top + 1, Bar.Right - 1, Bar.Top + 2}, clBtnHighlight);
        Bar.Top += 2;
    }
    FillRect(DC, Bar, clBtnFace);
}

void TRowDetailPanelControlKx::WMNCHitTest(TMessage& Message) {
    TCustomPanel::WMNCHitTest(Message);
    // During a capture the state found at the press is kept, wherever the mouse goes.
    if (MouseCapture()) {
        return;
    }
    const TPoint Screen = DetailMessagePoint(Message);
    const TPoint Origin = ClientToScreen(TPoint{0, 0});
    // The zone is the bar: everything below the client area and above the bottom frame.
    FHitTest = TPoint{Screen.X - Origin.X, Screen.Y - Origin.Y};
    FSizeArea = FVertSizing && FHitTest.Y >= ClientHeight() && Message.Result != HTNOWHERE;
    if (FSizeArea) {
        // HTBORDER makes the press arrive as WM_NCLBUTTONDOWN, which WndProc waits for, and starts
        // no sizing by the system. WMSetCursor looks for the same code.
        Message.Result = HTBORDER;
    }
}

void TRowDetailPanelControlKx::WMSetCursor(TMessage& Message) {
    const int Hit = static_cast<SmallInt>(Message.LParam & 0xFFFF);
    if (FVertSizing && (FSizing || (Hit == HTBORDER && FSizeArea))) {
        ::kx::SetCursor(CursorHandle(crVSplit));
        // A result of 1 stops further processing, which could set another cursor.
        Message.Result = 1;
        return;
    }
    TCustomPanel::WMSetCursor(Message);
}

void TRowDetailPanelControlKx::WMMouseMove(TMessage& Message) {
    TCustomPanel::WMMouseMove(Message);
    if (!FSizing || !MouseCapture()) {
        return;
    }
    auto* Grid = dynamic_cast<TCustomDBGridKx*>(Parent());
    if (Grid != nullptr && Grid->RowDetailPanel() != nullptr) {
        // FYDelta ties the mouse to the height at the press: pressed at 95 with a height of 100 it
        // is -5, so moving to 125 asks for 130. SetHeight applies the limits.
        Grid->RowDetailPanel()->SetHeight(DetailMessagePoint(Message).Y - FYDelta);
    }
}

void TRowDetailPanelControlKx::WMContextMenu(TMessage& Message) {
    // Without FParentPopupMenu the message ends here, so default handling does not pass it on to
    // the parent.
    if (FParentPopupMenu) {
        TCustomPanel::WMContextMenu(Message);
    }
}

void TRowDetailPanelControlKx::CMChildKey(TMessage& Message) {
    const Word Key = static_cast<Word>(Message.WParam);
    auto* Grid = dynamic_cast<TCustomDBGridKx*>(Parent());
    // Ctrl+Up in a child control is the way back to the grid, the counterpart of
    // FocusRowDetailPanel. A negative key state means the key is down, and the result of 1 reports
    // the key as handled.
    if (Key == VK_UP && GetKeyState(VK_CONTROL) < 0 && Grid != nullptr && !ComponentState().Contains(csDesigning) &&
        Grid->CanFocus()) {
        Grid->SetFocus();
        Message.Result = 1;
        return;
    }
    TCustomPanel::CMChildKey(Message);
}

void TRowDetailPanelControlKx::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCLBUTTONDOWN: {
        // Non-client messages carry screen coordinates while the moves during the drag carry
        // client ones, so the point is converted before FYDelta is taken.
        const TPoint P = ScreenToClient(DetailMessagePoint(Message));
        FYDelta = P.Y - Height();
        if (FVertSizing && P.Y >= ClientHeight()) {
            FSizing = true;
            // The capture keeps the moves coming once the mouse leaves the window. Returning here
            // skips the default handling of the press.
            SetMouseCapture(true);
            Message.Result = 0;
            return;
        }
        break;
    }
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        // A cancel from the system must end the drag as a release does, or later moves could go on
        // resizing. The message still reaches the base class.
        if (FSizing) {
            FSizing = false;
            SetMouseCapture(false);
        }
        break;
    default:
        break;
    }
    TCustomPanel::WndProc(Message);
}

} // namespace kx
