// Controls.cpp: TControl and TGraphicControl (TWinControl and TCustomControl: WinControl.cpp).
#include "platform/ui/Controls.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <cstdlib>

namespace kx {

namespace {

// Gives controls their common behaviour. A message enters through WindowProc, which WndProc serves
// by default; WndProc tracks the left button, Dispatch picks a handler, and the handler ends in a
// method such as MouseDown or Click that fires the event. Property setters store a changed value
// and send the control a CM_ message, whose handler repaints or follows the parent. Colour, font,
// hint display and reading direction can follow the parent until set directly. A graphic control
// has no window, so its capture and repainting go through its parent's window, and this variable
// records which one holds the capture.
TControl* GCaptureControl = nullptr; // a graphic control holding its parent's capture

TPoint MessagePoint(const TMessage& M) {
    return {LParamX(M.LParam), LParamY(M.LParam)};
}

} // namespace

TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState S;
    if (Keys & MK_SHIFT) {
        S.Include(ssShift);
    }
    if (Keys & MK_CONTROL) {
        S.Include(ssCtrl);
    }
    if (Keys & MK_LBUTTON) {
        S.Include(ssLeft);
    }
    if (Keys & MK_RBUTTON) {
        S.Include(ssRight);
    }
    if (Keys & MK_MBUTTON) {
        S.Include(ssMiddle);
    }
    // The key flags of a mouse message have no bit for Alt, so it is read from the keyboard state,
    // where a negative value means the key is down.
    if (GetKeyState(VK_MENU) < 0) {
        S.Include(ssAlt);
    }
    return S;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) {
        S.Include(ssShift);
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        S.Include(ssCtrl);
    }
    // Alt comes from bit 29 of the key message itself, the context code, so it tells how Alt stood
    // for this very keystroke. KeyData 0x20000000 gives ssAlt.
    if (KeyData & (LPARAM(1) << 29)) {
        S.Include(ssAlt);
    }
    return S;
}

TShiftState KeyboardStateToShiftState() {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) {
        S.Include(ssShift);
    }
    if (GetKeyState(VK_MENU) < 0) {
        S.Include(ssAlt);
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        S.Include(ssCtrl);
    }
    if (GetKeyState(VK_LBUTTON) < 0) {
        S.Include(ssLeft);
    }
    if (GetKeyState(VK_RBUTTON) < 0) {
        S.Include(ssRight);
    }
    if (GetKeyState(VK_MBUTTON) < 0) {
        S.Include(ssMiddle);
    }
    return S;
}

// The system knows just the capturing window, which a graphic control shares with its parent and
// siblings. The remembered control therefore counts only while its parent's window still holds the
// capture; otherwise it is forgotten and the window's own control is the answer.
TControl* GetCaptureControl() {
    const HWND Capture = GetCapture();
    if (Capture == 0) {
        GCaptureControl = nullptr;
        return nullptr;
    }
    if (GCaptureControl && GCaptureControl->Parent() && GCaptureControl->Parent()->WindowHandle() == Capture) {
        return GCaptureControl;
    }
    GCaptureControl = nullptr;
    return FindControl(Capture);
}

// The old capture is dropped and forgotten first, so null simply releases it. A graphic control is
// recorded and its parent's window captures for it; without a parent it gets no capture.
void SetCaptureControl(TControl* Control) {
    ReleaseCapture();
    GCaptureControl = nullptr;
    if (!Control) {
        return;
    }
    if (auto* Win = dynamic_cast<TWinControl*>(Control)) {
        SetCapture(Win->Handle());
        return;
    }
    if (Control->Parent()) {
        GCaptureControl = Control;
        SetCapture(Control->Parent()->Handle());
    }
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
    TWinControl* Win = FindControl(WindowFromPoint(Pos));
    if (!Win) {
        return nullptr;
    }
    TControl* Child = Win->ControlAtPos(Win->ScreenToClient(Pos), AllowDisabled);
    // A point over no child belongs to the windowed control itself, so the result is null only
    // when no control's window lies there.
    return Child ? Child : Win;
}

// --- TControl ---

