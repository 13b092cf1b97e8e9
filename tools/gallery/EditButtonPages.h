// EditButtonPages.h: the gallery page of the edit-button controls and the search panel's speed
// buttons.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes editbuttons-<Look>.png (every edit-button style in every state, 3-D and flat, and the
// search panel's buttons) and a three-times magnified part into Folder, in the look in force.
void EditButtonPages(const String& Folder, const char* Look);

} // namespace kx
