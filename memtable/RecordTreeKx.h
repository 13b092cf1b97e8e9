// RecordTreeKx.h: TMemoryTreeListKx, the record tree of a records view in tree mode, and
// TMemoryTreeListOrderByList, the resolver of its sort terms.
//
// A record whose parent-reference values equal another record's key values hangs under that
// record's node; a record whose parent is not found (an orphan, or a Null reference) hangs under
// the root. Children of a node keep record-list order, or the view's sort order when it has one.
// Ownership: the view owns the tree; the tree owns its nodes (TMemRecViewKx), each node refers to
// its record without owning it.
// The three derived lists (visible expanded nodes, visible nodes regardless of expansion, all nodes
// depth first) are rebuilt lazily on the first read after any change (VisibleItemsObsolete).
// Loading records parent before child finds each parent on the inserted-node stack without a
// search; otherwise the depth-first search below the root is used.
#pragma once

#include "gridbase/MemTreeKx.h"
#include "gridbase/OrderByListKx.h"
#include "memtable/Forward.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace kx {

class TMemoryTreeListKx;

class TMemoryTreeListOrderByList : public TOrderByList {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TOrderByList::Create;
    virtual void Create(TMemoryTreeListKx* ATreeList);

protected:
    void SetItemFieldIndex(TOrderByItemKx* Item, int FieldIndex) override;
    int FindFieldIndex(const String& Name) const override;

private:
    TMemoryTreeListKx* FTreeList = nullptr;
};

class TMemoryTreeListKx : public TTreeListKx {
public:
    using TNodeList = std::vector<TMemRecViewKx*>;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TTreeListKx::Create;
    virtual void Create(TRecordsViewKx* ARecordsViewKx);
    void Destroy() override;

    TRecordsViewKx* RecordsView() const { return FRecordsViewKx; }
    TMemRecViewKx* Root() const;
    bool DefaultNodeExpanded() const { return FDefaultNodeExpanded; }
    void SetDefaultNodeExpanded(bool Value) { FDefaultNodeExpanded = Value; }
    bool DefaultNodeHasChildren() const { return FDefaultNodeHasChildren; }
    void SetDefaultNodeHasChildren(bool Value) { FDefaultNodeHasChildren = Value; }
    TMemRecViewKx* DefaultParentNode() const { return FDefaultParentNode; }
    void SetDefaultParentNode(TMemRecViewKx* Value) { FDefaultParentNode = Value; }
    bool FilterNodeIfParentVisible() const { return FFilterNodeIfParentVisible; }
    void SetFilterNodeIfParentVisible(bool Value) { FFilterNodeIfParentVisible = Value; }
    bool FullBuildCheck() const { return FFullBuildCheck; }
    void SetFullBuildCheck(bool Value) { FFullBuildCheck = Value; }
    const String& SortOrder() const { return FSortOrder; }
    void SetSortOrder(const String& Value);
    bool VisibleItemsObsolete() const { return FVisibleItemsObsolete; }
    const String& KeyFieldNames() const;
    const String& ParentFieldNames() const;
    TMemoryTreeListOrderByList* OrderByList() const { return FOrderByList.get(); }

    // Each count and item first rebuilds the derived lists when they are obsolete; an index
    // outside a list gives nullptr.
    const TNodeList& FlatListItems();
    const TNodeList& VisibleExpandedItems();
    const TNodeList& AccountableItems();
    int VisibleExpandedCount();
    virtual TMemRecViewKx* GetVisibleExpandedItem(int Index);
    int AccountableCount();
    TMemRecViewKx* GetAccountableItem(int Index);
    int FlatListCount();
    TMemRecViewKx* GetFlatListItem(int Index);
    void BuildVisibleItems();
    void VisibleItemsBecomeObsolete() { FVisibleItemsObsolete = true; }

