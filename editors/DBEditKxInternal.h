// DBEditKxInternal.h: helpers shared by the edit box's source files; no other library includes it.
#pragma once

#include "platform/rtl/Rect.h"
#include "platform/ui/Messages.h"

#include <cstdint>

namespace kx {

// The client point a mouse message carries (two signed 16-bit coordinates).
inline TPoint MessagePointKx(const TMessage& Message) {
    return TPoint{static_cast<int16_t>(Message.LParam & 0xFFFF), static_cast<int16_t>((Message.LParam >> 16) & 0xFFFF)};
}

} // namespace kx
