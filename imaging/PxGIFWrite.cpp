// PxGIFWrite.cpp: encoding frames' bitmaps and writing a GIF data stream.
#include "imaging/PxColorReduction.h"
#include "imaging/PxGIF.h"
#include "imaging/PxGIFInternal.h"
#include "imaging/PxGIFLzw.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace kx {

namespace {

// Codes frame bitmaps as GIF image data and writes a whole picture as a GIF byte stream.
// TGIFWriter::Write drives it: EncodeAllFrames first gives image data to the frames that lack it,
// then refreshes the frames' extensions, which look up the transparent colour in the colour map
// that encoding made. The header goes out only after that, because those steps can change the
// version, the screen size and the global colour map. The Put functions append to one buffer, with
// 16-bit numbers low byte first.
void Put16(TBytes& Out, int V) {
    Out.push_back(static_cast<Byte>(V));
    Out.push_back(static_cast<Byte>(V >> 8));
}

void PutBytes(TBytes& Out, const void* P, std::size_t N) {
    const auto* B = static_cast<const Byte*>(P);
    Out.insert(Out.end(), B, B + N);
}

// Writes Count entries of three bytes each. A GIF table must hold a power of two entries, so
// callers pass a copy whose Count is already rounded up.
void PutColorTable(TBytes& Out, const TGIFColorTable& Table) {
    PutBytes(Out, Table.Colors.data(), std::size_t(Table.Count) * 3);
}

// Each piece gets a length byte, so a 600-byte block goes out as 255, 255 and 90 bytes. An empty
// block writes nothing, which matters because a zero length would end the chain; the single zero
// after the loop does that.
void PutSubBlocks(TBytes& Out, const std::vector<TBytes>& Blocks) {
    for (const TBytes& B : Blocks) {
        for (std::size_t At = 0; At < B.size(); At += 255) {
            const std::size_t N = std::min<std::size_t>(255, B.size() - At);
            Out.push_back(static_cast<Byte>(N));
            PutBytes(Out, B.data() + At, N);
        }
    }
    Out.push_back(0);
}

// Lines in the 8-bit code page; a line longer than a sub-block goes on in the next ones.
void PutSubBlockTexts(TBytes& Out, const std::vector<String>& Lines) {
    std::vector<TBytes> Blocks;
    for (const String& Line : Lines) {
        const AnsiString Text = StringToAnsi(Line);
        Blocks.emplace_back(Text.begin(), Text.end());
    }
    PutSubBlocks(Out, Blocks);
}

void PutExtension(TBytes& Out, TExtension& E) {
    // Indexed by ExtType, so the order must match the enumeration: graphic control, plain text,
    // application, comment.
    static constexpr Byte Labels[] = {0xF9, 0x01, 0xFF, 0xFE};
    Out.push_back('!');
    Out.push_back(Labels[E.ExtType]);
    switch (E.ExtType) {
    case etGraphic:
        // The structure is copied as it lies in memory and nothing is added after it, so its
        // layout must be exactly that of the file, size byte and terminator included.
        PutBytes(Out, &E.GCE, sizeof(E.GCE));
        break;
    case etPlainText:
        PutBytes(Out, &E.PTE, sizeof(E.PTE));
        PutSubBlocks(Out, E.Data);
        break;
    case etApplication:
        E.APPE.BlockSize = 11; // what follows is always the 11 identifier bytes
        PutBytes(Out, &E.APPE, sizeof(E.APPE));
        PutSubBlocks(Out, E.Data);
        break;
    case etComment:
        PutSubBlockTexts(Out, E.Lines);
        break;
    }
}

} // namespace

