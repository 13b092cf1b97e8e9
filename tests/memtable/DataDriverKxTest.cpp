// DataDriverKxTest.cpp: the data driver base against a provider dataset: reading in portions,
// building the structure, applying the change log back with each update-error action, refreshing
// records, and master-detail parameters.
#include "memtable/DataDriverKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/ServerOperationsKx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "tests/platform/ArrayDataSet.h"

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kx {
namespace {

using test::MessageOf;
using test::Unix;

using test::TArrayDataSet;

// A provider that offers a parameter list, as a parameterised query would.
class TParamArrayDataSet : public TArrayDataSet, public IProviderParamsKx {
public:
    void Create(TComponent* AOwner) override {
        TArrayDataSet::Create(AOwner);
        // The list takes this dataset as its owner, so the base class part is created first;
        // Destroy undoes the two steps in reverse.
        FParams = New<TParams>(static_cast<TPersistent*>(this));
    }
    void Destroy() override {
        FreeAndNil(FParams);
        TArrayDataSet::Destroy();
    }
    // Hands out the live list, not a copy, so parameters a test adds through it are the ones the
    // driver fills in.
    TParams* PSGetParams() override { return FParams; }

private:
    TParams* FParams = nullptr;
};

// Being a template, it returns the caller's own dataset type, still closed. Column order matters:
// tests address ID as 0, Name as 1 and Notes as 2.
template <class T> T* NewPeople(T* DataSet) {
    DataSet->FieldDefs().Add(u"ID", ftInteger);
    DataSet->FieldDefs().Add(u"Name", ftWideString, 20);
    DataSet->FieldDefs().Add(u"Notes", ftMemo);
    for (int I = 0; I < DataSet->FieldDefs().Count(); ++I) {
        DataSet->FieldDefs().Items(I)->CreateField(DataSet);
    }
    DataSet->AddRow({Variant(1), Variant(u"Anna"), Variant(u"n1")});
    DataSet->AddRow({Variant(2), Variant(u"Boris"), Variant(u"n2")});
    DataSet->AddRow({Variant(3), Variant(u"Vera"), Variant(u"n3")});
    return DataSet;
}

class DataDriverKxTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first SetUp, which already creates a driver.
    static void SetUpTestSuite() { InitDataDriverKxUnit(); }

    void SetUp() override {
        Provider = NewPeople(New<TParamArrayDataSet>(nullptr));
        Driver = New<TDataDriverKx>(nullptr);
        Driver->SetProviderDataSet(Provider);
        Store = New<TMemTableDataKx>(nullptr);
        // Tests change records first and apply them later, so the changes have to stay pending in
        // the record list until ApplyUpdates.
        Store->RecordsList()->SetCachedUpdates(true);
    }
    // The driver goes first because it has been given the provider, which is freed last. The
    // objects have no owner, so nothing else here releases them.
    void TearDown() override {
        Driver->Free();
        Store->Free();
        Provider->Free();
    }

    // The structure is built from the opened reader and must exist before records are read. A
    // count of -1 reads to the end, so afterwards store record N matches provider row N.
    void OpenAndReadAll() {
        Driver->GetDataReader();
        Driver->BuildDataStruct(Store->DataStruct());
        Driver->ReadData(Store, -1);
    }
    TMemoryRecordKx* Rec(int Index) const { return Store->RecordsList()->GetRec(Index); }
    // Leaves one pending modification on the record: ApplyUpdates counts it as one change, and
    // UpdateStatus is usModified until it is settled.
    void SetName(int Index, const String& Name) const {
        Rec(Index)->Edit();
        Rec(Index)->SetDataValue(1, dvvValueKx, Variant(Name));
        Rec(Index)->Post();
    }
    // The provider's rows as "ID:Name" texts.
    std::vector<String> ProviderRows() const {
        // Reads the row storage directly, so checking the result neither moves the provider's
        // cursor nor depends on its state.
        std::vector<String> Result;
        for (const auto& Row : Provider->Rows()) {
            Result.push_back(Row.Values[0].AsString() + u":" + Row.Values[1].AsString());
        }
        return Result;
    }
    // Refuses to post any provider row named "bad" while Refuse is set.
    void RefuseBadNames() {
        // Refuse is read at each post, not when the handler is installed, so a test can lift the
        // refusal in the middle of ApplyUpdates. The handler belongs to the current Provider and
        // must be installed again after SetUp makes a new one.
        Provider->BeforePost = [this](TDataSet* DataSet) {
            if (Refuse && DataSet->FieldByName(u"Name")->AsString() == u"bad") {
                DatabaseError(u"bad name");
            }
        };
    }

    TParamArrayDataSet* Provider = nullptr;
    TDataDriverKx* Driver = nullptr;
    TMemTableDataKx* Store = nullptr;
    // SetUp does not restore this flag; a test that clears it relies on the fresh fixture object
    // each test gets.
    bool Refuse = true;
};

TEST_F(DataDriverKxTest, ReadsInPortionsUntilTheProviderEnds) {
    Driver->GetDataReader();
    Driver->BuildDataStruct(Store->DataStruct());
    ASSERT_EQ(Store->DataStruct()->Count(), 3);
    // Zero is a real count that reads nothing, unlike -1, which means all remaining rows.
    EXPECT_EQ(Driver->ReadData(Store, 0), 0);
    EXPECT_EQ(Driver->ReadData(Store, 2), 2);
    EXPECT_FALSE(Driver->ProviderEOF());
    // Two rows are asked for but only one of the three is left, so the result is the number
    // actually read, and the short portion marks the end.
    EXPECT_EQ(Driver->ReadData(Store, 2), 1);
    EXPECT_TRUE(Driver->ProviderEOF());
    EXPECT_EQ(Driver->ReadData(Store, -1), 0);
    ASSERT_EQ(Store->RecordsList()->Count(), 3);
    EXPECT_EQ(Rec(2)->GetDataValue(1, dvvValueKx).AsString(), u"Vera");
    // Rows loaded from the provider are the starting state, not changes to be applied back.
    EXPECT_FALSE(Store->RecordsList()->HasCachedChanges());
}

TEST_F(DataDriverKxTest, MatchesFieldsByNameWithoutCaseAndLeavesOthersUnassigned) {
    // The structure is made by hand here instead of by BuildDataStruct: "id" differs from the
    // provider's "ID" only in case, and "Extra" has no provider column at all.
    auto* Id = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"id");
    Id->SetNumericDataType(fdtIntegerKx);
    Store->DataStruct()->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Extra");
    Driver->GetDataReader();
    EXPECT_EQ(Driver->ReadData(Store, 1), 1);
    EXPECT_EQ(Rec(0)->GetDataValue(0, dvvValueKx).AsInteger(), 1);
    EXPECT_TRUE(Rec(0)->GetDataValue(1, dvvValueKx).IsNull() || Rec(0)->GetDataValue(1, dvvValueKx).IsEmpty());
}

