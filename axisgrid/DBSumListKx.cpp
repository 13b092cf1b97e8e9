// DBSumListKx.cpp: the summary list producer's items, hooking and running totals.
#include "axisgrid/DBSumListKx.h"

#include "axisgrid/DBSumListKxInternal.h"

#include "gridbase/KxLibVCL.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kx {

using namespace sumlist;

// Tells the producer of the end of its dataset or master; a producer is no component itself.
// For an in-memory table it also hears the table's row events, for the changes of the whole view.
class TSumListFreeNotifierKx : public TComponent, public IMTEventReceiverKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TSumListFreeNotifierKx>(u"TSumListFreeNotifierKx", &TComponent::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Set by the producer's Create. Both handlers test it, so an event that comes while there is
    // no producer is dropped.
    TDBSumListProducer* Producer = nullptr;

    void HandleMemTableEvent(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) override {
        // Other row events are passed over, since the producer follows single records through the
        // dataset's own edit, post and delete events.
        if (Event == mtViewDataChangedKx && Producer) {
            Producer->DataSetViewChanged();
        }
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && Producer) {
            Producer->ComponentFreed(AComponent);
        }
    }
};

namespace {

// Puts Saved back where the event still holds Own; the saved copy is cleared either way.
void PutBack(TDataSetNotifyEvent& Event, const TDataSetNotifyEvent& Own, TDataSetNotifyEvent& Saved) {
    // If another handler was put over ours since the hooking, writing Saved back would throw that
    // one out.
    if (Event == Own) {
        Event = Saved;
    }
    Saved = nullptr;
}

void CallSaved(const TDataSetNotifyEvent& Saved, TDataSet* DataSet) {
    if (Saved) {
        Saved(DataSet);
    }
}

} // namespace

namespace sumlist {

// Divides to the nearest unit, with exact halves going to the even neighbour: 5 over 2 gives 2,
// while 7 over 2 gives 4. A count of zero or less gives 0 instead of a division by zero.
TExactSum AverageOf(TExactSum Sum, int Count) {
    if (Count <= 0) {
        return 0;
    }
    const TExactSum Quotient = Sum / Count;
    const TExactSum Remainder = Sum % Count;
    const TExactSum Twice = 2 * (Remainder < 0 ? -Remainder : Remainder);
    TExactSum Result = Quotient;
    if (Twice > Count || (Twice == Count && (Quotient % 2) != 0)) {
        // Division truncates toward zero, so the correction goes away from it. The sign comes from
        // Sum because the quotient may be 0: for -2 over 3 the quotient is 0, the remainder -2,
        // and the result -1.
        Result += Sum < 0 ? -1 : 1;
    }
    return Result;
}

} // namespace sumlist

// --- TDBSum ---

const TClassRef& TDBSum::StaticClass() {
    static const TClassRef Ref = TClassBuilder<TDBSum>(u"TDBSum", &TCollectionItem::StaticClass())
                                     .StrProp(u"FieldName", &TDBSum::FieldName, &TDBSum::SetFieldName)
                                     .EnumProp(u"GroupOperation", &TDBSum::GroupOperation, &TDBSum::SetGroupOperation,
                                               {u"goSum", u"goAvg", u"goCount"})
                                     .Build();
    return Ref;
}

void TDBSum::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TDBSum*>(Source);
    if (!Other) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The setters come before the results, as a changed setting can set off a recalculation that
    // would overwrite what was copied.
    SetGroupOperation(Other->FGroupOperation);
    SetFieldName(Other->FFieldName);
    FValue = Other->FValue;
    FSumValue = Other->FSumValue;
    FExactValue = Other->FExactValue;
    FValueOutside = Other->FValueOutside;
    FSumFits = Other->FSumFits;
    // An average's total means something just together with FNotNullRecordCount, which is not
    // copied either, so the two are left as a pair.
    if (FGroupOperation != goAvg) {
        FTotal = Other->FTotal;
    }
}

double TDBSum::SumAsDouble() const {
    // An average without non-null values divides by 1, which avoids a division by zero.
    const bool Average = FGroupOperation == goAvg && FNotNullRecordCount > 0;
    return FTotal.AsDouble(Average ? FNotNullRecordCount : 1);
}

