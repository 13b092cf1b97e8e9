// Tests of the version reader: files without a block, and the block's odd corners (short table keys, binary values,
// zero fill, several tables, version-text parts).
#include "platform/sys/FileVersionInfo.h"

#include "platform/sys/FileTime.h"

#include "platform/classes/Strings.h"
#include "tests/platform/SysTestSupport.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Every block is read through a real file on disk, so a test that uses ReadBlock covers finding
// the block in the ELF file as well as parsing it. Info holds one reader at a time, which lets a
// test call ReadBlock once and then question Info.
class FileVersionInfoTest : public ::testing::Test {
protected:
    void SetUp() override { test::StartSysUnitsOnce(); }

    // Reads Block as the version block of a small ELF file.
    TSysFileVersionInfo* ReadBlock(const std::string& Block) {
        // The same path is rewritten on each call. The new reader is built before reset runs, so
        // when its constructor throws, reset is never reached and Info keeps what it held.
        const auto File = test::SysScratchFolder("version") / "program";
        test::WriteElfWithVersionBlock(File, Block);
        Info.reset(New<TSysFileVersionInfo>(test::ToString(File)));
        return Info.get();
    }

    static TVersionBlockSpec Spec() {
        TVersionBlockSpec S;
        S.FileVersion[0] = 1;
        S.FileVersion[1] = 2;
        S.FileVersion[2] = 3;
        S.FileVersion[3] = 4;
        S.Strings = {{u"ProductName", u"Widget"}, {u"FileVersion", u"1.2.3.4"}, {u"Comments", u"hello"}};
        return S;
    }

    TOwnedPtr<TSysFileVersionInfo> Info;
};

TEST_F(FileVersionInfoTest, FilesWithoutABlockAreRefusedWithTheirMessages) {
    const auto Text = test::SysScratchFolder("noblock") / "notes.txt";
    std::ofstream(Text) << "no version here";
    const struct {
        String File;
        String Message;
    } Cases[] = {
        {ProgramFileName(), u"File contains no version information"},
        {test::ToString(Text), u"File contains no version information"},
        {u"/no/such/file", u"The file /no/such/file does not exist"},
    };
    // Both entry points get each file: the constructor must throw with the exact message, while
    // ReadFixedFileInfo reports the same failure by returning false.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.File));
        try {
            New<TSysFileVersionInfo>(Case.File)->Free();
            ADD_FAILURE() << "no error";
        } catch (const ESysFileVersionInfoError& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
        TVSFixedFileInfo Fixed;
        EXPECT_FALSE(ReadFixedFileInfo(Case.File, Fixed));
    }
}

TEST_F(FileVersionInfoTest, ReadsTextsFixedInformationAndFlags) {
    TVersionBlockSpec S = Spec();
    S.FileFlags = 0x03 | 0x40; // the bit outside the mask is dropped
    ReadBlock(BuildVersionBlock(S));
    EXPECT_EQ(Info->ProductName(), u"Widget");
    // Key number 9 and the named getter must reach the same text. CompanyName is absent from the
    // block and reads as empty text, not as an error.
    EXPECT_EQ(Info->VersionKeyValue(9), u"Widget");
    EXPECT_EQ(Info->CompanyName(), u"");
    EXPECT_EQ(Info->BinFileVersion(), u"1.2.3.4");
    EXPECT_EQ(Info->FileVersionMajor(), u"1");
    EXPECT_EQ(Info->FileVersionBuild(), u"4");
    EXPECT_EQ(Info->FileFlags(), (TFileFlags{TFileFlag::ffDebug, TFileFlag::ffPreRelease}));
    EXPECT_EQ(Info->Items()->Count(), 3);
}

TEST_F(FileVersionInfoTest, AShortTableKeyStandsForEnglishAndWesternCodePage) {
    TVersionBlockSpec S = Spec();
    // A full key such as 040904E4 has eight hex digits, four for the language and four for the
    // code page. This one has six characters, so it cannot be split that way.
    S.TableKey = u"0x0409";
    ReadBlock(BuildVersionBlock(S));
    ASSERT_EQ(Info->LanguageCount(), 1);
    EXPECT_EQ(Info->Languages(0).LangId, 0x0409);
    EXPECT_EQ(Info->Languages(0).CodePage, 0x04E4);
}

TEST_F(FileVersionInfoTest, BinaryValuesReadAsDollarHex) {
    // Two bytes 34 12, then the two zero bytes of alignment: "$" and the word, two digits a byte.
    TVersionNode Data{u"SpecialBuild", 0, std::string("\x34\x12", 2), {}};
    TVersionNode Table{u"040904E4", 1, {}, {VersionTextNode(u"ProductName", u"P"), Data}};
    // The tree is put together by hand with StringFileInfo as the root's only child. No
    // translation list exists in it, hence the TranslationCount of 0 below.
    TVersionNode Root{u"VS_VERSION_INFO", 0, EncodeFixedFileInfo(Spec()), {{u"StringFileInfo", 1, {}, {Table}}}};
    ReadBlock(EncodeVersionNode(Root));
    EXPECT_EQ(Info->SpecialBuild(), u"$1234");
    EXPECT_EQ(Info->TranslationCount(), 0);
}

