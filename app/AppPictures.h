// AppPictures.h: the editor's pictures, drawn in code: the About box's logo, the hint bar's
// picture, the button glyphs and the image module's images.
// Each routine returns a new bitmap the caller frees. Glyphs use clFuchsia as their background, and
// their bottom-left pixel keeps it, so buttons take it as the transparent colour.
#pragma once

namespace kx {

class TBitmap;

enum class TAppGlyph { Add, Delete, Open, Save, About };

constexpr int AppGlyphSize = 16;

TBitmap* MakeAppGlyph(TAppGlyph Kind);
// 39 by 40 on the button face.
TBitmap* MakeLogoPicture();
// 32 by 32 on a transparent background: the windows' desktop icon, a message bubble.
TBitmap* MakeWindowIcon();
// 32 by 32 on the button face: the "one parameter" hint.
TBitmap* MakeHintPicture();
// Four 13 by 13 images side by side: component, image, primitive, parameter.
TBitmap* MakeSmallImageStrip();

} // namespace kx
