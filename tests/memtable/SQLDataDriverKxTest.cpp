// SQLDataDriverKxTest.cpp: the SQL data driver against SQLite through the tests' connection
// provider (read, edit, write back with generated and hand-written statements, refresh), and the
// macros of its commands.
#include "memtable/SQLDataDriverKx.h"

#include "SqliteConnectionProvider.h"
#include "gridbase/DynVarsKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/ServerOperationsKx.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/ArrayDataSet.h"

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kx {
namespace {

using test::MessageOf;
using test::Unix;

using test::TSqliteConnectionProvider;
using test::TSqliteDataDriverKx;

// Checks how the driver turns text, macros and cached changes into statements. The macro tests
// need no database and read the final select text. The fixture tests share a SQLite provider, a
// driver and a record store: ReadAll fills the store through the select, Edit, Insert and
// DeleteRecord leave pending changes in it, and ApplyUpdates sends them. The outcome is read from
// the table through People, from the status of the records and from the provider's log, where the
// select comes first.
struct MacroCase {
    const char* Name;
    TSpecMacrosUsagesKx Usages;
    const char16_t* Expected;
};

TEST(SQLCommandMacrosTest, SpecialMacrosFollowTheirUsages) {
    InitDataDriverKxUnit();
    // The usages that name a form, such as smuFilterAsWhereClauseKx, only choose the wording;
    // without smuUseFilterMacroKx or smuUseSortOrderMacroKx the placeholder stays in the text. The
    // AND form puts A=1 in brackets, which keeps a filter containing OR one operand.
    const MacroCase Cases[] = {
        {"defaults substitute nothing",
         {smuFilterAsWhereClauseKx, smuSortOrderAsOrderByClauseKx},
         u"select * from T %Filter% %SortOrder%\n"},
        {"where and order by",
         {smuUseFilterMacroKx, smuFilterAsWhereClauseKx, smuUseSortOrderMacroKx, smuSortOrderAsOrderByClauseKx},
         u"select * from T WHERE A=1 ORDER BY B\n"},
        {"and-preceded filter, comma-preceded order",
         {smuUseFilterMacroKx, smuFilterWithANDPrecedingKx, smuUseSortOrderMacroKx, smuSortOrderWithCommaPrecedingKx},
         u"select * from T AND (A=1) , B\n"},
    };
    for (const MacroCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto* Driver = New<TCustomSQLDataDriverKx>(nullptr);
        Driver->SelectSQL()->SetText(u"select * from T %Filter% %SortOrder%");
        Driver->MacroVars()->SetSpecMacrosUsages(Case.Usages);
        Driver->ApplyFilterText(u"A=1");
        Driver->ApplyOrderByText(u"B");
        EXPECT_EQ(Unix(Driver->FinalSelectSQL()->Text()), Case.Expected);
        EXPECT_EQ(Driver->FilterTextSupported(), Case.Usages.Contains(smuUseFilterMacroKx));
        EXPECT_EQ(Driver->OrderByTextSupported(), Case.Usages.Contains(smuUseSortOrderMacroKx));
        Driver->Free();
    }
}

TEST(SQLCommandMacrosTest, NamedMacrosReplaceEveryOccurrenceOnceAndFollowChanges) {
    InitDynVarsKxUnit();
    auto* Driver = New<TCustomSQLDataDriverKx>(nullptr);
    Driver->SelectSQL()->SetText(u"select * from %T%\nwhere %T%.ID > 0");
    TStringVarKx* Macro = Driver->MacroVars()->Macros()->CreateDynVar(u"%T%", Variant(u"Orders"));
    EXPECT_EQ(Unix(Driver->FinalSelectSQL()->Text()), u"select * from Orders\nwhere Orders.ID > 0\n");
    // The new value holds the macro's own name, so substituting again in the result would never
    // end. A single pass gives x%T%, and the change shows without setting the select text anew.
    Macro->SetValue(u"x%T%");
    EXPECT_EQ(Unix(Driver->FinalSelectSQL()->Text()), u"select * from x%T%\nwhere x%T%.ID > 0\n");
    EXPECT_EQ(TMacroVarsKx::SubstituteMacro(u"%T%%T%", u"%T%", u"1"), u"11");
    EXPECT_EQ(TMacroVarsKx::SubstituteMacro(u"abc", u"%T%", u"1"), u"abc");
    Driver->Free();
}

TEST(SQLCommandMacrosTest, AssignCopiesOnlyFromACommand) {
    auto* Driver = New<TCustomSQLDataDriverKx>(nullptr);
    Driver->UpdateSQL()->SetText(u"update T set A = 1");
    // A source that is not a command is ignored without an exception. Between commands, as below,
    // the type is copied along with the text.
    Driver->SelectCommand()->Assign(Driver->MacroVars());
    EXPECT_EQ(Driver->SelectSQL()->Count(), 0);
    EXPECT_EQ(Driver->SelectCommand()->CommandType(), cthSelectQuery);
    Driver->SelectCommand()->Assign(Driver->UpdateCommand());
    EXPECT_EQ(Unix(Driver->SelectSQL()->Text()), u"update T set A = 1\n");
    EXPECT_EQ(Driver->SelectCommand()->CommandType(), cthUpdateQuery);
    Driver->Free();
}

class SQLDataDriverKxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitDataDriverKxUnit(); }

    void SetUp() override {
        Db.Exec(u"create table people (id integer primary key, name text not null, age integer)");
        Db.Exec(u"insert into people values (1, 'Anna', 30), (2, 'Boris', 40), (3, 'Vera', 50)");
        Driver = New<TSqliteDataDriverKx>(nullptr);
        Driver->SetConnection(&Db);
        Driver->SelectSQL()->SetText(u"select id, name, age from people order by id");
        Store = New<TMemTableDataKx>(nullptr);
        // Posted changes wait in the store until ApplyUpdates, so this has to be on before the
        // first edit.
        Store->RecordsList()->SetCachedUpdates(true);
    }
    void TearDown() override {
        // Db is a member of the fixture and outlives both objects, so the driver's pointer to it
        // holds until the driver is gone.
        Driver->Free();
        Store->Free();
    }

    // The structure is built before the records are read, since they need its fields for their
    // values. The three calls run the select once, as the log shows, and -1 reads to the end of
    // the cursor.
    void ReadAll() {
        Driver->GetDataReader();
        Driver->BuildDataStruct(Store->DataStruct());
        Driver->ReadData(Store, -1);
    }
    void UseDynamicSQL(const String& KeyFields) {
        TDynaSQLParamsKx* Params = Driver->DynaSQLParams();
        Params->SetUpdateTable(u"people");
        Params->SetKeyFields(KeyFields);
        Params->SetUpdateFields(u"name,age");
        Params->SetOptions({dsoDynamicSQLInsertKx, dsoDynamicSQLUpdateKx, dsoDynamicSQLDeleteKx});
    }
    TMemoryRecordKx* Rec(int Index) const { return Store->RecordsList()->GetRec(Index); }
    // Each call is a complete edit and post. Field counts from 0 in select order: id, name, age.
    void Edit(int Index, int Field, const Variant& Value) const {
        Rec(Index)->Edit();
        Rec(Index)->SetDataValue(Field, dvvValueKx, Value);
        Rec(Index)->Post();
    }
    void Insert(int Id, const Variant& Name) const {
        TMemoryRecordKx* New = Store->RecordsList()->NewRecord();
        New->SetDataValue(0, dvvValueKx, Variant(Id));
        New->SetDataValue(1, dvvValueKx, Name);
        New->SetDataValue(2, dvvValueKx, Variant(20));
        New->Post();
    }
    // Reads the table, not the store, so it shows what reached the server. These reads and the
    // Exec calls do not enter the log.
    std::vector<String> People() { return Db.Rows(u"select id, name, age from people order by id"); }

    TSqliteConnectionProvider Db;
    TSqliteDataDriverKx* Driver = nullptr;
    TMemTableDataKx* Store = nullptr;
};

