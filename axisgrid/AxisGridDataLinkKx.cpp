/*
 * Connects a grid to its dataset: it maps the grid's columns to dataset fields by index and passes
 * the dataset's notices on to the grid. FModified runs through most of this: it marks text typed
 * into the cell editor that UpdateData still has to hand to the grid, and the notices decide
 * whether it survives. Grid flags raised around a call are put back by scope guards, so an
 * exception cannot leave them set.
 */
#include "axisgrid/AxisGridDataLinkKx.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <utility>

namespace kx {

const TClassRef& TAxisGridDataLinkKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TAxisGridDataLinkKx>(u"TAxisGridDataLinkKx", &TDataLink::StaticClass());
    return Ref;
}

void TAxisGridDataLinkKx::Create(TCustomDBAxisGridKx* AGrid) {
    TDataLink::Create();
    FGrid = AGrid;
}

void TAxisGridDataLinkKx::Destroy() {
    ClearMapping();
    TDataLink::Destroy();
}

// Emptying the vector as well as the count makes the next AddMapping start again at 8 slots.
void TAxisGridDataLinkKx::ClearMapping() {
    FFieldMap.clear();
    FFieldMap.shrink_to_fit();
    FFieldCount = 0;
}

// Appends one column. The map grows by doubling up to MaxFieldMapSize, so it can be longer than
// FFieldCount: a ninth column turns 8 slots into 16, and only the first 9 count.
bool TAxisGridDataLinkKx::AddMapping(const String& FieldName) {
    if (FFieldCount >= MaxFieldMapSize) {
        RaiseGridOperationError(u"Grid requested to display more than 256 columns");
    }
    TDataSet* DS = DataSet();
    TField* Field = nullptr;
    if (DS != nullptr) {
        // A sparse map accepts an unknown name and stores -1 for it; otherwise FieldByName raises
        // here, before the map or the count has changed.
        Field = FSparseMap ? DS->FindField(FieldName) : DS->FieldByName(FieldName);
    }
    if (FFieldCount == FieldMapSize()) {
        Int64 NewSize = FFieldMap.empty() ? 8 : 2 * static_cast<Int64>(FFieldMap.size());
        if (NewSize < FFieldCount) {
            NewSize = FFieldCount + 1;
        }
        FFieldMap.resize(static_cast<size_t>(std::min<Int64>(NewSize, MaxFieldMapSize)));
    }
    if (Field != nullptr) {
        FFieldMap[FFieldCount] = Field->Index();
        Field->FreeNotification(FGrid);
    } else {
        FFieldMap[FFieldCount] = -1;
    }
    ++FFieldCount;
    return true;
}

TField* TAxisGridDataLinkKx::GetFields(int I) const {
    if (I < 0 || I >= FFieldCount || FFieldMap[I] < 0 || DataSet() == nullptr) {
        return nullptr;
    }
    TFields& Fields = DataSet()->Fields();
    // The stored index is checked against the present field count, since the dataset may have
    // fewer fields now than when the column was mapped.
    return FFieldMap[I] < Fields.Count() ? Fields[FFieldMap[I]] : nullptr;
}

bool TAxisGridDataLinkKx::DefaultFields() const {
    bool Result = DataSet() == nullptr || DataSet()->DefaultFields();
    // In a sparse map, one column without a field is enough to answer false.
    if (Result && FSparseMap) {
        for (int I = 0; I < FFieldCount; ++I) {
            if (FFieldMap[I] < 0) {
                return false;
            }
        }
    }
    return Result;
}

void TAxisGridDataLinkKx::Reset() {
    if (FModified) {
        // The earlier value is put back rather than false, so a nested call does not end the outer
        // one's setting.
        const bool Was = std::exchange(FGrid->FDropTypedText, true);
        const TScopeExit Restore([this, Was] { FGrid->FDropTypedText = Was; });
        RecordChanged(nullptr);
    } else {
        FGrid->CancelEditing();
    }
}

