// PxUtils.cpp: transparent stretching, icon image choice and the imaging unit's start-up.
#include "imaging/PxUtils.h"

#include "imaging/PxGraphicSignature.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// Stretches bitmaps onto a canvas with one colour left out, picks the icon image that suits a
// screen depth, and runs the unit's start-up and shut-down. Icon choice works on directory
// entries, read from a stream or built from a loaded icon: ChooseIconEntry returns an index, and
// IconOfImage wraps that image's bytes as a one-image file for TIcon to load. Start-up fills some
// cursor slots, and shut-down frees the picture signature list.
const String InvalidIcon = u"Icon image is not valid";
constexpr int DeleteScans = 3;

// Restores a bitmap's change handler when the drawing from it ends, however it ends.
class TDetachedChange {
public:
    explicit TDetachedChange(TBitmap& Bitmap) : FBitmap(Bitmap), FSaved(Bitmap.OnChange) { Bitmap.OnChange = nullptr; }
    ~TDetachedChange() { FBitmap.OnChange = FSaved; }
    TDetachedChange(const TDetachedChange&) = delete;
    TDetachedChange& operator=(const TDetachedChange&) = delete;

private:
    // Held by reference, so the bitmap must outlive this object.
    TBitmap& FBitmap;
    TNotifyEvent FSaved;
};

// Planes and bit count are 16-bit values of the file: their product needs 64 bits.
std::int64_t EntryDepth(const TIconDirEntry& Entry) {
    // A plane count of zero is taken as one, so 0 planes at 32 bits still give 32.
    const std::int64_t Bits = std::int64_t(std::max(1, Entry.Planes)) * Entry.BitCount;
    if (Bits > 0) {
        return Bits;
    }
    // Without a bit count the depth comes from the colours: the smallest power of two that holds
    // them, so 16 gives 4 and 17 gives 5. A colour count of zero is taken as 8 bits.
    int Depth = 0;
    while (Depth < 8 && (1 << Depth) < Entry.ColorCount) {
        ++Depth;
    }
    return Entry.ColorCount == 0 ? 8 : Depth;
}

// An exact colour count ends the search at once: at depth 4 Wanted is 16, and the first entry with
// 16 colours wins. Index 0 is the fallback even for an empty list, so callers must make sure there
// is an entry.
int ChooseOnPaletteScreen(const std::vector<TIconDirEntry>& Entries, int ScreenDepth) {
    const int Wanted = static_cast<std::uint16_t>(1u << (ScreenDepth % 32));
    int Candidate = -1, Reference = 0;
    for (int I = 0; I < static_cast<int>(Entries.size()); ++I) {
        const int Colors = Entries[I].ColorCount;
        if (Colors == Wanted) {
            return I;
        }
        if (Candidate < 0 && Colors <= Wanted) {
            Candidate = I;
            Reference = Colors;
        } else if (Candidate >= 0 && Colors > Reference) {
            Candidate = I;
        }
    }
    return std::max(Candidate, 0);
}

// A one-image icon file of the image at Offset, read through the platform's icon reader.
TOwnedPtr<TIcon> IconOfImage(const TIconDirEntry& Entry, const TBytes& Image, bool Cursor) {
    TBytes File;
    PutLe16(File, 0);
    // The type word of the file header: 1 marks an icon, 2 a cursor.
    PutLe16(File, Cursor ? 2 : 1);
    PutLe16(File, 1);
    File.push_back(static_cast<Byte>(Entry.Width));
    File.push_back(static_cast<Byte>(Entry.Height));
    // Written as 16 bits because ReadEntries also reads the colour count together with the
    // reserved byte after it.
    PutLe16(File, static_cast<std::uint16_t>(Entry.ColorCount));
    PutLe16(File, static_cast<std::uint16_t>(Entry.Planes));
    PutLe16(File, static_cast<std::uint16_t>(Entry.BitCount));
    PutLe32(File, static_cast<std::uint32_t>(Image.size()));
    // The image starts right after the 6-byte header and the single 16-byte entry.
    PutLe32(File, 22);
    File.insert(File.end(), Image.begin(), Image.end());
    TBytesStream Stream;
    Stream.Create(File);
    TOwnedPtr<TIcon> Icon(New<TIcon>());
    Icon->LoadFromStream(Stream);
    return Icon;
}

// Reads the 16-byte directory entries from the current position. A count of zero or a stream that
// ends too early raises EInvalidGraphic, so the returned list has at least one entry.
std::vector<TIconDirEntry> ReadEntries(TStream& Stream, int Count) {
    TBytes Raw(std::size_t(Count) * 16);
    if (Count <= 0 || Stream.Read(Raw.data(), static_cast<Int64>(Raw.size())) != static_cast<Int64>(Raw.size())) {
        throw EInvalidGraphic(InvalidIcon);
    }
    std::vector<TIconDirEntry> Entries(Count);
    for (int I = 0; I < Count; ++I) {
        const Byte* E = Raw.data() + std::size_t(I) * 16;
        Entries[I] = {E[0], E[1], LeU16(E + 2), LeU16(E + 4), LeU16(E + 6), LeU32(E + 8), LeU32(E + 12)};
    }
    return Entries;
}

} // namespace

