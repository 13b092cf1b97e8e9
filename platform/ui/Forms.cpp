// Forms.cpp: TCustomForm, TForm, TDataModule, THintWindow and TScreen (TApplication:
// Application.cpp).
#include "platform/ui/Forms.h"

#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace kx {

namespace {

// Gives forms, data modules, hint windows and the screen object their behaviour. A form enters
// Screen()'s list in CreateNew and leaves it in Destroy; its window is built through CreateParams
// and CreateWnd, and rebuilt when border or form style changes. Showing runs through
// CMShowingChanged, which places the form and fires OnShow before the window appears. ShowModal
// loops on FModalResult, which Close and CloseModal set or clear. For the focus, FActiveControl is
// the control the form wants focused, FFocusedControl the one the focus went to, and
// FEnteredControl how far the enter and exit messages have come.
const String CannotFocus = u"Cannot focus a disabled or invisible window";

// Shared by CreateParams and NonClientInsets, so a form's client size set before its window exists survives
// the window's creation.
void AddFormBorderBits(TFormBorderStyle Border, Cardinal& Style, Cardinal& ExStyle) {
    switch (Border) {
    case bsNone:
        Style |= WS_POPUP;
        break;
    case bsSingle:
        Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
        Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        Style |= WS_POPUP | WS_CAPTION;
        ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        Style |= WS_CAPTION;
        ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        Style |= WS_CAPTION | WS_THICKFRAME;
        ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
}

} // namespace

// --- TCustomForm ---

const TClassRef& TCustomForm::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomForm>(u"TCustomForm", &TCustomControl::StaticClass());
    return Ref;
}

const TClassRef& TForm::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TForm>(u"TForm", &TCustomForm::StaticClass());
    return Ref;
}

void TCustomForm::Create(TComponent* AOwner) {
    CreateNew(AOwner);
}

void TCustomForm::CreateNew(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    FFormState.Include(fsCreating);
    SetVisible(false);
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 320, 240);
    SetColor(clBtnFace);
    SetParentColor(false);
    if (Screen()) {
        Screen()->FForms.push_back(this);
    }
}

// OnCreate fires here, after the whole chain of Create calls, so its handler finds a finished
// form. OnDestroy mirrors it: BeforeDestruction fires it before Destroy starts taking the form
// apart.
void TCustomForm::AfterConstruction() {
    TCustomControl::AfterConstruction();
    FFormState.Exclude(fsCreating);
    DoCreate();
}

void TCustomForm::BeforeDestruction() {
    TCustomControl::BeforeDestruction();
    DoDestroy();
}

// References to the form are dropped before the base class takes it apart: ContainsControl still
// needs the child controls, and the screen's change events must not find a half-destroyed form.
void TCustomForm::Destroy() {
    if (TScreen* S = Screen()) {
        S->FForms.erase(std::remove(S->FForms.begin(), S->FForms.end(), this), S->FForms.end());
        if (S->FActiveForm == this) {
            S->SetActiveForm(nullptr);
        }
        if (S->FActiveControl && ContainsControl(S->FActiveControl)) {
            S->SetActiveControl(nullptr);
        }
    }
    if (Application() && Application()->MainForm() == this) {
        Application()->SetMainForm(nullptr);
    }
    TCustomControl::Destroy();
}

void TCustomForm::DoCreate() {
    if (OnCreate) {
        OnCreate(this);
    }
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) {
        OnDestroy(this);
    }
}

void TCustomForm::DoShow() {
    if (OnShow) {
        OnShow(this);
    }
}

void TCustomForm::DoHide() {
    if (OnHide) {
        OnHide(this);
    }
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) {
        OnClose(this, Action);
    }
}

void TCustomForm::Activate() {
    if (OnActivate) {
        OnActivate(this);
    }
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) {
        OnDeactivate(this);
    }
}

