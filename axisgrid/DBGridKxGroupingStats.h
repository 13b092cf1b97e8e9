// DBGridKxGroupingStats.h: a group's column totals behind its footer values, kept by the group
// data tree (internal to the grouping sources).
#pragma once

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <memory>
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

class TGridDataGroupFooterKx;
class TGridDataGroupLevelKx;

// A group node's, footer node's or the root's own fields; record nodes, the many, carry none.
struct TGroupNodePartKx {
    TGridDataGroupFooterKx* DataGroupFooter = nullptr;
    TGridDataGroupLevelKx* DataGroupLevel = nullptr;
    String DisplayValue;
    std::vector<Variant> FooterValue;
    Variant KeyValue;
    std::unique_ptr<TGroupFooterStatsKx> Stats; // their rows' column totals
    int FooterItemCount = 0;
    int FlatIndex = -1; // the place in the flat list while FlatGeneration is the tree's
    unsigned FlatGeneration = 0;
};

} // namespace kx
