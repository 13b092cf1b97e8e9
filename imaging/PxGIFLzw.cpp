// PxGIFLzw.cpp: the GIF LZW decoder and encoder.
// The decoder keeps prefix and suffix tables of 4096 codes and an explicit output stack; the
// encoder finds strings in an open-addressed hash table of 17777 slots with linear probing, so
// neither allocates per pixel nor recurses.
#include "imaging/PxGIFLzw.h"

#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kx {

namespace {

const String CodeSizeError = u"GIF code size not in range 2 to 9";
const String CorruptError = u"GIF encoded data is corrupt";

constexpr int MaxCodes = 4096;
constexpr int MaxCodeSize = 12;
// Encoder: after this many codes the table starts again with Clear.
constexpr int LastEncoderCode = 4094;
constexpr int LzwHashSlots = 17777;
constexpr std::uint16_t LzwEmptySlot = 0xFFFF;

Byte Percent(Int64 Done, Int64 Total) {
    return Total > 0 ? static_cast<Byte>(std::clamp<Int64>(Done * 100 / Total, 0, 100)) : 0;
}

void Report(const TLzwProgressEvent& Progress, TProgressStage Stage, Byte PercentDone, const String& Msg = {}) {
    if (Progress) {
        Progress(Stage, PercentDone, Msg);
    }
}

// Walks the target rows in image order (top first, interlaced when asked) and addresses a row of
// the bottom-up storage.
class TRowWalker {
public:
    TRowWalker(const TLzwImage& Image, bool Interlaced) : FImage(Image), FInterlaced(Interlaced) {}

    int Row() const { return FRow; }
    bool Done() const { return FRow >= FImage.Height || FImage.Width <= 0; }
    std::size_t Offset() const { return std::size_t(FImage.Height - FRow - 1) * FImage.RowBytes(); }
    void Advance() { FRow = FInterlaced ? NextInterlacedRow(FRow, FImage.Height, FPass) : FRow + 1; }

private:
    const TLzwImage& FImage;
    bool FInterlaced;
    int FRow = 0;
    int FPass = 0;
};

// Reads codes from the sub-blocks, refilling one sub-block at a time.
class TCodeReader {
public:
    explicit TCodeReader(TStream& Data) : FData(Data) {}

    // False when the data ended before CodeSize bits came; Code then holds what there was.
    bool Read(int CodeSize, int& Code) {
        while (FBits < CodeSize) {
            if (FPos == FLength && !NextBlock()) {
                Code = static_cast<int>(FAcc & ((1u << CodeSize) - 1));
                FAcc = 0;
                FBits = 0;
                return false;
            }
            FAcc |= std::uint32_t(FBlock[FPos++]) << FBits;
            FBits += 8;
        }
        Code = static_cast<int>(FAcc & ((1u << CodeSize) - 1));
        FAcc >>= CodeSize;
        FBits -= CodeSize;
        return true;
    }

    // Passes over what is left of the image data, up to and including its zero length byte.
    void SkipRest() {
        while (NextBlock()) {
        }
    }

private:
    bool NextBlock() {
        FPos = FLength = 0;
        if (FEnded) {
            return false;
        }
        Byte Length = 0;
        if (FData.Read(&Length, 1) != 1 || Length == 0) {
            FEnded = true;
            return false;
        }
        FLength = static_cast<int>(FData.Read(FBlock.data(), Length));
        FEnded = FLength < Length;
        return FLength > 0;
    }

    TStream& FData;
    std::array<Byte, 256> FBlock{};
    int FLength = 0;
    int FPos = 0;
    std::uint32_t FAcc = 0; // unread bits, least significant first
    int FBits = 0;
    bool FEnded = false; // the zero length byte or the stream's end was met
};

// Damage during decoding: raised without tolerance, else recorded and decoding stops.
struct TDamage {};

class TLzwDecoder {
public:
    TLzwDecoder(const TLzwImage& Image, bool Interlaced, std::span<Byte> Rows)
        : FImage(Image), FRows(Rows), FWalker(Image, Interlaced), FPixelBits(Image.BitCount),
          FValueMask(static_cast<Byte>((1 << Image.BitCount) - 1)) {}

