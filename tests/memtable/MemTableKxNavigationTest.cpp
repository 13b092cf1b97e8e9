// MemTableKxNavigationTest.cpp: the in-memory dataset's bookmarks, instant reads, record-buffer
// pool, view-update bracket, shared store, cached updates, BCD checks and component streaming.
#include "memtable/MemTableKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsViewKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataLink.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kx {
namespace {

using test::AddInteger;
using test::AddString;
using test::MakeTable;
using test::MessageOf;
using test::TelTableTest;

class MemTableKxNavigationTest : public TelTableTest {
protected:
    void SetUp() override {
        TelTableTest::SetUp();
        for (int I = 1; I <= 4; ++I) {
            AppendTel(u"+700" + IntToStr(I), I, u"row " + IntToStr(I));
        }
    }
    int TelID() { return Table->FieldByName(u"TelID")->AsInteger(); }
};

TEST_F(MemTableKxNavigationTest, GotoBookmarkReturnsToTheRowAndResolvesToItsNumber) {
    Table->SetRecNo(3);
    const TBookmark Mark = Table->GetBookmark();
    Table->First();
    Table->GotoBookmark(Mark);
    EXPECT_EQ(TelID(), 3);
    EXPECT_TRUE(Table->BookmarkValid(Mark));
    EXPECT_EQ(Table->BookmarkToRecNo(Mark), 3);
    EXPECT_EQ(Table->InstantReadIndexOfBookmark(Mark), 2);
    // Rows inserted before it move the row; the bookmark follows its record, not its old place.
    Table->First();
    Table->Insert();
    Table->FieldByName(u"TelID")->SetAsInteger(0);
    Table->Post();
    EXPECT_EQ(Table->BookmarkToRecNo(Mark), 4);
    Table->GotoBookmark(Mark);
    EXPECT_EQ(TelID(), 3);
}

// Regression: a bookmark named its row by the record's address alone, so after the record was
// freed a new record at the same address answered for it.
TEST_F(MemTableKxNavigationTest, ABookmarkOfADeletedRecordNeverResolvesToANewerRecord) {
    Table->SetRecNo(2);
    const TBookmark Mark = Table->GetBookmark();
    Table->Delete();
    for (int I = 0; I < 8; ++I) {
        AppendTel(u"+7100", 100 + I, u"new");
    }
    EXPECT_FALSE(Table->BookmarkValid(Mark));
    EXPECT_EQ(Table->BookmarkToRecNo(Mark), 0);
    EXPECT_EQ(Table->InstantReadIndexOfBookmark(Mark), -1);
    EXPECT_EQ(MessageOf([&] { Table->GotoBookmark(Mark); }), u"T: Record not found");
}

TEST_F(MemTableKxNavigationTest, CompareBookmarksOrdersByRecordPlaceAndEmptyFirst) {
    Table->SetRecNo(1);
    const TBookmark First = Table->GetBookmark();
    Table->SetRecNo(3);
    const TBookmark Third = Table->GetBookmark();
    Table->SetRecNo(4);
    const TBookmark Fourth = Table->GetBookmark();
    const TBookmark None;
    EXPECT_EQ(Table->CompareBookmarks(First, Third), -1);
    EXPECT_EQ(Table->CompareBookmarks(Third, First), 1);
    EXPECT_EQ(Table->CompareBookmarks(Third, Third), 0);
    EXPECT_EQ(Table->CompareBookmarks(None, Third), -1);
    EXPECT_EQ(Table->CompareBookmarks(Third, None), 1);
    EXPECT_EQ(Table->CompareBookmarks(None, None), 0);
    EXPECT_FALSE(Table->BookmarkValid(None));
    Table->Delete();
    Table->SetRecNo(3);
    Table->Delete();
    EXPECT_EQ(Table->CompareBookmarks(Third, Fourth), 0) << "bookmarks of deleted records compare equal";
}

// Regression: a bookmark whose record kept its view row across a re-sort answered with its place
// in the old order, so two bookmarks compared as equal or in the old order.
TEST_F(MemTableKxNavigationTest, BookmarksCompareInTheNewOrderAfterAReSortUnderAFilter) {
    Table->SetFilter(u"TelID > 1");
    Table->SetFiltered(true);
    Table->SetSortOrder(u"TelID DESC");
    auto MarkOf = [&](int Id) {
        EXPECT_TRUE(Table->Locate(u"TelID", Variant(Id), TLocateOptions{}));
        return Table->GetBookmark();
    };
    const TBookmark Three = MarkOf(3); // view row 1 in both orders
    const TBookmark Two = MarkOf(2);
    ASSERT_EQ(Table->CompareBookmarks(Three, Two), -1);
    Table->SetSortOrder(u"TelID");
    EXPECT_EQ(Table->CompareBookmarks(Three, Two), 1);
    EXPECT_EQ(Table->CompareBookmarks(Two, Three), -1);
}

TEST_F(MemTableKxNavigationTest, InstantReadShowsAnotherRowWithoutMovingTheCursor) {
    Table->SetRecNo(1);
    Table->InstantReadEnter(2);
    EXPECT_EQ(TelID(), 3);
    EXPECT_EQ(Table->RecNo(), 3);
    EXPECT_EQ(Table->BookmarkToRecNo(Table->GetBookmark()), 3);
    Table->InstantReadLeave();
    EXPECT_FALSE(Table->InstantReadMode());
    EXPECT_EQ(TelID(), 1);
}

// Refusing a row outside the view before a buffer is pushed keeps enter and leave balanced.
TEST_F(MemTableKxNavigationTest, InstantReadOutsideTheViewIsRefusedBeforeAnythingChanges) {
    for (int Row : {-1, 4, 100}) {
        SCOPED_TRACE(Row);
        EXPECT_NE(MessageOf([&] { Table->InstantReadEnter(Row); }), u"(nothing raised)");
        EXPECT_FALSE(Table->InstantReadMode());
    }
    EXPECT_EQ(MessageOf([&] { Table->InstantReadLeave(); }), u"TCustomMemTableKx not in instant read mode.");
}

TEST_F(MemTableKxNavigationTest, InstantReadOfTheEditedRowShowsTheTypedValues) {
    Table->SetRecNo(2);
    Table->Edit();
    Table->FieldByName(u"rem")->SetAsString(u"typing");
    Table->InstantReadEnter(1);
    EXPECT_EQ(Table->FieldByName(u"rem")->AsString(), u"typing");
    Table->InstantReadLeave();
    Table->InstantReadEnter(0);
    EXPECT_EQ(Table->FieldByName(u"rem")->AsString(), u"row 1");
    Table->InstantReadLeave();
    Table->Cancel();
}

// Regression: an index search answered "not found" when the record the index landed on was
// hidden by the view, although another record of the same key was shown.
TEST_F(MemTableKxNavigationTest, AnIndexedLocateFindsAShownRecordWhenTheFirstOfItsKeyIsHidden) {
    Table->Close();
    Table->IndexDefs().Add(u"ByNumber", u"Number", {});
    Table->Open();
    AppendTel(u"+7002", 20, u"same number, shown");
    Table->RecordsView()->OnFilterRecord = [](TMemoryRecordKx* Rec, TMemRecViewKx*) {
        return Rec->GetDataValue(1, dvvValueKx).AsInteger() != 2;
    };
    Table->RecordsView()->RefreshFilteredRecsList();
    ASSERT_EQ(Table->RecordCount(), 4);
    EXPECT_TRUE(Table->Locate(u"Number", Variant(String(u"+7002")), {}));
    EXPECT_EQ(TelID(), 20);
    EXPECT_FALSE(Table->Locate(u"Number", Variant(String(u"+7009")), {}));
    EXPECT_EQ(TelID(), 20);
}

// Fault: with an index on exactly the key fields the search raised where the scan answers "not
// found": a key that does not compare with the field (a text for an integer field, one value for
// two key fields) failed in the index, so a lookup field or a typed search over an indexed number
// column raised instead of finding nothing.
TEST_F(MemTableKxNavigationTest, AKeyThatDoesNotCompareIsNotFoundWithOrWithoutAnIndex) {
    struct Case {
        const char16_t* Fields;
        Variant Key;
        const char* What;
    };
    const Case Cases[] = {
        {u"TelID", Variant(u"x"), "a text for an integer field"},
        {u"TelID;Number", Variant(3), "one value for two key fields"},
    };
    for (const bool Indexed : {false, true}) {
        if (Indexed) {
            Table->Close();
            Table->IndexDefs().Add(u"ById", u"TelID", {});
            Table->IndexDefs().Add(u"ByBoth", u"TelID;Number", {});
            Table->Open();
        }
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.What) + (Indexed ? ", indexed" : ", scanned"));
            Table->SetRecNo(2);
            bool Found = true;
            EXPECT_NO_THROW(Found = Table->Locate(C.Fields, C.Key, {}));
            EXPECT_FALSE(Found);
            EXPECT_EQ(TelID(), 2) << "the cursor stays";
            Variant Value = Variant(1);
            EXPECT_NO_THROW(Value = Table->Lookup(C.Fields, C.Key, u"Number"));
            EXPECT_TRUE(Value.IsEmpty());
        }
        // Keys that compare are found, through the index when there is one.
        EXPECT_TRUE(Table->Locate(u"TelID", Variant(3), {}));
        EXPECT_EQ(TelID(), 3);
        EXPECT_TRUE(
            Table->Locate(u"TelID;Number", VarArrayOf(std::vector<Variant>{Variant(4), Variant(u"+7004")}), {}));
        EXPECT_EQ(TelID(), 4);
    }
}

