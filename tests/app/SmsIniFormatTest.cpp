// Tests of the device file's text rules: line classes, key slots, standard comments, the reading
// state machine, TIME and DAYS, numbered headers, the replace-by-rename write and the file stamp.
#include "app/SmsIniFormat.h"

#include "AppTestSupport.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace kx {
namespace {

struct LineCase {
    const char16_t* Line;
    TSmsIniLineKind Kind;
    const char16_t* Text;
    const char16_t* Key;
    const char16_t* Value;
};

constexpr LineCase LineCases[] = {
    {u"  ;  a remark  ", TSmsIniLineKind::Comment, u"a remark", u"", u""},
    {u";", TSmsIniLineKind::Comment, u"", u"", u""},
    {u"[TEL 5]", TSmsIniLineKind::Header, u"TEL 5", u"", u""},
    {u"\t[ odd ]\r", TSmsIniLineKind::Header, u" odd ", u"", u""},
    {u"[]", TSmsIniLineKind::Header, u"", u"", u""},
    {u"[open", TSmsIniLineKind::Other, u"", u"", u""},
    {u"NUMBER=+7=1", TSmsIniLineKind::KeyLine, u"", u"NUMBER", u"+7=1"},
    {u"NUMBER = x", TSmsIniLineKind::KeyLine, u"", u"NUMBER ", u" x"},
    {u"=v", TSmsIniLineKind::KeyLine, u"", u"", u"v"},
    {u"no equals sign", TSmsIniLineKind::Other, u"", u"", u""},
    {u"   ", TSmsIniLineKind::Other, u"", u"", u""},
};

TEST(SmsIniFormatTest, ClassifiesTrimmedLines) {
    for (const LineCase& Case : LineCases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Line));
        const TSmsIniLine Line = ClassifySmsIniLine(Case.Line);
        EXPECT_EQ(Line.Kind, Case.Kind);
        EXPECT_EQ(Line.Text, Case.Text);
        EXPECT_EQ(Line.Key, Case.Key);
        EXPECT_EQ(Line.Value, Case.Value);
    }
}

TEST(SmsIniFormatTest, KeepsAtMost255CharactersOfAValue) {
    const String Long(300, u'x');
    EXPECT_EQ(ClassifySmsIniLine(u"PATTERN=" + Long).Value, String(255, u'x'));
}

struct SlotCase {
    const char16_t* Section;
    const char16_t* Key;
    int Slot;
};

constexpr SlotCase SlotCases[] = {
    {u"TEL", u"NUMBER", 1},
    {u"TEL", u"number", -1},
    {u"TEL", u"NUMBER ", -1},
    {u"BALANCE", u"NUMBER", 1},
    {u"BALANCE", u"SEND", 2},
    {u"BALANCE", u"ANSWER", 3},
    {u"BALANCE", u"DEBTANSWER", 4},
    {u"BALANCE", u"PATTERN", -1},
    {u"MESSAGE", u"PATTERN", 1},
    {u"MESSAGE", u"TELIDS", 2},
    {u"UNKNOWN COMMAND", u"PATTERN", 1},
    {u"UNKNOWN COMMAND", u"TELIDS", -1}, // the replies have no telephones
    {u"CONFIRM COMMAND", u"TELIDS", -1},
    {u"WEEKTIMER", u"TIME", 1},
    {u"WEEKTIMER", u"DAYS", 2},
    {u"WEEKTIMER", u"PATTERN", -1},
    {u"OTHER", u"PATTERN", -1},
};

TEST(SmsIniFormatTest, KeysFillTheirSectionsSlotsWithExactCase) {
    for (const SlotCase& Case : SlotCases) {
        SCOPED_TRACE(Utf16ToUtf8(String(Case.Section) + u"/" + Case.Key));
        EXPECT_EQ(SmsIniSlot(Case.Section, Case.Key), Case.Slot);
    }
}

