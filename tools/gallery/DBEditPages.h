// DBEditPages.h: the gallery pages of the data-aware edit box.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes dbedit-3d-<Look>.png and dbedit-flat-<Look>.png: the box unfocused, focused, hovered,
// right-aligned, read-only and with the required-field line (bound to a small table that is
// inserting a row), in the look in force.
void DBEditPages(const char* Look);

} // namespace kx
