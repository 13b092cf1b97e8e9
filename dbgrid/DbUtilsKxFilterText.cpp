// DbUtilsKxFilterText.cpp: a grid's column filters as one filter text of the dataset filter syntax
// (bracketed field names, SQL-style operators, quoted values).
//
// The pieces are joined as written, double blanks and a trailing blank included: the filter
// parsers skip blanks, and the drop-down value list compares texts as built. Numbers and dates
// are written with the process's format settings, which the table engine's parser reads with.
#include "dbgrid/DbUtilsKx.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace kx {

namespace {

String FilterTextFieldName(const String& FieldName) {
    return FilterFieldNamePrefix + FieldName + FilterFieldNameSuffix;
}

bool FilterTextIsNullOperator(TSTFilterOperatorKx Operator) {
    return Operator == foNull || Operator == foNotNull || Operator == foEqualToNull || Operator == foNotEqualToNull;
}

Variant FilterTextElement(const Variant& Operand, int Index) {
    if (!Operand.IsArray()) {
        return Index == 0 ? Operand : Null();
    }
    const int At = VarArrayLowBound(Operand) + Index;
    return At <= VarArrayHighBound(Operand) ? VarArrayGet(Operand, At) : Null();
}

String FilterTextLessLastFour(const String& Text) {
    return Text.size() >= 4 ? Text.substr(0, Text.size() - 4) : String();
}

// The table engine's "= ''" also keeps the Null texts, and its "Is Null" the empty ones: a list's
// empty text is written as the null test, so that it keeps the same rows in a list as alone.
bool FilterTextIsBlankElement(const Variant& Element) {
    return Element.IsNull() || (VarIsStr(Element) && VarToStr(Element).empty());
}

// A value compared by "=", "<>" or LIKE. The table engine reads a text literal ending in "*" there
// as a prefix («'ab*'»: every text beginning with ab); the filter language compares whole texts, so
// such a text is written as a sum, which the engine takes as it is.
String FilterTextComparedValue(const Variant& Value, TDateValueToFilterTextProc DateValueToText, TDataSet* DataSet) {
    const String Text = VarIsStr(Value) ? VarToStr(Value) : String();
    if (Text.empty() || Text.back() != u'*') {
        return FilterValueToText(Value, DateValueToText, DataSet);
    }
    return QuotedStr(Text.substr(0, Text.size() - 1)) + u" + '*'";
}

bool FilterTextIsCompare(TSTFilterOperatorKx Operator) {
    return Operator == foEqual || Operator == foNotEqual;
}

// With its milliseconds when it has any, which the process's date-time text leaves out: «>» and «<»
// compare them.
String FilterTextDateTime(TDateTime Value) {
    Word Hour = 0;
    Word Min = 0;
    Word Sec = 0;
    Word MSec = 0;
    DecodeTime(Value, Hour, Min, Sec, MSec);
    if (MSec == 0) {
        return DateTimeToStr(Value);
    }
    const TFormatSettings& Settings = FormatSettings();
    return FormatDateTime(Settings.ShortDateFormat + u" hh:nn:ss", Value) + Settings.DecimalSeparator +
           IntToStr(1000 + MSec).substr(1);
}

// A date column's NOW is the current date and time, which the table reads as a date.
Variant FilterTextOperand(TSTOperandTypeKx Type, const Variant& Operand) {
    if (Type != botDateTime) {
        return Operand;
    }
    if (Operand.IsArray()) {
        std::vector<Variant> Elements;
        for (int I = VarArrayLowBound(Operand); I <= VarArrayHighBound(Operand); ++I) {
            Elements.push_back(FilterTextOperand(Type, VarArrayGet(Operand, I)));
        }
        return VarArrayOf(Elements);
    }
    if (VarIsStr(Operand) && UpperCase(VarToStr(Operand)) == u"NOW") {
        return VarFromDateTime(Now());
    }
    return Operand;
}

// foIn and foNotIn: the elements as a list or as ORed comparisons, a Null element as a null test.
String FilterTextInCondition(TSTFilterOperatorKx Operator, const Variant& Operand, const String& FieldName,
                             TDataSet* DataSet, TDateValueToFilterTextProc DateValueToText, bool InSyntax) {
    const String F = FilterTextFieldName(FieldName);
    const bool MultiField = FieldName.find(u';') != String::npos;
    // NOT goes in front in both syntaxes: the table engine's parser reads "NOT (x IN (...))" but
    // not "x NOT IN (...)", and in front it also covers the Null element's test.
    String Result = Operator == foNotIn ? u" NOT (" : u" (";
    if (InSyntax) {
        Result += F + u" In(";
    }
    bool HasNull = false;
    bool HasValue = false;
    const int Count = Operand.IsArray() ? VarArrayHighBound(Operand) - VarArrayLowBound(Operand) + 1 : 1;
    for (int I = 0; I < Count; ++I) {
        const Variant Element = FilterTextElement(Operand, I);
        if (MultiField) {
            Result += BuildMultiFieldCondition(FieldName, foEqual, Element, DateValueToText, DataSet) + u" OR ";
        } else if (InSyntax && FilterTextIsBlankElement(Element)) {
            HasNull = true;
        } else if (InSyntax) {
            Result += FilterValueToText(Element, DateValueToText, DataSet) + u" ,  ";
            HasValue = true;
        } else if (FilterTextIsBlankElement(Element)) {
            Result += F + u" Is Null OR ";
        } else {
            Result += F + u" = " + FilterTextComparedValue(Element, DateValueToText, DataSet) + u" OR ";
        }
    }
    if (InSyntax && !MultiField && !HasValue) {
        // Only Null elements: an empty "In()" would not parse.
        return (Operator == foNotIn ? u" NOT (" : u" (") + F + u" Is Null )";
    }
    Result = FilterTextLessLastFour(Result);
    if (InSyntax) {
        Result += u") ";
    }
    if (HasNull) {
        Result += u" OR " + F + u" Is Null ";
    }
    return Result + u")";
}

TField* FilterTextColumnField(TColumnKx* Column) {
    TDBLookupDataKx* Lookup = Column->LookupParams();
    if (Lookup != nullptr && Lookup->LookupActive()) {
        const TFieldsArrKx Keys = Lookup->KeyFields();
        return Keys.empty() ? nullptr : Keys.front();
    }
    return Column->Field();
}

} // namespace

