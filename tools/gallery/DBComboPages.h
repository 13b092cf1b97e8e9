// DBComboPages.h: the gallery page of the data-aware combo box.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes dbcombo-closed-<Look>.png (a free-text, a limited and a flat combo, one focused) and
// dbcombo-open-<Look>.png (the limited combo with its list dropped down, searched by typing) into
// Folder, in the look in force.
void DBComboPages(const String& Folder, const char* Look);

} // namespace kx
