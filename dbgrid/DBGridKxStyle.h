// DBGridKxStyle.h: TDBGridKxStyle, the look that data grids share, and the process-wide default
// style the unit makes at start-up (GlobalDBGridStyle).
//
// The style keeps a list of the grids that use it (not owning them) and tells each, in list order,
// when a setting changes (Changed). A grid joins the list when it takes the style and leaves it
// when it takes another or is destroyed; a style being destroyed makes every listed grid, last
// first, fall back to the default style, and clears the default-style reference first when it is
// the default style itself, so the grids then find none.
// The colours resolve clDefault when read (selection, inactive selection as the grey of the
// selection's luminance); the fixed-cell painter (DrawFixedCellBackground) fills a title, footer or
// indicator cell in one of the fill styles and draws its edges and border-in-fill lines. The custom
// platform style is never active here (TStyleManager), so its branches stay behind that answer.
// The display's colour depth is read by SysColorsChanged from an injectable probe: this platform's
// displays are always above 8 bits per pixel.
#pragma once

#include "axisgrid/AxisGridTypesKx.h"
#include "gridbase/GridTypesKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/classes/Component.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Rect.h"

#include <vector>

namespace kx {

class TCanvas;
class TColumnKx;
class TCustomDBGridKx;
class TDBGridDrawTitleCellParamsKx;
class TFont;
struct TCellAreaTypeKx;

// Which themed element fills a title: the header item, or the split button whose own border
// reaches one pixel past the cell on every side.
enum class TGridThemeTitleFillElementKx : Byte { gtfeHeaderItemKx, gtfeSplitButtonKx };
using enum TGridThemeTitleFillElementKx;

// What the footer, filter-row and indicator painters hand to the style's fixed-cell painter.
struct TDBGridDrawFixedStateKx {
    TRect ClipRect;
    bool DrawByThemesOverLines = false;
    TColor EndGradientColor = clDefault;
    TColor FillColor = clBtnFace;
    TGridCellFillStyleKx FillStyle = cfstSolidKx;
    TColor FontColor = clWindowText;
    bool HorzBorderInFillStyle = false;
    TColor HorzLineColor = clNone;
    bool HotTrack = false;
    bool Pressed = false;
    bool Selected = false;
    TColor StartGradientColor = clDefault;
    bool The3DRect = false;
    bool VertBorderInFillStyle = false;
    TColor VertLineColor = clNone;
};

// What the display reports of its colours; SysColorsChanged reads it.
struct TDisplayColorDepthKx {
    int NumColors = -1;
    int BitsPixel = 24;
};
// Replaces what the display reports (tests); the style reads it at its next SysColorsChanged.
void SetDisplayColorDepthKx(const TDisplayColorDepthKx& Value);
// -1 above 8 bits per pixel, else the display's number of colours; as last read.
int DisplayColorDepthFlag();

using TDBGridKxGetColorEvent = TEvent<void(TCustomDBGridKx* Grid, TColor& Color)>;

class TDBGridKxStyle : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // Adds a grid once.
    void AddChangeNotification(TCustomDBGridKx* Grid);
    void RemoveChangeNotification(TCustomDBGridKx* Grid);
    bool GridInChangeNotification(const TCustomDBGridKx* Grid) const;
    int ChangeNotificationCount() const { return static_cast<int>(FGrids.size()); }
    // Every listed grid redraws with the changed look.
    void Changed();
    static bool IsCustomStyleActive();

