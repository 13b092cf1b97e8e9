// ControlCanvas.h: TControlCanvas, a canvas that draws on a control outside its paint cycle.
// Between CreateHandle and FreeHandle the canvas draws through a device context over the control
// (its window's client area, or a graphic control's rectangle in its parent's window), and what
// it drew shows when FreeHandle releases that context. Without a handle it still measures text
// with its font. The control must outlive the canvas's handle; a control usually owns its canvas.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/ui/Messages.h"

namespace kx {

class TControl;

class TControlCanvas : public TCanvas {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;

    TControl* Control() const { return FControl; }
    // Releases a handle taken for the previous control.
    void SetControl(TControl* Value);
    // Takes a device context over the control; nothing without a control or a window to draw in.
    void CreateHandle();
    void FreeHandle();

private:
    TControl* FControl = nullptr; // not owned
    HDC FDC = nullptr;            // the device context drawn through, released by FreeHandle
    HWND FWnd = 0;                // its window
};

} // namespace kx
