// AxisBarPartsKx.h: the objects a bar (TAxisBarKx) and its grid construct: the bar's title, its
// main and further edit buttons, its in-cell buttons, its drop-down box description, its lookup
// binding, the per-cell parameter object and the grid-level bar default values.
//
// These are the working cores the bar needs now; painting, drop-down forms and the cell editor
// fill them in later. Each is owned by the bar (or the grid) that made it through a virtual New*
// factory, and reaches back to its owner through a plain pointer that lives as long as it does.
// The title keeps its assigned-value flags in the bar's set (cvTitle*), so RestoreDefaults of the
// bar clears them together with the bar's own.
#pragma once

#include "axisgrid/AxisGridTypesKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "axisgrid/Forward.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/GridTypesKx.h"
#include "platform/classes/Collection.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

namespace kx {

class IPopupDataListKx;
class TDataSet;
class TDataSource;
class TField;
class TCanvas;
class TFont;
class TImageList;
class TPopupMenu;
class TTimer;

// What the grid works out for one data cell before painting or editing it.
class TAxisColCellParamsKx : public TObject {
public:
    TAlignment Alignment = taLeftJustify;
    TColor Background = clWindow;
    bool BlankCell = false;
    bool CellBackgroundDrawnByThemed = false;
    TRect CellRect;
    int CheckboxState = 0;
    int Col = -1;
    bool DrawCellByThemes = false;
    TFont* Font = nullptr; // not owned; the bar's or the grid's font while the cell is worked on
    bool Highlight = false;
    int ImageIndex = -1;
    bool ImageIsLink = false;
    bool IsCellFilled = false;
    bool ReadOnly = false;
    int Row = -1;
    TGridDrawState State;
    bool SuppressActiveCellColor = false;
    String Text;
    bool TextEditing = true;
    bool TextIsLink = false;
    bool The3DRect = false;
    int XFrameOffs = 0;
    int YFrameOffs = 0;
};

// Defaults of every bar of one grid; a bar answers them while it holds no value of its own.
class TAxisBarDefValuesKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TAxisBarDefValuesKx();
    ~TAxisBarDefValuesKx() override;
    virtual void Create(TCustomDBAxisGridKx* AGrid);
    void Destroy() override;
    // Copies the title defaults and the settings a user picks per grid, not the layout ones.
    void Assign(const TPersistent* Source) override;
    TCustomDBAxisGridKx* Grid() const { return FGrid; }
    TAxisBarCaptionDefValuesKx* Title() const { return FTitle.get(); }
    void SetTitle(const TAxisBarCaptionDefValuesKx* Value);

    bool AlwaysShowEditButton() const { return FAlwaysShowEditButton; }
    void SetAlwaysShowEditButton(bool Value) { Store(FAlwaysShowEditButton, Value); }
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool Value) { Store(FAutoDropDown, Value); }
    bool DblClickNextVal() const { return FDblClickNextVal; }
    void SetDblClickNextVal(bool Value) { Store(FDblClickNextVal, Value); }
    bool DropDownShowTitles() const { return FDropDownShowTitles; }
    void SetDropDownShowTitles(bool Value) { Store(FDropDownShowTitles, Value); }
    bool DropDownSizing() const { return FDropDownSizing; }
    void SetDropDownSizing(bool Value) { Store(FDropDownSizing, Value); }
    bool EndEllipsis() const { return FEndEllipsis; }
    void SetEndEllipsis(bool Value) { Store(FEndEllipsis, Value); }
    bool HighlightRequired() const { return FHighlightRequired; }
    void SetHighlightRequired(bool Value) { Store(FHighlightRequired, Value); }
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool ToolTips() const { return FToolTips; }
    void SetToolTips(bool Value) { Store(FToolTips, Value); }
    TEditButtonDrawBackTimeKx EditButtonDrawBackTime() const { return FEditButtonDrawBackTime; }
    void SetEditButtonDrawBackTime(TEditButtonDrawBackTimeKx Value);

    TPersistent* GetOwner() const override;

protected:
    virtual TAxisBarCaptionDefValuesKx* NewTitleDefValues();

