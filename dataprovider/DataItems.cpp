/*
 * Keeps a provider's tree of items: items sit in lists, and an item's children sit in a further
 * list held by an extension of that item. Lookups by path, by index path or by recursive search go
 * down through those extensions, and a removed context is passed down the same way. Changes made
 * through the management extension are bracketed by notices to the provider, while a list's own
 * store, drop and move methods send none. Streaming nests like the tree, an item writing its child
 * list as a one-element collection. A child list and its extension each clear the other's pointer
 * before going, so either may be destroyed first.
 */
#include "dataprovider/DataItems.h"

#include "dataprovider/PxDataProviderInternal.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

namespace kx {

using namespace pxdp;

namespace {

// The 16 bytes of a GUID in memory order, two upper-case hexadecimal digits each.
String GuidToHex(const TGUID& Guid) {
    Byte Bytes[16];
    // Shifting puts the low byte first whatever the byte order of the machine: a D1 of 0x12345678
    // gives the bytes 78 56 34 12 and so the text "78563412". D2 and D3 are treated alike; D4 is
    // already a byte array and keeps its order.
    for (int I = 0; I < 4; ++I) {
        Bytes[I] = static_cast<Byte>(Guid.D1 >> (8 * I));
    }
    Bytes[4] = static_cast<Byte>(Guid.D2);
    Bytes[5] = static_cast<Byte>(Guid.D2 >> 8);
    Bytes[6] = static_cast<Byte>(Guid.D3);
    Bytes[7] = static_cast<Byte>(Guid.D3 >> 8);
    for (int I = 0; I < 8; ++I) {
        Bytes[8 + I] = Guid.D4[I];
    }
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    String Result;
    for (Byte B : Bytes) {
        Result += Digits[B >> 4];
        Result += Digits[B & 15];
    }
    return Result;
}

// Runs Work with no context pushed on Provider, popping it also when Work fails.
template <class F> void WithNilContext(IPxDataProvider* Provider, F&& Work) {
    // A list without a provider has no context to set aside, so the work runs directly.
    if (!Provider) {
        Work();
        return;
    }
    Provider->PushContext(nullptr);
    try {
        Work();
    } catch (...) {
        Provider->PopContext();
        throw;
    }
    Provider->PopContext();
}

// Gives null both for a null item and for an item without a child list, so callers can test the
// result alone.
IPxDataItems* ItemSubItemsOf(IPxDataItem* Item) {
    return Item ? Supports<IPxDataItems>(Item) : nullptr;
}

} // namespace

// TPxBaseDataItem

const TClassRef& TPxBaseDataItem::StaticClass() {
    // Built on the first call and shared afterwards. Each class thus has a single reference
    // object, which lets ReadSubItems compare classes by address.
    static const TClassRef Ref =
        TClassBuilder<TPxBaseDataItem>(u"TPxBaseDataItem", &TExtensibleInterfacedPersistent::StaticClass())
            .StrProp(u"ID", &TPxBaseDataItem::ID, &TPxBaseDataItem::SetID)
            .Build();
    return Ref;
}

void TPxBaseDataItem::Create(IPxDataItems* AOwner) {
    TExtensibleInterfacedPersistent::Create();
    // The plain pointer is set in every case. The counted one stays empty for lists such as
    // TPxDataItemsList that do not count their items, so an item does not keep its owning list
    // alive there.
    FItems = AOwner;
    if (AOwner && AOwner->ItemsRefCounted()) {
        FItemsIntf = AOwner;
    }
}

void TPxBaseDataItem::AfterConstruction() {
    NewItemID();
    TExtensibleInterfacedPersistent::AfterConstruction();
}

void TPxBaseDataItem::NewItemID() {
    FID = GuidToHex(CreateGUID());
}

int TPxBaseDataItem::AddRef() {
    // The list decides whether items are counted. The answer -1 means that no count was changed.
    if (!FItems || !FItems->ItemsRefCounted()) {
        return -1;
    }
    int Count = 0;
    WithNilContext(FItems->OwnerProvider(), [&] { Count = TExtensibleInterfacedPersistent::AddRef(); });
    return Count;
}

int TPxBaseDataItem::Release() {
    if (!FItems || !FItems->ItemsRefCounted()) {
        return -1;
    }
    // The count drops while the context is pushed; the item frees itself only after the pop.
    int Count = 0;
    WithNilContext(FItems->OwnerProvider(), [&] {
        UnlockRefCount();
        Count = RefCount();
    });
    // Count is a local copy because the item no longer exists after Free; nothing past this point
    // may touch a member.
    if (Count == 0) {
        Free();
    }
    return Count;
}

// Linear search from the end of the list. The answer is -1 without a list, and also for an item
// that was made for the list but is not stored yet, which is what AddItem checks for.
int TPxBaseDataItem::IndexInOwner() const {
    if (!FItems) {
        return -1;
    }
    for (int I = FItems->ItemCount() - 1; I >= 0; --I) {
        if (FItems->ItemAt(I) == static_cast<const IPxDataItem*>(this)) {
            return I;
        }
    }
    return -1;
}

// Extensions may hold weak pointers to the context, as the per-context text does, so each has to
// hear of the removal. The child list then passes it to its own items, which carries it through
// the whole subtree.
void TPxBaseDataItem::ContextRemoved(IPxDataContext* Context) {
    for (int I = 0; I < ExtensionCount(); ++I) {
        if (auto* Extension = dynamic_cast<TPxDataItemAggregatedObject*>(Extensions(I))) {
            Extension->ContextRemoved(Context);
        }
    }
    if (IPxDataItems* Sub = ItemSubItemsOf(this)) {
        Sub->ContextRemoved(Context);
    }
}

// Starts at the parent of Item, so an item is not its own ancestor, and a null item gives false.
// With A holding B and B holding C, A is an ancestor of C only when DirectOnly is false: the first
// parent found is B, the next is A.
bool TPxBaseDataItem::IsAncestorOf(IPxDataItem* Item, bool DirectOnly) {
    IPxDataItems* Owner = Item ? Item->OwnerItems() : nullptr;
    IPxDataItem* Parent = Owner ? Owner->ParentItem() : nullptr;
    if (Parent == static_cast<IPxDataItem*>(this)) {
        return true;
    }
    if (DirectOnly) {
        return false;
    }
    while (Parent) {
        if (Parent == static_cast<IPxDataItem*>(this)) {
            return true;
        }
        Owner = Parent->OwnerItems();
        Parent = Owner ? Owner->ParentItem() : nullptr;
    }
    return false;
}

void TPxBaseDataItem::RevertToAncestor() {
    for (int I = 0; I < ExtensionCount(); ++I) {
        if (auto* Sensitive = dynamic_cast<IPxDataContextSensitive*>(Extensions(I))) {
            Sensitive->RevertToAncestor();
        }
    }
}

bool TPxBaseDataItem::IsEqualToAncestor() {
    // The first extension that differs decides. An item without context sensitive extensions
    // counts as equal.
    for (int I = 0; I < ExtensionCount(); ++I) {
        auto* Sensitive = dynamic_cast<IPxDataContextSensitive*>(Extensions(I));
        if (Sensitive && !Sensitive->IsEqualToAncestor()) {
            return false;
        }
    }
    return true;
}

TPersistent* TPxBaseDataItem::GetOwner() const {
    if (!FItems) {
        return TExtensibleInterfacedPersistent::GetOwner();
    }
    // The owner is the component behind the provider, not the list, and is null when the provider
    // offers no component reference.
    auto* Reference = Supports<IInterfaceComponentReference>(FItems->OwnerProvider());
    return Reference ? Reference->GetComponent() : nullptr;
}

String TPxBaseDataItem::GetNamePath() const {
    auto* Component = dynamic_cast<TComponent*>(GetOwner());
    const String Owner = Component ? Component->Name() : String(SUnknownOwner);
    return Owner + u": Item[" + FID + u"]";
}

void TPxBaseDataItem::DefineProperties(TFiler* Filer) {
    TExtensibleInterfacedPersistent::DefineProperties(Filer);
    // The last argument tests whether a child list exists, not whether it holds anything, so an
    // empty child list is written too.
    Filer->DefineProperty(
        u"SubItems", [this](TReader& Reader) { ReadSubItems(Reader); },
        [this](TWriter& Writer) { WriteSubItems(Writer); }, ItemSubItemsOf(this) != nullptr);
}

void TPxBaseDataItem::ReadSubItems(TReader& Reader) {
    // Holds the item's count above zero for the whole read, so DeleteAt and RemoveItem refuse the
    // item while its children are still arriving.
    TRefCountLock Lock(this);
    ReadCollectionStart(Reader);
    // The class comes first in the stream and must be known before the rest is read, because it
    // decides whether the present child list can take the data.
    const TClassRef& Class = ReadElementClass(Reader, TPxBaseDataItems::StaticClass());
    const int Index = IndexOfExtensionClass(TPxBaseDataItemSubItems::StaticClass());
    auto* Sub = Index >= 0 ? static_cast<TPxBaseDataItemSubItems*>(Extensions(Index)) : nullptr;
    // A child list of another class cannot be reused, so it is dropped with its extension. One of
    // the same class stays, and ReadItems adds to whatever it already holds.
    if (Sub && &Sub->Items()->Implementer()->ClassType() != &Class) {
        RemoveExtension(Sub);
        Sub = nullptr;
    }
    if (!Sub) {
        auto* List = static_cast<TPxBaseDataItems*>(Class.NewInstance());
        // Constructing the list with this item as parent also makes the extension that holds it,
        // which is then picked up from FSubAggregate.
        detail::Construct(List, static_cast<IPxDataItem*>(this));
        Sub = List->FSubAggregate;
    }
    ReadElementRest(Reader, static_cast<TPxBaseDataItems*>(Sub->Items()->Implementer()));
    Reader.ReadListEnd();
}

void TPxBaseDataItem::WriteSubItems(TWriter& Writer) {
    // The child list is written as the single element of a collection, matching the one element
    // ReadSubItems reads between the collection start and the list end.
    Writer.WriteValue(vaCollection);
    {
        TPropPathClear Clear(Writer);
        WriteElement(Writer, dynamic_cast<TPersistent*>(ItemSubItemsOf(this)->Implementer()));
    }
    Writer.WriteListEnd();
}

// TPxBaseDataItems

const TClassRef& TPxBaseDataItems::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TPxBaseDataItems>(u"TPxBaseDataItems", &TExtensibleInterfacedPersistent::StaticClass());
    return Ref;
}

