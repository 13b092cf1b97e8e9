// Tests of the key mapping of the desktop backend and of the platform's key contract it relies on
// (InputKeyChar: the key's code in WParam, the layout's character in the WM_CHAR). No display is
// needed: the key symbols are plain numbers and the platform runs on the headless backend.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/PlatformInit.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <vector>

namespace kx {
namespace {

struct TKeyCase {
    guint Keyval;
    Word Vk;
    const char* What;
};

// Expected codes: the classic virtual-key table (letters and digits are their upper-case ASCII,
// numeric pad from 0x60, F1 from 0x70, punctuation keys in the 0xBA..0xDE block).
constexpr TKeyCase KeyCases[] = {
    {GDK_KEY_a, 'A', "lower-case letter"},
    {GDK_KEY_Z, 'Z', "upper-case letter"},
    {GDK_KEY_7, '7', "digit"},
    {GDK_KEY_KP_3, VK_NUMPAD0 + 3, "numeric pad digit"},
    {GDK_KEY_KP_End, VK_END, "numeric pad without Num Lock"},
    {GDK_KEY_F12, VK_F12, "function key"},
    {GDK_KEY_Return, VK_RETURN, "Enter"},
    {GDK_KEY_KP_Enter, VK_RETURN, "Enter of the numeric pad"},
    {GDK_KEY_ISO_Left_Tab, VK_TAB, "Shift+Tab"},
    {GDK_KEY_Shift_R, VK_SHIFT, "right Shift as the generic Shift"},
    {GDK_KEY_Control_L, VK_CONTROL, "Ctrl"},
    {GDK_KEY_Alt_L, VK_MENU, "Alt"},
    {GDK_KEY_Page_Down, VK_NEXT, "Page Down"},
    {GDK_KEY_Delete, VK_DELETE, "Delete"},
    {GDK_KEY_comma, 0xBC, "comma key"},
    {GDK_KEY_bracketleft, 0xDB, "open bracket key"},
    {GDK_KEY_Cyrillic_ef, 0, "a letter of another script has no key of its own"},
    {GDK_KEY_exclam, 0, "a shifted symbol is found through its key's place"},
};

TEST(GtkInputTest, KeySymbolsMapToVirtualKeys) {
    for (const TKeyCase& Case : KeyCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(VirtualKeyOfKeyval(Case.Keyval), Case.Vk);
    }
}

class GtkKeyContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        TCreateWindowParams P;
        P.Style = WS_OVERLAPPEDWINDOW;
        P.Width = 100;
        P.Height = 60;
        P.WndProc = [this](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
            if (Msg == WM_KEYDOWN || Msg == WM_CHAR) {
                Log.push_back({Msg, W});
            }
            return DefWindowProc(Wnd, Msg, W, L);
        };
        Wnd = CreateWindowEx(P);
        ShowWindow(Wnd, SW_SHOW);
        SetFocus(Wnd);
        Pump();
        Log.clear();
    }
    void TearDown() override { DestroyWindow(Wnd); }

    // The application loop's steps: translate, then dispatch.
    void Pump() {
        TMsg M;
        while (PeekMessage(M, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(M);
            DispatchMessage(M);
        }
    }

    struct TSeen {
        UINT Msg;
        WPARAM WParam;
        bool operator==(const TSeen&) const = default;
    };
    HWND Wnd = 0;
    std::vector<TSeen> Log;
};

TEST_F(GtkKeyContractTest, TheLayoutDecidesTheCharacterAndTheKeyKeepsItsCode) {
    InputKeyChar('A', u'ф');
    InputKey('A', false);
    Pump();
    EXPECT_EQ(Log, (std::vector<TSeen>{{WM_KEYDOWN, 'A'}, {WM_CHAR, u'ф'}}));
}

TEST_F(GtkKeyContractTest, AKeyThatTypesNothingGivesNoCharacter) {
    // An input method that swallows a key (a dead key) decides "no character".
    InputKeyChar('A', 0);
    InputKey('A', false);
    Pump();
    EXPECT_EQ(Log, (std::vector<TSeen>{{WM_KEYDOWN, 'A'}}));
}

TEST_F(GtkKeyContractTest, UndecidedKeysKeepTheDefaultTranslation) {
    InputKey('A', true);
    InputKey('A', false);
    Pump();
    EXPECT_EQ(Log, (std::vector<TSeen>{{WM_KEYDOWN, 'A'}, {WM_CHAR, u'a'}}));
}

// A key message posted by hand with a sign-extended negative LParam has every high bit set; it
// must not read as a decided character.
TEST_F(GtkKeyContractTest, ANegativeLParamIsNoDecidedCharacter) {
    PostMessage(Wnd, WM_KEYDOWN, 'B', static_cast<LPARAM>(static_cast<int>(0xC0000001u)));
    Pump();
    EXPECT_EQ(Log, (std::vector<TSeen>{{WM_KEYDOWN, 'B'}, {WM_CHAR, u'b'}}));
}

} // namespace
} // namespace kx
