// TestProvider.h: a small data provider of the tests' own (nothing in the system implements one),
// a component that hosts a consumer, and a listener that records notices. Header only, so the fuzz
// target uses the same provider.
#pragma once

#include "dataprovider/PxDataProvider.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/PlatformInit.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kx::test {

// A contexts manager; new contexts are named "New1", "New2"...
class TTestContextsManager : public TPxBaseDataContextsManager {
public:
    static const TClassRef& StaticClass() {
        // Built at the first call and then kept. The base class record is fetched while this one
        // is made, so it exists first whatever the order of use.
        static const TClassRef Ref =
            MakeClassRef<TTestContextsManager>(u"TTestContextsManager", &TPxBaseDataContextsManager::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    IPxDataContext* NewContext() override {
        // The cast is unchecked: the manager must be owned by a contexts list, because new
        // contexts are made for that list and added to it.
        auto* List = static_cast<TPxBaseDataContexts*>(Owner());
        // Holds the context until AddContext has taken it. The counter is raised before use, so
        // names start at "New1", and a number is not used again by the same manager.
        TIntfPtr<IPxDataContext> Context(New<TPxManagedDataContext>(List, u"New" + IntToStr(++FMade)));
        return AddContext(Context.Get());
    }

private:
    static String IntToStr(int N) { return Utf8ToUtf16(std::to_string(N)); }
    int FMade = 0;
};

// The provider: the twelve methods the framework calls, a tree of TPxDataItemsList lists (each
// with management and a text renderer), optional contexts and stacks of consumers and contexts.
class TTestProvider : public TComponent, public IPxDataProvider, public IInterfaceComponentReference {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = TClassBuilder<TTestProvider>(u"TTestProvider", &TComponent::StaticClass())
                                         .ClassProp<TPxDataItemsList>(u"Items", &TTestProvider::ItemsList)
                                         .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override {
        TComponent::Create(AOwner);
        // The list is made for the provider's interface and held by a counted reference. Equip
        // must follow, because Add reaches the list through the management that Equip attaches.
        FItems = New<TPxDataItemsList>(static_cast<IPxDataProvider*>(this));
        Equip(FItems.Get());
    }
    void Destroy() override {
        // Listeners hear of the end first, while the item and context lists still exist and can be
        // queried. The lists go next, and the component base comes last.
        NotifyChanging(pcrDestroy, nullptr);
        FContexts.Reset();
        FSubContexts.Reset();
        FItems.Reset();
        TComponent::Destroy();
    }

    // Counting is switched off: interface references do not keep the provider alive, so whoever
    // made it must free it, and such references must not be used after that.
    int AddRef() override { return -1; }
    int Release() override { return -1; }
    HRESULT QueryInterface(const TGUID& IID, IInterface*& Obj) override {
        // Item queries are passed on to the list, so its extensions can answer too. The checks for
        // a list let a query end in E_NOINTERFACE when there is none, as with contexts before
        // UseContexts is called.
        if ((IsEqualGUID(IID, IPxDataItems::IID) || IsEqualGUID(IID, IPxDataIDSearch::IID)) && FItems) {
            return FItems->QueryInterface(IID, Obj);
        }
        if (IsEqualGUID(IID, IPxDataContexts::IID) && FContexts) {
            Obj = static_cast<IPxDataContexts*>(FContexts.Get());
            return S_OK;
        }
        // Obj is cleared on refusal, so a caller never sees an old pointer left in it.
        Obj = nullptr;
        return E_NOINTERFACE;
    }
    TComponent* GetComponent() override { return this; }

    // The pointer is borrowed, so a listener must be removed before it dies. Duplicates are not
    // filtered: one added twice hears each notice twice, and a single removal drops both entries.
    void AddChangeListener(IPxDataProviderNotify* Listener) override { FListeners.push_back(Listener); }
    void RemoveChangeListener(IPxDataProviderNotify* Listener) override {
        FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), Listener), FListeners.end());
    }
    IPxDataItems* TopLevelItems() override { return FItems.Get(); }
    void NotifyChanging(TDataProviderChangeReason Reason, IInterface* Source) override {
        // Walks a copy, because a listener may add or remove listeners during the notice, which
        // would invalidate iterators of FListeners. Such changes take effect from the next notice;
        // a listener removed midway is still called in this round and must live until it ends.
        for (IPxDataProviderNotify* Listener : std::vector<IPxDataProviderNotify*>(FListeners)) {
            Listener->ProviderNoticeBefore(this, Reason, Source);
        }
    }
    void NotifyChanged(TDataProviderChangeReason Reason, IInterface* Source) override {
        // A copy for the same reason as in NotifyChanging. Source may be null, as it is in the
        // notice that Destroy sends.
        for (IPxDataProviderNotify* Listener : std::vector<IPxDataProviderNotify*>(FListeners)) {
            Listener->ProviderNoticeAfter(this, Reason, Source);
        }
    }
    TClassArray ConsumerServiceClasses() override { return ServiceClasses; }
    void PushConsumer(IPxDataConsumer* Consumer) override { FConsumers.push_back(Consumer); }
    IPxDataConsumer* CurrentConsumer() override { return FConsumers.empty() ? nullptr : FConsumers.back(); }
    // Needs an earlier PushConsumer that is not yet popped, since pop_back on an empty vector is
    // undefined.
    void PopConsumer() override { FConsumers.pop_back(); }
    void PushContext(IPxDataContext* Context) override {
        // Throws before the stack is touched, so a refused push leaves the depth as it was.
        if (FailPushContext) {
            throw EPxException(u"push refused");
        }
        FContextStack.push_back(Context);
    }
    IPxDataContext* CurrentContext() override { return FContextStack.empty() ? nullptr : FContextStack.back(); }
    void PopContext() override {
        // Throws before the entry is removed, so the context stays current and the pop can be
        // repeated once the switch is off. As with consumers, the stack must not be empty.
        if (FailPopContext) {
            throw EPxException(u"pop refused");
        }
        FContextStack.pop_back();
    }

    TPxDataItemsList* ItemsList() const { return FItems.Get(); }
    size_t ConsumerDepth() const { return FConsumers.size(); }
    // Tells a pushed null context from an empty stack; CurrentContext returns null for both.
    size_t ContextDepth() const { return FContextStack.size(); }

    // Contexts: a top-level list and, below its first context, a list of descendants.
    TPxDataContexts* UseContexts() {
        // The null ancestor makes this the top-level list. Another call makes a new list and drops
        // the reference to the former one, so pointers from the earlier call should not be kept.
        FContexts =
            New<TPxDataContexts>(static_cast<IPxDataProvider*>(this), nullptr, &TTestContextsManager::StaticClass());
        return FContexts.Get();
    }
    TPxDataContexts* Contexts() const { return FContexts.Get(); }
    TPxDataContexts* SubContexts(IPxDataContext* Ancestor) {
        // There is one slot for descendants: a call for a second ancestor replaces the list made
        // for the first.
        FSubContexts =
            New<TPxDataContexts>(static_cast<IPxDataProvider*>(this), Ancestor, &TTestContextsManager::StaticClass());
        return FSubContexts.Get();
    }
    static IPxDataContext* AddContext(TPxDataContexts* List, const String& Name, bool Fixed = false) {
        // The reference holds the new context until the list has it; the pointer returned is a
        // plain one and relies on the list from then on. The cast gives both branches of the
        // conditional a common type.
        TIntfPtr<IPxDataContext> Context(Fixed ? static_cast<IPxDataContext*>(New<TPxFixedDataContext>(List, Name))
                                               : New<TPxManagedDataContext>(List, Name));
        List->AppendContext(Context.Get());
        return Context.Get();
    }

    // A new item with ID and text, added to List through its management.
    TPxBaseDataItem* Add(IPxDataItems* List, const String& ID, const String& Text) {
        // Naming List here does not yet put the item in it; AddItem does. ID and text are set
        // before that, so whatever the adding sets off meets a complete item.
        auto* Item = New<TPxBaseDataItem>(List);
        Item->SetID(ID);
        // The text attaches itself to Item, so its pointer is not kept. It is made even for an
        // empty Text, which is why an item from Add starts with one extension.
        New<TPxDataItemTextImpl>(Item)->SetText(Text);
        Management(List)->AddItem(Item);
        return Item;
    }
    TPxBaseDataItem* Add(const String& ID, const String& Text) { return Add(FItems.Get(), ID, Text); }
    // The item's sub-item list, made when it has none.
    IPxDataItems* Sub(TPxBaseDataItem* Parent) {
        // Makes repeated calls for one parent return the same list.
        if (auto* Existing = Supports<IPxDataItems>(Parent)) {
            return Existing;
        }
        auto* List = New<TPxDataItemsList>(static_cast<IPxDataItem*>(Parent));
        // Without this, Management would find nothing on the sub-list and Add could not put items
        // into it.
        Equip(List);
        return List;
    }
    // Callers here use the result without a check, so List must have been through Equip or offer a
    // management of its own.
    static IPxDataItemsManagement* Management(IPxDataItems* List) { return Supports<IPxDataItemsManagement>(List); }

    // Public, so a test can change which services the provider reports.
    TClassArray ServiceClasses{&TPxDataConsumerItemSelect::StaticClass()};
    bool FailPushContext = false;
    bool FailPopContext = false;

