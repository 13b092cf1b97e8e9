// RecordTreeKx.cpp: building the record tree from key and parent-reference values, placing nodes
// among their siblings, the reference-loop check, node visibility and the lazily rebuilt lists.
#include "memtable/RecordTreeKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace kx {

namespace {

// A missing reference never names a parent: such a record is a top-level node. A reference of
// several fields is missing when all of them are.
bool IsNoReference(const Variant& Value) {
    // An array counts as missing when no element holds a value, so (Null, 5) is a reference and
    // (Null, Null) is not. Nested arrays are tested the same way, and an array without elements
    // counts as missing because the loop finds nothing to object to.
    if (!VarIsArray(Value)) {
        return Value.IsNull() || Value.IsEmpty();
    }
    for (Integer I = VarArrayLowBound(Value); I <= VarArrayHighBound(Value); ++I) {
        if (!IsNoReference(Value.GetElement(I))) {
            return false;
        }
    }
    return true;
}

// The two arguments are not interchangeable: a missing Ref matches nothing, so a Null reference
// does not pair up with a record whose key is also Null.
bool KeysEqual(const Variant& Key, const Variant& Ref) {
    return !IsNoReference(Ref) && VariantsEqual(Key, Ref);
}

// Without field names the result is Unassigned, which IsNoReference takes for a missing reference.
Variant ValuesByNames(TMemoryRecordKx* Rec, const String& FieldNames) {
    return FieldNames.empty() ? Variant() : Rec->GetDataValues(FieldNames, dvvValueKx);
}

// The cast is unchecked. It relies on Create giving the base list TMemRecViewKx as its node class.
TMemRecViewKx* TreeAsView(TBaseTreeNodeKx* Node) {
    return static_cast<TMemRecViewKx*>(Node);
}

} // namespace

// --- TMemoryTreeListOrderByList ---

const TClassRef& TMemoryTreeListOrderByList::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TMemoryTreeListOrderByList>(u"TMemoryTreeListOrderByList", &TOrderByList::StaticClass());
    return Ref;
}

void TMemoryTreeListOrderByList::Create(TMemoryTreeListKx* ATreeList) {
    TOrderByList::Create();
    FTreeList = ATreeList;
}

void TMemoryTreeListOrderByList::SetItemFieldIndex(TOrderByItemKx* Item, int FieldIndex) {
    Item->MTFieldIndex = FieldIndex;
}

// The field is looked up through tree list, view, data store and structure. A missing link
// anywhere on that path gives -1 instead of an access through a null pointer.
int TMemoryTreeListOrderByList::FindFieldIndex(const String& Name) const {
    TRecordsViewKx* View = FTreeList ? FTreeList->RecordsView() : nullptr;
    TMemTableDataKx* Store = View ? View->MemTableData() : nullptr;
    return Store && Store->DataStruct() ? Store->DataStruct()->FieldIndex(Name) : -1;
}

// --- TMemoryTreeListKx: life and lists ---

const TClassRef& TMemoryTreeListKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemoryTreeListKx>(u"TMemoryTreeListKx", &TTreeListKx::StaticClass());
    return Ref;
}

void TMemoryTreeListKx::Create(TRecordsViewKx* ARecordsViewKx) {
    TTreeListKx::Create(TMemRecViewKx::StaticClass());
    FRecordsViewKx = ARecordsViewKx;
    FOrderByList.reset(New<TMemoryTreeListOrderByList>(this));
}

// These lists hold plain pointers to nodes, so they are emptied before the base class tears the
// tree down.
void TMemoryTreeListKx::Destroy() {
    FInsertedNodeStack.clear();
    FFlatListItems.clear();
    FVisibleExpandedItems.clear();
    FVisibleItems.clear();
    TTreeListKx::Destroy();
}

TMemRecViewKx* TMemoryTreeListKx::Root() const {
    return TreeAsView(TTreeListKx::Root());
}

