// MTIndexKxTest.cpp: key indexes of a records list: unique refusal before anything changes,
// look-ups that follow inserts, edits, deletes and moves (equal keys included), marks for
// deletion in cached-update mode, rebuilding on list changes, and inactive indexes.
#include "memtable/MTIndexKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kx {
namespace {

// Fixture with a fresh store per test. The three fields are created in a fixed order, so position
// 0 is Name, 1 is Age and 2 is Id. The helpers write values by these positions, so a field put in
// front of them would break every test that uses them.
class MTIndexKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        List = Store->RecordsList();
        auto* Name = Store->DataStruct()->CreateField<TMTStringDataFieldKx>();
        Name->SetFieldName(u"Name");
        auto* Age = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Age->SetFieldName(u"Age");
        Age->SetNumericDataType(fdtIntegerKx);
        // The tests never write Id. It is there so that a successful add takes a value from the
        // store's counter, which lets the refusal test see whether a refused add took one too.
        auto* Id = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(u"Id");
        Id->SetNumericDataType(fdtAutoIncKx);
    }
    // Freeing the store is enough for the list, its indexes and the records that were accepted.
    // Refused records, listeners and an index made with CreateApart are freed by the tests that
    // make them.
    void TearDown() override { Store->Free(); }

    // Fields and uniqueness are set before activation, so the index is complete when it starts to
    // follow the list. The list may already hold records: activation then gives an index that
    // finds them.
    TMTIndexKx* AddIndex(const String& Fields, bool Unique = false) {
        TMTIndexKx* Index = List->Indexes()->Add();
        Index->SetFields(Fields);
        Index->SetUnical(Unique);
        Index->SetActive(true);
        return Index;
    }
    // The record is not yet in the list. Post or InsertRecord attaches it; if that is refused, the
    // caller still owns it and must free it.
    TMemoryRecordKx* Make(const Variant& Name, int Age = 0) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(0, dvvValueKx, Name);
        Rec->SetDataValue(1, dvvValueKx, Variant(Age));
        return Rec;
    }
    TMemoryRecordKx* Append(const Variant& Name, int Age = 0) {
        TMemoryRecordKx* Rec = Make(Name, Age);
        Rec->Post();
        return Rec;
    }
    // Position is a place in the list, not in the key order of an index. The change goes through
    // Edit and Post, so a unique index could refuse it here.
    void Rename(int Position, const Variant& Name) {
        TMemoryRecordKx* Rec = List->GetRec(Position);
        Rec->Edit();
        Rec->SetDataValue(0, dvvValueKx, Name);
        Rec->Post();
    }
    // The index's entries stand for the list's records, and a look-up of every record's key gives
    // exactly the records that hold it.
    void ExpectFollowsList(const TMTIndexKx* Index) {
        // A failed ASSERT leaves this helper but not the test that called it, so the steps after
        // the call still run.
        ASSERT_NO_THROW(Index->CheckInvariants());
        for (int I = 0; I < List->Count(); ++I) {
            TMemoryRecordKx* Rec = List->GetRec(I);
            // In cached-update mode a record marked as deleted stays in the list but has no index
            // entry. It is skipped here as a source of keys and again below as an expected match.
            if (Rec->UpdateStatus() == usDeleted) {
                continue;
            }
            const Variant Key = Rec->GetDataValues(Index->Fields(), dvvValueKx);
            std::vector<TMemoryRecordKx*> Expected;
            // The expected records come from a plain scan of the whole list, independent of the
            // index. J also passes I, so Expected holds at least the record itself and an empty
            // look-up result fails.
            for (int J = 0; J < List->Count(); ++J) {
                TMemoryRecordKx* Other = List->GetRec(J);
                if (Other->UpdateStatus() != usDeleted &&
                    VariantsEqual(Other->GetDataValues(Index->Fields(), dvvValueKx), Key)) {
                    Expected.push_back(Other);
                }
            }
            std::vector<TMemoryRecordKx*> Found;
            Index->FillMatchedRecsList(Key, Found);
            // The order in which an index gives equal keys is not part of the check, so both sides
            // are sorted by address. A record found twice still fails, because the vectors then
            // differ in length.
            std::sort(Expected.begin(), Expected.end());
            std::sort(Found.begin(), Found.end());
            EXPECT_EQ(Found, Expected) << "key of record " << I;
        }
    }

    TMemTableDataKx* Store = nullptr;
    TRecordsListKx* List = nullptr;
};

