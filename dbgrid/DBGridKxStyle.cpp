// DBGridKxStyle.cpp: the shared grid style: its grid list and change notification, the colour
// rules and the settings.
#include "dbgrid/DBGridKxStyle.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxUnit.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {

namespace {

// The code keeps the look that several grids share, works out its colours and draws its sort
// markers. A setter that affects painting stores a new value and calls Changed, which passes it to
// the registered grids; other settings are just read at the next use. Colours left at clDefault
// are resolved when asked for, so they follow the system colours. Sort markers first go through
// ActualSortMarkerStyle, so size, colours and drawing agree on one style. The colour depth is
// process-wide and is shared by all style objects.
TDisplayColorDepthKx GStyleDisplayDepth;
int GStyleDisplayColorDepthFlag = -1;

constexpr std::initializer_list<const char16_t*> StyleSortMarkerNames = {
    u"smstDefaultKx", u"smstClassicKx", u"smst3DFrameKx", u"smstFrameKx", u"smstSolidKx", u"smstThemeDefinedKx"};

} // namespace

// Only stores the reported depth. DisplayColorDepthFlag keeps its earlier answer until some style
// runs SysColorsChanged.
void SetDisplayColorDepthKx(const TDisplayColorDepthKx& Value) {
    GStyleDisplayDepth = Value;
}

int DisplayColorDepthFlag() {
    return GStyleDisplayColorDepthFlag;
}

// The class description is built once, on the first call, and the same object is returned from
// then on. The defaults given here repeat the field initializers in the class; change both
// together, or a stream that omits a default value would load as something else.
const TClassRef& TDBGridKxStyle::StaticClass() {
    using S = TDBGridKxStyle;
    static const TClassRef Ref =
        TClassBuilder<S>(u"TDBGridKxStyle", &TComponent::StaticClass())
            .IntProp(u"DataCellHorzOffset", &S::DataCellHorzOffset, &S::SetDataCellHorzOffset)
            .Default(-1)
            .EnumProp(u"DefaultSortMarkerStyle", &S::DefaultSortMarkerStyle, &S::SetDefaultSortMarkerStyle,
                      StyleSortMarkerNames)
            .Default(smstFrameKx)
            .IntProp(u"FinishLoadingStatusRenderDuration", &S::FinishLoadingStatusRenderDuration,
                     &S::SetFinishLoadingStatusRenderDuration)
            .Default(500)
            .BoolProp(u"GradientEnabledInClassicTheme", &S::GradientEnabledInClassicTheme,
                      &S::SetGradientEnabledInClassicTheme)
            .Default(false)
            .EnumProp(u"InTitleFitlerButtonStyle", &S::InTitleFitlerButtonStyle, &S::SetInTitleFitlerButtonStyle,
                      {u"ebsDropDownKx", u"ebsEllipsisKx", u"ebsGlyphKx", u"ebsUpDownKx", u"ebsPlusKx", u"ebsMinusKx",
                       u"ebsAltDropDownKx", u"ebsAltUpDownKx"})
            .Default(ebsDropDownKx)
            .BoolProp(u"IsDrawFocusRect", &S::IsDrawFocusRect, &S::SetIsDrawFocusRect)
            .Stored(&S::IsDrawFocusRectStored)
            .BoolProp(u"LuminateSelection", &S::LuminateSelection, &S::SetLuminateSelection)
            .Default(true)
            .IntProp(u"SelectionColor", &S::SelectionColor, &S::SetSelectionColor)
            .Default(clDefault)
            .IntProp(u"SelectionFontColor", &S::SelectionFontColor, &S::SetSelectionFontColor)
            .Default(clDefault)
            .IntProp(u"SelectionInactiveColor", &S::SelectionInactiveColor, &S::SetSelectionInactiveColor)
            .Default(clDefault)
            .EnumProp(u"SortMarkerStyle", &S::SortMarkerStyle, &S::SetSortMarkerStyle, StyleSortMarkerNames)
            .Default(smstDefaultKx)
            .IntProp(u"StartLoadingStatusRenderDuration", &S::StartLoadingStatusRenderDuration,
                     &S::SetStartLoadingStatusRenderDuration)
            .Default(300)
            .EnumProp(u"ThemeTitleFillElement", &S::ThemeTitleFillElement, &S::SetThemeTitleFillElement,
                      {u"gtfeHeaderItemKx", u"gtfeSplitButtonKx"})
            .Default(gtfeHeaderItemKx)
            .Build();
    return Ref;
}

