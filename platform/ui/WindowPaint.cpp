// WindowPaint.cpp: update regions, device contexts, the paint cycle, the classic non-client area
// (borders, caption bar, scroll bars), scrolling and the window images.
// Visible region of a window: its rectangle (and window region), cut to every ancestor's client
// area, minus the visible siblings in front of it at each level, minus its own children for
// client painting. A device context paints into its own buffer and only the visible region of it
// is copied into the top-level image, so clipping holds whatever the painting code does.
#include "platform/ui/WinApi.h"

#include "platform/ui/ScrollBarGeometry.h"
#include "platform/ui/WindowInternal.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kx {

namespace {

// Shape is held relative to the window's own top-left corner, so the copy is shifted to where that
// corner lies. Without a shape the full window rectangle stands in for it.
TRegion ShapeAt(const TWndRec& W, TPoint WindowOrigin) {
    TRegion R = W.Shape ? *W.Shape : TRegion(Rect(0, 0, W.Bounds.Width(), W.Bounds.Height()));
    R.Offset(WindowOrigin.X, WindowOrigin.Y);
    return R;
}

// The part of W that shows, in top-level image coordinates.
TRegion VisibleSurfaceRegion(const TWndRec& W, bool ClientOnly, bool ExcludeChildren) {
    // A window that is not showing gives an empty region, so a device context made for it copies
    // nothing into the image.
    if (!IsWindowVisible(W.Handle)) {
        return {};
    }
    const TPoint O = SurfaceOrigin(W);
    TRegion Reg = ShapeAt(W, O);
    if (ClientOnly) {
        TRect C = W.Client;
        OffsetRect(C, O.X, O.Y);
        Reg = TRegion::Combine(Reg, TRegion(C), RGN_AND);
    }
    // Each turn climbs one level: the region is cut to the parent's client area, then loses the
    // siblings in front of C at that level. An ancestor covered by its own sibling therefore hides
    // this part of W too.
    const TWndRec* C = &W;
    while (C->Parent != 0) {
        const TWndRec* P = FindWnd(C->Parent);
        const TPoint PC = SurfaceClientOrigin(*P);
        Reg = TRegion::Combine(Reg, TRegion(Bounds(PC.X, PC.Y, P->Client.Width(), P->Client.Height())), RGN_AND);
        // Children run from front to back. Those met before C lie over it and are subtracted; the
        // loop stops at C because the rest are behind it and hide nothing.
        for (HWND H : P->Children) {
            if (H == C->Handle) {
                break;
            }
            const TWndRec* S = FindWnd(H);
            if (S && S->Visible()) {
                Reg = TRegion::Combine(Reg, ShapeAt(*S, {PC.X + S->Bounds.Left, PC.Y + S->Bounds.Top}), RGN_DIFF);
            }
        }
        C = P;
    }
    if (ExcludeChildren) {
        const TPoint WC = SurfaceClientOrigin(W);
        for (HWND H : W.Children) {
            const TWndRec* Ch = FindWnd(H);
            if (Ch && Ch->Visible()) {
                Reg = TRegion::Combine(Reg, ShapeAt(*Ch, {WC.X + Ch->Bounds.Left, WC.Y + Ch->Bounds.Top}), RGN_DIFF);
            }
        }
    }
    return Reg;
}

void SetSourceColor(cairo_t* Cr, TColor Color) {
    const TColorRef C = ColorToRGB(Color);
    cairo_set_source_rgb(Cr, GetRValue(C) / 255.0, GetGValue(C) / 255.0, GetBValue(C) / 255.0);
}

void Fill(cairo_t* Cr, const TRect& R, TColor Color) {
    if (R.IsEmpty()) {
        return;
    }
    SetSourceColor(Cr, Color);
    cairo_rectangle(Cr, R.Left, R.Top, R.Width(), R.Height());
    cairo_fill(Cr);
}

// A one-pixel bevel: TopLeft colour on the left and top lines, BottomRight on the others.
void Bevel(cairo_t* Cr, const TRect& R, TColor TopLeft, TColor BottomRight) {
    // The top and left lines stop one pixel short, so the top-right and bottom-left corners take
    // the BottomRight colour. For a 10 x 10 rectangle at 0,0 the top line covers x 0 to 8, and the
    // right line covers x 9 from y 0 to 9.
    Fill(Cr, Rect(R.Left, R.Top, R.Right - 1, R.Top + 1), TopLeft);
    Fill(Cr, Rect(R.Left, R.Top, R.Left + 1, R.Bottom - 1), TopLeft);
    Fill(Cr, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), BottomRight);
    Fill(Cr, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), BottomRight);
}

// Copies the pixels of Region (in common coordinates) from From to To; a common point P lies at
// P + FromOffset in From and at P + ToOffset in To.
void CopySurfaceRegion(cairo_surface_t* From, TPoint FromOffset, cairo_surface_t* To, TPoint ToOffset,
                       const TRegion& Region) {
    if (Region.IsEmpty()) {
        return;
    }
    cairo_t* Cr = cairo_create(To);
    for (const TRect& R : Region.Rects()) {
        cairo_rectangle(Cr, R.Left + ToOffset.X, R.Top + ToOffset.Y, R.Width(), R.Height());
    }
    cairo_clip(Cr);
    // SOURCE replaces the target pixels, alpha included, where the default operator would blend a
    // partly transparent buffer over the old contents. The clip set above confines this to Region.
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    // This is where the origin of From lands in To. With FromOffset 100,50 and ToOffset 0,0 it is
    // -100,-50, so pixel 5,5 of To reads pixel 105,55 of From.
    cairo_set_source_surface(Cr, From, ToOffset.X - FromOffset.X, ToOffset.Y - FromOffset.Y);
    cairo_paint(Cr);
    cairo_destroy(Cr);
}

