// DbUtilsKx.h: the data grid's utilities unit: the column filter language (its parsed form, the
// parser and the operand conversion), the translation of a grid's column filters into one filter
// text of the dataset filter syntax, and the unit's start-up and shut-down.
//
// A filter text is at most two conditions joined by one relation (AND or OR); a condition is an
// operator and an operand, or a bare value that takes the column's default operator. Parsing fills
// the whole record or throws: a caller's record is never left half filled.
// Numbers and dates, both in the filter language and in the dataset filter text, are read and
// written with the process's format settings, as the table engine's filter parser reads them; with
// a "," decimal separator a fraction therefore cannot be typed inside "in (...)" (the "," parts
// the list), and the dataset filter text keeps list elements apart with " ,  ".
#pragma once

#include "gridbase/GridTypesKx.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TColumnKx;
class TCustomDBGridKx;
class TDataSet;
enum class TFieldType : Byte;
enum class TSTFilterDefaultOperatorKx : Byte; // DBGridKxParts.h, with the center that picks it

// ---- the filter language

// The value type of a column's operands.
enum class TSTOperandTypeKx : Byte { botNon, botString, botNumber, botDateTime, botBoolean };
using enum TSTOperandTypeKx;

// The ordinals index the operator text tables. foValue is the tokenizer's bare value;
// foEqualToNull and foNotEqualToNull come only from the dataset filter text builder.
enum class TSTFilterOperatorKx : Byte {
    foNon,
    foEqual,
    foNotEqual,
    foGreaterThan,
    foLessThan,
    foGreaterOrEqual,
    foLessOrEqual,
    foLike,
    foNotLike,
    foIn,
    foNotIn,
    foNull,
    foNotNull,
    foAND,
    foOR,
    foValue,
    foEqualToNull,
    foNotEqualToNull
};
using enum TSTFilterOperatorKx;

// A parsed filter text. Operands are Null, one value, or a 1-D Variant array (the list of foIn and
// foNotIn). ExpressionType is set by the owner before parsing; parsing keeps it.
struct TSTFilterExpressionKx {
    TSTOperandTypeKx ExpressionType = botNon;
    TSTFilterOperatorKx Operator1 = foNon;
    Variant Operand1 = Null();
    TSTFilterOperatorKx Relation = foNon; // foNon, foAND or foOR
    TSTFilterOperatorKx Operator2 = foNon;
    Variant Operand2 = Null();
};

// Both operators and the relation to foNon, both operands to Null; ExpressionType stays.
void ClearSTFilterExpression(TSTFilterExpressionKx& Expression);
// Fills Expression from Text with the default operator for a bare first value. A bad text throws
// Exception with the message table's text followed by the trimmed text, and a bad number or date
// the platform's conversion error; either way Expression is as it was. A text that reads as no
// complete filter is searched for as a whole (LIKE) in a text column and refused in any other;
// nothing is dropped: text after the second condition, an empty list or list element, and a
// number ending in a list comma are refused. An unquoted Null in a list is the empty value in every
// column (a quoted 'Null' in a text column the text).
void ParseSTFilterExpression(const String& Text, TSTFilterExpressionKx& Expression,
                             TSTFilterDefaultOperatorKx DefaultOperator);
// Texts to numbers or dates for botNumber and botDateTime ("Null" list elements to Null; a date's
// "NOW" stays text); other types unchanged. Conversion errors propagate; INF and NAN, which no
// filter text can spell, are no numbers.
void ConvertSTFilterOperand(Variant& Operand, TSTOperandTypeKx OperandType);
// The filter language's text of an operator ("=", "<>", "~", "!In", "Null"...).
String STFilterOperatorText(TSTFilterOperatorKx Operator);
// The operand type of a field type; botNon for binary and structured types.
TSTOperandTypeKx FieldTypeOperandType(TFieldType FieldType);
// Operator1 and Operand1 in the true order, with Relation and the second condition, as the filter
// language writes them (the column filter's canonical text without a list source). Quotes inside
// text values are doubled so that the text parses back to the same expression.
String STFilterExpressionToStr(const TSTFilterExpressionKx& Expression);

// Message table identifiers of the keywords and of the parse errors.
constexpr int SSTFilterNotKx = 64964;
constexpr int SSTFilterAndKx = 64965;
constexpr int SSTFilterOrKx = 64966;
constexpr int SSTFilterLikeKx = 64967;
constexpr int SSTFilterInKx = 64968;
constexpr int SSTFilterNullKx = 64969;
constexpr int SSTFilterMissingParenthesisKx = 65008;
constexpr int SSTFilterExpressionErrorKx = 65009;
constexpr int SSTFilterMissingBeforeNullKx = 65010;
constexpr int SSTFilterMissingAfterOperatorKx = 65011;
constexpr int SSTFilterWrongExpressionKx = 65012;
constexpr int SSTFilterMissingRelationKx = 65013;
constexpr int SSTFilterMissingQuoteKx = 65039;

// ---- the dataset filter text

// Writes one date-time value for the dataset into Result.
using TDateValueToFilterTextProc = void (*)(TDataSet* DataSet, const Variant& Value, String& Result);
// Writes one condition of a column into Result.
using TSTFilterExpressionToFilterTextProc = void (*)(TSTFilterOperatorKx Operator, const Variant& Operand,
                                                     const String& FieldName, TDataSet* DataSet,
                                                     TDateValueToFilterTextProc DateValueToText, bool SupportsLike,
                                                     bool EqualNullSyntax, bool InSyntax, String& Result);

