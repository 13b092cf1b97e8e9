// DbUtilsKx.cpp: the column filter language: tokenizer, value readers, parser, operand conversion
// and the canonical text; the unit's start-up.
//
// Positions are 1-based and reading past the end gives the character 0, so every reader stops on
// it. A lookahead (the tokenizer asked with values not allowed) never reads a value: an unquoted
// value asks it at every run of blanks, and a lookahead that read values in turn would make that
// exponential in the number of blanks.
#include "dbgrid/DbUtilsKx.h"

#include "dbgrid/DBGridKxParts.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx {

namespace {

// ---- characters and words

bool STFilterUnitStarted = false;

// The tokenizer's classification of a keyword; NOT has no operator of its own.
enum class TSTFilterKeywordKx : Byte { fkwNone, fkwNot, fkwAnd, fkwOr, fkwLike, fkwIn, fkwNull };

Char STFilterCharAt(const String& Text, int Pos) {
    return Pos >= 1 && Pos <= static_cast<int>(Text.size()) ? Text[Pos - 1] : Char(0);
}

bool STFilterPastEnd(const String& Text, int Pos) {
    return Pos > static_cast<int>(Text.size());
}

// The first non-blank at or after Pos; Pos itself when only blanks are left.
int STFilterSkipBlanks(const String& Text, int Pos) {
    int P = Pos;
    while (STFilterCharAt(Text, P) == u' ') {
        ++P;
    }
    return STFilterPastEnd(Text, P) ? Pos : P;
}

bool STFilterIsDelimiter(Char C) {
    switch (C) {
    case u' ':
    case u'!':
    case u'"':
    case u'&':
    case u'\'':
    case u'(':
    case u')':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u'<':
    case u'=':
    case u'>':
    case u'|':
    case u'~':
        return true;
    default:
        return false;
    }
}

String ReadSTFilterWord(const String& Text, int Pos) {
    int End = Pos;
    for (Char C = STFilterCharAt(Text, End); C >= 32 && !STFilterIsDelimiter(C); C = STFilterCharAt(Text, End)) {
        ++End;
    }
    return Copy(Text, Pos, End - Pos);
}

// The message table's keyword texts, upper-cased, as the unit's start-up found them: a word is
// looked up for every value read, and the table's texts do not change after start-up.
String STFilterLocalKeywords[6];
// A word longer than every keyword is none; most values are, and skip the upper-casing.
std::size_t STFilterKeywordMaxLength = 4;

TSTFilterKeywordKx STFilterKeywordToken(const String& Word) {
    static constexpr const char16_t* Keywords[] = {u"NOT", u"AND", u"OR", u"LIKE", u"IN", u"NULL"};
    if (Word.empty() || Word.size() > STFilterKeywordMaxLength) {
        return TSTFilterKeywordKx::fkwNone;
    }
    const String Upper = AnsiUpperCase(Word);
    for (int I = 0; I < 6; ++I) {
        if (Upper == Keywords[I] || (!STFilterLocalKeywords[I].empty() && Upper == STFilterLocalKeywords[I])) {
            return static_cast<TSTFilterKeywordKx>(I + 1);
        }
    }
    return TSTFilterKeywordKx::fkwNone;
}

[[noreturn]] void RaiseSTFilterError(int Ident, const String& Text) {
    throw Exception(LoadResString(Ident) + Text);
}

// ---- values

bool STFilterIsListOperator(TSTFilterOperatorKx Operator) {
    return Operator == foIn || Operator == foNotIn;
}

bool ReadsSTFilterOperator(const String& Text, int Pos, bool InList);

// One value: a quoted text ('' inside stands for '), or the text up to a parenthesis, a list comma
// or a blank that an operator follows. Nothing read is Null.
void ReadSTFilterValue(const String& Text, int& Pos, bool InList, Variant& Value) {
    Value = Null();
    if (STFilterPastEnd(Text, Pos)) {
        return;
    }
    if (STFilterCharAt(Text, Pos) == u'\'') {
        String Quoted;
        int P = Pos + 1;
        for (;;) {
            const Char C = STFilterCharAt(Text, P);
            if (STFilterPastEnd(Text, P)) {
                RaiseSTFilterError(SSTFilterMissingQuoteKx, Text);
            }
            if (C == u'\'' && STFilterCharAt(Text, P + 1) == u'\'') {
                Quoted += u'\'';
                P += 2;
                continue;
            }
            if (C == u'\'') {
                break;
            }
            Quoted += C;
            ++P;
        }
        Pos = P + 1;
        Value = Quoted;
        return;
    }
    const int Start = Pos;
    while (!STFilterPastEnd(Text, Pos)) {
        const Char C = STFilterCharAt(Text, Pos);
        if (C == u'(' || C == u')' || (InList && C == u',')) {
            break;
        }
        if (C == u' ') {
            // Every blank of one run looks ahead to the same place, so the run is asked once.
            const int Next = STFilterSkipBlanks(Text, Pos);
            if (Next != Pos && ReadsSTFilterOperator(Text, Next, InList)) {
                break;
            }
            Pos = Next != Pos ? Next : static_cast<int>(Text.size()) + 1;
            continue;
        }
        ++Pos;
    }
    if (Pos > Start) {
        Value = Copy(Text, Start, Pos - Start);
    }
}

// One element of a list: an unquoted NULL keyword is the empty value in every column, a quoted
// 'Null' the text. An element with nothing in it («in ()», «in (1,)») is refused: it would read
// as Null, a filter the operator never wrote.
Variant ReadSTFilterListElement(const String& Text, int& Pos) {
    const bool Quoted = STFilterCharAt(Text, Pos) == u'\'';
    Variant Value;
    ReadSTFilterValue(Text, Pos, true, Value);
    if (Value.IsNull()) {
        RaiseSTFilterError(SSTFilterWrongExpressionKx, Text);
    }
    if (!Quoted && STFilterKeywordToken(Trim(VarToStr(Value))) == TSTFilterKeywordKx::fkwNull) {
        return Null();
    }
    return Value;
}

// Values parted by "," while InList; one value as itself, several as a Variant array.
void ReadSTFilterValueList(const String& Text, int& Pos, bool InList, Variant& Value) {
    if (!InList) {
        ReadSTFilterValue(Text, Pos, InList, Value);
        return;
    }
    Value = ReadSTFilterListElement(Text, Pos);
    if (STFilterCharAt(Text, Pos) != u',') {
        return;
    }
    std::vector<Variant> Values{Value};
    while (STFilterCharAt(Text, Pos) == u',') {
        // Blanks after the comma do not belong to the next value: «in ('a', 'b')» lists a and b.
        Pos = STFilterSkipBlanks(Text, Pos + 1);
        Values.push_back(ReadSTFilterListElement(Text, Pos));
    }
    Value = VarArrayOf(Values);
}

// ---- tokens

// Reads the operator, keyword or value at Pos. Token holds the previous token on entry; after IN
// (foIn, foNotIn) the value list is read directly.
void ReadSTFilterToken(const String& Text, int& Pos, TSTFilterOperatorKx& Token, Variant& Value, bool ValueAllowed,
                       bool InList) {
    const TSTFilterOperatorKx Previous = Token;
    if (!STFilterIsListOperator(Previous)) {
        Token = foNon;
    }
    Value = String();
    if (STFilterPastEnd(Text, Pos)) {
        return;
    }
    const Char C = STFilterCharAt(Text, Pos);
    if (STFilterIsListOperator(Previous) || (C == u'\'' && ValueAllowed)) {
        ReadSTFilterValueList(Text, Pos, InList, Value);
        Token = Value.IsArray() ? foIn : foValue;
        return;
    }
    if (C == u'\'') {
        return; // a lookahead: a quoted value begins no operator
    }
    bool Found = true;
    TSTFilterKeywordKx Keyword = TSTFilterKeywordKx::fkwNone;
    switch (C) {
    case u'!':
        if (STFilterCharAt(Text, Pos + 1) == u'=') {
            Token = foNotEqual;
            Pos += 2;
        } else {
            Keyword = TSTFilterKeywordKx::fkwNot;
            Pos += 1;
        }
        break;
    case u'&':
        Token = foAND;
        ++Pos;
        break;
    case u'|':
        Token = foOR;
        ++Pos;
        break;
    case u'~':
        Token = foLike;
        ++Pos;
        break;
    case u'=':
        Token = foEqual;
        ++Pos;
        break;
    case u'<': {
        const Char N = STFilterCharAt(Text, Pos + 1);
        Token = N == u'=' ? foLessOrEqual : N == u'>' ? foNotEqual : foLessThan;
        Pos += Token == foLessThan ? 1 : 2;
        break;
    }
    case u'>':
        Token = STFilterCharAt(Text, Pos + 1) == u'=' ? foGreaterOrEqual : foGreaterThan;
        Pos += Token == foGreaterThan ? 1 : 2;
        break;
    case u'(':
        ++Pos; // yields no operator
        break;
    default: {
        const String Word = ReadSTFilterWord(Text, Pos);
        Keyword = STFilterKeywordToken(Word);
        Found = Keyword != TSTFilterKeywordKx::fkwNone;
        if (Found) {
            Pos += static_cast<int>(Word.size());
        }
    }
    }
    if (!Found) {
        if (ValueAllowed) {
            ReadSTFilterValueList(Text, Pos, InList, Value);
            Token = Value.IsNull() ? foNon : Value.IsArray() ? foIn : foValue;
        }
        return;
    }
    Pos = STFilterSkipBlanks(Text, Pos);
    switch (Keyword) {
    case TSTFilterKeywordKx::fkwNone:
        return;
    case TSTFilterKeywordKx::fkwNot: {
        TSTFilterOperatorKx Next = foNon;
        Variant Ignored;
        ReadSTFilterToken(Text, Pos, Next, Ignored, ValueAllowed, InList);
        Token = Next == foLike ? foNotLike : Next == foIn ? foNotIn : Next == foNull ? foNotNull : foNon;
        return;
    }
    case TSTFilterKeywordKx::fkwIn:
        if (STFilterCharAt(Text, Pos) != u'(') {
            RaiseSTFilterError(SSTFilterMissingParenthesisKx, Text);
        }
        ++Pos;
        Token = foIn;
        return;
    case TSTFilterKeywordKx::fkwAnd:
        Token = foAND;
        return;
    case TSTFilterKeywordKx::fkwOr:
        Token = foOR;
        return;
    case TSTFilterKeywordKx::fkwNull:
        Token = foNull;
        return;
    case TSTFilterKeywordKx::fkwLike:
        Token = foLike;
        return;
    }
}

// Whether an operator or keyword (foEqual .. foOR) begins at Pos.
bool ReadsSTFilterOperator(const String& Text, int Pos, bool InList) {
    int P = Pos;
    TSTFilterOperatorKx Token = foNon;
    Variant Ignored;
    ReadSTFilterToken(Text, P, Token, Ignored, false, InList);
    return Token >= foEqual && Token <= foOR;
}

// ---- the parser

TSTFilterOperatorKx STFilterOperatorOfDefault(TSTFilterDefaultOperatorKx DefaultOperator) {
    switch (DefaultOperator) {
    case fdoBeginsWith:
    case fdoEndsWith:
    case fdoContains:
        return foLike;
    case fdoDoesntBeginWith:
    case fdoDoesntEndWith:
    case fdoDoesntContain:
        return foNotLike;
    default:
        // fdoEqual .. fdoNotIn have the ordinals of foEqual .. foNotIn.
        return static_cast<TSTFilterOperatorKx>(static_cast<Byte>(DefaultOperator));
    }
}

String STFilterWithWildcards(String Value, TSTFilterDefaultOperatorKx DefaultOperator) {
    const bool Trailing = DefaultOperator == fdoBeginsWith || DefaultOperator == fdoDoesntBeginWith ||
                          DefaultOperator == fdoContains || DefaultOperator == fdoDoesntContain;
    const bool Leading = DefaultOperator == fdoEndsWith || DefaultOperator == fdoDoesntEndWith ||
                         DefaultOperator == fdoContains || DefaultOperator == fdoDoesntContain;
    if (Trailing && (Value.empty() || Value[0] != u'%')) {
        Value += u'%';
    }
    if (Leading && (Value.empty() || Value[0] != u'%')) {
        Value = u'%' + Value;
    }
    return Value;
}

// The operator of a bare value where no default operator applies.
TSTFilterOperatorKx STFilterAutoOperator(const Variant& Value, TSTOperandTypeKx Type) {
    if (Value.IsArray()) {
        return foIn;
    }
    return Type == botString ? foLike : foEqual;
}

bool STFilterIsRelation(TSTFilterOperatorKx Token) {
    return Token == foAND || Token == foOR;
}

class TSTFilterParserKx {
public:
    TSTFilterParserKx(const String& Text, TSTFilterExpressionKx& Expression) : FText(Text), FExpr(Expression) {}

