// MTDataStructKx.cpp: field structure and field definitions; see the header for ownership and
// invariants. The tables of subtypes below are in the order of the subtype enumerations.
#include "memtable/MTDataStructKx.h"

#include "gridbase/DataSetFeaturesKx.h"

#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/ValueConversionsKx.h"

#include "platform/classes/Filer.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DBConsts.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace kx {

namespace {

// A subtype is kept as a position: the DataType methods index these tables with the enum value,
// and SubtypeForType turns a found position back into the enum. Position 2 of NumericTypes is
// ftWord, so subtype 2 reads as ftWord and ftWord is stored as subtype 2. Inserting or swapping an
// entry needs the same edit in the enumeration and in the name list that the class passes to
// EnumProp, or stored subtypes change their meaning.
constexpr TFieldType StringTypes[] = {ftString, ftFixedChar, ftWideString, ftGuid, ftFixedWideChar, ftOraInterval};
constexpr TFieldType NumericTypes[] = {ftSmallint, ftInteger, ftWord,     ftFloat,    ftCurrency, ftBCD,      ftAutoInc,
                                       ftLargeint, ftFMTBcd,  ftLongWord, ftShortint, ftByte,     ftExtended, ftSingle};
constexpr TFieldType DateTimeTypes[] = {ftDate, ftTime, ftDateTime};
constexpr TFieldType InterfaceTypes[] = {ftInterface, ftIDispatch};
// The byte types belong to the variant kind here, not to the blob kind. DataFieldClassForType
// looks in this table before it asks IsBlobFieldType, so ftBytes and ftVarBytes get
// TMTVariantDataFieldKx, although their values are held as byte arrays.
constexpr TFieldType VariantTypes[] = {ftVariant, ftBytes, ftVarBytes};
constexpr TFieldType TimeStampTypes[] = {ftTimeStamp, ftOraTimeStamp, ftTimeStampOffset};

const Char* const CanNotAssignDataType = u"Can not assign DataType from Field";

// The subtype whose data type is FieldType; raises for a type the kind does not stand for.
template <class E, std::size_t N> E SubtypeForType(const TFieldType (&Types)[N], TFieldType FieldType) {
    const auto* It = std::find(std::begin(Types), std::end(Types), FieldType);
    if (It == std::end(Types)) {
        // A miss has to raise. It points at position N, one past the last entry, and casting that
        // would give an enum value outside the table, which DataType() would later use as an
        // index.
        throw Exception(CanNotAssignDataType);
    }
    // The distance from the start of the table is the enum value: ftDateTime is at position 2 of
    // DateTimeTypes, so it becomes the third subtype of that kind.
    return static_cast<E>(It - std::begin(Types));
}

// Plain ASCII ranges, independent of the locale, since the result ends up in a component name.
// Accented letters are rejected like blanks and punctuation.
bool IsIdentChar(Char C) {
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_';
}

// Drops the characters that do not fit and joins the rest in order: "Order No" becomes "OrderNo"
// and "Größe" becomes "Gre". The result can be empty or start with a digit; MakeComponentName
// deals with both.
String CleanIdent(const String& Text) {
    String Result;
    std::copy_if(Text.begin(), Text.end(), std::back_inserter(Result), IsIdentChar);
    return Result;
}

bool IsStringKind(const TMTDataFieldKx* Field) {
    return dynamic_cast<const TMTStringDataFieldKx*>(Field) != nullptr;
}

// One value of a record carried over to a new definition (record conversion of Assign).
Variant ConvertValue(const Variant& Value, const TMTDataFieldKx& Current, const TMTDataFieldKx& New) {
    Variant Result;
    try {
        CastVariantToType(Result, Value, New.VarDataType());
    } catch (const EVariantTypeCastError&) {
        // A value that cannot be cast, such as the text "abc" going to an integer field, becomes
        // Null, so one bad value does not stop the conversion of the table. Exceptions of other
        // types still leave the function, and ConvertRecords then has changed no record yet.
        return Null();
    }
    // From here on the work is about cutting text to the new size, so a result that is not a
    // string, or a new field that is not of the string kind, is finished.
    if (!VarIsStr(Result) || !IsStringKind(&New)) {
        return Result;
    }
    // A string that moves to a field of equal or larger size is taken to fit already, so its
    // length is not measured. A value from another kind has no such bound: the number 12345 cast
    // for a string field of size 3 goes on to the length test.
    if (IsStringKind(&Current) && New.Size() >= Current.Size()) {
        return Result;
    }
    const String Text = Result.AsString();
    if (static_cast<int>(Text.size()) <= New.Size()) {
        return Result;
    }
    // The cut text is cast again, because the Variant built from a String need not have the value
    // type the new field asks for. With size 3, "12345" becomes "123". The max() keeps a negative
    // size from turning into a huge unsigned length; it gives an empty text instead.
    Variant Cut;
    CastVariantToType(Cut, Variant(Text.substr(0, static_cast<std::size_t>(std::max(New.Size(), 0)))),
                      New.VarDataType());
    return Cut;
}

// Brackets a group of structure changes, so that the single field changes stay quiet and
// StructChanged runs once when the outermost bracket closes. The closing call passes true, so it
// reports a change even when the scope is left by an exception, as part of the fields may have
// been replaced by then.
class TStructUpdateGuard {
public:
    explicit TStructUpdateGuard(TMTDataStructKx& Struct) : FStruct(Struct) { FStruct.BeginUpdate(); }
    // EndUpdate reaches StructChanged and its event handler, which may throw. Destructors are
    // noexcept by default and such an exception would end the program, hence noexcept(false). The
    // count of exceptions in flight, taken at construction, goes to RunCleanup so that it can tell
    // a normal exit from stack unwinding.
    ~TStructUpdateGuard() noexcept(false) {
        RunCleanup(FUncaught, [this] { FStruct.EndUpdate(true); });
    }
    TStructUpdateGuard(const TStructUpdateGuard&) = delete;
    TStructUpdateGuard& operator=(const TStructUpdateGuard&) = delete;

private:
    TMTDataStructKx& FStruct;
    int FUncaught = std::uncaught_exceptions();
};

// The same bracket for the field definitions that BuildFieldDefsFromStruct refills: the
// definitions leave update mode on an early exit too, and an exception from EndUpdate can pass
// through the destructor.
class TFieldDefsUpdateGuard {
public:
    explicit TFieldDefsUpdateGuard(TFieldDefs& Defs) : FDefs(Defs) { FDefs.BeginUpdate(); }
    ~TFieldDefsUpdateGuard() noexcept(false) {
        RunCleanup(FUncaught, [this] { FDefs.EndUpdate(); });
    }
    TFieldDefsUpdateGuard(const TFieldDefsUpdateGuard&) = delete;
    TFieldDefsUpdateGuard& operator=(const TFieldDefsUpdateGuard&) = delete;

private:
    TFieldDefs& FDefs;
    int FUncaught = std::uncaught_exceptions();
};

// The default is a parameter because it must equal the alignment a new field of that kind starts
// with: a property at its default is not written to the stream, so after loading the field keeps
// what Create gave it. Numeric fields pass taRightJustify for this reason, and their Create sets
// the same value.
template <class T> TClassBuilder<T>& AlignmentProp(TClassBuilder<T>& B, TAlignment Default) {
    return B
        .EnumProp(u"Alignment", &TMTDataFieldKx::Alignment, &TMTDataFieldKx::SetAlignment,
                  {u"taLeftJustify", u"taRightJustify", u"taCenter"})
        .Default(Default);
}

// Whether the width is written is decided by DisplayWidthStored and not by comparison with a fixed
// default, because the default width differs between kinds and with the size or precision of the
// field.
template <class T> TClassBuilder<T>& DisplayWidthProp(TClassBuilder<T>& B) {
    return B.IntProp(u"DisplayWidth", &TMTDataFieldKx::DisplayWidth, &TMTDataFieldKx::SetDisplayWidth)
        .Stored(&TMTDataFieldKx::DisplayWidthStored);
}

template <class T> TClassBuilder<T>& RequiredProp(TClassBuilder<T>& B) {
    return B.BoolProp(u"Required", &TMTDataFieldKx::Required, &TMTDataFieldKx::SetRequired).Default(false);
}

template <class T> TClassBuilder<T>& VisibleProp(TClassBuilder<T>& B) {
    return B.BoolProp(u"Visible", &TMTDataFieldKx::Visible, &TMTDataFieldKx::SetVisible).Default(true);
}

// The seven display properties most kinds publish, in stream order.
template <class T> TClassBuilder<T>& CommonDisplayProps(TClassBuilder<T>& B, TAlignment DefaultAlignment) {
    // The helpers add to the builder they are given and return it, so the order of the calls is
    // the order of the properties in the stream. Kinds that lack one of these properties, such as
    // the interface and reference kinds, put their own selection together from the same helpers.
    AlignmentProp(B, DefaultAlignment)
        .StrProp(u"DefaultExpression", &TMTDataFieldKx::DefaultExpression, &TMTDataFieldKx::SetDefaultExpression)
        .StrProp(u"DisplayLabel", &TMTDataFieldKx::DisplayLabel, &TMTDataFieldKx::SetDisplayLabel);
    DisplayWidthProp(B).StrProp(u"EditMask", &TMTDataFieldKx::EditMask, &TMTDataFieldKx::SetEditMask);
    return VisibleProp(RequiredProp(B));
}

} // namespace

