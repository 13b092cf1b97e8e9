// DBGridKxParams.h: the look parameter objects a data grid owns: its lines (TDBGridLineParamsKx),
// titles, indicator and footers, the text over an empty grid, the tree view of grouped rows, and
// the reusable parameter object of title drawing.
//
// Each object is made by the grid with the grid, keeps a plain pointer back to it (the grid frees
// the object before it goes) and tells it of a change: a repaint (Invalidate) or, where sizes
// follow, a layout change (LayoutChangedNotify). Unset values resolve against the grid when read:
// a "stored" pair (Color and its companion ColorStored, HorzLines and HorzLinesStored...) reads
// the grid's current default until the value is written; writing marks it, and only marked values
// stream. A font with ParentFont follows the grid's font (copied without firing its own change
// handler); changing the font by hand clears ParentFont, except while the grid loads.
// Painting with these objects comes with the painting of the grid.
#pragma once

#include "axisgrid/AxisGridTypesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridTypesKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/classes/Persistent.h"
#include "platform/db/DBTypes.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/StdCtrls.h"

#include <vector>

namespace kx {

class TChangeLink;
class TColumnKx;
class TCustomDBGridKx;
class TDBGridMultiTitleNodeKx;
class TFont;
class TImageList;
class TPopupMenu;

enum class TDBGridHorzEmptySpaceStyleKx : Byte { deshNonKx, deshExtendTitleWideSpaceKx, deshExtendGridWideSpaceKx };
using enum TDBGridHorzEmptySpaceStyleKx;

// The grid's lines. The data lines follow dgRowLines and dgColLines until set; the colour scheme
// follows the titles' fill. Writing VertEmptySpaceStyle switches dghExtendVertLines with it
// (on when leaving dessNonKx, off when returning), and GridBoundaries draws the boundary lines
// of the contra areas as dgRowLines and dgColLines do.
class TDBGridLineParamsKx : public TDBAxisGridLineParamsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCustomDBAxisGridKx* AGrid) override;
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* DBGrid() const { return FDBGrid; }

    TDBGridHorzEmptySpaceStyleKx HorzEmptySpaceStyle() const { return FHorzEmptySpaceStyle; }
    void SetHorzEmptySpaceStyle(TDBGridHorzEmptySpaceStyleKx Value);

    bool DefaultDataHorzLines() const override;
    bool DefaultDataVertLines() const override;
    // ColorScheme unless glcsDefaultKx: themed with a themed title fill, flat with style services
    // or a flat grid, else classic.
    TDBGridLinesColorSchemeKx GetActualColorScheme() const override;
    // Bright over a flat footer in the window colour, else dark.
    TColor GetVertAreaContraVertColor() const override;
    void PutGridBoundaries(bool Value) override;
    void PutVertEmptySpaceStyle(TDrawEmptySpaceStyle Value) override;

private:
    TCustomDBGridKx* FDBGrid = nullptr;
    TDBGridHorzEmptySpaceStyleKx FHorzEmptySpaceStyle = deshNonKx;
};

