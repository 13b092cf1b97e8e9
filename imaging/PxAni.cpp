// PxAni.cpp: reading, writing, drawing and animating animated cursors.
#include "imaging/PxAni.h"

#include "imaging/PxColorReduction.h"
#include "imaging/PxUtils.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Timer.h"

#include <algorithm>
#include <cstring>

namespace kx {

namespace {

// Turns the bytes of an animated cursor file into icons, step rates and a play order, shows them
// step by step on a timer, and writes them back in the same chunked form. Loading parses into a
// temporary content object that replaces the picture's own only once the whole block has been
// accepted, so a refused file leaves the old picture in place. Playback works in steps, not icons:
// a step number goes through the sequence, if there is one, to reach an icon. The current step is
// shared by drawing, size queries and the timer, and is -1 while nothing is loaded.
[[noreturn]] void StreamReadError() {
    throw EReadError(u"Stream read error");
}

// Reads the low byte first; the caller must have made sure that four bytes are there. The top byte
// is made unsigned before the shift because a value of 128 or more shifted by 24 does not fit a
// signed int.
std::uint32_t Get32(const Byte* P) {
    return P[0] | P[1] << 8 | P[2] << 16 | std::uint32_t(P[3]) << 24;
}

// Overwrites four bytes that must already exist in Out, which lets EndChunk fill in a size after
// the chunk's content has been appended.
void Put32(TBytes& Out, std::size_t At, std::uint32_t V) {
    for (int I = 0; I < 4; ++I) {
        Out[At + I] = static_cast<Byte>(V >> (8 * I));
    }
}

void Append32(TBytes& Out, std::uint32_t V) {
    Out.resize(Out.size() + 4);
    Put32(Out, Out.size() - 4, V);
}

void AppendId(TBytes& Out, const char* Id) {
    Out.insert(Out.end(), Id, Id + 4);
}

// Compares exactly four bytes, case and blanks included, so an id such as "seq " needs its
// trailing space.
bool IsId(const Byte* P, const char* Id) {
    return std::memcmp(P, Id, 4) == 0;
}

// Reads the chunked file from a byte block; every read is checked against the block's end.
class TChunkReader {
public:
    // Keeps a pointer to the caller's block without copying it, so the block must outlive the
    // reader. FPos never passes FSize, which keeps the unsigned subtraction in Left from wrapping.
    TChunkReader(const Byte* Data, std::size_t Size) : FData(Data), FSize(Size) {}
    std::size_t Left() const { return FSize - FPos; }
    const Byte* Here() const { return FData + FPos; }
    // Size comes back as the file states it and may exceed what is left; callers check it before
    // touching the content. With fewer than 8 bytes left the position and both results stay as
    // they were.
    bool Header(const Byte*& Id, std::uint32_t& Size) {
        if (Left() < 8) {
            return false;
        }
        Id = Here();
        Size = Get32(Here() + 4);
        FPos += 8;
        return true;
    }
    // Moves by N bytes; false (and at the end) when fewer are left.
    bool Skip(std::uint64_t N) {
        // Comparing with the remainder, rather than adding N to the position first, keeps a huge
        // size from overflowing the sum.
        if (N > Left()) {
            FPos = FSize;
            return false;
        }
        FPos += static_cast<std::size_t>(N);
        return true;
    }

private:
    const Byte* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// Chunks take an even number of bytes in the file: a size of 5 occupies 6. The sum is 64 bits
// wide, so the largest odd 32-bit size does not wrap to 0.
std::uint64_t Padded(std::uint32_t Size) {
    return std::uint64_t(Size) + (Size & 1);
}

// Up to 255 UTF-16 units, ending at the first zero unit.
String ReadInfoText(const Byte* P, std::uint32_t Size) {
    // With 511 bytes the last pair read starts at 508, which makes 255 units. An odd last byte is
    // dropped: 5 bytes give at most two units.
    const std::size_t Bytes = std::min<std::size_t>(Size, 511);
    String Text;
    for (std::size_t I = 0; I + 1 < Bytes; I += 2) {
        const char16_t C = static_cast<char16_t>(P[I] | P[I + 1] << 8);
        if (C == 0) {
            break;
        }
        Text += C;
    }
    return Text;
}

} // namespace

// ---- TPxIconFrame ----

const TClassRef& TPxIconFrame::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxIconFrame>(u"TPxIconFrame", &TPersistent::StaticClass());
    return Ref;
}

void TPxIconFrame::Create(int JifRate) {
    TPersistent::Create();
    FRate = JifRate;
}

void TPxIconFrame::Destroy() {
    ReleaseIcon();
    TPersistent::Destroy();
}

// Frees the icon only when this frame owns it; the frame that GetFrames hands out merely borrows
// one. Afterwards the frame counts as owner again, ready for an icon of its own.
void TPxIconFrame::ReleaseIcon() {
    if (FOwnsIcon && FIcon) {
        FIcon->Free();
    }
    FIcon = nullptr;
    FOwnsIcon = true;
}

// Copies the icon's content into this frame's own icon object, made here if there is none, so the
// two frames do not share one. The file bytes go along, which lets the copy save at the original
// depths too.
void TPxIconFrame::Assign(const TPersistent* Source) {
    if (const auto* Frame = dynamic_cast<const TPxIconFrame*>(Source)) {
        if (Frame == this) {
            return;
        }
        if (!FIcon) {
            FIcon = New<TIcon>();
            FOwnsIcon = true;
        }
        FIcon->Assign(Frame->FIcon);
        FFileBytes = Frame->FFileBytes;
        FIsIcon = Frame->FIsIcon;
        FHotSpot = Frame->FHotSpot;
        FRate = Frame->FRate;
        return;
    }
    TPersistent::Assign(Source);
}

namespace {

TBytes SavedIcon(TIcon& Icon) {
    TBytesStream Stream;
    Icon.SaveToStream(Stream);
    return Stream.Bytes();
}

} // namespace

// The icon writes every image at 32 bits. So the file read goes back unchanged, with each image
// at its own depth, unless the icon was changed since: then it and a fresh reading of the file
// save differently.
TBytes TPxIconFrame::IconFileBytes() const {
    if (!FFileBytes.empty()) {
        TOwnedPtr<TIcon> Read(New<TIcon>());
        TBytesStream Stream;
        Stream.Create(FFileBytes);
        Read->LoadFromStream(Stream);
        // Both sides pass through the same writer, so a difference means the picture changed.
        // Comparing the file bytes with a save directly would also report a change for an
        // untouched icon stored at a lower depth.
        if (SavedIcon(*Read) == SavedIcon(*FIcon)) {
            return FFileBytes;
        }
    }
    return SavedIcon(*FIcon);
}

// ---- TPxAni ----

// What one load builds before it replaces the picture's content.
struct TPxAni::TContent {
    TPxAniHeader Header;
    String Title, Author;
    std::vector<TOwnedPtr<TPxIconFrame>> Icons;
    // The largest colour count among the images of the file; AssignToBitmap reduces its strip to
    // it.
    int OriginalColors = 0;
    // Rates has one entry per step. Sequence gives the icon index for each step; when it is empty,
    // step N shows icon N.
    std::vector<std::int32_t> Rates, Sequence;
    // Counts steps, not icons: three icons played as 0, 1, 2, 1 make 4.
    int FrameCount = 0;
};

namespace {

// The result of reading one icon sub-chunk. Icon stays null on failure, and that is the one member
// the caller tests before using the rest.
struct TIconChunk {
    TOwnedPtr<TIcon> Icon;
    bool IsIcon = true;
    TPoint HotSpot;
    TBytes File;
};

// An "icon" sub-chunk (an icon or cursor file); no icon when it does not load.
TIconChunk ReadIconChunk(const Byte* Data, std::uint32_t Size, int& OriginalColors) {
    TIconChunk Result;
    // The directory header takes 6 bytes: a reserved word, the type (1 icon, 2 cursor) and the
    // number of images.
    if (Size < 6) {
        return Result;
    }
    const int Type = Data[2] | Data[3] << 8;
    if (Type != 1 && Type != 2) {
        return Result;
    }
    Result.IsIcon = Type == 1;
    const int Count = Data[4] | Data[5] << 8;
    // Directory entries of 16 bytes follow the 6-byte header. The loop stops at the stated count
    // or at the last entry that fits, whichever comes first: 38 bytes hold two entries, whatever
    // the count says.
    for (int I = 0; I < Count && 6 + std::size_t(I + 1) * 16 <= Size; ++I) {
        const Byte* E = Data + 6 + I * 16;
        const std::uint32_t Bytes = Get32(E + 8), Offset = Get32(E + 12);
        // Offset is tested first so that Size - Offset cannot wrap. The minimum of 16 bytes covers
        // the bit count, read at bytes 14 and 15 of the image.
        if (Offset < Size && Bytes >= 16 && Bytes <= Size - Offset) {
            OriginalColors = std::max(OriginalColors, IconColorCount(Data[Offset + 14] | Data[Offset + 15] << 8));
        }
        // These two words are the hot spot only in a cursor file; for an icon they mean something
        // else and are replaced by the centre below. With several images the last entry read wins.
        Result.HotSpot = {E[4] | E[5] << 8, E[6] | E[7] << 8};
    }
    // Cursors stay cursors (the platform's icon keeps their hot spots), so a save writes them back.
    TOwnedPtr<TIcon> Icon(New<TIcon>());
    try {
        TBytesStream Stream;
        Stream.Create(TBytes(Data, Data + Size));
        Icon->LoadFromStream(Stream);
    } catch (const Exception&) {
        // A failed load is reported by the missing Icon, not by an exception, so the parser can
        // keep the icons it already has.
        return Result;
    }
    if (Icon->Empty()) {
        return Result;
    }
    if (Result.IsIcon) {
        // An icon has no hot spot of its own, so its centre stands in: 32 x 32 gives (16, 16).
        Result.HotSpot = {Icon->Width() / 2, Icon->Height() / 2};
    }
    Result.Icon = std::move(Icon);
    Result.File.assign(Data, Data + Size);
    return Result;
}

// Replaces what Steps held, so a repeated chunk overrides the earlier one. Bytes beyond the last
// whole entry are ignored: a size of 10 gives two steps. The caller must have checked that the
// whole entries are present.
void ReadSteps(const Byte* P, std::uint32_t Size, std::vector<std::int32_t>& Steps) {
    Steps.resize(Size / 4);
    for (std::size_t I = 0; I < Steps.size(); ++I) {
        Steps[I] = static_cast<std::int32_t>(Get32(P + I * 4));
    }
}

} // namespace

struct TAniChunks {
    static void Parse(const TBytes& Bytes, TPxAni::TContent& C);
};

const TClassRef& TPxAni::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxAni>(u"TPxAni", &TGraphic::StaticClass());
    return Ref;
}

