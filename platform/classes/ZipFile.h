// ZipFile.h: zip archives, written and read over a stream, with zlib doing CRC-32 and raw deflate.
//
// The layout follows the published zip file format: per entry a local header and its data, then
// the central directory and the end record. Written entries carry sizes and CRC in the local header
// (patched after the data, so the output stream must be seekable), names with '/' in UTF-8 with the
// format's UTF-8 flag, and DOS date and time from the platform clock. Stored and deflated entries
// are read; encrypted entries and other methods are listed but refused when read.
//
// Limits: no ZIP64. An archive that would pass 4 GiB or 65,535 entries is refused while writing
// before the entry that would pass it is written, and an archive with ZIP64 records is refused when
// opened, as is one whose central directory goes on past the entries its end record counts (more
// than 65,535 entries written without ZIP64 wrap that count). Both are far beyond what the editor
// writes or reads.
//
// Reading trusts nothing in the archive. Open() checks the end record, that the central directory
// and every entry's local header and data lie inside the file, that local and central headers agree,
// and that no two entries overlap. Reading an entry stops at its declared size, at MaxTotalSize()
// bytes (one Read, or all of one ExtractAll) and at MaxRatio() output bytes per compressed byte, and
// checks the CRC. Extraction refuses names that could leave the target folder and symbolic-link
// entries, creates every folder and file below the target without following a link, and never
// replaces an existing file unless asked. Each file is written beside its place and renamed in when
// complete, so an entry that fails leaves nothing of itself and an existing file as it was.
// Every refusal is an EZipException naming the entry.
#pragma once

#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"

#include <memory>
#include <vector>

namespace kx {

class TStream;

class EZipException : public Exception {
public:
    using Exception::Exception;
};

enum TZipMode { zmClosed, zmRead, zmWrite };

enum TZipCompression : Word { zcStored = 0, zcDeflate = 8 };

// One entry as the central directory describes it.
struct TZipHeader {
    String FileName;     // as stored: '/' between folders, a trailing '/' for a folder
    std::string RawName; // the stored bytes of the name
    Word MadeByVersion = 0;
    Word RequiredVersion = 0;
    Word Flag = 0;
    Word CompressionMethod = 0;
    Cardinal ModifiedDateTime = 0; // DOS form: date in the high word, time in the low word
    Cardinal CRC32 = 0;
    UInt64 CompressedSize = 0;
    UInt64 UncompressedSize = 0;
    Cardinal ExternalAttributes = 0;
    UInt64 LocalHeaderOffset = 0;
    UInt64 DataOffset = 0; // where the entry's data starts (known once the local header was read)

    bool IsEncrypted() const { return (Flag & 1) != 0; }
    bool IsDirectory() const;
    bool IsSymbolicLink() const;
    TDateTime ModifiedTime() const;
};

class TZipFile : public TObject {
public:
    static constexpr UInt64 DefaultMaxTotalSize = UInt64(1) << 30;
    static constexpr UInt64 DefaultMaxRatio = 1000;

    ~TZipFile() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Freeing an open archive abandons it: a written archive gets no central directory.
    void Destroy() override;

    // zmWrite creates (or truncates) the file; zmRead opens it. The file stream is the archive's own.
    void Open(const String& FileName, TZipMode Mode);
    // The stream stays the caller's and must outlive the archive. Writing starts at the stream's
    // position; reading takes the whole stream as the archive.
    void Open(TStream* Stream, TZipMode Mode);
    // Writing: appends the central directory and the end record. Reading: forgets the entries.
    void Close();
    TZipMode Mode() const { return FMode; }

    // Adds all of Data (from its start) under ArchiveFileName; '\' becomes '/'. Refuses an empty or
    // absolute name, a drive letter, a ".." component and a NUL character. An Add that fails (Data
    // cannot be read, the output cannot be written) leaves the archive as it was.
    void Add(TStream& Data, const String& ArchiveFileName, TZipCompression Compression = zcDeflate);

    int FileCount() const { return static_cast<int>(FEntries.size()); }
    const TZipHeader& FileInfo(int Index) const;
    const String& FileName(int Index) const { return FileInfo(Index).FileName; }
    int IndexOf(const String& FileName) const;

    // Writes the entry's bytes to Output at its position.
    void Read(int Index, TStream& Output);
    void Read(const String& FileName, TStream& Output);
    // Writes the entry into Path (a folder, created when missing) under its own name.
    void Extract(int Index, const String& Path, bool Overwrite = false);
    void ExtractAll(const String& Path, bool Overwrite = false);

    UInt64 MaxTotalSize() const { return FMaxTotalSize; }
    void SetMaxTotalSize(UInt64 Value) { FMaxTotalSize = Value; }
    UInt64 MaxRatio() const { return FMaxRatio; }
    void SetMaxRatio(UInt64 Value) { FMaxRatio = Value; }

    // The stored form of a name for writing, or an EZipException saying why it is refused.
    static std::string ArchiveName(const String& FileName);

private:
    struct TReadBudget;

    void OpenForReading();
    void ReadCentralDirectory(UInt64 Offset, UInt64 Size, UInt64 Count);
    void CheckLocalHeaders(UInt64 CentralOffset);
    void WriteEntry(TZipHeader& Entry, const TBytes& Header, TStream& Data);
    void DropPartialEntry(UInt64 Offset);
    void WriteCentralDirectory();
    void CheckReadable(const TZipHeader& Entry) const;
    void ReadEntry(const TZipHeader& Entry, TStream& Output, TReadBudget& Budget);
    void ExtractEntry(const TZipHeader& Entry, int Folder, bool Overwrite, TReadBudget& Budget);
    int OpenTargetFolder(const String& Path) const;
    void FreeStream();

    TZipMode FMode = zmClosed;
    TStream* FStream = nullptr; // the archive's bytes; owned when FOwnsStream
    bool FOwnsStream = false;
    std::vector<TZipHeader> FEntries; // reading: from the central directory; writing: those added
    UInt64 FMaxTotalSize = DefaultMaxTotalSize;
    UInt64 FMaxRatio = DefaultMaxRatio;
};

} // namespace kx
