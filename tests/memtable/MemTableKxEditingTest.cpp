// MemTableKxEditingTest.cpp: posts and deletes whose change the store takes while something that
// follows the store fails: an aggregate the new rows cannot give, a filter handler that aborts, a
// listener that raises. A change is either stored and reported as done, or refused and not stored.
#include "memtable/MemTableKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

using test::AddInteger;
using test::AddString;
using test::MakeTable;
using test::Utf8;

constexpr std::int64_t TwoToThe62 = std::int64_t{1} << 62;

enum class TOpKx { Append, Insert, Edit, Delete };

const char* OpName(TOpKx Op) {
    switch (Op) {
    case TOpKx::Append:
        return "append";
    case TOpKx::Insert:
        return "insert";
    case TOpKx::Edit:
        return "edit";
    case TOpKx::Delete:
        return "delete";
    }
    return "";
}

// Name (text), A and B (integers), L (64-bit integer); aggregates Ratio = SUM(A) / SUM(B) and
// Big = SUM(L). Rows (Name, A, B, L): p 1 2 2^62, r 0 1 -1, q 3 -2 2^62, so SUM(B) is 1 and SUM(L)
// is the largest 64-bit integer, which every running sum stays within.
class MemTableKxEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"E");
        AddString(Table, u"Name", 20, true);
        AddInteger(Table, u"A");
        AddInteger(Table, u"B");
        auto* L = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        L->SetFieldName(u"L");
        L->SetNumericDataType(fdtLargeintKx);
        Ratio = test::AddAggregateField(Table, u"Ratio", u"SUM(A) / SUM(B)");
        Big = test::AddAggregateField(Table, u"Big", u"SUM(L)");
        Table->Open();
        Table->SetAggregatesActive(true);
        AddRow(TOpKx::Append, u"p", 1, 2, TwoToThe62);
        AddRow(TOpKx::Append, u"r", 0, 1, -1);
        AddRow(TOpKx::Append, u"q", 3, -2, TwoToThe62);
    }
    void TearDown() override { Table->Free(); }
    // A fresh fixture for the next case of a table.
    void Renew() {
        TearDown();
        SetUp();
    }

    void Fill(const String& Name, int A, int B, std::int64_t L) {
        Table->FieldByName(u"Name")->SetAsString(Name);
        Table->FieldByName(u"A")->SetAsInteger(A);
        Table->FieldByName(u"B")->SetAsInteger(B);
        Table->FieldByName(u"L")->SetAsVariant(Variant(static_cast<Int64>(L)));
    }
    // Append, or insert before the first row; posted.
    void AddRow(TOpKx Op, const String& Name, int A, int B, std::int64_t L) {
        if (Op == TOpKx::Insert) {
            Table->First();
            Table->Insert();
        } else {
            Table->Append();
        }
        Fill(Name, A, B, L);
        Table->Post();
    }
    // Starts the operation on the row named "r" (edit: B 1 -> 0 and L -1 -> 1) and posts it.
    void Run(TOpKx Op) {
        if (Op == TOpKx::Append || Op == TOpKx::Insert) {
            AddRow(Op, u"s", 0, -1, 1);
            return;
        }
        ASSERT_TRUE(Table->Locate(u"Name", Variant(u"r"), {}));
        if (Op == TOpKx::Delete) {
            Table->Delete();
            return;
        }
        Table->Edit();
        Fill(u"r", 0, 0, 1);
        Table->Post();
    }
    // "Name A B L" of every row in view order; the cursor ends on the last row.
    std::vector<std::string> Rows() {
        std::vector<std::string> Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result.push_back(Utf8(Table->FieldByName(u"Name")->AsString() + u" " +
                                  Table->FieldByName(u"A")->AsString() + u" " + Table->FieldByName(u"B")->AsString() +
                                  u" " + Table->FieldByName(u"L")->AsString()));
        }
        return Result;
    }
    std::string Totals() {
        Table->First();
        const Variant R = Ratio->AsVariant();
        const Variant L = Big->AsVariant();
        return (R.IsNull() ? std::string("null") : std::to_string(R.AsDouble())) + "/" +
               (L.IsNull() ? std::string("null") : std::to_string(L.AsDouble()));
    }

    TMemTableKx* Table = nullptr;
    TAggregateField* Ratio = nullptr;
    TAggregateField* Big = nullptr;
};

