// DataDriverKxTableTest.cpp: in-memory tables filled and written back through data drivers, used
// as a program would use them: a TMemTableKx with its DataDriver set is opened, walked, edited
// with Edit/Append/Delete/Post and its cached changes applied back to another in-memory table (the
// provider) or to an SQLite database through generated statements.
#include "memtable/DataDriverKx.h"

#include "MemTableKxTestSupport.h"
#include "SqliteConnectionProvider.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/SQLDataDriverKx.h"
#include "memtable/ServerOperationsKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kx {
namespace {

using test::AddInteger;
using test::AddString;
using test::MakeTable;
using test::MessageOf;
using test::Utf8;

constexpr const Char* SAppendTooEarly =
    u"Attempt to append a record before all records have been read from DataDriver.";

// The rows of a table as "ID:Name" texts, first to last.
std::vector<std::string> RowsOf(TDataSet* DataSet) {
    std::vector<std::string> Result;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        Result.push_back(Utf8(DataSet->Fields()[0]->AsString() + u":" + DataSet->Fields()[1]->AsString()));
    }
    return Result;
}

// The same in text order: a provider inserts where its own cursor stands, so only its set of rows
// is the contract.
std::vector<std::string> SortedRowsOf(TDataSet* DataSet) {
    std::vector<std::string> Result = RowsOf(DataSet);
    std::sort(Result.begin(), Result.end());
    return Result;
}

void SetName(TDataSet* DataSet, int Id, const String& Name) {
    ASSERT_TRUE(DataSet->Locate(DataSet->Fields()[0]->FieldName(), Variant(Id), {}));
    DataSet->Edit();
    DataSet->Fields()[1]->SetAsString(Name);
    DataSet->Post();
}

// How a provider refuses a post.
enum class TProviderRefusalKx { DatabaseError, Abort, PlainException };

// A provider table of three people, a driver resolving into it by ID and a consumer table with
// cached updates whose structure the driver builds. Posting a provider row named "bad" fails (with
// a database error unless Refusal says otherwise) while Refuse is set.
class TProviderWorld {
public:
    TProviderWorld() {
        Provider = MakeTable(u"Provider");
        AddInteger(Provider, u"ID");
        AddString(Provider, u"Name", 20, true);
        Provider->Open();
        for (const auto& [Id, Name] : {std::pair{1, u"Anna"}, {2, u"Boris"}, {3, u"Vera"}}) {
            Provider->Append();
            Provider->Fields()[0]->SetAsInteger(Id);
            Provider->Fields()[1]->SetAsString(Name);
            Provider->Post();
        }
        Provider->BeforePost = [this](TDataSet* DataSet) {
            if (!Refuse || DataSet->FieldByName(u"Name")->AsString() != u"bad") {
                return;
            }
            if (Refusal == TProviderRefusalKx::Abort) {
                Abort();
            }
            if (Refusal == TProviderRefusalKx::PlainException) {
                throw Exception(u"bad name");
            }
            DatabaseError(u"bad name");
        };
        Driver = New<TDataDriverKx>(nullptr);
        Driver->SetProviderDataSet(Provider);
        Driver->SetKeyFields(u"ID");
        Table = New<TMemTableKx>(nullptr);
        Table->SetDataDriver(Driver);
        Table->SetCachedUpdates(true);
    }
    ~TProviderWorld() {
        Table->Free();
        if (Driver) {
            Driver->Free();
        }
        Provider->Free();
    }
    TProviderWorld(const TProviderWorld&) = delete;
    TProviderWorld& operator=(const TProviderWorld&) = delete;

    // Opens the consumer and reads every record, as appending needs.
    void OpenAll() {
        Table->Open();
        Table->Last();
    }
    bool Logged() const { return Table->MemTableData()->RecordsList()->HasCachedChanges(); }

    TMemTableKx* Provider = nullptr;
    TDataDriverKx* Driver = nullptr;
    TMemTableKx* Table = nullptr;
    bool Refuse = true;
    TProviderRefusalKx Refusal = TProviderRefusalKx::DatabaseError;
};

class DataDriverKxTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitDataDriverKxUnit(); }

    TProviderWorld World;
    TMemTableKx*& Table = World.Table;
    TMemTableKx*& Provider = World.Provider;
    TDataDriverKx*& Driver = World.Driver;
};