TEST_F(DataDriverKxTest, AReaderProducedToBeFreedGoesAtTheEndAndANewOneIsMadeNextTime) {
    int Produced = 0;
    Driver->OnProduceDataReader = [&](TDataDriverKx*, TDataSet*& Reader, bool& FreeOnEof) {
        ++Produced;
        Reader = NewPeople(New<TArrayDataSet>(nullptr));
        Reader->Open();
        // This passes ownership of the reader to the driver, so the test must not free it.
        FreeOnEof = true;
    };
    Driver->GetDataReader();
    Driver->BuildDataStruct(Store->DataStruct());
    EXPECT_EQ(Driver->ReadData(Store, -1), 3);
    EXPECT_EQ(Driver->ReaderDataSet(), nullptr);
    ASSERT_NE(Driver->GetDataReader(), nullptr);
    // The first reader was dropped when its three rows ran out, so asking again calls the handler
    // a second time.
    EXPECT_EQ(Produced, 2);
}

TEST_F(DataDriverKxTest, AppliesEditsInsertsAndDeletesBackToTheProvider) {
    OpenAndReadAll();
    SetName(1, u"Bob");
    // This local hides the New template for the rest of the test, so no object can be created with
    // New<> below it.
    TMemoryRecordKx* New = Store->RecordsList()->NewRecord();
    New->SetDataValue(0, dvvValueKx, Variant(4));
    New->SetDataValue(1, dvvValueKx, Variant(u"Gleb"));
    New->Post();
    // Deleted last, because SetName above counts on index 1 still being Boris.
    Store->RecordsList()->DeleteRecord(0);
    Driver->SetKeyFields(u"ID");

    EXPECT_EQ(Driver->ApplyUpdates(Store), 3);

    // The provider inserts at its current row, so only the set of rows is fixed.
    std::vector<String> Rows = ProviderRows();
    std::sort(Rows.begin(), Rows.end());
    EXPECT_EQ(Rows, (std::vector<String>{u"2:Bob", u"3:Vera", u"4:Gleb"}));
    EXPECT_FALSE(Store->RecordsList()->HasCachedChanges());
    // Three records read, one added and one deleted leave three.
    EXPECT_EQ(Store->RecordsList()->Count(), 3);
}

