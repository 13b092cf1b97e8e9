// MemTreeKx.h: a generic ordered tree of nodes held in memory.
//
// TTreeListKx owns a hidden root node and, through it, every node below; each node owns its
// children and frees them with itself. Nodes know nothing of data: a node carries a text and an
// untyped object reference that it does not own. The table's record tree, the grid's group tree and
// its multi-level title tree subclass the pair; a tree always makes nodes of its own node class.
//
// Invariants:
//  - a node's children have the node's owner tree, and a child's level is its parent's plus one,
//    never above the tree's MaxLevel (1000 by default);
//  - a failed attach or move (another owner tree, too deep, a reference loop) changes nothing;
//  - Index is exact after any operation called with ReIndex true; without it, the siblings after
//    an insertion or removal keep stale indexes until ReindexChildren, so bulk builds re-index once;
//  - visible children are cached per node and rebuilt lazily, once per burst of changes; while the
//    cached visible count equals Count, every child is visible and the child list serves as the
//    visible list (the separate list is then not kept up to date).
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Event.h"

#include <memory>
#include <vector>

namespace kx {

enum TNodeAttachModeKx {
    naAddKx,           // last child of the destination's parent
    naAddFirstKx,      // first child of the destination's parent
    naAddChildKx,      // last child of the destination
    naAddChildFirstKx, // first child of the destination
    naInsertKx,        // before the destination
    naAddAfterKx       // after the destination
};

// Negative when Node1 sorts before Node2, zero when equal, positive after.
using TCompareNodesKx = TEvent<int(TBaseTreeNodeKx* Node1, TBaseTreeNodeKx* Node2, TObject* ParamSort)>;
using TTreeNodeNotifyEvent = TEvent<void(TBaseTreeNodeKx* Sender)>;
using TTreeNodeNotifyResultEvent = TEvent<bool(TBaseTreeNodeKx* Sender)>;
// The node class of a tree; must descend from TBaseTreeNodeKx and be concrete.
using TTreeNodeClassKx = const TClassRef*;

class TBaseTreeNodeKx : public TPersistent {
public:
    using TNodeList = std::vector<TBaseTreeNodeKx*>;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    void Destroy() override;

    // Kept with the children's lists unless a node class keeps it itself: few nodes of most trees
    // carry one, while a table's record tree carries one on every node.
    virtual TObject* Data() const;
    virtual void SetData(TObject* Value);
    const String& Text() const;
    void SetText(const String& Value);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    bool Visible() const { return FVisible; }
    void ChangeVisible(bool Value);
    int Index() const { return FIndex; }
    int Level() const { return FLevel; }
    // Raises "TBaseTreeNodeKx.SetLevel: Max level exceed - <max>" before changing anything when the
    // node's subtree would reach below the owner tree's MaxLevel.
    void SetLevel(int Value);
    TTreeListKx* Owner() const { return FOwner; }
    TBaseTreeNodeKx* Parent() const { return FParent; }
    bool HasChildren() const { return FHasChildren; }
    // Position among the parent's visible children; valid while visible and the list is current.
    int VisibleIndex() const { return FVisibleIndex; }

    int Count() const { return static_cast<int>(ItemsList().size()); }
    TBaseTreeNodeKx* Items(int Index) const;
    const TNodeList& ChildList() const { return ItemsList(); }

    // Both refuse a node of another owner tree; neither sets the child's parent, index or level.
    int Add(TBaseTreeNodeKx* Node);
    void Insert(int Index, TBaseTreeNodeKx* Node);
    // Room for Count children, for a caller about to add that many.
    void ReserveChildren(int Count);
    // Unlinks the child at Index without freeing it.
    void DeleteChild(int Index);
    void ExchangeChildren(int I, int J);
    void QuickSortChildren(int L, int R, TObject* ParamSort, const TCompareNodesKx& CompareProg);
    // True for this node and each of its ancestors below the root.
    bool PathContains(const TBaseTreeNodeKx* Node) const;

    int CountVisibleChildren();
    bool AnyChildVisible();
    TBaseTreeNodeKx* VisibleChild(int Index);
    const TNodeList& VisibleChildList();

protected:
    friend class TTreeListKx;

    virtual bool CanChangeExpanded();
    virtual bool CanChangeVisible() { return true; }
    virtual void MarkVisibleItemsObsolete() { FVisibleItemsObsolete = true; }
    virtual void ChildVisibleChanged(TBaseTreeNodeKx* Child) { MarkVisibleItemsObsolete(); }
    virtual void ClearLists();
    virtual void ExpandedChanged();
    virtual void SortChildren(TObject* ParamSort, bool ARecurse, const TCompareNodesKx& CompareProg);
    virtual void VisibleChanged();

private:
    // Made with the first child, text or data: a table's view has a node per record and a grid's
    // grouping one per row, and few of them have any of these.
    struct TChildLists {
        TNodeList Items;        // owned: freed in Destroy()
        TNodeList VisibleItems; // not owning; current only when !FVisibleItemsObsolete
        int VisibleCount = 0;
        String Text;
        TObject* Data = nullptr; // not owned
    };

    static const TNodeList& NoNodes();
    const TNodeList& ItemsList() const { return FLists ? FLists->Items : NoNodes(); }
    const TNodeList& VisibleList() const { return FLists ? FLists->VisibleItems : NoNodes(); }
    int VisibleCount() const { return FLists ? FLists->VisibleCount : 0; }
    TChildLists& Lists();
    void RebuildVisibleItemsIfObsolete();
    void RebuildVisibleItems();
    bool AllChildrenVisible();
    void CheckSameOwner(const TBaseTreeNodeKx* Node) const;
    // Levels below this node's deepest descendant; 0 for a leaf.
    int SubtreeHeight() const;
    void ApplyLevel(int Value);

