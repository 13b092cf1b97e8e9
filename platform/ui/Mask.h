// Mask.h: the masked edit (TCustomMaskEdit/TMaskEdit) and FormatMaskText.
//
// An edit mask is "body;save;blank". Body characters: L letter, l optional letter, A letter or
// digit, a optional one, C any character, c optional one, 0 digit, 9 optional digit, # optional
// digit or sign; ":" and "/" show the locale's time and date separators; "\" makes the next
// character a literal; ">" upper-cases, "<" lower-cases and "<>" ends case conversion for the
// characters after it; "!" puts optional characters' blanks first instead of last. Every other
// character is a literal. The save part "0" keeps literals out of Text (default: kept); the
// blank part is the character that shows an unfilled place (default "_").
//
// EditText is what the window holds: one character per mask place, literals in place, the blank
// character where nothing was typed. A place holds a whole character: one outside the Basic
// Multilingual Plane keeps its two UTF-16 units there, the window's positions (in units) become
// places by counting characters, and no place ever holds half a surrogate pair. Text is the
// value: blanks read as spaces, and with ";0" the literals are left out and the blanks at both
// ends trimmed. Assigning Text puts it back place by place (with ";0" into the editable places in
// order; a short value right-aligned with "!"); characters a place would refuse are kept, so
// nothing assigned is lost, and ValidateEdit reports them. CharCase is the window's case style
// and converts after the mask's case.
// Every user change (typing, Backspace, Delete, cut, paste) is one replacement in the window, so
// OnChange fires once per change; EditCanModify is asked first and may refuse it.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/ui/StdEdit.h"

#include <memory>
#include <string>

namespace kx {

// Raised by ValidateEdit; its text comes from the message table (SMaskEditErr).
class EDBEditError : public Exception {
public:
    using Exception::Exception;
};

constexpr int SMaskEditErr = 64800;

// Registers the unit's message texts; InitPlatform() calls it.
void InitMaskUnit();

struct TMaskLayout;

// Value put into the mask as TCustomMaskEdit::SetText would, shown with its literals and with
// spaces for blanks (a ";1" value may already hold the literals; a ";0" value holds none).
String FormatMaskText(const String& EditMask, const String& Value);

class TCustomMaskEdit : public TCustomEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomMaskEdit();
    ~TCustomMaskEdit() override;

    const String& EditMask() const { return FEditMask; }
    void SetEditMask(const String& Value);
    bool IsMasked() const;
    // The window's text with literals and blank characters.
    String EditText() const { return TCustomEdit::GetText(); }
    void SetEditText(const String& Value);

    // Raises EDBEditError with the caret on the first place that is unfilled but required or
    // holds a character its place refuses; the text stays as typed. Checks modified text only.
    virtual void ValidateEdit();
    // Takes back the changes made since the text was last assigned or the control entered.
    virtual void Reset();

protected:
    // Asked before every change the user makes; false refuses it.
    virtual bool EditCanModify() { return true; }
    // Asked before a typed or pasted character goes into its place, with the Text the change would
    // give; false refuses the character with a beep. A data-aware box asks its field.
    virtual bool HoldsValue(const String& Value) { return true; }
    // Whether the high half of a character was taken and its low half is awaited: the character
    // message that follows belongs to the same character.
    bool AwaitsLowSurrogate() const { return FPendingHigh != 0; }
    // After the key press of a typed unit Typed that left Key: a high half refused (Key 0) takes
    // the low half waiting in the queue with it, one character and one beep; a high half a place
    // keeps waits for its low half.
    void DropLowHalfOfRefused(Char Typed, Char Key);
    // Puts Value in as if typed over the selection, stepping over literals it matches, and answers
    // true. A paste is taken whole or not at all: a character a place refuses, one left over at the
    // mask's end, a text that fills no place (empty, blanks) or a value HoldsValue refuses beeps and
    // changes nothing (false).
    bool PasteText(const String& Value);
    // Whether PasteText would take Value over the current selection.
    bool TakesPaste(const String& Value);
    // Whether Value (an edit text) satisfies the mask; Pos receives the first bad place (0-based).
    virtual bool Validate(const String& Value, int& Pos) const;

    String GetText() const override;
    void SetTextValue(const String& Value) override;
    void DoSetMaxLength(int Value) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void CMEnter(TMessage& Message) override;
    void WMCut(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMClear(TMessage& Message) override;

private:
    bool CanChange();
    void TypeChar(char32_t Ch);
    void DeleteKey(bool Backward);
    void BlankSelection();
    // The edit text and caret place Value pasted over the selection gives; false when the paste is
    // refused (NewEdit then means nothing).
    bool PastedEdit(const String& Value, std::u32string& NewEdit, int& Caret);
    // Writes NewEdit (a character a place) into the window as one replacement of the changed span,
    // then puts the caret before place Caret.
    void CommitEdit(const std::u32string& NewEdit, int Caret);
    // The selection in places.
    void GetSel(int& From, int& To);

    String FEditMask;
    std::unique_ptr<TMaskLayout> FLayout; // parsed FEditMask; never null
    String FOldValue;                     // the edit text Reset returns to
    Char FPendingHigh = 0;                // a typed high surrogate waiting for its low half; 0 when none
};

class TMaskEdit : public TCustomMaskEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
