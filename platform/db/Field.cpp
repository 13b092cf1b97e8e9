// Field.cpp: TField, TFields, TFieldList and TLookupList.
#include "platform/db/Field.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace kx {

namespace {

// Keys of several fields are arrays; compare them element by element.
bool KeysEqual(const Variant& A, const Variant& B) {
    // Shape comes first: an array never equals a single value, not even an array of one element
    // holding that same value.
    if (A.IsArray() != B.IsArray()) {
        return false;
    }
    if (!A.IsArray()) {
        // Two Nulls count as equal here so that a key of several fields can match on a Null part:
        // (1, Null) finds (1, Null). A key that is Null as a whole never gets this far, because
        // ValueOfKey answers it before searching.
        return VarCompareValue(A, B) == TVariantRelationship::vrEqual || (A.IsNull() && B.IsNull());
    }
    const Integer Low = VarArrayLowBound(A);
    const Integer High = VarArrayHighBound(A);
    // Both bounds must agree, not just the lengths: arrays over 0..1 and 1..2 differ even with the
    // same elements. After this check one index can safely address both arrays in the loop below.
    if (Low != VarArrayLowBound(B) || High != VarArrayHighBound(B)) {
        return false;
    }
    for (Integer I = Low; I <= High; ++I) {
        if (!KeysEqual(A.GetElement(I), B.GetElement(I))) {
            return false;
        }
    }
    return true;
}

} // namespace

// --- TLookupList ---

void TLookupList::Add(const Variant& AKey, const Variant& AValue) {
    FList.emplace_back(AKey, AValue);
}

Variant TLookupList::ValueOfKey(const Variant& AKey) const {
    // A row without a key refers to nothing, so the answer is Null even if some lookup row was
    // stored under a Null key.
    if (AKey.IsNull() || AKey.IsEmpty()) {
        return Null();
    }
    // A linear search in the order of Add, so with duplicate keys the pair added first wins. A
    // stored Null value and a missing key look the same to the caller.
    for (const auto& [Key, Value] : FList) {
        if (KeysEqual(Key, AKey)) {
            return Value;
        }
    }
    return Null();
}

TField* CreateFieldOfClass(const TClassRef& Class, TComponent* AOwner) {
    auto* Field = dynamic_cast<TField*>(Class.NewInstance());
    if (!Field) {
        DatabaseError(u"Invalid field class " + Class.ClassName());
    }
    return detail::Construct(Field, AOwner);
}

// --- TField ---

const TClassRef& TField::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TField>(u"TField", &TComponent::StaticClass());
    return Ref;
}

void TField::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
}

void TField::Destroy() {
    if (FDataSet) {
        // A dataset being destroyed is already closed; an open one loses the field's column.
        if (FDataSet->Active() && !FDataSet->ComponentState().Contains(csDestroying)) {
            // SetDataSet(nullptr) below runs CheckInactive on the dataset, so an open dataset has
            // to be closed before the field can leave it.
            FDataSet->Close();
        }
        SetDataSet(nullptr);
    }
    // This comes after the field has left its dataset: SetLookupDataSet calls CheckInactive, which
    // has nothing to check once FDataSet is null. It also withdraws the free notification, so the
    // lookup dataset keeps no reference to a destroyed field.
    SetLookupDataSet(nullptr);
    TComponent::Destroy();
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLookupDataSet) {
        // Cleared directly rather than through SetLookupDataSet, which would run CheckInactive on
        // this field's own dataset; that dataset may well be open when the lookup dataset goes
        // away.
        FLookupDataSet = nullptr;
    }
}

void TField::CheckInactive() const {
    if (FDataSet) {
        FDataSet->CheckInactive();
    }
}