// The look of the title rows.
class TDBGridTitleParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBGridTitleParamsKx();
    ~TDBGridTitleParamsKx() override;
    virtual void Create(TCustomDBGridKx* AGrid);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    bool BorderInFillStyle() const { return FBorderInFillStyle; }
    void SetBorderInFillStyle(bool Value);
    TColor Color() const;
    void SetColor(TColor Value);
    bool ColorStored() const { return FColorStored; }
    void SetColorStored(bool Value);
    TGridCellFillStyleKx FillStyle() const { return FFillStyle; }
    void SetFillStyle(TGridCellFillStyleKx Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    TColor HorzLineColor() const { return FHorzLineColor; }
    void SetHorzLineColor(TColor Value);
    bool HorzLines() const;
    void SetHorzLines(bool Value);
    bool HorzLinesStored() const { return FHorzLinesStored; }
    void SetHorzLinesStored(bool Value);
    // Not owned; the title image list's changes repaint the grid. Held through the change link,
    // so a list freed first reads as nullptr here.
    TImageList* Images() const;
    void SetImages(TImageList* Value);
    bool MultiTitle() const { return FMultiTitle; }
    void SetMultiTitle(bool Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    // Heights and line counts are clamped to 0 ... GridMaxRowExtent, as the grid's own are.
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value);
    int RowLines() const { return FRowLines; }
    void SetRowLines(int Value);
    TColor SecondColor() const;
    void SetSecondColor(TColor Value);
    bool SecondColorStored() const { return FSecondColorStored; }
    void SetSecondColorStored(bool Value);
    TSortMarkerStyleKx SortMarkerStyle() const;
    void SetSortMarkerStyle(TSortMarkerStyleKx Value);
    bool SortMarkerStyleStored() const { return FSortMarkerStyleStored; }
    void SetSortMarkerStyleStored(bool Value);
    TColor VertLineColor() const { return FVertLineColor; }
    void SetVertLineColor(TColor Value);
    bool VertLines() const;
    void SetVertLines(bool Value);
    bool VertLinesStored() const { return FVertLinesStored; }
    void SetVertLinesStored(bool Value);
    int VTitleMargin() const { return FVTitleMargin; }
    void SetVTitleMargin(int Value);

    virtual TColor GetVertLineColor() const;
    virtual TColor GetHorzLineColor() const;
    virtual TColor DefaultHorzLineColor() const;
    virtual TColor DefaultVertLineColor() const;
    // The fill in force, from FillStyle, dghFixed3D, the grid's flatness and the style services.
    virtual TGridCellFillStyleKx GetActualFillStyle() const;
    virtual TColor DefaultSecondColor() const;
    TColor DefaultColor() const;
    TSortMarkerStyleKx DefaultSortMarkerStyle() const;
    // With ParentFont, copies the grid's font; the grid calls it when its font changes.
    void RefreshParentFont();
    // A title image list that is being freed: the grid forgets it.
    void ImagesRemoved(const TImageList* List);

private:
    void FontChanged(TObject* Sender);
    void ImageListChanged(TObject* Sender);
    void LinesChanged();
    void Repaint();
    void Relayout();

    TCustomDBGridKx* FGrid = nullptr;
    bool FBorderInFillStyle = false;
    TColor FColor = clDefault;
    bool FColorStored = false;
    TGridCellFillStyleKx FFillStyle = cfstDefaultKx;
    TOwnedPtr<TFont> FFont;
    TColor FHorzLineColor = clDefault;
    bool FHorzLines = false;
    bool FHorzLinesStored = false;
    TOwnedPtr<TChangeLink> FImageChangeLink; // registered with the title image list
    bool FMultiTitle = false;
    bool FParentFont = true;
    TPopupMenu* FPopupMenu = nullptr;
    int FRowHeight = 0;
    int FRowLines = 0;
    TColor FSecondColor = clDefault;
    bool FSecondColorStored = false;
    TSortMarkerStyleKx FSortMarkerStyle = smstDefaultKx;
    bool FSortMarkerStyleStored = false;
    TColor FVertLineColor = clDefault;
    bool FVertLines = false;
    bool FVertLinesStored = false;
    int FVTitleMargin = 10;
};

// The look of the indicator column; every write repaints.
class TDBGridIndicatorParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    TColor Color() const;
    void SetColor(TColor Value);
    bool ColorStored() const { return FColorStored; }
    void SetColorStored(bool Value);
    TGridCellFillStyleKx FillStyle() const { return FFillStyle; }
    void SetFillStyle(TGridCellFillStyleKx Value);
    TColor HorzLineColor() const { return FHorzLineColor; }
    void SetHorzLineColor(TColor Value);
    bool HorzLines() const;
    void SetHorzLines(bool Value);
    bool HorzLinesStored() const { return FHorzLinesStored; }
    void SetHorzLinesStored(bool Value);
    int RecNoShowStep() const { return FRecNoShowStep; }
    void SetRecNoShowStep(int Value);
    TColor VertLineColor() const { return FVertLineColor; }
    void SetVertLineColor(TColor Value);
    bool VertLines() const;
    void SetVertLines(bool Value);
    bool VertLinesStored() const { return FVertLinesStored; }
    void SetVertLinesStored(bool Value);

    virtual TColor GetVertLineColor() const;
    virtual TColor GetHorzLineColor() const;
    virtual TColor DefaultHorzLineColor() const;
    virtual TColor DefaultVertLineColor() const;
    // As the titles', except that a set cfstThemedKx stays themed without style services.
    virtual TGridCellFillStyleKx GetActualFillStyle() const;
    TColor DefaultColor() const;

private:
    void Repaint();

    TCustomDBGridKx* FGrid = nullptr;
    TColor FColor = clDefault;
    bool FColorStored = false;
    TGridCellFillStyleKx FFillStyle = cfstDefaultKx;
    TColor FHorzLineColor = clDefault;
    bool FHorzLines = false;
    bool FHorzLinesStored = false;
    int FRecNoShowStep = 1;
    TColor FVertLineColor = clDefault;
    bool FVertLines = false;
    bool FVertLinesStored = false;
};

// The look of the footer rows. Color clDefault is the grid's Color.
class TDBGridFooterParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TGridCellFillStyleKx FillStyle() const { return FFillStyle; }
    void SetFillStyle(TGridCellFillStyleKx Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor HorzLineColor() const { return FHorzLineColor; }
    void SetHorzLineColor(TColor Value);
    TColor VertLineColor() const { return FVertLineColor; }
    void SetVertLineColor(TColor Value);
    bool HorzLines() const;
    void SetHorzLines(bool Value);
    bool HorzLinesStored() const { return FHorzLinesStored; }
    void SetHorzLinesStored(bool Value);
    bool VertLines() const;
    void SetVertLines(bool Value);
    bool VertLinesStored() const { return FVertLinesStored; }
    void SetVertLinesStored(bool Value);
    // Heights and line counts are clamped to 0 ... GridMaxRowExtent, as the grid's own are.
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value);
    int RowLines() const { return FRowLines; }
    void SetRowLines(int Value);
    // One height per footer row, filled when the footer row heights are worked out.
    std::vector<int>& CalculatedRowHeights() { return FCalculatedRowHeights; }

    virtual TColor DefaultHorzLineColor() const;
    virtual TColor DefaultVertLineColor() const;
    // From FillStyle, dghFooter3D, the grid's flatness and the style services.
    virtual TGridCellFillStyleKx GetActualFillStyle() const;
    virtual TColor GetColor() const;
    virtual TColor GetHorzLineColor() const;
    virtual TColor GetVertLineColor() const;
    // With ParentFont, copies the grid's font; the grid calls it when its font changes.
    void RefreshParentFont();