const String& TMemoryTreeListKx::KeyFieldNames() const {
    return FRecordsViewKx->TreeViewKeyFieldName();
}

const String& TMemoryTreeListKx::ParentFieldNames() const {
    return FRecordsViewKx->TreeViewRefParentFieldName();
}

// The cached lists may still point to this node, and raising the flag makes the next list request
// rebuild them. If the node is on the insertion stack, the whole stack is dropped; the next added
// record that has a reference then finds its parent by searching the tree.
void TMemoryTreeListKx::NodeDestroying(TMemRecViewKx* Node) {
    FVisibleItemsObsolete = true;
    if (std::find(FInsertedNodeStack.begin(), FInsertedNodeStack.end(), Node) != FInsertedNodeStack.end()) {
        FInsertedNodeStack.clear();
    }
}

void TMemoryTreeListKx::NodeMoved(TBaseTreeNodeKx* Node, bool Detached, int OldIndex, TBaseTreeNodeKx* OldParent) {
    FVisibleItemsObsolete = true;
}

// The flag is raised before the base handler runs, so a list requested from within that handler is
// already rebuilt with the new expanded state.
void TMemoryTreeListKx::ExpandedChanged(TBaseTreeNodeKx* Node) {
    FVisibleItemsObsolete = true;
    TTreeListKx::ExpandedChanged(Node);
}

// Walks the tree depth first, parent before children, and fills three lists in one pass. The flat
// list takes each node met, the visible list needs the node and its ancestors visible, and the
// expanded list also needs the ancestors expanded. For a visible, collapsed A with a visible child
// B, the flat and visible lists hold A, B and the expanded list holds A alone.
void TMemoryTreeListKx::CollectVisible(TMemRecViewKx* Parent, bool PathExpanded, bool PathVisible) {
    for (TBaseTreeNodeKx* Child : Parent->ChildList()) {
        auto* Node = TreeAsView(Child);
        // The index is the position in the flat list, so hidden nodes get one too. It is taken
        // before the push, when the list's size equals the place the node is about to get.
        Node->SetInSortedListIndex(static_cast<int>(FFlatListItems.size()));
        FFlatListItems.push_back(Node);
        const bool Visible = PathVisible && Node->Visible();
        if (Visible) {
            FVisibleItems.push_back(Node);
            if (PathExpanded) {
                FVisibleExpandedItems.push_back(Node);
            }
        }
        // The walk goes on below hidden and collapsed nodes because their descendants still need a
        // flat index. The two flags passed down keep those descendants out of the narrower lists.
        CollectVisible(Node, PathExpanded && Node->Expanded(), Visible);
    }
}

// The root is the starting point and is not listed itself. The flag is lowered last, once the
// three lists agree with the tree.
void TMemoryTreeListKx::BuildVisibleItems() {
    FFlatListItems.clear();
    FVisibleItems.clear();
    FVisibleExpandedItems.clear();
    CollectVisible(Root(), true, true);
    FVisibleItemsObsolete = false;
}

// Returns the member list itself, not a copy, so a later rebuild changes what the caller's
// reference shows.
const TMemoryTreeListKx::TNodeList& TMemoryTreeListKx::FlatListItems() {
    if (FVisibleItemsObsolete) {
        BuildVisibleItems();
    }
    return FFlatListItems;
}

const TMemoryTreeListKx::TNodeList& TMemoryTreeListKx::VisibleExpandedItems() {
    if (FVisibleItemsObsolete) {
        BuildVisibleItems();
    }
    return FVisibleExpandedItems;
}

// Unlike VisibleExpandedItems, this list keeps visible nodes that lie under a collapsed parent.
const TMemoryTreeListKx::TNodeList& TMemoryTreeListKx::AccountableItems() {
    if (FVisibleItemsObsolete) {
        BuildVisibleItems();
    }
    return FVisibleItems;
}

