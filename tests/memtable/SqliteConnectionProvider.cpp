// SqliteConnectionProvider.cpp: executing driver commands on SQLite (test code only).
#include "SqliteConnectionProvider.h"

#include "tests/platform/ArrayDataSet.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemoryRecordKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/rtl/Unicode.h"

#include <sqlite3.h>

#include <memory>

namespace kx::test {

namespace {

// Finalizes a prepared statement however the caller leaves.
struct TStatement {
    sqlite3_stmt* Handle = nullptr;
    // sqlite3_finalize does nothing on a null handle, so a statement whose prepare failed can go
    // out of scope like any other.
    ~TStatement() { sqlite3_finalize(Handle); }
};

// sqlite3_errmsg describes the latest call on this connection, so this has to run right after the
// failed call, before another SQLite call replaces the message. DatabaseError throws, hence the
// noreturn.
[[noreturn]] void RaiseSqlite(sqlite3* Db) {
    DatabaseError(Utf8ToUtf16(sqlite3_errmsg(Db)));
}

void Prepare(sqlite3* Db, const String& SQL, TStatement& Statement) {
    // The length -1 reads up to the terminating zero, and the null last argument drops any tail:
    // only the first statement of the text is compiled. Use Exec for a script of several.
    if (sqlite3_prepare_v2(Db, Utf16ToUtf8(SQL).c_str(), -1, &Statement.Handle, nullptr) != SQLITE_OK) {
        RaiseSqlite(Db);
    }
}

void Bind(sqlite3_stmt* Statement, int Position, const Variant& Value) {
    switch (Value.VarType()) {
    case varEmpty:
    case varNull:
        sqlite3_bind_null(Statement, Position);
        return;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case varBoolean:
        // SQLite keeps integers of every width in one storage class of up to 64 bits, so one call
        // serves them all.
        sqlite3_bind_int64(Statement, Position, Value.AsInt64());
        return;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
        // A date is bound as its day number, not as text, so comparisons in SQL see a plain
        // floating number.
        sqlite3_bind_double(Statement, Position, Value.AsDouble());
        return;
    default:
        // The UTF-8 copy is a temporary that dies at the end of this statement, while SQLite reads
        // the text later, in sqlite3_step. SQLITE_TRANSIENT makes SQLite take its own copy first.
        sqlite3_bind_text(Statement, Position, Utf16ToUtf8(Value.AsString()).c_str(), -1, SQLITE_TRANSIENT);
        return;
    }
}

Variant ColumnValue(sqlite3_stmt* Statement, int Column) {
    // This is the type of the value in the current row, not of the declared column, so one column
    // can give different variant types from row to row. It needs a statement that has just stepped
    // onto a row.
    switch (sqlite3_column_type(Statement, Column)) {
    case SQLITE_INTEGER:
        return Variant(static_cast<Integer>(sqlite3_column_int64(Statement, Column)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(Statement, Column));
    case SQLITE_NULL:
        return Null();
    default:
        return Variant(Utf8ToUtf16(reinterpret_cast<const char*>(sqlite3_column_text(Statement, Column))));
    }
}

TFieldType ColumnFieldType(sqlite3_stmt* Statement, int Column) {
    // The declared type is null for an expression such as count(*); Type is then empty and matches
    // neither test below.
    const char* Declared = sqlite3_column_decltype(Statement, Column);
    const String Type = Declared != nullptr ? UpperCase(Utf8ToUtf16(Declared)) : String();
    // INT is looked for first, as in SQLite's own affinity rules: "bigint" gives ftInteger, and so
    // does "FLOATING POINT", because POINT contains INT.
    if (Type.find(u"INT") != String::npos) {
        return ftInteger;
    }
    if (Type.find(u"REAL") != String::npos || Type.find(u"FLOA") != String::npos) {
        return ftFloat;
    }
    // Without a declaration the value in the current row decides: count(*) giving 4 becomes
    // ftInteger, while an expression giving 2.5 falls through to ftWideString.
    if (Declared == nullptr && sqlite3_column_type(Statement, Column) == SQLITE_INTEGER) {
        return ftInteger;
    }
    return ftWideString;
}

// Reads every row of a stepped statement into an open array dataset on its first row.
TDataSet* CursorOf(sqlite3* Db, sqlite3_stmt* Statement, int StepResult) {
    // The order matters: field definitions first, then the fields made from them, then the rows,
    // and Open last. The caller owns the dataset returned.
    auto* Cursor = New<TArrayDataSet>(nullptr);
    const int Columns = sqlite3_column_count(Statement);
    for (int C = 0; C < Columns; ++C) {
        const TFieldType Type = ColumnFieldType(Statement, C);
        Cursor->FieldDefs().Add(Utf8ToUtf16(sqlite3_column_name(Statement, C)), Type, Type == ftWideString ? 100 : 0);
    }
    for (int I = 0; I < Cursor->FieldDefs().Count(); ++I) {
        Cursor->FieldDefs().Items(I)->CreateField(Cursor);
    }
    // The caller has already stepped once, so the loop uses that result before stepping again;
    // stepping first would lose the first row.
    for (; StepResult == SQLITE_ROW; StepResult = sqlite3_step(Statement)) {
        std::vector<Variant> Values;
        for (int C = 0; C < Columns; ++C) {
            Values.push_back(ColumnValue(Statement, C));
        }
        Cursor->AddRow(std::move(Values));
    }
    if (StepResult != SQLITE_DONE) {
        // RaiseSqlite throws and the caller would never receive the half-filled dataset, so it is
        // freed here.
        Cursor->Free();
        RaiseSqlite(Db);
    }
    Cursor->Open();
    return Cursor;
}

} // namespace

// --- TSqliteCommandKx ---

const TClassRef& TSqliteCommandKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSqliteCommandKx>(u"TSqliteCommandKx", &TCustomSQLCommandKx::StaticClass());
    return Ref;
}

TSqliteCommandKx::TSqliteCommandKx() = default;
TSqliteCommandKx::~TSqliteCommandKx() = default;

void TSqliteCommandKx::Create(TCustomSQLDataDriverKx* ADataDriver) {
    TCustomSQLCommandKx::Create(ADataDriver);
    // FParams exists only from here on, not from the constructor. SetParams, RebuildParams and
    // RefreshParams use it without a null check, so Create must have run before them.
    FParams.reset(New<TParams>(static_cast<TPersistent*>(this)));
}

void TSqliteCommandKx::SetParams(TParams* AParams) {
    // The values are copied into the command's own object and AParams is not kept. Passing back
    // what GetParams returned changes nothing.
    if (AParams != FParams.get()) {
        FParams->Assign(AParams);
    }
}

void TSqliteCommandKx::RebuildParams() {
    // ParseSQL builds the list anew from the text, so the values are held in a temporary list
    // meanwhile and then put back by name.
    TOwnedPtr<TParams> Old(New<TParams>(static_cast<TPersistent*>(nullptr)));
    Old->Assign(FParams.get());
    FParams->ParseSQL(FinalCommandText()->Text(), true);
    FParams->AssignValues(Old.get());
}

void TSqliteCommandKx::RefreshParams(TMemoryRecordKx* MemRecord, TDataValueVersionKx DataValueVersion) {
    RebuildParams();
    for (int I = 0; I < FParams->Count(); ++I) {
        TParam* Param = FParams->Items(I);
        const String& Name = Param->Name();
        // The prefix counts in any case, and only with something after it: "old_Id" reads field Id
        // at its oldest value, "Id" reads it at the asked version, and a bare "OLD_" is taken as a
        // field name.
        const bool IsOld = Name.size() > 4 && UpperCase(Name.substr(0, 4)) == u"OLD_";
        const String FieldName = IsOld ? Name.substr(4) : Name;
        const TDataValueVersionKx Version = IsOld ? dvvOldestValue : DataValueVersion;
        Param->SetValue(MemRecord->GetDataValues(FieldName, Version));
    }
}

// --- TSqliteConnectionProvider ---

TSqliteConnectionProvider::TSqliteConnectionProvider() {
    // An in-memory database belongs to this one connection: each provider starts empty, and its
    // data is gone once it is closed.
    sqlite3_open(":memory:", &FDb);
}

TSqliteConnectionProvider::~TSqliteConnectionProvider() {
    sqlite3_close(FDb);
}

void TSqliteConnectionProvider::Exec(const String& SQL) {
    char* Error = nullptr;
    if (sqlite3_exec(FDb, Utf16ToUtf8(SQL).c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
        // The message is copied and SQLite's buffer freed before DatabaseError throws, since
        // nothing after the throw would run.
        const String Message = Utf8ToUtf16(Error != nullptr ? Error : "error");
        sqlite3_free(Error);
        DatabaseError(Message);
    }
}

std::vector<String> TSqliteConnectionProvider::Rows(const String& SQL) {
    TStatement Statement;
    Prepare(FDb, SQL, Statement);
    std::vector<String> Result;
    while (sqlite3_step(Statement.Handle) == SQLITE_ROW) {
        String Row;
        for (int C = 0; C < sqlite3_column_count(Statement.Handle); ++C) {
            const Variant V = ColumnValue(Statement.Handle, C);
            // A row of 1, null and x reads "1|NULL|x".
            Row += (C > 0 ? u"|" : u"") + (V.IsNull() ? String(u"NULL") : V.AsString());
        }
        Result.push_back(Row);
    }
    return Result;
}

int TSqliteConnectionProvider::ExecuteCommand(TCustomSQLDataDriverKx* SQLDataDriver, TCustomSQLCommandKx* Command,
                                              TDataSet*& Cursor, bool& FreeOnEof, bool& Processed) {
    Processed = true;
    const String Text = Command->FinalCommandText()->Text();
    // Logged before it is prepared, so a text that SQLite rejects is in the log too.
    FLog.push_back(Text);
    TParams* Params = Command->GetParams();
    TStatement Statement;
    // ParseSQL with false only returns the text with its names turned into marks; the parameters
    // and their values stay as they are.
    Prepare(FDb, Params != nullptr ? Params->ParseSQL(Text, false) : Text, Statement);
    const int Marks = sqlite3_bind_parameter_count(Statement.Handle);
    // SQLite counts marks from 1 and Params from 0. A mark left without a parameter is read as
    // NULL.
    for (int I = 0; I < Marks && Params != nullptr && I < Params->Count(); ++I) {
        Bind(Statement.Handle, I + 1, Params->Items(I)->Value());
    }
    const int Step = sqlite3_step(Statement.Handle);
    // The column count decides, not the step result, so a select that finds no rows still gives an
    // open, empty dataset. The first step comes before CursorOf because column types may be taken
    // from the first row.
    if (sqlite3_column_count(Statement.Handle) > 0) {
        Cursor = CursorOf(FDb, Statement.Handle, Step);
        FreeOnEof = true;
        return 0;
    }
    if (Step != SQLITE_DONE) {
        RaiseSqlite(FDb);
    }
    return sqlite3_changes(FDb);
}

void TSqliteConnectionProvider::GetTableFieldNames(const String& TableName, TStrings& List) {
    List.Clear();
    for (const String& Row : Rows(u"select name from pragma_table_info('" + TableName + u"')")) {
        List.Add(Row);
    }
}

// --- TSqliteDataDriverKx ---

const TClassRef& TSqliteDataDriverKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSqliteDataDriverKx>(u"TSqliteDataDriverKx", &TCustomSQLDataDriverKx::StaticClass());
    return Ref;
}

TCustomSQLCommandKx* TSqliteDataDriverKx::CreateCommand() {
    return New<TSqliteCommandKx>(static_cast<TCustomSQLDataDriverKx*>(this));
}

} // namespace kx::test
