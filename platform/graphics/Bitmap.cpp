// Bitmap.cpp: TBitmap and the BMP (device-independent bitmap) codec.
// BMP files are little-endian: a 14-byte file header ("BM", file size, data offset), an info
// header (12-byte core form or 40 bytes and longer), optional bit masks, the palette and the
// pixel rows, each padded to 4 bytes, bottom-up unless the height is negative.
#include "platform/graphics/Bitmap.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

namespace kx {

namespace {

const String InvalidBitmap = u"Bitmap image is not valid";

[[noreturn]] void Invalid() {
    throw EInvalidGraphic(InvalidBitmap);
}

// Extracts a channel under a bit mask and scales it to 8 bits.
Byte MaskChannel(std::uint32_t Value, std::uint32_t Mask) {
    // Besides giving an absent channel the value 0, this return protects the loop below, which
    // would find no set bit to stop at.
    if (Mask == 0) {
        return 0;
    }
    // Shift is the position of the lowest set bit and Bits the length of the run of ones above it.
    // For mask 0x03E0 they are 5 and 5, so the channel runs from 0 to 31.
    int Shift = 0;
    while (!((Mask >> Shift) & 1)) {
        ++Shift;
    }
    int Bits = 0;
    while (Shift + Bits < 32 && ((Mask >> (Shift + Bits)) & 1)) {
        ++Bits;
    }
    const std::uint32_t V = (Value & Mask) >> Shift;
    // Shifting a 32-bit one by 32 is undefined, so a full-width run gets its maximum directly.
    const std::uint32_t Max = (Bits >= 32) ? 0xFFFFFFFFu : ((1u << Bits) - 1);
    // Adding half of Max rounds to nearest. With Max 31, a value of 16 gives (4080 + 15) / 31 =
    // 132, and 31 gives exactly 255.
    return static_cast<Byte>((V * 255 + Max / 2) / Max);
}

cairo_surface_t* NewSurface(int Width, int Height, bool Alpha) {
    // Cairo's RGB24 also uses 32 bits a pixel, with the top byte unused, so both kinds of surface
    // can be walked as 32-bit words.
    return NewImageSurface(Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, Width, Height);
}

void FillSurface(cairo_surface_t* S, std::uint32_t Pixel) {
    TPixelView View(S);
    for (int Y = 0; Y < View.Height(); ++Y) {
        std::fill(View.Row(Y), View.Row(Y) + View.Width(), Pixel);
    }
    View.Dirty();
}

int BitsOf(TPixelFormat F) {
    switch (F) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf32bit:
        return 32;
    default:
        // Formats without a case here, pf16bit and pfDevice among them, are saved at 24 bits, so a
        // bitmap loaded from a 16-bit file is written back as a 24-bit one.
        return 24;
    }
}

TPixelFormat FormatOfBits(int Bits) {
    switch (Bits) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        return pf16bit;
    case 32:
        return pf32bit;
    default:
        return pf24bit;
    }
}

