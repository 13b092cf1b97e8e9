// StringsTest.cpp: TStrings and TStringList: text forms, encodings, sorting, name=value access,
// notifications and errors.
#include "platform/classes/Strings.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kx {
namespace {

// Exercises string lists with GoogleTest: loading and saving files, splitting and joining text,
// quoted forms, sorting, name=value lines, change events, object ownership and component
// streaming. Lists are created through MakeOwned, whose pointer releases them with Free, and are
// compared as UTF-8 vectors made by Lines and Printable. Several tests walk a table of cases, and
// SCOPED_TRACE names the one that failed. The file tests compare bytes with the files in the data
// directory. The streaming tests capture the procedures a list declares and run them on a separate
// writer and reader.
struct TFreeStringsObject {
    void operator()(TObject* Obj) const { Obj->Free(); }
};
template <class T> using TStringsOwned = std::unique_ptr<T, TFreeStringsObject>;

// Pairs New with the Free in the deleter, so the object is released even when a failed ASSERT
// leaves the test early.
template <class T, class... A> TStringsOwned<T> MakeOwned(A&&... Args) {
    return TStringsOwned<T>(New<T>(std::forward<A>(Args)...));
}

// Accepts E and classes derived from it; another exception type leaves the helper and fails the
// test. A missing exception is recorded without stopping the test, so the checks after the call
// still run.
template <class E, class F> void ExpectStringsThrowWith(F&& Fn, const String& Message) {
    try {
        Fn();
        ADD_FAILURE() << "no exception";
    } catch (const E& Error) {
        EXPECT_EQ(Utf16ToUtf8(Error.Message()), Utf16ToUtf8(Message));
    }
}

std::vector<String> Lines(const TStrings& List) {
    std::vector<String> Result;
    for (Integer I = 0; I < List.Count(); ++I) {
        Result.push_back(List.Strings(I));
    }
    return Result;
}

// UTF-8 forms of the lines, so that gtest prints readable failures.
std::vector<std::string> Printable(const std::vector<String>& Items) {
    std::vector<std::string> Result;
    for (const String& S : Items) {
        Result.push_back(Utf16ToUtf8(S));
    }
    return Result;
}

// Items go into a list that is not sorted yet, so they keep the given order. Tests that need
// sorting or a duplicates mode switch it on afterwards.
TStringsOwned<TStringList> ListOf(std::initializer_list<String> Items) {
    auto List = MakeOwned<TStringList>();
    for (const String& S : Items) {
        List->Add(S);
    }
    return List;
}

// Reads in binary mode, so line endings arrive unchanged. A file that cannot be opened gives an
// empty result, which then shows up as a difference in the comparison.
TBytes ReadFileBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Takes the whole buffer from its start, whatever the stream's position. Memory may be null when
// nothing was written, and then the result is empty.
TBytes StreamBytes(TMemoryStream& Stream) {
    const Byte* Data = static_cast<const Byte*>(Stream.Memory());
    return Data ? TBytes(Data, Data + Stream.Size()) : TBytes();
}

// Counts live instances so that tests see which objects a list freed.
class TCountedString : public TObject {
public:
    // Shared by all instances, so the test that uses it sets it to 0 before creating objects.
    static inline int Live = 0;
    TCountedString() { ++Live; }
    ~TCountedString() override { --Live; }
};

// The lines every file in data/strings holds (see the file names for encoding and line ending).
const std::vector<String> FileLines = {u"[TEL 5]", u"NUMBER=+79001234567", u"", u"; Телефон №1"};

// --- Loading and saving with encodings ---

struct FileCase {
    const char* Name;
    // The encoding the list must report after loading; the save that follows passes none and so
    // has to use this one.
    TTextEncoding Detected;
    // Given to the list before it saves, so that the written bytes can match the file.
    const char16_t* LineBreak;
    bool HasBom;
};

// Every byte-order mark and none, with each line ending; the files were made with Python's codecs
// (utf-8, utf-16-le, utf-16-be, cp1251) and checked with a hex dump.
const FileCase FileCases[] = {
    {"utf8bom_crlf.txt", TTextEncoding::Utf8, u"\r\n", true},
    {"utf8bom_lf.txt", TTextEncoding::Utf8, u"\n", true},
    {"utf8bom_cr.txt", TTextEncoding::Utf8, u"\r", true},
    {"utf16lebom_crlf.txt", TTextEncoding::Utf16LE, u"\r\n", true},
    {"utf16lebom_lf.txt", TTextEncoding::Utf16LE, u"\n", true},
    {"utf16lebom_cr.txt", TTextEncoding::Utf16LE, u"\r", true},
    {"utf16bebom_crlf.txt", TTextEncoding::Utf16BE, u"\r\n", true},
    {"utf16bebom_lf.txt", TTextEncoding::Utf16BE, u"\n", true},
    {"utf16bebom_cr.txt", TTextEncoding::Utf16BE, u"\r", true},
    {"nobom1251_crlf.txt", TTextEncoding::Ansi, u"\r\n", false},
    {"nobom1251_lf.txt", TTextEncoding::Ansi, u"\n", false},
    {"nobom1251_cr.txt", TTextEncoding::Ansi, u"\r", false},
};

TEST(StringsTest, LoadsEachByteOrderMarkAndLineEndingAndSavesBackByteForByte) {
    for (const FileCase& Case : FileCases) {
        SCOPED_TRACE(Case.Name);
        const std::string Path = std::string(KX_PLATFORM_TEST_DATA "/strings/") + Case.Name;
        // A new list for each case, so no encoding or line break carries over from the case
        // before.
        auto List = MakeOwned<TStringList>();
        List->LoadFromFile(Utf8ToUtf16(Path));
        EXPECT_EQ(Printable(Lines(*List)), Printable(FileLines));
        EXPECT_EQ(List->Encoding(), Case.Detected);

        // Set only after loading: the load runs with the default break and has to recognise CR LF,
        // LF and CR by itself, while saving writes the break that is set here.
        List->SetLineBreak(Case.LineBreak);
        auto Saved = MakeOwned<TMemoryStream>();
        List->SaveToStream(*Saved);
        EXPECT_EQ(StreamBytes(*Saved), ReadFileBytes(Path)) << "same encoding, mark and line ending";
    }
}

TEST(StringsTest, DefaultEncodingReadsFilesWithoutMark) {
    // The device file has no mark and is UTF-16 LE; written back, it gets the mark.
    auto Device = MakeOwned<TStringList>();
    // Must come before the load, because without a mark the bytes do not tell their encoding.
    Device->SetDefaultEncoding(TTextEncoding::Utf16LE);
    Device->LoadFromFile(u"" KX_PLATFORM_TEST_DATA "/strings/nobom16le_crlf.txt");
    EXPECT_EQ(Printable(Lines(*Device)), Printable(FileLines));
    EXPECT_EQ(Device->Encoding(), TTextEncoding::Utf16LE);
    auto Saved = MakeOwned<TMemoryStream>();
    Device->SaveToStream(*Saved);
    // The expected bytes are the mark FF FE followed by the file unchanged. No line break is set,
    // since the default CR LF is already the one in the file.
    TBytes Expected{0xFF, 0xFE};
    const TBytes File = ReadFileBytes(KX_PLATFORM_TEST_DATA "/strings/nobom16le_crlf.txt");
    Expected.insert(Expected.end(), File.begin(), File.end());
    EXPECT_EQ(StreamBytes(*Saved), Expected);

    // A mark wins over the default.
    auto Marked = MakeOwned<TStringList>();
    Marked->SetDefaultEncoding(TTextEncoding::Utf16LE);
    Marked->LoadFromFile(u"" KX_PLATFORM_TEST_DATA "/strings/utf8bom_lf.txt");
    EXPECT_EQ(Marked->Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(Printable(Lines(*Marked)), Printable(FileLines));

    // The platform's own default is its 8-bit code page.
    auto Fresh = MakeOwned<TStringList>();
    // Before any load, Encoding reports the same value as the default.
    EXPECT_EQ(Fresh->DefaultEncoding(), TTextEncoding::Ansi);
    EXPECT_EQ(Fresh->Encoding(), TTextEncoding::Ansi);
}

TEST(StringsTest, ExplicitEncodingSkipsOnlyItsOwnMark) {
    auto List = MakeOwned<TStringList>();
    List->LoadFromFile(u"" KX_PLATFORM_TEST_DATA "/strings/utf8bom_crlf.txt", TTextEncoding::Utf8);
    EXPECT_EQ(Printable(Lines(*List)), Printable(FileLines));
    EXPECT_EQ(List->Encoding(), TTextEncoding::Utf8);

    // Read as 1251, a UTF-8 mark is text: the three bytes become "п»ї".
    List->LoadFromFile(u"" KX_PLATFORM_TEST_DATA "/strings/utf8bom_crlf.txt", TTextEncoding::Ansi);
    // The list is reused, so this load replaces the lines of the first. The assertion guards
    // Strings(0), which would raise on an empty list.
    ASSERT_GT(List->Count(), 0);
    EXPECT_EQ(Utf16ToUtf8(List->Strings(0).substr(0, 3)), "п»ї");
}

TEST(StringsTest, SavingChoosesEncodingAndMark) {
    struct SaveCase {
        TTextEncoding Encoding;
        bool WriteBOM;
        TBytes Bytes;
        const char* What;
    };
    // The single line is U+042F: D0 AF in UTF-8, 2F 04 or 04 2F in UTF-16 depending on byte order,
    // and DF in code page 1251. Each case ends with CR LF in the same encoding, because a trailing
    // break is on by default.
    const SaveCase Cases[] = {
        {TTextEncoding::Utf8, true, {0xEF, 0xBB, 0xBF, 0xD0, 0xAF, 0x0D, 0x0A}, "UTF-8 with mark"},
        {TTextEncoding::Utf8, false, {0xD0, 0xAF, 0x0D, 0x0A}, "UTF-8 without mark"},
        {TTextEncoding::Utf16LE, true, {0xFF, 0xFE, 0x2F, 0x04, 0x0D, 0x00, 0x0A, 0x00}, "UTF-16 LE"},
        {TTextEncoding::Utf16BE, true, {0xFE, 0xFF, 0x04, 0x2F, 0x00, 0x0D, 0x00, 0x0A}, "UTF-16 BE"},
        {TTextEncoding::Ansi, true, {0xDF, 0x0D, 0x0A}, "1251 has no mark"},
    };
    for (const SaveCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto List = ListOf({u"Я"});
        // The setting is only a permission: the 1251 case has it on and still expects no mark.
        List->SetWriteBOM(Case.WriteBOM);
        auto Stream = MakeOwned<TMemoryStream>();
        List->SaveToStream(*Stream, Case.Encoding);
        EXPECT_EQ(StreamBytes(*Stream), Case.Bytes);
    }
}

TEST(StringsTest, SaveToFileWritesTheLoadedEncodingAndLoadFailureKeepsTheList) {
    // The process id in the name keeps test processes running at the same time apart.
    const std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("kx_strings_test_" + std::to_string(::getpid()));
    // Clears what an aborted run with the same process id may have left behind.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    const String Target = Utf8ToUtf16((Dir / "SMS.INI").string());

    auto List = MakeOwned<TStringList>();
    List->LoadFromFile(u"" KX_PLATFORM_TEST_DATA "/strings/utf16bebom_crlf.txt");
    // No encoding is passed, so the file must come out in the UTF-16 BE that the load detected,
    // mark included.
    List->SaveToFile(Target);
    EXPECT_EQ(ReadFileBytes(Dir / "SMS.INI"), ReadFileBytes(KX_PLATFORM_TEST_DATA "/strings/utf16bebom_crlf.txt"));

    const String Missing = Utf8ToUtf16((Dir / "missing.ini").string());
    // The file has to be opened before the list is touched, since the checks below expect the old
    // lines and the old encoding after the failure.
    ExpectStringsThrowWith<EFOpenError>([&] { List->LoadFromFile(Missing); },
                                        u"Cannot open file \"" + Missing + u"\". No such file or directory");
    EXPECT_EQ(Printable(Lines(*List)), Printable(FileLines));
    EXPECT_EQ(List->Encoding(), TTextEncoding::Utf16BE);
    std::filesystem::remove_all(Dir);
}

// --- Text ---

TEST(StringsTest, SettingTextSplitsAtEveryLineEnding) {
    struct SplitCase {
        const char16_t* Text;
        std::vector<String> Lines;
        const char* What;
    };
    // A break ends a line and does not separate two, so text ending in a break gets no extra empty
    // line. CR LF counts as one break: in a, CR LF, CR LF, b, CR LF the second pair ends an empty
    // line, giving three lines. In LF CR the LF ends a and the CR ends an empty line.
    const SplitCase Cases[] = {
        {u"", {}, "empty text has no lines"},
        {u"a", {u"a"}, "last line without a break"},
        {u"a\r\n", {u"a"}, "trailing break adds no line"},
        {u"\r\n", {u""}, "one empty line"},
        {u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}, "CR LF, LF and CR mixed"},
        {u"a\n\rb", {u"a", u"", u"b"}, "LF CR is two breaks"},
        {u"a\r\n\r\nb\r\n", {u"a", u"", u"b"}, "empty line in the middle"},
        {u" x \t", {u" x \t"}, "blanks are kept"},
    };
    for (const SplitCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto List = MakeOwned<TStringList>();
        List->SetText(Case.Text);
        EXPECT_EQ(Printable(Lines(*List)), Printable(Case.Lines));
    }
}

TEST(StringsTest, TextJoinsWithLineBreak) {
    auto List = ListOf({u"a", u"", u"b"});
    // Each line is followed by the break, the last one too, so the empty middle line shows as two
    // breaks in a row.
    EXPECT_EQ(List->Text(), u"a\r\n\r\nb\r\n");
    List->SetTrailingLineBreak(false);
    EXPECT_EQ(List->Text(), u"a\r\n\r\nb");
    List->SetLineBreak(u"\n");
    EXPECT_EQ(List->Text(), u"a\n\nb");

    // A line break of its own splits only there.
    List->SetLineBreak(u"||");
    // The CR LF stays inside the second line. The final || adds no third line, although trailing
    // breaks are still switched off for writing.
    List->SetText(u"x||y\r\nz||");
    EXPECT_EQ(Printable(Lines(*List)), Printable({u"x", u"y\r\nz"}));

    // With no lines there is no break either, even though a trailing break is on for a new list.
    EXPECT_EQ(MakeOwned<TStringList>()->Text(), u"");
}

// --- Comma and delimited text ---

struct CommaCase {
    // Used in both directions: these items must produce CommaText, and reading CommaText must give
    // these items back.
    std::vector<String> Items;
    const char16_t* CommaText;
    const char* What;
};

// The platform's quoting: an item with a blank, control character, quote or comma is quoted.
const CommaCase CommaCases[] = {
    {{u"a", u"b", u"c"}, u"a,b,c", "plain items"},
    {{u"a b", u"c"}, u"\"a b\",c", "blank"},
    {{u"say \"hi\""}, u"\"say \"\"hi\"\"\"", "inner quotes doubled"},
    {{u"1,5", u"2"}, u"\"1,5\",2", "comma"},
    {{u"tab\there"}, u"\"tab\there\"", "control character"},
    {{u"a", u"", u"b"}, u"a,,b", "empty item between others"},
    {{u""}, u"\"\"", "a lone empty item"},
    {{}, u"", "no items"},
    {{u"Иван Петров", u"+7 900"}, u"\"Иван Петров\",\"+7 900\"", "Cyrillic with blanks"},
    {{u"a", u""}, u"a,", "empty last item"},
};

TEST(StringsTest, CommaTextQuotesAndRoundTrips) {
    for (const CommaCase& Case : CommaCases) {
        SCOPED_TRACE(Case.What);
        auto List = MakeOwned<TStringList>();
        for (const String& S : Case.Items) {
            List->Add(S);
        }
        // With inner quotes, say "hi" ends in three quote characters: two for the doubled inner
        // quote and one that closes the item.
        EXPECT_EQ(Utf16ToUtf8(List->CommaText()), Utf16ToUtf8(Case.CommaText));

        auto Back = MakeOwned<TStringList>();
        // A lone empty item is written as two quotes because empty text already stands for a list
        // without items; the two must stay apart when read back. For the same reason a trailing
        // comma has to yield one more, empty item.
        Back->SetCommaText(Case.CommaText);
        EXPECT_EQ(Printable(Lines(*Back)), Printable(Case.Items));
    }
}

TEST(StringsTest, CommaTextReadingSplitsAtBlanksAndSkipsThem) {
    struct ReadCase {
        const char16_t* Text;
        std::vector<String> Items;
    };
    // Outside quotes a blank separates items just as a comma does, and blanks around a comma
    // belong to that one separator, so the second case gives two items and no empty ones. Inside
    // quotes both are text. Without a closing quote the item runs to the end of the text.
    const ReadCase Cases[] = {
        {u"a b", {u"a", u"b"}},
        {u"  a ,  b  ", {u"a", u"b"}},
        {u"\"a, b\" c", {u"a, b", u"c"}},
        {u"\"unterminated", {u"unterminated"}},
    };
    for (const ReadCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Text));
        auto List = MakeOwned<TStringList>();
        List->SetCommaText(Case.Text);
        EXPECT_EQ(Printable(Lines(*List)), Printable(Case.Items));
    }
}

