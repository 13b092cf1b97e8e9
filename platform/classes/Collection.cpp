/*
 * Keeps an ordered list of items that a collection creates from its item class and frees when it
 * is cleared or destroyed. Joining and leaving both run through the item's SetCollection, which
 * calls RemoveItem on the old collection and InsertItem on the new one; these two keep the list
 * and the item's back pointer in step. Changes are reported through Update, with null for the
 * whole collection or the one item that changed, and are held back while the update count is not
 * zero.
 */
#include "platform/classes/Collection.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace kx {

namespace {

[[noreturn]] void ListIndexError(int Index) {
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

} // namespace

// TCollectionItem

const TClassRef& TCollectionItem::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCollectionItem>(u"TCollectionItem", &TPersistent::StaticClass());
    return Ref;
}

void TCollectionItem::Create(TCollection* Collection) {
    SetCollection(Collection);
}

// Leaving the collection here is what lets the collection's own loops simply free the last item
// until the list is empty.
void TCollectionItem::Destroy() {
    SetCollection(nullptr);
    TPersistent::Destroy();
}

void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) {
        return;
    }
    // Leaving must come before joining: RemoveItem clears FCollection, so in the other order it
    // would wipe out the link InsertItem had just made.
    if (FCollection) {
        FCollection->RemoveItem(this);
    }
    if (Value) {
        Value->InsertItem(this);
    }
}

// The position is searched for, not stored, so each call costs time in proportion to the list; -1
// means the item is in no collection.
int TCollectionItem::Index() const {
    if (!FCollection) {
        return -1;
    }
    const auto& Items = FCollection->FItems;
    auto It = std::find(Items.begin(), Items.end(), this);
    return It == Items.end() ? -1 : static_cast<int>(It - Items.begin());
}

// Does nothing for an item without a collection; an index out of range raises EListError from
// Move.
void TCollectionItem::SetIndex(int Value) {
    const int Current = Index();
    if (Current < 0 || Current == Value) {
        return;
    }
    FCollection->Move(Current, Value);
}

TPersistent* TCollectionItem::GetOwner() const {
    return FCollection;
}

String TCollectionItem::GetNamePath() const {
    if (!FCollection) {
        return ClassName();
    }
    return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

void TCollectionItem::Changed(bool AllItems) {
    if (!FCollection || FCollection->FUpdateCount != 0) {
        return;
    }
    FCollection->Update(AllItems ? nullptr : this);
}

// TCollection

const TClassRef& TCollection::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCollection>(u"TCollection", &TPersistent::StaticClass());
    return Ref;
}

void TCollection::Create(const TClassRef& ItemClass) {
    Assert(ItemClass.InheritsFrom(TCollectionItem::StaticClass()) && !ItemClass.IsAbstract(),
           "a collection needs a concrete item class");
    // Only the address is kept, so the class reference must outlive the collection, as the static
    // ones from StaticClass do.
    FItemClass = &ItemClass;
}

void TCollection::Destroy() {
    // No change reports while the collection goes away.
    FUpdateCount = 1;
    while (!FItems.empty()) {
        FItems.back()->Free();
    }
    TPersistent::Destroy();
}

TCollectionItem* TCollection::Add() {
    auto* Item = static_cast<TCollectionItem*>(FItemClass->NewInstance());
    // The item is not added to the list here: its Create receives this collection and joins
    // through SetCollection.
    return detail::Construct(Item, this);
}

TCollectionItem* TCollection::Insert(int Index) {
    // Count itself is allowed and means append. The check precedes Add, so a bad index leaves the
    // collection unchanged.
    if (Index < 0 || Index > Count()) {
        ListIndexError(Index);
    }
    TCollectionItem* Item = Add();
    Item->SetIndex(Index);
    return Item;
}