// Fault: the aggregates were recomputed while the store announced the change, and an evaluation
// error ("Floating point division by zero", "Arithmetic overflow occurred") came out of the post
// or delete after the row was stored: Post raised with the row added, every further Post added one
// more copy, Cancel kept them all, a failed Delete had removed the row, and from then on every
// refilter and sort raised too.
TEST_F(MemTableKxEditingTest, AnAggregateTheRowsCannotGiveReadsNullAndTheChangeIsDone) {
    // As a float, 2^63 - 1 is 2^63.
    const std::string Largest = std::to_string(std::ldexp(1.0, 63));
    EXPECT_EQ(Totals(), std::to_string(4.0) + "/" + Largest);
    const std::string P = "p 1 2 4611686018427387904";
    const std::string Q = "q 3 -2 4611686018427387904";
    struct Case {
        TOpKx Op;
        std::vector<std::string> After;
    };
    const Case Cases[] = {
        {TOpKx::Append, {P, "r 0 1 -1", Q, "s 0 -1 1"}},
        {TOpKx::Insert, {"s 0 -1 1", P, "r 0 1 -1", Q}},
        {TOpKx::Edit, {P, "r 0 0 1", Q}},
        {TOpKx::Delete, {P, Q}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(OpName(C.Op));
        Renew();
        ASSERT_NO_THROW(Run(C.Op));
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Rows(), C.After);
        // SUM(B) is 0 now; SUM(L) is past the 64-bit range, and the aggregate's value is a float.
        EXPECT_EQ(Totals(), "null/" + Largest);
        Table->Cancel();
        EXPECT_EQ(Rows(), C.After) << "nothing is pending to cancel";
        // The table goes on working, and the ratio comes back once the rows can give it.
        EXPECT_NO_THROW(Table->SetSortOrder(u"Name DESC"));
        EXPECT_NO_THROW(Table->SetFiltered(true));
        ASSERT_TRUE(Table->Locate(u"Name", Variant(u"q"), {}));
        Table->Edit();
        Table->FieldByName(u"B")->SetAsInteger(-1);
        Table->Post();
        EXPECT_NE(Totals().substr(0, 4), "null");
    }
}

enum class TRefusalKx { FilterAborts, ListenerRaises };

