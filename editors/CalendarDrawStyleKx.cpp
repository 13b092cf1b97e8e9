/*
 * Works out the picker's cell colours from the active style, paints cell backgrounds and derives
 * the calendar fonts. CanDrawSelectionByStyle picks one of two schemes: with themed drawing,
 * selected and hot cells keep window colours and the theme parts show the state; otherwise the
 * brush colour shows it. Colours are computed at each request, apart from the hot-track brush,
 * which is cached against its two source colours. The installed instance sits in one file-level
 * pointer, created on demand, swapped by InstallAsDefault and freed by the unit's clean-up.
 */
#include "editors/CalendarDrawStyleKx.h"

#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"

#include <cmath>
#include <cstdlib>

namespace kx {

namespace {

// Owned by this unit while installed; nullptr means none is installed and the next
// GlobalCalendarPickerDrawStyle call makes one.
TDateTimeCalendarPickerDrawStyleKx* InstalledStyle = nullptr;

TColor StyleColor(TColor Color) {
    return StyleServices()->GetSystemColor(Color);
}

} // namespace

// nearbyint follows the current floating-point rounding mode, whose default sends halves to the
// even neighbour: 16.5 gives 16 and 17.5 gives 18.
int RoundHalfEvenKx(double Value) {
    return static_cast<int>(std::nearbyint(Value));
}

const TClassRef& TDateTimeCalendarPickerDrawStyleKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDateTimeCalendarPickerDrawStyleKx>(u"TDateTimeCalendarPickerDrawStyleKx",
                                                                                  &TObject::StaticClass());
    return Ref;
}

void TDateTimeCalendarPickerDrawStyleKx::Create() {
    TObject::Create();
    FHolidayBaseFontColor = clDefault;
    FHotTrackCellBrushColor1 = clNone;
    FHotTrackCellBrushColor2 = clNone;
}

void TDateTimeCalendarPickerDrawStyleKx::SetHolidayBaseFontColor(TColor Value) {
    if (FHolidayBaseFontColor == Value) {
        return;
    }
    FHolidayBaseFontColor = Value;
    // Posted rather than sent, so the setter returns before any picker reacts.
    PostAppMessageOnce(WM_THEMECHANGED, 0, 0);
}

TColor TDateTimeCalendarPickerDrawStyleKx::HolidayFontColor() {
    const TColor Base = HolidayBaseFontColor() == clDefault ? StyleColor(clRed) : HolidayBaseFontColor();
    // A light normal font implies a dark background, so the holiday colour is raised to lightness
    // 160 there and held at 100 otherwise to stay readable.
    return ColorWithLightness(Base, ColorLuminance(NormalCellFontColor()) >= 128 ? 160 : 100);
}

TColor TDateTimeCalendarPickerDrawStyleKx::HolidayOutsidePeriodFontColor() {
    // The percentage is the share of the second colour, so the result leans two thirds toward the
    // faded outside-period colour and keeps a tint of the holiday one.
    return MixColorsByPercent(HolidayFontColor(), OutsidePeriodCellFontColor(), 66);
}

TColor TDateTimeCalendarPickerDrawStyleKx::HolidaySelectedFontColor() {
    // The contrast is judged against the selected cell's font, as the highlight behind it can be
    // dark while the window is light.
    return ColorWithLightness(StyleColor(clRed), ColorLuminance(SelectedCellFontColor()) >= 100 ? 180 : 60);
}

TColor TDateTimeCalendarPickerDrawStyleKx::CalcHotTrackBrushColor(TColor Window, TColor Highlight) {
    const int LumWindow = ColorLuminance(Window);
    // Luminance gap as a percentage of white's luminance, truncated to a whole number.
    const int C =
        static_cast<int>(std::abs(LumWindow - ColorLuminance(Highlight)) / double(ColorLuminance(0xFFFFFF)) * 100);
    // A small gap needs a stronger mix to be visible. A gap of 25 percent falls in the second band
    // and gives 40 percent highlight, or 50 when the window's luminance is below 128.
    int P = C < 20 ? 50 : C < 26 ? 40 : C < 32 ? 30 : 15;
    if (LumWindow < 128) {
        P += 10;
    }
    return MixColorsByPercent(Window, Highlight, P);
}

TColor TDateTimeCalendarPickerDrawStyleKx::HotTrackCellBrushColor() {
    if (CanDrawSelectionByStyle()) {
        // The theme part marks the hot cell, so the fill beneath it stays in the window colour.
        return StyleColor(clWindow);
    }
    const TColor W = StyleColor(clWindow);
    const TColor H = StyleColor(clHighlight);
    // Recomputed only when either source colour differs from the cached pair. Create sets the pair
    // to clNone, which makes the first call compute the value.
    if (W != FHotTrackCellBrushColor1 || H != FHotTrackCellBrushColor2) {
        FHotTrackCellBrushColor = CalcHotTrackBrushColor(W, H);
        FHotTrackCellBrushColor1 = W;
        FHotTrackCellBrushColor2 = H;
    }
    return FHotTrackCellBrushColor;
}

TColor TDateTimeCalendarPickerDrawStyleKx::HotTrackCellFontColor() {
    return StyleColor(clWindowText);
}

TColor TDateTimeCalendarPickerDrawStyleKx::InsideHorzFrameColor() {
    return MixColorsByPercent(StyleColor(clWindow), StyleColor(clWindowText), 8);
}

TColor TDateTimeCalendarPickerDrawStyleKx::InsideVertFrameColor() {
    return MixColorsByPercent(StyleColor(clWindow), StyleColor(clWindowText), 8);
}

TColor TDateTimeCalendarPickerDrawStyleKx::NormalCellBrushColor() {
    return StyleColor(clWindow);
}