    // False when the whole-text fallback was taken.
    bool Parse(TSTFilterDefaultOperatorKx DefaultOperator) {
        FPos = STFilterSkipBlanks(FText, 1);
        TSTFilterOperatorKx T1 = foNon;
        Variant Value;
        ReadSTFilterToken(FText, FPos, T1, Value, true, false);
        if (T1 == foValue) {
            FirstBareValue(Value, DefaultOperator);
        } else if (T1 == foNon || STFilterIsRelation(T1)) {
            // A relation cannot begin a condition: «AND 5» is no filter.
            RaiseSTFilterError(SSTFilterExpressionErrorKx, FText);
        } else if (!FirstCondition(T1)) {
            return false;
        }
        FPos = STFilterSkipBlanks(FText, FPos);
        TSTFilterOperatorKx R = foNon;
        ReadSTFilterToken(FText, FPos, R, Value, true, false);
        if (R == foNon) {
            if (!STFilterPastEnd(FText, FPos)) {
                return false;
            }
        } else if (!STFilterIsRelation(R)) {
            RaiseSTFilterError(SSTFilterMissingRelationKx, FText);
        } else {
            FExpr.Relation = R;
            SecondCondition();
            CheckNothingAfterSecondCondition();
        }
        if (STFilterIsRelation(FExpr.Relation) && FExpr.Operator2 == foNon) {
            RaiseSTFilterError(SSTFilterExpressionErrorKx, FText);
        }
        return true;
    }

private:
    void FirstBareValue(const Variant& Value, TSTFilterDefaultOperatorKx DefaultOperator) {
        if (DefaultOperator == fdoAuto) {
            FExpr.Operator1 = STFilterAutoOperator(Value, FExpr.ExpressionType);
            FExpr.Operand1 = Value;
            return;
        }
        FExpr.Operator1 = STFilterOperatorOfDefault(DefaultOperator);
        FExpr.Operand1 = STFilterWithWildcards(VarToStr(Value), DefaultOperator);
    }

