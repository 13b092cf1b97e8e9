// Icon.cpp: TIcon and its file format: a 6-byte header (reserved 0, type 1 icon or 2 cursor,
// image count), 16-byte directory entries (width, height, colour count, reserved, planes or
// hot-spot x, bit count or hot-spot y, byte count, offset) and the images: a DIB whose header
// height is twice the image height (colour rows, then a 1-bit AND mask) or a whole PNG file.
#include "platform/graphics/Icon.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kx {

namespace {

// Turns icon and cursor files into owned cairo surfaces and back, and draws the surface that suits
// a target rectangle. Loading reads the rest of the stream, checks the whole directory, decodes
// each image into a temporary list and only then replaces the icon's contents. Saving encodes the
// images first, because the directory needs their sizes and offsets. The image list and the
// current index change together: an empty icon has index -1, and loading or adding lets BestImage
// pick one. Clear and CopyFrom do not call Changed; their callers do.
const String InvalidIcon = u"Icon image is not valid";

constexpr Byte PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The SOURCE operator replaces the target pixels, alpha included, instead of blending over them.
// The caller owns the returned surface.
cairo_surface_t* CopySurface(cairo_surface_t* Source) {
    cairo_surface_t* Copy = NewImageSurface(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(Source),
                                            cairo_image_surface_get_height(Source));
    cairo_t* Cr = cairo_create(Copy);
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, Source, 0, 0);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    return Copy;
}

// A BMP-based icon image: colours, then the AND mask (1 = transparent) unless alpha is given.
cairo_surface_t* DecodeIconDib(const Byte* Data, std::size_t Size, int& BitCount) {
    TDibImage Dib;
    try {
        Dib = DecodeDib(Data, Size, 2, 0);
    } catch (const EInvalidGraphic&) {
        throw EInvalidGraphic(InvalidIcon);
    }
    BitCount = Dib.BitCount;
    cairo_surface_t* Colors = Dib.Surface;
    cairo_surface_t* Result = nullptr;
    // Colors is a raw pointer, so it has to be freed by hand if the second surface cannot be made.
    try {
        Result = NewImageSurface(CAIRO_FORMAT_ARGB32, Dib.Width, Dib.Height);
    } catch (...) {
        cairo_surface_destroy(Colors);
        throw;
    }
    // Mask rows hold one bit per pixel, padded to 4 bytes: a width of 48 gives (48 + 31) / 32 = 2
    // words, so 8 bytes.
    const std::size_t MaskStride = ((std::size_t(Dib.Width) + 31) / 32) * 4;
    // The mask follows directly after the colour data. If the bytes end before a full mask, none
    // is used and the pixels without alpha all become opaque.
    const bool HasMask = Dib.BytesUsed + MaskStride * Dib.Height <= Size;
    {
        TPixelView From(Colors), To(Result);
        for (int Y = 0; Y < Dib.Height; ++Y) {
            // Mask rows are stored bottom-up, so picture row 0 reads the last one.
            const Byte* MaskRow = Data + Dib.BytesUsed + MaskStride * std::size_t(Dib.Height - 1 - Y);
            for (int X = 0; X < Dib.Width; ++X) {
                const std::uint32_t P = From.At(X, Y);
                if (Dib.HasAlpha) {
                    To.At(X, Y) = P;
                    continue;
                }
                // The leftmost pixel is the highest bit: X = 10 reads byte 1, bit 5. HasMask is
                // tested first, which keeps the read inside Data.
                const bool Transparent = HasMask && ((MaskRow[X / 8] >> (7 - X % 8)) & 1);
                To.At(X, Y) = Transparent ? 0u : (P | 0xFF000000u);
            }
        }
        To.Dirty();
    }
    cairo_surface_destroy(Colors);
    return Result;
}

