// FieldTextKx.cpp: see the header.
#include "editors/FieldTextKx.h"

#include "editors/DBEditKxInternal.h"
#include "platform/rtl/Encoding.h"

namespace kx {

namespace {

// A field that keeps its text in the platform's 8-bit code page.
bool IsAnsiTextField(const TField* Field) {
    const TFieldType Type = Field->DataType();
    return Type == ftString || Type == ftMemo || Type == ftFmtMemo;
}

} // namespace

bool FieldHoldsCharsKx(const TField* Field, const String& Text) {
    return Field == nullptr || !IsAnsiTextField(Field) || AnsiHolds(Text);
}

bool FieldHoldsTextKx(const TField* Field, const String& Text) {
    if (Field != nullptr && IsStringFieldKx(Field) && Field->Size() > 0 &&
        static_cast<int>(Text.size()) > Field->Size()) {
        return false;
    }
    return FieldHoldsCharsKx(Field, Text);
}

bool FieldHoldsMaskedTextKx(const TField* Field, const String& Text) {
    const std::size_t End = Text.find_last_not_of(u' ');
    return FieldHoldsTextKx(Field, Text.substr(0, End == String::npos ? 0 : End + 1));
}

bool FieldTakesCharKx(const TField* Field, Char Key) {
    return Field == nullptr || (Field->IsValidChar(Key) && FieldHoldsCharsKx(Field, String(1, Key)));
}

} // namespace kx
