// IcuLibrary.h: the character properties and collation taken from ICU. Its libraries are opened
// when first needed rather than when the program loads: mapping and relocating them costs the
// program's start milliseconds before main, while the first call comes when the start has time to
// spare. The headers give the types and the inline UTF-16 macros; every call goes through Icu().
#pragma once

#include <unicode/uchar.h>
#include <unicode/ucol.h>

namespace kx {

struct TIcuLibrary {
    decltype(&::u_toupper) ToUpper;
    decltype(&::u_tolower) ToLower;
    decltype(&::u_isalpha) IsAlpha;
    decltype(&::u_isalnum) IsAlnum;
    decltype(&::u_charDirection) CharDirection;
    decltype(&::ucol_open) CollatorOpen;
    decltype(&::ucol_setStrength) CollatorSetStrength;
    decltype(&::ucol_strcoll) CollatorCompare;
};

// Opens ICU on the first call, from any thread; raises Exception naming the library when it cannot
// be opened, and on every later call.
const TIcuLibrary& Icu();

} // namespace kx
