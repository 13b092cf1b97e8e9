// AxisGridDataLinkKx.h: TAxisGridDataLinkKx, the data link through which an axis grid follows
// its data source.
//
// It keeps the field map (grid bar position -> index in the dataset's Fields, -1 for a name a
// sparse map could not find), the grid's editing bookkeeping (modified flag, the UpdateData
// re-entrance guard, the last bookmark and the dataset state at the last browse-mode check), and
// turns each platform link notification into one call on the grid, so the grid never hooks
// dataset events itself. The grid makes, owns and frees exactly one link.
// Invariant: 0 <= FieldCount() <= map size <= MaxFieldMapSize.
#pragma once

#include "axisgrid/Forward.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DataLink.h"

#include <utility>
#include <vector>

namespace kx {

class TAxisGridDataLinkKx : public TDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    static constexpr int MaxFieldMapSize = 0x0FFFFFFF;

    using TDataLink::Create;
    virtual void Create(TCustomDBAxisGridKx* AGrid);
    void Destroy() override;

    TCustomDBAxisGridKx* Grid() const { return FGrid; }
    int FieldCount() const { return FFieldCount; }
    int FieldMapSize() const { return static_cast<int>(FFieldMap.size()); }
    bool SparseMap() const { return FSparseMap; }
    void SetSparseMap(bool Value) { FSparseMap = Value; }
    void ClearMapping();
    // A sparse map finds the field by FindField (-1 when missing); a dense one by FieldByName,
    // whose not-found error leaves the map unchanged.
    bool AddMapping(const String& FieldName);
    // nullptr out of range and for an entry of -1.
    TField* GetFields(int I) const;
    // The dataset's DefaultFields (True without a dataset); False for a sparse map with a
    // missing field.
    bool DefaultFields() const;
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    bool InUpdateData() const { return FInUpdateData; }
    void SetInUpdateData(bool Value) { FInUpdateData = Value; }
    const TBookmark& LastBookmark() const { return FLastBookmark; }
    TDataSetState LastDataSetState() const { return FLastDataSetState; }
    // Modified: the record is read again; otherwise the grid cancels its editing.
    void Reset();
    // Before the columns move under the cell editor: text typed into the cell goes to its field; a
    // field that refuses it says so, and the columns move all the same.
    void WriteTypedTextBeforeLayout();
    // While set, the layout changes that follow one write do not write (or refuse) again.
    bool SetTypedTextWrittenForLayout(bool Value) { return std::exchange(FTypedTextWrittenForLayout, Value); }

    // The platform's notifications, public so that the grid family and tests can drive them.
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void EditingChanged() override;
    void FocusControl(TField*& Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void RememberBookmark();

    TCustomDBAxisGridKx* FGrid = nullptr; // the owner
    std::vector<int> FFieldMap;
    int FFieldCount = 0;
    bool FInUpdateData = false;
    bool FSparseMap = false;
    bool FModified = false;
    bool FTypedTextWrittenForLayout = false;
    TBookmark FLastBookmark;
    TDataSetState FLastDataSetState = dsInactive;
};

} // namespace kx
