// PxGIF.cpp: GIF frames and pictures: assignment, drawing, properties, the clipboard and
// registration. Reading is in PxGIFRead.cpp, writing and encoding in PxGIFWrite.cpp.
#include "imaging/PxGIF.h"

#include "imaging/PxAni.h"
#include "imaging/PxGIFInternal.h"
#include "imaging/PxGraphicSignature.h"
#include "imaging/PxUtils.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Clipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kx {

// Holds a GIF picture as a list of frames that can carry encoded data, a bitmap or both, and
// decodes a frame when its bitmap is first needed. Copies share the encoded data through shared
// pointers, so code that changes it must first replace or copy the shared object. A frame keeps a
// plain pointer to its picture, through which it raises the version, updates the screen size and
// reports changes. Loading parses into a temporary picture and takes its content over on success.
// InitPxGIFUnit has to run before GIF data can go over the clipboard.
void GIFError(const char16_t* Message) {
    throw EInvalidGraphicOperation(Message);
}

// Finds the smallest number of bits, from 1 to 8, whose range holds Count colours: 5 colours pass
// 2 and 4 and stop at 8, giving 3 bits. A count of 0 gives 1, and anything above 256 stays at 8.
int ColorCountToBits(int Count) {
    int Bits = 1;
    while (Bits < 8 && (1 << Bits) < Count) {
        ++Bits;
    }
    return Bits;
}

TPixelFormat ColorCountToPixelFormat(int Count) {
    if (Count <= 2) {
        return pf1bit;
    }
    if (Count <= 16) {
        return pf4bit;
    }
    return Count > 256 ? pf24bit : pf8bit;
}

// Index is not checked, so it must lie inside the table. IndexOf keeps to this by staying below
// Count.
TColor TGIFColorTable::Color(int Index) const {
    const auto& C = Colors[Index];
    return static_cast<TColor>(RGB(C[0], C[1], C[2]));
}

// With duplicate colours the lowest index wins, and -1 means the colour is not in the first Count
// entries. A value with its high byte set cannot match, because RGB leaves that byte zero.
int TGIFColorTable::IndexOf(TColor Value) const {
    for (int I = 0; I < Count; ++I) {
        if (Color(I) == Value) {
            return I;
        }
    }
    return -1;
}

// ---- TExtension ----

const TClassRef& TExtension::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TExtension>(u"TExtension", &TPersistent::StaticClass());
    return Ref;
}

void TExtension::Assign(const TPersistent* Source) {
    if (const auto* E = dynamic_cast<const TExtension*>(Source)) {
        ExtType = E->ExtType;
        GCE = E->GCE;
        PTE = E->PTE;
        APPE = E->APPE;
        Data = E->Data;
        Lines = E->Lines;
        return;
    }
    TPersistent::Assign(Source);
}

// A looping block needs a first data block of at least three bytes that starts with 1: that
// sub-block id is followed by a 16-bit loop count. The size test comes before Data[0][0] is read,
// so a short block is turned away without reading past its end.
bool TExtension::IsLoopExtension() const {
    if (ExtType != etApplication || Data.empty() || Data[0].size() < 3 || Data[0][0] != 1) {
        return false;
    }
    // At most the 11 identifier bytes take part, whatever the block claims.
    const std::size_t N = std::min<std::size_t>(APPE.BlockSize, 11);
    const char* Id = APPE.AppId; // AppId and Authentication are adjacent
    return std::memcmp(Id, "NETSCAPE2.0", N) == 0 || std::memcmp(Id, "ANIMEXTS1.0", N) == 0;
}

// ---- TPxGIFFrame ----

