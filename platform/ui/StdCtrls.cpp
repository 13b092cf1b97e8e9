// StdCtrls.cpp: labels, push buttons, check boxes, radio buttons, group boxes and scroll bars.
#include "platform/ui/StdCtrls.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {
namespace {

// Implements the platform-drawn controls: each setter compares, stores and invalidates, and Paint
// later reads the stored fields and draws through the canvas and the style services. For the
// button family, TButtonControl turns mouse, space bar and accelerator input into a pressed state
// and a call to the virtual Activate, which clicks a push button, toggles a check box or checks a
// radio button. Labels have no such state; they measure their caption, cache the extent and use it
// both for auto-sizing and for vertical placement. The scroll bar sends user input through
// DoScroll, which lets OnScroll adjust the target before SetParams clamps and stores it.
constexpr int CheckBoxSize = 13; // DESIGN 5.8
constexpr int CheckBoxGap = 4;   // between the box and its text

// Goes through the string routine and keeps the first character of the result; if that comes back
// empty, the character is used unchanged.
Char UpperChar(Char C) {
    const String S = AnsiUpperCase(String(1, C));
    return S.empty() ? C : S[0];
}

// The caption drawn enabled, or embossed when disabled, as the classic look shows disabled text.
void DrawCaption(TCanvas* Canvas, const String& Text, TRect R, unsigned Flags, bool Enabled, TColor Color) {
    HDC DC = Canvas->Handle();
    SetBkMode(DC, TRANSPARENT);
    if (Enabled) {
        SetTextColor(DC, Color);
        DrawText(DC, Text, R, Flags);
        return;
    }
    // The highlight copy, one pixel down and right, is drawn first so that the shadow copy lies on
    // top of it. In the other order the light text would cover the dark.
    TRect Shifted = R;
    OffsetRect(Shifted, 1, 1);
    SetTextColor(DC, clBtnHighlight);
    DrawText(DC, Text, Shifted, Flags);
    SetTextColor(DC, clBtnShadow);
    DrawText(DC, Text, R, Flags);
}

} // namespace

// The first single '&' decides and later marks are not looked at. In "A && &B" the pair is skipped
// as a literal, so B is the accelerator. The loop stops one short of the end, so a trailing '&'
// marks nothing, and writing the bound as I + 1 keeps an empty string from wrapping the unsigned
// size.
bool IsAccel(Char Key, const String& Str) {
    for (std::size_t I = 0; I + 1 < Str.size(); ++I) {
        if (Str[I] != u'&') {
            continue;
        }
        if (Str[I + 1] == u'&') {
            ++I;
            continue;
        }
        return UpperChar(Str[I + 1]) == UpperChar(Key);
    }
    return false;
}

String StripHotkey(const String& Str) {
    String Result;
    for (std::size_t I = 0; I < Str.size(); ++I) {
        // Skips the mark and copies whatever follows, which turns "&&" into one '&'. A lone '&' at
        // the very end has nothing to mark and is kept.
        if (Str[I] == u'&' && I + 1 < Str.size()) {
            ++I;
        }
        Result += Str[I];
    }
    return Result;
}

// --- TCustomLabel ---

const TClassRef& TCustomLabel::StaticClass() {
    // The local static is built on the first call, and that call fetches the parent's reference
    // first. The chain therefore does not depend on the order in which source files are
    // initialised.
    static const TClassRef Ref = MakeClassRef<TCustomLabel>(u"TCustomLabel", &TGraphicControl::StaticClass());
    return Ref;
}

const TClassRef& TLabel::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TLabel>(u"TLabel", &TCustomLabel::StaticClass());
    return Ref;
}

