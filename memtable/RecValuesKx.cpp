// RecValuesKx.cpp: the layout of a value body, in a block of its own or in its owner's place. See
// the header for what a body holds. Offsets inside a body count from its start, which is always
// even, so that a wide text's padding is the same wherever the body is copied to.
#include "memtable/RecValuesKx.h"

#include "gridbase/SlabPoolKx.h"
#include "platform/rtl/Encoding.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace kx {

namespace {

// A payload kind's tag: the Variant type in the low bits, the payload's width code above it.
constexpr Byte TypeBits = 0x1F;
constexpr int WidthShift = 5;
constexpr std::size_t PayloadWidths[4] = {0, 1, 4, 8}; // read back sign-extended to 8 bytes
constexpr Byte WidthCodeFloat = 2;                     // of a double or a date: a float's 4 bytes

constexpr Byte TagFirstOwn = TRecValuesKx::FirstOwnTag;
constexpr Byte TagAnsi = 0x80;     // 1-byte length, the bytes
constexpr Byte TagAnsiLong = 0x81; // 4-byte length, the bytes
constexpr Byte TagWide = 0x82;     // 1-byte length, a pad byte when needed to align, the units
constexpr Byte TagWideLong = 0x83; // 4-byte length, a pad byte when needed to align, the units
constexpr Byte TagBoxed = 0x84;    // a pointer to a Variant of its own
constexpr Byte TagOle = 0x85;      // as TagWide, read back as varOleStr
constexpr Byte TagOleLong = 0x86;  // as TagWideLong, read back as varOleStr

constexpr std::size_t HeaderBytes = 2 * sizeof(std::uint32_t); // count (and the box flag), size
constexpr std::uint32_t BoxFlag = 0x80000000u;
constexpr std::size_t ShortTextMax = 0xFF;

// A place: its size, the count with the box flag, then the body; or, with the count bits all set,
// the block the values moved out to at OutsideAt.
constexpr std::size_t PlaceHead = 2;
constexpr Byte PlaceBoxFlag = 0x80;
constexpr Byte PlaceCountBits = 0x7F;
constexpr Byte PlaceOutside = PlaceCountBits;
constexpr int PlaceMaxCount = 0x7E;
constexpr std::size_t OutsideAt = 8;
static_assert(OutsideAt + sizeof(TRecValuesKx) <= TRecValuesPlaceKx::MinSize);
static_assert(sizeof(TRecValuesPlaceKx) == TRecValuesPlaceKx::MinSize);

// The helpers of a value's encoding are inline: they run for every value of every posted row,
// which the compiler would otherwise reach through calls.
inline bool IsPayloadType(TVarType Type) {
    switch (Type) {
    case varEmpty:
    case varNull:
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varError:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}

inline bool IsDoubleKind(TVarType Type) {
    return Type == varDouble || Type == varDate;
}

// Whether a float gives back exactly these double bits (whole numbers below 2^24, days, most
// prices); the range is checked first, since converting a larger finite double is undefined.
bool FitsFloat(UInt64 Bits) {
    double Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    if (std::isnan(Value) || (std::isfinite(Value) && std::fabs(Value) > FLT_MAX)) {
        return false;
    }
    const double Back = static_cast<float>(Value);
    UInt64 BackBits;
    std::memcpy(&BackBits, &Back, sizeof BackBits);
    return BackBits == Bits;
}

std::uint32_t Load32(const Byte* At) {
    std::uint32_t Value;
    std::memcpy(&Value, At, sizeof Value);
    return Value;
}

void Store32(Byte* At, std::uint32_t Value) {
    std::memcpy(At, &Value, sizeof Value);
}

// One value as a body keeps it: the tag, the payload bits of a number or the pointer of a boxed
// value, or where a text's units are and how many.
struct TEncodedKx {
    Byte Tag = varNull;
    UInt64 Bits = 0;
    const void* Text = nullptr;
    std::size_t Length = 0;
};

inline bool IsWide(Byte Tag) {
    return Tag == TagWide || Tag == TagWideLong || Tag == TagOle || Tag == TagOleLong;
}

inline std::size_t LengthBytes(Byte Tag) {
    return Tag == TagAnsi || Tag == TagWide || Tag == TagOle ? 1 : sizeof(std::uint32_t);
}

// Wide units start at an even offset (the body itself starts at an even address).
inline std::size_t Padding(Byte Tag, std::size_t At) {
    return IsWide(Tag) ? (At + LengthBytes(Tag)) & 1 : 0;
}

inline std::size_t WidthAt(const TEncodedKx& Value, std::size_t At) {
    if (Value.Tag < TagFirstOwn) {
        return PayloadWidths[Value.Tag >> WidthShift];
    }
    if (Value.Tag == TagBoxed) {
        return sizeof(UInt64);
    }
    return LengthBytes(Value.Tag) + Padding(Value.Tag, At) + Value.Length * (IsWide(Value.Tag) ? sizeof(Char) : 1);
}

// The width of the stored value at At, read from the body.
std::size_t StoredWidth(const Byte* Body, Byte Tag, std::size_t At) {
    if (Tag < TagFirstOwn) {
        return PayloadWidths[Tag >> WidthShift];
    }
    if (Tag == TagBoxed) {
        return sizeof(UInt64);
    }
    const std::size_t Length = LengthBytes(Tag) == 1 ? Body[At] : Load32(Body + At);
    return LengthBytes(Tag) + Padding(Tag, At) + Length * (IsWide(Tag) ? sizeof(Char) : 1);
}

// The payload of a number, a date, a boolean or an error code, widened back to its Variant's bits.
inline UInt64 PayloadBits(const Byte* Body, Byte Tag, std::size_t At) {
    const std::size_t Width = PayloadWidths[Tag >> WidthShift];
    UInt64 Bits = 0;
    if (Width == 1) {
        Bits = static_cast<UInt64>(static_cast<Int64>(static_cast<signed char>(Body[At])));
    } else if (Width == 4 && IsDoubleKind(Tag & TypeBits)) {
        float Narrow;
        std::memcpy(&Narrow, Body + At, sizeof Narrow);
        const double Wide = Narrow;
        std::memcpy(&Bits, &Wide, sizeof Bits);
    } else if (Width == 4) {
        Bits = static_cast<UInt64>(static_cast<Int64>(static_cast<std::int32_t>(Load32(Body + At))));
    } else if (Width == 8) {
        std::memcpy(&Bits, Body + At, sizeof Bits);
    }
    return Bits;
}

inline std::size_t TextLength(const Byte* Body, Byte Tag, std::size_t At) {
    return LengthBytes(Tag) == 1 ? Body[At] : Load32(Body + At);
}

inline const Byte* TextUnits(const Byte* Body, Byte Tag, std::size_t At) {
    return Body + At + LengthBytes(Tag) + Padding(Tag, At);
}

TEncodedKx Decode(const Byte* Body, Byte Tag, std::size_t At) {
    TEncodedKx Result;
    Result.Tag = Tag;
    if (Tag < TagFirstOwn) {
        Result.Bits = PayloadBits(Body, Tag, At);
    } else if (Tag == TagBoxed) {
        std::memcpy(&Result.Bits, Body + At, sizeof Result.Bits);
    } else {
        Result.Length = TextLength(Body, Tag, At);
        Result.Text = TextUnits(Body, Tag, At);
    }
    return Result;
}

// Writes the value at At, which takes Width bytes there (WidthAt).
inline void EmitSized(Byte* Body, std::size_t At, const TEncodedKx& Value, std::size_t Width) {
    if (Width == 4 && Value.Tag < TagFirstOwn && IsDoubleKind(Value.Tag & TypeBits)) {
        double Wide;
        std::memcpy(&Wide, &Value.Bits, sizeof Wide);
        const float Narrow = static_cast<float>(Wide);
        std::memcpy(Body + At, &Narrow, sizeof Narrow);
        return;
    }
    if (Value.Tag < TagFirstOwn || Value.Tag == TagBoxed) {
        // The low bytes, each width in a store of its own size rather than a copy of any length.
        if (Width == 1) {
            Body[At] = static_cast<Byte>(Value.Bits);
        } else if (Width == 4) {
            Store32(Body + At, static_cast<std::uint32_t>(Value.Bits));
        } else if (Width == 8) {
            std::memcpy(Body + At, &Value.Bits, sizeof Value.Bits);
        }
        return;
    }
    if (LengthBytes(Value.Tag) == 1) {
        Body[At] = static_cast<Byte>(Value.Length);
    } else {
        Store32(Body + At, static_cast<std::uint32_t>(Value.Length));
    }
    const std::size_t TextAt = At + LengthBytes(Value.Tag) + Padding(Value.Tag, At);
    std::memmove(Body + TextAt, Value.Text, Value.Length * (IsWide(Value.Tag) ? sizeof(Char) : 1));
}

// Writes the value at At; answers its width.
inline std::size_t Emit(Byte* Body, std::size_t At, const TEncodedKx& Value) {
    const std::size_t Width = WidthAt(Value, At);
    EmitSized(Body, At, Value, Width);
    return Width;
}

inline Byte PayloadTag(TVarType Type, UInt64 Bits) {
    const auto Signed = static_cast<Int64>(Bits);
    Byte Code = 3;
    if (Bits == 0) {
        Code = 0;
    } else if (IsDoubleKind(Type)) {
        Code = FitsFloat(Bits) ? WidthCodeFloat : 3;
    } else if (Signed == static_cast<signed char>(Signed)) {
        Code = 1;
    } else if (Signed == static_cast<std::int32_t>(Signed)) {
        Code = 2;
    }
    return static_cast<Byte>(Type | (Code << WidthShift));
}

// A text of either width: the short tag while its length fits a byte.
template <class TText> void EncodeText(TEncodedKx& Result, const TText& Text, Byte ShortTag, Byte LongTag) {
    if (Text.size() > 0x7FFFFFFFu) {
        throw std::bad_alloc();
    }
    Result.Tag = Text.size() <= ShortTextMax ? ShortTag : LongTag;
    Result.Text = Text.data();
    Result.Length = Text.size();
}

// Boxed values are made by the caller once it knows the body will take them.
inline TEncodedKx Encode(const Variant& Value) {
    TEncodedKx Result;
    const TVarType Type = Value.VarType();
    if (IsPayloadType(Type)) {
        Result.Bits = Value.RawBits();
        Result.Tag = PayloadTag(Type, Result.Bits);
    } else if (Type == varString) {
        EncodeText(Result, Value.AnsiRef(), TagAnsi, TagAnsiLong);
    } else if (Type == varUString) {
        EncodeText(Result, Value.StringRef(), TagWide, TagWideLong);
    } else if (Type == varOleStr) {
        EncodeText(Result, Value.StringRef(), TagOle, TagOleLong);
    } else {
        Result.Tag = TagBoxed;
    }
    return Result;
}

template <class T> T* BoxOf(UInt64 Bits) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(Bits));
}

