// Clock.h: the one platform clock that tick counts, timers and "now" come from.
// Code never reads the system clocks directly, so a test installs a TVirtualClock and drives
// auto-repeat, incremental search and animations by advancing it instead of sleeping.
// The clock in force is a process-wide pointer; SetPlatformClock(nullptr) brings back the real one.
// Installed clocks are not owned: whoever installs one keeps it alive while it is in force.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

class TPlatformClock {
public:
    virtual ~TPlatformClock() = default;

    // Milliseconds from a fixed start; never goes backwards.
    virtual UInt64 TickCount64() const;
    // Local wall time.
    virtual TDateTime Now() const;
};

TPlatformClock& PlatformClock();
void SetPlatformClock(TPlatformClock* Clock);

// A clock that moves only when told to. Now() moves with the ticks: advancing by 1,500 ms moves
// "now" by 1.5 seconds, so code that mixes both sees them agree.
class TVirtualClock : public TPlatformClock {
public:
    TVirtualClock(); // ticks 0, now 2024-03-15 12:00:00
    TVirtualClock(UInt64 StartTicks, TDateTime StartNow);

    UInt64 TickCount64() const override { return FTicks; }
    TDateTime Now() const override;

    void Advance(UInt64 Ms) { FTicks += Ms; }
    // Sets the tick count without moving "now" (tests of the 32-bit wrap start just below it).
    void SetTickCount64(UInt64 Value);
    void SetNow(TDateTime Value);

private:
    UInt64 FTicks = 0;
    TDateTime FNowBase = 0; // the wall time at FNowBaseTicks
    UInt64 FNowBaseTicks = 0;
};

// Installs a virtual clock for its lifetime and puts back the clock that was in force before.
class TVirtualClockScope {
public:
    TVirtualClockScope();
    TVirtualClockScope(UInt64 StartTicks, TDateTime StartNow);
    ~TVirtualClockScope();
    TVirtualClockScope(const TVirtualClockScope&) = delete;
    TVirtualClockScope& operator=(const TVirtualClockScope&) = delete;

    TVirtualClock& Clock() { return FClock; }
    void Advance(UInt64 Ms) { FClock.Advance(Ms); }

private:
    TVirtualClock FClock;
    TPlatformClock* FPrevious = nullptr; // the clock in force before this scope
};

// The tick count in 32 bits; it wraps after about 49.7 days, so compare ticks only by difference.
Cardinal GetTickCount();

} // namespace kx
