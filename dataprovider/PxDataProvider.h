// PxDataProvider.h: the framework's unit: start-up registers its streamable classes by name with
// the class registry (so extensions and items can be read back from component streams); shut-down
// unregisters them in reverse.
#pragma once

#include "dataprovider/DataConsumer.h"
#include "dataprovider/DataConsumerViewList.h"
#include "dataprovider/DataContexts.h"
#include "dataprovider/DataItemText.h"
#include "dataprovider/DataItems.h"

namespace kx {

void InitPxDataProviderUnit();
void DonePxDataProviderUnit();

} // namespace kx