// The SQL-style text of an operator ("LIKE", "IS NOT NULL", "= NULL"...).
String DataSetFilterOperatorText(TSTFilterOperatorKx Operator);
// Written around every field name: "[" and "]".
extern String FilterFieldNamePrefix;
extern String FilterFieldNameSuffix;

// The filter text of every filtered column of the grid, joined by " AND " (empty without a
// dataset). The text keeps the double blanks and the trailing blank of its pieces: the filter
// parsers skip them, and callers compare texts as built. A date column's NOW is written as the
// current date and time; a text compared by "=", "<>" or LIKE keeps its whole value even when it
// ends in "*" (the table engine would read 'ab*' as a prefix); an empty text in a list is written
// as the null test, which keeps the same rows as "= ''" does.
void BuildGridFilterText(TCustomDBGridKx* Grid, TSTFilterExpressionToFilterTextProc ConditionProc,
                         TDateValueToFilterTextProc DateValueToText, bool UseFieldOrigin, bool SupportsLike,
                         bool EqualNullSyntax, bool InSyntax, String& Result);
String BuildColumnFilterText(TColumnKx* Column, TSTFilterExpressionToFilterTextProc ConditionProc,
                             TDateValueToFilterTextProc DateValueToText, bool UseFieldOrigin, bool SupportsLike,
                             bool EqualNullSyntax, bool InSyntax);
// The default condition writer.
void STFilterExpressionToFilterText(TSTFilterOperatorKx Operator, const Variant& Operand, const String& FieldName,
                                    TDataSet* DataSet, TDateValueToFilterTextProc DateValueToText, bool SupportsLike,
                                    bool EqualNullSyntax, bool InSyntax, String& Result);
// Floats unquoted, dates quoted (or through DateValueToText), anything else quoted with quotes
// doubled.
String FilterValueToText(const Variant& Value, TDateValueToFilterTextProc DateValueToText, TDataSet* DataSet);
// "( [A] = 1 AND  [B] = 'x' )" over the ";"-separated field names and the operand's elements.
String BuildMultiFieldCondition(const String& FieldNames, TSTFilterOperatorKx Operator, const Variant& Operand,
                                TDateValueToFilterTextProc DateValueToText, TDataSet* DataSet);

// ---- the unit

// Registers the messages and sets the prefix and suffix; nothing happens when it already runs.
void InitDbUtilsKxUnit();
void DoneDbUtilsKxUnit();

// ---- locating text in the grid and the text-matching procedures (DbUtilsKxSearch.cpp)

// A caller's own test of Column's cell in the current record; Accept comes in False.
using TCheckColumnValueAcceptEventKx = TEvent<void(TColumnKx* Column, bool& Accept)>;

// Walks the grid's cells from the current one, record by record and column by column, until a
// cell's text matches Text (or CheckValueEvent accepts it); wraps around once. Found: the dataset
// stands on the record and the column is the grid's current one. Not found, stopped by a queued
// key or past TimeOut ms (0: no limit): False, with the grid's position restored. False at once
// without an active dataset with records or without a visible column. TreeFindRange,
// ltoIgnoteCurrentPosKx and ltoRestartAfterLastHitKx are not used here.
bool LocateTextInGrid(TCustomDBGridKx* AGrid, const String& FieldName, const String& Text, TLocateTextOptionsKx Options,
                      TLocateTextDirectionKx Direction, TLocateTextMatchingKx Matching,
                      TLocateTextTreeFindRangeKx TreeFindRange, Cardinal TimeOut,
                      const TCheckColumnValueAcceptEventKx& CheckValueEvent);
// A column being freed leaves the columns of every search under way.
void LocateTextColumnFreed(TColumnKx* Column);

// Replaceable text matching of the search-panel filter and of the search highlighting. Each
// default passes both texts through TranslateTextForSearchProc first, when one is set.
using TTranslateTextForSearchProcKx = void (*)(const String& S, String& Result);
// Locale-aware, without regard to case: < 0, 0 or > 0.
using TCompareTextForSearchProcKx = int (*)(const String& S1, const String& S2);
// FindTextPos's arguments and answer (1-based position or 0).
using TFindTextForSearchProcKx = int (*)(const String& SubText, const String& Text, bool CaseInsensitive, int Offset,
                                         bool WholeWord);
// 1-based position of SubText in Text at or after Offset, or 0.
using TPosTextForSearchProcKx = int (*)(const String& SubText, const String& Text, int Offset);

extern TTranslateTextForSearchProcKx TranslateTextForSearchProc; // none by default
extern TCompareTextForSearchProcKx CompareTextForSearchProc;
extern TFindTextForSearchProcKx FindTextForSearchProc;
extern TPosTextForSearchProcKx PosTextForSearchProc;
int DefaultCompareTextForSearch(const String& S1, const String& S2);
// Also the foundation's case-insensitive search routine while the unit runs.
int DefaultFindTextForSearch(const String& SubText, const String& Text, bool CaseInsensitive, int Offset,
                             bool WholeWord);
int DefaultPosTextForSearch(const String& SubText, const String& Text, int Offset);
// The unit's start-up sets the procedures to their defaults and installs the case-insensitive
// search routine; its shut-down puts FindTextPos back.
void InitDbUtilsKxSearch();
void DoneDbUtilsKxSearch();

} // namespace kx
