// Tests of the grid axis against a recording owner: counts and their messages, positions and the
// cell at a position (zero-length cells included), the scroll range, aligned scrolling, the line
// step, moves, right-to-left mirroring, one notification per real change, and the blocked
// position cache checked against plain prefix sums after random edits.
#include "gridbase/GridAxisKx.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace kx;

namespace {

// Records every call an axis makes on its grid, as "Name" or "Name(args)".
class TRecordingAxisOwner : public IGridAxisOwnerKx {
public:
    // In order of arrival. Tests compare the whole list, so a missing, extra or reordered call
    // fails as much as a wrong argument does.
    std::vector<std::string> Calls;

    void AxisCellsChanged(TGridAxisDataKx*, int Index) override {
        Calls.push_back("AxisCellsChanged(" + std::to_string(Index) + ")");
    }
    void ClampCurrentCell() override { Calls.push_back("ClampCurrentCell"); }
    void RecalcAxesLayout() override { Calls.push_back("RecalcAxesLayout"); }
    void AxisPositionsChanged() override { Calls.push_back("AxisPositionsChanged"); }
    void UpdateAxesPositions() override { Calls.push_back("UpdateAxesPositions"); }
    void AxisCellMoved(TGridAxisDataKx*, int FromIndex, int ToIndex) override {
        Calls.push_back("AxisCellMoved(" + std::to_string(FromIndex) + "," + std::to_string(ToIndex) + ")");
    }
    void AxisScrollPosChanged(TGridAxisDataKx*, Int64 OldPos) override {
        Calls.push_back("AxisScrollPosChanged(" + std::to_string(OldPos) + ")");
    }
};

using TCalls = std::vector<std::string>;

// Exception texts are UTF-16, while the expected ones are plain literals; converting them lets
// both be compared, and printed on failure, as ordinary strings.
std::string MessageOf(const Exception& E) {
    return Utf16ToUtf8(E.Message());
}

class GridAxisKxTest : public ::testing::Test {
protected:
    void SetUp() override { Axis.reset(New<TGridAxisDataKx>(&Owner)); }

    // Rolling cells of the given lengths, positions current, calls forgotten.
    void MakeRolling(const std::vector<int>& Lens) {
        // The count comes first because a length can be set just for a cell that exists. Lens must
        // not be empty, since the axis refuses a rolling count below 1.
        Axis->SetRolCelCount(static_cast<int>(Lens.size()));
        for (std::size_t I = 0; I < Lens.size(); ++I) {
            Axis->SetRolCelLens(static_cast<int>(I), Lens[I]);
        }
        // Rebuilding here makes positions readable at once, and clearing the list last means that
        // a test sees its own calls and none from the set-up. Counts of other areas must therefore
        // be set before this call.
        Axis->CheckUpdateRolCelPosArr();
        Owner.Calls.clear();
    }

    // The rolling area spans RolClientLen pixels after a fixed boundary at 0.
    void SetRolClientLen(int Len) {
        // With the fixed boundary at 0, the contra start is also the length of the rolling area.
        // The visible cells are not relied on to follow the two setters; UpdateVisCells works them
        // out.
        Axis->SetFixedBoundary(0);
        Axis->SetContraStart(Len);
        Axis->UpdateVisCells();
    }

