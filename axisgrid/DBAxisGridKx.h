// DBAxisGridKx.h: TCustomDBAxisGridKx, the data-bound grid base every data grid derives from:
// a TCustomGridKx whose columns are bars (TAxisBarKx) bound to the fields of a dataset through
// its data link (TAxisGridDataLinkKx).
//
// Owns: the bar collection, the grid-level bar defaults, the data link, the cell parameters, the
// parameter bag DynProps and a spare font; all made through virtual New* factories in Create.
// Layout: two byte counters (update lock, layout lock). A layout change asked for under a lock
// waits for the outermost EndLayout/EndUpdateLock and runs once; a failing rebuild still releases
// every lock. WM_DEFERRED_LAYOUT_KX asks for a rebuild later; at most one waits in the queue.
// Default bars (collection state csDefault) follow the dataset's visible fields on every rebuild;
// customized bars keep their order and are only rebound by name.
// Calls into the libraries above (the data grid, the pop-up grid of the add-ons) are virtual
// hooks here with neutral answers, plus the registry and factory of AxisGridTypesKx.h.
// Design-time machinery answers "not designing" and does nothing.
#pragma once

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisGridDataLinkKx.h"
#include "axisgrid/Forward.h"
#include "editors/InplaceEditKx.h"
#include "gridbase/CustomGridKx.h"

#include <optional>
#include <utility>
#include <vector>