void TDBSum::AddExact(const Variant& V, int Sign) {
    FTotal.Add(V, Sign);
}

// Adds or takes back what Capture or CaptureScaled stored for the record being edited. A value
// without an exact scaled form is tallied in Outside, since it has no amount to put into Sum.
void TDBSum::AddCaptured(int Sign) {
    if (FValueOutside) {
        FTotal.Outside += Sign;
    } else {
        FTotal.Sum += Sign * FExactValue;
    }
}

// Remembers what the current record contributes, so that a post can take it back. Null counts as 0
// and as inside. If the conversion fails, FValueOutside keeps FExactValue from being used.
void TDBSum::Capture(const Variant& V) {
    FExactValue = 0;
    FValueOutside = !IsNullValue(V) && !ExactScaled(V, FExactValue);
    Settle();
}

// For contributions known without reading a value, such as one counted row. The total is not
// touched, so no Settle is needed.
void TDBSum::CaptureScaled(Int64 Scaled) {
    FExactValue = Scaled;
    FValueOutside = false;
    FValue = Currency::FromScaled(Scaled);
}

void TDBSum::ResetTotals() {
    FSumValue = Currency();
    FValue = Currency();
    FSumValueAsSum = Currency();
    FNotNullRecordCount = 0;
    FTotal = {};
    FExactValue = 0;
    FValueOutside = false;
    FSumFits = true;
}

// Derives the published Currency values from the exact total. It has to run after each change of
// FTotal or FNotNullRecordCount, or the shown sum lags behind.
void TDBSum::Settle() {
    FValue =
        !FValueOutside && FitsInt64(FExactValue) ? Currency::FromScaled(static_cast<Int64>(FExactValue)) : Currency();
    const bool SumFits = FitsInt64(FTotal.Sum);
    TExactSum Total = FTotal.Sum;
    // An average also keeps its plain sum in FSumValueAsSum. The range is tested on the average
    // itself further down, so an average can fit even where its sum does not.
    if (FGroupOperation == goAvg) {
        FSumValueAsSum = SumFits ? Currency::FromScaled(static_cast<Int64>(FTotal.Sum)) : Currency();
        Total = AverageOf(FTotal.Sum, FNotNullRecordCount);
    }
    // One value in Outside is enough to make the sum unfit, however small Sum is. FSumFits tells
    // such a default FSumValue from a real result.
    FSumFits = FTotal.Outside == 0 && FitsInt64(Total);
    FSumValue = FSumFits ? Currency::FromScaled(static_cast<Int64>(Total)) : Currency();
}

void TDBSum::SetFieldName(const String& Value) {
    if (Value == FFieldName) {
        return;
    }
    FFieldName = Value;
    Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value) {
    if (Value == FGroupOperation) {
        return;
    }
    FGroupOperation = Value;
    Changed(false);
}

// --- TDBSumCollection ---

const TClassRef& TDBSumCollection::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBSumCollection>(u"TDBSumCollection", &TOwnedCollection::StaticClass());
    return Ref;
}

// Field names are compared without regard to case. The first match in collection order wins, and
// null means that there is none.
TDBSum* TDBSumCollection::GetSumByOpAndFName(TGroupOperation AGroupOperation, const String& AFieldName) const {
    for (int I = 0; I < Count(); ++I) {
        TDBSum* Item = Items(I);
        if (Item->GroupOperation() == AGroupOperation && AnsiSameText(Item->FieldName(), AFieldName)) {
            return Item;
        }
    }
    return nullptr;
}

void TDBSumCollection::Update(TCollectionItem* Item) {
    auto* Producer = dynamic_cast<TDBSumListProducer*>(GetOwner());
    if (!Producer) {
        return;
    }
    const TComponent* Owner = Producer->OwnerComponent();
    // While the owner loads, items arrive with their properties half set, and while it is being
    // destroyed the dataset may be going too, so neither is a time to count.
    if (Owner && (Owner->ComponentState().Contains(csLoading) || Owner->ComponentState().Contains(csDestroying))) {
        return;
    }
    // A change to one item recounts all of them; Item is not looked at.
    Producer->RecalcAll();
}

