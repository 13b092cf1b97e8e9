// CodePageCasesSupport.h: texts typed or pasted into an 8-bit text field, whose code page is
// Windows-1251, and what the field keeps of each (test code only). A character the code page lacks
// is refused with a beep, one per character; a paste holding one is refused whole. Cyrillic and "№"
// are in the code page.
#pragma once

namespace kx::test {

struct TCodePageCase {
    const char16_t* Input;
    const char16_t* Typed; // what typing Input leaves; a paste leaves Input where this equals it
    int TypedBeeps;
};

inline constexpr TCodePageCase CodePageCases[] = {
    {u"a\U0001F600b", u"ab", 1},
    {u"\u4E2Dx", u"x", 1},
    {u"\u00E9t\u00E9", u"t", 2},
    {u"\u00FCber", u"ber", 1},
    {u"\u0401\u0436\u2116", u"\u0401\u0436\u2116", 0},
};

} // namespace kx::test
