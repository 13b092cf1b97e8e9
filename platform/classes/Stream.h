// Stream.h: the platform's byte streams: TStream and its memory, handle/file, bytes and string kinds.
//
// A stream is a sequence of bytes with a position. A descendant provides Read, Write and Seek
// (and SetSize when it can change its length); everything else is built on those three, so
// Position() and Size() go through Seek and are therefore not const.
// Counts and positions are Int64 bytes. Read/Write move as many bytes as they can and return the
// count; ReadBuffer/WriteBuffer insist on the whole count and raise EReadError "Stream read error"
// or EWriteError "Stream write error" otherwise.
//
// TMemoryStream keeps one block of Capacity() >= Size() bytes. Every capacity change goes through
// the virtual Realloc(NewCapacity), which may adjust NewCapacity and returns the block to use; the
// default rounds up to 8 KB steps, grows by at least half the capacity (so a stream written piece
// by piece reallocates O(log n) times, not once per step), uses a capacity equal to Size() exactly,
// and raises EStreamError "Out of memory while expanding memory stream" (keeping the old block)
// when allocation fails. Bytes beyond Size() are not initialised; SetSize zeroes what it exposes.
// Descendants override Realloc to place the block elsewhere (TBytesStream keeps it in a TBytes).
//
// TFileStream opens by a String file name (UTF-8 on disk) and raises EFCreateError/EFOpenError with
// the operating system's reason. Share flags are accepted and ignored: Linux has no share modes.
#pragma once

#include "platform/classes/Object.h"

#include <type_traits>

namespace kx {

enum class TTextEncoding; // platform/rtl/Encoding.h

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// Open modes of TFileStream: one access mode, optionally or-ed with one share mode.
constexpr Word fmCreate = 0xFF00;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;
// Or-ed with fmOpenRead: the open never blocks (a FIFO without a writer, a device), and anything
// but a regular file (links followed) is refused with EFOpenError naming the file and what it is.
constexpr Word fmRegularFileOnly = 0x0100;

class TStream : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Move up to Count bytes; return how many were moved (0 at the end or for Count <= 0).
    virtual Int64 Read(void* Buffer, Int64 Count) = 0;
    virtual Int64 Write(const void* Buffer, Int64 Count) = 0;
    // Returns the new position, or a negative value when the stream cannot seek.
    virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;

    Int64 Position() { return Seek(0, soCurrent); }
    void SetPosition(Int64 Value) { Seek(Value, soBeginning); }
    // Raises EStreamError "Stream seek error" when a seek it needs fails (a pipe, a device).
    virtual Int64 Size();
    // The base cannot change its length and does nothing, as on the platform.
    virtual void SetSize(Int64 NewSize) {}

    void ReadBuffer(void* Buffer, Int64 Count);
    void WriteBuffer(const void* Buffer, Int64 Count);
    void WriteBuffer(const TBytes& Buffer) { WriteBuffer(Buffer.data(), static_cast<Int64>(Buffer.size())); }

    // Copies Count bytes from Source's position; Count 0 copies all of Source from its start.
    // Returns the number of bytes copied; a short source raises "Stream read error".
    Int64 CopyFrom(TStream& Source, Int64 Count);

    // A value of a trivially copyable type as its raw bytes (the platform's binary record form).
    template <class T> void ReadData(T& Value) {
        static_assert(std::is_trivially_copyable_v<T>, "only raw-byte values can be read");
        ReadBuffer(&Value, sizeof(T));
    }
    template <class T> void WriteData(const T& Value) {
        static_assert(std::is_trivially_copyable_v<T>, "only raw-byte values can be written");
        WriteBuffer(&Value, sizeof(T));
    }
};

// A stream over one block of memory that someone else sizes; reads and seeks only.
class TCustomMemoryStream : public TStream {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void* Memory() { return FMemory; }
    const void* Memory() const { return FMemory; }

    Int64 Read(void* Buffer, Int64 Count) override;
    // Any position is accepted, as on the platform; reads and writes outside 0..Size() move nothing.
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 Size() override { return FSize; }
    Int64 Size() const { return FSize; }

    void SaveToStream(TStream& Stream) const;
    void SaveToFile(const String& FileName) const;

protected:
    void SetPointer(void* Ptr, Int64 Size);
    Int64 MemoryPosition() const { return FPosition; }
    void SetMemoryPosition(Int64 Value) { FPosition = Value; }

private:
    void* FMemory = nullptr; // not owned here; TMemoryStream and descendants manage it
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
    ~TMemoryStream() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    Int64 Capacity() const { return FCapacity; }

    void Destroy() override;

    Int64 Write(const void* Buffer, Int64 Count) override;
    void SetSize(Int64 NewSize) override;
    void Clear();
    // Replaces the contents by all of Stream (from its start); the position is kept, as on the
    // platform. Source bytes are read before anything here changes.
    void LoadFromStream(TStream& Stream);
    void LoadFromFile(const String& FileName);

protected:
    virtual void SetCapacity(Int64 NewCapacity);
    // Called whenever the capacity must change; may round NewCapacity and returns the block of
    // that capacity holding the first Size() bytes. Must leave the old block intact when it throws.
    virtual void* Realloc(Int64& NewCapacity);
    // The growth policy for a capacity Request: exact when it equals Size(); a growth takes at
    // least half the current capacity more; then rounded up with the mask of Step.
    Int64 SteppedCapacity(Int64 Request, Int64 Step) const;

private:
    Int64 FCapacity = 0;
    void* FHeapBlock = nullptr; // the block the default Realloc last handed out; the destructor's to free
};

// A stream over an open file descriptor; the descriptor belongs to whoever opened it.
class THandleStream : public TStream {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(int AHandle);

    int Handle() const { return FHandle; }

    Int64 Read(void* Buffer, Int64 Count) override;
    Int64 Write(const void* Buffer, Int64 Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    // Truncates or extends the file and leaves the position at NewSize, as on the platform.
    void SetSize(Int64 NewSize) override;

protected:
    int FHandle = -1;
};

class TFileStream : public THandleStream {
public:
    ~TFileStream() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Mode is fmCreate (create or truncate, then read and write) or fmOpenRead/Write/ReadWrite,
    // or-ed with a share flag (and fmRegularFileOnly). Raises EFCreateError or EFOpenError.
    void Create(const String& AFileName, Word Mode);
    void Destroy() override;

    const String& FileName() const { return FFileName; }

private:
    void CloseHandle();

    String FFileName;
};

// A memory stream whose block is a TBytes, so the bytes can be handed over without a copy.
class TBytesStream : public TMemoryStream {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override {}
    void Create(const TBytes& AData);

    // The stream's bytes, Size() of them (the platform hands out the whole block with its spare
    // capacity; a copy of exactly the data is harder to misuse).
    TBytes Bytes() const;

protected:
    void* Realloc(Int64& NewCapacity) override;

private:
    TBytes FBytes; // the block: FBytes.size() == Capacity()
};

// A bytes stream that holds text in one encoding (the platform's 8-bit code page by default).
class TStringStream : public TBytesStream {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    // Text in the platform's 8-bit code page.
    void Create(const String& AString);
    void Create(const String& AString, TTextEncoding AEncoding);

    TTextEncoding Encoding() const { return FEncoding; }
    // All bytes of the stream decoded, whatever the position.
    String DataString() const;
    // Count bytes from the position, decoded; fewer at the end.
    String ReadString(Int64 Count);
    void WriteString(const String& AString);

private:
    TTextEncoding FEncoding{}; // set by every Create
};

} // namespace kx