// --- TSLBookmarkListKx ---

const TClassRef& TSLBookmarkListKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSLBookmarkListKx>(u"TSLBookmarkListKx", &TBMListKx::StaticClass());
    return Ref;
}

void TSLBookmarkListKx::Create(TDBSumListProducer* AProducer) {
    TBMListKx::Create();
    FSumListProducer = AProducer;
}

// Asks the producer each time instead of keeping a pointer, so the list follows a change of
// dataset by itself.
TDataSet* TSLBookmarkListKx::LinkedDataSet() const {
    return FSumListProducer ? FSumListProducer->DataSet() : nullptr;
}

// --- TDBSumListProducer: life and settings ---

const TClassRef& TDBSumListProducer::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBSumListProducer>(u"TDBSumListProducer", &TPersistent::StaticClass());
    return Ref;
}

TDBSumListProducer::TDBSumListProducer() = default;
TDBSumListProducer::~TDBSumListProducer() = default;

void TDBSumListProducer::Create(TComponent* AOwner) {
    TPersistent::Create();
    FDesignTimeWork = false;
    FOwner = AOwner;
    FSumCollection.reset(New<TDBSumCollection>(this, TDBSum::StaticClass()));
    FActive = true;
    FVirtualRecList.reset(New<TSLBookmarkListKx>(this));
    // The notifier has no owner component and lives as long as FFreeNotifier holds it.
    auto* Notifier = New<TSumListFreeNotifierKx>(nullptr);
    Notifier->Producer = this;
    FFreeNotifier.reset(Notifier);
}

void TDBSumListProducer::Destroy() {
    // Unhooks without clearing the sums, since the collection that holds them is freed just below.
    Deactivate(false);
    // Unlinks from the dataset and the master before the lists go.
    FFreeNotifier.reset();
    FVirtualRecList.reset();
    FSumCollection.reset();
    TPersistent::Destroy();
}

void TDBSumListProducer::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TDBSumListProducer*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    SetActive(Other->FActive);
    SetDataSet(Other->FDataSet);
    SetExternalRecalc(Other->FExternalRecalc);
    FSumCollection->Assign(Other->FSumCollection.get());
    SumListChanged = Other->SumListChanged;
    SetVirtualRecords(Other->FVirtualRecords);
    // These two events are copied last, so whatever the setters above set off still meets the
    // handlers this producer had before.
    OnAfterRecalcAll = Other->OnAfterRecalcAll;
    OnRecalcAll = Other->OnRecalcAll;
}

TPersistent* TDBSumListProducer::GetOwner() const {
    return FOwner;
}

bool TDBSumListProducer::Loading() const {
    return FOwner && FOwner->ComponentState().Contains(csLoading);
}

// A form being designed keeps its dataset free of hooks unless FDesignTimeWork asks for them.
bool TDBSumListProducer::DesignBlocked() const {
    return FOwner && FOwner->ComponentState().Contains(csDesigning) && !FDesignTimeWork;
}

void TDBSumListProducer::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    if (Value) {
        Activate(true);
    } else {
        Deactivate(true);
    }
}

void TDBSumListProducer::SetExternalRecalc(bool Value) {
    if (Value == FExternalRecalc) {
        return;
    }
    FExternalRecalc = Value;
    RecalcAll();
}

void TDBSumListProducer::SetVirtualRecords(bool Value) {
    if (Value == FVirtualRecords) {
        return;
    }
    FVirtualRecords = Value;
    // The event handlers keep the bookmark list up just while virtual records are on, so switching
    // them on calls for a new full pass. Switching them off needs none.
    if (Value) {
        RecalcAll();
    }
}

void TDBSumListProducer::SetSumCollection(const TDBSumCollection* Value) {
    FSumCollection->Assign(Value);
}

void TDBSumListProducer::Activate(bool ARecalcAll) {
    // Set even when loading or design time ends the call here, so ActivateIfAssigned can later
    // finish the activation from the flag.
    FActive = true;
    if (Loading() || DesignBlocked()) {
        return;
    }
    SetDataSetEvents();
    if (ARecalcAll) {
        RecalcAll();
    }
}

