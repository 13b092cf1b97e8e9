// DateTimeEditFormatKx.h: the window-free routines of the date/time edit box: the default edit
// formats by the locale's date order, the edit-format parser (edit mask, element positions,
// display format, element letters), reading element values from masked text, composing a value
// from element values over a base value, and stepping one element.
// An edit format is a run of element letters Y M D H N S (either case; YY or YYYY for the year,
// two letters for the others, each at most once) and literals; '\' makes the next character a
// literal; '/' and ':' stand for the locale's date and time separators. Always a 24-hour clock.
// "Today" and the current year come from the platform clock, the locale from FormatSettings().
#pragma once

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <array>

namespace kx {

struct TElementMaskPosKx {
    int Pos = -1;    // 1-based position of the element's first character in the edit text
    int Length = -1; // number of characters
    bool Present = false;
};

struct TDateTimeElementsMaskPosKx {
    TElementMaskPosKx Year, Month, Day, Hour, Min, Sec;
};

// Year, month, day, hour, minute, second; -1 is "not given".
using TDateTimeElementsKx = std::array<int, 6>;

enum class TDateOrderKx { doMDY, doDMY, doYMD };

TDateOrderKx LocaleDateOrder();
String DefaultDateEditFormat(bool FourDigitYear);
String DefaultTimeEditFormat();

// Throws Exception with the parser's message on a bad format; the outputs are then untouched.
void EditFormatToEditMask(const String& EditFormat, String& EditMask, TDateTimeElementsMaskPosKx& MaskPos);
String EditFormatToDisplayFormat(const String& EditFormat);
String EditFormatToElementLetters(const String& EditFormat);

// False when a present element is unreadable; absent and unreadable elements are -1.
bool TextToDateTimeElements(const String& Text, const TDateTimeElementsMaskPosKx& MaskPos,
                            TDateTimeElementsKx& Elements);
TDateTimeElementsKx DateTimeToElements(TDateTime Value);
TDateTimeElementsKx DateTimeToElements(const Variant& Value);

// Replaces the parts of Value that MaskPos shows; False (and Value Null) when the parts do not
// form a date-time. Normalise completes a half-typed date from today and clamps out-of-range
// parts. A base day that the composed month lacks (31 January under "MM" = 02) becomes the month's
// last day.
bool ComposeDateTimeValue(const TDateTimeElementsKx& Elements, const TDateTimeElementsMaskPosKx& MaskPos,
                          Variant& Value, bool Normalise);

// Whether Completed, the text of a value normalised from Text, keeps every element Text gives in
// full: normalising may fill an element left blank, never change one typed (a day 29 in February
// 2023, an hour 30, a year 0001 read as 2001), which would show one value and store another.
bool NormalisingKeepsTypedElements(const String& Text, const String& Completed,
                                   const TDateTimeElementsMaskPosKx& MaskPos);

// Steps the element at the 1-based position Pos (a separator there moves on by one) with
// wrap-around. Text comes back unchanged when Pos is on no element; otherwise Pos and Length
// give the stepped element.
String StepDateTimeElement(const String& Text, const String& ElementLetters, bool Up, int& Pos, int& Length);

// The element run at Pos (a separator there moves on by one) within an element-letters text:
// Pos becomes its start and Length its run; false, with Length 0, when there is none.
bool LocateEditFormatElement(const String& ElementLetters, int& Pos, int& Length);

// The element at Pos within DefaultDateEditFormat(FourDigitYear); Length 0 when there is none.
void LocateDateFormatElement(int& Pos, int& Length, bool FourDigitYear);

// How far back from the current year a two-digit year reaches: one reading for the boxes' masks
// and for every date text a user gives (MomentTextKx), so that a year is stored as the box shows it.
constexpr int TwoDigitYearWindowKx = 60;

// Two-digit years fall into the hundred years from the current year - 60 to + 39.
int ExpandTwoDigitYear(int Year);

} // namespace kx
