// DBGridKxCenter.cpp: the data grids' default-behaviour object: the grids it tells of changes, the
// dispatch of each decision to its event or its default, and the defaults themselves.
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridDataSetFeaturesKx.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DBGridKxMenus.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/DataLinkKx.h"
#include "gridbase/SpecRowKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace kx {

namespace {

// The field types whose values read as text and compare: not the binary, reference, cursor,
// structured (ADT excepted) or interface types.
const TFieldTypes CenterTextReadableFieldTypes{
    ftString,       ftSmallint,    ftInteger,  ftWord,     ftBoolean,   ftFloat,    ftCurrency,      ftBCD,
    ftDate,         ftTime,        ftDateTime, ftAutoInc,  ftMemo,      ftFmtMemo,  ftFixedChar,     ftWideString,
    ftLargeint,     ftADT,         ftVariant,  ftGuid,     ftTimeStamp, ftFMTBcd,   ftFixedWideChar, ftWideMemo,
    ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte,      ftExtended, ftSingle};

// A null column, or one with no field, passes; with a field, the type must be in the set above.
// CanColumnValueReadAsText and ColumnValueTypeIsComparable both answer from here, so a change to
// the set alters both.
bool CenterColumnReadsAsText(TColumnKx* Column) {
    TField* Field = Column != nullptr ? Column->Field() : nullptr;
    return Field == nullptr || CenterTextReadableFieldTypes.Contains(Field->DataType());
}

// The grid's dataset, nullptr without a data source or dataset.
TDataSet* CenterGridDataSet(const TCustomDBGridKx* Grid) {
    return Grid != nullptr && Grid->DataSource() != nullptr ? Grid->DataSource()->DataSet() : nullptr;
}

} // namespace

const TClassRef& TDBGridKxCenter::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxCenter>(u"TDBGridKxCenter", &TPersistent::StaticClass());
    return Ref;
}

// The center takes itself out of the global registration before it lets the grids go, and the
// inherited Destroy runs last, while FGrids is already empty.
void TDBGridKxCenter::Destroy() {
    ForgetGlobalDBGridCenter(this);
    // Each grid leaves the list as it lets go; the copy keeps the walk whole.
    const std::vector<TCustomDBGridKx*> Grids = FGrids;
    // Walks from the grid registered last to the one registered first.
    for (auto It = Grids.rbegin(); It != Grids.rend(); ++It) {
        (*It)->SetCenter(nullptr);
    }
    // Drops whatever is still listed, so no grid pointer stays behind in the center.
    FGrids.clear();
    TPersistent::Destroy();
}

// A null grid and one already listed are ignored, so a grid appears at most once however often it
// is added. The list holds plain pointers and does not own the grids.
void TDBGridKxCenter::AddChangeNotification(TCustomDBGridKx* Grid) {
    if (Grid != nullptr && !GridInChangeNotification(Grid)) {
        FGrids.push_back(Grid);
    }
}

