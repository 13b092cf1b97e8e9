// DBAxisGridDefaultsKx.h: the grid-wide default objects of the axis grid (title and footer
// defaults, line parameters, the extended border) and the shared default-behaviour object
// TDBAxisGridKxCenter with the system pop-up menu of a column.
//
// Title defaults and the stored flags of lines and border record which values were set
// explicitly; an unset value follows the grid's (or the descendant's) default. The shared object
// and the three drag cursors are made once at start-up (InitDBAxisGridUnitKx) and live until the
// unit shuts down.
#pragma once

#include "axisgrid/Forward.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridTypesKx.h"
#include "gridbase/PopupMenusKx.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Set.h"
#include "platform/ui/WinApi.h"

namespace kx {

class TPopupMenu;
class TWinControl;

enum TAxisBarCaptionDefValuesKxValue { cvdpTitleColorKx, cvdpTitleAlignmentKx };
using TAxisBarCaptionDefValuesKxValues = TSet<TAxisBarCaptionDefValuesKxValue>;

// Defaults of every bar title of one grid.
class TAxisBarCaptionDefValuesKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TAxisBarDefValuesKx* ABarDefValues);
    // Alignment and colour only when the source has them assigned.
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;

    TAxisBarCaptionDefValuesKxValues AssignedValues() const { return FAssignedValues; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment Value);
    bool IsAlignmentStored() const;
    TColor Color() const;
    void SetColor(TColor Value);
    bool IsColorStored() const;
    bool EndEllipsis() const { return FEndEllipsis; }
    void SetEndEllipsis(bool Value);
    TTextOrientationKx Orientation() const { return FOrientation; }
    void SetOrientation(TTextOrientationKx Value);
    bool TitleButton() const { return FTitleButton; }
    void SetTitleButton(bool Value) { FTitleButton = Value; }
    bool ToolTips() const { return FToolTips; }
    void SetToolTips(bool Value) { FToolTips = Value; }

private:
    TCustomDBAxisGridKx* Grid() const;

    TAlignment FAlignment = taLeftJustify;
    TAxisBarCaptionDefValuesKxValues FAssignedValues;
    TColor FColor = clBtnFace;
    TAxisBarDefValuesKx* FColumnDefValues = nullptr; // the owner
    bool FEndEllipsis = false;
    TTextOrientationKx FOrientation = tohHorizontal;
    bool FTitleButton = false;
    bool FToolTips = false;
};

class TColumnFooterDefValuesKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Assign(const TPersistent* Source) override;
    bool ToolTips() const { return FToolTips; }
    void SetToolTips(bool Value) { FToolTips = Value; }

private:
    bool FToolTips = false;
};

enum TDBGridLinesColorSchemeKx { glcsDefaultKx, glcsClassicKx, glcsFlatKx, glcsThemedKx };
enum TDrawEmptySpaceStyle { dessNonKx, dessSolidKx, dessGradiendKx };

// Line colours and switches of the axis grid. The defaults of the data lines and the actual
// colour scheme come from the descendant.
class TDBAxisGridLineParamsKx : public TGridLineColorsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBAxisGridKx* AGrid);
    TCustomDBAxisGridKx* AxisGrid() const { return FAxisGrid; }

    virtual bool DefaultDataHorzLines() const;
    virtual bool DefaultDataVertLines() const;
    bool DataHorzLines() const;
    virtual void SetDataHorzLines(bool Value);
    bool DataHorzLinesStored() const { return FDataHorzLinesStored; }
    virtual void SetDataHorzLinesStored(bool Value);
    bool DataVertLines() const;
    virtual void SetDataVertLines(bool Value);
    bool DataVertLinesStored() const { return FDataVertLinesStored; }
    virtual void SetDataVertLinesStored(bool Value);
    bool GridBoundaries() const { return FGridBoundaries; }
    virtual void PutGridBoundaries(bool Value);
    TDBGridLinesColorSchemeKx ColorScheme() const { return FColorScheme; }
    virtual void SetColorScheme(TDBGridLinesColorSchemeKx Value);
    TDrawEmptySpaceStyle VertEmptySpaceStyle() const { return FVertEmptySpaceStyle; }
    virtual void PutVertEmptySpaceStyle(TDrawEmptySpaceStyle Value);
    virtual TDBGridLinesColorSchemeKx GetActualColorScheme() const;
    TColor DataBoundaryColor() const { return FDataBoundaryColor; }
    void SetDataBoundaryColor(TColor Value);
    virtual TColor GetDataBoundaryColor() const;
    // Unset colours follow the look and the actual colour scheme.
    TColor GetDarkColor() const override;
    TColor GetBrightColor() const override;