// The pixels an image's own header declares (PNG: its IHDR; DIB: its header, half the height being
// the mask), each side clamped just past what a surface holds; -1 when the bytes cannot start an
// image, so a broken entry is refused before any image is decoded.
std::int64_t DeclaredPixels(const Byte* Image, std::size_t Bytes) {
    // The sign is dropped in 64 bits, so even the lowest 32-bit value has a positive counterpart,
    // and the clamp keeps the product of two sides from overflowing.
    auto Side = [](std::int64_t V) { return std::min<std::int64_t>(V < 0 ? -V : V, MaxSurfaceSide + 1); };
    // Reading 8 bytes here relies on CheckIconDirectory having refused shorter entries.
    if (std::memcmp(Image, PngSignature, 8) == 0) {
        auto BigEndian32 = [](const Byte* P) { return std::int64_t(P[0]) << 24 | P[1] << 16 | P[2] << 8 | P[3]; };
        // Width and height sit at bytes 16 and 20, after the signature and the IHDR chunk's length
        // and type, so 24 bytes are needed.
        return Bytes < 24 ? -1 : Side(BigEndian32(Image + 16)) * Side(BigEndian32(Image + 20));
    }
    if (Bytes < 12) {
        return -1;
    }
    const std::uint32_t HeaderSize = LeU32(Image);
    // The 12-byte header form has 16-bit sides; a stored height of 64 means 32 picture rows, the
    // rest being the mask.
    if (HeaderSize == 12) {
        return Side(LeU16(Image + 4)) * Side(LeU16(Image + 6) / 2);
    }
    if (HeaderSize < 40 || HeaderSize > Bytes) {
        return -1;
    }
    // The height is made signed before it is halved, since a DIB may give a negative height for
    // top-down rows; Side then drops the sign.
    return Side(static_cast<std::int32_t>(LeU32(Image + 4))) * Side(static_cast<std::int32_t>(LeU32(Image + 8)) / 2);
}

// Every directory entry must lie inside Data and start an image, and the images together must
// stay within the picture size limit: entries may all point at the same image, so that is checked
// for the whole icon, before anything is decoded.
void CheckIconDirectory(const TBytes& Data, std::size_t Images) {
    std::int64_t Pixels = 0;
    for (std::size_t I = 0; I < Images; ++I) {
        const Byte* E = Data.data() + 6 + I * 16;
        const std::size_t Bytes = LeU32(E + 8), Offset = LeU32(E + 12);
        // Offset is tested first so that the subtraction cannot wrap. With 100 bytes of data and
        // offset 40, a length of 61 fails because only 60 remain.
        if (Offset > Data.size() || Bytes > Data.size() - Offset || Bytes < 8) {
            throw EInvalidGraphic(InvalidIcon);
        }
        const std::int64_t Declared = DeclaredPixels(Data.data() + Offset, Bytes);
        Pixels += Declared;
        // The sum is tested after each entry, so it stops just past the limit. A Declared of -1
        // has been added by then, but it throws here too.
        if (Declared < 0 || Pixels > MaxPicturePixels) {
            throw EInvalidGraphic(InvalidIcon);
        }
    }
}

// Builds the form DecodeIconDib reads: a 40-byte header, 32-bit colour rows from the bottom up,
// then the mask rows in the same order.
TBytes EncodeIconDib(cairo_surface_t* Surface) {
    TPixelView View(Surface);
    const int W = View.Width(), H = View.Height();
    TBytes Out;
    PutLe32(Out, 40);
    PutLe32(Out, static_cast<std::uint32_t>(W));
    PutLe32(Out, static_cast<std::uint32_t>(H * 2));
    PutLe16(Out, 1);
    PutLe16(Out, 32);
    PutLe32(Out, 0);
    const std::size_t MaskStride = ((std::size_t(W) + 31) / 32) * 4;
    // For 16 x 16 this is 1024 colour bytes plus 16 mask rows of 4 bytes, 1088 in all.
    PutLe32(Out, static_cast<std::uint32_t>(std::size_t(W) * H * 4 + MaskStride * H));
    for (int I = 0; I < 4; ++I) {
        PutLe32(Out, 0);
    }
    for (int Y = H - 1; Y >= 0; --Y) {
        for (int X = 0; X < W; ++X) {
            // The surface holds premultiplied colour, while the file gets plain colour with
            // separate alpha.
            PutLe32(Out, Unpremultiply(View.At(X, Y)));
        }
    }
    for (int Y = H - 1; Y >= 0; --Y) {
        TBytes Row(MaskStride, 0);
        for (int X = 0; X < W; ++X) {
            // Only fully transparent pixels set a mask bit; partly transparent ones rely on their
            // alpha. X = 10 sets 0x20 in byte 1.
            if ((View.At(X, Y) >> 24) == 0) {
                Row[X / 8] |= static_cast<Byte>(0x80 >> (X % 8));
            }
        }
        Out.insert(Out.end(), Row.begin(), Row.end());
    }
    return Out;
}

} // namespace

