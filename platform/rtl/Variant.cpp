// Variant.cpp: storage, type predicates and names, conversions, comparison, arithmetic, arrays and
// the custom-type registry of the platform's Variant.
// Conversions that read or write text use the process-wide FormatSettings() at the time of the
// call. Every failure is checked before anything is changed, so a throwing call leaves its
// arguments as they were.
#include "platform/rtl/Variant.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace kx {

namespace {

// The elements of a one-dimensional array. A byte array keeps raw bytes; every other array keeps
// Variants that already have the element type (any type for varVariant).
struct TVarArrayData {
    // This decides which storage is in use: Bytes for varByte, Items for everything else. Code
    // that touches elements has to branch on it, because the other container stays empty.
    TVarType ElemType = varVariant;
    // Index of the first element as callers see it. CheckedOffset subtracts it, so with a low
    // bound of 5 the index 7 reaches slot 2.
    Integer LowBound = 0;
    TBytes Bytes;
    std::vector<Variant> Items;
    // Number of VarArrayLock calls not yet undone. While it is above zero VarArrayRedim refuses to
    // run, since a resize could move the bytes a caller holds a pointer to.
    Integer LockCount = 0;

    Integer Count() const { return static_cast<Integer>(ElemType == varByte ? Bytes.size() : Items.size()); }
};

// Groups the type codes that share storage and conversion rules. Int, Currency and Error live in
// FValue.I, UInt in FValue.U, Float and Date in FValue.D, Bool in FValue.B, and text, interfaces,
// arrays and custom values in FHeap. A switch over the kind must therefore come before any read of
// a payload.
enum class TKind { Empty, Null, Int, UInt, Float, Currency, Date, Bool, Str, AnsiStr, Intf, Error, Array, Custom, Bad };

TKind KindOf(TVarType T) {
    // The array flag is tested first because an array's code is the flag combined with an element
    // code, such as varArray | varByte. The later tests look at plain codes.
    if ((T & varArray) != 0) {
        return TKind::Array;
    }
    if (VarTypeIsInteger(T)) {
        return TKind::Int;
    }
    switch (T) {
    case varEmpty:
        return TKind::Empty;
    case varNull:
        return TKind::Null;
    // UInt64 is kept apart from the other integers because values above INT64_MAX cannot be held
    // in the signed member.
    case varUInt64:
        return TKind::UInt;
    case varSingle:
    case varDouble:
        return TKind::Float;
    case varCurrency:
        return TKind::Currency;
    case varDate:
        return TKind::Date;
    case varBoolean:
        return TKind::Bool;
    case varOleStr:
    case varUString:
        return TKind::Str;
    case varString:
        return TKind::AnsiStr;
    case varUnknown:
    case varDispatch:
        return TKind::Intf;
    case varError:
        return TKind::Error;
    default:
        break;
    }
    // A code in the custom range counts as Custom even when no type is registered under it.
    // Handler and FindCustomVariantType settle that later.
    return T >= varFirstCustom && T <= varTypeMask ? TKind::Custom : TKind::Bad;
}

bool IsText(TKind K) {
    return K == TKind::Str || K == TKind::AnsiStr;
}

// Types that are 64 bits wide, or whose values need 64 bits once they take part in arithmetic.
bool IsWideInt(TVarType T) {
    return T == varInt64 || T == varUInt64 || T == varLongWord;
}

bool FitsIntType(Int64 X, TVarType T) {
    switch (T) {
    case varShortInt:
        return X >= INT8_MIN && X <= INT8_MAX;
    case varByte:
        return X >= 0 && X <= UINT8_MAX;
    case varSmallint:
        return X >= INT16_MIN && X <= INT16_MAX;
    case varWord:
        return X >= 0 && X <= UINT16_MAX;
    case varInteger:
        return X >= INT32_MIN && X <= INT32_MAX;
    case varLongWord:
        return X >= 0 && X <= static_cast<Int64>(UINT32_MAX);
    // varInt64 ends up here: X is already an Int64, so there is nothing left to check.
    default:
        return true;
    }
}

String TypePair(TVarType From, TVarType To) {
    return u"variant of type (" + VarTypeAsText(From) + u") into type (" + VarTypeAsText(To) + u")";
}

// Used when a value has no meaning in the target type, such as a word that is no number. A value
// that converts but lies outside the target's range goes to RaiseOverflowError instead.
[[noreturn]] void RaiseCastError(TVarType From, TVarType To) {
    throw EVariantTypeCastError(u"Could not convert " + TypePair(From, To));
}

[[noreturn]] void RaiseOverflowError(TVarType From, TVarType To) {
    throw EVariantOverflowError(u"Overflow while converting " + TypePair(From, To));
}

[[noreturn]] void RaiseArithmeticOverflow() {
    throw EVariantOverflowError(u"Arithmetic overflow occurred");
}
[[noreturn]] void RaiseInvalidOp() {
    throw EVariantInvalidOpError(u"Invalid variant operation");
}
[[noreturn]] void RaiseBadIndex() {
    throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
}
[[noreturn]] void RaiseNotArray() {
    throw EVariantNotAnArrayError(u"Variant is not an array");
}
[[noreturn]] void RaiseArrayCreate() {
    throw EVariantArrayCreateError(u"Error creating variant or safe array");
}

// Half to even, as the platform rounds floats to integers.
Int64 RoundToInt64(double D, TVarType From, TVarType To) {
    // NaN and the infinities have no integer value, and casting them to Int64 would be undefined
    // behaviour.
    if (!std::isfinite(D)) {
        RaiseOverflowError(From, To);
    }
    // nearbyint follows the current rounding mode, which is half to even by default: 2.5 gives 2
    // and 3.5 gives 4.
    const double R = std::nearbyint(D);
    // The limits are -2^63 and 2^63, both exact as doubles. The upper one is excluded because
    // INT64_MAX itself has no exact double and would round up to 2^63, which no longer fits.
    if (R < -9223372036854775808.0 || R >= 9223372036854775808.0) {
        RaiseOverflowError(From, To);
    }
    return static_cast<Int64>(R);
}

// A currency's scaled value rounded half to even to a whole number.
Int64 RoundScaled(Int64 Scaled) {
    // Division truncates toward zero and the remainder takes the sign of the value, so the
    // rounding step below moves away from zero. 25000 (2.5) gives 2 remainder 5000 and stays at
    // the even 2; 35000 gives 3 remainder 5000 and becomes 4; -35000 becomes -4.
    Int64 Q = Scaled / 10000;
    const Int64 R = Scaled % 10000;
    const Int64 Sign = Scaled < 0 ? -1 : 1;
    const Int64 AbsR = R < 0 ? -R : R;
    if (AbsR > 5000 || (AbsR == 5000 && (Q % 2) != 0)) {
        Q += Sign;
    }
    return Q;
}

// A value that TryDoubleToCurr refuses is reported as an overflow between the caller's two types,
// so the message names the original conversion.
Int64 DoubleToScaled(double D, TVarType From, TVarType To) {
    Currency Result;
    if (!TryDoubleToCurr(D, Result)) {
        RaiseOverflowError(From, To);
    }
    return Result.Scaled;
}

Int64 IntToScaled(Int64 X, TVarType From, TVarType To) {
    Int64 R = 0;
    // A Currency counts ten-thousandths, so the largest whole number that fits is 922337203685477.
    // Anything beyond that overflows the multiplication and raises.
    if (__builtin_mul_overflow(X, Int64{10000}, &R)) {
        RaiseOverflowError(From, To);
    }
    return R;
}

// Only the words themselves count, with surrounding blanks ignored. Text such as "1" is not a
// Boolean word, so LogicalOp and VarNot treat it as a number.
bool IsBoolWord(const String& S) {
    const String T = Trim(S);
    return SameText(T, u"True") || SameText(T, u"False");
}

} // namespace

// The one place that reaches into a Variant's representation.
struct TVariantAccess {
    static Variant Make(TVarType T) {
        Variant R;
        R.FVType = T;
        return R;
    }
    // Serves every type kept in the signed member, including Currency (X is the scaled value) and
    // Error (X is the code). There is no range check: the caller must already know that X fits T.
    static Variant MakeInt(TVarType T, Int64 X) {
        Variant R = Make(T);
        R.FValue.I = X;
        return R;
    }
    static Variant MakeUInt(UInt64 X) {
        Variant R = Make(varUInt64);
        R.FValue.U = X;
        return R;
    }
    static Variant MakeFloat(TVarType T, double X) {
        Variant R = Make(T);
        // A Single is held in the double member but passed through float first, so the stored
        // value has exactly the precision the type code promises.
        R.FValue.D = T == varSingle ? static_cast<double>(static_cast<float>(X)) : X;
        return R;
    }
    static Variant MakeBool(bool X) {
        Variant R = Make(varBoolean);
        R.FValue.B = X;
        return R;
    }
    // The block behind H must be what T implies: String for the wide text types, AnsiString for
    // varString, TVarArrayData for arrays. The accessors below cast from void without checking.
    // The shared_ptr keeps the deleter it was created with, so the right destructor still runs.
    static Variant MakeHeap(TVarType T, std::shared_ptr<void> H) {
        Variant R = Make(T);
        R.FHeap = std::move(H);
        return R;
    }
    static Variant MakeText(TVarType T, String S) { return MakeHeap(T, std::make_shared<String>(std::move(S))); }
    static Variant MakeAnsi(AnsiString S) { return MakeHeap(varString, std::make_shared<AnsiString>(std::move(S))); }

