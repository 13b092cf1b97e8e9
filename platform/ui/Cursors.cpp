/*
 * Turns bitmaps and icon images into cursors and resolves a control's cursor number to a handle.
 * Both creation functions check the size and hot spot first, copy the picture into a cairo surface
 * of their own and register it in one process-wide table, which then owns the surface. The lookup
 * functions go through that same table, so a handle is good from registration until DestroyCursor
 * erases it. The screen's slots hold only handles, and CursorHandle reads them when a screen
 * exists.
 */
#include "platform/ui/Cursors.h"

#include "platform/ui/Forms.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <cairo.h>

#include <map>

namespace kx {

namespace {

struct TMadeCursor {
    cairo_surface_t* Surface = nullptr; // owned, ARGB32
    TPoint HotSpot;
};

struct TCursorTable {
    // Releases the surfaces of cursors still registered when the table goes away at program end.
    ~TCursorTable() {
        for (auto& [Handle, C] : Made) {
            cairo_surface_destroy(C.Surface);
        }
    }
    std::map<HCURSOR, TMadeCursor> Made;
    HCURSOR Next = FirstMadeCursor;
};

// Built on first use, so it doesn't depend on the initialization order of other statics.
TCursorTable& Table() {
    static TCursorTable T;
    return T;
}

String SizeText(int Width, int Height) {
    return IntToStr(Width) + u" x " + IntToStr(Height);
}

// Raises before any surface is allocated, so a rejected image leaves nothing to release. Sizes up
// to MaxCursorSize pass. The hot spot is zero-based: in a 32 x 32 image 31 is accepted and 32 is
// not.
void CheckCursorImage(int Width, int Height, const TPoint& HotSpot) {
    if (Width <= 0 || Height <= 0) {
        throw EOutOfResources(u"Cannot make a cursor from an empty image");
    }
    if (Width > MaxCursorSize || Height > MaxCursorSize) {
        throw EOutOfResources(u"Cannot make a cursor from a " + SizeText(Width, Height) + u" image (at most " +
                              SizeText(MaxCursorSize, MaxCursorSize) + u")");
    }
    if (HotSpot.X < 0 || HotSpot.Y < 0 || HotSpot.X >= Width || HotSpot.Y >= Height) {
        throw EOutOfResources(u"The cursor's hot spot (" + IntToStr(HotSpot.X) + u", " + IntToStr(HotSpot.Y) +
                              u") lies outside its " + SizeText(Width, Height) + u" image");
    }
}

cairo_surface_t* NewCursorSurface(int Width, int Height) {
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
        // cairo hands back an error surface rather than null, and destroying that is allowed.
        cairo_surface_destroy(S);
        throw EOutOfResources(u"Out of system resources");
    }
    return S;
}

// Applies f to every pixel word of an ARGB32 surface.
template <class F> void ForEachPixel(cairo_surface_t* S, F f) {
    // Direct pixel access needs this flush first and mark_dirty afterwards, or cairo could work
    // from stale contents.
    cairo_surface_flush(S);
    unsigned char* Data = cairo_image_surface_get_data(S);
    const int Stride = cairo_image_surface_get_stride(S);
    for (int Y = 0; Y < cairo_image_surface_get_height(S); ++Y) {
        // The stride counts bytes and may include padding, so the row is found from the byte
        // pointer before the cast.
        auto* Row = reinterpret_cast<std::uint32_t*>(Data + static_cast<size_t>(Y) * Stride);
        for (int X = 0; X < cairo_image_surface_get_width(S); ++X) {
            Row[X] = f(Row[X]);
        }
    }
    cairo_surface_mark_dirty(S);
}

void CopySurface(cairo_surface_t* From, cairo_surface_t* To) {
    cairo_t* Cr = cairo_create(To);
    // SOURCE replaces the target's pixels, alpha included, instead of blending over what was
    // there.
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, From, 0, 0);
    cairo_paint(Cr);
    cairo_destroy(Cr);
}

// Takes over the surface. Next only grows: the first cursor gets 0x10000, the second 0x10001.
HCURSOR Register(cairo_surface_t* Surface, const TPoint& HotSpot) {
    TCursorTable& T = Table();
    const HCURSOR Handle = T.Next++;
    T.Made[Handle] = TMadeCursor{Surface, HotSpot};
    return Handle;
}

const TMadeCursor* FindMade(HCURSOR Cursor) {
    auto It = Table().Made.find(Cursor);
    return It == Table().Made.end() ? nullptr : &It->second;
}

} // namespace

