// GtkInput.cpp: mouse, keys, input methods and focus of the desktop windows.
// Keys keep the classic split: WM_KEYDOWN carries the key's place on the Latin layout (the 'A'
// key is 'A' whatever the layout types) and WM_CHAR the character the layout or input method
// typed, which comes from the window's GtkIMContext and rides on the key-down (InputKeyChar).
// Keys the input method types nothing for (Enter, arrows, Ctrl+C) take the platform's default
// translation. Mouse points are worked out when GTK delivers the event, against the platform's
// rectangle of the window the event arrived in, so a grab or a drag outside reports them right.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/rtl/Unicode.h"

#include <gdk/gdkkeysyms.h>

namespace kx {

namespace {

// Virtual keys that the platform's message header leaves out.
constexpr Word VkSnapshot = 0x2C;
constexpr Word VkLeftWin = 0x5B;
constexpr Word VkRightWin = 0x5C;
constexpr Word VkSeparator = 0x6C;
constexpr Word VkOemSemicolon = 0xBA;
constexpr Word VkOemPlus = 0xBB;
constexpr Word VkOemComma = 0xBC;
constexpr Word VkOemMinus = 0xBD;
constexpr Word VkOemPeriod = 0xBE;
constexpr Word VkOemSlash = 0xBF;
constexpr Word VkOemTilde = 0xC0;
constexpr Word VkOemOpenBracket = 0xDB;
constexpr Word VkOemBackslash = 0xDC;
constexpr Word VkOemCloseBracket = 0xDD;
constexpr Word VkOemQuote = 0xDE;
constexpr Word VkOem102 = 0xE2;
constexpr Word VkProcessKey = 0xE5; // the input method took the key and typed nothing yet
constexpr Word VkPacket = 0xE7;     // a key that only types a character

struct TKeyMap {
    guint Keyval;
    Word Vk;
};

constexpr TKeyMap KeyMap[] = {
    {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},
    {GDK_KEY_Clear, VK_CLEAR},
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},
    {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},
    {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},
    {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_KP_Space, VK_SPACE},
    {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},
    {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_Print, VkSnapshot},
    {GDK_KEY_Insert, VK_INSERT},
    {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_KP_Begin, VK_CLEAR},
    {GDK_KEY_Super_L, VkLeftWin},
    {GDK_KEY_Super_R, VkRightWin},
    {GDK_KEY_Menu, VK_APPS},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY},
    {GDK_KEY_KP_Add, VK_ADD},
    {GDK_KEY_KP_Separator, VkSeparator},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Decimal, VK_DECIMAL},
    {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},
    {GDK_KEY_Scroll_Lock, VK_SCROLL},
    {GDK_KEY_semicolon, VkOemSemicolon},
    {GDK_KEY_equal, VkOemPlus},
    {GDK_KEY_comma, VkOemComma},
    {GDK_KEY_minus, VkOemMinus},
    {GDK_KEY_period, VkOemPeriod},
    {GDK_KEY_slash, VkOemSlash},
    {GDK_KEY_grave, VkOemTilde},
    {GDK_KEY_bracketleft, VkOemOpenBracket},
    {GDK_KEY_backslash, VkOemBackslash},
    {GDK_KEY_bracketright, VkOemCloseBracket},
    {GDK_KEY_apostrophe, VkOemQuote},
    {GDK_KEY_less, VkOem102},
};

TGtkWindow* WindowOf(gpointer Data) {
    TGtkBackend* B = GtkBackend();
    return B ? B->FindWindow(HandleOf(Data)) : nullptr;
}

bool ButtonOf(guint Button, TMouseButton& Result) {
    switch (Button) {
    case 1:
        Result = mbLeft;
        return true;
    case 2:
        Result = mbMiddle;
        return true;
    case 3:
        Result = mbRight;
        return true;
    default:
        return false;
    }
}

gboolean OnButton(GtkWidget* Widget, GdkEventButton* Event, gpointer Data) {
    TGtkWindow* W = WindowOf(Data);
    TMouseButton Button;
    // The platform counts double clicks itself; GDK's extra 2BUTTON/3BUTTON events would repeat a press.
    if (!W || !ButtonOf(Event->button, Button) || Event->type == GDK_2BUTTON_PRESS ||
        Event->type == GDK_3BUTTON_PRESS) {
        return TRUE;
    }
    const TPoint P = GtkBackend()->ScreenPoint(*W, Event->x, Event->y);
    const bool Down = Event->type == GDK_BUTTON_PRESS;
    GtkBackend()->Defer([P, Button, Down] {
        if (Down) {
            InputMouseMove(P);
        }
        InputMouseButton(Button, Down, P);
    });
    return TRUE;
}

