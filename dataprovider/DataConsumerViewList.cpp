/*
 * Presents a provider's item tree as a flat list of rows in depth-first order. A row holds an item
 * ID and a flag word with its level and its expanded and child state; the item itself is looked up
 * by ID when needed, between Enter and Leave. Parents, siblings and subtrees are worked out from
 * the levels alone, so each insertion or removal must keep a subtree as one unbroken run of deeper
 * rows below its parent. RebuildRows fills the list, ToggleItem opens or closes one row, and the
 * provider's add and delete notices edit it in place.
 */
#include "dataprovider/DataConsumerViewList.h"

#include "dataprovider/PxDataProviderInternal.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

using namespace pxdp;

namespace {

IPxDataItems* SubItemsOf(IPxDataItem* Item) {
    return Item ? Supports<IPxDataItems>(Item) : nullptr;
}

// The level sits unshifted in the bits of vfLevelMask. A new row starts collapsed. An item at
// level 2 with an empty sub-item list gets 2 with vfHasSubList but without vfHasChildren. Children
// are counted whether they are visible or not.
LongWord NewRowFlags(IPxDataItem* Item, int Level) {
    LongWord Flags = static_cast<LongWord>(Level) & vfLevelMask;
    if (IPxDataItems* Sub = SubItemsOf(Item)) {
        Flags |= vfHasSubList;
        if (Sub->ItemCount() > 0) {
            Flags |= vfHasChildren;
        }
    }
    return Flags;
}

bool IsVisible(IPxDataItem* Item) {
    return ItemVisibleState(Item) != 0;
}

} // namespace

// TPxCustomDataConsumerViewList

const TClassRef& TPxCustomDataConsumerViewList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxCustomDataConsumerViewList>(
        u"TPxCustomDataConsumerViewList", &TPxDataConsumerAggregatedObject::StaticClass());
    return Ref;
}

void TPxCustomDataConsumerViewList::Create(TExtensibleInterfacedPersistent* AOwner) {
    TPxDataConsumerAggregatedObject::Create(AOwner);
    // The owner is tested first because Consumer casts it without a check. Without a provider no
    // rows are built here.
    if (AcceptsOwner(AOwner) && Consumer()->ProviderIntf()) {
        RebuildRows();
    }
}

void TPxCustomDataConsumerViewList::SetAutoExpandLevel(int Value) {
    if (Value == FAutoExpandLevel) {
        return;
    }
    // Rows already built are left alone; the new depth counts from the next RebuildRows.
    FAutoExpandLevel = Value;
    ServiceChanged(ccrOther);
}

void TPxCustomDataConsumerViewList::SetExpandOnNewItem(bool Value) {
    if (Value == FExpandOnNewItem) {
        return;
    }
    FExpandOnNewItem = Value;
    ServiceChanged(ccrOther);
}

void TPxCustomDataConsumerViewList::SetLevelIndent(int Value) {
    if (Value == FLevelIndent) {
        return;
    }
    FLevelIndent = Value;
    ServiceChanged(ccrOther);
}

// TPxDataConsumerViewList

const TClassRef& TPxDataConsumerViewList::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TPxDataConsumerViewList>(u"TPxDataConsumerViewList",
                                               &TPxCustomDataConsumerViewList::StaticClass())
            .IntProp(u"LevelIndent", &TPxDataConsumerViewList::LevelIndent, &TPxDataConsumerViewList::SetLevelIndent)
            .Default(16)
            .Build();
    return Ref;
}

void TPxDataConsumerViewList::ViewChanged() {
    Consumer()->BroadcastViewChanged(this);
}

// Which rows were open is forgotten; the auto-expand level alone decides what is open afterwards.
// Without a provider the list ends up empty, and the change is still announced.
void TPxDataConsumerViewList::RebuildRows() {
    ClearRows();
    if (Consumer()->ProviderIntf()) {
        Entered([this] {
            int Position = 0;
            AppendViewItems(Position, ServiceRootItems(), AutoExpandLevel());
        });
    }
    ViewChanged();
}

