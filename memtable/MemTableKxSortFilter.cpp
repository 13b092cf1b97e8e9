// MemTableKxSortFilter.cpp: TCustomMemTableKx's sort order, its filter (the Filter expression, the
// OnFilterRecord event, the master's key and the extra filters) and its master-detail link.
// The records view sorts and filters; the table parses order-by texts, compares records, decides
// per record, and rebuilds the view when a setting changes. A single changed record is placed by
// the view with CompareRecords, so an edit never re-sorts the whole view.
// A filter setting is compiled before it is stored: a text that does not compile raises and the
// table keeps filtering as it did. A failing filter handler is shown once per view rebuild.
// A handler the rebuild calls (the record filter, a calculated field) may not change the view it is
// part of: the half-built lists would be rebuilt under the rebuild. Every setting that changes the
// view checks CheckViewSteady before it changes anything, and refuses with an error naming it.
#include "memtable/MemTableKx.h"

#include "memtable/DataSetExprParserKx.h"
#include "memtable/ExtraFiltersKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MTIndexKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKxInternal.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordTreeKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"

#include "gridbase/KxLibVCL.h"
#include "gridbase/OrderByListKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace kx {

namespace {

constexpr const Char* SSortInInstantRead = u"Sort data in InstantReadMode is not allowed.";

using TOrderByListPtr = TOwnedPtr<TOrderByList>;

bool IsNullOrEmptyValue(const Variant& V) {
    return V.IsNull() || V.IsEmpty();
}

} // namespace

// --- Parts of the table ---

void TCustomMemTableKx::CreateSortFilterParts() {
    FFilterExpr.reset(New<TDataSetExprParserKx>(static_cast<TDataSet*>(this), dsptFilterKx));
    FExtraFilters.reset(New<TMemTableFiltersKx>(this, TMemTableFilterItemKx::StaticClass()));
    FMasterLink.reset(New<TMasterDataLinkKx>(static_cast<TDataSet*>(this)));
    FMasterLink->OnMasterChange = TNotifyEvent(this, &TCustomMemTableKx::HandleMasterChange);
    FMasterLink->OnMasterDisable = TNotifyEvent(this, &TCustomMemTableKx::HandleMasterDisable);
    FRecordsView->OnCompareRecords = TCompareRecords(this, &TCustomMemTableKx::CompareRecords);
    // CompareRecords orders by the terms' stored values, Null first and NaN after every
    // number (CompareVariants), then by list position.
    FRecordsView->SetKeyedSort(true);
    FRecordsView->OnCompareTreeNode = TCompareNodesKx(this, &TCustomMemTableKx::CompareTreeNodeRecords);
    FRecordsView->OnFilterRecord = TRecordsViewFilterEventKx(this, &TCustomMemTableKx::FilterViewRecord);
    FRecordsView->OnGetPrefilteredList = TGetPrefilteredListEventKx(this, &TCustomMemTableKx::PrefilteredDetailList);
    FRecordsView->OnGetFilterRangeField = TGetFilterRangeFieldEventKx(this, &TCustomMemTableKx::FilterRangeField);
    FRecordsView->OnParseOrderByStr = TParseOrderByStrEventKx(this, &TCustomMemTableKx::ParseOrderByForView);
}

void TCustomMemTableKx::DestroySortFilterParts() {
    if (FMasterLink) {
        FMasterLink->OnMasterChange = nullptr;
        FMasterLink->OnMasterDisable = nullptr;
        FMasterLink->SetDataSource(nullptr);
    }
    // Freed here, in this order, not with the members: the filters compile against this table's
    // fields, which TDataSet::Destroy frees.
    FMasterLink.reset();
    FExtraFilters.reset();
    FFilterExpr.reset();
}

void TCustomMemTableKx::CloseSortFilterParts() {
    FFilterExpr->ParseExpression(String());
    FExtraFilters->RecreateFilterExpr();
    FRecordsView->SetSortOrder(String());
    // The detail field objects go with the table's fields.
    FDetailFieldList.clear();
    FDetailMode = false;
    FMasterValues = Variant();
}

// --- Sort order ---

