// DateUtils.cpp: calendar arithmetic, FormatDateTime and the date/time text scanners.
// All calendar work goes through TTimeStamp so that the negative-date convention (whole part
// negative, time counted forward) is handled in one place: DateTimeToTimeStamp and its inverse.
// The scanners take the platform's liberal reading: blanks are allowed around every number and
// separator. A number is every digit in a row, so a year of five digits is refused as such, never
// split into a year and an hour.
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kx {

namespace {

// Lengths in days of a common year and of the 4-, 100- and 400-year cycles: 365, 1461, 36524 and
// 146097. A century drops one leap day, hence the - 1, and every fourth century gets it back,
// hence the + 1.
constexpr int D1 = 365;
constexpr int D4 = D1 * 4 + 1;
constexpr int D100 = D4 * 25 - 1;
constexpr int D400 = D100 * 4 + 1;

// Row 0 is for common years, row 1 for leap years; the column is the month less one, so a month
// must be known to lie in 1..12 before it is used here.
constexpr Word MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// MinDigits counts digits only, so the minus sign comes on top of the padding: -5 with two digits
// gives "-05".
String NumberText(Int64 Value, int MinDigits) {
    const bool Negative = Value < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest Int64, whose
    // positive counterpart does not fit the signed type.
    UInt64 Magnitude = Negative ? 0 - static_cast<UInt64>(Value) : static_cast<UInt64>(Value);
    String Digits;
    // The loop body runs at least once, so zero yields "0" and not an empty text.
    do {
        Digits.insert(Digits.begin(), static_cast<Char>(u'0' + Magnitude % 10));
        Magnitude /= 10;
    } while (Magnitude != 0);
    if (static_cast<int>(Digits.size()) < MinDigits) {
        Digits.insert(0, MinDigits - Digits.size(), u'0');
    }
    return Negative ? u"-" + Digits : Digits;
}

// Banker's rounding of the product in extended precision, as the platform's FPU did it.
Int64 RoundMilliseconds(TDateTime Value) {
    // The product stays in long double so that the half-way test below sees as little rounding
    // error as the platform's type allows.
    const long double Ms = static_cast<long double>(Value) * MSecsPerDay;
    // Past this the day count leaves the 32-bit range a TTimeStamp can hold.
    if (!std::isfinite(Ms) || std::fabs(Ms) > 1.0e17L) {
        // This has to come before the cast to Int64, because converting a NaN, an infinity or an
        // out-of-range value to an integer is undefined.
        throw EInvalidOp(u"Invalid floating point operation");
    }
    const long double Floor = std::floor(Ms);
    const long double Diff = Ms - Floor;
    Int64 Result = static_cast<Int64>(Floor);
    // An exact half goes to the even neighbour: 2.5 stays 2 and 3.5 becomes 4. With negatives the
    // floor is the lower neighbour, so -2.5 starts at -3, which is odd, and moves up to -2.
    if (Diff > 0.5L || (Diff == 0.5L && (Result & 1) != 0)) {
        ++Result;
    }
    return Result;
}

// The time moves the value away from zero when the day is negative: day -1 at 06:00 is -1.25, not
// -0.75. DateTimeToTimeStamp undoes this by taking the time from the absolute value, so the two
// have to change together.
TDateTime CombineDateTime(TDateTime DatePart, TDateTime TimePart) {
    return DatePart < 0 ? DatePart - TimePart : DatePart + TimePart;
}

// Both month tables in one lookup: the second row is for leap years.
Word DaysOf(Word Year, Word Month) {
    // Month is not checked here; a value outside 1..12 would read beyond the table, so callers
    // test it first.
    return MonthDays[IsLeapYear(Year) ? 1 : 0][Month - 1];
}

// Turns a day count in which day 1 is 1 January of year 1 into a date, by peeling off 400-, 100-,
// 4- and 1-year cycles in turn. Day 366 leaves Rest = 365, which is one whole year and no days
// over, hence 1 January of year 2.
void DecodeDays(int DateDays, Word& Year, Word& Month, Word& Day) {
    // Days before the calendar begins give 0 for all three parts. Code that indexes by month, such
    // as the month names in AppendToken, has to allow for that zero.
    if (DateDays <= 0) {
        Year = Month = Day = 0;
        return;
    }
    int Rest = DateDays - 1;
    int Y = 1;
    Y += Rest / D400 * 400;
    Rest %= D400;
    int Count = Rest / D100;
    Rest %= D100;
    // Four centuries of 36524 days are one day short of the cycle, so its last day divides to a
    // fifth century that does not exist. Day 146097 has Rest = 146096, giving Count 4 and Rest 0;
    // this turns them into 3 and 36524, and the date comes out as 31 December 400, not as a day of
    // year 401.
    if (Count == 4) { // the last day of a 400-year cycle
        --Count;
        Rest += D100;
    }
    Y += Count * 100;
    Y += Rest / D4 * 4;
    Rest %= D4;
    Count = Rest / D1;
    Rest %= D1;
    // The same correction for day 366 of a leap year: Rest = 1460 divides to Count 4 and Rest 0,
    // and becomes 3 and 365, the last day of the fourth year.
    if (Count == 4) { // the last day of a leap cycle
        --Count;
        Rest += D1;
    }
    Y += Count;
    // The months are those of the year counted, not of its 16-bit truncation: a day past the year
    // 65535 would otherwise run past December when the two years differ in leapness.
    const bool Leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
    Year = static_cast<Word>(Y);
    Month = 1;
    // Rest is zero-based within the year, so a value equal to the month's length already belongs
    // to the next month; the 1 is added back when Day is set.
    while (Rest >= MonthDays[Leap ? 1 : 0][Month - 1]) {
        Rest -= MonthDays[Leap ? 1 : 0][Month - 1];
        ++Month;
    }
    Day = static_cast<Word>(Rest + 1);
}

// Expects a time within one day, from 0 up to MSecsPerDay - 1. For example 45296789 splits into
// 12, 34, 56 and 789.
void DecodeMilliseconds(int Ms, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    Hour = static_cast<Word>(Ms / 3600000);
    Min = static_cast<Word>(Ms / 60000 % 60);
    Sec = static_cast<Word>(Ms / 1000 % 60);
    MSec = static_cast<Word>(Ms % 1000);
}

// Folds format letters only; characters outside a..z come back unchanged, which lets Append tell
// tokens from literals with a plain A..Z range test.
Char UpperAscii(Char C) {
    return C >= u'a' && C <= u'z' ? static_cast<Char>(C - 32) : C;
}

// Enough case folding for the AM/PM markers of the locales the program meets (Latin and Cyrillic).
Char UpperChar(Char C) {
    if (C >= u'a' && C <= u'z') {
        return static_cast<Char>(C - 32);
    }
    // The basic Cyrillic small letters lie 0x20 above their capitals, while the extended ones in
    // the next branch lie 0x50 above: U+0451 folds to U+0401.
    if (C >= u'\u0430' && C <= u'\u044F') {
        return static_cast<Char>(C - 0x20);
    }
    if (C >= u'\u0450' && C <= u'\u045F') {
        return static_cast<Char>(C - 0x50);
    }
    return C;
}

bool SameTextAt(const String& Text, size_t Pos, std::u16string_view What) {
    // An empty What counts as no match; otherwise it would match at every position and a blank AM
    // marker would be found in any text. The length test keeps the loop inside Text.
    if (What.empty() || Pos + What.size() > Text.size()) {
        return false;
    }
    for (size_t I = 0; I < What.size(); ++I) {
        if (UpperChar(Text[Pos + I]) != UpperChar(What[I])) {
            return false;
        }
    }
    return true;
}

// ---- FormatDateTime ----

class TDateTimeFormatter {
public:
    // Splits the value once, so all tokens of a format describe the same rounded millisecond.
    // Settings is kept by reference and has to outlive the formatter.
    TDateTimeFormatter(TDateTime Value, const TFormatSettings& Settings) : FSettings(Settings) {
        const TTimeStamp Stamp = DateTimeToTimeStamp(Value);
        DecodeDays(Stamp.Date, FYear, FMonth, FDay);
        DecodeMilliseconds(Stamp.Time, FHour, FMin, FSec, FMSec);
        // Day 1 of the count is a Monday, so the remainder is 0 for Sunday. Adding 7 before the
        // second remainder keeps the index in 0..6 for negative day counts too, which the day-name
        // lookups depend on.
        FWeekDay = (Stamp.Date % 7 + 7) % 7;
    }

    // An empty format means "c". The result is moved out of the member, so a formatter serves one
    // Run.
    String Run(const String& Format) {
        Append(Format.empty() ? String(u"c") : Format, 0);
        return std::move(FResult);
    }

private:
    void Append(const String& Format, int Level);
    size_t AppendToken(const String& Format, size_t P, Char Token, size_t Count, int Level);
    size_t AppendAmPm(const String& Format, size_t P);
    void AppendNested(const String& Format, int Level);
    bool UsesTwelveHourClock(const String& Format, size_t From) const;
    void AppendNumber(int Value, size_t Digits) { FResult += NumberText(Value, static_cast<int>(Digits)); }
    bool HasTime() const { return FHour != 0 || FMin != 0 || FSec != 0 || FMSec != 0; }

    const TFormatSettings& FSettings;
    String FResult;
    Word FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
    int FWeekDay = 0; // 0 = Sunday
};

// Walks the format once, left to right: quoted runs and characters that are not letters are copied
// or replaced by a separator on the spot, and each run of one letter goes to AppendToken, which
// says where to go on.
void TDateTimeFormatter::Append(const String& Format, int Level) {
    Char LastToken = u' ';
    size_t P = 0;
    while (P < Format.size()) {
        const Char C = Format[P];
        if (C == u'\'' || C == u'"') {
            const size_t Close = Format.find(C, P + 1);
            // A quote without a partner takes the rest of the format as literal text. A doubled
            // quote simply closes one run and opens the next, so it adds no quote character.
            const size_t End = Close == String::npos ? Format.size() : Close;
            FResult.append(Format, P + 1, End - P - 1);
            P = Close == String::npos ? End : End + 1;
            continue;
        }
        Char Token = UpperAscii(C);
        if (Token < u'A' || Token > u'Z') {
            // Slash and colon stand for the separators of the settings; a literal one has to be
            // quoted in the format.
            if (C == u'/') {
                FResult += FSettings.DateSeparator;
            } else if (C == u':') {
                FResult += FSettings.TimeSeparator;
            } else {
                FResult += C;
            }
            ++P;
            continue;
        }
        // "hh:mm" means minutes: an m straight after an hour token (literals between) is a minute.
        if (Token == u'M' && LastToken == u'H') {
            Token = u'N';
        }
        // Only letter tokens are remembered, so the colon in "hh:mm" does not break the link
        // between hour and minute. After the m has become N, a later m means the month again.
        LastToken = Token;
        size_t Count = 1;
        // The run is compared with the letter as written and not with Token: for minutes Token is
        // already N, and matching against it would end "mm" after its first letter.
        while (P + Count < Format.size() && UpperAscii(Format[P + Count]) == UpperAscii(C)) {
            ++Count;
        }
        P = AppendToken(Format, P, Token, Count, Level);
    }
}

// Returns the position after what was consumed.
size_t TDateTimeFormatter::AppendToken(const String& Format, size_t P, Char Token, size_t Count, int Level) {
    switch (Token) {
    case u'Y':
        // One or two letters give the year within its century in two digits, three or more the
        // whole year in at least four: 2024 is "24" for "yy" and "2024" for "yyy".
        AppendNumber(Count <= 2 ? FYear % 100 : FYear, Count <= 2 ? 2 : 4);
        break;
    case u'E':
        AppendNumber(FYear, Count == 1 ? 1 : 2);
        break;
    case u'M':
        if (Count <= 2) {
            // FMonth is 0 for days before the calendar; the name lookup below would then index at
            // -1, so such a value gets no month name.
            AppendNumber(FMonth, Count);
        } else if (FMonth != 0) {
            FResult += Count == 3 ? FSettings.ShortMonthNames[FMonth - 1] : FSettings.LongMonthNames[FMonth - 1];
        }
        break;
    case u'D':
        if (Count <= 2) {
            AppendNumber(FDay, Count);
        } else if (Count == 3) {
            FResult += FSettings.ShortDayNames[FWeekDay];
        } else if (Count == 4) {
            FResult += FSettings.LongDayNames[FWeekDay];
        } else {
            // Five letters name the short date format, six or more the long one.
            AppendNested(Count == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat, Level);
        }
        break;
    case u'H': {
        int Hour = FHour;
        // Only the rest of this format string is searched for a marker, so the hour and its marker
        // have to stand in the same format. On the 12-hour clock 0 and 12 both print as 12, and 15
        // prints as 3.
        if (UsesTwelveHourClock(Format, P + Count)) {
            Hour = Hour % 12 == 0 ? 12 : Hour % 12;
        }
        AppendNumber(Hour, Count > 2 ? 2 : Count);
        break;
    }
    case u'N':
        AppendNumber(FMin, Count > 2 ? 2 : Count);
        break;
    case u'S':
        AppendNumber(FSec, Count > 2 ? 2 : Count);
        break;
    case u'Z':
        AppendNumber(FMSec, Count > 3 ? 3 : Count);
        break;
    case u'T':
        AppendNested(Count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, Level);
        break;
    case u'C':
        AppendNested(FSettings.ShortDateFormat, Level);
        // A value at exactly midnight prints as a date alone; the test uses the rounded
        // milliseconds, so a time that rounds to midnight counts as midnight.
        if (HasTime()) {
            FResult += u' ';
            AppendNested(FSettings.LongTimeFormat, Level);
        }
        break;
    case u'A':
        // The marker is matched from its text and not from the run of equal letters, so Count is
        // no use here and AppendAmPm gives the next position itself.
        return AppendAmPm(Format, P);
    default:
        FResult.append(Format, P, Count);
        break;
    }
    return P + Count;
}

// "am/pm" and "a/p" copy the marker from the format itself, so its letter case is the format's.
size_t TDateTimeFormatter::AppendAmPm(const String& Format, size_t P) {
    const bool Pm = FHour >= 12;
    if (SameTextAt(Format, P, u"am/pm")) {
        // In "am/pm" the second half starts three characters in, after the letters and the slash;
        // in "a/p" below it starts two in.
        FResult.append(Format, Pm ? P + 3 : P, 2);
        return P + 5;
    }
    if (SameTextAt(Format, P, u"a/p")) {
        FResult += Format[Pm ? P + 2 : P];
        return P + 3;
    }
    if (SameTextAt(Format, P, u"ampm")) {
        FResult += Pm ? FSettings.TimePMString : FSettings.TimeAMString;
        return P + 4;
    }
    // An a that begins no marker is copied as a literal, and only that one letter is consumed.
    FResult += Format[P];
    return P + 1;
}

// Settings formats may name other settings formats; two levels are enough and stop loops.
void TDateTimeFormatter::AppendNested(const String& Format, int Level) {
    // The caller's format runs at level 0 and nested ones at 1 and 2. If ShortDateFormat were
    // "ddddd", and so named itself, the third nesting would add nothing and the recursion would
    // end.
    if (Level < 2) {
        Append(Format, Level + 1);
    }
}

// An hour is on the 12-hour clock when an AM/PM marker follows before the next hour token.
bool TDateTimeFormatter::UsesTwelveHourClock(const String& Format, size_t From) const {
    Char Quote = 0;
    for (size_t P = From; P < Format.size(); ++P) {
        const Char C = Format[P];
        // Letters inside quotes are literals, so neither an h nor an a there may decide the clock.
        if (Quote != 0) {
            Quote = C == Quote ? 0 : Quote;
            continue;
        }
        if (C == u'\'' || C == u'"') {
            Quote = C;
            continue;
        }
        if (C == u'h' || C == u'H') {
            return false;
        }
        if (C == u'a' || C == u'A') {
            // The first unquoted a settles the question even when it starts no marker; nothing
            // after it is looked at.
            return SameTextAt(Format, P, u"am/pm") || SameTextAt(Format, P, u"a/p") || SameTextAt(Format, P, u"ampm");
        }
    }
    return false;
}

// ---- Scanning ----

enum class TDateOrder { MDY, DMY, YMD };

// The first of the letters e, y, m or d decides the whole order: "dd.mm.yyyy" reads as day, month,
// year. A format with none of them counts as month first.
TDateOrder DateOrderOf(const String& ShortDateFormat) {
    for (const Char C : ShortDateFormat) {
        switch (UpperAscii(C)) {
        case u'E':
        case u'Y':
            return TDateOrder::YMD;
        case u'M':
            return TDateOrder::MDY;
        case u'D':
            return TDateOrder::DMY;
        default:
            break;
        }
    }
    return TDateOrder::MDY;
}

// Reads a text through one moving position: ScanTime goes on where ScanDate stopped. A failed scan
// does not put the position back, so another reading of the same text needs a new scanner, as
// ScanText does. Text and settings are held by reference and must outlive it.
class TDateTimeScanner {
public:
    TDateTimeScanner(const String& Text, const TFormatSettings& Settings) : FText(Text), FSettings(Settings) {}

    bool ScanDate(TDateTimeTextParts& Parts);
    bool ScanTime(TDateTimeTextParts& Parts);
    bool AtEnd() {
        ScanBlanks();
        return FPos >= FText.size();
    }

private:
    void ScanBlanks() {
        while (FPos < FText.size() && FText[FPos] == u' ') {
            ++FPos;
        }
    }
    // Length reports the digits as typed, leading zeros included; ScanDate needs it to tell "24"
    // from "0024", and ScanTime to cut the fraction out of the text.
    bool ScanNumber(int& Number, int& Length);
    bool ScanChar(Char C);
    bool ScanString(std::u16string_view Symbol);
    int AmPmBaseHour();

    const String& FText;
    const TFormatSettings& FSettings;
    size_t FPos = 0;
};

// Every digit in a row is one number: one of more digits than a part has ("10000" for a year) is
// that number, never a part and the start of the next. Past 999999999 the value stays there.
bool TDateTimeScanner::ScanNumber(int& Number, int& Length) {
    ScanBlanks();
    size_t I = FPos;
    int N = 0;
    while (I < FText.size() && FText[I] >= u'0' && FText[I] <= u'9') {
        // The cap keeps the arithmetic inside an int. Below 100000000 one more digit gives at most
        // 999999999, and from there on the value sticks, far above any limit the callers test.
        N = N < 100000000 ? N * 10 + (FText[I] - u'0') : 999999999;
        ++I;
    }
    // No digit at all is a failure, and both outputs keep their old values.
    if (I == FPos) {
        return false;
    }
    Length = static_cast<int>(I - FPos);
    Number = N;
    FPos = I;
    return true;
}

bool TDateTimeScanner::ScanChar(Char C) {
    ScanBlanks();
    if (FPos < FText.size() && FText[FPos] == C) {
        ++FPos;
        return true;
    }
    return false;
}

bool TDateTimeScanner::ScanString(std::u16string_view Symbol) {
    if (Symbol.empty()) {
        return false;
    }
    ScanBlanks();
    if (!SameTextAt(FText, FPos, Symbol)) {
        return false;
    }
    FPos += Symbol.size();
    return true;
}

// 0 after an AM marker, 12 after a PM marker, -1 when there is none.
int TDateTimeScanner::AmPmBaseHour() {
    // The marker of the settings is tried before the plain English one, so both are accepted
    // whatever the locale.
    if (ScanString(FSettings.TimeAMString) || ScanString(u"AM")) {
        return 0;
    }
    if (ScanString(FSettings.TimePMString) || ScanString(u"PM")) {
        return 12;
    }
    return -1;
}

// Goes through the installed platform clock, so under a virtual clock the default year and the
// century window follow its date.
int CurrentYear() {
    Word Year, Month, Day;
    DecodeDate(Now(), Year, Month, Day);
    return Year;
}

// A month and a day of it; the year may lie past the calendar, and counts its leap days as one in it.
bool IsDayOfMonth(int Year, int Month, int Day) {
    const bool Leap = Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
    return Month >= 1 && Month <= 12 && Day >= 1 && Day <= MonthDays[Leap ? 1 : 0][Month - 1];
}

bool TDateTimeScanner::ScanDate(TDateTimeTextParts& Parts) {
    int N1 = 0, N2 = 0, N3 = 0, L1 = 0, L2 = 0, L3 = 0;
    if (!(ScanNumber(N1, L1) && ScanChar(FSettings.DateSeparator) && ScanNumber(N2, L2))) {
        return false;
    }
    const TDateOrder Order = DateOrderOf(FSettings.ShortDateFormat);
    int Y = 0, M = 0, D = 0;
    // With only two numbers the current year is filled in, and a year-first order reads them as
    // month and day. So 29 February without a year is accepted only when the current year is a
    // leap year.
    if (!ScanChar(FSettings.DateSeparator)) {
        Y = CurrentYear();
        M = Order == TDateOrder::DMY ? N2 : N1;
        D = Order == TDateOrder::DMY ? N1 : N2;
    } else {
        if (!ScanNumber(N3, L3)) {
            return false;
        }
        int YearLength = L3;
        switch (Order) {
        case TDateOrder::MDY:
            Y = N3, M = N1, D = N2;
            break;
        case TDateOrder::DMY:
            Y = N3, M = N2, D = N1;
            break;
        case TDateOrder::YMD:
            Y = N1, M = N2, D = N3, YearLength = L1;
            break;
        }
        // Only a year typed with one or two digits is moved into a century; "0024" stays the year
        // 24. With a window of 50 and the current year 2024, CenturyBase is 1974 and its century
        // 1900: 80 becomes 1980, while 24 gives 1924, falls below the base and becomes 2024. A
        // window of 0 uses the century of the current year.
        if (Y <= 99 && YearLength <= 2) {
            const int Window = FSettings.TwoDigitYearCenturyWindow;
            const int CenturyBase = CurrentYear() - Window;
            Y += CenturyBase / 100 * 100;
            if (Window > 0 && Y < CenturyBase) {
                Y += 100;
            }
        }
    }
    // Parts is filled only after this check, so an impossible day such as 31/2 leaves it as it
    // was.
    if (!IsDayOfMonth(Y, M, D)) {
        return false;
    }
    Parts.HasDate = true;
    Parts.Year = Y;
    Parts.Month = M;
    Parts.Day = D;
    return true;
}

// Reads hour, then optional minute, second and fraction, with the AM/PM marker before or after
// them. An hour alone is enough, but a separator must be followed by a number.
bool TDateTimeScanner::ScanTime(TDateTimeTextParts& Parts) {
    int BaseHour = AmPmBaseHour();
    int Hour = 0, Min = 0, Sec = 0, Fraction = 0, Length = 0;
    String FractionDigits;
    if (!ScanNumber(Hour, Length)) {
        return false;
    }
    if (ScanChar(FSettings.TimeSeparator)) {
        if (!ScanNumber(Min, Length)) {
            return false;
        }
        if (ScanChar(FSettings.TimeSeparator)) {
            if (!ScanNumber(Sec, Length)) {
                return false;
            }
            if (ScanChar(FSettings.DecimalSeparator)) {
                if (!ScanNumber(Fraction, Length)) {
                    return false;
                }
                // The digits are kept as text because the number alone loses leading zeros and is
                // capped. ScanNumber has just left FPos behind the last digit, so they are the
                // Length characters before it.
                FractionDigits = FText.substr(FPos - static_cast<size_t>(Length), static_cast<size_t>(Length));
            }
        }
    }
    // A marker at the end is looked for only when none stood in front; a second one stays unread
    // and makes the caller's AtEnd test fail.
    if (BaseHour < 0) {
        BaseHour = AmPmBaseHour();
    }
    if (BaseHour >= 0) {
        if (Hour == 0 || Hour > 12) {
            return false;
        }
        // The remainder turns 12 into 0 before the base is added: 12 AM is 0, 12 PM is 12 and 5 PM
        // is 17.
        Hour = Hour % 12 + BaseHour;
    }
    if (Hour >= HoursPerDay || Min >= MinsPerHour || Sec >= SecsPerMin) {
        return false;
    }
    Parts.HasTime = true;
    Parts.Hour = Hour;
    Parts.Minute = Min;
    Parts.Second = Sec;
    Parts.SecondDigits = FractionDigits;
    return true;
}

enum class TScanFor { Date, Time, DateTime };

// A date, a time, or (DateTime) a date, a date and a time, or a time alone; nothing after them.
bool ScanText(const String& Text, TScanFor What, TDateTimeTextParts& Parts, const TFormatSettings& Settings) {
    // Cleared at the start, but a failure further on can leave a scanned date in it, so Parts
    // means something only when the result is true.
    Parts = TDateTimeTextParts();
    TDateTimeScanner Scanner(Text, Settings);
    if (What == TScanFor::Time) {
        return Scanner.ScanTime(Parts) && Scanner.AtEnd();
    }
    if (!Scanner.ScanDate(Parts)) {
        // Text such as "12:30" fails as a date at the colon and is read again from its beginning
        // as a time. The recursive call asks for Time, which returns before this line, so it goes
        // one level deep.
        return What == TScanFor::DateTime && ScanText(Text, TScanFor::Time, Parts, Settings);
    }
    if (Scanner.AtEnd()) {
        return true;
    }
    return What == TScanFor::DateTime && Scanner.ScanTime(Parts) && Scanner.AtEnd();
}

// The platform's reading of the parts: a year of the calendar, the digits after the seconds a count
// of milliseconds.
bool EncodeScanned(const TDateTimeTextParts& Parts, TDateTime& Value) {
    TDateTime DatePart = 0;
    TDateTime TimePart = 0;
    // The year is compared as an int before it is narrowed to Word; 67560 would otherwise wrap
    // round to 2024 and pass.
    if (Parts.HasDate && (Parts.Year < 1 || Parts.Year > 9999 ||
                          !TryEncodeDate(static_cast<Word>(Parts.Year), static_cast<Word>(Parts.Month),
                                         static_cast<Word>(Parts.Day), DatePart))) {
        return false;
    }
    if (Parts.HasTime) {
        int MSec = 0;
        // ".5" is 5 milliseconds and ".050" is 50. A count of 1000 or more is held down to 1000,
        // which fits a Word and which TryEncodeTime then refuses, so ".1234" fails while ".0005"
        // is 5.
        for (const Char C : Parts.SecondDigits) {
            MSec = MSec < MSecsPerSec ? MSec * 10 + (C - u'0') : MSecsPerSec;
        }
        if (!TryEncodeTime(static_cast<Word>(Parts.Hour), static_cast<Word>(Parts.Minute),
                           static_cast<Word>(Parts.Second), static_cast<Word>(std::min(MSec, MSecsPerSec)), TimePart)) {
            return false;
        }
    }
    Value = CombineDateTime(DatePart, TimePart);
    return true;
}

// Runs both stages, text to parts and parts to value, and writes Value only when both succeed.
bool TryScan(const String& Text, TScanFor What, TDateTime& Value, const TFormatSettings& Settings) {
    TDateTimeTextParts Parts;
    TDateTime Result = 0;
    if (!ScanText(Text, What, Parts, Settings) || !EncodeScanned(Parts, Result)) {
        return false;
    }
    Value = Result;
    return true;
}

String QuotedError(const String& Text, const char16_t* What) {
    return u"'" + Text + u"' is not a valid " + What;
}

} // namespace

// ---- Calendar ----

bool IsLeapYear(Word Year) {
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

Word DaysInAMonth(Word Year, Word Month) {
    // Checked here because DaysOf indexes its table without a test.
    if (Month < 1 || Month > 12) {
        throw EConvertError(u"Invalid argument to date encode");
    }
    return DaysOf(Year, Month);
}

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
    // The order of the tests matters: DaysOf is reached only once the month is known to be in
    // range.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysOf(Year, Month)) {
        return false;
    }
    // The days before each month of a common year; a leap year has one more from March on.
    static constexpr int DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // For 1 March 2024 this gives 1 + 59 + 1 = 61. The 2023 full years before it add 738395 + 505
    // - 20 + 5 = 738885, and the day count is 738946 before DateDelta is taken off.
    int Days = Day + DaysBefore[Month - 1] + (Month > 2 && IsLeapYear(Year) ? 1 : 0);
    const int Before = Year - 1;
    Days += Before * 365 + Before / 4 - Before / 100 + Before / 400;
    Date = Days - DateDelta;
    return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
    TDateTime Result = 0;
    if (!TryEncodeDate(Year, Month, Day, Result)) {
        throw EConvertError(u"Invalid argument to date encode");
    }
    return Result;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
    // The upper limits are exclusive, so neither 24:00 nor a 60th second is accepted.
    if (Hour >= HoursPerDay || Min >= MinsPerHour || Sec >= SecsPerMin || MSec >= MSecsPerSec) {
        return false;
    }
    const int Ms = ((Hour * MinsPerHour + Min) * SecsPerMin + Sec) * MSecsPerSec + MSec;
    // The time is a fraction of a day: 06:00 is 21600000 milliseconds, or 0.25.
    Time = static_cast<double>(Ms) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
    TDateTime Result = 0;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, Result)) {
        throw EConvertError(u"Invalid argument to time encode");
    }
    return Result;
}

bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Value) {
    TDateTime DatePart = 0, TimePart = 0;
    if (!TryEncodeDate(Year, Month, Day, DatePart) || !TryEncodeTime(Hour, Min, Sec, MSec, TimePart)) {
        return false;
    }
    Value = CombineDateTime(DatePart, TimePart);
    return true;
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec) {
    const TDateTime DatePart = EncodeDate(Year, Month, Day);
    return CombineDateTime(DatePart, EncodeTime(Hour, Min, Sec, MSec));
}

// The value is rounded to milliseconds before it is split, so a time less than half a millisecond
// before midnight yields the next day here and 0:00 in DecodeTime. Dates before year 1 decode as
// zeros.
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
    DecodeDays(DateTimeToTimeStamp(Date).Date, Year, Month, Day);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    DecodeMilliseconds(DateTimeToTimeStamp(Time).Time, Hour, Min, Sec, MSec);
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    const TTimeStamp Stamp = DateTimeToTimeStamp(Value);
    DecodeDays(Stamp.Date, Year, Month, Day);
    DecodeMilliseconds(Stamp.Time, Hour, Min, Sec, MSec);
}

// 1 is Sunday and 7 is Saturday, one more than the index the formatter uses.
int DayOfWeek(TDateTime Date) {
    return (DateTimeToTimeStamp(Date).Date % 7 + 7) % 7 + 1;
}

