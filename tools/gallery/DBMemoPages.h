// DBMemoPages.h: the gallery page of the data-aware memo.
#pragma once

namespace kx {

// Writes dbmemo-<Look>.png: a flat and a 3-D memo with several lines, one focused, one read-only
// in grey text with a border always shown, and one with scroll bars, in the look in force.
void DBMemoPages(const char* Look);

} // namespace kx