TPxAni::TPxAni() {
    FFrameResult.reset(New<TPxIconFrame>(0));
    // This one frame is refilled by each successful GetFrames call with an icon that FIcons owns;
    // owning it here as well would free it twice.
    FFrameResult->FOwnsIcon = false;
    FTimer.reset(New<TTimer>(nullptr));
    FTimer->SetEnabled(false);
    FTimer->SetInterval(100);
    FTimer->SetOnTimer(TNotifyEvent(this, &TPxAni::AdvanceFrame));
}

TPxAni::~TPxAni() = default;

// The timer goes first, so that no tick can reach AdvanceFrame while the icons are being freed.
void TPxAni::Destroy() {
    FTimer.reset();
    FIcons.clear();
    FFrameResult.reset();
    TGraphic::Destroy();
}

int TPxAni::Width() const {
    const TIcon* Icon = StepIcon(FIndex);
    return Icon ? Icon->Width() : 0;
}

int TPxAni::Height() const {
    const TIcon* Icon = StepIcon(FIndex);
    return Icon ? Icon->Height() : 0;
}

void TPxAni::SetWidth(int) {
    throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}

void TPxAni::SetHeight(int) {
    throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
}

// The timer's enabled state is the only record of whether the picture is animated; there is no
// separate flag to keep in step.
bool TPxAni::Animated() const {
    return FTimer->Enabled();
}