// Maps a field type to the Variant type its values are stored as. Several field types share one
// value type, so the mapping cannot be reversed: a varInteger value may come from ftInteger,
// ftWord or ftAutoInc.
TVarType FieldTypeToVarType(TFieldType DataType) {
    switch (DataType) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftOraClob:
    case ftGuid:
    case ftOraInterval:
        return varString;
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return varOleStr;
    case ftSmallint:
        return varSmallint;
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return varInteger;
    case ftShortint:
        return varShortInt;
    case ftByte:
        return varByte;
    case ftLongWord:
        return varLongWord;
    case ftLargeint:
        return varInt64;
    case ftSingle:
        return varSingle;
    case ftFloat:
    case ftExtended:
        return varDouble;
    case ftCurrency:
    case ftBCD:
        // Currency is a fixed-point type with four decimals, so an ftBCD value such as 1.23456
        // cannot keep its fifth decimal. ftFMTBcd has a value type of its own further down.
        return varCurrency;
    case ftDate:
    case ftTime:
    case ftDateTime:
        // Dates, times and their combination share varDate, which holds days in the whole part and
        // the time of day in the fraction; the difference between the three lives in the field
        // type alone.
        return varDate;
    case ftBoolean:
        return varBoolean;
    case ftVariant:
        return varVariant;
    case ftInterface:
        return varUnknown;
    case ftIDispatch:
        return varDispatch;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return varByteArrayKx;
    case ftTimeStamp:
    case ftOraTimeStamp:
        return VarSQLTimeStamp();
    case ftTimeStampOffset:
        return VarSQLTimeStampOffset();
    case ftFMTBcd:
        return VarFMTBcd();
    case ftObject:
        return varEmpty;
    default:
        // Types with no case above, ftUnknown among them, give varError. There is no exception
        // here, so a caller that needs a usable value type has to test for it.
        return varError;
    }
}

// Picks the definition class for a data type by searching the subtype tables, so a type added to a
// table is found here without further edits. The result refers to a static class reference and
// must not be freed. Null means that no kind fits; both callers in this unit turn that into a
// database error.
const TClassRef* DataFieldClassForType(TFieldType DataType) {
    const auto In = [DataType](const auto& Types) {
        return std::find(std::begin(Types), std::end(Types), DataType) != std::end(Types);
    };
    if (In(StringTypes)) {
        return &TMTStringDataFieldKx::StaticClass();
    }
    if (In(NumericTypes)) {
        return &TMTNumericDataFieldKx::StaticClass();
    }
    if (In(DateTimeTypes)) {
        return &TMTDateTimeDataFieldKx::StaticClass();
    }
    if (In(VariantTypes)) {
        return &TMTVariantDataFieldKx::StaticClass();
    }
    if (In(InterfaceTypes)) {
        return &TMTInterfaceDataFieldKx::StaticClass();
    }
    if (In(TimeStampTypes)) {
        return &TMTSQLTimeStampDataFieldKx::StaticClass();
    }
    if (DataType == ftBoolean) {
        return &TMTBooleanDataFieldKx::StaticClass();
    }
    if (DataType == ftUnknown) {
        return &TMTRefObjectFieldKx::StaticClass();
    }
    // Blob types are asked for after the tables, so a type that is listed in a table keeps the
    // class of that table even if IsBlobFieldType accepts it as well.
    if (IsBlobFieldType(DataType)) {
        return &TMTBlobDataFieldKx::StaticClass();
    }
    return nullptr;
}

// --- TMTDataStructKx ---

const TClassRef& TMTDataStructKx::StaticClass() {
    // A function-local static is built on the first call, and the parent's reference is requested
    // inside its initializer. The base class reference therefore exists before the derived one,
    // whichever class is used first. The StaticClass methods of the field kinds rely on the same
    // rule.
    static const TClassRef Ref = MakeClassRef<TMTDataStructKx>(u"TMTDataStructKx", &TComponent::StaticClass());
    return Ref;
}

void TMTDataStructKx::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    // The link to the table data comes from the owner. With an owner of another class, or with
    // none, it stays null: changes are then not checked against views, there are no records to
    // reshape, and StructChanged just calls the event.
    FMemTableData = dynamic_cast<TMemTableDataKx*>(AOwner);
}

void TMTDataStructKx::Destroy() {
    // Clear has to come before the inherited Destroy, while the list is intact and the fields can
    // still be released one by one. The check inside it does not refuse at this point, because the
    // component is already in the destroying state.
    Clear();
    TComponent::Destroy();
}

TMTDataFieldKx* TMTDataStructKx::GetDataField(int Index) const {
    if (Index < 0 || Index >= Count()) {
        throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    }
    return FList[static_cast<std::size_t>(Index)];
}

// Gate for changes to the structure: the table data may refuse while its views are not steady.
// Methods call it before they touch the list or a property, so a refusal leaves the structure as
// it was. A structure under destruction skips the gate, since it cannot be kept alive by a
// refusal.
void TMTDataStructKx::CheckChangeAllowed() const {
    if (FMemTableData && !ComponentState().Contains(csDestroying)) {
        FMemTableData->CheckViewsSteady(u"The structure", FMemTableData->Owner());
    }
}

void TMTDataStructKx::Clear() {
    CheckChangeAllowed();
    std::vector<TMTDataFieldKx*> Fields;
    // The list is emptied first and the fields are freed from the local copy. Each field also
    // loses its back link before Free; otherwise its Destroy would call ForgetField, which would
    // take a value out of the records and send a notification for each field. Clear itself leaves
    // the records' values alone, and Assign depends on that.
    Fields.swap(FList);
    for (TMTDataFieldKx* Field : Fields) {
        Field->FDataStruct = nullptr;
        Field->Free();
    }
    FieldChanged();
}

// Makes a field of the given class, owned by this structure, and appends it to the list. The class
// must be a concrete descendant of TMTDataFieldKx, since the new instance is cast without a
// further check.
TMTDataFieldKx* TMTDataStructKx::CreateField(const TClassRef& FieldClass) {
    if (!FieldClass.InheritsFrom(TMTDataFieldKx::StaticClass()) || FieldClass.IsAbstract()) {
        throw EInvalidCast(u"TMTDataStructKx.CreateField: " + FieldClass.ClassName() + u" is not a field class");
    }
    // Asked here although InsertField asks again: a refusal at this point comes before the object
    // is made, so there is nothing to release.
    CheckChangeAllowed();
    auto* Field = detail::Construct(static_cast<TMTDataFieldKx*>(FieldClass.NewInstance()), this);
    Field->SetDataStruct(this);
    // Ids come from a counter that Clear and RemoveField do not turn back, so an id freed by a
    // removal is not handed out again by this method.
    Field->FFieldId = FNextFieldId++;
    return Field;
}

// Appends the field and gives the existing records a Null value for it. The field is pushed before
// ReshapeRecords runs, because that method takes Count() - 1 as the width the records had until
// now. Called with three fields present, Count() is 4 and the new value goes to position 3.
void TMTDataStructKx::InsertField(TMTDataFieldKx* Field) {
    CheckChangeAllowed();
    FList.push_back(Field);
    Field->FDataStruct = this;
    ReshapeRecords(Count() - 1, true);
    FieldChanged();
}

// Takes the field out without freeing it. If this structure owned it, that ownership ends too, so
// the caller must free the field or put it into another structure. A null field, or one that
// belongs elsewhere, is ignored.
void TMTDataStructKx::RemoveField(TMTDataFieldKx* Field) {
    if (!Field || Field->FDataStruct != this) {
        return;
    }
    CheckChangeAllowed();
    const auto Pos = std::find(FList.begin(), FList.end(), Field);
    if (Pos != FList.end()) {
        // The records are reshaped while the field is still in the list. After the erase Count()
        // would be one too small, the records would not match the expected width, and
        // ReshapeRecords would leave the stale value in them.
        ReshapeRecords(static_cast<int>(Pos - FList.begin()), false);
    }
    std::erase(FList, Field);
    if (Field->Owner() == this) {
        RemoveComponent(Field);
    }
    Field->FDataStruct = nullptr;
    FieldChanged();
}

// Counterpart of RemoveField for a field that is being destroyed. It does not ask whether the
// change is allowed, since BeforeDestruction has done so and destruction can no longer be stopped.
// It leaves the ownership alone, because the field's inherited Destroy ends that.
void TMTDataStructKx::ForgetField(TMTDataFieldKx* Field) {
    const auto Pos = std::find(FList.begin(), FList.end(), Field);
    if (Pos != FList.end()) {
        ReshapeRecords(static_cast<int>(Pos - FList.begin()), false);
    }
    std::erase(FList, Field);
    Field->FDataStruct = nullptr;
    FieldChanged();
}

void TMTDataStructKx::MoveField(TMTDataFieldKx* Field, int NewIndex) {
    const int OldIndex = Field->Index();
    if (NewIndex < 0 || NewIndex >= Count()) {
        throw EListError(Format(u"List index out of bounds (%d)", {NewIndex}));
    }
    CheckChangeAllowed();
    FList.erase(FList.begin() + OldIndex);
    FList.insert(FList.begin() + NewIndex, Field);
    StructChanged();
}