void TPxBaseDataItems::Create() {
    TExtensibleInterfacedPersistent::Create();
}

void TPxBaseDataItems::Create(IPxDataProvider* AProvider) {
    Create();
    FProvider = AProvider;
}

// A child list takes its provider from the list its parent is in. With a null parent, or a parent
// outside a list, it has no provider.
void TPxBaseDataItems::Create(IPxDataItem* AParent) {
    IPxDataItems* ParentList = AParent ? AParent->OwnerItems() : nullptr;
    Create(ParentList ? ParentList->OwnerProvider() : nullptr);
    FParent = AParent;
    if (ParentList && ParentList->ItemsRefCounted()) {
        FParentIntf = AParent;
    }
    if (auto* ParentObj = AParent ? dynamic_cast<TExtensibleInterfacedPersistent*>(AParent->Implementer()) : nullptr) {
        // The extension takes a counted reference to this list as it is created, which ties the
        // list's life to the parent item.
        FSubAggregate = New<TPxBaseDataItemSubItems>(ParentObj, static_cast<IPxDataItems*>(this));
    }
}

void TPxBaseDataItems::BeforeDestruction() {
    TExtensibleInterfacedPersistent::BeforeDestruction();
    // Emptying the field first leaves nothing to remove a second time. When the extension goes
    // first, its own BeforeDestruction has already set the field to null and this block is
    // skipped.
    if (TPxBaseDataItemSubItems* Sub = std::exchange(FSubAggregate, nullptr)) {
        // This list is going already: the extension must not let go of it a second time.
        Sub->FItems = nullptr;
        Sub->Owner()->RemoveExtension(Sub);
    }
}

