// MemTableKxGridTest.cpp: what the table offers grids: row-change notifications to receivers,
// instant reads around a shown insert row, range aggregates, tree queries and record moves.
#include "memtable/MemTableKx.h"

#include "MemTableKxTestSupport.h"
#include "gridbase/MemTableIntfKx.h"
#include "memtable/RecordsViewKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/classes/Component.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

using test::AddInteger;
using test::MakeTable;
using test::MessageOf;
using test::TelTableTest;
using test::Utf8;

// Writes each event as "ins 1", "chg 0", "del 2", "move 2<0" or "view".
class TRecordingReceiver : public TComponent, public IMTEventReceiverKx {
public:
    void HandleMemTableEvent(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) override {
        switch (Event) {
        case mtRowInsertedKx:
            Log.push_back("ins " + std::to_string(RowNum));
            break;
        case mtRowChangedKx:
            Log.push_back("chg " + std::to_string(RowNum));
            break;
        case mtRowDeletedKx:
            Log.push_back("del " + std::to_string(RowNum));
            break;
        case mtRowMovedKx:
            Log.push_back("move " + std::to_string(RowNum) + "<" + std::to_string(OldRowNum));
            break;
        case mtViewDataChangedKx:
            Log.push_back(RowNum == -1 && OldRowNum == -1 ? "view" : "view with rows");
            break;
        }
    }
    std::vector<std::string> Log;
};

using Events = std::vector<std::string>;

class MemTableKxGridTest : public TelTableTest {
protected:
    void SetUp() override {
        TelTableTest::SetUp();
        for (int I = 1; I <= 3; ++I) {
            AppendTel(u"+700" + IntToStr(I), I * 10, u"row " + IntToStr(I));
        }
        Receiver = New<TRecordingReceiver>(nullptr);
        Intf()->AddEventReceiver(Receiver);
        Receiver->Log.clear();
    }
    void TearDown() override {
        Receiver->Free();
        TelTableTest::TearDown();
    }
    IMemTableKx* Intf() { return dynamic_cast<IMemTableKx*>(static_cast<TDataSet*>(Table)); }
    std::string Number() { return Utf8(Table->FieldByName(u"Number")->AsString()); }
    void SetTelID(int Row, int Value) {
        Table->SetRecNo(Row + 1);
        Table->Edit();
        Table->FieldByName(u"TelID")->SetAsInteger(Value);
        Table->Post();
    }

    TRecordingReceiver* Receiver = nullptr;
};

TEST_F(MemTableKxGridTest, InsertThenCancelShowsAndRemovesTheNewRow) {
    Table->SetRecNo(2);
    Table->Insert();
    EXPECT_EQ(Receiver->Log, (Events{"ins 1"}));
    Table->Cancel();
    EXPECT_EQ(Receiver->Log, (Events{"ins 1", "del 1"}));
}

TEST_F(MemTableKxGridTest, PostedInsertArrivesBeforeTheShownRowGoes) {
    // The stored record is counted with the shown row still in place: it lands below it.
    Table->SetRecNo(2);
    Table->Insert();
    Table->FieldByName(u"Number")->SetAsString(u"new");
    Table->Post();
    EXPECT_EQ(Receiver->Log, (Events{"ins 1", "ins 2", "del 1"}));
    Table->SetRecNo(2);
    EXPECT_EQ(Number(), "new");
}

// An insert begun with the controls disabled: its own event is held and released later, and must
// not then push the shown insert row down as another row's insert would (the post's delete once
// named a row past the grid's last).
TEST_F(MemTableKxGridTest, AnInsertBegunWithTheControlsDisabledReportsTheSameRowsAtThePost) {
    Table->SetRecNo(2);
    Table->DisableControls();
    Table->Insert();
    Table->FieldByName(u"Number")->SetAsString(u"new");
    Table->EnableControls();
    EXPECT_EQ(Receiver->Log, (Events{"ins 1"}));
    Table->Post();
    EXPECT_EQ(Receiver->Log, (Events{"ins 1", "ins 2", "del 1"}));
}

TEST_F(MemTableKxGridTest, EditAndDeleteReportTheirRows) {
    SetTelID(1, 99);
    Table->SetRecNo(3);
    Table->Delete();
    EXPECT_EQ(Receiver->Log, (Events{"chg 1", "del 2"}));
}

