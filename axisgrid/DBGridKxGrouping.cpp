// DBGridKxGrouping.cpp: the grouping model, its levels and the group-row defaults.
#include "axisgrid/DBGridKxGrouping.h"

#include "axisgrid/AxisGridTypesKx.h"

#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"

namespace kx {

// --- TGridGroupLinePenKx ---

const TClassRef& TGridGroupLinePenKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridGroupLinePenKx>(u"TGridGroupLinePenKx", &TPersistent::StaticClass());
    return Ref;
}

// The owner is kept as a bare pointer and may be null: a pen without one still stores its settings
// and just has nobody to notify.
void TGridGroupLinePenKx::Create(TGridDataGroupRowDefValuesKx* AOwner) {
    TPersistent::Create();
    FOwner = AOwner;
}

// Only another pen is copied here; any other source, null included, goes to the base class. The
// setters do the copying, so equal values cause no repaint.
void TGridGroupLinePenKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TGridGroupLinePenKx*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    SetColor(Other->Color());
    SetWidth(Other->Width());
}

void TGridGroupLinePenKx::SetColor(TColor Value) {
    // Compares through the virtual getter rather than FColor, so a subclass that overrides Color()
    // has its own effective value tested.
    if (Value == Color()) {
        return;
    }
    FColor = Value;
    AppearanceChanged();
}

void TGridGroupLinePenKx::SetWidth(int Value) {
    if (Value == Width()) {
        return;
    }
    FWidth = Value;
    AppearanceChanged();
}

// Walks from the pen through the row defaults to the model, which invalidates the grid. Either
// link may be null, and the change is then only stored.
void TGridGroupLinePenKx::AppearanceChanged() {
    if (FOwner && FOwner->DataGroups()) {
        FOwner->DataGroups()->AppearanceChanged();
    }
}

// --- TGridDataGroupRowDefValuesKx ---

const TClassRef& TGridDataGroupRowDefValuesKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridDataGroupRowDefValuesKx>(u"TGridDataGroupRowDefValuesKx", &TPersistent::StaticClass());
    return Ref;
}

// ADataGroups must not be null: the setters for the footer flag, height and lines call it without
// a check. The pen gets this object as its owner and finds the model through it.
void TGridDataGroupRowDefValuesKx::Create(TGridDataGroupsKx* ADataGroups) {
    TPersistent::Create();
    FDataGroups = ADataGroups;
    FBottomLine.reset(New<TGridGroupLinePenKx>(this));
}

void TGridDataGroupRowDefValuesKx::Destroy() {
    FBottomLine.reset();
    TPersistent::Destroy();
}

void TGridDataGroupRowDefValuesKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TGridDataGroupRowDefValuesKx*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // Copies the settings into the pen this object already owns, so the two sets of defaults never
    // share a pen. Each later setter that finds a difference asks for its own footer rebuild, up
    // to three for one Assign on an active model.
    SetBottomLine(Other->BottomLine());
    SetFooterInGroupRow(Other->FFooterInGroupRow);
    SetRowHeight(Other->FRowHeight);
    SetRowLines(Other->FRowLines);
}

void TGridDataGroupRowDefValuesKx::SetFooterInGroupRow(bool Value) {
    if (Value == FFooterInGroupRow) {
        return;
    }
    FFooterInGroupRow = Value;
    FDataGroups->FooterStructureChanged();
}

void TGridDataGroupRowDefValuesKx::SetRowHeight(int Value) {
    // Clamping comes before the comparison, so an out-of-range value that ends up at the current
    // height changes nothing. With a height of 0, setting -5 clamps to 0 and returns without a
    // footer rebuild.
    Value = ClampRowExtent(Value);
    if (Value == FRowHeight) {
        return;
    }
    FRowHeight = Value;
    FDataGroups->FooterStructureChanged();
}

void TGridDataGroupRowDefValuesKx::SetRowLines(int Value) {
    Value = ClampRowExtent(Value);
    if (Value == FRowLines) {
        return;
    }
    FRowLines = Value;
    FDataGroups->FooterStructureChanged();
}

// --- TGridDataGroupLevelKx ---

const TClassRef& TGridDataGroupLevelKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridDataGroupLevelKx>(u"TGridDataGroupLevelKx", &TCollectionItem::StaticClass());
    return Ref;
}