TEST_F(DataDriverKxTableTest, OpeningTakesTheProvidersStructureAndReadsRowsAsTheCursorNeedsThem) {
    Table->Open();
    ASSERT_EQ(Table->FieldCount(), 2);
    EXPECT_EQ(Table->Fields()[1]->FieldName(), u"Name");
    EXPECT_EQ(Table->Fields()[1]->DataType(), ftWideString);
    // Only the rows the cursor has reached are in the store.
    EXPECT_LT(Table->RecordCount(), 3);
    EXPECT_FALSE(Driver->ProviderEOF());

    // An append now would land among rows still to come.
    EXPECT_EQ(MessageOf([&] { Table->Append(); }), SAppendTooEarly);
    EXPECT_EQ(Table->State(), dsBrowse);

    Table->Last();
    EXPECT_TRUE(Driver->ProviderEOF());
    EXPECT_EQ(Table->RecordCount(), 3);
    EXPECT_EQ(RowsOf(Table), (std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera"}));
    EXPECT_FALSE(World.Logged());
}

TEST_F(DataDriverKxTableTest, NextFetchesOneRowAtATimeOrAllWithFetchAllOnOpen) {
    std::vector<std::string> Walked;
    Table->Open();
    for (Table->First(); !Table->Eof(); Table->Next()) {
        Walked.push_back(Utf8(Table->Fields()[1]->AsString()));
    }
    EXPECT_EQ(Walked, (std::vector<std::string>{"Anna", "Boris", "Vera"}));

    Table->Close();
    Table->SetFetchAllOnOpen(true);
    Table->Open();
    Table->Next();
    EXPECT_TRUE(Driver->ProviderEOF());
    EXPECT_EQ(Table->RecordCount(), 3);
}

TEST_F(DataDriverKxTableTest, EditsInsertsAndDeletesThroughTheDataSetAreAppliedToTheProvider) {
    World.OpenAll();
    SetName(Table, 2, u"Bob");
    Table->Append();
    Table->Fields()[0]->SetAsInteger(4);
    Table->Fields()[1]->SetAsString(u"Gleb");
    Table->Post();
    ASSERT_TRUE(Table->Locate(u"ID", Variant(1), {}));
    Table->Delete();
    // Nothing reaches the provider before ApplyUpdates.
    EXPECT_EQ(RowsOf(Provider), (std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera"}));

    EXPECT_EQ(Table->ApplyUpdates(-1), 3);

    EXPECT_EQ(SortedRowsOf(Provider), (std::vector<std::string>{"2:Bob", "3:Vera", "4:Gleb"}));
    EXPECT_EQ(RowsOf(Table), (std::vector<std::string>{"2:Bob", "3:Vera", "4:Gleb"}));
    EXPECT_FALSE(World.Logged());
    ASSERT_TRUE(Table->Locate(u"ID", Variant(4), {}));
    EXPECT_EQ(Table->UpdateStatus(), usUnmodified);
}

struct ErrorActionCase {
    const char* What;
    TUpdateErrorActionKx Action;
    bool Raises;
    int Applied;
    std::vector<std::string> ProviderRows;
    bool BadStillLogged;        // the refused change of row 1 is still in the change log
    bool KeepsRefusing = false; // the provider refuses "bad" on every try
    int Calls = 1;              // answers asked of the error handler
};

// Row 1 is renamed "bad" (refused by the provider) before row 2 is renamed "Bob".
TEST(DataDriverKxTableErrorTest, EachUpdateErrorActionDecidesWhatIsAppliedAndWhatStaysLogged) {
    InitDataDriverKxUnit();
    const ErrorActionCase Cases[] = {
        {"raise: nothing after the error", ueaBreakRaiseKx, true, 0, {"1:Anna", "2:Boris", "3:Vera"}, true},
        {"abort: stop quietly", ueaBreakAbortKx, false, 0, {"1:Anna", "2:Boris", "3:Vera"}, true},
        {"continue: drop the refused change", ueaCountinueKx, false, 1, {"1:Anna", "2:Bob", "3:Vera"}, false},
        {"continue and skip: keep it", ueaCountinueSkip, false, 1, {"1:Anna", "2:Bob", "3:Vera"}, true},
        {"retry: succeeds the second time", ueaRetryKx, false, 2, {"1:bad", "2:Bob", "3:Vera"}, false},
        {"retry of a change refused every time: raised after the last retry",
         ueaRetryKx,
         true,
         0,
         {"1:Anna", "2:Boris", "3:Vera"},
         true,
         true,
         MaxUpdateRetriesKx + 1},
    };
    for (const ErrorActionCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TProviderWorld World;
        int Calls = 0;
        World.Driver->OnUpdateError = [&](TDataDriverKx*, TMemTableDataKx*, TMemoryRecordKx*,
                                          TUpdateErrorActionKx& Action) {
            ++Calls;
            Action = Case.Action;
            World.Refuse = Case.KeepsRefusing; // else a retry goes through
        };
        World.OpenAll();
        SetName(World.Table, 1, u"bad");
        SetName(World.Table, 2, u"Bob");

        int Applied = -1;
        if (Case.Raises) {
            EXPECT_THROW(World.Table->ApplyUpdates(-1), EDatabaseError);
        } else {
            Applied = World.Table->ApplyUpdates(-1);
            EXPECT_EQ(Applied, Case.Applied);
        }
        EXPECT_EQ(Calls, Case.Calls);
        EXPECT_EQ(RowsOf(World.Provider), Case.ProviderRows);
        // The table shows what was typed in every case.
        EXPECT_EQ(RowsOf(World.Table), (std::vector<std::string>{"1:bad", "2:Bob", "3:Vera"}));
        ASSERT_TRUE(World.Table->Locate(u"ID", Variant(1), {}));
        EXPECT_EQ(World.Table->UpdateStatus() == usModified, Case.BadStillLogged);
    }
}

TEST_F(DataDriverKxTableTest, AFailedApplyLosesNothingAndCanBeRepeatedAfterAFix) {
    World.OpenAll();
    SetName(Table, 1, u"bad");
    SetName(Table, 3, u"Vika");
    EXPECT_EQ(MessageOf([&] { Table->ApplyUpdates(-1); }), u"bad name");
    EXPECT_EQ(Provider->State(), dsBrowse);
    EXPECT_EQ(RowsOf(Provider), (std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera"}));
    EXPECT_TRUE(World.Logged());

    SetName(Table, 1, u"Anya");
    EXPECT_EQ(Table->ApplyUpdates(-1), 2);
    EXPECT_EQ(RowsOf(Provider), (std::vector<std::string>{"1:Anya", "2:Boris", "3:Vika"}));
    EXPECT_FALSE(World.Logged());
}

TEST_F(DataDriverKxTableTest, WithoutCachedUpdatesEachPostAndDeleteReachesTheProviderAtOnce) {
    Table->SetCachedUpdates(false);
    World.OpenAll();
    SetName(Table, 2, u"Bob");
    EXPECT_EQ(RowsOf(Provider), (std::vector<std::string>{"1:Anna", "2:Bob", "3:Vera"}));
    ASSERT_TRUE(Table->Locate(u"ID", Variant(3), {}));
    Table->Delete();
    EXPECT_EQ(RowsOf(Provider), (std::vector<std::string>{"1:Anna", "2:Bob"}));
    EXPECT_FALSE(World.Logged());

    // A refused delete is undone: the row stays in the table as in the provider.
    Provider->BeforeDelete = [](TDataSet*) { DatabaseError(u"kept"); };
    ASSERT_TRUE(Table->Locate(u"ID", Variant(1), {}));
    EXPECT_EQ(MessageOf([&] { Table->Delete(); }), u"kept");
    EXPECT_EQ(RowsOf(Table), (std::vector<std::string>{"1:Anna", "2:Bob"}));
}

// Fault: cached updates switched off kept the logged changes, and the next immediate change handed
// them to the provider with its own (a change of a row the logged insert had given a new key failed
// with "Key is not found in ProviderDataSet"), or the next Cancel of a row took them all back. The
// switch now applies them first: the provider holds them and each later change goes alone.
TEST(DataDriverKxCachedSwitchTest, CachedUpdatesSwitchedOffApplyTheLoggedChangesFirst) {
    InitDataDriverKxUnit();
    struct TCase {
        const char* What;
        std::function<void(TMemTableKx*)> Then;
        std::vector<std::string> Rows;
    };
    const TCase Cases[] = {
        {"nothing", [](TMemTableKx*) {}, {"1:Anya", "2:Boris", "4:Dana"}},
        {"an edit of another row",
         [](TMemTableKx* Table) { SetName(Table, 2, u"Bob"); },
         {"1:Anya", "2:Bob", "4:Dana"}},
        {"an edit of the edited row",
         [](TMemTableKx* Table) { SetName(Table, 1, u"Ann"); },
         {"1:Ann", "2:Boris", "4:Dana"}},
        {"an edit of the appended row",
         [](TMemTableKx* Table) { SetName(Table, 4, u"Dina"); },
         {"1:Anya", "2:Boris", "4:Dina"}},
        {"a delete of the appended row",
         [](TMemTableKx* Table) {
             ASSERT_TRUE(Table->Locate(u"ID", Variant(4), {}));
             Table->Delete();
         },
         {"1:Anya", "2:Boris"}},
        {"an append cancelled",
         [](TMemTableKx* Table) {
             Table->Append();
             Table->Cancel();
         },
         {"1:Anya", "2:Boris", "4:Dana"}},
        {"an edit cancelled",
         [](TMemTableKx* Table) {
             ASSERT_TRUE(Table->Locate(u"ID", Variant(2), {}));
             Table->Edit();
             Table->Fields()[1]->SetAsString(u"Bob");
             Table->Cancel();
         },
         {"1:Anya", "2:Boris", "4:Dana"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TProviderWorld World;
        TMemTableKx* Table = World.Table;
        World.OpenAll();
        SetName(Table, 1, u"Anya");
        Table->Append();
        Table->Fields()[0]->SetAsInteger(4);
        Table->Fields()[1]->SetAsString(u"Dana");
        Table->Post();
        ASSERT_TRUE(Table->Locate(u"ID", Variant(3), {}));
        Table->Delete();
        EXPECT_EQ(MessageOf([&] { Table->SetCachedUpdates(false); }), u"(nothing raised)");
        EXPECT_FALSE(Table->CachedUpdates());
        EXPECT_EQ(MessageOf([&] { Case.Then(Table); }), u"(nothing raised)");
        EXPECT_EQ(SortedRowsOf(Table), Case.Rows);
        EXPECT_EQ(SortedRowsOf(World.Provider), Case.Rows);
        EXPECT_FALSE(World.Logged());
    }
}

// A change the provider refuses while cached updates are switched off stays logged, and the table
// keeps caching: the refusal, or that changes were left, is told and nothing is taken back or lost.
TEST(DataDriverKxCachedSwitchTest, ALoggedChangeTheProviderRefusesKeepsCachedUpdatesOn) {
    InitDataDriverKxUnit();
    struct TCase {
        TUpdateErrorActionKx Action;
        const char16_t* Said;
        std::vector<std::string> ProviderRows; // after the refused switch
    };
    const TCase Cases[] = {
        {ueaBreakRaiseKx, u"bad name", {"1:Anna", "2:Boris", "3:Vera"}},
        {ueaBreakAbortKx,
         u"Cached updates stay on: some logged changes could not be applied.",
         {"1:Anna", "2:Boris", "3:Vera"}},
        {ueaCountinueSkip,
         u"Cached updates stay on: some logged changes could not be applied.",
         {"1:Anna", "2:Bob", "3:Vera"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.Action));
        TProviderWorld World;
        TMemTableKx* Table = World.Table;
        World.Driver->OnUpdateError = [&](TDataDriverKx*, TMemTableDataKx*, TMemoryRecordKx*,
                                          TUpdateErrorActionKx& Action) { Action = Case.Action; };
        World.OpenAll();
        SetName(Table, 1, u"bad");
        SetName(Table, 2, u"Bob");
        EXPECT_EQ(MessageOf([&] { Table->SetCachedUpdates(false); }), Case.Said);
        EXPECT_TRUE(Table->CachedUpdates());
        EXPECT_TRUE(World.Logged());
        EXPECT_EQ(RowsOf(Table), (std::vector<std::string>{"1:bad", "2:Bob", "3:Vera"}));
        EXPECT_EQ(RowsOf(World.Provider), Case.ProviderRows);
        SetName(Table, 1, u"Anya");
        Table->SetCachedUpdates(false);
        EXPECT_FALSE(Table->CachedUpdates());
        EXPECT_FALSE(World.Logged());
        EXPECT_EQ(SortedRowsOf(World.Provider), (std::vector<std::string>{"1:Anya", "2:Bob", "3:Vera"}));
    }
}

// Fault: a table sharing the store of a driver's consumer (ExternalMemData) merged the shared change
// log itself when its cached updates were applied or switched off: the apply reported success while
// the provider kept the old rows, the consumer then found nothing to apply, and reopening it brought
// the old values back. The log now goes to the store table's driver, as each change does without
// cached updates, whichever table made the changes.
TEST(DataDriverKxSharedStoreTest, ATableSharingTheStoreAppliesItsCachedChangesThroughTheStoreTablesDriver) {
    InitDataDriverKxUnit();
    struct TCase {
        const char* What;
        bool ThroughShared; // the changes are made through the sharing table, else through the consumer
        bool SwitchOff;     // the sharing table switches cached updates off, else applies them
    };
    const TCase Cases[] = {
        {"made and applied through the sharing table", true, false},
        {"made through the consumer, applied through the sharing table", false, false},
        {"made through the sharing table, cached updates switched off there", true, true},
        {"made through the consumer, cached updates switched off through the sharing table", false, true},
    };
    const std::vector<std::string> Changed{"1:Anya", "3:Vera", "4:Dana"};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TProviderWorld World;
        World.OpenAll();
        TMemTableKx* Shared = New<TMemTableKx>(nullptr);
        Shared->SetExternalMemData(World.Table);
        Shared->Open();
        TMemTableKx* Editor = Case.ThroughShared ? Shared : World.Table;
        SetName(Editor, 1, u"Anya");
        Editor->Append();
        Editor->Fields()[0]->SetAsInteger(4);
        Editor->Fields()[1]->SetAsString(u"Dana");
        Editor->Post();
        ASSERT_TRUE(Editor->Locate(u"ID", Variant(2), {}));
        Editor->Delete();
        const String Said = MessageOf([&] {
            if (Case.SwitchOff) {
                Shared->SetCachedUpdates(false);
            } else {
                EXPECT_EQ(Shared->ApplyUpdates(-1), 3);
            }
        });
        EXPECT_EQ(Said, u"(nothing raised)");
        EXPECT_FALSE(World.Logged());
        EXPECT_EQ(SortedRowsOf(World.Provider), Changed);
        EXPECT_EQ(SortedRowsOf(Shared), Changed);
        EXPECT_EQ(SortedRowsOf(World.Table), Changed);
        World.Table->Close();
        World.Table->Open();
        World.Table->Last();
        EXPECT_EQ(SortedRowsOf(World.Table), Changed);
        Shared->Free();
    }
}

// Fault: after applying a change the driver takes the provider back to the row it stood on, in a
// clean-up that let nothing but a refusal pass; a failed assertion in the provider's scroll handler
// there ended the program. It reaches the caller of the apply as any error does.
// Fault: a handler run while a table sharing the store built its view put the store table's row in
// edit or insert, though no record may change while a view is built: the post was refused, and with
// cached updates off and changes still logged so was the cancel, which takes them back, so the table
// was left in edit or insert state. The edit or insert is refused before it starts, as its post
// would be: no handler of it runs and the table stays in browse state on its row.
TEST(DataDriverKxSharedStoreTest, AnEditAskedWhileASharingTableBuildsItsViewIsRefusedBeforeItStarts) {
    InitDataDriverKxUnit();
    const std::function<void(TDataSet*)> Starts[] = {
        [](TDataSet* DataSet) { DataSet->Edit(); },
        [](TDataSet* DataSet) { DataSet->Insert(); },
        [](TDataSet* DataSet) { DataSet->Append(); },
    };
    for (const auto& Start : Starts) {
        SCOPED_TRACE(&Start - Starts);
        TProviderWorld World;
        TMemTableKx* Table = World.Table;
        Table->SetCachedUpdates(false);
        World.OpenAll();
        ASSERT_TRUE(Table->Locate(u"ID", Variant(2), {}));
        int Started = 0;
        Table->BeforeEdit = [&](TDataSet*) { ++Started; };
        Table->BeforeInsert = [&](TDataSet*) { ++Started; };
        TMemTableKx* Sharing = MakeTable(u"S");
        Sharing->SetExternalMemData(Table);
        Sharing->Open();
        String Said;
        TDataSetState Left = dsInactive;
        Sharing->SetOnFilterRecord([&](TDataSet*, bool&) {
            if (!Said.empty()) {
                return;
            }
            Said = MessageOf([&] { Start(Table); });
            Left = Table->State();
            if (Left != dsBrowse) {
                Table->Cancel();
            }
        });
        Sharing->SetFiltered(true);
        EXPECT_EQ(Utf8(Said), "S: The records cannot be changed while the view is being built.");
        EXPECT_EQ(Left, dsBrowse);
        EXPECT_EQ(Started, 0);
        EXPECT_EQ(Table->Fields()[0]->AsInteger(), 2);
        Sharing->Free();
        // Once the view is built, the row is edited and posted.
        SetName(Table, 2, u"Bob");
        EXPECT_EQ(Started, 1);
        EXPECT_EQ(SortedRowsOf(World.Provider), (std::vector<std::string>{"1:Anna", "2:Bob", "3:Vera"}));
    }
}

TEST_F(DataDriverKxTableTest, AFailedAssertionWhileTheProviderGoesBackReachesTheCaller) {
    World.OpenAll();
    SetName(Table, 2, u"Bob");
    const int Remembered = Provider->FieldByName(u"ID")->AsInteger();
    ASSERT_NE(Remembered, 2);
    bool Armed = true;
    Provider->AfterScroll = [&](TDataSet* DataSet) {
        if (Armed && DataSet->FieldByName(u"ID")->AsInteger() == Remembered) {
            Armed = false;
            Assert(false, "provider scroll check");
        }
    };
    EXPECT_THROW(Table->ApplyUpdates(-1), EAssertionFailed);
    EXPECT_FALSE(Armed);
    Provider->AfterScroll = nullptr;
    EXPECT_EQ(SortedRowsOf(Provider), (std::vector<std::string>{"1:Anna", "2:Bob", "3:Vera"}));
}

TEST_F(DataDriverKxTableTest, RefreshReadsTheProviderAgain) {
    World.OpenAll();
    SetName(Provider, 2, u"Borya");
    Provider->Append();
    Provider->Fields()[0]->SetAsInteger(5);
    Provider->Fields()[1]->SetAsString(u"Dina");
    Provider->Post();
    Table->Refresh();
    EXPECT_EQ(RowsOf(Table), (std::vector<std::string>{"1:Anna", "2:Borya", "3:Vera", "5:Dina"}));
}

TEST_F(DataDriverKxTableTest, ClosingTellsTheDriverAndReopeningReadsTheRowsOnce) {
    World.OpenAll();
    Table->Close();
    EXPECT_FALSE(Provider->Active());
    World.OpenAll();
    EXPECT_EQ(Table->RecordCount(), 3);
}

TEST_F(DataDriverKxTableTest, ADriverServesOneTableAndNeverOneWithASharedStore) {
    TMemTableKx* Other = New<TMemTableKx>(nullptr);
    Other->SetDataDriver(Driver);
    EXPECT_EQ(Table->DataDriver(), nullptr);
    EXPECT_EQ(Driver->GetDataDriverConsumer(), Other);

    EXPECT_EQ(MessageOf([&] { Other->SetExternalMemData(Table); }),
              u"Assigning to ExternalMemData is not allowed if DataDriver is assigned");
    EXPECT_EQ(Other->ExternalMemData(), nullptr);
    Other->SetDataDriver(nullptr);
    EXPECT_EQ(Driver->GetDataDriverConsumer(), nullptr);
    Other->SetExternalMemData(Provider);
    EXPECT_EQ(MessageOf([&] { Other->SetDataDriver(Driver); }),
              u"Assigning to DataDriver is not allowed if ExternalMemData is assigned");
    EXPECT_EQ(Other->DataDriver(), nullptr);
    Other->Free();

    // A driver that goes away leaves no dangling reference behind.
    Table->SetDataDriver(Driver);
    World.OpenAll();
    Driver->Free();
    Driver = nullptr;
    EXPECT_EQ(Table->DataDriver(), nullptr);
    EXPECT_EQ(Table->RecordCount(), 3);
    Table->Close();
}

// A provider of 50 rows (ID 1..50, Name "N<ID>") and a consumer with persistent fields, among them
// Key, internal-calculated as ID * 100 + 7; the consumer reads one row when it opens.
enum class TRefusedOpKx { Append, Insert, Edit, Delete };
enum class TRefuserKx { AbortingFilterHandler, RaisingStoreListener };

struct RefusedChangeCase {
    const char* What;
    TRefusedOpKx Op;
    TRefuserKx By;
    bool Refused;
};

// Without cached updates a change went to the provider before the consumer's listeners heard of it;
// one of them refusing it made the consumer take it back, but the provider kept it: a refused
// append or insert stayed as a row there, a refused edit as its values, and Cancel did not undo
// either. Deleting the record afterwards then failed with "Key is not found in ProviderDataSet".
// The provider now ends as it was, and the consumer and the provider hold the same rows throughout.
TEST(DataDriverKxRefusalTest, AChangeTheConsumerRefusesLeavesTheProviderAsItWas) {
    InitDataDriverKxUnit();
    using enum TRefusedOpKx;
    using enum TRefuserKx;
    const RefusedChangeCase Cases[] = {
        {"append, filter handler", Append, AbortingFilterHandler, true},
        {"append, listener", Append, RaisingStoreListener, true},
        {"insert, filter handler", Insert, AbortingFilterHandler, true},
        {"insert, listener", Insert, RaisingStoreListener, true},
        {"edit of the key, filter handler", Edit, AbortingFilterHandler, true},
        {"edit of the key, listener", Edit, RaisingStoreListener, true},
        // The filter handler is never asked of a deletion: it goes through to both.
        {"delete, filter handler", Delete, AbortingFilterHandler, false},
        {"delete, listener", Delete, RaisingStoreListener, true},
    };
    const std::vector<std::string> Original{"1:Anna", "2:Boris", "3:Vera"};
    for (const RefusedChangeCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TProviderWorld World;
        World.Refuse = false;
        TMemTableKx* Table = World.Table;
        Table->SetCachedUpdates(false);
        World.OpenAll();
        auto* Listener = New<test::TArmedListenerKx>(nullptr);
        Listener->SetDataObject(Table->MemTableData());
        if (Case.By == AbortingFilterHandler) {
            Table->SetOnFilterRecord([](TDataSet* DataSet, bool&) {
                if (DataSet->FieldByName(u"Name")->AsString() == u"no") {
                    Abort();
                }
            });
            Table->SetFiltered(true);
        }
        if (Case.Op == Append) {
            Table->Append();
        } else {
            ASSERT_TRUE(Table->Locate(u"ID", Variant(2), {}));
            if (Case.Op == Insert) {
                Table->Insert();
            } else if (Case.Op == Edit) {
                Table->Edit();
            }
        }
        if (Case.Op != Delete) {
            Table->FieldByName(u"ID")->SetAsInteger(7);
            Table->FieldByName(u"Name")->SetAsString(u"no");
        }
        Listener->Armed = Case.By == RaisingStoreListener;
        const String Message = MessageOf([&] { Case.Op == Delete ? Table->Delete() : Table->Post(); });
        Listener->Armed = false;
        if (!Case.Refused) {
            EXPECT_EQ(Message, u"(nothing raised)");
            EXPECT_EQ(SortedRowsOf(World.Provider), (std::vector<std::string>{"1:Anna", "3:Vera"}));
            EXPECT_EQ(SortedRowsOf(Table), (std::vector<std::string>{"1:Anna", "3:Vera"}));
            Listener->Free();
            continue;
        }
        EXPECT_NE(Message, u"(nothing raised)");
        EXPECT_EQ(SortedRowsOf(World.Provider), Original);
        const TDataSetState Typing = Case.Op == Edit ? dsEdit : Case.Op == Delete ? dsBrowse : dsInsert;
        EXPECT_EQ(Table->State(), Typing);
        if (Typing != dsBrowse) {
            EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"no");
        }
        Table->Cancel();
        EXPECT_EQ(SortedRowsOf(World.Provider), Original);
        EXPECT_EQ(SortedRowsOf(Table), Original);
        EXPECT_FALSE(World.Logged());
        // Both still know the record, so deleting it in the consumer reaches the provider.
        ASSERT_TRUE(Table->Locate(u"ID", Variant(2), {}));
        EXPECT_EQ(MessageOf([&] { Table->Delete(); }), u"(nothing raised)");
        EXPECT_EQ(SortedRowsOf(World.Provider), (std::vector<std::string>{"1:Anna", "3:Vera"}));
        EXPECT_EQ(SortedRowsOf(Table), (std::vector<std::string>{"1:Anna", "3:Vera"}));
        Listener->Free();
    }
}

// A provider that refused a post with anything but a database error stayed in insert or edit with
// the refused values: its next post, made for the consumer's next change, stored them silently, and
// a retried post stored an appended row twice. Each refusal now leaves the provider as it was.
TEST(DataDriverKxRefusalTest, AProviderRefusingAPostByAnyExceptionKeepsNothingOfIt) {
    InitDataDriverKxUnit();
    const std::vector<std::string> Original{"1:Anna", "2:Boris", "3:Vera"};
    for (const TProviderRefusalKx Refusal : {TProviderRefusalKx::Abort, TProviderRefusalKx::PlainException}) {
        for (const TRefusedOpKx Op : {TRefusedOpKx::Append, TRefusedOpKx::Insert, TRefusedOpKx::Edit}) {
            for (const bool Retry : {true, false}) {
                SCOPED_TRACE(testing::Message() << "refusal " << static_cast<int>(Refusal) << ", op "
                                                << static_cast<int>(Op) << (Retry ? ", retried" : ", cancelled"));
                TProviderWorld World;
                World.Refusal = Refusal;
                TMemTableKx* Table = World.Table;
                Table->SetCachedUpdates(false);
                World.OpenAll();
                if (Op == TRefusedOpKx::Append) {
                    Table->Append();
                } else {
                    ASSERT_TRUE(Table->Locate(u"ID", Variant(2), {}));
                    Op == TRefusedOpKx::Insert ? Table->Insert() : Table->Edit();
                }
                if (Op != TRefusedOpKx::Edit) {
                    Table->FieldByName(u"ID")->SetAsInteger(7);
                }
                Table->FieldByName(u"Name")->SetAsString(u"bad");
                EXPECT_EQ(MessageOf([&] { Table->Post(); }),
                          Refusal == TProviderRefusalKx::Abort ? u"Operation aborted" : u"bad name");
                EXPECT_EQ(World.Provider->State(), dsBrowse);
                EXPECT_EQ(SortedRowsOf(World.Provider), Original);
                if (Retry) {
                    World.Refuse = false;
                    EXPECT_EQ(MessageOf([&] { Table->Post(); }), u"(nothing raised)");
                    const std::vector<std::string> Taken =
                        Op == TRefusedOpKx::Edit ? std::vector<std::string>{"1:Anna", "2:bad", "3:Vera"}
                                                 : std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera", "7:bad"};
                    EXPECT_EQ(SortedRowsOf(World.Provider), Taken);
                    EXPECT_EQ(SortedRowsOf(Table), Taken);
                    continue;
                }
                Table->Cancel();
                EXPECT_EQ(SortedRowsOf(World.Provider), Original);
                SetName(Table, 3, u"Vika");
                const std::vector<std::string> Changed{"1:Anna", "2:Boris", "3:Vika"};
                EXPECT_EQ(SortedRowsOf(World.Provider), Changed);
                EXPECT_EQ(SortedRowsOf(Table), Changed);
            }
        }
    }
}

// Under cached updates an apply the provider refuses can be run again: the row reaches it once.
TEST(DataDriverKxRefusalTest, AnApplyTheProviderRefusesByAnyExceptionCanBeRunAgain) {
    InitDataDriverKxUnit();
    for (const TProviderRefusalKx Refusal : {TProviderRefusalKx::Abort, TProviderRefusalKx::PlainException}) {
        SCOPED_TRACE(static_cast<int>(Refusal));
        TProviderWorld World;
        World.Refusal = Refusal;
        TMemTableKx* Table = World.Table;
        World.OpenAll();
        Table->Append();
        Table->FieldByName(u"ID")->SetAsInteger(7);
        Table->FieldByName(u"Name")->SetAsString(u"bad");
        Table->Post();
        EXPECT_NE(MessageOf([&] { Table->ApplyUpdates(-1); }), u"(nothing raised)");
        EXPECT_EQ(World.Provider->State(), dsBrowse);
        EXPECT_EQ(SortedRowsOf(World.Provider), (std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera"}));
        EXPECT_TRUE(World.Logged());
        World.Refuse = false;
        EXPECT_EQ(Table->ApplyUpdates(-1), 1);
        EXPECT_EQ(SortedRowsOf(World.Provider), (std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera", "7:bad"}));
        EXPECT_FALSE(World.Logged());
    }
}

// What the program does once the provider refused to take back a change the consumer refused.
enum class TAfterOwedUndoKx {
    Retry,       // posts the same change again
    Cancel,      // cancels it and makes another change
    RetryCached, // switches cached updates on, posts the same change again and applies the log
    ApplyCached, // cancels it, switches cached updates on, makes another change and applies the log
};

// When the provider refused to take back a change the consumer refused, its failure was swallowed:
// the user heard only the refusal, the provider kept the row or the values, and a retried post
// stored a second copy. The error now tells both, and the provider is owed the undo: a retry hands
// it the change no second time, and another change waits until the provider takes the undo, in an
// apply of cached updates as much as at once.
TEST(DataDriverKxRefusalTest, AnUndoTheProviderRefusesIsReportedAndNothingIsStoredTwice) {
    InitDataDriverKxUnit();
    const std::vector<std::string> Original{"1:Anna", "2:Boris", "3:Vera"};
    for (const TRefusedOpKx Op : {TRefusedOpKx::Append, TRefusedOpKx::Edit}) {
        for (const TAfterOwedUndoKx After : {TAfterOwedUndoKx::Retry, TAfterOwedUndoKx::Cancel,
                                             TAfterOwedUndoKx::RetryCached, TAfterOwedUndoKx::ApplyCached}) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(Op) << ", then " << static_cast<int>(After));
            TProviderWorld World;
            TMemTableKx* Table = World.Table;
            Table->SetCachedUpdates(false);
            World.OpenAll();
            auto* Listener = New<test::TArmedListenerKx>(nullptr);
            Listener->SetDataObject(Table->MemTableData());
            // The provider keeps what it was given: it refuses to delete a row or to name one Boris.
            bool Keeping = true;
            World.Provider->BeforeDelete = [&](TDataSet*) {
                if (Keeping) {
                    DatabaseError(u"kept");
                }
            };
            World.Provider->BeforePost = [&](TDataSet* DataSet) {
                if (Keeping && DataSet->FieldByName(u"Name")->AsString() == u"Boris") {
                    DatabaseError(u"kept");
                }
            };
            if (Op == TRefusedOpKx::Append) {
                Table->Append();
                Table->FieldByName(u"ID")->SetAsInteger(7);
            } else {
                ASSERT_TRUE(Table->Locate(u"ID", Variant(2), {}));
                Table->Edit();
            }
            Table->FieldByName(u"Name")->SetAsString(u"no");
            const std::vector<std::string> Held = Op == TRefusedOpKx::Append
                                                      ? std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera", "7:no"}
                                                      : std::vector<std::string>{"1:Anna", "2:no", "3:Vera"};
            Listener->Armed = true;
            for (int Try = 0; Try < 2; ++Try) {
                EXPECT_EQ(Utf8(MessageOf([&] { Table->Post(); })),
                          "listener refuses\nThe change could not be taken back: kept");
                EXPECT_EQ(Table->State(), Op == TRefusedOpKx::Append ? dsInsert : dsEdit);
                EXPECT_EQ(SortedRowsOf(World.Provider), Held);
            }
            Listener->Armed = false;
            if (After == TAfterOwedUndoKx::Retry || After == TAfterOwedUndoKx::RetryCached) {
                Table->SetCachedUpdates(After == TAfterOwedUndoKx::RetryCached);
                EXPECT_EQ(MessageOf([&] { Table->Post(); }), u"(nothing raised)");
                if (After == TAfterOwedUndoKx::RetryCached) {
                    EXPECT_EQ(MessageOf([&] { Table->ApplyUpdates(-1); }), u"(nothing raised)");
                    EXPECT_FALSE(World.Logged());
                }
                EXPECT_EQ(SortedRowsOf(World.Provider), Held);
                EXPECT_EQ(SortedRowsOf(Table), Held);
                Listener->Free();
                continue;
            }
            Table->Cancel();
            const std::vector<std::string> Changed{"1:Anna", "2:Boris", "3:Vika"};
            if (After == TAfterOwedUndoKx::ApplyCached) {
                Table->SetCachedUpdates(true);
                SetName(Table, 3, u"Vika");
                EXPECT_EQ(Utf8(MessageOf([&] { Table->ApplyUpdates(-1); })),
                          "An earlier change could not be taken back: kept");
                EXPECT_EQ(SortedRowsOf(World.Provider), Held);
                EXPECT_TRUE(World.Logged());
                Keeping = false;
                EXPECT_EQ(MessageOf([&] { Table->ApplyUpdates(-1); }), u"(nothing raised)");
                EXPECT_EQ(SortedRowsOf(World.Provider), Changed);
                EXPECT_EQ(SortedRowsOf(Table), Changed);
                EXPECT_FALSE(World.Logged());
                Listener->Free();
                continue;
            }
            EXPECT_EQ(Utf8(MessageOf([&] { SetName(Table, 3, u"Vika"); })),
                      "An earlier change could not be taken back: kept");
            Table->Cancel();
            EXPECT_EQ(SortedRowsOf(World.Provider), Held);
            EXPECT_EQ(SortedRowsOf(Table), Original);
            Keeping = false;
            SetName(Table, 3, u"Vika");
            EXPECT_EQ(SortedRowsOf(World.Provider), Changed);
            EXPECT_EQ(SortedRowsOf(Table), Changed);
            Listener->Free();
        }
    }
}

class DriverFedSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitDataDriverKxUnit(); }

    void SetUp() override {
        Provider = MakeTable(u"Provider");
        AddInteger(Provider, u"ID");
        AddString(Provider, u"Name", 10, false);
        Provider->Open();
        for (int Id = 1; Id <= 50; ++Id) {
            Provider->Append();
            Provider->Fields()[0]->SetAsInteger(Id);
            Provider->Fields()[1]->SetAsString(u"N" + IntToStr(Id));
            Provider->Post();
        }
        Driver = New<TDataDriverKx>(nullptr);
        Driver->SetProviderDataSet(Provider);
        Table = New<TMemTableKx>(nullptr);
        AddField(TIntegerField::StaticClass(), u"ID", fkData);
        AddField(TStringField::StaticClass(), u"Name", fkData)->SetSize(10);
        AddField(TIntegerField::StaticClass(), u"Key", fkInternalCalc);
        Table->OnCalcFields = [](TDataSet* DataSet) {
            DataSet->FieldByName(u"Key")->SetAsInteger(DataSet->FieldByName(u"ID")->AsInteger() * 100 + 7);
        };
        Table->SetDataDriver(Driver);
        Table->Open();
    }
    void TearDown() override {
        Table->Free();
        Driver->Free();
        Provider->Free();
    }
    TField* AddField(const TClassRef& Class, const String& Name, TFieldKind Kind) {
        TField* Field = CreateFieldOfClass(Class, Table);
        Field->SetFieldName(Name);
        Field->SetFieldKind(Kind);
        Field->SetDataSet(Table);
        return Field;
    }

    TMemTableKx* Provider = nullptr;
    TDataDriverKx* Driver = nullptr;
    TMemTableKx* Table = nullptr;
};

TEST_F(DriverFedSearchTest, LocateAndLookupReadOnUntilTheDriverDeliversTheRow) {
    ASSERT_EQ(Table->RecordCount(), 1) << "one row read on open";

    EXPECT_EQ(Table->Lookup(u"ID", Variant(40), u"Name").AsString(), u"N40");
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 1) << "Lookup does not move the cursor";
    EXPECT_EQ(Table->RecordCount(), 40) << "no further than the row searched for";

    ASSERT_TRUE(Table->Locate(u"ID", Variant(45), {}));
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"N45");
    EXPECT_EQ(Table->RecNo(), 45);
    ASSERT_TRUE(Table->Locate(u"Name", Variant(u"n46"), {loCaseInsensitive})) << "options read on as well";
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 46);

    // The key exists only as the store computes it for each record read.
    ASSERT_TRUE(Table->Locate(u"Key", Variant(4807), {}));
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 48);

    EXPECT_FALSE(Table->Locate(u"ID", Variant(99), {}));
    EXPECT_TRUE(Driver->ProviderEOF());
    EXPECT_EQ(Table->RecordCount(), 50);
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 48) << "a failed search leaves the cursor";
}

// Fault: a table sharing the store of a table whose driver reads on demand showed only the records
// read so far: its walk ended after the first row, its Last and its searches stopped there, and a
// filter that hid the first row showed none, all without a word, so an export through it left the
// rest out. It reads on through the store table's driver, as the store table does.
TEST_F(DriverFedSearchTest, ATableSharingTheStoreReadsOnThroughTheStoreTablesDriver) {
    struct TCase {
        const char* What;
        std::function<void(TMemTableKx*)> Read;
        int At;     // the ID the sharing table stands on after reading
        int Shared; // the rows it shows then
    };
    const TCase Cases[] = {
        {"a walk from First", [](TMemTableKx* T) { T->Last(); }, 50, 50},
        {"Locate", [](TMemTableKx* T) { ASSERT_TRUE(T->Locate(u"ID", Variant(40), {})); }, 40, 40},
        {"Lookup", [](TMemTableKx* T) { EXPECT_EQ(T->Lookup(u"ID", Variant(30), u"Name").AsString(), u"N30"); }, 1, 30},
        {"a filter hiding the first rows",
         [](TMemTableKx* T) {
             T->SetFilter(u"ID > 45");
             T->SetFiltered(true);
         },
         46, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Read again from its first row.
        Table->Close();
        Table->Open();
        ASSERT_EQ(Table->RecordCount(), 1);
        TMemTableKx* Sharing = MakeTable(u"S");
        Sharing->SetExternalMemData(Table);
        Sharing->Open();
        Case.Read(Sharing);
        EXPECT_EQ(Sharing->FieldByName(u"ID")->AsInteger(), Case.At);
        EXPECT_EQ(Sharing->RecordCount(), Case.Shared);
        std::vector<int> Walked;
        for (Sharing->First(); !Sharing->Eof() && Walked.size() <= 50; Sharing->Next()) {
            Walked.push_back(Sharing->FieldByName(u"ID")->AsInteger());
        }
        std::vector<int> Expected;
        for (int Id = Case.Shared == 1 ? 46 : 1; Id <= 50; ++Id) {
            Expected.push_back(Id);
        }
        EXPECT_EQ(Walked, Expected);
        EXPECT_EQ(Sharing->RecordCount(), static_cast<int>(Expected.size()));
        EXPECT_TRUE(Driver->ProviderEOF());
        // The store table shows what was read through the other, once.
        Walked.clear();
        for (Table->First(); !Table->Eof() && Walked.size() <= 50; Table->Next()) {
            Walked.push_back(Table->FieldByName(u"ID")->AsInteger());
        }
        EXPECT_EQ(Walked.size(), 50u);
        EXPECT_TRUE(std::is_sorted(Walked.begin(), Walked.end()));
        EXPECT_EQ(Table->RecordCount(), 50);
        Sharing->Free();
    }
}

// Fault: a record the driver read and a listener of the store refused was taken back by the records
// list and then left to nobody: every refused read leaked its record (the sanitizer pass reports it).
TEST_F(DriverFedSearchTest, ARecordReadThatAListenerRefusesIsFreed) {
    auto* Listener = New<test::TArmedListenerKx>(nullptr);
    Listener->SetDataObject(Table->MemTableData());
    Listener->Armed = true;
    EXPECT_EQ(MessageOf([&] { Table->Next(); }), u"listener refuses");
    Listener->Armed = false;
    EXPECT_EQ(Table->RecordCount(), 1);
    Listener->Free();
}

TEST_F(DriverFedSearchTest, AStructureChangeReopensWithTheDriverAttachedAndTheRowsKept) {
    ASSERT_TRUE(Table->Locate(u"ID", Variant(3), {}));
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Note");
    EXPECT_TRUE(Table->Active());
    EXPECT_EQ(Table->DataDriver(), Driver);
    EXPECT_EQ(Table->RecordCount(), 3) << "the rows read so far stay";
    ASSERT_TRUE(Table->Locate(u"ID", Variant(5), {})) << "the driver reads on where it stopped";
    EXPECT_EQ(Table->FieldByName(u"Key")->AsInteger(), 507);
}

// A provider of 20 rows (ID i, A i mod 10), a table S its driver fills on demand, with cached
// updates, and a table X sharing S's store.
class DriverReadingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitDataDriverKxUnit(); }

    void SetUp() override {
        Provider = MakeTable(u"P");
        AddInteger(Provider, u"ID");
        AddInteger(Provider, u"A");
        Provider->Open();
        for (int Id = 1; Id <= 20; ++Id) {
            Provider->Append();
            Provider->Fields()[0]->SetAsInteger(Id);
            Provider->Fields()[1]->SetAsInteger(Id % 10);
            Provider->Post();
        }
        Driver = New<TDataDriverKx>(nullptr);
        Driver->SetProviderDataSet(Provider);
        Driver->SetKeyFields(u"ID");
        Table = New<TMemTableKx>(nullptr);
        Table->SetName(u"S");
        Table->SetDataDriver(Driver);
        Table->SetCachedUpdates(true);
        Table->Open();
        Sharing = MakeTable(u"X");
        Sharing->SetExternalMemData(Table);
        Sharing->Open();
    }
    void TearDown() override {
        Sharing->Free();
        if (Table) {
            Table->Free();
        }
        Driver->Free();
        Provider->Free();
    }

    // "ID/A" of every row of the table, first to last; the walk must visit as many rows as it counts.
    static std::vector<std::string> Walk(TDataSet* DataSet) {
        std::vector<std::string> Result;
        for (DataSet->First(); !DataSet->Eof() && Result.size() <= 30; DataSet->Next()) {
            Result.push_back(Utf8(DataSet->Fields()[0]->AsString() + u"/" + DataSet->Fields()[1]->AsString()));
        }
        EXPECT_EQ(static_cast<int>(Result.size()), DataSet->RecordCount()) << Utf8(DataSet->Name());
        return Result;
    }

    // A change asked of S (the store table) or X (the table sharing its store) while the driver reads
    // a record, and how it is refused.
    struct TGuardedChange {
        const char* What;
        std::function<void(TMemTableKx* S, TMemTableKx* X)> Change;
        const char16_t* Said;
    };
    static std::vector<TGuardedChange> GuardedChanges() {
        return {
            {"Refresh", [](TMemTableKx* S, TMemTableKx* X) { S->Refresh(); },
             u"S: The records cannot be changed while the data driver reads a record."},
            {"EmptyTable", [](TMemTableKx* S, TMemTableKx* X) { S->EmptyTable(); },
             u"S: The records cannot be changed while the data driver reads a record."},
            {"EmptyTable of the sharing table", [](TMemTableKx* S, TMemTableKx* X) { X->EmptyTable(); },
             u"X: The records cannot be changed while the data driver reads a record."},
            {"Close", [](TMemTableKx* S, TMemTableKx* X) { S->Close(); },
             u"S: Active cannot be changed while the data driver reads a record."},
            {"freeing the table", [](TMemTableKx* S, TMemTableKx* X) { S->Free(); },
             u"S: The table cannot be changed while the data driver reads a record."},
            {"CancelUpdates", [](TMemTableKx* S, TMemTableKx* X) { S->CancelUpdates(); },
             u"S: The change log cannot be changed while the data driver reads a record."},
            {"ApplyUpdates", [](TMemTableKx* S, TMemTableKx* X) { S->ApplyUpdates(-1); },
             u"S: The change log cannot be changed while the data driver reads a record."},
            {"SortByOrderText", [](TMemTableKx* S, TMemTableKx* X) { S->SortByOrderText(u"A DESC"); },
             u"S: The records' order cannot be changed while the data driver reads a record."},
            {"a record moved", [](TMemTableKx* S, TMemTableKx* X) { S->MoveRecord(0, 2, 0, false); },
             u"S: The records' order cannot be changed while the data driver reads a record."},
            {"a field added to the structure",
             [](TMemTableKx* S, TMemTableKx* X) {
                 S->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
             },
             u"S: The structure cannot be changed while the data driver reads a record."},
            {"reading on", [](TMemTableKx* S, TMemTableKx* X) { S->Last(); },
             u"S: The records cannot be changed while the data driver reads a record."},
            {"reading on through the sharing table", [](TMemTableKx* S, TMemTableKx* X) { X->Last(); },
             u"S: The records cannot be changed while the data driver reads a record."},
        };
    }

    TMemTableKx* Provider = nullptr;
    TDataDriverKx* Driver = nullptr;
    TMemTableKx* Table = nullptr;
    TMemTableKx* Sharing = nullptr;
};

