// Forward.h: forward declarations of the platform's graphics layer, for headers that only need a
// pointer or a reference, and the deleter that ends a graphics object's life through Free().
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

// For std::unique_ptr members holding platform objects, so Destroy() runs as with Free().
template <class T> struct TFreeDeleter {
    void operator()(T* Obj) const { Obj->Free(); }
};

} // namespace kx