void TCustomLabel::Create(TComponent* AOwner) {
    TGraphicControl::Create(AOwner);
    FAutoSize = true;
    FControlStyle.Include(csReplicatable);
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) {
        return;
    }
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    if (Value == FLayout) {
        return;
    }
    FLayout = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (Value == FWordWrap) {
        return;
    }
    FWordWrap = Value;
    AdjustSize();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (Value == FTransparent) {
        return;
    }
    FTransparent = Value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
    if (Value == FAutoSize) {
        return;
    }
    FAutoSize = Value;
    // Switching auto-size off leaves the bounds as they are, since AdjustSize returns at once;
    // switching it on fits them to the caption immediately.
    AdjustSize();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    if (Value == FShowAccelChar) {
        return;
    }
    FShowAccelChar = Value;
    AdjustSize();
    Invalidate();
}

// Keeps one free notification registered with the current target, so Notification can clear the
// pointer when that control is destroyed. The old target is deregistered before the pointer is
// overwritten, and setting the same control again returns early instead of registering twice.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
    if (Value == FFocusControl) {
        return;
    }
    if (FFocusControl) {
        FFocusControl->RemoveFreeNotification(this);
    }
    FFocusControl = Value;
    if (FFocusControl) {
        FFocusControl->FreeNotification(this);
    }
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) {
        FFocusControl = nullptr;
    }
}

// Used for both measuring and drawing, so the two agree on line breaks, tabs and prefixes.
// Vertical layout is absent because DT_VCENTER works for a single line only; Paint moves the
// rectangle itself. Left alignment needs no flag, being the DrawText default.
unsigned TCustomLabel::TextFlags() const {
    unsigned Flags = DT_EXPANDTABS;
    if (FWordWrap) {
        Flags |= DT_WORDBREAK;
    }
    if (!FShowAccelChar) {
        Flags |= DT_NOPREFIX;
    }
    if (FAlignment == taRightJustify) {
        Flags |= DT_RIGHT;
    } else if (FAlignment == taCenter) {
        Flags |= DT_CENTER;
    }
    return Flags;
}

void TCustomLabel::Paint() {
    TCanvas* C = Canvas();
    C->SetFont(Font());
    const TRect Client = ClientRect();
    if (!FTransparent) {
        FillRect(C->Handle(), Client, Color());
    }
    TRect R = Client;
    // Top layout needs no measuring. Otherwise the free height becomes an offset: a 16-pixel
    // caption in a 40-pixel client area starts at 12 when centred and at 24 at the bottom.
    if (FLayout != tlTop) {
        const TRect Calc = MeasureCaption(Client.Width());
        const int Offset =
            FLayout == tlBottom ? Client.Height() - Calc.Height() : (Client.Height() - Calc.Height()) / 2;
        R.Top += Offset;
    }
    DrawCaption(C, Caption(), R, TextFlags(), Enabled(), Font()->Color());
}

void TCustomLabel::AdjustSize() {
    if (!FAutoSize || ComponentState().Contains(csLoading)) {
        return;
    }
    // With word wrap the current width is the given and only the height follows from it; without
    // it both come from the text.
    const TRect R = MeasureCaption(FWordWrap ? Width() : 0);
    int X = Left();
    // Keeps the edge that the alignment refers to in place while the width changes. A
    // right-justified label at Left 10 with width 65 whose text needs 40 moves to 35, so its right
    // edge stays at 75.
    if (FAlignment == taRightJustify) {
        X = Left() + Width() - R.Width();
    } else if (FAlignment == taCenter) {
        X = Left() + (Width() - R.Width()) / 2;
    }
    SetBounds(FWordWrap ? Left() : X, Top(), FWordWrap ? Width() : R.Width(), R.Height());
}