void TCustomForm::SetFormBorderStyle(TFormBorderStyle Value) {
    if (Value == FFormBorderStyle) {
        return;
    }
    FFormBorderStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle) {
        return;
    }
    FFormStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetAlphaBlend(bool Value) {
    if (Value == FAlphaBlend) {
        return;
    }
    FAlphaBlend = Value;
    RecreateWnd();
}

void TCustomForm::SetAlphaBlendValue(Byte Value) {
    if (Value == FAlphaBlendValue) {
        return;
    }
    FAlphaBlendValue = Value;
    if (HandleAllocated() && FAlphaBlend) {
        SetLayeredWindowAttributes(WindowHandle(), 0, Value, LWA_ALPHA);
    }
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // A form placed in a parent is an ordinary child and keeps the base style. A top-level one
    // starts its style from scratch, so every bit it needs is added below.
    if (Parent()) {
        return;
    }
    Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    Params.ExStyle = 0;
    AddFormBorderBits(FFormBorderStyle, Params.Style, Params.ExStyle);
    if (FBorderIcons.Contains(TBorderIcon::biSystemMenu) && FFormBorderStyle != bsNone) {
        Params.Style |= WS_SYSMENU;
    }
    if (FFormStyle == fsStayOnTop) {
        Params.ExStyle |= WS_EX_TOPMOST;
    }
    if (FAlphaBlend) {
        Params.ExStyle |= WS_EX_LAYERED;
    }
    if (!Enabled()) {
        Params.Style |= WS_DISABLED;
    }
    Params.Style |= WindowStateStyle(FWindowState);
    Params.WndParent = ParentWindow();
}

TRect TCustomForm::NonClientInsets() const {
    if (Parent()) {
        return TCustomControl::NonClientInsets();
    }
    Cardinal Style = 0;
    Cardinal ExStyle = 0;
    AddFormBorderBits(FFormBorderStyle, Style, ExStyle);
    return WindowFrameInsets(Style, ExStyle);
}

// Opacity and icon belong to the window, not to its creation parameters, so each new window gets
// them again from the stored values.
void TCustomForm::CreateWnd() {
    TCustomControl::CreateWnd();
    if (FAlphaBlend) {
        SetLayeredWindowAttributes(WindowHandle(), 0, FAlphaBlendValue, LWA_ALPHA);
    }
    if (!FIcon.Empty()) {
        SetWindowIcon(WindowHandle(), FIcon);
    }
}

void TCustomForm::SetIcon(TBitmap* Image) {
    // The pixels are copied, so the form keeps no hold on Image. Null or an empty bitmap leaves an
    // empty icon.
    FIcon = TWindowImage();
    if (Image && !Image->Empty()) {
        // Only a 32-bit bitmap has an alpha channel; the others are opaque.
        const Cardinal Opaque = Image->PixelFormat() == pf32bit ? 0 : 0xFF000000u;
        FIcon.Width = Image->Width();
        FIcon.Height = Image->Height();
        FIcon.Pixels.reserve(static_cast<std::size_t>(FIcon.Width) * FIcon.Height);
        for (int Y = 0; Y < FIcon.Height; ++Y) {
            const std::uint32_t* Row = Image->ScanLine(Y);
            for (int X = 0; X < FIcon.Width; ++X) {
                // For a format without alpha 0x00336699 becomes 0xFF336699; otherwise a zero top
                // byte would make the pixel transparent.
                FIcon.Pixels.push_back(Row[X] | Opaque);
            }
        }
    }
    if (HandleAllocated()) {
        SetWindowIcon(WindowHandle(), FIcon);
    }
}

void TCustomForm::UpdateShowing() {
    TCustomControl::UpdateShowing();
}

