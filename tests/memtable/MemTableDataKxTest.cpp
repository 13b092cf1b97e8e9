// MemTableDataKxTest.cpp: the record store: auto-increment values counting down from -1, the field
// calculation hook, fetching through listeners, restructure mode, and the store's end.
#include "memtable/MemTableDataKx.h"
#include "DriverTestSupport.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kx {
namespace {

using test::MessageOf;

// Fixture with a store that has no fields yet; a test adds the ones it needs. Struct and List
// belong to Store and are fetched once, so a test that replaces Store must not use them
// afterwards.
class MemTableDataKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        Struct = Store->DataStruct();
        List = Store->RecordsList();
    }
    void TearDown() override { Store->Free(); }

    // Returns the field so that a test can set further flags on it, such as calculated or
    // auto-increment.
    TMTNumericDataFieldKx* AddNumeric(const String& Name, TNumericDataFieldTypesKx Type) {
        auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(Type);
        return Field;
    }
    // Values go to the fields by position, starting at 0, and fields beyond the given values are
    // not written. With Fetch the record enters through FetchRecord, as loaded data that keeps its
    // own values; otherwise Post adds it as a new record, which may take a counter value.
    TMemoryRecordKx* Append(std::initializer_list<Variant> Values, bool Fetch = false) {
        TMemoryRecordKx* Rec = List->NewRecord();
        int I = 0;
        for (const Variant& V : Values) {
            Rec->SetDataValue(I++, dvvValueKx, V);
        }
        if (Fetch) {
            List->FetchRecord(Rec);
        } else {
            Rec->Post();
        }
        return Rec;
    }
    static Variant Value(const TMemoryRecordKx* Rec, int Index) { return Rec->GetDataValue(Index, dvvValueKx); }

    TMemTableDataKx* Store = nullptr;
    TMTDataStructKx* Struct = nullptr;
    TRecordsListKx* List = nullptr;
};

TEST_F(MemTableDataKxTest, ANewStoreIsEmptyAndCountsDownFromMinusOne) {
    EXPECT_TRUE(Store->IsEmpty());
    EXPECT_EQ(Struct->Name(), u"DataStruct");
    EXPECT_EQ(List->Name(), u"RecordsList");
    EXPECT_EQ(Struct->MemTableData(), Store);
    EXPECT_EQ(List->MemTableData(), Store);
    // Promote hands out the current value and then steps, so after -1 and -2 the counter stands at
    // -3. ResetRecords takes it back to -1.
    EXPECT_EQ(Store->AutoIncrement()->Promote(), -1);
    EXPECT_EQ(Store->AutoIncrement()->Promote(), -2);
    Store->ResetRecords();
    EXPECT_EQ(Store->AutoIncrement()->CurValue(), -1);
}

// A new initial value applies at once only while the counter is unused. After 100 and 99 are
// handed out the next value is 98, and setting 500 leaves that alone. Reset then starts from 500.
TEST_F(MemTableDataKxTest, InitValueMovesTheCounterOnlyBeforeItHandsOutValues) {
    TAutoIncrementKx* Counter = Store->AutoIncrement();
    Counter->SetInitValue(100);
    EXPECT_EQ(Counter->Promote(), 100);
    EXPECT_EQ(Counter->Promote(), 99);
    Counter->SetInitValue(500);
    EXPECT_EQ(Counter->CurValue(), 98);
    Counter->Reset();
    EXPECT_EQ(Counter->CurValue(), 500);

    // The store copies the settings into its own counter: Settings is freed right after the call,
    // and Counter, fetched earlier, shows the new values. Since Reset nothing has been handed out,
    // so the initial value of 10 also becomes the current one.
    auto* Settings = New<TAutoIncrementKx>();
    Settings->SetStep(5);
    Settings->SetInitValue(10);
    Store->SetAutoIncrement(Settings);
    Settings->Free();
    EXPECT_EQ(Counter->Step(), 5);
    EXPECT_EQ(Counter->InitValue(), 10);
    EXPECT_EQ(Counter->CurValue(), 10);
}

