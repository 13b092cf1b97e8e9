// Variant.h: the platform's Variant, one value of any kind the platform knows, with its type code.
//
// Kinds: Empty (never assigned) and Null (no value) differ; integers of every width, floats,
// currency (int64 x 10^4), dates (double days since 1899-12-30), booleans, 8-bit text (varString,
// Windows-1251), UTF-16 text (varOleStr/varUString), interface references, error codes,
// one-dimensional arrays with bounds, and custom types (SQL time stamps, BCD numbers) that a small
// registry hands codes from varFirstCustom on.
//
// A Variant is a value: copies are independent. Texts, arrays and custom payloads live in a shared
// block that is never changed while shared (an array is copied before a write when another Variant
// still holds it), so copying is cheap.
//
// Conversions follow the platform: Empty gives 0, "" or false; Null refuses every conversion
// (VarToStr gives "") with EVariantTypeCastError "Could not convert variant of type (Null) into
// type (Integer)"; text converts to numbers and dates with the process-wide FormatSettings();
// a value outside the target's range raises EVariantOverflowError.
//
// Comparison follows the platform's loose Null rules: Null equals Null and nothing else and orders
// before every other value; Empty compares as the zero of the other side; text compares ordinally
// by code unit; text against a number or date converts the text; arrays refuse to compare.
// VarCompareValue gives the four-valued result (Null or Empty against anything else: not equal).
//
// Arithmetic: Null in, Null out; + joins two texts; integer results widen to Int64 before they
// overflow; / always divides as real numbers.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kx {

class TObject;

using TVarType = Word;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varDecimal = 0x000E; // named only; no value of it is ever made
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
constexpr TVarType varString = 0x0100;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varFirstCustom = 0x010F;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

// The platform's four-valued comparison result, in the platform's order.
enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

// Operations a custom type may implement.
enum class TVarOp { Add, Subtract, Multiply, Divide, And, Or, Xor, Negate, Not };

class EVariantNotAnArrayError : public EVariantError {
public:
    using EVariantError::EVariantError;
};
class EVariantArrayLockedError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

class Variant {
public:
    Variant() noexcept {}
    Variant(signed char Value) noexcept;        // varShortInt
    Variant(unsigned char Value) noexcept;      // varByte
    Variant(short Value) noexcept;              // varSmallint
    Variant(unsigned short Value) noexcept;     // varWord
    Variant(int Value) noexcept;                // varInteger
    Variant(unsigned int Value) noexcept;       // varLongWord
    Variant(long Value) noexcept;               // varInt64 (varInteger where long has 32 bits)
    Variant(unsigned long Value) noexcept;      // varUInt64
    Variant(long long Value) noexcept;          // varInt64
    Variant(unsigned long long Value) noexcept; // varUInt64
    Variant(float Value) noexcept;              // varSingle
    Variant(double Value) noexcept;             // varDouble; dates go through VarFromDateTime
    Variant(bool Value) noexcept;               // varBoolean
    Variant(Currency Value) noexcept;           // varCurrency
    Variant(Char Value);                        // varUString of one character
    Variant(const Char* Value);                 // varUString; nullptr gives ""
    Variant(const String& Value);               // varUString
    Variant(String&& Value);
    Variant(const AnsiString& Value); // varString
    Variant(AnsiString&& Value);
    // Narrow text has no code page, and pointers would silently become booleans.
    Variant(const char*) = delete;
    Variant(char) = delete;
    Variant(const void*) = delete;
    Variant(std::nullptr_t) = delete;

    TVarType VarType() const noexcept { return FVType; }
    bool IsNull() const noexcept { return FVType == varNull; }
    bool IsEmpty() const noexcept { return FVType == varEmpty; }
    bool IsArray() const noexcept { return (FVType & varArray) != 0; }
    void Clear() noexcept;

    // The platform's conversions of the value; see the file comment for the rules.
    Integer AsInteger() const;
    Int64 AsInt64() const;
    UInt64 AsUInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    String AsString() const;
    AnsiString AsAnsiString() const;

    // Array elements by index within the bounds; a stored value takes the element type.
    Variant GetElement(Integer Index) const;
    void PutElement(Integer Index, const Variant& Value);

