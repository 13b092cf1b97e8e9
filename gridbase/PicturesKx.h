// PicturesKx.h: small picture services of the control library: the placement of a picture in an
// area, a picture that places and paints itself (TPictureKx), the image sets of buttons
// (TButtonImagesKx) and the hint window of the grids' data hints (THintWindowKx).
// Image lists referenced by TButtonImagesKx are not owned; their owner clears the references.
#pragma once

#include "gridbase/GridTypesKx.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/Forms.h"

namespace kx {

class TCanvas;
class TImageList;

// The rectangle a PictureWidth x PictureHeight picture takes in Area: anchored at one of nine
// points, or filling (cut), fitting (whole) or stretched; sizes truncate toward zero. Tiles and
// reduce-fit start at Area's top-left with the picture's size (callers decide those).
TRect PlaceImageInRect(const TRect& Area, int PictureWidth, int PictureHeight, TImagePlacementKx Placement);

class TPictureKx : public TPicture {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // As PlaceImageInRect with SrcRect as the area; reduce-fit fits a picture larger than the area
    // and centres a smaller one.
    virtual TRect GetDestRect(const TRect& SrcRect, TImagePlacementKx Placement) const;
    // Stretch-draws the graphic into GetDestRect(DestRect), or tiles it from there over DestRect
    // (the last tiles may reach past it). Shift moves the picture; ClipRect, when given, bounds
    // the drawing.
    virtual void PaintTo(TCanvas& Canvas, const TRect& DestRect, TImagePlacementKx Placement,
                         const TPoint& Shift = TPoint{0, 0}, const TRect* ClipRect = nullptr);
};

class TButtonImagesKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    TImageList* NormalImages() const { return FNormalImages; }
    void SetNormalImages(TImageList* Value);
    TImageList* HotImages() const { return FHotImages; }
    void SetHotImages(TImageList* Value);
    TImageList* PressedImages() const { return FPressedImages; }
    void SetPressedImages(TImageList* Value);
    TImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TImageList* Value);
    int NormalIndex() const { return FNormalIndex; }
    void SetNormalIndex(int Value);
    int HotIndex() const { return FHotIndex; }
    void SetHotIndex(int Value);
    int PressedIndex() const { return FPressedIndex; }
    void SetPressedIndex(int Value);
    int DisabledIndex() const { return FDisabledIndex; }
    void SetDisabledIndex(int Value);

    // The list of a state, falling back to the normal list when the state has none.
    TImageList* GetStateImages(TEditButtonStateKx State) const;
    // The index of a state; -1 for the control-hot state, which shows no image of its own.
    int GetStateIndex(TEditButtonStateKx State) const;

protected:
    virtual void StateImagesChanged() {}
    virtual void ImageListChanged(TImageList* /*ImageList*/) {}

private:
    void SetImages(TImageList*& Field, TImageList* Value);
    void SetIndex(int& Field, int Value);

    int FNormalIndex = 0;
    TImageList* FHotImages = nullptr;
    int FDisabledIndex = 0;
    TImageList* FPressedImages = nullptr;
    int FHotIndex = 0;
    TImageList* FNormalImages = nullptr;
    int FPressedIndex = 0;
    TImageList* FDisabledImages = nullptr;
};

// The hint window of the grids' data hints: takes the grid's hint font and paints the text
// word-wrapped in it.
class THintWindowKx : public THintWindow {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AData, when given, is the TFont the hint shows in.
    TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;
    void ActivateHintData(const TRect& Rect, const String& AHint, void* AData) override;

protected:
    void Paint() override;
};

} // namespace kx
