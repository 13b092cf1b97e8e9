// ButtonGroup.cpp: the button group and its items.
#include "platform/ui/ButtonGroup.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {

// --- TGrpButtonItem ---

const TClassRef& TGrpButtonItem::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGrpButtonItem>(u"TGrpButtonItem", &TCollectionItem::StaticClass());
    return Ref;
}

void TGrpButtonItem::SetCaption(const String& Value) {
    if (Value == FCaption) {
        return;
    }
    FCaption = Value;
    Changed(false);
}

void TGrpButtonItem::SetImageIndex(int Value) {
    if (Value == FImageIndex) {
        return;
    }
    FImageIndex = Value;
    Changed(false);
}

TButtonGroup* TGrpButtonItem::ButtonGroup() const {
    return Collection() ? dynamic_cast<TButtonGroup*>(Collection()->Owner()) : nullptr;
}

void TGrpButtonItem::Assign(const TPersistent* Source) {
    const auto* Item = dynamic_cast<const TGrpButtonItem*>(Source);
    if (!Item) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Writes the fields directly, not through the setters, so the copy ends in a single Changed
    // instead of one per property. A source of another class goes to the base.
    FCaption = Item->FCaption;
    FImageIndex = Item->FImageIndex;
    FHint = Item->FHint;
    OnClick = Item->OnClick;
    Changed(false);
}

// --- TGrpButtonItems ---

const TClassRef& TGrpButtonItems::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGrpButtonItems>(u"TGrpButtonItems", &TOwnedCollection::StaticClass());
    return Ref;
}

void TGrpButtonItems::Update(TCollectionItem* Item) {
    auto* Group = dynamic_cast<TButtonGroup*>(Owner());
    if (!Group) {
        return;
    }
    // Deleting items may leave ItemIndex past the end: with ItemIndex 4 and 3 items left it
    // becomes 2, and with none left -1. The hot index is dropped as well, since it may now mean
    // another button; the next mouse move finds it again.
    if (Group->FItemIndex >= Count()) {
        Group->FItemIndex = Count() - 1;
    }
    Group->FHotIndex = -1;
    Group->Invalidate();
}

// --- TButtonGroup ---

const TClassRef& TButtonGroup::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TButtonGroup>(u"TButtonGroup", &TCustomControl::StaticClass());
    return Ref;
}

TButtonGroup::TButtonGroup() = default;
TButtonGroup::~TButtonGroup() = default;

void TButtonGroup::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    // csOpaque fits because Paint fills the entire client rectangle; csCaptureMouse brings the
    // release to MouseUp even when it happens outside the group.
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    FItems.reset(New<TGrpButtonItems>(this, TGrpButtonItem::StaticClass()));
    SetBounds(0, 0, 100, 100);
    SetColor(clBtnFace);
    SetTabStop(true);
}

void TButtonGroup::Destroy() {
    // The collection goes before the base is torn down: its Update reaches back into the group
    // through Owner() and invalidates it, so the group must still be whole.
    FItems.reset();
    TCustomControl::Destroy();
}

void TButtonGroup::SetImages(TImageList* Value) {
    if (Value == FImages) {
        return;
    }
    if (FImages) {
        // The group does not own the list. The free notification lets Notification clear FImages
        // when the list is freed, so it has to move from the old list to the new one.
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (FImages) {
        FImages->FreeNotification(this);
    }
    Invalidate();
}

void TButtonGroup::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
    }
}

void TButtonGroup::SetButtonWidth(int Value) {
    // Widths below 1 are ignored without an error; ColumnCount divides by this value.
    if (Value == FButtonWidth || Value < 1) {
        return;
    }
    FButtonWidth = Value;
    Invalidate();
}

void TButtonGroup::SetButtonHeight(int Value) {
    if (Value == FButtonHeight || Value < 1) {
        return;
    }
    FButtonHeight = Value;
    Invalidate();
}

void TButtonGroup::SetButtonOptions(TGrpButtonOptions Value) {
    if (Value == FButtonOptions) {
        return;
    }
    FButtonOptions = Value;
    Invalidate();
}

void TButtonGroup::SetBevelKind(TBevelKind Value) {
    if (Value == FBevelKind) {
        return;
    }
    FBevelKind = Value;
    // The bevel changes what AdjustClientRect leaves for child controls, so they need a new layout
    // as well as a repaint.
    Realign();
    Invalidate();
}

