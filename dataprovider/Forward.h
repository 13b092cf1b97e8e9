// Forward.h: forward declarations of the data-provider framework, for headers that only need a
// pointer or a reference.
#pragma once

namespace kx {

// These names are incomplete types. Code that calls a method, or converts between a class and one
// of its interfaces, needs the full header, because the compiler must know the bases.
class IPxDataProvider;
class IPxDataProviderNotify;
class IPxDataItems;
class IPxDataIDSearch;
class IPxDataItem;
class IPxDataItemText;
class IPxDataItemImage;
class IPxDataItemsImages;
class IPxDataItemsRenderer;
class IPxDataItemsManagement;
class IPxDataContextSensitive;
class IPxDataConsumer;
class IPxDataConsumerProvider;
class IPxDataConsumerItemSelect;
class IPxDataConsumerViewList;
class IPxDataConsumerClientNotify;
class IPxDataContexts;
class IPxDataContextsManager;
class IPxDataContext;
class IPxDataContextManager;
class IItemVisibilityQuery;
class IItemOwnVisibility;
class ISelfDrawingItem;
class IConsumerServer;

// Include the defining header before casting or deleting through one of these pointers; a
// static_cast to an interface does not compile from the declaration alone.
class TExtensibleInterfacedPersistent;
class TAggregatedPersistent;
class TAggregatedPersistentEx;
class TPxDataItemAggregatedObject;
class TPxDataItemsAggregatedObject;
class TPxBaseDataItem;
class TPxBaseDataItems;
class TPxDataItemsList;
class TPxBaseDataItemSubItems;
class TPxBaseDataItemsManagement;
class TPxBaseDataItemsListManagement;
class TPxBaseDataContexts;
class TPxDataContexts;
class TPxBaseDataContextsManager;
class TPxBaseDataContext;
class TPxDataContext;
class TPxManagedDataContext;
class TPxFixedDataContext;
// The event types in PxDataProviderIntf.h take this class and its aggregated object by pointer
// only, so these declarations are enough there.
class TPxDataConsumer;
class TPxDataConsumerAggregatedObject;
class TPxDataConsumerItemSelect;
class TPxCustomDataConsumerViewList;
class TPxDataConsumerViewList;

} // namespace kx