TEST_F(DataDriverKxTest, WithoutKeyFieldsARowIsFoundByItsNonBlobFields) {
    OpenAndReadAll();
    // The memo now differs from the value the store read. If blobs took part in the search, row 2
    // would not be found. The search must also use the old name, since the provider still holds
    // "Boris" when "Bob" is applied.
    Provider->Rows()[1].Values[2] = Variant(u"memo changed elsewhere");
    SetName(1, u"Bob");
    EXPECT_EQ(Driver->ApplyUpdates(Store), 1);
    EXPECT_EQ(ProviderRows()[1], u"2:Bob");
}

struct DriverErrorActionCase {
    const char* Name;
    TUpdateErrorActionKx Action;
    int Applied;
    bool FailedChangeKept;
    bool SecondApplied;
};

TEST_F(DataDriverKxTest, EachUpdateErrorActionDecidesWhatHappensToTheFailedChange) {
    // Abort stops at the failed record, so nothing is applied and the second change is never
    // tried. Continue and skip both go on and count 1 for the second record; they differ in that
    // continue drops the failed change from the log while skip leaves it pending.
    const DriverErrorActionCase Cases[] = {
        {"abort", ueaBreakAbortKx, 0, true, false},
        {"continue", ueaCountinueKx, 1, false, true},
        {"skip", ueaCountinueSkip, 1, true, true},
    };
    for (const DriverErrorActionCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case needs untouched rows and an empty change log, so the fixture is rebuilt by
        // hand. The test framework made the first set and frees the last one.
        TearDown();
        SetUp();
        OpenAndReadAll();
        RefuseBadNames();
        SetName(0, u"bad");
        SetName(1, u"good");
        Driver->OnUpdateError = [&](TDataDriverKx*, TMemTableDataKx* Data, TMemoryRecordKx*,
                                    TUpdateErrorActionKx& Action) {
            EXPECT_EQ(Data, Store);
            Action = Case.Action;
        };

        EXPECT_EQ(Driver->ApplyUpdates(Store), Case.Applied);

        EXPECT_EQ(Rec(0)->UpdateStatus() == usModified, Case.FailedChangeKept);
        // Whatever the action, the store keeps the refused value; only the record's status
        // differs.
        EXPECT_EQ(Rec(0)->GetDataValue(1, dvvValueKx).AsString(), u"bad");
        ASSERT_NE(Driver->UpdateError(Rec(0)), nullptr);
        EXPECT_EQ(Driver->UpdateError(Rec(0))->Message(), u"bad name");
        EXPECT_EQ(ProviderRows()[0], u"1:Anna");
        EXPECT_EQ(ProviderRows()[1] == u"2:good", Case.SecondApplied);
        EXPECT_EQ(Rec(1)->UpdateStatus() == usUnmodified, Case.SecondApplied);
    }
}

TEST_F(DataDriverKxTest, TheDefaultActionReRaisesAndKeepsTheWholeChangeLog) {
    OpenAndReadAll();
    RefuseBadNames();
    SetName(0, u"bad");
    SetName(1, u"good");
    EXPECT_THROW(Driver->ApplyUpdates(Store), EDatabaseError);
    EXPECT_EQ(Rec(0)->UpdateStatus(), usModified);
    EXPECT_EQ(Rec(1)->UpdateStatus(), usModified);
    EXPECT_EQ(ProviderRows(), (std::vector<String>{u"1:Anna", u"2:Boris", u"3:Vera"}));
    // The failed post must not leave the provider in edit state, or later work on it would start
    // inside a half-finished edit.
    EXPECT_EQ(Provider->State(), dsBrowse);
}

TEST_F(DataDriverKxTest, RetryTriesTheSameRecordAgainUntilTheHandlerAnswersOtherwise) {
    OpenAndReadAll();
    RefuseBadNames();
    SetName(0, u"bad");
    int Calls = 0;
    Driver->OnUpdateError = [&](TDataDriverKx*, TMemTableDataKx*, TMemoryRecordKx*, TUpdateErrorActionKx& Action) {
        ++Calls;
        Action = ueaRetryKx;
        // After the first call Refuse is still true (1 < 2), so the retry fails too; after the
        // second it is false and the third attempt posts. The handler answers retry both times, so
        // it is success that ends the loop.
        Refuse = Calls < 2;
    };
    EXPECT_EQ(Driver->ApplyUpdates(Store), 1);
    EXPECT_EQ(Calls, 2);
    EXPECT_EQ(ProviderRows()[0], u"1:bad");
    // A successful retry leaves no error recorded for the record.
    EXPECT_EQ(Driver->UpdateError(Rec(0)), nullptr);
}

