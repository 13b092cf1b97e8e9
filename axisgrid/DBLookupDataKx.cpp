/*
 * Turns the key in a grid row into a display value by way of a second dataset, and keeps the pairs
 * found in a list sorted by key. Two data links report changes to the binding. Those on the key
 * side lead to UpdateDataFields, which resolves the key fields, chooses between the bar's own
 * settings and those of a lookup field, and goes on to UpdateListFields. That method resolves the
 * fields of the lookup dataset and has the cache refilled when due. GetLookupValue then reads the
 * current key and looks it up. Create has to come before the setters, since it makes the links and
 * the cache they work on.
 */
#include "axisgrid/DBLookupDataKx.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"

#include <utility>

namespace kx {

// ---- TLookupListKx

void TLookupListKx::Add(const Variant& KeyValue, const Variant& DisplayValue) {
    // Appends without regard to order, so the list must go through SortData before
    // FindKeyValueIndex can search it.
    FList.push_back({KeyValue, DisplayValue});
}

// Relies on a sorted list: the search leaves in Index either the pair to overwrite or the place
// where a new pair keeps the order, so no new sort is needed.
void TLookupListKx::SetValueOfKey(const Variant& KeyValue, const Variant& DisplayValue) {
    int Index = 0;
    if (FindKeyValueIndex(KeyValue, Index)) {
        FList[Index].DisplayValue = DisplayValue;
        return;
    }
    FList.insert(FList.begin() + Index, TLookupPairKx{KeyValue, DisplayValue});
}

void TLookupListKx::SortData() {
    // An empty list would give QuickSort the range 0 to -1, whose middle index is -1 and lies
    // outside the vector.
    if (!FList.empty()) {
        QuickSort(0, Count() - 1);
    }
}

// Sorts in place by key, following the pivot by its index P instead of copying its value. Keys 3,
// 1, 2 start with P = 1 (key 1): swapping places 0 and 1 gives 1, 3, 2, and the next round swaps
// the last two to give 1, 2, 3. Pairs with equal keys may change their order.
void TLookupListKx::QuickSort(int L, int R) {
    using enum TVariantRelationship;
    int I;
    do {
        I = L;
        int J = R;
        int P = (L + R) >> 1;
        do {
            while (CompareVariants(FList[I].KeyValue, FList[P].KeyValue) == vrLessThan) {
                ++I;
            }
            while (CompareVariants(FList[J].KeyValue, FList[P].KeyValue) == vrGreaterThan) {
                --J;
            }
            if (I <= J) {
                std::swap(FList[I], FList[J]);
                // The swap may have moved the pivot itself. P has to go with it, or the scans
                // would go on comparing against another key.
                if (P == I) {
                    P = J;
                } else if (P == J) {
                    P = I;
                }
                ++I;
                --J;
            }
        } while (I <= J);
        // The left part is sorted by recursion, the right part by another round of the outer loop
        // with L moved up to I.
        if (L < J) {
            QuickSort(L, J);
        }
        L = I;
    } while (I < R);
}

// Bisects the sorted list. Among 10, 20 and 30, a search for 25 looks at 20, then at 30, and ends
// with Index = 2, the place before 30. An empty list gives false and Index = 0.
bool TLookupListKx::FindKeyValueIndex(const Variant& KeyValue, int& Index) const {
    using enum TVariantRelationship;
    bool Found = false;
    int L = 0;
    int H = Count() - 1;
    while (L <= H) {
        const int M = (L + H) >> 1;
        const TVariantRelationship C = CompareVariants(FList[M].KeyValue, KeyValue);
        // Keys that have no order between them give the bisection no side to go to, so it raises
        // instead of reporting a false miss.
        if (C == vrNotEqual) {
            throw Exception(u"TMTIndexKx.FindKeyValueIndex: values is not comparable.");
        }
        if (C == vrLessThan) {
            L = M + 1;
        } else {
            H = M - 1;
            if (C == vrEqual) {
                Found = true;
                // With H already at M - 1 this ends the loop and leaves Index on the hit. Among
                // duplicate keys that is the one the bisection met, not necessarily the first in
                // the list.
                L = M;
            }
        }
    }
    Index = L;
    return Found;
}

Variant TLookupListKx::ValueOfKey(const Variant& KeyValue) const {
    int Index = 0;
    return FindKeyValueIndex(KeyValue, Index) ? FList[Index].DisplayValue : Variant();
}

// ---- links

const TClassRef& TDataSourceLinkKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDataSourceLinkKx>(u"TDataSourceLinkKx", &TDataLink::StaticClass());
    return Ref;
}

