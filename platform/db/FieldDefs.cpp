// FieldDefs.cpp: field and index definitions.
#include "platform/db/FieldDefs.h"

#include "platform/classes/TypInfo.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

// --- TFieldDef ---

const TClassRef& TFieldDef::StaticClass() {
    // Built on the first call and kept until the program ends, so the address may be handed out as
    // another class's parent. The parent is asked for through its own function, not as a global,
    // so no start-up order between files matters.
    static const TClassRef Ref = MakeClassRef<TFieldDef>(u"TFieldDef", &TCollectionItem::StaticClass());
    return Ref;
}

void TFieldDef::Create(TCollection* Collection) {
    TCollectionItem::Create(Collection);
}

// A source of another class, or null, fails the cast and is left to the base class. The fields are
// written directly, not through the setters: no duplicate-name check runs, and the precision
// survives, which SetDataType would have reset to 0. FFieldNo is not copied, so the target keeps
// its own position number.
void TFieldDef::Assign(const TPersistent* Source) {
    const auto* Def = dynamic_cast<const TFieldDef*>(Source);
    if (!Def) {
        TCollectionItem::Assign(Source);
        return;
    }
    // A definition may stand outside a collection, so both ends of the bracket test for one.
    // Inside a collection the bracket makes the six writes count as one change.
    if (Collection()) {
        Collection()->BeginUpdate();
    }
    FName = Def->FName;
    FDataType = Def->FDataType;
    FSize = Def->FSize;
    FPrecision = Def->FPrecision;
    FAttributes = Def->FAttributes;
    FInternalCalcField = Def->FInternalCalcField;
    if (Collection()) {
        Collection()->EndUpdate();
    }
}

// The cast is unchecked: a definition must live in a TFieldDefs or in no collection at all.
// Without a collection the result is null, which SetName and CreateField test for.
TFieldDefs* TFieldDef::FieldDefs() const {
    return static_cast<TFieldDefs*>(Collection());
}

// Names are unique without regard to case, but the early exit compares exactly. Changing "Id" to
// "ID" therefore gets past it, IndexOf finds this very definition, and Other == Index() lets the
// change through. An empty name skips the check, so several definitions may be unnamed at once.
void TFieldDef::SetName(const String& Value) {
    if (Value == FName) {
        return;
    }
    if (FieldDefs() && !Value.empty()) {
        const int Other = FieldDefs()->IndexOf(Value);
        if (Other >= 0 && Other != Index()) {
            DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {Value}, FieldDefs()->DataSet());
        }
    }
    FName = Value;
    Changed(false);
}

// A new type drops the precision, so callers must set the type first and the precision afterwards.
// The size is kept from the old type, except for a GUID, whose text has a fixed length: 32 hex
// digits, 4 hyphens and 2 braces make 38.
void TFieldDef::SetDataType(TFieldType Value) {
    if (Value == FDataType) {
        return;
    }
    FDataType = Value;
    FPrecision = 0;
    if (Value == ftGuid) {
        FSize = 38;
    }
    Changed(false);
}

// Zero is allowed and means that no size was given: CreateField then leaves the field class its
// own default. A negative size raises before anything is changed.
void TFieldDef::SetSize(int Value) {
    if (Value < 0) {
        DatabaseError(dbconsts::SInvalidFieldSize);
    }
    if (Value == FSize) {
        return;
    }
    FSize = Value;
    Changed(false);
}

// No range is applied here. CreateField passes on values above 0, and the field class limits them
// itself: 20 becomes 15 in a TFloatField.
void TFieldDef::SetPrecision(int Value) {
    if (Value == FPrecision) {
        return;
    }
    FPrecision = Value;
    Changed(false);
}

void TFieldDef::SetAttributes(TFieldAttributes Value) {
    if (Value == FAttributes) {
        return;
    }
    FAttributes = Value;
    Changed(false);
}

