// SizeGripKx.cpp: see the header.
#include "gridbase/SizeGripKx.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Themes.h"

#include <algorithm>
#include <array>

namespace kx {
namespace {

// The grip's triangle in its corner, W x H.
std::array<TPoint, 3> GripTriangle(TSizeGripPosition Position, int W, int H) {
    // The middle point of each triple is the right angle in the grip's own corner. A 17 x 17 grip
    // at the bottom right gives (0,17), (17,17), (17,0).
    switch (Position) {
    case sgpBottomRight:
        return {TPoint{0, H}, TPoint{W, H}, TPoint{W, 0}};
    case sgpBottomLeft:
        return {TPoint{W, H}, TPoint{0, H}, TPoint{0, 0}};
    case sgpTopLeft:
        return {TPoint{W - 1, 0}, TPoint{0, 0}, TPoint{0, H - 1}};
    case sgpTopRight:
    default:
        return {TPoint{W, H - 1}, TPoint{W, 0}, TPoint{1, 0}};
    }
}

TThemedScrollBar SizeBoxElement(TSizeGripPosition Position) {
    switch (Position) {
    case sgpBottomLeft:
        return tsSizeBoxLeftAlign;
    case sgpTopLeft:
        return tsSizeBoxTopLeftAlign;
    case sgpTopRight:
        return tsSizeBoxTopRightAlign;
    case sgpBottomRight:
    default:
        return tsSizeBoxRightAlign;
    }
}

// DragTo needs the host in screen coordinates, to match the mouse positions and the monitor's work
// area.
TRect HostScreenRect(TWinControl* Host) {
    TRect R;
    GetWindowRect(Host->Handle(), R);
    return R;
}

} // namespace

const TClassRef& TSizeGripKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSizeGripKx>(u"TSizeGripKx", &TCustomControlKx::StaticClass());
    return Ref;
}

void TSizeGripKx::Create(TComponent* AOwner) {
    TCustomControlKx::Create(AOwner);
    TControlStyle Style = ControlStyle();
    // csCaptureMouse keeps the mouse with the grip during a drag; MouseMove ignores moves without
    // the capture.
    Style.Include(csCaptureMouse).Include(csReplicatable).Include(csParentBackground);
    SetControlStyle(Style);
    SetBounds(Left(), Top(), GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    SetColor(clBtnFace);
    SetCursor(crSizeNWSE);
}

TWinControl* TSizeGripKx::HostControl() const {
    return FHostControl ? FHostControl : Parent();
}

void TSizeGripKx::SetHostControl(TWinControl* Value) {
    if (Value == FHostControl) {
        return;
    }
    if (FHostControl) {
        // The old host must stop notifying and the new one start, so that Notification can clear
        // the pointer when the host is destroyed first.
        FHostControl->RemoveFreeNotification(this);
    }
    FHostControl = Value;
    if (FHostControl) {
        FHostControl->FreeNotification(this);
    }
}

void TSizeGripKx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControlKx::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FHostControl) {
        FHostControl = nullptr;
    }
}

void TSizeGripKx::SetPosition(TSizeGripPosition Value) {
    if (Value == FPosition) {
        return;
    }
    FPosition = Value;
    if (HandleAllocated()) {
        // The new window passes through CreateWnd, which applies the region, place and cursor of
        // the new corner. Without a window the stored value waits for the first CreateWnd.
        RecreateWnd();
    }
}

void TSizeGripKx::SetTriangleWindow(bool Value) {
    if (Value == FTriangleWindow) {
        return;
    }
    FTriangleWindow = Value;
    UpdateWindowRegion();
}

bool TSizeGripKx::Visible() const {
    // Once a window exists, its real state counts. IsWindowVisible is also false while a parent
    // window is hidden.
    return HandleAllocated() ? IsWindowVisible(WindowHandle()) : TCustomControlKx::Visible();
}

void TSizeGripKx::SetVisible(bool Value) {
    if (!HandleAllocated()) {
        TCustomControlKx::SetVisible(Value);
        return;
    }
    // Shows or hides the window alone and leaves the inherited property as it was, which is why
    // Visible asks the window.
    ShowWindow(WindowHandle(), Value ? SW_SHOW : SW_HIDE);
}

void TSizeGripKx::CreateHandle() {
    if (FHostControl) {
        // The host has to be set before the window is created to become its parent window;
        // otherwise the inherited parent is used.
        SetParentWindow(FHostControl->Handle());
    }
    TCustomControlKx::CreateHandle();
}

