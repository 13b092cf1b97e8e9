// DBGridKxFilterItems.h: the row objects of the filter drop-down lists. Every list points its rows
// at the same shared items, which the data grid unit makes at start-up and frees at shut-down: a
// separator line, the two sort rows, one special row of each kind and the data row.
//
// The items answer which column and group level their list belongs to once the filter drop-downs
// hold that state; until then they carry only their kind.
#pragma once

#include "gridbase/CustomListboxKx.h"
#include "gridbase/GridTypesKx.h"

namespace kx {

enum class TPopupListboxItemKxSpecType : Byte {
    ptFilterSpecItemClearFilter,
    ptFilterSpecItemAll,
    ptFilterSpecItemEmpties,
    ptFilterSpecItemNotEmties,
    ptFilterSpecItemDialog,
    ptFilterApply
};
using enum TPopupListboxItemKxSpecType;
constexpr int PopupListboxItemKxSpecTypeCount = 6;

// No filter row can be picked as a value of its own: only the data row counts as data.
class TDBGridFilterPopupListboxItemKx : public TPopupListboxItemKx {
public:
    bool ItemAvailable(TCustomListboxKx* ListBox, int Index) override { return false; }
    bool IsDataItem() override { return false; }
};

class TPopupListboxItemKxLine : public TDBGridFilterPopupListboxItemKx {};

class TPopupListboxItemKxSort : public TDBGridFilterPopupListboxItemKx {
public:
    using TDBGridFilterPopupListboxItemKx::Create;
    void Create(TSortMarkerKx State);
    TSortMarkerKx SortState() const { return FSortState; }

private:
    TSortMarkerKx FSortState = smNoneKx;
};

class TPopupListboxItemKxSpec : public TDBGridFilterPopupListboxItemKx {
public:
    using TDBGridFilterPopupListboxItemKx::Create;
    void Create(TPopupListboxItemKxSpecType Type);
    TPopupListboxItemKxSpecType Type() const { return FType; }

private:
    TPopupListboxItemKxSpecType FType = ptFilterSpecItemClearFilter;
};

class TPopupListboxItemKxData : public TDBGridFilterPopupListboxItemKx {
public:
    bool IsDataItem() override { return true; }
};

// The shared items; nullptr outside the unit's life.
TPopupListboxItemKxLine* FilterPopupLineItemKx();
// smUpKx or smDownKx; nullptr for smNoneKx.
TPopupListboxItemKxSort* FilterPopupSortItemKx(TSortMarkerKx State);
TPopupListboxItemKxSpec* FilterPopupSpecItemKx(TPopupListboxItemKxSpecType Type);
TPopupListboxItemKxData* FilterPopupDataItemKx();

} // namespace kx