// Both AdjustSize and Paint come here, so a repaint with nothing changed costs a comparison
// instead of a text measurement. Anything new that influences the extent must join the comparison,
// or a stale size is returned.
TRect TCustomLabel::MeasureCaption(int WrapWidth) {
    // An empty caption measures nothing; a space keeps the line height for the layout.
    const String Text = Caption().empty() ? String(u" ") : Caption();
    const unsigned Flags = TextFlags() | DT_CALCRECT;
    WrapWidth = FWordWrap ? WrapWidth : 0; // a width matters only to breaking
    if (FMeasuredFont && FMeasuredFont->Equals(*Font()) && FMeasured.Text == Text && FMeasured.Flags == Flags &&
        FMeasured.WrapWidth == WrapWidth) {
        return FMeasured.Extent;
    }
    TCanvas* C = Canvas();
    C->SetFont(Font());
    // DT_CALCRECT makes DrawText draw nothing and write the needed size into R; the width given
    // here limits the lines when DT_WORDBREAK is set.
    TRect R = Rect(0, 0, WrapWidth, 0);
    DrawText(C->Handle(), Text, R, Flags);
    if (!FMeasuredFont) {
        FMeasuredFont.reset(New<TFont>());
    }
    // The font is copied by value and compared with Equals, because a font object can be altered
    // in place; comparing pointers would miss that.
    FMeasuredFont->Assign(Font());
    FMeasured = {Text, Flags, WrapWidth, R};
    return R;
}

void TCustomLabel::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGCHAR) {
        CMDialogChar(Message);
        return;
    }
    TGraphicControl::Dispatch(Message);
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
    AdjustSize();
    // Needed besides AdjustSize, because a new text may have the same size or auto-size may be
    // off, and then no change of bounds brings a repaint.
    Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
    TGraphicControl::CMFontChanged(Message);
    AdjustSize();
}

// Passes the accelerator on to the linked control. Result is set only when that control could be
// given the focus; otherwise the character is left unclaimed.
void TCustomLabel::CMDialogChar(TMessage& Message) {
    if (!FFocusControl || !Enabled() || !FShowAccelChar || !IsAccel(static_cast<Char>(Message.WParam), Caption())) {
        return;
    }
    if (FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
    }
}

// --- TButtonControl ---

const TClassRef& TButtonControl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TButtonControl>(u"TButtonControl", &TCustomControl::StaticClass());
    return Ref;
}

void TButtonControl::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    // Replaces the inherited style set instead of adding to it. csCaptureMouse and csClickEvents,
    // which TGroupBox includes, are left out here: MouseDown takes the capture itself and MouseUp
    // raises the click through Activate.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csReplicatable};
    SetTabStop(true);
}

void TButtonControl::SetPressed(bool Value) {
    // MouseMove calls this for every movement during a press, so the early return prevents a
    // repaint per mouse message.
    if (Value == FPressed) {
        return;
    }
    FPressed = Value;
    Invalidate();
}

void TButtonControl::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_TEXTCHANGED) {
        Invalidate();
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TButtonControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    if (CanFocus() && !Focused()) {
        SetFocus();
    }
    SetMouseCapture(true);
    SetPressed(true);
}

void TButtonControl::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    // While the mouse is captured the button follows the pointer: up when dragged outside, down
    // again when it returns. A press held by the space bar is left alone, as the pointer has no
    // say in it.
    if (MouseCapture() && !FSpaceDown) {
        SetPressed(ClientRect().Contains({X, Y}));
    }
}

void TButtonControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && MouseCapture()) {
        SetMouseCapture(false);
        // Must be read before SetPressed(false), which clears FPressed. Capture and pressed look
        // are both given up before Activate, so a handler that opens another window does not run
        // with the mouse still captured.
        const bool Inside = FPressed && ClientRect().Contains({X, Y});
        SetPressed(false);
        if (Inside) {
            Activate();
        }
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButtonControl::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // The press begins here but acts on release, in KeyUp. Auto-repeat sends further key-downs,
    // which set the same values again and change nothing.
    if (Key == VK_SPACE && Shift.Empty()) {
        FSpaceDown = true;
        SetPressed(true);
    }
}

void TButtonControl::KeyUp(Word& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    // FSpaceDown proves that the press began on this control. Without it, a space pressed
    // elsewhere and released after the focus arrived here would activate the button.
    if (Key == VK_SPACE && FSpaceDown) {
        FSpaceDown = false;
        SetPressed(false);
        Activate();
    }
}

void TButtonControl::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_BUTTON;
}

void TButtonControl::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    Invalidate();
}