// Edits a copy of the set and hands it to SetAttributes, so that a flag which already has the
// wanted state causes no notification.
void TFieldDef::SetRequired(bool Value) {
    TFieldAttributes Attrs = FAttributes;
    if (Value) {
        Attrs.Include(faRequired);
    } else {
        Attrs.Exclude(faRequired);
    }
    SetAttributes(Attrs);
}

void TFieldDef::SetInternalCalcField(bool Value) {
    if (Value == FInternalCalcField) {
        return;
    }
    FInternalCalcField = Value;
    Changed(false);
}

// Needs a dataset, since the dataset chooses the field class for the type; a definition without
// one raises. The caller gets either a fully set field already joined to the dataset or an
// exception, not a half-made field.
TField* TFieldDef::CreateField(TComponent* AOwner, const String& FieldName) {
    TDataSet* DataSet = FieldDefs() ? FieldDefs()->DataSet() : nullptr;
    if (!DataSet) {
        DatabaseErrorFmt(dbconsts::SDataSetMissing, {FName});
    }
    const TClassRef& Class = DataSet->GetFieldClass(FDataType);
    TField* Result = CreateFieldOfClass(Class, AOwner);
    try {
        // With size 0 the field keeps what its class set in Create: an ftString definition without
        // a size gives a TStringField of 20. Blob types get their size even when it is 0.
        if (FSize != 0 || IsBlobFieldType(FDataType)) {
            Result->SetSize(FSize);
        }
        Result->SetFieldName(FieldName.empty() ? FName : FieldName);
        Result->SetRequired(FAttributes.Contains(faRequired));
        Result->SetReadOnly(FAttributes.Contains(faReadonly));
        Result->SetVisible(!FAttributes.Contains(faHiddenCol));
        if (FInternalCalcField) {
            Result->SetFieldKind(fkInternalCalc);
        }
        // Precision is no member of TField, so the classes that have one are tried in turn; a
        // field of another class ignores it. TFloatField also covers its descendants, so a
        // precision of 12 replaces the 7 a TSingleField starts with.
        if (FPrecision > 0) {
            if (auto* Float = dynamic_cast<TFloatField*>(Result)) {
                Float->SetPrecision(FPrecision);
            } else if (auto* Bcd = dynamic_cast<TBCDField*>(Result)) {
                Bcd->SetPrecision(FPrecision);
            } else if (auto* FmtBcd = dynamic_cast<TFMTBCDField*>(Result)) {
                FmtBcd->SetPrecision(FPrecision);
            }
        }
        // Joining comes last, so the dataset receives a field whose name, size and kind are
        // already set.
        Result->SetDataSet(DataSet);
    } catch (...) {
        // AOwner already owns the field at this point; without Free a failed call would leave a
        // stray field behind in it.
        Result->Free();
        throw;
    }
    return Result;
}

// --- TFieldDefs ---

const TClassRef& TFieldDefs::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TFieldDefs>(u"TFieldDefs", &TOwnedCollection::StaticClass());
    return Ref;
}

// The item class given here is what makes the unchecked casts in Items and AddFieldDef hold: the
// collection creates TFieldDef items.
void TFieldDefs::Create(TDataSet* ADataSet) {
    TOwnedCollection::Create(ADataSet, TFieldDef::StaticClass());
    FDataSet = ADataSet;
}

TFieldDef* TFieldDefs::Items(int Index) const {
    return static_cast<TFieldDef*>(TCollection::Items(Index));
}

TFieldDef* TFieldDefs::AddFieldDef() {
    return static_cast<TFieldDef*>(TCollection::Add());
}

