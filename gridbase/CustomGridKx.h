// CustomGridKx.h: TCustomGridKx, the owner-drawn scrollable cell grid under every grid, list box
// and calendar view of the library.
//
// The grid owns two axes (columns, rows) that keep the cell counts, lengths and scroll positions;
// it implements the axes' owner interface and caches no pixel positions of its own, so an axis
// change shows at the next layout. The layout step (RecalcAxesLayout) writes the axes' client
// boundaries: fixed cells in [GridClientStart, FixedBoundary), rolling cells in
// [FixedBoundary, ContraStart), contra cells in [ContraStart, GridClientStop).
// It also owns its appearance objects, the two scroll-bar panels, the corner panel and the extra
// size grip (all made through virtual factories so descendants substitute their own), and joins
// the change list of its draw style (the process-wide default unless given another).
// Positions in the rolling data are 64-bit; 32-bit consumers (scroll bars, window scroll) get the
// low 32 bits. Virtual operations keep their library names so that descendants override them.
// Painting (CustomGridKxPaint.cpp) goes block by block (fixed corner, fixed rows, fixed columns,
// rolling area, contra areas, empty strips), each under its clip, through PaintCellWithBorders.
#pragma once

#include "gridbase/Forward.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/GridTypesKx.h"
#include "gridbase/KxLibVCL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/StdCtrls.h"

