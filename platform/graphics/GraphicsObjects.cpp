// GraphicsObjects.cpp: TFont, TPen, TBrush and the shared pattern bitmaps.
#include "platform/graphics/GraphicsObjects.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/FloatUtils.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace kx {

const TClassRef& TGraphicsObject::StaticClass() {
    // Built on the first call and kept for the rest of the run. Calling the parent's StaticClass()
    // here makes sure the parent's reference exists first, whatever the order of use.
    static const TClassRef Ref = MakeClassRef<TGraphicsObject>(u"TGraphicsObject", &TPersistent::StaticClass());
    return Ref;
}

// Setters call this after storing the new value, so a handler that reads the object back sees the
// new state.
void TGraphicsObject::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

// ---- TFont

const TClassRef& TFont::StaticClass() {
    // Size is a view of Height and is not written; Height carries it.
    static const TClassRef Ref =
        TClassBuilder<TFont>(u"TFont", &TGraphicsObject::StaticClass())
            .IntProp(u"Charset", &TFont::Charset, &TFont::SetCharset)
            .IntProp(u"Color", &TFont::Color, &TFont::SetColor)
            .IntProp(u"Height", &TFont::Height, &TFont::SetHeight)
            .StrProp(u"Name", &TFont::Name, &TFont::SetName)
            .EnumProp(u"Pitch", &TFont::Pitch, &TFont::SetPitch, {u"fpDefault", u"fpVariable", u"fpFixed"})
            .Default(fpDefault)
            .IntProp(u"Size", &TFont::Size, &TFont::SetSize)
            .Stored(false)
            .SetProp(u"Style", &TFont::Style, &TFont::SetStyle,
                     {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"})
            .Build();
    return Ref;
}

void TFont::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TFont*>(Source);
    // The cast gives null both for a null Source and for an object of another class; the base
    // class deals with both.
    if (!Src) {
        TGraphicsObject::Assign(Source);
        return;
    }
    // Assigning an equal font, or the font to itself, raises no OnChange, unlike Assign of a pen
    // or brush.
    if (Equals(*Src)) {
        return;
    }
    // Fields are copied directly instead of through the setters, so listeners get one signal for
    // the whole font and never see it half copied.
    FName = Src->FName;
    FHeight = Src->FHeight;
    FStyle = Src->FStyle;
    FCharset = Src->FCharset;
    FPitch = Src->FPitch;
    FColor = Src->FColor;
    FOrientation = Src->FOrientation;
    Changed();
}

// Assign relies on this to skip equal fonts: a field added to the class but not compared here
// would not be copied when it alone differs.
bool TFont::Equals(const TFont& Other) const {
    return FName == Other.FName && FHeight == Other.FHeight && FStyle == Other.FStyle && FCharset == Other.FCharset &&
           FPitch == Other.FPitch && FColor == Other.FColor && FOrientation == Other.FOrientation;
}

void TFont::SetName(const String& Value) {
    // An empty name is ignored and the current one stays.
    if (Value.empty() || Value == FName) {
        return;
    }
    FName = Value;
    Changed();
}

void TFont::SetHeight(int Value) {
    // Clamped before the comparison, so asking for 40000 when the height is already 32767 stays
    // silent.
    Value = std::clamp(Value, -MaxFontHeight, MaxFontHeight);
    if (Value == FHeight) {
        return;
    }
    FHeight = Value;
    Changed();
}

int TFont::Size() const {
    // The sign flips: Height -11 gives 8.25, rounded to Size 8, while a positive cell height reads
    // as a negative size.
    return -MulDiv(FHeight, 72, ScreenPixelsPerInch);
}

void TFont::SetSize(int Value) {
    // Bounded before the conversion, which gives -1 for a product past the int range.
    const int MaxSize = MulDiv(MaxFontHeight, 72, ScreenPixelsPerInch);
    // Size 8 gives 10.67, rounded to 11 and stored as Height -11. SetHeight then does the
    // comparison and the signal.
    SetHeight(-MulDiv(std::clamp(Value, -MaxSize, MaxSize), ScreenPixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value == FStyle) {
        return;
    }
    FStyle = Value;
    Changed();
}

void TFont::SetCharset(TFontCharset Value) {
    if (Value == FCharset) {
        return;
    }
    FCharset = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value) {
    if (Value == FPitch) {
        return;
    }
    FPitch = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (Value == FColor) {
        return;
    }
    FColor = Value;
    Changed();
}

void TFont::SetOrientation(int Value) {
    // Angles are compared as plain numbers, so 0 and 3600 count as different although both point
    // the same way.
    if (Value == FOrientation) {
        return;
    }
    FOrientation = Value;
    Changed();
}

// ---- TPen

const TClassRef& TPen::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPen>(u"TPen", &TGraphicsObject::StaticClass());
    return Ref;
}

void TPen::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TPen*>(Source);
    if (!Src) {
        TGraphicsObject::Assign(Source);
        return;
    }
    FColor = Src->FColor;
    FWidth = Src->FWidth;
    FStyle = Src->FStyle;
    FMode = Src->FMode;
    Changed();
}

