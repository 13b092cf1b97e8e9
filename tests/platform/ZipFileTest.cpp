// ZipFileTest.cpp: zip archives written and read back, and damaged or hostile archives refused.
// Archives made by other programs are read by the interop test (tests/gridservices/interop).
#include "platform/classes/ZipFile.h"

#include "platform/classes/Stream.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;

using TZipPtr = TOwnedPtr<TZipFile>;
using TZipBytesPtr = TOwnedPtr<TBytesStream>;

struct TZipContent {
    String Name;
    std::string Data;
    TZipCompression Compression = zcDeflate;
};

std::string ZipMixedData(std::size_t Size) {
    std::string Data(Size, ' ');
    unsigned Seed = 12345;
    for (std::size_t I = 0; I < Size; ++I) {
        Seed = Seed * 1103515245 + 12345;
        Data[I] = (I / 64) % 3 == 0 ? static_cast<char>(Seed >> 24) : static_cast<char>('a' + I % 23);
    }
    return Data;
}

TBytes ZipArchiveOf(const std::vector<TZipContent>& Contents) {
    TZipBytesPtr Out(New<TBytesStream>());
    TZipPtr Zip(New<TZipFile>());
    Zip->Open(Out.get(), zmWrite);
    for (const TZipContent& Content : Contents) {
        TZipBytesPtr Data(New<TBytesStream>(TBytes(Content.Data.begin(), Content.Data.end())));
        Zip->Add(*Data, Content.Name, Content.Compression);
    }
    Zip->Close();
    return Out->Bytes();
}

std::string ZipEntryText(TZipFile& Zip, int Index) {
    TZipBytesPtr Out(New<TBytesStream>());
    Zip.Read(Index, *Out);
    const TBytes Bytes = Out->Bytes();
    return std::string(Bytes.begin(), Bytes.end());
}

void PutZipField(TBytes& Bytes, std::size_t At, Cardinal Value, int Size) {
    for (int I = 0; I < Size; ++I) {
        Bytes[At + I] = static_cast<Byte>(Value >> (8 * I));
    }
}
Cardinal ZipField(const TBytes& Bytes, std::size_t At, int Size) {
    Cardinal Value = 0;
    for (int I = Size - 1; I >= 0; --I) {
        Value = Value << 8 | Bytes[At + I];
    }
    return Value;
}
// Where the central header of entry Index starts (names are walked over).
std::size_t ZipCentralHeader(const TBytes& Bytes, int Index) {
    std::size_t At = ZipField(Bytes, Bytes.size() - 22 + 16, 4);
    for (int I = 0; I < Index; ++I) {
        At += 46 + ZipField(Bytes, At + 28, 2) + ZipField(Bytes, At + 30, 2) + ZipField(Bytes, At + 32, 2);
    }
    return At;
}

class ZipFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() / ("kx_zip_test_" + std::to_string(::getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Opens Bytes for reading; the stream lives as long as the test.
    TZipPtr OpenRead(const TBytes& Bytes) {
        Streams.emplace_back(New<TBytesStream>(Bytes));
        TZipPtr Zip(New<TZipFile>());
        Zip->Open(Streams.back().get(), zmRead);
        return Zip;
    }
    std::vector<std::string> Tree() const {
        std::vector<std::string> Names;
        for (const auto& Item : fs::recursive_directory_iterator(Folder)) {
            Names.push_back(fs::relative(Item.path(), Folder).string());
        }
        std::sort(Names.begin(), Names.end());
        return Names;
    }
    static std::string ReadFile(const fs::path& Path) {
        std::ifstream In(Path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    }

    fs::path Folder;
    std::vector<TZipBytesPtr> Streams;
};

TEST_F(ZipFileTest, WrittenEntriesReadBackWithTheirHeaders) {
    TVirtualClockScope Clock(0, EncodeDateTime(2025, 7, 14, 9, 41, 37, 0));
    const std::vector<TZipContent> Contents = {
        {u"plain.txt", "hello, zip"},
        {u"Папка\\Отчёт.txt", "кириллица"}, // the name's '\' is stored as '/'
        {u"empty.bin", ""},
        {u"stored.bin", ZipMixedData(70000), zcStored},
        {u"mixed.bin", ZipMixedData(1 << 20)},
    };
    const TBytes Bytes = ZipArchiveOf(Contents);
    TZipPtr Zip = OpenRead(Bytes);
    ASSERT_EQ(Zip->FileCount(), 5);
    EXPECT_EQ(Zip->FileName(1), u"Папка/Отчёт.txt");
    for (int I = 0; I < 5; ++I) {
        const TZipContent& Content = Contents[I];
        const TZipHeader& Header = Zip->FileInfo(I);
        SCOPED_TRACE(Utf16ToUtf8(Header.FileName));
        EXPECT_EQ(ZipEntryText(*Zip, I), Content.Data);
        EXPECT_EQ(Header.UncompressedSize, Content.Data.size());
        EXPECT_EQ(Header.CompressionMethod, Content.Compression);
        EXPECT_EQ(Header.Flag & 0x0800, 0x0800) << "names are flagged as UTF-8";
        // DOS times have two-second steps.
        EXPECT_DOUBLE_EQ(Header.ModifiedTime(), EncodeDateTime(2025, 7, 14, 9, 41, 36, 0));
    }
    EXPECT_LT(Zip->FileInfo(4).CompressedSize, Zip->FileInfo(4).UncompressedSize);
    EXPECT_EQ(Zip->IndexOf(u"empty.bin"), 2);
    EXPECT_EQ(Zip->IndexOf(u"nothing"), -1);
}

TEST_F(ZipFileTest, NamesThatCouldLeaveTheFolderAreNotWritten) {
    const String Refused[] = {u"",   u"/etc/passwd", u"\\abs",    u"C:\\x.txt", u"d:x",
                              u"..", u"a/../../x",   u"a\\..\\b", u"/",         String(u"x\0y", 3)};
    TZipBytesPtr Out(New<TBytesStream>());
    TZipPtr Zip(New<TZipFile>());
    Zip->Open(Out.get(), zmWrite);
    TZipBytesPtr Data(New<TBytesStream>());
    for (const String& Name : Refused) {
        SCOPED_TRACE(Utf16ToUtf8(Name));
        EXPECT_THROW(Zip->Add(*Data, Name), EZipException);
    }
    Zip->Add(*Data, u"a..b/..c");
    Zip->Close();
    TZipPtr Back = OpenRead(Out->Bytes());
    ASSERT_EQ(Back->FileCount(), 1) << "refused names wrote nothing";
    EXPECT_EQ(Back->FileName(0), u"a..b/..c");
}

// A damaged archive, with the field it breaks.
struct TZipHostileCase {
    const char* What;
    std::function<void(TBytes&)> Damage;
    bool FailsOnOpen;
};

TEST_F(ZipFileTest, DamagedArchivesGiveClearErrors) {
    const std::string Data = ZipMixedData(200000);
    const TBytes Good = ZipArchiveOf({{u"a.bin", Data}, {u"b.txt", "second"}});
    const std::size_t Central0 = ZipCentralHeader(Good, 0);
    const std::size_t Central1 = ZipCentralHeader(Good, 1);
    const TZipHostileCase Cases[] = {
        {"no end record", [](TBytes& B) { B.resize(B.size() - 22); }, true},
        {"central directory beyond the file", [](TBytes& B) { PutZipField(B, B.size() - 22 + 16, 0x7FFFFFF0, 4); },
         true},
        {"entry count the directory cannot hold", [](TBytes& B) { PutZipField(B, B.size() - 22 + 10, 0xFFFF, 2); },
         true},
        {"local header elsewhere", [=](TBytes& B) { PutZipField(B, Central1 + 42, 7, 4); }, true},
        {"local name differs", [](TBytes& B) { B[30] = 'x'; }, true},
        {"local method differs", [](TBytes& B) { PutZipField(B, 8, 0, 2); }, true},
        {"crc flipped in both headers",
         [=](TBytes& B) {
             PutZipField(B, 14, ZipField(B, 14, 4) ^ 1, 4);
             PutZipField(B, Central0 + 16, ZipField(B, Central0 + 16, 4) ^ 1, 4);
         },
         false},
        {"declared size lies low",
         [=](TBytes& B) {
             PutZipField(B, 22, 1000, 4);
             PutZipField(B, Central0 + 24, 1000, 4);
         },
         false},
        {"declared size lies high",
         [=](TBytes& B) {
             PutZipField(B, 22, 300000, 4);
             PutZipField(B, Central0 + 24, 300000, 4);
         },
         false},
        {"compressed data damaged", [](TBytes& B) { std::fill(B.begin() + 40, B.begin() + 200, Byte(0xFF)); }, false},
        {"encrypted",
         [=](TBytes& B) {
             PutZipField(B, 6, ZipField(B, 6, 2) | 1, 2);
             PutZipField(B, Central0 + 8, ZipField(B, Central0 + 8, 2) | 1, 2);
         },
         false},
        {"unknown method",
         [=](TBytes& B) {
             PutZipField(B, 8, 14, 2);
             PutZipField(B, Central0 + 10, 14, 2);
         },
         false},
    };
    for (const TZipHostileCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TBytes Bytes = Good;
        Case.Damage(Bytes);
        if (Case.FailsOnOpen) {
            TZipBytesPtr Stream(New<TBytesStream>(Bytes));
            TZipPtr Zip(New<TZipFile>());
            EXPECT_THROW(Zip->Open(Stream.get(), zmRead), EZipException);
            continue;
        }
        TZipPtr Zip = OpenRead(Bytes);
        TZipBytesPtr Out(New<TBytesStream>());
        EXPECT_THROW(Zip->Read(0, *Out), EZipException);
        EXPECT_LE(Out->Size(), static_cast<Int64>(Data.size()));
        EXPECT_EQ(ZipEntryText(*Zip, 1), "second") << "the other entry stays readable";
    }
}

TEST_F(ZipFileTest, EveryCutOfAnArchiveIsRefused) {
    const TBytes Good = ZipArchiveOf({{u"one.txt", ZipMixedData(3000)}, {u"two.txt", "2"}});
    for (std::size_t Cut = 0; Cut < Good.size(); ++Cut) {
        SCOPED_TRACE(Cut);
        TZipBytesPtr Stream(New<TBytesStream>(TBytes(Good.begin(), Good.begin() + Cut)));
        TZipPtr Zip(New<TZipFile>());
        EXPECT_THROW(Zip->Open(Stream.get(), zmRead), EZipException);
    }
}

TEST_F(ZipFileTest, OverlappingEntriesAreRefused) {
    // Two entries of the same name and content, the second's directory entry pointing at the
    // first's local header: a small archive naming the same data many times.
    TVirtualClockScope Clock;
    TBytes Bytes = ZipArchiveOf({{u"same", "data"}, {u"same", "data"}});
    PutZipField(Bytes, ZipCentralHeader(Bytes, 1) + 42, 0, 4);
    TZipBytesPtr Stream(New<TBytesStream>(Bytes));
    TZipPtr Zip(New<TZipFile>());
    try {
        Zip->Open(Stream.get(), zmRead);
        ADD_FAILURE() << "opened";
    } catch (const EZipException& Error) {
        EXPECT_NE(Error.Message().find(u"overlaps"), String::npos) << Utf16ToUtf8(Error.Message());
    }
}

TEST_F(ZipFileTest, OutputStopsAtTheLimits) {
    const std::string Zeros(12 << 20, '\0');
    const TBytes Bytes = ZipArchiveOf({{u"zeros", Zeros}});
    struct TZipLimitCase {
        const char* What;
        UInt64 Total, Ratio;
    };
    const TZipLimitCase Cases[] = {{"total", 10 << 20, 1 << 20}, {"ratio", UInt64(1) << 40, 100}};
    for (const TZipLimitCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TZipPtr Zip = OpenRead(Bytes);
        Zip->SetMaxTotalSize(Case.Total);
        Zip->SetMaxRatio(Case.Ratio);
        TZipBytesPtr Out(New<TBytesStream>());
        EXPECT_THROW(Zip->Read(0, *Out), EZipException);
        EXPECT_LE(static_cast<UInt64>(Out->Size()), std::min<UInt64>(Case.Total, 2 << 20));
    }
    // Declared small, so only the running check can stop it.
    TBytes Lying = Bytes;
    PutZipField(Lying, 22, 1 << 20, 4);
    PutZipField(Lying, ZipCentralHeader(Lying, 0) + 24, 1 << 20, 4);
    TZipPtr Zip = OpenRead(Lying);
    TZipBytesPtr Out(New<TBytesStream>());
    EXPECT_THROW(Zip->Read(0, *Out), EZipException);
    EXPECT_LE(Out->Size(), 1 << 20);
}

TEST_F(ZipFileTest, ExtractionWritesOnlyInsideTheTargetFolder) {
    const TBytes Good = ZipArchiveOf({{u"dir/sub/file.txt", "content"}, {u"top.txt", "top"}});
    TZipPtr Zip = OpenRead(Good);
    const fs::path Target = Folder / "target";
    Zip->ExtractAll(Utf8ToUtf16(Target.string()));
    EXPECT_EQ(ReadFile(Target / "dir/sub/file.txt"), "content");
    EXPECT_EQ(ReadFile(Target / "top.txt"), "top");

    // Existing files stay unless asked.
    std::ofstream(Target / "top.txt") << "mine";
    EXPECT_THROW(Zip->Extract(1, Utf8ToUtf16(Target.string())), EZipException);
    EXPECT_EQ(ReadFile(Target / "top.txt"), "mine");
    Zip->Extract(1, Utf8ToUtf16(Target.string()), true);
    EXPECT_EQ(ReadFile(Target / "top.txt"), "top");

    // A link already on disk is not followed.
    const fs::path Second = Folder / "second";
    fs::create_directories(Second);
    fs::create_directories(Folder / "elsewhere");
    fs::create_directory_symlink(Folder / "elsewhere", Second / "dir");
    EXPECT_THROW(Zip->ExtractAll(Utf8ToUtf16(Second.string())), EZipException);
    EXPECT_TRUE(fs::is_empty(Folder / "elsewhere"));
}

TEST_F(ZipFileTest, ExtractionRefusesLinksAndRemovesAFailedFile) {
    TBytes Bytes = ZipArchiveOf({{u"link", "/etc"}, {u"bad.bin", ZipMixedData(5000)}});
    // The first entry becomes a symbolic link as Unix writers store one; the second's CRC breaks.
    const std::size_t Link = ZipCentralHeader(Bytes, 0);
    PutZipField(Bytes, Link + 38, 0120777u << 16, 4);
    const std::size_t Bad = ZipCentralHeader(Bytes, 1);
    const std::size_t BadLocal = ZipField(Bytes, Bad + 42, 4);
    PutZipField(Bytes, Bad + 16, ZipField(Bytes, Bad + 16, 4) ^ 0x100, 4);
    PutZipField(Bytes, BadLocal + 14, ZipField(Bytes, BadLocal + 14, 4) ^ 0x100, 4);
    TZipPtr Zip = OpenRead(Bytes);
    EXPECT_TRUE(Zip->FileInfo(0).IsSymbolicLink());
    const String Target = Utf8ToUtf16((Folder / "t").string());
    EXPECT_THROW(Zip->Extract(0, Target), EZipException);
    EXPECT_THROW(Zip->Extract(1, Target), EZipException);
    EXPECT_EQ(Tree(), std::vector<std::string>{"t"});
}

// One stored entry whose name is RawName, with Extra in both its headers.
TBytes ZipOneStoredEntry(const std::string& RawName, const std::string& Extra, const std::string& Data) {
    const Cardinal Crc = crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size()));
    // Little-endian, zero beyond the value's four bytes (a field of several zero fields at once).
    auto Put = [](std::string& To, Cardinal Value, int Size) {
        for (int I = 0; I < Size; ++I) {
            To += static_cast<char>(I < 4 ? Value >> (8 * I) : 0);
        }
    };
    std::string Local;
    Put(Local, 0x04034B50, 4);
    Put(Local, 20, 2); // version needed
    Put(Local, 0, 2);  // flags: the name is not flagged UTF-8
    Put(Local, 0, 2);  // stored
    Put(Local, 0, 4);  // time and date
    Put(Local, Crc, 4);
    Put(Local, static_cast<Cardinal>(Data.size()), 4);
    Put(Local, static_cast<Cardinal>(Data.size()), 4);
    Put(Local, static_cast<Cardinal>(RawName.size()), 2);
    Put(Local, static_cast<Cardinal>(Extra.size()), 2);
    Local += RawName + Extra + Data;
    std::string Central;
    Put(Central, 0x02014B50, 4);
    Put(Central, 0x031E, 2); // made by Unix
    Central += Local.substr(4, 26);
    Put(Central, 0, 2); // comment
    Put(Central, 0, 2); // disk
    Put(Central, 0, 2); // internal attributes
    Put(Central, 0100644u << 16, 4);
    Put(Central, 0, 4); // the local header's offset
    Central += RawName + Extra;
    std::string End;
    Put(End, 0x06054B50, 4);
    Put(End, 0, 4);
    Put(End, 1, 2);
    Put(End, 1, 2);
    Put(End, static_cast<Cardinal>(Central.size()), 4);
    Put(End, static_cast<Cardinal>(Local.size()), 4);
    Put(End, 0, 2);
    const std::string All = Local + Central + End;
    return TBytes(All.begin(), All.end());
}

