// CalculatorKx.cpp: see the header.
#include "editors/CalculatorKx.h"

#include "gridbase/MemTableIntfKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <cmath>

namespace kx {

// ---- the engine

namespace {

// Carriage return, '=' and '%' can also sit in FOperator after a calculation; they fail this test
// and so mean that nothing is pending.
bool IsBinaryOperator(Char C) {
    return C == u'*' || C == u'+' || C == u'-' || C == u'/';
}

} // namespace

// The first key typed after a result or an operator replaces the shown text; once csValidKx is
// set, later keys extend it.
void TCalcEngineKx::StartNumber() {
    if (FStatus == csFirstKx) {
        FStatus = csValidKx;
        FText = u"0";
    }
}

// Only 'C' leaves this state through ProcessKey. SetDisplayValue can set csErrorKx but never
// removes it.
void TCalcEngineKx::SetError() {
    FStatus = csErrorKx;
    FText = u"Error";
}

// Shown whenever a typed second operand waits for its operator, a zero first operand included.
void TCalcEngineKx::UpdatePending() {
    // After "5 +" the status is csFirstKx, so nothing is pending; typing 3 makes it csValidKx and
    // the operation pending.
    FOperationPending = FStatus == csValidKx && IsBinaryOperator(FOperator);
}

// FText is the only store of the shown value, so each calculation reads it back from here. "Error"
// would not parse, hence the early 0.
long double TCalcEngineKx::DisplayValue(const TFormatSettings& Settings) const {
    if (FStatus == csErrorKx) {
        return 0;
    }
    return StrToFloat(Trim(FText), Settings);
}

// A value beyond a double (an overflow, or the NaN an overflow then makes) is no number the box
// could take back: it is the error state, as a division by zero is.
void TCalcEngineKx::SetDisplayValue(long double Value, const TFormatSettings& Settings) {
    const double Shown = static_cast<double>(Value);
    if (!std::isfinite(Shown)) {
        SetError();
        return;
    }
    // Fifteen digits are also the precision carried on: 1/x of 3 gives 0.333333333333333, and
    // multiplying that by 3 shows 0.999999999999999, not 1.
    FText = FloatToStrF(Shown, TFloatFormat::ffGeneral, 15, 0, Settings);
}

// Text that is no finite number is refused with false and leaves the display as it was, instead of
// putting the engine into its error state.
bool TCalcEngineKx::PasteText(const String& Text, const TFormatSettings& Settings) {
    double Value = 0;
    if (!TryStrToFloat(Trim(Text), Value, Settings) || !std::isfinite(Value)) {
        return false;
    }
    SetDisplayValue(Value, Settings);
    return true;
}

// The status must be reset by hand, since writing a number does not end an error. '=' as the
// operator means no operation waits.
void TCalcEngineKx::Clear(const TFormatSettings& Settings) {
    FStatus = csFirstKx;
    SetDisplayValue(0, Settings);
    FOperator = u'=';
    FOperand = 0;
    UpdatePending();
}

// Works strictly left to right without precedence: an operator key first completes the waiting
// operation, then becomes the waiting one. "2 + 3 * 4 =" gives 5 at '*' and 20 at '='. Clipboard
// keys change nothing here; they are handed back as a request for the control to carry out.
TCalcRequestKx TCalcEngineKx::ProcessKey(Char Key, const TFormatSettings& Settings) {
    if (Key >= u'a' && Key <= u'z') {
        Key = static_cast<Char>(Key - u'a' + u'A');
    }
    // In the error state every key but 'C' is turned into 0, which matches no case below; this
    // includes Escape, copy and paste.
    if (FStatus == csErrorKx && Key != u'C') {
        Key = 0;
    }
    TCalcRequestKx Request = TCalcRequestKx::crNoneKx;
    const Char Dec = Settings.DecimalSeparator;
    // Point and comma both count as the separator, whatever the locale, but the configured one is
    // appended so that the text parses again. A dropped key (0) must not get in here.
    if (Key != 0 && (Key == Dec || Key == u'.' || Key == u',')) {
        StartNumber();
        // A shown exponent is a finished number: "4E-9." would read as no number at all.
        if (FText.find(Dec) == String::npos && FText.find(u'E') == String::npos) {
            FText += Dec;
        }
        UpdatePending(); // "5 + ," must compute on Enter like "5 + 0"
        return Request;
    }
    switch (Key) {
    case u'0':
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9': {
        StartNumber();
        // The lone zero is a placeholder: 0 then 7 gives "7", and a further 0 gives "0" again.
        if (FText == u"0") {
            FText.clear();
        }
        const size_t Minus = FText.find(u'-');
        // At most 15 characters after a minus sign, the decimal separator included; "-" at index 0
        // raises the limit to 16. A text with an exponent takes no more digits.
        const size_t Limit = 15 + (Minus == String::npos ? 0 : Minus + 1);
        if (FText.find(u'E') == String::npos && FText.size() < Limit) {
            FText += Key;
        }
        break;
    }
    case 8:
        // On a finished result this puts "0" in place first, so backspace wipes a result as a
        // whole and trims only a number being typed.
        StartNumber();
        if (FText.find(u'E') != String::npos) {
            break; // "-4E-" would read as no number at all
        }
        // Removing the last digit of "-5" would leave a bare "-", which does not parse, so the
        // text falls back to "0".
        if (FText.size() == 1 || (FText.size() == 2 && FText[0] == u'-')) {
            FText = u"0";
        } else {
            FText.pop_back();
        }
        break;
    case 13:
    case u'%':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'=': {
        // Computes only if a second operand was typed. In "5 + *" the second operator merely
        // replaces the first, and the operand stays 5.
        if (FStatus == csValidKx) {
            // Set before the calculation, because SetError may follow; setting it afterwards would
            // wipe out the error.
            FStatus = csFirstKx;
            long double R = DisplayValue(Settings);
            if (Key == u'%') {
                // For '*' and '/' the percentage is a plain fraction: 200 * 10 % gives 200 * 0.1 =
                // 20. For '+' and '-' it is a share of the first operand: 200 + 10 % gives 200 +
                // 20 = 220.
                if (FOperator == u'*' || FOperator == u'/') {
                    R = R / 100;
                } else if (FOperator == u'+' || FOperator == u'-') {
                    R = FOperand * R / 100;
                }
            }
            switch (FOperator) {
            case u'*':
                SetDisplayValue(FOperand * R, Settings);
                break;
            case u'+':
                SetDisplayValue(FOperand + R, Settings);
                break;
            case u'-':
                SetDisplayValue(FOperand - R, Settings);
                break;
            case u'/':
                if (R == 0) {
                    SetError();
                } else {
                    SetDisplayValue(FOperand / R, Settings);
                }
                break;
            // With no binary operator waiting, the typed number simply stays as the result.
            default:
                break;
            }
        }
        FOperator = Key;
        // Takes the result just shown, or the unchanged text, as the left operand of what follows;
        // after an error it is 0.
        FOperand = DisplayValue(Settings);
        break;
    }
    case u'C':
    case 27:
        Clear(Settings);
        break;
    case u'I':
        // The status is kept, so a number being typed can be continued: 5, sign change, 3 gives
        // "-53".
        SetDisplayValue(-DisplayValue(Settings), Settings);
        break;
    case u'R':
    case u'S':
        if (FStatus == csFirstKx || FStatus == csValidKx) {
            // As with the operators, the status is set first so that the error for 1/0 or the root
            // of a negative number survives.
            FStatus = csFirstKx;
            const long double V = DisplayValue(Settings);
            if (Key == u'R') {
                V == 0 ? SetError() : SetDisplayValue(1 / V, Settings);
            } else {
                V < 0 ? SetError() : SetDisplayValue(std::sqrt(V), Settings);
            }
        }
        break;
    // 3 and 22 are the characters that Ctrl+C and Ctrl+V produce.
    case 3:
        Request = TCalcRequestKx::crCopyKx;
        break;
    case 22:
        Request = TCalcRequestKx::crPasteKx;
        break;
    default:
        break;
    }
    UpdatePending();
    return Request;
}