// Takes a BMP file apart by its fixed header offsets, codes its pixels and makes the result the
// frame's image. Only 1, 4 and 8 bit bitmaps are accepted, as GIF pixels are palette indexes.
void TPxGIFFrame::EncodeBitmapStream(TStream& Bmp) {
    Bmp.SetPosition(0);
    const TBytes B = [&] {
        TBytes Bytes(static_cast<std::size_t>(Bmp.Size()));
        Bmp.ReadBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
        return Bytes;
    }();
    auto U32 = [&](std::size_t P) { return B[P] | B[P + 1] << 8 | B[P + 2] << 16 | std::uint32_t(B[P + 3]) << 24; };
    // 54 bytes are the 14-byte file header and the 40-byte info header; the fixed offsets read
    // below, up to byte 49, lie within them.
    if (B.size() < 54) {
        GIFError(u"GIF image encoding error");
    }
    const int Bits = B[28] | B[29] << 8;
    const int Entries = Bits == 1 ? 2 : Bits == 4 ? 16 : Bits == 8 ? 256 : 0;
    if (Entries == 0) {
        GIFError(u"GIF image encoding error");
    }
    const int W = static_cast<int>(U32(18));
    const int H = static_cast<int>(U32(22));
    const std::uint32_t Used = U32(46);
    // A used count of zero, or one not below the maximum, means a full palette: at 8 bits, 16
    // gives 16 entries and 0 gives 256.
    const int Count = Used > 0 && Used < std::uint32_t(Entries) ? static_cast<int>(Used) : Entries;
    // The palette follows the info header, whose size is stored at offset 14: a 40-byte header
    // puts it at 54.
    const std::size_t Palette = 14 + U32(14);
    const TLzwImage Lzw{W, H, Bits};
    const std::size_t Offset = U32(10);
    // Palette entries take four bytes in the file. Both ranges are checked here because the loop
    // and the span below read them without further tests.
    if (Palette + std::size_t(Count) * 4 > B.size() || Offset + Lzw.Size() > B.size()) {
        GIFError(u"GIF image encoding error");
    }
    // Write sets the interlace bit from this flag, so a value left from earlier data must not
    // survive.
    FInterlaced = false;
    auto Item = std::make_shared<TGIFItem>();
    Item->ColorMap.Count = Count;
    for (int I = 0; I < Count; ++I) {
        const Byte* P = B.data() + Palette + I * 4;
        // BMP stores blue, green, red and a spare byte; the GIF table wants red, green, blue.
        Item->ColorMap.Colors[I] = {P[2], P[1], P[0]};
    }
    TBytesStream Data;
    const TLzwProgressEvent Progress([this](TProgressStage Stage, Byte Percent, const String& Msg) {
        if (FOwner) {
            FOwner->Progress(FOwner, Stage, Percent, false, TRect{}, Msg);
        }
    });
    try {
        EncodeLZW(Data, Lzw, false, Progress, std::span<const Byte>(B.data() + Offset, Lzw.Size()));
    } catch (const EAbort&) {
        ResetFrame();
        throw;
    }
    Item->ImageData = Data.Bytes();
    Item->BitsPerPixel = static_cast<Byte>(ColorCountToBits(Count));
    Item->Width = W;
    Item->Height = H;
    FImage = Item;
    // The first frame encoded while the image has no global map donates its colours and needs no
    // local table. Later frames, and frames without an owner, keep their own.
    if (FOwner && FOwner->FImage->ColorMap.Count == 0) {
        FOwner->UniqueGIFData();
        FOwner->FImage->ColorMap = Item->ColorMap;
        FOwner->FImage->BitsPerPixel = Item->BitsPerPixel;
        FLocalColors = false;
    } else {
        FLocalColors = true;
    }
    if (FOwner) {
        // The screen only grows here: a frame 100 wide at left 20 needs a width of at least 120.
        FOwner->FScreenWidth = std::max(FOwner->FScreenWidth, FTopLeft.X + W);
        FOwner->FScreenHeight = std::max(FOwner->FScreenHeight, FTopLeft.Y + H);
    }
}

void TPxGIFFrame::EncodeFrameBitmap() {
    if (!FBitmap || FBitmap->Empty()) {
        GIFError(u"No GIF Data to write");
    }
    const TPixelFormat Format = FBitmap->PixelFormat();
    // Bitmaps with a palette keep their exact colours; other formats are reduced to 8 bits first.
    if (Format == pf1bit || Format == pf4bit || Format == pf8bit) {
        TBytesStream Bmp;
        FBitmap->SaveToStream(Bmp);
        EncodeBitmapStream(Bmp);
        return;
    }
    const TColorReductionMethod Method = FGrayscale ? crmGrayscale : DefaultColorReduction;
    // The transparent colour keeps an entry of its own, or reduction could merge it away.
    TOwnedPtr<TMemoryStream> Bmp = BitmapToMemoryStream(FBitmap.get(), pf8bit, Method, FTransparentColor);
    // The default method may itself be grayscale, so the flag follows the method really used.
    if (Method == crmGrayscale) {
        FGrayscale = true;
    }
    EncodeBitmapStream(*Bmp);
}