void TDataSourceLinkKx::ActiveChanged() {
    TDataLink::ActiveChanged();
    // FLookupData is null until Create sets it and again once Destroy has begun, so a link event
    // at those times does not reach the binding.
    if (FLookupData != nullptr) {
        FLookupData->UpdateDataFields();
    }
}

void TDataSourceLinkKx::LayoutChanged() {
    // The binding holds pointers to TField objects, so after a change of the field layout the
    // names have to be resolved again.
    if (FLookupData != nullptr) {
        FLookupData->UpdateDataFields();
    }
}

const TClassRef& TListSourceLinkKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TListSourceLinkKx>(u"TListSourceLinkKx", &TDataLink::StaticClass());
    return Ref;
}

void TListSourceLinkKx::ActiveChanged() {
    if (FLookupData != nullptr) {
        FLookupData->UpdateListFields();
    }
}

void TListSourceLinkKx::LayoutChanged() {
    if (FLookupData != nullptr) {
        FLookupData->UpdateListFields();
    }
}

void TListSourceLinkKx::DataSetChanged() {
    if (FLookupData != nullptr) {
        FLookupData->ListDataSetChanged();
    }
}

void TListSourceLinkKx::EditingChanged() {
    // The flag sticks, because the end of an edit is reported here too, with Editing() false
    // again, and must not wipe out what ListDataSetChanged has yet to see. RefreshLookupListCache
    // resets it.
    FRowsEdited = FRowsEdited || Editing();
}

// ---- TDBLookupDataKx

const TClassRef& TDBLookupDataKx::StaticClass() {
    // The string properties read the stored fields, not the effective getters, and are stored just
    // outside data-field mode. LookupCache is the bar's own setting in both modes, so it is stored
    // in both.
    static const TClassRef Ref =
        TClassBuilder<TDBLookupDataKx>(u"TDBLookupDataKx", &TPersistent::StaticClass())
            .StrProp(
                u"KeyFieldNames", [](const TDBLookupDataKx* L) { return L->FKeyFieldNames; },
                &TDBLookupDataKx::SetKeyFieldNames)
            .Stored(&TDBLookupDataKx::LookupDataIsStored)
            .BoolProp(u"LookupCache", &TDBLookupDataKx::LookupCache, &TDBLookupDataKx::SetLookupCache)
            .Stored(true)
            .StrProp(
                u"LookupDisplayFieldName", [](const TDBLookupDataKx* L) { return L->FLookupDisplayFieldName; },
                &TDBLookupDataKx::SetLookupDisplayFieldName)
            .Stored(&TDBLookupDataKx::LookupDataIsStored)
            .StrProp(
                u"LookupKeyFieldNames", [](const TDBLookupDataKx* L) { return L->FLookupKeyFieldNames; },
                &TDBLookupDataKx::SetLookupKeyFieldNames)
            .Stored(&TDBLookupDataKx::LookupDataIsStored)
            .Build();
    return Ref;
}

TDBLookupDataKx::TDBLookupDataKx() = default;
TDBLookupDataKx::~TDBLookupDataKx() = default;

void TDBLookupDataKx::Create(TCollectionItem* AColumn) {
    TPersistent::Create();
    FAxisBar = AColumn;
    FDataLink.reset(New<TDataSourceLinkKx>());
    FDataLink->FLookupData = this;
    // The list link stays on this one source. Going from the own lookup dataset to the field's
    // changes just the dataset behind it.
    FInternalLookupSource.reset(New<TDataSource>(nullptr));
    FInternalLookupSource->SetName(u"FInternalLookupSource");
    FLookupLink.reset(New<TListSourceLinkKx>());
    FLookupLink->FLookupData = this;
    FLookupLink->SetDataSource(FInternalLookupSource.get());
    FLookupListCache.reset(New<TLookupListKx>());
    FLookupCache = true;
}

