// PopupDateTimePickerKx.h: TPopupDateTimeCalendarPickerKx, the calendar picker as the drop-down of
// date and time edit controls: a top-most tool window that never takes the focus, driven through
// IPopupDateTimePickerKx and ending a selection through the close callback that ShowAtPoint
// stored (Enter accepts, Esc cancels, a pick in the finest view or the time panel's OK accepts).
// The edit control keeps the focus and forwards its key-down and character messages here.
// Each edit control makes its own instance, owned by it, on its first drop-down; the start-up
// routine names this class in the manager's PopupDateTimePickerClass.
#pragma once

#include "editors/DateTimeCalendarPickersKx.h"
#include "gridbase/MemTableIntfKx.h"

namespace kx {

class TPopupDateTimeCalendarPickerKx : public TDateTimeCalendarPickerKx, public IPopupDateTimePickerKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    // IPopupDateTimePickerKx
    TDateTime GetDateTime() override { return DateTime(); }
    TCalendarDateTimeUnitsKx GetTimeUnits() override { return TimeUnits(); }
    bool QueryAllowed(int, int) override { return true; }
    void HidePicker() override;
    void SetTimeUnits(TCalendarDateTimeUnitsKx Value) override { TDateTimeCalendarPickerKx::SetTimeUnits(Value); }
    void SetOwnerFont(TFont* Font, int Unused) override;
    void ShowAtPoint(const TPoint& Pos, const TCloseWinCallbackProcKx& CloseCallback, TDateTime ADateTime) override;

    bool CanFocus() const override { return false; }
    TFont* GetCalendarMasterFont() override;
    void NotifyAction(int Code) override;
    void DateSelected() override { NotifyAction(7); }
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    void WndProc(TMessage& Message) override;

private:
    TCloseWinCallbackProcKx FCloseCallback;
    TFont* FOwnerFont = nullptr; // the edit control's font, not owned
};

// Start-up: names TPopupDateTimeCalendarPickerKx in the manager's PopupDateTimePickerClass.
void InitPopupDateTimePickerKxUnit();
void DonePopupDateTimePickerKxUnit();

} // namespace kx
