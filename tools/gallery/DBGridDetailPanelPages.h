// DBGridDetailPanelPages.h: the gallery pages of the data grid's row detail panel: a panel 120
// pixels high open under the second row, holding an edit box, with its sizing bar; and a panel
// open on a child row of a tree table, the row's tree lines going on beside it.
#pragma once

namespace kx {

// Writes dbgrid-detailpanel-<Look>.png and dbgrid-detailpanel-tree-<Look>.png through SaveWindow,
// in the look in force.
void DBGridDetailPanelPages(const char* Look);

} // namespace kx
