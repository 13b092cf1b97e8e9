// GifClipboard.cpp: copies a two-frame GIF picture to the desktop's clipboard and keeps serving it
// until it is ended (at most 20 seconds), so run-gif-clipboard-e2e.sh can read the first frame
// with xclip. Frame 0 is 5 x 4 red with a blue pixel at (1, 1); frame 1 is green.
#include "imaging/PxGIF.h"
#include "platform/backend/gtk/GtkBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Timer.h"

#include <cstdio>

namespace kx {
namespace {

int Run(int Argc, char** Argv) {
    InitPlatform();
    if (!InitGtkBackend(&Argc, &Argv)) {
        std::fprintf(stderr, "no display\n");
        DonePlatform();
        return 77;
    }
    InitPxGIFUnit();
    {
        TOwnedPtr<TPxGIFImage> Gif(New<TPxGIFImage>());
        for (TColor Colour : {clRed, clLime}) {
            TOwnedPtr<TBitmap> Frame(New<TBitmap>());
            Frame->SetPixelFormat(pf24bit);
            Frame->SetSize(5, 4);
            Frame->Canvas()->Brush()->SetColor(Colour);
            Frame->Canvas()->FillRect(TRect{0, 0, 5, 4});
            if (Colour == clRed) {
                Frame->Canvas()->SetPixel(1, 1, clBlue);
            }
            Gif->AddFrame(Frame.get());
        }
        Gif->GetFrame(1)->SetAnimateInterval(100);
        Clipboard()->Assign(Gif.get());
    }
    TOwnedPtr<TTimer> Limit(New<TTimer>(nullptr));
    Limit->SetInterval(20000);
    Limit->SetOnTimer([](TObject*) { Application()->Terminate(); });
    std::printf("copied\n");
    std::fflush(stdout);
    Application()->Run();
    Limit.reset();
    DonePxGIFUnit();
    DoneGtkBackend();
    DonePlatform();
    return 0;
}

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    return kx::Run(Argc, Argv);
}