// Moves the field between datasets in two stages. All checks on the old and the new dataset run
// first, and the lists change only afterwards, so a refused move leaves the field where it was.
void TField::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet) {
        return;
    }
    if (FDataSet) {
        FDataSet->CheckInactive();
    }
    if (ADataSet) {
        ADataSet->CheckInactive();
        // The field's kind decides which of the two lists holds it. SetFieldKind relies on this
        // and refuses to cross the aggregate boundary while the field is attached.
        TFields& Target = FFieldKind == fkAggregate ? ADataSet->AggFields() : ADataSet->Fields();
        Target.CheckFieldName(FFieldName);
        if (FFieldKind != fkAggregate && ADataSet->AggFields().FindField(FFieldName)) {
            DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {FFieldName}, ADataSet);
        }
    }
    if (FDataSet) {
        (FFieldKind == fkAggregate ? FDataSet->AggFields() : FDataSet->Fields()).Remove(this);
        // The dataset's FieldList is a cached copy of Fields; marking it stale makes the next read
        // rebuild it, so it does not go on listing a field that has left.
        FDataSet->FieldList().SetUpdated(false);
    }
    FDataSet = ADataSet;
    if (FDataSet) {
        (FFieldKind == fkAggregate ? FDataSet->AggFields() : FDataSet->Fields()).Add(this);
        FDataSet->FieldList().SetUpdated(false);
    }
}

void TField::SetFieldName(const String& Value) {
    if (Value == FFieldName) {
        return;
    }
    CheckInactive();
    // A change of case only, such as "id" to "ID", skips the check, because FindField ignores case
    // and would report this very field as the duplicate. Without a dataset nothing is checked
    // here; SetDataSet checks the name when the field joins one.
    if (FDataSet && !AnsiSameText(Value, FFieldName)) {
        FDataSet->Fields().CheckFieldName(Value);
    }
    FFieldName = Value;
    if (FDataSet) {
        FDataSet->FieldList().SetUpdated(false);
    }
}

int TField::Index() const {
    if (!FDataSet) {
        return -1;
    }
    // A field made from the definitions stands at the place of its number unless it was moved: no
    // search then. Every value written to or read from a row asks.
    const TFields& List = FDataSet->Fields();
    // FieldNo counts from 1 and the list from 0, so field number 3 is expected at position 2. The
    // range test must precede the access, since calculated and lookup fields have numbers of 0 or
    // less and the list may be shorter than the number.
    if (FFieldNo > 0 && FFieldNo <= List.Count() && List.Items()[static_cast<std::size_t>(FFieldNo - 1)] == this) {
        return FFieldNo - 1;
    }
    // An aggregate field is kept in AggFields, not in Fields, so for it the search ends with -1
    // even though it has a dataset.
    return List.IndexOf(this);
}

void TField::SetIndex(int Value) {
    if (FDataSet) {
        FDataSet->Fields().SetFieldIndex(this, Value);
    }
}

void TField::SetFieldKind(TFieldKind Value) {
    if (Value == FFieldKind) {
        return;
    }
    // Aggregate fields live in a list of their own, and a change of kind does not move the field
    // between lists. Crossing that line while attached would make a later SetDataSet remove it
    // from the wrong list, so it must be detached first.
    if (FDataSet && (Value == fkAggregate) != (FFieldKind == fkAggregate)) {
        DatabaseError(dbconsts::SInvalidFieldKind, this);
    }
    CheckInactive();
    FFieldKind = Value;
}

void TField::CheckTypeSize(int Value) const {
    switch (FDataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftBytes:
    case ftVarBytes:
    case ftUnknown:
        if (Value >= 0) {
            return;
        }
        break;
    case ftBCD:
        if (Value >= 0 && Value <= 4) {
            return;
        }
        break;
    case ftFMTBcd:
        if (Value >= 0 && Value <= 64) {
            return;
        }
        break;
    default:
        // Blob kinds take any size from 0 up; every other kind not listed above has no size of its
        // own and accepts 0 alone, so SetSize(4) on an integer field is refused.
        if (IsBlobFieldType(FDataType) ? Value >= 0 : Value == 0) {
            return;
        }
        break;
    }
    DatabaseError(dbconsts::SInvalidFieldSize);
}