    // These accessors read one member without looking at the type code. Callers must have
    // established the kind first, or they read a payload of another type.
    static Int64 I(const Variant& V) { return V.FValue.I; }
    static UInt64 U(const Variant& V) { return V.FValue.U; }
    static double D(const Variant& V) { return V.FValue.D; }
    static bool B(const Variant& V) { return V.FValue.B; }
    static const void* Heap(const Variant& V) { return V.FHeap.get(); }
    static const std::shared_ptr<void>& HeapPtr(const Variant& V) { return V.FHeap; }
    static const String& Str(const Variant& V) { return *static_cast<const String*>(V.FHeap.get()); }
    static const AnsiString& Ansi(const Variant& V) { return *static_cast<const AnsiString*>(V.FHeap.get()); }
    static const TVarArrayData& Array(const Variant& V) { return *static_cast<const TVarArrayData*>(V.FHeap.get()); }

    // The array block for a write: copied first while another Variant shares it.
    static TVarArrayData& MutableArray(Variant& V) {
        // A count above one means another Variant holds the same block, and writing in place would
        // change that Variant too.
        if (V.FHeap.use_count() > 1) {
            auto Copy = std::make_shared<TVarArrayData>(Array(V));
            // Locks belong to the original block, whose bytes have not moved, so the copy starts
            // without any.
            Copy->LockCount = 0;
            V.FHeap = std::move(Copy);
        }
        return *static_cast<TVarArrayData*>(V.FHeap.get());
    }

    // The array block itself, shared or not: for the lock count only.
    static TVarArrayData& ArrayBlock(Variant& V) { return *static_cast<TVarArrayData*>(V.FHeap.get()); }

    // Changes only the type code and keeps the payload, so it suits pairs of types with identical
    // storage, as varUnknown and varDispatch have.
    static Variant Retyped(const Variant& V, TVarType T) {
        Variant R = V;
        R.FVType = T;
        return R;
    }

    static void SetCustomCode(TCustomVariantType& Type, TVarType Code) { Type.FVarType = Code; }
};

using VA = TVariantAccess;

// --- Custom-type registry ---

namespace {

struct TCustomTypeRegistry {
    // The pointers do not own their objects, so a registered type has to outlive every use of its
    // code.
    std::vector<TCustomVariantType*> Types; // index = code - varFirstCustom

    void Add(TCustomVariantType& Type) {
        // The code is taken before the push, when the size is still the index of the slot about to
        // be filled. The first type gets varFirstCustom itself, the next one varFirstCustom + 1.
        VA::SetCustomCode(Type, static_cast<TVarType>(varFirstCustom + Types.size()));
        Types.push_back(&Type);
    }
};

// The built-in types come first, in a fixed order, so their codes never change.
TCustomTypeRegistry& Registry() {
    // Built on the first call, so a registration that runs before main still finds the built-in
    // types in their places.
    static TCustomTypeRegistry Instance = [] {
        TCustomTypeRegistry R;
        R.Add(SQLTimeStampVariantType());
        R.Add(SQLTimeStampOffsetVariantType());
        R.Add(FMTBcdVariantType());
        return R;
    }();
    return Instance;
}

// Turns a custom code into its handler. KindOf does not check registration, so an unregistered
// code is caught here and raises instead of yielding a null handler.
const TCustomVariantType& Handler(TVarType T) {
    const TCustomVariantType* H = FindCustomVariantType(T);
    if (H == nullptr) {
        RaiseInvalidOp();
    }
    return *H;
}

} // namespace

TCustomVariantType::~TCustomVariantType() = default;

// Default for custom types that do not support arithmetic: unless a type overrides it, every
// binary operation on its values raises.
Variant TCustomVariantType::BinaryOp(const Variant&, const Variant&, TVarOp) const {
    RaiseInvalidOp();
}

Variant TCustomVariantType::UnaryOp(const Variant&, TVarOp) const {
    RaiseInvalidOp();
}

TVarType RegisterCustomVariantType(TCustomVariantType& Type) {
    TCustomTypeRegistry& R = Registry();
    // The next code would be varFirstCustom plus the current count. It must stay within
    // varTypeMask, or it would spill into the bits masked off as flags.
    if (varFirstCustom + R.Types.size() > varTypeMask) {
        throw EVariantError(u"Too many custom variant types have been registered");
    }
    R.Add(Type);
    return Type.VarType();
}

const TCustomVariantType* FindCustomVariantType(TVarType AVarType) {
    const TCustomTypeRegistry& R = Registry();
    // The lower bound is tested first so that the subtraction cannot go negative and the index
    // stays within the vector.
    if (AVarType < varFirstCustom || AVarType - varFirstCustom >= static_cast<int>(R.Types.size())) {
        return nullptr;
    }
    return R.Types[AVarType - varFirstCustom];
}

// --- Construction ---

Variant::Variant(signed char Value) noexcept : FVType(varShortInt) {
    // Every integer type except UInt64 is widened into the same signed 64-bit member, which is why
    // ToInt64 can read it without asking how wide the original was.
    FValue.I = Value;
}
Variant::Variant(unsigned char Value) noexcept : FVType(varByte) {
    FValue.I = Value;
}
Variant::Variant(short Value) noexcept : FVType(varSmallint) {
    FValue.I = Value;
}
Variant::Variant(unsigned short Value) noexcept : FVType(varWord) {
    FValue.I = Value;
}
Variant::Variant(int Value) noexcept : FVType(varInteger) {
    FValue.I = Value;
}
Variant::Variant(unsigned int Value) noexcept : FVType(varLongWord) {
    FValue.I = Value;
}
// The width of long depends on the platform, so the type code is chosen from its size: Int64 where
// long has 8 bytes, Integer otherwise.
Variant::Variant(long Value) noexcept : FVType(sizeof(long) == 8 ? varInt64 : varInteger) {
    FValue.I = Value;
}
Variant::Variant(unsigned long Value) noexcept : FVType(sizeof(long) == 8 ? varUInt64 : varLongWord) {
    FValue.U = Value;
}
Variant::Variant(long long Value) noexcept : FVType(varInt64) {
    FValue.I = Value;
}
Variant::Variant(unsigned long long Value) noexcept : FVType(varUInt64) {
    FValue.U = Value;
}
Variant::Variant(float Value) noexcept : FVType(varSingle) {
    FValue.D = Value;
}
Variant::Variant(double Value) noexcept : FVType(varDouble) {
    FValue.D = Value;
}
Variant::Variant(bool Value) noexcept : FVType(varBoolean) {
    FValue.B = Value;
}
Variant::Variant(Currency Value) noexcept : FVType(varCurrency) {
    // Only the scaled integer is stored, so 1.5 is held as 15000 and no precision passes through a
    // double.
    FValue.I = Value.Scaled;
}
Variant::Variant(Char Value) : Variant(String(1, Value)) {}
// A null pointer yields an empty string, not an Empty Variant.
Variant::Variant(const Char* Value) : Variant(Value ? String(Value) : String()) {}
Variant::Variant(const String& Value) : FVType(varUString), FHeap(std::make_shared<String>(Value)) {}
Variant::Variant(String&& Value) : FVType(varUString), FHeap(std::make_shared<String>(std::move(Value))) {}
Variant::Variant(const AnsiString& Value) : FVType(varString), FHeap(std::make_shared<AnsiString>(Value)) {}
Variant::Variant(AnsiString&& Value) : FVType(varString), FHeap(std::make_shared<AnsiString>(std::move(Value))) {}

void Variant::Clear() noexcept {
    FVType = varEmpty;
    FValue.I = 0;
    // Gives up this Variant's reference only; the block lives on while another Variant shares it.
    FHeap.reset();
}

const void* Variant::CustomData() const noexcept {
    return KindOf(FVType) == TKind::Custom ? FHeap.get() : nullptr;
}

Variant Variant::FromCustom(TVarType AVarType, std::shared_ptr<void> Data) {
    // Only the code is checked. Data must be of the kind the registered type expects, since it is
    // kept as an untyped pointer.
    Assert(KindOf(AVarType) == TKind::Custom, "FromCustom needs a custom type code");
    return VA::MakeHeap(AVarType, std::move(Data));
}

Variant Null() {
    return VA::Make(varNull);
}
Variant Unassigned() {
    return Variant();
}
// Copies the payload bytes, which avoids reading the value through a pointer of another type.
// Text, arrays, interfaces and custom values keep their content in FHeap, so these bits say
// nothing about them.
UInt64 Variant::RawBits() const noexcept {
    UInt64 Bits;
    std::memcpy(&Bits, &FValue, sizeof Bits);
    return Bits;
}

// Gives access to the stored text without conversion, unlike AsAnsiString, and so insists on the
// exact type. The reference points into the shared block and must not outlive this Variant's hold
// on it.
const AnsiString& Variant::AnsiRef() const {
    if (FVType != varString) {
        throw EVariantError(u"Variant is not an AnsiString");
    }
    return VA::Ansi(*this);
}