TColor TDateTimeCalendarPickerDrawStyleKx::NormalCellFontColor() {
    return StyleColor(clWindowText);
}

TColor TDateTimeCalendarPickerDrawStyleKx::OutsidePeriodCellFontColor() {
    return MixColorsByPercent(StyleColor(clWindow), StyleColor(clWindowText), 50);
}

TColor TDateTimeCalendarPickerDrawStyleKx::SelectedCellBrushColor() {
    return StyleColor(CanDrawSelectionByStyle() ? clWindow : clHighlight);
}

TColor TDateTimeCalendarPickerDrawStyleKx::SelectedCellFontColor() {
    // Must use the same condition as SelectedCellBrushColor: highlight text belongs on the
    // highlight brush, window text on the themed background.
    return StyleColor(CanDrawSelectionByStyle() ? clWindowText : clHighlightText);
}

TColor TDateTimeCalendarPickerDrawStyleKx::TodayCellFrameColor() {
    return MixColorsByPercent(StyleColor(clHighlight), StyleColor(clWindowText), 66);
}

bool TDateTimeCalendarPickerDrawStyleKx::CanDrawSelectionByStyle() {
    return IsStyleServicesEnabled() && !IsVclCustomStyleActive();
}

void TDateTimeCalendarPickerDrawStyleKx::DrawCalendarViewCellBackgraund(TCustomCalendarViewKx* /*CalendarView*/,
                                                                        TCanvas& Canvas, const TRect& ARect,
                                                                        TCalendarViewDrawStateKx State) {
    // Filled first in both schemes, so that theme parts with transparent areas lie on the caller's
    // brush colour.
    Canvas.FillRect(ARect);
    if (CanDrawSelectionByStyle()) {
        const bool Selected = State.Contains(cvdsSelectedKx);
        const bool Hot = State.Contains(cvdsHotTrackKx);
        // Selected together with hot has its own part, so it is tested before either state alone.
        const TThemedMonthCal Part = Selected && Hot ? tmcGridCellBackgroundSelectedHot
                                     : Selected      ? tmcGridCellBackgroundSelected
                                     : Hot           ? tmcGridCellBackgroundHot
                                                     : tmcBackground;
        StyleServices()->DrawElement(&Canvas, StyleServices()->GetElementDetails(Part), ARect);
        // Today's part goes over the state part already drawn, so a selected or hot today shows
        // both marks.
        if (State.Contains(cvdsNowKx)) {
            StyleServices()->DrawElement(&Canvas, StyleServices()->GetElementDetails(tmcGridCellBackgroundToday),
                                         ARect);
        }
        return;
    }
    if (State.Contains(cvdsNowKx)) {
        // FrameRect draws with the brush. The caller's colour is put back so that what it paints
        // next on this canvas is unaffected.
        const TColor Saved = Canvas.Brush()->Color();
        Canvas.Brush()->SetColor(TodayCellFrameColor());
        Canvas.FrameRect(ARect);
        Canvas.Brush()->SetColor(Saved);
    }
}

void TDateTimeCalendarPickerDrawStyleKx::SetCalendarFontData(TComponent* /*Calendar*/, const TFont& MasterFont,
                                                             TFont& CalendarFont) {
    // Assign copies the whole font, so it has to come before the name, size and colour are
    // changed.
    CalendarFont.Assign(&MasterFont);
    CalendarFont.SetName(u"Segoe UI");
    // Adding the tenth keeps 15 + 1.5 exact, so the half goes to even (16) as intended.
    CalendarFont.SetSize(RoundHalfEvenKx(MasterFont.Size() + MasterFont.Size() / 10.0));
    // The colour comes from the installed style rather than from this object, so the two can
    // differ when this instance is not the installed one.
    CalendarFont.SetColor(GlobalCalendarPickerDrawStyle()->NormalCellFontColor());
}

void TDateTimeCalendarPickerDrawStyleKx::SetCalendarWeekNoFontData(TComponent* /*Calendar*/, const TFont& CalendarFont,
                                                                   TFont& WeekNoFont) {
    WeekNoFont.Assign(&CalendarFont);
    // The product is an integer and the division is floating, so the fraction survives to the
    // rounding: 9 gives 7.2 and then 7.
    int Size = RoundHalfEvenKx(CalendarFont.Size() * 4 / 5.0);
    // Tiny sizes can round back to themselves: 2 gives 1.6, which rounds to 2, and is then lowered
    // to 1.
    if (Size == CalendarFont.Size()) {
        --Size;
    }
    WeekNoFont.SetSize(Size);
}

TDateTimeCalendarPickerDrawStyleKx* GlobalCalendarPickerDrawStyle() {
    if (InstalledStyle == nullptr) {
        InstalledStyle = New<TDateTimeCalendarPickerDrawStyleKx>();
    }
    return InstalledStyle;
}

// Nothing is freed here. With nullptr the unit is left without a style until
// GlobalCalendarPickerDrawStyle makes a new default.
TDateTimeCalendarPickerDrawStyleKx* InstallAsDefault(TDateTimeCalendarPickerDrawStyleKx* Style) {
    TDateTimeCalendarPickerDrawStyleKx* Previous = InstalledStyle;
    InstalledStyle = Style;
    return Previous;
}

void InitCalendarDrawStyleKxUnit() {
    // A style installed before start-up is kept.
    if (InstalledStyle == nullptr) {
        InstallAsDefault(New<TDateTimeCalendarPickerDrawStyleKx>());
    }
}

void DoneCalendarDrawStyleKxUnit() {
    // Clears the pointer as well as freeing the object, so an instance handed to InstallAsDefault
    // must not also be freed by its creator while it is installed.
    FreeAndNil(InstalledStyle);
}

} // namespace kx