TEST_F(MemTableKxGridTest, ChangeThatReordersASortedViewReportsAMoveThenTheChange) {
    Table->RecordsView()->SetSortOrder(u"TelID");
    Receiver->Log.clear();
    SetTelID(0, 35);
    EXPECT_EQ(Receiver->Log, (Events{"move 2<0", "chg 2"}));
    Table->SetRecNo(3);
    EXPECT_EQ(Table->FieldByName(u"TelID")->AsInteger(), 35);
}

TEST_F(MemTableKxGridTest, DisabledControlsHoldEventsAndReleaseThemOnce) {
    struct Case {
        int Changes;
        Events Expected;
    };
    const Case Cases[] = {
        {1, {"chg 0"}},
        {2, {"view"}},
        {3, {"view"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Changes);
        Receiver->Log.clear();
        Table->DisableControls();
        for (int I = 0; I < C.Changes; ++I) {
            SetTelID(0, 100 + I);
        }
        EXPECT_TRUE(Receiver->Log.empty());
        Table->EnableControls();
        EXPECT_EQ(Receiver->Log, C.Expected);
    }
    // MTEnableControls adds a whole-view change of its own, so even one change arrives as the view.
    Receiver->Log.clear();
    Intf()->MTDisableControls();
    SetTelID(0, 7);
    Intf()->MTEnableControls(false);
    EXPECT_EQ(Receiver->Log, (Events{"view"}));
}

// What the controls held reaches the receivers as something they can apply exactly: one held event
// as it was, and anything more as the whole view. A change that reorders a sorted
// view is a move and then a change; once the move was dropped and the change alone released, naming
// a row the receivers had not seen the record move to.
TEST_F(MemTableKxGridTest, HeldEventsAreReleasedAsOneExactEventOrAsTheWholeView) {
    Table->RecordsView()->SetSortOrder(u"TelID");
    struct Case {
        const char* What;
        std::function<void()> Change;
        Events Live;
        Events Held;
    };
    const Case Cases[] = {
        {"a change that keeps the row's place", [&] { SetTelID(0, 6); }, {"chg 0"}, {"chg 0"}},
        {"a change that moves the row", [&] { SetTelID(0, 35); }, {"move 2<0", "chg 2"}, {"view"}},
        {"a change that moves it back", [&] { SetTelID(2, 5); }, {"move 0<2", "chg 0"}, {"view"}},
    };
    for (bool Disabled : {false, true}) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.What) + (Disabled ? ", held" : ""));
            Receiver->Log.clear();
            if (Disabled) {
                Table->DisableControls();
            }
            C.Change();
            if (Disabled) {
                EXPECT_TRUE(Receiver->Log.empty());
                Table->EnableControls();
            }
            EXPECT_EQ(Receiver->Log, Disabled ? C.Held : C.Live);
        }
    }
}

TEST_F(MemTableKxGridTest, ReceiversAreRegisteredOnceAndDroppedWhenRemovedOrDestroyed) {
    Intf()->AddEventReceiver(Receiver);
    SetTelID(0, 1);
    EXPECT_EQ(Receiver->Log, (Events{"chg 0"}));
    Intf()->RemoveEventReceiver(Receiver);
    SetTelID(0, 2);
    EXPECT_EQ(Receiver->Log.size(), 1u);

    // A receiver destroyed while registered is never called again.
    auto* Dying = New<TRecordingReceiver>(nullptr);
    Intf()->AddEventReceiver(Dying);
    Dying->Free();
    SetTelID(0, 3);
    Intf()->AddEventReceiver(Receiver);
    SetTelID(0, 4);
    EXPECT_EQ(Receiver->Log, (Events{"chg 0", "chg 0"}));
}

TEST_F(MemTableKxGridTest, InstantReadsAroundTheShownInsertRow) {
    Table->SetRecNo(2);
    Table->Insert();
    Table->FieldByName(u"Number")->SetAsString(u"typed");
    EXPECT_EQ(Intf()->InstantReadRowCount(), 4);
    struct Case {
        int Row;
        const char* Number;
        int ViewRow;
    };
    const Case Cases[] = {
        {0, "+7001", 0},
        {1, "typed", 1},
        {2, "+7002", 2},
        {3, "+7003", 3},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        Intf()->InstantReadEnter(C.Row);
        EXPECT_EQ(Number(), C.Number);
        EXPECT_EQ(Intf()->InstantReadViewRow(), C.ViewRow);
        Intf()->InstantReadLeave();
    }
    // The cursor never moved: field reads show the row being typed again.
    EXPECT_EQ(Number(), "typed");
    Table->Cancel();
    EXPECT_EQ(Intf()->InstantReadRowCount(), 3);
}