// Removing a grid that is not listed changes nothing, and the remaining grids keep their order.
// The erase invalidates iterators into FGrids, which is why Destroy walks a copy.
void TDBGridKxCenter::RemoveChangeNotification(TCustomDBGridKx* Grid) {
    FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridKxCenter::GridInChangeNotification(const TCustomDBGridKx* Grid) const {
    return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

// A handler in OnApplyFilter replaces the default entirely: there is no Processed flag as in the
// mouse events. A handler that also wants the standard filtering has to call DefaultApplyFilter
// itself.
void TDBGridKxCenter::ApplyFilter(TCustomDBGridKx* Grid) {
    if (OnApplyFilter) {
        OnApplyFilter(Grid);
        return;
    }
    DefaultApplyFilter(Grid);
}

// Same rule as ApplyFilter: once OnApplySorting is set, DefaultApplySorting runs only if the
// handler calls it.
void TDBGridKxCenter::ApplySorting(TCustomDBGridKx* Grid) {
    if (OnApplySorting) {
        OnApplySorting(Grid);
        return;
    }
    DefaultApplySorting(Grid);
}

// The work is left to the features object found for the grid. Without a grid, data source, dataset
// or features object the call ends quietly, with no error and nothing filtered.
void TDBGridKxCenter::DefaultApplyFilter(TCustomDBGridKx* Grid) {
    TDataSet* DataSet = CenterGridDataSet(Grid);
    if (TDBGridDataSetFeaturesKx* Features = DataSet != nullptr ? FindDBGridDataSetFeatures(Grid) : nullptr) {
        // The dataset's active state goes along as the last argument, so a closed dataset still
        // reaches the features object, which is told that it is closed.
        Features->ApplyFilter(Grid, DataSet, DataSet->Active());
    }
}

// Mirrors DefaultApplyFilter, with the same silent exits, but hands the sort to the features
// object.
void TDBGridKxCenter::DefaultApplySorting(TCustomDBGridKx* Grid) {
    TDataSet* DataSet = CenterGridDataSet(Grid);
    if (TDBGridDataSetFeaturesKx* Features = DataSet != nullptr ? FindDBGridDataSetFeatures(Grid) : nullptr) {
        Features->ApplySorting(Grid, DataSet, DataSet->Active());
    }
}

// No event is asked here; the request goes straight to the default.
bool TDBGridKxCenter::MoveDataRows(TCustomDBGridKx* Grid, TBMListKx* BookmarkList, int ToRecNo, int TreeLevel,
                                   bool CheckOnly) {
    return DefaultMoveDataRows(Grid, BookmarkList, ToRecNo, TreeLevel, CheckOnly);
}

int TDBGridKxCenter::CalcIndicatorRowNumAreaWidth(TCustomDBGridKx* Grid) {
    return Grid != nullptr ? Grid->DefaultCalcIndicatorRowNumAreaWidth() : 0;
}

// Returns false when no features object is found for the grid, otherwise whatever that object
// answers. CheckOnly is passed on untouched, so it is the features object that must honour it.
bool TDBGridKxCenter::DefaultMoveDataRows(TCustomDBGridKx* Grid, TBMListKx* BookmarkList, int ToRecNo, int TreeLevel,
                                          bool CheckOnly) {
    TDBGridDataSetFeaturesKx* Features = FindDBGridDataSetFeatures(Grid);
    return Features != nullptr && Features->MoveDataRows(Grid, BookmarkList, ToRecNo, TreeLevel, CheckOnly);
}

// The handler's result is returned as the final answer. TimeOut and CheckValueEvent are not part
// of the event's arguments, so they take effect only on the default path.
bool TDBGridKxCenter::LocateText(TCustomDBGridKx* Grid, const String& FieldName, const String& Text,
                                 TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                                 TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange,
                                 Cardinal TimeOut, const TCheckColumnValueAcceptEventKx& CheckValueEvent) {
    if (OnLocateText) {
        return OnLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
    }
    return DefaultLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                             CheckValueEvent);
}

// A features object found for the grid does the search and its result is final, even when it is
// false; LocateTextInGrid is used only when there is no such object.
bool TDBGridKxCenter::DefaultLocateText(TCustomDBGridKx* Grid, const String& FieldName, const String& Text,
                                        TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                                        TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange,
                                        Cardinal TimeOut, const TCheckColumnValueAcceptEventKx& CheckValueEvent) {
    if (TDBGridDataSetFeaturesKx* Features = FindDBGridDataSetFeatures(Grid)) {
        return Features->LocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                                    CheckValueEvent);
    }
    return LocateTextInGrid(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                            CheckValueEvent);
}

// The features object, when there is one, fills the list alone; StandardFillSTFilterListDataValues
// is the fallback, not an addition to it.
void TDBGridKxCenter::DefaultFillSTFilterListDataValues(TCustomDBGridKx* Grid, TColumnKx* Column, TStrings* Items) {
    if (TDBGridDataSetFeaturesKx* Features = FindDBGridDataSetFeatures(Grid)) {
        Features->FillSTFilterListDataValues(Grid, Column, Items);
        return;
    }
    StandardFillSTFilterListDataValues(Grid, Column, Items);
}

// A down marker means descending and an up marker ascending. There is no order for smNoneKx, so
// callers must test for it first or be ready for the exception.
TSortOrderKx TDBGridKxCenter::GetSortOrderForSortMarker(TCustomDBGridKx*, TColumnKx*, TSortMarkerKx SortMarker) {
    switch (SortMarker) {
    case smDownKx:
        return soDescKx;
    case smUpKx:
        return soAscKx;
    case smNoneKx:
        break;
    }
    throw Exception(u"SortOrder for SortMarker None is not defined.");
}

bool TDBGridKxCenter::CanColumnValueReadAsText(TCustomDBGridKx*, TColumnKx* Column) {
    return CenterColumnReadsAsText(Column);
}

bool TDBGridKxCenter::ColumnValueTypeIsComparable(TCustomDBGridKx*, TColumnKx* Column) {
    return CenterColumnReadsAsText(Column);
}

