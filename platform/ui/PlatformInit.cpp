// PlatformInit.cpp: the platform's unit start-up routine.
#include "platform/ui/PlatformInit.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/WinApi.h"

#include "platform/graphics/Graphics.h"

namespace kx {

namespace {

bool GInitialized = false;

} // namespace

void InitPlatform() {
    if (GInitialized) {
        return;
    }
    // Set before the unit calls, so a nested InitPlatform() from one of them returns at once
    // instead of starting the units again.
    GInitialized = true;
    InitGraphicsUnit();
    InitWindowsUnit();
    InitFormsUnit();
    InitMaskUnit();
}

void DonePlatform() {
    if (!GInitialized) {
        return;
    }
    GInitialized = false;
    DoneFormsUnit();
    // Runs before DoneWindowsUnit(), so the clipboard unit shuts down ahead of the window unit.
    DoneClipboardUnit();
    DoneWindowsUnit();
    DoneGraphicsUnit();
}

} // namespace kx
