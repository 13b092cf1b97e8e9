// PxAni.h: TPxAni, the animated-cursor picture (RIFF form "ACON", extension "ani"): the icon or
// cursor frames of the file, the step sequence and step rates, a title and an author.
//
// File layout (little-endian): "RIFF", size of the rest, "ACON", then chunks of a 4-character id,
// a 32-bit data size and the data padded to an even length: "anih" (TPxAniHeader), "rate" and
// "seq " (one 32-bit value per step), "LIST" "INFO" ("INAM" title, "IART" author, UTF-16 text)
// and "LIST" "fram" (one "icon" sub-chunk per frame: a whole icon or cursor file).
// Steps: step I shows icon Sequence[I] (or icon I without a sequence) for Rates[I] jiffies of
// 1/60 s (the header's rate where the rates end). A load either succeeds whole or leaves the
// picture and the stream's position as they were. The animation runs on a TTimer.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Rect.h"

#include <cstdint>
#include <vector>

namespace kx {

class TTimer;

struct TPxAniHeader {
    std::uint32_t dwSizeof = 0;
    std::uint32_t dwFrames = 0; // distinct icons
    std::uint32_t dwSteps = 0;
    std::uint32_t dwCX = 0;
    std::uint32_t dwCY = 0;
    std::uint32_t dwBitCount = 0;
    std::uint32_t dwPlanes = 0;
    std::uint32_t dwJIFRate = 0; // default step time in jiffies
    std::uint32_t dwFlags = 0;   // bit 0: the frames are icon or cursor resources
};
static_assert(sizeof(TPxAniHeader) == 36);

// One icon of the animation, or (as the answer of TPxAni::GetFrames) a view of one step.
class TPxIconFrame : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(int JifRate);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    TIcon* Icon() const { return FIcon; }
    bool IsIcon() const { return FIsIcon; }
    TPoint HotSpot() const { return FHotSpot; }
    int Rate() const { return FRate; }

private:
    friend class TPxAni;
    friend struct TAniChunks;
    void ReleaseIcon();

    // The icon or cursor file (as read) in a saved form: the file read when the icon still holds what
    // that file decodes to, so each image keeps its own depth; else what the icon writes.
    TBytes IconFileBytes() const;

    TIcon* FIcon = nullptr; // owned when FOwnsIcon
    bool FOwnsIcon = true;
    TBytes FFileBytes; // the icon or cursor file this icon was read from; empty when made otherwise
    bool FIsIcon = true;
    TPoint FHotSpot;
    int FRate = 0;
};

class TPxAni : public TGraphic {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TPxAni();
    ~TPxAni() override;
    void Destroy() override;

    void Assign(const TPersistent* Source) override;

    bool Empty() const override { return FFrameCount == 0; }
    int Width() const override;
    int Height() const override;
    // Icons do not change size: EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    bool Transparent() const override { return true; }
    void SetTransparent(bool) override {}

    bool Animated() const;
    void SetAnimated(bool Value);
    const String& Author() const { return FAuthor; }
    const String& Title() const { return FTitle; }
    int IconCount() const { return static_cast<int>(FIcons.size()); }
    int FrameCount() const { return FFrameCount; }
    const TPxAniHeader& Header() const { return FHeader; }
    int Index() const { return FIndex; }
    // Out of range or unchanged: nothing; else moves and signals OnChange.
    void SetIndex(int Value);
    int OriginalColors() const { return FOriginalColors; }
    const std::vector<std::int32_t>& Rates() const { return FRates; }
    const std::vector<std::int32_t>& Sequence() const { return FSequence; }

    // nullptr outside 0 .. IconCount() - 1.
    TIcon* GetIcons(int AIndex) const;
    // The step's icon, flag, hot spot and rate in one object reused by every call; nullptr outside
    // 0 .. FrameCount() - 1.
    TPxIconFrame* GetFrames(int AIndex);
    // A strip of every step side by side (Vertical: one below the other) over BackColor.
    void AssignToBitmap(TBitmap& Bitmap, TColor BackColor, bool DecreaseColors, bool Vertical);

    void LoadFromStream(TStream& Stream) override;
    // EInvalidGraphicOperation "Invalid image" with no icons.
    void SaveToStream(TStream& Stream) override;
    void LoadFromClipboardFormat(Word Format, const TBytes& Data) override;
    void SaveToClipboardFormat(Word& Format, TBytes& Data) override;

    // What one load builds before it replaces the picture's content.
    struct TContent;

protected:
    void Draw(TCanvas& ACanvas, const TRect& R) override;
    void AssignTo(TPersistent* Dest) const override;

private:
    void TakeContent(TContent& Content);
    void ClearFrames();
    TIcon* StepIcon(int Step) const;
    int StepRate(int Step) const;
    void AdvanceFrame(TObject* Sender);
    void ApplyFrameRate();

    TPxAniHeader FHeader;
    String FTitle;
    String FAuthor;
    std::vector<TOwnedPtr<TPxIconFrame>> FIcons;
    int FOriginalColors = 0;
    int FIndex = -1;
    std::vector<std::int32_t> FRates;
    std::vector<std::int32_t> FSequence;
    int FFrameCount = 0;
    TOwnedPtr<TPxIconFrame> FFrameResult; // never owns its icon
    TOwnedPtr<TTimer> FTimer;
};

void InitPxAniUnit();
void DonePxAniUnit();

} // namespace kx
