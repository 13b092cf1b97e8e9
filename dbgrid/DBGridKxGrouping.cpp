// DBGridKxGrouping.cpp: the data grid's grouping view: its levels and model, the current group
// node kept in step with the dataset both ways, moving and inserting inside groups, group keys.
#include "dbgrid/DBGridKx.h"

#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxRows.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/PopupMenusKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"

namespace kx {

namespace {

// Drives the grid while its rows are the visible nodes of a group tree: groups, records and
// footers. FCurGroupDataNode is the hub: keys and clicks choose a node, SetCurGroupDataNode turns
// it into a grid row, and SyncDataSetPosWithGroupNode moves the dataset to the record it stands
// for. SyncGroupNodeWithDataSet and ResyncCurGroupDataNode carry a position the other way, and
// FInternalUpdatingDatasetPos keeps the two directions from setting each other off. The levels
// supply keys and texts, and the model passes changes of structure to the grid, which drops its
// node before the tree is rebuilt.
constexpr int GroupViewIndent = 18;

// The records Up, Down, Page Up and Page Down move by on a group or footer row; 0 for other keys.
int GroupViewKeyDistance(Word Key, int PageRows) {
    switch (Key) {
    case VK_PRIOR:
        // A page counts as at least one row, so the key still moves when no full row fits:
        // PageRows 0 gives -1, PageRows 12 gives -12.
        return -std::max(1, PageRows);
    case VK_NEXT:
        return std::max(1, PageRows);
    case VK_UP:
        return -1;
    case VK_DOWN:
        return 1;
    default:
        return 0;
    }
}

// Null when the level has no column and also when its column is of another class, so callers must
// have a path without a column.
TColumnKx* GroupingLevelColumn(const TGridDataGroupLevelKx* Level) {
    return dynamic_cast<TColumnKx*>(Level->Column());
}

// Every group above Node (below the root) is open.
bool GroupingNodePathExpanded(const TGroupDataTreeNodeKx* Node) {
    // The walk starts at the parent, so Node's own state does not matter, and it ends before the
    // root, whose state is not asked either. For a top-level group the loop body does not run and
    // the answer is true.
    for (const TGroupDataTreeNodeKx* P = Node->Parent(); P != nullptr && P->Parent() != nullptr; P = P->Parent()) {
        if (!P->Expanded()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Finds the record a row stands for. A record stands for itself; a group gives the first record
// beneath it, reached through first children, so group A holding group B holding record 4 gives
// record 4. A footer steps back to the node before it, again and again while that is a footer too,
// and goes down from there if it lands on a group. The result is null for a null node or an empty
// group, so callers must test it.
TGroupDataTreeNodeKx* GroupRowRecordNode(TGridGroupDataTreeKx* Tree, TGroupDataTreeNodeKx* Node) {
    while (Node != nullptr && Node->NodeType() == dntDataGroupFooterKx) {
        Node = Tree->GetPrevious(Node);
    }
    while (Node != nullptr && Node->NodeType() == dntDataGroupKx) {
        Node = Node->FullItemCount() > 0 ? Node->Items(0) : nullptr;
    }
    return Node;
}

// ---- the level

void TDBGridKxDataGroupLevelKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TDBGridKxDataGroupLevelKx*>(Source);
    if (Other == nullptr) {
        TGridDataGroupLevelKx::Assign(Source);
        return;
    }
    SetColor(const_cast<TDBGridKxDataGroupLevelKx*>(Other)->Color());
    SetParentColor(Other->ParentColor());
    SetFont(const_cast<TDBGridKxDataGroupLevelKx*>(Other)->Font());
    SetParentFont(Other->ParentFont());
    // A column name still waiting from loading wins over the resolved one: while it waits,
    // ColumnName() may not yet tell which column the source is meant to have.
    SetColumnName(Other->FLoadingColumnName.empty() ? Other->ColumnName() : Other->FLoadingColumnName);
    SetSortOrder(Other->SortOrder());
    SetRowHeight(Other->RowHeight());
    SetRowHeightStored(Other->RowHeightStored());
    SetRowLines(Other->RowLines());
    SetRowLinesStored(Other->RowLinesStored());
    OnGetKeyValue = Other->OnGetKeyValue;
    OnGetKeyValueAsText = Other->OnGetKeyValueAsText;
    OnGetGroupRowText = Other->OnGetGroupRowText;
}

// The base class's key passes through the column's handler and then the level's own, each
// receiving what the one before left, so the level has the last word. Without a grid column
// neither handler runs.
Variant TDBGridKxDataGroupLevelKx::GetKeyValue() {
    Variant Key = TGridDataGroupLevelKx::GetKeyValue();
    TColumnKx* Bar = GroupingLevelColumn(this);
    if (Bar == nullptr) {
        return Key;
    }
    if (Bar->OnGroupGetKeyValue) {
        Bar->OnGroupGetKeyValue(DBGrid(), Bar, Key);
    }
    if (OnGetKeyValue) {
        OnGetKeyValue(DBGrid(), this, Key);
    }
    return Key;
}

// Holds only when nothing can replace the key the base class reads: the class is exactly this one,
// since a descendant may override GetKeyValue, and none of the handlers on the level, its base
// part or the column is assigned. A new hook in GetKeyValue needs its test here as well.
bool TDBGridKxDataGroupLevelKx::KeyIsFieldValue() const {
    const TColumnKx* Bar = GroupingLevelColumn(this);
    return &ClassType() == &StaticClass() && !OnGetKeyValue && !TGridDataGroupLevelKx::OnGetKeyValue &&
           (Bar == nullptr || !Bar->OnGroupGetKeyValue);
}

String TDBGridKxDataGroupLevelKx::GetKeyValueAsText(TGroupDataTreeNodeKx* Node) {
    TColumnKx* Bar = GroupingLevelColumn(this);
    if (Bar == nullptr) {
        return TGridDataGroupLevelKx::GetKeyValueAsText(Node);
    }
    // The tree asks while reading keys only, also in the middle of a view change when the
    // dataset's own buffer is stale: the group's first record is always read afresh.
    TCustomDBGridKx* Grid = DBGrid();
    IMemTableKx* Table = Grid != nullptr ? Grid->IntMemTable() : nullptr;
    TGroupDataTreeNodeKx* First =
        Grid != nullptr ? GroupRowRecordNode(Grid->DataGrouping()->GroupDataTree(), Node) : nullptr;
    // With no record under the group, the number comes from Node itself. A negative number names
    // no row, and the instant read is then not entered.
    const int ViewNo = (First != nullptr ? First : Node)->DataSetRecordViewNo();
    const bool Entered = Table != nullptr && ViewNo >= 0;
    if (Entered) {
        Table->InstantReadEnter(ViewNo);
    }
    String Text;
    {
        // The block ends before the handlers below are called, so they do not run inside the
        // instant read, and the guard leaves it even if DisplayText throws.
        TScopeExit Leave([&] {
            if (Entered) {
                Table->InstantReadLeave();
            }
        });
        Text = Bar->DisplayText();
    }
    if (Bar->OnGroupGetKeyValueAsText) {
        Bar->OnGroupGetKeyValueAsText(DBGrid(), Bar, Node, Node->KeyValue(), Text);
    }
    if (OnGetKeyValueAsText) {
        OnGetKeyValueAsText(DBGrid(), Node, Node->KeyValue(), Text);
    }
    return Text;
}

// For a column captioned City, a display value of Oslo and a count of 3 the text starts as "City:
// Oslo (3)". The grid's handler may change it first and the level's handler after it. Without a
// grid column the caption is left out and no handler is called.
String TDBGridKxDataGroupLevelKx::GetGroupRowText(TGroupDataTreeNodeKx* Node) {
    TColumnKx* Bar = GroupingLevelColumn(this);
    String Text;
    if (Bar != nullptr) {
        Text = Bar->Title()->Caption() + u": ";
    }
    Text += Node->DisplayValue() + u" (" + IntToStr(Node->Count()) + u")";
    if (Bar == nullptr) {
        return Text;
    }
    TCustomDBGridKx* Grid = DBGrid();
    if (Grid != nullptr && Grid->OnDataGroupGetRowText) {
        Grid->OnDataGroupGetRowText(Grid, Node, Text);
    }
    if (OnGetGroupRowText) {
        OnGetGroupRowText(Grid, Node, Text);
    }
    return Text;
}

// Row heights are worked out from the level's font, lines and height in CalcGroupNodeRowHeight, so
// a repaint alone would leave the rows at their old size.
void TDBGridKxDataGroupLevelKx::AppearanceChanged() {
    TCustomDBGridKx* Grid = DBGrid();
    if (Column() != nullptr && Grid != nullptr) {
        Grid->Invalidate();
        Grid->UpdateAllDataRowHeights();
    }
}

// ---- the model

bool TDBGridKxDataGroupsKx::IsGroupingWorks() const {
    // Being switched on is not enough: the dataset must offer the in-memory table interface and
    // the link must be open. The null test on the grid has to stay ahead of the two calls through
    // it.
    return Active() && FDBGrid != nullptr && FDBGrid->IntMemTable() != nullptr && FDBGrid->DataLink()->Active();
}

bool TDBGridKxDataGroupsKx::IsGroupingWorksWithLevel() const {
    return IsGroupingWorks() && ActiveGroupLevelsCount() > 0;
}

TGroupDataTreeNodeKx* TDBGridKxDataGroupsKx::CurDataNode() const {
    return FDBGrid != nullptr ? FDBGrid->CurGroupDataNode() : nullptr;
}

void TDBGridKxDataGroupsKx::ResolveLevelColumns() {
    ColumnsLoaded();
}

TColor TDBGridKxDataGroupsKx::DefaultFooterColor() const {
    // The footer colour as painted: clDefault stands for the grid's colour.
    return FDBGrid != nullptr ? FDBGrid->FooterParams()->GetColor() : TGridDataGroupsKx::DefaultFooterColor();
}

TFont* TDBGridKxDataGroupsKx::DefaultFooterFont() {
    return FDBGrid != nullptr ? FDBGrid->FooterFont() : TGridDataGroupsKx::DefaultFooterFont();
}

// Switching grouping on over a dataset without the in-memory table interface shows no message:
// grouping simply does not work there and the grid shows flat rows.
void TDBGridKxDataGroupsKx::ActiveChanged() {
    if (FDBGrid != nullptr) {
        FDBGrid->GroupingActiveChanged();
    }
}

void TDBGridKxDataGroupsKx::GroupingStructChanged() {
    if (FDBGrid != nullptr) {
        FDBGrid->GroupingStructureChanged();
    }
}

void TDBGridKxDataGroupsKx::AppearanceChanged() {
    if (FDBGrid != nullptr) {
        FDBGrid->Invalidate();
        FDBGrid->UpdateAllDataRowHeights();
    }
}

void TDBGridKxDataGroupsKx::RebuildActiveGroupLevels() {
    TGridDataGroupsKx::RebuildActiveGroupLevels();
    // The index pointed into the old list of levels: after three levels became two, a kept 2 would
    // name a level that is gone.
    FHotTrackGroupLevelIdx = -1;
    // The levels sort the view: the grid's sort marking is applied over them again.
    if (FDBGrid != nullptr && FDBGrid->DataLink()->Active()) {
        FDBGrid->SortMarkingChanged();
    }
}

void TDBGridKxDataGroupsKx::ResortGroupLevel(int LevelIndex, TSortOrderKx SortOrder) {
    TGridDataGroupsKx::ResortGroupLevel(LevelIndex, SortOrder);
    if (FDBGrid != nullptr && FDBGrid->DataLink()->Active()) {
        FDBGrid->SortMarkingChanged();
    }
}

void TDBGridKxDataGroupsKx::ColumnsChanged() {
    if (FDBGrid != nullptr) {
        // A level must not hold on to a column the grid no longer has. Its pointer is looked up in
        // the grid's present list, and the link is cut before the base class reacts to the change,
        // so the base does not meet the dropped column.
        const TGroupingColumnsKx Columns = FDBGrid->GroupingColumns();
        for (int I = 0; I < GroupLevels()->Count(); ++I) {
            TGridDataGroupLevelKx* Level = GroupLevels()->GetDataGroup(I);
            if (Level->Column() != nullptr &&
                std::find(Columns.begin(), Columns.end(), Level->Column()) == Columns.end()) {
                Level->SetColumn(nullptr);
            }
        }
    }
    TGridDataGroupsKx::ColumnsChanged();
}

// ---- the grid

void TCustomDBGridKx::GroupingActiveChanged() {
    // Dropped before the rebuild, because the old node may not survive it and the pointer would
    // dangle.
    FCurGroupDataNode = nullptr;
    // The rows are the group tree's from now on, or the table's again. The tree is built for the
    // view before anything lays the rows out: while grouping was off it followed no change, and its
    // record rows may name rows the view no longer has.
    if (IntMemTable() != nullptr && DataLink()->Active() && !Loading()) {
        // The event is raised by hand, as though the table itself had reported a changed view, so
        // the tree is rebuilt along the same path as for a real change.
        HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
    }
    DataLinkActiveChanged(DataLink()->Active());
    RelayoutWithGroupPanel();
    ShowCurrentRow();
    if (OnActiveGroupingStructChanged) {
        OnActiveGroupingStructChanged(this);
    }
}

// The rows keep coming from the same source here, so unlike in GroupingActiveChanged the link's
// activation is not run again. The handler comes last and therefore sees the new tree already laid
// out with the current row in view.
void TCustomDBGridKx::GroupingStructureChanged() {
    FCurGroupDataNode = nullptr;
    if (IntMemTable() != nullptr && !Loading()) {
        HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
    }
    RelayoutWithGroupPanel();
    ShowCurrentRow();
    if (OnActiveGroupingStructChanged) {
        OnActiveGroupingStructChanged(this);
    }
}

// The rows shown stay where they were while the rows under them change, and the wheel scrolls
// them alone: F2 and typed keys would edit a row out of view, which shows no editor.
void TCustomDBGridKx::ShowCurrentRow() {
    // Only a data row is scrolled to. With TopDataOffset 1 and a RowCount of 5, rows 1 to 4
    // qualify; anything else, such as a current row left outside them, is ignored.
    if (!HandleAllocated() || Loading() || !DataLink()->Active() || Row() < TopDataOffset() || Row() >= RowCount()) {
        return;
    }
    MakeCellVisible(TGridCoord{Col(), Row()}, false, true);
}

// Makes Node current if this tree owns it. A null or foreign node leaves the current one in place,
// and the call then just brings row, editor and painting into line with it. The path to Node is
// opened, so a caller that must leave closed groups closed goes through GotoVisibleGroupNode
// instead.
void TCustomDBGridKx::SetCurGroupDataNode(TGroupDataTreeNodeKx* Node, bool MoveAnchor) {
    if (!GroupingWorks()) {
        return;
    }
    TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
    TGroupDataTreeNodeKx* Old = FCurGroupDataNode;
    const int OldTopRow = GetTopRolRow();
    if (Node != nullptr && Node->Owner() == Tree) {
        FCurGroupDataNode = Node;
        // Kind and level are kept beside the pointer because they outlive the node: after a
        // rebuild RecordNodeAtCurrentLevel uses them to return to a group row rather than to the
        // record under it.
        FCurGroupDataIsGroup = Node->NodeType() == dntDataGroupKx;
        FCurGroupDataLevel = Node->Level();
        // Opening the path rebuilds the flat list, which must not look for the node again.
        const bool Outer = !FSettingCurGroupDataNode;
        FSettingCurGroupDataNode = true;
        TScopeExit Done([this, Outer] {
            if (Outer) {
                FSettingCurGroupDataNode = false;
            }
        });
        Tree->ExpandNodePathToView(Node);
    }
    if (FCurGroupDataNode == nullptr) {
        return;
    }
    const int Index = Tree->IndexOfVisibleNode(FCurGroupDataNode);
    // A place in the flat list becomes a grid row: with TopDataOffset 2, index 5 is row 7. A
    // negative index, for a node not in the list, counts as 0 and gives the first data row.
    int Target = TopDataOffset() + std::max(0, Index);
    if (Target >= RowCount()) {
        Target = GetFixedRowCount();
    }
    if (Row() != Target) {
        InvalidateVisibleRow(Row());
        const bool IsRecord = FCurGroupDataNode->NodeType() == dntDataSetRecordKx;
        if (!IsRecord) {
            // The cell editor belongs to a record's cell, so it is closed before the current row
            // leaves for a group or footer.
            HideCellEditor();
        }
        const bool Show = !FLockAutoShowCurCell && !FGridRowPanel->Active() && IsRecord && MoveAnchor &&
                          !FOptions.Contains(dgRowSelect);
        MoveCurrentRowKeepingColumn(*this, Target, Show);
        if (FGridRowPanel->Active()) {
            ScrollRowPanelCellIntoView(FInRowPanelCol);
        }
        ResetInplaceEditor();
        InvalidateVisibleRow(Target);
        // The dataset moves after the row has, so handlers of its events find the node and the
        // grid's row already in agreement.
        SyncDataSetPosWithGroupNode();
    }
    TAxisBarKx* Bar = SelectedBar();
    const TAxisBarKxType Kind = Bar != nullptr ? Bar->GetBarType() : ctCommon;
    if (Bar != nullptr && Kind != ctKeyImageList && Kind != ctCheckboxes && FOptions.Contains(dgAlwaysShowEditor) &&
        !FFilterEditMode) {
        ShowCellEditor();
    }
    // The record under an open editor changed: the editor reads it again.
    if (IsInplaceEditorVisible(this) && SelectedField() != nullptr &&
        InplaceEditor()->Text() != SelectedField()->Text()) {
        ResetInplaceEditor();
    }
    if (GetTopRolRow() != OldTopRow) {
        // Whether a repeated value is hidden depends on the rows shown above it, so scrolling can
        // change the look of both the old and the new top row. One such column is enough to
        // repaint the two rows whole, hence the break.
        for (int I = 0; I < Columns()->Count(); ++I) {
            if (Columns()->GetColumn(I)->HideDuplicates()) {
                InvalidateVisibleRow(OldTopRow);
                InvalidateVisibleRow(GetTopRolRow());
                break;
            }
        }
    }
    if (Old != FCurGroupDataNode) {
        Invalidate();
        for (TCustomDBGridKxScrollBarPanelControl* Panel : {HorzScrollBarPanel(), VertScrollBarPanel()}) {
            if (Panel != nullptr && Panel->Visible()) {
                Panel->Invalidate();
            }
        }
    }
}

// Makes current the nearest row that can be seen without opening a group. For a record in group B
// inside group A with A closed, the record and B fail the test and A passes, so A becomes current;
// with only B closed it is B. A null node leaves the grid with no current node.
void TCustomDBGridKx::GotoVisibleGroupNode(TGroupDataTreeNodeKx* Node, bool MoveAnchor) {
    if (Node == nullptr) {
        FCurGroupDataNode = nullptr;
        return;
    }
    while (Node->Parent() != nullptr && Node->Parent()->Parent() != nullptr && !GroupingNodePathExpanded(Node)) {
        Node = Node->Parent();
    }
    SetCurGroupDataNode(Node, MoveAnchor);
}

// Brings the view to a record's node. With Expanded the groups above it are opened; without it the
// closed group hiding the record becomes current. If the number gives no record node, the first
// way keeps the current node and the second clears it.
void TCustomDBGridKx::SetRecordGroupExpanded(int ViewRecNo, bool Expanded) {
    if (!GroupingWorks()) {
        return;
    }
    TGroupDataTreeNodeKx* Node = FDataGrouping->GroupDataTree()->GetNodeByRecordViewNo(ViewRecNo);
    if (Node != nullptr && Node->NodeType() != dntDataSetRecordKx) {
        Node = nullptr;
    }
    if (Expanded) {
        SetCurGroupDataNode(Node, true);
    } else {
        GotoVisibleGroupNode(Node, true);
    }
}

void TCustomDBGridKx::SyncDataSetPosWithGroupNode() {
    if (!DataLink()->Active() || FInternalUpdatingDatasetPos || !GroupingWorks() || FCurGroupDataNode == nullptr) {
        return;
    }
    TGroupDataTreeNodeKx* Rec = GroupRowRecordNode(FDataGrouping->GroupDataTree(), FCurGroupDataNode);
    if (Rec == nullptr) {
        return;
    }
    const int V = Rec->DataSetRecordViewNo();
    // A post on the way out of the old record builds the tree again around that record: the node
    // made current here is gone, and its kind is what the table's new record is shown as.
    const bool WantGroup = FCurGroupDataIsGroup;
    const int WantLevel = FCurGroupDataLevel;
    // While this is set, a position report from the dataset does not come back through
    // SyncGroupNodeWithDataSet. The guard clears it even when the move throws, as a failed post
    // does; otherwise the two positions would stop following each other.
    FInternalUpdatingDatasetPos = true;
    TScopeExit Clear([this] { FInternalUpdatingDatasetPos = false; });
    TDataSet* DS = DataLink()->DataSet();
    // View rows count from 0 and RecNo from 1. From RecNo 3 to V = 7 the distance is 7 - 3 + 1 =
    // 5, which ends on RecNo 8, the same as V + 1. A RecNo below 1 offers no position to count
    // from, so the number is set outright.
    if (DS->RecNo() < 1) {
        DS->SetRecNo(V + 1);
    } else {
        DS->MoveBy(V - DS->RecNo() + 1);
    }
    // The move's handlers may sort or filter the table, or move it on. The tree then rebuilt while
    // the table still stood on its old row, and the table's report of where it went came under the
    // guard: the node follows the table now, or it would pull the table onto another record.
    if (GroupingWorks() && DataLink()->Active()) {
        const int Now = IntMemTable()->CurrentViewRow();
        TGroupDataTreeNodeKx* Shown = GroupRowRecordNode(FDataGrouping->GroupDataTree(), FCurGroupDataNode);
        if (Now != V || Shown == nullptr || Shown->DataSetRecordViewNo() != Now) {
            // A rebuild during the move may have overwritten both fields, and
            // RecordNodeAtCurrentLevel reads them, so they are put back first. The guard is still
            // up, so making the new node current does not move the dataset a second time.
            FCurGroupDataIsGroup = WantGroup;
            FCurGroupDataLevel = WantLevel;
            GotoVisibleGroupNode(RecordNodeAtCurrentLevel(Now), true);
        }
    }
}

// The group node follows the table and opens nothing: false makes a closed group's row stand in
// for a record inside it. With the guard up, SetCurGroupDataNode cannot send the dataset back, and
// FLockRowPosFromDatasetPos, a counter, suspends the following altogether.
void TCustomDBGridKx::SyncGroupNodeWithDataSet() {
    if (FInternalUpdatingDatasetPos || FLockRowPosFromDatasetPos > 0 || !GroupingWorks()) {
        return;
    }
    FInternalUpdatingDatasetPos = true;
    TScopeExit Clear([this] { FInternalUpdatingDatasetPos = false; });
    SetRecordGroupExpanded(IntMemTable()->CurrentViewRow(), false);
}

// Picks the row to show for a record, given the kind and level last current. Say a level 1 group
// was current and the record lies in a level 2 group inside it. If it is the first record of both,
// the level 1 group is returned; if it is first in the inner group only, the climb stops at level
// 2; on other records it does not start. The root is not returned.
TGroupDataTreeNodeKx* TCustomDBGridKx::RecordNodeAtCurrentLevel(int ViewRecNo) {
    TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
    TGroupDataTreeNodeKx* Rec = Tree->GetNodeByRecordViewNo(ViewRecNo);
    if (Rec == nullptr || Rec->NodeType() != dntDataSetRecordKx) {
        return nullptr;
    }
    TGroupDataTreeNodeKx* Node = Rec;
    // A group row stands for its first record only: on any other the record's own row is current.
    if (FCurGroupDataIsGroup) {
        while (Node->Level() > FCurGroupDataLevel && Node->Parent() != nullptr && Node->Parent()->Parent() != nullptr &&
               GroupRowRecordNode(Tree, Node->Parent()) == Rec) {
            Node = Node->Parent();
        }
    }
    return Node;
}

void TCustomDBGridKx::ResyncCurGroupDataNode() {
    // While a node is being made current it is the tree's own; otherwise the old node may be
    // gone with the tree's change and is never read here.
    if (FSettingCurGroupDataNode) {
        return;
    }
    FCurGroupDataNode = nullptr;
    if (!GroupingWorks() || !DataLink()->Active()) {
        return;
    }
    TGroupDataTreeNodeKx* Node = RecordNodeAtCurrentLevel(IntMemTable()->CurrentViewRow());
    if (Node == nullptr) {
        return;
    }
    // The guard may already be up, when a post during a dataset move has rebuilt the tree. It is
    // then left for the outer call to clear, since that call is still moving.
    const bool Outer = !FInternalUpdatingDatasetPos;
    FInternalUpdatingDatasetPos = true;
    TScopeExit Clear([this, Outer] {
        if (Outer) {
            FInternalUpdatingDatasetPos = false;
        }
    });
    GotoVisibleGroupNode(Node, false);
}

// Moves by rows of the flat visible list, not by records, so a closed group counts as one row.
// Returns the distance really covered. A step past the end from a record on the last row adds a
// record to that record's group instead, if CanAppend allows, and returns 0.
int TCustomDBGridKx::MoveByInGroupView(int Distance, bool CanAppend) {
    TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
    FCurGroupDataListEof = false;
    auto CurrentIndex = [&] {
        return FCurGroupDataNode != nullptr ? std::max(0, Tree->IndexOfVisibleNode(FCurGroupDataNode)) : 0;
    };
    TDataSet* DS = DataLink()->DataSet();
    // Hands what an open editor holds to the dataset, so that the Modified test below takes it
    // into account.
    DataLink()->UpdateData();
    if (Distance != 0 && (DS->State() == dsEdit || DS->State() == dsInsert)) {
        // As in the flat grid, a new record on the row a move would run off neither goes nor is
        // stored.
        const int From = CurrentIndex();
        // Running off means starting on the very edge: the last row going down or the first going
        // up. A page of 10 down from row 3 of 5 does not count; it is shortened further on.
        const bool RunsOff =
            FCurGroupDataNode != nullptr && (Distance > 0 ? From >= Tree->FlatVisibleCount() - 1 : From == 0);
        if (DS->State() == dsInsert && RunsOff) {
            (Distance > 0 ? FCurGroupDataListEof : FCurGroupDataListBof) = true;
            return 0;
        }
        // A record with no changes is cancelled rather than posted, so passing over an untouched
        // edit or new row stores nothing.
        if (DS->Modified()) {
            DS->Post();
        } else {
            DS->Cancel();
        }
    }
    // Taken after the record was stored or dropped: either may have moved or removed its row.
    const int C = CurrentIndex();
    const int Count = Tree->FlatVisibleCount();
    if (Count == 0) {
        FCurGroupDataListBof = true;
        FCurGroupDataListEof = true;
        return 0;
    }
    if (Distance <= 0) {
        if (C + Distance < 0) {
            FCurGroupDataListBof = true;
            // The move is cut to end on the first row: from index 2, a distance of -5 would reach
            // -3 and becomes -2.
            Distance = -C;
        }
    } else {
        FCurGroupDataListBof = false;
        if (C + Distance >= Count) {
            FCurGroupDataListEof = true;
            TGroupDataTreeNodeKx* Cur = Tree->GetFlatVisibleItem(C);
            if (Cur->NodeType() == dntDataSetRecordKx && C == Count - 1) {
                const int ViewNo = Cur->DataSetRecordViewNo();
                // The new record is to join the current one's group, so that record's key is
                // reused and only its last element, a view row number, is replaced by the row
                // after it: for ViewNo 4 it becomes 5. The key must be in place before the insert
                // starts.
                Variant Key = FDataGrouping->GetKeyValueForViewRecNo(ViewNo);
                const int Last = VarArrayHighBound(Key);
                Key.PutElement(Last, Variant(ViewNo + 1));
                if (!CanAppend) {
                    return 0;
                }
                FDataGrouping->SetInsertingKeyValue(Key);
                // The last record in the flat list need not be the view's last row, and appending
                // fits only when it is both.
                if (ViewNo == IntMemTable()->InstantReadRowCount() - 1) {
                    DataAppend();
                } else {
                    // Inserting in front of the next record keeps the key set above: that record
                    // may stand in another group, whose key DataInsert would take.
                    DS->Next();
                    FDataAdding = true;
                    TScopeExit Clear([this] { FDataAdding = false; });
                    DS->Insert();
                }
                return 0;
            }
            // The move is cut to end on the last row: from index 3 of 6 rows, a distance of 10
            // becomes 2.
            Distance = Count - 1 - C;
        }
    }
    SetCurGroupDataNode(Tree->GetFlatVisibleItem(C + Distance), true);
    // SetCurGroupDataNode syncs the dataset only when the grid row changed. This call covers a
    // node that became current on the row already selected, and does nothing more than that when
    // both agree.
    SyncDataSetPosWithGroupNode();
    return Distance;
}

// Heights come from measuring text on the grid's canvas, which needs a window, so 0 is returned
// before there is one. Record rows are left to CalcRecordRowHeight; group rows use their level's
// font and footer rows the fonts of their items.
int TCustomDBGridKx::CalcGroupNodeRowHeight(TGroupDataTreeNodeKx* Node) {
    if (!HandleAllocated()) {
        return 0;
    }
    if (Node->NodeType() == dntDataSetRecordKx) {
        return CalcRecordRowHeight();
    }
    TCanvas* C = Canvas();
    const int Margin = Flat() ? 1 : 3;
    if (Node->NodeType() == dntDataGroupKx) {
        TGridDataGroupLevelKx* Level = Node->DataGroupLevel();
        C->Font()->Assign(Level->Font());
        const int TextH = C->TextHeight(u"Wg");
        // With neither height nor lines set, the row fits one line of text: a text height of 16, a
        // margin of 3 and a grid line of 1 make 20.
        if (Level->RowHeight() == 0 && Level->RowLines() == 0) {
            const bool Lines = FOptions.Contains(dgRowLines) || GridLineParams()->DataHorzLines();
            return BoundRowHeight(static_cast<long long>(TextH) + Margin + (Lines ? GridLineWidth() : 0));
        }
        // Lines times text height plus the extra height: 2 lines of 16 and an extra 4 make 36. The
        // sum is done in long long, so large settings cannot overflow before BoundRowHeight gets
        // the value.
        int Height = BoundRowHeight(static_cast<long long>(TextH) * Level->RowLines() + Level->RowHeight());
        if (OnDataGroupGetRowParams) {
            // The handler reads the group's first record, as it does when the row is painted.
            TGroupRowParamsKx& P = *FGroupRowParams;
            P.Color = static_cast<TColor>(0);
            P.Images = nullptr;
            P.ImageIndex = 0;
            P.GroupRowText = Level->GetGroupRowText(Node);
            P.Font->Assign(C->Font());
            P.State = TGridDrawState{};
            IMemTableKx* Table = IntMemTable();
            TGroupDataTreeNodeKx* Rec = GroupRowRecordNode(FDataGrouping->GroupDataTree(), Node);
            const bool Entered = Table != nullptr && Rec != nullptr;
            if (Entered) {
                Table->InstantReadEnter(Rec->DataSetRecordViewNo());
            }
            TScopeExit Leave([&] {
                if (Entered) {
                    Table->InstantReadLeave();
                }
            });
            OnDataGroupGetRowParams(this, Node, &P);
            if (P.Images != nullptr) {
                // Images can raise the row but not lower it: a list 24 high needs 26, so a row of
                // 20 grows and one of 36 stays.
                Height = std::max(Height, BoundRowHeight(P.Images->Height() + 2LL));
            }
        }
        return Height;
    }
    int Height = 0;
    TGridDataGroupFooterKx* Footer = Node->DataGroupFooter();
    if (Footer == nullptr) {
        return DefaultRowHeight();
    }
    const int Lines = FFooterParams->RowLines();
    const int Extra = FFooterParams->RowHeight();
    // Each item may have its own font, and the tallest decides. With 2 lines, no extra height and
    // text heights of 14 and 20, the items need 28 and 40, and the row gets 40.
    for (int I = 0; I < Footer->ColumnItems()->Count(); ++I) {
        C->Font()->Assign(Footer->ColumnItems()->GetItem(I)->Font());
        const long long TextH = C->TextHeight(u"Wg");
        const long long ItemH = Lines != 0 || Extra != 0
                                    ? TextH * Lines + Extra
                                    : TextH + Margin + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
        Height = std::max(Height, BoundRowHeight(ItemH));
    }
    return Height;
}

// ---- the group-footer value menu

const TClassRef& TDBGridKxGroupFooterMenuItemKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxGroupFooterMenuItemKx>(u"TDBGridKxGroupFooterMenuItemKx", &TMenuItemKx::StaticClass());
    return Ref;
}

// A null Menu is replaced by the grid's own popup, made once and emptied on each use, and handed
// back through the reference. A menu passed in keeps its items, and a separator sets the new ones
// apart from them.
void TCustomDBGridKx::BuildGroupFooterMenu(TGridDataGroupFooterColumnItemKx* FooterColumnItem, TPopupMenuKx*& Menu) {
    if (Menu == nullptr) {
        if (FGroupFooterPopupMenu == nullptr) {
            FGroupFooterPopupMenu = New<TPopupMenuKx>(this);
        }
        FGroupFooterPopupMenu->Items()->Clear();
        Menu = FGroupFooterPopupMenu;
    }
    if (Menu->Items()->Count() > 0) {
        auto* Line = New<TMenuItem>(Menu);
        Line->SetCaption(u"-");
        Menu->Items()->Add(Line);
    }
    auto* Column = dynamic_cast<TColumnKx*>(FooterColumnItem->Column());
    const struct {
        TGroupFooterValueTypeKx Type;
        const char16_t* Caption;
    } Entries[] = {{gfvSumKx, u"Sum"},     {gfvMaxKx, u"Max"},     {gfvMinKx, u"Min"},
                   {gfvCountKx, u"Count"}, {gfvAvgKx, u"Average"}, {gfvNonKx, u"(Empty)"}};
    for (const auto& E : Entries) {
        // The (Empty) entry is offered even without a grid column, since it computes nothing. The
        // others appear only if the column can apply that function.
        if (E.Type != gfvNonKx && (Column == nullptr || !Column->CanApplyAggregateFunction(E.Type))) {
            continue;
        }
        auto* Item = New<TDBGridKxGroupFooterMenuItemKx>(Menu);
        Item->SetCaption(E.Caption);
        Item->Grid = this;
        // One handler serves all the entries, so each carries the footer item and value type it
        // stands for.
        Item->FooterColumnItem = FooterColumnItem;
        Item->ValueType = E.Type;
        Item->OnClick = TNotifyEvent(this, &TCustomDBGridKx::GroupFooterMenuItemClick);
        Menu->Items()->Add(Item);
    }
}

// Gives the footer item whose value type may be chosen at the clicked place. Null comes back for a
// row that is not a footer, for a column with no item in it, and for an item not open to change at
// run time.
TGridDataGroupFooterColumnItemKx* TCustomDBGridKx::CustomizableGroupFooterItem(const TDBGridKxCellPopupPlaceKx& Place) {
    TGroupDataTreeNodeKx* Node = Place.GroupDataNode;
    if (Node == nullptr || Place.Column == nullptr || Node->NodeType() != dntDataGroupFooterKx ||
        Node->DataGroupFooter() == nullptr) {
        return nullptr;
    }
    TGridDataGroupFooterColumnItemsKx* Items = Node->DataGroupFooter()->ColumnItems();
    const int Index = Items->ItemIndexByColumn(Place.Column);
    if (Index < 0 || !Items->GetItem(Index)->RunTimeCustomizable()) {
        return nullptr;
    }
    return Items->GetItem(Index);
}

void TCustomDBGridKx::GroupFooterMenuItemClick(TObject* Item) {
    if (auto* Entry = dynamic_cast<TDBGridKxGroupFooterMenuItemKx*>(Item)) {
        Entry->FooterColumnItem->SetValueType(Entry->ValueType);
    }
}

// Handles keys on a group row; true means the key is used up. Ctrl alone is dealt with first and
// takes every key, so Ctrl+Tab does not step to another row. Tab comes before the general modifier
// test because it accepts Shift. With other modifiers the key goes back to the caller.
bool TCustomDBGridKx::GroupNodeKeyDown(Word& Key, TShiftState Shift) {
    TGroupDataTreeNodeKx* Node = FCurGroupDataNode;
    if (Node == nullptr || Node->NodeType() != dntDataGroupKx) {
        return false;
    }
    TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
    const TShiftState Mods = Shift & TShiftState{ssShift, ssCtrl, ssAlt};
    if (Mods == TShiftState{ssCtrl}) {
        switch (Key) {
        case VK_MULTIPLY:
            // The current node decides for its whole level: if it is open, the groups of that
            // level close, even those that differ from it.
            if (Node->Expanded()) {
                Tree->CollapseLevelNodes(Node->Level());
            } else {
                Tree->ExpandLevelNodes(Node->Level());
            }
            break;
        case VK_ADD:
            Tree->ExpandLevelNodes(Node->Level());
            break;
        case VK_SUBTRACT:
            Tree->CollapseLevelNodes(Node->Level());
            break;
        default:
            break;
        }
        // The node may have moved in the flat list: the current row follows it.
        SetCurGroupDataNode(Node, true);
        return true;
    }
    if (Key == VK_TAB) {
        if (!Mods.Contains(ssAlt)) {
            GroupViewTabRow(!Mods.Contains(ssShift));
        }
        return true;
    }
    if (!Mods.Empty()) {
        return false;
    }
    if (Key == VK_ESCAPE) {
        CancelKey();
        return true;
    }
    if (const int Distance = GroupViewKeyDistance(Key, FullVisibleRolRowCount()); Distance != 0) {
        MoveBy(Distance);
        return true;
    }
    switch (Key) {
    case VK_LEFT:
        if (Node->Expanded()) {
            Node->SetExpanded(false);
            SetCurGroupDataNode(Node, true);
        } else {
            // On a group already closed, Left has nothing to fold and scrolls the columns instead;
            // Right does the same on an open one.
            SetHorzScrollPos(HorzAxis()->CheckRolStartVisPos(GetHorzScrollPos() - VertPixelScrollStep()));
        }
        return true;
    case VK_RIGHT:
        if (!Node->Expanded()) {
            Node->SetExpanded(true);
            SetCurGroupDataNode(Node, true);
        } else {
            SetHorzScrollPos(HorzAxis()->CheckRolStartVisPos(GetHorzScrollPos() + VertPixelScrollStep()));
        }
        return true;
    case VK_SUBTRACT:
    case VK_ADD:
    case VK_MULTIPLY:
        // Minus gives false, plus gives true, and multiply turns the present state round: on an
        // open node both halves are false and it closes.
        Node->SetExpanded(Key == VK_ADD || (Key == VK_MULTIPLY && !Node->Expanded()));
        SetCurGroupDataNode(Node, true);
        return true;
    case VK_INSERT:
        AppendIntoGroupNode(Node);
        return true;
    default:
        return false;
    }
}

// One row forward or back; landing on a record or footer row selects the first or last Tab column.
void TCustomDBGridKx::GroupViewTabRow(bool Forward) {
    // The lock spans the row move and the column change, and the guard lifts it even if MoveBy
    // throws, as it may when the pending record fails to post.
    BeginUpdateLock();
    TScopeExit EndLock([this] { EndUpdateLock(); });
    ResetSelecting();
    MoveBy(Forward ? 1 : -1);
    // Read after the move, which may have changed the current node. On a group row the selected
    // column stays as it was.
    if (FCurGroupDataNode != nullptr && FCurGroupDataNode->NodeType() != dntDataGroupKx) {
        if (TColumnKx* Column = Forward ? Columns()->GetFirstTabColumn() : Columns()->GetLastTabColumn()) {
            SetSelectedIndex(Column->Index());
        }
    }
}

// The next Tab column of the footer row, or the next row when there is none.
void TCustomDBGridKx::GroupFooterTab(bool Forward) {
    BeginUpdateLock();
    TScopeExit EndLock([this] { EndUpdateLock(); });
    ResetSelecting();
    TDBGridColumnsKx* Cols = Columns();
    const int Cur = SelectedIndex();
    TColumnKx* Current = Cur >= 0 && Cur < Cols->Count() ? Cols->GetColumn(Cur) : nullptr;
    TColumnKx* Next = Current != nullptr ? Cols->GetNextTabColumn(Current, Forward) : nullptr;
    // A result equal to the current column counts as none; otherwise Tab would never leave the row
    // in a grid with a single Tab column.
    if (Next != nullptr && Next != Current) {
        SetSelectedIndex(Next->Index());
        return;
    }
    MoveBy(Forward ? 1 : -1);
    if (TColumnKx* Column = Forward ? Cols->GetFirstTabColumn() : Cols->GetLastTabColumn()) {
        SetSelectedIndex(Column->Index());
    }
}

void TCustomDBGridKx::GroupRowMouseDown(TGroupDataTreeNodeKx* Node, TMouseButton Button, TShiftState Shift, int X,
                                        int Y) {
    if (FFilterEditMode) {
        StopFilterEdit();
    }
    int DataLeft = 0;
    // The expand sign takes one indent step, 18 pixels, at the node's depth. With a band left of
    // 10 and level 3 it starts at 10 + 36 = 46 and ends before 64. A click to its right makes the
    // row current, and one to its left does nothing.
    const int Start = GroupBandLeft(DataLeft) + GroupViewIndent * std::max(0, Node->Level() - 1);
    // In a right-to-left layout the point is mirrored first, so one set of limits serves both:
    // with a width of 400, X = 390 becomes 9.
    const int PX = UseRightToLeftAlignment() ? ClientWidth() - 1 - X : X;
    if (PX < Start || PX >= Start + GroupViewIndent) {
        if (PX >= Start + GroupViewIndent) {
            SetCurGroupDataNode(Node, true);
        }
        return;
    }
    const bool DetailShown = FRowDetailPanel->Visible();
    // The detail panel is hidden while rows open or close around it. It comes back only if the
    // current node is still the same afterwards, since it belongs to that row.
    if (DetailShown) {
        FRowDetailPanel->SetVisible(false);
    }
    TGroupDataTreeNodeKx* Before = FCurGroupDataNode;
    TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
    if (!Shift.Contains(ssCtrl)) {
        Node->SetExpanded(!Node->Expanded());
    } else if (Node->Expanded()) {
        Tree->CollapseLevelNodes(Node->Level());
    } else {
        Tree->ExpandLevelNodes(Node->Level());
    }
    // Folding does not make the clicked group current. If it hid the current node, though, the
    // nearest group still in view takes over.
    GotoVisibleGroupNode(FCurGroupDataNode, true);
    if (DetailShown && FCurGroupDataNode == Before) {
        FRowDetailPanel->SetVisible(true);
    }
}

// Serves the Insert key on both group and footer rows; the node decides whether it can take a
// record. FDataAdding is up only for the append, and the guard lowers it even if the dataset
// refuses with an exception.
void TCustomDBGridKx::AppendIntoGroupNode(TGroupDataTreeNodeKx* Node) {
    if (!ModifyAllowed()) {
        return;
    }
    ResetSelecting();
    if (Node->CanAppendDataRec()) {
        FDataAdding = true;
        TScopeExit Clear([this] { FDataAdding = false; });
        Node->AppendDataRec(IntMemTable(), DataLink()->DataSet());
    }
}

// Handles keys on a footer row and returns false for any other node. A footer has cells, so Left,
// Right, Home and End move between columns here, where GroupNodeKeyDown folds or scrolls with Left
// and Right.
bool TCustomDBGridKx::GroupViewNavigationKeyDown(Word& Key, TShiftState Shift) {
    if (FCurGroupDataNode == nullptr || FCurGroupDataNode->NodeType() != dntDataGroupFooterKx) {
        return false;
    }
    const TShiftState Mods = Shift & TShiftState{ssShift, ssCtrl, ssAlt};
    if (Key == VK_TAB) {
        if (!Mods.Contains(ssAlt)) {
            GroupFooterTab(!Mods.Contains(ssShift));
        }
        return true;
    }
    if (!Mods.Empty()) {
        return false;
    }
    switch (Key) {
    case VK_HOME:
        MoveToColumn(0, 1, false);
        return true;
    case VK_END:
        MoveToColumn(Columns()->Count() - 1, -1, false);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        // With whole rows selected there is no single cell to move, yet the key is still used up.
        if (FOptions.Contains(dgRowSelect)) {
            return true;
        }
        ResetSelecting();
        if (CellToCellRowPanel()) {
            if (TColumnKx* Current = CurrentColumnOrNull()) {
                SetSelectedIndex(Columns()->GetNextHorzColumn(Current, Key == VK_RIGHT, false, false)->Index());
            }
        } else {
            const int Step = Key == VK_LEFT ? -1 : 1;
            MoveToColumn(SelectedIndex() + Step, Step, false);
        }
        return true;
    default:
        break;
    }
    if (const int Distance = GroupViewKeyDistance(Key, FullVisibleRolRowCount()); Distance != 0) {
        MoveBy(Distance);
        return true;
    }
    switch (Key) {
    case VK_INSERT:
        AppendIntoGroupNode(FCurGroupDataNode);
        return true;
    default:
        return false;
    }
}

} // namespace kx
