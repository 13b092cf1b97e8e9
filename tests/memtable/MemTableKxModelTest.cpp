// MemTableKxModelTest.cpp: a table with aggregates that can fail against a recomputation from
// scratch. Long random runs of appends, inserts, edits and deletes through the dataset (some of
// them refused by a filter handler that aborts or a listener that raises), moves under a sort, sort
// changes and case switches while a record is in edit, fields moved while a row is edited or
// inserted, filter changes, and sort and filter steps under a scroll handler that sorts or filters
// too; the table is also run as the consumer of a data driver, each change reaching its provider at
// once (which refuses some by a database error, Abort or a plain exception), with cached updates
// switched off while changes are logged, the store read again in part (a refresh, a close and
// open), reads through the driver that a handler of its read makes fail half way, and single
// records refreshed from the provider. A second table shares the store, with an extra filter item:
// changes are made, applied and cached updates switched through either table, and it opens over a
// store read in part. Handlers on every event the data set fires (its own list of them) on both
// tables, on the record filter and on the extra filter item, and, through a driver, half way
// through each record it reads, sort, set the filter text or switch the filter of the first table,
// close and open either table, empty, refresh, cancel, apply or reorder the first table's store
// (SortByOrderText, a record move), post an append or an edit through it, or add a field to the
// store's structure, each taken or refused as a change asked while a view over the store is being
// built or a record is being read or refreshed, and a refused one changes nothing (the structure
// included). After every step a store read in part is read on by a walk of either table, the store
// (and the provider) holds exactly the rows the steps made (each once, refused changes not at all),
// the view shows what filtering and sorting the store's records from scratch gives, a loop from
// First visits the rows the table counts in that order (the sharing table's in the store's order),
// and every aggregate equals its recomputation over the shown rows (Null where the rows cannot give
// it). The runs take the seeds of PropertySeeds.h.
#include "memtable/MemTableKx.h"

#include "MemTableKxTestSupport.h"
#include "gridbase/KxLibVCL.h"
#include "memtable/AggregatesKx.h"
#include "memtable/DataDriverKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"
#include "memtable/ServerOperationsKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/support/PropertySeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

using test::AddInteger;
using test::AddString;
using test::MakeTable;
using test::MessageOf;
using test::Utf8;

enum { mfID, mfA, mfB, mfL, mfName };

// A marks a change that is to be refused: no stored row ever has it.
constexpr int RefusedA = 9;

struct TModelRowKx {
    int A = 0;
    int B = 0;
    std::int64_t L = 0;
    std::optional<std::u16string> Name;

    bool operator==(const TModelRowKx&) const = default;
};

// The sort orders the run picks from, with their terms (field, descending) as the table reads them.
struct TModelOrderKx {
    const char16_t* Text;
    std::vector<std::pair<int, bool>> Terms;
};
const TModelOrderKx ModelOrders[] = {
    {u"", {}},
    {u"A", {{mfA, false}}},
    {u"B DESC", {{mfB, true}}},
    {u"Name; A DESC", {{mfName, false}, {mfA, true}}},
    {u"L", {{mfL, false}}},
};

// ID, A, B, L (large integer) and Name (wide text).
void AddModelFields(TMemTableKx* Table) {
    AddInteger(Table, u"ID");
    AddInteger(Table, u"A");
    AddInteger(Table, u"B");
    auto* L = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    L->SetFieldName(u"L");
    L->SetNumericDataType(fdtLargeintKx);
    AddString(Table, u"Name", 10, true);
}

// The rows of a store by ID.
std::map<int, TModelRowKx> StoredRows(TMemTableKx* Table) {
    std::map<int, TModelRowKx> Stored;
    TRecordsListKx* List = Table->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) {
        const TMemoryRecordKx* Rec = List->GetRec(I);
        // Marked in the log, a deleted record stays in the store until the log is applied.
        if (Rec->UpdateStatus() == usDeleted) {
            continue;
        }
        TModelRowKx Row;
        Row.A = Rec->DataValueRef(mfA).AsInteger();
        Row.B = Rec->DataValueRef(mfB).AsInteger();
        Row.L = Rec->DataValueRef(mfL).AsInt64();
        const Variant Name = Rec->DataValueRef(mfName);
        if (!Name.IsNull()) {
            Row.Name = VarToStr(Name);
        }
        EXPECT_TRUE(Stored.emplace(Rec->DataValueRef(mfID).AsInteger(), Row).second) << "a row stored twice";
    }
    return Stored;
}

class MemTableKxModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Aggregates.clear();
        Expected.clear();
        Made = 0;
        Refused = 0;
        CurrentOrder = &ModelOrders[0];
        NextId = 1;
        StructFields = 5;
        Threshold = 0;
        FilterCaseIns = false;
        SortCaseIns = false;
        ModelFiltered = false;
        Table = MakeTable(u"M");
        AddModelFields(Table);
        for (const char16_t* Expression : {u"SUM(A) / SUM(B)", u"SUM(L)", u"MIN(Name)", u"MAX(Name)", u"COUNT(*)"}) {
            const String Name = u"Agg" + IntToStr(static_cast<int>(Aggregates.size()));
            Aggregates.push_back(test::AddAggregateField(Table, Name, Expression));
        }
        Table->SetFilter(FilterText());
        if (ThroughDriver) {
            InitDataDriverKxUnit();
            Provider = MakeTable(u"P");
            AddModelFields(Provider);
            Provider->Open();
            // The provider refuses a change to the refused A by every kind of exception; while it
            // keeps what it is given, it refuses to delete rows and to change one but to the kept L.
            Provider->BeforePost = [this](TDataSet* DataSet) {
                if (DataSet->FieldByName(u"A")->AsInteger() == RefusedA) {
                    RefuseInProvider();
                }
                if (Keeping && DataSet->FieldByName(u"L")->AsLargeInt() != KeptL) {
                    DatabaseError(u"kept");
                }
            };
            Provider->BeforeDelete = [this](TDataSet*) {
                RefuseInProvider();
                if (Keeping) {
                    DatabaseError(u"kept");
                }
            };
            Driver = New<TDataDriverKx>(nullptr);
            Driver->SetProviderDataSet(Provider);
            Driver->SetKeyFields(u"ID");
            Table->SetDataDriver(Driver);
        }
        Table->Open();
        Table->Last();
        Table->SetAggregatesActive(true);
        Table->SetOnFilterRecord([this](TDataSet* DataSet, bool&) {
            HandlerViewChange();
            if (Refusing && DataSet->FieldByName(u"A")->AsInteger() == RefusedA) {
                Abort();
            }
        });
        if (Driver) {
            // Half way through each record the driver reads, the handlers ask for their changes too.
            Driver->OnAssignFieldValue = [this](TDataDriverKx* D, TMemTableDataKx* Store, TMemoryRecordKx* Rec,
                                                int Index, TDataValueVersionKx Version, TDataSet* Reader) {
                D->DefaultAssignFieldValue(Store, Rec, Index, Version, Reader);
                if (Index == 0) {
                    HandlerViewChange();
                }
            };
        }
        Listener = New<test::TArmedListenerKx>(nullptr);
        // On the store: it hears the changes made through either table, of rows the view hides too.
        Listener->SetDataObject(Table->MemTableData());
        Shared = MakeTable(u"S");
        Shared->SetExternalMemData(Table);
        Shared->Open();
        // Passes every record; its handler runs while the sharing table builds its view.
        Shared->AddExtraFilter(String(), [this](TDataSet*, bool&) { HandlerViewChange(); });
        HookEvents(Table);
        HookEvents(Shared);
    }
    void TearDown() override {
        Cached = false;
        Keeping = false;
        Owed.reset();
        ProviderBase.clear();
        Dropped.clear();
        Storing = false;
        Handlers = nullptr;
        Through = nullptr;
        Shared->Free();
        Listener->Free();
        Table->Free();
        if (Driver) {
            Driver->Free();
            Provider->Free();
            Driver = nullptr;
            Provider = nullptr;
        }
    }

    // Every event of the data set's own list, on either table, asks for a view change of the first.
    void HookEvents(TMemTableKx* Target) {
        for (TDataSetNotifyEvent TDataSet::*Event : TDataSet::NotifyEvents()) {
            const bool Posting = Event == &TDataSet::BeforePost;
            Target->*Event = [this, Posting](TDataSet*) {
                InBeforePost = Posting;
                HandlerViewChange();
                InBeforePost = false;
            };
        }
        for (TDataSetErrorEvent TDataSet::*Event : TDataSet::ErrorEvents()) {
            Target->*Event = [this](TDataSet*, EDatabaseError&, TDataAction&) { HandlerViewChange(); };
        }
    }

    // While the handlers are on (Handlers is the run's generator), now and then a sort, a filter text
    // or a switch of the filter of the first table, a close and open of either table, or the first
    // table's EmptyTable, Refresh, CancelUpdates, ApplyUpdates, SortByOrderText, a record move, an
    // append or edit posted through it, or a field added to its store's structure; one that is made
    // goes into the model, one refused must say it was asked while the view was being built or the
    // driver read a record (or, for an append, before the driver read every record) and change
    // nothing. A table holding a row in edit or insert is left alone but in BeforePost (the change
    // would post or drop the row the step is filling), and by the changes of the store and its
    // tables' state always.
    void HandlerViewChange() {
        if (!Handlers || InHandler || PostMayFail || (*Handlers)() % 4 != 0) {
            return;
        }
        const bool Editing = Table->State() == dsEdit || Table->State() == dsInsert || Shared->State() == dsEdit ||
                             Shared->State() == dsInsert;
        const auto Kind = static_cast<THandlerChange>((*Handlers)() % HandlerChangeCount);
        const bool OfStore = Kind >= THandlerChange::ReopenTable;
        if ((Editing && !InBeforePost) || (OfStore && (Editing || Storing))) {
            return;
        }
        InHandler = true;
        const TModelOrderKx& Order = ModelOrders[(*Handlers)() % std::size(ModelOrders)];
        const int NewThreshold = static_cast<int>((*Handlers)() % 5) - 2;
        const String Said = MessageOf([&] { MakeHandlerChange(Kind, Order, NewThreshold); });
        InHandler = false;
        if (Said != u"(nothing raised)") {
            ++Refused;
            EXPECT_TRUE(Said.find(u"cannot be changed while the view is being built") != String::npos ||
                        Said.find(u"cannot be changed while the data driver reads a record") != String::npos ||
                        (Kind == THandlerChange::RecordChange && Said.find(u"Attempt to append") != String::npos))
                << Utf8(Said);
        } else {
            ++Made;
        }
    }

    enum class THandlerChange {
        Sort,
        FilterText,
        Filtered,
        ReopenTable,
        ReopenShared,
        EmptyTable,
        Refresh,
        CancelUpdates,
        ApplyUpdates,
        SortRecords,
        MoveRecord,
        RecordChange,
        AddField,
    };
    static constexpr unsigned HandlerChangeCount = 13;
    // Whether a change of StoreChanges asked from a driver's handler, not caught, ended as it must:
    // refused, or made where it changes nothing (a sort of an empty view, a post from a state no row
    // may be posted from), so that the handler's own error follows.
    static bool AskedAndRefused(THandlerChange Asked, const String& Said) {
        return Said.find(u"cannot be changed while the data driver reads a record") != String::npos ||
               (Said == u"the handler fails" &&
                (Asked == THandlerChange::SortRecords || Asked == THandlerChange::RecordChange));
    }
    // Changes of the store that change it whenever they are made (a record moved may move nothing).
    static constexpr THandlerChange StoreChanges[] = {THandlerChange::ReopenTable, THandlerChange::EmptyTable,
                                                      THandlerChange::Refresh,     THandlerChange::CancelUpdates,
                                                      THandlerChange::SortRecords, THandlerChange::RecordChange,
                                                      THandlerChange::AddField};

    // The change, and the model after it once it is made. A reload in a handler reads every record:
    // one read in part would refuse an append the step goes on with.
    void MakeHandlerChange(THandlerChange Kind, const TModelOrderKx& Order, int NewThreshold) {
        switch (Kind) {
        case THandlerChange::Sort:
            Table->SetSortOrder(Order.Text);
            CurrentOrder = &Order;
            return;
        case THandlerChange::FilterText:
            Table->SetFilter(FilterText(NewThreshold));
            Threshold = NewThreshold;
            return;
        case THandlerChange::Filtered:
            Table->SetFiltered(!Table->Filtered());
            ModelFiltered = !ModelFiltered;
            return;
        case THandlerChange::ReopenTable:
        case THandlerChange::Refresh: {
            Table->SetFetchAllOnOpen(true);
            const TScopeExit ReadInPart([this] { Table->SetFetchAllOnOpen(false); });
            if (Kind == THandlerChange::Refresh) {
                Table->Refresh();
            } else {
                Reopen(Table);
            }
            if (Provider) {
                ModelReloaded();
            }
            return;
        }
        case THandlerChange::ReopenShared:
            Reopen(Shared);
            return;
        case THandlerChange::EmptyTable:
            Table->EmptyTable();
            ModelEmptied();
            return;
        case THandlerChange::CancelUpdates:
            Table->CancelUpdates();
            if (Cached) {
                Expected = ProviderBase;
            }
            return;
        case THandlerChange::ApplyUpdates:
            Table->ApplyUpdates(-1);
            ModelApplied();
            return;
        // The stored order, which the model reads from the store.
        case THandlerChange::SortRecords:
            Table->SortByOrderText(Order.Text[0] == 0 ? u"ID DESC" : Order.Text);
            return;
        case THandlerChange::MoveRecord:
            if (const int Rows = Table->RecordCount(); Rows > 1) {
                Table->MoveRecord(static_cast<int>((*Handlers)() % Rows), static_cast<int>((*Handlers)() % Rows), 0,
                                  false);
            }
            return;
        case THandlerChange::RecordChange:
            PostThroughTable();
            return;
        case THandlerChange::AddField:
            AddStoreField();
            return;
        }
    }

    // An append, or an edit of its current row, posted through the first table; a refused one leaves
    // nothing pending. Only from browse state: a table's own filter or calculation handler runs in a
    // state of its own, which no row may be edited from.
    void PostThroughTable() {
        if (Table->State() != dsBrowse) {
            return;
        }
        TMemTableKx* const Step = std::exchange(Through, nullptr);
        const TScopeExit Back([this, Step] { Through = Step; });
        const TModelRowKx Row = RandomRow(*Handlers);
        int Id = 0;
        try {
            if (Table->RecordCount() == 0 || (*Handlers)() % 2 == 0) {
                Table->Append();
                Id = NextId++;
                Table->FieldByName(u"ID")->SetAsInteger(Id);
            } else {
                Table->Edit();
                Id = CurrentId();
            }
            Fill(Row);
            Table->Post();
        } catch (...) {
            if (Table->State() == dsEdit || Table->State() == dsInsert) {
                Table->Cancel();
            }
            throw;
        }
        Expected[Id] = Row;
    }

    // A named text field joins the store's structure (in one change), and the tables reopen on it.
    void AddStoreField() {
        TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
        Struct->BeginUpdate();
        try {
            Struct->CreateField<TMTStringDataFieldKx>()->SetFieldName(u"X" + IntToStr(StructFields));
        } catch (...) {
            Struct->EndUpdate(false);
            throw;
        }
        Struct->EndUpdate(true);
        ++StructFields;
    }

    // Closed, the table is opened again at once: a step goes on with it.
    static void Reopen(TMemTableKx* Target) {
        Target->Close();
        Target->Open();
    }

    // What the provider holds: what the last apply left with cached updates on (else every row the
    // steps made), the rows the store let go without telling it, and a change it kept, owed its undo.
    std::map<int, TModelRowKx> ProviderRows() const {
        std::map<int, TModelRowKx> Rows = Cached ? ProviderBase : Expected;
        Rows.insert(Dropped.begin(), Dropped.end());
        if (Owed) {
            Rows[Owed->first] = Owed->second;
        }
        return Rows;
    }

    // The undo the provider was owed went back to it (a later change or apply hands it first) when it
    // holds what it would hold without the change it kept.
    void SettleOwed() {
        if (!Owed) {
            return;
        }
        const std::optional<std::pair<int, TModelRowKx>> Kept = std::exchange(Owed, std::nullopt);
        if (StoredRows(Provider) != ProviderRows()) {
            Owed = Kept;
        }
    }

    // The store read again from the provider: its logged changes are gone, and nothing is owed.
    void ModelReloaded() {
        SettleOwed();
        Expected = ProviderRows();
        Dropped.clear();
        Owed.reset();
        ProviderBase = Expected;
    }

    // The store emptied: the provider keeps what it holds, the logged changes are gone.
    void ModelEmptied() {
        if (Provider) {
            SettleOwed();
            Dropped = ProviderRows();
            Owed.reset();
        }
        Expected.clear();
        ProviderBase.clear();
    }

    // The log applied: the provider holds what the steps made, an undo it owed taken first or the
    // logged change that equals it counted as held already.
    void ModelApplied() {
        if (Cached) {
            ProviderBase = Expected;
        }
        Owed.reset();
    }

    // The table steps go through: the first, or the one sharing its store.
    TMemTableKx* Via() const { return Through ? Through : Table; }

    // A step's own change, which the model takes once it is made: the handlers change no store and
    // no table's state meanwhile.
    String StoreMessageOf(const std::function<void()>& Change) {
        Storing = true;
        const TScopeExit Stored([this] { Storing = false; });
        return MessageOf(Change);
    }

    void RefuseInProvider() const {
        if (ProviderRefusal == 1) {
            DatabaseError(u"refused by the provider");
        }
        if (ProviderRefusal == 2) {
            Abort();
        }
        if (ProviderRefusal == 3) {
            throw Exception(u"refused by the provider");
        }
    }

    // Only 'B' is a 'b' of the names, and only without regard to case.
    String FilterText() const { return FilterText(Threshold); }
    static String FilterText(int Value) { return u"A >= " + IntToStr(Value) + u" OR Name = 'b'"; }
    bool PassesFilterText(const TMemoryRecordKx* Rec) const {
        const Variant Name = Rec->DataValueRef(mfName);
        return Rec->DataValueRef(mfA).AsInteger() >= Threshold ||
               (FilterCaseIns && !Name.IsNull() && VarToStr(Name) == u"B");
    }

    TModelRowKx RandomRow(std::mt19937& Random) const {
        static const std::int64_t Longs[] = {
            std::int64_t{1} << 62, -(std::int64_t{1} << 62), (std::int64_t{1} << 62) + 7, 1, -1, 0};
        static const char16_t* const Names[] = {u"a", u"B", u"\u0451", u"Z", u"ab"};
        TModelRowKx Row;
        Row.A = static_cast<int>(Random() % 7) - 3;
        Row.B = static_cast<int>(Random() % 5) - 2;
        Row.L = Longs[Random() % 6];
        if (const unsigned Pick = Random() % 6; Pick < 5) {
            Row.Name = Names[Pick];
        }
        return Row;
    }
    void Fill(const TModelRowKx& Row) {
        Via()->FieldByName(u"A")->SetAsInteger(Row.A);
        Via()->FieldByName(u"B")->SetAsInteger(Row.B);
        Via()->FieldByName(u"L")->SetAsVariant(Variant(static_cast<Int64>(Row.L)));
        if (Row.Name) {
            Via()->FieldByName(u"Name")->SetAsString(*Row.Name);
        } else {
            Via()->FieldByName(u"Name")->SetAsVariant(Null());
        }
    }
    int CurrentId() { return Via()->FieldByName(u"ID")->AsInteger(); }
    // A handler of the move may leave the view empty: false then.
    bool GoToRandomRow(std::mt19937& Random) {
        Via()->SetRecNo(1 + static_cast<int>(Random() % Via()->RecordCount()));
        return Via()->RecordCount() > 0;
    }
    // Edit, refused only when a handler of the edit emptied the view (one of the error may fill it
    // again): false then.
    bool EditOrEmpty() {
        const String Said = MessageOf([&] { Via()->Edit(); });
        if (Said == u"(nothing raised)") {
            return true;
        }
        EXPECT_EQ(Utf8(Said), Utf8(Via()->Name() + u": Cannot perform this operation on an empty dataset"));
        EXPECT_EQ(Via()->State(), dsBrowse);
        return false;
    }
    // The rows a delete removed from the store: one, which a handler of the delete may have made
    // another by moving the cursor.
    void ExpectOneRowDeleted() {
        const std::map<int, TModelRowKx> Stored = StoredRows(Table);
        const std::size_t Before = Expected.size();
        std::erase_if(Expected, [&Stored](const auto& Entry) { return !Stored.contains(Entry.first); });
        EXPECT_EQ(Expected.size() + 1, Before) << "a delete removes one row";
    }

    // One change through the dataset; a refused one must fail, leave the table in its state with
    // what was typed, and change nothing once cancelled.
    void ChangeStep(std::mt19937& Random, unsigned Kind, bool Refuse) {
        const int Rows = Via()->RecordCount();
        if (Kind >= 2 && Rows == 0) {
            return;
        }
        TModelRowKx Row = RandomRow(Random);
        if (Refuse) {
            // The filter handler is asked only while filtering, and never of a deletion.
            Row.A = RefusedA;
            Refusing = Kind != 3 && Table->Filtered() && Random() % 2 == 0;
            // With cached updates on, a change reaches the provider only when the log is applied.
            ProviderRefusal =
                Provider && !Cached && !Refusing && Random() % 2 == 0 ? 1 + static_cast<int>(Random() % 3) : 0;
            Listener->Armed = !Refusing && ProviderRefusal == 0;
            PostMayFail = true;
        }
        int Id = 0;
        if (Kind == 0) {
            Via()->Append();
            Id = NextId++;
        } else if (Kind == 1) {
            if (Rows > 0) {
                GoToRandomRow(Random);
            }
            Via()->Insert();
            Id = NextId++;
        } else if (!GoToRandomRow(Random)) {
            Listener->Armed = false;
            ProviderRefusal = 0;
            PostMayFail = false;
            return;
        }
        if (Kind == 3) {
            if (Refuse) {
                EXPECT_ANY_THROW(Via()->Delete());
            } else if (const String Said = StoreMessageOf([&] { Via()->Delete(); }); Said != u"(nothing raised)") {
                // A handler of the delete emptied the view (one of the error may fill it again).
                EXPECT_EQ(Utf8(Said), Utf8(Via()->Name() + u": Cannot perform this operation on an empty dataset"));
            } else {
                ExpectOneRowDeleted();
            }
            Listener->Armed = false;
            ProviderRefusal = 0;
            PostMayFail = false;
            return;
        }
        if (Kind < 2) {
            Via()->FieldByName(u"ID")->SetAsInteger(Id);
        } else {
            // A handler of the edit may have moved the cursor, the record in edit is the one changed,
            // or emptied the view, and nothing is edited.
            if (!EditOrEmpty()) {
                Listener->Armed = false;
                ProviderRefusal = 0;
                PostMayFail = false;
                return;
            }
            Id = CurrentId();
        }
        Fill(Row);
        if (!Refuse) {
            EXPECT_EQ(StoreMessageOf([&] { Via()->Post(); }), u"(nothing raised)");
            Expected[Id] = Row;
            return;
        }
        EXPECT_ANY_THROW(Via()->Post());
        EXPECT_EQ(Via()->State(), Kind < 2 ? dsInsert : dsEdit);
        EXPECT_EQ(Via()->FieldByName(u"A")->AsInteger(), RefusedA);
        Via()->Cancel();
        Refusing = false;
        ProviderRefusal = 0;
        Listener->Armed = false;
        PostMayFail = false;
    }

    // Starts an edit of a random row and leaves it pending; the model holds its values already.
    void EditRandomRowPending(std::mt19937& Random) {
        if (!GoToRandomRow(Random)) {
            return;
        }
        const TModelRowKx Row = RandomRow(Random);
        if (!EditOrEmpty()) {
            return;
        }
        const int Id = CurrentId();
        Fill(Row);
        Expected[Id] = Row;
    }

    // An edit left pending while the sort changes: the change posts it into its own record.
    void SortDuringEditStep(std::mt19937& Random) {
        const TModelOrderKx& Order = ModelOrders[Random() % std::size(ModelOrders)];
        if (Table->RecordCount() > 0 && Random() % 2 == 0) {
            EditRandomRowPending(Random);
        }
        Table->SetSortOrder(Order.Text);
        CurrentOrder = &Order;
        if (Table->State() == dsEdit) {
            // The same text again changes nothing, the pending edit included.
            Table->Post();
        }
    }

    // An edit mostly left pending while the case option (or the filter's alone) switches, filtered
    // or not as the run left it: the switch posts it into its own record.
    void CaseDuringEditStep(std::mt19937& Random) {
        if (Table->RecordCount() > 0 && Random() % 4 != 0) {
            EditRandomRowPending(Random);
        }
        if (Random() % 3 == 0) {
            FilterCaseIns = !FilterCaseIns;
            TFilterOptions Options = Table->FilterOptions();
            if (FilterCaseIns) {
                Options.Include(foCaseInsensitive);
            } else {
                Options.Exclude(foCaseInsensitive);
            }
            Table->SetFilterOptions(Options);
            return;
        }
        SortCaseIns = !SortCaseIns;
        FilterCaseIns = SortCaseIns;
        Table->SetOptions(SortCaseIns ? TMemTableOptionsKx{mtoPersistentStructKx, mtoTextFieldsCaseInsensitive}
                                      : TMemTableOptionsKx{mtoPersistentStructKx});
    }

    void SwitchCachedUpdates(bool On) {
        if (On) {
            ProviderBase = Expected;
        }
        Cached = On;
        Via()->SetCachedUpdates(On);
    }

    void ApplyStep() {
        if (!Cached) {
            return;
        }
        EXPECT_EQ(MessageOf([&] { Via()->ApplyUpdates(-1); }), u"(nothing raised)");
        ModelApplied();
    }

    // Appends a row (the only way into an empty table) or edits a random one; answers its ID.
    int AppendOrEditRandomRow(std::mt19937& Random) {
        if (Via()->RecordCount() == 0 || Random() % 2 == 0) {
            Via()->Append();
            Via()->FieldByName(u"ID")->SetAsInteger(NextId);
            return NextId++;
        }
        if (!GoToRandomRow(Random)) {
            Via()->Append();
            Via()->FieldByName(u"ID")->SetAsInteger(NextId);
            return NextId++;
        }
        if (!EditOrEmpty()) {
            Via()->Append();
            Via()->FieldByName(u"ID")->SetAsInteger(NextId);
            return NextId++;
        }
        return CurrentId();
    }

    // A change the table refuses while the provider keeps it: the provider is owed its undo. Then
    // it is cancelled, posted again, or posted again with cached updates switched on.
    void OwedUndoStep(std::mt19937& Random) {
        // While one undo is owed, the provider would be asked for it first, and keep refusing it.
        if (Cached || Owed) {
            return;
        }
        TModelRowKx Row = RandomRow(Random);
        Row.L = ++KeptL;
        // The listener hears of rows the view shows: this A passes every filter of the run.
        Row.A = 3;
        const int Id = AppendOrEditRandomRow(Random);
        Fill(Row);
        Listener->Armed = true;
        Keeping = true;
        PostMayFail = true;
        const String Message = MessageOf([&] { Via()->Post(); });
        PostMayFail = false;
        Listener->Armed = false;
        Keeping = false;
        EXPECT_NE(Message.find(u"could not be taken back"), String::npos) << Utf8(Message);
        Owed = std::make_pair(Id, Row);
        switch (Random() % 3) {
        case 0:
            Via()->Cancel();
            return;
        case 1:
            break;
        default:
            SwitchCachedUpdates(true);
            break;
        }
        EXPECT_EQ(StoreMessageOf([&] { Via()->Post(); }), u"(nothing raised)");
        Expected[Id] = Row;
    }

    // The program sorts, sets the filter text or switches the filter, then loops from First, while an
    // AfterScroll handler sorts or sets the filter text (a setting the program's step leaves alone).
    void ScrollHandlerStep(std::mt19937& Random) {
        // Only the step's own handler: one filtering from every move would send the loop round again.
        std::mt19937* const HandlerRandom = std::exchange(Handlers, nullptr);
        const unsigned Program = Random() % 3;
        const bool HandlerSorts = Program == 1 || (Program == 2 && Random() % 2 == 0);
        const TModelOrderKx& HandlerOrder = ModelOrders[Random() % std::size(ModelOrders)];
        const int HandlerThreshold = static_cast<int>(Random() % 5) - 2;
        const TDataSetNotifyEvent Hooked = Table->AfterScroll;
        Table->AfterScroll = [this, HandlerSorts, &HandlerOrder, HandlerThreshold](TDataSet*) {
            if (HandlerSorts) {
                Table->SetSortOrder(HandlerOrder.Text);
                CurrentOrder = &HandlerOrder;
                return;
            }
            Threshold = HandlerThreshold;
            Table->SetFilter(FilterText());
        };
        if (Program == 0) {
            const TModelOrderKx& Order = ModelOrders[Random() % std::size(ModelOrders)];
            Table->SetSortOrder(Order.Text);
            CurrentOrder = &Order;
        } else if (Program == 1) {
            Threshold = static_cast<int>(Random() % 5) - 2;
            Table->SetFilter(FilterText());
            Table->SetFiltered(true);
            ModelFiltered = true;
        } else {
            ModelFiltered = !ModelFiltered;
            Table->SetFiltered(ModelFiltered);
        }
        int Walked = 0;
        for (Table->First(); !Table->Eof() && Walked <= Table->RecordCount(); Table->Next()) {
            ++Walked;
        }
        Table->AfterScroll = Hooked;
        Handlers = HandlerRandom;
        EXPECT_EQ(Walked, Table->RecordCount()) << "the rows a loop from First visits under the handler";
    }

    // A field moved (as a grid's column title dragged) while a row is edited or inserted, written
    // before and after the move, then posted.
    void FieldMoveDuringEditStep(std::mt19937& Random) {
        static const char16_t* const Names[] = {u"ID", u"A", u"B", u"L", u"Name"};
        const int Id = AppendOrEditRandomRow(Random);
        TModelRowKx Row = RandomRow(Random);
        Fill(Row);
        Via()->FieldByName(Names[Random() % std::size(Names)])->SetIndex(static_cast<int>(Random() % std::size(Names)));
        Row.B = static_cast<int>(Random() % 5) - 2;
        Via()->FieldByName(u"B")->SetAsInteger(Row.B);
        EXPECT_EQ(Via()->FieldByName(u"A")->AsInteger(), Row.A) << "a moved field reads another's value";
        EXPECT_EQ(StoreMessageOf([&] { Via()->Post(); }), u"(nothing raised)");
        Expected[Id] = Row;
    }

    // Cached updates switched off while changes are logged; then a new row cancelled, one posted, an
    // edit cancelled, or the log applied. No change logged before is taken back.
    void CachedOffWithChangesStep(std::mt19937& Random) {
        if (!Cached) {
            SwitchCachedUpdates(true);
        }
        ChangeStep(Random, Random() % 3, false);
        Via()->SetCachedUpdates(false);
        Cached = false;
        switch (Random() % 4) {
        case 0:
            Via()->Append();
            Via()->FieldByName(u"ID")->SetAsInteger(NextId++);
            Via()->Cancel();
            break;
        case 1:
            ChangeStep(Random, 0, false);
            break;
        case 2:
            if (Via()->RecordCount() > 0 && GoToRandomRow(Random) && EditOrEmpty()) {
                Fill(RandomRow(Random));
                Via()->Cancel();
            }
            break;
        default:
            EXPECT_EQ(MessageOf([&] { Via()->ApplyUpdates(-1); }), u"(nothing raised)");
            break;
        }
    }

    // The store read again from the provider by a refresh or a close and open of the first table, in
    // part (a row on opening); the sharing table then opens over it, and the check reads on through
    // either. The handlers change no store meanwhile: one emptied while read in part would still
    // take the provider's rows not read yet.
    void ReloadStep(std::mt19937& Random) {
        const bool Refreshes = Random() % 2 == 0;
        EXPECT_EQ(StoreMessageOf([&] {
                      if (Refreshes) {
                          Table->Refresh();
                      } else {
                          Reopen(Table);
                      }
                      Reopen(Shared);
                  }),
                  u"(nothing raised)");
        ModelReloaded();
    }

    // The store read again in part, then read on through either table (a Last, a search or a walk)
    // while a handler of the driver's read raises at one record: OnReadRecord after the default
    // read, by its own error or by a change of the store it asks for and does not catch (refused),
    // or the field handler by its own error. The read fails with that error and loses nothing: the
    // check reads on and finds every row once.
    void RaisingReadStep(std::mt19937& Random) {
        ReloadStep(Random);
        const unsigned At = 1 + Random() % 6;
        const unsigned How = Random() % 3; // 0 its own error, 1 a change asked, 2 the field handler's error
        const THandlerChange Asked = StoreChanges[Random() % std::size(StoreChanges)];
        const int FieldAt = static_cast<int>(Random() % 5);
        unsigned Reads = 0;
        // Only in the step's own read: one a handler's reload makes fails that reload, which its handler
        // reports.
        const auto Raise = [&] {
            if (InHandler || ++Reads != At) {
                return;
            }
            if (How == 1) {
                MakeHandlerChange(Asked, *CurrentOrder, Threshold);
            }
            throw Exception(u"the handler fails");
        };
        const TDataDriverAssignFieldValueKxEvent Hooked = Driver->OnAssignFieldValue;
        if (How == 2) {
            Driver->OnAssignFieldValue = [&](TDataDriverKx* D, TMemTableDataKx* Store, TMemoryRecordKx* Rec, int Index,
                                             TDataValueVersionKx Version, TDataSet* Reader) {
                Hooked(D, Store, Rec, Index, Version, Reader);
                if (Index == FieldAt) {
                    Raise();
                }
            };
        } else {
            Driver->OnReadRecord = [&](TDataDriverKx* D, TMemTableDataKx* Store, TMemoryRecordKx* Rec, bool& Eof) {
                D->DefaultReadRecord(Store, Rec, Eof);
                if (!Eof) {
                    Raise();
                }
            };
        }
        TMemTableKx* const Reader = Random() % 2 == 0 ? Table : Shared;
        const unsigned Move = Random() % 3;
        const String Said = MessageOf([&] {
            if (Move == 0) {
                Reader->Last();
            } else if (Move == 1) {
                Reader->Locate(u"ID", Variant(NextId), {});
            } else {
                for (Reader->First(); !Reader->Eof(); Reader->Next()) {
                }
            }
        });
        Driver->OnReadRecord = nullptr;
        Driver->OnAssignFieldValue = Hooked;
        EXPECT_EQ(Reader->State(), dsBrowse);
        if (Reads < At) {
            EXPECT_EQ(Utf8(Said), "(nothing raised)") << "fewer records read than the handler waits for";
            return;
        }
        ++RaisedReads;
        if (How == 1) {
            EXPECT_TRUE(AskedAndRefused(Asked, Said)) << Utf8(Said);
        } else {
            EXPECT_EQ(Utf8(Said), "the handler fails");
        }
    }

    // A record of the store refreshed from the provider by its key: plainly, or with OnRefreshRecord
    // after the default refresh asking for a change (as the field handler does on every refresh and
    // read), raising its own error or asking for a change of the store it does not catch (refused).
    // The store keeps what the steps made: the provider holds the same values for the record, but
    // for a new one it has not been given, which it does not find.
    void RefreshRecordStep(std::mt19937& Random) {
        // The provider holds a change it owes the undo of: the record would take it.
        if (Owed) {
            return;
        }
        TRecordsListKx* List = Table->MemTableData()->RecordsList();
        std::vector<TMemoryRecordKx*> Live;
        for (int I = 0; I < List->Count(); ++I) {
            if (List->GetRec(I)->UpdateStatus() != usDeleted) {
                Live.push_back(List->GetRec(I));
            }
        }
        if (Live.empty()) {
            return;
        }
        TMemoryRecordKx* const Rec = Live[Random() % Live.size()];
        const bool Known = ProviderRows().contains(Rec->DataValueRef(mfID).AsInteger());
        const unsigned How = Random() % 4; // 0 plain, 1 a change asked and caught, 2 its own error, 3 uncaught
        const THandlerChange Asked = StoreChanges[Random() % std::size(StoreChanges)];
        if (How > 0) {
            Driver->OnRefreshRecord = [this, How, Asked](TDataDriverKx* D, TMemTableDataKx*, TMemoryRecordKx* R) {
                D->DefaultRefreshRecord(R);
                if (How == 1) {
                    HandlerViewChange();
                    return;
                }
                if (How == 3) {
                    MakeHandlerChange(Asked, *CurrentOrder, Threshold);
                }
                throw Exception(u"the handler fails");
            };
        }
        const String Said = MessageOf([&] { Driver->RefreshRecord(Rec); });
        Driver->OnRefreshRecord = nullptr;
        ++Refreshes;
        if (!Known) {
            EXPECT_EQ(Utf8(Said), "Key is not found in ProviderDataSet");
        } else if (How == 2) {
            EXPECT_EQ(Utf8(Said), "the handler fails");
        } else if (How == 3) {
            EXPECT_TRUE(AskedAndRefused(Asked, Said)) << Utf8(Said);
        } else {
            EXPECT_EQ(Utf8(Said), "(nothing raised)");
        }
    }

    void RandomStep(std::mt19937& Random) {
        unsigned Pick = Random() % (Provider ? (DriverFaults ? 22 : 20) : 15);
        if (!Provider && Pick >= 13) {
            Pick += 3;
        }
        // Changes, applies and switches of cached updates go through either table.
        const bool EitherTable = Pick < 8 || (Pick >= 13 && Pick <= 15) || Pick >= 17;
        Through = EitherTable && Random() % 3 == 0 ? Shared : nullptr;
        if (Pick == 16) {
            ScrollHandlerStep(Random);
            return;
        }
        if (Pick == 17) {
            FieldMoveDuringEditStep(Random);
            return;
        }
        if (Pick == 18) {
            CachedOffWithChangesStep(Random);
            return;
        }
        if (Pick == 19) {
            ReloadStep(Random);
            return;
        }
        if (Pick == 20) {
            RaisingReadStep(Random);
            return;
        }
        if (Pick == 21) {
            RefreshRecordStep(Random);
            return;
        }
        if (Pick == 13) {
            OwedUndoStep(Random);
            return;
        }
        if (Pick == 14) {
            if (Cached) {
                ApplyStep();
            }
            SwitchCachedUpdates(!Cached);
            return;
        }
        if (Pick == 15) {
            ApplyStep();
            return;
        }
        if (Pick < 8) {
            ChangeStep(Random, Pick % 4, Random() % 4 == 0);
            return;
        }
        if (Pick == 8) {
            const int Rows = Table->RecordCount();
            if (Rows > 1) {
                EXPECT_TRUE(
                    Table->MoveRecord(static_cast<int>(Random() % Rows), static_cast<int>(Random() % Rows), 0, false));
            }
            return;
        }
        if (Pick == 9) {
            SortDuringEditStep(Random);
            return;
        }
        // The model takes a setting once it is made: a handler may change it while it is being made.
        if (Pick == 10) {
            const int NewThreshold = static_cast<int>(Random() % 5) - 2;
            Table->SetFilter(FilterText(NewThreshold));
            Threshold = NewThreshold;
            return;
        }
        if (Pick == 11) {
            CaseDuringEditStep(Random);
            return;
        }
        const bool On = !ModelFiltered;
        Table->SetFiltered(On);
        ModelFiltered = On;
    }

    void Run(const std::vector<unsigned>& Seeds) {
        int MadeInRuns = 0;
        int RefusedInRuns = 0;
        for (unsigned Seed : Seeds) {
            SCOPED_TRACE(testing::Message() << "seed " << Seed);
            TearDown();
            SetUp();
            std::mt19937 Random(Seed);
            std::mt19937 HandlerRandom(Seed + 1000);
            for (int Step = 0; Step < 400; ++Step) {
                SCOPED_TRACE(testing::Message() << "step " << Step);
                Handlers = &HandlerRandom;
                const String Said = MessageOf([&] { RandomStep(Random); });
                Handlers = nullptr;
                ASSERT_EQ(Utf8(Said), "(nothing raised)");
                Through = nullptr;
                ASSERT_NO_FATAL_FAILURE(ExpectTableMatchesModel()) << "after step " << Step;
            }
            MadeInRuns += Made;
            RefusedInRuns += Refused;
        }
        // The handlers' changes were both made and refused.
        EXPECT_GT(MadeInRuns, 0);
        EXPECT_GT(RefusedInRuns, 0);
    }

    // A store read in part is read on by a walk of either table (by turns), which counts the rows it
    // visits.
    void ReadStoreOn() {
        if (!Provider || Driver->ProviderEOF()) {
            return;
        }
        TMemTableKx* Reader = ++ReadsOn % 2 == 0 ? Table : Shared;
        SCOPED_TRACE(Utf8(Reader->Name()) + " reads on");
        int Walked = 0;
        for (Reader->First(); !Reader->Eof() && Walked <= Reader->RecordCount(); Reader->Next()) {
            ++Walked;
        }
        ASSERT_TRUE(Driver->ProviderEOF()) << "a walk reads every record";
        ASSERT_EQ(Reader->RecordCount(), Walked);
    }

    int Compare(TMemoryRecordKx* X, TMemoryRecordKx* Y) const {
        for (const auto& [Field, Desc] : CurrentOrder->Terms) {
            const Variant A = X->DataValueRef(Field);
            const Variant B = Y->DataValueRef(Field);
            int Result = 0;
            if (A.IsNull() || B.IsNull()) {
                Result = static_cast<int>(!A.IsNull()) - static_cast<int>(!B.IsNull());
            } else if (SortCaseIns && Field == mfName) {
                const int Text = CompareTextLocale(VarToStr(A), VarToStr(B));
                Result = Text < 0 ? -1 : Text > 0 ? 1 : 0;
            } else {
                const TVariantRelationship R = CompareVariants(A, B);
                Result = R == TVariantRelationship::vrLessThan ? -1 : R == TVariantRelationship::vrGreaterThan ? 1 : 0;
            }
            if (Result != 0) {
                return Desc ? -Result : Result;
            }
        }
        return X->Index() - Y->Index();
    }

    // The aggregates over Shown as the evaluator defines them, texts in the order a sort gives.
    std::vector<Variant> ModelAggregates(const std::vector<TMemoryRecordKx*>& Shown) const {
        if (Shown.empty()) {
            return {Null(), Null(), Null(), Null(), Variant(0)};
        }
        double SumA = 0;
        double SumB = 0;
        double SumL = 0;
        std::optional<Variant> Min;
        std::optional<Variant> Max;
        for (std::size_t I = 0; I < Shown.size(); ++I) {
            const TMemoryRecordKx* Rec = Shown[I];
            SumA += Rec->DataValueRef(mfA).AsDouble();
            SumB += Rec->DataValueRef(mfB).AsDouble();
            const double L = static_cast<double>(Rec->DataValueRef(mfL).AsInt64());
            SumL = I == 0 ? L : SumL + L;
            const Variant Name = Rec->DataValueRef(mfName);
            if (Name.IsNull()) {
                continue;
            }
            if (!Min || CompareVariants(Name, *Min) == TVariantRelationship::vrLessThan) {
                Min = Name;
            }
            if (!Max || CompareVariants(Name, *Max) == TVariantRelationship::vrGreaterThan) {
                Max = Name;
            }
        }
        return {SumB == 0 ? Null() : Variant(SumA / SumB), Variant(SumL), Min.value_or(Null()), Max.value_or(Null()),
                Variant(static_cast<int>(Shown.size()))};
    }

    void ExpectTableMatchesModel() {
        ASSERT_EQ(Table->State(), dsBrowse);
        ASSERT_NO_FATAL_FAILURE(ReadStoreOn());
        TRecordsListKx* List = Table->MemTableData()->RecordsList();
        ASSERT_NO_THROW(List->CheckInvariants());
        // The structure holds the fields the made changes added, and no refused one.
        ASSERT_EQ(Table->MemTableData()->DataStruct()->Count(), StructFields);
        // The store, and the provider a driver hands each change to, hold the rows the steps made,
        // each once.
        ASSERT_TRUE(StoredRows(Table) == Expected) << "the stored rows differ from what the steps made";
        if (Provider) {
            // With cached updates on, the provider holds what the last apply left; an undo it is
            // owed leaves it the change it kept until the undo is handed back.
            ASSERT_EQ(Provider->State(), dsBrowse);
            SettleOwed();
            ASSERT_TRUE(StoredRows(Provider) == ProviderRows())
                << "the provider's rows differ from what the steps made";
        }
        // The view is the store's records filtered and sorted from scratch.
        std::vector<TMemoryRecordKx*> Shown;
        for (int I = 0; I < List->Count(); ++I) {
            if (List->GetRec(I)->UpdateStatus() == usDeleted) {
                continue;
            }
            if (!ModelFiltered || PassesFilterText(List->GetRec(I))) {
                Shown.push_back(List->GetRec(I));
            }
        }
        std::sort(Shown.begin(), Shown.end(),
                  [this](TMemoryRecordKx* X, TMemoryRecordKx* Y) { return Compare(X, Y) < 0; });
        const TRecordsViewKx* View = Table->RecordsView();
        ASSERT_EQ(View->Count(), static_cast<int>(Shown.size()));
        ASSERT_EQ(Table->RecordCount(), static_cast<int>(Shown.size()));
        if (!Shown.empty()) {
            const TBookmark Current = Table->GetBookmark();
            ASSERT_EQ(MessageOf([&] { Table->GotoBookmark(Current); }), u"(nothing raised)") << "the current record";
        }
        // A loop from First reads, through the field objects, the rows of the view in their order.
        std::vector<int> Walked;
        for (Table->First(); !Table->Eof() && Walked.size() <= Shown.size(); Table->Next()) {
            Walked.push_back(Table->FieldByName(u"ID")->AsInteger());
        }
        std::vector<int> ShownIds;
        for (const TMemoryRecordKx* Rec : Shown) {
            ShownIds.push_back(Rec->DataValueRef(mfID).AsInteger());
        }
        ASSERT_EQ(Walked, ShownIds) << "the rows a loop from First visits";
        // The sharing table shows every record of the store in its order.
        ASSERT_EQ(Shared->State(), dsBrowse);
        std::vector<int> StoreIds;
        for (int I = 0; I < List->Count(); ++I) {
            if (List->GetRec(I)->UpdateStatus() != usDeleted) {
                StoreIds.push_back(List->GetRec(I)->DataValueRef(mfID).AsInteger());
            }
        }
        std::vector<int> SharedWalked;
        for (Shared->First(); !Shared->Eof() && SharedWalked.size() <= StoreIds.size(); Shared->Next()) {
            SharedWalked.push_back(Shared->FieldByName(u"ID")->AsInteger());
        }
        ASSERT_EQ(Shared->RecordCount(), static_cast<int>(StoreIds.size()));
        ASSERT_EQ(SharedWalked, StoreIds) << "the rows a loop from First visits in the sharing table";
        for (int I = 0; I < View->Count(); ++I) {
            ASSERT_EQ(View->GetRec(I), Shown[static_cast<std::size_t>(I)]) << "row " << I;
        }
        const std::vector<Variant> Model = ModelAggregates(Shown);
        for (std::size_t I = 0; I < Model.size(); ++I) {
            const Variant Value = View->Aggregates()->Items(static_cast<int>(I))->Value();
            SCOPED_TRACE(Utf8(Aggregates[I]->Expression()));
            ASSERT_EQ(Value.IsNull(), Model[I].IsNull()) << Utf8(VarToStr(Value));
            if (!Model[I].IsNull()) {
                ASSERT_EQ(CompareVariants(Value, Model[I]), TVariantRelationship::vrEqual)
                    << Utf8(VarToStr(Value)) << " vs " << Utf8(VarToStr(Model[I]));
            }
        }
    }

    bool ThroughDriver = false; // the table is a data driver's consumer, the provider a second table
    bool DriverFaults = false;  // steps whose driver handlers raise, and single-record refreshes
    int RaisedReads = 0;        // over the runs: the reads that raised half way, the records refreshed
    int Refreshes = 0;
    TMemTableKx* Table = nullptr;
    TMemTableKx* Shared = nullptr;    // shares the table's store, unsorted and unfiltered
    TMemTableKx* Through = nullptr;   // the table a step goes through when not the first
    std::mt19937* Handlers = nullptr; // while steps run: the event handlers' generator
    bool InHandler = false;
    bool InBeforePost = false;
    bool PostMayFail = false; // a step's post is to be refused: BeforePost changes nothing then
    bool Storing = false;     // a step makes its own change of the store (StoreMessageOf)
    int ReadsOn = 0;          // the stores read in part so far
    int Made = 0;             // the handlers' view changes made and refused in a run
    int Refused = 0;
    TMemTableKx* Provider = nullptr;
    TDataDriverKx* Driver = nullptr;
    test::TArmedListenerKx* Listener = nullptr;
    std::vector<TAggregateField*> Aggregates;
    std::map<int, TModelRowKx> Expected;
    const TModelOrderKx* CurrentOrder = &ModelOrders[0];
    int NextId = 1;
    int StructFields = 5; // the store's fields: the model's and those the handlers added
    int Threshold = 0;
    bool ModelFiltered = false; // the steps switched the filter on
    bool FilterCaseIns = false; // the filter options' case flag
    bool SortCaseIns = false;   // the table's case option, which the sort follows
    bool Refusing = false;
    int ProviderRefusal = 0;   // 1 a database error, 2 Abort, 3 a plain exception; 0 none
    bool Keeping = false;      // the provider refuses to give back what it took
    std::int64_t KeptL = 1000; // the L of the change it takes while keeping, new each time
    bool Cached = false;
    std::map<int, TModelRowKx> ProviderBase;         // the rows the provider got at the last apply
    std::optional<std::pair<int, TModelRowKx>> Owed; // the row the provider kept, owed its undo
    std::map<int, TModelRowKx> Dropped;              // rows the store let go and the provider keeps
};

TEST_F(MemTableKxModelTest, RandomChangesKeepRowsViewAndAggregatesEqualToARecomputation) {
    Run(test::PropertySeedsOr({11u, 12u, 13u, 14u}));
}

// Through a driver, a change the table refuses must not stay in the provider either, nor one the
// provider refuses, whatever it raises.
TEST_F(MemTableKxModelTest, ThroughADataDriverTheProviderKeepsExactlyTheChangesTheTableTook) {
    ThroughDriver = true;
    // Seed 137 posts through the store table from the sharing table's filter while the store table
    // applies its log, where the post must be refused as asked during a build.
    Run(test::PropertySeedsOr({21u, 22u, 23u, 24u, 137u}));
}

// A read whose handler raises must lose no provider row, and a record refreshed alone is guarded as
// one read: a change its handlers ask for is refused and changes nothing.
TEST_F(MemTableKxModelTest, ThroughADataDriverReadsThatRaiseAndRefreshedRecordsKeepTheStoreWhole) {
    ThroughDriver = true;
    DriverFaults = true;
    Run(test::PropertySeedsOr({31u, 32u, 33u}));
    EXPECT_GT(RaisedReads, 0);
    EXPECT_GT(Refreshes, 0);
}

} // namespace
} // namespace kx