const TClassRef& TIcon::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TIcon>(u"TIcon", &TGraphic::StaticClass());
    return Ref;
}

TIcon::~TIcon() {
    Clear();
}

void TIcon::Clear() {
    for (TImage& I : FImages) {
        cairo_surface_destroy(I.Surface);
    }
    FImages.clear();
    FCurrent = -1;
}

int TIcon::Width() const {
    return FCurrent >= 0 ? FImages[FCurrent].Width : 0;
}
int TIcon::Height() const {
    return FCurrent >= 0 ? FImages[FCurrent].Height : 0;
}

void TIcon::SetWidth(int) {
    throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}
void TIcon::SetHeight(int) {
    throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}

// An index out of range is ignored without an error, and choosing the current image again sends no
// notification.
void TIcon::SetCurrentImage(int Index) {
    if (Index < 0 || Index >= ImageCount() || Index == FCurrent) {
        return;
    }
    FCurrent = Index;
    Changed(this);
}

// Distance is the width difference plus the height difference. For 32 x 32, images of 16 x 16 and
// 48 x 48 both score 32, so the higher BitCount wins; if that is equal too, the earlier image
// stays.
int TIcon::BestImage(int AWidth, int AHeight) const {
    int Best = -1;
    for (int I = 0; I < ImageCount(); ++I) {
        if (Best < 0) {
            Best = I;
            continue;
        }
        const int D = std::abs(FImages[I].Width - AWidth) + std::abs(FImages[I].Height - AHeight);
        const int BestD = std::abs(FImages[Best].Width - AWidth) + std::abs(FImages[Best].Height - AHeight);
        if (D < BestD || (D == BestD && FImages[I].BitCount > FImages[Best].BitCount)) {
            Best = I;
        }
    }
    return Best;
}

int TIcon::AddImage(TBitmap* Bitmap, bool AsPng, TPoint HotSpot) {
    if (!Bitmap || Bitmap->Empty()) {
        throw EInvalidGraphicOperation(u"Cannot add an empty image to an icon");
    }
    TImage Img;
    Img.Surface = NewImageSurface(CAIRO_FORMAT_ARGB32, Bitmap->Width(), Bitmap->Height());
    cairo_t* Cr = cairo_create(Img.Surface);
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, Bitmap->Surface(), 0, 0);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    Img.Width = Bitmap->Width();
    Img.Height = Bitmap->Height();
    // A directory entry has one byte per side and cannot state 256, and images that large are
    // stored as PNG whatever AsPng says.
    Img.Png = AsPng || Img.Width >= 256 || Img.Height >= 256;
    Img.HotSpot = HotSpot;
    FImages.push_back(Img);
    // The choice is made anew, so an index set earlier through SetCurrentImage may be lost. The
    // new image, whose index is returned, need not become the current one.
    FCurrent = BestImage(32, 32);
    Changed(this);
    return ImageCount() - 1;
}

