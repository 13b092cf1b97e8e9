// The property of loading and saving device files: generated and mutated files in every encoding
// and line ending the format allows, with parts the editor does not keep, keys and sections given
// twice, over-long values, odd numbers and comments everywhere, are loaded, saved answering Yes,
// loaded and saved again, and checked by the line-level oracle the fuzz target uses.
#include "SmsIniTestSupport.h"
#include "fuzz/SmsIniOracle.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"

#include <random>
#include <set>

namespace kx {
namespace {

using TRandom = std::mt19937;

int Pick(TRandom& Random, int Count) {
    return std::uniform_int_distribution<int>(0, Count - 1)(Random);
}

bool Chance(TRandom& Random, int Percent) {
    return Pick(Random, 100) < Percent;
}

template <typename T, std::size_t N> const T& OneOf(TRandom& Random, const T (&Items)[N]) {
    return Items[Pick(Random, static_cast<int>(N))];
}

const char16_t* const Texts[] = {
    u"Свет включен #v", u"  отступ",    u"хвост  ",          u"Hello",        u"#v", u"", u"a=b", u"€ ≈ ¥",
    u"😀 эмодзи",        u"[не раздел]", u"; не комментарий", u"\tтаб\tвнутри"};
const char16_t* const Times[] = {u"07:05", u"7:5", u"23:59:30", u"24:00:00", u"7.30",  u"7:65",
                                 u"",      u"12",  u"07:05:00", u"7:5:0",    u"00:00", u"1:2:3:4"};
const char16_t* const Days[] = {u"135", u"7531", u"9", u"Пн,Ср", u"8", u"", u"115", u"1,3", u"1234567"};
// The times and days the editor reads as written, a part of many digits among them.
const char16_t* const ReadTimes[] = {u"07:05", u"7:5", u"23:59:30", u"07:05:00", u"00000000007:05", u"00:00"};
const char16_t* const ReadDays[] = {u"135", u"7531", u"", u"115", u"1234567"};
// Numbers as files write them, the odd ones included: leading zeros, a sign, blanks, hexadecimal.
const char16_t* const NumberForms[] = {u"%d", u"0%d", u"%d", u"+%d", u"%d ", u" %d", u"$%d", u"0x%d", u"%d.0"};
const char16_t* const Remarks[] = {u"директор", u"сторож", u"вызов", u"", u"1-Пн, 2-Вт, 3-Ср, 4-Чт, 5-Пт, 6-Сб, 7-Вс"};

String Number(TRandom& Random, int Value) {
    const String Form = Chance(Random, 85) ? String(u"%d") : String(OneOf(Random, NumberForms));
    const std::size_t At = Form.find(u"%d");
    return Form.substr(0, At) + IntToStr(Value) + Form.substr(At + 2);
}

String Text(TRandom& Random, bool Clean) {
    if (!Clean && Chance(Random, 4)) {
        return String(static_cast<std::size_t>(250 + Pick(Random, 20)), u'ж') + (Chance(Random, 50) ? u"    x" : u"");
    }
    return OneOf(Random, Texts);
}

// Each generated file is clean (nothing in it that a load names) or not. A clean one names only
// the telephones it defines first, gives each single-value section once and numbers its rows from
// the shuffled list, plainly.
struct TGenerated {
    bool Clean = false;
    std::vector<int> Numbers;
    std::set<String> Singles; // the single-value sections given
};

String Comment(TRandom& Random) {
    if (Chance(Random, 40)) {
        return u"; " + SmsIniStandardComment(Pick(Random, SmsIniStandardCommentCount));
    }
    return Chance(Random, 15) ? String(u";") : u"; " + String(OneOf(Random, Remarks));
}

// A single-value section's header, or "" when a clean file gave it already.
String Single(TGenerated& File, const String& Header) {
    if (File.Clean && !File.Singles.insert(UpperCase(Header)).second) {
        return String();
    }
    return Header;
}

// One section with its keys; Numbers hands out the row numbers, so most files load.
void AddSection(TRandom& Random, std::vector<String>& Lines, TGenerated& File) {
    const bool Clean = File.Clean;
    std::vector<int>& Numbers = File.Numbers;
    int Kind = Pick(Random, Clean ? 11 : 12);
    const int Id = Numbers.empty() || (!Clean && Chance(Random, 3)) ? 1 + Pick(Random, 60) : Numbers.back();
    if (!Numbers.empty()) {
        Numbers.pop_back();
    }
    auto Key = [&](const char16_t* Name, const String& Value) {
        if (Clean || Chance(Random, 90)) {
            Lines.push_back((!Clean && Chance(Random, 3) ? LowerCase(Name) : String(Name)) + u"=" + Value);
        }
    };
    auto Numbered = [&](int Value) { return Clean ? IntToStr(Value) : Number(Random, Value); };
    String Header;
    if (Kind == 2 || Kind == 3 || Kind == 6) {
        const char16_t* const Notices[] = {u"[LOW BALANCE]", u"[POWERUP]", u"[powerdown]"};
        const char16_t* const Replies[] = {u"[UNKNOWN COMMAND]", u"[CONFIRM COMMAND]"};
        Header = Single(File, Kind == 2   ? String(u"[BALANCE]")
                              : Kind == 3 ? OneOf(Random, Notices)
                                          : OneOf(Random, Replies));
        Kind = Header.empty() ? 4 : Kind;
    }
    switch (Kind) {
    case 0:
    case 1:
        // A clean file's telephones 1, 2, 3 and 5 come first.
        Lines.push_back(u"[TEL " + Numbered(Clean ? Id + 10 : Id % 25) + u"]");
        Key(u"NUMBER", u"+7900" + IntToStr(Id));
        return;
    case 2:
        Lines.push_back(Header);
        Key(u"NUMBER", !Clean && Chance(Random, 50) ? u"  111 " : u"");
        Key(u"SEND", Chance(Random, 50) ? u" *100#" : u"100");
        Key(u"ANSWER", Text(Random, Clean));
        Key(u"DEBTANSWER", Text(Random, Clean));
        return;
    case 3:
        Lines.push_back(Header);
        Key(u"PATTERN", Text(Random, Clean));
        Key(u"TELIDS", u"1,2");
        return;
    case 4:
    case 5:
        Lines.push_back(u"[MESSAGE M" + Numbered(Id) + u"]");
        Key(u"PATTERN", Text(Random, Clean));
        Key(u"TELIDS", u"1,3");
        return;
    case 6:
        Lines.push_back(Header);
        Key(u"PATTERN", Text(Random, Clean));
        if (!Clean && Chance(Random, 30)) {
            Lines.push_back(u"TELIDS=1,2,5");
        }
        return;
    case 7:
    case 8:
        Lines.push_back(u"[COMMAND C" + Numbered(Id % 22) + u"]");
        Key(u"PATTERN", u"Light #v");
        Key(u"TELIDS", u"2");
        return;
    case 9:
    case 10:
        Lines.push_back(u"[WEEKTIMER T" + Numbered(Id % 12) + u"]");
        Key(u"TIME", Clean ? OneOf(Random, ReadTimes) : OneOf(Random, Times));
        Key(u"DAYS", Clean ? OneOf(Random, ReadDays) : OneOf(Random, Days));
        return;
    default:
        Lines.push_back(OneOf(Random, {u"[FOO]", u"[MESSAGE X01]", u"[TEL]", u"[ POWERUP]"}));
        Key(u"BAR", u"1");
        return;
    }
}

// What a mutation does to a file's lines: a line given again, dropped, moved, or a line of
// another kind put in.
void Mutate(TRandom& Random, std::vector<String>& Lines) {
    const int Count = static_cast<int>(Lines.size());
    const std::size_t At = static_cast<std::size_t>(Pick(Random, Count + 1));
    switch (Pick(Random, 6)) {
    case 0:
        if (Count > 0) {
            Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), Lines[At % Lines.size()]);
        }
        return;
    case 1:
        if (At < Lines.size()) {
            Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(At));
        }
        return;
    case 2:
        if (At + 1 < Lines.size()) {
            std::swap(Lines[At], Lines[At + 1]);
        }
        return;
    case 3:
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), Comment(Random));
        return;
    case 4: {
        const String Others[] = {u"", u"   ", u"just words", u"KEY=1", u"PATTERN=" + Text(Random, false)};
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), OneOf(Random, Others));
        return;
    }
    default:
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), u"TIME=" + String(OneOf(Random, Times)));
        return;
    }
}