void TField::SetSize(int Value) {
    CheckInactive();
    CheckTypeSize(Value);
    FSize = Value;
}

void TField::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    FReadOnly = Value;
    PropertyChanged(true);
}

void TField::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) {
        return;
    }
    FAlignment = Value;
    PropertyChanged(false);
}

void TField::SetDisplayLabel(const String& Value) {
    // A label equal to the field name is stored as empty. DisplayName then falls back to
    // FFieldName, so the label follows a later rename instead of keeping the old name.
    const String Stored = Value == FFieldName ? String() : Value;
    if (Stored == FDisplayLabel) {
        return;
    }
    FDisplayLabel = Stored;
    PropertyChanged(true);
}

void TField::SetDisplayWidth(int Value) {
    if (Value == FDisplayWidth) {
        return;
    }
    FDisplayWidth = Value;
    PropertyChanged(true);
}

void TField::SetEditMask(const String& Value) {
    if (Value == FEditMask) {
        return;
    }
    FEditMask = Value;
    PropertyChanged(false);
}

void TField::PropertyChanged(bool LayoutAffected) {
    // A closed dataset gets no event, so properties can be set up freely before it opens.
    if (FDataSet && FDataSet->Active()) {
        FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
    }
}

// --- Lookup ---

void TField::SetLookupDataSet(TDataSet* Value) {
    if (Value == FLookupDataSet) {
        return;
    }
    CheckInactive();
    // A field cannot look its value up in the dataset it belongs to.
    if (Value && Value == FDataSet) {
        DatabaseError(dbconsts::SCircularDataLink, this);
    }
    if (FLookupDataSet) {
        FLookupDataSet->RemoveFreeNotification(this);
    }
    FLookupDataSet = Value;
    if (FLookupDataSet) {
        FLookupDataSet->FreeNotification(this);
    }
}

void TField::SetLookupKeyFields(const String& Value) {
    CheckInactive();
    FLookupKeyFields = Value;
}

void TField::SetKeyFields(const String& Value) {
    CheckInactive();
    FKeyFields = Value;
}

void TField::SetLookupResultField(const String& Value) {
    CheckInactive();
    FLookupResultField = Value;
}

void TField::SetLookupCache(bool Value) {
    if (Value == FLookupCache) {
        return;
    }
    FLookupCache = Value;
    // With the dataset already open, Bind has had its turn, so the list is filled here at once.
    // Otherwise Bind fills it. Switching the cache off keeps the list, but CalcLookupValue no
    // longer reads it.
    if (Value && FDataSet && FDataSet->Active() && FFieldKind == fkLookup) {
        RefreshLookupList();
    }
}

TLookupList& TField::LookupList() {
    if (!FLookupList) {
        FLookupList = std::make_unique<TLookupList>();
    }
    return *FLookupList;
}

// With All, the four lookup settings must be present and the lookup dataset is opened, which both
// RefreshLookupList and an uncached CalcLookupValue depend on. Without All, only the key fields of
// this field's own dataset are resolved. The collected fields are not used; the calls are there to
// resolve the names.
void TField::ValidateLookupInfo(bool All) {
    if (All && (!FLookupDataSet || FLookupKeyFields.empty() || FLookupResultField.empty() || FKeyFields.empty())) {
        DatabaseErrorFmt(dbconsts::SLookupInfoError, {DisplayName()}, FDataSet);
    }
    std::vector<TField*> Fields;
    FDataSet->GetFieldList(Fields, FKeyFields);
    if (!All) {
        return;
    }
    FLookupDataSet->Open();
    FLookupDataSet->GetFieldList(Fields, FLookupKeyFields);
    FLookupDataSet->FieldByName(FLookupResultField);
}

