// SysUtils.h: the platform's text routines, integer and boolean conversions, and Format.
// Positions are 1-based and counted in UTF-16 code units, as on the original platform; routines
// that take a position clamp it the way the platform does instead of failing.
// The "Ansi" comparisons collate by the Russian locale whatever the machine's locale is, so sort
// orders (and tests) are the same everywhere. Conversions of bad text raise EConvertError with the
// platform's message and the offending text; Format raises EConvertError for a bad format.
// Floating point text uses the process-wide FormatSettings() unless settings are passed in.
#pragma once

// The routines raise EConvertError; callers that catch it need the hierarchy anyway.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <initializer_list>

namespace kx {

struct TFormatSettings;

// --- Positions and pieces ---

// Position of Sub in S at or after Offset; 0 when absent, when Sub is empty or Offset is out of range.
int Pos(const String& Sub, const String& S, int Offset = 1);
// An Index below 1 counts as 1 (without shortening Count); the piece ends at the end of S.
String Copy(const String& S, int Index, int Count);
// Does nothing for an Index outside 1..Length(S) or a Count below 1.
void Delete(String& S, int Index, int Count);
// An Index below 1 inserts at the start, one past the end or more appends.
void Insert(const String& Sub, String& S, int Index);
String StringOfChar(Char Ch, int Count);

// --- Blanks and case ---

// Blanks are all characters up to and including ' ' (control characters too).
String Trim(const String& S);
String TrimLeft(const String& S);
String TrimRight(const String& S);

// ASCII letters only; every other character is kept.
String UpperCase(const String& S);
String LowerCase(const String& S);
Char UpCase(Char Ch);
// Every letter with a simple one-to-one case mapping; the length never changes, so positions
// found in the converted text hold in the original.
String AnsiUpperCase(const String& S);
String AnsiLowerCase(const String& S);

// --- Comparison ---

// Ordinal by code unit: < 0, 0 or > 0.
int CompareStr(const String& S1, const String& S2);
// Ordinal with ASCII letters folded to upper case.
int CompareText(const String& S1, const String& S2);
bool SameStr(const String& S1, const String& S2);
bool SameText(const String& S1, const String& S2);
// Russian-locale collation: -1, 0 or 1. AnsiCompareText ignores case but not accents (ё follows е).
int AnsiCompareStr(const String& S1, const String& S2);
int AnsiCompareText(const String& S1, const String& S2);
bool AnsiSameStr(const String& S1, const String& S2);
bool AnsiSameText(const String& S1, const String& S2);

// --- Replacing, quoting, delimiters ---

enum class TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;

// rfIgnoreCase matches with AnsiUpperCase; replaced text never takes part in a further match.
String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags);

// Every line break of S (CR, LF or CR LF) made CR LF.
String AdjustLineBreaks(const String& S);

// S between apostrophes, inner apostrophes doubled.
String QuotedStr(const String& S);
String AnsiQuotedStr(const String& S, Char Quote);
// Reads a quoted text at P: an empty result when P is not at Quote; otherwise the text with doubled
// quotes made single, and P left after the closing quote (at the terminating zero when none).
String AnsiExtractQuotedStr(const Char*& P, Char Quote);
// The unquoted text when S is exactly one closed quoted text; otherwise S itself.
String AnsiDequotedStr(const String& S, Char Quote);

// 1-based position of the last character of S that occurs in Delimiters; 0 when none does.
int LastDelimiter(const String& Delimiters, const String& S);
// Whether S[Index] (1-based) occurs in Delimiters; false for an Index outside S.
bool IsDelimiter(const String& Delimiters, const String& S, int Index);

// A letter or '_' then letters, digits or '_' (ASCII); with AllowDots, dotted runs of those.
bool IsValidIdent(const String& Ident, bool AllowDots = false);

// --- Integers and booleans ---

String IntToStr(Int64 Value);
String UIntToStr(UInt64 Value);
// Upper-case hexadecimal with at least Digits digits. A negative value shows its two's complement
// in the width of its type (8 digits for Integer, 16 for Int64), hence one overload per width.
String IntToHex(Integer Value, int Digits);
String IntToHex(Cardinal Value, int Digits);
String IntToHex(Int64 Value, int Digits);
String IntToHex(UInt64 Value, int Digits);

