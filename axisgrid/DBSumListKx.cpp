// DBSumListKx.cpp: the summary list producer's items, hooking and running totals.
#include "axisgrid/DBSumListKx.h"

#include "gridbase/KxLibVCL.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace kx {

// Tells the producer of the end of its dataset or master; a producer is no component itself.
class TSumListFreeNotifierKx : public TComponent {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TSumListFreeNotifierKx>(u"TSumListFreeNotifierKx", &TComponent::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBSumListProducer* Producer = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && Producer) {
            Producer->ComponentFreed(AComponent);
        }
    }
};

namespace {

constexpr Int64 CurrencyOne = 10000;

Currency AddCurrency(Currency A, Currency B) {
    return Currency::FromScaled(A.Scaled + B.Scaled);
}

Currency SubCurrency(Currency A, Currency B) {
    return Currency::FromScaled(A.Scaled - B.Scaled);
}

// Sum / Count to the nearest currency unit, ties to even as the platform's float conversion.
Currency AverageOf(Currency Sum, int Count) {
    if (Count <= 0) {
        return Currency();
    }
    const Int64 Quotient = Sum.Scaled / Count;
    const Int64 Remainder = Sum.Scaled % Count;
    const Int64 Twice = 2 * (Remainder < 0 ? -Remainder : Remainder);
    Int64 Result = Quotient;
    if (Twice > Count || (Twice == Count && (Quotient % 2) != 0)) {
        Result += Sum.Scaled < 0 ? -1 : 1;
    }
    return Currency::FromScaled(Result);
}

Currency CurrencyOrZero(const Variant& V) {
    return V.IsNull() || V.IsEmpty() ? Currency() : V.AsCurrency();
}

bool IsNullValue(const Variant& V) {
    return V.IsNull() || V.IsEmpty();
}

// Puts Saved back where the event still holds Own; the saved copy is cleared either way.
void PutBack(TDataSetNotifyEvent& Event, const TDataSetNotifyEvent& Own, TDataSetNotifyEvent& Saved) {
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

// The table's aggregate functions a total needs.
TAggrFunctionsKx FunctionsOf(TGroupOperation Operation) {
    switch (Operation) {
    case goSum:
        return {agfSumKx};
    case goAvg:
        return {agfSumKx, agfCountKx, agfAvg};
    default:
        return {agfCountKx};
    }
}

struct TFieldAggregates {
    String FieldName;
    TAggrFunctionsKx Functions;
    TAggrResultArr Results;
};

// The index of FieldName's entry in Fields, made when missing, with Functions added to it.
size_t AggregatesFor(std::vector<TFieldAggregates>& Fields, const String& FieldName, TAggrFunctionsKx Functions) {
    for (size_t I = 0; I < Fields.size(); ++I) {
        if (AnsiSameText(Fields[I].FieldName, FieldName)) {
            Fields[I].Functions = Fields[I].Functions | Functions;
            return I;
        }
    }
    Fields.push_back({FieldName, Functions, {}});
    return Fields.size() - 1;
}

} // namespace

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
    SetGroupOperation(Other->FGroupOperation);
    SetFieldName(Other->FFieldName);
    FValue = Other->FValue;
    FSumValue = Other->FSumValue;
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
    if (Owner && (Owner->ComponentState().Contains(csLoading) || Owner->ComponentState().Contains(csDestroying))) {
        return;
    }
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
    auto* Notifier = New<TSumListFreeNotifierKx>(nullptr);
    Notifier->Producer = this;
    FFreeNotifier.reset(Notifier);
}

void TDBSumListProducer::Destroy() {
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
    OnAfterRecalcAll = Other->OnAfterRecalcAll;
    OnRecalcAll = Other->OnRecalcAll;
}

TPersistent* TDBSumListProducer::GetOwner() const {
    return FOwner;
}

bool TDBSumListProducer::Loading() const {
    return FOwner && FOwner->ComponentState().Contains(csLoading);
}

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
    if (Value) {
        RecalcAll();
    }
}

void TDBSumListProducer::SetSumCollection(const TDBSumCollection* Value) {
    FSumCollection->Assign(Value);
}

void TDBSumListProducer::Activate(bool ARecalcAll) {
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
    if (AClearSumValues && !FDataSetChanging) {
        ClearSumValues();
    }
}

void TDBSumListProducer::ActivateIfAssigned() {
    if (FDataSet && FActive) {
        Activate(true);
    }
}

