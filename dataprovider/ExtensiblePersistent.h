// ExtensiblePersistent.h: the two kinds of object every part of the data-provider framework is:
// an extensible object (items, item lists, contexts, context lists, consumers), counted through
// interfaces, and the extensions aggregated into one (texts, images, renderers, managers, consumer
// services), which have no identity of their own towards interface users.
//
// An extensible object answers an interface query itself first, then through its extensions from
// the last added to the first, skipping hidden ones; so the extension added last wins an interface
// two of them offer. It owns its extensions and streams the registered ones under the defined
// property "Extensions": a collection of lists, each opened by "ClassName".
// An extension forwards counting and queries to its owner (the controller), so a reference to an
// item's text keeps the item alive. An owner holds at most one extension of a class and its
// descendants: a duplicate is refused in Create, before it attaches, and is destroyed by New.
// Counting: an object starts at 1 while it is made, so references taken during construction cannot
// free it, drops to 0 in AfterConstruction and frees itself at its last Release. Freeing it while
// references remain raises EInvalidPointer, as for the platform's counted objects.
#pragma once

#include "dataprovider/PxDataProviderIntf.h"
#include "platform/classes/Persistent.h"

#include <atomic>
#include <vector>

namespace kx {

class TExtensibleInterfacedPersistent : public TPersistent, public virtual IInterface {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    int AddRef() override;
    int Release() override;
    HRESULT QueryInterface(const TGUID& IID, IInterface*& Obj) override;
    int RefCount() const { return FRefCount.load(); }

    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Destroy() override;

    virtual void CreateExtensions() {}
    virtual bool IsExtensionStreamable(TAggregatedPersistentEx* Extension) const;
    // Own interfaces first, then the visible extensions from the last to the first.
    virtual bool GetInterface(const TGUID& IID, IInterface*& Obj);

    // Raises EPxException "Implementation of that class already exists" when an extension of the
    // same class or a descendant is present.
    void AddExtension(TAggregatedPersistentEx* Extension);
    // Frees the extension when it is one of this object's.
    void RemoveExtension(TAggregatedPersistentEx* Extension);
    // The last extension that is of AClass or descends from it; -1 when none.
    int IndexOfExtensionClass(const TClassRef& AClass) const;
    void ClearExtensions();
    int ExtensionCount() const { return static_cast<int>(FAdditionalIntfImpl.size()); }
    TAggregatedPersistentEx* Extensions(int Index) const { return FAdditionalIntfImpl[Index]; }
    // Keeps temporary references (taken while streaming or announcing) from freeing the object.
    void LockRefCount() { ++FRefCount; }
    void UnlockRefCount() { --FRefCount; }

protected:
    void DefineProperties(TFiler* Filer) override;
    // The interface IID that this object's own class implements; the base knows the framework's.
    virtual bool GetOwnInterface(const TGUID& IID, IInterface*& Obj);

private:
    friend class TAggregatedPersistentEx;

    void DetachExtension(TAggregatedPersistentEx* Extension);
    bool HasStreamableExtension() const;
    void ReadExtensions(TReader& Reader);
    void WriteExtensions(TWriter& Writer);

    std::vector<TAggregatedPersistentEx*> FAdditionalIntfImpl; // owned; a slot is nullptr while freed
    std::atomic<int> FRefCount{1};
};

class TAggregatedPersistent : public TPersistent, public virtual IInterface {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The controller's interface; nullptr without one.
    IInterface* Controller() const { return FController; }

    HRESULT QueryInterface(const TGUID& IID, IInterface*& Obj) override;
    int AddRef() override;
    int Release() override;
    // Only this object's own interfaces.
    virtual bool GetInterface(const TGUID& IID, IInterface*& Obj);

protected:
    IInterface* FController = nullptr; // weak: the controller owns this object
};

class TAggregatedPersistentEx : public TAggregatedPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual bool HiddenFromQuery() const { return false; }
    // Virtual, so that a class reference makes an extension of any descendant.
    virtual void Create(TExtensibleInterfacedPersistent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // Whether this class can serve AOwner; a stream naming an extension for the wrong kind of
    // owner is refused.
    virtual bool AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const { return true; }

    TExtensibleInterfacedPersistent* Owner() const { return FOwner; }

private:
    TExtensibleInterfacedPersistent* FOwner = nullptr;
};

// An extension of a data item.
class TPxDataItemAggregatedObject : public TAggregatedPersistentEx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The item's context-sensitive interface is never handed to the controller.
    HRESULT QueryInterface(const TGUID& IID, IInterface*& Obj) override;
    virtual void ContextRemoved(IPxDataContext* Context) {}
    bool AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const override;
    IPxDataItem* OwnerAsItem() const;
};

// An extension of an item list.
class TPxDataItemsAggregatedObject : public TAggregatedPersistentEx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void ContextRemoved(IPxDataContext* Context) {}
    bool AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const override;
    IPxDataItems* OwnerAsItems() const;
    // Raises EInvalidCast for an owner of another class.
    TPxBaseDataItems* OwnerItemsObject() const;
};

// Makes an extension of Class (registered or not) for AOwner, through its virtual Create.
TAggregatedPersistentEx* NewExtension(const TClassRef& Class, TExtensibleInterfacedPersistent* AOwner);

} // namespace kx