TEST_F(DataDriverKxTest, AChangeWhoseRowIsGoneIsAnUpdateErrorNotASilentMerge) {
    OpenAndReadAll();
    Driver->SetKeyFields(u"ID");
    Provider->Rows().erase(Provider->Rows().begin() + 1);
    SetName(1, u"Bob");
    EXPECT_EQ(MessageOf([&] { Driver->ApplyUpdates(Store); }), u"Key is not found in ProviderDataSet");
    EXPECT_EQ(Rec(1)->UpdateStatus(), usModified);

    Driver->OnUpdateError = [](TDataDriverKx*, TMemTableDataKx*, TMemoryRecordKx*, TUpdateErrorActionKx& Action) {
        Action = ueaCountinueSkip;
    };
    // The first attempt left the change pending, so this call meets the same missing row again.
    // Skipping it applies nothing and keeps both the change and its error.
    EXPECT_EQ(Driver->ApplyUpdates(Store), 0);
    EXPECT_EQ(Rec(1)->UpdateStatus(), usModified);
    EXPECT_NE(Driver->UpdateError(Rec(1)), nullptr);
}

TEST_F(DataDriverKxTest, UpdateRecordEventTakesOverApplyingIntoASecondTable) {
    OpenAndReadAll();
    TArrayDataSet* Second = NewPeople(New<TArrayDataSet>(nullptr));
    // Emptied before opening, so the only row found later is the one the handler appends.
    Second->Rows().clear();
    Second->Open();
    Driver->OnUpdateRecord = [&](TDataDriverKx*, TMemTableDataKx*, TMemoryRecordKx* MemRec) {
        Second->Append();
        Second->FieldByName(u"ID")->SetValue(MemRec->GetDataValue(0, dvvValueKx));
        Second->FieldByName(u"Name")->SetValue(MemRec->GetDataValue(1, dvvValueKx));
        Second->Post();
    };
    SetName(2, u"Vika");
    EXPECT_EQ(Driver->ApplyUpdates(Store), 1);
    ASSERT_EQ(Second->Rows().size(), 1u);
    EXPECT_EQ(Second->Rows()[0].Values[1].AsString(), u"Vika");
    // With the handler set, the driver counts the change as applied but leaves its own provider
    // alone.
    EXPECT_EQ(ProviderRows()[2], u"3:Vera");
    Second->Free();
}

TEST_F(DataDriverKxTest, RefreshRecordTakesTheProviderRowByKey) {
    OpenAndReadAll();
    EXPECT_EQ(MessageOf([&] { Driver->RefreshRecord(Rec(0)); }),
              u"It is required to set DataDriver.KeyFields to refresh record values");
    Driver->SetKeyFields(u"ID");
    Provider->Rows()[0].Values[1] = Variant(u"Anya");
    // The row was changed behind the open dataset, which has to reload before the driver can see
    // the new name.
    Provider->Refresh();
    Driver->RefreshRecord(Rec(0));
    EXPECT_EQ(Rec(0)->GetDataValue(1, dvvValueKx).AsString(), u"Anya");

    Provider->Rows().erase(Provider->Rows().begin());
    Provider->Refresh();
    EXPECT_EQ(MessageOf([&] { Driver->RefreshRecord(Rec(0)); }), u"Key is not found in ProviderDataSet");
}

TEST_F(DataDriverKxTest, MasterFieldsFeedTheProvidersUnboundParameters) {
    TParams* Params = Provider->PSGetParams();
    Params->CreateParam(ftUnknown, u"ID", ptInput);
    TParam* Bound = Params->CreateParam(ftInteger, u"Name", ptInput);
    // Setting a value binds the parameter, so the master's Name must not replace the 7.
    Bound->SetAsInteger(7);
    TArrayDataSet* Master = NewPeople(New<TArrayDataSet>(nullptr));
    Master->Open();

    EXPECT_TRUE(Driver->RefreshReaderParamsFromCursor(Master));
    Driver->SetReaderParamsFromCursor(Master);
    EXPECT_EQ(Params->Items(0)->Value().AsInteger(), 1);
    // Filling from the master does not bind the parameter; otherwise the next master row could no
    // longer feed it.
    EXPECT_FALSE(Params->Items(0)->Bound());
    EXPECT_EQ(Params->Items(1)->Value().AsInteger(), 7);
    Master->Next();
    // The master now stands on ID 2 while the parameter still holds 1, so a refresh is due.
    EXPECT_TRUE(Driver->RefreshReaderParamsFromCursor(Master));

    // The master has no field of this name and the parameter is unbound, which is an error rather
    // than a silent Null.
    Params->CreateParam(ftInteger, u"Missing", ptInput);
    EXPECT_THROW(Driver->SetReaderParamsFromCursor(Master), EDatabaseError);
    Master->Free();
}

} // namespace
} // namespace kx
