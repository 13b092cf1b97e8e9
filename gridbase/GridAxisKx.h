// GridAxisKx.h: one axis of a grid (the columns or the rows) and the interface through which the
// axis tells its grid about changes.
//
// Along an axis the cells fall into three areas, in this order: fixed cells at the start (the last
// FrozenCelCount of them are frozen data cells), rolling cells that scroll, and contra cells pinned
// to the far end. Absolute index: fixed 0..F-1, rolling F..F+R-1, contra F+R..F+R+C-1. Rolling
// cells also have a local index 0..R-1 and live in a 64-bit coordinate of their own, the rolling
// data: rolling cell i starts at GetRolLocCelPosArr(i), cell 0 at 0, and RolStartVisPos is the
// rolling-data position shown at FixedBoundary.
//
// Ownership: the grid creates its two axes and frees them; an axis keeps a non-owning pointer to
// its grid (IGridAxisOwnerKx) and calls it on every real change, never for an unchanged value.
// The layout fields (client bounds, area boundaries) are written by the grid's layout step only.
//
// Start positions are cached and brought up to date lazily by CheckUpdateRolCelPosArr. They are
// kept in blocks of cells (a block start plus each cell's offset inside its block), so one length
// change costs one block and the block starts, not the whole axis; the cell at a position is a
// bisection over the block starts and then inside one block.
// Invariants: RolLen() is always the sum of the rolling lengths, stale positions or not; the
// position cache has exactly RolCelCount entries.
// Indexes passed to the length and position accessors are the caller's duty (asserted).
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/sys/LargeBlock.h"

#include <vector>

namespace kx {

// How SafeSetRolStartVisCel treats a cell that cannot start the visible area without showing
// space after the last cell.
enum class TScrollStepTypeKx : Byte { sstByPixelKx, sstByCellKx };
using enum TScrollStepTypeKx;

// What an axis calls on its grid. TCustomGridKx implements it; its overrides are the grid's own
// virtual operations of the same names, so descendants of the grid override them in turn.
// Every call comes after the axis has stored the change, so the grid reads the new state.
class IGridAxisOwnerKx {
public:
    // A cell length changed: Index is the cell's absolute index. For a rolling cell the position
    // cache is already marked stale when this is called.
    virtual void AxisCellsChanged(TGridAxisDataKx* Axis, int Index) = 0;
    // A count or a rolling length changed; the current cell may now lie outside the grid.
    virtual void ClampCurrentCell() = 0;
    // The fixed, frozen or contra count changed (or a scroll-bar setting asks for it): the grid
    // redoes its layout and writes the axis's layout fields.
    virtual void RecalcAxesLayout() = 0;
    // CheckUpdateRolCelPosArr rebuilt stale positions (the visible cells are already updated).
    virtual void AxisPositionsChanged() = 0;
    // CheckUpdateAxises: the grid brings both of its axes up to date.
    virtual void UpdateAxesPositions() = 0;
    // MoveCel moved a cell (absolute indexes, same area).
    virtual void AxisCellMoved(TGridAxisDataKx* Axis, int FromIndex, int ToIndex) = 0;
    // The scroll position of Axis changed from OldPos to Axis->RolStartVisPos().
    virtual void AxisScrollPosChanged(TGridAxisDataKx* Axis, Int64 OldPos) = 0;

protected:
    ~IGridAxisOwnerKx() = default;
};

class TGridAxisDataKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // A new axis has no cells; the grid sets the counts before anything reads lengths.
    void Create(IGridAxisOwnerKx* AGrid);

    IGridAxisOwnerKx* Grid() const { return FGrid; }

    // ---- counts. Fixed and contra counts re-run the grid's layout; the rolling count does not.
    // The frozen cells are the last fixed ones, so FrozenCelCount <= FixedCelCount always: a fixed
    // count below the frozen one, or a frozen count outside 0..FixedCelCount, raises naming the value
    // and changes nothing.
    int FixedCelCount() const { return FFixedCelCount; }
    void SetFixedCelCount(int Value);
    int FrozenCelCount() const { return FFrozenCelCount; }
    void SetFrozenCelCount(int Value);
    int RolCelCount() const { return FRolCelCount; }
    void SetRolCelCount(int Value);
    int ContraCelCount() const { return FContraCelCount; }
    void SetContraCelCount(int Value);
    int CelCount() const { return FFixedCelCount + FRolCelCount; }
    int FullCelCount() const { return FFixedCelCount + FRolCelCount + FContraCelCount; }
    // Given to cells created from now on; the cells already there keep their lengths.
    int DefaultCelLen() const { return FDefaultCelLen; }
    void SetDefaultCelLen(int Value) { FDefaultCelLen = Value; }