    // Declared before Axis on purpose: members are destroyed in reverse order, so the owner
    // outlives the axis that points to it.
    TRecordingAxisOwner Owner;
    TOwnedPtr<TGridAxisDataKx> Axis;
};

// ---- counts

TEST_F(GridAxisKxTest, AssigningACountItsValueSignalsNothing) {
    Axis->SetFixedCelCount(1);
    Axis->SetRolCelCount(5);
    Axis->SetContraCelCount(2);
    Axis->SetFrozenCelCount(1);
    Owner.Calls.clear();

    // The same four values again, after the list was cleared. Neither a clamp nor a relayout may
    // follow, or a grid that reloads its settings would do the work for nothing.
    Axis->SetFixedCelCount(1);
    Axis->SetRolCelCount(5);
    Axis->SetContraCelCount(2);
    Axis->SetFrozenCelCount(1);
    EXPECT_EQ(Owner.Calls, TCalls{});
}

TEST_F(GridAxisKxTest, RollingCountGrowsWithDefaultLengthsAndShrinksFromTheEnd) {
    Axis->SetDefaultCelLen(20);
    MakeRolling({1, 2, 3, 4, 5});
    // Changed after the cells were made: existing cells keep their lengths, and just the cells
    // added from now on get 7.
    Axis->SetDefaultCelLen(7);

    Axis->SetRolCelCount(8);
    EXPECT_EQ(Owner.Calls, TCalls{"ClampCurrentCell"}) << "the layout is not recomputed for the rolling count";
    ASSERT_EQ(Axis->RolCelCount(), 8);
    // The total is already right, 15 + 21 = 36, although the positions are still marked as out of
    // date three lines below.
    EXPECT_EQ(Axis->RolLen(), 15 + 3 * 7);
    for (int I = 5; I < 8; ++I) {
        EXPECT_EQ(Axis->GetRolCelLens(I), 7) << I;
    }
    EXPECT_TRUE(Axis->RolLocCelPosArrObsolete());

    Owner.Calls.clear();
    // Cells leave from the end, so the first two keep their lengths and the total is 1 + 2 = 3.
    Axis->SetRolCelCount(2);
    EXPECT_EQ(Owner.Calls, TCalls{"ClampCurrentCell"});
    ASSERT_EQ(Axis->RolCelCount(), 2);
    EXPECT_EQ(Axis->GetRolCelLens(0), 1);
    EXPECT_EQ(Axis->GetRolCelLens(1), 2);
    EXPECT_EQ(Axis->RolLen(), 3);
}

TEST_F(GridAxisKxTest, ABadCountRaisesItsTextAndKeepsTheCells) {
    Axis->SetFixedCelCount(2);
    Axis->SetContraCelCount(1);
    // Comes after the fixed and contra counts so that their calls are forgotten too; the loop can
    // then demand an empty list.
    MakeRolling({10, 20, 30});

    struct BadCount {
        void (TGridAxisDataKx::*Setter)(int);
        int Value;
        const char* Text;
    };
    // The texts are compared to the letter, so their wording is part of what callers may rely on.
    // Rolling cells need at least one, while the other two areas may be empty.
    const BadCount Cases[] = {
        {&TGridAxisDataKx::SetRolCelCount, 0, "RolCelCount can't be less then 1"},
        {&TGridAxisDataKx::SetRolCelCount, -5, "RolCelCount can't be less then 1"},
        {&TGridAxisDataKx::SetContraCelCount, -1, "ContraCelCount can't be less then 0"},
        {&TGridAxisDataKx::SetFixedCelCount, -1, "FixedCelCount can't be less then 0"},
    };
    for (const BadCount& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            (Axis.get()->*Case.Setter)(Case.Value);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(MessageOf(E), Case.Text);
        }
        // The value is checked before anything is touched: after a refusal the counts, the lengths
        // and the owner's list are as they were.
        EXPECT_EQ(Axis->FixedCelCount(), 2);
        EXPECT_EQ(Axis->RolCelCount(), 3);
        EXPECT_EQ(Axis->ContraCelCount(), 1);
        EXPECT_EQ(Axis->GetRolCelLens(2), 30);
        EXPECT_EQ(Owner.Calls, TCalls{});
    }
}

TEST_F(GridAxisKxTest, FixedAndContraCountsClampThenRelayout) {
    Axis->SetDefaultCelLen(15);
    Axis->SetFixedCelCount(2);
    // The current cell is clamped before the layout is computed, so the layout never works with a
    // cell that no longer exists.
    EXPECT_EQ(Owner.Calls, (TCalls{"ClampCurrentCell", "RecalcAxesLayout"}));
    EXPECT_EQ(Axis->GetFixedCelLens(1), 15);

    Owner.Calls.clear();
    Axis->SetContraCelCount(3);
    EXPECT_EQ(Owner.Calls, (TCalls{"ClampCurrentCell", "RecalcAxesLayout"}));
    EXPECT_EQ(Axis->GetContraCelLens(2), 15);

    Owner.Calls.clear();
    Axis->SetFrozenCelCount(1);
    // Frozen cells are taken from the fixed ones. The number of cells stays the same, so there is
    // nothing to clamp.
    EXPECT_EQ(Owner.Calls, TCalls{"RecalcAxesLayout"});
}

