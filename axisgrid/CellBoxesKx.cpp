// CellBoxesKx.cpp: the in-cell boxes, their visible buffer and the layout of one cell's box.
#include "axisgrid/CellBoxesKx.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace kx {

// ---- TInCellPlaceBoxKx

const TClassRef& TInCellPlaceBoxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TInCellPlaceBoxKx>(u"TInCellPlaceBoxKx", &TObject::StaticClass());
    return Ref;
}

// The children go first, while this object is still whole.
void TInCellPlaceBoxKx::Destroy() {
    ResetChildList();
    TObject::Destroy();
}

// Children are pooled: FCount tells how many are in use, and the items behind it are spares from
// earlier fills. After five children and a Clear, the next call hands out item 0 again and
// allocates nothing. A child stays at its address when the list grows, so callers may hold the
// pointer while adding more. They set its rectangles themselves.
TInCellPlaceBoxKx* TInCellPlaceBoxKx::AddChild() {
    if (FCount < static_cast<int>(FChildItems.size())) {
        return FChildItems[FCount++].get();
    }
    FChildItems.emplace_back(New<TInCellPlaceBoxKx>());
    FCount = static_cast<int>(FChildItems.size());
    return FChildItems.back().get();
}

// Clears the whole pool, spares included, but frees nothing, so pointers to children stay valid.
// Each child's Clear comes back here for its own children.
void TInCellPlaceBoxKx::ClearChildList() {
    for (auto& Child : FChildItems) {
        Child->Clear();
    }
    FCount = 0;
}

void TInCellPlaceBoxKx::Clear() {
    ClearChildList();
    FControl = nullptr;
    FCtrlClientRect = TRect();
}

// Unlike ClearChildList this frees the children, so no pointer to one may be used afterwards.
void TInCellPlaceBoxKx::ResetChildList() {
    FChildItems.clear();
    FCount = 0;
}

TInCellPlaceBoxKx* TInCellPlaceBoxKx::GetChildItem(int Index) const {
    const bool Inside = Index >= 0 && Index < static_cast<int>(FChildItems.size());
    Assert(Inside, "in-cell box child index out of range");
    return Inside ? FChildItems[Index].get() : nullptr;
}

// X and Y are in the same coordinates as the child rectangles, and right and bottom edges lie
// outside. The control's rectangle is tested, not the area: with a button 17 high in a cell 40
// high, a point at Y = 25 below it hits nothing.
TInCellPlaceBoxKx* TInCellPlaceBoxKx::GetChildAtPos(int X, int Y) const {
    for (int I = 0; I < FCount; ++I) {
        const TRect& R = FChildItems[I]->FCtrlClientRect;
        if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) {
            return FChildItems[I].get();
        }
    }
    return nullptr;
}

// Both rectangles move together, so the control keeps its place within its area. Children of this
// box are not moved.
void TInCellPlaceBoxKx::OffsetRects(int DX) {
    FCtrlClientRect.Left += DX;
    FCtrlClientRect.Right += DX;
    FAreaRect.Left += DX;
    FAreaRect.Right += DX;
}

void TInCellPlaceBoxKx::NotifyControlCancelMode(TCustomDBAxisGridKx* Grid) {
    // A box without a control, such as the data part of a cell, fails the cast and is passed over.
    if (auto* InCell = dynamic_cast<IInCellControlKx*>(FControl)) {
        InCell->CancelInCellMode(this);
    }
}

// ---- TCellPlaceBoxVisibleListKx

namespace {

using TAxisSpanKx = TCellPlaceBoxVisibleListKx::TAxisSpan;

// Describes which cells of an axis are on show: F fixed cells, V visible rolling cells starting at
// rolling index S, and C contra cells, whose grid indexes start at N. S does not count the fixed
// cells. A first visible cell of 10 and a last of 14 give V = 5.
TAxisSpanKx AxisSpan(TGridAxisDataKx* Axis) {
    // The positions must be up to date before the visible range is read.
    Axis->CheckUpdateRolCelPosArr();
    TAxisSpanKx Span;
    Span.F = Axis->FixedCelCount();
    Span.N = Axis->CelCount();
    Span.C = Axis->ContraCelCount();
    if (Axis->RolCelCount() > 0) {
        Span.S = Axis->RolStartVisCel();
        Span.V = std::max(0, Axis->RolLastVisCel() - Span.S + 1);
    }
    return Span;
}

// With F = 1, N = 100, S = 10 and V = 5, grid cells 11 to 15 take slots 1 to 5 and contra cell 100
// takes slot 6. Index must be a fixed, a visible rolling or a contra cell, since the result means
// nothing for a cell scrolled out of view.
int ToBufferIndex(int Index, const TAxisSpanKx& A) {
    if (Index < A.F) {
        return Index;
    }
    if (Index < A.N) {
        return Index - A.S;
    }
    return Index - A.N + A.F + A.V;
}

} // namespace