// Fault: a handler of the driver's field assignment that refreshed or emptied the store (or closed,
// freed, reordered or restructured the table) while the driver was half way through a record went
// through: the refresh opened the reader anew under the record, which took its first field from one
// row and the rest from another, so one ID was lost and another stored twice; an empty left the
// record's later fields from another row. Asked while the driver reads a record, each change is
// refused with an error naming it and changes nothing; every row is then the provider's own.
TEST_F(DriverReadingTest, AChangeAskedWhileTheDriverReadsARecordIsRefusedAndEveryRowStaysTheProvidersOwn) {
    for (const TGuardedChange& Case : GuardedChanges()) {
        SCOPED_TRACE(Case.What);
        TearDown();
        SetUp();
        // A change pending in the log, which a cancel or an apply would take.
        Table->Edit();
        Table->Fields()[1]->SetAsInteger(100);
        Table->Post();
        int Read = 0;
        String Said = u"(not asked)";
        Driver->OnAssignFieldValue = [&](TDataDriverKx* D, TMemTableDataKx* Store, TMemoryRecordKx* Rec, int Index,
                                         TDataValueVersionKx Version, TDataSet* Reader) {
            D->DefaultAssignFieldValue(Store, Rec, Index, Version, Reader);
            if (Index == 0 && ++Read == 5) {
                Said = MessageOf([&] { Case.Change(Table, Sharing); });
            }
        };
        Table->Last();
        Driver->OnAssignFieldValue = nullptr;
        EXPECT_EQ(Utf8(Said), Utf8(Case.Said));
        ASSERT_TRUE(Table->Active());
        std::vector<std::string> Expected{"1/100"};
        for (int Id = 2; Id <= 20; ++Id) {
            Expected.push_back(std::to_string(Id) + "/" + std::to_string(Id % 10));
        }
        EXPECT_EQ(Walk(Table), Expected);
        EXPECT_EQ(Walk(Sharing), Expected);
        EXPECT_EQ(Table->MemTableData()->RecordsList()->Count(), 20);
        EXPECT_EQ(Table->MemTableData()->DataStruct()->Count(), 2);
        EXPECT_TRUE(Table->MemTableData()->RecordsList()->HasCachedChanges());
    }
}

