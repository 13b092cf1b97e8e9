// AxisGridPages.h: the gallery page of the axis grid over a small table: titles; text, memo,
// check-box, image-and-text, image and picture cells; the highlighted current cell; always-shown
// edit buttons and up-down cell buttons; the 3-D and the flat border; a picture column's system
// menu open.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes axisgrid-<Look>.png, axisgrid-vertical-<Look>.png (vertical titles) and
// axisgrid-menu-<Look>.png into Folder, in the look in force.
void AxisGridPage(const String& Folder, const char* Look);

} // namespace kx