namespace {

// A colour no pixel of Pixels (0xRRGGBB words) has: magenta when free, else the nearest free value
// below it.
std::uint32_t UnusedColour(std::vector<std::uint32_t> Pixels) {
    std::sort(Pixels.begin(), Pixels.end());
    std::uint32_t Key = 0xFF00FF;
    while (std::binary_search(Pixels.begin(), Pixels.end(), Key)) {
        Key = (Key - 1) & 0xFFFFFF;
    }
    return Key;
}

// A picture with transparent parts (an icon above all) as a 24-bit bitmap: drawn onto transparent
// pixels, so its own alpha tells what it covers; a pixel at least half covered keeps its colour,
// the others take a key colour that no kept pixel has. Returns the key. (Drawing over a fixed key
// colour turned the picture's own pixels of that colour transparent.)
TColor FlattenTransparent(const TGraphic& Graphic, TBitmap& Target) {
    const int W = Graphic.Width(), H = Graphic.Height();
    TOwnedPtr<TBitmap> Drawn(New<TBitmap>());
    Drawn->SetPixelFormat(pf32bit);
    Drawn->SetAlphaFormat(afPremultiplied);
    Drawn->SetSize(W, H);
    Drawn->Canvas()->Draw(0, 0, const_cast<TGraphic*>(&Graphic));
    std::vector<std::uint32_t> Pixels(std::size_t(W) * H);
    std::vector<bool> Covered(Pixels.size());
    for (int Y = 0; Y < H; ++Y) {
        const std::uint32_t* Row = Drawn->ScanLine(Y);
        for (int X = 0; X < W; ++X) {
            const std::uint32_t P = Row[X], Alpha = P >> 24;
            // Undoes the premultiplied alpha: a stored 64 at alpha 128 becomes 64 * 255 / 128 =
            // 127. The cap at 255 keeps a channel larger than its alpha from spilling into the
            // neighbouring channel.
            auto Straight = [&](int Shift) {
                return std::min<std::uint32_t>(((P >> Shift) & 0xFF) * 255 / Alpha, 255);
            };
            const std::size_t I = std::size_t(Y) * W + X;
            Covered[I] = Alpha >= 128;
            // Straight divides by Alpha, so it may run only for covered pixels, whose alpha is at
            // least 128. Evaluating it for an empty pixel would divide by zero.
            Pixels[I] = Covered[I] ? Straight(16) << 16 | Straight(8) << 8 | Straight(0) : 0;
        }
    }
    // Only kept pixels compete with the key. Uncovered ones were stored as 0 and would otherwise
    // block black for no reason.
    std::vector<std::uint32_t> Kept;
    for (std::size_t I = 0; I < Pixels.size(); ++I) {
        if (Covered[I]) {
            Kept.push_back(Pixels[I]);
        }
    }
    const std::uint32_t Key = UnusedColour(std::move(Kept));
    Target.SetPixelFormat(pf24bit);
    Target.SetSize(W, H);
    for (int Y = 0; Y < H; ++Y) {
        std::uint32_t* Row = Target.ScanLine(Y);
        for (int X = 0; X < W; ++X) {
            const std::size_t I = std::size_t(Y) * W + X;
            Row[X] = 0xFF000000u | (Covered[I] ? Pixels[I] : Key);
        }
    }
    // The key is held as 0xRRGGBB while a TColor has red in the low byte, so the channels are
    // taken apart and reassembled. Key 0xFF00FE, for instance, becomes the TColor 0xFE00FF.
    return static_cast<TColor>(RGB(Byte(Key >> 16), Byte(Key >> 8), Byte(Key)));
}

} // namespace

const TClassRef& TPxGIFFrame::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxGIFFrame>(u"TPxGIFFrame", &TPersistent::StaticClass());
    return Ref;
}

void TPxGIFFrame::Create(TPxGIFImage* AOwner) {
    TPersistent::Create();
    FOwner = AOwner;
    ResetFrame();
}

void TPxGIFFrame::Destroy() {
    FBitmap.reset();
    FExtensions.clear();
    FImage.reset();
    TPersistent::Destroy();
}

// Makes a new item instead of clearing the old one, because other frames may share it after an
// Assign. FBitmap and FExtensions are left alone, so a caller that wants the old picture gone must
// also reset or replace FBitmap.
void TPxGIFFrame::ResetFrame() {
    FImage = std::make_shared<TGIFItem>();
    FGrayscale = false;
    FCorrupted = false;
    FTransparentColor = clNone;
    FTopLeft = {0, 0};
    FInterlaced = false;
    FLocalColors = false;
    FAnimateInterval = 0;
    FDisposal = dmUndefined;
}

void TPxGIFFrame::Changed() {
    if (FOwner) {
        FOwner->FrameChanged();
    }
}

// Delays, disposal methods and transparent colours exist only in GIF89a, so this setter and the
// next two raise the owner's version when they store a real value. Going back to the neutral value
// does not lower the version again.
void TPxGIFFrame::SetAnimateInterval(int Value) {
    FAnimateInterval = std::max(Value, 0);
    if (Value != 0 && FOwner) {
        FOwner->FVersion = gv89a;
    }
    Changed();
}

void TPxGIFFrame::SetDisposalMethod(TDisposalMethod Value) {
    FDisposal = Value;
    if (Value != dmUndefined && FOwner) {
        FOwner->FVersion = gv89a;
    }
    Changed();
}

void TPxGIFFrame::SetTransparentColor(TColor Value) {
    FTransparentColor = Value;
    if (Value != clNone && FOwner) {
        FOwner->FVersion = gv89a;
    }
    Changed();
}