// The lines as a file: one of the encodings and line ends the format reads.
std::string Encode(TRandom& Random, const std::vector<String>& Lines, bool Clean = false) {
    const char16_t* const Ends[] = {u"\r\n", u"\n", u"\r"};
    const char16_t* End = Chance(Random, 70) ? Ends[0] : OneOf(Random, Ends);
    String Text;
    for (const String& Line : Lines) {
        Text += (Chance(Random, 5) ? u"  " : u"") + Line + End;
    }
    // Now and then 8-bit text that kept a UTF-8 mark, which no load may take for UTF-8.
    const TTextEncoding Encodings[] = {TTextEncoding::Utf16LE, TTextEncoding::Utf16BE, TTextEncoding::Utf8,
                                       TTextEncoding::Utf16LE, TTextEncoding::Utf8,    TTextEncoding::Ansi};
    TTextEncoding Encoding = OneOf(Random, Encodings);
    Encoding = Clean && Encoding == TTextEncoding::Ansi ? TTextEncoding::Utf8 : Encoding;
    const bool Marked = Encoding == TTextEncoding::Utf16BE || Encoding == TTextEncoding::Ansi || Chance(Random, 70);
    TBytes Bytes = Marked ? Preamble(Encoding == TTextEncoding::Ansi ? TTextEncoding::Utf8 : Encoding) : TBytes();
    const TBytes Body = EncodeString(Text, Encoding);
    Bytes.insert(Bytes.end(), Body.begin(), Body.end());
    return std::string(Bytes.begin(), Bytes.end());
}