const TClassRef& TControl::StaticClass() {
    // The local static is built on the first call, and building it calls the base class's
    // StaticClass, so the base reference exists first whatever the order in which source files are
    // initialised.
    static const TClassRef Ref = MakeClassRef<TControl>(u"TControl", &TComponent::StaticClass());
    return Ref;
}

TControl::TControl() = default;
TControl::~TControl() = default;

void TControl::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    // Perform calls through this pointer, so code that replaces it sees messages before WndProc
    // does and must pass on those it does not handle.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    FColor = clWindow;
    FFont.reset(New<TFont>());
    FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

// Outside references are cut while the object is still whole: the capture, the application's hold
// on it, then the parent. GCaptureControl is a plain pointer and would otherwise be left pointing
// at a destroyed control.
void TControl::Destroy() {
    if (GCaptureControl == this) {
        SetCaptureControl(nullptr);
    }
    Application()->ControlDestroyed(this);
    SetParent(nullptr);
    // Let go of the action here, not with the members: its change events call into this control,
    // which must still be whole.
    FActionLink.reset();
    TComponent::Destroy();
}

// Stores the pointer and nothing more. Use SetParent to move a control, since that also takes it
// out of the old parent's list and puts it in the new one's.
void TControl::SetParentValue(TWinControl* AParent) {
    FParent = AParent;
}

// FParent is not written here; RemoveControl and InsertControl do the work. Leaving the old parent
// comes first, so the control is not in two lists at once.
void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) {
        return;
    }
    if (AParent == this) {
        throw EInvalidOperation(u"A control cannot have itself as its parent");
    }
    if (FParent) {
        FParent->RemoveControl(this);
    }
    if (AParent) {
        AParent->InsertControl(this);
    }
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

// A value that is not a windowed control, null included, leaves the parent as it was.
void TControl::SetParentComponent(TComponent* Value) {
    if (auto* Win = dynamic_cast<TWinControl*>(Value)) {
        SetParent(Win);
    }
}

// Negative sizes become 0 before the comparison, so a width of -5 on a control already 0 wide is
// no change. The early return also lets a realignment that settles on the same bounds come to rest
// instead of calling back and forth.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) {
        return;
    }
    // Must run while the fields still hold the old rectangle. Passing false for opaque has the
    // vacated area erased even when the control paints its whole surface.
    InvalidateControl(FVisible, false);
    const bool Sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateAnchorRules();
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    if (Sized && !ComponentState().Contains(csLoading)) {
        Resize();
    }
}

void TControl::SetClientWidth(int Value) {
    // The difference between outer and client width is kept: with a width of 100 and a client
    // width of 96, asking for 200 sets the width to 204.
    SetWidth(Value + (FWidth - ClientWidth()));
}
void TControl::SetClientHeight(int Value) {
    SetHeight(Value + (FHeight - ClientHeight()));
}

// Adds up positions from parent to parent until a windowed control supplies its own origin. A
// control without a parent has no place on the screen, hence the exception, which ClientToScreen
// and ScreenToClient pass on.
TPoint TControl::ClientOrigin() const {
    if (!FParent) {
        throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
    }
    const TPoint P = FParent->ClientOrigin();
    return {P.X + FLeft, P.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& P) const {
    const TPoint O = ClientOrigin();
    return {P.X + O.X, P.Y + O.Y};
}

TPoint TControl::ScreenToClient(const TPoint& P) const {
    const TPoint O = ClientOrigin();
    return {P.X - O.X, P.Y - O.Y};
}

// Adds offsets upwards until AParent is reached; a null AParent stops after one step, at the
// direct parent. For a control at 10, 5 in a panel at 20, 30 on a form, the point 1, 1 becomes 11,
// 6 with null and 31, 36 with the form.
TPoint TControl::ClientToParent(const TPoint& P, const TWinControl* AParent) const {
    TPoint R = P;
    const TControl* C = this;
    while (C && C != AParent) {
        R.X += C->FLeft;
        R.Y += C->FTop;
        C = C->FParent;
        if (AParent == nullptr) {
            break;
        }
    }
    return R;
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) {
        return;
    }
    FAlign = Value;
    // Aligning to a side resets the anchors to left and top, so anchors chosen earlier do not come
    // back when the alignment is later set to alNone.
    FAnchors = (Value == alNone || Value == alCustom) ? FAnchors : TAnchors{akLeft, akTop};
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (Value == FAnchors) {
        return;
    }
    FAnchors = Value;
    UpdateAnchorRules();
}