    // An operator and its operand; false when the text falls back to a whole-text match.
    bool FirstCondition(TSTFilterOperatorKx T1) {
        const bool IsList = STFilterIsListOperator(T1);
        FPos = STFilterSkipBlanks(FText, FPos);
        FExpr.Operator1 = T1;
        TSTFilterOperatorKx T2 = T1;
        Variant Value;
        ReadSTFilterToken(FText, FPos, T2, Value, true, IsList);
        if (T2 == foNull) {
            if (IsList) {
                Value = Null();
            } else if (T1 == foEqual) {
                FExpr.Operator1 = foNull;
            } else if (T1 == foNotEqual) {
                FExpr.Operator1 = foNotNull;
            } else {
                return false;
            }
        } else if (T2 != foIn && T2 != foValue) {
            RaiseSTFilterError(SSTFilterMissingAfterOperatorKx, FText);
        }
        FExpr.Operand1 = Value;
        if (!IsList) {
            return true;
        }
        FPos = STFilterSkipBlanks(FText, FPos);
        if (STFilterCharAt(FText, FPos) != u')') {
            return false;
        }
        ++FPos;
        return true;
    }

    // A filter has two conditions at most: a third, or anything else left, would be dropped
    // without a word. A list of the second condition is closed like the first's.
    void CheckNothingAfterSecondCondition() {
        FPos = STFilterSkipBlanks(FText, FPos);
        if (STFilterIsListOperator(FExpr.Operator2)) {
            if (STFilterCharAt(FText, FPos) != u')') {
                RaiseSTFilterError(SSTFilterWrongExpressionKx, FText);
            }
            FPos = STFilterSkipBlanks(FText, FPos + 1);
        }
        if (!STFilterPastEnd(FText, FPos)) {
            RaiseSTFilterError(SSTFilterWrongExpressionKx, FText);
        }
    }