// A cleared image of Width x Height for a device context, a spare one when there is one. Covered:
// the caller writes every pixel of it, so a spare one needs no clearing.
cairo_surface_t* TakeDcBuffer(int Width, int Height, bool Covered) {
    std::vector<cairo_surface_t*>& Spares = WM().SpareDcBuffers.Buffers;
    // The search starts with the buffer returned last and takes only an exact size match, because
    // the buffer's size is also the extent of the device context.
    for (auto It = Spares.rbegin(); It != Spares.rend(); ++It) {
        cairo_surface_t* Buffer = *It;
        if (cairo_image_surface_get_width(Buffer) == Width && cairo_image_surface_get_height(Buffer) == Height) {
            // A reverse iterator's base() points one element past the one it denotes, so stepping
            // on first gives the forward iterator to this very buffer.
            Spares.erase(std::next(It).base());
            if (Covered) {
                return Buffer;
            }
            // Cairo needs a flush before its pixel memory is written directly and a mark_dirty
            // afterwards, or it may go on using stale state for the surface.
            cairo_surface_flush(Buffer);
            std::memset(cairo_image_surface_get_data(Buffer), 0,
                        static_cast<std::size_t>(cairo_image_surface_get_stride(Buffer)) *
                            static_cast<std::size_t>(Height));
            cairo_surface_mark_dirty(Buffer);
            return Buffer;
        }
    }
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
}

// Keeps a finished device context's image for the next one, unless something else still holds it.
void GiveDcBufferBack(cairo_surface_t* Buffer) {
    if (cairo_surface_get_reference_count(Buffer) != 1 || cairo_surface_status(Buffer) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(Buffer);
        return;
    }
    std::vector<cairo_surface_t*>& Spares = WM().SpareDcBuffers.Buffers;
    // New spares go to the back, so the front one has waited longest and is dropped when the list
    // is full. The list owns one reference to each buffer in it.
    if (Spares.size() == TSpareDcBuffers::Max) {
        cairo_surface_destroy(Spares.front());
        Spares.erase(Spares.begin());
    }
    Spares.push_back(Buffer);
}

// A device context over the client area (or the whole window), clipped to Clip (DC coordinates;
// nullptr: everything visible).
HDC MakeDc(TWndRec& W, bool ClientArea, const TRegion* Clip, const TRect* Area = nullptr) {
    TWndRec* Top = TopLevelOf(&W);
    TPoint Origin = ClientArea ? SurfaceClientOrigin(W) : SurfaceOrigin(W);
    int Width = ClientArea ? W.Client.Width() : W.Bounds.Width();
    int Height = ClientArea ? W.Client.Height() : W.Bounds.Height();
    // A client context leaves out the child windows, so a parent cannot paint over them. A
    // whole-window context keeps them in its visible region.
    TRegion Visible = VisibleSurfaceRegion(W, ClientArea, ClientArea);
    if (Area) {
        Visible = TRegion::Combine(
            Visible, TRegion(Bounds(Origin.X + Area->Left, Origin.Y + Area->Top, Area->Width(), Area->Height())),
            RGN_AND);
        // Area is in client coordinates and its corner becomes 0,0 of the context. With the client
        // origin at 8,30 and Area from 10,20 to 60,50, the new origin is 18,50 and the size 50 x
        // 30. Clip is applied after this shift, so it counts from the corner of Area as well.
        Origin = {Origin.X + Area->Left, Origin.Y + Area->Top};
        Width = Area->Width();
        Height = Area->Height();
    }
    Visible.Offset(-Origin.X, -Origin.Y);
    if (Clip) {
        Visible = TRegion::Combine(Visible, *Clip, RGN_AND);
    }
    TDcRec Rec;
    Rec.Wnd = W.Handle;
    Rec.Top = Top ? Top->Handle : 0;
    Rec.Origin = Origin;
    Rec.Visible = Visible;
    cairo_surface_t* Image = Top ? SurfaceOf(*Top) : nullptr;
    // Clearing can be skipped only if the copy below overwrites the whole buffer. That takes an
    // existing image and a visible region equal to the full rectangle; otherwise pixels of an
    // earlier context would remain in the hidden parts.
    const bool Covered = Image && Width > 0 && Height > 0 && Visible == TRegion(Rect(0, 0, Width, Height));
    // A client area may have no width or height, so at least one pixel is requested to get a
    // usable surface to draw on.
    Rec.Buffer = TakeDcBuffer(std::max(1, Width), std::max(1, Height), Covered);
    if (Image) {
        // Painting code may read what is there (inverting feedback, focus rectangles).
        CopySurfaceRegion(Image, Origin, Rec.Buffer, {0, 0}, Visible);
        cairo_surface_mark_dirty(Rec.Buffer);
    }
    TCanvas* Canvas = New<TCanvas>();
    Canvas->SetSurface(Rec.Buffer);
    Canvas->SelectClipRegion(&Visible);
    // The canvas pointer is both the handle given to the caller and the key of this record. The
    // entry lives until FinishDc, which frees the canvas and passes the buffer on.
    WM().Dcs.emplace(Canvas, std::move(Rec));
    return Canvas;
}

