// Cursors.h: cursors made from pictures, and the screen's table that turns a control's cursor
// number into the cursor shown.
//
// Numbers and handles: a control's Cursor is a number (TCursor). 0 (crDefault) and the negative
// stock numbers are the platform's own; custom cursors take the slot numbers crFirstCustom to
// crLastCustom of TScreen::Cursors. What the window layer shows (SetCursor) is a handle: a stock
// cursor's handle is its number, and a cursor made here gets a handle from FirstMadeCursor up,
// never reused, so a destroyed handle can never show as another cursor.
// A made cursor keeps a premultiplied ARGB32 copy of its image and its hot spot until
// DestroyCursor; the slots only refer to handles (several slots may share one) and never free
// them, so whoever made a cursor destroys it.
#pragma once

#include "platform/graphics/Forward.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/WinApi.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kx {

constexpr TCursor crFirstCustom = 1;
constexpr TCursor crLastCustom = 32767;
constexpr HCURSOR FirstMadeCursor = 0x10000;
// The largest cursor image either way, in pixels.
constexpr int MaxCursorSize = 256;

// A new cursor from the bitmap's pixels (pf32bit alpha kept; a transparent bitmap loses its
// transparent colour) with the hot spot in image pixels. An empty or oversized image, or a hot
// spot outside it, raises EOutOfResources.
HCURSOR CreateCursorFromBitmap(TBitmap* Bitmap, const TPoint& HotSpot);
// A new cursor from image ImageIndex of an icon or cursor file: a cursor file's image keeps its
// hot spot, an icon's is its centre. Errors as CreateCursorFromBitmap.
HCURSOR CreateCursorFromIcon(TIcon* Icon, int ImageIndex);
// Frees a made cursor; false for a stock, unknown or already destroyed handle.
bool DestroyCursor(HCURSOR Cursor);
// A copy of a made cursor's image (pf32bit) and its hot spot; false for any other handle.
bool GetCursorImage(HCURSOR Cursor, TBitmap& Image, TPoint& HotSpot);
// For backends: the made cursor's own image (nullptr for any other handle), valid until
// DestroyCursor.
cairo_surface_t* CursorSurface(HCURSOR Cursor, TPoint& HotSpot);
// The handle a cursor number shows as: through the screen's table while there is a screen.
HCURSOR CursorHandle(TCursor Cursor);

} // namespace kx
