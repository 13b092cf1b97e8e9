// ExtraFiltersKx.cpp: extra filters, the master link, the object-reference field and the update
// error holder. See the header for ownership and the collection's invariant.
#include "memtable/ExtraFiltersKx.h"

#include "memtable/DataSetExprParserKx.h"
#include "memtable/MemTableKx.h"

#include "gridbase/KxLibVCL.h"
#include "platform/db/DBConsts.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace kx {

namespace {

// Applies the extra filters to records, makes a detail table follow its master, and gives object
// fields and update errors their storage access. A change to a filter item travels through Changed
// to the collection's Update, which recompiles the expressions, rebuilds the active list, notifies
// OnChanged and has an active table refilter its view. Record tests then ask the items in
// collection order. The master link resolves its field names whenever the master's state or layout
// changes and reports through two events while the detail is open. The lookup below answers null
// for a collection of another class.
TCustomMemTableKx* TableOfCollection(TCollection* Collection) {
    auto* Filters = dynamic_cast<TMemTableFiltersKx*>(Collection);
    return Filters ? Filters->MemTable() : nullptr;
}

} // namespace

// --- TMemTableFilterItemKx ---

const TClassRef& TMemTableFilterItemKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TMemTableFilterItemKx>(u"TMemTableFilterItemKx", &TCollectionItem::StaticClass());
    return Ref;
}

void TMemTableFilterItemKx::Create(TCollection* Collection) {
    // Joining the collection rebuilds its active list, which asks this item for its expression.
    FFilterExpr.reset(New<TDataSetExprParserKx>(static_cast<TDataSet*>(TableOfCollection(Collection)), dsptFilterKx));
    TCollectionItem::Create(Collection);
}

TMemTableFiltersKx* TMemTableFilterItemKx::MemTableFilters() const {
    return static_cast<TMemTableFiltersKx*>(Collection());
}

void TMemTableFilterItemKx::ReportChanged() {
    // Passing false names this item as the changed one, so Update does not take its early exit,
    // which is meant for changes to the collection as a whole.
    Changed(false);
}

void TMemTableFilterItemKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    ReportChanged();
}

void TMemTableFilterItemKx::SetFilter(const String& Value) {
    if (Value == FFilter) {
        return;
    }
    FFilter = Value;
    // While inactive the text is only stored; SetActive(true) later leads to Update, which
    // compiles it.
    if (FActive) {
        ReportChanged();
    }
}

void TMemTableFilterItemKx::SetOnFilterRecord(const TFilterRecordEvent& Value) {
    if (Value == FOnFilterRecord) {
        return;
    }
    FOnFilterRecord = Value;
    if (FActive) {
        ReportChanged();
    }
}

void TMemTableFilterItemKx::FilterProcChanged() {
    if (FActive) {
        ReportChanged();
    }
}

void TMemTableFilterItemKx::RecreateFilterExpr() {
    if (!FFilterExpr) {
        return;
    }
    const bool Compile = FActive && !FFilter.empty() && MemTableFilters() && MemTableFilters()->TableIsOpen();
    // An empty text clears the expression, so an item that is inactive, has no text or belongs to
    // a closed table keeps no compiled tree.
    FFilterExpr->ParseExpression(Compile ? FFilter : String());
}

bool TMemTableFilterItemKx::IsCurRecordInFilter(TMemoryRecordKx* Rec) {
    // Without a compiled expression the record starts as accepted. The handler runs even after the
    // expression refused, receives that verdict in Accept and may turn it either way.
    bool Accept = FFilterExpr && FFilterExpr->HasData() ? FFilterExpr->IsCurRecordInFilter(Rec) : true;
    if (FActive && FOnFilterRecord) {
        FOnFilterRecord(FFilterExpr->DataSet(), Accept);
    }
    return Accept;
}

bool TMemTableFilterItemKx::ReadsFieldObjects() const {
    return FFilterExpr && FFilterExpr->HasData() && FFilterExpr->ReadsFieldObjects();
}