// ---- transparent stretching

void StretchBltMasked(HDC DstDC, int DstX, int DstY, int DstW, int DstH, HDC SrcDC, int SrcX, int SrcY, int SrcW,
                      int SrcH, TColorRef TransparentColor) {
    // Keeps only red, green and blue; a flag in the top byte, such as the one PaletteRelativeColor
    // sets, is dropped.
    TransparentBlt(DstDC, DstX, DstY, DstW, DstH, SrcDC, SrcX, SrcY, SrcW, SrcH, TransparentColor & 0xFFFFFF);
}

void StretchBitmapWithTransparency(TCanvas& Dest, TBitmap& Bitmap, TColor TransparentColor, int DstX, int DstY,
                                   int DstW, int DstH, int SrcX, int SrcY, int SrcW, int SrcH) {
    if (Bitmap.Empty()) {
        return;
    }
    // A target size below 1 stands for the bitmap's own size.
    DstW = DstW < 1 ? Bitmap.Width() : DstW;
    DstH = DstH < 1 ? Bitmap.Height() : DstH;
    // If either source dimension is missing the whole bitmap is used, and the given source origin
    // is dropped with it.
    if (SrcW < 1 || SrcH < 1) {
        SrcX = SrcY = 0;
        SrcW = Bitmap.Width();
        SrcH = Bitmap.Height();
    }
    if (!Bitmap.Monochrome()) {
        // Surplus lines are dropped rather than combined when shrinking, which would alter a
        // colour bitmap's pixels. For monochrome bitmaps the target's mode stays as it is.
        SetStretchBltMode(&Dest, DeleteScans);
    }
    TCanvas* Source = Bitmap.Canvas();
    TCanvasLock Lock(*Source);
    // Declared after the lock, so the handler is put back before the canvas is unlocked, on the
    // early return as well.
    TDetachedChange Detached(Bitmap);
    // No transparent colour means a plain stretch that follows the target's copy mode.
    if (TransparentColor == clNone) {
        StretchBlt(&Dest, DstX, DstY, DstW, DstH, Source, SrcX, SrcY, SrcW, SrcH, Dest.CopyMode());
        return;
    }
    // The default is the colour of the bottom left pixel.
    if (TransparentColor == clDefault) {
        TransparentColor = Source->Pixel(0, Bitmap.Height() - 1);
    }
    // In a monochrome bitmap white is left out, whatever colour the caller passed.
    const TColorRef Key = Bitmap.Monochrome() ? 0xFFFFFF : ColorToRGB(TransparentColor);
    StretchBltMasked(&Dest, DstX, DstY, DstW, DstH, Source, SrcX, SrcY, SrcW, SrcH, Key);
}

void StretchBitmapRectWithTransparency(TCanvas& Dest, int DstX, int DstY, int DstW, int DstH, const TRect& SrcRect,
                                       TBitmap& Bitmap, TColor TransparentColor) {
    // An empty SrcRect has no width or height and so selects the whole bitmap.
    StretchBitmapWithTransparency(Dest, Bitmap, TransparentColor, DstX, DstY, DstW, DstH, SrcRect.Left, SrcRect.Top,
                                  SrcRect.Width(), SrcRect.Height());
}

// ---- small helpers

TColorRef PaletteRelativeColor(TColor Color) {
    // The top byte 2 asks GDI to match the colour to the nearest entry of the current palette.
    return ColorToRGB(Color) | 0x02000000;
}

int PaletteEntryCount(const std::vector<TColorRef>& Palette) {
    return static_cast<int>(Palette.size());
}

bool SameGUID(const TGUID& A, const TGUID& B) {
    return A == B;
}

int DIBRowBytes(int Bits) {
    // Bits is the length of the whole row, not of a pixel. Rows are padded to 32 bits: 10 pixels
    // of 24 bits make 240 bits, or 30 bytes, and take 32.
    return (Bits + 31) / 32 * 4;
}

