// DBGridRowPanelPages.h: the gallery page of the data grid's row panel: every record a panel of
// five cells on three lines, the titles laid out the same way.
#pragma once

namespace kx {

// Writes dbgrid-rowpanel-<Look>.png through SaveWindow, in the look in force.
void DBGridRowPanelPages(const char* Look);

} // namespace kx
