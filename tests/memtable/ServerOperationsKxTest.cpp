// ServerOperationsKxTest.cpp: generated statements (golden texts), the server-made key queries of
// each server kind, the registry of server classes and the resolver's chain.
#include "memtable/ServerOperationsKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "tests/platform/ArrayDataSet.h"

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kx {
namespace {

using test::MessageOf;
using test::Unix;

// Logs every final text; a select answers one row whose only value is 77.
class TRecordingProvider : public IConnectionProviderKx {
public:
    int ExecuteCommand(TCustomSQLDataDriverKx*, TCustomSQLCommandKx* Command, TDataSet*& Cursor, bool& FreeOnEof,
                       bool& Processed) override {
        // Processed tells the caller that the command was dealt with here. The final text is
        // logged in the order of execution.
        Processed = true;
        Log.push_back(Unix(Command->FinalCommandText()->Text()));
        if (Command->CommandType() != cthSelectQuery) {
            return 1;
        }
        // The field is created from its definition before the set is opened. The provider keeps no
        // pointer to the set, so FreeOnEof leaves freeing it to the receiver.
        auto* Result = New<test::TArrayDataSet>(nullptr);
        Result->FieldDefs().Add(u"V", ftInteger);
        Result->FieldDefs().Items(0)->CreateField(Result);
        Result->AddRow({Variant(77)});
        Result->Open();
        Cursor = Result;
        FreeOnEof = true;
        return 0;
    }
    // Processed is left alone, so the driver goes on to the server operations, which build the
    // statements under test.
    int UpdateRecord(TCustomSQLDataDriverKx*, TMemTableDataKx*, TMemoryRecordKx*, bool&) override { return 0; }
    void GetBackUpdatedValues(TCustomSQLDataDriverKx*, TMemoryRecordKx*, TCustomSQLCommandKx*, TDataSet*,
                              bool&) override {}
    void AddPostponedActivationDataSet(TDataSet*) override {}
    bool ConnectionIsPostponed() override { return false; }
    TComponent* GetDesignDataBase() override { return nullptr; }
    IDataBaseSchemaKx* GetDataBaseSchema() override { return nullptr; }

    std::vector<String> Log;
};

class TRecordingDriverKx : public TCustomSQLDataDriverKx {
public:
    IConnectionProviderKx* GetConnectionProvider() const override { return Provider; }
    TRecordingProvider* Provider = nullptr;
};

class ServerOperationsKxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitDataDriverKxUnit(); }

    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        Store->RecordsList()->SetCachedUpdates(true);
        // The three long names are there for the statement whose field list has to wrap.
        for (const char16_t* Name :
             {u"ID", u"A", u"B", u"LongFieldNameNumberOne", u"LongFieldNameNumberTwo", u"LongFieldNameNumberThree"}) {
            auto* Field = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetNumericDataType(fdtIntegerKx);
        }
        for (int Row = 0; Row < 3; ++Row) {
            TMemoryRecordKx* Rec = Store->RecordsList()->NewRecord();
            for (int I = 0; I < Store->DataStruct()->Count(); ++I) {
                Rec->SetDataValue(I, dvvValueKx, Variant(Row * 10 + I));
            }
            // FetchRecord adds the record as one already on the server, not as an insert;
            // otherwise ApplyUpdates would count three more records than the tests expect.
            Store->RecordsList()->FetchRecord(Rec);
        }
        Driver = New<TRecordingDriverKx>(nullptr);
        // Tests with a case table call SetUp again on the same fixture object. Provider lives as
        // long as that object, so the statements of the case before have to go.
        Provider.Log.clear();
        Driver->Provider = &Provider;
        Params()->SetUpdateTable(u"T");
        Params()->SetKeyFields(u"ID");
        Params()->SetUpdateFields(u"A,B");
        Params()->SetOptions({dsoDynamicSQLInsertKx, dsoDynamicSQLUpdateKx, dsoDynamicSQLDeleteKx});
    }
    void TearDown() override {
        Driver->Free();
        Store->Free();
    }

    TDynaSQLParamsKx* Params() const { return Driver->DynaSQLParams(); }
    TMemoryRecordKx* Rec(int Index) const { return Store->RecordsList()->GetRec(Index); }
    // Record 0 holds 0 to 5, so B goes from 2 to -1 while A stays 1. The changed-only cases rely
    // on this difference.
    TMemoryRecordKx* Modified() const {
        Rec(0)->Edit();
        Rec(0)->SetDataValue(2, dvvValueKx, Variant(-1));
        Rec(0)->Post();
        return Rec(0);
    }
    TMemoryRecordKx* Inserted() const {
        TMemoryRecordKx* New = Store->RecordsList()->NewRecord();
        New->SetDataValue(0, dvvValueKx, Variant(5));
        New->Post();
        return New;
    }
    // With cached updates a deleted record keeps its place, so Rec(1) still returns it for the
    // generator.
    TMemoryRecordKx* Deleted() const {
        Store->RecordsList()->DeleteRecord(1);
        return Rec(1);
    }
    String Generate(TMemoryRecordKx* Rec) const {
        Driver->GenerateDynamicSQLCommand(Rec, Driver->ServiceCommand());
        return Unix(Driver->ServiceCommand()->CommandText()->Text());
    }

    TRecordingProvider Provider;
    TRecordingDriverKx* Driver = nullptr;
    TMemTableDataKx* Store = nullptr;
};