int IconColorCount(int BitCount) {
    switch (BitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// ---- icons

int ChooseIconEntry(const std::vector<TIconDirEntry>& Entries, int ScreenDepth) {
    // Up to 8 bits the colour counts decide. On deeper screens the deepest image wins, and the
    // strict comparison keeps the earlier of equals: depths 4, 32, 32 give index 1.
    if (ScreenDepth <= 8) {
        return ChooseOnPaletteScreen(Entries, ScreenDepth);
    }
    int Best = 0;
    for (int I = 1; I < static_cast<int>(Entries.size()); ++I) {
        if (EntryDepth(Entries[I]) > EntryDepth(Entries[Best])) {
            Best = I;
        }
    }
    return Best;
}

// The stream must stand at the first directory entry, StartOffset bytes after the start of the
// icon file. On success the position is left behind the image that was read.
TOwnedPtr<TIcon> ReadBestIconImage(TStream& Stream, int Count, int StartOffset, int ScreenDepth) {
    const Int64 Start = Stream.Position();
    try {
        const std::vector<TIconDirEntry> Entries = ReadEntries(Stream, Count);
        const TIconDirEntry& Entry = Entries[ChooseIconEntry(Entries, ScreenDepth)];
        // Image offsets count from the start of the icon file, which may lie inside a larger
        // stream: position 106 with StartOffset 6 gives 100, so an image at offset 22 is read from
        // 122.
        const Int64 FileStart = Start - StartOffset;
        const Int64 ImageStart = FileStart + Entry.ImageOffset;
        // Checked before the buffer is made, so a false size raises an error instead of a huge
        // allocation.
        if (FileStart < 0 || Entry.BytesInRes == 0 || ImageStart > Stream.Size() ||
            static_cast<Int64>(Entry.BytesInRes) > Stream.Size() - ImageStart) {
            throw EInvalidGraphic(InvalidIcon);
        }
        TBytes Image(Entry.BytesInRes);
        Stream.SetPosition(ImageStart);
        Stream.ReadBuffer(Image.data(), static_cast<Int64>(Image.size()));
        return IconOfImage(Entry, Image, false);
    } catch (...) {
        // Any failure puts the stream back where the caller had it.
        Stream.SetPosition(Start);
        throw;
    }
}

TOwnedPtr<TIcon> IconFromBestImage(TIcon& Icon, int ScreenDepth) {
    TOwnedPtr<TIcon> Result(New<TIcon>());
    // Empty icons and cursors are copied whole, with no choice among images.
    if (Icon.Empty() || Icon.IsCursor()) {
        Result->Assign(&Icon);
        return Result;
    }
    // The icon keeps each image's depth; its saved form holds every image at 32 bits.
    std::vector<TIconDirEntry> Entries;
    for (int I = 0; I < Icon.ImageCount(); ++I) {
        const int Bits = Icon.ImageBitCount(I);
        // Size and offset stay zero because the choice looks only at colours and depth. Below 8
        // bits the colour count is exact, 16 for 4 bits; from 8 bits on it is 0.
        Entries.push_back({Icon.ImageWidth(I), Icon.ImageHeight(I), Bits < 8 ? 1 << Bits : 0, 1, Bits, 0, 0});
    }
    const int Best = ChooseIconEntry(Entries, ScreenDepth);
    TBytesStream Saved;
    Icon.SaveToStream(Saved);
    // Skips the file header, so that ReadEntries starts at the first entry.
    Saved.SetPosition(6);
    std::vector<TIconDirEntry> SavedEntries = ReadEntries(Saved, Icon.ImageCount());
    // Best was found in the icon's own list, so this relies on the saved file keeping the images
    // in the same order.
    const TIconDirEntry& Entry = SavedEntries[Best];
    const TBytes& All = Saved.Bytes();
    const TBytes Image(All.begin() + Entry.ImageOffset, All.begin() + Entry.ImageOffset + Entry.BytesInRes);
    return IconOfImage(Entry, Image, false);
}

void IconHandleSize(const TIcon& Icon, int& Width, int& Height) {
    if (!Icon.Empty()) {
        Width = Icon.Width();
        Height = Icon.Height();
        return;
    }
    // With no image to measure, the system's standard icon size is used.
    Width = GetSystemMetrics(SM_CXICON);
    Height = GetSystemMetrics(SM_CYICON);
}

void DrawIconActualSize(TCanvas& Canvas, TIcon& Icon, int X, int Y) {
    TOwnedPtr<TIcon> Best = IconFromBestImage(Icon);
    if (Best->Empty()) {
        return;
    }
    int Width = 0, Height = 0;
    // The rectangle takes the chosen image's own size, so StretchDraw does not scale it.
    IconHandleSize(*Best, Width, Height);
    Canvas.StretchDraw(TRect{X, Y, X + Width, Y + Height}, Best.get());
}

// ---- start-up

void AliasDragCursors() {
    TScreen* S = Screen();
    if (!S) {
        return;
    }
    try {
        // Slot 369 gets the single drag cursor and the other three the multiple one. An exception
        // part way leaves the slots already set as they are.
        S->SetCursors(368, S->Cursors(crMultiDrag));
        S->SetCursors(369, S->Cursors(crDrag));
        S->SetCursors(370, S->Cursors(crMultiDrag));
        S->SetCursors(371, S->Cursors(crMultiDrag));
    } catch (const Exception&) {
        // The slots are a convenience for drag code; a screen that refuses them changes nothing else.
    }
}

void InitPxUtilsUnit() {
    AliasDragCursors();
}

void DonePxUtilsUnit() {
    FreeGraphicSignatures();
}

} // namespace kx
