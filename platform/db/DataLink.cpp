// DataLink.cpp: TDataSource and TDataLink.
#include "platform/db/DataLink.h"

#include "platform/classes/TypInfo.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"

#include <algorithm>

namespace kx {

// --- TDataSource ---

const TClassRef& TDataSource::StaticClass() {
    // Built once, on the first call. The DataSet property goes through SetDataSet, so setting it
    // by name runs the same circularity check and notifications as a direct call.
    static const TClassRef Ref = TClassBuilder<TDataSource>(u"TDataSource", &TComponent::StaticClass())
                                     .ClassProp<TDataSet>(u"DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet)
                                     .Build();
    return Ref;
}

void TDataSource::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
}

void TDataSource::Destroy() {
    // The handlers are cleared first because letting go of the dataset changes the state, which
    // would otherwise call them on a source being destroyed.
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    SetDataSet(nullptr);
    // SetDataSource(nullptr) comes back through RemoveDataLink, which erases the link from
    // FDataLinks; that is what shortens the list and ends the loop.
    while (!FDataLinks.empty()) {
        FDataLinks.back()->SetDataSource(nullptr);
    }
    TComponent::Destroy();
}

void TDataSource::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet) {
        return;
    }
    // Checked before anything changes, so a refused dataset leaves the present connection as it
    // was.
    if (ADataSet && IsLinkedTo(ADataSet)) {
        DatabaseError(dbconsts::SCircularDataLink, this);
    }
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        FDataSet->RemoveFreeNotification(this);
        // The links let go of the old dataset before they meet the new one: between two open
        // datasets the state would not change and they would keep showing the old one.
        FDataSet = nullptr;
        UpdateState();
    }
    FDataSet = ADataSet;
    if (FDataSet) {
        // Asks to be told when the dataset is freed; Notification then drops the pointer. The call
        // is paired with RemoveFreeNotification above.
        FDataSet->FreeNotification(this);
        FDataSet->AddDataSource(this);
    }
    UpdateState();
}

bool TDataSource::IsLinkedTo(const TDataSet* ADataSet) const {
    // This source links to ADataSet when ADataSet, or a master of it, shows through this source.
    const TDataSet* Current = ADataSet;
    // Climbs from dataset to master source to that source's dataset. If detail D takes its master
    // from this source, assigning D here finds this source at the first step and is refused.
    while (Current) {
        const TDataSource* Master = Current->DataSource();
        if (Master == this) {
            return true;
        }
        Current = Master ? Master->DataSet() : nullptr;
    }
    return false;
}

void TDataSource::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    UpdateState();
}

void TDataSource::Edit() {
    // FState is dsBrowse only while an enabled source has a dataset, as UpdateState sets it, so
    // FDataSet needs no test of its own.
    if (FAutoEdit && FState == dsBrowse) {
        FDataSet->Edit();
    }
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) {
        SetDataSet(nullptr);
    }
}

// The link is listed and points back here before the dataset recounts its buffers; UpdateState
// comes last because it may activate the link, which then computes its range from the dataset's
// window.
void TDataSource::AddDataLink(TDataLink* DataLink) {
    FDataLinks.push_back(DataLink);
    DataLink->FDataSource = this;
    if (FDataSet) {
        FDataSet->UpdateBufferCount();
    }
    DataLink->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* DataLink) {
    // The back pointer is cleared before UpdateState, so the link finds no source, turns inactive
    // and reports that through ActiveChanged.
    DataLink->FDataSource = nullptr;
    std::erase(FDataLinks, DataLink);
    DataLink->UpdateState();
    if (FDataSet) {
        FDataSet->UpdateBufferCount();
    }
}

