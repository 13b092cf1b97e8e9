// DBSumListKxInternal.h: the fixed-point arithmetic of the summary list producer's totals,
// shared by its sources. Only the producer's sources include it.
#pragma once

#include "axisgrid/DBSumListKx.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <limits>

namespace kx::sumlist {

// One as a currency value (a count adds it).
constexpr Int64 CurrencyOne = 10000;

// V scaled as Currency but in 128 bits, so a value or a total past Currency's range stays exact.
// False for a value no exact total holds (not finite, or 10^24 and beyond); V is not Null.
bool ExactScaled(const Variant& V, TExactSum& Out);

// Sum / Count to the nearest currency unit, ties to even as the platform's float conversion.
TExactSum AverageOf(TExactSum Sum, int Count);

// Whether a total fits Currency's 64 bits.
inline bool FitsInt64(TExactSum V) {
    return V >= std::numeric_limits<Int64>::min() && V <= std::numeric_limits<Int64>::max();
}

inline bool IsNullValue(const Variant& V) {
    return V.IsNull() || V.IsEmpty();
}

} // namespace kx::sumlist