TEST_F(MemTableKxGridTest, InstantReadOutsideTheRowsIsRefusedBeforeTheStackChanges) {
    for (int Row : {-1, 3, 100}) {
        SCOPED_TRACE(Row);
        EXPECT_NE(MessageOf([&] { Intf()->InstantReadEnter(Row); }), u"(nothing raised)");
        EXPECT_FALSE(Table->InstantReadMode());
    }
    Intf()->InstantReadEnter(2);
    Intf()->InstantReadEnter(0);
    EXPECT_EQ(Number(), "+7001");
    Intf()->InstantReadLeave();
    EXPECT_EQ(Number(), "+7003");
    Intf()->InstantReadLeave();
    EXPECT_EQ(MessageOf([&] { Intf()->InstantReadLeave(); }), u"TCustomMemTableKx not in instant read mode.");
}

// Keeps its own copy of the rows, (Number, TelID) per grid row, from the events alone: the rows an
// event names are read through instant read while the event is handled, as a grid does. At every
// event every row must read as the copy holds it. The shown insert row has no Number when it is
// announced; it reads as whatever is being typed.
class TMirrorReceiver : public TComponent, public IMTEventReceiverKx {
public:
    using TRow = std::pair<std::string, std::string>;

    void HandleMemTableEvent(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) override {
        ++Events;
        switch (Event) {
        case mtRowInsertedKx:
            Rows.insert(Rows.begin() + RowNum, Read(RowNum));
            break;
        case mtRowChangedKx:
            Rows.at(static_cast<std::size_t>(RowNum)) = Read(RowNum);
            break;
        case mtRowDeletedKx:
            Rows.erase(Rows.begin() + RowNum);
            break;
        case mtRowMovedKx: {
            const TRow Moved = Rows.at(static_cast<std::size_t>(OldRowNum));
            Rows.erase(Rows.begin() + OldRowNum);
            // The record may have changed on the way (a change of its sort key moves it): what is
            // new in it is announced next, but it is the same record.
            Rows.insert(Rows.begin() + RowNum, Read(RowNum));
            if (Rows[static_cast<std::size_t>(RowNum)].first != Moved.first && Faults.size() < 5) {
                Faults.push_back("the moved row reads as " + Rows[static_cast<std::size_t>(RowNum)].first);
            }
            break;
        }
        case mtViewDataChangedKx:
            Rows = ReadAll();
            break;
        }
        Check("event " + std::to_string(static_cast<int>(Event)) + " at " + std::to_string(RowNum));
    }
    TRow Read(int Row) {
        Intf->InstantReadEnter(Row);
        TRow Result{Utf8(Table->FieldByName(u"Number")->AsString()), Utf8(Table->FieldByName(u"TelID")->AsString())};
        Intf->InstantReadLeave();
        return Result;
    }
    std::vector<TRow> ReadAll() {
        std::vector<TRow> Result;
        for (int Row = 0; Row < Intf->InstantReadRowCount(); ++Row) {
            Result.push_back(Read(Row));
        }
        return Result;
    }
    void Check(const std::string& Where) {
        std::vector<TRow> Now = ReadAll();
        for (std::size_t Row = 0; Row < Rows.size() && Row < Now.size(); ++Row) {
            if (Rows[Row].first.empty()) {
                Rows[Row] = Now[Row];
            }
        }
        if (Now != Rows && Faults.size() < 5) {
            Faults.push_back(Where + ": " + Text(Rows) + " read as " + Text(Now));
        }
    }
    static std::string Text(const std::vector<TRow>& Rows) {
        std::string Result;
        for (const TRow& Row : Rows) {
            Result += Row.first + "=" + Row.second + " ";
        }
        return Result;
    }

