// DBGridKxGroupingStats.h: a group's column totals behind its footer values, kept by the group
// data tree (internal to the grouping sources).
#pragma once

#include "axisgrid/ExactTotalKx.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"
#include "platform/sys/LargeBlock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kx {

// One footer column's totals over a group's rows. Sums are kept exact, as the summary list keeps
// them, so a group's total is that of its rows through any number of changes.
struct TColumnTotalsKx {
    std::int64_t NonNull = 0;
    TExactTotalKx Sum;
    std::int64_t Floats = 0;
    std::int64_t Others = 0; // values that are not numbers: a Sum or Avg over them is not kept
    Variant Min;             // Empty while unknown
    Variant Max;
    bool MinStale = false;
    bool MaxStale = false;
};

// A number's part in a column's totals: Sign 1 adds it, -1 takes it out again.
inline void AddWholeToTotals(TColumnTotalsKx& C, std::int64_t Value, int Sign) {
    C.NonNull += Sign;
    C.Sum.AddWhole(Value, Sign);
}
inline void AddFloatToTotals(TColumnTotalsKx& C, double Value, int Sign) {
    C.NonNull += Sign;
    C.Sum.AddFloat(Value, Sign);
    C.Floats += Sign;
}

struct TGroupFooterStatsKx {
    std::int64_t Rows = 0;
    std::vector<TColumnTotalsKx> Columns;
};

// The footer columns' values of the tree's record nodes, read once per row so that a row's change
// or delete can be taken out of its groups' totals again. A record node holds the number of its
// row here (none without values). A kind byte a value; numbers are kept a column per slot, in 4
// bytes while every value the slot took is a 32-bit whole number, in 8 from its first other value
// on; anything else is kept as a Variant beside. No allocation per row: rows live in a few arrays,
// freed rows are reused.
class TGroupRowValuesKx {
public:
    static constexpr unsigned NoRow = ~0U;

    std::size_t Slots() const { return FSlots.size(); }
    // Drops every row; the rows given out before are no longer valid.
    void Reset(std::size_t Slots);
    void Reserve(std::size_t Rows);
    // A row of Empty values.
    unsigned NewRow();
    void FreeRow(unsigned Row);
    Variant Get(unsigned Row, std::size_t Slot) const;
    void Set(unsigned Row, std::size_t Slot, const Variant& Value);
    void SetNull(unsigned Row, std::size_t Slot) { SetKind(Row, Slot, Kind::Null); }
    void SetInteger(unsigned Row, std::size_t Slot, std::int64_t Value, bool Wide);
    void SetDouble(unsigned Row, std::size_t Slot, double Value);
    // Adds a number's part to C's sums and counts (Sign -1 takes it out); Null and Empty have none.
    // False, leaving C alone, for any other value: the caller reads it.
    bool AddToTotals(unsigned Row, std::size_t Slot, TColumnTotalsKx& C, int Sign) const;

private:
    enum class Kind : std::uint8_t { Empty, Null, Integer, Int64, Double, Boxed };

    // One slot's numbers, or its boxed values' indexes: Narrow until Wide is needed, then Wide only.
    struct TSlotNumbers {
        std::vector<std::int32_t, TLargeBlockAllocatorKx<std::int32_t>> Narrow;
        std::vector<std::uint64_t, TLargeBlockAllocatorKx<std::uint64_t>> Wide;
        bool IsWide = false;
    };

    std::size_t KindAt(unsigned Row, std::size_t Slot) const {
        return static_cast<std::size_t>(Row) * FSlots.size() + Slot;
    }
    std::uint64_t Bits(unsigned Row, std::size_t Slot) const;
    // Bits read back as a 32-bit whole number when Fits, else as 64 bits.
    void SetBits(unsigned Row, std::size_t Slot, std::uint64_t Value, bool Fits);
    void SetKind(unsigned Row, std::size_t Slot, Kind K);

    std::vector<TSlotNumbers> FSlots;
    std::vector<Kind, TLargeBlockAllocatorKx<Kind>> FKinds; // per row and slot
    std::size_t FRows = 0;
    std::vector<unsigned> FFreeRows;
    std::vector<Variant> FBoxed;
    std::vector<std::uint64_t> FFreeBoxed;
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