TEST_F(SQLDataDriverKxTest, ReadsTheSelectAndBuildsTheStructureFromIt) {
    ReadAll();
    ASSERT_EQ(Store->DataStruct()->Count(), 3);
    EXPECT_EQ(Store->DataStruct()->GetDataField(1)->FieldName(), u"name");
    ASSERT_EQ(Store->RecordsList()->Count(), 3);
    EXPECT_EQ(Rec(1)->GetDataValue(1, dvvValueKx).AsString(), u"Boris");
    EXPECT_EQ(Rec(2)->GetDataValue(2, dvvValueKx).AsInteger(), 50);
    EXPECT_TRUE(Driver->ProviderEOF());
}

TEST_F(SQLDataDriverKxTest, GeneratedStatementsWriteEditsInsertsAndDeletesBack) {
    UseDynamicSQL(u"id");
    ReadAll();
    Edit(0, 1, Variant(u"Anya"));
    Edit(0, 2, Variant(31));
    Insert(10, Variant(u"Gleb"));
    Store->RecordsList()->DeleteRecord(2);

    // Counts records, not posts: Anna's two edits are one update, and the insert and the delete
    // make it 3.
    EXPECT_EQ(Driver->ApplyUpdates(Store), 3);

    EXPECT_EQ(People(), (std::vector<String>{u"1|Anya|31", u"2|Boris|40", u"10|Gleb|20"}));
    EXPECT_FALSE(Store->RecordsList()->HasCachedChanges());
    ASSERT_EQ(Db.Log().size(), 4u);
    EXPECT_EQ(Unix(Db.Log()[1]), u"update people\nset\n name = :name,\n age = :age\nwhere\n id = :OLD_id\n");
}