void TField::RefreshLookupList() {
    ValidateLookupInfo(true);
    TLookupList& List = LookupList();
    TDataSet* Source = FLookupDataSet;
    Source->DisableControls();
    // Filling the list moves the lookup dataset's own cursor. The bookmark puts it back
    // afterwards, and the disabled controls keep the walk from showing on screen.
    const TBookmark Mark = Source->GetBookmark();
    try {
        List.Clear();
        Source->First();
        while (!Source->Eof()) {
            List.Add(Source->FieldValues(FLookupKeyFields), Source->FieldValues(FLookupResultField));
            Source->Next();
        }
        if (!Mark.empty() && Source->BookmarkValid(Mark)) {
            Source->GotoBookmark(Mark);
        }
    } catch (...) {
        // EnableControls must balance DisableControls on this path too, or the controls of the
        // lookup dataset would stay frozen after an error.
        Source->EnableControls();
        throw;
    }
    Source->EnableControls();
}

// Uses the cached list or a live search, depending on LookupCache. A key that is not found, or a
// lookup dataset that is closed while the cache is off, gives Null, which SetAsVariant turns into
// Clear, so no value from an earlier row remains.
void TField::CalcLookupValue() {
    Variant Result = Null();
    if (FLookupCache) {
        Result = LookupList().ValueOfKey(FDataSet->FieldValues(FKeyFields));
    } else if (FLookupDataSet && FLookupDataSet->Active()) {
        Result = FLookupDataSet->Lookup(FLookupKeyFields, FDataSet->FieldValues(FKeyFields), FLookupResultField);
    }
    SetAsVariant(Result);
}

void TField::Bind(bool Binding) {
    if (FFieldKind != fkLookup || !Binding) {
        return;
    }
    // The cached list has to be complete before the first CalcLookupValue, which reads it without
    // checking whether it was ever filled. RefreshLookupList validates the settings itself, so the
    // other branch does so only for the uncached case.
    if (FLookupCache) {
        RefreshLookupList();
    } else {
        ValidateLookupInfo(true);
    }
}

// --- Values ---

bool TField::GetData(Variant& Value) const {
    // While Validate runs, readers see the proposed value instead of the stored one, so AsVariant
    // and IsNull called in an OnValidate handler describe what is about to be written.
    if (FValidating) {
        Value = FValidateValue;
        return !Value.IsNull() && !Value.IsEmpty();
    }
    if (!FDataSet) {
        DatabaseErrorFmt(dbconsts::SDataSetMissing, {DisplayName()});
    }
    Variant Result;
    // The dataset's reader takes the field as the platform hands fields out, writable; it only reads.
    if (!FDataSet->GetFieldData(const_cast<TField*>(this), Result) || Result.IsNull() || Result.IsEmpty()) {
        // Value is left untouched here, so callers must look at the result before using it. Null
        // and unassigned both count as having no value.
        return false;
    }
    Value = std::move(Result);
    return true;
}

// Validation shows the value being validated, which only GetData knows.
bool TField::PeekData(TFieldDataPeek& Peek) const {
    return !FValidating && FDataSet && FDataSet->PeekFieldData(const_cast<TField*>(this), Peek);
}

void TField::SetData(const Variant& Value) {
    if (!FDataSet) {
        DatabaseErrorFmt(dbconsts::SDataSetMissing, {DisplayName()});
    }
    FDataSet->StoreFieldData(this, Value);
}

void TField::SetData(Variant&& Value) {
    if (!FDataSet) {
        DatabaseErrorFmt(dbconsts::SDataSetMissing, {DisplayName()});
    }
    FDataSet->StoreFieldData(this, std::move(Value));
}

void TField::AccessError(const String& TypeName) const {
    DatabaseErrorFmt(dbconsts::SFieldAccessError, {DisplayName(), TypeName});
}

Variant TField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? Value : Null();
}

void TField::SetAsVariant(const Variant& Value) {
    // Null and unassigned take the virtual Clear, so a kind that overrides Clear sees every
    // attempt to empty it through this method.
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    SetData(Value);
}

String TField::AsString() const {
    // AccessError does not return, which is why this and the similar accessors below have no
    // return statement. A typed field overrides the conversions it supports; the rest raise with
    // the field's display name and the requested type.
    AccessError(u"String");
}

void TField::SetAsString(const String& Value) {
    AccessError(u"String");
}