// The screen only grows here: on a screen 100 wide, moving a frame 40 wide to X 80 makes it 120,
// and moving it back leaves 120. RecalcScreenSize is what can shrink it.
void TPxGIFFrame::SetOrigin(TPoint Value) {
    FTopLeft = Value;
    if (FOwner) {
        FOwner->FScreenWidth = std::max(FOwner->FScreenWidth, Value.X + FImage->Width);
        FOwner->FScreenHeight = std::max(FOwner->FScreenHeight, Value.Y + FImage->Height);
    }
    Changed();
}

bool TPxGIFFrame::HasImageData() const {
    return FImage && !FImage->ImageData.empty();
}

// The reference points into FImage, so it should not be held across ResetFrame or Assign, which
// can replace that item.
const TGIFColorTable& TPxGIFFrame::ColorTable() const {
    return FImage->ColorMap;
}

// Returns the cached bitmap or decodes the frame and caches the result. The frame owns the bitmap,
// and Assign can replace it, so callers should not keep the pointer. Without encoded data the
// result is an empty bitmap, not null.
TBitmap* TPxGIFFrame::Bitmap() {
    if (FBitmap && !FBitmap->Empty()) {
        return FBitmap.get();
    }
    // The bitmap is built in a local and moved into FBitmap last, so a decoding error leaves the
    // frame as it was.
    TOwnedPtr<TBitmap> Made(New<TBitmap>());
    if (HasImageData()) {
        TBytesStream Bmp;
        Bmp.Create(DecodeFrameToBitmapStream());
        Made->LoadFromStream(Bmp);
    }
    if (!Made->Monochrome()) {
        Made->SetHandleType(bmDDB);
    }
    FBitmap = std::move(Made);
    return FBitmap.get();
}

// Asking for the size can decode the whole frame. The test in front returns 0 for a frame with no
// picture, without making Bitmap() cache an empty one.
int TPxGIFFrame::Width() {
    return FBitmap || HasImageData() ? Bitmap()->Width() : 0;
}

int TPxGIFFrame::Height() {
    return FBitmap || HasImageData() ? Bitmap()->Height() : 0;
}

// Prefers the frame's own table and falls back to the palette of an existing bitmap. It does not
// decode, so a frame with neither reports 0.
int TPxGIFFrame::ColorCount() {
    if (FImage->ColorMap.Count != 0) {
        return FImage->ColorMap.Count;
    }
    return FBitmap ? PaletteEntryCount(FBitmap->PaletteColors()) : 0;
}

// Finds the first comment extension or adds one, so even a plain read can leave an empty extension
// behind. Callers change the comment by writing through the returned reference.
std::vector<String>& TPxGIFFrame::Comment() {
    for (auto& E : FExtensions) {
        if (E->ExtType == etComment) {
            return E->Lines;
        }
    }
    FExtensions.emplace_back(New<TExtension>());
    FExtensions.back()->ExtType = etComment;
    return FExtensions.back()->Lines;
}

void TPxGIFFrame::Draw(TCanvas& Canvas, const TRect& R, bool Transparent) {
    TBitmap* Bmp = Bitmap();
    if (Transparent && FTransparentColor != clNone) {
        StretchBitmapRectWithTransparency(Canvas, R.Left, R.Top, R.Width(), R.Height(),
                                          TRect{0, 0, Bmp->Width(), Bmp->Height()}, *Bmp, FTransparentColor);
    } else {
        Canvas.StretchDraw(R, Bmp);
    }
}

