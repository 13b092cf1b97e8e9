// GridToolWindowsKx.cpp: see the header.
#include "gridbase/GridToolWindowsKx.h"

#include "gridbase/CustomGridKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <cstdlib>

namespace kx {

namespace {

constexpr Cardinal WS_EX_MDICHILD_KX = 0x00000040;
// How near, in screen pixels, the grip's corner must be to the form's for an auto grip.
constexpr int AutoGripSlack = 4;

// Neither pointer owns its window: the application does, as owner. TGridDragWinKx::Destroy clears
// the matching one, so a later request makes a new window instead of returning a freed one.
TGridDragBoxKx* GSharedGridDragBox = nullptr;
TGridMoveLineKx* GSharedGridMoveLine = nullptr;

// GetParent also returns the owner of a pop-up, so a non-zero answer does not prove that the
// window is a child; the missing WS_CHILD bit lets owned forms and pop-ups through. An ordinary
// child window fails both tests. The sizing border is not looked at here; GripActive does that.
bool IsResizableWindow(HWND Wnd) {
    const auto Style = static_cast<Cardinal>(GetWindowLong(Wnd, GWL_STYLE));
    const auto ExStyle = static_cast<Cardinal>(GetWindowLong(Wnd, GWL_EXSTYLE));
    const bool TopLevel = GetParent(Wnd) == 0 || (Style & WS_CHILD) == 0;
    const bool MdiChild = (Style & WS_CHILD) != 0 && (ExStyle & WS_EX_MDICHILD_KX) != 0;
    return TopLevel || MdiChild;
}

} // namespace

// ---- TControlScrollBarKx

const TClassRef& TControlScrollBarKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TControlScrollBarKx>(u"TControlScrollBarKx", &TScrollBar::StaticClass());
    return Ref;
}

void TControlScrollBarKx::Dispatch(TMessage& Message) {
    // A non-zero answer to the design hit test makes the bar handle the mouse itself at design
    // time, so it can be scrolled in the designer instead of being selected.
    if (Message.Msg == CM_DESIGNHITTEST) {
        Message.Result = 1;
        return;
    }
    TScrollBar::Dispatch(Message);
}

// A bar outside a scroll-bar panel accepts each press. Inside one, a false answer from the grid's
// TakeFocus makes the three button handlers drop the message, so no scrolling starts.
bool TControlScrollBarKx::PressAllowed() {
    auto* Panel = dynamic_cast<TGridScrollBarPanelControlKx*>(Parent());
    return !Panel || Panel->FocusOwnerGrid(this);
}

void TControlScrollBarKx::WMLButtonDown(TMessage& Message) {
    if (PressAllowed()) {
        TScrollBar::WMLButtonDown(Message);
    }
}

void TControlScrollBarKx::WMRButtonDown(TMessage& Message) {
    if (PressAllowed()) {
        TScrollBar::WMRButtonDown(Message);
    }
}

void TControlScrollBarKx::WMMButtonDown(TMessage& Message) {
    if (PressAllowed()) {
        TScrollBar::WMMButtonDown(Message);
    }
}

void TControlScrollBarKx::WMMouseActivate(TMessage& Message) {
    // MA_NOACTIVATE keeps the window from being activated but still delivers the click, so the
    // button handlers run and the grid can take the focus there.
    Message.Result = MA_NOACTIVATE;
}

// ---- TGridScrollBarPanelControlKx

const TClassRef& TGridScrollBarPanelControlKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridScrollBarPanelControlKx>(u"TGridScrollBarPanelControlKx", &TCustomPanel::StaticClass());
    return Ref;
}

void TGridScrollBarPanelControlKx::Create(TComponent* AOwner, TScrollBarKind AKind) {
    // The kind is stored before the inherited Create, so code reached from there already sees the
    // right one. FScrollBar is still null at that point; PlaceScrollBar does not touch it while
    // the panel has no window.
    FKind = AKind;
    TCustomPanel::Create(AOwner);
    SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
    SetShowCaption(false);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetParentBackground(false);
    SetDoubleBuffered(false);
    FScrollBar = New<TControlScrollBarKx>(this);
    FScrollBar->SetKind(AKind);
    FScrollBar->SetCtl3D(false);
    FScrollBar->SetParentCtl3D(false);
    FScrollBar->SetTabStop(false);
    FScrollBar->SetDoubleBuffered(false);
    FScrollBar->SetParent(this);
    // The bar reports to the panel, not to the grid; ScrollBarScroll passes the command on.
    FScrollBar->OnScroll = TScrollEvent(this, &TGridScrollBarPanelControlKx::ScrollBarScroll);
}