String DataSetFilterOperatorText(TSTFilterOperatorKx Operator) {
    static const char16_t* const Texts[] = {
        u"",   u"=",      u"<>",      u">",           u"<",   u">=", u"<=", u"LIKE",   u"NOT LIKE",
        u"IN", u"NOT IN", u"IS NULL", u"IS NOT NULL", u"AND", u"OR", u"",   u"= NULL", u"<> NULL"};
    return Texts[static_cast<int>(Operator)];
}

String FilterValueToText(const Variant& Value, TDateValueToFilterTextProc DateValueToText, TDataSet* DataSet) {
    if (VarIsFloat(Value)) {
        return FloatToStr(Value.AsDouble());
    }
    if (Value.VarType() == varDate) {
        if (DateValueToText != nullptr) {
            String Result;
            DateValueToText(DataSet, Value, Result);
            return Result;
        }
        return QuotedStr(FilterTextDateTime(Value.AsDateTime()));
    }
    return QuotedStr(VarToStr(Value));
}

String BuildMultiFieldCondition(const String& FieldNames, TSTFilterOperatorKx Operator, const Variant& Operand,
                                TDateValueToFilterTextProc DateValueToText, TDataSet* DataSet) {
    String Result = u"( ";
    int Pos = 1;
    for (int I = 0; Pos <= static_cast<int>(FieldNames.size()); ++I) {
        const String Name = ExtractFieldName(FieldNames, Pos);
        if (I > 0) {
            Result += u" AND ";
        }
        Result += u" " + FilterTextFieldName(Name) + u" " + DataSetFilterOperatorText(Operator);
        const Variant Element = FilterTextElement(Operand, I);
        if (FilterTextIsCompare(Operator)) {
            Result += u" " + FilterTextComparedValue(Element, DateValueToText, DataSet);
        } else if (!FilterTextIsNullOperator(Operator)) {
            Result += u" " + FilterValueToText(Element, DateValueToText, DataSet);
        }
    }
    return Result + u" )";
}