// Records the control's bounds together with the parent's client size, so the two describe the
// same moment. SetBounds, SetAnchors and Loaded retake the pair; without a parent it is marked
// invalid.
void TControl::UpdateAnchorRules() {
    if (!FParent) {
        FAnchorRulesValid = false;
        return;
    }
    const TRect PC = FParent->ClientRect();
    FAnchorRules = BoundsRect();
    FAnchorParent = {PC.Width(), PC.Height()};
    FAnchorRulesValid = true;
}

void TControl::RequestAlign() {
    if (FParent) {
        FParent->Realign();
    }
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    // Called before the field changes, so an override still sees the old visibility and can stop
    // the change by throwing.
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    RequestAlign();
}

// Asks up the parent chain, so one hidden ancestor is enough for false.
bool TControl::Showing() const {
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    if (Value == FColor) {
        return;
    }
    FColor = Value;
    // A colour set directly ends the link to the parent. Setting the colour the control already
    // has returns above and leaves the link as it was.
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (Value == FParentColor) {
        return;
    }
    FParentColor = Value;
    // Switching the link on fetches the parent's colour at once; switching it off keeps the
    // present colour.
    if (FParent && Value) {
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
    }
}

void TControl::SetFont(const TFont* Value) {
    // Copies into the control's own font object, so the caller keeps Value and the OnChange hook
    // set in Create stays in place.
    FFont->Assign(Value);
}

void TControl::FontChanged(TObject* Sender) {
    // The flag is set while the parent's font is being copied in. Any other change to the font,
    // even one made straight on the font object, counts as the control's own and ends the link.
    if (!FParentFontChanging) {
        FParentFont = false;
    }
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    if (FParent && Value) {
        Perform(CM_PARENTFONTCHANGED, 0, 0);
    }
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    if (Value == FBiDiMode) {
        return;
    }
    FBiDiMode = Value;
    FParentBiDiMode = false;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
    if (Value == FParentBiDiMode) {
        return;
    }
    FParentBiDiMode = Value;
    if (FParent && Value) {
        Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    }
}

bool TControl::UseRightToLeftAlignment() const {
    return FBiDiMode == bdRightToLeft;
}
bool TControl::UseRightToLeftReading() const {
    return FBiDiMode != bdLeftToRight;
}

void TControl::SetCursor(TCursor Value) {
    if (Value == FCursor) {
        return;
    }
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
    // An equal value is still acted on while the control follows its parent, because setting it
    // also ends the link.
    if (Value == FShowHint && !FParentShowHint) {
        return;
    }
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    if (Value == FParentShowHint) {
        return;
    }
    FParentShowHint = Value;
    if (FParent && Value) {
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    }
}