Word WeekOfTheYear(TDateTime Value) {
    Word Year = 0;
    return WeekOfTheYear(Value, Year);
}

Word WeekOfTheYear(TDateTime Value, Word& AYear) {
    // The week belongs to the year of its Thursday; count that Thursday's weeks from 1 January.
    const int Day = DateTimeToTimeStamp(Value).Date;
    const int IsoDay = (DayOfWeek(Value) + 5) % 7; // 0 Monday ... 6 Sunday
    // May fall in the neighbouring year, and AYear is taken from it. Friday 1 January 2021 has
    // IsoDay 4, so its Thursday is 31 December 2020, 365 days after 1 January 2020: 365 / 7 + 1 is
    // week 53 of 2020.
    const TDateTime Thursday = TimeStampToDateTime({0, Day - IsoDay + 3});
    Word Month = 0;
    Word MDay = 0;
    DecodeDate(Thursday, AYear, Month, MDay);
    const int FirstOfYear = DateTimeToTimeStamp(EncodeDate(AYear, 1, 1)).Date;
    return static_cast<Word>((Day - IsoDay + 3 - FirstOfYear) / 7 + 1);
}

TDateTime Now() {
    return PlatformClock().Now();
}

// Date and Time each read the clock, so a caller that needs both parts of one moment should split
// a single Now, or midnight may fall between the two calls.
TDateTime Date() {
    return DateOf(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

TDateTime IncMonth(TDateTime Value, int NumberOfMonths) {
    const TTimeStamp Stamp = DateTimeToTimeStamp(Value);
    Word Year, Month, Day;
    DecodeDays(Stamp.Date, Year, Month, Day);
    // Months are counted from year 0 in 64 bits, so a large step cannot overflow. The calendar
    // covers 12, January of year 1, to 119999, December 9999.
    const Int64 Months = static_cast<Int64>(Year) * 12 + (Month - 1) + NumberOfMonths;
    if (Stamp.Date <= 0 || Months < 12 || Months >= 10000 * 12) {
        throw EConvertError(u"Invalid argument to date encode");
    }
    const Word NewYear = static_cast<Word>(Months / 12);
    const Word NewMonth = static_cast<Word>(Months % 12 + 1);
    const Word LastDay = DaysOf(NewYear, NewMonth);
    // A day the new month lacks becomes its last day: 31 January 2024 plus one month is 29
    // February. Stepping back then gives 29 January, so the operation cannot be undone by its
    // opposite.
    const TDateTime NewDate = EncodeDate(NewYear, NewMonth, Day > LastDay ? LastDay : Day);
    return CombineDateTime(NewDate, static_cast<double>(Stamp.Time) / MSecsPerDay);
}

TDateTime DateOf(TDateTime Value) {
    // Truncation toward zero, not floor, finds the day of a negative value: -1.25 belongs to day
    // -1.
    return std::trunc(Value);
}

TDateTime TimeOf(TDateTime Value) {
    // Negative for negative values: -1.25 gives -0.25, which still decodes as 06:00 because
    // DateTimeToTimeStamp uses the magnitude.
    return Value - std::trunc(Value);
}

namespace {
constexpr Int64 UnixEpochMSecs = static_cast<Int64>(DateDelta + UnixDateDelta) * MSecsPerDay;
}

// Rounds to the nearest second, an exact half to the even one. The value is taken as it stands,
// with no time zone applied.
Int64 DateTimeToUnix(TDateTime Value) {
    const Int64 Ms = TimeStampToMSecs(DateTimeToTimeStamp(Value)) - UnixEpochMSecs;
    Int64 Seconds = Ms / 1000;
    Int64 Rest = Ms % 1000;
    // Brings the remainder into 0..999 so that one rounding rule serves both sides of the epoch:
    // -1500 ms gives -1 and -500, then -2 and 500, and stays at -2, which is even.
    if (Rest < 0) {
        Rest += 1000;
        --Seconds;
    }
    if (Rest > 500 || (Rest == 500 && (Seconds & 1) != 0)) {
        ++Seconds;
    }
    return Seconds;
}

TDateTime UnixToDateTime(Int64 Value) {
    return TimeStampToDateTime(MSecsToTimeStamp(UnixEpochMSecs + Value * 1000));
}

// Rounding comes before the split, so a carry reaches the day. For -1.25 the total is -108000000
// ms: the quotient -1 gives the day, and the magnitude's remainder 21600000 gives 06:00.
TTimeStamp DateTimeToTimeStamp(TDateTime Value) {
    const Int64 Ms = RoundMilliseconds(Value);
    TTimeStamp Result;
    Result.Date = static_cast<int>(DateDelta + Ms / MSecsPerDay); // truncates toward zero, like the platform
    Result.Time = static_cast<int>((Ms < 0 ? -Ms : Ms) % MSecsPerDay);
    return Result;
}

TDateTime TimeStampToDateTime(const TTimeStamp& Value) {
    // Day counts before year 1 are refused here, although DateTimeToTimeStamp can produce them, so
    // the round trip holds only from year 1 on.
    if (Value.Time < 0 || Value.Date <= 0) {
        throw EConvertError(u"'" + NumberText(Value.Date, 1) + u"." + NumberText(Value.Time, 1) +
                            u"' is not a valid timestamp");
    }
    return CombineDateTime(Value.Date - DateDelta, static_cast<double>(Value.Time) / MSecsPerDay);
}

Int64 TimeStampToMSecs(const TTimeStamp& Value) {
    // The cast comes first so that the product is formed in 64 bits; day counts of present-day
    // dates would overflow 32.
    return static_cast<Int64>(Value.Date) * MSecsPerDay + Value.Time;
}

// For a negative count the quotient and the remainder are zero or negative, and
// TimeStampToDateTime refuses such a stamp.
TTimeStamp MSecsToTimeStamp(Int64 MSecs) {
    TTimeStamp Result;
    Result.Date = static_cast<int>(MSecs / MSecsPerDay);
    Result.Time = static_cast<int>(MSecs % MSecsPerDay);
    return Result;
}

// ---- Formatting ----

String FormatDateTime(const String& Format, TDateTime Value) {
    return FormatDateTime(Format, Value, FormatSettings());
}

String FormatDateTime(const String& Format, TDateTime Value, const TFormatSettings& Settings) {
    return TDateTimeFormatter(Value, Settings).Run(Format);
}

void DateTimeToString(String& Result, const String& Format, TDateTime Value) {
    // The text is finished before it is assigned, so Format may be the same string as Result.
    Result = FormatDateTime(Format, Value, FormatSettings());
}

void DateTimeToString(String& Result, const String& Format, TDateTime Value, const TFormatSettings& Settings) {
    Result = FormatDateTime(Format, Value, Settings);
}

String DateTimeToStr(TDateTime Value) {
    // "c" leaves the time out at midnight, so the text may hold a date alone; StrToDateTime
    // accepts that form too.
    return FormatDateTime(u"c", Value, FormatSettings());
}

String DateTimeToStr(TDateTime Value, const TFormatSettings& Settings) {
    return FormatDateTime(u"c", Value, Settings);
}

String DateToStr(TDateTime Value) {
    return FormatDateTime(u"ddddd", Value, FormatSettings());
}

String DateToStr(TDateTime Value, const TFormatSettings& Settings) {
    return FormatDateTime(u"ddddd", Value, Settings);
}

String TimeToStr(TDateTime Value) {
    return FormatDateTime(u"tt", Value, FormatSettings());
}

String TimeToStr(TDateTime Value, const TFormatSettings& Settings) {
    return FormatDateTime(u"tt", Value, Settings);
}

// ---- Scanning ----

bool TryStrToDate(const String& Text, TDateTime& Value) {
    return TryStrToDate(Text, Value, FormatSettings());
}

// Anything but blanks after the date makes this fail, a time included; TryStrToDateTime takes
// both.
bool TryStrToDate(const String& Text, TDateTime& Value, const TFormatSettings& Settings) {
    return TryScan(Text, TScanFor::Date, Value, Settings);
}

TDateTime StrToDate(const String& Text) {
    return StrToDate(Text, FormatSettings());
}

TDateTime StrToDate(const String& Text, const TFormatSettings& Settings) {
    TDateTime Result = 0;
    if (!TryStrToDate(Text, Result, Settings)) {
        throw EConvertError(QuotedError(Text, u"date"));
    }
    return Result;
}

bool TryStrToTime(const String& Text, TDateTime& Value) {
    return TryStrToTime(Text, Value, FormatSettings());
}

bool TryStrToTime(const String& Text, TDateTime& Value, const TFormatSettings& Settings) {
    return TryScan(Text, TScanFor::Time, Value, Settings);
}

TDateTime StrToTime(const String& Text) {
    return StrToTime(Text, FormatSettings());
}

TDateTime StrToTime(const String& Text, const TFormatSettings& Settings) {
    TDateTime Result = 0;
    if (!TryStrToTime(Text, Result, Settings)) {
        throw EConvertError(QuotedError(Text, u"time"));
    }
    return Result;
}

bool TryStrToDateTime(const String& Text, TDateTime& Value) {
    return TryStrToDateTime(Text, Value, FormatSettings());
}

bool TryStrToDateTime(const String& Text, TDateTime& Value, const TFormatSettings& Settings) {
    return TryScan(Text, TScanFor::DateTime, Value, Settings);
}

// Stops after the first stage, before EncodeScanned: a year past 9999 or a long run of fraction
// digits is reported as typed, where TryStrToDateTime would return false.
bool TryStrToDateTimeParts(const String& Text, TDateTimeTextParts& Parts, const TFormatSettings& Settings) {
    return ScanText(Text, TScanFor::DateTime, Parts, Settings);
}

bool TryStrToTimeParts(const String& Text, TDateTimeTextParts& Parts, const TFormatSettings& Settings) {
    return ScanText(Text, TScanFor::Time, Parts, Settings);
}

TDateTime StrToDateTime(const String& Text) {
    return StrToDateTime(Text, FormatSettings());
}

// A time without a date is accepted as well and lands on day 0, since the date part stays zero.
TDateTime StrToDateTime(const String& Text, const TFormatSettings& Settings) {
    TDateTime Result = 0;
    if (!TryStrToDateTime(Text, Result, Settings)) {
        throw EConvertError(QuotedError(Text, u"date and time"));
    }
    return Result;
}

} // namespace kx