TEST(StringsTest, DelimitedTextUsesItsOwnSettings) {
    auto List = ListOf({u"a b", u"c;d", u"'q'"});
    List->SetDelimiter(u';');
    List->SetQuoteChar(u'\'');
    // The item 'q' grows to '''q''': an outer quote, the doubled inner one, q, and the same again
    // in reverse.
    EXPECT_EQ(Utf16ToUtf8(List->DelimitedText()), "'a b';'c;d';'''q'''");
    // Here c;d and 'q' stay bare, because neither the semicolon nor the single quote is special in
    // comma text, while the blank in the first item still needs quotes.
    EXPECT_EQ(Utf16ToUtf8(List->CommaText()), "\"a b\",c;d,'q'") << "comma text keeps its fixed form";

    // In strict mode a blank no longer separates items, so only those holding the delimiter or the
    // quote character are quoted.
    List->SetStrictDelimiter(true);
    EXPECT_EQ(Utf16ToUtf8(List->DelimitedText()), "a b;'c;d';'''q'''") << "blanks need no quotes";

    auto Back = MakeOwned<TStringList>();
    Back->SetDelimiter(u';');
    Back->SetQuoteChar(u'\'');
    Back->SetStrictDelimiter(true);
    // Reading in strict mode keeps the blanks around c as part of the item, and the doubled quotes
    // shrink back to 'q'.
    Back->SetDelimitedText(u"a b; c ;'c;d';'''q'''");
    EXPECT_EQ(Printable(Lines(*Back)), Printable({u"a b", u" c ", u"c;d", u"'q'"}));
}

