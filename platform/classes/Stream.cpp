// Stream.cpp: the platform's streams (see Stream.h for the contracts).
#include "platform/classes/Stream.h"

#include "platform/classes/StreamInternal.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

namespace kx {

namespace {

// The platform's growth step of memory streams.
constexpr Int64 MemoryDelta = 0x2000;
// Copies go through a buffer of this size so that huge copies need no huge allocation.
constexpr Int64 CopyBufferSize = 0xF000;

[[noreturn]] void ReadError() {
    throw EReadError(u"Stream read error");
}
[[noreturn]] void WriteError() {
    throw EWriteError(u"Stream write error");
}
[[noreturn]] void SeekError() {
    throw EStreamError(u"Stream seek error");
}
[[noreturn]] void OutOfMemory() {
    throw EStreamError(u"Out of memory while expanding memory stream");
}

String OsErrorText(int Code) {
    return Utf8ToUtf16(std::error_code(Code, std::system_category()).message());
}

// Callers take the mode from stat or fstat, which follow links, so a symbolic link needs no branch
// here. A regular file must be ruled out beforehand, since it would fall through to the last text.
const char16_t* FileKindText(mode_t Mode) {
    if (S_ISDIR(Mode)) {
        return u"a folder";
    }
    if (S_ISFIFO(Mode)) {
        return u"a FIFO (named pipe)";
    }
    if (S_ISCHR(Mode)) {
        return u"a character device";
    }
    if (S_ISBLK(Mode)) {
        return u"a block device";
    }
    if (S_ISSOCK(Mode)) {
        return u"a socket";
    }
    return u"of another kind";
}

[[noreturn]] void NotRegularError(const String& FileName, mode_t Mode) {
    throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {FileName, NotRegularFileReason(Mode)}));
}

// Lets a unique_ptr release a stream through Free() instead of delete, on the normal path and when
// an exception unwinds the scope.
struct TFreeStream {
    void operator()(TStream* Stream) const { Stream->Free(); }
};

} // namespace

String NotRegularFileReason(mode_t Mode) {
    return u"It is " + String(FileKindText(Mode)) + u", not a regular file";
}

String LinkLoopReason() {
    return u"It is a loop of symbolic links, not a regular file";
}

// --- TStream ---

const TClassRef& TStream::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TStream>(u"TStream", &TObject::StaticClass());
    return Ref;
}

// A stream that cannot seek has no size to tell; -1 taken for one would pass every size limit.
Int64 TStream::Size() {
    // The size is found by moving: note the position, seek to the end, seek back. The end result
    // is tested only after the seek back, so a failed seek to the end does not skip restoring the
    // position.
    const Int64 Pos = Seek(0, soCurrent);
    if (Pos < 0) {
        SeekError();
    }
    const Int64 Result = Seek(0, soEnd);
    if (Seek(Pos, soBeginning) != Pos || Result < 0) {
        SeekError();
    }
    return Result;
}

void TStream::ReadBuffer(void* Buffer, Int64 Count) {
    // Count 0 returns before Read is called, so an empty buffer with a null pointer is fine. After
    // a short read the bytes that did arrive are in Buffer and the source's position has moved
    // past them.
    if (Count != 0 && Read(Buffer, Count) != Count) {
        ReadError();
    }
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
    if (Count != 0 && Write(Buffer, Count) != Count) {
        WriteError();
    }
}

Int64 TStream::CopyFrom(TStream& Source, Int64 Count) {
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    const Int64 Result = Count;
    // The buffer is never larger than the copy itself. With Count 100000 the loop moves 61440
    // bytes, then 38560. A source that ends early raises in ReadBuffer after the earlier pieces
    // have already been written here.
    std::vector<Byte> Buffer(static_cast<std::size_t>(std::min(Count, CopyBufferSize)));
    while (Count > 0) {
        const Int64 N = std::min(Count, CopyBufferSize);
        Source.ReadBuffer(Buffer.data(), N);
        WriteBuffer(Buffer.data(), N);
        Count -= N;
    }
    return Result;
}