namespace kx {

class TBitmap;
class TDynVarsKx;
class TEditButtonsBoxKx;
class TImageList;

// Not WM_USER + 100: that is the pop-up placement's grip notice (WM_SIZEGRIPCHANGEPOSITION_KX), which
// reaches the pop-up data grid, an axis grid too. Nothing stores this number.
constexpr UINT WM_DEFERRED_LAYOUT_KX = WM_USER + 101;

// A data hint's parameters: filled by the caller, completed by DefaultFillDataHintShowInfo.
struct TDBAxisGridDataHintParamsKx {
    TPoint HintPos;       // client coordinates
    int HintMaxWidth = 0; // set for word-wrapped text
    TColor HintColor = clInfoBk;
    TFont* HintFont = nullptr;
    TRect CursorRect; // on entry the cell; on exit where the hint stays valid
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    String HintStr; // empty: no hint
    TEditButtonKx* EditButtonControl = nullptr;
};

// Services of the grid family for the bars, columns and the data grid.
void InvalidateGridCell(TCustomGridKx* Grid, int ACol, int ARow);
void InvalidateGridColumn(TCustomGridKx* Grid, int ACol);
void InvalidateGridRowOf(TCustomGridKx* Grid, int ARow);
// The window rectangle of a range of cells, repainted only once the window exists.
void InvalidateCellBox(TCustomGridKx* Grid, const TGridRect& Cells);
TRect CellRangeRect(TCustomGridKx* Grid, const TGridRect& Cells);
// Whether the grid draws the Side line of a cell, in which colour and whether it runs on.
bool QueryCellParams(TCustomGridKx* Grid, int ACol, int ARow, TGridCellBorderTypeKx Side, bool& Extend, TColor& Color);
void AssignGridOptions(TCustomGridKx* Grid, TGridOptionsKx Options);
TGridOptionsKx GridOptionsOf(const TCustomGridKx* Grid);
bool IsInplaceEditorVisible(const TCustomGridKx* Grid);

class TCustomDBAxisGridKx : public TCustomGridKx, public IInplaceEditHolderKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBAxisGridKx();
    ~TCustomDBAxisGridKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // ---- owned parts and settings
    TGridAxisBarsKx* AxisBars() const { return FAxisBars.get(); }
    void SetAxisBars(const TGridAxisBarsKx* Value);
    TAxisBarDefValuesKx* AxisBarDefValues() const { return FColumnDefValues.get(); }
    void SetAxisBarDefValues(const TAxisBarDefValuesKx* Value);
    TControlBorderKx* Border() const { return FBorder.get(); }
    void SetBorder(const TControlBorderKx* Value);
    // The line colours the grid made with NewGridLineColors.
    TDBAxisGridLineParamsKx* GridLineParams() const;
    TAxisGridDataLinkKx* DataLink() const { return FDataLink.get(); }
    const TAxisBarsKxList& VisibleAxisBars() const { return FVisibleAxisBars; }
    TDynVarsKx* DynProps() const { return FDynProps.get(); }
    TDataSource* DataSource() const;
    void SetDataSourceProp(TDataSource* Value) { SetDataSource(Value); }
    int FieldCount() const;
    TDBGridKxAllowedOperations AllowedOperations() const { return FAllowedOperations; }
    void SetAllowedOperations(TDBGridKxAllowedOperations Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
    bool DrawGraphicData() const { return FDrawGraphicData; }
    void SetDrawGraphicData(bool Value);
    bool DrawMemoText() const { return FDrawMemoText; }
    void SetDrawMemoText(bool Value);
    int Interlinear() const { return FInterlinear; }
    bool AcquireFocus() const { return FAcquireFocus; }
    void SetAcquireFocus(bool Value) { FAcquireFocus = Value; }
    TImeMode ImeMode() const { return FOriginalImeMode; }
    void SetImeMode(TImeMode Value) { FOriginalImeMode = Value; }
    const TImeName& ImeName() const { return FOriginalImeName; }
    void SetImeName(const TImeName& Value) { FOriginalImeName = Value; }
    TPersistent* AxisBarOwner() const { return FAxisBarOwner; }
    void SetAxisBarOwner(TPersistent* Value) { FAxisBarOwner = Value; }
    // The text being edited, and the key a list cell's editor found for it. A list cell stores the
    // key of the entry its text names, found as it is stored; the key is taken as it is only when
    // chosen from the cell's list, and only while the text is the one it was chosen with.
    const String& EditText() const { return FEditText; }
    void SetEditText(const String& Value);
    const Variant& EditKeyValue() const { return FEditKeyValue; }
    void SetEditKeyValue(const Variant& Value);
    // An entry chosen from the cell's list: its key and the text it shows.
    void SetEditChoice(const Variant& Key, const String& Text);
    bool IsFilter() const { return FIsFilter; }
    bool LayoutFromDataset() const { return FLayoutFromDataset; }
    int LayoutLock() const { return FLayoutLock; }
    int UpdateLock() const { return FUpdateLock; }
    bool LayoutChangedInUpdateLock() const { return FLayoutChangedInUpdateLock; }
    int LockEditorCount() const { return FLockEditorCount; }
    // Design-time machinery is inert: nothing on this platform designs a grid.
    bool Designing() const { return false; }

    // ---- layout brackets
    void BeginUpdateLock();
    void EndUpdateLock();
    // The outermost update lock was released (after its held-back layout change ran).
    virtual void UpdateLockReleased() {}
    void BeginLayout();
    void EndLayout();
    void CancelLayout();
    bool TryBeginLayout();
    // Runs Body inside BeginLayout/EndLayout; the bracket ends also when Body raises.
    template <class F> void InLayout(F&& Body) {
        BeginLayout();
        try {
            Body();
        } catch (...) {
            EndLayout();
            throw;
        }
        EndLayout();
    }
    // Asks for a rebuild through the queue; posts only when none waits.
    void PostDeferredLayout();

    // ---- cell rectangles
    using TCustomGridKx::CellRect;
    // The cell in client (CellRect) or absolute (CellRectAbs) coordinates; without
    // IncludeCellLines it loses its grid lines (ExcludeCellLines).
    TRect CellRect(int ACol, int ARow, bool IncludeCellLines);
    TRect CellRectAbs(int ACol, int ARow, bool IncludeCellLines);
    // Takes the cell's vertical line off ARect (the left edge right to left) when the rectangle
    // spans the whole column, and its horizontal line off the bottom.
    void ExcludeCellLines(int ACol, int ARow, TRect& ARect);
    // Where the cell editor goes, in absolute coordinates; the bar is for descendants. A cell
    // button's drop-down is placed against it too.
    virtual TRect CellEditRect(int ACol, int ARow, TAxisBarKx* Bar) { return CellRectAbs(ACol, ARow, false); }

    // ---- the grid timer: one interval at a time
    void StartGridTimer(int Interval);
    void StopGridTimer();
    bool TimerActive() const { return FTimerActive; }
    int TimerInterval() const { return FTimerInterval; }

    // ---- queries
    bool DataSetActive() const;
    TAxisBarKx* FindFieldColumn(const String& FieldName) const;
    // As FindFieldColumn; a name no bar has raises the grid operation error.
    TAxisBarKx* GetFieldAxisBars(const String& FieldName) const;
    TField* SelectedField();
    void SetSelectedField(TField* Value);
    int SelectedIndex() { return GetSelectedIndex(); }
    TAxisBarKx* SelectedBar();
    void LockEditor() { ++FLockEditorCount; }
    void UnlockEditor() { --FLockEditorCount; }
    bool UsesMemTable() const { return FIntMemTable != nullptr; }
    IMemTableKx* IntMemTable() const { return FIntMemTable; }
    void SetIntMemTable(IMemTableKx* Value) { FIntMemTable = Value; }

    // ---- what the bars' value operations ask of the grid
    TGridCoord CurrentDataCell() const { return {Col(), Row()}; }
    TFont* DummiFont() const { return FDummiFont.get(); }
    // ---- hot tracking, data hints and focus (DBAxisGridKxHints.cpp)
    virtual bool HotTextIsLink(int ACol, int ARow);
    virtual bool HotImageIsLink(int ACol, int ARow);
    bool HotCellIsLink(int ACol, int ARow) { return HotTextIsLink(ACol, ARow) || HotImageIsLink(ACol, ARow); }
    // The index of the hot cell's text bound holding the point (cell coordinates), else -1.
    virtual int CellTextBoundAt(int ACol, int ARow, int X, int Y);
    virtual void CalcCellTextBounds(int ACol, int ARow, TAxisBarKx* Bar);
    // Fills Params for a hint on the cell at CursorPos; an empty HintStr means no hint.
    virtual void DefaultFillDataHintShowInfo(const TPoint& CursorPos, const TGridCoord& Cell, TAxisBarKx* AxisBar,
                                             TDBAxisGridDataHintParamsKx& Params);
    void TrackHotCell(int X, int Y) override;
    const std::vector<TRect>& MouseCellTextBounds() const { return FMouseCellTextBounds; }
    int MousePointInCellTextBoundIndex() const { return FMousePointInCellTextBoundIndex; }
    TObject* HotTrackInCellControl() const { return FHotTrackInCellControl; }
    // The scratch record of the bars' link tests; each grid makes its own on first use.
    TAxisColCellParamsKx* LinkTestColCellParams();

    // ---- virtual operations (library names)
    virtual bool AllowsDataUpdate();
    virtual String BarsPropertyName();
    virtual bool BarCellEditable(int Index) { return false; }
    virtual bool CanEditCurrentCell();
    // Puts the record the grid shows into edit (an empty view's new row into insert) for a key or
    // a value; false when the dataset did not edit it. A handler of that start that changes the
    // view can leave another record current: its edit is cancelled, the start refused with a beep,
    // and that record stays as it was.
    bool EditShownRecord();
    // A refused start also refuses the keys typed after it, typed for the same gone record, while
    // the record it left current stays current and the editor is neither loaded again nor hidden.
    bool EditStartRefused();
    void ForgetEditStartRefusal() { FEditStartRefused = false; }
    // Ends a held refusal once a record other than the one it left current is current.
    void ForgetEditStartRefusalOnceMoved();
    void HideCellEditor() override;
    // The cell editor holds a text typed for the record still being edited, not yet in its field:
    // loading the cell again keeps it, unless Escape or the program's write to the field drops it.
    bool EditorHoldsTypedText();
    virtual bool EditorAutoShowAllowed() { return false; }
    virtual TGridAxisBarsKx* NewAxisBars();
    virtual TAxisBarDefValuesKx* NewAxisBarDefValues();
    virtual TAxisColCellParamsKx* NewColCellParams();
    virtual TAxisGridDataLinkKx* NewDataLink();
    virtual TAlignment DefaultTitleAlignment() { return taLeftJustify; }
    virtual TColor DefaultTitleColor() { return FixedColor(); }
    virtual TAxisBarKx* TitleBarAtPos(int X, int Y) { return nullptr; }
    virtual TAxisColCellParamsKx* CellParams() { return FColCellParamsKx.get(); }
    virtual int EditorTextLeftMargin(TAxisBarKx* Bar) { return 3; }
    virtual int DeferredLayoutMessageParam() { return 0; }
    virtual int GetSelectedIndex() { return -1; }
    // The highlight colour in grey of its own luminance, for selections of an unfocused grid.
    virtual TColor GrayHighlightColor();
    virtual TSortMarkerStyleKx DefaultSortMarkerStyle() { return smstDefaultKx; }
    virtual bool CustomStyleActive();
    // Width of the tree lines and buttons left of a cell's data; the base grid draws none.
    virtual int GetCellTreeElmentsAreaWidth() { return 0; }
    virtual TFont* GetTitleFont();
    virtual void SetTitleFont(TFont* Value);
    virtual void SetSelectedIndex(int Value);
    virtual void UpdateCellTextBoundsAtPos(int ACol, int ARow);
    virtual void UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box);
    virtual void DataCellHook(TAxisBarKx* Bar) {}
    virtual void HandleDataSetChanged() {}
    virtual void MapBarFields();
    virtual void DoEditButtonClick();
    virtual void RefreshBarsAfterEdit();
    virtual void FireGetCellParams(TAxisBarKx* Bar, TFont* AFont, TColor& Background, int State) {}
    virtual void CollectDataSetFields(TList* List);
    virtual void RebuildLayout();
    virtual void LayoutChangedNotify();
    virtual void DataLinkActiveChanged(bool Active);
    virtual void AxisBarChanged(TAxisBarKx* Bar) {}
    virtual void BindBarsToFields();
    virtual void FieldDataChanged(TField* Field);
    virtual void HandleDataSetScrolled(int Distance) {}
    virtual void ReadOnlyChanged() {}
    virtual void SetDataSource(TDataSource* Value);
    virtual void SyncCurrentRowToRecord() {}
    virtual void CancelEditing() {}
    virtual void UpdateData();
    virtual bool EnsureGridFocus();
    // Whether the cell editor holds a read-only state of its own, and which (the axis grid's
    // editor supplies it; the base editor has none).
    virtual bool EditorReadOnlyStored(bool& EditorReadOnly);
    // The axis grid's cell editor (AxisGridInplaceEditKx.cpp).
    TInplaceEdit* NewInplaceEditor() override;
    bool SelectionActive() const { return FSelectionActive; }
    // Repaints and records whether the focus is inside the grid.
    virtual void FocusStateChanged();

