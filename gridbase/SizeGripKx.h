// SizeGripKx.h: TSizeGripKx, the triangular grip in a corner of a drop-down window that resizes
// its host while dragged.
//
// The grip sits in the host's client corner of Position and goes back there whenever something
// else moves it. Its window region is the triangle of that corner (unless TriangleWindow is off),
// so the host's content shows and takes clicks beside it. A drag changes the host's size by the
// mouse's travel since the press, a left or top grip moving the host so that the opposite edge
// stays, and the host never grows past the work area of the monitor nearest to it.
#pragma once

#include "gridbase/GridTypesKx.h"
#include "gridbase/KxLibVCL.h"

namespace kx {

class TSizeGripKx : public TCustomControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    // The control the grip resizes: the one set, else the parent.
    TWinControl* HostControl() const;
    void SetHostControl(TWinControl* Value);
    TSizeGripPosition Position() const { return FPosition; }
    void SetPosition(TSizeGripPosition Value);
    bool TriangleWindow() const { return FTriangleWindow; }
    void SetTriangleWindow(bool Value);
    // With a window these show and hide the window itself, so a hidden grip keeps its control
    // visibility (the pop-up that hosts it shows it again by its window).
    bool Visible() const;
    void SetVisible(bool Value);

    // Moves the window into the host's corner of Position.
    void UpdatePosition();
    void UpdateWindowRegion();

    TNotifyEvent OnParentResized;

protected:
    void CreateHandle() override;
    void CreateWnd() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Paint() override;
    void WMEraseBkgnd(TMessage& Message) override;
    void WMMove(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void ParentResized();

private:
    bool IsRightGrip() const { return FPosition == sgpTopRight || FPosition == sgpBottomRight; }
    bool IsBottomGrip() const { return FPosition == sgpBottomRight || FPosition == sgpBottomLeft; }
    void DragTo(const TPoint& ScreenPos);
    void PaintClassic();

    TPoint FInitScreenMousePos;
    bool FInternalMove = false;
    TPoint FOldMouseMovePos;
    // At the press: the host's client width, client height, width and height.
    TRect FParentRect;
    TSizeGripPosition FPosition = sgpBottomRight;
    bool FTriangleWindow = true;
    TWinControl* FHostControl = nullptr; // cleared on free notification
};

} // namespace kx
