// Forward.h: forward declarations of the imaging library, for headers that only need a pointer or a
// reference.
#pragma once

namespace kx {

class EPxException;
class TGraphicSignature;
struct TLzwImage;

} // namespace kx
