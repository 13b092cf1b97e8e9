// CustomGridKx.cpp: construction, options, properties, streamed cell extents and the pan gesture
// of TCustomGridKx. Layout and scrolling are in CustomGridKxLayout.cpp.
#include "gridbase/CustomGridKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/classes/Filer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Themes.h"
#include "platform/ui/Timer.h"

#include <algorithm>
#include <vector>

namespace kx {

namespace {

constexpr int DefaultColWidth = 50;
constexpr int DefaultRowHeight = 20;
// Applied to both axes in Create, so a new grid starts with the same number of rolling columns and
// rows.
constexpr int DefaultRolCount = 5;

// Ties BeginPaintLock to EndPaintLock by scope, so the lock is released on an early return or an
// exception too. Copying is deleted because a second guard on the same lock would release it
// twice.
class TPaintLockGuard {
public:
    explicit TPaintLockGuard(TCustomGridKx& Grid) : FGrid(Grid) { FGrid.BeginPaintLock(); }
    ~TPaintLockGuard() { FGrid.EndPaintLock(); }
    TPaintLockGuard(const TPaintLockGuard&) = delete;
    TPaintLockGuard& operator=(const TPaintLockGuard&) = delete;

private:
    TCustomGridKx& FGrid;
};

} // namespace

TGridCoord MakeCellCoord(int X, int Y) {
    return TGridCoord{X, Y};
}

// The class reference is built on the first call and then shared. Naming the parent's StaticClass
// as an argument makes sure the parent's reference exists before this one.
const TClassRef& TCustomGridKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomGridKx>(u"TCustomGridKx", &TCustomControlKx::StaticClass());
    return Ref;
}

// The constructor leaves the object without its parts; axes, scroll bars and panels exist only
// once Create has run, so methods that use them must not be called earlier.
TCustomGridKx::TCustomGridKx() = default;
TCustomGridKx::~TCustomGridKx() = default;

void TCustomGridKx::Create(TComponent* AOwner) {
    TCustomControlKx::Create(AOwner);
    // csOpaque goes together with WMEraseBkgnd, which reports the background as erased without
    // drawing anything.
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csGestures, csNeedsBorderPaint});
    AttachDefaultDrawStyle();
    // The axes come first because the counts, the default extents and the sizing at the end of
    // Create all go through them.
    FHorzAxis.reset(New<TGridAxisDataKx>(static_cast<IGridAxisOwnerKx*>(this)));
    FVertAxis.reset(New<TGridAxisDataKx>(static_cast<IGridAxisOwnerKx*>(this)));
    FHorzScrollBar.reset(NewScrollBar(sbHorizontal));
    FVertScrollBar.reset(NewScrollBar(sbVertical));
    FScrollBarSize = GetSystemMetrics(SM_CYHSCROLL);
    // The default extents are set before any cell count, and the SetBounds call further down reads
    // them back.
    FHorzAxis->SetDefaultCelLen(DefaultColWidth);
    FVertAxis->SetDefaultCelLen(DefaultRowHeight);
    FCanEditModify = true;
    // Written straight to the field: ApplyGridOptions would touch the editor and repaint while the
    // grid is still half built. Neither goRowSelectKx nor goAlwaysShowEditorKx is on by default.
    FOptions = TGridOptionsKx{goFixedVertLineKx,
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
    FDesignOptionsBoost = TGridOptionsKx{goRowSizingKx, goColSizingKx, goColMovingKx};
    FGridLineWidth = 1;
    FFixedColor = clBtnFace;
    SetBorderStyle(bsSingle);
    FEditorMode = false;
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    FFixedLineColor = clBlack;
    FGridLineColors.reset(NewGridLineColors());
    FOutBoundaryData.reset(New<TGridOutBoundaryDataKx>(static_cast<IGridAppearanceOwnerKx*>(this)));
    // Cell indexes start at 0, so -1, -1 matches no cell and stands for "none"; the hot-track cell
    // below uses the same mark.
    FMouseDownCell = TGridCoord{-1, -1};
    FGridTimer = New<TTimer>(this);
    // The timer is switched off before its handler is attached, so it cannot tick during creation;
    // SwitchGridTimer turns it on.
    FGridTimer->SetEnabled(false);
    FGridTimer->SetOnTimer(TNotifyEvent(this, &TCustomGridKx::AutoScrollWhileDragging));
    FHotTrackCell = TGridCoord{-1, -1};
    FHotTrackInCellPos = TPoint{-1, -1};
    FNewHotTrackSpot.reset(NewHotTrackSpot());
    FOldHotTrackSpot.reset(NewHotTrackSpot());
    FBackgroundData.reset(NewBackgroundData());
    FSizeGripPostion = sgpBottomRight;

    // Prepares a child panel hidden and with no size, so nothing shows before a layout pass places
    // it. The parent is set last, when the other properties already hold. A null Name leaves the
    // panel unnamed.
    auto Place = [this](TCustomPanel* Panel, const char16_t* Name) {
        if (Name) {
            Panel->SetName(Name);
        }
        Panel->SetVisible(false);
        Panel->SetBounds(0, 0, 0, 0);
        Panel->SetParentBackground(false);
        Panel->SetParent(this);
    };
    FHorzScrollBarPanelControl = NewHorzScrollBarPanel();
    Place(FHorzScrollBarPanelControl, u"HorzScrollBarPanelControl");
    FVertScrollBarPanelControl = NewVertScrollBarPanel();
    Place(FVertScrollBarPanelControl, u"VertScrollBarPanelControl");
    FCornerScrollBarPanelControl = NewSizeGripPanel();
    Place(FCornerScrollBarPanelControl, u"CornerScrollBarPanelControl");
    FExtraSizeGripControl = New<TSizeGripPanelKx>(this);
    Place(FExtraSizeGripControl, nullptr);
    FExtraSizeGripControl->SetGripActiveStatus(gasNeverKx);

    FHorzAxis->SetRolCelCount(DefaultRolCount);
    FVertAxis->SetRolCelCount(DefaultRolCount);
    FHorzAxis->SetFixedCelCount(1);
    FVertAxis->SetFixedCelCount(1);
    // The starting size covers the fixed and rolling cells at their default extents, without
    // border or contra cells: six columns and six rows would give 6 * 50 = 300 by 6 * 20 = 120.
    SetBounds(Left(), Top(), FixedRolColCount() * GetColDefaultWidth(), FixedRolRowCount() * GetRowDefaultHeight());
    FSelectionDrawParams.reset(New<TGridSelectionDrawParamsKx>(static_cast<IGridAppearanceOwnerKx*>(this)));
}

