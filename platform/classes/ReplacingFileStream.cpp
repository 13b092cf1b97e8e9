// ReplacingFileStream.cpp: see ReplacingFileStream.h.
#include "platform/classes/ReplacingFileStream.h"

#include "platform/classes/StreamInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kx {

namespace {

constexpr std::size_t ReplaceBufferSize = 0x10000;
constexpr int MaxReplaceLinkHops = 40;
constexpr char TemporaryMark[] = ".kxsave-";
constexpr std::size_t TemporarySuffixLength = 6; // mkstemp's XXXXXX

String ReplaceErrorText(int Code) {
    return Utf8ToUtf16(std::error_code(Code, std::system_category()).message());
}

[[noreturn]] void CannotWrite(const String& FileName, int Code) {
    throw EFCreateError(u"Cannot write file \"" + FileName + u"\". " + ReplaceErrorText(Code));
}

// The file a replacement renames over: the end of a chain of symbolic links (which stay links).
std::filesystem::path ReplaceTarget(const String& FileName) {
    std::filesystem::path Target(Utf16ToUtf8(FileName));
    for (int Hop = 0; Hop < MaxReplaceLinkHops; ++Hop) {
        std::error_code Error;
        if (!std::filesystem::is_symlink(Target, Error)) {
            return Target;
        }
        const std::filesystem::path Next = std::filesystem::read_symlink(Target, Error);
        if (Error) {
            CannotWrite(FileName, Error.value());
        }
        Target = Next.is_absolute() ? Next : Target.parent_path() / Next;
    }
    throw EFCreateError(u"Cannot write file \"" + FileName + u"\". " + LinkLoopReason());
}

// The rename would replace a file whatever its mode says, so the mode is asked first. What is no
// regular file is named for what it is, as the file open names it.
void CheckReplaceable(const std::filesystem::path& Target, const struct stat& Old, const String& FileName) {
    if (!S_ISREG(Old.st_mode)) {
        throw EFCreateError(u"Cannot write file \"" + FileName + u"\". " + NotRegularFileReason(Old.st_mode));
    }
    int Error = ::access(Target.c_str(), W_OK) == 0 ? 0 : errno;
    if (Error == 0 && (Old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        Error = EACCES;
    }
    if (Error != 0) {
        CannotWrite(FileName, Error);
    }
}

void TakeOwnerAndMode(int Handle, const struct stat& Old) {
    if (::fchown(Handle, Old.st_uid, Old.st_gid) != 0) {
        // Not allowed to give the file away: keep at least the group where the process may.
        [[maybe_unused]] const int GroupKept = ::fchown(Handle, static_cast<uid_t>(-1), Old.st_gid);
    }
    ::fchmod(Handle, Old.st_mode & 07777);
}

void TakeCreationMode(int Handle) {
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(Handle, 0666 & ~Mask);
}

// Hidden, beside the target, with a name no user's file is likely to have, so that stale ones can
// be told apart and removed.
std::string TemporaryPrefix(const std::filesystem::path& Target) {
    const std::filesystem::path Folder = Target.has_parent_path() ? Target.parent_path() : ".";
    return (Folder / ("." + Target.filename().string() + TemporaryMark)).string();
}

// Temporary files of earlier writes of the same target that never got renamed (the program was
// ended half-way) would stay for ever.
void RemoveStaleTemporaries(const std::string& Prefix) {
    const std::filesystem::path PrefixPath(Prefix);
    const std::string Stem = PrefixPath.filename().string();
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(PrefixPath.parent_path(), Error)) {
        const std::string Name = Entry.path().filename().string();
        if (Name.size() == Stem.size() + TemporarySuffixLength && Name.compare(0, Stem.size(), Stem) == 0 &&
            Entry.is_regular_file(Error) && !Entry.is_symlink(Error)) {
            ::unlink(Entry.path().c_str());
        }
    }
}

} // namespace

TReplacingFileStream::~TReplacingFileStream() {
    Discard();
}

const TClassRef& TReplacingFileStream::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TReplacingFileStream>(u"TReplacingFileStream", &THandleStream::StaticClass());
    return Ref;
}

