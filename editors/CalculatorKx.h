// CalculatorKx.h: TCalculatorKx, a small four-function calculator control with percent, square
// root, reciprocal, sign change and back space, and TPopupCalculatorKx, the drop-down that number
// boxes open under themselves.
//
// The key logic lives in TCalcEngineKx, a plain value over the display text, so every rule can be
// checked without a window. Every input of the control (its buttons, typed keys, Delete, the wheel,
// the clipboard) ends in ProcessKey. The "=" caption shows while a binary operator waits for a
// typed second operand; the drop-down accepts on Enter or "=" only while it reads "Ok", so a
// pending operation is computed first. Pasted text that is no number is ignored.
// The control lays itself out from a table of buttons designed at 96 pixels per inch and a text
// height of 13, then scales by the height of "0" in its font.
#pragma once

#include "gridbase/KxLibVCL.h"
#include "platform/rtl/Variant.h"

#include <array>

namespace kx {

class TLabel;
class TPanel;
class TSpeedButtonKx;
struct TFormatSettings;

enum class TCalcStateKx { csFirstKx, csValidKx, csErrorKx };
constexpr TCalcStateKx csFirstKx = TCalcStateKx::csFirstKx;
constexpr TCalcStateKx csValidKx = TCalcStateKx::csValidKx;
constexpr TCalcStateKx csErrorKx = TCalcStateKx::csErrorKx;

// What a key asks of the control beyond the display.
enum class TCalcRequestKx { crNoneKx, crCopyKx, crPasteKx };

class TCalcEngineKx {
public:
    // Runs one key; Settings give the decimal separator and the number texts.
    TCalcRequestKx ProcessKey(Char Key, const TFormatSettings& Settings);
    // 0 in the error state; a display text that is no number raises the conversion error.
    long double DisplayValue(const TFormatSettings& Settings) const;
    void SetDisplayValue(long double Value, const TFormatSettings& Settings);
    // A number text shows as the display value; any other text changes nothing.
    bool PasteText(const String& Text, const TFormatSettings& Settings);
    void Clear(const TFormatSettings& Settings);

    const String& Text() const { return FText; }
    TCalcStateKx Status() const { return FStatus; }
    long double Operand() const { return FOperand; }
    Char Operator() const { return FOperator; }
    // Whether the "=" button reads "=" (a binary operation waits) rather than "Ok".
    bool OperationPending() const { return FOperationPending; }

private:
    void StartNumber();
    void SetError();
    void UpdatePending();

    String FText = u"0";
    TCalcStateKx FStatus = csFirstKx;
    long double FOperand = 0;
    Char FOperator = 0;
    bool FOperationPending = false;
};

class IPopupCalculatorKx {
public:
    virtual bool GetResultReady() = 0;
    virtual bool GetFlat() = 0;
    virtual Variant GetValue() = 0;
    virtual void SetFlat(bool Value) = 0;
    virtual void SetValue(const Variant& Value) = 0;

protected:
    ~IPopupCalculatorKx() = default;
};

// The private message that closes a drop-down calculator without accepting.
constexpr UINT WM_CLOSECALCULATORKx = 0x0465;

class TCalculatorKx : public TCustomControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    static constexpr int ButtonCount = 23;

    void Create(TComponent* AOwner) override;

    String DisplayText() const;
    long double DisplayValue() const;
    void SetDisplayValue(long double Value);
    const TCalcEngineKx& Engine() const { return FEngine; }
    TCalcStateKx Status() const { return FEngine.Status(); }

    TPanel* Panel1() const { return FPanel1; }
    TLabel* TextBox() const { return FTextBox; }
    TSpeedButtonKx* spEqual() const { return FButtons[ButtonCount - 1]; }
    // The button whose tag is Tag (1..23).
    TSpeedButtonKx* ButtonByTag(int Tag) const;

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    int LayoutClientWidth() const { return FClientWidth; }
    int LayoutClientHeight() const { return FClientHeight; }

    virtual void ProcessKey(Char Key);
    void DoCopy();
    void Paste();

protected:
    virtual int GetFrameSize();
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void CMBiDiModeChanged(TMessage& Message) override;
    void ApplyAutoSize();
    void SyncDisplay();

private:
    void BuildLayout();
    void ScaleLayout();
    void SpeedButtonClick(TObject* Sender);
    void WheelStep(int Delta);

    TCalcEngineKx FEngine;
    TPanel* FPanel1 = nullptr;
    TLabel* FTextBox = nullptr;
    std::array<TSpeedButtonKx*, ButtonCount> FButtons{}; // by tag - 1
    TBorderStyle FBorderStyle = bsNone;
    int FClientWidth = 0;
    int FClientHeight = 0;
    int FPixelsPerInch = 96;
    int FTextHeight = 0;
};

class TPopupCalculatorKx : public TCalculatorKx, public IPopupCalculatorKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    bool CanFocus() const override { return false; }
    bool Flat() const { return FFlat; }

    void ProcessKey(Char Key) override;

    // IPopupCalculatorKx
    bool GetResultReady() override;
    bool GetFlat() override { return FFlat; }
    Variant GetValue() override;
    void SetFlat(bool Value) override { FFlat = Value; }
    void SetValue(const Variant& Value) override;

protected:
    int GetFrameSize() override;
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WndProc(TMessage& Message) override;
    void CMWantSpecialKey(TMessage& Message) override;
    void CMCtl3DChanged(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMMouseActivate(TMessage& Message) override;
    void WMNCCalcSize(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;
    virtual void PaintBorder();

private:
    void CloseOwner(bool Accept);

    int FBorderWidth = 2;
    bool FFlat = true;
};

} // namespace kx
