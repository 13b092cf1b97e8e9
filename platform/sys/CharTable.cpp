// CharTable.cpp: the tables are built once from the platform's locale-aware case conversion, so
// the 8-bit ones follow the ANSI code page (Windows-1251) and the wide ones follow Unicode.
#include "platform/sys/CharTable.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace kx {
namespace {

// Holds one shared set of character tables behind GTables and the small string routines that sit
// beside them. InitCharTableUnit() creates the set and probes the default character. Lookups then
// go through AnsiTables() or WideTables(), which fill their half once, and any of them throws
// ESysInternalError while GTables is null. Of the string routines only UpperCaseByMap() and
// TextBeforeSubStr() read the tables, so the others also work before start-up and after
// DoneCharTableUnit().
struct TCharTables {
    AnsiChar DefaultChar = '?';
    std::array<Word, 256> AnsiTypes{};
    std::array<AnsiChar, 256> AnsiUpper{};
    std::array<AnsiChar, 256> AnsiLower{};
    std::array<AnsiChar, 256> AnsiSwap{};
    std::vector<Word> WideTypes;
    std::vector<Char> WideUpper;
    std::vector<Char> WideLower;
    std::vector<Char> WideSwap;
    // The 8-bit tables take 512 case conversions and the wide ones 65,536 and half a megabyte; few
    // runs need them, and none before the first window shows, so each is filled on first use.
    std::once_flag AnsiFilled;
    std::once_flag WideFilled;
};

// Null before InitCharTableUnit() and after DoneCharTableUnit(). The pointer itself has no lock,
// only the filling has, so neither of those two may run alongside a lookup.
std::unique_ptr<TCharTables> GTables;

// A letter with case equals just one of its two conversions, and that one names its case. A
// character without case equals both and gets no case flag: 'A' against "A" and "a" gives
// C1_UPPER, '7' gives C1_DIGIT alone. Only the ASCII digits count as digits.
Word TypeOf(const String& Ch, const String& Upper, const String& Lower) {
    Word Type = 0;
    if (Ch == Upper && Ch != Lower) {
        Type |= C1_UPPER;
    }
    if (Ch == Lower && Ch != Upper) {
        Type |= C1_LOWER;
    }
    if (Ch.size() == 1 && Ch[0] >= u'0' && Ch[0] <= u'9') {
        Type |= C1_DIGIT;
    }
    return Type;
}

// A case conversion that changes the length (German sharp s upper-cased) leaves the character be.
Char SingleOr(const String& Converted, Char Original) {
    return Converted.size() == 1 ? Converted[0] : Original;
}

// The start-up's probe: the code page must give one byte for a character it lacks.
void TakeDefaultChar(TCharTables& T) {
    const AnsiString Replacement = StringToAnsi(String(1, u'\uFFFF'));
    if (Replacement.size() != 1) {
        throw ESysInternalError(u"Failed to get ANSI replacement character");
    }
    T.DefaultChar = Replacement[0];
}

void FillAnsi(TCharTables& T) {
    for (int I = 0; I < 256; ++I) {
        // Each byte travels to UTF-16, through the case conversion and back. A result that is not
        // exactly one byte cannot stand in the table, so the byte then maps to itself.
        const AnsiString Byte(1, static_cast<AnsiChar>(I));
        const String Ch = AnsiToString(Byte);
        const AnsiString Upper = StringToAnsi(AnsiUpperCase(Ch));
        const AnsiString Lower = StringToAnsi(AnsiLowerCase(Ch));
        T.AnsiTypes[I] = TypeOf(Ch, AnsiUpperCase(Ch), AnsiLowerCase(Ch));
        T.AnsiUpper[I] = Upper.size() == 1 ? Upper[0] : Byte[0];
        T.AnsiLower[I] = Lower.size() == 1 ? Lower[0] : Byte[0];
    }
    // The swap map is derived from the finished types and maps: 0x41 'A' is C1_UPPER and takes its
    // lower form 0x61, while a byte without case stays as it is.
    for (int I = 0; I < 256; ++I) {
        const Word Type = T.AnsiTypes[I];
        T.AnsiSwap[I] = (Type & C1_UPPER)   ? T.AnsiLower[I]
                        : (Type & C1_LOWER) ? T.AnsiUpper[I]
                                            : static_cast<AnsiChar>(I);
    }
}

void FillWide(TCharTables& T) {
    // One entry for each UTF-16 unit, so a Char can index these tables without a range check. The
    // zeros matter: the surrogates skipped below keep type 0.
    T.WideTypes.assign(65536, 0);
    T.WideUpper.resize(65536);
    T.WideLower.resize(65536);
    T.WideSwap.resize(65536);
    for (int I = 0; I < 65536; ++I) {
        const Char C = static_cast<Char>(I);
        // Half of a surrogate pair is no character to convert. Mapping it to itself lets a text be
        // mapped unit by unit with its pairs left whole.
        if (C >= 0xD800 && C <= 0xDFFF) {
            T.WideUpper[I] = T.WideLower[I] = T.WideSwap[I] = C;
            continue;
        }
        const String Ch(1, C);
        const String Upper = AnsiUpperCase(Ch);
        const String Lower = AnsiLowerCase(Ch);
        T.WideTypes[I] = TypeOf(Ch, Upper, Lower);
        T.WideUpper[I] = SingleOr(Upper, C);
        T.WideLower[I] = SingleOr(Lower, C);
        const Word Type = T.WideTypes[I];
        T.WideSwap[I] = (Type & C1_UPPER) ? T.WideLower[I] : (Type & C1_LOWER) ? T.WideUpper[I] : C;
    }
}

TCharTables& Tables() {
    if (!GTables) {
        throw ESysInternalError(u"Character tables are not built: the start-up did not run");
    }
    return *GTables;
}

const TCharTables& AnsiTables() {
    TCharTables& T = Tables();
    // Threads that arrive during the first fill wait for it. If the fill throws, the flag stays
    // unset and the next call tries again.
    std::call_once(T.AnsiFilled, [&T] { FillAnsi(T); });
    return T;
}

const TCharTables& WideTables() {
    TCharTables& T = Tables();
    std::call_once(T.WideFilled, [&T] { FillWide(T); });
    return T;
}

} // namespace