const TClassRef& TCellPlaceBoxVisibleListKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCellPlaceBoxVisibleListKx>(u"TCellPlaceBoxVisibleListKx", &TObject::StaticClass());
    return Ref;
}

void TCellPlaceBoxVisibleListKx::Create(TCustomDBAxisGridKx* AGrid) {
    TObject::Create();
    FGrid = AGrid;
}

void TCellPlaceBoxVisibleListKx::Destroy() {
    Reset();
    TObject::Destroy();
}

// Measuring rows may move the visible cells in the middle of a paint, after the buffer was built.
void TCellPlaceBoxVisibleListKx::ValidateBuffer() {
    // Comparing the spans notices scrolling and changed cell counts without any notice from the
    // grid. A new column width or row height can leave the spans equal, so such changes must clear
    // the valid flag instead.
    if (!FBufferValid || !(AxisSpan(FGrid->HorzAxis()) == FBuiltHorz) || !(AxisSpan(FGrid->VertAxis()) == FBuiltVert)) {
        UpdateData();
    }
}

// Works from the axes as they are now, not as they were when the buffer was built, so
// ValidateBuffer has to run first.
TGridCoord TCellPlaceBoxVisibleListKx::GridToPlaceBoxArrayCoord(const TGridCoord& GridCoord) const {
    return TGridCoord{ToBufferIndex(GridCoord.X, AxisSpan(FGrid->HorzAxis())),
                      ToBufferIndex(GridCoord.Y, AxisSpan(FGrid->VertAxis()))};
}

// Takes buffer coordinates, as GridToPlaceBoxArrayCoord gives them, not grid coordinates.
TInCellPlaceBoxKx* TCellPlaceBoxVisibleListKx::GetPlaceBox(int ACol, int ARow) const {
    const bool Inside = ACol >= 0 && ACol < ColCapacity() && ARow >= 0 && ARow < RowCapacity(ACol);
    Assert(Inside, "place box outside the visible buffer");
    return Inside ? FBuffer[ACol][ARow].get() : nullptr;
}

// Asked per column because columns can differ in length: after 5 by 10 and then 3 by 20, the first
// three hold 20 boxes and the other two still 10.
int TCellPlaceBoxVisibleListKx::RowCapacity(int Col) const {
    return Col >= 0 && Col < ColCapacity() ? static_cast<int>(FBuffer[Col].size()) : 0;
}

// Only grows. Boxes left over from a larger view stay for reuse, and existing ones keep their
// address, so a pointer to a pressed box survives a rebuild.
void TCellPlaceBoxVisibleListKx::SetColRowCount(int ColCount, int RowCount) {
    if (ColCapacity() < ColCount) {
        FBuffer.resize(ColCount);
    }
    for (int C = 0; C < ColCount; ++C) {
        auto& Column = FBuffer[C];
        if (static_cast<int>(Column.size()) < RowCount) {
            Column.resize(RowCount);
        }
        for (auto& Box : Column) {
            if (!Box) {
                Box.reset(New<TInCellPlaceBoxKx>());
            }
        }
    }
}

// Frees every box, so pointers into the buffer end here. To have the contents refilled only,
// clearing the valid flag is enough.
void TCellPlaceBoxVisibleListKx::Reset() {
    FBuffer.clear();
    FBufferValid = false;
}

