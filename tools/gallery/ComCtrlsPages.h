// ComCtrlsPages.h: the gallery pages of the combo box, up-down, tool bar, status bar and main menu.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes comctrls-<Look>.png (combos closed, up-down, tool bar, status bar), combo-open-<Look>.png
// (a list dropped), mainmenu-<Look>.png (the form with its first menu open) and one PNG per
// dialog (save, overwrite prompt, open and save picture, font, print) into Folder.
void ComCtrlsPages(const String& Folder, const char* Look);

} // namespace kx