// --- Sorted lists ---

TEST(StringsTest, SortedListsHonourEachDuplicatesMode) {
    struct DupCase {
        TDuplicates Mode;
        std::vector<String> After; // after adding "b", "a", "c" and then "B"
        Integer IndexOfSecondB;    // what Add("B") returns
        // When set, Add must throw and IndexOfSecondB is not looked at.
        bool Raises;
    };
    // Before the last Add the list is a, b, c, and B equals the b at index 1. Ignoring returns the
    // index of the existing item, accepting inserts B in front of its equal and so returns 1 as
    // well, and the error mode leaves the three items alone.
    const DupCase Cases[] = {
        {dupIgnore, {u"a", u"b", u"c"}, 1, false},
        {dupAccept, {u"a", u"B", u"b", u"c"}, 1, false},
        {dupError, {u"a", u"b", u"c"}, -1, true},
    };
    for (const DupCase& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.Mode));
        auto List = MakeOwned<TStringList>();
        List->SetSorted(true);
        List->SetDuplicates(Case.Mode);
        // Add returns the position the item was sorted into: a goes in front of b at 0, and c goes
        // to the end at 2.
        EXPECT_EQ(List->Add(u"b"), 0);
        EXPECT_EQ(List->Add(u"a"), 0);
        EXPECT_EQ(List->Add(u"c"), 2);
        if (Case.Raises) {
            ExpectStringsThrowWith<EStringListError>([&] { List->Add(u"B"); },
                                                     u"String list does not allow duplicates");
        } else {
            EXPECT_EQ(List->Add(u"B"), Case.IndexOfSecondB) << "case is ignored by default";
        }
        EXPECT_EQ(Printable(Lines(*List)), Printable(Case.After));
    }
}