void TCustomGridKx::Destroy() {
    // The draw style can outlive the grid, so the grid leaves its notification list before
    // anything else goes; otherwise a later style change would call into a destroyed object.
    if (FDrawStyle) {
        FDrawStyle->RemoveChangeNotification(this);
        FDrawStyle = nullptr;
    }
    // The pointer is cleared only after Free returns, so code called back during the release still
    // sees the object. Null is accepted, which lets Destroy run when a part was not created.
    auto FreeAndNil = [](auto*& Object) {
        if (Object) {
            Object->Free();
            Object = nullptr;
        }
    };
    // The parts go here, in this order, while the grid is still whole: the panels and the editor
    // call back into the grid as they go, and the inherited destruction may still repaint.
    FreeAndNil(FInplaceEdit);
    FSelectionDrawParams.reset();
    FreeAndNil(FGridTimer);
    FHorzAxis.reset();
    FVertAxis.reset();
    FOutBoundaryData.reset();
    FHorzScrollBar.reset();
    FVertScrollBar.reset();
    FGridLineColors.reset();
    FreeAndNil(FHorzScrollBarPanelControl);
    FreeAndNil(FVertScrollBarPanelControl);
    FreeAndNil(FCornerScrollBarPanelControl);
    FreeAndNil(FExtraSizeGripControl);
    FNewHotTrackSpot.reset();
    FOldHotTrackSpot.reset();
    TCustomControlKx::Destroy();
    // The background may still be asked for while the inherited destruction repaints.
    FBackgroundData.reset();
}

// ---- factories

TGridBackgroundDataKx* TCustomGridKx::NewBackgroundData() {
    // The factories hand over a new object that the caller owns. Create puts the results of this
    // one and of the line colour, scroll bar and hot-track factories into owning pointers.
    return New<TGridBackgroundDataKx>(static_cast<IGridAppearanceOwnerKx*>(this));
}

TGridLineColorsKx* TCustomGridKx::NewGridLineColors() {
    return New<TGridLineColorsKx>(static_cast<IGridAppearanceOwnerKx*>(this));
}

// Unlike the data parts, the panels are kept in raw pointers, and Destroy frees them explicitly.
TGridScrollBarPanelControlKx* TCustomGridKx::NewHorzScrollBarPanel() {
    return New<TGridScrollBarPanelControlKx>(this, sbHorizontal);
}

TGridScrollBarPanelControlKx* TCustomGridKx::NewVertScrollBarPanel() {
    return New<TGridScrollBarPanelControlKx>(this, sbVertical);
}

TGridHotTrackSpotKx* TCustomGridKx::NewHotTrackSpot() {
    return New<TGridHotTrackSpotKx>();
}