// Source must be a different icon, because Clear runs first; Assign checks this.
void TIcon::CopyFrom(const TIcon& Source) {
    Clear();
    for (const TImage& I : Source.FImages) {
        TImage Copy = I;
        // The struct copy still points at the source's surface. Each icon destroys its own
        // surfaces, so the pointer must be replaced before the copy is stored.
        Copy.Surface = CopySurface(I.Surface);
        FImages.push_back(Copy);
    }
    FCurrent = Source.FCurrent;
    FCursor = Source.FCursor;
}

void TIcon::Assign(const TPersistent* Source) {
    if (!Source) {
        Clear();
        Changed(this);
        return;
    }
    if (const auto* Src = dynamic_cast<const TIcon*>(Source)) {
        if (Src != this) {
            CopyFrom(*Src);
            Changed(this);
        }
        return;
    }
    TGraphic::Assign(Source);
}

void TIcon::AssignTo(TPersistent* Dest) const {
    if (auto* Bmp = dynamic_cast<TBitmap*>(Dest)) {
        Bmp->SetPixelFormat(pf32bit);
        Bmp->SetAlphaFormat(afDefined);
        // Dropping the old pixels first means that an icon with no image leaves an empty bitmap
        // behind.
        Bmp->SetSize(0, 0);
        if (FCurrent < 0) {
            return;
        }
        Bmp->SetSize(Width(), Height());
        cairo_t* Cr = cairo_create(Bmp->Surface());
        cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(Cr, FImages[FCurrent].Surface, 0, 0);
        cairo_paint(Cr);
        cairo_destroy(Cr);
        Bmp->SetModified(true);
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TIcon::LoadFromStream(TStream& Stream) {
    const Int64 Start = Stream.Position();
    const Int64 Count = std::max<Int64>(0, Stream.Size() - Start);
    TBytes Data(static_cast<std::size_t>(Count));
    if (Count > 0) {
        Stream.ReadBuffer(Data.data(), Count);
    }
    std::vector<TImage> Loaded;
    bool Cursor = false;
    // End tracks the furthest byte used. One image of 1128 bytes at offset 22 gives 1150, and the
    // stream is left there, not at its end.
    std::size_t End = 6;
    try {
        if (Data.size() < 6 || LeU16(Data.data()) != 0 ||
            (LeU16(Data.data() + 2) != 1 && LeU16(Data.data() + 2) != 2)) {
            throw EInvalidGraphic(InvalidIcon);
        }
        Cursor = LeU16(Data.data() + 2) == 2;
        const std::size_t Images = LeU16(Data.data() + 4);
        if (Images == 0 || 6 + Images * 16 > Data.size()) {
            throw EInvalidGraphic(InvalidIcon);
        }
        End = 6 + Images * 16;
        // This must come before the loop, which reads at each Offset without checking bounds
        // again.
        CheckIconDirectory(Data, Images);
        for (std::size_t I = 0; I < Images; ++I) {
            const Byte* E = Data.data() + 6 + I * 16;
            const std::size_t Bytes = LeU32(E + 8), Offset = LeU32(E + 12);
            End = std::max(End, Offset + Bytes);
            TImage Img;
            if (std::memcmp(Data.data() + Offset, PngSignature, 8) == 0) {
                try {
                    Img.Surface = DecodePng(Data.data() + Offset, Bytes);
                } catch (const EInvalidGraphic&) {
                    throw EInvalidGraphic(InvalidIcon);
                }
                Img.Png = true;
            } else {
                Img.Surface = DecodeIconDib(Data.data() + Offset, Bytes, Img.BitCount);
            }
            // Once in Loaded, the surface is freed by the catch block if a later entry fails.
            Loaded.push_back(Img);
            // Sizes come from the decoded surface; the directory's width and height bytes are not
            // consulted.
            Loaded.back().Width = cairo_image_surface_get_width(Img.Surface);
            Loaded.back().Height = cairo_image_surface_get_height(Img.Surface);
            if (Cursor) {
                Loaded.back().HotSpot = {LeU16(E + 4), LeU16(E + 6)};
            }
        }
    } catch (...) {
        for (TImage& Img : Loaded) {
            cairo_surface_destroy(Img.Surface);
        }
        // A failed load puts the stream back where it began, and the icon keeps its earlier images
        // because nothing has been replaced yet.
        Stream.SetPosition(Start);
        throw;
    }
    Clear();
    FImages = std::move(Loaded);
    FCursor = Cursor;
    FCurrent = BestImage(32, 32);
    Stream.SetPosition(Start + static_cast<Int64>(std::min(End, Data.size())));
    Changed(this);
}

void TIcon::SaveToStream(TStream& Stream) {
    if (FImages.empty()) {
        throw EInvalidGraphicOperation(u"Invalid image");
    }
    std::vector<TBytes> Blobs;
    for (const TImage& Img : FImages) {
        Blobs.push_back(Img.Png ? EncodePng(Img.Surface) : EncodeIconDib(Img.Surface));
    }
    TBytes Out;
    PutLe16(Out, 0);
    PutLe16(Out, FCursor ? 2 : 1);
    PutLe16(Out, static_cast<std::uint16_t>(FImages.size()));
    // Image data starts after the directory: with two images, the first lies at 6 + 32 = 38.
    std::uint32_t Offset = static_cast<std::uint32_t>(6 + 16 * FImages.size());
    for (std::size_t I = 0; I < FImages.size(); ++I) {
        const TImage& Img = FImages[I];
        // A side of 256 or more is written as 0, since it does not fit in a byte.
        Out.push_back(Img.Width >= 256 ? 0 : static_cast<Byte>(Img.Width));
        Out.push_back(Img.Height >= 256 ? 0 : static_cast<Byte>(Img.Height));
        Out.push_back(0);
        Out.push_back(0);
        // These two words hold the hot spot for a cursor, and one plane and 32 bits for an icon.
        PutLe16(Out, FCursor ? static_cast<std::uint16_t>(Img.HotSpot.X) : 1);
        PutLe16(Out, FCursor ? static_cast<std::uint16_t>(Img.HotSpot.Y) : 32);
        PutLe32(Out, static_cast<std::uint32_t>(Blobs[I].size()));
        PutLe32(Out, Offset);
        Offset += static_cast<std::uint32_t>(Blobs[I].size());
    }
    for (const TBytes& B : Blobs) {
        Out.insert(Out.end(), B.begin(), B.end());
    }
    Stream.WriteBuffer(Out);
}

void TIcon::Draw(TCanvas& ACanvas, const TRect& R) {
    DrawTransparent(ACanvas, R, 255);
}

void TIcon::DrawTransparent(TCanvas& ACanvas, const TRect& R, Byte Opacity) {
    // The current image is used only when the target has exactly its size; any other size takes
    // the nearest image, even if another was set as current.
    const int Index = (R.Width() == Width() && R.Height() == Height()) ? FCurrent : BestImage(R.Width(), R.Height());
    cairo_t* Cr = TCanvasAccess::Cr(ACanvas);
    if (Index < 0 || !Cr || R.IsEmpty()) {
        return;
    }
    const TImage& Img = FImages[Index];
    cairo_save(Cr);
    cairo_rectangle(Cr, R.Left, R.Top, R.Width(), R.Height());
    // Painting fills the whole clip, so the clip confines it to R. The restore below undoes clip
    // and scale.
    cairo_clip(Cr);
    cairo_translate(Cr, R.Left, R.Top);
    cairo_scale(Cr, double(R.Width()) / Img.Width, double(R.Height()) / Img.Height);
    cairo_set_source_surface(Cr, Img.Surface, 0, 0);
    const bool Scaled = R.Width() != Img.Width || R.Height() != Img.Height;
    // At natural size nearest sampling keeps the pixels exact; smoothing is used only when
    // scaling.
    cairo_pattern_set_filter(cairo_get_source(Cr), Scaled ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(Cr, Opacity / 255.0);
    cairo_restore(Cr);
}

} // namespace kx