    // The second condition never takes the default operator and gets no wildcards.
    void SecondCondition() {
        FPos = STFilterSkipBlanks(FText, FPos);
        TSTFilterOperatorKx T3 = foNon;
        Variant Value;
        ReadSTFilterToken(FText, FPos, T3, Value, true, false);
        if (T3 == foNon) {
            if (!STFilterPastEnd(FText, FPos)) {
                RaiseSTFilterError(SSTFilterWrongExpressionKx, FText);
            }
            return;
        }
        if (T3 == foValue) {
            FExpr.Operator2 = STFilterAutoOperator(Value, FExpr.ExpressionType);
            FExpr.Operand2 = Value;
            return;
        }
        if (STFilterIsRelation(T3)) {
            RaiseSTFilterError(SSTFilterWrongExpressionKx, FText);
        }
        const bool IsList = STFilterIsListOperator(T3);
        FPos = STFilterSkipBlanks(FText, FPos);
        TSTFilterOperatorKx T4 = T3;
        ReadSTFilterToken(FText, FPos, T4, Value, true, IsList);
        FExpr.Operator2 = T3;
        if (T4 == foNull) {
            if (T3 == foEqual) {
                FExpr.Operator2 = foNull;
            } else if (T3 == foNotEqual) {
                FExpr.Operator2 = foNotNull;
            } else {
                RaiseSTFilterError(SSTFilterMissingBeforeNullKx, FText);
            }
        } else if (T4 != foValue && T4 != foIn) {
            RaiseSTFilterError(SSTFilterMissingAfterOperatorKx, FText);
        }
        FExpr.Operand2 = Value;
    }