// Faults: a driver's read that raised after the default read had moved the reader on (a handler's
// own error, or a change it asked for being refused) freed the record with the error, and the
// provider's row was never read again: the store held 19 rows of 20. A single-record refresh
// guarded nothing: emptying the store from its handlers left the refresh writing into the freed
// record, and freeing the driver or taking its provider away ended the program. An edit asked while
// the driver read became an insert whose post was refused, and the table stayed in insert state, so
// its next move posted a row nobody asked for. In each handler of a read and of a refresh, each of
// these is refused by name (or its own error passes), nothing is pending after it, and reading on
// brings every provider row once.
TEST_F(DriverReadingTest, AHandlerOfAReadOrARefreshThatRaisesLosesNoRowAndLeavesNothingPending) {
    // Where the handler runs: T is the call that makes the driver run it, on a store read in part.
    struct TPlace {
        const char* What;
        bool Refreshes; // a single-record refresh, else a read of the records the sharing table wants
        bool Event;     // the driver's event after its default work, else its field handler
    };
    const TPlace Places[] = {
        {"OnReadRecord after the default read", false, true},
        {"the field handler during a read", false, false},
        {"OnRefreshRecord after the default refresh", true, true},
        {"the field handler during a refresh", true, false},
    };
    const char16_t* const DriverRefusal = u"D: The data driver cannot be changed while the data driver reads a record.";
    std::vector<TGuardedChange> Changes = GuardedChanges();
    Changes.push_back({"a handler's own error", [](TMemTableKx*, TMemTableKx*) { throw Exception(u"handler fails"); },
                       u"handler fails"});
    Changes.push_back({"freeing the driver", [this](TMemTableKx*, TMemTableKx*) { Driver->Free(); }, DriverRefusal});
    Changes.push_back({"unsetting its provider",
                       [this](TMemTableKx*, TMemTableKx*) { Driver->SetProviderDataSet(nullptr); },
                       u"D: ProviderDataSet cannot be changed while the data driver reads a record."});
    Changes.push_back({"the store table's DataDriver unset",
                       [](TMemTableKx* S, TMemTableKx*) { S->SetDataDriver(nullptr); },
                       u"S: DataDriver cannot be changed while the data driver reads a record."});
    for (const char* Through : {"S", "X"}) {
        const bool ByStore = Through[0] == 'S';
        Changes.push_back({ByStore ? "Edit and Post of the store table" : "Edit and Post of the sharing table",
                           [ByStore](TMemTableKx* S, TMemTableKx* X) {
                               TMemTableKx* T = ByStore ? S : X;
                               T->Edit();
                               T->Fields()[1]->SetAsInteger(10);
                               T->Post();
                           },
                           ByStore ? u"S: The records cannot be changed while the data driver reads a record."
                                   : u"X: The records cannot be changed while the data driver reads a record."});
    }
    for (const TPlace& Place : Places) {
        for (const TGuardedChange& Case : Changes) {
            SCOPED_TRACE(std::string(Place.What) + ": " + Case.What);
            TearDown();
            SetUp();
            Driver->SetName(u"D");
            // A change pending in the log, which a cancel or an apply would take.
            Table->Edit();
            Table->Fields()[1]->SetAsInteger(100);
            Table->Post();
            ASSERT_TRUE(Sharing->Locate(u"ID", Variant(3), {}));
            TMemoryRecordKx* Refreshed = Table->MemTableData()->RecordsList()->GetRec(2);
            int Calls = 0;
            // Not caught: the handler's read or refresh raises what the change raised.
            const auto Ask = [&] { Case.Change(Table, Sharing); };
            String Said;
            if (Place.Refreshes) {
                if (Place.Event) {
                    Driver->OnRefreshRecord = [&](TDataDriverKx* D, TMemTableDataKx*, TMemoryRecordKx* Rec) {
                        D->DefaultRefreshRecord(Rec);
                        Ask();
                    };
                } else {
                    Driver->OnAssignFieldValue = [&](TDataDriverKx* D, TMemTableDataKx* Store, TMemoryRecordKx* Rec,
                                                     int Index, TDataValueVersionKx Version, TDataSet* Reader) {
                        D->DefaultAssignFieldValue(Store, Rec, Index, Version, Reader);
                        if (Index == 0 && Version == dvvRefreshValue) {
                            Ask();
                        }
                    };
                }
                Said = MessageOf([&] { Driver->RefreshRecord(Refreshed); });
            } else {
                if (Place.Event) {
                    Driver->OnReadRecord = [&](TDataDriverKx* D, TMemTableDataKx* Store, TMemoryRecordKx* Rec,
                                               bool& Eof) {
                        D->DefaultReadRecord(Store, Rec, Eof);
                        if (!Eof && ++Calls == 5) {
                            Ask();
                        }
                    };
                } else {
                    Driver->OnAssignFieldValue = [&](TDataDriverKx* D, TMemTableDataKx* Store, TMemoryRecordKx* Rec,
                                                     int Index, TDataValueVersionKx Version, TDataSet* Reader) {
                        D->DefaultAssignFieldValue(Store, Rec, Index, Version, Reader);
                        if (Index == 0 && ++Calls == 5) {
                            Ask();
                        }
                    };
                }
                Said = MessageOf([&] { Sharing->Last(); });
            }
            Driver->OnReadRecord = nullptr;
            Driver->OnRefreshRecord = nullptr;
            Driver->OnAssignFieldValue = nullptr;
            EXPECT_EQ(Utf8(Said), Utf8(Case.Said));
            ASSERT_TRUE(Table->Active());
            EXPECT_EQ(Table->State(), dsBrowse);
            EXPECT_EQ(Sharing->State(), dsBrowse);
            EXPECT_EQ(Driver->ProviderDataSet(), Provider);
            EXPECT_EQ(Table->DataDriver(), Driver);
            std::vector<std::string> Expected{"1/100"};
            for (int Id = 2; Id <= 20; ++Id) {
                Expected.push_back(std::to_string(Id) + "/" + std::to_string(Id % 10));
            }
            EXPECT_EQ(Walk(Sharing), Expected);
            EXPECT_EQ(Walk(Table), Expected);
            EXPECT_EQ(Walk(Provider).size(), 20u) << "nothing reached the provider";
            EXPECT_EQ(Table->MemTableData()->RecordsList()->Count(), 20);
            EXPECT_EQ(Table->MemTableData()->DataStruct()->Count(), 2);
            EXPECT_EQ(Table->MemTableData()->RecordsList()->DeltaList().size(), 1u) << "the one change logged";
        }
    }
}