private:
    static void Equip(TPxBaseDataItems* List) {
        New<TPxBaseDataItemsListManagement>(List);
        New<TPxCustomDataItemsTextRenderer>(List);
    }

    TIntfPtr<TPxDataItemsList> FItems;
    TIntfPtr<TPxDataContexts> FContexts;
    TIntfPtr<TPxDataContexts> FSubContexts;
    // These stacks and the listener list borrow their pointers: nothing here frees them, so each
    // entry must be taken out before its object ends.
    std::vector<IPxDataProviderNotify*> FListeners;
    std::vector<IPxDataConsumer*> FConsumers;
    std::vector<IPxDataContext*> FContextStack;
};

// A provider with the contexts "A" and "B" from the start, for streams.
class TContextProvider : public TTestProvider {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TContextProvider>(u"TContextProvider", &TTestProvider::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override {
        // The base goes first, so the provider is complete when the context list is made for it.
        TTestProvider::Create(AOwner);
        TPxDataContexts* List = UseContexts();
        AddContext(List, u"A");
        AddContext(List, u"B");
    }
};

// A component that embeds a consumer (with a view list) and streams it; the provider is a
// reference, resolved after the stream is read, as a form's is.
class TConsumerHost : public TComponent {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            TClassBuilder<TConsumerHost>(u"TConsumerHost", &TComponent::StaticClass())
                .ClassProp<TPxDataConsumer>(u"Consumer", &TConsumerHost::Consumer)
                .ClassProp<TTestProvider>(u"Provider", &TConsumerHost::Provider, &TConsumerHost::SetProvider)
                .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override {
        TComponent::Create(AOwner);
        // Made in Create, because SetProvider and Loaded use FConsumer without a check.
        FConsumer = New<TPxDataConsumer>(this, std::vector<int>{3});
    }
    void Destroy() override {
        // The consumer ends while the host is still whole; the base part is taken down afterwards.
        FreeAndNil(FConsumer);
        TComponent::Destroy();
    }
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
        // Passes on each component the host owns, whatever Root is, so they are written to the
        // stream along with the host.
        for (int I = 0; I < ComponentCount(); ++I) {
            Proc(Components(I));
        }
    }