int TMemoryTreeListKx::VisibleExpandedCount() {
    return static_cast<int>(VisibleExpandedItems().size());
}

// An index outside the list gives nullptr, not an exception. Fetching the list first brings it up
// to date, so the range check uses the current size.
TMemRecViewKx* TMemoryTreeListKx::GetVisibleExpandedItem(int Index) {
    const TNodeList& List = VisibleExpandedItems();
    return Index >= 0 && Index < static_cast<int>(List.size()) ? List[static_cast<std::size_t>(Index)] : nullptr;
}

int TMemoryTreeListKx::AccountableCount() {
    return static_cast<int>(AccountableItems().size());
}

TMemRecViewKx* TMemoryTreeListKx::GetAccountableItem(int Index) {
    const TNodeList& List = AccountableItems();
    return Index >= 0 && Index < static_cast<int>(List.size()) ? List[static_cast<std::size_t>(Index)] : nullptr;
}

int TMemoryTreeListKx::FlatListCount() {
    return static_cast<int>(FlatListItems().size());
}

TMemRecViewKx* TMemoryTreeListKx::GetFlatListItem(int Index) {
    const TNodeList& List = FlatListItems();
    return Index >= 0 && Index < static_cast<int>(List.size()) ? List[static_cast<std::size_t>(Index)] : nullptr;
}

// CollectVisible assigns the indexes whenever the lists are rebuilt, so there is no separate
// update step and a call to this method raises an exception.
void TMemoryTreeListKx::UpdateSortedListIndexes() {
    throw Exception(u"SortedListIndexes in TreeList must always be up to date");
}

// --- finding parents and children ---

TMemRecViewKx* TMemoryTreeListKx::FindNodeWithKey(TMemRecViewKx* Start, const Variant& RefValue,
                                                  const String& KeyFieldNames) const {
    // Depth-first search below Start, which is not tested itself. With duplicate keys the first
    // match in tree order wins, and a missing RefValue matches nothing, so the result is then
    // nullptr.
    for (TBaseTreeNodeKx* Child : Start->ChildList()) {
        auto* Node = TreeAsView(Child);
        if (KeysEqual(ValuesByNames(Node->Rec(), KeyFieldNames), RefValue)) {
            return Node;
        }
        if (TMemRecViewKx* Found = FindNodeWithKey(Node, RefValue, KeyFieldNames)) {
            return Found;
        }
    }
    return nullptr;
}

// The same search as FindNodeWithKey, but it reads the key through the view's field indexes
// instead of by field names.
TMemRecViewKx* TMemoryTreeListKx::FindNodeWithKeyByIndex(TMemRecViewKx* Start, const Variant& RefValue) const {
    const std::vector<int>& KeyFields = FRecordsViewKx->TreeViewKeyFields();
    for (TBaseTreeNodeKx* Child : Start->ChildList()) {
        auto* Node = TreeAsView(Child);
        if (KeysEqual(Node->Rec()->GetDataIndexValues(KeyFields, dvvValueKx), RefValue)) {
            return Node;
        }
        if (TMemRecViewKx* Found = FindNodeWithKeyByIndex(Node, RefValue)) {
            return Found;
        }
    }
    return nullptr;
}

