// PasteTextKx.h: how a box or cell of one line takes a pasted text of several lines. One rule for
// the edit boxes and the grids' cell editors, so that a paste gives the same text wherever it goes.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// The text as one line: line breaks at its end are dropped, and every other line break ("\r\n",
// "\n\r", "\n" or "\r") becomes one space, so that no line of a paste is lost.
String FlattenLineBreaks(const String& Text);

} // namespace kx
