// Component.h: TComponent, the base of everything that is owned, named and streamed.
//
// Ownership: a component's owner keeps it in its component list and frees it in Destroy(); a
// component leaves its owner's list when it is freed. Components are never copied or reference
// counted; other holders keep raw pointers and learn of the end through Notification(opRemove):
//  - every component with the same owner hears of an insertion or removal through the owner, which
//    passes its Notification on to all it owns;
//  - components with different owners (or none) link up with FreeNotification(), which is mutual
//    and undone by RemoveFreeNotification() or by either of them being freed.
// Names are valid identifiers or empty, unique (ASCII case ignored) among one owner's components.
// Destroy() order: csDestroying is set (BeforeDestruction), free-notified components hear
// opRemove, owned components are freed last first, then the owner forgets this one.
//
// Streaming: ReadState/WriteState hand the component to the reader/writer (Filer.h); GetChildren
// lists the components written after this one's properties. The reader sets csLoading and csReading
// and calls Loaded() on every component it read once the whole root has been read.
#pragma once

#include "platform/classes/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/Set.h"

#include <functional>
#include <vector>

namespace kx {

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateItem, 16>;

// csSubComponent: the component is a property value of its owner (streamed with the owner's
// properties) rather than a child of its own.
enum TComponentStyleItem { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleItem, 8>;

using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The virtual constructor: components are made with New<T>(Owner) or from a class reference.
    virtual void Create(TComponent* AOwner);
    void BeforeDestruction() override;
    void Destroy() override;

    TComponent* Owner() const { return FOwner; }
    TComponent* Components(int Index) const;
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // Position in the owner's list; -1 without an owner.
    int ComponentIndex() const;
    void SetComponentIndex(int Value);

    const String& Name() const { return FName; }
    virtual void SetName(const String& NewName);
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt Value) { FTag = Value; }
    // Left and top on a designer's surface, packed as the platform streams them.
    LongWord DesignInfo() const { return FDesignInfo; }
    void SetDesignInfo(LongWord Value) { FDesignInfo = Value; }
    TComponentState ComponentState() const { return FComponentState; }
    TComponentStyle ComponentStyle() const { return FComponentStyle; }
    void SetSubComponent(bool IsSubComponent);

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // The owned component of that name (ASCII case ignored); nullptr for none or an empty name.
    TComponent* FindComponent(const String& AName) const;
    void DestroyComponents();
    // Sets csDestroying here and in everything owned.
    void Destroying();

    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Streaming hooks (Filer.h).
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root) {}
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    virtual void SetChildOrder(TComponent* Child, int Order) {}
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual bool HasParent() const { return false; }
    virtual void SetParentComponent(TComponent* Value) {}
    virtual void ReadState(TReader& Reader);
    virtual void WriteState(TWriter& Writer);

    // An action with no handler of its own is offered to components (the active form's focused
    // control, then the form); an override answers true when it carried the action out, or when
    // it set the action's state. The base leaves every action to others.
    virtual bool ExecuteAction(TBasicAction* Action) { return false; }
    virtual bool UpdateAction(TBasicAction* Action) { return false; }

    TPersistent* GetOwner() const override { return FOwner; }
    String GetNamePath() const override { return FName; }

protected:
    friend class TReader;
    friend class TWriter;

    // Called on insertions and removals among the owner's components and on free notifications.
    // The base forgets a removed component's free-notification link and passes the news on to all
    // owned components.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    virtual void Loaded();
    virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
    virtual void ValidateInsert(TComponent* AComponent) {}
    virtual void ValidateContainer(TComponent* AComponent) { AComponent->ValidateInsert(this); }
    virtual void Updating() { FComponentState.Include(csUpdating); }
    virtual void Updated() { FComponentState.Exclude(csUpdating); }
    void DefineProperties(TFiler* Filer) override;

    void SetDesigning(bool Value, bool SetChildren = true);
    void SetAncestor(bool Value);
    void SetInline(bool Value);

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);
    void ReadLeft(TReader& Reader);
    void ReadTop(TReader& Reader);
    void WriteLeft(TWriter& Writer);
    void WriteTop(TWriter& Writer);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;   // owned; freed last first in Destroy()
    std::vector<TComponent*> FFreeNotifies; // mutual links: each side lists the other
    String FName;
    NativeInt FTag = 0;
    LongWord FDesignInfo = 0; // low word left, high word top
    TComponentState FComponentState;
    TComponentStyle FComponentStyle{csInheritable};
};

} // namespace kx
