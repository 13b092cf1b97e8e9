// StrUtils.cpp: the text, integer and boolean routines of SysUtils.h (Format lives in Format.cpp).
// Locale collation and case mapping come from ICU; the collators are opened on first use and
// shared, which ICU allows for comparisons.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include "platform/rtl/IcuLibrary.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace kx {

namespace {

// Char is an unsigned 16-bit unit, so this covers codes 0 to 0x20 and nothing above; a no-break
// space (0xA0) is therefore kept by the Trim routines.
bool IsBlank(Char Ch) {
    return Ch <= u' ';
}

Char AsciiUpper(Char Ch) {
    return (Ch >= u'a' && Ch <= u'z') ? Char(Ch - (u'a' - u'A')) : Ch;
}

Char AsciiLower(Char Ch) {
    return (Ch >= u'A' && Ch <= u'Z') ? Char(Ch + (u'a' - u'A')) : Ch;
}

// Maps each code point through Map, keeping those whose image would need a different number of
// code units, so that the text keeps its length.
template <class TMap> String MapCodePoints(const String& S, TMap Map) {
    // Starts as a full copy, so a code point that is skipped below already stands there in its
    // original form. Reading goes on from S while writing goes to Result, so a mapped unit is
    // never read back.
    String Result = S;
    const int32_t Length = static_cast<int32_t>(S.size());
    int32_t I = 0;
    while (I < Length) {
        const int32_t Start = I;
        UChar32 Code;
        U16_NEXT(S.data(), I, Length, Code);
        const UChar32 Mapped = Map(Code);
        if (Mapped == Code || U16_LENGTH(Mapped) != I - Start) {
            continue;
        }
        // Same length as the original, so writing in place cannot overflow.
        int32_t Out = Start;
        U16_APPEND_UNSAFE(Result.data(), Out, Mapped);
    }
    return Result;
}

// The Russian collator at the given strength, or null when ICU cannot open one (then comparisons
// fall back to code-unit order rather than failing).
UCollator* OpenCollator(UCollationStrength Strength) {
    // ICU calls return at once when handed a failing status, so it must start as U_ZERO_ERROR.
    // U_FAILURE is false for mere warnings, so a collator opened with one is still used.
    UErrorCode Status = U_ZERO_ERROR;
    UCollator* Collator = Icu().CollatorOpen("ru", &Status);
    if (U_FAILURE(Status)) {
        return nullptr;
    }
    Icu().CollatorSetStrength(Collator, Strength);
    return Collator;
}

// Each opened on first use (opening one costs a start-up a millisecond) and kept for the
// process's life; never closed, as they are needed until exit.
UCollator* CaseSensitiveCollator() {
    // The static is initialised once even if several threads arrive together. A null from a failed
    // open is kept as well, so the open is not retried. Strength is a property of the collator
    // itself, hence one object per strength instead of switching a shared one between calls.
    static UCollator* const Collator = OpenCollator(UCOL_TERTIARY);
    return Collator;
}

UCollator* CaseInsensitiveCollator() {
    static UCollator* const Collator = OpenCollator(UCOL_SECONDARY);
    return Collator;
}

// Shared body of AnsiCompareStr and AnsiCompareText. A strength other than UCOL_TERTIARY selects
// the case-insensitive collator, so a further strength would need its own collator and a branch
// here.
int Collate(UCollationStrength Strength, const String& S1, const String& S2) {
    UCollator* Collator = Strength == UCOL_TERTIARY ? CaseSensitiveCollator() : CaseInsensitiveCollator();
    if (Collator == nullptr) {
        const int Ordinal = S1.compare(S2);
        // Reduces the sign of compare, whose size is unspecified, to the same -1, 0 or 1 that the
        // collator branch returns.
        return (Ordinal > 0) - (Ordinal < 0);
    }
    // Lengths are passed explicitly, so a zero character inside a text does not end the comparison
    // early.
    switch (Icu().CollatorCompare(Collator, S1.data(), static_cast<int32_t>(S1.size()), S2.data(),
                                  static_cast<int32_t>(S2.size()))) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

// Closed tells whether the closing quote was found before the terminating zero.
String ExtractQuoted(const Char*& P, Char Quote, bool& Closed) {
    Closed = false;
    // P stays where it is when there is no opening quote, so a caller can tell this case from an
    // empty quoted text, after which P has moved by two.
    if (P == nullptr || *P != Quote) {
        return String();
    }
    ++P;
    String Result;
    while (*P != 0) {
        if (*P != Quote) {
            Result += *P++;
            continue;
        }
        // Having stepped over one quote, the next character decides: anything else means that
        // quote was the closing one, and P already stands behind it. A second quote stands for one
        // literal quote. For 'it''s' the result is it's, with P after the last apostrophe.
        ++P;
        if (*P != Quote) {
            Closed = true;
            break;
        }
        Result += *P++;
    }
    return Result;
}

bool IsIdentStart(Char Ch) {
    return (Ch >= u'A' && Ch <= u'Z') || (Ch >= u'a' && Ch <= u'z') || Ch == u'_';
}

bool IsIdentChar(Char Ch) {
    return IsIdentStart(Ch) || (Ch >= u'0' && Ch <= u'9');
}

// The value 0 to 15 of a hexadecimal digit in either case, or -1, which ParseInteger takes as bad
// text.
int HexDigitValue(Char Ch) {
    if (Ch >= u'0' && Ch <= u'9') {
        return Ch - u'0';
    }
    const Char Upper = AsciiUpper(Ch);
    if (Upper >= u'A' && Upper <= u'F') {
        return Upper - u'A' + 10;
    }
    return -1;
}

// Sign and magnitude are kept apart so that one parser serves both the 32-bit and the 64-bit
// conversions; FitsSigned then applies the range of the target. ParseInteger relies on the
// defaults here and does not reset them, so each parse needs a fresh object.
struct TParsedInteger {
    UInt64 Magnitude = 0;
    bool Negative = false;
    bool Hex = false;
};

// Reads the platform's integer text; false for bad text or a magnitude beyond 64 bits.
bool ParseInteger(const String& S, TParsedInteger& Parsed) {
    size_t I = 0;
    // Only the space itself is skipped, and only in front. A trailing space reaches the digit loop
    // and makes the text invalid.
    while (I < S.size() && S[I] == u' ') {
        ++I;
    }
    if (I < S.size() && (S[I] == u'-' || S[I] == u'+')) {
        Parsed.Negative = S[I] == u'-';
        ++I;
    }
    if (I < S.size() && (S[I] == u'$' || S[I] == u'x' || S[I] == u'X')) {
        Parsed.Hex = true;
        ++I;
    } else if (I + 1 < S.size() && S[I] == u'0' && (S[I + 1] == u'x' || S[I + 1] == u'X')) {
        Parsed.Hex = true;
        I += 2;
    }
    // Nothing is left after the blanks, sign and prefix: this rejects an empty text, "-", "$" and
    // "0x", which would otherwise pass as 0.
    if (I == S.size()) {
        return false;
    }
    const unsigned Base = Parsed.Hex ? 16 : 10;
    for (; I < S.size(); ++I) {
        const int Digit = Parsed.Hex ? HexDigitValue(S[I]) : (S[I] >= u'0' && S[I] <= u'9' ? S[I] - u'0' : -1);
        // The limit is tested before multiplying, because the unsigned product would wrap
        // silently. In decimal the maximum is 18446744073709551615: with 1844674407370955161 read
        // so far, a next digit 5 gives (max - 5) / 10 = 1844674407370955161 and passes, while 6
        // gives one less and is refused. The test for a negative Digit must come first, as Digit
        // is converted to unsigned in the subtraction.
        if (Digit < 0 || Parsed.Magnitude > (std::numeric_limits<UInt64>::max() - Digit) / Base) {
            return false;
        }
        Parsed.Magnitude = Parsed.Magnitude * Base + Digit;
    }
    return true;
}

// Whether the parsed text fits a signed type whose unsigned twin has the maximum UnsignedMax:
// hexadecimal may use all its bits, decimal only the signed range.
bool FitsSigned(const TParsedInteger& Parsed, UInt64 UnsignedMax) {
    if (Parsed.Hex) {
        return Parsed.Magnitude <= UnsignedMax;
    }
    // For a 32-bit target UnsignedMax is 4294967295, so SignedMax is 2147483647. A negative number
    // may go one further, to 2147483648, because two's complement has one more value below zero
    // than above.
    const UInt64 SignedMax = UnsignedMax / 2;
    return Parsed.Magnitude <= (Parsed.Negative ? SignedMax + 1 : SignedMax);
}

[[noreturn]] void RaiseNotInteger(const String& S) {
    throw EConvertError(u"'" + S + u"' is not a valid integer value");
}

// A plain decimal number with the current decimal separator or '.', for booleans written as numbers.
bool TryDecimalToDouble(const String& S, double& Value) {
    // Blanks are removed at both ends, which ParseInteger does not do. TryStrToBool thus still
    // accepts "5 " through this routine after the integer parse has refused it.
    const String Text = Trim(S);
    if (Text.empty()) {
        return false;
    }
    std::string Ascii;
    for (const Char Ch : Text) {
        // Both separators become the '.' that from_chars expects. Repeated ones are not caught
        // here: "1.2.3" is parsed up to the second point and fails the End == Last test.
        if (Ch == FormatSettings().DecimalSeparator || Ch == u'.') {
            Ascii += '.';
        } else if ((Ch >= u'0' && Ch <= u'9') || Ch == u'-' || Ch == u'+' || Ch == u'e' || Ch == u'E') {
            Ascii += static_cast<char>(Ch);
        } else {
            return false;
        }
    }
    // Not strtod: it reads the C library's locale, which the desktop sets to the user's, where the
    // decimal point may be a comma.
    const char* First = Ascii.data();
    const char* Last = First + Ascii.size();
    // from_chars accepts no leading plus, so it is stepped over. The look at the next character
    // keeps "+-5" from turning into a valid "-5", and the length test leaves a lone "+" in place
    // for from_chars to reject.
    if (Last - First > 1 && *First == '+' && First[1] != '-' && First[1] != '+') {
        ++First;
    }
    const auto [End, Error] = std::from_chars(First, Last, Value);
    // Both conditions are needed: from_chars succeeds on a valid prefix, so only End == Last shows
    // that the whole text was a number. A value out of double's range reports an error and gives
    // false.
    return Error == std::errc() && End == Last;
}

} // namespace

// --- Positions and pieces ---

int Pos(const String& Sub, const String& S, int Offset) {
    if (Sub.empty() || Offset < 1 || Offset > static_cast<int>(S.size())) {
        return 0;
    }
    // The 1-based Offset becomes a 0-based index, and the result is turned back below. Pos("b",
    // "abcb", 3) searches from index 2, finds index 3 and returns 4.
    const size_t Found = S.find(Sub, static_cast<size_t>(Offset - 1));
    return Found == String::npos ? 0 : static_cast<int>(Found) + 1;
}

String Copy(const String& S, int Index, int Count) {
    const Int64 Start = std::max(Index, 1) - 1;
    const Int64 Length = static_cast<Int64>(S.size());
    if (Count <= 0 || Start >= Length) {
        return String();
    }
    // Count is limited by what remains instead of computing Index + Count, which could overflow
    // for a caller passing the largest int to mean "the rest". Copy("abcdef", 5, 10) has Start 4
    // and takes min(10, 2) = 2 units, "ef".
    return S.substr(static_cast<size_t>(Start), static_cast<size_t>(std::min<Int64>(Count, Length - Start)));
}

void Delete(String& S, int Index, int Count) {
    if (Index < 1 || Index > static_cast<int>(S.size()) || Count <= 0) {
        return;
    }
    // A Count reaching past the end is fine, as erase stops at the end of the string.
    S.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

void Insert(const String& Sub, String& S, int Index) {
    // The upper bound is Length + 1, the position just behind the last character; insert would
    // throw for anything beyond it.
    const int At = std::clamp(Index, 1, static_cast<int>(S.size()) + 1);
    S.insert(static_cast<size_t>(At - 1), Sub);
}

String StringOfChar(Char Ch, int Count) {
    return Count > 0 ? String(static_cast<size_t>(Count), Ch) : String();
}

// --- Blanks and case ---

// One copy: trimming the right and then the left end would copy the text twice.
String Trim(const String& S) {
    size_t First = 0;
    size_t Last = S.size();
    while (First < Last && IsBlank(S[First])) {
        ++First;
    }
    while (Last > First && IsBlank(S[Last - 1])) {
        --Last;
    }
    // A text of blanks alone brings First up to Last in the first loop, so the second does not run
    // and the piece is empty.
    return S.substr(First, Last - First);
}

String TrimLeft(const String& S) {
    size_t I = 0;
    while (I < S.size() && IsBlank(S[I])) {
        ++I;
    }
    return S.substr(I);
}

String TrimRight(const String& S) {
    size_t N = S.size();
    while (N > 0 && IsBlank(S[N - 1])) {
        --N;
    }
    return S.substr(0, N);
}

String UpperCase(const String& S) {
    String Result = S;
    std::transform(Result.begin(), Result.end(), Result.begin(), AsciiUpper);
    return Result;
}

String LowerCase(const String& S) {
    String Result = S;
    std::transform(Result.begin(), Result.end(), Result.begin(), AsciiLower);
    return Result;
}

Char UpCase(Char Ch) {
    return AsciiUpper(Ch);
}

String AnsiUpperCase(const String& S) {
    // The ICU function is fetched once and captured, so Icu() is not called again for each code
    // point. Unlike UpperCase, this works on whole code points, so letters stored as surrogate
    // pairs are mapped too.
    return MapCodePoints(S, [ToUpper = Icu().ToUpper](UChar32 C) { return ToUpper(C); });
}

String AnsiLowerCase(const String& S) {
    return MapCodePoints(S, [ToLower = Icu().ToLower](UChar32 C) { return ToLower(C); });
}

// --- Comparison ---

int CompareStr(const String& S1, const String& S2) {
    const size_t N = std::min(S1.size(), S2.size());
    for (size_t I = 0; I < N; ++I) {
        if (S1[I] != S2[I]) {
            // Char has 16 bits, so the difference always fits an int. Only the sign carries the
            // order; callers must not expect -1 or 1.
            return static_cast<int>(S1[I]) - static_cast<int>(S2[I]);
        }
    }
    return static_cast<int>(S1.size()) - static_cast<int>(S2.size());
}

int CompareText(const String& S1, const String& S2) {
    const size_t N = std::min(S1.size(), S2.size());
    for (size_t I = 0; I < N; ++I) {
        // Folding to upper rather than lower case decides where the characters between 'Z' and 'a'
        // sort: '_' (95) comes after 'a', which is compared as 'A' (65).
        const Char C1 = AsciiUpper(S1[I]);
        const Char C2 = AsciiUpper(S2[I]);
        if (C1 != C2) {
            return static_cast<int>(C1) - static_cast<int>(C2);
        }
    }
    return static_cast<int>(S1.size()) - static_cast<int>(S2.size());
}

bool SameStr(const String& S1, const String& S2) {
    return S1 == S2;
}

bool SameText(const String& S1, const String& S2) {
    // Texts of different length cannot be equal here, since folding works unit by unit, so the
    // length test spares the loop.
    return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

int AnsiCompareStr(const String& S1, const String& S2) {
    return Collate(UCOL_TERTIARY, S1, S2);
}

int AnsiCompareText(const String& S1, const String& S2) {
    return Collate(UCOL_SECONDARY, S1, S2);
}

bool AnsiSameStr(const String& S1, const String& S2) {
    return AnsiCompareStr(S1, S2) == 0;
}

bool AnsiSameText(const String& S1, const String& S2) {
    // The same text is the same name whatever its characters, without asking the collator.
    if (S1 == S2) {
        return true;
    }
    // Names of fields, sections and keys are printable ASCII, which the collator never ignores and
    // whose letters differ from each other at the first strength: equal ignoring ASCII case is
    // then exactly the collator's answer, without its cost.
    const auto Printable = [](Char Ch) { return Ch >= u' ' && Ch <= u'~'; };
    if (std::all_of(S1.begin(), S1.end(), Printable) && std::all_of(S2.begin(), S2.end(), Printable)) {
        // The sizes must be compared first: this form of std::equal takes no end for S2 and would
        // read past a shorter one.
        return S1.size() == S2.size() && std::equal(S1.begin(), S1.end(), S2.begin(),
                                                    [](Char A, Char B) { return AsciiLower(A) == AsciiLower(B); });
    }
    return AnsiCompareText(S1, S2) == 0;
}

// --- Replacing, quoting, delimiters ---

String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags) {
    // An empty pattern would be found at every position without moving From, so the loop would not
    // end under rfReplaceAll.
    if (OldPattern.empty()) {
        return S;
    }
    const bool IgnoreCase = Flags.Contains(TReplaceFlag::rfIgnoreCase);
    // Case mapping keeps lengths, so positions found in the upper-cased text hold in S.
    const String SearchIn = IgnoreCase ? AnsiUpperCase(S) : S;
    const String Pattern = IgnoreCase ? AnsiUpperCase(OldPattern) : OldPattern;
    String Result;
    size_t From = 0;
    while (From <= S.size()) {
        const size_t Found = SearchIn.find(Pattern, From);
        if (Found == String::npos) {
            break;
        }
        // The stretch before the match is taken from S, not from SearchIn, so the kept text
        // retains its own case.
        Result.append(S, From, Found - From).append(NewPattern);
        // The search resumes behind the match in the source, and NewPattern is not scanned.
        // Replacing "aa" by "b" in "aaa" matches at 0, moves From to 2, finds no more and appends
        // the last "a": "ba".
        From = Found + Pattern.size();
        if (!Flags.Contains(TReplaceFlag::rfReplaceAll)) {
            break;
        }
    }
    Result.append(S, std::min(From, S.size()), String::npos);
    return Result;
}

String AdjustLineBreaks(const String& S) {
    String R;
    R.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] == u'\r') {
            R += u"\r\n";
            // The LF of a CR LF pair is consumed together with its CR; otherwise the branch below
            // would count it as a second break. Text that already uses CR LF therefore comes out
            // unchanged.
            if (I + 1 < S.size() && S[I + 1] == u'\n') {
                ++I;
            }
        } else if (S[I] == u'\n') {
            R += u"\r\n";
        } else {
            R += S[I];
        }
    }
    return R;
}