void TGridDataGroupLevelKx::Create(TCollection* Collection) {
    // The footers are made before the base Create ties the level to its collection, so whatever
    // that call sets off already finds Footers() and UsedFooters() usable.
    FFooters.reset(New<TGridDataGroupFootersKx>(this, TGridDataGroupFooterKx::StaticClass()));
    TCollectionItem::Create(Collection);
    MakeOwnFont();
}

TGridDataGroupLevelsKx* TGridDataGroupLevelKx::GridDataGroupLevels() const {
    // The cast is unchecked: a level may only be created inside a TGridDataGroupLevelsKx. The
    // result is null while the level has no collection, which the callers test for.
    return static_cast<TGridDataGroupLevelsKx*>(Collection());
}

TGridDataGroupsKx* TGridDataGroupLevelKx::DataGroups() const {
    return GridDataGroupLevels() ? GridDataGroupLevels()->DataGroup() : nullptr;
}

void TGridDataGroupLevelKx::SetColumn(TPersistent* Value) {
    if (Value == FColumn) {
        return;
    }
    FColumn = Value;
    // Reports the change to the collection, whose Update compares the columns with the active
    // list. This is how giving a level a column makes it active and clearing the column makes it
    // inactive.
    Changed(false);
}

void TGridDataGroupLevelKx::SetSortOrder(TSortOrderKx Value) {
    if (Value == FSortOrder) {
        return;
    }
    FSortOrder = Value;
    // The order is stored even for an inactive level. The collection resorts the tree only when it
    // finds the level in the active list.
    if (GridDataGroupLevels()) {
        GridDataGroupLevels()->SortOrderChanged(this);
    }
}

TColor TGridDataGroupLevelKx::Color() const {
    // ParentColor needs a model to ask; a level without one falls back to its own color even with
    // the flag set.
    if (FParentColor && DataGroups()) {
        return DataGroups()->Color();
    }
    return FColor;
}

void TGridDataGroupLevelKx::SetColor(TColor Value) {
    // An equal color is ignored only when ParentColor is already off. Otherwise the call still has
    // work to do: it must pin the color so that the level stops following the model.
    if (!FParentColor && Value == FColor) {
        return;
    }
    FColor = Value;
    SetParentColor(false);
    // Needed besides the call above, because SetParentColor returns early, without a repaint, when
    // the flag was already off.
    AppearanceChanged();
}

void TGridDataGroupLevelKx::SetParentColor(bool Value) {
    if (Value == FParentColor) {
        return;
    }
    FParentColor = Value;
    AppearanceChanged();
}

namespace {

// Gives the model-wide fallback for values the level does not store itself, or null for a level
// outside a model; callers then use false or 0.
const TGridDataGroupRowDefValuesKx* RowDefaults(const TGridDataGroupLevelKx& Level) {
    return Level.DataGroups() ? Level.DataGroups()->GroupRowDefValues() : nullptr;
}

} // namespace

// The level's value counts only while its Stored flag is set. Otherwise the model's default is
// read on every call, so a later change of the default shows through at once.
bool TGridDataGroupLevelKx::FooterInGroupRow() const {
    if (FFooterInGroupRowStored) {
        return FFooterInGroupRow;
    }
    return RowDefaults(*this) ? RowDefaults(*this)->FooterInGroupRow() : false;
}

void TGridDataGroupLevelKx::SetFooterInGroupRow(bool Value) {
    if (FFooterInGroupRowStored && Value == FFooterInGroupRow) {
        return;
    }
    // Must come before the assignment below: turning the Stored flag on loads the model's default
    // into the field and would overwrite the new value.
    SetFooterInGroupRowStored(true);
    FFooterInGroupRow = Value;
    StructureChanged();
}

void TGridDataGroupLevelKx::SetFooterInGroupRowStored(bool Value) {
    if (Value == FFooterInGroupRowStored) {
        return;
    }
    FFooterInGroupRowStored = Value;
    // The field takes the current default whichever way the flag turns. Switching it on therefore
    // starts from the value shown until now, and switching it off leaves no old value behind.
    FFooterInGroupRow = RowDefaults(*this) ? RowDefaults(*this)->FooterInGroupRow() : false;
}

int TGridDataGroupLevelKx::RowHeight() const {
    if (FRowHeightStored) {
        return FRowHeight;
    }
    return RowDefaults(*this) ? RowDefaults(*this)->RowHeight() : 0;
}