// A Unix "up" extra field giving the name Name to the stored bytes Raw.
std::string ZipUnicodePathField(const std::string& Raw, const std::string& Name) {
    const Cardinal Crc = crc32(0, reinterpret_cast<const Bytef*>(Raw.data()), static_cast<uInt>(Raw.size()));
    std::string Field = {'\x75', '\x70', static_cast<char>(5 + Name.size()), static_cast<char>((5 + Name.size()) >> 8),
                         1};
    for (int I = 0; I < 4; ++I) {
        Field += static_cast<char>(Crc >> (8 * I));
    }
    return Field + Name;
}

// Regression: the safety of an entry's name was checked on its stored bytes, but the path was made
// of the name as decoded, which for stored bytes that are not UTF-8 a Unix "up" field gives: an
// archive could name a harmless entry in its bytes and "../x" in that field, and extraction wrote x
// beside the target folder.
TEST_F(ZipFileTest, ANameGivenByAUnicodePathFieldCannotLeaveTheFolder) {
    const std::string Raw = "\xFFharmless.txt";
    struct NameCase {
        const char* Name;
        bool Refused;
    };
    const NameCase Cases[] = {
        {"../escape.txt", true}, {"dir/../../escape.txt", true}, {"/etc/escape.txt", true},
        {"./dot.txt", true},     {"C:/drive.txt", true},         {"named/by-the-field.txt", false},
    };
    const fs::path Target = Folder / "target";
    for (const NameCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TZipPtr Zip = OpenRead(ZipOneStoredEntry(Raw, ZipUnicodePathField(Raw, Case.Name), "data"));
        ASSERT_EQ(Zip->FileName(0), Utf8ToUtf16(Case.Name));
        if (Case.Refused) {
            EXPECT_THROW(Zip->ExtractAll(Utf8ToUtf16(Target.string())), EZipException);
        } else {
            Zip->ExtractAll(Utf8ToUtf16(Target.string()));
            EXPECT_EQ(ReadFile(Target / Case.Name), "data");
        }
        for (const std::string& Name : Tree()) {
            EXPECT_TRUE(Name == "target" || Name.starts_with("target/")) << Name;
        }
    }
}

