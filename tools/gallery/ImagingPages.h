// ImagingPages.h: the gallery page of the picture-format routines.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes imaging-<Look>.png into Folder: one colour picture reduced to 256 colours by each of the
// six methods, and a bitmap stretched with a transparent colour over a patterned background.
void ImagingPages(const String& Folder, const char* Look);

} // namespace kx
