// SearchHighlightKx.h: the search-hit highlighting of cell texts. HighlightTextMatches repaints
// only the hits, over a text the cell painter (WriteTextInRect) has already written with the same
// alignment, margin and wrapping, by laying the text out into lines itself.
// Case-insensitive searches go through CaseInsensitiveTextPosHook, which the data grid's utilities
// replace at start-up; until then it is FindTextPos.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Types.h"

#include <vector>

namespace kx {

class TCanvas;

// (SubText, Text, CaseInsensitive, Offset, WholeWord) -> 1-based position or 0, as FindTextPos.
using TTextPosFuncKx = int (*)(const String& SubText, const String& Text, bool CaseInsensitive, int Offset,
                               bool WholeWord);
TTextPosFuncKx CaseInsensitiveTextPosHook();
// nullptr puts FindTextPos back.
void SetCaseInsensitiveTextPosHook(TTextPosFuncKx Hook);

// The 0-based positions of SubText in Text, ascending. With BeginsWith only the first hit is taken
// and the answer is whether it is at the start; otherwise whether there is a hit. An empty SubText
// has no hits.
bool FindAllTextPositions(const String& Text, const String& SubText, std::vector<int>& Positions, bool BeginsWith,
                          bool WholeWord, bool CaseInsensitive);

// Repaints every hit of SearchText in the cell text on HighlightColor and counts in HiddenCount
// the hits the cell cannot show (wholly outside the cell, or on no laid-out line). With VCenter the
// text is centred by its height as the cell wraps it: one line without WordWrap.
void HighlightTextMatches(TCanvas& Canvas, const TRect& ARect, int Margin, int TopOffset, const String& Text,
                          TAlignment Alignment, bool VCenter, bool WordWrap, const String& SearchText,
                          bool CaseInsensitive, bool WholeWord, bool BeginsWith, TColor HighlightColor,
                          int& HiddenCount);

} // namespace kx
