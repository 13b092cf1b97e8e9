// DBSumListKxInternal.h: the fixed-point arithmetic of the summary list producer's totals,
// shared by its sources. Only the producer's sources include it.
#pragma once

#include "axisgrid/DBSumListKx.h"
#include "axisgrid/ExactTotalKx.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace kx::sumlist {

using namespace exacttotal;

// Sum / Count to the nearest currency unit, ties to even as the platform's float conversion.
TExactSum AverageOf(TExactSum Sum, int Count);

inline bool IsNullValue(const Variant& V) {
    return V.IsNull() || V.IsEmpty();
}

} // namespace kx::sumlist
