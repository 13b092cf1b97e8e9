// DBSumListKxInternal.h: the fixed-point arithmetic of the summary list producer's totals,
// shared by its sources. Only the producer's sources include it.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace kx::sumlist {

// One as a currency value (a count adds it).
constexpr Int64 CurrencyOne = 10000;

inline Currency AddCurrency(Currency A, Currency B) {
    return Currency::FromScaled(A.Scaled + B.Scaled);
}

inline Currency SubCurrency(Currency A, Currency B) {
    return Currency::FromScaled(A.Scaled - B.Scaled);
}

// Sum / Count to the nearest currency unit, ties to even as the platform's float conversion.
inline Currency AverageOf(Currency Sum, int Count) {
    if (Count <= 0) {
        return Currency();
    }
    const Int64 Quotient = Sum.Scaled / Count;
    const Int64 Remainder = Sum.Scaled % Count;
    const Int64 Twice = 2 * (Remainder < 0 ? -Remainder : Remainder);
    Int64 Result = Quotient;
    if (Twice > Count || (Twice == Count && (Quotient % 2) != 0)) {
        Result += Sum.Scaled < 0 ? -1 : 1;
    }
    return Currency::FromScaled(Result);
}

inline Currency CurrencyOrZero(const Variant& V) {
    return V.IsNull() || V.IsEmpty() ? Currency() : V.AsCurrency();
}

inline bool IsNullValue(const Variant& V) {
    return V.IsNull() || V.IsEmpty();
}

} // namespace kx::sumlist