TEST_F(GridAxisKxTest, RangeRoutinesRefuseRangesOutsideTheCells) {
    MakeRolling({10, 20, 30});
    struct BadRange {
        bool Insert;
        int Index, Count;
        const char* Text;
    };
    // Three cells exist. Inserting at 4 would leave a gap after the last one, and deleting two
    // from index 2 would end at 4, past the last cell. Negative indexes and amounts are refused
    // with texts of their own.
    const BadRange Cases[] = {
        {true, 4, 1, "ArrayInsertRange: StartIndex > Length(Extents)"},
        {true, -1, 1, "ArrayInsertRange: (StartIndex < 0)"},
        {true, 0, -1, "ArrayInsertRange: (Amount < 0)"},
        {false, 2, 2, "ArrayDeleteRange: StartIndex + Amount > Length(Extents)"},
        {false, -1, 1, "ArrayDeleteRange: (StartIndex < 0)"},
    };
    for (const BadRange& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            Case.Insert ? Axis->InsertRolCels(Case.Index, Case.Count) : Axis->DeleteRolCels(Case.Index, Case.Count);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(MessageOf(E), Case.Text);
        }
        EXPECT_EQ(Axis->RolCelCount(), 3);
        EXPECT_EQ(Axis->RolLen(), 60);
    }
}

// ---- positions

TEST_F(GridAxisKxTest, LengthsGiveStartsAndTheCellAtEachPosition) {
    // Each start is the sum of the lengths before it, giving 0, 10 and 30, with 60 as the total.
    MakeRolling({10, 20, 30});
    EXPECT_EQ(Axis->GetRolLocCelPosArr(0), 0);
    EXPECT_EQ(Axis->GetRolLocCelPosArr(1), 10);
    EXPECT_EQ(Axis->GetRolLocCelPosArr(2), 30);
    EXPECT_EQ(Axis->RolLen(), 60);

    struct PosCase {
        Int64 Pos;
        int Cel, Offset;
        const char* What;
    };
    // The offset is always the position minus the start of the cell found, with no limit at either
    // end: 75 - 30 = 45 in a cell 30 long, and -3 - 0 = -3 before the first. Callers that need a
    // pixel inside the cell have to check the range themselves.
    const PosCase Cases[] = {
        {15, 1, 5, "inside the second cell"},
        {0, 0, 0, "the very start"},
        {10, 1, 0, "on a boundary: the cell that starts there"},
        {59, 2, 29, "the last pixel"},
        {75, 2, 45, "past the end: the last cell, beyond its length"},
        {-3, 0, -3, "before the start: cell 0, negative offset"},
    };
    for (const PosCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        int Cel = -1;
        int Offset = -1;
        Axis->RolCellAtPos(Case.Pos, Cel, Offset);
        EXPECT_EQ(Cel, Case.Cel);
        EXPECT_EQ(Offset, Case.Offset);
    }
}

// A position where zero-length cells meet the next cell answers the cell that has pixels there,
// never a zero-length cell that merely starts there too.
TEST_F(GridAxisKxTest, ZeroLengthCellsAreNeverTheCellAtAPosition) {
    struct ZeroCase {
        std::vector<int> Lens;
        Int64 Pos;
        int Cel, Offset;
        const char* What;
    };
    // In the first case cells 1 and 2 both start at 10, and the answer is 2, the last cell that
    // starts there. In the last case cells 1 to 4 all start at 10, so position 12 is offset 2 in
    // cell 4.
    const ZeroCase Cases[] = {
        {{10, 0, 10, 10}, 10, 2, 0, "starts 0, 10, 10, 20: position 10"},
        {{10, 0, 10, 10}, 9, 0, 9, "just before the hidden cell"},
        {{0, 0, 10}, 0, 2, 0, "hidden cells at the start"},
        {{10, 0, 0, 0, 5}, 12, 4, 2, "a run of hidden cells"},
    };
    for (const ZeroCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The axis is reused, so between cases its count grows and shrinks as well as its lengths
        // changing.
        MakeRolling(Case.Lens);
        int Cel = -1;
        int Offset = -1;
        Axis->RolCellAtPos(Case.Pos, Cel, Offset);
        EXPECT_EQ(Cel, Case.Cel);
        EXPECT_EQ(Offset, Case.Offset);
    }
}

