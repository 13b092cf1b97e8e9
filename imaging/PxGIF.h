// PxGIF.h: TPxGIFImage, the GIF picture (GIF87a and GIF89a), and its frames TPxGIFFrame.
//
// A frame keeps its image data as read (the LZW minimum code size, the data sub-blocks and the
// terminator) and decodes it into a bitmap only when the bitmap is asked for; a frame given a
// bitmap encodes it when the picture is saved (true colour is reduced to 256 colours first).
// The global data (comment, colour table) is shared between pictures that copy each other, the
// image data between frames that copy each other; a change to shared data copies it first.
// Extensions other than comments keep their sub-blocks as raw bytes; comments are text in the
// 8-bit code page, one line per sub-block. The loop block is "NETSCAPE2.0" (or "ANIMEXTS1.0") with
// a sub-block of byte 1 and the 16-bit repeat count. A load either succeeds or leaves the picture
// and the stream's position as they were. The LZW codec and the interlaced row order: PxGIFLzw.h.
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Rect.h"

#include <array>
#include <memory>
#include <vector>

namespace kx {

class TPxGIFImage;

enum TGIFVersion { gvUnknown, gv87a, gv89a };
enum TExtensionType { etGraphic, etPlainText, etApplication, etComment };
enum TDisposalMethod {
    dmUndefined,
    dmLeave,
    dmRestoreBackground,
    dmRestorePrevious,
    dmReserved4,
    dmReserved5,
    dmReserved6,
    dmReserved7
};

struct TGIFColorTable {
    int Count = 0;
    std::array<std::array<Byte, 3>, 256> Colors{}; // red, green, blue
    TColor Color(int Index) const;
    // The first entry of Color, or -1.
    int IndexOf(TColor Color) const;
};

#pragma pack(push, 1)
struct TGraphicControlExtension {
    Byte BlockSize = 4;
    Byte PackedFields = 0;
    Word DelayTime = 0;
    Byte TransparentColorIndex = 0;
    Byte Terminator = 0;
};
struct TPlainTextExtension {
    Byte BlockSize = 12;
    Word Left = 0, Top = 0, Width = 0, Height = 0;
    Byte CellWidth = 0, CellHeight = 0, FGColorIndex = 0, BGColorIndex = 0;
};
struct TAppExtension {
    Byte BlockSize = 11;
    char AppId[8] = {};
    char Authentication[3] = {};
};
#pragma pack(pop)
static_assert(sizeof(TGraphicControlExtension) == 6 && sizeof(TPlainTextExtension) == 13 &&
              sizeof(TAppExtension) == 12);

class TExtension : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Assign(const TPersistent* Source) override;

    TExtensionType ExtType = etComment;
    TGraphicControlExtension GCE;
    TPlainTextExtension PTE;
    TAppExtension APPE;
    std::vector<TBytes> Data;  // the data sub-blocks of other extensions, as read
    std::vector<String> Lines; // a comment's sub-blocks as text

    bool IsLoopExtension() const;
};

struct TGIFData;
struct TGIFItem;

class TPxGIFFrame : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TPxGIFImage* AOwner);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    // Milliseconds; the file keeps hundredths of a second.
    int AnimateInterval() const { return FAnimateInterval; }
    void SetAnimateInterval(int Value);
    // Decoded on first use; nullptr never.
    TBitmap* Bitmap();
    int ColorCount();
    // The lines of the frame's comment extension, made when first asked for.
    std::vector<String>& Comment();
    TDisposalMethod DisposalMethod() const { return FDisposal; }
    void SetDisposalMethod(TDisposalMethod Value);
    bool Interlaced() const { return FInterlaced; }
    bool Corrupted() const { return FCorrupted; }
    bool Grayscale() const { return FGrayscale; }
    void SetGrayscale(bool Value) { FGrayscale = Value; }
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value);
    TPoint Origin() const { return FTopLeft; }
    void SetOrigin(TPoint Value);
    int Width();
    int Height();
    bool LocalColors() const { return FLocalColors; }
    const TGIFColorTable& ColorTable() const;
    const std::vector<TOwnedPtr<TExtension>>& Extensions() const { return FExtensions; }
    bool HasImageData() const;

    void Draw(TCanvas& Canvas, const TRect& R, bool Transparent);

