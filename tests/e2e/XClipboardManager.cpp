// XClipboardManager.cpp: kx_xclipmanager LOG stands in for a desktop's clipboard manager in the
// end-to-end tests. It owns CLIPBOARD_MANAGER and logs "ready". When a program that owns the
// clipboard asks it to keep the content (a conversion to SAVE_TARGETS), it reads the targets the
// program offers for storing from the requested property (or, when the program names none, every
// target the clipboard's owner lists) and logs them as "offered TARGET...", fetches each from the
// owner as a manager does (in increments when the owner sends it so), logging "stored TARGET BYTES"
// or "refused TARGET", tells the program it is done and logs "done". Once the program has let the
// clipboard go, it owns it itself, logs "serving" and hands out what it kept (in increments when a
// block is larger than one request) until another program takes the clipboard ("cleared") or it is
// ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

FILE* GLog = nullptr;
// How long the owner or a reader may take for one step of a transfer.
constexpr int StepSeconds = 30;

void Log(const std::string& Line) {
    std::fprintf(GLog, "%s\n", Line.c_str());
    std::fflush(GLog);
}

Atom AtomOf(Display* Dpy, const char* Name) {
    return XInternAtom(Dpy, Name, False);
}

// The next event of the given type for Window that Match accepts, waiting at most Seconds.
template <class F> bool WaitFor(Display* Dpy, Window W, int Type, XEvent& Event, int Seconds, F&& Match) {
    for (int Tick = 0; Tick < Seconds * 10;) {
        while (XCheckTypedWindowEvent(Dpy, W, Type, &Event)) {
            if (Match(Event)) {
                return true;
            }
        }
        pollfd Fd{ConnectionNumber(Dpy), POLLIN, 0};
        if (::poll(&Fd, 1, 100) == 0) {
            ++Tick;
        }
    }
    return false;
}

bool WaitFor(Display* Dpy, Window W, int Type, XEvent& Event, int Seconds) {
    return WaitFor(Dpy, W, Type, Event, Seconds, [](const XEvent&) { return true; });
}

std::size_t UnitOf(int Format) {
    return Format == 32 ? sizeof(long) : static_cast<std::size_t>(Format / 8);
}

// The property's items, removed from the window; Ok false when there is none.
std::vector<unsigned char> TakeProperty(Display* Dpy, Window W, Atom Property, Atom& Type, int& Format, bool& Ok) {
    unsigned long Items = 0, After = 0;
    unsigned char* Data = nullptr;
    Ok = XGetWindowProperty(Dpy, W, Property, 0, 0x1000000, True, AnyPropertyType, &Type, &Format, &Items, &After,
                            &Data) == Success &&
         Type != None;
    std::vector<unsigned char> Bytes;
    if (Ok && Data != nullptr) {
        Bytes.assign(Data, Data + Items * UnitOf(Format));
    }
    if (Data != nullptr) {
        XFree(Data);
    }
    return Bytes;
}

// The pieces of an incremental transfer into Property of W, each read (and so removed) as the owner
// writes it, up to the empty piece that ends it.
bool TakeIncrements(Display* Dpy, Window W, Atom Property, std::vector<unsigned char>& Bytes, Atom& Type, int& Format) {
    Bytes.clear();
    while (true) {
        XEvent Event;
        const bool Written = WaitFor(Dpy, W, PropertyNotify, Event, StepSeconds, [&](const XEvent& E) {
            return E.xproperty.atom == Property && E.xproperty.state == PropertyNewValue;
        });
        if (!Written) {
            return false;
        }
        bool Ok = false;
        const std::vector<unsigned char> Piece = TakeProperty(Dpy, W, Property, Type, Format, Ok);
        if (!Ok) {
            return false;
        }
        if (Piece.empty()) {
            return true;
        }
        Bytes.insert(Bytes.end(), Piece.begin(), Piece.end());
    }
}

