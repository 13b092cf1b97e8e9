// DataLink.h: TDataSource, which connects data-aware objects to a dataset, and TDataLink, through
// which one grid, edit box or detail dataset follows a data source.
//
// The dataset sends every data event to its data sources; a source passes it to its links
// (detail links first) and then fires its own events. A link sees a window of BufferCount rows
// inside the dataset's buffer window (DataSet.h): FFirstRecord is the dataset row shown as the
// link's row 0. Rows of the dataset that move to other indexes move FFirstRecord with them; each
// change, scroll or layout event then clamps it so that the link shows the active row and, when
// the dataset has enough rows, stays full. DataSetScrolled gets how far the link's first row moved
// in records (positive: towards the end), which is what a grid scrolls by.
// Invariant after every event: 0 <= FFirstRecord <= dataset's ActiveRecord < FFirstRecord + BufferCount.
#pragma once

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Forward.h"
#include "platform/rtl/Event.h"

#include <vector>

namespace kx {

using TDataChangeEvent = TEvent<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDataSet* DataSet() const { return FDataSet; }
    // Raises "Circular datalinks are not allowed" when the dataset is this source's own master.
    void SetDataSet(TDataSet* ADataSet);
    TDataSetState State() const { return FState; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    // Puts a browsing dataset into edit state when AutoEdit is on.
    void Edit();
    bool IsLinkedTo(const TDataSet* ADataSet) const;
    int DataLinkCount() const { return static_cast<int>(FDataLinks.size()); }
    TDataLink* DataLinks(int Index) const { return FDataLinks[Index]; }

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

protected:
    friend class TDataSet;
    friend class TDataLink;

    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void DataEvent(TDataEvent Event, NativeInt Info);

private:
    void AddDataLink(TDataLink* DataLink);
    void RemoveDataLink(TDataLink* DataLink);
    void SetState(TDataSetState Value);
    void UpdateState();
    void NotifyDataLinks(TDataEvent Event, NativeInt Info);

    TDataSet* FDataSet = nullptr;       // free-notified
    std::vector<TDataLink*> FDataLinks; // not owned; a link leaves when it is freed
    TDataSetState FState = dsInactive;
    bool FEnabled = true;
    bool FAutoEdit = true;
};

class TDataLink : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;

    TDataSource* DataSource() const { return FDataSource; }
    // Raises "DataSource cannot be changed" while DataSourceFixed.
    void SetDataSource(TDataSource* ADataSource);
    bool DataSourceFixed() const { return FDataSourceFixed; }
    void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
    TDataSet* DataSet() const;
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // The active row within this link's window.
    int ActiveRecord() const;
    // Makes a row of this link's window current without events, as grids do to paint rows.
    void SetActiveRecord(int Value);
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int Value);
    // Rows of this link's window that hold records.
    int RecordCount() const;
    int FirstRecord() const { return FFirstRecord; }
    bool Bof() const;
    bool Eof() const;
    // Puts the dataset into edit state through the source; the answer is Editing().
    bool Edit();
    // Runs UpdateData with RecordChanged calls suppressed.
    void UpdateRecord();
    virtual int MoveBy(int Distance);
    // A data-aware control asks its link first; the link knows no dataset actions and leaves
    // every action to the control.
    virtual bool ExecuteAction(TBasicAction* Action) { return false; }
    virtual bool UpdateAction(TBasicAction* Action) { return false; }

protected:
    friend class TDataSource;
    friend class TDataSet;

    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataEvent(TDataEvent Event, NativeInt Info);
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int Distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    // Takes the focus for Field when a control shows it, and sets Field to nullptr to say so.
    virtual void FocusControl(TField*& Field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* Field) {}
    virtual void UpdateData() {}
    virtual TDataSet* DetailDataSet() const { return nullptr; }

private:
    void UpdateState();
    void SetActive(bool Value);
    void SetEditing(bool Value);
    // Clamps FFirstRecord into the dataset's window around its active row.
    void UpdateRange();

    TDataSource* FDataSource = nullptr;
    int FFirstRecord = 0;
    int FBufferCount = 1;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    bool FDataSourceFixed = false;
};

// A link through which a detail dataset follows its master; the source tells it first.
class TDetailDataLink : public TDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

protected:
    TDataSet* DetailDataSet() const override { return nullptr; }
};

} // namespace kx
