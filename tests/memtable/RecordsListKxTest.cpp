// RecordsListKxTest.cpp: the records list under cached and non-cached inserts, edits and deletes,
// its change log with CancelUpdates and MergeChangeLog, moves, sorting, and the order in which
// listeners hear of each change.
#include "memtable/RecordsListKx.h"
#include "DriverTestSupport.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kx {
namespace {

// Changes a small list of Id and Name records and checks three results: the names left in it, the
// update status of its records, and the announcements its listeners received. Listeners write into
// one shared Log, and a test usually adds its listener after preparing the rows, so that Log holds
// just the step under test. With cached updates on, changes collect in the delta list until
// CancelUpdates takes them back or MergeChangeLog accepts them; with them off, a change is settled
// at once. CheckInvariants closes many of the tests as a check of the list's own bookkeeping.
const char* ActionName(TRecordsListNotification Action) {
    // The number of the action is the index, so the names must stand in the order of the enum, and
    // a value added there needs a name here.
    static const char* const Names[] = {"Adding",  "Added",        "Changing",    "Changed",       "Deleting",
                                        "Deleted", "ListChanging", "ListChanged", "MarkingForDel", "MarkedForDel"};
    return Names[static_cast<int>(Action)];
}

using test::MessageOf;

class RecordsListKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        // The order of creation fixes the positions used throughout: Id is field 0 and Name is
        // field 1.
        TMTDataStructKx* Struct = Store->DataStruct();
        auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(u"Id");
        Id->SetNumericDataType(fdtIntegerKx);
        Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
        List = Store->RecordsList();
    }
    void TearDown() override {
        // Listeners are attached to the store, so they are freed before it. A listener that a test
        // makes without Listen is not in this vector, and the test frees it.
        for (TRecordsListNotificatorKx* Listener : Listeners) {
            Listener->Free();
        }
        Store->Free();
    }

    // A listener that writes "Tag:Action@Index" into Log for every announcement.
    TRecordsListNotificatorKx* Listen(const std::string& Tag) {
        auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
        // The tag is captured by copy because the handler runs long after Listen has returned.
        Listener->OnDataEvent = [this, Tag](TMemoryRecordKx*, int Index, TRecordsListNotification Action) {
            Log.push_back(Tag + ":" + ActionName(Action) + "@" + std::to_string(Index));
        };
        Listener->OnRecordMoved = [this, Tag](TMemoryRecordKx*, int OldIndex, int NewIndex) {
            Log.push_back(Tag + ":Moved " + std::to_string(OldIndex) + "->" + std::to_string(NewIndex));
        };
        Listener->SetDataObject(Store);
        Listeners.push_back(Listener);
        // Attaching sends the new listener a ListChanging and a ListChanged, which are dropped
        // here. Lines that earlier listeners wrote go with them.
        Log.clear();
        return Listener;
    }

    // Post attaches the record to the list, which owns it from then on; the returned pointer is
    // for looking at it.
    TMemoryRecordKx* Append(int Id, const String& Name) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(0, dvvValueKx, Variant(Id));
        Rec->SetDataValue(1, dvvValueKx, Variant(Name));
        Rec->Post();
        return Rec;
    }
    void Rename(int Index, const String& Name) {
        TMemoryRecordKx* Rec = List->GetRec(Index);
        Rec->Edit();
        Rec->SetDataValue(1, dvvValueKx, Variant(Name));
        Rec->Post();
    }
    // Under cached updates a record marked as deleted is still in the list, so its name is
    // included until the log is merged.
    std::vector<String> Names() const {
        std::vector<String> Result;
        for (int I = 0; I < List->Count(); ++I) {
            Result.push_back(List->GetRec(I)->GetDataValue(1, dvvValueKx).AsString());
        }
        return Result;
    }

    TMemTableDataKx* Store = nullptr;
    TRecordsListKx* List = nullptr;
    std::vector<TRecordsListNotificatorKx*> Listeners;
    std::vector<std::string> Log;
};

using Strings = std::vector<String>;
using LogLines = std::vector<std::string>;

