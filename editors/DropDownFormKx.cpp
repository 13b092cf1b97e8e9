// DropDownFormKx.cpp: see the header.
#include "editors/DropDownFormKx.h"

#include "gridbase/DynVarsKx.h"
#include "gridbase/SizeGripKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

namespace kx {

// Shows a form as a drop-down beside a control, as a popup that answers through a callback, or as
// a plain dialog. PlaceNear uses this first routine to fit the form into the monitor's work area
// and records whether it went below or above, which InitElements needs to lay out the sizing bar
// and close button. Execute runs its own message loop and returns the answer; ExecuteNomodal
// returns at once, and Deactivate and DoClose finish the run. Parameters go in through InitForm
// and, on mrOk, come back through ReturnParams.
bool PlaceDropDownFormNearRect(const TRect& ControlRect, TDropDownAlign Align, const TRect& WorkArea, int FormWidth,
                               int FormHeight, TRect& Bounds) {
    int Left = ControlRect.Left;
    int Top = ControlRect.Bottom + 1;
    int Width = FormWidth;
    int Height = FormHeight;
    // Right alignment makes the right edges meet: a control from 100 to 180 and a form 200 wide
    // give Left = 100 - 120 = -20, which the clamping below may still move.
    if (Align == daRight) {
        Left -= Width - ControlRect.Width();
    } else if (Align == daCenter) {
        Left -= (Width - ControlRect.Width()) / 2;
    }
    if (WorkArea.Width() < Width) {
        Width = WorkArea.Width();
    }
    // The right edge is corrected before the left, so the left edge wins. As Width is at most the
    // work area's by now, both edges fit.
    if (Left + Width > WorkArea.Right) {
        Left = WorkArea.Right - Width;
    }
    if (Left < WorkArea.Left) {
        Left = WorkArea.Left;
    }
    bool Under = true;
    // The form goes above when it does not fit below and there is more room above. For a work area
    // from 0 to 1000, a control from 600 to 620 and a height of 700, below has 380 and above 600,
    // so Top becomes -100.
    if (Top + Height > WorkArea.Bottom && WorkArea.Bottom - ControlRect.Bottom < ControlRect.Top - WorkArea.Top) {
        Top = ControlRect.Top - Height;
        Under = false;
    }
    // What sticks out at the top comes off the height, so the bottom edge stays where it was: Top
    // -100 and height 700 become 0 and 600, still ending at the control's top.
    if (Top < WorkArea.Top) {
        Height -= WorkArea.Top - Top;
        Top = WorkArea.Top;
    }
    if (Top + Height > WorkArea.Bottom) {
        Height = WorkArea.Bottom - Top;
    }
    Bounds = TRect{Left, Top, Left + Width, Top + Height};
    return Under;
}

// --- close button ---

const TClassRef& TDDFCloseButtonKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDDFCloseButtonKx>(u"TDDFCloseButtonKx", &TWinControl::StaticClass());
    return Ref;
}

// The visible part is an inner speed button that fills this window; its click and paint events are
// handled here.
void TDDFCloseButtonKx::Create(TComponent* AOwner) {
    TWinControl::Create(AOwner);
    // The themed size is fixed, while the classic glyph follows the system's small caption
    // buttons, the same metric ButtonPaint draws with.
    if (StyleServices()->Enabled()) {
        SetBounds(0, 0, 17, 16);
    } else {
        const int Size = GetSystemMetrics(SM_CYSMSIZE);
        SetBounds(0, 0, Size, Size);
    }
    FButtonControl = New<TSpeedButtonKx>(this);
    FButtonControl->SetParent(this);
    FButtonControl->SetAlign(alClient);
    FButtonControl->OnClick = TNotifyEvent(this, &TDDFCloseButtonKx::ButtonClick);
    FButtonControl->OnPaint = TNotifyEvent(this, &TDDFCloseButtonKx::ButtonPaint);
}

// Sets no modal result, so after a click DoClose reports Accept as false unless the form has
// already set mrOk.
void TDDFCloseButtonKx::ButtonClick(TObject*) {
    if (TCustomForm* Form = GetParentForm(this)) {
        Form->Close();
    }
}