// All arguments are checked before an item is added, so a refused call leaves the collection as it
// was. The setters run in a fixed order: type before size, because SetDataType may set a size
// itself. A GUID added without a size gets 38, and a size given by the caller overrides that.
void TFieldDefs::Add(const String& Name, TFieldType DataType, int Size, bool Required) {
    if (Name.empty()) {
        DatabaseError(dbconsts::SFieldNameMissing, FDataSet);
    }
    if (IndexOf(Name) >= 0) {
        DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {Name}, FDataSet);
    }
    if (Size < 0) {
        DatabaseError(dbconsts::SInvalidFieldSize);
    }
    BeginUpdate();
    try {
        TFieldDef* Def = AddFieldDef();
        Def->SetName(Name);
        Def->SetDataType(DataType);
        if (Size != 0) {
            Def->SetSize(Size);
        }
        Def->SetRequired(Required);
    } catch (...) {
        // The bracket must be closed on this path too, or the collection would stay in update mode
        // and report no later change.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// A linear scan that returns the first match. SetName and Add rely on its ignoring case to keep
// names unique.
int TFieldDefs::IndexOf(const String& Name) const {
    for (int I = 0; I < Count(); ++I) {
        if (AnsiSameText(Items(I)->Name(), Name)) {
            return I;
        }
    }
    return -1;
}

// Raises rather than returning null, so the result needs no test; TFieldDefList::Find is the one
// that returns null.
TFieldDef* TFieldDefs::Find(const String& Name) const {
    const int Index = IndexOf(Name);
    if (Index < 0) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {Name}, FDataSet);
    }
    return Items(Index);
}

// Does nothing while the definitions are current. The flag is not set here: until someone calls
// SetUpdated(true), every further call asks the dataset again.
void TFieldDefs::Update() {
    if (!FUpdated && FDataSet) {
        FDataSet->InitFieldDefs();
    }
}

// The notification hook of the collection, not the refresh: Update() without an argument pulls
// definitions in, this one reports that they changed. The flag falls before the dataset is told,
// so a dataset that looks at Updated() during the call already sees false. Item is not used, as
// one changed item makes the whole collection stale.
void TFieldDefs::Update(TCollectionItem* Item) {
    FUpdated = false;
    if (FDataSet) {
        FDataSet->DefinitionsChanged(this);
    }
}

// --- TFieldDefList ---

int TFieldDefList::Count() const {
    // Each reading method rebuilds the list first, so a loop over Count() and FieldDefs(I)
    // rebuilds it at every step; keep the results in locals where that matters.
    Update();
    return static_cast<int>(FList.size());
}

// Index counts the visible definitions, so it can differ from the index in TFieldDefs. With A, a
// hidden B and C, FieldDefs(1) is C here while Items(1) there is B.
TFieldDef* TFieldDefList::FieldDefs(int Index) const {
    Update();
    if (Index < 0 || Index >= static_cast<int>(FList.size())) {
        DatabaseError(dbconsts::SFieldIndexError, FDataSet);
    }
    return FList[Index];
}

const String& TFieldDefList::Names(int Index) const {
    return FieldDefs(Index)->Name();
}

// Returns null for an unknown name, and for a hidden definition while HiddenFields is off;
// FieldByName turns that null into an exception.
TFieldDef* TFieldDefList::Find(const String& Name) const {
    Update();
    for (TFieldDef* Def : FList) {
        if (AnsiSameText(Def->Name(), Name)) {
            return Def;
        }
    }
    return nullptr;
}

TFieldDef* TFieldDefList::FieldByName(const String& Name) const {
    TFieldDef* Def = Find(Name);
    if (!Def) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {Name}, FDataSet);
    }
    return Def;
}

// Const because only the mutable cache changes. The list holds bare pointers to items the
// collection owns, so it is emptied and refilled rather than patched, and no pointer from an
// earlier call is kept. FDataSet must not be null.
void TFieldDefList::Update() const {
    FList.clear();
    const TFieldDefs& Defs = FDataSet->FieldDefs();
    for (int I = 0; I < Defs.Count(); ++I) {
        TFieldDef* Def = Defs.Items(I);
        if (Def->Attributes().Contains(faHiddenCol) && !Defs.HiddenFields()) {
            continue;
        }
        FList.push_back(Def);
    }
}