TEST(SmsIniFormatTest, RecognisesStandardCommentsIgnoringLatinCaseOnly) {
    for (int I = 0; I < SmsIniStandardCommentCount; ++I) {
        SCOPED_TRACE(I);
        EXPECT_TRUE(IsStandardComment(SmsIniStandardComment(I)));
        EXPECT_TRUE(IsStandardComment(u";  " + SmsIniStandardComment(I) + u" "));
    }
    EXPECT_TRUE(IsStandardComment(u"конфигурационный файл для KORVAN varnik-310") == false);
    EXPECT_TRUE(IsStandardComment(u"Конфигурационный файл для KORVAN varnik-310"));
    EXPECT_TRUE(IsStandardComment(u""));
    EXPECT_FALSE(IsStandardComment(u"Директор"));
}

std::vector<TSmsIniSection> Read(std::initializer_list<const char16_t*> Lines) {
    TStringList* List = New<TStringList>();
    for (const char16_t* Line : Lines) {
        List->Add(Line);
    }
    std::vector<TSmsIniSection> Sections = ReadSmsIniSections(*List);
    List->Free();
    return Sections;
}

TEST(SmsIniFormatTest, CommentsBeforeAHeaderBecomeItsRemark) {
    const auto Sections = Read({u"NUMBER=+1", u"; first", u"; ", u"; second", u"[tel 3]", u"; next one", u"NUMBER=+71",
                                u"NUMBER=+72", u"[Message m07]", u"PATTERN=a", u"; dropped"});
    ASSERT_EQ(Sections.size(), 2u);
    EXPECT_EQ(Sections[0].Name, u"TEL");
    EXPECT_EQ(Sections[0].Params[0], u"3");
    EXPECT_EQ(Sections[0].Params[1], u"+72") << "a key given twice keeps its last value";
    EXPECT_EQ(Sections[0].Remark, (std::vector<String>{u"first", u"", u"second"})) << "an empty line is the remark's";
    EXPECT_EQ(Sections[0].Line, 5);
    EXPECT_EQ(Sections[1].Name, u"MESSAGE");
    EXPECT_EQ(Sections[1].Params[0], u"m07");
    EXPECT_EQ(Sections[1].Params[1], u"a");
    EXPECT_EQ(Sections[1].Remark, std::vector<String>{u"next one"});
}

TEST(SmsIniFormatTest, OnlyFourNamesTakeAnArgument) {
    const auto Sections = Read({u"[LOW BALANCE]", u"[Weektimer T3 x]", u"[UNKNOWN COMMAND]", u"[BALANCE 1]"});
    ASSERT_EQ(Sections.size(), 4u);
    EXPECT_EQ(Sections[0].Name, u"LOW BALANCE");
    EXPECT_EQ(Sections[0].Params[0], u"");
    EXPECT_EQ(Sections[1].Name, u"WEEKTIMER");
    EXPECT_EQ(Sections[1].Params[0], u"T3 x");
    EXPECT_EQ(Sections[2].Name, u"UNKNOWN COMMAND");
    EXPECT_EQ(Sections[3].Name, u"BALANCE 1");
}

