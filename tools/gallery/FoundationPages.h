// FoundationPages.h: the gallery pages of the grid foundation's drawing routines.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes foundation-<Look>.png (edit buttons, check boxes, tree elements, gradients, texts) and
// hint-<Look>.png into Folder, in the look that is in force.
void FoundationPages(const String& Folder, const char* Look);

} // namespace kx
