// DBSumListKxRecalc.cpp: the summary list producer's full recalculation (aggregates asked of an
// in-memory table, or a walk over the dataset) and its virtual records.
#include "axisgrid/DBSumListKx.h"

#include "axisgrid/DBSumListKxInternal.h"

#include "gridbase/KxLibVCL.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx {

using namespace sumlist;

namespace {

// The table's aggregate functions a total needs; the extremes tell whether a float sum is exact.
TAggrFunctionsKx FunctionsOf(TGroupOperation Operation) {
    // A sum needs the count as well as the extremes, because TableSumExact multiplies the two to
    // bound every partial sum. A count needs neither.
    switch (Operation) {
    case goSum:
        return {agfSumKx, agfCountKx, agfMin, agfMax};
    case goAvg:
        return {agfSumKx, agfCountKx, agfAvg, agfMin, agfMax};
    default:
        return {agfCountKx};
    }
}

// The sign is dropped, so the larger magnitude of minimum and maximum bounds every value between
// them; Null adds nothing to that bound.
double Magnitude(const Variant& V) {
    return IsNullValue(V) ? 0 : std::fabs(V.AsDouble());
}

// The table's range sum as an exact total. It adds in floats (a float column, or a total that
// passed Currency's range); a float sum is taken only while no partial sum of its values can have
// lost a currency unit, else the values are totalled one by one.
bool TableSumExact(const TAggrResultArr& Results, TExactSum& Out) {
    const Variant& Sum = Results[static_cast<size_t>(agfSumKx)];
    Out = 0;
    // No values give a Null sum, which is an exact total of zero, not a failure.
    if (IsNullValue(Sum)) {
        return true;
    }
    if (Sum.VarType() == varDouble || Sum.VarType() == varSingle) {
        // Largest times the count bounds any partial sum, whatever order the table adds in: three
        // values from -8 to 5 can never pass 24 in magnitude.
        constexpr double ExactFloatBound = 9007199254740992.0 / CurrencyOne; // 2^53 currency units
        const double Largest =
            std::max(Magnitude(Results[static_cast<size_t>(agfMin)]), Magnitude(Results[static_cast<size_t>(agfMax)]));
        const Variant& Count = Results[static_cast<size_t>(agfCountKx)];
        // The test is a negated less-than, so a NaN product is refused as well.
        if (!(Largest * (IsNullValue(Count) ? 0 : Count.AsInteger()) < ExactFloatBound)) {
            return false;
        }
    }
    // A total beyond 64 bits is refused too. After a false return Out must not be used as a total;
    // the caller marks the item as outside instead.
    return ExactScaled(Sum, Out) && FitsInt64(Out);
}

// One request to the table: a field, the union of the functions its totals need, and the results
// that those totals share.
struct TFieldAggregates {
    String FieldName;
    TAggrFunctionsKx Functions;
    TAggrResultArr Results;
};

// The index of FieldName's entry in Fields, made when missing, with Functions added to it.
size_t AggregatesFor(std::vector<TFieldAggregates>& Fields, const String& FieldName, TAggrFunctionsKx Functions) {
    for (size_t I = 0; I < Fields.size(); ++I) {
        // A sum of "Price" and an average of "PRICE" share one entry, so the table is asked once
        // with both sets of functions.
        if (AnsiSameText(Fields[I].FieldName, FieldName)) {
            Fields[I].Functions = Fields[I].Functions | Functions;
            return I;
        }
    }
    Fields.push_back({FieldName, Functions, {}});
    // An index is handed out rather than a pointer, since a later push_back may move the entries.
    return Fields.size() - 1;
}

} // namespace

// --- Full recalculation ---

bool TDBSumListProducer::MemTablePathAllowed() {
    if (Loading() || !FActive || !FDataSet || !FDataSet->Active()) {
        return false;
    }
    // One calculated field among the items sends the whole list to the record walk, which reads
    // values through the fields.
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        const TField* Field = FDataSet->FindField(FSumCollection->Items(I)->FFieldName);
        if (Field && Field->FieldKind() == TFieldKind::fkCalculated) {
            return false;
        }
    }
    return dynamic_cast<IMemTableKx*>(FDataSet) != nullptr;
}

void TDBSumListProducer::RecalcAll() {
    if (MemTablePathAllowed()) {
        RecalcAllForIntMemTable();
        SaveFilterState();
        return;
    }
    // The walk asks more than the table path does: the events must be hooked and the design-time
    // block must be off.
    if (DesignBlocked() || Loading() || !FActive || !FDataSet || !FDataSet->Active() || !FEventsOverloaded) {
        return;
    }
    // Runs on every way out below, exceptions included. Changing is cleared before the
    // notification, so a SumListChanged handler no longer sees a walk in progress;
    // OnAfterRecalcAll, raised earlier, still does after a walk.
    TScopeExit Settle([this] {
        SaveFilterState();
        Changing = false;
        NotifySumListChanged();
    });
    ClearSumValues();
    FOldRecNo = -1;
    if (OnRecalcAll) {
        OnRecalcAll(this);
    }
    // The totals are whatever the OnRecalcAll handler set; there is no walk and no
    // OnAfterRecalcAll.
    if (FExternalRecalc) {
        return;
    }
    bool AnyTakesPart = false;
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        AnyTakesPart = AnyTakesPart || FSumCollection->Items(I)->TakesPart();
    }
    // With no total to compute the walk may still be needed, as it also builds the bookmark list.
    if (AnyTakesPart || UsesVirtualRecords()) {
        WalkRecords();
    }
    if (OnAfterRecalcAll) {
        OnAfterRecalcAll(this);
    }
}