String QuotedStr(const String& S) {
    return AnsiQuotedStr(S, u'\'');
}

String AnsiQuotedStr(const String& S, Char Quote) {
    String Result(1, Quote);
    for (const Char Ch : S) {
        Result += Ch;
        if (Ch == Quote) {
            Result += Quote;
        }
    }
    Result += Quote;
    return Result;
}

String AnsiExtractQuotedStr(const Char*& P, Char Quote) {
    bool Closed = false;
    // Closed is dropped: for a text without a closing quote the caller gets what was read up to
    // the terminating zero.
    return ExtractQuoted(P, Quote, Closed);
}

String AnsiDequotedStr(const String& S, Char Quote) {
    const Char* P = S.c_str();
    bool Closed = false;
    String Result = ExtractQuoted(P, Quote, Closed);
    // A closing quote is not enough, it must also be the last character. 'a'b closes after the a
    // but leaves P before the b, so S is returned whole.
    if (!Closed || P != S.c_str() + S.size()) {
        return S;
    }
    return Result;
}

int LastDelimiter(const String& Delimiters, const String& S) {
    const size_t Found = S.find_last_of(Delimiters);
    return Found == String::npos ? 0 : static_cast<int>(Found) + 1;
}

bool IsDelimiter(const String& Delimiters, const String& S, int Index) {
    if (Index < 1 || Index > static_cast<int>(S.size())) {
        return false;
    }
    return Delimiters.find(S[static_cast<size_t>(Index - 1)]) != String::npos;
}