void TGridDataGroupLevelKx::SetRowHeight(int Value) {
    Value = ClampRowExtent(Value);
    if (FRowHeightStored && Value == FRowHeight) {
        return;
    }
    // The flag goes first because setting it reloads FRowHeight from the defaults. With a default
    // of 0 and a Value of 20, the field becomes 0 here and 20 on the next line; in the reverse
    // order it would end at 0.
    SetRowHeightStored(true);
    FRowHeight = Value;
    StructureChanged();
}

void TGridDataGroupLevelKx::SetRowHeightStored(bool Value) {
    if (Value == FRowHeightStored) {
        return;
    }
    FRowHeightStored = Value;
    FRowHeight = RowDefaults(*this) ? RowDefaults(*this)->RowHeight() : 0;
}

int TGridDataGroupLevelKx::RowLines() const {
    if (FRowLinesStored) {
        return FRowLines;
    }
    return RowDefaults(*this) ? RowDefaults(*this)->RowLines() : 0;
}

void TGridDataGroupLevelKx::SetRowLines(int Value) {
    Value = ClampRowExtent(Value);
    if (FRowLinesStored && Value == FRowLines) {
        return;
    }
    // Same order as for the height: the flag's setter overwrites FRowLines with the default, so
    // the new value has to be written afterwards.
    SetRowLinesStored(true);
    FRowLines = Value;
    StructureChanged();
}

void TGridDataGroupLevelKx::SetRowLinesStored(bool Value) {
    if (Value == FRowLinesStored) {
        return;
    }
    FRowLinesStored = Value;
    FRowLines = RowDefaults(*this) ? RowDefaults(*this)->RowLines() : 0;
}

void TGridDataGroupLevelKx::StructureChanged() {
    if (DataGroups()) {
        DataGroups()->FooterStructureChanged();
    }
}

// Picks the footers this level shows: the grid-wide set while ParentFooters is on, else its own. A
// level outside a model always uses its own, so the result does not depend on a model being there.
TGridDataGroupFootersKx* TGridDataGroupLevelKx::UsedFooters() const {
    if (FParentFooters && DataGroups()) {
        return DataGroups()->Footers();
    }
    return FFooters.get();
}

// Searches the active list by identity. The position can differ from the level's place in the
// collection, since levels without a column are left out: with the first of three levels lacking
// one, the second has active index 0.
int TGridDataGroupLevelKx::ActiveIndex() const {
    TGridDataGroupsKx* Groups = DataGroups();
    if (!Groups) {
        return -1;
    }
    for (int K = 0; K < Groups->ActiveGroupLevelsCount(); ++K) {
        if (Groups->GetActiveGroupLevels(K) == this) {
            return K;
        }
    }
    return -1;
}

void TGridDataGroupLevelKx::CollapseNodes() {
    const int K = ActiveIndex();
    if (K >= 0) {
        // Active index K becomes depth K + 1 because the groups of level 0 lie at depth 1. An
        // inactive level has no nodes, so the call is skipped.
        DataGroups()->GroupDataTree()->CollapseLevelNodes(K + 1);
    }
}

void TGridDataGroupLevelKx::ExtractNodes() {
    const int K = ActiveIndex();
    if (K >= 0) {
        DataGroups()->GroupDataTree()->ExpandLevelNodes(K + 1);
    }
}

TColor TGridDataGroupLevelKx::DefaultFooterColor() const {
    return DataGroups() ? DataGroups()->DefaultFooterColor() : clWindow;
}

void TGridDataGroupLevelKx::AppearanceChanged() {
    if (DataGroups() && DataGroups()->GridIntf()) {
        DataGroups()->GridIntf()->Invalidate();
    }
}

// Reads the key from whichever row the dataset currently presents, so the caller must have opened
// the wanted row first, as GetKeyValueForViewRecNo does. A missing column, grid, field or open
// dataset gives Null rather than an error.
Variant TGridDataGroupLevelKx::GetKeyValue() {
    if (OnGetKeyValue) {
        OnGetKeyValue(this);
        return Null();
    }
    TGridDataGroupsKx* Groups = DataGroups();
    if (!FColumn || !Groups || !Groups->GridIntf()) {
        return Null();
    }
    TField* Field = Groups->GridIntf()->ColumnField(FColumn);
    if (!Field || !Field->DataSet() || !Field->DataSet()->Active()) {
        return Null();
    }
    return Field->Value();
}

