// The platform clock: the virtual clock drives tick counts and "now" together, scopes nest and
// restore, and the 32-bit tick count wraps.
#include "platform/rtl/Clock.h"

#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(ClockTest, VirtualClockDrivesTickCountAndNow) {
    const TDateTime Start = EncodeDateTime(2024, 3, 15, 23, 59, 59, 500);
    TVirtualClockScope Scope(1000, Start);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(Now(), Start);
    // The start is 500 ms before midnight, so 1500 ms lead to 00:00:01.000 on the next day, while
    // the ticks go from 1000 to 2500.
    Scope.Advance(1500); // across midnight
    EXPECT_EQ(GetTickCount(), 2500u);
    EXPECT_EQ(PlatformClock().TickCount64(), 2500u);
    // Compared with a small tolerance, because adding milliseconds to a day fraction can round in
    // the last bits; the untouched start value above is compared exactly.
    EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2024, 3, 16, 0, 0, 1, 0));
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 16));
}

TEST(ClockTest, ManySmallAdvancesDoNotDrift) {
    TVirtualClockScope Scope(0, EncodeDate(2024, 1, 1));
    for (int I = 0; I < 3600; ++I) {
        Scope.Advance(1000);
    }
    // 3600 steps of 1000 ms make one hour, and the match must be exact. Adding a rounded fraction
    // of a day at each step would build up an error, so the time has to come from the total
    // elapsed.
    EXPECT_EQ(Now(), EncodeDateTime(2024, 1, 1, 1, 0, 0, 0));
}

TEST(ClockTest, SetNowRestartsTheWallTimeAtTheCurrentTick) {
    TVirtualClockScope Scope;
    Scope.Advance(5000);
    const TDateTime Noon = EncodeDateTime(2020, 2, 29, 12, 0, 0, 0);
    // Noon is tied to the current tick, 5000, so the five seconds already passed are not added to
    // it. The tick count runs on regardless and ends at 65000.
    Scope.Clock().SetNow(Noon);
    EXPECT_EQ(Now(), Noon);
    Scope.Advance(60000);
    EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2020, 2, 29, 12, 1, 0, 0));
    EXPECT_EQ(GetTickCount(), 65000u);
}

TEST(ClockTest, GetTickCountWrapsAt32BitsWhileNowKeepsGoing) {
    TVirtualClockScope Scope(0, EncodeDate(2024, 1, 1));
    // The counter stands 100 ms before the wrap, so advancing by 200 leaves 100 in the 32-bit
    // count, while the 64-bit one goes on past 0x100000000.
    Scope.Clock().SetTickCount64(0xFFFFFFFFull - 99);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu - 99);
    EXPECT_EQ(Now(), EncodeDate(2024, 1, 1)); // setting ticks does not move the wall time
    const Cardinal Before = GetTickCount();
    Scope.Advance(200);
    EXPECT_EQ(GetTickCount(), 100u);
    EXPECT_EQ(PlatformClock().TickCount64(), 0x100000000ull + 100);
    // Unsigned subtraction works modulo 2^32: 100 minus (2^32 - 100) gives 200.
    EXPECT_EQ(static_cast<Cardinal>(GetTickCount() - Before), 200u); // differences survive the wrap
    EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2024, 1, 1, 0, 0, 0, 200));
}

TEST(ClockTest, ScopesNestAndRestoreTheRealClock) {
    TPlatformClock* const Real = &PlatformClock();
    {
        TVirtualClockScope Outer(100, EncodeDate(2001, 1, 1));
        EXPECT_EQ(&PlatformClock(), &Outer.Clock());
        {
            TVirtualClockScope Inner(200, EncodeDate(2002, 2, 2));
            EXPECT_EQ(GetTickCount(), 200u);
            EXPECT_EQ(Now(), EncodeDate(2002, 2, 2));
        }
        EXPECT_EQ(&PlatformClock(), &Outer.Clock());
        EXPECT_EQ(GetTickCount(), 100u);
    }
    EXPECT_EQ(&PlatformClock(), Real);
    TVirtualClock Manual;
    SetPlatformClock(&Manual);
    EXPECT_EQ(&PlatformClock(), &Manual);
    // Without a scope nothing restores the clock by itself. Null brings the real one back, and
    // this must happen before Manual is destroyed at the end of the test.
    SetPlatformClock(nullptr);
    EXPECT_EQ(&PlatformClock(), Real);
}

TEST(ClockTest, RealClockIsMonotonicAndReadsTheWallTime) {
    TPlatformClock Real;
    const UInt64 First = Real.TickCount64();
    // Equality is allowed, since both reads may fall within the same millisecond.
    EXPECT_GE(Real.TickCount64(), First);
    Word Year = 0, Month = 0, Day = 0;
    DecodeDate(Real.Now(), Year, Month, Day);
    EXPECT_GE(Year, 2024);
    EXPECT_GT(DateTimeToUnix(Real.Now()), 0);
}

} // namespace
} // namespace kx