void TDataSource::SetState(TDataSetState Value) {
    if (Value == FState) {
        return;
    }
    const TDataSetState Prior = FState;
    // Stored before the links are told, because they read the new state back through State().
    FState = Value;
    NotifyDataLinks(deUpdateState, 0);
    if (ComponentState().Contains(csDestroying)) {
        return;
    }
    if (OnStateChange) {
        OnStateChange(this);
    }
    // Leaving dsInactive means there is data to show for the first time, so OnDataChange is called
    // with no particular field.
    if (Prior == dsInactive && OnDataChange) {
        OnDataChange(this, nullptr);
    }
}

void TDataSource::UpdateState() {
    // A disabled source reports dsInactive even when its dataset is open, which turns its links
    // inactive too.
    SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TDataSource::NotifyDataLinks(TDataEvent Event, NativeInt Info) {
    // Detail datasets follow their master before controls repaint; a handler may detach links.
    const std::vector<TDataLink*> Links = FDataLinks;
    // Pass 0 takes the links that have a detail dataset, pass 1 the others.
    for (int Pass = 0; Pass < 2; ++Pass) {
        for (TDataLink* Link : Links) {
            if ((Link->DetailDataSet() != nullptr) != (Pass == 0)) {
                continue;
            }
            if (std::find(FDataLinks.begin(), FDataLinks.end(), Link) == FDataLinks.end()) {
                continue;
            }
            Link->DataEvent(Event, Info);
            // For this event Info is the address of a TField pointer. Once that pointer is null
            // the request counts as handled, and the remaining links are not asked.
            if (Event == deFocusControl && *reinterpret_cast<TField**>(Info) == nullptr) {
                return;
            }
        }
    }
}

void TDataSource::DataEvent(TDataEvent Event, NativeInt Info) {
    // Handled ahead of the inactive test, since this event is what brings the source out of
    // dsInactive.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive) {
        return;
    }
    // Links come before the source's own handlers, so on deUpdateRecord they have passed on their
    // data by the time OnUpdateData runs.
    NotifyDataLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (OnDataChange) {
            OnDataChange(this, reinterpret_cast<TField*>(Info));
        }
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) {
            OnDataChange(this, nullptr);
        }
        break;
    case deUpdateRecord:
        if (OnUpdateData) {
            OnUpdateData(this);
        }
        break;
    default:
        break;
    }
}

// --- TDataLink ---

const TClassRef& TDataLink::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDataLink>(u"TDataLink", &TPersistent::StaticClass());
    return Ref;
}

void TDataLink::Destroy() {
    // With both flags already down, the UpdateState caused by detaching sees no change and calls
    // neither ActiveChanged nor EditingChanged. FDataSourceFixed must be cleared as well, or
    // SetDataSource would refuse.
    FActive = false;
    FEditing = false;
    FDataSourceFixed = false;
    SetDataSource(nullptr);
    TPersistent::Destroy();
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetDataSource(TDataSource* ADataSource) {
    if (ADataSource == FDataSource) {
        return;
    }
    if (FDataSourceFixed) {
        DatabaseError(dbconsts::SDataSourceChange, FDataSource);
    }
    // FDataSource itself is assigned in RemoveDataLink and AddDataLink. Moving between two sources
    // makes the link inactive in between, so it starts afresh on the new one.
    if (FDataSource) {
        FDataSource->RemoveDataLink(this);
    }
    if (ADataSource) {
        ADataSource->AddDataLink(this);
    }
}

void TDataLink::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    FReadOnly = Value;
    UpdateState();
}

int TDataLink::ActiveRecord() const {
    if (!FDataSource || !DataSet() || FDataSource->State() == dsSetKey) {
        return 0;
    }
    // Converts the dataset's buffer index to a row of this link: active record 7 with FFirstRecord
    // 5 is row 2. SetActiveRecord does the reverse.
    return DataSet()->ActiveRecord() - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value) {
    if (!FDataSource || !DataSet() || FDataSource->State() == dsSetKey) {
        return;
    }
    DataSet()->SetActiveRecord(Value + FFirstRecord);
}