// ---- the layout

namespace {

// Bounds are in unscaled design pixels. Tag is the index into TagKeys, and Tag - 1 the index into
// FButtons; Red chooses between a red and a blue caption.
struct TCalcButtonSpec {
    const char16_t* Caption;
    int Tag;
    int Left, Top, Width, Height;
    bool Red;
};

// In creation order: "Cancel" first, so the taller "C" over it takes its clicks.
constexpr TCalcButtonSpec CalcButtons[] = {
    {u"Cancel", 12, 197, 52, 27, 23, true}, {u"7", 1, 6, 29, 34, 28, false},      {u"8", 2, 43, 29, 34, 28, false},
    {u"9", 3, 81, 29, 34, 28, false},       {u"/", 4, 118, 29, 34, 28, true},     {u"sqrt", 5, 156, 29, 34, 28, false},
    {u"C", 6, 194, 29, 34, 59, true},       {u"4", 7, 6, 60, 34, 28, false},      {u"5", 8, 43, 60, 34, 28, false},
    {u"6", 9, 81, 60, 34, 28, false},       {u"*", 10, 118, 60, 34, 28, true},    {u"%", 11, 156, 60, 34, 28, false},
    {u"1", 13, 6, 91, 34, 28, false},       {u"2", 14, 43, 91, 34, 28, false},    {u"3", 15, 81, 91, 34, 28, false},
    {u"-", 16, 118, 91, 34, 28, true},      {u"1/x", 17, 156, 91, 34, 28, false}, {u"<-", 18, 194, 91, 34, 28, true},
    {u"0", 19, 6, 122, 34, 28, false},      {u"+/-", 20, 43, 122, 34, 28, false}, {u".", 21, 81, 122, 34, 28, false},
    {u"+", 22, 118, 122, 34, 28, true},     {u"Ok", 23, 156, 122, 72, 28, true},
};

// The key each tag sends; tag 0 sends nothing.
constexpr Char TagKeys[] = {0,    u'7', u'8', u'9', u'/', u'S', u'C', u'4', u'5', u'6', u'*', u'%',
                            u'A', u'1', u'2', u'3', u'-', u'R', 8,    u'0', u'I', u'.', u'+', u'='};

// The client size that the button bounds were laid out for, at a text height of 13; ScaleLayout
// converts all of them together.
constexpr int DesignClientWidth = 233;
constexpr int DesignClientHeight = 154;
constexpr int DesignTextHeight = 13;

} // namespace

