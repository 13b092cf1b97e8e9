// SQLDataDriverKx.h: TCustomSQLDataDriverKx, the data driver that reads and writes through SQL
// commands (select, insert, update, delete, get-record) instead of a provider dataset, with its
// commands, their macros and the connection-provider interface that executes them.
//
// Ownership: the driver owns its five commands, the service command (generated statements and
// server queries), the special parameters (SpecParams), the dynamic-SQL settings and the macros.
// The connection provider, the server-specific operations and the design database are not owned.
// Who executes a command, in order: the connection provider of a concrete driver, else the
// process-wide resolver (ServerOperationsKx.h), else nobody (result -1, no cursor).
// Final texts: a command's final text is its text with the filter, sort-order and named macros
// substituted; it is rebuilt lazily and flagged obsolete by every change of the text or a macro.
#pragma once

#include "memtable/DataDriverKx.h"
#include "platform/classes/Persistent.h"

namespace kx {

class TCustomSQLCommandKx;
class TCustomSQLDataDriverKx;
class TDynaSQLParamsKx;
class TServerSpecOperationsKx;
class TStringList;
class TStrings;
class TStringVarsKx;

enum class TSQLCommandTypeKx : Byte { cthSelectQuery, cthUpdateQuery, cthTable, cthStoredProc };
using enum TSQLCommandTypeKx;

enum class TSpecMacrosUsageKx : Byte {
    smuUseFilterMacroKx,
    smuFilterAsWhereClauseKx,
    smuFilterWithANDPrecedingKx,
    smuUseSortOrderMacroKx,
    smuSortOrderAsOrderByClauseKx,
    smuSortOrderWithCommaPrecedingKx
};
using enum TSpecMacrosUsageKx;
using TSpecMacrosUsagesKx = TSet<TSpecMacrosUsageKx>;

using TDataDriverExecuteCommandKxEvent =
    TEvent<int(TCustomSQLDataDriverKx* DataDriver, TCustomSQLCommandKx* Command, TDataSet*& Cursor, bool& FreeOnEof)>;
using TDataDriverGetBackUpdatedValuesKxEvent = TEvent<void(TCustomSQLDataDriverKx* DataDriver, TMemoryRecordKx* MemRec,
                                                           TCustomSQLCommandKx* Command, TDataSet* ResDataSet)>;

// What a server's schema tells about one of its tables.
class IDataBaseSchemaKx {
public:
    // Fills List with the field names of the server table TableName.
    virtual void GetTableFieldNames(const String& TableName, TStrings& List) = 0;

protected:
    ~IDataBaseSchemaKx() = default;
};

// The connection of a concrete SQL driver to its database access layer. Every operation that
// answers through Processed leaves the step to the next stage of the chain when it stays false.
class IConnectionProviderKx {
public:
    virtual int ExecuteCommand(TCustomSQLDataDriverKx* SQLDataDriver, TCustomSQLCommandKx* Command, TDataSet*& Cursor,
                               bool& FreeOnEof, bool& Processed) = 0;
    virtual int UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                             TMemoryRecordKx* MemRec, bool& Processed) = 0;
    virtual void GetBackUpdatedValues(TCustomSQLDataDriverKx* SQLDataDriver, TMemoryRecordKx* MemRec,
                                      TCustomSQLCommandKx* Command, TDataSet* ResDataSet, bool& Processed) = 0;
    virtual void AddPostponedActivationDataSet(TDataSet* ADataSet) = 0;
    virtual bool ConnectionIsPostponed() = 0;
    virtual TComponent* GetDesignDataBase() = 0;
    // nullptr when the access layer cannot describe the server's tables.
    virtual IDataBaseSchemaKx* GetDataBaseSchema() = 0;

protected:
    ~IConnectionProviderKx() = default;
};

class TCustomSQLCommandKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Out of line: the owned texts are complete only in the source.
    TCustomSQLCommandKx();
    ~TCustomSQLCommandKx() override;

    virtual void Create(TCustomSQLDataDriverKx* ADataDriver);
    // From another command: its text and type; anything else is ignored.
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;
    String GetNamePath() const override { return u"SQLCommand"; }

    TStrings* CommandText() const;
    virtual void SetCommandText(const TStrings* Value);
    virtual TSQLCommandTypeKx CommandType() const { return FCommandType; }
    virtual void SetCommandType(TSQLCommandTypeKx Value) { FCommandType = Value; }
    virtual TSQLCommandTypeKx DefaultCommandType() const;
    TCustomSQLDataDriverKx* DataDriver() const { return FDataDriver; }
    // The text with its macros substituted, rebuilt when obsolete.
    TStrings* FinalCommandText();
    bool FinalCommandTextObsolete() const { return FFinalCommandTextObsolete; }
    void SetFinalCommandTextObsolete() { FFinalCommandTextObsolete = true; }

    // Runs the command through the connection provider, else the process-wide resolver; -1 and no
    // cursor when nobody executes it.
    virtual int Execute(TDataSet*& Cursor, bool& FreeOnEof);
    // The command's parameter list; a command class of a database access layer provides one.
    virtual TParams* GetParams() { return nullptr; }
    virtual void SetParams(TParams* AParams) {}
    virtual void RebuildParams() {}
    // Fills the parameters from a record's values of the given version.
    virtual void RefreshParams(TMemoryRecordKx* MemRecord, TDataValueVersionKx DataValueVersion) {}

protected:
    virtual void CommandTextChanged(TObject* Sender);
    virtual void FormFinalCommandText();

private:
    TOwnedPtr<TStringList> FCommandText;
    TCustomSQLDataDriverKx* FDataDriver = nullptr;
    TOwnedPtr<TStringList> FFinalCommandText;
    TSQLCommandTypeKx FCommandType = cthSelectQuery;
    bool FFinalCommandTextObsolete = true;
};

class TMacroVarsKx;

// The filter and sort-order macros, whose values the driver fills from a table's filter and order.
class TSpecMacrosKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TMacroVarsKx* AMacroVars);
    // Copies only the macro names.
    void Assign(const TPersistent* Source) override;

    const String& FilterMacroName() const { return FFilterMacroName; }
    void SetFilterMacroName(const String& Value) { FFilterMacroName = Value; }
    const String& SortOrderMacroName() const { return FSortOrderMacroName; }
    void SetSortOrderMacroName(const String& Value) { FSortOrderMacroName = Value; }
    const String& FilterMacroValue() const { return FFilterMacroValue; }
    void SetFilterMacroValue(const String& Value);
    const String& SortOrderMacroValue() const { return FSortOrderMacroValue; }
    void SetSortOrderMacroValue(const String& Value);

private:
    String FFilterMacroName = u"%Filter%";
    String FSortOrderMacroName = u"%SortOrder%";
    String FSortOrderMacroValue;
    String FFilterMacroValue;
    TMacroVarsKx* FMacroVars = nullptr;
};

class TMacroVarsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Out of line: the owned macro lists are complete only in the source.
    TMacroVarsKx();
    ~TMacroVarsKx() override;

    virtual void Create(TCustomSQLDataDriverKx* ADataDriver);
    // Copies the special macros' names, the usages and the named macros.
    void Assign(const TPersistent* Source) override;

    TCustomSQLDataDriverKx* DataDriver() const { return FDataDriver; }
    TStringVarsKx* Macros() const { return FMacros.get(); }
    void SetMacros(const TStringVarsKx* Value);
    TSpecMacrosKx* SpecMacros() const { return FSpecMacros.get(); }
    void SetSpecMacros(const TSpecMacrosKx* Value);
    TSpecMacrosUsagesKx SpecMacrosUsages() const { return FSpecMacrosUsages; }
    void SetSpecMacrosUsages(TSpecMacrosUsagesKx Value) { FSpecMacrosUsages = Value; }

    // Every occurrence of MacroName (exact, case-sensitive) replaced by MacroValue; a value is
    // never scanned again, so a value holding the name stays as it is.
    static String SubstituteMacro(const String& Text, const String& MacroName, const String& MacroValue);

    virtual void Changed();

