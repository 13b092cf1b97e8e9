// RecValuesKx.h: TRecValuesKx, one record's values in a single compact block instead of one
// Variant per value, and TRecValueRefKx, one of those values read in place.
//
// A block holds the number of values, one 8-byte slot per value and one tag byte per value (its
// Variant type, or how its text is kept): numbers, dates, booleans and error codes keep their
// Variant payload there, a text of up to 8 bytes (4 UTF-16 units) sits in the slot itself, a
// longer one in the text area at the block's end, and any other kind (arrays, custom types,
// interface references) in a Variant of its own. Reading a value back gives exactly the Variant that was stored: same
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
    int Count() const { return FBlock ? static_cast<int>(*reinterpret_cast<const UInt64*>(FBlock) & 0xFFFFFFFFu) : 0; }
    Variant Get(int Index) const {
        const Byte Tag = Tags()[Index];
        return Tag < FirstOwnTag ? Variant::FromRawBits(Tag, Slots()[Index]) : Ref(Index).ToVariant();
    }
    TRecValueRefKx Ref(int Index) const;
    void Set(int Index, const Variant& Value);
    std::vector<Variant> ToVariants() const;

    // Tags below it are Variant types kept in the slot as their payload (varEmpty and varNull
    // included); the others say how a text or a boxed value is kept.
    static constexpr Byte FirstOwnTag = 0x40;

private:
    // The count, then the slots, then the tags: a slot's place does not depend on the count.
    UInt64* Slots() const { return reinterpret_cast<UInt64*>(FBlock + sizeof(UInt64)); }
    Byte* Tags() const { return FBlock + sizeof(UInt64) * (1 + static_cast<std::size_t>(Count())); }
    // Makes the block anew with the value at Index replaced (Text, when given, is a long text of
    // TextLen units for the text area) and the texts packed.
    void Rebuild(int Index, Byte Tag, UInt64 Slot, const void* Text, std::size_t TextLen);

    Byte* FBlock = nullptr;
};

} // namespace kx
