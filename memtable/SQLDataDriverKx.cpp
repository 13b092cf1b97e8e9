// SQLDataDriverKx.cpp: SQL commands with macro substitution, and the SQL data driver's chain of
// who executes, applies and reads back (connection provider, resolver, server operations, driver).
#include "memtable/SQLDataDriverKx.h"

#include "gridbase/DynVarsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/ServerOperationsKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

namespace kx {

namespace {

// Frees a cursor the executing stage handed over for the caller to free.
class TCursorKeeper {
public:
    // References are kept, not copies, so a keeper can be built before the execute call and still
    // see the cursor and flag that the call fills in. Both variables must outlive it.
    TCursorKeeper(TDataSet*& Cursor, bool& FreeOnEof) : FCursor(Cursor), FFreeOnEof(FreeOnEof) {}
    // Freeing a dataset may raise, and noexcept(false) lets that exception leave the destructor
    // instead of ending the program. A cursor whose FreeOnEof is false is left alone, because
    // whoever supplied it still owns it.
    ~TCursorKeeper() noexcept(false) {
        if (FFreeOnEof && FCursor != nullptr) {
            // The caller's variable becomes null before Free runs, so it does not point at a dead
            // dataset even when Free raises.
            RunCleanup(FUncaught, [this] { std::exchange(FCursor, nullptr)->Free(); });
        }
    }
    TCursorKeeper(const TCursorKeeper&) = delete;
    TCursorKeeper& operator=(const TCursorKeeper&) = delete;

private:
    TDataSet*& FCursor;
    bool& FFreeOnEof;
    // Counts the exceptions in flight when the keeper is built; a higher count at destruction
    // means the scope is being left by a new exception.
    int FUncaught = std::uncaught_exceptions();
};

} // namespace

// --- TCustomSQLCommandKx ---

const TClassRef& TCustomSQLCommandKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomSQLCommandKx>(u"TCustomSQLCommandKx", &TPersistent::StaticClass());
    return Ref;
}

TCustomSQLCommandKx::TCustomSQLCommandKx() = default;
TCustomSQLCommandKx::~TCustomSQLCommandKx() = default;

// Only the source text gets a change handler. The final text has none, so rebuilding it in
// FormFinalCommandText does not flag it obsolete again.
void TCustomSQLCommandKx::Create(TCustomSQLDataDriverKx* ADataDriver) {
    TPersistent::Create();
    FDataDriver = ADataDriver;
    FCommandText.reset(New<TStringList>());
    FCommandText->OnChange = TNotifyEvent(this, &TCustomSQLCommandKx::CommandTextChanged);
    FFinalCommandText.reset(New<TStringList>());
}

// Goes through the virtual setters, so a derived command's overrides take part. Parameters are not
// copied at this level, and a null source is ignored like one of another class.
void TCustomSQLCommandKx::Assign(const TPersistent* Source) {
    const auto* Command = dynamic_cast<const TCustomSQLCommandKx*>(Source);
    if (Command == nullptr) {
        return;
    }
    SetCommandText(Command->CommandText());
    SetCommandType(Command->CommandType());
}

TPersistent* TCustomSQLCommandKx::GetOwner() const {
    return FDataDriver;
}

TStrings* TCustomSQLCommandKx::CommandText() const {
    return FCommandText.get();
}

void TCustomSQLCommandKx::SetCommandText(const TStrings* Value) {
    FCommandText->Assign(Value);
}

// A command without a driver counts as a select; otherwise the driver decides by which of its own
// commands this one is.
TSQLCommandTypeKx TCustomSQLCommandKx::DefaultCommandType() const {
    return FDataDriver != nullptr ? FDataDriver->DefaultCommandTypeFor(this) : cthSelectQuery;
}

// The list belongs to the command and is refilled in place at the next rebuild, so a caller that
// needs the text for longer should copy it.
TStrings* TCustomSQLCommandKx::FinalCommandText() {
    if (FFinalCommandTextObsolete) {
        FormFinalCommandText();
    }
    return FFinalCommandText.get();
}

// Runs when the source text changes. The driver is told about every command's change but reacts
// only to that of its select command; the substitution itself waits until FinalCommandText is
// called.
void TCustomSQLCommandKx::CommandTextChanged(TObject* Sender) {
    if (FDataDriver != nullptr) {
        FDataDriver->SelectTextChanged(this);
    }
    FFinalCommandTextObsolete = true;
}

