// Clock.cpp: the real clock over the system's monotonic and wall clocks, and the virtual clock.
// The virtual clock keeps "now" as a base time plus elapsed ticks and adds them in whole
// milliseconds, so long runs of small advances never drift the way repeated double sums would.
#include "platform/rtl/Clock.h"

#include "platform/rtl/DateUtils.h"

#include <atomic>
#include <ctime>

namespace kx {

namespace {

TPlatformClock& RealClock() {
    static TPlatformClock Clock;
    return Clock;
}

std::atomic<TPlatformClock*> GInstalledClock{nullptr};

TDateTime AddMilliseconds(TDateTime Value, Int64 Ms) {
    return TimeStampToDateTime(MSecsToTimeStamp(TimeStampToMSecs(DateTimeToTimeStamp(Value)) + Ms));
}

} // namespace

UInt64 TPlatformClock::TickCount64() const {
    timespec Ts{};
    clock_gettime(CLOCK_MONOTONIC, &Ts);
    return static_cast<UInt64>(Ts.tv_sec) * 1000u + static_cast<UInt64>(Ts.tv_nsec) / 1000000u;
}

TDateTime TPlatformClock::Now() const {
    timespec Ts{};
    clock_gettime(CLOCK_REALTIME, &Ts);
    std::tm Local{};
    localtime_r(&Ts.tv_sec, &Local);
    const Word Ms = static_cast<Word>(Ts.tv_nsec / 1000000);
    return EncodeDateTime(static_cast<Word>(Local.tm_year + 1900), static_cast<Word>(Local.tm_mon + 1),
                          static_cast<Word>(Local.tm_mday), static_cast<Word>(Local.tm_hour),
                          static_cast<Word>(Local.tm_min), static_cast<Word>(Local.tm_sec % 60), Ms);
}

TPlatformClock& PlatformClock() {
    TPlatformClock* Installed = GInstalledClock.load(std::memory_order_acquire);
    return Installed ? *Installed : RealClock();
}

void SetPlatformClock(TPlatformClock* Clock) {
    GInstalledClock.store(Clock, std::memory_order_release);
}

TVirtualClock::TVirtualClock() : TVirtualClock(0, EncodeDateTime(2024, 3, 15, 12, 0, 0, 0)) {}

TVirtualClock::TVirtualClock(UInt64 StartTicks, TDateTime StartNow)
    : FTicks(StartTicks), FNowBase(StartNow), FNowBaseTicks(StartTicks) {}

TDateTime TVirtualClock::Now() const {
    return AddMilliseconds(FNowBase, static_cast<Int64>(FTicks - FNowBaseTicks));
}

void TVirtualClock::SetTickCount64(UInt64 Value) {
    FNowBase = Now();
    FTicks = Value;
    FNowBaseTicks = Value;
}

void TVirtualClock::SetNow(TDateTime Value) {
    FNowBase = Value;
    FNowBaseTicks = FTicks;
}

TVirtualClockScope::TVirtualClockScope() : FPrevious(&PlatformClock()) {
    SetPlatformClock(&FClock);
}

TVirtualClockScope::TVirtualClockScope(UInt64 StartTicks, TDateTime StartNow)
    : FClock(StartTicks, StartNow), FPrevious(&PlatformClock()) {
    SetPlatformClock(&FClock);
}

TVirtualClockScope::~TVirtualClockScope() {
    SetPlatformClock(FPrevious == &RealClock() ? nullptr : FPrevious);
}

Cardinal GetTickCount() {
    return static_cast<Cardinal>(PlatformClock().TickCount64());
}

} // namespace kx
