// Collection.h: TCollection and TCollectionItem, an owned, ordered list of persistent items of one
// item class, streamed as a vaCollection property of its owner.
//
// Items are made by the collection (Add/Insert run the item class's virtual Create(Collection)) and
// belong to it: Delete, Clear and the collection's Destroy free them; freeing an item takes it out.
// Each item gets an ID that is never reused within its collection (FindItemID).
// Change reporting: every change calls Update(Item) (Item nullptr: the whole collection changed)
// unless an update bracket is open; EndUpdate of the outermost bracket calls Update(nullptr) once.
// Notify(Item, cnAdded) follows an insertion, cnExtracting precedes a removal and cnDeleting
// precedes the freeing of an item by Delete.
#pragma once

#include "platform/classes/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/ScopeExit.h"

#include <vector>

namespace kx {

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The virtual constructor: the item joins Collection (when not nullptr).
    virtual void Create(TCollection* Collection);
    void Destroy() override;

    TCollection* Collection() const { return FCollection; }
    // Moves the item to another collection (nullptr: out of any); it gets a new ID there.
    virtual void SetCollection(TCollection* Value);
    int ID() const { return FID; }
    // Position in the collection; -1 outside one.
    int Index() const;
    // Moves the item within its collection; raises EListError for a position out of range.
    virtual void SetIndex(int Value);
    String DisplayName() const { return GetDisplayName(); }
    void SetDisplayName(const String& Value) { DoSetDisplayName(Value); }

    TPersistent* GetOwner() const override;
    String GetNamePath() const override;

protected:
    // Reports a change of this item (AllItems: of the whole collection) unless an update is open.
    void Changed(bool AllItems);
    virtual String GetDisplayName() const { return ClassName(); }
    virtual void DoSetDisplayName(const String& Value) { Changed(false); }

private:
    friend class TCollection;

    TCollection* FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // ItemClass must descend from TCollectionItem and be concrete.
    virtual void Create(const TClassRef& ItemClass);
    void Destroy() override;

    TCollectionItem* Add();
    // A new item at Index (0..Count()).
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    // Clear, and IDs start from 0 again.
    void ClearAndResetID();
    // Moves the item at CurIndex to NewIndex.
    void Move(int CurIndex, int NewIndex);
    void Exchange(int Index1, int Index2);

    TCollectionItem* Items(int Index) const;
    // Assigns Value to the item at Index.
    void SetItem(int Index, const TCollectionItem* Value);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TClassRef& ItemClass() const { return *FItemClass; }
    TCollectionItem* FindItemID(int ID) const;
    TPersistent* Owner() const { return GetOwner(); }
    int UpdateCount() const { return FUpdateCount; }

    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();

    // A collection replaces its items with copies of the source's, assigned one by one.
    void Assign(const TPersistent* Source) override;
    // "<owner path>.<property>", the property being the owner's published property holding this.
    String GetNamePath() const override;

protected:
    friend class TCollectionItem;

    // Runs Update(nullptr) unless an update bracket is open.
    void Changed();
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action) {}
    // Item nullptr: the whole collection changed.
    virtual void Update(TCollectionItem* Item) {}
    virtual void SetItemName(TCollectionItem* Item) {}

private:
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);
    void CheckIndex(int Index) const;

    const TClassRef* FItemClass = nullptr; // set by Create; never null after it
    std::vector<TCollectionItem*> FItems;  // owned
    int FNextID = 0;
    int FUpdateCount = 0;
};

// A collection whose owner (for naming and streaming paths) is given at creation.
class TOwnedCollection : public TCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TPersistent* AOwner, const TClassRef& ItemClass);
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner = nullptr;
};

// An update bracket of a collection that ends also when the work inside it throws.
class TCollectionUpdate {
public:
    explicit TCollectionUpdate(TCollection& C) : FCollection(C) { FCollection.BeginUpdate(); }
    ~TCollectionUpdate() noexcept(false) {
        RunCleanup(FUncaught, [this] { FCollection.EndUpdate(); });
    }
    TCollectionUpdate(const TCollectionUpdate&) = delete;
    TCollectionUpdate& operator=(const TCollectionUpdate&) = delete;

private:
    TCollection& FCollection;
    int FUncaught = std::uncaught_exceptions();
};

} // namespace kx
