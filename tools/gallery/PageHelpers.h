// PageHelpers.h: the small pieces the gallery pages share: the page form, a caption, a page's file
// name and writing a bitmap as PNG.
#pragma once

#include "platform/rtl/Types.h"

#include <string>

namespace kx {

class TBitmap;
class TForm;
struct TWindowImage;

// A bordered page form in the classic dialog font.
TForm* NewPageForm(const String& Caption, int Width, int Height);

// A label with Text at (X, Y) of Form.
void PageLabel(TForm* Form, int X, int Y, const String& Text);

// "<Base>-<Look>.png".
std::string PageFileName(const char* Base, const char* Look);

void SavePng(TBitmap* Bmp, const String& Path);

// A new 24-bit bitmap of the window image's pixels; the caller frees it.
TBitmap* NewImageBitmap(const TWindowImage& Image);

} // namespace kx