    // Wide members first and the flags last, as bits: node classes put their own narrow members
    // into the tail this leaves.
    TTreeListKx* FOwner = nullptr;
    TBaseTreeNodeKx* FParent = nullptr;  // kept stale after a detach until the next attach
    std::unique_ptr<TChildLists> FLists; // none until the node has had a child, a text or data
    int FIndex = -1;
    int FLevel = 0;
    int FVisibleIndex = 0;
    bool FExpanded : 1 = false;
    bool FHasChildren : 1 = false; // not cleared by FreeChildren
    bool FHasVisibleChildren : 1 = false;
    bool FVisible : 1 = true;
    bool FVisibleItemsObsolete : 1 = false;
};

class TTreeListKx : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Made without an owner component: New<TTreeListKx>(NodeClass).
    virtual void Create(const TClassRef& AItemClass);
    void Destroy() override;

    TTreeNodeClassKx ItemClass() const { return FItemClass; }
    int MaxLevel() const { return FMaxLevel; }
    void SetMaxLevel(int Value) { FMaxLevel = Value; }
    TBaseTreeNodeKx* Root() const { return FRoot.get(); }

    // A free node of the tree's node class: no parent, level 0, index -1.
    TBaseTreeNodeKx* CreateNode(const String& Text, TObject* Data);
    // Parent nullptr: under the root.
    TBaseTreeNodeKx* AddChild(const String& Text, TBaseTreeNodeKx* Parent, TObject* Data);
    // Links a free node; Destination nullptr means the root, which takes children only.
    void AttachNode(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode, bool ReIndex);
    // Unlinks a node without freeing it; the node keeps its parent reference.
    void DetachNode(TBaseTreeNodeKx* Node, bool ReIndex);
    void DeleteNode(TBaseTreeNodeKx* Node, bool ReIndex);
    void FreeChildren(TBaseTreeNodeKx* Node);
    void Clear();
    void Expand(TBaseTreeNodeKx* Node, bool Recurse);
    void Collapse(TBaseTreeNodeKx* Node, bool Recurse);
    // FromIndex/ToIndex -1: the first/last child.
    void ReindexChildren(TBaseTreeNodeKx* Node, bool Recurse, int FromIndex, int ToIndex);

    // Depth-first (pre-order) walks below the root; nullptr when there is no such node.
    TBaseTreeNodeKx* GetFirst() const;
    TBaseTreeNodeKx* GetNext(TBaseTreeNodeKx* Node) const;
    TBaseTreeNodeKx* GetPrevious(TBaseTreeNodeKx* Node) const;
    TBaseTreeNodeKx* GetLast(TBaseTreeNodeKx* Node) const;
    TBaseTreeNodeKx* GetFirstVisible() const;
    // Whether every ancestor below the root is visible (and, with ConsiderCollapsed, expanded).
    bool GetPathVisible(const TBaseTreeNodeKx* Node, bool ConsiderCollapsed) const;
    TBaseTreeNodeKx* GetNextVisible(TBaseTreeNodeKx* Node, bool ConsiderCollapsed) const;
    TBaseTreeNodeKx* GetNode(TBaseTreeNodeKx* StartNode, const TObject* Data) const;
    TBaseTreeNodeKx* NextVisibleSibling(TBaseTreeNodeKx* Node) const;
    TBaseTreeNodeKx* PreviousVisibleSibling(TBaseTreeNodeKx* Node) const;
    TBaseTreeNodeKx* GetFirstChild(const TBaseTreeNodeKx* Node) const;
    TBaseTreeNodeKx* GetLastChild(const TBaseTreeNodeKx* Node) const;
    TBaseTreeNodeKx* GetNextSibling(const TBaseTreeNodeKx* Node) const;
    TBaseTreeNodeKx* GetPrevSibling(const TBaseTreeNodeKx* Node) const;
    bool HasChildren(const TBaseTreeNodeKx* Node) const;

    virtual int CompareTreeNodes(TBaseTreeNodeKx* Rec1, TBaseTreeNodeKx* Rec2, TObject* ParamSort) { return 0; }
    virtual bool ExpandedChanging(TBaseTreeNodeKx* Node);
    virtual void ExpandedChanged(TBaseTreeNodeKx* Node);
    // Raises "Reference-loop found" when Destination is Node or lies in its subtree. Destination
    // must not be nullptr: the root is given as itself.
    virtual void MoveTo(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode, bool ReIndex);
    virtual void SortData(const TCompareNodesKx& CompareProg, TObject* ParamSort, bool ARecurse);

    TTreeNodeNotifyEvent OnExpandedChanged;
    TTreeNodeNotifyResultEvent OnExpandedChanging;

protected:
    // After every attach (false, -1, nullptr) and every detach (true, former index and parent).
    virtual void NodeMoved(TBaseTreeNodeKx* Node, bool Detached, int OldIndex, TBaseTreeNodeKx* OldParent) {}

private:
    TBaseTreeNodeKx* NewNode();
    bool IgnoresAttach(const TBaseTreeNodeKx* Node, const TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode) const;
    TBaseTreeNodeKx* NewParentFor(TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode) const;
    void CheckAttach(const TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode) const;
    void DoAttach(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode, bool ReIndex);
    void Unlink(TBaseTreeNodeKx* Node, bool ReIndex);
    TBaseTreeNodeKx* NextVisibleAfterSubtree(TBaseTreeNodeKx* Node) const;

    TTreeNodeClassKx FItemClass = nullptr; // set by Create; never null after it
    int FMaxLevel = 1000;
    TOwnedPtr<TBaseTreeNodeKx> FRoot; // never attached, never walked
};

} // namespace kx
