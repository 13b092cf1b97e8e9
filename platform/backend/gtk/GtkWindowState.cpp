// GtkWindowState.cpp: what a desktop window takes from the platform window beyond its image (the
// window and input shape of a pop-up) and what it reports back (maximised and minimised states).
// A pop-up's shape is its window region, less its colour key's pixels when it is layered with
// one. Keys are applied as shapes rather than through an RGBA visual: a shape needs no compositing
// manager, and the input shape lets clicks on key pixels through to the window below, which
// transparent pixels of an RGBA window would not. Framed windows take neither.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/graphics/Region.h"

namespace kx {

namespace {

// Takes the runs of key-coloured pixels of the window's image out of Shape.
void SubtractKeyPixels(HWND Wnd, Integer Key, cairo_region_t* Shape) {
    cairo_surface_t* Surface = GetWindowSurface(Wnd);
    if (!Surface) {
        return;
    }
    const int Width = cairo_image_surface_get_width(Surface);
    const int Height = cairo_image_surface_get_height(Surface);
    const int Stride = cairo_image_surface_get_stride(Surface);
    const unsigned char* Data = cairo_image_surface_get_data(Surface);
    for (int Y = 0; Y < Height; ++Y) {
        const auto* Row = reinterpret_cast<const guint32*>(Data + static_cast<size_t>(Y) * Stride);
        int X = 0;
        while (X < Width) {
            auto IsKey = [&](int I) { return PixelToColor(Row[I]) == Key; };
            if (!IsKey(X)) {
                ++X;
                continue;
            }
            const int Start = X;
            while (X < Width && IsKey(X)) {
                ++X;
            }
            const cairo_rectangle_int_t Run{Start, Y, X - Start, 1};
            cairo_region_subtract_rectangle(Shape, &Run);
        }
    }
}

gboolean OnWindowState(GtkWidget* Widget, GdkEventWindowState* Event, gpointer Data) {
    const HWND Wnd = HandleOf(Data);
    const GdkWindowState State = Event->new_window_state;
    if (TGtkBackend* B = GtkBackend()) {
        B->Defer([Wnd, State] { ReportWindowState(Wnd, State); });
    }
    return FALSE;
}

} // namespace

void ApplyShape(TGtkWindow& W) {
    GdkWindow* G = gtk_widget_get_window(W.Widget);
    if (!G || W.Framed) {
        return;
    }
    TRegion Region;
    const bool HasRegion = GetWindowRgn(W.Wnd, Region);
    Integer Key = 0;
    Byte Alpha = 255;
    Cardinal Flags = 0;
    const bool Keyed = GetLayeredWindowAttributes(W.Wnd, Key, Alpha, Flags) && (Flags & LWA_COLORKEY);
    if (!HasRegion && !Keyed) {
        if (W.Shaped) {
            gdk_window_shape_combine_region(G, nullptr, 0, 0);
            gdk_window_input_shape_combine_region(G, nullptr, 0, 0);
            W.Shaped = false;
        }
        return;
    }
    cairo_region_t* Shape = cairo_region_create();
    if (HasRegion) {
        for (const TRect& R : Region.Rects()) {
            const cairo_rectangle_int_t Part{R.Left, R.Top, R.Width(), R.Height()};
            cairo_region_union_rectangle(Shape, &Part);
        }
    } else {
        TRect Window;
        GetWindowRect(W.Wnd, Window);
        const cairo_rectangle_int_t Whole{0, 0, Window.Width(), Window.Height()};
        cairo_region_union_rectangle(Shape, &Whole);
    }
    if (Keyed) {
        SubtractKeyPixels(W.Wnd, Key, Shape);
    }
    gdk_window_shape_combine_region(G, Shape, 0, 0);
    gdk_window_input_shape_combine_region(G, Shape, 0, 0);
    cairo_region_destroy(Shape);
    W.Shaped = true;
}

void ConnectWindowState(TGtkWindow& W) {
    g_signal_connect(W.Widget, "window-state-event", G_CALLBACK(OnWindowState), DataOf(W.Wnd));
}

void ReportWindowState(HWND Wnd, GdkWindowState State) {
    if (!IsWindow(Wnd)) {
        return;
    }
    if (TGtkWindow* W = GtkBackend() ? GtkBackend()->FindWindow(Wnd) : nullptr) {
        W->Iconified = (State & GDK_WINDOW_STATE_ICONIFIED) != 0;
        W->Maximized = (State & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    }
    const Cardinal Old = static_cast<Cardinal>(GetWindowLong(Wnd, GWL_STYLE));
    Cardinal New = Old & ~(WS_MAXIMIZE | WS_MINIMIZE);
    if (State & GDK_WINDOW_STATE_ICONIFIED) {
        New |= WS_MINIMIZE;
    } else if (State & GDK_WINDOW_STATE_MAXIMIZED) {
        New |= WS_MAXIMIZE;
    }
    if (New == Old) {
        return;
    }
    SetWindowLong(Wnd, GWL_STYLE, static_cast<NativeInt>(New));
    TRect Client;
    GetClientRect(Wnd, Client);
    const WPARAM Kind = (New & WS_MINIMIZE) ? SIZE_MINIMIZED : ((New & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED);
    SendMessage(Wnd, WM_SIZE, Kind, MakeLParam(Client.Width(), Client.Height()));
}

} // namespace kx