bool TPxBaseDataItems::IsItemStreamable(IPxDataItem* Item) const {
    TObject* Obj = Item->Implementer();
    // Reading creates items from their class name, so the class must be registered. It must also
    // derive from TPxBaseDataItem, because WriteItems casts to that type without a further check.
    return GetClass(Obj->ClassName()) != nullptr && Obj->InheritsFrom(TPxBaseDataItem::StaticClass());
}

IPxDataItem* TPxBaseDataItems::ItemByPath(const String& Path) {
    IPxDataItems* Current = this;
    String Rest = Path;
    // Takes one part per round. For "A\B" the first round finds A with "B" left over and moves to
    // A's child list; the second finds B with nothing left and returns it. A path that ends
    // without a match on its last part, such as "..", gives null.
    while (Current && !Rest.empty()) {
        const size_t Sep = Rest.find_first_of(u"\\/");
        const String Part = Rest.substr(0, Sep);
        Rest = Sep == String::npos ? String() : Rest.substr(Sep + 1);
        if (Part == u"..") {
            IPxDataItem* Parent = Current->ParentItem();
            Current = Parent ? Parent->OwnerItems() : nullptr;
            continue;
        }
        // An empty part jumps to the top level wherever it stands, not just at the start: in
        // "A\\B", B is looked for at the top again. A list without a parent stays where it is.
        if (Part.empty()) {
            if (Current->ParentItem()) {
                IPxDataProvider* Provider = Current->OwnerProvider();
                Current = Provider ? Provider->TopLevelItems() : nullptr;
            }
            continue;
        }
        IPxDataItem* Found = nullptr;
        // IDs are compared without regard to case. Should two items share an ID, the one nearer
        // the end of the list wins.
        for (int I = Current->ItemCount() - 1; I >= 0 && !Found; --I) {
            IPxDataItem* Item = Current->ItemAt(I);
            if (SameText(Item->ItemID(), Part)) {
                Found = Item;
            }
        }
        // The current list is kept, so "A\X\B" without an X still finds B among the children of A.
        if (!Found) {
            continue;
        }
        if (Rest.empty()) {
            return Found;
        }
        Current = ItemSubItemsOf(Found);
    }
    return nullptr;
}

