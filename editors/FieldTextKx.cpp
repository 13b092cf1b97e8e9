// FieldTextKx.cpp: see the header.
#include "editors/FieldTextKx.h"

#include "editors/DBEditKxInternal.h"
#include "platform/rtl/Encoding.h"

namespace kx {

bool FieldHoldsCharsKx(const TField* Field, const String& Text) {
    return Field == nullptr || Field->DataType() != ftString || AnsiHolds(Text);
}

bool FieldHoldsTextKx(const TField* Field, const String& Text) {
    if (Field != nullptr && IsStringFieldKx(Field) && Field->Size() > 0 &&
        static_cast<int>(Text.size()) > Field->Size()) {
        return false;
    }
    return FieldHoldsCharsKx(Field, Text);
}

bool FieldTakesCharKx(const TField* Field, Char Key) {
    return Field == nullptr || (Field->IsValidChar(Key) && FieldHoldsCharsKx(Field, String(1, Key)));
}

} // namespace kx