// Fault: a handler that raised while the store announced a change made the operation fail after the
// change was stored: a failed append or insert left its row stored (one more copy with every further
// Post), a failed edit kept its new values through Cancel, a failed delete had removed the row. Now
// the store takes the change back, the exception passes on, the table stays in insert or edit state
// with what was typed, and Cancel leaves the table exactly as it was, with or without cached updates.
TEST_F(MemTableKxEditingTest, AChangeAListenerRefusesIsTakenBackAndTheOperationFails) {
    struct Case {
        TOpKx Op;
        TRefusalKx By;
    };
    const Case Cases[] = {
        {TOpKx::Append, TRefusalKx::FilterAborts},   {TOpKx::Insert, TRefusalKx::FilterAborts},
        {TOpKx::Edit, TRefusalKx::FilterAborts},     {TOpKx::Append, TRefusalKx::ListenerRaises},
        {TOpKx::Insert, TRefusalKx::ListenerRaises}, {TOpKx::Edit, TRefusalKx::ListenerRaises},
        {TOpKx::Delete, TRefusalKx::ListenerRaises},
    };
    for (const bool Cached : {false, true}) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(OpName(C.Op)) +
                         (C.By == TRefusalKx::FilterAborts ? ", filter aborts" : ", listener") +
                         (Cached ? ", cached updates" : ""));
            Renew();
            Table->SetCachedUpdates(Cached);
            auto* Listener = New<test::TArmedListenerKx>(nullptr);
            Listener->SetDataObject(Table->RecordsView());
            // The filter refuses the record it is about to show with s or r as its name's text.
            bool Refuse = false;
            Table->SetOnFilterRecord([&Refuse](TDataSet* DataSet, bool&) {
                const String Name = DataSet->FieldByName(u"Name")->AsString();
                if (Refuse && (Name == u"s" || Name == u"rr")) {
                    Abort();
                }
            });
            Table->SetFiltered(true);
            const std::vector<std::string> Before = Rows();
            const std::string TotalsBefore = Totals();
            Refuse = C.By == TRefusalKx::FilterAborts;
            Listener->Armed = C.By == TRefusalKx::ListenerRaises;

            if (C.Op == TOpKx::Insert) {
                Table->First();
                Table->Insert();
            } else if (C.Op == TOpKx::Append) {
                Table->Append();
            }
            if (C.Op == TOpKx::Append || C.Op == TOpKx::Insert) {
                Fill(u"s", 5, 5, 5);
            } else {
                ASSERT_TRUE(Table->Locate(u"Name", Variant(u"r"), {}));
                if (C.Op == TOpKx::Edit) {
                    Table->Edit();
                    Fill(u"rr", 5, 5, 5);
                }
            }
            if (C.Op == TOpKx::Delete) {
                EXPECT_ANY_THROW(Table->Delete());
                EXPECT_EQ(Table->State(), dsBrowse);
                EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "r") << "still on its row";
            } else {
                EXPECT_ANY_THROW(Table->Post());
                EXPECT_ANY_THROW(Table->Post()) << "posting again stores no copy";
                EXPECT_EQ(Table->State(), C.Op == TOpKx::Edit ? dsEdit : dsInsert);
                EXPECT_EQ(Table->FieldByName(u"A")->AsInteger(), 5) << "what was typed stays";
                EXPECT_EQ(Table->RecordsView()->Count(), static_cast<int>(Before.size()));
                Table->Cancel();
            }
            Refuse = false;
            Listener->Armed = false;
            EXPECT_EQ(Rows(), Before);
            EXPECT_EQ(Totals(), TotalsBefore);
            EXPECT_NO_THROW(Table->MemTableData()->RecordsList()->CheckInvariants());
            if (Cached) {
                // The refused change left nothing in the change log.
                Table->CancelUpdates();
                EXPECT_EQ(Rows(), Before);
            }
            Listener->Free();
        }
    }
}

// A filter handler that raises an ordinary exception is shown, and the record keeps the answer
// reached so far: the post is done, once.
TEST_F(MemTableKxEditingTest, AFailingFilterHandlerDuringAPostIsShownAndThePostIsDone) {
    InitPlatform();
    std::vector<String> Shown;
    Application()->OnException = [&Shown](TObject*, const Exception& E) { Shown.push_back(E.Message()); };
    Table->SetOnFilterRecord([](TDataSet* DataSet, bool&) {
        if (DataSet->FieldByName(u"Name")->AsString() == u"s") {
            throw EConvertError(u"bad row");
        }
    });
    Table->SetFiltered(true);
    AddRow(TOpKx::Append, u"s", 0, 0, 0);
    Application()->OnException = nullptr;
    EXPECT_EQ(Shown, std::vector<String>{u"bad row"});
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 4);
}