    void Run(TCodeReader& Reader, int MinCodeSize, const TLzwProgressEvent& Progress, TStream& Data);

private:
    void Reset();
    int ReadCode(TCodeReader& Reader);
    void Put(int Pixel);
    void Push(int Value) { FStack[FStackCount++] = static_cast<std::uint16_t>(Value); }
    void DecodeCode(int Code);

    const TLzwImage& FImage;
    std::span<Byte> FRows;
    TRowWalker FWalker;
    int FColumn = 0;
    const int FPixelBits;
    const Byte FValueMask;
    int FClear = 0;
    int FEnd = 0;
    int FMinCodeSize = 0;
    int FCodeSize = 0;
    int FLimit = 0;
    int FNext = 0;
    bool FTableOpen = true;
    int FPrevious = 0;
    int FFirstPixel = 0;
    std::vector<std::uint16_t> FPrefix = std::vector<std::uint16_t>(MaxCodes, 0);
    std::vector<std::uint16_t> FSuffix = std::vector<std::uint16_t>(MaxCodes, 0);
    // One first pixel, a chain of at most MaxCodes suffixes and the chain's own first pixel.
    std::vector<std::uint16_t> FStack = std::vector<std::uint16_t>(MaxCodes + 2, 0);
    int FStackCount = 0;
};

void TLzwDecoder::Reset() {
    FCodeSize = FMinCodeSize + 1;
    FLimit = 1 << FCodeSize;
    FNext = FClear + 2;
    FTableOpen = true;
}

int TLzwDecoder::ReadCode(TCodeReader& Reader) {
    int Code = 0;
    if (!Reader.Read(FCodeSize, Code)) {
        throw TDamage{};
    }
    return Code;
}

void TLzwDecoder::Put(int Pixel) {
    if (FWalker.Done()) {
        return;
    }
    Byte* Row = FRows.data() + FWalker.Offset();
    const Byte Value = static_cast<Byte>(Pixel) & FValueMask;
    if (FPixelBits == 8) {
        Row[FColumn] = Value;
    } else {
        const std::size_t Bit = std::size_t(FColumn) * FPixelBits;
        const int Shift = 8 - FPixelBits - static_cast<int>(Bit % 8);
        Byte& Target = Row[Bit / 8];
        Target = static_cast<Byte>((Target & ~(FValueMask << Shift)) | (Value << Shift));
    }
    if (++FColumn < FImage.Width) {
        return;
    }
    FColumn = 0;
    FWalker.Advance();
}

void TLzwDecoder::DecodeCode(int Code) {
    const int Incoming = Code;
    FStackCount = 0;
    if (Code >= FNext) {
        // Only the code about to be made can be used before it is in the table (KwKwK).
        if (FTableOpen && Code > FNext) {
            throw TDamage{};
        }
        Push(FFirstPixel);
        Code = FPrevious;
    }
    // Every code below Clear is a pixel, whatever the colour table's size: the minimum code size may
    // be below the table's depth (a frame using the first entries of a larger shared table).
    while (Code >= FClear) {
        if (FStackCount > MaxCodes) {
            throw TDamage{};
        }
        Push(FSuffix[Code]);
        Code = FPrefix[Code];
    }
    FFirstPixel = Code;
    Push(FFirstPixel);
    while (FStackCount > 0) {
        Put(FStack[--FStackCount]);
    }
    if (FTableOpen) {
        FPrefix[FNext] = static_cast<std::uint16_t>(FPrevious);
        FSuffix[FNext] = static_cast<std::uint16_t>(FFirstPixel);
        if (++FNext == FLimit) {
            if (FCodeSize >= MaxCodeSize) {
                FTableOpen = false;
            } else {
                ++FCodeSize;
                FLimit <<= 1;
            }
        }
    }
    FPrevious = Incoming;
}

void TLzwDecoder::Run(TCodeReader& Reader, int MinCodeSize, const TLzwProgressEvent& Progress, TStream& Data) {
    FMinCodeSize = MinCodeSize;
    FClear = 1 << MinCodeSize;
    FEnd = FClear + 1;
    Reset();
    const Int64 Start = Progress ? Data.Position() : 0;
    const Int64 Total = Progress ? Data.Size() - Start : 0;
    int LastPercent = -1;
    // A stream need not open with Clear: its first code is read as the first after one.
    bool First = true;
    while (!FWalker.Done()) {
        const int Code = ReadCode(Reader);
        if (Code == FEnd) {
            return;
        }
        if (Code == FClear) {
            Reset();
            First = true;
            continue;
        }
        if (First) {
            // The table is empty: only a pixel can come first.
            if (Code > FClear) {
                throw TDamage{};
            }
            First = false;
            FPrevious = Code;
            FFirstPixel = Code;
            Put(FFirstPixel);
        } else {
            DecodeCode(Code);
        }
        if (!Progress) {
            continue;
        }
        const Byte Done = Percent(Data.Position() - Start, Total);
        if (Done != LastPercent) {
            LastPercent = Done;
            Report(Progress, psRunning, Done);
        }
    }
}

} // namespace