TEST_F(MemTableDataKxTest, AddedRecordsTakeAutoIncrementValues) {
    AddNumeric(u"Id", fdtAutoIncKx);
    // An ordinary large integer field takes counter values once its flag is set, just as the
    // auto-increment type does.
    auto* Ref = AddNumeric(u"Ref", fdtLargeintKx);
    Ref->SetAutoIncrement(true);
    Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");

    const TMemoryRecordKx* First = Append({Null(), Null(), Variant(u"a")});
    const TMemoryRecordKx* Second = Append({Null(), Null(), Variant(u"b")});
    // A fetched record keeps its 7 and does not move the counter, so the next posted record gets
    // -3, not -4.
    const TMemoryRecordKx* Fetched = Append({Variant(7), Variant(7), Variant(u"c")}, true);
    // The 55 does not survive: posting a new record overwrites what was written to an
    // auto-increment field.
    const TMemoryRecordKx* Third = Append({Variant(55), Null(), Variant(u"d")});

    EXPECT_EQ(Value(First, 0).AsInteger(), -1);
    EXPECT_EQ(Value(First, 1).AsInt64(), -1); // both fields, one value
    // The shared number is stored in the type of the field that receives it, here a 64-bit
    // integer.
    EXPECT_EQ(Value(First, 1).VarType(), varInt64);
    EXPECT_EQ(Value(Second, 0).AsInteger(), -2);
    EXPECT_EQ(Value(Fetched, 0).AsInteger(), 7);
    EXPECT_EQ(Value(Third, 0).AsInteger(), -3);
    EXPECT_EQ(Store->AutoIncrement()->CurValue(), -4);
}

TEST_F(MemTableDataKxTest, RecordsWithoutAutoIncrementFieldsLeaveTheCounterAlone) {
    Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
    Append({Variant(u"a")});
    // The counter steps only for a record whose structure has an auto-increment field; otherwise
    // numbers would be used up without being stored.
    EXPECT_EQ(Store->AutoIncrement()->CurValue(), -1);
}

