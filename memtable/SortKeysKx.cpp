// SortKeysKx.cpp: key columns copied out of the records and the sort over them. See the header for
// the order.
//
// Each record has an entry: its row (place in Recs) and the key of the level being sorted. A level
// is a term and, for a text, a depth: the key holds the code units from the depth on, four of them
// (eight when no text of the term has a unit above 0xFF), zero where the text has ended. A range of
// entries that tie on everything before its level is sorted by that key, stably (by radix, see
// RadixSort); each run of equal keys then goes on to the next level: the same text one key deeper
// while a text of the run goes on, else the next term. Records without a value (Null, Unassigned)
// are put apart before a term's first level: they tie with each other, and go before the values
// (after them descending). A range of few entries is sorted at once by comparing its rows'
// remaining keys whole, which costs less than more passes over its keys. Every step but that one
// keeps the order of equal keys, and the entries start in row order, so when every term ties the
// records are still in row order: their list order when Recs were in list order, else they are put
// in list order then.
#include "memtable/SortKeysKx.h"

#include "memtable/MemoryRecordKx.h"

#include "gridbase/OrderByListKx.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Variant.h"
#include "platform/sys/LargeBlock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace kx {
namespace {

enum class TKeyKind : std::uint8_t { None, Int, Float, Text };

TKeyKind KindOfValue(TVarType Type) {
    if (VarTypeIsInteger(Type)) {
        return TKeyKind::Int;
    }
    switch (Type) {
    case varSingle:
    case varDouble:
    case varDate:
        return TKeyKind::Float;
    case varOleStr:
    case varUString:
    case varString:
        return TKeyKind::Text;
    default:
        return TKeyKind::None;
    }
}

constexpr std::uint64_t SignBit = std::uint64_t(1) << 63;
// Code units of a text in one key, the first in the top bits: 16 bits each, or 8 bits each when
// no text of the column has a unit above 0xFF.
constexpr std::size_t WideUnitsPerKey = 4;
constexpr std::size_t NarrowUnitsPerKey = 8;
// Ranges up to this size are sorted by comparing their rows' keys.
constexpr std::size_t FewEntries = 48;
// Ranges from this size are sorted by their keys' bytes rather than by comparisons.
constexpr std::size_t ManyEntries = 1024;
// Ranges from this size are first put in buckets by one byte (their entries fill a megabyte).
constexpr std::size_t CachedEntries = 65536;

// An integer as a 64-bit key whose unsigned order is the integers' order.
std::uint64_t IntImage(Int64 Value) {
    return static_cast<std::uint64_t>(Value) ^ SignBit;
}

// The same for a floating number. -0 and 0 are equal numbers, so they get one image; every NaN gets
// the one image above +Inf, as NaN orders after every number.
std::uint64_t FloatImage(double Value) {
    if (std::isnan(Value)) {
        return ~std::uint64_t(0);
    }
    const auto Bits = std::bit_cast<std::uint64_t>(Value == 0 ? 0.0 : Value);
    return (Bits & SignBit) != 0 ? ~Bits : Bits | SignBit;
}

// All of a sort's keys and entries in one block, made once and handed out in parts, unwritten. The
// parts go together, so the allocator gets one block back to reuse (parts of their own would be
// given back to the system between sorts, and faulted in again). A million rows' entries span
// thousands of pages: the block is a large block, in huge pages where the system offers them.
class TScratchKx {
public:
    static constexpr std::size_t Align = 64;

    // Room for Bytes in at most Parts parts.
    TScratchKx(std::size_t Bytes, std::size_t Parts);
    TScratchKx(const TScratchKx&) = delete;
    TScratchKx& operator=(const TScratchKx&) = delete;
    ~TScratchKx() { FreeLargeBlockKx(FBlock); }

    // Count elements of a plain type, within the room asked for.
    template <class T> T* Take(std::size_t Count) {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>);
        const std::size_t At = (FUsed + Align - 1) / Align * Align;
        assert(At + Count * sizeof(T) <= FSize && "a sort took more scratch than it asked for");
        FUsed = At + Count * sizeof(T);
        return reinterpret_cast<T*>(FBlock + At);
    }

private:
    std::byte* FBlock = nullptr;
    std::size_t FSize = 0;
    std::size_t FUsed = 0;
};

