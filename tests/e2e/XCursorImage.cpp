// XCursorImage.cpp: kx_xcursor prints the X server's current pointer image as "WIDTHxHEIGHT hot
// X,Y", so the end-to-end tests can see which cursor a program gave the pointer over its window.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* Dpy = XOpenDisplay(nullptr);
    if (!Dpy) {
        std::fprintf(stderr, "kx_xcursor: cannot open the display\n");
        return 1;
    }
    int EventBase = 0;
    int ErrorBase = 0;
    XFixesCursorImage* Image = XFixesQueryExtension(Dpy, &EventBase, &ErrorBase) ? XFixesGetCursorImage(Dpy) : nullptr;
    if (!Image) {
        std::fprintf(stderr, "kx_xcursor: no cursor image (XFixes missing?)\n");
        XCloseDisplay(Dpy);
        return 1;
    }
    std::printf("%dx%d hot %d,%d\n", Image->width, Image->height, Image->xhot, Image->yhot);
    XFree(Image);
    XCloseDisplay(Dpy);
    return 0;
}