void TPxAni::SetAnimated(bool Value) {
    if (Value == Animated()) {
        return;
    }
    if (Value) {
        // The first step shows for its own rate, not the timer's last interval.
        FTimer->SetEnabled(true);
        // On a picture with no current step this turns the timer off again, so an empty picture
        // does not become animated.
        ApplyFrameRate();
    } else {
        FTimer->SetEnabled(false);
    }
}

// Ignores a step out of range or already current, so Changed is raised only for a real move. It
// cannot set -1; ClearFrames does that.
void TPxAni::SetIndex(int Value) {
    if (Value < 0 || Value >= FFrameCount || Value == FIndex) {
        return;
    }
    FIndex = Value;
    Changed(this);
}

// Takes an icon's position in the file, not a step, and returns null outside the range. The icon
// still belongs to its frame, so the caller must not free it.
TIcon* TPxAni::GetIcons(int AIndex) const {
    if (AIndex < 0 || AIndex >= IconCount()) {
        return nullptr;
    }
    return FIcons[AIndex]->FIcon;
}

// With the sequence 0, 1, 2, 1, step 3 shows icon 1. Parse has checked the sequence of a loaded
// file against the icon count, so a valid step finds its icon.
TIcon* TPxAni::StepIcon(int Step) const {
    if (Step < 0 || Step >= FFrameCount) {
        return nullptr;
    }
    const int I = FSequence.empty() ? Step : FSequence[Step];
    return GetIcons(I);
}