void TDBSumListProducer::Deactivate(bool AClearSumValues) {
    FActive = false;
    if (Loading() || DesignBlocked()) {
        return;
    }
    RestoreDataSetEvents();
    // During a change of dataset the clearing is left out, because SetDataSet recounts or clears
    // by itself once the new dataset is in place.
    if (AClearSumValues && !FDataSetChanging) {
        ClearSumValues();
    }
}

// Completes an activation that was put off: a dataset given while loading was stored without hooks
// or totals.
void TDBSumListProducer::ActivateIfAssigned() {
    if (FDataSet && FActive) {
        Activate(true);
    }
}

void TDBSumListProducer::SetDataSet(TDataSet* Value) {
    // Assigning the present dataset again while it is being destroyed means letting go of it, so
    // this case must come before the test for an unchanged value.
    if (Value == FDataSet && Value && Value->ComponentState().Contains(csDestroying)) {
        RestoreDataSetEvents();
        FDataSet->RemoveFreeNotification(FFreeNotifier.get());
        FDataSet = nullptr;
        return;
    }
    if (Value == FDataSet) {
        return;
    }
    auto Store = [this, Value] {
        if (FDataSet && FDataSet != FMasterDataset) {
            FDataSet->RemoveFreeNotification(FFreeNotifier.get());
        }
        FDataSet = Value;
        if (FDataSet) {
            FDataSet->FreeNotification(FFreeNotifier.get());
        }
    };
    // Just the pointer and its free notification change here; hooking and counting wait for
    // ActivateIfAssigned.
    if (Loading() || DesignBlocked()) {
        Store();
        return;
    }
    // Deactivate lowers FActive, so the state has to be remembered to know whether the new dataset
    // is to be hooked.
    const bool WasActive = FActive;
    {
        FDataSetChanging = true;
        TScopeExit Settle([this] { FDataSetChanging = false; });
        Deactivate(true);
        Store();
    }
    if (WasActive) {
        Activate(true);
    } else {
        // Deactivate skipped its clearing above, so without this an inactive producer would go on
        // showing the sums of the previous dataset.
        ClearSumValues();
    }
}

void TDBSumListProducer::ComponentFreed(TComponent* AComponent) {
    // The object is on its way out: nothing is written back into it.
    if (AComponent == FMasterDataset) {
        FMasterDataset = nullptr;
        FMasterPropInfo = nullptr;
        OldMasterAfterScroll = nullptr;
    }
    if (AComponent != FDataSet) {
        return;
    }
    ForgetMaster();
    FDataSet = nullptr;
    // Lets the next dataset be hooked. With the flag still up, SetDataSetEvents would return
    // without doing anything.
    FEventsOverloaded = false;
    OldAfterCancel = nullptr;
    OldAfterClose = nullptr;
    OldAfterEdit = nullptr;
    OldAfterInsert = nullptr;
    OldAfterOpen = nullptr;
    OldAfterPost = nullptr;
    OldAfterScroll = nullptr;
    OldBeforeDelete = nullptr;
    Changing = false;
    FTryedInsert = false;
    FVirtualRecList->Clear();
}

// --- Hooking ---