UInt64 NewBox(const Variant& Value) {
    return static_cast<UInt64>(reinterpret_cast<std::uintptr_t>(new Variant(Value)));
}

// Where the payload of the value at Index starts.
std::size_t OffsetOf(const Byte* Body, int Count, int Index) {
    std::size_t At = static_cast<std::size_t>(Count);
    for (int I = 0; I < Index; ++I) {
        const Byte Tag = Body[I];
        At += Tag < TagFirstOwn ? PayloadWidths[Tag >> WidthShift] : StoredWidth(Body, Tag, At);
    }
    return At;
}

void FreeBoxes(Byte* Body, int Count) noexcept {
    std::size_t At = static_cast<std::size_t>(Count);
    for (int I = 0; I < Count; ++I) {
        const Byte Tag = Body[I];
        if (Tag == TagBoxed) {
            delete BoxOf<Variant>(Decode(Body, Tag, At).Bits);
        }
        At += StoredWidth(Body, Tag, At);
    }
}

// A body copied byte for byte gets boxes of its own. When one cannot be made, the boxes not yet
// copied (still the source's) are turned into Nulls of the same width, so that freeing the body
// frees only its own.
void CopyBoxes(Byte* Body, int Count) {
    int Copied = 0;
    std::size_t At = static_cast<std::size_t>(Count);
    try {
        for (; Copied < Count; ++Copied) {
            const Byte Tag = Body[Copied];
            if (Tag == TagBoxed) {
                UInt64 Bits;
                std::memcpy(&Bits, Body + At, sizeof Bits);
                Bits = NewBox(*BoxOf<const Variant>(Bits));
                std::memcpy(Body + At, &Bits, sizeof Bits);
            }
            At += StoredWidth(Body, Tag, At);
        }
    } catch (...) {
        for (int I = Copied; I < Count; ++I) {
            if (Body[I] == TagBoxed) {
                Body[I] = PayloadTag(varNull, 0) | (3 << WidthShift);
            }
        }
        throw;
    }
}