void TDDFCloseButtonKx::ButtonPaint(TObject*) {
    TCanvas* Canvas = FButtonControl->Canvas();
    const TRect R = FButtonControl->ClientRect();
    const bool Pressed = FButtonControl->State() == ebstPressedKx;
    const bool Hot = FButtonControl->MouseInControl();
    // Three looks: a custom style's small window button, the system theme's tooltip close button,
    // or the classic caption glyph further down. In each, pressed wins over hot.
    if (StyleServices()->Enabled()) {
        const TThemedElementDetails Details =
            IsVclCustomStyleActive() ? StyleServices()->GetElementDetails(Pressed ? twSmallCloseButtonPushed
                                                                          : Hot   ? twSmallCloseButtonHot
                                                                                  : twSmallCloseButtonNormal)
                                     : StyleServices()->GetElementDetails(Pressed ? tttClosePressed
                                                                          : Hot   ? tttCloseHot
                                                                                  : tttCloseNormal);
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(R);
        StyleServices()->DrawElement(Canvas->Handle(), Details, R);
        return;
    }
    const int Size = GetSystemMetrics(SM_CYSMSIZE);
    TRect Glyph{0, 0, Size, Size};
    // Centres the square glyph: in a button 19 wide, a glyph of 15 starts 2 pixels in.
    OffsetRect(Glyph, R.Left + (R.Width() - Size) / 2, R.Top + (R.Height() - Size) / 2);
    unsigned State = DFCS_CAPTIONCLOSE | DFCS_FLAT;
    if (Pressed) {
        State |= DFCS_CHECKED;
    } else if (Hot) {
        State |= DFCS_HOT;
    }
    DrawFrameControl(Canvas->Handle(), Glyph, DFC_CAPTION, State);
}

// --- sizing bar ---

const TClassRef& TDDFSizingBarKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDDFSizingBarKx>(u"TDDFSizingBarKx", &TCustomPanel::StaticClass());
    return Ref;
}

void TDDFSizingBarKx::Create(TComponent* AOwner) {
    TCustomPanel::Create(AOwner);
    SetBevelOuter(bvNone);
    SetShowCaption(false);
}

// The sensitive band lies on the side away from the form's content: the lowest FSizingArea pixels
// of a bottom bar, the highest of a top bar.
bool TDDFSizingBarKx::InSizingArea(int Y) const {
    return Align() == alBottom ? Y > Height() - FSizingArea : Y < FSizingArea;
}

void TDDFSizingBarKx::Resize() {
    TCustomPanel::Resize();
    // At most 10 pixels, and half the bar when it is lower than 10: a height of 8 gives 4.
    FSizingArea = Height() * 2 < 20 ? Height() / 2 : 10;
}

void TDDFSizingBarKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    // A negative Y means that no drag is under way, so a press outside the band leaves MouseMove
    // idle.
    FMouseDownPos = TPoint{-1, -1};
    if (InSizingArea(Y)) {
        FMouseDownPos = TPoint{X, Y};
        SetMouseCapture(true);
    }
}

void TDDFSizingBarKx::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    if (!Shift.Contains(ssLeft) || !MouseCapture() || FMouseDownPos.Y < 0 || !FHostControl) {
        return;
    }
    if (Align() == alBottom) {
        // The press point is not updated, because Y is measured in the bar and the bar follows the
        // host's bottom edge. Pressed at 15 and moved to 20, the host grows by 5, the bar moves
        // down by 5 and the mouse is at 15 again.
        FHostControl->SetHeight(FHostControl->Height() + (Y - FMouseDownPos.Y));
        return;
    }
    // A top bar moves with the host's top edge, so the press point stays under the mouse.
    const int D = FMouseDownPos.Y - Y;
    // Moving up from 5 to 2 gives D = 3: the top rises by 3 and the height grows by 3, so the
    // bottom edge stays put.
    FHostControl->SetBounds(FHostControl->Left(), FHostControl->Top() - D, FHostControl->Width(),
                            FHostControl->Height() + D);
}

void TDDFSizingBarKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    SetMouseCapture(false);
    FMouseDownPos = TPoint{-1, -1};
}

// The low word of LParam is the hit-test code. The message carries no mouse position, so that is
// asked for separately.
void TDDFSizingBarKx::WMSetCursor(TMessage& Message) {
    if (static_cast<LRESULT>(Message.LParam & 0xFFFF) == HTCLIENT) {
        TPoint P;
        GetCursorPos(P);
        if (InSizingArea(ScreenToClient(P).Y)) {
            SetCursor(Screen()->Cursors(crSizeNS));
            // A result of 1 tells the system that the cursor is set; without it the default
            // handling could replace it.
            Message.Result = 1;
            return;
        }
    }
    TCustomPanel::WMSetCursor(Message);
}