// The stack holds the chain of the last added nodes, so records that arrive parent before child
// find their parent at its top without a search.
TMemRecViewKx* TMemoryTreeListKx::ParentFromStack(const Variant& RefValue, bool& ReplaceTop) {
    ReplaceTop = false;
    // With fewer than two entries there is no pair to test. The caller then searches the tree, and
    // its push lets the stack grow.
    if (FInsertedNodeStack.size() < 2) {
        return nullptr;
    }
    const std::vector<int>& KeyFields = FRecordsViewKx->TreeViewKeyFields();
    auto KeyOf = [&](TMemRecViewKx* Node) { return Node->Rec()->GetDataIndexValues(KeyFields, dvvValueKx); };
    // The second entry from the top is tested first, which catches a run of siblings. With stack
    // 1, 2 and a new record whose parent is 1, the new node replaces 2, so the stack does not grow
    // with the number of siblings.
    TMemRecViewKx* Second = FInsertedNodeStack[FInsertedNodeStack.size() - 2];
    if (KeysEqual(KeyOf(Second), RefValue)) {
        ReplaceTop = true;
        return Second;
    }
    if (KeysEqual(KeyOf(FInsertedNodeStack.back()), RefValue)) {
        return FInsertedNodeStack.back();
    }
    // The top two entries have already failed, so they go without a second test, and the rest are
    // popped until one matches. With stack 1, 3, 4 and a reference to 1, entries 4 and 3 are
    // dropped and 1 is returned. An emptied stack returns nullptr and sends the caller to the full
    // search.
    FInsertedNodeStack.resize(FInsertedNodeStack.size() - 2);
    while (!FInsertedNodeStack.empty() && !KeysEqual(KeyOf(FInsertedNodeStack.back()), RefValue)) {
        FInsertedNodeStack.pop_back();
    }
    return FInsertedNodeStack.empty() ? nullptr : FInsertedNodeStack.back();
}

TMemRecViewKx* TMemoryTreeListKx::AddChildAtKey(const String& Name, const String& KeyFieldNames,
                                                TMemoryRecordKx* MemRecord, const String& ParentFieldNames) {
    const Variant RefValue = MemRecord->GetDataIndexValues(FRecordsViewKx->TreeViewRefParentFields(), dvvValueKx);
    bool ReplaceTop = false;
    TMemRecViewKx* Parent = nullptr;
    // A record without a reference skips both lookups and leaves Parent null, which AddChild takes
    // as the root. A record whose parent is not in the tree yet also lands under the root, because
    // GetParentNodeAtKey falls back to it.
    if (!IsNoReference(RefValue)) {
        Parent = ParentFromStack(RefValue, ReplaceTop);
        if (!Parent) {
            Parent = GetParentNodeAtKey(nullptr, KeyFieldNames, MemRecord, ParentFieldNames);
        }
    }
    TMemRecViewKx* Node = AddChild(Name, Parent, MemRecord);
    // Adoption walks the tree for the added record, so it is done only while the full build check
    // is on.
    if (FFullBuildCheck) {
        AdoptWaitingChildren(Node, KeyFieldNames, MemRecord, ParentFieldNames);
    }
    // The new node takes the place of its sibling on the stack, or goes on top so that its own
    // children can find it there.
    if (ReplaceTop) {
        FInsertedNodeStack.back() = Node;
    } else {
        FInsertedNodeStack.push_back(Node);
    }
    return Node;
}

// Nodes that arrived before their parent hang under the root; they move under it now, in
// record-list order. An ancestor of the new node stays where it is: moving it would make a loop.
void TMemoryTreeListKx::AdoptWaitingChildren(TMemRecViewKx* NewNode, const String& KeyFieldNames,
                                             TMemoryRecordKx* MemRecord, const String& ParentFieldNames) {
    TNodeList Waiting;
    // The search starts at the root and covers the whole tree, since a waiting node may also sit
    // deeper.
    GetChildNodesForKey(nullptr, KeyFieldNames, Waiting, MemRecord, ParentFieldNames);
    // Example: record 1 names parent 2 and arrives first, then record 2 arrives naming parent 1.
    // Node 2 is placed under node 1, so node 1 is an ancestor and is dropped from the waiting
    // list.
    std::erase_if(Waiting, [&](TMemRecViewKx* Node) { return NewNode->PathContains(Node); });
    std::stable_sort(Waiting.begin(), Waiting.end(),
                     [](TMemRecViewKx* A, TMemRecViewKx* B) { return A->Rec()->Index() < B->Rec()->Index(); });
    // Each node is appended as the last child, so the order just sorted becomes the order of the
    // children.
    for (TMemRecViewKx* Node : Waiting) {
        MoveTo(Node, NewNode, naAddChildKx, true);
    }
}