void TButtonControl::WMKillFocus(TMessage& Message) {
    // Losing the focus abandons a space bar press without activating: the later KeyUp finds
    // FSpaceDown false.
    FSpaceDown = false;
    SetPressed(false);
    TCustomControl::WMKillFocus(Message);
    Invalidate();
}

void TButtonControl::CMDialogChar(TMessage& Message) {
    if (!IsAccel(static_cast<Char>(Message.WParam), Caption()) || !CanFocus()) {
        return;
    }
    SetFocus();
    // Focus is checked again after SetFocus, because handlers run by the focus change can send it
    // elsewhere; then nothing is activated. The character still counts as handled, so Result is
    // set either way.
    if (Focused()) {
        Activate();
    }
    Message.Result = 1;
}

void TButtonControl::CMMouseEnter(TMessage& Message) {
    TCustomControl::CMMouseEnter(Message);
    FHot = true;
    Invalidate();
}

void TButtonControl::CMMouseLeave(TMessage& Message) {
    TCustomControl::CMMouseLeave(Message);
    FHot = false;
    Invalidate();
}

void TButtonControl::CMEnabledChanged(TMessage& Message) {
    TCustomControl::CMEnabledChanged(Message);
    SetPressed(false);
}

// --- TButton ---

const TClassRef& TButton::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TButton>(u"TButton", &TButtonControl::StaticClass());
    return Ref;
}

void TButton::Create(TComponent* AOwner) {
    TButtonControl::Create(AOwner);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool Value) {
    if (Value == FDefault) {
        return;
    }
    FDefault = Value;
    Invalidate();
}

void TButton::Click() {
    // The modal result goes to the form before the inherited Click, so code run by the click
    // already finds it there and can still change it, for instance to keep the form open.
    if (FModalResult != mrNone) {
        if (TCustomForm* Form = GetParentForm(this)) {
            Form->SetModalResult(FModalResult);
        }
    }
    TButtonControl::Click();
}

bool TButton::ShowsDefaultFrame() const {
    if (Focused()) {
        return true;
    }
    // The check is for TButton in particular: a focused check box or edit leaves the frame on the
    // Default button, while another focused push button takes it away. Screen() may be null, which
    // counts as no active control.
    const TWinControl* Active = Screen() ? Screen()->ActiveControl() : nullptr;
    return FDefault && !dynamic_cast<const TButton*>(Active);
}

void TButton::Paint() {
    TCanvas* C = Canvas();
    C->SetFont(Font());
    HDC DC = C->Handle();
    TRect R = ClientRect();
    FillRect(DC, R, clBtnFace);
    TCustomStyleServices* Styles = StyleServices();
    TThemedButton State = tbPushButtonNormal;
    // The order is the precedence: disabled beats pressed, pressed beats hot, and hot beats the
    // default frame. Hot counts only with styles enabled, so in the classic look a default button
    // keeps its frame under the pointer.
    if (!Enabled()) {
        State = tbPushButtonDisabled;
    } else if (Pressed()) {
        State = tbPushButtonPressed;
    } else if (Hot() && Styles->Enabled()) {
        State = tbPushButtonHot;
    } else if (ShowsDefaultFrame()) {
        State = tbPushButtonDefaulted;
    }
    const TThemedElementDetails Details = Styles->GetElementDetails(State);
    Styles->DrawElement(DC, Details, R);
    TRect Text = Styles->GetElementContentRect(DC, Details, R);
    // In the classic look the caption moves one pixel down and right with the pressed face; with
    // styles on it stays put.
    if (Pressed() && !Styles->Enabled()) {
        OffsetRect(Text, 1, 1);
    }
    DrawCaption(C, Caption(), Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled(),
                Styles->GetElementTextColor(Details));
    if (Focused()) {
        TRect Focus = R;
        InflateRect(Focus, -4, -4);
        C->DrawFocusRect(Focus);
    }
}