TEST_F(MemTableKxNavigationTest, GotoRecordMakesARecordObjectCurrent) {
    Table->SetRecNo(4);
    TMemoryRecordKx* Fourth = Table->Rec();
    Table->First();
    EXPECT_TRUE(Table->GotoRecord(Fourth));
    EXPECT_EQ(TelID(), 4);
    EXPECT_FALSE(Table->GotoRecord(nullptr));
}

TEST_F(MemTableKxNavigationTest, CachedDeleteStaysInTheLogUntilCancelUpdatesBringsItBack) {
    Table->SetCachedUpdates(true);
    Table->SetRecNo(2);
    TMemoryRecordKx* Second = Table->Rec();
    Table->Delete();
    EXPECT_EQ(Table->RecordCount(), 3);
    EXPECT_EQ(Second->UpdateStatus(), usDeleted) << "the record waits in the log";
    Table->CancelUpdates();
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(MemTableKxNavigationTest, ApplyUpdatesMergesTheLogAndLeavesEveryRecordUnmodified) {
    Table->SetCachedUpdates(true);
    Table->SetRecNo(1);
    Table->Edit();
    Table->FieldByName(u"rem")->SetAsString(u"edited");
    Table->Post();
    EXPECT_EQ(Table->UpdateStatus(), usModified);
    AppendTel(u"+7005", 5, u"new");
    EXPECT_EQ(Table->UpdateStatus(), usInserted);
    Table->SetRecNo(3);
    Table->Delete();
    EXPECT_EQ(Table->ApplyUpdates(-1), 0);
    std::vector<TUpdateStatus> Statuses;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        Statuses.push_back(Table->UpdateStatus());
    }
    EXPECT_EQ(Statuses, std::vector<TUpdateStatus>(4, usUnmodified));
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "2", "4", "5"}));
}