    // ---- published settings
    // Text margin of data cells; below 0 means 3 (GetDataCellHorzOffset).
    int DataCellHorzOffset() const { return FDataCellHorzOffset; }
    void SetDataCellHorzOffset(int Value) { FDataCellHorzOffset = Value; }
    // The style that smstDefaultKx stands for.
    TSortMarkerStyleKx DefaultSortMarkerStyle() const { return FDefaultSortMarkerStyle; }
    void SetDefaultSortMarkerStyle(TSortMarkerStyleKx Value) { FDefaultSortMarkerStyle = Value; }
    // The title parameters' SortMarkerStyle until they set their own.
    TSortMarkerStyleKx SortMarkerStyle() const { return FSortMarkerStyle; }
    void SetSortMarkerStyle(TSortMarkerStyleKx Value);
    // Lets the gradient fill be used without visual styles.
    bool GradientEnabledInClassicTheme() const { return FGradientEnabledInClassicTheme; }
    void SetGradientEnabledInClassicTheme(bool Value);
    TEditButtonStyleKx InTitleFitlerButtonStyle() const { return FInTitleFitlerButtonStyle; }
    void SetInTitleFitlerButtonStyle(TEditButtonStyleKx Value) { FInTitleFitlerButtonStyle = Value; }
    // The process-wide draw style's DrawFocusFrame until written.
    bool IsDrawFocusRect() const;
    void SetIsDrawFocusRect(bool Value);
    bool IsDrawFocusRectStored() const { return FIsDrawFocusRectAssigned; }
    bool LuminateSelection() const { return FLuminateSelection; }
    void SetLuminateSelection(bool Value);
    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor Value);
    TColor SelectionFontColor() const { return FSelectionFontColor; }
    void SetSelectionFontColor(TColor Value);
    TColor SelectionInactiveColor() const { return FSelectionInactiveColor; }
    void SetSelectionInactiveColor(TColor Value) { FSelectionInactiveColor = Value; }
    int StartLoadingStatusRenderDuration() const { return FStartLoadingStatusRenderDuration; }
    void SetStartLoadingStatusRenderDuration(int Value) { FStartLoadingStatusRenderDuration = Value; }
    int FinishLoadingStatusRenderDuration() const { return FFinishLoadingStatusRenderDuration; }
    void SetFinishLoadingStatusRenderDuration(int Value) { FFinishLoadingStatusRenderDuration = Value; }
    TGridThemeTitleFillElementKx ThemeTitleFillElement() const { return FThemeTitleFillElement; }
    void SetThemeTitleFillElement(TGridThemeTitleFillElementKx Value) { FThemeTitleFillElement = Value; }
    TDBGridKxGetColorEvent OnGetSubtitleRowColor;

    // ---- colours
    virtual bool DefaultIsDrawFocusRect() const;
    // The selected look of a title, indicator, filter-row or footer cell; false when not Selected.
    virtual bool HighlightFixedCellColor(TCustomDBGridKx* Grid, int ACol, TFont* AFont, TColor& AColor, bool Selected,
                                         TGridDrawState AState, const TCellAreaTypeKx& CellAreaType, int AreaCol,
                                         int AreaRow, int ARow);
    // The selected and highlighted look of a data cell (DBGridKxDataCellHighlight.cpp): gathers
    // the grid's state and applies DecideDataCellHighlightKx; ACol and ARow are grid cells.
    virtual bool HighlightDataCellColor(TCustomDBGridKx* Grid, int ACol, TFont* AFont, TColor& AColor, bool Selected,
                                        TGridDrawState& AState, const String& Value, int DataRow, int DataCol,
                                        int ARow);
    // Reads the colour depth again and drops the cached edit-button bitmaps.
    virtual void SysColorsChanged();
    virtual TColor LightenColor(TColor AColor, TColor GlassColor, bool Ungray) const;
    virtual TColor GetColumnFontColor(TColumnKx* Column, TGridDrawState AState) const;
    virtual TColor GetColumnColor(TColumnKx* Column) const;
    virtual TColor GetSubtitleRowColor(TCustomDBGridKx* Grid);
    virtual TColor DefaultGetSubtitleRowColor(TCustomDBGridKx* Grid) const;
    virtual TColor GetGroupPanelColor(TCustomDBGridKx* Grid) const;
    virtual TColor GetSelectionColor() const;
    virtual TColor GetSelectionFontColor() const;
    virtual TColor GetSelectionInactiveColor() const;
    // Width x height of a marker in the style (smstDefaultKx resolved).
    virtual TSize GetSortMarkerSize(TCanvas* Canvas, TSortMarkerStyleKx SMStyle) const;
    virtual int GetDataCellHorzOffset(TCustomDBGridKx* Grid, TColumnKx* Column) const;
    virtual TTreeViewGlyphStyleKx GetActualTreeGlyphStyle() const;

    // ---- fixed cells
    virtual void DrawCustomStyleCellBackground(TCustomDBGridKx* Grid, TCanvas& Canvas, const TRect& ARect,
                                               TGridCellFillStyleKx FillStyle, TColor AColor, TGridDrawState AState,
                                               int ACol, int ARow, bool CellPressed, const TRect& ClipRect);
    virtual void DrawTitleCellBackground(TCustomDBGridKx* Grid, TColumnKx* Column, TCanvas& Canvas, const TRect& ARect,
                                         bool FillInside, TRect& InsideRect, TGridDrawState AState,
                                         TDBGridDrawTitleCellParamsKx& ATitleState, const TRect& ClipRect);
    // Fills ARect in the state's fill style with its edges and border-in-fill lines; InsideRect
    // returns what is left for the content.
    virtual void DrawFixedCellBackground(TCustomDBGridKx* Grid, TCanvas& Canvas, const TRect& ARect, bool FillInside,
                                         TRect& InsideRect, TGridDrawState AState,
                                         TDBGridDrawFixedStateKx& AFixedState);
    virtual void GetSortMarkerColors(TCustomDBGridKx* Grid, TSortMarkerStyleKx SMStyle, TColumnKx* Column,
                                     TSortMarkerKx Direction, bool Selected, TColor& FrameBrightColor,
                                     TColor& FrameDarkColor, TColor& FillColor) const;
    virtual void GetDefaultFixedGradientColor(TColor& AStartColor, TColor& AEndColor, bool IsTrack,
                                              bool IsPressed) const;
    virtual void GetCustomStyleFixedColors(TColor& AFillColor, TColor& ATextColor, TColor& AStartColor,
                                           TColor& AEndColor, TGridCellFillStyleKx FillStyle, bool IsTrack,
                                           bool IsPressed) const;

    // Grows a themed title's fill so that the element's own border falls on the grid line.
    void GetThemeTitleFillRect(TRect& AFillRect, bool IncVerBoundary, bool IncHorzBoundary) const;
    // The marker of Direction in ARect (nothing for smNoneKx); the pen colour is kept.
    void DrawSortMarker(TCustomDBGridKx* Grid, TCanvas& Canvas, TSortMarkerStyleKx SMStyle, TColumnKx* Column,
                        TSortMarkerKx Direction, bool Selected, const TRect& ARect);
    // smstDefaultKx as DefaultSortMarkerStyle.
    TSortMarkerStyleKx ActualSortMarkerStyle(TSortMarkerStyleKx SMStyle) const;