    // ---- in-cell boxes (CellBoxesKx.cpp)
    TCellPlaceBoxVisibleListKx* PlaceBoxList();
    TInCellPlaceBoxKx* PlaceBoxAtCell(int ACol, int ARow);
    // The point is in cell coordinates; the bar is for descendants and may be nullptr.
    virtual TInCellPlaceBoxKx* PlaceBoxChildAt(int ACol, int ARow, TAxisBarKx* Bar, int X, int Y);
    virtual void UpdateCellPlaceBox(int ACol, int ARow, TAxisBarKx* Bar, TInCellPlaceBoxKx* Box);
    // The data area first, then the edit buttons and cell buttons beside it.
    virtual void FillCellPlaceBox(int ACol, int ARow, const TRect& Rect, TAxisBarKx* Bar, TInCellPlaceBoxKx* Box);
    // Whether a cell gets the raised frame of fixed cells: the base frames what is drawn as fixed.
    virtual bool IsCell3DFramed(int ACol, int ARow, TGridDrawState State) { return State.Contains(gdFixed); }
    int InplaceEditorButtonWidth() const { return FInplaceEditorButtonWidth; }
    int InplaceEditorButtonHeight() const { return FInplaceEditorButtonHeight; }
    // Sets the grid's button height from its button width and row height, and stores in every
    // bar the height its buttons take (CalcEditorButtonHeight), so that in-cell buttons have a
    // box to be clicked in. Runs when the window is made, when flatness changes and after every
    // layout rebuild.
    void UpdateEditorButtonHeights();
    void CellAreaChanged(Int64 OldHorzPos, Int64 OldVertPos) override;
    void AxisCellsChanged(TGridAxisDataKx* Axis, int Index) override;
    void CellPointChanged(TGridCoord OldCell) override;
    void LayoutChanged() override;
    // The box that took the last mouse press in a cell, and that cell.
    TInCellPlaceBoxKx* MouseDownInCellPlaceBox() const { return FMouseDownInCellPlaceBox; }
    TGridCoord MouseDownCell() const { return FMouseDownCell; }
    void SetMouseDownInCellPlaceBox(TInCellPlaceBoxKx* Box, const TGridCoord& Cell);
    // A drop-down opened from Box posted its close-up notice, and it still waits in the queue.
    virtual bool IsCloseUpMessageQueued(TInCellPlaceBoxKx* Box);
    // Fills the cell button's drop-down call parameters for the cell at the screen rectangle Rect
    // and shows its drop-down form when it has one (Handled then becomes true); answers Handled.
    bool FillCellButtonDropDownParams(TInCellPlaceBoxKx* Box, TEditButtonKx* CellButton, TAxisBarKx* Bar,
                                      const TRect& Rect, bool& Handled);
    // The default action of an edit or cell button whose own handlers left the event alone: the
    // shared default behaviour (GlobalAxisGridCenter) with this grid. EditControl is the cell
    // editor or nullptr, PlaceBox the cell button's box or nullptr; IsMouseDown tells the press
    // from the click.
    virtual void EditButtonDefaultAction(TAxisBarKx* AxisBar, TWinControl* EditControl, TInCellPlaceBoxKx* PlaceBox,
                                         TEditButtonKx* EditButton, TEditButtonControlKx* EditButtonControl,
                                         const TRect& EditControlScreenRect, bool IsMouseDown, bool& Handled);