// Extracting over an existing file truncated it before the entry was read, and a failing entry then
// removed it: asked to replace a file by a damaged entry, the extraction lost the file.
TEST_F(ZipFileTest, AFailedEntryLeavesTheFileItWouldReplace) {
    TBytes Bytes = ZipArchiveOf({{u"top.txt", ZipMixedData(5000)}});
    const std::size_t Central = ZipCentralHeader(Bytes, 0);
    PutZipField(Bytes, Central + 16, ZipField(Bytes, Central + 16, 4) ^ 1, 4);
    PutZipField(Bytes, 14, ZipField(Bytes, 14, 4) ^ 1, 4);
    TZipPtr Zip = OpenRead(Bytes);
    std::ofstream(Folder / "top.txt") << "mine";
    EXPECT_THROW(Zip->Extract(0, Utf8ToUtf16(Folder.string()), true), EZipException);
    EXPECT_EQ(ReadFile(Folder / "top.txt"), "mine");
    EXPECT_EQ(Tree(), std::vector<std::string>{"top.txt"}) << "no temporary file stays";
}

// A stream that says it is 5 GiB long and holds nothing.
class THugeZipSource : public TStream {
public:
    Int64 Read(void* Buffer, Int64 Count) override { return 0; }
    Int64 Write(const void* Buffer, Int64 Count) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        FPosition = Origin == soEnd ? (Int64(5) << 30) + Offset : Origin == soCurrent ? FPosition + Offset : Offset;
        return FPosition;
    }