void TCustomMemTableKx::SetSortOrder(const String& Value) {
    if (Value == FSortOrder) {
        return;
    }
    // The view refuses a bad text before anything is stored. A pending edit is posted first, as a
    // filter change posts it: re-sorted under it, its row would show another record.
    if (FActive) {
        CheckViewSteady(u"The sort order");
        CheckBrowseMode();
        // A sort made in the scroll handler of First (or Last) would take the cursor along with its
        // record, wherever the new order puts it: a loop from First would start on a record the sort
        // moved to the end and visit it alone. The cursor stays on the end row it stood on.
        const bool AtFirst = Bof();
        const bool AtLast = Eof();
        FRecordsView->SetSortOrder(Value);
        if ((AtFirst || AtLast) && State() == dsBrowse) {
            ShowEndRow(AtLast && !AtFirst);
            DataEvent(deDataSetChange, 0);
        }
    }
    FSortOrder = Value;
}

void TCustomMemTableKx::ApplySortOrderToView() {
    FRecordsView->SetSortOrder(FActive ? FSortOrder : String());
}

TObject* TCustomMemTableKx::ParseOrderByForView(const String& OrderByStr) {
    return ParseOrderByText(OrderByStr);
}

TOrderByList* TCustomMemTableKx::ParseOrderByText(const String& OrderByText) const {
    TOrderByListPtr List(New<TOrderByList>());
    int Pos = 1;
    String Token;
    TOrderByList::GetToken(OrderByText, Pos, Token);
    while (!Token.empty()) {
        TField* Field = FindField(Token);
        if (!Field) {
            throw Exception(u" Field - \"" + Token + u"\" not found.");
        }
        bool Desc = false;
        TOrderByList::GetToken(OrderByText, Pos, Token);
        for (String Word = UpperCase(Token); Word == u"ASC" || Word == u"DESC"; Word = UpperCase(Token)) {
            Desc = Desc || Word == u"DESC";
            TOrderByList::GetToken(OrderByText, Pos, Token);
        }
        if (!Token.empty() && Token != u";" && Token != u",") {
            throw Exception(u" Invalid token - \"" + Token + u"\"");
        }
        auto* Item = New<TOrderByItemKx>();
        Item->FieldIndex = Field->Index();
        Item->MTFieldIndex = Field->FieldNo() - 1;
        Item->DataType = Field->DataType();
        Item->Desc = Desc;
        Item->CaseIns = FilterOptions().Contains(foCaseInsensitive);
        List->Add(Item);
        if (Token.empty()) {
            break;
        }
        TOrderByList::GetToken(OrderByText, Pos, Token);
    }
    return List.release();
}

// Sorting differs from locating (KeyValuesEqual) on purpose: an order must place every value, so
// Null and Empty tie with each other and go first, and values that do not compare tie and keep
// their stored order; a search instead treats such values as different and finds nothing.
int TCustomMemTableKx::CompareValuesForSort(const Variant& A, const Variant& B, bool CaseIns) const {
    if (IsNullOrEmptyValue(A) || IsNullOrEmptyValue(B)) {
        return static_cast<int>(!IsNullOrEmptyValue(A)) - static_cast<int>(!IsNullOrEmptyValue(B));
    }
    if (CaseIns) {
        const int Result = CompareTextLocale(VarToStr(A), VarToStr(B));
        return Result == 0 ? 0 : (Result < 0 ? -1 : 1);
    }
    try {
        return CompareValuesOrder(A, B);
    } catch (const Exception&) {
        // Values of kinds that do not compare keep their stored order.
        return 0;
    }
}