void TCellPlaceBoxVisibleListKx::UpdateData() {
    const TAxisSpanKx H = AxisSpan(FGrid->HorzAxis());
    const TAxisSpanKx V = AxisSpan(FGrid->VertAxis());
    FBuiltHorz = H;
    FBuiltVert = V;
    SetColRowCount(H.F + H.V + H.C, V.F + V.V + V.C);
    // Per axis: the buffer start, the grid start and the length of the fixed, rolling and contra
    // parts; the nine regions are their pairs, columns outer and rows inner.
    struct TPart {
        int Buf, GridStart, Count;
    };
    // This is ToBufferIndex turned round. With F = 1, S = 10, V = 5, N = 100 and C = 1 the parts
    // are {0, 0, 1}, {1, 11, 5} and {6, 100, 1}. The two must change together, or a lookup finds
    // another cell's box.
    const TPart HParts[3] = {{0, 0, H.F}, {H.F, H.F + H.S, H.V}, {H.F + H.V, H.N, H.C}};
    const TPart VParts[3] = {{0, 0, V.F}, {V.F, V.F + V.S, V.V}, {V.F + V.V, V.N, V.C}};
    for (const TPart& VP : VParts) {
        for (const TPart& HP : HParts) {
            for (int C = 0; C < HP.Count; ++C) {
                for (int R = 0; R < VP.Count; ++R) {
                    FGrid->UpdatePlaceBoxListForCell(HP.GridStart + C, VP.GridStart + R,
                                                     FBuffer[HP.Buf + C][VP.Buf + R].get());
                }
            }
        }
    }
    FBufferValid = true;
}

// ---- the grid's side

TCellPlaceBoxVisibleListKx* TCustomDBAxisGridKx::PlaceBoxList() {
    // Made on first use. The change handlers below test FPlaceBoxList directly, so that they do
    // not create a list just to invalidate it.
    if (FPlaceBoxList == nullptr) {
        FPlaceBoxList.reset(New<TCellPlaceBoxVisibleListKx>(this));
    }
    return FPlaceBoxList.get();
}

TInCellPlaceBoxKx* TCustomDBAxisGridKx::PlaceBoxAtCell(int ACol, int ARow) {
    TCellPlaceBoxVisibleListKx* List = PlaceBoxList();
    // Validation comes before the conversion, so that the slot and the contents belong to the same
    // view.
    List->ValidateBuffer();
    const TGridCoord P = List->GridToPlaceBoxArrayCoord(TGridCoord{ACol, ARow});
    return List->GetPlaceBox(P.X, P.Y);
}

// X and Y count from the cell's own top left corner, as the boxes are laid out there. The answer
// is nullptr when the point lies on no child.
TInCellPlaceBoxKx* TCustomDBAxisGridKx::PlaceBoxChildAt(int ACol, int ARow, TAxisBarKx* Bar, int X, int Y) {
    TInCellPlaceBoxKx* Box = PlaceBoxAtCell(ACol, ARow);
    return Box != nullptr ? Box->GetChildAtPos(X, Y) : nullptr;
}

void TCustomDBAxisGridKx::UpdateCellPlaceBox(int ACol, int ARow, TAxisBarKx* Bar, TInCellPlaceBoxKx* Box) {
    // The rectangle starts at 0, 0 and leaves out the grid lines: a column 80 wide with a line of
    // 1 gives 79. A box therefore does not depend on where its cell is scrolled to.
    const TRect R{0, 0, HorzAxis()->GetCelLens(ACol) - VertLineWidth(), VertAxis()->GetCelLens(ARow) - HorzLineWidth()};
    FillCellPlaceBox(ACol, ARow, R, Bar, Box);
}

namespace {

// A width below 1 means the grid's default. With a default of 17 and FlatExtra 1, width 0 gives 18
// and width 20 gives 22.
int ButtonChildWidth(int Width, int GridButtonWidth, int FlatExtra) {
    return Width < 1 ? GridButtonWidth + FlatExtra : Width + 2 * FlatExtra;
}

// The control is at most as high as the button height, while its area runs down the whole cell.
// Both start at X = 0 until PlaceRow moves them.
TInCellPlaceBoxKx* AddButtonChild(TInCellPlaceBoxKx* Box, TObject* Control, int Width, int Height, int AreaBottom) {
    TInCellPlaceBoxKx* Child = Box->AddChild();
    Child->SetControl(Control);
    Child->SetCtrlClientRect(TRect{0, 0, Width, std::min(Height, AreaBottom)});
    Child->SetAreaRect(TRect{0, 0, Width, AreaBottom});
    return Child;
}

// Moves the children to X one after the other; answers the X after the last.
int PlaceRow(const std::vector<TInCellPlaceBoxKx*>& Children, int X) {
    for (TInCellPlaceBoxKx* Child : Children) {
        // The shift is measured from where the area stands now, so a child already placed can be
        // placed again.
        Child->OffsetRects(X - Child->AreaRect().Left);
        X = Child->AreaRect().Right;
    }
    return X;
}

} // namespace

