// Menus.h: TMenuItem, TMenu, TPopupMenu and the pop-up list, with our own drawn menu windows.
//
// A menu is a tree of TMenuItem; each item has a command number (what WM_COMMAND carries) and a
// menu handle (what names it as a sub-menu in WM_INITMENUPOPUP and WM_MENUSELECT), both unique in
// the process. Popup(X, Y) tracks the menu in a modal loop, as the platform's menus do: each open
// level is a pop-up window that never takes activation or focus, the first holds the mouse
// capture, and the loop hands keys to the deepest open level's window procedure. The loop tells
// the owner window (the pop-up list's hidden window) WM_INITMENUPOPUP before a level opens,
// WM_MENUSELECT when the selection moves and WM_ENTERIDLE (LParam: the deepest menu window)
// before it waits. A level's window gets a left press as MN_BUTTONDOWN and a release as
// MN_BUTTONUP with the item's position in WParam, and Enter as WM_KEYDOWN; a procedure that
// replaces the window's (SetWindowProc) may answer them itself. When the loop ends with a chosen
// item, WM_COMMAND with its command goes to the owner window, whose list dispatches it to the
// menu that has the item, which clicks it. An item with KeepOpenOnClick is clicked at once on the
// press (or Enter) and the menu stays open and repaints.
// Positions of MN_* messages and GetMenuItemID count the visible items of a level.
#pragma once

#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Controls.h"

#include <vector>

namespace kx {

class TImageList;

class EMenuError : public Exception {
public:
    using Exception::Exception;
};

using HMENU = NativeUInt;
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

constexpr UINT MN_BUTTONDOWN = 0x01ED;
constexpr UINT MN_BUTTONUP = 0x01EF;
constexpr UINT MN_DBLCLK = 0x01F1;
constexpr WPARAM MSGF_MENU = 2;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_HILITE = 0x0080;

TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+F10", "Del"...
String ShortCutToText(TShortCut ShortCut);

// The command of the visible item at Pos of a menu; 0xFFFFFFFF for a sub-menu, a separator or
// a bad position.
UINT GetMenuItemID(HMENU Menu, int Pos);
int GetMenuItemCount(HMENU Menu);

enum TFindItemKind { fkCommand, fkHandle, fkShortCut };

class TMenu;

class TMenuItem : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value) { FRadioItem = Value; }
    Byte GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value) { FGroupIndex = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    // Clicking the item runs it and leaves its menu open (lists of ticks set in one go).
    bool KeepOpenOnClick() const { return FKeepOpenOnClick; }
    void SetKeepOpenOnClick(bool Value) { FKeepOpenOnClick = Value; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const;
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Remove(TMenuItem* Item);
    void Delete(int Index);
    // Frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem* Item) const;
    TMenuItem* Parent() const { return FParent; }
    TMenu* GetParentMenu() const;
    TMenuItem* Find(const String& ACaption) const;
    bool IsLine() const { return FCaption == u"-"; }

    UINT Command() const { return FCommand; }
    HMENU Handle() const { return FHandle; }

    // Auto-check, then OnClick (or the action).
    virtual void Click();

    TNotifyEvent OnClick;

private:
    void TurnSiblingsOff();

    String FCaption;
    bool FChecked = false;
    bool FRadioItem = false;
    Byte FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FAutoCheck = false;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    String FHint;
    bool FKeepOpenOnClick = false;
    // Raw on purpose: each item takes itself out of this list as it goes; Clear frees them.
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // the menu whose root this is; nullptr for other items
    UINT FCommand = 0;
    HMENU FHandle = 0;

    friend class TMenu;
};

class TMenu : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TMenuItem* Items() const { return FItems.get(); }
    HMENU Handle() const { return FItems->Handle(); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    TMenuItem* FindItem(NativeUInt Value, TFindItemKind Kind) const;
    // Clicks the item with the command; false when no item of this menu has it.
    bool DispatchCommand(UINT ACommand);
    // Runs the enabled, visible item whose shortcut the key makes; false when none.
    bool IsShortCut(Word Key, TShiftState Shift);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TOwnedPtr<TMenuItem> FItems; // the root
    TImageList* FImages = nullptr;
};

class TPopupMenu : public TMenu {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // Shows the menu with its top-left at the screen point and returns when it closed.
    virtual void Popup(int X, int Y);
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
    // The screen point of the last Popup.
    TPoint PopupPoint() const { return FPopupPoint; }

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

protected:
    virtual void DoPopup(TObject* Sender);
    virtual void DoClose();

private:
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    TPoint FPopupPoint;
};

// The pop-up menus alive and the hidden window that owns their menu windows while they track.
class TPopupList {
public:
    TPopupList();
    virtual ~TPopupList();
    TPopupList(const TPopupList&) = delete;
    TPopupList& operator=(const TPopupList&) = delete;

    void Add(TPopupMenu* Menu);
    void Remove(TPopupMenu* Menu);
    int Count() const { return static_cast<int>(FMenus.size()); }
    TPopupMenu* Items(int Index) const { return FMenus[Index]; }
    HWND Window();

protected:
    // Dispatches WM_COMMAND to the listed menus; everything goes to the default procedure after.
    virtual void WndProc(TMessage& Message);

private:
    std::vector<TPopupMenu*> FMenus; // not owned
    HWND FWindow = 0;
};

// The pop-up list in force (made on first use); menus track with its window as owner.
TPopupList* PopupList();
// Puts another list in force for a while; returns the previous one. nullptr restores the default.
TPopupList* SetPopupList(TPopupList* List);
// Whether a menu is tracking now.
bool MenuTracking();
// A menu mode other than a tracking list (a menu bar's keyboard mode) counts as tracking while
// one of these lives.
class TMenuModeScope {
public:
    TMenuModeScope();
    ~TMenuModeScope();
    TMenuModeScope(const TMenuModeScope&) = delete;
    TMenuModeScope& operator=(const TMenuModeScope&) = delete;
};
// How a menu bar's list tracks: SelectFirst (opened by a key) selects the first item; Step
// answers -1 or 1 when Left or Right asked for the neighbouring entry, else 0.
struct TMenuBarTrack {
    bool SelectFirst = false;
    int Step = 0;
};
// Tracks Root's items as a pop-up menu at the screen point (the menu bar's lists) and returns
// the chosen item's command, or 0; the caller dispatches it.
UINT TrackMenu(TMenuItem* Root, TImageList* Images, int X, int Y, TMenuBarTrack* Bar = nullptr);

} // namespace kx