std::vector<TColorRef> FixedPalette(int Bits) {
    if (Bits == 1) {
        return {0x000000, 0xFFFFFF};
    }
    if (Bits == 4) {
        // A TColorRef holds red in its low byte, so 0x0000FF is red and 0xFF0000 is blue.
        return {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    }
    std::vector<TColorRef> P;
    // Six steps of 51 in each channel, 0 to 255, give 6 * 6 * 6 = 216 colours.
    for (int R = 0; R < 6; ++R) {
        for (int G = 0; G < 6; ++G) {
            for (int B = 0; B < 6; ++B) {
                P.push_back(RGB(Byte(R * 51), Byte(G * 51), Byte(B * 51)));
            }
        }
    }
    // The 40 places left after the cube take greys from 1 * 255 / 41 = 6 up to 40 * 255 / 41 =
    // 248, so black and white, already in the cube, are not repeated.
    for (int I = 1; P.size() < 256; ++I) {
        const Byte V = static_cast<Byte>(I * 255 / 41);
        P.push_back(RGB(V, V, V));
    }
    return P;
}

// The palette a bitmap is saved with at Bits per pixel and the index of each colour in it.
class TPaletteMapper {
public:
    // Three palettes are tried in order: the bitmap's own if it fits the depth, the exact colours
    // of the picture if they fit, and otherwise the fixed palette, to which IndexOf matches the
    // nearest colour.
    TPaletteMapper(const std::vector<TColorRef>& Own, const TPixelView& View, int Bits) {
        const std::size_t Max = std::size_t(1) << Bits;
        if (!Own.empty() && Own.size() <= Max) {
            FColors = Own;
            return;
        }
        // A sorted map, so the palette comes out in order of colour value and the same picture
        // gives the same file each time.
        std::map<TColorRef, int> Seen;
        // Both loops stop once Max + 1 colours have been seen, which already proves the picture
        // does not fit; a photograph is given up after a few pixels.
        for (int Y = 0; Y < View.Height() && Seen.size() <= Max; ++Y) {
            for (int X = 0; X < View.Width() && Seen.size() <= Max; ++X) {
                Seen.emplace(PixelOf(View, X, Y), 0);
            }
        }
        if (Seen.size() <= Max) {
            for (const auto& [Color, Unused] : Seen) {
                FColors.push_back(Color);
            }
            return;
        }
        FColors = FixedPalette(Bits);
    }

    static TColorRef PixelOf(const TPixelView& View, int X, int Y) {
        // An alpha surface holds colours multiplied by their alpha, so that is undone before the
        // colour is looked up.
        const std::uint32_t P = View.HasAlpha() ? Unpremultiply(View.At(X, Y)) : View.At(X, Y);
        return PixelToRef(P);
    }

    const std::vector<TColorRef>& Colors() const { return FColors; }

    int IndexOf(TColorRef C) {
        // The nearest-colour search runs once for each distinct colour, not for each pixel.
        if (auto It = FCache.find(C); It != FCache.end()) {
            return It->second;
        }
        int Best = 0;
        // The negative start marks that nothing has been compared yet. Ties keep the lower index.
        // In a palette of black and white, grey 0x808080 is 3 * 128 * 128 = 49152 from black and 3
        // * 127 * 127 = 48387 from white, so it becomes white.
        long BestDist = -1;
        for (std::size_t I = 0; I < FColors.size(); ++I) {
            const long DR = long(GetRValue(C)) - GetRValue(FColors[I]);
            const long DG = long(GetGValue(C)) - GetGValue(FColors[I]);
            const long DB = long(GetBValue(C)) - GetBValue(FColors[I]);
            const long D = DR * DR + DG * DG + DB * DB;
            if (BestDist < 0 || D < BestDist) {
                BestDist = D;
                Best = static_cast<int>(I);
            }
        }
        FCache.emplace(C, Best);
        return Best;
    }

private:
    std::vector<TColorRef> FColors;
    std::unordered_map<TColorRef, int> FCache;
};

} // namespace