void TButton::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_BUTTON | (ShowsDefaultFrame() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::CMDialogKey(TMessage& Message) {
    // ShowsDefaultFrame also settles who answers Enter, so the button drawn with the frame is the
    // one that reacts. Any modifier key rules out both Enter and Escape, and CanFocus rules out
    // buttons that cannot currently be used.
    const bool Enter = Message.WParam == VK_RETURN && ShowsDefaultFrame();
    const bool Escape = Message.WParam == VK_ESCAPE && FCancel;
    if ((Enter || Escape) && KeyDataToShiftState(Message.LParam).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
    }
}

void TButton::CMFocusChanged(TMessage& Message) {
    TButtonControl::CMFocusChanged(Message);
    // Another control's focus moves the default frame to or from this button.
    if (FDefault) {
        Invalidate();
    }
}

// --- TCustomCheckBox ---

const TClassRef& TCustomCheckBox::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomCheckBox>(u"TCustomCheckBox", &TButtonControl::StaticClass());
    return Ref;
}

const TClassRef& TCheckBox::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCheckBox>(u"TCheckBox", &TCustomCheckBox::StaticClass());
    return Ref;
}

const TClassRef& TRadioButton::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TRadioButton>(u"TRadioButton", &TCustomCheckBox::StaticClass());
    return Ref;
}

void TCustomCheckBox::Create(TComponent* AOwner) {
    TButtonControl::Create(AOwner);
    SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (Value == FState) {
        return;
    }
    // The state is stored before Click, so a handler reads the new value. Setting the state from
    // code therefore raises a click as well, while setting the same state again raises none.
    FState = Value;
    Invalidate();
    Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) {
        return;
    }
    FAlignment = Value;
    Invalidate();
}

void TCustomCheckBox::SetWordWrap(bool Value) {
    if (Value == FWordWrap) {
        return;
    }
    FWordWrap = Value;
    Invalidate();
}

void TCustomCheckBox::Activate() {
    if (Parent() && Parent()->HandleAllocated() && HandleAllocated()) {
        // WM_COMMAND carries the control id in the low word of WParam and the notification code in
        // the high word, so the id is cut to 16 bits to keep it out of the code. SendMessage waits
        // for the parent, so a reflected notification has already toggled the box when it returns.
        const WPARAM Id = static_cast<WPARAM>(GetWindowLong(WindowHandle(), GWL_ID)) & 0xFFFF;
        SendMessage(Parent()->WindowHandle(), WM_COMMAND, MakeWParam(static_cast<int>(Id), BN_CLICKED),
                    static_cast<LPARAM>(WindowHandle()));
        return;
    }
    // Without both windows there is nobody to reflect the notification, so the state advances
    // directly.
    Toggle();
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case BM_GETCHECK:
        Message.Result = FState == cbChecked ? BST_CHECKED : (FState == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED);
        break;
    case BM_SETCHECK: {
        // The window's own state: no click notification.
        const TCheckBoxState New =
            Message.WParam == BST_CHECKED ? cbChecked : (Message.WParam == BST_INDETERMINATE ? cbGrayed : cbUnchecked);
        // Writes FState directly because SetState would call Click.
        if (New != FState) {
            FState = New;
            Invalidate();
        }
        break;
    }
    case CN_COMMAND:
        CNCommand(Message);
        break;
    default:
        TButtonControl::Dispatch(Message);
        break;
    }
}

void TCustomCheckBox::CNCommand(TMessage& Message) {
    if (Message.WParamHi() == BN_CLICKED) {
        Toggle();
    }
}

// With graying allowed the cycle is unchecked, grayed, checked, unchecked. A grayed box goes on to
// checked even when graying is not allowed, so a state set from code cannot get stuck.
void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    }
}