// --- the form ---

const TClassRef& TCustomDropDownFormKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomDropDownFormKx>(u"TCustomDropDownFormKx", &TForm::StaticClass());
    return Ref;
}

void TCustomDropDownFormKx::Create(TComponent* AOwner) {
    TForm::Create(AOwner);
    SetDropDownMode(true);
}

void TCustomDropDownFormKx::CreateNew(TComponent* AOwner) {
    TForm::CreateNew(AOwner);
    ConstructElements();
}

void TCustomDropDownFormKx::ConstructElements() {
    // The elements are made without an owner, so Destroy has to free them itself.
    FCloseButton = New<TDDFCloseButtonKx>(nullptr);
    FCloseButton->SetVisible(false);
    FCloseButton->SetAnchors({akTop, akRight});
    FCloseButton->SetParent(this);
    FSizingBar = New<TDDFSizingBarKx>(nullptr);
    FSizingBar->SetVisible(false);
    FSizingBar->SetHostControl(this);
    FSizingBar->SetParent(this);
    FSizeGrip = New<TSizeGripKx>(nullptr);
    FSizeGrip->SetHostControl(this);
    FSizeGrip->SetTriangleWindow(true);
    FSizeGrip->SetVisible(false);
    FSizeGrip->SetParent(this);
    FSizeGrip2 = New<TSizeGripKx>(nullptr);
    FSizeGrip2->SetHostControl(this);
    FSizeGrip2->SetTriangleWindow(true);
    FSizeGrip2->SetPosition(sgpBottomLeft);
    FSizeGrip2->SetVisible(false);
    FSizeGrip2->SetParent(this);
    FFormElements = {ddfeLeftGripKx, ddfeRightGripKx, ddfeCloseButtonKx, ddfeSizingBarKx};
    SetBorderIcons({});
    SetFormBorderStyle(bsNone);
    // Written to the field directly, which avoids the window re-creation in SetDropDownMode.
    FDropDownMode = true;
    // Matches the three one-pixel rings that PaintNonClientFrame draws without a theme; a change
    // here must go with one there.
    FBorderWidth = 3;
}

// The elements go before the base class and their pointers become null, so Dispatch skips the
// grips if a message comes in during TForm::Destroy.
void TCustomDropDownFormKx::Destroy() {
    FreeAndNil(FCloseButton);
    FreeAndNil(FSizingBar);
    FreeAndNil(FSizeGrip);
    FreeAndNil(FSizeGrip2);
    TForm::Destroy();
}

void TCustomDropDownFormKx::SetDropDownMode(bool Value) {
    if (Value == FDropDownMode) {
        return;
    }
    FDropDownMode = Value;
    // The mode decides how the non-client area is measured and painted, so a change needs a new
    // window.
    RecreateWnd();
}

// Must agree with WMNCCalcSize, which takes the same border off each side of the client area.
TRect TCustomDropDownFormKx::NonClientInsets() const {
    if (FDropDownMode && FormBorderStyle() == bsNone) {
        return TRect{FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth};
    }
    return TForm::NonClientInsets();
}

void TCustomDropDownFormKx::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    Params.WindowClassStyle |= CS_DROPSHADOW;
}

// Runs again after each RecreateWnd, so the grips are put back into their corners on the new
// window. They are used without a null test: ConstructElements must have run before the first
// handle is made.
void TCustomDropDownFormKx::CreateWnd() {
    TForm::CreateWnd();
    for (TSizeGripKx* Grip : {FSizeGrip, FSizeGrip2}) {
        Grip->UpdatePosition();
        Grip->BringToFront();
    }
}

void TCustomDropDownFormKx::PaintNonClientFrame() {
    const HWND Wnd = WindowHandle();
    TRect Bounds;
    GetWindowRect(Wnd, Bounds);
    // A window DC counts from the window's own corner, so the rectangle starts at 0, 0 and not at
    // screen coordinates.
    TRect R{0, 0, Bounds.Width(), Bounds.Height()};
    HDC DC = GetWindowDC(Wnd);
    const TScopeExit Release([&] { ReleaseDC(Wnd, DC); });
    // Cuts the client area out, so the drawing below touches just the border even where it fills
    // larger rectangles.
    ExcludeClipRect(DC, R.Left + FBorderWidth, R.Top + FBorderWidth, R.Right - FBorderWidth, R.Bottom - FBorderWidth);
    if (StyleServices()->Enabled() && !IsVclCustomStyleActive()) {
        const TRect Band{R.Left, R.Top, R.Right, R.Top + FBorderWidth};
        StyleServices()->DrawElement(DC, StyleServices()->GetElementDetails(twSmallCaptionActive), Band);
        const TRect Rest{R.Left, Band.Bottom, R.Right, R.Bottom};
        StyleServices()->DrawElement(DC, StyleServices()->GetElementDetails(twSmallFrameBottomActive), Rest);
        return;
    }
    // One dark ring outside and two light ones within it, each a pixel wide.
    FrameRect(DC, R, StyleServices()->GetSystemColor(cl3DDkShadow));
    for (int I = 0; I < 2; ++I) {
        InflateRect(R, -1, -1);
        FrameRect(DC, R, StyleServices()->GetSystemColor(cl3DLight));
    }
}