const String& Variant::StringRef() const {
    if (FVType != varUString && FVType != varOleStr) {
        throw EVariantError(u"Variant is not a String");
    }
    return VA::Str(*this);
}

void Variant::AssignText(const AnsiChar* Text, std::size_t Length) {
    // The existing buffer is reused only when no other Variant shares it. Otherwise the text goes
    // into a new block, and the other holders keep the old one.
    if (FVType == varString && FHeap.use_count() == 1) {
        static_cast<AnsiString*>(FHeap.get())->assign(Text, Length);
        return;
    }
    *this = Variant(AnsiString(Text, Length));
}

void Variant::AssignText(const Char* Text, std::size_t Length) {
    AssignText(Text, Length, varUString);
}

void Variant::AssignText(const Char* Text, std::size_t Length, TVarType WideType) {
    // The target type is checked before anything is touched, so a refused call leaves the old
    // value in place.
    if (WideType != varUString && WideType != varOleStr) {
        throw EVariantError(u"Variant is not a String");
    }
    // Both wide types store a String, so a block of either can be reused for the other; only the
    // type code has to be updated afterwards.
    if ((FVType == varUString || FVType == varOleStr) && FHeap.use_count() == 1) {
        static_cast<String*>(FHeap.get())->assign(Text, Length);
        FVType = WideType;
        return;
    }
    *this = VA::MakeText(WideType, String(Text, Length));
}

Variant VarFromDateTime(TDateTime Value) {
    return VA::MakeFloat(varDate, Value);
}
Variant VarAsError(Integer Code) {
    return VA::MakeInt(varError, Code);
}

// The pointer travels as a plain Int64. The Variant does not own the object or keep it alive.
Variant VarFromObject(TObject* Object) {
    return VA::MakeInt(varInt64, static_cast<Int64>(reinterpret_cast<std::intptr_t>(Object)));
}

TObject* VarToObject(const Variant& V) {
    // Empty and Null both stand for no object. Any other value goes through the integer
    // conversion, so V should come from VarFromObject.
    if (V.IsEmpty() || V.IsNull()) {
        return nullptr;
    }
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(V.AsInt64()));
}

Variant VarFromUnknown(std::shared_ptr<void> Ref) {
    return VA::MakeHeap(varUnknown, std::move(Ref));
}
Variant VarFromDispatch(std::shared_ptr<void> Ref) {
    return VA::MakeHeap(varDispatch, std::move(Ref));
}

std::shared_ptr<void> VarToUnknown(const Variant& V) {
    // Empty gives a null reference, while Null raises a cast error like every other type that is
    // not an interface. A varDispatch value is accepted as well, because both interface types
    // share one kind.
    if (V.IsEmpty()) {
        return nullptr;
    }
    if (KindOf(V.VarType()) != TKind::Intf) {
        RaiseCastError(V.VarType(), varUnknown);
    }
    return VA::HeapPtr(V);
}

// --- Predicates and names ---

TVarType VarType(const Variant& V) {
    return V.VarType();
}
bool VarIsNull(const Variant& V) {
    return V.IsNull();
}
bool VarIsEmpty(const Variant& V) {
    return V.IsEmpty();
}
bool VarIsArray(const Variant& V) {
    return V.IsArray();
}
bool VarIsStr(const Variant& V) {
    return IsText(KindOf(V.VarType()));
}

// An interface type holding no reference counts as clear, and a custom value is asked through its
// handler. Null is a value of its own and is not clear.
bool VarIsClear(const Variant& V) {
    switch (KindOf(V.VarType())) {
    case TKind::Empty:
        return true;
    case TKind::Intf:
        return VA::Heap(V) == nullptr;
    case TKind::Custom:
        return Handler(V.VarType()).IsClear(V);
    default:
        return false;
    }
}

bool VarIsOrdinal(const Variant& V) {
    const TKind K = KindOf(V.VarType());
    return K == TKind::Int || K == TKind::UInt || K == TKind::Bool;
}

// Currency counts as a float although it is stored as an integer. For a custom type the handler
// decides, and VarIsNumeric follows that answer.
bool VarIsFloat(const Variant& V) {
    const TKind K = KindOf(V.VarType());
    if (K == TKind::Custom) {
        return Handler(V.VarType()).IsNumeric();
    }
    return K == TKind::Float || K == TKind::Currency;
}

bool VarIsNumeric(const Variant& V) {
    return VarIsOrdinal(V) || VarIsFloat(V);
}

// Compares exact codes, so varOleStr and varUString differ here. VarIsStr is the test for text of
// any type.
bool VarIsType(const Variant& V, TVarType AVarType) {
    return V.VarType() == AVarType;
}

bool VarIsType(const Variant& V, std::initializer_list<TVarType> Types) {
    for (TVarType T : Types) {
        if (V.VarType() == T) {
            return true;
        }
    }
    return false;
}

String VarTypeAsText(TVarType AVarType) {
    // Indexed directly by type code. The null entry at 15 is a code without a name; it falls
    // through to the hexadecimal form below.
    static const char16_t* const Names[] = {u"Empty",    u"Null",     u"Smallint", u"Integer",  u"Single",   u"Double",
                                            u"Currency", u"Date",     u"OleStr",   u"Dispatch", u"Error",    u"Boolean",
                                            u"Variant",  u"Unknown",  u"Decimal",  nullptr,     u"ShortInt", u"Byte",
                                            u"Word",     u"LongWord", u"Int64",    u"UInt64"};
    // The flags are masked off to find the base name and put back as prefixes, array first.
    // varArray | varByte gives "Array Byte", and with varByRef added "ByRef Array Byte".
    const TVarType T = AVarType & varTypeMask;
    String Result;
    if (T < std::size(Names) && Names[T] != nullptr) {
        Result = Names[T];
    } else if (T == varString) {
        Result = u"String";
    } else if (T == varUString) {
        Result = u"UnicodeString";
    } else if (const TCustomVariantType* H = FindCustomVariantType(T)) {
        Result = H->Name();
    } else {
        // A code nobody knows is shown as a number, so code 15 reads "$000F".
        Result = u"$" + IntToHex(static_cast<Integer>(T), 4);
    }
    if ((AVarType & varArray) != 0) {
        Result = u"Array " + Result;
    }
    if ((AVarType & varByRef) != 0) {
        Result = u"ByRef " + Result;
    }
    return Result;
}

// --- Conversions ---