void TCustomForm::PlaceOnShow() {
    if (Parent()) {
        return;
    }
    TRect Area = Screen() ? Screen()->WorkAreaRect() : Rect(0, 0, 1280, 984);
    TCustomForm* Owner = dynamic_cast<TCustomForm*>(this->Owner());
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        break;
    case poMainFormCenter:
        if (Application()->MainForm() && Application()->MainForm() != this) {
            Area = Application()->MainForm()->BoundsRect();
        }
        break;
    case poOwnerFormCenter:
        if (Owner) {
            Area = Owner->BoundsRect();
        }
        break;
    default:
        return;
    }
    // A 320 by 240 form in a 1280 by 984 area goes to 480, 372. A form wider than the area gets a
    // negative offset: 400 over a 320 wide owner starts 40 pixels to its left.
    SetBounds(Area.Left + (Area.Width() - Width()) / 2, Area.Top + (Area.Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::CMShowingChanged(TMessage& Message) {
    if (Parent()) {
        TCustomControl::CMShowingChanged(Message);
        return;
    }
    if (Showing()) {
        // The window is shown last, so the placing and whatever OnShow changes are done before it
        // appears. A minimised form fires OnShow but keeps its window hidden.
        PlaceOnShow();
        DoShow();
        if (FWindowState != wsMinimized) {
            ShowWindow(WindowHandle(), SW_SHOWNORMAL);
        }
        return;
    }
    DoHide();
    ShowWindow(WindowHandle(), SW_HIDE);
}

void TCustomForm::CMVisibleChanged(TMessage& Message) {
    TCustomControl::CMVisibleChanged(Message);
}

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide() {
    SetVisible(false);
}

void TCustomForm::Close() {
    if (FFormState.Contains(fsModal)) {
        // A modal form only notes the wish; the loop in ShowModal then calls CloseModal, which
        // asks CloseQuery and OnClose.
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) {
        return;
    }
    TCloseAction Action = caHide;
    DoClose(Action);
    if (Action == caNone) {
        return;
    }
    // Comes before the hide and free cases, so for the main form any action but caNone ends the
    // program.
    if (Application()->MainForm() == this) {
        Application()->Terminate();
        return;
    }
    if (Action == caHide || Action == caMinimize) {
        Hide();
    } else if (Action == caFree) {
        Release();
    }
}

bool TCustomForm::CloseQuery() {
    bool CanClose = true;
    if (OnCloseQuery) {
        OnCloseQuery(this, CanClose);
    }
    return CanClose;
}

void TCustomForm::CloseModal() {
    try {
        // Starting from caNone makes a refusal by CloseQuery the same as one by OnClose: the
        // result goes back to mrNone and the modal loop runs on.
        TCloseAction Action = caNone;
        if (CloseQuery()) {
            Action = caHide;
            DoClose(Action);
        }
        if (Action == caNone) {
            FModalResult = mrNone;
        } else if (Action == caFree) {
            Release();
        }
    } catch (...) {
        // A failing handler is reported and leaves the form open, rather than unwinding ShowModal.
        FModalResult = mrNone;
        Application()->HandleException(this);
    }
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild) {
        throw EInvalidOperation(u"Cannot make a visible window modal");
    }
    if (const HWND Capture = GetCapture(); Capture != 0) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    }
    ReleaseCapture();
    FFormState.Include(fsModal);
    const HWND ActiveBefore = GetActiveWindow();
    const HWND Own = Handle();
    std::vector<HWND> Disabled;
    // Only windows enabled now are disabled and remembered. With a second modal form on top of a
    // first, closing the second enables the first again, while the main window stays disabled
    // until the first closes too.
    for (HWND W : GetTopLevelWindows()) {
        if (W != Own && IsWindowVisible(W) && IsWindowEnabled(W)) {
            EnableWindow(W, false);
            Disabled.push_back(W);
        }
    }
    // The other windows are enabled before this form hides, so one that can take the activation
    // exists by then. The window active before may have been destroyed meanwhile, hence IsWindow.
    auto Restore = [&]() {
        for (HWND W : Disabled) {
            EnableWindow(W, true);
        }
        Hide();
        if (IsWindow(ActiveBefore)) {
            SetActiveWindow(ActiveBefore);
        }
        FFormState.Exclude(fsModal);
    };
    TModalResult Result = mrNone;
    try {
        Show();
        SendMessage(Handle(), CM_ACTIVATE, 0, 0);
        // Cleared after Show, so a result from an earlier run cannot end the loop at once; one set
        // in OnShow is dropped too.
        FModalResult = mrNone;
        // A button or Close sets FModalResult during HandleMessage; CloseModal then keeps it or,
        // on a refusal, sets it back to mrNone for another round. Termination skips the questions
        // and leaves with mrCancel.
        do {
            Application()->HandleMessage();
            if (Application()->Terminated()) {
                FModalResult = mrCancel;
            } else if (FModalResult != mrNone) {
                CloseModal();
            }
        } while (FModalResult == mrNone);
        // Kept now, because handlers run while deactivating and hiding may change FModalResult.
        Result = FModalResult;
        SendMessage(Handle(), CM_DEACTIVATE, 0, 0);
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    return Result;
}

// Posted instead of freed on the spot, so a form can release itself from its own event handler and
// the handler still returns into a living object.
void TCustomForm::Release() {
    if (HandleAllocated()) {
        PostMessage(WindowHandle(), CM_RELEASE, 0, 0);
    }
}

void TCustomForm::CMRelease(TMessage& Message) {
    Free();
}

void TCustomForm::CMActivate(TMessage& Message) {
    if (Screen()) {
        Screen()->SetActiveForm(this);
    }
}

void TCustomForm::CMDeactivate(TMessage& Message) {}

// Null clears the active control. A control must lie inside this form, and must be able to take
// the focus except while loading, when the form may not be up yet. In an inactive form the choice
// is only stored; WMActivate focuses it later.
void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) {
        return;
    }
    if (Control && (Control == this || GetParentForm(Control) != this ||
                    (!ComponentState().Contains(csLoading) && !Control->CanFocus()))) {
        throw EInvalidOperation(CannotFocus);
    }
    FActiveControl = Control;
    if (!ComponentState().Contains(csLoading) && FActive) {
        SetWindowFocus();
    }
}

