// PxGIFRead.cpp: reading a GIF data stream into frames, and decoding a frame into a BMP file.
// Every read is checked against the end of the data; see PxGIF.h for what is kept.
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

// A code stands for at most one pixel more than the table entries before it, so for fewer than
// 2^s pixels at s bits: the densest data is 12-bit codes of strings under 4,096 pixels, 2,731
// pixels a byte at most. No frame is decoded into more pixels than its data can describe, or
// than a desktop picture needs (64 megapixels).
constexpr std::int64_t GIFMaxPixelsPerByte = (4096 * 8 + 11) / 12;
// 64 << 20 is 67,108,864 pixels, so an 8192 x 8192 frame just fits.
constexpr std::int64_t GIFMaxPixels = std::int64_t(64) << 20;

// Call this before allocating anything from the frame's size, which comes straight from the file.
// The product is widened to 64 bits first because two 16-bit sizes can overflow an int. With 100
// bytes of data the ceiling is 273,100 pixels: 500 x 500 passes, 600 x 500 throws.
void CheckFrameSize(int Width, int Height, std::size_t DataSize) {
    const std::int64_t Pixels = std::int64_t(Width) * Height;
    if (Width <= 0 || Height <= 0 || Width > 32767 || Height > 32767 || Pixels > GIFMaxPixels ||
        Pixels > std::int64_t(DataSize) * GIFMaxPixelsPerByte) {
        throw EInvalidGraphic(u"GIF image is not valid: bad size");
    }
}

} // namespace

