// RichPicturePages.h: the gallery pages of the rich-text window, the picture editor dialog, the
// image box and the rich-text box.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes richwin-dropdown, richwin-dialog, picturedialog, dbimage and dbrichedit, each
// "-<Look>.png", into Folder, in the look in force.
void RichPicturePages(const String& Folder, const char* Look);

} // namespace kx
