// PopupMenusKx.h: pop-up menus whose chosen items can leave the menu open, so several options
// can be ticked in one go.
//
// TPopupListKx, the process-wide list of every TPopupMenuKx alive, owns the menus' windows while
// one tracks (TPopupMenuKx::Popup puts it in force for the time of the menu). It subclasses each
// menu window as the window first waits for input and answers a press (MN_BUTTONDOWN, MN_DBLCLK)
// or Enter on an item itself: when the first listed menu that has the item's command gives a
// TMenuItemKx with CloseMenuOnClick false, that item is clicked at once, the menu repaints and
// stays open; everything else goes on to the menu window's own procedure.
// A thread-wide CBT hook hands WM_DESTROY to a subclassed menu window before it goes, so its
// procedure is put back and its entry dropped; a window still subclassed when the list is
// destroyed gets its procedure back then.
// Invariant: every entry's window is alive and runs the entry's procedure.
#pragma once

#include "gridbase/Forward.h"
#include "platform/ui/Menus.h"

#include <memory>
#include <vector>

namespace kx {

class TMenuItemKx : public TMenuItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    // False: clicking the item runs it and leaves its menu open.
    bool CloseMenuOnClick() const { return FCloseMenuOnClick; }
    void SetCloseMenuOnClick(bool Value) { FCloseMenuOnClick = Value; }

private:
    bool FCloseMenuOnClick = true;
};

class TPopupMenuKx : public TPopupMenu {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;
    void Popup(int X, int Y) override;
};

// One menu window being tracked.
struct TPopupMenuWinKx {
    HMENU MenuHandle = 0;
    HWND PopupWindowHandle = 0;
    TWndProc OrgPopupWindowProc;
    UINT SelectedItemID = 0; // the command of the item last selected in the menu; 0 for none
};

class TPopupListKx : public TPopupList {
public:
    TPopupListKx();
    ~TPopupListKx() override;

    // The menu windows subclassed now.
    int MenuWinCount() const { return static_cast<int>(FPopupMenuWins.size()); }

protected:
    void WndProc(TMessage& Message) override;

private:
    TPopupMenuWinKx* FindMenuWin(HMENU Menu) const;
    void AddMenuWin(HMENU Menu, HWND Window);
    void RemoveMenuWin(HWND Window);
    LRESULT PopupMenuWindowProc(TPopupMenuWinKx* Win, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    // Clicks a keep-open item at once; CloseMenu tells whether the menu goes on as usual.
    void ClickItemKeepingMenu(UINT CommandID, bool& CloseMenu);
    LRESULT MenuWindowDestroyHook(int Code, WPARAM WParam, LPARAM LParam);

    bool FGetPopupWindowHandle = false;
    std::vector<std::unique_ptr<TPopupMenuWinKx>> FPopupMenuWins;
    HMENU FAddingMenuHandle = 0;
    HHOOK FHook = 0;
};

// The process-wide list; nullptr outside the control-tools unit's life (LibManagerKx.h).
TPopupListKx* GlobalPopupListKx();
void CreateGlobalPopupListKx();
void FreeGlobalPopupListKx();

} // namespace kx
