/*
 * Ties an owning component to one data provider and one of that provider's contexts, and keeps the
 * attached services in step with both. SetProviderIntf is the central path: it swaps the listener,
 * stores the provider, selects its first context, keeps or removes services, creates the ones
 * asked for and then broadcasts. SetContextIntf runs a shorter form of the same sequence and is
 * nested inside it. Values set before the provider is known wait: an item ID until a provider
 * arrives or Loaded runs, a context name until Loaded. Provider notices reach the event handler
 * first and the services second.
 */
#include "dataprovider/DataConsumer.h"

#include "dataprovider/DataConsumerViewList.h"
#include "dataprovider/PxDataProviderInternal.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"

#include <algorithm>

namespace kx {

using namespace pxdp;

// TPxDataConsumer

const TClassRef& TPxDataConsumer::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TPxDataConsumer>(u"TPxDataConsumer", &TExtensibleInterfacedPersistent::StaticClass())
            .StrProp(u"Context", &TPxDataConsumer::Context, &TPxDataConsumer::SetContext)
            .Stored(&TPxDataConsumer::IsContextStored)
            .Build();
    return Ref;
}

void TPxDataConsumer::Create(TComponent* AOwner, const std::vector<int>& Attributes) {
    TExtensibleInterfacedPersistent::Create();
    FOwner = AOwner;
    FAttrList = Attributes;
}

// These handlers are cleared first because letting go of the provider below still broadcasts and
// would call OnChanged. The server list is emptied only after that, since SetProviderIntf walks it
// to tell the servers. FreeServices is still needed at the end: with no provider set,
// SetProviderIntf returns at once and removes nothing. FOwner is read on the way, so the owner
// must still be alive here.
void TPxDataConsumer::Destroy() {
    OnChanged = nullptr;
    OnProviderChanging = nullptr;
    OnProviderChanged = nullptr;
    BeforeCreateSubSvc = nullptr;
    AfterCreateSubSvc = nullptr;
    SetProviderIntf(nullptr);
    FServerList.clear();
    FreeServices();
    TExtensibleInterfacedPersistent::Destroy();
}

std::vector<TPxDataConsumerAggregatedObject*> TPxDataConsumer::Services() const {
    std::vector<TPxDataConsumerAggregatedObject*> Result;
    for (int I = 0; I < ExtensionCount(); ++I) {
        if (auto* Service = dynamic_cast<TPxDataConsumerAggregatedObject*>(Extensions(I))) {
            Result.push_back(Service);
        }
    }
    return Result;
}

// Work may attach or remove services, so the loop walks a snapshot and looks each pointer up in a
// fresh list before using it. If the work for A removes B, B is skipped instead of being called
// after its removal. A service attached during the loop is not visited.
template <class F> void TPxDataConsumer::ForEachService(F&& Work) {
    for (TPxDataConsumerAggregatedObject* Service : Services()) {
        const std::vector<TPxDataConsumerAggregatedObject*> Now = Services();
        if (std::find(Now.begin(), Now.end(), Service) != Now.end()) {
            Work(Service);
        }
    }
}

void TPxDataConsumer::FreeServices() {
    for (TPxDataConsumerAggregatedObject* Service : Services()) {
        RemoveExtension(Service);
    }
}

// A consumer without an owner counts as not loading, so values set on it before a provider raise
// instead of waiting.
bool TPxDataConsumer::OwnerLoading() const {
    return FOwner && FOwner->ComponentState().Contains(csLoading);
}

bool TPxDataConsumer::HasAttribute(int Number) const {
    return std::find(FAttrList.begin(), FAttrList.end(), Number) != FAttrList.end();
}

// Decides for each service whether it lives through a switch. One that holds a value set without a
// provider is kept whatever Survives says, because that value has yet to be used with a provider.
// The After method runs for kept services only.
void TPxDataConsumer::SwitchServices(bool (TPxDataConsumerAggregatedObject::*Survives)() const,
                                     void (TPxDataConsumerAggregatedObject::*After)()) {
    ForEachService([&](TPxDataConsumerAggregatedObject* Service) {
        if (Service->StreamedInWithoutProvider || (Service->*Survives)()) {
            (Service->*After)();
        } else {
            RemoveExtension(Service);
        }
    });
}

