// UpDown.cpp: the up-down control.
#include "platform/ui/UpDown.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {
namespace {

// Draws two stacked arrow buttons that step a number and mirror it as text in an associated
// control. A left press, the repeat ticks while it is held and the arrow keys go through Step,
// which picks up a typed number, moves it by the increment and stores it with SetPosition.
// MouseDown starts the hold and StopRepeat ends it, on release or when the capture is lost; FHeld
// is true in between.
constexpr NativeUInt RepeatTimer = 1;

} // namespace

const TClassRef& TUpDown::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TUpDown>(u"TUpDown", &TCustomControl::StaticClass());
    return Ref;
}

void TUpDown::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    SetBounds(Left(), Top(), 17, 21);
}

void TUpDown::SetAssociate(TWinControl* Value) {
    if (Value == FAssociate) {
        return;
    }
    if (FAssociate) {
        FAssociate->RemoveFreeNotification(this);
    }
    FAssociate = Value;
    if (!FAssociate) {
        return;
    }
    FAssociate->FreeNotification(this);
    // The parent is settled first, because Left and Top count from it. An associate at Left 10 and
    // 50 wide puts this control at Left 60, with the same height.
    if (FAssociate->Parent() && Parent() != FAssociate->Parent()) {
        SetParent(FAssociate->Parent());
    }
    SetBounds(FAssociate->Left() + FAssociate->Width(), FAssociate->Top(), Width(), FAssociate->Height());
    UpdateAssociate();
}

void TUpDown::SetMin(int Value) {
    FMin = Value;
    SetPosition(FPosition);
}

void TUpDown::SetMax(int Value) {
    FMax = Value;
    SetPosition(FPosition);
}

void TUpDown::SetPosition(int Value) {
    // While Min exceeds Max the range is ignored, so the two can be set one after the other: going
    // from 0..100 to 200..300, Min first, keeps position 50 until SetMax clamps it to 200.
    if (FMin <= FMax) {
        Value = std::clamp(Value, FMin, FMax);
    }
    FPosition = Value;
    UpdateAssociate();
}

void TUpDown::UpdateAssociate() {
    if (FAssociate) {
        FAssociate->SetText(IntToStr(FPosition));
    }
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAssociate) {
        FAssociate = nullptr;
    }
}

TRect TUpDown::ArrowRect(TUDBtnType Button) const {
    // At height 21 the upper arrow has 10 rows and the lower 11, the same split MouseDown tests.
    const int Half = Height() / 2;
    return Button == btNext ? TRect{0, 0, Width(), Half} : TRect{0, Half, Width(), Height()};
}

void TUpDown::Paint() {
    HDC DC = Canvas()->Handle();
    TCustomStyleServices* Styles = StyleServices();
    FillRect(DC, ClientRect(), clBtnFace);
    for (const TUDBtnType Button : {btNext, btPrev}) {
        const bool Pressed = FHeld && FHeldButton == Button;
        const bool Up = Button == btNext;
        TThemedSpin State = Up ? tsUpNormal : tsDownNormal;
        if (!Enabled()) {
            State = Up ? tsUpDisabled : tsDownDisabled;
        } else if (Pressed) {
            State = Up ? tsUpPressed : tsDownPressed;
        }
        Styles->DrawElement(DC, Styles->GetElementDetails(State), ArrowRect(Button));
    }
}

void TUpDown::Step(TUDBtnType Button) {
    // A number typed into the associate is where the step starts.
    if (FAssociate) {
        int Typed = 0;
        if (TryStrToInt(FAssociate->Text(), Typed)) {
            FPosition = FMin <= FMax ? std::clamp(Typed, FMin, FMax) : Typed;
        }
    }
    const int Target = FPosition + (Button == btNext ? FIncrement : -FIncrement);
    const int Clamped = FMin <= FMax ? std::clamp(Target, FMin, FMax) : Target;
    // OnClick fires only when the step moves the position. With Max 100 and increment 5, a step
    // from 98 stops at 100 and fires; the next one does not.
    if (Clamped == FPosition) {
        return;
    }
    SetPosition(Clamped);
    if (OnClick) {
        OnClick(this, Button);
    }
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    if (FAssociate && FAssociate->CanFocus()) {
        FAssociate->SetFocus();
    }
    FHeld = true;
    FHeldButton = Y < Height() / 2 ? btNext : btPrev;
    // The capture brings the release here even if the pointer has left the control.
    SetMouseCapture(true);
    Invalidate();
    Step(FHeldButton);
    SetTimer(Handle(), RepeatTimer, RepeatDelay);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) {
        StopRepeat();
    }
}

void TUpDown::StopRepeat() {
    if (!FHeld) {
        return;
    }
    // Cleared before the capture is given up, so that a WM_CAPTURECHANGED caused by that finds no
    // hold and does not come back here.
    FHeld = false;
    KillTimer(Handle(), RepeatTimer);
    SetMouseCapture(false);
    Invalidate();
}

void TUpDown::WMTimer(TMessage& Message) {
    // A tick already queued when the timer was killed can still arrive; the FHeld test drops it.
    if (Message.WParam != RepeatTimer || !FHeld) {
        return;
    }
    // The first tick ends the delay; from then on the steady rate.
    SetTimer(Handle(), RepeatTimer, RepeatInterval);
    Step(FHeldButton);
}

void TUpDown::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_UP || Key == VK_RIGHT) {
        Step(btNext);
        Key = 0;
    } else if (Key == VK_DOWN || Key == VK_LEFT) {
        Step(btPrev);
        Key = 0;
    }
}

void TUpDown::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_TIMER:
        WMTimer(Message);
        break;
    case WM_CAPTURECHANGED:
        TCustomControl::Dispatch(Message);
        if (FHeld && !MouseCapture()) {
            StopRepeat();
        }
        break;
    default:
        TCustomControl::Dispatch(Message);
        break;
    }
}

} // namespace kx