private:
    Int64 FPosition = 0;
};

// A stream that says it holds 300,000 bytes and gives out after 100,000.
class TFailingZipSource : public TStream {
public:
    Int64 Read(void* Buffer, Int64 Count) override {
        const Int64 Done = std::max<Int64>(0, std::min<Int64>(Count, 100000 - FPosition));
        std::memset(Buffer, 'x', static_cast<std::size_t>(Done));
        FPosition += Done;
        return Done;
    }
    Int64 Write(const void* Buffer, Int64 Count) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        FPosition = Origin == soEnd ? 300000 + Offset : Origin == soCurrent ? FPosition + Offset : Offset;
        return FPosition;
    }

private:
    Int64 FPosition = 0;
};

// An entry whose data could not be read stayed in the output, half-written, before the next entry.
TEST_F(ZipFileTest, AFailedAddLeavesTheArchiveAsItWas) {
    TZipBytesPtr Out(New<TBytesStream>());
    TZipPtr Zip(New<TZipFile>());
    Zip->Open(Out.get(), zmWrite);
    TZipBytesPtr First(New<TBytesStream>(TBytes{'1'}));
    Zip->Add(*First, u"first");
    const Int64 Before = Out->Size();
    for (const TZipCompression Compression : {zcStored, zcDeflate}) {
        TOwnedPtr<TFailingZipSource> Failing(New<TFailingZipSource>());
        EXPECT_THROW(Zip->Add(*Failing, u"failing", Compression), EReadError);
        EXPECT_EQ(Out->Size(), Before);
        EXPECT_EQ(Out->Position(), Before);
    }
    TZipBytesPtr Second(New<TBytesStream>(TBytes{'2'}));
    Zip->Add(*Second, u"second");
    Zip->Close();
    TZipPtr Back = OpenRead(Out->Bytes());
    ASSERT_EQ(Back->FileCount(), 2);
    EXPECT_EQ(ZipEntryText(*Back, 1), "2");
    EXPECT_EQ(Back->FileInfo(1).LocalHeaderOffset, static_cast<UInt64>(Before));
}

