// DataConsumer.h: TPxDataConsumer, the object a control embeds to use a data provider: it follows
// one provider and one selected context, listens to the provider's notices and keeps the consumer
// services the provider asks for (extensions of class TPxDataConsumerAggregatedObject), such as the
// selected item (TPxDataConsumerItemSelect) and the flat view of the tree (DataConsumerViewList.h).
//
// The consumer is not counted (AddRef and Release answer -1): it lives as long as the component
// that made it. A context or item set while that component is loading, before the provider is
// known, is remembered and applied once the provider is set or the component has loaded (fixups).
// Every use of the provider's items runs between Enter and Leave (the consumer and its context
// pushed on the provider); the two pair up also when the work between them fails.
#pragma once

#include "dataprovider/ExtensiblePersistent.h"

#include <vector>

namespace kx {

class TPxDataConsumer : public TExtensibleInterfacedPersistent,
                        public IPxDataConsumerClientNotify,
                        public IPxDataConsumerProvider,
                        public IPxDataProviderNotify,
                        public IPxDataConsumer {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Attribute 3 asks for a view list service.
    virtual void Create(TComponent* AOwner, const std::vector<int>& Attributes);
    void Destroy() override;

    int AddRef() override { return -1; }
    int Release() override { return -1; }

    IPxDataProvider* ProviderIntf() const override { return FProvider.Get(); }
    virtual void SetProviderIntf(IPxDataProvider* Value);
    IPxDataContext* ContextIntf() const { return FContext.Get(); }
    // Raises EPxDataConsumer "The specified context is not part of the same provider".
    virtual void SetContextIntf(IPxDataContext* Value);
    // The selected context's name; "" without one.
    String Context() const;
    // Selects a context by name; raises the consumer's context errors (see the .cpp).
    void SetContext(const String& Value);
    bool IsContextStored() const;

    virtual void NotifyConsumerChanging(TPxDataConsumerChangeReason Reason);
    virtual void NotifyConsumerChanged(TPxDataConsumerChangeReason Reason);
    virtual void SubServiceCreated(TPxDataConsumerAggregatedObject* Service);
    virtual void RefreshServices();
    // Called by the owning component's Loaded.
    virtual void Loaded();
    void Enter();
    void Leave();
    // Fixups of the services or of the context wait for the owner's load to end. A load the reader
    // gives up never calls Loaded: what it left does not count as waiting; the next provider set
    // drops it, the next context set drops its context name.
    bool IsLoading() const { return WaitingFixups() && OwnerLoading(); }
    bool OwnerLoading() const;
    void RequestFixups() { FNeedFixups = true; }

    // Every service other than Service hears of it; OnChanged follows also when one fails.
    void BroadcastViewChanged(TPxDataConsumerAggregatedObject* Service);
    std::vector<TPxDataConsumerAggregatedObject*> Services() const;

    void ProviderNoticeBefore(IPxDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Source) override;
    void ProviderNoticeAfter(IPxDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Source) override;
    IPxDataConsumer* NotifiedConsumer() override { return this; }
    TComponent* OwnerComponent() const override { return FOwner; }
    bool HasAttribute(int Number) const override;
    void LinkedItemChanged(IInterface* Server, IPxDataItem* Item) override;
    void ServerLinked(IInterface* Server) override;
    void ServerUnlinked(IInterface* Server) override;

    TPxDataConsumerChangeEvent OnChanging;
    TPxDataConsumerChangeEvent OnChanged;
    TProviderNotifyEvent OnProviderChanging;
    TProviderNotifyEvent OnProviderChanged;
    TBeforeCreateSubSvcEvent BeforeCreateSubSvc;
    TAfterCreateSubSvcEvent AfterCreateSubSvc;

private:
    // Runs Work for each service still attached when its turn comes.
    template <class F> void ForEachService(F&& Work);
    bool WaitingFixups() const { return FNeedFixups || !FFixupContext.empty(); }
    // Forgets the context name and the services' values that wait for a provider.
    void DropFixups();
    void FreeServices();
    TPxDataConsumerAggregatedObject* MakeService(TPxDataConsumerAggregatedObjectClass Class);
    void SwitchServices(bool (TPxDataConsumerAggregatedObject::*Survives)() const,
                        void (TPxDataConsumerAggregatedObject::*After)());

    TComponent* FOwner = nullptr;
    std::vector<int> FAttrList;
    TIntfPtr<IPxDataProvider> FProvider;
    TIntfPtr<IPxDataContext> FContext;
    bool FNeedFixups = false;
    TPxDataContextID FFixupContext; // a context name waiting for the provider
    std::vector<TIntfPtr<IInterface>> FServerList;
};

class TPxDataConsumerAggregatedObject : public TAggregatedPersistentEx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const override;
    TPxDataConsumer* Consumer() const;

    virtual void DataChanging(IPxDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Source) {}
    virtual void DataChanged(IPxDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Source) {}
    virtual void ApplyFixup() {}
    // Forgets a value that waits for ApplyFixup.
    virtual void DropFixup() {}
    virtual bool SurvivesProviderChange() const { return false; }
    virtual bool SurvivesContextChange() const { return true; }
    virtual void OtherServiceViewChanged(TPxDataConsumerAggregatedObject* Service) {}
    virtual void ItemWasSelected(IPxDataItem* Item) {}
    virtual void LinkedItemChanged(IInterface* Server, IPxDataItem* Item) {}
    virtual void BeforeProviderSwitch() {}
    virtual void AfterProviderSwitch() {}
    virtual void BeforeContextSwitch() {}
    virtual void AfterContextSwitch() {}

    // Notes whether the consumer is without a provider and tells the consumer.
    void ServiceChanged(TPxDataConsumerChangeReason Reason);
    // The selected item's sub-item list when an item is selected, else the provider's items.
    IPxDataItems* ServiceRootItems() const;
    // Runs Work between the consumer's Enter and Leave.
    template <class F> void Entered(F&& Work);

    bool StreamedInWithoutProvider = false;
};

class TPxDataConsumerItemSelect : public TPxDataConsumerAggregatedObject, public IPxDataConsumerItemSelect {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The selected item's ID; "" without one.
    String Item() const;
    // Selects the item of that ID, searched through the whole tree; raises the consumer's item
    // errors.
    void SetItem(const TPxDataItemID& Value);
    IPxDataItem* GetItemIntf() const override { return FItem.Get(); }
    void SetItemIntf(IPxDataItem* Value) override;

    void ApplyFixup() override;
    void DropFixup() override;
    // Deleting the selected item or one of its ancestors drops the selection.
    void DataChanging(IPxDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Source) override;

private:
    TPxDataItemID FItemID; // waiting for the provider
    TIntfPtr<IPxDataItem> FItem;
};

template <class F> void TPxDataConsumerAggregatedObject::Entered(F&& Work) {
    TPxDataConsumer* C = Consumer();
    C->Enter();
    try {
        Work();
    } catch (...) {
        C->Leave();
        throw;
    }
    C->Leave();
}

} // namespace kx
