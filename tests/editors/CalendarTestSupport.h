// CalendarTestSupport.h: helpers of the picker tests (test code only): a platform clock that moves
// on every reading, so blocking animations run frame by frame, and pinned format settings.
#pragma once

#include "platform/rtl/Clock.h"
#include "platform/rtl/FormatSettings.h"

namespace kx::test {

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

} // namespace kx::test