// Accepts null, another frame, a whole picture or any graphic. The encoded data of a frame is
// shared, while a graphic leaves the frame with just a bitmap to be encoded later. Paths that end
// by falling through recalculate the owner's screen size.
void TPxGIFFrame::Assign(const TPersistent* Source) {
    if (!Source) {
        ResetFrame();
        FBitmap.reset();
    } else if (const auto* Frame = dynamic_cast<const TPxGIFFrame*>(Source)) {
        if (Frame != this) {
            FImage = Frame->FImage;
            // A frame from another picture may have relied on that picture's global colour table,
            // which this owner does not have, so its colours are marked as local.
            // TPxGIFImage::Assign puts the flag back, since it takes over the global table too.
            FLocalColors = Frame->FOwner == FOwner ? Frame->FLocalColors : true;
            FTopLeft = Frame->FTopLeft;
            FInterlaced = Frame->FInterlaced;
            FBitmap.reset();
            // An existing bitmap is copied, not shared. If the source has not been decoded yet,
            // this frame decodes the shared data itself when asked.
            if (Frame->FBitmap) {
                FBitmap.reset(New<TBitmap>());
                FBitmap->Assign(Frame->FBitmap.get());
            }
            FTransparentColor = Frame->FTransparentColor;
            FAnimateInterval = Frame->FAnimateInterval;
            FDisposal = Frame->FDisposal;
            FGrayscale = Frame->FGrayscale;
            FCorrupted = Frame->FCorrupted;
            for (const auto& E : Frame->FExtensions) {
                if (E->ExtType == etComment && !E->Lines.empty()) {
                    Comment() = E->Lines;
                }
            }
        }
    } else if (const auto* Gif = dynamic_cast<const TPxGIFImage*>(Source)) {
        if (Gif->FItems.empty()) {
            Assign(nullptr);
        } else {
            // An index of -1 means no frame is selected, and then the first frame is used. The
            // nested Assign has already updated the screen size, hence the early return.
            Assign(Gif->FItems[std::max(Gif->FFrameIndex, 0)].get());
        }
        return;
    } else if (const auto* Graphic = dynamic_cast<const TGraphic*>(Source)) {
        if (Graphic->Empty()) {
            Assign(nullptr);
            return;
        }
        // Dropping the old encoded data first makes the new bitmap the frame's only picture;
        // otherwise HasImageData would still report the previous one.
        ResetFrame();
        FBitmap.reset(New<TBitmap>());
        const auto* SourceBitmap = dynamic_cast<const TBitmap*>(Graphic);
        if (SourceBitmap) {
            FBitmap->Assign(Graphic);
            FBitmap->SetMonochrome(SourceBitmap->Monochrome());
        } else if (Graphic->Transparent()) {
            // Flattening picks a key colour that no kept pixel has, so later transparent drawing
            // leaves out just the parts that were less than half covered.
            FTransparentColor = FlattenTransparent(*Graphic, *FBitmap);
        } else {
            FBitmap->SetPixelFormat(pf24bit);
            FBitmap->SetSize(Graphic->Width(), Graphic->Height());
            FBitmap->Canvas()->Brush()->SetColor(static_cast<TColor>(0xFF00FF));
            FBitmap->Canvas()->FillRect(TRect{0, 0, Graphic->Width(), Graphic->Height()});
            FBitmap->Canvas()->Draw(0, 0, const_cast<TGraphic*>(Graphic));
        }
        if (SourceBitmap && SourceBitmap->Transparent()) {
            FTransparentColor = SourceBitmap->TransparentColor();
        }
        // The item has no encoded data yet but still needs the size, because SetOrigin works from
        // these two fields.
        FImage->Width = FBitmap->Width();
        FImage->Height = FBitmap->Height();
    } else {
        TPersistent::Assign(Source);
        return;
    }
    if (FOwner) {
        FOwner->RecalcScreenSize();
    }
}

void TPxGIFFrame::AssignTo(TPersistent* Dest) const {
    if (dynamic_cast<TPxGIFFrame*>(Dest) || dynamic_cast<TPxGIFImage*>(Dest)) {
        Dest->Assign(this);
        return;
    }
    auto* Graphic = dynamic_cast<TGraphic*>(Dest);
    if (!Graphic) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // The cast is needed because Bitmap() may decode and cache, although assigning does not change
    // what the frame shows.
    auto* Self = const_cast<TPxGIFFrame*>(this);
    Graphic->Assign(Self->Bitmap());
    // Transparency is set after Graphic->Assign, which would otherwise overwrite it with the
    // settings of the frame's bitmap. Other graphic classes get the picture without the key
    // colour.
    if (auto* Bmp = dynamic_cast<TBitmap*>(Graphic); Bmp && FTransparentColor != clNone) {
        Bmp->SetTransparentColor(FTransparentColor);
        Bmp->SetTransparent(true);
    }
}

// ---- TPxGIFImage ----

const TClassRef& TPxGIFImage::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxGIFImage>(u"TPxGIFImage", &TGraphic::StaticClass());
    return Ref;
}

TPxGIFImage::TPxGIFImage() {
    ResetGIFImage();
    SetTransparent(true);
}

TPxGIFImage::~TPxGIFImage() = default;

void TPxGIFImage::Destroy() {
    // The handler is cleared first so that nothing during teardown can call back into the owner.
    OnChange = {};
    FItems.clear();
    FImage.reset();
    TGraphic::Destroy();
}

// FImage is replaced, not cleared, since other pictures may share it. No change is reported here;
// callers do that once the new content is in place.
void TPxGIFImage::ResetGIFImage() {
    FImage = std::make_shared<TGIFData>();
    FItems.clear();
    FCorrupted = false;
    FFrameIndex = -1;
    FBackgroundColor = clNone;
    FRepeatCount = 1;
    FLooping = false;
    FVersion = gvUnknown;
    FScreenWidth = FScreenHeight = 0;
}