// Lays the cell out from left to right as left cell buttons, data, edit buttons, right cell
// buttons. Widths are collected first, because the data part gets what the buttons leave over;
// only then are the children moved into place. Without a bar the box stays empty.
void TCustomDBAxisGridKx::FillCellPlaceBox(int ACol, int ARow, const TRect& Rect, TAxisBarKx* Bar,
                                           TInCellPlaceBoxKx* Box) {
    Box->Clear();
    if (Bar == nullptr) {
        return;
    }
    const bool Is3D = IsCell3DFramed(ACol, ARow, TGridDrawState());
    const int FlatExtra = Flat() && !IsStyleServicesEnabled() ? 1 : 0;
    TRect Area = Rect;
    if (Is3D) {
        Area = TRect{Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
    }
    // Added before any button, so child 0 is the data part whatever buttons follow.
    TInCellPlaceBoxKx* Data = Box->AddChild();
    const int Height = Bar->InplaceEditorButtonHeight();
    std::vector<TInCellPlaceBoxKx*> EditChildren, LeftChildren, RightChildren;
    int ButtonsWidth = 0;
    // Each button goes into the group that decides its place, and its width is taken off the data
    // part whichever group that is.
    auto Add = [&](std::vector<TInCellPlaceBoxKx*>& Group, TObject* Control, int Width) {
        Group.push_back(AddButtonChild(Box, Control, Width, Height, Area.Bottom));
        ButtonsWidth += Width;
    };
    // Edit buttons take room in the cell only while the bar keeps them on show there; cell buttons
    // below depend on their own visibility alone.
    if (Bar->AlwaysShowEditButtonInCell(ACol, ARow)) {
        if (Bar->EditButton()->Visible()) {
            Add(EditChildren, Bar->EditButton(), Bar->InplaceEditorButtonWidth());
        }
        for (int I = 0; I < Bar->EditButtons()->Count(); ++I) {
            TEditButtonKx* B = Bar->EditButtons()->Items(I);
            if (B->Visible()) {
                Add(EditChildren, B, ButtonChildWidth(B->Width(), FInplaceEditorButtonWidth, FlatExtra));
            }
        }
    }
    for (int I = 0; I < Bar->CellButtons()->Count(); ++I) {
        TCellButtonKx* B = Bar->CellButtons()->Items(I);
        if (B->Visible()) {
            Add(B->HorzPlacement() == ebhpLeftKx ? LeftChildren : RightChildren, B,
                ButtonChildWidth(B->Width(), FInplaceEditorButtonWidth, FlatExtra));
        }
    }
    // In an area 100 wide with a left button of 17 and an edit button of 20, the data part is 63
    // wide and ends up from 17 to 80. When the buttons need more than the area, the data width
    // stops at 0 and the buttons run on past the right edge.
    const int DataWidth = std::max(0, Area.Width() - ButtonsWidth);
    const TRect DataRect{Area.Left, Area.Top, Area.Left + DataWidth, Area.Bottom};
    Data->SetCtrlClientRect(DataRect);
    Data->SetAreaRect(DataRect);
    // With no left buttons this is 0 and the data part stays where it is.
    const int LeftWidth = PlaceRow(LeftChildren, 0);
    Data->OffsetRects(LeftWidth);
    // The inner call runs first and gives the X after the last edit button, where the right cell
    // buttons begin.
    PlaceRow(RightChildren, PlaceRow(EditChildren, Data->AreaRect().Right));
}

} // namespace kx