// Without a control that can take it, the form's window gets the focus itself. The qualified calls
// reach the free SetFocus; the plain name would be the form's own method.
void TCustomForm::SetWindowFocus() {
    if (FActiveControl && FActiveControl->CanFocus()) {
        ::kx::SetFocus(FActiveControl->Handle());
        return;
    }
    if (HandleAllocated()) {
        ::kx::SetFocus(WindowHandle());
    }
}

void TCustomForm::SetFocus() {
    if (FActive) {
        return;
    }
    if (!Visible() || !Enabled()) {
        throw EInvalidOperation(CannotFocus);
    }
    SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
    // Read first: in an active form SetActiveControl has moved the focus already, in an inactive
    // one it only stored the control and SetFocus must do the rest.
    const bool WasActive = FActive;
    SetActiveControl(Control);
    if (!WasActive) {
        SetFocus();
    }
}

// Moves the enter and exit state from the old control to Control. Going from an edit in panel P to
// one in panel Q exits the edit, then P, and enters Q, then the other edit; within one panel only
// the two edits get messages. Returns false when a handler sent the focus elsewhere.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    if (Screen()) {
        Screen()->SetActiveForm(this);
        Screen()->SetActiveControl(Control);
    }
    if (FFocusedControl == Control) {
        return true;
    }
    TWinControl* Old = FEnteredControl;
    FFocusedControl = Control;
    if (Control != this) {
        FActiveControl = Control;
    }
    // Exit the controls that lose the focus from the inside out, then enter from the outside in.
    // An exit may move the focus itself (a box that refuses to be left takes it back); the change
    // it starts supersedes this one.
    TWinControl* Common = Old;
    for (; Common && Common != this && !Common->ContainsControl(Control); Common = Common->Parent()) {
        if (!ExitControl(Common, Control)) {
            return false;
        }
        // Moved up after each exit, so a change started by a handler begins at what is still
        // entered and exits nothing twice.
        FEnteredControl = Common->Parent();
    }
    FEnteredControl = Common;
    std::vector<TWinControl*> Entering;
    // Collects from Control outwards up to the form or the first container that also holds the old
    // control, which was never left; the loop below runs it backwards.
    for (TWinControl* C = Control; C && C != this && !(Old && C->ContainsControl(Old)); C = C->Parent()) {
        Entering.push_back(C);
    }
    for (auto It = Entering.rbegin(); It != Entering.rend(); ++It) {
        FEnteredControl = *It;
        (*It)->Perform(CM_ENTER, 0, 0);
        // An enter handler that moves the focus has already started its own change; going on would
        // overwrite it.
        if (FFocusedControl != Control) {
            return false;
        }
    }
    FEnteredControl = Control;
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    return true;
}