int TCustomMemTableKx::CompareRecords(TMemoryRecordKx* Rec1, TMemoryRecordKx* Rec2, TObject* ParamSort) {
    // The view passes its own order-by list on every comparison; only other objects need the cast.
    const auto* List = ParamSort == FRecordsView->OrderByList()
                           ? static_cast<const TOrderByList*>(FRecordsView->OrderByList())
                           : dynamic_cast<const TOrderByList*>(ParamSort);
    TMTDataStructKx* Struct = MemTableData()->DataStruct();
    const bool ByFieldObjects = FActive && FieldCount() > 0;
    for (int I = 0; List && FieldCount() > 0 && I < List->Count(); ++I) {
        const TOrderByItemKx* Item = List->GetItem(I);
        TField* Field = ByFieldObjects && Item->FieldIndex >= 0 ? Fields().Items()[Item->FieldIndex] : nullptr;
        int Result = 0;
        if (Field && Field->FieldNo() < 1) {
            // A calculated or lookup field shows its value only through the field object.
            const Variant A = FieldValueOf(Field, Rec1);
            const Variant B = FieldValueOf(Field, Rec2);
            Result = CompareValuesForSort(A, B, Item->CaseIns && IsTextFieldType(Field->DataType()));
        } else {
            // Numbers and dates come out of a record without a heap block; only texts are copied.
            const int Column = Field ? Field->FieldNo() - 1 : Item->MTFieldIndex;
            const Variant A = Rec1->DataValueRef(Column);
            const Variant B = Rec2->DataValueRef(Column);
            const bool CaseIns =
                Item->CaseIns && IsTextFieldType(Field ? Field->DataType() : Struct->GetDataField(Column)->DataType());
            Result = CompareValuesForSort(A, B, CaseIns);
        }
        if (Item->Desc) {
            Result = -Result;
        }
        if (Result != 0) {
            return Result;
        }
    }
    return Rec1->Index() - Rec2->Index();
}

Variant TCustomMemTableKx::FieldValueOf(TField* Field, TMemoryRecordKx* MemRec) {
    const TInstantReadGuard Reading(*this, MemRec);
    return Field->AsVariant();
}

int TCustomMemTableKx::CompareTreeNodeRecords(TBaseTreeNodeKx* Node1, TBaseTreeNodeKx* Node2, TObject* ParamSort) {
    return CompareRecords(static_cast<TMemRecViewKx*>(Node1)->Rec(), static_cast<TMemRecViewKx*>(Node2)->Rec(),
                          ParamSort);
}

void TCustomMemTableKx::SortByOrderText(const String& OrderByText) {
    if (OrderByText.empty()) {
        return;
    }
    TOrderByListPtr List(ParseOrderByText(OrderByText));
    if (!Active() || ViewCount() == 0) {
        return;
    }
    MemTableData()->CheckViewsSteady(u"The records' order", this);
    CheckBrowseMode();
    if (InstantReadMode()) {
        throw Exception(SSortInInstantRead);
    }
    if (FRecordsView->ViewAsTreeList()) {
        FRecordsView->MemoryTreeList()->SortData(TCompareNodesKx(this, &TCustomMemTableKx::CompareTreeNodeRecords),
                                                 List.get(), true);
    } else {
        MemTableData()->RecordsList()->SortData(TCompareRecords(this, &TCustomMemTableKx::CompareRecords), List.get());
    }
    ClearBuffers();
    SyncCursorToActiveRecord();
    Resync({});
}

// --- Filter settings ---

void TCustomMemTableKx::SetOptions(TMemTableOptionsKx Value) {
    if (Value == FOptions) {
        return;
    }
    const bool CaseIns = Value.Contains(mtoTextFieldsCaseInsensitive);
    // A pending edit is posted under the rules it was typed under, before the rows move under it.
    if (FActive && CaseIns != FOptions.Contains(mtoTextFieldsCaseInsensitive)) {
        CheckViewSteady(u"The case option");
        CheckBrowseMode();
    }
    FOptions = Value;
    TFilterOptions Options = FilterOptions();
    if (CaseIns) {
        Options.Include(foCaseInsensitive);
    } else {
        Options.Exclude(foCaseInsensitive);
    }
    SetFilterOptions(Options);
    FRecordsView->SetSortOrderCaseInsensitive(CaseIns);
}

void TCustomMemTableKx::SetFilterOptions(TFilterOptions Value) {
    if (Value == FilterOptions()) {
        return;
    }
    // Refiltered under a pending edit, its record could leave the rows and the edit be lost.
    if (FActive) {
        CheckViewSteady(u"The filter options");
        CheckBrowseMode();
    }
    TDataSet::SetFilterOptions(Value);
    if (!FActive) {
        return;
    }
    // The own and the extra filters compiled their texts under the options they had.
    if (Filtered()) {
        CompileFilter(Filter());
    }
    FExtraFilters->RecreateFilterExpr();
    if (Filtered() || FExtraFilters->GetActiveFilterCount() > 0) {
        RefilterView();
    }
}

void TCustomMemTableKx::CompileFilter(const String& Text) {
    FFilterExpr->ParseExpression(Text);
}