void TControl::SetText(const String& Value) {
    // Compares through GetText, not FText, since a descendant may keep its text elsewhere, and
    // stores through SetTextValue for the same reason.
    if (GetText() == Value) {
        return;
    }
    SetTextValue(Value);
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetTextValue(const String& Value) {
    FText = Value;
}

bool TControl::MouseCapture() const {
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
    // Giving up a capture that another control holds does nothing here, so false cannot take it
    // away from that control.
    if (MouseCapture() == Value) {
        return;
    }
    SetCaptureControl(Value ? this : nullptr);
}

TBasicAction* TControl::Action() const {
    return FActionLink ? FActionLink->Action() : nullptr;
}

// The link object is made on first use and kept when one action replaces another; null drops it.
void TControl::SetAction(TBasicAction* Value) {
    if (!Value) {
        FActionLink.reset();
        FControlStyle.Exclude(csActionClient);
        return;
    }
    FControlStyle.Include(csActionClient);
    if (!FActionLink) {
        FActionLink.reset(CreateActionLink());
    }
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent([this](TObject* Sender) { ActionChange(Sender, false); });
    // The action's state is copied once by hand, as OnChange reports just later changes. While
    // loading, values read for the control take precedence.
    ActionChange(Value, ComponentState().Contains(csLoading));
    // Asks to be told when the action is destroyed, so that Notification can drop the link in
    // time.
    Value->FreeNotification(this);
}

bool TControl::ExecuteAction(TBasicAction* Action) {
    if (!Action->HandlesTarget(this)) {
        return false;
    }
    Action->ExecuteTarget(this);
    return true;
}

bool TControl::UpdateAction(TBasicAction* Action) {
    if (!Action->HandlesTarget(this)) {
        return false;
    }
    Action->UpdateTarget(this);
    return true;
}

TActionLink* TControl::CreateActionLink() {
    return new TControlActionLink(this);
}

// With CheckDefaults a property is taken from the action only if it still has its default value:
// empty caption or hint, enabled, visible. A control loaded with the caption Save and Enabled
// false keeps both, yet still takes the action's hint if its own is empty.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) {
        return;
    }
    if (!CheckDefaults || Caption().empty()) {
        SetCaption(A->Caption());
    }
    if (!CheckDefaults || FEnabled) {
        SetEnabled(A->Enabled());
    }
    if (!CheckDefaults || FHint.empty()) {
        SetHint(A->Hint());
    }
    if (!CheckDefaults || FVisible) {
        SetVisible(A->Visible());
    }
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action()) {
        SetAction(nullptr);
    }
    if (Operation == opRemove && AComponent == FPopupMenu) {
        FPopupMenu = nullptr;
    }
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (Value == FPopupMenu) {
        return;
    }
    if (FPopupMenu) {
        // The old menu is unsubscribed and the new one subscribed, so that Notification clears
        // FPopupMenu when the menu is destroyed.
        FPopupMenu->RemoveFreeNotification(this);
    }
    FPopupMenu = Value;
    if (FPopupMenu) {
        FPopupMenu->FreeNotification(this);
    }
}

// Runs the handler directly and returns when it is done, without the message queue. The result is
// 0 unless a handler sets it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage M{Msg, WParam, LParam, 0};
    WindowProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage& Message) {
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        if (!FControlStyle.Contains(csDoubleClicks) &&
            (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK)) {
            // For a control that takes no double clicks, the second press becomes an ordinary one.
            // The distance is 2 for all three buttons, 0x203 to 0x201, 0x206 to 0x204 and 0x209 to
            // 0x207, so one subtraction serves them.
            Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        }
        switch (Message.Msg) {
        case WM_MOUSEMOVE:
            Application()->HintMouseMessage(this, Message);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Button state is updated before Dispatch, so the handlers already see the new state.
            FControlState.Include(csLButtonDown);
            break;
        case WM_LBUTTONUP:
            FControlState.Exclude(csLButtonDown);
            break;
        default:
            break;
        }
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        WMLButtonDown(Message);
        break;
    case WM_LBUTTONDBLCLK:
        WMLButtonDblClk(Message);
        break;
    case WM_LBUTTONUP:
        WMLButtonUp(Message);
        break;
    case WM_RBUTTONDOWN:
        WMRButtonDown(Message);
        break;
    case WM_RBUTTONDBLCLK:
        WMRButtonDblClk(Message);
        break;
    case WM_RBUTTONUP:
        WMRButtonUp(Message);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        WMMButtonDown(Message);
        break;
    case WM_MBUTTONUP:
        WMMButtonUp(Message);
        break;
    case WM_MOUSEMOVE:
        WMMouseMove(Message);
        break;
    case WM_MOUSEWHEEL:
        WMMouseWheel(Message);
        break;
    case WM_CANCELMODE:
        WMCancelMode(Message);
        break;
    case WM_WINDOWPOSCHANGED:
        WMWindowPosChanged(Message);
        break;
    case WM_CONTEXTMENU:
        WMContextMenu(Message);
        break;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(Message);
        break;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(Message);
        break;
    case CM_FONTCHANGED:
        CMFontChanged(Message);
        break;
    case CM_COLORCHANGED:
        CMColorChanged(Message);
        break;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(Message);
        break;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(Message);
        break;
    case CM_PARENTSHOWHINTCHANGED:
        CMParentShowHintChanged(Message);
        break;
    case CM_PARENTBIDIMODECHANGED:
        CMParentBiDiModeChanged(Message);
        break;
    case CM_BIDIMODECHANGED:
        CMBiDiModeChanged(Message);
        break;
    case CM_HITTEST:
        CMHitTest(Message);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(Message);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        break;
    case CM_HINTSHOW:
        CMHintShow(Message);
        break;
    case CM_HINTSHOWPAUSE:
        CMHintShowPause(Message);
        break;
    case CM_CANCELMODE:
        CMCancelMode(Message);
        break;
    case CM_TEXTCHANGED:
        CMTextChanged(Message);
        break;
    case CM_MOUSEWHEEL:
        CMMouseWheel(Message);
        break;
    default:
        DefaultHandler(Message);
        break;
    }
}