bool TGridDataGroupLevelKx::KeyIsFieldValue() const {
    // Tests for exactly this class, not a descendant: a subclass may override GetKeyValue, so it
    // must answer for itself before a build may bypass that call.
    return &ClassType() == &StaticClass() && !OnGetKeyValue;
}

String TGridDataGroupLevelKx::GetKeyValueAsText(TGroupDataTreeNodeKx* Node) {
    return VarToStr(Node->KeyValue());
}

// Builds a name such as Grid1.DataGrouping['City'] for a grid named Grid1 and a field named City.
// The bracketed part is dropped without a column or field name, and without a grid the result is
// empty.
String TGridDataGroupLevelKx::GetDisplayName() const {
    String Name;
    TGridDataGroupsKx* Groups = DataGroups();
    if (Groups && Groups->Grid()) {
        Name = Groups->Grid()->Name() + u".DataGrouping";
    }
    if (FColumn && Groups && Groups->GridIntf()) {
        const String FieldName = Groups->GridIntf()->ColumnFieldName(FColumn);
        if (!FieldName.empty()) {
            Name += u"['" + FieldName + u"']";
        }
    }
    return Name;
}

// --- TGridDataGroupLevelsKx ---

const TClassRef& TGridDataGroupLevelsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridDataGroupLevelsKx>(u"TGridDataGroupLevelsKx", &TOwnedCollection::StaticClass());
    return Ref;
}

TGridDataGroupsKx* TGridDataGroupLevelsKx::DataGroup() const {
    // The cast relies on the owner being the model, as CreateGroupLevels passes it.
    return static_cast<TGridDataGroupsKx*>(GetOwner());
}

TComponent* TGridDataGroupLevelsKx::Grid() const {
    return DataGroup() ? DataGroup()->Grid() : nullptr;
}

void TGridDataGroupLevelsKx::SortOrderChanged(TGridDataGroupLevelKx* Level) {
    TGridDataGroupsKx* Groups = DataGroup();
    for (int K = 0; K < Groups->ActiveGroupLevelsCount(); ++K) {
        if (Groups->GetActiveGroupLevels(K) == Level) {
            // Passes the position in the active list, counted from 0, unlike the depth counted
            // from 1 that CollapseNodes and ExtractNodes pass.
            Groups->ResortGroupLevel(K, Level->SortOrder());
            return;
        }
    }
}

void TGridDataGroupLevelsKx::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    // Any change in the collection lands here, including ones that leave the grouping alone;
    // UpdateActiveGroupLevels compares first and returns early for those.
    DataGroup()->UpdateActiveGroupLevels();
    if (DataGroup()->GridIntf()) {
        DataGroup()->GridIntf()->NotifyDesignerModified();
    }
}

// --- TGridDataGroupsKx ---

const TClassRef& TGridDataGroupsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridDataGroupsKx>(u"TGridDataGroupsKx", &TPersistent::StaticClass());
    return Ref;
}

void TGridDataGroupsKx::Create(TComponent* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
    // Null when the grid does not implement the grouping interface. The model then keeps its
    // settings, and the methods that would call the grid skip it.
    FGridIntf = dynamic_cast<IGridDataGroupsOwnerKx*>(AGrid);
    FFootersDefValues.reset(New<TGridDataGroupFootersDefValuesKx>(this));
    FGroupRowDefValues.reset(New<TGridDataGroupRowDefValuesKx>(this));
    // Goes through a virtual method so that a derived model can supply its own level class. The
    // tree does not exist yet at this point, which is why FooterStructureChanged tests for it.
    FGroupLevels.reset(CreateGroupLevels());
    FGroupDataTree.reset(New<TGridGroupDataTreeKx>(this, TGroupDataTreeNodeKx::StaticClass()));
    FFooters.reset(New<TGridDataGroupFootersKx>(this, TGridDataGroupFooterKx::StaticClass()));
    MakeOwnFont();
}

void TGridDataGroupsKx::Destroy() {
    // Nodes refer to levels and footers, so the tree goes first; the levels' footers refer to the
    // model, so the levels go before the model's own parts.
    if (FGroupDataTree) {
        // The nodes are cleared while the tree object is still held by the model, so code run by
        // their destruction can still reach the tree, the levels and the footers through it.
        FGroupDataTree->Clear();
    }
    FGroupDataTree.reset();
    FActiveGroupLevels.clear();
    FActiveGroupColumns.clear();
    FGroupLevels.reset();
    FFooters.reset();
    FGroupRowDefValues.reset();
    FFootersDefValues.reset();
    TPersistent::Destroy();
}