void TPxDataConsumer::SetProviderIntf(IPxDataProvider* Value) {
    if (Value == FProvider.Get()) {
        return;
    }
    // Sent while the old provider and context are still in place, so a handler can still read
    // them.
    NotifyConsumerChanging(ccrProviderSelect);
    if (FProvider) {
        FProvider->RemoveChangeListener(this);
    }
    // Values waiting while the owner is not loading were left by a load the reader gave up (a
    // finished load applies them in Loaded): they belong to no stream that was read, and applying
    // them could raise, also from inside a provider that is being freed.
    if (!OwnerLoading()) {
        DropFixups();
    }
    // While values wait, the services are neither prepared nor switched: the switch could remove a
    // service that still holds its waiting value.
    const bool Pending = WaitingFixups();
    if (!Pending) {
        ForEachService([](TPxDataConsumerAggregatedObject* Service) { Service->BeforeProviderSwitch(); });
    }
    FProvider = Value;
    if (FProvider) {
        FProvider->AddChangeListener(this);
    }
    auto* Contexts = Supports<IPxDataContexts>(Value);
    // The provider must be stored before this call, because SetContextIntf refuses a context whose
    // provider is not the current one. A provider without contexts, or none at all, leads to no
    // context.
    SetContextIntf(Contexts && Contexts->ContextCount() > 0 ? Contexts->ContextAt(0) : nullptr);
    if (!Pending) {
        SwitchServices(&TPxDataConsumerAggregatedObject::SurvivesProviderChange,
                       &TPxDataConsumerAggregatedObject::AfterProviderSwitch);
    }
    // Comes after the switch, so that a class whose old service was just removed gets a new one.
    // With no provider it frees the remaining services.
    RefreshServices();
    if (!OwnerLoading()) {
        // Walks a copy of the list, since a server may link or unlink itself while it is being
        // told, which would invalidate iterators into the member.
        for (TIntfPtr<IInterface> Server : std::vector<TIntfPtr<IInterface>>(FServerList)) {
            if (auto* Link = Supports<IConsumerServer>(Server.Get())) {
                Link->ConsumerProviderChanged(this);
            }
        }
    }
    const std::vector<TPxDataConsumerAggregatedObject*> Now = Services();
    const bool StreamedIn = std::any_of(
        Now.begin(), Now.end(), [](TPxDataConsumerAggregatedObject* S) { return S->StreamedInWithoutProvider; });
    if (StreamedIn) {
        // Taken before applying, so a value that cannot apply leaves nothing waiting.
        FNeedFixups = false;
        ForEachService([](TPxDataConsumerAggregatedObject* Service) { Service->ApplyFixup(); });
    }
    // Null stands for no sender, so no service is left out. OnChanged therefore runs with
    // ccrViewChange first and with ccrProviderSelect after it.
    BroadcastViewChanged(nullptr);
    NotifyConsumerChanged(ccrProviderSelect);
}

String TPxDataConsumer::Context() const {
    return FContext ? FContext->ContextName() : String();
}

// SetProviderIntf selects the first context by itself, so only a different choice needs storing.
// With contexts A and B, selecting A gives false and selecting B gives true. Having nothing
// selected also gives true as long as the provider has contexts, and false when there is no
// provider and no context.
bool TPxDataConsumer::IsContextStored() const {
    auto* Contexts = Supports<IPxDataContexts>(FProvider.Get());
    IPxDataContext* First = Contexts && Contexts->ContextCount() > 0 ? Contexts->ContextAt(0) : nullptr;
    return FContext.Get() != First;
}

// Without a provider the outcome depends on the owner: while it loads, the name is kept for
// Loaded, otherwise the call raises. The comparison with the current name comes before that test,
// so setting an empty name when no context is selected is accepted quietly even without a
// provider.
void TPxDataConsumer::SetContext(const String& Value) {
    if (!OwnerLoading()) {
        FFixupContext.clear(); // left by a load the reader gave up; Loaded takes its own first
    }
    if (Value == Context()) {
        return;
    }
    if (!FProvider) {
        if (!OwnerLoading()) {
            throw EPxDataConsumer(SProviderBeforeContext);
        }
        FFixupContext = Value;
        return;
    }
    if (Value.empty()) {
        SetContextIntf(nullptr);
        return;
    }
    auto* Contexts = Supports<IPxDataContexts>(FProvider.Get());
    if (!Contexts) {
        throw EPxDataConsumer(SNoContexts);
    }
    IPxDataContext* Found = Contexts->ContextByName(Value);
    if (!Found) {
        throw EPxDataConsumer(Format(SNoContextNamed, {Value}));
    }
    SetContextIntf(Found);
}