TEST_F(GridAxisKxTest, PositionsAreRebuiltOncePerBatchOfChanges) {
    MakeRolling({10, 20, 30});
    // A new length marks the positions as out of date and does not rebuild them, so a batch of
    // changes costs one rebuild.
    Axis->SetRolCelLens(0, 5);
    EXPECT_EQ(Owner.Calls, (TCalls{"AxisCellsChanged(0)", "ClampCurrentCell"}));
    Axis->SetRolCelLens(1, 5);
    EXPECT_TRUE(Axis->RolLocCelPosArrObsolete());
    // 5 + 5 + 30. The total is kept up with each change and does not wait for the positions.
    EXPECT_EQ(Axis->RolLen(), 40) << "the total is current before the rebuild";

    Owner.Calls.clear();
    Axis->CheckUpdateRolCelPosArr();
    // The second call finds the positions current and signals nothing, so it may be called before
    // any read.
    Axis->CheckUpdateRolCelPosArr();
    EXPECT_EQ(Owner.Calls, TCalls{"AxisPositionsChanged"});
    EXPECT_EQ(Axis->GetRolLocCelPosArr(2), 10);

    Owner.Calls.clear();
    // Here the axis passes the request to its owner, which can then bring both axes up to date
    // together.
    Axis->CheckUpdateAxises();
    EXPECT_EQ(Owner.Calls, TCalls{"UpdateAxesPositions"});
}

TEST_F(GridAxisKxTest, EachLengthChangeSignalsOnceWithTheAbsoluteIndex) {
    Axis->SetFixedCelCount(2);
    Axis->SetContraCelCount(2);
    MakeRolling({10, 20, 30});

    // Absolute indexes run through the areas in order: 0 and 1 fixed, 2 to 4 rolling, 5 and 6
    // contra. Index 3 is therefore rolling cell 1, and the signal names 3, not 1.
    Axis->SetCelLens(1, 99); // fixed
    Axis->SetCelLens(3, 99); // rolling 1
    Axis->SetCelLens(6, 99); // contra 1
    Axis->SetCelLens(6, 99); // unchanged
    // These reach the same cells by their index within the area. They already hold 99, so no
    // further signal may appear.
    Axis->SetFixedCelLens(1, 99);
    Axis->SetRolCelLens(1, 99);
    // A changed rolling length also clamps the current cell; fixed and contra lengths send just
    // the one signal.
    EXPECT_EQ(Owner.Calls,
              (TCalls{"AxisCellsChanged(1)", "AxisCellsChanged(3)", "ClampCurrentCell", "AxisCellsChanged(6)"}));
    EXPECT_EQ(Axis->GetCelLens(3), 99);
    EXPECT_EQ(Axis->GetContraCelLens(1), 99);
}

// ---- scrolling

TEST_F(GridAxisKxTest, ScrollRangeAndVisibleCells) {
    MakeRolling({10, 20, 30});
    SetRolClientLen(25);
    // 60 pixels of cells in an area of 25 leave 60 - 25 = 35 as the last useful start.
    EXPECT_EQ(Axis->CheckRolStartVisPos(50), 35);
    EXPECT_EQ(Axis->CheckRolStartVisPos(-4), 0);
    EXPECT_EQ(Axis->CheckRolStartVisPos(20), 20);
    // From position 0 the area shows pixels 0 to 24. Cell 0 fits whole, while cell 1 spans 10 to
    // 29 and is cut, so it is the last visible cell but not the last fully visible one.
    EXPECT_EQ(Axis->RolLastVisCel(), 1);
    EXPECT_EQ(Axis->RolLastFullVisCel(), 0);

    SetRolClientLen(100);
    EXPECT_EQ(Axis->CheckRolStartVisPos(30), 0) << "all cells fit: the only position is 0";
    EXPECT_EQ(Axis->RolLastVisCel(), 2);
    EXPECT_EQ(Axis->RolLastFullVisCel(), 2);
}

TEST_F(GridAxisKxTest, NoRollingRoomLeavesTheLastVisibleCellsAtTheStart) {
    MakeRolling({10, 20, 30});
    SetRolClientLen(25);
    // Position 15 lies in cell 1, which starts at 10, hence the offset of 5 below.
    Axis->SetRolStartVisPos(15);
    Axis->SetContraStart(0); // contra start at the fixed boundary
    Axis->UpdateVisCells();
    EXPECT_EQ(Axis->RolStartVisCel(), 1);
    EXPECT_EQ(Axis->RolStartVisCelOfst(), 5);
    // With no room at all, both "last" values fall back to the start cell instead of going below
    // it, so a loop from first to last still makes sense.
    EXPECT_EQ(Axis->RolLastVisCel(), 1);
    EXPECT_EQ(Axis->RolLastFullVisCel(), 1);
}

