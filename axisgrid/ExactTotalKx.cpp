// ExactTotalKx.cpp: values scaled into exact totals.
#include "axisgrid/ExactTotalKx.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/Variant.h"

#include <cmath>

namespace kx {

namespace exacttotal {

bool ExactScaledDouble(double D, TExactSum& Out) {
    Currency C;
    if (TryDoubleToCurr(D, C)) {
        Out = C.Scaled;
        return true;
    }
    // Past 10^24 a total of fewer than 2^31 such values would still fit, but nothing a user keeps
    // is that large; the limit keeps every sum far inside 128 bits.
    if (!std::isfinite(D) || std::fabs(D) >= 1e24) {
        return false;
    }
    // D * 10^4 in doubles would lose units past 2^53: the whole part is scaled as an integer.
    const double Whole = std::trunc(D);
    Out = static_cast<TExactSum>(Whole) * CurrencyOne +
          static_cast<TExactSum>(std::nearbyint((D - Whole) * static_cast<double>(CurrencyOne)));
    return true;
}

bool ExactScaled(const Variant& V, TExactSum& Out) {
    const TVarType T = V.VarType();
    if (T == varDouble || T == varSingle) {
        return ExactScaledDouble(V.AsDouble(), Out);
    }
    if (T == varCurrency) {
        Out = V.AsCurrency().Scaled;
        return true;
    }
    if (VarIsOrdinal(V) && T != varBoolean && T != varUInt64) {
        Out = static_cast<TExactSum>(V.AsInt64()) * CurrencyOne;
        return true;
    }
    // Decimals, text and the rest: as Currency while they fit it, else as a float.
    try {
        Out = V.AsCurrency().Scaled;
        return true;
    } catch (const EVariantOverflowError&) {
    } catch (const EOverflow&) {
    }
    return ExactScaledDouble(V.AsDouble(), Out);
}

} // namespace exacttotal

void TExactTotalKx::Add(const Variant& V, int Sign) {
    TExactSum Scaled = 0;
    if (exacttotal::ExactScaled(V, Scaled)) {
        Sum += Sign * Scaled;
    } else {
        Outside += Sign;
    }
}

void TExactTotalKx::AddFloat(double V, int Sign) {
    TExactSum Scaled = 0;
    if (exacttotal::ExactScaledDouble(V, Scaled)) {
        Sum += Sign * Scaled;
    } else {
        Outside += Sign;
    }
}

double TExactTotalKx::AsDouble(long long Divisor) const {
    if (Outside > 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(static_cast<long double>(Sum) / Divisor / exacttotal::CurrencyOne);
}

} // namespace kx