namespace {

// V must hold text: anything that is not varString is read as a String block without a check.
String TextOf(const Variant& V) {
    return V.VarType() == varString ? AnsiToString(VA::Ansi(V)) : VA::Str(V);
}

Int64 TextToInt64(const String& S, TVarType From, TVarType To) {
    Int64 R = 0;
    // The readings are tried from the most exact to the loosest. Whole numbers come first so that
    // large ones do not lose digits in a double; a fraction is then rounded half to even, so 2.5
    // gives 2; last come Boolean words, with True as -1.
    if (TryStrToInt64(S, R)) {
        return R;
    }
    double D = 0;
    if (TryStrToFloat(S, D)) {
        return RoundToInt64(D, From, To);
    }
    bool B = false;
    if (TryStrToBool(S, B)) {
        return B ? -1 : 0;
    }
    RaiseCastError(From, To);
}

Int64 ToInt64(const Variant& V, TVarType To);
UInt64 ToUInt64(const Variant& V, TVarType To);
double ToDouble(const Variant& V, TVarType To);
TDateTime ToDate(const Variant& V, TVarType To);
Int64 ToScaled(const Variant& V, TVarType To);
bool ToBoolean(const Variant& V, TVarType To);
String ToUString(const Variant& V, TVarType To);

// A custom value as the standard type To, by its type's own conversion.
Variant CustomAs(const Variant& V, TVarType To) {
    const Variant R = Handler(V.VarType()).CastTo(V, To);
    // A handler that answered with another custom value would send the calling conversion round
    // again, possibly without end, so such an answer is refused.
    if (KindOf(R.VarType()) == TKind::Custom) {
        RaiseCastError(V.VarType(), To);
    }
    return R;
}

// Returns the full 64-bit value. To serves the error messages and the custom casts, so a caller
// that wants a narrower type must check the range itself, as CastScalar and AsInteger do. Null,
// arrays, interfaces and error codes raise a cast error.
Int64 ToInt64(const Variant& V, TVarType To) {
    switch (KindOf(V.VarType())) {
    case TKind::Empty:
        return 0;
    case TKind::Int:
        return VA::I(V);
    case TKind::UInt:
        if (VA::U(V) > static_cast<UInt64>(INT64_MAX)) {
            RaiseOverflowError(V.VarType(), To);
        }
        return static_cast<Int64>(VA::U(V));
    case TKind::Float:
    case TKind::Date:
        return RoundToInt64(VA::D(V), V.VarType(), To);
    case TKind::Currency:
        return RoundScaled(VA::I(V));
    case TKind::Bool:
        // True is -1, all bits set, so it behaves as a full mask when LogicalOp mixes it with
        // integers.
        return VA::B(V) ? -1 : 0;
    case TKind::Str:
    case TKind::AnsiStr:
        return TextToInt64(TextOf(V), V.VarType(), To);
    case TKind::Custom:
        // A request for UInt64 reaches the custom type as one for Int64; ToUInt64 then checks the
        // sign of what comes back.
        return ToInt64(CustomAs(V, To == varUInt64 ? varInt64 : To), To);
    default:
        RaiseCastError(V.VarType(), To);
    }
}

// Handles here only the kinds that can exceed the Int64 range. The rest go through ToInt64, where
// a negative result raises an overflow; that includes True, which converts to -1.
UInt64 ToUInt64(const Variant& V, TVarType To) {
    switch (KindOf(V.VarType())) {
    case TKind::UInt:
        return VA::U(V);
    case TKind::Float:
    case TKind::Date: {
        const double R = std::nearbyint(VA::D(V));
        // Written as a negated range test so that NaN, for which every comparison is false, is
        // refused as well. The upper limit is 2^64, which is excluded. -0.4 rounds to negative
        // zero and passes as 0.
        if (!(R >= 0 && R < 18446744073709551616.0)) {
            RaiseOverflowError(V.VarType(), To);
        }
        return static_cast<UInt64>(R);
    }
    case TKind::Str:
    case TKind::AnsiStr: {
        // Decimal text above the Int64 range still has an exact UInt64 value.
        const std::string Digits = Utf16ToUtf8(Trim(TextOf(V)));
        UInt64 R = 0;
        const auto Parsed = std::from_chars(Digits.data(), Digits.data() + Digits.size(), R);
        // The parse must consume the whole text. "12abc" or "2.5" stops early and is left to
        // ToInt64, which knows fractions and Boolean words; 18446744073709551615 is accepted here
        // and would not fit there.
        if (Parsed.ec == std::errc() && Parsed.ptr == Digits.data() + Digits.size()) {
            return R;
        }
        break;
    }
    default:
        break;
    }
    const Int64 X = ToInt64(V, To);
    if (X < 0) {
        RaiseOverflowError(V.VarType(), To);
    }
    return static_cast<UInt64>(X);
}

// A number is tried before a Boolean word; a word gives -1 or 0, the same values a Boolean Variant
// converts to.
double TextToDouble(const String& S, TVarType From, TVarType To) {
    double D = 0;
    if (TryStrToFloat(S, D)) {
        return D;
    }
    bool B = false;
    if (TryStrToBool(S, B)) {
        return B ? -1 : 0;
    }
    RaiseCastError(From, To);
}

double ToDouble(const Variant& V, TVarType To) {
    switch (KindOf(V.VarType())) {
    case TKind::Empty:
        return 0;
    case TKind::Int:
        // Exact only up to 2^53 in size; larger integers may be rounded to a neighbouring double.
        return static_cast<double>(VA::I(V));
    case TKind::UInt:
        return static_cast<double>(VA::U(V));
    case TKind::Float:
    case TKind::Date:
        return VA::D(V);
    case TKind::Currency:
        return Currency::FromScaled(VA::I(V)).ToDouble();
    case TKind::Bool:
        return VA::B(V) ? -1 : 0;
    case TKind::Str:
    case TKind::AnsiStr:
        return TextToDouble(TextOf(V), V.VarType(), To);
    case TKind::Custom:
        return ToDouble(CustomAs(V, To), To);
    default:
        RaiseCastError(V.VarType(), To);
    }
}

TDateTime ToDate(const Variant& V, TVarType To) {
    // Values that are not text convert as numbers, since a date is itself stored as a double.
    if (!IsText(KindOf(V.VarType()))) {
        return ToDouble(V, To);
    }
    const String S = TextOf(V);
    TDateTime D = 0;
    if (TryStrToDateTime(S, D) || TryStrToFloat(S, D)) {
        return D;
    }
    RaiseCastError(V.VarType(), To);
}

// Returns ten-thousandths, not whole units: the integer 3 becomes 30000 and True, being -1,
// becomes -10000.
Int64 ToScaled(const Variant& V, TVarType To) {
    switch (KindOf(V.VarType())) {
    case TKind::Empty:
        return 0;
    case TKind::Int:
        return IntToScaled(VA::I(V), V.VarType(), To);
    case TKind::UInt:
        if (VA::U(V) > static_cast<UInt64>(INT64_MAX)) {
            RaiseOverflowError(V.VarType(), To);
        }
        return IntToScaled(static_cast<Int64>(VA::U(V)), V.VarType(), To);
    case TKind::Float:
    case TKind::Date:
        return DoubleToScaled(VA::D(V), V.VarType(), To);
    case TKind::Currency:
        return VA::I(V);
    case TKind::Bool:
        return VA::B(V) ? -10000 : 0;
    case TKind::Str:
    case TKind::AnsiStr: {
        const String S = TextOf(V);
        Currency C;
        // Parsing straight to Currency avoids a detour through double. The fallback below picks up
        // what this refuses but TextToDouble accepts, such as Boolean words.
        if (TryStrToCurr(S, C)) {
            return C.Scaled;
        }
        return DoubleToScaled(TextToDouble(S, V.VarType(), To), V.VarType(), To);
    }
    case TKind::Custom:
        return ToScaled(CustomAs(V, To), To);
    default:
        RaiseCastError(V.VarType(), To);
    }
}

bool ToBoolean(const Variant& V, TVarType To) {
    switch (KindOf(V.VarType())) {
    case TKind::Empty:
        return false;
    case TKind::Int:
    case TKind::Currency:
        // Currency can share this test because its scaled value is zero only when the amount is:
        // 0.0001 is stored as 1 and counts as True.
        return VA::I(V) != 0;
    case TKind::UInt:
        return VA::U(V) != 0;
    case TKind::Float:
    case TKind::Date:
        return VA::D(V) != 0;
    case TKind::Bool:
        return VA::B(V);
    case TKind::Str:
    case TKind::AnsiStr: {
        bool B = false;
        // Boolean words are tried first, then any number, where nonzero means True. Other text
        // raises instead of counting as False.
        if (TryStrToBool(TextOf(V), B)) {
            return B;
        }
        double D = 0;
        if (TryStrToFloat(TextOf(V), D)) {
            return D != 0;
        }
        RaiseCastError(V.VarType(), To);
    }
    case TKind::Custom:
        return ToBoolean(CustomAs(V, To), To);
    default:
        RaiseCastError(V.VarType(), To);
    }
}

// Null raises a cast error here, while Empty gives an empty string. Callers that want text for
// Null go through VarToStr or VarToStrDef.
String ToUString(const Variant& V, TVarType To) {
    switch (KindOf(V.VarType())) {
    case TKind::Empty:
        return String();
    case TKind::Int:
        return IntToStr(VA::I(V));
    case TKind::UInt:
        return UIntToStr(VA::U(V));
    case TKind::Float:
        // A single has about seven significant digits; more would show its binary noise.
        return V.VarType() == varSingle ? FloatToStrF(VA::D(V), TFloatFormat::ffGeneral, 7, 0) : FloatToStr(VA::D(V));
    case TKind::Currency:
        return CurrToStr(Currency::FromScaled(VA::I(V)));
    case TKind::Date:
        return DateTimeToStr(VA::D(V));
    case TKind::Bool:
        return VA::B(V) ? u"True" : u"False";
    case TKind::Str:
        return VA::Str(V);
    case TKind::AnsiStr:
        return AnsiToString(VA::Ansi(V));
    case TKind::Custom:
        // The result is a wide string in any case, so a request for varString is passed on as
        // varUString and the caller does the narrowing.
        return ToUString(CustomAs(V, To == varString ? varUString : To), To);
    default:
        RaiseCastError(V.VarType(), To);
    }
}

Variant CastArray(const Variant& V, TVarType To);

// Expects a scalar standard type on both sides: VarAsType has already dealt with Null, arrays and
// custom values.
Variant CastScalar(const Variant& V, TVarType To) {
    if (VarTypeIsInteger(To)) {
        const Int64 X = ToInt64(V, To);
        // ToInt64 only guarantees 64 bits, so the narrower range is enforced here: 300 into
        // varByte raises an overflow instead of wrapping to 44.
        if (!FitsIntType(X, To)) {
            RaiseOverflowError(V.VarType(), To);
        }
        return VA::MakeInt(To, X);
    }
    switch (To) {
    case varUInt64:
        return VA::MakeUInt(ToUInt64(V, To));
    case varSingle: {
        const double D = ToDouble(V, To);
        // Refuses finite values beyond the float range before MakeFloat casts them. Infinities and
        // NaN exist in float too and pass through.
        if (std::isfinite(D) && std::fabs(D) > FLT_MAX) {
            RaiseOverflowError(V.VarType(), To);
        }
        return VA::MakeFloat(varSingle, D);
    }
    case varDouble:
        return VA::MakeFloat(varDouble, ToDouble(V, To));
    case varDate:
        return VA::MakeFloat(varDate, ToDate(V, To));
    case varCurrency:
        return VA::MakeInt(varCurrency, ToScaled(V, To));
    case varBoolean:
        return VA::MakeBool(ToBoolean(V, To));
    case varOleStr:
    case varUString:
        return VA::MakeText(To, ToUString(V, To));
    case varString:
        return VA::MakeAnsi(V.VarType() == varString ? VA::Ansi(V) : StringToAnsi(ToUString(V, To)));
    case varUnknown:
    case varDispatch:
        // Empty becomes an interface value without a reference; anything else must already be an
        // interface, and then only its code changes.
        if (V.IsEmpty()) {
            return VA::Make(To);
        }
        if (KindOf(V.VarType()) == TKind::Intf) {
            return VA::Retyped(V, To);
        }
        RaiseCastError(V.VarType(), To);
    default:
        RaiseCastError(V.VarType(), To);
    }
}

} // namespace