void TDBSumListProducer::SetDataSetEvents() {
    // Hooking twice would save our own handlers as the old ones, and CallSaved would then call
    // them without end.
    if (!FDataSet || FEventsOverloaded) {
        return;
    }
    // The master is found through the MasterSource property by name, so the producer needs no
    // knowledge of the dataset's class.
    FMasterPropInfo = GetPropInfo(FDataSet, u"MasterSource");
    FMasterDataset = DataSetOfSourceProperty(FDataSet, FMasterPropInfo);
    // A dataset that is its own master is followed as the dataset alone; otherwise its AfterScroll
    // would be hooked twice.
    if (FMasterDataset == FDataSet) {
        FMasterDataset = nullptr;
    }
    OldAfterEdit = FDataSet->AfterEdit;
    OldAfterInsert = FDataSet->AfterInsert;
    OldAfterOpen = FDataSet->AfterOpen;
    OldAfterPost = FDataSet->AfterPost;
    OldAfterScroll = FDataSet->AfterScroll;
    OldBeforeDelete = FDataSet->BeforeDelete;
    OldAfterClose = FDataSet->AfterClose;
    OldAfterCancel = FDataSet->AfterCancel;
    FDataSet->AfterEdit = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterEdit);
    FDataSet->AfterInsert = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterInsert);
    FDataSet->AfterOpen = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterOpen);
    FDataSet->AfterPost = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterPost);
    FDataSet->AfterScroll = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterScroll);
    FDataSet->BeforeDelete = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetBeforeDelete);
    FDataSet->AfterClose = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterClose);
    FDataSet->AfterCancel = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterCancel);
    if (FMasterDataset) {
        FMasterDataset->FreeNotification(FFreeNotifier.get());
        OldMasterAfterScroll = FMasterDataset->AfterScroll;
        FMasterDataset->AfterScroll = TDataSetNotifyEvent(this, &TDBSumListProducer::MasterDataSetAfterScroll);
    }
    // An in-memory table can change its whole view without one of the events above, so the
    // notifier also registers for the table's own events.
    if (auto* MemTable = dynamic_cast<IMemTableKx*>(FDataSet)) {
        MemTable->AddEventReceiver(FFreeNotifier.get());
    }
    FEventsOverloaded = true;
}

void TDBSumListProducer::RestoreDataSetEvents() {
    if (!FDataSet || !FEventsOverloaded) {
        return;
    }
    using P = TDBSumListProducer;
    PutBack(FDataSet->AfterEdit, TDataSetNotifyEvent(this, &P::DataSetAfterEdit), OldAfterEdit);
    PutBack(FDataSet->AfterInsert, TDataSetNotifyEvent(this, &P::DataSetAfterInsert), OldAfterInsert);
    PutBack(FDataSet->AfterOpen, TDataSetNotifyEvent(this, &P::DataSetAfterOpen), OldAfterOpen);
    PutBack(FDataSet->AfterPost, TDataSetNotifyEvent(this, &P::DataSetAfterPost), OldAfterPost);
    PutBack(FDataSet->AfterScroll, TDataSetNotifyEvent(this, &P::DataSetAfterScroll), OldAfterScroll);
    PutBack(FDataSet->BeforeDelete, TDataSetNotifyEvent(this, &P::DataSetBeforeDelete), OldBeforeDelete);
    PutBack(FDataSet->AfterClose, TDataSetNotifyEvent(this, &P::DataSetAfterClose), OldAfterClose);
    PutBack(FDataSet->AfterCancel, TDataSetNotifyEvent(this, &P::DataSetAfterCancel), OldAfterCancel);
    // Must come before ForgetMaster, which drops both the master and its saved handler.
    if (FMasterDataset) {
        PutBack(FMasterDataset->AfterScroll, TDataSetNotifyEvent(this, &P::MasterDataSetAfterScroll),
                OldMasterAfterScroll);
    }
    ForgetMaster();
    if (auto* MemTable = dynamic_cast<IMemTableKx*>(FDataSet)) {
        // Unregistering drops the free notification both ways; the producer still needs its own.
        MemTable->RemoveEventReceiver(FFreeNotifier.get());
        FDataSet->FreeNotification(FFreeNotifier.get());
    }
    FEventsOverloaded = false;
    // A recalculation still waiting for a post belongs to the dataset being released and must not
    // carry over to the next one.
    FRecalcPending = false;
    FVirtualRecList->Clear();
}

void TDBSumListProducer::ForgetMaster() {
    // If master and dataset were the same object, removing the notification here would also cut
    // the one the dataset needs.
    if (FMasterDataset && FMasterDataset != FDataSet) {
        FMasterDataset->RemoveFreeNotification(FFreeNotifier.get());
    }
    FMasterDataset = nullptr;
    FMasterPropInfo = nullptr;
    OldMasterAfterScroll = nullptr;
}

// --- The dataset's events ---