// At the default 97 by 17 the box is 2 pixels from the top, at 0 to 13, and the text runs from 17
// to 97. With taLeftJustify the box sits at 84 to 97 and the text ends at 80.
void TCustomCheckBox::Layout(TRect& Box, TRect& Text) const {
    const TRect Client = ClientRect();
    const int Top = (Client.Height() - CheckBoxSize) / 2;
    if (FAlignment == taLeftJustify) {
        Box = Bounds(Client.Right - CheckBoxSize, Top, CheckBoxSize, CheckBoxSize);
        Text = Rect(Client.Left, Client.Top, Box.Left - CheckBoxGap, Client.Bottom);
        return;
    }
    Box = Bounds(Client.Left, Top, CheckBoxSize, CheckBoxSize);
    Text = Rect(Box.Right + CheckBoxGap, Client.Top, Client.Right, Client.Bottom);
}

void TCustomCheckBox::PaintBox(const TRect& Box) {
    TCustomStyleServices* Styles = StyleServices();
    // Relies on the order of TThemedButton: four consecutive values (normal, hot, pressed,
    // disabled) for each of unchecked, checked and grayed. Checked and pressed gives 4 + 2, the
    // sixth value after tbCheckBoxUncheckedNormal.
    int Base = tbCheckBoxUncheckedNormal + 4 * static_cast<int>(FState == cbChecked ? 1 : (FState == cbGrayed ? 2 : 0));
    int Step = 0;
    if (!Enabled()) {
        Step = 3;
    } else if (Pressed()) {
        Step = 2;
    } else if (Hot()) {
        Step = 1;
    }
    Styles->DrawElement(Canvas()->Handle(), Styles->GetElementDetails(static_cast<TThemedButton>(Base + Step)), Box);
}

void TCustomCheckBox::Paint() {
    TCanvas* C = Canvas();
    C->SetFont(Font());
    HDC DC = C->Handle();
    FillRect(DC, ClientRect(), Color());
    TRect Box;
    TRect Text;
    Layout(Box, Text);
    PaintBox(Box);
    const unsigned Side = FAlignment == taLeftJustify ? DT_RIGHT : DT_LEFT;
    const unsigned Flags = FWordWrap ? DT_WORDBREAK | Side : DT_SINGLELINE | DT_VCENTER | Side;
    if (FWordWrap) {
        // Centred as a block: DT_VCENTER only centres a single line.
        TRect Measured = Text;
        DrawText(DC, Caption(), Measured, Flags | DT_CALCRECT);
        // A 26-pixel block in a client area 40 high starts at 7. The max keeps a block taller than
        // the control from starting above it, so its first line stays visible.
        Text.Top = std::max(Text.Top, (Text.Top + Text.Bottom - Measured.Height()) / 2);
    }
    DrawCaption(C, Caption(), Text, Flags, Enabled(), Font()->Color());
    if (!Focused() || Caption().empty()) {
        return;
    }
    TRect Extent = Text;
    DrawText(DC, Caption(), Extent, Flags | DT_CALCRECT);
    Extent.Top = (Text.Top + Text.Bottom - Extent.Height()) / 2;
    Extent.Bottom = Extent.Top + C->TextHeight(u"Wg");
    if (FAlignment == taLeftJustify) {
        // Moves the measured extent against the right edge, where DT_RIGHT put the text, so the
        // focus rectangle surrounds the words.
        OffsetRect(Extent, Text.Right - Extent.Right, 0);
    }
    InflateRect(Extent, 1, 0);
    C->DrawFocusRect(Extent);
}

// --- TRadioButton ---

void TRadioButton::SetChecked(bool Value) {
    if (Value == Checked()) {
        return;
    }
    if (Value && Parent()) {
        for (int I = 0; I < Parent()->ControlCount(); ++I) {
            auto* Sibling = dynamic_cast<TRadioButton*>(Parent()->Controls(I));
            if (Sibling && Sibling != this) {
                Sibling->SetChecked(false);
            }
        }
    }
    SetState(Value ? cbChecked : cbUnchecked);
}

// Checks directly, without the WM_COMMAND round trip of the base class. Activating a button that
// is already checked changes nothing and raises no Click.
void TRadioButton::Activate() {
    SetChecked(true);
}