// Data begins at the info header, without the 14-byte file header, and PixelOffset is counted from
// there; 0 means the rows follow the palette. HeightDivisor serves containers whose header height
// counts more than the picture: with 2, a stored height of 64 gives 32 rows. The caller takes over
// the surface in the result.
TDibImage DecodeDib(const Byte* Data, std::size_t Size, int HeightDivisor, std::size_t PixelOffset) {
    if (Size < 12) {
        Invalid();
    }
    const std::uint32_t HeaderSize = LeU32(Data);
    const bool Core = HeaderSize == 12;
    // After this check the fixed fields read below, up to offset 35, lie within Data.
    if (!Core && (HeaderSize < 40 || HeaderSize > Size)) {
        Invalid();
    }
    TDibImage Img;
    long long Width = 0, RawHeight = 0;
    std::uint32_t Compression = 0, ColorsUsed = 0;
    if (Core) {
        // The core header's sizes are unsigned 16-bit numbers, so such an image is never top-down.
        Width = LeU16(Data + 4);
        RawHeight = LeU16(Data + 6);
        Img.BitCount = LeU16(Data + 10);
    } else {
        Width = static_cast<std::int32_t>(LeU32(Data + 4));
        RawHeight = static_cast<std::int32_t>(LeU32(Data + 8));
        Img.BitCount = LeU16(Data + 14);
        Compression = LeU32(Data + 16);
        ColorsUsed = LeU32(Data + 32);
    }
    const bool TopDown = RawHeight < 0;
    // RawHeight is wider than the 32-bit field it came from, so negating even the lowest 32-bit
    // value does not overflow.
    const long long Height = (TopDown ? -RawHeight : RawHeight) / HeightDivisor;
    const int Bpp = Img.BitCount;
    if (Width <= 0 || Height <= 0 || (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32) ||
        (Compression != 0 && Compression != 3 && Compression != 6)) {
        Invalid();
    }
    // Uncompressed rows hold at most 8 pixels a byte; the rows' length is checked below.
    CheckPictureSize(Width, Height, Size, 8, InvalidBitmap);
    std::size_t Pos = HeaderSize;
    std::uint32_t Masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Without masks in the file, 16-bit pixels are read as five bits each of red, green and blue
    // with no alpha.
    if (Bpp == 16) {
        Masks[0] = 0x7C00;
        Masks[1] = 0x03E0;
        Masks[2] = 0x001F;
        Masks[3] = 0;
    }
    if (Compression == 3 || Compression == 6) {
        const std::size_t Count = Compression == 6 ? 4 : 3;
        // A header of 52 bytes or more contains the masks at offset 40; after a shorter one they
        // follow it directly. With a 40-byte header and three masks, Pos moves from 40 to 52,
        // whereas masks inside the header are already covered by its size.
        const std::size_t At = HeaderSize >= 52 ? 40 : HeaderSize;
        if (At + 4 * Count > Size) {
            Invalid();
        }
        for (std::size_t I = 0; I < Count; ++I) {
            Masks[I] = LeU32(Data + At + 4 * I);
        }
        if (Count == 3) {
            // The header has a fourth mask at offset 52 only if it is at least 56 bytes long;
            // otherwise there is no alpha.
            Masks[3] = HeaderSize >= 56 ? LeU32(Data + 52) : 0;
        }
        if (At == HeaderSize) {
            Pos += 4 * Count;
        }
    }
    // A count of 0 means a full palette up to 8 bits, such as 256 entries at 8 bits. Deeper images
    // need no palette, so a count given there only moves Pos past the table.
    const std::size_t Entries = Bpp <= 8 ? (ColorsUsed ? ColorsUsed : (std::size_t(1) << Bpp)) : ColorsUsed;
    const std::size_t EntrySize = Core ? 3 : 4;
    if (Entries > 256 && Bpp <= 8) {
        Invalid();
    }
    if (Bpp <= 8) {
        if (Pos + Entries * EntrySize > Size) {
            Invalid();
        }
        for (std::size_t I = 0; I < Entries; ++I) {
            const Byte* E = Data + Pos + I * EntrySize;
            // Palette entries are stored blue first. The fourth byte, absent from the core form,
            // is not used.
            Img.Palette.push_back(RGB(E[2], E[1], E[0]));
        }
    }
    Pos += Entries * EntrySize;
    // An offset given by the file replaces the computed position, so a gap between palette and
    // rows is allowed.
    if (PixelOffset != 0) {
        Pos = PixelOffset;
    }
    // Rows are rounded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes with one of padding.
    const std::size_t Stride = ((std::size_t(Width) * Bpp + 31) / 32) * 4;
    // Pos is tested first because Size - Pos is unsigned and would wrap round to a huge number.
    if (Pos > Size || Stride * std::size_t(Height) > Size - Pos) {
        Invalid();
    }
    Img.Width = static_cast<int>(Width);
    Img.Height = static_cast<int>(Height);
    Img.BytesUsed = Pos + Stride * std::size_t(Height);
    const bool MayHaveAlpha = Bpp == 32 || (Bpp == 16 && Masks[3] != 0);
    // Pixels are collected here before they go to the surface, because whether any alpha byte is
    // non-zero is known only after the last one has been read.
    std::vector<std::uint32_t> Pixels(std::size_t(Width) * Height);
    for (long long Row = 0; Row < Height; ++Row) {
        // The output runs from the top down, so for a bottom-up image of 3 rows, output row 0
        // reads stored row 2.
        const Byte* Src = Data + Pos + Stride * std::size_t(TopDown ? Row : Height - 1 - Row);
        std::uint32_t* Out = Pixels.data() + std::size_t(Row) * Width;
        for (long long X = 0; X < Width; ++X) {
            TColorRef C = 0;
            Byte A = 255;
            if (Bpp <= 8) {
                const std::size_t Bit = std::size_t(X) * Bpp;
                // The leftmost pixel sits in the high bits. At 4 bits, pixel 3 starts at bit 12,
                // that is in byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
                const unsigned Index = (Src[Bit / 8] >> (8 - Bpp - Bit % 8)) & ((1u << Bpp) - 1);
                // A file may declare fewer colours than its pixels can index; an index past the
                // palette becomes black instead of reading beyond it.
                C = Index < Img.Palette.size() ? Img.Palette[Index] : 0;
            } else if (Bpp == 24) {
                C = RGB(Src[X * 3 + 2], Src[X * 3 + 1], Src[X * 3]);
            } else {
                const std::uint32_t V = Bpp == 16 ? LeU16(Src + X * 2) : LeU32(Src + X * 4);
                C = RGB(MaskChannel(V, Masks[0]), MaskChannel(V, Masks[1]), MaskChannel(V, Masks[2]));
                // Without an alpha mask A is 0, not 255, so such an image does not set HasAlpha
                // and is made opaque below.
                A = Masks[3] ? MaskChannel(V, Masks[3]) : 0;
                Img.HasAlpha = Img.HasAlpha || A != 0;
            }
            Out[X] = (RefToPixel(C) & 0xFFFFFF) | (std::uint32_t(A) << 24);
        }
    }
    // Made only after the checks above, so a rejected image leaves no surface to release.
    Img.Surface = NewSurface(Img.Width, Img.Height, MayHaveAlpha);
    TPixelView View(Img.Surface);
    for (int Y = 0; Y < Img.Height; ++Y) {
        for (int X = 0; X < Img.Width; ++X) {
            std::uint32_t P = Pixels[std::size_t(Y) * Img.Width + X];
            // A 32-bit file whose alpha bytes are all zero carries no alpha: it is opaque.
            P = (MayHaveAlpha && Img.HasAlpha) ? Premultiply(P) : (P | 0xFF000000u);
            View.At(X, Y) = P;
        }
    }
    View.Dirty();
    return Img;
}