// Fault: a change the store handed to the provider while the driver had read the provider's last
// row but not yet seen its end (a search that stopped on that row) put the provider back on that
// row with its end forgotten: reading on read the last row again (or, after a delete of the last
// row, the row before it; after an insert, the new row), and the store held it twice. The provider
// goes back past its last row, and reading on brings nothing more.
TEST_F(DriverReadingTest, AChangeHandedToTheProviderAfterItsLastRowWasReadReadsNoRowTwice) {
    struct TCase {
        const char* What;
        std::function<void(TMemTableKx* S)> Change; // on the last row, S standing on it
        std::vector<std::string> Rows;              // S's rows from the 19th on once read on
    };
    const TCase Cases[] = {
        {"an edit",
         [](TMemTableKx* S) {
             S->Edit();
             S->Fields()[1]->SetAsInteger(100);
             S->Post();
         },
         {"19/9", "20/100"}},
        {"a delete", [](TMemTableKx* S) { S->Delete(); }, {"19/9"}},
        {"an insert",
         [](TMemTableKx* S) {
             S->Insert();
             S->Fields()[0]->SetAsInteger(21);
             S->Fields()[1]->SetAsInteger(1);
             S->Post();
         },
         {"19/9", "21/1", "20/0"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TearDown();
        SetUp();
        Table->SetCachedUpdates(false);
        ASSERT_TRUE(Table->Locate(u"ID", Variant(20), {}));
        ASSERT_FALSE(Driver->ProviderEOF()) << "the reader's end not seen yet";
        Case.Change(Table);
        Table->Last();
        EXPECT_TRUE(Driver->ProviderEOF());
        std::vector<std::string> Rows = Walk(Table);
        ASSERT_GE(Rows.size(), 18u);
        EXPECT_EQ(std::vector<std::string>(Rows.begin() + 18, Rows.end()), Case.Rows);
        EXPECT_EQ(Walk(Sharing), Rows);
        EXPECT_EQ(Walk(Provider).size(), Rows.size()) << "the provider holds the store's rows";
    }
}

// Fault: EmptyTable on a store the driver had read in part emptied the records read so far only; the
// driver then read on, and the "emptied" table showed the provider's other rows. The empty ends the
// driver's reading: the table stays empty (a row may be appended at once), and a refresh reads the
// provider again from its first row.
TEST_F(DriverReadingTest, EmptyTableOnAStoreReadInPartLeavesTheTableEmpty) {
    struct TCase {
        const char* What;
        bool BySharing; // the sharing table empties the store, else the store table
    };
    const TCase Cases[] = {{"the store table", false}, {"the sharing table", true}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TearDown();
        SetUp();
        ASSERT_EQ(Table->RecordCount(), 1) << "read in part";
        (Case.BySharing ? Sharing : Table)->EmptyTable();
        Table->Last();
        Sharing->Last();
        EXPECT_EQ(Walk(Table), std::vector<std::string>{});
        EXPECT_EQ(Walk(Sharing), std::vector<std::string>{});
        EXPECT_EQ(Table->MemTableData()->RecordsList()->Count(), 0);
        Table->Append();
        Table->Fields()[0]->SetAsInteger(99);
        Table->Fields()[1]->SetAsInteger(9);
        Table->Post();
        EXPECT_EQ(Walk(Sharing), std::vector<std::string>{"99/9"});
        Table->CancelUpdates();
        Table->Refresh();
        Table->Last();
        EXPECT_EQ(Walk(Table).size(), 20u);
    }
}

// --- Through SQL ---

class SQLDataDriverKxTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitDataDriverKxUnit(); }

    void SetUp() override {
        Db.Exec(u"create table people (id integer primary key, name text not null, age integer)");
        Db.Exec(u"insert into people values (1, 'Anna', 30), (2, 'Boris', 40), (3, 'Vera', 50)");
        Driver = New<test::TSqliteDataDriverKx>(nullptr);
        Driver->SetConnection(&Db);
        Driver->SelectSQL()->SetText(u"select id, name, age from people order by id");
        TDynaSQLParamsKx* Params = Driver->DynaSQLParams();
        Params->SetUpdateTable(u"people");
        Params->SetKeyFields(u"id");
        Params->SetUpdateFields(u"name,age");
        Params->SetOptions({dsoDynamicSQLInsertKx, dsoDynamicSQLUpdateKx, dsoDynamicSQLDeleteKx});
        Table = New<TMemTableKx>(nullptr);
        Table->SetDataDriver(Driver);
        Table->SetCachedUpdates(true);
        Table->Open();
        Table->Last();
    }
    void TearDown() override {
        Table->Free();
        Driver->Free();
    }

    void AppendPerson(int Id, const String& Name, int Age) {
        Table->Append();
        Table->FieldByName(u"id")->SetAsInteger(Id);
        Table->FieldByName(u"name")->SetAsString(Name);
        Table->FieldByName(u"age")->SetAsInteger(Age);
        Table->Post();
    }
    std::vector<String> People() { return Db.Rows(u"select id, name, age from people order by id"); }

    test::TSqliteConnectionProvider Db;
    test::TSqliteDataDriverKx* Driver = nullptr;
    TMemTableKx* Table = nullptr;
};