// Ends a context made by MakeDc: its visible pixels go into the top-level image and that area is
// presented. A handle not in the table is ignored, so ending the same context twice does nothing
// the second time.
void FinishDc(HDC Dc) {
    auto It = WM().Dcs.find(Dc);
    if (It == WM().Dcs.end()) {
        return;
    }
    TDcRec Rec = std::move(It->second);
    WM().Dcs.erase(It);
    // The canvas draws on Rec.Buffer, so it has to go before that buffer joins the spares, where
    // another context may pick it up.
    Dc->Free();
    TWndRec* Top = FindWnd(Rec.Top);
    // The window may have been destroyed while its context was open. Its pixels are then dropped,
    // but the buffer is still given back below.
    cairo_surface_t* Image = Top && IsWindow(Rec.Wnd) ? SurfaceOf(*Top) : nullptr;
    if (Image) {
        cairo_surface_flush(Rec.Buffer);
        CopySurfaceRegion(Rec.Buffer, {0, 0}, Image, Rec.Origin, Rec.Visible);
        if (!Rec.Visible.IsEmpty()) {
            // The copy follows the exact region, while Present gets its bounding rectangle, moved
            // from context to top-level coordinates.
            TRect Dirty = Rec.Visible.BoundsRect();
            OffsetRect(Dirty, Rec.Origin.X, Rec.Origin.Y);
            UiBackend().Present(Rec.Top, Dirty);
        }
    }
    GiveDcBufferBack(Rec.Buffer);
}

} // namespace

TSpareDcBuffers::~TSpareDcBuffers() {
    for (cairo_surface_t* Buffer : Buffers) {
        cairo_surface_destroy(Buffer);
    }
}

namespace {

TRect ClientBounds(const TWndRec& W) {
    return Rect(0, 0, W.Client.Width(), W.Client.Height());
}

int BarIndex(int Bar) {
    return Bar == SB_VERT ? 1 : 0;
}

// The range includes both ends, so 0 to 99 holds 100 units. A page of 99 still needs a bar (99 <=
// 99) and a page of 100 does not. Page 0 means no page size, and any non-empty range then needs
// one.
bool ScrollBarNeeded(const TScrollInfo& Si) {
    return Si.Max > Si.Min && (Si.Page == 0 || static_cast<int>(Si.Page) <= Si.Max - Si.Min);
}

// Changes the style bit and has the frame recalculated, since a bar takes its strip from the
// client area. If the bit already has the wanted value nothing happens, which spares a new layout
// on each scroll update.
void SetBarStyle(TWndRec& W, int Bar, bool Show) {
    const Cardinal Bit = Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (((W.Style & Bit) != 0) == Show) {
        return;
    }
    W.Style = Show ? (W.Style | Bit) : (W.Style & ~Bit);
    SetWindowPos(W.Handle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace

// Marks ClientRect, in client coordinates of W, for repainting with erase, then does the same for
// the visible children it touches, each in its own coordinates. Hidden windows end the descent, so
// nothing beneath them is marked.
void InvalidateTree(TWndRec& W, const TRect& ClientRect) {
    if (!W.Visible()) {
        return;
    }
    TRect R;
    if (!IntersectRect(R, ClientRect, ClientBounds(W))) {
        return;
    }
    W.Update = TRegion::Combine(W.Update, TRegion(R), RGN_OR);
    W.EraseNeeded = true;
    for (HWND H : W.Children) {
        TWndRec* C = FindWnd(H);
        TRect Part;
        if (!C || !C->Visible() || !IntersectRect(Part, R, C->Bounds)) {
            continue;
        }
        // Part goes from the parent's client coordinates to the child's window and then client
        // coordinates. Take a child at 20,10 whose client area starts at 2,2, and R from 0,0 to
        // 50,30: Part becomes 0,0 to 30,20. That reaches outside the client area, so the frame is
        // marked too, and the recursion gets -2,-2 to 28,18 and cuts it to the client area.
        OffsetRect(Part, -C->Bounds.Left, -C->Bounds.Top);
        TRect InClient;
        if (!IntersectRect(InClient, Part, C->Client) || InClient != Part) {
            C->FrameNeeded = true;
        }
        OffsetRect(Part, -C->Client.Left, -C->Client.Top);
        InvalidateTree(*C, Part);
    }
}

// Only a window without a parent has an image; child windows draw into that of their top-level
// window and get null here. The image is created on first use with the size of that moment, and an
// existing one is returned as it is, whatever Bounds say now.
cairo_surface_t* SurfaceOf(TWndRec& W) {
    if (W.Parent != 0) {
        return nullptr;
    }
    if (!W.Surface) {
        W.Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, W.Bounds.Width()),
                                               std::max(1, W.Bounds.Height()));
    }
    return W.Surface;
}

void FreeSurface(TWndRec& W) {
    if (W.Surface) {
        cairo_surface_destroy(W.Surface);
        W.Surface = nullptr;
    }
}

TWndRec::~TWndRec() {
    FreeSurface(*this);
}

// Finds the next window with a pending update region or frame, or 0 if there is none. With a
// Filter only that window is checked, not its children.
HWND FindWindowToPaint(HWND Filter) {
    auto Needs = [](const TWndRec& W) { return !W.Update.IsEmpty() || W.FrameNeeded; };
    if (Filter != 0) {
        TWndRec* W = FindWnd(Filter);
        return (W && IsWindowVisible(Filter) && Needs(*W)) ? Filter : 0;
    }
    // The lists are pushed in reverse so that the first entry is popped first. A window is checked
    // before its children, and its children before the next top-level window, so parents paint
    // ahead of what lies on them.
    std::vector<HWND> Stack(WM().TopLevels.rbegin(), WM().TopLevels.rend());
    while (!Stack.empty()) {
        const HWND H = Stack.back();
        Stack.pop_back();
        TWndRec* W = FindWnd(H);
        if (!W || !W->Visible()) {
            continue;
        }
        if (Needs(*W)) {
            return H;
        }
        Stack.insert(Stack.end(), W->Children.rbegin(), W->Children.rend());
    }
    return 0;
}

// Adds a rectangle, or the whole client area for null, to the update region of this window alone;
// InvalidateTree is the one that reaches children. Hidden windows and empty areas record nothing
// yet still count as success.
bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    TRect Area = ClientBounds(*W);
    if (R && !IntersectRect(Area, *R, Area)) {
        return true;
    }
    if (!W->Visible() || Area.IsEmpty()) {
        return true;
    }
    W->Update = TRegion::Combine(W->Update, TRegion(Area), RGN_OR);
    // The erase request only accumulates: a later call without Erase does not cancel an earlier
    // one, because both areas are painted in the same cycle.
    W->EraseNeeded = W->EraseNeeded || Erase;
    return true;
}