void TCustomMemTableKx::SetFilterText(const String& Value) {
    if (!FActive || !Filtered()) {
        TDataSet::SetFilterText(Value);
        return;
    }
    if (Value == Filter()) {
        return;
    }
    CheckViewSteady(u"The filter");
    // Posted before the text is compiled, so a refused post leaves the filter as it was.
    CheckBrowseMode();
    CompileFilter(Value);
    TDataSet::SetFilterText(Value);
    RefilterView();
}

void TCustomMemTableKx::SetFiltered(bool Value) {
    if (!FActive) {
        TDataSet::SetFiltered(Value);
        return;
    }
    if (Value != Filtered()) {
        CheckViewSteady(u"Filtered");
    }
    CheckBrowseMode();
    if (Value == Filtered()) {
        return;
    }
    CompileFilter(Value ? Filter() : String());
    TDataSet::SetFiltered(Value);
    RefilterView();
}

void TCustomMemTableKx::SetOnFilterRecord(const TFilterRecordEvent& Value) {
    if (FActive && Filtered()) {
        CheckViewSteady(u"The record filter handler");
    }
    if (FActive) {
        CheckBrowseMode();
    }
    TDataSet::SetOnFilterRecord(Value);
    if (FActive && Filtered()) {
        RefilterView();
    }
}

TUpdateStatusSet TCustomMemTableKx::StatusFilter() const {
    return FRecordsView->StatusFilter();
}

void TCustomMemTableKx::SetStatusFilter(TUpdateStatusSet Value) {
    if (Value != StatusFilter()) {
        CheckViewSteady(u"The status filter");
    }
    FRecordsView->SetStatusFilter(Value);
}

void TCustomMemTableKx::SetExtraFilters(const TMemTableFiltersKx* Value) {
    CheckViewSteady(u"The extra filters");
    FExtraFilters->Assign(Value);
}

// --- Deciding per record ---

bool TCustomMemTableKx::NeedsRecordFilter() const {
    const bool OwnFilter = Filtered() && (OnFilterRecord() || FFilterExpr->HasData());
    return FActive && (OwnFilter || FDetailMode || FExtraFilters->GetActiveFilterCount() > 0);
}

bool TCustomMemTableKx::NeedsFilterBuffer() const {
    const bool OwnNeedsFields = Filtered() && (OnFilterRecord() || FFilterExpr->ReadsFieldObjects());
    return OwnNeedsFields || FExtraFilters->NeedsFieldObjects();
}

bool TCustomMemTableKx::FilterViewRecord(TMemoryRecordKx* Rec, TMemRecViewKx* RecView) {
    if (!NeedsRecordFilter()) {
        return true;
    }
    if (!NeedsFilterBuffer()) {
        return PassesRecordFilter(Rec, RecView);
    }
    // Handlers and field-object reads see the tested record as the current one.
    const TDataSetState Saved = SetTempState(dsFilter);
    bool Accept = true;
    try {
        FillBufferFromRecord(Rec, -1, TempBuffer(), RecView);
        Accept = PassesRecordFilter(Rec, RecView);
    } catch (...) {
        RestoreState(Saved);
        throw;
    }
    RestoreState(Saved);
    return Accept;
}

// Any other step (a handler, the master's key, an extra filter) may pass records anywhere.
int TCustomMemTableKx::FilterRangeField() {
    if (!FActive || !Filtered() || OnFilterRecord() || FDetailMode || FExtraFilters->GetActiveFilterCount() > 0 ||
        FFilterExpr->ReadsFieldObjects()) {
        return -1;
    }
    return FFilterExpr->RangeColumn();
}

bool TCustomMemTableKx::PassesRecordFilter(TMemoryRecordKx* Rec, TMemRecViewKx*) {
    const TViewBuildGuard Building(*this);
    bool Accept = true;
    try {
        PassesFilterSteps(Rec, Accept);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        // One failing handler would otherwise raise an error box for every record.
        if (FRefiltering && FFilterErrorShown) {
            return Accept;
        }
        if (!Application()) {
            throw;
        }
        FFilterErrorShown = FRefiltering;
        Application()->HandleException(this);
    }
    return Accept;
}

