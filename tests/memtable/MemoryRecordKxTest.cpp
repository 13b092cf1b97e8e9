// MemoryRecordKxTest.cpp: a record's value versions and edit states through edit, post, cancel and
// merge, and the conversions and refusals of its value access.
#include "memtable/MemoryRecordKx.h"
#include "DriverTestSupport.h"

#include "gridbase/ValueRoutinesKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace kx {
namespace {

using test::MessageOf;

// The fixture gives each test a fresh store with two fields, so position 0 is the integer Id and
// position 1 the string Name. The tests address values by these positions, so adding or reordering
// fields in SetUp breaks them.
class MemoryRecordKxTest : public ::testing::Test {
protected:
    // Both fields are created before any record, so each record the tests make starts with two
    // values.
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        TMTDataStructKx* Struct = Store->DataStruct();
        auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(u"Id");
        // The integer type is what later turns the text "12" into a varInteger and refuses "abc".
        Id->SetNumericDataType(fdtIntegerKx);
        Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"Name");
        List = Store->RecordsList();
    }
    // Freeing the store ends the fixture; List came from the store and is not freed separately.
    void TearDown() override { Store->Free(); }

    // NewRecord hands back a record in insert state that is not yet in the list, and Post is what
    // attaches it. If cached updates are already on, that Post is logged as an insertion; tests
    // that want a plain starting record call this before SetCachedUpdates(true).
    TMemoryRecordKx* Append(int Id, const String& Name) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(0, dvvValueKx, Variant(Id));
        Rec->SetDataValue(1, dvvValueKx, Variant(Name));
        Rec->Post();
        return Rec;
    }
    // Reads position 1, the Name; without a version argument it takes the record's present value.
    static String NameOf(const TMemoryRecordKx* Rec, TDataValueVersionKx Version = dvvValueKx) {
        return Rec->GetDataValue(1, Version).AsString();
    }

    TMemTableDataKx* Store = nullptr;
    TRecordsListKx* List = nullptr;
};

TEST_F(MemoryRecordKxTest, NewRecordIsDetachedWithNullValues) {
    TMemoryRecordKx* Rec = List->NewRecord();
    EXPECT_EQ(Rec->EditState(), resInsertKx);
    EXPECT_FALSE(Rec->Attached());
    EXPECT_EQ(Rec->UpdateIndex(), -1);
    EXPECT_EQ(Rec->UpdateStatus(), usUnmodified);
    // Untouched values must be Null rather than Unassigned, a difference the record keeps when
    // values are written.
    EXPECT_TRUE(Rec->GetDataValue(0, dvvValueKx).IsNull());
    EXPECT_TRUE(Rec->GetDataValue(1, dvvValueKx).IsNull());
    Rec->Cancel(); // frees it: it was never attached
    EXPECT_EQ(List->Count(), 0);
}

// Serial numbers are never handed out twice, so a bookmark of a deleted record cannot find a new one.
TEST_F(MemoryRecordKxTest, SerialNumbersAreNeverReused) {
    // The number is read at once because the next line deletes the record. A number derived from
    // the record count would give 1 again for the second record, since the list is empty by then;
    // the expected 2 rules that out.
    const UInt64 First = Append(1, u"a")->HashCode();
    List->DeleteRecord(0);
    const UInt64 Second = Append(2, u"b")->HashCode();
    EXPECT_EQ(First, 1u);
    EXPECT_EQ(Second, 2u);
}

TEST_F(MemoryRecordKxTest, EditKeepsACopyThatCancelRestores) {
    TMemoryRecordKx* Rec = Append(1, u"Ann");
    EXPECT_EQ(Rec->EditState(), resBrowseKx);
    Rec->Edit();
    Rec->SetDataValue(1, dvvValueKx, Variant(u"Bob"));
    // If this call took a new copy, the current value would become "Bob" and Cancel would restore
    // "Bob" instead of "Ann".
    Rec->Edit(); // a second Edit keeps the first copy
    Rec->SetDataValue(1, dvvValueKx, Variant(u"Cid"));
    // During an edit the current version reads the kept copy and the edit version reads what has
    // been written since. No cached change exists here, so the oldest value is also the copy's
    // "Ann", while the refresh version follows the edit.
    EXPECT_EQ(NameOf(Rec, dvvCurValueKx), u"Ann");
    EXPECT_EQ(NameOf(Rec, dvvEditValueKx), u"Cid");
    EXPECT_EQ(NameOf(Rec, dvvOldestValue), u"Ann");
    EXPECT_EQ(NameOf(Rec, dvvRefreshValue), u"Cid");
    Rec->Cancel();
    EXPECT_EQ(Rec->EditState(), resBrowseKx);
    EXPECT_EQ(NameOf(Rec), u"Ann");
    EXPECT_FALSE(Rec->HasEditData());
}