// Target of the clipboard converted onto our window.
bool Fetch(Display* Dpy, Window W, Atom Target, std::vector<unsigned char>& Bytes, Atom& Type, int& Format) {
    const Atom Into = AtomOf(Dpy, "KX_MANAGER_DATA");
    XConvertSelection(Dpy, AtomOf(Dpy, "CLIPBOARD"), Target, Into, W, CurrentTime);
    XFlush(Dpy);
    XEvent Event;
    if (!WaitFor(Dpy, W, SelectionNotify, Event, StepSeconds) || Event.xselection.property == None) {
        return false;
    }
    // The owner's writes so far are all in the queue now: those of the transfer are to come.
    while (XCheckTypedWindowEvent(Dpy, W, PropertyNotify, &Event)) {
    }
    bool Ok = false;
    Bytes = TakeProperty(Dpy, W, Into, Type, Format, Ok);
    if (Ok && Type == AtomOf(Dpy, "INCR")) {
        return TakeIncrements(Dpy, W, Into, Bytes, Type, Format);
    }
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
    if (Fetch(Dpy, W, AtomOf(Dpy, "TARGETS"), Bytes, Type, Format) && Format == 32) {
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

struct TKept {
    Atom Type = None;
    int Format = 8;
    std::vector<unsigned char> Bytes;
};

// Fetches every target the program offers for keeping and answers its request.
std::map<Atom, TKept> Keep(Display* Dpy, Window W, const XSelectionRequestEvent& Request) {
    std::map<Atom, TKept> Kept;
    std::vector<Atom> Targets;
    std::string Offered = "offered";
    for (const Atom Target : TargetsToKeep(Dpy, W, Request)) {
        const std::string Name = NameOf(Dpy, Target);
        if (Name != "TARGETS" && Name != "MULTIPLE" && Name != "TIMESTAMP" && Name != "SAVE_TARGETS") {
            Targets.push_back(Target);
            Offered += " " + Name;
        }
    }
    Log(Offered);
    for (const Atom Target : Targets) {
        TKept Block;
        if (Fetch(Dpy, W, Target, Block.Bytes, Block.Type, Block.Format)) {
            Log("stored " + NameOf(Dpy, Target) + " " + std::to_string(Block.Bytes.size()));
            Kept[Target] = std::move(Block);
        } else {
            Log("refused " + NameOf(Dpy, Target));
        }
    }
    Answer(Dpy, Request, Request.property != None ? Request.property : Request.target);
    Log("done");
    return Kept;
}

// Writes Block into the requestor's property in pieces of at most Chunk bytes, each after the
// requestor removed the one before, and an empty piece to end.
void SendIncrements(Display* Dpy, const XSelectionRequestEvent& Request, Atom Property, const TKept& Block,
                    std::size_t Chunk) {
    XSelectInput(Dpy, Request.requestor, PropertyChangeMask);
    const long Size = static_cast<long>(Block.Bytes.size());
    XChangeProperty(Dpy, Request.requestor, Property, AtomOf(Dpy, "INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Size), 1);
    Answer(Dpy, Request, Property);
    const std::size_t Unit = UnitOf(Block.Format);
    for (std::size_t At = 0;;) {
        XEvent Event;
        const bool Taken = WaitFor(Dpy, Request.requestor, PropertyNotify, Event, StepSeconds, [&](const XEvent& E) {
            return E.xproperty.atom == Property && E.xproperty.state == PropertyDelete;
        });
        if (!Taken) {
            Log("a reader stopped taking " + NameOf(Dpy, Request.target));
            break;
        }
        const std::size_t Length = std::min(Chunk, Block.Bytes.size() - At);
        XChangeProperty(Dpy, Request.requestor, Property, Block.Type, Block.Format, PropModeReplace,
                        Block.Bytes.data() + At, static_cast<int>(Length / Unit));
        XFlush(Dpy);
        if (Length == 0) {
            break;
        }
        At += Length;
    }
    XSelectInput(Dpy, Request.requestor, NoEventMask);
}

// Answers a request for the clipboard from what was kept.
void Serve(Display* Dpy, const std::map<Atom, TKept>& Kept, const XSelectionRequestEvent& Request) {
    const Atom Property = Request.property != None ? Request.property : Request.target;
    if (Request.target == AtomOf(Dpy, "TARGETS")) {
        std::vector<long> Targets{static_cast<long>(Request.target)};
        for (const auto& [Target, Block] : Kept) {
            Targets.push_back(static_cast<long>(Target));
        }
        XChangeProperty(Dpy, Request.requestor, Property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Targets.data()), static_cast<int>(Targets.size()));
        Answer(Dpy, Request, Property);
        return;
    }
    const auto Found = Kept.find(Request.target);
    if (Found == Kept.end()) {
        Answer(Dpy, Request, None);
        return;
    }
    const TKept& Block = Found->second;
    const long MaxRequest = XExtendedMaxRequestSize(Dpy) != 0 ? XExtendedMaxRequestSize(Dpy) : XMaxRequestSize(Dpy);
    const std::size_t Unit = UnitOf(Block.Format);
    // Pieces the size a desktop toolkit sends, whole items each.
    const std::size_t Chunk =
        std::min<std::size_t>(262144, static_cast<std::size_t>(MaxRequest) * 4 - 100) / Unit * Unit;
    if (Block.Bytes.size() > Chunk) {
        SendIncrements(Dpy, Request, Property, Block, Chunk);
        return;
    }
    XChangeProperty(Dpy, Request.requestor, Property, Block.Type, Block.Format, PropModeReplace, Block.Bytes.data(),
                    static_cast<int>(Block.Bytes.size() / Unit));
    Answer(Dpy, Request, Property);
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
    XSelectInput(Dpy, W, PropertyChangeMask);
    const Atom Manager = AtomOf(Dpy, "CLIPBOARD_MANAGER");
    const Atom Clipboard = AtomOf(Dpy, "CLIPBOARD");
    XSetSelectionOwner(Dpy, Manager, W, CurrentTime);
    if (XGetSelectionOwner(Dpy, Manager) != W) {
        std::fprintf(stderr, "kx_xclipmanager: another program manages the clipboard\n");
        return 1;
    }
    Log("ready");
    std::map<Atom, TKept> Kept;
    bool Serving = false;
    while (true) {
        XEvent Event;
        XNextEvent(Dpy, &Event);
        if (Event.type == SelectionClear && Event.xselectionclear.selection == Clipboard) {
            Log("cleared");
            break;
        }
        if (Event.type != SelectionRequest) {
            continue;
        }
        const XSelectionRequestEvent Request = Event.xselectionrequest;
        if (Serving && Request.selection == Clipboard) {
            Serve(Dpy, Kept, Request);
        } else if (!Serving && Request.selection == Manager && Request.target == AtomOf(Dpy, "SAVE_TARGETS")) {
            Kept = Keep(Dpy, W, Request);
            // The program lets the clipboard go as it ends; taken before, it would take it back.
            while (XGetSelectionOwner(Dpy, Clipboard) != None) {
                ::poll(nullptr, 0, 50);
            }
            XSetSelectionOwner(Dpy, Clipboard, W, CurrentTime);
            Serving = XGetSelectionOwner(Dpy, Clipboard) == W;
            Log(Serving ? "serving" : "could not own the clipboard");
        } else {
            Answer(Dpy, Request, None);
        }
    }
    XCloseDisplay(Dpy);
    return 0;
}