TEST_F(SQLDataDriverKxTest, HandWrittenCommandsUseOldKeyValues) {
    ReadAll();
    Driver->UpdateSQL()->SetText(u"update people set id = :id, name = :name where id = :OLD_id");
    Driver->DeleteSQL()->SetText(u"delete from people where id = :OLD_id");
    // The id goes from 2 to 22, so :OLD_id, still 2, finds the row where :id would look for 22.
    // The age stays 40 because the statement does not set it.
    Edit(1, 0, Variant(22));
    Edit(1, 1, Variant(u"Bob"));
    Store->RecordsList()->DeleteRecord(0);
    EXPECT_EQ(Driver->ApplyUpdates(Store), 2);
    EXPECT_EQ(People(), (std::vector<String>{u"3|Vera|50", u"22|Bob|40"}));
}

TEST_F(SQLDataDriverKxTest, AFailingApplyKeepsTheChangeLogAndTheServerRows) {
    UseDynamicSQL(u"id");
    ReadAll();
    // Id 2 belongs to Boris, so the primary key refuses the insert. Anna's edit is valid by
    // itself, yet the table must show neither change after the exception.
    Insert(2, Variant(u"Duplicate"));
    Edit(0, 1, Variant(u"Anya"));
    EXPECT_THROW(Driver->ApplyUpdates(Store), EDatabaseError);
    EXPECT_EQ(Rec(3)->UpdateStatus(), usInserted);
    EXPECT_EQ(Rec(0)->UpdateStatus(), usModified);
    EXPECT_EQ(People(), (std::vector<String>{u"1|Anna|30", u"2|Boris|40", u"3|Vera|50"}));

    // Editing an inserted record leaves it an insert: with id 4 it becomes a new row, and Anna's
    // pending edit goes with it, which gives 2.
    Rec(3)->Edit();
    Rec(3)->SetDataValue(0, dvvValueKx, Variant(4));
    Rec(3)->Post();
    EXPECT_EQ(Driver->ApplyUpdates(Store), 2);
    EXPECT_EQ(People(), (std::vector<String>{u"1|Anya|30", u"2|Boris|40", u"3|Vera|50", u"4|Duplicate|20"}));
}

