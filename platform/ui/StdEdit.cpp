// StdEdit.cpp: TCustomEdit and TCustomMemo.
#include "platform/ui/StdEdit.h"

#include "platform/ui/EditCore.h"
#include "platform/ui/EditWindowLines.h"

#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

// --- TCustomEdit ---

const TClassRef& TCustomEdit::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomEdit>(u"TCustomEdit", &TWinControl::StaticClass());
    return Ref;
}

TCustomEdit::TCustomEdit() = default;
TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::Create(TComponent* AOwner) {
    TWinControl::Create(AOwner);
    // Set on the field and not through SetAutoSize, so AdjustHeight does not run yet and the size
    // comes from SetBounds below.
    FAutoSize = true;
    SetControlStyle(TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
    SetBounds(Left(), Top(), 121, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    SetBorderStyle(bsSingle);
}

void TCustomEdit::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) {
        return;
    }
    // The alignment is a style bit that CreateParams works out, so the window is built anew to
    // take it up. CharCase, HideSelection and OEMConvert follow the same pattern.
    FAlignment = Value;
    RecreateWnd();
}

void TCustomEdit::SetAutoSize(bool Value) {
    if (Value == FAutoSize) {
        return;
    }
    FAutoSize = Value;
    // Switching the option off leaves the height as it is; AdjustHeight then just drops
    // csFixedHeight.
    AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (Value == FCharCase) {
        return;
    }
    FCharCase = Value;
    RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
    if (Value == FHideSelection) {
        return;
    }
    FHideSelection = Value;
    RecreateWnd();
}

void TCustomEdit::SetMaxLength(int Value) {
    if (Value == FMaxLength) {
        return;
    }
    FMaxLength = Value;
    // Without a window the value waits in the field, and CreateWnd hands it over once the window
    // exists.
    if (HandleAllocated()) {
        DoSetMaxLength(Value);
    }
}

// Virtual and called from both SetMaxLength and CreateWnd, so an override covers live changes as
// well as new windows.
void TCustomEdit::DoSetMaxLength(int Value) {
    SendMessage(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(Value), 0);
}

bool TCustomEdit::Modified() const {
    // The window's own flag counts while there is one; FModified may be stale then and is read
    // only without a window.
    if (!HandleAllocated()) {
        return FModified;
    }
    return SendMessage(WindowHandle(), EM_GETMODIFY, 0, 0) != 0;
}

void TCustomEdit::SetModified(bool Value) {
    // With a window the field is left untouched. DestroyWnd reads the flag back into it and
    // CreateWnd passes it on to the next window.
    if (!HandleAllocated()) {
        FModified = Value;
        return;
    }
    SendMessage(WindowHandle(), EM_SETMODIFY, Value ? 1 : 0, 0);
}

void TCustomEdit::SetOEMConvert(bool Value) {
    if (Value == FOEMConvert) {
        return;
    }
    FOEMConvert = Value;
    RecreateWnd();
}

void TCustomEdit::SetPasswordChar(Char Value) {
    if (Value == FPasswordChar) {
        return;
    }
    FPasswordChar = Value;
    if (HandleAllocated()) {
        SendMessage(WindowHandle(), EM_SETPASSWORDCHAR, FPasswordChar, 0);
        // The text is set again after the new character has reached the window, so the order of
        // these two calls matters.
        SetTextValue(Text());
    }
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    FReadOnly = Value;
    // A live window changes by message and needs no recreation; CreateParams adds ES_READONLY for
    // a window made later.
    if (HandleAllocated()) {
        SendMessage(WindowHandle(), EM_SETREADONLY, Value ? 1 : 0, 0);
    }
}

int TCustomEdit::SelStart() {
    Cardinal Start = 0;
    Cardinal End = 0;
    // EM_GETSEL writes both ends through the two pointers. For a selection from 3 to 7 this method
    // returns 3 and SelLength returns 4.
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    return static_cast<int>(Start);
}

void TCustomEdit::SetSelStart(int Value) {
    // Both ends are the same, so an existing selection collapses to a caret. Set the start first
    // and the length second: 3 and then 4 selects 3 to 7.
    SendMessage(Handle(), EM_SETSEL, Value, Value);
}