    // Opens Count rolling cells of DefaultCelLen at local Index (0..R) / removes Count from local
    // Index. A range outside the array raises, changing nothing; so does removing every rolling
    // cell, with the rolling count setter's message.
    void InsertRolCels(int Index, int Count);
    void DeleteRolCels(int Index, int Count);

    // ---- lengths (pixels). Absolute index in GetCelLens/SetCelLens, area index in the others.
    int GetCelLens(int Index) const;
    void SetCelLens(int Index, int Value);
    int GetFixedCelLens(int Index) const;
    void SetFixedCelLens(int Index, int Value);
    int GetRolCelLens(int Index) const;
    void SetRolCelLens(int Index, int Value);
    int GetContraCelLens(int Index) const;
    void SetContraCelLens(int Index, int Value);

    // Moves a cell within its area (absolute indexes); across areas it raises, moving nothing.
    void MoveCel(int FromIndex, int ToIndex);

    // ---- layout fields: client coordinates along the axis, written by the grid's layout step.
    int WinClientBoundSta() const { return FWinClientBoundSta; }
    int WinClientBoundSto() const { return FWinClientBoundSto; }
    void SetWinClientBounds(int Sta, int Sto);
    int GridClientStart() const { return FGridClientStart; }
    void SetGridClientStart(int Value) { FGridClientStart = Value; }
    int GridClientStop() const { return FGridClientStop; }
    void SetGridClientStop(int Value) { FGridClientStop = Value; }
    int GridClientLen() const { return FGridClientStop - FGridClientStart; }
    // Where the rolling area begins: GridClientStart plus all fixed lengths.
    int FixedBoundary() const { return FFixedBoundary; }
    void SetFixedBoundary(int Value) { FFixedBoundary = Value; }
    // Where the contra area begins.
    int ContraStart() const { return FContraStart; }
    void SetContraStart(int Value) { FContraStart = Value; }
    int ContraLen() const { return FContraLen; }
    void SetContraLen(int Value) { FContraLen = Value; }
    int FrozenLen() const { return FFrozenLen; }
    void SetFrozenLen(int Value) { FFrozenLen = Value; }
    // ContraStart - FixedBoundary, never below 0: the client length left to rolling cells.
    int RolClientLen() const;

    // ---- scrolling (positions in the rolling data, 64-bit)
    Int64 RolStartVisPos() const { return FRolStartVisPos; }
    // Refuses a value below 0 or above RolLen (RolLen itself is accepted); otherwise stores it,
    // brings positions and visible cells up to date and tells the grid.
    void SetRolStartVisPos(Int64 Value);
    Int64 RolLen() const { return FRolLen; }
    Int64 RolStopVisPos() const { return FRolStartVisPos + FRolLen; }
    // Client coordinate where the rolling data ends (at most ContraStart).
    int RolInClientBoundary() const;
    int RolStartVisCel() const { return FRolStartVisCel; }
    int RolStartVisCelOfst() const { return FRolStartVisCelOfst; }
    // Read after CheckUpdateRolCelPosArr.
    int RolLastVisCel() const { return FRolLastVisCel; }
    int RolLastFullVisCel() const { return FRolLastFullVisCel; }
    // Absolute index of the first visible rolling cell.
    int StartVisCel() const { return FFixedCelCount + FRolStartVisCel; }