// The store first calculates the record's fields, then each listener hears in registration order.
TEST_F(RecordsListKxTest, ListenersHearEachChangeInRegistrationOrderAfterTheFieldCalculation) {
    Listen("A");
    Listen("B");
    // The calculation writes into the same Log, which fixes its place among the announcements:
    // after both listeners heard Adding or Changing, before the first hears Added or Changed.
    Store->SetOnFieldCalculation([this](TMemoryRecordKx*, TVariantArrayKx&) { Log.push_back("calc"); });
    Append(1, u"Ann");
    EXPECT_EQ(Log, (LogLines{"A:Adding@0", "B:Adding@0", "calc", "A:Added@0", "B:Added@0"}));

    Log.clear();
    Rename(0, u"Amy");
    EXPECT_EQ(Log, (LogLines{"A:Changing@0", "B:Changing@0", "calc", "A:Changed@0", "B:Changed@0"}));

    Log.clear();
    // A delete runs no calculation, and Deleted still carries the index the record had before it
    // left.
    List->DeleteRecord(0);
    EXPECT_EQ(Log, (LogLines{"A:Deleting@0", "B:Deleting@0", "A:Deleted@0", "B:Deleted@0"}));
}

TEST_F(RecordsListKxTest, RegisteringAListenerAnnouncesToItAlone) {
    Listen("A");
    // Made without Listen so that its own first announcements stay in Log. The line for A is
    // absent from them: registering does not disturb listeners already there.
    auto* Late = New<TRecordsListNotificatorKx>(nullptr);
    Late->OnDataEvent = [this](TMemoryRecordKx*, int, TRecordsListNotification Action) {
        Log.push_back(std::string("late:") + ActionName(Action));
    };
    Late->SetDataObject(Store);
    EXPECT_EQ(Log, (LogLines{"late:ListChanging", "late:ListChanged"}));
    EXPECT_EQ(Store->Notificators().size(), 2u);
    // Freeing a listener also takes it off the store's list, so the store is not left calling a
    // dead object.
    Late->Free();
    EXPECT_EQ(Store->Notificators().size(), 1u);
}

TEST_F(RecordsListKxTest, WithoutCachedUpdatesEachChangeIsAppliedAtOnce) {
    TRecordsListNotificatorKx* Listener = Listen("A");
    std::vector<std::string> Applied;
    // The handler receives a separate store holding just the changed record, with one slot in its
    // change log. It runs during the Post or the delete that caused it.
    Listener->OnApplyUpdates = [&](TMemTableDataKx* Shadow) {
        TRecordsListKx* Shadows = Shadow->RecordsList();
        ASSERT_EQ(Shadows->Count(), 1);
        ASSERT_EQ(Shadows->DeltaList().size(), 1u);
        TMemoryRecordKx* Rec = Shadows->GetRec(0);
        const String Name = Rec->GetDataValue(1, dvvValueKx).AsString();
        switch (Rec->UpdateStatus()) {
        case usInserted:
            Applied.push_back("insert");
            // A value written to the shadow record comes back into the real one, so the record
            // appended with Id 1 reads 100 afterwards.
            Rec->SetDataValue(0, dvvValueKx, Variant(100)); // a key given by the server
            break;
        case usModified:
            // Exception serves here only to turn a UTF-16 String into narrow text through what().
            Applied.push_back(std::string("modify ") +
                              Exception(Rec->GetDataValue(1, dvvOldValueKx).AsString()).what() + "->" +
                              Exception(Name).what());
            break;
        default:
            // A delete is expected to land here; any other status would leave a "?" in the text
            // and fail the comparison below.
            Applied.push_back(std::string("delete ") + (Rec->UpdateStatus() == usDeleted ? "logged" : "?"));
        }
    };
    TMemoryRecordKx* Rec = Append(1, u"Ann");
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 100);
    Rename(0, u"Bob");
    List->DeleteRecord(0);
    EXPECT_EQ(Applied, (LogLines{"insert", "modify Ann->Bob", "delete logged"}));
    EXPECT_FALSE(List->HasCachedChanges());
    EXPECT_EQ(List->Count(), 0);
}