namespace kx {

class TFiler;
class TReader;
class TWriter;
class TTimer;

enum class TGridOptionKx : Byte {
    goFixedVertLineKx,
    goFixedHorzLineKx,
    goVertLineKx,
    goHorzLineKx,
    goDrawFocusSelectedKx,
    goRowSizingKx,
    goColSizingKx,
    goRowMovingKx,
    goColMovingKx,
    goEditingKx,
    goTabsKx,
    goRowSelectKx,
    goAlwaysShowEditorKx,
    goThumbTrackingKx,
    goExtendVertLinesKx,
    goContraVertBoundaryLineKx,
    goContraHorzBoundaryLineKx,
    goRangeSelectKx
};
using enum TGridOptionKx;
using TGridOptionsKx = TSet<TGridOptionKx, 32>;

enum class TGridStateKx : Byte {
    gsNormalKx,
    gsSelectingKx,
    gsRowSizingKx,
    gsColSizingKx,
    gsRowMovingKx,
    gsColMovingKx
};
using enum TGridStateKx;

using TGridKxCellMouseEvent = TEvent<void(TCustomGridKx* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                          int X, int Y, bool& Processed)>;

class EInvalidGridOperationKx : public Exception {
public:
    using Exception::Exception;
};

// The part of a touch gesture the grid reads. Nothing on this platform delivers gestures; the
// arithmetic is reached through HandleGesture.
enum class TInteractiveGestureKx : Byte { igiPanKx, igiPressAndTapKx, igiZoomKx, igiRotateKx };
using enum TInteractiveGestureKx;
struct TGestureEventInfoKx {
    TInteractiveGestureKx GestureID = igiPanKx;
    TPoint Location;    // client coordinates
    bool Begin = false; // the first event of the gesture
    bool End = false;   // the last one
};

TGridCoord MakeCellCoord(int X, int Y);

class TCustomGridKx : public TCustomControlKx, public IGridAxisOwnerKx, public IGridAppearanceOwnerKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomGridKx();
    ~TCustomGridKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // ---- owned parts
    TGridAxisDataKx* HorzAxis() const override { return FHorzAxis.get(); }
    TGridAxisDataKx* VertAxis() const override { return FVertAxis.get(); }
    TCustomControl* GridControl() override { return this; }
    TGridScrollBarKx* HorzScrollBar() const { return FHorzScrollBar.get(); }
    TGridScrollBarKx* VertScrollBar() const { return FVertScrollBar.get(); }
    TGridLineColorsKx* GridLineColors() const { return FGridLineColors.get(); }
    TGridOutBoundaryDataKx* OutBoundaryData() const { return FOutBoundaryData.get(); }
    TGridBackgroundDataKx* BackgroundData() const { return FBackgroundData.get(); }
    TGridSelectionDrawParamsKx* SelectionDrawParams() const { return FSelectionDrawParams.get(); }
    void SetSelectionDrawParams(TGridSelectionDrawParamsKx* Value);
    TGridScrollBarPanelControlKx* HorzScrollBarPanelControl() const { return FHorzScrollBarPanelControl; }
    TGridScrollBarPanelControlKx* VertScrollBarPanelControl() const { return FVertScrollBarPanelControl; }
    TSizeGripPanelKx* CornerScrollBarPanelControl() const { return FCornerScrollBarPanelControl; }
    TSizeGripPanelKx* ExtraSizeGripControl() const { return FExtraSizeGripControl; }
    TGridHotTrackSpotKx* NewHotTrackSpotData() const { return FNewHotTrackSpot.get(); }
    TGridHotTrackSpotKx* OldHotTrackSpotData() const { return FOldHotTrackSpot.get(); }
    TTimer* GridTimer() const { return FGridTimer; }
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }

    // ---- current cell and counts
    int Col() const { return FCurCell.X; }
    void SetCol(int Value);
    int Row() const { return FCurCell.Y; }
    void SetRow(int Value);
    TGridCoord AnchorCell() const { return FAnchorCell; }
    int RowCount() const { return FixedRolRowCount(); }
    void SetRowCount(int Value) { SetFixedRolRowCount(Value); }
    int FixedRolRowCount() const;
    void SetFixedRolRowCount(int Value);
    int FixedRolColCount() const;
    void SetFixedRolColCount(int Value);
    int FullColCount() const;
    int FullRowCount() const;
    int GetFixedColCount() const;
    void SetFixedColCount(int Value);
    int GetFixedRowCount() const;
    void SetFixedRowCount(int Value);
    int FrozenColCount() const;
    void SetFrozenColCount(int Value);
    int FrozenRowCount() const;
    void SetFrozenRowCount(int Value);
    int ContraColCount() const;
    void SetContraColCount(int Value);
    int ContraRowCount() const;
    void SetContraRowCount(int Value);
    int RolColCount() const;
    void SetRolColCount(int Value);
    int RolRowCount() const;
    void SetRolRowCount(int Value);
    int GetColDefaultWidth() const;
    void SetColDefaultWidth(int Value);
    int GetRowDefaultHeight() const;
    void SetRowDefaultHeight(int Value);
    int GetColWidthAt(int Index) const;
    void SetColWidthAt(int Index, int Value);
    int GetRowHeightAt(int Index) const;
    void SetRowHeightAt(int Index, int Value);
    int GridClientWidth() const;
    int GridClientHeight() const;

    // ---- appearance and options
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    bool Flat() const override { return FFlat; }
    void SetFlat(bool Value);
    TColor FixedLineColor() const { return FFixedLineColor; }
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value) { SwitchEditorMode(Value); }
    bool BufferedPaint() const { return FBufferedPaint; }
    // The image the buffered paint draws into before the window (null before the first one).
    const TBitmap* PaintBuffer() const { return FPaintBuffer.get(); }
    bool CanvasRightToLeftReflected() const { return FCanvasRightToLeftReflected; }
    int ScrollBarSize() const override { return FScrollBarSize; }
    TGridStateKx GridState() const { return FGridState; }
    TGridOptionsKx Options() const { return FOptions; }
    void SetOptions(TGridOptionsKx Value) { ApplyGridOptions(Value); }
    virtual void ApplyGridOptions(TGridOptionsKx Value);
    TGridOptionsKx DesignOptionsBoost() const { return FDesignOptionsBoost; }
    bool SizeGripAlwaysShow() const { return FSizeGripAlwaysShow; }
    void SetSizeGripAlwaysShow(bool Value);
    void ChangeSizeGripAlwaysShow(bool Value) { SetSizeGripAlwaysShow(Value); }
    TSizeGripPosition SizeGripPostion() const { return FSizeGripPostion; }
    void ChangeSizeGripPosition(TSizeGripPosition Value);
    bool SaveCellExtents() const { return FSaveCellExtents; }
    void SetSaveCellExtents(bool Value) { FSaveCellExtents = Value; }
    TGridDrawStyleKx* DrawStyle() const { return FDrawStyle; }
    void SetDrawStyle(TGridDrawStyleKx* Value) override;
    void AttachDefaultDrawStyle();
    void AssignGridLineColors(TPersistent* Src);
    void AssignHorzScrollBar(TPersistent* Src);
    void AssignVertScrollBar(TPersistent* Src);
    void BeginPaintLock() { ++FLockPaint; }
    void EndPaintLock();
    bool PaintLocked() const { return FLockPaint > 0; }
    // Designer paths are inert on this platform: nothing designs a grid.
    void NotifyDesignerModified() {}

    // ---- layout and geometry
    void RefreshAxesPositions();
    bool AxesPositionsCurrent() const;
    void BeginBoundariesUpdate() { ++FBoundariesUpdateCount; }
    void EndBoundariesUpdate() { --FBoundariesUpdateCount; }
    bool BoundariesUpdating() const { return FBoundariesUpdateCount > 0; }
    TRect WinClientBoundary() const { return FWinClientBoundary; }
    TRect CalcCellRangeRect(const TGridRect& Range, bool Clip);
    TRect CalcCellRect(int ACol, int ARow);
    TRect CalcCellRangeRectAbs(const TGridRect& Range);
    TRect CalcCellRectAbs(int ACol, int ARow);
    TRect CellRect(int ACol, int ARow) { return CalcCellRect(ACol, ARow); }
    TGridCoord CellAtClientPoint(int X, int Y);
    Int64 SumColWidths(int Start, int Count);
    Int64 SumRowHeights(int Start, int Count);
    int GetLeftRolCol() const;
    void SetLeftRolCol(int ACol);
    int GetTopRolRow() const;
    void SetTopRolRow(int ARow);
    int GetLeftColOffset() const;
    int LastFullVisibleCol();
    int LastFullVisibleRow();
    int FullVisibleRolColCount();
    int FullVisibleRolRowCount();
    Int64 GetHorzScrollPos() const;
    void SetHorzScrollPos(Int64 Value);
    Int64 GetVertScrollPos() const;
    void SetVertScrollPos(Int64 Value);
    void SetTopPos(Int64 ATopPos);
    void SafeScrollRowToTop(int ARow);
    void AxisScrollPosChanged(TGridAxisDataKx* Axis, Int64 OldPos) override;
    // The bar on the horizontal or vertical scroll-bar panel.
    void GetScrollBarPanelParams(TScrollBarKind Kind, int& APosition, int& AMin, int& AMax, int& APageSize) override;
    void SetScrollBarPanelParams(TScrollBarKind Kind, int APosition, int AMin, int APageSize, int AMax) override;

    // ---- virtual operations (library names; descendants override them)
    virtual bool TakeFocus(TControl* Control);
    virtual TRect CellDataRect(int ACol, int ARow);
    virtual bool HasGridLines(bool Horizontal) const;
    virtual bool IsBackgroundShowing();
    virtual bool IsCellBackgroundTransparent() { return IsBackgroundShowing(); }
    TGridSelectionDrawStyleKx GridDefaultSelectionStyle() override;
    bool GridDefaultDrawFocusFrame() override;
    virtual int VertPixelScrollStep();
    virtual int HorzLineWidth() const;
    virtual int VertLineWidth() const;
    virtual bool IsHorzSmoothScroll() const;
    virtual bool IsVertSmoothScroll() const;
    virtual void FitScrollPositions(bool AlignVert, bool AlignHorz);
    virtual void CalcMaxScrollPositions(Int64& H, Int64& V, bool AlignVert, bool AlignHorz);
    void AxisCellMoved(TGridAxisDataKx* Axis, int FromIndex, int ToIndex) override;
    void ClampCurrentCell() override;
    void AxisCellsChanged(TGridAxisDataKx* Axis, int Index) override;
    virtual void CellBorderParams(int ACol, int ARow, bool& Extend, TColor& Color, bool& Draw,
                                  TGridCellBorderTypeKx Side);
    bool CellHasGridLine(int ACol, int ARow, TGridCellBorderTypeKx Side);
    void UpdateAxesPositions() override;
    virtual void MakeCellVisible(TGridCoord Cell, bool Horz, bool Vert);
    // The current column follows a moved column; so does the anchor when it sat on it.
    virtual void HandleColMoved(int FromIndex, int ToIndex);
    virtual void HandleColWidthsChanged();
    // A fixed column is refused with EInvalidGridOperationKx and nothing changes.
    virtual void DeleteColumnAt(int Index);
    // A fixed row is refused with EInvalidGridOperationKx, the only rolling row as the rolling
    // count setter refuses 0; nothing changes.
    virtual void DeleteRowAt(int Index);
    virtual void ClampCellCoord(int& ACol, int& ARow);
    virtual void FlatChanged() {}
    void CalcHorzScrollBarData(int& Pos, int& Min, int& Page, int& Max) override;
    void CalcVertScrollBarData(int& Pos, int& Min, int& Page, int& Max) override;
    virtual void HandleHorzScrollCommand(TScrollCode Code, int Pos);
    void LayoutChanged() override;
    virtual void CellAreaChanged(Int64 OldHorzPos, Int64 OldVertPos);
    void AxisPositionsChanged() override;
    virtual void HandleRowHeightsChanged();
    virtual void HandleRowMoved(int FromIndex, int ToIndex) {}
    // Kind 0 horizontal, 1 vertical; Mirror mirrors a horizontal command under right-to-left.
    virtual void HandleScrollCommand(int Kind, TScrollCode Code, int Mirror, int Pos);
    virtual void ScrollBarPanelsLaidOut() {}
    void ScrollBarSizeChanged(TGridScrollBarKx* Bar) override;
    virtual void ValidateCellCoord(TGridCoord& Coord);
    void DrawStyleChanged() override;
    virtual void AfterCellAreaChanged() {}
    void RecalcAxesLayout() override;
    virtual void UpdateFixedLineColor();
    virtual void LayoutScrollBarPanels();
    void UpdateScrollBars() override;
    virtual void HandleVertScrollCommand(TScrollCode Code, int Pos);
    virtual TGridCoord MouseCoord(int X, int Y);

    // ---- hooks of the painting, selection, editing and sizing rules, with their base answers
    virtual bool CanEditAcceptKey(Char Key) { return true; }
    virtual bool CellEditAllowed() { return FCanEditModify; }
    // Editing on and row selection off, editor mode on, a window, and the focus unless the
    // editor is always shown.
    virtual bool EditorCanBeShown();
    virtual bool KeyAllowed(Word Key, TShiftState Shift) { return true; }
    virtual bool IsCellHotTrackable(int ACol, int ARow) { return false; }
    virtual bool CanBeginColMove(int& FromIndex, int& ToIndex, const TPoint& P) { return true; }
    virtual bool CanBeginRowMove(int& FromIndex, int& ToIndex, const TPoint& P) { return true; }
    virtual bool CanMoveColTo(int& FromIndex, int& ToIndex, const TPoint& P) { return true; }
    virtual bool CanMoveRowTo(int& FromIndex, int& ToIndex, const TPoint& P) { return true; }
    virtual bool CanFinishMove(int& FromIndex, int& ToIndex, const TPoint& P) { return true; }
    virtual bool FixedColsSizable() { return false; }
    virtual bool FixedRowsSizable() { return false; }
    virtual int CellEditMaxLength() { return 0; }
    virtual String CellEditMask(int ACol, int ARow) { return String(); }
    // Declared for descendants; the base never calls it.
    virtual bool CellEditFlag(int ACol, int ARow) { return false; }
    virtual String CellEditText(int ACol, int ARow) { return String(); }
    virtual void SetCellEditText(int ACol, int ARow, const String& Value) {}
    virtual bool ColCanTakeFocus(int ACol) { return true; }
    virtual bool CanFocusCell(int ACol, int ARow) { return true; }
    virtual int WheelPixelScrollStep() { return VertPixelScrollStep(); }
    // The focus is the grid or a window inside it.
    virtual bool ContainsFocus();
    virtual bool HasRangeSelection() { return !(FAnchorCell == FCurCell); }
    virtual bool UseBufferedPaint();
    virtual bool SameHotTrackSpot(const TGridHotTrackSpotKx& A, const TGridHotTrackSpotKx& B) {
        return A.Col == B.Col && A.Row == B.Row;
    }
    virtual void CellPointChanged(TGridCoord OldCell) {}
    // The interval is set before enabling; 0 becomes 1 ms.
    virtual void SwitchGridTimer(bool Enable, Cardinal Interval);
    // Repaints the client rectangle of a cell range, when there is a window and it is not empty.
    virtual void InvalidateRect(const TGridRect& ARect);
    void InvalidateCellAt(int ACol, int ARow) { InvalidateRect(TGridRect{ACol, ARow, ACol, ARow}); }
    // The pan gesture: line scrolls by whole rows or columns as the finger moves.
    virtual void HandleGesture(const TGestureEventInfoKx& EventInfo, bool& Handled);

    // ---- factories
    virtual TGridBackgroundDataKx* NewBackgroundData();
    virtual TGridLineColorsKx* NewGridLineColors();
    virtual TGridScrollBarPanelControlKx* NewHorzScrollBarPanel();
    virtual TGridHotTrackSpotKx* NewHotTrackSpot();
    virtual TGridScrollBarKx* NewScrollBar(TScrollBarKind Kind);
    virtual TSizeGripPanelKx* NewSizeGripPanel();
    virtual TGridScrollBarPanelControlKx* NewVertScrollBarPanel();

    // ---- painting (CustomGridKxPaint.cpp)
    virtual void PaintCellWithBorders(int ACol, int ARow, TGridDrawState State, TRect& ARect);
    // Draws the requested right and bottom lines and takes them off ARect.
    virtual void PaintCellBorders(int ACol, int ARow, TGridCellBorderSidesKx Sides, TGridDrawState State, TRect& ARect);
    virtual void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect);
    virtual void PaintCellSelection(int ACol, int ARow, TGridDrawState State, const TRect& ARect);
    virtual bool UseThemedSelectionForState(int ACol, int ARow, TGridDrawState State);
    virtual bool AlternateLookEnabled() { return false; }
    // Col -1: a strip right of the rolling columns; Row -1: below the rolling rows.
    virtual void PaintEmptyArea(int ACol, int ARow, const TRect& ARect);
    virtual void PaintOutBoundary();
    virtual void PaintTopOutBoundary(const TRect& ARect);
    virtual void PaintLeftOutBoundary(const TRect& ARect);
    virtual void PaintBottomOutBoundary(const TRect& ARect);
    virtual void PaintRightOutBoundary(const TRect& ARect);
    virtual void FetchStyleColors();
    void InvalidateVisibleCol(int ACol);
    void InvalidateVisibleRow(int ARow);
    // Canvas mirroring for right-to-left painting, in the canvas's mapping mode.
    void ReflectCanvasRightToLeft(bool On);
    void ReflectCanvasOn() { ReflectCanvasRightToLeft(true); }
    bool UnreflectCanvasForRect(TRect& ARect);
    void DrawPolylineRtl(const std::vector<TPoint>& Points);
    void DrawPolyPolylineRtl(const std::vector<TPoint>& Points, const std::vector<int>& Counts);
    void DrawParallelLines(int X1, int Y1, int X2, int Y2, int Count);
    void FillGradientRectRtl(TCanvas& ACanvas, const TRect& ARect, TColor Color1, TColor Color2);
    // The colours of the last paint (FetchStyleColors).
    TColor InternalColor() const { return FInternalColor; }
    TColor InternalFontColor() const { return FInternalFontColor; }
    TColor InternalFixedColor() const { return FInternalFixedColor; }
    TColor InternalFixedFontColor() const { return FInternalFixedFontColor; }

    TGridKxCellMouseEvent OnCellMouseClick;
    TGridKxCellMouseEvent OnCellMouseDown;

    // ---- current cell, selection, keys and mouse (CustomGridKxInput.cpp)
    // The selectable cells run from fixed - frozen to FixedRolColCount - 1 (rows likewise); the
    // anchor may lie anywhere in the grid. Key and mouse paths clamp first and never raise.
    virtual void SetCurrentCell(int ACol, int ARow, bool ScrollVert, bool ScrollHorz);
    virtual void MoveCurrentCell(int ACol, int ARow, bool MoveAnchor);
    virtual void SetAnchorCell(int ACol, int ARow, bool Show);
    // Flags: 1 left, 2 right, 4 up, 8 down; the anchor stays inside the non-contra data cells.
    virtual void StepAnchorCell(int Flags);
    virtual TGridCoord NearestSelectableCell(int FromCol, int FromRow, int ToCol, int ToRow);
    TGridRect SelectionGridRect() const;
    static bool CellInGridRect(int ACol, int ARow, const TGridRect& Rect);
    virtual void SelectionChanged(const TGridRect& OldSelection);
    bool IsGridFocused();
    TGridCoord HotTrackCell() const { return FHotTrackCell; }
    TPoint HotTrackInCellPos() const { return FHotTrackInCellPos; }
    TGridCoord MouseDownCell() const { return FMouseDownCell; }
    bool MouseInControl() const { return FMouseInControl; }
    virtual void KeyDown(Word& Key, TShiftState Shift) override;
    // The key press of the grid and of its editor: OnKeyPress, then Enter toggles editor mode.
    virtual void HandleKeyPress(Char& Key);
    virtual void DoCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                                 const TPoint& ClientPoint, const TPoint& InCellPoint);
    virtual void DefaultCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                      const TRect& ACellRect, const TPoint& ClientPoint, const TPoint& InCellPoint) {}
    virtual void DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                  const TRect& ACellRect, const TPoint& ClientPoint, const TPoint& InCellPoint);
    virtual void DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                       const TRect& ACellRect, const TPoint& ClientPoint, const TPoint& InCellPoint) {}
    virtual bool MouseUpMakesCellClick(const TMessage& Msg);
    virtual bool DispatchCellDoubleClick(const TMessage& Msg);
    virtual bool CellDoubleClickAllowed(const TGridCoord& Cell, TMouseButton Button, const TPoint& InCellPoint,
                                        const TPoint& ClientPoint, TShiftState Shift) {
        return true;
    }
    // Ends any mouse operation; the state returns to gsNormalKx and the grid repaints.
    virtual void CancelMode();
    bool ScrollOnWheelDown(TShiftState Shift, const TPoint& MousePos);
    bool ScrollOnWheelUp(TShiftState Shift, const TPoint& MousePos);
    bool FireMouseWheelDownEvent(TShiftState Shift, const TPoint& MousePos);
    bool FireMouseWheelUpEvent(TShiftState Shift, const TPoint& MousePos);
    virtual void AutoScrollWhileDragging(TObject* Sender);
    virtual void TrackHotCell(int X, int Y);
    virtual void HotTrackSpotAt(TGridHotTrackSpotKx& Spot, int X, int Y);
    virtual void InvalidateHotTrackSpot(const TGridHotTrackSpotKx& Spot);

    // ---- the editing cycle, grid side (InplaceEditKx.cpp)
    virtual TInplaceEdit* NewInplaceEditor();
    bool EnsureInplaceEditor();
    virtual void ShowCellEditor();
    virtual void HideCellEditor();
    void SwitchEditorMode(bool Value);
    virtual void UpdateCellEditor();
    virtual void ResetInplaceEditor();
    void HideInplaceEditor();
    virtual void FlushEditorText(bool Flag);
    void ShowEditorWithChar(Char Ch);
    // The keys the grid takes from its editor.
    virtual bool WantsGridKey(Word Key, TShiftState Shift);
    TGridCoord InplaceCell() const { return TGridCoord{FInplaceCol, FInplaceRow}; }

    // ---- sizing and moving rows and columns (CustomGridKxSizing.cpp)
    virtual void CalcSizingStateAtPos(int X, int Y, int& Ofs, int& Pos, int& Index, TGridStateKx& State);
    virtual TGridStateKx SizingStateAt(int X, int Y);
    virtual bool DesignHitTestAt(int X, int Y) { return SizingStateAt(X, Y) != gsNormalKx; }
    virtual void CalcSizingLinePositions();
    virtual void RefreshSizingLine() { RedrawSizingLine(); }
    virtual void RedrawSizingLine();
    virtual void DrawSizingLines();
    virtual void GetSizingLineExtent(int& Start, int& Stop);
    int SizingNewLength(TGridAxisDataKx& Axis);
    virtual void StartColumnMove(int Index, int X, int Y);
    virtual void StartRowMove(int Index);
    void UpdateMovePosition(int Pos, int Target, const TPoint& P, bool IsVert, TGridAxisDataKx& Axis);
    virtual bool AdjustMoveTarget(int& FromIndex, int& ToIndex, const TPoint& P);
    virtual void DrawMoveMarker();
    virtual void HideMoveMarker();
    void MoveColCell(int FromIndex, int ToIndex) { FHorzAxis->MoveCel(FromIndex, ToIndex); }
    void MoveRowCell(int FromIndex, int ToIndex) { FVertAxis->MoveCel(FromIndex, ToIndex); }
    Cardinal ColMoveAutoScrollInterval(int FirstVisColBefore, Int64 PosBefore);
    int SizingIndex() const { return FSizingIndex; }
    int SizingPos() const { return FSizingPos; }
    int DrawenSizingPos1() const { return FDrawenSizingPos1; }
    int MoveIndex() const { return FMoveIndex; }
    int MovePos() const { return FMovePos; }
    bool MovePosRightSite() const { return FMovePosRightSite; }
    TPoint HitTestPoint() const { return FHitTest; }