    TMemTableKx* Table = nullptr;
    IMemTableKx* Intf = nullptr;
    std::vector<TRow> Rows;
    std::vector<std::string> Faults;
    int Events = 0;
};

TEST_F(MemTableKxGridTest, RowsReadFromInsideEachRowEventAreTheRowsTheEventDescribes) {
    // The events a post sends are sent while the table is still in edit state: the row at the
    // edited row's old place read as the edit buffer, so a receiver's copy went wrong as soon as a
    // sort or a filter moved the edited row away.
    struct Case {
        const char* Name;
        const char16_t* SortOrder;
        const char16_t* Filter;
    };
    const Case Cases[] = {
        {"plain", u"", u""},
        {"sorted", u"TelID", u""},
        {"filtered", u"", u"TelID > 30"},
        {"sorted and filtered", u"TelID DESC", u"TelID < 70"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* Mirror = New<TMirrorReceiver>(nullptr);
        Mirror->Table = Table;
        Mirror->Intf = Intf();
        Table->SetSortOrder(C.SortOrder);
        Table->SetFilter(C.Filter);
        Table->SetFiltered(*C.Filter != 0);
        Intf()->AddEventReceiver(Mirror);
        Mirror->Rows = Mirror->ReadAll();
        std::mt19937 Random(2145);
        auto Pick = [&Random](int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); };
        int Serial = 0;
        for (int Step = 0; Step < 600 && Mirror->Faults.empty(); ++Step) {
            SCOPED_TRACE(Step);
            const int Op = Pick(8);
            if (Op >= 4 || Table->RecordCount() == 0) {
                if (Table->RecordCount() > 0) {
                    Table->SetRecNo(Pick(Table->RecordCount()) + 1);
                }
                Op % 2 == 0 ? Table->Insert() : Table->Append();
                Table->FieldByName(u"Number")->SetAsString(u"n" + IntToStr(++Serial));
                Table->FieldByName(u"TelID")->SetAsInteger(Pick(100));
                Op == 7 ? Table->Cancel() : Table->Post();
            } else if (Op <= 2) {
                Table->SetRecNo(Pick(Table->RecordCount()) + 1);
                Table->Edit();
                Table->FieldByName(u"TelID")->SetAsInteger(Pick(100));
                Table->Post();
            } else {
                Table->SetRecNo(Pick(Table->RecordCount()) + 1);
                Table->Delete();
            }
            Mirror->Check("after the step");
        }
        EXPECT_TRUE(Mirror->Faults.empty()) << Mirror->Faults.front();
        EXPECT_GT(Mirror->Events, 600);
        Intf()->RemoveEventReceiver(Mirror);
        Mirror->Free();
    }
}

// Reads the table's cursor when told the view changed, as a grid rebuilding its rows does.
class TCursorReadingReceiver : public TComponent, public IMTEventReceiverKx {
public:
    void HandleMemTableEvent(int, TMTViewEventTypeKx Event, int) override {
        if (Event != mtViewDataChangedKx) {
            return;
        }
        const int Row = Intf->CurrentViewRow();
        Seen.push_back(std::to_string(Row) + " " + Utf8(Table->FieldByName(u"TelID")->AsString()));
    }
    TMemTableKx* Table = nullptr;
    IMemTableKx* Intf = nullptr;
    std::vector<std::string> Seen;
};

