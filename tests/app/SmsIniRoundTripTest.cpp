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
// Numbers as files write them, the odd ones included: leading zeros, a sign, blanks, hexadecimal.
const char16_t* const NumberForms[] = {u"%d", u"0%d", u"%d", u"+%d", u"%d ", u" %d", u"$%d", u"0x%d", u"%d.0"};
const char16_t* const Remarks[] = {u"директор", u"сторож", u"вызов", u"", u"1-Пн, 2-Вт, 3-Ср, 4-Чт, 5-Пт, 6-Сб, 7-Вс"};

String Number(TRandom& Random, int Value) {
    const String Form = Chance(Random, 85) ? String(u"%d") : String(OneOf(Random, NumberForms));
    const std::size_t At = Form.find(u"%d");
    return Form.substr(0, At) + IntToStr(Value) + Form.substr(At + 2);
}

String Text(TRandom& Random) {
    if (Chance(Random, 4)) {
        return String(static_cast<std::size_t>(250 + Pick(Random, 20)), u'ж') + (Chance(Random, 50) ? u"    x" : u"");
    }
    return OneOf(Random, Texts);
}

String Comment(TRandom& Random) {
    if (Chance(Random, 40)) {
        return u"; " + SmsIniStandardComment(Pick(Random, SmsIniStandardCommentCount));
    }
    return Chance(Random, 15) ? String(u";") : u"; " + String(OneOf(Random, Remarks));
}

// One section with its keys; Numbers hands out the row numbers, so most files load.
void AddSection(TRandom& Random, std::vector<String>& Lines, std::vector<int>& Numbers) {
    const int Kind = Pick(Random, 12);
    const int Id = Numbers.empty() || Chance(Random, 3) ? 1 + Pick(Random, 60) : Numbers.back();
    if (!Numbers.empty()) {
        Numbers.pop_back();
    }
    auto Key = [&](const char16_t* Name, const String& Value) {
        if (Chance(Random, 90)) {
            Lines.push_back((Chance(Random, 3) ? LowerCase(Name) : String(Name)) + u"=" + Value);
        }
    };
    switch (Kind) {
    case 0:
    case 1:
        Lines.push_back(u"[TEL " + Number(Random, Id % 25) + u"]");
        Key(u"NUMBER", u"+7900" + IntToStr(Id));
        return;
    case 2:
        Lines.push_back(u"[BALANCE]");
        Key(u"NUMBER", Chance(Random, 50) ? u"  111 " : u"");
        Key(u"SEND", Chance(Random, 50) ? u" *100#" : u"100");
        Key(u"ANSWER", Text(Random));
        Key(u"DEBTANSWER", Text(Random));
        return;
    case 3:
        Lines.push_back(OneOf(Random, {u"[LOW BALANCE]", u"[POWERUP]", u"[powerdown]"}));
        Key(u"PATTERN", Text(Random));
        Key(u"TELIDS", u"1,2");
        return;
    case 4:
    case 5:
        Lines.push_back(u"[MESSAGE M" + Number(Random, Id) + u"]");
        Key(u"PATTERN", Text(Random));
        Key(u"TELIDS", u"1,3");
        return;
    case 6:
        Lines.push_back(OneOf(Random, {u"[UNKNOWN COMMAND]", u"[CONFIRM COMMAND]"}));
        Key(u"PATTERN", Text(Random));
        if (Chance(Random, 30)) {
            Lines.push_back(u"TELIDS=1,2,5");
        }
        return;
    case 7:
    case 8:
        Lines.push_back(u"[COMMAND C" + Number(Random, Id % 22) + u"]");
        Key(u"PATTERN", u"Light #v");
        Key(u"TELIDS", u"2");
        return;
    case 9:
    case 10:
        Lines.push_back(u"[WEEKTIMER T" + Number(Random, Id % 12) + u"]");
        Key(u"TIME", OneOf(Random, Times));
        Key(u"DAYS", OneOf(Random, Days));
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
        const String Others[] = {u"", u"   ", u"just words", u"KEY=1", u"PATTERN=" + Text(Random)};
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), OneOf(Random, Others));
        return;
    }
    default:
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), u"TIME=" + String(OneOf(Random, Times)));
        return;
    }
}

// The lines as a file: one of the encodings and line ends the format reads.
std::string Encode(TRandom& Random, const std::vector<String>& Lines) {
    const char16_t* const Ends[] = {u"\r\n", u"\n", u"\r"};
    const char16_t* End = Chance(Random, 70) ? Ends[0] : OneOf(Random, Ends);
    String Text;
    for (const String& Line : Lines) {
        Text += (Chance(Random, 5) ? u"  " : u"") + Line + End;
    }
    // Now and then 8-bit text that kept a UTF-8 mark, which no load may take for UTF-8.
    const TTextEncoding Encodings[] = {TTextEncoding::Utf16LE, TTextEncoding::Utf16BE, TTextEncoding::Utf8,
                                       TTextEncoding::Utf16LE, TTextEncoding::Utf8,    TTextEncoding::Ansi};
    const TTextEncoding Encoding = OneOf(Random, Encodings);
    const bool Marked = Encoding == TTextEncoding::Utf16BE || Encoding == TTextEncoding::Ansi || Chance(Random, 70);
    TBytes Bytes = Marked ? Preamble(Encoding == TTextEncoding::Ansi ? TTextEncoding::Utf8 : Encoding) : TBytes();
    const TBytes Body = EncodeString(Text, Encoding);
    Bytes.insert(Bytes.end(), Body.begin(), Body.end());
    return std::string(Bytes.begin(), Bytes.end());
}

std::vector<String> Generate(TRandom& Random) {
    std::vector<String> Lines;
    std::vector<int> Numbers;
    for (int I = 1; I <= 10; ++I) {
        Numbers.push_back(I);
    }
    std::shuffle(Numbers.begin(), Numbers.end(), Random);
    const int Sections = 1 + Pick(Random, 12);
    for (int I = 0; I < Sections; ++I) {
        while (Chance(Random, 30)) {
            Lines.push_back(Comment(Random));
        }
        AddSection(Random, Lines, Numbers);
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
        const std::string Wrong = oracle::LoadSaveTwice(*Form, DeviceFile, Bytes, Questions, Loaded);
        EXPECT_EQ(Wrong, "") << What << "\n" << Utf16ToUtf8(oracle::Decode(Bytes).Text);
        return Loaded;
    }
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
    for (int I = 0; I < 150; ++I) {
        std::vector<String> Lines = Generate(Random);
        const int Mutations = Pick(Random, 4);
        for (int M = 0; M < Mutations; ++M) {
            Mutate(Random, Lines);
        }
        Loaded += Check(Encode(Random, Lines), "generated file " + std::to_string(I)) ? 1 : 0;
        ++Files;
        if (HasFailure()) {
            return;
        }
    }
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

} // namespace
} // namespace kx
