// DBGridRowPanelPages.h: the gallery pages of the data grid's row panel: every record a panel of
// five cells on three lines, the titles laid out the same way; then the same panel with the filter
// row's editor over a panel cell and a cell dragged by its title, with the drag box and drop mark.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes dbgrid-rowpanel-<Look>.png and dbgrid-rowpanel-move-<Look>.png, into Folder, in the look in force.
void DBGridRowPanelPages(const String& Folder, const char* Look);

} // namespace kx