void TDBSumListProducer::SetDataSet(TDataSet* Value) {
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
    if (Loading() || DesignBlocked()) {
        Store();
        return;
    }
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
    if (!FDataSet || FEventsOverloaded) {
        return;
    }
    FMasterPropInfo = GetPropInfo(FDataSet, u"MasterSource");
    FMasterDataset = DataSetOfSourceProperty(FDataSet, FMasterPropInfo);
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
    if (FMasterDataset) {
        PutBack(FMasterDataset->AfterScroll, TDataSetNotifyEvent(this, &P::MasterDataSetAfterScroll),
                OldMasterAfterScroll);
    }
    ForgetMaster();
    FEventsOverloaded = false;
    FVirtualRecList->Clear();
}

void TDBSumListProducer::ForgetMaster() {
    if (FMasterDataset && FMasterDataset != FDataSet) {
        FMasterDataset->RemoveFreeNotification(FFreeNotifier.get());
    }
    FMasterDataset = nullptr;
    FMasterPropInfo = nullptr;
    OldMasterAfterScroll = nullptr;
}

// --- The dataset's events ---

void TDBSumListProducer::DataSetAfterEdit(TDataSet* DataSet) {
    if (FActive) {
        for (int I = 0; I < FSumCollection->Count(); ++I) {
            TDBSum& Item = *FSumCollection->Items(I);
            if (!Item.TakesPart()) {
                continue;
            }
            TField* Field = Item.FFieldName.empty() ? nullptr : FDataSet->FieldByName(Item.FFieldName);
            if (Item.FGroupOperation == goCount) {
                Item.FValue = Currency::FromScaled(!Field || !Field->IsNull() ? CurrencyOne : 0);
                continue;
            }
            const Variant V = ReadValue(Item, Field);
            Item.FValue = CurrencyOrZero(V);
            Item.FVarValue = V;
        }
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
            if (Item.FGroupOperation != goCount) {
                Item.FValue = Currency();
                Item.FVarValue = Null();
                continue;
            }
            const bool Counted = !Item.FFieldName.empty() && !FDataSet->FieldByName(Item.FFieldName)->IsNull();
            Item.FValue = Currency::FromScaled(Counted ? CurrencyOne : 0);
        }
        if (!FDataSet->IsSequenced() && FVirtualRecords) {
            const TBookmark Bookmark = FDataSet->GetBookmark();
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
        RecalcAll();
    }
    CallSaved(OldAfterOpen, DataSet);
}

void TDBSumListProducer::DataSetAfterPost(TDataSet* DataSet) {
    if (FActive) {
        for (int I = 0; I < FSumCollection->Count(); ++I) {
            TDBSum& Item = *FSumCollection->Items(I);
            if (!Item.TakesPart()) {
                continue;
            }
            TField* Field = Item.FFieldName.empty() ? nullptr : FDataSet->FieldByName(Item.FFieldName);
            ApplyPost(Item, ReadValue(Item, Field));
        }
        if (!FDataSet->IsSequenced() && FVirtualRecords && FTryedInsert) {
            PlacePostedRecord();
        }
        NotifySumListChanged();
    }
    CallSaved(OldAfterPost, DataSet);
}

void TDBSumListProducer::ApplyPost(TDBSum& Item, const Variant& V) {
    const bool VNull = IsNullValue(V);
    switch (Item.FGroupOperation) {
    case goSum:
        Item.FSumValue = SubCurrency(Item.FSumValue, Item.FValue);
        if (!VNull) {
            Item.FSumValue = AddCurrency(Item.FSumValue, V.AsCurrency());
        }
        break;
    case goAvg:
        if (!VNull) {
            if (IsNullValue(Item.FVarValue)) {
                ++Item.FNotNullRecordCount;
            }
            Item.FSumValueAsSum = AddCurrency(SubCurrency(Item.FSumValueAsSum, Item.FValue), V.AsCurrency());
        } else {
            if (!IsNullValue(Item.FVarValue)) {
                --Item.FNotNullRecordCount;
            }
            Item.FSumValueAsSum = SubCurrency(Item.FSumValueAsSum, Item.FValue);
        }
        Item.FSumValue = AverageOf(Item.FSumValueAsSum, Item.FNotNullRecordCount);
        break;
    case goCount: {
        const bool Counts = Item.FFieldName.empty() || !VNull;
        Item.FSumValue = SubCurrency(Item.FSumValue, Item.FValue);
        if (Counts) {
            Item.FSumValue = AddCurrency(Item.FSumValue, Currency::FromScaled(CurrencyOne));
        }
        break;
    }
    }
}

