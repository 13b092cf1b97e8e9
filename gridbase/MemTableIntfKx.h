// MemTableIntfKx.h: the interfaces that the foundation declares and other libraries implement:
// direct row access to an in-memory table (IMemTableKx) and its row-change receivers, the
// distinct-value list, drop-down forms, edit-button owners, combo edits and the pop-up date/time
// picker. IDynParamsInteractableKx is declared with the parameter bag (DynVarsKx.h).
// Interfaces are abstract classes found with dynamic_cast (Supports). Only the value list is
// reference counted (its holders share it); the others are implemented by components, whose life
// their owners govern.
// Rows exchanged through IMemTableKx and IMTEventReceiverKx are 0-based rows of the table's view
// as the grids count them (a shown insert row included); -1 where no row applies.
#pragma once

#include "gridbase/Forward.h"
#include "gridbase/GridTypesKx.h"
#include "platform/classes/Interface.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/Forward.h"

namespace kx {

class TComponent;
class TDataSet;
class TFont;
class TStrings;
// Defined by the table engine; to the foundation and the grids only handles passed back to it.
class TMemoryRecordKx;
class TMemTableFilterItemKx;

using TFilterRecordEvent = TEvent<void(TDataSet* DataSet, bool& Accept)>;

// The row-change kinds a table reports to its receivers.
enum class TMTViewEventTypeKx : Byte {
    mtRowInsertedKx,
    mtRowChangedKx,
    mtRowDeletedKx,
    mtRowMovedKx,
    mtViewDataChangedKx
};
using enum TMTViewEventTypeKx;

// Receives a table's row changes. OldRowNum is the source row of a move, -1 otherwise;
// mtViewDataChangedKx comes with -1 for both rows.
class IMTEventReceiverKx {
public:
    virtual void HandleMemTableEvent(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) = 0;

protected:
    ~IMTEventReceiverKx() = default;
};

// The sorted distinct texts of one field. Counted: the list lives while any holder keeps it.
class IMemTableDataFieldValueListKx : public virtual IInterface {
public:
    // Owned by the list; valid while the caller holds the interface.
    virtual TStrings& GetValues() = 0;
    // A list may ignore the filter.
    virtual void SetFilter(const String& Filter) = 0;

protected:
    ~IMemTableDataFieldValueListKx() = default;
};

// Direct row access from a grid to its in-memory table. The table answers it itself, without
// reference counting; a grid keeps the pointer only while its data link shows that table.
class IMemTableKx {
public:
    virtual int FetchRecords(int Count) = 0;
    virtual int CurrentViewRow() = 0;
    virtual bool ReservedRowQuery(int Row) = 0;
    virtual bool CurrentNodeExpanded() = 0;
    virtual bool CurrentNodeHasVisibleChildren() = 0;
    virtual int CurrentNodeLevel() = 0;
    virtual int PriorRowNodeLevel() = 0;
    virtual int NextRowNodeLevel() = 0;
    virtual TMemoryRecordKx* CurrentRecordObject() = 0;
    virtual int InstantReadIndexOfBookmark(const TBookmark& Bookmark) = 0;
    virtual int InstantReadRowCount() = 0;
    virtual int InstantReadViewRow() = 0;
    virtual bool ViewIsTree() = 0;
    virtual TMemTableFilterItemKx* AddExtraFilter(const String& Text, const TFilterRecordEvent& Callback) = 0;
    virtual bool UpdateExtraFilter(TMemTableFilterItemKx* Item, const String& Text,
                                   const TFilterRecordEvent& Callback) = 0;
    virtual bool RemoveExtraFilter(TMemTableFilterItemKx* Item) = 0;
    virtual bool HasNextVisibleSiblingAt(int Level) = 0;
    virtual bool HasPriorVisibleSiblingAt(int Level) = 0;
    virtual bool GotoRecord(TMemoryRecordKx* Rec) = 0;
    virtual int SetNodeExpandedAt(int RowNum, bool Expanded) = 0;
    // Null when the table has no field of that name.
    virtual TIntfPtr<IMemTableDataFieldValueListKx> FieldValueListFor(const String& FieldName) = 0;
    virtual bool MoveRecords(TBMListKx* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) = 0;
    virtual String SingleCharWildcard() = 0;
    virtual String AnyTextWildcard() = 0;
    // Empty bookmarks stand for the first and the last row.
    virtual void GetAggregatedValuesForRange(const TBookmark& FromBM, const TBookmark& ToBM, const String& FieldName,
                                             TAggrResultArr& ResultArr, TAggrFunctionsKx AggrFuncs) = 0;
    virtual void MTDisableControls() = 0;
    virtual void MTEnableControls(bool ForceUpdateState) = 0;
    // Every enter is paired with a leave, also when the work in between fails.
    virtual void InstantReadEnter(int RowNum) = 0;
    virtual void InstantReadLeave() = 0;
    // A receiver is registered once and must unregister before it is destroyed.
    virtual void AddEventReceiver(TComponent* Receiver) = 0;
    virtual void RemoveEventReceiver(TComponent* Receiver) = 0;
    virtual void AbortFiltering() = 0;

protected:
    ~IMemTableKx() = default;
};

// Called once when a non-modal drop-down form closes.
using TDropDownFormCallbackProcKx =
    TEvent<void(TCustomForm* DropDownForm, bool Accept, TDynVarsKx* DynParams, TDropDownFormSysParams* SysParams)>;

class IDropDownFormKx {
public:
    virtual bool Execute(TControl* RelativePosControl, TControl* DownStateControl, TDropDownAlign Align,
                         TDynVarsKx* DynParams) = 0;
    virtual bool GetReadOnly() = 0;
    virtual void ExecuteNomodal(const TRect& RelativePosRect, TControl* DownStateControl, TDropDownAlign Align,
                                TDynVarsKx* DynParams, TDropDownFormSysParams* SysParams,
                                const TDropDownFormCallbackProcKx& CallbackProc) = 0;
    virtual void Close() = 0;
    virtual void SetReadOnly(bool Value) = 0;

protected:
    ~IDropDownFormKx() = default;
};

// The owner of an edit-button collection tells its buttons when to paint their background.
class IEditButtonsOwnerKx {
public:
    virtual TEditButtonDrawBackTimeKx DefaultDrawBackTime() = 0;

protected:
    ~IEditButtonsOwnerKx() = default;
};

// An edit control that owns a pop-up: Accept takes the pop-up's value, otherwise it is dropped.
class IComboEditKx {
public:
    virtual void CloseUp(bool Accept) = 0;

protected:
    ~IComboEditKx() = default;
};

using TCloseWinCallbackProcKx = TEvent<void(TWinControl* Control, bool Accept)>;

// Drives a pop-up date/time picker from an edit control or a cell editor.
class IPopupDateTimePickerKx {
public:
    virtual TDateTime GetDateTime() = 0;
    virtual TCalendarDateTimeUnitsKx GetTimeUnits() = 0;
    // Nothing calls it and its arguments carry no agreed meaning; implementations answer true.
    virtual bool QueryAllowed(int Arg1, int Arg2) = 0;
    virtual void HidePicker() = 0;
    virtual void SetTimeUnits(TCalendarDateTimeUnitsKx Value) = 0;
    virtual void SetOwnerFont(TFont* Font, int Unused) = 0;
    virtual void ShowAtPoint(const TPoint& Pos, const TCloseWinCallbackProcKx& CloseCallback, TDateTime ADateTime) = 0;

protected:
    ~IPopupDateTimePickerKx() = default;
};

} // namespace kx