void TReplacingFileStream::Create(const String& AFileName) {
    TStream::Create();
    const std::filesystem::path Target = ReplaceTarget(AFileName);
    struct stat Old {};
    const bool Existed = ::stat(Target.c_str(), &Old) == 0;
    if (Existed) {
        CheckReplaceable(Target, Old, AFileName);
    }
    std::string Temporary = TemporaryPrefix(Target) + "XXXXXX";
    const int Handle = ::mkostemp(Temporary.data(), O_CLOEXEC);
    if (Handle < 0) {
        throw EFCreateError(u"Cannot create file \"" + AFileName + u"\". " + ReplaceErrorText(errno));
    }
    if (Existed) {
        TakeOwnerAndMode(Handle, Old);
    } else {
        TakeCreationMode(Handle);
    }
    FFileName = AFileName;
    FTarget = Target.string();
    FTemporary = Temporary;
    FHandle = Handle;
    FBuffer.reserve(ReplaceBufferSize);
}

void TReplacingFileStream::Destroy() {
    Discard();
    TStream::Destroy();
}

Int64 TReplacingFileStream::Read(void* Buffer, Int64 Count) {
    if (Count <= 0 || !FlushBuffer()) {
        return 0;
    }
    return THandleStream::Read(Buffer, Count);
}

Int64 TReplacingFileStream::Write(const void* Buffer, Int64 Count) {
    if (Count <= 0 || FHandle < 0) {
        return 0;
    }
    const Byte* Bytes = static_cast<const Byte*>(Buffer);
    if (FBuffer.size() + static_cast<std::size_t>(Count) <= ReplaceBufferSize) {
        FBuffer.insert(FBuffer.end(), Bytes, Bytes + Count);
        return Count;
    }
    if (!FlushBuffer()) {
        return 0;
    }
    if (static_cast<std::size_t>(Count) < ReplaceBufferSize) {
        FBuffer.assign(Bytes, Bytes + Count);
        return Count;
    }
    return THandleStream::Write(Bytes, Count);
}

Int64 TReplacingFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    if (FHandle < 0) {
        return -1;
    }
    // Asking for the position is frequent and needs no write.
    if (Offset == 0 && Origin == soCurrent) {
        return ::lseek(FHandle, 0, SEEK_CUR) + static_cast<Int64>(FBuffer.size());
    }
    if (!FlushBuffer()) {
        return -1;
    }
    return THandleStream::Seek(Offset, Origin);
}

void TReplacingFileStream::SetSize(Int64 NewSize) {
    if (!FlushBuffer()) {
        throw EStreamError(u"Cannot change the stream size. " + ReplaceErrorText(errno));
    }
    THandleStream::SetSize(NewSize);
}

void TReplacingFileStream::Commit() {
    Assert(FHandle >= 0, "Commit on a stream that is closed");
    int Error = FlushBuffer() ? 0 : (errno != 0 ? errno : EIO);
    if (Error == 0 && ::fsync(FHandle) != 0) {
        Error = errno;
    }
    if (::close(FHandle) != 0 && Error == 0) {
        Error = errno;
    }
    FHandle = -1;
    if (Error == 0 && ::rename(FTemporary.c_str(), FTarget.c_str()) != 0) {
        Error = errno;
    }
    if (Error != 0) {
        Discard();
        CannotWrite(FFileName, Error);
    }
    FTemporary.clear();
    FCommitted = true;
    RemoveStaleTemporaries(TemporaryPrefix(FTarget));
}

// Writes the buffered bytes at the file position; false (errno set) when not all went.
bool TReplacingFileStream::FlushBuffer() {
    if (FHandle < 0) {
        errno = EBADF;
        return false;
    }
    errno = 0;
    const Int64 Done = THandleStream::Write(FBuffer.data(), static_cast<Int64>(FBuffer.size()));
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(Done));
    if (!FBuffer.empty()) {
        if (errno == 0) {
            errno = EIO; // the disk took nothing and said nothing
        }
        return false;
    }
    return true;
}

void TReplacingFileStream::Discard() {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
    if (!FTemporary.empty()) {
        ::unlink(FTemporary.c_str());
        FTemporary.clear();
    }
    FBuffer.clear();
}

} // namespace kx