TGridScrollBarKx* TCustomGridKx::NewScrollBar(TScrollBarKind Kind) {
    return New<TGridScrollBarKx>(static_cast<IGridAppearanceOwnerKx*>(this), Kind);
}

TSizeGripPanelKx* TCustomGridKx::NewSizeGripPanel() {
    return New<TSizeGripPanelKx>(this);
}

// ---- current cell and counts

void TCustomGridKx::SetCol(int Value) {
    // The current row is passed back unchanged, so only the column moves. Setting the present
    // column again does nothing and runs none of the move logic.
    if (Value != Col()) {
        MoveCurrentCell(Value, Row(), true);
    }
}

void TCustomGridKx::SetRow(int Value) {
    if (Value != Row()) {
        MoveCurrentCell(Col(), Value, true);
    }
}

// Counts fixed and rolling rows together, frozen ones included since they are part of the fixed
// rows. Contra rows are left out.
int TCustomGridKx::FixedRolRowCount() const {
    return FVertAxis->CelCount();
}

void TCustomGridKx::SetFixedRolRowCount(int Value) {
    // The caller gives the total and the axis takes the rolling part: a total of 10 with 2 fixed
    // rows sets 8 rolling rows. A total not above the fixed count reaches the axis as zero or
    // less.
    FVertAxis->SetRolCelCount(Value - FVertAxis->FixedCelCount());
}

int TCustomGridKx::FixedRolColCount() const {
    return FHorzAxis->CelCount();
}

void TCustomGridKx::SetFixedRolColCount(int Value) {
    FHorzAxis->SetRolCelCount(Value - FHorzAxis->FixedCelCount());
}

// Adds the contra columns, which come after the rolling ones. With 1 fixed, 5 rolling and 2 contra
// columns this is 8, FixedRolColCount is 6, and the contra columns have indexes 6 and 7.
int TCustomGridKx::FullColCount() const {
    return FHorzAxis->FullCelCount();
}

int TCustomGridKx::FullRowCount() const {
    return FVertAxis->FullCelCount();
}

int TCustomGridKx::GetFixedColCount() const {
    return FHorzAxis->FixedCelCount();
}

void TCustomGridKx::SetFixedColCount(int Value) {
    FHorzAxis->SetFixedCelCount(Value);
}

int TCustomGridKx::GetFixedRowCount() const {
    return FVertAxis->FixedCelCount();
}

void TCustomGridKx::SetFixedRowCount(int Value) {
    FVertAxis->SetFixedCelCount(Value);
}

// Frozen columns are the last of the fixed ones, not an extra area: with 3 fixed and 1 frozen,
// column 2 is the frozen one.
int TCustomGridKx::FrozenColCount() const {
    return FHorzAxis->FrozenCelCount();
}

void TCustomGridKx::SetFrozenColCount(int Value) {
    FHorzAxis->SetFrozenCelCount(Value);
}

int TCustomGridKx::FrozenRowCount() const {
    return FVertAxis->FrozenCelCount();
}

void TCustomGridKx::SetFrozenRowCount(int Value) {
    FVertAxis->SetFrozenCelCount(Value);
}

int TCustomGridKx::ContraColCount() const {
    return FHorzAxis->ContraCelCount();
}

void TCustomGridKx::SetContraColCount(int Value) {
    FHorzAxis->SetContraCelCount(Value);
}

int TCustomGridKx::ContraRowCount() const {
    return FVertAxis->ContraCelCount();
}

void TCustomGridKx::SetContraRowCount(int Value) {
    FVertAxis->SetContraCelCount(Value);
}

int TCustomGridKx::RolColCount() const {
    return FHorzAxis->RolCelCount();
}

void TCustomGridKx::SetRolColCount(int Value) {
    FHorzAxis->SetRolCelCount(Value);
}

int TCustomGridKx::RolRowCount() const {
    return FVertAxis->RolCelCount();
}

void TCustomGridKx::SetRolRowCount(int Value) {
    FVertAxis->SetRolCelCount(Value);
}

int TCustomGridKx::GetColDefaultWidth() const {
    return FHorzAxis->DefaultCelLen();
}

void TCustomGridKx::SetColDefaultWidth(int Value) {
    FHorzAxis->SetDefaultCelLen(Value);
}

int TCustomGridKx::GetRowDefaultHeight() const {
    return FVertAxis->DefaultCelLen();
}

void TCustomGridKx::SetRowDefaultHeight(int Value) {
    FVertAxis->SetDefaultCelLen(Value);
}

// Index is the position in the whole grid, fixed columns first, not an offset into the rolling
// area.
int TCustomGridKx::GetColWidthAt(int Index) const {
    return FHorzAxis->GetCelLens(Index);
}