// Raises for an empty name and for one that another field has in a different letter case: with
// "Price" in the list, "PRICE" is refused. A field that is renamed must not be checked against
// itself; SetFieldName and the field's Assign see to that before they call.
void TMTDataStructKx::CheckFieldName(const String& FieldName) const {
    if (FieldName.empty()) {
        DatabaseError(dbconsts::SFieldNameMissing, FMemTableData);
    }
    if (FindField(FieldName)) {
        DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {FieldName}, FMemTableData);
    }
}

TMTDataFieldKx* TMTDataStructKx::FindField(const String& FieldName) const {
    for (TMTDataFieldKx* Field : FList) {
        if (AnsiSameText(Field->FieldName(), FieldName)) {
            return Field;
        }
    }
    return nullptr;
}

TMTDataFieldKx* TMTDataStructKx::FindFieldByGIUD(const String& GUID) const {
    for (TMTDataFieldKx* Field : FList) {
        if (Field->GUID() == GUID) {
            return Field;
        }
    }
    return nullptr;
}

void TMTDataStructKx::FieldNotFound(const String& FieldName) const {
    DatabaseErrorFmt(dbconsts::SFieldNotFound, {FieldName}, this);
}

TMTDataFieldKx* TMTDataStructKx::FieldByName(const String& FieldName) const {
    TMTDataFieldKx* Field = FindField(FieldName);
    if (!Field) {
        // FieldNotFound raises a database error, so the return below is reached with a valid field
        // and callers need no null test.
        FieldNotFound(FieldName);
    }
    return Field;
}

int TMTDataStructKx::FieldIndex(const String& FieldName) const {
    for (std::size_t I = 0; I < FList.size(); ++I) {
        if (SameText(FList[I]->FieldName(), FieldName)) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

// A missing name is treated in two ways. A single name that is not found gives an empty result,
// while a list with a semicolon goes through GetFieldList and raises for the first unknown name.
// "A;B" gives the two positions in the order of the names, not of the structure.
std::vector<int> TMTDataStructKx::FieldsIndex(const String& FieldNames) const {
    std::vector<int> Result;
    if (FieldNames.find(u';') == String::npos) {
        const int Index = FieldIndex(FieldNames);
        if (Index >= 0) {
            Result.push_back(Index);
        }
        return Result;
    }
    std::vector<TMTDataFieldKx*> Fields;
    GetFieldList(&Fields, FieldNames);
    for (const TMTDataFieldKx* Field : Fields) {
        Result.push_back(Field->Index());
    }
    return Result;
}

// Splits the semicolon list and looks up each name. ExtractFieldName moves Pos, which counts from
// 1, past the name and its separator, and that ends the loop. An empty text adds nothing.
void TMTDataStructKx::GetFieldList(std::vector<TMTDataFieldKx*>* List, const String& FieldNames) const {
    std::vector<TMTDataFieldKx*> Found;
    int Pos = 1;
    while (Pos <= static_cast<int>(FieldNames.size())) {
        Found.push_back(FieldByName(ExtractFieldName(FieldNames, Pos)));
    }
    // The names are gathered in a local list first, so an unknown name raises before the caller's
    // list changes. Fields are appended to what the list already holds. A null List makes the call
    // a pure check of the names.
    if (List) {
        List->insert(List->end(), Found.begin(), Found.end());
    }
}

// Creates the matching kind of field and sets its subtype, but neither name nor properties. An
// ftWord field, for example, gives a numeric definition with the subtype at position 2. The
// dereference of FieldClass is reached with a valid pointer because DatabaseErrorFmt raises.
TMTDataFieldKx* TMTDataStructKx::BuildDataFieldForField(TField* AField) {
    const TClassRef* FieldClass = DataFieldClassForType(AField->DataType());
    if (!FieldClass) {
        DatabaseErrorFmt(dbconsts::SUnknownFieldType, {AField->FieldName()});
    }
    TMTDataFieldKx* Field = CreateField(*FieldClass);
    try {
        Field->AssignDataType(AField->DataType());
    } catch (...) {
        // CreateField has already put the field into the list. Free leads to ForgetField, which
        // takes it out again together with the value the records got for it.
        Field->Free();
        throw;
    }
    return Field;
}

TMTDataFieldKx* TMTDataStructKx::BuildAndCopyDataFieldForField(TField* AField) {
    // The name is checked before a field is created, so a duplicate or empty name costs no
    // insertion and removal. SetFieldName then repeats the check against a list in which the new
    // field is still unnamed.
    CheckFieldName(AField->FieldName());
    TMTDataFieldKx* Field = BuildDataFieldForField(AField);
    try {
        Field->SetFieldName(AField->FieldName());
        // AssignProps has to follow AssignDataType, which BuildDataFieldForField has done: it asks
        // CanDinaSize() before it copies the size, and that answer can depend on the subtype.
        Field->AssignProps(AField);
    } catch (...) {
        Field->Free();
        throw;
    }
    return Field;
}

// Replaces the structure by one built from a dataset's fields. Fields with a kind other than
// fkData or fkInternalCalc, such as lookup fields, are left out because the table stores no values
// for them.
void TMTDataStructKx::BuildStructFromFields(const TFields& Fields) {
    std::vector<TField*> DataFields;
    for (TField* Field : Fields.Items()) {
        if (Field->FieldKind() != fkData && Field->FieldKind() != fkInternalCalc) {
            continue;
        }
        // The types are tested in this first pass, before the old structure is dropped. An
        // unsupported field therefore raises while the existing table is still whole.
        if (!DataFieldClassForType(Field->DataType())) {
            DatabaseErrorFmt(dbconsts::SUnknownFieldType, {Field->FieldName()});
        }
        DataFields.push_back(Field);
    }
    if (FMemTableData) {
        FMemTableData->DestroyTable();
    } else {
        Clear();
    }
    for (TField* Field : DataFields) {
        TDataSetFeaturesKx* Features = FindDataSetFeatures(Field->DataSet());
        // The features object found for the source dataset gets the first chance to create the
        // definition. A true result means it has done so; creating it below as well would meet the
        // duplicate name check.
        if (Features && Features->CreateStoredFieldFor(this, Field)) {
            continue;
        }
        BuildAndCopyDataFieldForField(Field);
    }
}

// Writes one field definition for each field, in list order, after clearing what the target held.
// Precision exists just on the numeric kind, so it is copied after a type test, and the other
// kinds keep the value a new definition starts with.
void TMTDataStructKx::BuildFieldDefsFromStruct(TFieldDefs& FieldDefs) const {
    TFieldDefsUpdateGuard Guard(FieldDefs);
    FieldDefs.Clear();
    for (const TMTDataFieldKx* Field : FList) {
        TFieldDef* Def = FieldDefs.AddFieldDef();
        Def->SetName(Field->FieldName());
        Def->SetDataType(Field->DataType());
        Def->SetSize(Field->Size());
        Def->SetInternalCalcField(Field->Calculated());
        if (Field->Required()) {
            Def->SetAttributes(TFieldAttributes{faRequired});
        }
        if (const auto* Numeric = dynamic_cast<const TMTNumericDataFieldKx*>(Field)) {
            Def->SetPrecision(Numeric->Precision());
        }
    }
}

void TMTDataStructKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TMTDataStructKx*>(Source);
    if (!Src) {
        // A source of another class is handed to the inherited Assign, which reports a source it
        // cannot take.
        TComponent::Assign(Source);
        return;
    }
    // Without this return, Clear below would free the very fields that are about to be copied.
    if (Src == this) {
        return;
    }
    TStructUpdateGuard Guard(*this);
    if (FMemTableData && FMemTableData->RecordsList()->Count() > 0) {
        // The records must be converted while both structures still exist, because the conversion
        // reads sizes and value types from the old and the new definitions.
        ConvertRecords(*Src);
    }
    Clear();
    for (const TMTDataFieldKx* SrcField : Src->FList) {
        // The records already have the final number of values when the fields are added. With
        // three new fields, the insertions expect widths 0, 1 and 2 while the records have 3, so
        // ReshapeRecords finds no match and leaves the converted values alone.
        CreateField(SrcField->ClassType())->Assign(SrcField);
    }
}

// Every value array is converted before any record changes, so a failing conversion leaves the
// records as they were.
void TMTDataStructKx::ConvertRecords(const TMTDataStructKx& NewStruct) {
    std::vector<const TMTDataFieldKx*> Matches;
    for (const TMTDataFieldKx* NewField : NewStruct.FList) {
        Matches.push_back(FindFieldByGIUD(NewField->GUID()));
    }
    const auto Convert = [&](const auto& Values) {
        TRecValuesKx Result(static_cast<int>(Matches.size()));
        for (std::size_t I = 0; I < Matches.size(); ++I) {
            if (Matches[I]) {
                Result.Set(static_cast<int>(I),
                           ConvertValue(Values.Get(Matches[I]->Index()), *Matches[I], *NewStruct.FList[I]));
            }
        }
        return Result;
    };
    TRecordsListKx* Records = FMemTableData->RecordsList();
    std::vector<TRecValuesKx> NewData;
    std::vector<TRecValuesKx> NewOldData;
    for (int I = 0; I < Records->Count(); ++I) {
        const TMemoryRecordKx* Rec = Records->GetRec(I);
        NewData.push_back(Convert(Rec->FData));
        // A record without old data still adds an empty entry, so that both vectors keep the same
        // positions as the record list and the second loop can use one index for the three.
        NewOldData.push_back(Rec->HasOldData() ? Convert(Rec->OldBlock()) : TRecValuesKx());
    }
    for (int I = 0; I < Records->Count(); ++I) {
        TMemoryRecordKx* Rec = Records->GetRec(I);
        Rec->FData = std::move(NewData[static_cast<std::size_t>(I)]);
        // Records with neither old data nor a converted block are skipped, so Change() is not
        // called for records that had no change to carry over.
        if (Rec->HasOldData() || NewOldData[static_cast<std::size_t>(I)].Exists()) {
            Rec->Change().OldData = std::move(NewOldData[static_cast<std::size_t>(I)]);
            Rec->TrimChange();
        }
    }
}

// Adds or removes one value in each record so that the values keep matching the field list by
// position. Insertions call it after the list has grown, removals before it shrinks. Without table
// data or a record list there is nothing to do.
void TMTDataStructKx::ReshapeRecords(int Index, bool Inserted) {
    TRecordsListKx* Records = FMemTableData ? FMemTableData->RecordsList() : nullptr;
    if (!Records) {
        return;
    }
    // Before a removal the records still have one value per definition; after an insertion one
    // value too few.
    const auto Width = static_cast<std::size_t>(Inserted ? Count() - 1 : Count());
    // The record's own values always exist; a block of the change may not.
    const auto Reshape = [&](auto& Block, bool Exists) {
        // A block is changed when it has exactly the width the list had before the change. This
        // keeps the method from shifting blocks that already fit another layout, as during Assign.
        // An index equal to the width is accepted because an insertion may append.
        if (!Exists || static_cast<std::size_t>(Block.Count()) != Width || Index < 0 ||
            static_cast<std::size_t>(Index) > Width) {
            return;
        }
        TRecDataValues Values = Block.ToVariants();
        if (Inserted) {
            Values.insert(Values.begin() + Index, Null());
        } else if (static_cast<std::size_t>(Index) < Width) {
            Values.erase(Values.begin() + Index);
        }
        // The values are edited as a plain list of variants and the block is then built anew, as
        // its size is part of how it is made.
        Block = TRecValuesKx(Values);
    };
    for (int I = 0; I < Records->Count(); ++I) {
        TMemoryRecordKx* Rec = Records->GetRec(I);
        Reshape(Rec->FData, true);
        if (TMemoryRecordKx::TChangeKx* Change = Rec->FindChange()) {
            // The saved blocks of a pending change are read by the same field positions as the
            // current values, so they must gain or lose the same slot.
            Reshape(Change->OldData, Change->OldData.Exists());
            Reshape(Change->TmpOldRecValue, Change->TmpOldRecValue.Exists());
        }
    }
}

// Closes one bracket; a call without an open one is ignored, so the count cannot go below zero.
// Just the flag of the outermost call matters: an inner EndUpdate(true) followed by an outer
// EndUpdate(false) sends no notification.
void TMTDataStructKx::EndUpdate(bool AStructChanged) {
    if (FUpdateCount == 0) {
        return;
    }
    --FUpdateCount;
    if (FUpdateCount == 0 && AStructChanged) {
        StructChanged();
    }
}

void TMTDataStructKx::StructChanged() {
    if (FMemTableData) {
        // The table data is told before the event is raised, so a handler runs after the engine
        // has reacted to the new structure.
        FMemTableData->DataStructChanged();
    }
    if (OnStructChanged) {
        OnStructChanged(this);
    }
}

// Just the answer "no" is remembered. FieldChanged clears the mark, so a setter that could turn a
// field into an auto-increment field has to end in Changed(), or this method would go on answering
// no. A structure that has such a field is searched up to the first one on each call.
bool TMTDataStructKx::HasAutoIncFields() const {
    if (FNoAutoIncKnown) {
        return false;
    }
    for (const TMTDataFieldKx* Field : FList) {
        if (Field->DataType() == ftAutoInc || Field->AutoIncrement()) {
            return true;
        }
    }
    FNoAutoIncKnown = true;
    return false;
}

void TMTDataStructKx::FieldChanged() {
    // Inside an update bracket too: records may be made before it closes.
    FNoAutoIncKnown = false;
    if (FUpdateCount == 0) {
        StructChanged();
    }
}

// Hands the fields to the streaming system in list order, so that they are written in that order
// and come back with the same positions.
void TMTDataStructKx::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TMTDataFieldKx* Field : FList) {
        Proc(Field);
    }
}

