// ComCtrlsPages.h: the gallery pages of the combo box, up-down, tool bar, status bar and main menu.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes comctrls-<Look>.png (combos closed, up-down, tool bar, status bar), combo-open-<Look>.png
// (a list dropped) and mainmenu-<Look>.png (the form with its first menu open) into Folder.
void ComCtrlsPages(const String& Folder, const char* Look);

} // namespace kx