    // For custom types: the payload their value carries (nullptr for other kinds), and a value
    // made from one. The payload is shared between copies and never changed.
    const void* CustomData() const noexcept;
    static Variant FromCustom(TVarType AVarType, std::shared_ptr<void> Data);

    // For compact stores of values. The 8-byte payload of a value that holds no heap block
    // (Empty, Null, numbers, dates, booleans, error codes), and such a value made back from it.
    UInt64 RawBits() const noexcept;
    static Variant FromRawBits(TVarType AVarType, UInt64 Bits) noexcept {
        Variant R;
        R.FVType = AVarType;
        std::memcpy(&R.FValue, &Bits, sizeof Bits);
        return R;
    }
    // The text of a varString, or a varUString or varOleStr value, without a copy; valid while
    // this value is.
    const AnsiString& AnsiRef() const;
    const String& StringRef() const;
    // Makes this a varString (varUString) holding the text. The text is written into the
    // payload this Variant already holds when no copy shares it, so a reader that hands out
    // many texts through one Variant allocates only when a text outgrows the last.
    void AssignText(const AnsiChar* Text, std::size_t Length);
    void AssignText(const Char* Text, std::size_t Length);
    // As above, of either UTF-16 kind (varUString or varOleStr).
    void AssignText(const Char* Text, std::size_t Length, TVarType WideType);

private:
    friend struct TVariantAccess;

    TVarType FVType = varEmpty;
    union {
        Int64 I; // integers but UInt64, currency (scaled), error codes
        UInt64 U;
        double D; // varSingle (exactly widened), varDouble, varDate
        bool B;
    } FValue{};
    // Text (String or AnsiString), array block, custom payload or interface reference. Only an
    // array block is ever changed, and only while this Variant is its sole holder.
    std::shared_ptr<void> FHeap;
};

TVarType VarType(const Variant& V);
bool VarIsNull(const Variant& V);
bool VarIsEmpty(const Variant& V);
// Empty, a nil interface reference, or a custom value that counts as clear.
bool VarIsClear(const Variant& V);
bool VarIsArray(const Variant& V);
bool VarIsStr(const Variant& V);
// The platform counts varBoolean as ordinal.
bool VarIsOrdinal(const Variant& V);
// Single, Double, Currency and BCD.
bool VarIsFloat(const Variant& V);
bool VarIsNumeric(const Variant& V);
bool VarIsType(const Variant& V, TVarType AVarType);
bool VarIsType(const Variant& V, std::initializer_list<TVarType> Types);
// The integer types whose values fit Int64 (varUInt64 is not one), which compare exactly as integers.
// Inline: typed field reads ask it for every value.
inline bool VarTypeIsInteger(TVarType AVarType) {
    switch (AVarType) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

Variant Null();
Variant Unassigned();
Variant VarFromDateTime(TDateTime Value);
// An error code as a varError value.
Variant VarAsError(Integer Code);
// Object references are pointer-sized: they travel as varInt64 and come back from any integer.
Variant VarFromObject(TObject* Object);
TObject* VarToObject(const Variant& V); // nullptr for Empty and Null
// Opaque reference-counted interface references (varUnknown or varDispatch).
Variant VarFromUnknown(std::shared_ptr<void> Ref);
Variant VarFromDispatch(std::shared_ptr<void> Ref);
std::shared_ptr<void> VarToUnknown(const Variant& V); // nullptr for Empty

// "Integer", "UnicodeString", "Array Byte", a custom type's name...
String VarTypeAsText(TVarType AVarType);

Variant VarAsType(const Variant& V, TVarType AVarType);
String VarToStr(const Variant& V); // Null gives ""
String VarToStrDef(const Variant& V, const String& Default);
TDateTime VarToDateTime(const Variant& V);

TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
bool operator==(const Variant& A, const Variant& B);
bool operator<(const Variant& A, const Variant& B);
bool operator<=(const Variant& A, const Variant& B);
bool operator>(const Variant& A, const Variant& B);
bool operator>=(const Variant& A, const Variant& B);

Variant operator+(const Variant& A, const Variant& B);
Variant operator-(const Variant& A, const Variant& B);
Variant operator*(const Variant& A, const Variant& B);
Variant operator/(const Variant& A, const Variant& B);
Variant operator-(const Variant& A);
Variant& operator+=(Variant& A, const Variant& B);
Variant& operator-=(Variant& A, const Variant& B);
// Logical on booleans, bitwise on integers.
Variant VarAnd(const Variant& A, const Variant& B);
Variant VarOr(const Variant& A, const Variant& B);
Variant VarXor(const Variant& A, const Variant& B);
Variant VarNot(const Variant& A);
inline Variant operator&(const Variant& A, const Variant& B) {
    return VarAnd(A, B);
}
inline Variant operator|(const Variant& A, const Variant& B) {
    return VarOr(A, B);
}
inline Variant operator^(const Variant& A, const Variant& B) {
    return VarXor(A, B);
}
inline Variant operator~(const Variant& A) {
    return VarNot(A);
}

// --- Arrays: one dimension, bounds Low..High (High = Low - 1 is an empty array) ---

Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType ElementType);
// varArray | varVariant with bounds 0..n-1.
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant>& Values);
Integer VarArrayDimCount(const Variant& A); // 0 for a non-array
Integer VarArrayLowBound(const Variant& A, Integer Dim = 1);
Integer VarArrayHighBound(const Variant& A, Integer Dim = 1);
// Keeps the elements that stay; new ones take the element type's zero (Empty for varVariant).
void VarArrayRedim(Variant& A, Integer HighBound);
Variant VarArrayGet(const Variant& A, Integer Index);
void VarArrayPut(Variant& A, const Variant& Value, Integer Index);
// Byte arrays (varArray | varByte) with bounds 0..n-1 and back, without per-element Variants.
Variant VarArrayFromBytes(const TBytes& Bytes);
Variant VarArrayFromBytes(const Byte* Data, std::size_t Size);
TBytes VarArrayToBytes(const Variant& A);
// Raw access to a byte array's elements. The pointer stays valid until the unlock, and while
// locked the array cannot be redimensioned; copy the Variant only after unlocking.
Byte* VarArrayLock(Variant& A);
void VarArrayUnlock(Variant& A);