bool InvalidateRgn(HWND Wnd, const TRegion* Region, bool Erase) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    if (!Region) {
        return InvalidateRect(Wnd, nullptr, Erase);
    }
    if (!W->Visible()) {
        return true;
    }
    const TRegion Part = TRegion::Combine(*Region, TRegion(ClientBounds(*W)), RGN_AND);
    W->Update = TRegion::Combine(W->Update, Part, RGN_OR);
    // A region wholly outside the client area must not leave an erase request behind when it adds
    // nothing to paint.
    W->EraseNeeded = W->EraseNeeded || (Erase && !Part.IsEmpty());
    return true;
}

bool ValidateRect(HWND Wnd, const TRect* R) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    W->Update = R ? TRegion::Combine(W->Update, TRegion(*R), RGN_DIFF) : TRegion();
    // Once nothing is left to paint the erase request lapses as well. FrameNeeded stays, so the
    // window can still be picked for its frame.
    if (W->Update.IsEmpty()) {
        W->EraseNeeded = false;
    }
    return true;
}

bool GetUpdateRect(HWND Wnd, TRect* R, bool Erase) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    if (R) {
        *R = W->Update.BoundsRect();
    }
    return !W->Update.IsEmpty();
}

TRegion GetUpdateRegion(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    return W ? W->Update : TRegion();
}

bool RedrawWindow(HWND Wnd, const TRect* R, const TRegion* Region, UINT Flags) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    if (Flags & RDW_FRAME) {
        W->FrameNeeded = true;
    }
    if (Flags & RDW_INVALIDATE) {
        if (Flags & RDW_ALLCHILDREN) {
            // The tree walk works with one rectangle, so a region is widened to its bounding box
            // here, and InvalidateTree requests erasing whether or not RDW_ERASE is given.
            InvalidateTree(*W, R ? *R : (Region ? Region->BoundsRect() : ClientBounds(*W)));
        } else if (Region) {
            InvalidateRgn(Wnd, Region, (Flags & RDW_ERASE) != 0);
        } else {
            InvalidateRect(Wnd, R, (Flags & RDW_ERASE) != 0);
        }
    }
    // This comes last so that the immediate paint includes everything marked above.
    if (Flags & RDW_UPDATENOW) {
        UpdateWindow(Wnd);
    }
    return true;
}

bool UpdateWindow(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    if (IsWindowVisible(Wnd) && (!W->Update.IsEmpty() || W->FrameNeeded)) {
        SendMessage(Wnd, WM_PAINT, 0, 0);
    }
    // The paint handler may have destroyed the window, so the old pointer cannot be used any more.
    // A window that is gone has nothing left to update and counts as success.
    W = FindWnd(Wnd);
    if (!W) {
        return true;
    }
    // Handlers may create, destroy or reorder children during the loop, so it runs over a copy.
    // The handle of a child that has gone is simply not found by the nested call.
    const std::vector<HWND> Children = W->Children;
    for (HWND H : Children) {
        UpdateWindow(H);
    }
    return true;
}

HDC BeginPaint(HWND Wnd, TPaintStruct& Paint) {
    TWndRec& W = WndOrFail(Wnd, "BeginPaint");
    if (W.FrameNeeded) {
        // The flag is cleared before the message goes out, so a frame request raised while the
        // frame is being painted survives for the next cycle.
        W.FrameNeeded = false;
        SendMessage(Wnd, WM_NCPAINT, 1, 0);
    }
    // The frame handler can run arbitrary window code, so the record is looked up again, and the
    // update region is read only now to include what that code invalidated.
    TWndRec& Again = WndOrFail(Wnd, "BeginPaint");
    const TRegion Update = Again.Update;
    const bool Erase = Again.EraseNeeded;
    // The pending state is taken over and cleared before any painting. What is invalidated from
    // here on starts a new cycle and is not lost with this one.
    Again.Update = TRegion();
    Again.EraseNeeded = false;
    HDC Dc = MakeDc(Again, true, &Update);
    Paint.Dc = Dc;
    Paint.RcPaint = Update.BoundsRect();
    // The erase message is sent only if erasing was requested. A handler returning 0 has not
    // erased, and Erase then stays true to tell the painting code to fill the background itself.
    Paint.Erase = Erase && SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(Dc), 0) == 0;
    return Dc;
}

