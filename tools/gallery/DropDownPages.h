// DropDownPages.h: the gallery pages of the edit box's buttons, label, placeholder, image, MRU
// list and the memo drop-down window.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <vector>

namespace kx {

class TForm;

// Writes editbox-parts-<Look>.png (boxes with buttons in each state, label positions, the
// placeholder, the edit image), mru-open-<Look>.png (a box with its MRU list dropped down) and
// memo-dropdown-<Look>.png (the memo window dropped down under a box) into Folder, in the look in
// force.
void DropDownPages(const String& Folder, const char* Look);

// The windows' images laid over each other at their screen places, the first at the bottom, as
// one PNG: a form with the pop-ups it dropped down.
void SaveComposed(const std::vector<HWND>& Windows, const String& Path);

} // namespace kx
