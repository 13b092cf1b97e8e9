// DBGridKxRows.h: the lookup binding of a data grid column, which keeps one lookup value per view
// row while the grid reads an in-memory table in place (painting reads rows that are not the
// current record, and a lookup per painted cell would search the lookup dataset every time).
// The buffer follows the table's row events through TColumnKx::UpdateLookupBufferForEvent.
#pragma once

#include "axisgrid/DBLookupDataKx.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace kx {

class TCustomDBGridKx;
class TGridGroupDataTreeKx;
class TGroupDataTreeNodeKx;

// The record a group-tree row stands for: a footer's the record before it, a group's its first
// record; nullptr when there is none.
TGroupDataTreeNodeKx* GroupRowRecordNode(TGridGroupDataTreeKx* Tree, TGroupDataTreeNodeKx* Node);

// Makes ARow current keeping the current column, through a data column when the indicator is
// current so the move is a legal one.
void MoveCurrentRowKeepingColumn(TCustomDBGridKx& Grid, int ARow, bool ShowCell);

// A row's buffered lookup value and the key it was looked up for. An entry whose key is no longer
// the row's is read again, so a row never shows another key's text; an unassigned key marks an
// entry not read yet.
struct TRowLookupKx {
    Variant Key;
    Variant Value;
};

class TDBGridColumnLookupDataKx : public TDBLookupDataKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // One entry per view row; entries not read yet are read on first use.
    std::vector<TRowLookupKx>& LookupValues() { return FLookupValues; }
    // Values read from a cache that has changed since are read again.
    void ForgetValuesOfAnOlderCache();
    // Whether values are buffered: the column's grid reads a table in place.
    bool BufferedPerRow() const;

    // A change of the key or list binding starts the buffer afresh.
    void UpdateDataFields() override;
    void UpdateListFields() override;
    void LookupDataSetChanged() override;
    // Read without the cache, the texts follow the lookup dataset's changes.
    void ListDataSetChanged() override;

private:
    std::vector<TRowLookupKx> FLookupValues;
    int FValuesGeneration = 0; // the cache's generation the values were read from
};

} // namespace kx