TEST_F(MemTableKxNavigationTest, WithoutCachedUpdatesADeleteIsGoneAtOnce) {
    Table->SetRecNo(2);
    Table->Delete();
    Table->CancelUpdates();
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "3", "4"}));
    Table->EmptyTable();
    EXPECT_EQ(Table->UpdateStatus(), usUnmodified) << "no row: unmodified";
}

TEST_F(MemTableKxNavigationTest, AResyncInsideTheBracketWaitsForABracketClosedWithResync) {
    TDataSource* Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    int Changes = 0;
    Source->OnDataChange = [&](TObject*, TField*) { ++Changes; };
    Table->BeginViewUpdate();
    Table->Resync({});
    Table->EndViewUpdate(false);
    EXPECT_EQ(Changes, 0);
    Table->BeginViewUpdate();
    Table->EndViewUpdate(true);
    EXPECT_EQ(Changes, 1);
    Table->BeginViewUpdate();
    Table->EndViewUpdate(true);
    EXPECT_EQ(Changes, 1) << "nothing held any more";
    Source->Free();
}

TEST_F(MemTableKxNavigationTest, TwoTablesSharingAStoreSeeEachOthersRecords) {
    TMemTableKx* Other = MakeTable(u"Other");
    Other->SetExternalMemData(Table);
    Other->Open();
    EXPECT_EQ(Other->RecordCount(), 4);
    Other->Append();
    Other->FieldByName(u"TelID")->SetAsInteger(5);
    Other->Post();
    EXPECT_EQ(Table->RecordCount(), 5);
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(MessageOf([&] { Other->SetExternalMemData(Other); }), u"Circular datalinks are not allowed");
    EXPECT_EQ(Other->ExternalMemData(), Table);
    // Back on its own store, which has no structure: the table cannot reopen.
    EXPECT_EQ(MessageOf([&] { Other->SetExternalMemData(nullptr); }), u"Other: MemTable doesn't have data.");
    EXPECT_FALSE(Other->Active());
    Other->Free();
    EXPECT_EQ(Table->RecordCount(), 5);
}

