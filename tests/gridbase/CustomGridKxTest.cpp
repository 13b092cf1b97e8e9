// Tests of the grid base: a new grid's defaults, counts, streamed cell extents, row deletion and
// the pan gesture's arithmetic.
#include "gridbase/CustomGridKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kx::test {
namespace {

// Builds grids through the fixture, changes their counts, extents, styles or gesture input through
// public calls, and reads the outcome back. Cells are addressed by a full index that runs through
// the fixed cells, then the rolling ones, then the contra ones, so many checks depend on where one
// area ends and the next begins. Refusal tests also compare the state after the exception with the
// state before it. The streaming tests write one grid to a memory stream and read it into another,
// while the pan test uses a grid that records scroll commands instead of carrying them out.
class TScrollRecordingGrid : public TCustomGridKx {
public:
    // The base handler is not called, so the grid itself stays where it is and one gesture can't
    // influence the next through scrolling. Mirror and Pos are dropped.
    void HandleScrollCommand(int Kind, TScrollCode Code, int Mirror, int Pos) override {
        Calls.emplace_back(Kind, Code);
    }
    // Commands in order of arrival, as axis and code. In the pan test axis 1 goes with vertical
    // movement and axis 0 with horizontal.
    std::vector<std::pair<int, TScrollCode>> Calls;
};

// Keeps ownership of the grids it hands out, since they are created with a null owner that could
// not free them.
class CustomGridTest : public ::testing::Test {
protected:
    void SetUp() override { InitPlatform(); }
    // The returned pointer is borrowed. A test that frees its grid early must also take it out of
    // Grids, or TearDown frees it a second time.
    template <class T = TCustomGridKx> T* NewGrid() {
        T* Grid = New<T>(nullptr);
        Grids.push_back(Grid);
        return Grid;
    }
    void TearDown() override {
        for (TCustomGridKx* Grid : Grids) {
            Grid->Free();
        }
    }