void TRadioButton::PaintBox(const TRect& Box) {
    TCustomStyleServices* Styles = StyleServices();
    const int Base = Checked() ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal;
    // Same enum layout as for the check box: normal, hot, pressed and disabled follow one another
    // from each base value.
    const int Step = !Enabled() ? 3 : (Pressed() ? 2 : (Hot() ? 1 : 0));
    Styles->DrawElement(Canvas()->Handle(), Styles->GetElementDetails(static_cast<TThemedButton>(Base + Step)), Box);
}

// --- TGroupBox ---

const TClassRef& TGroupBox::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGroupBox>(u"TGroupBox", &TCustomControl::StaticClass());
    return Ref;
}

void TGroupBox::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents,     csSetCaption,
                                  csDoubleClicks,    csReplicatable, csParentBackground};
    SetBounds(0, 0, 185, 105);
}

// Keeps child controls clear of the caption line and the one-pixel border. With a text height of
// 13, a rectangle 0, 0, 185, 105 becomes 1, 14, 184, 104.
void TGroupBox::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    const int TextHeight = Canvas()->TextHeight(u"0");
    Rect.Top += TextHeight;
    InflateRect(Rect, -1, -1);
}

void TGroupBox::Paint() {
    TCanvas* C = Canvas();
    C->SetFont(Font());
    HDC DC = C->Handle();
    FillRect(DC, ClientRect(), Color());
    const int H = C->TextHeight(u"0");
    // The frame starts about half a text line down, so its top edge runs through the middle of the
    // caption; a height of 13 puts it at 5.
    TRect Frame = Rect(0, H / 2 - 1, Width(), Height());
    TCustomStyleServices* Styles = StyleServices();
    Styles->DrawElement(DC, Styles->GetElementDetails(tbGroupBoxNormal), Frame);
    if (Caption().empty()) {
        return;
    }
    TRect Text = Rect(8, 0, 0, H);
    DrawText(DC, Caption(), Text, DT_SINGLELINE | DT_CALCRECT);
    // The caption's background is filled two pixels wider on each side to cut a gap into the frame
    // line already drawn. The rectangle is then shrunk back so the text itself starts at 8.
    InflateRect(Text, 2, 0);
    FillRect(DC, Text, Color());
    InflateRect(Text, -2, 0);
    DrawCaption(C, Caption(), Text, DT_SINGLELINE, Enabled(), Font()->Color());
}

// --- TScrollBar ---

const TClassRef& TScrollBar::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TScrollBar>(u"TScrollBar", &TCustomControl::StaticClass());
    return Ref;
}

void TScrollBar::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    SetBounds(0, 0, 121, ScrollBarSize);
    SetTabStop(true);
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (Value == FKind) {
        return;
    }
    FKind = Value;
    // Width and height change places, so a bar 121 wide becomes 121 high at the same corner.
    SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TScrollBar::SetPageSize(int Value) {
    if (Value == FPageSize) {
        return;
    }
    // A page may cover at most the whole range: with 0 to 100 that is 101 positions. Zero means no
    // page.
    if (Value < 0 || Value > FMax - FMin + 1) {
        throw EInvalidOperation(u"Scroll bar page size " + IntToStr(Value) + u" is out of range");
    }
    // Stored before SetParams, which reads it to find the last position. The Invalidate below is
    // needed because SetParams returns early when position and range stay the same, although the
    // thumb's size has changed.
    FPageSize = Value;
    SetParams(FPosition, FMin, FMax);
    Invalidate();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin) {
        throw EInvalidOperation(u"Scroll bar property out of range");
    }
    // The position marks the start of the page, so the last one leaves a full page visible: 0 to
    // 100 with a page of 10 ends at 91. A page of 0 or 1 allows the full range. The outer max
    // keeps the upper bound from falling below AMin, which std::clamp requires.
    const int Last = std::max(AMin, AMax - std::max(FPageSize - 1, 0));
    const int NewPos = std::clamp(APosition, AMin, Last);
    const bool Changed = NewPos != FPosition;
    if (NewPos == FPosition && AMin == FMin && AMax == FMax) {
        return;
    }
    FMin = AMin;
    FMax = AMax;
    FPosition = NewPos;
    Invalidate();
    // OnChange reports a moved position, not a changed range, and runs after all three fields are
    // stored so that a handler sees a consistent bar.
    if (Changed) {
        Change();
    }
}