// Inserts the posted record's bookmark before the first entry that follows it.
void TDBSumListProducer::PlacePostedRecord() {
    const TBookmark Current = FDataSet->GetBookmark();
    TBMListKx& List = *FVirtualRecList;
    int Index = FOldRecNo < 0 || FOldRecNo >= List.Count() ? 0 : FOldRecNo;
    if (List.Count() > 0) {
        const int Order = CompareDataSetBookmarks(*FDataSet, List.GetItem(Index), Current);
        if (Order > 0) {
            while (Index > 0 && CompareDataSetBookmarks(*FDataSet, List.GetItem(Index - 1), Current) > 0) {
                --Index;
            }
        } else if (Order < 0) {
            while (Index < List.Count() && CompareDataSetBookmarks(*FDataSet, List.GetItem(Index), Current) < 0) {
                ++Index;
            }
        }
    }
    List.InsertItem(Index, Current);
    FTryedInsert = false;
}

void TDBSumListProducer::DataSetBeforeDelete(TDataSet* DataSet) {
    CallSaved(OldBeforeDelete, DataSet);
    if (!FActive) {
        return;
    }
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        TDBSum& Item = *FSumCollection->Items(I);
        if (!Item.TakesPart()) {
            continue;
        }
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

void TDBSumListProducer::ApplyDelete(TDBSum& Item, const Variant& V) {
    const bool VNull = IsNullValue(V);
    switch (Item.FGroupOperation) {
    case goSum:
        if (!VNull) {
            Item.FSumValue = SubCurrency(Item.FSumValue, V.AsCurrency());
        }
        break;
    case goAvg:
        if (!VNull) {
            --Item.FNotNullRecordCount;
            Item.FSumValueAsSum = SubCurrency(Item.FSumValueAsSum, V.AsCurrency());
        }
        Item.FSumValue = AverageOf(Item.FSumValueAsSum, Item.FNotNullRecordCount);
        break;
    case goCount:
        if (Item.FFieldName.empty() || !VNull) {
            Item.FSumValue = SubCurrency(Item.FSumValue, Currency::FromScaled(CurrencyOne));
        }
        break;
    }
}

void TDBSumListProducer::DataSetAfterClose(TDataSet* DataSet) {
    if (FActive) {
        ClearSumValues();
        NotifySumListChanged();
        Changing = false;
    }
    FVirtualRecList->Clear();
    CallSaved(OldAfterClose, DataSet);
}

void TDBSumListProducer::DataSetAfterScroll(TDataSet* DataSet) {
    CallSaved(OldAfterScroll, DataSet);
    if (FActive && !Changing && FilterChanged()) {
        RecalcAll();
    }
}

void TDBSumListProducer::DataSetAfterCancel(TDataSet* DataSet) {
    CallSaved(OldAfterCancel, DataSet);
    FTryedInsert = false;
}

void TDBSumListProducer::MasterDataSetAfterScroll(TDataSet* DataSet) {
    CallSaved(OldMasterAfterScroll, DataSet);
    if (FActive && !Changing) {
        RecalcAll();
    }
}

Variant TDBSumListProducer::ReadValue(TDBSum& Item, TField* Field) {
    if (!Field) {
        return Null();
    }
    Variant V = Field->Value();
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
    return (FDataSet->Filtered() && FDataSet->Filter() != Filter) || FDataSet->Filtered() != Filtered;
}

void TDBSumListProducer::SaveFilterState() {
    if (FDataSet) {
        Filtered = FDataSet->Filtered();
        Filter = FDataSet->Filter();
    }
}

// --- Full recalculation ---

bool TDBSumListProducer::MemTablePathAllowed() {
    if (Loading() || !FActive || !FDataSet || !FDataSet->Active()) {
        return false;
    }
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        const TField* Field = FDataSet->FindField(FSumCollection->Items(I)->FFieldName);
        if (Field && Field->FieldKind() == TFieldKind::fkCalculated) {
            return false;
        }
    }
    return dynamic_cast<IMemTableKx*>(FDataSet) != nullptr;
}