// A clean file puts comments only before its rows, where they are remarks.
std::vector<String> Generate(TRandom& Random, bool Clean) {
    std::vector<String> Lines;
    TGenerated File;
    File.Clean = Clean;
    for (int I = 1; I <= 10; ++I) {
        File.Numbers.push_back(I);
    }
    std::shuffle(File.Numbers.begin(), File.Numbers.end(), Random);
    if (Clean) {
        for (int Id : {1, 2, 3, 5}) {
            Lines.push_back(u"[TEL " + IntToStr(Id) + u"]");
            Lines.push_back(u"NUMBER=+7800" + IntToStr(Id));
        }
    }
    const int Sections = 1 + Pick(Random, Clean ? 10 : 12);
    for (int I = 0; I < Sections; ++I) {
        std::vector<String> Comments;
        while (Chance(Random, 30)) {
            Comments.push_back(Comment(Random));
        }
        std::vector<String> Section;
        AddSection(Random, Section, File);
        const String Name = UpperCase(Section.front().substr(1, Section.front().find(u' ') - 1));
        const bool Row = Name == u"TEL" || Name == u"MESSAGE" || Name == u"COMMAND" || Name == u"WEEKTIMER";
        if (!Clean || Row) {
            Lines.insert(Lines.end(), Comments.begin(), Comments.end());
        }
        Lines.insert(Lines.end(), Section.begin(), Section.end());
    }
    return Lines;
}

std::vector<String> LinesOf(const std::string& Bytes) {
    std::vector<String> Lines;
    TStringList* List = New<TStringList>();
    List->SetText(oracle::Decode(Bytes).Text);
    for (Integer I = 0; I < List->Count(); ++I) {
        Lines.push_back(List->Strings(I));
    }
    List->Free();
    return Lines;
}

// The files to start from: the editor's example, the tests' fixtures and the fuzz target's seeds.
std::vector<std::string> Seeds() {
    std::vector<std::string> Files = {test::ReadBytes(test::ProjectFile("examples/SMS.INI"))};
    for (const auto& Folder : {test::ProjectFile("fuzz/corpus/Editor"), test::DataFile("")}) {
        for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
            if (Entry.is_regular_file()) {
                Files.push_back(test::ReadBytes(Entry.path()));
            }
        }
    }
    return Files;
}

class SmsIniRoundTripTest : public test::EditorWindowTest {
protected:
    // Loads and saves Bytes twice; returns whether the file loaded, failing the test with the file
    // when the oracle finds a fault.
    bool Check(const std::string& Bytes, const std::string& What) {
        Answer = IDYES;
        bool Loaded = false;
        int Load = 0;
        const std::string Wrong = oracle::LoadSaveTwice(*Form, DeviceFile, Bytes, Questions, Loaded,
                                                        [&] { Silent += ++Load == 1 && Questions.empty() ? 1 : 0; });
        EXPECT_EQ(Wrong, "") << What << "\n" << Utf16ToUtf8(oracle::Decode(Bytes).Text);
        return Loaded;
    }
    int Silent = 0; // files whose first load said nothing
};

