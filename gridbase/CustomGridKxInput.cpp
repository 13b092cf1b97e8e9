// CustomGridKxInput.cpp: the current cell, the anchor and the selection they span, keyboard
// navigation, mouse selection and cell clicks, the wheel, the selection timer and hot tracking
// of TCustomGridKx. Sizing and moving share the mouse handlers and the timer
// (CustomGridKxSizing.cpp); the editor's side of the keys is in InplaceEditKx.cpp.
#include "gridbase/CustomGridKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timer.h"

#include <algorithm>

namespace kx {

namespace {

// Milliseconds between ticks while a range is dragged. MouseDown enters gsSelectingKx and starts
// the timer with it, each tick lets AutoScrollWhileDragging push the anchor one cell when the
// pointer is past an edge, and MouseUp or CancelMode stops it. A smaller value makes the selection
// run faster beyond the edge.
constexpr Cardinal SelectTimerInterval = 60;

} // namespace

// ---- current cell and anchor

bool TCustomGridKx::IsSelectableCell(const TGridCoord& Cell) {
    // Frozen columns and rows are counted inside the fixed ones but can still be selected, so the
    // lower bound backs up by their number: with 3 fixed columns of which 1 is frozen, selection
    // starts at column 2. The upper bound is exclusive.
    return Cell.X >= GetFixedColCount() - FrozenColCount() && Cell.X < FixedRolColCount() &&
           Cell.Y >= GetFixedRowCount() - FrozenRowCount() && Cell.Y < FixedRolRowCount();
}

// Limits each axis on its own to the range IsSelectableCell accepts. KeyDown relies on it to bring
// targets that ran off the grid back inside before they reach SetCurrentCell, which throws on
// them.
TGridCoord TCustomGridKx::ClampToSelectable(TGridCoord Cell) {
    // std::clamp is undefined when the upper bound is below the lower, which happens when no
    // selectable cells exist. Lo is returned then, though it is no selectable cell.
    auto Clamp = [](int Value, int Lo, int Hi) { return Hi < Lo ? Lo : std::clamp(Value, Lo, Hi); };
    Cell.X = Clamp(Cell.X, GetFixedColCount() - FrozenColCount(), FixedRolColCount() - 1);
    Cell.Y = Clamp(Cell.Y, GetFixedRowCount() - FrozenRowCount(), FixedRolRowCount() - 1);
    return Cell;
}

// The anchor may lie on either side of the current cell, so the corners are sorted here. Current
// cell (5,2) with anchor (3,7) gives Left 3, Top 2, Right 5, Bottom 7, and all four edges belong
// to the selection.
TGridRect TCustomGridKx::SelectionGridRect() const {
    return TGridRect{std::min(FCurCell.X, FAnchorCell.X), std::min(FCurCell.Y, FAnchorCell.Y),
                     std::max(FCurCell.X, FAnchorCell.X), std::max(FCurCell.Y, FAnchorCell.Y)};
}

bool TCustomGridKx::CellInGridRect(int ACol, int ARow, const TGridRect& Rect) {
    return ACol >= Rect.Left && ACol <= Rect.Right && ARow >= Rect.Top && ARow <= Rect.Bottom;
}

// The callers compute OldSelection before they touch FCurCell or FAnchorCell, so at this point
// SelectionGridRect already gives the new range. This implementation ignores the old one and
// repaints the whole grid.
void TCustomGridKx::SelectionChanged(const TGridRect& /*OldSelection*/) {
    Invalidate();
}

// Moves the current cell and collapses the selection onto it. A position outside the fixed and
// scrolling cells throws, while a cell that CanFocusCell refuses leaves everything as it was
// without an error, so callers can't assume that the move took place.
void TCustomGridKx::SetCurrentCell(int ACol, int ARow, bool ScrollVert, bool ScrollHorz) {
    if (ACol < 0 || ACol >= FixedRolColCount() || ARow < 0 || ARow >= FixedRolRowCount()) {
        throw EInvalidGridOperationKx(u"Grid index out of range");
    }
    if (!CanFocusCell(ACol, ARow)) {
        return;
    }
    // The old rectangle, cell and range state must be read before FCurCell is assigned, as they
    // are all derived from the fields changed below.
    const TGridRect OldSelection = SelectionGridRect();
    const TGridCoord OldCell = FCurCell;
    const bool HadRange = HasRangeSelection();
    FCurCell = TGridCoord{ACol, ARow};
    if (!FOptions.Contains(goAlwaysShowEditorKx)) {
        HideCellEditor();
    }
    // The anchor follows the current cell, which ends any range. A range is built by moving the
    // anchor afterwards with SetAnchorCell.
    FAnchorCell = FCurCell;
    if (ScrollVert || ScrollHorz) {
        MakeCellVisible(FCurCell, ScrollHorz, ScrollVert);
    }
    // With the range state unchanged, the cell left and the cell entered are enough for this step.
    // A range that has just collapsed may have covered many more cells, so the whole grid is
    // invalidated.
    if (HadRange == HasRangeSelection()) {
        InvalidateCellAt(OldCell.X, OldCell.Y);
        InvalidateCellAt(FCurCell.X, FCurCell.Y);
    } else {
        Invalidate();
    }
    SelectionChanged(OldSelection);
    CellPointChanged(OldCell);
}

// The MoveAnchor argument has no effect, because SetCurrentCell takes the anchor along in every
// case. The editor is updated after the move so that it works from the new current cell.
void TCustomGridKx::MoveCurrentCell(int ACol, int ARow, bool /*MoveAnchor*/) {
    SetCurrentCell(ACol, ARow, true, true);
    UpdateCellEditor();
}

// Extends or shrinks the selection by moving its free corner; FCurCell stays put. The limit is the
// full column and row count, not the narrower one SetCurrentCell uses. An unchanged anchor returns
// before the range check, so repeated calls during a drag cost nothing.
void TCustomGridKx::SetAnchorCell(int ACol, int ARow, bool /*Show*/) {
    if (FAnchorCell == TGridCoord{ACol, ARow}) {
        return;
    }
    if (ACol < 0 || ACol >= FullColCount() || ARow < 0 || ARow >= FullRowCount()) {
        throw EInvalidGridOperationKx(u"TCustomGridKx.SetAnchorCell: Grid index out of range");
    }
    const TGridRect OldSelection = SelectionGridRect();
    FAnchorCell = TGridCoord{ACol, ARow};
    MakeCellVisible(FAnchorCell, true, true);
    SelectionChanged(OldSelection);
}

// Flags is a bit set: 1 left, 2 right, 4 up, 8 down. Directions combine, so 10 moves the anchor
// diagonally right and down. Going left or up stops at the first cell after the fixed ones, so a
// drag does not step into frozen cells this way.
void TCustomGridKx::StepAnchorCell(int Flags) {
    TGridCoord Cell = FAnchorCell;
    if ((Flags & 1) != 0 && Cell.X > GetFixedColCount()) {
        --Cell.X;
    }
    if ((Flags & 2) != 0 && Cell.X < FixedRolColCount() - 1) {
        ++Cell.X;
    }
    if ((Flags & 4) != 0 && Cell.Y > GetFixedRowCount()) {
        --Cell.Y;
    }
    if ((Flags & 8) != 0 && Cell.Y < FixedRolRowCount() - 1) {
        ++Cell.Y;
    }
    // At an edge the cell comes out unchanged, and the timer's repeated calls then neither scroll
    // nor repaint.
    if (!(Cell == FAnchorCell)) {
        SetAnchorCell(Cell.X, Cell.Y, true);
    }
}

// Looks for a focusable cell from the target onwards in the direction of travel, skipping those
// that refuse. Going right from column 4 to 5, where 5 refuses and 6 accepts, gives 6. Columns are
// tested in ToRow and rows in ToCol. If none accepts, the raw target comes back, possibly outside
// the grid, so the caller has to clamp it.
TGridCoord TCustomGridKx::NearestSelectableCell(int FromCol, int FromRow, int ToCol, int ToRow) {
    TGridCoord Result{ToCol, ToRow};
    if (ToCol > FromCol) {
        for (int C = ToCol; C < FixedRolColCount(); ++C) {
            if (CanFocusCell(C, ToRow)) {
                Result.X = C;
                break;
            }
        }
    } else if (ToCol < FromCol) {
        for (int C = ToCol; C >= 0; --C) {
            if (CanFocusCell(C, ToRow)) {
                Result.X = C;
                break;
            }
        }
    }
    if (ToRow > FromRow) {
        for (int R = ToRow; R < FixedRolRowCount(); ++R) {
            if (CanFocusCell(ToCol, R)) {
                Result.Y = R;
                break;
            }
        }
    } else if (ToRow < FromRow) {
        for (int R = ToRow; R >= 0; --R) {
            if (CanFocusCell(ToCol, R)) {
                Result.Y = R;
                break;
            }
        }
    }
    return Result;
}

// ---- focus

bool TCustomGridKx::IsGridFocused() {
    // On a form the grid must itself be the active control; an active child, such as an editor,
    // does not count. Only without a parent form does the general focus test decide.
    if (TCustomForm* Form = GetParentForm(this)) {
        return Form->ActiveControl() == this;
    }
    return ContainsFocus();
}

// ---- keys

// Shift+Tab walks back over columns that refuse the focus, as Tab walks forward over them. A run
// that finds no column taking the focus stays where it is instead of circling for ever.
TGridCoord TCustomGridKx::TabTarget(bool Backward) {
    const int FirstCol = GetFixedColCount();
    const int FirstRow = GetFixedRowCount();
    const int LastCol = FixedRolColCount() - 1;
    const int LastRow = FixedRolRowCount() - 1;
    TGridCoord N = FCurCell;
    // One full round over the scrolling columns plus one step: columns 1 to 4 allow 5 steps. The
    // bound is needed when the current column is a frozen one, since the walk stays between
    // FirstCol and LastCol and would never meet its starting column again.
    const int MaxSteps = std::max(LastCol - FirstCol + 1, 1) + 1;
    for (int Step = 0; Step < MaxSteps; ++Step) {
        if (Backward) {
            // Passing the first column continues at the end of the row above, and passing the
            // first row continues in the last one. Going forward mirrors this: from column 4 of 1
            // to 4 in row 2, Tab leads to column 1 of row 3.
            if (--N.X < FirstCol) {
                N.X = LastCol;
                if (--N.Y < FirstRow) {
                    N.Y = LastRow;
                }
            }
        } else if (++N.X > LastCol) {
            N.X = FirstCol;
            if (++N.Y > LastRow) {
                N.Y = FirstRow;
            }
        }
        // Coming round to the starting column means that no other column took the focus, so the
        // walk settles for the same column in the neighbouring row without asking ColCanTakeFocus.
        if (ColCanTakeFocus(N.X) || N.X == FCurCell.X) {
            return N;
        }
    }
    return FCurCell;
}

// Finds the last row that still fits entirely on the next page. With rows 20 high, a view of 100
// and scroll position 0, the next page spans 100 to 200; row 10 would end at 220, so the scrolling
// row is 9. The fixed rows are then added to make it a grid row.
int TCustomGridKx::PageDownRow() {
    TGridAxisDataKx& Axis = *FVertAxis;
    // The position array is read directly below, so it has to be brought up to date first.
    Axis.CheckUpdateRolCelPosArr();
    const Int64 P = Axis.RolStartVisPos();
    const Int64 L = Axis.RolClientLen();
    const Int64 B = P + L;
    // The last row is the answer when no further page exists, and also when the loop finds no row
    // reaching past the end of the next page.
    int Target = Axis.RolCelCount() - 1;
    if (B < Axis.RolLen()) {
        int Cel = 0;
        int Offset = 0;
        Axis.RolCellAtPos(B, Cel, Offset);
        for (int I = Cel; I < Axis.RolCelCount(); ++I) {
            if (Axis.GetRolLocCelPosArr(I) + Axis.GetRolCelLens(I) > B + L) {
                Target = I - 1;
                break;
            }
        }
    }
    Target += Axis.FixedCelCount();
    // A row taller than the page, or a current row already beyond the page, would leave the key
    // without effect or move backwards. One row down guarantees progress; KeyDown clamps the
    // result if that passes the last row.
    if (FCurCell.Y >= Target && Target < FixedRolRowCount()) {
        Target = FCurCell.Y + 1;
    }
    return Target;
}

int TCustomGridKx::PageUpRow() {
    TGridAxisDataKx& Axis = *FVertAxis;
    Axis.CheckUpdateRolCelPosArr();
    int Cel = 0;
    int Offset = 0;
    Axis.RolCellAtPos(Axis.RolStartVisPos() - Axis.RolClientLen(), Cel, Offset);
    // The page may begin in the middle of a row, and that row would be cut off at the top, so the
    // next one is taken. With rows 20 high, position 130 and a view of 100, the page starts at 30,
    // inside row 1 at offset 10, and the target is row 2.
    if (Offset > 0) {
        ++Cel;
    }
    int Target = Cel + Axis.FixedCelCount();
    // As in PageDownRow, the key moves at least one row when the computed target is not above the
    // current one.
    if (Target >= FCurCell.Y && Target > 0) {
        Target = FCurCell.Y - 1;
    }
    return Target;
}

// Works out a target cell and leaves the actual move to MoveCurrentCell, or to SetAnchorCell when
// Shift extends a range. The inherited call comes first so that an event handler can consume the
// key by setting it to 0.
void TCustomGridKx::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControlKx::KeyDown(Key, Shift);
    if (Key == 0) {
        return;
    }
    if (Shift.Contains(ssShift) && FOptions.Contains(goRangeSelectKx)) {
        // Shift with an arrow moves the anchor and leaves the current cell alone. Other keys leave
        // A equal to the anchor, for which SetAnchorCell normally returns at once.
        TGridCoord A = FAnchorCell;
        switch (Key) {
        case VK_LEFT:
            --A.X;
            break;
        case VK_RIGHT:
            ++A.X;
            break;
        case VK_UP:
            --A.Y;
            break;
        case VK_DOWN:
            ++A.Y;
            break;
        default:
            break;
        }
        // The anchor may go as far as the full column and row count, beyond the last cell that can
        // become current.
        A.X = std::clamp(A.X, GetFixedColCount() - FrozenColCount(), std::max(FullColCount() - 1, 0));
        A.Y = std::clamp(A.Y, GetFixedRowCount() - FrozenRowCount(), std::max(FullRowCount() - 1, 0));
        SetAnchorCell(A.X, A.Y, true);
        return;
    }
    // In a right-to-left layout the next column lies to the left on screen, so Left has to add 1
    // to the column index and Right has to subtract 1.
    const int D = UseRightToLeftAlignment() ? -1 : 1;
    TGridCoord N = FCurCell;
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        case VK_PRIOR:
            N.Y = GetTopRolRow();
            break;
        case VK_END:
            N = TGridCoord{FixedRolColCount() - 1, FixedRolRowCount() - 1};
            break;
        case VK_HOME:
            // Home goes to the first scrolling cell, past the frozen ones, although frozen cells
            // can be reached with the arrows.
            N = TGridCoord{GetFixedColCount(), GetFixedRowCount()};
            break;
        default:
            break;
        }
    } else {
        switch (Key) {
        case VK_TAB:
            if (!Shift.Contains(ssAlt)) {
                N = TabTarget(Shift.Contains(ssShift));
            }
            break;
        case VK_PRIOR:
            N.Y = PageUpRow();
            break;
        case VK_NEXT:
            N.Y = PageDownRow();
            break;
        case VK_END:
            N.X = FixedRolColCount() - 1;
            break;
        case VK_HOME:
            N.X = GetFixedColCount();
            break;
        case VK_LEFT:
            // When whole rows are selected, a change of column would not show, so Left and Right
            // scroll the view and the current cell stays.
            if (FOptions.Contains(goRowSelectKx)) {
                HandleHorzScrollCommand(scLineUp, 0);
            } else {
                N = NearestSelectableCell(N.X, N.Y, N.X - D, N.Y);
            }
            break;
        case VK_RIGHT:
            if (FOptions.Contains(goRowSelectKx)) {
                HandleHorzScrollCommand(scLineDown, 0);
            } else {
                N = NearestSelectableCell(N.X, N.Y, N.X + D, N.Y);
            }
            break;
        case VK_UP:
            N = NearestSelectableCell(N.X, N.Y, N.X, N.Y - 1);
            break;
        case VK_DOWN:
            N = NearestSelectableCell(N.X, N.Y, N.X, N.Y + 1);
            break;
        case VK_F2:
            SetEditorMode(true);
            break;
        default:
            break;
        }
    }
    // The steps above may leave the grid: Right in the last column 9 asks for column 10, finds
    // nothing and returns 10. Clamping gives 9 again, which equals the current cell, so nothing
    // moves and SetCurrentCell does not throw.
    N = ClampToSelectable(N);
    if (!(N == FCurCell)) {
        MoveCurrentCell(N.X, N.Y, !Shift.Contains(ssShift));
    }
    if (Shift.Contains(ssCtrl) && (Key == VK_END || Key == VK_HOME) && UseRightToLeftAlignment()) {
        Invalidate();
    }
}