TEST_F(GridAxisKxTest, SettingTheScrollPositionChecksAndSignalsOnce) {
    MakeRolling({10, 20, 30});
    SetRolClientLen(25);

    // The setter accepts anything from 0 to RolLen, even though 35 is the last position that fills
    // the area. Keeping to that tighter limit is the job of CheckRolStartVisPos. The second, equal
    // call is not signalled, and the signal carries the old position, 0.
    Axis->SetRolStartVisPos(60);
    Axis->SetRolStartVisPos(60);
    EXPECT_EQ(Owner.Calls, TCalls{"AxisScrollPosChanged(0)"}) << "RolLen itself is accepted";
    EXPECT_EQ(Axis->RolStartVisCel(), 2);

    Owner.Calls.clear();
    struct BadPos {
        Int64 Pos;
        const char* Text;
    };
    const BadPos Cases[] = {{61, "RolStartVisPos can't be > RolLen"}, {-1, "RolStartVisPos can't be < 0"}};
    for (const BadPos& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            Axis->SetRolStartVisPos(Case.Pos);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(MessageOf(E), Case.Text);
        }
        // A refused position leaves the current one in place and sends no signal.
        EXPECT_EQ(Axis->RolStartVisPos(), 60);
        EXPECT_EQ(Owner.Calls, TCalls{});
    }
}

TEST_F(GridAxisKxTest, SafeSetRolStartVisCelByPixelAndByCell) {
    MakeRolling({10, 20, 30});
    SetRolClientLen(55);

    // Cell 1 starts at 10, but scrolling by pixel stops where the content ends at the edge of the
    // area: 60 - 55 = 5.
    EXPECT_EQ(Axis->SafeSetRolStartVisCel(1, sstByPixelKx), 5);
    EXPECT_EQ(Axis->RolStartVisPos(), 5);
    // By cell, the start must fall on a cell boundary. Cells 1 and 2 need 50 of the 55 pixels and
    // all three need 60, so cell 1 may be the first, at 10, with 5 pixels left empty at the end.
    EXPECT_EQ(Axis->SafeSetRolStartVisCel(1, sstByCellKx), 10) << "cells 1 and 2 fit, cells 0 to 2 do not";
    EXPECT_EQ(Axis->RolStartVisPos(), 10);

    EXPECT_EQ(Axis->SafeSetRolStartVisCel(0, sstByCellKx), 0);
    EXPECT_EQ(Axis->RolStartVisPos(), 0);
    // Index 7 becomes the last cell, 2, which starts at 30; the pixel limit then brings the
    // position back to 5.
    EXPECT_EQ(Axis->SafeSetRolStartVisCel(7, sstByPixelKx), 5) << "the cell index is clamped";
    // Each signal names the position that was left, for the path 0, 5, 10, 0, 5.
    EXPECT_EQ(Owner.Calls, (TCalls{"AxisScrollPosChanged(0)", "AxisScrollPosChanged(5)", "AxisScrollPosChanged(10)",
                                   "AxisScrollPosChanged(0)"}));
}

TEST_F(GridAxisKxTest, MaxStartCellKeepsTheCellsUpToIndexInView) {
    MakeRolling({10, 20, 30, 5, 5});
    SetRolClientLen(40);
    // Lengths are added backwards from the given cell while they fit: 5 + 5 + 30 = 40 is still
    // allowed, and 20 more is not. For cell 1 the sum is 20 + 10 = 30, so the very first cell can
    // be the start.
    EXPECT_EQ(Axis->CalcMaxStartCellFor(4), 2) << "30 + 5 + 5 fill the area exactly";
    EXPECT_EQ(Axis->CalcMaxStartCellFor(1), 0);
    SetRolClientLen(25);
    // 30 pixels don't fit into 25, yet the cell itself is the answer, so it can always be scrolled
    // to.
    EXPECT_EQ(Axis->CalcMaxStartCellFor(2), 2) << "a cell longer than the area";
}

TEST_F(GridAxisKxTest, ScrollStepIsATwentiethOfTheRollingArea) {
    struct StepCase {
        int ClientLen, Step;
    };
    // Whole-number division with a minimum of 1: 59 / 20 gives 2, while 10 / 20 gives 0 and is
    // raised to 1. A step of 0 would leave line scrolling stuck.
    const StepCase Cases[] = {{100, 5}, {10, 1}, {0, 1}, {59, 2}};
    for (const StepCase& Case : Cases) {
        SCOPED_TRACE(Case.ClientLen);
        SetRolClientLen(Case.ClientLen);
        EXPECT_EQ(Axis->GetScrollStep(), Case.Step);
    }
}