    // ---- the edit-buttons box of the current cell (CellEditButtonsBoxKx.cpp)
    // Made on first use, owned by the grid, hidden until a bar places it.
    TEditButtonsBoxKx* CellEditButtonsBox();
    bool EditButtonsBoxVisible() const;
    virtual void NewEditButtonControl(TEditButtonControlKx*& EditButtonControl);
    virtual void HideEditButtonsBox();
    // Shows the box in the current cell when the selected bar uses one, else hides it.
    virtual void PlaceEditButtonsBox();

    // ---- cell painting (DBAxisGridKxPaint.cpp)
    virtual bool FocusInsideGrid() { return ContainsFocus(); }
    // Whether blank cells that IsCell3DFramed leaves flat still get the raised frame.
    virtual bool Fixed3D() { return true; }
    virtual TGridCellFillStyleKx DefaultCellFillStyle();
    // Whether a data cell shows the selection, and in which colours.
    virtual bool HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                        TColor& AColor, TFont* AFont);
    // Background and highlight of a data cell before it is filled: a blank cell takes the fixed
    // colour; the current cell (row) stays plain with SuppressActiveCellColor.
    void ResolveDataCellHighlight(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisColCellParamsKx& Params,
                                  TFont* AFont);
    virtual void DefaultDrawDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                     const TRect& AreaRect, TAxisColCellParamsKx& Params);
    virtual void FillDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                        const TRect& AreaRect, TAxisColCellParamsKx& Params);
    // A 3D-framed cell that is not selected and is drawn by themes (or flat with style services)
    // gets the fill style's background; answers whether it filled the cell.
    virtual bool CheckFillDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                   const TRect& AreaRect, TAxisColCellParamsKx& Params);
    virtual void FillHighlightedCell(const TRect& ARect, bool Highlighted, bool Is3D, TAxisColCellParamsKx& Params);
    virtual void FillCellBackground(TGridCellFillStyleKx Style, const TRect& ARect, bool Pressed, bool Selected,
                                    const TRect* ClipRect, TColor Color);
    virtual void PaintCellData(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                               const TRect& AreaRect, TAxisColCellParamsKx& Params, const TRect& ClientRect);
    int PaintCellImageArea(TAxisBarKx* Bar, TAxisColCellParamsKx& Params, const TRect& ARect);
    void DrawCellImage(TAxisBarKx* Bar, const TRect& ARect, int ImageIndex);
    // Writes Text in ARect; on a right-to-left grid the text is written unmirrored, its left and
    // right alignments and margins swapped when the bar (the grid without one) reads right to left.
    void WriteCellText(TAxisBarKx* Bar, TCanvas& ACanvas, const TRect& ARect, bool Opaque, int XOffset, int YOffset,
                       const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis,
                       int LeftMargin, int RightMargin, bool SingleLine);
    // Text running upward in ARect (vertical titles), with WriteCellText's right-to-left rules;
    // the alignment goes across the rectangle, the layout along it.
    void WriteSimpleText(TAxisBarKx* Bar, TCanvas& ACanvas, const TRect& ARect, bool Opaque, int XOffset, int YOffset,
                         const String& Text, TAlignment Alignment, TTextLayout Layout);
    // On the grid's own mirrored canvas: ARect to device coordinates and the canvas unmirrored
    // (answers True; the caller mirrors it back with ReflectCanvasOn).
    bool UnmirrorForRect(TCanvas& ACanvas, TRect& ARect);
    // A picture of the bar's blob field (the caller owns it); empty without picture data.
    TPicture* PictureFromBlob(TAxisBarKx* Bar);
    // The bar's picture fitted into ARect with its aspect kept, or the field's text centred while
    // DrawGraphicData is off; data the picture cannot read shows its error text.
    virtual void PaintGraphicCell(TCanvas& ACanvas, TAxisBarKx* Bar, const TRect& ARect, bool FillBackground,
                                  double Zoom);
    // Percent of see-through of an in-cell button's face (0 opaque).
    virtual int InCellButtonTransparency(const TGridCoord& Cell, TEditButtonKx* Button, TAxisBarKx* Bar) { return 0; }
    // An edit or cell button's face at ButtonRect, clipped to ClipRect; with Transparency above
    // 0 drawn aside and blended in. Glyph buttons show the image (or Glyph) centred.
    void PaintInCellButton(TAxisBarKx* Bar, TCanvas& ACanvas, TEditButtonStyleKx Style, const TRect& ButtonRect,
                           const TRect& ClipRect, int Down, bool Hot, bool AFlat, bool Enabled, TColor AColor,
                           TBitmap* Glyph, int Transparency, TImageList* Images, int ImageIndex, bool ButtonBack);
    // Whether the mouse is over the grid inside ARect (client coordinates as painted).
    bool MouseOverGridRect(const TRect& ARect);
    void PaintFixedCellEdges(TCanvas& ACanvas, const TRect& ARect, bool Down, bool Outer, bool Inner, bool AFlat);

    // ---- the extended border (DBAxisGridKxBorder.cpp)
    // Width of the frame the grid keeps on each side named in the border's EdgeBorders.
    int BorderWidth() const { return FBorderWidth; }
    virtual void PaintNonClientBorder();
    // Makes the window ask for its non-client size again after a border setting changed.
    void NotifyFrameChanged();

