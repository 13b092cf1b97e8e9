// Tests of the scope guard and its clean-up hook: a clean-up that throws with no other exception
// unwinding throws as any code does; one that throws while another unwinds goes to the hook (the
// application's error handler once the platform runs), and neither ends the program.
#include "platform/rtl/ScopeExit.h"

#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx::test {
namespace {

// Keeps the hook of the process for the test and records what reaches the test's own.
class ScopeExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetCleanupExceptionHook([this](std::exception_ptr E) {
            try {
                std::rethrow_exception(E);
            } catch (const Exception& Error) {
                Heard.push_back(Utf16ToUtf8(Error.Message()));
            }
        });
    }
    void TearDown() override { SetCleanupExceptionHook(Previous); }

    const TCleanupExceptionHook Previous = CleanupExceptionHook();
    std::vector<std::string> Heard;
};

// Runs a scope whose guard's clean-up throws "clean-up", the work inside throwing "work" or not;
// the text of what leaves the scope, or "".
std::string RunScope(bool WorkThrows) {
    try {
        TScopeExit Done([] { throw Exception(u"clean-up"); });
        if (WorkThrows) {
            throw Exception(u"work");
        }
    } catch (const Exception& E) {
        return Utf16ToUtf8(E.Message());
    }
    return "";
}

TEST_F(ScopeExitTest, AThrowingCleanUpThrowsOrGoesToTheHookWhenAnotherErrorUnwinds) {
    struct TCase {
        const char* What;
        bool WorkThrows;
        const char* Leaves;
        std::vector<std::string> Heard;
    };
    const TCase Cases[] = {
        {"nothing unwinds: the clean-up's error leaves the scope", false, "clean-up", {}},
        {"the work's error unwinds: it leaves, the clean-up's goes to the hook", true, "work", {"clean-up"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Heard.clear();
        EXPECT_EQ(RunScope(Case.WorkThrows), Case.Leaves);
        EXPECT_EQ(Heard, Case.Heard);
    }
}

// Guards made inside a clean-up that runs while an error unwinds: the inner one's error is thrown
// into the outer clean-up (nothing new unwinds past the inner guard), which hands it to the hook;
// every clean-up runs, in reverse order of the guards.
TEST_F(ScopeExitTest, CleanUpsOfNestedAndSiblingGuardsAllRunAndEachErrorIsHeardOnce) {
    std::vector<std::string> Ran;
    std::string Left;
    try {
        TScopeExit First([&] {
            Ran.push_back("first");
            throw Exception(u"first");
        });
        TScopeExit Second([&] {
            TScopeExit Inner([&] {
                Ran.push_back("inner");
                throw Exception(u"inner");
            });
            Ran.push_back("second");
        });
        throw Exception(u"work");
    } catch (const Exception& E) {
        Left = Utf16ToUtf8(E.Message());
    }
    EXPECT_EQ(Left, "work");
    EXPECT_EQ(Ran, (std::vector<std::string>{"second", "inner", "first"}));
    EXPECT_EQ(Heard, (std::vector<std::string>{"inner", "first"}));
}

// An owning pointer frees its object where nothing may throw; a Destroy chain that throws went
// through a destructor that could not, and ended the program.
TEST_F(ScopeExitTest, AnOwnedObjectWhoseDestroyThrowsIsReportedToTheHook) {
    class TFailingDestroy : public TObject {
    public:
        void Destroy() override { throw Exception(u"destroy"); }
    };
    // Free never reaches its delete, as Destroy throws first: the object lives on the stack.
    TFailingDestroy Object;
    { TOwnedPtr<TFailingDestroy> Owner(&Object); }
    EXPECT_EQ(Heard, (std::vector<std::string>{"destroy"}));
}

// With no hook set, the error is written out and the program goes on.
TEST_F(ScopeExitTest, WithoutAHookTheCleanUpsErrorIsWrittenOutAndTheProgramGoesOn) {
    SetCleanupExceptionHook(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunScope(true), "work");
    const std::string Written = testing::internal::GetCapturedStderr();
    EXPECT_NE(Written.find("clean-up"), std::string::npos) << Written;
}

// Once the platform runs, the hook is the application's error handler: OnException hears the
// clean-up's error, after which the error that unwound is still the caller's to handle.
TEST(ScopeExitApplicationTest, ACleanUpsErrorWhileAnotherUnwindsReachesTheApplicationsErrorHandlerOnce) {
    InitPlatform();
    std::vector<std::string> Handled;
    Application()->OnException = [&](TObject*, const Exception& E) { Handled.push_back(Utf16ToUtf8(E.Message())); };
    EXPECT_EQ(RunScope(true), "work");
    EXPECT_EQ(RunScope(false), "clean-up");
    Application()->OnException = nullptr;
    EXPECT_EQ(Handled, (std::vector<std::string>{"clean-up"}));
}

} // namespace
} // namespace kx::test
