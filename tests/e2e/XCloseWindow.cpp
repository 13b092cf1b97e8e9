// XCloseWindow.cpp: kx_xclose WINDOW-ID asks an X window to close the way a window manager's close
// button does, with a WM_DELETE_WINDOW client message; the end-to-end tests run without a window
// manager, and a tool that destroys the window instead would skip the program's close path.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int Argc, char** Argv) {
    if (Argc != 2) {
        std::fprintf(stderr, "usage: kx_xclose WINDOW-ID\n");
        return 2;
    }
    Display* Dpy = XOpenDisplay(nullptr);
    if (!Dpy) {
        std::fprintf(stderr, "kx_xclose: cannot open the display\n");
        return 1;
    }
    const Window Target = std::strtoul(Argv[1], nullptr, 0);
    XEvent Event{};
    Event.xclient.type = ClientMessage;
    Event.xclient.window = Target;
    Event.xclient.message_type = XInternAtom(Dpy, "WM_PROTOCOLS", False);
    Event.xclient.format = 32;
    Event.xclient.data.l[0] = static_cast<long>(XInternAtom(Dpy, "WM_DELETE_WINDOW", False));
    Event.xclient.data.l[1] = CurrentTime;
    XSendEvent(Dpy, Target, False, NoEventMask, &Event);
    XSync(Dpy, False);
    XCloseDisplay(Dpy);
    return 0;
}