// Substitution runs in a fixed order: filter, sort order, then the named macros in list order.
// Each pass works on the result of the one before, so a named macro that occurs inside the filter
// value is replaced too. With the filter value "WHERE ID = 5", "SELECT * FROM T %Filter%" becomes
// "SELECT * FROM T WHERE ID = 5".
void TCustomSQLCommandKx::FormFinalCommandText() {
    String Text = FCommandText->Text();
    // The driver creates its macros after its commands and frees them before the commands, so a
    // living driver can have none; the text then passes through unchanged.
    TMacroVarsKx* Macros = FDataDriver != nullptr ? FDataDriver->MacroVars() : nullptr;
    if (Macros != nullptr) {
        const TSpecMacrosKx* Spec = Macros->SpecMacros();
        // Without this usage flag the special macro is not substituted, and its name stays in the
        // statement as ordinary text.
        if (Macros->SpecMacrosUsages().Contains(smuUseFilterMacroKx)) {
            Text = TMacroVarsKx::SubstituteMacro(Text, Spec->FilterMacroName(), Spec->FilterMacroValue());
        }
        if (Macros->SpecMacrosUsages().Contains(smuUseSortOrderMacroKx)) {
            Text = TMacroVarsKx::SubstituteMacro(Text, Spec->SortOrderMacroName(), Spec->SortOrderMacroValue());
        }
        for (int I = 0; I < Macros->Macros()->Count(); ++I) {
            const TStringVarKx* Macro = Macros->Macros()->GetItem(I);
            Text = TMacroVarsKx::SubstituteMacro(Text, Macro->Name(), Macro->Value());
        }
    }
    FFinalCommandText->SetText(Text);
    FFinalCommandTextObsolete = false;
}

// The cursor is cleared here but FreeOnEof is not, so callers set it to false beforehand. A result
// counts as final from the provider only when it sets Processed; otherwise the resolver, if there
// is one, overwrites it.
int TCustomSQLCommandKx::Execute(TDataSet*& Cursor, bool& FreeOnEof) {
    Cursor = nullptr;
    bool Processed = false;
    int Result = -1;
    if (IConnectionProviderKx* Provider = FDataDriver != nullptr ? FDataDriver->GetConnectionProvider() : nullptr) {
        Result = Provider->ExecuteCommand(FDataDriver, this, Cursor, FreeOnEof, Processed);
        if (Processed) {
            return Result;
        }
    }
    if (TSQLDataDriverResolver* Resolver = GlobalSQLDataDriverResolver()) {
        // The last stage: its result is returned whatever it put in Processed. The driver passed
        // on may be null for a command created without one.
        Result = Resolver->ExecuteCommand(FDataDriver, this, Cursor, FreeOnEof, Processed);
    }
    return Result;
}

// --- TSpecMacrosKx ---

const TClassRef& TSpecMacrosKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSpecMacrosKx>(u"TSpecMacrosKx", &TPersistent::StaticClass());
    return Ref;
}

void TSpecMacrosKx::Create(TMacroVarsKx* AMacroVars) {
    TPersistent::Create();
    FMacroVars = AMacroVars;
}

void TSpecMacrosKx::Assign(const TPersistent* Source) {
    const auto* Spec = dynamic_cast<const TSpecMacrosKx*>(Source);
    if (Spec == nullptr) {
        return;
    }
    FFilterMacroName = Spec->FFilterMacroName;
    FSortOrderMacroName = Spec->FSortOrderMacroName;
}

// Even an equal value is reported, which flags the driver's five commands obsolete. The cost is
// small, since a text is rebuilt only when it is next asked for.
void TSpecMacrosKx::SetFilterMacroValue(const String& Value) {
    FFilterMacroValue = Value;
    if (FMacroVars != nullptr) {
        FMacroVars->Changed();
    }
}

void TSpecMacrosKx::SetSortOrderMacroValue(const String& Value) {
    FSortOrderMacroValue = Value;
    if (FMacroVars != nullptr) {
        FMacroVars->Changed();
    }
}

// --- TMacroVarsKx ---

const TClassRef& TMacroVarsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMacroVarsKx>(u"TMacroVarsKx", &TPersistent::StaticClass());
    return Ref;
}

TMacroVarsKx::TMacroVarsKx() = default;
TMacroVarsKx::~TMacroVarsKx() = default;

