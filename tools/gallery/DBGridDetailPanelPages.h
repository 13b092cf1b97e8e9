// DBGridDetailPanelPages.h: the gallery page of the data grid's row detail panel: a panel 120
// pixels high open under the second row, holding an edit box, with its sizing bar.
#pragma once

namespace kx {

// Writes dbgrid-detailpanel-<Look>.png through SaveWindow, in the look in force.
void DBGridDetailPanelPages(const char* Look);

} // namespace kx
