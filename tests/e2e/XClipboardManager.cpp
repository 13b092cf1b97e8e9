// XClipboardManager.cpp: kx_xclipmanager LOG stands in for a desktop's clipboard manager in the
// end-to-end tests. It owns CLIPBOARD_MANAGER and logs "ready". When a program that owns the
// clipboard asks it to keep the content (a conversion to SAVE_TARGETS), it reads the targets the
// program offers for storing from the requested property (or, when the program names none, every
// target the clipboard's owner lists), fetches each from the owner as a manager does, logging
// "stored TARGET BYTES" or "refused TARGET", then tells the program it is done, logs "done" and ends.
// Blocks larger than one request (sent in increments) are not fetched: logged "refused".
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

FILE* GLog = nullptr;

void Log(const std::string& Line) {
    std::fprintf(GLog, "%s\n", Line.c_str());
    std::fflush(GLog);
}

// The next event of the given type for Window, waiting at most Seconds.
bool WaitFor(Display* Dpy, Window W, int Type, XEvent& Event, int Seconds) {
    for (int Tick = 0; Tick < Seconds * 10;) {
        if (XCheckTypedWindowEvent(Dpy, W, Type, &Event)) {
            return true;
        }
        pollfd Fd{ConnectionNumber(Dpy), POLLIN, 0};
        if (::poll(&Fd, 1, 100) == 0) {
            ++Tick;
        }
    }
    return false;
}

// The property's items, removed from the window; Ok false when there is none or it comes in
// increments.
std::vector<unsigned char> TakeProperty(Display* Dpy, Window W, Atom Property, Atom& Type, int& Format, bool& Ok) {
    unsigned long Items = 0, After = 0;
    unsigned char* Data = nullptr;
    Ok = XGetWindowProperty(Dpy, W, Property, 0, 0x1000000, True, AnyPropertyType, &Type, &Format, &Items, &After,
                            &Data) == Success &&
         Type != None && Type != XInternAtom(Dpy, "INCR", False);
    const std::size_t Unit = Format == 32 ? sizeof(long) : static_cast<std::size_t>(Format / 8);
    std::vector<unsigned char> Bytes;
    if (Ok && Data != nullptr) {
        Bytes.assign(Data, Data + Items * Unit);
    }
    if (Data != nullptr) {
        XFree(Data);
    }
    return Bytes;
}

// Target of the clipboard converted onto our window.
bool Fetch(Display* Dpy, Window W, Atom Target, std::vector<unsigned char>& Bytes, Atom& Type, int& Format) {
    const Atom Clipboard = XInternAtom(Dpy, "CLIPBOARD", False);
    const Atom Into = XInternAtom(Dpy, "KX_MANAGER_DATA", False);
    XConvertSelection(Dpy, Clipboard, Target, Into, W, CurrentTime);
    XFlush(Dpy);
    XEvent Event;
    if (!WaitFor(Dpy, W, SelectionNotify, Event, 10) || Event.xselection.property == None) {
        return false;
    }
    bool Ok = false;
    Bytes = TakeProperty(Dpy, W, Into, Type, Format, Ok);
    return Ok;
}

std::vector<Atom> AtomsOf(const std::vector<unsigned char>& Bytes) {
    std::vector<Atom> Atoms(Bytes.size() / sizeof(long));
    for (std::size_t I = 0; I < Atoms.size(); ++I) {
        Atoms[I] = reinterpret_cast<const long*>(Bytes.data())[I];
    }
    return Atoms;
}

std::string NameOf(Display* Dpy, Atom A) {
    char* Name = XGetAtomName(Dpy, A);
    std::string Result = Name != nullptr ? Name : "?";
    if (Name != nullptr) {
        XFree(Name);
    }
    return Result;
}

// The targets to keep: those the program named, else all its owner lists.
std::vector<Atom> TargetsToKeep(Display* Dpy, Window W, const XSelectionRequestEvent& Request) {
    Atom Type = None;
    int Format = 0;
    bool Ok = false;
    if (Request.property != None) {
        std::vector<unsigned char> Bytes = TakeProperty(Dpy, Request.requestor, Request.property, Type, Format, Ok);
        if (Ok && Type == XA_ATOM && Format == 32) {
            return AtomsOf(Bytes);
        }
    }
    std::vector<unsigned char> Bytes;
    if (Fetch(Dpy, W, XInternAtom(Dpy, "TARGETS", False), Bytes, Type, Format) && Format == 32) {
        return AtomsOf(Bytes);
    }
    return {};
}

void Answer(Display* Dpy, const XSelectionRequestEvent& Request, Atom Property) {
    XEvent Reply{};
    Reply.xselection.type = SelectionNotify;
    Reply.xselection.display = Dpy;
    Reply.xselection.requestor = Request.requestor;
    Reply.xselection.selection = Request.selection;
    Reply.xselection.target = Request.target;
    Reply.xselection.property = Property;
    Reply.xselection.time = Request.time;
    XSendEvent(Dpy, Request.requestor, False, NoEventMask, &Reply);
    XFlush(Dpy);
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc != 2 || (GLog = std::fopen(Argv[1], "w")) == nullptr) {
        std::fprintf(stderr, "usage: kx_xclipmanager LOG\n");
        return 2;
    }
    Display* Dpy = XOpenDisplay(nullptr);
    if (!Dpy) {
        std::fprintf(stderr, "kx_xclipmanager: cannot open the display\n");
        return 1;
    }
    const Window W = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 1, 1, 0, 0, 0);
    const Atom Manager = XInternAtom(Dpy, "CLIPBOARD_MANAGER", False);
    const Atom SaveTargets = XInternAtom(Dpy, "SAVE_TARGETS", False);
    XSetSelectionOwner(Dpy, Manager, W, CurrentTime);
    if (XGetSelectionOwner(Dpy, Manager) != W) {
        std::fprintf(stderr, "kx_xclipmanager: another program manages the clipboard\n");
        return 1;
    }
    Log("ready");
    while (true) {
        XEvent Event;
        XNextEvent(Dpy, &Event);
        if (Event.type != SelectionRequest) {
            continue;
        }
        const XSelectionRequestEvent Request = Event.xselectionrequest;
        if (Request.selection != Manager || Request.target != SaveTargets) {
            Answer(Dpy, Request, None);
            continue;
        }
        for (const Atom Target : TargetsToKeep(Dpy, W, Request)) {
            const std::string Name = NameOf(Dpy, Target);
            if (Name == "TARGETS" || Name == "MULTIPLE" || Name == "TIMESTAMP" || Name == "SAVE_TARGETS") {
                continue;
            }
            std::vector<unsigned char> Bytes;
            Atom Type = None;
            int Format = 0;
            if (Fetch(Dpy, W, Target, Bytes, Type, Format)) {
                Log("stored " + Name + " " + std::to_string(Bytes.size()));
            } else {
                Log("refused " + Name);
            }
        }
        Answer(Dpy, Request, Request.property != None ? Request.property : Request.target);
        Log("done");
        break;
    }
    XCloseDisplay(Dpy);
    return 0;
}
