// MainMenu.cpp: the main menu and its bar.
#include "platform/ui/MainMenu.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {
namespace {

// Alt went down and no other key since: its release puts the bar in keyboard mode.
bool AltAlone = false;

// Looks only at the form's direct children and takes the first bar that belongs to a menu. A null
// control, a control with no parent form and a form without such a bar all give nullptr.
TMenuBar* FindBar(TWinControl* Control) {
    TCustomForm* Form = Control ? GetParentForm(Control) : nullptr;
    if (!Form) {
        return nullptr;
    }
    for (int I = 0; I < Form->ControlCount(); ++I) {
        if (auto* Bar = dynamic_cast<TMenuBar*>(Form->Controls(I)); Bar && Bar->Menu()) {
            return Bar;
        }
    }
    return nullptr;
}

constexpr int EntryPadding = 7;

} // namespace

// --- TMainMenu ---

const TClassRef& TMainMenu::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMainMenu>(u"TMainMenu", &TMenu::StaticClass());
    return Ref;
}

// With a form as owner, the bar gets two relations: this menu is its component owner, the form its
// visual parent. With another owner FBar stays nullptr.
void TMainMenu::Create(TComponent* AOwner) {
    TMenu::Create(AOwner);
    auto* Form = dynamic_cast<TCustomForm*>(AOwner);
    if (!Form) {
        return;
    }
    FBar = New<TMenuBar>(this);
    FBar->SetParent(Form);
}

// --- TMenuBar ---

const TClassRef& TMenuBar::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMenuBar>(u"TMenuBar", &TCustomControl::StaticClass());
    return Ref;
}

void TMenuBar::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    // The owner passed by TMainMenu::Create is the menu. With another owner FMenu stays null,
    // Entries is empty and FindBar passes over the bar.
    FMenu = dynamic_cast<TMainMenu*>(AOwner);
    SetColor(clBtnFace);
    // The font must be set before TextHeight measures it, since the bar's height comes from that.
    Canvas()->SetFont(Screen()->HintFont());
    SetBounds(0, 0, 200, Canvas()->TextHeight(u"Wg") + 6);
    SetAlign(alTop);
}

// Clears the menu's pointer back to this bar, so that Bar() never returns a destroyed one.
void TMenuBar::Destroy() {
    if (FMenu && FMenu->FBar == this) {
        FMenu->FBar = nullptr;
    }
    TCustomControl::Destroy();
}

// Positions in this list are the entry indexes used throughout the class, and they differ from the
// menu's own: with the second of three items hidden, the third is entry 1. Showing or hiding an
// item shifts them.
std::vector<TMenuItem*> TMenuBar::Entries() const {
    std::vector<TMenuItem*> Result;
    if (!FMenu) {
        return Result;
    }
    for (int I = 0; I < FMenu->Items()->Count(); ++I) {
        if (FMenu->Items()->Items(I)->Visible()) {
            Result.push_back(FMenu->Items()->Items(I));
        }
    }
    return Result;
}

// Adds up the widths from the left, so each entry starts where the last one ended. With text
// widths 30 and 40, entry 0 spans 0 to 44 and entry 1 spans 44 to 98. An index out of range gives
// an empty rectangle.
TRect TMenuBar::EntryRect(int Index) {
    Canvas()->SetFont(Screen()->HintFont());
    const std::vector<TMenuItem*> Items = Entries();
    int X = 0;
    for (int I = 0; I < static_cast<int>(Items.size()); ++I) {
        const int W = Canvas()->TextWidth(StripHotkey(Items[I]->Caption())) + 2 * EntryPadding;
        if (I == Index) {
            return TRect{X, 1, X + W, Height() - 1};
        }
        X += W;
    }
    return TRect();
}

// A point outside the entries gives -1, which OpenEntry ignores.
int TMenuBar::EntryAt(int X, int Y) {
    const int Count = static_cast<int>(Entries().size());
    for (int I = 0; I < Count; ++I) {
        if (PtInRect(EntryRect(I), {X, Y})) {
            return I;
        }
    }
    return -1;
}

