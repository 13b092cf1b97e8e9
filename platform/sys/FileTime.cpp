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

bool StatPath(const String& Path, struct stat& Info) {
    return !Path.empty() && stat(Utf16ToUtf8(Path).c_str(), &Info) == 0;
}

} // namespace

bool FileIsPresent(const String& Path) {
    struct stat Info {};
    return StatPath(Path, Info) && S_ISREG(Info.st_mode);
}

bool PathIsTaken(const String& Path) {
    struct stat Info {};
    return StatPath(Path, Info);
}

TDateTime FileLastWriteTime(const String& Path) {
    struct stat Info {};
    if (stat(Utf16ToUtf8(Path).c_str(), &Info) != 0) {
        throw EOSError(u"Cannot read the time of '" + Path + u"': " + Utf8ToUtf16(std::strerror(errno)));
    }
    const std::time_t Seconds = Info.st_mtime;
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    return UnixToDateTime(static_cast<Int64>(Seconds) + Local.tm_gmtoff);
}

String FindFileIgnoringCase(const String& Folder, const String& Name) {
    const String Base = Folder.empty() ? String(u".") : Folder;
    if (PathIsTaken(Base + u"/" + Name)) {
        return Name;
    }
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(Utf16ToUtf8(Base), Error)) {
        const String Found = Utf8ToUtf16(Entry.path().filename().string());
        if (SameText(Found, Name) && PathIsTaken(Base + u"/" + Found)) {
            return Found;
        }
    }
    return String();
}

String ProgramFileName() {
    std::error_code Error;
    const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
    return Error ? String() : Utf8ToUtf16(Exe.string());
}

} // namespace kx