TMemRecViewKx* TMemoryTreeListKx::GetParentNodeAtKey(TMemRecViewKx* StartNode, const String& KeyFieldNames,
                                                     TMemoryRecordKx* MemRecord, const String& ParentFieldNames) {
    const Variant RefValue = MemRecord->GetDataIndexValues(FRecordsViewKx->TreeViewRefParentFields(), dvvValueKx);
    if (IsNoReference(RefValue)) {
        return Root();
    }
    // The root stands in both for a missing reference and for a parent that is not found, so
    // callers cannot tell these cases apart from the result.
    TMemRecViewKx* Found = FindNodeWithKeyByIndex(StartNode ? StartNode : Root(), RefValue);
    return Found ? Found : Root();
}

TMemRecViewKx* TMemoryTreeListKx::GetParentNodeAtKeyValue(TMemRecViewKx* StartNode, const String& KeyFieldNames,
                                                          const Variant& RefKeyValue, const String& ParentFieldNames) {
    TMemRecViewKx* Found = FindNodeWithKey(StartNode ? StartNode : Root(), RefKeyValue, KeyFieldNames);
    return Found ? Found : Root();
}

TMemRecViewKx* TMemoryTreeListKx::GetParentNodeForRefValue(const Variant& RefValue) {
    return GetParentNodeAtKeyValue(nullptr, KeyFieldNames(), RefValue, ParentFieldNames());
}

void TMemoryTreeListKx::GetChildNodesForKey(TMemRecViewKx* StartNode, const String& KeyFieldNames, TNodeList& ChildList,
                                            TMemoryRecordKx* MemRecord, const String& ParentFieldNames) {
    // Matches are added to ChildList without clearing it, which lets the recursive calls share one
    // list.
    const Variant Key = ValuesByNames(MemRecord, KeyFieldNames);
    for (TBaseTreeNodeKx* Child : (StartNode ? StartNode : Root())->ChildList()) {
        auto* Node = TreeAsView(Child);
        // The new record's key is passed as the reference side, so a record with an empty key
        // collects no children. The record itself is skipped in case it names itself as parent. A
        // matching node's subtree is not searched, because it travels along when the node is
        // moved.
        if (Node->Rec() != MemRecord && KeysEqual(ValuesByNames(Node->Rec(), ParentFieldNames), Key)) {
            ChildList.push_back(Node);
            continue;
        }
        GetChildNodesForKey(Node, KeyFieldNames, ChildList, MemRecord, ParentFieldNames);
    }
}

TMemRecViewKx* TMemoryTreeListKx::GetNode(TMemRecViewKx* StartNode, TMemoryRecordKx* MemRecord) const {
    return TreeAsView(TTreeListKx::GetNode(StartNode, MemRecord));
}

bool TMemoryTreeListKx::CheckReferenceLoop(TMemoryRecordKx* MemRecord, const Variant& NewRefValue) {
    // Unassigned means "check the reference the record holds now", while Null is a real new value
    // meaning no parent, for which the answer is false.
    const Variant RefValue = NewRefValue.IsEmpty() ? ValuesByNames(MemRecord, ParentFieldNames()) : NewRefValue;
    if (IsNoReference(RefValue)) {
        return false;
    }
    // Tested apart from the walk below, so that a record naming itself is caught even when it has
    // no node in the tree.
    if (KeysEqual(ValuesByNames(MemRecord, KeyFieldNames()), RefValue)) {
        return true;
    }
    // Climbs from the proposed parent towards the root and looks for the record on the way. With 3
    // under 2 under 1, giving record 1 the parent 3 visits 3, 2 and 1 and reports a loop. A parent
    // that is not found comes back as the root, which ends the walk at once.
    for (TMemRecViewKx* Node = GetParentNodeForRefValue(RefValue); Node && Node != Root(); Node = Node->NodeParent()) {
        if (Node->Rec() == MemRecord) {
            return true;
        }
    }
    return false;
}