// The order of the tests matters. An unchanged type or varVariant returns the value as it is,
// targets Empty and Null discard it, and only then is a Null source refused. Past that point the
// source is known not to be Null.
Variant VarAsType(const Variant& V, TVarType AVarType) {
    if (V.VarType() == AVarType || AVarType == varVariant) {
        return V;
    }
    if (AVarType == varEmpty) {
        return Variant();
    }
    if (AVarType == varNull) {
        return Null();
    }
    if (V.IsNull()) {
        RaiseCastError(varNull, AVarType);
    }
    if ((AVarType & varArray) != 0) {
        return CastArray(V, AVarType);
    }
    if (V.IsArray() || KindOf(V.VarType()) == TKind::Bad) {
        RaiseCastError(V.VarType(), AVarType);
    }
    // The target is examined before the source, so a conversion between two custom types is done
    // by the target type's Cast.
    if (KindOf(AVarType) == TKind::Custom) {
        const TCustomVariantType* H = FindCustomVariantType(AVarType);
        if (H == nullptr) {
            RaiseCastError(V.VarType(), AVarType);
        }
        return H->Cast(V);
    }
    if (KindOf(V.VarType()) == TKind::Custom) {
        return Handler(V.VarType()).CastTo(V, AVarType);
    }
    return CastScalar(V, AVarType);
}

Integer Variant::AsInteger() const {
    const Int64 X = ToInt64(*this, varInteger);
    // ToInt64 may return anything in the 64-bit range, so the narrowing is checked here:
    // 3000000000 raises rather than turning negative.
    if (!FitsIntType(X, varInteger)) {
        RaiseOverflowError(FVType, varInteger);
    }
    return static_cast<Integer>(X);
}

Int64 Variant::AsInt64() const {
    return ToInt64(*this, varInt64);
}
UInt64 Variant::AsUInt64() const {
    return ToUInt64(*this, varUInt64);
}
double Variant::AsDouble() const {
    return ToDouble(*this, varDouble);
}
Currency Variant::AsCurrency() const {
    return Currency::FromScaled(ToScaled(*this, varCurrency));
}
TDateTime Variant::AsDateTime() const {
    return ToDate(*this, varDate);
}
bool Variant::AsBoolean() const {
    return ToBoolean(*this, varBoolean);
}
String Variant::AsString() const {
    return ToUString(*this, varUString);
}

AnsiString Variant::AsAnsiString() const {
    // Text that is already an AnsiString is returned as stored, without a trip through UTF-16.
    return FVType == varString ? VA::Ansi(*this) : StringToAnsi(ToUString(*this, varString));
}

String VarToStr(const Variant& V) {
    return V.IsNull() ? String() : V.AsString();
}

// Only Null selects Default. An Empty Variant gives an empty string.
String VarToStrDef(const Variant& V, const String& Default) {
    return V.IsNull() ? Default : V.AsString();
}

TDateTime VarToDateTime(const Variant& V) {
    return ToDate(V, varDate);
}

// --- Comparison ---

namespace {

// Unordered covers a comparison involving NaN, and also interfaces or error codes that differ, for
// which less and greater have no meaning.
enum class TOrder { Less, Equal, Greater, Unordered };

template <class T> TOrder OrderOf(const T& A, const T& B) {
    if (A < B) {
        return TOrder::Less;
    }
    if (B < A) {
        return TOrder::Greater;
    }
    // Reached when neither value is less than the other. For floats that does not prove equality,
    // so NaN has to be separated here.
    return A == B ? TOrder::Equal : TOrder::Unordered;
}

// Signed and unsigned values cannot be compared through a plain cast: -1 would become
// 18446744073709551615. A negative value is therefore placed below any UInt64 first, and only
// non-negative ones are cast.
TOrder OrderOfInts(const Variant& A, const Variant& B) {
    const bool AU = A.VarType() == varUInt64;
    const bool BU = B.VarType() == varUInt64;
    if (AU && BU) {
        return OrderOf(VA::U(A), VA::U(B));
    }
    if (AU) {
        return VA::I(B) < 0 ? TOrder::Greater : OrderOf(VA::U(A), static_cast<UInt64>(VA::I(B)));
    }
    if (BU) {
        return VA::I(A) < 0 ? TOrder::Less : OrderOf(static_cast<UInt64>(VA::I(A)), VA::U(B));
    }
    return OrderOf(VA::I(A), VA::I(B));
}

// Compares UTF-16 units by number, without locale or case rules, so "B" (66) comes before "a"
// (97).
int CompareTexts(const String& A, const String& B) {
    return A.compare(B);
}

// Neither is Null.
TOrder CompareValues(const Variant& A, const Variant& B) {
    const TKind KA = KindOf(A.VarType());
    const TKind KB = KindOf(B.VarType());
    // Sorting compares same-kind numbers millions of times; these need no conversion.
    if (KA == TKind::Int && KB == TKind::Int) {
        return OrderOf(VA::I(A), VA::I(B));
    }
    if (KA == TKind::Float && KB == TKind::Float) {
        return OrderOf(VA::D(A), VA::D(B));
    }
    if (KA == TKind::Array || KB == TKind::Array || KA == TKind::Bad || KB == TKind::Bad) {
        RaiseInvalidOp();
    }
    if (KA == TKind::Custom) {
        const TCustomVariantType& H = Handler(A.VarType());
        // The other operand is converted to the custom type unless it has that type already, so
        // Compare receives two values of its own type. The sign of its result becomes the order.
        const Variant B2 = B.VarType() == A.VarType() ? B : H.Cast(B);
        return OrderOf(H.Compare(A, B2), 0);
    }
    if (KB == TKind::Custom) {
        const TCustomVariantType& H = Handler(B.VarType());
        // The custom value stays on the right, so the sign of the result can be used without
        // reversing it.
        return OrderOf(H.Compare(H.Cast(A), B), 0);
    }
    if (KA == TKind::Empty && KB == TKind::Empty) {
        return TOrder::Equal;
    }
    if (KA == TKind::Intf || KB == TKind::Intf) {
        if (KA != KB) {
            RaiseCastError(KA == TKind::Intf ? B.VarType() : A.VarType(), varUnknown);
        }
        // Interfaces compare by identity. Two different references are not equal, but neither
        // comes first, so the ordering operators raise for them.
        return VA::Heap(A) == VA::Heap(B) ? TOrder::Equal : TOrder::Unordered;
    }
    if (KA == TKind::Error || KB == TKind::Error) {
        if (KA != KB) {
            RaiseCastError(KA == TKind::Error ? B.VarType() : A.VarType(), varError);
        }
        return VA::I(A) == VA::I(B) ? TOrder::Equal : TOrder::Unordered;
    }
    // Empty adapts to its partner: beside text it is an empty string, beside a number it is zero.
    const bool TA = IsText(KA) || KA == TKind::Empty;
    const bool TB = IsText(KB) || KB == TKind::Empty;
    if (TA && TB) {
        const String SA = KA == TKind::Empty ? String() : TextOf(A);
        const String SB = KB == TKind::Empty ? String() : TextOf(B);
        return OrderOf(CompareTexts(SA, SB), 0);
    }
    if (KA == TKind::Bool || KB == TKind::Bool) {
        const bool OtherIsText = IsText(KA) || IsText(KB);
        // A Boolean against a number is left to the numeric rules below, where True is -1. True
        // therefore equals the integer -1 and not 1.
        if ((KA == TKind::Bool && KB == TKind::Bool) || OtherIsText) {
            // False orders before True, as the platform's Boolean does.
            return OrderOf(ToBoolean(A, varBoolean), ToBoolean(B, varBoolean));
        }
    }
    if (KA == TKind::Date || KB == TKind::Date) {
        // Beside a date the other side is read as a date too, so text is parsed as one before the
        // comparison.
        return OrderOf(ToDate(A, varDate), ToDate(B, varDate));
    }
    const bool IA = KA == TKind::Int || KA == TKind::UInt || KA == TKind::Empty || KA == TKind::Bool;
    const bool IB = KB == TKind::Int || KB == TKind::UInt || KB == TKind::Empty || KB == TKind::Bool;
    if (IA && IB) {
        // Both sides are brought to Int64, except that a UInt64 keeps its type. OrderOfInts relies
        // on this, since it picks the member to read from that one code.
        return OrderOfInts(VarAsType(A, A.VarType() == varUInt64 ? varUInt64 : varInt64),
                           VarAsType(B, B.VarType() == varUInt64 ? varUInt64 : varInt64));
    }
    if (KA == TKind::Currency && KB == TKind::Currency) {
        return OrderOf(VA::I(A), VA::I(B));
    }
    // Remaining mixes, such as Currency with an integer or text with a number, meet as doubles.
    // Large values that differ by little may compare equal, and text that is no number raises a
    // cast error.
    return OrderOf(ToDouble(A, varDouble), ToDouble(B, varDouble));
}

// Ordering under the loose Null rule: Null before everything else, equal to Null.
TOrder CompareLoose(const Variant& A, const Variant& B) {
    if (A.IsNull() || B.IsNull()) {
        if (A.IsNull() && B.IsNull()) {
            return TOrder::Equal;
        }
        return A.IsNull() ? TOrder::Less : TOrder::Greater;
    }
    return CompareValues(A, B);
}

TOrder CompareOrdered(const Variant& A, const Variant& B) {
    const TOrder R = CompareLoose(A, B);
    // With a Single or Double involved, unordered means NaN, and all four ordering operators
    // simply answer False. Otherwise, as with two different interfaces, asking for an order is an
    // error.
    if (R == TOrder::Unordered && KindOf(A.VarType()) != TKind::Float && KindOf(B.VarType()) != TKind::Float) {
        RaiseInvalidOp();
    }
    return R;
}

} // namespace