// A refilter told the receivers of the new view while the cursor still stood on a record the new
// filter had dropped: a grid measuring its rows there read that record, or the table found it
// nowhere ("Record not found"). They now hear of the view once the cursor stands on its first row.
TEST_F(MemTableKxGridTest, ARefilteredViewIsToldWithTheCursorOnItsFirstRow) {
    struct Case {
        const char* Name;
        const char16_t* Before; // in force before; empty: unfiltered
        const char16_t* After;
    };
    const Case Cases[] = {
        {"the filter turned on", u"", u"TelID < 25"},
        {"the filter changed while filtered", u"TelID > 15", u"TelID < 25"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->SetFiltered(false);
        Table->SetFilter(C.Before);
        Table->SetFiltered(*C.Before != 0);
        Table->Last(); // TelID 30, which the new filter drops
        auto* Probe = New<TCursorReadingReceiver>(nullptr);
        Probe->Table = Table;
        Probe->Intf = Intf();
        Intf()->AddEventReceiver(Probe);
        Table->SetFilter(C.After);
        Table->SetFiltered(true);
        EXPECT_EQ(Probe->Seen, (std::vector<std::string>{"0 10"}));
        Probe->Free();
    }
}

// A filter changed while a row was being inserted rebuilt the view under the insert: the new row
// kept the place the old view gave it, past the end of a view that shrank, and a grid reading its
// rows read a row outside the view. The pending row is now ended first, as a change of Filtered
// ends it (given values it is posted, left empty it is dropped), and the receivers hear of the new
// view with the cursor on its first row. The filter text and an extra filter (a grid's search) alike.
TEST_F(MemTableKxGridTest, AFilterChangedUnderAPendingRowEndsItFirst) {
    struct Case {
        const char* Name;
        bool Insert; // else the last row is edited
        int TelID;   // given to the pending row; 0: none
        bool Extra;  // the filter is added as an extra filter; else the filter text changes
        const char16_t* Filter;
        std::vector<std::string> View;
        int Stored;
    };
    const Case Cases[] = {
        {"an empty new row", true, 0, false, u"TelID < 25", {"10", "20"}, 3},
        {"a new row the filter keeps", true, 40, false, u"TelID < 25 OR TelID > 35", {"10", "20", "40"}, 4},
        {"a new row the filter leaves out", true, 40, false, u"TelID < 25", {"10", "20"}, 4},
        {"an edited row the filter keeps", false, 5, false, u"TelID < 25", {"10", "20", "5"}, 3},
        {"an empty new row, an extra filter", true, 0, true, u"TelID < 25", {"20"}, 3},
        {"a new row an extra filter keeps", true, 40, true, u"TelID < 25 OR TelID > 35", {"20", "40"}, 4},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->SetFiltered(false);
        while (Table->RecordCount() > 3) {
            Table->Last();
            Table->Delete();
        }
        SetTelID(2, 30);
        Table->SetFilter(u"TelID > 15");
        Table->SetFiltered(true);
        if (C.Insert) {
            Table->Append();
        } else {
            Table->Last();
            Table->Edit();
        }
        if (C.TelID != 0) {
            Table->FieldByName(u"TelID")->SetAsInteger(C.TelID);
        }
        auto* Probe = New<TCursorReadingReceiver>(nullptr);
        Probe->Table = Table;
        Probe->Intf = Intf();
        Intf()->AddEventReceiver(Probe);
        TMemTableFilterItemKx* Item = nullptr;
        if (C.Extra) {
            Item = Intf()->AddExtraFilter(C.Filter, nullptr);
        } else {
            Table->SetFilter(C.Filter);
        }
        EXPECT_EQ(Probe->Seen, (std::vector<std::string>{"0 " + C.View.front()}));
        Probe->Free();
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Intf()->InstantReadRowCount(), Table->RecordCount());
        EXPECT_EQ(Column(u"TelID"), C.View);
        EXPECT_EQ(Table->MemTableData()->RecordsList()->Count(), C.Stored);
        if (Item != nullptr) {
            Intf()->RemoveExtraFilter(Item);
        }
    }
}

class MemTableKxAggregateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"Agg");
        AddInteger(Table, u"Num");
        auto* Day = Table->MemTableData()->DataStruct()->CreateField<TMTDateTimeDataFieldKx>();
        Day->SetFieldName(u"Day");
        Table->Open();
        const Variant Nums[] = {Variant(2), Null(), Variant(4)};
        for (int I = 0; I < 3; ++I) {
            Table->Append();
            Table->FieldByName(u"Num")->SetAsVariant(Nums[I]);
            Table->FieldByName(u"Day")->SetAsDateTime(TDateTime(45000 + I));
            Table->Post();
        }
    }
    void TearDown() override { Table->Free(); }
    IMemTableKx* Intf() { return dynamic_cast<IMemTableKx*>(static_cast<TDataSet*>(Table)); }
    Variant At(const TAggrResultArr& R, TAggrFunctionKx F) { return R[static_cast<std::size_t>(F)]; }

    TMemTableKx* Table = nullptr;
};

const TAggrFunctionsKx AllAggregates{agfSumKx, agfCountKx, agfAvg, agfMin, agfMax};