Variant GetIn(const Byte* Body, int Count, int Index);

// Decoded straight into the reference, without Decode's intermediate: typed reads of a dataset's
// fields come here for every value they read.
TRecValueRefKx RefIn(const Byte* Body, int Count, int Index) {
    TRecValueRefKx Result;
    const Byte Tag = Body[Index];
    const std::size_t At = OffsetOf(Body, Count, Index);
    if (Tag < TagFirstOwn) {
        Result.Type = Tag & TypeBits;
        Result.Bits = PayloadBits(Body, Tag, At);
    } else if (Tag == TagBoxed) {
        UInt64 Bits;
        std::memcpy(&Bits, Body + At, sizeof Bits);
        Result.Boxed = BoxOf<const Variant>(Bits);
        Result.Type = Result.Boxed->VarType();
    } else if (IsWide(Tag)) {
        Result.Type = Tag == TagOle || Tag == TagOleLong ? varOleStr : varUString;
        Result.Wide = reinterpret_cast<const Char*>(TextUnits(Body, Tag, At));
        Result.Length = TextLength(Body, Tag, At);
    } else {
        Result.Type = varString;
        Result.Ansi = reinterpret_cast<const AnsiChar*>(TextUnits(Body, Tag, At));
        Result.Length = TextLength(Body, Tag, At);
    }
    return Result;
}

