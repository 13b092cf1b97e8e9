// DBNumberEditKx.h: TCustomDBNumberEditKx, the numeric edit box, and TDBNumberEditKx, its published
// form.
//
// The value is Null or a number of the field's own kind: a whole number's Int64, a BCD field's
// Currency, an FMTBcd field's BCD, else a double; the box shows every digit of it, and a step adds
// in that kind (StepFieldNumberKx) or beeps. Typed characters are filtered so the text always reads
// as a number within DecimalPlaces; the text shows the display format (or currency) while not editing
// and the edit format, with thousand separators, while editing. Values are limited and rounded
// half to even; Up, Down, the wheel and up-down buttons step by Increment (an empty box steps to
// +Increment in both directions). The main button drops down a TPopupCalculatorKx; the focus stays
// in the box, which forwards its keys to the calculator and takes back only a number, never the
// calculator's error value. A pasted text is refused with a beep unless it is a number of the
// field's kind, but for what changes no number (ReadNumberText), that the box's value holds exactly.
// The text routines are NumberTextKx's, over the process-wide format settings and the library's
// alternative decimal separator.
#pragma once

#include "editors/DBEditKx.h"
#include "editors/NumberTextKx.h"

namespace kx {

class TPopupCalculatorKx;

enum class TDBNumberValue { evDisplayFormatKx, evCurrencyKx, evMaxValueKx, evMinValueKx };
using TDBNumberValues = TSet<TDBNumberValue, 8>;

using TCloseUpEventKx = TEvent<void(TObject* Sender, bool Accept)>;

class TCustomDBNumberEditKx : public TCustomDBEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    unsigned DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(unsigned Value);
    long double Increment() const { return FIncrement; }
    void SetIncrement(long double Value) { FIncrement = Value; }
    // Unassigned, these follow the field.
    long double MinValue() const;
    void SetMinValue(long double Value);
    long double MaxValue() const;
    void SetMaxValue(long double Value);
    String DisplayFormat() const;
    void SetDisplayFormat(const String& Value);
    bool Currency() const;
    void SetCurrency(bool Value);
    const String& EditFormat() const { return FEditFormat; }

    Variant Value() const { return FValue; }
    void SetValue(const Variant& Value) { WriteValue(Value); }
    // Empty for Null, else the value in the display format.
    virtual String DisplayText() const;
    void IncrementValue(bool IsIncrease);

    // The drop-down calculator, made on first use.
    virtual TPopupCalculatorKx* CalculatorControl();
    bool CalculatorVisible() const { return FCalculatorVisible; }
    virtual void DropDown();
    void CloseUp(bool Accept) override;

    TNotifyEvent OnDropDown;
    TCloseUpEventKx OnCloseUp;

protected:
    TEditButtonKx* NewEditButton() override;
    void CreateParams(TCreateParams& Params) override;
    TAlignment FieldAlignment() const override;
    Variant TextAsVariant() const override { return FValue; }
    // The box keeps a value given it as its own, not as its text.
    bool ShowsGivenValue(const Variant&) const override { return true; }
    bool AcceptsChar(Char Key) const override;
    void LoadFieldValue() override;
    void PutEditText(const String& Text) override;
    void ApplyVariantValue(const Variant& Value) override;
    void PushValueToLink() override;
    void DefaultButtonClickAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled) override;
    void DefaultButtonDownAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool TopButton, bool& AutoRepeat,
                                 bool& Handled) override;
    virtual void ReformatNumberText(const String& Text);
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void WndProc(TMessage& Message) override;
    void CMWantSpecialKey(TMessage& Message) override;
    void CMCancelMode(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;

private:
    TNumberLimitsKx Limits() const;
    bool IsIntegerField() const;
    String FormatDisplayText(const Variant& Value) const;
    String FormatEditText(const Variant& Value) const;
    Variant BoxValue(const Variant& Value) const;
    Variant ValueOfText(const String& Text) const;
    Variant LimitedValue(const Variant& Value, const TNumberLimitsKx& Limits) const;
    TNumberReadingKx ReadBoxNumberText(const String& Text, Char AltDecimalSeparator) const;
    void SetTextInternally(const String& Text);
    void ValueFromText();
    bool WheelStep(TShiftState Shift, bool Up);
    void DropDownByButton(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled);

    Variant FValue = Null();
    unsigned FDecimalPlaces = 2;
    long double FIncrement = 1.0L;
    long double FMinValue = 0;
    long double FMaxValue = 0;
    String FDisplayFormat;
    bool FCurrency = false;
    TDBNumberValues FAssignedValues;
    String FEditFormat;
    bool FInternalTextSetting = false;
    TPopupCalculatorKx* FDropDownCalculator = nullptr; // owned by the box as a component
    bool FCalculatorVisible = false;
};

class TDBNumberEditKx : public TCustomDBNumberEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
