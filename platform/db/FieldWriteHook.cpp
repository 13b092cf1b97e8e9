// FieldWriteHook.cpp: see the header.
#include "platform/db/FieldWriteHook.h"

#include "platform/db/Field.h"
#include "platform/rtl/Variant.h"

#include <cassert>

namespace kx {

namespace {

// A function-local static is built on first use, so a call made while other files' statics are
// being initialised still finds a ready table, with all three pointers null.
TFieldWritersKx& Installed() {
    static TFieldWritersKx Writers;
    return Writers;
}

} // namespace

TFieldWritersKx SetUserFieldWriters(const TFieldWritersKx& Writers) {
    // The write functions test their own pointers separately, so a partial set would send some
    // writes through the application's routine and others straight to the field.
    assert((Writers.Text == nullptr) == (Writers.Value == nullptr) &&
           (Writers.Text == nullptr) == (Writers.Holds == nullptr) && "all writers or none");
    // Copied before the assignment because Installed returns a reference to the shared table.
    const TFieldWritersKx Previous = Installed();
    Installed() = Writers;
    return Previous;
}

void WriteUserFieldText(TField* Field, const String& Text) {
    if (Installed().Text != nullptr) {
        Installed().Text(Field, Text);
        return;
    }
    Field->SetText(Text);
}

void WriteUserFieldValue(TField* Field, const Variant& Value) {
    if (Installed().Value != nullptr) {
        Installed().Value(Field, Value);
        return;
    }
    Field->SetValue(Value);
}

bool UserFieldHoldsValue(const TField* Field, const Variant& Value) {
    return Installed().Holds == nullptr || Installed().Holds(Field, Value);
}

} // namespace kx
