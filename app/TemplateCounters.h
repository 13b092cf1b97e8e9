// TemplateCounters.h: how long an SMS template is and how many parts the device sends it in.
// A text of code units up to 127 goes in 7-bit parts (140 characters alone, 134 each when split),
// any other text in UTF-16 parts (70 alone, 67 each when split). Lengths are UTF-16 code units.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

// True when every UTF-16 code unit of Text is at most 127 (the empty text included).
bool IsAsciiText(const String& Text);
int SmsPartCount(const String& Text);
// "12 characters, 1 SMS".
String SmsCounterText(const String& Text);

class TMainD;
// Counts the texts of the notice and command reply boxes into their counters; a load holds them
// while it fills the boxes and then calls this.
void ShowTemplateCounters(TMainD& Form);

} // namespace kx
