// FileDrop.cpp: the drop handles and their delivery.
#include "platform/ui/FileDrop.h"

#include "platform/ui/WinApi.h"

#include <algorithm>
#include <map>

namespace kx {
namespace {

// Keeps files dropped on a window until the receiver has read them. DropFilesAt finds a window
// that accepts files, stores names and point under a new handle and posts WM_DROPFILES with it.
// The query functions look the handle up in the one Drops() table and leave it there, so each drop
// stays until DragFinish erases it.
struct TDrop {
    std::vector<String> Files;
    TPoint Point;
};

struct TDrops {
    std::map<HDROP, TDrop> Live;
    HDROP Next = 1;
};

TDrops& Drops() {
    static TDrops Instance;
    return Instance;
}

const TDrop* FindDrop(HDROP Drop) {
    const auto It = Drops().Live.find(Drop);
    return It == Drops().Live.end() ? nullptr : &It->second;
}

bool AcceptsFiles(HWND Wnd) {
    return (static_cast<Cardinal>(GetWindowLong(Wnd, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES) != 0;
}

} // namespace

void DragAcceptFiles(HWND Wnd, bool Accept) {
    if (!IsWindow(Wnd)) {
        return;
    }
    const auto Style = static_cast<Cardinal>(GetWindowLong(Wnd, GWL_EXSTYLE));
    SetWindowLong(Wnd, GWL_EXSTYLE,
                  static_cast<NativeInt>(Accept ? Style | WS_EX_ACCEPTFILES : Style & ~WS_EX_ACCEPTFILES));
}

UINT DragQueryFile(HDROP Drop, UINT Index, Char* Buffer, UINT Size) {
    const TDrop* D = FindDrop(Drop);
    if (!D) {
        return 0;
    }
    if (Index == DragQueryCount) {
        return static_cast<UINT>(D->Files.size());
    }
    if (Index >= D->Files.size()) {
        return 0;
    }
    const String& Name = D->Files[Index];
    if (Buffer && Size > 0) {
        // One place is kept for the zero: report.txt into a Buffer of 5 gives repo and the zero,
        // while the result is still the full length, 10.
        const std::size_t Copied = std::min<std::size_t>(Name.size(), Size - 1);
        std::copy_n(Name.begin(), Copied, Buffer);
        Buffer[Copied] = 0;
    }
    return static_cast<UINT>(Name.size());
}

String DragQueryFileName(HDROP Drop, UINT Index) {
    const TDrop* D = FindDrop(Drop);
    return D && Index < D->Files.size() ? D->Files[Index] : String();
}

bool DragQueryPoint(HDROP Drop, TPoint& Point) {
    const TDrop* D = FindDrop(Drop);
    if (!D) {
        return false;
    }
    Point = D->Point;
    return true;
}

void DragFinish(HDROP Drop) {
    Drops().Live.erase(Drop);
}

HWND DropFilesAt(const TPoint& Screen, const std::vector<String>& Files) {
    if (Files.empty()) {
        return 0;
    }
    HWND Target = WindowFromPoint(Screen);
    while (Target && !AcceptsFiles(Target)) {
        Target = GetParent(Target);
    }
    if (!Target) {
        return 0;
    }
    const HDROP Drop = Drops().Next++;
    // Stored before the message is posted, so the handle is known when the receiver reads it; the
    // point is relative to the accepting window, not to a child it fell on.
    Drops().Live[Drop] = TDrop{Files, ScreenToClient(Target, Screen)};
    PostMessage(Target, WM_DROPFILES, static_cast<WPARAM>(Drop), 0);
    return Target;
}

int PendingDropCount() {
    return static_cast<int>(Drops().Live.size());
}

} // namespace kx