// --- placing nodes ---

int TMemoryTreeListKx::SortedPlace(TMemRecViewKx* Parent, TMemoryRecordKx* Rec, int Count) const {
    // Only the first Count children are compared, so PlaceAmongSiblings can leave out the node it
    // has just added at the end.
    TMemRecViewListKx Siblings;
    Siblings.reserve(static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I) {
        Siblings.push_back(Parent->GetItem(I));
    }
    return FRecordsViewKx->FindInsertPosition(Siblings, Rec, -1);
}

TMemRecViewKx* TMemoryTreeListKx::AddChild(const String& Name, TMemRecViewKx* Parent, TMemoryRecordKx* MemRecord) {
    TMemRecViewKx* Target = Parent ? Parent : Root();
    auto* Node = TreeAsView(TTreeListKx::AddChild(Name, Target, MemRecord));
    // This step expects the new node to be the last child of Target, where the base call has put
    // it.
    PlaceAmongSiblings(Node, Target, MemRecord);
    Node->SetExpanded(FDefaultNodeExpanded);
    Node->SetNodeHasVisibleChildren(FDefaultNodeHasChildren);
    Node->SetRecordsView(FRecordsViewKx);
    FVisibleItemsObsolete = true;
    return Node;
}

// Siblings keep record-list order without a sort order, so a record inserted in the middle of the
// list goes after the last sibling that precedes it.
void TMemoryTreeListKx::PlaceAmongSiblings(TMemRecViewKx* Node, TMemRecViewKx* Parent, TMemoryRecordKx* MemRecord) {
    // Both the number of siblings besides the new node and, as the last child, the new node's own
    // index.
    const int Others = Parent->Count() - 1;
    const bool Sorted = !FSortOrder.empty();
    TRecordsListKx* List = MemRecord->RecordsList();
    const bool IsLastRecord = !List || MemRecord->Index() == List->Count() - 1;
    // The scan is skipped when the node already stands right: its record is the last in the list,
    // or the last sibling precedes it. For siblings with record indexes 0, 2, 5 and a new record
    // at 3, Before stops at 1 and the node goes after the sibling with index 2.
    if (!IsLastRecord && Others > 0 && !Sorted && Parent->GetItem(Others - 1)->Rec()->Index() >= MemRecord->Index()) {
        int Before = Others - 1;
        while (Before >= 0 && Parent->GetItem(Before)->Rec()->Index() >= MemRecord->Index()) {
            --Before;
        }
        if (Before >= 0) {
            MoveTo(Node, Parent->GetItem(Before), naAddAfterKx, true);
        } else {
            MoveTo(Node, Parent, naAddChildFirstKx, true);
        }
    }
    if (!Sorted || Others == 0) {
        return;
    }
    const int Place = SortedPlace(Parent, MemRecord, Others);
    // A place equal to Others means the end, where the node already is.
    if (Place < Others) {
        MoveTo(Node, Parent->GetItem(Place), naInsertKx, true);
    }
}

// Returns the index the record's node should take among the children, or -1 to append it. With a
// sort order the end may also come back as the child count, so callers treat both results as
// appending.
int TMemoryTreeListKx::GetIndexForNode(TMemoryRecordKx* Rec, TMemRecViewKx* ParentNode) {
    if (!ParentNode || ParentNode->Count() == 0) {
        return -1;
    }
    const int N = ParentNode->Count();
    if (!FSortOrder.empty()) {
        return SortedPlace(ParentNode, Rec, N);
    }
    if (ParentNode->GetItem(N - 1)->Rec()->Index() < Rec->Index()) {
        return -1;
    }
    // Looks backwards for the last child that precedes the record. With record indexes 0, 2, 5 and
    // a record at 3, the loop stops at child 1 and returns 2. If no child precedes it, the result
    // is 0.
    for (int I = N - 1; I >= 0; --I) {
        if (ParentNode->GetItem(I)->Rec()->Index() < Rec->Index()) {
            return I + 1;
        }
    }
    return 0;
}

