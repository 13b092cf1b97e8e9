// FieldWriteHook.h: the way a value a user gives in a control of the platform reaches its field.
// The platform's data-aware controls write through these two calls; an application installs its
// one routine of every user's value (which checks that the field stores the value as given, and
// refuses with a beep one it would cut or change) so that those controls follow the same rule as its
// own. Without one installed the field's own SetText and SetValue write.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

class TField;
class Variant;

struct TFieldWritersKx {
    void (*Text)(TField* Field, const String& Text) = nullptr;
    void (*Value)(TField* Field, const Variant& Value) = nullptr;
};

// Installs Writers (both or neither) and returns the ones they replace.
TFieldWritersKx SetUserFieldWriters(const TFieldWritersKx& Writers);
void WriteUserFieldText(TField* Field, const String& Text);
void WriteUserFieldValue(TField* Field, const Variant& Value);

} // namespace kx
