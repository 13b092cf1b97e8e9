// FieldTextKx.cpp: see the header.
#include "editors/FieldTextKx.h"

#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKxInternal.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// A field that keeps its text in the platform's 8-bit code page.
bool IsAnsiTextField(const TField* Field) {
    const TFieldType Type = Field->DataType();
    return Type == ftString || Type == ftFixedChar || Type == ftGuid || Type == ftMemo || Type == ftFmtMemo;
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

String MaskedTextForFieldKx(const TField* Field, const String& Text) {
    if (Field == nullptr || !IsStringFieldKx(Field) || Field->Size() <= 0 ||
        static_cast<int>(Text.size()) <= Field->Size()) {
        return Text;
    }
    const std::size_t Size = static_cast<std::size_t>(Field->Size());
    return Text.find_first_not_of(u' ', Size) == String::npos ? Text.substr(0, Size) : Text;
}

bool FieldTakesCharKx(const TField* Field, Char Key) {
    return Field == nullptr || (Field->IsValidChar(Key) && FieldHoldsCharsKx(Field, String(1, Key)));
}

void CheckFieldStoresTextKx(const TField* Field, const String& Text) {
    if (!FieldHoldsTextKx(Field, Text)) {
        MessageBeep(0);
        Abort();
    }
}

void CheckFieldStoresValueKx(const TField* Field, const Variant& Value) {
    if (Field == nullptr || VarIsNull(Value) || VarIsEmpty(Value)) {
        return;
    }
    if (IsStringFieldKx(Field) || IsAnsiTextField(Field)) {
        CheckFieldStoresTextKx(Field, VarToStrSafe(Value));
    }
}

} // namespace kx
