// CalendarDrawStyleKx.h: TDateTimeCalendarPickerDrawStyleKx, the look of the date and time picker:
// the colours of its cells, labels and buttons, the cell background (themed or plain) and the
// fonts derived from the picker's font.
//
// One instance is process-wide (GlobalCalendarPickerDrawStyle); views and pickers ask for it at
// every paint, so installing a subclass restyles all pickers at once. Colours are read through the
// active style's system-colour lookup, so the picker follows the colour scheme in force.
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Object.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Set.h"

namespace kx {

class TCanvas;
class TFont;
class TComponent;
class TCustomCalendarViewKx;

enum class TCalendarViewDrawStateFlagKx : Byte {
    cvdsSelectedKx,
    cvdsHotTrackKx,
    cvdsPressedKx,
    cvdsNowKx,
    cvdsHolidayKx
};
using enum TCalendarViewDrawStateFlagKx;
using TCalendarViewDrawStateKx = TSet<TCalendarViewDrawStateFlagKx, 8>;

class TDateTimeCalendarPickerDrawStyleKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;

    // clDefault (after creation) means red.
    virtual TColor HolidayBaseFontColor() const { return FHolidayBaseFontColor; }
    // A change posts one WM_THEMECHANGED to the application window; pickers repaint on it.
    void SetHolidayBaseFontColor(TColor Value);
    virtual TColor HolidayFontColor();
    virtual TColor HolidayOutsidePeriodFontColor();
    virtual TColor HolidaySelectedFontColor();
    virtual TColor HotTrackCellBrushColor();
    virtual TColor HotTrackCellFontColor();
    virtual TColor InsideHorzFrameColor();
    virtual TColor InsideVertFrameColor();
    virtual TColor NormalCellBrushColor();
    virtual TColor NormalCellFontColor();
    virtual TColor OutsidePeriodCellFontColor();
    virtual TColor SelectedCellBrushColor();
    virtual TColor SelectedCellFontColor();
    virtual TColor TodayCellFrameColor();

    // Themed cell backgrounds: style services on and no custom application style.
    virtual bool CanDrawSelectionByStyle();
    // The caller has set the brush colour. CalendarView may be nullptr (buttons and labels).
    virtual void DrawCalendarViewCellBackgraund(TCustomCalendarViewKx* CalendarView, TCanvas& Canvas,
                                                const TRect& ARect, TCalendarViewDrawStateKx State);
    // "Segoe UI", a tenth larger than the master (halves to even), in NormalCellFontColor.
    virtual void SetCalendarFontData(TComponent* Calendar, const TFont& MasterFont, TFont& CalendarFont);
    // Four fifths of the calendar font's size, and always smaller than it.
    virtual void SetCalendarWeekNoFontData(TComponent* Calendar, const TFont& CalendarFont, TFont& WeekNoFont);

    // The hot brush for a window and a highlight colour (RGB): the farther apart their
    // luminances, the nearer to the window; 10 percent more toward the highlight on a dark window.
    static TColor CalcHotTrackBrushColor(TColor Window, TColor Highlight);

private:
    TColor FHolidayBaseFontColor = clDefault;
    TColor FHotTrackCellBrushColor = clNone;
    TColor FHotTrackCellBrushColor1 = clNone; // window colour of the cached value
    TColor FHotTrackCellBrushColor2 = clNone; // highlight colour of the cached value
};

// The installed instance; one is made on first use when none is installed.
TDateTimeCalendarPickerDrawStyleKx* GlobalCalendarPickerDrawStyle();
// Makes Style the process-wide one and answers the previous one, which the caller now owns.
TDateTimeCalendarPickerDrawStyleKx* InstallAsDefault(TDateTimeCalendarPickerDrawStyleKx* Style);

// The unit's start-up installs the default draw style; its clean-up frees the installed one.
void InitCalendarDrawStyleKxUnit();
void DoneCalendarDrawStyleKxUnit();

// Round half to even, as the picker's size and geometry arithmetic takes it.
int RoundHalfEvenKx(double Value);

} // namespace kx