TSTFilterDefaultOperatorKx TDBGridKxCenter::GetSTFilterDefaultOperator(TCustomDBGridKx*, TColumnKx* Column,
                                                                       const TSTFilterExpressionKx& Expression) {
    // A lookup column, or a column filter over a key list, filters on keys, which only equality
    // can match.
    if (Column != nullptr && Column->LookupParams() != nullptr && Column->LookupParams()->LookupActive()) {
        return fdoEqual;
    }
    // Reached when no lookup is active: a key field named in the column's filter is enough to
    // force equality, whatever the expression's type.
    if (Column != nullptr && Column->STFilter() != nullptr && !Column->STFilter()->KeyField().empty()) {
        return fdoEqual;
    }
    // Past the key cases, the type of the expression picks one of four configured operators. An
    // expression with no type yet (botNon) is treated as text and gets the string operator.
    switch (Expression.ExpressionType) {
    case botNumber:
        return FSTFilterDefaultNumberOperator;
    case botDateTime:
        return FSTFilterDefaultDateTimeOperator;
    case botBoolean:
        return FSTFilterDefaultBooleanOperator;
    case botNon:
    case botString:
        break;
    }
    return FSTFilterDefaultStringOperator;
}

// Appends the command entries in display order, each caption paired with an object that identifies
// its command. Items is not cleared first. With sort marking, a title button and a filter that is
// not instant, eight entries are added: two sorts, a line, clear, apply, dialog, all and
// not-empties. With none of these conditions, four remain.
void TDBGridKxCenter::DefaultFillSTFilterListCommandValues(TCustomDBGridKx* Grid, TColumnKx* Column, TStrings* Items) {
    if (Grid == nullptr || Column == nullptr || Items == nullptr) {
        return;
    }
    Items->BeginUpdate();
    // Pairs with BeginUpdate on every way out, so an exception while adding cannot leave Items
    // locked in its update state.
    TScopeExit End([Items] { Items->EndUpdate(); });
    // The sort entries need both the grid option and a title button on this column; the line after
    // them is added only along with them.
    if (Grid->OptionsKx().Contains(dghAutoSortMarking) && Column->Title()->TitleButton()) {
        Items->AddObject(LoadResString(SDBGridKxFilterSortUpKx), FilterPopupSortItemKx(smUpKx));
        Items->AddObject(LoadResString(SDBGridKxFilterSortDownKx), FilterPopupSortItemKx(smDownKx));
        Items->AddObject(u"-", FilterPopupLineItemKx());
    }
    Items->AddObject(LoadResString(SDBGridKxFilterClearKx), FilterPopupSpecItemKx(ptFilterSpecItemClearFilter));
    // A filter that applies instantly has no use for a separate apply command, so the entry is
    // left out then.
    if (Grid->STFilter() != nullptr && !Grid->STFilter()->InstantApply()) {
        Items->AddObject(LoadResString(SDBGridKxFilterApplyKx), FilterPopupSpecItemKx(ptFilterApply));
    }
    Items->AddObject(LoadResString(SDBGridKxFilterDialogKx), FilterPopupSpecItemKx(ptFilterSpecItemDialog));
    Items->AddObject(LoadResString(SDBGridKxFilterAllKx), FilterPopupSpecItemKx(ptFilterSpecItemAll));
    Items->AddObject(LoadResString(SDBGridKxFilterNotEmptiesKx), FilterPopupSpecItemKx(ptFilterSpecItemNotEmties));
}