void TControl::DefaultHandler(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETTEXTLENGTH:
        Message.Result = static_cast<LRESULT>(FText.size());
        break;
    default:
        break;
    }
}

// Starts with the control itself and tells each form on the way up, so a form placed inside
// another has both informed.
void TControl::SendCancelMode(TControl* Sender) {
    TControl* C = this;
    while (C) {
        if (auto* Form = dynamic_cast<TCustomForm*>(C)) {
            Form->SendCancelMode(Sender);
        }
        C = C->FParent;
    }
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
    if (FControlStyle.Contains(csNoStdEvents)) {
        return;
    }
    const TPoint P = MessagePoint(Message);
    // Shift adds what the key flags cannot express, such as ssDouble from the double-click
    // handlers.
    MouseDown(Button, KeysToShiftState(Message.WParam) | Shift, P.X, P.Y);
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
    if (FControlStyle.Contains(csNoStdEvents)) {
        return;
    }
    const TPoint P = MessagePoint(Message);
    MouseUp(Button, KeysToShiftState(Message.WParam), P.X, P.Y);
}

// The event comes last: by the time OnMouseDown runs, other controls have been told to cancel, the
// mouse is captured and csClicked is set. A handler can therefore undo the capture or the pending
// click.
void TControl::WMLButtonDown(TMessage& Message) {
    SendCancelMode(this);
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) {
        SetMouseCapture(true);
    }
    if (FControlStyle.Contains(csClickEvents)) {
        FControlState.Include(csClicked);
    }
    DoMouseDown(Message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& Message) {
    SendCancelMode(this);
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) {
        SetMouseCapture(true);
    }
    if (FControlStyle.Contains(csClickEvents)) {
        // DblClick fires on the press and csClicked is not set, so the release that follows fires
        // no further Click.
        DblClick();
    }
    DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& Message) {
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) {
        // The capture goes before Click, so a handler that opens a window does not start with the
        // mouse still tied to this control.
        SetMouseCapture(false);
    }
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        // Thanks to the capture, a release outside arrives here too, but it is no click. With a
        // client area of 80 by 25, releasing at 90, 10 fires OnMouseUp without OnClick.
        if (ClientRect().Contains(MessagePoint(Message))) {
            Click();
        }
    }
    DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, {});
}

void TControl::WMRButtonDblClk(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMRButtonUp(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonDown(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbMiddle, Message.Msg == WM_MBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState{});
}

void TControl::WMMButtonUp(TMessage& Message) {
    DefaultHandler(Message);
    DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TMessage& Message) {
    DefaultHandler(Message);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        const TPoint P = MessagePoint(Message);
        MouseMove(KeysToShiftState(Message.WParam), P.X, P.Y);
    }
}

void TControl::WMMouseWheel(TMessage& Message) {
    const TShiftState Shift = KeysToShiftState(Message.WParamLo());
    // The cast restores the sign: a high word of 0xFF88 is 65416 unsigned but -120 here, one notch
    // down.
    const int Delta = static_cast<SmallInt>(Message.WParamHi());
    const TPoint Pos{LParamX(Message.LParam), LParamY(Message.LParam)};
    if (DoMouseWheel(Shift, Delta, Pos)) {
        Message.Result = 1;
        return;
    }
    DefaultHandler(Message);
}

void TControl::CMMouseWheel(TMessage& Message) {
    WMMouseWheel(Message);
}

void TControl::WMCancelMode(TMessage& Message) {
    DefaultHandler(Message);
    if (MouseCapture()) {
        SetMouseCapture(false);
    }
    // Forgetting the press means that a later release of the button does not count as a click.
    FControlState.Exclude(csClicked);
}