// Changes reach the driver by two routes that meet in Changed: the named macros through their
// OnChange event, the special macros by calling this object directly.
void TMacroVarsKx::Create(TCustomSQLDataDriverKx* ADataDriver) {
    TPersistent::Create();
    FDataDriver = ADataDriver;
    FMacros.reset(New<TStringVarsKx>(this));
    FMacros->OnChange = TNotifyEvent(this, &TMacroVarsKx::MacrosChanged);
    FSpecMacros.reset(New<TSpecMacrosKx>(this));
}

void TMacroVarsKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TMacroVarsKx*>(Source);
    if (Other == nullptr) {
        return;
    }
    FSpecMacros->Assign(Other->FSpecMacros.get());
    FSpecMacrosUsages = Other->FSpecMacrosUsages;
    FMacros->Assign(Other->FMacros.get());
}

void TMacroVarsKx::SetMacros(const TStringVarsKx* Value) {
    FMacros->Assign(Value);
}

void TMacroVarsKx::SetSpecMacros(const TSpecMacrosKx* Value) {
    FSpecMacros->Assign(Value);
}

// Copies the stretch before each match, then the value, and goes on after the name. With text
// "a%F%b%F%", name "%F%" and value "x", the matches at 1 and 5 give "ax" and then "axbx", and From
// ends at 8, the length of the text.
String TMacroVarsKx::SubstituteMacro(const String& Text, const String& MacroName, const String& MacroValue) {
    // An empty name would match at every position without moving From forward, and the loop would
    // never end.
    if (MacroName.empty()) {
        return Text;
    }
    String Result;
    std::size_t From = 0;
    for (;;) {
        const std::size_t At = Text.find(MacroName, From);
        if (At == String::npos) {
            break;
        }
        Result.append(Text, From, At - From);
        Result += MacroValue;
        From = At + MacroName.size();
    }
    // Adds what follows the last match, or the whole text when there was no match.
    Result.append(Text, From, String::npos);
    return Result;
}

void TMacroVarsKx::Changed() {
    if (FDataDriver != nullptr) {
        FDataDriver->MacrosChanged();
    }
}

// --- TCustomSQLDataDriverKx ---

const TClassRef& TCustomSQLDataDriverKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomSQLDataDriverKx>(u"TCustomSQLDataDriverKx", &TDataDriverKx::StaticClass());
    return Ref;
}

TCustomSQLDataDriverKx::TCustomSQLDataDriverKx() = default;
TCustomSQLDataDriverKx::~TCustomSQLDataDriverKx() = default;

void TCustomSQLDataDriverKx::Create(TComponent* AOwner) {
    TDataDriverKx::Create(AOwner);
    FSelectCommand.reset(CreateSelectCommand());
    // The type is asked for only after the command is stored, because DefaultCommandTypeFor
    // compares pointers with the members. Asked earlier, it would not recognise the select command
    // and would answer cthUpdateQuery.
    FSelectCommand->SetCommandType(DefaultCommandTypeFor(FSelectCommand.get()));
    FUpdateCommand.reset(CreateUpdateCommand());
    FUpdateCommand->SetCommandType(DefaultCommandTypeFor(FUpdateCommand.get()));
    FInsertCommand.reset(CreateInsertCommand());
    FInsertCommand->SetCommandType(DefaultCommandTypeFor(FInsertCommand.get()));
    FDeleteCommand.reset(CreateDeleteCommand());
    FDeleteCommand->SetCommandType(DefaultCommandTypeFor(FDeleteCommand.get()));
    FGetrecCommand.reset(CreateGetrecCommand());
    FGetrecCommand->SetCommandType(DefaultCommandTypeFor(FGetrecCommand.get()));
    FSpecParams.reset(New<TStringList>());
    // With this off, DoUpdateRecord and DefaultRefreshRecord work through the SQL commands rather
    // than through the inherited dataset code.
    SetResolveToDataSet(false);
    // No type is set here, so a plain command keeps its initial cthSelectQuery, although
    // DefaultCommandTypeFor would answer cthUpdateQuery for it.
    FServiceCommand.reset(CreateCommand());
    FDynaSQLParams.reset(New<TDynaSQLParamsKx>(this));
    FMacroVars.reset(New<TMacroVarsKx>(this));
}

