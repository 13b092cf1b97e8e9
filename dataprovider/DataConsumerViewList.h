// DataConsumerViewList.h: the consumer service that turns the provider's item tree into a flat
// list of visible rows, as a list box or a tree-like control shows it. A row holds its item's ID
// and flags: the level in bits 0 to 23, vfExpanded (its children are shown below it), vfHasSubList
// (the item has a sub-item list) and vfHasChildren (that list has items).
//
// Rows start at the service's root items (the selected item's children when an item is selected),
// expanded AutoExpandLevel levels deep, and follow the provider's add and delete notices. Items
// whose visibility state is 0 get no row. Invariant: a row's children follow it directly, one
// level deeper, and only while it is expanded.
#pragma once

#include "dataprovider/DataConsumer.h"

#include <vector>

namespace kx {

struct TViewListItem {
    TPxDataItemID ItemID;
    LongWord Flags = 0;
};
using TViewListItems = std::vector<TViewListItem>;

inline constexpr LongWord vfLevelMask = 0x00FFFFFFu;
inline constexpr LongWord vfExpanded = 0x20000000u;
inline constexpr LongWord vfHasSubList = 0x40000000u;
inline constexpr LongWord vfHasChildren = 0x80000000u;

class TPxCustomDataConsumerViewList : public TPxDataConsumerAggregatedObject, public IPxDataConsumerViewList {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TExtensibleInterfacedPersistent* AOwner) override;

    int AutoExpandLevel() const override { return FAutoExpandLevel; }
    void SetAutoExpandLevel(int Value) override;
    bool ExpandOnNewItem() const override { return FExpandOnNewItem; }
    void SetExpandOnNewItem(bool Value) override;
    int LevelIndent() const override { return FLevelIndent; }
    void SetLevelIndent(int Value) override;

    bool SurvivesProviderChange() const override { return true; }
    void BeforeProviderSwitch() override { ClearRows(); }
    void AfterProviderSwitch() override { RebuildRows(); }
    void AfterContextSwitch() override { RebuildRows(); }
    void OtherServiceViewChanged(TPxDataConsumerAggregatedObject* Service) override { RebuildRows(); }

    virtual void AppendViewItem(int Index, IPxDataItem* Item, int ExpandLevels) = 0;
    virtual void AppendViewItems(int& Position, IPxDataItems* Items, int ExpandLevels) = 0;
    virtual void AddViewChild(int ParentIndex, IPxDataItem* Item) = 0;
    virtual void InsertViewItem(int Index, IPxDataItem* Item, int Level) = 0;
    virtual void RemoveViewItem(int Index) = 0;
    virtual void CollapseViewItem(int Index) = 0;
    virtual void SetViewFlags(int Index, LongWord Value, LongWord Mask) = 0;
    virtual void ClearRows() = 0;

private:
    int FAutoExpandLevel = 0;
    bool FExpandOnNewItem = false;
    int FLevelIndent = 16;
};

class TPxDataConsumerViewList : public TPxCustomDataConsumerViewList {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void AppendViewItem(int Index, IPxDataItem* Item, int ExpandLevels) override;
    void AppendViewItems(int& Position, IPxDataItems* Items, int ExpandLevels) override;
    void AddViewChild(int ParentIndex, IPxDataItem* Item) override;
    void InsertViewItem(int Index, IPxDataItem* Item, int Level) override;
    void RemoveViewItem(int Index) override;
    void CollapseViewItem(int Index) override;
    void SetViewFlags(int Index, LongWord Value, LongWord Mask) override;
    void ClearRows() override { FViewItems.clear(); }

    void RebuildRows() override;
    // Raises EPxDataConsumer "ViewList out of sync" when a parent row is expanded while the item
    // has no row.
    void ExpandTreeTo(IPxDataItem* Item) override;
    void ToggleItem(int Index) override;
    int IndexOfItem(IPxDataItem* Item) const override;
    int IndexOfID(const TPxDataItemID& ID) const override;
    int ChildIndexOfItem(IPxDataItem* Item) const override;
    int ChildIndexOfID(const TPxDataItemID& ID) const override;
    IPxDataItem* Item(int Index) override;
    int ItemLevel(int Index) const override { return static_cast<int>(FViewItems[Index].Flags & vfLevelMask); }
    bool ItemIsExpanded(int Index) const override { return (FViewItems[Index].Flags & vfExpanded) != 0; }
    bool ItemHasChildren(int Index) const override { return (FViewItems[Index].Flags & vfHasChildren) != 0; }
    IPxDataItem* ItemParent(int Index) override;
    int ItemParentIndex(int Index) const override;
    IPxDataItem* ItemSibling(int Index) override;
    int ItemSiblingIndex(int Index) const override;
    IPxDataItem* SubItem(IPxDataItem* Parent, int Index) override;
    IPxDataItem* SubItem(int ParentIndex, int Index) override;
    int SubItemIndex(IPxDataItem* Parent, int Index) const override;
    int SubItemIndex(int ParentIndex, int Index) const override;
    // One bit per ancestor level, set where that ancestor has a sibling further down.
    std::vector<LongWord> ItemGroupInfo(int Index) const override;
    int Count() const override { return static_cast<int>(FViewItems.size()); }

    LongWord ItemFlags(int Index) const { return FViewItems[Index].Flags; }
    const TViewListItems& ViewItems() const { return FViewItems; }

    void DataChanging(IPxDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Source) override;
    void DataChanged(IPxDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Source) override;

private:
    int NextSiblingRow(int RowIndex, int& Scan) const;
    void ItemAdded(IPxDataItem* Item);
    void ViewChanged();

    TViewListItems FViewItems;
};

} // namespace kx