// False when the exit moved the focus on to another control.
bool TCustomForm::ExitControl(TWinControl* Leaving, TWinControl* Control) {
    if (std::find(FExiting.begin(), FExiting.end(), Leaving) != FExiting.end()) {
        return true; // its exit runs further up the stack; a second one could recurse without end
    }
    FExiting.push_back(Leaving);
    {
        // Taken off even when the handler throws, or the control could never send CM_EXIT again.
        // Exits nest, so the last entry is this one.
        TScopeExit Done([this] { FExiting.pop_back(); });
        Leaving->Perform(CM_EXIT, 0, 0);
    }
    return FFocusedControl == Control;
}

// A control being removed passes focus and entered state to its parent, so later exits do not
// touch it. With Removing false both stay, and only its place as active control goes.
void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl)) {
        FFocusedControl = Control->Parent();
    }
    if (Removing && FEnteredControl && Control->ContainsControl(FEnteredControl)) {
        FEnteredControl = Control->Parent();
    }
    if (FActiveControl && Control->ContainsControl(FActiveControl)) {
        FActiveControl = nullptr;
    }
    if (Screen() && Screen()->FActiveControl && Control->ContainsControl(Screen()->FActiveControl)) {
        Screen()->SetActiveControl(nullptr);
    }
}

void TCustomForm::SendCancelMode(TControl* Sender) {
    if (FActive && FActiveControl && FActiveControl != Sender) {
        FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
    }
}

// Only addresses are compared, as the component is on its way out; a pointer left set would be
// used by the next focus change.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FActiveControl) {
        FActiveControl = nullptr;
    }
    if (AComponent == FFocusedControl) {
        FFocusedControl = nullptr;
    }
    if (AComponent == FEnteredControl) {
        FEnteredControl = nullptr;
    }
}

void TCustomForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ACTIVATE:
        WMActivate(Message);
        break;
    case WM_CLOSE:
        WMClose(Message);
        break;
    case CM_RELEASE:
        CMRelease(Message);
        break;
    case CM_ACTIVATE:
        CMActivate(Message);
        break;
    case CM_DEACTIVATE:
        CMDeactivate(Message);
        break;
    default:
        TCustomControl::Dispatch(Message);
        break;
    }
}

void TCustomForm::WMActivate(TMessage& Message) {
    if (Parent()) {
        DefaultHandler(Message);
        return;
    }
    // The low word holds the activation kind; the high word, set for a minimised window, must not
    // count.
    const bool NowActive = (Message.WParam & 0xFFFF) != WA_INACTIVE;
    if (NowActive == FActive) {
        return;
    }
    FActive = NowActive;
    if (!NowActive) {
        Deactivate();
        return;
    }
    if (Screen()) {
        Screen()->SetActiveForm(this);
    }
    // Without a chosen control the first one in tab order is taken; if there is none,
    // SetWindowFocus falls back to the form. OnActivate comes last, when the focus has been asked
    // for.
    if (!FActiveControl) {
        FActiveControl = FindNextControl(nullptr, true, true, false);
    }
    SetWindowFocus();
    Activate();
}