const TClassRef& TCalculatorKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCalculatorKx>(u"TCalculatorKx", &TCustomControlKx::StaticClass());
    return Ref;
}

// The order matters: the layout is built in design pixels, then scaled, and only then is the outer
// size derived from the scaled client size.
void TCalculatorKx::Create(TComponent* AOwner) {
    TCustomControlKx::Create(AOwner);
    FPixelsPerInch = Screen()->PixelsPerInch();
    BuildLayout();
    ScaleLayout();
    const bool Themed = TStyleManager::IsCustomStyleActive();
    for (TSpeedButtonKx* Button : FButtons) {
        Button->SetStyle(ebsGlyphKx);
        Button->SetActive(!Themed);
        Button->SetAdvancedPaint(false);
    }
    ApplyAutoSize();
}

void TCalculatorKx::BuildLayout() {
    DisableAlign();
    SetColor(clBtnFace);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    FClientWidth = DesignClientWidth;
    FClientHeight = DesignClientHeight;
    FTextHeight = DesignTextHeight;
    FPanel1 = New<TPanel>(this);
    FPanel1->SetParent(this);
    FPanel1->SetBounds(6, 4, 222, 21);
    FPanel1->SetBevelOuter(bvNone);
    FPanel1->SetBorderWidth(2);
    FPanel1->SetColor(clWindow);
    FPanel1->SetShowCaption(false);
    FTextBox = New<TLabel>(this);
    FTextBox->SetParent(FPanel1);
    FTextBox->SetAlign(alClient);
    FTextBox->SetAlignment(taRightJustify);
    FTextBox->SetLayout(tlCenter);
    FTextBox->SetAutoSize(false);
    FTextBox->SetColor(clWindow);
    FTextBox->SetCaption(u"0");
    for (const TCalcButtonSpec& Spec : CalcButtons) {
        auto* Button = New<TSpeedButtonKx>(this);
        Button->SetParent(this);
        Button->SetBounds(Spec.Left, Spec.Top, Spec.Width, Spec.Height);
        Button->SetCaption(Spec.Caption);
        Button->SetTag(Spec.Tag);
        Button->SetFlat(true);
        Button->SetLayout(blGlyphBottom);
        Button->SetTransparent(false);
        // The font is assigned before its color is set, as the assignment brings the calculator's
        // own color along.
        Button->Font()->Assign(Font());
        Button->Font()->SetColor(Spec.Red ? clRed : clBlue);
        Button->OnClick = TNotifyEvent(this, &TCalculatorKx::SpeedButtonClick);
        // Create walks the whole array afterwards, so the tags in CalcButtons must cover 1 to
        // ButtonCount without a gap.
        FButtons[Spec.Tag - 1] = Button;
    }
    EnableAlign();
}

