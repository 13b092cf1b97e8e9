// GridFramePages.h: the gallery page of the grid frame: scroll-bar panels, corner panel and size
// grip in each corner, left to right and right to left, with the drag box and the move line.
#pragma once

#include "platform/ui/WinApi.h"

#include <string>

namespace kx {

// Saves a composed page image (a form's image with top-most windows laid over it) as Name.
void SaveImage(const TWindowImage& Image, const std::string& Name);

// Writes gridframe-<Look>.png through SaveWindow, in the look that is in force.
void GridFramePage(const char* Look);

} // namespace kx
