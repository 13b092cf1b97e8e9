// ComCtrls.cpp: the page control and its sheets.
#include "platform/ui/ComCtrls.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {
namespace {

constexpr int TabPadding = 6;   // on each side of a tab's caption
constexpr int SelectedGrow = 2; // the active tab stands out by this much on each side and above
constexpr int SheetMargin = 4;  // between the pane's edge and the sheets

} // namespace

// --- TTabSheet ---

const TClassRef& TTabSheet::StaticClass() {
    // The static local builds the class reference on the first call; later calls return the same
    // one.
    static const TClassRef Ref = MakeClassRef<TTabSheet>(u"TTabSheet", &TCustomControl::StaticClass());
    return Ref;
}

void TTabSheet::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    FControlStyle = TControlStyle{csAcceptsControls, csClickEvents, csSetCaption, csDoubleClicks, csParentBackground};
    // Client alignment makes the sheet fill the rectangle that TPageControl::AdjustClientRect
    // returns. It stays hidden until ShowPage makes it the active one.
    SetAlign(alClient);
    SetVisible(false);
}

// Leaving the page control comes before the base class's Destroy because RemovePage may call
// ShowPage, which hides this sheet and fires its OnHide.
void TTabSheet::Destroy() {
    if (FPageControl) {
        FPageControl->RemovePage(this);
    }
    TCustomControl::Destroy();
}

// Leaves the old control, takes the new parent, then joins the list. The parent is set before
// InsertPage because that call may show the sheet at once. With nullptr the sheet ends up without
// a control or a parent.
void TTabSheet::SetPageControl(TPageControl* Value) {
    if (Value == FPageControl) {
        return;
    }
    if (FPageControl) {
        FPageControl->RemovePage(this);
    }
    SetParent(Value);
    if (Value) {
        Value->InsertPage(this);
    }
}

int TTabSheet::PageIndex() const {
    if (!FPageControl) {
        return -1;
    }
    // The position is searched for on demand, so MovePage and RemovePage have no stored index to
    // correct.
    const auto& Pages = FPageControl->FPages;
    return static_cast<int>(std::find(Pages.begin(), Pages.end(), this) - Pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
    if (FPageControl) {
        FPageControl->MovePage(this, Value);
    }
}

// Hidden tabs are not counted: with sheets A, B, C and B's tab hidden, C has PageIndex 2 and
// TabIndex 1.
int TTabSheet::TabIndex() const {
    if (!FPageControl || !FTabVisible) {
        return -1;
    }
    const std::vector<TTabSheet*> Tabs = FPageControl->VisibleTabs();
    return static_cast<int>(std::find(Tabs.begin(), Tabs.end(), this) - Tabs.begin());
}

void TTabSheet::SetTabVisible(bool Value) {
    if (Value == FTabVisible) {
        return;
    }
    // The flag changes before FindNextPage runs, so the search passes over this sheet. If no other
    // tab is visible it returns nullptr and the control is left without an active page.
    FTabVisible = Value;
    if (!FPageControl) {
        return;
    }
    if (!Value && FPageControl->ActivePage() == this) {
        FPageControl->ShowPage(FPageControl->FindNextPage(this, true, true));
    }
    FPageControl->Invalidate();
}

void TTabSheet::SetImageIndex(int Value) {
    if (Value == FImageIndex) {
        return;
    }
    FImageIndex = Value;
    if (FPageControl) {
        FPageControl->Invalidate();
    }
}

void TTabSheet::Paint() {
    FillRect(Canvas()->Handle(), ClientRect(), Color());
}

// The caption is drawn on the tab by the page control, so that control is repainted, not the
// sheet.
void TTabSheet::CMTextChanged(TMessage& Message) {
    if (FPageControl) {
        FPageControl->Invalidate();
    }
}

void TTabSheet::DoShow() {
    if (OnShow) {
        OnShow(this);
    }
}

void TTabSheet::DoHide() {
    if (OnHide) {
        OnHide(this);
    }
}

// --- TPageControl ---

const TClassRef& TPageControl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPageControl>(u"TPageControl", &TCustomControl::StaticClass());
    return Ref;
}

void TPageControl::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

