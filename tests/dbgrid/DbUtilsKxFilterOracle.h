// DbUtilsKxFilterOracle.h: whether a parsed column filter keeps a row's value, worked out straight
// from the table engine's documented rules for the dataset filter text the filter text builder
// writes (test code only; the data grid's tests and the STFilter fuzz target share it):
// - a text compares with the locale's comparison over the whole texts (zero-terminated: up to a
//   NUL character), case-sensitive, Null reading as the empty text; numbers and dates compare as values, Null ordering
//   before every value and equal to none; "=" of two dates drops the milliseconds;
// - a list keeps a value equal to one of its elements, and a Null or empty-text element keeps the
//   blank values (Null, or an empty text) as "Is Null" does; the first condition's list is written
//   with IN, which compares texts exactly (Variant equality), the second's as "=" tests joined by
//   OR, which compare them by the locale (a character the locale ignores makes no difference);
// - LIKE matches the value's text against the operand's text, "%" any run and "_" one character;
// - NOW in a date column is the platform clock's now.
#pragma once

#include "dbgrid/DbUtilsKx.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <cmath>
#include <vector>

namespace kx::test {

// "%" any run of characters, "_" exactly one; Matched[I][J]: the first I characters of Value match
// the first J of Pattern.
inline bool OracleLike(const String& Value, const String& Pattern) {
    const std::size_t N = Value.size();
    const std::size_t M = Pattern.size();
    std::vector<std::vector<bool>> Matched(N + 1, std::vector<bool>(M + 1, false));
    Matched[0][0] = true;
    for (std::size_t J = 1; J <= M; ++J) {
        Matched[0][J] = Matched[0][J - 1] && Pattern[J - 1] == u'%';
    }
    for (std::size_t I = 1; I <= N; ++I) {
        for (std::size_t J = 1; J <= M; ++J) {
            const Char P = Pattern[J - 1];
            if (P == u'%') {
                Matched[I][J] = Matched[I][J - 1] || Matched[I - 1][J];
            } else {
                Matched[I][J] = Matched[I - 1][J - 1] && (P == u'_' || P == Value[I - 1]);
            }
        }
    }
    return Matched[N][M];
}

inline bool OracleIsBlank(const Variant& Value) {
    return Value.IsNull() || (VarIsStr(Value) && VarToStr(Value).empty());
}

inline bool OracleIsTextual(const Variant& Value) {
    return VarIsStr(Value) || Value.VarType() == varBoolean;
}

inline double OracleWholeSeconds(const Variant& Value) {
    return std::floor(std::round(Value.AsDouble() * 86400000.0) / 1000.0);
}

// The operand as the engine sees it: a date column's NOW is the current date and time.
inline Variant OracleOperand(const Variant& Operand, TSTOperandTypeKx Type) {
    if (Type == botDateTime && VarIsStr(Operand) && UpperCase(VarToStr(Operand)) == u"NOW") {
        return VarFromDateTime(Now());
    }
    return Operand;
}

// The locale's comparison reads a text as zero-terminated: up to its first NUL character.
inline String OracleCompared(const Variant& Value) {
    const String Text = VarToStr(Value);
    return Text.substr(0, Text.find(u'\0'));
}

// -1, 0 or 1: Value against a non-Null Operand.
inline int OracleOrder(const Variant& Value, const Variant& Operand) {
    if (OracleIsTextual(Value) || OracleIsTextual(Operand)) {
        const int Sign = AnsiCompareStr(OracleCompared(Value), OracleCompared(Operand));
        return Sign < 0 ? -1 : Sign > 0 ? 1 : 0;
    }
    if (Value.IsNull()) {
        return -1;
    }
    const double A = Value.AsDouble();
    const double B = Operand.AsDouble();
    return A < B ? -1 : A > B ? 1 : 0;
}

inline bool OracleEquals(const Variant& Value, const Variant& Operand) {
    if (OracleIsTextual(Value) || OracleIsTextual(Operand)) {
        return OracleOrder(Value, Operand) == 0;
    }
    if (Value.IsNull()) {
        return false;
    }
    if (Value.VarType() == varDate || Operand.VarType() == varDate) {
        return OracleWholeSeconds(Value) == OracleWholeSeconds(Operand);
    }
    return Value.AsDouble() == Operand.AsDouble();
}

inline bool OracleInEquals(const Variant& Value, const Variant& Element, bool InSyntax) {
    if (!InSyntax) {
        return OracleEquals(Value, Element);
    }
    if (Value.IsNull()) {
        return false;
    }
    if (VarIsStr(Value) && VarIsStr(Element)) {
        return VarToStr(Value) == VarToStr(Element);
    }
    return OracleEquals(Value, Element);
}

inline bool OracleInList(const Variant& Value, const Variant& Operand, TSTOperandTypeKx Type, bool InSyntax) {
    std::vector<Variant> Elements;
    if (!Operand.IsArray()) {
        Elements.push_back(Operand);
    } else {
        for (int I = VarArrayLowBound(Operand); I <= VarArrayHighBound(Operand); ++I) {
            Elements.push_back(VarArrayGet(Operand, I));
        }
    }
    for (const Variant& Element : Elements) {
        if (OracleIsBlank(Element) ? OracleIsBlank(Value)
                                   : OracleInEquals(Value, OracleOperand(Element, Type), InSyntax)) {
            return true;
        }
    }
    return false;
}

inline bool OracleCondition(TSTFilterOperatorKx Operator, const Variant& Operand, TSTOperandTypeKx Type,
                            const Variant& Value, bool InSyntax) {
    const Variant X = OracleOperand(Operand, Type);
    switch (Operator) {
    case foEqual:
        return OracleEquals(Value, X);
    case foNotEqual:
        return !OracleEquals(Value, X);
    case foGreaterThan:
        return OracleOrder(Value, X) > 0;
    case foLessThan:
        return OracleOrder(Value, X) < 0;
    case foGreaterOrEqual:
        return OracleOrder(Value, X) >= 0;
    case foLessOrEqual:
        return OracleOrder(Value, X) <= 0;
    case foLike:
        return OracleLike(VarToStr(Value), VarToStr(X));
    case foNotLike:
        return !OracleLike(VarToStr(Value), VarToStr(X));
    case foIn:
        return OracleInList(Value, Operand, Type, InSyntax);
    case foNotIn:
        return !OracleInList(Value, Operand, Type, InSyntax);
    case foNull:
        return OracleIsBlank(Value);
    case foNotNull:
        return !OracleIsBlank(Value);
    default:
        return true;
    }
}

inline bool STFilterOracleKeeps(const TSTFilterExpressionKx& E, const Variant& Value) {
    if (E.ExpressionType == botNon || E.Operator1 == foNon) {
        return true;
    }
    const bool First = OracleCondition(E.Operator1, E.Operand1, E.ExpressionType, Value, true);
    if (E.Relation == foNon) {
        return First;
    }
    const bool Second = OracleCondition(E.Operator2, E.Operand2, E.ExpressionType, Value, false);
    return E.Relation == foAND ? First && Second : First || Second;
}

} // namespace kx::test