void TCustomSQLDataDriverKx::Destroy() {
    // Withdraws the free notification while this driver is still whole, so the design database
    // keeps no reference to it.
    SetDesignDataBase(nullptr);
    // Freed here, in this order, not with the members: the commands and parameters keep this driver,
    // and a derived driver's commands reach back into it as they go.
    FMacroVars.reset();
    FDynaSQLParams.reset();
    FServiceCommand.reset();
    FSpecParams.reset();
    FGetrecCommand.reset();
    FDeleteCommand.reset();
    FInsertCommand.reset();
    FUpdateCommand.reset();
    FSelectCommand.reset();
    TDataDriverKx::Destroy();
}

// The one factory behind all the commands unless a more specific Create method is overridden. The
// plain class has no parameter list, so a driver whose statements take parameters must return a
// derived command here.
TCustomSQLCommandKx* TCustomSQLDataDriverKx::CreateCommand() {
    return New<TCustomSQLCommandKx>(this);
}

void TCustomSQLDataDriverKx::SetDynaSQLParams(const TDynaSQLParamsKx* Value) {
    FDynaSQLParams->Assign(Value);
}

TStrings* TCustomSQLDataDriverKx::SpecParams() const {
    return FSpecParams.get();
}

void TCustomSQLDataDriverKx::SetSpecParams(const TStrings* Value) {
    FSpecParams->Assign(Value);
}

// When there is a provider its answer is final, even a null one; the driver's own field counts
// only without a provider.
TComponent* TCustomSQLDataDriverKx::DesignDataBase() const {
    if (IConnectionProviderKx* Provider = GetConnectionProvider()) {
        return Provider->GetDesignDataBase();
    }
    return FDesignDataBase;
}

// The old component is released from notification before the new one is registered. Leaving early
// on an equal value keeps one component from being registered twice.
void TCustomSQLDataDriverKx::SetDesignDataBase(TComponent* Value) {
    if (Value == FDesignDataBase) {
        return;
    }
    if (FDesignDataBase != nullptr) {
        FDesignDataBase->RemoveFreeNotification(this);
    }
    FDesignDataBase = Value;
    if (FDesignDataBase != nullptr) {
        FDesignDataBase->FreeNotification(this);
    }
}

void TCustomSQLDataDriverKx::Notification(TComponent* AComponent, TOperation Operation) {
    TDataDriverKx::Notification(AComponent, Operation);
    // The component is already being destroyed, so the pointer is simply dropped, without going
    // through the setter.
    if (Operation == opRemove && AComponent == FDesignDataBase) {
        FDesignDataBase = nullptr;
    }
}

// Only sets flags, so changing the filter and then the order costs one rebuild per command that is
// used later. The service command is not in the list; its flag is set when its own text changes.
void TCustomSQLDataDriverKx::MacrosChanged() {
    for (TCustomSQLCommandKx* Command : {FSelectCommand.get(), FUpdateCommand.get(), FInsertCommand.get(),
                                         FDeleteCommand.get(), FGetrecCommand.get()}) {
        if (Command != nullptr) {
            Command->SetFinalCommandTextObsolete();
        }
    }
}

TCustomSQLDataDriverKx* TCustomSQLDataDriverKx::CreateDesignCopy() {
    // Starts from the class reference of the actual object, so a derived driver that overrides
    // ClassType gets a copy of its own class.
    auto* Copy = dynamic_cast<TCustomSQLDataDriverKx*>(ClassType().NewInstance());
    detail::Construct(Copy, static_cast<TComponent*>(nullptr));
    Copy->CopySettingsFrom(*this);
    return Copy;
}

TComponent* TCustomSQLDataDriverKx::ForceGetNewDesignDataBase() {
    // No design-database factory exists in this system, so the one set (if any) is the answer.
    return FDesignDataBase;
}

void TCustomSQLDataDriverKx::AssignFromDesignDriver(TCustomSQLDataDriverKx* DesignDataDriver) {
    CopySettingsFrom(*DesignDataDriver);
}

