// GridAxisKx.cpp: counts, lengths, the blocked position cache and the scroll position of a grid axis.
#include "gridbase/GridAxisKx.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <limits>

namespace kx {
namespace {

// A block whose offsets are all current.
constexpr int CleanBlock = std::numeric_limits<int>::max();

// Clamps while the value is still 64-bit, because narrowing first would wrap: 3000000000 becomes
// 2147483647 rather than a negative number.
int SaturateToInt(Int64 Value) {
    return static_cast<int>(std::clamp<Int64>(Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

enum class TAxisArea { Fixed, Rolling, Contra };

// Moves one element to ToIndex, shifting those in between toward the gap.
template <class TItems> void MoveItem(TItems& Items, int FromIndex, int ToIndex) {
    // With lengths 10, 20, 30, 40, moving 0 to 2 rotates the first three left by one and gives 20,
    // 30, 10, 40; moving 2 to 0 rotates them right and gives 30, 10, 20, 40. ToIndex is thus the
    // element's final index, not an insertion point before removal.
    if (Items.empty()) {
        return;
    }
    const auto From = Items.begin() + FromIndex;
    const auto To = Items.begin() + ToIndex;
    if (FromIndex < ToIndex) {
        std::rotate(From, From + 1, To + 1);
    } else {
        std::rotate(To, From, From + 1);
    }
}

} // namespace

const TClassRef& TGridAxisDataKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridAxisDataKx>(u"TGridAxisDataKx", &TPersistent::StaticClass());
    return Ref;
}

// The count and length setters call FGrid directly after a change, so Create has to come before
// them.
void TGridAxisDataKx::Create(IGridAxisOwnerKx* AGrid) {
    TPersistent::Create();
    Assert(AGrid, "an axis needs its grid");
    FGrid = AGrid;
}

// ---- counts

void TGridAxisDataKx::SetFixedCelCount(int Value) {
    if (Value == FFixedCelCount) {
        return;
    }
    if (Value < 0) {
        throw Exception(u"FixedCelCount can't be less then 0");
    }
    if (Value < FFrozenCelCount) {
        throw Exception(Format(u"FixedCelCount %d is below FrozenCelCount %d", {Value, FFrozenCelCount}));
    }
    // Cells are added or dropped at the end of the fixed area, the end that also holds the frozen
    // cells. The current cell is clamped before the layout is redone, so the layout step meets a
    // valid one.
    FFixedCelLens.resize(static_cast<std::size_t>(Value), FDefaultCelLen);
    FFixedCelCount = Value;
    FGrid->ClampCurrentCell();
    FGrid->RecalcAxesLayout();
}

void TGridAxisDataKx::SetFrozenCelCount(int Value) {
    if (Value == FFrozenCelCount) {
        return;
    }
    // The layout sums the frozen lengths from FixedCelCount - FrozenCelCount on.
    if (Value < 0 || Value > FFixedCelCount) {
        throw Exception(Format(u"FrozenCelCount %d is outside 0..%d (the fixed count)", {Value, FFixedCelCount}));
    }
    // Frozen cells are part of the fixed ones, so no length array changes here; only the layout
    // depends on this count.
    FFrozenCelCount = Value;
    FGrid->RecalcAxesLayout();
}

void TGridAxisDataKx::SetRolCelCount(int Value) {
    if (Value == FRolCelCount) {
        return;
    }
    if (Value < 1) {
        throw Exception(u"RolCelCount can't be less then 1");
    }
    // Growth and shrinkage both happen at the tail: going from 5 to 8 inserts 3 cells at index 5,
    // going from 8 to 5 deletes 3 from index 5. The length sum and the cache upkeep stay in those
    // two methods.
    if (Value > FRolCelCount) {
        InsertRolCels(FRolCelCount, Value - FRolCelCount);
    } else {
        DeleteRolCels(Value, FRolCelCount - Value);
    }
}

void TGridAxisDataKx::SetContraCelCount(int Value) {
    if (Value == FContraCelCount) {
        return;
    }
    if (Value < 0) {
        throw Exception(u"ContraCelCount can't be less then 0");
    }
    FContraCelLens.resize(static_cast<std::size_t>(Value), FDefaultCelLen);
    FContraCelCount = Value;
    FGrid->ClampCurrentCell();
    FGrid->RecalcAxesLayout();
}

// The texts are those of the library's array-range routines, which these follow.
void TGridAxisDataKx::InsertRolCels(int Index, int Count) {
    if (Count < 0) {
        throw Exception(u"ArrayInsertRange: (Amount < 0)");
    }
    if (Index < 0) {
        throw Exception(u"ArrayInsertRange: (StartIndex < 0)");
    }
    // Index equal to the size is allowed and appends.
    if (static_cast<std::size_t>(Index) > FRolCelLens.size()) {
        throw Exception(u"ArrayInsertRange: StartIndex > Length(Extents)");
    }
    if (Count == 0) {
        return;
    }
    FRolCelLens.insert(FRolCelLens.begin() + Index, static_cast<std::size_t>(Count), FDefaultCelLen);
    // Widened before multiplying, since many rows times their length can exceed 32 bits.
    FRolLen += static_cast<Int64>(Count) * FDefaultCelLen;
    // The cache must have its new size before marking, which writes into the per-block stale
    // array. Everything from Index on is marked because each later cell has shifted to a new
    // index.
    ResizeRolCels(FRolCelLens.size());
    MarkRolPositionsStale(Index, static_cast<int>(FRolCelLens.size()) - 1);
    RolCelsChanged();
}

void TGridAxisDataKx::DeleteRolCels(int Index, int Count) {
    if (Count < 0) {
        throw Exception(u"ArrayDeleteRange: (Amount < 0)");
    }
    if (Index < 0) {
        throw Exception(u"ArrayDeleteRange: (StartIndex < 0)");
    }
    if (static_cast<std::size_t>(Index) + static_cast<std::size_t>(Count) > FRolCelLens.size()) {
        throw Exception(u"ArrayDeleteRange: StartIndex + Amount > Length(Extents)");
    }
    // An axis without rolling cells has no current cell and no positions to paint from.
    if (Count > 0 && static_cast<std::size_t>(Count) == FRolCelLens.size()) {
        throw Exception(u"RolCelCount can't be less then 1");
    }
    if (Count == 0) {
        return;
    }
    const auto First = FRolCelLens.begin() + Index;
    // The lengths are subtracted before the erase, while they can still be read; this keeps
    // FRolLen equal to the sum without adding up the whole axis again.
    for (auto It = First; It != First + Count; ++It) {
        FRolLen -= *It;
    }
    FRolCelLens.erase(First, First + Count);
    ResizeRolCels(FRolCelLens.size());
    // After a cut at the tail no remaining cell has moved, so there is nothing to mark, and Index
    // would lie past the last cell.
    if (static_cast<std::size_t>(Index) < FRolCelLens.size()) {
        MarkRolPositionsStale(Index, static_cast<int>(FRolCelLens.size()) - 1);
    }
    RolCelsChanged();
}

// Last step of an insert or delete. BlockEnd reads FRolCelCount, so the count has to match the
// arrays before the grid is called, as the grid may ask for positions. The obsolete flag is set
// even when no block was marked, because the visible cells still have to be recomputed.
void TGridAxisDataKx::RolCelsChanged() {
    FRolCelCount = static_cast<int>(FRolCelLens.size());
    FRolLocCelPosArrObsolete = true;
    FGrid->ClampCurrentCell();
}

// ---- lengths

int TGridAxisDataKx::GetCelLens(int Index) const {
    // With 2 fixed, 5 rolling and 1 contra cell, index 6 is rolling cell 4 and index 7 is contra
    // cell 0.
    Assert(Index >= 0 && Index < FullCelCount(), "cell index outside the axis");
    if (Index < FFixedCelCount) {
        return GetFixedCelLens(Index);
    }
    if (Index < CelCount()) {
        return GetRolCelLens(Index - FFixedCelCount);
    }
    return GetContraCelLens(Index - CelCount());
}

void TGridAxisDataKx::SetCelLens(int Index, int Value) {
    Assert(Index >= 0 && Index < FullCelCount(), "cell index outside the axis");
    if (Index < FFixedCelCount) {
        SetFixedCelLens(Index, Value);
    } else if (Index < CelCount()) {
        SetRolCelLens(Index - FFixedCelCount, Value);
    } else {
        SetContraCelLens(Index - CelCount(), Value);
    }
}

int TGridAxisDataKx::GetFixedCelLens(int Index) const {
    Assert(Index >= 0 && Index < FFixedCelCount, "fixed cell index outside the area");
    return FFixedCelLens[static_cast<std::size_t>(Index)];
}

void TGridAxisDataKx::SetFixedCelLens(int Index, int Value) {
    Assert(Index >= 0 && Index < FFixedCelCount, "fixed cell index outside the area");
    int& Len = FFixedCelLens[static_cast<std::size_t>(Index)];
    if (Len == Value) {
        return;
    }
    // Stored before the call, so the grid reads the new length when it handles the change.
    Len = Value;
    FGrid->AxisCellsChanged(this, Index);
}

int TGridAxisDataKx::GetRolCelLens(int Index) const {
    Assert(Index >= 0 && Index < FRolCelCount, "rolling cell index outside the area");
    return FRolCelLens[static_cast<std::size_t>(Index)];
}

void TGridAxisDataKx::SetRolCelLens(int Index, int Value) {
    Assert(Index >= 0 && Index < FRolCelCount, "rolling cell index outside the area");
    int& Len = FRolCelLens[static_cast<std::size_t>(Index)];
    if (Len == Value) {
        return;
    }
    // Uses the old length through the reference, so it must precede the assignment: going from 20
    // to 35 adds 15 to the sum.
    FRolLen += static_cast<Int64>(Value) - Len;
    Len = Value;
    // Stale from the cell itself: the next one may open the next block, whose offsets still hold.
    MarkRolPositionsStale(Index, Index);
    FRolLocCelPosArrObsolete = true;
    FGrid->AxisCellsChanged(this, FFixedCelCount + Index);
    FGrid->ClampCurrentCell();
}

int TGridAxisDataKx::GetContraCelLens(int Index) const {
    Assert(Index >= 0 && Index < FContraCelCount, "contra cell index outside the area");
    return FContraCelLens[static_cast<std::size_t>(Index)];
}

void TGridAxisDataKx::SetContraCelLens(int Index, int Value) {
    Assert(Index >= 0 && Index < FContraCelCount, "contra cell index outside the area");
    int& Len = FContraCelLens[static_cast<std::size_t>(Index)];
    if (Len == Value) {
        return;
    }
    Len = Value;
    // The contra index is turned back into an absolute one, the form the grid expects. Contra
    // cells have no position cache, so nothing is marked stale.
    FGrid->AxisCellsChanged(this, CelCount() + Index);
}

void TGridAxisDataKx::MoveCel(int FromIndex, int ToIndex) {
    Assert(FromIndex >= 0 && FromIndex < FullCelCount(), "cell index outside the axis");
    Assert(ToIndex >= 0 && ToIndex < FullCelCount(), "cell index outside the axis");
    // Classifies by the same boundaries as GetCelLens, so a move is refused before any length is
    // touched when the two ends lie in different areas.
    const auto AreaOf = [this](int Index) {
        if (Index < FFixedCelCount) {
            return TAxisArea::Fixed;
        }
        return Index < CelCount() ? TAxisArea::Rolling : TAxisArea::Contra;
    };
    const TAxisArea Area = AreaOf(FromIndex);
    if (Area != AreaOf(ToIndex)) {
        throw Exception(Format(u"MoveCel in different areas[FromIndex:%D, ToIndex:%D", {FromIndex, ToIndex}));
    }
    if (FromIndex == ToIndex) {
        return;
    }
    switch (Area) {
    case TAxisArea::Fixed:
        MoveItem(FFixedCelLens, FromIndex, ToIndex);
        break;
    case TAxisArea::Rolling:
        MoveItem(FRolCelLens, FromIndex - FFixedCelCount, ToIndex - FFixedCelCount);
        // Only the cells between the two ends change their starts; the lengths in that range add
        // up to the same total, so cells after it and FRolLen stay valid.
        MarkRolPositionsStale(std::min(FromIndex, ToIndex) - FFixedCelCount,
                              std::max(FromIndex, ToIndex) - FFixedCelCount);
        FRolLocCelPosArrObsolete = true;
        break;
    case TAxisArea::Contra:
        MoveItem(FContraCelLens, FromIndex - CelCount(), ToIndex - CelCount());
        break;
    }
    // Reached for all three areas, with the original absolute indexes and after the lengths have
    // moved.
    FGrid->AxisCellMoved(this, FromIndex, ToIndex);
}

// ---- layout fields

void TGridAxisDataKx::SetWinClientBounds(int Sta, int Sto) {
    FWinClientBoundSta = Sta;
    FWinClientBoundSto = Sto;
}

int TGridAxisDataKx::RolClientLen() const {
    return std::max(0, FContraStart - FFixedBoundary);
}

// ---- position cache

int TGridAxisDataKx::BlockEnd(int Block) const {
    // The last block may be partly filled: with 2500 cells, block 2 ends at 2500 and not at 3072.
    return std::min(FRolCelCount, (Block + 1) << BlockShift);
}

void TGridAxisDataKx::ResizeRolCels(std::size_t NewCount) {
    FRolCelOffsets.resize(NewCount);
    // Rounds up, so 1024 cells need one block and 1025 need two.
    const std::size_t BlockCount = (NewCount + BlockSize - 1) >> BlockShift;
    FRolBlockStarts.resize(BlockCount, 0);
    FRolBlockLens.resize(BlockCount, 0);
    // Added blocks start out as clean although their offsets are not computed yet, so the caller
    // has to mark the new cells afterwards.
    FRolBlockStaleFrom.resize(BlockCount, CleanBlock);
}

// Marking 1500 to 3000 makes block 1 stale from 1500 and block 2 from its own first cell, 2048.
// Taking the minimum keeps an earlier mark that reaches further back. Later blocks keep their
// offsets; only their starts are redone, since the rebuild runs from the first stale block to the
// end.
void TGridAxisDataKx::MarkRolPositionsStale(int FirstCel, int LastCel) {
    const int FirstBlock = FirstCel >> BlockShift;
    const int LastBlock = LastCel >> BlockShift;
    for (int Block = FirstBlock; Block <= LastBlock; ++Block) {
        const int From = Block == FirstBlock ? FirstCel : Block << BlockShift;
        int& StaleFrom = FRolBlockStaleFrom[static_cast<std::size_t>(Block)];
        StaleFrom = std::min(StaleFrom, From);
    }
    FRolFirstStaleBlock = std::min(FRolFirstStaleBlock, FirstBlock);
}

// Offsets before FromCel must be current, because each one is built from its predecessor. The
// block needs at least one cell. If cells were cut off so that FromCel lies past the end, the loop
// does nothing and only the block length is renewed.
void TGridAxisDataKx::RebuildBlockOffsets(int Block, int FromCel) {
    const int First = Block << BlockShift;
    int Cel = std::max(FromCel, First);
    if (Cel == First) {
        FRolCelOffsets[static_cast<std::size_t>(First)] = 0;
        ++Cel;
    }
    const int End = BlockEnd(Block);
    for (; Cel < End; ++Cel) {
        const auto Prev = static_cast<std::size_t>(Cel - 1);
        FRolCelOffsets[Prev + 1] = FRolCelOffsets[Prev] + FRolCelLens[Prev];
    }
    const auto Last = static_cast<std::size_t>(End - 1);
    FRolBlockLens[static_cast<std::size_t>(Block)] = FRolCelOffsets[Last] + FRolCelLens[Last];
}

// Only the stale blocks are summed again; the block starts from the first of them on follow.
void TGridAxisDataKx::RebuildRolCelPositions() {
    const int BlockCount = static_cast<int>(FRolBlockStarts.size());
    for (int Block = FRolFirstStaleBlock; Block < BlockCount; ++Block) {
        int& StaleFrom = FRolBlockStaleFrom[static_cast<std::size_t>(Block)];
        if (StaleFrom != CleanBlock) {
            RebuildBlockOffsets(Block, StaleFrom);
            StaleFrom = CleanBlock;
        }
        // Runs for clean blocks too, as a length change in an earlier block shifts their start.
        // Block 0 keeps the start 0 it was created with.
        if (Block > 0) {
            const auto Prev = static_cast<std::size_t>(Block - 1);
            FRolBlockStarts[Prev + 1] = FRolBlockStarts[Prev] + FRolBlockLens[Prev];
        }
    }
    FRolFirstStaleBlock = CleanBlock;
    // Needs the new offsets and starts, so it follows the loop; the scroll position itself is not
    // changed here.
    UpdateVisCells();
    FRolLocCelPosArrObsolete = false;
}

void TGridAxisDataKx::CheckUpdateRolCelPosArr() {
    if (!FRolLocCelPosArrObsolete) {
        return;
    }
    RebuildRolCelPositions();
    // The obsolete flag is already cleared, so a grid handler that calls back into this method
    // returns at once instead of rebuilding again.
    FGrid->AxisPositionsChanged();
}

void TGridAxisDataKx::CheckUpdateAxises() {
    FGrid->UpdateAxesPositions();
}

// Adds two cached numbers without refreshing them; after a change it can return old values until
// CheckUpdateRolCelPosArr has run.
Int64 TGridAxisDataKx::GetRolLocCelPosArr(int Index) const {
    Assert(Index >= 0 && Index < FRolCelCount, "rolling cell index outside the area");
    return FRolBlockStarts[static_cast<std::size_t>(Index >> BlockShift)] +
           FRolCelOffsets[static_cast<std::size_t>(Index)];
}

void TGridAxisDataKx::RolCellAtPos(Int64 Pos, int& ACel, int& ACelOffset) const {
    if (FRolCelCount == 0 || Pos < 0) {
        ACel = 0;
        ACelOffset = SaturateToInt(Pos);
        return;
    }
    // The last block, then the last cell in it, that starts at or before Pos: a zero-length cell
    // shares its end with the next cell's start, so the search runs past it.
    const auto Block = std::upper_bound(FRolBlockStarts.begin(), FRolBlockStarts.end(), Pos) - 1;
    const int BlockIndex = static_cast<int>(Block - FRolBlockStarts.begin());
    const auto First = FRolCelOffsets.begin() + (BlockIndex << BlockShift);
    const auto Last = FRolCelOffsets.begin() + BlockEnd(BlockIndex);
    // Neither search can step before its range: Pos is at least 0, block 0 starts at 0 and each
    // block's first offset is 0. For lengths 10, 0, 20 the starts are 0, 10, 10, so Pos 10 gives
    // cell 2 with offset 0, and Pos 35 gives cell 2 with offset 25.
    const auto Cel = std::upper_bound(First, Last, Pos - *Block) - 1;
    ACel = static_cast<int>(Cel - FRolCelOffsets.begin());
    ACelOffset = SaturateToInt(Pos - *Block - *Cel);
}

// ---- visible cells and scrolling

void TGridAxisDataKx::UpdateVisCells() {
    RolCellAtPos(FRolStartVisPos, FRolStartVisCel, FRolStartVisCelOfst);
    CalcLastVisibleCels();
}

void TGridAxisDataKx::CalcLastVisibleCels() {
    // With no room or no cells there is no last pixel to look up, so both results fall back to the
    // start cell.
    if (FFixedBoundary >= FContraStart || FRolCelCount == 0) {
        FRolLastVisCel = FRolStartVisCel;
        FRolLastFullVisCel = FRolStartVisCel;
        return;
    }
    const Int64 LastPixel = FRolStartVisPos + RolClientLen() - 1;
    int Cel = 0;
    int Offset = 0;
    RolCellAtPos(LastPixel, Cel, Offset);
    FRolLastVisCel = Cel;
    // With 100 pixels from position 0 and cells of 30, the last pixel 99 is offset 9 in cell 3,
    // which is cut, so the last full cell is 2. Cells of 25 put it at offset 24, the cell's last
    // pixel, so cell 3 counts as full. The second test keeps the result from falling below the
    // start cell.
    const bool Cut = Offset < GetRolCelLens(Cel) - 1;
    FRolLastFullVisCel = Cut && Cel > FRolStartVisCel ? Cel - 1 : Cel;
}

void TGridAxisDataKx::SetRolStartVisPos(Int64 Value) {
    if (Value == FRolStartVisPos) {
        return;
    }
    if (Value > FRolLen) {
        throw Exception(u"RolStartVisPos can't be > RolLen");
    }
    if (Value < 0) {
        throw Exception(u"RolStartVisPos can't be < 0");
    }
    const Int64 OldPos = FRolStartVisPos;
    // Stored before the refresh, so a rebuild already works out the visible cells for the new
    // position. UpdateVisCells is still called because the refresh does nothing when the cache is
    // current. If it does rebuild, the grid hears of the positions before it hears of the scroll.
    FRolStartVisPos = Value;
    CheckUpdateRolCelPosArr();
    UpdateVisCells();
    FGrid->AxisScrollPosChanged(this, OldPos);
}

int TGridAxisDataKx::RolInClientBoundary() const {
    // Computed in 64 bits and narrowed only after the minimum with ContraStart. With a boundary of
    // 50, 300 pixels of data and scroll position 100, the data ends at 250.
    const Int64 DataEnd = FFixedBoundary + FRolLen - FRolStartVisPos;
    return static_cast<int>(std::min<Int64>(FContraStart, DataEnd));
}

Int64 TGridAxisDataKx::CheckRolStartVisPos(Int64 Pos) const {
    const Int64 MaxPos = FRolLen - RolClientLen();
    // The lower bound is applied last, so data shorter than the area yields 0: 300 pixels in an
    // area of 400 give a MaxPos of -100.
    return std::max<Int64>(std::min(Pos, MaxPos), 0);
}

Int64 TGridAxisDataKx::SafeSetRolStartVisCel(int ACel, TScrollStepTypeKx ScrollStepType) {
    // The cell's start is read from the cache below, so it has to be current first.
    CheckUpdateRolCelPosArr();
    if (FRolCelCount == 0) {
        SetRolStartVisPos(0);
        return 0;
    }
    ACel = std::clamp(ACel, 0, FRolCelCount - 1);
    Int64 Pos = GetRolLocCelPosArr(ACel);
    const Int64 MaxPos = FRolLen - RolClientLen();
    // Ten cells of 30 in an area of 100 give MaxPos 200, and cell 8 starts at 240. By pixel the
    // scroll stops at 200, which cuts the first visible cell. By cell it goes to cell 7 at 210,
    // leaving 10 pixels free at the end, and still returns 240.
    if (Pos > MaxPos) {
        if (ScrollStepType == sstByCellKx) {
            SetRolStartVisPos(GetRolLocCelPosArr(CalcMaxStartCellFor(FRolCelCount - 1)));
            return Pos;
        }
        Pos = MaxPos;
    }
    SetRolStartVisPos(CheckRolStartVisPos(Pos));
    return Pos;
}

// A bisection for the first cell that starts at or after End - RolClientLen.
int TGridAxisDataKx::CalcMaxStartCellFor(int Index) const {
    // The search relies on starts that never decrease and on a current cache. For ten cells of 30,
    // an area of 100 and Index 9, Limit is 200 and the first start not below it is cell 7 at 210.
    // High begins at Index, so that is the result when no earlier cell qualifies.
    const Int64 Limit = GetRolLocCelPosArr(Index) + GetRolCelLens(Index) - RolClientLen();
    int Low = 0;
    int High = Index;
    while (Low < High) {
        const int Mid = Low + (High - Low) / 2;
        if (GetRolLocCelPosArr(Mid) >= Limit) {
            High = Mid;
        } else {
            Low = Mid + 1;
        }
    }
    return Low;
}

int TGridAxisDataKx::GetScrollStep() const {
    // An area of 450 pixels gives a step of 22; the lower bound covers short areas and a
    // ContraStart lying before FixedBoundary.
    return std::max(1, (FContraStart - FFixedBoundary) / 20);
}

// ---- right-to-left

int TGridAxisDataKx::RightToLeftReflect(int APos) const {
    return FWinClientBoundSto - FWinClientBoundSta - APos;
}

void TGridAxisDataKx::SwapRightToLeftPoses(int& Pos1, int& Pos2) const {
    const int Width = FWinClientBoundSto - FWinClientBoundSta;
    // Pos1 is overwritten before it is needed for Pos2, hence the copy. The ends trade places as
    // they are mirrored: in a width of 200, the interval 30 to 50 becomes 150 to 170.
    const int OldPos1 = Pos1;
    Pos1 = Width - Pos2;
    Pos2 = Width - OldPos1;
}

} // namespace kx