HCURSOR CreateCursorFromBitmap(TBitmap* Bitmap, const TPoint& HotSpot) {
    // A null bitmap counts as 0 x 0, so the check below raises before Bitmap is dereferenced.
    const int Width = Bitmap ? Bitmap->Width() : 0;
    const int Height = Bitmap ? Bitmap->Height() : 0;
    CheckCursorImage(Width, Height, HotSpot);
    cairo_surface_t* S = NewCursorSurface(Width, Height);
    CopySurface(Bitmap->Surface(), S);
    // Only a pf32bit bitmap whose alpha is meant to blend keeps it; any other draws opaque.
    const bool KeepAlpha = Bitmap->PixelFormat() == pf32bit && Bitmap->AlphaFormat() != afIgnored;
    const bool Keyed = Bitmap->Transparent();
    const Integer Key = static_cast<Integer>(ColorToRGB(Bitmap->TransparentColor()));
    ForEachPixel(S, [&](std::uint32_t P) -> std::uint32_t {
        // Without kept alpha, 0x00FF0000 becomes 0xFFFF0000. Only fully opaque pixels are compared
        // with the key, so a translucent one never drops out; a match becomes 0, which is fully
        // transparent in premultiplied form.
        const std::uint32_t Opaque = KeepAlpha ? P : (P | 0xFF000000u);
        return Keyed && PixelToColor(Opaque) == Key && (Opaque >> 24) == 0xFF ? 0u : Opaque;
    });
    return Register(S, HotSpot);
}

HCURSOR CreateCursorFromIcon(TIcon* Icon, int ImageIndex) {
    if (!Icon || ImageIndex < 0 || ImageIndex >= Icon->ImageCount()) {
        // A zero size always raises here, so the code below has a valid icon and index.
        CheckCursorImage(0, 0, {});
    }
    const int Width = Icon->ImageWidth(ImageIndex);
    const int Height = Icon->ImageHeight(ImageIndex);
    // A 32 x 32 icon gets 16, 16; even a 1 x 1 icon gets 0, 0, which is still inside.
    const TPoint HotSpot = Icon->IsCursor() ? Icon->HotSpot(ImageIndex) : TPoint{Width / 2, Height / 2};
    CheckCursorImage(Width, Height, HotSpot);
    cairo_surface_t* S = NewCursorSurface(Width, Height);
    CopySurface(Icon->ImageSurface(ImageIndex), S);
    return Register(S, HotSpot);
}

bool DestroyCursor(HCURSOR Cursor) {
    auto It = Table().Made.find(Cursor);
    if (It == Table().Made.end()) {
        return false;
    }
    cairo_surface_destroy(It->second.Surface);
    Table().Made.erase(It);
    return true;
}

bool GetCursorImage(HCURSOR Cursor, TBitmap& Image, TPoint& HotSpot) {
    const TMadeCursor* C = FindMade(Cursor);
    if (!C) {
        return false;
    }
    // Format and size are set before the copy so that the target surface matches the premultiplied
    // source.
    Image.SetPixelFormat(pf32bit);
    Image.SetAlphaFormat(afPremultiplied);
    Image.SetSize(cairo_image_surface_get_width(C->Surface), cairo_image_surface_get_height(C->Surface));
    CopySurface(C->Surface, Image.Surface());
    HotSpot = C->HotSpot;
    return true;
}

// The table keeps ownership, so the caller must not destroy the result. HotSpot is left untouched
// when the handle is unknown.
cairo_surface_t* CursorSurface(HCURSOR Cursor, TPoint& HotSpot) {
    const TMadeCursor* C = FindMade(Cursor);
    if (!C) {
        return nullptr;
    }
    HotSpot = C->HotSpot;
    return C->Surface;
}

HCURSOR CursorHandle(TCursor Cursor) {
    return Screen() ? Screen()->Cursors(Cursor) : Cursor;
}

// ---- TScreen's cursor table

HCURSOR TScreen::Cursors(TCursor Index) const {
    if (Index <= crDefault) {
        return Index;
    }
    // An empty slot shows the default cursor.
    auto It = FCursorSlots.find(Index);
    return It == FCursorSlots.end() ? crDefault : It->second;
}

void TScreen::SetCursors(TCursor Index, HCURSOR Cursor) {
    if (Index < crFirstCustom || Index > crLastCustom) {
        throw EInvalidOperation(u"Cursor " + IntToStr(Index) + u" is not a custom cursor number (" +
                                IntToStr(crFirstCustom) + u" to " + IntToStr(crLastCustom) + u")");
    }
    // Assigning the default empties the slot, which Cursors then reads back as crDefault.
    if (Cursor == crDefault) {
        FCursorSlots.erase(Index);
        return;
    }
    FCursorSlots[Index] = Cursor;
}

} // namespace kx