int NextInterlacedRow(int Row, int Height, int& Pass) {
    static constexpr int Step[4] = {8, 8, 4, 2};
    static constexpr int FirstRow[4] = {0, 4, 2, 1};
    Row += Step[std::clamp(Pass, 0, 3)];
    while (Row >= Height && Pass < 3) {
        ++Pass;
        Row = FirstRow[Pass];
    }
    return Row;
}

bool DecodeLZW(TStream& Data, const TLzwImage& Image, bool Interlaced, const TLzwProgressEvent& Progress,
               std::span<Byte> Rows, bool Tolerate) {
    Assert((Image.BitCount == 1 || Image.BitCount == 4 || Image.BitCount == 8), "LZW rows of 1, 4 or 8 bits");
    Assert(Image.Width >= 0 && Image.Height >= 0 && Rows.size() >= Image.Size(), "LZW target too small");
    Report(Progress, psStarting, 0);
    bool Damaged = false;
    try {
        Byte MinCodeSize = 0;
        if (Data.Read(&MinCodeSize, 1) != 1) {
            MinCodeSize = 0;
        }
        if (MinCodeSize < 2 || MinCodeSize > 9) {
            if (!Tolerate) {
                throw EInvalidGraphicOperation(CodeSizeError);
            }
            Damaged = true;
            MinCodeSize = std::clamp<Byte>(MinCodeSize, 2, 9);
        }
        TCodeReader Reader(Data);
        TLzwDecoder Decoder(Image, Interlaced, Rows);
        try {
            Decoder.Run(Reader, MinCodeSize, Progress, Data);
        } catch (const TDamage&) {
            if (!Tolerate) {
                throw EInvalidGraphicOperation(CorruptError);
            }
            Damaged = true;
        }
        Reader.SkipRest();
    } catch (const Exception& E) {
        Report(Progress, psEnding, 0, E.Message());
        throw;
    }
    Report(Progress, psEnding, 100);
    return Damaged;
}

namespace {

// Packs codes least significant bit first into sub-blocks of 255 bytes.
class TCodeWriter {
public:
    explicit TCodeWriter(TStream& Data) : FData(Data) {}

    void Put(int Code, int CodeSize) {
        FAcc |= std::uint32_t(Code) << FBits;
        FBits += CodeSize;
        while (FBits >= 8) {
            FBlock[FLength++] = static_cast<Byte>(FAcc);
            FAcc >>= 8;
            FBits -= 8;
            if (FLength == 255) {
                WriteBlock();
            }
        }
    }

    void Flush() {
        if (FBits > 0) {
            FBlock[FLength++] = static_cast<Byte>(FAcc);
            FAcc = 0;
            FBits = 0;
        }
        if (FLength > 0) {
            WriteBlock();
        }
        const Byte Terminator = 0;
        FData.WriteBuffer(&Terminator, 1);
    }

private:
    void WriteBlock() {
        FBlock[0] = static_cast<Byte>(FLength - 1);
        FData.WriteBuffer(FBlock.data(), FLength);
        FLength = 1;
    }

    TStream& FData;
    std::array<Byte, 256> FBlock{}; // length byte, then up to 255 data bytes
    int FLength = 1;
    std::uint32_t FAcc = 0;
    int FBits = 0;
};

class TLzwEncoder {
public:
    TLzwEncoder(TStream& Data, int BitCount) : FWriter(Data) {
        FStartSize = BitCount + 1 == 2 ? 3 : BitCount + 1;
        FClear = 1 << (FStartSize - 1);
        FEnd = FClear + 1;
    }