TEST_F(GridAxisKxTest, RollingBoundaryAndStopPosition) {
    MakeRolling({10, 20, 30});
    Axis->SetFixedBoundary(20);
    Axis->SetContraStart(100);
    // The fixed boundary plus the cells not yet scrolled away: 20 + 60 - 0 = 80, short of the
    // contra start at 100. After scrolling by 40 it is 20 + 60 - 40 = 40.
    EXPECT_EQ(Axis->RolInClientBoundary(), 80);
    Axis->SetRolStartVisPos(40);
    EXPECT_EQ(Axis->RolInClientBoundary(), 40);
    EXPECT_EQ(Axis->RolStopVisPos(), 100);
    EXPECT_EQ(Axis->StartVisCel(), 2);
}

// ---- moves

TEST_F(GridAxisKxTest, MoveCelAcrossAreasRaisesNamingBothIndexes) {
    Axis->SetFixedCelCount(2);
    Axis->SetContraCelCount(1);
    MakeRolling({10, 20, 30});
    struct MoveCase {
        int From, To;
        const char* Text;
    };
    // Indexes 0 and 1 are fixed, 2 to 4 rolling and 5 contra, so the first two cases step over a
    // border between neighbours and the third jumps from the last area to the first.
    const MoveCase Cases[] = {
        {1, 2, "MoveCel in different areas[FromIndex:1, ToIndex:2"},
        {4, 5, "MoveCel in different areas[FromIndex:4, ToIndex:5"},
        {5, 0, "MoveCel in different areas[FromIndex:5, ToIndex:0"},
    };
    for (const MoveCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            Axis->MoveCel(Case.From, Case.To);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(MessageOf(E), Case.Text);
        }
        EXPECT_EQ(Owner.Calls, TCalls{});
        // MakeRolling left the positions current, so this shows that the refusal came before any
        // length was moved.
        EXPECT_FALSE(Axis->RolLocCelPosArrObsolete());
    }
}

TEST_F(GridAxisKxTest, MoveCelWithinAnAreaShiftsTheCellsBetween) {
    Axis->SetFixedCelCount(2);
    // Different lengths in the fixed area, so the later move of its two cells can be seen.
    Axis->SetFixedCelLens(0, 1);
    Axis->SetFixedCelLens(1, 2);
    MakeRolling({10, 20, 30});

    // Absolute 4 to 2 is rolling 2 to 0: the cell of 30 goes to the front and the two before it
    // move one place on, giving 30, 10, 20. The owner is told once, with absolute indexes.
    Axis->MoveCel(4, 2);
    EXPECT_EQ(Owner.Calls, TCalls{"AxisCellMoved(4,2)"});
    EXPECT_EQ(Axis->GetRolCelLens(0), 30);
    EXPECT_EQ(Axis->GetRolCelLens(1), 10);
    EXPECT_EQ(Axis->GetRolCelLens(2), 20);
    Axis->CheckUpdateRolCelPosArr();
    // After the rebuild, cell 2 starts at 30 + 10.
    EXPECT_EQ(Axis->GetRolLocCelPosArr(2), 40);

    Axis->MoveCel(0, 1);
    EXPECT_EQ(Axis->GetFixedCelLens(0), 2);
    EXPECT_EQ(Axis->GetFixedCelLens(1), 1);
}

// ---- right-to-left

TEST_F(GridAxisKxTest, RightToLeftMirrorsInTheClientWidth) {
    Axis->SetWinClientBounds(0, 200);
    EXPECT_EQ(Axis->RightToLeftReflect(30), 170);
    int Start = 30;
    int Stop = 80;
    // Mirroring turns a start into a stop, so the two also change places: 200 - 80 = 120 becomes
    // the start and 200 - 30 = 170 the stop, and the start stays the smaller.
    Axis->SwapRightToLeftPoses(Start, Stop);
    EXPECT_EQ(Start, 120);
    EXPECT_EQ(Stop, 170);
}

// ---- the blocked cache against plain prefix sums

