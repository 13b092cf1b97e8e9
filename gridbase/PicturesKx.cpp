// PicturesKx.cpp: see the header.
#include "gridbase/PicturesKx.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"

#include <optional>

namespace kx {

namespace {

// Fill covers the area with the proportions kept; fit shows the whole picture.
TSize PlacedSize(const TRect& Area, int PW, int PH, TImagePlacementKx Placement) {
    const int AW = Area.Right - Area.Left;
    const int AH = Area.Bottom - Area.Top;
    // Both proportional cases divide by PW or PH, so a picture without a size takes the whole area
    // instead.
    const bool EmptyPicture = PW < 1 || PH < 1;
    switch (Placement) {
    case ipStretchKx:
        return {AW, AH};
    case ipFillKx: {
        if (EmptyPicture) {
            return {AW, AH};
        }
        // Scales to the area's height first and turns to the width if that leaves a gap. A 40x40
        // picture in a 100x50 area gives 50x50, which is too narrow, so the result is 100x100 and
        // overhangs the height.
        TSize S{static_cast<int>(double(AH) * PW / PH), AH};
        if (S.cx < AW) {
            S = {AW, static_cast<int>(double(AW) * PH / PW)};
        }
        return S;
    }
    case ipFitKx: {
        if (EmptyPicture) {
            return {AW, AH};
        }
        // The reverse of fill: the width first, then the height if the picture would stick out.
        // The same 40x40 picture in 100x50 gives 100x100, which is too high, so it becomes 50x50.
        TSize S{AW, static_cast<int>(double(AW) * PH / PW)};
        if (S.cy > AH) {
            S = {static_cast<int>(double(AH) * PW / PH), AH};
        }
        return S;
    }
    default:
        return {PW, PH};
    }
}

// Horizontal and vertical anchor (0 start, 1 centre, 2 end) of the nine anchored placements.
bool Anchors(TImagePlacementKx Placement, int& Horz, int& Vert) {
    // Relies on the order of the enumeration: the anchored placements must come first, row by row
    // from 0 to ipBottomRightKx. A value of 5 gives Horz 2 and Vert 1, the right end of the middle
    // row. Inserting a value among them would break this arithmetic.
    const int P = static_cast<int>(Placement);
    if (P > static_cast<int>(ipBottomRightKx)) {
        return false;
    }
    Horz = P % 3;
    Vert = P / 3;
    return true;
}

} // namespace

TRect PlaceImageInRect(const TRect& Area, int PictureWidth, int PictureHeight, TImagePlacementKx Placement) {
    const TSize S = PlacedSize(Area, PictureWidth, PictureHeight, Placement);
    // The room left over on each axis; it is negative when the picture is larger than the area,
    // and centring then cuts both sides alike.
    const int DX = (Area.Right - Area.Left) - S.cx;
    const int DY = (Area.Bottom - Area.Top) - S.cy;
    int Horz = 0, Vert = 0;
    if (!Anchors(Placement, Horz, Vert)) {
        // Fill and fit have no anchor of their own and are centred on the axis where the size
        // differs from the area's. For a 100x50 area, a fill of 100x100 has DY -50 and starts 25
        // above the area; a fit of 50x50 has DX 50 and starts 25 in from the left.
        if (Placement == ipFillKx) {
            (S.cy != Area.Bottom - Area.Top ? Vert : Horz) = 1;
        } else if (Placement == ipFitKx) {
            (S.cx == Area.Right - Area.Left ? Vert : Horz) = 1;
        }
    }
    const int Left = Area.Left + (Horz == 0 ? 0 : Horz == 1 ? DX / 2 : DX);
    const int Top = Area.Top + (Vert == 0 ? 0 : Vert == 1 ? DY / 2 : DY);
    return {Left, Top, Left + S.cx, Top + S.cy};
}

// ---- TPictureKx

const TClassRef& TPictureKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPictureKx>(u"TPictureKx", &TPicture::StaticClass());
    return Ref;
}

TRect TPictureKx::GetDestRect(const TRect& SrcRect, TImagePlacementKx Placement) const {
    // Has to be settled before the call below, because PlaceImageInRect would leave a reduce-fit
    // picture at the top-left in its own size. Being larger in one direction is enough to choose
    // fit.
    if (Placement == ipReduceFitKx) {
        const bool Larger = Width() > SrcRect.Right - SrcRect.Left || Height() > SrcRect.Bottom - SrcRect.Top;
        Placement = Larger ? ipFitKx : ipCenterCenterKx;
    }
    return PlaceImageInRect(SrcRect, Width(), Height(), Placement);
}

void TPictureKx::PaintTo(TCanvas& Canvas, const TRect& DestRect, TImagePlacementKx Placement, const TPoint& Shift,
                         const TRect* ClipRect) {
    if (!Graphic()) {
        return;
    }
    TRect R = GetDestRect(DestRect, Placement);
    R = {R.Left + Shift.X, R.Top + Shift.Y, R.Right + Shift.X, R.Bottom + Shift.Y};
    // Optional, so that a clip exists only when one was asked for; declared at this level, it
    // lasts through both ways of drawing below.
    std::optional<TClipGuard> Clip;
    if (ClipRect) {
        Clip.emplace(Canvas, *ClipRect);
    }
    const int W = Width();
    const int H = Height();
    // The loops below advance by W and H, so a size below 1 would keep them from ending; such a
    // graphic takes the stretch path even when tiling.
    if (Placement != ipTileKx || Graphic()->Empty() || W < 1 || H < 1) {
        Canvas.StretchDraw(R, Graphic());
    } else {
        // Tiles run from the shifted corner to the edges of DestRect. With DestRect from 0 to 100,
        // W 40 and a shift of -10, they start at -10, 30 and 70, and the last one reaches 110.
        for (int Y = R.Top; Y < DestRect.Bottom; Y += H) {
            for (int X = R.Left; X < DestRect.Right; X += W) {
                Canvas.Draw(X, Y, Graphic());
            }
        }
    }
}