TEST(StringsTest, SortedListFindsAndRefusesPositionalChanges) {
    auto List = ListOf({u"яблоко", u"Арбуз", u"ёж", u"ель", u"банан"});
    // Switching sorting on must reorder the items already in the list, not only place later ones.
    List->SetSorted(true);
    // Russian order with case ignored; ё sorts with е, so "ёж" comes before "ель".
    EXPECT_EQ(Printable(Lines(*List)), Printable({u"Арбуз", u"банан", u"ёж", u"ель", u"яблоко"}));

    // Starts at a value that neither search may return, so a Find that leaves it unset is noticed.
    Integer Index = -1;
    EXPECT_TRUE(List->Find(u"БАНАН", Index));
    EXPECT_EQ(Index, 1);
    // The missing word sorts after "банан" at 1 and before "ёж" at 2, so Find returns false but
    // still sets Index to 2.
    EXPECT_FALSE(List->Find(u"вишня", Index));
    EXPECT_EQ(Index, 2) << "where it would be inserted";
    EXPECT_EQ(List->IndexOf(u"ЯБЛОКО"), 4);
    EXPECT_EQ(List->IndexOf(u"вишня"), -1);

    // A position chosen by the caller could break the order that searching depends on, so both
    // calls are refused even where the text would happen to fit.
    ExpectStringsThrowWith<EStringListError>([&] { List->Insert(0, u"x"); }, u"Operation not allowed on sorted list");
    ExpectStringsThrowWith<EStringListError>([&] { List->Put(0, u"x"); }, u"Operation not allowed on sorted list");
    EXPECT_EQ(List->Count(), 5);

    // Changed while the list is sorted. The words differ in more than case, so the order holds and
    // the exact spelling is still found at 1.
    List->SetCaseSensitive(true);
    EXPECT_EQ(List->IndexOf(u"БАНАН"), -1);
    EXPECT_EQ(List->IndexOf(u"банан"), 1);
}