// The loader's reading: the lines of the text (ended by CR LF, CR or LF, the last one by nothing)
// give the same sections as a list of those lines, less those that store nothing.
TEST(SmsIniFormatTest, StoredSectionsAreThoseOfTheLinesThatStoreSomething) {
    const String Text = u"; a\r[NOTE]\nNUMBER=+1\r\n; b\n[tel 3]\r\nNUMBER=+3\r[MESSAGE X01]\nPATTERN=x\n"
                        u"[message m2]\rPATTERN=p\r\n[MESSAGE]\r\n[BALANCE]\nSEND=#1#";
    const TSmsIniSections Sections(Text, true);
    std::vector<TSmsIniSection> Stored;
    for (std::size_t I = 0; I < Sections.Count(); ++I) {
        Stored.push_back(Sections.Section(I));
    }
    ASSERT_EQ(Stored.size(), 3u);
    EXPECT_EQ(Stored[0].Name, u"TEL");
    EXPECT_EQ(Stored[0].Params[1], u"+3");
    EXPECT_EQ(Stored[0].Remark, std::vector<String>{u"b"});
    EXPECT_EQ(Stored[0].Line, 5);
    EXPECT_EQ(Stored[1].Params[0], u"m2");
    EXPECT_EQ(Stored[1].Params[1], u"p");
    EXPECT_TRUE(Stored[1].Remark.empty());
    EXPECT_EQ(Stored[1].Line, 9);
    EXPECT_EQ(Stored[2].Name, u"BALANCE");
    EXPECT_EQ(Stored[2].Params[2], u"#1#");
    EXPECT_EQ(Stored[2].Line, 12);

    TStringList* List = New<TStringList>();
    List->SetText(Text);
    const std::vector<TSmsIniSection> All = ReadSmsIniSections(*List);
    List->Free();
    std::size_t Next = 0;
    for (const TSmsIniSection& Section : All) {
        SCOPED_TRACE(Section.Line);
        if (!SmsIniSectionStores(Section.Name, Section.Params[0])) {
            continue;
        }
        ASSERT_LT(Next, Stored.size());
        const TSmsIniSection& Same = Stored[Next++];
        EXPECT_EQ(Same.Name, Section.Name);
        EXPECT_EQ(Same.Line, Section.Line);
        EXPECT_EQ(Same.Remark, Section.Remark);
        for (int Slot = 0; Slot < SmsIniSlotCount; ++Slot) {
            EXPECT_EQ(Same.Params[Slot], Section.Params[Slot]);
        }
    }
    EXPECT_EQ(Next, Stored.size());
    EXPECT_EQ(All.size(), 6u);
}

void ExpectDropped(const TSmsIniSections& Sections, const std::vector<TSmsIniDropped>& Expected) {
    const std::vector<TSmsIniDropped> Dropped = Sections.Dropped();
    ASSERT_EQ(Dropped.size(), Expected.size());
    EXPECT_EQ(Sections.DroppedCount(), Expected.size());
    for (std::size_t I = 0; I < Dropped.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Dropped[I].Kind, Expected[I].Kind);
        EXPECT_EQ(Dropped[I].Header, Expected[I].Header);
        EXPECT_EQ(Dropped[I].Text, Expected[I].Text);
        EXPECT_EQ(Dropped[I].Line, Expected[I].Line);
        EXPECT_EQ(Dropped[I].LastLine, Expected[I].LastLine);
    }
}

// Whether the sections that store nothing are kept or skipped, the same parts are dropped: the
// loader skips them, and must still name them and the comments before them.
TEST(SmsIniFormatTest, TheSamePartsAreDroppedWhetherOrNotUnknownSectionsAreKept) {
    const String Text = u"KEY=1\n; a\r[NOTE]\nNUMBER=+1\nwords\r\n; b\n[tel 3]\r\nNAME=x\r[MESSAGE X01]\nPATTERN=x\n"
                        u"; c\n[POWERUP]\rPATTERN=p\r\n; d\n\n; e";
    const TSmsIniSections Skipped(Text, true);
    const TSmsIniSections Kept(Text, false);
    using K = TSmsIniDropKind;
    const std::vector<TSmsIniDropped> Expected = {
        {K::Key, u"", u"KEY", 1, 1},
        {K::CommentsBefore, u"[NOTE]", u"", 2, 2},
        {K::Section, u"[NOTE]", u"", 3, 3},
        {K::Key, u"[tel 3]", u"NAME", 8, 8},
        {K::Section, u"[MESSAGE X01]", u"", 9, 9},
        {K::CommentsBefore, u"[POWERUP]", u"", 11, 11},
        {K::CommentsAtEnd, u"[POWERUP]", u"", 14, 16},
    };
    for (const TSmsIniSections* Sections : {&Skipped, &Kept}) {
        SCOPED_TRACE(Sections == &Skipped ? "skipped" : "kept");
        ExpectDropped(*Sections, Expected);
    }
    EXPECT_EQ(Skipped.Section(0).Remark, std::vector<String>{u"b"});
}

