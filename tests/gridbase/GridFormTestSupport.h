// GridFormTestSupport.h: the borderless form the grid tests put their grid on, and mouse input at
// a control's client points.
#pragma once

#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/WinApi.h"

namespace kx::test {

// A borderless 400 x 300 form at (40, 40), the platform started; shown by ShowGridTestForm once
// its grid is on it.
inline TForm* NewGridTestForm() {
    InitPlatform();
    TForm* Form = New<TForm>(nullptr);
    Form->SetFormBorderStyle(bsNone);
    Form->SetBounds(40, 40, 400, 300);
    return Form;
}

inline void ShowGridTestForm(TForm* Form) {
    Form->Show();
    Application()->ProcessMessages();
}

inline TPoint RectCenter(const TRect& R) {
    return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

inline void MouseMoveOver(TControl* Control, const TPoint& P) {
    InputMouseMove(Control->ClientToScreen(P));
    Application()->ProcessMessages();
}

// The mouse moved to P first, so the press lands where the control last saw the mouse.
inline void MouseButtonOver(TControl* Control, const TPoint& P, bool Down, TMouseButton Button = mbLeft) {
    const TPoint Screen = Control->ClientToScreen(P);
    InputMouseMove(Screen);
    InputMouseButton(Button, Down, Screen);
    Application()->ProcessMessages();
}

} // namespace kx::test
