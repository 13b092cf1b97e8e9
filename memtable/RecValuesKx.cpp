// RecValuesKx.cpp: the layout of a value block. See the header for what a block holds.
#include "memtable/RecValuesKx.h"

#include "platform/rtl/Encoding.h"

#include <cstring>
#include <new>

namespace kx {

namespace {

constexpr Byte TagFirstOwn = TRecValuesKx::FirstOwnTag;
constexpr Byte TagAnsiLong = 0x40;  // slot: a TTextBlock of bytes
constexpr Byte TagWideLong = 0x41;  // slot: a TTextBlock of UTF-16 units
constexpr Byte TagBoxed = 0x42;     // slot: a Variant of its own
constexpr Byte TagAnsiShort = 0x50; // + length 0..7, the bytes in the slot
constexpr Byte TagWideShort = 0x60; // + length 0..3, the units in the slot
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

// A long text: its length, then its code units.
struct TTextBlock {
    std::uint32_t Length;
    // the units follow
};

template <class Unit> TTextBlock* NewText(const Unit* Data, std::size_t Length) {
    auto* Block = static_cast<TTextBlock*>(::operator new(sizeof(TTextBlock) + Length * sizeof(Unit)));
    Block->Length = static_cast<std::uint32_t>(Length);
    std::memcpy(Block + 1, Data, Length * sizeof(Unit));
    return Block;
}

template <class T> T* SlotPointer(UInt64 Slot) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(Slot));
}

UInt64 PointerSlot(const void* P) {
    return static_cast<UInt64>(reinterpret_cast<std::uintptr_t>(P));
}

Byte* NewBlock(std::size_t Count) {
    const std::size_t SlotsEnd = sizeof(UInt64) * (1 + Count);
    auto* Block = static_cast<Byte*>(::operator new(SlotsEnd + Count));
    const UInt64 Count64 = Count;
    std::memcpy(Block, &Count64, sizeof Count64);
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

TRecValuesKx::TRecValuesKx(int Count) : FBlock(NewBlock(static_cast<std::size_t>(Count < 0 ? 0 : Count))) {}

TRecValuesKx::TRecValuesKx(const std::vector<Variant>& Values) : FBlock(NewBlock(Values.size())) {
    for (std::size_t I = 0; I < Values.size(); ++I) {
        Set(static_cast<int>(I), Values[I]);
    }
}

TRecValuesKx::TRecValuesKx(const TRecValuesKx& Other) {
    if (!Other.FBlock) {
        return;
    }
    const int N = Other.Count();
    FBlock = NewBlock(static_cast<std::size_t>(N));
    for (int I = 0; I < N; ++I) {
        const Byte Tag = Other.Tags()[I];
        const UInt64 Slot = Other.Slots()[I];
        if (Tag == TagAnsiLong) {
            const auto* Text = SlotPointer<const TTextBlock>(Slot);
            Slots()[I] = PointerSlot(NewText(reinterpret_cast<const AnsiChar*>(Text + 1), Text->Length));
        } else if (Tag == TagWideLong) {
            const auto* Text = SlotPointer<const TTextBlock>(Slot);
            Slots()[I] = PointerSlot(NewText(reinterpret_cast<const Char*>(Text + 1), Text->Length));
        } else if (Tag == TagBoxed) {
            Slots()[I] = PointerSlot(new Variant(*SlotPointer<const Variant>(Slot)));
        } else {
            Slots()[I] = Slot;
        }
        Tags()[I] = Tag;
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
        ClearSlot(I);
    }
    ::operator delete(FBlock);
    FBlock = nullptr;
}

void TRecValuesKx::ClearSlot(int Index) noexcept {
    const Byte Tag = Tags()[Index];
    UInt64& Slot = Slots()[Index];
    if (Tag == TagAnsiLong || Tag == TagWideLong) {
        ::operator delete(SlotPointer<TTextBlock>(Slot));
    } else if (Tag == TagBoxed) {
        delete SlotPointer<Variant>(Slot);
    }
    Tags()[Index] = varEmpty;
    Slot = 0;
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
    } else if (Tag == TagAnsiLong || Tag == TagWideLong) {
        const auto* Text = SlotPointer<const TTextBlock>(Slot);
        Result.Length = Text->Length;
        if (Tag == TagAnsiLong) {
            Result.Type = varString;
            Result.Ansi = reinterpret_cast<const AnsiChar*>(Text + 1);
        } else {
            Result.Type = varUString;
            Result.Wide = reinterpret_cast<const Char*>(Text + 1);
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

void TRecValuesKx::Set(int Index, const Variant& Value) {
    const TVarType Type = Value.VarType();
    // Made before the old value goes, so that a failure leaves the old value in place.
    Byte Tag;
    UInt64 Slot = 0;
    if (IsPayloadType(Type)) {
        Tag = static_cast<Byte>(Type);
        Slot = Value.RawBits();
    } else if (Type == varString) {
        const AnsiString& Text = Value.AnsiRef();
        if (Text.size() <= AnsiInline) {
            Tag = static_cast<Byte>(TagAnsiShort + Text.size());
            std::memcpy(&Slot, Text.data(), Text.size());
        } else {
            Tag = TagAnsiLong;
            Slot = PointerSlot(NewText(Text.data(), Text.size()));
        }
    } else if (Type == varUString) {
        const String& Text = Value.StringRef();
        if (Text.size() <= WideInline) {
            Tag = static_cast<Byte>(TagWideShort + Text.size());
            std::memcpy(&Slot, Text.data(), Text.size() * sizeof(Char));
        } else {
            Tag = TagWideLong;
            Slot = PointerSlot(NewText(Text.data(), Text.size()));
        }
    } else {
        Tag = TagBoxed;
        Slot = PointerSlot(new Variant(Value));
    }
    ClearSlot(Index);
    Tags()[Index] = Tag;
    Slots()[Index] = Slot;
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