private:
    void Repaint();

    TCustomDBAxisGridKx* FAxisGrid = nullptr;
    TDBGridLinesColorSchemeKx FColorScheme = glcsDefaultKx;
    TColor FDataBoundaryColor = clDefault;
    bool FDataHorzLines = false;
    bool FDataHorzLinesStored = false;
    bool FDataVertLines = false;
    bool FDataVertLinesStored = false;
    bool FGridBoundaries = false;
    TDrawEmptySpaceStyle FVertEmptySpaceStyle = dessGradiendKx;
};

enum TEdgeBorder { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = TSet<TEdgeBorder>;

// The grid's extended border: drawn by the grid itself on a flat grid whose border differs from
// the plain one.
class TControlBorderKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBAxisGridKx* AGrid);
    bool DefaultExtendedDraw() const;
    bool ExtendedDraw() const;
    void SetExtendedDraw(bool Value);
    bool ExtendedDrawStored() const { return FExtendedDrawStored; }
    void SetExtendedDrawStored(bool Value);
    bool IsExtendedDrawStored() const { return FExtendedDrawStored; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
    void SetEdgeBorders(TEdgeBorders Value);
    bool Ctl3D() const;
    void SetCtl3D(bool Value);
    TBorderStyle Style() const;
    void SetStyle(TBorderStyle Value);
    // Recreates the grid's window when the default answer changed since the last change.
    void UpdateExtendedDraw();
    // The border's own settings; Ctl3D and Style are the grid's and stay.
    void Assign(const TPersistent* Source) override;

private:
    void BorderChanged();

    TColor FColor = clDefault;
    TEdgeBorders FEdgeBorders{ebLeft, ebTop, ebRight, ebBottom};
    bool FExtendedDraw = false;
    bool FExtendedDrawStored = false;
    TCustomDBAxisGridKx* FGrid = nullptr;
    bool FOldExtendedDraw = false;
};

// A menu item that acts on one bar.
class TAxisBarKxMenuItem : public TMenuItemKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    TAxisBarKx* AxisBar = nullptr;
};

// The default behaviour shared by every axis grid: the system pop-up menu of a column and its
// actions.
class TDBAxisGridKxCenter : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Changed() {}
    // The action of an edit or cell button whose own handlers left the event alone: a picture bar
    // without text editing goes to the image action, a common bar on a text field to the text
    // action. EditControl is the cell editor or nullptr, PlaceBox the button's in-cell box or
    // nullptr, EditControlScreenRect the cell's screen rectangle when there is no editor;
    // IsMouseDown tells the press from the click.
    virtual void EditButtonDefaultAction(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar, TWinControl* EditControl,
                                         TInCellPlaceBoxKx* PlaceBox, TEditButtonKx* EditButton,
                                         TEditButtonControlKx* EditButtonControl, const TRect& EditControlScreenRect,
                                         bool IsMouseDown, bool& Handled);
    // A drop-down button's press pops the bar's menu up under the button; the ellipsis click edits
    // the picture with the process-wide picture editor.
    virtual void EditButtonDefaultActionForImage(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar,
                                                 TWinControl* EditControl, TEditButtonKx* EditButton,
                                                 TEditButtonControlKx* EditButtonControl, bool IsMouseDown,
                                                 bool& Handled);
    // A drop-down button's press shows the button's drop-down form; the ellipsis click edits the
    // text with the process-wide text editor, read-only when the cell may not change.
    virtual void EditButtonDefaultActionText(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar, TWinControl* EditControl,
                                             TInCellPlaceBoxKx* PlaceBox, TEditButtonKx* EditButton,
                                             TEditButtonControlKx* EditButtonControl,
                                             const TRect& EditControlScreenRect, bool IsMouseDown, bool& Handled);
    // Cut, Copy, Paste (a bitmap on the clipboard), Delete, "-", Load..., Save... (a value).
    virtual void FormSystemPopupMenuForColumn(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar, TPopupMenu* APopupMenu);
    virtual void MenuItemCopy(TObject* Sender);
    virtual void MenuItemCut(TObject* Sender);
    virtual void MenuItemPaste(TObject* Sender);
    virtual void MenuItemDelete(TObject* Sender);
    virtual void MenuItemLoad(TObject* Sender);
    virtual void MenuItemSave(TObject* Sender);
};

TDBAxisGridKxCenter* GlobalAxisGridCenter();

// The unit's start-up: the shared object and the cursors "DOWNCURKX", "RIGHTCURKX" and
// "LEFTCURKX" (in this order, into the screen's table from DownCursorKx on). A cursor that cannot
// be made raises EOutOfResources "Cannot load cursor resource".
void InitDBAxisGridUnitKx();
void DoneDBAxisGridUnitKx();
// The screen cursor numbers of the three cursors.
constexpr TCursor crDownCursorKx = 1101;
constexpr TCursor crRightCursorKx = 1102;
constexpr TCursor crLeftCursorKx = 1103;
HCURSOR DBAxisGridCursorKx(int Index);

} // namespace kx