int TCustomEdit::SelLength() {
    Cardinal Start = 0;
    Cardinal End = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    return static_cast<int>(End - Start);
}

void TCustomEdit::SetSelLength(int Value) {
    // The start is read back from the window, so this call keeps the place that SetSelStart chose.
    const int Start = SelStart();
    SendMessage(Handle(), EM_SETSEL, Start, Start + Value);
}

String TCustomEdit::SelText() {
    // Selection positions count from 0 but Copy counts from 1, hence the + 1: a start of 3 and a
    // length of 4 copy characters 4 to 7.
    return Copy(Text(), SelStart() + 1, SelLength());
}

void TCustomEdit::SetSelText(const String& Value) {
    // The message carries the address of the String object, not of its characters. SendMessage
    // returns after the message is handled, so the reference stays valid for long enough.
    SendMessage(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&Value));
}

bool TCustomEdit::CanUndo() {
    return HandleAllocated() && SendMessage(WindowHandle(), EM_CANUNDO, 0, 0) != 0;
}

void TCustomEdit::Clear() {
    SetText(String());
}
void TCustomEdit::ClearSelection() {
    // This and the next four methods go out as messages, which Dispatch routes to the virtual
    // WMClear, WMCopy, WMCut, WMPaste and WMUndo, so an override there sees these calls too.
    Perform(WM_CLEAR, 0, 0);
}
void TCustomEdit::CopyToClipboard() {
    Perform(WM_COPY, 0, 0);
}
void TCustomEdit::CutToClipboard() {
    Perform(WM_CUT, 0, 0);
}
void TCustomEdit::PasteFromClipboard() {
    Perform(WM_PASTE, 0, 0);
}
void TCustomEdit::Undo() {
    Perform(WM_UNDO, 0, 0);
}

void TCustomEdit::ClearUndo() {
    if (HandleAllocated()) {
        SendMessage(WindowHandle(), EM_EMPTYUNDOBUFFER, 0, 0);
    }
}

void TCustomEdit::SelectAll() {
    if (HandleAllocated()) {
        // An end of -1 stands for the end of the text, so the length need not be known.
        SendMessage(WindowHandle(), EM_SETSEL, 0, -1);
    }
}

Cardinal TCustomEdit::AlignmentStyle() const {
    TAlignment A = FAlignment;
    // Right-to-left layout swaps left and right and leaves centred text alone: taLeftJustify
    // becomes ES_RIGHT there.
    if (UseRightToLeftAlignment() && A != taCenter) {
        A = A == taLeftJustify ? taRightJustify : taLeftJustify;
    }
    return A == taRightJustify ? ES_RIGHT : (A == taCenter ? ES_CENTER : ES_LEFT);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // The styles are derived afresh from the fields for every window, which is why a setter can
    // store its value and call RecreateWnd. The base call goes first because the bits are added to
    // what it filled in.
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | AlignmentStyle();
    if (FPasswordChar != 0) {
        Params.Style |= ES_PASSWORD;
    }
    if (FReadOnly) {
        Params.Style |= ES_READONLY;
    }
    if (FCharCase == ecUpperCase) {
        Params.Style |= ES_UPPERCASE;
    } else if (FCharCase == ecLowerCase) {
        Params.Style |= ES_LOWERCASE;
    }
    // The style has the opposite sense of the property: it is set when the selection should stay
    // visible without the focus.
    if (!FHideSelection) {
        Params.Style |= ES_NOHIDESEL;
    }
    if (FOEMConvert) {
        Params.Style |= ES_OEMCONVERT;
    }
    Params.WindowClassCursor = crIBeam;
    // Windows whose class lacks CS_DBLCLKS get no double-click messages.
    Params.WindowClassStyle |= CS_DBLCLKS;
}

void TCustomEdit::CreateWindowHandle(const TCreateParams& Params) {
    // Each window gets a fresh core. It has its font and colour and is wired up before the base
    // creates the window, since messages already arrive during creation.
    FCore = std::make_unique<TEditCore>();
    UpdateCoreLook();
    TEditCore* Core = FCore.get();
    // The lambda holds a bare pointer to the object FCore owns, so FCore and FDefWndProc have to
    // be replaced together.
    FDefWndProc = [Core](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return Core->WndProc(Wnd, Msg, WParam, LParam);
    };
    TWinControl::CreateWindowHandle(Params);
}