void TDBSumListProducer::DataSetAfterEdit(TDataSet* DataSet) {
    // Stores each item's old contribution. The totals stay as they are until the post, which
    // subtracts what was captured here and adds the new value.
    if (FActive) {
        for (int I = 0; I < FSumCollection->Count(); ++I) {
            TDBSum& Item = *FSumCollection->Items(I);
            if (!Item.TakesPart()) {
                continue;
            }
            TField* Field = Item.FFieldName.empty() ? nullptr : FDataSet->FieldByName(Item.FFieldName);
            // A count item contributes one or nothing. Without a field name it counts rows, with
            // one just the rows where that field is not null.
            if (Item.FGroupOperation == goCount) {
                Item.CaptureScaled(!Field || !Field->IsNull() ? CurrencyOne : 0);
                continue;
            }
            const Variant V = ReadValue(Item, Field);
            Item.Capture(V);
            // The raw value is kept beside the amount, because a null and a 0 add the same to a
            // sum but differ for an average's count.
            Item.FVarValue = V;
        }
        // Together with FPostInserts this lets PostedRecordInView tell whether the record is still
        // in the view after the post.
        FCountBeforePost = FDataSet->RecordCount();
        FPostInserts = false;
    }
    CallSaved(OldAfterEdit, DataSet);
}

void TDBSumListProducer::DataSetAfterInsert(TDataSet* DataSet) {
    if (FActive) {
        for (int I = 0; I < FSumCollection->Count(); ++I) {
            TDBSum& Item = *FSumCollection->Items(I);
            if (!Item.TakesPart()) {
                continue;
            }
            // A new record has contributed nothing so far. Null in FVarValue makes ApplyPost raise
            // the average's count if a value is posted.
            if (Item.FGroupOperation != goCount) {
                Item.CaptureScaled(0);
                Item.FVarValue = Null();
                continue;
            }
            const bool Counted = !Item.FFieldName.empty() && !FDataSet->FieldByName(Item.FFieldName)->IsNull();
            Item.CaptureScaled(Counted ? CurrencyOne : 0);
        }
        FCountBeforePost = FDataSet->RecordCount();
        FPostInserts = true;
        if (!FDataSet->IsSequenced() && FVirtualRecords) {
            const TBookmark Bookmark = FDataSet->GetBookmark();
            // Without a bookmark the new record has no place in the list yet. FTryedInsert leaves
            // it to PlacePostedRecord after the post.
            if (Bookmark.empty()) {
                FTryedInsert = true;
            } else {
                FVirtualRecList->AppendItem(Bookmark);
            }
        }
    }
    CallSaved(OldAfterInsert, DataSet);
}

void TDBSumListProducer::DataSetAfterOpen(TDataSet* DataSet) {
    if (FActive) {
        // The totals are ready before the saved handler runs, so it can already read them.
        RecalcAll();
    }
    CallSaved(OldAfterOpen, DataSet);
}

void TDBSumListProducer::DataSetAfterPost(TDataSet* DataSet) {
    // A full recount replaces the step for this one record; doing both would count the post twice.
    // The flag is lowered first so that one request leads to one recount.
    if (FActive && FRecalcPending) {
        FRecalcPending = false;
        FTryedInsert = false;
        RecalcAll();
    } else if (FActive) {
        // The cursor stands on the posted record only while it is in the view.
        const bool InView = PostedRecordInView();
        for (int I = 0; I < FSumCollection->Count(); ++I) {
            TDBSum& Item = *FSumCollection->Items(I);
            if (!Item.TakesPart()) {
                continue;
            }
            if (!InView) {
                ApplyLeave(Item);
                continue;
            }
            TField* Field = Item.FFieldName.empty() ? nullptr : FDataSet->FieldByName(Item.FFieldName);
            ApplyPost(Item, ReadValue(Item, Field));
        }
        if (InView && !FDataSet->IsSequenced() && FVirtualRecords && FTryedInsert) {
            PlacePostedRecord();
        }
        FTryedInsert = false;
        NotifySumListChanged();
    }
    CallSaved(OldAfterPost, DataSet);
}

