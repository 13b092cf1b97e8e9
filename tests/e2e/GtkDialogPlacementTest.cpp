// Tests of where the desktop backend keeps its dialogs: inside the work area of their monitor,
// whatever size the desktop's own dialogs ask for. Plain rectangles: no display is needed.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// The file chooser once came up 1096 x 822 at (-36, -27) on a 1024 x 768 screen, and at y -11 on a
// 1280 x 800 one: centred on its parent, larger than the screen.
TEST(GtkDialogPlacementTest, ADialogIsHeldInsideTheWorkArea) {
    const TRect Screen = Bounds(0, 0, 1280, 800);
    const TRect Panel = Bounds(0, 0, 1280, 760); // a task bar along the bottom
    const struct {
        const char* What;
        TRect Window;
        TRect WorkArea;
        TRect Expected;
    } Cases[] = {
        {"larger than the screen: shrunk and moved in", Bounds(92, -11, 1096, 822), Screen, Bounds(92, 0, 1096, 800)},
        {"wider and taller than a small screen", Bounds(-36, -27, 1096, 822), Bounds(0, 0, 1024, 768),
         Bounds(0, 0, 1024, 768)},
        {"a dialog that fits stays where it is", Bounds(300, 200, 600, 400), Screen, Bounds(300, 200, 600, 400)},
        {"past the right and bottom: moved back, size kept", Bounds(900, 600, 600, 400), Panel,
         Bounds(680, 360, 600, 400)},
        {"a second monitor to the right", Bounds(1200, 50, 800, 600), Bounds(1280, 0, 1024, 768),
         Bounds(1280, 50, 800, 600)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(FitInWorkArea(Case.Window, Case.WorkArea), Case.Expected);
    }
}

} // namespace
} // namespace kx
