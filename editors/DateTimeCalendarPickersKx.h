// DateTimeCalendarPickersKx.h: TDateTimeCalendarPickerKx, the calendar control behind the
// drop-down of date and time editors: a header (previous-period button, date label, next-period
// button), a page area showing one calendar view at a time, and a footer with the today label.
//
// The picker owns all nine views, keeps the edited value, builds the list of views the user can
// zoom through from the units being edited, plays animated zooms and slides (blocking, on the
// platform clock), routes keys, mouse and wheel to the current view, and takes colours and fonts
// from the process-wide draw style. Its construction already calls the overridable NewDayInfoItem,
// FillDayInfoItem and GetCalendarMasterFont, and reaches a subclass's overrides (two-phase
// construction).
#pragma once

#include "editors/CalendarDrawStyleKx.h"
#include "gridbase/GridTypesKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/SpeedButtonsKx.h"

#include <vector>

namespace kx {

class TCustomCalendarViewKx;
class TDaysCalendarViewDayInfoItem;
class TDaysCalendarViewKx;
class TDecadesCalendarViewKx;
class TYearsCalendarViewKx;
class TMonthsCalendarViewKx;
class THours24CalendarViewKx;
class THours12CalendarViewKx;
class TMinutesCalendarViewKx;
class TSecondsCalendarViewKx;
class TTimeCalendarViewKx;
class TImageTransformatorKx;
class TDateTimeCalendarPickerKx;

enum class TInteractiveInputMethodKx : Byte { iimKeyboardKx, iimMouseKx };
using enum TInteractiveInputMethodKx;

// The colours and the week-number font of one paint.
class TDateTimePickCalendarPaintBufferKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create() override;
    void Destroy() override;

    TFont* CalendarWeekNoFont() const { return FCalendarWeekNoFont.get(); }

    TColor HolidayFontColor = clNone;
    TColor HolidayOutsidePeriodFontColor = clNone;
    TColor HolidaySelectedFontColor = clNone;
    TColor HotTrackCellBrushColor = clNone;
    TColor HotTrackCellFontColor = clNone;
    TColor InsideHorzFrameColor = clNone;
    TColor InsideVertFrameColor = clNone;
    TColor NormalCellBrushColor = clNone;
    TColor NormalCellFontColor = clNone;
    TColor OutsidePeriod = clNone;
    TColor SelectedCellBrushColor = clNone;
    TColor SelectedCellFontColor = clNone;
    TColor TodayCellFrameColor = clNone;

private:
    TOwnedPtr<TFont> FCalendarWeekNoFont;
};

enum class TDateTimePickCalendarButtonStyleKx : Byte { cmpsPriorPeriodKx, cmpsNextPeriodKx };
using enum TDateTimePickCalendarButtonStyleKx;

// The previous- and next-period buttons of the header.
class TDateTimePickCalendarButtonKx : public TSpeedButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    TDateTimeCalendarPickerKx* PickCalendar() const;
    TDateTimePickCalendarButtonStyleKx Style() const { return FStyle; }
    void SetStyle(TDateTimePickCalendarButtonStyleKx Value);

protected:
    void Paint() override;

private:
    TDateTimePickCalendarButtonStyleKx FStyle = cmpsPriorPeriodKx;
};

// The header's date label: the current view's date text; a press zooms out.
class TDateTimePickCalendarDateInfoLabelKx : public TSpeedButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    TDateTimeCalendarPickerKx* PickCalendar() const;

protected:
    void Paint() override;
};

// The footer's today label: jumps to today, or ends the selection when the value is today.
class TDateTimePickCalendarTodayInfoLabelKx : public TSpeedButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    TDateTimeCalendarPickerKx* PickCalendar() const;
    String Text() const;

protected:
    void Paint() override;
};

