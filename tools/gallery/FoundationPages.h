// FoundationPages.h: the gallery pages of the grid foundation's drawing routines.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/ui/Messages.h"

namespace kx {

// Saves the image of a window as Name in the gallery's folder (Gallery.cpp).
void SaveWindow(HWND Wnd, const char* Name);

// Writes foundation-<Look>.png (edit buttons, check boxes, tree elements, gradients, texts) and
// hint-<Look>.png into Folder, in the look that is in force.
void FoundationPages(const String& Folder, const char* Look);

} // namespace kx