void TScrollBar::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (OnScroll) {
        OnScroll(this, ScrollCode, ScrollPos);
    }
}

// NewPos is passed by reference, so an OnScroll handler can replace it. The handler sees the raw
// target, which may be out of range: a line up from 0 offers -1, and SetPosition then clamps it.
// OnScroll fires even when the position ends up unchanged; OnChange does not.
void TScrollBar::DoScroll(TScrollCode Code, int NewPos) {
    Scroll(Code, NewPos);
    SetPosition(NewPos);
}

// Computed afresh from the current fields on each call, so painting and hit testing work from the
// same figures.
TScrollBarGeometry TScrollBar::Geometry() const {
    return TScrollBarGeometry(ClientRect(), FKind == sbVertical, FMin, FMax, FPageSize, FPosition);
}

void TScrollBar::Paint() {
    PaintScrollBar(Canvas(), Geometry(), Enabled(), FPressed);
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    const TScrollBarGeometry G = Geometry();
    switch (G.PartAt({X, Y})) {
    case TScrollBarPart::FirstArrow:
        FPressed = TScrollBarPart::FirstArrow;
        SetMouseCapture(true);
        DoScroll(scLineUp, FPosition - FSmallChange);
        break;
    case TScrollBarPart::SecondArrow:
        FPressed = TScrollBarPart::SecondArrow;
        SetMouseCapture(true);
        DoScroll(scLineDown, FPosition + FSmallChange);
        break;
    case TScrollBarPart::PageBefore:
        DoScroll(scPageUp, FPosition - FLargeChange);
        break;
    case TScrollBarPart::PageAfter:
        DoScroll(scPageDown, FPosition + FLargeChange);
        break;
    case TScrollBarPart::Thumb:
        // Remembers how far into the thumb it was grabbed, so it does not jump to the pointer.
        // Grabbed at 34 with the thumb starting at 30, the offset is 4; moving to 50 then asks
        // MouseMove for the position at 46.
        FDragOffset = G.AlongOf({X, Y}) - G.ThumbStart();
        SetMouseCapture(true);
        break;
    case TScrollBarPart::None:
        break;
    }
    Invalidate();
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDragOffset < 0) {
        return;
    }
    const TScrollBarGeometry G = Geometry();
    DoScroll(scTrack, G.PositionAt(G.AlongOf({X, Y}) - FDragOffset));
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FPressed != TScrollBarPart::None) {
        FPressed = TScrollBarPart::None;
        SetMouseCapture(false);
        Invalidate();
    }
    // Zero is a valid offset, the very start of the thumb, hence the test against 0 and the -1 for
    // no drag. It is reset before DoScroll, so handlers run after the drag has ended; scPosition
    // reports the final place.
    if (FDragOffset >= 0) {
        FDragOffset = -1;
        SetMouseCapture(false);
        DoScroll(scPosition, FPosition);
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TScrollBar::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    // Both arrow pairs work whatever the bar's orientation.
    case VK_LEFT:
    case VK_UP:
        DoScroll(scLineUp, FPosition - FSmallChange);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        DoScroll(scLineDown, FPosition + FSmallChange);
        break;
    case VK_PRIOR:
        DoScroll(scPageUp, FPosition - FLargeChange);
        break;
    case VK_NEXT:
        DoScroll(scPageDown, FPosition + FLargeChange);
        break;
    case VK_HOME:
        DoScroll(scTop, FMin);
        break;
    case VK_END:
        // Passes the raw maximum; SetParams pulls it back to the last position that still shows a
        // full page.
        DoScroll(scBottom, FMax);
        break;
    default:
        break;
    }
}

} // namespace kx
