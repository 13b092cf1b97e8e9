/*
 * Implements counted owner objects and the extensions aggregated into them. The owner's slot
 * vector is the state they share: an extension enters it from its own AfterConstruction and leaves
 * it in BeforeDestruction, while the removal routines blank a slot before freeing what it held. A
 * query on an owner searches its slots, and a query on an extension goes back through the
 * controller to that same search. Reading a stream reuses an extension already present or makes
 * one with NewExtension, which checks class and owner kind before Create runs.
 */
#include "dataprovider/ExtensiblePersistent.h"

#include "dataprovider/DataItems.h"
#include "dataprovider/PxDataProviderInternal.h"
#include "platform/classes/Filer.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace kx {

using namespace pxdp;

// TExtensibleInterfacedPersistent

const TClassRef& TExtensibleInterfacedPersistent::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TExtensibleInterfacedPersistent>(u"TExtensibleInterfacedPersistent", &TPersistent::StaticClass());
    return Ref;
}

int TExtensibleInterfacedPersistent::AddRef() {
    return ++FRefCount;
}

int TExtensibleInterfacedPersistent::Release() {
    // The result is kept in a local because Free may destroy the object, after which FRefCount can
    // no longer be read. From 2 the call returns 1; from 1 it frees the object and returns 0.
    const int Count = --FRefCount;
    if (Count == 0) {
        Free();
    }
    return Count;
}

HRESULT TExtensibleInterfacedPersistent::QueryInterface(const TGUID& IID, IInterface*& Obj) {
    return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

void TExtensibleInterfacedPersistent::AfterConstruction() {
    TPersistent::AfterConstruction();
    // Runs while the construction reference is still held, so an AddRef and Release pair made by a
    // new extension goes 1, 2, 1 and does not free the object.
    CreateExtensions();
    // A plain decrement, because Release would free the new object on reaching 0.
    --FRefCount;
}

void TExtensibleInterfacedPersistent::BeforeDestruction() {
    if (FRefCount.load() != 0) {
        throw EInvalidPointer(u"Invalid pointer operation");
    }
    TPersistent::BeforeDestruction();
}

void TExtensibleInterfacedPersistent::Destroy() {
    // Extensions go before the base part, while the owner can still take their DetachExtension
    // calls.
    ClearExtensions();
    TPersistent::Destroy();
}

bool TExtensibleInterfacedPersistent::IsExtensionStreamable(TAggregatedPersistentEx* Extension) const {
    // Reading looks the class up by the same name, so an extension whose class is not registered
    // is left out of the stream.
    return GetClass(Extension->ClassName()) != nullptr;
}

bool TExtensibleInterfacedPersistent::GetOwnInterface(const TGUID& IID, IInterface*& Obj) {
    // The cast works on the dynamic type, so framework interfaces added by a descendant are found
    // without an override; an IID outside the table needs one.
    return CastToPxInterface(this, IID, Obj);
}

bool TExtensibleInterfacedPersistent::GetInterface(const TGUID& IID, IInterface*& Obj) {
    if (GetOwnInterface(IID, Obj)) {
        return true;
    }
    for (int I = ExtensionCount() - 1; I >= 0; --I) {
        TAggregatedPersistentEx* Extension = FAdditionalIntfImpl[I];
        // A slot is null while its extension is being freed, so a query made during that
        // destruction passes it over.
        if (!Extension || Extension->HiddenFromQuery()) {
            continue;
        }
        // GetInterface and not QueryInterface: the latter forwards to the controller, which is
        // this object, and would recurse without end.
        if (Extension->GetInterface(IID, Obj)) {
            return true;
        }
    }
    Obj = nullptr;
    return false;
}

void TExtensibleInterfacedPersistent::AddExtension(TAggregatedPersistentEx* Extension) {
    if (IndexOfExtensionClass(Extension->ClassType()) >= 0) {
        throw EPxException(SImplementationExists);
    }
    FAdditionalIntfImpl.push_back(Extension);
}

void TExtensibleInterfacedPersistent::RemoveExtension(TAggregatedPersistentEx* Extension) {
    // The null test below is needed because a null argument would match a slot blanked by a
    // removal still in progress.
    auto Slot = std::find(FAdditionalIntfImpl.begin(), FAdditionalIntfImpl.end(), Extension);
    if (!Extension || Slot == FAdditionalIntfImpl.end()) {
        return;
    }
    *Slot = nullptr;
    // With the slot already blank, the DetachExtension call made during destruction finds no
    // match, so the slot is erased once, below.
    Extension->Free();
    // Freeing may have changed the list; the empty slot is found again.
    Slot = std::find(FAdditionalIntfImpl.begin(), FAdditionalIntfImpl.end(), nullptr);
    if (Slot != FAdditionalIntfImpl.end()) {
        FAdditionalIntfImpl.erase(Slot);
    }
}

int TExtensibleInterfacedPersistent::IndexOfExtensionClass(const TClassRef& AClass) const {
    for (int I = ExtensionCount() - 1; I >= 0; --I) {
        // The test runs one way. If B is a base of D, a present D is found when asking for B, but
        // a present B is not found when asking for D.
        if (FAdditionalIntfImpl[I] && FAdditionalIntfImpl[I]->InheritsFrom(AClass)) {
            return I;
        }
    }
    return -1;
}

void TExtensibleInterfacedPersistent::ClearExtensions() {
    // Starts again from the back each round and holds no iterator across Free, since freeing one
    // extension may change the list.
    while (!FAdditionalIntfImpl.empty()) {
        TAggregatedPersistentEx* Extension = FAdditionalIntfImpl.back();
        FAdditionalIntfImpl.back() = nullptr;
        if (Extension) {
            Extension->Free();
        }
        auto Slot = std::find(FAdditionalIntfImpl.rbegin(), FAdditionalIntfImpl.rend(), nullptr);
        if (Slot != FAdditionalIntfImpl.rend()) {
            // The base of a reverse iterator lies one past its element. With three slots and the
            // last one null, Slot.base() is position 3 and next(Slot).base() is position 2, the
            // slot to erase.
            FAdditionalIntfImpl.erase(std::next(Slot).base());
        }
    }
}

void TExtensibleInterfacedPersistent::DetachExtension(TAggregatedPersistentEx* Extension) {
    auto Slot = std::find(FAdditionalIntfImpl.begin(), FAdditionalIntfImpl.end(), Extension);
    if (Slot != FAdditionalIntfImpl.end()) {
        // Erases without freeing, because the extension calling this is already being destroyed.
        FAdditionalIntfImpl.erase(Slot);
    }
}

bool TExtensibleInterfacedPersistent::HasStreamableExtension() const {
    return std::any_of(FAdditionalIntfImpl.begin(), FAdditionalIntfImpl.end(),
                       [this](TAggregatedPersistentEx* E) { return E && IsExtensionStreamable(E); });
}

void TExtensibleInterfacedPersistent::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // The last argument says whether there is anything to write, so an object without streamable
    // extensions stores no empty collection.
    Filer->DefineProperty(
        u"Extensions", [this](TReader& Reader) { ReadExtensions(Reader); },
        [this](TWriter& Writer) { WriteExtensions(Writer); }, HasStreamableExtension());
}

