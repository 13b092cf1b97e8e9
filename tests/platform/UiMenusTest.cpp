// Tests of pop-up menus: choosing items by mouse and keyboard, keep-open items, sub-menus,
// automatic pop-up on a right click, shortcuts, and the messages the owner window sees.
#include "platform/ui/Menus.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kx {
namespace {

// Builds one menu for all tests: Open at position 0, Tick at 1, a separator at 2 and More at 3,
// with Deep in its sub-menu. The key sequences, click positions and row heights below depend on
// this order.
class UiMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
        Target = New<TButton>(Form);
        Target->SetBounds(10, 10, 100, 30);
        Target->SetParent(Form);
        Menu = New<TPopupMenu>(Form);
        Open = AddItem(u"&Open");
        Tick = AddItem(u"&Tick");
        Tick->SetAutoCheck(true);
        // Together with AutoCheck this lets one open menu be clicked twice, each click flipping
        // the tick.
        Tick->SetKeepOpenOnClick(true);
        AddItem(u"-");
        Sub = AddItem(u"&More");
        Deep = AddItem(u"&Deep", Sub);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        // The hook may still hold a lambda that refers to locals of a finished test, so it is
        // cleared before anything else is torn down.
        HeadlessBackend().OnWait = nullptr;
        Form->Free();
    }
    // Without a Parent the item goes to the top level of Menu. The handler keeps the Caption
    // pointer itself, so pass a string literal or another string that outlives the item.
    TMenuItem* AddItem(const char16_t* Caption, TMenuItem* Parent = nullptr) {
        auto* Item = New<TMenuItem>(Form);
        Item->SetCaption(Caption);
        (Parent ? Parent : Menu->Items())->Add(Item);
        // Logged without the accelerator mark, so "&Open" appears in Log as "Open".
        Item->OnClick = [this, Caption](TObject*) { Log.push_back(StripHotkey(Caption)); };
        return Item;
    }
    // The menu windows open now, outermost first.
    std::vector<HWND> MenuWindows() const {
        std::vector<HWND> Result;
        for (HWND Wnd : GetTopLevelWindows()) {
            // The no-activate style tells menu windows from the form, which is also a visible
            // top-level window.
            if ((GetWindowLong(Wnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0 && IsWindowVisible(Wnd)) {
                // Inserting at the front reverses the order of the window list, which puts the
                // outermost menu first.
                Result.insert(Result.begin(), Wnd);
            }
        }
        return Result;
    }
    // Runs the steps one per wait of the menu loop; a step past the last presses Escape.
    void Track(std::vector<std::function<void()>> Steps) {
        // Popup returns only when the menu has closed, so the steps cannot simply follow it. They
        // run from the backend's wait hook, inside the menu's own loop.
        std::size_t Next = 0;
        HeadlessBackend().OnWait = [&] {
            if (Next < Steps.size()) {
                // Next is raised before the step runs, so a wait that happens inside a step goes
                // on to the following one and does not repeat it.
                Steps[Next++]();
                // Keeps the steps apart in virtual time, as with two clicks on the same item.
                Clock.Advance(1000);
                return;
            }
            // Ends the loop even if the steps leave the menu open; with a sub-menu open, further
            // waits press Escape again.
            HeadlessBackend().KeyStroke(VK_ESCAPE);
        };
        Menu->Popup(Form->Left() + 150, Form->Top() + 20);
        // The lambda refers to Steps and Next, which end with this call.
        HeadlessBackend().OnWait = nullptr;
    }
    // Clicks the visible item at Pos of the outermost menu window (items are 4 pixels in and
    // separators are thin, so the first row's height is probed from the window).
    void ClickItem(int Pos) {
        // Valid only while a menu is open, that is, from inside a step, as front() needs at least
        // one window.
        const HWND Wnd = MenuWindows().front();
        const TPoint P = ItemPoint(Pos);
        HeadlessBackend().ClickWindow(Wnd, P);
    }
    // Gives the middle of the row in the menu window's coordinates. With H = 19, position 0 gives
    // y = 3 + 9 = 12 and position 3 gives 3 + 19 + 19 + 9 + 9 = 59.
    static TPoint ItemPoint(int Pos) {
        // Rows: 3 px frame, then items of the font's height + 6 (separators 9).
        TCanvas Scratch;
        Scratch.SetFont(Screen()->HintFont());
        const int H = Scratch.TextHeight(u"Wg") + 6;
        int Y = 3;
        // One entry for each top-level item made in SetUp; an item added there needs its height
        // here, and Pos must stay within 0 to 3.
        const int Heights[] = {H, H, 9, H};
        for (int I = 0; I < Pos; ++I) {
            Y += Heights[I];
        }
        return {30, Y + Heights[Pos] / 2};
    }

    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TButton* Target = nullptr;
    TPopupMenu* Menu = nullptr;
    TMenuItem* Open = nullptr;
    TMenuItem* Tick = nullptr;
    TMenuItem* Sub = nullptr;
    TMenuItem* Deep = nullptr;
    std::vector<String> Log;
};

TEST_F(UiMenusTest, ClickingAnItemRunsItsHandlerAndCloses) {
    // Counted inside the step, because no menu window is left once Track returns.
    std::size_t OpenMenus = 0;
    Track({[&] {
        OpenMenus = MenuWindows().size();
        ClickItem(0);
    }});
    EXPECT_EQ(OpenMenus, 1u);
    EXPECT_EQ(Log, (std::vector<String>{u"Open"}));
    EXPECT_TRUE(MenuWindows().empty());
}

TEST_F(UiMenusTest, AKeepOpenItemLeavesTheMenuOpen) {
    // Each count is taken at the start of the step after a click, when the menu has had time to
    // handle it and would have closed.
    std::vector<std::size_t> OpenAfter;
    Track({[&] { ClickItem(1); },
           [&] {
               OpenAfter.push_back(MenuWindows().size());
               ClickItem(1);
           },
           [&] {
               OpenAfter.push_back(MenuWindows().size());
               HeadlessBackend().KeyStroke(VK_ESCAPE);
           }});
    EXPECT_EQ(Log, (std::vector<String>{u"Tick", u"Tick"}));
    EXPECT_EQ(OpenAfter, (std::vector<std::size_t>{1u, 1u}));
    EXPECT_FALSE(Tick->Checked()); // ticked and unticked again
}

struct MenuKeyCase {
    std::vector<Word> Keys;
    std::vector<String> Expected;
    const char* What;
};

TEST_F(UiMenusTest, KeyboardChoosesItems) {
    // The keys of a case are sent one per wait. Up with nothing chosen wraps to the last item,
    // More, and Right then opens it with Deep chosen. The Tick case needs its own Escape, since
    // Enter leaves that menu open.
    const MenuKeyCase Cases[] = {
        {{VK_DOWN, VK_RETURN}, {u"Open"}, "arrow and Enter"},
        {{VK_UP, VK_RIGHT, VK_RETURN}, {u"Deep"}, "up wraps to the sub-menu, right opens it"},
        {{'O'}, {u"Open"}, "the accelerator chooses"},
        {{'M', 'D'}, {u"Deep"}, "accelerators through a sub-menu"},
        {{VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, {u"Tick"}, "Enter on a keep-open item keeps the menu"},
        {{'M', VK_ESCAPE, VK_ESCAPE}, {}, "Escape closes level by level"},
    };
    for (const MenuKeyCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Log.clear();
        std::vector<std::function<void()>> Steps;
        for (Word Key : Case.Keys) {
            // Key is captured by value, because the steps run after this loop has ended.
            Steps.push_back([Key] { HeadlessBackend().KeyStroke(Key); });
        }
        Track(Steps);
        EXPECT_EQ(Log, Case.Expected);
        EXPECT_TRUE(MenuWindows().empty());
    }
}

TEST_F(UiMenusTest, ARightClickPopsTheControlsMenu) {
    Target->SetPopupMenu(Menu);
    int Popups = 0;
    Menu->OnPopup = [&](TObject*) { ++Popups; };
    // Set before the click: the menu opens while the click is handled, and its loop would have
    // nothing to end it without this hook.
    HeadlessBackend().OnWait = [&] { HeadlessBackend().KeyStroke(VK_ESCAPE); };
    HeadlessBackend().ClickWindow(Target->Handle(), {20, 10}, mbRight);
    Application()->ProcessMessages();
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(Menu->PopupComponent(), Target);
    // The click was at (20, 10) in the button, and the menu reports the same point in screen
    // coordinates.
    EXPECT_EQ(Menu->PopupPoint(), Target->ClientToScreen({20, 10}));
    Menu->SetAutoPopup(false);
    HeadlessBackend().ClickWindow(Target->Handle(), {20, 10}, mbRight);
    Application()->ProcessMessages();
    // Still 1, as the second right click must not open the menu once AutoPopup is off.
    EXPECT_EQ(Popups, 1);
    Menu->Free();
    // The button must drop its reference when the menu is freed, or it would keep a dangling
    // pointer.
    EXPECT_EQ(Target->PopupMenu(), nullptr);
}

TEST_F(UiMenusTest, ShortcutsOfTheFocusedControlsMenuRun) {
    Target->SetPopupMenu(Menu);
    Open->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    EXPECT_EQ(ShortCutToText(Open->ShortCut()), u"Ctrl+O");
    Target->SetFocus();
    HeadlessBackend().KeyStroke('O', false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(Log, (std::vector<String>{u"Open"}));
    Open->SetEnabled(false);
    HeadlessBackend().KeyStroke('O', false, true);
    Application()->ProcessMessages();
    // The first run stays in the log, so a size of 1 means the disabled item added nothing.
    EXPECT_EQ(Log.size(), 1u);
}

TEST_F(UiMenusTest, TheOwnerWindowSeesTheMenuMessages) {
    // A replaced pop-up list sees what the system's keep-open machinery relies on.
    class TRecordingList : public TPopupList {
    public:
        std::vector<UINT> Seen;
        HMENU InitMenu = 0;
        HWND IdleWindow = 0;

    protected:
        void WndProc(TMessage& Message) override {
            if (Message.Msg == WM_INITMENUPOPUP || Message.Msg == WM_MENUSELECT || Message.Msg == WM_ENTERIDLE ||
                Message.Msg == WM_COMMAND) {
                Seen.push_back(Message.Msg);
            }
            // Keeps the first menu handle only, so a sub-menu opened later would not replace it.
            if (Message.Msg == WM_INITMENUPOPUP && InitMenu == 0) {
                InitMenu = Message.WParam;
            }
            if (Message.Msg == WM_ENTERIDLE) {
                IdleWindow = static_cast<HWND>(Message.LParam);
            }
            // Messages are recorded and still passed on, since the item's handler has to run for
            // the check of Log below.
            TPopupList::WndProc(Message);
        }
    } List;
    List.Add(Menu);
    TPopupList* Previous = SetPopupList(&List);
    HWND MenuWindow = 0;
    Track({[&] {
        MenuWindow = MenuWindows().front();
        ClickItem(0);
    }});
    // Put back before the checks, because List is a local and a failed ASSERT leaves the test
    // early.
    SetPopupList(Previous);
    EXPECT_EQ(List.InitMenu, Menu->Handle());
    EXPECT_EQ(List.IdleWindow, MenuWindow);
    ASSERT_FALSE(List.Seen.empty());
    EXPECT_EQ(List.Seen.back(), WM_COMMAND);
    EXPECT_EQ(Log, (std::vector<String>{u"Open"}));
    EXPECT_EQ(GetMenuItemID(Menu->Handle(), 0), Open->Command());
    EXPECT_EQ(GetMenuItemID(Menu->Handle(), 3), 0xFFFFFFFFu); // a sub-menu
}

TEST_F(UiMenusTest, ASubclassedMenuWindowCanKeepTheMenuOpen) {
    // As the system's own pop-up list does: the press is answered by the replacement procedure.
    int Answered = 0;
    Track({[&] {
               const HWND Wnd = MenuWindows().front();
               // Old is copied into the lambda, as this variable ends with the step while the new
               // procedure stays on the window.
               TWndProc Old = GetWindowProc(Wnd);
               SetWindowProc(Wnd, [&, Old](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
                   if (Msg == MN_BUTTONDOWN &&
                       GetMenuItemID(Menu->Handle(), static_cast<int>(WParam)) == Open->Command()) {
                       ++Answered;
                       Open->Click();
                       // The press is not passed to the old procedure, so the menu never sees it
                       // and stays open for the second step.
                       return 0;
                   }
                   return CallWindowProc(Old, W, Msg, WParam, LParam);
               });
               ClickItem(0);
           },
           [&] { ClickItem(0); }});
    // Both clicks reached the replacement, which shows that the same window was still open; Escape
    // from Track then closes it.
    EXPECT_EQ(Answered, 2);
    EXPECT_EQ(Log, (std::vector<String>{u"Open", u"Open"}));
}

} // namespace
} // namespace kx