// Steps beyond the end of the rate list, or all steps when there is none, use the header's default
// rate.
int TPxAni::StepRate(int Step) const {
    if (Step >= 0 && Step < static_cast<int>(FRates.size())) {
        return FRates[Step];
    }
    return static_cast<int>(FHeader.dwJIFRate);
}

// Returns the same frame object each time: the next call overwrites it, and its icon pointer holds
// only until the frames are cleared. The rate is that of the step, so one icon shown at two steps
// can come back with different rates.
TPxIconFrame* TPxAni::GetFrames(int AIndex) {
    if (AIndex < 0 || AIndex >= FFrameCount) {
        return nullptr;
    }
    const int I = FSequence.empty() ? AIndex : FSequence[AIndex];
    const TPxIconFrame& Icon = *FIcons.at(I);
    FFrameResult->FIcon = Icon.FIcon;
    FFrameResult->FIsIcon = Icon.FIsIcon;
    FFrameResult->FHotSpot = Icon.FHotSpot;
    FFrameResult->FRate = StepRate(AIndex);
    return FFrameResult.get();
}

// Neither raises Changed nor touches the timer; the callers decide on both.
void TPxAni::ClearFrames() {
    FIcons.clear();
    FRates.clear();
    FSequence.clear();
    FFrameCount = 0;
    FTitle.clear();
    FAuthor.clear();
    FHeader = {};
    FOriginalColors = 0;
    FIndex = -1;
    // The icon this pointed to has just been freed with FIcons, so the pointer must not survive.
    FFrameResult->FIcon = nullptr;
}

// Leaves the current step at -1 for the caller to set. It raises Changed only when frames gave way
// to none; otherwise the caller notifies, LoadFromStream through SetIndex and Assign directly.
void TPxAni::TakeContent(TContent& C) {
    const bool HadFrames = !FIcons.empty();
    ClearFrames();
    FHeader = C.Header;
    FTitle = std::move(C.Title);
    FAuthor = std::move(C.Author);
    FIcons = std::move(C.Icons);
    FOriginalColors = C.OriginalColors;
    FRates = std::move(C.Rates);
    FSequence = std::move(C.Sequence);
    FFrameCount = C.FrameCount;
    if (HadFrames && FFrameCount == 0) {
        Changed(this);
    }
}

