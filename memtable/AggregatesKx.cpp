// AggregatesKx.cpp: compiling and recomputing the aggregates of a records view. See the header for
// when a value is Null and when an item is in use.
#include "memtable/AggregatesKx.h"

#include "memtable/DataSetExprParserKx.h"
#include "memtable/RecordsViewKx.h"

#include "platform/db/DataSet.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"

namespace kx {

namespace {

// The table's aggregate fields, in field order.
template <class Fn> void ForEachAggregateField(TDataSet* DataSet, Fn&& Action) {
    // An item or collection made without a view has no table; the walk then does nothing, so
    // Destroy and Reset need no check of their own.
    if (!DataSet) {
        return;
    }
    for (TField* Field : DataSet->AggFields().Items()) {
        if (auto* Aggregate = dynamic_cast<TAggregateField*>(Field)) {
            Action(Aggregate);
        }
    }
}

// An open table that is still loading does not count; Recalc then sets the values to Null and
// evaluates nothing.
bool CanComputeFor(TDataSet* DataSet) {
    return DataSet && DataSet->Active() && !DataSet->ComponentState().Contains(csLoading);
}

} // namespace

// --- TMTAggregateKx ---

const TClassRef& TMTAggregateKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMTAggregateKx>(u"TMTAggregateKx", &TCollectionItem::StaticClass());
    return Ref;
}

void TMTAggregateKx::Create(TCollection* Collection) {
    auto* Owner = dynamic_cast<TMTAggregatesKx*>(Collection);
    // The table must be known before the parser is made, because the parser is bound to it for
    // good. A collection of another class leaves it null, and Reset then never puts the item in
    // use.
    FDataSet = Owner ? Owner->DataSet() : nullptr;
    TCollectionItem::Create(Collection);
    FValue = Null();
    FInUse = false;
    FAggrExpr.reset(New<TDataSetExprParserKx>(FDataSet, dsptAggregateKx));
}

void TMTAggregateKx::Destroy() {
    const auto Self = reinterpret_cast<NativeInt>(this);
    ForEachAggregateField(FDataSet, [Self](TAggregateField* Field) {
        // Only handles holding this item's own address are cleared, so a field that already points
        // at another item keeps its link.
        if (Field->Handle() == Self) {
            Field->SetHandle(0);
        }
    });
    TCollectionItem::Destroy();
}

void TMTAggregateKx::Assign(const TPersistent* Source) {
    if (auto* Item = dynamic_cast<const TMTAggregateKx*>(Source)) {
        // Active goes first because SetExpression compiles through Reset, which needs FActive
        // already set, while SetActive only recalculates. In the other order a fresh item would
        // hold its expression uncompiled.
        SetActive(Item->Active());
        SetExpression(Item->Expression());
        return;
    }
    if (auto* Field = dynamic_cast<const TAggregateField*>(Source)) {
        SetActive(Field->Active());
        SetExpression(Field->Expression());
        return;
    }
    TCollectionItem::Assign(Source);
}

TMTAggregatesKx* TMTAggregateKx::Aggregates() const {
    return static_cast<TMTAggregatesKx*>(Collection());
}

bool TMTAggregateKx::CollectionUpdating() const {
    return Collection() && Collection()->UpdateCount() > 0;
}

String TMTAggregateKx::GetDisplayName() const {
    return FExpression.empty() ? TCollectionItem::GetDisplayName() : FExpression;
}

void TMTAggregateKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    if (!FDataSet || CollectionUpdating()) {
        return;
    }
    try {
        // FActive is already true here, so a failed evaluation has to take it back before the
        // error passes on.
        Recalc();
    } catch (...) {
        FActive = false;
        throw;
    }
}

void TMTAggregateKx::SetExpression(const String& Value) {
    if (Value == FExpression) {
        return;
    }
    FExpression = Value;
    // Compiling happens even during a collection update; only the evaluation is left out then. A
    // compile error leaves the new text in place with the item not in use.
    Reset();
    if (!CollectionUpdating()) {
        Recalc();
    }
}

