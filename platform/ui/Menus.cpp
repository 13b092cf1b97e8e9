// Menus.cpp: menu items, menus, the pop-up list and the tracking loop with its menu windows.
#include "platform/ui/Menus.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace kx {
namespace {

constexpr int Gutter = 22;      // the check mark or image column
constexpr int ArrowColumn = 16; // the sub-menu arrow column
constexpr int SeparatorHeight = 9;
constexpr int FrameWidth = 3; // the raised frame plus one pixel of menu colour
// Command numbers stay within 1 to 0xFFFF, so this value cannot be mistaken for one.
constexpr UINT NoItem = 0xFFFFFFFF;

// Maps live items by handle: TMenuItem::Create adds the entry and Destroy erases it, so a lookup
// never meets a freed item. A handle is a plain running number here, not a pointer.
struct TMenuRegistry {
    std::unordered_map<HMENU, TMenuItem*> ByHandle;
    UINT NextCommand = 1;
    HMENU NextHandle = 1;
};

TMenuRegistry& Registry() {
    static TMenuRegistry R;
    return R;
}

// Positions in a menu window and in GetMenuItemID count in this filtered list, not in Menu->Items.
// With A, a hidden B and C, position 1 is C.
std::vector<TMenuItem*> VisibleItems(const TMenuItem* Menu) {
    std::vector<TMenuItem*> Items;
    for (int I = 0; I < Menu->Count(); ++I) {
        if (Menu->Items(I)->Visible()) {
            Items.push_back(Menu->Items(I));
        }
    }
    return Items;
}

// Null means no list was set, and PopupList() then falls back to DefaultList().
TPopupList*& ActiveListSlot() {
    static TPopupList* List = nullptr;
    return List;
}

std::unique_ptr<TPopupList>& DefaultList() {
    static std::unique_ptr<TPopupList> List;
    return List;
}

// A count rather than a flag: a click handler run inside the loop may open another menu, and the
// mode must last until the outermost one ends.
int TrackingDepth = 0;

// Null means the key has no fixed name; ShortCutToText then tries digits, letters and function
// keys.
const char16_t* KeyName(Word Key) {
    switch (Key) {
    case VK_BACK:
        return u"BkSp";
    case VK_TAB:
        return u"Tab";
    case VK_RETURN:
        return u"Enter";
    case VK_ESCAPE:
        return u"Esc";
    case VK_SPACE:
        return u"Space";
    case VK_PRIOR:
        return u"PgUp";
    case VK_NEXT:
        return u"PgDn";
    case VK_END:
        return u"End";
    case VK_HOME:
        return u"Home";
    case VK_LEFT:
        return u"Left";
    case VK_UP:
        return u"Up";
    case VK_RIGHT:
        return u"Right";
    case VK_DOWN:
        return u"Down";
    case VK_INSERT:
        return u"Ins";
    case VK_DELETE:
        return u"Del";
    default:
        return nullptr;
    }
}

} // namespace

// --- shortcuts ---

TShortCut ShortCut(Word Key, TShiftState Shift) {
    // The key must fit the low byte, because ShortCutToKey reads back only that byte. A wider code
    // gives 0, which stands for "no shortcut" throughout.
    if ((Key & 0xFF00) != 0) {
        return 0;
    }
    TShortCut Result = Key;
    if (Shift.Contains(ssShift)) {
        Result |= scShift;
    }
    if (Shift.Contains(ssCtrl)) {
        Result |= scCtrl;
    }
    if (Shift.Contains(ssAlt)) {
        Result |= scAlt;
    }
    return Result;
}

void ShortCutToKey(TShortCut Value, Word& Key, TShiftState& Shift) {
    Key = Value & 0xFF;
    Shift = TShiftState{};
    if (Value & scShift) {
        Shift.Include(ssShift);
    }
    if (Value & scCtrl) {
        Shift.Include(ssCtrl);
    }
    if (Value & scAlt) {
        Shift.Include(ssAlt);
    }
}

String ShortCutToText(TShortCut Value) {
    const Word Key = Value & 0xFF;
    String Name;
    if (const char16_t* Named = KeyName(Key)) {
        Name = Named;
    } else if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) {
        Name = String(1, static_cast<Char>(Key));
    } else if (Key >= VK_F1 && Key <= VK_F1 + 23) {
        // VK_F1 + 11 gives "F12"; the range checked above ends at F24.
        Name = u"F" + IntToStr(Key - VK_F1 + 1);
    } else {
        // A key without a name gives an empty text even when modifiers are set, so no bare "Ctrl+"
        // is ever shown.
        return String();
    }
    String Prefix;
    if (Value & scShift) {
        Prefix += u"Shift+";
    }
    if (Value & scCtrl) {
        Prefix += u"Ctrl+";
    }
    if (Value & scAlt) {
        Prefix += u"Alt+";
    }
    return Prefix + Name;
}

// Pos counts visible items only. An unknown handle, a position out of range, a separator and an
// item with a sub-menu all answer NoItem.
UINT GetMenuItemID(HMENU Menu, int Pos) {
    const auto It = Registry().ByHandle.find(Menu);
    if (It == Registry().ByHandle.end()) {
        return NoItem;
    }
    const std::vector<TMenuItem*> Items = VisibleItems(It->second);
    if (Pos < 0 || Pos >= static_cast<int>(Items.size()) || Items[Pos]->Count() > 0 || Items[Pos]->IsLine()) {
        return NoItem;
    }
    return Items[Pos]->Command();
}

