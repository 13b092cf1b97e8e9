// DBGridTitleIndicatorPages.h: the gallery pages of the data grid's title and indicator cells:
// sort markers with their indexes, a rotated title, a title image, a pressed title and the filter
// buttons in the titles; record numbers with a step, selected rows with their check boxes, the row
// glyph of a record being edited and the record count in the footer.
#pragma once

namespace kx {

// Writes dbgrid-titles-<Look>.png and dbgrid-indicator-<Look>.png through SaveWindow, in the
// look in force.
void DBGridTitleIndicatorPages(const char* Look);

} // namespace kx