// Enter (13) switches the cell editor on and off, unless the editor is always shown. Setting Key
// to 0 marks the character as used up.
void TCustomGridKx::HandleKeyPress(Char& Key) {
    TCustomControlKx::KeyPress(Key);
    if (Key == 13 && FOptions.Contains(goEditingKx) && !FOptions.Contains(goAlwaysShowEditorKx)) {
        if (FEditorMode) {
            HideCellEditor();
        } else {
            ShowCellEditor();
        }
        Key = 0;
    }
}

void TCustomGridKx::WMGetDlgCode(TMessage& Message) {
    // Arrow keys are claimed in every mode. Without this code a dialog would use them to move
    // between its controls, and KeyDown would not see them.
    Message.Result = DLGC_WANTARROWS;
    if (!FOptions.Contains(goRowSelectKx)) {
        // Ctrl+Tab and Ctrl+Shift+Tab are never the grid's: they change the page around it.
        if (FOptions.Contains(goTabsKx) && GetKeyState(VK_CONTROL) >= 0) {
            Message.Result |= DLGC_WANTTAB;
        }
        if (FOptions.Contains(goEditingKx)) {
            Message.Result |= DLGC_WANTCHARS;
        }
    }
}

void TCustomGridKx::CMWantSpecialKey(TMessage& Message) {
    TCustomControlKx::CMWantSpecialKey(Message);
    // Claiming Enter keeps a form's default button from taking it, so that it can reach
    // HandleKeyPress and toggle the editor.
    if (FOptions.Contains(goEditingKx) && static_cast<Word>(Message.WParam) == VK_RETURN) {
        Message.Result = 1;
    }
}

