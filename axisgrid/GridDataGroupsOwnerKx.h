// GridDataGroupsOwnerKx.h: what the grouping model, its group tree and its footers ask of the grid
// that owns them. The axis grid core implements it; the model finds it on its grid component with
// dynamic_cast, so a model without such a grid (or with none) still works and simply tells nobody.
// Columns are the grid's axis bars, passed around as opaque persistent objects: the grid answers
// their field, field name and display format.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace kx {

class IMemTableKx;
class TDataSet;
class TField;
class TFont;
class TPersistent;
class TGroupDataTreeNodeKx;
class TGridDataGroupFooterKx;
class TGridDataGroupFooterColumnItemKx;

using TGroupingColumnsKx = std::vector<TPersistent*>;

class IGridDataGroupsOwnerKx {
public:
    // The grid's in-memory table interface; nullptr while it shows none.
    virtual IMemTableKx* GroupingMemTable() = 0;
    virtual TDataSet* GroupingDataSet() = 0;
    // The grid is reading itself from a stream.
    virtual bool GroupingLoading() = 0;
    virtual TColor GroupingColor() = 0;
    // The grid's font; the model's and its levels' fonts follow it while their ParentFont is set.
    virtual TFont* GroupingFont() = 0;
    // The grid's columns in order.
    virtual TGroupingColumnsKx GroupingColumns() = 0;
    virtual TField* ColumnField(TPersistent* Column) = 0;
    virtual String ColumnFieldName(TPersistent* Column) = 0;
    virtual String ColumnDisplayFormat(TPersistent* Column) = 0;

    virtual void Invalidate() = 0;
    virtual void RelayoutWithGroupPanel() = 0;
    virtual void LayoutChangedNotify() = 0;
    virtual void NotifyDesignerModified() = 0;
    virtual void GroupFlatListChanged() = 0;
    virtual void UpdateDataRowHeight(int FlatIndex) = 0;
    virtual int CalcGroupNodeRowHeight(TGroupDataTreeNodeKx* Node) = 0;
    // For the row open for instant reading.
    virtual int CalcDataRowHeight() = 0;
    virtual void SetRecordGroupExpanded(int ViewRecNo, bool Expanded) = 0;
    virtual bool InternalUpdatingDatasetPos() = 0;
    virtual void SetInternalUpdatingDatasetPos(bool Value) = 0;
    // Whether the row open for instant reading is among the grid's selected rows.
    virtual bool IsCurrentRowSelected() = 0;
    // Whether an event may compute footer values (FireDataGroupFooterAggregateValue answering
    // true); only without one are the built-in footer values kept row by row.
    virtual bool DataGroupFooterAggregateEventAssigned() { return true; }
    // Each answers whether an event handled the value.
    virtual bool FireDataGroupFooterAggregateValue(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                                   TGroupDataTreeNodeKx* Node, Variant& AValue,
                                                   TGridDataGroupFooterColumnItemKx* Item) = 0;
    virtual bool FireDataGroupFooterFinalizeValue(TPersistent* Column, TGridDataGroupFooterKx* Footer, Variant& AValue,
                                                  TGridDataGroupFooterColumnItemKx* Item) = 0;
    virtual bool FireDataGroupFooterToDisplayText(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                                  const Variant& AValue, String& DisplayValue,
                                                  TGridDataGroupFooterColumnItemKx* Item) = 0;

protected:
    ~IGridDataGroupsOwnerKx() = default;
};

} // namespace kx
