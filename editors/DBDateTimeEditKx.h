// DBDateTimeEditKx.h: TCustomDBDateTimeEditKx, the date and time kind of the data-aware edit box,
// and TDBDateTimeEditKx, its published form.
//
// The value is Null or a date-time, shown through a mask built from the edit format of the kind
// (date, time, date-time by the locale's date order, or a custom format; DateTimeEditFormatKx).
// What is typed replaces only the parts the format shows, so a date-only box keeps the field's time
// of day; a value given from code or a drop-down is written whole. Typing leaves the value Null while the text is no
// complete date-time; leaving the box completes a half-typed date from today. Up, Down, the wheel and up-down buttons
// step the element under the caret; a typed date or time separator jumps to the next element of
// the box's own format, so a date typed whole with its separators over a shown one is stored as
// typed: a separator ends the element its digits were typed into from its start (no old digit
// stays behind them) and the next element is typed whole. The main button drops down the
// manager's PopupDateTimePickerClass, driven only through IPopupDateTimePickerKx; the focus stays
// in the box, which forwards its key-down and character messages to the pop-up while it is shown.
// A text pasted over the whole text, or typed into it in a row, that names the moment the format
// shows is that moment or refused whole with a beep: the mask takes digits by places, and a year of
// five digits would run on into the hour. A typed blank where the format has one jumps to the next
// element as a separator does. An empty custom format leaves the box unmasked: free text read as
// the field reads a date or time given it (ReadFieldMomentText).
#pragma once

#include "editors/DBEditKx.h"
#include "editors/DateTimeEditFormatKx.h"
#include "editors/MomentTextKx.h"

namespace kx {

enum class TDateTimeKindKx { dtkDateKx, dtkTimeKx, dtkDateTimeKx, dtkCustomKx };
constexpr TDateTimeKindKx dtkDateKx = TDateTimeKindKx::dtkDateKx;
constexpr TDateTimeKindKx dtkTimeKx = TDateTimeKindKx::dtkTimeKx;
constexpr TDateTimeKindKx dtkDateTimeKx = TDateTimeKindKx::dtkDateTimeKx;
constexpr TDateTimeKindKx dtkCustomKx = TDateTimeKindKx::dtkCustomKx;

using TCloseUpEventKx = TEvent<void(TObject* Sender, bool Accept)>;

class TCustomDBDateTimeEditKx : public TCustomDBEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TDateTimeKindKx Kind() const { return FKind; }
    void SetKind(TDateTimeKindKx Value);
    const String& EditFormat() const { return FEditFormat; }
    // Makes the kind custom; a bad format raises and leaves the old mask.
    void SetEditFormat(const String& Value);
    const String& DateTimeFormat() const { return FDateTimeFormat; }
    const TDateTimeElementsMaskPosKx& DateTimeMaskPos() const { return FDateTimeMaskPos; }
    bool FourDigitYear() const { return FFourDigitYear; }

    Variant Value() const { return FValue; }
    void SetValue(const Variant& Value) { WriteValue(Value); }
    // True when nothing is typed into the mask.
    bool IsEmpty() const;

    bool CalendarVisible() const { return FCalendarVisible; }
    // The drop-down calendar object; nullptr before the first drop-down.
    TWinControl* DropDownCalendar() const { return FDropDownCalendar; }
    virtual void DropDown();
    void CloseUp(bool Accept) override;

    TNotifyEvent OnDropDown;
    TCloseUpEventKx OnCloseUp;

protected:
    virtual bool TextToValue(const String& Text, Variant& Value, bool Normalise);
    virtual void StepElementAtCaret(bool Up);
    virtual void SetTextInternally(const String& Text);
    virtual void UpdateFourDigitYear();
    virtual void UpdateMask();

