// SqliteConnectionProvider.h: a connection provider over an SQLite database, with the command
// class and the SQL data driver that use it (test code only).
// Commands take ":name" parameters; RefreshParams fills "OLD_name" from the record's oldest values
// and every other name from the asked version. A statement that returns columns gives an open
// array dataset (freed by the caller: FreeOnEof); any SQLite failure raises EDatabaseError.
// Every executed final text is logged, so tests can see what went to the server.
#pragma once

#include "memtable/SQLDataDriverKx.h"

#include <vector>

struct sqlite3;

namespace kx {
class TParams;
}

namespace kx::test {

class TSqliteCommandKx : public TCustomSQLCommandKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Out of line: the parameters are complete only in the source.
    TSqliteCommandKx();
    ~TSqliteCommandKx() override;

    void Create(TCustomSQLDataDriverKx* ADataDriver) override;

    TParams* GetParams() override { return FParams.get(); }
    void SetParams(TParams* AParams) override;
    // One parameter per ":name" of the final text, keeping the values of names already there.
    void RebuildParams() override;
    void RefreshParams(TMemoryRecordKx* MemRecord, TDataValueVersionKx DataValueVersion) override;

private:
    TOwnedPtr<TParams> FParams;
};

class TSqliteConnectionProvider : public IConnectionProviderKx, public IDataBaseSchemaKx {
public:
    TSqliteConnectionProvider();
    ~TSqliteConnectionProvider();
    TSqliteConnectionProvider(const TSqliteConnectionProvider&) = delete;
    TSqliteConnectionProvider& operator=(const TSqliteConnectionProvider&) = delete;

    // Runs plain SQL (set-up and checks); raises EDatabaseError on failure.
    void Exec(const String& SQL);
    // The rows of a query, each value as text ("NULL" for a null).
    std::vector<String> Rows(const String& SQL);
    const std::vector<String>& Log() const { return FLog; }

    int ExecuteCommand(TCustomSQLDataDriverKx* SQLDataDriver, TCustomSQLCommandKx* Command, TDataSet*& Cursor,
                       bool& FreeOnEof, bool& Processed) override;
    int UpdateRecord(TCustomSQLDataDriverKx*, TMemTableDataKx*, TMemoryRecordKx*, bool&) override { return 0; }
    void GetBackUpdatedValues(TCustomSQLDataDriverKx*, TMemoryRecordKx*, TCustomSQLCommandKx*, TDataSet*,
                              bool&) override {}
    void AddPostponedActivationDataSet(TDataSet*) override {}
    bool ConnectionIsPostponed() override { return false; }
    TComponent* GetDesignDataBase() override { return nullptr; }
    IDataBaseSchemaKx* GetDataBaseSchema() override { return this; }
    void GetTableFieldNames(const String& TableName, TStrings& List) override;

private:
    sqlite3* FDb = nullptr;
    std::vector<String> FLog;
};

class TSqliteDataDriverKx : public TCustomSQLDataDriverKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void SetConnection(TSqliteConnectionProvider* Value) { FConnection = Value; }
    IConnectionProviderKx* GetConnectionProvider() const override { return FConnection; }

protected:
    TCustomSQLCommandKx* CreateCommand() override;

private:
    TSqliteConnectionProvider* FConnection = nullptr; // not owned
};

} // namespace kx::test
