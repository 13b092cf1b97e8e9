// DBGridColumnsKxInternal.h: what the column model asks of the grid's parts, in one place: the
// sort-marked list, the column defaults, the row panel and the center. The list and the defaults
// may be missing while a grid's factories make plain axis-grid parts.
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"

namespace kx {

inline TColumnsKxList* GridSortMarkedColumnsKx(const TCustomDBGridKx* Grid) {
    return Grid != nullptr ? Grid->SortMarkedColumns() : nullptr;
}

inline TColumnDefValuesKx* GridColumnDefValuesKx(const TCustomDBGridKx* Grid) {
    return Grid != nullptr ? dynamic_cast<TColumnDefValuesKx*>(Grid->AxisBarDefValues()) : nullptr;
}

// FIXME: the row panel is always off until its settings object answers whether it is active.
inline bool GridRowPanelActiveKx(const TCustomDBGridKx* Grid) {
    return false;
}

// FIXME: the row panel's Tab order along its lines needs the row panel's settings object.
inline bool GridRowPanelTabsAlongLinesKx(const TCustomDBGridKx* Grid) {
    return false;
}

// FIXME: the center's first marker state (up by default) until the center answers it.
inline TSortMarkerKx GridFirstSortMarkerStateKx(TCustomDBGridKx* Grid, TColumnKx* Column) {
    return TSortMarkerKx::smUpKx;
}

} // namespace kx
