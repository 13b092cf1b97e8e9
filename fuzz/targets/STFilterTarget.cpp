// STFilterTarget.cpp: the data grid's column filter language, fed the bytes as UTF-8 filter text
// and parsed for a text, a number and a date column with a default operator the first byte picks.
// Invariant: no crash; a refused text raises the parse error (a message-table text followed by the
// trimmed text) or, for numbers and dates, the conversion error, and leaves the expression as it
// was; the canonical text of a text column's expression reads back to the same canonical text.
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DbUtilsKx.h"
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <string_view>

namespace {

using namespace kx;
using kx::fuzz::Require;

bool IsParseError(const String& Message, const String& Text) {
    const int Idents[] = {SSTFilterMissingParenthesisKx,   SSTFilterExpressionErrorKx, SSTFilterMissingBeforeNullKx,
                          SSTFilterMissingAfterOperatorKx, SSTFilterWrongExpressionKx, SSTFilterMissingRelationKx,
                          SSTFilterMissingQuoteKx};
    for (int Ident : Idents) {
        if (Message == LoadResString(Ident) + Trim(Text)) {
            return true;
        }
    }
    return false;
}

bool SameExpression(const TSTFilterExpressionKx& A, const TSTFilterExpressionKx& B) {
    return A.ExpressionType == B.ExpressionType && A.Operator1 == B.Operator1 && A.Relation == B.Relation &&
           A.Operator2 == B.Operator2 && VarToStrDef(A.Operand1, u"?") == VarToStrDef(B.Operand1, u"?") &&
           VarToStrDef(A.Operand2, u"?") == VarToStrDef(B.Operand2, u"?");
}

// A Null inside a text condition has no canonical text of its own ("Null" reads back as a word).
bool HasNullValue(const TSTFilterExpressionKx& E) {
    for (const Variant* Operand : {&E.Operand1, &E.Operand2}) {
        if (Operand->IsNull()) {
            continue;
        }
        if (!Operand->IsArray()) {
            continue;
        }
        for (int I = VarArrayLowBound(*Operand); I <= VarArrayHighBound(*Operand); ++I) {
            if (VarArrayGet(*Operand, I).IsNull()) {
                return true;
            }
        }
    }
    const bool Compared1 = E.Operator1 >= foEqual && E.Operator1 <= foNotIn;
    const bool Compared2 = E.Operator2 >= foEqual && E.Operator2 <= foNotIn;
    return (Compared1 && E.Operand1.IsNull()) || (Compared2 && E.Operand2.IsNull());
}

// A record that a refused text must leave as it is.
TSTFilterExpressionKx Known(TSTOperandTypeKx Type) {
    TSTFilterExpressionKx E;
    E.ExpressionType = Type;
    E.Operator1 = foGreaterThan;
    E.Operand1 = Variant(u"known");
    E.Relation = foOR;
    E.Operator2 = foNull;
    return E;
}

void Check(const String& Text, TSTOperandTypeKx Type, TSTFilterDefaultOperatorKx Default) {
    TSTFilterExpressionKx E = Known(Type);
    try {
        ParseSTFilterExpression(Text, E, Default);
    } catch (const EConvertError&) {
        Require(Type == botNumber || Type == botDateTime, "a conversion error in a text column");
        Require(SameExpression(E, Known(Type)), "a refused number or date changed the expression");
        return;
    } catch (const Exception& Error) {
        Require(IsParseError(Error.Message(), Text), "a failure other than the parse error");
        Require(SameExpression(E, Known(Type)), "a refused text changed the expression");
        return;
    }
    Require(E.ExpressionType == Type, "parsing changed the value type");
    const bool Array1 = E.Operand1.IsArray();
    Require(!Array1 || E.Operator1 == foIn || E.Operator1 == foNotIn, "a list outside IN");
    if (Type != botString) {
        return;
    }
    const String Canonical = STFilterExpressionToStr(E);
    TSTFilterExpressionKx Again;
    Again.ExpressionType = Type;
    ParseSTFilterExpression(Canonical, Again, fdoAuto);
    Require(HasNullValue(E) || STFilterExpressionToStr(Again) == Canonical, "the canonical text reads back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = (InitDbUtilsKxUnit(), true);
    (void)Started;
    const auto Default = static_cast<TSTFilterDefaultOperatorKx>(Size > 0 ? Data[0] % 17 : 0);
    const String Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    Check(Text, botString, Default);
    Check(Text, botNumber, Default);
    Check(Text, botDateTime, fdoAuto);
    return 0;
}
