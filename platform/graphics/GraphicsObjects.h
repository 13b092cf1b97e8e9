// GraphicsObjects.h: TFont, TPen and TBrush, the drawing attributes a canvas paints with.
// Each signals OnChange after every effective change (a setter that stores the same value stays
// silent) and once per Assign. They hold values only: the canvas reads them at each drawing call,
// so nothing is cached that could go stale. Font sizes assume 96 pixels per inch.
#pragma once

#include "platform/classes/Persistent.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"

namespace kx {

constexpr int ScreenPixelsPerInch = 96;
// The tallest font in pixels, of either sign of Height: as tall as the tallest image. A font height
// stored or set past it is taken as this, so that the text layout's whole-number products hold.
constexpr int MaxFontHeight = 32767;

class TGraphicsObject : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 4>;
constexpr TFontStyle fsBold = TFontStyle::fsBold;
constexpr TFontStyle fsItalic = TFontStyle::fsItalic;
constexpr TFontStyle fsUnderline = TFontStyle::fsUnderline;
constexpr TFontStyle fsStrikeOut = TFontStyle::fsStrikeOut;

enum TFontPitch { fpDefault, fpVariable, fpFixed };

using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset OEM_CHARSET = 255;

class TFont : public TGraphicsObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    const String& Name() const { return FName; }
    void SetName(const String& Value);
    // Negative: the character (em) height in pixels; positive: the cell height including the
    // internal leading, as on the original platform. Clamped to -MaxFontHeight ... MaxFontHeight.
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // Points at 96 DPI: Size 8 is Height -11; a size past MaxFontHeight is taken as it.
    int Size() const;
    void SetSize(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Text angle in tenths of a degree, counter-clockwise.
    int Orientation() const { return FOrientation; }
    void SetOrientation(int Value);
    int PixelsPerInch() const { return ScreenPixelsPerInch; }

    bool Equals(const TFont& Other) const;

private:
    String FName = u"Tahoma";
    int FHeight = -11;
    TFontStyles FStyle;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    TColor FColor = clWindowText;
    int FOrientation = 0;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };

// Binary raster operations of a pen (pixel = f(pen, destination)).
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

class TPen : public TGraphicsObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value); // values below 1 draw one pixel wide, as the platform's pens do
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value); // a colour on a clear brush makes it solid, as on the platform
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // A pattern bitmap tiled from the device origin; not owned. While set it wins over Style.
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* Value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
};

// A shared 8 x 8 checkered bitmap of the two colours (the platform's dotted-pattern brush),
// cached per colour pair until DoneGraphicsUnit(); callers do not free it.
TBitmap* AllocPatternBitmap(TColor BkColor, TColor FgColor);
void FreePatternBitmaps();

} // namespace kx