// Fault: a row's typed values were held by the field's place in the list of fields, while the
// stored record is addressed by field number, so a field moved during an edit or insert read and
// wrote the places of others: Txt read Name's value, Code read a text and failed to convert, and the
// post stored values in other fields. Every field, calculated ones too, keeps its own value.
// Fault: a handler of a post, an edit or a delete that changed the view (a sort, a filter) did so
// under the operation: a sort in BeforePost posted the row (a view change posts a pending row
// first) and the post then stored it once more, as a new row; a filter in BeforeEdit or
// BeforeDelete that left no row started an edit of no record (whose post said "Record not found")
// or a delete of a row past the end. The row is now stored once, and the edit or delete of a view
// its handler emptied is refused as one of an empty table.
TEST_F(MemTableKxEditingTest, AViewChangeInAHandlerOfAPostEditOrDeleteStoresTheRowOnceOrIsRefused) {
    struct TCase {
        TOpKx Op;
        TDataSetNotifyEvent TDataSet::*Event;
        bool Sorts; // else the handler filters every row out
        const char* Said;
        std::vector<std::string> Rows; // once the filter is off again
    };
    const std::string Empty = "E: Cannot perform this operation on an empty dataset";
    const std::string TwoL = std::to_string(TwoToThe62);
    const TCase Cases[] = {
        {TOpKx::Append, &TDataSet::BeforePost, true, "", {"s 0 -1 1", "r 0 1 -1", "q 3 -2 " + TwoL, "p 1 2 " + TwoL}},
        {TOpKx::Insert, &TDataSet::BeforePost, true, "", {"s 0 -1 1", "r 0 1 -1", "q 3 -2 " + TwoL, "p 1 2 " + TwoL}},
        {TOpKx::Edit, &TDataSet::BeforePost, true, "", {"r 0 0 1", "q 3 -2 " + TwoL, "p 1 2 " + TwoL}},
        {TOpKx::Edit, &TDataSet::BeforeEdit, false, Empty.c_str(), {"p 1 2 " + TwoL, "r 0 1 -1", "q 3 -2 " + TwoL}},
        {TOpKx::Delete, &TDataSet::BeforeDelete, false, Empty.c_str(), {"p 1 2 " + TwoL, "r 0 1 -1", "q 3 -2 " + TwoL}},
        {TOpKx::Delete, &TDataSet::BeforeScroll, false, Empty.c_str(), {"p 1 2 " + TwoL, "r 0 1 -1", "q 3 -2 " + TwoL}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << OpName(Case.Op) << " " << Case.Sorts);
        Renew();
        Table->SetFilter(u"A > 5");
        bool Armed = true;
        Table->*(Case.Event) = [&](TDataSet*) {
            if (!std::exchange(Armed, false)) {
                return;
            }
            if (Case.Sorts) {
                Table->SetSortOrder(u"Name DESC");
            } else {
                Table->SetFiltered(true);
            }
        };
        const std::string Said = Utf8(test::MessageOf([&] { Run(Case.Op); }));
        Table->*(Case.Event) = nullptr;
        EXPECT_EQ(Said, Case.Said[0] != 0 ? Case.Said : "(nothing raised)");
        EXPECT_EQ(Table->State(), dsBrowse);
        Table->SetFiltered(false);
        EXPECT_EQ(Rows(), Case.Rows);
    }
}