// --- TMTDataFieldKx ---

const TClassRef& TMTDataFieldKx::StaticClass() {
    // The component name is published without a setter and is not stored, since it is derived from
    // the field name by UpdateComponentName. Setting FieldName while loading brings it back.
    static const TClassRef Ref =
        TClassBuilder<TMTDataFieldKx>(u"TMTDataFieldKx", &TComponent::StaticClass())
            .StrProp(u"Name", &TComponent::Name, nullptr)
            .Stored(false)
            .StrProp(u"FieldName", &TMTDataFieldKx::FieldName, &TMTDataFieldKx::SetFieldName)
            .BoolProp(u"Calculated", &TMTDataFieldKx::Calculated, &TMTDataFieldKx::SetCalculated)
            .Default(false)
            .Build();
    return Ref;
}

// Runs after the C++ constructor, so virtual calls made from here reach the derived kind. The
// kinds repeat RefreshVarDataType at the end of their own Create, because some of them set a
// default after this call that the value type depends on.
void TMTDataFieldKx::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    FGUID = GUIDToString(CreateGUID());
    FVisible = true;
    RefreshVarDataType();
}

// The last point at which the destruction of a single field can be refused by an exception, as
// nothing has been taken apart yet. When the owner is going away, the field is already marked as
// destroying and the question is skipped.
void TMTDataFieldKx::BeforeDestruction() {
    if (!ComponentState().Contains(csDestroying)) {
        CheckCanChange();
    }
    TComponent::BeforeDestruction();
}

void TMTDataFieldKx::Destroy() {
    // Clear and RemoveField reset the back link first, so this call happens for a field that is
    // freed directly while it is still in the list.
    if (FDataStruct) {
        FDataStruct->ForgetField(this);
    }
    TComponent::Destroy();
}

void TMTDataFieldKx::CheckCanChange() const {
    if (FDataStruct) {
        FDataStruct->CheckChangeAllowed();
    }
}

void TMTDataFieldKx::Changed() {
    if (FDataStruct) {
        FDataStruct->FieldChanged();
    }
}

// The setters that follow use the same steps. An equal value returns first, so setting the present
// value neither fails while changes are barred nor sends a notification. CheckCanChange comes
// before the store, so a refusal leaves the old value, and Changed comes last, so listeners read
// the new one.
void TMTDataFieldKx::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) {
        return;
    }
    CheckCanChange();
    FAlignment = Value;
    Changed();
}

void TMTDataFieldKx::SetAutoIncrement(bool Value) {
    if (Value == FAutoIncrement) {
        return;
    }
    CheckCanChange();
    FAutoIncrement = Value;
    Changed();
}

void TMTDataFieldKx::SetCalculated(bool Value) {
    if (Value == FCalculated) {
        return;
    }
    CheckCanChange();
    FCalculated = Value;
    Changed();
}

// Moves the field between structures, or out of one when Value is null. Leaving comes first:
// RemoveField resets the back link, and InsertField then sets it to the new structure. The two
// structures are told separately.
void TMTDataFieldKx::SetDataStruct(TMTDataStructKx* Value) {
    if (Value == FDataStruct) {
        return;
    }
    if (FDataStruct) {
        FDataStruct->RemoveField(this);
    }
    if (Value) {
        Value->InsertField(this);
    }
}

void TMTDataFieldKx::SetDefaultExpression(const String& Value) {
    if (Value == FDefaultExpression) {
        return;
    }
    CheckCanChange();
    FDefaultExpression = Value;
    Changed();
}

void TMTDataFieldKx::SetDisplayLabel(const String& Value) {
    if (Value == FDisplayLabel) {
        return;
    }
    CheckCanChange();
    FDisplayLabel = Value;
    Changed();
}

void TMTDataFieldKx::SetDisplayWidth(int Value) {
    if (Value == FDisplayWidth) {
        return;
    }
    CheckCanChange();
    FDisplayWidth = Value;
    Changed();
}

void TMTDataFieldKx::SetEditMask(const String& Value) {
    if (Value == FEditMask) {
        return;
    }
    CheckCanChange();
    FEditMask = Value;
    Changed();
}

void TMTDataFieldKx::SetFieldName(const String& Value) {
    if (Value == FFieldName) {
        return;
    }
    CheckCanChange();
    if (FDataStruct && FDataStruct->MemTableData()) {
        FDataStruct->MemTableData()->FieldRenaming(this, Value);
    }
    // A change of letter case alone keeps the name this definition already has.
    if (FDataStruct && !AnsiSameText(Value, FFieldName)) {
        FDataStruct->CheckFieldName(Value);
    }
    const String OldFieldName = FFieldName;
    // The new name is stored before UpdateComponentName, which builds the component name from
    // FFieldName. If SetName refuses, the old name is put back, so field name and component name
    // stay in step.
    FFieldName = Value;
    try {
        UpdateComponentName();
    } catch (...) {
        FFieldName = OldFieldName;
        throw;
    }
    Changed();
}