struct StatementCase {
    const char* Name;
    const char16_t* KeyFields;
    const char16_t* UpdateFields;
    bool Skip;
    const char16_t* AutoIncField;
    char Kind; // 'u'pdate, 'i'nsert, 'd'elete
    const char16_t* Expected;
};

TEST_F(ServerOperationsKxTest, GeneratedStatementsMatchTheirGoldenTexts) {
    // An insert lists the key fields first and then the update fields, so ID with A,B gives (ID,
    // A, B); the auto-increment field is dropped from names and values alike. In the wrapped case
    // both lists break before A, and the new line starts with the comma. When A is the only update
    // field and only B has changed, nothing is left to set and the text is empty.
    const StatementCase Cases[] = {
        {"update", u"ID", u"A,B", false, u"", 'u', u"update T\nset\n A = :A,\n B = :B\nwhere\n ID = :OLD_ID\n"},
        {"update, two keys", u"ID,A", u"B", false, u"", 'u',
         u"update T\nset\n B = :B\nwhere\n ID = :OLD_ID and\n A = :OLD_A\n"},
        {"update, changed only", u"ID", u"A,B", true, u"", 'u', u"update T\nset\n B = :B\nwhere\n ID = :OLD_ID\n"},
        {"update, nothing changed", u"ID", u"A", true, u"", 'u', u""},
        {"insert", u"ID", u"A,B", false, u"", 'i', u"insert into T\n  (ID, A, B)\nvalues\n  (:ID, :A, :B)\n"},
        {"insert without the auto-increment field", u"", u"ID,A,B", false, u"ID", 'i',
         u"insert into T\n  (A, B)\nvalues\n  (:A, :B)\n"},
        {"insert, wrapped list", u"ID", u"LongFieldNameNumberOne,LongFieldNameNumberTwo,LongFieldNameNumberThree,A",
         false, u"", 'i',
         u"insert into T\n  (ID, LongFieldNameNumberOne, LongFieldNameNumberTwo, LongFieldNameNumberThree\n"
         u"   , A)\nvalues\n  (:ID, :LongFieldNameNumberOne, :LongFieldNameNumberTwo, :LongFieldNameNumberThree\n"
         u"   , :A)\n"},
        {"delete", u"ID", u"A,B", false, u"", 'd', u"delete from T\nwhere\n ID = :OLD_ID\n"},
    };
    for (const StatementCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // GoogleTest runs SetUp once per test, but each case needs records without the changes of
        // the case before. The old driver and store are freed first; the last pair goes in the
        // regular TearDown.
        TearDown();
        SetUp();
        Params()->SetKeyFields(Case.KeyFields);
        Params()->SetUpdateFields(Case.UpdateFields);
        Params()->SetSkipUnchangedFields(Case.Skip);
        Driver->SpecParams()->SetValues(u"AUTO_INCREMENT_FIELD", Case.AutoIncField);
        TMemoryRecordKx* Rec = Case.Kind == 'u' ? Modified() : Case.Kind == 'i' ? Inserted() : Deleted();
        EXPECT_EQ(Generate(Rec), Case.Expected);
        EXPECT_EQ(Driver->ServiceCommand()->CommandType(), cthUpdateQuery);
    }
}