// Bits outside Mask keep their value. With flags 0101, Value 0010 and Mask 0011 the result is
// 0110.
void TPxDataConsumerViewList::SetViewFlags(int Index, LongWord Value, LongWord Mask) {
    FViewItems[Index].Flags = (FViewItems[Index].Flags & ~Mask) | (Value & Mask);
}

// Leaves the parent's flags alone and does not test the order of rows; the caller picks an index
// that keeps the subtree together.
void TPxDataConsumerViewList::InsertViewItem(int Index, IPxDataItem* Item, int Level) {
    FViewItems.insert(FViewItems.begin() + Index, TViewListItem{Item->ItemID(), NewRowFlags(Item, Level)});
}

// A Position above 0 means that the row just before it is the parent, which is marked expanded and
// sets the level; 0 means root items. Position comes back just past the last row inserted. For
// roots A, with children B and C, and D, an ExpandLevels of 1 puts A in row 0, B and C in rows 1
// and 2 at level 1, and D in row 3. An ExpandLevels of 0 stops at this level, and a negative one
// never reaches 0, so it opens the whole tree.
void TPxDataConsumerViewList::AppendViewItems(int& Position, IPxDataItems* Items, int ExpandLevels) {
    if (!Items) {
        return;
    }
    int Level = 0;
    if (Position > 0) {
        FViewItems[Position - 1].Flags |= vfExpanded;
        Level = ItemLevel(Position - 1) + 1;
    }
    for (int I = 0; I < Items->ItemCount(); ++I) {
        IPxDataItem* Item = Items->ItemAt(I);
        // A hidden item takes its subtree with it, since the recursion below is skipped too.
        if (!IsVisible(Item)) {
            continue;
        }
        InsertViewItem(Position, Item, Level);
        ++Position;
        IPxDataItems* Sub = SubItemsOf(Item);
        if (ExpandLevels != 0 && Sub && Sub->ItemCount() > 0) {
            AppendViewItems(Position, Sub, ExpandLevels - 1);
        }
    }
}

void TPxDataConsumerViewList::AppendViewItem(int Index, IPxDataItem* Item, int ExpandLevels) {
    if (!IsVisible(Item)) {
        return;
    }
    int Position = Count();
    if (Index < 0) {
        InsertViewItem(Position, Item, 0);
    } else {
        // Opening the parent reads its children from the provider, so adding the item here as well
        // could show it twice.
        if (ItemHasChildren(Index) && !ItemIsExpanded(Index)) {
            ToggleItem(Index);
            return;
        }
        const int Level = ItemLevel(Index) + 1;
        Position = Index + 1;
        // Skips the parent's existing subtree to append behind its last child. With levels 0, 1,
        // 2, 1, 0 and Index 0, Position stops at 4, in front of the next root.
        while (Position < Count() && ItemLevel(Position) >= Level) {
            ++Position;
        }
        InsertViewItem(Position, Item, Level);
        FViewItems[Index].Flags |= vfExpanded | vfHasSubList | vfHasChildren;
    }
    IPxDataItems* Sub = SubItemsOf(Item);
    if (ExpandLevels != 0 && Sub && Sub->ItemCount() > 0) {
        // One past the new row, so that AppendViewItems takes that row as the parent.
        int Below = Position + 1;
        AppendViewItems(Below, Sub, ExpandLevels - 1);
    }
}

