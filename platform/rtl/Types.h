// Types.h: the platform's basic value types.
// String holds UTF-16 code units as the original platform did, so lengths, positions and limits
// everywhere are counted in code units; AnsiString holds 8-bit text in the Windows-1251 code page.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

using String = std::u16string;
using AnsiString = std::string;
using Char = char16_t;
using AnsiChar = char;

using Byte = std::uint8_t;
using ShortInt = std::int8_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// The platform's widest float; on x86-64 Linux this is the 80-bit format the original also used.
using Extended = long double;

using TBytes = std::vector<Byte>;

// Fixed-point money: the value times 10,000 in 64 bits, as the platform stores currency.
struct Currency {
    Int64 Scaled = 0;

    static constexpr Currency FromScaled(Int64 V) { return Currency{V}; }
    // In extended precision: in double alone a scaled value above 2^53 loses units before the division.
    constexpr double ToDouble() const { return static_cast<double>(static_cast<long double>(Scaled) / 10000.0L); }
    friend constexpr bool operator==(Currency A, Currency B) { return A.Scaled == B.Scaled; }
    friend constexpr auto operator<=>(Currency A, Currency B) { return A.Scaled <=> B.Scaled; }
};

} // namespace kx