// Like a form read from its resource: the layout was made for a text height of 13, so a font
// that measures otherwise scales the children (bounds, and the fonts they do not take from the
// calculator) and the client size by the ratio; the calculator's own font stays.
void TCalculatorKx::ScaleLayout() {
    const int NewHeight = Canvas()->TextHeight(u"0");
    if (NewHeight <= 0 || NewHeight == FTextHeight) {
        return;
    }
    const int M = NewHeight;
    const int D = FTextHeight;
    ScaleControls(M, D);
    // With a measured height of 16, MulDiv rounds 233 * 16 / 13 to 287 and 154 * 16 / 13 to 190.
    FClientWidth = MulDiv(FClientWidth, M, D);
    FClientHeight = MulDiv(FClientHeight, M, D);
    // Remembers the height the layout now fits, so a further call would scale from there and not
    // from 13 again.
    FTextHeight = NewHeight;
}

// Sum of both sides: 2 pixels each for the sunken edge, 1 each for the plain border. Must agree
// with the styles chosen in CreateParams.
int TCalculatorKx::GetFrameSize() {
    return FBorderStyle == bsSingle ? 2 * (Ctl3D() ? 2 : 1) : 0;
}

void TCalculatorKx::ApplyAutoSize() {
    const int Frame = GetFrameSize();
    SetBounds(Left(), Top(), FClientWidth + Frame, FClientHeight + Frame);
}

void TCalculatorKx::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle != Value) {
        FBorderStyle = Value;
        // The border is a window style set in CreateParams, so the window has to be made anew
        // before the size is adapted to the new frame.
        RecreateWnd();
        ApplyAutoSize();
    }
}

void TCalculatorKx::CreateParams(TCreateParams& Params) {
    TCustomControlKx::CreateParams(Params);
    if (FBorderStyle == bsSingle) {
        if (Ctl3D()) {
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        } else {
            Params.Style |= WS_BORDER;
        }
    }
}

TSpeedButtonKx* TCalculatorKx::ButtonByTag(int Tag) const {
    return Tag >= 1 && Tag <= ButtonCount ? FButtons[Tag - 1] : nullptr;
}

String TCalculatorKx::DisplayText() const {
    return FTextBox->Caption();
}

long double TCalculatorKx::DisplayValue() const {
    return FEngine.DisplayValue(FormatSettings());
}

void TCalculatorKx::SetDisplayValue(long double Value) {
    FEngine.SetDisplayValue(Value, FormatSettings());
    SyncDisplay();
}

// The caption of the equal button is more than display: TPopupCalculatorKx::GetResultReady
// compares it with "Ok" to decide whether to close. Changing or translating it here alone would
// break that.
void TCalculatorKx::SyncDisplay() {
    FTextBox->SetCaption(FEngine.Text());
    spEqual()->SetCaption(FEngine.OperationPending() ? u"=" : u"Ok");
}

void TCalculatorKx::ProcessKey(Char Key) {
    const TCalcRequestKx Request = FEngine.ProcessKey(Key, FormatSettings());
    if (Request == TCalcRequestKx::crCopyKx) {
        DoCopy();
    } else if (Request == TCalcRequestKx::crPasteKx) {
        Paste();
    }
    SyncDisplay();
}

