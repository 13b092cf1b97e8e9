// Tests of the message queue: order of posted, sent and peeked messages, filters, WM_QUIT,
// timers on the virtual clock and hooks.
#include "platform/ui/WinApi.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx {
namespace {

// One message as a window of the fixture received it; the LPARAM is not kept.
struct TRecorded {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
};

// Gives each test two popup windows whose shared procedure writes to Log, and a virtual clock, so
// that the order of delivery and the timers can be checked without real waiting.
class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        TMsg M;
        // Empties the queue before the windows exist, so that a message left from earlier work
        // cannot turn up in the counts of this test.
        while (PeekMessage(M, 0, 0, 0, PM_REMOVE)) {
        }
        A = MakeWindow();
        B = MakeWindow();
    }
    void TearDown() override {
        DestroyWindow(A);
        DestroyWindow(B);
        // A test's wait script captures its locals by reference, so it must not stay set once the
        // test body has returned.
        HeadlessBackend().OnWait = nullptr;
    }

    HWND MakeWindow() {
        TCreateWindowParams P;
        P.Style = WS_POPUP;
        P.Width = 50;
        P.Height = 50;
        // Logs user messages, timers and characters only; the other traffic of a window goes to
        // DefWindowProc and stays out of the counts. The answer is twice the WPARAM, so a sender
        // can tell that this procedure ran: 21 comes back as 42. It captures the fixture, which
        // must therefore outlive the windows.
        P.WndProc = [this](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
            if (Msg >= WM_USER || Msg == WM_TIMER || Msg == WM_CHAR) {
                Log.push_back({Wnd, Msg, W});
                return static_cast<LRESULT>(W) * 2;
            }
            return DefWindowProc(Wnd, Msg, W, L);
        };
        return CreateWindowEx(P);
    }

    // Dispatches until the queue is empty, without TranslateMessage, so a key message would not
    // produce a character here.
    void Pump() {
        TMsg M;
        while (PeekMessage(M, 0, 0, 0, PM_REMOVE)) {
            DispatchMessage(M);
        }
    }

    TVirtualClockScope Clock;
    std::vector<TRecorded> Log;
    HWND A = 0;
    HWND B = 0;
};

TEST_F(MessageQueueTest, SentMessageRunsAtOnceAndPostedOnesKeepTheirOrder) {
    PostMessage(A, WM_USER + 1, 1, 0);
    PostMessage(B, WM_USER + 2, 2, 0);
    EXPECT_EQ(SendMessage(B, WM_USER + 3, 21, 0), 42); // synchronous: the result comes back
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].Msg, WM_USER + 3u);
    Pump();
    ASSERT_EQ(Log.size(), 3u);
    EXPECT_EQ(Log[1].Msg, WM_USER + 1u);
    EXPECT_EQ(Log[1].Wnd, A);
    EXPECT_EQ(Log[2].Msg, WM_USER + 2u);
}

TEST_F(MessageQueueTest, SendMessageIsReentrant) {
    // A handler that sends to another window while it runs sees that window's answer at once.
    TWndProc Inner = GetWindowProc(A);
    // B doubles the 4 + 1 it is sent to 10, and A adds 1, which gives 11. A answers before
    // reaching Inner, so the only log entry is B's.
    SetWindowProc(A, [this, Inner](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
        if (Msg == WM_USER + 10) {
            return SendMessage(B, WM_USER + 11, W + 1, 0) + 1;
        }
        return CallWindowProc(Inner, Wnd, Msg, W, L);
    });
    EXPECT_EQ(SendMessage(A, WM_USER + 10, 4, 0), 11);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].Wnd, B);
}

struct PeekCase {
    int Filter; // 0: any window, 1: window A, 2: thread messages only
    UINT Min, Max;
    UINT Expected; // 0: nothing matches
    const char* What;
};