// AtPartStart is true before the first character and after each accepted dot, where a digit is not
// allowed. In "a..b" the second dot arrives with it still true and fails IsIdentStart.
bool IsValidIdent(const String& Ident, bool AllowDots) {
    bool AtPartStart = true;
    for (const Char Ch : Ident) {
        if (AllowDots && Ch == u'.' && !AtPartStart) {
            AtPartStart = true;
            continue;
        }
        if (AtPartStart ? !IsIdentStart(Ch) : !IsIdentChar(Ch)) {
            return false;
        }
        AtPartStart = false;
    }
    // Still true when Ident is empty or ends in a dot, so both are refused.
    return !AtPartStart;
}

// --- Integers and booleans ---

String IntToStr(Int64 Value) {
    // The negation is done in unsigned arithmetic because the lowest Int64 has no positive
    // counterpart: 0 - 2^63 wraps to 2^63, the right magnitude.
    const UInt64 Magnitude = Value < 0 ? UInt64(0) - static_cast<UInt64>(Value) : static_cast<UInt64>(Value);
    return Value < 0 ? u"-" + UIntToStr(Magnitude) : UIntToStr(Magnitude);
}

String UIntToStr(UInt64 Value) {
    // The largest UInt64 has 20 digits, so 24 units suffice. Digits come out lowest first and are
    // written from the end backwards.
    Char Buffer[24];
    Char* P = Buffer + 24;
    // The test comes last so that 0 still produces one digit.
    do {
        *--P = static_cast<Char>(u'0' + Value % 10);
        Value /= 10;
    } while (Value != 0);
    return String(P, Buffer + 24);
}

