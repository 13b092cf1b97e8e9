// GraphicsUnit.cpp: start-up and shut-down of the graphics unit.
#include "platform/graphics/Graphics.h"

#include "platform/graphics/GraphicsInternal.h"

namespace kx {

namespace {

// Fills and empties the registries that let pictures be made from a file extension, from leading
// bytes or from clipboard data. One flag pairs the two functions: each returns at once when its
// work is already done, so repeated calls do nothing, and a start-up after a shut-down registers
// everything again. Font set-up comes first in start-up, and the font map is released last in
// shut-down.
bool GInitialized = false;

} // namespace

void InitGraphicsUnit() {
    if (GInitialized) {
        return;
    }
    GInitialized = true;
    StartFontSetUp();
    RegisterClass(TFont::StaticClass());
    RegisterClass(TPen::StaticClass());
    RegisterClass(TBrush::StaticClass());
    RegisterClass(TPicture::StaticClass());
    RegisterClass(TMetafile::StaticClass()); // a class to name, with no file format behind it
    TPicture::RegisterFileFormat(u"bmp", u"Bitmaps", TBitmap::StaticClass());
    TPicture::RegisterFileFormat(u"ico", u"Icons", TIcon::StaticClass());
    // Icons and cursors share one class; TIcon tells them apart by the type word when it loads.
    TPicture::RegisterFileFormat(u"cur", u"Cursors", TIcon::StaticClass());
    TPicture::RegisterFileFormat(u"png", u"Portable Network Graphics", TPngImage::StaticClass());
    TPicture::RegisterFileFormat(u"jpg", u"JPEG Image File", TJPEGImage::StaticClass());
    TPicture::RegisterFileFormat(u"jpeg", u"JPEG Image File", TJPEGImage::StaticClass());
    TPicture::RegisterSignature({'B', 'M'}, 0, TBitmap::StaticClass());
    TPicture::RegisterSignature({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 0, TPngImage::StaticClass());
    TPicture::RegisterSignature({0xFF, 0xD8}, 0, TJPEGImage::StaticClass());
    // Bytes 2 and 3 are the little-endian type, 1 here and 2 in the next signature, the two values
    // TIcon::LoadFromStream accepts.
    TPicture::RegisterSignature({0, 0, 1, 0}, 0, TIcon::StaticClass());
    TPicture::RegisterSignature({0, 0, 2, 0}, 0, TIcon::StaticClass());
    TPicture::RegisterClipboardFormat(TBitmap::ClipboardFormat, TBitmap::StaticClass());
}

void DoneGraphicsUnit() {
    if (!GInitialized) {
        return;
    }
    GInitialized = false;
    FreeGraphicFormats();
    FreePatternBitmaps();
    UnRegisterClass(TPicture::StaticClass());
    UnRegisterClass(TBrush::StaticClass());
    UnRegisterClass(TPen::StaticClass());
    UnRegisterClass(TFont::StaticClass());
    for (const TClassRef* C : {&TBitmap::StaticClass(), &TIcon::StaticClass(), &TPngImage::StaticClass(),
                               &TJPEGImage::StaticClass(), &TMetafile::StaticClass()}) {
        UnRegisterClass(*C);
    }
    ReleaseGraphicsFontMap();
}

} // namespace kx
