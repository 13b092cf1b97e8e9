// DBGridKxGroupingTree.cpp: the group data tree: built from all rows, kept current row by row,
// flattened into grid rows, and the footer nodes' values.
#include "axisgrid/DBGridKxGrouping.h"

#include "gridbase/MemTableIntfKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"

namespace kx {

using enum TVariantRelationship;

namespace {

constexpr int MaxViewNo = 2147483647;

// Keeps the table's instant-read stack balanced whatever the work in between throws.
class TInstantRead {
public:
    TInstantRead(IMemTableKx* Table, int RowNum) : FTable(Table) {
        if (FTable) {
            FTable->InstantReadEnter(RowNum);
        }
    }
    ~TInstantRead() {
        if (FTable) {
            FTable->InstantReadLeave();
        }
    }
    TInstantRead(const TInstantRead&) = delete;
    TInstantRead& operator=(const TInstantRead&) = delete;

private:
    IMemTableKx* FTable;
};

bool IsBefore(TVariantRelationship Rel, TSortOrderKx SortOrder) {
    return SortOrder == soAscKx ? Rel == vrLessThan : Rel == vrGreaterThan;
}

bool IsAfter(TVariantRelationship Rel, TSortOrderKx SortOrder) {
    return SortOrder == soAscKx ? Rel == vrGreaterThan : Rel == vrLessThan;
}

bool IsRecord(const TGroupDataTreeNodeKx* Node) {
    return Node->NodeType() == dntDataSetRecordKx;
}

} // namespace

// --- TGroupDataTreeNodeKx ---

const TClassRef& TGroupDataTreeNodeKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGroupDataTreeNodeKx>(u"TGroupDataTreeNodeKx", &TBaseTreeNodeKx::StaticClass());
    return Ref;
}

TGridGroupDataTreeKx* TGroupDataTreeNodeKx::Owner() const {
    return static_cast<TGridGroupDataTreeKx*>(TBaseTreeNodeKx::Owner());
}

int TGroupDataTreeNodeKx::Count() const {
    const int Data = FullItemCount() - FFooterItemCount;
    return Data < 0 ? 0 : Data;
}

void TGroupDataTreeNodeKx::SetFooterItemCount(int Value) {
    TGridGroupDataTreeKx* Tree = Owner();
    while (FFooterItemCount < Value) {
        TBaseTreeNodeKx* Node = Tree->CreateNode(String(), nullptr);
        Tree->AttachNode(Node, this, naAddChildKx, true);
        ++FFooterItemCount;
    }
    while (FFooterItemCount > Value && FullItemCount() > 0) {
        Tree->DeleteNode(TBaseTreeNodeKx::Items(FullItemCount() - 1), true);
        --FFooterItemCount;
    }
    FFooterItemCount = Value;
}

int TGroupDataTreeNodeKx::RowHeight() {
    if (FRowHeightNeedUpdate) {
        UpdateRowHeight();
    }
    return FRowHeight;
}

void TGroupDataTreeNodeKx::SetRowHeight(int Value) {
    FRowHeight = Value;
    FRowHeightNeedUpdate = false;
}

void TGroupDataTreeNodeKx::UpdateRowHeight() {
    TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
    IGridDataGroupsOwnerKx* Grid = Groups->GridIntf();
    if (!Grid) {
        FRowHeightNeedUpdate = false;
        return;
    }
    if (!IsRecord(this)) {
        SetRowHeight(Grid->CalcGroupNodeRowHeight(this));
        return;
    }
    TInstantRead Read(Groups->IntMemTable(), FDataSetRecordViewNo);
    SetRowHeight(Grid->CalcDataRowHeight());
}

void TGroupDataTreeNodeKx::ResetFooters() {
    TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
    const bool IsRoot = this == Owner()->Root();
    if (!IsRoot && !FDataGroupLevel) {
        return;
    }
    const int Wanted = IsRoot ? Groups->Footers()->Count() : FDataGroupLevel->VisibleFootersCount();
    SetFooterItemCount(Wanted);
    for (int I = 0; I < Wanted; ++I) {
        TGroupDataTreeNodeKx* Footer = GetFooterItem(I);
        Footer->FNodeType = dntDataGroupFooterKx;
        Footer->FDataGroupFooter = IsRoot ? Groups->Footers()->GetFooter(I) : FDataGroupLevel->GetVisibleFooter(I);
        Footer->FFooterValue.assign(static_cast<size_t>(Footer->FDataGroupFooter->ColumnItems()->Count()), Variant());
    }
}