void TCustomGridKx::SetColWidthAt(int Index, int Value) {
    FHorzAxis->SetCelLens(Index, Value);
}

int TCustomGridKx::GetRowHeightAt(int Index) const {
    return FVertAxis->GetCelLens(Index);
}

void TCustomGridKx::SetRowHeightAt(int Index, int Value) {
    FVertAxis->SetCelLens(Index, Value);
}

int TCustomGridKx::GridClientWidth() const {
    return FHorzAxis->GridClientLen();
}

int TCustomGridKx::GridClientHeight() const {
    return FVertAxis->GridClientLen();
}

// The column moves to the end of its own area (a move never crosses areas) and that area's count
// drops by one. The last rolling column is refused by the count setter, after a move of one cell
// onto itself that changes nothing.
void TCustomGridKx::DeleteColumnAt(int Index) {
    // Fixed columns, frozen ones among them, cannot be deleted this way. The check comes before
    // any move, so a refused index leaves the grid as it was.
    if (Index < GetFixedColCount() || Index >= FullColCount()) {
        throw EInvalidGridOperationKx(u"DeleteColumnAt: column " + IntToStr(Index) +
                                      u" is not a rolling or contra column");
    }
    // Contra columns have their own count. With 6 fixed and rolling columns and 2 contra ones,
    // deleting column 6 moves it to 7 and sets the contra count to 1.
    if (Index >= FixedRolColCount()) {
        FHorzAxis->MoveCel(Index, FullColCount() - 1);
        SetContraColCount(ContraColCount() - 1);
        return;
    }
    // Lowering the count drops the last cell, so the unwanted column must be moved there first.
    // With 1 fixed and 5 rolling columns, deleting column 2 moves it to index 5, then the total
    // becomes 5 and the rolling count 4.
    FHorzAxis->MoveCel(Index, FixedRolColCount() - 1);
    SetFixedRolColCount(FixedRolColCount() - 1);
}

void TCustomGridKx::DeleteRowAt(int Index) {
    const int Fixed = GetFixedRowCount();
    // The upper bound is narrower than for columns: contra rows are refused here as well as fixed
    // ones.
    if (Index < Fixed || Index >= FixedRolRowCount()) {
        throw EInvalidGridOperationKx(u"DeleteRowAt: row " + IntToStr(Index) + u" is not a rolling row");
    }
    // Held until the method returns, so the whole deletion runs under the paint lock, even if the
    // axis throws.
    const TPaintLockGuard Lock(*this);
    // The axis counts rolling cells from zero, so the fixed rows are subtracted: row 3 with 1
    // fixed row is rolling cell 2.
    FVertAxis->DeleteRolCels(Index - Fixed, 1);
}

// ---- appearance and options

void TCustomGridKx::SetSelectionDrawParams(TGridSelectionDrawParamsKx* Value) {
    // The values are copied into the grid's own object; the caller keeps Value.
    FSelectionDrawParams->Assign(Value);
}

void TCustomGridKx::SetFixedColor(TColor Value) {
    if (Value == FFixedColor) {
        return;
    }
    FFixedColor = Value;
    Invalidate();
}

void TCustomGridKx::SetFlat(bool Value) {
    if (Value == FFlat) {
        return;
    }
    FFlat = Value;
    // The line colour depends on FFlat, so it is refreshed after the field changes and before
    // FlatChanged, which then sees both in their new state.
    UpdateFixedLineColor();
    FlatChanged();
    Invalidate();
}

void TCustomGridKx::UpdateFixedLineColor() {
    FFixedLineColor = StyleServices()->GetSystemColor(FFlat ? clGray : clBlack);
}

void TCustomGridKx::SetGridLineWidth(int Value) {
    if (Value == FGridLineWidth) {
        return;
    }
    FGridLineWidth = Value;
    // A new line width calls for a fresh axis layout, not just a repaint.
    RecalcAxesLayout();
}

void TCustomGridKx::ApplyGridOptions(TGridOptionsKx Value) {
    if (Value == FOptions) {
        return;
    }
    // Row selection wins over the permanent editor: when both are asked for, the editor option is
    // dropped before the set is stored, so FOptions never receives the two together from here.
    if (Value.Contains(goRowSelectKx)) {
        Value.Exclude(goAlwaysShowEditorKx);
    }
    FOptions = Value;
    // Only a grid outside editor mode has its editor shown or hidden by the new options; while
    // FEditorMode is on, the editor is left alone.
    if (!FEditorMode) {
        if (FOptions.Contains(goAlwaysShowEditorKx)) {
            ShowCellEditor();
        } else {
            HideCellEditor();
        }
    }
    // The position stays the same; the current cell is set again once FOptions already holds row
    // selection.
    if (FOptions.Contains(goRowSelectKx)) {
        SetCurrentCell(FCurCell.X, FCurCell.Y, false, true);
    }
    // Without a window the layout can wait, because CreateWnd recalculates it when the window is
    // made.
    if (HandleAllocated()) {
        RecalcAxesLayout();
    }
    Invalidate();
}