private:
    void FontChanged(TObject* Sender);
    void Repaint();

    TCustomDBGridKx* FGrid = nullptr;
    TColor FColor = clDefault;
    TGridCellFillStyleKx FFillStyle = cfstDefaultKx;
    TOwnedPtr<TFont> FFont;
    bool FParentFont = true;
    TColor FHorzLineColor = clDefault;
    TColor FVertLineColor = clDefault;
    bool FHorzLines = false;
    bool FHorzLinesStored = false;
    bool FVertLines = false;
    bool FVertLinesStored = false;
    int FRowHeight = 0;
    int FRowLines = 0;
    std::vector<int> FCalculatedRowHeights;
};

// The text shown over a grid without rows. Its font starts as the grid's in grey; with ParentFont
// it takes the grid font's size, name and character set and keeps its own colour.
class TGridEmptyDataInfoKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    const String& Text() const { return FText; }
    void SetText(const String& Value);

    // With ParentFont, takes the grid font's size, name and character set.
    void RefreshDefaultFont();

    // ---- painting (DBGridKxPaintEmpty.cpp)
    // Text, else the message "Нет данных".
    String DisplayText() const;
    // Active, a text, and an open dataset without records behind the grid.
    bool Showing() const;
    // The text's extent, 2 pixels taller, centred in the grid's client area.
    virtual void GetDrawRect(TRect& ADrawRect);
    void PaintEmptyDataInfo();

private:
    void FontChanged(TObject* Sender);

    TCustomDBGridKx* FGrid = nullptr;
    bool FActive = false;
    TOwnedPtr<TFont> FFont;
    bool FParentFont = true;
    String FText;
};

// The grid's background picture; it may leave out the indicator, the titles and the footers.
class TDBGridBackgroundDataKx : public TGridBackgroundDataKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool ExcludeIndicator() const { return FExcludeIndicator; }
    void SetExcludeIndicator(bool Value);
    bool ExcludeTitle() const { return FExcludeTitle; }
    void SetExcludeTitle(bool Value);
    bool ExcludeFooter() const { return FExcludeFooter; }
    void SetExcludeFooter(bool Value);
    TRect BoundRect() const override;

private:
    bool FExcludeIndicator = false;
    bool FExcludeTitle = false;
    bool FExcludeFooter = false;
};

// How grouped rows draw their tree: glyphs and connecting lines.
class TGridTreeViewParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    TTreeViewGlyphStyleKx GlyphStyle() const { return FGlyphStyle; }
    void SetGlyphStyle(TTreeViewGlyphStyleKx Value);
    bool ShowTreeLines() const { return FShowTreeLines; }
    void SetShowTreeLines(bool Value);
    // GlyphStyle unless tvgsDefaultKx: then themed with style services, else classic.
    TTreeViewGlyphStyleKx GetActualGlyphStyle() const;

private:
    TCustomDBGridKx* FGrid = nullptr;
    TTreeViewGlyphStyleKx FGlyphStyle = tvgsDefaultKx;
    bool FShowTreeLines = true;
};

// What title drawing works out for one title cell; the grid keeps one and hands it to its title
// drawing events. Owns its font.
class TDBGridDrawTitleCellParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    void Destroy() override;

    TOwnedPtr<TFont> Font;
    TDBGridMultiTitleNodeKx* MultiTitleNode = nullptr;
    TColumnKx* Column = nullptr; // nullptr for a multi-title parent cell
    TAlignment Alignment = taLeftJustify;
    TColor Color = clBtnFace;
    TColor SecondColor = clBtnFace;
    String Text;
    bool CellMultiSelected = false;
    bool Down = false;
    bool DrawByThemes = false;
    bool DrawByThemesOverLines = false;
    bool DrawFilterButton = false;
    bool DrawSortIndex = false;
    bool Highlight = false;
    bool HorzBorderInFillStyle = false;
    TTextLayout Layout = tlCenter;
    bool MultiTitle = false;
    TTextOrientationKx Orientation = tohHorizontal;
    TSortMarkerKx SortMarker = smNoneKx;
    bool Draw3DBorder = false;
    bool VertBorderInFillStyle = false;
    bool WordWrap = false;
    TGridDrawState CellState;
    TRect ForeInsideRect;
    int ForeXDataOffset = 0;
    int ForeYDataOffset = 0;
    bool EndEllipsis = false;
};

} // namespace kx