void TDBSumListProducer::RecalcAll() {
    if (MemTablePathAllowed()) {
        RecalcAllForIntMemTable();
        SaveFilterState();
        return;
    }
    if (DesignBlocked() || Loading() || !FActive || !FDataSet || !FDataSet->Active() || !FEventsOverloaded) {
        return;
    }
    TScopeExit Settle([this] {
        SaveFilterState();
        Changing = false;
        NotifySumListChanged();
    });
    ClearSumValues();
    FOldRecNo = -1;
    if (OnRecalcAll) {
        OnRecalcAll(this);
    }
    if (FExternalRecalc) {
        return;
    }
    bool AnyTakesPart = false;
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        AnyTakesPart = AnyTakesPart || FSumCollection->Items(I)->TakesPart();
    }
    if (AnyTakesPart || UsesVirtualRecords()) {
        WalkRecords(dynamic_cast<IMemTableKx*>(FDataSet));
    }
    if (OnAfterRecalcAll) {
        OnAfterRecalcAll(this);
    }
}

bool TDBSumListProducer::UsesVirtualRecords() {
    return FVirtualRecords && !FDataSet->IsSequenced();
}

bool TDBSumListProducer::KeepsPositionBookmark() {
    return FDataSet && (dynamic_cast<IMemTableKx*>(FDataSet) == nullptr || FDataSet->RecordCount() > 0);
}

void TDBSumListProducer::WalkRecords(IMemTableKx* MemTable) {
    std::vector<TField*> Fields(static_cast<size_t>(FSumCollection->Count()), nullptr);
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        const TDBSum& Item = *FSumCollection->Items(I);
        if (Item.TakesPart() && !Item.FFieldName.empty()) {
            Fields[static_cast<size_t>(I)] = FDataSet->FieldByName(Item.FFieldName);
        }
    }
    TBookmark Saved;
    if (KeepsPositionBookmark()) {
        Saved = FDataSet->GetBookmark();
    }
    FDataSet->DisableControls();
    TScopeExit Enable([this] { FDataSet->EnableControls(); });
    FVirtualRecList->Clear();
    Changing = true;
    const bool KeepBookmarks = UsesVirtualRecords();
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        TakeInWalkedRecord(Fields);
        if (KeepBookmarks) {
            FVirtualRecList->AppendItem(FDataSet->GetBookmark());
        }
    }
    if (!Saved.empty() && DataSetBookmarkValid(*FDataSet, Saved)) {
        try {
            FDataSet->GotoBookmark(Saved);
        } catch (const Exception&) {
            FDataSet->First();
        }
    } else {
        FDataSet->First();
    }
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        TDBSum& Item = *FSumCollection->Items(I);
        if (Item.TakesPart() && Item.FGroupOperation == goAvg) {
            Item.FSumValue = AverageOf(Item.FSumValueAsSum, Item.FNotNullRecordCount);
        }
    }
}

void TDBSumListProducer::TakeInWalkedRecord(const std::vector<TField*>& Fields) {
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        TDBSum& Item = *FSumCollection->Items(I);
        if (!Item.TakesPart()) {
            continue;
        }
        TField* Field = Fields[static_cast<size_t>(I)];
        if (Item.FGroupOperation == goCount) {
            if (!Field || !Field->IsNull()) {
                Item.FSumValue = AddCurrency(Item.FSumValue, Currency::FromScaled(CurrencyOne));
            }
            continue;
        }
        const Variant V = ReadValue(Item, Field);
        if (IsNullValue(V)) {
            continue;
        }
        if (Item.FGroupOperation == goSum) {
            Item.FSumValue = AddCurrency(Item.FSumValue, V.AsCurrency());
        } else {
            ++Item.FNotNullRecordCount;
            Item.FSumValueAsSum = AddCurrency(Item.FSumValueAsSum, V.AsCurrency());
        }
    }
}