// --- TCustomMemoryStream ---

const TClassRef& TCustomMemoryStream::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomMemoryStream>(u"TCustomMemoryStream", &TStream::StaticClass());
    return Ref;
}

Int64 TCustomMemoryStream::Read(void* Buffer, Int64 Count) {
    // Seek accepts any position, so both ends are checked before the subtraction below. With size
    // 10 and position 7, a read of 8 moves 3 bytes and leaves the position at 10; the next read
    // returns 0.
    if (FPosition < 0 || Count <= 0 || FPosition >= FSize) {
        return 0;
    }
    const Int64 N = std::min(Count, FSize - FPosition);
    std::memcpy(Buffer, static_cast<const Byte*>(FMemory) + FPosition, static_cast<std::size_t>(N));
    FPosition += N;
    return N;
}

Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    switch (Origin) {
    case soBeginning:
        FPosition = Offset;
        break;
    case soCurrent:
        FPosition += Offset;
        break;
    case soEnd:
        FPosition = FSize + Offset;
        break;
    }
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream& Stream) const {
    // Saves the whole block whatever the position, and leaves the position alone. For an empty
    // stream FMemory may be null, which WriteBuffer accepts because the count is 0.
    Stream.WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) const {
    std::unique_ptr<TFileStream, TFreeStream> File(New<TFileStream>(FileName, fmCreate));
    SaveToStream(*File);
}

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size) {
    // Only the view changes: the previous block is not freed and the position is not adjusted, so
    // callers must do both where needed.
    FMemory = Ptr;
    FSize = Size;
}

// --- TMemoryStream ---

TMemoryStream::~TMemoryStream() {
    // Only reached with a block left when the object is deleted without Free(); a block that a
    // descendant's Realloc supplied is not ours to free.
    if (FHeapBlock && FHeapBlock == Memory()) {
        std::free(FHeapBlock);
    }
}

const TClassRef& TMemoryStream::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemoryStream>(u"TMemoryStream", &TCustomMemoryStream::StaticClass());
    return Ref;
}

void TMemoryStream::Destroy() {
    // The block is released here and not left to the destructor because Clear reaches the virtual
    // Realloc: at this point a descendant's override still runs, while in the base destructor it
    // no longer would.
    Clear();
    TCustomMemoryStream::Destroy();
}

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
    const Int64 Pos = MemoryPosition();
    if (Pos < 0 || Count <= 0) {
        return 0;
    }
    const Int64 OldSize = Size();
    const Int64 End = Pos + Count;
    if (End > OldSize) {
        // Growing comes before the size changes, because Realloc preserves only the first Size()
        // bytes. It may also move the block, so Memory() is fetched anew afterwards. With size 10,
        // position 15 and Count 4, End is 19, bytes 10 to 14 are zeroed and the size becomes 19.
        if (End > FCapacity) {
            SetCapacity(End);
        }
        // A write after a seek past the end leaves a gap; zero it rather than expose stale bytes.
        if (Pos > OldSize) {
            std::memset(static_cast<Byte*>(Memory()) + OldSize, 0, static_cast<std::size_t>(Pos - OldSize));
        }
        SetPointer(Memory(), End);
    }
    std::memcpy(static_cast<Byte*>(Memory()) + Pos, Buffer, static_cast<std::size_t>(Count));
    SetMemoryPosition(End);
    return Count;
}

void TMemoryStream::SetSize(Int64 NewSize) {
    if (NewSize < 0) {
        throw EStreamError(u"Invalid stream size (" + IntToStr(NewSize) + u")");
    }
    const Int64 OldPosition = MemoryPosition();
    const Int64 OldSize = Size();
    SetCapacity(NewSize);
    // The bytes a longer stream shows are zero, never what a block held before.
    if (NewSize > OldSize) {
        std::memset(static_cast<Byte*>(Memory()) + OldSize, 0, static_cast<std::size_t>(NewSize - OldSize));
    }
    // SetCapacity keeps the old size, which can exceed a block that has just shrunk. Going from
    // size 20000 to 5000 leaves a block of 8192 bytes still marked 20000 until this line corrects
    // it.
    SetPointer(Memory(), NewSize);
    // A position within the new size is kept; one beyond it moves to the new end.
    if (OldPosition > NewSize) {
        Seek(0, soEnd);
    }
}