namespace {

// The distinct-value list a column's filter list reads: its lookup's display field, its filter's
// list source, or the grid's in-memory table; none otherwise.
TIntfPtr<IMemTableDataFieldValueListKx> NewCenterColumnValueList(TCustomDBGridKx* Grid, TColumnKx* Column) {
    // The sources are tried in a fixed order and the first that fits wins: an active lookup hides
    // a list source, and a list source hides the in-memory table.
    TDBLookupDataKx* Lookup = Column->LookupParams();
    if (Lookup != nullptr && Lookup->LookupActive()) {
        TDatasetFieldValueListKx* List = New<TDatasetFieldValueListKx>();
        // The interface pointer takes hold of the new list before it is set up, so a setter that
        // throws does not leak it.
        TIntfPtr<IMemTableDataFieldValueListKx> Result(List);
        List->SetDataSet(Lookup->LookupDataSet());
        List->SetFieldName(Lookup->LookupDisplayFieldName());
        List->SetCaseSensitive(!Column->CaseInsensitiveTextSearch());
        return Result;
    }
    // From here on the column's STFilter is used without a check, so it must exist for a column
    // with no active lookup.
    if (Column->STFilter()->ListSource() != nullptr) {
        return Column->STFilter()->GetFieldValueList();
    }
    if (Grid->IntMemTable() != nullptr) {
        return Grid->IntMemTable()->FieldValueListFor(Column->FieldName());
    }
    return nullptr;
}

// The other columns' filter text: this column's filter counts as empty for the time of the
// build, and is back as it was whatever the build throws.
String CenterOtherColumnsFilterText(TCustomDBGridKx* Grid, TColumnKx* Column) {
    TSTColumnFilterKx* Filter = Column->STFilter();
    const TSTFilterExpressionKx Saved = Filter->Expression();
    // Only the first operator and the relation are blanked, and the same two are put back from
    // Saved, which is a copy and so is not touched by this call.
    Filter->SetExpressionOperators(foNon, foNon);
    TScopeExit Restore([&] { Filter->SetExpressionOperators(Saved.Operator1, Saved.Relation); });
    String Text;
    BuildGridFilterText(Grid, STFilterExpressionToFilterText, nullptr, false, true, false, true, Text);
    return Text;
}

void CenterAddListValues(TCustomDBGridKx* Grid, TColumnKx* Column, IMemTableDataFieldValueListKx& List,
                         TStrings* Items) {
    // Narrows the list by the filters of the other columns only. With this column's own filter
    // included, its list would shrink to the values already chosen and no others could be picked.
    List.SetFilter(CenterOtherColumnsFilterText(Grid, Column));
    Grid->SetSuppressDataSetChanged(true);
    // Keeps the suppression on through the reading and copying of the values, and lifts it even if
    // either throws.
    TScopeExit Unsuppress([Grid] { Grid->SetSuppressDataSetChanged(false); });
    TStrings& Values = List.GetValues();
    TDBLookupDataKx* Lookup = Column->LookupParams();
    TSpecRowKx* Spec = Column->DropDownSpecRow();
    // The special row's text goes in ahead of the values, and only for an active lookup whose
    // special row is visible.
    if (Lookup != nullptr && Lookup->LookupActive() && Spec != nullptr && Spec->Visible()) {
        Items->Add(Spec->GetCellText(0));
    }
    for (int I = 0; I < Values.Count(); ++I) {
        Items->Add(Values.Strings(I));
    }
}

// Keys shown as their pick-list texts.
void CenterRecodeKeysToPickList(TColumnKx* Column, TStrings* Items) {
    // Values from a list source are left as they are; the recoding needs both a key list and a
    // pick list.
    if (Column->STFilter()->ListSource() != nullptr || !Column->HasKeyList() || !Column->HasPickList()) {
        return;
    }
    TStrings* Keys = Column->KeyList();
    TStrings* Picks = Column->PickList();
    for (int I = 0; I < Items->Count(); ++I) {
        const int Found = Keys->IndexOf(Items->Strings(I));
        // The two lists pair up by index, and the pick list may be the shorter. With keys 1, 2, 3
        // and picks Low, High, the value 2 is found at index 1 and becomes High, while 3 is found
        // at index 2, fails 2 < 2 and stays as 3. A value that is not a key stays too.
        if (Found >= 0 && Found < Picks->Count()) {
            Items->SetStrings(I, Picks->Strings(Found));
        }
    }
}

} // namespace

void TDBGridKxCenter::StandardFillSTFilterListDataValues(TCustomDBGridKx* Grid, TColumnKx* Column, TStrings* Items) {
    if (Grid == nullptr || Column == nullptr || Items == nullptr) {
        return;
    }
    // The list is built on first need and kept in the column, so later fills reuse it. Whoever
    // changes the column's lookup or list source must have the stored list replaced, or the old
    // source goes on being read.
    if (!Column->FieldValueList()) {
        Column->SetFieldValueList(NewCenterColumnValueList(Grid, Column));
    }
    // A reference of its own keeps the list alive for the whole fill, even if the column's is
    // replaced meanwhile.
    const TIntfPtr<IMemTableDataFieldValueListKx> List = Column->FieldValueList();
    Items->BeginUpdate();
    TScopeExit End([Items] { Items->EndUpdate(); });
    if (List) {
        CenterAddListValues(Grid, Column, *List, Items);
    }
    // Runs after the values are in, and also without a list. It goes over all of Items, including
    // entries that were there before the fill.
    CenterRecodeKeysToPickList(Column, Items);
}

} // namespace kx
