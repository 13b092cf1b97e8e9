// ImageList.cpp: TImageList storage and drawing (normal, masked, blended, disabled).
#include "platform/graphics/ImageList.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>

namespace kx {

namespace {

// Keeps a row of equally sized ARGB tiles, one owned surface each, and tells listeners when they
// change. Bitmaps are cut into tiles by TileOf, which turns masks and key colours into zero alpha,
// so drawing needs no separate mask. Both Draw forms and ImageList_DrawEx end in DrawEx, which
// prepares a temporary tile and paints it. A link and its list point at each other, and both sides
// clear that pair before either goes away.
bool IsWhite(std::uint32_t P) {
    const TColorRef C = PixelToRef(P);
    // The weights add up to 256, so the shift yields a brightness of 0 to 255. Pure green gives
    // 149 and counts as white, pure red gives 76 and does not.
    return (GetRValue(C) * 77 + GetGValue(C) * 150 + GetBValue(C) * 29) >> 8 >= 128;
}

// Moves each colour channel the given percentage towards With and keeps P's alpha: 200 towards 100
// at 25 percent gives 175. Colours must not be premultiplied.
std::uint32_t Mix(std::uint32_t P, std::uint32_t With, int Percent) {
    auto Ch = [&](int Shift) {
        const int A = (P >> Shift) & 0xFF, B = (With >> Shift) & 0xFF;
        return std::uint32_t(A + (B - A) * Percent / 100) << Shift;
    };
    return (P & 0xFF000000u) | Ch(16) | Ch(8) | Ch(0);
}

} // namespace

// ---- TChangeLink

const TClassRef& TChangeLink::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TChangeLink>(u"TChangeLink", &TObject::StaticClass());
    return Ref;
}

TChangeLink::~TChangeLink() {
    Detach();
}

// The destructor detaches again, which does nothing by then because UnRegisterChanges has cleared
// FSender.
void TChangeLink::Destroy() {
    Detach();
    TObject::Destroy();
}

void TChangeLink::Detach() {
    if (FSender != nullptr) {
        FSender->UnRegisterChanges(this);
    }
}

void TChangeLink::Change() {
    if (OnChange) {
        OnChange(FSender);
    }
}

// ---- TImageList

const TClassRef& TImageList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TImageList>(u"TImageList", &TComponent::StaticClass());
    return Ref;
}

// Frees the surfaces directly instead of through Clear, so no change notification runs during
// destruction.
TImageList::~TImageList() {
    DetachLinks();
    for (cairo_surface_t* S : FImages) {
        cairo_surface_destroy(S);
    }
}

void TImageList::Destroy() {
    // Links are detached before Clear so that they do not hear of the emptying; the list's own
    // OnChange still fires if there were images.
    DetachLinks();
    Clear();
    TComponent::Destroy();
}

void TImageList::DetachLinks() {
    for (TChangeLink* Link : FLinks) {
        // Without this, a link that outlives the list would call into it from Detach.
        Link->FSender = nullptr;
    }
    FLinks.clear();
}

void TImageList::RegisterChanges(TChangeLink* Value) {
    if (Value == nullptr || Value->FSender == this) {
        return;
    }
    // A link belongs to one list at a time, so registering it here takes it off its former list.
    if (Value->FSender != nullptr) {
        Value->FSender->UnRegisterChanges(Value);
    }
    FLinks.push_back(Value);
    Value->FSender = this;
}

void TImageList::UnRegisterChanges(TChangeLink* Value) {
    const auto It = std::find(FLinks.begin(), FLinks.end(), Value);
    if (It == FLinks.end()) {
        return;
    }
    FLinks.erase(It);
    Value->FSender = nullptr;
}

void TImageList::Change() {
    // A handler may free or unregister links, its own among them: each link is looked up again
    // before it is told, so none is called after it left.
    const std::vector<TChangeLink*> Links = FLinks;
    // The copy keeps the loop valid while handlers alter FLinks. A handler must not free the list
    // itself, since FLinks and OnChange are read afterwards.
    for (TChangeLink* Link : Links) {
        if (std::find(FLinks.begin(), FLinks.end(), Link) != FLinks.end()) {
            Link->Change();
        }
    }
    if (OnChange) {
        OnChange(this);
    }
}

