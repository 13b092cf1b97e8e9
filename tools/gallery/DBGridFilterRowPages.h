// DBGridFilterRowPages.h: the gallery page of the data grid's filters: a filter row under the
// titles with its editor's value list dropped down, and filter buttons in the titles.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes dbgrid-filterrow-<Look>.png into Folder, in the look in force.
void DBGridFilterRowPages(const String& Folder, const char* Look);

} // namespace kx
