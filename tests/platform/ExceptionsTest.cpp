// Tests of the assertion idiom: a failed check throws EAssertionFailed naming the rule and its place.
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace kx::test {
namespace {

TEST(AssertTest, AFailedCheckThrowsNamingTheRuleTheFileAndTheLine) {
    EXPECT_NO_THROW(Assert(true, "never shown"));
    int Line = 0;
    try {
        Line = __LINE__ + 1;
        Assert(1 + 1 == 3, "arithmetic holds");
        ADD_FAILURE() << "a failed check went on";
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.File(), "platform/ExceptionsTest.cpp");
        EXPECT_EQ(E.Line(), Line);
        const std::string Expected =
            "arithmetic holds (platform/ExceptionsTest.cpp, line " + std::to_string(Line) + ")";
        EXPECT_EQ(std::string(E.what()), Expected);
    }
}

// A failed assertion is no refusal of bad input: a place that catches Exception to carry on or to
// roll back passes it by, so it reaches the message loop or the test runner.
TEST(AssertTest, AFailedAssertionPassesRefusalHandlersByAndOnlyCatchersTellTheHook) {
    int Heard = 0;
    const TCaughtAssertionHook Previous = CaughtAssertionHook();
    SetCaughtAssertionHook([&](const EAssertionFailed&) { ++Heard; });
    bool TakenForARefusal = false;
    try {
        try {
            AssertionFailed(u"a formatted rule 7");
        } catch (const Exception&) {
            TakenForARefusal = true;
        }
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(Heard, 0) << "throwing alone tells nobody";
        NotifyCaughtAssertion(E);
        EXPECT_EQ(E.Message().substr(0, 19), u"a formatted rule 7 ");
    }
    EXPECT_FALSE(TakenForARefusal);
    EXPECT_EQ(Heard, 1);
    SetCaughtAssertionHook(Previous);
}

} // namespace
} // namespace kx::test
