// GridPaintPages.h: the gallery pages of the painted grid (the base's placeholder cells with fixed,
// frozen and contra areas, lines, a selection, the focused cell, a sizing line and the cell
// editor) and of the list
// boxes (a list box with images, a pop-up list box below an edit with its size grip).
#pragma once

namespace kx {

// Write gridpaint-<Look>.png and listbox-<Look>.png, in the look that is in force.
void GridPaintPage(const char* Look);
void ListboxPage(const char* Look);

} // namespace kx
