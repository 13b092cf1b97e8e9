// CalendarViewsKx.h: the pages of the date and time picker (TDateTimeCalendarPickerKx): the view
// base TCustomCalendarViewKx and the four date views (decades, years, months, days).
//
// A view is an owner-drawn grid whose cells each stand for a period. The picker owns and parents
// all views, shows one at a time and moves between them by zooming: a click on a cell of a coarse
// view opens the next finer view, a right click or Ctrl+Enter returns to the coarser one. Views
// change the picker's value only through the picker (DateTime, SetDateTimeAnimated). Their owner is
// always the picker; nothing else creates them.
#pragma once

#include "editors/CalendarDrawStyleKx.h"
#include "gridbase/CustomGridKx.h"

#include <vector>

namespace kx {

class TDateTimeCalendarPickerKx;

// The view's copy of the picker's colours for one paint.
struct TCustomCalendarViewPaintBufferKx {
    TColor HolidayFontColor = clNone;
    TColor HolidayOutsidePeriodFontColor = clNone;
    TColor HolidaySelectedFontColor = clNone;
    TColor HotTrackCellBrushColor = clNone;
    TColor HotTrackCellFontColor = clNone;
    TColor InsideHorzFrameColor = clNone;
    TColor InsideVertFrameColor = clNone;
    TColor NormalCellBrushColor = clNone;
    TColor NormalCellFontColor = clNone;
    TColor OutsidePeriodCellFontColor = clNone;
    TColor SelectedCellBrushColor = clNone;
    TColor SelectedCellFontColor = clNone;
    TColor TodayCellFrameColor = clNone;
};

class TCustomCalendarViewKx : public TCustomGridKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TDateTimeCalendarPickerKx* Calendar() const;
    TDateTime DateTime() const { return FDate; }
    // An equal value does nothing.
    void SetDateTime(TDateTime Value);
    bool SelectNextViewOnClick() const { return FSelectNextViewOnClick; }
    void SetSelectNextViewOnClick(bool Value) { FSelectNextViewOnClick = Value; }
    const TCustomCalendarViewPaintBufferKx& PaintBuffer() const { return FPaintBuffer; }
    // Takes the cursor's present position, so that a mouse-move at an unmoved cursor is no input.
    void UpdateMousePos();
    bool CanFocus() const override;

    virtual bool SelectNextView(bool ZoomIn, bool Animated);
    virtual void UpdateCellSizes();
    virtual void CalcPreferredSize(int& AWidth, int& AHeight) {}
    virtual void DateTimeChanged() { Invalidate(); }
    virtual void UpdatePaintColors();
    virtual void SetCellCanvasColors(bool HotTrack, bool Selected);
    virtual void StepDateHorz(bool Forward) {}
    virtual void StepDateVert(bool Forward) {}
    virtual void NotifyDateSelected();
    virtual bool DateInViewRange(TDateTime ADateTime) { return true; }
    virtual String GetDateInfoText() { return u"TCustomCalendarViewKx.GetDateInfoText"; }
    virtual TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) { return ADateTime; }
    virtual bool ShowTodayInfo() { return true; }
    virtual bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime);

    // The key-down handler; the picker forwards its keys here. Replaces the grid's key handling.
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void Paint() override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override { return false; }
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override { return false; }
    bool IsCellHotTrackable(int ACol, int ARow) override { return true; }
    void DoCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                         const TPoint& ClientPoint, const TPoint& InCellPoint) override;
    void DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                          const TPoint& ClientPoint, const TPoint& InCellPoint) override;

    // Steps 1 to 5 of every cell's paint: font, colours and background. Answers the draw state.
    TCalendarViewDrawStateKx PaintCellBackground(TGridDrawState State, const TRect& ARect, bool Selected, bool Now);
    // Centred, word-wrapped, transparent.
    void WriteCellText(const TRect& ARect, const String& Text);
    bool IsHotTrackState(TGridDrawState State) const;
    // The grid's own cell selection is not drawn: the views paint the selected period themselves.
    void PaintCellSelection(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {}
    // Sets every column or row of the axis to Total div Count, the first Total mod Count one more.
    void SpreadEvenly(bool Columns, int From, int Count, int Total);

    TDateTime FDate = 0;
    bool FSelectNextViewOnClick = true;
    TCustomCalendarViewPaintBufferKx FPaintBuffer;
    TPoint FMousePos{-1, -1};
};

// Year-based helpers of the decades and years views: the year changed, a 29 February that does not
// exist in it becomes 28 February; the rest of the value kept.
TDateTime RecodeYearKeepingDayKx(TDateTime Value, int Year);

class TDecadesCalendarViewKx : public TCustomCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
    // First year of the decade that cell (Col, Row) stands for.
    int CellFirstYear(int ACol, int ARow) const;
    String CellText(int ACol, int ARow) const;

    void StepDateHorz(bool Forward) override;
    void StepDateVert(bool Forward) override;
    bool DateInViewRange(TDateTime ADateTime) override;
    String GetDateInfoText() override;
    TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
    bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
};

class TYearsCalendarViewKx : public TCustomCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
    int CellYear(int ACol, int ARow) const;

    void StepDateHorz(bool Forward) override;
    void StepDateVert(bool Forward) override;
    bool DateInViewRange(TDateTime ADateTime) override;
    String GetDateInfoText() override;
    TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
    bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
};

class TMonthsCalendarViewKx : public TCustomCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
    int CellMonth(int ACol, int ARow) const { return ARow * 4 + ACol + 1; }

    void StepDateHorz(bool Forward) override;
    void StepDateVert(bool Forward) override;
    bool DateInViewRange(TDateTime ADateTime) override;
    String GetDateInfoText() override;
    TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
    bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
};

// Whether a day is a working day; made by the picker's NewDayInfoItem, filled by FillDayInfoItem.
class TDaysCalendarViewDayInfoItem : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    bool IsHoliday() const { return FIsHoliday; }
    void SetIsHoliday(bool Value) { FIsHoliday = Value; }

private:
    bool FIsHoliday = false;
};

class TDaysCalendarViewKx : public TCustomCalendarViewKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDateTime StartDate() const { return FStartDate; }
    int FirstWeekDayNum() const { return FFirstWeekDayNum; }
    // The 42 day cells, row by row.
    TDaysCalendarViewDayInfoItem* DayInfo(int Index) const { return FDatesInfoList[Index]; }
    TDateTime CellDate(int ACol, int ARow) const { return FStartDate + (ARow - 1) * 7 + (ACol - 1); }
    // Short day name index (1 Sunday) of title column Col.
    int TitleDayIndex(int ACol) const;
    TDateTime CalcStartDate(TDateTime A) const;
    void ReadFirstWeekDay();

    void UpdateCellSizes() override;
    void CalcPreferredSize(int& AWidth, int& AHeight) override;
    void DateTimeChanged() override;
    void StepDateHorz(bool Forward) override;
    void StepDateVert(bool Forward) override;
    bool DateInViewRange(TDateTime ADateTime) override;
    String GetDateInfoText() override;
    TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
    bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;

    virtual TDaysCalendarViewDayInfoItem* NewDayInfoItem();
    virtual void PaintDayCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State);
    virtual void PaintWeekDayTitleCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State);
    virtual void PaintWeekNoCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State);

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    void WndProc(TMessage& Message) override;

private:
    void UpdateDayInfoItems();

    std::vector<TDaysCalendarViewDayInfoItem*> FDatesInfoList; // 42 items, freed by Destroy
    int FFirstWeekDayNum = 0;                                  // 0 Monday ... 6 Sunday
    TDateTime FStartDate = 0;
};

} // namespace kx