class TVarArrayLockGuard {
public:
    explicit TVarArrayLockGuard(Variant& A) : FArray(A), FData(VarArrayLock(A)) {}
    ~TVarArrayLockGuard() { VarArrayUnlock(FArray); }
    TVarArrayLockGuard(const TVarArrayLockGuard&) = delete;
    TVarArrayLockGuard& operator=(const TVarArrayLockGuard&) = delete;
    Byte* Data() const { return FData; }

private:
    Variant& FArray;
    Byte* FData;
};

// --- Custom types ---

// A custom type's behaviour. Values of the type carry an immutable payload (Variant::CustomData).
// Cast, CastTo and the operations raise EVariantTypeCastError for what they cannot convert.
class TCustomVariantType {
public:
    virtual ~TCustomVariantType();

    TVarType VarType() const { return FVarType; }
    // The name VarTypeAsText shows.
    virtual String Name() const = 0;
    // Source (any kind but Null, never of this type) as a value of this type.
    virtual Variant Cast(const Variant& Source) const = 0;
    // Source (of this type) as a value of the standard or custom type AVarType.
    virtual Variant CastTo(const Variant& Source, TVarType AVarType) const = 0;
    // Both of this type: < 0, 0 or > 0.
    virtual int Compare(const Variant& Left, const Variant& Right) const = 0;
    // At least one operand is of this type and none is Null. By default refused.
    virtual Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const;
    // Negate or Not of a value of this type. By default refused.
    virtual Variant UnaryOp(const Variant& Operand, TVarOp Op) const;
    virtual bool IsNumeric() const { return false; }
    virtual bool IsClear(const Variant& V) const { return false; }

private:
    friend TVarType RegisterCustomVariantType(TCustomVariantType& Type);
    friend struct TVariantAccess;

    TVarType FVarType = varEmpty;
};

// Gives Type the next free code and keeps a reference to it for the process's life.
TVarType RegisterCustomVariantType(TCustomVariantType& Type);
// nullptr for a code no custom type has. The SQL time-stamp and BCD types are always there.
const TCustomVariantType* FindCustomVariantType(TVarType AVarType);

} // namespace kx