// ---- TBitmap

const TClassRef& TBitmap::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBitmap>(u"TBitmap", &TGraphic::StaticClass());
    return Ref;
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas draws on FSurface, so it goes before the surface is destroyed.
    FCanvas.reset();
    if (FSurface) {
        cairo_surface_destroy(FSurface);
    }
}

void TBitmap::Destroy() {
    FCanvas.reset();
    TGraphic::Destroy();
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        // The canvas is created on first request and may be bound to no surface yet; TakeSurface
        // rebinds it whenever the surface changes.
        FCanvas.reset(New<TCanvas>());
        FCanvas->SetSurface(FSurface);
        FCanvas->OnChange = TNotifyEvent(this, &TBitmap::CanvasChanged);
    }
    return FCanvas.get();
}

void TBitmap::CanvasChanged(TObject*) {
    Changed(this);
}

// Takes over the caller's reference to Surface, which must not be the one already held, since that
// is released first. The size is read from the surface, so nullptr makes the bitmap 0 by 0.
// Changed is left to the callers, which may have more state to set before anyone is told.
void TBitmap::TakeSurface(cairo_surface_t* Surface, TPixelFormat Format) {
    if (FSurface) {
        cairo_surface_destroy(FSurface);
    }
    FSurface = Surface;
    FPixelFormat = Format;
    FWidth = Surface ? cairo_image_surface_get_width(Surface) : 0;
    FHeight = Surface ? cairo_image_surface_get_height(Surface) : 0;
    if (FCanvas) {
        // Without this, an existing canvas would keep pointing at the surface just released.
        FCanvas->SetSurface(FSurface);
    }
}

