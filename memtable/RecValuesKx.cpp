// RecValuesKx.cpp: the layout of a value block. See the header for what a block holds.
#include "memtable/RecValuesKx.h"

#include "memtable/SlabPoolKx.h"

#include "platform/rtl/Encoding.h"

#include <cstring>
#include <new>

namespace kx {

namespace {

constexpr Byte TagFirstOwn = TRecValuesKx::FirstOwnTag;
constexpr Byte TagAnsiLong = 0x40;  // slot: where in the block's text area, and how many bytes
constexpr Byte TagWideLong = 0x41;  // slot: where in the block's text area, and how many units
constexpr Byte TagBoxed = 0x42;     // slot: a Variant of its own
constexpr Byte TagAnsiShort = 0x50; // + length 0..8, the bytes in the slot
constexpr Byte TagWideShort = 0x60; // + length 0..4, the units in the slot
constexpr std::size_t AnsiInline = sizeof(UInt64);
constexpr std::size_t WideInline = sizeof(UInt64) / sizeof(Char);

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

bool IsLongText(Byte Tag) {
    return Tag == TagAnsiLong || Tag == TagWideLong;
}

// A long text's slot: its offset from the block's start in the low half, its length in the high.
UInt64 TextSlot(std::size_t Offset, std::size_t Length) {
    return static_cast<UInt64>(Offset) | (static_cast<UInt64>(Length) << 32);
}
std::size_t TextOffset(UInt64 Slot) {
    return static_cast<std::size_t>(Slot & 0xFFFFFFFFu);
}
std::size_t TextLength(UInt64 Slot) {
    return static_cast<std::size_t>(Slot >> 32);
}
std::size_t TextBytes(Byte Tag, UInt64 Slot) {
    return TextLength(Slot) * (Tag == TagWideLong ? sizeof(Char) : 1);
}

template <class T> T* SlotPointer(UInt64 Slot) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(Slot));
}

UInt64 PointerSlot(const void* P) {
    return static_cast<UInt64>(reinterpret_cast<std::uintptr_t>(P));
}

// The header word: the number of values in the low half, the block's size in bytes in the high.
UInt64 Header(std::size_t Count, std::size_t Size) {
    return static_cast<UInt64>(Count) | (static_cast<UInt64>(Size) << 32);
}
std::size_t BlockSize(const Byte* Block) {
    UInt64 H;
    std::memcpy(&H, Block, sizeof H);
    return static_cast<std::size_t>(H >> 32);
}
// Where the texts start: after the slots and the tags, aligned for UTF-16 units.
std::size_t TextAreaStart(std::size_t Count) {
    return (sizeof(UInt64) * (1 + Count) + Count + 1) & ~std::size_t{1};
}