// Copy on write: call this before changing anything in FImage, as SetComment does. Without it the
// change would also show up in every picture that shares the data.
void TPxGIFImage::UniqueGIFData() {
    if (FImage.use_count() > 1) {
        FImage = std::make_shared<TGIFData>(*FImage);
    }
}

// The screen is the smallest area from the origin that reaches all right and bottom edges: frames
// 50 wide at X 10 and 30 wide at X 40 give 70. Sizes come from the bitmap or the stored item, so
// nothing is decoded, and no frames give 0 by 0.
void TPxGIFImage::RecalcScreenSize() {
    int W = 0, H = 0;
    for (const auto& F : FItems) {
        const int FW = F->FBitmap && !F->FBitmap->Empty() ? F->FBitmap->Width() : F->FImage->Width;
        const int FH = F->FBitmap && !F->FBitmap->Empty() ? F->FBitmap->Height() : F->FImage->Height;
        W = std::max(W, F->FTopLeft.X + FW);
        H = std::max(H, F->FTopLeft.Y + FH);
    }
    FScreenWidth = W;
    FScreenHeight = H;
}

// Compares identity, not content: pictures are equal while they share one data object, as after
// Assign. Loading the same GIF twice gives unequal pictures, and SetComment on a sharing copy ends
// the equality.
bool TPxGIFImage::Equals(TGraphic* Graphic) {
    const auto* Gif = dynamic_cast<TPxGIFImage*>(Graphic);
    return Gif && Gif->FImage == FImage;
}

bool TPxGIFImage::Empty() const {
    if (FItems.empty()) {
        return true;
    }
    const TPxGIFFrame& F = *FItems[std::max(FFrameIndex, 0)];
    if (F.FBitmap) {
        return false;
    }
    return !F.HasImageData();
}

// This is the size of the selected frame, not of the whole screen, and may decode that frame. With
// no frame selected (-1) it is 0, even if the picture has frames.
int TPxGIFImage::Width() const {
    if (Empty() || FFrameIndex < 0 || FFrameIndex >= Count()) {
        return 0;
    }
    return FItems[FFrameIndex]->Bitmap()->Width();
}

int TPxGIFImage::Height() const {
    if (Empty() || FFrameIndex < 0 || FFrameIndex >= Count()) {
        return 0;
    }
    return FItems[FFrameIndex]->Bitmap()->Height();
}

void TPxGIFImage::SetWidth(int) {
    GIFError(u"Cannot change the Size of a GIF image");
}

void TPxGIFImage::SetHeight(int) {
    GIFError(u"Cannot change the Size of a GIF image");
}

// Needs both the general transparency setting and at least one frame with a transparent colour, so
// an opaque GIF does not claim to be transparent.
bool TPxGIFImage::Transparent() const {
    if (!TGraphic::Transparent()) {
        return false;
    }
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& F) { return F->FTransparentColor != clNone; });
}

void TPxGIFImage::SetBackgroundColor(TColor Value) {
    FBackgroundColor = Value;
    Changed(this);
}

const std::vector<String>& TPxGIFImage::Comment() const {
    return FImage->Comment;
}

void TPxGIFImage::SetComment(const std::vector<String>& Value) {
    UniqueGIFData();
    FImage->Comment = Value;
}

bool TPxGIFImage::Corrupted() const {
    return FCorrupted || std::any_of(FItems.begin(), FItems.end(), [](const auto& F) { return F->FCorrupted; });
}

// The range starts at -1, meaning no frame selected. In a picture without frames both limits are
// -1, so any value ends there. Setting the current index again reports no change.
void TPxGIFImage::SetFrameIndex(int Value) {
    Value = std::clamp(Value, -1, Count() - 1);
    if (Value != FFrameIndex) {
        FFrameIndex = Value;
        Changed(this);
    }
}

int TPxGIFImage::GlobalColorCount() const {
    return FImage->ColorMap.Count;
}

void TPxGIFImage::SetLooping(bool Value) {
    FLooping = Value;
    Changed(this);
}

void TPxGIFImage::SetRepeatCount(int Value) {
    FRepeatCount = std::clamp(Value, 0, 30000);
}