TEST_F(FileVersionInfoTest, BrokenBlocksContainNoVersionInformation) {
    const std::string Good = BuildVersionBlock(Spec());
    std::string WrongRoot = Good;
    // Three 16-bit words (length, value length, type) come before the key, so the key starts at
    // byte 6.
    WrongRoot[6] = 'X'; // the root key's first letter
    std::string WrongSignature = Good;
    // The key's 15 letters and terminator take 32 bytes from offset 6 and end at 38; padding to a
    // multiple of four puts the fixed information, which begins with its signature, at 40.
    WrongSignature[40] = 0;
    std::string NoiseAfterZeroFill = Good + std::string(8, '\0') + "x";
    // The root's length word, low byte first, must count the nine added bytes. With the old length
    // the noise would lie outside the block and would not test the zero-fill rule.
    NoiseAfterZeroFill[0] = static_cast<char>(NoiseAfterZeroFill.size() & 0xFF);
    NoiseAfterZeroFill[1] = static_cast<char>(NoiseAfterZeroFill.size() >> 8);
    const struct {
        std::string Block;
        const char* What;
    } Cases[] = {{WrongRoot, "root key"},
                 {WrongSignature, "fixed information signature"},
                 {NoiseAfterZeroFill, "non-zero byte after zero fill"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_THROW(ReadBlock(Case.Block), ESysFileVersionInfoError);
    }
    // The counterpart of the noise case: the same eight zeros, counted in the length but with
    // nothing after them, are accepted.
    std::string ZeroFill = Good + std::string(8, '\0');
    ZeroFill[0] = static_cast<char>(ZeroFill.size() & 0xFF);
    ZeroFill[1] = static_cast<char>(ZeroFill.size() >> 8);
    EXPECT_EQ(ReadBlock(ZeroFill)->ProductName(), u"Widget");
}

TEST_F(FileVersionInfoTest, LanguageIndexSelectsTheTable) {
    // Each key gives its table's language and code page: 041904E3 is language 0x0419 with code
    // page 0x04E3. Without a call to SetLanguageIndex the first table is used.
    TVersionNode First{u"040904E4", 1, {}, {VersionTextNode(u"ProductName", u"English")}};
    TVersionNode Second{u"041904E3", 1, {}, {VersionTextNode(u"ProductName", u"Русский")}};
    TVersionNode Root{
        u"VS_VERSION_INFO", 0, EncodeFixedFileInfo(Spec()), {{u"StringFileInfo", 1, {}, {First, Second}}}};
    ReadBlock(EncodeVersionNode(Root));
    ASSERT_EQ(Info->LanguageCount(), 2);
    EXPECT_EQ(Info->ProductName(), u"English");
    Info->SetLanguageIndex(1);
    EXPECT_EQ(Info->ProductName(), u"Русский");
    EXPECT_EQ(Info->Languages(1).LangId, 0x0419);
    try {
        // Two tables allow the indexes 0 and 1. The refused call must leave the earlier choice of
        // 1 in place.
        Info->SetLanguageIndex(2);
        ADD_FAILURE() << "no error";
    } catch (const ESysFileVersionInfoError& E) {
        EXPECT_EQ(E.Message(), u"Illegal language index");
    }
    EXPECT_EQ(Info->LanguageIndex(), 1);
}

TEST(VersionTextPartTest, PartsAfterCommasBecomeDots) {
    // Major is the text before the first separator and Build the text after the last one, so "1.2"
    // gives Build 2 and leaves the two middle parts empty. Without a separator, as in "7", all
    // four are empty. Blanks after commas are dropped.
    const struct {
        const char16_t* Version;
        const char16_t* Major;
        const char16_t* Minor;
        const char16_t* Release;
        const char16_t* Build;
    } Cases[] = {
        {u"1.2", u"1", u"", u"", u"2"},
        {u"1,2,3,4", u"1", u"2", u"3", u"4"},
        {u"1, 2, 3, 4", u"1", u"2", u"3", u"4"},
        {u"7", u"", u"", u"", u""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Version));
        EXPECT_EQ(VersionTextPart(Case.Version, 0), Case.Major);
        EXPECT_EQ(VersionTextPart(Case.Version, 1), Case.Minor);
        EXPECT_EQ(VersionTextPart(Case.Version, 2), Case.Release);
        EXPECT_EQ(VersionTextPart(Case.Version, 3), Case.Build);
    }
}

} // namespace
} // namespace kx