// -1 tells an unknown handle from a known menu with nothing visible, which gives 0.
int GetMenuItemCount(HMENU Menu) {
    const auto It = Registry().ByHandle.find(Menu);
    return It == Registry().ByHandle.end() ? -1 : static_cast<int>(VisibleItems(It->second).size());
}

// --- TMenuItem ---

const TClassRef& TMenuItem::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMenuItem>(u"TMenuItem", &TComponent::StaticClass());
    return Ref;
}

void TMenuItem::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    TMenuRegistry& R = Registry();
    FCommand = R.NextCommand;
    // Commands travel in the low word of WM_COMMAND; 0 is never used.
    R.NextCommand = R.NextCommand >= 0xFFFF ? 1 : R.NextCommand + 1;
    FHandle = R.NextHandle++;
    R.ByHandle[FHandle] = this;
}

// Leaves the parent first so that its list keeps no pointer to a dead item, then frees the
// sub-items, and last drops the handle from the registry.
void TMenuItem::Destroy() {
    if (FParent) {
        FParent->Remove(this);
    }
    Clear();
    Registry().ByHandle.erase(FHandle);
    TComponent::Destroy();
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) {
        throw EMenuError(u"Menu index out of range");
    }
    return FItems[Index];
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(Count(), Item);
}

// An item has at most one parent, so it must be removed before it can be inserted elsewhere. Both
// checks come before any change, so a throw leaves the two items as they were. Index == Count()
// appends.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (Item->FParent) {
        throw EMenuError(u"Menu inserted twice");
    }
    if (Index < 0 || Index > Count()) {
        throw EMenuError(u"Menu index out of range");
    }
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
    const int Index = IndexOf(Item);
    if (Index < 0) {
        throw EMenuError(u"Sub-menu is not in menu");
    }
    FItems.erase(FItems.begin() + Index);
    Item->FParent = nullptr;
}

// Only detaches: the item stays alive and can be inserted again. Clear is the call that frees.
void TMenuItem::Delete(int Index) {
    Remove(Items(Index));
}

void TMenuItem::Clear() {
    // The loop ends because freeing an item runs its Destroy, which calls Remove on this parent
    // and so shortens FItems.
    while (!FItems.empty()) {
        TMenuItem* Item = FItems.back();
        Item->Free();
    }
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    const auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

// Climbs to the root item, since TMenu::Create sets FMenu on the root alone.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* Item = this;
    while (Item->FParent) {
        Item = Item->FParent;
    }
    return Item->FMenu;
}

// Looks at direct sub-items only and ignores case and accelerator marks, so "&Open" matches
// "open". The first match wins; null when there is none.
TMenuItem* TMenuItem::Find(const String& ACaption) const {
    const String Wanted = StripHotkey(ACaption);
    for (TMenuItem* Item : FItems) {
        if (AnsiSameText(StripHotkey(Item->Caption()), Wanted)) {
            return Item;
        }
    }
    return nullptr;
}

void TMenuItem::SetChecked(bool Value) {
    if (Value == FChecked) {
        return;
    }
    FChecked = Value;
    // Only checking a radio item touches its siblings. Unchecking one leaves the group with
    // nothing checked.
    if (Value && FRadioItem) {
        TurnSiblingsOff();
    }
}

void TMenuItem::TurnSiblingsOff() {
    if (!FParent) {
        return;
    }
    for (TMenuItem* Item : FParent->FItems) {
        // A group is the radio items under one parent with the same group index; plain check items
        // in between keep their state.
        if (Item != this && Item->FRadioItem && Item->FGroupIndex == FGroupIndex) {
            Item->FChecked = false;
        }
    }
}

void TMenuItem::Click() {
    if (!FEnabled) {
        return;
    }
    if (FAutoCheck) {
        // A plain item toggles, while a radio item always ends up checked, so clicking the checked
        // one does not clear it. This comes before OnClick, so the handler sees the new state.
        SetChecked(!FChecked || FRadioItem);
    }
    if (OnClick) {
        OnClick(this);
    }
}

// --- TMenu ---

const TClassRef& TMenu::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMenu>(u"TMenu", &TComponent::StaticClass());
    return Ref;
}

void TMenu::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    // The root item has no component owner; FItems holds it. It is never drawn itself, only its
    // sub-items are.
    FItems.reset(New<TMenuItem>(nullptr));
    FItems->FMenu = this;
}

void TMenu::SetImages(TImageList* Value) {
    if (Value == FImages) {
        return;
    }
    if (FImages) {
        // The free notification lets Notification clear FImages when the list is destroyed first;
        // the old list is released from it before the switch.
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (FImages) {
        FImages->FreeNotification(this);
    }
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
    }
}