void TCustomGridKx::SetSizeGripAlwaysShow(bool Value) {
    if (Value == FSizeGripAlwaysShow) {
        return;
    }
    FSizeGripAlwaysShow = Value;
    LayoutScrollBarPanels();
}

void TCustomGridKx::ChangeSizeGripPosition(TSizeGripPosition Value) {
    if (Value == FSizeGripPostion) {
        return;
    }
    FSizeGripPostion = Value;
    LayoutScrollBarPanels();
}

void TCustomGridKx::SetDrawStyle(TGridDrawStyleKx* Value) {
    // Null means "use the global style". The old style is let go and the pointer cleared first, so
    // that AttachDefaultDrawStyle does not remove the notification a second time.
    if (!Value) {
        if (FDrawStyle) {
            FDrawStyle->RemoveChangeNotification(this);
            FDrawStyle = nullptr;
        }
        AttachDefaultDrawStyle();
        return;
    }
    if (Value == FDrawStyle) {
        return;
    }
    // The grid is registered with one style at a time: it leaves the old one before joining the
    // new one. The equality test above keeps the same style from being registered twice.
    if (FDrawStyle) {
        FDrawStyle->RemoveChangeNotification(this);
    }
    FDrawStyle = Value;
    FDrawStyle->AddChangeNotification(this);
}

void TCustomGridKx::AttachDefaultDrawStyle() {
    TGridDrawStyleKx* Default = GlobalGridDrawStyle();
    if (Default == FDrawStyle) {
        return;
    }
    if (FDrawStyle) {
        FDrawStyle->RemoveChangeNotification(this);
    }
    FDrawStyle = Default;
    // With no global style there is nothing to register with, so the repaint is asked for
    // directly. The selection style then falls back to classic and the focus frame to shown.
    if (!FDrawStyle) {
        DrawStyleChanged();
        return;
    }
    FDrawStyle->AddChangeNotification(this);
}

void TCustomGridKx::DrawStyleChanged() {
    Invalidate();
}

TGridSelectionDrawStyleKx TCustomGridKx::GridDefaultSelectionStyle() {
    return FDrawStyle ? FDrawStyle->GetActualSelectionStyle() : gsdsClassicKx;
}

bool TCustomGridKx::GridDefaultDrawFocusFrame() {
    return FDrawStyle ? FDrawStyle->DrawFocusFrame() : true;
}

void TCustomGridKx::AssignGridLineColors(TPersistent* Src) {
    FGridLineColors->Assign(Src);
}

void TCustomGridKx::AssignHorzScrollBar(TPersistent* Src) {
    FHorzScrollBar->Assign(Src);
}

void TCustomGridKx::AssignVertScrollBar(TPersistent* Src) {
    FVertScrollBar->Assign(Src);
}

// When the panel does not exist the four output values are left untouched, so callers should
// initialise them. Mind the order: AMax comes before APageSize here, while SetScrollBarPanelParams
// takes APageSize before AMax.
void TCustomGridKx::GetScrollBarPanelParams(TScrollBarKind Kind, int& APosition, int& AMin, int& AMax, int& APageSize) {
    TGridScrollBarPanelControlKx* Panel =
        Kind == sbHorizontal ? FHorzScrollBarPanelControl : FVertScrollBarPanelControl;
    if (!Panel) {
        return;
    }
    APosition = Panel->ScrollBar()->Position();
    AMin = Panel->ScrollBar()->Min();
    AMax = Panel->ScrollBar()->Max();
    APageSize = Panel->ScrollBar()->PageSize();
}

void TCustomGridKx::SetScrollBarPanelParams(TScrollBarKind Kind, int APosition, int AMin, int APageSize, int AMax) {
    TGridScrollBarPanelControlKx* Panel =
        Kind == sbHorizontal ? FHorzScrollBarPanelControl : FVertScrollBarPanelControl;
    if (Panel) {
        Panel->SetParams(APosition, AMin, APageSize, AMax);
    }
}

// The count never drops below zero, so a surplus call does no harm to later locks. Releasing the
// last lock does not repaint; whoever needs a repaint must ask for it.
void TCustomGridKx::EndPaintLock() {
    if (FLockPaint > 0) {
        --FLockPaint;
    }
}