void TPxAni::Assign(const TPersistent* Source) {
    if (!Source) {
        const bool HadFrames = !FIcons.empty();
        ClearFrames();
        SetAnimated(false);
        if (HadFrames) {
            Changed(this);
        }
        return;
    }
    if (const auto* Ani = dynamic_cast<const TPxAni*>(Source)) {
        if (Ani == this) {
            return;
        }
        // The copies are complete before TakeContent clears anything, so an exception while
        // copying leaves this picture as it was.
        TContent C;
        C.Header = Ani->FHeader;
        C.Title = Ani->FTitle;
        C.Author = Ani->FAuthor;
        C.OriginalColors = Ani->FOriginalColors;
        C.FrameCount = Ani->FFrameCount;
        C.Rates = Ani->FRates;
        C.Sequence = Ani->FSequence;
        for (const auto& Frame : Ani->FIcons) {
            C.Icons.emplace_back(New<TPxIconFrame>(static_cast<int>(Ani->FHeader.dwJIFRate)));
            C.Icons.back()->Assign(Frame.get());
        }
        TakeContent(C);
        // The step must be set before animation starts, because ApplyFrameRate stops the timer at
        // -1. It is set directly rather than by SetIndex, so that the one Changed below covers the
        // whole assignment.
        FIndex = Ani->FIndex;
        SetAnimated(Ani->Animated());
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TPxAni::AssignTo(TPersistent* Dest) const {
    if (auto* Icon = dynamic_cast<TIcon*>(Dest)) {
        Icon->Assign(StepIcon(FIndex));
        return;
    }
    if (auto* Bmp = dynamic_cast<TBitmap*>(Dest)) {
        if (FFrameCount == 0) {
            Bmp->Assign(nullptr);
            return;
        }
        // The cast is needed because drawing the strip moves the current step through the picture.
        // The destination's own brush colour becomes the background, and the steps lie side by
        // side.
        const_cast<TPxAni*>(this)->AssignToBitmap(*Bmp, Bmp->Canvas()->Brush()->Color(), true, false);
        return;
    }
    TGraphic::AssignTo(Dest);
}

// Lays out one cell per step, sized by the first icon: four steps of 32 x 32 give 128 x 32, or 32
// x 128 when Vertical. The strip is built in a bitmap of its own and assigned at the end; a
// picture without icons yields an empty one.
void TPxAni::AssignToBitmap(TBitmap& Bitmap, TColor BackColor, bool DecreaseColors, bool Vertical) {
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    if (!FIcons.empty()) {
        Strip->SetPixelFormat(pf24bit);
        Strip->Canvas()->Brush()->SetColor(BackColor);
        const int W = FIcons[0]->FIcon->Width(), H = FIcons[0]->FIcon->Height();
        Strip->SetSize(Vertical ? W : W * FFrameCount, Vertical ? H * FFrameCount : H);
        Strip->Canvas()->FillRect(TRect{0, 0, Strip->Width(), Strip->Height()});
        const int Saved = FIndex;
        for (int I = 0; I < FFrameCount; ++I) {
            // Draw shows the current step, so the step has to move along with the loop; as a
            // result Changed is raised during the conversion.
            SetIndex(I);
            const TIcon* Icon = StepIcon(I);
            if (!Icon) {
                continue;
            }
            // Only Left and Top matter, since Draw does not stretch; the zero right and bottom
            // edges are harmless.
            Draw(*Strip->Canvas(), Vertical ? TRect{0, I * Icon->Height(), 0, 0} : TRect{I * Icon->Width(), 0, 0, 0});
        }
        SetIndex(Saved);
        if (DecreaseColors) {
            // Reduces to the colours of the source images, but never to fewer than 16.
            ReduceBitmapColors(Strip.get(), std::max(FOriginalColors, 16));
        }
    }
    Bitmap.Assign(Strip.get());
}

// Draws at the icon's own size from the rectangle's top left corner; its right and bottom edges
// are not used. Without a current step nothing is drawn.
void TPxAni::Draw(TCanvas& ACanvas, const TRect& R) {
    TIcon* Icon = StepIcon(FIndex);
    if (Icon && !Icon->Empty()) {
        DrawIconActualSize(ACanvas, *Icon, R.Left, R.Top);
    }
}

void TPxAni::AdvanceFrame(TObject*) {
    // Stopped while the step changes, so that the next interval starts after the work and uses the
    // new step's rate.
    FTimer->SetEnabled(false);
    if (FFrameCount > 0) {
        // Wraps to the start: with four steps, 3 is followed by 0. From -1 it moves to step 0.
        SetIndex((FIndex + 1) % FFrameCount);
    }
    ApplyFrameRate();
    if (FIndex >= 0) {
        FTimer->SetEnabled(true);
    }
}

void TPxAni::ApplyFrameRate() {
    if (FIndex == -1) {
        FTimer->SetEnabled(false);
        return;
    }
    // Rates count sixtieths of a second, so 6 gives 100 ms and 10 gives 166 ms. The product is
    // formed in 64 bits and capped on use; a zero or negative result falls back to 100 ms.
    const std::int64_t Ms = std::int64_t(StepRate(FIndex)) * 100 / 6; // a rate from the file may be huge
    FTimer->SetInterval(Ms > 0 ? static_cast<Cardinal>(std::min<std::int64_t>(Ms, INT32_MAX)) : 100);
}

// Consumes everything from the current position to the end of the stream. An empty remainder
// leaves the picture unchanged without an error; a failure puts the stream back where it was and
// passes the exception on.
void TPxAni::LoadFromStream(TStream& Stream) {
    const Int64 Start = Stream.Position();
    try {
        TBytes Bytes(static_cast<std::size_t>(std::max<Int64>(Stream.Size() - Start, 0)));
        if (!Bytes.empty()) {
            Stream.ReadBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
        }
        if (Bytes.empty()) {
            return;
        }
        TContent C;
        TAniChunks::Parse(Bytes, C);
        TakeContent(C);
    } catch (...) {
        Stream.SetPosition(Start);
        throw;
    }
    if (FFrameCount > 0) {
        // TakeContent left the step at -1, so this is a real change and raises Changed for the new
        // picture.
        SetIndex(0);
    }
    if (Animated()) {
        // A timer already running still has the interval of the old picture's step.
        ApplyFrameRate();
    }
}

void TAniChunks::Parse(const TBytes& Bytes, TPxAni::TContent& C) {
    TChunkReader R(Bytes.data(), Bytes.size());
    const Byte* Id = nullptr;
    std::uint32_t Size = 0;
    // The RIFF size is not used: reading stops at the end of the data.
    if (!R.Header(Id, Size) || !IsId(Id, "RIFF") || R.Left() < 4 || !IsId(R.Here(), "ACON")) {
        StreamReadError();
    }
    // Passes the form type "ACON"; the chunks start right after it.
    R.Skip(4);
    while (R.Header(Id, Size)) {
        if (IsId(Id, "anih")) {
            // A header chunk shorter than 36 bytes is accepted and fills only the leading fields;
            // of a longer one the first 36 bytes are used and the rest is skipped below.
            if (R.Left() < std::min<std::uint32_t>(Size, 36)) {
                break;
            }
            std::memcpy(&C.Header, R.Here(), std::min<std::uint32_t>(Size, 36));
            // Bit 0 states that the frames are icon or cursor files, the only kind read here.
            if ((C.Header.dwFlags & 1) == 0 || C.Header.dwFrames == 0) {
                StreamReadError();
            }
        } else if (IsId(Id, "rate") || IsId(Id, "seq ")) {
            // Only whole 4-byte entries have to be present, matching what ReadSteps takes.
            if (R.Left() < Size / 4 * 4) {
                break;
            }
            auto& Steps = IsId(Id, "rate") ? C.Rates : C.Sequence;
            ReadSteps(R.Here(), Size, Steps);
            if (&Steps == &C.Sequence) {
                // The sequence decides the number of steps. An empty one leaves 0, and the icon
                // count is used at the end instead.
                C.FrameCount = static_cast<int>(Steps.size());
            }
        } else if (IsId(Id, "LIST")) {
            if (R.Left() < 4) {
                break;
            }
            const Byte* Type = R.Here();
            // A list cut off by the end of the data is clipped rather than refused, so the
            // complete sub-chunks in it still count.
            const std::uint64_t End = std::min<std::uint64_t>(Padded(Size), R.Left());
            // The list gets a reader of its own, starting after the 4-byte list type, so a wrong
            // size inside cannot carry reading past the list's end.
            TChunkReader L(R.Here() + 4, End >= 4 ? static_cast<std::size_t>(End - 4) : 0);
            const Byte* SubId = nullptr;
            std::uint32_t SubSize = 0;
            while (L.Header(SubId, SubSize)) {
                if (SubSize > L.Left()) {
                    break;
                }
                if (IsId(Type, "fram") && IsId(SubId, "icon")) {
                    TIconChunk Chunk = ReadIconChunk(L.Here(), SubSize, C.OriginalColors);
                    if (!Chunk.Icon) {
                        // The first icon that does not load ends this list; the ones before it
                        // stay.
                        break;
                    }
                    TOwnedPtr<TPxIconFrame> Frame(New<TPxIconFrame>(static_cast<int>(C.Header.dwJIFRate)));
                    Frame->FIcon = Chunk.Icon.release();
                    Frame->FHotSpot = Chunk.HotSpot;
                    Frame->FIsIcon = Chunk.IsIcon;
                    Frame->FFileBytes = std::move(Chunk.File);
                    C.Icons.push_back(std::move(Frame));
                } else if (IsId(Type, "INFO") && IsId(SubId, "INAM")) {
                    C.Title = ReadInfoText(L.Here(), SubSize);
                } else if (IsId(Type, "INFO") && IsId(SubId, "IART")) {
                    C.Author = ReadInfoText(L.Here(), SubSize);
                } else if (!IsId(Type, "fram") && !IsId(Type, "INFO")) {
                    // A list of another type is passed over as a whole.
                    break;
                }
                L.Skip(Padded(SubSize));
            }
            // The outer reader has not moved while the list was read. It passes the list here and
            // continues, because the skip at the loop's end would move it a second time.
            R.Skip(End);
            continue;
        }
        // Also passes chunks with unknown ids. When the data ends early, what has been read so far
        // is still put to the checks below.
        if (!R.Skip(Padded(Size))) {
            break;
        }
    }
    if (C.FrameCount == 0) {
        C.FrameCount = static_cast<int>(C.Icons.size());
    }
    // The number of icons actually read replaces the count the file claimed.
    C.Header.dwFrames = static_cast<std::uint32_t>(C.Icons.size());
    if (C.Icons.empty()) {
        StreamReadError();
    }
    // A step naming a missing icon would fail at every draw: refuse the file instead.
    for (const std::int32_t I : C.Sequence) {
        if (I < 0 || I >= static_cast<int>(C.Icons.size())) {
            StreamReadError();
        }
    }
    if (C.Sequence.empty() && C.FrameCount > static_cast<int>(C.Icons.size())) {
        StreamReadError();
    }
}

namespace {

// Starts a chunk; EndChunk fills its size in and pads it.
std::size_t BeginChunk(TBytes& Out, const char* Id) {
    // The returned offset is where the id begins; EndChunk needs it to find the size field 4 bytes
    // further on. Chunks may nest, and an inner one must be ended before its outer one.
    const std::size_t Start = Out.size();
    AppendId(Out, Id);
    Append32(Out, 0);
    return Start;
}

void EndChunk(TBytes& Out, std::size_t Start) {
    // The size leaves out the 8 bytes of id and size, and also the padding byte, which is added
    // afterwards. Five bytes of content are recorded as 5 and occupy 6; an enclosing chunk, ended
    // later, counts all 6.
    const std::uint32_t Size = static_cast<std::uint32_t>(Out.size() - Start - 8);
    Put32(Out, Start + 4, Size);
    if (Size & 1) {
        Out.push_back(0);
    }
}

// Writes two bytes per unit, low byte first, and a zero unit at the end: "ab" takes 6 bytes.
// ReadInfoText takes back at most 255 units, so a longer text is cut on the next load.
void AppendInfoText(TBytes& Out, const char* Id, const String& Text) {
    const std::size_t Start = BeginChunk(Out, Id);
    for (const char16_t U : Text) {
        Out.push_back(static_cast<Byte>(U));
        Out.push_back(static_cast<Byte>(U >> 8));
    }
    Out.push_back(0);
    Out.push_back(0);
    EndChunk(Out, Start);
}

void AppendSteps(TBytes& Out, const char* Id, const std::vector<std::int32_t>& Steps) {
    // No chunk is written for an empty list; on reading, its absence means the header's rate or
    // the plain icon order.
    if (Steps.empty()) {
        return;
    }
    const std::size_t Start = BeginChunk(Out, Id);
    for (const std::int32_t V : Steps) {
        Append32(Out, static_cast<std::uint32_t>(V));
    }
    EndChunk(Out, Start);
}

} // namespace

void TPxAni::SaveToStream(TStream& Stream) {
    if (FIcons.empty()) {
        throw EInvalidGraphicOperation(u"Invalid image");
    }
    // The file is built in memory and written in one go: sizes can be filled in without seeking in
    // the stream, and an error on the way writes nothing to it.
    TBytes Out;
    const std::size_t Riff = BeginChunk(Out, "RIFF");
    AppendId(Out, "ACON");
    // The header first, then the title and author: some readers refuse any chunk before the header
    // (ours takes either order).
    FHeader.dwFrames = static_cast<std::uint32_t>(FIcons.size());
    FHeader.dwFlags |= 1; // the frames below are icon resources, even when the file read had no header
    const std::size_t Anih = BeginChunk(Out, "anih");
    // The header goes out as it lies in memory, so its fields must keep the order and widths of
    // the file; Parse copies them in the same way.
    const auto* H = reinterpret_cast<const Byte*>(&FHeader);
    Out.insert(Out.end(), H, H + sizeof(FHeader));
    EndChunk(Out, Anih);
    if (!FTitle.empty() || !FAuthor.empty()) {
        const std::size_t List = BeginChunk(Out, "LIST");
        AppendId(Out, "INFO");
        if (!FTitle.empty()) {
            AppendInfoText(Out, "INAM", FTitle);
        }
        if (!FAuthor.empty()) {
            AppendInfoText(Out, "IART", FAuthor);
        }
        EndChunk(Out, List);
    }
    AppendSteps(Out, "rate", FRates);
    AppendSteps(Out, "seq ", FSequence);
    const std::size_t Fram = BeginChunk(Out, "LIST");
    AppendId(Out, "fram");
    for (const auto& Frame : FIcons) {
        const std::size_t Icon = BeginChunk(Out, "icon");
        // Gives back the bytes read from the file for an unchanged icon, and a new 32-bit save
        // otherwise.
        const TBytes B = Frame->IconFileBytes();
        Out.insert(Out.end(), B.begin(), B.end());
        EndChunk(Out, Icon);
    }
    EndChunk(Out, Fram);
    EndChunk(Out, Riff);
    Stream.WriteBuffer(Out);
}

void TPxAni::LoadFromClipboardFormat(Word, const TBytes&) {
    throw EInvalidGraphicOperation(u"Clipboard does not support Icons");
}

void TPxAni::SaveToClipboardFormat(Word&, TBytes&) {
    throw EInvalidGraphicOperation(u"Clipboard does not support Icons");
}

// From here on pictures with the extension "ani" are handled by TPxAni; DonePxAniUnit takes the
// registration back.
void InitPxAniUnit() {
    TPicture::RegisterFileFormat(u"ani", u"ANI Image", TPxAni::StaticClass());
}

void DonePxAniUnit() {
    TPicture::UnregisterGraphicClass(TPxAni::StaticClass());
}

} // namespace kx