// The sheets belong to their owners and may outlive the control. Clearing their back pointers
// keeps a sheet freed later from calling RemovePage on a control that is gone.
void TPageControl::Destroy() {
    for (TTabSheet* Page : FPages) {
        Page->FPageControl = nullptr;
    }
    FPages.clear();
    FActivePage = nullptr;
    TCustomControl::Destroy();
}

// The first sheet with a visible tab becomes active by itself. This goes through ShowPage, so its
// OnShow fires but OnChanging and OnChange do not.
void TPageControl::InsertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    Page->FPageControl = this;
    if (!FActivePage && Page->TabVisible()) {
        ShowPage(Page);
    }
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
    if (FActivePage == Page) {
        // The neighbour is looked up while the sheet is still in the list, since the search starts
        // from its index. For a lone visible sheet the search wraps round to the sheet itself,
        // which is turned into nullptr here.
        TTabSheet* Next = FindNextPage(Page, true, true);
        ShowPage(Next == Page ? nullptr : Next);
    }
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    Page->FPageControl = nullptr;
    Invalidate();
}

// NewIndex is the position after the move: in A, B, C, moving A to 2 first leaves B, C and then
// inserts at 2, giving B, C, A. The range check comes before the erase, so the index is at most
// the shortened list's size, a valid place to insert. The active page stays the same sheet.
void TPageControl::MovePage(TTabSheet* Page, int NewIndex) {
    if (NewIndex < 0 || NewIndex >= PageCount()) {
        throw EListError(u"List index out of bounds (" + IntToStr(NewIndex) + u")");
    }
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    FPages.insert(FPages.begin() + NewIndex, Page);
    Invalidate();
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
    std::vector<TTabSheet*> Tabs;
    for (TTabSheet* Page : FPages) {
        if (Page->TabVisible()) {
            Tabs.push_back(Page);
        }
    }
    return Tabs;
}

// Every change of the active page goes through here. FActivePage is set first, so OnHide and
// OnShow handlers already see the new page. nullptr hides the old sheet and shows none.
void TPageControl::ShowPage(TTabSheet* Page) {
    if (Page == FActivePage) {
        return;
    }
    TTabSheet* Old = FActivePage;
    FActivePage = Page;
    if (Page) {
        // The new sheet is shown before the old one is hidden, so the pane is not left bare in
        // between.
        Page->BringToFront();
        Page->SetVisible(true);
    }
    if (Old) {
        // A focused control on the old sheet would be left on a hidden page.
        TCustomForm* Form = GetParentForm(this);
        if (Form && Form->ActiveControl() && Old->ContainsControl(Form->ActiveControl())) {
            // The focus moves to the page control itself, or to nothing when it cannot take it,
            // and this happens before the old sheet is hidden.
            Form->SetActiveControl(CanFocus() ? this : nullptr);
        }
        Old->SetVisible(false);
        Old->DoHide();
    }
    if (Page) {
        Page->DoShow();
    }
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
    if (Page && Page->PageControl() != this) {
        throw EInvalidOperation(u"Tab sheet '" + Page->Name() + u"' is not a page of '" + Name() + u"'");
    }
    // A sheet with a hidden tab is ignored without an error, which keeps the active page's tab
    // visible.
    if (Page && !Page->TabVisible()) {
        return;
    }
    ShowPage(Page);
}

int TPageControl::ActivePageIndex() const {
    return FActivePage ? FActivePage->PageIndex() : -1;
}

// An index out of range means no active page, where MovePage throws for one.
void TPageControl::SetActivePageIndex(int Value) {
    if (Value < 0 || Value >= PageCount()) {
        SetActivePage(nullptr);
        return;
    }
    SetActivePage(FPages[Value]);
}