// --- TMemTableFiltersKx ---

const TClassRef& TMemTableFiltersKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TMemTableFiltersKx>(u"TMemTableFiltersKx", &TOwnedCollection::StaticClass());
    return Ref;
}

void TMemTableFiltersKx::Create(TCustomMemTableKx* AMemTable, const TClassRef& FilterItemClass) {
    FMemTable = AMemTable;
    TOwnedCollection::Create(AMemTable, FilterItemClass);
}

int TMemTableFiltersKx::IndexOfFilter(const TMemTableFilterItemKx* FilterItem) const {
    for (int I = 0; I < Count(); ++I) {
        if (Items(I) == FilterItem) {
            return I;
        }
    }
    return -1;
}

bool TMemTableFiltersKx::IsCurRecordInFilter(TMemoryRecordKx* Rec) {
    for (int I = 0; I < Count(); ++I) {
        TMemTableFilterItemKx* Item = GetItem(I);
        // Items that are not Filtered are passed over, so an empty collection accepts every
        // record. After the first refusal, later items are not asked and their handlers do not
        // run.
        if (Item->Filtered() && !Item->IsCurRecordInFilter(Rec)) {
            return false;
        }
    }
    return true;
}

bool TMemTableFiltersKx::HasEventActiveFilter() const {
    for (int I = 0; I < Count(); ++I) {
        if (GetItem(I)->Active() && GetItem(I)->OnFilterRecord()) {
            return true;
        }
    }
    return false;
}

bool TMemTableFiltersKx::NeedsFieldObjects() const {
    // A handler is given the table and not the record, so it can read the tested record only
    // through the table's fields. Expressions need that only when one of them reads a field
    // object.
    if (HasEventActiveFilter()) {
        return true;
    }
    for (const TMemTableFilterItemKx* Item : FActiveFilterItems) {
        if (Item->ReadsFieldObjects()) {
            return true;
        }
    }
    return false;
}

bool TMemTableFiltersKx::TableIsOpen() const {
    return FMemTable && FMemTable->CursorIsOpen();
}

void TMemTableFiltersKx::RecreateFilterExpr() {
    for (int I = 0; I < Count(); ++I) {
        GetItem(I)->RecreateFilterExpr();
    }
}

void TMemTableFiltersKx::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    bool AnyFiltered = false;
    for (int I = 0; I < Count() && !AnyFiltered; ++I) {
        AnyFiltered = GetItem(I)->Filtered();
    }
    // Adding or removing an idle item arrives with a null Item. With nothing filtering before or
    // after, the view cannot change and a costly refilter is spared.
    if (!Item && !AnyFiltered && FActiveFilterItems.empty()) {
        return;
    }
    // Compiled first: a refused text raises here with the active list and the view as they were.
    RecreateFilterExpr();
    FActiveFilterItems.clear();
    for (int I = 0; I < Count(); ++I) {
        if (GetItem(I)->Filtered()) {
            FActiveFilterItems.push_back(GetItem(I));
        }
    }
    // Called after the list is rebuilt, so a listener reading GetActiveFilterCount gets the new
    // count, but before the view is refiltered.
    if (OnChanged) {
        OnChanged(this);
    }
    // TableIsOpen already holds while the table is opening; Active is asked as well so that the
    // view is refiltered only once opening is done.
    if (TableIsOpen() && FMemTable->Active() && !FMemTable->ComponentState().Contains(csDestroying)) {
        FMemTable->RefilterView();
    }
}

// --- TMasterDataLinkKx ---

const TClassRef& TMasterDataLinkKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMasterDataLinkKx>(u"TMasterDataLinkKx", &TDetailDataLink::StaticClass());
    return Ref;
}

void TMasterDataLinkKx::Create(TDataSet* ADataSet) {
    TDetailDataLink::Create();
    FDataSet = ADataSet;
}

void TMasterDataLinkKx::SetFieldNames(const String& Value) {
    if (Value == FFieldNames) {
        return;
    }
    FFieldNames = Value;
    ActiveChanged();
}

