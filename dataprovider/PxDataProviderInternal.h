// PxDataProviderInternal.h: what the framework's sources share: the message texts, the interface
// table behind own-interface queries, and the element form of the streamed collections
// ("Extensions", "Items", "SubItems": lists opened by the property "ClassName").
#pragma once

#include "dataprovider/PxDataProviderIntf.h"
#include "platform/classes/Filer.h"

namespace kx::pxdp {

inline constexpr const char16_t* SItemCannotBeDeleted = u"Item cannot be deleted";
inline constexpr const char16_t* SListIndexOutOfBounds = u"List index out of bounds (%d)";
inline constexpr const char16_t* SContextNameExists = u"A context with that name already exists";
inline constexpr const char16_t* SContextWithoutOwner = u"Cannot create a context without a context list owner";
inline constexpr const char16_t* SProviderBeforeContext = u"You must specify a provider before setting the context";
inline constexpr const char16_t* SNoContextNamed = u"Provider has no context named \"%s\"";
inline constexpr const char16_t* SNoContexts = u"Provider does not support contexts";
inline constexpr const char16_t* SContextOfOtherProvider = u"The specified context is not part of the same provider";
inline constexpr const char16_t* SProviderBeforeItem = u"You must specify a provider before setting the item";
inline constexpr const char16_t* SItemNotFound = u"Item not found in the selected context";
inline constexpr const char16_t* SViewListOutOfSync = u"ViewList out of sync";
inline constexpr const char16_t* SImplementationExists = u"Implementation of that class already exists";
inline constexpr const char16_t* SExpectedCollection = u"Expected collection";
inline constexpr const char16_t* SMissingClassName = u"Missing ClassName property";
inline constexpr const char16_t* SInvalidClassType = u"Invalid class type";
inline constexpr const char16_t* SNoTextInterface = u"(item does not support the IPxDataItemText interface)";
inline constexpr const char16_t* SUnknownOwner = u"Unknown";

// The framework interface with identity IID that Obj's class implements (no reference added).
bool CastToPxInterface(TObject* Obj, const TGUID& IID, IInterface*& Out);

// Reading: the collection marker ("Expected collection" otherwise).
void ReadCollectionStart(TReader& Reader);
// Reading one element's start: the list, "ClassName" and the class, which must descend from
// Required and be concrete ("Missing ClassName property", "Invalid class type").
const TClassRef& ReadElementClass(TReader& Reader, const TClassRef& Required);
// The element's remaining properties and its end.
void ReadElementRest(TReader& Reader, TPersistent* Instance);
// Writing one element: the list, "ClassName", the object's properties, the end.
void WriteElement(TWriter& Writer, TPersistent* Instance);

// Clears the writer's property path while nested elements are written, so their properties
// carry plain names; puts it back in every case.
class TPropPathClear {
public:
    explicit TPropPathClear(TWriter& Writer) : FWriter(Writer), FOld(Writer.PropPath()) {
        Writer.SetPropPath(String());
    }
    ~TPropPathClear() { FWriter.SetPropPath(FOld); }
    TPropPathClear(const TPropPathClear&) = delete;
    TPropPathClear& operator=(const TPropPathClear&) = delete;

private:
    TWriter& FWriter;
    String FOld;
};

// Keeps an extensible object's count locked for a scope.
class TRefCountLock {
public:
    explicit TRefCountLock(TExtensibleInterfacedPersistent* Obj);
    ~TRefCountLock();
    TRefCountLock(const TRefCountLock&) = delete;
    TRefCountLock& operator=(const TRefCountLock&) = delete;

private:
    TExtensibleInterfacedPersistent* FObj;
};

// Runs Work with Consumer and Context pushed on Provider (nothing pushed without a provider); the
// pops run also when Work fails.
template <class F>
void Within(IPxDataProvider* Provider, IPxDataConsumer* Consumer, IPxDataContext* Context, F&& Work) {
    if (!Provider) {
        Work();
        return;
    }
    SelectConsumerAndContext(Provider, Consumer, Context);
    try {
        Work();
    } catch (...) {
        ReleaseConsumerAndContext(Provider);
        throw;
    }
    ReleaseConsumerAndContext(Provider);
}

// Announces a change to Provider (when there is one) around Change.
template <class F>
void Announce(IPxDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Subject, F&& Change) {
    if (Provider) {
        Provider->NotifyChanging(Reason, Subject);
    }
    Change();
    if (Provider) {
        Provider->NotifyChanged(Reason, Subject);
    }
}

} // namespace kx::pxdp
