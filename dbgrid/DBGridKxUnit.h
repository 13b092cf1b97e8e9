// DBGridKxUnit.h: the data grid unit's process-wide objects and settings, made once by
// InitDBGridsKxUnit and freed by DoneDBGridsKxUnit in reverse, each reference cleared before its
// object goes. Every grid shares them, without locks, on the user-interface thread.
//
// Start-up registers the column storage interceptors first.
// Left out of the start-up: the style hook of the row detail control (the platform has no custom
// application styles to hook) and the three drag cursors, which the axis grid's unit owns.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Menus.h"

namespace kx {

class TColCellParamsKx;
class TCustomDBGridKx;
class TDBGridKxCenter;
class TDBGridKxStyle;
class TFont;
class TImageList;

// The sort-marker glyph the titles draw beside the sort index; the index's font is as high as the
// glyph less one pixel.
constexpr int SortMarkerGlyphWidthKx = 11;
constexpr int SortMarkerGlyphHeightKx = 10;

// The indicator glyphs, by index: 0 current row, 1 editing, 2 inserting, 3 selected row, 4 current
// selected row, 5 plain arrow, 6 that arrow on the in-place search colour.
constexpr int IndicatorGlyphWidthKx = 10;
constexpr int IndicatorGlyphHeightKx = 10;
TImageList* DBGridKxIndicatorImages();
// The sort-marker glyphs, by index: 0 down, 1 up, 2 drop-down sign, 3 and 4 alternate down and up.
TImageList* DBGridKxSortMarkerImages();

// The font of the sort index beside a title's sort marker: "Arial".
TFont* SortMarkerFontKx();
// Shared cell parameters: one for measuring row heights, one for a column's shown text.
TColCellParamsKx* RowHeightColCellParamsKx();
TColCellParamsKx* TextValueColCellParamsKx();

// Keys of the grid's keyboard handling; an application may change them.
extern TShortCut IncSearchShortCut;
extern TShortCut IncSearchNextShortCut;
extern TShortCut IncSearchPriorShortCut;
extern TShortCut CopyFromPrevRecordShortCut;
extern TShortCut FindDialogShortCut;
extern TShortCut TitleFilterDropDownShortCut;
// The in-place search: the time-out (ms) of a search a typed character starts, and the colours of
// the typed text in the cell.
extern int DefaultIncSearchTimeOut;
extern TColor InplaceSearchHighlightColor;
extern TColor InplaceSearchHighlightTextColor;

// Nothing happens when the unit already runs.
void InitDBGridsKxUnit();
void DoneDBGridsKxUnit();
// The default center: made by InitDBGridsKxUnit, nullptr before and after.
TDBGridKxCenter* GlobalDBGridCenter();
// The live grids, so that shut-down can take the default center from those that use it.
void RegisterLiveDBGridKx(TCustomDBGridKx* Grid);
void UnregisterLiveDBGridKx(TCustomDBGridKx* Grid);
// The default style's destructor lets go of it before the grids fall back.
void ForgetGlobalDBGridStyle();
// ---- edit actions and menus
// A center being freed: when it is the default one, the reference is cleared.
void ForgetGlobalDBGridCenter(const TDBGridKxCenter* Center);

} // namespace kx