// Fault: freeing the store table made a table sharing its store go back to its own store and reopen
// there; without a structure of its own that open raised out of the store table's Free, which was
// left half done (and ended the program where the free ran in a destructor). The sharing table now
// stays closed then, and reopens on a store of its own that has fields.
TEST_F(MemTableKxNavigationTest, FreeingTheStoreTableRaisesNothingAndTheSharingTableLetsItGo) {
    struct TCase {
        const char* What;
        bool OwnFields;
    };
    const TCase Cases[] = {{"no structure of its own", false}, {"a structure of its own", true}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TMemTableKx* Store = MakeTable(u"Store");
        AddInteger(Store, u"ID");
        Store->Open();
        Store->Append();
        Store->FieldByName(u"ID")->SetAsInteger(1);
        Store->Post();
        TMemTableKx* Other = MakeTable(u"Other");
        if (Case.OwnFields) {
            AddInteger(Other, u"Own");
        }
        Other->SetExternalMemData(Store);
        Other->Open();
        EXPECT_EQ(MessageOf([&] { Store->Free(); }), u"(nothing raised)");
        EXPECT_EQ(Other->ExternalMemData(), nullptr);
        EXPECT_EQ(Other->Active(), Case.OwnFields);
        if (Case.OwnFields) {
            EXPECT_EQ(Other->RecordCount(), 0);
            EXPECT_NE(Other->FindField(u"Own"), nullptr);
        }
        Other->Free();
    }
}