TEST_F(RecordsListKxTest, CachedChangesAreLogged) {
    Append(1, u"Ann");
    Append(2, u"Bob");
    Listen("A");
    // Turned on after the first two records are posted, so those count as unmodified and only the
    // three changes that follow take slots in the log.
    List->SetCachedUpdates(true);
    TMemoryRecordKx* New = Append(3, u"Cid");
    Rename(0, u"Amy");
    List->DeleteRecord(1);

    EXPECT_EQ(New->UpdateStatus(), usInserted);
    EXPECT_EQ(List->GetRec(0)->UpdateStatus(), usModified);
    EXPECT_EQ(List->GetRec(1)->UpdateStatus(), usDeleted);
    EXPECT_EQ(List->Count(), 3); // a deletion only marks the record
    EXPECT_EQ(List->DeltaList().size(), 3u);
    // The last announcement is MarkedForDel and not Deleted, since the record keeps its place in
    // the list until the merge.
    EXPECT_EQ(Log.back(), "A:MarkedForDel@1");
    EXPECT_EQ(MessageOf([&] { List->DeleteRecord(1); }), u"Can't MarkDel the Deleted record");
    List->CheckInvariants();
}

TEST_F(RecordsListKxTest, AnInsertDeletedAgainLeavesAnEmptySlot) {
    List->SetCachedUpdates(true);
    Append(1, u"Ann");
    // An insert that was still only in the log needs no deletion mark: the record leaves the list
    // at once. Its slot stays as a null pointer so code that walks the delta list must expect
    // nulls, and the empty slot counts as a cached change until the merge.
    List->DeleteRecord(0);
    EXPECT_EQ(List->Count(), 0);
    ASSERT_EQ(List->DeltaList().size(), 1u);
    EXPECT_EQ(List->DeltaList()[0], nullptr);
    EXPECT_TRUE(List->HasCachedChanges());
    List->MergeChangeLog();
    EXPECT_FALSE(List->HasCachedChanges());
}

TEST_F(RecordsListKxTest, CancelUpdatesUndoesTheWholeLog) {
    Append(1, u"Ann");
    Append(2, u"Bob");
    Append(3, u"Cid");
    List->SetCachedUpdates(true);
    Rename(0, u"Amy");
    // A second edit must not replace the saved old values: after Ann, Amy, Ada the cancel has to
    // give Ann and not Amy.
    Rename(0, u"Ada");
    List->DeleteRecord(1);
    Append(4, u"Dan");
    Listen("A");

    // Each kind of change is undone in its own way: Ada gets her old values back, Bob loses his
    // deletion mark and the inserted Dan is removed.
    List->CancelUpdates();

    EXPECT_EQ(Names(), (Strings{u"Ann", u"Bob", u"Cid"}));
    for (int I = 0; I < List->Count(); ++I) {
        EXPECT_EQ(List->GetRec(I)->UpdateStatus(), usUnmodified);
        // An update index of -1 means the record has no slot in the change log.
        EXPECT_EQ(List->GetRec(I)->UpdateIndex(), -1);
    }
    EXPECT_FALSE(List->HasCachedChanges());
    // However many records were restored, listeners get one ListChanged, with -1 because it
    // concerns no single record.
    EXPECT_EQ(Log, (LogLines{"A:ListChanged@-1"}));
    List->CheckInvariants();
}

// Editing and then deleting a record under cached updates keeps its old values, so cancelling the
// log brings back the values from before the edit, not only the record.
TEST_F(RecordsListKxTest, CancellingAnEditedAndDeletedRecordRestoresItsFirstValues) {
    Append(1, u"Ann");
    List->SetCachedUpdates(true);
    Rename(0, u"Amy");
    List->DeleteRecord(0);
    ASSERT_EQ(List->GetRec(0)->UpdateStatus(), usDeleted);
    List->CancelUpdates();
    EXPECT_EQ(Names(), (Strings{u"Ann"}));

    // The cancel left the record clean with cached updates still on, so the same edit and delete
    // can be repeated and this time accepted, which removes the record.
    Rename(0, u"Amy");
    List->DeleteRecord(0);
    List->MergeChangeLog();
    EXPECT_EQ(List->Count(), 0);
}