TEST_F(MemoryRecordKxTest, PostEndsTheEditAndDropsTheCopy) {
    TMemoryRecordKx* Rec = Append(1, u"Ann");
    Rec->Edit();
    Rec->SetDataValue(1, dvvValueKx, Variant(u"Bob"));
    Rec->Post();
    EXPECT_EQ(Rec->EditState(), resBrowseKx);
    // With the copy gone, the current version reads the posted value itself, and asking for the
    // edit version is an error rather than a fallback.
    EXPECT_EQ(NameOf(Rec, dvvCurValueKx), u"Bob");
    EXPECT_EQ(MessageOf([&] { Rec->GetDataValue(1, dvvEditValueKx); }),
              u"TMemoryRecordKx.GetDataValues: Edit values is not accessible.");
    // Old values come from a logged change and cached updates are off, so there are none. The
    // refusal of a write carries the same GetDataValues text as the refusal of a read.
    EXPECT_EQ(MessageOf([&] { Rec->SetDataValue(1, dvvOldValueKx, Variant(u"x")); }),
              u"TMemoryRecordKx.GetDataValues: Old values is not accessible.");
    EXPECT_EQ(MessageOf([&] { Rec->GetDataValues(u"Name", dvvOldValueKx); }),
              u"TMemoryRecordKx.GetDataValues: Old values is not accessible.");
}

// A refused Cancel must leave the record alone: on an attached record in browse state it neither
// frees it nor takes it out of the list, hence the count of 1.
TEST_F(MemoryRecordKxTest, PostAndCancelRefusedInBrowse) {
    TMemoryRecordKx* Rec = Append(1, u"Ann");
    EXPECT_EQ(MessageOf([&] { Rec->Post(); }), u"Dataset not in edit or insert mode");
    EXPECT_EQ(MessageOf([&] { Rec->Cancel(); }), u"Dataset not in edit or insert mode");
    EXPECT_EQ(Rec->EditState(), resBrowseKx);
    EXPECT_EQ(List->Count(), 1);
}

TEST_F(MemoryRecordKxTest, EditForRefreshLogsNothing) {
    TMemoryRecordKx* Rec = Append(1, u"Ann");
    // Caching is switched on so that an ordinary edit would be logged; the unmodified status after
    // Post then comes from the refresh state and not from caching being off.
    List->SetCachedUpdates(true);
    Rec->EditForRefresh();
    EXPECT_EQ(Rec->EditState(), resEditForRefresh);
    // No copy is kept in this state, so there are no edit values to read back.
    EXPECT_FALSE(Rec->HasEditData());
    Rec->SetDataValue(1, dvvValueKx, Variant(u"Server"));
    Rec->Post();
    EXPECT_EQ(Rec->EditState(), resBrowseKx);
    EXPECT_EQ(Rec->UpdateStatus(), usUnmodified);
    EXPECT_FALSE(List->HasCachedChanges());

    // An ordinary edit in progress blocks a refresh edit, and the refusal leaves the record in its
    // edit state.
    Rec->Edit();
    EXPECT_EQ(MessageOf([&] { Rec->EditForRefresh(); }),
              u"procedure TMemoryRecordKx.EditForRefresh: The MemoryRecord is in resEditKx state.");
    EXPECT_EQ(Rec->EditState(), resEditKx);
}

// Conversion happens when a value is written, so a later read gets the field's type and not the
// type that was passed in.
TEST_F(MemoryRecordKxTest, WrittenValuesTakeTheFieldsType) {
    TMemoryRecordKx* Rec = Append(1, u"Ann");
    Rec->SetDataValue(0, dvvValueKx, Variant(u"12"));
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).VarType(), varInteger);
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 12);
    Rec->SetDataValue(1, dvvValueKx, Variant(42));
    EXPECT_EQ(Rec->GetDataValue(1, dvvValueKx).VarType(), varString);
    // Null and Unassigned skip the cast and stay distinct from each other, even in a string field.
    Rec->SetDataValue(1, dvvValueKx, Null());
    EXPECT_TRUE(Rec->GetDataValue(1, dvvValueKx).IsNull());
    Rec->SetDataValue(1, dvvValueKx, Unassigned());
    EXPECT_TRUE(Rec->GetDataValue(1, dvvValueKx).IsEmpty());

    // The cast fails before the stored value is touched, so the earlier 12 survives.
    EXPECT_THROW(Rec->SetDataValue(0, dvvValueKx, Variant(u"abc")), EVariantError);
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 12);
    // Two fields make 0 and 1 the valid positions; 2 is the first one past the end.
    EXPECT_EQ(MessageOf([&] { Rec->GetDataValue(2, dvvValueKx); }), u"List index out of bounds (2)");
    EXPECT_EQ(MessageOf([&] { Rec->SetDataValue(-1, dvvValueKx, Variant(1)); }), u"List index out of bounds (-1)");
}

