// ServerOperationsKx.h: what SQL drivers do differently per database server, and the process-wide
// resolver through which an application can take over their steps.
//
// TDynaSQLParamsKx holds what statement generation needs (update table, key fields, fields to
// write, which statement kinds to generate). TServerSpecOperationsKx generates the statements of a
// plain ANSI server; its subclasses add the query that fetches a server-made key around an insert.
// TSQLDataDriverResolver: every stage of a driver step chain sets Processed when it handled the
// step (connection provider, resolver, server operations, the driver's own default).
// Generated statements never change data without a WHERE clause: an update or delete without key
// fields is refused with a database error, which the driver's update-error handling then sees.
// Unit state (InitDataDriverKxUnit / DoneDataDriverKxUnit): the installed resolver (owned by the
// unit until replaced), the default ANSI operations, the registry of server operation classes by
// type name, and the key-field type set of DataDriverKx.h.
#pragma once

#include "memtable/SQLDataDriverKx.h"
#include "platform/classes/Persistent.h"

namespace kx {

enum class TDynaSQLOptionKx : Byte { dsoDynamicSQLInsertKx, dsoDynamicSQLUpdateKx, dsoDynamicSQLDeleteKx };
using enum TDynaSQLOptionKx;
using TDynaSQLOptionsKx = TSet<TDynaSQLOptionKx>;

enum class TTableFieldListSourceKx : Byte { tflsListPropertyKx, tflsDataBaseSchemaKx };
using enum TTableFieldListSourceKx;

class TDynaSQLParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomSQLDataDriverKx* ADataDriver);
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;

    TCustomSQLDataDriverKx* DataDriver() const { return FDataDriver; }
    const String& UpdateTable() const { return FUpdateTable; }
    void SetUpdateTable(const String& Value) { FUpdateTable = Value; }
    // Comma-separated.
    const String& UpdateFields() const { return FUpdateFields; }
    void SetUpdateFields(const String& Value) { FUpdateFields = Value; }
    // Comma-separated.
    const String& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const String& Value) { FKeyFields = Value; }
    bool SkipUnchangedFields() const { return FSkipUnchangedFields; }
    void SetSkipUnchangedFields(bool Value) { FSkipUnchangedFields = Value; }
    TDynaSQLOptionsKx Options() const { return FOptions; }
    void SetOptions(TDynaSQLOptionsKx Value) { FOptions = Value; }
    TTableFieldListSourceKx UpdateFieldListSource() const { return FUpdateFieldListSource; }
    void SetUpdateFieldListSource(TTableFieldListSourceKx Value) { FUpdateFieldListSource = Value; }

    // The fields an insert or update statement writes for the record.
    void GetUpdateFields(TStrings& List, TMemoryRecordKx* MemRec) const;

private:
    void GetSchemaUpdateFields(TStrings& List, TMemoryRecordKx* MemRec) const;

    TCustomSQLDataDriverKx* FDataDriver = nullptr;
    String FUpdateTable;
    String FUpdateFields;
    String FKeyFields;
    bool FSkipUnchangedFields = false;
    TDynaSQLOptionsKx FOptions;
    TTableFieldListSourceKx FUpdateFieldListSource = tflsListPropertyKx;
};

class TServerSpecOperationsKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The server type name of the class (the registry's key).
    static String GetServerTypeName() { return u"AnsiServer"; }
    virtual String ServerTypeName() const { return GetServerTypeName(); }

    // "where" and one " KEY = :OLD_KEY" line per key, joined by " and"; nothing for no key.
    virtual void AddKeyWhereClause(const TStrings& KeyFields, TStrings& Lines) const;
    // The names of Fields whose value differs from the old value in the record.
    virtual void GetChangedFields(TMemoryRecordKx* MemRec, const TStrings& Fields, TStrings& Changed) const;
    virtual int UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                             TMemoryRecordKx* MemRec);
    virtual void GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command, TDataSet* ResDataSet) {}
    virtual void GenerateDynaSQLCommand(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command);
    virtual void GenerateDeleteCommand(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command) {}
    virtual void GenerateUpdateCommand(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command) {}
    virtual void GenerateInsertCommand(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command) {}

protected:
    // Runs Query through the driver's service command; the first field of the row it gives.
    static Variant ServerQueryValue(TCustomSQLDataDriverKx* SQLDataDriver, const String& Query);
    // Stores Value in the named field's current value; CheckField skips an empty value or a name
    // the record's structure lacks.
    static void StoreServerValue(TMemoryRecordKx* MemRec, const String& FieldName, const Variant& Value,
                                 bool CheckField);

private:
    void AddInsertFieldList(TCustomSQLDataDriverKx* Driver, TMemoryRecordKx* MemRec, const TStrings& KeyFields,
                            const TStrings& UsedFields, const String& Prefix, TStrings& Lines) const;
};

class TOracleSpecOperationsKx : public TServerSpecOperationsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static String GetServerTypeName() { return u"Oracle"; }
    String ServerTypeName() const override { return GetServerTypeName(); }
    int UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                     TMemoryRecordKx* MemRec) override;
};