TEST(StringsTest, CustomSortUsesTheGivenOrder) {
    auto List = ListOf({u"ccc", u"a", u"bb", u"dd"});
    // The callback gets two indexes, not strings, and returns a negative, zero or positive number.
    // The sizes are made signed before subtracting, so 1 minus 3 is -2 and does not wrap. Items bb
    // and dd compare equal and are expected in their original order.
    List->CustomSort([](TStringList* L, Integer I1, Integer I2) {
        return static_cast<Integer>(L->Strings(I1).size()) - static_cast<Integer>(L->Strings(I2).size());
    });
    EXPECT_EQ(Printable(Lines(*List)), Printable({u"a", u"bb", u"dd", u"ccc"}));
}

TEST(StringsTest, ChangesThatWouldMeetDuplicatesLoseNothing) {
    auto List = ListOf({u"b", u"a"});
    List->SetSorted(true);
    List->SetDuplicates(dupError);
    const std::vector<String> Before = Lines(*List);

    // Stays unsorted, which lets it hold x and X together; they collide only on the way into the
    // sorted list.
    auto WithDuplicates = ListOf({u"x", u"X"});
    // The clash appears only at the third line, after x and y have been accepted, so the list must
    // be able to return to its old contents.
    EXPECT_THROW(List->SetText(u"x\r\ny\r\nX"), EStringListError);
    EXPECT_THROW(List->SetCommaText(u"q,Q"), EStringListError);
    EXPECT_THROW(List->AddStrings(*WithDuplicates), EStringListError);
    // Here z is new and comes first, so a copy that stopped at the clash would leave z behind.
    auto Existing = ListOf({u"z", u"A"});
    EXPECT_THROW(List->AddStrings(*Existing), EStringListError) << "A is already there";

    // One comparison covers the four failed calls, since each had to leave the list as it was. The
    // settings are checked too, in case a call changed them while it worked.
    EXPECT_EQ(Printable(Lines(*List)), Printable(Before));
    EXPECT_TRUE(List->Sorted());
    EXPECT_EQ(List->Duplicates(), dupError);
}

