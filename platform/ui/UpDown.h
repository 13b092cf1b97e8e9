// UpDown.h: TUpDown, a pair of arrow buttons that step Position between Min and Max.
//
// A press on an arrow steps once at once; held, it steps again after a delay and then at a
// steady rate (platform timers, so a virtual clock drives them), until released. Each step fires
// OnClick with the arrow; a step at the end of the range leaves Position and fires nothing. The
// Associate shows Position as its text and has the up-down placed against its right edge.
// Invariant: Min() <= Position() <= Max() when Min() <= Max().
#pragma once

#include "platform/ui/Controls.h"

namespace kx {

enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;

class TUpDown : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The wait before the first repeat and the time between repeats, in milliseconds.
    static constexpr UINT RepeatDelay = 400;
    static constexpr UINT RepeatInterval = 100;

    void Create(TComponent* AOwner) override;

    TWinControl* Associate() const { return FAssociate; }
    void SetAssociate(TWinControl* Value);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }

    TUDClickEvent OnClick;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WMTimer(TMessage& Message) override;
    // One step by the arrow: moves Position and fires OnClick unless at the end of the range.
    virtual void Step(TUDBtnType Button);

private:
    void UpdateAssociate();
    void StopRepeat();
    TRect ArrowRect(TUDBtnType Button) const;

    TWinControl* FAssociate = nullptr; // cleared on free notification
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FIncrement = 1;
    bool FHeld = false;
    TUDBtnType FHeldButton = btNext;
};

} // namespace kx