// A value replaced by a later one, or cut at 255 characters, is dropped where a stored value loses
// it, once: each earlier value of a key given three times, every earlier single-value section
// whatever the case of its name; not the keys and arguments of a section already dropped whole.
TEST(SmsIniFormatTest, ValuesReplacedOrCutAreDroppedOnceWhereAStoredValueLosesThem) {
    const String Long(300, u'x');
    const String Unknown = u"[MESSAGE X" + Long + u"]";
    const String Message = u"[MESSAGE M1" + String(300, u' ') + u"]";
    const String Text = u"[TEL 1]\nNUMBER=+1\nNUMBER=+2\nNUMBER=+3\n[TEL 2]\nNUMBER=+4\n[BALANCE]\nSEND=*100#\n"
                        u"[balance]\nSEND=" +
                        Long + u"\n[BALANCE]\n[NOTE]\nPATTERN=a\nPATTERN=" + Long + u"\n" + Unknown + u"\n" + Message +
                        u"\nPATTERN=p\n";
    using K = TSmsIniDropKind;
    const std::vector<TSmsIniDropped> Expected = {
        {K::RepeatedKey, u"[TEL 1]", u"NUMBER", 2, 3},
        {K::RepeatedKey, u"[TEL 1]", u"NUMBER", 3, 4},
        {K::RepeatedSection, u"[BALANCE]", u"", 7, 9},
        {K::LongValue, u"[balance]", u"SEND", 10, 10},
        {K::RepeatedSection, u"[balance]", u"", 9, 11},
        {K::Section, u"[NOTE]", u"", 12, 12},
        {K::Section, Unknown, u"", 15, 15},
        {K::LongArgument, Message, u"", 16, 16},
    };
    ExpectDropped(TSmsIniSections(Text, true), Expected);
}

// A TELIDS list is cut only between entries: "1,12" of "1,123" would name telephone 12. Entries are
// separated by "," or blanks outside double quotes, as the platform's comma lists read them.
TEST(SmsIniFormatTest, AListLongerThanItsRoomKeepsWholeEntriesOnly) {
    struct Case {
        const char16_t* List;
        std::size_t Most;
        const char16_t* Kept;
    };
    const Case Cases[] = {
        {u"1,2,3,", 10, u"1,2,3,"},       {u"100,101,10", 10, u"100,101,10"}, {u"100,101,102", 10, u"100,101"},
        {u"100,101,102", 7, u"100,101"},  {u"1,12,1234,5", 10, u"1,12,1234"}, {u"1,2,123456789", 10, u"1,2"},
        {u"12345678901", 10, u""},        {u"1 2 ,3,45678", 10, u"1 2 ,3"},   {u"\"1,2\",345678", 10, u"\"1,2\""},
        {u"1,,,,,,,,,,,,,,,2", 10, u"1"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.List));
        const String List = C.List;
        const std::size_t Fit = SmsIniListFit(List, C.Most);
        EXPECT_EQ(List.substr(0, Fit), C.Kept);
    }

    // The 255th character is the "1" of "163": cut there, the list would name telephone 1.
    String List = u"7";
    for (int Id = 100; Id < 200; ++Id) {
        List += u"," + IntToStr(Id);
    }
    const String Text = u"[MESSAGE M01]\nTELIDS=" + List + u"\nPATTERN=p\n";
    const TSmsIniSections Sections(Text, true);
    ASSERT_EQ(List.substr(250, 6), u"162,16");
    EXPECT_EQ(Sections.Section(0).Params[2], List.substr(0, 253));
    ExpectDropped(Sections, {{TSmsIniDropKind::LongList, u"[MESSAGE M01]", List.substr(254), 2, 2}});
}

struct TimeCase {
    const char16_t* Text;
    bool Set;
    int Hrs, Min, Sec;
};