void TBitmap::SetSize(int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (AWidth == FWidth && AHeight == FHeight) {
        return;
    }
    cairo_surface_t* NewOne = nullptr;
    // If either side is 0 there is no surface, and TakeSurface then sets both sides to 0:
    // SetSize(100, 0) leaves a bitmap of 0 by 0.
    if (AWidth > 0 && AHeight > 0) {
        const bool Alpha = FPixelFormat == pf32bit;
        NewOne = NewSurface(AWidth, AHeight, Alpha);
        // Area gained by growing is transparent in a 32-bit bitmap and white in others.
        FillSurface(NewOne, Alpha ? 0u : 0xFFFFFFFFu);
        if (FSurface) {
            cairo_t* Cr = cairo_create(NewOne);
            // SOURCE copies the alpha as it is, where the default operator would blend the old
            // pixels over the fill.
            cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(Cr, FSurface, 0, 0);
            // Limited to the overlap, because SOURCE would also write the emptiness beyond the old
            // picture over the fill.
            cairo_rectangle(Cr, 0, 0, std::min(FWidth, AWidth), std::min(FHeight, AHeight));
            cairo_fill(Cr);
            cairo_destroy(Cr);
        }
    }
    TakeSurface(NewOne, FPixelFormat);
    Changed(this);
}

std::uint32_t* TBitmap::ScanLine(int Row) {
    if (!FSurface || Row < 0 || Row >= FHeight) {
        throw EInvalidGraphicOperation(u"Scan line index out of range");
    }
    cairo_surface_flush(FSurface);
    cairo_surface_mark_dirty(FSurface);
    // Pixels are 32-bit words whatever PixelFormat says, and row 0 is the top one. The pointer is
    // valid until the surface is replaced, for instance by SetSize, SetPixelFormat or a load.
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(FSurface) +
                                            std::ptrdiff_t(Row) * cairo_image_surface_get_stride(FSurface));
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) {
        return;
    }
    const bool WasAlpha = FPixelFormat == pf32bit, IsAlpha = Value == pf32bit;
    // With no pixels to convert, only the format is recorded; SetSize later makes a surface to
    // suit it.
    if (!FSurface) {
        FPixelFormat = Value;
        Changed(this);
        return;
    }
    cairo_surface_t* NewOne = NewSurface(FWidth, FHeight, IsAlpha);
    {
        TPixelView From(FSurface), To(NewOne);
        for (int Y = 0; Y < FHeight; ++Y) {
            for (int X = 0; X < FWidth; ++X) {
                std::uint32_t P = WasAlpha ? (From.At(X, Y) | 0xFF000000u) : (From.At(X, Y) | 0xFF000000u);
                // Only pf1bit reduces colours here. For pf4bit and pf8bit the pixels keep their
                // full colours until SaveToStream matches them to a palette.
                if (Value == pf1bit) {
                    const TColorRef C = PixelToRef(P);
                    // The weights add up to 256, so the shift brings the sum back to 0 to 255.
                    // Pure red gives 255 * 77 / 256 = 76 and turns black; pure green gives 149 and
                    // turns white.
                    const int Luma = (GetRValue(C) * 77 + GetGValue(C) * 150 + GetBValue(C) * 29) >> 8;
                    P = Luma >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
                }
                To.At(X, Y) = P;
            }
        }
        To.Dirty();
    }
    TakeSurface(NewOne, Value);
    Changed(this);
}

void TBitmap::SetAlphaFormat(TAlphaFormat Value) {
    if (Value == FAlphaFormat) {
        return;
    }
    FAlphaFormat = Value;
    Changed(this);
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value == Monochrome()) {
        return;
    }
    // Leaving monochrome goes to pfDevice, not to the format held before, and the pixels stay
    // black and white.
    SetPixelFormat(Value ? pf1bit : pfDevice);
}

TColor TBitmap::TransparentColor() const {
    if (FTransparentMode == tmFixed) {
        return FTransparentColor;
    }
    TPixelView View(FSurface);
    if (!View.Valid()) {
        return clDefault;
    }
    // In automatic mode the bottom-left pixel names the transparent colour, so drawing there
    // changes what counts as transparent.
    const std::uint32_t P = View.At(0, FHeight - 1);
    return static_cast<TColor>(PixelToRef(View.HasAlpha() ? Unpremultiply(P) : P) & 0xFFFFFF);
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) {
        return;
    }
    FTransparentColor = Value;
    // The mode follows the colour: clDefault returns to the automatic rule, and any other colour
    // fixes it.
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) {
        return;
    }
    if (Value == tmAuto) {
        SetTransparentColor(clDefault);
        return;
    }
    // Fixes the colour the automatic rule finds now, so later drawing in the corner no longer
    // affects it.
    SetTransparentColor(TransparentColor());
}