void InitCharTableUnit() {
    // A repeated start keeps the present set, with whatever has been filled so far.
    if (GTables) {
        return;
    }
    // The set is published only after the probe has succeeded, so a throw leaves the unit
    // unstarted.
    auto T = std::make_unique<TCharTables>();
    TakeDefaultChar(*T);
    GTables = std::move(T);
}

void DoneCharTableUnit() {
    // The once-flags go with the tables, so a later start begins with a fresh set that fills
    // again.
    GTables.reset();
}

AnsiChar AnsiDefaultChar() {
    return Tables().DefaultChar;
}

Word AnsiCharType(AnsiChar Ch) {
    // AnsiChar may be signed: without the cast byte 0xC0 could become a negative index instead of
    // 192.
    return AnsiTables().AnsiTypes[static_cast<unsigned char>(Ch)];
}

Word WideCharType(Char Ch) {
    return WideTables().WideTypes[Ch];
}

AnsiString AnsiCharsToString(const AnsiChar* Chars, int Last) {
    if (Last < 0) {
        return AnsiString();
    }
    // Last is inclusive, so 3 copies four characters, NULs among them.
    return AnsiString(Chars, static_cast<std::size_t>(Last) + 1);
}

String ReplaceCharInString(const String& Text, Char OldChar, Char NewChar) {
    String Result = Text;
    for (Char& C : Result) {
        if (C == OldChar) {
            C = NewChar;
        }
    }
    return Result;
}

String UpperCaseByMap(const String& Text) {
    const TCharTables& T = WideTables();
    String Result = Text;
    for (Char& C : Result) {
        // One unit in, one unit out: the length never changes, and TextBeforeSubStr() relies on
        // that.
        C = T.WideUpper[C];
    }
    return Result;
}

String TextBeforeSubStr(const String& Sub, const String& Text) {
    // The offset found in the mapped copy holds for Text too, since both have the same length. An
    // empty Sub is found at 0 and gives "".
    const std::size_t At = UpperCaseByMap(Text).find(UpperCaseByMap(Sub));
    return At == String::npos ? Text : Text.substr(0, At);
}

int CharPosFrom(const String& Text, Char Ch, int From) {
    if (From < 1 || From > static_cast<int>(Text.size())) {
        return 0;
    }
    // From is 1-based and find() 0-based: in "a.b.c" a search for '.' from 3 starts at index 2,
    // hits index 3 and returns 4.
    const std::size_t At = Text.find(Ch, static_cast<std::size_t>(From - 1));
    return At == String::npos ? 0 : static_cast<int>(At) + 1;
}

int LastCharPosFrom(const String& Text, Char Ch, int From) {
    if (From < 1 || From > static_cast<int>(Text.size())) {
        return 0;
    }
    // The last occurrence in the whole text decides: if it lies before From, none lies after. In
    // "a.b.c" the last '.' is at 4, so From 3 gives 4 and From 5 gives 0.
    const std::size_t At = Text.rfind(Ch);
    return At == String::npos || static_cast<int>(At) + 1 < From ? 0 : static_cast<int>(At) + 1;
}

String TruncateAtNullChar(const String& Text) {
    const std::size_t At = Text.find(u'\0');
    return At == String::npos ? Text : Text.substr(0, At);
}

int FindWideSubStr(const Char* Text, const Char* Sub) {
    if (!Text || !Sub || !*Text || !*Sub) {
        return -1;
    }
    // The views measure both texts up to their NUL, so the null checks must come first. The
    // comparison is by exact units, case included.
    const std::u16string_view Haystack(Text);
    const std::size_t At = Haystack.find(std::u16string_view(Sub));
    return At == std::u16string_view::npos ? -1 : static_cast<int>(At);
}

} // namespace kx
