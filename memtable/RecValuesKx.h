// RecValuesKx.h: TRecValuesKx, one record's values in a single compact block instead of one
// Variant per value; TRecValuesPlaceKx, the same values kept inside their owner's own memory; and
// TRecValueRefKx, one of those values read in place.
//
// A block holds the number of values and its own size, then the values' body: one tag byte per
// value (its Variant type and how many bytes its payload takes, or how its text is kept), then the
// values' payloads side by side, each as long as it needs: none for Null, Unassigned, zero and
// false, 1, 4 or 8 bytes for numbers, booleans and error codes (their Variant payload,
// sign-extended when read), 4 bytes for a double or a date that a float holds exactly (8 for
// others), a length and the code units for texts (8-bit, and UTF-16 of either Variant kind), and
// a pointer for any other kind (arrays, custom types, interface references), which is kept in a
// Variant of its own. A value's place is found by walking the tags before it. Reading a value back gives exactly the
// Variant that was stored: same type, same value (bit for bit), Null and Unassigned kept apart. Ownership: a
// TRecValuesKx owns its block and everything the block points to; copies are deep. A default-made TRecValuesKx holds no
// block at all (Exists() false), which the record uses for "no such version" (no old values, no edit copy).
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
    const Char* Wide = nullptr;     // varUString and varOleStr text
    std::size_t Length = 0;         // of the text, in code units
    const Variant* Boxed = nullptr; // any other kind

    bool IsNull() const { return Type == varNull; }
    bool IsEmpty() const { return Type == varEmpty; }
    // The payload of an integer kind other than varUInt64, and of a floating kind or a date.
    Int64 IntValue() const { return static_cast<Int64>(Bits); }
    double FloatValue() const;
    // The text of varString (through the platform's code page), varUString or varOleStr.
    String TextValue() const;
    Variant ToVariant() const;
    // As ToVariant, into Into, reusing the text storage it holds when no copy shares it.
    void AssignTo(Variant& Into) const;
};

// Values handed to a whole assignment one at a time, so that a caller need not gather them first.
// Each is read twice (to size the body, then to write it) and must not change in between.
class TRecValuesSourceKx {
public:
    virtual int Count() const = 0;
    // The value at Index. A UTF-16 text of either kind is kept as the kind WideAs names when it
    // names one (varUString or varOleStr), which spares a caller converting one into the other.
    virtual const Variant& At(int Index, TVarType& WideAs) const = 0;

protected:
    ~TRecValuesSourceKx() = default;
};

class TRecValuesKx {
public:
    friend class TRecValuesPlaceKx;

    TRecValuesKx() noexcept = default;
    // Count Nulls.
    explicit TRecValuesKx(int Count);
    explicit TRecValuesKx(const std::vector<Variant>& Values);
    explicit TRecValuesKx(const TRecValuesSourceKx& Values);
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

    // A new block holding a copy of a body: its texts travel with the bytes, its boxes are copied.
    static TRecValuesKx CopyOfBody(const Byte* Body, int Count, std::size_t BodySize, bool Boxes);
    // A new block holding a body whose boxes it takes over.
    static TRecValuesKx TakeBody(const Byte* Body, int Count, std::size_t BodySize, bool Boxes);

    Byte* Body() const { return FBlock + 2 * sizeof(std::uint32_t); }
    std::size_t BodySize() const;
    bool MayHoldBoxes() const { return (*reinterpret_cast<const std::uint32_t*>(FBlock) & ~CountMask) != 0; }
    // Frees the block without its boxes, which someone else took over.
    void ReleaseBlock() noexcept;

    Byte* FBlock = nullptr;
};

// Values kept in a fixed place inside their owner's own memory (a record keeps its values inside
// its own allocation, not in a block of their own). The place starts with its size and the number
// of values, then holds the values' body as a block does while it fits, and else a block of their
// own that it points to. The place is never moved, so a value that keeps its width, or a body that
// still fits, is rewritten where it is; a body that outgrows the place moves out into a block (and
// comes back in when the values are next assigned whole and fit).
// Ownership: the place owns its values (and their block, when they are out), like a TRecValuesKx.
// The owner allocates Size() bytes from the place's start, past the end of this object when the
// place is larger than MinSize, and never copies the object itself.
class alignas(8) TRecValuesPlaceKx {
public:
    static constexpr std::size_t MinSize = 16;
    static constexpr std::size_t MaxSize = 255;

    // A place of Size bytes (MinSize to MaxSize, all of them allocated) holding no values.
    explicit TRecValuesPlaceKx(std::size_t Size = MinSize) noexcept;
    TRecValuesPlaceKx(const TRecValuesPlaceKx&) = delete;
    TRecValuesPlaceKx& operator=(const TRecValuesPlaceKx&) = delete;
    ~TRecValuesPlaceKx() { Reset(); }

    std::size_t Size() const { return Bytes()[0]; }
    // Whether the values are kept in the place itself (not moved out into a block).
    bool InPlace() const { return (Bytes()[1] & CountBits) != CountBits; }
    int Count() const { return InPlace() ? Bytes()[1] & CountBits : OutsideCount(); }
    Variant Get(int Index) const;
    TRecValueRefKx Ref(int Index) const;
    void Set(int Index, const Variant& Value);
    std::vector<Variant> ToVariants() const;
    // The values replaced whole; a block that does not exist leaves no values.
    TRecValuesPlaceKx& operator=(TRecValuesKx&& Values);
    TRecValuesPlaceKx& operator=(const TRecValuesKx& Values);
    void Assign(const std::vector<Variant>& Values);
    // All or nothing: a value that cannot be kept leaves the values as they were.
    void Assign(const TRecValuesSourceKx& Values);
    // Count Nulls.
    void AssignNulls(int Count);
    TRecValuesKx Copy() const;
    // No values any more.
    void Reset() noexcept;
    // The size of a place that would keep these values in itself; more than MaxSize when none can.
    std::size_t SizeNeeded() const;

private:
    // The count's bits in the place's second byte; all of them set when the values moved out.
    static constexpr Byte CountBits = 0x7F;

    Byte* Bytes() const { return const_cast<Byte*>(reinterpret_cast<const Byte*>(this)); }
    int OutsideCount() const;
    Byte* Body() const { return Bytes() + 2; }
    // The block of values that moved out.
    TRecValuesKx& Outside() const;
    // Moves the values out into a block of their own.
    void MoveOut();
    // Keeps a block's body in the place when it fits, taking its boxes over; answers whether it did.
    bool TakeIn(TRecValuesKx& Values);

    Byte FBytes[MinSize];
};

} // namespace kx