TEST_F(MemTableKxAggregateTest, IntegerRangeSkipsNullsInEveryResult) {
    TAggrResultArr R;
    Intf()->GetAggregatedValuesForRange({}, {}, u"Num", R, AllAggregates);
    EXPECT_EQ(At(R, agfSumKx).AsInteger(), 6);
    EXPECT_EQ(At(R, agfCountKx).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(At(R, agfAvg).AsDouble(), 3.0);
    EXPECT_EQ(At(R, agfMin).AsInteger(), 2);
    EXPECT_EQ(At(R, agfMax).AsInteger(), 4);
}

// Fault: a range sum of 64-bit integers past their range raised "Arithmetic overflow occurred",
// so a footer over such rows failed every time it was asked.
TEST(MemTableKxRangeSumTest, ASumPastThe64BitRangeGoesOnAsAFloat) {
    TMemTableKx* Table = MakeTable(u"Big");
    auto* L = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    L->SetFieldName(u"L");
    L->SetNumericDataType(fdtLargeintKx);
    Table->Open();
    for (int I = 0; I < 3; ++I) {
        Table->Append();
        Table->FieldByName(u"L")->SetAsVariant(Variant(static_cast<Int64>(1) << 62));
        Table->Post();
    }
    TAggrResultArr R;
    auto* Intf = dynamic_cast<IMemTableKx*>(static_cast<TDataSet*>(Table));
    ASSERT_NO_THROW(Intf->GetAggregatedValuesForRange({}, {}, u"L", R, AllAggregates));
    EXPECT_DOUBLE_EQ(R[static_cast<std::size_t>(agfSumKx)].AsDouble(), 3 * 4611686018427387904.0);
    EXPECT_DOUBLE_EQ(R[static_cast<std::size_t>(agfAvg)].AsDouble(), 4611686018427387904.0);
    Table->Free();
}

TEST_F(MemTableKxAggregateTest, RangeBoundsAndSpecialCases) {
    Table->SetRecNo(2);
    const TBookmark Second = Table->GetBookmark();
    TAggrResultArr R;
    // From the second row to the end: Null and 4.
    Intf()->GetAggregatedValuesForRange(Second, {}, u"Num", R, AllAggregates);
    EXPECT_EQ(At(R, agfSumKx).AsInteger(), 4);
    EXPECT_EQ(At(R, agfCountKx).AsInteger(), 1);
    // Dates give minimum and maximum but no sum.
    Intf()->GetAggregatedValuesForRange({}, {}, u"Day", R, AllAggregates);
    EXPECT_TRUE(At(R, agfSumKx).IsNull());
    EXPECT_TRUE(At(R, agfAvg).IsNull());
    EXPECT_DOUBLE_EQ(At(R, agfMin).AsDouble(), 45000.0);
    EXPECT_DOUBLE_EQ(At(R, agfMax).AsDouble(), 45002.0);
    // Counting rows needs no field.
    Intf()->GetAggregatedValuesForRange(Second, {}, u"", R, {agfCountKx});
    EXPECT_EQ(At(R, agfCountKx).AsInteger(), 2);
    // An invalid bound or an unknown field leaves the initial results.
    const TBookmark Gone = Table->GetBookmark();
    Table->Delete();
    Intf()->GetAggregatedValuesForRange({}, Gone, u"Num", R, AllAggregates);
    EXPECT_EQ(At(R, agfCountKx).AsInteger(), 0);
    EXPECT_TRUE(At(R, agfSumKx).IsNull());
    Intf()->GetAggregatedValuesForRange({}, {}, u"Nope", R, AllAggregates);
    EXPECT_EQ(At(R, agfCountKx).AsInteger(), 0);
}

// 1 a          (top)
//   2 b        (child of 1)
//     3 c      (child of 2)
// 4 d          (top)
class MemTableKxTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = test::MakeTreeTable();
        Table->Open();
        Add(1, 0, u"a");
        Add(2, 1, u"b");
        Add(3, 2, u"c");
        Add(4, 0, u"d");
        Table->TreeList()->SetKeyFieldName(u"Id");
        Table->TreeList()->SetRefParentFieldName(u"ParentId");
        Table->TreeList()->SetActive(true);
        Table->TreeList()->FullExpand();
        Receiver = New<TRecordingReceiver>(nullptr);
        Intf()->AddEventReceiver(Receiver);
        Receiver->Log.clear();
    }
    void TearDown() override {
        Receiver->Free();
        Table->Free();
    }
    void Add(int Id, int Parent, const String& Name) { test::AppendTreeRow(Table, Id, Parent, Name); }
    IMemTableKx* Intf() { return dynamic_cast<IMemTableKx*>(static_cast<TDataSet*>(Table)); }
    // Each shown row as name and level: "a1b2c3d1".
    std::string Rows() {
        std::string Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result += Utf8(Table->FieldByName(u"Name")->AsString()) + std::to_string(Table->TreeNodeLevel());
        }
        return Result;
    }

    TMemTableKx* Table = nullptr;
    TRecordingReceiver* Receiver = nullptr;
};

