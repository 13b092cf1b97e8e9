// DataItems.h: the provider's tree: items (TPxBaseDataItem) in item lists (TPxBaseDataItems,
// concretely TPxDataItemsList), an item's sub-item list reached through its sub-items extension,
// and the management extension that adds, clears and deletes items with notices to the provider.
//
// Ownership: a TPxDataItemsList owns its items and does not count them (their AddRef and Release
// answer -1); the sub-items extension holds a counted reference to the sub-list, so an item's
// children live and die with it. A list keeps its provider counted (a provider that is a component
// answers -1). Items carry a new 32-digit hexadecimal ID each.
// Streaming: a list writes "Items", an item with children "SubItems" (TPxBaseDataItems.cpp).
// Paths: item IDs separated by "\" or "/", ".." for the parent's list, a leading separator for the
// top level; a part that matches nothing is skipped.
#pragma once

#include "dataprovider/ExtensiblePersistent.h"

#include <vector>

namespace kx {

class TPxBaseDataItem : public TExtensibleInterfacedPersistent, public IPxDataItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Takes a counted reference to AOwner when it counts its items.
    virtual void Create(IPxDataItems* AOwner);
    // A new ID before the extensions are made.
    void AfterConstruction() override;

    // Counted only while the owning list counts its items; -1 otherwise.
    int AddRef() override;
    int Release() override;

    const String& ID() const { return FID; }
    void SetID(const String& Value) { FID = Value; }

    IPxDataItems* OwnerItems() const override { return FItems; }
    int IndexInOwner() const override;
    TObject* Implementer() override { return this; }
    TPxDataItemID ItemID() const override { return FID; }
    void ContextRemoved(IPxDataContext* Context) override;
    bool IsAncestorOf(IPxDataItem* Item, bool DirectOnly) override;
    bool CanDelete() override { return true; }

    virtual void NewItemID();
    // Passed to the extensions that are context sensitive.
    virtual void RevertToAncestor();
    virtual bool IsEqualToAncestor();

    // The provider's component; the name path is "<component>: Item[<ID>]".
    TPersistent* GetOwner() const override;
    String GetNamePath() const override;

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    void ReadSubItems(TReader& Reader);
    void WriteSubItems(TWriter& Writer);

    IPxDataItems* FItems = nullptr;    // the owning list (weak)
    TIntfPtr<IPxDataItems> FItemsIntf; // set only when the list counts its items
    String FID;
};

class TPxBaseDataItems : public TExtensibleInterfacedPersistent, public IPxDataIDSearch, public IPxDataItems {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    virtual void Create(IPxDataProvider* AProvider);
    // A sub-list: makes the sub-items extension in AParent that holds this list.
    virtual void Create(IPxDataItem* AParent);
    void BeforeDestruction() override;

    virtual void StoreItem(IPxDataItem* Item) = 0;
    virtual void DropItemAt(int Index) = 0;
    virtual void MoveItem(int OldIndex, int NewIndex) = 0;
    virtual bool IsItemStreamable(IPxDataItem* Item) const;

    IPxDataItem* ItemByPath(const String& Path) override;
    IPxDataItem* ItemByIndexPath(const std::vector<int>& Indexes) override;
    IPxDataItem* ParentItem() const override { return FParent; }
    IPxDataProvider* OwnerProvider() const override { return FProvider.Get(); }
    TObject* Implementer() override { return this; }
    bool ItemsRefCounted() const override { return true; }
    void ContextRemoved(IPxDataContext* Context) override;
    IPxDataItem* FindItem(const TPxDataItemID& ID, bool Recursive) override;

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    friend class TPxBaseDataItem;
    friend class TPxBaseDataItemSubItems;

    void ReadItems(TReader& Reader);
    void WriteItems(TWriter& Writer);

    IPxDataItem* FParent = nullptr;    // weak
    TIntfPtr<IPxDataItem> FParentIntf; // set only when the parent's list counts its items
    TIntfPtr<IPxDataProvider> FProvider;
    TPxBaseDataItemSubItems* FSubAggregate = nullptr; // the extension in the parent that holds this list
};

class TPxDataItemsList : public TPxBaseDataItems {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;

    void StoreItem(IPxDataItem* Item) override;
    void DropItemAt(int Index) override;
    void MoveItem(int OldIndex, int NewIndex) override;
    int ItemCount() const override { return static_cast<int>(FList.size()); }
    // Raises EListError "List index out of bounds (%d)" outside the list.
    IPxDataItem* ItemAt(int Index) const override;
    bool ItemsRefCounted() const override { return false; }

    const std::vector<TPxBaseDataItem*>& List() const { return FList; }

private:
    void CheckIndex(int Index) const;

    std::vector<TPxBaseDataItem*> FList; // owned
};

// The extension through which an item answers for its sub-item list.
class TPxBaseDataItemSubItems : public TPxDataItemAggregatedObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TExtensibleInterfacedPersistent* AOwner, IPxDataItems* AItems);
    void BeforeDestruction() override;
    void Destroy() override;

    bool GetInterface(const TGUID& IID, IInterface*& Obj) override;
    IPxDataItems* Items() const { return FItems; }

private:
    friend class TPxBaseDataItems;

    IPxDataItems* FItems = nullptr; // counted by hand: a list being freed lets go of it uncounted
};

class TPxBaseDataItemsManagement : public TPxDataItemsAggregatedObject, public IPxDataItemsManagement {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// Management of a TPxDataItemsList. An item that is busy (its count is not 0: being read, or
// already announced for deletion by a delete still running) is refused like one that cannot be
// deleted, so a listener that deletes it again during the notice frees nothing twice.
class TPxBaseDataItemsListManagement : public TPxBaseDataItemsManagement {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    IPxDataItem* AddItem(IPxDataItem* Item) override;
    // Declared for providers; what a new item is belongs to them.
    IPxDataItem* NewItem() override;
    void ClearItems() override;
    void DeleteAt(int Index) override;
    void RemoveItem(IPxDataItem*& Item) override;

private:
    IPxDataProvider* Provider() const;
};

} // namespace kx