Variant GetIn(const Byte* Body, int Count, int Index) {
    const Byte Tag = Body[Index];
    if (Tag < TagFirstOwn) {
        return Variant::FromRawBits(Tag & TypeBits, Decode(Body, Tag, OffsetOf(Body, Count, Index)).Bits);
    }
    return RefIn(Body, Count, Index).ToVariant();
}

std::vector<Variant> VariantsIn(const Byte* Body, int Count) {
    std::vector<Variant> Result;
    Result.reserve(static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I) {
        Result.push_back(GetIn(Body, Count, I));
    }
    return Result;
}

// A value about to be written over the one at Index: where it goes, the widths, and the size of
// the body with it. The values after it move; they move as they are unless a wide text among them
// moves by an odd number of bytes, whose padding then changes.
struct TReplaceKx {
    TEncodedKx New;
    std::size_t At = 0;
    std::size_t OldWidth = 0;
    std::size_t NewWidth = 0;
    std::size_t OldSize = 0;
    std::size_t NewSize = 0;
    bool TailAsIs = true;
    Byte OldTag = 0;
    UInt64 OldBits = 0;
};

TReplaceKx PlanReplace(const Byte* Body, int Count, int Index, const Variant& Value) {
    TReplaceKx Plan;
    Plan.New = Encode(Value);
    Plan.At = OffsetOf(Body, Count, Index);
    Plan.OldTag = Body[Index];
    if (Plan.OldTag == TagBoxed) {
        Plan.OldBits = Decode(Body, Plan.OldTag, Plan.At).Bits;
    }
    Plan.OldWidth = StoredWidth(Body, Plan.OldTag, Plan.At);
    Plan.NewWidth = WidthAt(Plan.New, Plan.At);
    bool Wide = false;
    std::size_t OldAt = Plan.At + Plan.OldWidth;
    for (int I = Index + 1; I < Count; ++I) {
        Wide = Wide || IsWide(Body[I]);
        OldAt += StoredWidth(Body, Body[I], OldAt);
    }
    Plan.OldSize = OldAt;
    Plan.TailAsIs = !Wide || ((Plan.NewWidth ^ Plan.OldWidth) & 1) == 0;
    if (Plan.TailAsIs) {
        Plan.NewSize = Plan.OldSize - Plan.OldWidth + Plan.NewWidth;
        return Plan;
    }
    std::size_t NewSize = Plan.At + Plan.NewWidth;
    OldAt = Plan.At + Plan.OldWidth;
    for (int I = Index + 1; I < Count; ++I) {
        const TEncodedKx Next = Decode(Body, Body[I], OldAt);
        OldAt += StoredWidth(Body, Body[I], OldAt);
        NewSize += WidthAt(Next, NewSize);
    }
    Plan.NewSize = NewSize;
    return Plan;
}

// Writes Source with the planned value into Target, another body's memory of Plan.NewSize bytes.
void EmitReplaced(Byte* Target, const Byte* Source, int Count, int Index, const TReplaceKx& Plan) {
    std::memcpy(Target, Source, Plan.At);
    Target[Index] = Plan.New.Tag;
    std::size_t NewAt = Plan.At + Emit(Target, Plan.At, Plan.New);
    std::size_t OldAt = Plan.At + Plan.OldWidth;
    if (Plan.TailAsIs) {
        std::memcpy(Target + NewAt, Source + OldAt, Plan.OldSize - OldAt);
        return;
    }
    for (int I = Index + 1; I < Count; ++I) {
        const TEncodedKx Next = Decode(Source, Source[I], OldAt);
        OldAt += StoredWidth(Source, Source[I], OldAt);
        NewAt += Emit(Target, NewAt, Next);
    }
}

// The planned value's box, made before anything changes so that a failure changes nothing.
void BoxPlanned(TReplaceKx& Plan, const Variant& Value) {
    if (Plan.New.Tag == TagBoxed) {
        Plan.New.Bits = NewBox(Value);
    }
}

