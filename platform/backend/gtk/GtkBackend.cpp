// GtkBackend.cpp: desktop windows, presentation, geometry, cursors and the wait for input; the
// backend's coming into force, and the stand-in that serves while the desktop's start completes.
// Geometry flows both ways without echo: WindowChanged sends the platform's rectangle to GTK only
// when it differs from Placed, and a configure event's rectangle becomes Placed before the
// platform hears it, so the platform's answer (WindowChanged again) finds nothing to send.
#include "platform/backend/gtk/GtkBackend.h"

#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Cursors.h"

#include <algorithm>
#include <cstdlib>

namespace kx {

namespace {

TGtkBackend* GBackend = nullptr;

Cardinal StyleOf(HWND Wnd) {
    return static_cast<Cardinal>(GetWindowLong(Wnd, GWL_STYLE));
}
Cardinal ExStyleOf(HWND Wnd) {
    return static_cast<Cardinal>(GetWindowLong(Wnd, GWL_EXSTYLE));
}

bool IsFramedStyle(HWND Wnd) {
    return (StyleOf(Wnd) & WS_CAPTION) == WS_CAPTION;
}
bool IsPopupStyle(HWND Wnd) {
    return (StyleOf(Wnd) & WS_POPUP) != 0 && !IsFramedStyle(Wnd);
}

bool TakesFocus(HWND Wnd) {
    return !IsPopupStyle(Wnd) && !(ExStyleOf(Wnd) & WS_EX_NOACTIVATE);
}

// The desktop's names of the platform's screen cursors.
const char* CursorName(TCursor Cursor) {
    switch (Cursor) {
    case crNone:
        return "none";
    case crCross:
        return "crosshair";
    case crIBeam:
        return "text";
    case crSizeAll:
        return "move";
    case crSizeNESW:
        return "nesw-resize";
    case crSizeNS:
        return "ns-resize";
    case crSizeNWSE:
        return "nwse-resize";
    case crSizeWE:
        return "ew-resize";
    case crHourGlass:
    case crSQLWait:
        return "wait";
    case crAppStart:
        return "progress";
    case crDrag:
    case crMultiDrag:
        return "grabbing";
    case crNoDrop:
        return "no-drop";
    case crNo:
        return "not-allowed";
    case crHSplit:
        return "col-resize";
    case crVSplit:
        return "row-resize";
    case crHelp:
        return "help";
    case crHandPoint:
        return "pointer";
    default:
        return "default";
    }
}

gboolean OnDraw(GtkWidget* Widget, cairo_t* Cr, gpointer Data) {
    TGtkBackend* B = GtkBackend();
    TGtkWindow* W = B ? B->FindWindow(HandleOf(Data)) : nullptr;
    cairo_surface_t* Surface = W ? GetWindowSurface(W->Wnd) : nullptr;
    if (!Surface) {
        return TRUE;
    }
    const TPoint O = B->PresentedOrigin(*W);
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, Surface, -O.X, -O.Y);
    cairo_paint(Cr);
    return TRUE;
}

gboolean OnDelete(GtkWidget* Widget, GdkEvent* Event, gpointer Data) {
    const HWND Wnd = HandleOf(Data);
    if (TGtkBackend* B = GtkBackend()) {
        // The close button of a window that a modal form disabled does nothing, as on the classic desktop.
        B->Defer([Wnd] {
            if (IsWindow(Wnd) && IsWindowEnabled(Wnd)) {
                SendMessage(Wnd, WM_CLOSE, 0, 0);
            }
        });
    }
    return TRUE;
}

gboolean OnConfigure(GtkWidget* Widget, GdkEventConfigure* Event, gpointer Data) {
    const HWND Wnd = HandleOf(Data);
    if (TGtkBackend* B = GtkBackend()) {
        B->Defer([B, Wnd] { B->TakeGeometry(Wnd); });
    }
    return FALSE;
}

// Without a window manager nobody gives a new window the keyboard; the platform already made it
// the active window, so it asks for the focus itself.
gboolean OnMap(GtkWidget* Widget, GdkEvent* Event, gpointer Data) {
    const HWND Wnd = HandleOf(Data);
    if (GetActiveWindow() == Wnd && TakesFocus(Wnd)) {
        gdk_window_focus(gtk_widget_get_window(Widget), GDK_CURRENT_TIME);
    }
    return FALSE;
}

gboolean OnTimeout(gpointer Flag) {
    *static_cast<bool*>(Flag) = true;
    return G_SOURCE_REMOVE;
}

} // namespace

