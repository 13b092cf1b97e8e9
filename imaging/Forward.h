// Forward.h: forward declarations of the imaging library, for headers that only need a pointer or a
// reference.
#pragma once

namespace kx {

class EPxException;
class TGraphicSignature;
class TPxAni;
class TPxGIFFrame;
class TPxGIFImage;
class TPxIconFrame;
struct TLzwImage;

} // namespace kx