// Walks round the list from CurPage and tests CurPage last, so it can return CurPage itself when
// that is the only match. Callers must allow for this.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const {
    const int Count = PageCount();
    if (Count == 0) {
        return nullptr;
    }
    int Start = CurPage ? CurPage->PageIndex() : -1;
    if (Start < 0 || Start >= Count) {
        // Without a current page the start is chosen so that the first step lands on the first
        // page going forward and on the last going back.
        Start = GoForward ? Count - 1 : 0;
    }
    int I = Start;
    do {
        // Adding Count before the remainder keeps a backward step from going negative: with 3
        // pages, from 0 it gives (0 + 3 - 1) % 3 = 2.
        I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
        if (!CheckTabVisible || FPages[I]->TabVisible()) {
            return FPages[I];
        }
    } while (I != Start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    TTabSheet* Page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
    if (Page && Page != FActivePage) {
        ChangeActivePage(Page);
    }
}

bool TPageControl::CanChange() {
    // Without a handler the change is allowed.
    bool Allow = true;
    if (OnChanging) {
        OnChanging(this, Allow);
    }
    return Allow;
}

void TPageControl::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

// OnChanging runs while the old page is still active, OnChange after the switch. Choosing the page
// that is already active asks nobody and returns false.
bool TPageControl::ChangeActivePage(TTabSheet* Page) {
    if (Page == FActivePage || !CanChange()) {
        return false;
    }
    ShowPage(Page);
    Change();
    return true;
}

void TPageControl::SetImages(TImageList* Value) {
    if (Value == FImages) {
        return;
    }
    // The control is registered with the image list it uses, so that Notification can clear
    // FImages when the list is freed. The old list is told to forget the control before the new
    // one is taken.
    if (FImages) {
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (FImages) {
        FImages->FreeNotification(this);
    }
    Invalidate();
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
    }
}

// The height comes from a fixed sample, not from the captions, so all tabs are equally high. With
// text 13 high and images 16 high it is max(13 + 6, 16 + 4) = 20.
int TPageControl::TabHeight() const {
    int H = Canvas()->TextHeight(u"Wg") + TabPadding;
    if (FImages) {
        H = std::max(H, FImages->Height() + 4);
    }
    return H;
}

// Gives the tab's place before the active tab's growth. The row starts at SelectedGrow, so a grown
// first tab reaches the client edge exactly. Captions 30 and 40 wide without images give tabs from
// 2 to 44 and from 44 to 96. An index out of range gives an empty rectangle.
TRect TPageControl::TabRect(int Index) const {
    const std::vector<TTabSheet*> Tabs = VisibleTabs();
    if (Index < 0 || Index >= static_cast<int>(Tabs.size())) {
        return Rect(0, 0, 0, 0);
    }
    const int H = TabHeight();
    int X = SelectedGrow;
    for (int I = 0; I <= Index; ++I) {
        // The width is that of the caption without its hotkey mark, plus the padding on both
        // sides.
        int W = Canvas()->TextWidth(StripHotkey(Tabs[I]->Caption())) + 2 * TabPadding;
        if (FImages && Tabs[I]->ImageIndex() >= 0) {
            W += FImages->Width() + 3;
        }
        if (I == Index) {
            return Rect(X, SelectedGrow, X + W, SelectedGrow + H);
        }
        X += W;
    }
    return Rect(0, 0, 0, 0);
}

int TPageControl::IndexOfTabAt(int X, int Y) const {
    const int Count = static_cast<int>(VisibleTabs().size());
    for (int I = 0; I < Count; ++I) {
        TRect R = TabRect(I);
        // The active tab is tested at the grown size Paint gives it, so its projecting edges can
        // be clicked too.
        if (VisibleTabs()[I] == FActivePage) {
            InflateRect(R, SelectedGrow, 0);
            R.Top -= SelectedGrow;
        }
        if (R.Contains({X, Y})) {
            return I;
        }
    }
    return -1;
}

// Room for the tab row is kept only when there are pages. For a client area of 289 by 193 and a
// tab height of 19, the sheets get left 4, top 25, right 285, bottom 189.
TRect TPageControl::DisplayRect() const {
    TRect R = ClientRect();
    R.Top += PageCount() > 0 ? TabHeight() + SelectedGrow : 0;
    InflateRect(R, -SheetMargin, -SheetMargin);
    return R;
}

void TPageControl::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    Rect = DisplayRect();
}

void TPageControl::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    // The tab height follows the font, so the sheets' rectangle moves with it and they must be
    // aligned again.
    Realign();
}