void TMemoryStream::Clear() {
    // A request of 0 is not rounded up to a step, so the block is given up entirely and Memory()
    // becomes null.
    SetCapacity(0);
    SetPointer(Memory(), 0);
    SetMemoryPosition(0);
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
    Stream.SetPosition(0);
    const Int64 Count = Stream.Size();
    // The source is read into a separate buffer, so a read error leaves the present contents as
    // they were, at the price of holding both copies for a moment.
    std::vector<Byte> Data(static_cast<std::size_t>(Count));
    Stream.ReadBuffer(Data.data(), Count);
    SetSize(Count);
    // After SetSize(0) there is no block, so Memory() is null and must not reach memcpy.
    if (Count != 0) {
        std::memcpy(Memory(), Data.data(), Data.size());
    }
}

void TMemoryStream::LoadFromFile(const String& FileName) {
    std::unique_ptr<TFileStream, TFreeStream> File(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
    LoadFromStream(*File);
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
    Int64 Capacity = NewCapacity;
    // Realloc may raise Capacity through the reference, and it compares against the old FCapacity.
    // The fields are updated only after it returns, so an exception leaves block, size and
    // capacity matching.
    void* Block = Realloc(Capacity);
    SetPointer(Block, Size());
    FCapacity = Capacity;
}

Int64 TMemoryStream::SteppedCapacity(Int64 Request, Int64 Step) const {
    // A request for exactly Size() trims the block to the data, and 0 releases it; neither is
    // rounded.
    if (Request <= 0 || Request == Size()) {
        return Request;
    }
    // With capacity 8192, a request for 8193 becomes 12288 here and 16384 after rounding. Above
    // half the Int64 range the extra half is left out, since the sum could overflow.
    if (Request > FCapacity && FCapacity <= std::numeric_limits<Int64>::max() / 2) {
        Request = std::max(Request, FCapacity + FCapacity / 2);
    }
    if (Request > std::numeric_limits<Int64>::max() - Step) {
        OutOfMemory();
    }
    // The mask works only when Step is a power of two. A first request for 100 bytes gives 8192.
    return (Request + (Step - 1)) & ~(Step - 1);
}

void* TMemoryStream::Realloc(Int64& NewCapacity) {
    NewCapacity = SteppedCapacity(NewCapacity, MemoryDelta);
    if (NewCapacity == FCapacity) {
        return Memory();
    }
    if (NewCapacity == 0) {
        // The pointer is cleared along with the block so that the destructor does not free it a
        // second time.
        std::free(FHeapBlock);
        FHeapBlock = nullptr;
        return nullptr;
    }
    if (static_cast<UInt64>(NewCapacity) > std::numeric_limits<std::size_t>::max()) {
        OutOfMemory();
    }
    const std::size_t NewBytes = static_cast<std::size_t>(NewCapacity);
    void* Block = nullptr;
    if (FHeapBlock && FHeapBlock == Memory()) {
        // The result stays in a local until it is checked: when realloc fails it returns null and
        // the old block is still valid, so FHeapBlock must keep pointing to it.
        Block = std::realloc(FHeapBlock, NewBytes);
    } else {
        // First block, or a block a descendant placed elsewhere: start a heap block with its bytes.
        Block = std::malloc(NewBytes);
        if (Block && Memory()) {
            std::memcpy(Block, Memory(), std::min(static_cast<std::size_t>(Size()), NewBytes));
        }
    }
    if (!Block) {
        OutOfMemory();
    }
    FHeapBlock = Block;
    return Block;
}

// --- THandleStream ---

const TClassRef& THandleStream::StaticClass() {
    static const TClassRef Ref = MakeClassRef<THandleStream>(u"THandleStream", &TStream::StaticClass());
    return Ref;
}

void THandleStream::Create(int AHandle) {
    TStream::Create();
    FHandle = AHandle;
}

Int64 THandleStream::Read(void* Buffer, Int64 Count) {
    Int64 Done = 0;
    while (Done < Count) {
        // One read call may return fewer bytes than asked, as pipes often do, so the loop goes on
        // until Count is reached, the input ends or an error occurs. An error shows only as a
        // short count, which ReadBuffer turns into an exception.
        const ssize_t N = ::read(FHandle, static_cast<Byte*>(Buffer) + Done, static_cast<std::size_t>(Count - Done));
        if (N < 0 && errno == EINTR) {
            continue;
        }
        if (N <= 0) {
            break;
        }
        Done += N;
    }
    return Done;
}

Int64 THandleStream::Write(const void* Buffer, Int64 Count) {
    Int64 Done = 0;
    while (Done < Count) {
        const ssize_t N =
            ::write(FHandle, static_cast<const Byte*>(Buffer) + Done, static_cast<std::size_t>(Count - Done));
        // A signal that arrives before anything was written is no failure; the same piece is tried
        // again.
        if (N < 0 && errno == EINTR) {
            continue;
        }
        if (N <= 0) {
            break;
        }
        Done += N;
    }
    return Done;
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    int Whence = SEEK_SET;
    if (Origin == soCurrent) {
        Whence = SEEK_CUR;
    } else if (Origin == soEnd) {
        Whence = SEEK_END;
    }
    // lseek gives -1 when the descriptor cannot seek, which is the negative result TStream::Size()
    // tests for.
    return ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
}

void THandleStream::SetSize(Int64 NewSize) {
    if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) {
        throw EStreamError(u"Cannot change the stream size. " + OsErrorText(errno));
    }
    // ftruncate leaves the file offset where it was, so the position has to be set separately.
    Seek(NewSize, soBeginning);
}

