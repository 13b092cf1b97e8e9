// Unicode.h: conversions between the platform's UTF-16 strings and UTF-8.
// UTF-8 appears only at the edges (file names, Pango, GTK, test output). Ill-formed input never
// throws here: unpaired surrogates and broken UTF-8 sequences become U+FFFD.
#pragma once

#include "platform/rtl/Types.h"

#include <string_view>

namespace kx {

std::string Utf16ToUtf8(std::u16string_view Text);
String Utf8ToUtf16(std::string_view Text);

} // namespace kx