protected:
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void Resize() override;
    void WMEraseBkgnd(TMessage& Message) override;
    void CMCtl3DChanged(TMessage& Message) override;
    void WMPaint(TMessage& Message) override;
    // Input (CustomGridKxInput.cpp).
    void WndProc(TMessage& Message) override;
    void KeyPress(Char& Key) override { HandleKeyPress(Key); }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void WMLButtonDown(TMessage& Message) override;
    void WMLButtonDblClk(TMessage& Message) override;
    void WMLButtonUp(TMessage& Message) override;
    void WMRButtonDown(TMessage& Message) override;
    void WMRButtonDblClk(TMessage& Message) override;
    void WMRButtonUp(TMessage& Message) override;
    void WMMButtonDown(TMessage& Message) override;
    void WMMButtonUp(TMessage& Message) override;
    void WMCancelMode(TMessage& Message) override;
    void CMCancelMode(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void CMWantSpecialKey(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    // Hot tracking follows the mouse over the frame too (CustomGridKxInput.cpp).
    virtual void WMNCMouseMove(TMessage& Message);
    // CM_STYLECHANGED (a look switch): clears the shared button faces and fetches the colours again;
    // descendants refresh what they took from the old look here (CustomGridKxPaint.cpp).
    virtual void RefreshOnStyleNotification(TMessage& Message);
    // Sizing cursors and the hit-test point (CustomGridKxSizing.cpp).
    void WMSetCursor(TMessage& Message) override;
    void WMNCHitTest(TMessage& Message) override;
    // Editing cycle (InplaceEditKx.cpp).
    void WMChar(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;

    TGridCoord FCurCell;
    TGridCoord FAnchorCell;
    TGridStateKx FGridState = gsNormalKx;

private:
    // Cell geometry of one axis, shared by both directions.
    int CellStartEdge(TGridAxisDataKx& Axis, int Index, bool Clip);
    int CellEndEdge(TGridAxisDataKx& Axis, int Index, bool Clip);
    int ColAtClientX(int X);
    int RowAtClientY(int Y);
    Int64 SumCelLens(TGridAxisDataKx& Axis, int Start, int Count);
    void LayoutAxis(TGridAxisDataKx& Axis, int WinSta, int WinSto, int IndentSta, int IndentSto,
                    TGridOptionKx BoundaryOption);
    void TakeScrollBarSpace();
    void MakeAxisCellVisible(TGridAxisDataKx& Axis, int Index, Int64& Pos);
    Int64 MaxScrollPosition(TGridAxisDataKx& Axis, bool Align);
    void PixelScroll(TGridAxisDataKx& Axis, TGridScrollBarKx& Bar, TScrollCode Code, int Pos);
    void CellScroll(TGridAxisDataKx& Axis, TGridScrollBarKx& Bar, TScrollCode Code, int Pos);
    void ScrollCellArea(Int64 OldHorzPos, Int64 OldVertPos);
    void ReadColWidths(TReader& Reader);
    void WriteColWidths(TWriter& Writer);
    void ReadRowHeights(TReader& Reader);
    void WriteRowHeights(TWriter& Writer);
    bool CellExtentsDiffer(TFiler* Filer, bool Columns);
    void PanScroll(int Distance, int CellLen, int Kind, bool Vertical, const TPoint& Location);
    // Input helpers (CustomGridKxInput.cpp).
    friend class TInplaceEdit;
    bool IsSelectableCell(const TGridCoord& Cell);
    TGridCoord ClampToSelectable(TGridCoord Cell);
    int PageDownRow();
    int PageUpRow();
    TGridCoord TabTarget(bool Backward);
    void CellMouseDownMessage(const TMessage& Message, TMouseButton Button);
    void CellMouseUpMessage(const TMessage& Message, TMouseButton Button, bool MakesClick, TShiftState Extra);
    void CellMouseArgs(const TGridCoord& Cell, const TMessage& Message, TRect& ACellRect, TPoint& ClientPoint,
                       TPoint& InCellPoint);
    void StampEditorClickTime(Cardinal Time);
    // Sizing and moving helpers (CustomGridKxSizing.cpp).
    bool StartSizingAt(int X, int Y);
    void MoveSizingLine(int X, int Y);
    void FinishSizing(int X, int Y);
    void EraseSizingLine();
    // Answers whether a row move started (its marker is hidden again when the press fails).
    bool StartMoveAt(const TGridCoord& Cell, int X, int Y);
    void FinishMove(int X, int Y);
    void AutoScrollWhileMoving();
    bool MoveRightSide(int Pos, int Target, TGridAxisDataKx& Axis);
    bool ScanSizingBoundaries(TGridAxisDataKx& Axis, int P, int Width, bool FixedSizable, int& Boundary, int& Index);
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FDrawenSizingPos1 = -1;
    int FDrawenSizingPos2 = 0;
    int FMoveIndex = -1;
    int FMovePos = -1;
    bool FMovePosRightSite = false;

    // ---- painting helpers (CustomGridKxPaint.cpp)
    struct TPaintBlockKx;
    void PaintCellBlock(const TPaintBlockKx& Block);
    TGridDrawState CellDrawState(int ACol, int ARow, bool Fixed) const;
    void PaintContraAreas();
    void PaintContraVertLine(int FromRow, int ToRow, int YStart, int YStop);
    void PaintContraHorzLine(int FromCol, int ToCol, int XStart, int XStop);
    void PaintEmptyAreas();
    void PaintBuffered(TMessage& Message);

    TOwnedPtr<TGridAxisDataKx> FHorzAxis;
    TOwnedPtr<TGridAxisDataKx> FVertAxis;
    TOwnedPtr<TGridBackgroundDataKx> FBackgroundData;
    TSizeGripPanelKx* FCornerScrollBarPanelControl = nullptr;           // the grid's component; freed as its owner's
    TSizeGripPanelKx* FExtraSizeGripControl = nullptr;                  // the grid's component; freed as its owner's
    TGridScrollBarPanelControlKx* FHorzScrollBarPanelControl = nullptr; // the grid's component; freed as its owner's
    TGridScrollBarPanelControlKx* FVertScrollBarPanelControl = nullptr; // the grid's component; freed as its owner's
    TGridDrawStyleKx* FDrawStyle = nullptr;                             // shared; not owned
    TOwnedPtr<TGridLineColorsKx> FGridLineColors;
    TOwnedPtr<TGridScrollBarKx> FHorzScrollBar;
    TOwnedPtr<TGridScrollBarKx> FVertScrollBar;
    TOwnedPtr<TGridSelectionDrawParamsKx> FSelectionDrawParams;
    TOwnedPtr<TGridOutBoundaryDataKx> FOutBoundaryData;
    TOwnedPtr<TGridHotTrackSpotKx> FNewHotTrackSpot;
    TOwnedPtr<TGridHotTrackSpotKx> FOldHotTrackSpot;
    // The buffered paint's image, kept while the client size stays: a new client-sized image per
    // paint comes from fresh pages once the heap is large, a page fault for every 4 KB of it.
    TOwnedPtr<TBitmap> FPaintBuffer;
    TTimer* FGridTimer = nullptr;         // the grid's component; freed as its owner's
    TInplaceEdit* FInplaceEdit = nullptr; // the grid's component; made by the editing cycle
    bool FBufferedPaint = false;
    bool FCanEditModify = true;
    bool FCanvasRightToLeftReflected = false;
    bool FEditorMode = false;
    TColor FFixedColor = clBtnFace;
    bool FFlat = false;
    int FGridLineWidth = 1;
    TPoint FHitTest;
    bool FHorzScrollBarIsShowing = false;
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    TGridOptionsKx FOptions;
    int FScrollBarSize = 0;
    bool FSizeGripAlwaysShow = false;
    TSizeGripPosition FSizeGripPostion = sgpBottomRight;
    bool FVertScrollBarIsShowing = false;
    TRect FWinClientBoundary;
    TPoint FPanPoint;
    int FBoundariesUpdateCount = 0;
    TGridOptionsKx FDesignOptionsBoost;
    TColor FFixedLineColor = clBlack;
    TGridCoord FHotTrackCell{-1, -1};
    TPoint FHotTrackInCellPos{-1, -1};
    int FLockPaint = 0;
    TGridCoord FMouseDownCell{-1, -1};
    bool FMouseInControl = false;
    bool FSaveCellExtents = false;
    // ---- painting state
    TGridRect FPaintSelection{-1, -1, -1, -1}; // current cell to anchor, normalised; set by Paint
    bool FPaintFocused = false;                // the grid had the focus when Paint began
    TColor FInternalColor = clWindow;
    TColor FInternalFontColor = clWindowText;
    TColor FInternalFixedColor = clBtnFace;
    TColor FInternalFixedFontColor = clWindowText;
};

} // namespace kx