void TAxisGridDataLinkKx::RememberBookmark() {
    if (Active()) {
        FLastBookmark = DataSet()->Bookmark();
    }
}

void TAxisGridDataLinkKx::ActiveChanged() {
    FGrid->FIsFilter = true;
    {
        const TScopeExit ClearFilter([this] { FGrid->FIsFilter = false; });
        FGrid->DataLinkActiveChanged(Active());
    }
    FModified = false;
    RememberBookmark();
}

void TAxisGridDataLinkKx::CheckBrowseMode() {
    // Taken before the inherited call, so it holds the state found on entry.
    FLastDataSetState = DataSet() != nullptr ? DataSet()->State() : dsInactive;
    TDataLink::CheckBrowseMode();
}

void TAxisGridDataLinkKx::DataSetChanged() {
    // A program's change of the view while a record is edited (a resync, controls enabled again)
    // leaves a text typed into its cell to be written with the record.
    const bool KeepsTyped = FGrid->EditorHoldsTypedText();
    FGrid->HandleDataSetChanged();
    // Text must be held both before and after the grid's handling; text that appears only during
    // it does not count as typed.
    FModified = KeepsTyped && FGrid->EditorHoldsTypedText();
    RememberBookmark();
}

void TAxisGridDataLinkKx::DataSetScrolled(int Distance) {
    // A refusal ends with a move away from its record, even if a later one comes back to it.
    FGrid->ForgetEditStartRefusalOnceMoved();
    FGrid->HandleDataSetScrolled(Distance);
    RememberBookmark();
}

void TAxisGridDataLinkKx::EditingChanged() {
    if (DataSet() != nullptr && DataSet()->State() == dsBrowse) {
        FModified = false;
        // The record's edit ended: the editor's text was typed for it, not for the next.
        if (TInplaceEdit* Editor = FGrid->InplaceEditor()) {
            Editor->SetModified(false);
        }
    }
    FGrid->RefreshBarsAfterEdit();
}

void TAxisGridDataLinkKx::FocusControl(TField*& Field) {
    if (Field == nullptr) {
        return;
    }
    FGrid->SetSelectedField(Field);
    // The selection may not have taken the field, so it is read back; the caller's pointer is
    // cleared only once the grid has both field and focus.
    if (FGrid->SelectedField() == Field && FGrid->EnsureGridFocus()) {
        Field = nullptr;
        FGrid->ShowCellEditor();
    }
}

void TAxisGridDataLinkKx::WriteTypedTextBeforeLayout() {
    if (FTypedTextWrittenForLayout || !FGrid->EditorHoldsTypedText()) {
        return;
    }
    try {
        UpdateData();
    } catch (...) {
        // A failed write is reported here and goes no further, so the layout change still runs.
        Application()->HandleException(FGrid);
    }
}

void TAxisGridDataLinkKx::LayoutChanged() {
    WriteTypedTextBeforeLayout();
    const bool Was = FGrid->FLayoutFromDataset;
    FGrid->FLayoutFromDataset = true;
    {
        const TScopeExit Restore([this, Was] { FGrid->FLayoutFromDataset = Was; });
        FGrid->LayoutChangedNotify();
    }
    TDataLink::LayoutChanged();
}

void TAxisGridDataLinkKx::RecordChanged(TField* Field) {
    // A text typed into the cell outlives a write to another field and a notice of the record as a
    // whole; a write to its own field replaces it.
    const bool KeepsTyped = FGrid->EditorHoldsTypedText();
    FGrid->FieldDataChanged(Field);
    FModified = KeepsTyped && FGrid->EditorHoldsTypedText();
}

void TAxisGridDataLinkKx::UpdateData() {
    if (FInUpdateData || !Active()) {
        return;
    }
    FInUpdateData = true;
    const TScopeExit Release([this] { FInUpdateData = false; });
    if (FModified) {
        FGrid->UpdateData();
    }
    // Reached only when the grid's write did not raise; after a failure FModified stays set and
    // the text can be written again.
    FModified = false;
}

} // namespace kx