void TPxDataConsumerViewList::AddViewChild(int ParentIndex, IPxDataItem* Item) {
    if (!IsVisible(Item)) {
        return;
    }
    if (ParentIndex < 0) {
        InsertViewItem(Count(), Item, 0);
        return;
    }
    if (!ItemIsExpanded(ParentIndex)) {
        // The flags must be set before the call, because ToggleItem does nothing on a row without
        // children.
        FViewItems[ParentIndex].Flags |= vfHasSubList | vfHasChildren;
        ToggleItem(ParentIndex);
    }
    // Opening the parent may already have brought the item in from the provider.
    if (IndexOfItem(Item) >= 0) {
        return;
    }
    const int Level = ItemLevel(ParentIndex) + 1;
    int Position = ParentIndex + 1;
    while (Position < Count() && ItemLevel(Position) >= Level) {
        ++Position;
    }
    InsertViewItem(Position, Item, Level);
    FViewItems[ParentIndex].Flags |= vfExpanded | vfHasSubList | vfHasChildren;
}

// Opens one level only. A row without children is left alone and no change is announced.
void TPxDataConsumerViewList::ToggleItem(int Index) {
    if (!ItemHasChildren(Index)) {
        return;
    }
    if (ItemIsExpanded(Index)) {
        CollapseViewItem(Index);
    } else {
        Entered([&] {
            int Position = Index + 1;
            AppendViewItems(Position, SubItemsOf(Item(Index)), 0);
        });
    }
    ViewChanged();
}

// Erases the run of deeper rows below Index. With levels 0, 1, 2, 1, 0 and Index 0, End stops at 4
// and rows 1 to 3 go. vfHasChildren stays, so the row can be opened again, but the open state of
// the rows below is lost.
void TPxDataConsumerViewList::CollapseViewItem(int Index) {
    if (!ItemHasChildren(Index) || !ItemIsExpanded(Index)) {
        return;
    }
    const int Level = ItemLevel(Index);
    int End = Index + 1;
    while (End < Count() && ItemLevel(End) > Level) {
        ++End;
    }
    FViewItems.erase(FViewItems.begin() + Index + 1, FViewItems.begin() + End);
    FViewItems[Index].Flags &= ~vfExpanded;
}

void TPxDataConsumerViewList::RemoveViewItem(int Index) {
    // Collapsing first leaves a single row to erase, so no child is orphaned.
    CollapseViewItem(Index);
    const int Level = ItemLevel(Index);
    const int Above = Index - 1;
    // The row above is the parent only if its level is lower. If the removed row was the first
    // child and no row of the same level follows, the parent has no child rows left and loses both
    // flags. With levels 0, 1, 0, removing row 1 does this to row 0.
    const bool FirstChild = Above >= 0 && ItemLevel(Above) < Level;
    FViewItems.erase(FViewItems.begin() + Index);
    const bool ChildFollows = Index < Count() && ItemLevel(Index) == Level;
    if (FirstChild && !ChildFollows) {
        FViewItems[Above].Flags &= ~(vfExpanded | vfHasChildren);
    }
}

void TPxDataConsumerViewList::ExpandTreeTo(IPxDataItem* Item) {
    if (!Item || !IsVisible(Item) || IndexOfItem(Item) >= 0) {
        return;
    }
    IPxDataItems* Owner = Item->OwnerItems();
    IPxDataItem* Parent = Owner ? Owner->ParentItem() : nullptr;
    if (!Parent) {
        return;
    }
    // Works from the top down: if C lies in B and B in A, and only A has a row, this call opens A
    // to show B, and the toggle below then opens B to show C.
    ExpandTreeTo(Parent);
    const int ParentIndex = IndexOfItem(Parent);
    if (ParentIndex < 0) {
        return;
    }
    // An expanded parent should already show the item, and toggling it would close it instead, so
    // the mismatch is raised.
    if (ItemIsExpanded(ParentIndex)) {
        throw EPxDataConsumer(SViewListOutOfSync);
    }
    ToggleItem(ParentIndex);
}

// Searches from the end and ignores case, so of several matching rows the last one is found.
int TPxDataConsumerViewList::IndexOfID(const TPxDataItemID& ID) const {
    for (int I = Count() - 1; I >= 0; --I) {
        if (SameText(FViewItems[I].ItemID, ID)) {
            return I;
        }
    }
    return -1;
}