// Leading blanks, a sign, then decimal digits or hexadecimal after '$', 'x' or '0x'. Hexadecimal
// may use the full unsigned range of the type (so "$FFFFFFFF" is -1); decimal must fit the type.
// Bad text raises EConvertError "'<text>' is not a valid integer value".
Integer StrToInt(const String& S);
Integer StrToIntDef(const String& S, Integer Default);
bool TryStrToInt(const String& S, Integer& Value);
Int64 StrToInt64(const String& S);
Int64 StrToInt64Def(const String& S, Int64 Default);
bool TryStrToInt64(const String& S, Int64& Value);

// "-1"/"0", or "True"/"False" with UseBoolStrs.
String BoolToStr(bool B, bool UseBoolStrs = false);
// "True"/"False" in any case, or a number (0 is false, any other true); else EConvertError
// "'<text>' is not a valid boolean value".
bool StrToBool(const String& S);
bool StrToBoolDef(const String& S, bool Default);
bool TryStrToBool(const String& S, bool& Value);

// --- Format ---

// One argument of Format. It only refers to strings and characters, so it must not outlive the
// call it is made for (an initializer list does not).
class TVarRec {
public:
    enum class TKind : Byte { Integer, Int64, UInt64, Extended, Currency, Boolean, Char, String, PChar, Pointer };

    TVarRec(int Value) : FKind(TKind::Integer), FInt(Value) {}
    TVarRec(unsigned Value) : FKind(TKind::Int64), FInt(Value) {}
    TVarRec(long Value) : FKind(TKind::Int64), FInt(Value) {}
    TVarRec(long long Value) : FKind(TKind::Int64), FInt(Value) {}
    TVarRec(unsigned long Value) : FKind(TKind::UInt64), FInt(static_cast<Int64>(Value)) {}
    TVarRec(unsigned long long Value) : FKind(TKind::UInt64), FInt(static_cast<Int64>(Value)) {}
    TVarRec(double Value) : FKind(TKind::Extended), FFloat(Value) {}
    TVarRec(long double Value) : FKind(TKind::Extended), FFloat(static_cast<double>(Value)) {}
    TVarRec(Currency Value) : FKind(TKind::Currency), FInt(Value.Scaled) {}
    TVarRec(bool Value) : FKind(TKind::Boolean), FInt(Value ? 1 : 0) {}
    TVarRec(Char Value) : FKind(TKind::Char), FInt(Value) {}
    TVarRec(const String& Value) : FKind(TKind::String), FString(&Value) {}
    TVarRec(const Char* Value) : FKind(TKind::PChar), FPChar(Value) {}
    TVarRec(const void* Value) : FKind(TKind::Pointer), FPointer(Value) {}
    TVarRec(std::nullptr_t) : FKind(TKind::Pointer), FPointer(nullptr) {}
    // Narrow text has no code page here; convert it first.
    TVarRec(const char*) = delete;

    TKind Kind() const { return FKind; }
    // Integer, Int64, UInt64, Currency (scaled), Boolean and Char values, as signed or unsigned bits.
    Int64 AsInt64() const { return FInt; }
    UInt64 AsUInt64() const { return static_cast<UInt64>(FInt); }
    double AsExtended() const { return FFloat; }
    // String and PChar values (a null PChar is empty).
    String AsString() const;
    const void* AsPointer() const { return FPointer; }

private:
    TKind FKind;
    union {
        Int64 FInt;
        double FFloat;
        const String* FString;
        const Char* FPChar;
        const void* FPointer;
    };
};

// "%" [index ":"] ["-"] [width] ["." precision] type, where index, width and precision may be "*"
// (taken from the next argument) and type is one of d u x e f g n m p s c (either case) or "%".
// A bad format or an argument of the wrong kind raises EConvertError
// "Format '<format>' invalid or incompatible with argument".
String Format(const String& Fmt, std::initializer_list<TVarRec> Args);
String Format(const String& Fmt, std::initializer_list<TVarRec> Args, const TFormatSettings& Settings);
// For callers that assemble the arguments at run time.
String Format(const String& Fmt, const TVarRec* Args, std::size_t Count, const TFormatSettings& Settings);

} // namespace kx