TEST_F(MTIndexKxTest, UniqueIndexRefusesADuplicateOnAddingAndLeavesTheStoreUnchanged) {
    TMTIndexKx* Index = AddIndex(u"Name", true);
    Append(Variant(u"A"));
    Append(Variant(u"B"));
    std::vector<TRecordsListNotification> Heard;
    auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
    Listener->OnDataEvent = [&Heard](TMemoryRecordKx*, int, TRecordsListNotification Action) {
        Heard.push_back(Action);
    };
    Listener->SetDataObject(Store);
    // Drops whatever was heard while attaching, so that the check below concerns the refused post
    // alone.
    Heard.clear();
    // Two records have taken -1 and -2 by now, so the counter stands at -3. If it is still there
    // after the refusal, the unique check came before a value was handed out.
    const int CounterBefore = Store->AutoIncrement()->CurValue();

    TMemoryRecordKx* Duplicate = Make(Variant(u"A"));
    // The exception is caught by hand because its text matters too: it names the fields and quotes
    // the offending value.
    try {
        Duplicate->Post();
        ADD_FAILURE() << "the duplicate was accepted";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Unique key violation \r\n FieldNames: Name\r\n Value: \"A\"");
    }

    EXPECT_FALSE(Duplicate->Attached());
    EXPECT_EQ(List->Count(), 2);
    EXPECT_TRUE(Heard.empty()) << "no listener hears of a refused record";
    EXPECT_EQ(Store->AutoIncrement()->CurValue(), CounterBefore);
    ExpectFollowsList(Index);
    // The refused record was never attached, so freeing the store would not free it.
    Duplicate->Free();
    Listener->Free();
}

TEST_F(MTIndexKxTest, UniqueIndexRefusesAnEditIntoAnotherKeyButNotAnEditThatKeepsTheKey) {
    TMTIndexKx* Index = AddIndex(u"Name", true);
    Append(Variant(u"A"), 1);
    TMemoryRecordKx* B = Append(Variant(u"B"), 2);

    B->Edit();
    B->SetDataValue(0, dvvValueKx, Variant(u"A"));
    // The check on an edit runs at Post, not when the value is set. The record keeps its pending
    // "A" until Cancel puts "B" back.
    EXPECT_THROW(B->Post(), EDatabaseError);
    EXPECT_EQ(B->EditState(), resEditKx) << "a refused edit stays open";
    B->Cancel();
    EXPECT_EQ(B->GetDataValue(0, dvvValueKx).AsString(), u"B");

    B->Edit();
    // Only Age changes, from 2 to 20, so the key is still "B". The index must not take the
    // record's own entry for a duplicate.
    B->SetDataValue(1, dvvValueKx, Variant(20));
    EXPECT_NO_THROW(B->Post());
    ExpectFollowsList(Index);
}

// Two Null keys collide here, unlike in the unique constraints of many SQL databases, so a unique
// index allows a single record without a name.
TEST_F(MTIndexKxTest, UniqueIndexTakesNullForEqualToNull) {
    AddIndex(u"Name", true);
    Append(Null());
    TMemoryRecordKx* Second = Make(Null());
    EXPECT_THROW(Second->Post(), EDatabaseError);
    Second->Free();
    EXPECT_EQ(List->Count(), 1);
}