// The null test matters because painting may ask before Create has made the background data.
bool TCustomGridKx::IsBackgroundShowing() {
    return FBackgroundData && FBackgroundData->Showing();
}

// One line option, for fixed or for data cells, is enough. HorzLineWidth and VertLineWidth
// therefore hold for the whole grid: with only goFixedHorzLineKx on and a width of 1,
// HorzLineWidth is 1 although data cells draw no horizontal line.
bool TCustomGridKx::HasGridLines(bool Horizontal) const {
    if (Horizontal) {
        return FOptions.Contains(goFixedHorzLineKx) || FOptions.Contains(goHorzLineKx);
    }
    return FOptions.Contains(goFixedVertLineKx) || FOptions.Contains(goVertLineKx);
}

int TCustomGridKx::HorzLineWidth() const {
    return HasGridLines(true) ? FGridLineWidth : 0;
}

int TCustomGridKx::VertLineWidth() const {
    return HasGridLines(false) ? FGridLineWidth : 0;
}

// Decides whether one side of a cell has a line and in which colour. Frozen cells are treated in
// two ways: they follow the fixed options for Draw but count as data for Color. With 3 fixed
// columns, 1 frozen, and a rolling row, the left line of column 2 is bright and its right line
// dark.
void TCustomGridKx::CellBorderParams(int ACol, int ARow, bool& Extend, TColor& Color, bool& Draw,
                                     TGridCellBorderTypeKx Side) {
    const int FixedCols = GetFixedColCount();
    const int FixedRows = GetFixedRowCount();
    const bool Fixed = ACol < FixedCols || ARow < FixedRows;
    const bool Vertical = Side == cbtLeftKx || Side == cbtRightKx;
    if (Vertical) {
        Draw = FOptions.Contains(Fixed ? goFixedVertLineKx : goVertLineKx);
    } else {
        Draw = FOptions.Contains(Fixed ? goFixedHorzLineKx : goHorzLineKx);
    }
    Extend = true;
    // The edge where the contra area starts is dark whatever the cell, so this test comes before
    // the others.
    const bool FirstContraCol = ACol == FixedRolColCount() && Side == cbtLeftKx;
    const bool FirstContraRow = ARow == FixedRolRowCount() && Side == cbtTopKx;
    if (FirstContraCol || FirstContraRow) {
        Color = FGridLineColors->GetDarkColor();
        return;
    }
    // Both coordinates must lie in the frozen or rolling range; a title row above a data column is
    // therefore not data and gets the dark colour.
    const bool DataCell = ACol >= FixedCols - FrozenColCount() && ARow >= FixedRows - FrozenRowCount();
    if (!DataCell) {
        Color = FGridLineColors->GetDarkColor();
        return;
    }
    // Only frozen cells can match here, since other fixed cells have already returned. The dark
    // line marks where the frozen area ends and the rolling one begins.
    const bool LastFixedCol = ACol == FixedCols - 1 && Side == cbtRightKx;
    const bool LastFixedRow = ARow == FixedRows - 1 && Side == cbtBottomKx;
    Color = (LastFixedCol || LastFixedRow) ? FGridLineColors->GetDarkColor() : FGridLineColors->GetBrightColor();
}

bool TCustomGridKx::CellHasGridLine(int ACol, int ARow, TGridCellBorderTypeKx Side) {
    // Goes through CellBorderParams, so the answer agrees with its Draw value; extension and
    // colour are discarded.
    bool Extend = false;
    bool Draw = false;
    TColor Color = clNone;
    CellBorderParams(ACol, ARow, Extend, Color, Draw, Side);
    return Draw;
}

// ---- current cell: the base keeps it inside the data cells and in view; the mouse and
// keyboard rules come with the selection handling.

bool TCustomGridKx::TakeFocus(TControl* /*Control*/) {
    // Focus is left alone in the designer or when the grid cannot take it, yet the result is true
    // in those cases too.
    if (CanFocus() && !ComponentState().Contains(csDesigning)) {
        SetFocus();
    }
    return true;
}

void TCustomGridKx::ClampCurrentCell() {
    Invalidate();
    // std::clamp is undefined when the upper limit is below the lower one, which happens when an
    // axis has no data cells; the lower limit is used then. For example, limits 1 and 0 give 1.
    auto Clamp = [](int Value, int Lo, int Hi) { return Hi < Lo ? Lo : std::clamp(Value, Lo, Hi); };
    // Frozen cells may be current, so the lower limit is the first frozen cell: 3 fixed columns
    // with 1 frozen give 2. The upper limit stops before the contra cells.
    const int ColLo = GetFixedColCount() - FrozenColCount();
    const int RowLo = GetFixedRowCount() - FrozenRowCount();
    FCurCell =
        TGridCoord{Clamp(FCurCell.X, ColLo, FixedRolColCount() - 1), Clamp(FCurCell.Y, RowLo, FixedRolRowCount() - 1)};
    // The anchor joins the current cell, so a range spanned between the two shrinks to one cell.
    FAnchorCell = FCurCell;
}