// A post can take its record out of the view (a filter, a detail's key no longer the master's);
// the cursor then stands on another record. The count tells: an edited record that left takes a
// row with it, an inserted one that never came adds none. A dataset that does not count its
// records keeps the cursor on what it posted.
bool TDBSumListProducer::PostedRecordInView() {
    // A negative count stands for a dataset that does not count its records.
    if (FCountBeforePost < 0) {
        return true;
    }
    const int Count = FDataSet->RecordCount();
    // With 5 rows before, an edit that ends with 4 has lost its record, while 5 means that it
    // stayed. An insert has to reach 6 to be in the view.
    return FPostInserts ? Count > FCountBeforePost : Count >= FCountBeforePost;
}

// The posted record left the view: its old contribution goes, and nothing comes in its place.
void TDBSumListProducer::ApplyLeave(TDBSum& Item) {
    // A null value was not in the count, so its leaving does not lower it. An insert that never
    // came into the view has Null here and changes nothing.
    if (Item.FGroupOperation == goAvg && !IsNullValue(Item.FVarValue)) {
        --Item.FNotNullRecordCount;
    }
    Item.AddCaptured(-1);
    Item.Settle();
}

// The table's whole view changed (emptied, reloaded, filtered by its extra filters): no single
// record's contribution tells what, so everything is counted again; during a post, at its end.
void TDBSumListProducer::DataSetViewChanged() {
    // Changes reported while Changing is set are passed over, as are those of a closed dataset.
    if (!FActive || Changing || !FDataSet || !FDataSet->Active()) {
        return;
    }
    // With a record still being edited the recount is put off. DataSetAfterPost or
    // DataSetAfterCancel carries it out.
    if (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert) {
        FRecalcPending = true;
        return;
    }
    RecalcAll();
}

// Replaces the captured contribution by the posted one. With a total of 100, a record edited from
// 30 to 45 goes through 70 to 115.
void TDBSumListProducer::ApplyPost(TDBSum& Item, const Variant& V) {
    const bool VNull = IsNullValue(V);
    Item.AddCaptured(-1);
    switch (Item.FGroupOperation) {
    case goAvg:
        // The count of an average moves when the null state changes: null to a value adds one, a
        // value to null takes one off. With 10, 20 and a null, posting 30 over the null raises the
        // count from 2 to 3 and the sum from 30 to 60, so the average becomes 20.
        if (VNull != IsNullValue(Item.FVarValue)) {
            Item.FNotNullRecordCount += VNull ? -1 : 1;
        }
        [[fallthrough]];
    case goSum:
        if (!VNull) {
            Item.AddExact(V, 1);
        }
        break;
    case goCount:
        // The old unit, if there was one, was taken off above, so a counted record that stays
        // counted nets out to no change.
        if (Item.FFieldName.empty() || !VNull) {
            Item.FTotal.Sum += CurrencyOne;
        }
        break;
    }
    Item.Settle();
}

// Inserts the posted record's bookmark before the first entry that follows it.
void TDBSumListProducer::PlacePostedRecord() {
    const TBookmark Current = FDataSet->GetBookmark();
    TBMListKx& List = *FVirtualRecList;
    // FOldRecNo is a guess at the place that shortens the walk. Outside the list, the search
    // starts at the first entry.
    int Index = FOldRecNo < 0 || FOldRecNo >= List.Count() ? 0 : FOldRecNo;
    // An empty list has no entry to compare with, and the bookmark simply goes in at 0.
    if (List.Count() > 0) {
        const int Order = CompareDataSetBookmarks(*FDataSet, List.GetItem(Index), Current);
        if (Order > 0) {
            while (Index > 0 && CompareDataSetBookmarks(*FDataSet, List.GetItem(Index - 1), Current) > 0) {
                --Index;
            }
        } else if (Order < 0) {
            // With entries for records 1, 3 and 7, posting record 5 from a start at Index 1 passes
            // 3 and stops at 7, so the bookmark goes in at 2.
            while (Index < List.Count() && CompareDataSetBookmarks(*FDataSet, List.GetItem(Index), Current) < 0) {
                ++Index;
            }
        }
    }
    List.InsertItem(Index, Current);
    FTryedInsert = false;
}

