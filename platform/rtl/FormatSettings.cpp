/*
 * Builds two presets of format settings and holds the single mutable object that formatting calls
 * use when no settings are passed. A scope object swaps that whole object for a temporary one and
 * puts the saved copy back when destroyed, so nested scopes have to end in reverse order of
 * creation.
 */
#include "platform/rtl/FormatSettings.h"

namespace kx {

// Fields not assigned here keep the member defaults, such as two currency decimals and the 24-hour
// clock.
TFormatSettings TFormatSettings::Invariant() {
    TFormatSettings S;
    S.DecimalSeparator = u'.';
    S.ThousandSeparator = u',';
    S.DateSeparator = u'/';
    S.TimeSeparator = u':';
    S.ListSeparator = u',';
    S.ShortDateFormat = u"MM/dd/yyyy";
    S.LongDateFormat = u"dddd, mmmm d, yyyy";
    S.ShortTimeFormat = u"hh:nn";
    S.LongTimeFormat = u"hh:nn:ss";
    S.TimeAMString = u"AM";
    S.TimePMString = u"PM";
    S.CurrencyString = u"\u00A4";
    S.CurrencyFormat = 0;
    S.NegCurrFormat = 0;
    S.ShortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    S.LongMonthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                        u"July",    u"August",   u"September", u"October", u"November", u"December"};
    S.ShortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    S.LongDayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    return S;
}

// Separators and currency fields come from the member defaults, so changing those defaults changes
// this preset too.
TFormatSettings TFormatSettings::Russian() {
    TFormatSettings S;
    S.ShortDateFormat = u"dd.mm.yyyy";
    S.LongDateFormat = u"d mmmm yyyy 'г.'";
    S.ShortTimeFormat = u"h:nn";
    S.LongTimeFormat = u"h:nn:ss";
    S.ShortMonthNames = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                         u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
    S.LongMonthNames = {u"Январь", u"Февраль", u"Март",     u"Апрель",  u"Май",    u"Июнь",
                        u"Июль",   u"Август",  u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
    S.ShortDayNames = {u"Вс", u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб"};
    S.LongDayNames = {u"воскресенье", u"понедельник", u"вторник", u"среда", u"четверг", u"пятница", u"суббота"};
    return S;
}

TFormatSettings& FormatSettings() {
    // Built on the first call, so code running during static initialisation can use it as well.
    static TFormatSettings Settings = TFormatSettings::Russian();
    return Settings;
}

// The copy is taken in the initialiser list, before the body overwrites the shared object.
TFormatSettingsScope::TFormatSettingsScope(const TFormatSettings& Temporary) : FSaved(FormatSettings()) {
    FormatSettings() = Temporary;
}

TFormatSettingsScope::~TFormatSettingsScope() {
    // Changes made to the settings inside the scope are discarded here.
    FormatSettings() = FSaved;
}

} // namespace kx