// Brings the graphic control extension in line with the frame's properties. FImage must be set
// beforehand, as the transparent index comes from its colour map. If there are several such
// extensions, the last one is updated.
void TPxGIFFrame::UpdateFrameExtensions() {
    TExtension* Graphic = nullptr;
    for (auto& E : FExtensions) {
        if (E->ExtType == etGraphic) {
            Graphic = E.get();
        }
    }
    if (!Graphic && (FAnimateInterval != 0 || FTransparentColor != clNone || FDisposal != dmUndefined)) {
        FExtensions.emplace_back(New<TExtension>());
        Graphic = FExtensions.back().get();
        Graphic->ExtType = etGraphic;
        Graphic->GCE = {};
    }
    if (Graphic) {
        TGraphicControlExtension& G = Graphic->GCE;
        // GIF counts delays in hundredths of a second: 250 becomes 25, anything from 1 to 9
        // becomes 0, and large values stop at 65535.
        G.DelayTime = static_cast<Word>(std::min(FAnimateInterval / 10, 0xFFFF));
        const int Index = FTransparentColor != clNone ? FImage->ColorMap.IndexOf(FTransparentColor) : -1;
        // Clears bit 0 (transparency) and bits 2 to 4 (disposal) and keeps the rest, such as the
        // user input bit.
        G.PackedFields = static_cast<Byte>(G.PackedFields & ~0x1D);
        // A colour missing from the map leaves the transparency bit clear, so the frame is written
        // as opaque.
        if (Index >= 0) {
            G.TransparentColorIndex = static_cast<Byte>(Index);
            G.PackedFields |= 1;
        }
        G.PackedFields |= static_cast<Byte>((FDisposal & 7) << 2);
    }
    // Empty comments go before the test below, so that one of them alone does not raise the
    // version.
    std::erase_if(FExtensions, [](const auto& E) { return E->ExtType == etComment && E->Lines.empty(); });
    if (!FExtensions.empty() && FOwner) {
        FOwner->FVersion = gv89a;
    }
}

void TPxGIFImage::EncodeAllFrames() {
    for (auto& F : FItems) {
        if (!F->HasImageData()) {
            F->EncodeFrameBitmap();
        }
    }
    for (auto& F : FItems) {
        F->UpdateFrameExtensions();
    }
}

TBytes TGIFWriter::Write(TPxGIFImage& Image) {
    if (Image.FItems.empty()) {
        GIFError(u"No GIF Data to write");
    }
    Image.EncodeAllFrames();
    // Taken after EncodeAllFrames, which may call UniqueGIFData and fill in the global map.
    const TGIFData& Global = *Image.FImage;
    if (!Global.Comment.empty()) {
        Image.FVersion = gv89a;
    }
    TBytes Out;
    PutBytes(Out, Image.FVersion == gv89a ? "GIF89a" : "GIF87a", 6);
    Image.RecalcScreenSize();
    Put16(Out, Image.FScreenWidth);
    Put16(Out, Image.FScreenHeight);
    if (Global.ColorMap.Count == 0) {
        Out.push_back(0);
        Out.push_back(0);
    } else {
        // The top bit announces a global table; bits minus one is stored twice, as colour
        // resolution and as table size. 256 colours give 0xF7, 16 give 0xB3.
        Out.push_back(static_cast<Byte>(0x80 + (ColorCountToBits(Global.ColorMap.Count) - 1) * 16 +
                                        (ColorCountToBits(Global.ColorMap.Count) - 1)));
        const int Background = Image.FBackgroundColor != clNone ? Global.ColorMap.IndexOf(Image.FBackgroundColor) : 0;
        Out.push_back(static_cast<Byte>(std::max(Background, 0)));
    }
    Out.push_back(Global.AspectRatio);
    if (Global.ColorMap.Count > 0) {
        TGIFColorTable Table = Global.ColorMap;
        // With 200 colours the file gets 256 entries; only the copy's Count changes.
        Table.Count = 1 << ColorCountToBits(Table.Count); // the file holds a power of two
        PutColorTable(Out, Table);
    }
    if (Image.FLooping && Image.Count() > 1) {
        // The 16 bytes are the introducer, the label, the length 11, the identifier, and the start
        // of a 3-byte sub-block whose last two bytes are the repeat count.
        PutBytes(Out, "!\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        Put16(Out, Image.FRepeatCount);
        Out.push_back(0);
    }
    for (auto& F : Image.FItems) {
        // Extensions precede their image because a graphic control block applies to the image that
        // follows it.
        for (auto& E : F->FExtensions) {
            PutExtension(Out, *E);
        }
        const TGIFItem& Item = *F->FImage;
        Out.push_back(',');
        Put16(Out, F->FTopLeft.X);
        Put16(Out, F->FTopLeft.Y);
        Put16(Out, Item.Width);
        Put16(Out, Item.Height);
        Byte Packed = 0;
        const int Bits = ColorCountToBits(Item.ColorMap.Count);
        if (F->FLocalColors) {
            Packed |= static_cast<Byte>(0x80 | (Bits - 1));
        }
        if (F->FInterlaced) {
            Packed |= 0x40;
        }
        Out.push_back(Packed);
        if (F->FLocalColors) {
            TGIFColorTable Table = Item.ColorMap;
            Table.Count = 1 << Bits;
            PutColorTable(Out, Table);
        }
        // Copied unchanged, so ImageData must already hold the code size byte, the sub-blocks and
        // their terminator.
        Out.insert(Out.end(), Item.ImageData.begin(), Item.ImageData.end());
    }
    if (!Global.Comment.empty()) {
        Out.push_back('!');
        Out.push_back(0xFE);
        PutSubBlockTexts(Out, Global.Comment);
    }
    Out.push_back(';');
    return Out;
}

} // namespace kx
