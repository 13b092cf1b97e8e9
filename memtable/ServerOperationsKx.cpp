// ServerOperationsKx.cpp: dynamic statements, the server-made key queries around an insert, the
// resolver's chain and the unit's process-wide state.
#include "memtable/ServerOperationsKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemoryRecordKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <memory>
#include <utility>
#include <vector>

namespace kx {

namespace {

using TStringListPtr = TOwnedPtr<TStringList>;

// Hands the list to an owning pointer, so the working lists below are released on early returns
// and when a statement is refused by an exception.
TStringListPtr NewStringList() {
    return TStringListPtr(New<TStringList>());
}

// An insert's field lists break after the item that carries a line past this many characters.
constexpr std::size_t InsertListLineLimit = 70;

// The two objects are raw on purpose: the unit frees them in DoneDataDriverKxUnit, never at exit,
// where the class references their Free() needs may already be gone.
struct TUnitState {
    // May be null, before InitDataDriverKxUnit runs or after nullptr is installed.
    TSQLDataDriverResolver* Resolver = nullptr;                                 // the installed one, owned by the unit
    TServerSpecOperationsKx* DefaultOperations = nullptr;                       // owned
    std::unique_ptr<std::vector<std::pair<String, const TClassRef*>>> Registry; // made on first registration
    // Makes a second InitDataDriverKxUnit a no-op; DoneDataDriverKxUnit clears it so that the unit
    // can be set up again.
    bool Initialized = false;
};

// The state is a function-local static, built on first use, so a class can be registered or a
// resolver installed before InitDataDriverKxUnit has run.
TUnitState& UnitState() {
    static TUnitState State;
    return State;
}

// Builds the set by exclusion: each type from ftUnknown to ftSingle goes in unless NonKeyTypes
// lists it. A type added to the enumeration inside that range therefore becomes a key type by
// default, while one added after ftSingle stays out until the loop's upper bound is moved.
TFieldTypes KeyFieldTypesAtStartUp() {
    const TFieldTypes NonKeyTypes{ftBlob,        ftMemo,   ftGraphic,         ftFmtMemo, ftParadoxOle, ftDBaseOle,
                                  ftTypedBinary, ftCursor, ftDataSet,         ftOraBlob, ftOraClob,    ftConnection,
                                  ftParams,      ftStream, ftTimeStampOffset, ftObject};
    TFieldTypes Types;
    for (int T = static_cast<int>(ftUnknown); T <= static_cast<int>(ftSingle); ++T) {
        const auto Type = static_cast<TFieldType>(T);
        if (!NonKeyTypes.Contains(Type)) {
            Types.Include(Type);
        }
    }
    return Types;
}

// Reads one of the driver's named settings. The callers take an empty result for the sequence,
// generator or auto-increment setting to mean that the server-made key step is switched off.
String SpecParam(TCustomSQLDataDriverKx* Driver, const String& Name) {
    return Driver->SpecParams()->Values(Name);
}

} // namespace

// --- Unit state ---

void InitDataDriverKxUnit() {
    TUnitState& State = UnitState();
    if (State.Initialized) {
        return;
    }
    State.Initialized = true;
    State.DefaultOperations = New<TServerSpecOperationsKx>();
    // A resolver installed before this call is replaced and freed here, so nobody may keep using a
    // pointer to it.
    if (TSQLDataDriverResolver* Previous = SetGlobalSQLDataDriverResolver(New<TSQLDataDriverResolver>())) {
        Previous->Free();
    }
    for (const TClassRef* Class :
         {&TServerSpecOperationsKx::StaticClass(), &TOracleSpecOperationsKx::StaticClass(),
          &TMSSQLSpecOperationsKx::StaticClass(), &TInterbaseSpecOperationsKx::StaticClass(),
          &TInfromixSpecOperationsKx::StaticClass(), &TDB2SpecOperationsKx::StaticClass(),
          &TSybaseSpecOperationsKx::StaticClass(), &TMSAccessSpecOperationsKx::StaticClass()}) {
        // Registration throws on a type name already taken, so the built-in names have to differ
        // from one another and from names registered earlier.
        RegisterServerSpecOperationsClass(*Class);
    }
    // Overwrites the whole set, so an application that wants other key types has to change it
    // after this call.
    DefaultKeyFieldTypes() = KeyFieldTypesAtStartUp();
}

// Frees whichever resolver is installed at this moment, including one the application supplied.
// Code that wants its own resolver back must first take it out with
// SetGlobalSQLDataDriverResolver. The registry goes too, so classes registered by the application
// need registering again after a new InitDataDriverKxUnit.
void DoneDataDriverKxUnit() {
    TUnitState& State = UnitState();
    FreeAndNil(State.Resolver);
    FreeAndNil(State.DefaultOperations);
    State.Registry.reset();
    State.Initialized = false;
}

TSQLDataDriverResolver* GlobalSQLDataDriverResolver() {
    return UnitState().Resolver;
}

// Swaps the pointer without freeing anything. Ownership of the new resolver passes to the unit,
// and a caller that ignores the result loses the only pointer the unit held to the old one.
TSQLDataDriverResolver* SetGlobalSQLDataDriverResolver(TSQLDataDriverResolver* Resolver) {
    return std::exchange(UnitState().Resolver, Resolver);
}

TServerSpecOperationsKx* DefaultServerSpecOperations() {
    return UnitState().DefaultOperations;
}

// Checks the class, then its name, and only then touches the registry, so a refused class leaves
// the registry as it was. The registry keeps the address of Class, not a copy, so the reference
// must outlive the registration; the function-local statics returned by StaticClass do.
// ServerTypeName is asked of an instance on which Create never ran, so an override must not depend
// on anything Create sets up.
void RegisterServerSpecOperationsClass(const TClassRef& Class) {
    // The type name is a class operation; an instance made without Create answers it.
    std::unique_ptr<TObject> Probe(Class.NewInstance());
    const auto* Operations = dynamic_cast<const TServerSpecOperationsKx*>(Probe.get());
    if (Operations == nullptr) {
        throw Exception(u"Class " + Class.ClassName() + u" is not a server operations class");
    }
    const String TypeName = Operations->ServerTypeName();
    // The lookup ignores case, so "mssql" is refused once "MSSQL" is registered.
    if (FindServerSpecOperationsClass(TypeName) != nullptr) {
        throw Exception(u"Server type w ith name: \"" + TypeName + u"\" is already registered");
    }
    auto& Registry = UnitState().Registry;
    if (!Registry) {
        Registry = std::make_unique<std::vector<std::pair<String, const TClassRef*>>>();
    }
    Registry->emplace_back(TypeName, &Class);
}

// Searches in registration order. Since registration refuses a name that differs only in case, at
// most one entry can match.
const TClassRef* FindServerSpecOperationsClass(const String& TypeName) {
    const auto& Registry = UnitState().Registry;
    if (!Registry) {
        return nullptr;
    }
    for (const auto& [Name, Class] : *Registry) {
        if (SameText(Name, TypeName)) {
            return Class;
        }
    }
    return nullptr;
}

// --- TDynaSQLParamsKx ---

const TClassRef& TDynaSQLParamsKx::StaticClass() {
    // The function-local static gives the class a single reference with a fixed address, and
    // calling the parent's StaticClass in the initializer makes sure the parent's reference exists
    // first. The other StaticClass methods here work the same way.
    static const TClassRef Ref = MakeClassRef<TDynaSQLParamsKx>(u"TDynaSQLParamsKx", &TPersistent::StaticClass());
    return Ref;
}

// Second step of construction, run after the object is allocated. The driver is only pointed to,
// not owned, and GetOwner reports it as the owner.
void TDynaSQLParamsKx::Create(TCustomSQLDataDriverKx* ADataDriver) {
    TPersistent::Create();
    FDataDriver = ADataDriver;
}

TPersistent* TDynaSQLParamsKx::GetOwner() const {
    return FDataDriver;
}

// Copies the settings but not FDataDriver, so the target stays with its own driver and later reads
// the table schema through that driver's connection provider. A source that is null or of another
// class is left to TPersistent.
void TDynaSQLParamsKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TDynaSQLParamsKx*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // A newly added setting has to be copied here as well, or it is silently lost on assignment.
    FUpdateTable = Other->FUpdateTable;
    FUpdateFields = Other->FUpdateFields;
    FKeyFields = Other->FKeyFields;
    FSkipUnchangedFields = Other->FSkipUnchangedFields;
    FOptions = Other->FOptions;
    FUpdateFieldListSource = Other->FUpdateFieldListSource;
}