// Both drivers must have been created, since the members are assigned in place. The server
// operations, the design database, the event handlers and the current filter and order values are
// not carried over.
void TCustomSQLDataDriverKx::CopySettingsFrom(const TCustomSQLDataDriverKx& Source) {
    FSelectCommand->Assign(Source.FSelectCommand.get());
    FUpdateCommand->Assign(Source.FUpdateCommand.get());
    FInsertCommand->Assign(Source.FInsertCommand.get());
    FDeleteCommand->Assign(Source.FDeleteCommand.get());
    FGetrecCommand->Assign(Source.FGetrecCommand.get());
    FSpecParams->Assign(Source.FSpecParams.get());
    FDynaSQLParams->Assign(Source.FDynaSQLParams.get());
    FMacroVars->Assign(Source.FMacroVars.get());
}

// Only an insert leaves out the auto-increment field, whose value the server supplies. With
// AUTO_INCREMENT_FIELD=ID, an insert skips "ID" and also "id", while updates and deletes keep
// both.
bool TCustomSQLDataDriverKx::IncludeFieldInSQL(TUpdateStatus UpdateStatus, const String& FieldName) {
    if (UpdateStatus != usInserted) {
        return true;
    }
    const String AutoIncField = FSpecParams->Values(u"AUTO_INCREMENT_FIELD");
    return AutoIncField.empty() || !SameText(AutoIncField, FieldName);
}

// Decided by identity, not by text: whatever is not the select or get-record command, the service
// command included, counts as an update.
TSQLCommandTypeKx TCustomSQLDataDriverKx::DefaultCommandTypeFor(const TCustomSQLCommandKx* Command) const {
    return Command == FSelectCommand.get() || Command == FGetrecCommand.get() ? cthSelectQuery : cthUpdateQuery;
}

void TCustomSQLDataDriverKx::SelectTextChanged(TCustomSQLCommandKx* Command) {
    // Only the select determines the fields the consumer sees, so changes to the other statements
    // are not announced.
    if (Command != FSelectCommand.get()) {
        return;
    }
    // The consumer table's links hear that the driver's structure changed.
    if (auto* Table = dynamic_cast<TDataSet*>(GetDataDriverConsumer())) {
        Table->DataEvent(dePropertyChange, 0);
    }
}

// --- Executing ---

int TCustomSQLDataDriverKx::ExecuteCommand(TCustomSQLCommandKx* Command, TDataSet*& Cursor, bool& FreeOnEof) {
    // A handler replaces the whole default chain and answers for the cursor, the flag and the
    // result. It can call DefaultExecuteCommand itself to keep the normal behaviour.
    if (OnExecuteCommand) {
        return OnExecuteCommand(this, Command, Cursor, FreeOnEof);
    }
    return DefaultExecuteCommand(Command, Cursor, FreeOnEof);
}

// With a provider, the command's Execute runs the chain. Without one, the resolver is asked first,
// and the command's own Execute, which a derived class may override, follows only if the resolver
// leaves Processed false.
int TCustomSQLDataDriverKx::DefaultExecuteCommand(TCustomSQLCommandKx* Command, TDataSet*& Cursor, bool& FreeOnEof) {
    if (HaveDataConnection()) {
        return Command->Execute(Cursor, FreeOnEof);
    }
    bool Processed = false;
    int Result = -1;
    if (TSQLDataDriverResolver* Resolver = GlobalSQLDataDriverResolver()) {
        Result = Resolver->ExecuteCommand(this, Command, Cursor, FreeOnEof, Processed);
    }
    if (!Processed) {
        Result = Command->Execute(Cursor, FreeOnEof);
    }
    return Result;
}

bool TCustomSQLDataDriverKx::ConnectionIsPostponed() {
    IConnectionProviderKx* Provider = GetConnectionProvider();
    return Provider != nullptr && Provider->ConnectionIsPostponed();
}

void TCustomSQLDataDriverKx::AddPostponedActivationDataSet(TDataSet* ADataSet) {
    if (IConnectionProviderKx* Provider = GetConnectionProvider()) {
        Provider->AddPostponedActivationDataSet(ADataSet);
    }
}

// --- Filter and order macros ---

bool TCustomSQLDataDriverKx::FilterTextSupported() const {
    // The initial usages hold only the clause forms, not the two "use" flags, so a new driver
    // answers false here and for the order text until those flags are added.
    return FMacroVars->SpecMacrosUsages().Contains(smuUseFilterMacroKx);
}

bool TCustomSQLDataDriverKx::OrderByTextSupported() const {
    return FMacroVars->SpecMacrosUsages().Contains(smuUseSortOrderMacroKx);
}