void TButtonGroup::SetItemIndex(int Value) {
    if (Value < -1 || Value >= FItems->Count()) {
        throw EListError(u"List index out of bounds (" + IntToStr(Value) + u")");
    }
    if (Value == FItemIndex) {
        return;
    }
    FItemIndex = Value;
    Invalidate();
}

TRect TButtonGroup::InnerRect() const {
    TRect R = ClientRect();
    if (FBevelKind != bkNone) {
        // One pixel for the edge that Paint draws. AdjustClientRect takes off the same amount, and
        // the two must stay in step.
        InflateRect(R, -1, -1);
    }
    return R;
}

void TButtonGroup::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    if (FBevelKind != bkNone) {
        InflateRect(Rect, -1, -1);
    }
}

int TButtonGroup::ColumnCount() const {
    if (FButtonOptions.Contains(gboFullSize)) {
        return 1;
    }
    // At least one column, even when the group is narrower than a button. With an inner width of
    // 100 and buttons of 24, 100 / 24 gives 4 columns.
    return std::max(1, InnerRect().Width() / FButtonWidth);
}

TRect TButtonGroup::ButtonRect(int Index) const {
    if (Index < 0 || Index >= FItems->Count()) {
        return Rect(0, 0, 0, 0);
    }
    const TRect Inner = InnerRect();
    const int Columns = ColumnCount();
    const int W = FButtonOptions.Contains(gboFullSize) ? Inner.Width() : FButtonWidth;
    // With 4 columns and buttons of 24 by 24, item 5 falls in column 5 % 4 = 1 and row 5 / 4 = 1,
    // so it starts 24 right of and 24 below the inner corner. Rows below the client area still get
    // coordinates, which Paint uses to stop.
    return Bounds(Inner.Left + (Index % Columns) * W, Inner.Top + (Index / Columns) * FButtonHeight, W, FButtonHeight);
}

int TButtonGroup::IndexOfButtonAt(int X, int Y) const {
    for (int I = 0; I < FItems->Count(); ++I) {
        if (ButtonRect(I).Contains({X, Y})) {
            return I;
        }
    }
    return -1;
}

void TButtonGroup::ClickButton(int Index) {
    if (Index < 0 || Index >= FItems->Count()) {
        return;
    }
    // Selecting first lets the handlers read the new ItemIndex.
    SetItemIndex(Index);
    TGrpButtonItem* Item = FItems->Items(Index);
    if (Item->OnClick) {
        Item->OnClick(Item);
    }
    if (OnButtonClicked) {
        OnButtonClicked(this, Index);
    }
    if (OnItemClick) {
        OnItemClick(this, Index);
    }
    // Click is the fallback for when no handler at all is set, the item's own included.
    if (!Item->OnClick && !OnButtonClicked && !OnItemClick) {
        Click();
    }
}