    // Grids that TearDown still has to free, in order of creation, so the newest is at the back.
    std::vector<TCustomGridKx*> Grids;
};

// The size agrees with the counts: 6 columns of 50 make 300 and 6 rows of 20 make 120, with
// nothing added for lines or the border.
TEST_F(CustomGridTest, ANewGridHasItsDocumentedDefaults) {
    TCustomGridKx* Grid = NewGrid();
    EXPECT_EQ(Grid->FullColCount(), 6);
    EXPECT_EQ(Grid->FullRowCount(), 6);
    EXPECT_EQ(Grid->GetFixedColCount(), 1);
    EXPECT_EQ(Grid->GetFixedRowCount(), 1);
    EXPECT_EQ(Grid->RolColCount(), 5);
    EXPECT_EQ(Grid->ContraColCount(), 0);
    EXPECT_EQ(Grid->FrozenRowCount(), 0);
    EXPECT_EQ(Grid->Width(), 300);
    EXPECT_EQ(Grid->Height(), 120);
    EXPECT_EQ(Grid->GetColDefaultWidth(), 50);
    EXPECT_EQ(Grid->GetRowDefaultHeight(), 20);
    EXPECT_EQ(Grid->GridLineWidth(), 1);
    EXPECT_EQ(Grid->FixedColor(), clBtnFace);
    EXPECT_EQ(Grid->Color(), clWindow);
    EXPECT_EQ(Grid->BorderStyle(), bsSingle);
    EXPECT_TRUE(Grid->TabStop());
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_FALSE(Grid->SaveCellExtents());
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_EQ(Grid->SizeGripPostion(), sgpBottomRight);
    // Compared with the system metric instead of a number, so the expectation follows the
    // platform's setting.
    EXPECT_EQ(Grid->ScrollBarSize(), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(Grid->ControlStyle(),
              (TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csGestures, csNeedsBorderPaint}));

    // The sets are compared whole, so an option added to the defaults fails here just as a missing
    // one does.
    const TGridOptionsKx Expected{goFixedVertLineKx,
                                  goFixedHorzLineKx,
                                  goVertLineKx,
                                  goHorzLineKx,
                                  goDrawFocusSelectedKx,
                                  goRowSizingKx,
                                  goColSizingKx,
                                  goRowMovingKx,
                                  goColMovingKx,
                                  goEditingKx,
                                  goContraVertBoundaryLineKx,
                                  goContraHorzBoundaryLineKx};
    EXPECT_EQ(Grid->Options(), Expected);
    // Row moving is on in Options but absent from this set, so the two can't be derived from each
    // other.
    EXPECT_EQ(Grid->DesignOptionsBoost(), (TGridOptionsKx{goRowSizingKx, goColSizingKx, goColMovingKx}));

    const struct {
        TControl* Panel;
        const char16_t* Name;
    } Panels[] = {{Grid->HorzScrollBarPanelControl(), u"HorzScrollBarPanelControl"},
                  {Grid->VertScrollBarPanelControl(), u"VertScrollBarPanelControl"},
                  {Grid->CornerScrollBarPanelControl(), u"CornerScrollBarPanelControl"},
                  {Grid->ExtraSizeGripControl(), u""}};
    // The panels exist as soon as the grid does, but hidden and with an empty rectangle. With the
    // grid as their owner, they are destroyed along with it.
    for (const auto& P : Panels) {
        EXPECT_EQ(P.Panel->Name(), String(P.Name));
        EXPECT_EQ(P.Panel->Parent(), Grid);
        EXPECT_EQ(P.Panel->Owner(), Grid);
        EXPECT_FALSE(P.Panel->Visible());
        EXPECT_EQ(P.Panel->BoundsRect(), TRect{});
    }
    EXPECT_EQ(Grid->HorzScrollBarPanelControl()->Kind(), sbHorizontal);
    EXPECT_EQ(Grid->VertScrollBarPanelControl()->Kind(), sbVertical);
    EXPECT_EQ(Grid->ExtraSizeGripControl()->GripActiveStatus(), gasNeverKx);
}

// The 8 fixed and rolling columns, less 2 fixed, leave 6 rolling, and the contra column brings the
// full count to 9. Likewise 10 rows less the fixed one leave 9.
TEST_F(CustomGridTest, CountsGoToTheAxes) {
    TCustomGridKx* Grid = NewGrid();
    Grid->SetRowCount(10);
    EXPECT_EQ(Grid->RolRowCount(), 9);
    Grid->SetFixedColCount(2);
    Grid->SetContraColCount(1);
    Grid->SetFixedRolColCount(8);
    EXPECT_EQ(Grid->RolColCount(), 6);
    EXPECT_EQ(Grid->FixedRolColCount(), 8);
    EXPECT_EQ(Grid->FullColCount(), 9);
    // Columns 0 to 7 are fixed or rolling, so full index 8 is contra cell 0 on the axis.
    Grid->SetColWidthAt(8, 33);
    EXPECT_EQ(Grid->HorzAxis()->GetContraCelLens(0), 33);
}

// Both sides go through ColorToRGB, so what counts is the resulting colour and not which constant
// names it.
TEST_F(CustomGridTest, FlatSwitchesTheFixedLineColourBetweenGreyAndBlack) {
    TCustomGridKx* Grid = NewGrid();
    Grid->SetFlat(true);
    EXPECT_EQ(ColorToRGB(Grid->FixedLineColor()), ColorToRGB(clGray));
    Grid->SetFlat(false);
    EXPECT_EQ(ColorToRGB(Grid->FixedLineColor()), ColorToRGB(clBlack));
}

// DeleteRowAt handed a fixed row's negative local index to the array routine; now it is refused
// and the rows stay as they were.
TEST_F(CustomGridTest, DeletingAFixedRowIsRefusedAndChangesNothing) {
    TCustomGridKx* Grid = NewGrid();
    Grid->SetFixedRowCount(2);
    // Three heights that differ from each other and from the default of 20 make a shifted or
    // swapped row visible.
    Grid->SetRowHeightAt(0, 11);
    Grid->SetRowHeightAt(1, 12);
    Grid->SetRowHeightAt(2, 13);
    const int Rows = Grid->FullRowCount();
    // 0 and 1 are the fixed rows. The last index is one past the rolling rows, which tests the
    // upper bound.
    for (int Index : {0, 1, Grid->FixedRolRowCount()}) {
        SCOPED_TRACE(Index);
        EXPECT_THROW(Grid->DeleteRowAt(Index), EInvalidGridOperationKx);
        EXPECT_EQ(Grid->FullRowCount(), Rows);
        EXPECT_EQ(Grid->GetRowHeightAt(0), 11);
        EXPECT_EQ(Grid->GetRowHeightAt(2), 13);
        // The lock must be given back when the deletion throws as well; a count left above zero
        // would keep the grid locked.
        EXPECT_FALSE(Grid->PaintLocked());
    }
    // With 2 fixed rows, index 2 is the first rolling row, the lowest index that may be deleted.
    Grid->DeleteRowAt(2);
    EXPECT_EQ(Grid->FullRowCount(), Rows - 1);
    EXPECT_EQ(Grid->GetRowHeightAt(2), 20) << "the next rolling row moved up";
    EXPECT_FALSE(Grid->PaintLocked());
}

// Deleting the only rolling row was accepted: one row left, no rolling one, the current row past
// the end, and the next paint stopped on the position of rolling row 0. It is refused as the count
// setter refuses a rolling count of 0, and the grid still lays out and paints.
TEST_F(CustomGridTest, DeletingTheOnlyRollingRowIsRefusedAsTheCountSetterRefusesZero) {
    TCustomGridKx* Grid = NewGrid();
    // One fixed and one rolling row remain, and the current row is put on the rolling one that is
    // about to be deleted.
    Grid->SetRowCount(2);
    Grid->SetRow(1);
    // A try block is used because the message matters too. ADD_FAILURE does not leave the test, so
    // the state checks below run either way.
    try {
        Grid->DeleteRowAt(1);
        ADD_FAILURE() << "the last rolling row was deleted";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"RolCelCount can't be less then 1");
    }
    EXPECT_EQ(Grid->RolRowCount(), 1);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_FALSE(Grid->PaintLocked());
    // Calling the axis directly goes round DeleteRowAt and shows that the lower limit of one
    // rolling cell holds there too.
    EXPECT_THROW(Grid->VertAxis()->DeleteRolCels(0, 1), Exception) << "the axis refuses it itself";
    EXPECT_EQ(Grid->VertAxis()->RolCelCount(), 1);
    // The relayout needs a rolling row 0 to place. Its position is 0 in spite of the fixed row
    // above it, because rolling positions count from the start of the rolling area.
    Grid->RefreshAxesPositions();
    EXPECT_EQ(Grid->VertAxis()->GetRolLocCelPosArr(0), 0);
}