    const String& FText;
    TSTFilterExpressionKx& FExpr;
    int FPos = 1;
};

bool STFilterOperandIsConverted(TSTFilterOperatorKx Operator) {
    return Operator >= foEqual && Operator <= foNotIn;
}

bool STFilterIsNullWord(const Variant& Value) {
    return !Value.IsNull() && UpperCase(VarToStr(Value)) == u"NULL";
}

Variant ConvertSTFilterValue(const Variant& Value, TSTOperandTypeKx OperandType, bool InList) {
    if (Value.IsNull()) {
        return Value;
    }
    if (InList && STFilterIsNullWord(Value)) {
        return Null();
    }
    const String Text = VarToStr(Value);
    if (OperandType == botNumber) {
        const double Number = StrToFloat(Trim(Text));
        if (!std::isfinite(Number)) {
            // The table's filter has no spelling for INF or NAN.
            throw EConvertError(u"'" + Trim(Text) + u"' is not a valid floating point value");
        }
        return Variant(Number);
    }
    if (UpperCase(Text) == u"NOW") {
        return Value;
    }
    return VarFromDateTime(StrToDateTime(Trim(Text)));
}

// A number ending in a list comma («5,») is a list left unfinished, whatever the decimal
// separator reads it as.
bool STFilterEndsInComma(const Variant& Value) {
    const String Text = VarIsStr(Value) ? TrimRight(VarToStr(Value)) : String();
    return !Text.empty() && Text.back() == u',';
}

// The operand of one parsed condition in the column's type. A list's elements, a single one
// included, are converted alike, so "Null" is the empty value however long the list is.
void ConvertSTFilterCondition(TSTFilterOperatorKx Operator, Variant& Operand, TSTOperandTypeKx Type,
                              const String& Text) {
    if (!STFilterOperandIsConverted(Operator)) {
        Operand = Null();
        return;
    }
    if (!STFilterIsListOperator(Operator)) {
        if (Type == botNumber && STFilterEndsInComma(Operand)) {
            RaiseSTFilterError(SSTFilterWrongExpressionKx, Text);
        }
        ConvertSTFilterOperand(Operand, Type);
        return;
    }
    if (Operand.IsArray()) {
        ConvertSTFilterOperand(Operand, Type);
        return;
    }
    Variant One = VarArrayOf({Operand});
    ConvertSTFilterOperand(One, Type);
    Operand = VarArrayGet(One, 0);
}

// The canonical text of one value: floats and dates in the process's settings, Null as the
// keyword, anything else quoted with its quotes doubled so that the text parses back.
String STFilterValueText(const Variant& Value) {
    if (Value.IsNull()) {
        return u"Null";
    }
    if (Value.IsArray()) {
        // A key of several fields.
        String Result;
        for (int I = VarArrayLowBound(Value); I <= VarArrayHighBound(Value); ++I) {
            Result += (I > VarArrayLowBound(Value) ? u"," : u"") + STFilterValueText(VarArrayGet(Value, I));
        }
        return Result;
    }
    if (VarIsFloat(Value)) {
        return FloatToStr(Value.AsDouble());
    }
    if (Value.VarType() == varDate) {
        return FormatDateTime(FormatSettings().ShortDateFormat, Value.AsDateTime());
    }
    return QuotedStr(VarToStr(Value));
}

String STFilterConditionText(TSTFilterOperatorKx Operator, const Variant& Operand) {
    if (Operator == foNull) {
        return u"=Null";
    }
    if (Operator == foNotNull) {
        return u"<>Null";
    }
    if (!STFilterIsListOperator(Operator)) {
        return STFilterOperatorText(Operator) + u" " + STFilterValueText(Operand);
    }
    String Result = STFilterOperatorText(Operator) + u" (";
    if (!Operand.IsArray()) {
        Result += STFilterValueText(Operand);
    } else {
        for (int I = VarArrayLowBound(Operand); I <= VarArrayHighBound(Operand); ++I) {
            if (I > VarArrayLowBound(Operand)) {
                Result += u',';
            }
            Result += STFilterValueText(VarArrayGet(Operand, I));
        }
    }
    return Result + u")";
}

} // namespace