// Fault: a BeforePost handler that closed its own table went through; the post then went on with
// the row and left the closed table in browse state with no buffers, so every later move failed an
// internal assertion instead of raising the library's error. The close is refused by name as any
// error of BeforePost: the row stays in edit or insert, and posting it again stores it once.
TEST_F(MemTableKxEditingTest, ClosingATableFromItsOwnBeforePostIsRefusedAndTheRowCanBePosted) {
    const std::string TwoL = std::to_string(TwoToThe62);
    struct TCase {
        TOpKx Op;
        std::vector<std::string> Rows; // once posted again
    };
    const TCase Cases[] = {
        {TOpKx::Append, {"p 1 2 " + TwoL, "r 0 1 -1", "q 3 -2 " + TwoL, "s 0 -1 1"}},
        {TOpKx::Insert, {"s 0 -1 1", "p 1 2 " + TwoL, "r 0 1 -1", "q 3 -2 " + TwoL}},
        {TOpKx::Edit, {"p 1 2 " + TwoL, "r 0 0 1", "q 3 -2 " + TwoL}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(OpName(Case.Op));
        Renew();
        bool Armed = true;
        Table->BeforePost = [&](TDataSet*) {
            if (std::exchange(Armed, false)) {
                Table->Close();
            }
        };
        const TDataSetState Editing = Case.Op == TOpKx::Edit ? dsEdit : dsInsert;
        EXPECT_EQ(Utf8(test::MessageOf([&] { Run(Case.Op); })),
                  "E: Active cannot be changed while a row is being posted.");
        ASSERT_TRUE(Table->Active());
        ASSERT_EQ(Table->State(), Editing);
        EXPECT_EQ(Table->FieldByName(u"L")->AsString(), u"1") << "the row keeps its values";
        Table->Post();
        EXPECT_EQ(Rows(), Case.Rows);
        EXPECT_EQ(Table->RecordCount(), static_cast<int>(Case.Rows.size()));
        // Closed from AfterPost, once the row is stored, the table closes.
        Table->AfterPost = [](TDataSet* DataSet) { DataSet->Close(); };
        Table->Edit();
        Table->Post();
        EXPECT_FALSE(Table->Active());
        Table->AfterPost = nullptr;
        Table->Open();
        EXPECT_EQ(Rows(), Case.Rows);
    }
}

// Fault: a BeforeScroll handler that closed its own table went on with the move, which then read
// the freed buffers and failed an internal assertion instead of raising the library's error, so a
// program catching those ended. The move now ends where the handler closed the table: nothing is
// raised, no row changes, and once opened again the table makes the same move.
TEST_F(MemTableKxEditingTest, ClosingATableFromItsOwnBeforeScrollEndsTheMoveAndChangesNothing) {
    struct TCase {
        const char* What;
        std::function<void(TMemTableKx*)> Move; // from the row named "r"
        const char16_t* Landed;                 // once opened again, or none for a change of rows
    };
    TBookmark First; // of the row named "p"
    const TCase Cases[] = {
        {"First", [](TMemTableKx* T) { T->First(); }, u"p"},
        {"Last", [](TMemTableKx* T) { T->Last(); }, u"q"},
        {"Next", [](TMemTableKx* T) { T->Next(); }, u"q"},
        {"Prior", [](TMemTableKx* T) { T->Prior(); }, u"p"},
        {"MoveBy", [](TMemTableKx* T) { T->MoveBy(-1); }, u"p"},
        {"Locate", [](TMemTableKx* T) { T->Locate(u"Name", Variant(u"q"), {}); }, u"q"},
        {"RecNo", [](TMemTableKx* T) { T->SetRecNo(1); }, u"p"},
        {"GotoBookmark", [&](TMemTableKx* T) { T->GotoBookmark(First); }, u"p"},
        {"Append", [](TMemTableKx* T) { T->Append(); }, nullptr},
        {"Insert", [](TMemTableKx* T) { T->Insert(); }, nullptr},
        {"Delete", [](TMemTableKx* T) { T->Delete(); }, nullptr},
    };
    const std::string TwoL = std::to_string(TwoToThe62);
    const std::vector<std::string> Original{"p 1 2 " + TwoL, "r 0 1 -1", "q 3 -2 " + TwoL};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Renew();
        Table->First();
        First = Table->GetBookmark();
        ASSERT_TRUE(Table->Locate(u"Name", Variant(u"r"), {}));
        bool Armed = true;
        Table->BeforeScroll = [&](TDataSet* DataSet) {
            if (std::exchange(Armed, false)) {
                DataSet->Close();
            }
        };
        EXPECT_EQ(Utf8(test::MessageOf([&] { Case.Move(Table); })), "(nothing raised)");
        EXPECT_FALSE(Table->Active());
        Table->BeforeScroll = nullptr;
        Table->Open();
        EXPECT_EQ(Rows(), Original);
        if (!Case.Landed) {
            continue;
        }
        ASSERT_TRUE(Table->Locate(u"Name", Variant(u"r"), {}));
        Case.Move(Table);
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), Case.Landed);
    }
}

