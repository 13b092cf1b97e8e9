// ExactTotalKx.h: running totals of numbers kept exact, shared by the summary list producer and
// the group footers. Values are scaled as Currency (times 10,000) in 128 bits, so a total never
// wraps and is right again once a value past Currency's range leaves; values no exact total
// holds (not finite, or 10^24 and beyond) are counted apart.
#pragma once

#include "platform/rtl/Types.h"

#include <cstdint>
#include <limits>

namespace kx {

class Variant;

// A total scaled as Currency (the value times 10,000), wide enough never to wrap.
using TExactSum = __int128;

namespace exacttotal {

// One as a currency value (a count adds it).
constexpr Int64 CurrencyOne = 10000;

// V scaled as Currency but in 128 bits, so a value or a total past Currency's range stays exact.
// False for a value no exact total holds (not finite, or 10^24 and beyond); V is not Null.
bool ExactScaled(const Variant& V, TExactSum& Out);
bool ExactScaledDouble(double D, TExactSum& Out);

// Whether a total fits Currency's 64 bits.
inline bool FitsInt64(TExactSum V) {
    return V >= std::numeric_limits<Int64>::min() && V <= std::numeric_limits<Int64>::max();
}

} // namespace exacttotal

struct TExactTotalKx {
    TExactSum Sum = 0;
    std::int64_t Outside = 0; // values taken in that no exact total holds

    // A value enters (Sign 1) or leaves (-1); V is not Null.
    void Add(const Variant& V, int Sign);
    void AddFloat(double V, int Sign);
    void AddWhole(std::int64_t V, int Sign) { Sum += Sign * (static_cast<TExactSum>(V) * exacttotal::CurrencyOne); }
    void Merge(const TExactTotalKx& From) {
        Sum += From.Sum;
        Outside += From.Outside;
    }
    // Whether the total is whole and fits Currency.
    bool FitsCurrency() const { return Outside == 0 && exacttotal::FitsInt64(Sum); }
    // The total over Divisor as a float, also past Currency's range; NaN while a value no exact
    // total holds takes part.
    double AsDouble(long long Divisor = 1) const;
};

} // namespace kx