private:
    std::vector<TCustomDBGridKx*> FGrids; // not owned, in joining order
    int FDataCellHorzOffset = -1;
    TSortMarkerStyleKx FDefaultSortMarkerStyle = smstFrameKx;
    TSortMarkerStyleKx FSortMarkerStyle = smstDefaultKx;
    bool FGradientEnabledInClassicTheme = false;
    TEditButtonStyleKx FInTitleFitlerButtonStyle = ebsDropDownKx;
    bool FIsDrawFocusRect = true;
    bool FIsDrawFocusRectAssigned = false;
    bool FLuminateSelection = true;
    TColor FSelectionColor = clDefault;
    TColor FSelectionFontColor = clDefault;
    TColor FSelectionInactiveColor = clDefault;
    int FStartLoadingStatusRenderDuration = 300;
    int FFinishLoadingStatusRenderDuration = 500;
    TGridThemeTitleFillElementKx FThemeTitleFillElement = gtfeHeaderItemKx;
};

// ---- the data-cell highlight decision (DBGridKxDataCellHighlight.cpp)
// What the style's data-cell highlight reads of a grid, gathered by HighlightDataCellColor so
// that the decision itself is a plain function (tests give it any combination).
struct TDataCellHighlightInputKx {
    bool LinkActive = true;
    bool Selected = false;       // the cell is in the grid's selection
    bool CurrentRow = false;     // the cell's grid row is the current row
    bool SelectedColumn = false; // the cell's grid column is the current column
    bool GridFocused = false;    // the grid itself has the focus
    bool FocusInside = false;    // the focus is the grid's or one of its children's
    bool EditorFocused = false;  // the grid's cell editor has the focus
    bool EditingFilter = false;  // the filter row is being edited
    bool SelectionNone = true;   // the selection type is gstNon
    bool UpdateLocked = false;   // the grid's update lock is above 0
    bool AlwaysShowSelection = false;
    bool RowSelect = false;
    bool HighlightFocus = false;
    bool RowHighlight = false;
    bool HotTrack = false; // dghHotTrack
    bool Themed = false;   // the themed selection look for the cell's state
    bool SearchPanelActive = false;
    bool SearchFoundColumn = false; // the cell's column is where the search panel found the text
    bool HotRow = false;            // the cell is in the hot-track row
    bool HotCol = false;            // the cell is in the hot-track column
    bool HotColInData = false;      // the hot-track column is at or right of the indicator
    bool HotTrackable = false;      // the cell takes hot tracking
    bool DeepColors = true;         // the display has more than 8 bits per pixel
};

struct TDataCellHighlightKx {
    bool Result = false;
    TColor Color = clNone;
    TColor FontColor = clNone; // clNone: the font keeps its colour
    TGridDrawState State;
};

// The selection and highlight colours of a data cell whose colour is Incoming in state AState;
// Style gives the selection colours and the lightening.
TDataCellHighlightKx DecideDataCellHighlightKx(const TDBGridKxStyle& Style, const TDataCellHighlightInputKx& In,
                                               TColor Incoming, TGridDrawState AState);

// The default style: made by InitDBGridsKxUnit, nullptr before and after.
TDBGridKxStyle* GlobalDBGridStyle();

} // namespace kx
