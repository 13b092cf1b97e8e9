/*
 * Keeps a tree of components in which membership of an owner's list and the owner pointer change
 * together, through Insert and Remove alone. News of an insertion or removal enters at the owner's
 * Notification and runs down through the components it owns, while free-notification links carry
 * opRemove between components that share no owner. InsertComponent announces after linking and
 * RemoveComponent before unlinking, so a component also hears of its own arrival and departure.
 * State flags such as csDestroying and csDesigning spread down the same lists.
 */
#include "platform/classes/Component.h"

#include "platform/classes/Filer.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace kx {

namespace {

[[noreturn]] void ComponentIndexError(int Index) {
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

} // namespace

const TClassRef& TComponent::StaticClass() {
    // Name is marked as not stored because the object header in the stream already carries it.
    static const TClassRef Ref = TClassBuilder<TComponent>(u"TComponent", &TPersistent::StaticClass())
                                     .StrProp(u"Name", &TComponent::Name, &TComponent::SetName)
                                     .Stored(false)
                                     .Int64Prop(u"Tag", &TComponent::Tag, &TComponent::SetTag)
                                     .Default(0)
                                     .Build();
    return Ref;
}

void TComponent::SetSubComponent(bool IsSubComponent) {
    if (IsSubComponent) {
        FComponentStyle.Include(csSubComponent);
    } else {
        FComponentStyle.Exclude(csSubComponent);
    }
}

void TComponent::Create(TComponent* AOwner) {
    if (AOwner) {
        AOwner->InsertComponent(this);
    }
}

void TComponent::BeforeDestruction() {
    if (!FComponentState.Contains(csDestroying)) {
        Destroying();
    }
}

void TComponent::Destroy() {
    // Does nothing when BeforeDestruction has already set the flag; it covers a call that reaches
    // here without it.
    Destroying();
    // Each side of a link removes the other from its list, so take the last until none are left.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        // The base Notification unlinks both sides, which is what shortens this list and lets the
        // loop end.
        Other->Notification(this, opRemove);
        if (!FFreeNotifies.empty() && FFreeNotifies.back() == Other) {
            RemoveFreeNotification(Other); // an override that did not call the base
        }
    }
    DestroyComponents();
    // The owner is already null when the owner's DestroyComponents frees this one, so no opRemove
    // goes round the owner's list in that case.
    if (FOwner) {
        FOwner->RemoveComponent(this);
    }
    TPersistent::Destroy();
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount()) {
        ComponentIndexError(Index);
    }
    return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
    if (!FOwner) {
        return -1;
    }
    const auto& List = FOwner->FComponents;
    auto It = std::find(List.begin(), List.end(), this);
    return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

void TComponent::SetComponentIndex(int Value) {
    if (!FOwner) {
        return;
    }
    auto& List = FOwner->FComponents;
    const int Count = static_cast<int>(List.size());
    const int Current = ComponentIndex();
    // The position is clamped, not rejected, and counts in the list after the move. In A B C D,
    // moving A to 2 erases it first (B C D) and inserts at 2, giving B C A D; a Value of 9 becomes
    // 3.
    Value = std::clamp(Value, 0, Count - 1);
    if (Current < 0 || Current == Value) {
        return;
    }
    List.erase(List.begin() + Current);
    List.insert(List.begin() + Value, this);
}

void TComponent::SetName(const String& NewName) {
    // The comparison is exact, so a change of case alone goes on and is stored.
    if (FName == NewName) {
        return;
    }
    if (!NewName.empty() && !IsValidIdent(NewName)) {
        throw EComponentError(u"'" + NewName + u"' is not a valid component name");
    }
    if (FOwner) {
        FOwner->ValidateRename(this, FName, NewName);
    } else {
        ValidateRename(nullptr, FName, NewName);
    }
    FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
    // Names that differ only in case pass here, since FindComponent would otherwise find the
    // component itself and refuse "edit1" to "Edit1".
    if (!AComponent || SameIdentText(CurName, NewName) || AComponent->FOwner != this) {
        return;
    }
    // An empty NewName finds nothing, so several components may be unnamed.
    if (FindComponent(NewName)) {
        throw EComponentError(u"A component named " + NewName + u" already exists");
    }
}