TMemRecViewKx* TMemoryTreeListKx::UpdateParent(TMemRecViewKx* Node, const String& KeyFieldNames, bool ReIndex,
                                               TMemoryRecordKx* MemRecord, const String& ParentFieldNames) {
    TMemRecViewKx* Parent = GetParentNodeAtKey(nullptr, KeyFieldNames, MemRecord, ParentFieldNames);
    if (Node->NodeParent() == Parent) {
        // Under the same parent and without a sort order, a changed reference or key does not
        // affect the node's place.
        if (FSortOrder.empty()) {
            return Parent;
        }
        const int OldIndex = Node->Index();
        // The node is detached before its place is sought, so that it is not compared with itself
        // and the index counts the other siblings alone. Taking B out of A, B, C leaves A, C;
        // place 1 then means B stays where it was, and can be compared with OldIndex directly.
        DetachNode(Node, ReIndex);
        const int Place = GetIndexForNode(MemRecord, Parent);
        if (Place < 0 || Place >= Parent->Count()) {
            AttachNode(Node, Parent, naAddChildKx, ReIndex);
        } else {
            AttachNode(Node, Parent->GetItem(Place), naInsertKx, ReIndex);
        }
        if (Place != OldIndex) {
            FVisibleItemsObsolete = true;
        }
        return Parent;
    }
    // The node is not yet a child of this parent, so the index can be used without detaching
    // first.
    const int Place = GetIndexForNode(MemRecord, Parent);
    if (Place >= 0 && Place < Parent->Count()) {
        MoveTo(Node, Parent->GetItem(Place), naInsertKx, ReIndex);
    } else {
        MoveTo(Node, Parent, naAddChildKx, ReIndex);
    }
    FVisibleItemsObsolete = true;
    return Parent;
}

// --- visibility ---

void TMemoryTreeListKx::UpdateNodeState(TMemRecViewKx* Node, bool IsUpdateParent) {
    FVisibleItemsObsolete = true;
    if (!Node || Node == Root()) {
        return;
    }
    // A node that fails the filter stays visible while one of its children is visible, so a
    // matching record can be reached from the root.
    const bool Visible = Node->AnyChildVisible() || FRecordsViewKx->IsRecordInFilter(Node->Rec(), -1, Node);
    Node->ChangeVisible(Visible);
    FRecordsViewKx->CalcLookupBuffer(Node);
    TMemRecViewKx* Parent = Node->NodeParent();
    // Climbs only while the parent's flag differs from this node's. A newly shown child makes a
    // hidden parent visible; a newly hidden child makes a visible parent check its other children
    // and its own record again.
    if (IsUpdateParent && Parent && Parent != Root() && Parent->Visible() != Visible) {
        UpdateNodeState(Parent, true);
    }
}

void TMemoryTreeListKx::UpdateNodesState(TMemRecViewKx* Parent) {
    for (TBaseTreeNodeKx* Child : (Parent ? Parent : Root())->ChildList()) {
        // Children come first because UpdateNodeState reads their visible flags to decide about
        // the parent. Climbing is switched off, as this walk reaches the parents afterwards
        // anyway. The starting node itself is not updated.
        UpdateNodesState(TreeAsView(Child));
        UpdateNodeState(TreeAsView(Child), false);
    }
}

// Below a visible node with no visible child, the whole subtree is shown. If A is visible and its
// children B and C are hidden, both appear; if B is already visible, the walk goes on into B and C
// stays hidden.
void TMemoryTreeListKx::ShowSubtreesOfVisibleLeaves(TMemRecViewKx* Node) {
    for (TBaseTreeNodeKx* Child : (Node ? Node : Root())->ChildList()) {
        if (!Child->Visible()) {
            continue;
        }
        if (Child->AnyChildVisible()) {
            ShowSubtreesOfVisibleLeaves(TreeAsView(Child));
        } else {
            SetChildrenVisible(TreeAsView(Child), true, true);
        }
    }
}