// ---- mouse operation

void TCustomGridKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The editor is put away before the focus moves, and only then is the press interpreted:
    // double click, sizing, selection or the start of a move, in that order.
    HideInplaceEditor();
    if (!ComponentState().Contains(csDesigning) && CanFocus()) {
        SetFocus();
        // Another control can hold on to the focus, for instance when its exit handler objects.
        // The press is then dropped and the capture released, so no drag begins in a grid that is
        // not active.
        if (!IsGridFocused()) {
            SetMouseCapture(false);
            return;
        }
    }
    bool RowMoveStarted = false;
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        // A press on a sizing border belongs entirely to sizing, so neither the selection nor the
        // inherited handler sees it.
        if (StartSizingAt(X, Y)) {
            return;
        }
        const TGridCoord Cell = MouseCoord(X, Y);
        if (IsSelectableCell(Cell)) {
            if (FOptions.Contains(goEditingKx)) {
                // The first click on a cell makes it current, and a further click on the same cell
                // opens the editor.
                if (Cell == FCurCell) {
                    ShowCellEditor();
                } else if (FOptions.Contains(goRangeSelectKx)) {
                    // The state is set before the anchor or current cell changes. From here on
                    // MouseMove extends the range, and the timer takes over when the pointer rests
                    // outside.
                    FGridState = gsSelectingKx;
                    SwitchGridTimer(true, SelectTimerInterval);
                    if (Shift.Contains(ssShift)) {
                        SetAnchorCell(Cell.X, Cell.Y, true);
                    } else {
                        SetCurrentCell(Cell.X, Cell.Y, true, true);
                    }
                } else {
                    SetCurrentCell(Cell.X, Cell.Y, true, true);
                }
                UpdateCellEditor();
                Click();
            } else {
                if (FOptions.Contains(goRangeSelectKx)) {
                    FGridState = gsSelectingKx;
                    SwitchGridTimer(true, SelectTimerInterval);
                }
                if (Shift.Contains(ssShift) && FOptions.Contains(goRangeSelectKx)) {
                    SetAnchorCell(Cell.X, Cell.Y, true);
                } else {
                    SetCurrentCell(Cell.X, Cell.Y, true, true);
                }
            }
        } else {
            // Cells that can't be selected, such as titles, may be grabbed to move a column or row
            // instead.
            RowMoveStarted = StartMoveAt(Cell, X, Y);
        }
    }
    try {
        // The inherited call can run user code that throws. If a move has just begun, its marker
        // would stay on screen, so it is hidden before the exception goes on.
        TCustomControlKx::MouseDown(Button, Shift, X, Y);
    } catch (...) {
        if (RowMoveStarted) {
            HideMoveMarker();
        }
        throw;
    }
}