void TPen::SetColor(TColor Value) {
    if (Value == FColor) {
        return;
    }
    FColor = Value;
    Changed();
}

void TPen::SetWidth(int Value) {
    if (Value == FWidth) {
        return;
    }
    // Stored as given, so Width() also returns a zero or negative value unchanged.
    FWidth = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == FStyle) {
        return;
    }
    FStyle = Value;
    Changed();
}

void TPen::SetMode(TPenMode Value) {
    if (Value == FMode) {
        return;
    }
    FMode = Value;
    Changed();
}

// ---- TBrush

const TClassRef& TBrush::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBrush>(u"TBrush", &TGraphicsObject::StaticClass());
    return Ref;
}

void TBrush::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TBrush*>(Source);
    if (!Src) {
        TGraphicsObject::Assign(Source);
        return;
    }
    FColor = Src->FColor;
    FStyle = Src->FStyle;
    // Only the pointer is copied: both brushes then refer to one bitmap, which must outlive its
    // use by either.
    FBitmap = Src->FBitmap;
    Changed();
}

void TBrush::SetColor(TColor Value) {
    // A clear brush goes on even when the colour is the same: SetColor(clWhite) on a clear white
    // brush must still make it solid.
    if (Value == FColor && FStyle != bsClear) {
        return;
    }
    FColor = Value;
    if (FStyle == bsClear) {
        // Set directly rather than through SetStyle, so colour and style changes share one signal.
        FStyle = bsSolid;
    }
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == FStyle) {
        return;
    }
    FStyle = Value;
    Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
    // Compares pointers, not pixels: redrawing the bitmap already set and setting it again raises
    // no OnChange.
    if (Value == FBitmap) {
        return;
    }
    FBitmap = Value;
    Changed();
}

// ---- pattern bitmaps

namespace {

using TPatternKey = std::pair<TColorRef, TColorRef>;

std::map<TPatternKey, TOwnedPtr<TBitmap>>& PatternBitmaps() {
    static std::map<TPatternKey, TOwnedPtr<TBitmap>> Cache;
    return Cache;
}

} // namespace

TBitmap* AllocPatternBitmap(TColor BkColor, TColor FgColor) {
    // The key holds resolved RGB values, so different TColor values that resolve alike share a
    // bitmap. Order matters: swapping the two colours makes a second entry.
    const TPatternKey Key{ColorToRGB(BkColor), ColorToRGB(FgColor)};
    auto& Cache = PatternBitmaps();
    auto It = Cache.find(Key);
    if (It != Cache.end()) {
        return It->second.get();
    }
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(8, 8);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            // Pixel (0,0) takes BkColor and (1,0) FgColor. With an even side of 8, column 7
            // differs from column 0 of the next tile, so the checks run on without a seam.
            Bmp->Canvas()->SetPixel(X, Y, ((X + Y) % 2 == 0) ? BkColor : FgColor);
        }
    }
    // The pointer is taken before the move, which hands ownership to the cache.
    TBitmap* Result = Bmp.get();
    Cache.emplace(Key, std::move(Bmp));
    return Result;
}

// Destroys the bitmaps, so pointers from AllocPatternBitmap, including those still set on a brush,
// must not be used afterwards. A later call builds new ones.
void FreePatternBitmaps() {
    PatternBitmaps().clear();
}

} // namespace kx
