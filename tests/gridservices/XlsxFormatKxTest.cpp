// XlsxFormatKxTest.cpp: the zip-file provider over the platform's zip class, the provider class
// variable, and the built-in number formats. What other programs make of the archives is the zip
// interop test's (interop/zip-interop.py).
#include "gridservices/XlsxFormatKx.h"

#include "platform/classes/Stream.h"
#include "platform/classes/ZipFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;

using TXlsxProviderPtr = TOwnedPtr<TCustomFileZipingProviderKx>;
using TXlsxBytesPtr = TOwnedPtr<TBytesStream>;

// The name is UTF-16 as the provider takes it; the data is a plain byte string, so any content,
// line ends included, is compared byte for byte.
struct TZipSampleFile {
    String Name;
    std::string Data;
};

// Three files: a Cyrillic name, an empty one, and one that compresses well but not absurdly (the
// reader's default ratio limit is 1:1000).
std::vector<TZipSampleFile> ZipSampleFiles(std::size_t BigSize = 0x10000) {
    std::string Big(BigSize, ' ');
    // A fixed seed gives the same bytes in every run. The unsigned arithmetic wraps by definition,
    // so the generator needs no guard against overflow.
    unsigned Seed = 7;
    for (std::size_t I = 0; I < Big.size(); ++I) {
        Seed = Seed * 1103515245 + 12345;
        // Fourteen symbols carry about 3.8 bits per byte, so deflate brings the data to roughly
        // half. The higher bits are used because the low bits of such a generator repeat quickly.
        Big[I] = "0123456789;,\r\n"[(Seed >> 16) % 14];
    }
    return {{u"xl/Лист1.xml", "<лист/>"}, {u"docProps/empty.xml", ""}, {u"xl\\worksheets\\sheet1.xml", Big}};
}

void AddZipSampleFiles(TCustomFileZipingProviderKx& Provider, const std::vector<TZipSampleFile>& Files) {
    for (const TZipSampleFile& File : Files) {
        // Each stream lives for one turn of the loop, so the provider must have taken the bytes by
        // the time AddFile returns.
        TXlsxBytesPtr Data(New<TBytesStream>(TBytes(File.Data.begin(), File.Data.end())));
        Provider.AddFile(*Data, File.Name);
    }
}

// Reads every entry of an archive back and compares it with Files ('\' read as '/').
void ExpectZipArchiveHolds(TStream& Archive, const std::vector<TZipSampleFile>& Files) {
    TOwnedPtr<TZipFile> Zip(New<TZipFile>());
    Zip->Open(&Archive, zmRead);
    // Guards the indexing of Files below. A fatal check leaves only this helper, so the calling
    // test goes on after it.
    ASSERT_EQ(Zip->FileCount(), static_cast<int>(Files.size()));
    for (int I = 0; I < Zip->FileCount(); ++I) {
        String Name = Files[I].Name;
        std::replace(Name.begin(), Name.end(), u'\\', u'/');
        SCOPED_TRACE(Utf16ToUtf8(Name));
        // Compared by position, so the entries must also keep the order in which they were added.
        EXPECT_EQ(Zip->FileName(I), Name);
        EXPECT_EQ(Zip->FileInfo(I).CompressionMethod, zcDeflate);
        TXlsxBytesPtr Out(New<TBytesStream>());
        Zip->Read(I, *Out);
        const TBytes Bytes = Out->Bytes();
        // Compared as a condition so that a mismatch does not print both strings, which can be
        // megabytes long.
        EXPECT_TRUE(std::string(Bytes.begin(), Bytes.end()) == Files[I].Data);
    }
}

class XlsxFormatKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitXlsxFormatUnit();
        // The process id keeps test processes running side by side out of each other's folders.
        Folder = fs::temp_directory_path() / ("kx_xlsx_test_" + std::to_string(::getpid()));
        // An earlier process with the same id may have left files, and the listings below must
        // start from an empty folder.
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override {
        fs::remove_all(Folder);
        DoneXlsxFormatUnit();
    }

    // Goes through the class variable, so a test gets whatever provider class is set at that
    // moment.
    static TXlsxProviderPtr NewProvider() { return TXlsxProviderPtr(FileZipingProviderClass()->CreateInstance()); }
    // Opened as binary to keep the bytes as they are. A file that cannot be opened reads as an
    // empty string.
    static std::string ReadFile(const fs::path& Path) {
        std::ifstream In(Path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    }
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::vector<std::string> Listing() const {
        std::vector<std::string> Names;
        for (const auto& Entry : fs::directory_iterator(Folder)) {
            Names.push_back(Entry.path().filename().string());
        }
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    fs::path Folder;
};

TEST_F(XlsxFormatKxTest, InMemoryArchiveIsCopiedCompleteToTheStream) {
    TXlsxProviderPtr Provider = NewProvider();
    const std::vector<TZipSampleFile> Files = ZipSampleFiles(10 << 20);
    // An empty name asks for an archive in memory; the stream returned is the one the provider
    // works on until it is finalized.
    TStream* Stream = Provider->InitZipFile(u"");
    ASSERT_NE(Stream, nullptr);
    EXPECT_EQ(static_cast<TSystemZipFileProviderKx&>(*Provider).Stream(), Stream);
    AddZipSampleFiles(*Provider, Files);
    TXlsxBytesPtr Target(New<TBytesStream>());
    Provider->FinalizeZipFile(*Target);
    EXPECT_EQ(static_cast<TSystemZipFileProviderKx&>(*Provider).Stream(), nullptr) << "idle again";
    ExpectZipArchiveHolds(*Target, Files);
    // The large file alone is 10,485,760 bytes, so staying under 6,291,456 cannot be met by
    // storing it uncompressed.
    EXPECT_LT(Target->Size(), 6 << 20) << "the files are deflated";
}

TEST_F(XlsxFormatKxTest, FileArchiveAppearsOnlyWhenFinalized) {
    const fs::path Target = Folder / "book.xlsx";
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the provider starts.
    std::ofstream(Target, std::ios::binary) << "previous book";
    const std::vector<TZipSampleFile> Files = ZipSampleFiles();
    TXlsxProviderPtr Provider = NewProvider();
    Provider->InitZipFile(Utf8ToUtf16(Target.string()));
    AddZipSampleFiles(*Provider, Files);
    // Read while the new archive is open and already holds its files.
    EXPECT_EQ(ReadFile(Target), "previous book") << "replaced only by a complete archive";
    Provider->FinalizeZipFile();
    EXPECT_EQ(Listing(), std::vector<std::string>{"book.xlsx"}) << "no temporary file stays";
    TOwnedPtr<TFileStream> File(New<TFileStream>(Utf8ToUtf16(Target.string()), fmOpenRead));
    ExpectZipArchiveHolds(*File, Files);

    // Finalized into a stream, the file is written as well.
    const fs::path Second = Folder / "second.zip";
    // The same provider is started again, so finalizing must have returned it to its idle state.
    Provider->InitZipFile(Utf8ToUtf16(Second.string()));
    AddZipSampleFiles(*Provider, {Files[0]});
    TXlsxBytesPtr Copy(New<TBytesStream>());
    Provider->FinalizeZipFile(*Copy);
    const TBytes CopyBytes = Copy->Bytes();
    // The file and the stream must hold identical bytes, not merely the same entries.
    EXPECT_EQ(ReadFile(Second), std::string(CopyBytes.begin(), CopyBytes.end()));
}

TEST_F(XlsxFormatKxTest, SecondInitRaisesAndTheFirstArchiveStaysUsable) {
    TXlsxProviderPtr Provider = NewProvider();
    TStream* Stream = Provider->InitZipFile(u"");
    AddZipSampleFiles(*Provider, {{u"one.txt", "1"}});
    // Both kinds of archive are tried, since a second start must be refused whether or not it
    // names a file.
    for (const String& Name : {String(), Utf8ToUtf16((Folder / "other.zip").string())}) {
        try {
            Provider->InitZipFile(Name);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), u"ZipFile is already Initialized.");
        }
    }
    // The refused calls must not have replaced or dropped the open stream; the file added next has
    // to join the first one.
    EXPECT_EQ(static_cast<TSystemZipFileProviderKx&>(*Provider).Stream(), Stream);
    AddZipSampleFiles(*Provider, {{u"two.txt", "2"}});
    TXlsxBytesPtr Target(New<TBytesStream>());
    Provider->FinalizeZipFile(*Target);
    ExpectZipArchiveHolds(*Target, {{u"one.txt", "1"}, {u"two.txt", "2"}});
    EXPECT_TRUE(Listing().empty()) << "the refused file name was never created";
}