void TCustomGridKx::MouseMove(TShiftState Shift, int X, int Y) {
    switch (FGridState) {
    case gsRowSizingKx:
    case gsColSizingKx:
        MoveSizingLine(X, Y);
        break;
    case gsNormalKx:
        TrackHotCell(X, Y);
        break;
    case gsSelectingKx:
    case gsRowMovingKx:
    case gsColMovingKx: {
        TGridCoord Cell = MouseCoord(X, Y);
        // At run time a pointer outside the range on one axis keeps the anchor's coordinate there:
        // with anchor (3,8), a pointer over column 5 but below the rows gives (5,8). Outside on
        // both axes the position is ignored, though the inherited handler still runs.
        if (!ComponentState().Contains(csDesigning)) {
            const int ColLo = GetFixedColCount() - FrozenColCount();
            // The limit is the last fully visible column, so the mouse alone does not pull a
            // clipped column into view. Extending past that edge is left to the timer.
            const int ColHi = std::min(LastFullVisibleCol(), FixedRolColCount() - 1);
            const int RowLo = GetFixedRowCount() - FrozenRowCount();
            const int RowHi = std::min(LastFullVisibleRow(), FixedRolRowCount() - 1);
            const bool ColIn = Cell.X >= ColLo && Cell.X <= ColHi;
            const bool RowIn = Cell.Y >= RowLo && Cell.Y <= RowHi;
            if (ColIn) {
                if (!RowIn) {
                    Cell.Y = FAnchorCell.Y;
                }
            } else if (RowIn) {
                Cell.X = FAnchorCell.X;
            } else {
                break;
            }
        }
        if (FGridState == gsSelectingKx) {
            if (!(Cell == FAnchorCell)) {
                SetAnchorCell(Cell.X, Cell.Y, true);
            }
        } else if (FGridState == gsColMovingKx) {
            UpdateMovePosition(X, Cell.X, TPoint{X, Y}, false, *FHorzAxis);
        } else {
            UpdateMovePosition(Y, Cell.Y, TPoint{X, Y}, true, *FVertAxis);
        }
        break;
    }
    }
    TCustomControlKx::MouseMove(Shift, X, Y);
}

void TCustomGridKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    try {
        switch (FGridState) {
        case gsSelectingKx:
            // Runs one last move while the state is still gsSelectingKx, so the anchor ends at the
            // release point even if no move message arrived for it.
            MouseMove(Shift, X, Y);
            SwitchGridTimer(false, 0);
            UpdateCellEditor();
            Click();
            break;
        case gsNormalKx:
            UpdateCellEditor();
            break;
        case gsRowSizingKx:
        case gsColSizingKx:
            FinishSizing(X, Y);
            break;
        case gsRowMovingKx:
        case gsColMovingKx:
            FinishMove(X, Y);
            break;
        }
        // The inherited handler runs before the state is reset, so code called from it can still
        // see which operation has just ended.
        TCustomControlKx::MouseUp(Button, Shift, X, Y);
    } catch (...) {
        // An exception must not leave the grid in a drag state, or later mouse moves would go on
        // selecting, sizing or moving with no button held.
        if (FGridState != gsNormalKx) {
            FGridState = gsNormalKx;
            Invalidate();
        }
        throw;
    }
    if (FGridState != gsNormalKx) {
        FGridState = gsNormalKx;
        Invalidate();
    }
}

// Abandons the running operation without applying it: sizing and moving only remove their marks
// and never reach FinishSizing or FinishMove. A range selection keeps the anchor it had reached.
void TCustomGridKx::CancelMode() {
    switch (FGridState) {
    case gsSelectingKx:
        SwitchGridTimer(false, 0);
        break;
    case gsRowSizingKx:
    case gsColSizingKx:
        EraseSizingLine();
        break;
    case gsRowMovingKx:
    case gsColMovingKx:
        HideMoveMarker();
        SwitchGridTimer(false, 0);
        break;
    case gsNormalKx:
        break;
    }
    if (FGridState != gsNormalKx) {
        FGridState = gsNormalKx;
        Invalidate();
    }
}

void TCustomGridKx::WMCancelMode(TMessage& Message) {
    // Windows sends this message when a drag must end without a button release, for example when a
    // dialog opens, so MouseUp can't be relied on to clean up.
    TCustomControlKx::WMCancelMode(Message);
    CancelMode();
}

// ---- cell mouse events

void TCustomGridKx::CellMouseArgs(const TGridCoord& Cell, const TMessage& Message, TRect& ACellRect,
                                  TPoint& ClientPoint, TPoint& InCellPoint) {
    ClientPoint = TPoint{LParamX(Message.LParam), LParamY(Message.LParam)};
    ACellRect = CalcCellRect(Cell.X, Cell.Y);
    InCellPoint = TPoint{ClientPoint.X - ACellRect.Left, ClientPoint.Y - ACellRect.Top};
}

void TCustomGridKx::CellMouseDownMessage(const TMessage& Message, TMouseButton Button) {
    if (FInplaceEdit) {
        StampEditorClickTime(GetMessageTime());
    }
    // Remembered until the button goes up, where CellMouseUpMessage compares it with the cell
    // under the pointer. A point outside the cells on both axes is stored as (-1,-1), which rules
    // out a click.
    FMouseDownCell = MouseCoord(LParamX(Message.LParam), LParamY(Message.LParam));
    if (FMouseDownCell.X < 0 && FMouseDownCell.Y < 0) {
        FMouseDownCell = TGridCoord{-1, -1};
        return;
    }
    TRect R;
    TPoint ClientPoint;
    TPoint InCell;
    CellMouseArgs(FMouseDownCell, Message, R, ClientPoint, InCell);
    DoCellMouseDown(FMouseDownCell, Button, KeysToShiftState(Message.WParam), R, ClientPoint, InCell);
}

// Reports a click only when press and release hit the same cell, so pressing on one cell and
// letting go over another gives none. Double clicks also arrive here, at the second press, with
// FMouseDownCell still held from the first; Extra then supplies ssDouble, which the message's key
// flags lack.
void TCustomGridKx::CellMouseUpMessage(const TMessage& Message, TMouseButton Button, bool MakesClick,
                                       TShiftState Extra) {
    if (!MakesClick || FMouseDownCell.X < 0 || FMouseDownCell.Y < 0) {
        return;
    }
    const TGridCoord Cell = MouseCoord(LParamX(Message.LParam), LParamY(Message.LParam));
    if (!(Cell == FMouseDownCell)) {
        return;
    }
    TRect R;
    TPoint ClientPoint;
    TPoint InCell;
    CellMouseArgs(Cell, Message, R, ClientPoint, InCell);
    DoCellMouseClick(Cell, Button, KeysToShiftState(Message.WParam) | Extra, R, ClientPoint, InCell);
}

