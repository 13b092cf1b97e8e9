// FileTime.h: the file facts the editor asks the system for: whether a file is there, when it was
// last written, and where the running program's file is.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// True when Path names something that is not a folder (links followed); "" gives false at once.
bool FileIsPresent(const String& Path);
// The last-write time of Path in local time; EOSError when the file cannot be asked.
TDateTime FileLastWriteTime(const String& Path);
// The name of the entry of Folder whose name equals Name without regard to case (the exact match
// first); "" when there is none.
String FindFileIgnoringCase(const String& Folder, const String& Name);
// The full path of the running program's file.
String ProgramFileName();

} // namespace kx