// --- TFileStream ---

TFileStream::~TFileStream() {
    CloseHandle();
}

const TClassRef& TFileStream::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TFileStream>(u"TFileStream", &THandleStream::StaticClass());
    return Ref;
}

void TFileStream::Create(const String& AFileName, Word Mode) {
    const std::string Path = Utf16ToUtf8(AFileName);
    // All bits of fmCreate must be set. fmRegularFileOnly (0x0100) is one of them, so a test for
    // any common bit would take such an open for a create and truncate the file.
    if ((Mode & fmCreate) == fmCreate) {
        const int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (Fd < 0) {
            throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {AFileName, OsErrorText(errno)}));
        }
        THandleStream::Create(Fd);
        FFileName = AFileName;
        return;
    }
    int Flags = O_RDONLY;
    // The access mode is in the low two bits, so share flags do not disturb it: 0x0021 still
    // selects writing.
    if ((Mode & 3) == fmOpenWrite) {
        Flags = O_WRONLY;
    } else if ((Mode & 3) == fmOpenReadWrite) {
        Flags = O_RDWR;
    }
    const bool RegularOnly = (Mode & fmRegularFileOnly) != 0;
    const int Fd = ::open(Path.c_str(), Flags | O_CLOEXEC | (RegularOnly ? O_NONBLOCK : 0));
    if (Fd < 0) {
        // errno is saved first because the stat below may overwrite it.
        const int Error = errno;
        struct stat Info {};
        // A socket cannot be opened at all, nor can a loop of links: say what it is rather than the
        // system's reason.
        if (RegularOnly && ::stat(Path.c_str(), &Info) == 0 && !S_ISREG(Info.st_mode)) {
            NotRegularError(AFileName, Info.st_mode);
        }
        // stat fails on a loop of links as well, so this case is recognised by the error of the
        // open.
        if (RegularOnly && Error == ELOOP) {
            throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {AFileName, LinkLoopReason()}));
        }
        throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {AFileName, OsErrorText(Error)}));
    }
    struct stat Info {};
    // The check uses the descriptor, so it describes the file that was really opened even if the
    // name has since come to mean another.
    if (::fstat(Fd, &Info) == 0 && (S_ISDIR(Info.st_mode) || (RegularOnly && !S_ISREG(Info.st_mode)))) {
        ::close(Fd);
        if (RegularOnly) {
            NotRegularError(AFileName, Info.st_mode);
        }
        // Linux opens a folder for reading; the platform's file open refuses it, and so do we.
        throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {AFileName, OsErrorText(EISDIR)}));
    }
    // What was opened is a regular file: reads may block on it as on any file.
    if (RegularOnly) {
        ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    }
    // The handle is stored only once the checks have passed; the refusals above close the
    // descriptor themselves.
    THandleStream::Create(Fd);
    FFileName = AFileName;
}

