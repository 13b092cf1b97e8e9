// RichEditPages.h: the gallery page of the rich edit.
#pragma once

namespace kx {

// Writes richedit-<Look>.png: runs in several fonts, sizes, styles and colours, centred and right
// aligned paragraphs, indents, bullets and a selection, in the look in force.
void RichEditPages(const char* Look);

} // namespace kx