bool TMasterDataLinkKx::DetailIsOpen() const {
    return FDataSet && FDataSet->Active() && !FDataSet->ComponentState().Contains(csDestroying);
}

void TMasterDataLinkKx::ActiveChanged() {
    // Cleared first, so no field pointers of a closed or replaced master remain. The fields are
    // resolved even while the detail is closed; only the events below wait for it to be open.
    FFields.clear();
    if (Active()) {
        try {
            DataSet()->GetFieldList(FFields, FFieldNames);
        } catch (...) {
            // A name the master does not know may raise halfway through; the partial list is
            // dropped so that Fields() never shows only some of the linked fields.
            FFields.clear();
            throw;
        }
    }
    if (!DetailIsOpen()) {
        return;
    }
    if (Active()) {
        if (OnMasterChange) {
            OnMasterChange(this);
        }
        return;
    }
    if (OnMasterDisable) {
        OnMasterDisable(this);
    }
}

void TMasterDataLinkKx::CheckBrowseMode() {
    if (FDataSet && FDataSet->Active()) {
        // Settles a pending edit of the detail record before the master moves on and the detail's
        // rows change.
        FDataSet->CheckBrowseMode();
    }
}

void TMasterDataLinkKx::LayoutChanged() {
    // A new layout may have replaced the master's field objects, so the stored pointers are looked
    // up again.
    ActiveChanged();
}

void TMasterDataLinkKx::RecordChanged(TField* Field) {
    // In dsSetKey the master's fields hold search values being typed, not a record, so the detail
    // does not follow them.
    if (!DataSource() || DataSource()->State() == dsSetKey || !DetailIsOpen()) {
        return;
    }
    // A null Field means the whole record changed and always passes. With the link on "Id", an
    // edit of "Price" stops here and the detail is left alone.
    if (Field && std::find(FFields.begin(), FFields.end(), Field) == FFields.end()) {
        return;
    }
    if (OnMasterChange) {
        OnMasterChange(this);
    }
}

// --- TRefObjectField ---

const TClassRef& TRefObjectField::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TRefObjectField>(u"TRefObjectField", &TField::StaticClass());
    return Ref;
}

void TRefObjectField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
}

TCustomMemTableKx& TRefObjectField::Table() const {
    auto* MemTable = dynamic_cast<TCustomMemTableKx*>(DataSet());
    if (!MemTable) {
        // This call raises, so the dereference below is reached only with a real in-memory table.
        DatabaseErrorFmt(dbconsts::SDataSetMissing, {DisplayName()}, nullptr);
    }
    return *MemTable;
}

TObject* TRefObjectField::Value() const {
    // Starts as null, which is the answer when the table stores no object into it.
    TObject* Object = nullptr;
    Table().GetFieldDataAsObject(this, Object);
    return Object;
}

void TRefObjectField::SetValue(TObject* Value) {
    Table().SetFieldDataAsObject(this, Value);
}

Variant TRefObjectField::AsVariant() const {
    // The Variant carries a reference to the object; SetAsVariant unpacks it with the matching
    // routine, so both must keep the same form.
    return ObjectRefToVariant(Value());
}

void TRefObjectField::SetAsVariant(const Variant& Value) {
    SetValue(VariantToObjectRef(Value));
}

// --- TUpdateErrorKx ---

const TClassRef& TUpdateErrorKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TUpdateErrorKx>(u"TUpdateErrorKx", &TObject::StaticClass());
    return Ref;
}

// Constructor and destructor are defined here because the header only declares Exception, and
// destroying the owned pointer needs the complete type.
TUpdateErrorKx::TUpdateErrorKx() = default;

TUpdateErrorKx::~TUpdateErrorKx() = default;

void TUpdateErrorKx::Create(std::unique_ptr<Exception> AException) {
    TObject::Create();
    // Ownership moves from the caller to this holder, which deletes the exception when it is
    // itself destroyed.
    FException = std::move(AException);
}

} // namespace kx