constexpr TimeCase TimeCases[] = {
    {u"07:05", true, 7, 5, 0},    {u"7:5", true, 7, 5, 0},      {u"23:59:30", true, 23, 59, 30},
    {u"24:00:00", true, 0, 0, 0}, {u"1:60:61", true, 1, 0, 0},  {u"12", false, 0, 0, 0},
    {u"a:b:c", true, 0, 0, 0},    {u"-1:-5:-7", true, 0, 0, 0}, {u"5:6:7:8", true, 5, 6, 0},
};

TEST(SmsIniFormatTest, ReadsTimeLeniently) {
    for (const TimeCase& Case : TimeCases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Text));
        const TSmsIniTime Time = ParseSmsIniTime(Case.Text);
        EXPECT_EQ(Time.Set, Case.Set);
        EXPECT_EQ(Time.Hrs, Case.Hrs);
        EXPECT_EQ(Time.Min, Case.Min);
        EXPECT_EQ(Time.Sec, Case.Sec);
    }
}

TEST(SmsIniFormatTest, WritesTimeWithTwoDigitsAndSecondsOnlyWhenSet) {
    EXPECT_EQ(FormatSmsIniTime(u"7", 7, u"5", 5, u"0", 0), u"07:05");
    EXPECT_EQ(FormatSmsIniTime(u"23", 23, u"59", 59, u"30", 30), u"23:59:30");
    EXPECT_EQ(FormatSmsIniTime(u"0", 0, u"0", 0, u"0", 0), u"00:00");
    EXPECT_EQ(FormatSmsIniTime(u"", 0, u"", 0, u"", 0), u"00:00") << "empty time fields, as a new timer's";
}

TEST(SmsIniFormatTest, DaysAreDigitsAnywhereAndHeadersTwoDigitNumbers) {
    for (int Day = 1; Day <= 7; ++Day) {
        SCOPED_TRACE(Day);
        EXPECT_EQ(SmsIniHasDay(u"7531", Day), Day % 2 == 1);
    }
    EXPECT_FALSE(SmsIniHasDay(u"", 1));
    EXPECT_EQ(SmsIniNumberedHeader(u"MESSAGE", u'M', 7), u"[MESSAGE M07]");
    EXPECT_EQ(SmsIniNumberedHeader(u"COMMAND", u'C', 12), u"[COMMAND C12]");
}

// A stream of Bytes that cannot seek, as a pipe or a device: asked for its size it raises the
// platform's stream error.
class TUnseekableStream : public TStream {
public:
    explicit TUnseekableStream(std::string Bytes) : FBytes(std::move(Bytes)) {}
    Int64 Read(void* Buffer, Int64 Count) override {
        const std::size_t N = std::min(static_cast<std::size_t>(std::max<Int64>(Count, 0)), FBytes.size() - FAt);
        if (N != 0) { // a read of nothing may name no buffer
            std::memcpy(Buffer, FBytes.data() + FAt, N);
        }
        FAt += N;
        return static_cast<Int64>(N);
    }
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64, TSeekOrigin) override { return -1; }

protected:
    Int64 At() const { return static_cast<Int64>(FAt); }

private:
    std::string FBytes;
    std::size_t FAt = 0;
};

// A stream of Bytes that seeks but tells a size of its own (a file that grows or shrinks while it
// is read); asked for its end it answers Claimed without moving.
class TClaimingStream : public TUnseekableStream {
public:
    TClaimingStream(std::string Bytes, Int64 Claimed) : TUnseekableStream(std::move(Bytes)), FClaimed(Claimed) {}
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        if (Origin == soEnd) {
            return FClaimed + Offset;
        }
        return Origin == soCurrent ? At() + Offset : Offset; // only its place is asked for
    }

private:
    Int64 FClaimed;
};