// Turns a bare condition into the form the statement needs: "ID = 5" becomes "WHERE ID = 5" or
// "AND (ID = 5)". The parentheses keep a filter such as "A = 1 OR B = 2" together after the
// conditions before it. The WHERE form wins if both flags are set.
void TCustomSQLDataDriverKx::ApplyFilterText(const String& FilterText) {
    TSpecMacrosKx* Spec = FMacroVars->SpecMacros();
    const TSpecMacrosUsagesKx Usages = FMacroVars->SpecMacrosUsages();
    // An empty filter gives an empty value, so the macro disappears from the statement and no lone
    // WHERE or AND is left behind.
    if (FilterText.empty()) {
        Spec->SetFilterMacroValue(String());
    } else if (Usages.Contains(smuFilterAsWhereClauseKx)) {
        Spec->SetFilterMacroValue(u"WHERE " + FilterText);
    } else if (Usages.Contains(smuFilterWithANDPrecedingKx)) {
        Spec->SetFilterMacroValue(u"AND (" + FilterText + u")");
    }
}

// "Name, Code DESC" becomes "ORDER BY Name, Code DESC", or ", Name, Code DESC" for a statement
// that already has an order list to extend. The ORDER BY form wins if both flags are set.
void TCustomSQLDataDriverKx::ApplyOrderByText(const String& OrderByText) {
    TSpecMacrosKx* Spec = FMacroVars->SpecMacros();
    const TSpecMacrosUsagesKx Usages = FMacroVars->SpecMacrosUsages();
    if (OrderByText.empty()) {
        Spec->SetSortOrderMacroValue(String());
    } else if (Usages.Contains(smuSortOrderAsOrderByClauseKx)) {
        Spec->SetSortOrderMacroValue(u"ORDER BY " + OrderByText);
    } else if (Usages.Contains(smuSortOrderWithCommaPrecedingKx)) {
        Spec->SetSortOrderMacroValue(u", " + OrderByText);
    }
}

// --- Reading and structure ---

void TCustomSQLDataDriverKx::DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) {
    if (ProviderDataSet() != nullptr) {
        TDataDriverKx::DefaultProduceDataReader(DataSet, FreeOnEof);
        return;
    }
    // The cursor and its FreeOnEof flag go to the caller as the executing stage set them; nothing
    // is opened or freed here.
    ExecuteCommand(FSelectCommand.get(), DataSet, FreeOnEof);
}

void TCustomSQLDataDriverKx::RefreshReader() {
    if (ProviderDataSet() != nullptr) {
        TDataDriverKx::RefreshReader();
        return;
    }
    // A cursor of the select that is partly read would give only the rows after those already
    // read; ending it makes the next GetDataReader execute the select again.
    SetProviderEOF(true);
}

// With no reader and no provider dataset, the select is executed only to learn its fields, and no
// row is fetched here. This cursor is separate from the one later used for reading.
void TCustomSQLDataDriverKx::DefaultBuildDataStruct(TMTDataStructKx* DataStruct) {
    if (ReaderDataSet() != nullptr || ProviderDataSet() != nullptr) {
        TDataDriverKx::DefaultBuildDataStruct(DataStruct);
        return;
    }
    TDataSet* Cursor = nullptr;
    bool FreeOnEof = false;
    ExecuteCommand(FSelectCommand.get(), Cursor, FreeOnEof);
    if (Cursor == nullptr) {
        throw Exception(u"SelectCommand.Execute does not get DataSet");
    }
    TCursorKeeper Keeper(Cursor, FreeOnEof);
    Cursor->Open();
    DataStruct->BuildStructFromFields(Cursor->Fields());
    // Must follow the build, because it looks up the auto-increment field in the finished
    // structure.
    AdjustDataStruct(Cursor->Fields(), DataStruct);
    Cursor->Close();
}

void TCustomSQLDataDriverKx::AdjustDataStruct(const TFields& Fields, TMTDataStructKx* DataStruct) {
    TDataDriverKx::AdjustDataStruct(Fields, DataStruct);
    const String AutoIncField = FSpecParams->Values(u"AUTO_INCREMENT_FIELD");
    if (AutoIncField.empty()) {
        return;
    }
    // A missing field and one that is not numeric both give null here and are passed over without
    // an error.
    if (auto* Field = dynamic_cast<TMTNumericDataFieldKx*>(DataStruct->FindField(AutoIncField))) {
        Field->SetAutoIncrement(true);
    }
}

