// FieldTextKx.h: whether a field stores a text the user types or pastes as given. One rule for the
// edit boxes and the grids' cell editors: a character the field would change, or a text its size
// would cut, is refused with a beep, as a letter in a digit place is.
#pragma once

#include "platform/rtl/Types.h"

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
// The one check on every text a box or cell writes to Field, whichever way it came (typed, pasted,
// chosen from a list, handed back by a dialog or drop-down, restored): a text the field would cut
// or change is refused with a beep and a silent abort, so nothing is written.
void CheckFieldStoresTextKx(const TField* Field, const String& Text);
// The same check on a value: a text field keeps it as its text (a number box on a string field).
void CheckFieldStoresValueKx(const TField* Field, const Variant& Value);

} // namespace kx