// A forward cursor over memory it does not own, so the buffer must outlive it. FPos never passes
// FSize, which keeps the unsigned subtraction in Left() from wrapping.
class TByteReader {
public:
    TByteReader(const Byte* Data, std::size_t Size) : FData(Data), FSize(Size) {}
    bool AtEnd() const { return FPos >= FSize; }
    std::size_t Left() const { return FSize - FPos; }
    std::size_t Pos() const { return FPos; }
    // Compares with what is left rather than adding N to FPos, so a huge N cannot overflow the
    // test.
    void Need(std::size_t N) const {
        if (N > Left()) {
            GIFError(u"Stream read error");
        }
    }
    Byte Get() {
        Need(1);
        return FData[FPos++];
    }
    Word Get16() {
        Need(2);
        // Low byte first: the bytes 2C 01 give 300.
        const Word V = static_cast<Word>(FData[FPos] | FData[FPos + 1] << 8);
        FPos += 2;
        return V;
    }
    void Read(void* To, std::size_t N) {
        Need(N);
        std::memcpy(To, FData + FPos, N);
        FPos += N;
    }
    const Byte* Here() const { return FData + FPos; }
    // Stops at the end instead of raising, so a caller for whom missing bytes are an error calls
    // Need first.
    void Skip(std::size_t N) { FPos += std::min(N, Left()); }
    // Zero bytes are skipped; 0 at the end of the data.
    Byte NextBlockIntroducer() {
        // Because zero bytes are passed over here, a result of 0 can only mean the end of the
        // data.
        while (!AtEnd() && FData[FPos] == 0) {
            ++FPos;
        }
        return AtEnd() ? 0 : FData[FPos++];
    }

private:
    const Byte* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

namespace {

// Bits must be 1..8, which keeps Count within the 256 entries. Bits of 3 gives 8 entries and
// consumes 24 bytes.
void ReadColorTable(TByteReader& R, TGIFColorTable& Table, int Bits) {
    Table.Count = 1 << Bits;
    R.Read(Table.Colors.data(), std::size_t(Table.Count) * 3);
}

// Data sub-blocks up to a zero length byte. A sub-block cut short by the end of the data is kept
// as far as it goes when damage is tolerated; Damaged tells.
std::vector<TBytes> ReadSubBlocks(TByteReader& R, bool& Damaged) {
    std::vector<TBytes> Blocks;
    while (!R.AtEnd()) {
        const Byte N = R.Get();
        if (N == 0) {
            return Blocks;
        }
        if (N > R.Left()) {
            if (!TolerateCorruptGIF) {
                GIFError(u"Stream read error");
            }
            Damaged = true;
            // A length byte of 5 with 3 bytes left yields a last block of 3 bytes.
            Blocks.emplace_back(R.Here(), R.Here() + R.Left());
            R.Skip(R.Left());
            return Blocks;
        }
        Blocks.emplace_back(R.Here(), R.Here() + N);
        R.Skip(N);
    }
    // Data that ends exactly between two sub-blocks comes here: what was read is returned and
    // Damaged stays as it was.
    return Blocks;
}

// Expects the '!' to be consumed already and starts at the label. On return the reader stands
// after the whole extension, ready for the next introducer.
TOwnedPtr<TExtension> ReadExtensionBlock(TByteReader& R, bool& Damaged) {
    TOwnedPtr<TExtension> E(New<TExtension>());
    const Byte Label = R.Get();
    switch (Label) {
    case 0xF9:
        E->ExtType = etGraphic;
        // The structure is packed and includes the size byte and the terminator, so one 6-byte
        // read takes the complete block and no sub-blocks follow.
        R.Read(&E->GCE, sizeof(E->GCE));
        break;
    case 0xFE:
        E->ExtType = etComment;
        for (const TBytes& B : ReadSubBlocks(R, Damaged)) {
            E->Lines.push_back(AnsiToString(AnsiString(B.begin(), B.end())));
        }
        break;
    case 0x01:
        E->ExtType = etPlainText;
        R.Read(&E->PTE, sizeof(E->PTE));
        E->Data = ReadSubBlocks(R, Damaged);
        break;
    case 0xFF: {
        // Read by its own size: a short block leaves the rest of the identifier zero, a long one
        // has its surplus skipped.
        E->ExtType = etApplication;
        E->APPE.BlockSize = R.Get();
        const std::size_t Own = std::min<std::size_t>(E->APPE.BlockSize, 11);
        // AppId and Authentication are adjacent in the packed structure, so up to 11 bytes fill
        // the first and run on into the second.
        R.Read(E->APPE.AppId, Own);
        // Skip alone would silently accept a truncated block. A BlockSize of 14 needs 3 more bytes
        // here, or the read fails.
        R.Need(E->APPE.BlockSize - Own);
        R.Skip(E->APPE.BlockSize - Own);
        E->Data = ReadSubBlocks(R, Damaged);
        break;
    }
    default: {
        char Text[64];
        std::snprintf(Text, sizeof Text, "Unrecognized extension block: %.2x", Label);
        throw EInvalidGraphicOperation(AnsiToString(Text));
    }
    }
    return E;
}

// Steps the blue component of the entry until no other entry has its colour.
void MakeEntryUnique(TGIFColorTable& Table, int Index) {
    // Compares all three components. Blue below is a reference into the table, so each call sees
    // the latest step.
    auto Clash = [&] {
        for (int I = 0; I < Table.Count; ++I) {
            if (I != Index && Table.Colors[I] == Table.Colors[Index]) {
                return true;
            }
        }
        return false;
    };
    // Blue runs down to 0, then turns and runs up. If other entries hold blue 2, 1 and 0 with the
    // same red and green, a start at 2 goes 1, 0, 1, 2, 3. At most 255 other entries face 256 blue
    // values, so a free one is found.
    int Step = -1;
    Byte& Blue = Table.Colors[Index][2];
    while (Clash()) {
        if (Blue == 0) {
            Step = 1;
        } else if (Blue == 255) {
            Step = -1;
        }
        Blue = static_cast<Byte>(Blue + Step);
    }
}

} // namespace

// Starts just after the ',' and stores the LZW data without decoding it. The caller must already
// have moved the pending extensions into the frame, since the loop at the end takes transparency,
// delay and disposal from them.
void TGIFReader::LoadFrame(TByteReader& R, TPxGIFImage& Image, TPxGIFFrame& Frame, const TGIFData& Global, int ScreenW,
                           int ScreenH) {
    TGIFItem& Item = *Frame.FImage;
    const int Left = R.Get16(), Top = R.Get16();
    int W = R.Get16(), H = R.Get16();
    Item.PackedFields = R.Get();
    Frame.FInterlaced = (Item.PackedFields & 0x40) != 0;
    // Bit 7 announces a local table and the low three bits give its depth less one: 0x87 means 8
    // bits and 256 entries.
    if (Item.PackedFields & 0x80) {
        Frame.FLocalColors = true;
        Item.BitsPerPixel = static_cast<Byte>((Item.PackedFields & 7) + 1);
        ReadColorTable(R, Item.ColorMap, Item.BitsPerPixel);
    } else {
        Frame.FLocalColors = false;
        // A copy, not a reference: making the transparent entry unique below may alter this table,
        // and the other frames must not see that.
        Item.ColorMap = Global.ColorMap;
    }
    // The minimum code size byte, then the sub-blocks with their length bytes and the terminator.
    const std::size_t Start = R.Pos();
    // The loop only follows the length bytes to find where the data ends. Reaching the end of the
    // file before the zero length byte marks the frame as corrupted.
    R.Get();
    for (;;) {
        if (R.AtEnd()) {
            Frame.FCorrupted = true;
            break;
        }
        const Byte N = R.Get();
        if (N == 0) {
            break;
        }
        if (N > R.Left()) {
            Frame.FCorrupted = true;
            R.Skip(R.Left());
            break;
        }
        R.Skip(N);
    }
    // Steps back from the current position to Start, so the copy opens with the minimum code size,
    // where DecodeLZW begins reading.
    Item.ImageData.assign(R.Here() - (R.Pos() - Start), R.Here());
    if (Frame.FCorrupted && !TolerateCorruptGIF) {
        GIFError(u"Stream read error");
    }
    // A zero width or height takes the screen's.
    Item.Width = W != 0 ? W : ScreenW;
    Item.Height = H != 0 ? H : ScreenH;
    Frame.FTopLeft = {Left, Top};
    Frame.FAnimateInterval = 0;
    // With several graphic control blocks the last one decides transparency and disposal, while
    // the longest delay wins.
    for (const auto& E : Frame.FExtensions) {
        if (E->ExtType != etGraphic) {
            continue;
        }
        const TGraphicControlExtension& G = E->GCE;
        if ((G.PackedFields & 1) && G.TransparentColorIndex < Item.ColorMap.Count) {
            // Transparency is kept as a colour, not an index, so another entry of the same colour
            // would turn transparent too. The entry is changed before its colour is read, or
            // FTransparentColor would hold the old value.
            MakeEntryUnique(Item.ColorMap, G.TransparentColorIndex);
            Frame.FTransparentColor = Item.ColorMap.Color(G.TransparentColorIndex);
        } else {
            Frame.FTransparentColor = clNone;
        }
        // Hundredths of a second become milliseconds: a DelayTime of 5 gives 50.
        Frame.FAnimateInterval = std::max(Frame.FAnimateInterval, G.DelayTime * 10);
        // Bits 2 to 4 hold the disposal. PackedFields of 0x09 gives 2, dmRestoreBackground, with
        // the transparency bit set; the mask keeps the value within the enumeration's 0..7.
        Frame.FDisposal = static_cast<TDisposalMethod>((G.PackedFields >> 2) & 7);
    }
    (void)Image;
}

// Checks the signature, reads the screen header and the global table, then goes from introducer to
// introducer. Frames are appended to FItems, and any failure leaves by exception with Image partly
// filled.
void TGIFReader::Read(TPxGIFImage& Image, const Byte* Data, std::size_t Size) {
    TByteReader R(Data, Size);
    TGIFData& Global = *Image.FImage;
    char Sig[3] = {}, Ver[3] = {};
    if (R.Left() < 6) {
        GIFError(u"Unknown GIF version");
    }
    R.Read(Sig, 3);
    R.Read(Ver, 3);
    if (std::memcmp(Sig, "GIF", 3) != 0) {
        GIFError(u"Unknown GIF version");
    }
    if (std::memcmp(Ver, "87a", 3) == 0) {
        Image.FVersion = gv87a;
    } else if (std::memcmp(Ver, "89a", 3) == 0) {
        Image.FVersion = gv89a;
    } else {
        GIFError(u"Unknown GIF version");
    }
    Image.FScreenWidth = R.Get16();
    Image.FScreenHeight = R.Get16();
    const Byte Packed = R.Get();
    const Byte Background = R.Get();
    Global.AspectRatio = R.Get();
    // A Packed of 0x91 means a global table of 2 bits, 4 entries, and a colour resolution of 2
    // bits.
    Global.BitsPerPixel = static_cast<Byte>((Packed & 7) + 1);
    Global.ColorResBits = static_cast<Byte>(((Packed >> 4) & 7) + 1);
    if (Packed & 0x80) {
        ReadColorTable(R, Global.ColorMap, Global.BitsPerPixel);
        // An index outside the table leaves the background colour as it was.
        if (Background < Global.ColorMap.Count) {
            Image.FBackgroundColor = Global.ColorMap.Color(Background);
        }
    }
    // Comments and graphic controls waiting for the next frame, which takes them over.
    std::vector<TOwnedPtr<TExtension>> Collected;
    bool Damaged = false;
    Byte Intro = R.NextBlockIntroducer();
    while (Intro != 0 && Intro != ';') {
        while (Intro == '!') {
            TOwnedPtr<TExtension> E = ReadExtensionBlock(R, Damaged);
            if (E->ExtType == etPlainText) {
                // A graphic control applies to the next rendering block. Here that is the text, so
                // it must not pass on to the following frame.
                Collected.clear();
            } else if (E->ExtType == etApplication) {
                // Application blocks are not collected. A loop block survives only as the looping
                // flag and repeat count, and others are dropped.
                if (E->IsLoopExtension()) {
                    Image.FLooping = true;
                    // Byte 0 is 1; the count follows in bytes 1 and 2.
                    Image.SetRepeatCount(E->Data[0][1] | E->Data[0][2] << 8);
                }
            } else {
                Collected.push_back(std::move(E));
            }
            // Data that stops without the ';' trailer is treated as if it had one.
            Intro = R.AtEnd() ? ';' : R.NextBlockIntroducer();
        }
        if (Intro == ',') {
            TOwnedPtr<TPxGIFFrame> Frame(New<TPxGIFFrame>(&Image));
            // Must precede LoadFrame, which sets the depth only for a local table. A global table
            // of 16 entries gives 4 bits.
            if (Global.ColorMap.Count > 0) {
                Frame->FImage->BitsPerPixel = static_cast<Byte>(ColorCountToBits(Global.ColorMap.Count));
            }
            Frame->FExtensions = std::move(Collected);
            // A moved-from vector has no guaranteed content, so it is emptied explicitly before
            // the next frame's extensions arrive.
            Collected.clear();
            LoadFrame(R, Image, *Frame, Global, Image.FScreenWidth, Image.FScreenHeight);
            Image.FItems.push_back(std::move(Frame));
            Intro = R.AtEnd() ? ';' : R.NextBlockIntroducer();
            // An unknown byte after a complete frame ends the reading quietly and keeps the frames
            // so far. Elsewhere such a byte is an error.
            if (Intro != '!' && Intro != ',' && Intro != ';') {
                Intro = 0;
            }
            continue;
        }
        // Reached when no frame follows the extensions. Comments left over then become the
        // picture's own, with a separator entry between one comment block and the next.
        if (Global.Comment.empty() && !Collected.empty()) {
            for (const auto& E : Collected) {
                if (E->ExtType != etComment) {
                    continue;
                }
                if (!Global.Comment.empty()) {
                    Global.Comment.push_back(u"\r\n\r\n");
                }
                Global.Comment.insert(Global.Comment.end(), E->Lines.begin(), E->Lines.end());
            }
        }
        if (Intro != 0 && Intro != ';') {
            GIFError(u"Stream read error");
        }
    }
    // Covers damage in extension sub-blocks only; damaged image data is flagged on its frame.
    Image.FCorrupted = Damaged;
}

// Builds a complete BMP file in memory: 54 bytes of headers, the palette, then the pixel rows,
// which DecodeLZW writes straight into the buffer.
TBytes TPxGIFFrame::DecodeFrameToBitmapStream() {
    const TGIFItem& Item = *FImage;
    const int Bpp = Item.BitsPerPixel;
    // Rounds the depth up to one that both BMP and the codec accept: 3 bits become 4, 5 bits
    // become 8.
    const int B = Bpp == 1 ? 1 : Bpp <= 4 ? 4 : Bpp <= 8 ? 8 : 0;
    if (B == 0) {
        GIFError(u"Wrong number of colors; must be a power of 2");
    }
    CheckFrameSize(Item.Width, Item.Height, Item.ImageData.size());
    const TLzwImage Lzw{Item.Width, Item.Height, B};
    const std::size_t Colors = std::size_t(1) << B;
    // The palette is always full size for the depth, so the pixels start at 118 for 4 bits and at
    // 1078 for 8.
    const std::uint32_t Offset = static_cast<std::uint32_t>(54 + 4 * Colors);
    const std::uint32_t ImageSize = static_cast<std::uint32_t>(Lzw.Size());
    // The zero fill matters: header fields not set below stay 0, and pixels that damaged data
    // never reaches keep index 0.
    TBytes Out(Offset + ImageSize, 0);
    auto Put16 = [&](std::size_t At, std::uint32_t V) {
        Out[At] = Byte(V);
        Out[At + 1] = Byte(V >> 8);
    };
    auto Put32 = [&](std::size_t At, std::uint32_t V) {
        Put16(At, V);
        Put16(At + 2, V >> 16);
    };
    Out[0] = 'B';
    Out[1] = 'M';
    Put32(2, Offset + ImageSize);
    Put32(10, Offset);
    Put32(14, 40);
    Put32(18, static_cast<std::uint32_t>(Item.Width));
    // A positive height declares bottom-up rows, the order in which the codec stores them.
    Put32(22, static_cast<std::uint32_t>(Item.Height));
    Put16(26, 1);
    Put16(28, static_cast<std::uint32_t>(B));
    Put32(34, ImageSize);
    for (std::size_t I = 0; I < Colors; ++I) {
        Byte* P = Out.data() + 54 + I * 4;
        // BMP palette entries run blue, green, red, the reverse of the GIF table. An 8-colour
        // table at 4 bits leaves entries 8 to 15 to the grey filler, so every index a pixel can
        // hold has a colour.
        if (static_cast<int>(I) < Item.ColorMap.Count) {
            P[0] = Item.ColorMap.Colors[I][2];
            P[1] = Item.ColorMap.Colors[I][1];
            P[2] = Item.ColorMap.Colors[I][0];
            P[3] = 0;
        } else {
            std::memset(P, 128, 4);
        }
    }
    TBytesStream Data;
    Data.Create(Item.ImageData);
    const TLzwProgressEvent Progress([this](TProgressStage Stage, Byte Percent, const String& Msg) {
        if (FOwner) {
            FOwner->Progress(FOwner, Stage, Percent, false, TRect{}, Msg);
        }
    });
    // Without tolerance damage leaves as an exception and no bitmap is returned. Otherwise the
    // flag is only ever raised here, so damage noted while loading stays recorded.
    if (DecodeLZW(Data, Lzw, FInterlaced, Progress, std::span<Byte>(Out.data() + Offset, ImageSize),
                  TolerateCorruptGIF)) {
        FCorrupted = true;
    }
    return Out;
}

} // namespace kx