namespace {

// Depth first, each item before its own sub-items, so the first match in menu order wins. An item
// without a shortcut never matches fkShortCut, even for Value 0.
TMenuItem* FindIn(TMenuItem* Menu, NativeUInt Value, TFindItemKind Kind) {
    for (int I = 0; I < Menu->Count(); ++I) {
        TMenuItem* Item = Menu->Items(I);
        const bool Match = (Kind == fkCommand && Item->Command() == Value) ||
                           (Kind == fkHandle && Item->Handle() == Value) ||
                           (Kind == fkShortCut && Item->ShortCut() != 0 && Item->ShortCut() == Value);
        if (Match) {
            return Item;
        }
        if (TMenuItem* Found = FindIn(Item, Value, Kind)) {
            return Found;
        }
    }
    return nullptr;
}

} // namespace

TMenuItem* TMenu::FindItem(NativeUInt Value, TFindItemKind Kind) const {
    // FindIn looks only below the item it is given, so the root needs its own test. Only a handle
    // can find it.
    if (Kind == fkHandle && FItems->Handle() == Value) {
        return FItems.get();
    }
    return FindIn(FItems.get(), Value, Kind);
}

// True means the item was found, not that something ran: Click does nothing for a disabled item,
// yet the command counts as handled.
bool TMenu::DispatchCommand(UINT ACommand) {
    TMenuItem* Item = FindItem(ACommand, fkCommand);
    if (!Item) {
        return false;
    }
    Item->Click();
    return true;
}

bool TMenu::IsShortCut(Word Key, TShiftState Shift) {
    // Other state in Shift is masked out first, so that only the three modifiers a shortcut can
    // hold take part in the comparison.
    const TShortCut Wanted = kx::ShortCut(Key, Shift & TShiftState{ssShift, ssCtrl, ssAlt});
    if (Wanted == 0) {
        return false;
    }
    TMenuItem* Item = FindItem(Wanted, fkShortCut);
    // False leaves the key to the caller, so a disabled or hidden item does not swallow it.
    if (!Item || !Item->Enabled() || !Item->Visible()) {
        return false;
    }
    Item->Click();
    return true;
}

// --- the tracking loop ---

namespace {

// One run of a menu. FLevels is a stack of open windows, with the root at 0 and each sub-menu
// above its parent. Track reads the message queue and RouteInput sends input to the level windows,
// whose MenuProc changes the selection, opens sub-menus or sets FDone. The window procedures hold
// this object's address, so the destructor closes any window still open.
class TMenuTracker {
public:
    TMenuTracker(TMenuItem* Root, TImageList* Images, HWND Owner) : FRoot(Root), FImages(Images), FOwner(Owner) {}
    ~TMenuTracker() { CloseLevels(0); }

    // Runs the loop; the chosen item's command, or 0.
    UINT Track(int X, int Y);
    // A menu bar's list: Left at the outer level and Right on an item without a sub-menu end the
    // loop and ask for the neighbouring entry (BarStep -1 or 1).
    void SetBarList(bool SelectFirst) {
        FBarList = true;
        FSelectFirst = SelectFirst;
    }
    int BarStep() const { return FBarStep; }

private:
    // Items is a snapshot of the visible items at opening, and Rects runs parallel to it. Selected
    // indexes both; -1 means none.
    struct TLevel {
        TMenuItem* Menu = nullptr;
        HWND Wnd = 0;
        std::vector<TMenuItem*> Items;
        std::vector<TRect> Rects; // client coordinates
        int Selected = -1;
        bool PressSeen = false; // the default procedure saw the press on an item
    };