// Fault: a field-value handler that left the table's instant read itself, while a search read rows
// in that mode, made the search's own leave fail in a clean-up that let nothing pass: the program
// ended. The failure reaches the caller as any error does, and the table reads its rows again.
TEST_F(MemTableKxNavigationTest, AHandlerLeavingTheInstantReadOfASearchRaisesToTheCaller) {
    struct TCase {
        const char* What;
        std::function<void()> Search;
    };
    const TCase Cases[] = {
        {"a Locate by field objects", [&] { Table->Locate(u"Number", Variant(u"+7003"), {loCaseInsensitive}); }},
        {"a Lookup", [&] { Table->Lookup(u"TelID", Variant(3), u"rem"); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->First();
        bool Armed = true;
        Table->OnGetFieldValue = [&](TCustomMemTableKx* MemTable, TField*, Variant&) {
            if (std::exchange(Armed, false)) {
                MemTable->InstantReadLeave();
            }
        };
        EXPECT_EQ(MessageOf(Case.Search), u"TCustomMemTableKx not in instant read mode.");
        Table->OnGetFieldValue = nullptr;
        EXPECT_FALSE(Table->InstantReadMode());
        EXPECT_EQ(TelID(), 1);
        EXPECT_TRUE(Table->Locate(u"Number", Variant(u"+7004"), {loCaseInsensitive}));
        EXPECT_EQ(TelID(), 4);
    }
}

// Fault: a sort of the records by a calculated field read each value in instant-read mode without
// leaving it when the read failed (a field-value handler refusing): the table stayed in that mode,
// and every later read showed the record of the failed comparison instead of the current row.
TEST(MemTableKxCalcSortTest, AFailingReadDuringASortByACalculatedFieldLeavesTheInstantRead) {
    TMemTableKx* Table = MakeTable(u"T");
    for (const auto& [Class, Name, Kind] : {std::tuple{&TIntegerField::StaticClass(), u"ID", fkData},
                                            {&TIntegerField::StaticClass(), u"Back", fkCalculated}}) {
        TField* Field = CreateFieldOfClass(*Class, Table);
        Field->SetFieldName(Name);
        Field->SetFieldKind(Kind);
        Field->SetDataSet(Table);
    }
    AddInteger(Table, u"ID");
    Table->OnCalcFields = [](TDataSet* DataSet) {
        DataSet->FieldByName(u"Back")->SetAsInteger(10 - DataSet->FieldByName(u"ID")->AsInteger());
    };
    Table->Open();
    for (int Id = 1; Id <= 3; ++Id) {
        Table->Append();
        Table->FieldByName(u"ID")->SetAsInteger(Id);
        Table->Post();
    }
    Table->First();
    bool Armed = false;
    Table->OnGetFieldValue = [&](TCustomMemTableKx*, TField* Field, Variant&) {
        if (Armed && Field->FieldName() == u"Back") {
            throw EConvertError(u"no value");
        }
    };
    Armed = true;
    EXPECT_EQ(MessageOf([&] { Table->SortByOrderText(u"Back"); }), u"no value");
    Armed = false;
    EXPECT_FALSE(Table->InstantReadMode());
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 1);
    Table->Last();
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 3) << "the records keep their order";
    Table->SortByOrderText(u"Back");
    Table->First();
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 3);
    Table->Free();
}

// Exposes the buffer pool, which only the dataset base uses.
class TPoolProbeTable : public TMemTableKx {
public:
    using TCustomMemTableKx::RecBuf;
    using TCustomMemTableKx::RecordCacheCount;
    using TCustomMemTableKx::RecordSize;
    using TCustomMemTableKx::ReleaseRecordBuffer;
    using TCustomMemTableKx::TakeRecordBuffer;
};

TEST(MemTableKxPoolTest, AReleasedBufferIsTakenAgainAndTheSizeIsSetByOpening) {
    auto* Table = New<TPoolProbeTable>(nullptr);
    AddInteger(Table, u"ID");
    AddString(Table, u"Name", 10, false);
    EXPECT_EQ(Table->RecordSize(), 0);
    Table->Open();
    EXPECT_EQ(Table->RecordSize(), 65535);
    const int Before = Table->RecordCacheCount();
    TRecordBuffer A = Table->TakeRecordBuffer();
    TRecordBuffer B = Table->TakeRecordBuffer();
    TRecordBuffer C = Table->TakeRecordBuffer();
    const TRecordBuffer Middle = B;
    Table->ReleaseRecordBuffer(B);
    EXPECT_EQ(B, 0);
    EXPECT_EQ(Table->RecBuf(Middle)->RecordNumber, -1);
    EXPECT_EQ(Table->TakeRecordBuffer(), Middle);
    EXPECT_EQ(Table->RecBuf(Middle)->ValueCount(), 2);
    EXPECT_TRUE(Table->RecBuf(Middle)->GetValue(Table->Fields()[0]).IsNull());
    // Only the end of the pool shrinks, and only while it keeps two spares beyond the base's
    // buffer count (1 here: one row, plus its scratch).
    Table->ReleaseRecordBuffer(A);
    EXPECT_EQ(Table->RecordCacheCount(), Before + 3) << "not the last entry";
    Table->ReleaseRecordBuffer(C);
    EXPECT_EQ(Table->RecordCacheCount(), Before + 2);
    TRecordBuffer Again = Middle;
    Table->ReleaseRecordBuffer(Again);
    EXPECT_EQ(Table->RecordCacheCount(), Before + 1);
    EXPECT_EQ(Table->RecordCacheCount(), Table->BufferCount() + 2) << "two spares stay";
    Table->Free();
}

