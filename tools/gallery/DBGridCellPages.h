// DBGridCellPages.h: the gallery pages of the data grid's data cells: the editor's option set over
// five rows, focused and not; selected rows, a selected rectangle and selected columns; hidden
// duplicates; check-box, key-image and picture columns; the required mark on an inserted row.
#pragma once

namespace kx {

// Writes dbgrid-editor-<Look>.png, dbgrid-selections-<Look>.png and dbgrid-cells-<Look>.png
// through SaveWindow, in the look in force.
void DBGridCellPages(const char* Look);

} // namespace kx
