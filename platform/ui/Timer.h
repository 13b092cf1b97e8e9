// Timer.h: TTimer, a component that fires OnTimer every Interval milliseconds.
// It owns a hidden window; the platform timer runs only while Enabled, Interval > 0 and OnTimer
// is set, so changing any of them restarts the count. Ticks come from the message loop and the
// platform clock, so a virtual clock drives them in tests.
#pragma once

#include "platform/classes/Component.h"
#include "platform/rtl/Event.h"
#include "platform/ui/WinApi.h"

namespace kx {

class TTimer : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    TNotifyEvent OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    HWND FWindow = 0;
    bool FEnabled = true;
    Cardinal FInterval = 1000;
    TNotifyEvent FOnTimer;
};

} // namespace kx