String IntToHex(Integer Value, int Digits) {
    // Goes through Cardinal first: widening a negative Integer straight to UInt64 would extend the
    // sign, and -1 would show 16 F's instead of 8.
    return IntToHex(static_cast<UInt64>(static_cast<Cardinal>(Value)), Digits);
}

String IntToHex(Cardinal Value, int Digits) {
    return IntToHex(static_cast<UInt64>(Value), Digits);
}

String IntToHex(Int64 Value, int Digits) {
    return IntToHex(static_cast<UInt64>(Value), Digits);
}

String IntToHex(UInt64 Value, int Digits) {
    static constexpr char16_t HexDigits[] = u"0123456789ABCDEF";
    String Result;
    do {
        Result += HexDigits[Value & 0xF];
        Value >>= 4;
    } while (Value != 0);
    // The digits are still in reverse order, so zeros appended here end up in front. IntToHex(255,
    // 4) builds "FF", pads to "FF00" and reverses to "00FF". A longer number is not cut, and a
    // negative Digits fails this test before it could be cast to size_t.
    if (static_cast<int>(Result.size()) < Digits) {
        Result.append(static_cast<size_t>(Digits) - Result.size(), u'0');
    }
    std::reverse(Result.begin(), Result.end());
    return Result;
}

bool TryStrToInt(const String& S, Integer& Value) {
    TParsedInteger Parsed;
    if (!ParseInteger(S, Parsed) || !FitsSigned(Parsed, std::numeric_limits<Cardinal>::max())) {
        return false;
    }
    const Cardinal Bits = static_cast<Cardinal>(Parsed.Magnitude);
    // Negating as Cardinal wraps instead of overflowing. For "-2147483648" Bits is 0x80000000, its
    // negation is the same pattern, and as an Integer that is the lowest value. Value is written
    // only on success.
    Value = static_cast<Integer>(Parsed.Negative ? Cardinal(0) - Bits : Bits);
    return true;
}