TEST_F(SQLDataDriverKxTest, DynamicUpdateOrDeleteWithoutKeyFieldsIsRefused) {
    UseDynamicSQL(String());
    ReadAll();
    Edit(0, 1, Variant(u"Anya"));
    Store->RecordsList()->DeleteRecord(1);
    // The where clause is built from the key fields, and a statement without one would touch the
    // whole table. The refusal comes before either change is sent.
    const String Message = MessageOf([&] { Driver->ApplyUpdates(Store); });
    EXPECT_NE(Message.find(u"KeyFields"), String::npos);
    EXPECT_TRUE(Db.Log().size() == 1u); // only the select reached the server
    EXPECT_EQ(Rec(0)->UpdateStatus(), usModified);
    EXPECT_EQ(People(), (std::vector<String>{u"1|Anna|30", u"2|Boris|40", u"3|Vera|50"}));
}

TEST_F(SQLDataDriverKxTest, UnchangedFieldsCanBeSkippedDownToNoStatementAtAll) {
    UseDynamicSQL(u"id");
    Driver->DynaSQLParams()->SetSkipUnchangedFields(true);
    ReadAll();
    Edit(0, 2, Variant(35));
    // Posting the same value still marks the record, so ApplyUpdates counts 2, but with no changed
    // field it sends nothing. The log holds the select and Anna's update, which sets age alone.
    Edit(1, 1, Variant(u"Boris"));
    EXPECT_EQ(Driver->ApplyUpdates(Store), 2);
    ASSERT_EQ(Db.Log().size(), 2u);
    EXPECT_EQ(Unix(Db.Log()[1]), u"update people\nset\n age = :age\nwhere\n id = :OLD_id\n");
    EXPECT_EQ(People()[0], u"1|Anna|35");
}

TEST_F(SQLDataDriverKxTest, UpdateFieldsCanComeFromTheServersSchema) {
    UseDynamicSQL(u"id");
    // UseDynamicSQL has already set a field list, so it is emptied here and the names come from
    // the server's schema.
    Driver->DynaSQLParams()->SetUpdateFields(String());
    Driver->DynaSQLParams()->SetUpdateFieldListSource(tflsDataBaseSchemaKx);
    ReadAll();
    Edit(2, 1, Variant(u"Vika"));
    EXPECT_EQ(Driver->ApplyUpdates(Store), 1);
    EXPECT_EQ(Unix(Db.Log()[1]), u"update people\nset\n name = :name,\n age = :age\nwhere\n id = :OLD_id\n");
    EXPECT_EQ(People()[2], u"3|Vika|50");
}

TEST_F(SQLDataDriverKxTest, TheGetRecordCommandRefreshesARecord) {
    ReadAll();
    Driver->GetrecSQL()->SetText(u"select id, name, age from people where id = :OLD_id");
    // The row is changed past the driver. The refresh takes 41 as the server's value, so no change
    // becomes pending.
    Db.Exec(u"update people set age = 41 where id = 2");
    Driver->RefreshRecord(Rec(1));
    EXPECT_EQ(Rec(1)->GetDataValue(2, dvvValueKx).AsInteger(), 41);
    EXPECT_FALSE(Store->RecordsList()->HasCachedChanges());

    // With no row to read, the refresh raises and the record keeps its last values.
    Db.Exec(u"delete from people where id = 2");
    EXPECT_EQ(MessageOf([&] { Driver->RefreshRecord(Rec(1)); }), u"There are no fresh record on server");
    EXPECT_EQ(Rec(1)->GetDataValue(2, dvvValueKx).AsInteger(), 41);
}

TEST_F(SQLDataDriverKxTest, WithoutAnyExecutorTheSelectGivesNoDataSet) {
    auto* Bare = New<TCustomSQLDataDriverKx>(nullptr);
    Bare->SelectSQL()->SetText(u"select 1");
    // Execute does not raise when nobody runs the command; it returns -1 and leaves the cursor
    // null. BuildDataStruct needs a cursor and raises.
    EXPECT_EQ(MessageOf([&] { Bare->BuildDataStruct(Store->DataStruct()); }),
              u"SelectCommand.Execute does not get DataSet");
    TDataSet* Cursor = nullptr;
    bool FreeOnEof = false;
    EXPECT_EQ(Bare->SelectCommand()->Execute(Cursor, FreeOnEof), -1);
    EXPECT_EQ(Cursor, nullptr);
    Bare->Free();
}

} // namespace
} // namespace kx