    // Start of rolling cell Index (local) in the rolling data; current after CheckUpdateRolCelPosArr.
    Int64 GetRolLocCelPosArr(int Index) const;
    bool RolLocCelPosArrObsolete() const { return FRolLocCelPosArrObsolete; }
    // Rebuilds stale positions, updates the visible cells, then calls AxisPositionsChanged;
    // does nothing when the positions are current.
    void CheckUpdateRolCelPosArr();
    // Asks the grid to bring both its axes up to date (UpdateAxesPositions).
    void CheckUpdateAxises();
    // The start cell and its offset at RolStartVisPos, then CalcLastVisibleCels.
    void UpdateVisCells();
    // The last visible and last fully visible rolling cells for RolClientLen.
    void CalcLastVisibleCels();

    // The rolling cell holding Pos and the offset inside it, over the positions as they are now.
    // Before the first cell: cell 0 with a negative offset; past the end: the last cell with an
    // offset beyond its length. On a boundary shared by zero-length cells, the last cell starting
    // at or before Pos. The offset saturates at the 32-bit range.
    void RolCellAtPos(Int64 Pos, int& ACel, int& ACelOffset) const;
    // Pos clamped into 0 .. RolLen - RolClientLen (0 when all rolling cells fit).
    Int64 CheckRolStartVisPos(Int64 Pos) const;
    // Scrolls so that rolling cell ACel (clamped) starts the visible area, keeping the last page
    // full; sstByCellKx then aligns to a whole cell. Returns the position aimed at.
    Int64 SafeSetRolStartVisCel(int ACel, TScrollStepTypeKx ScrollStepType);
    // The smallest local index from which the rolling cells up to Index fit into RolClientLen;
    // Index itself for a cell longer than the area.
    int CalcMaxStartCellFor(int Index) const;
    // Line-scroll step in pixels: a twentieth of the rolling client length, at least 1.
    int GetScrollStep() const;

    // ---- right-to-left: mirror client coordinates in WinClientBoundSto - WinClientBoundSta.
    int RightToLeftReflect(int APos) const;
    // Mirrors an interval and keeps its start below its end.
    void SwapRightToLeftPoses(int& Pos1, int& Pos2) const;

private:
    static constexpr int BlockShift = 10;
    static constexpr int BlockSize = 1 << BlockShift;

    void ResizeRolCels(std::size_t NewCount);
    void RolCelsChanged();
    // Marks positions stale from rolling cell FirstCel on (its own start included).
    void MarkRolPositionsStale(int FirstCel, int LastCel);
    void RebuildRolCelPositions();
    void RebuildBlockOffsets(int Block, int FromCel);
    int BlockEnd(int Block) const;

    IGridAxisOwnerKx* FGrid = nullptr; // not owned; set by Create

    int FFixedCelCount = 0;
    int FFrozenCelCount = 0;
    int FRolCelCount = 0;
    int FContraCelCount = 0;
    int FDefaultCelLen = 0;
    std::vector<int> FFixedCelLens;
    // A row per record: a million rows' lengths and offsets come in huge pages.
    std::vector<int, TLargeBlockAllocatorKx<int>> FRolCelLens;
    std::vector<int> FContraCelLens;

    // Rolling positions: FRolBlockStarts[i >> BlockShift] + FRolCelOffsets[i].
    std::vector<Int64, TLargeBlockAllocatorKx<Int64>> FRolCelOffsets; // offset of each cell inside its block
    std::vector<Int64> FRolBlockStarts;                               // start of each block's first cell
    std::vector<Int64> FRolBlockLens;      // total length of each block, current with its offsets
    std::vector<int> FRolBlockStaleFrom;   // first cell (absolute local index) with a stale offset
    int FRolFirstStaleBlock = 0;           // blocks from here on need a look; >= block count: none
    bool FRolLocCelPosArrObsolete = false; // positions must be rebuilt before use
    Int64 FRolLen = 0;                     // sum of FRolCelLens, kept on every change

    Int64 FRolStartVisPos = 0;
    int FRolStartVisCel = 0;
    int FRolStartVisCelOfst = 0;
    int FRolLastVisCel = 0;
    int FRolLastFullVisCel = 0;

    int FWinClientBoundSta = 0;
    int FWinClientBoundSto = 0;
    int FGridClientStart = 0;
    int FGridClientStop = 0;
    int FFixedBoundary = 0;
    int FContraStart = 0;
    int FContraLen = 0;
    int FFrozenLen = 0;
};

} // namespace kx