namespace kx {

// The buffer is dropped before the base class reacts, so a box asked for meanwhile is built
// afresh. The edit buttons are placed last, after the base class has dealt with the move.
void TCustomDBAxisGridKx::CellAreaChanged(Int64 OldHorzPos, Int64 OldVertPos) {
    if (FPlaceBoxList != nullptr) {
        FPlaceBoxList->Invalidate();
    }
    TCustomGridKx::CellAreaChanged(OldHorzPos, OldVertPos);
    PlaceEditButtonsBox();
}

// A box's rectangles are its cell's size.
void TCustomDBAxisGridKx::AxisCellsChanged(TGridAxisDataKx* Axis, int Index) {
    // The spans ValidateBuffer compares hold counts and indexes but no sizes, so a resize has to
    // be reported here.
    if (FPlaceBoxList != nullptr) {
        FPlaceBoxList->Invalidate();
    }
    TCustomGridKx::AxisCellsChanged(Axis, Index);
}

// Button visibility, button widths and the flat look shape the boxes without showing in the spans,
// so a layout change drops the buffer too.
void TCustomDBAxisGridKx::LayoutChanged() {
    if (FPlaceBoxList != nullptr) {
        FPlaceBoxList->Invalidate();
    }
    TCustomGridKx::LayoutChanged();
}

} // namespace kx

namespace kx {

void TCustomDBAxisGridKx::WMCancelMode(TMessage& Message) {
    TCustomGridKx::WMCancelMode(Message);
    TInCellPlaceBoxKx* Box = FMouseDownInCellPlaceBox;
    if (Box == nullptr) {
        return;
    }
    const TGridCoord Cell = FMouseDownCell;
    // The press is forgotten before the control is told, so code run from CancelInCellMode finds
    // no pressed box. Box and Cell were copied out first because this call overwrites them.
    SetMouseDownInCellPlaceBox(nullptr, TGridCoord{-1, -1});
    Box->NotifyControlCancelMode(this);
    // Repaints the cell that held the press.
    InvalidateCellAt(Cell.X, Cell.Y);
}

// Box and cell are set together; nullptr with cell -1, -1 means nothing is pressed. The box still
// belongs to the buffer, and nothing is repainted here, so the caller invalidates the cell.
void TCustomDBAxisGridKx::SetMouseDownInCellPlaceBox(TInCellPlaceBoxKx* Box, const TGridCoord& Cell) {
    FMouseDownInCellPlaceBox = Box;
    FMouseDownCell = Cell;
}

bool TCustomDBAxisGridKx::FillCellButtonDropDownParams(TInCellPlaceBoxKx* Box, TEditButtonKx* CellButton,
                                                       TAxisBarKx* Bar, const TRect& Rect, bool& Handled) {
    // The parameter object is the button's own and serves each cell it is shown in, so every field
    // set here is written anew, including the nulls. Otherwise the form could open with the editor
    // or callbacks of an earlier call.
    TDropDownFormCallParamsKx* P = CellButton->DropDownFormParams();
    P->FDataLink = DataLink();
    P->FField = Bar->Field();
    P->FEditButton = CellButton;
    P->FEditButtonControl = nullptr;
    P->FEditControl = nullptr;
    P->FEditControlScreenRect = Rect;
    P->FEditControlReadOnly = false;
    P->FOnCloseDropDownFormProc = nullptr;
    P->FOnGetActualDropDownFormProc = nullptr;
    P->FOnGetVarValueProc = nullptr;
    P->FOnOpenDropDownFormProc = nullptr;
    P->FOnSetVarValueProc = nullptr;
    // Only the axis bar's own kind of parameters can carry the place box; others go on without it.
    if (auto* BarParams = dynamic_cast<TAxisBarDropDownFormCallParamsKx*>(P)) {
        BarParams->SetPlaceBox(Box);
    }
    P->CheckShowDropDownForm(Handled);
    return Handled;
}

// Looks at the first queued WM_USER of this window and leaves it in the queue. It counts only if
// it carries this window's handle and the address of Box. Box is compared but never read through.
bool TCustomDBAxisGridKx::IsCloseUpMessageQueued(TInCellPlaceBoxKx* Box) {
    // Without a window there is no queue to look in, and asking for Handle might create one.
    if (!HandleAllocated()) {
        return false;
    }
    TMsg M;
    return PeekMessage(M, Handle(), WM_USER, WM_USER, PM_NOREMOVE) && M.WParam == static_cast<WPARAM>(Handle()) &&
           M.LParam == reinterpret_cast<LPARAM>(Box);
}

} // namespace kx