bool TCustomMemTableKx::PassesFilterSteps(TMemoryRecordKx* Rec, bool& Accept) {
    if (Filtered() && FFilterExpr->HasData()) {
        Accept = FFilterExpr->IsCurRecordInFilter(Rec);
    }
    if (Filtered() && OnFilterRecord()) {
        OnFilterRecord()(this, Accept);
    }
    // While the view refilters the detail record list, it tests only that list's records.
    if (Accept && FDetailMode && FMasterDetailSide != mdsOnProviderKx && !FDetailRecListActive) {
        Accept = MatchesMasterKey(Rec);
    }
    if (Accept && FExtraFilters->GetActiveFilterCount() > 0) {
        Accept = FExtraFilters->IsCurRecordInFilter(Rec);
    }
    return Accept;
}

// --- Rebuilding the view ---

void TCustomMemTableKx::RefilterView() {
    CheckViewSteady(u"The filter");
    RebuildView();
}

void TCustomMemTableKx::RebuildView() {
    // The rebuilt rows have no place for a pending row: a grid would read the new row where the old
    // view put it, past the end of a view that shrank. Posted first, or dropped when left empty.
    if (State() == dsEdit || State() == dsInsert) {
        CheckBrowseMode();
    }
    // Until the cursor stands in the new rows: the calculated fields of the first rows are read
    // while the window fills.
    std::optional<TViewBuildGuard> Building(std::in_place, *this);
    FDetailRecListActive = false;
    if (FDetailMode && FMasterDetailSide != mdsOnProviderKx) {
        FillDetailRecList();
    }
    FRefiltering = true;
    FFilterErrorShown = false;
    BeginViewUpdate();
    try {
        FRecordsView->RefreshFilteredRecsList();
    } catch (...) {
        FRefiltering = false;
        FDetailRecListActive = false;
        EndViewUpdate(false);
        // The view kept its rows; the buffers follow them again.
        if (Active() && State() == dsBrowse) {
            SyncCursorToActiveRecord();
            Resync({});
        }
        Building.reset();
        ReleaseRefilterChange();
        throw;
    }
    FRefiltering = false;
    FDetailRecListActive = false;
    EndViewUpdate(false);
    ShowFirstRowAfterRefilter(Building);
    Building.reset();
    ReleaseRefilterChange();
}

void TCustomMemTableKx::ShowFirstRowAfterRefilter(std::optional<TViewBuildGuard>& Building) {
    if (!Active() || State() != dsBrowse) {
        return;
    }
    ShowEndRow(false);
    Building.reset();
    // The receivers rebuild their rows before the links show the first of them.
    ReleaseRefilterChange();
    DataEvent(deDataSetChange, 0);
}

void TCustomMemTableKx::ShowEndRow(bool Last) {
    ClearBuffers();
    if (Last) {
        MoveAfterLast();
        GetPriorRecord();
        GetPriorRecords();
    } else {
        MoveBeforeFirst();
        GetNextRecord();
        GetNextRecords();
    }
}

void TCustomMemTableKx::ReleaseRefilterChange() {
    if (!FRefilterChangeHeld) {
        return;
    }
    FRefilterChangeHeld = false;
    if (Active()) {
        NotifyViewDataEvent(-1, rlnListChangedKx);
    }
}

TCustomMemTableKx::TViewBuildGuard::TViewBuildGuard(TCustomMemTableKx& Table)
    : FTable(Table), FStore(*Table.MemTableData()) {
    ++Table.FViewBuilding;
    FStore.BeginViewBuild(&Table);
}

TCustomMemTableKx::TViewBuildGuard::~TViewBuildGuard() {
    --FTable.FViewBuilding;
    FStore.EndViewBuild();
}

// A rebuild reads on through the driver while the store is read in part, and a store whose records
// another view is going through, or into which the driver is reading a record, takes none: it is
// refused before anything changes.
void TCustomMemTableKx::CheckViewSteady(const String& What) const {
    if (FViewBuilding > 0 || (MemTableData()->ListWorking() && DriverHasMoreRecords())) {
        RefuseDuringViewBuild(What, this);
    }
    // Nor may it read on while the driver is half way through a record.
    if (DriverHasMoreRecords()) {
        MemTableData()->CheckDriverIdle(What, this);
    }
}

void TCustomMemTableKx::AbortFiltering() {
    FRecordsView->SetFilterAborted(true);
}

// --- Extra filters ---