void TBitmap::Mask(TColor TransparentColor) {
    if (!FSurface) {
        return;
    }
    // The colour is resolved to plain RGB and compared without alpha, so a pixel matches whatever
    // its opacity.
    const std::uint32_t Key = RefToPixel(ColorToRGB(TransparentColor)) & 0xFFFFFF;
    cairo_surface_t* NewOne = NewSurface(FWidth, FHeight, false);
    {
        TPixelView From(FSurface), To(NewOne);
        for (int Y = 0; Y < FHeight; ++Y) {
            for (int X = 0; X < FWidth; ++X) {
                const std::uint32_t P = (From.HasAlpha() ? Unpremultiply(From.At(X, Y)) : From.At(X, Y)) & 0xFFFFFF;
                // Matching pixels become white and the rest black; the result replaces the picture
                // itself.
                To.At(X, Y) = P == Key ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
        To.Dirty();
    }
    TakeSurface(NewOne, pf1bit);
    Changed(this);
}

void TBitmap::Assign(const TPersistent* Source) {
    if (!Source) {
        // Assigning nullptr empties the picture but keeps its pixel format.
        TakeSurface(nullptr, FPixelFormat);
        Changed(this);
        return;
    }
    const auto* Src = dynamic_cast<const TBitmap*>(Source);
    if (!Src) {
        TGraphic::Assign(Source);
        return;
    }
    if (Src == this) {
        return;
    }
    cairo_surface_t* Copy = nullptr;
    if (Src->FSurface) {
        // The pixels are copied, not shared, so drawing on one bitmap does not show in the other.
        Copy = NewSurface(Src->FWidth, Src->FHeight, Src->FPixelFormat == pf32bit);
        cairo_t* Cr = cairo_create(Copy);
        cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(Cr, Src->FSurface, 0, 0);
        cairo_paint(Cr);
        cairo_destroy(Cr);
    }
    TakeSurface(Copy, Src->FPixelFormat);
    FAlphaFormat = Src->FAlphaFormat;
    FTransparentMode = Src->FTransparentMode;
    FTransparentColor = Src->FTransparentColor;
    FPalette = Src->FPalette;
    FHandleType = Src->FHandleType;
    SetTransparent(Src->Transparent());
    Changed(this);
}

void TBitmap::AssignTo(TPersistent* Dest) const {
    TGraphic::AssignTo(Dest);
}

void TBitmap::Draw(TCanvas& ACanvas, const TRect& R) {
    if (Empty()) {
        return;
    }
    HDC Src = Canvas();
    // The transparent colour takes precedence: a 32-bit bitmap marked Transparent is drawn by
    // colour key, without its alpha. Alpha is used next, if the format has it and it is not
    // ignored, and only the plain stretch follows the target's CopyMode.
    if (Transparent()) {
        TransparentBlt(&ACanvas, R.Left, R.Top, R.Width(), R.Height(), Src, 0, 0, FWidth, FHeight,
                       ColorToRGB(TransparentColor()));
        return;
    }
    if (FPixelFormat == pf32bit && FAlphaFormat != afIgnored) {
        TBlendFunction Blend;
        Blend.AlphaFormat = AC_SRC_ALPHA;
        AlphaBlend(&ACanvas, R.Left, R.Top, R.Width(), R.Height(), Src, 0, 0, FWidth, FHeight, Blend);
        return;
    }
    StretchBlt(&ACanvas, R.Left, R.Top, R.Width(), R.Height(), Src, 0, 0, FWidth, FHeight, ACanvas.CopyMode());
}

void TBitmap::DrawTransparent(TCanvas& ACanvas, const TRect& R, Byte Opacity) {
    if (Empty()) {
        return;
    }
    TBlendFunction Blend;
    Blend.SourceConstantAlpha = Opacity;
    // With usable alpha, Opacity is applied on top of each pixel's own; otherwise it alone
    // decides. The transparent colour plays no part here.
    Blend.AlphaFormat = (FPixelFormat == pf32bit && FAlphaFormat != afIgnored) ? AC_SRC_ALPHA : 0;
    AlphaBlend(&ACanvas, R.Left, R.Top, R.Width(), R.Height(), Canvas(), 0, 0, FWidth, FHeight, Blend);
}

void TBitmap::LoadFromStream(TStream& Stream) {
    const Int64 Start = Stream.Position();
    const Int64 Available = std::max<Int64>(0, Stream.Size() - Start);
    // The length of the image is not known before decoding, so everything left in the stream is
    // read and the position is corrected afterwards.
    TBytes Data(static_cast<std::size_t>(Available));
    if (Available > 0) {
        Stream.ReadBuffer(Data.data(), Available);
    }
    // The shortest acceptable input is the 14-byte file header plus a 12-byte core header. As with
    // a decoding error below, the stream goes back to where it stood before the exception leaves.
    if (Data.size() < 14 + 12 || Data[0] != 'B' || Data[1] != 'M') {
        Stream.SetPosition(Start);
        Invalid();
    }
    const std::uint32_t OffBits = LeU32(Data.data() + 10);
    // The file counts this offset from its own start and DecodeDib from the info header, so 54
    // becomes 40. A value below 26 would point into the headers and is replaced by 0, which lets
    // DecodeDib work out the position.
    const std::size_t PixelOffset = OffBits >= 14 + 12 ? OffBits - 14 : 0;
    TDibImage Img;
    try {
        Img = DecodeDib(Data.data() + 14, Data.size() - 14, 1, PixelOffset);
    } catch (...) {
        Stream.SetPosition(Start);
        throw;
    }
    // Leaves the stream just after the pixel rows, so data stored behind the picture can be read
    // next.
    Stream.SetPosition(Start + static_cast<Int64>(std::min(Data.size(), 14 + Img.BytesUsed)));
    const TPixelFormat Format = FormatOfBits(Img.BitCount);
    if (Format == pf32bit && !Img.HasAlpha) {
        // An opaque 32-bit file keeps its depth but carries no alpha: store it opaque.
        cairo_surface_t* Opaque = NewSurface(Img.Width, Img.Height, true);
        cairo_t* Cr = cairo_create(Opaque);
        cairo_set_source_surface(Cr, Img.Surface, 0, 0);
        cairo_paint(Cr);
        cairo_destroy(Cr);
        cairo_surface_destroy(Img.Surface);
        Img.Surface = Opaque;
    }
    // Reached only after a successful decode, so a bad file leaves the present picture in place.
    // The bitmap now owns the surface.
    TakeSurface(Img.Surface, Format);
    FAlphaFormat = (Format == pf32bit && Img.HasAlpha) ? afDefined : afIgnored;
    // Kept so that saving at the same depth reuses the file's palette in its order; empty for
    // images above 8 bits.
    FPalette = Img.Palette;
    Changed(this);
}

void TBitmap::LoadFromClipboardFormat(Word Format, const TBytes& Data) {
    if (Format != ClipboardFormat) {
        TGraphic::LoadFromClipboardFormat(Format, Data);
        return;
    }
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    Stream->WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    // Writing left the position at the end, and LoadFromStream reads from the current position.
    Stream->SetPosition(0);
    LoadFromStream(*Stream);
}

void TBitmap::SaveToClipboardFormat(Word& Format, TBytes& Data) {
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    SaveToStream(*Stream);
    const auto* Bytes = static_cast<const Byte*>(Stream->Memory());
    Data.assign(Bytes, Bytes + Stream->Size());
    Format = ClipboardFormat;
}

void TBitmap::SaveToStream(TStream& Stream) {
    const int Bits = Empty() ? 24 : BitsOf(FPixelFormat);
    TBytes Out;
    TPixelView View(FSurface);
    std::vector<TColorRef> Palette;
    std::unique_ptr<TPaletteMapper> Mapper;
    // The row loop below uses Mapper without a test: at 8 bits or fewer it has rows to write only
    // when there is a surface, and then Mapper exists.
    if (Bits <= 8 && View.Valid()) {
        Mapper = std::make_unique<TPaletteMapper>(FPalette, View, Bits);
        Palette = Mapper->Colors();
    }
    const std::size_t Stride = ((std::size_t(FWidth) * Bits + 31) / 32) * 4;
    const std::size_t ImageSize = Stride * FHeight;
    // The file header, the info header and 4 bytes per palette colour: 54 without a palette and
    // 1078 with 256 colours.
    const std::uint32_t OffBits = 14 + 40 + static_cast<std::uint32_t>(Palette.size() * 4);
    Out.reserve(OffBits + ImageSize);
    Out.push_back('B');
    Out.push_back('M');
    PutLe32(Out, OffBits + static_cast<std::uint32_t>(ImageSize));
    PutLe32(Out, 0);
    PutLe32(Out, OffBits);
    PutLe32(Out, 40);
    PutLe32(Out, static_cast<std::uint32_t>(FWidth));
    // A positive height declares bottom-up rows, which is the order the loop below writes them in.
    PutLe32(Out, static_cast<std::uint32_t>(FHeight));
    PutLe16(Out, 1);
    PutLe16(Out, static_cast<std::uint16_t>(Bits));
    PutLe32(Out, 0);
    PutLe32(Out, static_cast<std::uint32_t>(ImageSize));
    PutLe32(Out, 3780); // 96 DPI in pixels per metre
    PutLe32(Out, 3780);
    PutLe32(Out, static_cast<std::uint32_t>(Palette.size()));
    PutLe32(Out, 0);
    for (TColorRef C : Palette) {
        Out.push_back(GetBValue(C));
        Out.push_back(GetGValue(C));
        Out.push_back(GetRValue(C));
        Out.push_back(0);
    }
    for (int Row = FHeight - 1; Row >= 0; --Row) {
        const std::size_t RowStart = Out.size();
        // The zero fill supplies the row padding and the clear bits that the |= below builds on.
        // Dst is taken afterwards, since resizing may move the buffer.
        Out.resize(RowStart + Stride, 0);
        Byte* Dst = Out.data() + RowStart;
        for (int X = 0; X < FWidth; ++X) {
            const std::uint32_t Raw = View.At(X, Row);
            const std::uint32_t P = View.HasAlpha() ? Unpremultiply(Raw) : (Raw | 0xFF000000u);
            if (Bits <= 8) {
                const unsigned Index = static_cast<unsigned>(Mapper->IndexOf(PixelToRef(P) & 0xFFFFFF));
                const std::size_t Bit = std::size_t(X) * Bits;
                // Mirrors the reading in DecodeDib: at 1 bit, pixel 10 goes to byte 1 with a shift
                // of 8 - 1 - 2 = 5.
                Dst[Bit / 8] |= static_cast<Byte>(Index << (8 - Bits - Bit % 8));
            } else if (Bits == 24) {
                Dst[X * 3] = P & 0xFF;
                Dst[X * 3 + 1] = (P >> 8) & 0xFF;
                Dst[X * 3 + 2] = (P >> 16) & 0xFF;
            } else {
                // The alpha written is straight, with the multiplication undone above; DecodeDib
                // applies it again on loading.
                std::memcpy(Dst + X * 4, &P, 4);
            }
        }
    }
    Stream.WriteBuffer(Out);
}

// ---- PNG dumps for looking at test results

namespace {

void WritePng(cairo_surface_t* Surface, const String& FileName) {
    // An empty bitmap has no surface and ends here.
    if (!Surface) {
        throw EInvalidGraphic(u"Nothing to save in " + FileName);
    }
    // Drawing that cairo still holds back must reach the pixels before they are written out.
    cairo_surface_flush(Surface);
    if (cairo_surface_write_to_png(Surface, Utf16ToUtf8(FileName).c_str()) != CAIRO_STATUS_SUCCESS) {
        throw EInvalidGraphic(u"Cannot write " + FileName);
    }
}

} // namespace

void SaveSurfacePng(TCanvas& Canvas, const String& FileName) {
    WritePng(Canvas.Surface(), FileName);
}

void SaveSurfacePng(TBitmap& Bitmap, const String& FileName) {
    WritePng(Bitmap.Surface(), FileName);
}

} // namespace kx