// A record marked modified without old values (its status set directly) stopped the cancel there,
// so the records before it kept their changes and the log kept its slots.
TEST_F(RecordsListKxTest, CancelUpdatesGoesOnPastAModifiedRecordWithoutOldValues) {
    Append(1, u"Ann");
    Append(2, u"Bob");
    List->SetCachedUpdates(true);
    Rename(0, u"Amy");
    // Setting the status directly skips Edit, so there are no old values to restore. The cancel
    // can only reset the status, and the name stays Bob.
    List->GetRec(1)->SetUpdateStatus(usModified);

    List->CancelUpdates();

    EXPECT_EQ(Names(), (Strings{u"Ann", u"Bob"}));
    EXPECT_EQ(List->GetRec(0)->UpdateStatus(), usUnmodified);
    EXPECT_EQ(List->GetRec(1)->UpdateStatus(), usUnmodified);
    EXPECT_FALSE(List->HasCachedChanges());
}

TEST_F(RecordsListKxTest, MergingSeveralSlotsAnnouncesOneListChange) {
    Append(1, u"Ann");
    Append(2, u"Bob");
    Append(3, u"Cid");
    List->SetCachedUpdates(true);
    // The delete only marks the record, so no index shifts: Cid is still at 2 for the rename, and
    // Bob at 1 for the next delete.
    List->DeleteRecord(0);
    Rename(2, u"Cy");
    List->DeleteRecord(1);
    Listen("A");

    List->MergeChangeLog();

    EXPECT_EQ(Names(), (Strings{u"Cy"}));
    EXPECT_EQ(List->GetRec(0)->Index(), 0);
    EXPECT_EQ(List->GetRec(0)->UpdateStatus(), usUnmodified);
    // Accepting a change drops the old values too, so a later cancel cannot bring back Cid.
    EXPECT_FALSE(List->GetRec(0)->HasOldData());
    EXPECT_FALSE(List->HasCachedChanges());
    EXPECT_EQ(Log, (LogLines{"A:ListChanged@-1"}));
    List->CheckInvariants();
}

TEST_F(RecordsListKxTest, MergingOneDeletedRecordAnnouncesItsRemoval) {
    Append(1, u"Ann");
    Append(2, u"Bob");
    List->SetCachedUpdates(true);
    List->DeleteRecord(0);
    Listen("A");
    List->MergeChangeLog();
    // A log of one slot is announced as the ordinary removal of a record, with its index, where
    // several slots give a single ListChanged.
    EXPECT_EQ(Log, (LogLines{"A:Deleting@0", "A:Deleted@0"}));
    EXPECT_EQ(Names(), (Strings{u"Bob"}));
    List->CheckInvariants();
}

// Clearing the list forgot the records waiting in its deleted list; they are freed now (the leak
// shows under a leak checker), and the list is empty either way.
TEST_F(RecordsListKxTest, ClearAlsoFreesTheDeletedRecords) {
    Append(1, u"Ann");
    List->SetCachedUpdates(true);
    List->DeleteRecord(0);
    List->GetRec(0)->MergeChanges(); // waits in the deleted list until the log is merged
    // Cached updates are still on, so this insert takes a slot in the log. Clear thus meets an
    // attached record, a waiting one and pending changes together.
    Append(2, u"Bob");
    Listen("A");
    List->Clear();
    EXPECT_EQ(List->Count(), 0);
    EXPECT_FALSE(List->HasCachedChanges());
    EXPECT_EQ(Log, (LogLines{"A:ListChanged@-1"}));
}

