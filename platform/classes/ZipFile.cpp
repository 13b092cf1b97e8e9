// ZipFile.cpp: see ZipFile.h. Field offsets are those of the published zip file format.
#include "platform/classes/ZipFile.h"

#include "platform/classes/Stream.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kx {

namespace {

// The signatures are the little-endian values of the bytes as they lie in the file: 50 4B 03 04,
// "PK" and two more bytes, reads as 0x04034B50.
constexpr Cardinal LocalHeaderSignature = 0x04034B50;
constexpr Cardinal CentralHeaderSignature = 0x02014B50;
constexpr Cardinal EndRecordSignature = 0x06054B50;
constexpr Cardinal Zip64LocatorSignature = 0x07064B50;
constexpr Int64 LocalHeaderSize = 30;
constexpr Int64 CentralHeaderSize = 46;
constexpr Int64 EndRecordSize = 22;
constexpr Int64 Zip64LocatorSize = 20;
// The end record holds its comment's length in 16 bits, so the record starts at most 22 + 65,535
// bytes before the end of an archive with nothing behind the comment.
constexpr Int64 MaxCommentSize = 0xFFFF;
// The largest 32-bit value doubles as the marker for "see the ZIP64 record", so the writer refuses
// sizes that reach it, not just those above it.
constexpr UInt64 MaxZip32 = 0xFFFFFFFF;
constexpr UInt64 MaxZipEntries = 0xFFFF;
constexpr Word Utf8NameFlag = 0x0800;
constexpr Word DataDescriptorFlag = 0x0008;
constexpr Word VersionNeeded = 20;     // 2.0: deflate and folders
constexpr Word VersionMadeBy = 0x0314; // Unix host, so the attributes below mean Unix modes
constexpr Cardinal FileAttributes = 0100644u << 16;
constexpr Word UnicodePathExtra = 0x7075;
constexpr Word Zip64Extra = 0x0001;
// Size of the input and output buffers, 64 KB each. It must fit zlib's uInt counters, into which
// it is cast.
constexpr std::size_t ZipChunk = 0x10000;
// Small entries are never held to the ratio: a short run of zeros compresses past any sane ratio.
constexpr UInt64 ZipRatioFloor = 0x100000;

// Reads byte by byte, so neither the alignment of P nor the byte order of the machine matters. The
// caller must make sure that two bytes are there.
Word ZipWord(const Byte* P) {
    return static_cast<Word>(P[0] | (P[1] << 8));
}
// Each byte is widened to Cardinal before the shift; shifted as an int, a top byte of 0x80 or more
// would run into the sign bit.
Cardinal ZipCardinal(const Byte* P) {
    return static_cast<Cardinal>(P[0]) | (static_cast<Cardinal>(P[1]) << 8) | (static_cast<Cardinal>(P[2]) << 16) |
           (static_cast<Cardinal>(P[3]) << 24);
}

// Little-endian fields appended to a header.
class TZipHeaderBytes {
public:
    // Keeps the low 16 bits and drops the rest without an error, so callers must check ranges
    // first, as Add does for name length, sizes and entry count.
    void Word16(UInt64 Value) {
        FBytes.push_back(static_cast<Byte>(Value));
        FBytes.push_back(static_cast<Byte>(Value >> 8));
    }
    // Low half first, which together with Word16 gives little-endian order: 0x04034B50 becomes 50
    // 4B 03 04.
    void Word32(UInt64 Value) {
        Word16(Value & 0xFFFF);
        Word16((Value >> 16) & 0xFFFF);
    }
    // Writes the bytes alone, with no length and no terminator; the length goes into a separate
    // header field.
    void Text(const std::string& Value) { FBytes.insert(FBytes.end(), Value.begin(), Value.end()); }
    const TBytes& Bytes() const { return FBytes; }

private:
    TBytes FBytes;
};

[[noreturn]] void ZipError(const String& Text) {
    throw EZipException(Text);
}

// Names come from the archive: control characters (a NUL would cut the message short) show as '?'.
[[noreturn]] void EntryError(const TZipHeader& Entry, const String& Text) {
    String Name = Entry.FileName;
    std::replace_if(
        Name.begin(), Name.end(), [](Char C) { return C < u' '; }, u'?');
    ZipError(u"Zip entry \"" + Name + u"\": " + Text);
}

// Takes the error code as a value, so errno must be read before another call can change it.
String ZipOsText(int Code) {
    return Utf8ToUtf16(std::error_code(Code, std::system_category()).message());
}

// Packs a time into the DOS form, date in the upper 16 bits and time in the lower. 2024-05-17
// 13:45:30 gives date 44 << 9 | 5 << 5 | 17 = 0x58B1 and time 13 << 11 | 45 << 5 | 15 = 0x6DAF,
// together 0x58B16DAF.
Cardinal ZipDosDateTime(TDateTime When) {
    Word Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
    DecodeDateTime(When, Year, Month, Day, Hour, Min, Sec, MSec);
    if (Year < 1980) {
        return (1u << 5 | 1u) << 16; // the format's first day, 1980-01-01 00:00
    }
    // The year has seven bits counted from 1980, so 1980 + 127 = 2107 is the last one that fits; a
    // later year would spill out of the 16-bit date.
    Year = std::min<Word>(Year, 2107);
    const Cardinal Date = static_cast<Cardinal>((Year - 1980) << 9 | Month << 5 | Day);
    // Seconds are kept in steps of two because only five bits are left for them, so an odd second
    // is rounded down.
    const Cardinal Time = static_cast<Cardinal>(Hour << 11 | Min << 5 | Sec / 2);
    return Date << 16 | Time;
}

// Splits a stored name at '/' and '\' (a name written on another system may use either); empty
// parts (a doubled or trailing separator) are dropped.
std::vector<std::string> ZipNameParts(const std::string& Name) {
    std::vector<std::string> Parts;
    std::string Part;
    for (const char C : Name) {
        if (C == '/' || C == '\\') {
            if (!Part.empty()) {
                Parts.push_back(Part);
            }
            Part.clear();
            continue;
        }
        Part += C;
    }
    if (!Part.empty()) {
        Parts.push_back(Part);
    }
    return Parts;
}

// Why a name must not be written or extracted, or empty when it is safe.
String ZipNameFault(const std::string& Name) {
    if (Name.empty()) {
        return u"the name is empty";
    }
    // The system calls take C strings, so "a.txt\0.png" would be checked as one name and created
    // as "a.txt".
    if (Name.find('\0') != std::string::npos) {
        return u"the name contains a NUL character";
    }
    if (Name[0] == '/' || Name[0] == '\\') {
        return u"the name is an absolute path";
    }
    // Catches "C:\x" as well as the relative form "C:x". The cast is needed because isalpha is
    // undefined for negative char values.
    if (Name.size() >= 2 && Name[1] == ':' && std::isalpha(static_cast<unsigned char>(Name[0]))) {
        return u"the name starts with a drive letter";
    }
    const std::vector<std::string> Parts = ZipNameParts(Name);
    if (Parts.empty()) {
        return u"the name has no file or folder in it";
    }
    for (const std::string& Part : Parts) {
        // Compares whole parts, so "a/../b" is refused while "a..b" is an ordinary name.
        if (Part == "..") {
            return u"the name leads out of its folder (\"..\")";
        }
        if (Part == ".") {
            return u"the name has a \".\" part";
        }
    }
    return {};
}

// A name from the archive as text: UTF-8 when flagged or valid, else the Unicode path extra field
// of Unix writers, else one character per byte.
String DecodeZipName(const std::string& Raw, Word Flag, const std::string& UnicodePath) {
    const Byte* Bytes = reinterpret_cast<const Byte*>(Raw.data());
    // Plain ASCII is valid UTF-8 too, so ordinary names take this branch without the flag.
    if ((Flag & Utf8NameFlag) != 0 || IsValidUtf8(Bytes, Raw.size())) {
        return Utf8ToUtf16(Raw);
    }
    if (!UnicodePath.empty()) {
        return Utf8ToUtf16(UnicodePath);
    }
    String Text;
    for (const char C : Raw) {
        // Goes through unsigned char because a signed char would be sign-extended: byte 0xE9 must
        // become U+00E9, not U+FFE9.
        Text += static_cast<Char>(static_cast<unsigned char>(C));
    }
    return Text;
}

// The UTF-8 name of an "up" extra field when it belongs to this name (its CRC is the raw name's).
std::string ZipUnicodePath(const Byte* Extra, std::size_t Size, const std::string& Raw, bool& HasZip64) {
    std::string Path;
    std::size_t At = 0;
    while (At + 4 <= Size) {
        const Word Id = ZipWord(Extra + At);
        const std::size_t Length = ZipWord(Extra + At + 2);
        // A block that claims more bytes than are left ends the walk, and what was found before it
        // still counts.
        if (At + 4 + Length > Size) {
            break;
        }
        const Byte* Data = Extra + At + 4;
        if (Id == Zip64Extra) {
            HasZip64 = true;
        }
        // The data starts with a version byte and a four-byte CRC, so the name begins at offset 5
        // and is Length - 5 bytes long.
        if (Id == UnicodePathExtra && Length >= 5 && Data[0] == 1) {
            const uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Raw.data()), static_cast<uInt>(Raw.size()));
            // A tool that renames an entry without knowing this field leaves an outdated path
            // behind; the CRC of the raw name no longer matches then, and the field is ignored.
            if (ZipCardinal(Data + 1) == Crc && IsValidUtf8(Data + 5, Length - 5)) {
                Path.assign(reinterpret_cast<const char*>(Data + 5), Length - 5);
            }
        }
        At += 4 + Length;
    }
    return Path;
}