// --- TIndexDef ---

const TClassRef& TIndexDef::StaticClass() {
    using T = TIndexDef;
    // Unlike the other classes here, this one registers its properties, each with getter and
    // setter, so a value set by property name passes the same checks as a direct call, such as the
    // duplicate test in SetName.
    static const TClassRef Ref = TClassBuilder<T>(u"TIndexDef", &TCollectionItem::StaticClass())
                                     .StrProp(u"Name", &T::Name, &T::SetName)
                                     .StrProp(u"CaseInsFields", &T::CaseInsFields, &T::SetCaseInsFields)
                                     .StrProp(u"DescFields", &T::DescFields, &T::SetDescFields)
                                     .StrProp(u"Expression", &T::Expression, &T::SetExpression)
                                     .StrProp(u"Fields", &T::Fields, &T::SetFields)
                                     .SetProp(u"Options", &T::Options, &T::SetOptions,
                                              {u"ixPrimary", u"ixUnique", u"ixDescending", u"ixCaseInsensitive",
                                               u"ixExpression", u"ixNonMaintained"})
                                     .Default(TIndexOptions{})
                                     .StrProp(u"Source", &T::Source, &T::SetSource)
                                     .IntProp(u"GroupingLevel", &T::GroupingLevel, &T::SetGroupingLevel)
                                     .Default(0)
                                     .Build();
    return Ref;
}

// Copies past the setters, so the duplicate-name check does not run, and reports one change at the
// end instead of one for each field.
void TIndexDef::Assign(const TPersistent* Source) {
    const auto* Def = dynamic_cast<const TIndexDef*>(Source);
    if (!Def) {
        TCollectionItem::Assign(Source);
        return;
    }
    FName = Def->FName;
    FFields = Def->FFields;
    FDescFields = Def->FDescFields;
    FCaseInsFields = Def->FCaseInsFields;
    FExpression = Def->FExpression;
    FSource = Def->FSource;
    FOptions = Def->FOptions;
    FGroupingLevel = Def->FGroupingLevel;
    Changed(false);
}

// Works as TFieldDef::SetName does: case is ignored, the index may change the case of its own
// name, and empty names are not compared.
void TIndexDef::SetName(const String& Value) {
    if (Value == FName) {
        return;
    }
    auto* Defs = static_cast<TIndexDefs*>(Collection());
    if (Defs && !Value.empty()) {
        const int Other = Defs->IndexOf(Value);
        if (Other >= 0 && Other != Index()) {
            DatabaseErrorFmt(dbconsts::SDuplicateIndexName, {Value}, Defs->DataSet());
        }
    }
    FName = Value;
    Changed(false);
}

void TIndexDef::SetFields(const String& Value) {
    if (Value == FFields) {
        return;
    }
    FFields = Value;
    Changed(false);
}

void TIndexDef::SetOptions(TIndexOptions Value) {
    if (Value == FOptions) {
        return;
    }
    FOptions = Value;
    Changed(false);
}

void TIndexDef::SetDescFields(const String& Value) {
    if (Value == FDescFields) {
        return;
    }
    FDescFields = Value;
    Changed(false);
}

void TIndexDef::SetCaseInsFields(const String& Value) {
    if (Value == FCaseInsFields) {
        return;
    }
    FCaseInsFields = Value;
    Changed(false);
}

void TIndexDef::SetExpression(const String& Value) {
    if (Value == FExpression) {
        return;
    }
    FExpression = Value;
    Changed(false);
}

void TIndexDef::SetGroupingLevel(int Value) {
    if (Value == FGroupingLevel) {
        return;
    }
    FGroupingLevel = Value;
    Changed(false);
}

// --- TIndexDefs ---