IPxDataItem* TPxBaseDataItems::ItemByIndexPath(const std::vector<int>& Indexes) {
    IPxDataItems* Current = this;
    IPxDataItem* Item = nullptr;
    for (size_t I = 0; I < Indexes.size(); ++I) {
        // Current is null once an item without children is passed, so a path longer than the tree
        // gives null rather than the last item reached. The indexes {2, 0} mean the first child of
        // the third item; an empty path also gives null.
        if (!Current || Indexes[I] < 0 || Indexes[I] >= Current->ItemCount()) {
            return nullptr;
        }
        Item = Current->ItemAt(Indexes[I]);
        Current = ItemSubItemsOf(Item);
    }
    return Item;
}

void TPxBaseDataItems::ContextRemoved(IPxDataContext* Context) {
    for (int I = 0; I < ExtensionCount(); ++I) {
        if (auto* Extension = dynamic_cast<TPxDataItemsAggregatedObject*>(Extensions(I))) {
            Extension->ContextRemoved(Context);
        }
    }
    for (int I = 0; I < ItemCount(); ++I) {
        ItemAt(I)->ContextRemoved(Context);
    }
}

IPxDataItem* TPxBaseDataItems::FindItem(const TPxDataItemID& ID, bool Recursive) {
    // An ID without separators is a path of one part, so the path lookup covers this list. Its own
    // items are therefore tried before any child list, and the child lists are then searched depth
    // first from the last item.
    if (IPxDataItem* Found = ItemByPath(ID)) {
        return Found;
    }
    if (!Recursive) {
        return nullptr;
    }
    for (int I = ItemCount() - 1; I >= 0; --I) {
        auto* Search = Supports<IPxDataIDSearch>(ItemSubItemsOf(ItemAt(I)));
        if (IPxDataItem* Found = Search ? Search->FindItem(ID, true) : nullptr) {
            return Found;
        }
    }
    return nullptr;
}

void TPxBaseDataItems::DefineProperties(TFiler* Filer) {
    TExtensibleInterfacedPersistent::DefineProperties(Filer);
    Filer->DefineProperty(
        u"Items", [this](TReader& Reader) { ReadItems(Reader); }, [this](TWriter& Writer) { WriteItems(Writer); },
        true);
}

void TPxBaseDataItems::ReadItems(TReader& Reader) {
    ReadCollectionStart(Reader);
    while (!Reader.EndOfList()) {
        const TClassRef& Class = ReadElementClass(Reader, TPxBaseDataItem::StaticClass());
        auto* Item = static_cast<TPxBaseDataItem*>(Class.NewInstance());
        detail::Construct(Item, static_cast<IPxDataItems*>(this));
        try {
            // Until it is stored the item belongs to nobody and has to be freed here on failure;
            // afterwards the list owns it. Storing before the rest is read means the item already
            // has its place in the list while its properties and children load.
            StoreItem(Item);
        } catch (...) {
            Item->Free();
            throw;
        }
        ReadElementRest(Reader, Item);
    }
    Reader.ReadListEnd();
}