// Reads exactly Count bytes at an absolute position or throws. It moves the stream's position, so
// nothing may rely on where the stream stood before. What names the piece in the message.
void ReadArchiveBytes(TStream& Stream, Int64 Offset, void* Buffer, Int64 Count, const String& What) {
    if (Stream.Seek(Offset, soBeginning) != Offset || Stream.Read(Buffer, Count) != Count) {
        ZipError(u"Zip archive: " + What + u" is cut short");
    }
}

// One counter for the whole process, shared by the TZipFile objects in it; the process id in the
// name keeps other processes apart.
unsigned ZipTemporaryCounter = 0; // makes the names of extraction's temporary files unique

// Renames a written file into its place; without Overwrite an existing file of that name stays and
// EEXIST comes back. Returns 0 or the error.
int PlaceExtractedFile(int Folder, const std::string& Temporary, const std::string& Leaf, bool Overwrite) {
    if (Overwrite) {
        return ::renameat(Folder, Temporary.c_str(), Folder, Leaf.c_str()) == 0 ? 0 : errno;
    }
    if (::renameat2(Folder, Temporary.c_str(), Folder, Leaf.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These two codes say that the system or file system does not know the flag. Any other code,
    // EEXIST among them, is the real answer and goes back to the caller.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the no-replace rename: a hard link fails the same way on an existing name.
    if (::linkat(Folder, Temporary.c_str(), Folder, Leaf.c_str(), 0) != 0) {
        return errno;
    }
    ::unlinkat(Folder, Temporary.c_str(), 0);
    return 0;
}

// Lets a unique_ptr release a TStream through Free, the way these objects are given up, instead of
// through delete.
struct TFreeZipStream {
    void operator()(TStream* Stream) const { Stream->Free(); }
};

// A zlib stream that is always ended, whatever path leaves the scope.
struct TZipInflater {
    // Zeroing the structure leaves the allocator hooks null, which makes zlib use its own. It also
    // gives avail_in = 0, from which ReadEntry sees that the first input must be loaded.
    z_stream Z{};
    // Set only after the init call has succeeded, so that a stream that was never set up is not
    // ended.
    bool Started = false;
    ~TZipInflater() {
        if (Started) {
            inflateEnd(&Z);
        }
    }
};

// The writing counterpart of TZipInflater; WriteEntry can leave through an exception from either
// stream, and the compressor's memory is released then too.
struct TZipDeflater {
    z_stream Z{};
    bool Started = false;
    ~TZipDeflater() {
        if (Started) {
            deflateEnd(&Z);
        }
    }
};

// Owns a file descriptor and closes it on leaving the scope, also when EntryError throws in the
// middle of a folder walk. A negative value means that it holds none.
class TZipDescriptor {
public:
    explicit TZipDescriptor(int Fd) : FFd(Fd) {}
    ~TZipDescriptor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    // A copy would close the same number twice, and by the second time the system may have given
    // that number to another file.
    TZipDescriptor(const TZipDescriptor&) = delete;
    TZipDescriptor& operator=(const TZipDescriptor&) = delete;
    int Get() const { return FFd; }
    // Closes the old descriptor before taking the new one, so a walk down a deep path holds one
    // folder open at a time rather than the whole chain.
    void Reset(int Fd) {
        if (FFd >= 0) {
            ::close(FFd);
        }
        FFd = Fd;
    }

private:
    int FFd = -1;
};

} // namespace

// What a Read or an ExtractAll may still write.
struct TZipFile::TReadBudget {
    UInt64 Left = 0;
};

bool TZipHeader::IsDirectory() const {
    // Zip has no folder type; a trailing separator in the stored name marks one. The backslash
    // counts as well, in line with ZipNameParts.
    return !RawName.empty() && (RawName.back() == '/' || RawName.back() == '\\');
}

bool TZipHeader::IsSymbolicLink() const {
    // The high byte of the version tells the host system, and 3 is Unix. Only then are the upper
    // 16 bits of the attributes a Unix mode whose type bits mean something.
    return (MadeByVersion >> 8) == 3 && ((ExternalAttributes >> 16) & S_IFMT) == S_IFLNK;
}

// Undoes the packing of ZipDosDateTime: 0x58B16DAF gives 2024-05-17 13:45:30. The fields can hold
// impossible dates, such as month 0 or day 0, and for those the result is 0.
TDateTime TZipHeader::ModifiedTime() const {
    const Cardinal Date = ModifiedDateTime >> 16;
    const Cardinal Time = ModifiedDateTime & 0xFFFF;
    TDateTime Value = 0;
    if (!TryEncodeDateTime(static_cast<Word>(1980 + (Date >> 9)), static_cast<Word>((Date >> 5) & 15),
                           static_cast<Word>(Date & 31), static_cast<Word>(Time >> 11),
                           static_cast<Word>((Time >> 5) & 63), static_cast<Word>((Time & 31) * 2), 0, Value)) {
        return 0;
    }
    return Value;
}

TZipFile::~TZipFile() {
    FreeStream();
}

const TClassRef& TZipFile::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TZipFile>(u"TZipFile", &TObject::StaticClass());
    return Ref;
}

