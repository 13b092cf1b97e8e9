// Tests of the keep-open pop-up menus: items that run on the press or Enter and leave the menu
// open, ordinary items that close it, which of two menus decides a shared command, the tracking
// of menu windows, and a headless session ticking an option three times.
#include "gridbase/PopupMenusKx.h"

#include "gridbase/LibManagerKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kx {
namespace {

class PopupMenusKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitToolCtrlsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
        Menu = New<TPopupMenuKx>(Form);
        Open = AddItem(Menu, u"&Open");
        Tick = AddItem(Menu, u"&Tick");
        Tick->SetAutoCheck(true);
        Tick->SetCloseMenuOnClick(false);
        AddItem(Menu, u"-");
        More = AddItem(Menu, u"&More");
        AddItem(Menu, u"&Deep", More);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        Form->Free();
        DoneToolCtrlsKxUnit();
    }
    TMenuItemKx* AddItem(TPopupMenu* To, const char16_t* Caption, TMenuItem* Parent = nullptr) {
        auto* Item = New<TMenuItemKx>(Form);
        Item->SetCaption(Caption);
        (Parent ? Parent : To->Items())->Add(Item);
        Item->OnClick = [this, Caption](TObject*) { Log.push_back(StripHotkey(Caption)); };
        return Item;
    }
    // An item whose command equals Command: commands are handed out in a cycle, so a new item
    // gets it again once the cycle comes round.
    TMenuItemKx* ItemWithCommand(UINT Command) {
        for (;;) {
            auto* Item = New<TMenuItemKx>(Form);
            if (Item->Command() == Command) {
                return Item;
            }
            Item->Free();
        }
    }
    std::vector<HWND> MenuWindows() const {
        std::vector<HWND> Result;
        for (HWND Wnd : GetTopLevelWindows()) {
            if ((GetWindowLong(Wnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0 && IsWindowVisible(Wnd)) {
                Result.insert(Result.begin(), Wnd);
            }
        }
        return Result;
    }
    // Runs one step per wait of the menu loop; after the last one Escape closes every level.
    void Track(TPopupMenu* Which, std::vector<std::function<void()>> Steps) {
        std::size_t Next = 0;
        HeadlessBackend().OnWait = [&] {
            if (Next < Steps.size()) {
                Steps[Next++]();
                Clock.Advance(1000); // no two clicks make a double click
                return;
            }
            HeadlessBackend().KeyStroke(VK_ESCAPE);
        };
        Which->Popup(Form->Left() + 150, Form->Top() + 20);
        HeadlessBackend().OnWait = nullptr;
    }
    // The middle of the visible item at Pos of the outermost menu window (rows: a 3-pixel frame,
    // then the font's height + 6 per item and 9 per separator).
    static TPoint ItemPoint(int Pos) {
        TCanvas Scratch;
        Scratch.SetFont(Screen()->HintFont());
        const int H = Scratch.TextHeight(u"Wg") + 6;
        const int Heights[] = {H, H, 9, H};
        int Y = 3;
        for (int I = 0; I < Pos; ++I) {
            Y += Heights[I];
        }
        return {30, Y + Heights[Pos] / 2};
    }
    TPoint ItemScreenPoint(int Pos) const { return ClientToScreen(MenuWindows().front(), ItemPoint(Pos)); }
    void ClickItem(int Pos) { HeadlessBackend().Click(ItemScreenPoint(Pos)); }

    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TPopupMenuKx* Menu = nullptr;
    TMenuItemKx* Open = nullptr;
    TMenuItemKx* Tick = nullptr;
    TMenuItemKx* More = nullptr;
    std::vector<String> Log;
};

TEST_F(PopupMenusKxTest, AKeepOpenItemRunsOnThePressAndTheMenuStaysOpen) {
    std::size_t LoggedBeforeRelease = 0;
    std::size_t OpenAfter = 0;
    Track(Menu, {[&] { HeadlessBackend().MouseDown(ItemScreenPoint(1)); },
                 [&] {
                     LoggedBeforeRelease = Log.size();
                     HeadlessBackend().MouseUp(ItemScreenPoint(1));
                 },
                 [&] {
                     OpenAfter = MenuWindows().size();
                     HeadlessBackend().KeyStroke(VK_ESCAPE);
                 }});
    EXPECT_EQ(LoggedBeforeRelease, 1u);
    EXPECT_EQ(OpenAfter, 1u);
    EXPECT_EQ(Log, (std::vector<String>{u"Tick"})) << "the release clicks nothing more";
    EXPECT_TRUE(Tick->Checked());
}

TEST_F(PopupMenusKxTest, EnterOnAKeepOpenItemRunsItAndTheMenuStaysOpen) {
    std::size_t OpenAfter = 0;
    Track(Menu, {[&] { HeadlessBackend().KeyStroke(VK_DOWN); }, [&] { HeadlessBackend().KeyStroke(VK_DOWN); },
                 [&] { HeadlessBackend().KeyStroke(VK_RETURN); },
                 [&] {
                     OpenAfter = MenuWindows().size();
                     HeadlessBackend().KeyStroke(VK_ESCAPE);
                 }});
    EXPECT_EQ(Log, (std::vector<String>{u"Tick"}));
    EXPECT_EQ(OpenAfter, 1u);
}

TEST_F(PopupMenusKxTest, AnOrdinaryItemClosesTheMenuAndIsClickedOnce) {
    const struct {
        std::function<void()> Choose;
        const char* What;
    } Cases[] = {
        {[this] { ClickItem(0); }, "by mouse"},
        {[] { HeadlessBackend().KeyStroke(VK_DOWN); }, "select by key"},
    };
    Track(Menu, {Cases[0].Choose});
    EXPECT_EQ(Log, (std::vector<String>{u"Open"}));
    EXPECT_TRUE(MenuWindows().empty());
    Log.clear();
    Track(Menu, {Cases[1].Choose, [] { HeadlessBackend().KeyStroke(VK_RETURN); }});
    EXPECT_EQ(Log, (std::vector<String>{u"Open"}));
    EXPECT_TRUE(MenuWindows().empty());
}

TEST_F(PopupMenusKxTest, OfTwoMenusWithOneCommandTheFirstListedDecides) {
    auto* Second = New<TPopupMenuKx>(Form);
    TMenuItemKx* Twin = ItemWithCommand(Tick->Command());
    Twin->SetCaption(u"Twin");
    Twin->SetCloseMenuOnClick(false);
    Twin->OnClick = [this](TObject*) { Log.push_back(u"Twin"); };
    Second->Items()->Add(Twin);
    std::size_t OpenAfter = 0;
    Track(Second, {[&] { ClickItem(0); },
                   [&] {
                       OpenAfter = MenuWindows().size();
                       HeadlessBackend().KeyStroke(VK_ESCAPE);
                   }});
    EXPECT_EQ(Log, (std::vector<String>{u"Tick"})) << "the first menu's keep-open item ran";
    EXPECT_EQ(OpenAfter, 1u);
}

// Enter on a sub-menu item used to look up the item's position as if it were a command, so a
// keep-open item that happened to carry that number was clicked and the sub-menu never opened.
TEST_F(PopupMenusKxTest, EnterOnASubMenuItemOpensItAndClicksNothingElse) {
    auto* Second = New<TPopupMenuKx>(Form);
    TMenuItemKx* Stray = ItemWithCommand(3); // "More" is the item at position 3
    Stray->SetCloseMenuOnClick(false);
    Stray->OnClick = [this](TObject*) { Log.push_back(u"Stray"); };
    Second->Items()->Add(Stray);
    std::size_t OpenAfter = 0;
    Track(Menu, {[&] { HeadlessBackend().KeyStroke(VK_UP); }, // wraps round to "More"
                 [&] { HeadlessBackend().KeyStroke(VK_RETURN); },
                 [&] {
                     OpenAfter = MenuWindows().size();
                     HeadlessBackend().KeyStroke(VK_ESCAPE);
                 }});
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(OpenAfter, 2u) << "the sub-menu opened";
}

TEST_F(PopupMenusKxTest, MenuWindowsAreTrackedWhileTheyLive) {
    std::vector<int> Tracked;
    for (int Round = 0; Round < 2; ++Round) {
        Track(Menu, {[&] {
                         Tracked.push_back(GlobalPopupListKx()->MenuWinCount());
                         HeadlessBackend().MoveToWindow(MenuWindows().front(), ItemPoint(3));
                     },
                     [&] {
                         Tracked.push_back(GlobalPopupListKx()->MenuWinCount());
                         HeadlessBackend().KeyStroke(VK_ESCAPE);
                     }});
        Tracked.push_back(GlobalPopupListKx()->MenuWinCount());
    }
    EXPECT_EQ(Tracked, (std::vector<int>{1, 2, 0, 1, 2, 0})) << "closing drops the entries; opening tracks anew";
}

// The list going while a menu tracks (shut-down from a menu command) used to leave the menu
// windows running procedures that pointed into the freed list.
TEST_F(PopupMenusKxTest, DestroyingTheListGivesTheMenuWindowsTheirProceduresBack) {
    Track(Menu, {[&] {
              FreeGlobalPopupListKx();
              EXPECT_EQ(dynamic_cast<TPopupListKx*>(PopupList()), nullptr) << "the freed list is out of force";
              HeadlessBackend().KeyStroke(VK_ESCAPE); // the loop must wake to see its windows gone
          }});
    Application()->ProcessMessages();
    const std::size_t OpenAfter = MenuWindows().size();
    EXPECT_EQ(OpenAfter, 0u) << "the menu went with its owner window";
    EXPECT_EQ(GlobalPopupListKx(), nullptr);
    Track(Menu, {[&] { ClickItem(1); }});
    EXPECT_EQ(Log, (std::vector<String>{u"Tick"})) << "without the list the platform's handling clicks";
    EXPECT_TRUE(MenuWindows().empty());
}

TEST_F(PopupMenusKxTest, WithoutTheListAMenuBehavesAsThePlatformsOwn) {
    FreeGlobalPopupListKx();
    auto* Plain = New<TPopupMenuKx>(Form);
    AddItem(Plain, u"&Plain");
    Track(Plain, {[&] { ClickItem(0); }});
    EXPECT_EQ(Log, (std::vector<String>{u"Plain"}));
}

// The headless session: an operator ticks a keep-open check item twice by mouse and once by
// Enter, watching the tick appear and go in the open menu.
TEST_F(PopupMenusKxTest, HeadlessSessionTicksAKeepOpenCheckItem) {
    std::vector<bool> Checks;
    std::vector<bool> TickShown;
    // Whether the tick's column of the item's row holds ink of the selection's text colour.
    auto TickVisible = [&] {
        const HWND Wnd = MenuWindows().front();
        const TWindowImage Image = GetWindowImage(Wnd);
        const TPoint P = ItemPoint(1);
        for (int Y = P.Y - 4; Y <= P.Y + 4; ++Y) {
            for (int X = 8; X < 20; ++X) {
                if (Image.PixelColor(X, Y) == static_cast<Integer>(ColorToRGB(clHighlightText))) {
                    return true;
                }
            }
        }
        return false;
    };
    auto Observe = [&] {
        Checks.push_back(Tick->Checked());
        TickShown.push_back(TickVisible());
    };
    Track(Menu, {[&] { HeadlessBackend().MoveToWindow(MenuWindows().front(), ItemPoint(1)); },
                 [&] {
                     Observe();
                     ClickItem(1);
                 },
                 [&] {
                     Observe();
                     ClickItem(1);
                 },
                 [&] {
                     Observe();
                     HeadlessBackend().KeyStroke(VK_RETURN);
                 },
                 [&] {
                     Observe();
                     HeadlessBackend().KeyStroke(VK_ESCAPE);
                 }});
    EXPECT_EQ(Checks, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(TickShown, Checks) << "each change shows while the menu is open";
    EXPECT_EQ(Log.size(), 3u);
    EXPECT_TRUE(MenuWindows().empty());
}

} // namespace
} // namespace kx