TScratchKx::TScratchKx(std::size_t Bytes, std::size_t Parts)
    : FBlock(static_cast<std::byte*>(AllocateLargeBlockKx(Bytes + Parts * Align))),
      FSize(LargeBlockRoomKx(Bytes + Parts * Align)) {}

// Plain, so that a million of them are made without being written twice.
struct TSortEntryKx {
    std::uint64_t Key;    // of the level being sorted; its unsigned order is the sort order
    std::uint32_t Row;    // place in Recs
    std::uint32_t Length; // a text key's text length in code units
};

// The UTF-16 code unit of each byte of the platform's 8-bit code page, as a text reads.
const std::array<Char, 256>& AnsiUnits() {
    static const std::array<Char, 256> Units = [] {
        std::array<AnsiChar, 256> Bytes{};
        for (std::size_t B = 0; B < Bytes.size(); ++B) {
            Bytes[B] = static_cast<AnsiChar>(B);
        }
        const String Text = AnsiToString(Bytes.data(), Bytes.size());
        std::array<Char, 256> Result{};
        std::copy(Text.begin(), Text.end(), Result.begin());
        return Result;
    }();
    return Units;
}

// A text where its record keeps it: 8-bit or UTF-16 code units.
struct TTextRefKx {
    const void* Data;
    std::uint32_t Length;
    bool Wide;
};

// One term's keys by row: numbers as their images, texts read where their records keep them (the
// records are not written while a sort runs). Rows are added in order, each once.
class TKeyColumnKx {
public:
    // Rows * (sizeof(TTextRefKx) + 1) bytes of Scratch at most, in two parts.
    TKeyColumnKx(bool ADesc, std::size_t Rows, TScratchKx& Scratch) : FScratch(&Scratch), FRows(Rows), FDesc(ADesc) {}

    // False when the value does not fit the column.
    bool Add(const TRecValueRefKx& Value, bool CaseIns);
    bool IsText() const { return FKind == TKeyKind::Text; }
    bool Desc() const { return FDesc; }
    bool AnyMissing() const { return FMissing != nullptr; }
    bool Missing(std::uint32_t Row) const { return FMissing && FMissing[Row] != 0; }
    std::uint32_t LengthOf(std::uint32_t Row) const { return FTexts[Row].Length; }
    std::size_t UnitsPerKey() const { return FNarrow ? NarrowUnitsPerKey : WideUnitsPerKey; }
    // The key of a row with a value, descending folded in; Depth counts a text's code units.
    std::uint64_t KeyOf(std::uint32_t Row, std::size_t Depth) const;
    // -1, 0 or 1 in sort order; texts from Depth on, where the two are known to agree before it.
    int Compare(std::uint32_t A, std::uint32_t B, std::size_t Depth) const;

private:
    void SetKind(TKeyKind Kind, bool Dates);
    void AddMissing();
    bool AddText(const TRecValueRefKx& Value);
    Char UnitAt(const TTextRefKx& Text, std::size_t At) const {
        return Text.Wide ? static_cast<const Char*>(Text.Data)[At]
                         : (*FAnsiUnits)[static_cast<Byte>(static_cast<const AnsiChar*>(Text.Data)[At])];
    }
    int CompareTexts(std::uint32_t A, std::uint32_t B, std::size_t Depth) const;
    bool IsNarrow(const TTextRefKx& Text) const;

    TScratchKx* FScratch = nullptr;
    std::uint8_t* FMissing = nullptr;  // by row; taken at the first row without a value
    std::uint64_t* FNumbers = nullptr; // by row; 0 for a row without a value
    TTextRefKx* FTexts = nullptr;      // by row; empty for a row without a value
    std::deque<String> FBoxedTexts;    // the texts of values kept in a Variant of their own
    const std::array<Char, 256>* FAnsiUnits = &AnsiUnits();
    std::size_t FRows = 0;
    std::size_t FAdded = 0; // rows added so far
    TKeyKind FKind = TKeyKind::None;
    bool FDates = false; // date-times order among date-times only
    bool FNarrow = true; // no text so far has a code unit above 0xFF
    bool FDesc = false;
};