void TExtensibleInterfacedPersistent::ReadExtensions(TReader& Reader) {
    // Extensions count on this object. Without the lock, a temporary reference taken at count 0
    // would go 0, 1, 0 and free the object in the middle of reading.
    TRefCountLock Lock(this);
    ReadCollectionStart(Reader);
    while (!Reader.EndOfList()) {
        const TClassRef& Class = ReadElementClass(Reader, TAggregatedPersistentEx::StaticClass());
        // An extension made earlier, for example by CreateExtensions, is reused and only has its
        // properties read; making a second one would raise the duplicate error.
        const int Index = IndexOfExtensionClass(Class);
        TAggregatedPersistentEx* Extension = Index >= 0 ? FAdditionalIntfImpl[Index] : NewExtension(Class, this);
        ReadElementRest(Reader, Extension);
    }
    Reader.ReadListEnd();
}

void TExtensibleInterfacedPersistent::WriteExtensions(TWriter& Writer) {
    Writer.WriteValue(vaCollection);
    TPropPathClear Clear(Writer);
    // Loops over a copy of the pointers, so a change to the list while an element is written
    // cannot invalidate the iteration.
    for (TAggregatedPersistentEx* Extension : std::vector<TAggregatedPersistentEx*>(FAdditionalIntfImpl)) {
        if (Extension && IsExtensionStreamable(Extension)) {
            WriteElement(Writer, Extension);
        }
    }
    Writer.WriteListEnd();
}

// TAggregatedPersistent

const TClassRef& TAggregatedPersistent::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAggregatedPersistent>(u"TAggregatedPersistent", &TPersistent::StaticClass());
    return Ref;
}

HRESULT TAggregatedPersistent::QueryInterface(const TGUID& IID, IInterface*& Obj) {
    if (!FController) {
        Obj = nullptr;
        return E_NOINTERFACE;
    }
    return FController->QueryInterface(IID, Obj);
}

