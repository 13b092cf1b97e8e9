// AxisGridRoutinesKx.h: stateless routines the axis grid, its bars, data link and cell editor
// share: the highlight blend, saving and restoring a font's attributes, an integer view of a
// field, the grid operation error, removal of one queued window message and the read-only test
// of lookup fields.
#pragma once

#include "axisgrid/AxisGridTypesKx.h"
#include "gridbase/GridTypesKx.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/WinApi.h"

namespace kx {

class TField;
class TFont;
class TGraphic;
class TCanvas;
class TAxisBarKx;

// Per channel: the middle of the two, moved 60 % towards 225, then with Intensify a quarter
// further away from 122; rounded half to even and clamped to 0..255.
TColor BlendHighlightColor(TColor Color1, TColor Color2, bool Intensify);
void SaveFontData(const TFont& Font, TFontDataKx& Data);
// Writes back only what differs, so an unchanged font signals no change.
void RestoreFontData(const TFontDataKx& Data, TFont& Font);
// The field's value when it fits a 32-bit integer, else Default; a Null value gives Default.
int FieldAsIntegerDef(const TField* Field, int Default);
TRect MakeRectFromBounds(int Left, int Top, int Right, int Bottom);
[[noreturn]] void RaiseGridOperationError(const String& Msg);
// Takes one queued message Msg of Wnd out of the queue; a WM_QUIT so taken is posted again with
// its exit code, so the application still ends.
void RemovePendingMessage(HWND Wnd, UINT Msg);
// The field's ReadOnly; a lookup field with key fields also counts as read-only without a
// dataset or when every key field is read-only.
bool IsFieldReadOnlyForEdit(const TField* Field);
// Whether two fonts look the same apart from their colour (height, pitch, style, character set,
// name without regard to case, orientation).
bool FontsEqualButColor(const TFont& A, const TFont& B);
// A blob field takes the picture as the bytes the picture saves; other fields are left alone.
void AssignGraphicToField(TField* Field, TGraphic* Graphic);
// The date and time parts a column's calendar shows: those of the bar's display format, else of
// its date/time field's, else the field class's own (nothing for other fields).
TCalendarDateTimeUnitsKx CalendarTimeUnits(TAxisBarKx* Bar);
// Whether Text, measured with DrawText and Flags in a cell less the margins, is cut off; gives
// its measured size. With EndEllipsis on non-left text the test loses 3 pixels at the right.
bool MeasureCellTextOverflow(UINT Flags, TCanvas& Canvas, int HorzMargin, int VertMargin, const String& Text,
                             const TRect& CellRect, bool WordWrap, bool SingleLine, int& TextWidth, int& TextHeight,
                             bool NotLeftAligned, bool EndEllipsis);

// The face width of a flat grid's edit and cell buttons of default width: the foundation's flat
// extent of the default button width, widened until the flat painter's ellipsis lies whole on it.
int FlatEditButtonFaceWidth();

} // namespace kx
