// PopupMenusKx.cpp: see the header.
#include "gridbase/PopupMenusKx.h"

#include <algorithm>

namespace kx {
namespace {

// Tracks the windows of pop-up menus and runs keep-open items without letting the menu close.
// WndProc learns of a menu from WM_INITMENUPOPUP, gets its window from the next WM_ENTERIDLE and
// has AddMenuWin subclass it, while WM_MENUSELECT keeps the entry's selected command current. From
// then on PopupMenuWindowProc sees keys and presses first and asks ClickItemKeepingMenu whether to
// swallow them or pass them on. The CBT hook ends an entry's life before its window goes. The
// global list has to be created before the menus, as a menu registers with it in Create.
constexpr UINT NoCommand = 0xFFFFFFFF;

// Returns a reference to the pointer itself, so that the create and free functions can replace it.
TPopupListKx*& GlobalListSlot() {
    static TPopupListKx* List = nullptr;
    return List;
}

// Puts a pop-up list in force for a scope and restores the previous one however the scope ends.
class TPopupListInForce {
public:
    explicit TPopupListInForce(TPopupList* List) : FPrevious(SetPopupList(List)) {}
    ~TPopupListInForce() { SetPopupList(FPrevious); }
    TPopupListInForce(const TPopupListInForce&) = delete;
    TPopupListInForce& operator=(const TPopupListInForce&) = delete;

private:
    TPopupList* FPrevious;
};

} // namespace

// --- TMenuItemKx ---

const TClassRef& TMenuItemKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMenuItemKx>(u"TMenuItemKx", &TMenuItem::StaticClass());
    return Ref;
}

void TMenuItemKx::Create(TComponent* AOwner) {
    TMenuItem::Create(AOwner);
    FCloseMenuOnClick = true;
}

// --- TPopupMenuKx ---

const TClassRef& TPopupMenuKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPopupMenuKx>(u"TPopupMenuKx", &TPopupMenu::StaticClass());
    return Ref;
}

void TPopupMenuKx::Create(TComponent* AOwner) {
    TPopupMenu::Create(AOwner);
    if (GlobalPopupListKx()) {
        GlobalPopupListKx()->Add(this);
    }
}

void TPopupMenuKx::Destroy() {
    if (GlobalPopupListKx()) {
        // Leaves the list while the menu is still whole; ClickItemKeepingMenu would otherwise go
        // on searching a destroyed menu.
        GlobalPopupListKx()->Remove(this);
    }
    TPopupMenu::Destroy();
}

void TPopupMenuKx::Popup(int X, int Y) {
    if (!GlobalPopupListKx()) {
        TPopupMenu::Popup(X, Y);
        return;
    }
    const TPopupListInForce InForce(GlobalPopupListKx());
    TPopupMenu::Popup(X, Y);
}

// --- TPopupListKx ---

TPopupListKx::TPopupListKx() {
    FHook = SetWindowsHookEx(
        WH_CBT, [this](int Code, WPARAM WParam, LPARAM LParam) { return MenuWindowDestroyHook(Code, WParam, LParam); });
}

TPopupListKx::~TPopupListKx() {
    // A window still subclassed (the list goes while a menu tracks) must not keep a procedure
    // that points into this list.
    for (const std::unique_ptr<TPopupMenuWinKx>& Win : FPopupMenuWins) {
        // A window that has already gone has no procedure to restore.
        if (IsWindow(Win->PopupWindowHandle)) {
            SetWindowProc(Win->PopupWindowHandle, Win->OrgPopupWindowProc);
        }
    }
    if (FHook != 0) {
        UnhookWindowsHookEx(FHook);
    }
    FPopupMenuWins.clear();
    if (PopupList() == this) {
        SetPopupList(nullptr);
    }
}

TPopupMenuWinKx* TPopupListKx::FindMenuWin(HMENU Menu) const {
    for (const std::unique_ptr<TPopupMenuWinKx>& Win : FPopupMenuWins) {
        if (Win->MenuHandle == Menu) {
            return Win.get();
        }
    }
    return nullptr;
}

void TPopupListKx::AddMenuWin(HMENU Menu, HWND Window) {
    if (FindMenuWin(Menu) || !IsWindow(Window)) {
        return;
    }
    auto Win = std::make_unique<TPopupMenuWinKx>();
    Win->MenuHandle = Menu;
    Win->PopupWindowHandle = Window;
    // The raw pointer stays good when the vector grows, because the entry itself lives on the
    // heap. The window procedure keeps it until RemoveMenuWin frees the entry.
    TPopupMenuWinKx* Entry = Win.get();
    FPopupMenuWins.push_back(std::move(Win));
    Entry->OrgPopupWindowProc = SetWindowProc(Window, [this, Entry](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return PopupMenuWindowProc(Entry, Wnd, Msg, WParam, LParam);
    });
}

void TPopupListKx::RemoveMenuWin(HWND Window) {
    std::erase_if(FPopupMenuWins,
                  [Window](const std::unique_ptr<TPopupMenuWinKx>& Win) { return Win->PopupWindowHandle == Window; });
}

