// Object.h: TObject, the root of every platform class, and its class references.
//
// Construction runs in two phases because the original object model dispatches virtual calls made
// from constructors to the most derived class, and the system relies on that (virtual factories
// called while constructing). So a C++ constructor only initialises members; the original
// constructor body lives in a virtual Create(...) that first calls its base's Create. New<T>(...)
// runs `new T`, then Create(...), then AfterConstruction(). If Create throws, Destroy() runs on the
// partly made object (as the original destructor did) and it is deleted. Free() runs
// BeforeDestruction() and the virtual Destroy() chain, then deletes; the C++ destructor releases
// only what members own. Free() on nullptr does nothing.
//
// A class reference (TClassRef) names a class, knows its parent and can make a new instance of it
// (member initialisation only; the caller then runs the right Create). It also carries the class's
// published properties (TypInfo.h), which the component stream reader and writer work from; a class
// declares them with TClassBuilder in its StaticClass(). Classes that the stream reader or a registry
// must find by name register their reference with RegisterClass().
#pragma once

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kx {

class TObject;
struct TPropInfo;

class TClassRef {
public:
    using TFactory = TObject* (*)();

    TClassRef(const char16_t* Name, const TClassRef* Parent, TFactory Factory);
    TClassRef(const char16_t* Name, const TClassRef* Parent, TFactory Factory, std::vector<TPropInfo>&& Props);
    ~TClassRef();
    TClassRef(const TClassRef&) = delete;
    TClassRef& operator=(const TClassRef&) = delete;

    const String& ClassName() const { return FName; }
    const TClassRef* ClassParent() const { return FParent; }
    bool InheritsFrom(const TClassRef& Ancestor) const;
    // A new instance with members initialised and no Create run; nullptr for abstract classes.
    TObject* NewInstance() const { return FFactory ? FFactory() : nullptr; }
    bool IsAbstract() const { return FFactory == nullptr; }

    // Published properties declared by this class itself, in declaration order.
    const std::vector<TPropInfo>& OwnProperties() const { return *FProps; }
    // All published properties in stream order: the ancestors' first; a property that a descendant
    // declares again (to change its default or stored rule) keeps the ancestor's place.
    std::vector<const TPropInfo*> Properties() const;
    // The property of that name (ASCII case ignored) in this class or an ancestor; nullptr if none.
    const TPropInfo* FindProperty(const String& Name) const;

private:
    String FName;
    const TClassRef* FParent;
    TFactory FFactory;
    std::unique_ptr<std::vector<TPropInfo>> FProps; // never null
};

class TObject {
public:
    TObject() = default;
    virtual ~TObject();
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    static const TClassRef& StaticClass();
    virtual const TClassRef& ClassType() const { return StaticClass(); }
    const String& ClassName() const { return ClassType().ClassName(); }
    bool InheritsFrom(const TClassRef& Ancestor) const { return ClassType().InheritsFrom(Ancestor); }

    virtual void Create() {}
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
    virtual void Destroy() {}

    // Runs BeforeDestruction() and Destroy(), then deletes this object.
    void Free();
};

// Ends an owned object's life through Free(), so its Destroy() chain runs as with a manual Free().
// The owning pointer calls it where nothing may throw (its destructor, reset), so what the chain
// raises goes to the clean-up hook.
template <class T> struct TFreeDeleter {
    void operator()(T* Obj) const noexcept {
        RunCleanupReporting([Obj] { Obj->Free(); });
    }
};

// The owning pointer for a sub-object a platform object makes for itself. Members are destroyed
// after the owner's Destroy() chain ran, in reverse order of declaration; a part that must go
// earlier (it refers to something Destroy() tears down) is reset in Destroy() with the reason.
template <class T> using TOwnedPtr = std::unique_ptr<T, TFreeDeleter<T>>;

// Frees Obj (when not null) and sets the pointer to nullptr.
template <class T> void FreeAndNil(T*& Obj) {
    T* Tmp = Obj;
    Obj = nullptr;
    if (Tmp) {
        Tmp->Free();
    }
}

namespace detail {
// Runs the second construction phase of a freshly allocated object; frees it when that throws.
template <class T, class... A> T* Construct(T* Obj, A&&... Args) {
    try {
        Obj->Create(std::forward<A>(Args)...);
        Obj->AfterConstruction();
    } catch (...) {
        Obj->Destroy();
        delete Obj;
        throw;
    }
    return Obj;
}
} // namespace detail

template <class T, class... A> T* New(A&&... Args) {
    return detail::Construct(new T(), std::forward<A>(Args)...);
}

// Makes the class reference of T: name, parent and a factory for concrete classes.
// Use inside T::StaticClass(): `static const TClassRef Ref = MakeClassRef<TFoo>(u"TFoo", &TBase::StaticClass());`
template <class T> TClassRef MakeClassRef(const char16_t* Name, const TClassRef* Parent) {
    if constexpr (std::is_abstract_v<T>) {
        return TClassRef(Name, Parent, nullptr);
    } else {
        return TClassRef(Name, Parent, []() -> TObject* { return new T(); });
    }
}

// Names of classes, components and properties compare without regard to ASCII case.
bool SameIdentText(const String& A, const String& B);

// The process's class registry: classes found by name (names compare without regard to ASCII case).
void RegisterClass(const TClassRef& Class);
void UnRegisterClass(const TClassRef& Class);
const TClassRef* GetClass(const String& Name);  // nullptr when not registered
const TClassRef& FindClass(const String& Name); // throws EClassNotFound "Class %s not found"

} // namespace kx