// --- Name=value access ---

TEST(StringsTest, NameValueAccess) {
    auto List = ListOf({u"NUMBER=+7900", u"SEND=*100#", u"no separator", u"EMPTY=", u"A=b=c"});
    struct ValueCase {
        const char16_t* Name;
        const char16_t* Value;
        Integer Index;
    };
    // The first separator splits the line, so A=b=c has the name A and the value b=c. Names match
    // without regard to case. EMPTY and MISSING both give an empty value, and only the index, 3
    // against -1, tells them apart. A line without a separator has no name and cannot be found.
    const ValueCase Cases[] = {
        {u"NUMBER", u"+7900", 0}, {u"number", u"+7900", 0}, {u"SEND", u"*100#", 1},     {u"EMPTY", u"", 3},
        {u"A", u"b=c", 4},        {u"MISSING", u"", -1},    {u"no separator", u"", -1},
    };
    for (const ValueCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Name));
        EXPECT_EQ(List->Values(Case.Name), Case.Value);
        EXPECT_EQ(List->IndexOfName(Case.Name), Case.Index);
    }
    EXPECT_EQ(List->Names(0), u"NUMBER");
    EXPECT_EQ(List->Names(2), u"");
    EXPECT_EQ(List->ValueFromIndex(4), u"b=c");
    EXPECT_EQ(List->ValueFromIndex(2), u"");

    // An existing name is changed in place, and an unknown one is appended as a new line.
    List->SetValues(u"SEND", u"#102#");
    List->SetValues(u"NEW", u"1");
    // An empty value deletes the line, so the later lines move up by one. EMPTY= goes from index 3
    // to 2, which is the line the next call fills with v.
    List->SetValues(u"NUMBER", u"");
    List->SetValueFromIndex(2, u"v");
    EXPECT_EQ(Printable(Lines(*List)), Printable({u"SEND=#102#", u"no separator", u"EMPTY=v", u"A=b=c", u"NEW=1"}));

    // The separator serves for writing and for searching alike, so the new line is K:V and is
    // found under K.
    List->SetNameValueSeparator(u':');
    List->SetValues(u"K", u"V");
    EXPECT_EQ(List->Strings(List->Count() - 1), u"K:V");
    EXPECT_EQ(List->Values(u"K"), u"V");
}

// --- List operations, errors, notifications, ownership ---

TEST(StringsTest, IndexErrorsCarryTheIndex) {
    auto List = ListOf({u"a", u"b"});
    struct ErrorCase {
        std::function<void()> Call;
        const char16_t* Message;
    };
    // With two items the valid indexes are 0 and 1. Insert also accepts 2, the position after the
    // last item, so 3 is its first bad value. Move and Exchange report the argument that is out of
    // range, not the first one. A capacity of 1 is refused because it is below the count.
    const ErrorCase Cases[] = {
        {[&] { List->Get(2); }, u"List index out of bounds (2)"},
        {[&] { List->Get(-1); }, u"List index out of bounds (-1)"},
        {[&] { List->Delete(5); }, u"List index out of bounds (5)"},
        {[&] { List->Insert(3, u"x"); }, u"List index out of bounds (3)"},
        {[&] { List->Objects(7); }, u"List index out of bounds (7)"},
        {[&] { List->Move(0, 2); }, u"List index out of bounds (2)"},
        {[&] { List->Exchange(0, 9); }, u"List index out of bounds (9)"},
        {[&] { List->SetCapacity(1); }, u"List capacity out of bounds (1)"},
    };
    for (const ErrorCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Message));
        ExpectStringsThrowWith<EStringListError>(Case.Call, Case.Message);
    }
    // None of the failed calls may have changed the list, although they ran one after another on
    // the same one.
    EXPECT_EQ(Printable(Lines(*List)), Printable({u"a", u"b"}));
}

TEST(StringsTest, MoveExchangeAndInsertKeepObjects) {
    // Made-up addresses that are only compared. That works because this list does not own its
    // objects and so never frees them.
    TObject* const A = reinterpret_cast<TObject*>(0x10);
    TObject* const B = reinterpret_cast<TObject*>(0x20);
    auto List = MakeOwned<TStringList>();
    List->AddObject(u"a", A);
    List->AddObject(u"b", B);
    List->Append(u"c");
    // The list is now z, a, b, c with the objects B, A, B and none.
    List->InsertObject(0, u"z", B);

    // The target is the index the item has after the move, so z ends last with B still attached.
    List->Move(0, 3);
    EXPECT_EQ(Printable(Lines(*List)), Printable({u"a", u"b", u"c", u"z"}));
    EXPECT_EQ(List->Objects(3), B);
    List->Exchange(0, 2);
    EXPECT_EQ(Printable(Lines(*List)), Printable({u"c", u"b", u"a", u"z"}));
    EXPECT_EQ(List->Objects(2), A);
    EXPECT_EQ(List->IndexOfObject(A), 2);
    // Searching for null finds the first item without an object, which is c at index 0 after the
    // exchange.
    EXPECT_EQ(List->IndexOfObject(nullptr), 0);
}