void TCustomForm::WMClose(TMessage& Message) {
    Close();
}

void TCustomForm::WMMouseActivate(TMessage& Message) {
    DefaultHandler(Message);
}

// The window manager and the desktop report maximising and minimising through the size kind.
void TCustomForm::WMSize(TMessage& Message) {
    // The bounds are saved before the base class handles the new size. When SetWindowState made
    // the change, FWindowState has already left wsNormal and the bounds it saved stay.
    if (FWindowState == wsNormal && Message.WParam != SIZE_RESTORED) {
        FRestoredBounds = BoundsRect();
    }
    // The desktop restored a window this form hid when minimising it.
    if (FWindowState == wsMinimized && Message.WParam == SIZE_RESTORED && Visible() &&
        !IsWindowVisible(WindowHandle())) {
        ShowWindow(WindowHandle(), SW_SHOWNA);
    }
    switch (Message.WParam) {
    case SIZE_MINIMIZED:
        FWindowState = wsMinimized;
        break;
    case SIZE_MAXIMIZED:
        FWindowState = wsMaximized;
        break;
    case SIZE_RESTORED:
        FWindowState = wsNormal;
        break;
    default:
        break;
    }
    TCustomControl::WMSize(Message);
}

// GetKeyState is negative while a key is down, so >= 0 means up. Tab goes through the form's tab
// stops, backwards with Shift; arrows move within the active control's parent and need no tab
// stop. With Alt, or Ctrl and Tab, the base class decides.
void TCustomForm::CMDialogKey(TMessage& Message) {
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.WParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (FActiveControl && FActiveControl->Parent()) {
                FActiveControl->Parent()->SelectNext(FActiveControl,
                                                     Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
                Message.Result = 1;
            }
            return;
        default:
            break;
        }
    }
    TCustomControl::CMDialogKey(Message);
}

// --- TDataModule ---

const TClassRef& TDataModule::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDataModule>(u"TDataModule", &TComponent::StaticClass());
    return Ref;
}

void TDataModule::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    if (Screen()) {
        Screen()->FDataModules.push_back(this);
    }
}

void TDataModule::AfterConstruction() {
    TComponent::AfterConstruction();
    if (OnCreate) {
        OnCreate(this);
    }
}

void TDataModule::BeforeDestruction() {
    TComponent::BeforeDestruction();
    if (OnDestroy) {
        OnDestroy(this);
    }
}

void TDataModule::Destroy() {
    if (TScreen* S = Screen()) {
        S->FDataModules.erase(std::remove(S->FDataModules.begin(), S->FDataModules.end(), this), S->FDataModules.end());
    }
    TComponent::Destroy();
}

// --- THintWindow ---

const TClassRef& THintWindow::StaticClass() {
    static const TClassRef Ref = MakeClassRef<THintWindow>(u"THintWindow", &TCustomControl::StaticClass());
    return Ref;
}

void THintWindow::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    SetColor(clInfoBk);
    if (Screen()) {
        Canvas()->SetFont(Screen()->HintFont());
    }
    Canvas()->Font()->SetColor(clInfoText);
    FControlStyle.Exclude(csCaptureMouse);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WindowClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
    Params.WndParent = 0;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
    TRect R = Rect(0, 0, MaxWidth > 0 ? MaxWidth : 300, 0);
    // DT_CALCRECT only measures, fitting R to the text. The other flags must match those in Paint,
    // or the lines would break elsewhere than measured. A text of 100 by 13 gives 106 by 19.
    DrawText(Canvas(), AHint, R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // Both ways: the 1-px frame on each side and a 2-px inset on each side of the text, the inset
    // the hint windows paint their text at.
    R.Right += 6;
    R.Bottom += 6;
    return R;
}