// The node's own flag is left alone; a null Node means starting from the root.
void TMemoryTreeListKx::SetChildrenVisible(TMemRecViewKx* Node, bool Visible, bool Recurse) {
    FVisibleItemsObsolete = true;
    for (TBaseTreeNodeKx* Child : (Node ? Node : Root())->ChildList()) {
        Child->ChangeVisible(Visible);
        if (Recurse) {
            SetChildrenVisible(TreeAsView(Child), Visible, true);
        }
    }
}

// Appends the records in tree order, each before its descendants, hidden ones included. Node's own
// record is not added.
void TMemoryTreeListKx::GetRecordsList(std::vector<TMemoryRecordKx*>& List, TMemRecViewKx* Node, bool ARecurse) {
    for (TBaseTreeNodeKx* Child : (Node ? Node : Root())->ChildList()) {
        List.push_back(TreeAsView(Child)->Rec());
        if (ARecurse) {
            GetRecordsList(List, TreeAsView(Child), true);
        }
    }
}

// --- sorting ---

void TMemoryTreeListKx::SetSortOrder(const String& Value) {
    if (Value == FSortOrder) {
        return;
    }
    // FSortOrder changes only after the text has been parsed, so an exception from the parser
    // leaves it as it was. It must be set before Resort, because CompareTreeNodes looks at it to
    // choose between sorting and record-list order.
    FOrderByList->ParseOrderByStr(Value);
    for (int I = 0; I < FOrderByList->Count(); ++I) {
        FOrderByList->GetItem(I)->CaseIns = FRecordsViewKx->SortOrderCaseInsensitive();
    }
    FSortOrder = Value;
    Resort();
}

void TMemoryTreeListKx::Resort() {
    SortData([this](TBaseTreeNodeKx* A, TBaseTreeNodeKx* B, TObject* P) { return CompareTreeNodes(A, B, P); },
             FOrderByList.get(), true);
    BuildVisibleItems();
}

void TMemoryTreeListKx::SortData(const TCompareNodesKx& CompareProg, TObject* ParamSort, bool ARecurse) {
    TTreeListKx::SortData(CompareProg, ParamSort, ARecurse);
    // The lists are rebuilt before the view is told of the change, so whoever handles the event
    // reads the new order.
    BuildVisibleItems();
    FRecordsViewKx->ViewDataEvent(nullptr, -1, rlnListChangedKx);
}

// Without a sort order siblings go back to record-list order.
int TMemoryTreeListKx::CompareTreeNodes(TBaseTreeNodeKx* Node1, TBaseTreeNodeKx* Node2, TObject* ParamSort) {
    TMemoryRecordKx* Rec1 = TreeAsView(Node1)->Rec();
    TMemoryRecordKx* Rec2 = TreeAsView(Node2)->Rec();
    if (FSortOrder.empty()) {
        return Rec1->Index() - Rec2->Index();
    }
    // A comparison handler set on the view replaces the base comparison entirely, but is consulted
    // only while there is a sort order.
    if (FRecordsViewKx->OnCompareRecords) {
        return FRecordsViewKx->OnCompareRecords(Rec1, Rec2, ParamSort);
    }
    return TTreeListKx::CompareTreeNodes(Node1, Node2, ParamSort);
}

void TMemoryTreeListKx::MoveTo(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode,
                               bool ReIndex) {
    TTreeListKx::MoveTo(Node, Destination, Mode, ReIndex);
    // Raised after the move, so that a list rebuilt while the base class was still moving the node
    // does not pass for current.
    FVisibleItemsObsolete = true;
}

} // namespace kx
