// CalendarTestSupport.h: helpers of the picker tests (test code only): a platform clock that moves
// on every reading, so blocking animations run frame by frame, and pinned format settings.
#pragma once

#include "editors/CalendarAnimatorKx.h"
#include "editors/CalendarViewsKx.h"
#include "editors/DateTimeCalendarPickersKx.h"
#include "editors/TimePagesKx.h"
#include "editors/TimePanelKx.h"
#include "gridbase/LibManagerKx.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kx::test {

inline TDateTime At(int Y, int M, int D, int H = 0, int N = 0, int S = 0) {
    return EncodeDateTime(Y, M, D, H, N, S, 0);
}

// Every TickCount64 reading moves the clock on by Step milliseconds.
class TSteppingClock : public TPlatformClock {
public:
    explicit TSteppingClock(UInt64 Step, TDateTime NowValue = 0) : FStep(Step), FNow(NowValue) {}
    UInt64 TickCount64() const override {
        FTicks += FStep;
        ++Readings;
        return FTicks;
    }
    TDateTime Now() const override { return FNow; }
    void SetNow(TDateTime Value) { FNow = Value; }
    void SetStep(UInt64 Value) { FStep = Value; }
    void Advance(UInt64 Ms) { FTicks += Ms; }

    mutable int Readings = 0;

private:
    UInt64 FStep;
    mutable UInt64 FTicks = 1000;
    TDateTime FNow;
};

// Installs a clock for its lifetime.
class TClockScope {
public:
    explicit TClockScope(TPlatformClock& Clock) { SetPlatformClock(&Clock); }
    ~TClockScope() { SetPlatformClock(nullptr); }
    TClockScope(const TClockScope&) = delete;
    TClockScope& operator=(const TClockScope&) = delete;
};

// English names (short month and day names), the first day of the week and the clock pinned.
inline TFormatSettings CalendarSettings(Byte FirstDayOfWeek, bool TwelveHour = false) {
    TFormatSettings S = TFormatSettings::Invariant();
    S.FirstDayOfWeek = FirstDayOfWeek;
    S.ShortDateFormat = u"dd.mm.yyyy";
    S.DateSeparator = u'.';
    S.LongTimeFormat = TwelveHour ? u"h:nn:ss AMPM" : u"hh:nn:ss";
    S.ShortTimeFormat = TwelveHour ? u"h:nn AMPM" : u"hh:nn";
    S.TimeAMString = u"AM";
    S.TimePMString = u"PM";
    S.Is24Hour = !TwelveHour;
    return S;
}

// A picker that records its hooks. Its overrides are reached already during construction.
class TRecordingPicker : public TDateTimeCalendarPickerKx {
public:
    TDaysCalendarViewDayInfoItem* NewDayInfoItem() override {
        ++NewItems;
        return TDateTimeCalendarPickerKx::NewDayInfoItem();
    }
    void FillDayInfoItem(TDaysCalendarViewDayInfoItem* Item, TDateTime ADate) override {
        ++FilledItems;
        TDateTimeCalendarPickerKx::FillDayInfoItem(Item, ADate);
    }
    TFont* GetCalendarMasterFont() override {
        ++MasterFontReads;
        return TDateTimeCalendarPickerKx::GetCalendarMasterFont();
    }
    void NotifyAction(int Code) override { Actions.push_back(Code); }
    void DateSelected() override { ++Selections; }

    int NewItems = 0;
    int FilledItems = 0;
    int MasterFontReads = 0;
    std::vector<int> Actions;
    int Selections = 0;
};

// A shown form with a picker on it, on a clock that stands on 10 December 2026, 12:00 and moves
// 20 ms on every reading, so the blocking animations run frame by frame.
class CalendarPickerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitToolCtrlsKxUnit();
        Settings.emplace(CalendarSettings(FirstDay, TwelveHour));
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(40, 40, 500, 400);
        Picker = New<TRecordingPicker>(Form);
        Picker->SetLeft(10);
        Picker->SetTop(10);
        Picker->SetParent(Form);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        Settings.reset();
        DoneToolCtrlsKxUnit();
    }

    TDaysCalendarViewKx* Days() const { return Picker->DaysView(); }
    TTimeCalendarViewKx* Panel() const { return Picker->TimeView(); }
    void Key(Word VirtualKey, TShiftState Shift = {}) {
        Word K = VirtualKey;
        Picker->KeyDown(K, Shift);
        LastKeyConsumed = K == 0;
    }

    // Mouse input in client coordinates of Control, as a user gives it.
    void Click(TControl* Control, TPoint P, TMouseButton Button = mbLeft) {
        const TPoint S = Control->ClientToScreen(P);
        InputMouseMove(S);
        InputMouseButton(Button, true, S);
        InputMouseButton(Button, false, S);
        Application()->ProcessMessages();
    }
    void ClickCell(TCustomCalendarViewKx* View, int Col, int Row, TMouseButton Button = mbLeft) {
        const TRect R = View->CalcCellRect(Col, Row);
        Click(View, TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}, Button);
    }
    void Wheel(TControl* Control, int Delta, TShiftState Shift = {}) {
        const TPoint S = Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2});
        InputMouseMove(S);
        if (Shift.Contains(ssCtrl)) {
            InputKey(VK_CONTROL, true);
        }
        InputMouseWheel(Delta, S);
        Application()->ProcessMessages();
        if (Shift.Contains(ssCtrl)) {
            InputKey(VK_CONTROL, false);
            Application()->ProcessMessages();
        }
    }

    Byte FirstDay = 0;
    bool TwelveHour = false;
    TSteppingClock Clock{20, EncodeDateTime(2026, 12, 10, 12, 0, 0, 0)};
    TClockScope ClockScope{Clock};
    std::optional<TFormatSettingsScope> Settings;
    TForm* Form = nullptr;
    TRecordingPicker* Picker = nullptr;
    bool LastKeyConsumed = false;
};

} // namespace kx::test
