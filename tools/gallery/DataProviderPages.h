// DataProviderPages.h: the gallery page of the data-provider framework.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes dataprovider-<Look>.png into Folder: a small provider's tree as a consumer's view list
// shows it through the text renderer, levels indented, one row selected.
void DataProviderPages(const String& Folder, const char* Look);

} // namespace kx