// The position in the list is also the position of the field's value in a record. It is searched
// on each call and not cached, so it stays right after insertions and removals. The result is -1
// for a field outside a structure, which must not be used as a value index.
int TMTDataFieldKx::Index() const {
    if (!FDataStruct) {
        return -1;
    }
    const auto& List = FDataStruct->FList;
    const auto It = std::find(List.begin(), List.end(), this);
    return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

void TMTDataFieldKx::SetIndex(int Value) {
    if (FDataStruct) {
        FDataStruct->MoveField(this, Value);
    }
}

void TMTDataFieldKx::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    CheckCanChange();
    FReadOnly = Value;
    Changed();
}

void TMTDataFieldKx::SetRequired(bool Value) {
    if (Value == FRequired) {
        return;
    }
    CheckCanChange();
    FRequired = Value;
    Changed();
}

void TMTDataFieldKx::SetSize(int Value) {
    // The kind is asked before the value is compared, so on a kind with a fixed size even setting
    // the present size raises. Callers that copy properties test CanDinaSize() first.
    if (!CanDinaSize()) {
        DatabaseError(dbconsts::SInvalidFieldSize);
    }
    if (Value == FSize) {
        return;
    }
    CheckCanChange();
    FSize = Value;
    Changed();
}

void TMTDataFieldKx::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    CheckCanChange();
    FVisible = Value;
    Changed();
}

// Base version for kinds that do not override it: it refuses, because the base class has no
// subtype to store.
void TMTDataFieldKx::AssignDataType(TFieldType FieldType) {
    throw Exception(u"Can't assign DataType from Field");
}

// Takes the common properties from a dataset field. The setters are used, so a field that is
// already in a structure sends a notification for each property that really changes.
void TMTDataFieldKx::AssignProps(TField* Field) {
    SetAlignment(Field->Alignment());
    SetDefaultExpression(Field->DefaultExpression());
    SetDisplayLabel(Field->DisplayLabel());
    SetDisplayWidth(Field->DisplayWidth());
    SetEditMask(Field->EditMask());
    SetRequired(Field->Required());
    // The flag is just switched on here, not off. A definition already marked as auto-increment
    // keeps its mark when the source field has none; AssignPropsTo works the same way in the other
    // direction.
    if (Field->AutoGenerateValue() == arAutoInc) {
        SetAutoIncrement(true);
    }
    if (CanDinaSize()) {
        SetSize(Field->Size());
    }
    SetVisible(Field->Visible());
    SetCalculated(Field->FieldKind() == fkInternalCalc);
}

// The reverse of AssignProps for the common properties. The calculated flag is not written back,
// so a caller that needs the matching field kind has to set it itself.
void TMTDataFieldKx::AssignPropsTo(TField* Field) const {
    Field->SetAlignment(Alignment());
    Field->SetDefaultExpression(DefaultExpression());
    Field->SetDisplayLabel(DisplayLabel());
    Field->SetDisplayWidth(DisplayWidth());
    Field->SetEditMask(EditMask());
    Field->SetRequired(Required());
    if (AutoIncrement()) {
        Field->SetAutoGenerateValue(arAutoInc);
    }
    if (CanDinaSize()) {
        Field->SetSize(Size());
    }
    Field->SetVisible(Visible());
}

void TMTDataFieldKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TMTDataFieldKx*>(Source);
    if (!Src) {
        TComponent::Assign(Source);
        return;
    }
    if (Src == this) {
        return;
    }
    // The one refusal that Assign can meet comes before anything changes.
    if (FDataStruct && !AnsiSameText(Src->FieldName(), FFieldName)) {
        FDataStruct->CheckFieldName(Src->FieldName());
    }
    // The subtype comes before the size for two reasons: it can change the answer of
    // CanDinaSize(), and setting it can overwrite FSize, as the GUID subtype does. In the other
    // order a copied size could be refused or lost. The call does nothing when the source is of
    // another kind.
    AssignSubtype(*Src);
    SetFieldName(Src->FieldName());
    // Both sides must have a free size. The target would raise otherwise, and a size from a source
    // without one would say nothing about the values.
    if (CanDinaSize() && Src->CanDinaSize()) {
        SetSize(Src->Size());
    }
    SetAlignment(Src->Alignment());
    SetDefaultExpression(Src->DefaultExpression());
    SetDisplayLabel(Src->DisplayLabel());
    SetDisplayWidth(Src->DisplayWidth());
    SetEditMask(Src->EditMask());
    SetRequired(Src->Required());
    SetVisible(Src->Visible());
    SetAutoIncrement(Src->AutoIncrement());
    SetCalculated(Src->Calculated());
    AssignKindProps(*Src);
}

// A field that is not yet in a structure is named against the structure that owns it, so that its
// name does not clash once it is inserted.
TMTDataStructKx* TMTDataFieldKx::NamingStruct() const {
    return FDataStruct ? FDataStruct : dynamic_cast<TMTDataStructKx*>(Owner());
}

TComponent* TMTDataFieldKx::GetParentComponent() const {
    return FDataStruct;
}

void TMTDataFieldKx::SetParentComponent(TComponent* Value) {
    auto* Struct = dynamic_cast<TMTDataStructKx*>(Value);
    if (Value && !Struct) {
        throw EInvalidCast(u"TMTDataFieldKx.SetParentComponent: " + Value->ClassName() + u" is not a TMTDataStructKx");
    }
    if (ComponentState().Contains(csLoading)) {
        // While loading, the field joins through SetDataStruct, which adds it to the list and
        // gives the records a value for it.
        SetDataStruct(Struct);
        return;
    }
    FDataStruct = Struct;
}

void TMTDataFieldKx::ReadState(TReader& Reader) {
    TComponent::ReadState(Reader);
    if (auto* Struct = dynamic_cast<TMTDataStructKx*>(Reader.Parent())) {
        SetParentComponent(Struct);
    }
}

// A name can clash in two places: among the fields of the naming structure, and among the
// components of the owner, which may hold others than the listed fields. Without a naming
// structure no name counts as taken.
bool TMTDataFieldKx::ComponentNameTaken(const String& Candidate) const {
    const TMTDataStructKx* Struct = NamingStruct();
    if (!Struct) {
        return false;
    }
    for (const TMTDataFieldKx* Field : Struct->FList) {
        if (AnsiSameText(Field->Name(), Candidate)) {
            return true;
        }
    }
    const TComponent* Sibling = Owner() ? Owner()->FindComponent(Candidate) : nullptr;
    return Sibling && Sibling != this;
}

String TMTDataFieldKx::MakeComponentName() const {
    String Base = CleanIdent(FFieldName);
    // An identifier must not be empty or start with a digit, so the class name without its leading
    // T is put in front. On a string field "1st" gives "MTStringDataFieldKx1st", and an empty
    // field name gives "MTStringDataFieldKx".
    if (Base.empty() || (Base[0] >= u'0' && Base[0] <= u'9')) {
        String Prefix = ClassName();
        if (!Prefix.empty() && Prefix[0] == u'T') {
            Prefix.erase(0, 1);
        }
        Base = CleanIdent(Prefix + Base);
    }
    if (!ComponentNameTaken(Base)) {
        return Base;
    }
    // The plain name counts as the first one, so numbering starts at 2: "OrderNo", "OrderNo2",
    // "OrderNo3". The loop ends because the components that can hold a name are limited in number.
    for (int Counter = 2;; ++Counter) {
        const String Candidate = Base + IntToStr(Counter);
        if (!ComponentNameTaken(Candidate)) {
            return Candidate;
        }
    }
}

void TMTDataFieldKx::UpdateComponentName() {
    SetName(MakeComponentName());
}

// --- TMTStringDataFieldKx ---

const TClassRef& TMTStringDataFieldKx::StaticClass() {
    // The default of 20 for Size must match what Create gives a new field. A size equal to the
    // default is not written, so with two different numbers a saved field would come back with the
    // wrong size.
    static const TClassRef Ref = [] {
        TClassBuilder<TMTStringDataFieldKx> B(u"TMTStringDataFieldKx", &TMTDataFieldKx::StaticClass());
        B.EnumProp(u"StringDataType", &TMTStringDataFieldKx::StringDataType, &TMTStringDataFieldKx::SetStringDataType,
                   {u"fdtStringKx", u"fdtFixedCharKx", u"fdtWideStringKx", u"fdtGuidKx", u"fdtFixedWideCharKx",
                    u"fdtOraIntervalKx"});
        CommonDisplayProps(B, taLeftJustify)
            .BoolProp(u"FixedChar", &TMTStringDataFieldKx::FixedChar, &TMTStringDataFieldKx::SetFixedChar)
            .Default(false)
            .IntProp(u"Size", &TMTDataFieldKx::Size, &TMTDataFieldKx::SetSize)
            .Default(20)
            .BoolProp(u"Transliterate", &TMTStringDataFieldKx::Transliterate, &TMTStringDataFieldKx::SetTransliterate)
            .Default(false);
        return B.Build();
    }();
    return Ref;
}

void TMTStringDataFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    if (FSize == 0) {
        FSize = 20;
    }
    RefreshVarDataType();
}

void TMTStringDataFieldKx::SetStringDataType(TStringDataFieldTypesKx Value) {
    if (Value == FStringDataType) {
        return;
    }
    CheckCanChange();
    FStringDataType = Value;
    if (Value == fdtGuidKx) {
        // The text form of a GUID has 38 characters: 32 hex digits, 4 hyphens and 2 braces. The
        // size is stored directly, as SetSize would send a second notification. Going back to
        // another subtype keeps 38 until a size is set.
        FSize = 38;
    }
    RefreshVarDataType();
    Changed();
}

TFieldType TMTStringDataFieldKx::DataType() const {
    return StringTypes[static_cast<int>(FStringDataType)];
}

int TMTStringDataFieldKx::GetDefaultWidth() const {
    // Caps wide text columns: size 20 gives 20, size 250 gives 100.
    return std::min(Size(), 100);
}

void TMTStringDataFieldKx::AssignDataType(TFieldType FieldType) {
    // The setter returns early when the subtype is the present one, so the value type is refreshed
    // after it in either case. The numeric, date and variant kinds do the same.
    SetStringDataType(SubtypeForType<TStringDataFieldTypesKx>(StringTypes, FieldType));
    RefreshVarDataType();
}

void TMTStringDataFieldKx::AssignProps(TField* Field) {
    TMTDataFieldKx::AssignProps(Field);
    if (const auto* Str = dynamic_cast<const TStringField*>(Field)) {
        SetFixedChar(Str->FixedChar());
        SetTransliterate(Str->Transliterate());
    }
}

void TMTStringDataFieldKx::AssignPropsTo(TField* Field) const {
    TMTDataFieldKx::AssignPropsTo(Field);
    if (auto* Str = dynamic_cast<TStringField*>(Field)) {
        Str->SetFixedChar(FixedChar());
        Str->SetTransliterate(Transliterate());
    }
}

void TMTStringDataFieldKx::AssignSubtype(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTStringDataFieldKx*>(&Source)) {
        SetStringDataType(Src->StringDataType());
    }
}

void TMTStringDataFieldKx::AssignKindProps(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTStringDataFieldKx*>(&Source)) {
        SetFixedChar(Src->FixedChar());
        SetTransliterate(Src->Transliterate());
    }
}

// --- TMTNumericDataFieldKx ---

const TClassRef& TMTNumericDataFieldKx::StaticClass() {
    static const TClassRef Ref = [] {
        using F = TMTNumericDataFieldKx;
        TClassBuilder<F> B(u"TMTNumericDataFieldKx", &TMTDataFieldKx::StaticClass());
        B.EnumProp(u"NumericDataType", &F::NumericDataType, &F::SetNumericDataType,
                   {u"fdtSmallintKx", u"fdtIntegerKx", u"fdtWordKx", u"fdtFloatKx", u"fdtCurrencyKx", u"fdtBCDKx",
                    u"fdtAutoIncKx", u"fdtLargeintKx", u"fdtFMTBcdKx", u"fdtLongWordKx", u"fdtShortintKx", u"fdtByteKx",
                    u"fdtExtendedKx", u"fdtSingleKx"})
            .BoolProp(u"AutoIncrement", &TMTDataFieldKx::AutoIncrement, &TMTDataFieldKx::SetAutoIncrement);
        CommonDisplayProps(B, taRightJustify)
            .StrProp(u"DisplayFormat", &F::DisplayFormat, &F::SetDisplayFormat)
            .StrProp(u"EditFormat", &F::EditFormat, &F::SetEditFormat)
            .BoolProp(u"currency", &F::IsCurrency, &F::SetCurrency)
            .FloatProp(u"MaxValue", &F::MaxValue, &F::SetMaxValue)
            .FloatProp(u"MinValue", &F::MinValue, &F::SetMinValue)
            .IntProp(u"Precision", &F::Precision, &F::SetPrecision)
            .IntProp(u"Scale", &F::Scale, &F::SetScale)
            .Stored(&F::CanDinaSize);
        return B.Build();
    }();
    return Ref;
}

void TMTNumericDataFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    // The setter has no side effect here: the field is not in a structure yet, so there is nothing
    // to ask and nobody to tell.
    SetAlignment(taRightJustify);
    FPrecision = 15;
    RefreshVarDataType();
}

void TMTNumericDataFieldKx::SetNumericDataType(TNumericDataFieldTypesKx Value) {
    if (Value == FNumericDataType) {
        return;
    }
    CheckCanChange();
    FNumericDataType = Value;
    // Asked after the new subtype is stored, so CanDinaSize() answers for that subtype. A size
    // that is already set is kept, and just a zero is replaced by the default.
    if (CanDinaSize() && FSize == 0) {
        FSize = GetDefaultSize();
    }
    RefreshVarDataType();
    Changed();
}

void TMTNumericDataFieldKx::SetDisplayFormat(const String& Value) {
    if (Value == FDisplayFormat) {
        return;
    }
    CheckCanChange();
    FDisplayFormat = Value;
    Changed();
}

void TMTNumericDataFieldKx::SetEditFormat(const String& Value) {
    if (Value == FEditFormat) {
        return;
    }
    CheckCanChange();
    FEditFormat = Value;
    Changed();
}

void TMTNumericDataFieldKx::SetCurrency(bool Value) {
    if (Value == FCurrency) {
        return;
    }
    CheckCanChange();
    FCurrency = Value;
    Changed();
}

void TMTNumericDataFieldKx::SetMaxValue(double Value) {
    if (Value == FMaxValue) {
        return;
    }
    CheckCanChange();
    FMaxValue = Value;
    Changed();
}

void TMTNumericDataFieldKx::SetMinValue(double Value) {
    if (Value == FMinValue) {
        return;
    }
    CheckCanChange();
    FMinValue = Value;
    Changed();
}

void TMTNumericDataFieldKx::SetPrecision(int Value) {
    if (Value == FPrecision) {
        return;
    }
    CheckCanChange();
    FPrecision = Value;
    Changed();
}

TFieldType TMTNumericDataFieldKx::DataType() const {
    return NumericTypes[static_cast<int>(FNumericDataType)];
}

// The large integer subtype is tested first and gets 15 whatever its precision. A subtype with a
// free size uses its precision plus one, so the initial 15 gives 16, and the rest get 10.
int TMTNumericDataFieldKx::GetDefaultWidth() const {
    if (FNumericDataType == fdtLargeintKx) {
        return 15;
    }
    if (CanDinaSize() && FPrecision > 0) {
        return FPrecision + 1;
    }
    return 10;
}

void TMTNumericDataFieldKx::AssignDataType(TFieldType FieldType) {
    SetNumericDataType(SubtypeForType<TNumericDataFieldTypesKx>(NumericTypes, FieldType));
    RefreshVarDataType();
}

void TMTNumericDataFieldKx::AssignProps(TField* Field) {
    TMTDataFieldKx::AssignProps(Field);
    if (const auto* Numeric = dynamic_cast<const TNumericField*>(Field)) {
        SetDisplayFormat(Numeric->DisplayFormat());
        SetEditFormat(Numeric->EditFormat());
    }
    // The limits are kept as double here, whatever the field class uses, so each branch converts
    // to that form and AssignPropsTo converts back. A field that matches none of these classes
    // gives just the formats and the common properties.
    if (const auto* Int = dynamic_cast<const TIntegerField*>(Field)) {
        SetMaxValue(static_cast<double>(Int->MaxValue()));
        SetMinValue(static_cast<double>(Int->MinValue()));
    } else if (const auto* Float = dynamic_cast<const TFloatField*>(Field)) {
        SetCurrency(Float->IsCurrency());
        SetMaxValue(Float->MaxValue());
        SetMinValue(Float->MinValue());
        SetPrecision(Float->Precision());
    } else if (const auto* Bcd = dynamic_cast<const TBCDField*>(Field)) {
        SetCurrency(Bcd->IsCurrency());
        SetMaxValue(Bcd->MaxValue().ToDouble());
        SetMinValue(Bcd->MinValue().ToDouble());
        SetPrecision(Bcd->Precision());
        SetScale(Bcd->Size());
    } else if (const auto* FmtBcd = dynamic_cast<const TFMTBCDField*>(Field)) {
        SetCurrency(FmtBcd->IsCurrency());
        SetPrecision(FmtBcd->Precision());
        SetScale(FmtBcd->Size());
    }
}

