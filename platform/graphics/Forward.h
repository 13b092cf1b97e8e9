// Forward.h: forward declarations of the platform's graphics layer, for headers that only need a
// pointer or a reference.
#pragma once

namespace kx {

class TGraphicsObject;
class TFont;
class TPen;
class TBrush;
class TRegion;
class TCanvas;
class TGraphic;
class TBitmap;
class TIcon;
class TPngImage;
class TJPEGImage;
class TPicture;
class TImageList;

} // namespace kx
