// CaughtAssertions.h: failed assertions in the test programs.
// An assertion that fails inside a window procedure is caught by the message loop, shown in the
// error box and the loop goes on, as in the editor. Every test program links CaughtAssertions.cpp,
// which makes such a caught assertion a failure of the running test. A test that provokes one on
// purpose records it with TExpectCaughtAssertions instead.
#pragma once

#include "platform/rtl/Exceptions.h"

#include <vector>

namespace kx::test {

// Records the failed assertions the message loop catches during its lifetime, in place of failing
// the test, and puts the previous hook back at its end.
class TExpectCaughtAssertions {
public:
    TExpectCaughtAssertions();
    ~TExpectCaughtAssertions();
    TExpectCaughtAssertions(const TExpectCaughtAssertions&) = delete;
    TExpectCaughtAssertions& operator=(const TExpectCaughtAssertions&) = delete;

    const std::vector<String>& Messages() const { return FMessages; }

private:
    TCaughtAssertionHook FPrevious;
    std::vector<String> FMessages;
};

} // namespace kx::test