void TCustomDropDownFormKx::WMNCPaint(TMessage& Message) {
    TForm::WMNCPaint(Message);
    // The same condition as in WMNCCalcSize, so the frame is painted just when room was made for
    // it.
    if (FDropDownMode && FormBorderStyle() == bsNone && !ComponentState().Contains(csDesigning)) {
        PaintNonClientFrame();
    }
}

void TCustomDropDownFormKx::WMNCCalcSize(TMessage& Message) {
    TForm::WMNCCalcSize(Message);
    if (FDropDownMode && FormBorderStyle() == bsNone && !ComponentState().Contains(csDesigning)) {
        // LParam points to a rectangle or to a structure that begins with one, so the cast fits
        // both forms of the message. The border comes off what the base class has left.
        InflateRect(*reinterpret_cast<TRect*>(Message.LParam), -FBorderWidth, -FBorderWidth);
    }
}

void TCustomDropDownFormKx::WMSize(TMessage& Message) {
    TForm::WMSize(Message);
    if (FDropDownMode) {
        Invalidate();
    }
}

// Runs after the base class has handled the move or resize, when the final size is known, and puts
// the visible grips back into their corners.
void TCustomDropDownFormKx::Dispatch(TMessage& Message) {
    TForm::Dispatch(Message);
    if (Message.Msg == WM_WINDOWPOSCHANGED) {
        for (TSizeGripKx* Grip : {FSizeGrip, FSizeGrip2}) {
            if (Grip && Grip->Visible()) {
                Grip->UpdatePosition();
                Grip->BringToFront();
            }
        }
    }
}

// Rect is in screen coordinates, and its monitor supplies the work area. The form's current size
// is the starting point, so a size the user has dragged carries over into the next run.
bool TCustomDropDownFormKx::PlaceNear(const TRect& Rect, TDropDownAlign Align) {
    TRect Bounds;
    const bool Under =
        PlaceDropDownFormNearRect(Rect, Align, MonitorFromRect(Rect).WorkArea, Width(), Height(), Bounds);
    SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    // InitElements reads this, so placing has to come first.
    FDropLayout = Under ? dlUnderControlKx : dlAboveControlKx;
    return Under;
}

// Puts the grips on the edge away from the control, where the form can grow. With the control's
// top at 600, a form starting at 624 gets the bottom corners and one starting at 0 the top
// corners.
void TCustomDropDownFormKx::UpdateGrips(int ReferenceTop) {
    const bool Below = ClientToScreen(TPoint{0, 0}).Y >= ReferenceTop;
    FSizeGrip->SetPosition(Below ? sgpBottomRight : sgpTopRight);
    FSizeGrip2->SetPosition(Below ? sgpBottomLeft : sgpTopLeft);
}

bool TCustomDropDownFormKx::Execute(TControl* RelativePosControl, TControl* /*DownStateControl*/, TDropDownAlign Align,
                                    TDynVarsKx* DynParams) {
    // Keeps Deactivate from closing the form and DoClose from using the callback; the loop below
    // ends the run instead.
    FModalMode = true;
    FDynParams = DynParams;
    // Stops the form from centring itself as ShowModal had asked, which would undo the placement.
    SetPosition(poDesigned);
    if (Visible()) {
        Hide();
    }
    const TPoint Origin = RelativePosControl->ClientToScreen(TPoint{0, 0});
    PlaceNear(
        TRect{Origin.X, Origin.Y, Origin.X + RelativePosControl->Width(), Origin.Y + RelativePosControl->Height()},
        Align);
    UpdateGrips(Origin.Y);
    InitForm(nullptr, DynParams);
    // A result left from the run before would end the loop at once.
    SetModalResult(mrNone);
    Show();
    // Ends when a modal result is set or another form becomes active; losing the activation
    // without mrOk counts as a cancel.
    while (Screen()->ActiveForm() == this && ModalResult() == mrNone) {
        Application()->HandleMessage();
    }
    Hide();
    if (ModalResult() == mrOk) {
        ReturnParams(nullptr, DynParams);
        return true;
    }
    return false;
}