void TSizeGripKx::CreateWnd() {
    TCustomControlKx::CreateWnd();
    UpdateWindowRegion();
}

void TSizeGripKx::UpdatePosition() {
    TWinControl* Host = HostControl();
    if (!HandleAllocated() || !Host) {
        return;
    }
    const TRect Client = Host->ClientRect();
    // Host client coordinates: a 17 x 17 grip at the bottom right of a 300 x 200 client area goes
    // to (283, 183), one at the top left to (0, 0).
    const int X = IsRightGrip() ? Client.Width() - Width() : 0;
    const int Y = IsBottomGrip() ? Client.Height() - Height() : 0;
    // SetBounds brings a WM_MOVE back to WMMove, which would call this method again without the
    // flag. The guard clears it even if SetBounds throws.
    FInternalMove = true;
    struct TInternalMoveGuard {
        bool& Flag;
        ~TInternalMoveGuard() { Flag = false; }
    } Guard{FInternalMove};
    SetBounds(X, Y, Width(), Height());
    Invalidate();
}

void TSizeGripKx::UpdateWindowRegion() {
    if (!HandleAllocated()) {
        return;
    }
    if (FTriangleWindow) {
        const std::array<TPoint, 3> Points = GripTriangle(FPosition, Width(), Height());
        const TRegion Region = TRegion::FromPolygon(Points.data(), 3, WINDING);
        SetWindowRgn(WindowHandle(), &Region, true);
    } else {
        // A null region gives the window its full rectangle back.
        SetWindowRgn(WindowHandle(), nullptr, true);
    }
    UpdatePosition();
    SetCursor(FPosition == sgpTopLeft || FPosition == sgpBottomRight ? crSizeNWSE : crSizeNESW);
}

void TSizeGripKx::WMMove(TMessage& Message) {
    // A move from elsewhere is answered by putting the grip back in its corner.
    if (!FInternalMove) {
        UpdatePosition();
    }
    TCustomControlKx::WMMove(Message);
}

void TSizeGripKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Kept in screen coordinates because the grip moves along with the host during the drag, which
    // shifts its client coordinates.
    FInitScreenMousePos = ClientToScreen(TPoint{X, Y});
    FOldMouseMovePos = FInitScreenMousePos;
    if (TWinControl* Host = HostControl()) {
        // Not a real rectangle: Left and Top hold the client size, Right and Bottom the outer
        // size. A host of 316 x 239 with a 300 x 200 client area makes DragTo compute a frame of
        // 16 x 39.
        FParentRect = TRect{Host->ClientWidth(), Host->ClientHeight(), Host->Width(), Host->Height()};
    }
    TCustomControlKx::MouseDown(Button, Shift, X, Y);
}

void TSizeGripKx::MouseMove(TShiftState Shift, int X, int Y) {
    if (Shift.Contains(ssLeft) && MouseCapture() && !FInternalMove) {
        DragTo(ClientToScreen(TPoint{X, Y}));
    }
    TCustomControlKx::MouseMove(Shift, X, Y);
}

void TSizeGripKx::DragTo(const TPoint& ScreenPos) {
    TWinControl* Host = HostControl();
    // Resizing moves the grip under a resting pointer, which can bring another mouse move at the
    // same screen point; it needs no work.
    if (!Host || ScreenPos == FOldMouseMovePos) {
        return;
    }
    const TRect HostRect = HostScreenRect(Host);
    const TRect Work = MonitorFromRect(HostRect).WorkArea;
    const int FrameW = FParentRect.Right - FParentRect.Left;
    const int FrameH = FParentRect.Bottom - FParentRect.Top;
    const int OldClientW = Host->ClientWidth();
    const int OldClientH = Host->ClientHeight();
    TRect NewRect = HostRect; // screen coordinates
    if (IsRightGrip()) {
        // Sizes are reckoned from the press, not from the last move, so rounding or clamping on
        // the way does not add up. With a client width of 300, a frame of 16 and the pointer 25 to
        // the right, the host becomes 341 wide, unless the work area ends sooner.
        const int ClientW = FParentRect.Left + ScreenPos.X - FInitScreenMousePos.X;
        NewRect.Right = std::min(HostRect.Left + ClientW + FrameW, Work.Right);
    } else {
        // On the left the right edge stays put and the width grows as the pointer goes left: an
        // outer width of 316 and a move of -25 give 341.
        const int W = FParentRect.Right - (ScreenPos.X - FInitScreenMousePos.X);
        NewRect.Left = std::max(HostRect.Right - W, Work.Left);
    }
    if (IsBottomGrip()) {
        const int ClientH = FParentRect.Top + ScreenPos.Y - FInitScreenMousePos.Y;
        NewRect.Bottom = std::min(HostRect.Top + ClientH + FrameH, Work.Bottom);
    } else {
        const int H = FParentRect.Bottom - (ScreenPos.Y - FInitScreenMousePos.Y);
        NewRect.Top = std::max(HostRect.Bottom - H, Work.Top);
    }
    // A drag past the opposite edge leaves an empty host rather than a turned-over one.
    NewRect.Right = std::max(NewRect.Right, NewRect.Left);
    NewRect.Bottom = std::max(NewRect.Bottom, NewRect.Top);
    // Host->Left() may be relative to a parent while both rectangles are on screen, so only their
    // difference is applied. Left 40 with the screen edge going from 540 to 515 gives 15.
    Host->SetBounds(Host->Left() + NewRect.Left - HostRect.Left, Host->Top() + NewRect.Top - HostRect.Top,
                    NewRect.Width(), NewRect.Height());
    FOldMouseMovePos = ScreenPos;
    // The client size is read again because the host may not have taken the size asked for; the
    // event is raised only for a real change.
    if (Host->ClientWidth() != OldClientW || Host->ClientHeight() != OldClientH) {
        ParentResized();
    }
    // Comes after the event, so the grip lands in the corner of whatever size the handler left.
    UpdatePosition();
}

