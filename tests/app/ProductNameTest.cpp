// Tests of the product name: the last-dot cut of file names and the fallbacks from ProductName to
// OriginalFilename to the file's own name, a file without a version block included.
#include "app/ProductName.h"

#include "AppTestSupport.h"
#include "platform/sys/FileTime.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kx {
namespace {

TEST(ProductNameTest, FileNameLosesFolderAndTheExtensionAfterItsLastDot) {
    const struct {
        const char16_t* Path;
        const char16_t* Name;
    } Cases[] = {
        {u"/usr/bin/kestrix", u"kestrix"},  {u"/opt/Kestrix.exe", u"Kestrix"},
        {u"Kestrix 2.1", u"Kestrix 2"},     {u"a.b.c", u"a.b"},
        {u"name.d\\file", u"name.d\\file"}, // a backslash after the dot: no extension
        {u"disk.x:", u"disk.x:"},           {u"", u""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Path));
        EXPECT_EQ(FileNameWithoutPathAndExt(Case.Path), Case.Name);
    }
}

TEST(ProductNameTest, FallsBackFromProductNameToOriginalNameToFileName) {
    test::StartUnitsOnce();
    const auto Folder = test::ScratchFolder("product");
    const struct {
        std::vector<std::pair<std::u16string, std::u16string>> Strings;
        const char16_t* Expected;
        const char* What;
    } Cases[] = {
        {{{u"ProductName", u"Editor 1.5"}, {u"OriginalFilename", u"orig.exe"}}, u"Editor 1", "product name, cut"},
        {{{u"ProductName", u""}, {u"OriginalFilename", u"orig.exe"}}, u"orig", "original file name"},
        {{{u"Comments", u"none"}}, u"tool.v2", "the file's own name"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TVersionBlockSpec Spec;
        Spec.Strings = Case.Strings;
        test::WriteElfWithVersionBlock(Folder / "tool.v2.bin", BuildVersionBlock(Spec));
        EXPECT_EQ(ProductNameOfFile(test::ToString(Folder / "tool.v2.bin")), Case.Expected);
    }
}

// A program file without a version block used to stop the start-up while the settings were
// opened; now its file name stands in for the product name.
TEST(ProductNameTest, AProgramWithoutVersionBlockIsNamedAfterItsFile) {
    test::StartUnitsOnce();
    EXPECT_EQ(ProductNameOfExe(), u"kx_app_tests");
    const auto Text = test::ScratchFolder("plain") / "notes.v3.txt";
    std::ofstream(Text) << "text";
    EXPECT_EQ(ProductNameOfFile(test::ToString(Text)), u"notes.v3");
    EXPECT_EQ(ProductNameOfFile(Utf8ToUtf16(test::KestrixProgramFile())), u"Kestrix");
}

// Regression: a version section that points past the end of the program file raised a read error
// that escaped the fallback and stopped the start-up.
TEST(ProductNameTest, AVersionBlockPastTheFilesEndFallsBackToTheFileName) {
    test::StartUnitsOnce();
    const auto File = test::ScratchFolder("cut") / "tool.v4.bin";
    TVersionBlockSpec Spec;
    Spec.Strings = {{u"ProductName", u"Editor"}};
    test::WriteElfWithVersionBlock(File, BuildVersionBlock(Spec));
    std::fstream Elf(File, std::ios::binary | std::ios::in | std::ios::out);
    std::uint64_t Headers = 0;
    Elf.seekg(40);
    Elf.read(reinterpret_cast<char*>(&Headers), sizeof Headers); // ELF64 is little-endian here
    const std::uint64_t PastTheEnd = std::filesystem::file_size(File) - 8;
    Elf.seekp(static_cast<std::streamoff>(Headers + 2 * 64 + 24)); // the version section's file offset
    Elf.write(reinterpret_cast<const char*>(&PastTheEnd), sizeof PastTheEnd);
    Elf.close();
    EXPECT_EQ(ProductNameOfFile(test::ToString(File)), u"tool.v4");
}

// A file is present; a folder, a FIFO, a device or a loop of links is no file but takes the name,
// and the lookup finds it, so whoever asked can refuse it by name rather than pass it over.
// Regression: a loop of links was taken for no name at all.
TEST(FileTimeTest, PresenceAndCaseInsensitiveLookup) {
    const auto Folder = test::ScratchFolder("presence");
    std::ofstream(Folder / "SMS.INI") << "x";
    std::filesystem::create_directories(Folder / "dir");
    ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", Folder / "device");
    std::filesystem::create_symlink(Folder / "none", Folder / "dangling");
    std::filesystem::create_symlink("loop", Folder / "loop");
    struct PresenceCase {
        const char* Name;
        bool Present;
        bool Taken;
    };
    const PresenceCase Cases[] = {
        {"SMS.INI", true, true},    {"dir", false, true},   {"fifo", false, true}, {"device", false, true},
        {"dangling", false, false}, {"none", false, false}, {"loop", false, true},
    };
    for (const PresenceCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(FileIsPresent(test::ToString(Folder / Case.Name)), Case.Present);
        EXPECT_EQ(PathIsTaken(test::ToString(Folder / Case.Name)), Case.Taken);
    }
    EXPECT_FALSE(FileIsPresent(u""));
    EXPECT_FALSE(PathIsTaken(u""));
    EXPECT_EQ(FindFileIgnoringCase(test::ToString(Folder), u"sms.ini"), u"SMS.INI");
    EXPECT_EQ(FindFileIgnoringCase(test::ToString(Folder), u"DIR"), u"dir");
    EXPECT_EQ(FindFileIgnoringCase(test::ToString(Folder), u"FIFO"), u"fifo");
    EXPECT_EQ(FindFileIgnoringCase(test::ToString(Folder), u"LOOP"), u"loop");
    EXPECT_EQ(FindFileIgnoringCase(test::ToString(Folder), u"NONE"), u"");
}

} // namespace
} // namespace kx
