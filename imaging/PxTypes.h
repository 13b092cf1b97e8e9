// PxTypes.h: what every picture unit of the imaging library shares: its exception class.
#pragma once

#include "platform/rtl/Exceptions.h"

namespace kx {

// Raised by the picture units for their own failures (bad registrations, unsupported formats).
class EPxException : public Exception {
public:
    using Exception::Exception;
};

} // namespace kx