bool operator==(const Variant& A, const Variant& B) {
    if (A.IsNull() || B.IsNull()) {
        return A.IsNull() && B.IsNull();
    }
    // Unordered values are just not equal here, so NaN differs from itself and two different
    // interfaces can be compared without raising.
    return CompareValues(A, B) == TOrder::Equal;
}

bool operator<(const Variant& A, const Variant& B) {
    return CompareOrdered(A, B) == TOrder::Less;
}

bool operator<=(const Variant& A, const Variant& B) {
    const TOrder R = CompareOrdered(A, B);
    return R == TOrder::Less || R == TOrder::Equal;
}

bool operator>(const Variant& A, const Variant& B) {
    return CompareOrdered(A, B) == TOrder::Greater;
}

bool operator>=(const Variant& A, const Variant& B) {
    const TOrder R = CompareOrdered(A, B);
    return R == TOrder::Greater || R == TOrder::Equal;
}

// Stricter than the operators about missing values: Empty equals only Empty and Null only Null. An
// Empty Variant against the integer 0 gives vrNotEqual, although operator== finds the two equal.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) {
    if (A.IsEmpty()) {
        return B.IsEmpty() ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
    }
    if (A.IsNull()) {
        return B.IsNull() ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
    }
    if (B.IsEmpty() || B.IsNull()) {
        return TVariantRelationship::vrNotEqual;
    }
    switch (CompareValues(A, B)) {
    case TOrder::Equal:
        return TVariantRelationship::vrEqual;
    case TOrder::Less:
        return TVariantRelationship::vrLessThan;
    case TOrder::Greater:
        return TVariantRelationship::vrGreaterThan;
    default:
        return TVariantRelationship::vrNotEqual;
    }
}

// --- Arithmetic ---

namespace {

// NumericOp picks the result type from the stronger of two kinds: Date outranks Float, Float
// outranks Currency, and Currency outranks Int.
enum class TNum { Int, Float, Currency, Date };

// One operand of +, -, *, / reduced to a number.
struct TOperand {
    TNum Kind = TNum::Int;
    Int64 I = 0;  // Int: the value; Currency: the scaled value
    double D = 0; // Float, Date
    // Set for Int64, UInt64 and LongWord operands. It keeps the result an Int64 even when the
    // number would fit an Integer.
    bool Wide = false;

    double AsDouble() const {
        switch (Kind) {
        case TNum::Int:
            return static_cast<double>(I);
        case TNum::Currency:
            return Currency::FromScaled(I).ToDouble();
        default:
            return D;
        }
    }
};

// Empty counts as the integer 0 and True as -1. Text always becomes a Float, even when it spells a
// whole number, so "5" * 2 gives the Double 10. Interfaces and error codes cannot take part and
// raise.
TOperand NumericOperand(const Variant& V) {
    TOperand R;
    switch (KindOf(V.VarType())) {
    case TKind::Empty:
        break;
    case TKind::Int:
        R.I = VA::I(V);
        R.Wide = IsWideInt(V.VarType());
        break;
    case TKind::UInt:
        if (VA::U(V) > static_cast<UInt64>(INT64_MAX)) {
            // A UInt64 above INT64_MAX does not fit the signed field, so it continues as a double
            // and may lose its lowest digits.
            R.Kind = TNum::Float;
            R.D = static_cast<double>(VA::U(V));
        } else {
            R.I = static_cast<Int64>(VA::U(V));
            R.Wide = true;
        }
        break;
    case TKind::Float:
        R.Kind = TNum::Float;
        R.D = VA::D(V);
        break;
    case TKind::Date:
        R.Kind = TNum::Date;
        R.D = VA::D(V);
        break;
    case TKind::Currency:
        R.Kind = TNum::Currency;
        R.I = VA::I(V);
        break;
    case TKind::Bool:
        R.I = VA::B(V) ? -1 : 0;
        break;
    case TKind::Str:
    case TKind::AnsiStr:
        R.Kind = TNum::Float;
        R.D = ToDouble(V, varDouble);
        break;
    default:
        RaiseInvalidOp();
    }
    return R;
}

// Narrow operands give an Integer while the result fits and grow to Int64 when it does not:
// 2000000000 + 2000000000 becomes the Int64 4000000000. Two bytes also add up to an Integer, so
// small types do not overflow.
Variant IntResult(Int64 X, bool Wide) {
    if (Wide || !FitsIntType(X, varInteger)) {
        return VA::MakeInt(varInt64, X);
    }
    return VA::MakeInt(varInteger, X);
}

// Any operation other than Add and Subtract is taken as multiplication, so Divide must be handled
// before this is called, as NumericOp does.
double FloatOp(double A, double B, TVarOp Op) {
    switch (Op) {
    case TVarOp::Add:
        return A + B;
    case TVarOp::Subtract:
        return A - B;
    default:
        return A * B;
    }
}

// Works in 64 bits whatever the operand types were, and raises instead of wrapping. As in FloatOp,
// the default case is multiplication.
Int64 CheckedIntOp(Int64 A, Int64 B, TVarOp Op) {
    Int64 R = 0;
    bool Overflow = false;
    switch (Op) {
    case TVarOp::Add:
        Overflow = __builtin_add_overflow(A, B, &R);
        break;
    case TVarOp::Subtract:
        Overflow = __builtin_sub_overflow(A, B, &R);
        break;
    default:
        Overflow = __builtin_mul_overflow(A, B, &R);
        break;
    }
    if (Overflow) {
        RaiseArithmeticOverflow();
    }
    return R;
}

Variant CurrencyOp(const TOperand& A, const TOperand& B, TVarOp Op) {
    // The operand that is not Currency must be an integer by now, since NumericOp has taken dates
    // and floats out. It is brought to ten-thousandths so that both sides add and subtract on the
    // same scale.
    const Int64 SA = A.Kind == TNum::Currency ? A.I : CheckedIntOp(A.I, 10000, TVarOp::Multiply);
    const Int64 SB = B.Kind == TNum::Currency ? B.I : CheckedIntOp(B.I, 10000, TVarOp::Multiply);
    if (Op != TVarOp::Multiply) {
        return VA::MakeInt(varCurrency, CheckedIntOp(SA, SB, Op));
    }
    if (A.Kind != TNum::Currency || B.Kind != TNum::Currency) {
        const Int64 Scale = A.Kind == TNum::Currency ? B.I : A.I;
        // Only one side is scaled, so the product is already in ten-thousandths and needs no
        // rounding: 1.5 * 3 is 15000 * 3 = 45000, or 4.5.
        return VA::MakeInt(varCurrency, CheckedIntOp(A.Kind == TNum::Currency ? SA : SB, Scale, Op));
    }
    // Both scaled: the product carries 10^8 and is rounded half to even back to 10^4.
    const __int128 P = static_cast<__int128>(SA) * SB;
    // The 128-bit product cannot overflow. 1.2345 * 0.5 is 12345 * 5000 = 61725000, which gives
    // 6172 remainder 5000; 6172 is even, so the result stays 0.6172.
    __int128 Q = P / 10000;
    const __int128 Rem = P % 10000;
    const __int128 AbsRem = Rem < 0 ? -Rem : Rem;
    if (AbsRem > 5000 || (AbsRem == 5000 && (Q % 2) != 0)) {
        // The direction comes from P because Q may have been truncated to zero: -7000 gives 0
        // remainder -7000 and must become -1.
        Q += P < 0 ? -1 : 1;
    }
    if (Q > INT64_MAX || Q < INT64_MIN) {
        RaiseArithmeticOverflow();
    }
    return VA::MakeInt(varCurrency, static_cast<Int64>(Q));
}

// Division gives a Double for every pair of kinds, so even the integers 6 and 3 yield 2.0.
Variant DivideOp(const TOperand& A, const TOperand& B) {
    const double X = A.AsDouble();
    const double Y = B.AsDouble();
    if (Y == 0) {
        // Zero or NaN divided by zero has no defined value and is reported as an invalid
        // operation; any other dividend is a division by zero.
        if (X == 0 || std::isnan(X)) {
            throw EInvalidOp(u"Invalid floating point operation");
        }
        throw EZeroDivide(u"Floating point division by zero");
    }
    return VA::MakeFloat(varDouble, X / Y);
}

Variant NumericOp(const Variant& L, const Variant& R, TVarOp Op) {
    const TOperand A = NumericOperand(L);
    const TOperand B = NumericOperand(R);
    if (Op == TVarOp::Divide) {
        return DivideOp(A, B);
    }
    if (A.Kind == TNum::Date || B.Kind == TNum::Date) {
        const double X = FloatOp(A.AsDouble(), B.AsDouble(), Op);
        const bool BothDates = A.Kind == TNum::Date && B.Kind == TNum::Date;
        // A date plus or minus a number stays a date, while the difference of two dates is a plain
        // Double, their distance in days. Multiplication with a date also gives a Double.
        const bool IsDate = Op == TVarOp::Add || (Op == TVarOp::Subtract && !BothDates);
        return VA::MakeFloat(IsDate ? varDate : varDouble, X);
    }
    if (A.Kind == TNum::Float || B.Kind == TNum::Float) {
        return VA::MakeFloat(varDouble, FloatOp(A.AsDouble(), B.AsDouble(), Op));
    }
    if (A.Kind == TNum::Currency || B.Kind == TNum::Currency) {
        return CurrencyOp(A, B, Op);
    }
    return IntResult(CheckedIntOp(A.I, B.I, Op), A.Wide || B.Wide);
}

Variant Concatenate(const Variant& L, const Variant& R) {
    // Two AnsiStrings are joined byte for byte, without conversion. Any other pair is joined as
    // UTF-16, keeping the type when both sides share it and using varUString when they differ.
    if (L.VarType() == varString && R.VarType() == varString) {
        return VA::MakeAnsi(VA::Ansi(L) + VA::Ansi(R));
    }
    const TVarType T = L.VarType() == R.VarType() ? L.VarType() : varUString;
    return VA::MakeText(T, TextOf(L) + TextOf(R));
}

// Null, array and custom operands, which every binary operation treats alike. True when Result is set.
bool SpecialOperands(const Variant& L, const Variant& R, TVarOp Op, Variant& Result) {
    // Arrays are refused before Null is looked at, so an array combined with Null raises rather
    // than giving Null.
    if (L.IsArray() || R.IsArray()) {
        RaiseInvalidOp();
    }
    if (L.IsNull() || R.IsNull()) {
        Result = Null();
        return true;
    }
    // When both sides are custom the left one's handler decides. The handler receives the operands
    // unconverted and in their original order.
    if (KindOf(L.VarType()) == TKind::Custom) {
        Result = Handler(L.VarType()).BinaryOp(L, R, Op);
        return true;
    }
    if (KindOf(R.VarType()) == TKind::Custom) {
        Result = Handler(R.VarType()).BinaryOp(L, R, Op);
        return true;
    }
    return false;
}

Variant ArithmeticOp(const Variant& L, const Variant& R, TVarOp Op) {
    Variant Result;
    if (SpecialOperands(L, R, Op, Result)) {
        return Result;
    }
    if (Op == TVarOp::Add) {
        const TKind KL = KindOf(L.VarType());
        const TKind KR = KindOf(R.VarType());
        // Only addition joins text, and only when both sides are text: "1" + "2" gives "12", but
        // "1" + 2 is added as numbers to 3, and "3" - "1" gives 2.
        if (IsText(KL) && IsText(KR)) {
            return Concatenate(L, R);
        }
        // Beside text an Empty operand acts as an empty string, so the text comes back unchanged
        // with its type.
        if (IsText(KL) && KR == TKind::Empty) {
            return L;
        }
        if (KL == TKind::Empty && IsText(KR)) {
            return R;
        }
    }
    return NumericOp(L, R, Op);
}

// A Boolean, or text naming one, takes part in a logical operation as a Boolean.
bool IsLogicalOperand(const Variant& V) {
    const TKind K = KindOf(V.VarType());
    return K == TKind::Bool || (IsText(K) && IsBoolWord(TextOf(V)));
}

Int64 BitOp(Int64 A, Int64 B, TVarOp Op) {
    switch (Op) {
    case TVarOp::And:
        return A & B;
    case TVarOp::Or:
        return A | B;
    default:
        return A ^ B;
    }
}

Variant LogicalOp(const Variant& L, const Variant& R, TVarOp Op) {
    Variant Result;
    if (SpecialOperands(L, R, Op, Result)) {
        return Result;
    }
    // Both sides must be logical for a Boolean result. With only one the operation is bitwise:
    // True and 6 is -1 & 6, which gives 6.
    if (IsLogicalOperand(L) && IsLogicalOperand(R)) {
        const Int64 X = BitOp(ToBoolean(L, varBoolean) ? 1 : 0, ToBoolean(R, varBoolean) ? 1 : 0, Op);
        return VA::MakeBool(X != 0);
    }
    const bool Wide = IsWideInt(L.VarType()) || IsWideInt(R.VarType());
    // Operands are converted to Int64 first, so fractions are rounded half to even and a UInt64
    // above INT64_MAX raises an overflow.
    return IntResult(BitOp(ToInt64(L, varInt64), ToInt64(R, varInt64), Op), Wide);
}

} // namespace