TEST(MemTableKxFieldMoveTest, AFieldMovedWhileItsRowIsEditedOrInsertedKeepsItsValue) {
    struct MoveCase {
        const char* Field;
        int To;
    };
    // The table's fields are Id, Name, Code, Txt and Twice (calculated, Code * 2), in this order.
    const std::vector<std::vector<MoveCase>> Moves{
        {{"Txt", 0}},
        {{"Code", 3}, {"Id", 2}},
        {{"Twice", 0}, {"Name", 4}},
        {{"Txt", 1}, {"Twice", 2}, {"Id", 4}},
    };
    for (const TOpKx Op : {TOpKx::Edit, TOpKx::Insert, TOpKx::Append}) {
        for (std::size_t M = 0; M < Moves.size(); ++M) {
            SCOPED_TRACE(std::string(OpName(Op)) + ", moves " + std::to_string(M));
            TMemTableKx* Table = MakeTable(u"M");
            AddInteger(Table, u"Id");
            AddString(Table, u"Name", 20, true);
            AddInteger(Table, u"Code");
            AddString(Table, u"Txt", 20, true);
            const auto AddField = [&](TField* Field, const String& Name, TFieldKind Kind) {
                Field->SetFieldName(Name);
                Field->SetFieldKind(Kind);
                Field->SetDataSet(Table);
                return Field;
            };
            AddField(New<TIntegerField>(Table), u"Id", fkData);
            AddField(New<TWideStringField>(Table), u"Name", fkData)->SetSize(20);
            AddField(New<TIntegerField>(Table), u"Code", fkData);
            AddField(New<TWideStringField>(Table), u"Txt", fkData)->SetSize(20);
            AddField(New<TIntegerField>(Table), u"Twice", fkCalculated);
            Table->OnCalcFields = [](TDataSet* DataSet) {
                TField* Code = DataSet->FieldByName(u"Code");
                if (!Code->IsNull()) {
                    DataSet->FieldByName(u"Twice")->SetAsInteger(Code->AsInteger() * 2);
                }
            };
            Table->Open();
            for (int Row = 1; Row <= 3; ++Row) {
                Table->Append();
                Table->FieldByName(u"Id")->SetAsInteger(Row);
                Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(Row));
                Table->FieldByName(u"Code")->SetAsInteger(Row * 10);
                Table->FieldByName(u"Txt")->SetAsString(u"t");
                Table->Post();
            }
            Table->First();
            if (Op == TOpKx::Edit) {
                Table->Edit();
            } else {
                Op == TOpKx::Insert ? Table->Insert() : Table->Append();
                Table->FieldByName(u"Id")->SetAsInteger(9);
            }
            Table->FieldByName(u"Name")->SetAsString(u"typed name");
            Table->FieldByName(u"Txt")->SetAsString(u"typed txt");
            const int Id = Op == TOpKx::Edit ? 1 : 9;
            const int Code = Op == TOpKx::Edit ? 10 : 0;
            if (Op != TOpKx::Edit) {
                Table->FieldByName(u"Code")->SetAsInteger(Code);
            }
            for (const MoveCase& Move : Moves[M]) {
                Table->FieldByName(Utf8ToUtf16(Move.Field))->SetIndex(Move.To);
            }
            const auto Expect = [&](const std::string& When) {
                SCOPED_TRACE(When);
                EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), Id);
                EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"typed name");
                EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), Code);
                EXPECT_EQ(Table->FieldByName(u"Txt")->AsString(), u"typed txt");
                EXPECT_EQ(Table->FieldByName(u"Twice")->AsInteger(), Code * 2);
            };
            Expect("after the moves");
            Table->FieldByName(u"Code")->SetAsInteger(Code + 1);
            Table->FieldByName(u"Code")->SetAsInteger(Code);
            Expect("after a write");
            Table->Post();
            ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), {}));
            Expect("posted");
            EXPECT_EQ(Table->RecordCount(), Op == TOpKx::Edit ? 3 : 4);
            Table->Free();
        }
    }
}

