// ControlCanvas.cpp: TControlCanvas.
#include "platform/ui/ControlCanvas.h"

#include "platform/ui/Controls.h"

namespace kx {

// Lends a control's device context to the inherited canvas. CreateHandle picks the context by the
// kind of control and installs its surface and clip; FreeHandle undoes that. A set FDC marks a
// held handle, so repeating either call changes nothing.
const TClassRef& TControlCanvas::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TControlCanvas>(u"TControlCanvas", &TCanvas::StaticClass());
    return Ref;
}

void TControlCanvas::Destroy() {
    FreeHandle();
    TCanvas::Destroy();
}

void TControlCanvas::SetControl(TControl* Value) {
    if (Value == FControl) {
        return;
    }
    FreeHandle();
    FControl = Value;
}

void TControlCanvas::CreateHandle() {
    if (FDC || !FControl) {
        return;
    }
    if (auto* Win = dynamic_cast<TWinControl*>(FControl)) {
        FWnd = Win->Handle();
        FDC = GetDC(FWnd);
    } else if (TWinControl* Parent = FControl->Parent(); Parent && Parent->HandleAllocated()) {
        FWnd = Parent->WindowHandle();
        FDC = GetDCEx(FWnd, FControl->BoundsRect(), nullptr);
    }
    if (!FDC) {
        FWnd = 0;
        return;
    }
    SetSurface(FDC->Surface());
    SelectClipRegion(FDC->HasClipRegion() ? &FDC->ClipRegion() : nullptr);
}

void TControlCanvas::FreeHandle() {
    if (!FDC) {
        return;
    }
    // The clip region and surface came from the device context, so the canvas lets go of both
    // before the context is released.
    SelectClipRegion(nullptr);
    SetSurface(nullptr);
    ReleaseDC(FWnd, FDC);
    FDC = nullptr;
    FWnd = 0;
}

} // namespace kx