bool TDBSumListProducer::UsesVirtualRecords() {
    // Dereferences FDataSet, so callers check it first.
    return FVirtualRecords && !FDataSet->IsSequenced();
}

bool TDBSumListProducer::KeepsPositionBookmark() {
    return FDataSet && (dynamic_cast<IMemTableKx*>(FDataSet) == nullptr || FDataSet->RecordCount() > 0);
}

void TDBSumListProducer::WalkRecords() {
    std::vector<TField*> Fields(static_cast<size_t>(FSumCollection->Count()), nullptr);
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        const TDBSum& Item = *FSumCollection->Items(I);
        if (Item.TakesPart() && !Item.FFieldName.empty()) {
            // Resolved once, before the cursor moves; a missing field raises here. The slots
            // follow the item indexes, and a count without a field keeps a null slot.
            Fields[static_cast<size_t>(I)] = FDataSet->FieldByName(Item.FFieldName);
        }
    }
    TBookmark Saved;
    if (KeepsPositionBookmark()) {
        Saved = FDataSet->GetBookmark();
    }
    FDataSet->DisableControls();
    TScopeExit Enable([this] { FDataSet->EnableControls(); });
    FVirtualRecList->Clear();
    // Set here but cleared by the caller's scope exit, so any new caller must provide one.
    Changing = true;
    const bool KeepBookmarks = UsesVirtualRecords();
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        TakeInWalkedRecord(Fields);
        if (KeepBookmarks) {
            // Appended in walk order, so an entry's index plus one is its record number.
            FVirtualRecList->AppendItem(FDataSet->GetBookmark());
        }
    }
    if (!Saved.empty() && DataSetBookmarkValid(*FDataSet, Saved)) {
        // A bookmark that passed the validity check may still fail to be reached; the cursor then
        // rests on the first record and the totals are kept.
        try {
            FDataSet->GotoBookmark(Saved);
        } catch (const Exception&) {
            FDataSet->First();
        }
    } else {
        FDataSet->First();
    }
    // The walk only gathers the exact parts; the readable values are derived once, at the end.
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        FSumCollection->Items(I)->Settle();
    }
}

void TDBSumListProducer::TakeInWalkedRecord(const std::vector<TField*>& Fields) {
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        TDBSum& Item = *FSumCollection->Items(I);
        if (!Item.TakesPart()) {
            continue;
        }
        TField* Field = Fields[static_cast<size_t>(I)];
        if (Item.FGroupOperation == goCount) {
            // A count without a field takes every record, one with a field only its non-Null
            // records. Counts are held scaled like sums: three records make 3 * CurrencyOne.
            if (!Field || !Field->IsNull()) {
                Item.FTotal.Sum += CurrencyOne;
            }
            continue;
        }
        const Variant V = ReadValue(Item, Field);
        // Null enters neither the sum nor the divisor: 10, Null and 20 average 15.
        if (IsNullValue(V)) {
            continue;
        }
        if (Item.FGroupOperation == goAvg) {
            ++Item.FNotNullRecordCount;
        }
        Item.AddExact(V, 1);
    }
}