void TCollection::Delete(int Index) {
    CheckIndex(Index);
    TCollectionItem* Item = FItems[static_cast<size_t>(Index)];
    // Sent while the item is still in the list. Freeing it then sends cnExtracting as well, the
    // only one of the two that Clear sends.
    Notify(Item, cnDeleting);
    Item->Free();
}

void TCollection::Clear() {
    if (FItems.empty()) {
        return;
    }
    // Holds the reports back so that the removals give one for the whole collection instead of one
    // each.
    TCollectionUpdate Guard(*this);
    while (!FItems.empty()) {
        FItems.back()->Free();
    }
}

void TCollection::ClearAndResetID() {
    Clear();
    FNextID = 0;
}

void TCollection::Move(int CurIndex, int NewIndex) {
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    if (CurIndex == NewIndex) {
        return;
    }
    TCollectionItem* Item = FItems[static_cast<size_t>(CurIndex)];
    // NewIndex is the position after the removal: moving 0 to 2 in A, B, C, D leaves B, C, D and
    // then gives B, C, A, D. The last index becomes the end of the shortened list, still a valid
    // place to insert.
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, Item);
    Changed();
}

void TCollection::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    // Equal indexes change nothing here but are still reported, unlike in Move.
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
    Changed();
}

TCollectionItem* TCollection::Items(int Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItem(int Index, const TCollectionItem* Value) {
    // Copies the contents of Value into the item already there; the list keeps its own object.
    Items(Index)->Assign(Value);
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    for (TCollectionItem* Item : FItems) {
        if (Item->FID == ID) {
            return Item;
        }
    }
    return nullptr;
}

void TCollection::EndUpdate() {
    // With nested updates only the outermost end reports, and it does so even if nothing changed.
    --FUpdateCount;
    Changed();
}

void TCollection::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TCollection*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this test, Clear would empty the source before it was copied.
    if (Other == this) {
        return;
    }
    TCollectionUpdate Guard(*this);
    Clear();
    for (const TCollectionItem* Item : Other->FItems) {
        // The copies are new items of this collection's own item class, with IDs from its own
        // counter.
        Add()->Assign(Item);
    }
}

String TCollection::GetNamePath() const {
    const TPersistent* Owner = GetOwner();
    if (!Owner) {
        return ClassName();
    }
    const String OwnerPath = Owner->GetNamePath();
    if (OwnerPath.empty()) {
        return ClassName();
    }
    // The owner does not tell which property holds this collection, so its class properties are
    // searched for it. With owner path Grid1 and property Columns the result is Grid1.Columns, and
    // the item at 2 is then Grid1.Columns[2].
    for (const TPropInfo* Prop : Owner->ClassType().Properties()) {
        if (Prop->Kind == TTypeKind::tkClass && Prop->GetObj(Owner) == this) {
            return OwnerPath + u"." + Prop->Name;
        }
    }
    return ClassName();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) {
        Update(nullptr);
    }
}

void TCollection::InsertItem(TCollectionItem* Item) {
    Assert(Item->InheritsFrom(*FItemClass), "an item must be of the collection's item class");
    FItems.push_back(Item);
    Item->FCollection = this;
    // IDs are not reused after a removal; an item that moves to another collection gets a new one
    // there. Link and ID are set before SetItemName and Notify, which may need them.
    Item->FID = FNextID++;
    SetItemName(Item);
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    // Comes before the erase, so the item still has its collection and index during the
    // notification.
    Notify(Item, cnExtracting);
    std::erase(FItems, Item);
    Item->FCollection = nullptr;
    Changed();
}

void TCollection::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) {
        ListIndexError(Index);
    }
}

// TOwnedCollection

const TClassRef& TOwnedCollection::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TOwnedCollection>(u"TOwnedCollection", &TCollection::StaticClass());
    return Ref;
}

void TOwnedCollection::Create(TPersistent* AOwner, const TClassRef& ItemClass) {
    FOwner = AOwner;
    TCollection::Create(ItemClass);
}

} // namespace kx