    int MinCodeSize() const { return FStartSize - 1; }
    void Start() {
        Restart();
        FWriter.Put(FClear, FCodeSize);
    }
    void Add(int Pixel);
    void Finish() {
        if (FLength > 0) {
            FWriter.Put(FPrefix, FCodeSize);
        }
        FWriter.Put(FEnd, FCodeSize);
        FWriter.Flush();
    }

private:
    void Restart() {
        FLength = 0;
        FLastCode = FEnd;
        FCodeSize = FStartSize;
        FLimit = 1 << FStartSize;
        std::fill(FSlotCode.begin(), FSlotCode.end(), LzwEmptySlot);
    }

    TCodeWriter FWriter;
    int FStartSize = 0;
    int FClear = 0;
    int FEnd = 0;
    int FCodeSize = 0;
    int FLimit = 0;
    int FLastCode = 0;
    int FLength = 0; // pixels in the current string
    int FPrefix = 0; // code of the current string
    std::uint32_t FHash = 0;
    std::vector<std::uint16_t> FSlotCode = std::vector<std::uint16_t>(LzwHashSlots, LzwEmptySlot);
    std::vector<std::uint16_t> FSlotPrefix = std::vector<std::uint16_t>(LzwHashSlots, 0);
    std::vector<Byte> FSlotSuffix = std::vector<Byte>(LzwHashSlots, 0);
};

void TLzwEncoder::Add(int Pixel) {
    ++FLength;
    if (FLength == 1) {
        FPrefix = Pixel;
        FHash = std::uint32_t(Pixel + 3) * 301;
        return;
    }
    FHash = (std::uint32_t(Pixel + FLength + 4) * FHash) % LzwHashSlots;
    std::uint32_t Slot = FHash;
    while (FSlotCode[Slot] != LzwEmptySlot) {
        if (FSlotPrefix[Slot] == FPrefix && FSlotSuffix[Slot] == Pixel) {
            FPrefix = FSlotCode[Slot];
            return;
        }
        Slot = Slot + 1 == LzwHashSlots ? 0 : Slot + 1;
    }
    FWriter.Put(FPrefix, FCodeSize);
    ++FLastCode;
    FSlotCode[Slot] = static_cast<std::uint16_t>(FLastCode);
    FSlotPrefix[Slot] = static_cast<std::uint16_t>(FPrefix);
    FSlotSuffix[Slot] = static_cast<Byte>(Pixel);
    FPrefix = Pixel;
    FHash = std::uint32_t(Pixel + 3) * 301;
    FLength = 1;
    if (FLastCode == FLimit) {
        FLimit <<= 1;
        ++FCodeSize;
        return;
    }
    if (FLastCode >= LastEncoderCode) {
        FWriter.Put(FPrefix, FCodeSize);
        FWriter.Put(FClear, FCodeSize);
        Restart();
    }
}

int PixelAt(const Byte* Row, int X, int BitCount) {
    if (BitCount == 8) {
        return Row[X];
    }
    const std::size_t Bit = std::size_t(X) * BitCount;
    return (Row[Bit / 8] >> (8 - BitCount - Bit % 8)) & ((1 << BitCount) - 1);
}

} // namespace

void EncodeLZW(TStream& Data, const TLzwImage& Image, bool Interlaced, const TLzwProgressEvent& Progress,
               std::span<const Byte> Rows) {
    Assert((Image.BitCount == 1 || Image.BitCount == 4 || Image.BitCount == 8), "LZW rows of 1, 4 or 8 bits");
    Assert(Image.Width >= 0 && Image.Height >= 0 && Rows.size() >= Image.Size(), "LZW source too small");
    try {
        TLzwEncoder Encoder(Data, Image.BitCount);
        const Byte MinCodeSize = static_cast<Byte>(Encoder.MinCodeSize());
        Data.WriteBuffer(&MinCodeSize, 1);
        Encoder.Start();
        Report(Progress, psStarting, 0);
        TRowWalker Walker(Image, Interlaced);
        for (int Count = 0; !Walker.Done(); Walker.Advance()) {
            const Byte* Row = Rows.data() + Walker.Offset();
            for (int X = 0; X < Image.Width; ++X) {
                Encoder.Add(PixelAt(Row, X, Image.BitCount));
            }
            ++Count;
            Report(Progress, psRunning, Percent(Count, Image.Height));
        }
        Encoder.Finish();
    } catch (const Exception& E) {
        Report(Progress, psEnding, 0, E.Message());
        throw;
    }
    Report(Progress, psEnding, 100);
}

} // namespace kx
