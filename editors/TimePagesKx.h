// TimePagesKx.h: the pages of the date and time picker that pick one field of the time: the 24-
// and 12-hour pages, the minutes page and the seconds page. They are opened from the time panel
// and always lead back to it; they are not in the picker's list of zoomable views.
#pragma once

#include "editors/CalendarViewsKx.h"

namespace kx {

// The minute (second) replaced by the nearest multiple of five. 58 and 59 round up to the next
// hour (minute): the value moves on rather than back, as the step that reached it did.
TDateTime SnapMinuteToStepKx(TDateTime Value);
TDateTime SnapSecondToStepKx(TDateTime Value);
// The same day and milliseconds with another hour, minute and second (each within its range).
TDateTime WithTimeOfDayKx(TDateTime Value, int Hour, int Min, int Sec);

class TTimeUnitCalendarViewKx : public TCustomCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    // Zooming in has no target; zooming out returns to the time panel.
    bool SelectNextView(bool ZoomIn, bool Animated) override;
    bool ShowTodayInfo() override { return false; }
    // Enter returns to the panel and, without Ctrl, moves its active region on.
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void ReturnToPanel();
};

class THours24CalendarViewKx : public TTimeUnitCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
    // The hour of cell (Col, Row); -1 for a caption cell.
    virtual int CellHour(int ACol, int ARow) const { return ARow * 8 + ACol; }

    void StepDateHorz(bool Forward) override;
    void StepDateVert(bool Forward) override;
    bool DateInViewRange(TDateTime ADateTime) override;
    String GetDateInfoText() override;
    TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
    bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    void DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                          const TPoint& ClientPoint, const TPoint& InCellPoint) override;
    virtual String HourText(int Hour) const;
};

class THours12CalendarViewKx : public THours24CalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
    int CellHour(int ACol, int ARow) const override;
    void StepDateVert(bool Forward) override;

protected:
    void Paint() override;
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    void DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                          const TPoint& ClientPoint, const TPoint& InCellPoint) override;
    String HourText(int Hour) const override;

private:
    void PaintCaption(int ARow);

    bool FRow0Drawn = false; // "AM" drawn in this paint
    bool FRow3Drawn = false; // "PM" drawn in this paint
};

class TMinutesCalendarViewKx : public TTimeUnitCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
    // The minute (second) of cell (Col, Row).
    int CellValue(int ACol, int ARow) const { return (ARow * 4 + ACol) * 5; }

    void StepDateHorz(bool Forward) override;
    void StepDateVert(bool Forward) override;
    bool DateInViewRange(TDateTime ADateTime) override;
    String GetDateInfoText() override;
    TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
    bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    void DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                          const TPoint& ClientPoint, const TPoint& InCellPoint) override;
    // The field this page picks: minutes here, seconds in the seconds page.
    virtual int FieldOf(TDateTime Value) const;
    virtual TDateTime WithField(TDateTime Value, int Field) const;
    virtual TDateTime StepAndSnap(TDateTime Value, int Units) const;
};

class TSecondsCalendarViewKx : public TMinutesCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool DateInViewRange(TDateTime ADateTime) override;
    String GetDateInfoText() override;
    TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;

protected:
    void DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                          const TPoint& ClientPoint, const TPoint& InCellPoint) override;
    int FieldOf(TDateTime Value) const override;
    TDateTime WithField(TDateTime Value, int Field) const override;
    TDateTime StepAndSnap(TDateTime Value, int Units) const override;
};

} // namespace kx