void FreePlannedBox(const TReplaceKx& Plan) noexcept {
    if (Plan.New.Tag == TagBoxed) {
        delete BoxOf<Variant>(Plan.New.Bits);
    }
}

void FreeReplacedBox(const TReplaceKx& Plan) noexcept {
    if (Plan.OldTag == TagBoxed) {
        delete BoxOf<Variant>(Plan.OldBits);
    }
}

bool IsWideType(TVarType Type) {
    return Type == varUString || Type == varOleStr;
}

// A source's value as its body keeps it; boxes are not made yet.
inline TEncodedKx EncodeAt(const TRecValuesSourceKx& Values, int Index, const Variant*& Value) {
    TVarType WideAs = varEmpty;
    Value = &Values.At(Index, WideAs);
    TEncodedKx Result = Encode(*Value);
    if (IsWide(Result.Tag) && IsWideType(WideAs)) {
        const bool Short = LengthBytes(Result.Tag) == 1;
        Result.Tag = WideAs == varOleStr ? (Short ? TagOle : TagOleLong) : (Short ? TagWide : TagWideLong);
    }
    return Result;
}

// The size of the body the values make, and whether any of them is boxed.
std::size_t BodySizeOf(const TRecValuesSourceKx& Values, bool& Boxes) {
    const int N = Values.Count();
    std::size_t Size = static_cast<std::size_t>(N);
    Boxes = false;
    const Variant* Value = nullptr;
    for (int I = 0; I < N; ++I) {
        const TEncodedKx Encoded = EncodeAt(Values, I, Value);
        Size += WidthAt(Encoded, Size);
        Boxes = Boxes || Encoded.Tag == TagBoxed;
    }
    return Size;
}

// One value of a body being written with the width it takes at its place.
struct TSizedKx {
    TEncodedKx Value;
    std::size_t Width = 0;
};

// A source's values encoded once each, for the body's size and then for writing it, each with its
// width, which the writing then need not work out again. Runs for every posted row, so its room
// for a record's values is left unset until each is encoded into it.
class TEncodedValuesKx {
public:
    explicit TEncodedValuesKx(const TRecValuesSourceKx& Values) : FCount(Values.Count()) {
        TSizedKx* Items = FInline.Items;
        if (FCount > InlineCount) {
            FHeap.resize(static_cast<std::size_t>(FCount));
            Items = FHeap.data();
        }
        FItems = Items;
        std::size_t Size = static_cast<std::size_t>(FCount);
        for (int I = 0; I < FCount; ++I) {
            const Variant* Source = nullptr;
            TSizedKx* Item = new (&Items[I]) TSizedKx{EncodeAt(Values, I, Source)};
            Item->Width = WidthAt(Item->Value, Size);
            Size += Item->Width;
            FBoxes = FBoxes || Item->Value.Tag == TagBoxed;
        }
        FBodySize = Size;
    }
    TEncodedValuesKx(const TEncodedValuesKx&) = delete;
    TEncodedValuesKx& operator=(const TEncodedValuesKx&) = delete;

    int Count() const { return FCount; }
    std::size_t BodySize() const { return FBodySize; }
    bool Boxes() const { return FBoxes; }
    // Width is that at the value's own place in a body of all of them in order.
    const TSizedKx& operator[](int Index) const { return FItems[Index]; }

private:
    static_assert(std::is_trivially_destructible_v<TSizedKx>);
    // A record's values fit here; wider structures take the heap.
    static constexpr int InlineCount = 24;
    union TInline {
        TInline() {}
        TSizedKx Items[InlineCount];
    };

    TInline FInline;
    std::vector<TSizedKx> FHeap;
    const TSizedKx* FItems = nullptr;
    int FCount = 0;
    std::size_t FBodySize = 0;
    bool FBoxes = false;
};

// A vector's values as they are.
class TVectorSourceKx final : public TRecValuesSourceKx {
public:
    explicit TVectorSourceKx(const std::vector<Variant>& Values) : FValues(Values) {}
    int Count() const override { return static_cast<int>(FValues.size()); }
    const Variant& At(int Index, TVarType&) const override { return FValues[static_cast<std::size_t>(Index)]; }

private:
    const std::vector<Variant>& FValues;
};

std::size_t BlockSize(const Byte* Block) {
    return Load32(Block + sizeof(std::uint32_t));
}

