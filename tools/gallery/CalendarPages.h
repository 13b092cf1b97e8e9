// CalendarPages.h: the gallery pages of the date-time picker.
#pragma once

namespace kx {

// Writes calendar-days-<Look>.png (the days view with Monday and with Sunday first, today,
// holidays, a hot and a selected cell), calendar-dates-<Look>.png (months, years, decades) and
// calendar-time-<Look>.png (the time panel on a 24- and a 12-hour clock, the hour pages and the
// minutes page), in the look in force.
void CalendarPages(const char* Look);

} // namespace kx
