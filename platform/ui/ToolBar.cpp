// ToolBar.cpp: the tool bar, its buttons and the status bar.
#include "platform/ui/ToolBar.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {

// --- TToolButton ---

const TClassRef& TToolButton::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TToolButton>(u"TToolButton", &TGraphicControl::StaticClass());
    return Ref;
}

void TToolButton::Create(TComponent* AOwner) {
    TGraphicControl::Create(AOwner);
    SetBounds(Left(), Top(), 23, 22);
}

void TToolButton::Destroy() {
    // Leaving the bar takes this button out of FButtons, which holds plain pointers and would
    // otherwise keep one to a destroyed button.
    SetToolBar(nullptr);
    TGraphicControl::Destroy();
}

// Moves the button between bars and keeps three things in step: the old bar's list, the new bar's
// list and the parent. The parent is set through the base class, since this class's own SetParent
// would call back here.
void TToolButton::SetToolBar(TToolBar* Value) {
    if (Value == FToolBar) {
        return;
    }
    if (FToolBar) {
        FToolBar->RemoveButton(this);
    }
    FToolBar = Value;
    if (FToolBar) {
        FToolBar->InsertButton(this);
    }
    if (Parent() != FToolBar) {
        TGraphicControl::SetParent(FToolBar);
    }
}

void TToolButton::SetParent(TWinControl* AParent) {
    TGraphicControl::SetParent(AParent);
    SetToolBar(dynamic_cast<TToolBar*>(AParent));
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    if (Value == FStyle) {
        return;
    }
    FStyle = Value;
    if (FToolBar) {
        FToolBar->ArrangeButtons();
    }
    Invalidate();
}

void TToolButton::SetImageIndex(int Value) {
    if (Value == FImageIndex) {
        return;
    }
    FImageIndex = Value;
    Invalidate();
}

// Walks left from this button to the start of its run of grouped check buttons, then right,
// collecting until the run breaks. With grouped checks A, B, C, a separator and a grouped check D,
// B yields A, B and C, while D yields only D. The result is empty for a button that has no bar, is
// not grouped or is not a check button.
std::vector<TToolButton*> TToolButton::Group() const {
    std::vector<TToolButton*> Result;
    if (!FToolBar || !FGrouped || FStyle != tbsCheck) {
        return Result;
    }
    const auto& All = FToolBar->FButtons;
    const auto Me = std::find(All.begin(), All.end(), this) - All.begin();
    auto InGroup = [](const TToolButton* B) { return B->FGrouped && B->FStyle == tbsCheck; };
    auto First = Me;
    while (First > 0 && InGroup(All[First - 1])) {
        --First;
    }
    for (auto I = First; I < static_cast<std::ptrdiff_t>(All.size()) && InGroup(All[I]); ++I) {
        Result.push_back(All[I]);
    }
    return Result;
}

void TToolButton::SetDown(bool Value) {
    if (Value == FDown) {
        return;
    }
    FDown = Value;
    if (FDown) {
        for (TToolButton* Other : Group()) {
            if (Other != this && Other->FDown) {
                Other->FDown = false;
                Other->Invalidate();
            }
        }
    }
    Invalidate();
}

void TToolButton::Click() {
    if (FStyle == tbsCheck) {
        // A down button in a group without AllowAllUp skips the toggle, so a click cannot leave
        // the group with none down. The state changes before the base Click, which therefore runs
        // with the new Down.
        const bool StaysDown = FDown && FGrouped && !FAllowAllUp;
        if (!StaysDown) {
            SetDown(!FDown);
        }
    }
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && FStyle != tbsSeparator && Enabled()) {
        FPressed = true;
        Invalidate();
    }
}

void TToolButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FPressed) {
        return;
    }
    // Dragging off a held button clears FHot, so Paint stops showing it pressed; dragging back
    // restores it. PtInRect counts the left and top edges as inside, but not the right and bottom
    // ones.
    const bool Inside = PtInRect(ClientRect(), {X, Y});
    if (Inside != FHot) {
        FHot = Inside;
        Invalidate();
    }
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const bool WasPressed = FPressed;
    FPressed = false;
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (WasPressed) {
        Invalidate();
    }
}

void TToolButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        FHot = Message.Msg == CM_MOUSEENTER;
        Invalidate();
        TGraphicControl::Dispatch(Message);
        break;
    default:
        TGraphicControl::Dispatch(Message);
        break;
    }
}

void TToolButton::Paint() {
    TCanvas* C = Canvas();
    HDC DC = C->Handle();
    TRect R = ClientRect();
    if (FStyle == tbsSeparator) {
        TRect Line{R.Width() / 2 - 1, R.Top + 2, R.Width() / 2 + 1, R.Bottom - 2};
        DrawEdge(DC, Line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    TCustomStyleServices* Styles = StyleServices();
    const bool Flat = !FToolBar || FToolBar->Flat();
    const bool Pushed = FPressed && FHot;
    TThemedToolBar State = ttbButtonNormal;
    if (!Enabled()) {
        State = ttbButtonDisabled;
    } else if (Pushed) {
        State = ttbButtonPressed;
    } else if (FDown) {
        State = FHot ? ttbButtonCheckedHot : ttbButtonChecked;
    } else if (FHot) {
        State = ttbButtonHot;
    }
    // A flat bar's button at rest gets no frame. On a bar that is not flat, with themes off, the
    // resting frame is a plain raised edge; the other states go to the style services.
    if (State != ttbButtonNormal || !Flat) {
        if (!Flat && !Styles->Enabled() && State == ttbButtonNormal) {
            DrawEdge(DC, R, EDGE_RAISED, BF_RECT);
        } else {
            Styles->DrawElement(DC, Styles->GetElementDetails(State), R);
        }
    }
    TImageList* Images = FToolBar ? FToolBar->Images() : nullptr;
    if (Images && FImageIndex >= 0 && FImageIndex < Images->Count()) {
        // Without themes the image moves one pixel right and down while the button is pushed or
        // down, so it looks sunk: a 16-pixel image in a 23-pixel button starts at 3, then at 4.
        const int Shift = (Pushed || FDown) && !Styles->Enabled() ? 1 : 0;
        Images->Draw(C, (R.Width() - Images->Width()) / 2 + Shift, (R.Height() - Images->Height()) / 2 + Shift,
                     FImageIndex, Enabled());
        // An image replaces the caption; the text below is drawn only when there is no image to
        // show.
        return;
    }
    if (!Caption().empty()) {
        C->SetFont(Font());
        C->Brush()->SetStyle(bsClear);
        DrawText(DC, Caption(), -1, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        C->Brush()->SetStyle(bsSolid);
    }
}

// --- TToolBar ---

const TClassRef& TToolBar::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TToolBar>(u"TToolBar", &TCustomControl::StaticClass());
    return Ref;
}

void TToolBar::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 150, 29);
    SetAlign(alTop);
}