Byte* NewBlock(std::size_t Count, std::size_t Size, bool Boxes) {
    if (Count > 0x7FFFFFFFu || Size > 0xFFFFFFFFu) {
        throw std::bad_alloc();
    }
    auto* Block = static_cast<Byte*>(SlabAllocateKx(Size));
    Store32(Block, static_cast<std::uint32_t>(Count) | (Boxes ? BoxFlag : 0));
    Store32(Block + sizeof(std::uint32_t), static_cast<std::uint32_t>(Size));
    return Block;
}

} // namespace

double TRecValueRefKx::FloatValue() const {
    double Result;
    std::memcpy(&Result, &Bits, sizeof Result);
    return Result;
}

String TRecValueRefKx::TextValue() const {
    if (Wide) {
        return String(Wide, Length);
    }
    return AnsiToString(AnsiString(Ansi, Length));
}

Variant TRecValueRefKx::ToVariant() const {
    if (Boxed) {
        return *Boxed;
    }
    if (Type == varString) {
        return Variant(AnsiString(Ansi, Length));
    }
    if (Type == varUString) {
        return Variant(String(Wide, Length));
    }
    if (Type == varOleStr) {
        Variant Result;
        Result.AssignText(Wide, Length, varOleStr);
        return Result;
    }
    return Variant::FromRawBits(Type, Bits);
}

void TRecValueRefKx::AssignTo(Variant& Into) const {
    if (Type == varString) {
        Into.AssignText(Ansi, Length);
    } else if (Type == varUString || Type == varOleStr) {
        Into.AssignText(Wide, Length, Type);
    } else {
        Into = ToVariant();
    }
}

// --- TRecValuesKx ---

// Count Nulls: a tag each and no payload.
TRecValuesKx::TRecValuesKx(int Count) {
    const std::size_t N = static_cast<std::size_t>(Count < 0 ? 0 : Count);
    FBlock = NewBlock(N, HeaderBytes + N, false);
    std::memset(Body(), varNull, N);
}

TRecValuesKx::TRecValuesKx(const std::vector<Variant>& Values) : TRecValuesKx(TVectorSourceKx(Values)) {}

// At once: a block made anew for each value would be made as many times as there are values.
TRecValuesKx::TRecValuesKx(const TRecValuesSourceKx& Values) {
    const std::size_t N = static_cast<std::size_t>(Values.Count());
    bool Boxes = false;
    const std::size_t Size = BodySizeOf(Values, Boxes);
    FBlock = NewBlock(N, HeaderBytes + Size, false);
    Byte* Target = Body();
    std::size_t At = N;
    std::memset(Target, varNull, N); // until its value is in: a box that fails to be made leaves a valid block
    std::memset(Target + At, 0, Size - At);
    try {
        for (std::size_t I = 0; I < N; ++I) {
            const Variant* Source = nullptr;
            TEncodedKx Value = EncodeAt(Values, static_cast<int>(I), Source);
            if (Value.Tag == TagBoxed) {
                Value.Bits = NewBox(*Source);
                Store32(FBlock, static_cast<std::uint32_t>(N) | BoxFlag);
            }
            Target[I] = Value.Tag;
            At += Emit(Target, At, Value);
        }
    } catch (...) {
        Reset();
        throw;
    }
}

// Texts travel with the bytes; only boxed values need copies of their own.
TRecValuesKx::TRecValuesKx(const TRecValuesKx& Other) {
    if (Other.FBlock) {
        *this = CopyOfBody(Other.Body(), Other.Count(), Other.BodySize(), Other.MayHoldBoxes());
    }
}

TRecValuesKx TRecValuesKx::CopyOfBody(const Byte* Body, int Count, std::size_t BodySize, bool Boxes) {
    TRecValuesKx Result = TakeBody(Body, Count, BodySize, Boxes);
    if (Boxes) {
        try {
            CopyBoxes(Result.Body(), Count);
        } catch (...) {
            Result.Reset();
            throw;
        }
    }
    return Result;
}

TRecValuesKx TRecValuesKx::TakeBody(const Byte* Body, int Count, std::size_t BodySize, bool Boxes) {
    TRecValuesKx Result;
    Result.FBlock = NewBlock(static_cast<std::size_t>(Count), HeaderBytes + BodySize, Boxes);
    std::memcpy(Result.Body(), Body, BodySize);
    return Result;
}

TRecValuesKx& TRecValuesKx::operator=(const TRecValuesKx& Other) {
    if (this != &Other) {
        TRecValuesKx Copy(Other);
        *this = std::move(Copy);
    }
    return *this;
}

TRecValuesKx& TRecValuesKx::operator=(TRecValuesKx&& Other) noexcept {
    if (this != &Other) {
        Reset();
        FBlock = Other.FBlock;
        Other.FBlock = nullptr;
    }
    return *this;
}

