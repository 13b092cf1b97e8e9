// DBGridMessagePages.h: the gallery pages of the data grid's scroll bars and what its window
// messages show: the horizontal bar that the extra panel brings, and how thick it is.
#pragma once

namespace kx {

// Writes dbgrid-sbpanel-<Look>.png through SaveWindow, in the look in force.
void DBGridMessagePages(const char* Look);

} // namespace kx
