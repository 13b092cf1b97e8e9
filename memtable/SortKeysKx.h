// SortKeysKx.h: sorting records by their sort terms on key values copied out of the records once,
// typed (integers, floating numbers and dates, texts), instead of comparing two records' Variants
// for every pair. The order is the one a table's comparison gives: per term Null and Unassigned
// first, numbers by value with NaN after every number, texts by UTF-16 code units, a descending
// term reversed; records whose keys tie by their record-list position.
// Each record's entry holds a 64-bit key whose unsigned order is the term's order (a number's
// image, or four or eight code units of a text from some depth on, the text read where its record
// keeps it), so the sort moves and compares plain numbers: records are sorted by the first term's
// key, then each run of equal keys by the next key (the text's next units, or the next term), and
// short runs by comparing their keys whole. See SortKeysKx.cpp.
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

// Sorts Recs; false, with Recs as they were, when a key cannot be copied out. InListOrder: Recs
// are in record-list order, so records whose keys tie keep their order in Recs without their list
// positions being looked up. PlaceOfRow, when given, receives each record's place after the sort
// by its place before it.
bool SortRecordsByKeys(std::vector<TMemoryRecordKx*>& Recs, const TOrderByList& Terms, bool InListOrder,
                       std::vector<int>* PlaceOfRow = nullptr);

} // namespace kx