void TFileStream::Destroy() {
    CloseHandle();
    THandleStream::Destroy();
}

void TFileStream::CloseHandle() {
    if (FHandle >= 0) {
        ::close(FHandle);
        // Destroy and the destructor both come through here, so -1 marks the handle as closed and
        // the second call does nothing.
        FHandle = -1;
    }
}

// --- TBytesStream ---

const TClassRef& TBytesStream::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBytesStream>(u"TBytesStream", &TMemoryStream::StaticClass());
    return Ref;
}

void TBytesStream::Create(const TBytes& AData) {
    TMemoryStream::Create();
    if (AData.empty()) {
        return;
    }
    WriteBuffer(AData);
    // Writing left the position at the end; the stream starts at 0, ready to be read.
    SetPosition(0);
}

TBytes TBytesStream::Bytes() const {
    const Byte* Data = static_cast<const Byte*>(Memory());
    return Data ? TBytes(Data, Data + Size()) : TBytes();
}

void* TBytesStream::Realloc(Int64& NewCapacity) {
    NewCapacity = SteppedCapacity(NewCapacity, MemoryDelta);
    if (NewCapacity == Capacity()) {
        return Memory();
    }
    try {
        // resize keeps the existing bytes and, when it fails, leaves the vector unchanged, as
        // Realloc must. It may move the storage, so SetCapacity has to take over the returned
        // pointer.
        FBytes.resize(static_cast<std::size_t>(NewCapacity));
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    } catch (const std::length_error&) {
        OutOfMemory();
    }
    // An empty vector may still return a non-null data(), so null is returned explicitly to mean
    // that there is no block.
    return FBytes.empty() ? nullptr : FBytes.data();
}

// --- TStringStream ---

const TClassRef& TStringStream::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TStringStream>(u"TStringStream", &TBytesStream::StaticClass());
    return Ref;
}

void TStringStream::Create() {
    Create(String(), TTextEncoding::Ansi);
}

void TStringStream::Create(const String& AString) {
    Create(AString, TTextEncoding::Ansi);
}

void TStringStream::Create(const String& AString, TTextEncoding AEncoding) {
    // The position is 0 afterwards, so a WriteString straight after Create overwrites the text
    // from its start instead of appending.
    TBytesStream::Create(EncodeString(AString, AEncoding));
    FEncoding = AEncoding;
}

String TStringStream::DataString() const {
    return DecodeBytes(static_cast<const Byte*>(Memory()), static_cast<std::size_t>(Size()), FEncoding);
}

String TStringStream::ReadString(Int64 Count) {
    const Int64 Pos = MemoryPosition();
    const Int64 N = std::max<Int64>(0, std::min(Count, Size() - Pos));
    // A position past the end makes N 0, but a negative one does not: with position -3, size 10
    // and Count 20, N is 13, so it needs its own test.
    if (N == 0 || Pos < 0) {
        return String();
    }
    const Byte* Start = static_cast<const Byte*>(Memory()) + Pos;
    SetMemoryPosition(Pos + N);
    // Count is in bytes, so in a multi-byte encoding it should end on a character boundary for the
    // text to decode whole.
    return DecodeBytes(Start, static_cast<std::size_t>(N), FEncoding);
}

void TStringStream::WriteString(const String& AString) {
    // The encoded bytes go in at the current position with no length before them, so a reader must
    // know how many to ask for.
    WriteBuffer(EncodeString(AString, FEncoding));
}

} // namespace kx