// Regression: the reader took the stream's size for the file's length, and a stream whose seek
// fails answered -1, which passed the limit and then asked for a buffer of 2^64 - 1 bytes. The
// reader now reads at most the limit and one byte more, whatever a size says; a size told only
// sizes the first read.
TEST(SmsIniFormatTest, TheReaderTakesAtMostTheLimitWhateverTheStreamTellsOfItsSize) {
    const std::size_t Limit = static_cast<std::size_t>(SmsIniFileSizeLimit);
    struct Case {
        const char* What;
        std::size_t Length;
        bool Refused;
    };
    const Case Cases[] = {
        {"an empty stream", 0, false},        {"a few bytes", 5, false},       {"as long as the limit", Limit, false},
        {"one byte longer", Limit + 1, true}, {"far longer", 3 * Limit, true},
    };
    struct Telling {
        const char* What;
        Int64 Size; // -1: the true length; -2: the stream cannot seek
    };
    const Telling Tellings[] = {{"cannot seek", -2},
                                {"tells its length", -1},
                                {"tells none", 0},
                                {"tells one byte", 1},
                                {"tells far more", 4 * static_cast<Int64>(Limit)}};
    for (const Telling& T : Tellings) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(T.What) + ", " + C.What);
            std::string Bytes(C.Length, 'x');
            if (!Bytes.empty()) {
                Bytes.back() = 'z';
            }
            std::unique_ptr<TUnseekableStream> Stream;
            if (T.Size == -2) {
                Stream = std::make_unique<TUnseekableStream>(Bytes);
                ASSERT_THROW(Stream->Size(), EStreamError);
            } else {
                Stream = std::make_unique<TClaimingStream>(Bytes, T.Size == -1 ? static_cast<Int64>(C.Length) : T.Size);
            }
            try {
                const TBytes Read = ReadSmsIniBytes(*Stream, u"pipe");
                EXPECT_FALSE(C.Refused);
                EXPECT_EQ(std::string(Read.begin(), Read.end()), Bytes);
            } catch (const Exception& Error) {
                EXPECT_TRUE(C.Refused);
                EXPECT_EQ(Error.Message(), u"The file \"pipe\" is longer than 1048576 bytes; a device file never is");
            }
        }
    }
}

class SmsIniSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = test::ScratchFolder("smsini_save");
        Lines = New<TStringList>();
        Lines->SetDefaultEncoding(TTextEncoding::Utf16LE);
        Lines->Add(u"[TEL 1]");
    }
    void TearDown() override { Lines->Free(); }
    int FilesInFolder() const {
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(Folder), {}));
    }

    std::filesystem::path Folder;
    TStringList* Lines = nullptr;
};

TEST_F(SmsIniSaveTest, ReplacesTheFileAndKeepsItsMode) {
    const auto File = Folder / "SMS.INI";
    std::ofstream(File) << "old";
    std::filesystem::permissions(File, std::filesystem::perms(0640));
    SaveSmsIniLines(*Lines, test::ToString(File));
    std::ifstream In(File, std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Bytes, std::string("\xFF\xFE[\0T\0E\0L\0 \0001\0]\0\r\0\n\0", 20));
    EXPECT_EQ(std::filesystem::status(File).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(FilesInFolder(), 1);
}

// A write that cannot finish must leave what was there and no stray temporary file.
TEST_F(SmsIniSaveTest, AFailedWriteLeavesTheOldEntryAlone) {
    const auto Target = Folder / "SMS.INI";
    std::filesystem::create_directory(Target);
    std::ofstream(Target / "keep") << "x";
    EXPECT_THROW(SaveSmsIniLines(*Lines, test::ToString(Target)), EFCreateError);
    EXPECT_TRUE(std::filesystem::exists(Target / "keep"));
    EXPECT_EQ(FilesInFolder(), 1);
    EXPECT_THROW(SaveSmsIniLines(*Lines, test::ToString(Folder / "missing" / "SMS.INI")), EFCreateError);
}

// Regression: the temporary file went beside the link and was renamed over it, so a link became a
// plain file and the file it led to kept the old content.
TEST_F(SmsIniSaveTest, WritesThroughASymbolicLinkAndKeepsTheLink) {
    const auto Real = Folder / "device" / "SMS.INI";
    std::filesystem::create_directories(Real.parent_path());
    std::ofstream(Real) << "old";
    std::filesystem::permissions(Real, std::filesystem::perms(0600));
    const auto Link = Folder / "SMS.INI";
    std::filesystem::create_symlink("device/SMS.INI", Link);
    const auto Chained = Folder / "chained";
    std::filesystem::create_symlink(Link, Chained);
    for (const auto& Name : {Link, Chained}) {
        SCOPED_TRACE(Name.filename().string());
        SaveSmsIniLines(*Lines, test::ToString(Name));
        EXPECT_TRUE(std::filesystem::is_symlink(Name));
        EXPECT_EQ(std::filesystem::file_size(Real), 20u);
        EXPECT_EQ(std::filesystem::status(Real).permissions(), std::filesystem::perms(0600));
        EXPECT_EQ(FilesInFolder(), 3) << "nothing left beside the links";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Real.parent_path()), {}), 1);
    }
}