TEST(StringsTest, UpdateBracketGroupsNotifications) {
    auto List = MakeOwned<TStringList>();
    int Changing = 0;
    int Changed = 0;
    List->OnChanging = [&](TObject* Sender) {
        EXPECT_EQ(Sender, List.get());
        ++Changing;
    };
    List->OnChange = [&](TObject*) { ++Changed; };

    List->Add(u"a");
    List->Add(u"b");
    // Outside a bracket each Add raises one event before the change and one after it.
    EXPECT_EQ(Changing, 2);
    EXPECT_EQ(Changed, 2);

    // The three edits up to EndUpdate count as one change, so each counter goes from 2 to 3 in
    // total.
    List->BeginUpdate();
    List->Add(u"c");
    List->Delete(0);
    List->SetText(u"x\ny");
    EXPECT_EQ(Changed, 2) << "nothing while the bracket is open";
    List->EndUpdate();
    EXPECT_EQ(Changing, 3);
    EXPECT_EQ(Changed, 3);

    // Clearing the old lines and adding three new ones must still raise a single event, taking the
    // count to 4.
    List->SetCommaText(u"1,2,3"); // one bracket of its own
    EXPECT_EQ(Changed, 4);
    List->Clear();
    List->Clear(); // an empty list does not change
    EXPECT_EQ(Changed, 5);
}

TEST(StringsTest, OwnedObjectsAreFreedWhenTheirItemsGo) {
    TCountedString::Live = 0;
    // The argument true makes the list the owner of the objects attached to its items.
    auto List = MakeOwned<TStringList>(true);
    List->AddObject(u"a", New<TCountedString>());
    List->AddObject(u"b", New<TCountedString>());
    List->AddObject(u"c", New<TCountedString>());
    List->AddObject(u"d", New<TCountedString>());
    ASSERT_EQ(TCountedString::Live, 4);

    List->Delete(0);
    EXPECT_EQ(TCountedString::Live, 3);
    // The pointer has to travel with its item: freeing it on removal from the old place would drop
    // the count to 2.
    List->Move(0, 2); // a move is no deletion
    EXPECT_EQ(TCountedString::Live, 3);
    List->Clear();
    EXPECT_EQ(TCountedString::Live, 0);

    List->AddObject(u"e", New<TCountedString>());
    // Resetting the pointer calls Free on the list, which must free the object it still holds.
    List.reset();
    EXPECT_EQ(TCountedString::Live, 0) << "freed with the list";

    auto NotOwning = MakeOwned<TStringList>();
    // The default list does not own its objects, so this one survives Clear and the test has to
    // free it itself.
    TCountedString* Kept = New<TCountedString>();
    NotOwning->AddObject(u"k", Kept);
    NotOwning->Clear();
    EXPECT_EQ(TCountedString::Live, 1);
    Kept->Free();
}

TEST(StringsTest, AssignCopiesItemsAndSettings) {
    auto Source = ListOf({u"b", u"a", u"B"});
    Source->SetDelimiter(u';');
    Source->SetLineBreak(u"\n");
    Source->SetNameValueSeparator(u':');
    Source->SetDefaultEncoding(TTextEncoding::Utf16LE);
    // With case respected, b and B are different items, so the list can hold both and still refuse
    // duplicates.
    Source->SetCaseSensitive(true);
    Source->SetSorted(true);
    Source->SetDuplicates(dupError);

    // Starts with a line of its own, to show that Assign replaces the contents and does not add to
    // them.
    auto Copy = ListOf({u"old"});
    Copy->Assign(Source.get());
    EXPECT_TRUE(Copy->Equals(*Source));
    EXPECT_EQ(Copy->Delimiter(), u';');
    EXPECT_EQ(Copy->LineBreak(), u"\n");
    EXPECT_EQ(Copy->NameValueSeparator(), u':');
    EXPECT_EQ(Copy->DefaultEncoding(), TTextEncoding::Utf16LE);
    EXPECT_TRUE(Copy->Sorted());
    EXPECT_TRUE(Copy->CaseSensitive());
    EXPECT_EQ(Copy->Duplicates(), dupError);

    // A copy that cleared the target first would lose the source here, since both are the same
    // list.
    Copy->Assign(Copy.get());
    EXPECT_TRUE(Copy->Equals(*Source)) << "assigning a list to itself keeps it";

    // Sorting is switched off, so z is simply appended and makes the fourth item.
    Copy->SetSorted(false);
    Copy->Add(u"z");
    EXPECT_FALSE(Copy->Equals(*Source));

    // The message names the class of the target. The count of 4 below shows that the refused call
    // cleared nothing.
    ExpectStringsThrowWith<EConvertError>([&] { Copy->Assign(nullptr); }, u"Cannot assign a nil to a TStringList");
    EXPECT_EQ(Copy->Count(), 4);
}