void TCustomEdit::CreateWnd() {
    // While this is set, CNCommand ignores EN_CHANGE. The catch block clears it too, or a failed
    // creation would silence OnChange from then on.
    FCreating = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        FCreating = false;
        throw;
    }
    FCreating = false;
    // These settings have no style bit that carries their value, so they are sent after creation.
    // SetModified in particular needs the window: without one it would just write the field back
    // to itself.
    DoSetMaxLength(FMaxLength);
    SetModified(FModified);
    if (FPasswordChar != 0) {
        SendMessage(WindowHandle(), EM_SETPASSWORDCHAR, FPasswordChar, 0);
    }
    AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
    // Must come before the base call: once the window is gone, Modified() would return the old
    // field instead of the user's state.
    FModified = Modified();
    TWinControl::DestroyWnd();
}

void TCustomEdit::UpdateCoreLook() {
    // Before the first window there is no core; CreateWindowHandle calls this again and picks up
    // the font and colour of that moment.
    if (!FCore) {
        return;
    }
    FCore->SetFont(*Font());
    FCore->SetColor(Color());
}

// The classic height of a one-line edit: the font's line and the frame around it.
void TCustomEdit::AdjustHeight() {
    if (!FAutoSize || BorderStyle() != bsSingle) {
        // The height is the caller's to choose here, so the current one is kept and the
        // fixed-height mark is lifted.
        FControlStyle.Exclude(csFixedHeight);
        return;
    }
    FControlStyle.Include(csFixedHeight);
    // A canvas of its own does the measuring, so the font metrics do not depend on the control's
    // window.
    TOwnedPtr<TCanvas> Measure(New<TCanvas>());
    Measure->SetFont(Font());
    TTextMetric Tm;
    GetTextMetrics(Measure.get(), Tm);
    // With a 13-pixel font line and a 1-pixel border this gives 13 + 8 = 21 in 3-D, the height
    // Create starts with, and 19 when flat.
    SetHeight(Tm.tmHeight + GetSystemMetrics(SM_CYBORDER) * (Ctl3D() ? 8 : 6));
}

void TCustomEdit::PaintWindow(HDC DC) {
    // The DC travels in WParam, so the default handler paints into that DC.
    TMessage M{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(M);
}

void TCustomEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        CNCommand(Message);
        break;
    case WM_CUT:
        WMCut(Message);
        break;
    case WM_COPY:
        WMCopy(Message);
        break;
    case WM_PASTE:
        WMPaste(Message);
        break;
    case WM_CLEAR:
        WMClear(Message);
        break;
    case WM_UNDO:
    // Both undo messages end in WMUndo, so one override is enough.
    case EM_UNDO:
        WMUndo(Message);
        break;
    default:
        TWinControl::Dispatch(Message);
        break;
    }
}

void TCustomEdit::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

void TCustomEdit::CMEnter(TMessage& Message) {
    // A mouse press places the caret itself, so selecting everything is left to other ways of
    // entering. The style is read from the window because this class has no field that tells a
    // memo from a one-line edit.
    if (FAutoSelect && !FControlState.Contains(csLButtonDown) &&
        (GetWindowLong(Handle(), GWL_STYLE) & ES_MULTILINE) == 0) {
        SelectAll();
    }
    TWinControl::CMEnter(Message);
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    // A one-line window sends EN_CHANGE for the same text, which reaches Change through CNCommand;
    // calling it here as well would report the change twice.
    if (!HandleAllocated() || (GetWindowLong(WindowHandle(), GWL_STYLE) & ES_MULTILINE) != 0) {
        Change();
    }
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
    TWinControl::CMFontChanged(Message);
    UpdateCoreLook();
    // Without a window nothing is measured, because CreateWnd ends with AdjustHeight anyway.
    if (HandleAllocated()) {
        AdjustHeight();
    }
}

void TCustomEdit::CMColorChanged(TMessage& Message) {
    TWinControl::CMColorChanged(Message);
    UpdateCoreLook();
}