struct BcdCase {
    double Value;
    double Stored;
    const Char* Message; // nullptr when the value is taken
};

TEST(MemTableKxBcdTest, ABcdFieldKeepsItsPrecisionAndRoundsToItsScale) {
    // Precision 5 and scale 2: below 10^3 in magnitude, negative values included; a scale below 4
    // rounds the currency value halves to even.
    const BcdCase Cases[] = {
        {999, 999, nullptr},           {999.99, 999.99, nullptr},     {1000, 0, u"BCD overflow"},
        {1000.5, 0, u"BCD overflow"},  {999.996, 0, u"BCD overflow"}, // rounds to 1000.00
        {1.125, 1.12, nullptr},        {1.135, 1.14, nullptr},        {-999, -999, nullptr},
        {-1000.5, 0, u"BCD overflow"}, {-5000, 0, u"BCD overflow"},
    };
    TMemTableKx* Table = MakeTable(u"B");
    auto* Amount = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Amount->SetFieldName(u"Amount");
    Amount->SetNumericDataType(fdtBCDKx);
    Amount->SetPrecision(5);
    Amount->SetScale(2);
    Table->Open();
    for (const BcdCase& Case : Cases) {
        SCOPED_TRACE(Case.Value);
        Table->Append();
        const String Message = MessageOf([&] { Table->FieldByName(u"Amount")->SetAsFloat(Case.Value); });
        if (Case.Message) {
            EXPECT_EQ(Message, Case.Message);
            EXPECT_TRUE(Table->FieldByName(u"Amount")->IsNull()) << "nothing is stored";
        } else {
            EXPECT_DOUBLE_EQ(Table->FieldByName(u"Amount")->AsFloat(), Case.Stored);
        }
        Table->Cancel();
    }
    Table->Free();
}

// Regression: the precision was checked on the value's double, and 99999999999999.9999, the
// largest value of precision 18 and scale 4, is 10^14 as a double: it was refused as an overflow.
// Checked in ten-thousandths, the largest value of each side is taken and the next refused.
TEST(MemTableKxBcdTest, TheLargestValueOfAPrecisionIsTaken) {
    const struct {
        Int64 Scaled;
        bool Taken;
    } Cases[] = {
        {999999999999999999, true},
        {-999999999999999999, true},
        {1000000000000000000, false},
        {-1000000000000000000, false},
    };
    TMemTableKx* Table = MakeTable(u"B");
    auto* Amount = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Amount->SetFieldName(u"Amount");
    Amount->SetNumericDataType(fdtBCDKx);
    Amount->SetPrecision(18);
    Amount->SetScale(4);
    Table->Open();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Scaled);
        Table->Append();
        TField* Field = Table->FieldByName(u"Amount");
        const String Message = MessageOf([&] { Field->SetAsCurrency(Currency::FromScaled(Case.Scaled)); });
        EXPECT_EQ(Message, Case.Taken ? String(u"(nothing raised)") : String(u"BCD overflow"));
        EXPECT_EQ(Field->IsNull() ? Int64{0} : Field->AsCurrency().Scaled, Case.Taken ? Case.Scaled : Int64{0});
        Table->Cancel();
    }
    Table->Free();
}

class MemTableKxStreamTest : public TelTableTest {
protected:
    static void SetUpTestSuite() {
        InitMemTableDataKxUnit();
        InitMemTableKxUnit();
    }
    static void TearDownTestSuite() {
        DoneMemTableKxUnit();
        DoneMemTableDataKxUnit();
    }
};