bool TGroupDataTreeNodeKx::RecordNodeLastInGroup() const {
    return IsRecord(this) && Parent() && Parent()->Count() > 0 && Parent()->GetDataItem(Parent()->Count() - 1) == this;
}

bool TGroupDataTreeNodeKx::CanAppendDataRec() const {
    TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
    const int N = Groups->ActiveGroupLevelsCount();
    if (N == 0) {
        return false;
    }
    TGridDataGroupLevelKx* Last = Groups->GetActiveGroupLevels(N - 1);
    switch (FNodeType) {
    case dntDataGroupKx:
        return FDataGroupLevel == Last;
    case dntDataGroupFooterKx:
        return Parent() && Parent()->DataGroupLevel() == Last && Parent()->FooterItemCount() > 0 &&
               Parent()->GetFooterItem(0) == this;
    default:
        return false;
    }
}

void TGroupDataTreeNodeKx::AppendDataRec(IMemTableKx* AIntMemTable, TDataSet* ADataSet) {
    if (Count() == 0 || !IsRecord(GetDataItem(0))) {
        return;
    }
    TGroupDataTreeNodeKx* Last = GetDataItem(Count() - 1);
    TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
    IGridDataGroupsOwnerKx* Grid = Groups->GridIntf();
    Variant Key = Groups->GetKeyValueForViewRecNo(Last->DataSetRecordViewNo());
    Key.PutElement(VarArrayHighBound(Key), Variant(MaxViewNo));
    Groups->SetInsertingKeyValue(Key);
    const bool SetFlag = Grid && !Grid->InternalUpdatingDatasetPos();
    if (SetFlag) {
        Grid->SetInternalUpdatingDatasetPos(true);
    }
    TScopeExit Finally([&] {
        if (SetFlag) {
            Grid->SetRecordGroupExpanded(AIntMemTable->CurrentViewRow(), false);
            Grid->SetInternalUpdatingDatasetPos(false);
        }
    });
    if (AIntMemTable->InstantReadRowCount() == Last->DataSetRecordViewNo() + 1) {
        ADataSet->Append();
        return;
    }
    TBookmark Bookmark;
    {
        TInstantRead Read(AIntMemTable, Last->DataSetRecordViewNo());
        Bookmark = ADataSet->GetBookmark();
    }
    ADataSet->GotoBookmark(Bookmark);
    ADataSet->Next();
    ADataSet->Insert();
}

void TGroupDataTreeNodeKx::CountSelected(int& Total, int& Selected) {
    for (int I = 0; I < Count(); ++I) {
        TGroupDataTreeNodeKx* Child = GetDataItem(I);
        if (!IsRecord(Child)) {
            Child->CountSelected(Total, Selected);
            continue;
        }
        ++Total;
        TGridDataGroupsKx* Groups = Owner()->GridDataGroups();
        TInstantRead Read(Groups->IntMemTable(), Child->DataSetRecordViewNo());
        if (Groups->GridIntf() && Groups->GridIntf()->IsCurrentRowSelected()) {
            ++Selected;
        }
    }
}

TCheckBoxState TGroupDataTreeNodeKx::ChildSelectionState() {
    int Total = 0;
    int Selected = 0;
    CountSelected(Total, Selected);
    if (Selected == 0) {
        return cbUnchecked;
    }
    return Selected == Total ? cbChecked : cbGrayed;
}

void TGroupDataTreeNodeKx::SortChildren(TObject* ParamSort, bool ARecurse, const TCompareNodesKx& CompareProg) {
    if (Count() == 0) {
        return;
    }
    QuickSortChildren(0, Count() - 1, ParamSort, CompareProg);
    Owner()->ReindexChildren(this, false, -1, -1);
    if (!ARecurse) {
        return;
    }
    for (int I = 0; I < Count(); ++I) {
        GetDataItem(I)->SortChildren(ParamSort, true, CompareProg);
    }
}