void TMTNumericDataFieldKx::AssignPropsTo(TField* Field) const {
    TMTDataFieldKx::AssignPropsTo(Field);
    if (auto* Numeric = dynamic_cast<TNumericField*>(Field)) {
        Numeric->SetDisplayFormat(FDisplayFormat);
        Numeric->SetEditFormat(FEditFormat);
    }
    // Currency is scaled by 10000, so a limit is rounded to four decimals: 12.34567 becomes
    // 123456.7, then 123457, which is 12.3457. Rounding also absorbs the small binary error of the
    // product, which truncation would turn into a unit less.
    const auto ToCurrency = [](double Value) { return kx::Currency::FromScaled(std::llround(Value * 10000.0)); };
    if (auto* Int = dynamic_cast<TIntegerField*>(Field)) {
        // Integer fields take whole limits, and the fraction is cut towards zero: 9.9 becomes 9
        // and -9.9 becomes -9.
        Int->SetMaxValue(static_cast<Int64>(std::trunc(FMaxValue)));
        Int->SetMinValue(static_cast<Int64>(std::trunc(FMinValue)));
    } else if (auto* Float = dynamic_cast<TFloatField*>(Field)) {
        Float->SetCurrency(FCurrency);
        Float->SetMaxValue(FMaxValue);
        Float->SetMinValue(FMinValue);
        Float->SetPrecision(FPrecision);
    } else if (auto* Bcd = dynamic_cast<TBCDField*>(Field)) {
        Bcd->SetCurrency(FCurrency);
        Bcd->SetMaxValue(ToCurrency(FMaxValue));
        Bcd->SetMinValue(ToCurrency(FMinValue));
        Bcd->SetPrecision(FPrecision);
        Bcd->SetSize(Scale());
    } else if (auto* FmtBcd = dynamic_cast<TFMTBCDField*>(Field)) {
        FmtBcd->SetCurrency(FCurrency);
        FmtBcd->SetPrecision(FPrecision);
        FmtBcd->SetSize(Scale());
    }
}

void TMTNumericDataFieldKx::AssignSubtype(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTNumericDataFieldKx*>(&Source)) {
        SetNumericDataType(Src->NumericDataType());
    }
}

void TMTNumericDataFieldKx::AssignKindProps(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTNumericDataFieldKx*>(&Source)) {
        SetDisplayFormat(Src->DisplayFormat());
        SetEditFormat(Src->EditFormat());
        SetCurrency(Src->IsCurrency());
        SetMaxValue(Src->MaxValue());
        SetMinValue(Src->MinValue());
        SetPrecision(Src->Precision());
    }
}

// --- TMTDateTimeDataFieldKx ---

const TClassRef& TMTDateTimeDataFieldKx::StaticClass() {
    static const TClassRef Ref = [] {
        using F = TMTDateTimeDataFieldKx;
        TClassBuilder<F> B(u"TMTDateTimeDataFieldKx", &TMTDataFieldKx::StaticClass());
        B.EnumProp(u"DateTimeDataType", &F::DateTimeDataType, &F::SetDateTimeDataType,
                   {u"fdtDateKx", u"fdtTimeKx", u"fdtDateTimeKx"});
        CommonDisplayProps(B, taLeftJustify).StrProp(u"DisplayFormat", &F::DisplayFormat, &F::SetDisplayFormat);
        return B.Build();
    }();
    return Ref;
}

void TMTDateTimeDataFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    RefreshVarDataType();
}

void TMTDateTimeDataFieldKx::SetDateTimeDataType(TDateTimeDataFieldTypesKx Value) {
    if (Value == FDateTimeDataType) {
        return;
    }
    CheckCanChange();
    FDateTimeDataType = Value;
    RefreshVarDataType();
    Changed();
}

TFieldType TMTDateTimeDataFieldKx::DataType() const {
    return DateTimeTypes[static_cast<int>(FDateTimeDataType)];
}

void TMTDateTimeDataFieldKx::AssignDataType(TFieldType FieldType) {
    SetDateTimeDataType(SubtypeForType<TDateTimeDataFieldTypesKx>(DateTimeTypes, FieldType));
    RefreshVarDataType();
}

void TMTDateTimeDataFieldKx::AssignProps(TField* Field) {
    TMTDataFieldKx::AssignProps(Field);
    if (const auto* Date = dynamic_cast<const TDateTimeField*>(Field)) {
        SetDisplayFormat(Date->DisplayFormat());
    }
}

void TMTDateTimeDataFieldKx::AssignPropsTo(TField* Field) const {
    TMTDataFieldKx::AssignPropsTo(Field);
    if (auto* Date = dynamic_cast<TDateTimeField*>(Field)) {
        Date->SetDisplayFormat(FDisplayFormat);
    }
}

void TMTDateTimeDataFieldKx::AssignSubtype(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTDateTimeDataFieldKx*>(&Source)) {
        SetDateTimeDataType(Src->DateTimeDataType());
    }
}

void TMTDateTimeDataFieldKx::AssignKindProps(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTDateTimeDataFieldKx*>(&Source)) {
        SetDisplayFormat(Src->DisplayFormat());
    }
}

// --- TMTBlobDataFieldKx ---

const TClassRef& TMTBlobDataFieldKx::StaticClass() {
    static const TClassRef Ref = [] {
        using F = TMTBlobDataFieldKx;
        TClassBuilder<F> B(u"TMTBlobDataFieldKx", &TMTDataFieldKx::StaticClass());
        // The names stand in the order of TFieldType from ftUnknown on, so a name's position is
        // its enum value. They cover types that are not blobs as well, because leaving one out
        // would shift the names behind it. The defaults ftBlob and true repeat what Create sets.
        CommonDisplayProps(B, taLeftJustify)
            .EnumProp(u"BlobType", &F::BlobType, &F::SetBlobType,
                      {u"ftUnknown",  u"ftString",      u"ftSmallint", u"ftInteger",       u"ftWord",
                       u"ftBoolean",  u"ftFloat",       u"ftCurrency", u"ftBCD",           u"ftDate",
                       u"ftTime",     u"ftDateTime",    u"ftBytes",    u"ftVarBytes",      u"ftAutoInc",
                       u"ftBlob",     u"ftMemo",        u"ftGraphic",  u"ftFmtMemo",       u"ftParadoxOle",
                       u"ftDBaseOle", u"ftTypedBinary", u"ftCursor",   u"ftFixedChar",     u"ftWideString",
                       u"ftLargeint", u"ftADT",         u"ftArray",    u"ftReference",     u"ftDataSet",
                       u"ftOraBlob",  u"ftOraClob",     u"ftVariant",  u"ftInterface",     u"ftIDispatch",
                       u"ftGuid",     u"ftTimeStamp",   u"ftFMTBcd",   u"ftFixedWideChar", u"ftWideMemo"})
            .Default(ftBlob)
            .BoolProp(u"GraphicHeader", &F::GraphicHeader, &F::SetGraphicHeader)
            .Default(true)
            .BoolProp(u"Transliterate", &F::Transliterate, &F::SetTransliterate);
        return B.Build();
    }();
    return Ref;
}

void TMTBlobDataFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    FBlobType = ftBlob;
    FGraphicHeader = true;
    RefreshVarDataType();
}

void TMTBlobDataFieldKx::SetBlobType(TFieldType Value) {
    if (Value == FBlobType) {
        return;
    }
    CheckCanChange();
    FBlobType = Value;
    RefreshVarDataType();
    Changed();
}

void TMTBlobDataFieldKx::SetGraphicHeader(bool Value) {
    if (Value == FGraphicHeader) {
        return;
    }
    CheckCanChange();
    FGraphicHeader = Value;
    Changed();
}

void TMTBlobDataFieldKx::SetTransliterate(bool Value) {
    if (Value == FTransliterate) {
        return;
    }
    CheckCanChange();
    FTransliterate = Value;
    Changed();
}

void TMTBlobDataFieldKx::AssignDataType(TFieldType FieldType) {
    // Other than the table-based kinds, this one does not raise for a type outside the range: the
    // present blob type stays as it is.
    if (FieldTypeIn(FieldType, ftBlob, ftWideMemo)) {
        SetBlobType(FieldType);
    }
    RefreshVarDataType();
}

void TMTBlobDataFieldKx::AssignProps(TField* Field) {
    TMTDataFieldKx::AssignProps(Field);
    if (const auto* Blob = dynamic_cast<const TBlobField*>(Field)) {
        // The field's own blob type replaces the one AssignDataType derived from its data type.
        SetBlobType(Blob->BlobType());
        SetGraphicHeader(Blob->GraphicHeader());
        SetTransliterate(Blob->Transliterate());
    }
}

void TMTBlobDataFieldKx::AssignPropsTo(TField* Field) const {
    TMTDataFieldKx::AssignPropsTo(Field);
    if (auto* Blob = dynamic_cast<TBlobField*>(Field)) {
        Blob->SetBlobType(FBlobType);
        Blob->SetGraphicHeader(FGraphicHeader);
        Blob->SetTransliterate(FTransliterate);
    }
}

void TMTBlobDataFieldKx::AssignKindProps(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTBlobDataFieldKx*>(&Source)) {
        // The blob type is copied in this last step of Assign, after the common properties, and
        // its setter refreshes the value type.
        SetBlobType(Src->BlobType());
        SetGraphicHeader(Src->GraphicHeader());
        SetTransliterate(Src->Transliterate());
    }
}

// --- TMTBooleanDataFieldKx ---

const TClassRef& TMTBooleanDataFieldKx::StaticClass() {
    static const TClassRef Ref = [] {
        using F = TMTBooleanDataFieldKx;
        TClassBuilder<F> B(u"TMTBooleanDataFieldKx", &TMTDataFieldKx::StaticClass());
        CommonDisplayProps(B, taLeftJustify).StrProp(u"DisplayValues", &F::DisplayValues, &F::SetDisplayValues);
        return B.Build();
    }();
    return Ref;
}

void TMTBooleanDataFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    RefreshVarDataType();
}