Byte* NewBlock(std::size_t Count, std::size_t TextArea) {
    const std::size_t SlotsEnd = sizeof(UInt64) * (1 + Count);
    const std::size_t Size = TextAreaStart(Count) + TextArea;
    if (Count > 0xFFFFFFFFu || Size > 0xFFFFFFFFu) {
        throw std::bad_alloc();
    }
    auto* Block = static_cast<Byte*>(SlabAllocateKx(Size));
    const UInt64 H = Header(Count, Size);
    std::memcpy(Block, &H, sizeof H);
    std::memset(Block + sizeof(UInt64), 0, Count * sizeof(UInt64));
    std::memset(Block + SlotsEnd, varNull, Count);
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

TRecValuesKx::TRecValuesKx(int Count) : FBlock(NewBlock(static_cast<std::size_t>(Count < 0 ? 0 : Count), 0)) {}

TRecValuesKx::TRecValuesKx(const std::vector<Variant>& Values) : FBlock(NewBlock(Values.size(), 0)) {
    for (std::size_t I = 0; I < Values.size(); ++I) {
        Set(static_cast<int>(I), Values[I]);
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
    const int N = Count();
    int Copied = 0;
    try {
        for (; Copied < N; ++Copied) {
            if (Tags()[Copied] == TagBoxed) {
                Slots()[Copied] = PointerSlot(new Variant(*SlotPointer<const Variant>(Slots()[Copied])));
            }
        }
    } catch (...) {
        for (int I = Copied; I < N; ++I) {
            Tags()[I] = varNull; // still the other block's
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
    const int N = Count();
    for (int I = 0; I < N; ++I) {
        if (Tags()[I] == TagBoxed) {
            delete SlotPointer<Variant>(Slots()[I]);
        }
    }
    SlabFreeKx(FBlock, BlockSize(FBlock));
    FBlock = nullptr;
}

TRecValueRefKx TRecValuesKx::Ref(int Index) const {
    TRecValueRefKx Result;
    const Byte Tag = Tags()[Index];
    const UInt64& Slot = Slots()[Index];
    if (Tag < TagFirstOwn) {
        Result.Type = Tag;
        Result.Bits = Slot;
    } else if (Tag == TagBoxed) {
        Result.Boxed = SlotPointer<const Variant>(Slot);
        Result.Type = Result.Boxed->VarType();
    } else if (IsLongText(Tag)) {
        Result.Length = TextLength(Slot);
        if (Tag == TagAnsiLong) {
            Result.Type = varString;
            Result.Ansi = reinterpret_cast<const AnsiChar*>(FBlock + TextOffset(Slot));
        } else {
            Result.Type = varUString;
            Result.Wide = reinterpret_cast<const Char*>(FBlock + TextOffset(Slot));
        }
    } else if (Tag >= TagWideShort) {
        Result.Type = varUString;
        Result.Length = Tag - TagWideShort;
        Result.Wide = reinterpret_cast<const Char*>(&Slot);
    } else {
        Result.Type = varString;
        Result.Length = Tag - TagAnsiShort;
        Result.Ansi = reinterpret_cast<const AnsiChar*>(&Slot);
    }
    return Result;
}

// A long text goes into the block's text area, so writing one, or writing over one, makes the
// block anew with its texts packed; every other write stays in place.
void TRecValuesKx::Set(int Index, const Variant& Value) {
    const TVarType Type = Value.VarType();
    Byte Tag;
    UInt64 Slot = 0;
    const void* Text = nullptr;
    std::size_t TextLen = 0;
    if (IsPayloadType(Type)) {
        Tag = static_cast<Byte>(Type);
        Slot = Value.RawBits();
    } else if (Type == varString) {
        const AnsiString& Ansi = Value.AnsiRef();
        if (Ansi.size() <= AnsiInline) {
            Tag = static_cast<Byte>(TagAnsiShort + Ansi.size());
            std::memcpy(&Slot, Ansi.data(), Ansi.size());
        } else {
            Tag = TagAnsiLong;
            Text = Ansi.data();
            TextLen = Ansi.size();
        }
    } else if (Type == varUString) {
        const String& Wide = Value.StringRef();
        if (Wide.size() <= WideInline) {
            Tag = static_cast<Byte>(TagWideShort + Wide.size());
            std::memcpy(&Slot, Wide.data(), Wide.size() * sizeof(Char));
        } else {
            Tag = TagWideLong;
            Text = Wide.data();
            TextLen = Wide.size();
        }
    } else {
        Tag = TagBoxed;
        Slot = PointerSlot(new Variant(Value));
    }
    const Byte OldTag = Tags()[Index];
    if (!Text && !IsLongText(OldTag)) {
        if (OldTag == TagBoxed) {
            delete SlotPointer<Variant>(Slots()[Index]);
        }
        Tags()[Index] = Tag;
        Slots()[Index] = Slot;
        return;
    }
    Rebuild(Index, Tag, Slot, Text, TextLen);
}

void TRecValuesKx::Rebuild(int Index, Byte Tag, UInt64 Slot, const void* Text, std::size_t TextLen) {
    const int N = Count();
    const std::size_t NewTextBytes = TextLen * (Tag == TagWideLong ? sizeof(Char) : 1);
    std::size_t TextArea = 0;
    for (int I = 0; I < N; ++I) {
        const std::size_t Bytes =
            I == Index ? NewTextBytes : (IsLongText(Tags()[I]) ? TextBytes(Tags()[I], Slots()[I]) : 0);
        TextArea += (Bytes + 1) & ~std::size_t{1};
    }
    Byte* Block;
    try {
        Block = NewBlock(static_cast<std::size_t>(N), TextArea);
    } catch (...) {
        if (Tag == TagBoxed) {
            delete SlotPointer<Variant>(Slot);
        }
        throw;
    }
    auto* NewSlots = reinterpret_cast<UInt64*>(Block + sizeof(UInt64));
    Byte* NewTags = Block + sizeof(UInt64) * (1 + static_cast<std::size_t>(N));
    std::size_t At = TextAreaStart(static_cast<std::size_t>(N));
    for (int I = 0; I < N; ++I) {
        const Byte OldTag = Tags()[I];
        const UInt64 OldSlot = Slots()[I];
        if (I == Index) {
            if (OldTag == TagBoxed) {
                delete SlotPointer<Variant>(OldSlot);
            }
            NewTags[I] = Tag;
            if (Text) {
                std::memcpy(Block + At, Text, NewTextBytes);
                NewSlots[I] = TextSlot(At, TextLen);
                At += (NewTextBytes + 1) & ~std::size_t{1};
            } else {
                NewSlots[I] = Slot;
            }
        } else if (IsLongText(OldTag)) {
            const std::size_t Bytes = TextBytes(OldTag, OldSlot);
            std::memcpy(Block + At, FBlock + TextOffset(OldSlot), Bytes);
            NewTags[I] = OldTag;
            NewSlots[I] = TextSlot(At, TextLength(OldSlot));
            At += (Bytes + 1) & ~std::size_t{1};
        } else {
            NewTags[I] = OldTag;
            NewSlots[I] = OldSlot; // a boxed value changes blocks with its pointer
        }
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
