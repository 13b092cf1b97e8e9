// TimePanelKx.h: TTimeCalendarViewKx, the time page of the date and time picker: hour, minute and
// second fields (and AM/PM on a 12-hour clock), each with an up and a down arrow, and an "OK"
// cell. A click on a field, or Enter on its region, opens its field page; the keyboard moves
// between the fields and steps them; "OK" ends the selection. Held arrows repeat (400 ms, then
// every 100 ms) while the pointer stays on them.
#pragma once

#include "editors/CalendarViewsKx.h"

#include <vector>

namespace kx {

enum class TTimeCalendarViewActiveRegionKx : Byte { tcarHoursKx, tcarMinutesKx, tcarSecondsKx, tcarOKButtonKx };
using enum TTimeCalendarViewActiveRegionKx;
enum class TTimeCalendarViewColTypeKx : Byte {
    tcvctHourKx,
    tcvctMinuteKx,
    tcvctSecondKx,
    tcvctAmPmKx,
    tcvctColonKx,
    tcvctBlankKx
};
using enum TTimeCalendarViewColTypeKx;
enum class TTimeCalendarViewPressedButtonTypeKx : Byte {
    tcpbtHoursUpKx,
    tcpbtHoursDownKx,
    tcpbtMinutesUpKx,
    tcpbtMinutesDownKx,
    tcpbtSecondsUpKx,
    tcpbtSecondsDownKx
};
using enum TTimeCalendarViewPressedButtonTypeKx;

class TTimeCalendarViewKx : public TCustomCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    void IncrementHour(int Step);
    void IncrementMinute(int Step);
    void IncrementSecond(int Step);
    // Rebuilds the columns for the picker's time units and the locale clock.
    void ResetGrid();
    bool AmPm12() const { return FHoursFormat == htfAmPm12hKx; }
    void UpdateLocaleTimeFormat();

    TTimeCalendarViewActiveRegionKx ActiveRegion() const { return FActiveRegion; }
    const std::vector<TTimeCalendarViewActiveRegionKx>& VisibleRegions() const { return FVisibleRegions; }
    const std::vector<TTimeCalendarViewColTypeKx>& ColTypes() const { return FColTypes; }
    int OkButtonCol() const { return FOkButtonCol; }
    TTimer* RepeatTimer() const { return FTimer; }
    // The column of a field; -1 when the layout has none.
    int ColOfType(TTimeCalendarViewColTypeKx Type) const;

    void UpdateCellSizes() override;
    String GetDateInfoText() override;
    TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
    bool ShowTodayInfo() override { return false; }
    void KeyDown(Word& Key, TShiftState Shift) override;

    virtual bool MouseWheelStep(const TPoint& ScreenPos, bool Up);
    virtual void HoursRegionAction(int Action);
    virtual void MinutesRegionAction(int Action);
    virtual void OKButtonRegionAction(int Action);
    virtual void StartButtonRepeat(const TGridCoord& Cell, TTimeCalendarViewPressedButtonTypeKx ButtonType);
    virtual void SecondsRegionAction(int Action);
    virtual void MoveActiveRegion(bool Next);
    virtual void ButtonRepeatTimer(TObject* Sender);

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    void WndProc(TMessage& Message) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void DoCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                         const TPoint& ClientPoint, const TPoint& InCellPoint) override;
    void DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                          const TPoint& ClientPoint, const TPoint& InCellPoint) override;

private:
    TTimeCalendarViewColTypeKx ColType(int ACol) const;
    bool IsValueCol(int ACol) const;
    void RegionAction(TTimeCalendarViewActiveRegionKx Region, int Action);
    void StepPressed(TTimeCalendarViewPressedButtonTypeKx Type);
    void DrawArrow(const TRect& ARect, bool Up);

    TTimeCalendarViewActiveRegionKx FActiveRegion = tcarHoursKx;
    TAmPmPosKx FAmPmPos = appAmPmSuffixKx;
    std::vector<TTimeCalendarViewColTypeKx> FColTypes;
    THoursTimeFormatKx FHoursFormat = htf24hKx;
    int FOkButtonCol = 0;
    TTimeCalendarViewPressedButtonTypeKx FPressedButtonType = tcpbtHoursUpKx;
    TGridCoord FPressedCell{-1, -1};
    int FLayout = -1;         // the column layout in force; -1 none yet
    TTimer* FTimer = nullptr; // the view's component: freed here first, else by the owner
    std::vector<TTimeCalendarViewActiveRegionKx> FVisibleRegions;
};

} // namespace kx