// R is the final rectangle, already grown for the active tab.
void TPageControl::PaintTab(TTabSheet* Page, const TRect& R, bool Active) {
    HDC DC = Canvas()->Handle();
    TCustomStyleServices* Styles = StyleServices();
    const TThemedElementDetails Details =
        Styles->GetElementDetails(Active ? ttTabItemSelected : (Enabled() ? ttTabItemNormal : ttTabItemDisabled));
    Styles->DrawElement(DC, Details, R);
    TRect Content = R;
    // The active tab grows on both sides; its caption stays where it was, centred in the tab.
    Content.Left += TabPadding + (Active ? SelectedGrow : 0);
    if (FImages && Page->ImageIndex() >= 0) {
        FImages->Draw(Canvas(), Content.Left, (R.Top + R.Bottom - FImages->Height()) / 2, Page->ImageIndex(),
                      Enabled());
        // The gap of 3 matches the one TabRect adds to the width.
        Content.Left += FImages->Width() + 3;
    }
    Styles->DrawText(DC, Details, Page->Caption(), Content, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (Active && Focused()) {
        // Around the caption, a pixel clear of its letters, as the classic tab shows its focus.
        const String Shown = StripHotkey(Page->Caption());
        const int Height = Canvas()->TextHeight(Shown);
        const int Top = (Content.Top + Content.Bottom - Height) / 2;
        Canvas()->DrawFocusRect(
            Rect(Content.Left - 2, Top - 1, Content.Left + Canvas()->TextWidth(Shown) + 2, Top + Height + 1));
    }
}

void TPageControl::Paint() {
    TCanvas* C = Canvas();
    // The font is set first because TabHeight, TabRect and PaintTab measure with the canvas's
    // font.
    C->SetFont(Font());
    HDC DC = C->Handle();
    const TRect Client = ClientRect();
    FillRect(DC, Client, Parent() ? Parent()->Color() : clBtnFace);
    TRect Pane = Client;
    Pane.Top += PageCount() > 0 ? TabHeight() + SelectedGrow : 0;
    TCustomStyleServices* Styles = StyleServices();
    Styles->DrawElement(DC, Styles->GetElementDetails(ttPane), Pane);
    const std::vector<TTabSheet*> Tabs = VisibleTabs();
    TRect ActiveRect;
    for (int I = 0; I < static_cast<int>(Tabs.size()); ++I) {
        TRect R = TabRect(I);
        if (Tabs[I] == FActivePage) {
            ActiveRect = R;
            continue;
        }
        PaintTab(Tabs[I], R, false);
    }
    if (FActivePage && FActivePage->TabVisible()) {
        // The active tab is drawn last, larger, and open toward its page.
        InflateRect(ActiveRect, SelectedGrow, 0);
        ActiveRect.Top -= SelectedGrow;
        // One pixel more at the bottom covers the pane's top edge, which starts where the ordinary
        // tabs end.
        ActiveRect.Bottom += 1;
        PaintTab(FActivePage, ActiveRect, true);
    }
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    const int Index = IndexOfTabAt(X, Y);
    if (Index < 0) {
        return;
    }
    if (CanFocus() && !Focused()) {
        SetFocus();
    }
    // Goes the user's way, so OnChanging may refuse; the control then keeps the focus it has just
    // taken.
    ChangeActivePage(VisibleTabs()[Index]);
}

void TPageControl::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_RIGHT || Key == VK_LEFT) {
        SelectNextPage(Key == VK_RIGHT);
        // The arrow counts as used even when there was no other page or the change was refused.
        Key = 0;
    }
}

void TPageControl::CMDialogKey(TMessage& Message) {
    // A negative GetKeyState means the key is down.
    const bool CtrlTab = Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0;
    if (CtrlTab && Showing() && Enabled()) {
        TCustomForm* Form = GetParentForm(this);
        // Only the page control that holds the focus (or the form's only one) answers.
        if (Form &&
            (Form->ActiveControl() == this || ContainsControl(Form->ActiveControl()) || !Form->ActiveControl())) {
            // Without Shift the move is forward. The result 1 reports the key as handled, whether
            // or not the page changed.
            SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::CMDialogKey(Message);
}

} // namespace kx