void TGroupDataTreeNodeKx::MakeRecordNode(int ViewNo, const Variant& AFullKey) {
    FDataGroupLevel = nullptr;
    FNodeType = dntDataSetRecordKx;
    FDataSetRecordViewNo = ViewNo;
    FFullKey = AFullKey;
    FKeyValue = Variant(ViewNo);
    RowDataChanged();
}

void TGroupDataTreeNodeKx::ShiftViewNo(int Delta) {
    FDataSetRecordViewNo += Delta;
    if (!IsRecord(this)) {
        return;
    }
    FKeyValue = Variant(FDataSetRecordViewNo);
    if (FFullKey.IsArray()) {
        FFullKey.PutElement(VarArrayHighBound(FFullKey), Variant(FDataSetRecordViewNo));
    }
}

// --- TGridGroupDataTreeKx ---

const TClassRef& TGridGroupDataTreeKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridGroupDataTreeKx>(u"TGridGroupDataTreeKx", &TTreeListKx::StaticClass());
    return Ref;
}

void TGridGroupDataTreeKx::Create(TGridDataGroupsKx* AGridDataGroups, const TClassRef& ItemClass) {
    FGridDataGroups = AGridDataGroups;
    TTreeListKx::Create(ItemClass);
}

IGridDataGroupsOwnerKx* TGridGroupDataTreeKx::GridIntf() const {
    return FGridDataGroups->GridIntf();
}

IMemTableKx* TGridGroupDataTreeKx::MemTable() const {
    return FGridDataGroups->IntMemTable();
}

