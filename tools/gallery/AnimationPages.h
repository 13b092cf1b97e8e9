// AnimationPages.h: the gallery page of the animated picture formats.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes animation-<Look>.png into Folder: every frame of an animated GIF and every step of an
// animated cursor, each drawn transparent over a patterned background, and the cursor's strip.
void AnimationPages(const String& Folder, const char* Look);

} // namespace kx