void TCustomGridKx::DoCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                    const TRect& ACellRect, const TPoint& ClientPoint, const TPoint& InCellPoint) {
    // The event handler goes first and can suppress the default action by setting Processed. With
    // no handler assigned it stays false and the default runs.
    bool Processed = false;
    if (OnCellMouseDown) {
        OnCellMouseDown(this, Cell, Button, Shift, InCellPoint.X, InCellPoint.Y, Processed);
    }
    if (!Processed) {
        DefaultCellMouseDown(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    }
}

void TCustomGridKx::DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                     const TRect& ACellRect, const TPoint& ClientPoint, const TPoint& InCellPoint) {
    bool Processed = false;
    if (OnCellMouseClick) {
        OnCellMouseClick(this, Cell, Button, Shift, InCellPoint.X, InCellPoint.Y, Processed);
    }
    if (!Processed) {
        DefaultCellMouseClick(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    }
}

// A release that ends sizing or moving is not a cell click. Negative coordinates occur when the
// captured mouse is let go left of or above the grid.
bool TCustomGridKx::MouseUpMakesCellClick(const TMessage& Msg) {
    return (FGridState == gsNormalKx || FGridState == gsSelectingKx) && LParamX(Msg.LParam) >= 0 &&
           LParamY(Msg.LParam) >= 0;
}

void TCustomGridKx::WMLButtonDown(TMessage& Message) {
    // The inherited handler comes first and leads to MouseDown, so the cell event is raised after
    // the focus and the selection have been dealt with.
    TCustomControlKx::WMLButtonDown(Message);
    CellMouseDownMessage(Message, mbLeft);
}

void TCustomGridKx::WMRButtonDown(TMessage& Message) {
    TCustomControlKx::WMRButtonDown(Message);
    CellMouseDownMessage(Message, mbRight);
}

void TCustomGridKx::WMMButtonDown(TMessage& Message) {
    // Plain and double presses of the middle button share this handler and are told apart by the
    // message number.
    const bool Double = Message.Msg == WM_MBUTTONDBLCLK;
    const bool MakesClick = Double && MouseUpMakesCellClick(Message);
    TCustomControlKx::WMMButtonDown(Message);
    if (Double) {
        CellMouseUpMessage(Message, mbMiddle, MakesClick, TShiftState{ssDouble});
    } else {
        CellMouseDownMessage(Message, mbMiddle);
    }
}

void TCustomGridKx::WMLButtonUp(TMessage& Message) {
    // Must be asked before the inherited call, because MouseUp resets FGridState to gsNormalKx.
    // Asked afterwards, the end of a column resize would look like an ordinary click.
    const bool MakesClick = MouseUpMakesCellClick(Message);
    TCustomControlKx::WMLButtonUp(Message);
    CellMouseUpMessage(Message, mbLeft, MakesClick, {});
}

void TCustomGridKx::WMRButtonUp(TMessage& Message) {
    const bool MakesClick = MouseUpMakesCellClick(Message);
    TCustomControlKx::WMRButtonUp(Message);
    CellMouseUpMessage(Message, mbRight, MakesClick, {});
}

void TCustomGridKx::WMMButtonUp(TMessage& Message) {
    const bool MakesClick = MouseUpMakesCellClick(Message);
    TCustomControlKx::WMMButtonUp(Message);
    CellMouseUpMessage(Message, mbMiddle, MakesClick, {});
}

void TCustomGridKx::WMLButtonDblClk(TMessage& Message) {
    const bool MakesClick = MouseUpMakesCellClick(Message);
    TCustomControlKx::WMLButtonDblClk(Message);
    CellMouseUpMessage(Message, mbLeft, MakesClick, TShiftState{ssDouble});
}

void TCustomGridKx::WMRButtonDblClk(TMessage& Message) {
    const bool MakesClick = MouseUpMakesCellClick(Message);
    TCustomControlKx::WMRButtonDblClk(Message);
    CellMouseUpMessage(Message, mbRight, MakesClick, TShiftState{ssDouble});
}

// Asks whether the cell under the pointer accepts a double click. Points outside the cells answer
// true, so the message takes its usual course there.
bool TCustomGridKx::DispatchCellDoubleClick(const TMessage& Msg) {
    TMouseButton Button = mbLeft;
    if (Msg.Msg == WM_RBUTTONDBLCLK) {
        Button = mbRight;
    } else if (Msg.Msg == WM_MBUTTONDBLCLK) {
        Button = mbMiddle;
    }
    TPoint P{LParamX(Msg.LParam), LParamY(Msg.LParam)};
    // Mouse messages pack each coordinate into 16 signed bits, which can't express positions
    // beyond 32767. In a control larger than that the cursor position is read instead.
    if (Width() > 32768 || Height() > 32768) {
        P = ScreenToClient(CursorPosOrZero());
    }
    const TGridCoord Cell = MouseCoord(P.X, P.Y);
    if (Cell.X < 0 || Cell.Y < 0) {
        return true;
    }
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    return CellDoubleClickAllowed(Cell, Button, TPoint{P.X - R.Left, P.Y - R.Top}, P, KeysToShiftState(Msg.WParam));
}

void TCustomGridKx::WndProc(TMessage& Message) {
    // The platform's dispatcher has no handler slots for these two; the grid gives them their own.
    if (Message.Msg == CM_STYLECHANGED) {
        RefreshOnStyleNotification(Message);
        return;
    }
    if (Message.Msg == WM_NCMOUSEMOVE) {
        WMNCMouseMove(Message);
        return;
    }
    const bool DoubleClick =
        Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK;
    // DispatchCellDoubleClick is called for the three double-click messages only; all others go
    // straight on to the inherited procedure.
    if (!DoubleClick || DispatchCellDoubleClick(Message)) {
        TCustomControlKx::WndProc(Message);
        return;
    }
    // Refused: the platform takes the message as a plain press; the style comes back whatever happens.
    const TControlStyle Style = ControlStyle();
    TControlStyle Without = Style;
    Without.Exclude(csDoubleClicks);
    SetControlStyle(Without);
    try {
        TCustomControlKx::WndProc(Message);
    } catch (...) {
        // Without this, an exception from a handler would leave the control with double clicks
        // switched off for good.
        SetControlStyle(Style);
        throw;
    }
    SetControlStyle(Style);
}

// ---- wheel

bool TCustomGridKx::FireMouseWheelDownEvent(TShiftState Shift, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheelDown) {
        OnMouseWheelDown(this, Shift, MousePos, Handled);
    }
    return Handled;
}

