// MainMenu.h: TMainMenu, the menu bar of a form.
//
// A main menu made with a form as owner puts a bar (TMenuBar, aligned to the top) on that form;
// its top-level items are the bar's entries and their sub-items drop down under them. The lists
// open by a click on an entry and by Alt with an entry's underlined letter; Left and Right move
// between the entries' lists; they track in the menu's modal loop, and the chosen item is clicked
// through DispatchCommand. F10 or a lone Alt press (down and up with no key between) puts the bar in
// keyboard mode, as a classic desktop does: the first entry is highlighted and no list opens; Left
// and Right move the highlight, Down, Up and Enter open the highlighted entry's list, an entry's
// letter opens its list, and Escape, Alt, F10 or a press elsewhere leave the mode; the focus stays
// where it was. The item short cuts run from any control of the form: the focused control's key
// goes first to the context menus, then to the form's main menu.
#pragma once

#include "platform/ui/Menus.h"

namespace kx {

class TMenuBar;

class TMainMenu : public TMenu {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    // The bar on the owner form; nullptr when the owner is not a form.
    TMenuBar* Bar() const { return FBar; }

private:
    friend class TMenuBar;
    TMenuBar* FBar = nullptr; // owned by the menu
};

class TMenuBar : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TMainMenu* Menu() const { return FMenu; }
    // The visible top-level items in bar order.
    std::vector<TMenuItem*> Entries() const;
    // The entry's rectangle, in client coordinates.
    TRect EntryRect(int Index);
    // Opens the entry's list under it and runs the chosen item; returns when the list closed.
    // Left and Right move to the neighbouring entries' lists; ByKey selects the first item.
    void OpenEntry(int Index, bool ByKey = false);
    // The open entry while a list tracks; -1 otherwise.
    int OpenIndex() const { return FOpen; }
    // Keyboard mode from entry Index; returns when it ends (and any list it opened closed).
    void SelectEntries(int Index = 0);
    // The entry whose caption underlines Letter; -1 for none.
    int EntryOfLetter(Char Letter);
    // The highlighted entry in keyboard mode; -1 otherwise.
    int HotIndex() const { return FHot; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int EntryAt(int X, int Y);
    // One message of keyboard mode: moves FHot, or sets Open (the entry to open) and Done.
    void SelectMessage(const TMsg& Msg, int& Open, bool& Done);

    TMainMenu* FMenu = nullptr;
    int FOpen = -1;
    int FHot = -1;
    bool FAltPressed = false; // in keyboard mode: Alt went down, so its release leaves the mode
};

// Offers a key of a form's control to the form's main menu: item short cuts, F10 and Alt with an
// entry's letter. True when the menu took it.
bool IsMainMenuKey(TWinControl* Control, Word Key, TShiftState Shift);
// A key released: a lone Alt puts the bar in keyboard mode.
bool IsMainMenuKeyUp(TWinControl* Control, Word Key);

} // namespace kx