void TMTAggregateKx::Recalc() {
    if (!FInUse || !Aggregates() || !Aggregates()->RecordsView()) {
        FValue = Null();
        return;
    }
    Variant Result;
    // The result is built in a local, so an evaluation error leaves FValue as it was. The
    // collection's Recalc turns such an error into Null, whereas a direct caller receives it.
    FAggrExpr->CalcAggregateValue(Aggregates()->RecordsView()->AccountableRecords(), Result);
    FValue = Result;
}

void TMTAggregateKx::Reset() {
    // Cleared first, so that an exception from ParseExpression leaves the item out of use.
    FInUse = false;
    const bool Ready =
        FDataSet && FDataSet->Active() && FActive && !FExpression.empty() && Aggregates() && Aggregates()->Active();
    if (!Ready) {
        FValue = Null();
        return;
    }
    FAggrExpr->ParseExpression(FExpression);
    FDataType = ftFloat;
    FInUse = true;
}

// --- TMTAggregatesKx ---

const TClassRef& TMTAggregatesKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMTAggregatesKx>(u"TMTAggregatesKx", &TCollection::StaticClass());
    return Ref;
}

void TMTAggregatesKx::Create(TRecordsViewKx* AOwner) {
    FOwner = AOwner;
    // The item class given here is what makes the static casts in Add and Items valid.
    TCollection::Create(TMTAggregateKx::StaticClass());
}

TPersistent* TMTAggregatesKx::GetOwner() const {
    return FOwner;
}

TMTAggregateKx* TMTAggregatesKx::Add() {
    return static_cast<TMTAggregateKx*>(TCollection::Add());
}

TMTAggregateKx* TMTAggregatesKx::Items(int Index) const {
    return static_cast<TMTAggregateKx*>(TCollection::Items(Index));
}

TDataSet* TMTAggregatesKx::DataSet() const {
    return FOwner ? FOwner->DataSet() : nullptr;
}

void TMTAggregatesKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    // Switching off takes the same path as switching on: the items are rebuilt, each finds the
    // collection inactive, and their values read Null.
    Reset();
}

void TMTAggregatesKx::Reset() {
    // Inside the update the setters called by Assign do not evaluate, so no value is computed
    // until all items are in place.
    BeginUpdate();
    try {
        Clear();
        ForEachAggregateField(DataSet(), [this](TAggregateField* Field) {
            TMTAggregateKx* Item = Add();
            Item->Assign(Field);
            // Assign's setters return early when nothing differs, as with an empty expression, so
            // the item's state is settled here with both properties in place.
            Item->Reset();
            Field->SetHandle(reinterpret_cast<NativeInt>(Item));
            Field->SetResultType(Item->DataType());
        });
    } catch (...) {
        // The update count must come back down on a compile error too, or later recalculations
        // would give Null for every item.
        EndUpdate();
        throw;
    }
    // The update has to end before Recalc, which computes only at an update count of 0. Within a
    // caller's own update the values therefore stay Null.
    EndUpdate();
    Recalc();
}

void TMTAggregatesKx::Recalc() {
    // Every change of the view comes here, mostly to a table without aggregates.
    if (Count() == 0) {
        return;
    }
    const bool CanCompute = CanComputeFor(DataSet()) && UpdateCount() == 0;
    for (int I = 0; I < Count(); ++I) {
        TMTAggregateKx* Item = Items(I);
        if (!CanCompute) {
            Item->FValue = Null();
            continue;
        }
        // Recalculated because the rows changed: a value those rows cannot give (a divisor that
        // sums to 0) reads Null and never refuses the change, which the store has already taken.
        try {
            // One failing item does not stop the rest: if the second of three divides by 0, it
            // reads Null while the first and third get their values.
            Item->Recalc();
        } catch (const EAbort&) {
            // EAbort is itself an Exception, so it needs this earlier handler to get past the one
            // below.
            throw;
        } catch (const Exception&) {
            Item->FValue = Null();
        }
    }
}

} // namespace kx