bool TCustomGridKx::ContainsFocus() {
    const HWND Focus = GetFocus();
    // Focus in a descendant window, such as a child control with its own handle, counts as the
    // grid's focus. The handle test goes first because the comparisons need a real window.
    return HandleAllocated() && Focus != 0 && (Focus == WindowHandle() || IsChild(WindowHandle(), Focus));
}

bool TCustomGridKx::UseBufferedPaint() {
    return StyleServices()->Enabled();
}

void TCustomGridKx::SwitchGridTimer(bool Enable, Cardinal Interval) {
    if (Enable) {
        // Zero is raised to 1 so the timer is not given an empty interval. The interval is set
        // before enabling, and switching off leaves the last one in place.
        FGridTimer->SetInterval(Interval == 0 ? 1 : Interval);
    }
    FGridTimer->SetEnabled(Enable);
}

// Takes a range of cells, not pixels: it is converted to client coordinates, and a range with no
// visible area ends without a call. The request does not ask for an erase, as the grid paints its
// own background.
void TCustomGridKx::InvalidateRect(const TGridRect& ARect) {
    if (!HandleAllocated()) {
        return;
    }
    const TRect R = CalcCellRangeRect(ARect, true);
    if (RectIsEmpty(R)) {
        return;
    }
    ::kx::InvalidateRect(WindowHandle(), &R, false);
}

// ---- window

void TCustomGridKx::CreateParams(TCreateParams& Params) {
    TCustomControlKx::CreateParams(Params);
    // WS_CLIPCHILDREN keeps the grid's painting off its child windows, such as the scroll-bar
    // panels. Without CS_DBLCLKS the window system sends the window no double-click messages,
    // which csDoubleClicks counts on.
    Params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
    Params.WindowClassStyle |= CS_DBLCLKS;
}

// The new window's size is the first one the layout can use (the window system's first resize).
void TCustomGridKx::CreateWnd() {
    TCustomControlKx::CreateWnd();
    RecalcAxesLayout();
}

void TCustomGridKx::CMCtl3DChanged(TMessage& Message) {
    TCustomControlKx::CMCtl3DChanged(Message);
    // Recreating the window runs CreateParams again, and CreateWnd then redoes the layout.
    RecreateWnd();
}

void TCustomGridKx::Loaded() {
    TCustomControlKx::Loaded();
    // Streamed properties are complete at this point, so the layout is recalculated from their
    // final values.
    RecalcAxesLayout();
}

void TCustomGridKx::WMEraseBkgnd(TMessage& Message) {
    // A nonzero result tells the window system that the background is done, which avoids a flash
    // before painting. The paint code must therefore cover the whole client area.
    Message.Result = 1;
}

// ---- streamed cell extents

bool TCustomGridKx::CellExtentsDiffer(TFiler* Filer, bool Columns) {
    TGridAxisDataKx& Axis = Columns ? *FHorzAxis : *FVertAxis;
    const auto* Ancestor = dynamic_cast<const TCustomGridKx*>(Filer->Ancestor());
    // With no ancestor grid to inherit from, the extents are worth storing whenever the axis has
    // cells.
    if (!Ancestor) {
        return Axis.FullCelCount() > 0;
    }
    const TGridAxisDataKx& Other = Columns ? *Ancestor->HorzAxis() : *Ancestor->VertAxis();
    // The counts are compared first, so the loop can use one index for both axes without running
    // past the end of the shorter one.
    if (Other.FullCelCount() != Axis.FullCelCount()) {
        return true;
    }
    for (int I = 0; I < Axis.FullCelCount(); ++I) {
        if (Other.GetCelLens(I) != Axis.GetCelLens(I)) {
            return true;
        }
    }
    return false;
}

void TCustomGridKx::DefineProperties(TFiler* Filer) {
    TCustomControlKx::DefineProperties(Filer);
    // With the flag off the two properties are not defined at all, so they are neither written nor
    // recognised when reading. The last argument of each definition affects writing only.
    if (!FSaveCellExtents) {
        return;
    }
    Filer->DefineProperty(
        u"ColWidths", [this](TReader& R) { ReadColWidths(R); }, [this](TWriter& W) { WriteColWidths(W); },
        CellExtentsDiffer(Filer, true));
    Filer->DefineProperty(
        u"RowHeights", [this](TReader& R) { ReadRowHeights(R); }, [this](TWriter& W) { WriteRowHeights(W); },
        CellExtentsDiffer(Filer, false));
}

