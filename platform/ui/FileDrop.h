// FileDrop.h: files dropped on a window from the desktop.
//
// A window takes drops once DragAcceptFiles(Wnd, true) set WS_EX_ACCEPTFILES on it. A drop goes to
// the window under the point or, when it does not take drops, its nearest ancestor that does; it
// arrives as a posted WM_DROPFILES whose WParam is an HDROP holding the names and the point
// (client coordinates of that window). The receiver reads it with DragQueryFile/DragQueryPoint and
// must free it with DragFinish. The backends call DropFilesAt: the GTK backend for text/uri-list
// drops, the headless backend for injected ones.
#pragma once

#include "platform/rtl/Rect.h"
#include "platform/ui/Messages.h"

#include <vector>

namespace kx {

using HDROP = NativeUInt;

constexpr Cardinal WS_EX_ACCEPTFILES = 0x00000010;
constexpr UINT DragQueryCount = 0xFFFFFFFF;

void DragAcceptFiles(HWND Wnd, bool Accept);
// With Index DragQueryCount: the number of files. Otherwise the length of the Index-th name
// (without the terminating zero), copied into Buffer of Size characters (cut to fit, always
// zero-terminated) when Buffer is not null; 0 for a bad handle or index.
UINT DragQueryFile(HDROP Drop, UINT Index, Char* Buffer, UINT Size);
// The Index-th name; empty for a bad handle or index.
String DragQueryFileName(HDROP Drop, UINT Index);
// The drop point in the receiving window's client coordinates; false for a bad handle.
bool DragQueryPoint(HDROP Drop, TPoint& Point);
// Frees the handle; a second call or a bad handle does nothing.
void DragFinish(HDROP Drop);

// Delivers a drop at a screen point; the window that will get WM_DROPFILES, or 0 when nothing
// under the point takes drops (then nothing is posted) or there are no files.
HWND DropFilesAt(const TPoint& Screen, const std::vector<String>& Files);
// The drops posted and not yet finished (leak checks in tests).
int PendingDropCount();

} // namespace kx
