// AxisGridEditPages.h: the gallery pages of the axis grid's cell editor: the editor open in a cell
// of each edit style, with its list dropped down where the style has one, and a data hint.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes axisedit-<style>-<Look>.png and axisedit-hint-<Look>.png into Folder.
void AxisGridEditPages(const String& Folder, const char* Look);

} // namespace kx
