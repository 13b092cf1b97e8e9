// Guid.h: TGUID, the platform's 128-bit identifier, and its text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal; D4's first two bytes form the
// fourth group). New identifiers are random (version 4).
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

struct TGUID {
    Cardinal D1 = 0;
    Word D2 = 0;
    Word D3 = 0;
    Byte D4[8] = {};

    friend bool operator==(const TGUID& A, const TGUID& B) = default;
};

inline constexpr TGUID GUID_NULL{};

TGUID CreateGUID();
String GUIDToString(const TGUID& Guid);
// Accepts exactly the text form above, hexadecimal digits in either case; anything else raises
// EConvertError "'<text>' is not a valid GUID value".
TGUID StringToGUID(const String& S);
bool IsEqualGUID(const TGUID& A, const TGUID& B);

} // namespace kx