void TPxBaseDataItems::WriteItems(TWriter& Writer) {
    Writer.WriteValue(vaCollection);
    {
        TPropPathClear Clear(Writer);
        for (int I = 0; I < ItemCount(); ++I) {
            IPxDataItem* Item = ItemAt(I);
            // An item that cannot be streamed is left out without an error, and its children with
            // it.
            if (IsItemStreamable(Item)) {
                WriteElement(Writer, static_cast<TPersistent*>(static_cast<TPxBaseDataItem*>(Item->Implementer())));
            }
        }
    }
    Writer.WriteListEnd();
}

// TPxDataItemsList

const TClassRef& TPxDataItemsList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxDataItemsList>(u"TPxDataItemsList", &TPxBaseDataItems::StaticClass());
    return Ref;
}

void TPxDataItemsList::Destroy() {
    // Each item leaves the list before it is freed, so code that runs during its destruction does
    // not find it there.
    while (!FList.empty()) {
        TPxBaseDataItem* Item = FList.back();
        FList.pop_back();
        Item->Free();
    }
    TPxBaseDataItems::Destroy();
}

void TPxDataItemsList::StoreItem(IPxDataItem* Item) {
    auto* Obj = dynamic_cast<TPxBaseDataItem*>(Item->Implementer());
    Assert(Obj, "a list holds TPxBaseDataItem objects only");
    // From here on the list owns the item and frees it in DropItemAt or Destroy.
    FList.push_back(Obj);
}

void TPxDataItemsList::DropItemAt(int Index) {
    CheckIndex(Index);
    TPxBaseDataItem* Item = FList[Index];
    FList.erase(FList.begin() + Index);
    Item->Free();
}

// NewIndex is the position the item has afterwards. Moving 0 to 2 in A B C D first leaves B C D
// and then gives B C A D. Both indexes are checked before anything changes, so a bad one leaves
// the list as it was.
void TPxDataItemsList::MoveItem(int OldIndex, int NewIndex) {
    CheckIndex(OldIndex);
    CheckIndex(NewIndex);
    TPxBaseDataItem* Item = FList[OldIndex];
    FList.erase(FList.begin() + OldIndex);
    FList.insert(FList.begin() + NewIndex, Item);
}

IPxDataItem* TPxDataItemsList::ItemAt(int Index) const {
    CheckIndex(Index);
    return FList[Index];
}

void TPxDataItemsList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= ItemCount()) {
        throw EListError(Format(SListIndexOutOfBounds, {Index}));
    }
}

// TPxBaseDataItemSubItems

const TClassRef& TPxBaseDataItemSubItems::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TPxBaseDataItemSubItems>(u"TPxBaseDataItemSubItems", &TPxDataItemAggregatedObject::StaticClass());
    return Ref;
}

void TPxBaseDataItemSubItems::Create(TExtensibleInterfacedPersistent* AOwner, IPxDataItems* AItems) {
    TPxDataItemAggregatedObject::Create(AOwner);
    FItems = AItems;
    if (FItems) {
        // Balanced by the Release in Destroy, unless the list is destroyed first and clears
        // FItems.
        FItems->AddRef();
    }
}

void TPxBaseDataItemSubItems::BeforeDestruction() {
    // The release that follows in Destroy may free the list. With its back pointer cleared, the
    // list does not try to remove this extension while it is already going.
    if (auto* List = FItems ? dynamic_cast<TPxBaseDataItems*>(FItems->Implementer()) : nullptr) {
        List->FSubAggregate = nullptr;
    }
    TPxDataItemAggregatedObject::BeforeDestruction();
}

void TPxBaseDataItemSubItems::Destroy() {
    // The field is emptied before the release, so nothing reached while the list is being freed
    // can find it through Items.
    if (IPxDataItems* Items = std::exchange(FItems, nullptr)) {
        Items->Release();
    }
    TPxDataItemAggregatedObject::Destroy();
}

bool TPxBaseDataItemSubItems::GetInterface(const TGUID& IID, IInterface*& Obj) {
    // Its own interfaces come first; anything else is asked of the child list. This is how a query
    // on the item for IPxDataItems reaches its children.
    if (TPxDataItemAggregatedObject::GetInterface(IID, Obj)) {
        return true;
    }
    return FItems && FItems->QueryInterface(IID, Obj) == S_OK;
}

// TPxBaseDataItemsManagement

const TClassRef& TPxBaseDataItemsManagement::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxBaseDataItemsManagement>(u"TPxBaseDataItemsManagement",
                                                                          &TPxDataItemsAggregatedObject::StaticClass());
    return Ref;
}