private:
    void Store(bool& Field, bool Value);
    void Changed();

    TCustomDBAxisGridKx* FGrid = nullptr; // the owner
    TOwnedPtr<TAxisBarCaptionDefValuesKx> FTitle;
    bool FAlwaysShowEditButton = false;
    bool FAutoDropDown = false;
    bool FDblClickNextVal = false;
    bool FDropDownShowTitles = false;
    bool FDropDownSizing = false;
    bool FEndEllipsis = false;
    bool FHighlightRequired = false;
    TTextLayout FLayout = tlTop;
    bool FToolTips = false;
    TEditButtonDrawBackTimeKx FEditButtonDrawBackTime = edbtAlwaysKx;
};

// The bar defaults as a data grid publishes them: the settings above plus the edit buttons'
// background mode and the title defaults.
class TCustomColumnDefValuesKx : public TAxisBarDefValuesKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// A bar's title: each setting the bar's own while its flag (cvTitle*) is set, else the grid's
// title default.
class TAxisBarTitleKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TAxisBarTitleKx();
    ~TAxisBarTitleKx() override;
    virtual void Create(TAxisBarKx* ABar);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;

    TAxisBarKx* Bar() const { return FBar; }
    // The own caption while cvTitleCaption is set, else the field's display label or the field name.
    String Caption() const;
    void SetCaption(const String& Value);
    bool IsCaptionStored() const;
    TFont* Font();
    void SetFont(const TFont* Value);
    bool IsFontStored() const;
    // The font a title without its own answers: the grid's font (the data grid's title answers
    // its title font), the own font without a grid.
    virtual TFont* DefaultFont() const;
    virtual String DefaultCaption() const;
    // Copies the default font in without flagging cvTitleFont.
    void RefreshDefaultFont();
    void RestoreDefaults();

    TAlignment Alignment() const { return Flagged(cvTitleAlignment) ? FAlignment : DefaultAlignment(); }
    void SetAlignment(TAlignment Value) { SetOwn(FAlignment, Value, cvTitleAlignment); }
    TColor Color() const { return Flagged(cvTitleColor) ? FColor : DefaultColor(); }
    void SetColor(TColor Value) { SetOwn(FColor, Value, cvTitleColor); }
    bool EndEllipsis() const { return Flagged(cvTitleEndEllipsis) ? FEndEllipsis : DefaultEndEllipsis(); }
    void SetEndEllipsis(bool Value) { SetOwn(FEndEllipsis, Value, cvTitleEndEllipsis); }
    TTextOrientationKx Orientation() const { return Flagged(cvTitleOrientation) ? FOrientation : DefaultOrientation(); }
    void SetOrientation(TTextOrientationKx Value) { SetOwn(FOrientation, Value, cvTitleOrientation); }
    bool TitleButton() const { return Flagged(cvTitleButton) ? FTitleButton : DefaultTitleButton(); }
    void SetTitleButton(bool Value) { SetOwn(FTitleButton, Value, cvTitleButton); }
    bool ToolTips() const { return Flagged(cvTitleToolTips) ? FToolTips : DefaultToolTips(); }
    // Flags the value; a tool-tip setting needs no repaint.
    void SetToolTips(bool Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    bool IsAlignmentStored() const { return Flagged(cvTitleAlignment) && FAlignment != DefaultAlignment(); }
    bool IsColorStored() const { return Flagged(cvTitleColor) && FColor != DefaultColor(); }
    bool IsEndEllipsisStored() const { return Flagged(cvTitleEndEllipsis) && FEndEllipsis != DefaultEndEllipsis(); }
    bool IsOrientationStored() const { return Flagged(cvTitleOrientation) && FOrientation != DefaultOrientation(); }
    bool IsTitleButtonStored() const { return Flagged(cvTitleButton) && FTitleButton != DefaultTitleButton(); }
    bool IsToolTipsStored() const { return Flagged(cvTitleToolTips) && FToolTips != DefaultToolTips(); }

    // The grid's title defaults; fixed values without a grid.
    virtual TAlignment DefaultAlignment() const;
    virtual TColor DefaultColor() const;
    virtual bool DefaultEndEllipsis() const;
    virtual TTextOrientationKx DefaultOrientation() const;
    virtual bool DefaultTitleButton() const;
    virtual bool DefaultToolTips() const;

private:
    void FontChanged(TObject* Sender);
    bool Flagged(TAxisBarKxValue Value) const;
    void Flag(TAxisBarKxValue Value);
    TAxisBarCaptionDefValuesKx* Defaults() const;
    // Nothing when already the own value; else stores, flags and tells the bar.
    template <class T> void SetOwn(T& Field, T Value, TAxisBarKxValue Which) {
        if (Flagged(Which) && Field == Value) {
            return;
        }
        Field = Value;
        Flag(Which);
        NotifyBar();
    }
    void NotifyBar();

    TAxisBarKx* FBar = nullptr;   // the owner
    std::unique_ptr<TFont> FFont; // made in Create
    String FCaption;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clBtnFace;
    bool FEndEllipsis = false;
    String FHint;
    int FImageIndex = -1;
    TTextOrientationKx FOrientation = tohHorizontal;
    TPopupMenu* FPopupMenu = nullptr; // not owned; the grid hears when it is freed
    bool FTitleButton = false;
    bool FToolTips = false;
};