void TGridScrollBarPanelControlKx::SetKeepMaxSizeInDefault(bool Value) {
    if (Value == FKeepMaxSizeInDefault) {
        return;
    }
    FKeepMaxSizeInDefault = Value;
    Realign();
}

TScrollEvent TGridScrollBarPanelControlKx::OnScroll() const {
    return FScrollBar->OnScroll;
}

void TGridScrollBarPanelControlKx::SetOnScroll(const TScrollEvent& Value) {
    // This replaces the panel's own ScrollBarScroll handler. From then on scroll commands reach
    // the grid only if the new handler forwards them.
    FScrollBar->OnScroll = Value;
}

void TGridScrollBarPanelControlKx::SetParams(int APosition, int AMin, int APageSize, int AMax) {
    FScrollBar->SetEnabled(true);
    // The page left from the previous range may be larger than the new maximum, so it is dropped
    // before the range changes.
    if (AMax < FScrollBar->PageSize()) {
        FScrollBar->SetPageSize(0);
    }
    // An empty range becomes a single position: AMin 0 with AMax -1 gives AMax 0. This also keeps
    // the upper bound of the clamp below at 1 or more, which std::clamp needs because its lower
    // bound is 0.
    if (AMax < AMin) {
        AMax = AMin;
    }
    FScrollBar->SetParams(APosition, AMin, AMax);
    FScrollBar->SetPageSize(std::clamp(APageSize, 0, AMax - AMin + 1));
    // SetParams clamped the position against the old page; give it again under the new one.
    FScrollBar->SetPosition(APosition);
    // The page as passed in is compared, not the clamped one. For the range 0 to 99, a page of 150
    // is stored as 100 and the bar is disabled, because 99 < 150; a page of 20 leaves it enabled.
    if (AMin >= AMax || AMax - AMin < APageSize) {
        FScrollBar->SetEnabled(false);
    }
}

void TGridScrollBarPanelControlKx::Invalidate() {
    TCustomPanel::Invalidate();
    for (int I = 0; I < ControlCount(); ++I) {
        Controls(I)->Invalidate();
    }
}

bool TGridScrollBarPanelControlKx::FocusOwnerGrid(TControl* Control) {
    TCustomGridKx* Grid = OwnerGrid();
    // A panel whose owner is no grid has nothing to focus and lets the press through.
    return !Grid || Grid->TakeFocus(Control);
}

TCustomGridKx* TGridScrollBarPanelControlKx::OwnerGrid() const {
    return dynamic_cast<TCustomGridKx*>(Owner());
}

void TGridScrollBarPanelControlKx::ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) {
    TCustomGridKx* Grid = OwnerGrid();
    if (Grid) {
        const int BarIndex = FKind == sbHorizontal ? 0 : 1;
        int Pos = ScrollPos;
        // In a right-to-left grid the horizontal bar runs the other way, so the position is
        // mirrored before the grid sees it: with Max 100, a ScrollPos of 30 is sent as 70.
        if (FKind == sbHorizontal && Grid->UseRightToLeftAlignment()) {
            Pos = FScrollBar->Max() - ScrollPos;
        }
        Grid->HandleScrollCommand(BarIndex, ScrollCode, 1, Pos);
    }
    // The bar's own position is read back after the grid has handled the command. The thumb
    // therefore ends where the grid put it, even if the grid refused or limited the scroll.
    ScrollPos = FScrollBar->Position();
}

void TGridScrollBarPanelControlKx::Resize() {
    TCustomPanel::Resize();
    PlaceScrollBar();
}

// A panel sized before its window existed places its bar when the window comes.
void TGridScrollBarPanelControlKx::CreateWnd() {
    TCustomPanel::CreateWnd();
    PlaceScrollBar();
}

