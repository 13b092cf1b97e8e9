// DBGridFilterFormPages.h: the gallery pages of the title filter forms: the simple filter dialog
// holding a range, and the title filter drop-down with its menu buttons (one hot), a search in
// progress narrowing the values and some of them ticked.
#pragma once

namespace kx {

// Writes dbgrid-filterdialog-<Look>.png and dbgrid-filterdropdown-<Look>.png through SaveWindow,
// in the look in force.
void DBGridFilterFormPages(const char* Look);

} // namespace kx