    TMemRecViewKx* AddChildAtKey(const String& Name, const String& KeyFieldNames, TMemoryRecordKx* MemRecord,
                                 const String& ParentFieldNames);
    // Parent nullptr: the root. Places the node among its siblings by the view's order.
    TMemRecViewKx* AddChild(const String& Name, TMemRecViewKx* Parent, TMemoryRecordKx* MemRecord);
    TMemRecViewKx* UpdateParent(TMemRecViewKx* Node, const String& KeyFieldNames, bool ReIndex,
                                TMemoryRecordKx* MemRecord, const String& ParentFieldNames);
    TMemRecViewKx* GetNode(TMemRecViewKx* StartNode, TMemoryRecordKx* MemRecord) const;
    TMemRecViewKx* GetParentNodeAtKey(TMemRecViewKx* StartNode, const String& KeyFieldNames, TMemoryRecordKx* MemRecord,
                                      const String& ParentFieldNames);
    TMemRecViewKx* GetParentNodeAtKeyValue(TMemRecViewKx* StartNode, const String& KeyFieldNames,
                                           const Variant& RefKeyValue, const String& ParentFieldNames);
    TMemRecViewKx* GetParentNodeForRefValue(const Variant& RefValue);
    void GetChildNodesForKey(TMemRecViewKx* StartNode, const String& KeyFieldNames, TNodeList& ChildList,
                             TMemoryRecordKx* MemRecord, const String& ParentFieldNames);
    int GetIndexForNode(TMemoryRecordKx* Rec, TMemRecViewKx* ParentNode);
    // NewRefValue Unassigned: the record's own parent reference.
    bool CheckReferenceLoop(TMemoryRecordKx* MemRecord, const Variant& NewRefValue);

    void UpdateNodeState(TMemRecViewKx* Node, bool IsUpdateParent);
    void UpdateNodesState(TMemRecViewKx* Parent);
    virtual void ShowSubtreesOfVisibleLeaves(TMemRecViewKx* Node);
    void SetChildrenVisible(TMemRecViewKx* Node, bool Visible, bool Recurse);
    // Appends the records below Node (the root when nullptr), depth first when ARecurse.
    void GetRecordsList(std::vector<TMemoryRecordKx*>& List, TMemRecViewKx* Node, bool ARecurse);
    // Forgets the inserted-node stack when Node stands in it.
    void NodeDestroying(TMemRecViewKx* Node);

    virtual void Resort();
    void UpdateSortedListIndexes();

    int CompareTreeNodes(TBaseTreeNodeKx* Node1, TBaseTreeNodeKx* Node2, TObject* ParamSort) override;
    void MoveTo(TBaseTreeNodeKx* Node, TBaseTreeNodeKx* Destination, TNodeAttachModeKx Mode, bool ReIndex) override;
    void SortData(const TCompareNodesKx& CompareProg, TObject* ParamSort, bool ARecurse) override;
    void ExpandedChanged(TBaseTreeNodeKx* Node) override;

protected:
    void NodeMoved(TBaseTreeNodeKx* Node, bool Detached, int OldIndex, TBaseTreeNodeKx* OldParent) override;

private:
    TMemRecViewKx* ParentFromStack(const Variant& RefValue, bool& ReplaceTop);
    void AdoptWaitingChildren(TMemRecViewKx* NewNode, const String& KeyFieldNames, TMemoryRecordKx* MemRecord,
                              const String& ParentFieldNames);
    void PlaceAmongSiblings(TMemRecViewKx* Node, TMemRecViewKx* Parent, TMemoryRecordKx* MemRecord);
    // Where Rec belongs among the first Count children of Parent by the view's order.
    int SortedPlace(TMemRecViewKx* Parent, TMemoryRecordKx* Rec, int Count) const;
    TMemRecViewKx* FindNodeWithKey(TMemRecViewKx* Start, const Variant& RefValue, const String& KeyFieldNames) const;
    TMemRecViewKx* FindNodeWithKeyByIndex(TMemRecViewKx* Start, const Variant& RefValue) const;
    void CollectVisible(TMemRecViewKx* Parent, bool PathExpanded, bool PathVisible);

    TNodeList FFlatListItems;
    TNodeList FInsertedNodeStack; // recently added nodes, each a descendant of the one below it
    TNodeList FVisibleExpandedItems;
    TNodeList FVisibleItems;
    TOwnedPtr<TMemoryTreeListOrderByList> FOrderByList;
    TMemRecViewKx* FDefaultParentNode = nullptr;
    TRecordsViewKx* FRecordsViewKx = nullptr;
    String FSortOrder;
    bool FDefaultNodeExpanded = false;
    bool FDefaultNodeHasChildren = false;
    bool FFilterNodeIfParentVisible = true;
    bool FFullBuildCheck = false;
    bool FVisibleItemsObsolete = true;
};

} // namespace kx