// With the list property as source, the names come straight from UpdateFields and the record is
// not looked at, so a name unknown to the record passes through here. The schema source yields
// only names that the record and the table share.
void TDynaSQLParamsKx::GetUpdateFields(TStrings& List, TMemoryRecordKx* MemRec) const {
    if (FUpdateFieldListSource == tflsListPropertyKx) {
        List.SetCommaText(FUpdateFields);
        return;
    }
    GetSchemaUpdateFields(List, MemRec);
}

// Takes the table's columns, removes the keys, and keeps those the record also has, in the
// record's field order and the server's spelling. With columns ID, NAME, CITY, key ID and record
// fields CITY, NAME, NOTE the result is CITY, NAME. Keys are left out so that an update does not
// set them; AddInsertFieldList puts them back for an insert.
void TDynaSQLParamsKx::GetSchemaUpdateFields(TStrings& List, TMemoryRecordKx* MemRec) const {
    IConnectionProviderKx* Provider = FDataDriver != nullptr ? FDataDriver->GetConnectionProvider() : nullptr;
    IDataBaseSchemaKx* Schema = Provider != nullptr ? Provider->GetDataBaseSchema() : nullptr;
    // Without a driver, provider or schema the list is left untouched, not cleared, so the caller
    // should pass an empty one, as GenerateDynaSQLCommand does.
    if (Schema == nullptr) {
        return;
    }
    TStringListPtr ServerNames = NewStringList();
    Schema->GetTableFieldNames(FUpdateTable, *ServerNames);
    TStringListPtr Keys = NewStringList();
    Keys->SetCommaText(FKeyFields);
    for (int I = 0; I < Keys->Count(); ++I) {
        const int At = ServerNames->IndexOf(Keys->Strings(I));
        if (At >= 0) {
            // The key may be absent from the table's columns, hence the check on the index before
            // deleting.
            ServerNames->Delete(At);
        }
    }
    TStringListPtr Result = NewStringList();
    const TMTDataStructKx* Struct = MemRec->DataStruct();
    for (int I = 0; I < Struct->Count(); ++I) {
        const int At = ServerNames->IndexOf(Struct->GetDataField(I)->FieldName());
        if (At >= 0) {
            Result->Add(ServerNames->Strings(At));
        }
    }
    List.Assign(Result.get());
}