void TDBLookupDataKx::Destroy() {
    // The links must not call back into a binding that is going.
    FDataLink->FLookupData = nullptr;
    FLookupLink->FLookupData = nullptr;
    FDataLink.reset();
    // The list link still exists while its source goes. With its FLookupData cleared above, what
    // it reports meanwhile cannot reach the cache or the source.
    FInternalLookupSource.reset();
    FLookupLink.reset();
    FLookupListCache.reset();
    TPersistent::Destroy();
}

// Reads the effective settings of Source, so copying from a binding in data-field mode turns the
// field's names into own settings here. If this binding is itself in data-field mode, the setters
// raise.
void TDBLookupDataKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBLookupDataKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetKeyFieldNames(Src->KeyFieldNames());
    SetLookupCache(Src->LookupCache());
    SetLookupDataSet(Src->LookupDataSet());
    SetLookupDisplayFieldName(Src->LookupDisplayFieldName());
    SetLookupKeyFieldNames(Src->LookupKeyFieldNames());
}

TPersistent* TDBLookupDataKx::GetOwner() const {
    return FAxisBar;
}

// The cast is unchecked, so Create must be given a TAxisBarKx or null.
TAxisBarKx* TDBLookupDataKx::AxisBar() const {
    return static_cast<TAxisBarKx*>(FAxisBar);
}

TCustomDBAxisGridKx* TDBLookupDataKx::Grid() const {
    return FAxisBar != nullptr ? AxisBar()->Grid() : nullptr;
}

TDataSource* TDBLookupDataKx::DataSource() const {
    TCustomDBAxisGridKx* G = Grid();
    return G != nullptr ? G->DataSource() : nullptr;
}

TField* TDBLookupDataKx::BarField() const {
    return FAxisBar != nullptr ? AxisBar()->BoundField() : nullptr;
}

// In data-field mode without a bar field the own setting is used again. The three getters that
// follow choose in the same way.
String TDBLookupDataKx::KeyFieldNames() const {
    TField* F = BarField();
    return FLookupInDataField && F != nullptr ? F->KeyFields() : FKeyFieldNames;
}

TDataSet* TDBLookupDataKx::LookupDataSet() const {
    TField* F = BarField();
    return FLookupInDataField && F != nullptr ? F->LookupDataSet() : FLookupDataSet;
}

String TDBLookupDataKx::LookupKeyFieldNames() const {
    TField* F = BarField();
    return FLookupInDataField && F != nullptr ? F->LookupKeyFields() : FLookupKeyFieldNames;
}

String TDBLookupDataKx::LookupDisplayFieldName() const {
    TField* F = BarField();
    return FLookupInDataField && F != nullptr ? F->LookupResultField() : FLookupDisplayFieldName;
}

// The setters of the names and of the lookup dataset call this first, so a refused value is not
// stored. SetLookupCache does not, as the cache flag stays settable in data-field mode.
void TDBLookupDataKx::CheckNotLookupInDataField() {
    if (FLookupInDataField) {
        DatabaseError(u"Property already defined by lookup field");
    }
    if (FDataLink->DataSourceFixed()) {
        DatabaseError(u"Operation not allowed in a DBCtrlGrid");
    }
}

// A lookup dataset that hangs on the grid's own data source would change with the very rows it is
// meant to explain. The check needs an active list link, so UpdateListFields repeats it when the
// list side comes up.
void TDBLookupDataKx::CheckNotCircular() {
    TDataSet* List = FLookupLink->DataSet();
    if (FLookupLink->Active() && List != nullptr && DataSource() != nullptr && List->IsLinkedTo(DataSource())) {
        DatabaseError(dbconsts::SCircularDataLink);
    }
}

void TDBLookupDataKx::SetKeyFieldNames(const String& Value) {
    CheckNotLookupInDataField();
    if (FKeyFieldNames != Value) {
        // Stored before the fields are resolved, because UpdateDataFields reads it. If resolving
        // raises, the new name stays.
        FKeyFieldNames = Value;
        UpdateDataFields();
    }
}

