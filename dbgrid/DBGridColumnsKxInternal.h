// DBGridColumnsKxInternal.h: what the column model asks of the grid's parts, in one place: the
// sort-marked list, the column defaults, the row panel and the center. The list and the defaults
// may be missing in a grid whose factories make plain axis-grid parts.
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kx {

// Puts AFont on the canvas for the life of the guard and the canvas's own font back after it.
class TCanvasFontScope {
public:
    TCanvasFontScope(TCanvas* Canvas, const TFont* AFont) : FCanvas(Canvas) {
        FSaved.reset(New<TFont>());
        FSaved->Assign(Canvas->Font());
        Canvas->Font()->Assign(AFont);
    }
    ~TCanvasFontScope() { FCanvas->Font()->Assign(FSaved.get()); }
    TCanvasFontScope(const TCanvasFontScope&) = delete;
    TCanvasFontScope& operator=(const TCanvasFontScope&) = delete;

private:
    TCanvas* FCanvas;
    TOwnedPtr<TFont> FSaved;
};

inline TColumnsKxList* GridSortMarkedColumnsKx(const TCustomDBGridKx* Grid) {
    return Grid != nullptr ? Grid->SortMarkedColumns() : nullptr;
}

inline TColumnDefValuesKx* GridColumnDefValuesKx(const TCustomDBGridKx* Grid) {
    return Grid != nullptr ? dynamic_cast<TColumnDefValuesKx*>(Grid->AxisBarDefValues()) : nullptr;
}

inline bool GridRowPanelActiveKx(const TCustomDBGridKx* Grid) {
    return Grid != nullptr && Grid->RowPanel() != nullptr && Grid->RowPanel()->Active();
}

// Tab goes along the row panel's lines rather than through the columns in order.
inline bool GridRowPanelTabsAlongLinesKx(const TCustomDBGridKx* Grid) {
    return GridRowPanelActiveKx(Grid) && Grid->RowPanel()->TabNavigationType() == rpntLeftToRightPriorityKx;
}

// The center's answer; up for a column outside a grid or of a grid without a center.
inline TSortMarkerKx GridFirstSortMarkerStateKx(TCustomDBGridKx* Grid, TColumnKx* Column) {
    if (Grid == nullptr || Grid->Center() == nullptr) {
        return TSortMarkerKx::smUpKx;
    }
    return Grid->Center()->GetFirstSortMarkerState(Grid, Column);
}

} // namespace kx