// --- TServerSpecOperationsKx ---

const TClassRef& TServerSpecOperationsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TServerSpecOperationsKx>(u"TServerSpecOperationsKx", &TObject::StaticClass());
    return Ref;
}

// Keys "ID,LINE" add three lines: "where", " ID = :OLD_ID and" and " LINE = :OLD_LINE". The OLD_
// prefix keeps the parameter apart from the :ID of a set clause when a key is itself updated. With
// no keys nothing is added, which would leave the statement unrestricted, so the caller must
// refuse that case beforehand.
void TServerSpecOperationsKx::AddKeyWhereClause(const TStrings& KeyFields, TStrings& Lines) const {
    if (KeyFields.Count() == 0) {
        return;
    }
    Lines.Add(u"where");
    for (int I = 0; I < KeyFields.Count(); ++I) {
        const String& Key = KeyFields.Strings(I);
        String Line = u" " + Key + u" = :OLD_" + Key;
        if (I < KeyFields.Count() - 1) {
            Line += u" and";
        }
        Lines.Add(Line);
    }
}

// Compares the current value with the old value of each named field and keeps the order of Fields.
// Changed is emptied first, so it must not be the same list as Fields.
void TServerSpecOperationsKx::GetChangedFields(TMemoryRecordKx* MemRec, const TStrings& Fields,
                                               TStrings& Changed) const {
    Changed.Clear();
    const TMTDataStructKx* Struct = MemRec->DataStruct();
    for (int I = 0; I < Fields.Count(); ++I) {
        const String& Name = Fields.Strings(I);
        const int Index = Struct->FieldIndex(Name);
        if (Index < 0) {
            // A name the record lacks is an error here, since it has no pair of values to compare.
            // Without SkipUnchangedFields this check does not run.
            throw Exception(u"Invalid field name \"" + Name + u"\" in field list \"" + Fields.CommaText() + u"\"");
        }
        if (!VariantsEqual(MemRec->GetDataValue(Index, dvvValueKx), MemRec->GetDataValue(Index, dvvOldValueKx))) {
            Changed.Add(Name);
        }
    }
}