protected:
    void AssignTo(TPersistent* Dest) const override;

private:
    friend class TPxGIFImage;
    friend struct TGIFReader;
    friend struct TGIFWriter;
    void ResetFrame();
    void Changed();
    TBytes DecodeFrameToBitmapStream();
    void EncodeFrameBitmap();
    void EncodeBitmapStream(TStream& Bmp);
    void UpdateFrameExtensions();

    TPxGIFImage* FOwner = nullptr;
    TOwnedPtr<TBitmap> FBitmap;
    std::shared_ptr<TGIFItem> FImage;
    std::vector<TOwnedPtr<TExtension>> FExtensions;
    TPoint FTopLeft;
    bool FInterlaced = false;
    bool FCorrupted = false;
    bool FGrayscale = false;
    TColor FTransparentColor = clNone;
    int FAnimateInterval = 0;
    TDisposalMethod FDisposal = dmUndefined;
    bool FLocalColors = false;
};

class TPxGIFImage : public TGraphic {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TPxGIFImage();
    ~TPxGIFImage() override;
    void Destroy() override;

    void Assign(const TPersistent* Source) override;
    bool Equals(TGraphic* Graphic) override;

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    // "Cannot change the Size of a GIF image".
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    bool Transparent() const override;

    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    const std::vector<String>& Comment() const;
    void SetComment(const std::vector<String>& Value);
    bool Corrupted() const;
    int Count() const { return static_cast<int>(FItems.size()); }
    int FrameIndex() const { return FFrameIndex; }
    // Clamped to -1 .. Count() - 1.
    void SetFrameIndex(int Value);
    int GlobalColorCount() const;
    bool Looping() const { return FLooping; }
    void SetLooping(bool Value);
    TPixelFormat PixelFormat() const;
    int RepeatCount() const { return FRepeatCount; }
    // At most 30000.
    void SetRepeatCount(int Value);
    int ScreenWidth() const;
    int ScreenHeight() const;
    TColor TransparentColor() const;
    TGIFVersion Version() const { return FVersion; }
    void SetVersion(TGIFVersion Value) { FVersion = Value; }
    TPxGIFFrame* GetFrame(int Index) const { return FItems.at(Index).get(); }
    // The current frame's bitmap (frame 0's outside the frames); a picture without frames first
    // takes an empty bitmap as its only frame.
    TBitmap* Bitmap();
    // Appends a frame that takes Value and becomes current; returns its index.
    virtual int AddFrame(TGraphic* Value);

    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    // "PxGIF Image": a 32-bit byte count, then the stream; frame 0 goes beside it as a bitmap.
    void LoadFromClipboardFormat(Word Format, const TBytes& Data) override;
    void SaveToClipboardFormat(Word& Format, TBytes& Data) override;

protected:
    void Draw(TCanvas& ACanvas, const TRect& R) override;
    void AssignTo(TPersistent* Dest) const override;
    void ReadData(TStream& Stream) override;
    void WriteData(TStream& Stream) override;

private:
    friend class TPxGIFFrame;
    friend struct TGIFReader;
    friend struct TGIFWriter;
    void ResetGIFImage();
    void UniqueGIFData();
    void RecalcScreenSize();
    // Reads Size bytes (all to the end when 0) into new content and takes it only when it is good.
    void ReadGIFStream(Int64 Size, TStream& Stream, bool DecodeFirst);
    void WriteGIFStream(TStream& Stream, bool WithSize);
    void FrameChanged() { Changed(this); }
    void TakeContent(TPxGIFImage& Source);
    void EncodeAllFrames();

    std::shared_ptr<TGIFData> FImage;
    TGIFVersion FVersion = gvUnknown;
    std::vector<TOwnedPtr<TPxGIFFrame>> FItems;
    int FFrameIndex = -1;
    int FScreenWidth = 0;
    int FScreenHeight = 0;
    TColor FBackgroundColor = clNone;
    bool FLooping = false;
    bool FCorrupted = false;
    int FRepeatCount = 1;
};

// The id of "PxGIF Image", set at start-up.
inline Word GIFClipboardFormat = 0;
// Damaged frame data reads as far as it goes (the frame is flagged) instead of refusing the file.
inline bool TolerateCorruptGIF = true;

void InitPxGIFUnit();
void DonePxGIFUnit();

} // namespace kx