    TEditButtonKx* NewEditButton() override;
    Variant TextAsVariant() const override { return FValue; }
    String DisplayTextForPaintCopy() const override;
    void LoadFieldValue() override;
    void ApplyVariantValue(const Variant& Value) override;
    void PutEditText(const String& Text) override;
    bool ShowsGivenText(const String&) const override { return true; }
    bool ShowsGivenValue(const Variant&) const override { return true; }
    // A value given from code or a drop-down is written whole, not only the parts the format shows.
    void WriteValue(const Variant& Value) override;
    bool ShowsFieldWhole() const override { return true; }
    void PushValueToLink() override;
    void FilterMRUItem(const String& Item, bool& Accept) override;
    void ValidateEdit() override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void DefaultButtonClickAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled) override;
    void DefaultButtonDownAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool TopButton, bool& AutoRepeat,
                                 bool& Handled) override;
    void WndProc(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    void CMWantSpecialKey(TMessage& Message) override;
    void CMCancelMode(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;

private:
    IPopupDateTimePickerKx* Picker() const;
    void EnsureCalendar();
    bool CanStep();
    bool WheelStep(TShiftState Shift, bool Up);
    bool PassWheelToCalendar(int Delta);
    void JumpToElementAfter(int Place);
    bool FollowsTypedDigit();
    int ElementPlaceFrom(int Pos) const;
    bool ElementAround(int Pos, int& Start, int& End) const;
    void NoteTypedDigit(bool InRow, int Landing);
    void TypeSeparator(Char Separator);
    bool IsSeparatorAt(const String& Text, int Pos, Char Separator) const;
    bool HasLiteralBlank() const;
    void TypeKey(Char& Key);
    void NoteEntryKey(Char Key);
    TMomentReadingKx ReadBoxMomentText(const String& Text) const;
    bool NamesFormatsMoment(const TMomentReadingKx& Reading) const;
    bool MaskTextOfMoment(const TMomentReadingKx& Reading, String& Text) const;
    bool PasteMoment(const String& Text);
    bool TypedEntryShown(const Variant& Value) const;
    bool TypedTimeAlone() const;
    bool GivenWhole() const;
    Variant WholeMomentBase(const Variant& Held) const;
    void DropDownByButton(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled);
    void CalendarClosed(TWinControl* Control, bool Accept);
    // A press on the main button dragged into the open calendar becomes a press there.
    void ButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    bool IsCalendarWindow(HWND Wnd) const;
    void Reload();
    void ApplyEditFormat(const String& Format);
    String FormatValue(TDateTime Value) const;
    void ParseTextBack();

    TDateTimeKindKx FKind = dtkDateKx;
    String FEditFormat;
    String FDateTimeFormat;
    TDateTimeElementsMaskPosKx FDateTimeMaskPos;
    bool FFourDigitYear = true;
    Variant FValue = Null();
    bool FCalendarVisible = false;
    TWinControl* FDropDownCalendar = nullptr; // owned by the box as a component
    bool FEditValidating = false;
    bool FWritingValue = false; // a value given whole is being written
    bool FInternalTextSetting = false;
    Char FClosingChar = 0; // Enter or Esc closed the calendar by its key-down; its character follows
    // Where the latest typed digit left the caret (-1 when the latest key was no digit typed), the
    // text then, and the start of its element when the digits typed in a row filled it from its
    // start (-1 otherwise).
    int FTypedCaret = -1;
    String FTypedText;
    int FTypedRunStart = -1;
    // The characters typed in a row over the whole text (from its start, or over it selected), and
    // the text and selection the latest of them left; FEntrySelStart -1 when no such run goes on.
    String FTypedEntry;
    String FEntryText;
    int FEntrySelStart = -1;
    int FEntrySelLength = 0;
    bool FEntryWhole = false; // the run began with the whole text selected or the box empty
    // The text of a moment given whole (the run above, or a paste over the whole text); empty when
    // none. It holds while the box shows it: any later edit of the text changes it.
    String FWholeText;
};

class TDBDateTimeEditKx : public TCustomDBDateTimeEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