// --- Updating ---

int TCustomSQLDataDriverKx::DefaultUpdateRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec) {
    // Up to four stages can apply the record: provider, resolver, server operations, then the
    // driver's own commands. The first two may decline by leaving Processed false, and the result
    // they returned is then dropped.
    bool Processed = false;
    int Result = 0;
    if (IConnectionProviderKx* Provider = GetConnectionProvider()) {
        Result = Provider->UpdateRecord(this, MemTableData, MemRec, Processed);
    }
    if (!Processed) {
        if (TSQLDataDriverResolver* Resolver = GlobalSQLDataDriverResolver()) {
            Result = Resolver->UpdateRecord(this, MemTableData, MemRec, Processed);
        }
    }
    if (Processed) {
        return Result;
    }
    // Operations set on the driver cannot decline: their result is final, and DoUpdateRecord is
    // not reached from here.
    if (TServerSpecOperationsKx* Operations = InternalGetServerSpecOperations()) {
        return Operations->UpdateRecord(this, MemTableData, MemRec);
    }
    return DoUpdateRecord(MemTableData, MemRec);
}

// Each kind of change has its own switch. With only dsoDynamicSQLInsertKx set, an inserted record
// gets a generated statement, while modified and deleted ones use UpdateCommand and DeleteCommand.
TCustomSQLCommandKx* TCustomSQLDataDriverKx::CommandForRecord(TMemoryRecordKx* MemRec) {
    const TDynaSQLOptionsKx Options = FDynaSQLParams->Options();
    switch (MemRec->UpdateStatus()) {
    case usModified:
        if (!Options.Contains(dsoDynamicSQLUpdateKx)) {
            return FUpdateCommand.get();
        }
        break;
    case usInserted:
        if (!Options.Contains(dsoDynamicSQLInsertKx)) {
            return FInsertCommand.get();
        }
        break;
    case usDeleted:
        if (!Options.Contains(dsoDynamicSQLDeleteKx)) {
            return FDeleteCommand.get();
        }
        break;
    default:
        // A record with no pending change has no command, and DoUpdateRecord then returns 0
        // without executing.
        return nullptr;
    }
    // One service command is reused for all records, so its text holds only until the next
    // generation. The count test below relies on the generator replacing the previous text; a
    // leftover statement would be run again.
    GenerateDynamicSQLCommand(MemRec, FServiceCommand.get());
    // An empty statement means there is nothing to write, not "use the hand-written one".
    return FServiceCommand->CommandText()->Count() > 0 ? FServiceCommand.get() : nullptr;
}

int TCustomSQLDataDriverKx::DoUpdateRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec) {
    if (ResolveToDataSet()) {
        return TDataDriverKx::DefaultUpdateRecord(MemTableData, MemRec);
    }
    TCustomSQLCommandKx* Command = CommandForRecord(MemRec);
    if (Command == nullptr) {
        return 0;
    }
    // Parameters take the record's current values and must be filled before execution. The base
    // command's RefreshParams does nothing, so this works only with a command class that has
    // parameters.
    Command->RefreshParams(MemRec, dvvValueKx);
    TDataSet* Cursor = nullptr;
    bool FreeOnEof = false;
    // Built before the execution, so a cursor that was handed over is freed even if reading back
    // the values raises.
    TCursorKeeper Keeper(Cursor, FreeOnEof);
    const int Result = ExecuteCommand(Command, Cursor, FreeOnEof);
    // Must run while the keeper still holds the cursor. The cursor may be null here, as a
    // statement need not return rows.
    GetBackUpdatedValues(MemRec, Command, Cursor);
    return Result;
}

// Picks the generator in order: the driver's own operations, the resolver's, then the default
// ones. DefaultUpdateRecord has no such fallback, so operations found only here write the
// statement but do not take over the update.
void TCustomSQLDataDriverKx::GenerateDynamicSQLCommand(TMemoryRecordKx* MemRecord, TCustomSQLCommandKx* Command) {
    TServerSpecOperationsKx* Operations = FServerSpecOperations;
    TSQLDataDriverResolver* Resolver = GlobalSQLDataDriverResolver();
    if (Operations == nullptr && Resolver != nullptr) {
        Operations = Resolver->ServerSpecOperations();
    }
    if (Operations == nullptr) {
        Operations = DefaultServerSpecOperations();
    }
    Operations->GenerateDynaSQLCommand(MemRecord, Command);
}

