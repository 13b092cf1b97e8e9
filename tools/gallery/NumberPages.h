// NumberPages.h: the gallery pages of the number edit box and the calculator.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes number-<Look>.png (number boxes in their states beside a calculator alone) and
// calculator-dropdown-<Look>.png (the calculator dropped down under a focused number box, a sum
// pending) into Folder, in the look in force.
void NumberPages(const String& Folder, const char* Look);

} // namespace kx
