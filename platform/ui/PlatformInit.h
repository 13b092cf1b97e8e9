// PlatformInit.h: start-up and shut-down of the whole platform layer.
// InitPlatform() runs every platform unit's init function in link order (graphics, windows,
// forms); DonePlatform() runs the done functions in reverse. Both may be called more than once:
// only the first InitPlatform() after start-up or DonePlatform() does the work.
#pragma once

namespace kx {

void InitPlatform();
void DonePlatform();

} // namespace kx