// Every line a load and a save answering Yes lose or change was named at load; a file loaded
// without a word saves in the editor's layout of the same values; a second load and save change
// nothing. Regression: timer values the editor cannot read, TELIDS in the command replies, cut values
// ending in blanks, a balance number beside a USSD request and remarks equal to standard comments were
// changed or dropped without a word, and [MESSAGE M$A] was saved renumbered.
TEST_F(SmsIniRoundTripTest, EveryLineASaveLosesOrChangesWasNamedAtLoad) {
    TRandom Random(20261215);
    int Loaded = 0;
    int Files = 0;
    const int Generated = 150;
    for (int I = 0; I < Generated; ++I) {
        const bool Clean = Chance(Random, 50);
        std::vector<String> Lines = Generate(Random, Clean);
        const int Mutations = Clean ? 0 : Pick(Random, 4);
        for (int M = 0; M < Mutations; ++M) {
            Mutate(Random, Lines);
        }
        Loaded += Check(Encode(Random, Lines, Clean), "generated file " + std::to_string(I)) ? 1 : 0;
        ++Files;
        if (HasFailure()) {
            return;
        }
    }
    // The branch "loaded without a word, saved as it was" is checked only on files that load so.
    EXPECT_GE(Silent * 3, Generated) << Silent << " of " << Generated << " generated files loaded without a word";
    for (const std::string& Seed : Seeds()) {
        Loaded += Check(Seed, "seed") ? 1 : 0;
        ++Files;
        for (int M = 0; M < 3; ++M) {
            std::vector<String> Lines = LinesOf(Seed);
            for (int K = 0; K <= M; ++K) {
                Mutate(Random, Lines);
            }
            Loaded += Check(Encode(Random, Lines), "mutated seed") ? 1 : 0;
            ++Files;
        }
        if (HasFailure()) {
            return;
        }
    }
    // Most files must load, or the property says little.
    EXPECT_GT(Loaded * 2, Files) << Loaded << " of " << Files;
}

// A warning that counts the parts it does not name ("и ещё 3") excuses only lines of the kinds it
// counts: the oracle still finds a value lost from a row, and a time of many digits is read as the
// format reads it. Regression: such a warning excused every line of the file.
TEST(SmsIniOracleTest, ACountedWarningExcusesOnlyLinesOfTheKindsItCounts) {
    const std::string Mark = "\xEF\xBB\xBF";
    const std::string Tel = "[TEL 1]\r\nNUMBER=+79001\r\n";
    const String Parts = u"В файле есть части, которые редактор не хранит:\nчто-то (строка 90)\nи ещё 3\n"
                         u"Они не показаны и при сохранении не будут записаны в файл.";
    const String Unknown = u"В файле есть разделы, которых устройство не знает:\n[X] (строка 90)\nи ещё 3\n"
                           u"Они показаны в таблицах, но при сохранении не будут записаны в файл.";
    struct Case {
        const char* What;
        std::string Original;
        String Box;
        std::string Saved;
        bool Wrong;
    };
    const Case Cases[] = {
        {"an unknown section counted", Tel + "[FOO]\r\nBAR=1\r\n", Parts, Tel, false},
        {"a row's value lost beside counted parts", Tel + "[FOO]\r\nBAR=1\r\n", Parts, "[TEL 1]\r\nNUMBER=+79002\r\n",
         true},
        {"a row numbered beyond the device counted", Tel + "; r\r\n[MESSAGE M51]\r\nPATTERN=x\r\n", Unknown, Tel,
         false},
        {"a row's value lost beside counted unknown rows", Tel + "[MESSAGE M51]\r\nPATTERN=x\r\n", Unknown, "", true},
        {"a section counted as unknown that is not", Tel + "[MESSAGE M07]\r\nPATTERN=x\r\n", Unknown, Tel, true},
        {"a time of many digits", "[WEEKTIMER T01]\r\nTIME=0000000000000000000007:05\r\nDAYS=1\r\n", String(),
         "[WEEKTIMER T01]\r\nTIME=07:05\r\nDAYS=1\r\n", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const std::vector<String> Boxes = C.Box.empty() ? std::vector<String>() : std::vector<String>{C.Box};
        const std::string Wrong = oracle::CheckSaved(Mark + C.Original, Boxes, Mark + C.Saved);
        EXPECT_EQ(!Wrong.empty(), C.Wrong) << Wrong;
    }
}

} // namespace
} // namespace kx