void ClearSTFilterExpression(TSTFilterExpressionKx& Expression) {
    Expression.Operator1 = foNon;
    Expression.Operand1 = Null();
    Expression.Relation = foNon;
    Expression.Operator2 = foNon;
    Expression.Operand2 = Null();
}

void ParseSTFilterExpression(const String& Text, TSTFilterExpressionKx& Expression,
                             TSTFilterDefaultOperatorKx DefaultOperator) {
    // Filled apart and committed only whole, so that a throw leaves the caller's record alone.
    TSTFilterExpressionKx Result;
    Result.ExpressionType = Expression.ExpressionType;
    const String Trimmed = Trim(Text);
    if (Trimmed.empty()) {
        Expression = Result;
        return;
    }
    TSTFilterParserKx Parser(Trimmed, Result);
    if (!Parser.Parse(DefaultOperator)) {
        // Whole-text fallback: a text that reads as no complete filter (an unclosed list, «>Null»)
        // is searched for as it stands, unconverted. Only texts can be: a number or date column
        // would keep no row, or have the table refuse the filter when it is applied.
        if (Result.ExpressionType != botString) {
            RaiseSTFilterError(SSTFilterExpressionErrorKx, Trimmed);
        }
        ClearSTFilterExpression(Result);
        Result.Operator1 = foLike;
        Result.Operand1 = Trimmed;
        Expression = Result;
        return;
    }
    ConvertSTFilterCondition(Result.Operator1, Result.Operand1, Result.ExpressionType, Trimmed);
    ConvertSTFilterCondition(Result.Operator2, Result.Operand2, Result.ExpressionType, Trimmed);
    Expression = Result;
}