Integer StrToInt(const String& S) {
    Integer Value = 0;
    if (!TryStrToInt(S, Value)) {
        RaiseNotInteger(S);
    }
    return Value;
}

// Default also replaces well-formed numbers that do not fit the type, such as "3000000000".
Integer StrToIntDef(const String& S, Integer Default) {
    Integer Value = 0;
    return TryStrToInt(S, Value) ? Value : Default;
}

bool TryStrToInt64(const String& S, Int64& Value) {
    TParsedInteger Parsed;
    if (!ParseInteger(S, Parsed) || !FitsSigned(Parsed, std::numeric_limits<UInt64>::max())) {
        return false;
    }
    Value = static_cast<Int64>(Parsed.Negative ? UInt64(0) - Parsed.Magnitude : Parsed.Magnitude);
    return true;
}

Int64 StrToInt64(const String& S) {
    Int64 Value = 0;
    if (!TryStrToInt64(S, Value)) {
        RaiseNotInteger(S);
    }
    return Value;
}

Int64 StrToInt64Def(const String& S, Int64 Default) {
    Int64 Value = 0;
    return TryStrToInt64(S, Value) ? Value : Default;
}

String BoolToStr(bool B, bool UseBoolStrs) {
    if (UseBoolStrs) {
        return B ? u"True" : u"False";
    }
    return B ? u"-1" : u"0";
}

// Tries the words, then an integer, then a decimal number. "$10" is settled by the integer step,
// while "0.5" falls through to the last one and is true. Value stays untouched when all of them
// fail.
bool TryStrToBool(const String& S, bool& Value) {
    if (SameText(S, u"True")) {
        Value = true;
        return true;
    }
    if (SameText(S, u"False")) {
        Value = false;
        return true;
    }
    Int64 Number = 0;
    if (TryStrToInt64(S, Number)) {
        Value = Number != 0;
        return true;
    }
    double Real = 0;
    if (TryDecimalToDouble(S, Real)) {
        Value = Real != 0;
        return true;
    }
    return false;
}

bool StrToBool(const String& S) {
    bool Value = false;
    if (!TryStrToBool(S, Value)) {
        throw EConvertError(u"'" + S + u"' is not a valid boolean value");
    }
    return Value;
}

bool StrToBoolDef(const String& S, bool Default) {
    bool Value = false;
    return TryStrToBool(S, Value) ? Value : Default;
}

} // namespace kx