gboolean OnMotion(GtkWidget* Widget, GdkEventMotion* Event, gpointer Data) {
    if (TGtkWindow* W = WindowOf(Data)) {
        const TPoint P = GtkBackend()->ScreenPoint(*W, Event->x, Event->y);
        GtkBackend()->Defer([P] { InputMouseMove(P); });
    }
    return TRUE;
}

// Entering and leaving move the platform's pointer: leaving to a point outside every window ends
// the hover with WM_MOUSELEAVE.
gboolean OnCrossing(GtkWidget* Widget, GdkEventCrossing* Event, gpointer Data) {
    TGtkWindow* W = WindowOf(Data);
    if (!W || Event->mode != GDK_CROSSING_NORMAL || Event->detail == GDK_NOTIFY_INFERIOR) {
        return FALSE;
    }
    const TPoint P = GtkBackend()->ScreenPoint(*W, Event->x, Event->y);
    GtkBackend()->Defer([P] { InputMouseMove(P); });
    return FALSE;
}

gboolean OnScroll(GtkWidget* Widget, GdkEventScroll* Event, gpointer Data) {
    TGtkWindow* W = WindowOf(Data);
    if (!W || (Event->direction != GDK_SCROLL_UP && Event->direction != GDK_SCROLL_DOWN)) {
        return TRUE;
    }
    const TPoint P = GtkBackend()->ScreenPoint(*W, Event->x, Event->y);
    const int Delta = Event->direction == GDK_SCROLL_UP ? WHEEL_DELTA : -WHEEL_DELTA;
    GtkBackend()->Defer([P, Delta] { InputMouseWheel(Delta, P); });
    return TRUE;
}

// Shortcuts (Ctrl or Alt held) never go to the input method: the key's default translation gives
// the control character (Ctrl+C is 3) on every layout, as the classic desktop does.
bool IsShortcut(const GdkEventKey& Event) {
    return (Event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
}

void OnCommit(GtkIMContext* Context, const gchar* Text, gpointer Data) {
    if (TGtkBackend* B = GtkBackend()) {
        B->Committed(HandleOf(Data), Utf8ToUtf16(Text));
    }
}

// Choosing and starting an input method reads module caches and talks to the X server, so a
// window gets its context when the keyboard first reaches it rather than before it is mapped.
GtkIMContext* InputMethodOf(TGtkWindow& W) {
    if (!W.Im && !W.Popup) {
        W.Im = gtk_im_multicontext_new();
        gtk_im_context_set_client_window(W.Im, gtk_widget_get_window(W.Widget));
        gtk_im_context_set_use_preedit(W.Im, FALSE);
        g_signal_connect(W.Im, "commit", G_CALLBACK(OnCommit), DataOf(W.Wnd));
    }
    return W.Im;
}

gboolean OnKeyPress(GtkWidget* Widget, GdkEventKey* Event, gpointer Data) {
    TGtkWindow* W = WindowOf(Data);
    if (!W) {
        return TRUE;
    }
    TGtkBackend* B = GtkBackend();
    const Word Vk = VirtualKeyOfEvent(*Event);
    B->StartCollecting();
    const bool Filtered = !IsShortcut(*Event) && gtk_im_context_filter_keypress(InputMethodOf(*W), Event);
    const String Text = B->StopCollecting();
    if (Text.empty() && !Filtered) {
        if (Vk != 0 && Vk != VkPacket) {
            B->Defer([Vk] { InputKey(Vk, true); });
        }
        return TRUE;
    }
    if (Text.empty()) {
        B->Defer([] { InputKeyChar(VkProcessKey, 0); });
        return TRUE;
    }
    B->Defer([Vk, Text] {
        InputKeyChar(Vk, Text.size() == 1 ? Text[0] : Char(0));
        // More than one unit (a surrogate pair, a composed sequence) comes as characters alone.
        for (std::size_t I = 0; Text.size() > 1 && I < Text.size(); ++I) {
            InputChar(Text[I]);
        }
    });
    return TRUE;
}

gboolean OnKeyRelease(GtkWidget* Widget, GdkEventKey* Event, gpointer Data) {
    TGtkWindow* W = WindowOf(Data);
    if (!W) {
        return TRUE;
    }
    if (!IsShortcut(*Event)) {
        gtk_im_context_filter_keypress(InputMethodOf(*W), Event);
    }
    const Word Vk = VirtualKeyOfEvent(*Event);
    if (Vk != 0) {
        GtkBackend()->Defer([Vk] { InputKey(Vk, false); });
    }
    return TRUE;
}

bool AnyWindowActive() {
    for (HWND Wnd : GetTopLevelWindows()) {
        TGtkWindow* W = GtkBackend()->FindWindow(Wnd);
        if (W && W->Shown && !W->Popup && gtk_window_is_active(GTK_WINDOW(W->Widget))) {
            return true;
        }
    }
    return false;
}

// Modifiers released while another program had the keyboard would stay down for the platform.
void ReleaseModifiers() {
    for (Word Vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
        if (GetAsyncKeyState(Vk) < 0) {
            InputKey(Vk, false);
        }
    }
}

gboolean OnFocus(GtkWidget* Widget, GdkEventFocus* Event, gpointer Data) {
    TGtkWindow* W = WindowOf(Data);
    if (!W) {
        return FALSE;
    }
    const HWND Wnd = W->Wnd;
    if (Event->in) {
        gtk_im_context_focus_in(InputMethodOf(*W));
        GtkBackend()->Defer([Wnd] {
            if (IsWindow(Wnd) && IsWindowEnabled(Wnd) && GetActiveWindow() != Wnd) {
                SetActiveWindow(Wnd);
            }
        });
        return FALSE;
    }
    if (W->Im) {
        gtk_im_context_focus_out(W->Im);
    }
    // Focus moving between two of our windows arrives as out, then in; only an out that leaves
    // none of them active deactivates the program.
    GtkBackend()->Defer([] {
        if (AnyWindowActive()) {
            return;
        }
        ReleaseModifiers();
        if (GetActiveWindow() != 0) {
            SetActiveWindow(0);
        }
    });
    return FALSE;
}

} // namespace