TEST_F(MessageQueueTest, PeekFiltersByWindowAndRange) {
    const PeekCase Cases[] = {
        {0, 0, 0, WM_USER + 1, "no filter takes the first message"},
        {1, 0, 0, WM_USER + 2, "window filter skips other windows"},
        {0, WM_USER + 3, WM_USER + 9, WM_USER + 3, "range filter skips lower numbers"},
        {2, 0, 0, WM_USER + 4, "(HWND)-1 takes thread messages only"},
        {1, WM_USER + 3, WM_USER + 3, 0, "both filters: nothing matches"},
    };
    for (const PeekCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TMsg M;
        // A peek with PM_NOREMOVE and a filter leaves messages behind, so each case first empties
        // the queue and then posts the same four again.
        while (PeekMessage(M, 0, 0, 0, PM_REMOVE)) {
        }
        PostMessage(B, WM_USER + 1, 0, 0);
        PostMessage(A, WM_USER + 2, 0, 0);
        PostMessage(B, WM_USER + 3, 0, 0);
        PostMessage(0, WM_USER + 4, 0, 0);
        const HWND Filter = Case.Filter == 1 ? A : (Case.Filter == 2 ? static_cast<HWND>(-1) : 0);
        const bool Found = PeekMessage(M, Filter, Case.Min, Case.Max, PM_NOREMOVE);
        EXPECT_EQ(Found, Case.Expected != 0);
        if (Found) {
            EXPECT_EQ(M.Message, Case.Expected);
            // PM_NOREMOVE left it there: the same message comes again, and PM_REMOVE takes it.
            TMsg Again;
            ASSERT_TRUE(PeekMessage(Again, Filter, Case.Min, Case.Max, PM_REMOVE));
            EXPECT_EQ(Again.Message, Case.Expected);
        }
    }
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesAndCarriesTheCode) {
    // The quit is requested first on purpose: GetMessage still hands out the message posted after
    // it, and only then returns false with the exit code in WParam.
    PostQuitMessage(7);
    PostMessage(A, WM_USER + 1, 0, 0);
    TMsg M;
    ASSERT_TRUE(GetMessage(M, 0, 0, 0));
    EXPECT_EQ(M.Message, WM_USER + 1u);
    EXPECT_FALSE(GetMessage(M, 0, 0, 0));
    EXPECT_EQ(M.Message, WM_QUIT);
    EXPECT_EQ(M.WParam, 7u);
}

TEST_F(MessageQueueTest, MessageTimeIsTheClockWhenPosted) {
    Clock.Advance(1234);
    PostMessage(A, WM_USER, 0, 0);
    // Time passes between posting and reading, so a stamp taken on reading would be 100 too late
    // and fail the check.
    Clock.Advance(100);
    TMsg M;
    ASSERT_TRUE(PeekMessage(M, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(M.Time, GetTickCount() - 100);
    EXPECT_EQ(GetMessageTime(), M.Time);
}

TEST_F(MessageQueueTest, TimerFiresByTheVirtualClockOnly) {
    SetTimer(A, 5, 400);
    Pump();
    EXPECT_TRUE(Log.empty());
    // 399 of the 400 ms must not fire the timer; the one more that follows must.
    Clock.Advance(399);
    Pump();
    EXPECT_TRUE(Log.empty());
    Clock.Advance(1);
    Pump();
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].Msg, WM_TIMER);
    EXPECT_EQ(Log[0].WParam, 5u);
    // Missed intervals collapse into one message, and the next one counts from the delivery.
    Clock.Advance(1000);
    Pump();
    EXPECT_EQ(Log.size(), 2u);
    KillTimer(A, 5);
    Clock.Advance(1000);
    Pump();
    EXPECT_EQ(Log.size(), 2u);
}

TEST_F(MessageQueueTest, TimerProcRunsInsteadOfTheWindowProcedure) {
    int Calls = 0;
    // Adds the timer's id, which is 1, instead of counting, so a total of 1 shows both a single
    // call and the right id.
    SetTimer(A, 1, 100, [&](HWND, UINT, NativeUInt Id, Cardinal) { Calls += static_cast<int>(Id); });
    Clock.Advance(100);
    Pump();
    EXPECT_EQ(Calls, 1);
    EXPECT_TRUE(Log.empty());
}