// The plain server has no key to fetch, so the record goes straight to the driver. An override
// that adds a query must still call DoUpdateRecord itself, or the record is not written.
int TServerSpecOperationsKx::UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                                          TMemoryRecordKx* MemRec) {
    return SQLDataDriver->DoUpdateRecord(MemTableData, MemRec);
}

// Builds the statement for the record's update status in a local list and hands it over only when
// complete. Empty command text on return means there is nothing to execute: a modified record with
// no field to write, or a status other than inserted, modified or deleted.
void TServerSpecOperationsKx::GenerateDynaSQLCommand(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command) {
    // Emptied first, so that a refused statement never leaves an older one behind to be executed.
    Command->CommandText()->Clear();
    Command->SetCommandType(cthUpdateQuery);
    TCustomSQLDataDriverKx* Driver = Command->DataDriver();
    const TDynaSQLParamsKx* Params = Driver->DynaSQLParams();
    const TUpdateStatus Status = MemRec->UpdateStatus();

    TStringListPtr UpdateFields = NewStringList();
    Params->GetUpdateFields(*UpdateFields, MemRec);
    TStringListPtr Used = NewStringList();
    // Only a modified record is narrowed to its changed fields. An insert writes the full list,
    // whatever SkipUnchangedFields says.
    if (Params->SkipUnchangedFields() && Status == usModified) {
        GetChangedFields(MemRec, *UpdateFields, *Used);
    } else {
        Used->Assign(UpdateFields.get());
    }
    TStringListPtr Keys = NewStringList();
    Keys->SetCommaText(Params->KeyFields());

    TStringListPtr Lines = NewStringList();
    const String& Table = Params->UpdateTable();
    // Tested before the key check, so a modified record with nothing to write ends quietly even
    // when no key fields are configured.
    if (Status == usModified && Used->Count() == 0) {
        return;
    }
    // An insert has no where clause and is exempt from this check.
    if ((Status == usModified || Status == usDeleted) && Keys->Count() == 0) {
        DatabaseError(u"Dynamic SQL update and delete need DynaSQLParams.KeyFields: a statement without "
                      u"a where clause would change every row of " +
                      Table);
    }
    switch (Status) {
    case usInserted:
        Lines->Add(u"insert into " + Table);
        // Both calls get the same record, keys and fields, so the columns and the parameters come
        // out in the same order and pair up by position. For key ID and fields NAME, CITY the
        // lists are "(ID, NAME, CITY)" and "(:ID, :NAME, :CITY)". A change that affects only one
        // call would put values into the wrong columns.
        AddInsertFieldList(Driver, MemRec, *Keys, *Used, String(), *Lines);
        Lines->Add(u"values");
        AddInsertFieldList(Driver, MemRec, *Keys, *Used, u":", *Lines);
        break;
    case usModified:
        Lines->Add(u"update " + Table);
        Lines->Add(u"set");
        for (int I = 0; I < Used->Count(); ++I) {
            const String& Name = Used->Strings(I);
            // Each line but the last carries a comma. Names are used as they stand in both places,
            // so the parameter has the field's name and takes no prefix.
            Lines->Add(u" " + Name + u" = :" + Name + (I < Used->Count() - 1 ? u"," : u""));
        }
        AddKeyWhereClause(*Keys, *Lines);
        break;
    case usDeleted:
        Lines->Add(u"delete from " + Table);
        AddKeyWhereClause(*Keys, *Lines);
        break;
    default:
        return;
    }
    // Reached only with a complete statement; an exception raised earlier leaves the command text
    // empty.
    Command->CommandText()->Assign(Lines.get());
}

