// FindLookupPages.h: the gallery pages of the grid services' find dialog (with and without the
// tree-range row), a lookup grid with its special row and the key row drawn selected, and a
// dropped-down pop-up data grid with its size grip.
#pragma once

namespace kx {

// Writes finddialog-<Look>.png, finddialog-tree-<Look>.png, lookupgrid-<Look>.png and
// popupdatagrid-<Look>.png through SaveWindow, in the look in force.
void FindLookupPages(const char* Look);

} // namespace kx