void TGridScrollBarPanelControlKx::PlaceScrollBar() {
    TCustomGridKx* Grid = OwnerGrid();
    // Without a window or an owning grid the bar stays where it is. CreateWnd calls this again
    // once the window exists.
    if (!HandleAllocated() || !Grid) {
        return;
    }
    if (FKind == sbVertical) {
        // The bar keeps to the right edge when the panel is wider than the bar: a panel 20 wide
        // and a box size of 17 put it at X = 3. The horizontal bar below keeps to the bottom edge
        // in the same way.
        const int W = Grid->VertScrollBar()->ActualScrollBarBoxSize();
        FScrollBar->SetBounds(Width() - W, 0, W, Height());
        return;
    }
    const int H = Grid->HorzScrollBar()->ActualScrollBarBoxSize();
    FScrollBar->SetBounds(0, Height() - H, Width(), H);
}

// ---- TSizeGripPanelKx

const TClassRef& TSizeGripPanelKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSizeGripPanelKx>(u"TSizeGripPanelKx", &TCustomPanel::StaticClass());
    return Ref;
}

void TSizeGripPanelKx::Create(TComponent* AOwner) {
    TCustomPanel::Create(AOwner);
    SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
    SetShowCaption(false);
    SetBevelOuter(bvNone);
    SetParentBackground(false);
}

void TSizeGripPanelKx::SetTriangleWindow(bool Value) {
    if (Value == FTriangleWindow) {
        return;
    }
    FTriangleWindow = Value;
    // UpdateRegion also refreshes the cursor, so no separate call is needed here.
    UpdateRegion();
}

void TSizeGripPanelKx::SetGripActiveStatus(TGripActiveStatusKx Value) {
    if (Value == FGripActiveStatus) {
        return;
    }
    FGripActiveStatus = Value;
    UpdateCursor();
    Invalidate();
}

void TSizeGripPanelKx::SetPosition(TSizeGripPosition Value) {
    if (Value == FPosition) {
        return;
    }
    FPosition = Value;
    UpdateRegion();
    UpdateCursor();
    Invalidate();
}