TEST_F(SQLDataDriverKxTableTest, ATableEditedThroughTheDataSetIsWrittenBackWithGeneratedStatements) {
    EXPECT_EQ(RowsOf(Table), (std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera"}));
    EXPECT_EQ(Table->FieldByName(u"age")->DataType(), ftInteger);
    ASSERT_TRUE(Table->Locate(u"id", Variant(2), {}));
    Table->Edit();
    Table->FieldByName(u"age")->SetAsInteger(41);
    Table->Post();
    AppendPerson(10, u"Gleb", 20);
    ASSERT_TRUE(Table->Locate(u"id", Variant(1), {}));
    Table->Delete();
    EXPECT_EQ(People().size(), 3u);

    EXPECT_EQ(Table->ApplyUpdates(-1), 3);

    EXPECT_EQ(People(), (std::vector<String>{u"2|Boris|41", u"3|Vera|50", u"10|Gleb|20"}));
    EXPECT_FALSE(Table->MemTableData()->RecordsList()->HasCachedChanges());
    // Applied changes are not sent twice.
    const std::size_t Sent = Db.Log().size();
    EXPECT_EQ(Table->ApplyUpdates(-1), 0);
    EXPECT_EQ(Db.Log().size(), Sent);
}

TEST_F(SQLDataDriverKxTableTest, AFailingApplyKeepsTheChangeLogAndTheServerRows) {
    AppendPerson(2, u"Duplicate", 20);
    ASSERT_TRUE(Table->Locate(u"id", Variant(3), {}));
    Table->Edit();
    Table->FieldByName(u"name")->SetAsString(u"Vika");
    Table->Post();

    EXPECT_THROW(Table->ApplyUpdates(-1), EDatabaseError);
    EXPECT_EQ(People(), (std::vector<String>{u"1|Anna|30", u"2|Boris|40", u"3|Vera|50"}));
    EXPECT_TRUE(Table->MemTableData()->RecordsList()->HasCachedChanges());
    EXPECT_EQ(Table->RecordCount(), 4);

    ASSERT_TRUE(Table->Locate(u"name", Variant(u"Duplicate"), {}));
    Table->Edit();
    Table->FieldByName(u"id")->SetAsInteger(4);
    Table->Post();
    EXPECT_EQ(Table->ApplyUpdates(-1), 2);
    EXPECT_EQ(People(), (std::vector<String>{u"1|Anna|30", u"2|Boris|40", u"3|Vika|50", u"4|Duplicate|20"}));
}

TEST_F(SQLDataDriverKxTableTest, RefreshRunsTheSelectAgainAlsoWhenItWasReadOnlyInPart) {
    Table->Close();
    Table->Open();
    ASSERT_FALSE(Driver->ProviderEOF());
    Db.Exec(u"insert into people values (7, 'Zoya', 22)");
    Table->Refresh();
    Table->Last();
    EXPECT_EQ(RowsOf(Table), (std::vector<std::string>{"1:Anna", "2:Boris", "3:Vera", "7:Zoya"}));
}

// --- A detail table read by the driver for its master's key ---

// Owners 1, 2, 1 in a master table; phones of owners 1, 2 and 3 in SQLite, selected by owner.
class DriverMasterDetailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitDataDriverKxUnit(); }

    void SetUp() override {
        Db.Exec(u"create table phones (id integer primary key, owner integer, number text)");
        Db.Exec(u"insert into phones values (1, 1, '111'), (2, 2, '222'), (3, 1, '112'), (4, 2, '223'), (5, 3, '333')");
        Master = MakeTable(u"Owners");
        AddInteger(Master, u"owner");
        Master->Open();
        for (int Owner : {1, 2, 1}) {
            Master->Append();
            Master->Fields()[0]->SetAsInteger(Owner);
            Master->Post();
        }
        Master->First();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Master);
        Driver = New<test::TSqliteDataDriverKx>(nullptr);
        Driver->SetConnection(&Db);
        Driver->SelectSQL()->SetText(u"select id, owner, number from phones where owner = :owner order by id");
        // An access layer knows a command's parameters from its text.
        Driver->SelectCommand()->RebuildParams();
        Detail = New<TMemTableKx>(nullptr);
        Detail->SetDataDriver(Driver);
        Detail->SetMasterFields(u"owner");
        Detail->SetDetailFields(u"owner");
        Detail->SetMasterSource(Source);
    }
    void TearDown() override {
        Detail->Free();
        Driver->Free();
        Source->Free();
        Master->Free();
    }

    std::vector<std::string> Numbers() {
        std::vector<std::string> Result;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            Result.push_back(Utf8(Detail->FieldByName(u"number")->AsString()));
        }
        return Result;
    }
    int Selects() const {
        return static_cast<int>(std::count_if(Db.Log().begin(), Db.Log().end(),
                                              [](const String& Text) { return Text.starts_with(u"select"); }));
    }

    test::TSqliteConnectionProvider Db;
    TMemTableKx* Master = nullptr;
    TDataSource* Source = nullptr;
    test::TSqliteDataDriverKx* Driver = nullptr;
    TMemTableKx* Detail = nullptr;
};