private:
    void PaintGlyphButtonFace(TCanvas& ACanvas, TRect R, int Down, bool Hot, bool AFlat, bool Enabled, TColor AColor,
                              TBitmap* Glyph, TImageList* Images, int ImageIndex, bool ButtonBack);
    void BlendInCellButton(TCanvas& Target, TCanvas& Source, TRect B, int Transparency);
    void TrackHotInCellButton(int X, int Y, bool Inside);

public:
    // ---- overrides of the base grid
    // A TDBAxisGridLineParamsKx, whose defaults a descendant supplies.
    TGridLineColorsKx* NewGridLineColors() override;
    bool CanEditAcceptKey(Char Key) override;
    bool CellEditAllowed() override { return false; }
    bool EditorCanBeShown() override;
    bool IsCellHotTrackable(int ACol, int ARow) override { return true; }
    int CellEditMaxLength() override;
    // Placeholders: the grid's own editor never reads them.
    String CellEditMask(int ACol, int ARow) override { return u"Must be rewrited in the inherited class"; }
    String CellEditText(int ACol, int ARow) override { return u"Must be rewrited in the inherited class"; }
    void SetCellEditText(int ACol, int ARow, const String& Value) override { SetEditText(Value); }
    bool UseBufferedPaint() override { return true; }
    void FlatChanged() override;

    // ---- the in-place edit holder
    bool EditHolderAcceptsEditor(TWinControl* Editor) override { return true; }
    void TakeMouseDownInfo(TPoint& ScreenPos, int& MessageTime) override;
    void EditHolderWindowMessageHook(TWinControl* Editor, TMessage& Message) override {}
    void EditHolderKeyDownHook(TWinControl* Editor, Word& Key, TShiftState Shift) override {}
    void EditHolderKeyPressHook(TWinControl* Editor, Char& Key) override {}
    void EditHolderKeyUpHook(TWinControl* Editor, Word& Key, TShiftState Shift) override {}
    virtual TWinControl* EditHolderOwnerControl() { return this; }
    virtual TWinControl* EditHolderParentControl() { return this; }

    TNotifyEvent OnEditButtonClick;