void TDBSumListProducer::DataSetBeforeDelete(TDataSet* DataSet) {
    // The saved handler runs first because it may stop the delete by raising, and the totals must
    // then still include the record.
    CallSaved(OldBeforeDelete, DataSet);
    if (!FActive) {
        return;
    }
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        TDBSum& Item = *FSumCollection->Items(I);
        if (!Item.TakesPart()) {
            continue;
        }
        // The value has to be read now, while the record is still there to be read.
        TField* Field = Item.FFieldName.empty() ? nullptr : FDataSet->FieldByName(Item.FFieldName);
        ApplyDelete(Item, ReadValue(Item, Field));
    }
    if (!FDataSet->IsSequenced() && FVirtualRecords) {
        const int Index = VirtualRecordIndex(FDataSet->GetBookmark());
        if (Index >= 0) {
            FVirtualRecList->DeleteItem(Index);
        }
    }
    NotifySumListChanged();
}

// The counterpart of ApplyPost for a removed record. It subtracts the value just read, not a
// captured one, as a delete has no edit before it. Null values were not in the total and are left
// out here too.
void TDBSumListProducer::ApplyDelete(TDBSum& Item, const Variant& V) {
    const bool VNull = IsNullValue(V);
    switch (Item.FGroupOperation) {
    case goAvg:
        if (!VNull) {
            --Item.FNotNullRecordCount;
        }
        [[fallthrough]];
    case goSum:
        if (!VNull) {
            Item.AddExact(V, -1);
        }
        break;
    case goCount:
        if (Item.FFieldName.empty() || !VNull) {
            Item.FTotal.Sum -= CurrencyOne;
        }
        break;
    }
    Item.Settle();
}

void TDBSumListProducer::DataSetAfterClose(TDataSet* DataSet) {
    if (FActive) {
        ClearSumValues();
        NotifySumListChanged();
        Changing = false;
    }
    // The bookmarks stood for records of the dataset as it was open. They go even when the
    // producer is inactive.
    FVirtualRecList->Clear();
    CallSaved(OldAfterClose, DataSet);
}

void TDBSumListProducer::DataSetAfterScroll(TDataSet* DataSet) {
    CallSaved(OldAfterScroll, DataSet);
    // A new filter is noticed at the next scroll, there being no hook for the filter itself. The
    // Changing test keeps scrolling done meanwhile from starting another recalculation.
    if (FActive && !Changing && FilterChanged()) {
        RecalcAll();
    }
}

void TDBSumListProducer::DataSetAfterCancel(TDataSet* DataSet) {
    CallSaved(OldAfterCancel, DataSet);
    // The totals need no undoing, since the capture at the start of the edit left them alone. What
    // is dropped is the pending placing of an inserted record.
    FTryedInsert = false;
    if (FActive && FRecalcPending) {
        FRecalcPending = false;
        RecalcAll();
    }
}

void TDBSumListProducer::MasterDataSetAfterScroll(TDataSet* DataSet) {
    CallSaved(OldMasterAfterScroll, DataSet);
    // A new master record usually brings another set of detail rows, so the sums are counted
    // afresh.
    if (FActive && !Changing) {
        RecalcAll();
    }
}

Variant TDBSumListProducer::ReadValue(TDBSum& Item, TField* Field) {
    if (!Field) {
        return Null();
    }
    Variant V = Field->Value();
    // The handler gets V by reference, and what it leaves there is what the sums use.
    if (OnGetFieldData) {
        bool Handled = false;
        OnGetFieldData(Field, V, Handled);
    }
    return V;
}

bool TDBSumListProducer::FilterChanged() const {
    if (!FDataSet) {
        return false;
    }
    // The filter text matters just while filtering is on: a new text with the filter off does not
    // change the rows. Switching the filter on or off counts as a change whatever the text.
    return (FDataSet->Filtered() && FDataSet->Filter() != Filter) || FDataSet->Filtered() != Filtered;
}

// Records the state that FilterChanged compares against. It belongs with a recount, since saving
// it without one would hide a change of filter.
void TDBSumListProducer::SaveFilterState() {
    if (FDataSet) {
        Filtered = FDataSet->Filtered();
        Filter = FDataSet->Filter();
    }
}

} // namespace kx
