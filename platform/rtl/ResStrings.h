// ResStrings.h: the process's message table, the stand-in for string resources.
// Each library registers its texts, by identifier, in its unit init function; a later
// registration of the same identifier replaces the text. Registration happens during start-up,
// before any other thread runs, so the table needs no lock.
#pragma once

#include "platform/rtl/Types.h"

#include <initializer_list>
#include <utility>

namespace kx {

void RegisterResStrings(std::initializer_list<std::pair<int, const char16_t*>> Strings);
// The registered text, or an empty string for an unknown identifier.
String LoadResString(int Ident);

} // namespace kx