class TMSSQLSpecOperationsKx : public TServerSpecOperationsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static String GetServerTypeName() { return u"MSSQL"; }
    String ServerTypeName() const override { return GetServerTypeName(); }
    void GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command, TDataSet* ResDataSet) override;
};

class TInterbaseSpecOperationsKx : public TServerSpecOperationsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static String GetServerTypeName() { return u"Interbase"; }
    String ServerTypeName() const override { return GetServerTypeName(); }
    int UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                     TMemoryRecordKx* MemRec) override;
    void GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command, TDataSet* ResDataSet) override;
};

class TInfromixSpecOperationsKx : public TServerSpecOperationsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static String GetServerTypeName() { return u"Infromix"; }
    String ServerTypeName() const override { return GetServerTypeName(); }
    void GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command, TDataSet* ResDataSet) override;
};

class TDB2SpecOperationsKx : public TServerSpecOperationsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static String GetServerTypeName() { return u"DB2"; }
    String ServerTypeName() const override { return GetServerTypeName(); }
};

class TSybaseSpecOperationsKx : public TServerSpecOperationsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static String GetServerTypeName() { return u"Sybase"; }
    String ServerTypeName() const override { return GetServerTypeName(); }
};

class TMSAccessSpecOperationsKx : public TServerSpecOperationsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    static String GetServerTypeName() { return u"MSAccess"; }
    String ServerTypeName() const override { return GetServerTypeName(); }
    void GetBackUpdatedValues(TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command, TDataSet* ResDataSet) override;
};

using TResolverExecuteCommandKxEvent = TEvent<int(TCustomSQLDataDriverKx* SQLDataDriver, TCustomSQLCommandKx* Command,
                                                  TDataSet*& Cursor, bool& FreeOnEof, bool& Processed)>;
using TResolverGetBackUpdatedValuesKxEvent =
    TEvent<void(TCustomSQLDataDriverKx* SQLDataDriver, TMemoryRecordKx* MemRec, TCustomSQLCommandKx* Command,
                TDataSet* ResDataSet, bool& Processed)>;
using TResolverGetServerSpecOperationsKx =
    TEvent<void(bool& Processed, TServerSpecOperationsKx*& ServerSpecOperations)>;
using TResolverUpdateRecordKxEvent = TEvent<void(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                                                 TMemoryRecordKx* MemRec, bool& Processed)>;

class TSQLDataDriverResolver : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TServerSpecOperationsKx* ServerSpecOperations() const { return FServerSpecOperations; }
    void SetServerSpecOperations(TServerSpecOperationsKx* Value) { FServerSpecOperations = Value; }

    virtual int ExecuteCommand(TCustomSQLDataDriverKx* SQLDataDriver, TCustomSQLCommandKx* Command, TDataSet*& Cursor,
                               bool& FreeOnEof, bool& Processed);
    virtual TServerSpecOperationsKx* GetServerSpecOperations(bool& Processed);
    virtual void DefaultGetUpdatedServerValues(TCustomSQLDataDriverKx* SQLDataDriver, TMemoryRecordKx* MemRec,
                                               TCustomSQLCommandKx* Command, TDataSet* ResDataSet, bool& Processed);
    virtual int DefaultUpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                                    TMemoryRecordKx* MemRec, bool& Processed);
    virtual void GetBackUpdatedValues(TCustomSQLDataDriverKx* SQLDataDriver, TMemoryRecordKx* MemRec,
                                      TCustomSQLCommandKx* Command, TDataSet* ResDataSet, bool& Processed);
    virtual int UpdateRecord(TCustomSQLDataDriverKx* SQLDataDriver, TMemTableDataKx* MemTableData,
                             TMemoryRecordKx* MemRec, bool& Processed);

    TResolverExecuteCommandKxEvent OnExecuteCommand;
    TResolverGetBackUpdatedValuesKxEvent OnGetBackUpdatedValues;
    TResolverGetServerSpecOperationsKx OnGetServerSpecOperations;
    TResolverUpdateRecordKxEvent OnUpdateRecord;

private:
    TServerSpecOperationsKx* FServerSpecOperations = nullptr; // not owned
};

// Creates the default operations and the resolver, registers the server classes and fills the
// key-field type set. DoneDataDriverKxUnit frees what the unit holds.
void InitDataDriverKxUnit();
void DoneDataDriverKxUnit();

TSQLDataDriverResolver* GlobalSQLDataDriverResolver();
// Installs Resolver (nullptr: none); the previous one is returned and belongs to the caller.
TSQLDataDriverResolver* SetGlobalSQLDataDriverResolver(TSQLDataDriverResolver* Resolver);
// The ANSI operations used when neither a driver nor the resolver names any.
TServerSpecOperationsKx* DefaultServerSpecOperations();
// Registers a class deriving from TServerSpecOperationsKx under its server type name.
void RegisterServerSpecOperationsClass(const TClassRef& Class);
// The class registered under a type name (case ignored); nullptr when none.
const TClassRef* FindServerSpecOperationsClass(const String& TypeName);

} // namespace kx
