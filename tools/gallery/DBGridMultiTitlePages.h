// DBGridMultiTitlePages.h: the gallery page of the data grid's multi-level titles: a super-title
// «Address» over the City and Street columns beside a title that spans the whole title row, and a
// three-level tree with a sort marker under it.
#pragma once

namespace kx {

// Writes dbgrid-multititle-<Look>.png through SaveWindow, in the look in force.
void DBGridMultiTitlePages(const char* Look);

} // namespace kx