TEST_F(MTIndexKxTest, LookupsFollowEveryChangeOfTheListWithEqualKeys) {
    TMTIndexKx* ByName = AddIndex(u"Name");
    // The second index shares its first field with ByName but has two-part keys. Records with
    // equal names and different ages are duplicates for one index and distinct for the other.
    TMTIndexKx* ByBoth = AddIndex(u"Name;Age");
    struct Step {
        const char* What;
        std::function<void()> Run;
    };
    // The steps build on one another, so their order and positions matter. The two inserts bring
    // the list to eight records with Null at position 3, where a later step edits it. The two
    // deletes leave six, so Move(5, 1) takes the last record. When position 1 is deleted it holds
    // C with age 1, while position 0 holds C with age 2, which is an equal key for ByName but not
    // for ByBoth.
    const Step Steps[] = {
        {"appends with equal keys",
         [&] {
             // The equal keys are interleaved: A lands at positions 1, 3 and 5 and C at 0 and 4,
             // so entries that are neighbours in the index lie apart in the list.
             for (const Char* Name : {u"C", u"A", u"B", u"A", u"C", u"A"}) {
                 Append(Variant(Name), 1);
             }
         }},
        {"insert at the front", [&] { List->InsertRecord(0, Make(Variant(u"A"), 2)); }},
        {"insert in the middle", [&] { List->InsertRecord(3, Make(Null(), 3)); }},
        {"edit the last of equal keys", [&] { Rename(List->Count() - 1, Variant(u"Z")); }},
        {"edit into an existing key", [&] { Rename(0, Variant(u"C")); }},
        {"edit Null into a key", [&] { Rename(3, Variant(u"B")); }},
        {"delete the first of equal keys", [&] { List->DeleteRecord(1); }},
        {"delete the last record", [&] { List->DeleteRecord(List->Count() - 1); }},
        {"move forward", [&] { List->Move(0, 4); }},
        {"move back", [&] { List->Move(5, 1); }},
        {"sort newest first",
         [&] {
             List->SortData(
                 [](TMemoryRecordKx* R1, TMemoryRecordKx* R2, TObject*) {
                     // Orders the list by falling HashCode and answers 0 for equal ones. Sorting
                     // changes no key, only positions, so the indexes must still renew the list
                     // position in their entries.
                     return R1->HashCode() == R2->HashCode() ? 0 : (R1->HashCode() > R2->HashCode() ? -1 : 1);
                 },
                 nullptr);
         }},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        S.Run();
        ExpectFollowsList(ByName);
        ExpectFollowsList(ByBoth);
    }
}