bool TCustomGridKx::FireMouseWheelUpEvent(TShiftState Shift, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheelUp) {
        OnMouseWheelUp(this, Shift, MousePos, Handled);
    }
    return Handled;
}

// The scrolling itself is in ScrollOnWheelDown, which also raises the event.
bool TCustomGridKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    return ScrollOnWheelDown(Shift, MousePos);
}

bool TCustomGridKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    return ScrollOnWheelUp(Shift, MousePos);
}

// An event handler that reports the wheel as handled prevents the scrolling. Every path returns
// true, even at the end of the rows, so the caller sees the wheel as used.
bool TCustomGridKx::ScrollOnWheelDown(TShiftState Shift, const TPoint& MousePos) {
    if (FireMouseWheelDownEvent(Shift, MousePos)) {
        return true;
    }
    TGridAxisDataKx& Axis = *FVertAxis;
    Axis.CheckUpdateRolCelPosArr();
    const bool Page = Shift.Contains(ssCtrl);
    if (IsVertSmoothScroll()) {
        SetTopPos(Axis.RolStartVisPos() + (Page ? Axis.RolClientLen() : WheelPixelScrollStep()));
        return true;
    }
    int Cel = Axis.RolStartVisCel() + 1;
    if (Page) {
        // With Ctrl, the last visible row becomes the top one if it is clipped, so none of it is
        // skipped. If rows 10 to 19 show and 19 is cut off, 19 moves to the top; if 19 shows in
        // full, 20 does.
        Cel = Axis.RolLastFullVisCel() == Axis.RolLastVisCel() ? Axis.RolLastVisCel() + 1 : Axis.RolLastVisCel();
    }
    Axis.SafeSetRolStartVisCel(Cel, sstByCellKx);
    return true;
}

bool TCustomGridKx::ScrollOnWheelUp(TShiftState Shift, const TPoint& MousePos) {
    if (FireMouseWheelUpEvent(Shift, MousePos)) {
        return true;
    }
    TGridAxisDataKx& Axis = *FVertAxis;
    Axis.CheckUpdateRolCelPosArr();
    const bool Page = Shift.Contains(ssCtrl);
    if (IsVertSmoothScroll()) {
        SetTopPos(Axis.RolStartVisPos() - (Page ? Axis.RolClientLen() : WheelPixelScrollStep()));
        return true;
    }
    int Cel = 0;
    if (Page) {
        int Offset = 0;
        Axis.RolCellAtPos(Axis.RolStartVisPos() - Axis.RolClientLen(), Cel, Offset);
        // A row cut by the start of the previous page is skipped, by the same rule as in
        // PageUpRow.
        if (Offset > 0) {
            ++Cel;
        }
    } else {
        // A top row that is partly scrolled away is first brought fully into view: row 7 with
        // offset 5 gives 7, with offset 0 it gives 6. The result may be -1 at the very top, hence
        // the lower limit of 0 below.
        Cel = Axis.RolStartVisCelOfst() > 0 ? Axis.RolStartVisCel() : Axis.RolStartVisCel() - 1;
    }
    Axis.SafeSetRolStartVisCel(std::max(Cel, 0), sstByPixelKx);
    return true;
}

// ---- timer

void TCustomGridKx::AutoScrollWhileDragging(TObject* /*Sender*/) {
    // Moving and selecting share one timer, so the state decides whose tick this is. A tick that
    // arrives in any other state does nothing.
    if (FGridState == gsRowMovingKx || FGridState == gsColMovingKx) {
        AutoScrollWhileMoving();
        return;
    }
    if (FGridState != gsSelectingKx) {
        return;
    }
    // A pointer held still sends no move messages, so its position is read afresh on every tick.
    // This is what keeps the selection growing while the mouse rests outside the edge.
    const TPoint P = ScreenToClient(CursorPosOrZero());
    const TGridAxisDataKx& H = *FHorzAxis;
    const TGridAxisDataKx& V = *FVertAxis;
    int Flags = 0;
    // The boundaries are mirrored on screen here, so a pointer past the left edge asks for higher
    // columns (2) and one past the right edge for lower ones (1). Rows are not affected by the
    // layout.
    if (UseRightToLeftAlignment()) {
        if (P.X < H.RightToLeftReflect(H.ContraStart())) {
            Flags |= 2;
        } else if (P.X > H.RightToLeftReflect(H.FixedBoundary())) {
            Flags |= 1;
        }
    } else if (P.X < H.FixedBoundary()) {
        Flags |= 1;
    } else if (P.X > H.ContraStart()) {
        Flags |= 2;
    }
    if (P.Y < V.FixedBoundary()) {
        Flags |= 4;
    } else if (P.Y > V.ContraStart()) {
        Flags |= 8;
    }
    if (Flags != 0) {
        StepAnchorCell(Flags);
    }
}