// TPxBaseDataItemsListManagement

const TClassRef& TPxBaseDataItemsListManagement::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxBaseDataItemsListManagement>(
        u"TPxBaseDataItemsListManagement", &TPxBaseDataItemsManagement::StaticClass());
    return Ref;
}

IPxDataProvider* TPxBaseDataItemsListManagement::Provider() const {
    return OwnerItemsObject()->OwnerProvider();
}

IPxDataItem* TPxBaseDataItemsListManagement::AddItem(IPxDataItem* Item) {
    TPxBaseDataItems* List = OwnerItemsObject();
    Assert(Item && Item->OwnerItems() == static_cast<IPxDataItems*>(List) && Item->IndexInOwner() < 0,
           "an item is added once, to the list it was made for");
    IPxDataProvider* const P = Provider();
    if (P) {
        // The first notice names the list, since the item is not in it yet; the one after storing
        // names the item.
        P->NotifyChanging(pcrAdd, static_cast<IPxDataItems*>(List));
    }
    List->StoreItem(Item);
    if (P) {
        P->NotifyChanged(pcrAdd, Item);
    }
    return Item;
}

IPxDataItem* TPxBaseDataItemsListManagement::NewItem() {
    throw EPxException(u"Abstract Error");
}

void TPxBaseDataItemsListManagement::ClearItems() {
    TPxBaseDataItems* List = OwnerItemsObject();
    // One update notice around the whole removal replaces a delete notice per item. Going from the
    // end keeps the remaining indexes valid as items drop out.
    Announce(Provider(), pcrUpdateItems, static_cast<IPxDataItems*>(List), [List] {
        for (int I = List->ItemCount() - 1; I >= 0; --I) {
            List->DropItemAt(I);
        }
    });
}

void TPxBaseDataItemsListManagement::DeleteAt(int Index) {
    TPxBaseDataItems* List = OwnerItemsObject();
    // An index outside the list is ignored here, while DropItemAt would raise an error.
    if (Index < 0 || Index >= List->ItemCount()) {
        return;
    }
    IPxDataItem* Item = List->ItemAt(Index);
    auto* Obj = dynamic_cast<TExtensibleInterfacedPersistent*>(Item->Implementer());
    if (!Item->CanDelete() || (Obj && Obj->RefCount() != 0)) {
        throw EPxDataItems(SItemCannotBeDeleted);
    }
    IPxDataProvider* const P = Provider();
    if (P && Obj) {
        // The lock marks the item as busy during the notice, so a listener that tries to delete it
        // again gets the error above. It ends with this block, before the item is freed.
        TRefCountLock Lock(Obj);
        P->NotifyChanging(pcrDelete, Item);
    }
    // A listener may have moved the list; the item is looked up again.
    List->DropItemAt(Item->IndexInOwner() >= 0 ? Item->IndexInOwner() : Index);
    if (P) {
        // The item is gone by now, so the closing notice carries null.
        P->NotifyChanged(pcrDelete, nullptr);
    }
}

void TPxBaseDataItemsListManagement::RemoveItem(IPxDataItem*& Item) {
    if (!Item) {
        return;
    }
    auto* Obj = dynamic_cast<TExtensibleInterfacedPersistent*>(Item->Implementer());
    if (!Item->CanDelete() || (Obj && Obj->RefCount() != 0)) {
        throw EPxDataItems(SItemCannotBeDeleted);
    }
    TPxBaseDataItems* List = OwnerItemsObject();
    // An item that is not stored in this list is left alone, and the caller's pointer keeps its
    // value. The refusal above comes first, so a busy item raises the error even when it belongs
    // elsewhere.
    if (!Obj || Item->OwnerItems() != static_cast<IPxDataItems*>(List) || Item->IndexInOwner() < 0) {
        return;
    }
    // Clears the caller's variable before the first notice, so it does not point to a freed item
    // afterwards; the local copy serves the rest of the method.
    IPxDataItem* const Removed = std::exchange(Item, nullptr);
    IPxDataProvider* const P = Provider();
    if (P) {
        TRefCountLock Lock(Obj);
        P->NotifyChanging(pcrDelete, Removed);
    }
    List->DropItemAt(Removed->IndexInOwner());
    if (P) {
        P->NotifyChanged(pcrDelete, nullptr);
    }
}

} // namespace kx
