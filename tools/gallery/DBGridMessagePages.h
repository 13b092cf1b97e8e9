// DBGridMessagePages.h: the gallery pages of the data grid's scroll bars and what its window
// messages show: the horizontal bar that the extra panel brings, and how thick it is; the data
// hint over a cut cell; the indicator title's menu.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes dbgrid-sbpanel-, dbgrid-datahint- and dbgrid-indicatormenu-<Look>.png into Folder, in the
// look in force.
void DBGridMessagePages(const String& Folder, const char* Look);

} // namespace kx