// A hint is moved back inside the work area of the monitor it lies mostly on (the nearest one when
// it lies on none), as the classic desktop places it; one wider or higher than the area starts at
// the area's left or top.
void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
    const TRect Work = MonitorFromRect(Rect).WorkArea;
    TRect R = Rect;
    // With a work area from 0 to 1280, a hint from 1200 to 1400 moves by -120 to end at 1280. One
    // 1400 wide starting at 100 moves to -120, and the second step brings its left back to 0;
    // hence the left and top go last.
    OffsetRect(R, std::min(0, Work.Right - R.Right), std::min(0, Work.Bottom - R.Bottom));
    OffsetRect(R, std::max(0, Work.Left - R.Left), std::max(0, Work.Top - R.Top));
    SetCaption(AHint);
    SetBoundsRect(R);
    SetWindowPos(Handle(), HWND_TOPMOST, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, void* AData) {
    ActivateHint(Rect, AHint);
}

void THintWindow::ReleaseHandle() {
    DestroyHandle();
}

void THintWindow::Paint() {
    TRect R = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(R);
    R.Left += 2;
    R.Top += 2;
    Canvas()->Brush()->SetStyle(bsClear);
    DrawText(Canvas(), Caption(), R, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// --- TScreen ---

const TClassRef& TScreen::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TScreen>(u"TScreen", &TComponent::StaticClass());
    return Ref;
}

TScreen::TScreen() = default;
TScreen::~TScreen() = default;

void TScreen::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    FHintFont.reset(New<TFont>());
}

void TScreen::Destroy() {
    FFonts.reset();
    FHintFont.reset();
    TComponent::Destroy();
}

void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor) {
        return;
    }
    FCursor = Value;
    const HCURSOR Shown = Cursors(Value);
    ::kx::SetCursor(Shown == crDefault ? crArrow : Shown);
}

void TScreen::SetActiveForm(TCustomForm* Form) {
    if (Form == FActiveForm) {
        return;
    }
    // Stored before the event, so the handler reads the new form and a repeated call from it stops
    // at the check above.
    FActiveForm = Form;
    if (OnActiveFormChange) {
        OnActiveFormChange(this);
    }
}

void TScreen::SetActiveControl(TWinControl* Control) {
    if (Control == FActiveControl) {
        return;
    }
    FActiveControl = Control;
    if (OnActiveControlChange) {
        OnActiveControlChange(this);
    }
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}
TRect TScreen::WorkAreaRect() const {
    return GetMonitors().front().WorkArea;
}
int TScreen::MonitorCount() const {
    return static_cast<int>(GetMonitors().size());
}
TMonitorInfo TScreen::Monitors(int Index) const {
    // The at call throws std::out_of_range for a bad index; a negative one turns into a huge
    // size_t and is caught as well.
    return GetMonitors().at(static_cast<size_t>(Index));
}

// Filled on the first call and kept, so fonts installed later do not show up; the screen owns the
// list.
TStrings* TScreen::Fonts() {
    if (FFonts) {
        return FFonts.get();
    }
    auto* List = New<TStringList>();
    FFonts.reset(List);
    List->SetSorted(true);
    FcPattern* Pattern = FcPatternCreate();
    FcObjectSet* Objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* Set = FcFontList(nullptr, Pattern, Objects);
    for (int I = 0; Set && I < Set->nfont; ++I) {
        FcChar8* Family = nullptr;
        if (FcPatternGetString(Set->fonts[I], FC_FAMILY, 0, &Family) != FcResultMatch) {
            continue;
        }
        const String Name = Utf8ToUtf16(reinterpret_cast<const char*>(Family));
        if (List->IndexOf(Name) < 0) {
            List->Add(Name);
        }
    }
    if (Set) {
        FcFontSetDestroy(Set);
    }
    FcObjectSetDestroy(Objects);
    FcPatternDestroy(Pattern);
    return List;
}

} // namespace kx