// Takes the widest format in use, relying on TPixelFormat values growing with depth. A global
// table of 16 colours gives pf4bit, and one frame with a local table of 200 raises the result to
// pf8bit. Frames not yet encoded count with the format of their bitmap.
TPixelFormat TPxGIFImage::PixelFormat() const {
    if (Empty()) {
        return pfDevice;
    }
    TPixelFormat Result = ColorCountToPixelFormat(FImage->ColorMap.Count);
    for (const auto& F : FItems) {
        if (!F->HasImageData()) {
            Result = std::max(Result, F->FBitmap ? F->FBitmap->PixelFormat() : pfDevice);
        } else if (F->FLocalColors) {
            Result = std::max(Result, ColorCountToPixelFormat(F->FImage->ColorMap.Count));
        }
    }
    return Result;
}

int TPxGIFImage::ScreenWidth() const {
    return Empty() ? 0 : FScreenWidth;
}

int TPxGIFImage::ScreenHeight() const {
    return Empty() ? 0 : FScreenHeight;
}

TColor TPxGIFImage::TransparentColor() const {
    if (FFrameIndex < 0 || FFrameIndex >= Count()) {
        return clNone;
    }
    return FItems[FFrameIndex]->FTransparentColor;
}

// Makes a first frame with an empty bitmap if there are none, so callers always get a bitmap they
// can use. The new frame is not selected: FFrameIndex stays as it was.
TBitmap* TPxGIFImage::Bitmap() {
    if (FItems.empty()) {
        FItems.emplace_back(New<TPxGIFFrame>(this));
        FItems.back()->FBitmap.reset(New<TBitmap>());
    }
    const int I = FFrameIndex >= 0 && FFrameIndex < Count() ? FFrameIndex : 0;
    return FItems[I]->Bitmap();
}

int TPxGIFImage::AddFrame(TGraphic* Value) {
    // The frame joins the list before it is filled, because its Assign recalculates the screen
    // from FItems and would otherwise miss the new frame.
    FItems.emplace_back(New<TPxGIFFrame>(this));
    FFrameIndex = Count() - 1;
    FItems.back()->Assign(Value);
    if (FVersion == gvUnknown) {
        FVersion = gv87a;
    }
    if (Count() > 1) {
        FVersion = gv89a;
    }
    return FFrameIndex;
}

void TPxGIFImage::Assign(const TPersistent* Source) {
    if (!Source) {
        ResetGIFImage();
    } else if (const auto* Gif = dynamic_cast<const TPxGIFImage*>(Source)) {
        if (Gif == this) {
            return;
        }
        // The copies are gathered in a local list, so an error while copying a frame leaves the
        // old frames in place.
        std::vector<TOwnedPtr<TPxGIFFrame>> Frames;
        for (const auto& F : Gif->FItems) {
            Frames.emplace_back(New<TPxGIFFrame>(this));
            Frames.back()->Assign(F.get());
            Frames.back()->FLocalColors = F->FLocalColors;
        }
        FImage = Gif->FImage;
        FVersion = Gif->FVersion;
        FBackgroundColor = Gif->FBackgroundColor;
        FRepeatCount = Gif->FRepeatCount;
        FLooping = Gif->FLooping;
        FCorrupted = Gif->FCorrupted;
        FItems = std::move(Frames);
        // Copied after the frames, whose Assign recalculates this picture's screen along the way.
        // The source's screen may also be larger than its frames need, which a recalculation would
        // lose.
        FScreenWidth = Gif->FScreenWidth;
        FScreenHeight = Gif->FScreenHeight;
        FFrameIndex = Gif->FFrameIndex;
    } else if (const auto* Frame = dynamic_cast<const TPxGIFFrame*>(Source)) {
        TOwnedPtr<TPxGIFFrame> Copy(New<TPxGIFFrame>(this));
        Copy->Assign(Frame);
        ResetGIFImage();
        if (Frame->FOwner) {
            FImage->AspectRatio = Frame->FOwner->FImage->AspectRatio;
            FImage->BitsPerPixel = Frame->FOwner->FImage->BitsPerPixel;
            FImage->ColorResBits = Frame->FOwner->FImage->ColorResBits;
            FImage->ColorMap = Frame->FOwner->FImage->ColorMap;
        }
        FItems.push_back(std::move(Copy));
        FFrameIndex = 0;
        RecalcScreenSize();
        if (FVersion == gvUnknown) {
            FVersion = gv87a;
        }
    } else if (const auto* Bmp = dynamic_cast<const TBitmap*>(Source)) {
        ResetGIFImage();
        AddFrame(const_cast<TBitmap*>(Bmp));
    } else if (const auto* Ani = dynamic_cast<const TPxAni*>(Source)) {
        ResetGIFImage();
        FBackgroundColor = clWindow;
        auto* Steps = const_cast<TPxAni*>(Ani);
        for (int I = 0; I < Ani->FrameCount(); ++I) {
            TPxIconFrame* Step = Steps->GetFrames(I);
            AddFrame(Step->Icon());
            // Turns a rate in sixtieths of a second into milliseconds: 6 gives 100 and 10 gives
            // 166. The product is 64-bit so a large rate cannot overflow, the result is capped to
            // fit an int, and zero or less becomes 100.
            const std::int64_t Ms = std::int64_t(Step->Rate()) * 100 / 6;
            FItems.back()->SetAnimateInterval(Ms > 0 ? static_cast<int>(std::min<std::int64_t>(Ms, INT32_MAX)) : 100);
        }
    } else {
        TGraphic::Assign(Source);
        return;
    }
    Changed(this);
}