void TCalculatorKx::DoCopy() {
    Clipboard()->SetAsText(DisplayText());
}

// The result of PasteText is not needed: refused text leaves the engine, and so the display,
// unchanged.
void TCalculatorKx::Paste() {
    if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT)) {
        FEngine.PasteText(Clipboard()->AsText(), FormatSettings());
        SyncDisplay();
    }
}

void TCalculatorKx::SpeedButtonClick(TObject* Sender) {
    const int Tag = static_cast<TComponent*>(Sender)->Tag();
    // Tag 0 and tags out of range send key 0, which does nothing.
    ProcessKey(Tag >= 0 && Tag <= ButtonCount ? TagKeys[Tag] : Char(0));
}

void TCalculatorKx::KeyPress(Char& Key) {
    TCustomControlKx::KeyPress(Key);
    ProcessKey(Key);
}

void TCalculatorKx::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControlKx::KeyDown(Key, Shift);
    // Delete produces no character and so never reaches KeyPress; it is mapped to 'C' here.
    if (Key == VK_DELETE) {
        ProcessKey(u'C');
    }
}

void TCalculatorKx::WheelStep(int Delta) {
    // In the error state DisplayValue is 0, and the step would overwrite "Error" with a number
    // while the status stayed csErrorKx.
    if (FEngine.Status() != csErrorKx) {
        SetDisplayValue(DisplayValue() + Delta);
    }
}

bool TCalculatorKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    if (!TCustomControlKx::DoMouseWheelDown(Shift, MousePos)) {
        WheelStep(-1);
    }
    // Reports the wheel as handled in either case, so the step is not also taken as scrolling
    // elsewhere.
    return true;
}

bool TCalculatorKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    if (!TCustomControlKx::DoMouseWheelUp(Shift, MousePos)) {
        WheelStep(1);
    }
    return true;
}

void TCalculatorKx::CMBiDiModeChanged(TMessage& Message) {
    TCustomControlKx::CMBiDiModeChanged(Message);
    FTextBox->SetAlignment(UseRightToLeftAlignment() ? taLeftJustify : taRightJustify);
}

// ---- the drop-down

const TClassRef& TPopupCalculatorKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPopupCalculatorKx>(u"TPopupCalculatorKx", &TCalculatorKx::StaticClass());
    return Ref;
}

void TPopupCalculatorKx::Create(TComponent* AOwner) {
    TCalculatorKx::Create(AOwner);
    SetCtl3D(true);
    SetParentCtl3D(false);
    FBorderWidth = 2;
    Panel1()->SetParentBackground(false);
    SetTabStop(false);
    SetVisible(false);
    // The base Create sized the control before the border width was set to 2, so the size is
    // computed again.
    ApplyAutoSize();
}

// With Ctl3D the self-painted border takes 2 * 2 = 4 pixels; without it FBorderWidth is 0 and
// WS_BORDER adds one pixel per side, 2 in all.
int TPopupCalculatorKx::GetFrameSize() {
    return 2 * FBorderWidth + (Ctl3D() ? 0 : 2);
}

void TPopupCalculatorKx::CreateParams(TCreateParams& Params) {
    TCalculatorKx::CreateParams(Params);
    // A popup window instead of a child, so that it is not clipped to the bounds of a parent.
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
    if (!Ctl3D()) {
        Params.Style |= WS_BORDER;
    }
    Params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    Params.WindowClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
    Params.WndParent = 0;
}

// Accept tells the combo whether to take the value. An owner without IComboEditKx is left alone.
void TPopupCalculatorKx::CloseOwner(bool Accept) {
    if (auto* Combo = dynamic_cast<IComboEditKx*>(Owner())) {
        Combo->CloseUp(Accept);
    }
}

void TPopupCalculatorKx::ProcessKey(Char Key) {
    // With "5 + 3" the button reads "=", so the first '=' computes 8 and turns the caption into
    // "Ok"; the second one closes and accepts.
    if ((Key == 13 || Key == u'=') && GetResultReady()) {
        CloseOwner(true);
        return;
    }
    TCalculatorKx::ProcessKey(Key);
}