TEST_F(MemTableKxTreeTest, QueriesOfTheCurrentRow) {
    EXPECT_TRUE(Intf()->ViewIsTree());
    Table->SetRecNo(2); // b
    EXPECT_EQ(Intf()->CurrentNodeLevel(), 2);
    EXPECT_TRUE(Intf()->CurrentNodeExpanded());
    EXPECT_TRUE(Intf()->CurrentNodeHasVisibleChildren());
    EXPECT_EQ(Table->TreeNodeChildCount(), 1);
    EXPECT_EQ(Intf()->PriorRowNodeLevel(), 1);
    EXPECT_EQ(Intf()->NextRowNodeLevel(), 3);
    // b's top-level ancestor a has a next sibling d; b itself has none.
    EXPECT_TRUE(Intf()->HasNextVisibleSiblingAt(1));
    EXPECT_FALSE(Intf()->HasNextVisibleSiblingAt(2));
    EXPECT_FALSE(Intf()->HasPriorVisibleSiblingAt(1));
    EXPECT_FALSE(Intf()->HasNextVisibleSiblingAt(0));
    Table->First();
    EXPECT_EQ(Intf()->PriorRowNodeLevel(), -1);
    Table->Last();
    EXPECT_EQ(Intf()->NextRowNodeLevel(), -1);
    EXPECT_TRUE(Intf()->HasPriorVisibleSiblingAt(1));
}

TEST_F(MemTableKxTreeTest, SetNodeExpandedAtAnswersTheRowTheCursorShouldGoTo) {
    Table->SetRecNo(3); // c, under b under a
    // Collapsing an unrelated node answers -1.
    EXPECT_EQ(Intf()->SetNodeExpandedAt(3, false), -1);
    // Collapsing a, c's ancestor, answers a's row number.
    Receiver->Log.clear();
    EXPECT_EQ(Intf()->SetNodeExpandedAt(0, false), 1);
    EXPECT_EQ(Rows(), "a1d1");
    EXPECT_FALSE(Receiver->Log.empty());
    EXPECT_EQ(Receiver->Log.back(), "view");
    EXPECT_EQ(Intf()->SetNodeExpandedAt(0, true), -1);
    EXPECT_EQ(Rows(), "a1b2c3d1");
}

TEST_F(MemTableKxTreeTest, ExpandingAsksTheHandlerAndCollapsingNever) {
    int Asked = 0;
    bool Allow = false;
    Table->OnTreeNodeExpanding = [&](TCustomMemTableKx*, int, bool& AllowExpansion) {
        ++Asked;
        AllowExpansion = Allow;
    };
    Table->First(); // a
    Table->SetTreeNodeExpanded(false);
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(Rows(), "a1d1");
    Table->First();
    Table->SetTreeNodeExpanded(true);
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(Table->TreeNodeExpanded());
    Allow = true;
    Table->SetTreeNodeExpanded(true);
    EXPECT_TRUE(Table->TreeNodeExpanded());
    EXPECT_EQ(Rows(), "a1b2c3d1");
}

