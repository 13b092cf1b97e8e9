// CaughtAssertions.cpp: see the header.
#include "tests/support/CaughtAssertions.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

class TCaughtAssertionsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        SetCaughtAssertionHook([](const EAssertionFailed& E) {
            ADD_FAILURE() << "a failed assertion was caught by the message loop: " << E.what();
        });
    }
    void TearDown() override { SetCaughtAssertionHook(nullptr); }
};

// Registered with the test program before main runs, as the tests themselves are.
[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new TCaughtAssertionsEnvironment);

} // namespace

TExpectCaughtAssertions::TExpectCaughtAssertions() : FPrevious(CaughtAssertionHook()) {
    SetCaughtAssertionHook([this](const EAssertionFailed& E) { FMessages.push_back(E.Message()); });
}

TExpectCaughtAssertions::~TExpectCaughtAssertions() {
    SetCaughtAssertionHook(FPrevious);
}

} // namespace kx::test