void TDBSumListProducer::RecalcAllForIntMemTable() {
    if (Loading() || !FActive || !FDataSet || !FDataSet->Active()) {
        return;
    }
    auto* MemTable = dynamic_cast<IMemTableKx*>(FDataSet);
    if (!MemTable) {
        return;
    }
    if (FExternalRecalc) {
        // The owner computes the totals itself, whichever kind of dataset it shows.
        ClearSumValues();
        FOldRecNo = -1;
        if (OnRecalcAll) {
            OnRecalcAll(this);
        }
        NotifySumListChanged();
        return;
    }
    MemTable->FetchRecords(-1);
    // Totals are not cleared before this handler, and what it sets in items that take part is
    // overwritten below.
    if (OnRecalcAll) {
        OnRecalcAll(this);
    }
    // One pass of the table per field, whatever totals of it are kept.
    std::vector<TFieldAggregates> Fields;
    // Items that take no part keep 0 here, which is not a valid reference; the loop below skips
    // them before reading it.
    std::vector<size_t> FieldOf(static_cast<size_t>(FSumCollection->Count()), 0);
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        const TDBSum& Item = *FSumCollection->Items(I);
        if (Item.TakesPart()) {
            FieldOf[static_cast<size_t>(I)] = AggregatesFor(Fields, Item.FFieldName, FunctionsOf(Item.FGroupOperation));
        }
    }
    for (TFieldAggregates& Field : Fields) {
        MemTable->GetAggregatedValuesForRange({}, {}, Field.FieldName, Field.Results, Field.Functions);
    }
    // One inexact sum is enough to have all items totalled again by the walk.
    bool Exact = true;
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        TDBSum& Item = *FSumCollection->Items(I);
        if (!Item.TakesPart()) {
            continue;
        }
        const TAggrResultArr& Results = Fields[FieldOf[static_cast<size_t>(I)]].Results;
        const Variant& Count = Results[static_cast<size_t>(agfCountKx)];
        // A sum the table cannot give exactly shows as not fitting until the values are totalled.
        Item.FTotal.Outside = 0;
        switch (Item.FGroupOperation) {
        case goAvg:
            // The running parts too, so the next post or delete keeps the average right.
            Item.FNotNullRecordCount = IsNullValue(Count) ? 0 : Count.AsInteger();
            [[fallthrough]];
        case goSum:
            if (!TableSumExact(Results, Item.FTotal.Sum)) {
                Item.FTotal.Outside = 1;
                Exact = false;
            }
            break;
        case goCount:
            Item.FTotal.Sum = static_cast<TExactSum>(IsNullValue(Count) ? 0 : Count.AsInteger()) * CurrencyOne;
            break;
        }
        Item.Settle();
    }
    // Walking moves the cursor, which would post a pending edit: that waits for the post.
    if (!Exact && (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert)) {
        FRecalcPending = true;
    } else if (!Exact) {
        // The walk adds to the totals, so the table's results must go first; a 30 left in place
        // would end as 60.
        ClearSumValues();
        // Ends with this block, so Changing is already false when OnAfterRecalcAll runs; the
        // notification follows separately.
        TScopeExit Settle([this] { Changing = false; });
        WalkRecords();
    }
    if (OnAfterRecalcAll) {
        OnAfterRecalcAll(this);
    }
    NotifySumListChanged();
}

void TDBSumListProducer::ClearSumValues() {
    for (int I = 0; I < FSumCollection->Count(); ++I) {
        FSumCollection->Items(I)->ResetTotals();
    }
    NotifySumListChanged();
}

void TDBSumListProducer::NotifySumListChanged() {
    if (SumListChanged) {
        SumListChanged(this);
    }
}

// --- Virtual records ---

bool TDBSumListProducer::IsSequenced() {
    if (FDataSet && FDataSet->IsSequenced()) {
        return true;
    }
    // An empty bookmark list counts as complete only when the dataset itself is empty, at both its
    // beginning and its end; otherwise the list has not been filled.
    return FDataSet && FVirtualRecords && FActive &&
           (FVirtualRecList->Count() > 0 || (FDataSet->Bof() && FDataSet->Eof()));
}

int TDBSumListProducer::RecordCount() {
    if (FDataSet && FActive && UsesVirtualRecords()) {
        return FVirtualRecList->Count();
    }
    return FDataSet ? FDataSet->RecordCount() : 0;
}

int TDBSumListProducer::GetRecNo() {
    if (FDataSet && FActive && UsesVirtualRecords()) {
        // A record absent from the list gives -1 + 1 = 0, while index 4 gives record number 5.
        return VirtualRecordIndex(FDataSet->GetBookmark()) + 1;
    }
    return FDataSet ? FDataSet->RecNo() : 0;
}

void TDBSumListProducer::DoSetRecNo(int Value) {
    if (FDataSet && FActive && UsesVirtualRecords()) {
        // Numbers outside the list are ignored and the cursor stays put; without virtual records
        // the number goes to the dataset unchecked.
        if (Value >= 1 && Value <= FVirtualRecList->Count()) {
            FDataSet->GotoBookmark(FVirtualRecList->GetItem(Value - 1));
        }
        return;
    }
    if (FDataSet) {
        FDataSet->SetRecNo(Value);
    }
}

int TDBSumListProducer::VirtualRecordIndex(const TBookmark& Bookmark) {
    const TBMListKx& List = *FVirtualRecList;
    if (FOldRecNo == -1) {
        FOldRecNo = 0;
    }
    if (List.Count() == 0) {
        return -1;
    }
    // The list may have shrunk since the last search.
    if (FOldRecNo >= List.Count()) {
        FOldRecNo = 0;
    }
    // The direction is chosen once, which relies on the list being in bookmark order. From index 3
    // to a bookmark at index 1, the comparison is positive and the search steps 3, 2, 1.
    const int Order = CompareDataSetBookmarks(*FDataSet, List.GetItem(FOldRecNo), Bookmark);
    const int Step = Order > 0 ? -1 : 1;
    while (CompareDataSetBookmarks(*FDataSet, List.GetItem(FOldRecNo), Bookmark) != 0) {
        const int Next = FOldRecNo + Step;
        if (Next < 0 || Next >= List.Count()) {
            // An absent bookmark is found out only at the end of the list, where the next search
            // then starts.
            return -1;
        }
        FOldRecNo = Next;
    }
    return FOldRecNo;
}

} // namespace kx
