// FieldWriteHook.h: the way a value a user gives in a control of the platform reaches its field.
// The platform's data-aware controls, and the libraries below the application's boxes, write through
// these calls; an application installs its one routine of every user's value (which checks that the
// field stores the value as given, and refuses with a beep one it would cut or change) so that they
// follow the same rule as its own. Without one installed the field's own SetText and SetValue write
// and every value holds.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

class TField;
class Variant;

struct TFieldWritersKx {
    void (*Text)(TField* Field, const String& Text) = nullptr;
    void (*Value)(TField* Field, const Variant& Value) = nullptr;
    // Whether Field stores Value as given: for a check of several fields before any is written.
    bool (*Holds)(const TField* Field, const Variant& Value) = nullptr;
};

// Installs Writers (all or none) and returns the ones they replace.
TFieldWritersKx SetUserFieldWriters(const TFieldWritersKx& Writers);
void WriteUserFieldText(TField* Field, const String& Text);
void WriteUserFieldValue(TField* Field, const Variant& Value);
bool UserFieldHoldsValue(const TField* Field, const Variant& Value);

} // namespace kx