int TPxDataConsumerViewList::IndexOfItem(IPxDataItem* Item) const {
    return Item ? IndexOfID(Item->ItemID()) : -1;
}

// Counts the earlier rows of the same level up to the parent. With levels 0, 1, 2, 1 the ID in row
// 3 gives 1: row 2 is deeper and not counted, row 1 counts, and row 0 ends the loop. An unknown ID
// gives -1.
int TPxDataConsumerViewList::ChildIndexOfID(const TPxDataItemID& ID) const {
    const int Index = IndexOfID(ID);
    if (Index <= 0) {
        return Index;
    }
    const int Level = ItemLevel(Index);
    int Result = 0;
    for (int I = Index - 1; I >= 0 && ItemLevel(I) >= Level; --I) {
        if (ItemLevel(I) == Level) {
            ++Result;
        }
    }
    return Result;
}

int TPxDataConsumerViewList::ChildIndexOfItem(IPxDataItem* Item) const {
    return Item ? ChildIndexOfID(Item->ItemID()) : -1;
}

int TPxDataConsumerViewList::ItemParentIndex(int Index) const {
    const int Level = ItemLevel(Index);
    for (int I = Index - 1; I >= 0; --I) {
        if (ItemLevel(I) < Level) {
            return I;
        }
    }
    return -1;
}

// Scan lets a caller go on where an earlier search stopped. If it is already past RowIndex, the
// rows between the two must all be deeper than RowIndex. With levels 0, 1, 2, 1, row 1 and Scan 1,
// row 2 is skipped and 3 is returned.
int TPxDataConsumerViewList::NextSiblingRow(int RowIndex, int& Scan) const {
    const int Level = ItemLevel(RowIndex);
    if (RowIndex >= Scan) {
        Scan = RowIndex + 1;
    }
    while (Scan < Count() && ItemLevel(Scan) > Level) {
        ++Scan;
    }
    return Scan < Count() && ItemLevel(Scan) == Level ? Scan : -1;
}

int TPxDataConsumerViewList::ItemSiblingIndex(int Index) const {
    int Scan = Index;
    return NextSiblingRow(Index, Scan);
}

// Finds the item by walking down from the root list, searching one list per level, so a row at
// level 2 takes three searches. The result can be null, and callers must allow for it.
IPxDataItem* TPxDataConsumerViewList::Item(int Index) {
    const int ParentIndex = ItemParentIndex(Index);
    IPxDataItems* Items = ParentIndex >= 0 ? SubItemsOf(Item(ParentIndex)) : ServiceRootItems();
    auto* Search = Supports<IPxDataIDSearch>(Items);
    return Search ? Search->FindItem(FViewItems[Index].ItemID, false) : nullptr;
}

IPxDataItem* TPxDataConsumerViewList::ItemParent(int Index) {
    const int ParentIndex = ItemParentIndex(Index);
    return ParentIndex >= 0 ? Item(ParentIndex) : nullptr;
}

IPxDataItem* TPxDataConsumerViewList::ItemSibling(int Index) {
    const int Sibling = ItemSiblingIndex(Index);
    return Sibling >= 0 ? Item(Sibling) : nullptr;
}

int TPxDataConsumerViewList::SubItemIndex(int ParentIndex, int Index) const {
    int Row = ParentIndex + 1;
    // A ParentIndex of -1 stands for the root list, whose first child is row 0. For a real parent
    // the next row must be deeper, or it has no child rows.
    if (Row >= Count() || (ParentIndex >= 0 && ItemLevel(Row) <= ItemLevel(ParentIndex))) {
        return -1;
    }
    for (int I = 0; I < Index && Row >= 0; ++I) {
        int Scan = Row;
        Row = NextSiblingRow(Row, Scan);
    }
    return Row;
}