void TCustomSQLDataDriverKx::GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                                                  TDataSet* ResDataSet) {
    // A handler replaces the default read-back entirely; it can call DefaultGetUpdatedServerValues
    // to keep it.
    if (OnGetBackUpdatedValues) {
        OnGetBackUpdatedValues(this, MemRec, Command, ResDataSet);
        return;
    }
    DefaultGetUpdatedServerValues(MemRec, Command, ResDataSet);
}

// Follows the same order as DefaultUpdateRecord but has no final stage: if nobody takes the step,
// the record keeps its values.
void TCustomSQLDataDriverKx::DefaultGetUpdatedServerValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                                                           TDataSet* ResDataSet) {
    bool Processed = false;
    if (IConnectionProviderKx* Provider = GetConnectionProvider()) {
        Provider->GetBackUpdatedValues(this, MemRec, Command, ResDataSet, Processed);
    }
    if (!Processed) {
        if (TSQLDataDriverResolver* Resolver = GlobalSQLDataDriverResolver()) {
            Resolver->GetBackUpdatedValues(this, MemRec, Command, ResDataSet, Processed);
        }
    }
    if (Processed) {
        return;
    }
    if (TServerSpecOperationsKx* Operations = InternalGetServerSpecOperations()) {
        Operations->GetBackUpdatedValues(MemRec, Command, ResDataSet);
    }
}

// --- Refreshing ---

void TCustomSQLDataDriverKx::DefaultRefreshRecord(TMemoryRecordKx* MemRecord) {
    if (ResolveToDataSet()) {
        TDataDriverKx::DefaultRefreshRecord(MemRecord);
        return;
    }
    // Looks the row up by the record's oldest values, not the current ones DoUpdateRecord sends. A
    // key changed in memory from 5 to 7 is thus still searched for as 5.
    FGetrecCommand->RefreshParams(MemRecord, dvvOldestValue);
    TDataSet* Cursor = nullptr;
    bool FreeOnEof = false;
    TCursorKeeper Keeper(Cursor, FreeOnEof);
    ExecuteCommand(FGetrecCommand.get(), Cursor, FreeOnEof);
    // The cursor is not opened here, so the executing stage must return it open. A null, closed or
    // empty cursor raises before the record is touched.
    if (Cursor == nullptr || !Cursor->Active() || Cursor->IsEmpty()) {
        throw Exception(u"There are no fresh record on server");
    }
    TMemTableDataKx* Store = MemRecord->RecordsList()->MemTableData();
    MemRecord->EditForRefresh();
    try {
        for (int I = 0; I < MemRecord->DataStruct()->Count(); ++I) {
            // Stores the fetched value as the oldest version of the field, the same version the
            // lookup above used.
            AssignFieldValue(Store, MemRecord, I, dvvOldestValue, Cursor);
        }
    } catch (...) {
        // Ends the edit on failure too, so the record is not left in edit state. Fields assigned
        // before the error are not rolled back here.
        MemRecord->Post();
        throw;
    }
    MemRecord->Post();
}

// --- Master-detail ---

void TCustomSQLDataDriverKx::SetReaderParamsFromCursor(TDataSet* DataSet) {
    if (ProviderDataSet() != nullptr) {
        TDataDriverKx::SetReaderParamsFromCursor(DataSet);
        return;
    }
    TParams* Params = FSelectCommand->GetParams();
    if (Params == nullptr) {
        return;
    }
    // Works directly on the list the select command returned; the command is then told of the new
    // values through SetParams.
    AssignParamsFromMaster(*Params, *DataSet, true);
    FSelectCommand->SetParams(Params);
}

// For the driver's own select this only compares and assigns nothing; SetReaderParamsFromCursor
// does the assigning. A select without a parameter list cannot depend on the master, so the answer
// is false.
bool TCustomSQLDataDriverKx::RefreshReaderParamsFromCursor(TDataSet* DataSet) {
    if (ProviderDataSet() != nullptr) {
        return TDataDriverKx::RefreshReaderParamsFromCursor(DataSet);
    }
    TParams* Params = FSelectCommand->GetParams();
    return Params != nullptr && ParamsDifferFromMaster(*Params, *DataSet);
}

} // namespace kx