void TRecValuesKx::Reset() noexcept {
    if (!FBlock) {
        return;
    }
    if (MayHoldBoxes()) {
        FreeBoxes(Body(), Count());
    }
    ReleaseBlock();
}

void TRecValuesKx::ReleaseBlock() noexcept {
    SlabFreeKx(FBlock, BlockSize(FBlock));
    FBlock = nullptr;
}

std::size_t TRecValuesKx::BodySize() const {
    return BlockSize(FBlock) - HeaderBytes;
}

Variant TRecValuesKx::Get(int Index) const {
    return GetIn(Body(), Count(), Index);
}

TRecValueRefKx TRecValuesKx::Ref(int Index) const {
    return RefIn(Body(), Count(), Index);
}

// A value of the same width is written in place; any other makes the block anew.
void TRecValuesKx::Set(int Index, const Variant& Value) {
    const int N = Count();
    TReplaceKx Plan = PlanReplace(Body(), N, Index, Value);
    const bool Boxes = MayHoldBoxes() || Plan.New.Tag == TagBoxed;
    BoxPlanned(Plan, Value);
    if (Plan.NewWidth == Plan.OldWidth) {
        Body()[Index] = Plan.New.Tag;
        Emit(Body(), Plan.At, Plan.New);
        if (Boxes) {
            Store32(FBlock, static_cast<std::uint32_t>(N) | BoxFlag);
        }
        FreeReplacedBox(Plan);
        return;
    }
    Byte* Block;
    try {
        Block = NewBlock(static_cast<std::size_t>(N), HeaderBytes + Plan.NewSize, Boxes);
    } catch (...) {
        FreePlannedBox(Plan);
        throw;
    }
    EmitReplaced(Block + HeaderBytes, Body(), N, Index, Plan);
    FreeReplacedBox(Plan);
    ReleaseBlock();
    FBlock = Block;
}

std::vector<Variant> TRecValuesKx::ToVariants() const {
    return FBlock ? VariantsIn(Body(), Count()) : std::vector<Variant>();
}

// --- TRecValuesPlaceKx ---

TRecValuesPlaceKx::TRecValuesPlaceKx(std::size_t Size) noexcept : FBytes{} {
    Bytes()[0] = static_cast<Byte>(Size < MinSize ? MinSize : (Size > MaxSize ? MaxSize : Size));
}

TRecValuesKx& TRecValuesPlaceKx::Outside() const {
    return *std::launder(reinterpret_cast<TRecValuesKx*>(Bytes() + OutsideAt));
}

int TRecValuesPlaceKx::OutsideCount() const {
    return Outside().Count();
}

Variant TRecValuesPlaceKx::Get(int Index) const {
    return InPlace() ? GetIn(Body(), Bytes()[1] & PlaceCountBits, Index) : Outside().Get(Index);
}

TRecValueRefKx TRecValuesPlaceKx::Ref(int Index) const {
    return InPlace() ? RefIn(Body(), Bytes()[1] & PlaceCountBits, Index) : Outside().Ref(Index);
}

std::vector<Variant> TRecValuesPlaceKx::ToVariants() const {
    return InPlace() ? VariantsIn(Body(), Bytes()[1] & PlaceCountBits) : Outside().ToVariants();
}

// A body rewritten in place is rewritten from a copy of itself, since the values after the one
// written move in either direction.
void TRecValuesPlaceKx::Set(int Index, const Variant& Value) {
    if (!InPlace()) {
        Outside().Set(Index, Value);
        return;
    }
    const int N = Bytes()[1] & PlaceCountBits;
    TReplaceKx Plan = PlanReplace(Body(), N, Index, Value);
    if (PlaceHead + Plan.NewSize > this->Size()) {
        MoveOut();
        Outside().Set(Index, Value);
        return;
    }
    BoxPlanned(Plan, Value);
    if (Plan.New.Tag == TagBoxed) {
        Bytes()[1] |= PlaceBoxFlag;
    }
    if (Plan.TailAsIs) {
        const std::size_t TailAt = Plan.At + Plan.OldWidth;
        std::memmove(Body() + Plan.At + Plan.NewWidth, Body() + TailAt, Plan.OldSize - TailAt);
        Body()[Index] = Plan.New.Tag;
        Emit(Body(), Plan.At, Plan.New);
    } else {
        Byte Old[MaxSize];
        std::memcpy(Old, Body(), Plan.OldSize);
        EmitReplaced(Body(), Old, N, Index, Plan);
    }
    FreeReplacedBox(Plan);
}

