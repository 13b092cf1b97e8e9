// RecValuesKx.h: TRecValuesKx, one record's values in a single compact block instead of one
// Variant per value, and TRecValueRefKx, one of those values read in place.
//
// A block holds the number of values and its own size, one tag byte per value (its Variant type
// and how many bytes its payload takes, or how its text is kept), then the values' payloads side by
// side, each as long as it needs: none for Null, Unassigned, zero and false, 1, 4 or 8 bytes for
// numbers, dates, booleans and error codes (their Variant payload, sign-extended when read), a
// length and the code units for texts, and a pointer for any other kind (arrays, custom types,
// interface references), which is kept in a Variant of its own. A value's place is found by
// walking the tags before it. Reading a value back gives exactly the Variant that was stored: same
// type, same value, Null and Unassigned kept apart.
// Ownership: a TRecValuesKx owns its block and everything the block points to; copies are deep.
// A default-made TRecValuesKx holds no block at all (Exists() false), which the record uses for
// "no such version" (no old values, no edit copy).
#pragma once

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx {

// One stored value read in place; valid until a value of the same block is next written.
struct TRecValueRefKx {
    TVarType Type = varEmpty;       // varEmpty, varNull, or the value's Variant type
    UInt64 Bits = 0;                // numbers, dates, booleans, error codes: the Variant's payload
    const AnsiChar* Ansi = nullptr; // varString text
    const Char* Wide = nullptr;     // varUString text
    std::size_t Length = 0;         // of the text, in code units
    const Variant* Boxed = nullptr; // any other kind

    bool IsNull() const { return Type == varNull; }
    bool IsEmpty() const { return Type == varEmpty; }
    // The payload of an integer kind other than varUInt64, and of a floating kind or a date.
    Int64 IntValue() const { return static_cast<Int64>(Bits); }
    double FloatValue() const;
    // The text of varString (through the platform's code page) or varUString.
    String TextValue() const;
    Variant ToVariant() const;
    // As ToVariant, into Into, reusing the text storage it holds when no copy shares it.
    void AssignTo(Variant& Into) const;
};

class TRecValuesKx {
public:
    TRecValuesKx() noexcept = default;
    // Count Nulls.
    explicit TRecValuesKx(int Count);
    explicit TRecValuesKx(const std::vector<Variant>& Values);
    TRecValuesKx(const TRecValuesKx& Other);
    TRecValuesKx(TRecValuesKx&& Other) noexcept : FBlock(Other.FBlock) { Other.FBlock = nullptr; }
    TRecValuesKx& operator=(const TRecValuesKx& Other);
    TRecValuesKx& operator=(TRecValuesKx&& Other) noexcept;
    ~TRecValuesKx() { Reset(); }

    bool Exists() const { return FBlock != nullptr; }
    void Reset() noexcept;
    int Count() const {
        return FBlock ? static_cast<int>(*reinterpret_cast<const std::uint32_t*>(FBlock) & CountMask) : 0;
    }
    Variant Get(int Index) const;
    TRecValueRefKx Ref(int Index) const;
    void Set(int Index, const Variant& Value);
    std::vector<Variant> ToVariants() const;

    // Tags below it are Variant types kept as their payload (varEmpty and varNull included), with
    // the payload's width in the bits above the type; the others say how a text or a boxed value
    // is kept.
    static constexpr Byte FirstOwnTag = 0x80;

private:
    // The count word's top bit: a value was once boxed, so a copy or a reset looks for boxes.
    static constexpr std::uint32_t CountMask = 0x7FFFFFFFu;

    Byte* Tags() const { return FBlock + 2 * sizeof(std::uint32_t); }
    // Where the payload of the value at Index starts.
    std::size_t OffsetOf(int Index) const;
    bool MayHoldBoxes() const { return (*reinterpret_cast<const std::uint32_t*>(FBlock) & ~CountMask) != 0; }

    Byte* FBlock = nullptr;
};

} // namespace kx