void TPopupListKx::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    // The menu's window is not known yet at this message, so only the handle is noted. A menu that
    // already has an entry is left alone, which keeps its window from being subclassed twice.
    case WM_INITMENUPOPUP:
        if (!FindMenuWin(static_cast<HMENU>(Message.WParam))) {
            FAddingMenuHandle = static_cast<HMENU>(Message.WParam);
            FGetPopupWindowHandle = true;
        }
        break;
    case WM_MENUSELECT:
        if (TPopupMenuWinKx* Win = FindMenuWin(static_cast<HMENU>(Message.LParam))) {
            // A sub-menu's entry carries its position, not a command: Enter on it must not click
            // whatever item happens to have that number as its command.
            const bool SubMenu = ((Message.WParam >> 16) & MF_POPUP) != 0;
            // The high word holds the flags, the low word the item. With MF_POPUP at 0x10, a
            // WParam of 0x00100003 stores 0, while 0x00800003 stores command 3.
            Win->SelectedItemID = SubMenu ? 0 : static_cast<UINT>(Message.WParam & 0xFFFF);
        }
        break;
    case WM_ENTERIDLE:
        // WM_ENTERIDLE repeats while the menu waits; the flag lets only the first one after a new
        // menu add an entry.
        if (FGetPopupWindowHandle) {
            FGetPopupWindowHandle = false;
            AddMenuWin(FAddingMenuHandle, static_cast<HWND>(Message.LParam));
        }
        break;
    default:
        break;
    }
    TPopupList::WndProc(Message);
}

LRESULT TPopupListKx::PopupMenuWindowProc(TPopupMenuWinKx* Win, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_DESTROY: {
        if (Win->PopupWindowHandle == 0) {
            break;
        }
        // Copied out of the entry because the original procedure is still needed after the window
        // has been handed back to it, and RemoveMenuWin then destroys the entry together with its
        // field.
        const TWndProc Org = Win->OrgPopupWindowProc;
        SetWindowProc(Wnd, Org);
        const LRESULT Result = CallWindowProc(Org, Wnd, Msg, WParam, LParam);
        RemoveMenuWin(Wnd); // frees Win
        return Result;
    }
    case WM_KEYDOWN: {
        if (WParam != VK_RETURN) {
            break;
        }
        bool CloseMenu = true;
        // Without a selected command the ID is 0, CloseMenu stays true and Enter reaches the
        // menu's own procedure.
        ClickItemKeepingMenu(Win->SelectedItemID, CloseMenu);
        if (!CloseMenu) {
            InvalidateRect(Wnd, nullptr, false);
            return 0;
        }
        break;
    }
    case MN_BUTTONDOWN:
    case MN_DBLCLK: {
        // These messages carry the item's position, which is turned into a command here.
        // GetMenuItemID gives -1, the value of NoCommand, for an item that opens a sub-menu, and
        // such a press must go on to open it.
        const UINT Command = GetMenuItemID(Win->MenuHandle, static_cast<int>(WParam & 0xFFFF));
        if (Command == NoCommand) {
            break;
        }
        bool CloseMenu = true;
        ClickItemKeepingMenu(Command, CloseMenu);
        if (!CloseMenu) {
            InvalidateRect(Wnd, nullptr, false);
            // Returning without calling the original procedure is what keeps the menu open, since
            // that procedure never learns of the press.
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CallWindowProc(Win->OrgPopupWindowProc, Wnd, Msg, WParam, LParam);
}

void TPopupListKx::ClickItemKeepingMenu(UINT CommandID, bool& CloseMenu) {
    CloseMenu = true;
    if (CommandID == 0) {
        return;
    }
    for (int I = 0; I < Count(); ++I) {
        TMenuItem* Item = Items(I)->FindItem(CommandID, fkCommand);
        if (!Item) {
            continue;
        }
        auto* ItemKx = dynamic_cast<TMenuItemKx*>(Item);
        if (ItemKx && !ItemKx->CloseMenuOnClick()) {
            CloseMenu = false;
            ItemKx->Click();
        }
        // The first menu that knows the command settles the matter, even if its item is an
        // ordinary one; later menus with the same command are not asked.
        return;
    }
}

LRESULT TPopupListKx::MenuWindowDestroyHook(int Code, WPARAM WParam, LPARAM LParam) {
    // The other hooks run first and their answer is returned on every path, so this hook never
    // blocks a window operation.
    const LRESULT Result = CallNextHookEx(FHook, Code, WParam, LParam);
    if (Code != HCBT_DESTROYWND) {
        return Result;
    }
    const HWND Wnd = static_cast<HWND>(WParam);
    const bool Tracked = std::any_of(FPopupMenuWins.begin(), FPopupMenuWins.end(),
                                     [Wnd](const auto& Win) { return Win->PopupWindowHandle == Wnd; });
    if (Tracked) {
        // Sent after the search has finished, because PopupMenuWindowProc erases the entry before
        // SendMessage returns.
        SendMessage(Wnd, WM_DESTROY, 0, 0);
    }
    return Result;
}

TPopupListKx* GlobalPopupListKx() {
    return GlobalListSlot();
}

void CreateGlobalPopupListKx() {
    if (!GlobalListSlot()) {
        GlobalListSlot() = new TPopupListKx();
    }
}

void FreeGlobalPopupListKx() {
    TPopupListKx* List = GlobalListSlot();
    // Cleared before the delete, so that code running during the destruction gets nullptr rather
    // than a half-destroyed list.
    GlobalListSlot() = nullptr;
    delete List;
}

} // namespace kx