// A store that has made records without an auto-increment field notices one that comes later,
// whichever way it comes, inside an update bracket too.
TEST_F(MemTableDataKxTest, AnAutoIncrementFieldThatComesLaterTakesValues) {
    // Make gets both the structure and the existing Number field, because one case adds a field
    // and the others change the one that is there.
    struct TCase {
        const char* Name;
        bool Bracket;
        std::function<void(TMTDataStructKx*, TMTNumericDataFieldKx*)> Make;
    };
    const std::vector<TCase> Cases = {
        {"a new field", false,
         [](TMTDataStructKx* S, TMTNumericDataFieldKx*) {
             auto* Id = S->CreateField<TMTNumericDataFieldKx>();
             Id->SetFieldName(u"Id");
             Id->SetNumericDataType(fdtAutoIncKx);
         }},
        {"the type", false, [](TMTDataStructKx*, TMTNumericDataFieldKx* F) { F->SetNumericDataType(fdtAutoIncKx); }},
        {"the flag", false, [](TMTDataStructKx*, TMTNumericDataFieldKx* F) { F->SetAutoIncrement(true); }},
        {"the flag in a bracket", true, [](TMTDataStructKx*, TMTNumericDataFieldKx* F) { F->SetAutoIncrement(true); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Clears records, fields and counter left by the previous case, so that each case can
        // expect -1 as its first value.
        Store->DestroyTable();
        TMTNumericDataFieldKx* Number = AddNumeric(u"Number", fdtIntegerKx);
        // This record has to come before the change. Without it the store would meet the
        // auto-increment field with its first record, and the case would not show that a later one
        // is noticed. Its Null also shows that no value was taken.
        EXPECT_TRUE(Value(Append({Null()}), 0).IsNull());
        if (Case.Bracket) {
            Struct->BeginUpdate();
        }
        Case.Make(Struct, Number);
        // The index is 1 when a field was added and 0 when Number itself was changed.
        const int Auto = Struct->Count() - 1; // the new field, or the one changed
        // In the bracket case this runs before EndUpdate, so the store must notice the flag
        // without waiting for the bracket to close.
        const Variant Taken = Value(Append({Null()}), Auto);
        // Stops the test here if no value was taken, before the Null would be read as an integer.
        ASSERT_FALSE(Taken.IsNull());
        EXPECT_EQ(Taken.AsInteger(), -1);
        if (Case.Bracket) {
            Struct->EndUpdate(false);
        }
    }
}

// Adds four integer fields whose positions the handler relies on: 0 Qty, 1 Total, 2 Twice, 3
// Plain. Calculate is public because a test body belongs to a derived class, where C++ does not
// allow a pointer to a protected member to be formed through the base class name.
class MemTableDataKxCalcTest : public MemTableDataKxTest {
protected:
    void SetUp() override {
        MemTableDataKxTest::SetUp();
        AddNumeric(u"Qty", fdtIntegerKx);
        AddNumeric(u"Total", fdtIntegerKx)->SetCalculated(true);
        AddNumeric(u"Twice", fdtIntegerKx)->SetCalculated(true);
        AddNumeric(u"Plain", fdtIntegerKx);
    }

public:
    // Total = Qty * 10 as text, Twice left alone, Plain filled but not calculated.
    void Calculate(TMemoryRecordKx* Rec, TVariantArrayKx& Values) {
        ++Calls;
        // The record already gives the values being posted, so an edit of Qty from 3 to 5 is seen
        // here as 5.
        const Variant Qty = Rec->GetDataValue(0, dvvValueKx);
        // Handed over as text on purpose: the store must convert it to the field's type, so "30"
        // arrives in Total as the integer 30.
        Values[1] = Variant(IntToStr(Qty.AsInteger() * 10));
        Values[3] = Variant(999);
    }

    int Calls = 0;
};

TEST_F(MemTableDataKxCalcTest, TheHookFillsOnlyCalculatedFields) {
    Store->SetOnFieldCalculation(TMemoryRecordEventKx(this, &MemTableDataKxCalcTest::Calculate));
    // The 8 for Twice is lost, because a calculated field that the handler leaves unassigned
    // becomes Null. Plain keeps its 4, since the handler's 999 for a field that is not calculated
    // is ignored.
    TMemoryRecordKx* Rec = Append({Variant(3), Null(), Variant(8), Variant(4)});
    EXPECT_EQ(Value(Rec, 1).VarType(), varInteger);
    EXPECT_EQ(Value(Rec, 1).AsInteger(), 30);
    EXPECT_TRUE(Value(Rec, 2).IsNull()); // left unassigned by the handler
    EXPECT_EQ(Value(Rec, 3).AsInteger(), 4);

    Rec->Edit();
    Rec->SetDataValue(0, dvvValueKx, Variant(5));
    Rec->Post();
    EXPECT_EQ(Value(Rec, 1).AsInteger(), 50);
    // One call for the first post and one for the edit. Reading values does not run the handler.
    EXPECT_EQ(Calls, 2);
}

TEST_F(MemTableDataKxCalcTest, SettingTheHookRecalculatesEveryRecord) {
    TMemoryRecordKx* A = Append({Variant(1), Null(), Null(), Null()});
    TMemoryRecordKx* B = Append({Variant(2), Null(), Null(), Null()});
    const TMemoryRecordEventKx Handler(this, &MemTableDataKxCalcTest::Calculate);
    // Records posted before there was a handler are calculated now, one call for each of the two.
    // A second pass would bring Calls to 4.
    Store->SetOnFieldCalculation(Handler);
    EXPECT_EQ(Value(A, 1).AsInteger(), 10);
    EXPECT_EQ(Value(B, 1).AsInteger(), 20);
    Store->SetOnFieldCalculation(Handler); // the same handler: nothing runs
    EXPECT_EQ(Calls, 2);
}

TEST_F(MemTableDataKxCalcTest, ARefusedValueChangesNoField) {
    // Without a handler, calculated fields keep what is written to them, so 5 and 6 are the values
    // that must survive.
    TMemoryRecordKx* Rec = Append({Variant(1), Variant(5), Variant(6), Null()});
    // The 7 for field 1 is valid and the text for field 2 is not. All values must be converted
    // before any is stored; storing them one at a time would leave field 1 at 7. The conversion
    // error reaches the caller that set the handler.
    EXPECT_THROW(Store->SetOnFieldCalculation([](TMemoryRecordKx*, TVariantArrayKx& Values) {
        Values[1] = Variant(7);
        Values[2] = Variant(u"not a number");
    }),
                 EVariantError);
    EXPECT_EQ(Value(Rec, 1).AsInteger(), 5);
    EXPECT_EQ(Value(Rec, 2).AsInteger(), 6);
}

TEST_F(MemTableDataKxTest, FetchRecordsSumsWhatEveryListenerFetched) {
    EXPECT_EQ(Store->FetchRecords(10), 0);
    std::vector<TRecordsListNotificatorKx*> Listeners;
    for (int Fetched : {3, 4}) {
        auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
        // The handler ignores the requested count and reports a fixed number. The store adds up
        // the reports, 3 + 4 = 7, and with no listener attached the sum is 0.
        Listener->OnFetchRecords = [Fetched](int Count) { return Fetched; };
        Listener->SetDataObject(Store);
        Listeners.push_back(Listener);
    }
    EXPECT_EQ(Store->FetchRecords(10), 7);
    EXPECT_FALSE(Store->AnyApplyUpdatesHandler());
    // One listener with a handler is enough. It is set after attaching, so the store must look at
    // the listeners when asked instead of remembering an earlier answer.
    Listeners[1]->OnApplyUpdates = [](TMemTableDataKx*) {};
    EXPECT_TRUE(Store->AnyApplyUpdatesHandler());
    for (TRecordsListNotificatorKx* Listener : Listeners) {
        Listener->Free();
    }
}

// A listener that raises on hearing of an add stops the ones after it, and the add is taken back:
// the record is detached again, its maker's to free, and the listeners rebuild from the list.
TEST_F(MemTableDataKxTest, AListenerThatRaisesStopsTheOnesAfterItAndTheAddIsTakenBack) {
    Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
    int LaterCalls = 0;
    auto* Failing = New<TRecordsListNotificatorKx>(nullptr);
    Failing->OnDataEvent = [](TMemoryRecordKx*, int, TRecordsListNotification Action) {
        if (Action == rlnRecAddedKx) {
            throw EAbort(u"refused");
        }
    };
    // Listeners are called in the order in which they were attached, so Failing has to be attached
    // before Later for this test to show anything.
    Failing->SetDataObject(Store);
    auto* Later = New<TRecordsListNotificatorKx>(nullptr);
    Later->OnDataEvent = [&](TMemoryRecordKx*, int, TRecordsListNotification Action) {
        // Counts adds alone, because taking the add back sends other notifications that do reach
        // this listener.
        LaterCalls += Action == rlnRecAddedKx ? 1 : 0;
    };
    Later->SetDataObject(Store);
    TMemoryRecordKx* Rec = List->NewRecord();
    Rec->SetDataValue(0, dvvValueKx, Variant(u"a"));
    EXPECT_THROW(Rec->Post(), EAbort);
    EXPECT_EQ(LaterCalls, 0);
    EXPECT_EQ(List->Count(), 0);
    EXPECT_FALSE(Rec->Attached());
    // After the failed post the record is detached, so the store will not free it.
    Rec->Free();
    Failing->Free();
    Later->Free();
}

TEST_F(MemTableDataKxTest, StructureChangesReachTheListeners) {
    int Changes = 0;
    auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
    // The listener is attached to the store, not to the structure, so the store passes structure
    // changes on and names itself as the sender.
    Listener->OnStructChanged = [&](TMemTableDataKx* Sender) {
        EXPECT_EQ(Sender, Store);
        ++Changes;
    };
    Listener->SetDataObject(Store);
    Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
    EXPECT_EQ(Changes, 2); // joined the structure, then renamed
    Listener->Free();
}

TEST_F(MemTableDataKxTest, RestructureWorksOnACopy) {
    Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
    Append({Variant(u"a")});
    // The copy has the same fields but no store behind it, so changing it would not touch the live
    // records. The store keeps ownership: the test never frees it.
    TMTDataStructKx* Copy = Store->BeginRestruct();
    ASSERT_EQ(Copy->Count(), 1);
    EXPECT_EQ(Copy->GetDataField(0)->FieldName(), u"Name");
    EXPECT_EQ(Copy->MemTableData(), nullptr);
    EXPECT_TRUE(Store->RestructMode());
    // The second call is refused while the first restructure is open, and the copy already handed
    // out stays as it was.
    EXPECT_EQ(MessageOf([&] { Store->BeginRestruct(); }), u"MemTableData already in RestructMode.");
    EXPECT_EQ(Copy->Count(), 1);
    EXPECT_EQ(Value(List->GetRec(0), 0).AsString(), u"a");
    Store->CancelRestruct();
    EXPECT_FALSE(Store->RestructMode());
    // Cancelling empties the copy but leaves the object itself usable, so it can still be asked
    // for its count.
    EXPECT_EQ(Copy->Count(), 0);
}

TEST_F(MemTableDataKxTest, DestroyTableClearsRecordsCounterAndStructure) {
    AddNumeric(u"Id", fdtAutoIncKx);
    Append({Null()});
    // The record took -1 and left the counter at -2, so the check for -1 below shows a real reset.
    Store->DestroyTable();
    EXPECT_EQ(List->Count(), 0);
    EXPECT_TRUE(Store->IsEmpty());
    EXPECT_EQ(Store->AutoIncrement()->CurValue(), -1);
}

TEST_F(MemTableDataKxTest, AFreedStoreDetachesItsListeners) {
    auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
    std::vector<TRecordsListNotification> Heard;
    Listener->SetDataObject(Store);
    // Set after attaching, so that Heard holds only what comes from freeing the store: one
    // changing and changed pair, with no event for single records.
    Listener->OnDataEvent = [&](TMemoryRecordKx*, int, TRecordsListNotification Action) { Heard.push_back(Action); };
    Store->Free();
    // Gives TearDown a live store to free. Struct and List still point into the old one and are
    // not used again here.
    Store = New<TMemTableDataKx>(nullptr);
    EXPECT_EQ(Listener->DataObject(), nullptr);
    EXPECT_EQ(Heard, (std::vector<TRecordsListNotification>{rlnListChangingKx, rlnListChangedKx}));
    Listener->Free();
}

TEST_F(MemTableDataKxTest, AShadowStoreBorrowsItsMastersStructure) {
    AddNumeric(u"Id", fdtAutoIncKx);
    // The shadow has its own records list but uses the master's structure itself, not a copy, so
    // its records have the master's Id field at position 0.
    auto* Shadow = New<TMemTableDataShadowKx>(Store);
    EXPECT_EQ(Shadow->DataStruct(), Struct);
    EXPECT_EQ(Shadow->MasterTable(), Store);
    TMemoryRecordKx* Rec = Shadow->RecordsList()->NewRecord();
    Rec->Post();
    EXPECT_TRUE(Rec->GetDataValue(0, dvvValueKx).IsNull()); // a shadow hands out no values
    EXPECT_EQ(Store->AutoIncrement()->CurValue(), -1);
    // Freed before TearDown frees the master, whose structure the shadow uses.
    Shadow->Free();
}

} // namespace
} // namespace kx
