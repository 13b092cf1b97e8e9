// FieldTextKx.h: whether a field stores a value the user gives as given, and the one routine through
// which every such value reaches a field (WriteFieldTextKx, WriteFieldValueKx): the boxes, the
// grids' cells, their dialogs and drop-downs, the grid services. A value the field would cut or
// change (a character its code page lacks, a text past its size, a fraction in a whole-number
// field, digits its double or its decimals cannot keep, a date past the calendar, a time on a date
// field, a fraction of a second finer than a millisecond) is refused with a beep and a silent abort
// before anything is written, so the record is as it was. A value the field cannot read at all goes
// to the field, whose own error says so; a date or time text that names no moment is refused in the
// field's words without its conversion, which reads more loosely.
#pragma once

#include "platform/rtl/Types.h"

#include <span>

namespace kx {

class TField;
class Variant;

// Whether Field keeps every character of Text: an 8-bit string or memo field turns those its code
// page lacks into "?". True for no field.
bool FieldHoldsCharsKx(const TField* Field, const String& Text);
// Whether Field stores Text as given: its characters as above, and no more units than a text
// field's size.
bool FieldHoldsTextKx(const TField* Field, const String& Text);
// Whether Field stores the Text of a masked box or cell as given. The blank places after the last
// one filled read as spaces the field may drop; what was typed must fit.
bool FieldHoldsMaskedTextKx(const TField* Field, const String& Text);
// The Text of a masked box or cell as its field is given it: the blank places past the field's
// size dropped, as the field would drop them, so the one check below sees what was typed.
String MaskedTextForFieldKx(const TField* Field, const String& Text);
// Whether a typed character (a unit) goes into Field: the field takes it and keeps it.
bool FieldTakesCharKx(const TField* Field, Char Key);
// Whether Field stores Value exactly: it reads back as the same value, shown the same. A number is
// judged by its exact decimal text (the shortest that reads back as a double, every digit of an
// integer, a currency or a BCD number) through the one reading of number texts; a text on a
// non-text field by that field's own conversion, a date or time text by the one reading of moments
// (MomentTextKx); a date or time field takes only a moment it keeps whole (a count of days, a time
// stamp): no time on a date field, no day but its own on a time field, no time stamp's moment
// between two milliseconds. Null, Empty and a null Field hold.
bool FieldHoldsValueKx(const TField* Field, const Variant& Value);
// Whether WriteFieldTextKx takes Text for Field: false for a text it refuses, with a beep or the
// field's error for a text that names no value of it. For a caller that asks the user its own way.
bool FieldStoresTextKx(const TField* Field, const String& Text);
// The check of WriteFieldTextKx and WriteFieldValueKx alone: a text or value Field would cut or
// change beeps and aborts silently; for a choice of several fields, check them all before writing.
void CheckFieldStoresTextKx(const TField* Field, const String& Text);
void CheckFieldStoresValueKx(const TField* Field, const Variant& Value);
// The one routine through which a text a user gave reaches Field (typed, pasted, chosen from a
// list, handed back by a dialog or drop-down): checked as above, then written through the field's
// text conversion (its OnSetText included); a number as the reading gives it, a date or time as the
// moment it read.
void WriteFieldTextKx(TField* Field, const String& Text);
// The same for a caller that asks the user its own way (the import's question): a text the routine
// refuses is not written and gives false, with no beep and no error.
bool TryWriteFieldTextKx(TField* Field, const String& Text);
// The same for a value (a drop-down's or calculator's result, a tick, a step, a key): checked, then
// written; a number is written as its exact decimal text, so the field stores the number checked,
// and a text for a date or time field as the moment read.
void WriteFieldValueKx(TField* Field, const Variant& Value);
// A value for several fields at once (a multi-field key): one field takes Value itself, several an
// array's elements in order, and a value that is no array (Null) goes to each. Every field is
// checked before any is written.
void WriteFieldsValueKx(std::span<TField* const> Fields, const Variant& Value);
// Whether every one of Fields holds its part of Value, taken as WriteFieldsValueKx takes it.
bool FieldsHoldValueKx(std::span<TField* const> Fields, const Variant& Value);

} // namespace kx
