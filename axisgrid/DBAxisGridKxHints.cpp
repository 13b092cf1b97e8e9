// DBAxisGridKxHints.cpp: how the axis grid follows the mouse over its cells (hot cell, the in-cell
// box child under the mouse, the text and image bounds of the hot cell), the data hint of a cell
// whose text is cut off, and the grid's focus bookkeeping.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/DBAxisGridKx.h"

namespace kx {

// ---- focus

void TCustomDBAxisGridKx::FocusStateChanged() {
    Invalidate();
    FSelectionActive = FocusInsideGrid();
}

} // namespace kx