// Fault: cached updates switched off while changes were logged left them in the log, and the next
// Cancel of a new or edited row took back every one of them without a word; with the changes kept,
// a later immediate change applied them too. Switching off now applies the logged changes first, so
// a Cancel takes back only its own row and nothing logged before is lost.
TEST(MemTableKxCachedUpdatesTest, SwitchingCachedUpdatesOffAppliesTheLoggedChangesFirst) {
    struct TCase {
        const char* What;
        std::function<void(TMemTableKx*)> Then;
        std::vector<std::string> Rows;
    };
    const auto EditCode = [](TMemTableKx* Table, int Id, int Code) {
        ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), {}));
        Table->Edit();
        Table->FieldByName(u"Code")->SetAsInteger(Code);
    };
    const TCase Cases[] = {
        {"append, cancel",
         [](TMemTableKx* Table) {
             Table->Append();
             Table->FieldByName(u"Id")->SetAsInteger(5);
             Table->Cancel();
         },
         {"1:11", "2:20", "4:40"}},
        {"insert, cancel",
         [](TMemTableKx* Table) {
             Table->First();
             Table->Insert();
             Table->Cancel();
         },
         {"1:11", "2:20", "4:40"}},
        {"edit of a logged row, cancel",
         [&](TMemTableKx* Table) {
             EditCode(Table, 1, 12);
             Table->Cancel();
         },
         {"1:11", "2:20", "4:40"}},
        {"edit of another row, cancel",
         [&](TMemTableKx* Table) {
             EditCode(Table, 2, 22);
             Table->Cancel();
         },
         {"1:11", "2:20", "4:40"}},
        {"edit, post",
         [&](TMemTableKx* Table) {
             EditCode(Table, 2, 22);
             Table->Post();
         },
         {"1:11", "2:22", "4:40"}},
        {"delete",
         [](TMemTableKx* Table) {
             ASSERT_TRUE(Table->Locate(u"Id", Variant(4), {}));
             Table->Delete();
         },
         {"1:11", "2:20"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TMemTableKx* Table = MakeTable(u"C");
        AddInteger(Table, u"Id");
        AddInteger(Table, u"Code");
        Table->Open();
        for (int Id = 1; Id <= 3; ++Id) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(Id);
            Table->FieldByName(u"Code")->SetAsInteger(Id * 10);
            Table->Post();
        }
        Table->SetCachedUpdates(true);
        EditCode(Table, 1, 11);
        Table->Post();
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(4);
        Table->FieldByName(u"Code")->SetAsInteger(40);
        Table->Post();
        ASSERT_TRUE(Table->Locate(u"Id", Variant(3), {}));
        Table->Delete();
        Table->SetCachedUpdates(false);
        EXPECT_FALSE(Table->MemTableData()->RecordsList()->HasCachedChanges());
        Case.Then(Table);
        const auto Rows = [&] {
            std::vector<std::string> Result;
            for (Table->First(); !Table->Eof(); Table->Next()) {
                Result.push_back(
                    Utf8(Table->FieldByName(u"Id")->AsString() + u":" + Table->FieldByName(u"Code")->AsString()));
            }
            return Result;
        };
        EXPECT_EQ(Rows(), Case.Rows);
        // Nothing is left to take back: the changes were applied.
        Table->CancelUpdates();
        EXPECT_EQ(Rows(), Case.Rows);
        Table->Free();
    }
}

} // namespace
} // namespace kx