void TControl::WMWindowPosChanged(TMessage& Message) {
    DefaultHandler(Message);
}

void TControl::WMContextMenu(TMessage& Message) {
    TPoint Pos{LParamX(Message.LParam), LParamY(Message.LParam)};
    // The pair -1, -1 means the keyboard asked, so it is passed to the handler unconverted. Other
    // points go from screen to client coordinates.
    if (Pos.X != -1 || Pos.Y != -1) {
        Pos = ScreenToClient(Pos);
    }
    bool Handled = false;
    DoContextPopup(Pos, Handled);
    // The event comes before the menu, so setting Handled suppresses FPopupMenu.
    if (Handled) {
        Message.Result = 1;
        return;
    }
    if (FPopupMenu && FPopupMenu->AutoPopup()) {
        // The context-menu key gives no point: the menu opens at the control's centre.
        const TPoint At =
            (Pos.X == -1 && Pos.Y == -1) ? ClientToScreen({FWidth / 2, FHeight / 2}) : ClientToScreen(Pos);
        FPopupMenu->SetPopupComponent(this);
        Message.Result = 1;
        FPopupMenu->Popup(At.X, At.Y);
        return;
    }
    DefaultHandler(Message);
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled) {
    if (OnContextPopup) {
        OnContextPopup(this, MousePos, Handled);
    }
}

void TControl::CMVisibleChanged(TMessage& Message) {
    // Passes true for visible even when the control has just been hidden, as the area it left must
    // be repainted. Opaque counts only while it shows, so hiding it erases that area.
    InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMEnabledChanged(TMessage& Message) {
    Invalidate();
}

void TControl::CMFontChanged(TMessage& Message) {
    Invalidate();
}

void TControl::CMColorChanged(TMessage& Message) {
    Invalidate();
}

void TControl::CMParentFontChanged(TMessage& Message) {
    if (!FParentFont || !FParent) {
        return;
    }
    // Assign reports the change through FontChanged, which would take it for the control's own
    // font and clear FParentFont without this flag.
    FParentFontChanging = true;
    FFont->Assign(FParent->Font());
    FParentFontChanging = false;
}

void TControl::CMParentColorChanged(TMessage& Message) {
    if (!FParentColor || !FParent) {
        return;
    }
    if (FColor != FParent->Color()) {
        // Writes the field directly because SetColor would clear FParentColor and the control
        // would stop following its parent.
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED, 0, 0);
    }
}

void TControl::CMParentShowHintChanged(TMessage& Message) {
    if (FParentShowHint && FParent) {
        FShowHint = FParent->ShowHint();
    }
}

void TControl::CMParentBiDiModeChanged(TMessage& Message) {
    if (!FParentBiDiMode || !FParent || FBiDiMode == FParent->BiDiMode()) {
        return;
    }
    FBiDiMode = FParent->BiDiMode();
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::CMBiDiModeChanged(TMessage& Message) {
    Invalidate();
}

void TControl::CMHitTest(TMessage& Message) {
    // The whole rectangle counts as hit; a control of another shape answers differently in an
    // override.
    Message.Result = HTCLIENT;
}

// Each control tells its parent and names itself in LParam, so the news climbs the parent chain.
// The event fires only for LParam 0, where the mouse entered this control and not a child.
// CMMouseLeave works the same way.
void TControl::CMMouseEnter(TMessage& Message) {
    if (FParent) {
        FParent->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
    }
    if (Message.LParam == 0 && OnMouseEnter) {
        OnMouseEnter(this);
    }
}

void TControl::CMMouseLeave(TMessage& Message) {
    if (FParent) {
        FParent->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
    }
    if (Message.LParam == 0 && OnMouseLeave) {
        OnMouseLeave(this);
    }
}

// An assigned OnClick takes the place of the action: the link is executed only when there is no
// handler.
void TControl::Click() {
    if (OnClick) {
        OnClick(this);
        return;
    }
    if (FActionLink) {
        FActionLink->Execute(this);
    }
}

void TControl::DblClick() {
    if (OnDblClick) {
        OnDblClick(this);
    }
}

void TControl::Resize() {
    if (OnResize) {
        OnResize(this);
    }
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

// Whole notches become DoMouseWheelDown/Up calls; a fine-grained wheel's remainder waits for the
// next message, so many small deltas scroll as far as one notch.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    bool Result = false;
    FWheelAccumulator += WheelDelta;
    // Deltas of 50, 50 and 50 add up to 150: one call to DoMouseWheelUp, and 30 stays for later. A
    // single -250 makes two calls down and leaves -10. With several notches the result is that of
    // the last call.
    while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        const bool Down = FWheelAccumulator < 0;
        FWheelAccumulator += Down ? WHEEL_DELTA : -WHEEL_DELTA;
        Result = Down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    }
    return Result;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    // False means the notch was not used, so WMMouseWheel hands the message on to DefaultHandler.
    return false;
}
bool TControl::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    return false;
}