TEST_F(ServerOperationsKxTest, UpdateAndDeleteWithoutKeysAreRefusedAndLeaveNoStatement) {
    // Text from an earlier call must not survive a refusal, or a later execution could send it.
    // The command therefore has to be empty after the exception.
    Driver->ServiceCommand()->CommandText()->SetText(u"stale");
    Params()->SetKeyFields(String());
    EXPECT_THROW(Generate(Modified()), EDatabaseError);
    EXPECT_EQ(Driver->ServiceCommand()->CommandText()->Count(), 0);
    EXPECT_THROW(Generate(Deleted()), EDatabaseError);
}

TEST_F(ServerOperationsKxTest, AnUpdateFieldTheRecordLacksIsNamedInTheError) {
    Params()->SetUpdateFields(u"A,Nope");
    // Leaving out unchanged fields means looking up each listed field in the record, and Nope is
    // not there.
    Params()->SetSkipUnchangedFields(true);
    EXPECT_EQ(MessageOf([&] { Generate(Modified()); }), u"Invalid field name \"Nope\" in field list \"A,Nope\"");
}

// Log holds the expected statements in order, and Id the key the record has afterwards: 5 as
// inserted, or 77 from the provider's select.
struct ServerCase {
    const TClassRef* Class;
    const char16_t* TypeName;
    std::vector<String> Log;
    int Id;
};

TEST_F(ServerOperationsKxTest, EachServerKindFetchesItsKeyAroundAnInsert) {
    // The parameters below name ID as the auto-increment field, so the insert omits it although it
    // is the key field.
    const String Insert = u"insert into T\n  (A, B)\nvalues\n  (:A, :B)\n";
    const String Identity = u"SELECT @@IDENTITY\n";
    // Oracle asks before the insert, MSSQL, Infromix and MSAccess after it, and Interbase both
    // times: GEN_ID with 1 advances the generator, with 0 it reads the current value. AnsiServer,
    // DB2 and Sybase ask nothing and keep 5.
    const ServerCase Cases[] = {
        {&TServerSpecOperationsKx::StaticClass(), u"AnsiServer", {Insert}, 5},
        {&TOracleSpecOperationsKx::StaticClass(), u"Oracle", {u"SELECT SEQ_T.curval FROM dual\n", Insert}, 77},
        {&TMSSQLSpecOperationsKx::StaticClass(), u"MSSQL", {Insert, Identity}, 77},
        {&TInterbaseSpecOperationsKx::StaticClass(),
         u"Interbase",
         {u"SELECT GEN_ID(GEN_T, 1) FROM RDB$DATABASE\n", Insert, u"SELECT GEN_ID(GEN_T, 0) FROM RDB$DATABASE\n"},
         77},
        {&TInfromixSpecOperationsKx::StaticClass(),
         u"Infromix",
         {Insert, u"select DBINFO(\"sqlca.sqlerrd1\") from systables where tabid=1\n"},
         77},
        {&TDB2SpecOperationsKx::StaticClass(), u"DB2", {Insert}, 5},
        {&TSybaseSpecOperationsKx::StaticClass(), u"Sybase", {Insert}, 5},
        {&TMSAccessSpecOperationsKx::StaticClass(), u"MSAccess", {Insert, Identity}, 77},
    };
    for (const ServerCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.TypeName));
        TearDown();
        SetUp();
        EXPECT_EQ(FindServerSpecOperationsClass(Case.TypeName), Case.Class);
        std::unique_ptr<TServerSpecOperationsKx> Operations(
            dynamic_cast<TServerSpecOperationsKx*>(Case.Class->NewInstance()));
        EXPECT_EQ(Operations->ServerTypeName(), Case.TypeName);
        Driver->SetServerSpecOperations(Operations.get());
        // Each kind gets the whole set and uses what concerns it: SEQ_T shows up only in Oracle's
        // statements, GEN_T only in Interbase's.
        for (const char16_t* Line : {u"AUTO_INCREMENT_FIELD=ID", u"SEQUENCE=SEQ_T", u"SEQUENCE_FIELD=ID",
                                     u"GENERATOR=GEN_T", u"GENERATOR_FIELD=ID"}) {
            Driver->SpecParams()->Add(Line);
        }
        TMemoryRecordKx* Rec = Inserted();

        // Counts the record, not the statements: Interbase sends three for it and still gives 1.
        EXPECT_EQ(Driver->ApplyUpdates(Store), 1);

        EXPECT_EQ(Provider.Log, Case.Log);
        EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), Case.Id);
    }
}