// The ownership test runs before any notice or change, so a refused context leaves the selection
// and the services as they were. Null skips the test and deselects.
void TPxDataConsumer::SetContextIntf(IPxDataContext* Value) {
    if (Value == FContext.Get()) {
        return;
    }
    if (Value) {
        IPxDataContexts* Owner = Value->OwnerContexts();
        if (!Owner || Owner->ContextsProvider() != FProvider.Get()) {
            throw EPxDataConsumer(SContextOfOtherProvider);
        }
    }
    NotifyConsumerChanging(ccrContextChange);
    // Same rule as in SetProviderIntf: services are not switched while a value waits. Loaded takes
    // the context name out before it gets here, so by then only the services' request counts.
    const bool Pending = WaitingFixups();
    if (!Pending) {
        ForEachService([](TPxDataConsumerAggregatedObject* Service) { Service->BeforeContextSwitch(); });
    }
    FContext = Value;
    if (!Pending) {
        SwitchServices(&TPxDataConsumerAggregatedObject::SurvivesContextChange,
                       &TPxDataConsumerAggregatedObject::AfterContextSwitch);
    }
    // The set of classes the provider asks for is read again with the new context selected.
    RefreshServices();
    NotifyConsumerChanged(ccrContextChange);
}

void TPxDataConsumer::NotifyConsumerChanging(TPxDataConsumerChangeReason Reason) {
    if (OnChanging) {
        OnChanging(this, Reason);
    }
}

void TPxDataConsumer::NotifyConsumerChanged(TPxDataConsumerChangeReason Reason) {
    // The control is invalidated before the handler runs, so it repaints even if the handler
    // raises. A null owner fails the cast and is skipped.
    if (auto* Control = dynamic_cast<TControl*>(FOwner)) {
        Control->Invalidate();
    }
    if (OnChanged) {
        OnChanged(this, Reason);
    }
}

// The class is tested after the handler has run, so the test sees services the handler may have
// attached. Null means that no service was made, and callers must check for it. The cast is
// unchecked, so the class has to descend from TPxDataConsumerAggregatedObject.
TPxDataConsumerAggregatedObject* TPxDataConsumer::MakeService(TPxDataConsumerAggregatedObjectClass Class) {
    if (BeforeCreateSubSvc) {
        BeforeCreateSubSvc(this, Class);
    }
    if (!Class || IndexOfExtensionClass(*Class) >= 0) {
        return nullptr;
    }
    return static_cast<TPxDataConsumerAggregatedObject*>(NewExtension(*Class, this));
}

void TPxDataConsumer::RefreshServices() {
    if (!FProvider) {
        FreeServices();
        return;
    }
    Within(FProvider.Get(), this, FContext.Get(), [this] {
        for (TPxDataConsumerAggregatedObjectClass Class : FProvider->ConsumerServiceClasses()) {
            // Tested here as well as in MakeService, so that BeforeCreateSubSvc is not called for
            // a class that is already attached.
            if (!Class || IndexOfExtensionClass(*Class) >= 0) {
                continue;
            }
            TPxDataConsumerAggregatedObject* Service = MakeService(Class);
            if (Service && AfterCreateSubSvc) {
                AfterCreateSubSvc(this, Service);
            }
        }
        if (HasAttribute(3) && IndexOfExtensionClass(TPxDataConsumerViewList::StaticClass()) < 0) {
            if (TPxDataConsumerAggregatedObject* Service = MakeService(&TPxDataConsumerViewList::StaticClass())) {
                SubServiceCreated(Service);
            }
        }
    });
}

void TPxDataConsumer::SubServiceCreated(TPxDataConsumerAggregatedObject* Service) {
    if (AfterCreateSubSvc) {
        AfterCreateSubSvc(this, Service);
    }
    // Rows are built after the handler, so that settings it makes on the new list, such as the
    // auto-expand level, take effect.
    if (auto* ViewList = dynamic_cast<TPxCustomDataConsumerViewList*>(Service)) {
        ViewList->RebuildRows();
    }
}

