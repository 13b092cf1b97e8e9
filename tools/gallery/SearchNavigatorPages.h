// SearchNavigatorPages.h: the gallery pages of the grid services' search strip and record
// navigator: the strip across a grid's top in its three states (empty, typed, filter applied),
// with none and with one of them focused, and the navigator left of the horizontal scroll bar
// with the record count, the buttons, the aggregates of a rectangle and the strip placed in it.
#pragma once

namespace kx {

// Writes search-strip-<Look>.png, search-strip-focused-<Look>.png and navigator-<Look>.png
// through SaveWindow, in the look in force.
void SearchNavigatorPages(const char* Look);

} // namespace kx