struct DetailSideCase {
    const char* What;
    TMasterDetailSideKx Side;
    int Selects;     // selects run while the master walks owners 1, 2, 1
    int StoredCount; // records the detail's store holds at the end
};

TEST_F(DriverMasterDetailTest, TheDetailShowsTheMastersRowsReadOnEachKeyOrOncePerKey) {
    const DetailSideCase Cases[] = {
        {"provider side: read again for every key", mdsOnProviderKx, 3, 2},
        {"self after provider: each key read once, then filtered", mdsOnSelfAfterProviderKx, 2, 4},
    };
    for (const DetailSideCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Detail->Close();
        Master->First();
        Detail->SetMasterDetailSide(Case.Side);
        const int SelectsBefore = Selects();
        Detail->Open();
        EXPECT_EQ(Numbers(), (std::vector<std::string>{"111", "112"}));
        Master->Next();
        EXPECT_EQ(Numbers(), (std::vector<std::string>{"222", "223"}));
        Master->Next();
        EXPECT_EQ(Numbers(), (std::vector<std::string>{"111", "112"}));
        EXPECT_EQ(Selects() - SelectsBefore, Case.Selects);
        EXPECT_EQ(Detail->MemTableData()->RecordsList()->Count(), Case.StoredCount);
    }
}

} // namespace
} // namespace kx
