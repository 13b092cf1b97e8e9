// DBGridPages.h: the gallery pages of the data grid: a grid over a small table with titles, the
// indicator, a frozen and a contra column, two footer rows and the vertical lines extended; a
// tree-view table with its connectors; the text over an empty dataset; each sort-marker style.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes dbgrid-<Look>.png, dbgrid-tree-<Look>.png, dbgrid-empty-<Look>.png and
// dbgrid-sortmarkers-<Look>.png through SaveWindow, in the look in force.
void DBGridPages(const char* Look);

} // namespace kx