TEST_F(MemTableKxStreamTest, ATableReadFromAStreamOpensWithItsStructureAndRecords) {
    AppendTel(u"+79161234567", 1, u"Офис");
    AppendTel(u"+79031112233", 2, u"home");
    TMemoryStream* Stream = New<TMemoryStream>();
    {
        TWriter Writer(*Stream);
        Writer.WriteRootComponent(Table);
    }
    Stream->Seek(0, soBeginning);
    TMemTableKx* Copy = New<TMemTableKx>(nullptr);
    {
        TReader Reader(*Stream);
        Reader.ReadRootComponent(Copy);
    }
    Copy->Open();
    EXPECT_EQ(Copy->FieldCount(), 5);
    EXPECT_EQ(Copy->FieldByName(u"rem")->DataType(), ftWideString);
    EXPECT_EQ(dynamic_cast<TIntegerField*>(Copy->FieldByName(u"Hrs"))->MaxValue(), 23);
    ASSERT_EQ(Copy->RecordCount(), 2);
    Copy->Last();
    EXPECT_EQ(Copy->FieldByName(u"Number")->AsString(), u"+79031112233");
    Copy->First();
    EXPECT_EQ(Copy->FieldByName(u"rem")->AsString(), u"Офис");
    EXPECT_EQ(Copy->Options(), TMemTableOptionsKx{mtoPersistentStructKx});
    Copy->Free();
    Stream->Free();
}

// A table of a tree (Id, ParentId, Name) with tree settings, a sort order, a filter and a unique
// index, written to a component stream while open and read into a new table.
class MemTableKxSettingsStreamTest : public MemTableKxStreamTest {
protected:
    // In place of the telephone table.
    void SetUp() override {
        Table = test::MakeTreeTable();
        Table->IndexDefs().Add(u"ById", u"Id", TIndexOptions{ixUnique});
        Table->Open();
        // 6 is filtered out; the rest shows sorted by Name, descending, among siblings.
        const std::tuple<int, int, const char16_t*> Rows[] = {{1, 0, u"b"}, {2, 1, u"a"}, {3, 1, u"c"},
                                                              {4, 0, u"a"}, {5, 4, u"d"}, {6, 0, u"z"}};
        for (const auto& [Id, Parent, Name] : Rows) {
            test::AppendTreeRow(Table, Id, Parent, Name);
        }
        TMemTableTreeListKx* Tree = Table->TreeList();
        Tree->SetKeyFieldName(u"Id");
        Tree->SetRefParentFieldName(u"ParentId");
        Tree->SetDefaultNodeExpanded(true);
        Tree->SetActive(true);
        Table->SetSortOrder(u"Name DESC");
        Table->SetFilter(u"Id < 6");
        Table->SetFiltered(true);
    }

    // "Id@level" of every shown row, first to last.
    static std::vector<std::string> Shown(TMemTableKx* T) {
        std::vector<std::string> Result;
        for (T->First(); !T->Eof(); T->Next()) {
            Result.push_back(std::to_string(T->FieldByName(u"Id")->AsInteger()) + "@" +
                             std::to_string(T->TreeNodeLevel()));
        }
        return Result;
    }
};

TEST_F(MemTableKxSettingsStreamTest, ATableReadBackShowsTheSameRowsInTheSameOrderAndTree) {
    const std::vector<std::string> Expected = Shown(Table);
    ASSERT_EQ(Expected, (std::vector<std::string>{"1@1", "3@2", "2@2", "4@1", "5@2"}));

    TMemoryStream Stream;
    WriteComponentToStream(Stream, Table);
    Stream.SetPosition(0);
    TMemTableKx* Copy = New<TMemTableKx>(nullptr);
    ReadComponentFromStream(Stream, Copy);

    EXPECT_TRUE(Copy->Active()) << "opened after loading";
    EXPECT_TRUE(Copy->TreeList()->Active());
    EXPECT_EQ(Copy->SortOrder(), u"Name DESC");
    EXPECT_TRUE(Copy->Filtered());
    EXPECT_EQ(Copy->Filter(), u"Id < 6");
    EXPECT_EQ(Shown(Copy), Expected);

    ASSERT_EQ(Copy->IndexDefs().Count(), 1);
    EXPECT_EQ(Copy->IndexDefs().Items(0)->Fields(), u"Id");
    EXPECT_EQ(Copy->IndexDefs().Items(0)->Options(), TIndexOptions{ixUnique});
    Copy->Append();
    Copy->FieldByName(u"Id")->SetAsInteger(3);
    EXPECT_NE(MessageOf([&] { Copy->Post(); }), u"(nothing raised)") << "the unique index is in force";
    Copy->Cancel();
    Copy->Free();
}

} // namespace
} // namespace kx
