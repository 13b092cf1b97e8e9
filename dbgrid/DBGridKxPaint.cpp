// DBGridKxPaint.cpp: the painting frame of the data grid: the dispatch of a cell by its area, the
// line of each cell side, 3-D frames, footer cells, the focus rectangle, hot tracking and the tree
// elements of tree-view tables.
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxStyle.h"

namespace kx {

void TCustomDBGridKx::RefreshOnStyleNotification(TMessage& Message) {
    TCustomDBAxisGridKx::RefreshOnStyleNotification(Message);
    if (FStyle != nullptr) {
        FStyle->SysColorsChanged();
    }
}

} // namespace kx