// Writes one bracketed list, keys first and then the other fields, each preceded by Prefix: empty
// for columns, a colon for parameters. The driver can drop a field through IncludeFieldInSQL.
void TServerSpecOperationsKx::AddInsertFieldList(TCustomSQLDataDriverKx* Driver, TMemoryRecordKx* MemRec,
                                                 const TStrings& KeyFields, const TStrings& UsedFields,
                                                 const String& Prefix, TStrings& Lines) const {
    const TUpdateStatus Status = MemRec->UpdateStatus();
    std::vector<String> KeyGroup;
    for (int I = 0; I < KeyFields.Count(); ++I) {
        const String& Name = KeyFields.Strings(I);
        // A key that is also among the used fields is left to that group, so that no column is
        // named twice.
        if (UsedFields.IndexOf(Name) < 0 && Driver->IncludeFieldInSQL(Status, Name)) {
            KeyGroup.push_back(Name);
        }
    }
    std::vector<String> UsedGroup;
    for (int I = 0; I < UsedFields.Count(); ++I) {
        if (Driver->IncludeFieldInSQL(Status, UsedFields.Strings(I))) {
            UsedGroup.push_back(UsedFields.Strings(I));
        }
    }
    String Line = u"  (";
    // Empty only before the first field. It is shared by both groups, so the first used field
    // still gets a comma after the last key.
    String Separator;
    for (const std::vector<String>* Group : {&KeyGroup, &UsedGroup}) {
        for (std::size_t I = 0; I < Group->size(); ++I) {
            Line += Separator + Prefix + (*Group)[I];
            Separator = u", ";
            // Breaks only between fields of the same group, so neither the last key nor the last
            // field starts a new line after it. With ten-character names and no prefix the line
            // measures 61 after the fifth name and 73 after the sixth, so it breaks there. The
            // next line then starts with the separator, the comma leading.
            if (Line.size() > InsertListLineLimit && I + 1 < Group->size()) {
                Lines.Add(Line);
                Line = u"   ";
            }
        }
    }
    Lines.Add(Line + u")");
}

// Uses the driver's shared service command, so its text, type and parameters are replaced by each
// call and nothing may rely on them afterwards.
Variant TServerSpecOperationsKx::ServerQueryValue(TCustomSQLDataDriverKx* SQLDataDriver, const String& Query) {
    TCustomSQLCommandKx* Command = SQLDataDriver->ServiceCommand();
    Command->CommandText()->SetText(Query);
    Command->SetCommandType(cthSelectQuery);
    if (TParams* Params = Command->GetParams()) {
        // Parameters left from an earlier query are dropped, as the queries built here have none.
        Params->Clear();
        Command->SetParams(Params);
    }
    TDataSet* Cursor = nullptr;
    bool FreeOnEof = false;
    Command->Execute(Cursor, FreeOnEof);
    if (Cursor == nullptr) {
        DatabaseError(u"ServiceCommand.Execute does not get DataSet for: " + Query);
    }
    // The cursor is ours to free only when Execute says so through FreeOnEof; otherwise this
    // pointer stays empty. The value is copied into the result before the cursor is released.
    TOwnedPtr<TDataSet> Owned(FreeOnEof ? Cursor : nullptr);
    return Cursor->Fields()[0]->Value();
}

// With CheckField the call is a silent no-op for an empty or null value or an unknown field.
// Without it a null overwrites the field, and the name goes to SetDataValues unchecked.
void TServerSpecOperationsKx::StoreServerValue(TMemoryRecordKx* MemRec, const String& FieldName, const Variant& Value,
                                               bool CheckField) {
    if (CheckField && (Value.IsEmpty() || Value.IsNull() || MemRec->DataStruct()->FieldIndex(FieldName) < 0)) {
        return;
    }
    MemRec->SetDataValues(FieldName, dvvValueKx, Value);
}

// --- Server classes ---

const TClassRef& TOracleSpecOperationsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TOracleSpecOperationsKx>(u"TOracleSpecOperationsKx", &TServerSpecOperationsKx::StaticClass());
    return Ref;
}

int TOracleSpecOperationsKx::UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                                          TMemoryRecordKx* MemRec) {
    const String Sequence = SpecParam(SQLDataDriver, u"SEQUENCE");
    if (MemRec->UpdateStatus() == usInserted && !Sequence.empty()) {
        const Variant Value = ServerQueryValue(SQLDataDriver, u"SELECT " + Sequence + u".curval FROM dual");
        // Stored before DoUpdateRecord, so that the value is already in the record when it is
        // written.
        StoreServerValue(MemRec, SpecParam(SQLDataDriver, u"SEQUENCE_FIELD"), Value, true);
    }
    return SQLDataDriver->DoUpdateRecord(MemTableData, MemRec);
}

const TClassRef& TMSSQLSpecOperationsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TMSSQLSpecOperationsKx>(u"TMSSQLSpecOperationsKx", &TServerSpecOperationsKx::StaticClass());
    return Ref;
}

