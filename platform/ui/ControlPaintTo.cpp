// ControlPaintTo.cpp: TWinControl::PaintTo, a control's picture painted off screen.
// Each window paints into a bitmap of its own (frame first, then its client area through the
// same WM_ERASEBKGND and WM_PAINT it answers on screen, then its graphic children and, above them,
// its windowed children), which is then copied into the parent's bitmap or the target canvas. So
// a hidden control paints as it would show, and nothing reaches the screen.
#include "platform/ui/Controls.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Region.h"

#include <memory>
#include <vector>

namespace kx {

namespace {

using TBitmapPtr = TOwnedPtr<TBitmap>;

TBitmapPtr MakeBitmap(int Width, int Height) {
    TBitmapPtr Bmp(New<TBitmap>());
    Bmp->SetSize(std::max(1, Width), std::max(1, Height));
    return Bmp;
}

// Paints a graphic control over what lies beneath it, so a transparent one shows its background.
void PaintGraphicChild(TControl& Child, TCanvas& Client) {
    const TRect R = Child.BoundsRect();
    TBitmapPtr Bmp = MakeBitmap(R.Width(), R.Height());
    TCanvas* C = Bmp->Canvas();
    C->SetCopyMode(SRCCOPY);
    C->CopyRect(Rect(0, 0, R.Width(), R.Height()), &Client, R);
    Child.Perform(WM_PAINT, reinterpret_cast<WPARAM>(C), 0);
    Client.CopyRect(R, C, Rect(0, 0, R.Width(), R.Height()));
}

} // namespace

void TWinControl::PaintTo(TCanvas* Canvas, int X, int Y) {
    if (!Canvas) {
        return;
    }
    HandleNeeded();
    const HWND Wnd = Handle();
    TRect Window;
    GetWindowRect(Wnd, Window);
    const TPoint ClientInScreen = ::kx::ClientToScreen(Wnd, {0, 0});
    const TPoint ClientOrigin{ClientInScreen.X - Window.Left, ClientInScreen.Y - Window.Top};
    TBitmapPtr Bmp = MakeBitmap(Window.Width(), Window.Height());
    TCanvas* C = Bmp->Canvas();
    PaintWindowFrame(Wnd, C);
    PaintClientTo(*C, ClientOrigin);
    const TCopyMode Saved = Canvas->CopyMode();
    Canvas->SetCopyMode(SRCCOPY);
    Canvas->CopyRect(Bounds(X, Y, Window.Width(), Window.Height()), C, Rect(0, 0, Window.Width(), Window.Height()));
    Canvas->SetCopyMode(Saved);
}

// The client area, its graphic children and then its windowed children, onto Target with the
// client's top-left corner at Origin.
void TWinControl::PaintClientTo(TCanvas& Target, const TPoint& Origin) {
    const TRect Client = ClientRect();
    TBitmapPtr Bmp = MakeBitmap(Client.Width(), Client.Height());
    TCanvas* C = Bmp->Canvas();
    C->SetCopyMode(SRCCOPY);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(C), 0);
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(C), 0);
    const std::vector<TControl*> Children = FControls;
    for (TControl* Child : Children) {
        if (Child->Visible() && !dynamic_cast<TWinControl*>(Child)) {
            PaintGraphicChild(*Child, *C);
        }
    }
    for (TControl* Child : Children) {
        if (auto* Win = dynamic_cast<TWinControl*>(Child); Win && Win->Visible()) {
            Win->PaintTo(C, Win->Left(), Win->Top());
        }
    }
    Target.CopyRect(Bounds(Origin.X, Origin.Y, Client.Width(), Client.Height()), C, Client);
}

} // namespace kx
