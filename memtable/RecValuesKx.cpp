// RecValuesKx.cpp: the layout of a value block. See the header for what a block holds.
#include "memtable/RecValuesKx.h"

#include "memtable/SlabPoolKx.h"

#include "platform/rtl/Encoding.h"

#include <cstring>
#include <new>

namespace kx {

namespace {

// A payload kind's tag: the Variant type in the low bits, the payload's width code above it.
constexpr Byte TypeBits = 0x1F;
constexpr int WidthShift = 5;
constexpr std::size_t PayloadWidths[4] = {0, 1, 4, 8}; // read back sign-extended to 8 bytes

constexpr Byte TagFirstOwn = TRecValuesKx::FirstOwnTag;
constexpr Byte TagAnsi = 0x80;     // 1-byte length, the bytes
constexpr Byte TagAnsiLong = 0x81; // 4-byte length, the bytes
constexpr Byte TagWide = 0x82;     // 1-byte length, a pad byte when needed to align, the units
constexpr Byte TagWideLong = 0x83; // 4-byte length, a pad byte when needed to align, the units
constexpr Byte TagBoxed = 0x84;    // a pointer to a Variant of its own

constexpr std::size_t HeaderBytes = 2 * sizeof(std::uint32_t); // count (and the box flag), size
constexpr std::uint32_t BoxFlag = 0x80000000u;
constexpr std::size_t ShortTextMax = 0xFF;

bool IsPayloadType(TVarType Type) {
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

std::uint32_t Load32(const Byte* At) {
    std::uint32_t Value;
    std::memcpy(&Value, At, sizeof Value);
    return Value;
}

void Store32(Byte* At, std::uint32_t Value) {
    std::memcpy(At, &Value, sizeof Value);
}

// One value as a block keeps it: the tag, the payload bits of a number or the pointer of a boxed
// value, or where a text's units are and how many.
struct TEncodedKx {
    Byte Tag = varNull;
    UInt64 Bits = 0;
    const void* Text = nullptr;
    std::size_t Length = 0;
};

bool IsWide(Byte Tag) {
    return Tag == TagWide || Tag == TagWideLong;
}

std::size_t LengthBytes(Byte Tag) {
    return Tag == TagAnsi || Tag == TagWide ? 1 : sizeof(std::uint32_t);
}

// Wide units start at an even offset (the block itself is aligned).
std::size_t Padding(Byte Tag, std::size_t At) {
    return IsWide(Tag) ? (At + LengthBytes(Tag)) & 1 : 0;
}

std::size_t WidthAt(const TEncodedKx& Value, std::size_t At) {
    if (Value.Tag < TagFirstOwn) {
        return PayloadWidths[Value.Tag >> WidthShift];
    }
    if (Value.Tag == TagBoxed) {
        return sizeof(UInt64);
    }
    return LengthBytes(Value.Tag) + Padding(Value.Tag, At) + Value.Length * (IsWide(Value.Tag) ? sizeof(Char) : 1);
}

// The width of the stored value at At, read from the block.
std::size_t StoredWidth(const Byte* Block, Byte Tag, std::size_t At) {
    if (Tag < TagFirstOwn) {
        return PayloadWidths[Tag >> WidthShift];
    }
    if (Tag == TagBoxed) {
        return sizeof(UInt64);
    }
    const std::size_t Length = LengthBytes(Tag) == 1 ? Block[At] : Load32(Block + At);
    return LengthBytes(Tag) + Padding(Tag, At) + Length * (IsWide(Tag) ? sizeof(Char) : 1);
}

TEncodedKx Decode(const Byte* Block, Byte Tag, std::size_t At) {
    TEncodedKx Result;
    Result.Tag = Tag;
    if (Tag < TagFirstOwn) {
        const std::size_t Width = PayloadWidths[Tag >> WidthShift];
        if (Width == 1) {
            Result.Bits = static_cast<UInt64>(static_cast<Int64>(static_cast<signed char>(Block[At])));
        } else if (Width == 4) {
            Result.Bits = static_cast<UInt64>(static_cast<Int64>(static_cast<std::int32_t>(Load32(Block + At))));
        } else if (Width == 8) {
            std::memcpy(&Result.Bits, Block + At, sizeof Result.Bits);
        }
    } else if (Tag == TagBoxed) {
        std::memcpy(&Result.Bits, Block + At, sizeof Result.Bits);
    } else {
        Result.Length = LengthBytes(Tag) == 1 ? Block[At] : Load32(Block + At);
        Result.Text = Block + At + LengthBytes(Tag) + Padding(Tag, At);
    }
    return Result;
}

// Writes the value at At; answers its width.
std::size_t Emit(Byte* Block, std::size_t At, const TEncodedKx& Value) {
    const std::size_t Width = WidthAt(Value, At);
    if (Value.Tag < TagFirstOwn || Value.Tag == TagBoxed) {
        std::memcpy(Block + At, &Value.Bits, Width); // the low bytes: x86 and the like are little-endian
        return Width;
    }
    if (LengthBytes(Value.Tag) == 1) {
        Block[At] = static_cast<Byte>(Value.Length);
    } else {
        Store32(Block + At, static_cast<std::uint32_t>(Value.Length));
    }
    const std::size_t TextAt = At + LengthBytes(Value.Tag) + Padding(Value.Tag, At);
    std::memmove(Block + TextAt, Value.Text, Value.Length * (IsWide(Value.Tag) ? sizeof(Char) : 1));
    return Width;
}

Byte PayloadTag(TVarType Type, UInt64 Bits) {
    const auto Signed = static_cast<Int64>(Bits);
    Byte Code = 3;
    if (Bits == 0) {
        Code = 0;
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

// Boxed values are made by the caller once it knows the block will take them.
TEncodedKx Encode(const Variant& Value) {
    TEncodedKx Result;
    const TVarType Type = Value.VarType();
    if (IsPayloadType(Type)) {
        Result.Bits = Value.RawBits();
        Result.Tag = PayloadTag(Type, Result.Bits);
    } else if (Type == varString) {
        EncodeText(Result, Value.AnsiRef(), TagAnsi, TagAnsiLong);
    } else if (Type == varUString) {
        EncodeText(Result, Value.StringRef(), TagWide, TagWideLong);
    } else {
        Result.Tag = TagBoxed;
    }
    return Result;
}

template <class T> T* BoxOf(UInt64 Bits) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(Bits));
}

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
    return Variant::FromRawBits(Type, Bits);
}

void TRecValueRefKx::AssignTo(Variant& Into) const {
    if (Type == varString) {
        Into.AssignText(Ansi, Length);
    } else if (Type == varUString) {
        Into.AssignText(Wide, Length);
    } else {
        Into = ToVariant();
    }
}

// Count Nulls: a tag each and no payload.
TRecValuesKx::TRecValuesKx(int Count) {
    const std::size_t N = static_cast<std::size_t>(Count < 0 ? 0 : Count);
    FBlock = NewBlock(N, HeaderBytes + N, false);
    std::memset(Tags(), varNull, N);
}

// In one pass: a block made anew for each value would be made as many times as there are values.
TRecValuesKx::TRecValuesKx(const std::vector<Variant>& Values) {
    const std::size_t N = Values.size();
    std::vector<TEncodedKx> Encoded;
    Encoded.reserve(N);
    std::size_t Size = HeaderBytes + N;
    for (const Variant& Value : Values) {
        Encoded.push_back(Encode(Value));
        Size += WidthAt(Encoded.back(), Size);
    }
    FBlock = NewBlock(N, Size, false);
    std::size_t At = HeaderBytes + N;
    for (std::size_t I = 0; I < N; ++I) {
        Tags()[I] = varNull; // until its value is in: a box that fails to be made leaves a valid block
    }
    std::memset(FBlock + At, 0, Size - At);
    try {
        for (std::size_t I = 0; I < N; ++I) {
            TEncodedKx& Value = Encoded[I];
            if (Value.Tag == TagBoxed) {
                Value.Bits = static_cast<UInt64>(reinterpret_cast<std::uintptr_t>(new Variant(Values[I])));
                Store32(FBlock, static_cast<std::uint32_t>(N) | BoxFlag);
            }
            Tags()[I] = Value.Tag;
            At += Emit(FBlock, At, Value);
        }
    } catch (...) {
        Reset();
        throw;
    }
}

// Texts travel with the bytes; only boxed values need copies of their own.
TRecValuesKx::TRecValuesKx(const TRecValuesKx& Other) {
    if (!Other.FBlock) {
        return;
    }
    const std::size_t Size = BlockSize(Other.FBlock);
    FBlock = static_cast<Byte*>(SlabAllocateKx(Size));
    std::memcpy(FBlock, Other.FBlock, Size);
    if (!MayHoldBoxes()) {
        return;
    }
    const int N = Count();
    int Copied = 0;
    std::size_t At = HeaderBytes + static_cast<std::size_t>(N);
    try {
        for (; Copied < N; ++Copied) {
            const Byte Tag = Tags()[Copied];
            if (Tag == TagBoxed) {
                UInt64 Bits;
                std::memcpy(&Bits, FBlock + At, sizeof Bits);
                Bits = static_cast<UInt64>(reinterpret_cast<std::uintptr_t>(new Variant(*BoxOf<const Variant>(Bits))));
                std::memcpy(FBlock + At, &Bits, sizeof Bits);
            }
            At += StoredWidth(FBlock, Tag, At);
        }
    } catch (...) {
        for (int I = Copied; I < N; ++I) {
            if (Tags()[I] == TagBoxed) {
                Tags()[I] = PayloadTag(varNull, 0) | (3 << WidthShift); // still the other block's: 8 bytes, not freed
            }
        }
        Reset();
        throw;
    }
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
        const int N = Count();
        std::size_t At = HeaderBytes + static_cast<std::size_t>(N);
        for (int I = 0; I < N; ++I) {
            const Byte Tag = Tags()[I];
            if (Tag == TagBoxed) {
                delete BoxOf<Variant>(Decode(FBlock, Tag, At).Bits);
            }
            At += StoredWidth(FBlock, Tag, At);
        }
    }
    SlabFreeKx(FBlock, BlockSize(FBlock));
    FBlock = nullptr;
}

std::size_t TRecValuesKx::OffsetOf(int Index) const {
    std::size_t At = HeaderBytes + static_cast<std::size_t>(Count());
    const Byte* TagList = Tags();
    for (int I = 0; I < Index; ++I) {
        const Byte Tag = TagList[I];
        At += Tag < TagFirstOwn ? PayloadWidths[Tag >> WidthShift] : StoredWidth(FBlock, Tag, At);
    }
    return At;
}

Variant TRecValuesKx::Get(int Index) const {
    const Byte Tag = Tags()[Index];
    if (Tag < TagFirstOwn) {
        return Variant::FromRawBits(Tag & TypeBits, Decode(FBlock, Tag, OffsetOf(Index)).Bits);
    }
    return Ref(Index).ToVariant();
}

TRecValueRefKx TRecValuesKx::Ref(int Index) const {
    TRecValueRefKx Result;
    const Byte Tag = Tags()[Index];
    const TEncodedKx Value = Decode(FBlock, Tag, OffsetOf(Index));
    if (Tag < TagFirstOwn) {
        Result.Type = Tag & TypeBits;
        Result.Bits = Value.Bits;
    } else if (Tag == TagBoxed) {
        Result.Boxed = BoxOf<const Variant>(Value.Bits);
        Result.Type = Result.Boxed->VarType();
    } else if (IsWide(Tag)) {
        Result.Type = varUString;
        Result.Wide = static_cast<const Char*>(Value.Text);
        Result.Length = Value.Length;
    } else {
        Result.Type = varString;
        Result.Ansi = static_cast<const AnsiChar*>(Value.Text);
        Result.Length = Value.Length;
    }
    return Result;
}

// A value of the same width is written in place; any other makes the block anew, the values after
// it moved (a wide text's padding may change with its place).
void TRecValuesKx::Set(int Index, const Variant& Value) {
    TEncodedKx New = Encode(Value);
    const std::size_t At = OffsetOf(Index);
    const Byte OldTag = Tags()[Index];
    const TEncodedKx Old = Decode(FBlock, OldTag, At);
    const std::size_t OldWidth = StoredWidth(FBlock, OldTag, At);
    const std::size_t NewWidth = WidthAt(New, At);
    const int N = Count();
    std::size_t Size = BlockSize(FBlock);
    if (NewWidth != OldWidth) {
        Size = At + NewWidth;
        std::size_t OldAt = At + OldWidth;
        for (int I = Index + 1; I < N; ++I) {
            const TEncodedKx Next = Decode(FBlock, Tags()[I], OldAt);
            OldAt += StoredWidth(FBlock, Tags()[I], OldAt);
            Size += WidthAt(Next, Size);
        }
    }
    const bool Boxes = MayHoldBoxes() || New.Tag == TagBoxed;
    Byte* Block = NewWidth == OldWidth ? FBlock : NewBlock(static_cast<std::size_t>(N), Size, Boxes);
    if (New.Tag == TagBoxed) {
        try {
            New.Bits = static_cast<UInt64>(reinterpret_cast<std::uintptr_t>(new Variant(Value)));
        } catch (...) {
            if (Block != FBlock) {
                SlabFreeKx(Block, Size);
            }
            throw;
        }
    }
    if (OldTag == TagBoxed) {
        delete BoxOf<Variant>(Old.Bits);
    }
    if (Block == FBlock) {
        Tags()[Index] = New.Tag;
        Emit(FBlock, At, New);
        if (Boxes) {
            Store32(FBlock, static_cast<std::uint32_t>(N) | BoxFlag);
        }
        return;
    }
    std::memcpy(Block + HeaderBytes, Tags(), static_cast<std::size_t>(N));
    std::memcpy(Block + HeaderBytes + N, FBlock + HeaderBytes + N, At - HeaderBytes - N);
    Block[HeaderBytes + static_cast<std::size_t>(Index)] = New.Tag;
    std::size_t NewAt = At + Emit(Block, At, New);
    std::size_t OldAt = At + OldWidth;
    for (int I = Index + 1; I < N; ++I) {
        const TEncodedKx Next = Decode(FBlock, Tags()[I], OldAt);
        OldAt += StoredWidth(FBlock, Tags()[I], OldAt);
        NewAt += Emit(Block, NewAt, Next);
    }
    SlabFreeKx(FBlock, BlockSize(FBlock));
    FBlock = Block;
}

std::vector<Variant> TRecValuesKx::ToVariants() const {
    std::vector<Variant> Result;
    const int N = Count();
    Result.reserve(static_cast<std::size_t>(N));
    for (int I = 0; I < N; ++I) {
        Result.push_back(Get(I));
    }
    return Result;
}

} // namespace kx