void STFilterExpressionToFilterText(TSTFilterOperatorKx Operator, const Variant& Operand, const String& FieldName,
                                    TDataSet* DataSet, TDateValueToFilterTextProc DateValueToText, bool SupportsLike,
                                    bool EqualNullSyntax, bool InSyntax, String& Result) {
    if (EqualNullSyntax && Operator == foNull) {
        Operator = foEqualToNull;
    } else if (EqualNullSyntax && Operator == foNotNull) {
        Operator = foNotEqualToNull;
    }
    const String F = FilterTextFieldName(FieldName);
    switch (Operator) {
    case foLike:
    case foNotLike: {
        const String V = FilterTextComparedValue(Operand, DateValueToText, DataSet);
        if (!SupportsLike) {
            Result = u" " + F + (Operator == foLike ? u" = " : u" <> ") + V;
        } else if (Operator == foLike) {
            Result = u" " + F + u" Like " + V;
        } else {
            Result = u" Not ( " + F + u" Like " + V + u")";
        }
        return;
    }
    case foIn:
    case foNotIn:
        Result = FilterTextInCondition(Operator, Operand, FieldName, DataSet, DateValueToText, InSyntax);
        return;
    default:
        break;
    }
    if (FieldName.find(u';') != String::npos) {
        Result = BuildMultiFieldCondition(FieldName, Operator, Operand, DateValueToText, DataSet);
        return;
    }
    Result = u" " + F + u" " + DataSetFilterOperatorText(Operator);
    if (FilterTextIsCompare(Operator)) {
        Result += u" " + FilterTextComparedValue(Operand, DateValueToText, DataSet);
    } else if (!FilterTextIsNullOperator(Operator)) {
        Result += u" " + FilterValueToText(Operand, DateValueToText, DataSet);
    }
}

String BuildColumnFilterText(TColumnKx* Column, TSTFilterExpressionToFilterTextProc ConditionProc,
                             TDateValueToFilterTextProc DateValueToText, bool UseFieldOrigin, bool SupportsLike,
                             bool EqualNullSyntax, bool InSyntax) {
    TSTColumnFilterKx* Filter = Column->STFilter();
    TField* Field = FilterTextColumnField(Column);
    if (Filter == nullptr || Field == nullptr) {
        return String();
    }
    const String Name = UseFieldOrigin && !Column->Field()->Origin().empty() && Filter->DataField().empty()
                            ? Column->Field()->Origin()
                            : Filter->GetFilterFieldName();
    const TSTFilterExpressionKx& Expression = Filter->Expression();
    if (Expression.ExpressionType == botNon || Expression.Operator1 == foNon) {
        return String();
    }
    TDataSet* DataSet = Column->DBGrid()->DataSource()->DataSet();
    String Result;
    const TSTOperandTypeKx Type = Expression.ExpressionType;
    ConditionProc(Expression.Operator1, FilterTextOperand(Type, Filter->GetOperand1()), Name, DataSet, DateValueToText,
                  SupportsLike, EqualNullSyntax, InSyntax, Result);
    if (Expression.Relation == foNon) {
        return Result;
    }
    // The list syntax only ever serves the first condition.
    String Second;
    ConditionProc(Expression.Operator2, FilterTextOperand(Type, Filter->GetOperand2()), Name, DataSet, DateValueToText,
                  SupportsLike, EqualNullSyntax, false, Second);
    Result += u" " + DataSetFilterOperatorText(Expression.Relation) + Second;
    return Expression.Relation == foOR ? u"(" + Result + u")" : Result;
}

void BuildGridFilterText(TCustomDBGridKx* Grid, TSTFilterExpressionToFilterTextProc ConditionProc,
                         TDateValueToFilterTextProc DateValueToText, bool UseFieldOrigin, bool SupportsLike,
                         bool EqualNullSyntax, bool InSyntax, String& Result) {
    Result.clear();
    if (Grid == nullptr || Grid->DataSource() == nullptr || Grid->DataSource()->DataSet() == nullptr) {
        return;
    }
    TDBGridColumnsKx* Columns = Grid->Columns();
    for (int I = 0; I < Columns->Count(); ++I) {
        const String Text = BuildColumnFilterText(Columns->GetColumn(I), ConditionProc, DateValueToText, UseFieldOrigin,
                                                  SupportsLike, EqualNullSyntax, InSyntax);
        if (!Text.empty()) {
            Result += Text + u" AND ";
        }
    }
    // Drops "AND " of the last joint and keeps its leading blank.
    Result = FilterTextLessLastFour(Result);
}

} // namespace kx