private:
    void MacrosChanged(TObject* Sender) { Changed(); }

    TCustomSQLDataDriverKx* FDataDriver = nullptr;
    TOwnedPtr<TStringVarsKx> FMacros;
    TOwnedPtr<TSpecMacrosKx> FSpecMacros;
    TSpecMacrosUsagesKx FSpecMacrosUsages{smuFilterAsWhereClauseKx, smuSortOrderAsOrderByClauseKx};
};

class TCustomSQLDataDriverKx : public TDataDriverKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Out of line: the owned commands and parameters are complete only in the source.
    TCustomSQLDataDriverKx();
    ~TCustomSQLDataDriverKx() override;

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TCustomSQLCommandKx* SelectCommand() const { return FSelectCommand.get(); }
    void SetSelectCommand(const TCustomSQLCommandKx* Value) { FSelectCommand->Assign(Value); }
    TCustomSQLCommandKx* UpdateCommand() const { return FUpdateCommand.get(); }
    void SetUpdateCommand(const TCustomSQLCommandKx* Value) { FUpdateCommand->Assign(Value); }
    TCustomSQLCommandKx* InsertCommand() const { return FInsertCommand.get(); }
    void SetInsertCommand(const TCustomSQLCommandKx* Value) { FInsertCommand->Assign(Value); }
    TCustomSQLCommandKx* DeleteCommand() const { return FDeleteCommand.get(); }
    void SetDeleteCommand(const TCustomSQLCommandKx* Value) { FDeleteCommand->Assign(Value); }
    TCustomSQLCommandKx* GetrecCommand() const { return FGetrecCommand.get(); }
    void SetGetrecCommand(const TCustomSQLCommandKx* Value) { FGetrecCommand->Assign(Value); }
    TCustomSQLCommandKx* ServiceCommand() const { return FServiceCommand.get(); }
    TStrings* SelectSQL() const { return FSelectCommand->CommandText(); }
    TStrings* UpdateSQL() const { return FUpdateCommand->CommandText(); }
    TStrings* InsertSQL() const { return FInsertCommand->CommandText(); }
    TStrings* DeleteSQL() const { return FDeleteCommand->CommandText(); }
    TStrings* GetrecSQL() const { return FGetrecCommand->CommandText(); }
    TStrings* FinalSelectSQL() const { return FSelectCommand->FinalCommandText(); }
    TStrings* FinalUpdateSQL() const { return FUpdateCommand->FinalCommandText(); }
    TStrings* FinalInsertSQL() const { return FInsertCommand->FinalCommandText(); }
    TStrings* FinalDeleteSQL() const { return FDeleteCommand->FinalCommandText(); }
    TStrings* FinalGetrecSQL() const { return FGetrecCommand->FinalCommandText(); }
    TDynaSQLParamsKx* DynaSQLParams() const { return FDynaSQLParams.get(); }
    void SetDynaSQLParams(const TDynaSQLParamsKx* Value);
    TMacroVarsKx* MacroVars() const { return FMacroVars.get(); }
    void SetMacroVars(const TMacroVarsKx* Value) { FMacroVars->Assign(Value); }
    // name=value lines: AUTO_INCREMENT_FIELD, SEQUENCE, SEQUENCE_FIELD, GENERATOR, GENERATOR_FIELD.
    TStrings* SpecParams() const;
    void SetSpecParams(const TStrings* Value);
    TServerSpecOperationsKx* ServerSpecOperations() const { return FServerSpecOperations; }
    void SetServerSpecOperations(TServerSpecOperationsKx* Value) { FServerSpecOperations = Value; }
    TComponent* DesignDataBase() const;
    virtual void SetDesignDataBase(TComponent* Value);

    // Every command's final text becomes obsolete.
    virtual void MacrosChanged();
    // A new driver without owner holding copies of the commands and settings; the caller frees it.
    virtual TCustomSQLDataDriverKx* CreateDesignCopy();
    virtual TComponent* ForceGetNewDesignDataBase();
    virtual void AssignFromDesignDriver(TCustomSQLDataDriverKx* DesignDataDriver);
    // Whether a field takes part in a generated statement for a record of that status.
    virtual bool IncludeFieldInSQL(TUpdateStatus UpdateStatus, const String& FieldName);
    virtual TSQLCommandTypeKx DefaultCommandTypeFor(const TCustomSQLCommandKx* Command) const;
    virtual void SelectTextChanged(TCustomSQLCommandKx* Command);
    virtual TServerSpecOperationsKx* InternalGetServerSpecOperations() const { return FServerSpecOperations; }
    virtual int DefaultExecuteCommand(TCustomSQLCommandKx* Command, TDataSet*& Cursor, bool& FreeOnEof);
    // Applies one record with a command (or the provider dataset when ResolveToDataSet).
    virtual int DoUpdateRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec);
    virtual int ExecuteCommand(TCustomSQLCommandKx* Command, TDataSet*& Cursor, bool& FreeOnEof);
    virtual bool FilterTextSupported() const;
    virtual IConnectionProviderKx* GetConnectionProvider() const { return nullptr; }
    bool HaveDataConnection() const { return GetConnectionProvider() != nullptr; }
    virtual bool OrderByTextSupported() const;
    virtual void ApplyFilterText(const String& FilterText);
    virtual void ApplyOrderByText(const String& OrderByText);
    virtual void DefaultGetUpdatedServerValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                                               TDataSet* ResDataSet);
    // Fills Command with the insert, update or delete statement for the record.
    virtual void GenerateDynamicSQLCommand(TMemoryRecordKx* MemRecord, TCustomSQLCommandKx* Command);
    virtual void GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command, TDataSet* ResDataSet);

    bool ConnectionIsPostponed() override;
    void AddPostponedActivationDataSet(TDataSet* ADataSet) override;
    int DefaultUpdateRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec) override;
    void DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) override;
    void DefaultBuildDataStruct(TMTDataStructKx* DataStruct) override;
    void DefaultRefreshRecord(TMemoryRecordKx* MemRecord) override;
    // Without a provider dataset the select runs again when the reader is next asked for.
    void RefreshReader() override;
    bool RefreshReaderParamsFromCursor(TDataSet* DataSet) override;
    void SetReaderParamsFromCursor(TDataSet* DataSet) override;

    TDataDriverExecuteCommandKxEvent OnExecuteCommand;
    TDataDriverGetBackUpdatedValuesKxEvent OnGetBackUpdatedValues;

