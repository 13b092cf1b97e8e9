// PasteTextKx.h: how a box or cell of one line takes a pasted text of several lines, and whether a
// paste fits the room the box or cell has. One rule for the edit boxes and the grids' cell editors,
// so that a paste gives the same text wherever it goes.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// The text with every line break ("\r\n", "\n\r", "\n" or "\r") as "\r\n", the break Enter makes in a
// box or cell of several lines: pasted lines are then kept, and counted against a size, as typed
// ones are, and as the device file's remark lines come back at a load.
String UnifyLineBreaks(const String& Text);

// The text as one line: line breaks at its end are dropped, and every other line break ("\r\n",
// "\n\r", "\n" or "\r") becomes one space, so that no line of a paste is lost.
String FlattenLineBreaks(const String& Text);

// The text without the one line break ("\r\n", "\n" or "\r") that ends it: every row of a copied
// block, a spreadsheet's single cell too, ends with one, which belongs to no cell.
String WithoutRowEnd(const String& Text);

// Whether a paste of PastedLength code units over Selected of a text of TextLength stays within
// MaxLength (0: no limit). A paste that does not fit is refused whole: a part of it would be
// another value than the one pasted (a telephone number cut is another number).
bool PasteFits(int TextLength, int Selected, int PastedLength, int MaxLength);

} // namespace kx
