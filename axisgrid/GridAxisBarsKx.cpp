// TBaseColumnKx's width slots and the bar collections TGridAxisBarsKx and TBaseColumnsKx.
#include "axisgrid/AxisBarKx.h"

#include "axisgrid/DBAxisGridKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/List.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"

namespace kx {

// ---- TBaseColumnKx

const TClassRef& TBaseColumnKx::StaticClass() {
    // Built on the first call, which asks the parent's StaticClass() first, so class references
    // come out right whatever order the units initialise in.
    static const TClassRef Ref = MakeClassRef<TBaseColumnKx>(u"TBaseColumnKx", &TAxisBarKx::StaticClass());
    return Ref;
}

namespace {
// Stands in for the body of every width slot here; [[noreturn]] is what lets the getters end
// without a return statement.
[[noreturn]] void AbstractError() {
    throw Exception(u"Abstract Error");
}
} // namespace

bool TBaseColumnKx::AutoFitColWidth() const {
    AbstractError();
}
int TBaseColumnKx::Width() const {
    AbstractError();
}
int TBaseColumnKx::MinWidth() const {
    AbstractError();
}
int TBaseColumnKx::MaxWidth() const {
    AbstractError();
}
void TBaseColumnKx::SetAutoFitColWidth(bool Value) {
    AbstractError();
}
void TBaseColumnKx::SetMaxWidth(int Value) {
    AbstractError();
}
void TBaseColumnKx::SetMinWidth(int Value) {
    AbstractError();
}
void TBaseColumnKx::SetWidth(int Value) {
    AbstractError();
}

// ---- TGridAxisBarsKx

const TClassRef& TGridAxisBarsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridAxisBarsKx>(u"TGridAxisBarsKx", &TCollection::StaticClass());
    return Ref;
}

void TGridAxisBarsKx::Create(TCustomDBAxisGridKx* AGrid, const TClassRef& ColumnClass) {
    TCollection::Create(ColumnClass);
    FGrid = AGrid;
}

TAxisBarKx* TGridAxisBarsKx::Add() {
    return static_cast<TAxisBarKx*>(TCollection::Add());
}

TAxisBarKx* TGridAxisBarsKx::GetAxisBar(int Index) const {
    return static_cast<TAxisBarKx*>(Items(Index));
}

TAxisBarKx* TGridAxisBarsKx::AddUnstored() {
    TAxisBarKx* Bar = Add();
    // Cleared only after Add has returned, so whatever Add sets off still sees the bar's initial
    // flag.
    Bar->FStored = false;
    return Bar;
}

TDBGridBarsState TGridAxisBarsKx::State() const {
    // The first bar alone decides: an unstored bar followed by stored ones answers csDefault, as
    // does an empty collection.
    return Count() > 0 && GetAxisBar(0)->FStored ? csCustomized : csDefault;
}

void TGridAxisBarsKx::SetState(TDBGridBarsState Value) {
    if (Value == State()) {
        return;
    }
    if (Value == csCustomized) {
        RebuildBars();
    } else {
        Clear();
    }
}

void TGridAxisBarsKx::AddAllBars(bool ClearFirst) {
    // Null when the grid, its data source or the source's dataset is missing; a requested clear
    // then runs directly, as there may be no grid to wrap it.
    TDataSet* DS = FGrid != nullptr && FGrid->DataSource() != nullptr ? FGrid->DataSource()->DataSet() : nullptr;
    if (DS == nullptr) {
        if (ClearFirst) {
            Clear();
        }
        return;
    }
    FGrid->InLayout([&] {
        if (ClearFirst) {
            Clear();
        }
        TList Fields;
        FGrid->CollectDataSetFields(&Fields);
        for (int I = 0; I < Fields.Count(); ++I) {
            // Fields are not checked against bars already there: without ClearFirst, a field that
            // has a bar gets a second one at the end.
            Add()->SetFieldName(static_cast<TField*>(Fields.Items(I))->FieldName());
        }
    });
}

TAxisBarKx* TGridAxisBarsKx::FindBarByName(const String& ColumnName) const {
    for (int I = 0; I < Count(); ++I) {
        // Of several bars with the same name, the first in collection order is answered.
        if (GetAxisBar(I)->Name() == ColumnName) {
            return GetAxisBar(I);
        }
    }
    return nullptr;
}

bool TGridAxisBarsKx::CheckItemInList(const TObject* AxisBar) const {
    for (int I = 0; I < Count(); ++I) {
        // Compares addresses only and never looks inside AxisBar.
        if (Items(I) == AxisBar) {
            return true;
        }
    }
    return false;
}

void TGridAxisBarsKx::Assign(const TPersistent* Source) {
    if (FGrid == nullptr) {
        TCollection::Assign(Source);
        return;
    }
    FGrid->InLayout([&] { TCollection::Assign(Source); });
}

void TGridAxisBarsKx::ReadReplacing(TReader& Reader, TGridAxisBarsKx& Spare) {
    {
        // Spare's bars either move here or are freed with it: neither is a bar leaving the grid.
        const TScopeExit Detach([&Spare] { Spare.FGrid = nullptr; });
        // Takes the value tag that stands before a collection off the stream. Reading goes into
        // Spare, so if it throws, this collection has not been touched yet.
        Reader.ReadValue();
        Reader.ReadCollection(&Spare);
    }
    // Lives to the end of the method, so the clear and all the moves fall within one update.
    TCollectionUpdate Update(*this);
    Clear();
    while (Spare.Count() > 0) {
        // The move takes the bar out of Spare, so item 0 is the next one each time and the order
        // holds: from A, B, C, A goes first and B becomes item 0. The loop ends only because Spare
        // shrinks.
        Spare.Items(0)->SetCollection(this);
    }
}

TPersistent* TGridAxisBarsKx::GetOwner() const {
    if (FGrid == nullptr) {
        return nullptr;
    }
    // The grid's AxisBarOwner comes before the grid itself when it has one.
    return FGrid->AxisBarOwner() != nullptr ? FGrid->AxisBarOwner() : FGrid;
}

void TGridAxisBarsKx::ActiveChanged() {
    for (int I = 0; I < Count(); ++I) {
        GetAxisBar(I)->LookupParams()->UpdateLookupState();
    }
}

void TGridAxisBarsKx::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    // A collection without a grid, such as Spare once ReadReplacing has detached it, skips the
    // hook, while BarsListChanged below still runs.
    if (Action == cnExtracting && FGrid != nullptr) {
        FGrid->DataCellHook(static_cast<TAxisBarKx*>(Item));
    }
    if (Action == cnAdded) {
        // The second argument tells the two cases apart: 0 for a bar added, 1 for a bar leaving.
        // Other actions are not passed on.
        BarsListChanged(static_cast<TAxisBarKx*>(Item), 0);
    } else if (Action == cnExtracting) {
        BarsListChanged(static_cast<TAxisBarKx*>(Item), 1);
    }
}

const TClassRef& TBaseColumnsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBaseColumnsKx>(u"TBaseColumnsKx", &TGridAxisBarsKx::StaticClass());
    return Ref;
}

const TClassRef& TAxisBarsKxList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TAxisBarsKxList>(u"TAxisBarsKxList", &TObjectList::StaticClass());
    return Ref;
}

} // namespace kx
