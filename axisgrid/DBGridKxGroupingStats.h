// DBGridKxGroupingStats.h: a group's column totals behind its footer values, kept by the group
// data tree (internal to the grouping sources).
#pragma once

#include "platform/rtl/Variant.h"

#include <cstdint>
#include <vector>

namespace kx {

// One footer column's totals over a group's rows. Sums are kept apart for whole and floating
// numbers, so whole numbers stay exact through any number of changes; a floating sum is kept by
// adding and taking away, and may differ from a fresh sum in its last digits.
struct TColumnTotalsKx {
    std::int64_t NonNull = 0;
    std::int64_t IntSum = 0;
    double FloatSum = 0;
    std::int64_t Floats = 0;
    std::int64_t Others = 0; // values that are not numbers: a Sum or Avg over them is not kept
    Variant Min;             // Empty while unknown
    Variant Max;
    bool MinStale = false;
    bool MaxStale = false;
};

struct TGroupFooterStatsKx {
    std::int64_t Rows = 0;
    std::vector<TColumnTotalsKx> Columns;
};

} // namespace kx