void TControl::Loaded() {
    TComponent::Loaded();
    // The baseline is taken again now that loading has set the bounds, and the parent then lays
    // out its children.
    UpdateAnchorRules();
    RequestAlign();
}

// Marks the control's rectangle in its parent's window and does nothing until that window exists.
// Visibility is a parameter so that CMVisibleChanged can repaint the place of a hidden control.
// The background is erased unless the control is opaque.
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    if (!IsVisible || !FParent || !FParent->HandleAllocated()) {
        return;
    }
    const TRect R = BoundsRect();
    InvalidateRect(FParent->WindowHandle(), &R, !IsOpaque);
}

void TControl::Invalidate() {
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
    if (FParent) {
        FParent->Update();
    }
}

void TControl::Repaint() {
    Invalidate();
    // Invalidate merely marks the area; Update has the parent paint it now instead of when the
    // next paint message comes.
    Update();
}

// The end of FControls is the front, since children are painted in list order. A windowed
// control's window is raised as well, so that the screen agrees with the list; SendToBack mirrors
// both steps.
void TControl::BringToFront() {
    if (!FParent) {
        return;
    }
    auto& List = FParent->FControls;
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
    List.push_back(this);
    if (auto* Win = dynamic_cast<TWinControl*>(this); Win && Win->HandleAllocated()) {
        SetWindowPos(Win->WindowHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent) {
        return;
    }
    auto& List = FParent->FControls;
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
    List.insert(List.begin(), this);
    if (auto* Win = dynamic_cast<TWinControl*>(this); Win && Win->HandleAllocated()) {
        SetWindowPos(Win->WindowHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    Invalidate();
}

// --- TGraphicControl ---

const TClassRef& TGraphicControl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGraphicControl>(u"TGraphicControl", &TControl::StaticClass());
    return Ref;
}

TGraphicControl::TGraphicControl() = default;
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Create(TComponent* AOwner) {
    TControl::Create(AOwner);
    FCanvas.reset(New<TCanvas>());
}

void TGraphicControl::Destroy() {
    if (auto* App = Application(); App && App->MouseControl() == this) {
        App->ControlDestroyed(this);
    }
    TControl::Destroy();
    // The canvas is released after the base teardown, so it is still there if leaving the parent
    // calls back into this control.
    FCanvas.reset();
}

void TGraphicControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        WMPaint(Message);
        return;
    }
    TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TMessage& Message) {
    // The sender passes the context to draw on in WParam; a graphic control has no window to get
    // one from, so without it nothing is painted.
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    if (!DC) {
        return;
    }
    const TCanvasOnDc Lent(*FCanvas, DC);
    Paint();
}

// Lends the canvas a drawing target for the life of this object: surface, mapping and clip are
// taken from the context under the canvas's lock. The destructor removes the surface before
// unlocking, even when Paint throws, so the canvas does not keep a target that is no longer its
// own.
TCanvasOnDc::TCanvasOnDc(TCanvas& Canvas, HDC DC) : FCanvas(Canvas) {
    FCanvas.Lock();
    FCanvas.SetSurface(DC->Surface());
    FCanvas.SetMapping(DC->Mapping());
    FCanvas.SelectClipRegion(DC->HasClipRegion() ? &DC->ClipRegion() : nullptr);
}

TCanvasOnDc::~TCanvasOnDc() {
    FCanvas.SetSurface(nullptr);
    FCanvas.Unlock();
}

} // namespace kx