// Several values written at once take their fields' types as single writes do; a refused one
// leaves every value as it was.
TEST_F(MemoryRecordKxTest, ValuesAssignedTogetherAllOrNone) {
    TMemoryRecordKx* Rec = Append(1, u"Ann");
    // The pairs are deliberately out of field order: each value goes to the position it names, not
    // to its place in the list.
    Rec->AssignDataValues({{1, Variant(42)}, {0, Variant(u"12")}});
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).VarType(), varInteger);
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 12);
    EXPECT_EQ(Rec->GetDataValue(1, dvvValueKx).VarType(), varString);
    EXPECT_EQ(NameOf(Rec), u"42");

    // "Bob" converts without trouble and comes first, so writing pair by pair would leave it in
    // Name when "abc" fails. Name must still read "42" at the end, and the same holds for the Null
    // ahead of the bad position 2.
    EXPECT_THROW(Rec->AssignDataValues({{1, Variant(u"Bob")}, {0, Variant(u"abc")}}), EVariantError);
    EXPECT_EQ(MessageOf([&] {
                  Rec->AssignDataValues({{1, Null()}, {2, Variant(1)}});
              }),
              u"List index out of bounds (2)");
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 12);
    EXPECT_EQ(NameOf(Rec), u"42");
}

// A record made before its structure lost a field still holds a value for it. Values for all of its
// positions are converted in order and refused at the first position the structure no longer has,
// so a value before it that cannot be converted is what is reported; either way none is written.
TEST_F(MemoryRecordKxTest, AWholeAssignmentToARecordOfALostFieldIsRefusedWhereItReachesIt) {
    struct RefusalCase {
        // The value offered for position 0; whether it converts decides which refusal is reported.
        Variant Id;
        const Char* Message;
        const char* What;
    };
    const RefusalCase Cases[] = {
        {Variant(5), u"List index out of bounds (1)", "the lost position"},
        {Variant(u"abc"), u"Could not convert variant of type (UnicodeString) into type (Integer)", "an earlier cast"},
    };
    TMemoryRecordKx* Rec = List->NewRecord();
    Rec->SetDataValue(0, dvvValueKx, Variant(7));
    // Freeing the field takes it out of the structure, leaving one valid position, 0, while the
    // record still holds two values.
    Store->DataStruct()->FindField(u"Name")->Free();
    for (const RefusalCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // With 5, position 0 converts and the refusal comes at position 1; with "abc", the cast at
        // position 0 fails first and position 1 is not reached.
        EXPECT_EQ(MessageOf([&] { Rec->AssignDataValues({{0, Case.Id}, {1, Variant(u"Bob")}}); }), Case.Message);
        EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 7);
    }
    // The record was never posted, so it is not in the list and the test has to free it.
    Rec->Free();
}