TGridDataGroupLevelsKx* TGridDataGroupsKx::CreateGroupLevels() {
    return New<TGridDataGroupLevelsKx>(this, TGridDataGroupLevelKx::StaticClass());
}

void TGridDataGroupsKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TGridDataGroupsKx*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // Active is copied before the levels, so level updates caused by the next call already see the
    // new state when they decide whether to report a structure change.
    SetActive(Other->Active());
    SetGroupLevels(Other->GroupLevels());
    SetGroupPanelVisible(Other->GroupPanelVisible());
}

TPersistent* TGridDataGroupsKx::GetOwner() const {
    return FGrid;
}

IMemTableKx* TGridDataGroupsKx::IntMemTable() const {
    return FGridIntf ? FGridIntf->GroupingMemTable() : nullptr;
}

void TGridDataGroupsKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    ActiveChanged();
}

void TGridDataGroupsKx::SetGroupPanelVisible(bool Value) {
    if (Value == FGroupPanelVisible) {
        return;
    }
    FGroupPanelVisible = Value;
    if (FGridIntf) {
        FGridIntf->RelayoutWithGroupPanel();
    }
}

void TGridDataGroupsKx::SetShiftFolldataGroupRow(bool Value) {
    if (Value == FShiftFolldataGroupRow) {
        return;
    }
    FShiftFolldataGroupRow = Value;
    if (FGridIntf) {
        FGridIntf->LayoutChangedNotify();
    }
}

TColor TGridDataGroupsKx::Color() const {
    // With ParentColor set and no grid interface, DefaultColor itself answers FColor, so the model
    // always has a color to give its levels.
    return FParentColor ? DefaultColor() : FColor;
}

void TGridDataGroupsKx::SetColor(TColor Value) {
    if (!FParentColor && Value == FColor) {
        return;
    }
    FColor = Value;
    SetParentColor(false);
    AppearanceChanged();
}

void TGridDataGroupsKx::SetParentColor(bool Value) {
    if (Value == FParentColor) {
        return;
    }
    FParentColor = Value;
    AppearanceChanged();
}

TColor TGridDataGroupsKx::DefaultColor() const {
    return FGridIntf ? FGridIntf->GroupingColor() : FColor;
}

void TGridDataGroupsKx::AppearanceChanged() {
    if (FGridIntf) {
        FGridIntf->Invalidate();
    }
}

Variant TGridDataGroupsKx::GetKeyValueForViewRecNo(int ViewRecNo) {
    IMemTableKx* Table = IntMemTable();
    // A row that is already current is read as it is. Otherwise Entered records that a read was
    // opened, so that exactly that one is closed.
    const bool Entered = Table && Table->CurrentViewRow() != ViewRecNo;
    if (Entered) {
        Table->InstantReadEnter(ViewRecNo);
    }
    // Declared before the keys are read so that the leave also runs when GetKeyValue throws, for
    // example from an event handler.
    TScopeExit Leave([&] {
        if (Entered) {
            Table->InstantReadLeave();
        }
    });
    const int N = ActiveGroupLevelsCount();
    // The bounds are inclusive, giving N + 1 elements. With two active levels and row 7 the key is
    // first level key, second level key, 7; with no levels it holds only the row number.
    Variant Key = VarArrayCreate({0, N}, varVariant);
    for (int I = 0; I < N; ++I) {
        Key.PutElement(I, FActiveGroupLevels[I]->GetKeyValue());
    }
    Key.PutElement(N, Variant(ViewRecNo));
    return Key;
}

void TGridDataGroupsKx::RebuildActiveGroupLevels() {
    // A key taken for a new row holds a value per level of its time: other levels would take
    // values of other columns.
    ClearInsertingKeyValue();
    FActiveGroupLevels.clear();
    FActiveGroupColumns.clear();
    for (int I = 0; I < FGroupLevels->Count(); ++I) {
        TGridDataGroupLevelKx* Level = FGroupLevels->GetDataGroup(I);
        // A level without a column stays in the collection but takes no part in grouping. The
        // column is recorded beside the level so that a later comparison notices when the same
        // level gets another column.
        if (Level->Column()) {
            FActiveGroupLevels.push_back(Level);
            FActiveGroupColumns.push_back(Level->Column());
        }
    }
}