// A frozen count above the fixed count was stored, and the relayout it started summed cell lengths
// from a negative index. The value is refused with its number; so is a fixed count below the
// frozen one. Nothing changes.
TEST_F(CustomGridTest, AFrozenCountOutsideTheFixedCellsIsRefusedNamingIt) {
    TCustomGridKx* Grid = NewGrid();
    Grid->SetFixedColCount(2);
    Grid->SetFrozenColCount(1);
    // The call is stored and not made while the table is built, so that it throws inside the
    // loop's try block.
    struct Case {
        std::function<void()> Set;
        const char16_t* Message;
        const char* What;
    };
    // The upper limit in a message is the fixed count of that axis: 2 for the columns set above, 1
    // for the rows, which keep their default.
    const Case Cases[] = {
        {[&] { Grid->SetFrozenColCount(3); }, u"FrozenCelCount 3 is outside 0..2 (the fixed count)", "columns"},
        {[&] { Grid->SetFrozenRowCount(2); }, u"FrozenCelCount 2 is outside 0..1 (the fixed count)", "rows"},
        {[&] { Grid->SetFrozenColCount(-1); }, u"FrozenCelCount -1 is outside 0..2 (the fixed count)", "negative"},
        {[&] { Grid->SetFixedColCount(0); }, u"FixedCelCount 0 is below FrozenCelCount 1", "fixed below frozen"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // The assertion handler has to come before the general one, which would otherwise take a
        // failed layout for a refusal and report only a wrong message.
        try {
            C.Set();
            ADD_FAILURE() << "accepted";
        } catch (const EAssertionFailed& E) {
            ADD_FAILURE() << "the layout failed instead: " << E.what();
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        // The cases share one grid, so a value that slipped through would also spoil the cases
        // after it.
        EXPECT_EQ(Grid->GetFixedColCount(), 2);
        EXPECT_EQ(Grid->FrozenColCount(), 1);
        EXPECT_EQ(Grid->FrozenRowCount(), 0);
    }
    // The limit is inclusive: one frozen row out of one fixed row is valid.
    Grid->SetFrozenRowCount(1);
    EXPECT_EQ(Grid->FrozenRowCount(), 1) << "up to the fixed count is taken";
}

// One deletion and the layout it must leave. Index is the full column index, and Widths lists
// fixed, rolling and contra columns from left to right.
struct TDeleteColumnCase {
    int Index;
    int Rolling, Contra;     // counts afterwards
    std::vector<int> Widths; // every column afterwards
    const char* What;
};

// Columns 0 (fixed), 1-3 (rolling), 4-5 (contra) of widths 10, 11 ... 15. Deleting moved the
// column to the grid's last index, which is a contra column whenever there are any: "MoveCel in
// different areas" for a rolling column, the last rolling column dropped for a contra one.
TEST_F(CustomGridTest, DeletingAColumnDropsItFromItsOwnArea) {
    // The cases start from 1 fixed, 3 rolling and 2 contra columns and end with 5. Deleting index
    // 2 takes out width 12, leaving 10, 11, 13, 14, 15.
    const TDeleteColumnCase Cases[] = {
        {2, 2, 2, {10, 11, 13, 14, 15}, "a rolling column"},
        {3, 2, 2, {10, 11, 12, 14, 15}, "the last rolling column"},
        {4, 3, 1, {10, 11, 12, 13, 15}, "a contra column"},
        {5, 3, 1, {10, 11, 12, 13, 14}, "the last contra column"},
    };
    for (const TDeleteColumnCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // A fresh grid for each case, because a deletion changes the counts that the next index
        // relies on.
        TCustomGridKx* Grid = NewGrid();
        Grid->SetFixedRolColCount(4);
        Grid->SetContraColCount(2);
        // A width of 10 plus the index marks each column by its origin, so the widths afterwards
        // show which one went and whether the order held.
        for (int I = 0; I < Grid->FullColCount(); ++I) {
            Grid->SetColWidthAt(I, 10 + I);
        }
        Grid->DeleteColumnAt(C.Index);
        EXPECT_EQ(Grid->RolColCount(), C.Rolling);
        EXPECT_EQ(Grid->ContraColCount(), C.Contra);
        std::vector<int> Widths;
        for (int I = 0; I < Grid->FullColCount(); ++I) {
            Widths.push_back(Grid->GetColWidthAt(I));
        }
        EXPECT_EQ(Widths, C.Widths);
    }
    // 1 fixed, 5 rolling and 1 contra column make 7. Index 0 is fixed and index 7 is one past the
    // end, so both are refused and 7 remain.
    TCustomGridKx* Grid = NewGrid();
    Grid->SetContraColCount(1);
    EXPECT_THROW(Grid->DeleteColumnAt(0), EInvalidGridOperationKx) << "a fixed column";
    EXPECT_THROW(Grid->DeleteColumnAt(Grid->FullColCount()), EInvalidGridOperationKx);
    EXPECT_EQ(Grid->FullColCount(), 7);
}

// Without contra columns the rolling area ends the grid. Column 2, 70 wide, goes, and the 80 of
// column 3 moves into its place.
TEST_F(CustomGridTest, DeletingAColumnMovesItToTheEndAndDropsIt) {
    TCustomGridKx* Grid = NewGrid();
    Grid->SetColWidthAt(2, 70);
    Grid->SetColWidthAt(3, 80);
    Grid->DeleteColumnAt(2);
    EXPECT_EQ(Grid->FullColCount(), 5);
    EXPECT_EQ(Grid->GetColWidthAt(2), 80);
}

// The surplus EndPaintLock must be ignored. If it took the count to -1, the next BeginPaintLock
// would only reach 0 and the grid would not be locked.
TEST_F(CustomGridTest, PaintLockNeverGoesBelowZero) {
    TCustomGridKx* Grid = NewGrid();
    Grid->EndPaintLock();
    EXPECT_FALSE(Grid->PaintLocked());
    Grid->BeginPaintLock();
    EXPECT_TRUE(Grid->PaintLocked());
    Grid->EndPaintLock();
    EXPECT_FALSE(Grid->PaintLocked());
}

// The link has two ends: the grid points to its style, and the style lists the grids it notifies.
// Whichever is destroyed first has to clear the other's end.
TEST_F(CustomGridTest, AGridFollowsItsDrawStyleAndFallsBackToTheDefault) {
    TCustomGridKx* Grid = NewGrid();
    EXPECT_EQ(Grid->DrawStyle(), GlobalGridDrawStyle());
    auto* Style = New<TGridDrawStyleKx>(nullptr);
    Grid->SetDrawStyle(Style);
    EXPECT_EQ(Grid->DrawStyle(), Style);
    EXPECT_TRUE(Style->GridInChangeNotification(Grid));
    Grid->SetDrawStyle(nullptr);
    EXPECT_EQ(Grid->DrawStyle(), GlobalGridDrawStyle());
    EXPECT_FALSE(Style->GridInChangeNotification(Grid));
    Grid->SetDrawStyle(Style);
    // The reverse of the case further down: here the style goes first, and the grid must not keep
    // a pointer to it.
    Style->Free(); // detaches every grid still using it
    EXPECT_EQ(Grid->DrawStyle(), GlobalGridDrawStyle());

    auto* Other = New<TGridDrawStyleKx>(nullptr);
    TCustomGridKx* Listed = NewGrid();
    Listed->SetDrawStyle(Other);
    Listed->Free();
    // Listed was the last grid handed out, so it is the back entry. Left there, TearDown would
    // free it again.
    Grids.pop_back();
    // The grid no longer exists, so its pointer serves purely as a value to look up and must not
    // be followed.
    EXPECT_FALSE(Other->GridInChangeNotification(Listed)) << "a destroyed grid leaves the list";
    Other->Free();
}

// ---- streamed cell extents

class TStreamedGrid : public TCustomGridKx {
public:
    // The reference is built once, on first use, and names the grid base as parent class, which
    // ties the test class into the class chain.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TStreamedGrid>(u"TStreamedGrid", &TCustomGridKx::StaticClass());
        return Ref;
    }
    // Code holding a base pointer gets the derived class through this override.
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// Returns the component's binary stream as text, one character for each byte, so that a property
// name can be searched for.
String StreamText(TComponent* Component) {
    TMemoryStream* Stream = New<TMemoryStream>();
    WriteComponentToStream(*Stream, Component);
    // The size is passed along because binary data may contain zero bytes, which would cut the
    // text short. The copy is made before the stream is freed.
    const std::string Bytes(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size()));
    Stream->Free();
    return String(Bytes.begin(), Bytes.end());
}

// Seven columns get widths 10 to 16 and eight rows heights 30 to 37. Only the first six of each,
// 10 to 15 and 30 to 35, may reach the copy.
TEST_F(CustomGridTest, CellExtentsStreamOnlyWhenAskedAndNeverTheContraCells) {
    auto* Grid = NewGrid<TStreamedGrid>();
    Grid->SetName(u"Grid1");
    const String Plain = StreamText(Grid);
    EXPECT_EQ(Plain.find(u"ColWidths"), String::npos);
    EXPECT_EQ(Plain.find(u"RowHeights"), String::npos);

    Grid->SetSaveCellExtents(true);
    Grid->SetContraColCount(1);
    Grid->SetContraRowCount(2);
    for (int I = 0; I < Grid->FullColCount(); ++I) {
        Grid->SetColWidthAt(I, 10 + I);
    }
    for (int I = 0; I < Grid->FullRowCount(); ++I) {
        Grid->SetRowHeightAt(I, 30 + I);
    }
    TMemoryStream* Stream = New<TMemoryStream>();
    WriteComponentToStream(*Stream, Grid);

    // The copy gets the same counts before reading, so the indexes agree and it has contra cells
    // of its own to check.
    auto* Copy = NewGrid<TStreamedGrid>();
    Copy->SetSaveCellExtents(true);
    Copy->SetContraColCount(1);
    Copy->SetContraRowCount(2);
    // Writing left the position at the end, so the stream has to be rewound before it is read.
    Stream->SetPosition(0);
    ReadComponentFromStream(*Stream, Copy);
    Stream->Free();
    for (int I = 0; I < Grid->FixedRolColCount(); ++I) {
        EXPECT_EQ(Copy->GetColWidthAt(I), 10 + I) << I;
    }
    for (int I = 0; I < Grid->FixedRolRowCount(); ++I) {
        EXPECT_EQ(Copy->GetRowHeightAt(I), 30 + I) << I;
    }
    // Index 6 is the contra column. It would be 16 wide had it been streamed; 50 is the default.
    EXPECT_EQ(Copy->GetColWidthAt(6), 50) << "the contra column kept its own width";
    EXPECT_EQ(Copy->GetRowHeightAt(6), 20);
    EXPECT_EQ(Copy->GetRowHeightAt(7), 20);
}

// A refused list changes no width or height: the first ones are not taken from it.
TEST_F(CustomGridTest, AStreamWithMoreWidthsThanColumnsFailsInTheReader) {
    auto* Grid = NewGrid<TStreamedGrid>();
    Grid->SetSaveCellExtents(true);
    // 8 rolling and 1 fixed column write 9 widths, three more than the 6 columns of a new grid.
    Grid->SetRolColCount(8);
    // The widths run from 33 to 41 and so never equal the default of 50. Even a single one taken
    // over before the refusal would show.
    for (int I = 0; I < Grid->FullColCount(); ++I) {
        Grid->SetColWidthAt(I, 33 + I);
    }
    TMemoryStream* Stream = New<TMemoryStream>();
    WriteComponentToStream(*Stream, Grid);
    auto* Fewer = NewGrid<TStreamedGrid>();
    Fewer->SetSaveCellExtents(true);
    // A snapshot from before the read, since the comparison has to be with this grid's own state.
    std::vector<int> Widths;
    for (int I = 0; I < Fewer->FullColCount(); ++I) {
        Widths.push_back(Fewer->GetColWidthAt(I));
    }
    Stream->SetPosition(0);
    EXPECT_ANY_THROW(ReadComponentFromStream(*Stream, Fewer));
    Stream->Free();
    for (int I = 0; I < Fewer->FullColCount(); ++I) {
        EXPECT_EQ(Fewer->GetColWidthAt(I), Widths[I]) << I;
    }
}

// ---- pan gesture (nothing on this platform delivers one; the arithmetic is reached by a call)

TEST_F(CustomGridTest, APanScrollsByWholeRowsAndKeepsTheRest) {
    auto* Grid = NewGrid<TScrollRecordingGrid>();
    bool Handled = false;
    // The opening event scrolls nothing itself but sets the point that later distances are
    // measured from.
    Grid->HandleGesture({igiPanKx, TPoint{100, 100}, true, false}, Handled);
    EXPECT_TRUE(Handled);
    Grid->HandleGesture({igiPanKx, TPoint{100, 101}, false, false}, Handled);
    EXPECT_TRUE(Grid->Calls.empty()) << "less than 2 pixels does nothing";
    // 147 less 100 is 47, which gives two rows of 20 and a rest of 7. The ignored pixel still
    // counts: measured from 101 the rest would be 6, and the next move would fall one short of a
    // row.
    Grid->HandleGesture({igiPanKx, TPoint{100, 147}, false, false}, Handled);
    ASSERT_EQ(Grid->Calls.size(), 2u) << "47 pixels down is two rows of 20";
    // Moving down gives scLineUp, so the contents follow the finger.
    EXPECT_EQ(Grid->Calls[0], std::make_pair(1, scLineUp));
    // 7 pixels are kept: 13 more make the next row.
    Grid->HandleGesture({igiPanKx, TPoint{100, 160}, false, false}, Handled);
    EXPECT_EQ(Grid->Calls.size(), 3u);
    Grid->Calls.clear();
    // Only X changes, from 100 to 40. Moving left gives scLineDown on the horizontal axis, the
    // counterpart of moving down above.
    Grid->HandleGesture({igiPanKx, TPoint{40, 160}, false, false}, Handled);
    ASSERT_EQ(Grid->Calls.size(), 1u) << "60 pixels left is one column of 50";
    EXPECT_EQ(Grid->Calls[0], std::make_pair(0, scLineDown));

    // Reset first, because the pans left it true. A gesture other than a pan must leave the flag
    // alone.
    Handled = false;
    Grid->HandleGesture({igiZoomKx, TPoint{0, 0}, false, false}, Handled);
    EXPECT_FALSE(Handled);
}

} // namespace
} // namespace kx::test