void TToolBar::Destroy() {
    // SetToolBar(nullptr) takes the button out of FButtons through RemoveButton, which is what
    // ends the loop. The buttons lose their bar and parent but are not destroyed here.
    while (!FButtons.empty()) {
        FButtons.back()->SetToolBar(nullptr);
    }
    TCustomControl::Destroy();
}

void TToolBar::SetImages(TImageList* Value) {
    if (Value == FImages) {
        return;
    }
    if (FImages) {
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (FImages) {
        FImages->FreeNotification(this);
    }
    Invalidate();
}

void TToolBar::SetFlat(bool Value) {
    if (Value == FFlat) {
        return;
    }
    FFlat = Value;
    Invalidate();
}

void TToolBar::SetButtonWidth(int Value) {
    FButtonWidth = Value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int Value) {
    FButtonHeight = Value;
    ArrangeButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
    }
}

void TToolBar::InsertButton(TToolButton* Button) {
    FButtons.push_back(Button);
    ArrangeButtons();
}

void TToolBar::RemoveButton(TToolButton* Button) {
    std::erase(FButtons, Button);
    ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
    // Widths add up from a margin of 2: a button, a separator and a button, with ButtonWidth 23,
    // start at 2, 25 and 33. The row does not wrap at the bar's right edge.
    int X = 2;
    for (TToolButton* B : FButtons) {
        const int W = B->Style() == tbsSeparator ? 8 : FButtonWidth;
        B->SetBounds(X, 2, W, FButtonHeight);
        X += W;
    }
}

void TToolBar::Paint() {
    TRect R = ClientRect();
    FillRect(Canvas()->Handle(), R, clBtnFace);
    if (!StyleServices()->Enabled()) {
        DrawEdge(Canvas()->Handle(), R, EDGE_ETCHED, BF_TOP);
    }
}

// --- TStatusBar ---

void TStatusPanel::SetText(const String& Value) {
    if (Value == FText) {
        return;
    }
    FText = Value;
    if (FBar) {
        FBar->Invalidate();
    }
}

void TStatusPanel::SetWidth(int Value) {
    if (Value == FWidth) {
        return;
    }
    FWidth = Value;
    if (FBar) {
        FBar->Invalidate();
    }
}

const TClassRef& TStatusBar::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TStatusBar>(u"TStatusBar", &TCustomControl::StaticClass());
    return Ref;
}

void TStatusBar::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 150, 19);
    SetAlign(alBottom);
}

TStatusPanel* TStatusBar::AddPanel() {
    // Each panel is a separate allocation owned by the bar, so the returned pointer stays valid as
    // the vector grows, until ClearPanels or the end of the bar.
    FPanels.push_back(std::make_unique<TStatusPanel>());
    FPanels.back()->FBar = this;
    Invalidate();
    return FPanels.back().get();
}

void TStatusBar::ClearPanels() {
    FPanels.clear();
    Invalidate();
}

// Index must name an existing panel. A panel starts at the sum of the widths before it and stops 2
// pixels short of the next; the last runs to the bar's right edge, or is empty if the others
// already reach past it. Three panels of 50 in a bar 200 wide span 0 to 48, 50 to 98 and 100 to
// 200.
TRect TStatusBar::PanelRect(int Index) const {
    int X = 0;
    for (int I = 0; I < Index; ++I) {
        X += FPanels[I]->Width();
    }
    const bool Last = Index == PanelCount() - 1;
    return TRect{X, 2, Last ? std::max(X, Width()) : X + FPanels[Index]->Width() - 2, Height()};
}

void TStatusBar::Paint() {
    TCanvas* C = Canvas();
    HDC DC = C->Handle();
    FillRect(DC, ClientRect(), clBtnFace);
    C->SetFont(Font());
    const bool Themed = StyleServices()->Enabled();
    for (int I = 0; I < PanelCount(); ++I) {
        TRect R = PanelRect(I);
        if (Themed) {
            // The divider sits in the 2-pixel gap PanelRect leaves, so the last panel, which has
            // no gap, gets none.
            if (I < PanelCount() - 1) {
                TRect Line{R.Right, R.Top + 2, R.Right + 2, R.Bottom - 2};
                DrawEdge(DC, Line, BDR_SUNKENOUTER, BF_LEFT);
            }
        } else {
            // BF_ADJUST shrinks R to the inside of the edge, so the text drawn below stays clear
            // of it.
            DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        }
        R.Left += 3;
        C->Brush()->SetStyle(bsClear);
        DrawText(DC, FPanels[I]->Text(), -1, R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        C->Brush()->SetStyle(bsSolid);
    }
}

} // namespace kx