void TDBLookupDataKx::SetLookupKeyFieldNames(const String& Value) {
    CheckNotLookupInDataField();
    if (FLookupKeyFieldNames != Value) {
        FLookupKeyFieldNames = Value;
        UpdateListFields();
    }
}

void TDBLookupDataKx::SetLookupDisplayFieldName(const String& Value) {
    CheckNotLookupInDataField();
    if (FLookupDisplayFieldName != Value) {
        FLookupDisplayFieldName = Value;
        UpdateListFields();
    }
}

void TDBLookupDataKx::SetLookupDataSet(TDataSet* Value) {
    CheckNotLookupInDataField();
    if (FLookupDataSet == Value) {
        return;
    }
    FLookupDataSet = Value;
    LookupDataSetChanged();
    // The binding is no component, so the grid takes the notification for it and passes it on
    // through LookupDataSetRemoved.
    if (Value != nullptr && Grid() != nullptr) {
        Value->FreeNotification(Grid());
    }
}

void TDBLookupDataKx::LookupDataSetRemoved(TComponent* AComponent) {
    // A notice can also concern a dataset that has since been replaced, so the pointer has to
    // match. The field is written directly because SetLookupDataSet raises in data-field mode.
    if (AComponent != nullptr && AComponent == FLookupDataSet) {
        FLookupDataSet = nullptr;
        LookupDataSetChanged();
    }
}

void TDBLookupDataKx::SetLookupCache(bool Value) {
    if (FLookupCache != Value) {
        FLookupCache = Value;
        // Switching the cache off empties the list too, since the refresh clears it before looking
        // at the flag.
        RefreshLookupListCache();
    }
}

void TDBLookupDataKx::LookupDataSetChanged() {
    FInternalLookupSource->SetDataSet(LookupDataSet());
}

void TDBLookupDataKx::UpdateDataFields() {
    // Setting the link's data source below can bring ActiveChanged back into this method. The flag
    // turns that inner call away.
    if (FDataFieldsUpdating) {
        return;
    }
    FDataFieldsUpdating = true;
    // A failed re-binding (a circular link, a missing field) must not leave the guard set, or the
    // binding would stop following its datasets for good.
    TScopeExit Guard([this] { FDataFieldsUpdating = false; });
    // Cleared ahead of the checks that may raise, so a failure leaves no pointers from the earlier
    // binding.
    FKeyFields.clear();
    CheckNotCircular();
    TField* F = BarField();
    TCustomDBAxisGridKx* G = Grid();
    // A field that is being destroyed counts as no lookup field, which puts the bar back on its
    // own settings.
    if (F == nullptr || F->ComponentState().Contains(csDestroying) || F->FieldKind() != fkLookup) {
        FDataLink->SetDataSource(!FKeyFieldNames.empty() ? DataSource() : nullptr);
        if (FDataLink->DataSet() != nullptr) {
            FKeyFields = FieldsArrayByNames(*FDataLink->DataSet(), G, FKeyFieldNames);
        }
        ApplyLookupInDataField(false);
    } else {
        FDataLink->SetDataSource(!F->KeyFields().empty() ? DataSource() : nullptr);
        if (FDataLink->DataSet() != nullptr && FDataLink->DataSet()->Active()) {
            FKeyFields = FieldsArrayByNames(*FDataLink->DataSet(), G, F->KeyFields());
        }
        ApplyLookupInDataField(true);
    }
    UpdateListFields();
    // Lowered before the bar is notified, so a call to UpdateDataFields made during the
    // notifications runs instead of returning at once.
    FDataFieldsUpdating = false;
    UpdateSetUpState();
    UpdateLookupActive();
}

void TDBLookupDataKx::ApplyLookupInDataField(bool Value) {
    TField* F = BarField();
    TDataSet* Wanted = F != nullptr ? F->LookupDataSet() : nullptr;
    if (FLookupInDataField == Value && FInternalLookupSource->DataSet() == Wanted) {
        return;
    }
    // The mode goes first: changing the dataset can call UpdateListFields through the list link,
    // and the names it reads there depend on the mode.
    FLookupInDataField = Value;
    if (Value) {
        FInternalLookupSource->SetDataSet(Wanted);
        FLookupLink->SetDataSource(FInternalLookupSource.get());
    } else {
        FInternalLookupSource->SetDataSet(FLookupDataSet);
    }
    UpdateListFields();
}

