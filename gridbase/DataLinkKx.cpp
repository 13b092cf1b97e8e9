// DataLinkKx.cpp: the forwarding data link and the distinct-value list.
#include "gridbase/DataLinkKx.h"

#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace kx {

// TDataSetControlsLockKx

TDataSetControlsLockKx::TDataSetControlsLockKx(TDataSet& ADataSet) : FDataSet(ADataSet) {
    // The dataset goes quiet before the walk starts, so moving its cursor does not reach linked
    // controls or this list as a stream of events.
    FDataSet.DisableControls();
}

// Marked noexcept(false) because EnableControls can raise, for example from a handler of the
// change it reports, and that error has to be able to leave the scope.
TDataSetControlsLockKx::~TDataSetControlsLockKx() noexcept(false) {
    RunCleanup(FUncaught, [this] { FDataSet.EnableControls(); });
}

// TDataLinkKx

const TClassRef& TDataLinkKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDataLinkKx>(u"TDataLinkKx", &TDataLink::StaticClass());
    return Ref;
}

void TDataLinkKx::DataEvent(TDataEvent Event, NativeInt Info) {
    // The inherited handling runs first, so the link has already dealt with the event when the
    // handler looks at it.
    TDataLink::DataEvent(Event, Info);
    if (OnDataEvent) {
        OnDataEvent(Event, Info);
    }
}

// TDatasetFieldValueListKx

const TClassRef& TDatasetFieldValueListKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDatasetFieldValueListKx>(u"TDatasetFieldValueListKx", &TInterfacedObject::StaticClass());
    return Ref;
}

TDatasetFieldValueListKx::~TDatasetFieldValueListKx() = default;

// The obsolete flag starts out false: a new list counts as current and empty, and turns obsolete
// with the first field, source or dataset set on it.
void TDatasetFieldValueListKx::Create() {
    TInterfacedObject::Create();
    FValues.reset(New<TStringList>());
    FValues->SetSorted(true);
    // Only a sorted string list looks for duplicates while adding, so dupIgnore depends on the
    // SetSorted call before it.
    FValues->SetDuplicates(dupIgnore);
    FDataSource.reset(New<TDataSource>(nullptr));
    FDataLink.reset(New<TDataLinkKx>());
    FDataLink->OnDataEvent = TDataEventKx(this, &TDatasetFieldValueListKx::DataEvent);
}

// The dataset is detached while the link still exists, so an event may arrive here; DataEvent only
// sets a flag and does not touch the value list already freed. The check covers a list whose
// Create stopped before making its data source.
void TDatasetFieldValueListKx::Destroy() {
    FValues.reset();
    if (FDataSource) {
        FDataSource->SetDataSet(nullptr);
    }
    FDataSource.reset();
    FDataLink.reset();
    TInterfacedObject::Destroy();
}

void TDatasetFieldValueListKx::SetFieldName(const String& Value) {
    if (Value == FFieldName) {
        return;
    }
    FDataObsoleted = true;
    FFieldName = Value;
}

TDataSet* TDatasetFieldValueListKx::DataSet() const {
    return FDataSource->DataSet();
}

// Any followed source is dropped first and the list's own source linked instead. Dropping it marks
// the list obsolete, so setting the same dataset twice still causes a new walk, although the
// second call returns at the comparison.
void TDatasetFieldValueListKx::SetDataSet(TDataSet* Value) {
    SetDataSource(nullptr);
    FDataLink->SetDataSource(FDataSource.get());
    if (Value == FDataLink->DataSet()) {
        return;
    }
    FDataObsoleted = true;
    FDataSource->SetDataSet(Value);
}

TDataSource* TDatasetFieldValueListKx::DataSource() const {
    return FDataLink->DataSource();
}

void TDatasetFieldValueListKx::SetDataSource(TDataSource* Value) {
    if (Value == FDataLink->DataSource()) {
        return;
    }
    FDataObsoleted = true;
    FDataLink->SetDataSource(Value);
}

bool TDatasetFieldValueListKx::CaseSensitive() const {
    return FValues->CaseSensitive();
}

void TDatasetFieldValueListKx::SetCaseSensitive(bool Value) {
    if (Value == FValues->CaseSensitive()) {
        return;
    }
    // Texts merged under the old rule would stay merged (or stay apart) until the next walk.
    FDataObsoleted = true;
    FValues->SetCaseSensitive(Value);
}

TStrings& TDatasetFieldValueListKx::Values() {
    if (FDataObsoleted) {
        Rebuild();
    }
    return *FValues;
}

// Other events, such as a scroll to another record, leave the values current. Nothing is rebuilt
// here: several changes in a row cost one walk at the next read.
void TDatasetFieldValueListKx::DataEvent(TDataEvent Event, NativeInt Info) {
    if (Event == deDataSetChange || Event == dePropertyChange || Event == deFieldListChange) {
        FDataObsoleted = true;
    }
}

// The early returns leave the flag set, so every read tries again until the link is active and the
// field is found.
void TDatasetFieldValueListKx::Rebuild() {
    FValues->Clear();
    if (!FDataLink->Active()) {
        return;
    }
    TDataSet& Linked = *FDataLink->DataSet();
    TField* Field = Linked.FindField(FFieldName);
    if (!Field) {
        return;
    }
    {
        TDataSetControlsLockKx Disabled(Linked);
        AddFieldTexts(Linked, *Field);
    }
    // Only now: enabling the controls reports a dataset change, which is the walk's own.
    FDataObsoleted = false;
}

// Walks all records the dataset currently shows and puts its cursor back, also when reading fails.
// Records with the texts b, a, b leave a, b in the list, since the second b is ignored.
void TDatasetFieldValueListKx::AddFieldTexts(TDataSet& ADataSet, TField& Field) {
    const TBookmark Saved = ADataSet.GetBookmark();
    try {
        ADataSet.First();
        while (!ADataSet.Eof()) {
            FValues->Add(Field.AsString());
            ADataSet.Next();
        }
    } catch (...) {
        ADataSet.GotoBookmark(Saved);
        throw;
    }
    ADataSet.GotoBookmark(Saved);
}

} // namespace kx
