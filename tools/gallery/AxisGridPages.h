// AxisGridPages.h: the gallery page of the axis grid bound to a small table: titles, data cells,
// the highlighted current cell, always-shown edit buttons and up-down cell buttons.
#pragma once

namespace kx {

// Writes axisgrid-<Look>.png in the look that is in force.
void AxisGridPage(const char* Look);

} // namespace kx