// A control that lives in a cell's in-cell box: the grid paints it through DrawInCell and hands
// it the presses, releases and moves over its box. Positions are inside the control's client
// rectangle of the box; cells are in grid coordinates.
class IInCellControlKx {
public:
    virtual ~IInCellControlKx() = default;
    // Whether the data grid shows the cell editor and hands it the press.
    virtual bool PassMouseDownToEditor(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button,
                                       TShiftState Shift, int X, int Y) = 0;
    virtual void CancelInCellMode(TInCellPlaceBoxKx* Box) = 0;
    virtual void DrawInCell(TCanvas& ACanvas, const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                            const TRect& CellRect, TGridDrawState State, TInCellPlaceBoxKx* Box) = 0;
    virtual void InCellMouseDown(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift,
                                 int X, int Y) = 0;
    virtual void InCellMouseUp(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift,
                               int X, int Y) = 0;
    virtual void InCellMouseMove(int ACol, int ARow, TInCellPlaceBoxKx* Box, TShiftState Shift, int X, int Y) = 0;
};

// What a drop-down form opened from a bar's button is handed besides the bag: the edit control
// and button (so the cell editor's close-up notice names the button), the bar, the screen
// rectangle it drops from and the in-cell box of a cell button (nullptr for editor buttons).
// The form keeps them for its whole run, so the close is told the box the form was opened from
// even when the button's call parameters were filled again meanwhile.
class TAxisGridDropDownFormSysParams : public TEditControlDropDownFormSysParams {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TAxisBarKx* FAxisBar = nullptr;
    TRect FEditorScreenRect;
    TRect FEditorRect; // left for the form's own use
    TInCellPlaceBoxKx* FPlaceBox = nullptr;
};

// The drop-down call parameters of a bar's buttons. Without a cell editor the value is the bar's
// field's. A form opened from an in-cell box (PlaceBox) keeps its cell button drawn down while it
// is shown, and on closing posts WM_USER (the grid's handle, the box) to the grid, so the click
// that closed it does not open it again.
class TAxisBarDropDownFormCallParamsKx : public TDropDownFormCallParamsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TInCellPlaceBoxKx* PlaceBox() const { return FPlaceBox; }
    void SetPlaceBox(TInCellPlaceBoxKx* Value) { FPlaceBox = Value; }

    void GetVarValue(Variant& Value) override;
    void SetVarValue(const Variant& Value) override;
    void BeforeShowDropDownForm(TCustomForm* DropDownForm, TDynVarsKx* DynParams,
                                TDropDownFormSysParams* SysParams) override;
    void AfterCloseDropDownForm(bool Accept, TCustomForm* DropDownForm, TDynVarsKx* DynParams,
                                TDropDownFormSysParams* SysParams) override;
    // After the edit button's own open callback, the bar's OnOpenDropDownForm may replace the form.
    void CallOpenDropDownFormProc(TCustomForm*& DropDownForm, TDynVarsKx* DynParams,
                                  TDropDownFormSysParams* SysParams) override;
    TDropDownFormSysParams* CreateSysParams() override;
    void FillSysParams(TDropDownFormSysParams* SysParams) override;