// Positions live in blocks; a fault in marking or rebuilding a block shows only after edits that
// cross block boundaries, so random edits over several blocks are checked against plain sums.
TEST_F(GridAxisKxTest, PositionsMatchPlainSumsAfterRandomEdits) {
    // The standard fixes this generator's sequence for a given seed, and plain remainders are used
    // instead of the library's distributions, whose results may differ between implementations. A
    // failing round can thus be repeated anywhere.
    std::mt19937 Random(26);
    std::vector<int> Lens(5000);
    for (int& Len : Lens) {
        // Lengths of 0, 7, 14 or 21, so about a quarter of the cells share their start with the
        // next one.
        Len = static_cast<int>(Random() % 4) * 7; // zero lengths included
    }
    MakeRolling(Lens);

    for (int Round = 0; Round < 200; ++Round) {
        // Read again in each round, because inserts and deletes change it. Every edit is made both
        // to Lens, the plain model, and to the axis.
        const int Count = static_cast<int>(Lens.size());
        const int Index = static_cast<int>(Random() % static_cast<unsigned>(Count));
        switch (Random() % 4) {
        case 0: {
            const int Len = static_cast<int>(Random() % 50);
            Lens[static_cast<std::size_t>(Index)] = Len;
            Axis->SetRolCelLens(Index, Len);
            break;
        }
        case 1: {
            const int To = static_cast<int>(Random() % static_cast<unsigned>(Count));
            const int Len = Lens[static_cast<std::size_t>(Index)];
            // Taking the cell out first and then putting it in at To gives To the meaning it has
            // in MoveCel: the index the cell has after the move, in both directions.
            Lens.erase(Lens.begin() + Index);
            Lens.insert(Lens.begin() + To, Len);
            Axis->MoveCel(Index, To);
            break;
        }
        case 2:
            // Set just before the insert, since new cells take the default length of that moment;
            // the model gets three cells of the same length.
            Axis->SetDefaultCelLen(static_cast<int>(Random() % 30));
            Lens.insert(Lens.begin() + Index, 3, Axis->DefaultCelLen());
            Axis->InsertRolCels(Index, 3);
            break;
        default:
            // At most 700 cells go at once, so more than 400 are left and the count never comes
            // near the minimum of 1. With fewer cells the round makes no edit.
            if (Count > 1100) {
                Lens.erase(Lens.begin() + Index, Lens.begin() + std::min(Count, Index + 700));
                Axis->DeleteRolCels(Index, std::min(Count, Index + 700) - Index);
            }
            break;
        }
        // Checks happen in rounds 0, 7, 14 and so on. Edits pile up in between, so one rebuild has
        // to deal with changes in several places.
        if (Round % 7 != 0) {
            continue; // several edits per rebuild
        }
        // Must come before the reads below, because the edits have left the positions out of date.
        Axis->CheckUpdateRolCelPosArr();
        ASSERT_EQ(Axis->RolCelCount(), static_cast<int>(Lens.size()));
        std::vector<Int64> Starts(Lens.size());
        Int64 Sum = 0;
        for (std::size_t I = 0; I < Lens.size(); ++I) {
            Starts[I] = Sum;
            Sum += Lens[I];
            // The expected start is a running sum that knows nothing of blocks, so a block left
            // stale shows at its first wrong cell.
            ASSERT_EQ(Axis->GetRolLocCelPosArr(static_cast<int>(I)), Starts[I]) << "round " << Round << " cell " << I;
        }
        ASSERT_EQ(Axis->RolLen(), Sum);
        // Sampling in steps of 97 keeps the test quick and, as 97 is not a multiple of 7, lands at
        // varying offsets within the cells.
        for (Int64 Pos = 0; Pos < Sum; Pos += 97) {
            // Finds the first start beyond Pos and steps back one, giving the last cell that
            // starts at or before it. With starts 0, 10, 10, 20 and position 10 that is index 3 -
            // 1 = 2, the cell with pixels and not the empty one. Hidden cells at the very end
            // start at Sum, which Pos never reaches.
            const int Expected =
                static_cast<int>(std::upper_bound(Starts.begin(), Starts.end(), Pos) - Starts.begin()) - 1;
            int Cel = -1;
            int Offset = -1;
            Axis->RolCellAtPos(Pos, Cel, Offset);
            ASSERT_EQ(Cel, Expected) << "round " << Round << " position " << Pos;
            ASSERT_EQ(Offset, Pos - Starts[static_cast<std::size_t>(Expected)]);
        }
    }
}

} // namespace