int TAggregatedPersistent::AddRef() {
    // Without a controller nothing is counted, and -1 tells the caller that references do not
    // govern this object's life.
    return FController ? FController->AddRef() : -1;
}

int TAggregatedPersistent::Release() {
    // The controller may free itself in this call and take this extension with it, so no member
    // may be touched afterwards.
    return FController ? FController->Release() : -1;
}

bool TAggregatedPersistent::GetInterface(const TGUID& IID, IInterface*& Obj) {
    return CastToPxInterface(this, IID, Obj);
}

// TAggregatedPersistentEx

const TClassRef& TAggregatedPersistentEx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAggregatedPersistentEx>(u"TAggregatedPersistentEx", &TAggregatedPersistent::StaticClass());
    return Ref;
}

void TAggregatedPersistentEx::Create(TExtensibleInterfacedPersistent* AOwner) {
    TAggregatedPersistent::Create();
    // Refused before anything refers to it, so New frees the duplicate whole.
    if (AOwner && AOwner->IndexOfExtensionClass(ClassType()) >= 0) {
        throw EPxException(SImplementationExists);
    }
    // Set only after the duplicate test: a refused extension keeps a null owner, so
    // BeforeDestruction does not try to detach it.
    FOwner = AOwner;
    FController = AOwner ? static_cast<IInterface*>(AOwner) : nullptr;
}

void TAggregatedPersistentEx::AfterConstruction() {
    TAggregatedPersistent::AfterConstruction();
    if (FOwner) {
        // Attaching waits until Create is complete, so the owner does not list a half-made
        // extension. AddExtension repeats the duplicate test for anything attached in between.
        FOwner->AddExtension(this);
    }
}

void TAggregatedPersistentEx::BeforeDestruction() {
    if (FOwner) {
        // Freeing an extension directly is therefore allowed: it leaves the list first and the
        // owner keeps no dangling pointer.
        FOwner->DetachExtension(this);
    }
    TAggregatedPersistent::BeforeDestruction();
}

TAggregatedPersistentEx* NewExtension(const TClassRef& Class, TExtensibleInterfacedPersistent* AOwner) {
    TObject* Obj = Class.NewInstance();
    auto* Extension = dynamic_cast<TAggregatedPersistentEx*>(Obj);
    // Tested before Create has run, so a plain delete is enough here, and AcceptsOwner must not
    // rely on anything Create sets.
    if (!Extension || !Extension->AcceptsOwner(AOwner)) {
        delete Obj;
        throw EReadError(SInvalidClassType);
    }
    return detail::Construct(Extension, AOwner);
}

// TPxDataItemAggregatedObject

const TClassRef& TPxDataItemAggregatedObject::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxDataItemAggregatedObject>(u"TPxDataItemAggregatedObject",
                                                                           &TAggregatedPersistentEx::StaticClass());
    return Ref;
}

HRESULT TPxDataItemAggregatedObject::QueryInterface(const TGUID& IID, IInterface*& Obj) {
    if (GetInterface(IID, Obj)) {
        return S_OK;
    }
    // Passing this on would let the owner search its other extensions, and the caller could get
    // the context interface of a different one.
    if (IsContextSensitiveIntf(IID)) {
        Obj = nullptr;
        return E_NOINTERFACE;
    }
    return TAggregatedPersistentEx::QueryInterface(IID, Obj);
}

bool TPxDataItemAggregatedObject::AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const {
    // A null owner fails the cast too, so NewExtension cannot make this kind without an item.
    return dynamic_cast<const TPxBaseDataItem*>(AOwner) != nullptr;
}

IPxDataItem* TPxDataItemAggregatedObject::OwnerAsItem() const {
    return Supports<IPxDataItem>(Owner());
}

// TPxDataItemsAggregatedObject

const TClassRef& TPxDataItemsAggregatedObject::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxDataItemsAggregatedObject>(u"TPxDataItemsAggregatedObject",
                                                                            &TAggregatedPersistentEx::StaticClass());
    return Ref;
}

bool TPxDataItemsAggregatedObject::AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const {
    return dynamic_cast<const TPxBaseDataItems*>(AOwner) != nullptr;
}

IPxDataItems* TPxDataItemsAggregatedObject::OwnerAsItems() const {
    return Supports<IPxDataItems>(Owner());
}

TPxBaseDataItems* TPxDataItemsAggregatedObject::OwnerItemsObject() const {
    auto* Items = dynamic_cast<TPxBaseDataItems*>(Owner());
    // Reached for a null owner as well as for one of another class.
    if (!Items) {
        throw EInvalidCast(u"Invalid class typecast");
    }
    return Items;
}

} // namespace kx