void TPxGIFImage::AssignTo(TPersistent* Dest) const {
    if (auto* Gif = dynamic_cast<TPxGIFImage*>(Dest)) {
        Gif->Assign(this);
        return;
    }
    auto* Graphic = dynamic_cast<TGraphic*>(Dest);
    if (!Graphic) {
        TGraphic::AssignTo(Dest);
        return;
    }
    // With no frame selected the first frame's plain bitmap is handed over. A selected frame goes
    // through its own AssignTo, which also passes on the transparent colour.
    if (Empty()) {
        Graphic->Assign(nullptr);
    } else if (FFrameIndex < 0) {
        Graphic->Assign(const_cast<TPxGIFImage*>(this)->Bitmap());
    } else {
        FItems[FFrameIndex]->AssignTo(Graphic);
    }
}

void TPxGIFImage::Draw(TCanvas& ACanvas, const TRect& R) {
    if (FFrameIndex >= 0 && FFrameIndex < Count()) {
        // Passes the general setting, not this class's Transparent(), because the frame checks for
        // itself whether it has a transparent colour.
        FItems[FFrameIndex]->Draw(ACanvas, R, TGraphic::Transparent());
    }
}

// Moves the frames over without copying them. Their FOwner must be redirected, or they would keep
// pointing at Source, which ReadGIFStream destroys soon after. The caller reports the change.
void TPxGIFImage::TakeContent(TPxGIFImage& Source) {
    FImage = Source.FImage;
    FVersion = Source.FVersion;
    FItems = std::move(Source.FItems);
    for (auto& F : FItems) {
        F->FOwner = this;
    }
    FFrameIndex = Source.FFrameIndex;
    FScreenWidth = Source.FScreenWidth;
    FScreenHeight = Source.FScreenHeight;
    FBackgroundColor = Source.FBackgroundColor;
    FLooping = Source.FLooping;
    FCorrupted = Source.FCorrupted;
    FRepeatCount = Source.FRepeatCount;
    Source.ResetGIFImage();
}

void TPxGIFImage::ReadGIFStream(Int64 Size, TStream& Stream, bool DecodeFirst) {
    const Int64 Start = Stream.Position();
    try {
        const Int64 Left = std::max<Int64>(Stream.Size() - Start, 0);
        // Zero, a negative size or one beyond the end means the rest of the stream. The whole
        // range is consumed, even if the GIF data ends earlier.
        if (Size <= 0 || Size > Left) {
            Size = Left;
        }
        TBytes Bytes(static_cast<std::size_t>(Size));
        if (!Bytes.empty()) {
            Stream.ReadBuffer(Bytes.data(), Size);
        }
        // Parsing and the optional first decode happen in a temporary picture. If either fails,
        // this picture keeps its content and the stream goes back to where it started.
        TOwnedPtr<TPxGIFImage> Read(New<TPxGIFImage>());
        TGIFReader::Read(*Read, Bytes.data(), Bytes.size());
        if (Read->Count() > 0) {
            Read->FFrameIndex = 0;
            if (DecodeFirst) {
                Read->FItems[0]->Bitmap();
            }
        }
        TakeContent(*Read);
    } catch (...) {
        Stream.SetPosition(Start);
        throw;
    }
    // Reported outside the try block, so an exception from a change handler does not rewind a
    // stream that was read successfully.
    Changed(this);
}

void TPxGIFImage::LoadFromStream(TStream& Stream) {
    ReadGIFStream(0, Stream, true);
}

void TPxGIFImage::SaveToStream(TStream& Stream) {
    WriteGIFStream(Stream, false);
}