// Runs after the insert and depends on the record still having the inserted status, so it must be
// called before that status is reset.
void TMSSQLSpecOperationsKx::GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                                                  TDataSet* ResDataSet) {
    TCustomSQLDataDriverKx* Driver = Command->DataDriver();
    const String AutoIncField = SpecParam(Driver, u"AUTO_INCREMENT_FIELD");
    if (MemRec->UpdateStatus() == usInserted && !AutoIncField.empty()) {
        // @@IDENTITY reports the last identity value generated on the connection, so the query
        // belongs on the connection that did the insert, ahead of any further one. The store is
        // unchecked, so AUTO_INCREMENT_FIELD has to name a field of the record.
        StoreServerValue(MemRec, AutoIncField, ServerQueryValue(Driver, u"SELECT @@IDENTITY"), false);
    }
}

const TClassRef& TInterbaseSpecOperationsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TInterbaseSpecOperationsKx>(u"TInterbaseSpecOperationsKx",
                                                                          &TServerSpecOperationsKx::StaticClass());
    return Ref;
}

// Draws the key before the insert: GEN_ID with step 1 advances the generator and returns the new
// value, so a generator at 41 gives 42. It is put in the record first so that the insert can send
// it.
int TInterbaseSpecOperationsKx::UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                                             TMemoryRecordKx* MemRec) {
    const String Generator = SpecParam(SQLDataDriver, u"GENERATOR");
    if (MemRec->UpdateStatus() == usInserted && !Generator.empty()) {
        const Variant Value =
            ServerQueryValue(SQLDataDriver, Format(u"SELECT GEN_ID(%s, %d) FROM RDB$DATABASE", {Generator, 1}));
        StoreServerValue(MemRec, SpecParam(SQLDataDriver, u"GENERATOR_FIELD"), Value, true);
    }
    return SQLDataDriver->DoUpdateRecord(MemTableData, MemRec);
}

void TInterbaseSpecOperationsKx::GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                                                      TDataSet* ResDataSet) {
    TCustomSQLDataDriverKx* Driver = Command->DataDriver();
    const String Generator = SpecParam(Driver, u"GENERATOR");
    const String GeneratorField = SpecParam(Driver, u"GENERATOR_FIELD");
    // The field is checked before the query, so a record without it costs no round trip to the
    // server.
    if (MemRec->UpdateStatus() != usInserted || Generator.empty() ||
        MemRec->DataStruct()->FieldIndex(GeneratorField) < 0) {
        return;
    }
    // Step 0 reads the generator without advancing it.
    const Variant Value = ServerQueryValue(Driver, Format(u"SELECT GEN_ID(%s, %d) FROM RDB$DATABASE", {Generator, 0}));
    StoreServerValue(MemRec, GeneratorField, Value, true);
}

const TClassRef& TInfromixSpecOperationsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TInfromixSpecOperationsKx>(u"TInfromixSpecOperationsKx", &TServerSpecOperationsKx::StaticClass());
    return Ref;
}

void TInfromixSpecOperationsKx::GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                                                     TDataSet* ResDataSet) {
    TCustomSQLDataDriverKx* Driver = Command->DataDriver();
    const String AutoIncField = SpecParam(Driver, u"AUTO_INCREMENT_FIELD");
    if (MemRec->UpdateStatus() == usInserted && !AutoIncField.empty()) {
        // DBINFO returns the serial value of the last insert. The systables clause is there only
        // to make the select give a single row.
        const Variant Value =
            ServerQueryValue(Driver, u"select DBINFO(\"sqlca.sqlerrd1\") from systables where tabid=1");
        StoreServerValue(MemRec, AutoIncField, Value, false);
    }
}

// Adds only a type name to the plain server's behaviour, so no key is fetched before or after an
// insert. The Sybase class is the same.
const TClassRef& TDB2SpecOperationsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDB2SpecOperationsKx>(u"TDB2SpecOperationsKx", &TServerSpecOperationsKx::StaticClass());
    return Ref;
}

const TClassRef& TSybaseSpecOperationsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSybaseSpecOperationsKx>(u"TSybaseSpecOperationsKx", &TServerSpecOperationsKx::StaticClass());
    return Ref;
}

const TClassRef& TMSAccessSpecOperationsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TMSAccessSpecOperationsKx>(u"TMSAccessSpecOperationsKx", &TServerSpecOperationsKx::StaticClass());
    return Ref;
}

void TMSAccessSpecOperationsKx::GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                                                     TDataSet* ResDataSet) {
    TCustomSQLDataDriverKx* Driver = Command->DataDriver();
    const String AutoIncField = SpecParam(Driver, u"AUTO_INCREMENT_FIELD");
    if (MemRec->UpdateStatus() == usInserted && !AutoIncField.empty()) {
        StoreServerValue(MemRec, AutoIncField, ServerQueryValue(Driver, u"SELECT @@IDENTITY"), false);
    }
}

