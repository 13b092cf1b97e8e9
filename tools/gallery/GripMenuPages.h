// GripMenuPages.h: the gallery pages of the size grip and the keep-open pop-up menu.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes sizegrip-<Look>.png (a grip in each corner of a host), the four corners enlarged eight
// times (sizegrip-<Look>-x8.png) and keepopen-menu-<Look>.png (the menu still open after an option was ticked), in the
// look in force.
void GripMenuPages(const String& Folder, const char* Look);

} // namespace kx