int TPxDataConsumerViewList::SubItemIndex(IPxDataItem* Parent, int Index) const {
    const int ParentIndex = IndexOfItem(Parent);
    // Null stands for the root list, but IndexOfItem also gives -1 for a parent without a row, so
    // that case has to be turned away first.
    if (Parent && ParentIndex < 0) {
        return -1;
    }
    return SubItemIndex(ParentIndex, Index);
}

IPxDataItem* TPxDataConsumerViewList::SubItem(int ParentIndex, int Index) {
    const int Row = SubItemIndex(ParentIndex, Index);
    return Row >= 0 ? Item(Row) : nullptr;
}

IPxDataItem* TPxDataConsumerViewList::SubItem(IPxDataItem* Parent, int Index) {
    const int Row = SubItemIndex(Parent, Index);
    return Row >= 0 ? Item(Row) : nullptr;
}

// Bit N tells whether the ancestor at level N has a later sibling. With levels 0, 1, 2, 1 and
// Index 2, row 1 has sibling row 3 and sets bit 1, while row 0 has none, so the word is 2. A root
// row gives an empty vector, and level 33 needs two words. Scan only moves forward as the loop
// climbs, so rows are not walked again for each ancestor.
std::vector<LongWord> TPxDataConsumerViewList::ItemGroupInfo(int Index) const {
    const int Level = ItemLevel(Index);
    std::vector<LongWord> Words((Level + 31) / 32, 0);
    int Scan = Index;
    for (int Parent = ItemParentIndex(Index); Parent >= 0; Parent = ItemParentIndex(Parent)) {
        if (NextSiblingRow(Parent, Scan) >= 0) {
            const int Bit = ItemLevel(Parent);
            Words[Bit / 32] |= 1u << (Bit % 32);
        }
    }
    return Words;
}

// Acts before the deletion, while the item can still give its ID. An item without a row changes
// nothing and is not announced.
void TPxDataConsumerViewList::DataChanging(IPxDataProvider* Provider, TDataProviderChangeReason Reason,
                                           IInterface* Source) {
    auto* Deleted = Reason == pcrDelete ? Supports<IPxDataItem>(Source) : nullptr;
    if (!Deleted) {
        return;
    }
    Entered([&] {
        const int Index = IndexOfItem(Deleted);
        if (Index >= 0) {
            RemoveViewItem(Index);
            ViewChanged();
        }
    });
}

void TPxDataConsumerViewList::DataChanged(IPxDataProvider* Provider, TDataProviderChangeReason Reason,
                                          IInterface* Source) {
    auto* Added = Reason == pcrAdd ? Supports<IPxDataItem>(Source) : nullptr;
    if (Added) {
        Entered([&] { ItemAdded(Added); });
    }
}

void TPxDataConsumerViewList::ItemAdded(IPxDataItem* Added) {
    IPxDataItems* Owner = Added->OwnerItems();
    IPxDataItem* Parent = Owner ? Owner->ParentItem() : nullptr;
    if (!Parent) {
        if (IsVisible(Added)) {
            InsertViewItem(Count(), Added, 0);
        }
        ViewChanged();
        return;
    }
    int ParentIndex = IndexOfItem(Parent);
    // Only with this option are closed ancestors opened for a new item. Otherwise a parent without
    // a row means there is nothing to update.
    if (ParentIndex < 0 && ExpandOnNewItem()) {
        ExpandTreeTo(Parent);
        ParentIndex = IndexOfItem(Parent);
    }
    if (ParentIndex < 0) {
        return;
    }
    if (ItemIsExpanded(ParentIndex)) {
        AddViewChild(ParentIndex, Added);
        // AddViewChild does not announce the row it adds below an open parent, so it is done here.
        ViewChanged();
        return;
    }
    // A collapsed parent learns that it has children, so the row can be opened later.
    FViewItems[ParentIndex].Flags |= vfHasSubList | vfHasChildren;
    if (ExpandOnNewItem()) {
        // Opening the parent reads its children from the provider, the new one included, and
        // ToggleItem announces the change itself.
        ToggleItem(ParentIndex);
    }
}

} // namespace kx
