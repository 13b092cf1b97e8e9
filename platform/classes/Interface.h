// Interface.h: interfaces as abstract classes, with intrusive reference counting where a design
// relies on it (value lists, the data-provider framework); components are never counted.
//
// An interface derives virtually from IInterface, so one object implementing several interfaces
// has one count. TInterfacedObject starts at a count of 1 while it is being made, so references
// taken during construction cannot free it, drops to 0 in AfterConstruction, and frees itself when
// the last reference goes. Freeing it while references remain raises EInvalidPointer.
// TIntfPtr<T> holds one reference; Supports<I>(Obj) asks for an interface with dynamic_cast.
#pragma once

#include "platform/classes/Object.h"

#include <atomic>
#include <cstddef>
#include <utility>

namespace kx {

class IInterface {
public:
    // Both return the new count (-1 for objects that are not counted).
    virtual int AddRef() = 0;
    virtual int Release() = 0;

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
    ~TIntfPtr() { Reset(); }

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

// The interface I of Obj, or nullptr when Obj does not implement it.
template <class I, class O> I* Supports(O* Obj) {
    return dynamic_cast<I*>(Obj);
}

template <class I, class O> bool Supports(O* Obj, I*& Intf) {
    Intf = dynamic_cast<I*>(Obj);
    return Intf != nullptr;
}

template <class I, class O> bool Supports(O* Obj, TIntfPtr<I>& Intf) {
    Intf = TIntfPtr<I>(dynamic_cast<I*>(Obj));
    return static_cast<bool>(Intf);
}

} // namespace kx
