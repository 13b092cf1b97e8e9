// FormatSettings.h: the process-wide format settings that number, currency and date routines use.
// The defaults are those of the device's users (Russian locale, Windows-1251 code page); tests pin
// other values with TFormatSettingsScope, which restores the previous settings when it ends.
#pragma once

#include "platform/rtl/Types.h"

#include <array>

namespace kx {

struct TFormatSettings {
    Char DecimalSeparator = u',';
    Char ThousandSeparator = u'\u00A0';
    Char DateSeparator = u'.';
    Char TimeSeparator = u':';
    Char ListSeparator = u';';
    String ShortDateFormat = u"dd.mm.yyyy"; // the platform's format letters (m month, n minute)
    String LongDateFormat = u"d mmmm yyyy 'г.'";
    String ShortTimeFormat = u"h:nn";
    String LongTimeFormat = u"h:nn:ss";
    String TimeAMString;
    String TimePMString;
    String CurrencyString = u"₽";
    Byte CurrencyFormat = 3; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    Byte NegCurrFormat = 8;  // the platform's 0..15 patterns; 8 is "-1 $"
    Byte CurrencyDecimals = 2;
    Word TwoDigitYearCenturyWindow = 50;
    std::array<String, 12> ShortMonthNames;
    std::array<String, 12> LongMonthNames;
    std::array<String, 7> ShortDayNames; // Sunday first
    std::array<String, 7> LongDayNames;
    Byte FirstDayOfWeek = 0; // 0 Monday ... 6 Sunday
    bool Is24Hour = true;    // the clock the locale shows times on
    bool AmPmFirst = false;  // the AM/PM text stands before the time on a 12-hour clock

    // Invariant settings: '.' decimals, ISO-like dates, English names. Used for stored values.
    static TFormatSettings Invariant();
    // The process defaults described above, with Russian month and day names.
    static TFormatSettings Russian();
};

// The settings in force; a reference that stays valid for the process's life.
TFormatSettings& FormatSettings();

class TFormatSettingsScope {
public:
    explicit TFormatSettingsScope(const TFormatSettings& Temporary);
    ~TFormatSettingsScope();
    TFormatSettingsScope(const TFormatSettingsScope&) = delete;
    TFormatSettingsScope& operator=(const TFormatSettingsScope&) = delete;

private:
    TFormatSettings FSaved;
};

} // namespace kx