void TCustomDropDownFormKx::ExecuteNomodal(const TRect& RelativePosRect, TControl* /*DownStateControl*/,
                                           TDropDownAlign Align, TDynVarsKx* DynParams,
                                           TDropDownFormSysParams* SysParams,
                                           const TDropDownFormCallbackProcKx& CallbackProc) {
    // ShowModal may have left the form as a dialog, so the borderless drop-down state is restored
    // before placing.
    SetFormBorderStyle(bsNone);
    SetDropDownMode(true);
    SetPosition(poDesigned); // a dialog run before left it centring itself on showing
    // Lets Deactivate close the form and DoClose report to the callback.
    FModalMode = false;
    FDynParams = DynParams;
    FSysParams = SysParams;
    // Taken before Show moves the activation, so DoClose can give the focus back.
    FMasterForm = Screen()->ActiveForm();
    FMasterFocusControl = Screen()->ActiveControl();
    if (Visible()) {
        Hide();
    }
    PlaceNear(RelativePosRect, Align);
    UpdateGrips(RelativePosRect.Top);
    // Needs the size and the side chosen by PlaceNear.
    InitElements();
    InitForm(nullptr, DynParams);
    SetModalResult(mrNone);
    Show();
    // DoClose clears the callback as it reports, so each run stores its own.
    FCallbackProc = CallbackProc;
}

TModalResult TCustomDropDownFormKx::ShowModal() {
    // Comes first, so the frame methods leave border and painting to TForm, and Deactivate does
    // not close the dialog when it loses the activation.
    SetDropDownMode(false);
    SetFormBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize});
    // A dialog frame cannot be sized, so grips left by an earlier drop-down run would only cover
    // the form's corners; the next drop-down run shows them again.
    FSizeGrip->SetVisible(false);
    FSizeGrip2->SetVisible(false);
    // The dialog takes no parameters of its own and works with those in FDynParams.
    InitForm(nullptr, FDynParams);
    const TModalResult Result = TForm::ShowModal();
    if (Result == mrOk) {
        ReturnParams(nullptr, FDynParams);
    }
    return Result;
}

void TCustomDropDownFormKx::InitElements() {
    const bool Under = FDropLayout == dlUnderControlKx;
    if (FFormElements.Contains(ddfeSizingBarKx)) {
        // Hidden while it is moved and realigned, and shown again once its height is set.
        FSizingBar->SetVisible(false);
        FSizingBar->BringToFront();
        if (Under) {
            // Alignment orders controls by their position, so starting beyond the edge makes the
            // bar the outermost of those aligned there; the -1 below does the same at the top.
            FSizingBar->SetTop(Height() + 1);
            FSizingBar->SetAlign(alBottom);
            // The bevel line goes on the side that faces the form's content.
            FSizingBar->SetBevelEdges({TBevelEdge::beTop});
        } else {
            FSizingBar->SetTop(-1);
            FSizingBar->SetAlign(alTop);
            FSizingBar->SetBevelEdges({TBevelEdge::beBottom});
        }
        FSizingBar->SetBevelInner(bvRaised);
        FSizingBar->SetHeight(GetSystemMetrics(SM_CYVSCROLL) + 3);
        FSizingBar->SetVisible(true);
    } else {
        FSizingBar->SetVisible(false);
    }
    if (FFormElements.Contains(ddfeCloseButtonKx)) {
        FCloseButton->BringToFront();
        FCloseButton->SetTop(2);
        FCloseButton->SetLeft(ClientWidth() - FCloseButton->Width() - 3);
        FCloseButton->SetVisible(true);
        if (Under && FFormElements.Contains(ddfeSizingBarKx)) {
            // The button sits in the bottom bar's left corner; 17 pixels leave room for the left
            // grip, 2 are enough without it.
            FCloseButton->SetLeft(FFormElements.Contains(ddfeLeftGripKx) ? 17 : 2);
            FCloseButton->SetTop(ClientHeight() - FCloseButton->Height() - 1);
            // The anchors keep the button in its corner while the user resizes the form.
            FCloseButton->SetAnchors({akLeft, akBottom});
        } else if (Under) {
            FCloseButton->SetLeft(ClientWidth() - FCloseButton->Width() - 3);
            FCloseButton->SetAnchors({akTop, akRight});
        } else {
            // Above the control the grips are in the top corners, so the button stays 17 pixels
            // off the right edge: a client width of 200 and a button of 17 give Left 166.
            FCloseButton->SetLeft(ClientWidth() - FCloseButton->Width() - 17);
            FCloseButton->SetTop(1);
            FCloseButton->SetAnchors({akTop, akRight});
        }
    } else {
        FCloseButton->SetVisible(false);
    }
    // Grips come last and to the front, or the sizing bar and the close button could cover them.
    FSizeGrip->SetVisible(FFormElements.Contains(ddfeRightGripKx));
    FSizeGrip2->SetVisible(FFormElements.Contains(ddfeLeftGripKx));
    for (TSizeGripKx* Grip : {FSizeGrip, FSizeGrip2}) {
        if (Grip->Visible()) {
            Grip->UpdatePosition();
            Grip->BringToFront();
        }
    }
}