// With several equal keys the bisection meets some entry of that key, not necessarily the one of
// the announced record; taking it moved or removed a neighbour's entry and left the record's own
// entry stale.
TEST_F(MTIndexKxTest, NonUniqueIndexUpdatesAndRemovesTheEntryOfTheAnnouncedRecord) {
    TMTIndexKx* Index = AddIndex(u"Name");
    for (int I = 0; I < 5; ++I) {
        // The ages differ but are not part of the key, so all five entries are equal and only the
        // record itself tells them apart.
        Append(Variant(u"A"), I);
    }
    struct Case {
        const char* What;
        std::function<void()> Run;
    };
    // The list goes from A A A A A to Z A A A A, then Z A A A B, then Z A A B, and ends as A A B.
    // The edits move an entry to either end of the key order, and the deletes take one entry from
    // among equals and one that stands alone.
    const Case Cases[] = {
        {"edit the first", [&] { Rename(0, Variant(u"Z")); }},
        {"edit the last", [&] { Rename(4, Variant(u"B")); }},
        {"delete the middle", [&] { List->DeleteRecord(2); }},
        {"delete the first", [&] { List->DeleteRecord(0); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        C.Run();
        ExpectFollowsList(Index);
    }
}

TEST_F(MTIndexKxTest, ListenersFindTheRecordInTheIndexWhenTheyHearOfIt) {
    TMTIndexKx* Index = AddIndex(u"Name");
    int FoundAt = -2;
    auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
    Listener->OnDataEvent = [&](TMemoryRecordKx* Rec, int, TRecordsListNotification Action) {
        if (Action == rlnRecAddedKx) {
            // The look-up runs inside the notification, so it succeeds only if the index took the
            // record in before the listeners were called. Adding A gives 0 and adding B gives 1,
            // the value checked at the end.
            Index->FindRecordIndexByKey(Rec->GetDataValue(0, dvvValueKx), FoundAt);
        }
    };
    Listener->SetDataObject(Store);
    Append(Variant(u"A"));
    Append(Variant(u"B"));
    EXPECT_EQ(FoundAt, 1);
    Listener->Free();
}

TEST_F(MTIndexKxTest, MarkForDeletionLeavesTheIndexAndCancellingBringsTheRecordBack) {
    TMTIndexKx* Index = AddIndex(u"Name", true);
    Append(Variant(u"A"));
    Append(Variant(u"B"));
    // Turned on after the appends, so from here DeleteRecord marks the record instead of removing
    // it.
    List->SetCachedUpdates(true);

    List->DeleteRecord(0);
    int Found = -1;
    EXPECT_FALSE(Index->FindRecordIndexByKey(Variant(u"A"), Found));
    ExpectFollowsList(Index);

    List->CancelUpdates();
    EXPECT_TRUE(Index->FindRecordIndexByKey(Variant(u"A"), Found));
    // The restored record is found at its old list position, because it never left the list while
    // it was marked.
    EXPECT_EQ(Found, 0);
    ExpectFollowsList(Index);
}

TEST_F(MTIndexKxTest, UpdateBracketHoldsChangesBackAndItsEndRebuilds) {
    TMTIndexKx* Index = AddIndex(u"Name");
    Append(Variant(u"B"));
    List->BeginUpdate();
    Append(Variant(u"A"));
    // The list already holds two records while the index still has one entry, so look-ups inside a
    // bracket can miss records. EndUpdate brings the index up to date.
    EXPECT_EQ(Index->Count(), 1);
    List->EndUpdate();
    EXPECT_EQ(Index->Count(), 2);
    ExpectFollowsList(Index);
}

TEST_F(MTIndexKxTest, InactiveIndexAnswersNoLookupUntilActivated) {
    TMTIndexKx* Index = List->Indexes()->Add();
    Append(Variant(u"B"));
    Append(Variant(u"A"));
    Index->SetFields(u"Name");
    EXPECT_EQ(Index->Count(), 2) << "changing Fields builds the entries even while inactive";

    Append(Variant(u"C"));
    EXPECT_EQ(Index->Count(), 2) << "an inactive index does not follow changes";
    int Position = -1;
    // Entry A exists and would sort first, yet an inactive index answers false. Position is still
    // overwritten, from -1 to 0, so callers must go by the result and not by the position.
    EXPECT_FALSE(Index->FindKeyValueIndex(Variant(u"A"), Position));
    EXPECT_EQ(Position, 0);
    std::vector<TMemoryRecordKx*> Matched;
    Index->FillMatchedRecsList(Variant(u"A"), Matched);
    EXPECT_TRUE(Matched.empty());
    EXPECT_EQ(List->Indexes()->GetIndexForFields(u"Name"), nullptr);

    // Activation rebuilds the entries, which is how C, added while the index was inactive, becomes
    // findable at list position 2.
    Index->SetActive(true);
    EXPECT_TRUE(Index->FindRecordIndexByKey(Variant(u"C"), Position));
    EXPECT_EQ(Position, 2);
    EXPECT_EQ(List->Indexes()->GetIndexForFields(u"Name"), Index);
    ExpectFollowsList(Index);
}

TEST_F(MTIndexKxTest, SearchAnswersTheInsertionPlaceAndRefusesIncomparableKeys) {
    TMTIndexKx* Single = AddIndex(u"Name");
    int Position = -1;
    EXPECT_FALSE(Single->FindKeyValueIndex(Variant(u"A"), Position));
    EXPECT_EQ(Position, 0) << "empty index";

    Append(Variant(u"B"), 1);
    Append(Variant(u"D"), 2);
    Append(Null(), 3);
    EXPECT_FALSE(Single->FindKeyValueIndex(Variant(u"C"), Position));
    EXPECT_EQ(Position, 2) << "Null first, then B, so C goes after B";

    TMTIndexKx* Pair = AddIndex(u"Name;Age");
    // FindRecordIndexByKey answers the position in the list, here 1. In key order Null and B come
    // before D, so its entry stands at 2.
    EXPECT_TRUE(Pair->FindRecordIndexByKey(VarArrayOf({Variant(u"D"), Variant(2)}), Position));
    EXPECT_EQ(Position, 1);
    try {
        // A key for several fields must be an array with one value per field. A bare "D" raises an
        // exception instead of matching on the first field alone.
        Pair->FindKeyValueIndex(Variant(u"D"), Position);
        ADD_FAILURE() << "a bare value was compared with two-field keys";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"TMTIndexKx.FindKeyValueIndex: values is not comparable.");
    }
}

// The fields text is compared as a whole, not field by field. A space after the semicolon or a
// leading part of the list finds nothing, so callers must write it as it was set, letter case
// aside.
TEST_F(MTIndexKxTest, IndexesAreFoundByTheirWholeFieldsTextIgnoringAsciiCase) {
    TMTIndexKx* Index = AddIndex(u"Name;Age");
    TMTIndexesKx* Indexes = List->Indexes();
    EXPECT_EQ(Indexes->GetIndexForFields(u"NAME;age"), Index);
    EXPECT_EQ(Indexes->GetIndexForFields(u"Name; Age"), nullptr);
    EXPECT_EQ(Indexes->GetIndexForFields(u"Name"), nullptr);
}

TEST_F(MTIndexKxTest, UnknownFieldIsRefusedAndTheIndexKeepsItsFields) {
    TMTIndexKx* Index = AddIndex(u"Name");
    Append(Variant(u"A"));
    // The name is checked before the index changes anything, so the old fields stay and their
    // entries still match the list.
    EXPECT_THROW(Index->SetFields(u"Missing"), EDatabaseError);
    EXPECT_EQ(Index->Fields(), u"Name");
    ExpectFollowsList(Index);
}

TEST_F(MTIndexKxTest, ClearingTheListEmptiesIndexesAndResettingTheStoreRemovesThem) {
    TMTIndexKx* Index = AddIndex(u"Name");
    Append(Variant(u"A"));
    List->Clear();
    EXPECT_EQ(Index->Count(), 0);
    ASSERT_EQ(List->Indexes()->Count(), 1);

    // Clear keeps the index and empties it, while ResetRecords also drops the index from the list,
    // so Index must not be used after this call.
    Store->ResetRecords();
    EXPECT_EQ(List->Indexes()->Count(), 0);
}

TEST_F(MTIndexKxTest, IndexMadeApartReadsItsListAndIsFreedByItsMaker) {
    Append(Variant(u"B"));
    Append(Variant(u"A"));
    // Such an index does not appear in the list's Indexes. It is never activated here: SetFields
    // alone builds its entries, sorted by key, so entry 0 is A with list position 1.
    TMTIndexKx* Apart = TMTIndexKx::CreateApart(List);
    Apart->SetFields(u"Name");
    ASSERT_EQ(Apart->Count(), 2);
    EXPECT_EQ(Apart->GetKeyValue(0).AsString(), u"A");
    EXPECT_EQ(Apart->GetItems(0).RecIndex, 1);
    EXPECT_EQ(List->Indexes()->Count(), 0);
    // Freed before TearDown frees the list that it reads.
    Apart->Free();
}

} // namespace
} // namespace kx