// Count empty stored entries named e0, e1, ..., with Count in the end record's two count fields.
TBytes ZipOfEmptyEntries(int Entries, Word Count) {
    std::string Local, Central;
    // Little-endian, zero beyond the value's four bytes (a field of several zero fields at once).
    auto Put = [](std::string& To, Cardinal Value, int Size) {
        for (int I = 0; I < Size; ++I) {
            To += static_cast<char>(I < 4 ? Value >> (8 * I) : 0);
        }
    };
    for (int I = 0; I < Entries; ++I) {
        const std::string Name = "e" + std::to_string(I);
        const auto Offset = static_cast<Cardinal>(Local.size());
        std::string Fields; // version needed, flags, method, time, date, crc, sizes, name and extra lengths
        Put(Fields, 20, 2);
        Put(Fields, 0, 2 + 2 + 4 + 4 + 4 + 4);
        Put(Fields, static_cast<Cardinal>(Name.size()), 2);
        Put(Fields, 0, 2);
        Put(Local, 0x04034B50, 4);
        Local += Fields + Name;
        Put(Central, 0x02014B50, 4);
        Put(Central, 0x031E, 2);
        Central += Fields;
        Put(Central, 0, 2 + 2 + 2 + 4); // comment, disk, internal and external attributes
        Put(Central, Offset, 4);
        Central += Name;
    }
    std::string End;
    Put(End, 0x06054B50, 4);
    Put(End, 0, 4);
    Put(End, Count, 2);
    Put(End, Count, 2);
    Put(End, static_cast<Cardinal>(Central.size()), 4);
    Put(End, static_cast<Cardinal>(Local.size()), 4);
    Put(End, 0, 2);
    const std::string All = Local + Central + End;
    return TBytes(All.begin(), All.end());
}