void TComponent::InsertComponent(TComponent* AComponent) {
    Assert(AComponent && AComponent->FOwner == nullptr, "a component has one owner at a time");
    // Both checks come before Insert, so one that throws leaves the list and the owner pointer
    // unchanged.
    AComponent->ValidateContainer(this);
    ValidateRename(AComponent, String(), AComponent->FName);
    Insert(AComponent);
    if (FComponentState.Contains(csDesigning)) {
        AComponent->SetDesigning(true);
    }
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    Assert(AComponent && AComponent->FOwner == this, "only an owned component can be removed");
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    std::erase(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

TComponent* TComponent::FindComponent(const String& AName) const {
    if (AName.empty()) {
        return nullptr;
    }
    for (TComponent* C : FComponents) {
        if (SameIdentText(C->FName, AName)) {
            return C;
        }
    }
    return nullptr;
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* Instance = FComponents.back();
        // Unlinking first keeps the child's Destroy from calling back into RemoveComponent, and
        // the list shrinks before each Free. The last entry is read afresh each round because
        // freeing one child may free others.
        Remove(Instance);
        Instance->Free();
    }
}

void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying)) {
        return;
    }
    FComponentState.Include(csDestroying);
    for (TComponent* C : FComponents) {
        C->Destroying();
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent) {
        return;
    }
    // Components of one owner hear of each other through the owner already.
    if (!FOwner || AComponent->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(AComponent);
            // Makes the link mutual. The other side adds this one and calls back once, where the
            // search finds the entry and the recursion stops.
            AComponent->FreeNotification(this);
        }
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    std::erase(FFreeNotifies, AComponent);
    if (FFreeNotifies.empty()) {
        FComponentState.Exclude(csFreeNotification);
    }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) {
        RemoveFreeNotification(AComponent);
    }
    // A notified component may free others of this owner, so walk back and re-check the count.
    int I = ComponentCount() - 1;
    while (I >= 0) {
        FComponents[static_cast<size_t>(I)]->Notification(AComponent, Operation);
        --I;
        I = std::min(I, ComponentCount() - 1);
    }
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    if (Value) {
        FComponentState.Include(csDesigning);
    } else {
        FComponentState.Exclude(csDesigning);
    }
    if (!SetChildren) {
        return;
    }
    for (TComponent* C : FComponents) {
        // SetChildren takes its default here, so the flag reaches the whole subtree; false limits
        // the change to this component.
        C->SetDesigning(Value);
    }
}

void TComponent::SetAncestor(bool Value) {
    if (Value) {
        FComponentState.Include(csAncestor);
    } else {
        FComponentState.Exclude(csAncestor);
    }
    for (TComponent* C : FComponents) {
        C->SetAncestor(Value);
    }
}

void TComponent::SetInline(bool Value) {
    if (Value) {
        FComponentState.Include(csInline);
    } else {
        FComponentState.Exclude(csInline);
    }
}

void TComponent::ReadState(TReader& Reader) {
    Reader.ReadData(this);
}

void TComponent::WriteState(TWriter& Writer) {
    Writer.WriteData(this);
}

void TComponent::DefineProperties(TFiler* Filer) {
    // Without an ancestor component the position is compared with 0. For example, 0x00200010 is
    // left 16 and top 32; against an ancestor of 0x00200008 only Left is written.
    LongWord Info = 0;
    if (const auto* Ancestor = dynamic_cast<const TComponent*>(Filer->Ancestor())) {
        Info = Ancestor->FDesignInfo;
    }
    Filer->DefineProperty(
        u"Left", [this](TReader& R) { ReadLeft(R); }, [this](TWriter& W) { WriteLeft(W); },
        (FDesignInfo & 0xFFFF) != (Info & 0xFFFF));
    Filer->DefineProperty(
        u"Top", [this](TReader& R) { ReadTop(R); }, [this](TWriter& W) { WriteTop(W); },
        (FDesignInfo >> 16) != (Info >> 16));
}

void TComponent::ReadLeft(TReader& Reader) {
    // Replaces the low word alone, so Left and Top can arrive in either order. A value of -8 is
    // held as 0xFFF8, which WriteLeft writes as 65528, and reading that gives the same bits.
    FDesignInfo = (FDesignInfo & 0xFFFF0000u) | (static_cast<LongWord>(Reader.ReadInteger()) & 0xFFFFu);
}

void TComponent::ReadTop(TReader& Reader) {
    FDesignInfo = (FDesignInfo & 0xFFFFu) | (static_cast<LongWord>(Reader.ReadInteger()) << 16);
}

void TComponent::WriteLeft(TWriter& Writer) {
    Writer.WriteInteger(static_cast<Integer>(FDesignInfo & 0xFFFF));
}

void TComponent::WriteTop(TWriter& Writer) {
    Writer.WriteInteger(static_cast<Integer>(FDesignInfo >> 16));
}

} // namespace kx