TWinControl* TSizeGripPanelKx::ResizableForm() const {
    // The walk starts at the parent and goes outwards past ordinary child controls and those
    // without a window. The first top-level or MDI child window ends it: if that one is minimized
    // or maximized the answer is nullptr, and no window further out is tried.
    for (TWinControl* C = Parent(); C; C = C->Parent()) {
        if (!C->HandleAllocated() || !IsResizableWindow(C->WindowHandle())) {
            continue;
        }
        const auto Style = static_cast<Cardinal>(GetWindowLong(C->WindowHandle(), GWL_STYLE));
        if ((Style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0) {
            return nullptr;
        }
        return C;
    }
    return nullptr;
}

// Even an always-active grip sizes only a window that can be sized: one with a sizing border, or
// the grip's own control when that is a window of its own (a pop-up list sizes itself through its
// grip). A list box on a fixed dialog keeps the dialog's size.
bool TSizeGripPanelKx::GripActive() {
    if (FGripActiveStatus == gasNeverKx) {
        return false;
    }
    TWinControl* Form = ResizableForm();
    if (!Form) {
        return false;
    }
    const auto Style = static_cast<Cardinal>(GetWindowLong(Form->Handle(), GWL_STYLE));
    if (FGripActiveStatus == gasAlwaysKx) {
        return (Style & WS_THICKFRAME) != 0 || Form == Parent();
    }
    if ((Style & WS_THICKFRAME) == 0) {
        return false;
    }
    // The automatic grip compares bottom corners whatever FPosition says: the right one, or the
    // left one in a right-to-left layout. A grip corner at (800, 600) and a form corner at (797,
    // 603) differ by 3 each way and match; a difference of 4 does not. The result depends on where
    // the panel is now, so it is worked out on each call.
    const bool Rtl = UseRightToLeftAlignment();
    const TPoint GripCorner = ClientToScreen(TPoint{Rtl ? 0 : ClientWidth(), ClientHeight()});
    const TPoint FormCorner = Form->ClientToScreen(TPoint{Rtl ? 0 : Form->ClientWidth(), Form->ClientHeight()});
    return std::abs(GripCorner.X - FormCorner.X) < AutoGripSlack &&
           std::abs(GripCorner.Y - FormCorner.Y) < AutoGripSlack;
}

// For a 10 x 10 window, sgpBottomRight gives (0,10), (10,10), (10,0), with the right angle at the
// bottom right. The top corners pull their far ends in by one: sgpTopLeft gives (9,0), (0,0),
// (0,9). sgpTopRight leaves the switch so that the function ends in a return.
std::array<TPoint, 3> TSizeGripPanelKx::TrianglePoints(TSizeGripPosition APosition, int W, int H) {
    switch (APosition) {
    case sgpBottomRight:
        return {TPoint{0, H}, TPoint{W, H}, TPoint{W, 0}};
    case sgpBottomLeft:
        return {TPoint{W, H}, TPoint{0, H}, TPoint{0, 0}};
    case sgpTopLeft:
        return {TPoint{W - 1, 0}, TPoint{0, 0}, TPoint{0, H - 1}};
    case sgpTopRight:
        break;
    }
    return {TPoint{W, H - 1}, TPoint{W, 0}, TPoint{1, 0}};
}

void TSizeGripPanelKx::UpdateCursor() {
    if (!GripActive()) {
        SetCursor(crDefault);
        return;
    }
    // The top-left and bottom-right corners lie on the falling diagonal and take the NW-SE arrow;
    // the other two take NE-SW.
    const bool Falling = FPosition == sgpTopLeft || FPosition == sgpBottomRight;
    SetCursor(Falling ? crSizeNWSE : crSizeNESW);
}

void TSizeGripPanelKx::UpdateRegion() {
    // A region can be set only on an existing window. Settings made earlier are kept in the fields
    // and applied by CreateWnd.
    if (!HandleAllocated()) {
        return;
    }
    if (!FTriangleWindow) {
        // A null region gives the window its full rectangle back, which undoes an earlier
        // triangle.
        SetWindowRgn(WindowHandle(), nullptr, true);
    } else {
        const auto Points = TrianglePoints(FPosition, Width(), Height());
        const TRegion Region = TRegion::FromPolygon(Points.data(), 3, WINDING);
        SetWindowRgn(WindowHandle(), &Region, true);
    }
    UpdateCursor();
}

void TSizeGripPanelKx::CreateWnd() {
    TCustomPanel::CreateWnd();
    UpdateRegion();
    Invalidate();
}

void TSizeGripPanelKx::Resize() {
    TCustomPanel::Resize();
    // The triangle is computed from the panel's width and height, so a size change needs a new
    // region.
    UpdateRegion();
    UpdateCursor();
}

void TSizeGripPanelKx::WMWindowPosChanged(TMessage& Message) {
    TCustomPanel::WMWindowPosChanged(Message);
    // Moving the panel can bring its corner to the form's corner or away from it, which changes
    // the answer of an automatic grip.
    UpdateCursor();
}

void TSizeGripPanelKx::WMEraseBkgnd(TMessage& Message) {
    // Reporting the background as erased avoids flicker; Paint fills the whole client area itself.
    Message.Result = 1;
}

void TSizeGripPanelKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    // When this returns early FMouseMousePos stays at (-1, -1), and MouseMove then ignores the
    // movement.
    if (!MouseCapture() || !GripActive()) {
        return;
    }
    TWinControl* Form = ResizableForm();
    if (!Form) {
        return;
    }
    FInitFormSize = TPoint{Form->Width(), Form->Height()};
    FInitFormPos = TPoint{Form->Left(), Form->Top()};
    // The start is kept in screen coordinates because the panel moves along with the form it
    // resizes, so client coordinates would shift during the drag.
    FMouseMousePos = ClientToScreen(TPoint{X, Y});
}

void TSizeGripPanelKx::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    if (!MouseCapture() || FMouseMousePos == TPoint{-1, -1}) {
        return;
    }
    TWinControl* Form = ResizableForm();
    if (!Form) {
        return;
    }
    const TPoint P = ClientToScreen(TPoint{X, Y});
    // The offsets count from the start of the drag, not from the previous move, and are applied to
    // the form's initial bounds. Rounding or a size limit met on the way therefore does not add
    // up.
    const int DX = P.X - FMouseMousePos.X;
    const int DY = P.Y - FMouseMousePos.Y;
    if (DX == 0 && DY == 0) {
        return;
    }
    const int W = FInitFormSize.X;
    const int H = FInitFormSize.Y;
    const int L = FInitFormPos.X;
    const int T = FInitFormPos.Y;
    // The corner opposite the grip stays put. With sgpBottomLeft, a form at left 100 and 300 wide
    // dragged by DX = -20 gets left 80 and width 320, so its right edge remains at 400.
    switch (FPosition) {
    case sgpBottomRight:
        Form->SetBounds(L, T, W + DX, H + DY);
        break;
    case sgpBottomLeft:
        Form->SetBounds(L + DX, T, W - DX, H + DY);
        break;
    case sgpTopRight:
        Form->SetBounds(L, T + DY, W + DX, H - DY);
        break;
    case sgpTopLeft:
        Form->SetBounds(L + DX, T + DY, W - DX, H - DY);
        break;
    }
    Form->Update();
}

void TSizeGripPanelKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The drag is ended before the inherited call, so code run from there finds the grip at rest.
    FMouseMousePos = TPoint{-1, -1};
    TCustomPanel::MouseUp(Button, Shift, X, Y);
}

void TSizeGripPanelKx::Paint() {
    TCanvas& C = *Canvas();
    const TRect R = ClientRect();
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
    C.FillRect(R);
    if (!GripActive()) {
        return;
    }
    // Without themes only bottom grips can be drawn directly, so the top corners go through
    // PaintFlippedGrip.
    if (FPosition == sgpBottomRight || FPosition == sgpBottomLeft || StyleServices()->Enabled()) {
        // The themed elements of the top corners already face their corner.
        PaintGrip(C, R);
        return;
    }
    PaintFlippedGrip(R);
}

void TSizeGripPanelKx::PaintGrip(TCanvas& ACanvas, const TRect& R) {
    if (StyleServices()->Enabled()) {
        // The table is indexed by the ordinal of FPosition. Its order must follow
        // TSizeGripPosition, and a value added to that enum needs an entry here.
        static constexpr TThemedScrollBar Elements[] = {tsSizeBoxTopLeftAlign, tsSizeBoxTopRightAlign,
                                                        tsSizeBoxRightAlign, tsSizeBoxLeftAlign};
        const auto Details = StyleServices()->GetElementDetails(Elements[static_cast<int>(FPosition)]);
        StyleServices()->DrawElement(&ACanvas, Details, R);
        return;
    }
    // The classic frame control has a grip for the lower right and one for the lower left corner
    // only. A top position picks the one on its own side, and PaintFlippedGrip turns it over.
    const bool RightHand = FPosition == sgpBottomRight || FPosition == sgpTopRight;
    TRect Box = R;
    DrawFrameControl(&ACanvas, Box, DFC_SCROLL, RightHand ? DFCS_SCROLLSIZEGRIP : DFCS_SCROLLSIZEGRIPRIGHT);
}

// The bottom grip is drawn off screen and copied with its rows reversed. At a height of 17, row 0
// comes from row 16 and row 16 from row 0.
void TSizeGripPanelKx::PaintFlippedGrip(const TRect& R) {
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(R.Width(), R.Height());
    TCanvas& B = *Bmp->Canvas();
    B.Brush()->SetColor(Color());
    B.FillRect(R);
    PaintGrip(B, R);
    // Row by row upside down: the grip of a top corner is the bottom one mirrored vertically.
    for (int Y = 0; Y < R.Height(); ++Y) {
        BitBlt(Canvas(), 0, Y, R.Width(), 1, &B, 0, R.Height() - 1 - Y, SRCCOPY);
    }
}

// ---- TGridDragWinKx

const TClassRef& TGridDragWinKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridDragWinKx>(u"TGridDragWinKx", &TWinControl::StaticClass());
    return Ref;
}

void TGridDragWinKx::Create(TComponent* AOwner) {
    TWinControl::Create(AOwner);
    SetColor(cl3DDkShadow);
    SetBorderStyle(bsNone);
    SetVisible(false);
}

// The application frees the shared windows with its components; the next call makes new ones.
void TGridDragWinKx::Destroy() {
    if (this == GSharedGridDragBox) {
        GSharedGridDragBox = nullptr;
    }
    if (this == GSharedGridMoveLine) {
        GSharedGridMoveLine = nullptr;
    }
    TWinControl::Destroy();
}