void TPxGIFImage::WriteGIFStream(TStream& Stream, bool WithSize) {
    // Encoding finishes before the first write, so a picture that cannot be encoded leaves the
    // stream untouched. The optional count is little-endian: 1000 bytes are announced as E8 03 00
    // 00.
    const TBytes Bytes = TGIFWriter::Write(*this);
    if (WithSize) {
        const std::uint32_t N = static_cast<std::uint32_t>(Bytes.size());
        const Byte Count[4] = {Byte(N), Byte(N >> 8), Byte(N >> 16), Byte(N >> 24)};
        Stream.WriteBuffer(Count, 4);
    }
    Stream.WriteBuffer(Bytes);
}

namespace {

// The GIF stream behind a 32-bit byte count; "Stream read error" when the count does not fit.
Int64 ReadByteCount(TStream& Stream) {
    Byte Count[4];
    if (Stream.Read(Count, 4) != 4) {
        GIFError(u"Stream read error");
    }
    // The top byte is widened before the shift so that counts from 2^31 up stay positive: 00 00 00
    // 80 reads as 2147483648 and then fails the size test in an ordinary stream.
    const Int64 N = Count[0] | Count[1] << 8 | Count[2] << 16 | Int64(Count[3]) << 24;
    if (N > Stream.Size() - Stream.Position()) {
        GIFError(u"Stream read error");
    }
    return N;
}

} // namespace

void TPxGIFImage::ReadData(TStream& Stream) {
    const Int64 Start = Stream.Position();
    try {
        const Int64 N = ReadByteCount(Stream);
        // A count of zero stands for an empty picture and has to be handled here, because
        // ReadGIFStream takes a size of 0 as the rest of the stream.
        if (N == 0) {
            Assign(nullptr);
            return;
        }
        ReadGIFStream(N, Stream, true);
    } catch (...) {
        Stream.SetPosition(Start);
        throw;
    }
}

void TPxGIFImage::WriteData(TStream& Stream) {
    WriteGIFStream(Stream, true);
}

void TPxGIFImage::SaveToClipboardFormat(Word& Format, TBytes& Data) {
    if (FItems.empty()) {
        return;
    }
    // The bitmap is returned through Format and Data, while the GIF itself is put on the clipboard
    // separately, with the byte count that LoadFromClipboardFormat expects.
    FItems[0]->Bitmap()->SaveToClipboardFormat(Format, Data);
    // Frames that have only a bitmap are encoded first, so every frame goes along; a picture that
    // cannot be encoded (a frame without a picture) goes as its first frame's bitmap alone.
    TBytesStream Gif;
    try {
        WriteGIFStream(Gif, true);
    } catch (const EInvalidGraphicOperation&) {
        return;
    }
    Clipboard()->SetAsData(GIFClipboardFormat, Gif.Bytes());
}

void TPxGIFImage::LoadFromClipboardFormat(Word Format, const TBytes& Data) {
    // The number is 0 until registration succeeds, and without the second test a Format of 0 would
    // then be taken for GIF data.
    if (Format == GIFClipboardFormat && GIFClipboardFormat != 0) {
        TBytesStream Stream;
        Stream.Create(Data);
        // Without the bitmap beside it the first frame is decoded now, so a frame that cannot be
        // is refused here rather than by the next question about the picture's size.
        const bool WithBitmap = Clipboard()->HasFormat(TBitmap::ClipboardFormat);
        ReadGIFStream(ReadByteCount(Stream), Stream, !WithBitmap);
        if (Count() > 0 && WithBitmap) {
            TOwnedPtr<TBitmap> First(New<TBitmap>());
            First->LoadFromClipboardFormat(TBitmap::ClipboardFormat, Clipboard()->AsData(TBitmap::ClipboardFormat));
            // The bitmap from the clipboard becomes the first frame's cached picture, so showing
            // that frame needs no decoding.
            FItems[0]->FBitmap = std::move(First);
        }
        return;
    }
    // Any other format is read as a bitmap and becomes a picture with one frame.
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->LoadFromClipboardFormat(Format, Data);
    Assign(Bmp.get());
}

void InitPxGIFUnit() {
    // The system assigns this number at run time, so it must be fetched before the class is
    // registered for it below.
    GIFClipboardFormat = static_cast<Word>(RegisterClipboardFormat(u"PxGIF Image"));
    TPicture::RegisterFileFormat(u"gif", u"CompuServe GIF Image", TPxGIFImage::StaticClass());
    TPicture::RegisterClipboardFormat(GIFClipboardFormat, TPxGIFImage::StaticClass());
    TPicture::RegisterSignature({'G', 'I', 'F'}, 0, TPxGIFImage::StaticClass());
    AddGraphicSignature("GIF", 0, &TPxGIFImage::StaticClass());
}

void DonePxGIFUnit() {
    TPicture::UnregisterGraphicClass(TPxGIFImage::StaticClass());
}

} // namespace kx