bool EndPaint(HWND Wnd, const TPaintStruct& Paint) {
    // Until this call everything painted exists only in the context's buffer. Each BeginPaint
    // needs its EndPaint, or the pixels never reach the image and the context stays in the table.
    FinishDc(Paint.Dc);
    return true;
}

TScrollBarGeometry NcScrollBar(const TWndRec& W, int Bar) {
    const TScrollInfo& Si = W.Scroll[BarIndex(Bar)];
    // The bars lie directly outside the client area, which must already have been reduced to make
    // room for them. With a client area from 2,2 to 182,102 the vertical bar starts at x 182 and
    // runs from y 2 to 102.
    const TRect Area = Bar == SB_VERT
                           ? Rect(W.Client.Right, W.Client.Top, W.Client.Right + ScrollBarSize, W.Client.Bottom)
                           : Rect(W.Client.Left, W.Client.Bottom, W.Client.Right, W.Client.Bottom + ScrollBarSize);
    return TScrollBarGeometry(Area, Bar == SB_VERT, Si.Min, Si.Max, static_cast<int>(Si.Page), Si.Pos);
}

HDC GetDC(HWND Wnd) {
    return MakeDc(WndOrFail(Wnd, "GetDC"), true, nullptr);
}
HDC GetDCEx(HWND Wnd, const TRect& Area, const TRegion* Clip) {
    return MakeDc(WndOrFail(Wnd, "GetDCEx"), true, Clip, &Area);
}

HDC GetWindowDC(HWND Wnd) {
    return MakeDc(WndOrFail(Wnd, "GetWindowDC"), false, nullptr);
}

int ReleaseDC(HWND Wnd, HDC Dc) {
    if (WM().Dcs.find(Dc) == WM().Dcs.end()) {
        return 0;
    }
    FinishDc(Dc);
    return 1;
}

HWND WindowFromDC(HDC Dc) {
    auto It = WM().Dcs.find(Dc);
    return It == WM().Dcs.end() ? 0 : It->second.Wnd;
}

// The default paint draws nothing itself. BeginPaint does the frame and background and clears the
// pending state, without which FindWindowToPaint would return this window again and again;
// EndPaint shows the result.
LRESULT DefPaint(TWndRec& W) {
    TPaintStruct Ps;
    BeginPaint(W.Handle, Ps);
    EndPaint(W.Handle, Ps);
    return 0;
}

// Returning 0 says that nothing was erased, and BeginPaint passes that on in Paint.Erase. This
// happens for a negative ClassBackground and for a context not in the table.
LRESULT DefEraseBackground(TWndRec& W, WPARAM WParam) {
    if (W.ClassBackground < 0) {
        return 0;
    }
    HDC Dc = reinterpret_cast<HDC>(WParam);
    auto It = WM().Dcs.find(Dc);
    if (It == WM().Dcs.end()) {
        return 0;
    }
    cairo_t* Cr = cairo_create(It->second.Buffer);
    // Filling only the visible rectangles keeps the erase within the area being updated, since
    // BeginPaint made the context with the update region as its clip.
    for (const TRect& R : It->second.Visible.Rects()) {
        Fill(Cr, R, W.ClassBackground);
    }
    cairo_destroy(Cr);
    return 1;
}