Variant operator+(const Variant& A, const Variant& B) {
    return ArithmeticOp(A, B, TVarOp::Add);
}
Variant operator-(const Variant& A, const Variant& B) {
    return ArithmeticOp(A, B, TVarOp::Subtract);
}
Variant operator*(const Variant& A, const Variant& B) {
    return ArithmeticOp(A, B, TVarOp::Multiply);
}
Variant operator/(const Variant& A, const Variant& B) {
    return ArithmeticOp(A, B, TVarOp::Divide);
}

Variant& operator+=(Variant& A, const Variant& B) {
    A = A + B;
    return A;
}

Variant& operator-=(Variant& A, const Variant& B) {
    A = A - B;
    return A;
}

Variant VarAnd(const Variant& A, const Variant& B) {
    return LogicalOp(A, B, TVarOp::And);
}
Variant VarOr(const Variant& A, const Variant& B) {
    return LogicalOp(A, B, TVarOp::Or);
}
Variant VarXor(const Variant& A, const Variant& B) {
    return LogicalOp(A, B, TVarOp::Xor);
}

Variant operator-(const Variant& A) {
    switch (KindOf(A.VarType())) {
    case TKind::Null:
        return A;
    case TKind::Custom:
        return Handler(A.VarType()).UnaryOp(A, TVarOp::Negate);
    case TKind::Float:
    case TKind::Date:
        return VA::MakeFloat(A.VarType(), -VA::D(A));
    case TKind::Currency:
        // Subtracting from zero with a check catches the lowest Int64, whose positive counterpart
        // does not exist.
        return VA::MakeInt(varCurrency, CheckedIntOp(0, VA::I(A), TVarOp::Subtract));
    case TKind::Str:
    case TKind::AnsiStr:
        return VA::MakeFloat(varDouble, -ToDouble(A, varDouble));
    case TKind::Empty:
    case TKind::Int:
    case TKind::UInt:
    case TKind::Bool: {
        const TOperand X = NumericOperand(A);
        if (X.Kind == TNum::Float) {
            return VA::MakeFloat(varDouble, -X.D);
        }
        const Int64 R = CheckedIntOp(0, X.I, TVarOp::Subtract);
        // The operand's own type is kept when the negated value fits it. A Smallint of 5 stays a
        // Smallint, but -32768 becomes the Integer 32768, and a Byte of 5 becomes the Integer -5.
        if (KindOf(A.VarType()) == TKind::Int && FitsIntType(R, A.VarType())) {
            return VA::MakeInt(A.VarType(), R);
        }
        return IntResult(R, X.Wide);
    }
    default:
        RaiseInvalidOp();
    }
}

Variant VarNot(const Variant& A) {
    if (A.IsArray()) {
        RaiseInvalidOp();
    }
    if (A.IsNull()) {
        return A;
    }
    if (KindOf(A.VarType()) == TKind::Custom) {
        return Handler(A.VarType()).UnaryOp(A, TVarOp::Not);
    }
    // Logical operands are flipped as Booleans. Everything else is inverted bit by bit, so Not 5
    // gives -6.
    if (IsLogicalOperand(A)) {
        return VA::MakeBool(!ToBoolean(A, varBoolean));
    }
    const Int64 R = ~ToInt64(A, varInt64);
    // As with negation, the type is kept when it can hold the result. An Integer stays an Integer,
    // while a Byte of 5 gives -6, which no Byte can hold, and becomes an Integer.
    if (KindOf(A.VarType()) == TKind::Int && A.VarType() != varLongWord && FitsIntType(R, A.VarType())) {
        return VA::MakeInt(A.VarType(), R);
    }
    return IntResult(R, IsWideInt(A.VarType()));
}

// --- Arrays ---