private:
    TAxisBarKx* Bar() const;
    TCellButtonKx* CellButton() const;

    TInCellPlaceBoxKx* FPlaceBox = nullptr; // the pressed cell button's box; nullptr for editor buttons
};

// An edit button of a bar; made without an edit control, its bar is its collection's owner.
class TAxisBarEditButtonKx : public TEditButtonKx, public IInCellControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The collection's owner; the main button answers the bar that made it.
    virtual TAxisBarKx* AxisBar() const;

    bool PassMouseDownToEditor(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift,
                               int X, int Y) override {
        return true;
    }
    void CancelInCellMode(TInCellPlaceBoxKx* Box) override {}
    // The face through the grid's PaintInCellButton: hot under the mouse, down while the grid's
    // last press is in this box (not for up-down buttons), see-through as the grid says.
    void DrawInCell(TCanvas& ACanvas, const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                    const TRect& CellRect, TGridDrawState State, TInCellPlaceBoxKx* Box) override;
    void InCellMouseDown(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift, int X,
                         int Y) override {}
    void InCellMouseUp(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift, int X,
                       int Y) override {}
    void InCellMouseMove(int ACol, int ARow, TInCellPlaceBoxKx* Box, TShiftState Shift, int X, int Y) override {}

protected:
    TDropDownFormCallParamsKx* CreateDropDownFormParams() override;
    // Hot under the mouse and then opaque; see-through as the grid says; the background as the
    // button's DrawBackTime says (opaque whenever it is not always drawn).
    void InCellFaceState(TCustomDBAxisGridKx* Grid, const TGridCoord& Cell, TAxisBarKx* Bar, const TRect& ButtonRect,
                         bool& Hot, int& Transparency, bool& Back);
};

class TAxisBarVisibleEditButtonKx : public TAxisBarEditButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TAxisBarEditButtonKx::Create;
    void Create(TCollection* Collection) override;
};

// The bar's main edit button; its style is the bar's ButtonStyle.
class TAxisBarMainEditButtonKx : public TAxisBarEditButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TAxisBarEditButtonKx::Create;
    virtual void Create(TAxisBarKx* ABar);
    void Assign(const TPersistent* Source) override;

    TAxisBarKx* Bar() const { return FBar; }
    TAxisBarKx* AxisBar() const override { return FBar; }
    // The bar's ButtonStyle, a view of Visible, VisibleStored and Style.
    TCellButtonStyleKx AxisBarButtonStyle() const;
    void SetAxisBarButtonStyle(TCellButtonStyleKx Value);
    // The own visibility while VisibleStored, else DefaultVisible.
    bool Visible() const override;
    void SetVisible(bool Value) override;
    bool VisibleStored() const { return FVisibleStored; }
    void SetVisibleStored(bool Value);
    // Shown when the bar has a list, a lookup, an editable date or a drop-down form to offer.
    virtual bool DefaultVisible() const;

private:
    TAxisBarKx* FBar = nullptr;
    bool FVisible = false;
    bool FVisibleStored = false;
};

class TAxisBarEditButtonsKx : public TEditButtonsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TAxisBarEditButtonKx* GetEditButton(int Index) const;

protected:
    // A button leaving the bar leaves the grid's cell editor first.
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
};

enum TEditButtonHorzPlacementKx { ebhpLeftKx, ebhpRightKx };

// What a cell button is drawn with, refilled for every painted cell.
struct TCellButtonDrawParamsKx {
    int DownButton = 0; // 0 up, 1 down (or the upper half), 2 the lower half
    int Transparency = 0;
    bool DrawButtonBack = true;
    bool HotTrack = false;
    bool Pressed = false;
    bool Enabled = true;
    TImageList* ImageList = nullptr;
    int ImageIndex = -1;
    TRect MasterRect; // the whole cell
};

// Where a cell button's press or click happened, handed to its mouse events.
struct TCellButtonMouseParamsKx {
    TGridCoord Cell;
    TRect CellRect;          // in grid client coordinates
    bool AutoRepeat = false; // the wish the generic OnDown handler answered (false on a click)
    bool TopButton = true;
    TRect ButtonRect; // inside the cell's box
};