void ConvertSTFilterOperand(Variant& Operand, TSTOperandTypeKx OperandType) {
    if (Operand.IsNull() || (OperandType != botNumber && OperandType != botDateTime)) {
        return;
    }
    if (!Operand.IsArray()) {
        Operand = ConvertSTFilterValue(Operand, OperandType, false);
        return;
    }
    std::vector<Variant> Values;
    for (int I = VarArrayLowBound(Operand); I <= VarArrayHighBound(Operand); ++I) {
        Values.push_back(ConvertSTFilterValue(VarArrayGet(Operand, I), OperandType, true));
    }
    Operand = VarArrayOf(Values);
}

String STFilterOperatorText(TSTFilterOperatorKx Operator) {
    static const char16_t* const Texts[] = {u"",   u"=",   u"<>",   u">",    u"<",   u">=", u"<=", u"~",    u"!~",
                                            u"In", u"!In", u"Null", u"Null", u"AND", u"OR", u"",   u"Null", u"Null"};
    return Texts[static_cast<int>(Operator)];
}

TSTOperandTypeKx FieldTypeOperandType(TFieldType FieldType) {
    switch (FieldType) {
    case ftString:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftFixedChar:
    case ftWideString:
    case ftADT:
    case ftArray:
    case ftOraBlob:
    case ftOraClob:
    case ftVariant:
    case ftGuid:
    case ftFixedWideChar:
    case ftWideMemo:
    case ftOraInterval:
        return botString;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
        return botNumber;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return botDateTime;
    case ftBoolean:
        return botBoolean;
    default:
        return botNon;
    }
}

String STFilterExpressionToStr(const TSTFilterExpressionKx& Expression) {
    if (Expression.ExpressionType == botNon || Expression.Operator1 == foNon) {
        return String();
    }
    String Result = STFilterConditionText(Expression.Operator1, Expression.Operand1);
    if (Expression.Relation != foNon) {
        Result += u" " + STFilterOperatorText(Expression.Relation) + u" " +
                  STFilterConditionText(Expression.Operator2, Expression.Operand2);
    }
    return Result;
}

// ---- the unit

String FilterFieldNamePrefix;
String FilterFieldNameSuffix;

void InitDbUtilsKxUnit() {
    if (STFilterUnitStarted) {
        return;
    }
    RegisterResStrings({
        {SSTFilterNotKx, u"Not"},
        {SSTFilterAndKx, u"AND"},
        {SSTFilterOrKx, u"OR"},
        {SSTFilterLikeKx, u""},
        {SSTFilterInKx, u"In"},
        {SSTFilterNullKx, u"Null"},
        {SSTFilterMissingParenthesisKx, u"'(' пропущена: "},
        {SSTFilterExpressionErrorKx, u"Ошибка в выражении: "},
        {SSTFilterMissingBeforeNullKx, u"Пропущено выражение перед Null: "},
        {SSTFilterMissingAfterOperatorKx, u"Пропущено выражение после оператора: "},
        {SSTFilterWrongExpressionKx, u"Неверное выражение: "},
        {SSTFilterMissingRelationKx, u"Пропущен AND или OR: "},
        {SSTFilterMissingQuoteKx, u"Отсутствует кавычка: "},
    });
    const int KeywordIdents[] = {SSTFilterNotKx,  SSTFilterAndKx, SSTFilterOrKx,
                                 SSTFilterLikeKx, SSTFilterInKx,  SSTFilterNullKx};
    for (int I = 0; I < 6; ++I) {
        STFilterLocalKeywords[I] = AnsiUpperCase(LoadResString(KeywordIdents[I]));
        STFilterKeywordMaxLength = std::max(STFilterKeywordMaxLength, STFilterLocalKeywords[I].size());
    }
    FilterFieldNamePrefix = u"[";
    FilterFieldNameSuffix = u"]";
    // The text-matching procedures and the foundation's case-insensitive search routine.
    InitDbUtilsKxSearch();
    STFilterUnitStarted = true;
}

void DoneDbUtilsKxUnit() {
    if (!STFilterUnitStarted) {
        return;
    }
    // FindTextPos is the case-insensitive search routine again.
    DoneDbUtilsKxSearch();
    for (String& Local : STFilterLocalKeywords) {
        Local.clear();
    }
    FilterFieldNamePrefix.clear();
    FilterFieldNameSuffix.clear();
    STFilterUnitStarted = false;
}

} // namespace kx