void TGridDragWinKx::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // The style is replaced, not extended, which leaves a bare pop-up without border or caption.
    // The extended style is replaced too, so the right-to-left bits have to be added after it.
    Params.Style = WS_POPUP;
    Params.WindowClassStyle |= CS_SAVEBITS;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_LAYERED;
    if (UseRightToLeftReading()) {
        Params.ExStyle |= WS_EX_RTLREADING;
    }
    if (UseRightToLeftAlignment()) {
        Params.ExStyle |= WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT;
    }
}

void TGridDragWinKx::CreateWnd() {
    TWinControl::CreateWnd();
    const HWND Wnd = WindowHandle();
    const auto ExStyle = static_cast<Cardinal>(GetWindowLong(Wnd, GWL_EXSTYLE));
    // An opaque window without a colour key needs no layering, so the bit set in CreateParams is
    // taken off again and the window redrawn.
    if (FAlphaBlendValue == 255 && FTransparentColorValue == 0) {
        SetWindowLong(Wnd, GWL_EXSTYLE, ExStyle & ~WS_EX_LAYERED);
        RedrawWindow(Wnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        return;
    }
    // A layered window does not show until its attributes are set, so this must follow creation.
    // With the default alpha of 200 and no key only LWA_ALPHA is passed; the move line, with 255
    // and white, passes only LWA_COLORKEY. Both fields are read here alone, so a later change
    // takes effect only when the window is created again.
    SetWindowLong(Wnd, GWL_EXSTYLE, ExStyle | WS_EX_LAYERED);
    Cardinal Flags = 0;
    if (FAlphaBlendValue != 255) {
        Flags |= LWA_ALPHA;
    }
    if (FTransparentColorValue != 0) {
        Flags |= LWA_COLORKEY;
    }
    SetLayeredWindowAttributes(Wnd, ColorToRGB(FTransparentColorValue), FAlphaBlendValue, Flags);
}

void TGridDragWinKx::PaintWindow(HDC DC) {
    DC->Brush()->SetStyle(bsSolid);
    DC->Brush()->SetColor(Color());
    DC->FillRect(ClientRect());
}

void TGridDragWinKx::MoveToFor(TControl* Control, const TPoint& NewPos) {
    const TPoint P = Control->ClientToScreen(NewPos);
    SetBounds(P.X, P.Y, Width(), Height());
}

void TGridDragWinKx::MoveToFor(TControl* Control, const TPoint& NewPos, int NewWidth, int NewHeight) {
    const TPoint P = Control->ClientToScreen(NewPos);
    SetBounds(P.X, P.Y, NewWidth, NewHeight);
}

void TGridDragWinKx::StartShow(TControl* Control, const TPoint& Pos, int AWidth, int AHeight) {
    const TPoint P = Control->ClientToScreen(Pos);
    // The bounds are set before the window is shown, so it does not flash up at its previous
    // place.
    SetBounds(P.X, P.Y, AWidth, AHeight);
    SetVisible(true);
    // The zero position and size are ignored because of the flags; the call only puts the window
    // on top without activating it.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void TGridDragWinKx::StartShow(TControl* Control, const TPoint& Pos, int AHeight) {
    StartShow(Control, Pos, Width(), AHeight);
}

// ---- TGridDragBoxKx

const TClassRef& TGridDragBoxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridDragBoxKx>(u"TGridDragBoxKx", &TGridDragWinKx::StaticClass());
    return Ref;
}

// ---- TGridMoveLineKx

const TClassRef& TGridMoveLineKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridMoveLineKx>(u"TGridMoveLineKx", &TGridDragWinKx::StaticClass());
    return Ref;
}

TShape* TGridMoveLineKx::NewShape(int ALeft, int ATop, int AWidth, int AHeight, TAnchors AAnchors) {
    TShape* Shape = New<TShape>(this);
    Shape->SetBounds(ALeft, ATop, AWidth, AHeight);
    Shape->SetAnchors(AAnchors);
    Shape->Pen()->SetColor(clRed);
    Shape->SetParent(this);
    return Shape;
}