TEST_F(RecordsListKxTest, MoveRenumbersAndAnnouncesOneMove) {
    for (int I = 0; I < 4; ++I) {
        Append(I, String(1, static_cast<Char>(u'a' + I)));
    }
    Listen("A");
    // A move to the record's own position changes nothing and stays silent.
    List->Move(2, 2);
    EXPECT_TRUE(Log.empty());
    // The target is the position the record ends at: a goes from 0 to 3 and the other three shift
    // down by one. Only a is announced, so a listener has to work out the shifts itself.
    List->Move(0, 3);
    EXPECT_EQ(Names(), (Strings{u"b", u"c", u"d", u"a"}));
    EXPECT_EQ(Log, (LogLines{"A:Moved 0->3"}));
    List->CheckInvariants();
}

TEST_F(RecordsListKxTest, InsertRecordPutsARecordInPlace) {
    Append(1, u"a");
    Append(2, u"c");
    TMemoryRecordKx* Rec = List->NewRecord();
    Rec->SetDataValue(1, dvvValueKx, Variant(u"b"));
    // Attaches the record without a Post, at the given position; c moves from 1 to 2. Once
    // attached it cannot be added again.
    List->InsertRecord(1, Rec);
    EXPECT_EQ(Names(), (Strings{u"a", u"b", u"c"}));
    EXPECT_EQ(MessageOf([&] { List->AddRecord(Rec); }), u"The record is already attached to RecordsList.");

    auto* Other = New<TMemTableDataKx>(nullptr);
    // A record belongs to the list that created it, even before it is attached, so another list
    // refuses it.
    TMemoryRecordKx* Stranger = Other->RecordsList()->NewRecord();
    EXPECT_EQ(MessageOf([&] { List->AddRecord(Stranger); }), u"Record.RecordsList is not the same.");
    Stranger->Cancel();
    Other->Free();
    List->CheckInvariants();
}

TEST_F(RecordsListKxTest, AnUpdateBracketHoldsAnnouncementsBack) {
    Listen("A");
    List->BeginUpdate();
    // The brackets nest: the first EndUpdate leaves one open and stays silent. The second
    // announces one ListChanged in place of the Adding, Added, Changing and Changed held back.
    List->BeginUpdate();
    Append(1, u"Ann");
    Rename(0, u"Amy");
    List->EndUpdate();
    EXPECT_TRUE(Log.empty());
    List->EndUpdate();
    List->EndUpdate(); // unbalanced: nothing
    EXPECT_EQ(Log, (LogLines{"A:ListChanged@-1"}));
}

TEST_F(RecordsListKxTest, SortDataOrdersRecordsAndAnnouncesAListChange) {
    for (const char16_t* Name : {u"d", u"b", u"e", u"a", u"c"}) {
        // All records share the Id 0, so the names alone decide the order.
        Append(0, Name);
    }
    Listen("A");
    const TCompareRecords ByName = [](TMemoryRecordKx* R1, TMemoryRecordKx* R2, TObject*) {
        return CompareStr(R1->GetDataValue(1, dvvValueKx).AsString(), R2->GetDataValue(1, dvvValueKx).AsString());
    };
    // Reorders the list itself, and the null given here is what the comparison receives as its
    // third argument.
    List->SortData(ByName, nullptr);
    EXPECT_EQ(Names(), (Strings{u"a", u"b", u"c", u"d", u"e"}));
    EXPECT_EQ(Log, (LogLines{"A:ListChanged@-1"}));
    List->CheckInvariants();
}

TEST_F(RecordsListKxTest, OnlyAStoreOrNoneOwnsARecordsList) {
    auto* Owner = New<TComponent>(nullptr);
    // The refusal names the class of the wrong owner as its message.
    EXPECT_EQ(MessageOf([&] { New<TRecordsListKx>(Owner); }), u"TComponent");
    // Without a store the list has no field structure to count, hence the null store and the 0
    // values for a record.
    auto* Alone = New<TRecordsListKx>(nullptr);
    EXPECT_EQ(Alone->MemTableData(), nullptr);
    EXPECT_EQ(Alone->RecValCount(), 0);
    Alone->Free();
    Owner->Free();
}

} // namespace
} // namespace kx