void TSizeGripKx::ParentResized() {
    if (OnParentResized) {
        OnParentResized(this);
    }
}

void TSizeGripKx::WMEraseBkgnd(TMessage& Message) {
    // Paint covers every pixel the region shows.
    Message.Result = 1;
}

void TSizeGripKx::Paint() {
    TCustomStyleServices* Style = StyleServices();
    if (Style->Enabled() && !IsVclCustomStyleActive()) {
        // WMEraseBkgnd leaves the background unpainted, so it is filled before the theme draws
        // over it.
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
        Style->DrawElement(Canvas(), Style->GetElementDetails(SizeBoxElement(FPosition)), ClientRect());
        return;
    }
    PaintClassic();
}

void TSizeGripKx::PaintClassic() {
    TColor Face = clBtnFace;
    TColor Light = clBtnHighlight;
    TColor Shadow = clBtnShadow;
    if (IsVclCustomStyleActive()) {
        TCustomStyleServices* Style = StyleServices();
        const TThemedElementDetails Details = Style->GetElementDetails(SizeBoxElement(FPosition));
        TColor C = clNone;
        // Each system colour stays in force unless the style supplies a replacement other than
        // clNone.
        if (Style->GetElementColor(Details, ecFillColor, C) && C != clNone) {
            Face = C;
        }
        if (Style->GetElementColor(Details, ecEdgeHighlightColor, C) && C != clNone) {
            Light = C;
        }
        if (Style->GetElementColor(Details, ecEdgeShadowColor, C) && C != clNone) {
            Shadow = C;
        }
    }
    TCanvas& C = *Canvas();
    const int W = Width();
    const int H = Height();
    C.Brush()->SetColor(Face);
    C.FillRect(ClientRect());
    const TColor Sequence[4] = {Light, Shadow, Shadow, Face};
    // Line at Offset runs parallel to the corner's diagonal, Offset pixels in from the far side;
    // drawn for the bottom-right corner and mirrored into the others.
    for (int Group = 1; Group < W; Group += 4) {
        // The pattern repeats every four lines: offsets 1 to 4 are light, shadow, shadow, face,
        // and 5 is light again. The second condition cuts the last group off at the grip's width.
        for (int K = 0; K < 4 && Group + K < W; ++K) {
            const int Offset = Group + K;
            C.Brush()->SetColor(Sequence[K]);
            for (int X = Offset; X < W; ++X) {
                // The line climbs one pixel for each step to the right. At 17 x 17, offset 13 runs
                // from (13,16) to (16,13), four pixels in the corner; a grip wider than high
                // reaches Y below 0 and stops there.
                const int Y = H - 1 - (X - Offset);
                if (Y < 0) {
                    break;
                }
                // Mirroring each pixel lets one loop serve all corners: at 17 x 17, (16,13)
                // becomes (0,13) at the bottom left and (16,3) at the top right.
                const int PX = IsRightGrip() ? X : W - 1 - X;
                const int PY = IsBottomGrip() ? Y : H - 1 - Y;
                C.FillRect(TRect{PX, PY, PX + 1, PY + 1});
            }
        }
    }
}

} // namespace kx