namespace {

bool IsElementType(TVarType T) {
    switch (KindOf(T)) {
    case TKind::Int:
    case TKind::UInt:
    case TKind::Float:
    case TKind::Currency:
    case TKind::Date:
    case TKind::Bool:
    case TKind::Str:
    case TKind::AnsiStr:
    case TKind::Intf:
    case TKind::Error:
        return true;
    default:
        // varVariant describes an array of mixed elements and no value of its own, so it has to be
        // allowed by name. Empty, Null, custom and array codes are refused.
        return T == varVariant;
    }
}

// Fills new elements so that each already has the array's element type. For varVariant the filler
// is an Empty Variant.
Variant ZeroOf(TVarType T) {
    switch (KindOf(T)) {
    case TKind::Int:
    case TKind::Currency:
    case TKind::Error:
        return VA::MakeInt(T, 0);
    case TKind::UInt:
        return VA::MakeUInt(0);
    case TKind::Float:
    case TKind::Date:
        return VA::MakeFloat(T, 0);
    case TKind::Bool:
        return VA::MakeBool(false);
    case TKind::Str:
        return VA::MakeText(T, String());
    case TKind::AnsiStr:
        return VA::MakeAnsi(AnsiString());
    case TKind::Intf:
        return VA::Make(T);
    default:
        return Variant();
    }
}

const TVarArrayData& CheckedArray(const Variant& A) {
    if (!A.IsArray()) {
        RaiseNotArray();
    }
    return VA::Array(A);
}

Integer CheckedOffset(const TVarArrayData& Data, Integer Index) {
    // Subtracting in 64 bits keeps an index far from the low bound from overflowing before it can
    // be rejected.
    const Int64 Offset = static_cast<Int64>(Index) - Data.LowBound;
    if (Offset < 0 || Offset >= Data.Count()) {
        RaiseBadIndex();
    }
    return static_cast<Integer>(Offset);
}

// Shrinking drops elements from the end. Growing keeps the existing ones and appends zeros of the
// element type.
void ResizeElements(TVarArrayData& Data, Integer Count) {
    if (Data.ElemType == varByte) {
        Data.Bytes.resize(Count);
        return;
    }
    Data.Items.resize(Count, ZeroOf(Data.ElemType));
}

// Count must not be negative; the callers check that. The type code combines the array flag with
// the element type, which is how KindOf recognises the result as an array.
Variant MakeArray(TVarType ElemType, Integer Low, Integer Count) {
    auto Data = std::make_shared<TVarArrayData>();
    Data->ElemType = ElemType;
    Data->LowBound = Low;
    ResizeElements(*Data, Count);
    return VA::MakeHeap(static_cast<TVarType>(varArray | ElemType), std::move(Data));
}

Variant CastArray(const Variant& V, TVarType To) {
    if (!V.IsArray()) {
        RaiseCastError(V.VarType(), To);
    }
    const TVarType Elem = To & varTypeMask;
    // Masking removes both flags, so a by-reference target has to be refused from the full code.
    if (!IsElementType(Elem) || (To & varByRef) != 0) {
        RaiseCastError(V.VarType(), To);
    }
    const TVarArrayData& Src = VA::Array(V);
    Variant R = MakeArray(Elem, Src.LowBound, Src.Count());
    TVarArrayData& Dst = VA::MutableArray(R);
    for (Integer I = 0; I < Src.Count(); ++I) {
        // Raw bytes are wrapped as varByte values so that both storage forms can go through
        // VarAsType. One element that cannot be converted, such as Null into Integer, raises and
        // discards the half-filled result.
        const Variant Item = Src.ElemType == varByte ? Variant(Src.Bytes[I]) : Src.Items[I];
        const Variant Cast = VarAsType(Item, Elem);
        if (Elem == varByte) {
            Dst.Bytes[I] = static_cast<Byte>(VA::I(Cast));
        } else {
            Dst.Items[I] = Cast;
        }
    }
    return R;
}

} // namespace

Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType ElementType) {
    // Bounds are a low and a high value for a single dimension, so exactly two are required.
    if (Bounds.size() != 2 || !IsElementType(ElementType)) {
        RaiseArrayCreate();
    }
    const Integer Low = Bounds.begin()[0];
    // Both bounds are included, so {0, 9} makes 10 elements. {1, 0} makes a valid empty array, and
    // a high bound lower still gives a negative count and raises. The 64-bit sum cannot overflow.
    const Int64 Count = static_cast<Int64>(Bounds.begin()[1]) - Low + 1;
    if (Count < 0 || Count > INT32_MAX) {
        RaiseArrayCreate();
    }
    return MakeArray(ElementType, Low, static_cast<Integer>(Count));
}

Variant VarArrayOf(std::initializer_list<Variant> Values) {
    return VarArrayOf(std::vector<Variant>(Values));
}

// The array starts at index 0 and takes the default varVariant element type, so each value keeps
// its own type.
Variant VarArrayOf(const std::vector<Variant>& Values) {
    auto Data = std::make_shared<TVarArrayData>();
    Data->Items = Values;
    return VA::MakeHeap(varArray | varVariant, std::move(Data));
}

Integer VarArrayDimCount(const Variant& A) {
    return A.IsArray() ? 1 : 0;
}

Integer VarArrayLowBound(const Variant& A, Integer Dim) {
    const TVarArrayData& Data = CheckedArray(A);
    // Dimensions are numbered from 1, and arrays here have just the one.
    if (Dim != 1) {
        RaiseBadIndex();
    }
    return Data.LowBound;
}

Integer VarArrayHighBound(const Variant& A, Integer Dim) {
    const TVarArrayData& Data = CheckedArray(A);
    if (Dim != 1) {
        RaiseBadIndex();
    }
    // An empty array gives its low bound minus one, matching the bounds VarArrayCreate accepts for
    // it.
    return Data.LowBound + Data.Count() - 1;
}

void VarArrayRedim(Variant& A, Integer HighBound) {
    const TVarArrayData& Data = CheckedArray(A);
    const Int64 Count = static_cast<Int64>(HighBound) - Data.LowBound + 1;
    // A high bound one below the low bound empties the array; anything lower is refused. The low
    // bound itself stays where it is.
    if (Count < 0) {
        RaiseBadIndex();
    }
    // The lock must be checked before MutableArray runs, because a copy made there starts with a
    // lock count of zero and would hide it.
    if (Data.LockCount > 0) {
        throw EVariantArrayLockedError(u"Variant or safe array is locked");
    }
    ResizeElements(VA::MutableArray(A), static_cast<Integer>(Count));
}

// The element comes back as a separate Variant. Changing a nested array obtained this way does not
// alter the outer one until it is stored again with PutElement.
Variant Variant::GetElement(Integer Index) const {
    const TVarArrayData& Data = CheckedArray(*this);
    const Integer Offset = CheckedOffset(Data, Index);
    return Data.ElemType == varByte ? Variant(Data.Bytes[Offset]) : Data.Items[Offset];
}

void Variant::PutElement(Integer Index, const Variant& Value) {
    const TVarArrayData& Data = CheckedArray(*this);
    const Integer Offset = CheckedOffset(Data, Index);
    // Typed arrays convert on the way in, so "7" stored in an Integer array becomes the number 7.
    // Index and conversion are settled before MutableArray, so a failing call neither copies nor
    // alters the array.
    const Variant Cast = Data.ElemType == varVariant ? Value : VarAsType(Value, Data.ElemType);
    // After this call Data may refer to the block left behind for the other Variants, so the write
    // has to go through Target.
    TVarArrayData& Target = VA::MutableArray(*this);
    if (Target.ElemType == varByte) {
        Target.Bytes[Offset] = static_cast<Byte>(VA::I(Cast));
        return;
    }
    Target.Items[Offset] = Cast;
}

Variant VarArrayGet(const Variant& A, Integer Index) {
    return A.GetElement(Index);
}

void VarArrayPut(Variant& A, const Variant& Value, Integer Index) {
    A.PutElement(Index, Value);
}

Variant VarArrayFromBytes(const TBytes& Bytes) {
    return VarArrayFromBytes(Bytes.data(), Bytes.size());
}

Variant VarArrayFromBytes(const Byte* Data, std::size_t Size) {
    // Element counts and indexes are Integer, so a larger block could not be addressed.
    if (Size > static_cast<std::size_t>(INT32_MAX)) {
        RaiseArrayCreate();
    }
    auto Block = std::make_shared<TVarArrayData>();
    Block->ElemType = varByte;
    Block->Bytes.assign(Data, Data + Size);
    return VA::MakeHeap(varArray | varByte, std::move(Block));
}

TBytes VarArrayToBytes(const Variant& A) {
    // The type must match exactly. An array of another element type can first be converted with
    // VarAsType, which checks every element's range.
    if (A.VarType() != (varArray | varByte)) {
        RaiseCastError(A.VarType(), varArray | varByte);
    }
    return VA::Array(A).Bytes;
}

Byte* VarArrayLock(Variant& A) {
    if (A.VarType() != (varArray | varByte)) {
        RaiseCastError(A.VarType(), varArray | varByte);
    }
    // A shared block is copied before the pointer is handed out, so bytes written through it do
    // not appear in other Variants.
    TVarArrayData& Data = VA::MutableArray(A);
    // Locks nest: each call needs its own VarArrayUnlock before the array can be resized again.
    // The returned pointer may be null when the array is empty.
    ++Data.LockCount;
    return Data.Bytes.data();
}

void VarArrayUnlock(Variant& A) {
    if (!A.IsArray()) {
        RaiseNotArray();
    }
    // Uses the block itself rather than MutableArray. If the array has come to be shared since the
    // lock, a copy would start at zero and the original would stay locked.
    TVarArrayData& Data = VA::ArrayBlock(A);
    if (Data.LockCount == 0) {
        throw EVariantError(u"Variant or safe array is not locked");
    }
    --Data.LockCount;
}

} // namespace kx