// Frees without finishing: the central directory is written by Close, so an archive being written
// has to be closed before it is destroyed. The destructor calls FreeStream again, which then does
// nothing.
void TZipFile::Destroy() {
    FreeStream();
    FEntries.clear();
    FMode = zmClosed;
    TObject::Destroy();
}

// Frees the stream only if this object opened it; a stream handed in by the caller is just
// forgotten. Clearing both fields makes a second call harmless.
void TZipFile::FreeStream() {
    if (FOwnsStream && FStream) {
        FStream->Free();
    }
    FStream = nullptr;
    FOwnsStream = false;
}

void TZipFile::Open(const String& FileName, TZipMode Mode) {
    // Checked here as well as in the other Open, because fmCreate below would already have touched
    // the file on disk by the time that one refused.
    if (FMode != zmClosed) {
        ZipError(u"Zip archive: already open");
    }
    if (Mode == zmClosed) {
        return;
    }
    // The guard owns the file until the other Open has accepted it, so a damaged archive does not
    // leave the file open.
    std::unique_ptr<TStream, TFreeZipStream> File(New<TFileStream>(FileName, Mode == zmWrite ? fmCreate : fmOpenRead));
    Open(File.get(), Mode);
    File.release();
    // Must come after the call above, which sets the field to false for streams it does not own.
    FOwnsStream = true;
}

// The caller keeps the stream and must keep it alive until Close. For writing, the archive begins
// at the stream's current position and the stored offsets are absolute stream positions.
void TZipFile::Open(TStream* Stream, TZipMode Mode) {
    Assert(Stream != nullptr, "TZipFile::Open without a stream");
    if (FMode != zmClosed) {
        ZipError(u"Zip archive: already open");
    }
    if (Mode == zmClosed) {
        return;
    }
    FStream = Stream;
    FOwnsStream = false;
    FEntries.clear();
    if (Mode == zmRead) {
        // A failed read open puts the object back to closed and empty, so another Open can follow.
        try {
            OpenForReading();
        } catch (...) {
            FStream = nullptr;
            FEntries.clear();
            throw;
        }
    }
    // Set last, so that while the directory is being checked the object still counts as closed and
    // an exception need not undo the mode.
    FMode = Mode;
}

// In write mode this is the step that completes the archive: without the directory and end record
// a reader finds no entries. It must run before FreeStream, as it still writes to the stream. On a
// closed object it does nothing harmful.
void TZipFile::Close() {
    if (FMode == zmWrite) {
        WriteCentralDirectory();
    }
    FreeStream();
    FEntries.clear();
    FMode = zmClosed;
}

// The reference points into FEntries, so it must not be kept across Close or a further Add.
const TZipHeader& TZipFile::FileInfo(int Index) const {
    if (Index < 0 || Index >= FileCount()) {
        throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    }
    return FEntries[static_cast<std::size_t>(Index)];
}