// The close button at the right end of the bar (the frame controls draw no other caption glyph).
// Returns where the text has to stop.
int PaintCloseButton(HDC Dc, const TWndRec& W, const TRect& Bar) {
    if (!(W.Style & WS_SYSMENU)) {
        return Bar.Right;
    }
    // For a bar 18 high this gives 14: the button runs from Right - 18 to Right - 2, two pixels
    // clear of the top and bottom, and the text has to stop at Right - 20.
    const int Height = Bar.Height() - 4;
    TRect Button = Rect(Bar.Right - 4 - Height, Bar.Top + 2, Bar.Right - 2, Bar.Top + 2 + Height);
    DrawFrameControl(Dc, Button, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    return Button.Left - 2;
}

// A horizontal gradient, one colour per pixel column, from From at the left to To at the right.
void GradientFill(HDC Dc, const TRect& R, TColor From, TColor To) {
    const TColorRef A = ColorToRGB(From), B = ColorToRGB(To);
    // Dividing by the width less one makes the last column exactly To, and the minimum of 1 avoids
    // a division by zero for a single column. Over 101 columns from 0 to 200, column 50 gets 200 *
    // 50 / 100 = 100.
    const int Steps = std::max(1, R.Width() - 1);
    auto Mix = [Steps](int P, int Q, int I) { return static_cast<Byte>(P + (Q - P) * I / Steps); };
    for (int I = 0; I < R.Width(); ++I) {
        const TColorRef C = RGB(Mix(GetRValue(A), GetRValue(B), I), Mix(GetGValue(A), GetGValue(B), I),
                                Mix(GetBValue(A), GetBValue(B), I));
        FillRect(Dc, Rect(R.Left + I, R.Top, R.Left + I + 1, R.Bottom), static_cast<TColor>(C));
    }
}

// The classic caption bar: a gradient of the active or inactive caption colours, the window's text
// in bold in the caption text colour, cut with an ellipsis before the close button.
void PaintCaption(HDC Dc, const TWndRec& W, const TRect& Bar) {
    const bool Active = GetActiveWindow() == W.Handle;
    GradientFill(Dc, Bar, Active ? clActiveCaption : clInactiveCaption,
                 Active ? clGradientActiveCaption : clGradientInactiveCaption);
    // The call draws the close button as well as returning the text limit, so it has to come
    // before the early return for an empty title.
    TRect TextArea = Rect(Bar.Left + 2, Bar.Top, PaintCloseButton(Dc, W, Bar), Bar.Bottom);
    if (W.Text.empty() || TextArea.IsEmpty()) {
        return;
    }
    Dc->Font()->SetName(u"Tahoma");
    Dc->Font()->SetSize(8);
    Dc->Font()->SetStyle(TFontStyles{fsBold});
    Dc->Font()->SetColor(Active ? clCaptionText : clInactiveCaptionText);
    // A clear brush leaves the gradient visible behind the letters.
    Dc->Brush()->SetStyle(bsClear);
    DrawText(Dc, W.Text, TextArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

namespace {

// The frame of W (borders, edges, caption, scroll bars) in window coordinates.
void PaintFrame(const TWndRec& W, HDC Dc, cairo_t* Cr) {
    // R is what remains of the window as the frame is drawn from the outside inwards; each part
    // paints on its edge and then shrinks it. The scroll bars are placed from W.Client instead. Dc
    // and Cr must both draw on the same surface.
    TRect R = Rect(0, 0, W.Bounds.Width(), W.Bounds.Height());
    if (!W.IsChild() && (W.Style & (WS_THICKFRAME | WS_DLGFRAME))) {
        Fill(Cr, R, clBtnFace);
        Bevel(Cr, R, cl3DLight, cl3DDkShadow);
        InflateRect(R, -1, -1);
        Bevel(Cr, R, clBtnHighlight, clBtnShadow);
        const int Frame = (W.Style & WS_THICKFRAME) ? 4 : 3;
        R = Rect(Frame, Frame, W.Bounds.Width() - Frame, W.Bounds.Height() - Frame);
        // WS_CAPTION is made of two bits, one of them WS_DLGFRAME, so both must be set; a plain
        // dialog frame has no caption bar. With a sizing frame the bar covers y 4 to 22, and R
        // goes on at 23 after one spare line.
        if ((W.Style & WS_CAPTION) == WS_CAPTION) {
            const int CaptionHeight = (W.ExStyle & WS_EX_TOOLWINDOW) ? 14 : 18;
            PaintCaption(Dc, W, Rect(R.Left, R.Top, R.Right, R.Top + CaptionHeight));
            R.Top += CaptionHeight + 1;
        }
    } else if (W.Style & WS_BORDER) {
        Bevel(Cr, R, clWindowFrame, clWindowFrame);
        InflateRect(R, -1, -1);
    }
    if (W.ExStyle & WS_EX_CLIENTEDGE) {
        Bevel(Cr, R, clBtnShadow, clBtnHighlight);
        InflateRect(R, -1, -1);
        Bevel(Cr, R, cl3DDkShadow, cl3DLight);
        InflateRect(R, -1, -1);
    }
    if (W.ExStyle & WS_EX_STATICEDGE) {
        Bevel(Cr, R, clBtnShadow, clBtnHighlight);
    }
    if (W.Style & WS_VSCROLL) {
        PaintScrollBar(Dc, NcScrollBar(W, SB_VERT), true);
    }
    if (W.Style & WS_HSCROLL) {
        PaintScrollBar(Dc, NcScrollBar(W, SB_HORZ), true);
    }
    // With both bars shown, neither covers the square where they meet, so it is filled separately.
    if ((W.Style & WS_VSCROLL) && (W.Style & WS_HSCROLL)) {
        FillRect(Dc,
                 Rect(W.Client.Right, W.Client.Bottom, W.Client.Right + ScrollBarSize, W.Client.Bottom + ScrollBarSize),
                 clBtnFace);
    }
}

bool HasFrame(const TWndRec& W) {
    return W.Client != Rect(0, 0, W.Bounds.Width(), W.Bounds.Height());
}

} // namespace

void DefNcPaint(TWndRec& W) {
    if (!HasFrame(W)) {
        return;
    }
    const HWND Wnd = W.Handle;
    HDC Dc = GetWindowDC(Wnd);
    // FinishDc copies by Rec.Visible, so narrowing it here decides what reaches the image.
    // PaintFrame fills the whole window rectangle for a top-level frame, and without this cut that
    // fill would wipe out the client area and the children in it.
    TDcRec& Rec = WM().Dcs[Dc];
    // The client area is the window's own to paint.
    Rec.Visible = TRegion::Combine(Rec.Visible, TRegion(W.Client), RGN_DIFF);
    cairo_t* Cr = cairo_create(Rec.Buffer);
    PaintFrame(W, Dc, Cr);
    cairo_destroy(Cr);
    cairo_surface_mark_dirty(Rec.Buffer);
    ReleaseDC(Wnd, Dc);
}

// Draws the frame into a context supplied by the caller, with the window's corner at 0,0 of its
// surface. Unlike DefNcPaint it does not spare the client area, so the client contents have to be
// painted afterwards. A window without a frame succeeds with nothing drawn.
bool PaintWindowFrame(HWND Wnd, HDC Dc) {
    TWndRec* W = FindWnd(Wnd);
    if (!W || !Dc || !Dc->Surface()) {
        return false;
    }
    if (!HasFrame(*W)) {
        return true;
    }
    cairo_surface_flush(Dc->Surface());
    cairo_t* Cr = cairo_create(Dc->Surface());
    PaintFrame(*W, Dc, Cr);
    cairo_destroy(Cr);
    cairo_surface_mark_dirty(Dc->Surface());
    return true;
}

bool ScrollWindowEx(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip, TRegion* UpdateRgn, TRect* Update,
                    UINT Flags) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    const TRect Client = ClientBounds(*W);
    TRect Area = Client;
    if (Scroll && !IntersectRect(Area, *Scroll, Client)) {
        Area = {};
    }
    TRect ClipArea = Client;
    if (Clip && !IntersectRect(ClipArea, *Clip, Client)) {
        ClipArea = {};
    }
    const TPoint O = SurfaceClientOrigin(*W);
    TRegion Vis = VisibleSurfaceRegion(*W, true, true);
    Vis.Offset(-O.X, -O.Y);
    // Only pixels showing now can be moved, as the image holds no copy of what a sibling or child
    // covers.
    const TRegion Src = TRegion::Combine(TRegion::Combine(Vis, TRegion(Area), RGN_AND), TRegion(ClipArea), RGN_AND);
    TRegion Moved = Src;
    Moved.Offset(DX, DY);
    // In a client area 100 high with DY -10, Src is 0 to 100, Moved is -10 to 90 and Dest is 0 to
    // 90. The strip from 90 to 100 is later reported as uncovered.
    const TRegion Dest = TRegion::Combine(TRegion::Combine(Moved, Vis, RGN_AND), TRegion(ClipArea), RGN_AND);
    TWndRec* Top = TopLevelOf(W);
    cairo_surface_t* Image = Top && !Dest.IsEmpty() ? SurfaceOf(*Top) : nullptr;
    if (Image) {
        cairo_surface_flush(Image);
        const TRect B = Src.BoundsRect();
        // Source and target usually overlap in the same image, so the pixels go through a
        // temporary one; a direct copy could read pixels it had already overwritten.
        cairo_surface_t* Tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, B.Width(), B.Height());
        CopySurfaceRegion(Image, O, Tmp, {-B.Left, -B.Top}, Src);
        // A target point P takes its pixel from P less the scroll distance. With DY -10 and B
        // starting at 0, row 0 of the target reads row 10 of the temporary image.
        CopySurfaceRegion(Tmp, {-B.Left - DX, -B.Top - DY}, Image, O, Dest);
        cairo_surface_destroy(Tmp);
        TRect Dirty = Dest.BoundsRect();
        OffsetRect(Dirty, O.X, O.Y);
        UiBackend().Present(Top->Handle, Dirty);
    }
    // A pending update region moves with the pixels it belongs to.
    TRegion InArea = TRegion::Combine(W->Update, TRegion(Area), RGN_AND);
    // With DY -10, an unpainted strip at 40 to 50 becomes 30 to 40, where its stale pixels now
    // are. Updates outside Area stay where they were.
    InArea.Offset(DX, DY);
    W->Update = TRegion::Combine(TRegion::Combine(W->Update, TRegion(Area), RGN_DIFF), InArea, RGN_OR);
    // Whatever in the scrolled area received no moved pixels needs painting. Besides the strip
    // left at the edge, this includes places whose source was hidden under another window.
    const TRegion Uncovered =
        TRegion::Combine(TRegion::Combine(TRegion(Area), TRegion(ClipArea), RGN_AND), Dest, RGN_DIFF);
    if (UpdateRgn) {
        *UpdateRgn = Uncovered;
    }
    if (Update) {
        *Update = Uncovered.BoundsRect();
    }
    if (Flags & SW_INVALIDATE) {
        InvalidateRgn(Wnd, &Uncovered, (Flags & SW_ERASE) != 0);
    }
    // Children were left out of the copied pixels, so they are moved as windows. The list is
    // copied first because moving a window can run code that changes it.
    if (Flags & SW_SCROLLCHILDREN) {
        const std::vector<HWND> Children = W->Children;
        for (HWND H : Children) {
            TWndRec* C = FindWnd(H);
            if (C && (!Scroll || IntersectRect(Area, C->Bounds, Area))) {
                SetWindowPos(H, 0, C->Bounds.Left + DX, C->Bounds.Top + DY, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    return true;
}

bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip) {
    // Children go along only when the whole client area scrolls; with a Scroll rectangle they keep
    // their places.
    const UINT Flags = SW_INVALIDATE | SW_ERASE | (Scroll ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(Wnd, DX, DY, Scroll, Clip, nullptr, nullptr, Flags);
}

int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo& Info, bool Redraw) {
    TWndRec* W = FindWnd(Wnd);
    if (!W || (Bar != SB_HORZ && Bar != SB_VERT)) {
        return 0;
    }
    TScrollInfo& Si = W->Scroll[BarIndex(Bar)];
    // Only the fields named in Mask are taken over; the rest keep their stored values.
    if (Info.Mask & SIF_RANGE) {
        Si.Min = Info.Min;
        Si.Max = Info.Max;
    }
    if (Info.Mask & SIF_PAGE) {
        Si.Page = Info.Page;
    }
    if (Info.Mask & SIF_POS) {
        Si.Pos = Info.Pos;
    }
    // The last page must end at Max, so with range 0 to 99 and page 10 the highest position is 99
    // - 9 = 90. A page larger than the range would push that limit below Min, and the inner max
    // prevents this because std::clamp needs ordered bounds.
    const int Page = std::max(0, static_cast<int>(Si.Page) - 1);
    Si.Pos = std::clamp(Si.Pos, Si.Min, std::max(Si.Min, Si.Max - Page));
    // The bar appears or disappears only when range or page changes, not on a mere move.
    // SIF_DISABLENOSCROLL keeps it shown even when everything fits.
    if (Info.Mask & (SIF_RANGE | SIF_PAGE)) {
        SetBarStyle(*W, Bar, ScrollBarNeeded(Si) || (Info.Mask & SIF_DISABLENOSCROLL));
    }
    if (TWndRec* Again = FindWnd(Wnd); Again && Redraw) {
        Again->FrameNeeded = true;
    }
    return Si.Pos;
}

bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo& Info) {
    TWndRec* W = FindWnd(Wnd);
    if (!W || (Bar != SB_HORZ && Bar != SB_VERT)) {
        return false;
    }
    // The stored record replaces the caller's whole structure, so its mask is saved and put back.
    // All fields are filled in whatever the mask asks for.
    const UINT Mask = Info.Mask;
    Info = W->Scroll[BarIndex(Bar)];
    Info.Mask = Mask;
    Info.TrackPos = Info.Pos;
    return true;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw) {
    TScrollInfo Old;
    if (!GetScrollInfo(Wnd, Bar, Old)) {
        return 0;
    }
    TScrollInfo Si;
    Si.Mask = SIF_POS;
    Si.Pos = Pos;
    // Going through SetScrollInfo applies the same limits to Pos, so the stored position can
    // differ from the one passed in. The return value is the position before the change.
    SetScrollInfo(Wnd, Bar, Si, Redraw);
    return Old.Pos;
}

int GetScrollPos(HWND Wnd, int Bar) {
    TScrollInfo Si;
    return GetScrollInfo(Wnd, Bar, Si) ? Si.Pos : 0;
}

bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw) {
    TScrollInfo Si;
    Si.Mask = SIF_RANGE;
    Si.Min = Min;
    Si.Max = Max;
    SetScrollInfo(Wnd, Bar, Si, Redraw);
    // The position returned by SetScrollInfo may be 0 on success too, so success is judged by
    // whether the window still exists.
    return IsWindow(Wnd);
}

bool ShowScrollBar(HWND Wnd, int Bar, bool Show) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    if (Bar == SB_BOTH) {
        SetBarStyle(*W, SB_HORZ, Show);
        // Changing the first bar goes through SetWindowPos, after which the old record pointer may
        // no longer be valid.
        if (TWndRec* Again = FindWnd(Wnd)) {
            SetBarStyle(*Again, SB_VERT, Show);
        }
        return true;
    }
    SetBarStyle(*W, Bar, Show);
    return true;
}

Integer TWindowImage::PixelColor(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height) {
        return -1;
    }
    return PixelToColor(Pixels[static_cast<size_t>(Y) * Width + X]);
}