class TDateTimeCalendarPickerKx : public TCustomControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDateTime DateTime() const { return FDateTime; }
    void SetDateTime(TDateTime Value);
    TCalendarDateTimeUnitsKx TimeUnits() const { return FTimeUnits; }
    void SetTimeUnits(TCalendarDateTimeUnitsKx Value);
    TCustomCalendarViewKx* CurrentCalendarView() const { return FCurrentCalendarView; }
    const std::vector<TCustomCalendarViewKx*>& CalendarViewList() const { return FCalendarViewList; }
    TInteractiveInputMethodKx InputMethod() const { return FInputMethod; }
    void SetInputMethod(TInteractiveInputMethodKx Value);
    TDateTimePickCalendarPaintBufferKx* PaintBuffer() const { return FPaintBuffer.get(); }

    TDecadesCalendarViewKx* DecadesView() const { return FDecadesView; }
    TYearsCalendarViewKx* YearsView() const { return FYearsView; }
    TMonthsCalendarViewKx* MonthsView() const { return FMonthsView; }
    TDaysCalendarViewKx* DaysView() const { return FDaysView; }
    THours24CalendarViewKx* Hours24View() const { return FHours24View; }
    THours12CalendarViewKx* Hours12View() const { return FHours12View; }
    TMinutesCalendarViewKx* MinutesView() const { return FMinutesView; }
    TSecondsCalendarViewKx* SecondsView() const { return FSecondsView; }
    TTimeCalendarViewKx* TimeView() const { return FTimeView; }
    TImageTransformatorKx* Animator() const { return FImageTrans; }
    TDateTimePickCalendarButtonKx* PriorPeriodButton() const { return FPriorPeriodButton; }
    TDateTimePickCalendarButtonKx* NextPeriodButton() const { return FNextPeriodButton; }
    TDateTimePickCalendarDateInfoLabelKx* DateInfoLabel() const { return FDateInfo; }
    TDateTimePickCalendarTodayInfoLabelKx* TodayInfoLabel() const { return FTodayInfo; }

    // The first listed of days, months, years, decades views and time panel becomes current.
    void ResetStartCalendarView();
    // Moves the value, sliding the page when the new value lies outside the current view's page.
    void SetDateTimeAnimated(TDateTime Value);
    void AdjustToPreferredSize();
    // Applies the calendar font again and tells the picker its font changed.
    void RefreshCalendarFonts();

    virtual TDaysCalendarViewDayInfoItem* NewDayInfoItem();
    virtual TFont* GetCalendarMasterFont();
    virtual void AnimateHeightTo(int NewHeight);
    virtual void UpdateTodayInfoVisibility();
    virtual void InfoLabelDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    virtual void GetPreferredSize(int& AWidth, int& AHeight);
    virtual void PeriodButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    // A hook; code 7 means a final value was chosen.
    virtual void NotifyAction(int Code) {}
    virtual void RefreshPaintBuffer();
    virtual void ShowCalendarView(TCustomCalendarViewKx* View, bool ZoomIn, bool Animated);
    virtual void ShowNextPeriod(bool Animated);
    virtual void ShowPriorPeriod(bool Animated);
    virtual void UpdateCalendarViewList();
    // A value was picked in the finest view of the list; a hook.
    virtual void DateSelected() {}
    virtual void FillDayInfoItem(TDaysCalendarViewDayInfoItem* Item, TDateTime ADate);

    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void CMFontChanged(TMessage& Message) override;
    void CMParentFontChanged(TMessage& Message) override;

private:
    template <class T> T* NewView(bool Listed);
    void ApplyCalendarFonts();
    void CancelCurrentViewMode();
    bool WheelStep(bool Down, TShiftState Shift);

    std::vector<TCustomCalendarViewKx*> FCalendarViewList; // not owning
    std::vector<TCustomCalendarViewKx*> FAllViews;         // all nine, freed by Destroy
    TCustomCalendarViewKx* FCurrentCalendarView = nullptr;
    TDateTimePickCalendarDateInfoLabelKx* FDateInfo = nullptr;
    TDateTime FDateTime = 0;
    TDaysCalendarViewKx* FDaysView = nullptr;
    TDecadesCalendarViewKx* FDecadesView = nullptr;
    TMonthsCalendarViewKx* FMonthsView = nullptr;
    TYearsCalendarViewKx* FYearsView = nullptr;
    THours12CalendarViewKx* FHours12View = nullptr;
    THours24CalendarViewKx* FHours24View = nullptr;
    TMinutesCalendarViewKx* FMinutesView = nullptr;
    TSecondsCalendarViewKx* FSecondsView = nullptr;
    TTimeCalendarViewKx* FTimeView = nullptr;
    TImageTransformatorKx* FImageTrans = nullptr;
    TInteractiveInputMethodKx FInputMethod = iimKeyboardKx;
    bool FInternalFontSet = false;
    TDateTimePickCalendarButtonKx* FNextPeriodButton = nullptr;
    TDateTimePickCalendarButtonKx* FPriorPeriodButton = nullptr;
    TOwnedPtr<TDateTimePickCalendarPaintBufferKx> FPaintBuffer;
    TCalendarDateTimeUnitsKx FTimeUnits;
    TDateTimePickCalendarTodayInfoLabelKx* FTodayInfo = nullptr;
    TPoint FMousePos{-1, -1};
    int FWheelStepsLeft = 0; // notches of the wheel message still to come
};

} // namespace kx