void TPopupCalculatorKx::KeyDown(Word& Key, TShiftState Shift) {
    TCalculatorKx::KeyDown(Key, Shift);
    if (Key == VK_ESCAPE) {
        CloseOwner(false);
        Key = 0;
    }
}

void TPopupCalculatorKx::WndProc(TMessage& Message) {
    if (Message.Msg == WM_CLOSECALCULATORKx) {
        CloseOwner(false);
        return;
    }
    TCalculatorKx::WndProc(Message);
}

void TPopupCalculatorKx::CMWantSpecialKey(TMessage& Message) {
    const Word Key = static_cast<Word>(Message.WParam);
    if (dynamic_cast<IComboEditKx*>(Owner()) && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        CloseOwner(Key == VK_RETURN);
        // A nonzero result claims the key, so that the form does not use Return or Escape for its
        // default or cancel button.
        Message.Result = 1;
        return;
    }
    TCalculatorKx::CMWantSpecialKey(Message);
}

void TPopupCalculatorKx::CMCtl3DChanged(TMessage& Message) {
    TCalculatorKx::CMCtl3DChanged(Message);
    // The width is changed before the window is recreated, because WMNCCalcSize reads it for the
    // new window.
    FBorderWidth = Ctl3D() ? 2 : 0;
    if (HandleAllocated()) {
        RecreateWnd();
    }
    ApplyAutoSize();
}

void TPopupCalculatorKx::WMGetDlgCode(TMessage& Message) {
    TCalculatorKx::WMGetDlgCode(Message);
    // Asks for arrows, Tab and characters, which a dialog would otherwise use for moving between
    // controls.
    Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
}

void TPopupCalculatorKx::WMMouseActivate(TMessage& Message) {
    // A click on the popup is still processed but does not activate it, so the window that was
    // active remains so.
    Message.Result = MA_NOACTIVATE;
}

void TPopupCalculatorKx::WMNCCalcSize(TMessage& Message) {
    TCalculatorKx::WMNCCalcSize(Message);
    if (Message.LParam != 0) {
        // In both forms of this message LParam points at the window rectangle first, so the cast
        // holds either way. Shrinking it reserves the strip that PaintBorder draws on.
        TRect& R = *reinterpret_cast<TRect*>(Message.LParam);
        InflateRect(R, -FBorderWidth, -FBorderWidth);
    }
}

void TPopupCalculatorKx::WMNCPaint(TMessage& Message) {
    TCalculatorKx::WMNCPaint(Message);
    PaintBorder();
}

void TPopupCalculatorKx::PaintBorder() {
    // Without Ctl3D the system draws the WS_BORDER frame, so there is nothing to paint.
    if (!Ctl3D() || !HandleAllocated()) {
        return;
    }
    HDC DC = GetWindowDC(WindowHandle());
    if (!DC) {
        return;
    }
    TRect R{0, 0, Width(), Height()};
    // Two rings of one pixel, a dark outer one and a raised inner one, fill exactly the border
    // width of 2.
    FrameRect(DC, R, cl3DDkShadow);
    InflateRect(R, -1, -1);
    DrawEdge(DC, R, BDR_RAISEDINNER, BF_RECT);
    ReleaseDC(WindowHandle(), DC);
}

bool TPopupCalculatorKx::GetResultReady() {
    return spEqual()->Caption() == u"Ok";
}

Variant TPopupCalculatorKx::GetValue() {
    // DisplayValue returns 0 for an error, so the status is checked first to keep a failed
    // calculation from passing as a real zero.
    if (Status() == csErrorKx) {
        return VarAsError(-1);
    }
    return Variant(static_cast<double>(DisplayValue()));
}

void TPopupCalculatorKx::SetValue(const Variant& Value) {
    // Clears an error and any waiting operator first, since SetDisplayValue writes only the text.
    // The status is then csFirstKx, so the first digit typed replaces the value.
    ProcessKey(u'C');
    SetDisplayValue(Value.AsDouble());
}

} // namespace kx