Integer TField::AsInteger() const {
    AccessError(u"Integer");
}

void TField::SetAsInteger(Integer Value) {
    AccessError(u"Integer");
}

Int64 TField::AsLargeInt() const {
    // Reading falls back on AsInteger, so a kind that overrides only AsInteger can be read as a
    // large integer too, within the range of Integer. Writing has no such fallback and raises.
    return AsInteger();
}

void TField::SetAsLargeInt(Int64 Value) {
    AccessError(u"LargeInt");
}

double TField::AsFloat() const {
    AccessError(u"Float");
}

void TField::SetAsFloat(double Value) {
    AccessError(u"Float");
}

bool TField::AsBoolean() const {
    AccessError(u"Boolean");
}

void TField::SetAsBoolean(bool Value) {
    AccessError(u"Boolean");
}

TDateTime TField::AsDateTime() const {
    AccessError(u"DateTime");
}

void TField::SetAsDateTime(TDateTime Value) {
    AccessError(u"DateTime");
}

Currency TField::AsCurrency() const {
    // Currency goes through double in both directions unless a kind overrides these two, so very
    // large amounts can lose their last decimals.
    return DoubleToCurr(AsFloat());
}

void TField::SetAsCurrency(Currency Value) {
    SetAsFloat(Value.ToDouble());
}

TBytes TField::AsBytes() const {
    AccessError(u"Bytes");
}

void TField::SetAsBytes(const TBytes& Value) {
    AccessError(u"Bytes");
}

void TField::GetTextValue(String& Text, bool DisplayText) const {
    Text = AsString();
}

void TField::SetTextValue(const String& Value) {
    SetAsString(Value);
}

String TField::Text() const {
    String Result;
    if (OnGetText) {
        // The event's sender is a writable field, as every handler expects.
        OnGetText(const_cast<TField*>(this), Result, false);
    } else {
        GetTextValue(Result, false);
    }
    return Result;
}

String TField::DisplayText() const {
    String Result;
    if (OnGetText) {
        // As in Text().
        OnGetText(const_cast<TField*>(this), Result, true);
    } else {
        GetTextValue(Result, true);
    }
    return Result;
}

void TField::SetText(const String& Value) {
    if (OnSetText) {
        OnSetText(this, Value);
        return;
    }
    SetTextValue(Value);
}

Variant TField::OldValue() const {
    if (!FDataSet) {
        DatabaseErrorFmt(dbconsts::SDataSetMissing, {DisplayName()});
    }
    // The temporary state makes the ordinary read path, AsVariant and GetData, deliver the old
    // value. It has to be restored on every way out, or later reads of any field in this dataset
    // would keep showing old values.
    const TDataSetState Saved = FDataSet->SetTempState(dsOldValue);
    Variant Result;
    try {
        Result = AsVariant();
    } catch (...) {
        FDataSet->RestoreState(Saved);
        throw;
    }
    FDataSet->RestoreState(Saved);
    return Result;
}

bool TField::IsNull() const {
    Variant Value;
    return !GetData(Value);
}

void TField::Clear() {
    SetData(Null());
}

bool TField::CanModify() const {
    // Calculated, lookup and aggregate fields are computed, so they are never open to editing,
    // whatever ReadOnly says.
    if (!FDataSet || (FFieldKind != fkData && FFieldKind != fkInternalCalc)) {
        return false;
    }
    return !FReadOnly && FDataSet->CanModify();
}

bool TField::IsValidChar(Char InputChar) const {
    return true;
}

void TField::FocusControl() {
    if (!FDataSet || !FDataSet->Active()) {
        return;
    }
    TField* Field = this;
    // The event carries the address of a local pointer, not the field itself, so a receiver must
    // use it during the call and not keep it.
    FDataSet->DataEvent(deFocusControl, reinterpret_cast<NativeInt>(&Field));
}

