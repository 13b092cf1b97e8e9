// STFilterExpressionKx.h: the parsed form of a column's simple filter and the enumerations it is
// made of, in a header of their own so that the column filter, the filter language (DbUtilsKx) and
// the center's choice of a default operator share them without pulling in the grid.
// The ordinals of the enumerations index the filter language's tables; keep their order.
#pragma once

#include "platform/rtl/Variant.h"

namespace kx {

// The value type of a column's operands.
enum class TSTOperandTypeKx : Byte { botNon, botString, botNumber, botDateTime, botBoolean };
using enum TSTOperandTypeKx;

// foAND and foOR are relations; foValue is a value without an operator; foEqualToNull and
// foNotEqualToNull come only from the dataset filter text builder.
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

// The operator a condition written as a bare value gets; the center chooses it per column.
enum class TSTFilterDefaultOperatorKx : Byte {
    fdoAuto,
    fdoEqual,
    fdoNotEqual,
    fdoGreaterThan,
    fdoLessThan,
    fdoGreaterOrEqual,
    fdoLessOrEqual,
    fdoLike,
    fdoNotLike,
    fdoIn,
    fdoNotIn,
    fdoBeginsWith,
    fdoDoesntBeginWith,
    fdoEndsWith,
    fdoDoesntEndWith,
    fdoContains,
    fdoDoesntContain
};
using enum TSTFilterDefaultOperatorKx;

// At most two conditions joined by one relation. An operand is Null, one value, or a 1-D array
// (the list of foIn/foNotIn). ExpressionType is set by the owner before parsing.
struct TSTFilterExpressionKx {
    TSTOperandTypeKx ExpressionType = botNon;
    TSTFilterOperatorKx Operator1 = foNon;
    Variant Operand1 = Null();
    TSTFilterOperatorKx Relation = foNon; // foNon, foAND or foOR
    TSTFilterOperatorKx Operator2 = foNon;
    Variant Operand2 = Null();
};

} // namespace kx
