// DBGridSearchPages.h: the gallery page of the data grid's search panel: the panel across the
// grid's top with a searching text, its hits marked in the cells (the current cell's in the
// stronger colour), beside a grid whose typed in-place search shows over the current cell.
#pragma once

namespace kx {

// Writes dbgrid-search-<Look>.png through SaveWindow, in the look in force.
void DBGridSearchPages(const char* Look);

} // namespace kx
