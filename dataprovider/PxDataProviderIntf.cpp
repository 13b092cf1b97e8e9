/*
 * Supplies the routines that bracket work on a provider, decide an item's visibility, match
 * interface identities and stream single elements. Select and Release change the consumer first
 * and the context second, and undo the first step when the second fails. An element is read in two
 * halves: ReadElementClass leaves its list open so that the caller can find or make the instance,
 * and ReadElementRest then fills it and closes the list.
 */
#include "dataprovider/PxDataProviderIntf.h"

#include "dataprovider/ExtensiblePersistent.h"
#include "dataprovider/PxDataProviderInternal.h"

namespace kx {

void SelectConsumerAndContext(IPxDataProvider* Provider, IPxDataConsumer* Consumer, IPxDataContext* Context) {
    Provider->PushConsumer(Consumer);
    try {
        Provider->PushContext(Context);
    } catch (...) {
        Provider->PopConsumer();
        throw;
    }
}

void ReleaseConsumerAndContext(IPxDataProvider* Provider) {
    // Fetched before the pop, since afterwards the provider no longer reports it and a failed
    // context pop could not be undone.
    IPxDataConsumer* Consumer = Provider->CurrentConsumer();
    Provider->PopConsumer();
    try {
        Provider->PopContext();
    } catch (...) {
        Provider->PushConsumer(Consumer);
        throw;
    }
}

bool IsContextSensitiveIntf(const TGUID& IID) {
    return IsEqualGUID(IID, IPxDataContextSensitive::IID);
}

int ItemVisibleState(IPxDataItem* Item) {
    if (!Item) {
        return 3;
    }
    int State = 3;
    IPxDataItems* Owner = Item->OwnerItems();
    IPxDataProvider* Provider = Owner ? Owner->OwnerProvider() : nullptr;
    if (Provider) {
        if (auto* Query = Supports<IItemVisibilityQuery>(Provider->CurrentConsumer())) {
            State = Query->ItemVisibility(Item);
        }
    }
    // A consumer's 0 or 1 is returned at once. With 2 or 3 the item may decide, and the value
    // stands if the item has no opinion.
    if (State != 2 && State != 3) {
        return State;
    }
    if (auto* Own = Supports<IItemOwnVisibility>(Item)) {
        return Own->OwnVisibility();
    }
    return State;
}

namespace pxdp {

namespace {

template <class... I> bool CastTo(TObject* Obj, const TGUID& IID, IInterface*& Out) {
    Out = nullptr;
    // The comma makes a matching IID count as true even when the cast yields null, so the fold
    // stops at the first match.
    const bool Known = ((IsEqualGUID(IID, I::IID) ? (Out = dynamic_cast<I*>(Obj), true) : false) || ...);
    return Known && Out;
}

} // namespace

bool CastToPxInterface(TObject* Obj, const TGUID& IID, IInterface*& Out) {
    // An interface must be listed here to be found by its IID through this table.
    return CastTo<IPxDataProvider, IPxDataProviderNotify, IPxDataItems, IPxDataIDSearch, IPxDataItem, IPxDataItemText,
                  IPxDataItemImage, IPxDataItemsImages, IPxDataItemsRenderer, IPxDataItemsManagement,
                  IPxDataContextSensitive, IPxDataConsumer, IPxDataConsumerProvider, IPxDataConsumerItemSelect,
                  IPxDataConsumerViewList, IPxDataConsumerClientNotify, IPxDataContexts, IPxDataContextsManager,
                  IPxDataContext, IPxDataContextManager, IItemVisibilityQuery, IItemOwnVisibility, ISelfDrawingItem,
                  IInterfaceComponentReference>(Obj, IID, Out);
}

void ReadCollectionStart(TReader& Reader) {
    if (Reader.ReadValue() != vaCollection) {
        throw EReadError(SExpectedCollection);
    }
}

const TClassRef& ReadElementClass(TReader& Reader, const TClassRef& Required) {
    Reader.ReadListBegin();
    // ClassName has to come first, because the object that receives the other properties is chosen
    // by it.
    if (!SameIdentText(Reader.ReadStr(), u"ClassName")) {
        throw EReadError(SMissingClassName);
    }
    const TClassRef& Class = FindClass(Reader.ReadString());
    if (!Class.InheritsFrom(Required) || Class.IsAbstract()) {
        throw EReadError(SInvalidClassType);
    }
    return Class;
}

void ReadElementRest(TReader& Reader, TPersistent* Instance) {
    while (!Reader.EndOfList()) {
        Reader.ReadProperty(Instance);
    }
    Reader.ReadListEnd();
}

void WriteElement(TWriter& Writer, TPersistent* Instance) {
    Writer.WriteListBegin();
    Writer.WritePropName(u"ClassName");
    Writer.WriteString(Instance->ClassName());
    Writer.WriteProperties(Instance);
    Writer.WriteListEnd();
}

TRefCountLock::TRefCountLock(TExtensibleInterfacedPersistent* Obj) : FObj(Obj) {
    FObj->LockRefCount();
}

TRefCountLock::~TRefCountLock() {
    // Decrements without freeing: an object at 0 goes to 1 for the scope and is back at 0, still
    // alive, afterwards.
    FObj->UnlockRefCount();
}

} // namespace pxdp

} // namespace kx