// Reading the colour depth here means a new style doesn't wait for a system colour change to have
// a valid flag.
void TDBGridKxStyle::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    FLuminateSelection = true;
    FIsDrawFocusRect = true;
    SysColorsChanged();
}

void TDBGridKxStyle::Destroy() {
    // The default-style reference is cleared before the grids are released; otherwise a grid
    // falling back to the default would take this dying style again.
    if (GlobalDBGridStyle() == this) {
        ForgetGlobalDBGridStyle();
    }
    // Each grid leaves the list as it lets go of the style.
    while (!FGrids.empty()) {
        TCustomDBGridKx* Grid = FGrids.back();
        Grid->SetStyle(nullptr);
        RemoveChangeNotification(Grid);
    }
    TComponent::Destroy();
}

// Null and already listed grids are ignored, so a grid gets one DrawStyleChanged per change
// however often it is added.
void TDBGridKxStyle::AddChangeNotification(TCustomDBGridKx* Grid) {
    if (Grid == nullptr || GridInChangeNotification(Grid)) {
        return;
    }
    FGrids.push_back(Grid);
}

// Removing a grid that isn't listed does nothing, and the others keep their order.
void TDBGridKxStyle::RemoveChangeNotification(TCustomDBGridKx* Grid) {
    FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridKxStyle::GridInChangeNotification(const TCustomDBGridKx* Grid) const {
    return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TDBGridKxStyle::Changed() {
    // A grid's handling may make another grid leave the list; walk a copy.
    const std::vector<TCustomDBGridKx*> Grids = FGrids;
    for (TCustomDBGridKx* Grid : Grids) {
        // The test against the live list comes before the pointer is used, because a grid that
        // left during the walk may already be destroyed. Grids that join during the walk aren't in
        // the copy and get no call this time.
        if (GridInChangeNotification(Grid)) {
            Grid->DrawStyleChanged();
        }
    }
}

bool TDBGridKxStyle::IsCustomStyleActive() {
    return TStyleManager::IsCustomStyleActive();
}

// ---- settings

void TDBGridKxStyle::SetSortMarkerStyle(TSortMarkerStyleKx Value) {
    if (Value == FSortMarkerStyle) {
        return;
    }
    FSortMarkerStyle = Value;
    Changed();
}

void TDBGridKxStyle::SetGradientEnabledInClassicTheme(bool Value) {
    if (Value == FGradientEnabledInClassicTheme) {
        return;
    }
    FGradientEnabledInClassicTheme = Value;
    Changed();
}

// Until the property is written, the answer comes from DefaultIsDrawFocusRect on every call, so it
// follows changes in the process-wide draw style.
bool TDBGridKxStyle::IsDrawFocusRect() const {
    return FIsDrawFocusRectAssigned ? FIsDrawFocusRect : DefaultIsDrawFocusRect();
}

void TDBGridKxStyle::SetIsDrawFocusRect(bool Value) {
    // The effective value is taken before the write. If the process-wide style says false and
    // nothing was assigned, writing true notifies the grids, while writing false only pins the
    // value: no repaint, but later changes of the process-wide style no longer count.
    const bool Old = IsDrawFocusRect();
    FIsDrawFocusRect = Value;
    FIsDrawFocusRectAssigned = true;
    if (Old != Value) {
        Changed();
    }
}

void TDBGridKxStyle::SetLuminateSelection(bool Value) {
    if (Value == FLuminateSelection) {
        return;
    }
    FLuminateSelection = Value;
    Changed();
}

void TDBGridKxStyle::SetSelectionColor(TColor Value) {
    if (Value == FSelectionColor) {
        return;
    }
    FSelectionColor = Value;
    Changed();
}

void TDBGridKxStyle::SetSelectionFontColor(TColor Value) {
    if (Value == FSelectionFontColor) {
        return;
    }
    FSelectionFontColor = Value;
    Changed();
}

// ---- colours

bool TDBGridKxStyle::DefaultIsDrawFocusRect() const {
    return GlobalGridDrawStyle() == nullptr || GlobalGridDrawStyle()->DrawFocusFrame();
}

bool TDBGridKxStyle::HighlightFixedCellColor(TCustomDBGridKx* Grid, int ACol, TFont* AFont, TColor& AColor,
                                             bool Selected, TGridDrawState AState, const TCellAreaTypeKx& CellAreaType,
                                             int AreaCol, int AreaRow, int ARow) {
    // When the cell isn't selected, AColor and the font are left alone and false tells the caller
    // so.
    if (!Selected) {
        return false;
    }
    const bool Indicator = CellAreaType.HorzType == hctIndicatorKx;
    const TVertCellAreaTypeKx Vert = CellAreaType.VertType;
    // Three kinds of cell get the dark look, focused or not: indicator cells except those above
    // the footer, title and subtitle cells outside the indicator, and footer cells whose colour
    // equals the grid's fixed colour. A footer with a colour of its own takes the lighter branches
    // below.
    const bool DarkSelection = (Indicator && Vert != vctAboveFooterKx) ||
                               (!Indicator && (Vert == vctTitleKx || Vert == vctSubTitleKx)) ||
                               (Vert == vctFooterKx && Grid->FooterParams()->GetColor() == Grid->FixedColor());
    const bool DeepColors = DisplayColorDepthFlag() == -1;
    if (DarkSelection) {
        AColor = MixColors(static_cast<TColor>(RGB(64, 64, 64)), clHighlight, 63);
        // Callers may pass no font; then only the background colour is worked out.
        if (AFont != nullptr) {
            AFont->SetColor(clWhite);
        }
    } else if (Grid->FocusInsideGrid()) {
        // Blending keeps the cell's own colour visible and leaves the font alone. It needs more
        // than 8 bits per pixel; without them, or with LuminateSelection off, the cell gets the
        // plain highlight colour and the matching text colour.
        if (FLuminateSelection && DeepColors) {
            AColor = LightenColor(AColor, clHighlight, true);
        } else {
            AColor = clHighlight;
            if (AFont != nullptr) {
                AFont->SetColor(clHighlightText);
            }
        }
    } else {
        // Without focus inside the grid the selection is shaded grey instead of highlighted, and
        // the font keeps its colour.
        AColor = DeepColors ? LightenColor(AColor, clBtnShadow, false) : clBtnFace;
    }
    return true;
}

// A depth of 24 bits gives -1; a depth of exactly 8 bits with 256 colours gives 256. The button
// bitmaps are dropped because they were drawn in the former colours.
void TDBGridKxStyle::SysColorsChanged() {
    GStyleDisplayColorDepthFlag = GStyleDisplayDepth.BitsPixel > 8 ? -1 : GStyleDisplayDepth.NumColors;
    ClearButtonsBitmapCache();
}

TColor TDBGridKxStyle::LightenColor(TColor AColor, TColor GlassColor, bool Ungray) const {
    return BlendHighlightColor(AColor, GlassColor, Ungray);
}

// AState has no influence here; it is there for overriding classes.
TColor TDBGridKxStyle::GetColumnFontColor(TColumnKx* Column, TGridDrawState AState) const {
    // Without a custom platform style (never active here) the column's own font colour.
    return Column->Font()->Color();
}

TColor TDBGridKxStyle::GetColumnColor(TColumnKx* Column) const {
    return Column->Color();
}

// The handler receives the default colour by reference, so one that does nothing leaves the
// default in force.
TColor TDBGridKxStyle::GetSubtitleRowColor(TCustomDBGridKx* Grid) {
    TColor Color = DefaultGetSubtitleRowColor(Grid);
    if (OnGetSubtitleRowColor) {
        OnGetSubtitleRowColor(Grid, Color);
    }
    return Color;
}

TColor TDBGridKxStyle::DefaultGetSubtitleRowColor(TCustomDBGridKx* Grid) const {
    return MixColors(Grid->Color(), Grid->FixedColor(), 8);
}

TColor TDBGridKxStyle::GetGroupPanelColor(TCustomDBGridKx* Grid) const {
    return MixColors(Grid->FixedColor(), Grid->GridLineParams()->GetBrightColor(), 128);
}

TColor TDBGridKxStyle::GetSelectionColor() const {
    return FSelectionColor == clDefault ? clHighlight : FSelectionColor;
}

TColor TDBGridKxStyle::GetSelectionFontColor() const {
    return FSelectionFontColor == clDefault ? clHighlightText : FSelectionFontColor;
}

// The grey is taken from GetSelectionColor, not from the field, so it follows both a resolved
// clDefault and an override of that method.
TColor TDBGridKxStyle::GetSelectionInactiveColor() const {
    return FSelectionInactiveColor == clDefault ? GrayOfColor(GetSelectionColor()) : FSelectionInactiveColor;
}

// Any negative setting means 3 pixels, whereas 0 is a real value and puts the text at the edge.
// Grid and Column aren't used here but let an override vary the margin.
int TDBGridKxStyle::GetDataCellHorzOffset(TCustomDBGridKx* Grid, TColumnKx* Column) const {
    return FDataCellHorzOffset < 0 ? 3 : FDataCellHorzOffset;
}

TTreeViewGlyphStyleKx TDBGridKxStyle::GetActualTreeGlyphStyle() const {
    return IsStyleServicesEnabled() ? tvgsThemedKx : tvgsClassicKx;
}

void TDBGridKxStyle::GetDefaultFixedGradientColor(TColor& AStartColor, TColor& AEndColor, bool IsTrack,
                                                  bool IsPressed) const {
    // Pressed wins over hot when both flags are set.
    const TThemedGrid Element =
        IsPressed ? tgGradientFixedCellPressed : (IsTrack ? tgGradientFixedCellHot : tgGradientFixedCellNormal);
    const TThemedElementDetails Details = StyleServices()->GetElementDetails(Element);
    // The theme may have no such colour; each end of the gradient then falls back to the button
    // face on its own.
    if (!StyleServices()->GetElementColor(Details, ecEdgeHighlightColor, AStartColor)) {
        AStartColor = clBtnFace;
    }
    if (!StyleServices()->GetElementColor(Details, ecEdgeShadowColor, AEndColor)) {
        AEndColor = clBtnFace;
    }
}

void TDBGridKxStyle::GetCustomStyleFixedColors(TColor& AFillColor, TColor& ATextColor, TColor& AStartColor,
                                               TColor& AEndColor, TGridCellFillStyleKx FillStyle, bool IsTrack,
                                               bool IsPressed) const {
    // Only a custom platform style has colours of its own here, and none is ever active.
    AFillColor = clNone;
    ATextColor = clNone;
    AStartColor = clNone;
    AEndColor = clNone;
}

// ---- sort markers

// Without visual styles the theme's sort arrow is a speck of a few pixels; the frame marker stands
// in for it, size included, as on a desktop without visual styles.
TSortMarkerStyleKx TDBGridKxStyle::ActualSortMarkerStyle(TSortMarkerStyleKx SMStyle) const {
    // The default is replaced first, so a default style of smstThemeDefinedKx also turns into the
    // frame marker without visual styles. Resolving an already resolved style gives the same
    // style, which DrawSortMarker relies on when it passes its result to GetSortMarkerColors.
    const TSortMarkerStyleKx Style = SMStyle == smstDefaultKx ? FDefaultSortMarkerStyle : SMStyle;
    return Style == smstThemeDefinedKx && !IsStyleServicesEnabled() ? smstFrameKx : Style;
}

TSize TDBGridKxStyle::GetSortMarkerSize(TCanvas* Canvas, TSortMarkerStyleKx SMStyle) const {
    switch (ActualSortMarkerStyle(SMStyle)) {
    case smstClassicKx:
    case smst3DFrameKx:
        return TSize{8, 7};
    case smstSolidKx:
        return TSize{9, 5};
    case smstThemeDefinedKx: {
        // The starting size stands if the theme reports none, which gives 7 by 6 after the
        // adjustment below.
        TSize Size{9, 5};
        StyleServices()->GetElementSize(nullptr, StyleServices()->GetElementDetails(thHeaderSortArrowSortedUp),
                                        esActual, Size);
        return TSize{Size.cx - 2, Size.cy + 1};
    }
    default:
        return TSize{7, 8};
    }
}

void TDBGridKxStyle::GetSortMarkerColors(TCustomDBGridKx* Grid, TSortMarkerStyleKx SMStyle, TColumnKx* Column,
                                         TSortMarkerKx Direction, bool Selected, TColor& FrameBrightColor,
                                         TColor& FrameDarkColor, TColor& FillColor) const {
    // Colours a style doesn't use stay clDefault. The classic and themed markers get none at all,
    // since they are drawn from an image or by the theme.
    FrameBrightColor = clDefault;
    FrameDarkColor = clDefault;
    FillColor = clDefault;
    const TGridLineColorsKx* Lines = Grid->GridLineParams();
    TColor Dark = Lines->GetDarkColor();
    // The themed look's dark line is the header's pale border, which leaves a marker drawn from it
    // hardly visible on the white header; the look's own sort-arrow colour stands in for it, and
    // the 3-D marker's light edges, white there, take a grey between that colour and the header's.
    const bool ThemedTitle =
        Grid->TitleParams()->GetActualFillStyle() == cfstThemedKx && Lines->DarkColor() == clDefault;
    if (ThemedTitle) {
        StyleServices()->GetElementColor(StyleServices()->GetElementDetails(thHeaderSortArrowSortedUp), ecFillColor,
                                         Dark);
    }
    switch (ActualSortMarkerStyle(SMStyle)) {
    case smst3DFrameKx:
        FrameBrightColor = ThemedTitle ? MixColors(Dark, clWindow, 128) : clWindow;
        FrameDarkColor = MixColors(Dark, cl3DDkShadow, 85);
        return;
    case smstFrameKx:
        // On a selected title the marker takes the selection's text colour so that it stands out
        // from the dark background; the solid marker below does the same.
        FrameDarkColor = Selected ? GetSelectionFontColor() : MixColors(Dark, cl3DDkShadow, 50);
        return;
    case smstSolidKx:
        if (Selected) {
            FillColor = GetSelectionFontColor();
        } else if (ThemedTitle) {
            FillColor = Dark;
        } else {
            FillColor = MixColors(Dark, Lines->GetBrightColor(), 128);
        }
        return;
    default:
        return;
    }
}

// The style is resolved once and used for both colours and shape. ARect should have the size
// GetSortMarkerSize gives for the same style, because the solid and classic markers are placed
// from its corner or middle and aren't stretched to fit.
void TDBGridKxStyle::DrawSortMarker(TCustomDBGridKx* Grid, TCanvas& Canvas, TSortMarkerStyleKx SMStyle,
                                    TColumnKx* Column, TSortMarkerKx Direction, bool Selected, const TRect& ARect) {
    if (Direction == smNoneKx) {
        return;
    }
    const TSortMarkerStyleKx Style = ActualSortMarkerStyle(SMStyle);
    const bool Up = Direction == smUpKx;
    // Several styles change the pen, and the canvas is shared with the caller's other painting, so
    // the colour is put back at the end.
    const TColor OldPen = Canvas.Pen()->Color();
    TColor Bright = clDefault;
    TColor Dark = clDefault;
    TColor Fill = clDefault;
    GetSortMarkerColors(Grid, Style, Column, Direction, Selected, Bright, Dark, Fill);
    const int L = ARect.Left;
    const int T = ARect.Top;
    const int R = ARect.Right;
    const int B = ARect.Bottom;
    const int M = (L + R) / 2;
    switch (Style) {
    case smstClassicKx:
        // The image list holds one picture for each direction: 4 for up, 3 for down.
        DBGridKxSortMarkerImages()->Draw(&Canvas, L, T, Up ? 4 : 3);
        break;
    case smst3DFrameKx:
        if (Up) {
            // The up marker has a bright base and right edge against a dark left edge; the down
            // marker has a dark top and left edge against a bright right one. Two polylines are
            // needed because the pen has one colour at a time.
            Canvas.Pen()->SetColor(Bright);
            Canvas.Polyline({TPoint{L + 1, B}, TPoint{R, B}, TPoint{M + 1, T - 1}});
            Canvas.Pen()->SetColor(Dark);
            Canvas.Polyline({TPoint{L, B}, TPoint{M, T - 1}});
        } else {
            Canvas.Pen()->SetColor(Dark);
            Canvas.Polyline({TPoint{M, B}, TPoint{L, T}, TPoint{R, T}});
            Canvas.Pen()->SetColor(Bright);
            Canvas.Polyline({TPoint{M + 1, B}, TPoint{R + 1, T - 1}});
        }
        break;
    case smstFrameKx:
        Canvas.Pen()->SetColor(Dark);
        if (Up) {
            // The first point is repeated at the end to close the triangle.
            Canvas.Polyline({TPoint{M, T}, TPoint{R, B}, TPoint{L, B}, TPoint{M, T}});
        } else {
            Canvas.Polyline({TPoint{M, B}, TPoint{L, T}, TPoint{R, T}, TPoint{M, B}});
        }
        break;
    case smstSolidKx:
        // Five rows, 9 to 1 pixels wide about the middle, the widest one at the base.
        Canvas.Pen()->SetColor(Fill);
        for (int Row = 0; Row < 5; ++Row) {
            // With T = 0 and M = 4, the up marker covers only x = 4 in row 0 and x = 0 to 8 in row
            // 4; the down marker runs the other way. LineTo leaves out its end point, hence the +
            // 1.
            const int Half = Up ? Row : 4 - Row;
            Canvas.MoveTo(M - Half, T + Row);
            Canvas.LineTo(M + Half + 1, T + Row);
        }
        break;
    case smstThemeDefinedKx:
        StyleServices()->DrawElement(
            Canvas.Handle(),
            StyleServices()->GetElementDetails(Up ? thHeaderSortArrowSortedUp : thHeaderSortArrowSortedDown), ARect);
        break;
    // Reached if DefaultSortMarkerStyle is itself smstDefaultKx: nothing is drawn, though
    // GetSortMarkerSize still reports 7 by 8.
    default:
        break;
    }
    Canvas.Pen()->SetColor(OldPen);
}

// ---- the title fill rectangle

void TDBGridKxStyle::GetThemeTitleFillRect(TRect& AFillRect, bool IncVerBoundary, bool IncHorzBoundary) const {
    // The split button grows by one pixel on every side and ignores both flags: 0, 0, 100, 20
    // becomes -1, -1, 101, 21.
    if (FThemeTitleFillElement == gtfeSplitButtonKx) {
        InflateRect(AFillRect, 1, 1);
        return;
    }
    // The header item grows only to the right and downwards. With both flags set, 0, 0, 100, 20
    // becomes 0, 0, 102, 22. The horizontal boundary lies below the cell, so it moves Bottom; the
    // vertical one moves Right.
    if (IncHorzBoundary) {
        AFillRect.Bottom += 2;
    }
    if (IncVerBoundary) {
        AFillRect.Right += 2;
    }
}

} // namespace kx
