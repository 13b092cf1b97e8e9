// StreamInternal.h: what the file streams of this library share, used by no other library.
#pragma once

#include "platform/rtl/Types.h"

#include <sys/types.h>

namespace kx {

// Why a name that is no regular file (a folder, a FIFO, a device, a socket) cannot be read or
// written as one: "It is a FIFO (named pipe), not a regular file".
String NotRegularFileReason(mode_t Mode);
// The same for a name whose links lead back into themselves (the system's ELOOP), which names no
// file at all and so has no mode to tell: "It is a loop of symbolic links, not a regular file".
String LinkLoopReason();

} // namespace kx
