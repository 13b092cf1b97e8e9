// EditButtonsBoxKx.cpp: see the header.
#include "editors/EditButtonsBoxKx.h"

#include "editors/DBCtrlsKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kx {

// Keeps a row of button controls, each paired with a thin line, and works out the width and height
// the row takes. SetButtonsCount makes or frees the pairs but does not set a record's EditButton,
// which UpdateEditButtonControlList reads to fill, size and place the controls. That method ends
// its layout through UpdateEditButtonControlsState, which applies enabled state and colours.
const TClassRef& TEditButtonsBoxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditButtonsBoxKx>(u"TEditButtonsBoxKx", &TWinControl::StaticClass());
    return Ref;
}

void TEditButtonsBoxKx::Create(TComponent* AOwner) {
    TWinControl::Create(AOwner);
    FControlStyle.Include(csReplicatable);
    FControlStyle.Include(csParentBackground);
    SetCursor(crArrow);
}

// Layout calls nest: only the one that brings the count back to 0 triggers LayoutChanged, and a
// surplus call at 0 does nothing.
void TEditButtonsBoxKx::EndLayout() {
    if (FLayoutCount > 0 && --FLayoutCount == 0) {
        LayoutChanged();
    }
}

void TEditButtonsBoxKx::SetBorderActive(bool Value) {
    if (Value == FBorderActive) {
        return;
    }
    FBorderActive = Value;
    Invalidate();
}

// Pairs are removed from the end, so the remaining ones keep their index; a negative count acts as
// 0.
void TEditButtonsBoxKx::SetButtonsCount(int Value) {
    Value = std::max(Value, 0);
    while (ButtonsCount() > Value) {
        TEditButtonControlLineRec& Rec = FBtnCtlList.back();
        FreeAndNil(Rec.EditButtonControl);
        FreeAndNil(Rec.ButtonLine);
        FBtnCtlList.pop_back();
    }
    while (ButtonsCount() < Value) {
        // Checked inside the loop, so shrinking works without a handler. The handler must supply a
        // control, as it is used straight away.
        if (!OnCreateEditButtonControl) {
            throw EInvalidOperation(u"TEditButtonsBoxKx: OnCreateEditButtonControl is not assigned");
        }
        TEditButtonControlLineRec Rec;
        OnCreateEditButtonControl(Rec.EditButtonControl);
        Rec.EditButtonControl->SetParent(this);
        Rec.ButtonLine = New<TShape>(this);
        Rec.ButtonLine->SetParent(this);
        FBtnCtlList.push_back(Rec);
    }
}

void TEditButtonsBoxKx::UpdateEditButtonControlList() {
    // INT_MAX means that no visible button has been met yet.
    int MinHeight = INT_MAX;
    const bool Styled = IsStyleServicesEnabled();
    for (int I = 0; I < ButtonsCount(); ++I) {
        TEditButtonControlLineRec& Rec = FBtnCtlList[I];
        TEditButtonControlKx* Control = Rec.EditButtonControl;
        TEditButtonKx* Button = Rec.EditButton;
        const bool Visible = Button && Button->Visible();
        if (Button) {
            Control->SetEnabled(Button->Enabled());
            Control->SetStyle(Button->Style());
            Control->SetGlyph(Button->Glyph());
            Control->SetNumGlyphs(Button->NumGlyphs());
            Control->SetHint(Button->Hint());
            Control->SetDrawBackTime(Button->DrawBackTime());
            Control->SetExternalEditButtonImages(Button->Images());
        }
        Control->SetVisible(Visible);
        Control->SetFlat(FFlat);
        int Width = 0;
        if (Visible) {
            Width = Button->Width() >= 1 ? Button->Width()
                    : FFlat              ? DefaultEditButtonWidth()
                                         : GetSystemMetrics(SM_CXVSCROLL);
            // A button may be at most about 1.5 times as high as wide: at width 17 the limit is
            // 26, so a maximum height of 30 goes to FlatButtonExtent instead. The smallest result
            // becomes the height of the whole row.
            int Candidate = FMaxButtonHeight;
            if (Candidate > static_cast<int>(std::lround(Width * 1.5))) {
                Candidate = FlatButtonExtent(Width, FFlat);
            }
            MinHeight = std::min(MinHeight, Candidate);
        }
        // Hidden buttons get width 0 and so add nothing to the sum below.
        Control->SetWidth(Width);
        const bool LineShown = FFlat && Visible && !Styled;
        Rec.ButtonLine->SetVisible(LineShown);
        Rec.ButtonLine->SetWidth(LineShown ? 1 : 0);
        Control->OnDown = OnDown;
        Control->OnClick = OnClick;
        Control->OnMouseMove = OnMouseMove;
        Control->OnMouseUp = OnMouseUp;
        Control->SetTag(I);
    }
    // The total must be known before placing, because right-to-left layout starts from it.
    FButtonsWidth = 0;
    for (const TEditButtonControlLineRec& Rec : FBtnCtlList) {
        FButtonsWidth += Rec.EditButtonControl->Width() + Rec.ButtonLine->Width();
    }
    if (MinHeight != INT_MAX) {
        const bool RightToLeft = UseRightToLeftAlignment();
        // With two 17-pixel buttons and 1-pixel lines the total is 36; right to left, the buttons
        // start at 19 and 1, their lines at 18 and 0.
        int X = RightToLeft ? FButtonsWidth : 0;
        for (const TEditButtonControlLineRec& Rec : FBtnCtlList) {
            for (TControl* Element :
                 {static_cast<TControl*>(Rec.EditButtonControl), static_cast<TControl*>(Rec.ButtonLine)}) {
                const int W = Element->Width();
                if (RightToLeft) {
                    Element->SetBounds(X - W, 0, W, MinHeight);
                    X -= W;
                } else {
                    Element->SetBounds(X, 0, W, MinHeight);
                    X += W;
                }
            }
        }
        // Runs after the loop above because it also takes the box's own Enabled into account.
        UpdateEditButtonControlsState();
    }
    // The last line falls under the edit box's border.
    if (FFlat && FButtonsWidth > 0 && !Styled) {
        // Only the reported width shrinks, from 36 to 35 say; the children keep their bounds.
        --FButtonsWidth;
    }
    FButtonHeight = MinHeight == INT_MAX ? 0 : MinHeight;
}

void TEditButtonsBoxKx::UpdateEditButtonControlsState() {
    for (TEditButtonControlLineRec& Rec : FBtnCtlList) {
        // A record without an EditButton is disabled.
        Rec.EditButtonControl->SetEnabled(Enabled() && Rec.EditButton && Rec.EditButton->Enabled());
        Rec.EditButtonControl->SetActive(FBorderActive);
        Rec.ButtonLine->Pen()->SetColor(FBorderActive ? clBtnFace : Color());
    }
}

TEditButtonControlKx* NewBoxEditButtonControl(TComponent* Owner) {
    auto* Control = New<TEditButtonControlKx>(Owner);
    TControlStyle Style = Control->ControlStyle();
    Style.Include(csReplicatable);
    Control->SetControlStyle(Style);
    // Starting size only; UpdateEditButtonControlList sets the width anew.
    Control->SetWidth(10);
    Control->SetHeight(17);
    Control->SetVisible(true);
    Control->SetTransparent(false);
    return Control;
}

} // namespace kx