void TRecValuesPlaceKx::MoveOut() {
    const int N = Bytes()[1] & PlaceCountBits;
    const bool Boxes = (Bytes()[1] & PlaceBoxFlag) != 0;
    TRecValuesKx Block = TRecValuesKx::TakeBody(Body(), N, OffsetOf(Body(), N, N), Boxes);
    new (Bytes() + OutsideAt) TRecValuesKx(std::move(Block));
    Bytes()[1] = PlaceOutside;
}

bool TRecValuesPlaceKx::TakeIn(TRecValuesKx& Values) {
    const int N = Values.Count();
    const std::size_t BodySize = Values.BodySize();
    if (N > PlaceMaxCount || PlaceHead + BodySize > Size()) {
        return false;
    }
    Reset();
    std::memcpy(Body(), Values.Body(), BodySize);
    Bytes()[1] = static_cast<Byte>(N | (Values.MayHoldBoxes() ? PlaceBoxFlag : 0));
    Values.ReleaseBlock();
    return true;
}

TRecValuesPlaceKx& TRecValuesPlaceKx::operator=(TRecValuesKx&& Values) {
    if (!Values.Exists()) {
        Reset();
    } else if (!TakeIn(Values)) {
        Reset();
        new (Bytes() + OutsideAt) TRecValuesKx(std::move(Values));
        Bytes()[1] = PlaceOutside;
    }
    return *this;
}

// Without boxes the body is copied straight in; with them through a copy, so that a box that
// cannot be made leaves the values as they were.
TRecValuesPlaceKx& TRecValuesPlaceKx::operator=(const TRecValuesKx& Values) {
    const int N = Values.Count();
    if (Values.Exists() && !Values.MayHoldBoxes() && N <= PlaceMaxCount && PlaceHead + Values.BodySize() <= Size()) {
        Reset();
        std::memcpy(Body(), Values.Body(), Values.BodySize());
        Bytes()[1] = static_cast<Byte>(N);
        return *this;
    }
    return *this = TRecValuesKx(Values);
}

void TRecValuesPlaceKx::Assign(const std::vector<Variant>& Values) {
    Assign(TVectorSourceKx(Values));
}

// Encoded straight into the place when the values fit and need no boxes; else through a block.
// Nothing is written before the values are known to fit, so a failure leaves the old ones.
void TRecValuesPlaceKx::Assign(const TRecValuesSourceKx& Values) {
    const TEncodedValuesKx Encoded(Values);
    const int N = Encoded.Count();
    if (Encoded.Boxes() || N > PlaceMaxCount || PlaceHead + Encoded.BodySize() > Size()) {
        *this = TRecValuesKx(Values);
        return;
    }
    Reset();
    Byte* Target = Body();
    std::size_t At = static_cast<std::size_t>(N);
    for (int I = 0; I < N; ++I) {
        const TSizedKx& Item = Encoded[I];
        Target[I] = Item.Value.Tag;
        EmitSized(Target, At, Item.Value, Item.Width);
        At += Item.Width;
    }
    Bytes()[1] = static_cast<Byte>(N);
}

void TRecValuesPlaceKx::AssignNulls(int Count) {
    const std::size_t N = static_cast<std::size_t>(Count < 0 ? 0 : Count);
    if (N > PlaceMaxCount || PlaceHead + N > Size()) {
        *this = TRecValuesKx(Count);
        return;
    }
    Reset();
    std::memset(Body(), varNull, N);
    Bytes()[1] = static_cast<Byte>(N);
}

TRecValuesKx TRecValuesPlaceKx::Copy() const {
    if (!InPlace()) {
        return Outside();
    }
    const int N = Bytes()[1] & PlaceCountBits;
    return TRecValuesKx::CopyOfBody(Body(), N, OffsetOf(Body(), N, N), (Bytes()[1] & PlaceBoxFlag) != 0);
}

void TRecValuesPlaceKx::Reset() noexcept {
    if (!InPlace()) {
        Outside().~TRecValuesKx();
    } else if (Bytes()[1] & PlaceBoxFlag) {
        FreeBoxes(Body(), Bytes()[1] & PlaceCountBits);
    }
    Bytes()[1] = 0;
}

std::size_t TRecValuesPlaceKx::SizeNeeded() const {
    if (InPlace()) {
        const int N = Bytes()[1] & PlaceCountBits;
        return PlaceHead + OffsetOf(Body(), N, N);
    }
    const TRecValuesKx& Block = Outside();
    return Block.Count() > PlaceMaxCount ? MaxSize + 1 : PlaceHead + Block.BodySize();
}

} // namespace kx