Word VirtualKeyOfKeyval(guint Keyval) {
    if (Keyval >= GDK_KEY_a && Keyval <= GDK_KEY_z) {
        return static_cast<Word>('A' + (Keyval - GDK_KEY_a));
    }
    if ((Keyval >= GDK_KEY_A && Keyval <= GDK_KEY_Z) || (Keyval >= GDK_KEY_0 && Keyval <= GDK_KEY_9)) {
        return static_cast<Word>(Keyval);
    }
    if (Keyval >= GDK_KEY_KP_0 && Keyval <= GDK_KEY_KP_9) {
        return static_cast<Word>(VK_NUMPAD0 + (Keyval - GDK_KEY_KP_0));
    }
    if (Keyval >= GDK_KEY_F1 && Keyval <= GDK_KEY_F24) {
        return static_cast<Word>(VK_F1 + (Keyval - GDK_KEY_F1));
    }
    for (const TKeyMap& M : KeyMap) {
        if (M.Keyval == Keyval) {
            return M.Vk;
        }
    }
    return 0;
}

Word VirtualKeyOfEvent(const GdkEventKey& Event) {
    if (const Word Vk = VirtualKeyOfKeyval(Event.keyval)) {
        return Vk;
    }
    // A shifted symbol or another script's letter: the key is the Latin one at the same place.
    GdkKeymap* Keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    GdkKeymapKey* Keys = nullptr;
    guint* Keyvals = nullptr;
    gint Count = 0;
    Word Vk = 0;
    if (gdk_keymap_get_entries_for_keycode(Keymap, Event.hardware_keycode, &Keys, &Keyvals, &Count)) {
        for (gint I = 0; I < Count && Vk == 0; ++I) {
            Vk = VirtualKeyOfKeyval(Keyvals[I]);
        }
        g_free(Keys);
        g_free(Keyvals);
    }
    if (Vk != 0) {
        return Vk;
    }
    return gdk_keyval_to_unicode(Event.keyval) != 0 ? VkPacket : 0;
}

void ConnectInput(TGtkWindow& W) {
    const gpointer Data = DataOf(W.Wnd);
    g_signal_connect(W.Widget, "button-press-event", G_CALLBACK(OnButton), Data);
    g_signal_connect(W.Widget, "button-release-event", G_CALLBACK(OnButton), Data);
    g_signal_connect(W.Widget, "motion-notify-event", G_CALLBACK(OnMotion), Data);
    g_signal_connect(W.Widget, "enter-notify-event", G_CALLBACK(OnCrossing), Data);
    g_signal_connect(W.Widget, "leave-notify-event", G_CALLBACK(OnCrossing), Data);
    g_signal_connect(W.Widget, "scroll-event", G_CALLBACK(OnScroll), Data);
    if (W.Popup) {
        return;
    }
    g_signal_connect(W.Widget, "key-press-event", G_CALLBACK(OnKeyPress), Data);
    g_signal_connect(W.Widget, "key-release-event", G_CALLBACK(OnKeyRelease), Data);
    g_signal_connect(W.Widget, "focus-in-event", G_CALLBACK(OnFocus), Data);
    g_signal_connect(W.Widget, "focus-out-event", G_CALLBACK(OnFocus), Data);
}

} // namespace kx