void TDBLookupDataKx::UpdateListFields() {
    FLookupDisplayField = nullptr;
    FLookupKeyFields.clear();
    FLookupLink->SetDataSource(FInternalLookupSource.get());
    bool NewActive = false;
    const String KeyNames = LookupKeyFieldNames();
    if (FLookupLink->Active() && !KeyNames.empty()) {
        CheckNotCircular();
        TDataSet* List = FLookupLink->DataSet();
        FLookupKeyFields = FieldsArrayByNames(*List, Grid(), KeyNames);
        TField* F = BarField();
        const String DisplayName =
            FLookupInDataField && F != nullptr ? F->LookupResultField() : LookupDisplayFieldName();
        if (!DisplayName.empty()) {
            FLookupDisplayField = List->FindField(DisplayName);
            if (FLookupDisplayField == nullptr) {
                DatabaseErrorFmt(dbconsts::SFieldNotFound, {DisplayName}, Grid());
            }
        }
        // An empty display name is no error, unlike an unknown one, but it leaves the list side
        // inactive.
        NewActive = !FLookupKeyFields.empty() && FLookupDisplayField != nullptr;
    }
    // A change of state fills or empties the cache at once. Without one, the cache is read again
    // unless UpdateDataFields is running, so re-binding the key side alone does not cost a walk
    // through the lookup rows.
    if (NewActive != FLookupListActive) {
        FLookupListActive = NewActive;
        RefreshLookupListCache();
    } else if (!FDataFieldsUpdating) {
        RefreshLookupListCache();
    }
    // Under UpdateDataFields the caller does this at its end. Doing it here as well would notify
    // the bar of a binding still being made.
    if (!FDataFieldsUpdating) {
        UpdateSetUpState();
        UpdateLookupActive();
    }
}

bool TDBLookupDataKx::ComputeLookupActive() const {
    return !FKeyFields.empty() && !FLookupKeyFields.empty() && FLookupDisplayField != nullptr && FDataLink->Active() &&
           FLookupLink->Active();
}

// Looks at names and the dataset, not at resolved fields or open datasets: a lookup can be set up
// and yet inactive while its dataset is closed.
bool TDBLookupDataKx::ComputeLookupIsSetUp() const {
    return !KeyFieldNames().empty() && !LookupKeyFieldNames().empty() && !LookupDisplayFieldName().empty() &&
           LookupDataSet() != nullptr;
}

void TDBLookupDataKx::UpdateLookupActive() {
    const bool Active = ComputeLookupActive();
    // Silent when an inactive lookup stays inactive. An active one notifies on each call, as the
    // fields behind it may have changed while the flag stayed true.
    if (Active || Active != FLookupActive) {
        FLookupActive = Active;
        if (FAxisBar != nullptr) {
            AxisBar()->NotifyChanged(false);
        }
    }
}

void TDBLookupDataKx::UpdateSetUpState() {
    // Set ahead of the notification so the bar reads a current LookupActive. UpdateLookupActive,
    // which both callers run next, then finds the flag unchanged and notifies again just for an
    // active lookup.
    FLookupActive = ComputeLookupActive();
    const bool SetUp = ComputeLookupIsSetUp();
    if (SetUp || SetUp != FLookupIsSetUp) {
        FLookupIsSetUp = SetUp;
        if (FAxisBar != nullptr) {
            AxisBar()->NotifyChanged(false);
        }
    }
}

// The list link reports every move of the lookup dataset's cursor as a change too; the rows
// changed only when one was edited or inserted since the cache was read, or the count moved (a
// delete). Only in browse state: walking a list with a row being typed would post that row.
void TDBLookupDataKx::ListDataSetChanged() {
    if (FCacheRefreshing || !FLookupListActive || !FLookupCache) {
        return;
    }
    TDataSet* List = FLookupLink->DataSet();
    if (List == nullptr || !List->Active() || List->State() != dsBrowse) {
        return;
    }
    // With 5 rows cached, a cursor move still counts 5 and stops here, while a delete counts 4 and
    // goes on to the refresh.
    if (!FLookupLink->FRowsEdited && List->RecordCount() == FCachedRowCount) {
        return;
    }
    RefreshLookupListCache();
    if (TCustomDBAxisGridKx* G = Grid()) {
        G->Invalidate();
    }
}