    void OpenLevel(TMenuItem* Menu, int X, int Y, int ParentLeft);
    void CloseLevels(std::size_t From);
    void Measure(TLevel& L, TSize& Size);
    LRESULT MenuProc(std::size_t Index, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Paint(TLevel& L, HDC DC);
    void PaintItem(TLevel& L, HDC DC, int Pos);
    void Select(std::size_t Index, int Pos);
    void OpenSub(std::size_t Index);
    void Activate(std::size_t Index, int Pos, bool ByKey);
    void KeyDown(std::size_t Index, Word Key);
    void CharIn(std::size_t Index, Char Ch);
    int ItemAt(const TLevel& L, const TPoint& Client) const;
    int LevelAt(const TPoint& Screen) const;
    bool RouteInput(const TMsg& Msg);
    int StepSelection(const TLevel& L, int From, int Step) const;

    TMenuItem* FRoot;
    TImageList* FImages;
    HWND FOwner;
    // Held by pointer so that a TLevel& taken in a method stays valid when opening a sub-menu
    // makes the vector grow.
    std::vector<std::unique_ptr<TLevel>> FLevels;
    bool FDone = false;
    UINT FChosen = 0;
    bool FBarList = false;
    bool FSelectFirst = false;
    int FBarStep = 0;
};

// Finds the next item that is not a separator, wrapping at both ends. Disabled items can be
// selected. Gives -1 when the level is empty or holds only separators.
int TMenuTracker::StepSelection(const TLevel& L, int From, int Step) const {
    const int Count = static_cast<int>(L.Items.size());
    if (Count == 0) {
        return -1;
    }
    int Pos = From;
    for (int I = 0; I < Count; ++I) {
        // From -1 starts at the first item going down and at the last going up. Adding Count keeps
        // the remainder from going negative: of 3 items, 0 with Step -1 gives (0 - 1 + 3) % 3 = 2.
        Pos = Pos < 0 ? (Step > 0 ? 0 : Count - 1) : (Pos + Step + Count) % Count;
        if (!L.Items[Pos]->IsLine()) {
            return Pos;
        }
    }
    return -1;
}

void TMenuTracker::Measure(TLevel& L, TSize& Size) {
    TCanvas Scratch;
    // Must be the font Paint uses, or the measured widths would not fit the drawn text.
    Scratch.SetFont(Screen() ? Screen()->HintFont() : nullptr);
    Scratch.Font()->SetColor(clMenuText);
    int TextW = 0;
    int KeyW = 0;
    int Y = FrameWidth;
    const int ItemH = std::max(Scratch.TextHeight(u"Wg") + 6, FImages ? FImages->Height() + 4 : 0);
    for (TMenuItem* Item : L.Items) {
        const int H = Item->IsLine() ? SeparatorHeight : ItemH;
        // The right edge is filled in after the loop, when the widest caption and shortcut are
        // known.
        L.Rects.push_back(Rect(FrameWidth, Y, 0, Y + H));
        Y += H;
        if (Item->IsLine()) {
            continue;
        }
        TextW = std::max(TextW, Scratch.TextWidth(StripHotkey(Item->Caption())));
        if (Item->ShortCut() != 0) {
            KeyW = std::max(KeyW, Scratch.TextWidth(ShortCutToText(Item->ShortCut())));
        }
    }
    // The shortcut column and its gap of 16 count only if some item has a shortcut. Captions up to
    // 60 wide and shortcuts up to 40 give 22 + 60 + 16 + 40 + 16 + 6 = 160.
    const int Width = Gutter + TextW + (KeyW > 0 ? 16 + KeyW : 0) + ArrowColumn + 2 * FrameWidth;
    for (TRect& R : L.Rects) {
        R.Right = Width - FrameWidth;
    }
    Size = {std::max(Width, 80), Y + FrameWidth};
}

void TMenuTracker::OpenLevel(TMenuItem* Menu, int X, int Y, int ParentLeft) {
    auto L = std::make_unique<TLevel>();
    L->Menu = Menu;
    // Sent before the items are collected and measured, so that what a handler shows, hides or
    // renames is already in this window. The last argument is the depth, 0 for the root.
    SendMessage(FOwner, WM_INITMENUPOPUP, Menu->Handle(), static_cast<LPARAM>(FLevels.size()));
    L->Items = VisibleItems(Menu);
    TSize Size;
    Measure(*L, Size);
    const TRect Work = MonitorFromPoint({X, Y}).WorkArea;
    // Past the right edge, a sub-menu flips to the left of its parent, overlapping it by the
    // frame: parent left 800 and width 150 give 800 - 150 + 3 = 653. The outer level (ParentLeft
    // -1) ends at X instead.
    if (X + Size.cx > Work.Right) {
        X = ParentLeft >= 0 ? ParentLeft - Size.cx + FrameWidth : X - Size.cx;
    }
    if (Y + Size.cy > Work.Bottom) {
        // Moves the window up just enough to fit, but not above the top of the work area.
        Y = std::max(Work.Top, Work.Bottom - Size.cy);
    }
    const std::size_t Index = FLevels.size();
    TCreateWindowParams P;
    P.Style = WS_POPUP;
    P.ExStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
    P.ClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
    P.X = std::max(X, Work.Left);
    P.Y = Y;
    P.Width = Size.cx;
    P.Height = Size.cy;
    P.Parent = FOwner;
    P.WndProc = [this, Index](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return MenuProc(Index, Wnd, Msg, WParam, LParam);
    };
    // Pushed before the window exists, so Index already names this level. Until Wnd is assigned,
    // MenuProc passes the messages sent during creation to the default procedure.
    FLevels.push_back(std::move(L));
    FLevels.back()->Wnd = CreateWindowEx(P);
    // The menu never takes the focus, so the form keeps its active look. Keys therefore reach the
    // menu through RouteInput, not through the focus.
    ShowWindow(FLevels.back()->Wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(FLevels.back()->Wnd);
}

// Closes from the deepest level down to From. The level is popped before its window is destroyed,
// so messages sent during destruction no longer find it in MenuProc. The window may already be
// gone, hence the IsWindow test.
void TMenuTracker::CloseLevels(std::size_t From) {
    while (FLevels.size() > From) {
        const HWND Wnd = FLevels.back()->Wnd;
        FLevels.pop_back();
        if (IsWindow(Wnd)) {
            DestroyWindow(Wnd);
        }
    }
}

int TMenuTracker::ItemAt(const TLevel& L, const TPoint& Client) const {
    for (std::size_t I = 0; I < L.Rects.size(); ++I) {
        if (L.Rects[I].Contains(Client) && !L.Items[I]->IsLine()) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

// Deepest level first, because a sub-menu overlaps its parent's frame and lies on top there.
int TMenuTracker::LevelAt(const TPoint& Screen) const {
    for (int I = static_cast<int>(FLevels.size()) - 1; I >= 0; --I) {
        TRect R;
        GetWindowRect(FLevels[I]->Wnd, R);
        if (R.Contains(Screen)) {
            return I;
        }
    }
    return -1;
}

void TMenuTracker::Select(std::size_t Index, int Pos) {
    TLevel& L = *FLevels[Index];
    // Deeper levels close even if the selection stays the same, so a caller that wants the
    // sub-menu open calls OpenSub afterwards.
    CloseLevels(Index + 1);
    if (Pos == L.Selected) {
        return;
    }
    L.Selected = Pos;
    InvalidateRect(L.Wnd, nullptr, false);
    if (Pos < 0) {
        return;
    }
    TMenuItem* Item = L.Items[Pos];
    const UINT Flags = MF_HILITE | (Item->Count() > 0 ? MF_POPUP : 0);
    // WM_MENUSELECT carries the position for an item with a sub-menu and the command for any
    // other; MF_POPUP in the high word tells which.
    const int Id = Item->Count() > 0 ? Pos : static_cast<int>(Item->Command());
    SendMessage(FOwner, WM_MENUSELECT, MakeWParam(Id, static_cast<int>(Flags)), static_cast<LPARAM>(L.Menu->Handle()));
}

void TMenuTracker::OpenSub(std::size_t Index) {
    TLevel& L = *FLevels[Index];
    // A level already open above this one is left alone; opening another would put a second
    // sub-menu on the stack.
    if (L.Selected < 0 || FLevels.size() > Index + 1) {
        return;
    }
    TMenuItem* Item = L.Items[L.Selected];
    if (Item->Count() == 0 || !Item->Enabled()) {
        return;
    }
    TRect R;
    GetWindowRect(L.Wnd, R);
    // The new window overlaps the frame on the right and starts one frame width above the item, so
    // its first item lines up with the selected one.
    OpenLevel(Item, R.Right - FrameWidth, R.Top + L.Rects[L.Selected].Top - FrameWidth, R.Left);
}

void TMenuTracker::Activate(std::size_t Index, int Pos, bool ByKey) {
    TLevel& L = *FLevels[Index];
    if (Pos < 0) {
        return;
    }
    TMenuItem* Item = L.Items[Pos];
    if (Item->Count() > 0) {
        Select(Index, Pos);
        OpenSub(Index);
        // By keyboard the first item of the new level is selected, by mouse none is. The size is
        // tested because OpenSub opens nothing for a disabled item.
        if (ByKey && FLevels.size() > Index + 1) {
            Select(Index + 1, StepSelection(*FLevels[Index + 1], -1, 1));
        }
        return;
    }
    if (!Item->Enabled() || Item->IsLine()) {
        return;
    }
    if (Item->KeepOpenOnClick()) {
        // Runs inside the loop with the menu still open; the repaint then shows a changed check
        // mark.
        Item->Click();
        InvalidateRect(L.Wnd, nullptr, false);
        return;
    }
    // Only records the choice. Track returns it after the windows are closed, and its caller
    // decides how to dispatch it.
    FChosen = Item->Command();
    FDone = true;
}

void TMenuTracker::KeyDown(std::size_t Index, Word Key) {
    TLevel& L = *FLevels[Index];
    switch (Key) {
    case VK_DOWN:
    case VK_UP:
        Select(Index, StepSelection(L, L.Selected, Key == VK_DOWN ? 1 : -1));
        return;
    case VK_RIGHT:
        if (L.Selected >= 0 && L.Items[L.Selected]->Count() > 0) {
            Activate(Index, L.Selected, true);
        } else if (FBarList) {
            FBarStep = 1;
            FDone = true;
        }
        return;
    case VK_LEFT:
    case VK_ESCAPE:
        // In a sub-menu, Left and Escape close that level only. At the outer level Escape ends the
        // menu, while Left does so just for a menu bar's list.
        if (Index > 0) {
            CloseLevels(Index);
            return;
        }
        if (Key == VK_LEFT && FBarList) {
            FBarStep = -1;
            FDone = true;
        }
        if (Key == VK_ESCAPE) {
            FDone = true;
        }
        return;
    case VK_RETURN:
        Activate(Index, L.Selected, true);
        return;
    case VK_MENU:
    case VK_F10:
        FDone = true;
        return;
    default:
        return;
    }
}

// A letter that fits one item activates it. If several share it, the first is only selected and
// Enter must confirm.
void TMenuTracker::CharIn(std::size_t Index, Char Ch) {
    TLevel& L = *FLevels[Index];
    int Match = -1;
    int Matches = 0;
    for (std::size_t I = 0; I < L.Items.size(); ++I) {
        if (IsAccel(Ch, L.Items[I]->Caption())) {
            Match = Matches == 0 ? static_cast<int>(I) : Match;
            ++Matches;
        }
    }
    if (Matches == 0) {
        return;
    }
    Select(Index, Match);
    if (Matches == 1) {
        Activate(Index, Match, true);
    }
}

LRESULT TMenuTracker::MenuProc(std::size_t Index, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Messages also arrive while the window is being created (Wnd not yet stored) and destroyed
    // (level already popped). Neither may touch FLevels[Index].
    if (Index >= FLevels.size() || FLevels[Index]->Wnd != Wnd) {
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    TLevel& L = *FLevels[Index];
    const TPoint Client{LParamX(LParam), LParamY(LParam)};
    switch (Msg) {
    case WM_PAINT: {
        TPaintStruct PS;
        HDC DC = BeginPaint(Wnd, PS);
        Paint(L, DC);
        EndPaint(Wnd, PS);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        const int Pos = ItemAt(L, Client);
        // Without the comparison every small move over the selected item would close its sub-menu
        // and open it again.
        if (Pos >= 0 && Pos != L.Selected) {
            Select(Index, Pos);
            OpenSub(Index);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        L.PressSeen = false;
        const int Pos = ItemAt(L, Client);
        if (Pos >= 0) {
            SendMessage(Wnd, Msg == WM_LBUTTONDOWN ? MN_BUTTONDOWN : MN_DBLCLK, static_cast<WPARAM>(Pos), 0);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const int Pos = ItemAt(L, Client);
        // A release chooses only after a press on an item of this same level. Letting go of the
        // button that opened the menu, or dragging from one level to another, chooses nothing.
        if (Pos >= 0 && L.PressSeen) {
            SendMessage(Wnd, MN_BUTTONUP, static_cast<WPARAM>(Pos), 0);
        }
        L.PressSeen = false;
        return 0;
    }
    case MN_BUTTONDOWN:
    case MN_DBLCLK: {
        const int Pos = static_cast<int>(WParam & 0xFFFF);
        if (Pos < 0 || Pos >= static_cast<int>(L.Items.size())) {
            return 0;
        }
        Select(Index, Pos);
        OpenSub(Index);
        TMenuItem* Item = L.Items[Pos];
        if (Item->KeepOpenOnClick() && Item->Count() == 0) {
            // Such an item acts on the press and returns before PressSeen is set, so the release
            // does not click it a second time.
            Activate(Index, Pos, false);
            return 0;
        }
        L.PressSeen = true;
        return 0;
    }
    case MN_BUTTONUP: {
        const int Pos = static_cast<int>(WParam & 0xFFFF);
        // An item with a sub-menu was opened by the press, so its release has nothing left to do.
        if (Pos >= 0 && Pos < static_cast<int>(L.Items.size()) && L.Items[Pos]->Count() == 0) {
            Activate(Index, Pos, false);
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        KeyDown(Index, static_cast<Word>(WParam));
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        CharIn(Index, static_cast<Char>(WParam));
        return 0;
    default:
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
}

void TMenuTracker::PaintItem(TLevel& L, HDC DC, int Pos) {
    const TRect& R = L.Rects[Pos];
    TMenuItem* Item = L.Items[Pos];
    if (Item->IsLine()) {
        const int Y = (R.Top + R.Bottom) / 2 - 1;
        TRect Line = Rect(R.Left + 1, Y, R.Right - 1, Y + 2);
        DrawEdge(DC, Line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const bool Selected = Pos == L.Selected;
    FillRect(DC, R, Selected ? clHighlight : clMenu);
    const TColor Ink = !Item->Enabled() ? clGrayText : (Selected ? clHighlightText : clMenuText);
    const int Cy = (R.Top + R.Bottom) / 2;
    // An image takes the place of the check mark: a checked item that has one shows only the
    // image.
    if (FImages && Item->ImageIndex() >= 0) {
        FImages->Draw(DC, R.Left + 3, Cy - FImages->Height() / 2, Item->ImageIndex(), Item->Enabled());
    } else if (Item->Checked() && Item->RadioItem()) {
        DC->Pen()->SetColor(Ink);
        DC->Brush()->SetColor(Ink);
        DC->Ellipse(R.Left + 8, Cy - 3, R.Left + 14, Cy + 3);
    } else if (Item->Checked()) {
        // A tick of three-pixel strokes.
        for (int I = 0; I < 7; ++I) {
            // The tops of the strokes run Cy-1, Cy, Cy+1 down to the corner, then Cy, Cy-1, Cy-2,
            // Cy-3 up the long side.
            const int Y = I < 3 ? Cy - 1 + I : Cy + 1 - (I - 2);
            FillRect(DC, Rect(R.Left + 7 + I, Y, R.Left + 8 + I, Y + 3), Ink);
        }
    }
    SetBkMode(DC, TRANSPARENT);
    TRect Text = Rect(R.Left + Gutter, R.Top, R.Right - ArrowColumn, R.Bottom);
    auto Write = [&](const String& S, TRect Box, unsigned Align) {
        // Disabled text gets a light copy one pixel down and right beneath the grey, for an
        // engraved look. On the highlight bar the copy is left out.
        if (!Item->Enabled() && !Selected) {
            TRect Shifted = Box;
            OffsetRect(Shifted, 1, 1);
            SetTextColor(DC, clBtnHighlight);
            DrawText(DC, S, Shifted, Align | DT_SINGLELINE | DT_VCENTER);
        }
        SetTextColor(DC, Ink);
        DrawText(DC, S, Box, Align | DT_SINGLELINE | DT_VCENTER);
    };
    // Set for each item, as they share the DC's font and bold would otherwise carry over to the
    // next one.
    DC->Font()->SetStyle(Item->Default() ? TFontStyles{fsBold} : TFontStyles{});
    Write(Item->Caption(), Text, DT_LEFT);
    if (Item->ShortCut() != 0) {
        Write(ShortCutToText(Item->ShortCut()), Text, DT_RIGHT | DT_NOPREFIX);
    }
    if (Item->Count() > 0) {
        // A right-pointing arrow of four rows each side.
        const int X = R.Right - ArrowColumn + 6;
        for (int I = 0; I < 4; ++I) {
            // The columns shrink from 7 pixels high (Cy-3 to Cy+4) to 1, which forms the tip.
            FillRect(DC, Rect(X + I, Cy - 3 + I, X + I + 1, Cy + 4 - I), Ink);
        }
    }
}

void TMenuTracker::Paint(TLevel& L, HDC DC) {
    TRect Client;
    GetClientRect(L.Wnd, Client);
    FillRect(DC, Client, clMenu);
    TRect Frame = Client;
    DrawEdge(DC, Frame, EDGE_RAISED, BF_RECT);
    DC->SetFont(Screen() ? Screen()->HintFont() : nullptr);
    for (int I = 0; I < static_cast<int>(L.Items.size()); ++I) {
        PaintItem(L, DC, I);
    }
}

// True means the message is used up and Track must not dispatch it; false lets painting, timers
// and the like go on as usual while the menu is open.
bool TMenuTracker::RouteInput(const TMsg& Msg) {
    if (Msg.Message >= WM_KEYFIRST && Msg.Message <= WM_KEYLAST) {
        if (Msg.Message == WM_KEYDOWN || Msg.Message == WM_SYSKEYDOWN) {
            TranslateMessage(Msg); // the accelerator letters arrive as WM_CHAR after
        }
        if (Msg.Message == WM_KEYDOWN || Msg.Message == WM_SYSKEYDOWN || Msg.Message == WM_CHAR ||
            Msg.Message == WM_SYSCHAR) {
            // Keys go to the deepest level, whatever window they were meant for. Key releases are
            // swallowed, so the focused control does not see them.
            SendMessage(FLevels.back()->Wnd, Msg.Message, Msg.WParam, Msg.LParam);
        }
        return true;
    }
    if (Msg.Message < WM_MOUSEFIRST || Msg.Message > WM_MOUSELAST) {
        return false;
    }
    const TPoint Screen{Msg.PtX, Msg.PtY};
    const int Level = LevelAt(Screen);
    if (Level >= 0) {
        const HWND Wnd = FLevels[Level]->Wnd;
        // The capture makes the message's own coordinates relative to the outer window, so they
        // are worked out again from the screen point for the level hit.
        const TPoint P = ScreenToClient(Wnd, Screen);
        SendMessage(Wnd, Msg.Message, Msg.WParam, MakeLParam(P.X, P.Y));
        return true;
    }
    const bool Press = Msg.Message == WM_LBUTTONDOWN || Msg.Message == WM_RBUTTONDOWN ||
                       Msg.Message == WM_MBUTTONDOWN || Msg.Message == WM_LBUTTONDBLCLK;
    // Moves, releases and wheel turns outside the menu are swallowed without closing it.
    if (!Press) {
        return true;
    }
    // A press outside closes the menu and still reaches the window under it.
    FDone = true;
    ReleaseCapture();
    const HWND Target = WindowFromPoint(Screen);
    if (Target != 0) {
        const TPoint P = ScreenToClient(Target, Screen);
        // Posted rather than sent, so the target gets the press from the queue after this loop has
        // ended and not from inside it.
        PostMessage(Target, Msg.Message, Msg.WParam, MakeLParam(P.X, P.Y));
    }
    return true;
}

UINT TMenuTracker::Track(int X, int Y) {
    OpenLevel(FRoot, X, Y, -1);
    if (FSelectFirst) {
        Select(0, StepSelection(*FLevels.front(), -1, 1));
    }
    // Brings mouse input outside the menu to this loop as well, so that a press elsewhere can
    // close it. Level 0 stays open for the whole loop, so front() is valid throughout.
    SetCapture(FLevels.front()->Wnd);
    bool IdleSent = false;
    while (!FDone) {
        if (GetCapture() != FLevels.front()->Wnd) {
            // Something else took the mouse (a dialog, the window going away): the menu gives up.
            break;
        }
        TMsg Msg;
        if (!PeekMessage(Msg, 0, 0, 0, PM_REMOVE)) {
            if (!IdleSent) {
                IdleSent = true;
                SendMessage(FOwner, WM_ENTERIDLE, MSGF_MENU, static_cast<LPARAM>(FLevels.back()->Wnd));
                // The owner's idle handler may have queued messages, so the queue is looked at
                // once more before waiting. IdleSent limits the notice to one per quiet spell.
                continue;
            }
            WaitMessage();
            continue;
        }
        IdleSent = false;
        if (Msg.Message == WM_QUIT) {
            // This loop took the quit message from the queue; posting it again lets the outer
            // message loop end too.
            PostQuitMessage(static_cast<int>(Msg.WParam));
            break;
        }
        if (RouteInput(Msg)) {
            continue;
        }
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
    // If something else holds the capture by now, it must keep it.
    if (GetCapture() == FLevels.front()->Wnd) {
        ReleaseCapture();
    }
    CloseLevels(0);
    return FChosen;
}

} // namespace

// --- TPopupMenu ---

const TClassRef& TPopupMenu::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPopupMenu>(u"TPopupMenu", &TMenu::StaticClass());
    return Ref;
}

void TPopupMenu::Create(TComponent* AOwner) {
    TMenu::Create(AOwner);
    PopupList()->Add(this);
}

void TPopupMenu::Destroy() {
    PopupList()->Remove(this);
    // SetPopupList may have switched lists since Create, so the menu is also taken out of the
    // default list, which would otherwise keep a dangling pointer.
    if (DefaultList() && DefaultList().get() != PopupList()) {
        DefaultList()->Remove(this);
    }
    TMenu::Destroy();
}

void TPopupMenu::DoPopup(TObject* Sender) {
    if (OnPopup) {
        OnPopup(Sender);
    }
}

void TPopupMenu::DoClose() {
    if (OnClose) {
        OnClose(this);
    }
}

void TPopupMenu::Popup(int X, int Y) {
    FPopupPoint = {X, Y};
    // OnPopup runs before the test for visible items, so a handler may fill an empty menu. If
    // nothing is visible after it, no window opens and OnClose does not fire.
    DoPopup(this);
    if (VisibleItems(Items()).empty()) {
        return;
    }
    const HWND Owner = PopupList()->Window();
    Application()->CancelHint();
    UINT Command = 0;
    {
        ++TrackingDepth;
        // Lowers the count even when a handler throws. Declared before Tracker, it is destroyed
        // after it, so the menu mode outlasts the windows.
        struct TDepthGuard {
            ~TDepthGuard() { --TrackingDepth; }
        } Guard;
        TMenuTracker Tracker(Items(), Images(), Owner);
        Command = Tracker.Track(X, Y);
    }
    // The menu windows are gone and the depth is restored before OnClose, and OnClose comes before
    // the chosen item's OnClick. A handler may thus open a dialog or another menu.
    DoClose();
    if (Command != 0) {
        // Goes through the list window, whose WndProc finds the item by its command and clicks it.
        SendMessage(Owner, WM_COMMAND, Command, 0);
    }
}

bool MenuTracking() {
    return TrackingDepth > 0;
}

// Counts as menu mode for MenuTracking() without a tracker running. Scopes may be nested.
TMenuModeScope::TMenuModeScope() {
    ++TrackingDepth;
}

TMenuModeScope::~TMenuModeScope() {
    --TrackingDepth;
}

// Returns the chosen command, or 0, without dispatching it, unlike TPopupMenu::Popup. With Bar
// given, SelectFirst is read before the run and Step written after it; Step stays untouched when
// nothing is visible.
UINT TrackMenu(TMenuItem* Root, TImageList* Images, int X, int Y, TMenuBarTrack* Bar) {
    if (VisibleItems(Root).empty()) {
        return 0;
    }
    Application()->CancelHint();
    ++TrackingDepth;
    struct TDepthGuard {
        ~TDepthGuard() { --TrackingDepth; }
    } Guard;
    TMenuTracker Tracker(Root, Images, PopupList()->Window());
    if (Bar) {
        Tracker.SetBarList(Bar->SelectFirst);
    }
    const UINT Command = Tracker.Track(X, Y);
    if (Bar) {
        Bar->Step = Tracker.BarStep();
    }
    return Command;
}

// --- TPopupList ---

TPopupList::TPopupList() = default;

// The window's procedure holds this list's address, so the window must not outlive it.
TPopupList::~TPopupList() {
    if (FWindow != 0 && IsWindow(FWindow)) {
        DestroyWindow(FWindow);
    }
}

void TPopupList::Add(TPopupMenu* Menu) {
    if (std::find(FMenus.begin(), FMenus.end(), Menu) == FMenus.end()) {
        FMenus.push_back(Menu);
    }
}

void TPopupList::Remove(TPopupMenu* Menu) {
    FMenus.erase(std::remove(FMenus.begin(), FMenus.end(), Menu), FMenus.end());
}

// Created on first use, and again if the earlier window has been destroyed. It is never shown; it
// serves as owner of the menu windows and receiver of their commands.
HWND TPopupList::Window() {
    if (FWindow != 0 && IsWindow(FWindow)) {
        return FWindow;
    }
    TCreateWindowParams P;
    P.Style = WS_POPUP;
    P.WndProc = [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        TMessage M{Msg, WParam, LParam, 0};
        WndProc(M);
        return M.Result;
    };
    FWindow = CreateWindowEx(P);
    return FWindow;
}

void TPopupList::WndProc(TMessage& Message) {
    if (Message.Msg == WM_COMMAND) {
        // Walks a copy, because a click handler may create or free pop-up menus and so change
        // FMenus. The first menu that knows the command ends the search.
        for (TPopupMenu* Menu : std::vector<TPopupMenu*>(FMenus)) {
            if (Menu->DispatchCommand(static_cast<UINT>(Message.WParam & 0xFFFF))) {
                return;
            }
        }
    }
    Message.Result = DefWindowProc(FWindow, Message.Msg, Message.WParam, Message.LParam);
}

// Never null: without a list set by SetPopupList, the default one is made on first need and kept.
TPopupList* PopupList() {
    if (ActiveListSlot()) {
        return ActiveListSlot();
    }
    if (!DefaultList()) {
        DefaultList() = std::make_unique<TPopupList>();
    }
    return DefaultList().get();
}

// Does not take ownership, so List must stay alive while it is set. Null goes back to the default
// list. The returned list can be passed in later to restore the earlier state.
TPopupList* SetPopupList(TPopupList* List) {
    TPopupList* Previous = PopupList();
    ActiveListSlot() = List;
    return Previous;
}

} // namespace kx