void TGridGroupDataTreeKx::NotifyFlatListChanged() {
    if (GridIntf()) {
        GridIntf()->GroupFlatListChanged();
    }
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::GetNodeToInsertForKey1(TGroupDataTreeNodeKx* ParentNode,
                                                                   const Variant& Key1, TNodeAttachModeKx& InsertMode,
                                                                   TSortOrderKx SortOrder) {
    const int Count = ParentNode->Count();
    if (Count == 0) {
        InsertMode = naAddChildKx;
        return nullptr;
    }
    auto Rel = [&](int Index) { return CompareVariants(ParentNode->GetDataItem(Index)->KeyValue(), Key1); };
    if (IsAfter(Rel(0), SortOrder)) {
        InsertMode = naInsertKx;
        return ParentNode->GetDataItem(0);
    }
    if (IsBefore(Rel(Count - 1), SortOrder)) {
        InsertMode = naAddKx;
        return ParentNode->GetDataItem(Count - 1);
    }
    int Lo = 0;
    int Hi = Count - 1;
    int Mid = Hi / 2;
    for (;;) {
        const TVariantRelationship R = Rel(Mid);
        int Next;
        if (IsAfter(R, SortOrder)) {
            Hi = Mid;
            Next = (Lo + Mid) / 2;
        } else if (IsBefore(R, SortOrder)) {
            Lo = Mid;
            Next = (Hi + Mid) / 2;
        } else {
            InsertMode = naAddChildKx;
            return ParentNode->GetDataItem(Mid);
        }
        if (Next == Mid) {
            TGroupDataTreeNodeKx* Found = ParentNode->GetDataItem(Mid + 1);
            InsertMode = CompareVariants(Found->KeyValue(), Key1) == vrEqual ? naAddChildKx : naInsertKx;
            return Found;
        }
        Mid = Next;
    }
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::AddChildDataNode(const String& Text, TGroupDataTreeNodeKx* Parent,
                                                             TObject* Data) {
    if (Parent->FooterItemCount() == 0 || Parent->FullItemCount() == 0) {
        return Cast(AddChild(Text, Parent, Data));
    }
    TBaseTreeNodeKx* Node = CreateNode(Text, Data);
    AttachNode(Node, Parent->GetFooterItem(0), naInsertKx, true);
    return Cast(Node);
}

void TGridGroupDataTreeKx::AddDataNode(TGroupDataTreeNodeKx* Node, TGroupDataTreeNodeKx* Destination,
                                       TNodeAttachModeKx Mode, bool ReIndex) {
    if (Mode == naAddChildKx && Destination->FooterItemCount() > 0) {
        AttachNode(Node, Destination->GetFooterItem(0), naInsertKx, ReIndex);
        return;
    }
    TGroupDataTreeNodeKx* Parent = Destination->Parent();
    if (Mode == naAddKx && Parent && Parent->FooterItemCount() > 0) {
        AttachNode(Node, Parent->GetFooterItem(0), naInsertKx, ReIndex);
        return;
    }
    AttachNode(Node, Destination, Mode, ReIndex);
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::AddRecordNodeForKey(const Variant& AKey, int RecViewNo) {
    TGroupDataTreeNodeKx* Current = Root();
    TGroupDataTreeNodeKx* Candidate = Root();
    TNodeAttachModeKx InsertMode = naAddChildKx;
    const int N = FGridDataGroups->ActiveGroupLevelsCount();
    for (int I = 0; I < N; ++I) {
        TGridDataGroupLevelKx* Level = FGridDataGroups->GetActiveGroupLevels(I);
        const Variant Key = AKey.GetElement(I);
        if (InsertMode == naAddChildKx && Candidate) {
            Candidate = GetNodeToInsertForKey1(Current, Key, InsertMode, Level->SortOrder());
        }
        if (InsertMode == naAddChildKx && Candidate) {
            Current = Candidate;
            if (Current->FDataSetRecordViewNo == -1) {
                Current->FDataSetRecordViewNo = RecViewNo;
            }
            continue;
        }
        TGroupDataTreeNodeKx* Group;
        if (Candidate) {
            Group = Cast(CreateNode(String(), nullptr));
            AddDataNode(Group, Candidate, InsertMode, true);
            Candidate = nullptr;
        } else {
            Group = AddChildDataNode(String(), Current, nullptr);
        }
        Group->FDataGroupLevel = Level;
        Group->FNodeType = dntDataGroupKx;
        Group->FDataSetRecordViewNo = RecViewNo;
        Group->FKeyValue = Key;
        Group->FDisplayValue = Level->GetKeyValueAsText(Group);
        Group->SetExpanded(FGridDataGroups->DefaultStateExpanded());
        Group->RowDataChanged();
        Group->ResetFooters();
        Current = Group;
    }
    TNodeAttachModeKx Mode = naAddChildKx;
    TGroupDataTreeNodeKx* Found = GetNodeToInsertForKey1(Current, AKey.GetElement(N), Mode, soAscKx);
    if (!Found) {
        return AddChildDataNode(String(), Current, nullptr);
    }
    if (Mode == naAddChildKx) {
        Mode = naInsertKx;
    }
    TGroupDataTreeNodeKx* Node = Cast(CreateNode(String(), nullptr));
    AddDataNode(Node, Found, Mode, true);
    return Node;
}

void TGridGroupDataTreeKx::PlaceRecord(int ViewNo, const Variant& Key) {
    TGroupDataTreeNodeKx* Node = AddRecordNodeForKey(Key, ViewNo);
    Node->MakeRecordNode(ViewNo, Key);
}

void TGridGroupDataTreeKx::RebuildDataTreeEx(IMemTableKx* AIntMemTable) {
    {
        BeginUpdate();
        TScopeExit Close([&] { EndUpdate(); });
        DeleteRecordNodes();
        const int N = FGridDataGroups->ActiveGroupLevelsCount();
        Variant Key = VarArrayCreate({0, N}, varVariant);
        const int RowCount = AIntMemTable ? AIntMemTable->InstantReadRowCount() : 0;
        for (int R = 0; R < RowCount; ++R) {
            TInstantRead Read(AIntMemTable, R);
            for (int I = 0; I < N; ++I) {
                Key.PutElement(I, FGridDataGroups->GetActiveGroupLevels(I)->GetKeyValue());
            }
            Key.PutElement(N, Variant(R));
            TGroupDataTreeNodeKx* Node = AddRecordNodeForKey(Key, R);
            // Same row, so the key just read is the row's full key; no second read of every level.
            Node->MakeRecordNode(R, Key);
        }
        DeleteEmptyNodes();
    }
    RecalculateFootersValues();
    RebuildFlatVisibleList();
    UpdateAllDataRowHeights();
}

void TGridGroupDataTreeKx::RenumberFrom(int RecNum, int Delta) {
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (Node->FDataSetRecordViewNo >= RecNum) {
            Node->ShiftViewNo(Delta);
        }
    }
}

void TGridGroupDataTreeKx::RecordInserted(int RecNum) {
    RenumberFrom(RecNum, 1);
    IMemTableKx* Table = MemTable();
    TGroupDataTreeNodeKx* Node;
    bool Inserting = false;
    {
        TInstantRead Read(Table, RecNum);
        Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
        TDataSet* DataSet = GridIntf() ? GridIntf()->GroupingDataSet() : nullptr;
        Inserting = DataSet && DataSet->State() == dsInsert && Table && Table->CurrentViewRow() == RecNum;
        if (Inserting) {
            SetDataSetkeyValue();
            if (!FGridDataGroups->InsertingKeyValue().IsEmpty()) {
                Key = FGridDataGroups->InsertingKeyValue();
            }
            FGridDataGroups->ClearInsertingKeyValue();
        }
        Node = AddRecordNodeForKey(Key, RecNum);
        Node->MakeRecordNode(RecNum, Key);
    }
    if (Inserting) {
        ExpandNodePathToView(Node);
    }
    RecalculateFootersValues();
    RebuildFlatVisibleList();
    NotifyFlatListChanged();
}

void TGridGroupDataTreeKx::RecordChanged(int RecordViewNo) {
    TGroupDataTreeNodeKx* Node = GetNodeByRecordViewNo(RecordViewNo);
    if (!Node) {
        RebuildDataTreeEx(MemTable());
        return;
    }
    const Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecordViewNo);
    if (CompareVariants(Key, Node->FullKey()) != vrEqual) {
        Node->FFullKey = Key;
        UpdateRecordNodePosInTree(Node);
        RebuildFlatVisibleList();
        NotifyFlatListChanged();
    } else {
        const int K = IndexOfVisibleNode(Node);
        if (K >= 0 && GridIntf()) {
            GridIntf()->UpdateDataRowHeight(K);
        }
    }
    RecalculateFootersValues();
}

void TGridGroupDataTreeKx::RecordDeleted(int RecNum) {
    if (TGroupDataTreeNodeKx* Node = GetNodeByRecordViewNo(RecNum)) {
        DeleteRecordNode(Node);
    }
    RenumberFrom(RecNum + 1, -1);
    RecalculateFootersValues();
    RebuildFlatVisibleList();
    NotifyFlatListChanged();
}

void TGridGroupDataTreeKx::DeleteWithEmptyAncestors(TGroupDataTreeNodeKx* RecNode) {
    TGroupDataTreeNodeKx* Parent = RecNode->Parent();
    DeleteNode(RecNode, true);
    for (int I = 0; I < FGridDataGroups->ActiveGroupLevelsCount(); ++I) {
        if (!Parent || Parent == Root() || Parent->Count() > 0) {
            return;
        }
        TGroupDataTreeNodeKx* Up = Parent->Parent();
        DeleteNode(Parent, true);
        Parent = Up;
    }
}

void TGridGroupDataTreeKx::DeleteRecordNode(TGroupDataTreeNodeKx* RecNode) {
    DeleteWithEmptyAncestors(RecNode);
}

void TGridGroupDataTreeKx::UpdateRecordNodePosInTree(TGroupDataTreeNodeKx* RecNode) {
    const Variant Key = RecNode->FullKey();
    const int ViewNo = RecNode->DataSetRecordViewNo();
    DeleteRecordNode(RecNode);
    TInstantRead Read(MemTable(), ViewNo);
    PlaceRecord(ViewNo, Key);
}

void TGridGroupDataTreeKx::DeleteRecordNodes() {
    for (TGroupDataTreeNodeKx* Node = GetLast(Root()) ? Cast(GetLast(Root())) : nullptr; Node;) {
        TGroupDataTreeNodeKx* Prev = GetPrevious(Node);
        if (IsRecord(Node)) {
            DeleteNode(Node, false);
        }
        Node = Prev;
    }
    // Deleting from the back left only the footer children behind the records with stale indexes.
    ReindexChildren(Root(), true, -1, -1);
    const int N = FGridDataGroups->ActiveGroupLevelsCount();
    TGroupDataTreeNodeKx* Node = GetFirst();
    while (Node) {
        Node->FDataSetRecordViewNo = -1;
        const int Depth = Node->Level();
        const bool LevelActive =
            Depth >= 1 && Depth <= N && FGridDataGroups->GetActiveGroupLevels(Depth - 1) == Node->DataGroupLevel();
        if (Node->NodeType() == dntDataGroupKx && Node->Count() == 0 && !LevelActive) {
            TGroupDataTreeNodeKx* After = Node;
            while (After && !GetNextSibling(After)) {
                After = After->Parent() == Root() ? nullptr : After->Parent();
            }
            After = After ? Cast(GetNextSibling(After)) : nullptr;
            DeleteNode(Node, true);
            Node = After;
            continue;
        }
        Node = GetNext(Node);
    }
    ReindexChildren(Root(), true, -1, -1);
}

void TGridGroupDataTreeKx::DeleteEmptyNodes() {
    TGroupDataTreeNodeKx* Node = GetFirst();
    while (Node) {
        if (Node->NodeType() == dntDataGroupKx && Node->Count() == 0) {
            TGroupDataTreeNodeKx* Before = GetPrevious(Node);
            DeleteNode(Node, true);
            Node = Before ? Before : GetFirst();
            continue;
        }
        Node = GetNext(Node);
    }
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::GetFirstNodeAtLevel(int Level) const {
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (Node->Level() == Level) {
            return Node;
        }
    }
    return nullptr;
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::GetNextNodeAtLevel(TGroupDataTreeNodeKx* Node, int Level) const {
    for (Node = GetNext(Node); Node; Node = GetNext(Node)) {
        if (Node->Level() == Level) {
            return Node;
        }
    }
    return nullptr;
}

void TGridGroupDataTreeKx::DeleteRecordNodesUpToLevel(int Level) {
    TGroupDataTreeNodeKx* Node = GetFirstNodeAtLevel(Level);
    while (Node) {
        if (Node->NodeType() != dntDataGroupKx) {
            Node = GetNextNodeAtLevel(Node, Level);
            continue;
        }
        TGroupDataTreeNodeKx* Next = GetNextNodeAtLevel(Node, Level);
        DeleteNode(Node, true);
        Node = Next;
    }
}

TGroupDataTreeNodeKx* TGridGroupDataTreeKx::GetNodeByRecordViewNo(int RecordViewNo) const {
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (IsRecord(Node) && Node->DataSetRecordViewNo() == RecordViewNo) {
            return Node;
        }
    }
    return nullptr;
}

int TGridGroupDataTreeKx::IndexOfVisibleNode(const TGroupDataTreeNodeKx* Node) const {
    for (size_t I = 0; I < FFlatVisibleList.size(); ++I) {
        if (FFlatVisibleList[I] == Node) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

int TGridGroupDataTreeKx::IndexOfVisibleRecordViewNo(int RecordViewNo) const {
    for (size_t I = 0; I < FFlatVisibleList.size(); ++I) {
        if (FFlatVisibleList[I]->DataSetRecordViewNo() == RecordViewNo) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

void TGridGroupDataTreeKx::SetDataSetkeyValue() {
    const Variant& Key = FGridDataGroups->InsertingKeyValue();
    if (Key.IsEmpty() || !GridIntf()) {
        return;
    }
    for (int I = 0; I < FGridDataGroups->ActiveGroupLevelsCount(); ++I) {
        TPersistent* Column = FGridDataGroups->GetActiveGroupLevels(I)->Column();
        if (TField* Field = GridIntf()->ColumnField(Column)) {
            Field->SetValue(Key.GetElement(I));
        }
    }
}

void TGridGroupDataTreeKx::ExpandNodePathToView(TGroupDataTreeNodeKx* Node) {
    for (TGroupDataTreeNodeKx* X = Node->Parent(); X && X != Root(); X = X->Parent()) {
        X->SetExpanded(true);
    }
}

void TGridGroupDataTreeKx::ExpandedChanged(TBaseTreeNodeKx* Node) {
    TTreeListKx::ExpandedChanged(Node);
    if (FUpateCount == 0) {
        RebuildFlatVisibleList();
    }
}

void TGridGroupDataTreeKx::CollapseLevelNodes(int Level) {
    {
        BeginUpdate();
        TScopeExit Close([&] { EndUpdate(); });
        for (TGroupDataTreeNodeKx* Node = GetFirstNodeAtLevel(Level); Node; Node = GetNextNodeAtLevel(Node, Level)) {
            Node->SetExpanded(false);
        }
    }
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeKx::ExpandLevelNodes(int Level) {
    {
        BeginUpdate();
        TScopeExit Close([&] { EndUpdate(); });
        for (TGroupDataTreeNodeKx* Node = GetFirstNodeAtLevel(Level); Node; Node = GetNextNodeAtLevel(Node, Level)) {
            Node->SetExpanded(true);
        }
    }
    RebuildFlatVisibleList();
}

int TGridGroupDataTreeKx::CompareNodes(TBaseTreeNodeKx* Node1, TBaseTreeNodeKx* Node2, TObject* ParamSort) {
    auto* A = Cast(Node1);
    auto* B = Cast(Node2);
    if (A->NodeType() != dntDataGroupKx) {
        return 0;
    }
    const TVariantRelationship Rel = CompareVariants(A->KeyValue(), B->KeyValue());
    const int Result = Rel == vrLessThan ? -1 : Rel == vrGreaterThan ? 1 : 0;
    // ParamSort carries the sort order as a tag, not an object.
    return ParamSort ? -Result : Result;
}

void TGridGroupDataTreeKx::ResortLevel(int LevelIndex, TSortOrderKx SortOrder) {
    TObject* Param = SortOrder == soDescKx ? reinterpret_cast<TObject*>(static_cast<std::intptr_t>(1)) : nullptr;
    const TCompareNodesKx Compare(this, &TGridGroupDataTreeKx::CompareNodes);
    if (LevelIndex == 0) {
        Root()->SortChildren(Param, false, Compare);
    } else {
        BeginUpdate();
        TScopeExit Close([&] { EndUpdate(); });
        for (TGroupDataTreeNodeKx* Node = GetFirstNodeAtLevel(LevelIndex); Node;
             Node = GetNextNodeAtLevel(Node, LevelIndex)) {
            Node->SortChildren(Param, false, Compare);
        }
    }
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeKx::RebuildFlatVisibleList() {
    FFlatVisibleList.clear();
    for (TBaseTreeNodeKx* Base = GetFirstVisible(); Base; Base = GetNextVisible(Base, true)) {
        TGroupDataTreeNodeKx* Node = Cast(Base);
        if (Node->NodeType() == dntDataGroupFooterKx) {
            TGroupDataTreeNodeKx* Parent = Node->Parent();
            if (Parent == Root()) {
                continue;
            }
            const bool InGroupRow = Parent->DataGroupLevel() && Parent->DataGroupLevel()->FooterInGroupRow() &&
                                    Parent->GetFooterItem(0) == Node;
            if (InGroupRow || !Node->DataGroupFooter() || !Node->DataGroupFooter()->Visible()) {
                continue;
            }
        }
        FFlatVisibleList.push_back(Node);
    }
    NotifyFlatListChanged();
}

void TGridGroupDataTreeKx::RebuildFooters() {
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        if (Node->NodeType() == dntDataGroupKx) {
            Node->ResetFooters();
        }
    }
    Root()->ResetFooters();
    RecalculateFootersValues();
    UpdateAllDataRowHeights();
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeKx::UpdateAllDataRowHeights() {
    for (TGroupDataTreeNodeKx* Node = GetFirst(); Node; Node = GetNext(Node)) {
        Node->UpdateRowHeight();
    }
}

} // namespace kx