// ---- hot tracking

void TCustomGridKx::TrackHotCell(int X, int Y) {
    if (ComponentState().Contains(csDesigning)) {
        return;
    }
    // The remembered hot cell may lie outside the grid if rows or columns were removed since the
    // last move, so it is checked before it is invalidated.
    auto InGrid = [this](const TGridCoord& C) {
        return C.X >= 0 && C.X < FullColCount() && C.Y >= 0 && C.Y < FullRowCount();
    };
    const TGridCoord Cell = MouseCoord(X, Y);
    if (IsCellHotTrackable(Cell.X, Cell.Y)) {
        // Moves within the same cell cause no repaint here; only leaving it repaints the old and
        // the new cell.
        if (!(Cell == FHotTrackCell)) {
            if (InGrid(FHotTrackCell)) {
                InvalidateCellAt(FHotTrackCell.X, FHotTrackCell.Y);
            }
            FHotTrackCell = Cell;
            if (Cell.X >= 0 && Cell.Y >= 0) {
                InvalidateCellAt(Cell.X, Cell.Y);
            }
        }
    } else if (!(FHotTrackCell == TGridCoord{-1, -1})) {
        if (InGrid(FHotTrackCell)) {
            InvalidateCellAt(FHotTrackCell.X, FHotTrackCell.Y);
        }
        FHotTrackCell = TGridCoord{-1, -1};
    }
    // The position inside the cell is refreshed on every move, even when the hot cell itself is
    // unchanged.
    if (!(FHotTrackCell == TGridCoord{-1, -1})) {
        const TRect R = CalcCellRect(FHotTrackCell.X, FHotTrackCell.Y);
        FHotTrackInCellPos = TPoint{X - R.Left, Y - R.Top};
    }
    // A second comparison works on spots, which also hold a position within the cell. Both places
    // are repainted when they differ, and the new spot is then copied over the old one as the
    // basis for the next move.
    HotTrackSpotAt(*FNewHotTrackSpot, X, Y);
    if (!SameHotTrackSpot(*FNewHotTrackSpot, *FOldHotTrackSpot)) {
        InvalidateHotTrackSpot(*FOldHotTrackSpot);
        InvalidateHotTrackSpot(*FNewHotTrackSpot);
        FOldHotTrackSpot->Assign(FNewHotTrackSpot.get());
    }
}

void TCustomGridKx::HotTrackSpotAt(TGridHotTrackSpotKx& Spot, int X, int Y) {
    if (ComponentState().Contains(csDesigning)) {
        return;
    }
    const TGridCoord Cell = MouseCoord(X, Y);
    if (!IsCellHotTrackable(Cell.X, Cell.Y)) {
        // Column and row -1 mean no spot; InvalidateHotTrackSpot passes over such a spot.
        Spot.Col = -1;
        Spot.Row = -1;
        return;
    }
    Spot.Col = Cell.X;
    Spot.Row = Cell.Y;
    if (Cell.X < 0 || Cell.Y < 0) {
        return;
    }
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    Spot.InCellX = X - R.Left;
    Spot.InCellY = Y - R.Top;
    // The first visible column can be partly scrolled away. Adding the hidden part makes InCellX
    // count from the column's real edge: 5 pixels into the visible part with 12 scrolled out gives
    // 17. Rows are treated likewise.
    if (Cell.X == FHorzAxis->StartVisCel()) {
        Spot.InCellX += FHorzAxis->RolStartVisCelOfst();
    }
    if (Cell.Y == FVertAxis->StartVisCel()) {
        Spot.InCellY += FVertAxis->RolStartVisCelOfst();
    }
}

void TCustomGridKx::InvalidateHotTrackSpot(const TGridHotTrackSpotKx& Spot) {
    // The old spot may be empty or may name a row or column that has since gone, so both ends of
    // the range are tested.
    if (Spot.Col >= 0 && Spot.Col < FullColCount() && Spot.Row >= 0 && Spot.Row < FullRowCount()) {
        InvalidateCellAt(Spot.Col, Spot.Row);
    }
}

// Non-client messages carry screen coordinates.
void TCustomGridKx::WMNCMouseMove(TMessage& Message) {
    TPoint P{LParamX(Message.LParam), LParamY(Message.LParam)};
    if (Width() > 32768 || Height() > 32768) {
        P = CursorPosOrZero();
    }
    P = ScreenToClient(P);
    TrackHotCell(P.X, P.Y);
    // The message is passed on so that borders and scroll bars keep their normal behaviour.
    TCustomControlKx::WndProc(Message);
}

void TCustomGridKx::CMMouseEnter(TMessage& Message) {
    TCustomControlKx::CMMouseEnter(Message);
    // A nonzero LParam does not concern the grid itself; by VCL convention it names a child
    // control, as when the pointer enters the editor. The flag follows the grid's own
    // notifications only.
    if (Message.LParam == 0) {
        FMouseInControl = true;
    }
}

void TCustomGridKx::CMMouseLeave(TMessage& Message) {
    TCustomControlKx::CMMouseLeave(Message);
    if (Message.LParam == 0) {
        FMouseInControl = false;
        // A point outside the client area stands for no cell, so the last hot cell is repainted
        // and forgotten once the pointer has gone.
        TrackHotCell(-1, -1);
    }
}

} // namespace kx