void TDBSumListProducer::RecalcAllForIntMemTable() {
    if (Loading() || !FActive || !FDataSet || !FDataSet->Active()) {
        return;
    }
    auto* MemTable = dynamic_cast<IMemTableKx*>(FDataSet);
    if (!MemTable) {
        return;
    }
    if (FExternalRecalc) {
        // The owner computes the totals itself, whichever kind of dataset it shows.
        ClearSumValues();
        FOldRecNo = -1;
        if (OnRecalcAll) {
            OnRecalcAll(this);
        }
        NotifySumListChanged();
        return;
    }
    MemTable->FetchRecords(-1);
    if (OnRecalcAll) {
        OnRecalcAll(this);
    }
    // One pass of the table per field, whatever totals of it are kept.
    std::vector<TFieldAggregates> Fields;
    std::vector<size_t> FieldOf(static_cast<size_t>(FSumCollection->Count()), 0);
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        const TDBSum& Item = *FSumCollection->Items(I);
        if (Item.TakesPart()) {
            FieldOf[static_cast<size_t>(I)] = AggregatesFor(Fields, Item.FFieldName, FunctionsOf(Item.FGroupOperation));
        }
    }
    for (TFieldAggregates& Field : Fields) {
        MemTable->GetAggregatedValuesForRange({}, {}, Field.FieldName, Field.Results, Field.Functions);
    }
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        TDBSum& Item = *FSumCollection->Items(I);
        if (!Item.TakesPart()) {
            continue;
        }
        const TAggrResultArr& Results = Fields[FieldOf[static_cast<size_t>(I)]].Results;
        const Variant& Sum = Results[static_cast<size_t>(agfSumKx)];
        const Variant& Count = Results[static_cast<size_t>(agfCountKx)];
        switch (Item.FGroupOperation) {
        case goSum:
            Item.FSumValue = CurrencyOrZero(Sum);
            break;
        case goAvg:
            // The running parts too, so the next post or delete keeps the average right.
            Item.FSumValueAsSum = CurrencyOrZero(Sum);
            Item.FNotNullRecordCount = IsNullValue(Count) ? 0 : Count.AsInteger();
            Item.FSumValue = AverageOf(Item.FSumValueAsSum, Item.FNotNullRecordCount);
            break;
        case goCount:
            Item.FSumValue = CurrencyOrZero(Count);
            break;
        }
    }
    if (OnAfterRecalcAll) {
        OnAfterRecalcAll(this);
    }
    NotifySumListChanged();
}

void TDBSumListProducer::ClearSumValues() {
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        TDBSum& Item = *FSumCollection->Items(I);
        Item.FSumValue = Currency();
        Item.FValue = Currency();
        Item.FSumValueAsSum = Currency();
        Item.FNotNullRecordCount = 0;
    }
    NotifySumListChanged();
}

void TDBSumListProducer::NotifySumListChanged() {
    if (SumListChanged) {
        SumListChanged(this);
    }
}

// --- Virtual records ---

bool TDBSumListProducer::IsSequenced() {
    if (FDataSet && FDataSet->IsSequenced()) {
        return true;
    }
    return FDataSet && FVirtualRecords && FActive &&
           (FVirtualRecList->Count() > 0 || (FDataSet->Bof() && FDataSet->Eof()));
}

int TDBSumListProducer::RecordCount() {
    if (FDataSet && FActive && UsesVirtualRecords()) {
        return FVirtualRecList->Count();
    }
    return FDataSet ? FDataSet->RecordCount() : 0;
}

int TDBSumListProducer::GetRecNo() {
    if (FDataSet && FActive && UsesVirtualRecords()) {
        return VirtualRecordIndex(FDataSet->GetBookmark()) + 1;
    }
    return FDataSet ? FDataSet->RecNo() : 0;
}

void TDBSumListProducer::DoSetRecNo(int Value) {
    if (FDataSet && FActive && UsesVirtualRecords()) {
        if (Value >= 1 && Value <= FVirtualRecList->Count()) {
            FDataSet->GotoBookmark(FVirtualRecList->GetItem(Value - 1));
        }
        return;
    }
    if (FDataSet) {
        FDataSet->SetRecNo(Value);
    }
}

int TDBSumListProducer::VirtualRecordIndex(const TBookmark& Bookmark) {
    const TBMListKx& List = *FVirtualRecList;
    if (FOldRecNo == -1) {
        FOldRecNo = 0;
    }
    if (List.Count() == 0) {
        return -1;
    }
    if (FOldRecNo >= List.Count()) {
        FOldRecNo = 0;
    }
    const int Order = CompareDataSetBookmarks(*FDataSet, List.GetItem(FOldRecNo), Bookmark);
    const int Step = Order > 0 ? -1 : 1;
    while (CompareDataSetBookmarks(*FDataSet, List.GetItem(FOldRecNo), Bookmark) != 0) {
        const int Next = FOldRecNo + Step;
        if (Next < 0 || Next >= List.Count()) {
            return -1;
        }
        FOldRecNo = Next;
    }
    return FOldRecNo;
}

} // namespace kx