// Used by Replace and Delete, which throw on a bad index; GetBitmap returns false and DrawEx draws
// nothing.
void TImageList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) {
        throw EInvalidOperation(u"Invalid image list index " + Utf8ToUtf16(std::to_string(Index)));
    }
}

void TImageList::SetWidth(int Value) {
    if (Value == FWidth || Value <= 0) {
        return;
    }
    // Stored tiles have the old size, so they are dropped. If there were any, Clear sends its own
    // notification while FWidth still has the old value.
    Clear();
    FWidth = Value;
    Change();
}

void TImageList::SetHeight(int Value) {
    if (Value == FHeight || Value <= 0) {
        return;
    }
    Clear();
    FHeight = Value;
    Change();
}

void TImageList::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TImageList*>(Source);
    // A null Source also fails the cast and goes to the base class.
    if (!Src) {
        TComponent::Assign(Source);
        return;
    }
    Clear();
    FWidth = Src->FWidth;
    FHeight = Src->FHeight;
    FBkColor = Src->FBkColor;
    FBlendColor = Src->FBlendColor;
    FDrawingStyle = Src->FDrawingStyle;
    FImageType = Src->FImageType;
    FMasked = Src->FMasked;
    for (cairo_surface_t* S : Src->FImages) {
        cairo_surface_t* Copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
        cairo_t* Cr = cairo_create(Copy);
        cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(Cr, S, 0, 0);
        cairo_paint(Cr);
        cairo_destroy(Cr);
        FImages.push_back(Copy);
    }
    Change();
}

// Cuts out column Col as a new surface that the caller owns. A pixel becomes transparent if it
// matches Key or if the mask is white there.
cairo_surface_t* TImageList::TileOf(TBitmap* Image, int Col, TBitmap* Mask, bool UseKey, std::uint32_t Key) const {
    cairo_surface_t* Tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    // Only a 32-bit bitmap whose alpha is not ignored keeps it; in other formats the alpha byte is
    // forced to 255.
    const bool KeepAlpha = Image->PixelFormat() == pf32bit && Image->AlphaFormat() != afIgnored;
    TPixelView Src(Image->Surface()), Dst(Tile);
    TPixelView MaskView(Mask ? Mask->Surface() : nullptr);
    for (int Y = 0; Y < FHeight; ++Y) {
        for (int X = 0; X < FWidth; ++X) {
            const int SX = Col * FWidth + X;
            // A source smaller than the tile leaves the remainder transparent. With 16-pixel
            // tiles, column 2 and X = 3 read source column 35.
            if (SX >= Src.Width() || Y >= Src.Height()) {
                Dst.At(X, Y) = 0;
                continue;
            }
            std::uint32_t P = Src.At(SX, Y);
            P = KeepAlpha ? P : (P | 0xFF000000u);
            // The key is compared with plain colour, so premultiplied pixels are converted back
            // and alpha is left out.
            const std::uint32_t Plain = (Src.HasAlpha() ? Unpremultiply(Src.At(SX, Y)) : P) & 0xFFFFFF;
            bool Transparent = UseKey && Plain == Key;
            // Pixels beyond the edge of a smaller mask are not masked.
            if (MaskView.Valid() && SX < MaskView.Width() && Y < MaskView.Height()) {
                Transparent = Transparent || IsWhite(MaskView.At(SX, Y));
            }
            Dst.At(X, Y) = Transparent ? 0u : P;
        }
    }
    Dst.Dirty();
    return Tile;
}

int TImageList::Add(TBitmap* Image, TBitmap* Mask) {
    if (!Image || Image->Empty()) {
        return -1;
    }
    const int First = Count();
    // Leftover columns are dropped: 50 pixels at tile width 16 make 3 tiles. An image narrower
    // than one tile still makes one, padded by TileOf.
    const int Tiles = std::max(1, Image->Width() / FWidth);
    for (int Col = 0; Col < Tiles; ++Col) {
        FImages.push_back(TileOf(Image, Col, FMasked ? Mask : nullptr, false, 0));
    }
    Change();
    return First;
}

int TImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->Empty()) {
        return -1;
    }
    // With clDefault the bottom left pixel supplies the key colour.
    const TColor Key = MaskColor == clDefault ? Image->Canvas()->Pixel(0, Image->Height() - 1) : MaskColor;
    const int First = Count();
    const int Tiles = std::max(1, Image->Width() / FWidth);
    for (int Col = 0; Col < Tiles; ++Col) {
        // FMasked is passed as UseKey, so an unmasked list stores the tiles without applying the
        // key.
        FImages.push_back(TileOf(Image, Col, nullptr, FMasked, RefToPixel(ColorToRGB(Key)) & 0xFFFFFF));
    }
    Change();
    return First;
}

int TImageList::AddIcon(TIcon* Icon) {
    if (!Icon || Icon->Empty()) {
        return -1;
    }
    cairo_surface_t* Tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    TOwnedPtr<TCanvas> Canvas(New<TCanvas>());
    Canvas->SetSurface(Tile);
    Canvas->StretchDraw(TRect{0, 0, FWidth, FHeight}, Icon);
    // The tile is taken off the canvas before the list keeps it, as the canvas is freed on return.
    Canvas->SetSurface(nullptr);
    FImages.push_back(Tile);
    Change();
    return Count() - 1;
}

void TImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
    CheckIndex(Index);
    if (!Image || Image->Empty()) {
        return;
    }
    // Only the first column is used, however wide Image is, and the new tile exists before the old
    // one is destroyed.
    cairo_surface_t* Tile = TileOf(Image, 0, FMasked ? Mask : nullptr, false, 0);
    cairo_surface_destroy(FImages[Index]);
    FImages[Index] = Tile;
    Change();
}