void TCustomEdit::CMEnabledChanged(TMessage& Message) {
    TWinControl::CMEnabledChanged(Message);
    if (HandleAllocated()) {
        InvalidateRect(WindowHandle(), nullptr, true);
    }
}

void TCustomEdit::CMCtl3DChanged(TMessage& Message) {
    TWinControl::CMCtl3DChanged(Message);
    if (HandleAllocated()) {
        AdjustHeight();
    }
}

void TCustomEdit::CNCommand(TMessage& Message) {
    // The notification code is in the high word of WParam.
    if (Message.WParamHi() == EN_CHANGE && !FCreating) {
        Change();
    }
}

// --- TEdit ---

const TClassRef& TEdit::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEdit>(u"TEdit", &TCustomEdit::StaticClass());
    return Ref;
}

// --- TCustomMemo ---

const TClassRef& TCustomMemo::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomMemo>(u"TCustomMemo", &TCustomEdit::StaticClass());
    return Ref;
}

TCustomMemo::TCustomMemo() = default;
TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::Create(TComponent* AOwner) {
    TCustomEdit::Create(AOwner);
    SetBounds(Left(), Top(), 185, 89);
    // This runs AdjustHeight, which leaves the height alone with auto-size off, so the 89 set
    // above stays.
    SetAutoSize(false);
    FControlStyle.Exclude(csFixedHeight);
    auto* Strings = New<TEditWindowLines>();
    // The view keeps a plain pointer back to the memo that owns it and needs it before the first
    // line is read or written.
    Strings->Edit = this;
    FLines.reset(Strings);
}

void TCustomMemo::SetLines(const TStrings* Value) {
    // Copies the contents into the existing view; the object behind Lines() stays the same and
    // Value is not adopted.
    FLines->Assign(Value);
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) {
        return;
    }
    FScrollBars = Value;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (Value == FWordWrap) {
        return;
    }
    FWordWrap = Value;
    RecreateWnd();
}

TPoint TCustomMemo::CaretPos() {
    Cardinal Start = 0;
    Cardinal End = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    const int Line = static_cast<int>(SendMessage(Handle(), EM_LINEFROMCHAR, Start, 0));
    const int LineStart = static_cast<int>(SendMessage(Handle(), EM_LINEINDEX, static_cast<WPARAM>(-1), 0));
    return {static_cast<int>(Start) - LineStart, Line};
}

void TCustomMemo::SetCaretPos(const TPoint& Value) {
    const LRESULT Pos = SendMessage(Handle(), EM_LINEINDEX, Value.Y, 0) + Value.X;
    SendMessage(Handle(), EM_SETSEL, Pos, Pos);
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE;
    if (FWordWrap) {
        // The base class sets ES_AUTOHSCROLL for every edit, and a multi-line edit wraps only
        // without it, so it is removed after the base call.
        Params.Style &= ~ES_AUTOHSCROLL;
    }
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        Params.Style |= WS_HSCROLL;
    }
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        Params.Style |= WS_VSCROLL;
    }
}

void TCustomMemo::KeyPress(Char& Key) {
    TCustomEdit::KeyPress(Key);
    // Tested after the base call, so it judges the key that call leaves behind. Setting the key to
    // 0 swallows it.
    if (Key == u'\r' && !FWantReturns) {
        Key = 0;
    }
}

void TCustomMemo::WMGetDlgCode(TMessage& Message) {
    TCustomEdit::WMGetDlgCode(Message);
    // The answer decides whether Tab is typed into the memo or moves the focus, so the bit is set
    // or cleared explicitly whatever the base returned.
    if (FWantTabs) {
        Message.Result |= DLGC_WANTTAB;
    } else {
        Message.Result &= ~DLGC_WANTTAB;
    }
    if (!FWantReturns) {
        // Without this bit the dialog keyboard handling may take Enter for itself, for instance
        // for a default button.
        Message.Result &= ~DLGC_WANTALLKEYS;
    }
}

// --- TMemo ---

const TClassRef& TMemo::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemo>(u"TMemo", &TCustomMemo::StaticClass());
    return Ref;
}

} // namespace kx