protected:
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateWnd() override;
    void CreateParams(TCreateParams& Params) override;
    void WMNCCalcSize(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    // A lost release: the control of the box that took the last press leaves its press.
    void WMCancelMode(TMessage& Message) override;
    // Focus moves refresh SelectionActive whenever it no longer matches where the focus is.
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void DoEnter() override;
    void DoExit() override;
    // Esc is the grid's own while the dataset holds changes (it cancels them).
    void CMWantSpecialKey(TMessage& Message) override;
    // The edit buttons' cached faces carry the old system colours.
    void CMSysColorChange(TMessage& Message) override;
    // The title font (when the grid's font is its own) and the bars' own fonts scale with the
    // grid; the platform has no scaling flags, so the font is always scaled.
    void ChangeScale(int M, int D) override;

    TPoint FDownMousePos;
    int FDownMouseMessageTime = 0;
    TPoint FMoveMousePos;
    bool FUserChange = false;
    bool FAllowWordWrap = false;
    bool FSelectionActive = false;
    int FInplaceEditorButtonHeight = 0;
    int FInplaceEditorButtonWidth = 0;
    std::vector<TRect> FMouseCellTextBounds; // in cell coordinates; the text bound is the last
    bool FMouseCellTextBoundsObsolete = true;
    int FMousePointInCellTextBoundIndex = -1;
    bool FCellDataWantAsLink = false;
    bool FCellImageWantAsLink = false;
    TAxisBarKx* FHotTrackAxisBar = nullptr; // set by descendants
    TObject* FHotTrackInCellControl = nullptr;
    TOwnedPtr<TFont> FHintFont; // made for the first hint
    // Cleared at each rebuild, filled by descendants.
    TAxisBarsKxList FVisibleAxisBars;

private:
    template <class TWrite> void WriteUnmirrored(TAxisBarKx* Bar, TCanvas& ACanvas, const TRect& ARect, TWrite&& Write);
    friend class TAxisGridDataLinkKx;

    bool Destroying() const { return ComponentState().Contains(csDestroying); }
    // FocusStateChanged when SelectionActive no longer tells where the focus is.
    void RefreshFocusState();
    bool Loading() const { return ComponentState().Contains(csLoading); }
    void RemoveDeferredLayoutMessage();
    void FreeUnstoredAfterStored();
    void FollowDataSetFields();
    void RemoveField(TField* Field);
    void ReadBars(TReader& Reader);
    void WriteBars(TWriter& Writer);
    bool BarsDifferFromAncestor(TFiler* Filer);
    void UpdateDataLookup(TAxisBarKx* Bar);
    // One layout lock and the update lock it took, after the bars' update ended (or failed to).
    void DropLayoutLock();
    // The key an edited key pick list or lookup cell stores; a text naming no entry beeps and aborts.
    Variant EditedListKey(TAxisBarKx* Bar);

    TDBGridKxAllowedOperations FAllowedOperations;
    TOwnedPtr<TGridAxisBarsKx> FAxisBars;
    TOwnedPtr<TAxisColCellParamsKx> FColCellParamsKx;
    TOwnedPtr<TAxisBarDefValuesKx> FColumnDefValues;
    TOwnedPtr<TControlBorderKx> FBorder;
    TOwnedPtr<TCellPlaceBoxVisibleListKx> FPlaceBoxList; // made on first use
    TInCellPlaceBoxKx* FMouseDownInCellPlaceBox = nullptr;
    TGridCoord FMouseDownCell{-1, -1};
    TInCellPlaceBoxKx* FHotInCellBox = nullptr; // the button box under the mouse, in FHotInCellCell
    TGridCoord FHotInCellCell{-1, -1};
    TOwnedPtr<TAxisGridDataLinkKx> FDataLink;
    TEditButtonsBoxKx* FCellEditButtonsBox = nullptr; // the grid's component; the owner frees it
    int FBorderWidth = 0;                             // set when the window is made
    bool FExtendedBorderInForce = false;              // the window was made with the extended border
    bool FDefaultDrawing = true;
    TOwnedPtr<TFont> FDummiFont;
    TOwnedPtr<TAxisColCellParamsKx> FLinkTestColCellParams; // made on first use
    TOwnedPtr<TDynVarsKx> FDynProps;
    bool FLayoutChangedInUpdateLock = false;
    bool FLayoutSettling = false; // LayoutChangedNotify runs its passes
    bool FLayoutAgain = false;    // a pass asked for another
    Byte FLayoutLock = 0;
    Byte FUpdateLock = 0;
    TImeMode FOriginalImeMode = imDontCare;
    TImeName FOriginalImeName;
    bool FReadOnly = false;
    bool FIsFilter = false;
    bool FAcquireFocus = true;
    bool FDrawGraphicData = false;
    bool FDrawMemoText = false;
    Variant FEditKeyValue = Null();
    // The entry chosen from the list, while FEditText is the text it was chosen with.
    std::optional<std::pair<String, Variant>> FEditChoice;
    bool FEditStartRefused = false; // an edit start found another record current: FRefusedRecord
    TBookmark FRefusedRecord;       // empty for an empty view or a new row
    bool FDropTypedText = false;    // a reset gives the editor the field's value: Escape, a write to the field
    String FEditText;
    int FInterlinear = 4;
    IMemTableKx* FIntMemTable = nullptr; // not owned; the data grid keeps it
    bool FLayoutFromDataset = false;
    int FLockEditorCount = 0;
    bool FTimerActive = false;
    int FTimerInterval = -1;              // -1 while stopped
    TPersistent* FAxisBarOwner = nullptr; // the drop-down box of the bar whose pop-up grid this is
};

} // namespace kx