int TMTBooleanDataFieldKx::GetDefaultWidth() const {
    // The width is that of the longer of the two standard texts, so neither is cut. Custom
    // DisplayValues are not looked at.
    return static_cast<int>(std::max(String(dbconsts::STextTrue).size(), String(dbconsts::STextFalse).size()));
}

void TMTBooleanDataFieldKx::AssignDataType(TFieldType FieldType) {
    // This kind stands for a single data type, so there is no subtype to store and the call is
    // just a check. The reference kind does the same with ftUnknown.
    if (FieldType != ftBoolean) {
        throw Exception(CanNotAssignDataType);
    }
    RefreshVarDataType();
}

void TMTBooleanDataFieldKx::AssignProps(TField* Field) {
    TMTDataFieldKx::AssignProps(Field);
    if (const auto* Bool = dynamic_cast<const TBooleanField*>(Field)) {
        SetDisplayValues(Bool->DisplayValues());
    }
}

void TMTBooleanDataFieldKx::AssignPropsTo(TField* Field) const {
    TMTDataFieldKx::AssignPropsTo(Field);
    if (auto* Bool = dynamic_cast<TBooleanField*>(Field)) {
        Bool->SetDisplayValues(FDisplayValues);
    }
}

void TMTBooleanDataFieldKx::AssignKindProps(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTBooleanDataFieldKx*>(&Source)) {
        SetDisplayValues(Src->DisplayValues());
    }
}

// --- TMTInterfaceDataFieldKx ---

const TClassRef& TMTInterfaceDataFieldKx::StaticClass() {
    static const TClassRef Ref = [] {
        using F = TMTInterfaceDataFieldKx;
        TClassBuilder<F> B(u"TMTInterfaceDataFieldKx", &TMTDataFieldKx::StaticClass());
        AlignmentProp(B, taLeftJustify)
            .StrProp(u"DefaultExpression", &TMTDataFieldKx::DefaultExpression, &TMTDataFieldKx::SetDefaultExpression)
            .StrProp(u"DisplayLabel", &TMTDataFieldKx::DisplayLabel, &TMTDataFieldKx::SetDisplayLabel);
        // The helpers return the same builder they got, so the chain can be broken and taken up
        // again on B without losing the properties added before.
        DisplayWidthProp(B).EnumProp(u"InterfaceDataType", &F::InterfaceDataType, &F::SetInterfaceDataType,
                                     {u"fdtInterfaceKx", u"fdtIDispatchKx"});
        VisibleProp(RequiredProp(B));
        return B.Build();
    }();
    return Ref;
}

void TMTInterfaceDataFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    RefreshVarDataType();
}

void TMTInterfaceDataFieldKx::SetInterfaceDataType(TInterfaceDataFieldTypesKx Value) {
    if (Value == FInterfaceDataType) {
        return;
    }
    CheckCanChange();
    FInterfaceDataType = Value;
    RefreshVarDataType();
    Changed();
}

void TMTInterfaceDataFieldKx::AssignDataType(TFieldType FieldType) {
    SetInterfaceDataType(SubtypeForType<TInterfaceDataFieldTypesKx>(InterfaceTypes, FieldType));
    RefreshVarDataType();
}

void TMTInterfaceDataFieldKx::AssignSubtype(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTInterfaceDataFieldKx*>(&Source)) {
        SetInterfaceDataType(Src->InterfaceDataType());
    }
}

// --- TMTVariantDataFieldKx ---

const TClassRef& TMTVariantDataFieldKx::StaticClass() {
    static const TClassRef Ref = [] {
        using F = TMTVariantDataFieldKx;
        TClassBuilder<F> B(u"TMTVariantDataFieldKx", &TMTDataFieldKx::StaticClass());
        AlignmentProp(B, taLeftJustify)
            .StrProp(u"DefaultExpression", &TMTDataFieldKx::DefaultExpression, &TMTDataFieldKx::SetDefaultExpression)
            .StrProp(u"DisplayLabel", &TMTDataFieldKx::DisplayLabel, &TMTDataFieldKx::SetDisplayLabel);
        DisplayWidthProp(B).EnumProp(u"VariantDataType", &F::VariantDataType, &F::SetVariantDataType,
                                     {u"fdtVariant", u"fdtBytes", u"fdtVarBytes"});
        // The byte subtypes always write their size: no size is their default.
        RequiredProp(B).IntProp(u"Size", &TMTDataFieldKx::Size, &TMTDataFieldKx::SetSize).Stored(&F::CanDinaSize);
        VisibleProp(B);
        return B.Build();
    }();
    return Ref;
}

void TMTVariantDataFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    RefreshVarDataType();
}

void TMTVariantDataFieldKx::SetVariantDataType(TVariantDataFieldTypesKx Value) {
    if (Value == FVariantDataType) {
        return;
    }
    CheckCanChange();
    FVariantDataType = Value;
    RefreshVarDataType();
    Changed();
}

TFieldType TMTVariantDataFieldKx::DataType() const {
    return VariantTypes[static_cast<int>(FVariantDataType)];
}

void TMTVariantDataFieldKx::AssignDataType(TFieldType FieldType) {
    SetVariantDataType(SubtypeForType<TVariantDataFieldTypesKx>(VariantTypes, FieldType));
    RefreshVarDataType();
}

void TMTVariantDataFieldKx::AssignSubtype(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTVariantDataFieldKx*>(&Source)) {
        SetVariantDataType(Src->VariantDataType());
    }
}

// --- TMTRefObjectFieldKx ---

const TClassRef& TMTRefObjectFieldKx::StaticClass() {
    static const TClassRef Ref = [] {
        TClassBuilder<TMTRefObjectFieldKx> B(u"TMTRefObjectFieldKx", &TMTDataFieldKx::StaticClass());
        AlignmentProp(B, taLeftJustify)
            .StrProp(u"DisplayLabel", &TMTDataFieldKx::DisplayLabel, &TMTDataFieldKx::SetDisplayLabel);
        VisibleProp(RequiredProp(DisplayWidthProp(B)));
        return B.Build();
    }();
    return Ref;
}

void TMTRefObjectFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    RefreshVarDataType();
}

void TMTRefObjectFieldKx::AssignDataType(TFieldType FieldType) {
    if (FieldType != ftUnknown) {
        throw Exception(CanNotAssignDataType);
    }
    RefreshVarDataType();
}

// --- TMTSQLTimeStampDataFieldKx ---

const TClassRef& TMTSQLTimeStampDataFieldKx::StaticClass() {
    static const TClassRef Ref = [] {
        using F = TMTSQLTimeStampDataFieldKx;
        TClassBuilder<F> B(u"TMTSQLTimeStampDataFieldKx", &TMTDataFieldKx::StaticClass());
        B.EnumProp(u"SQLTimeStampDataFieldType", &F::SQLTimeStampDataFieldType, &F::SetSQLTimeStampDataFieldType,
                   {u"fdtTimeStampKx", u"fdtOraTimeStampKx", u"fdtTimeStampOffsetKx"});
        CommonDisplayProps(B, taLeftJustify).StrProp(u"DisplayFormat", &F::DisplayFormat, &F::SetDisplayFormat);
        return B.Build();
    }();
    return Ref;
}

void TMTSQLTimeStampDataFieldKx::Create(TComponent* AOwner) {
    TMTDataFieldKx::Create(AOwner);
    RefreshVarDataType();
}

// The subtype is a plain store: it reports no change.
void TMTSQLTimeStampDataFieldKx::SetSQLTimeStampDataFieldType(TSQLTimeStampDataFieldTypesKx Value) {
    FSQLTimeStampDataFieldType = Value;
    RefreshVarDataType();
}

TFieldType TMTSQLTimeStampDataFieldKx::DataType() const {
    return TimeStampTypes[static_cast<int>(FSQLTimeStampDataFieldType)];
}

void TMTSQLTimeStampDataFieldKx::AssignDataType(TFieldType FieldType) {
    // No separate refresh follows here, because this setter has no early return and refreshes the
    // value type on each call.
    SetSQLTimeStampDataFieldType(SubtypeForType<TSQLTimeStampDataFieldTypesKx>(TimeStampTypes, FieldType));
}

void TMTSQLTimeStampDataFieldKx::AssignProps(TField* Field) {
    TMTDataFieldKx::AssignProps(Field);
    if (const auto* Stamp = dynamic_cast<const TSQLTimeStampField*>(Field)) {
        SetDisplayFormat(Stamp->DisplayFormat());
    }
}

void TMTSQLTimeStampDataFieldKx::AssignPropsTo(TField* Field) const {
    TMTDataFieldKx::AssignPropsTo(Field);
    if (auto* Stamp = dynamic_cast<TSQLTimeStampField*>(Field)) {
        Stamp->SetDisplayFormat(FDisplayFormat);
    }
}

void TMTSQLTimeStampDataFieldKx::AssignSubtype(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTSQLTimeStampDataFieldKx*>(&Source)) {
        SetSQLTimeStampDataFieldType(Src->SQLTimeStampDataFieldType());
    }
}

void TMTSQLTimeStampDataFieldKx::AssignKindProps(const TMTDataFieldKx& Source) {
    if (const auto* Src = dynamic_cast<const TMTSQLTimeStampDataFieldKx*>(&Source)) {
        SetDisplayFormat(Src->DisplayFormat());
    }
}

} // namespace kx