// If a service raises, those after it do not hear of the change, but the owner is still repainted
// and OnChanged still runs before the exception goes on.
void TPxDataConsumer::BroadcastViewChanged(TPxDataConsumerAggregatedObject* Service) {
    try {
        ForEachService([Service](TPxDataConsumerAggregatedObject* Other) {
            if (Other != Service) {
                Other->OtherServiceViewChanged(Service);
            }
        });
    } catch (...) {
        NotifyConsumerChanged(ccrViewChange);
        throw;
    }
    NotifyConsumerChanged(ccrViewChange);
}

void TPxDataConsumer::Loaded() {
    // A value that cannot apply refuses the load; nothing of it is left waiting.
    try {
        // The context goes first, because the services' values are then looked up with that
        // context selected on the provider.
        if (!FFixupContext.empty()) {
            SetContext(std::exchange(FFixupContext, String()));
        }
        // The flag is lowered before the services run, so a request made while they apply their
        // values is not lost.
        if (std::exchange(FNeedFixups, false)) {
            ForEachService([](TPxDataConsumerAggregatedObject* Service) { Service->ApplyFixup(); });
        }
    } catch (...) {
        DropFixups();
        throw;
    }
}

void TPxDataConsumer::DropFixups() {
    FFixupContext.clear();
    FNeedFixups = false;
    ForEachService([](TPxDataConsumerAggregatedObject* Service) { Service->DropFixup(); });
}

// Enter and Leave both read FProvider when called. Work between them must not switch the provider,
// or Leave would release a different one than Enter selected.
void TPxDataConsumer::Enter() {
    if (FProvider) {
        SelectConsumerAndContext(FProvider.Get(), this, FContext.Get());
    }
}

void TPxDataConsumer::Leave() {
    if (FProvider) {
        ReleaseConsumerAndContext(FProvider.Get());
    }
}

void TPxDataConsumer::ProviderNoticeBefore(IPxDataProvider* Provider, TDataProviderChangeReason Reason,
                                           IInterface* Source) {
    if (OnProviderChanging) {
        OnProviderChanging(Provider, Reason, Source);
    }
    ForEachService([&](TPxDataConsumerAggregatedObject* Service) { Service->DataChanging(Provider, Reason, Source); });
    // The services hear of the destruction first, while the provider is still set. Letting go
    // afterwards also removes this consumer from the provider's listeners.
    if (Reason == pcrDestroy) {
        SetProviderIntf(nullptr);
    }
}

void TPxDataConsumer::ProviderNoticeAfter(IPxDataProvider* Provider, TDataProviderChangeReason Reason,
                                          IInterface* Source) {
    if (OnProviderChanged) {
        OnProviderChanged(Provider, Reason, Source);
    }
    ForEachService([&](TPxDataConsumerAggregatedObject* Service) { Service->DataChanged(Provider, Reason, Source); });
    // A full refresh is treated as a change of every view: the broadcast reaches the services and
    // ends in OnChanged with ccrViewChange, so ccrProviderChange is not sent as well.
    if (Reason == pcrFullRefresh) {
        BroadcastViewChanged(nullptr);
    } else {
        NotifyConsumerChanged(ccrProviderChange);
    }
}

void TPxDataConsumer::LinkedItemChanged(IInterface* Server, IPxDataItem* Item) {
    ForEachService([&](TPxDataConsumerAggregatedObject* Service) { Service->LinkedItemChanged(Server, Item); });
}

void TPxDataConsumer::ServerLinked(IInterface* Server) {
    FServerList.emplace_back(Server);
}

// Removes one entry per call. ServerLinked does not look for duplicates, so a server linked twice
// has to be unlinked twice; an unknown server is ignored.
void TPxDataConsumer::ServerUnlinked(IInterface* Server) {
    auto Found = std::find(FServerList.begin(), FServerList.end(), TIntfPtr<IInterface>(Server));
    if (Found != FServerList.end()) {
        FServerList.erase(Found);
    }
}

// TPxDataConsumerAggregatedObject

const TClassRef& TPxDataConsumerAggregatedObject::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxDataConsumerAggregatedObject>(u"TPxDataConsumerAggregatedObject",
                                                                               &TAggregatedPersistentEx::StaticClass());
    return Ref;
}

bool TPxDataConsumerAggregatedObject::AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const {
    return dynamic_cast<const TPxDataConsumer*>(AOwner) != nullptr;
}

// The cast is unchecked and relies on the owner being of the type AcceptsOwner tests for.
TPxDataConsumer* TPxDataConsumerAggregatedObject::Consumer() const {
    return static_cast<TPxDataConsumer*>(Owner());
}