// The rows added before the kind was known had no value.
void TKeyColumnKx::SetKind(TKeyKind Kind, bool Dates) {
    FKind = Kind;
    FDates = Dates;
    if (Kind == TKeyKind::Text) {
        FTexts = FScratch->Take<TTextRefKx>(FRows);
        std::fill_n(FTexts, FAdded, TTextRefKx{nullptr, 0, false});
    } else {
        FNumbers = FScratch->Take<std::uint64_t>(FRows);
        std::fill_n(FNumbers, FAdded, 0);
    }
}

void TKeyColumnKx::AddMissing() {
    if (!FMissing) {
        FMissing = FScratch->Take<std::uint8_t>(FRows);
        std::fill_n(FMissing, FAdded, 0);
    }
    FMissing[FAdded] = 1;
    if (FKind == TKeyKind::Text) {
        FTexts[FAdded] = {nullptr, 0, false};
    } else if (FKind != TKeyKind::None) {
        FNumbers[FAdded] = 0;
    }
    ++FAdded;
}

bool TKeyColumnKx::Add(const TRecValueRefKx& Value, bool CaseIns) {
    if (Value.IsNull() || Value.IsEmpty()) {
        AddMissing();
        return true;
    }
    const TKeyKind ValueKind = KindOfValue(Value.Type);
    const bool IsDate = Value.Type == varDate;
    if (ValueKind == TKeyKind::None || (ValueKind == TKeyKind::Text && CaseIns)) {
        return false;
    }
    if (FKind == TKeyKind::None) {
        SetKind(ValueKind, IsDate);
    } else if (ValueKind != FKind || IsDate != FDates) {
        return false;
    }
    if (FMissing) {
        FMissing[FAdded] = 0;
    }
    switch (FKind) {
    case TKeyKind::Int:
        FNumbers[FAdded++] = IntImage(Value.IntValue());
        return true;
    case TKeyKind::Float:
        FNumbers[FAdded++] = FloatImage(Value.FloatValue());
        return true;
    case TKeyKind::Text:
        return AddText(Value);
    case TKeyKind::None:
        break;
    }
    return false;
}