void TField::Validate(const Variant& Value) {
    if (!OnValidate) {
        return;
    }
    FValidateValue = Value;
    FValidating = true;
    try {
        OnValidate(this);
    } catch (...) {
        // A handler refuses a value by raising. The flag must be reset before the exception
        // travels on; otherwise GetData would keep answering with the refused value.
        FValidating = false;
        FValidateValue = Variant();
        throw;
    }
    FValidating = false;
    FValidateValue = Variant();
}

void TField::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

// --- TFields ---

TField* TFields::Fields(int Index) const {
    if (Index < 0 || Index >= Count()) {
        DatabaseError(dbconsts::SFieldIndexError, FDataSet);
    }
    return FList[Index];
}

void TFields::Add(TField* Field) {
    FList.push_back(Field);
}

void TFields::Remove(TField* Field) {
    // Takes out every entry for the field and does nothing if there is none. The field object
    // itself is not freed, since the list does not own it.
    std::erase(FList, Field);
}

int TFields::IndexOf(const TField* Field) const {
    const auto It = std::find(FList.begin(), FList.end(), Field);
    return It == FList.end() ? -1 : static_cast<int>(It - FList.begin());
}

TField* TFields::FindField(const String& FieldName) const {
    for (TField* Field : FList) {
        if (AnsiSameText(Field->FieldName(), FieldName)) {
            return Field;
        }
    }
    return nullptr;
}

TField* TFields::FieldByName(const String& FieldName) const {
    TField* Field = FindField(FieldName);
    if (!Field) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {FieldName}, FDataSet);
    }
    return Field;
}

TField* TFields::FieldByNumber(int FieldNo) const {
    for (TField* Field : FList) {
        // Only positive numbers identify a field; calculated and lookup fields have 0 or less and
        // may share a number, in which case the first in the list is returned.
        if (Field->FieldNo() == FieldNo) {
            return Field;
        }
    }
    return nullptr;
}

void TFields::CheckFieldName(const String& FieldName) const {
    if (FieldName.empty()) {
        DatabaseError(dbconsts::SFieldNameMissing, FDataSet);
    }
    if (FindField(FieldName)) {
        DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {FieldName}, FDataSet);
    }
}

void TFields::SetFieldIndex(TField* Field, int Value) {
    const int Cur = IndexOf(Field);
    if (Cur < 0) {
        return;
    }
    // Out-of-range positions are pulled to the nearest end: with four fields, -1 becomes 0 and 9
    // becomes 3. The list holds at least this field here, so the upper limit is never below 0.
    Value = std::clamp(Value, 0, Count() - 1);
    if (Value == Cur) {
        return;
    }
    FList.erase(FList.begin() + Cur);
    // Value is the final position, counted after the removal: moving A to 2 in A, B, C, D first
    // leaves B, C, D and then gives B, C, A, D.
    FList.insert(FList.begin() + Value, Field);
    Field->PropertyChanged(true);
}

// --- TFieldList ---

void TFieldList::Update() const {
    if (FUpdated) {
        return;
    }
    // Copies the pointers, not the fields. The copy stays in use until someone calls
    // SetUpdated(false), so code that adds or removes fields has to do that, as SetDataSet does.
    FList = FDataSet->Fields().Items();
    FUpdated = true;
}

int TFieldList::Count() const {
    Update();
    return static_cast<int>(FList.size());
}

TField* TFieldList::Fields(int Index) const {
    // The refresh must come before the range check, because the size of a stale list says nothing
    // about the current fields.
    Update();
    if (Index < 0 || Index >= static_cast<int>(FList.size())) {
        DatabaseError(dbconsts::SFieldIndexError, FDataSet);
    }
    return FList[Index];
}

TField* TFieldList::Find(const String& Name) const {
    Update();
    for (TField* Field : FList) {
        if (AnsiSameText(Field->FieldName(), Name)) {
            return Field;
        }
    }
    return nullptr;
}

TField* TFieldList::FieldByName(const String& Name) const {
    TField* Field = Find(Name);
    if (!Field) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {Name}, FDataSet);
    }
    return Field;
}

} // namespace kx
