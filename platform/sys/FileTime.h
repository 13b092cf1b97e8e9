// FileTime.h: the file facts the editor asks the system for: whether a file is there, when it was
// last written, and where the running program's file is.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// True when Path names a regular file (links followed); "" gives false at once. A FIFO or a device
// is no file to read: opening one may block or never end.
bool FileIsPresent(const String& Path);
// True when Path names anything at all: a file, a folder, a FIFO, a device, a loop of symbolic links
// (links followed, so a link that leads nowhere names nothing); "" gives false at once. For a name
// that must be read or refused by what it is, never passed over.
bool PathIsTaken(const String& Path);
// The last-write time of Path in local time; EOSError when the file cannot be asked.
TDateTime FileLastWriteTime(const String& Path);
// The name of the entry of Folder whose name equals Name without regard to case (the exact match
// first), whatever it is (PathIsTaken); "" when there is none.
String FindFileIgnoringCase(const String& Folder, const String& Name);
// The full path of the running program's file.
String ProgramFileName();

} // namespace kx
