/*
 * Walks one constant table of class getters forwards to register and backwards to unregister, so
 * both passes cover the same classes.
 */
#include "dataprovider/PxDataProvider.h"

#include <iterator>

namespace kx {

namespace {

using TClassOf = const TClassRef& (*)();

// In the documented order.
constexpr TClassOf RegisteredClasses[] = {
    &TPxDataItemsList::StaticClass,
    &TPxCustomDataItemsImages::StaticClass,
    &TPxCustomDataItemsTextRenderer::StaticClass,
    &TPxBaseDataItemsListManagement::StaticClass,
    &TPxBaseDataItem::StaticClass,
    &TPxDataItemTextImpl::StaticClass,
    &TPxDataItemImageImpl::StaticClass,
    &TPxDataItemContextTextImpl::StaticClass,
    &TPxDataItemBlockableTextImpl::StaticClass,
    &TPxDataConsumer::StaticClass,
    &TPxDataConsumerItemSelect::StaticClass,
    &TPxDataContexts::StaticClass,
    &TPxDataContext::StaticClass,
    &TPxManagedDataContext::StaticClass,
    &TPxFixedDataContext::StaticClass,
};

} // namespace

void InitPxDataProviderUnit() {
    for (TClassOf Class : RegisteredClasses) {
        // The getter builds its class reference on first call, so the table holds plain function
        // addresses and depends on no start-up order. Extensions count as streamable only once
        // their class is registered.
        RegisterClass(Class());
    }
}

void DonePxDataProviderUnit() {
    for (auto It = std::rbegin(RegisteredClasses); It != std::rend(RegisteredClasses); ++It) {
        UnRegisterClass((*It)());
    }
}

} // namespace kx
