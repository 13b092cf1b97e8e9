// MemTreeKx.cpp: the node tree. Attaches and moves check the owner tree, the depth limit and
// reference loops first and change the tree only when all of them pass. Where an operation needs a
// node's position it trusts the node's Index only when it is current and looks the node up
// otherwise, so a stale Index (after work without ReIndex) can never unlink the wrong child.
#include "gridbase/MemTreeKx.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <utility>

namespace kx {

namespace {

[[noreturn]] void TreeIndexError(int Index) {
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

// The node's actual position in its parent's child list; -1 when it is not there (a detached node).
int PositionOf(const TBaseTreeNodeKx* Node) {
    const TBaseTreeNodeKx* Parent = Node->Parent();
    if (!Parent) {
        return -1;
    }
    const TBaseTreeNodeKx::TNodeList& Siblings = Parent->ChildList();
    const int Index = Node->Index();
    // The range test comes before the element access because a stale Index may lie past the end of
    // a list that has shrunk. When the quick check fails, the linear search below finds the true
    // position at a cost that grows with the number of siblings.
    if (Index >= 0 && Index < Parent->Count() && Siblings[static_cast<size_t>(Index)] == Node) {
        return Index;
    }
    for (size_t I = 0; I < Siblings.size(); ++I) {
        if (Siblings[I] == Node) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

} // namespace

// TBaseTreeNodeKx

const TClassRef& TBaseTreeNodeKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBaseTreeNodeKx>(u"TBaseTreeNodeKx", &TPersistent::StaticClass());
    return Ref;
}

void TBaseTreeNodeKx::Create() {
    TPersistent::Create();
    FVisible = true;
}

void TBaseTreeNodeKx::Destroy() {
    if (FLists) {
        TNodeList Children;
        // The list is emptied before the children are freed, so code that runs during a child's
        // destruction sees a parent with Count 0 and not a list of half-freed nodes. Each child's
        // own Destroy repeats this for its children, which takes down the whole subtree.
        Children.swap(FLists->Items);
        for (TBaseTreeNodeKx* Child : Children) {
            Child->Free();
        }
        FLists->VisibleItems.clear();
    }
    TPersistent::Destroy();
}

// One shared empty list lets ItemsList and VisibleList return a reference for nodes without
// FLists, so reading never allocates.
const TBaseTreeNodeKx::TNodeList& TBaseTreeNodeKx::NoNodes() {
    static const TNodeList None;
    return None;
}

// Only paths that store something call this. Readers test FLists themselves, which keeps a leaf
// without text or data free of the extra block.
TBaseTreeNodeKx::TChildLists& TBaseTreeNodeKx::Lists() {
    if (!FLists) {
        FLists = std::make_unique<TChildLists>();
    }
    return *FLists;
}

void TBaseTreeNodeKx::SetExpanded(bool Value) {
    // The change is put to CanChangeExpanded only when the value really differs. A refusal leaves
    // the state as it was and ExpandedChanged is not called.
    if (Value == FExpanded || !CanChangeExpanded()) {
        return;
    }
    FExpanded = Value;
    ExpandedChanged();
}

void TBaseTreeNodeKx::ChangeVisible(bool Value) {
    if (Value == FVisible || !CanChangeVisible()) {
        return;
    }
    FVisible = Value;
    // Runs after FVisible is set. The parent only marks its cache obsolete here; the next query of
    // its visible children does the recount.
    VisibleChanged();
}

TObject* TBaseTreeNodeKx::Data() const {
    return FLists ? FLists->Data : nullptr;
}

void TBaseTreeNodeKx::SetData(TObject* Value) {
    // Clearing the data of a node that has no lists is already done, so nothing is allocated for
    // it. SetText treats an empty text the same way.
    if (Value || FLists) {
        Lists().Data = Value;
    }
}

void TBaseTreeNodeKx::SetLevel(int Value) {
    if (Value == FLevel) {
        return;
    }
    // The limit applies to the deepest descendant, not just to this node: with MaxLevel 1000 and a
    // subtree height of 2, level 998 passes and 999 is refused, as 999 + 2 = 1001. A node without
    // an owner tree has no limit.
    if (FOwner && Value + SubtreeHeight() > FOwner->MaxLevel()) {
        throw Exception(u"TBaseTreeNodeKx.SetLevel: Max level exceed - " + IntToStr(FOwner->MaxLevel()));
    }
    ApplyLevel(Value);
}

const String& TBaseTreeNodeKx::Text() const {
    static const String NoText;
    return FLists ? FLists->Text : NoText;
}

void TBaseTreeNodeKx::SetText(const String& Value) {
    if (!Value.empty() || FLists) {
        Lists().Text = Value;
    }
}

TBaseTreeNodeKx* TBaseTreeNodeKx::Items(int Index) const {
    if (Index < 0 || Index >= Count()) {
        TreeIndexError(Index);
    }
    return ItemsList()[static_cast<size_t>(Index)];
}

int TBaseTreeNodeKx::Add(TBaseTreeNodeKx* Node) {
    CheckSameOwner(Node);
    TChildLists& L = Lists();
    // Must be read before the push, which changes Count. If VisibleCount is out of date at this
    // point the obsolete flag is already set, so a wrong answer lasts only until the next rebuild.
    const bool WasAllVisible = Count() == L.VisibleCount;
    L.Items.push_back(Node);
    const int Index = Count() - 1;
    if (WasAllVisible && Node->FVisible) {
        Node->FVisibleIndex = Index;
        ++L.VisibleCount;
    }
    MarkVisibleItemsObsolete();
    return Index;
}

void TBaseTreeNodeKx::ReserveChildren(int Count) {
    if (Count > 0) {
        Lists().Items.reserve(static_cast<size_t>(Count));
    }
}

void TBaseTreeNodeKx::Insert(int Index, TBaseTreeNodeKx* Node) {
    CheckSameOwner(Node);
    // Index equal to Count is allowed and appends; the range is one wider than in DeleteChild.
    if (Index < 0 || Index > Count()) {
        TreeIndexError(Index);
    }
    TChildLists& L = Lists();
    // With 3 children, all visible, a visible node makes both Count and VisibleCount 4, so they
    // still agree and the child list goes on serving as the visible list. The node's FVisibleIndex
    // is not set on this path, which is why the sibling walks use the real position while all
    // children are visible.
    const bool WasAllVisible = Count() == L.VisibleCount;
    L.Items.insert(L.Items.begin() + Index, Node);
    if (WasAllVisible && Node->FVisible) {
        // Still every child visible: the list needs no rebuild, but the node now has a visible child.
        ++L.VisibleCount;
        FHasVisibleChildren = true;
        return;
    }
    MarkVisibleItemsObsolete();
}

void TBaseTreeNodeKx::DeleteChild(int Index) {
    if (Index < 0 || Index >= Count()) {
        TreeIndexError(Index);
    }
    // FLists exists here because the range check passes only when Count is above 0. VisibleCount
    // keeps its old value until the rebuild that the obsolete mark causes.
    FLists->Items.erase(FLists->Items.begin() + Index);
    MarkVisibleItemsObsolete();
}

// Both positions must be valid; they are not checked. The two nodes get exact indexes, while the
// separate visible list is left alone because a sort calls this many times and marks the list once
// at its end.
void TBaseTreeNodeKx::ExchangeChildren(int I, int J) {
    if (I == J) {
        return;
    }
    TNodeList& Items = FLists->Items;
    std::swap(Items[static_cast<size_t>(I)], Items[static_cast<size_t>(J)]);
    Items[static_cast<size_t>(I)]->FIndex = I;
    Items[static_cast<size_t>(J)]->FIndex = J;
}

void TBaseTreeNodeKx::QuickSortChildren(int L, int R, TObject* ParamSort, const TCompareNodesKx& CompareProg) {
    QuickSortRange(
        L, R,
        [&](int I, int J) {
            // The nodes are fetched by position on each comparison, since the exchanges made in
            // between change which node stands there.
            return CompareProg(ItemsList()[static_cast<size_t>(I)], ItemsList()[static_cast<size_t>(J)], ParamSort);
        },
        [this](int I, int J) { ExchangeChildren(I, J); });
    // While all children are visible the child list is the visible list and is already in the new
    // order. With a hidden child the separate list still holds the old order and must be rebuilt.
    if (!AllChildrenVisible()) {
        MarkVisibleItemsObsolete();
    }
}

bool TBaseTreeNodeKx::PathContains(const TBaseTreeNodeKx* Node) const {
    // The walk stops before the root, so asking for the root gives false even though it is an
    // ancestor. It starts at this node, so a node's path contains the node itself.
    const TBaseTreeNodeKx* Root = FOwner ? FOwner->Root() : nullptr;
    for (const TBaseTreeNodeKx* X = this; X && X != Root; X = X->FParent) {
        if (X == Node) {
            return true;
        }
    }
    return false;
}

int TBaseTreeNodeKx::CountVisibleChildren() {
    // This call has to come first: it rebuilds an obsolete cache, and VisibleList is current only
    // after that.
    if (AllChildrenVisible()) {
        return Count();
    }
    return static_cast<int>(VisibleList().size());
}

bool TBaseTreeNodeKx::AnyChildVisible() {
    RebuildVisibleItemsIfObsolete();
    return FHasVisibleChildren;
}

TBaseTreeNodeKx* TBaseTreeNodeKx::VisibleChild(int Index) {
    const TNodeList& List = VisibleChildList();
    if (Index < 0 || Index >= static_cast<int>(List.size())) {
        TreeIndexError(Index);
    }
    return List[static_cast<size_t>(Index)];
}

const TBaseTreeNodeKx::TNodeList& TBaseTreeNodeKx::VisibleChildList() {
    return AllChildrenVisible() ? ItemsList() : VisibleList();
}

bool TBaseTreeNodeKx::CanChangeExpanded() {
    return FOwner ? FOwner->ExpandedChanging(this) : true;
}

void TBaseTreeNodeKx::ClearLists() {
    // The block stays only if it still holds a text or data. The child pointers are dropped
    // without being freed, so the caller must have dealt with the children before, as FreeChildren
    // does.
    if (FLists && (!FLists->Text.empty() || FLists->Data)) {
        // Assigning a new list instead of calling clear also gives up the storage of the old one.
        FLists->Items = TNodeList();
        FLists->VisibleItems = TNodeList();
        FLists->VisibleCount = 0;
    } else {
        FLists.reset();
    }
    MarkVisibleItemsObsolete();
}

void TBaseTreeNodeKx::ExpandedChanged() {
    if (FOwner) {
        FOwner->ExpandedChanged(this);
    }
}

void TBaseTreeNodeKx::SortChildren(TObject* ParamSort, bool ARecurse, const TCompareNodesKx& CompareProg) {
    if (ItemsList().empty()) {
        return;
    }
    // The comparison decides the order of this node's children only; deeper levels are sorted by
    // the recursion below, each within its own parent.
    QuickSortChildren(0, Count() - 1, ParamSort, CompareProg);
    // Children the sort never exchanged may still carry indexes from work done without ReIndex.
    for (int I = 0; I < Count(); ++I) {
        ItemsList()[static_cast<size_t>(I)]->FIndex = I;
    }
    if (!ARecurse) {
        return;
    }
    for (TBaseTreeNodeKx* Child : ItemsList()) {
        Child->SortChildren(ParamSort, ARecurse, CompareProg);
    }
}

void TBaseTreeNodeKx::VisibleChanged() {
    if (FParent) {
        FParent->ChildVisibleChanged(this);
    }
}

void TBaseTreeNodeKx::RebuildVisibleItemsIfObsolete() {
    if (FVisibleItemsObsolete) {
        RebuildVisibleItems();
    }
}

// Collects the visible children in child order and numbers them. For A, hidden B and C the list
// becomes A, C: C gets FVisibleIndex 1 while its position is 2, and VisibleCount is 2 against a
// Count of 3. A hidden child keeps whatever FVisibleIndex it had.
void TBaseTreeNodeKx::RebuildVisibleItems() {
    if (FLists) {
        TNodeList& Visible = FLists->VisibleItems;
        Visible.clear();
        for (TBaseTreeNodeKx* Child : FLists->Items) {
            if (!Child->FVisible) {
                continue;
            }
            Child->FVisibleIndex = static_cast<int>(Visible.size());
            Visible.push_back(Child);
        }
        FLists->VisibleCount = static_cast<int>(Visible.size());
    }
    // Cleared even when there are no lists, where the visible count is 0 and FHasVisibleChildren
    // becomes false.
    FVisibleItemsObsolete = false;
    FHasVisibleChildren = VisibleCount() > 0;
}

bool TBaseTreeNodeKx::AllChildrenVisible() {
    RebuildVisibleItemsIfObsolete();
    // Also true for a node without children, as 0 equals 0; callers then get the empty child list.
    return Count() == VisibleCount();
}

void TBaseTreeNodeKx::CheckSameOwner(const TBaseTreeNodeKx* Node) const {
    // Two nodes that both have no owner tree count as matching.
    if (Node->FOwner != FOwner) {
        throw Exception(u"TBaseTreeNodeKx.Add: Tree nodes can not has different Owners");
    }
}

// Visits the whole subtree: a leaf gives 0, a node with a child and a grandchild gives 2. The
// level checks add this to the planned level.
int TBaseTreeNodeKx::SubtreeHeight() const {
    int Height = 0;
    for (const TBaseTreeNodeKx* Child : ItemsList()) {
        Height = std::max(Height, Child->SubtreeHeight() + 1);
    }
    return Height;
}

void TBaseTreeNodeKx::ApplyLevel(int Value) {
    // An unchanged level ends the descent, which relies on the children already being one level
    // below their parent. No limit is tested here because SetLevel has measured the whole subtree
    // before the first change.
    if (Value == FLevel) {
        return;
    }
    FLevel = Value;
    for (TBaseTreeNodeKx* Child : ItemsList()) {
        Child->ApplyLevel(Value + 1);
    }
}

// TTreeListKx

const TClassRef& TTreeListKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TTreeListKx>(u"TTreeListKx", &TComponent::StaticClass());
    return Ref;
}

void TTreeListKx::Create(const TClassRef& AItemClass) {
    Assert(AItemClass.InheritsFrom(TBaseTreeNodeKx::StaticClass()) && !AItemClass.IsAbstract(),
           "a tree needs a concrete node class");
    TComponent::Create(nullptr);
    // Has to be set before NewNode, which makes the root from this class. While the root is being
    // constructed FRoot is still null.
    FItemClass = &AItemClass;
    FMaxLevel = 1000;
    FRoot.reset(NewNode());
}

void TTreeListKx::Destroy() {
    // Freed here, not with the members: freeing the nodes calls back into the tree, whose derived
    // parts are gone by the time members are destroyed.
    FRoot.reset();
    TComponent::Destroy();
}

TBaseTreeNodeKx* TTreeListKx::CreateNode(const String& Text, TObject* Data) {
    TBaseTreeNodeKx* Node = NewNode();
    // A null Data and an empty Text leave the base node without its lists block, so plain nodes
    // stay small.
    Node->SetData(Data);
    Node->SetText(Text);
    return Node;
}

TBaseTreeNodeKx* TTreeListKx::AddChild(const String& Text, TBaseTreeNodeKx* Parent, TObject* Data) {
    TBaseTreeNodeKx* Node = CreateNode(Text, Data);
    try {
        // A node that would be too deep is refused before it is linked. No parent owns it at that
        // point, so the handler below frees it and passes the exception on.
        AttachNode(Node, Parent ? Parent : FRoot.get(), naAddChildKx, true);
    } catch (...) {
        Node->Free();
        throw;
    }
    return Node;
}

// Ignored requests return without an error: a null node, the root itself, or a place beside the
// root. The node must not be linked elsewhere, because nothing here removes it from a former
// parent; MoveTo does that.
void TTreeListKx::AttachNode(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode,
                             bool ReIndex) {
    if (IgnoresAttach(Node, Destination, Mode)) {
        return;
    }
    CheckAttach(Node, Destination, Mode);
    DoAttach(Node, Destination, Mode, ReIndex);
}

void TTreeListKx::DetachNode(TBaseTreeNodeKx* Node, bool ReIndex) {
    if (!Node || !Node->FParent) {
        return;
    }
    TBaseTreeNodeKx* OldParent = Node->FParent;
    // FParent survives a detach, so it does not prove that the node is linked; its position does.
    // Detaching a second time therefore finds -1 and does nothing. The position is taken before
    // Unlink because NodeMoved reports it.
    const int OldIndex = PositionOf(Node);
    if (OldIndex < 0) {
        return;
    }
    Unlink(Node, ReIndex);
    NodeMoved(Node, true, OldIndex, OldParent);
}

void TTreeListKx::DeleteNode(TBaseTreeNodeKx* Node, bool ReIndex) {
    if (!Node) {
        return;
    }
    Assert(Node != FRoot.get(), "the root lives as long as its tree");
    // The children go first, without NodeMoved calls of their own. The node is then detached while
    // it still exists, so that NodeMoved can receive it and its parent's list no longer points to
    // it when it is freed.
    FreeChildren(Node);
    DetachNode(Node, ReIndex);
    Node->Free();
}

void TTreeListKx::FreeChildren(TBaseTreeNodeKx* Node) {
    TBaseTreeNodeKx* Target = Node ? Node : FRoot.get();
    for (TBaseTreeNodeKx* Child : Target->ItemsList()) {
        Child->Free();
    }
    // Until this call the list holds pointers to freed nodes, so nothing may read the children
    // between the loop and here.
    Target->ClearLists();
}

void TTreeListKx::Clear() {
    FreeChildren(FRoot.get());
}

void TTreeListKx::Expand(TBaseTreeNodeKx* Node, bool Recurse) {
    TBaseTreeNodeKx* Target = Node ? Node : FRoot.get();
    // A node without children is never expanded, and the root only passes the call on to its
    // children. If the owner refuses to expand a node, the recursion still goes on below it.
    if (Target->ItemsList().empty()) {
        return;
    }
    if (Target != FRoot.get()) {
        Target->SetExpanded(true);
    }
    if (!Recurse) {
        return;
    }
    for (TBaseTreeNodeKx* Child : Target->ItemsList()) {
        Expand(Child, true);
    }
}

void TTreeListKx::Collapse(TBaseTreeNodeKx* Node, bool Recurse) {
    TBaseTreeNodeKx* Target = Node ? Node : FRoot.get();
    // Unlike Expand, this also reaches nodes without children and the root. SetExpanded ignores
    // those that are already collapsed.
    Target->SetExpanded(false);
    if (!Recurse) {
        return;
    }
    for (TBaseTreeNodeKx* Child : Target->ItemsList()) {
        Collapse(Child, true);
    }
}

void TTreeListKx::ReindexChildren(TBaseTreeNodeKx* Node, bool Recurse, int FromIndex, int ToIndex) {
    TBaseTreeNodeKx* Target = Node ? Node : FRoot.get();
    if (Target->FLists) {
        // The list is emptied here, so the obsolete mark at the end is needed to have it filled
        // again.
        Target->FLists->VisibleItems.clear();
    }
    const int From = FromIndex == -1 ? 0 : FromIndex;
    // A node without children gives the range 0 to -1 and the loop does not run. With 5 children,
    // FromIndex 2 and ToIndex -1, positions 2 to 4 are renumbered. A ToIndex past the last child
    // raises the list index error from Items.
    const int To = ToIndex == -1 ? Target->Count() - 1 : ToIndex;
    for (int I = From; I <= To; ++I) {
        TBaseTreeNodeKx* Child = Target->Items(I);
        Child->FIndex = I;
        if (Recurse) {
            // Deeper levels are always renumbered in full; the given range applies to the first
            // level only.
            ReindexChildren(Child, true, -1, -1);
        }
    }
    Target->MarkVisibleItemsObsolete();
}

TBaseTreeNodeKx* TTreeListKx::GetFirst() const {
    return GetFirstChild(FRoot.get());
}

TBaseTreeNodeKx* TTreeListKx::GetNext(TBaseTreeNodeKx* Node) const {
    // Null and the root are returned unchanged, not as nullptr, so a loop that starts from the
    // root does not advance; begin with GetFirst.
    if (!Node || Node == FRoot.get()) {
        return Node;
    }
    if (!Node->ItemsList().empty()) {
        return Node->ItemsList().front();
    }
    // Without children the walk climbs until some ancestor has a next sibling. With A holding A1
    // and A2, followed by B, the node after A2 is B: A2 has no next sibling, A has one.
    for (TBaseTreeNodeKx* X = Node; X && X != FRoot.get(); X = X->FParent) {
        if (TBaseTreeNodeKx* Sibling = GetNextSibling(X)) {
            return Sibling;
        }
    }
    return nullptr;
}

TBaseTreeNodeKx* TTreeListKx::GetPrevious(TBaseTreeNodeKx* Node) const {
    if (!Node || Node == FRoot.get()) {
        return Node;
    }
    if (TBaseTreeNodeKx* Sibling = GetPrevSibling(Node)) {
        // In pre-order the node before this one is the deepest last descendant of the previous
        // sibling. GetLast gives nullptr when that sibling is a leaf, and then the sibling itself
        // is the answer.
        TBaseTreeNodeKx* Last = GetLast(Sibling);
        return Last ? Last : Sibling;
    }
    // A first child follows its parent directly. The root is not part of the walk, so the first
    // top-level node has no predecessor.
    return Node->FParent == FRoot.get() ? nullptr : Node->FParent;
}

TBaseTreeNodeKx* TTreeListKx::GetLast(TBaseTreeNodeKx* Node) const {
    TBaseTreeNodeKx* Target = Node ? Node : FRoot.get();
    if (Target->ItemsList().empty()) {
        return nullptr;
    }
    while (!Target->ItemsList().empty()) {
        Target = Target->ItemsList().back();
    }
    return Target;
}

TBaseTreeNodeKx* TTreeListKx::GetFirstVisible() const {
    // Only the top level is searched, because a hidden top-level node hides all that is below it.
    for (TBaseTreeNodeKx* Node : FRoot->ItemsList()) {
        if (Node->FVisible) {
            return Node;
        }
    }
    return nullptr;
}

bool TTreeListKx::GetPathVisible(const TBaseTreeNodeKx* Node, bool ConsiderCollapsed) const {
    if (!Node || Node == FRoot.get()) {
        return false;
    }
    // Starts at the parent: the node's own visibility does not count.
    const TBaseTreeNodeKx* X = Node->FParent;
    while (X && X != FRoot.get()) {
        if (!X->FVisible || (ConsiderCollapsed && !X->FExpanded)) {
            return false;
        }
        X = X->FParent;
    }
    // A chain that ends before the root, as with a node never attached, is not a visible path.
    return X == FRoot.get();
}

TBaseTreeNodeKx* TTreeListKx::GetNextVisible(TBaseTreeNodeKx* Node, bool ConsiderCollapsed) const {
    if (!Node || Node == FRoot.get()) {
        return nullptr;
    }
    // From a node that is not shown, the answer is the first shown node after the subtree of the
    // topmost ancestor that hides it: the node that follows it in the shown order.
    TBaseTreeNodeKx* Hider = nullptr;
    for (TBaseTreeNodeKx* X = Node->FParent; X && X != FRoot.get(); X = X->FParent) {
        if (!X->FVisible || (ConsiderCollapsed && !X->FExpanded)) {
            // Overwritten on the way up, so the last hit is the topmost. If C lies in collapsed B
            // and B in hidden A, the search goes on after A, not after B.
            Hider = X;
        }
    }
    if (Hider) {
        return NextVisibleAfterSubtree(Hider);
    }
    // A hidden or collapsed node keeps its children from being shown, so its subtree is passed
    // over. Without ConsiderCollapsed only visibility matters.
    const bool OpensChildren = Node->FVisible && (Node->FExpanded || !ConsiderCollapsed);
    if (OpensChildren && !Node->ItemsList().empty()) {
        TBaseTreeNodeKx* First = Node->ItemsList().front();
        // When the first child is hidden, the search goes on with its later siblings and, if none
        // is visible, with what follows the parent.
        return First->FVisible ? First : NextVisibleAfterSubtree(First);
    }
    return NextVisibleAfterSubtree(Node);
}

// Searches depth-first and does not test the start node itself. A null Data matches the first node
// that carries no data.
TBaseTreeNodeKx* TTreeListKx::GetNode(TBaseTreeNodeKx* StartNode, const TObject* Data) const {
    TBaseTreeNodeKx* Start = StartNode ? StartNode : FRoot.get();
    for (TBaseTreeNodeKx* Child : Start->ItemsList()) {
        if (Child->Data() == Data) {
            return Child;
        }
        if (TBaseTreeNodeKx* Found = GetNode(Child, Data)) {
            return Found;
        }
    }
    return nullptr;
}

TBaseTreeNodeKx* TTreeListKx::NextVisibleSibling(TBaseTreeNodeKx* Node) const {
    TBaseTreeNodeKx* Parent = Node ? Node->FParent : nullptr;
    if (!Parent) {
        return nullptr;
    }
    // Besides choosing the list, this call refreshes an obsolete cache, so FVisibleIndex may be
    // read only after it. The node itself must be visible, as hidden children keep an old number.
    // For A, hidden B and C, A has number 0 and slot 1 holds C.
    if (Parent->AllChildrenVisible()) {
        return GetNextSibling(Node);
    }
    const TBaseTreeNodeKx::TNodeList& List = Parent->VisibleList();
    const size_t Next = static_cast<size_t>(Node->FVisibleIndex) + 1;
    return Next < List.size() ? List[Next] : nullptr;
}

TBaseTreeNodeKx* TTreeListKx::PreviousVisibleSibling(TBaseTreeNodeKx* Node) const {
    TBaseTreeNodeKx* Parent = Node ? Node->FParent : nullptr;
    if (!Parent) {
        return nullptr;
    }
    if (Parent->AllChildrenVisible()) {
        return GetPrevSibling(Node);
    }
    const int Previous = Node->FVisibleIndex - 1;
    if (Previous < 0 || Previous >= static_cast<int>(Parent->VisibleList().size())) {
        return nullptr;
    }
    return Parent->VisibleList()[static_cast<size_t>(Previous)];
}

TBaseTreeNodeKx* TTreeListKx::GetFirstChild(const TBaseTreeNodeKx* Node) const {
    return Node && !Node->ItemsList().empty() ? Node->ItemsList().front() : nullptr;
}

TBaseTreeNodeKx* TTreeListKx::GetLastChild(const TBaseTreeNodeKx* Node) const {
    return Node && !Node->ItemsList().empty() ? Node->ItemsList().back() : nullptr;
}

TBaseTreeNodeKx* TTreeListKx::GetNextSibling(const TBaseTreeNodeKx* Node) const {
    // A null or detached node gives -1 and so no sibling. Past the check FParent is known to be
    // set, as PositionOf found the node in its list.
    const int Position = Node ? PositionOf(Node) : -1;
    if (Position < 0 || Position + 1 >= Node->FParent->Count()) {
        return nullptr;
    }
    return Node->FParent->ItemsList()[static_cast<size_t>(Position + 1)];
}

TBaseTreeNodeKx* TTreeListKx::GetPrevSibling(const TBaseTreeNodeKx* Node) const {
    const int Position = Node ? PositionOf(Node) : -1;
    // Covers both the first child, at 0, and a node that is not linked, at -1.
    if (Position <= 0) {
        return nullptr;
    }
    return Node->FParent->ItemsList()[static_cast<size_t>(Position - 1)];
}

bool TTreeListKx::HasChildren(const TBaseTreeNodeKx* Node) const {
    return Node && !Node->ItemsList().empty();
}

bool TTreeListKx::ExpandedChanging(TBaseTreeNodeKx* Node) {
    return OnExpandedChanging ? OnExpandedChanging(Node) : true;
}

void TTreeListKx::ExpandedChanged(TBaseTreeNodeKx* Node) {
    if (OnExpandedChanged) {
        OnExpandedChanged(Node);
    }
}

void TTreeListKx::MoveTo(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode, bool ReIndex) {
    Assert(Destination, "MoveTo needs a destination; the root is given as itself");
    if (IgnoresAttach(Node, Destination, Mode)) {
        return;
    }
    // Placing a node in its own subtree would cut that subtree off from the root and close a ring
    // of parents. A destination equal to the node is refused here as well.
    if (Destination->PathContains(Node)) {
        throw Exception(u"Reference-loop found");
    }
    // The last check that can refuse the move; it has to come before Unlink so that a refused node
    // keeps its place.
    CheckAttach(Node, Destination, Mode);
    if (TBaseTreeNodeKx* OldParent = PositionOf(Node) >= 0 ? Node->FParent : nullptr) {
        // Unlinking first lets DoAttach work with the positions that remain. In A, B, C, moving A
        // before C leaves B, C; C's old index 2 is now out of range, PositionOf finds it at 1, and
        // the result is B, A, C.
        Unlink(Node, false);
        if (ReIndex) {
            ReindexChildren(OldParent, false, -1, -1);
        }
    }
    DoAttach(Node, Destination, Mode, ReIndex);
}

void TTreeListKx::SortData(const TCompareNodesKx& CompareProg, TObject* ParamSort, bool ARecurse) {
    FRoot->SortChildren(ParamSort, ARecurse, CompareProg);
}

TBaseTreeNodeKx* TTreeListKx::NewNode() {
    auto* Node = static_cast<TBaseTreeNodeKx*>(FItemClass->NewInstance());
    // Set before construction, so the node's Create can already reach its tree.
    Node->FOwner = this;
    return detail::Construct(Node);
}

bool TTreeListKx::IgnoresAttach(const TBaseTreeNodeKx* Node, const TBaseTreeNodeKx* Destination,
                                TNodeAttachModeKx Mode) const {
    if (!Node || Node == FRoot.get()) {
        return true;
    }
    const bool ToRoot = !Destination || Destination == FRoot.get();
    // The root has no parent, so nothing can stand next to it; a null destination counts as the
    // root.
    return ToRoot && Mode != naAddChildKx && Mode != naAddChildFirstKx;
}

TBaseTreeNodeKx* TTreeListKx::NewParentFor(TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode) const {
    TBaseTreeNodeKx* Target = Destination ? Destination : FRoot.get();
    if (Mode == naAddChildKx || Mode == naAddChildFirstKx) {
        return Target;
    }
    if (Mode == naAddKx || Mode == naAddFirstKx) {
        // A target without a parent falls back to the root. DoAttach ends up in the same place,
        // because it passes the null parent on and reads it as the root, so the checks test the
        // parent that is really used.
        return Target->FParent ? Target->FParent : FRoot.get();
    }
    Assert(Target->FParent, "inserting next to a node needs that node to have a parent");
    return Target->FParent;
}

void TTreeListKx::CheckAttach(const TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode) const {
    const TBaseTreeNodeKx* NewParent = NewParentFor(Destination, Mode);
    NewParent->CheckSameOwner(Node);
    const int NewLevel = NewParent->FLevel + 1;
    const int MaxLevel = Node->FOwner ? Node->FOwner->FMaxLevel : FMaxLevel;
    // SetLevel makes the same test, but only after the node is linked, so it must not be the first
    // to refuse. A node whose level stays the same skips the test and can still be moved if the
    // limit was lowered later. For a leaf under a parent at level 1000, 1001 exceeds the default
    // limit.
    if (NewLevel != Node->FLevel && NewLevel + Node->SubtreeHeight() > MaxLevel) {
        throw Exception(u"TBaseTreeNodeKx.SetLevel: Max level exceed - " + IntToStr(MaxLevel));
    }
}

void TTreeListKx::DoAttach(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode, bool ReIndex) {
    TBaseTreeNodeKx* Target = Destination ? Destination : FRoot.get();
    switch (Mode) {
    case naAddKx:
        // Appending shifts no sibling, so there is nothing to renumber and ReIndex is not passed
        // on.
        DoAttach(Node, Target->FParent, naAddChildKx, false);
        break;
    case naAddFirstKx:
        DoAttach(Node, Target->FParent, naAddChildFirstKx, ReIndex);
        break;
    case naAddChildKx:
        Node->FParent = Target;
        Target->FHasChildren = true;
        Node->FIndex = Target->Add(Node);
        Node->SetLevel(Target->FLevel + 1);
        break;
    case naAddChildFirstKx:
        Node->FParent = Target;
        Target->FHasChildren = true;
        // Every former child moves up by one. Their indexes are wrong until the renumbering below,
        // which a bulk caller can put off.
        Target->Insert(0, Node);
        Node->FIndex = 0;
        Node->SetLevel(Target->FLevel + 1);
        if (ReIndex) {
            ReindexChildren(Target, false, -1, -1);
        }
        break;
    case naInsertKx: {
        TBaseTreeNodeKx* Parent = Target->FParent;
        // Taken before the insertion, when the target still holds the place the node is to get.
        // Inserting before position 2 puts the node at 2 and the target at 3; the children in
        // front keep their indexes, so renumbering starts at 2.
        const int Position = PositionOf(Target);
        Node->FParent = Parent;
        Parent->FHasChildren = true;
        Parent->Insert(Position, Node);
        Node->FIndex = Position;
        Node->SetLevel(Parent->FLevel + 1);
        if (ReIndex) {
            ReindexChildren(Parent, false, Position, -1);
        }
        break;
    }
    case naAddAfterKx: {
        TBaseTreeNodeKx* Parent = Target->FParent;
        const int Position = PositionOf(Target);
        // There is no next sibling to insert before when the target is last, so the node is
        // appended. Otherwise, placing it after the target is the same as placing it before the
        // target's next sibling.
        if (Position == Parent->Count() - 1) {
            DoAttach(Node, Target, naAddKx, ReIndex);
        } else {
            DoAttach(Node, Parent->ItemsList()[static_cast<size_t>(Position + 1)], naInsertKx, ReIndex);
        }
        break;
    }
    }
    NodeMoved(Node, false, -1, nullptr);
}

// The node must really be in its parent's list; both callers check that with PositionOf. FParent
// is left set, and NodeMoved is the caller's business.
void TTreeListKx::Unlink(TBaseTreeNodeKx* Node, bool ReIndex) {
    TBaseTreeNodeKx* Parent = Node->FParent;
    const int Position = PositionOf(Node);
    const bool WasNotLast = Position < Parent->Count() - 1;
    Parent->DeleteChild(Position);
    Parent->FHasChildren = Parent->Count() > 0;
    // Removing the last child shifts nobody, so the renumbering is skipped.
    if (ReIndex && WasNotLast) {
        ReindexChildren(Parent, false, -1, -1);
    }
}

// Never goes down: it tries the next siblings, skips hidden ones with their subtrees, and climbs
// when a level is used up. From A2, with hidden A3 after it and B after their parent A, it passes
// A3, climbs to A and returns B. The ancestors must be shown themselves, which GetNextVisible sees
// to by starting from the topmost hiding one.
TBaseTreeNodeKx* TTreeListKx::NextVisibleAfterSubtree(TBaseTreeNodeKx* Node) const {
    TBaseTreeNodeKx* X = Node;
    while (X && X != FRoot.get()) {
        TBaseTreeNodeKx* Sibling = GetNextSibling(X);
        if (!Sibling) {
            X = X->FParent;
            continue;
        }
        if (Sibling->FVisible) {
            return Sibling;
        }
        X = Sibling;
    }
    return nullptr;
}

} // namespace kx