    TPxDataConsumer* Consumer() const { return FConsumer; }
    TTestProvider* Provider() const { return FProvider; }
    void SetProvider(TTestProvider* Value) {
        // The old provider is told to forget the host only on a real change. With null the host
        // just lets go; with the same provider it registers again and keeps the link.
        if (FProvider != nullptr && FProvider != Value) {
            FProvider->RemoveFreeNotification(this);
        }
        FProvider = Value;
        if (Value != nullptr) {
            // Asks to be told when the provider is freed, so that Notification can clear FProvider
            // before it dangles.
            Value->FreeNotification(this);
        }
        // Done on every call, also for null, so the consumer follows the host's provider.
        FConsumer->SetProviderIntf(Value);
    }

protected:
    void Loaded() override {
        TComponent::Loaded();
        // The consumer is told that reading has ended after the base has finished its own part.
        FConsumer->Loaded();
    }
    // The consumer hears of its provider's end from the provider itself; the host forgets it here.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Notices arrive for other components as well, so both the operation and the component are
        // checked before the link is dropped.
        if (Operation == opRemove && AComponent == FProvider) {
            FProvider = nullptr;
        }
    }

private:
    TPxDataConsumer* FConsumer = nullptr;
    TTestProvider* FProvider = nullptr;
};

// Records every notice a provider sends, in order.
class TRecordingListener : public IPxDataProviderNotify {
public:
    struct TNotice {
        bool Before;
        TDataProviderChangeReason Reason;
        IInterface* Source;
        // Compares all three fields, Source by address, so a test can match whole lists of
        // notices. Source is not kept alive: compare it, but do not follow it once its object may
        // be gone.
        friend bool operator==(const TNotice&, const TNotice&) = default;
    };

    int AddRef() override { return -1; }
    int Release() override { return -1; }
    void ProviderNoticeBefore(IPxDataProvider*, TDataProviderChangeReason Reason, IInterface* Source) override {
        // Recorded before the callback runs, so the notice is kept even if OnBefore throws, and
        // notices that the callback sets off come after it in the list.
        Notices.push_back({true, Reason, Source});
        // OnBefore is empty unless a test sets it, and calling an empty std::function throws.
        if (OnBefore) {
            OnBefore(Reason, Source);
        }
    }
    void ProviderNoticeAfter(IPxDataProvider*, TDataProviderChangeReason Reason, IInterface* Source) override {
        Notices.push_back({false, Reason, Source});
    }
    IPxDataConsumer* NotifiedConsumer() override { return nullptr; }

    std::vector<TNotice> Notices;
    std::function<void(TDataProviderChangeReason, IInterface*)> OnBefore;
};

// The framework's unit and the tests' classes, started once per test binary.
inline void StartDataProvider() {
    // A local static runs its initialiser once, even with several threads. If a step throws, the
    // static stays unset and the next call starts again from the top.
    static const bool Started = [] {
        InitPlatform();
        InitPxDataProviderUnit();
        // Registered after both start routines have run, so that streams can refer to these
        // classes by name.
        RegisterClass(TTestProvider::StaticClass());
        RegisterClass(TContextProvider::StaticClass());
        RegisterClass(TConsumerHost::StaticClass());
        return true;
    }();
    (void)Started;
}

} // namespace kx::test
