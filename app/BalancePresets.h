// BalancePresets.h: the six balance-query presets the operator picks from (sample requests of
// three mobile networks); an empty cell is an empty string. The main window captions its preset
// buttons with their names, in this order.
#pragma once

namespace kx {

struct TBalance {
    const char16_t* Name;
    const char16_t* Number;
    const char16_t* Send;
    const char16_t* Answer;
    const char16_t* DebtAnswer;
};

inline constexpr TBalance BalancePresets[6] = {
    {u"МТС USSD", u"", u"#100#", u"Balance:#vr", u"Minus:#vr"},
    {u"МТС SMS", u"111", u"11", u"Баланс:#v р*", u"Минус:#v р*"},
    {u"Beeline USSD", u"", u"*102#", u"#v р.*", u""},
    {u"Beeline SMS", u"06745", u"", u"#v р.*", u""},
    {u"Megafon USSD", u"", u"*100#", u"#v р.*", u""},
    {u"Megafon SMS", u"000100", u"", u"Баланс #v р", u""},
};

} // namespace kx