// Compares the decoded name exactly, including case and separators. Add stores '/' for '\', so an
// entry added as "docs\a.txt" is found as "docs/a.txt". Of several entries with the same name the
// first is returned.
int TZipFile::IndexOf(const String& FileName) const {
    for (std::size_t I = 0; I < FEntries.size(); ++I) {
        if (FEntries[I].FileName == FileName) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

std::string TZipFile::ArchiveName(const String& FileName) {
    std::string Name = Utf16ToUtf8(FileName);
    // The separators are changed before the check, so the name that is checked is the name that is
    // stored.
    std::replace(Name.begin(), Name.end(), '\\', '/');
    const String Fault = ZipNameFault(Name);
    if (!Fault.empty()) {
        ZipError(u"Zip entry name \"" + FileName + u"\" is refused: " + Fault);
    }
    return Name;
}

// --- writing ---

void TZipFile::Add(TStream& Data, const String& ArchiveFileName, TZipCompression Compression) {
    if (FMode != zmWrite) {
        ZipError(u"Zip archive: not open for writing");
    }
    TZipHeader Entry;
    Entry.RawName = ArchiveName(ArchiveFileName);
    Entry.FileName = Utf8ToUtf16(Entry.RawName);
    if (Entry.RawName.size() > 0xFFFF) {
        EntryError(Entry, u"the name is longer than 65,535 bytes");
    }
    // The end record counts entries in 16 bits: with 65,535 already present, one more would wrap
    // the count to 0.
    if (FEntries.size() >= MaxZipEntries) {
        EntryError(Entry, u"archives of more than 65,535 entries are not supported");
    }
    const UInt64 Size = static_cast<UInt64>(Data.Size());
    const UInt64 Offset = static_cast<UInt64>(FStream->Position());
    // Deflate never grows data by more than a few bytes per 16 KB block.
    const UInt64 Worst = Offset + LocalHeaderSize + Entry.RawName.size() + Size + Size / 1000 + 1024;
    if (Size >= MaxZip32 || Worst >= MaxZip32) {
        EntryError(Entry, u"archives over 4 GiB are not supported");
    }
    Entry.MadeByVersion = VersionMadeBy;
    Entry.RequiredVersion = VersionNeeded;
    Entry.Flag = Utf8NameFlag;
    Entry.CompressionMethod = Compression == zcStored ? zcStored : zcDeflate;
    Entry.ModifiedDateTime = ZipDosDateTime(PlatformClock().Now());
    Entry.UncompressedSize = Size;
    Entry.ExternalAttributes = FileAttributes;
    Entry.LocalHeaderOffset = Offset;

    TZipHeaderBytes Header;
    Header.Word32(LocalHeaderSignature);
    Header.Word16(Entry.RequiredVersion);
    Header.Word16(Entry.Flag);
    Header.Word16(Entry.CompressionMethod);
    Header.Word32(Entry.ModifiedDateTime);
    // Both are known only when the data has gone through, while the uncompressed size is known
    // already. The zeros hold the place, so the header's length is final from the start.
    Header.Word32(0); // CRC and compressed size are patched in after the data
    Header.Word32(0);
    Header.Word32(Size);
    Header.Word16(Entry.RawName.size());
    Header.Word16(0);
    Header.Text(Entry.RawName);
    try {
        WriteEntry(Entry, Header.Bytes(), Data);
    } catch (...) {
        DropPartialEntry(Offset);
        throw;
    }
    // Reached only when the entry is fully on the stream; the central directory is built from this
    // list, so it lists no partial entry.
    FEntries.push_back(std::move(Entry));
}

// The local header, the data (compressed on the way, CRC taken), then CRC and compressed size
// patched into the header.
void TZipFile::WriteEntry(TZipHeader& Entry, const TBytes& Header, TStream& Data) {
    // The stream must be able to seek, as the header is patched at the end. An entry that fails
    // here is cut off by Add, which passes the exception on.
    const UInt64 Offset = Entry.LocalHeaderOffset;
    FStream->WriteBuffer(Header);
    Entry.DataOffset = Offset + Header.size();

    // Add took Data.Size() as the length, so the reading has to begin at the start to match it.
    Data.SetPosition(0);
    std::vector<Byte> In(ZipChunk);
    std::vector<Byte> Out(ZipChunk);
    uLong Crc = crc32(0, nullptr, 0);
    UInt64 Written = 0;
    TZipDeflater Deflater;
    if (Entry.CompressionMethod == zcDeflate) {
        // The negative window size asks for raw deflate, without the zlib header and checksum; zip
        // entries carry the CRC in their own headers instead.
        if (deflateInit2(&Deflater.Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            EntryError(Entry, u"the compressor could not start");
        }
        Deflater.Started = true;
    }
    UInt64 Left = Entry.UncompressedSize;
    bool Finished = false;
    // For 100,000 bytes the first round reads 65,536 with Z_NO_FLUSH and the second 34,464 with
    // Z_FINISH. An empty entry still makes one round: stored writes nothing, deflate writes its
    // short end block.
    while (!Finished) {
        const Int64 Want = static_cast<Int64>(std::min<UInt64>(Left, ZipChunk));
        if (Want > 0) {
            Data.ReadBuffer(In.data(), Want);
            Crc = crc32(Crc, In.data(), static_cast<uInt>(Want));
            Left -= static_cast<UInt64>(Want);
        }
        if (Entry.CompressionMethod == zcStored) {
            FStream->WriteBuffer(In.data(), Want);
            Written += static_cast<UInt64>(Want);
            Finished = Left == 0;
            continue;
        }
        Deflater.Z.next_in = In.data();
        Deflater.Z.avail_in = static_cast<uInt>(Want);
        const int FlushMode = Left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int Result = Z_OK;
        // A full output buffer means more may be waiting, so deflate is called again with what is
        // left. When it returns with room to spare it has used up the input, and In may be
        // refilled. On the last chunk the loop goes on until the end of the stream is reported.
        do {
            Deflater.Z.next_out = Out.data();
            Deflater.Z.avail_out = static_cast<uInt>(Out.size());
            Result = deflate(&Deflater.Z, FlushMode);
            const Int64 Produced = static_cast<Int64>(Out.size() - Deflater.Z.avail_out);
            FStream->WriteBuffer(Out.data(), Produced);
            Written += static_cast<UInt64>(Produced);
        } while (Deflater.Z.avail_out == 0 || (FlushMode == Z_FINISH && Result != Z_STREAM_END));
        Finished = Result == Z_STREAM_END;
    }
    Entry.CRC32 = static_cast<Cardinal>(Crc);
    Entry.CompressedSize = Written;

    const Int64 End = FStream->Position();
    TZipHeaderBytes Patch;
    Patch.Word32(Entry.CRC32);
    Patch.Word32(Entry.CompressedSize);
    // The CRC follows 14 bytes into the header: signature 4, version 2, flags 2, method 2, time 4.
    // The compressed size comes right after it, so one write of eight bytes fills both.
    FStream->Seek(static_cast<Int64>(Offset) + 14, soBeginning);
    FStream->WriteBuffer(Patch.Bytes());
    // The next Add and WriteCentralDirectory take the current position as their offset, so it must
    // be back at the end of the data.
    FStream->Seek(End, soBeginning);
}

// Cuts a failed entry off again, so the archive is as before the Add. Only the first failure is
// reported: a stream that cannot seek or shrink fails again when the directory is written.
void TZipFile::DropPartialEntry(UInt64 Offset) {
    try {
        // The seek comes first, so even if the stream cannot be shrunk the next entry starts at
        // the old offset.
        FStream->Seek(static_cast<Int64>(Offset), soBeginning);
        FStream->SetSize(static_cast<Int64>(Offset));
    } catch (const Exception&) {
    }
}

void TZipFile::WriteCentralDirectory() {
    const UInt64 CentralOffset = static_cast<UInt64>(FStream->Position());
    // The directory is built in memory first, so its size is known and the 4 GiB limit can be
    // tested before a byte of it is written.
    TZipHeaderBytes Central;
    for (const TZipHeader& Entry : FEntries) {
        Central.Word32(CentralHeaderSignature);
        Central.Word16(Entry.MadeByVersion);
        Central.Word16(Entry.RequiredVersion);
        Central.Word16(Entry.Flag);
        Central.Word16(Entry.CompressionMethod);
        Central.Word32(Entry.ModifiedDateTime);
        Central.Word32(Entry.CRC32);
        Central.Word32(Entry.CompressedSize);
        Central.Word32(Entry.UncompressedSize);
        Central.Word16(Entry.RawName.size());
        Central.Word16(0); // extra field
        Central.Word16(0); // comment
        Central.Word16(0); // disk
        Central.Word16(0); // internal attributes
        Central.Word32(Entry.ExternalAttributes);
        // The field order here must match the fixed offsets that ReadCentralDirectory uses; this
        // one lands at 42, and the name follows at 46.
        Central.Word32(Entry.LocalHeaderOffset);
        Central.Text(Entry.RawName);
    }
    const UInt64 CentralSize = Central.Bytes().size();
    if (CentralOffset + CentralSize + EndRecordSize >= MaxZip32) {
        ZipError(u"Zip archive: archives over 4 GiB are not supported");
    }
    TZipHeaderBytes End;
    End.Word32(EndRecordSignature);
    End.Word16(0);
    End.Word16(0);
    // Written twice: entries on this disk and entries in total, which are equal as the archive is
    // a single file. OpenForReading insists on that.
    End.Word16(FEntries.size());
    End.Word16(FEntries.size());
    End.Word32(CentralSize);
    End.Word32(CentralOffset);
    End.Word16(0);
    FStream->WriteBuffer(Central.Bytes());
    FStream->WriteBuffer(End.Bytes());
}

// --- reading the directory ---

void TZipFile::OpenForReading() {
    const Int64 Size = FStream->Size();
    if (Size < EndRecordSize) {
        ZipError(u"Zip archive: no end record (the file is too short)");
    }
    // For a file of 100,000 bytes this reads the last 65,557, from offset 34,443 on; a smaller
    // file is read whole.
    const Int64 Tail = std::min<Int64>(Size, EndRecordSize + MaxCommentSize);
    std::vector<Byte> Bytes(static_cast<std::size_t>(Tail));
    ReadArchiveBytes(*FStream, Size - Tail, Bytes.data(), Tail, u"the end record");
    Int64 At = -1;
    // Searches from the back, so the record nearest the end wins. The signature may also occur by
    // chance in a comment, hence the second test that the comment announced at offset 20 fits in
    // the file. Bytes left over behind the comment are allowed.
    for (Int64 I = Tail - EndRecordSize; I >= 0; --I) {
        const Byte* P = Bytes.data() + I;
        if (ZipCardinal(P) == EndRecordSignature && I + EndRecordSize + ZipWord(P + 20) <= Tail) {
            At = I;
            break;
        }
    }
    if (At < 0) {
        ZipError(u"Zip archive: no end record (not a zip archive, or cut short)");
    }
    const Byte* End = Bytes.data() + At;
    // Turns the index in the buffer back into a file offset: without a comment, a file of 100,000
    // bytes has At = 65,535 and EndOffset = 34,443 + 65,535 = 99,978.
    const Int64 EndOffset = Size - Tail + At;
    const UInt64 Count = ZipWord(End + 10);
    const UInt64 CentralSize = ZipCardinal(End + 12);
    const UInt64 CentralOffset = ZipCardinal(End + 16);
    // A ZIP64 locator lies directly before the end record, so its signature is looked for exactly
    // 20 bytes ahead of it. A file with less room in front cannot hold one.
    if (EndOffset >= Zip64LocatorSize) {
        Byte Locator[4];
        ReadArchiveBytes(*FStream, EndOffset - Zip64LocatorSize, Locator, 4, u"the end record");
        if (ZipCardinal(Locator) == Zip64LocatorSignature) {
            ZipError(u"Zip archive: ZIP64 records are not supported");
        }
    }
    if (ZipWord(End + 4) != 0 || ZipWord(End + 6) != 0 || ZipWord(End + 8) != Count) {
        ZipError(u"Zip archive: archives split over several files are not supported");
    }
    // Both values come from 32-bit fields, so their sum cannot wrap in 64 bits. Unused bytes
    // between the directory and the end record are accepted.
    if (CentralOffset + CentralSize > static_cast<UInt64>(EndOffset)) {
        ZipError(Format(u"Zip archive: the central directory (offset %d, %d bytes) lies outside the file",
                        {static_cast<Int64>(CentralOffset), static_cast<Int64>(CentralSize)}));
    }
    ReadCentralDirectory(CentralOffset, CentralSize, Count);
    CheckLocalHeaders(CentralOffset);
}

void TZipFile::ReadCentralDirectory(UInt64 Offset, UInt64 Size, UInt64 Count) {
    // Every header is at least 46 bytes, so a count the directory cannot hold is caught before any
    // memory is set aside for it.
    if (Count * CentralHeaderSize > Size) {
        ZipError(
            Format(u"Zip archive: the central directory is too short for %d entries", {static_cast<Int64>(Count)}));
    }
    FEntries.reserve(Count);
    UInt64 At = Offset;
    // End is the limit for each step below; the fixed part is tested against it before it is read,
    // and the full length once the three variable lengths are known.
    const UInt64 End = Offset + Size;
    std::vector<Byte> Variable;
    for (UInt64 I = 0; I < Count; ++I) {
        Byte Fixed[CentralHeaderSize];
        if (At + CentralHeaderSize > End) {
            ZipError(
                Format(u"Zip archive: central directory entry %d lies outside the directory", {static_cast<Int64>(I)}));
        }
        ReadArchiveBytes(*FStream, static_cast<Int64>(At), Fixed, CentralHeaderSize, u"the central directory");
        if (ZipCardinal(Fixed) != CentralHeaderSignature) {
            ZipError(Format(u"Zip archive: central directory entry %d is damaged", {static_cast<Int64>(I)}));
        }
        const UInt64 NameSize = ZipWord(Fixed + 28);
        const UInt64 ExtraSize = ZipWord(Fixed + 30);
        const UInt64 CommentSize = ZipWord(Fixed + 32);
        const UInt64 Length = CentralHeaderSize + NameSize + ExtraSize + CommentSize;
        if (At + Length > End) {
            ZipError(
                Format(u"Zip archive: central directory entry %d lies outside the directory", {static_cast<Int64>(I)}));
        }
        // Only the name and extra field are loaded. The comment counts in Length, so it is stepped
        // over without being read.
        Variable.resize(NameSize + ExtraSize);
        ReadArchiveBytes(*FStream, static_cast<Int64>(At + CentralHeaderSize), Variable.data(),
                         static_cast<Int64>(Variable.size()), u"the central directory");
        TZipHeader Entry;
        Entry.MadeByVersion = ZipWord(Fixed + 4);
        Entry.RequiredVersion = ZipWord(Fixed + 6);
        Entry.Flag = ZipWord(Fixed + 8);
        Entry.CompressionMethod = ZipWord(Fixed + 10);
        // The format stores the time before the date; they are joined with the date on top, the
        // layout that ModifiedTime and ZipDosDateTime use.
        Entry.ModifiedDateTime = static_cast<Cardinal>(ZipWord(Fixed + 14)) << 16 | ZipWord(Fixed + 12);
        Entry.CRC32 = ZipCardinal(Fixed + 16);
        Entry.CompressedSize = ZipCardinal(Fixed + 20);
        Entry.UncompressedSize = ZipCardinal(Fixed + 24);
        Entry.ExternalAttributes = ZipCardinal(Fixed + 38);
        Entry.LocalHeaderOffset = ZipCardinal(Fixed + 42);
        Entry.RawName.assign(reinterpret_cast<const char*>(Variable.data()), NameSize);
        bool HasZip64 = false;
        const std::string UnicodePath = ZipUnicodePath(Variable.data() + NameSize, ExtraSize, Entry.RawName, HasZip64);
        Entry.FileName = DecodeZipName(Entry.RawName, Entry.Flag, UnicodePath);
        // A ZIP64 field alone does no harm as long as the 32-bit fields hold real values. Only
        // when one of them is the marker 0xFFFFFFFF does the true value lie in the unsupported
        // field.
        if (HasZip64 && (Entry.CompressedSize == MaxZip32 || Entry.UncompressedSize == MaxZip32 ||
                         Entry.LocalHeaderOffset == MaxZip32)) {
            EntryError(Entry, u"ZIP64 records are not supported");
        }
        FEntries.push_back(std::move(Entry));
        At += Length;
    }
    // The end record's count is 16 bits: a writer without ZIP64 that wrote more entries stores the
    // count wrapped, and the entries past it would be left out without a word.
    if (At != End) {
        ZipError(Format(u"Zip archive: the central directory holds more than the %d entries its end record counts "
                        u"(archives of more than 65,535 entries are not read)",
                        {static_cast<Int64>(Count)}));
    }
}

// Each local header must be where the directory says, agree with it, and be followed by the data;
// no two entries may share bytes, or a small archive could name the same compressed data many times.
void TZipFile::CheckLocalHeaders(UInt64 CentralOffset) {
    // The bytes of one entry from its local header up to, but not including, End. Index leads back
    // to the entry after sorting, for the message.
    struct TRange {
        UInt64 Begin, End;
        std::size_t Index;
    };
    std::vector<TRange> Ranges;
    Ranges.reserve(FEntries.size());
    std::vector<Byte> Name;
    for (std::size_t I = 0; I < FEntries.size(); ++I) {
        TZipHeader& Entry = FEntries[I];
        if (Entry.LocalHeaderOffset + LocalHeaderSize > CentralOffset) {
            EntryError(Entry, u"the local header lies outside the file");
        }
        Byte Fixed[LocalHeaderSize];
        ReadArchiveBytes(*FStream, static_cast<Int64>(Entry.LocalHeaderOffset), Fixed, LocalHeaderSize,
                         u"a local header");
        if (ZipCardinal(Fixed) != LocalHeaderSignature) {
            EntryError(Entry, u"the local header is missing or damaged");
        }
        const UInt64 NameSize = ZipWord(Fixed + 26);
        const UInt64 ExtraSize = ZipWord(Fixed + 28);
        Name.resize(NameSize);
        if (Entry.LocalHeaderOffset + LocalHeaderSize + NameSize > CentralOffset) {
            EntryError(Entry, u"the local header lies outside the file");
        }
        ReadArchiveBytes(*FStream, static_cast<Int64>(Entry.LocalHeaderOffset + LocalHeaderSize), Name.data(),
                         static_cast<Int64>(NameSize), u"a local header");
        // Compares the stored bytes, not the decoded text, so two different spellings that decode
        // alike still count as a mismatch.
        const bool SameName = std::string(reinterpret_cast<const char*>(Name.data()), NameSize) == Entry.RawName;
        const Word Flag = ZipWord(Fixed + 6);
        // Bit 0 of the flags marks encryption. It must agree in both headers, as CheckReadable
        // looks only at the directory's copy.
        const bool SameMethod = ZipWord(Fixed + 8) == Entry.CompressionMethod && (Flag & 1) == (Entry.Flag & 1);
        // With a data descriptor the local header may leave CRC and sizes out (zero, or ZIP64 markers).
        const bool Described = (Flag & DataDescriptorFlag) != 0;
        const bool SameSizes =
            Described || (ZipCardinal(Fixed + 14) == Entry.CRC32 && ZipCardinal(Fixed + 18) == Entry.CompressedSize &&
                          ZipCardinal(Fixed + 22) == Entry.UncompressedSize);
        if (!SameName || !SameMethod || !SameSizes) {
            EntryError(Entry, u"the local header and the central directory disagree");
        }
        // Uses the extra field length of the local header, which may differ from the one in the
        // directory; taking the directory's would start the data at the wrong byte.
        Entry.DataOffset = Entry.LocalHeaderOffset + LocalHeaderSize + NameSize + ExtraSize;
        // DataOffset includes the extra field, so this one test covers the extra field and the
        // data together.
        if (Entry.DataOffset + Entry.CompressedSize > CentralOffset) {
            EntryError(Entry, u"the data lies outside the file");
        }
        Ranges.push_back({Entry.LocalHeaderOffset, Entry.DataOffset + Entry.CompressedSize, I});
    }
    std::sort(Ranges.begin(), Ranges.end(), [](const TRange& A, const TRange& B) { return A.Begin < B.Begin; });
    for (std::size_t I = 1; I < Ranges.size(); ++I) {
        // After sorting by start, comparing neighbours is enough: if each range begins at or after
        // the end of the one before, no two can meet. [0, 100) and [100, 250) pass, [0, 100) and
        // [90, 250) do not.
        if (Ranges[I].Begin < Ranges[I - 1].End) {
            EntryError(FEntries[Ranges[I].Index], u"its data overlaps another entry's");
        }
    }
}

// --- reading entries ---

void TZipFile::CheckReadable(const TZipHeader& Entry) const {
    if (FMode != zmRead) {
        ZipError(u"Zip archive: not open for reading");
    }
    if (Entry.IsEncrypted()) {
        EntryError(Entry, u"encrypted entries are not supported");
    }
    if (Entry.CompressionMethod != zcStored && Entry.CompressionMethod != zcDeflate) {
        EntryError(Entry, Format(u"compression method %d is not supported", {Entry.CompressionMethod}));
    }
    if (Entry.CompressionMethod == zcStored && Entry.CompressedSize != Entry.UncompressedSize) {
        EntryError(Entry, u"a stored entry whose sizes differ");
    }
    // With an FMaxRatio of 100, 2,000,000 bytes from 20,000 give exactly 100 and are refused,
    // while an entry of up to 1,048,576 bytes is let through whatever its ratio. The max keeps a
    // compressed size of 0 from dividing by zero.
    if (Entry.UncompressedSize > ZipRatioFloor &&
        Entry.UncompressedSize / std::max<UInt64>(Entry.CompressedSize, 1) >= FMaxRatio) {
        EntryError(Entry, Format(u"it would expand more than %d times", {static_cast<Int64>(FMaxRatio)}));
    }
}

// Output may already hold part of the data when this throws, since the final size and CRC can be
// judged only at the end.
void TZipFile::Read(int Index, TStream& Output) {
    const TZipHeader& Entry = FileInfo(Index);
    CheckReadable(Entry);
    TReadBudget Budget{FMaxTotalSize};
    ReadEntry(Entry, Output, Budget);
}

void TZipFile::Read(const String& FileName, TStream& Output) {
    const int Index = IndexOf(FileName);
    if (Index < 0) {
        ZipError(u"Zip archive: no entry \"" + FileName + u"\"");
    }
    Read(Index, Output);
}

// Streams the entry through in chunks, so memory stays the same whatever the sizes; every limit is
// checked before the bytes that would pass it are written.
void TZipFile::ReadEntry(const TZipHeader& Entry, TStream& Output, TReadBudget& Budget) {
    // In ExtractAll the budget is what earlier entries left over, so an entry can be refused here
    // although it would fit the limit by itself.
    if (Entry.UncompressedSize > Budget.Left) {
        EntryError(Entry, Format(u"the output would pass the limit of %d bytes", {static_cast<Int64>(FMaxTotalSize)}));
    }
    std::vector<Byte> In(ZipChunk);
    std::vector<Byte> Out(ZipChunk);
    UInt64 InputLeft = Entry.CompressedSize;
    UInt64 Written = 0;
    uLong Crc = crc32(0, nullptr, 0);
    // The one place where output leaves, for stored and inflated data alike, so the limits, the
    // CRC and the counters cannot drift apart.
    const auto Emit = [&](const Byte* Data, UInt64 Count) {
        // Written as a subtraction because Written never exceeds the declared size, so it cannot
        // wrap.
        if (Count > Entry.UncompressedSize - Written) {
            EntryError(Entry, u"it holds more data than its declared size");
        }
        if (Count > Budget.Left) {
            EntryError(Entry, Format(u"its output passes the limit of %d bytes", {static_cast<Int64>(FMaxTotalSize)}));
        }
        // Counts input as soon as it is read from the archive, so it can be up to one 64 KB chunk
        // ahead of what has been inflated.
        const UInt64 Consumed = Entry.CompressedSize - InputLeft;
        if (Written + Count > ZipRatioFloor && (Written + Count) / std::max<UInt64>(Consumed, 1) >= FMaxRatio) {
            EntryError(Entry, Format(u"it expands more than %d times", {static_cast<Int64>(FMaxRatio)}));
        }
        Output.WriteBuffer(Data, static_cast<Int64>(Count));
        Crc = crc32(Crc, Data, static_cast<uInt>(Count));
        Written += Count;
        Budget.Left -= Count;
    };
    TZipInflater Inflater;
    if (Entry.CompressionMethod == zcDeflate) {
        if (inflateInit2(&Inflater.Z, -MAX_WBITS) != Z_OK) {
            EntryError(Entry, u"the decompressor could not start");
        }
        Inflater.Started = true;
    }
    // Entries can be read in any order, and the position may stand anywhere after the last one, so
    // each read seeks to its own data.
    FStream->Seek(static_cast<Int64>(Entry.DataOffset), soBeginning);
    // An empty stored entry has nothing to read. An empty deflated one still has an end block, so
    // it goes through the loop.
    bool Ended = Entry.CompressionMethod == zcStored && InputLeft == 0;
    while (!Ended) {
        // New input is loaded only when the old is used up; zlib still points into In until then,
        // and refilling earlier would overwrite unread bytes.
        if (Inflater.Z.avail_in == 0 && InputLeft > 0) {
            const Int64 Want = static_cast<Int64>(std::min<UInt64>(InputLeft, ZipChunk));
            if (FStream->Read(In.data(), Want) != Want) {
                EntryError(Entry, u"the data is cut short");
            }
            InputLeft -= static_cast<UInt64>(Want);
            if (Entry.CompressionMethod == zcStored) {
                Emit(In.data(), static_cast<UInt64>(Want));
                Ended = InputLeft == 0;
                continue;
            }
            Inflater.Z.next_in = In.data();
            Inflater.Z.avail_in = static_cast<uInt>(Want);
        }
        Inflater.Z.next_out = Out.data();
        Inflater.Z.avail_out = static_cast<uInt>(Out.size());
        const int Result = inflate(&Inflater.Z, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible with the buffers given. Whether that
        // means the end of the input is decided further down.
        if (Result != Z_OK && Result != Z_STREAM_END && Result != Z_BUF_ERROR) {
            EntryError(Entry, u"the compressed data is damaged");
        }
        const UInt64 Produced = Out.size() - Inflater.Z.avail_out;
        Emit(Out.data(), Produced);
        Ended = Result == Z_STREAM_END;
        // No output, no input in hand and none left in the archive: another round could not change
        // anything, so without this test a shortened entry would loop forever.
        if (!Ended && Produced == 0 && Inflater.Z.avail_in == 0 && InputLeft == 0) {
            EntryError(Entry, u"the compressed data ends too early");
        }
    }
    if (Written != Entry.UncompressedSize) {
        EntryError(Entry, u"it holds less data than its declared size");
    }
    // The CRC is compared last because it covers the full output. ExtractEntry relies on this
    // exception to throw away the temporary file.
    if (static_cast<Cardinal>(Crc) != Entry.CRC32) {
        EntryError(Entry, u"CRC mismatch (the data is damaged)");
    }
}

// --- extracting ---

int TZipFile::OpenTargetFolder(const String& Path) const {
    const std::string Folder = Utf16ToUtf8(Path);
    std::error_code Error;
    // The error is not looked at because the open below gives the verdict: it fails if the folder
    // could not be made.
    std::filesystem::create_directories(Folder, Error);
    const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) {
        ZipError(u"Zip archive: cannot open the folder \"" + Path + u"\". " + ZipOsText(errno));
    }
    return Fd;
}

void TZipFile::Extract(int Index, const String& Path, bool Overwrite) {
    const TZipHeader& Entry = FileInfo(Index);
    // Checked before the folder is opened, so an unreadable entry does not leave a new folder
    // behind.
    CheckReadable(Entry);
    TZipDescriptor Folder(OpenTargetFolder(Path));
    TReadBudget Budget{FMaxTotalSize};
    ExtractEntry(Entry, Folder.Get(), Overwrite, Budget);
}

void TZipFile::ExtractAll(const String& Path, bool Overwrite) {
    // CheckReadable would report this per entry, but only after the target folder had been
    // created, and not at all for an empty list.
    if (FMode != zmRead) {
        ZipError(u"Zip archive: not open for reading");
    }
    TZipDescriptor Folder(OpenTargetFolder(Path));
    TReadBudget Budget{FMaxTotalSize};
    // Stops at the first entry that fails; the files extracted before it stay on disk.
    for (const TZipHeader& Entry : FEntries) {
        CheckReadable(Entry);
        ExtractEntry(Entry, Folder.Get(), Overwrite, Budget);
    }
}

// Walks down from the target folder one name at a time with O_NOFOLLOW, so neither a link in the
// archive nor one already on disk can lead the writing elsewhere.
void TZipFile::ExtractEntry(const TZipHeader& Entry, int Folder, bool Overwrite, TReadBudget& Budget) {
    // The path is made of the name as decoded, which a Unix "up" field gives apart from the stored
    // bytes: both must be safe.
    const std::string Name = Utf16ToUtf8(Entry.FileName);
    String Fault = ZipNameFault(Entry.RawName);
    if (Fault.empty()) {
        Fault = ZipNameFault(Name);
    }
    if (!Fault.empty()) {
        EntryError(Entry, u"refused: " + Fault);
    }
    if (Entry.IsSymbolicLink()) {
        EntryError(Entry, u"symbolic links are not extracted");
    }
    const std::vector<std::string> Parts = ZipNameParts(Name);
    // "a/b/c.txt" has three parts, of which two are folders to enter; for "a/b/" both parts are
    // folders and no file follows.
    const std::size_t Folders = Entry.IsDirectory() ? Parts.size() : Parts.size() - 1;
    // Works on a duplicate, because Current closes what it holds at each step and the caller's
    // descriptor is still needed for the next entry.
    TZipDescriptor Current(::dup(Folder));
    for (std::size_t I = 0; I < Folders; ++I) {
        // An existing name is fine at this point; the openat below decides whether it is a real
        // folder, and fails on a file or a link.
        if (::mkdirat(Current.Get(), Parts[I].c_str(), 0777) != 0 && errno != EEXIST) {
            EntryError(Entry, u"cannot create a folder. " + ZipOsText(errno));
        }
        const int Next = ::openat(Current.Get(), Parts[I].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Next < 0) {
            EntryError(Entry, u"cannot enter the folder \"" + Utf8ToUtf16(Parts[I]) + u"\". " + ZipOsText(errno));
        }
        Current.Reset(Next);
    }
    if (Entry.IsDirectory()) {
        return;
    }
    const std::string& Leaf = Parts.back();
    struct stat Existing {};
    // Looks at the name itself and not at what a link points to. Refusing here saves unpacking a
    // large entry for nothing; PlaceExtractedFile checks again for a file that appears in the
    // meantime.
    if (::fstatat(Current.Get(), Leaf.c_str(), &Existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!Overwrite) {
            EntryError(Entry, u"the file exists already");
        }
        if (!S_ISREG(Existing.st_mode)) {
            EntryError(Entry, u"a folder or link of that name is in the way");
        }
    }
    // Written beside its place and renamed in only when complete, so a failing entry leaves an
    // existing file as it was.
    std::string Temporary;
    int Fd = -1;
    // Only a name already taken leads to another try with the next counter value; any other error
    // would come back each time, so it ends the loop at once.
    for (int Attempt = 0; Fd < 0 && Attempt < 100; ++Attempt) {
        // The leaf is cut to 200 bytes so that, with the prefix, process id and counter added, the
        // name stays within the 255 bytes common file systems allow.
        Temporary = "." + Leaf.substr(0, 200) + ".kxzip-" + std::to_string(::getpid()) + "-" +
                    std::to_string(ZipTemporaryCounter++);
        // O_EXCL makes sure that the file is a new one and not a file or link already there. The
        // mode is 0666 less the umask; the mode stored in the archive is not applied.
        Fd = ::openat(Current.Get(), Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (Fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (Fd < 0) {
        EntryError(Entry, u"cannot create the file. " + ZipOsText(errno));
    }
    std::unique_ptr<TStream, TFreeZipStream> File(New<THandleStream>(Fd));
    // A failure while unpacking removes the half-written file and then passes the original
    // exception on.
    try {
        ReadEntry(Entry, *File, Budget);
    } catch (...) {
        ::close(Fd);
        ::unlinkat(Current.Get(), Temporary.c_str(), 0);
        throw;
    }
    // Closed by hand and checked, since some write errors show up only at this point; the file
    // must not take its final name before that is known.
    int Error = ::close(Fd) == 0 ? 0 : errno;
    if (Error == 0) {
        Error = PlaceExtractedFile(Current.Get(), Temporary, Leaf, Overwrite);
    }
    if (Error != 0) {
        ::unlinkat(Current.Get(), Temporary.c_str(), 0);
        // EEXIST at this stage means that a file of that name appeared after the fstatat check, so
        // it gets the same message as there.
        EntryError(Entry, Error == EEXIST ? String(u"the file exists already")
                                          : u"cannot write the file. " + ZipOsText(Error));
    }
}

} // namespace kx