TEST_F(MessageQueueTest, WaitMessageMovesTheVirtualClockToTheNextTimer) {
    SetTimer(A, 1, 250);
    TMsg M;
    ASSERT_TRUE(GetMessage(M, 0, 0, 0)); // would block on a real desktop
    EXPECT_EQ(M.Message, WM_TIMER);
    // The clock moved by exactly the timer's interval, although the test never advanced it.
    EXPECT_EQ(Clock.Clock().TickCount64(), 250u);
    KillTimer(A, 1);
}

TEST_F(MessageQueueTest, WaitingForNothingRaisesInsteadOfHanging) {
    TMsg M;
    // The queue is empty, no timer is set and no wait script is installed, so nothing could ever
    // end this wait.
    EXPECT_THROW(GetMessage(M, 0, 0, 0), EInvalidOperation);
}

TEST_F(MessageQueueTest, WaitRunsTheTestScriptWhichMayPostInput) {
    // Runs when GetMessage finds nothing to return; the message it posts ends the wait.
    HeadlessBackend().OnWait = [&] { PostMessage(B, WM_USER + 5, 0, 0); };
    TMsg M;
    ASSERT_TRUE(GetMessage(M, 0, 0, 0));
    EXPECT_EQ(M.Message, WM_USER + 5u);
}

TEST_F(MessageQueueTest, CbtHookSeesDestructionFirstAndCallsTheNextHook) {
    std::vector<int> Seen;
    // Does not call CallNextHookEx, so the chain ends here. The factor 10 tells its entries from
    // those of the second hook.
    HHOOK First = SetWindowsHookEx(WH_CBT, [&](int Code, WPARAM W, LPARAM) -> LRESULT {
        Seen.push_back(Code * 10);
        return 0;
    });
    // Declared before it is assigned because the hook captures it by reference and needs its own
    // handle to pass the call on.
    HHOOK Second = 0;
    Second = SetWindowsHookEx(WH_CBT, [&](int Code, WPARAM W, LPARAM L) -> LRESULT {
        if (Code == HCBT_DESTROYWND && W == B) {
            Seen.push_back(Code);
        }
        return CallNextHookEx(Second, Code, W, L);
    });
    DestroyWindow(B);
    UnhookWindowsHookEx(Second);
    UnhookWindowsHookEx(First);
    EXPECT_FALSE(IsWindow(B));
    ASSERT_GE(Seen.size(), 2u);
    EXPECT_EQ(Seen[0], HCBT_DESTROYWND);      // the newest hook first
    EXPECT_EQ(Seen[1], HCBT_DESTROYWND * 10); // then the one it called
}

TEST_F(MessageQueueTest, PostedMessagesComeBeforeInputWhichFindsItsWindowWhenTaken) {
    SetActiveWindow(A);
    SetFocus(A);
    HeadlessBackend().TypeText(u"x");
    PostMessage(B, WM_USER + 1, 0, 0);
    // A peek for other message numbers leaves the input unaddressed...
    TMsg M;
    ASSERT_TRUE(PeekMessage(M, 0, WM_USER, WM_USER + 1, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessage(M, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    // ...so the focus of the moment it is taken decides.
    SetFocus(B);
    // The key was typed while A had the focus, yet its character must arrive at B.
    Pump();
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0].Msg, WM_USER + 1u);
    EXPECT_EQ(Log[1].Msg, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(Log[1].Wnd, B);
}

TEST_F(MessageQueueTest, TranslateMessagePostsTheCharacterNext) {
    PostMessage(A, WM_USER + 1, 0, 0);
    // An unshifted Q key gives a lower-case q. The character overtakes the message posted before
    // it, which is why the first peek returns WM_CHAR.
    TMsg Key{A, WM_KEYDOWN, 'Q', 1};
    TranslateMessage(Key);
    TMsg M;
    ASSERT_TRUE(PeekMessage(M, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(M.Message, WM_CHAR);
    EXPECT_EQ(M.WParam, static_cast<WPARAM>(u'q'));
}

} // namespace
} // namespace kx