TEST_F(MemTableKxTreeTest, MovingNodesByLevel) {
    // Rows before each move: a1 b2 c3 d1 (name and level), every node expanded.
    struct Case {
        int From, To, Level;
        const char* Rows;
        const char* What;
    };
    const Case Cases[] = {
        {3, 2, 4, "a1b2c3d3", "d dropped between b and c deeper than both becomes b's child"},
        {3, 2, 3, "a1b2d3c3", "d dropped between b and c at c's level becomes c's prior sibling"},
        {3, 1, 2, "a1d2b2c3", "d dropped between a and b at b's level becomes b's prior sibling"},
        {2, 0, 1, "c1a1b2d1", "c dropped above the first row at level 1 becomes a top-level node"},
        {0, 3, 1, "d1a1b2c3", "a dropped onto d at d's level follows d with its branch"},
        {1, 2, 1, "a1b1c2d1", "b dropped above the last row d at d's level becomes d's prior sibling"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TearDown();
        SetUp();
        EXPECT_TRUE(Table->MoveRecord(C.From, C.To, C.Level, true));
        EXPECT_EQ(Rows(), "a1b2c3d1"); // a check moves nothing
        EXPECT_TRUE(Table->MoveRecord(C.From, C.To, C.Level, false));
        Table->TreeList()->FullExpand();
        EXPECT_EQ(Rows(), C.Rows);
    }
}

TEST_F(MemTableKxTreeTest, MovesThatWouldMakeANodeItsOwnAncestorAreRefusedByTheCheck) {
    // a dropped onto c, deeper than c, would hang under its own grandchild.
    EXPECT_FALSE(Table->MoveRecord(0, 2, 4, true));
    EXPECT_EQ(Rows(), "a1b2c3d1");
    // A refusing handler stops a move that is otherwise allowed.
    Table->OnRecordsViewCheckMoveNode = [](TCustomMemTableKx*, TMemRecViewKx*, TMemRecViewKx*, int) { return false; };
    EXPECT_FALSE(Table->MoveRecord(3, 2, 3, false));
    EXPECT_EQ(Rows(), "a1b2c3d1");
}

TEST_F(MemTableKxTreeTest, MoveRecordRefusesRowsOutsideTheView) {
    const int Count = Table->RecordCount();
    EXPECT_FALSE(Table->MoveRecord(0, Count, 1, true));
    EXPECT_FALSE(Table->MoveRecord(Count, 0, 1, false));
    EXPECT_FALSE(Table->MoveRecord(-1, 0, 1, false));
    EXPECT_EQ(Rows(), "a1b2c3d1");
}

// Fault: under a sort a move changed the stored order, which orders the rows that tie on the sort
// keys, but the view kept its old order of them: the same sort applied again showed another order,
// and an appended row was placed into the stale one.
TEST_F(MemTableKxGridTest, AMoveUnderASortShowsWhatTheSameSortGivesFromScratch) {
    // Rows 10, 20 and 30 tie (no hours); 40 has some.
    AppendTel(u"+7004", 40, u"row 4");
    Table->SetRecNo(4);
    Table->Edit();
    Table->FieldByName(u"Hrs")->SetAsInteger(5);
    Table->Post();
    Table->SetSortOrder(u"Hrs DESC");
    ASSERT_EQ(Column(u"TelID"), (std::vector<std::string>{"40", "10", "20", "30"}));
    Table->SetRecNo(4);
    EXPECT_TRUE(Table->MoveRecord(3, 1, 0, false));
    const std::vector<std::string> Moved{"40", "30", "10", "20"};
    EXPECT_EQ(Column(u"TelID"), Moved);
    Table->SetSortOrder(u"");
    Table->SetSortOrder(u"Hrs DESC");
    EXPECT_EQ(Column(u"TelID"), Moved) << "sorted again from scratch";
    AppendTel(u"+7005", 50, u"row 5");
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"40", "30", "10", "20", "50"}));
}

TEST_F(MemTableKxGridTest, FlatMoveChangesTheStoredOrderAndKeepsTheCursorOnItsRecord) {
    Table->SetRecNo(1);
    EXPECT_TRUE(Table->MoveRecord(0, 2, 0, false));
    EXPECT_EQ(Table->RecNo(), 3);
    EXPECT_EQ(Table->FieldByName(u"TelID")->AsInteger(), 10);
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"20", "30", "10"}));
    // An index equal to the count names no row.
    EXPECT_FALSE(Table->MoveRecord(0, 3, 0, false));
    EXPECT_FALSE(Table->MoveRecord(3, 0, 0, true));
    EXPECT_EQ(Column(u"TelID"), (std::vector<std::string>{"20", "30", "10"}));
}

} // namespace
} // namespace kx