TMemTableFilterItemKx* TCustomMemTableKx::AddExtraFilter(const String& Text, const TFilterRecordEvent& Callback) {
    CheckViewSteady(u"The extra filters");
    TMemTableFilterItemKx* Item = FExtraFilters->Add();
    try {
        FExtraFilters->BeginUpdate();
        Item->SetFilter(Text);
        Item->SetOnFilterRecord(Callback);
        Item->SetActive(true);
        FExtraFilters->EndUpdate();
    } catch (...) {
        Item->Free();
        throw;
    }
    return Item;
}

bool TCustomMemTableKx::UpdateExtraFilter(TMemTableFilterItemKx* Item, const String& Text,
                                          const TFilterRecordEvent& Callback) {
    if (FExtraFilters->IndexOfFilter(Item) < 0) {
        return false;
    }
    CheckViewSteady(u"The extra filters");
    if (Text == Item->Filter()) {
        if (Callback == Item->OnFilterRecord()) {
            Item->FilterProcChanged();
        } else {
            Item->SetOnFilterRecord(Callback);
        }
        return true;
    }
    const String OldText = Item->Filter();
    const TFilterRecordEvent OldCallback = Item->OnFilterRecord();
    try {
        FExtraFilters->BeginUpdate();
        Item->SetFilter(Text);
        Item->SetOnFilterRecord(Callback);
        FExtraFilters->EndUpdate();
    } catch (...) {
        FExtraFilters->BeginUpdate();
        Item->SetFilter(OldText);
        Item->SetOnFilterRecord(OldCallback);
        FExtraFilters->EndUpdate();
        throw;
    }
    return true;
}

bool TCustomMemTableKx::RemoveExtraFilter(TMemTableFilterItemKx* Item) {
    if (FExtraFilters->IndexOfFilter(Item) < 0) {
        return false;
    }
    CheckViewSteady(u"The extra filters");
    Item->Free();
    return true;
}

// --- Master-detail ---

TDataSource* TCustomMemTableKx::MasterSource() const {
    return FMasterLink->DataSource();
}

void TCustomMemTableKx::SetMasterSource(TDataSource* Value) {
    CheckViewSteady(u"The master link");
    if (Value && Value->IsLinkedTo(this)) {
        DatabaseError(dbconsts::SCircularDataLink, this);
    }
    FMasterLink->SetDataSource(Value);
    RecomputeDetailMode(true);
}

const String& TCustomMemTableKx::MasterFields() const {
    return FMasterLink->FieldNames();
}

void TCustomMemTableKx::SetMasterFields(const String& Value) {
    CheckViewSteady(u"The master link");
    FMasterLink->SetFieldNames(Value);
    RecomputeDetailMode(true);
}

void TCustomMemTableKx::SetDetailFields(const String& Value) {
    CheckViewSteady(u"The master link");
    FDetailFields = Value;
    RecomputeDetailMode(true);
}

void TCustomMemTableKx::SetMasterDetailSide(TMasterDetailSideKx Value) {
    if (Value == FMasterDetailSide) {
        return;
    }
    CheckViewSteady(u"The master link");
    FMasterDetailSide = Value;
    RecomputeDetailMode(false);
    if (!FActive || !FDetailMode) {
        return;
    }
    if (Value == mdsOnProviderKx) {
        Close();
        Open();
        return;
    }
    RefilterView();
}

Variant TCustomMemTableKx::MasterKeyValues() const {
    const std::vector<TField*>& Fields = FMasterLink->Fields();
    if (Fields.size() == 1) {
        return Fields.front()->AsVariant();
    }
    std::vector<Variant> Values;
    Values.reserve(Fields.size());
    for (const TField* Field : Fields) {
        Values.push_back(Field->AsVariant());
    }
    return VarArrayOf(Values);
}

bool TCustomMemTableKx::MatchesMasterKey(TMemoryRecordKx* Rec) const {
    const std::vector<TField*>& Masters = FMasterLink->Fields();
    if (Masters.size() != FDetailFieldList.size()) {
        return false;
    }
    for (std::size_t I = 0; I < Masters.size(); ++I) {
        const TField* Detail = FDetailFieldList[I];
        const Variant Value = Detail->FieldNo() > 0 ? Rec->GetDataValue(Detail->FieldNo() - 1, dvvValueKx) : Variant();
        if (!VariantsEqual(Value, Masters[I]->AsVariant())) {
            return false;
        }
    }
    return true;
}

