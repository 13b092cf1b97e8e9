// SortKeysKx.h: sorting records by their sort terms on key values copied out of the records once,
// typed (integers, floating numbers and dates, texts), instead of comparing two records' Variants
// for every pair. The order is the one a table's comparison gives: per term Null and Unassigned
// first, numbers by value, texts by UTF-16 code units, a descending term reversed; records whose
// keys tie by their record-list position.
// A key that cannot be copied out so (a term without a stored field, a Boolean or custom value, a
// column of mixed kinds, text under a case-insensitive term) makes the sort decline, and the caller
// compares records one pair at a time instead.
#pragma once

#include "memtable/Forward.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <vector>

namespace kx {

class TOrderByList;

// Order receives the positions in Recs in sorted order; false when a key cannot be copied out.
// InListOrder: Recs are in record-list order, so records whose keys tie keep their order in Recs
// without their list positions being looked up.
bool SortOrderByKeys(const std::vector<TMemoryRecordKx*>& Recs, const TOrderByList& Terms, bool InListOrder,
                     std::vector<std::uint32_t>& Order);

} // namespace kx
