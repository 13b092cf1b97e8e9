// NumberTextCases.h: number texts from outside for the tests of every way a text becomes a number
// (a paste into a box or a cell, the grid's paste, the import, the interchange block): one table of
// texts, random texts, and a reference reading written from the rule of what a text means, apart
// from the product's reading, to hold each way's stored value against.
#pragma once

#include "editors/NumberTextKx.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kx {
class TField;
class TMemTableKx;
} // namespace kx

namespace kx::test {

// What a text means for a field kind: a number (-1)^Negative x Digits x 10^Exponent, no value (a
// blank text), an infinity or NaN (Digits "INF" or "NAN"), or nothing the field can take (the text
// is refused or asked about).
struct TNumberMeaning {
    enum class TWhat { Refused, Blank, Number, Named };
    TWhat What = TWhat::Refused;
    bool Negative = false;
    std::string Digits; // without leading or trailing zeros; empty for zero
    long long Exponent = 0;
};

struct TNumberLocale {
    const char* Name;
    TFormatSettings Settings;
};

// The two locales of the tables: "," with no-break spaces between groups and "₽", and "." with
// "," between groups and "¤".
const std::vector<TNumberLocale>& NumberLocales();
const std::vector<TNumberKindKx>& NumberKinds();
const char* NumberKindName(TNumberKindKx Kind);

// A column of the tables' table: a number field of a type of the platform's field registry, read
// for the kind the one reading gives it, with a BCD or FMTBcd field's precision and scale. The first
// five are the five kinds in their order, so that a kind's column is its place.
struct TNumberColumn {
    int Index;
    const char16_t* Name;
    TFieldType Type;
    TNumberKindKx Kind;
    int Precision;
    int Scale;
    bool Decimal() const { return Type == TFieldType::ftBCD || Type == TFieldType::ftFMTBcd; }
};
const std::vector<TNumberColumn>& NumberColumns();

// The texts of the table, each read in both locales and for every kind.
const std::vector<String>& NumberTableTexts();
// A random text of what number texts from outside are made of; State is the generator's (fixed
// seed by the caller).
String RandomNumberText(std::uint64_t& State);

// The reference reading. Alt is the way's alternative decimal separator (the locale's own for none).
// The Float and Currency fields keep a double, the Single field a single: a number it does not give
// back as given (more than 15 significant digits, 6 for a single, but for its shortest form; for
// Currency, at four decimals) is nothing they can take.
TNumberMeaning ReferenceMeaning(const String& Text, TNumberKindKx Kind, const TFormatSettings& Settings, Char Alt);
// The same for a column: a BCD or FMTBcd field holds a number of no more decimals than its scale
// and no more integer digits than its precision leaves them, and no infinity or NaN.
TNumberMeaning ReferenceMeaning(const String& Text, const TNumberColumn& Column, const TFormatSettings& Settings,
                                Char Alt);

// A table of the number columns, each field of the class the registry makes for its type (the
// five kinds' named after them), holding one record with 5 in each; the caller frees it.
TMemTableKx* MakeNumberKindsTable();
const char16_t* NumberKindFieldName(TNumberKindKx Kind);
// Empty when Field holds what Meaning says (Null for a blank text), else what it holds instead.
std::string StoredMismatch(const TField& Field, const TNumberColumn& Column, const TNumberMeaning& Meaning);

// A column kind of the copy matrix: a field type of the platform's field registry, with the
// precision and scale of a BCD or FMTBcd field or the size of a string field (0 for others), and
// values at its limits as texts: numbers in "." notation (dates and times as their count of days, a
// time stamp with an offset followed by a blank and its zone "+hh:mm"), a Boolean as "1" or "0", a
// string field's own text in UTF-8 (empty: Null).
struct TFieldKindCase {
    const char16_t* Name;
    TFieldType Type;
    int Precision;
    int Scale;
    std::vector<std::string> Values;
};
const std::vector<TFieldKindCase>& FieldKindCases();
// Every field type a memory table creates: its registry makes a definition for the type, and a
// table of one field of it opens.
const std::vector<TFieldType>& MemTableKinds();
// A table of one field per kind (named after it) and one record, its fields empty; the caller
// frees it. Each field is of the class the registry makes for its type.
TMemTableKx* MakeFieldKindsTable();
// Sets Field to the value of Text, as FieldKindCases gives it.
void SetFieldKindValue(TField& Field, const std::string& Text);
// The exact value Field holds: a number as a canonical decimal ("-", significant digits, "e" and
// the power of ten; "0" for zero; "NAN", "INF", "-INF"), read from its Variant apart from the
// product's conversions: a double's or single's shortest digits, a Currency's scaled integer, a
// BCD number's digits, a date's count of days; "True" or "False"; a text in double quotes, in
// UTF-8; "Null".
std::string ExactFieldValue(const TField& Field);

// A value copied from a field of the copy matrix, as the oracle of its paste needs it.
struct TCopiedValue {
    enum class TKind { Null, Number, Boolean, Text, Stamp }; // Stamp: a time stamp with an offset
    TKind Kind = TKind::Null;
    std::string Exact;   // ExactFieldValue of the field copied
    bool Binary = false; // a number kept in binary floating point (a float, a single, a date or time)
    double Double = 0;   // that number as the double the copy carries
    bool Truth = false;  // a Boolean's value
    String Text;         // a text's characters; a stamp's text with its milliseconds
};
TCopiedValue CopiedValueOf(const TField& Field);
// Whether Field, after a paste of a copy of Given, holds it: a Null as Null; a number as the same
// decimal, or for two fields that keep binary floating point the same double, where a date or time
// field holds only a day of the calendar (a date no time, a time no day), a Boolean field only 0
// as False and 1 or -1 as True, a string field a text that reads as that number; a Boolean as the
// same Boolean, or a string field its text "True" or "False"; a text as itself in a string field,
// a Boolean field's start of "True" or "False" (case ignored), the number the reference reading
// gives it in a number field (Null for a blank one), a plain date dd.mm.yyyy in a date field.
bool HoldsCopiedValue(const TField& Field, const TCopiedValue& Given, const TFormatSettings& Settings);
// Whether the field keeps a double or a single: a float field, or a date or time counting days.
bool KeepsBinaryFloat(const TField& Field);
// Whether a paste of Given must be taken by Field, without a question: a text a string field keeps
// whole (within its size, characters its code page has), a Boolean's text.
bool MustTakeCopiedValue(const TField& Field, const TCopiedValue& Given);

// Empty when a way's outcome for a text is right, else what is wrong: a number the text means is
// stored as it (or, with MayRefuseNumber, refused), a text that means none is refused, a blank
// text empties the field or is refused. A refusal leaves the 5 the field held.
std::string OutcomeMismatch(const TField& Field, const TNumberColumn& Column, const TNumberMeaning& Meaning,
                            bool Refused, bool MayRefuseNumber = false);

// The number box holds a double and shows 15 digits: a number of more it may refuse, counting a
// whole number's zeros and a Currency's four decimals.
bool BeyondTheNumberBox(const TNumberMeaning& Meaning, const TNumberColumn& Column, const String& Text);

// One way a text becomes a number, for the tables below.
struct TNumberWay {
    const char* Name;
    // The way's alternative decimal separator in the settings given (the locale's own for none).
    std::function<Char(const TFormatSettings&)> Alt;
    // Stores Text through the way into the field of the kind, which holds 5, and posts; true when
    // the way refused (a beep, a question answered Yes).
    std::function<bool(const String& Text, const TNumberColumn& Column)> Store;
    // A number the way may refuse though the field holds it (a box that holds a double), given the
    // text as the way reads it.
    std::function<bool(const TNumberMeaning&, const TNumberColumn&, const String& Text)> MayRefuse = nullptr;
    // The text as the way reads it, where its keys stand for other characters (the number box's
    // "," and "." are both its decimal key); none: the text itself.
    std::function<String(const String& Text, const TFormatSettings&)> AsRead = nullptr;
    // The texts the way can be given at all (a masked box cannot be typed a tab); null for every one.
    std::function<bool(const String&)> Takes = nullptr;
};

// Each text through each way, in both locales and for every kind of Table (MakeNumberKindsTable),
// held against the reference reading; a wrong outcome fails the test, with the way, locale, kind
// and text.
void ExpectEveryWayReadsAsMeant(TMemTableKx& Table, const std::vector<TNumberWay>& Ways,
                                const std::vector<String>& Texts);
// Count random texts (fixed seed) the same way.
std::vector<String> RandomNumberTexts(std::size_t Count);

} // namespace kx::test