// ---- TButtonImagesKx

const TClassRef& TButtonImagesKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TButtonImagesKx>(u"TButtonImagesKx", &TPersistent::StaticClass());
    return Ref;
}

void TButtonImagesKx::Assign(const TPersistent* Source) {
    // A null Source or one of another class gives null here and is left to the base class.
    const auto* Other = dynamic_cast<const TButtonImagesKx*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // Going through the setters means that equal values raise no notification, while each changed
    // one raises its own.
    SetNormalImages(Other->NormalImages());
    SetHotImages(Other->HotImages());
    SetPressedImages(Other->PressedImages());
    SetDisabledImages(Other->DisabledImages());
    SetNormalIndex(Other->NormalIndex());
    SetHotIndex(Other->HotIndex());
    SetPressedIndex(Other->PressedIndex());
    SetDisabledIndex(Other->DisabledIndex());
}

void TButtonImagesKx::SetImages(TImageList*& Field, TImageList* Value) {
    if (Field == Value) {
        return;
    }
    // The field changes before the hook runs, so an override already reads the new list. The hook
    // receives the new list, which is null when a reference is cleared, and not the one replaced.
    Field = Value;
    ImageListChanged(Value);
}

void TButtonImagesKx::SetIndex(int& Field, int Value) {
    if (Field == Value) {
        return;
    }
    Field = Value;
    StateImagesChanged();
}

void TButtonImagesKx::SetNormalImages(TImageList* Value) {
    SetImages(FNormalImages, Value);
}
void TButtonImagesKx::SetHotImages(TImageList* Value) {
    SetImages(FHotImages, Value);
}
void TButtonImagesKx::SetPressedImages(TImageList* Value) {
    SetImages(FPressedImages, Value);
}
void TButtonImagesKx::SetDisabledImages(TImageList* Value) {
    SetImages(FDisabledImages, Value);
}
void TButtonImagesKx::SetNormalIndex(int Value) {
    SetIndex(FNormalIndex, Value);
}
void TButtonImagesKx::SetHotIndex(int Value) {
    SetIndex(FHotIndex, Value);
}
void TButtonImagesKx::SetPressedIndex(int Value) {
    SetIndex(FPressedIndex, Value);
}
void TButtonImagesKx::SetDisabledIndex(int Value) {
    SetIndex(FDisabledIndex, Value);
}

TImageList* TButtonImagesKx::GetStateImages(TEditButtonStateKx State) const {
    TImageList* Own = nullptr;
    switch (State) {
    case ebstHotKx:
        Own = FHotImages;
        break;
    case ebstPressedKx:
        Own = FPressedImages;
        break;
    case ebstDisabledKx:
        Own = FDisabledImages;
        break;
    default:
        break;
    }
    // States without a case of their own, control-hot among them, end up here with the normal list
    // too. The result is null when that list is not set either.
    return Own ? Own : FNormalImages;
}

// Unlike the lists, the indexes have no fallback. A hot state without its own list and with
// FHotIndex 2 shows image 2 of the normal list, not the image at FNormalIndex.
int TButtonImagesKx::GetStateIndex(TEditButtonStateKx State) const {
    switch (State) {
    case ebstControlHotKx:
        return -1;
    case ebstHotKx:
        return FHotIndex;
    case ebstPressedKx:
        return FPressedIndex;
    case ebstDisabledKx:
        return FDisabledIndex;
    default:
        return FNormalIndex;
    }
}

// ---- THintWindowKx

const TClassRef& THintWindowKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<THintWindowKx>(u"THintWindowKx", &THintWindow::StaticClass());
    return Ref;
}

TRect THintWindowKx::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
    // The cast is unchecked, so AData must be a TFont or null. The font goes onto the canvas
    // before the base class measures, so that the size suits the text as it will be painted.
    if (AData) {
        Canvas()->Font()->Assign(static_cast<TFont*>(AData));
    }
    Canvas()->Font()->SetColor(clWindowText);
    return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
}

void THintWindowKx::ActivateHintData(const TRect& Rect, const String& AHint, void* AData) {
    if (AData) {
        // Set before the window is activated, because Paint copies this font to the canvas; the
        // one set in CalcHintRect served for measuring.
        Font()->Assign(static_cast<TFont*>(AData));
    }
    ActivateHint(Rect, AHint);
}

void THintWindowKx::Paint() {
    TRect R = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(R);
    R.Left += 2;
    R.Top += 2;
    Canvas()->Font()->Assign(Font());
    // The background is already filled, so the text is drawn without a background of its own. The
    // fill has to come first, while the brush still paints.
    Canvas()->Brush()->SetStyle(bsClear);
    // DT_NOPREFIX shows an "&" in the data as it stands instead of underlining the next character.
    DrawText(Canvas(), Caption(), R, DT_WORDBREAK | DT_NOPREFIX | (UseRightToLeftReading() ? DT_RTLREADING : 0));
}

} // namespace kx