// Regression: a writer without ZIP64 that writes more than 65,535 entries stores their count
// wrapped (70,000 as 4,464); the reader stopped at the count and extracted part of the archive as
// if it were all of it. An end record counting 0 over a directory of one extracted nothing, also
// without a word. A central directory with bytes left after the counted entries is refused.
TEST_F(ZipFileTest, ADirectoryLongerThanItsCountIsRefused) {
    struct TCountCase {
        const char* What;
        int Entries;
        Word Count;
    };
    const TCountCase Cases[] = {
        {"70,000 entries counted as 4,464", 70000, static_cast<Word>(70000 & 0xFFFF)},
        {"one entry counted as none", 1, 0},
        {"three entries counted as two", 3, 2},
    };
    for (const TCountCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TZipBytesPtr Stream(New<TBytesStream>(ZipOfEmptyEntries(Case.Entries, Case.Count)));
        TZipPtr Zip(New<TZipFile>());
        try {
            Zip->Open(Stream.get(), zmRead);
            Zip->ExtractAll(Utf8ToUtf16((Folder / "target").string()));
            ADD_FAILURE() << "read " << Zip->FileCount() << " entries";
        } catch (const EZipException& Error) {
            EXPECT_EQ(Utf16ToUtf8(Error.Message()),
                      "Zip archive: the central directory holds more than the " + std::to_string(Case.Count) +
                          " entries its end record counts (archives of more than 65,535 entries are not read)");
        }
        EXPECT_TRUE(Tree().empty()) << "nothing was extracted";
    }
    // The same archives with their true counts are read whole.
    TZipPtr Zip = OpenRead(ZipOfEmptyEntries(3, 3));
    EXPECT_EQ(Zip->FileCount(), 3);
    EXPECT_EQ(Zip->FileName(2), u"e2");
}

TEST_F(ZipFileTest, ArchivesBeyondTheZip32LimitsAreRefused) {
    TZipBytesPtr Out(New<TBytesStream>());
    TZipPtr Zip(New<TZipFile>());
    Zip->Open(Out.get(), zmWrite);
    TZipBytesPtr Empty(New<TBytesStream>());
    for (int I = 0; I < 65535; ++I) {
        Zip->Add(*Empty, u"e" + IntToStr(I), zcStored);
    }
    EXPECT_THROW(Zip->Add(*Empty, u"one too many", zcStored), EZipException);
    TOwnedPtr<THugeZipSource> Huge(New<THugeZipSource>());
    const Int64 Before = Out->Size();
    EXPECT_THROW(Zip->Add(*Huge, u"huge"), EZipException);
    EXPECT_EQ(Out->Size(), Before) << "refused before anything was written";
    Zip->Close();
    TZipPtr Back = OpenRead(Out->Bytes());
    EXPECT_EQ(Back->FileCount(), 65535);
    EXPECT_EQ(Back->FileName(65534), u"e65534");

    // An archive with ZIP64 records (a locator before the end record) is refused when opened. Small
    // archives have them too (a writer that streams cannot know the sizes in advance): the message
    // names the records, not a size the archive does not have.
    TBytes Small = ZipArchiveOf({{u"a", "a"}});
    TBytes Locator(20, 0);
    PutZipField(Locator, 0, 0x07064B50, 4);
    const std::size_t EndAt = Small.size() - 22;
    Small.insert(Small.begin() + static_cast<std::ptrdiff_t>(EndAt), Locator.begin(), Locator.end());
    TZipBytesPtr Stream(New<TBytesStream>(Small));
    TZipPtr Zip64(New<TZipFile>());
    try {
        Zip64->Open(Stream.get(), zmRead);
        ADD_FAILURE() << "a ZIP64 archive opened";
    } catch (const EZipException& Error) {
        EXPECT_EQ(Utf16ToUtf8(Error.Message()), "Zip archive: ZIP64 records are not supported");
    }
}

} // namespace
} // namespace kx