const TClassRef& TIndexDefs::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TIndexDefs>(u"TIndexDefs", &TOwnedCollection::StaticClass());
    return Ref;
}

void TIndexDefs::Create(TDataSet* ADataSet) {
    TOwnedCollection::Create(ADataSet, TIndexDef::StaticClass());
    FDataSet = ADataSet;
}

TIndexDef* TIndexDefs::Items(int Index) const {
    return static_cast<TIndexDef*>(TCollection::Items(Index));
}

TIndexDef* TIndexDefs::AddIndexDef() {
    return static_cast<TIndexDef*>(TCollection::Add());
}

// An index may be unnamed, unlike a field definition, so only a non-empty name is tested for
// duplicates. The test comes before the item is added, and a refused call changes nothing.
void TIndexDefs::Add(const String& Name, const String& Fields, TIndexOptions Options) {
    if (!Name.empty() && IndexOf(Name) >= 0) {
        DatabaseErrorFmt(dbconsts::SDuplicateIndexName, {Name}, FDataSet);
    }
    BeginUpdate();
    try {
        TIndexDef* Def = AddIndexDef();
        Def->SetName(Name);
        Def->SetFields(Fields);
        Def->SetOptions(Options);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TIndexDefs::IndexOf(const String& Name) const {
    for (int I = 0; I < Count(); ++I) {
        if (AnsiSameText(Items(I)->Name(), Name)) {
            return I;
        }
    }
    return -1;
}

TIndexDef* TIndexDefs::Find(const String& Name) const {
    const int Index = IndexOf(Name);
    if (Index < 0) {
        DatabaseErrorFmt(dbconsts::SIndexNotFound, {Name}, FDataSet);
    }
    return Items(Index);
}

// An exact match ends the search at once; a partial one is only remembered, as an exact one may
// follow. With indexes "Name;City" and "Name", asking for "Name" gives the second; without the
// second it gives the first. "City" finds neither, since it does not lead. Expression indexes are
// passed over, and the case option must be the one asked for.
TIndexDef* TIndexDefs::GetIndexForFields(const String& Fields, bool CaseInsensitive) const {
    TIndexDef* Partial = nullptr;
    const int Length = static_cast<int>(Fields.size());
    for (int I = 0; I < Count(); ++I) {
        TIndexDef* Def = Items(I);
        if (Def->Options().Contains(ixExpression)) {
            continue;
        }
        if (CaseInsensitive != Def->Options().Contains(ixCaseInsensitive)) {
            continue;
        }
        if (AnsiSameText(Def->Fields(), Fields)) {
            return Def;
        }
        const String& Own = Def->Fields();
        // The length test comes first so that Own[Length] exists. The separator test keeps "Name"
        // from matching an index on "NameKey".
        const bool Leading =
            static_cast<int>(Own.size()) > Length && AnsiSameText(Own.substr(0, Length), Fields) && Own[Length] == u';';
        if (Leading && !Partial) {
            Partial = Def;
        }
    }
    return Partial;
}

// The whole case-sensitive search comes first, so an index that merely begins with Fields wins
// over an exact case-insensitive one.
TIndexDef* TIndexDefs::FindIndexForFields(const String& Fields) const {
    TIndexDef* Def = GetIndexForFields(Fields, false);
    if (!Def) {
        Def = GetIndexForFields(Fields, true);
    }
    if (!Def) {
        DatabaseErrorFmt(dbconsts::SNoIndexForFields, {Fields}, FDataSet);
    }
    return Def;
}

// The same stale-only refresh as in TFieldDefs; the flag stays false until SetUpdated(true) is
// called.
void TIndexDefs::Update() {
    if (!FUpdated && FDataSet) {
        FDataSet->UpdateIndexDefs();
    }
}

// Marks the definitions stale and no more: in contrast to TFieldDefs, the dataset is not told.
void TIndexDefs::Update(TCollectionItem* Item) {
    FUpdated = false;
}

} // namespace kx