// Compares the collection with the active list and rebuilds only on a difference. K counts the
// leading levels that still match in both object and column; the tree is cut back, then the list
// rebuilt, then the change announced.
void TGridDataGroupsKx::UpdateActiveGroupLevels() {
    int K = 0;
    bool Differs = false;
    for (int I = 0; I < FGroupLevels->Count(); ++I) {
        TGridDataGroupLevelKx* Level = FGroupLevels->GetDataGroup(I);
        if (!Level->Column()) {
            continue;
        }
        if (K < ActiveGroupLevelsCount() && FActiveGroupLevels[K] == Level &&
            FActiveGroupColumns[K] == Level->Column()) {
            ++K;
            continue;
        }
        Differs = true;
        break;
    }
    // The count test catches levels dropped from the end. If A and B were active and B lost its
    // column, the loop ends with K = 1 and no difference found, yet the list still holds 2.
    if (!Differs && K == ActiveGroupLevelsCount()) {
        return;
    }
    // K + 1 is the depth of the first level that no longer matches: going from A, B to A, C leaves
    // K = 1 and passes 2. This runs while the list still describes the levels the tree was built
    // with.
    FGroupDataTree->DeleteRecordNodesUpToLevel(K + 1);
    FGroupDataTree->BeginUpdate();
    IMemTableKx* Table = IntMemTable();
    if (Table) {
        Table->MTDisableControls();
    }
    {
        // Undoes both locks even if the rebuild throws. The inner scope ends before
        // GroupingStructChanged, so that hook runs with the controls enabled and the tree's update
        // count lowered again.
        TScopeExit Release([&] {
            if (Table) {
                Table->MTEnableControls(true);
            }
            FGroupDataTree->EndUpdate();
        });
        RebuildActiveGroupLevels();
    }
    if (FActive) {
        GroupingStructChanged();
    }
}

void TGridDataGroupsKx::ResortGroupLevel(int LevelIndex, TSortOrderKx SortOrder) {
    FGroupDataTree->ResortLevel(LevelIndex, SortOrder);
}

void TGridDataGroupsKx::ColumnsChanged() {
    // Waits for ColumnsLoaded, which first binds the items read from the stream to their columns.
    // Syncing earlier would work on items that have no column yet.
    if (!FColumsLoaded || !FActive || !FGridIntf) {
        return;
    }
    const TGroupingColumnsKx Columns = FGridIntf->GroupingColumns();
    bool Changed = false;
    for (int I = 0; I < FFooters->Count(); ++I) {
        // SyncColumnItems stands on the left of the || so that it runs for every footer; the other
        // way round, the first change would skip the remaining ones.
        Changed = FFooters->GetFooter(I)->SyncColumnItems(Columns) || Changed;
    }
    if (Changed) {
        FGroupDataTree->RebuildFooters();
    }
}

void TGridDataGroupsKx::ColumnsLoaded() {
    // Set before the grid check, so the loaded state is recorded even for a model without a grid
    // interface.
    FColumsLoaded = true;
    if (!FGridIntf) {
        return;
    }
    // A level's own footers read from the stream are bound like the grid-wide ones: a footer made
    // while the grid loads does not take cells for the columns itself.
    const TGroupingColumnsKx Columns = FGridIntf->GroupingColumns();
    for (int I = 0; I < FFooters->Count(); ++I) {
        FFooters->GetFooter(I)->BindColumnItems(Columns);
    }
    for (int L = 0; L < FGroupLevels->Count(); ++L) {
        TGridDataGroupFootersKx* Own = FGroupLevels->GetDataGroup(L)->Footers();
        for (int I = 0; I < Own->Count(); ++I) {
            Own->GetFooter(I)->BindColumnItems(Columns);
        }
    }
}

void TGridDataGroupsKx::FooterStructureChanged() {
    // The tree is null while the model is being created or destroyed, and default or footer
    // objects may report changes then. An inactive model skips the rebuild too.
    if (FActive && FGroupDataTree) {
        FGroupDataTree->RebuildFooters();
    }
}

void TGridDataGroupsKx::FooterValuesChanged() {
    // Asks the virtual IsGroupingWorks instead of FActive, so a derived model can hold back the
    // calculation while active. Values are computed before the heights are updated, so the heights
    // follow the new footers.
    if (!IsGroupingWorks() || !FGroupDataTree) {
        return;
    }
    FGroupDataTree->RecalculateFootersValues();
    FGroupDataTree->UpdateAllDataRowHeights();
}

} // namespace kx