std::vector<TMonitorInfo> DesktopMonitors() {
    std::vector<TMonitorInfo> Result;
    GdkDisplay* Display = gdk_display_get_default();
    const int Count = gdk_display_get_n_monitors(Display);
    for (int I = 0; I < Count; ++I) {
        GdkMonitor* M = gdk_display_get_monitor(Display, I);
        GdkRectangle G;
        GdkRectangle A;
        gdk_monitor_get_geometry(M, &G);
        gdk_monitor_get_workarea(M, &A);
        TMonitorInfo Info;
        Info.Monitor = Bounds(G.x, G.y, G.width, G.height);
        Info.WorkArea = Bounds(A.x, A.y, A.width, A.height);
        Info.Primary = gdk_monitor_is_primary(M) || Count == 1;
        Result.push_back(Info);
    }
    return Result;
}

namespace {

// A desktop cursor from a cursor made from a picture; nullptr for a destroyed one.
GdkCursor* MadeCursor(GdkDisplay* Display, HCURSOR Cursor) {
    TPoint HotSpot;
    cairo_surface_t* Surface = CursorSurface(Cursor, HotSpot);
    if (!Surface) {
        return nullptr;
    }
    GdkPixbuf* Pixbuf = gdk_pixbuf_get_from_surface(Surface, 0, 0, cairo_image_surface_get_width(Surface),
                                                    cairo_image_surface_get_height(Surface));
    if (!Pixbuf) {
        return nullptr;
    }
    GdkCursor* G = gdk_cursor_new_from_pixbuf(Display, Pixbuf, HotSpot.X, HotSpot.Y);
    g_object_unref(Pixbuf);
    return G;
}

} // namespace

TGtkBackend* GtkBackend() {
    return GBackend;
}

TGtkBackend::TGtkBackend() = default;

TGtkBackend::~TGtkBackend() {
    if (FClipboard) {
        FClipboard->Store();
    }
    DestroyAllWindows();
    for (auto& [Cursor, G] : FCursors) {
        g_object_unref(G);
    }
}

TGtkWindow* TGtkBackend::FindWindow(HWND Wnd) {
    auto It = FWindows.find(Wnd);
    return It == FWindows.end() ? nullptr : It->second.get();
}

void TGtkBackend::Defer(std::function<void()> Action) {
    FDeferred.push_back(std::move(Action));
}

TPoint TGtkBackend::PresentedOrigin(const TGtkWindow& W) const {
    if (!W.Framed) {
        return {0, 0};
    }
    TRect R;
    GetWindowRect(W.Wnd, R);
    const TPoint C = ClientToScreen(W.Wnd, {0, 0});
    return {C.X - R.Left, C.Y - R.Top};
}

TPoint TGtkBackend::ScreenPoint(const TGtkWindow& W, double X, double Y) const {
    TRect R;
    GetWindowRect(W.Wnd, R);
    const TPoint O = PresentedOrigin(W);
    return {R.Left + O.X + static_cast<int>(X), R.Top + O.Y + static_cast<int>(Y)};
}

