// DateTimeEditPages.h: the gallery pages of the date and time edit box and of the data-aware
// check box.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// Writes datetime-edit-<Look>.png (date, time, date-time and custom-format boxes, 3-D and flat,
// one focused), datetime-dropdown-<Look>.png (a date box with its calendar dropped down) and
// dbcheckbox-<Look>.png (unchecked, checked and grey boxes, normal, hot, disabled and focused,
// 3-D and flat) into Folder, in the look in force.
void DateTimeEditPages(const String& Folder, const char* Look);

} // namespace kx