void TCustomMemTableKx::FillDetailRecList() {
    TMTIndexKx* Index = MemTableData()->RecordsList()->Indexes()->GetIndexForFields(FDetailFields);
    if (!Index) {
        return;
    }
    FDetailRecList.clear();
    // A master key the index cannot judge is left to the record-by-record test, as without an index.
    if (!Index->TryFillMatchedRecsList(FMasterValues, FDetailRecList)) {
        return;
    }
    // Equal keys stand in any order in the index; the view wants the stored order.
    std::sort(FDetailRecList.begin(), FDetailRecList.end(),
              [](const TMemoryRecordKx* A, const TMemoryRecordKx* B) { return A->Index() < B->Index(); });
    FDetailRecListActive = true;
}

const std::vector<TMemoryRecordKx*>* TCustomMemTableKx::PrefilteredDetailList() {
    if (!FDetailRecListActive) {
        return nullptr;
    }
    return &FDetailRecList;
}

void TCustomMemTableKx::RecomputeDetailMode(bool Refresh) {
    bool NewMode = false;
    if (FieldCount() > 0) {
        FDetailFieldList.clear();
        if (!FDetailFields.empty()) {
            GetFieldList(FDetailFieldList, FDetailFields);
        }
        if (FMasterDetailSide == mdsOnProviderKx) {
            NewMode = FMasterLink->Active();
        } else {
            NewMode = !FDetailFieldList.empty() && FMasterLink->Active() && !FMasterLink->Fields().empty();
        }
    }
    if (NewMode == FDetailMode) {
        return;
    }
    FDetailMode = NewMode;
    FMasterValues = NewMode && FMasterDetailSide != mdsOnProviderKx ? MasterKeyValues() : Variant();
    if (!Refresh || !FActive) {
        return;
    }
    if (FMasterDetailSide == mdsOnSelfKx) {
        RefilterView();
        return;
    }
    RefreshFromProvider();
}

void TCustomMemTableKx::HandleMasterChange(TObject*) {
    CheckViewSteady(u"The master's key");
    const bool OldMode = FDetailMode;
    RecomputeDetailMode(false);
    if (FMasterDetailSide == mdsOnProviderKx) {
        RefreshFromProvider();
        return;
    }
    if (FDetailMode == OldMode && (!FDetailMode || KeyValuesEqual(MasterKeyValues(), FMasterValues))) {
        return;
    }
    FMasterValues = FDetailMode ? MasterKeyValues() : Variant();
    if (FMasterDetailSide == mdsOnSelfAfterProviderKx) {
        RefreshFromProvider();
        return;
    }
    RefilterView();
}

void TCustomMemTableKx::HandleMasterDisable(TObject*) {
    CheckViewSteady(u"The master link");
    RecomputeDetailMode(true);
}

void TCustomMemTableKx::AssignMasterKeyToNewRecord() {
    if (!FDetailMode) {
        return;
    }
    const std::vector<TField*>& Masters = FMasterLink->Fields();
    const std::size_t Count = std::min(Masters.size(), FDetailFieldList.size());
    for (std::size_t I = 0; I < Count; ++I) {
        FDetailFieldList[I]->SetAsVariant(Masters[I]->AsVariant());
    }
}

// --- Update error and object fields ---

TUpdateErrorKx* TCustomMemTableKx::UpdateError() {
    CheckActive();
    const TMTRecBuf* Buffer = ReadingBuffer();
    if (!Buffer || Buffer->RecordNumber < 0 || !Buffer->MemRec) {
        return nullptr;
    }
    return Buffer->MemRec->UpdateError();
}

bool TCustomMemTableKx::GetFieldDataAsObject(const TField* Field, TObject*& Value) {
    Value = nullptr;
    Variant Data;
    if (!GetFieldData(Fields().Items()[Field->Index()], Data)) {
        return false;
    }
    Value = VariantToObjectRef(Data);
    return Value != nullptr;
}

void TCustomMemTableKx::SetFieldDataAsObject(TField* Field, TObject* Value) {
    StoreFieldData(Field, Value ? ObjectRefToVariant(Value) : Null());
}

} // namespace kx
