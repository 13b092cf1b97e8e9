// ImageList.h: TImageList, equal-sized images kept with their masks and drawn by index.
// Each image is kept as premultiplied ARGB32 pixels; a mask (given as a bitmap or a colour)
// becomes alpha 0 where the image is transparent. Changing Width or Height empties the list.
// Any number of holders hear a list's changes through TChangeLink objects it registers (besides
// its one OnChange). A list and its links know each other: freeing either side detaches it from
// the other, so neither outlives a pointer to the other.
#pragma once

#include "platform/classes/Component.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"

#include <vector>

namespace kx {

class TImageList;

// One holder's subscription to an image list's changes; the holder owns it.
class TChangeLink : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    ~TChangeLink() override;
    void Destroy() override;

    // The list this link is registered with; nullptr when none (or once that list was freed).
    TImageList* Sender() const { return FSender; }
    // Fires OnChange with the list as Sender.
    virtual void Change();

    TNotifyEvent OnChange;

private:
    friend class TImageList;
    void Detach();

    TImageList* FSender = nullptr; // set and cleared by the list only
};

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

constexpr unsigned ILD_NORMAL = 0x0;
constexpr unsigned ILD_TRANSPARENT = 0x1;
constexpr unsigned ILD_BLEND25 = 0x2;
constexpr unsigned ILD_FOCUS = ILD_BLEND25;
constexpr unsigned ILD_BLEND50 = 0x4;
constexpr unsigned ILD_SELECTED = ILD_BLEND50;
constexpr unsigned ILD_BLEND = ILD_BLEND50;
constexpr unsigned ILD_MASK = 0x10;
constexpr TColorRef CLR_NONE = 0xFFFFFFFF;
constexpr TColorRef CLR_DEFAULT = 0xFF000000;

class TImageList : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    ~TImageList() override;
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    int Width() const { return FWidth; }
    void SetWidth(int Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    int Count() const { return static_cast<int>(FImages.size()); }
    bool HandleAllocated() const { return true; }
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value) { FBkColor = Value; }
    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value) { FBlendColor = Value; }
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value) { FDrawingStyle = Value; }
    TImageType ImageType() const { return FImageType; }
    void SetImageType(TImageType Value) { FImageType = Value; }
    bool Masked() const { return FMasked; }
    void SetMasked(bool Value) { FMasked = Value; }

    // A bitmap wider than Width adds one image per Width-wide strip; returns the first index.
    // In the mask, white pixels are transparent. 32-bit bitmaps with alpha keep their alpha.
    int Add(TBitmap* Image, TBitmap* Mask);
    // Pixels of MaskColor are transparent (clDefault: the colour of the bottom-left pixel).
    int AddMasked(TBitmap* Image, TColor MaskColor);
    int AddIcon(TIcon* Icon);
    void Replace(int Index, TBitmap* Image, TBitmap* Mask);
    void Delete(int Index);
    void Clear();
    // Fills Image (made pf32bit with alpha) with the image at Index; false for a bad index.
    bool GetBitmap(int Index, TBitmap* Image) const;

    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
    void Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle Style, TImageType Type, bool Enabled = true);
    // The extended drawing: Style is ILD_* flags, BkColor and FgColor are CLR_NONE, CLR_DEFAULT or
    // RGB; the blend flags mix FgColor (CLR_DEFAULT: the highlight colour) into the image.
    void DrawEx(HDC DC, int Index, int X, int Y, TColorRef Bk, TColorRef Fg, unsigned Style, bool Enabled = true);

    // A link joins at most one list: registering it here takes it off its former list. Links are
    // told of changes in registration order, before OnChange.
    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);

    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    cairo_surface_t* TileOf(TBitmap* Image, int Col, TBitmap* Mask, bool UseKey, std::uint32_t Key) const;
    void CheckIndex(int Index) const;

    void DetachLinks();

    std::vector<cairo_surface_t*> FImages; // owned, FWidth x FHeight each
    std::vector<TChangeLink*> FLinks;      // not owned; each link's Sender() is this list
    int FWidth = 16;
    int FHeight = 16;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    bool FMasked = true;
};

// The platform's extended image-list drawing as a free routine.
bool ImageList_DrawEx(TImageList* Images, int Index, HDC DC, int X, int Y, int DX, int DY, TColorRef Bk, TColorRef Fg,
                      unsigned Style);

} // namespace kx
