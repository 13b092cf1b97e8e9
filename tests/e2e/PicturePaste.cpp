// PicturePaste.cpp: pastes the picture another program put on the desktop's clipboard and prints
// what came back, for run-picture-paste-e2e.sh: "pasted WxH RRGGBB RRGGBB" (the pixels at (0, 0)
// and (1, 1)), or "no bitmap" when the clipboard offered none. The desktop starts as the editor's
// does, on its own thread; the clipboard read is what completes the start.
#include "platform/backend/gtk/GtkBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/PlatformInit.h"

#include <cstdio>

namespace kx {
namespace {

int Run(int Argc, char** Argv) {
    StartGtkBackend(&Argc, &Argv);
    InitPlatform();
    if (!AwaitGtkDisplay(&Argc, &Argv)) {
        std::fprintf(stderr, "no display\n");
        DonePlatform();
        return 77;
    }
    int Result = 0;
    if (!Clipboard()->HasFormat(CF_BITMAP)) {
        std::printf("no bitmap\n");
        Result = 1;
    } else {
        TOwnedPtr<TPicture> Picture(New<TPicture>());
        Picture->Assign(Clipboard());
        TOwnedPtr<TBitmap> Bitmap(New<TBitmap>());
        Bitmap->Assign(Picture->Graphic());
        auto Rgb = [&](int X, int Y) { return Bitmap->ScanLine(Y)[X] & 0xFFFFFFu; };
        std::printf("pasted %dx%d %06x %06x\n", Bitmap->Width(), Bitmap->Height(), Rgb(0, 0), Rgb(1, 1));
    }
    std::fflush(stdout);
    DoneGtkBackend();
    DonePlatform();
    return Result;
}

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    return kx::Run(Argc, Argv);
}