// A button drawn inside a data cell (CellButtonsKx.cpp): up-down buttons step the bar's value
// and repeat while held (first after 400 ms, then every 100 ms); a drop-down menu that just
// closed is not reopened by the press that closed it within the next 100 ms.
class TCellButtonKx : public TAxisBarVisibleEditButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCellButtonKx();
    ~TCellButtonKx() override;
    using TAxisBarVisibleEditButtonKx::Create;
    void Create(TCollection* Collection) override;
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    TEditButtonHorzPlacementKx HorzPlacement() const { return FHorzPlacement; }
    void SetHorzPlacement(TEditButtonHorzPlacementKx Value);
    bool PersistentDown() const { return FPersistentDown; }
    void SetPersistentDown(bool Value) { FPersistentDown = Value; }
    bool Pressable() const { return FPressable; }
    void SetPressable(bool Value) { FPressable = Value; }
    int UpDownButtonNum() const { return FUpDownButtonNum; }
    TTimer* TimerIfMade() const { return FTimer.get(); }
    bool IsWaitingForRepress(TInCellPlaceBoxKx* Box) const { return FWaitingForRepress && Box == FPressedPlaceBox; }

    // The grid never hands a cell button's press to the cell editor.
    bool PassMouseDownToEditor(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift,
                               int X, int Y) override {
        return false;
    }
    void InCellMouseDown(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift, int X,
                         int Y) override;
    void InCellMouseUp(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift, int X,
                       int Y) override;
    // A lost release (the grid's cancel mode) ends the press: no more auto-repeat steps.
    void CancelInCellMode(TInCellPlaceBoxKx* Box) override;
    // Drawn down in the current row while a form or menu it opened is shown; disabled as
    // GetEnabledState says; OnDraw may draw it instead.
    void DrawInCell(TCanvas& ACanvas, const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                    const TRect& CellRect, TGridDrawState State, TInCellPlaceBoxKx* Box) override;
    virtual void DefaultDrawEditButton(TAxisBarKx* Bar, TCanvas& ACanvas, const TGridCoord& Cell,
                                       const TGridCoord& AreaCell, const TRect& ARect,
                                       const TCellButtonDrawParamsKx& Params);

    virtual bool GetEnabledState();
    virtual void HandleUpDownPress(TInCellPlaceBoxKx* Box, int Y, bool& Handled);
    virtual void StartAutoRepeatTimer(Cardinal Interval);
    virtual void StepValueByButton();
    virtual void StartWaitForRepress(TInCellPlaceBoxKx* Box);

    TEvent<void(TCustomDBAxisGridKx* Grid, TAxisBarKx* Bar, TCellButtonKx* Button, bool& Enabled)> OnGetEnabledState;
    TEvent<void(TCustomDBAxisGridKx* Grid, TAxisBarKx* Bar, TCellButtonKx* Button, TCanvas& ACanvas,
                const TGridCoord& Cell, const TGridCoord& AreaCell, const TRect& ARect, TCellButtonDrawParamsKx& Params,
                bool& Handled)>
        OnDraw;
    using TMouseCellButtonEventKx =
        TEvent<void(TCustomDBAxisGridKx* Grid, TAxisBarKx* Bar, TCellButtonKx* Button, TMouseButton MouseButton,
                    TShiftState Shift, const TPoint& InButtonPos, TCellButtonMouseParamsKx& Params, bool& Handled)>;
    TMouseCellButtonEventKx OnMouseDown;
    TMouseCellButtonEventKx OnMouseClick;

private:
    TAxisBarKx* OwnerBar() const;
    TTimer* Timer();
    void AutoRepeatTick(TObject* Sender);
    void StopAutoRepeat();
    void EndWaitForRepress(TObject* Sender);

    TEditButtonHorzPlacementKx FHorzPlacement = ebhpRightKx;
    bool FPersistentDown = false;
    bool FPressable = true;
    TOwnedPtr<TTimer> FTimer; // made on first use
    int FUpDownButtonNum = 0; // 0 none, 1 upper half, 2 lower half
    bool FWaitingForRepress = false;
    TInCellPlaceBoxKx* FPressedPlaceBox = nullptr;
};

class TCellButtonsKx : public TEditButtonsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCellButtonKx* Items(int Index) const;
};