void TDBLookupDataKx::RefreshLookupListCache() {
    // The earlier value is put back, not false, so a nested refresh does not lift the guard of the
    // outer one.
    const bool WasRefreshing = std::exchange(FCacheRefreshing, true);
    const TScopeExit Refreshed([this, WasRefreshing] { FCacheRefreshing = WasRefreshing; });
    FLookupListCache->Clear();
    // Counted even if the refresh ends right below, because emptying the list is a change for its
    // readers too.
    ++FCacheGeneration;
    if (!FLookupListActive || !FLookupCache) {
        return;
    }
    TDataSet* List = FLookupLink->DataSet();
    const bool WasActive = List->Active();
    const TScopeExit RestoreActive([List, WasActive] { List->SetActive(WasActive); });
    const TFieldsArrKx DisplayFields = FieldsArrayByNames(*List, Grid(), LookupDisplayFieldName());
    // Key values are built by FieldsArrayValue here as in GetLookupValue, so stored and searched
    // keys have the same form and can be compared.
    const TFieldsArrKx KeyFields = FieldsArrayByNames(*List, Grid(), LookupKeyFieldNames());
    ForEachDataSetRow(*List, [&] {
        const Variant Display = FieldsArrayValue(*List, DisplayFields);
        FLookupListCache->Add(FieldsArrayValue(*List, KeyFields), Display);
    });
    FCachedRowCount = List->RecordCount();
    FLookupLink->FRowsEdited = false;
    // The rows came in the dataset's order, but the bisection needs them in key order.
    FLookupListCache->SortData();
}

void TDBLookupDataKx::RefreshLookupValue(const Variant& KeyValue) {
    if (!FLookupListActive || !FLookupCache) {
        return;
    }
    TDataSet* List = FLookupLink->DataSet();
    const Variant Display = List->Lookup(LookupKeyFieldNames(), KeyValue, LookupDisplayFieldName());
    // The row count and FRowsEdited are left as they are, so a reported change of the rows can
    // still bring the full re-read.
    FLookupListCache->SetValueOfKey(KeyValue, Display);
    ++FCacheGeneration;
}

// Gives Null while either side is inactive, but a key missing from the cache comes back as
// Unassigned, so callers have to allow for both.
Variant TDBLookupDataKx::GetLookupValue() {
    Variant Result = Null();
    if (!FDataLink->Active() || !FLookupListActive) {
        return Result;
    }
    const Variant Key = FieldsArrayValue(*FDataLink->DataSet(), FKeyFields);
    if (FLookupCache) {
        return FLookupListCache->ValueOfKey(Key);
    }
    TDataSet* DS = LookupDataSet();
    if (DS != nullptr && DS->Active()) {
        Result = FLookupLink->DataSet()->Lookup(LookupKeyFieldNames(), Key, LookupDisplayFieldName());
    }
    return Result;
}

void TDBLookupDataKx::GetLookupValueForRow(int RowNum, Variant& Value) {
    auto* Mem = dynamic_cast<IMemTableKx*>(FDataLink->DataSet());
    // For a dataset that is no in-memory table, Value stays as the caller set it.
    if (Mem == nullptr) {
        return;
    }
    Mem->InstantReadEnter(RowNum);
    // Ends the instant read even if the lookup raises, for instance on keys that cannot be
    // compared.
    const TScopeExit Leave([Mem] { Mem->InstantReadLeave(); });
    Value = GetLookupValue();
}

// True when every key field is null: a two-field key holding null and 7 gives false. An inactive
// lookup gives false as well, without touching the fields.
bool TDBLookupDataKx::KeyFieldsIsNull() {
    if (!FLookupActive) {
        return false;
    }
    for (TField* F : FKeyFields) {
        if (!F->IsNull()) {
            return false;
        }
    }
    return true;
}

} // namespace kx