namespace {

// A stored list of cell extents, whole: a list of another length or with a value that is no
// number is refused before any extent changes.
std::vector<int> ReadCellExtents(TReader& Reader, int Count) {
    // Values are gathered first and applied by the caller afterwards. Count is the present number
    // of cells, so the cell counts must be in place before the extents are read.
    std::vector<int> Extents;
    Reader.ReadListBegin();
    for (int I = 0; I < Count; ++I) {
        Extents.push_back(Reader.ReadInteger());
    }
    Reader.ReadListEnd();
    return Extents;
}

} // namespace

// Contra cells are laid out by their grid, never streamed: only fixed and rolling cells go out.
void TCustomGridKx::ReadColWidths(TReader& Reader) {
    const std::vector<int> Widths = ReadCellExtents(Reader, FixedRolColCount());
    for (int I = 0; I < static_cast<int>(Widths.size()); ++I) {
        SetColWidthAt(I, Widths[I]);
    }
}

void TCustomGridKx::WriteColWidths(TWriter& Writer) {
    // Values carry no index; ReadColWidths matches them by position, so both loops must cover the
    // same cells in the same order.
    Writer.WriteListBegin();
    for (int I = 0; I < FixedRolColCount(); ++I) {
        Writer.WriteInteger(GetColWidthAt(I));
    }
    Writer.WriteListEnd();
}

void TCustomGridKx::ReadRowHeights(TReader& Reader) {
    const std::vector<int> Heights = ReadCellExtents(Reader, FixedRolRowCount());
    for (int I = 0; I < static_cast<int>(Heights.size()); ++I) {
        SetRowHeightAt(I, Heights[I]);
    }
}

void TCustomGridKx::WriteRowHeights(TWriter& Writer) {
    Writer.WriteListBegin();
    for (int I = 0; I < FixedRolRowCount(); ++I) {
        Writer.WriteInteger(GetRowHeightAt(I));
    }
    Writer.WriteListEnd();
}

// ---- pan gesture

void TCustomGridKx::HandleGesture(const TGestureEventInfoKx& EventInfo, bool& Handled) {
    if (EventInfo.GestureID != igiPanKx) {
        return;
    }
    // Every pan event is claimed, including those too small to scroll; other gestures leave
    // Handled as the caller set it.
    Handled = true;
    if (EventInfo.Begin) {
        // This point is the base for later distances; PanScroll moves it forward as cells are
        // scrolled.
        FPanPoint = EventInfo.Location;
        return;
    }
    if (EventInfo.End) {
        return;
    }
    const int DY = EventInfo.Location.Y - FPanPoint.Y;
    // The vertical direction is tried first, and a movement of 2 pixels or more there ends the
    // event, so one event scrolls along one axis at most. The horizontal distance counts only when
    // the vertical one is under 2.
    if (std::abs(DY) >= 2) {
        PanScroll(DY, GetRowHeightAt(FVertAxis->StartVisCel()), 1, true, EventInfo.Location);
        return;
    }
    const int DX = EventInfo.Location.X - FPanPoint.X;
    if (std::abs(DX) >= 2) {
        PanScroll(DX, GetColWidthAt(FHorzAxis->StartVisCel()), 0, false, EventInfo.Location);
    }
}

// Distance is the signed finger movement along the axis; a finger moving down (right) scrolls
// toward the start.
void TCustomGridKx::PanScroll(int Distance, int CellLen, int Kind, bool Vertical, const TPoint& Location) {
    // A cell of zero length would cause a division by zero below.
    if (CellLen == 0) {
        return;
    }
    const int N = std::abs(Distance) / CellLen;
    // Less than a full cell leaves FPanPoint where it was, so slow movement adds up: at a row
    // height of 20, steps of 8 pixels reach 24 on the third event and scroll one row.
    if (N == 0) {
        return;
    }
    const TScrollCode Code = Distance > 0 ? scLineUp : scLineDown;
    for (int I = 0; I < N; ++I) {
        HandleScrollCommand(Kind, Code, 1, 0);
    }
    // The unused part is carried to the next event. The remainder keeps the sign of Distance: -45
    // with cells of 20 scrolls 2 cells and leaves -5, so the base is put 5 pixels past the finger
    // and the next distance starts from -5. On the other axis the base moves to the finger.
    const int Rest = Distance % CellLen;
    FPanPoint = Vertical ? TPoint{Location.X, Location.Y - Rest} : TPoint{Location.X - Rest, Location.Y};
}

} // namespace kx