void TCustomDropDownFormKx::InitForm(TComponent* /*Host*/, TDynVarsKx* DynParams) {
    if (OnInitForm) {
        OnInitForm(this, DynParams);
    }
}

// Reached with mrOk alone in Execute, ShowModal and DoClose, so a cancelled run leaves the
// parameters as they were.
void TCustomDropDownFormKx::ReturnParams(TComponent* /*Host*/, TDynVarsKx* DynParams) {
    if (OnReturnParams) {
        OnReturnParams(this, DynParams);
    }
}

// For a popup run this delivers the answer. The form's values are written back before the
// callback, so the callback already finds them in the parameters.
void TCustomDropDownFormKx::DoClose(TCloseAction& Action) {
    if (!FModalMode && FCallbackProc) {
        const bool Accept = ModalResult() == mrOk;
        if (Accept) {
            ReturnParams(nullptr, FDynParams);
        }
        // Taken first, so a close from inside the callback does not report twice.
        const TDropDownFormCallbackProcKx Callback = FCallbackProc;
        FCallbackProc = nullptr;
        Callback(this, Accept, FDynParams, FSysParams);
        // The parameters belong to the finished run and are dropped, so a later close does not use
        // them.
        FSysParams = nullptr;
        FDynParams = nullptr;
    }
    TForm::DoClose(Action);
    // A form that closes because another window took the activation leaves the focus there.
    if (FMasterFocusControl && !FActivateClosing && FMasterFocusControl->CanFocus()) {
        FMasterFocusControl->SetFocus();
    }
    FMasterForm = nullptr;
    FMasterFocusControl = nullptr;
}

// Closes a popup when the user turns to another window. FKeepFormVisible suspends this, and modal
// runs are left to the loop in Execute.
void TCustomDropDownFormKx::Deactivate() {
    TForm::Deactivate();
    if (!FDropDownMode || FModalMode || FKeepFormVisible || FActivateClosing ||
        ComponentState().Contains(csDesigning) || !Visible()) {
        return;
    }
    // Closing can deactivate the form again, and the flag stops that second pass. DoClose also
    // reads it, so as not to pull the focus back from the window just activated.
    FActivateClosing = true;
    // Cleared on leaving even when Close throws; otherwise the form would no longer close by
    // itself.
    const TScopeExit Clear([this] { FActivateClosing = false; });
    Close();
}

namespace {
// Makes repeated start and stop calls harmless and allows a new start after a stop.
bool DropDownFormUnitStarted = false;
} // namespace

void InitDropDownFormKxUnit() {
    if (DropDownFormUnitStarted) {
        return;
    }
    DropDownFormUnitStarted = true;
    RegisterClass(TCustomDropDownFormKx::StaticClass());
    // The getter returns null, as this base class has no shared form instance to offer.
    RegisterDropDownFormGlobalRef(TCustomDropDownFormKx::StaticClass(),
                                  [] { return static_cast<TCustomForm*>(nullptr); });
}

void DoneDropDownFormKxUnit() {
    if (!DropDownFormUnitStarted) {
        return;
    }
    DropDownFormUnitStarted = false;
    // Undone in the reverse order of the start.
    UnRegisterDropDownFormGlobalRef(TCustomDropDownFormKx::StaticClass());
    UnRegisterClass(TCustomDropDownFormKx::StaticClass());
}

} // namespace kx