TEST_F(SmsIniSaveTest, KeepsTheFilesOwnerAndGroup) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can save a file that belongs to another user";
    }
    const auto File = Folder / "SMS.INI";
    std::ofstream(File) << "old";
    ASSERT_EQ(chown(File.c_str(), 1234, 5678), 0);
    SaveSmsIniLines(*Lines, test::ToString(File));
    struct stat Info {};
    ASSERT_EQ(stat(File.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_uid, 1234u);
    EXPECT_EQ(Info.st_gid, 5678u);
    EXPECT_EQ(Info.st_size, 20);
}

// Regression: the rename replaced a read-only file as if its mode allowed it.
TEST_F(SmsIniSaveTest, AReadOnlyFileIsRefusedAndKept) {
    const auto File = Folder / "SMS.INI";
    std::ofstream(File) << "old";
    std::filesystem::permissions(File, std::filesystem::perms(0444));
    try {
        SaveSmsIniLines(*Lines, test::ToString(File));
        ADD_FAILURE() << "the save went through";
    } catch (const EFCreateError& Error) {
        EXPECT_EQ(Error.Message(), u"Cannot write file \"" + test::ToString(File) + u"\". Permission denied");
    }
    EXPECT_EQ(std::filesystem::file_size(File), 3u);
    EXPECT_EQ(FilesInFolder(), 1);
}

// A save ended half-way (the program killed before the rename) leaves its temporary file; the next
// save of that file removes it, and leaves the operator's own files alone.
TEST_F(SmsIniSaveTest, ASaveRemovesTheTemporaryFilesOfInterruptedOnes) {
    const auto File = Folder / "SMS.INI";
    for (const char* Name :
         {".SMS.INI.kxsave-a1B2c3", ".SMS.INI.kxsave-Zz9Yy8", "SMS.INI.backup", "other.kxsave-a1B2c3"}) {
        std::ofstream(Folder / Name) << "x";
    }
    SaveSmsIniLines(*Lines, test::ToString(File));
    std::vector<std::string> Left;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
        Left.push_back(Entry.path().filename().string());
    }
    std::sort(Left.begin(), Left.end());
    EXPECT_EQ(Left, (std::vector<std::string>{"SMS.INI", "SMS.INI.backup", "other.kxsave-a1B2c3"}));
}

TEST_F(SmsIniSaveTest, StampsTheLastWriteTimeOnly) {
    const auto File = Folder / "stamp";
    std::ofstream(File) << "x";
    const TDateTime When = EncodeDateTime(2020, 1, 2, 3, 4, 5, 0);
    EXPECT_TRUE(SetFileLastWriteTime(test::ToString(File), When));
    struct stat Info {};
    ASSERT_EQ(stat(File.c_str(), &Info), 0);
    EXPECT_EQ(static_cast<Int64>(Info.st_mtime), DateTimeToUnix(When));
    EXPECT_FALSE(SetFileTimeStamp(test::ToString(File), 2, When)) << "no creation time to set";
    EXPECT_FALSE(SetFileTimeStamp(test::ToString(File), 3, When));
    EXPECT_FALSE(SetFileLastWriteTime(test::ToString(Folder / "none"), When));
}

} // namespace
} // namespace kx