// Freeing an open provider frees the archive without closing it. Written straight into the target
// file, that left a half-written archive under the target's name and had already emptied an
// existing file; written beside it, the target is never touched.
TEST_F(XlsxFormatKxTest, FreedWhileOpenLeavesNoFileAndAnExistingOneWhole) {
    const fs::path Existing = Folder / "existing.xlsx";
    std::ofstream(Existing, std::ios::binary) << "the book before";
    // The provider goes out of scope at the end of each turn without being finalized. One target
    // exists beforehand and the other does not.
    for (const fs::path& Target : {Existing, Folder / "new.xlsx"}) {
        SCOPED_TRACE(Target.filename().string());
        TXlsxProviderPtr Provider = NewProvider();
        Provider->InitZipFile(Utf8ToUtf16(Target.string()));
        AddZipSampleFiles(*Provider, ZipSampleFiles());
    }
    EXPECT_EQ(ReadFile(Existing), "the book before");
    // The exact listing also rules out a leftover temporary file from either turn.
    EXPECT_EQ(Listing(), std::vector<std::string>{"existing.xlsx"});
}

TEST_F(XlsxFormatKxTest, AddFileRefusesNamesThatLeaveTheArchiveFolder) {
    TXlsxProviderPtr Provider = NewProvider();
    Provider->InitZipFile(u"");
    TXlsxBytesPtr Data(New<TBytesStream>());
    // An empty name, an absolute path, a drive letter, and climbs with either slash.
    // "xl/../../x.xml" goes one folder down and two up, so it ends above the root even though it
    // starts inside.
    const String Refused[] = {u"", u"/etc/passwd", u"C:\\book.xml", u"xl/../../x.xml", u"..\\x.xml"};
    for (const String& Name : Refused) {
        SCOPED_TRACE(Utf16ToUtf8(Name));
        EXPECT_THROW(Provider->AddFile(*Data, Name), EZipException);
    }
    // A refusal must leave the archive open for further files. The final comparison expects one
    // entry, so a refused name must not leave one behind.
    AddZipSampleFiles(*Provider, {{u"xl\\ok.xml", "ok"}});
    TXlsxBytesPtr Target(New<TBytesStream>());
    Provider->FinalizeZipFile(*Target);
    ExpectZipArchiveHolds(*Target, {{u"xl/ok.xml", "ok"}});
}

TEST_F(XlsxFormatKxTest, ProviderClassIsTheSystemOneAndCanBeReplaced) {
    // Provider classes are compared by address, so each must have a single record that stays in
    // place.
    const TFileZipingProviderClass System = &TSystemZipFileProviderKx::ProviderClass();
    ASSERT_EQ(FileZipingProviderClass(), System);
    EXPECT_EQ(&System->Class, &TSystemZipFileProviderKx::StaticClass());
    TXlsxProviderPtr Provider = NewProvider();
    EXPECT_TRUE(Provider->InheritsFrom(TSystemZipFileProviderKx::StaticClass()));

    const TFileZipingProviderClass Base = &TCustomFileZipingProviderKx::ProviderClass();
    // The base class has nothing to create and gives null instead of raising.
    EXPECT_EQ(Base->CreateInstance(), nullptr);
    // The setter returns the class it replaces, so the second call both checks that and puts the
    // system class back.
    EXPECT_EQ(SetFileZipingProviderClass(Base), System);
    EXPECT_EQ(SetFileZipingProviderClass(System), Base);
    DoneXlsxFormatUnit();
    EXPECT_EQ(FileZipingProviderClass(), nullptr);
    // Brings the unit back up, because TearDown shuts it down once more.
    InitXlsxFormatUnit();
}

TEST_F(XlsxFormatKxTest, BuiltInNumberFormatsAsTranscribed) {
    struct TFormatCase {
        int Id;
        const char16_t* Format;
    };
    const TFormatCase Cases[] = {
        {0, u""},       {1, u"0"},       {14, u"mm-dd-yy"}, {22, u"m/d/yy h:nn"}, {37, u"#,##0; (#,##0)"},
        {45, u"nn:ss"}, {47, u"nnss.0"}, {49, u"@"}};
    for (const TFormatCase& Case : Cases) {
        SCOPED_TRACE(Case.Id);
        EXPECT_EQ(XlsxBuiltInNumberFormat(Case.Id), Case.Format);
    }
    // The ids the table leaves without a format.
    int Empty = 0;
    for (int Id = 0; Id < XlsxBuiltInNumberFormatCount; ++Id) {
        // Counts to 1 + 4 + 14 + 4 = 23 ids, the total checked after the loop. Testing in both
        // directions catches a missing format as well as an unexpected one.
        const bool Unlisted = Id == 0 || (Id >= 5 && Id <= 8) || (Id >= 23 && Id <= 36) || (Id >= 41 && Id <= 44);
        EXPECT_EQ(XlsxBuiltInNumberFormat(Id).empty(), Unlisted) << Id;
        Empty += XlsxBuiltInNumberFormat(Id).empty() ? 1 : 0;
    }
    EXPECT_EQ(Empty, 23);
}

} // namespace
} // namespace kx