// A change made without a provider marks the service, so SwitchServices keeps it when a provider
// arrives. A change made with a provider takes the mark away.
void TPxDataConsumerAggregatedObject::ServiceChanged(TPxDataConsumerChangeReason Reason) {
    StreamedInWithoutProvider = Consumer()->ProviderIntf() == nullptr;
    Consumer()->NotifyConsumerChanged(Reason);
}

IPxDataItems* TPxDataConsumerAggregatedObject::ServiceRootItems() const {
    TPxDataConsumer* C = Consumer();
    const int Index = C->IndexOfExtensionClass(TPxDataConsumerItemSelect::StaticClass());
    auto* Select = Index >= 0 ? static_cast<TPxDataConsumerItemSelect*>(C->Extensions(Index)) : nullptr;
    // A selected item that has no sub-item list gives null here, not the provider's items, so
    // callers must handle null.
    if (Select && Select->GetItemIntf()) {
        return Supports<IPxDataItems>(Select->GetItemIntf());
    }
    return Supports<IPxDataItems>(C->ProviderIntf());
}

// TPxDataConsumerItemSelect

const TClassRef& TPxDataConsumerItemSelect::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TPxDataConsumerItemSelect>(u"TPxDataConsumerItemSelect",
                                                 &TPxDataConsumerAggregatedObject::StaticClass())
            .StrProp(u"Item", &TPxDataConsumerItemSelect::Item, &TPxDataConsumerItemSelect::SetItem)
            .Build();
    return Ref;
}

String TPxDataConsumerItemSelect::Item() const {
    return FItem ? FItem->ItemID() : String();
}

void TPxDataConsumerItemSelect::SetItem(const TPxDataItemID& Value) {
    if (Value == Item()) {
        return;
    }
    if (Value.empty()) {
        SetItemIntf(nullptr);
        return;
    }
    TPxDataConsumer* C = Consumer();
    if (!C->ProviderIntf()) {
        if (!C->OwnerLoading()) {
            throw EPxDataConsumer(SProviderBeforeItem);
        }
        // The three steps belong together: the ID is what ApplyFixup will select, the request
        // makes Loaded call it, and the mark carries the service through the provider switch and
        // makes SetProviderIntf apply the value.
        FItemID = Value;
        C->RequestFixups();
        StreamedInWithoutProvider = true;
        return;
    }
    Entered([&] {
        auto* Search = Supports<IPxDataIDSearch>(C->ProviderIntf());
        // A provider that cannot search by ID ends in the same error as an ID that is not found.
        IPxDataItem* Found = Search ? Search->FindItem(Value, true) : nullptr;
        if (!Found) {
            throw EPxDataConsumer(SItemNotFound);
        }
        // Done while still entered, so services reacting to the broadcast can read items with the
        // right context selected.
        SetItemIntf(Found);
    });
}

void TPxDataConsumerItemSelect::SetItemIntf(IPxDataItem* Value) {
    if (Value == FItem.Get()) {
        return;
    }
    FItem = Value;
    Consumer()->BroadcastViewChanged(this);
}

void TPxDataConsumerItemSelect::ApplyFixup() {
    // An empty waiting ID would clear a selection made since.
    if (!FItemID.empty()) {
        // The ID is taken out before it is applied, so a failing SetItem does not leave it waiting
        // for another try.
        SetItem(std::exchange(FItemID, String()));
    }
}

void TPxDataConsumerItemSelect::DropFixup() {
    // The mark is lowered only together with a waiting ID; otherwise it is left as it stands.
    if (!FItemID.empty()) {
        FItemID.clear();
        StreamedInWithoutProvider = false;
    }
}

// The notice comes before the deletion, while the ancestors of the selected item can still be
// tested. The field is cleared directly, so no broadcast goes out from here.
void TPxDataConsumerItemSelect::DataChanging(IPxDataProvider* Provider, TDataProviderChangeReason Reason,
                                             IInterface* Source) {
    if (Reason != pcrDelete || !Source || !FItem) {
        return;
    }
    Entered([&] {
        auto* Deleted = Supports<IPxDataItem>(Source);
        if (Deleted && (Deleted == FItem.Get() || Deleted->IsAncestorOf(FItem.Get(), false))) {
            FItem = nullptr;
        }
    });
}

} // namespace kx
