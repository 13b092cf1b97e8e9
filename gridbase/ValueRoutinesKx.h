// ValueRoutinesKx.h: the library's one equality and one ordering of Variants, display texts of
// values, Variant-array ranges, text search with a whole-word rule, date/time format scanning, and
// small routines for field lists, string lists and geometry.
// The routines hold no state and keep no reference to their arguments.
// Ordering: Null comes before every other value and equals only Null; a floating number or date
// that is no number (NaN) comes after every other value and equals only NaN; texts compare
// ordinally and case-sensitively; 1-D arrays of equal bounds compare element by element. Indexes,
// sorting, locating and key comparisons everywhere rely on exactly these rules, so they never vary.
#pragma once

#include "gridbase/GridTypesKx.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Messages.h"

#include <vector>

namespace kx {

class TCanvas;
class TComponent;
class TControl;
class TDataSet;
class TField;
class TList;
class TStrings;

using TVariantArrayKx = std::vector<Variant>;
using TFieldsArrKx = std::vector<TField*>;

// --- Values ---

// Never raises: anything the platform refuses to compare counts as unequal. Empty equals only
// Empty; two empty arrays are unequal.
bool VariantsEqual(const Variant& V1, const Variant& V2);
// vrNotEqual for an array against a non-array, for Empty against anything else and for two empty
// arrays. A comparison the platform refuses (text that is no number against a number) raises.
TVariantRelationship CompareVariants(const Variant& V1, const Variant& V2);

// A date as DateTimeToStr shows it, anything else through VarToStr.
String VariantToText(const Variant& V);
// "[1, [2, 3]]" for nested arrays; a Null element shows as nothing.
String VariantArrayToText(const Variant& V);
// The text a cell shows for Value in Field's data type; DisplayFormat, when given, wins over the
// field's own. Empty and Null give "". A failing format or conversion raises.
String FieldValueToDisplayText(const Variant& Value, const TField& Field, const String& DisplayFormat);

// Opens Amount places at StartIndex (0..size) by moving the tail up; opened places inside the old
// length keep their old values and the caller fills them. Raises, changing nothing, for a negative
// StartIndex or Amount or a StartIndex past the end.
void ArrayInsertRange(TVariantArrayKx& Extents, int StartIndex, int Amount);
// Removes Amount elements from StartIndex; raises, changing nothing, when the range leaves the array.
void ArrayDeleteRange(TVariantArrayKx& Extents, int StartIndex, int Amount);

TDateTime DropMilliseconds(TDateTime Value);
// FloatToStr with "." as the decimal separator whatever the format settings say.
String FloatToStrPoint(double Value);

// --- Texts and formats ---

// 1-based position of SubText in Text at or after Offset; 0 when absent or when SubText is empty.
// With WholeWord the hit must have a delimiter (or the text's edge) on both sides.
int FindTextPos(const String& SubText, const String& Text, bool CaseInsensitive, int Offset, bool WholeWord);
// Whether Ch separates words for FindTextPos.
bool IsWholeWordDelimiter(Char Ch);
// Text cut from the end, with "..." appended, until it fits MaxWidth on the canvas.
String EllipsisText(const String& Text, TCanvas& Canvas, int MaxWidth);
// The parts a date/time format shows ("M" is always the month; minutes are "N").
TCalendarDateTimeUnitsKx ScanDateTimeFormatParts(const String& Format);
// The clock of the process-wide format settings: 24-hour time, and whether AM/PM precedes the time.
void GetLocaleTimeFlags(bool& Is24Hour, bool& AmPmFirst);
// Whether Item is Text (its first Length(Text) characters with loPartialKey); loCaseInsensitive
// compares by the locale without regard to case.
bool TextsMatch(const String& Item, const String& Text, TLocateOptions Options);
// Index of the first item at or after From that TextsMatch Text. -1 when none.
int FindInStrings(const TStrings& Strings, const String& Text, TLocateOptions Options, int From = 0);

// --- Field lists ---

// Appends the field of every name in the ";"-separated list to List (a TField* per entry; nothing
// is added when List is null, but the names are still checked). A missing name raises the database
// error "Field '%s' not found" for Component; fields before it have been added.
void CollectFieldsByNames(TList* List, const TDataSet& DataSet, const TComponent* Component, const String& FieldNames);
TFieldsArrKx FieldsArrayByNames(const TDataSet& DataSet, const TComponent* Component, const String& FieldNames);
// One field: its value; several: a Variant array 0..n-1 of their values; none: Null.
Variant FieldsArrayValue(const TDataSet& DataSet, const TFieldsArrKx& Fields);
// Null clears every listed field; anything else goes through the dataset's FieldValues.
void AssignFieldsValue(TDataSet& DataSet, const String& FieldNames, const Variant& Value);
// True when every field (TField* entries) can be modified; true for an empty list.
bool AllFieldsCanModify(const TList& Fields);
bool FieldsArrayCanModify(const TFieldsArrKx& Fields);

// --- Small routines ---

constexpr int MaxOfInts(int A, int B) {
    return A > B ? A : B;
}
constexpr int MinOfInts(int A, int B) {
    return A < B ? A : B;
}
constexpr int ChooseInt(bool Flag, int A, int B) {
    return Flag ? A : B;
}
void ExchangeInts(int& A, int& B);
constexpr bool PointInRectHalfOpen(const TRect& Rect, const TPoint& Point) {
    return Point.X >= Rect.Left && Point.X < Rect.Right && Point.Y >= Rect.Top && Point.Y < Rect.Bottom;
}
// The control's bounds in screen coordinates.
TRect ControlScreenRect(const TControl& Control);
// Posts to the application window unless a message with the same number already waits.
void PostAppMessageOnce(UINT Msg, WPARAM WParam, LPARAM LParam);
// Within the double-click time and the double-click rectangle of the system metrics.
bool IsDoubleClickPoint(const TPoint& FirstPoint, const TPoint& SecondPoint, Cardinal Elapsed);

} // namespace kx