void TButtonGroup::DrawButton(int Index, const TRect& R) {
    TCanvas* C = Canvas();
    HDC DC = C->Handle();
    TCustomStyleServices* Styles = StyleServices();
    // The button looks pressed only while the mouse is over it: dragging off raises it and
    // dragging back presses it again, as MouseMove keeps FHotIndex up to date.
    const bool Down = Index == FDownIndex && Index == FHotIndex;
    TThemedToolBar State = ttbButtonNormal;
    if (!Enabled()) {
        State = ttbButtonDisabled;
    } else if (Down) {
        State = ttbButtonPressed;
    } else if (Index == FItemIndex) {
        State = Index == FHotIndex ? ttbButtonCheckedHot : ttbButtonChecked;
    } else if (Index == FHotIndex) {
        State = ttbButtonHot;
    }
    const TThemedElementDetails Details = Styles->GetElementDetails(State);
    if (Styles->Enabled()) {
        Styles->DrawElement(DC, Details, R);
    } else {
        // Classic: every button shows its raised face; the selected one is sunken.
        TRect Face = R;
        const bool Sunken = Down || Index == FItemIndex;
        DrawEdge(DC, Face, Sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
    }
    TRect Content = R;
    InflateRect(Content, -4, 0);
    const TGrpButtonItem* Item = FItems->Items(Index);
    const int Shift = Down && !Styles->Enabled() ? 1 : 0;
    if (FImages && Item->ImageIndex() >= 0) {
        // In a button from 0 to 24 an image 16 high starts at 4. If it is also 16 wide, the
        // caption area begins 4 + 16 + 4 = 24 from the button's left edge.
        const int Y = (R.Top + R.Bottom - FImages->Height()) / 2 + Shift;
        FImages->Draw(C, Content.Left + Shift, Y, Item->ImageIndex(), Enabled());
        Content.Left += FImages->Width() + 4;
    }
    if (!FButtonOptions.Contains(gboShowCaptions) || Item->Caption().empty()) {
        return;
    }
    OffsetRect(Content, Shift, Shift);
    // Depends on the group's list, not on the item's image: once a list is set, captions are
    // left-aligned even on items without an image.
    const bool Centred = !FImages;
    Styles->DrawText(DC, Details, Item->Caption(), Content,
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (Centred ? DT_CENTER : DT_LEFT));
}

void TButtonGroup::Paint() {
    TCanvas* C = Canvas();
    C->SetFont(Font());
    HDC DC = C->Handle();
    TRect R = ClientRect();
    FillRect(DC, R, Color());
    if (FBevelKind == bkFlat) {
        FrameRect(DC, R, clBtnShadow);
    } else if (FBevelKind != bkNone) {
        DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT);
    }
    const TRect Inner = InnerRect();
    // Keeps a button that is cut off at the right or bottom from painting over the bevel.
    TClipGuard Clip(*C, Inner);
    for (int I = 0; I < FItems->Count(); ++I) {
        const TRect B = ButtonRect(I);
        // Tops never decrease with the index, so the first button below the area ends the loop.
        if (B.Top >= Inner.Bottom) {
            break;
        }
        DrawButton(I, B);
    }
    if (Focused() && FItemIndex >= 0) {
        TRect Focus = ButtonRect(FItemIndex);
        InflateRect(Focus, -2, -2);
        C->DrawFocusRect(Focus);
    }
}

void TButtonGroup::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    if (CanFocus() && !Focused()) {
        SetFocus();
    }
    FDownIndex = IndexOfButtonAt(X, Y);
    // A press need not follow a mouse move, and DrawButton shows the pressed state only when both
    // indices agree.
    FHotIndex = FDownIndex;
    Invalidate();
}

void TButtonGroup::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    const int Hot = IndexOfButtonAt(X, Y);
    if (Hot == FHotIndex) {
        return;
    }
    FHotIndex = Hot;
    Invalidate();
}

void TButtonGroup::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    const int Index = FDownIndex;
    // Cleared before ClickButton, so a repaint from a handler finds no button pressed. A release
    // over another button, or over none, clicks nothing.
    FDownIndex = -1;
    Invalidate();
    if (Index >= 0 && Index == IndexOfButtonAt(X, Y)) {
        ClickButton(Index);
    }
}

void TButtonGroup::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    const int Count = FItems->Count();
    if (Count == 0) {
        return;
    }
    int Index = FItemIndex;
    switch (Key) {
    case VK_LEFT:
        Index = std::max(0, Index - 1);
        break;
    case VK_RIGHT:
        Index = std::min(Count - 1, Index + 1);
        break;
    case VK_UP:
        // Moves by a row or stays put: with 4 columns, up from 5 gives 1, while up from 2 stays at
        // 2. Down from 5 with 8 items would give 9 and stays at 5.
        Index = Index - ColumnCount() >= 0 ? Index - ColumnCount() : Index;
        break;
    case VK_DOWN:
        Index = Index + ColumnCount() < Count ? Index + ColumnCount() : Index;
        break;
    case VK_SPACE:
    case VK_RETURN:
        // With nothing selected, ClickButton gets -1 and returns at once.
        ClickButton(FItemIndex);
        return;
    default:
        return;
    }
    // Up with nothing selected leaves Index at -1, which becomes 0 and selects the first button.
    // Arrow keys move the selection without running the click events.
    SetItemIndex(std::max(Index, 0));
}

void TButtonGroup::CMMouseLeave(TMessage& Message) {
    TCustomControl::CMMouseLeave(Message);
    if (FHotIndex >= 0) {
        FHotIndex = -1;
        Invalidate();
    }
}

void TButtonGroup::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    // Paint draws the focus rectangle only while the group is focused, so gaining and losing the
    // focus both need a repaint.
    Invalidate();
}

void TButtonGroup::WMKillFocus(TMessage& Message) {
    TCustomControl::WMKillFocus(Message);
    Invalidate();
}

} // namespace kx
