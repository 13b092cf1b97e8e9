// DBGridGroupingPages.h: the gallery page of the data grid's grouping view: a grid grouped by two
// levels with group-footer rows of sums, beside one grouped by three levels whose grouping panel
// shows three boxes and whose outer groups carry their sums in the group row.
#pragma once

namespace kx {

// Writes dbgrid-grouping-<Look>.png through SaveWindow, in the look in force.
void DBGridGroupingPages(const char* Look);

} // namespace kx