// Images after Index move down by one, so indexes held elsewhere shift.
void TImageList::Delete(int Index) {
    CheckIndex(Index);
    cairo_surface_destroy(FImages[Index]);
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TImageList::Clear() {
    // An empty list sends no notification.
    if (FImages.empty()) {
        return;
    }
    for (cairo_surface_t* S : FImages) {
        cairo_surface_destroy(S);
    }
    FImages.clear();
    Change();
}

bool TImageList::GetBitmap(int Index, TBitmap* Image) const {
    if (!Image || Index < 0 || Index >= Count()) {
        return false;
    }
    Image->SetSize(0, 0);
    Image->SetPixelFormat(pf32bit);
    Image->SetAlphaFormat(afDefined);
    Image->SetSize(FWidth, FHeight);
    cairo_t* Cr = cairo_create(Image->Surface());
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, FImages[Index], 0, 0);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    Image->SetModified(true);
    return true;
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle Style, TImageType Type, bool Enabled) {
    // Indexed by Style, so the order must follow the values of TDrawingStyle.
    static constexpr unsigned StyleFlags[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
    unsigned Flags = StyleFlags[Style] | (Type == itMask ? ILD_MASK : 0);
    // The two special colours are mapped to their own codes first, so DrawEx can still tell them
    // from real colours.
    auto ToRef = [](TColor C) { return C == clNone ? CLR_NONE : C == clDefault ? CLR_DEFAULT : ColorToRGB(C); };
    if (!Canvas) {
        return;
    }
    DrawEx(Canvas->Handle(), Index, X, Y, ToRef(FBkColor), ToRef(FBlendColor), Flags, Enabled);
}

void TImageList::DrawEx(HDC DC, int Index, int X, int Y, TColorRef Bk, TColorRef Fg, unsigned Style, bool Enabled) {
    cairo_t* Cr = DC ? TCanvasAccess::Cr(*DC) : nullptr;
    if (!Cr || Index < 0 || Index >= Count()) {
        return;
    }
    DC->Record({u"ImageListDraw", {X, Y, Index, static_cast<int>(Style), Enabled ? 1 : 0}, {}, clNone});
    // Works on a copy so the blend, mask and disabled forms never touch the stored image.
    cairo_surface_t* Work = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    {
        TPixelView Src(FImages[Index]), Dst(Work);
        const TColorRef BlendRef = Fg == CLR_DEFAULT || Fg == CLR_NONE ? ColorToRGB(clHighlight) : Fg;
        const std::uint32_t Blend = RefToPixel(BlendRef);
        // The 50 percent flag wins if both are set.
        const int Percent = (Style & ILD_BLEND50) ? 50 : (Style & ILD_BLEND25) ? 25 : 0;
        for (int PY = 0; PY < FHeight; ++PY) {
            for (int PX = 0; PX < FWidth; ++PX) {
                std::uint32_t P = Src.At(PX, PY);
                const bool Opaque = (P >> 24) != 0;
                // The mask form paints opaque pixels black and the rest white, and takes
                // precedence over the disabled form.
                if (Style & ILD_MASK) {
                    P = Opaque ? 0xFF000000u : 0xFFFFFFFFu;
                } else if (!Enabled) {
                    // The tile starts blank because the embossing pass below treats 0 as not yet
                    // painted.
                    P = 0;
                } else if (Opaque && Percent > 0 && Fg != CLR_NONE) {
                    // Mix needs plain colours, hence the conversion there and back.
                    P = Premultiply(Mix(Unpremultiply(P), Blend, Percent));
                }
                Dst.At(PX, PY) = P;
            }
        }
        if (!Enabled && !(Style & ILD_MASK)) {
            // The classic disabled look: the image's dark shape in highlight, one pixel down and
            // right, under the same shape in shadow.
            const std::uint32_t Light = RefToPixel(ColorToRGB(clBtnHighlight));
            const std::uint32_t Dark = RefToPixel(ColorToRGB(clBtnShadow));
            const auto InShape = [&Src](int PX, int PY) {
                const std::uint32_t P = Src.At(PX, PY);
                if ((P >> 24) < 128) {
                    return false;
                }
                return IsEmbossedInk(PixelToRef(Unpremultiply(P)) & 0xFFFFFF);
            };
            // Going from bottom right to top left settles each pixel before its upper left
            // neighbour casts a highlight on it. If (4,4) and (5,5) are both in the shape, (5,5)
            // is already dark and stays so; otherwise it turns light.
            for (int PY = FHeight - 1; PY >= 0; --PY) {
                for (int PX = FWidth - 1; PX >= 0; --PX) {
                    if (!InShape(PX, PY)) {
                        continue;
                    }
                    if (PX + 1 < FWidth && PY + 1 < FHeight && Dst.At(PX + 1, PY + 1) == 0) {
                        Dst.At(PX + 1, PY + 1) = Light;
                    }
                    Dst.At(PX, PY) = Dark;
                }
            }
        }
        Dst.Dirty();
    }
    cairo_save(Cr);
    // The transparent and mask styles skip the background, as does CLR_NONE; CLR_DEFAULT means the
    // window colour.
    if (!(Style & (ILD_TRANSPARENT | ILD_MASK)) && Bk != CLR_NONE) {
        SetSourceColor(Cr, static_cast<TColor>(Bk == CLR_DEFAULT ? ColorToRGB(clWindow) : Bk));
        cairo_rectangle(Cr, X, Y, FWidth, FHeight);
        cairo_fill(Cr);
    }
    cairo_set_source_surface(Cr, Work, X, Y);
    cairo_rectangle(Cr, X, Y, FWidth, FHeight);
    cairo_fill(Cr);
    cairo_restore(Cr);
    cairo_surface_destroy(Work);
}

// The two unnamed integers are ignored, so the tile keeps the list's size. True means the
// arguments were accepted; DrawEx may still draw nothing if the device context has no cairo
// context.
bool ImageList_DrawEx(TImageList* Images, int Index, HDC DC, int X, int Y, int, int, TColorRef Bk, TColorRef Fg,
                      unsigned Style) {
    if (!Images || !DC || Index < 0 || Index >= Images->Count()) {
        return false;
    }
    Images->DrawEx(DC, Index, X, Y, Bk, Fg, Style);
    return true;
}

} // namespace kx