void TGridMoveLineKx::Create(TComponent* AOwner) {
    TGridDragWinKx::Create(AOwner);
    SetColor(clWhite);
    // The shapes below are laid out for a 7 x 7 window, and their anchors keep the distances to
    // its edges. The size must be set before they are made.
    SetBounds(Left(), Top(), 7, 7);
    FAlphaBlendValue = 255;
    // The key equals the background colour, so the window's surface vanishes and only the red
    // shapes remain visible.
    FTransparentColorValue = clWhite;
    const TAnchors Default{akLeft, akTop};
    // The vertical set: rows 7, 5 and 3 wide form an arrowhead at the top, a mirrored one sits at
    // the bottom, and a line one pixel wide joins them. When the window grows to 28 high, the
    // lower rows move to 25, 26 and 27 and the line stretches over rows 3 to 24.
    sHigh7 = NewShape(0, 0, 7, 1, Default);
    sHigh5 = NewShape(1, 1, 5, 1, Default);
    sHigh3 = NewShape(2, 2, 3, 1, Default);
    sLine = NewShape(3, 3, 1, 1, TAnchors{akLeft, akTop, akBottom});
    sLow3 = NewShape(2, 4, 3, 1, TAnchors{akLeft, akBottom});
    sLow5 = NewShape(1, 5, 5, 1, TAnchors{akLeft, akBottom});
    sLow7 = NewShape(0, 6, 7, 1, TAnchors{akLeft, akBottom});
    // The horizontal set is the same figure turned on its side: the right-hand columns follow the
    // right edge and hLine stretches in width.
    hLeft7 = NewShape(0, 0, 1, 7, Default);
    hLeft5 = NewShape(1, 1, 1, 5, Default);
    hLeft3 = NewShape(2, 2, 1, 3, Default);
    hLine = NewShape(3, 3, 1, 1, TAnchors{akLeft, akTop, akRight});
    hRight3 = NewShape(4, 2, 1, 3, TAnchors{akTop, akRight});
    hRight5 = NewShape(5, 1, 1, 5, TAnchors{akTop, akRight});
    hRight7 = NewShape(6, 0, 1, 7, TAnchors{akTop, akRight});
    UpdateOrientationData();
}

void TGridMoveLineKx::UpdateOrientationData() {
    // Both sets occupy the same area, so one must be hidden whenever the other shows.
    for (TShape* Shape : {sHigh7, sHigh5, sHigh3, sLine, sLow3, sLow5, sLow7}) {
        Shape->SetVisible(FIsVert);
    }
    for (TShape* Shape : {hLeft7, hLeft5, hLeft3, hLine, hRight3, hRight5, hRight7}) {
        Shape->SetVisible(!FIsVert);
    }
}

void TGridMoveLineKx::StartShow(TControl* Control, const TPoint& Pos, bool AIsVert, int Size,
                                TControl* /*ACaptureControl*/) {
    FIsVert = AIsVert;
    UpdateOrientationData();
    // The shift puts the middle column of a vertical line on Pos.X and leaves room for the
    // arrowheads beyond both ends. Pos (50, 10) with Size 20 gives a window at (47, 6), 7 wide and
    // 28 high.
    const TPoint P{Pos.X - 3, Pos.Y - 4};
    if (FIsVert) {
        TGridDragWinKx::StartShow(Control, P, 7, Size + 8);
    } else {
        TGridDragWinKx::StartShow(Control, P, Size + 8, 7);
    }
}

void TGridMoveLineKx::MoveToFor(TControl* Control, const TPoint& NewPos) {
    // The offset must match the one in StartShow, or the line would jump on its first move. The
    // inherited overload that also takes a size does not apply it.
    TGridDragWinKx::MoveToFor(Control, TPoint{NewPos.X - 3, NewPos.Y - 4});
}

// ---- shared windows

namespace {

template <class T> T* MakeSharedDragWin() {
    // The application as owner frees the window at the end. Its handle serves as the parent window
    // because the pop-up has no parent control.
    T* Win = New<T>(Application());
    Win->SetParentWindow(Application()->Handle());
    return Win;
}

} // namespace

TGridDragBoxKx* SharedGridDragBox() {
    // The pointer is null before the first call and again after the window was destroyed; both
    // cases make a new one. Callers should ask each time rather than keep the result.
    if (!GSharedGridDragBox) {
        GSharedGridDragBox = MakeSharedDragWin<TGridDragBoxKx>();
    }
    return GSharedGridDragBox;
}

TGridMoveLineKx* SharedGridMoveLine() {
    if (!GSharedGridMoveLine) {
        GSharedGridMoveLine = MakeSharedDragWin<TGridMoveLineKx>();
    }
    return GSharedGridMoveLine;
}

} // namespace kx
