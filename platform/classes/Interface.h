// Interface.h: interfaces as abstract classes, with intrusive reference counting where a design
// relies on it (value lists, the data-provider framework); components are never counted.
//
// An interface derives virtually from IInterface, so one object implementing several interfaces
// has one count. TInterfacedObject starts at a count of 1 while it is being made, so references
// taken during construction cannot free it, drops to 0 in AfterConstruction, and frees itself when
// the last reference goes. Freeing it while references remain raises EInvalidPointer.
// TIntfPtr<T> holds one reference; objects that do not count (AddRef and Release answer -1) are
// held the same way and live on.
//
// Identities: an interface may carry its GUID as `static constexpr TGUID IID`. An object answers
// QueryInterface(IID, Obj) for the interfaces it hands out through parts it aggregates (a part
// forwards its AddRef and Release to its owner, so the owner's count covers it). Like
// dynamic_cast, QueryInterface lends the pointer without adding a reference; whoever keeps it
// takes a TIntfPtr. Supports<I>(Obj) tries dynamic_cast first, then, when I carries an IID, the
// query.
#pragma once

#include "platform/classes/Forward.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/ScopeExit.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <utility>

namespace kx {

using HRESULT = Integer;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// An interface type that carries its identity.
template <class I>
concept InterfaceWithIID = requires {
    { I::IID } -> std::convertible_to<const TGUID&>;
};

class IInterface {
public:
    // Both return the new count (-1 for objects that are not counted).
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // The interface with identity IID that this object answers for beyond its own classes (a part
    // it aggregates), lent without a reference: S_OK, else E_NOINTERFACE with Obj nullptr.
    virtual HRESULT QueryInterface(const TGUID& IID, IInterface*& Obj) {
        Obj = nullptr;
        return E_NOINTERFACE;
    }

protected:
    // Counted objects free themselves; nobody deletes through an interface.
    ~IInterface() = default;
};

class TInterfacedObject : public TObject, public virtual IInterface {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    int AddRef() override;
    int Release() override;
    int RefCount() const { return FRefCount.load(); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    std::atomic<int> FRefCount{1};
};

// An intrusive counted reference to an interface or object of type T.
template <class T> class TIntfPtr {
public:
    TIntfPtr() = default;
    TIntfPtr(std::nullptr_t) {}
    TIntfPtr(T* Ptr) : FPtr(Ptr) { Acquire(); }
    TIntfPtr(const TIntfPtr& Other) : FPtr(Other.FPtr) { Acquire(); }
    TIntfPtr(TIntfPtr&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> TIntfPtr(const TIntfPtr<U>& Other) : FPtr(Other.Get()) { Acquire(); }
    // The object freed with the last reference: what its Destroy chain raises goes to the clean-up
    // hook (ScopeExit.h), as a destructor lets nothing pass.
    ~TIntfPtr() {
        RunCleanupReporting([this] { Reset(); });
    }

    TIntfPtr& operator=(TIntfPtr Other) noexcept {
        std::swap(FPtr, Other.FPtr);
        return *this;
    }

    // Drops the reference (the object may free itself here).
    void Reset() {
        if (T* Old = std::exchange(FPtr, nullptr)) {
            Old->Release();
        }
    }

    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    T& operator*() const { return *FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    friend bool operator==(const TIntfPtr& A, const TIntfPtr& B) { return A.FPtr == B.FPtr; }
    friend bool operator==(const TIntfPtr& A, std::nullptr_t) { return A.FPtr == nullptr; }

private:
    void Acquire() {
        if (FPtr) {
            FPtr->AddRef();
        }
    }

    T* FPtr = nullptr;
};

// The component behind an interface (a component that answers -1 to AddRef and Release).
class IInterfaceComponentReference : public virtual IInterface {
public:
    static constexpr TGUID IID{0xDE1A3955, 0x4768, 0x4FD1, {0x89, 0x39, 0x59, 0x1B, 0x12, 0x46, 0xF6, 0x2D}};
    virtual TComponent* GetComponent() = 0;
};

// The interface I of Obj (lent, no reference added), or nullptr when Obj neither implements it nor
// answers for it.
template <class I, class O> I* Supports(O* Obj) {
    if (!Obj) {
        return nullptr;
    }
    if (I* Direct = dynamic_cast<I*>(Obj)) {
        return Direct;
    }
    if constexpr (InterfaceWithIID<I>) {
        IInterface* Base = dynamic_cast<IInterface*>(Obj);
        IInterface* Found = nullptr;
        if (Base && Base->QueryInterface(I::IID, Found) == S_OK && Found) {
            return dynamic_cast<I*>(Found);
        }
    }
    return nullptr;
}

template <class I, class O> bool Supports(O* Obj, I*& Intf) {
    Intf = Supports<I>(Obj);
    return Intf != nullptr;
}

template <class I, class O> bool Supports(O* Obj, TIntfPtr<I>& Intf) {
    Intf = TIntfPtr<I>(Supports<I>(Obj));
    return static_cast<bool>(Intf);
}

} // namespace kx