TEST_F(MemoryRecordKxTest, ValuesByFieldNames) {
    TMemoryRecordKx* Rec = Append(7, u"Ann");
    // Names are split at semicolons, the space after one is ignored, and the result is an array
    // from 0 in the order of the names.
    const Variant Both = Rec->GetDataValues(u"Id; Name", dvvValueKx);
    ASSERT_TRUE(Both.IsArray());
    EXPECT_EQ(VarArrayLowBound(Both), 0);
    EXPECT_EQ(VarArrayHighBound(Both), 1);
    EXPECT_EQ(Both.GetElement(0).AsInteger(), 7);
    EXPECT_EQ(Both.GetElement(1).AsString(), u"Ann");
    // A single name gives the bare value instead of a one-element array, and letter case does not
    // matter.
    EXPECT_EQ(Rec->GetDataValues(u"name", dvvValueKx).AsString(), u"Ann");

    // Elements pair with names by order, so "Bob" goes to Name and "8" to Id, where it is
    // converted to the integer 8.
    Rec->SetDataValues(u"Name;Id", dvvValueKx, VarArrayOf({Variant(u"Bob"), Variant(u"8")}));
    EXPECT_EQ(NameOf(Rec), u"Bob");
    EXPECT_EQ(Rec->GetDataValue(0, dvvValueKx).AsInteger(), 8);

    // An unknown name is refused differently on each side: reading names the missing field,
    // writing reports the position -1.
    EXPECT_EQ(MessageOf([&] { Rec->GetDataValues(u"Price", dvvValueKx); }), u"Field 'Price' not found");
    EXPECT_EQ(MessageOf([&] { Rec->SetDataValues(u"Price", dvvValueKx, Variant(1)); }),
              u"List index out of bounds (-1)");

    EXPECT_EQ(Rec->GetDataIndexValues({}, dvvValueKx).AsString(), u"");
    EXPECT_EQ(Rec->GetDataIndexValues({1}, dvvValueKx).AsString(), u"Bob");
    EXPECT_TRUE(VariantsEqual(Rec->GetDataIndexValues({1, 0}, dvvValueKx), Rec->GetDataValues(u"Name;Id", dvvValueKx)))
        << "several positions give the whole key, as several names do";
}

TEST_F(MemoryRecordKxTest, CachedEditsKeepTheValuesOfTheFirstEdit) {
    TMemoryRecordKx* Plain = Append(1, u"Ann");
    List->SetCachedUpdates(true);
    // The second round would replace the old value with "Bob" if each edit saved its own; the old
    // and oldest versions must both stay at "Ann".
    for (const char16_t* Name : {u"Bob", u"Cid"}) {
        Plain->Edit();
        Plain->SetDataValue(1, dvvValueKx, Variant(Name));
        Plain->Post();
    }
    EXPECT_EQ(Plain->UpdateStatus(), usModified);
    EXPECT_EQ(Plain->UpdateIndex(), 0);
    EXPECT_EQ(NameOf(Plain, dvvOldValueKx), u"Ann");
    EXPECT_EQ(NameOf(Plain, dvvOldestValue), u"Ann");

    // Appended with caching on, so its Post is already logged, at index 1 after Plain. Later edits
    // leave it an insertion, and it has no old values because there was no earlier state to keep.
    TMemoryRecordKx* Inserted = Append(2, u"Dan");
    for (int I = 0; I < 2; ++I) {
        Inserted->Edit();
        Inserted->SetDataValue(1, dvvValueKx, Variant(u"Eve"));
        Inserted->Post();
    }
    EXPECT_EQ(Inserted->UpdateStatus(), usInserted);
    EXPECT_EQ(Inserted->UpdateIndex(), 1);
    EXPECT_FALSE(Inserted->HasOldData());
    // Five posts were made under caching, two for Plain and three for Inserted, yet there is one
    // log entry per record.
    EXPECT_EQ(List->DeltaList().size(), 2u);
    List->CheckInvariants();
}

TEST_F(MemoryRecordKxTest, MergeChangesAcceptsTheLoggedChange) {
    TMemoryRecordKx* Edited = Append(1, u"Ann");
    Append(2, u"Bob");
    // Caching starts after both appends, so the log holds just the edit at index 0 and the
    // deletion after it.
    List->SetCachedUpdates(true);
    Edited->Edit();
    Edited->SetDataValue(1, dvvValueKx, Variant(u"Amy"));
    Edited->Post();
    List->DeleteRecord(1);

    Edited->MergeChanges();
    EXPECT_EQ(Edited->UpdateStatus(), usUnmodified);
    EXPECT_EQ(Edited->UpdateIndex(), -1);
    EXPECT_FALSE(Edited->HasOldData());
    EXPECT_EQ(NameOf(Edited), u"Amy");
    // Merging empties the entry's slot instead of closing the gap, so the deletion logged after it
    // keeps its index.
    EXPECT_EQ(List->DeltaList()[0], nullptr);

    // The deleted record can still be reached through GetRec until its change is merged; merging
    // the deletion is what brings the count down to 1.
    List->GetRec(1)->MergeChanges();
    EXPECT_EQ(List->Count(), 1);
    // Cleanup removes the slots that merging emptied, and with both changes accepted nothing
    // remains in the log.
    List->CleanupChangedRecs();
    EXPECT_TRUE(List->DeltaList().empty());
    List->CheckInvariants();
}

} // namespace
} // namespace kx