bool TKeyColumnKx::AddText(const TRecValueRefKx& Value) {
    TTextRefKx Text{Value.Ansi, 0, false};
    std::size_t Length = Value.Length;
    if (Value.Boxed) {
        const String& Boxed = FBoxedTexts.emplace_back(Value.Boxed->AsString());
        Text = {Boxed.data(), 0, true};
        Length = Boxed.size();
    } else if (Value.Wide) {
        Text = {Value.Wide, 0, true};
    }
    if (Length > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    Text.Length = static_cast<std::uint32_t>(Length);
    FNarrow = FNarrow && IsNarrow(Text);
    FTexts[FAdded++] = Text;
    return true;
}

bool TKeyColumnKx::IsNarrow(const TTextRefKx& Text) const {
    if (Text.Wide) {
        const auto* Units = static_cast<const Char*>(Text.Data);
        return std::all_of(Units, Units + Text.Length, [](Char Unit) { return Unit <= 0xFF; });
    }
    const auto* Bytes = static_cast<const AnsiChar*>(Text.Data);
    return std::all_of(Bytes, Bytes + Text.Length,
                       [this](AnsiChar Ch) { return (*FAnsiUnits)[static_cast<Byte>(Ch)] <= 0xFF; });
}

std::uint64_t TKeyColumnKx::KeyOf(std::uint32_t Row, std::size_t Depth) const {
    std::uint64_t Key = 0;
    if (FKind == TKeyKind::Text) {
        const TTextRefKx& Text = FTexts[Row];
        const int UnitBits = FNarrow ? 8 : 16;
        for (std::size_t At = Depth; At < Depth + UnitsPerKey(); ++At) {
            Key = (Key << UnitBits) | (At < Text.Length ? UnitAt(Text, At) : 0);
        }
    } else {
        Key = FNumbers[Row];
    }
    return FDesc ? ~Key : Key;
}

int TKeyColumnKx::Compare(std::uint32_t A, std::uint32_t B, std::size_t Depth) const {
    int Result = 0;
    if (Missing(A) || Missing(B)) {
        Result = static_cast<int>(!Missing(A)) - static_cast<int>(!Missing(B));
    } else if (FKind == TKeyKind::Text) {
        Result = CompareTexts(A, B, Depth);
    } else {
        Result = (FNumbers[A] > FNumbers[B]) - (FNumbers[A] < FNumbers[B]);
    }
    return FDesc ? -Result : Result;
}

int TKeyColumnKx::CompareTexts(std::uint32_t A, std::uint32_t B, std::size_t Depth) const {
    const TTextRefKx& TextA = FTexts[A];
    const TTextRefKx& TextB = FTexts[B];
    const std::size_t Common = std::min(TextA.Length, TextB.Length);
    for (std::size_t I = std::min(Depth, Common); I < Common; ++I) {
        const Char UnitA = UnitAt(TextA, I);
        const Char UnitB = UnitAt(TextB, I);
        if (UnitA != UnitB) {
            return UnitA < UnitB ? -1 : 1;
        }
    }
    return (TextA.Length > TextB.Length) - (TextA.Length < TextB.Length);
}

class TKeySortKx {
public:
    TKeySortKx(const std::vector<TMemoryRecordKx*>& Recs, const TOrderByList& Terms, bool InListOrder);

    bool ReadKeys(const TOrderByList& Terms);
    void Sort();
    // Recs in the sorted order; PlaceOfRow, when given, receives each record's new place by its old one.
    void Apply(std::vector<TMemoryRecordKx*>& Recs, std::vector<int>* PlaceOfRow);

private:
    // Entries [First, Last) tie on every term before Term and on Term's first Depth code units.
    struct TRangeKx {
        std::size_t First = 0;
        std::size_t Last = 0;
        std::size_t Term = 0;
        std::size_t Depth = 0;
    };

    void SortRange(TRangeKx Range);
    // Sorts the range by comparing rows; the order is whole when it returns.
    void SortByComparing(const TRangeKx& Range);
    void SortTied(const TRangeKx& Range);
    // Puts the rows without a value of the range's term apart, keeping the order on both sides, and
    // answers the range of the others.
    TRangeKx PutMissingApart(const TRangeKx& Range);
    // False when every key of the range is the same.
    bool LoadKeys(const TRangeKx& Range);
    void SortByKeys(const TRangeKx& Range);
    // How many keys have each value of each byte (0 the lowest).
    using TByteCountsKx = std::array<std::array<std::uint32_t, 256>, sizeof(std::uint64_t)>;
    void RadixSort(TSortEntryKx* First, TSortEntryKx* Last);
    static void CountBytes(const TSortEntryKx* First, const TSortEntryKx* Last, TByteCountsKx& Counts);
    // Keys that agree above TopByte, whose bytes Counts counted (it is used up).
    void SortByLowBytes(TSortEntryKx* First, TSortEntryKx* Last, int TopByte, TByteCountsKx& Counts);
    // Each run of equal keys goes on to its next level.
    void SortRuns(const TRangeKx& Range);
    int CompareRows(std::uint32_t A, std::uint32_t B, std::size_t Term, std::size_t Depth);
    int PositionOf(std::uint32_t Row);
    // Room for any range's entries, made on first use.
    TSortEntryKx* Spare();

    const std::vector<TMemoryRecordKx*>& FRecs;
    std::size_t FCount = 0;
    bool FInListOrder = false;
    TScratchKx FScratch;
    std::vector<TKeyColumnKx> FColumns;
    TSortEntryKx* FEntries = nullptr;
    TSortEntryKx* FSpare = nullptr;
    std::vector<TRangeKx> FPending;
    int* FPositions = nullptr; // list positions by row, found only for rows whose keys tie; -2 unknown
};

// The scratch holds the entries, the spare entries, the list positions, and each column's values and
// marks of missing values.
TKeySortKx::TKeySortKx(const std::vector<TMemoryRecordKx*>& Recs, const TOrderByList& Terms, bool InListOrder)
    : FRecs(Recs), FCount(Recs.size()), FInListOrder(InListOrder),
      FScratch(FCount * (2 * sizeof(TSortEntryKx) + sizeof(int) +
                         static_cast<std::size_t>(Terms.Count()) * (sizeof(TTextRefKx) + sizeof(std::uint8_t))),
               3 + 2 * static_cast<std::size_t>(Terms.Count())) {}

bool TKeySortKx::ReadKeys(const TOrderByList& Terms) {
    std::vector<int> Fields;
    std::vector<char> CaseIns;
    FColumns.reserve(static_cast<std::size_t>(Terms.Count()));
    for (int T = 0; T < Terms.Count(); ++T) {
        const TOrderByItemKx* Term = Terms.GetItem(T);
        if (Term->MTFieldIndex < 0) {
            return false;
        }
        Fields.push_back(Term->MTFieldIndex);
        CaseIns.push_back(Term->CaseIns ? 1 : 0);
        FColumns.emplace_back(Term->Desc, FCount, FScratch);
    }
    // Record by record: each is visited once, however many terms there are.
    for (TMemoryRecordKx* Rec : FRecs) {
        for (std::size_t T = 0; T < Fields.size(); ++T) {
            if (!FColumns[T].Add(Rec->ValueRef(Fields[T]), CaseIns[T] != 0)) {
                return false;
            }
        }
    }
    return true;
}

void TKeySortKx::Sort() {
    FEntries = FScratch.Take<TSortEntryKx>(FCount);
    for (std::size_t I = 0; I < FCount; ++I) {
        FEntries[I].Row = static_cast<std::uint32_t>(I);
    }
    FPending.push_back({0, FCount, 0, 0});
    while (!FPending.empty()) {
        const TRangeKx Range = FPending.back();
        FPending.pop_back();
        SortRange(Range);
    }
}

// The entries' keys are spent: each takes its record on the way.
void TKeySortKx::Apply(std::vector<TMemoryRecordKx*>& Recs, std::vector<int>* PlaceOfRow) {
    if (PlaceOfRow) {
        PlaceOfRow->resize(FCount);
    }
    for (std::size_t I = 0; I < FCount; ++I) {
        TSortEntryKx& Entry = FEntries[I];
        Entry.Key = reinterpret_cast<std::uintptr_t>(Recs[Entry.Row]);
        if (PlaceOfRow) {
            (*PlaceOfRow)[Entry.Row] = static_cast<int>(I);
        }
    }
    for (std::size_t I = 0; I < FCount; ++I) {
        Recs[I] = reinterpret_cast<TMemoryRecordKx*>(static_cast<std::uintptr_t>(FEntries[I].Key));
    }
}

void TKeySortKx::SortRange(TRangeKx Range) {
    if (Range.Last - Range.First < 2) {
        return;
    }
    if (Range.Term == FColumns.size()) {
        SortTied(Range);
        return;
    }
    if (Range.Last - Range.First <= FewEntries) {
        SortByComparing(Range);
        return;
    }
    if (Range.Depth == 0 && FColumns[Range.Term].AnyMissing()) {
        Range = PutMissingApart(Range);
    }
    if (LoadKeys(Range)) {
        SortByKeys(Range);
    }
    SortRuns(Range);
}

void TKeySortKx::SortByComparing(const TRangeKx& Range) {
    std::sort(FEntries + Range.First, FEntries + Range.Last, [&](const TSortEntryKx& A, const TSortEntryKx& B) {
        return CompareRows(A.Row, B.Row, Range.Term, Range.Depth) < 0;
    });
}

void TKeySortKx::SortTied(const TRangeKx& Range) {
    if (FInListOrder) {
        // Only steps that keep the order of equal keys led here from row order, which is list order.
        return;
    }
    TSortEntryKx* First = FEntries + Range.First;
    TSortEntryKx* Last = FEntries + Range.Last;
    for (TSortEntryKx* It = First; It != Last; ++It) {
        It->Key = static_cast<std::uint64_t>(PositionOf(It->Row));
    }
    std::sort(First, Last, [](const TSortEntryKx& A, const TSortEntryKx& B) { return A.Key < B.Key; });
}

TKeySortKx::TRangeKx TKeySortKx::PutMissingApart(const TRangeKx& Range) {
    const TKeyColumnKx& Column = FColumns[Range.Term];
    const bool MissingFirst = !Column.Desc();
    TSortEntryKx* Out = FEntries + Range.First;
    TSortEntryKx* Others = Spare();
    std::size_t OtherCount = 0;
    for (std::size_t I = Range.First; I < Range.Last; ++I) {
        const TSortEntryKx& Entry = FEntries[I];
        if (Column.Missing(Entry.Row) == MissingFirst) {
            *Out++ = Entry;
        } else {
            Others[OtherCount++] = Entry;
        }
    }
    std::copy(Others, Others + OtherCount, Out);
    const auto Split = static_cast<std::size_t>(Out - FEntries);
    const TRangeKx MissingRange =
        MissingFirst ? TRangeKx{Range.First, Split, Range.Term + 1, 0} : TRangeKx{Split, Range.Last, Range.Term + 1, 0};
    FPending.push_back(MissingRange);
    return MissingFirst ? TRangeKx{Split, Range.Last, Range.Term, 0} : TRangeKx{Range.First, Split, Range.Term, 0};
}

bool TKeySortKx::LoadKeys(const TRangeKx& Range) {
    const TKeyColumnKx& Column = FColumns[Range.Term];
    const bool Text = Column.IsText();
    std::uint64_t Differs = 0;
    const std::uint64_t FirstKey = Range.First < Range.Last ? Column.KeyOf(FEntries[Range.First].Row, Range.Depth) : 0;
    for (std::size_t I = Range.First; I < Range.Last; ++I) {
        TSortEntryKx& Entry = FEntries[I];
        Entry.Key = Column.KeyOf(Entry.Row, Range.Depth);
        Entry.Length = Text ? Column.LengthOf(Entry.Row) : 0;
        Differs |= Entry.Key ^ FirstKey;
    }
    return Differs != 0;
}

void TKeySortKx::SortByKeys(const TRangeKx& Range) {
    TSortEntryKx* First = FEntries + Range.First;
    TSortEntryKx* Last = FEntries + Range.Last;
    if (Range.Last - Range.First >= ManyEntries) {
        RadixSort(First, Last);
        return;
    }
    std::stable_sort(First, Last, [](const TSortEntryKx& A, const TSortEntryKx& B) { return A.Key < B.Key; });
}

// Least significant byte first, each pass keeping the order of equal bytes; a byte that is the
// same in every key is skipped. A range too large for the processor's caches is first put in
// buckets by its highest byte that differs, keeping the order within each, so that the passes over
// each bucket stay in the caches.
void TKeySortKx::RadixSort(TSortEntryKx* First, TSortEntryKx* Last) {
    const auto Count = static_cast<std::size_t>(Last - First);
    TByteCountsKx Counts{};
    CountBytes(First, Last, Counts);
    int Top = sizeof(std::uint64_t) - 1;
    while (Top >= 0 && Counts[Top][(First->Key >> (8 * Top)) & 0xFF] == Count) {
        --Top;
    }
    if (Top < 0 || Count < CachedEntries) {
        SortByLowBytes(First, Last, Top, Counts);
        return;
    }
    std::array<std::uint32_t, 256>& Starts = Counts[Top];
    std::uint32_t Next = 0;
    for (std::uint32_t& Start : Starts) {
        Next += std::exchange(Start, Next);
    }
    std::array<std::uint32_t, 256> Ends = Starts;
    TSortEntryKx* Buckets = Spare();
    for (const TSortEntryKx* It = First; It != Last; ++It) {
        Buckets[Ends[(It->Key >> (8 * Top)) & 0xFF]++] = *It;
    }
    std::copy(Buckets, Buckets + Count, First);
    for (std::size_t Bucket = 0; Bucket < Starts.size(); ++Bucket) {
        if (Ends[Bucket] - Starts[Bucket] > 1) {
            TByteCountsKx BucketCounts{};
            CountBytes(First + Starts[Bucket], First + Ends[Bucket], BucketCounts);
            SortByLowBytes(First + Starts[Bucket], First + Ends[Bucket], Top - 1, BucketCounts);
        }
    }
}

void TKeySortKx::CountBytes(const TSortEntryKx* First, const TSortEntryKx* Last, TByteCountsKx& Counts) {
    for (const TSortEntryKx* It = First; It != Last; ++It) {
        for (std::size_t B = 0; B < Counts.size(); ++B) {
            ++Counts[B][(It->Key >> (8 * B)) & 0xFF];
        }
    }
}

void TKeySortKx::SortByLowBytes(TSortEntryKx* First, TSortEntryKx* Last, int TopByte, TByteCountsKx& Counts) {
    const auto Count = static_cast<std::size_t>(Last - First);
    TSortEntryKx* From = First;
    TSortEntryKx* To = Spare();
    for (int B = 0; B <= TopByte; ++B) {
        std::array<std::uint32_t, 256>& Slots = Counts[B];
        if (Slots[(From->Key >> (8 * B)) & 0xFF] == Count) {
            continue;
        }
        std::uint32_t Next = 0;
        for (std::uint32_t& Slot : Slots) {
            Next += std::exchange(Slot, Next);
        }
        for (const TSortEntryKx* It = From; It != From + Count; ++It) {
            To[Slots[(It->Key >> (8 * B)) & 0xFF]++] = *It;
        }
        std::swap(From, To);
    }
    if (From != First) {
        std::copy(From, From + Count, First);
    }
}

void TKeySortKx::SortRuns(const TRangeKx& Range) {
    const bool Text = FColumns[Range.Term].IsText();
    const std::size_t KeyEnd = Range.Depth + FColumns[Range.Term].UnitsPerKey();
    std::size_t RunEnd = Range.First;
    for (std::size_t RunStart = Range.First; RunStart < Range.Last; RunStart = RunEnd) {
        const std::uint64_t Key = FEntries[RunStart].Key;
        const std::uint32_t FirstLength = FEntries[RunStart].Length;
        std::uint32_t Longest = FirstLength;
        bool SameLengths = true;
        for (RunEnd = RunStart + 1; RunEnd < Range.Last && FEntries[RunEnd].Key == Key; ++RunEnd) {
            SameLengths = SameLengths && FEntries[RunEnd].Length == FirstLength;
            Longest = std::max(Longest, FEntries[RunEnd].Length);
        }
        if (Text && Longest <= KeyEnd && !SameLengths) {
            // Texts that ended within the key and still differ ("a" and "a" followed by a zero
            // code unit) are compared whole.
            SortByComparing({RunStart, RunEnd, Range.Term, Range.Depth});
            continue;
        }
        const TRangeKx Run = Text && Longest > KeyEnd ? TRangeKx{RunStart, RunEnd, Range.Term, KeyEnd}
                                                      : TRangeKx{RunStart, RunEnd, Range.Term + 1, 0};
        if (Run.Last - Run.First > FewEntries) {
            FPending.push_back(Run);
        } else {
            SortRange(Run);
        }
    }
}

int TKeySortKx::CompareRows(std::uint32_t A, std::uint32_t B, std::size_t Term, std::size_t Depth) {
    for (std::size_t T = Term; T < FColumns.size(); ++T) {
        const int Result = FColumns[T].Compare(A, B, T == Term ? Depth : 0);
        if (Result != 0) {
            return Result;
        }
    }
    if (FInListOrder) {
        return (A > B) - (A < B);
    }
    const int PositionA = PositionOf(A);
    const int PositionB = PositionOf(B);
    return (PositionA > PositionB) - (PositionA < PositionB);
}

int TKeySortKx::PositionOf(std::uint32_t Row) {
    if (!FPositions) {
        FPositions = FScratch.Take<int>(FCount);
        std::fill_n(FPositions, FCount, -2);
    }
    if (FPositions[Row] == -2) {
        FPositions[Row] = FRecs[Row]->Index();
    }
    return FPositions[Row];
}

TSortEntryKx* TKeySortKx::Spare() {
    if (!FSpare) {
        FSpare = FScratch.Take<TSortEntryKx>(FCount);
    }
    return FSpare;
}

} // namespace

bool SortRecordsByKeys(std::vector<TMemoryRecordKx*>& Recs, const TOrderByList& Terms, bool InListOrder,
                       std::vector<int>* PlaceOfRow) {
    TKeySortKx Sorter(Recs, Terms, InListOrder);
    if (!Sorter.ReadKeys(Terms)) {
        return false;
    }
    Sorter.Sort();
    Sorter.Apply(Recs, PlaceOfRow);
    return true;
}

} // namespace kx