// --- TSQLDataDriverResolver ---

const TClassRef& TSQLDataDriverResolver::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSQLDataDriverResolver>(u"TSQLDataDriverResolver", &TPersistent::StaticClass());
    return Ref;
}

// A handler takes over the step completely, including the setting of Processed. Without one,
// Processed false tells the driver to carry on, and the -1 is not a row count.
int TSQLDataDriverResolver::ExecuteCommand(TCustomSQLDataDriverKx* SQLDataDriver, TCustomSQLCommandKx* Command,
                                           TDataSet*& Cursor, bool& FreeOnEof, bool& Processed) {
    if (OnExecuteCommand) {
        return OnExecuteCommand(SQLDataDriver, Command, Cursor, FreeOnEof, Processed);
    }
    Processed = false;
    return -1;
}

// A handler's answer is final, even when it is null and FServerSpecOperations is set. Without a
// handler Processed is only ever raised, never cleared, so the caller must set it to false first.
TServerSpecOperationsKx* TSQLDataDriverResolver::GetServerSpecOperations(bool& Processed) {
    TServerSpecOperationsKx* Result = nullptr;
    if (OnGetServerSpecOperations) {
        OnGetServerSpecOperations(Processed, Result);
        return Result;
    }
    if (FServerSpecOperations != nullptr) {
        Processed = true;
    }
    return FServerSpecOperations;
}

// The handler may do the work and set Processed, which gives a result of 0, or leave it false and
// let the default run afterwards. Processed already true on entry skips the default too, even with
// no handler.
int TSQLDataDriverResolver::UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                                         TMemoryRecordKx* MemRec, bool& Processed) {
    if (OnUpdateRecord) {
        OnUpdateRecord(SQLDataDriver, MemTableData, MemRec, Processed);
    }
    if (Processed) {
        return 0;
    }
    return DefaultUpdateRecord(SQLDataDriver, MemTableData, MemRec, Processed);
}

// Picks the first available of three: the resolver's own operations, the driver's operations, the
// driver's plain DoUpdateRecord. Processed is set last, so an exception on the way leaves it
// unchanged.
int TSQLDataDriverResolver::DefaultUpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                                                TMemoryRecordKx* MemRec, bool& Processed) {
    int Result = 0;
    if (FServerSpecOperations != nullptr) {
        Result = FServerSpecOperations->UpdateRecord(SQLDataDriver, MemTableData, MemRec);
    } else if (TServerSpecOperationsKx* DriverOperations = SQLDataDriver->InternalGetServerSpecOperations()) {
        Result = DriverOperations->UpdateRecord(SQLDataDriver, MemTableData, MemRec);
    } else {
        Result = SQLDataDriver->DoUpdateRecord(MemTableData, MemRec);
    }
    Processed = true;
    return Result;
}

// Unlike UpdateRecord, a handler here replaces the default even when it leaves Processed false.
// One that wants the default as well has to call DefaultGetUpdatedServerValues itself.
void TSQLDataDriverResolver::GetBackUpdatedValues(TCustomSQLDataDriverKx* SQLDataDriver, TMemoryRecordKx* MemRec,
                                                  TCustomSQLCommandKx* Command, TDataSet* ResDataSet, bool& Processed) {
    if (OnGetBackUpdatedValues) {
        OnGetBackUpdatedValues(SQLDataDriver, MemRec, Command, ResDataSet, Processed);
        return;
    }
    DefaultGetUpdatedServerValues(SQLDataDriver, MemRec, Command, ResDataSet, Processed);
}

void TSQLDataDriverResolver::DefaultGetUpdatedServerValues(TCustomSQLDataDriverKx* SQLDataDriver,
                                                           TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                                                           TDataSet* ResDataSet, bool& Processed) {
    TServerSpecOperationsKx* Operations = FServerSpecOperations;
    if (Operations == nullptr) {
        Operations = SQLDataDriver->InternalGetServerSpecOperations();
    }
    // With no operations Processed keeps its value, so the caller can see that the step was not
    // handled.
    if (Operations == nullptr) {
        return;
    }
    Operations->GetBackUpdatedValues(MemRec, Command, ResDataSet);
    Processed = true;
}

} // namespace kx