// Gives the image of a top-level window, flushed so that its pixels can be read directly; a child
// window or unknown handle gives null. The window keeps ownership, so the caller must not destroy
// the surface.
cairo_surface_t* GetWindowSurface(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    cairo_surface_t* Image = W ? SurfaceOf(*W) : nullptr;
    if (Image) {
        cairo_surface_flush(Image);
    }
    return Image;
}

TWindowImage GetWindowImage(HWND Wnd) {
    TWindowImage Image;
    TWndRec* W = FindWnd(Wnd);
    TWndRec* Top = TopLevelOf(W);
    cairo_surface_t* Surface = W && Top ? SurfaceOf(*Top) : nullptr;
    if (!Surface) {
        return Image;
    }
    cairo_surface_flush(Surface);
    // A child's picture is cut from the top-level image at its own position: for a child at 30,40,
    // pixel 0,0 is read from 30,40. It therefore shows whatever lies over the child there as well.
    const TPoint O = SurfaceOrigin(*W);
    const int SW = cairo_image_surface_get_width(Surface);
    const int SH = cairo_image_surface_get_height(Surface);
    const int Stride = cairo_image_surface_get_stride(Surface);
    const unsigned char* Data = cairo_image_surface_get_data(Surface);
    Image.Width = W->Bounds.Width();
    Image.Height = W->Bounds.Height();
    // Pixels start at 0 and keep that value wherever the window reaches beyond the top-level
    // image.
    Image.Pixels.assign(static_cast<size_t>(Image.Width) * Image.Height, 0);
    for (int Y = 0; Y < Image.Height; ++Y) {
        const int SY = O.Y + Y;
        if (SY < 0 || SY >= SH) {
            continue;
        }
        // Stride is the length of a row in bytes and may include padding, so rows are located with
        // it and not with the width.
        const auto* Row = reinterpret_cast<const Cardinal*>(Data + static_cast<size_t>(SY) * Stride);
        for (int X = 0; X < Image.Width; ++X) {
            const int SX = O.X + X;
            if (SX >= 0 && SX < SW) {
                Image.Pixels[static_cast<size_t>(Y) * Image.Width + X] = Row[SX];
            }
        }
    }
    return Image;
}

} // namespace kx
