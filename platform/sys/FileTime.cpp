// FileTime.cpp: file facts over POSIX calls.
#include "platform/sys/FileTime.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace kx {

namespace {

// 0 when Path names something, else the system's reason ("" names nothing).
int StatPath(const String& Path, struct stat& Info) {
    if (Path.empty()) {
        return ENOENT;
    }
    const std::string Name = Utf16ToUtf8(Path);
    // stat() follows links, so the callers judge the target and not the link. errno has a meaning
    // only after a failure, hence the 0 on success.
    return stat(Name.c_str(), &Info) == 0 ? 0 : errno;
}

} // namespace

bool FileIsPresent(const String& Path) {
    struct stat Info {};
    return StatPath(Path, Info) == 0 && S_ISREG(Info.st_mode);
}

// A loop of links names no file, yet the name is taken: nothing can be created under it.
bool PathIsTaken(const String& Path) {
    struct stat Info {};
    const int Reason = StatPath(Path, Info);
    return Reason == 0 || Reason == ELOOP;
}

TDateTime FileLastWriteTime(const String& Path) {
    struct stat Info {};
    if (stat(Utf16ToUtf8(Path).c_str(), &Info) != 0) {
        throw EOSError(u"Cannot read the time of '" + Path + u"': " + Utf8ToUtf16(std::strerror(errno)));
    }
    const std::time_t Seconds = Info.st_mtime;
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    // tm_gmtoff is the zone's offset in seconds at that very moment, summer time included. Adding
    // it before the conversion gives local clock time: at one hour east of UTC, 0 becomes 3600, or
    // 01:00.
    return UnixToDateTime(static_cast<Int64>(Seconds) + Local.tm_gmtoff);
}

String FindFileIgnoringCase(const String& Folder, const String& Name) {
    const String Base = Folder.empty() ? String(u".") : Folder;
    // Trying the exact name first spares the scan and settles which entry wins when several differ
    // only in case.
    if (PathIsTaken(Base + u"/" + Name)) {
        return Name;
    }
    std::error_code Error;
    // A folder that cannot be opened sets Error and gives an empty range, so the result is "" and
    // not an exception.
    for (const auto& Entry : std::filesystem::directory_iterator(Utf16ToUtf8(Base), Error)) {
        const String Found = Utf8ToUtf16(Entry.path().filename().string());
        // A link that leads nowhere is listed by the folder but names nothing, so the search goes
        // on past it.
        if (SameText(Found, Name) && PathIsTaken(Base + u"/" + Found)) {
            return Found;
        }
    }
    return String();
}

String ProgramFileName() {
    std::error_code Error;
    // Linux keeps a link to the running executable here; if it cannot be read, the result is "".
    const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
    return Error ? String() : Utf8ToUtf16(Exe.string());
}

} // namespace kx