// The description of a bar's drop-down list box. Its columns and their defaults are those of the
// bar's pop-up data grid (none while no pop-up grid is made); the rest is kept here.
class TColumnDropDownBoxKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumnDropDownBoxKx();
    ~TColumnDropDownBoxKx() override;
    virtual void Create(TAxisBarKx* ABar);
    void Destroy() override;
    // ListFieldNames, the filter settings, the row settings and the special row stay.
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;
    // "DropDownBox", after the bar's own name path and a dot when it has one.
    String GetNamePath() const override;

    TAxisBarKx* Bar() const { return FBar; }
    TDropDownAlign Align() const { return FAlign; }
    void SetAlign(TDropDownAlign Value) { FAlign = Value; }
    bool AutoDrop() const { return FAutoDrop; }
    void SetAutoDrop(bool Value) { FAutoDrop = Value; }
    bool AutoFitColWidths() const { return FAutoFitColWidths; }
    void SetAutoFitColWidths(bool Value) { FAutoFitColWidths = Value; }
    // The pop-up grid's bars and bar defaults: nullptr without a pop-up grid, and writes then do
    // nothing.
    TGridAxisBarsKx* Columns() const;
    void SetColumns(const TGridAxisBarsKx* Value);
    TAxisBarDefValuesKx* ColumnDefValues() const;
    void SetColumnDefValues(const TAxisBarDefValuesKx* Value);
    const String& ListFieldNames() const { return FListFieldNames; }
    void SetListFieldNames(const String& Value) { FListFieldNames = Value; }
    TDataSource* ListSource() const { return FListSource; }
    void SetListSource(TDataSource* Value);
    bool ListSourceAutoFilter() const { return FListSourceAutoFilter; }
    void SetListSourceAutoFilter(bool Value) { FListSourceAutoFilter = Value; }
    TLSAutoFilterTypeKx ListSourceAutoFilterType() const { return FListSourceAutoFilterType; }
    void SetListSourceAutoFilterType(TLSAutoFilterTypeKx Value) { FListSourceAutoFilterType = Value; }
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value) { FRowHeight = Value; }
    int RowLines() const { return FRowLines; }
    void SetRowLines(int Value) { FRowLines = Value; }
    int Rows() const { return FRows; }
    void SetRows(int Value) { FRows = Value; }
    bool ShowTitles() const { return FShowTitles; }
    void SetShowTitles(bool Value) { FShowTitles = Value; }
    bool Sizable() const { return FSizable; }
    void SetSizable(bool Value) { FSizable = Value; }
    TSpecRowKx* SpecRow() const { return FSpecRow.get(); }
    void SetSpecRow(const TSpecRowKx* Value);
    bool UseMultiTitle() const { return FUseMultiTitle; }
    void SetUseMultiTitle(bool Value) { FUseMultiTitle = Value; }
    // Kept in the pop-up grid, as the columns: empty and false without one, and writes then do
    // nothing.
    TDBLookupGridKxOptions Options() const;
    void SetOptions(TDBLookupGridKxOptions Value);
    bool SortLocal() const;
    void SetSortLocal(bool Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    // "*" unless the list dataset knows its own wildcard.
    String GetLikeWildcardForSeveralCharacters() const;
    // The first of ListFieldNames.
    virtual String GetActualListField() const;

private:
    TCustomDBAxisGridKx* LookupGrid() const;
    IPopupDataListKx* LookupList() const;

    TDropDownAlign FAlign = daLeft;
    bool FAutoDrop = false;
    bool FAutoFitColWidths = true;
    TAxisBarKx* FBar = nullptr;
    String FListFieldNames;
    TDataSource* FListSource = nullptr; // not owned; the grid hears of its removal
    bool FListSourceAutoFilter = false;
    TLSAutoFilterTypeKx FListSourceAutoFilterType = lsftBeginsWithKx;
    int FRowHeight = 0;
    int FRowLines = 0;
    int FRows = 0;
    bool FShowTitles = false;
    bool FSizable = false;
    TOwnedPtr<TSpecRowKx> FSpecRow;
    bool FUseMultiTitle = false;
    int FWidth = 0;
};

} // namespace kx