void TDataLink::SetBufferCount(int Value) {
    if (Value < 1 || Value == FBufferCount) {
        return;
    }
    FBufferCount = Value;
    if (!FActive) {
        return;
    }
    // The range is fitted to the new count first, then again after the dataset has recounted, as
    // its window of records may have changed.
    UpdateRange();
    DataSet()->UpdateBufferCount();
    UpdateRange();
}

int TDataLink::RecordCount() const {
    if (!FActive) {
        return 0;
    }
    // In dsSetKey the link shows a single row, the key being entered, which matches ActiveRecord
    // returning 0.
    if (FDataSource->State() == dsSetKey) {
        return 1;
    }
    // With 3 records in the window, FFirstRecord 0 and FBufferCount 5 the result is 3; with 10
    // records and FFirstRecord 2 it is 5.
    return std::clamp(DataSet()->WindowRecordCount() - FFirstRecord, 0, FBufferCount);
}

bool TDataLink::Bof() const {
    return DataSet() && DataSet()->Bof();
}

bool TDataLink::Eof() const {
    return DataSet() && DataSet()->Eof();
}

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) {
        FDataSource->Edit();
    }
    // The source's Edit reaches this link again as a state event that sets FEditing, so the result
    // tells whether editing really began or was already on.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // While this is set, DataEvent holds back RecordChanged, so field changes made by UpdateData
    // do not reload the control being read. It is reset on an exception too, or later changes
    // would stay unseen.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

int TDataLink::MoveBy(int Distance) {
    return DataSet()->MoveBy(Distance);
}

void TDataLink::UpdateState() {
    // Activity is settled first: SetEditing relies on FActive to know that FDataSource is not
    // null, and an inactive link cannot be editing.
    SetActive(FDataSource && FDataSource->State() != dsInactive);
    SetEditing(FActive && dsEditModes.Contains(FDataSource->State()) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    // The range is ready before ActiveChanged runs, so an override can already use ActiveRecord
    // and RecordCount.
    if (Value) {
        UpdateRange();
    } else {
        FFirstRecord = 0;
    }
    ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
    if (Value == FEditing) {
        return;
    }
    FEditing = Value;
    EditingChanged();
}

void TDataLink::UpdateRange() {
    const TDataSet* Set = DataSet();
    if (!Set || Set->WindowRecordCount() == 0) {
        FFirstRecord = 0;
        return;
    }
    const int Active = Set->ActiveRecord();
    // Moves FFirstRecord no further than needed to keep the active record visible and the rows
    // filled. With 5 rows, 10 records and record 7 active, the bounds are 3 and 5: a first record
    // of 0 becomes 3, one of 9 becomes 5.
    const int Lower = std::max(0, Active - FBufferCount + 1);
    const int Upper = std::min(Active, std::max(0, Set->WindowRecordCount() - FBufferCount));
    // std::clamp needs its low bound not above the high one; the inner max keeps that true even if
    // the active index lies outside the window.
    FFirstRecord = std::clamp(FFirstRecord, Lower, std::max(Lower, Upper));
}

void TDataLink::DataEvent(TDataEvent Event, NativeInt Info) {
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) {
        return;
    }
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) {
            RecordChanged(reinterpret_cast<TField*>(Info));
        }
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        // Kept so that a scroll can report how far the range moved: from 3 to 4 gives 1, and 0
        // means that just the active row changed.
        const int Old = FFirstRecord;
        UpdateRange();
        if (Event == deDataSetChange) {
            DataSetChanged();
        } else if (Event == deDataSetScroll) {
            DataSetScrolled(FFirstRecord - Old);
        } else {
            LayoutChanged();
        }
        break;
    }
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(*reinterpret_cast<TField**>(Info));
        break;
    default:
        break;
    }
}

// --- TDetailDataLink ---

const TClassRef& TDetailDataLink::StaticClass() {
    // Names TDataLink's class reference as parent, so type checks by class reference see this
    // class as a TDataLink.
    static const TClassRef Ref = MakeClassRef<TDetailDataLink>(u"TDetailDataLink", &TDataLink::StaticClass());
    return Ref;
}

} // namespace kx