TGtkWindow& TGtkBackend::MakeWindow(HWND Wnd) {
    auto Rec = std::make_unique<TGtkWindow>();
    TGtkWindow& W = *Rec;
    W.Wnd = Wnd;
    W.Popup = IsPopupStyle(Wnd);
    W.Framed = IsFramedStyle(Wnd);
    W.Widget = gtk_window_new(W.Popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    GtkWindow* Win = GTK_WINDOW(W.Widget);
    gtk_widget_set_app_paintable(W.Widget, TRUE);
    gtk_window_set_decorated(Win, W.Framed);
    gtk_window_set_resizable(Win, W.Framed && (StyleOf(Wnd) & WS_THICKFRAME) != 0);
    gtk_window_set_accept_focus(Win, TakesFocus(Wnd));
    gtk_window_set_focus_on_map(Win, TakesFocus(Wnd));
    if (W.Framed) {
        // Positions name the client area, which is what the platform's coordinates are based on.
        gtk_window_set_gravity(Win, GDK_GRAVITY_STATIC);
    }
    if (W.Popup || (ExStyleOf(Wnd) & WS_EX_TOOLWINDOW)) {
        gtk_window_set_skip_taskbar_hint(Win, TRUE);
        gtk_window_set_skip_pager_hint(Win, TRUE);
    }
    if (TGtkWindow* Owner = FindWindow(GetParent(Wnd))) {
        gtk_window_set_transient_for(Win, GTK_WINDOW(Owner->Widget));
    }
    gtk_widget_add_events(W.Widget, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                        GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                        GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                        GDK_STRUCTURE_MASK);
    g_signal_connect(W.Widget, "draw", G_CALLBACK(OnDraw), DataOf(Wnd));
    g_signal_connect(W.Widget, "delete-event", G_CALLBACK(OnDelete), DataOf(Wnd));
    g_signal_connect(W.Widget, "configure-event", G_CALLBACK(OnConfigure), DataOf(Wnd));
    g_signal_connect(W.Widget, "map-event", G_CALLBACK(OnMap), DataOf(Wnd));
    gtk_widget_realize(W.Widget);
    ConnectInput(W);
    ConnectWindowState(W);
    ConnectFileDrop(W);
    FWindows[Wnd] = std::move(Rec);
    return W;
}

void TGtkBackend::DestroyWindowRecord(HWND Wnd) {
    auto It = FWindows.find(Wnd);
    if (It == FWindows.end()) {
        return;
    }
    // Out of the map first: destroying the widget emits signals that must find nothing.
    std::unique_ptr<TGtkWindow> W = std::move(It->second);
    FWindows.erase(It);
    if (FGrabbed == Wnd) {
        gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
        FGrabbed = 0;
    }
    if (W->Im) {
        gtk_im_context_set_client_window(W->Im, nullptr);
        g_object_unref(W->Im);
    }
    gtk_widget_destroy(W->Widget);
}

void TGtkBackend::DestroyAllWindows() {
    std::vector<HWND> Handles;
    for (const auto& [Wnd, W] : FWindows) {
        Handles.push_back(Wnd);
    }
    for (HWND Wnd : Handles) {
        DestroyWindowRecord(Wnd);
    }
}

void TGtkBackend::WindowDestroyed(HWND Wnd) {
    DestroyWindowRecord(Wnd);
}

void TGtkBackend::WindowChanged(HWND Wnd) {
    const bool Visible = IsWindow(Wnd) && (StyleOf(Wnd) & WS_VISIBLE) != 0;
    TGtkWindow* W = FindWindow(Wnd);
    if (!Visible) {
        // A minimised form hides its platform window; on the desktop it becomes an icon instead.
        if (W && W->Shown && W->Framed && IsWindow(Wnd) && (StyleOf(Wnd) & WS_MINIMIZE)) {
            SyncState(*W);
            return;
        }
        if (W && W->Shown) {
            gtk_widget_hide(W->Widget);
            W->Shown = false;
        }
        return;
    }
    // A style change can turn a pop-up into a framed window; GTK fixes that at creation.
    if (W && (W->Popup != IsPopupStyle(Wnd) || W->Framed != IsFramedStyle(Wnd))) {
        DestroyWindowRecord(Wnd);
        W = nullptr;
    }
    if (!W) {
        W = &MakeWindow(Wnd);
    }
    if (!FTakingGeometry) {
        PlaceWindow(*W);
    }
    gtk_widget_set_opacity(W->Widget, GetWindowOpacity(Wnd) / 255.0);
    ApplyShape(*W);
    SyncTitle(*W);
    SyncState(*W);
    if (!W->Shown) {
        // Mapped before its icon is set: GDK also draws the icon into a pixmap through X's
        // drawing extension, whose first use waits on the X server, which the first paint
        // waits on anyway.
        ShowDesktopWindow(*W);
        SyncIcon(*W);
        return;
    }
    SyncIcon(*W);
    const std::vector<HWND> Order = GetTopLevelWindows();
    auto Front = std::find_if(Order.begin(), Order.end(), [](HWND H) { return (StyleOf(H) & WS_VISIBLE) != 0; });
    if (Front != Order.end() && *Front == Wnd) {
        gdk_window_raise(gtk_widget_get_window(W->Widget));
    }
    if (GetActiveWindow() == Wnd && TakesFocus(Wnd) && !gtk_window_is_active(GTK_WINDOW(W->Widget))) {
        gtk_window_present(GTK_WINDOW(W->Widget));
    }
}

// The desktop window follows the state bits a form puts into its style.
void TGtkBackend::SyncState(TGtkWindow& W) {
    if (!W.Framed) {
        return;
    }
    const Cardinal Style = StyleOf(W.Wnd);
    GtkWindow* G = GTK_WINDOW(W.Widget);
    if (const bool Max = (Style & WS_MAXIMIZE) != 0; Max != W.Maximized) {
        Max ? gtk_window_maximize(G) : gtk_window_unmaximize(G);
        W.Maximized = Max;
    }
    if (const bool Min = (Style & WS_MINIMIZE) != 0; Min != W.Iconified) {
        Min ? gtk_window_iconify(G) : gtk_window_deiconify(G);
        W.Iconified = Min;
    }
}

void TGtkBackend::ShowDesktopWindow(TGtkWindow& W) {
    ApplyMinimumSize(W);
    W.Shown = true;
    if (TakesFocus(W.Wnd) && GetActiveWindow() == W.Wnd) {
        gtk_window_present(GTK_WINDOW(W.Widget));
    } else {
        gtk_widget_show(W.Widget);
    }
}

void TGtkBackend::PlaceWindow(TGtkWindow& W) {
    TRect R;
    GetWindowRect(W.Wnd, R);
    if (R == W.Placed) {
        return;
    }
    W.Placed = R;
    const TPoint O = PresentedOrigin(W);
    TRect Client;
    GetClientRect(W.Wnd, Client);
    const int Width = W.Framed ? Client.Width() : R.Width();
    const int Height = W.Framed ? Client.Height() : R.Height();
    GtkWindow* Win = GTK_WINDOW(W.Widget);
    gtk_window_move(Win, R.Left + O.X, R.Top + O.Y);
    if (!gtk_window_get_resizable(Win)) {
        // GTK sizes a fixed-size window by its size request and ignores gtk_window_resize; an empty
        // window requests nothing and would get GTK's 200 x 200 fallback instead of the platform's size.
        gtk_widget_set_size_request(W.Widget, std::max(1, Width), std::max(1, Height));
    }
    gtk_window_resize(Win, std::max(1, Width), std::max(1, Height));
}

// The window procedure may limit the size the window manager lets the user drag to.
void TGtkBackend::ApplyMinimumSize(TGtkWindow& W) {
    if (!W.Framed) {
        return;
    }
    TMinMaxInfo Info;
    Info.MaxTrackSize = {32767, 32767};
    SendMessage(W.Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
    TRect R;
    TRect Client;
    GetWindowRect(W.Wnd, R);
    GetClientRect(W.Wnd, Client);
    const int FrameX = R.Width() - Client.Width();
    const int FrameY = R.Height() - Client.Height();
    GdkGeometry Hints{};
    Hints.min_width = std::max(1, Info.MinTrackSize.X - FrameX);
    Hints.min_height = std::max(1, Info.MinTrackSize.Y - FrameY);
    Hints.max_width = std::max(Hints.min_width, Info.MaxTrackSize.X - FrameX);
    Hints.max_height = std::max(Hints.min_height, Info.MaxTrackSize.Y - FrameY);
    gtk_window_set_geometry_hints(GTK_WINDOW(W.Widget), nullptr, &Hints,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void TGtkBackend::TakeGeometry(HWND Wnd) {
    TGtkWindow* W = FindWindow(Wnd);
    GdkWindow* G = W && W->Shown ? gtk_widget_get_window(W->Widget) : nullptr;
    if (!G || W->Popup) {
        return;
    }
    int X = 0;
    int Y = 0;
    gdk_window_get_origin(G, &X, &Y);
    TRect R;
    TRect Client;
    GetWindowRect(Wnd, R);
    GetClientRect(Wnd, Client);
    const TPoint O = PresentedOrigin(*W);
    const int Width = gdk_window_get_width(G) + (W->Framed ? R.Width() - Client.Width() : 0);
    const int Height = gdk_window_get_height(G) + (W->Framed ? R.Height() - Client.Height() : 0);
    const TRect Taken = Bounds(X - O.X, Y - O.Y, Width, Height);
    W->Placed = Taken;
    if (Taken == R) {
        return;
    }
    {
        FTakingGeometry = true;
        TScopeExit Taking([this] { FTakingGeometry = false; });
        SetWindowPos(Wnd, 0, Taken.Left, Taken.Top, Taken.Width(), Taken.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The window keeps to its own size limits (WM_GETMINMAXINFO), which nothing enforces on a desktop
    // without a window manager: the desktop gets back the size the window kept. GTK asks the X server
    // for a size only when its own request changes, and it asked for these limits before, so the X
    // window is sized directly as well.
    TRect Kept;
    TGtkWindow* Again = FindWindow(Wnd);
    if (!Again || !GetWindowRect(Wnd, Kept) || (Kept.Width() == Taken.Width() && Kept.Height() == Taken.Height())) {
        return;
    }
    PlaceWindow(*Again);
    GetClientRect(Wnd, Client);
    gdk_window_resize(gtk_widget_get_window(Again->Widget), Again->Framed ? Client.Width() : Kept.Width(),
                      Again->Framed ? Client.Height() : Kept.Height());
}

void TGtkBackend::Present(HWND Wnd, const TRect& Dirty) {
    TGtkWindow* W = FindWindow(Wnd);
    if (!W || !W->Shown) {
        return;
    }
    const TPoint O = PresentedOrigin(*W);
    gtk_widget_queue_draw_area(W->Widget, Dirty.Left - O.X, Dirty.Top - O.Y, Dirty.Width(), Dirty.Height());
    // Key pixels move with the image.
    Integer Key = 0;
    Byte Alpha = 255;
    Cardinal Flags = 0;
    if (GetLayeredWindowAttributes(Wnd, Key, Alpha, Flags) && (Flags & LWA_COLORKEY)) {
        ApplyShape(*W);
    }
}

void TGtkBackend::SyncTitle(TGtkWindow& W) {
    const std::string Title = Utf16ToUtf8(GetWindowText(W.Wnd));
    if (Title == W.Title) {
        return;
    }
    W.Title = Title;
    gtk_window_set_title(GTK_WINDOW(W.Widget), Title.c_str());
}

void TGtkBackend::SyncIcon(TGtkWindow& W) {
    TWindowImage Icon = GetWindowIcon(W.Wnd);
    if (W.Popup || Icon.Pixels == W.Icon) {
        return;
    }
    W.Icon = Icon.Pixels;
    if (Icon.Empty()) {
        gtk_window_set_icon(GTK_WINDOW(W.Widget), nullptr);
        return;
    }
    // The pixels are Cairo's premultiplied ARGB32; GDK turns them into the straight RGBA GTK wants.
    cairo_surface_t* Surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Icon.Pixels.data()), CAIRO_FORMAT_ARGB32,
                                            Icon.Width, Icon.Height, Icon.Width * static_cast<int>(sizeof(Cardinal)));
    GdkPixbuf* Pixbuf = gdk_pixbuf_get_from_surface(Surface, 0, 0, Icon.Width, Icon.Height);
    cairo_surface_destroy(Surface);
    if (Pixbuf) {
        gtk_window_set_icon(GTK_WINDOW(W.Widget), Pixbuf);
        g_object_unref(Pixbuf);
    }
}

GdkCursor* TGtkBackend::CursorFor(TCursor Cursor) {
    auto It = FCursors.find(Cursor);
    if (It != FCursors.end()) {
        return It->second;
    }
    GdkDisplay* Display = gdk_display_get_default();
    GdkCursor* G = nullptr;
    if (Cursor >= FirstMadeCursor) {
        G = MadeCursor(Display, Cursor);
    } else {
        G = Cursor == crNone ? gdk_cursor_new_for_display(Display, GDK_BLANK_CURSOR)
                             : gdk_cursor_new_from_name(Display, CursorName(Cursor));
    }
    if (!G) {
        G = gdk_cursor_new_from_name(Display, "default");
    }
    FCursors[Cursor] = G;
    return G;
}

// The platform changes its cursor without telling anyone; the pointer shows it when the program
// goes back to waiting, which is before anybody can see the difference.
void TGtkBackend::SyncCursor() {
    const TCursor Cursor = GetCursor();
    for (auto& [Wnd, W] : FWindows) {
        if (!W->Shown || (W->CursorSet && W->Cursor == Cursor)) {
            continue;
        }
        GdkCursor* G = CursorFor(Cursor);
        if (G) {
            gdk_window_set_cursor(gtk_widget_get_window(W->Widget), G);
        }
        W->Cursor = Cursor;
        W->CursorSet = true;
    }
}

// A pop-up that captures the mouse (an open menu) must hear a click anywhere on the screen, so it
// closes when the user clicks outside the program; GTK grabs the pointer for it.
void TGtkBackend::SyncPointerGrab() {
    const HWND Capture = GetCapture();
    TGtkWindow* W = Capture != 0 ? FindWindow(GetTopLevelWindow(Capture)) : nullptr;
    const HWND Want = W && W->Popup && W->Shown ? W->Wnd : 0;
    if (Want == FGrabbed) {
        return;
    }
    GdkSeat* Seat = gdk_display_get_default_seat(gdk_display_get_default());
    if (FGrabbed != 0) {
        gdk_seat_ungrab(Seat);
        FGrabbed = 0;
    }
    if (Want != 0 && gdk_seat_grab(Seat, gtk_widget_get_window(W->Widget), GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE,
                                   nullptr, nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS) {
        FGrabbed = Want;
    }
}

void TGtkBackend::SyncBeforeWait() {
    for (auto& [Wnd, W] : FWindows) {
        if (W->Shown) {
            SyncTitle(*W);
        }
    }
    SyncCursor();
    SyncPointerGrab();
}

bool TGtkBackend::RunDeferred() {
    bool Ran = false;
    while (!FDeferred.empty()) {
        // Taken out first: the action may wait for input itself and run the rest.
        std::function<void()> Action = std::move(FDeferred.front());
        FDeferred.pop_front();
        Ran = true;
        Action();
    }
    return Ran;
}

bool TGtkBackend::Wait(Int64 MaxWaitMs) {
    SyncBeforeWait();
    if (RunDeferred()) {
        return true;
    }
    bool TimedOut = false;
    guint Timeout = 0;
    if (MaxWaitMs >= 0) {
        Timeout = g_timeout_add(static_cast<guint>(std::min<Int64>(MaxWaitMs, G_MAXUINT)), OnTimeout, &TimedOut);
    }
    FWoken = false;
    while (!TimedOut && !FWoken && FDeferred.empty()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    if (Timeout != 0 && !TimedOut) {
        g_source_remove(Timeout);
    }
    RunDeferred();
    return true;
}

void TGtkBackend::Poll() {
    // PeekMessage can run in tight loops; a look at the desktop every few milliseconds is enough.
    constexpr gint64 PollIntervalUs = 5000;
    const gint64 Now = g_get_monotonic_time();
    if (Now - FLastPoll < PollIntervalUs) {
        return;
    }
    FLastPoll = Now;
    for (int I = 0; I < 16 && g_main_context_pending(nullptr); ++I) {
        g_main_context_iteration(nullptr, FALSE);
    }
    RunDeferred();
}

// Made at the first use: following the desktop's clipboard asks the server to report its changes,
// which a session that never copies or pastes need not pay for, least of all before its first
// window shows.
TGtkClipboard& TGtkBackend::Clipboard() {
    if (!FClipboard) {
        FClipboard = std::make_unique<TGtkClipboard>();
    }
    return *FClipboard;
}

void TGtkBackend::ClipboardChanged() {
    Clipboard().Publish();
}

void TGtkBackend::ClipboardNeeded() {
    Clipboard().Import();
}

void TGtkBackend::Committed(HWND Wnd, const String& Text) {
    if (FCollecting) {
        FCommit += Text;
        return;
    }
    Defer([Text] {
        for (Char Ch : Text) {
            InputChar(Ch);
        }
    });
}

void TGtkBackend::StartCollecting() {
    FCommit.clear();
    FCollecting = true;
}

String TGtkBackend::StopCollecting() {
    FCollecting = false;
    return std::move(FCommit);
}

namespace {

// Stands in between AwaitGtkDisplay and InitGtkBackend, while the start may still run GTK on its
// own thread: windows made and changed meanwhile wait for the backend (it shows every shown
// top-level window when it comes), and whatever needs the desktop completes the start first.
class TPendingGtkBackend : public TUiBackend {
public:
    void WindowChanged(HWND Wnd) override {
        if (IsWindow(Wnd) && (StyleOf(Wnd) & WS_VISIBLE)) {
            Complete();
        }
    }
    bool Wait(Int64 MaxWaitMs) override { return Complete().Wait(MaxWaitMs); }
    void Poll() override { Complete().Poll(); }
    void ClipboardChanged() override { Complete().ClipboardChanged(); }
    void ClipboardNeeded() override { Complete().ClipboardNeeded(); }
    void Beep(UINT Type) override { Complete().Beep(Type); }

    int* Argc = nullptr;
    char*** Argv = nullptr;
    bool InForce = false;

private:
    TUiBackend& Complete() {
        InitGtkBackend(Argc, Argv);
        return UiBackend();
    }
};

TPendingGtkBackend& Pending() {
    static TPendingGtkBackend Backend;
    return Backend;
}

} // namespace

void StartGtkBackend(int* Argc, char*** Argv) {
    BeginGtkStart(Argc, Argv, true);
}

bool AwaitGtkDisplay(int* Argc, char*** Argv) {
    if (GBackend || Pending().InForce) {
        return true;
    }
    std::vector<TMonitorInfo> Monitors;
    if (!GtkDisplayOpened(Monitors)) {
        return false;
    }
    SetMonitors(Monitors);
    Pending().Argc = Argc;
    Pending().Argv = Argv;
    Pending().InForce = true;
    SetUiBackend(&Pending());
    return true;
}

bool InitGtkBackend(int* Argc, char*** Argv) {
    if (GBackend) {
        return true;
    }
    if (!CompleteGtkStart(Argc, Argv)) {
        return false;
    }
    GBackend = new TGtkBackend;
    if (!Pending().InForce) {
        // Else they were read while the theme loaded, and GDK has taken no event from the server since.
        SetMonitors(DesktopMonitors());
    }
    SetUiBackend(GBackend);
    Pending().InForce = false;
    InstallFileChooser();
    InstallFontChooser();
    InstallPrintDialog();
    // Windows shown before the backend came get their desktop windows now.
    for (HWND Wnd : GetTopLevelWindows()) {
        GBackend->WindowChanged(Wnd);
    }
    return true;
}

void DoneGtkBackend() {
    if (Pending().InForce) {
        SetUiBackend(nullptr);
        Pending().InForce = false;
    }
    if (!GBackend) {
        return;
    }
    RemoveFileChooser();
    RemoveFontChooser();
    RemovePrintDialog();
    SetUiBackend(nullptr);
    delete GBackend;
    GBackend = nullptr;
}

} // namespace kx