TEST_F(ServerOperationsKxTest, ASecondClassUnderATakenTypeNameIsRefused) {
    // Even the class that already holds the name is refused when offered again. The entry stays,
    // and "sybase" finds it, so the lookup ignores letter case.
    EXPECT_EQ(MessageOf([] { RegisterServerSpecOperationsClass(TSybaseSpecOperationsKx::StaticClass()); }),
              u"Server type w ith name: \"Sybase\" is already registered");
    EXPECT_EQ(FindServerSpecOperationsClass(u"sybase"), &TSybaseSpecOperationsKx::StaticClass());
}

TEST_F(ServerOperationsKxTest, TheResolverCanTakeOverExecutionForEveryDriver) {
    TSQLDataDriverResolver* Resolver = GlobalSQLDataDriverResolver();
    ASSERT_NE(Resolver, nullptr);
    // With the provider gone and no handler set, nobody executes the command. Processed starts as
    // true to show that the resolver itself resets it.
    Driver->Provider = nullptr;
    TDataSet* Cursor = nullptr;
    bool FreeOnEof = false;
    bool Processed = true;
    EXPECT_EQ(Resolver->ExecuteCommand(Driver, Driver->SelectCommand(), Cursor, FreeOnEof, Processed), -1);
    EXPECT_FALSE(Processed);

    std::vector<String> Executed;
    Resolver->OnExecuteCommand = [&](TCustomSQLDataDriverKx*, TCustomSQLCommandKx* Command, TDataSet*&, bool&,
                                     bool& Done) {
        Executed.push_back(Unix(Command->FinalCommandText()->Text()));
        Done = true;
        return 1;
    };
    Modified();
    EXPECT_EQ(Driver->ApplyUpdates(Store), 1);
    // The resolver is shared by all drivers and the handler refers to a local list, so it must be
    // taken off before the test returns.
    Resolver->OnExecuteCommand = nullptr;
    EXPECT_EQ(Executed, (std::vector<String>{u"update T\nset\n A = :A,\n B = :B\nwhere\n ID = :OLD_ID\n"}));
}

TEST_F(ServerOperationsKxTest, TheResolversRecordHandlerComesBeforeTheServerOperations) {
    TSQLDataDriverResolver* Resolver = GlobalSQLDataDriverResolver();
    int Handled = 0;
    // Setting Processed ends the work on the record: no statement reaches the provider, yet
    // ApplyUpdates still counts it. The handler runs once because only one of the three records
    // has changed.
    Resolver->OnUpdateRecord = [&](TCustomSQLDataDriverKx*, TMemTableDataKx*, TMemoryRecordKx*, bool& Processed) {
        ++Handled;
        Processed = true;
    };
    Modified();
    EXPECT_EQ(Driver->ApplyUpdates(Store), 1);
    Resolver->OnUpdateRecord = nullptr;
    EXPECT_EQ(Handled, 1);
    EXPECT_TRUE(Provider.Log.empty());
}

} // namespace
} // namespace kx