protected:
    void AdjustDataStruct(const TFields& Fields, TMTDataStructKx* DataStruct) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    virtual TCustomSQLCommandKx* CreateCommand();
    virtual TCustomSQLCommandKx* CreateSelectCommand() { return CreateCommand(); }
    virtual TCustomSQLCommandKx* CreateUpdateCommand() { return CreateCommand(); }
    virtual TCustomSQLCommandKx* CreateInsertCommand() { return CreateCommand(); }
    virtual TCustomSQLCommandKx* CreateDeleteCommand() { return CreateCommand(); }
    virtual TCustomSQLCommandKx* CreateGetrecCommand() { return CreateCommand(); }
    virtual TComponent* CreateDesignDataBase() { return nullptr; }

private:
    void CopySettingsFrom(const TCustomSQLDataDriverKx& Source);
    // The command that writes a record's change: generated or written by hand; nullptr for none.
    TCustomSQLCommandKx* CommandForRecord(TMemoryRecordKx* MemRec);

    TOwnedPtr<TCustomSQLCommandKx> FDeleteCommand;
    TComponent* FDesignDataBase = nullptr; // free-notified
    TOwnedPtr<TDynaSQLParamsKx> FDynaSQLParams;
    TOwnedPtr<TCustomSQLCommandKx> FGetrecCommand;
    TOwnedPtr<TCustomSQLCommandKx> FInsertCommand;
    TOwnedPtr<TMacroVarsKx> FMacroVars;
    TOwnedPtr<TCustomSQLCommandKx> FSelectCommand;
    TServerSpecOperationsKx* FServerSpecOperations = nullptr; // not owned
    TOwnedPtr<TCustomSQLCommandKx> FServiceCommand;
    TOwnedPtr<TStringList> FSpecParams;
    TOwnedPtr<TCustomSQLCommandKx> FUpdateCommand;
};

} // namespace kx