// Runs one list after another until a list closes without asking for a neighbour or yields a
// command. A call made while a list is open does nothing.
void TMenuBar::OpenEntry(int Index, bool ByKey) {
    const std::vector<TMenuItem*> Items = Entries();
    const int Count = static_cast<int>(Items.size());
    if (Index < 0 || Index >= Count || FOpen >= 0) {
        return;
    }
    TMenuBarTrack Track{ByKey, 0};
    UINT Command = 0;
    int Skips = Count;
    do {
        TMenuItem* Entry = Items[Index];
        if (!Entry->Enabled() || Entry->Count() == 0) {
            // A bare entry is a command of its own; stepping passes over it.
            if (Track.Step != 0 && --Skips > 0) {
                // Adding Count keeps the sum from going negative: with three entries, stepping
                // left from 0 gives (0 - 1 + 3) % 3 = 2.
                Index = (Index + Track.Step + Count) % Count;
                // This jumps to the loop's condition, which holds because Step is still set; the
                // next entry is then tried in the same direction.
                continue;
            }
            if (Track.Step == 0 && Entry->Enabled()) {
                Entry->Click();
            }
            break;
        }
        FOpen = Index;
        // Painted at once, because TrackMenu does not return until the list closes.
        Repaint();
        const TRect R = EntryRect(Index);
        const TPoint P = ClientToScreen({R.Left, R.Bottom});
        Track.SelectFirst = ByKey || Track.Step != 0;
        // Step carries the answer back from TrackMenu, so the old one is cleared first; otherwise
        // a list that simply closed would seem to ask for a neighbour.
        Track.Step = 0;
        Command = TrackMenu(Entry, FMenu->Images(), P.X, P.Y, &Track);
        Index = (Index + Track.Step + Count) % Count;
    } while (Track.Step != 0 && Command == 0);
    // The bar is back to its closed state before the command is dispatched, so a handler that runs
    // long or opens an entry finds no list marked open.
    FOpen = -1;
    Invalidate();
    if (Command != 0) {
        FMenu->DispatchCommand(Command);
    }
}

int TMenuBar::EntryOfLetter(Char Letter) {
    const std::vector<TMenuItem*> Items = Entries();
    for (int I = 0; I < static_cast<int>(Items.size()); ++I) {
        if (IsAccel(Letter, Items[I]->Caption())) {
            return I;
        }
    }
    return -1;
}

// Runs its own message loop for as long as the bar holds the mouse capture. The chosen entry is
// opened only after the loop has ended and the highlight is cleared.
void TMenuBar::SelectEntries(int Index) {
    const int Count = static_cast<int>(Entries().size());
    if (Count == 0 || FOpen >= 0 || FHot >= 0 || !HandleAllocated()) {
        return;
    }
    int Open = -1;
    {
        TMenuModeScope Mode;
        FHot = std::clamp(Index, 0, Count - 1);
        FAltPressed = false;
        Repaint();
        SetCapture(Handle());
        bool Done = false;
        while (!Done && GetCapture() == Handle()) {
            TMsg Msg;
            if (!PeekMessage(Msg, 0, 0, 0, PM_REMOVE)) {
                WaitMessage();
                continue;
            }
            if (Msg.Message == WM_QUIT) {
                // The quit message was taken off the queue here, so it is posted again for the
                // outer loop. Open is still -1, so no list opens.
                PostQuitMessage(static_cast<int>(Msg.WParam));
                break;
            }
            SelectMessage(Msg, Open, Done);
        }
        if (GetCapture() == Handle()) {
            ReleaseCapture();
        }
        FHot = -1;
        Invalidate();
    }
    if (Open >= 0) {
        OpenEntry(Open, true);
    }
}

void TMenuBar::SelectMessage(const TMsg& Msg, int& Open, bool& Done) {
    const int Count = static_cast<int>(Entries().size());
    const UINT M = Msg.Message;
    if (M == WM_KEYDOWN || M == WM_SYSKEYDOWN) {
        switch (Msg.WParam) {
        case VK_LEFT:
        case VK_RIGHT:
            // Left adds Count - 1 instead of subtracting 1, which wraps without a negative
            // operand: from 0 of 3 it gives 2.
            FHot = (FHot + (Msg.WParam == VK_LEFT ? Count - 1 : 1)) % Count;
            Repaint();
            return;
        case VK_DOWN:
        case VK_UP:
        case VK_RETURN:
            Open = FHot;
            Done = true;
            return;
        case VK_ESCAPE:
        case VK_F10:
            Done = true;
            return;
        case VK_MENU:
            FAltPressed = true;
            return;
        default:
            TranslateMessage(Msg); // an entry's letter arrives as a character after
            return;
        }
    }
    if (M == WM_KEYUP || M == WM_SYSKEYUP) {
        // An Alt already held when the mode began has not set FAltPressed, so its release does not
        // end the mode.
        Done = Msg.WParam == VK_MENU && FAltPressed;
        return;
    }
    if (M == WM_CHAR || M == WM_SYSCHAR) {
        Open = EntryOfLetter(static_cast<Char>(Msg.WParam));
        Done = Open >= 0;
        if (!Done) {
            MessageBeep(0);
        }
        return;
    }
    if (M == WM_LBUTTONDOWN || M == WM_RBUTTONDOWN || M == WM_MBUTTONDOWN || M == WM_LBUTTONDBLCLK) {
        // A press on an entry opens it; anywhere else it ends the mode and goes where it was made.
        Done = true;
        const TPoint Screen{Msg.PtX, Msg.PtY};
        const TPoint P = ScreenToClient(Screen);
        Open = M == WM_LBUTTONDOWN ? EntryAt(P.X, P.Y) : -1;
        // Released before the press is posted on, so the target window can take the capture
        // itself.
        ReleaseCapture();
        const HWND Target = Open >= 0 ? 0 : WindowFromPoint(Screen);
        if (Target != 0) {
            // Mouse messages carry client coordinates of the window that receives them, so the
            // screen point is converted for the target.
            const TPoint TargetPoint = ::kx::ScreenToClient(Target, Screen);
            PostMessage(Target, M, Msg.WParam, MakeLParam(TargetPoint.X, TargetPoint.Y));
        }
        return;
    }
    // Other mouse messages are swallowed, so controls do not react to the pointer during the mode;
    // what remains, such as painting and timers, is dispatched below.
    if (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) {
        return;
    }
    TranslateMessage(Msg);
    DispatchMessage(Msg);
}

void TMenuBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        OpenEntry(EntryAt(X, Y));
    }
}

void TMenuBar::Paint() {
    TCanvas* C = Canvas();
    HDC DC = C->Handle();
    FillRect(DC, ClientRect(), StyleServices()->Enabled() ? clWindow : clBtnFace);
    C->SetFont(Screen()->HintFont());
    const std::vector<TMenuItem*> Items = Entries();
    for (int I = 0; I < static_cast<int>(Items.size()); ++I) {
        TRect R = EntryRect(I);
        const bool Open = I == FOpen;
        const bool Hot = I == FHot;
        if ((Open || Hot) && StyleServices()->Enabled()) {
            FillRect(DC, R, clHighlight);
        } else if (Open) {
            DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT);
        } else if (Hot) {
            DrawEdge(DC, R, BDR_RAISEDINNER, BF_RECT);
        }
        // A clear brush lets the caption be drawn over the highlight without a background box; the
        // solid style is restored after each entry.
        C->Brush()->SetStyle(bsClear);
        TColor Color = (Open || Hot) && StyleServices()->Enabled() ? clHighlightText : clMenuText;
        // Disabled wins over highlighted: such an entry stays grey even when hot.
        if (!Items[I]->Enabled()) {
            Color = clGrayText;
        }
        C->Font()->SetColor(Color);
        if (Open && !StyleServices()->Enabled()) {
            OffsetRect(R, 1, 1);
        }
        DrawText(DC, Items[I]->Caption(), -1, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        C->Brush()->SetStyle(bsSolid);
    }
}

// --- keys ---

bool IsMainMenuKey(TWinControl* Control, Word Key, TShiftState Shift) {
    // Set before any return, so every key passing through here updates it: Alt then F leaves it
    // false, and releasing Alt then does nothing.
    AltAlone = Key == VK_MENU;
    if (Key == VK_MENU) {
        return false;
    }
    TMenuBar* Bar = FindBar(Control);
    if (!Bar || MenuTracking()) {
        return false;
    }
    if (Key == VK_F10 && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        Bar->SelectEntries();
        return true;
    }
    // Item short cuts come before entry letters, so an item with Alt+F wins over an entry that
    // underlines F.
    if (Bar->Menu()->IsShortCut(Key, Shift)) {
        return true;
    }
    // Virtual key codes of digits and letters equal their characters, which allows the cast. Ctrl
    // is excluded because AltGr arrives as Ctrl+Alt and types characters on many layouts.
    if (Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && Key >= '0' && Key <= 'Z') {
        if (const int Entry = Bar->EntryOfLetter(static_cast<Char>(Key)); Entry >= 0) {
            Bar->OpenEntry(Entry, true);
            return true;
        }
    }
    return false;
}

bool IsMainMenuKeyUp(TWinControl* Control, Word Key) {
    if (Key != VK_MENU || !AltAlone) {
        return false;
    }
    // Cleared before SelectEntries, which blocks until the mode ends, and also when no bar is
    // found, so one press counts once.
    AltAlone = false;
    TMenuBar* Bar = FindBar(Control);
    if (!Bar || MenuTracking()) {
        return false;
    }
    Bar->SelectEntries();
    return true;
}

} // namespace kx