TEST(StringsTest, AddStringsToItselfDoublesTheList) {
    auto List = ListOf({u"a", u"b"});
    // The source grows while it is being read, so the number of items to copy must be fixed
    // beforehand; a loop that followed the live count would not end at four.
    List->AddStrings(*List);
    EXPECT_EQ(Printable(Lines(*List)), Printable({u"a", u"b", u"a", u"b"}));
}

// --- Component streaming ---

// Records what a list declares to the component streaming, so its procedures can be run on a
// writer and a reader of their own.
class TCapturingFiler : public TFiler {
public:
    using TFiler::TFiler;

    // Keeps copies of the procedures without running them, and each call overwrites what the
    // previous one stored.
    void DefineProperty(const String& AName, const TReaderProc& AReader, const TWriterProc& AWriter,
                        bool AHasData) override {
        Name = AName;
        Reader = AReader;
        Writer = AWriter;
        HasData = AHasData;
    }
    // Lines are expected to go through DefineProperty, so a call that arrives here fails the test.
    void DefineBinaryProperty(const String&, const TStreamProc&, const TStreamProc&, bool) override {
        ADD_FAILURE() << "lines are no binary property";
    }

    String Name;
    TReaderProc Reader;
    TWriterProc Writer;
    bool HasData = false;
};

// The using declaration makes DefineProperties public, so the tests can call it without a full
// component writer.
class TStreamableList : public TStringList {
public:
    using TStringList::DefineProperties;
};

TEST(StringsTest, StreamsItsLinesAsTheStringsProperty) {
    auto Source = MakeOwned<TStreamableList>();
    // The quoted pair at the end gives an empty third line, so the round trip covers plain,
    // Cyrillic and empty text.
    Source->SetCommaText(u"plain,Кириллица,\"\"");
    auto Stream = MakeOwned<TMemoryStream>();
    TCapturingFiler Filer(*Stream);
    Source->DefineProperties(&Filer);
    ASSERT_EQ(Filer.Name, u"Strings");
    EXPECT_TRUE(Filer.HasData);
    {
        // The inner block ends the writer's life before the bytes are examined, so anything it
        // writes out on destruction is already in the stream.
        TWriter Writer(*Stream);
        Filer.Writer(Writer);
    }
    const TBytes Written = StreamBytes(*Stream);
    // A list marker and an end marker need at least two bytes; this also keeps the shortened size
    // below from going negative.
    ASSERT_GE(Written.size(), 2u);
    EXPECT_EQ(Written.front(), vaList);
    EXPECT_EQ(Written.back(), vaNull);

    auto Target = MakeOwned<TStreamableList>();
    Target->Add(u"old");
    // Captures the target's own reading procedure and runs it on a reader over the given stream,
    // starting at the stream's current position.
    auto ReadInto = [&](TStream& From) {
        TCapturingFiler TargetFiler(From);
        Target->DefineProperties(&TargetFiler);
        TReader Reader(From);
        TargetFiler.Reader(Reader);
    };

    // A cut stream raises and leaves the list as it was.
    auto Cut = MakeOwned<TMemoryStream>();
    // Leaves off the end marker and the byte before it, so the data runs out before the list is
    // closed. The old line must survive, so lines may not be replaced until the whole list has
    // been read.
    Cut->WriteBuffer(Written.data(), static_cast<Int64>(Written.size()) - 2);
    Cut->SetPosition(0);
    EXPECT_THROW(ReadInto(*Cut), EReadError);
    EXPECT_EQ(Printable(Lines(*Target)), Printable({u"old"}));

    // Writing left the position at the end, so it goes back to the start before reading.
    Stream->SetPosition(0);
    ReadInto(*Stream);
    EXPECT_TRUE(Target->Equals(*Source));
}

TEST(StringsTest, StringsPropertyIsWrittenOnlyWhenItHoldsSomethingNew) {
    auto Stream = MakeOwned<TMemoryStream>();
    TCapturingFiler Filer(*Stream);
    auto List = MakeOwned<TStreamableList>();
    List->DefineProperties(&Filer);
    EXPECT_FALSE(Filer.HasData) << "an empty list";

    List->Add(u"a");
    auto Ancestor = ListOf({u"a"});
    // From here on HasData depends on a comparison with this list, no longer just on whether there
    // are lines.
    Filer.SetAncestor(Ancestor.get());
    List->DefineProperties(&Filer);
    EXPECT_FALSE(Filer.HasData) << "equal to the ancestor";

    // Changes the very list the filer already refers to, so the ancestor need not be set again.
    Ancestor->Clear();
    List->DefineProperties(&Filer);
    EXPECT_TRUE(Filer.HasData) << "differs from the ancestor";
}

} // namespace
} // namespace kx
