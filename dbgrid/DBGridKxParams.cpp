// DBGridKxParams.cpp: the data grid's look parameter objects.
#include "dbgrid/DBGridKxParams.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxStyle.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Menus.h"

namespace kx {

namespace {

// The title, indicator and footer registrations share this list. At namespace scope the array
// behind an initializer_list lives as long as the list itself, so it is still there when the first
// StaticClass call runs.
constexpr std::initializer_list<const char16_t*> FillStyleNames = {u"cfstDefaultKx", u"cfstThemedKx", u"cfstSolidKx",
                                                                   u"cfstGradientKx"};

// Copies Source into Font without running Font's change handler, also when the copy throws.
void CopyParamsFontQuietly(TFont& Font, const TFont& Source) {
    // The handlers of the title and footer fonts clear FParentFont. If they ran during a copy from
    // the grid, the refresh would switch off the very setting that asked for it.
    const TNotifyEvent Saved = Font.OnChange;
    Font.OnChange = nullptr;
    const TScopeExit Restore([&] { Font.OnChange = Saved; });
    Font.Assign(&Source);
}

// Without a grid the answer is false, so font changes on a detached object count as real ones. The
// three FontChanged handlers ask this before they drop ParentFont.
bool GridLoading(const TCustomDBGridKx* Grid) {
    return Grid != nullptr && Grid->ComponentState().Contains(csLoading);
}

// Tells whether a gradient may be kept while style services are off. A missing grid or a missing
// style object means no.
bool GradientsWithoutStyles(const TCustomDBGridKx* Grid) {
    return Grid != nullptr && Grid->Style() != nullptr && Grid->Style()->GradientEnabledInClassicTheme();
}

// The qualified call goes straight to the version in TCustomDBAxisGridKx, whatever TCustomDBGridKx
// declares under the same name. A null grid gives null, and callers then use a fixed colour.
const TDBAxisGridLineParamsKx* GridLines(const TCustomDBGridKx* Grid) {
    return Grid != nullptr ? Grid->TCustomDBAxisGridKx::GridLineParams() : nullptr;
}

// The dark line colour of the grid's lines, the fixed areas' line colour when unset.
TColor GridDarkLineColor(const TCustomDBGridKx* Grid) {
    const TDBAxisGridLineParamsKx* Lines = GridLines(Grid);
    return Lines != nullptr ? Lines->GetDarkColor() : clGray;
}

// The fill of a fixed area (titles, indicator) from its own FillStyle. A set themed fill keeps
// itself without style services only where ThemedStays says so (the indicator's).
TGridCellFillStyleKx FixedAreaFillStyle(const TCustomDBGridKx* Grid, TGridCellFillStyleKx FillStyle, bool ThemedStays) {
    // Resolves the requested fill against three facts: the 3D option for fixed cells, style
    // services and, for gradients, the grid's style object. Titles and indicator share these rules
    // and differ only in ThemedStays.
    const bool Fixed3D = Grid != nullptr && Grid->OptionsKx().Contains(dghFixed3D);
    const bool Styles = IsStyleServicesEnabled();
    switch (FillStyle) {
    case cfstDefaultKx:
        // The default fill is plain unless the cells are 3D and style services run. In that case a
        // Flat grid gets the gradient and any other grid the themed look.
        if (Fixed3D && Styles) {
            return Grid->Flat() ? cfstGradientKx : cfstThemedKx;
        }
        return cfstSolidKx;
    case cfstThemedKx:
        if (Styles || ThemedStays) {
            return cfstThemedKx;
        }
        // Reached only by titles that ask for a themed fill without style services. With
        // dghFixed3D they become a gradient, and GradientsWithoutStyles is not consulted on this
        // path; without it they become solid.
        return Fixed3D ? cfstGradientKx : cfstSolidKx;
    case cfstGradientKx:
        // An explicit gradient survives if style services run or the style object permits
        // gradients without them; otherwise it becomes solid.
        return Styles || GradientsWithoutStyles(Grid) ? cfstGradientKx : cfstSolidKx;
    case cfstSolidKx:
        break;
    }
    // Solid arrives here and is returned as it came.
    return FillStyle;
}

} // namespace

// ---- TDBGridLineParamsKx

const TClassRef& TDBGridLineParamsKx::StaticClass() {
    // Built once, on the first call, and shared from then on. The two data line switches use a
    // Stored test instead of a fixed default, because their unset value depends on the grid's
    // options.
    static const TClassRef Ref =
        TClassBuilder<TDBGridLineParamsKx>(u"TDBGridLineParamsKx", &TDBAxisGridLineParamsKx::StaticClass())
            .IntProp(u"BrightColor", &TDBGridLineParamsKx::BrightColor, &TDBGridLineParamsKx::SetBrightColor)
            .Default(clDefault)
            .EnumProp(u"ColorScheme", &TDBGridLineParamsKx::ColorScheme, &TDBGridLineParamsKx::SetColorScheme,
                      {u"glcsDefaultKx", u"glcsClassicKx", u"glcsFlatKx", u"glcsThemedKx"})
            .Default(glcsDefaultKx)
            .IntProp(u"DarkColor", &TDBGridLineParamsKx::DarkColor, &TDBGridLineParamsKx::SetDarkColor)
            .Default(clDefault)
            .IntProp(u"DataBoundaryColor", &TDBGridLineParamsKx::DataBoundaryColor,
                     &TDBGridLineParamsKx::SetDataBoundaryColor)
            .Default(clDefault)
            .IntProp(u"DataHorzColor", &TDBGridLineParamsKx::DataHorzColor, &TDBGridLineParamsKx::SetDataHorzColor)
            .Default(clDefault)
            .BoolProp(u"DataHorzLines", &TDBGridLineParamsKx::DataHorzLines, &TDBGridLineParamsKx::SetDataHorzLines)
            .Stored(&TDBGridLineParamsKx::DataHorzLinesStored)
            .IntProp(u"DataVertColor", &TDBGridLineParamsKx::DataVertColor, &TDBGridLineParamsKx::SetDataVertColor)
            .Default(clDefault)
            .BoolProp(u"DataVertLines", &TDBGridLineParamsKx::DataVertLines, &TDBGridLineParamsKx::SetDataVertLines)
            .Stored(&TDBGridLineParamsKx::DataVertLinesStored)
            .BoolProp(u"GridBoundaries", &TDBGridLineParamsKx::GridBoundaries, &TDBGridLineParamsKx::PutGridBoundaries)
            .Default(false)
            .EnumProp(u"HorzEmptySpaceStyle", &TDBGridLineParamsKx::HorzEmptySpaceStyle,
                      &TDBGridLineParamsKx::SetHorzEmptySpaceStyle,
                      {u"deshNonKx", u"deshExtendTitleWideSpaceKx", u"deshExtendGridWideSpaceKx"})
            .Default(deshNonKx)
            .EnumProp(u"VertEmptySpaceStyle", &TDBGridLineParamsKx::VertEmptySpaceStyle,
                      &TDBGridLineParamsKx::PutVertEmptySpaceStyle, {u"dessNonKx", u"dessSolidKx", u"dessGradiendKx"})
            .Default(dessGradiendKx)
            .Build();
    return Ref;
}

// The cast leaves FDBGrid null when the owner is an axis grid but not a TCustomDBGridKx. That is
// why each method here that uses FDBGrid tests it first.
void TDBGridLineParamsKx::Create(TCustomDBAxisGridKx* AGrid) {
    TDBAxisGridLineParamsKx::Create(AGrid);
    FDBGrid = dynamic_cast<TCustomDBGridKx*>(AGrid);
}

// Goes through the setters, so the grid repaints and its options follow as if the values had been
// set one by one. A source of another type, or null, is handed to the base class.
void TDBGridLineParamsKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBGridLineParamsKx*>(Source);
    if (Src == nullptr) {
        TDBAxisGridLineParamsKx::Assign(Source);
        return;
    }
    SetBrightColor(Src->BrightColor());
    SetDarkColor(Src->DarkColor());
    SetDataHorzColor(Src->DataHorzColor());
    SetDataVertColor(Src->DataVertColor());
    SetDataBoundaryColor(Src->DataBoundaryColor());
    // An unset switch is copied as unset, not as its present value. If the source shows lines only
    // because its grid has dgRowLines, the target goes on following its own grid's option.
    if (Src->DataHorzLinesStored()) {
        SetDataHorzLines(Src->DataHorzLines());
    } else {
        SetDataHorzLinesStored(false);
    }
    if (Src->DataVertLinesStored()) {
        SetDataVertLines(Src->DataVertLines());
    } else {
        SetDataVertLinesStored(false);
    }
    SetColorScheme(Src->ColorScheme());
    PutGridBoundaries(Src->GridBoundaries());
    PutVertEmptySpaceStyle(Src->VertEmptySpaceStyle());
    SetHorzEmptySpaceStyle(Src->HorzEmptySpaceStyle());
}

// Changes only how the grid is painted, so an unchanged value returns early and a new one costs a
// repaint, not a new layout.
void TDBGridLineParamsKx::SetHorzEmptySpaceStyle(TDBGridHorzEmptySpaceStyleKx Value) {
    if (Value == FHorzEmptySpaceStyle) {
        return;
    }
    FHorzEmptySpaceStyle = Value;
    if (FDBGrid != nullptr) {
        FDBGrid->Invalidate();
    }
}

// The value an unset DataHorzLines falls back on: the grid's dgRowLines option, and no lines
// without a data grid.
bool TDBGridLineParamsKx::DefaultDataHorzLines() const {
    return FDBGrid != nullptr && FDBGrid->Options().Contains(dgRowLines);
}

bool TDBGridLineParamsKx::DefaultDataVertLines() const {
    return FDBGrid != nullptr && FDBGrid->Options().Contains(dgColLines);
}

// An explicit scheme wins. Otherwise themed titles decide first, then style services or a Flat
// grid, and the classic scheme is what remains. With default 3D titles and running styles, a
// non-Flat grid gets the themed scheme and a Flat one, whose titles resolve to a gradient, the
// flat scheme.
TDBGridLinesColorSchemeKx TDBGridLineParamsKx::GetActualColorScheme() const {
    if (ColorScheme() != glcsDefaultKx) {
        return ColorScheme();
    }
    const TDBGridTitleParamsKx* Titles = FDBGrid != nullptr ? FDBGrid->TitleParams() : nullptr;
    if (Titles != nullptr && Titles->GetActualFillStyle() == cfstThemedKx) {
        return glcsThemedKx;
    }
    if (IsStyleServicesEnabled() || (FDBGrid != nullptr && FDBGrid->Flat())) {
        return glcsFlatKx;
    }
    return glcsClassicKx;
}

// The bright line is chosen only when the footer has no 3D look and its colour is clWindow. An
// unset footer colour counts as the grid's own, so a clWindow grid with a plain footer qualifies.
TColor TDBGridLineParamsKx::GetVertAreaContraVertColor() const {
    if (FDBGrid == nullptr) {
        return TDBAxisGridLineParamsKx::GetVertAreaContraVertColor();
    }
    const TDBGridFooterParamsKx* Footer = FDBGrid->FooterParams();
    const TColor FooterColor = Footer != nullptr ? Footer->GetColor() : FDBGrid->Color();
    if (!FDBGrid->OptionsKx().Contains(dghFooter3D) && FooterColor == clWindow) {
        return GetBrightColor();
    }
    return GetDarkColor();
}

// The contra boundary lines of the base grid are drawn for GridBoundaries as for the line options.
void TDBGridLineParamsKx::PutGridBoundaries(bool Value) {
    // The early return means the base options are touched only on a real change of the value.
    if (Value == GridBoundaries()) {
        return;
    }
    TDBAxisGridLineParamsKx::PutGridBoundaries(Value);
    if (FDBGrid == nullptr) {
        return;
    }
    const TDBGridOptions Options = FDBGrid->Options();
    // The data grid and its base class each have an option set. The qualified calls read and write
    // the base one, and the dg options are only consulted.
    TGridOptionsKx Base = FDBGrid->TCustomGridKx::Options();
    const auto Follow = [&](TGridOptionKx Option, bool On) {
        if (On) {
            Base.Include(Option);
        } else {
            Base.Exclude(Option);
        }
    };
    // Switching boundaries off doesn't always remove the line. With Value false and dgRowLines on,
    // the horizontal boundary option stays included, and the vertical one depends on dgColLines in
    // the same way.
    Follow(goContraHorzBoundaryLineKx, Value || Options.Contains(dgRowLines));
    Follow(goContraVertBoundaryLineKx, Value || Options.Contains(dgColLines));
    FDBGrid->TCustomGridKx::SetOptions(Base);
}

void TDBGridLineParamsKx::PutVertEmptySpaceStyle(TDrawEmptySpaceStyle Value) {
    // The old style must be read before the base class stores the new one, as the test below
    // compares the two.
    const TDrawEmptySpaceStyle Old = VertEmptySpaceStyle();
    TDBAxisGridLineParamsKx::PutVertEmptySpaceStyle(Value);
    // Only a move into or out of dessNonKx concerns the extended vertical lines. Going from
    // dessSolidKx to dessGradiendKx ends here, with the base class having done all the work.
    if (FDBGrid == nullptr || Value == Old || (Old != dessNonKx && Value != dessNonKx)) {
        return;
    }
    TDBGridKxOptions OptionsKx = FDBGrid->OptionsKx();
    if (Value == dessNonKx) {
        OptionsKx.Exclude(dghExtendVertLines);
    } else {
        OptionsKx.Include(dghExtendVertLines);
    }
    FDBGrid->SetOptionsKx(OptionsKx);
    TGridOptionsKx Base = FDBGrid->TCustomGridKx::Options();
    // The option is read back from the grid instead of being derived from Value, so the base flag
    // matches what the grid holds after SetOptionsKx.
    if (FDBGrid->OptionsKx().Contains(dghExtendVertLines)) {
        Base.Include(goExtendVertLinesKx);
    } else {
        Base.Exclude(goExtendVertLinesKx);
    }
    FDBGrid->TCustomGridKx::SetOptions(Base);
    FDBGrid->Invalidate();
}

// ---- TDBGridTitleParamsKx

const TClassRef& TDBGridTitleParamsKx::StaticClass() {
    using P = TDBGridTitleParamsKx;
    // Values that follow the grid while unset carry a Stored test, so they are written only once
    // they have been set explicitly. The font does the same through ParentFont: a font taken from
    // the grid is not written.
    static const TClassRef Ref = TClassBuilder<P>(u"TDBGridTitleParamsKx", &TPersistent::StaticClass())
                                     .BoolProp(u"BorderInFillStyle", &P::BorderInFillStyle, &P::SetBorderInFillStyle)
                                     .Default(false)
                                     .IntProp(u"Color", &P::Color, &P::SetColor)
                                     .Stored(&P::ColorStored)
                                     .EnumProp(u"FillStyle", &P::FillStyle, &P::SetFillStyle, FillStyleNames)
                                     .Default(cfstDefaultKx)
                                     .ClassProp<TFont>(u"Font", &P::Font, &P::SetFont)
                                     .Stored([](const P* Self) { return !Self->ParentFont(); })
                                     .IntProp(u"HorzLineColor", &P::HorzLineColor, &P::SetHorzLineColor)
                                     .Default(clDefault)
                                     .BoolProp(u"HorzLines", &P::HorzLines, &P::SetHorzLines)
                                     .Stored(&P::HorzLinesStored)
                                     .ClassProp<TImageList>(u"Images", &P::Images, &P::SetImages)
                                     .BoolProp(u"MultiTitle", &P::MultiTitle, &P::SetMultiTitle)
                                     .Default(false)
                                     .BoolProp(u"ParentFont", &P::ParentFont, &P::SetParentFont)
                                     .Default(true)
                                     .ClassProp<TPopupMenu>(u"PopupMenu", &P::PopupMenu, &P::SetPopupMenu)
                                     .IntProp(u"RowHeight", &P::RowHeight, &P::SetRowHeight)
                                     .Default(0)
                                     .IntProp(u"RowLines", &P::RowLines, &P::SetRowLines)
                                     .Default(0)
                                     .IntProp(u"SecondColor", &P::SecondColor, &P::SetSecondColor)
                                     .Stored(&P::SecondColorStored)
                                     .EnumProp(u"SortMarkerStyle", &P::SortMarkerStyle, &P::SetSortMarkerStyle,
                                               {u"smstDefaultKx", u"smstClassicKx", u"smst3DFrameKx", u"smstFrameKx",
                                                u"smstSolidKx", u"smstThemeDefinedKx"})
                                     .Stored(&P::SortMarkerStyleStored)
                                     .IntProp(u"VertLineColor", &P::VertLineColor, &P::SetVertLineColor)
                                     .Default(clDefault)
                                     .BoolProp(u"VertLines", &P::VertLines, &P::SetVertLines)
                                     .Stored(&P::VertLinesStored)
                                     .IntProp(u"VTitleMargin", &P::VTitleMargin, &P::SetVTitleMargin)
                                     .Default(10)
                                     .Build();
    return Ref;
}

TDBGridTitleParamsKx::TDBGridTitleParamsKx() = default;
TDBGridTitleParamsKx::~TDBGridTitleParamsKx() = default;

// Creates the owned font and image link, then takes over the grid's font if there is a grid. The
// grid pointer is only borrowed.
void TDBGridTitleParamsKx::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
    FFont.reset(New<TFont>());
    FImageChangeLink.reset(New<TChangeLink>());
    FImageChangeLink->OnChange = TNotifyEvent(this, &TDBGridTitleParamsKx::ImageListChanged);
    // FFont has to exist by now, since RefreshParentFont writes into it without a test. It also
    // reads the grid's font, so that must have been created before this object.
    RefreshParentFont();
    FFont->OnChange = TNotifyEvent(this, &TDBGridTitleParamsKx::FontChanged);
}

void TDBGridTitleParamsKx::Destroy() {
    // Images() tests the link for null, so after this line it reports no list instead of following
    // a dead pointer.
    FImageChangeLink.reset(); // leaves the image list's links
    FFont.reset();
    TPersistent::Destroy();
}

// Copies through the setters, so each real change repaints or lays out the grid by itself. Options
// the source never set are copied as unset and then follow the target's grid.
void TDBGridTitleParamsKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBGridTitleParamsKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetBorderInFillStyle(Src->BorderInFillStyle());
    if (Src->ColorStored()) {
        SetColor(Src->Color());
    } else {
        SetColorStored(false);
    }
    SetFillStyle(Src->FillStyle());
    SetHorzLineColor(Src->HorzLineColor());
    if (Src->HorzLinesStored()) {
        SetHorzLines(Src->HorzLines());
    } else {
        SetHorzLinesStored(false);
    }
    // The image list itself is shared, not duplicated: this object registers its own link with the
    // same list. The popup menu is taken over by pointer in the same way.
    SetImages(Src->Images());
    SetMultiTitle(Src->MultiTitle());
    SetPopupMenu(Src->PopupMenu());
    SetRowHeight(Src->RowHeight());
    SetRowLines(Src->RowLines());
    if (Src->SecondColorStored()) {
        SetSecondColor(Src->SecondColor());
    } else {
        SetSecondColorStored(false);
    }
    if (Src->SortMarkerStyleStored()) {
        SetSortMarkerStyle(Src->SortMarkerStyle());
    } else {
        SetSortMarkerStyleStored(false);
    }
    SetVertLineColor(Src->VertLineColor());
    if (Src->VertLinesStored()) {
        SetVertLines(Src->VertLines());
    } else {
        SetVertLinesStored(false);
    }
    SetVTitleMargin(Src->VTitleMargin());
    // A source that follows its grid makes the target follow its own grid; the source's font is
    // not copied. In the other case SetFont ends in FontChanged, which clears the target's
    // ParentFont unless its grid is loading.
    if (Src->ParentFont()) {
        SetParentFont(true);
    } else {
        SetFont(Src->Font());
    }
}

// For changes that affect only looks. Values that alter title measurements go through Relayout
// instead.
void TDBGridTitleParamsKx::Repaint() {
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

// For values that enter into the title's size or structure, such as row height, margin, images or
// multi-level titles.
void TDBGridTitleParamsKx::Relayout() {
    if (FGrid != nullptr) {
        FGrid->LayoutChangedNotify();
    }
}

// Line switches change the title heights only where multi-level titles measure them.
void TDBGridTitleParamsKx::LinesChanged() {
    if (FGrid != nullptr && FGrid->IsUseMultiTitle()) {
        Relayout();
        return;
    }
    Repaint();
}

void TDBGridTitleParamsKx::SetBorderInFillStyle(bool Value) {
    if (Value == FBorderInFillStyle) {
        return;
    }
    FBorderInFillStyle = Value;
    Relayout();
}

TColor TDBGridTitleParamsKx::DefaultColor() const {
    return FGrid != nullptr ? FGrid->FixedColor() : clBtnFace;
}

// Until a colour is set, each call asks the grid again, so a later change of FixedColor shows up
// without any notification.
TColor TDBGridTitleParamsKx::Color() const {
    return FColorStored ? FColor : DefaultColor();
}

void TDBGridTitleParamsKx::SetColor(TColor Value) {
    // Equality alone is not enough to return. Setting a colour that equals the current default
    // must still mark it as stored, or it would go on changing with the grid's FixedColor.
    if (FColorStored && Value == FColor) {
        return;
    }
    FColorStored = true;
    FColor = Value;
    Repaint();
}

void TDBGridTitleParamsKx::SetColorStored(bool Value) {
    if (Value == FColorStored) {
        return;
    }
    FColorStored = Value;
    // The default is loaded in both directions. Switching the flag on freezes the present default
    // as the title's own colour; switching it off makes Color() ignore the field.
    FColor = DefaultColor();
    Repaint();
}

void TDBGridTitleParamsKx::SetFillStyle(TGridCellFillStyleKx Value) {
    if (Value == FFillStyle) {
        return;
    }
    FFillStyle = Value;
    Repaint();
}

// Null is ignored. The clearing of ParentFont and the new layout are not done here but in
// FontChanged, which the font's change event calls.
void TDBGridTitleParamsKx::SetFont(const TFont* Value) {
    if (Value != nullptr) {
        FFont->Assign(Value);
    }
}

void TDBGridTitleParamsKx::SetHorzLineColor(TColor Value) {
    if (Value == FHorzLineColor) {
        return;
    }
    FHorzLineColor = Value;
    Repaint();
}

// An explicit value wins; otherwise dgRowLines of the grid decides, and without a grid there are
// no lines.
bool TDBGridTitleParamsKx::HorzLines() const {
    if (FHorzLinesStored) {
        return FHorzLines;
    }
    return FGrid != nullptr && FGrid->Options().Contains(dgRowLines);
}

void TDBGridTitleParamsKx::SetHorzLines(bool Value) {
    // As with the colour, giving the value that happens to be in force still stores it, which cuts
    // the tie to dgRowLines.
    if (FHorzLinesStored && Value == FHorzLines) {
        return;
    }
    FHorzLinesStored = true;
    FHorzLines = Value;
    LinesChanged();
}

void TDBGridTitleParamsKx::SetHorzLinesStored(bool Value) {
    if (Value == FHorzLinesStored) {
        return;
    }
    // The flag is cleared first so that HorzLines() answers with the grid's default and not the
    // old field. That default is then kept, and only afterwards does the flag take its new value.
    // In another order the old setting would come back.
    FHorzLinesStored = false;
    FHorzLines = HorzLines();
    FHorzLinesStored = Value;
    LinesChanged();
}

// There is no separate field for the list: the change link's Sender is the record of it.
// Registering or removing the link is therefore what sets or clears this property.
TImageList* TDBGridTitleParamsKx::Images() const {
    return FImageChangeLink != nullptr ? FImageChangeLink->Sender() : nullptr;
}

void TDBGridTitleParamsKx::SetImages(TImageList* Value) {
    TImageList* Old = Images();
    if (Value == Old) {
        return;
    }
    // The single link serves one list at a time, so it leaves the old list before it joins the new
    // one.
    if (Old != nullptr) {
        Old->UnRegisterChanges(FImageChangeLink.get());
    }
    if (Value != nullptr) {
        Value->RegisterChanges(FImageChangeLink.get());
        if (FGrid != nullptr) {
            // This object is not a component, so the grid is named as the one to be told when the
            // list is destroyed. ImagesRemoved is the method that then drops the link.
            Value->FreeNotification(FGrid);
        }
    }
    Relayout();
}

// Does nothing unless the removed list is the one in use, so a notice about a previously assigned
// list changes nothing. The null test matters because Images() is null too when none is set.
void TDBGridTitleParamsKx::ImagesRemoved(const TImageList* List) {
    if (List != nullptr && List == Images()) {
        SetImages(nullptr);
    }
}

// The pictures changed but the list is the same, so a repaint is enough here, whereas swapping the
// list in SetImages asks for a new layout.
void TDBGridTitleParamsKx::ImageListChanged(TObject* Sender) {
    if (Sender != nullptr && Sender == Images()) {
        Repaint();
    }
}

void TDBGridTitleParamsKx::SetMultiTitle(bool Value) {
    if (Value == FMultiTitle) {
        return;
    }
    FMultiTitle = Value;
    Relayout();
}

// Switching on copies the grid's font at once. Switching off copies nothing, so the titles keep
// the font they had, now as their own.
void TDBGridTitleParamsKx::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    RefreshParentFont();
    Repaint();
}

// Runs without the change handler, so it neither clears ParentFont nor tells the grid. A caller
// has to see to the repaint or layout itself. With ParentFont off it does nothing.
void TDBGridTitleParamsKx::RefreshParentFont() {
    if (FParentFont && FGrid != nullptr) {
        CopyParamsFontQuietly(*FFont, *FGrid->Font());
    }
}

void TDBGridTitleParamsKx::FontChanged(TObject*) {
    // While the grid loads, the font's properties arrive one at a time. Returning here leaves the
    // flag to the ParentFont property and avoids a layout for each of them.
    if (GridLoading(FGrid)) {
        return;
    }
    // Any direct change to the font makes it the titles' own. The layout follows only if titles
    // are shown, as hidden ones take no room.
    FParentFont = false;
    if (FGrid != nullptr && FGrid->Options().Contains(dgTitles)) {
        Relayout();
    }
}

// The menu is not owned. The grid is registered for notice of its destruction, and nothing is
// repainted because the menu isn't part of the picture.
void TDBGridTitleParamsKx::SetPopupMenu(TPopupMenu* Value) {
    if (Value == FPopupMenu) {
        return;
    }
    FPopupMenu = Value;
    if (FPopupMenu != nullptr && FGrid != nullptr) {
        FPopupMenu->FreeNotification(FGrid);
    }
}

void TDBGridTitleParamsKx::SetRowHeight(int Value) {
    // Clamping comes before the comparison, so an out-of-range value that clamps to the current
    // height counts as no change and causes no layout.
    Value = ClampRowExtent(Value);
    if (Value == FRowHeight) {
        return;
    }
    FRowHeight = Value;
    Relayout();
}

void TDBGridTitleParamsKx::SetRowLines(int Value) {
    Value = ClampRowExtent(Value);
    if (Value == FRowLines) {
        return;
    }
    FRowLines = Value;
    Relayout();
}

// The second colour falls back on the grid's data background, where the first colour falls back on
// FixedColor.
TColor TDBGridTitleParamsKx::DefaultSecondColor() const {
    return FGrid != nullptr ? FGrid->Color() : clWindow;
}

TColor TDBGridTitleParamsKx::SecondColor() const {
    return FSecondColorStored ? FSecondColor : DefaultSecondColor();
}

void TDBGridTitleParamsKx::SetSecondColor(TColor Value) {
    if (FSecondColorStored && Value == FSecondColor) {
        return;
    }
    FSecondColorStored = true;
    FSecondColor = Value;
    Repaint();
}

// Works as SetColorStored does: switching on keeps the default of this moment, and switching off
// returns to following the grid's Color.
void TDBGridTitleParamsKx::SetSecondColorStored(bool Value) {
    if (Value == FSecondColorStored) {
        return;
    }
    FSecondColorStored = Value;
    FSecondColor = DefaultSecondColor();
    Repaint();
}

// The unset marker style comes from the grid's style object. With no grid or no style object it is
// smstDefaultKx.
TSortMarkerStyleKx TDBGridTitleParamsKx::DefaultSortMarkerStyle() const {
    return FGrid != nullptr && FGrid->Style() != nullptr ? FGrid->Style()->SortMarkerStyle() : smstDefaultKx;
}

TSortMarkerStyleKx TDBGridTitleParamsKx::SortMarkerStyle() const {
    return FSortMarkerStyleStored ? FSortMarkerStyle : DefaultSortMarkerStyle();
}

// Naming the style already in force still stores it, and later changes in the style object then no
// longer reach this grid's titles.
void TDBGridTitleParamsKx::SetSortMarkerStyle(TSortMarkerStyleKx Value) {
    if (FSortMarkerStyleStored && Value == FSortMarkerStyle) {
        return;
    }
    FSortMarkerStyleStored = true;
    FSortMarkerStyle = Value;
    Repaint();
}

void TDBGridTitleParamsKx::SetSortMarkerStyleStored(bool Value) {
    if (Value == FSortMarkerStyleStored) {
        return;
    }
    FSortMarkerStyleStored = Value;
    FSortMarkerStyle = DefaultSortMarkerStyle();
    Repaint();
}

void TDBGridTitleParamsKx::SetVertLineColor(TColor Value) {
    if (Value == FVertLineColor) {
        return;
    }
    FVertLineColor = Value;
    Repaint();
}

// The vertical counterpart of HorzLines, tied to dgColLines while unset.
bool TDBGridTitleParamsKx::VertLines() const {
    if (FVertLinesStored) {
        return FVertLines;
    }
    return FGrid != nullptr && FGrid->Options().Contains(dgColLines);
}

void TDBGridTitleParamsKx::SetVertLines(bool Value) {
    if (FVertLinesStored && Value == FVertLines) {
        return;
    }
    FVertLinesStored = true;
    FVertLines = Value;
    LinesChanged();
}

void TDBGridTitleParamsKx::SetVertLinesStored(bool Value) {
    if (Value == FVertLinesStored) {
        return;
    }
    // The same order as in SetHorzLinesStored: with the flag down, VertLines() gives the grid's
    // value, which is saved before the flag takes its new state.
    FVertLinesStored = false;
    FVertLines = VertLines();
    FVertLinesStored = Value;
    LinesChanged();
}

void TDBGridTitleParamsKx::SetVTitleMargin(int Value) {
    if (Value == FVTitleMargin) {
        return;
    }
    FVTitleMargin = Value;
    Relayout();
}

// Both directions start from the same dark colour of the grid's lines, or clGray if the grid or
// its line settings are absent.
TColor TDBGridTitleParamsKx::DefaultHorzLineColor() const {
    return GridDarkLineColor(FGrid);
}

TColor TDBGridTitleParamsKx::DefaultVertLineColor() const {
    return GridDarkLineColor(FGrid);
}

// clDefault is replaced only at the moment of reading. The field keeps it, so the titles go on
// following the grid's line colour.
TColor TDBGridTitleParamsKx::GetHorzLineColor() const {
    return FHorzLineColor == clDefault ? DefaultHorzLineColor() : FHorzLineColor;
}

TColor TDBGridTitleParamsKx::GetVertLineColor() const {
    return FVertLineColor == clDefault ? DefaultVertLineColor() : FVertLineColor;
}

// The false means that a themed fill doesn't survive without style services. GetActualColorScheme
// of the line settings also reads this result, so a change here can alter the colours of the
// grid's lines.
TGridCellFillStyleKx TDBGridTitleParamsKx::GetActualFillStyle() const {
    return FixedAreaFillStyle(FGrid, FFillStyle, false);
}

// ---- TDBGridIndicatorParamsKx

const TClassRef& TDBGridIndicatorParamsKx::StaticClass() {
    using P = TDBGridIndicatorParamsKx;
    // Color and the two line switches are written only when set explicitly; the remaining
    // properties compare with a fixed default.
    static const TClassRef Ref = TClassBuilder<P>(u"TDBGridIndicatorParamsKx", &TPersistent::StaticClass())
                                     .IntProp(u"Color", &P::Color, &P::SetColor)
                                     .Stored(&P::ColorStored)
                                     .EnumProp(u"FillStyle", &P::FillStyle, &P::SetFillStyle, FillStyleNames)
                                     .Default(cfstDefaultKx)
                                     .IntProp(u"HorzLineColor", &P::HorzLineColor, &P::SetHorzLineColor)
                                     .Default(clDefault)
                                     .BoolProp(u"HorzLines", &P::HorzLines, &P::SetHorzLines)
                                     .Stored(&P::HorzLinesStored)
                                     .IntProp(u"RecNoShowStep", &P::RecNoShowStep, &P::SetRecNoShowStep)
                                     .Default(1)
                                     .IntProp(u"VertLineColor", &P::VertLineColor, &P::SetVertLineColor)
                                     .Default(clDefault)
                                     .BoolProp(u"VertLines", &P::VertLines, &P::SetVertLines)
                                     .Stored(&P::VertLinesStored)
                                     .Build();
    return Ref;
}

// Only borrows the grid and creates nothing of its own, so this class needs no clean-up like that
// of the titles.
void TDBGridIndicatorParamsKx::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
}

// Colour and line switches keep their unset state when copied, so an indicator that follows its
// grid will follow the target's grid afterwards.
void TDBGridIndicatorParamsKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBGridIndicatorParamsKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (Src->ColorStored()) {
        SetColor(Src->Color());
    } else {
        SetColorStored(false);
    }
    SetFillStyle(Src->FillStyle());
    SetHorzLineColor(Src->HorzLineColor());
    if (Src->HorzLinesStored()) {
        SetHorzLines(Src->HorzLines());
    } else {
        SetHorzLinesStored(false);
    }
    SetRecNoShowStep(Src->RecNoShowStep());
    SetVertLineColor(Src->VertLineColor());
    if (Src->VertLinesStored()) {
        SetVertLines(Src->VertLines());
    } else {
        SetVertLinesStored(false);
    }
}

// Every setter of the indicator ends here: none of its values changes a size, so a new layout is
// not requested. A detached object stores the value and stops.
void TDBGridIndicatorParamsKx::Repaint() {
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

TColor TDBGridIndicatorParamsKx::DefaultColor() const {
    return FGrid != nullptr ? FGrid->FixedColor() : clBtnFace;
}

TColor TDBGridIndicatorParamsKx::Color() const {
    return FColorStored ? FColor : DefaultColor();
}

void TDBGridIndicatorParamsKx::SetColor(TColor Value) {
    // The colour in force may be the default, so the flag is tested along with the value.
    // Otherwise asking for that same colour would not pin it.
    if (FColorStored && Value == FColor) {
        return;
    }
    FColorStored = true;
    FColor = Value;
    Repaint();
}

void TDBGridIndicatorParamsKx::SetColorStored(bool Value) {
    if (Value == FColorStored) {
        return;
    }
    FColorStored = Value;
    // Going to stored turns the grid's present FixedColor into the indicator's own colour. Going
    // back leaves the field unused until it is set again.
    FColor = DefaultColor();
    Repaint();
}

void TDBGridIndicatorParamsKx::SetFillStyle(TGridCellFillStyleKx Value) {
    if (Value == FFillStyle) {
        return;
    }
    FFillStyle = Value;
    Repaint();
}

void TDBGridIndicatorParamsKx::SetHorzLineColor(TColor Value) {
    if (Value == FHorzLineColor) {
        return;
    }
    FHorzLineColor = Value;
    Repaint();
}

bool TDBGridIndicatorParamsKx::HorzLines() const {
    if (FHorzLinesStored) {
        return FHorzLines;
    }
    return FGrid != nullptr && FGrid->Options().Contains(dgRowLines);
}

// Unlike the titles' version, this doesn't ask for a layout, even when multi-level titles are in
// use.
void TDBGridIndicatorParamsKx::SetHorzLines(bool Value) {
    if (FHorzLinesStored && Value == FHorzLines) {
        return;
    }
    FHorzLinesStored = true;
    FHorzLines = Value;
    Repaint();
}

void TDBGridIndicatorParamsKx::SetHorzLinesStored(bool Value) {
    if (Value == FHorzLinesStored) {
        return;
    }
    // While the flag is down, HorzLines() reads dgRowLines. Setting stored to true with that
    // option on therefore leaves an explicit true behind, which stays when the option is later
    // removed.
    FHorzLinesStored = false;
    FHorzLines = HorzLines();
    FHorzLinesStored = Value;
    Repaint();
}

void TDBGridIndicatorParamsKx::SetRecNoShowStep(int Value) {
    if (Value == FRecNoShowStep) {
        return;
    }
    FRecNoShowStep = Value;
    Repaint();
}

void TDBGridIndicatorParamsKx::SetVertLineColor(TColor Value) {
    if (Value == FVertLineColor) {
        return;
    }
    FVertLineColor = Value;
    Repaint();
}

// Follows dgColLines until SetVertLines or SetVertLinesStored gives the indicator a value of its
// own.
bool TDBGridIndicatorParamsKx::VertLines() const {
    if (FVertLinesStored) {
        return FVertLines;
    }
    return FGrid != nullptr && FGrid->Options().Contains(dgColLines);
}

void TDBGridIndicatorParamsKx::SetVertLines(bool Value) {
    if (FVertLinesStored && Value == FVertLines) {
        return;
    }
    FVertLinesStored = true;
    FVertLines = Value;
    Repaint();
}

void TDBGridIndicatorParamsKx::SetVertLinesStored(bool Value) {
    if (Value == FVertLinesStored) {
        return;
    }
    // Must come before the call to VertLines(), which would otherwise hand back the old field
    // instead of the grid's option.
    FVertLinesStored = false;
    FVertLines = VertLines();
    FVertLinesStored = Value;
    Repaint();
}

TColor TDBGridIndicatorParamsKx::DefaultHorzLineColor() const {
    return GridDarkLineColor(FGrid);
}

TColor TDBGridIndicatorParamsKx::DefaultVertLineColor() const {
    return GridDarkLineColor(FGrid);
}

// Resolves clDefault to the grid's dark line colour at each call, so the drawing side never has to
// deal with the placeholder itself.
TColor TDBGridIndicatorParamsKx::GetHorzLineColor() const {
    return FHorzLineColor == clDefault ? DefaultHorzLineColor() : FHorzLineColor;
}

TColor TDBGridIndicatorParamsKx::GetVertLineColor() const {
    return FVertLineColor == clDefault ? DefaultVertLineColor() : FVertLineColor;
}

// The true lets an explicit themed fill stand without style services, where the titles would
// change to gradient or solid. The other fills resolve as they do for titles.
TGridCellFillStyleKx TDBGridIndicatorParamsKx::GetActualFillStyle() const {
    return FixedAreaFillStyle(FGrid, FFillStyle, true);
}

// ---- TDBGridFooterParamsKx

const TClassRef& TDBGridFooterParamsKx::StaticClass() {
    using P = TDBGridFooterParamsKx;
    // Color has a fixed default here instead of a stored flag: clDefault itself says that the
    // footer takes the grid's colour. The font is written only while ParentFont is off.
    static const TClassRef Ref = TClassBuilder<P>(u"TDBGridFooterParamsKx", &TPersistent::StaticClass())
                                     .IntProp(u"Color", &P::Color, &P::SetColor)
                                     .Default(clDefault)
                                     .EnumProp(u"FillStyle", &P::FillStyle, &P::SetFillStyle, FillStyleNames)
                                     .Default(cfstDefaultKx)
                                     .ClassProp<TFont>(u"Font", &P::Font, &P::SetFont)
                                     .Stored([](const P* Self) { return !Self->ParentFont(); })
                                     .IntProp(u"HorzLineColor", &P::HorzLineColor, &P::SetHorzLineColor)
                                     .Default(clDefault)
                                     .BoolProp(u"HorzLines", &P::HorzLines, &P::SetHorzLines)
                                     .Stored(&P::HorzLinesStored)
                                     .BoolProp(u"ParentFont", &P::ParentFont, &P::SetParentFont)
                                     .Default(true)
                                     .IntProp(u"RowHeight", &P::RowHeight, &P::SetRowHeight)
                                     .Default(0)
                                     .IntProp(u"RowLines", &P::RowLines, &P::SetRowLines)
                                     .Default(0)
                                     .IntProp(u"VertLineColor", &P::VertLineColor, &P::SetVertLineColor)
                                     .Default(clDefault)
                                     .BoolProp(u"VertLines", &P::VertLines, &P::SetVertLines)
                                     .Stored(&P::VertLinesStored)
                                     .Build();
    return Ref;
}

void TDBGridFooterParamsKx::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
    FFont.reset(New<TFont>());
    // Needs FFont from the line above and a grid whose font already exists. Without a grid the
    // footer keeps a plain new font.
    RefreshParentFont();
    FFont->OnChange = TNotifyEvent(this, &TDBGridFooterParamsKx::FontChanged);
}

void TDBGridFooterParamsKx::Destroy() {
    FFont.reset();
    TPersistent::Destroy();
}

// The colours are copied as they stand, clDefault included, so an unset footer colour resolves
// against the target's grid and not the source's.
void TDBGridFooterParamsKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBGridFooterParamsKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetColor(Src->Color());
    SetFillStyle(Src->FillStyle());
    SetHorzLineColor(Src->HorzLineColor());
    SetVertLineColor(Src->VertLineColor());
    if (Src->HorzLinesStored()) {
        SetHorzLines(Src->HorzLines());
    } else {
        SetHorzLinesStored(false);
    }
    if (Src->VertLinesStored()) {
        SetVertLines(Src->VertLines());
    } else {
        SetVertLinesStored(false);
    }
    SetRowHeight(Src->RowHeight());
    SetRowLines(Src->RowLines());
    // With ParentFont the source's font is passed over and the target uses its own grid's.
    // Otherwise the copied font reaches FontChanged, which turns ParentFont off outside loading.
    if (Src->ParentFont()) {
        SetParentFont(true);
    } else {
        SetFont(Src->Font());
    }
}

void TDBGridFooterParamsKx::Repaint() {
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

void TDBGridFooterParamsKx::SetColor(TColor Value) {
    if (Value == FColor) {
        return;
    }
    FColor = Value;
    Repaint();
}

void TDBGridFooterParamsKx::SetFillStyle(TGridCellFillStyleKx Value) {
    if (Value == FFillStyle) {
        return;
    }
    FFillStyle = Value;
    Repaint();
}

void TDBGridFooterParamsKx::SetFont(const TFont* Value) {
    if (Value != nullptr) {
        FFont->Assign(Value);
    }
}

// Turning it on replaces the footer's font with the grid's at once. Turning it off only cuts the
// tie and keeps the current look.
void TDBGridFooterParamsKx::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    RefreshParentFont();
    Repaint();
}

// The grid's font is copied with the handler detached, so FontChanged doesn't take the copy for a
// change made by the user of the grid.
void TDBGridFooterParamsKx::RefreshParentFont() {
    if (FParentFont && FGrid != nullptr) {
        CopyParamsFontQuietly(*FFont, *FGrid->Font());
    }
}

// A font set directly becomes the footer's own and may need another row height, hence a layout and
// not just a repaint. Loading is left out, so the streamed ParentFont stays as read.
void TDBGridFooterParamsKx::FontChanged(TObject*) {
    if (GridLoading(FGrid)) {
        return;
    }
    FParentFont = false;
    if (FGrid != nullptr) {
        FGrid->LayoutChangedNotify();
    }
}

void TDBGridFooterParamsKx::SetHorzLineColor(TColor Value) {
    if (Value == FHorzLineColor) {
        return;
    }
    FHorzLineColor = Value;
    Repaint();
}

void TDBGridFooterParamsKx::SetVertLineColor(TColor Value) {
    if (Value == FVertLineColor) {
        return;
    }
    FVertLineColor = Value;
    Repaint();
}

bool TDBGridFooterParamsKx::HorzLines() const {
    if (FHorzLinesStored) {
        return FHorzLines;
    }
    return FGrid != nullptr && FGrid->Options().Contains(dgRowLines);
}

void TDBGridFooterParamsKx::SetHorzLines(bool Value) {
    // An unset switch that already shows this value still has to be stored, so both parts of the
    // test are needed.
    if (FHorzLinesStored && Value == FHorzLines) {
        return;
    }
    FHorzLinesStored = true;
    FHorzLines = Value;
    Repaint();
}

void TDBGridFooterParamsKx::SetHorzLinesStored(bool Value) {
    if (Value == FHorzLinesStored) {
        return;
    }
    // Lowering the flag makes HorzLines() report dgRowLines; that answer is saved before the new
    // state is written. With the new state set first, a switch to true would keep whatever the
    // field held before.
    FHorzLinesStored = false;
    FHorzLines = HorzLines();
    FHorzLinesStored = Value;
    Repaint();
}

// Unset vertical footer lines follow dgColLines, just as the data columns' own default does.
bool TDBGridFooterParamsKx::VertLines() const {
    if (FVertLinesStored) {
        return FVertLines;
    }
    return FGrid != nullptr && FGrid->Options().Contains(dgColLines);
}

void TDBGridFooterParamsKx::SetVertLines(bool Value) {
    if (FVertLinesStored && Value == FVertLines) {
        return;
    }
    FVertLinesStored = true;
    FVertLines = Value;
    Repaint();
}

void TDBGridFooterParamsKx::SetVertLinesStored(bool Value) {
    if (Value == FVertLinesStored) {
        return;
    }
    // The field is filled from the grid's option in this brief unset state, whichever way the flag
    // is going.
    FVertLinesStored = false;
    FVertLines = VertLines();
    FVertLinesStored = Value;
    Repaint();
}

void TDBGridFooterParamsKx::SetRowHeight(int Value) {
    // The limited value is the one compared and kept, so repeated out-of-range input leads to one
    // layout at most.
    Value = ClampRowExtent(Value);
    if (Value == FRowHeight) {
        return;
    }
    FRowHeight = Value;
    if (FGrid != nullptr) {
        FGrid->LayoutChangedNotify();
    }
}

void TDBGridFooterParamsKx::SetRowLines(int Value) {
    Value = ClampRowExtent(Value);
    if (Value == FRowLines) {
        return;
    }
    FRowLines = Value;
    if (FGrid != nullptr) {
        FGrid->LayoutChangedNotify();
    }
}

// Footer rows continue the data rows, so unset footer lines take the data lines' colours: the
// classic look's dark fixed-area line would box every footer cell in black.
TColor TDBGridFooterParamsKx::DefaultHorzLineColor() const {
    // Without a grid or its line settings there are no data lines to match, and clSilver stands
    // in.
    const TDBAxisGridLineParamsKx* Lines = GridLines(FGrid);
    return Lines != nullptr ? Lines->ActualDataHorzColor() : clSilver;
}

TColor TDBGridFooterParamsKx::DefaultVertLineColor() const {
    const TDBAxisGridLineParamsKx* Lines = GridLines(FGrid);
    return Lines != nullptr ? Lines->ActualDataVertColor() : clSilver;
}

TColor TDBGridFooterParamsKx::GetHorzLineColor() const {
    return FHorzLineColor == clDefault ? DefaultHorzLineColor() : FHorzLineColor;
}

TColor TDBGridFooterParamsKx::GetVertLineColor() const {
    return FVertLineColor == clDefault ? DefaultVertLineColor() : FVertLineColor;
}

// Gives the real background for an unset colour: the grid's, or clWindow without a grid. The line
// settings use it too when they choose between bright and dark for the contra line.
TColor TDBGridFooterParamsKx::GetColor() const {
    if (FColor != clDefault) {
        return FColor;
    }
    return FGrid != nullptr ? FGrid->Color() : clWindow;
}

// Follows dghFooter3D instead of dghFixed3D, and keeps an explicit themed or solid fill whether or
// not style services run. Only an explicit gradient is reduced to solid, when neither style
// services nor the style object permit it.
TGridCellFillStyleKx TDBGridFooterParamsKx::GetActualFillStyle() const {
    const bool Styles = IsStyleServicesEnabled();
    if (FFillStyle == cfstDefaultKx) {
        // For an unset fill, a 3D footer with styles running is a gradient on a Flat grid and
        // themed otherwise. If either condition is missing the footer is solid.
        if (FGrid != nullptr && FGrid->OptionsKx().Contains(dghFooter3D) && Styles) {
            return FGrid->Flat() ? cfstGradientKx : cfstThemedKx;
        }
        return cfstSolidKx;
    }
    if (FFillStyle == cfstGradientKx && !Styles && !GradientsWithoutStyles(FGrid)) {
        return cfstSolidKx;
    }
    return FFillStyle;
}

// ---- TGridEmptyDataInfoKx

const TClassRef& TGridEmptyDataInfoKx::StaticClass() {
    using P = TGridEmptyDataInfoKx;
    // Text has neither a default nor a Stored test here. The font is written only when it no
    // longer follows the grid.
    static const TClassRef Ref = TClassBuilder<P>(u"TGridEmptyDataInfoKx", &TPersistent::StaticClass())
                                     .BoolProp(u"Active", &P::Active, &P::SetActive)
                                     .Default(false)
                                     .ClassProp<TFont>(u"Font", &P::Font, &P::SetFont)
                                     .Stored([](const P* Self) { return !Self->ParentFont(); })
                                     .BoolProp(u"ParentFont", &P::ParentFont, &P::SetParentFont)
                                     .Default(true)
                                     .StrProp(u"Text", &P::Text, &P::SetText)
                                     .Build();
    return Ref;
}

void TGridEmptyDataInfoKx::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
    FFont.reset(New<TFont>());
    if (FGrid != nullptr) {
        // The whole font is copied once, style included. Later refreshes take over only part of
        // it.
        FFont->Assign(FGrid->Font());
    }
    FFont->SetColor(clGray);
    // Attached last, because the copy and the grey colour above would otherwise reach FontChanged
    // and clear ParentFont while the object is still being set up.
    FFont->OnChange = TNotifyEvent(this, &TGridEmptyDataInfoKx::FontChanged);
}

void TGridEmptyDataInfoKx::Destroy() {
    FFont.reset();
    TPersistent::Destroy();
}

void TGridEmptyDataInfoKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TGridEmptyDataInfoKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetActive(Src->Active());
    SetText(Src->Text());
    // Following the grid is passed on as a setting, so the source's own text colour isn't copied
    // in that case. A font that stands by itself is copied in full.
    if (Src->ParentFont()) {
        SetParentFont(true);
    } else {
        SetFont(Src->Font());
    }
}

// The text is only painted, so showing or hiding it needs a repaint and no layout. An unchanged
// value costs nothing.
void TGridEmptyDataInfoKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

void TGridEmptyDataInfoKx::SetFont(const TFont* Value) {
    if (Value != nullptr) {
        FFont->Assign(Value);
    }
}

// Switching on brings back only the properties RefreshDefaultFont copies. A colour or style given
// to the font before stays in place.
void TGridEmptyDataInfoKx::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    RefreshDefaultFont();
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

void TGridEmptyDataInfoKx::SetText(const String& Value) {
    if (Value == FText) {
        return;
    }
    FText = Value;
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

// Takes height, name and character set from the grid and leaves colour and style alone, so the
// grey set in Create outlasts a change of the grid's font.
void TGridEmptyDataInfoKx::RefreshDefaultFont() {
    if (!FParentFont || FGrid == nullptr) {
        return;
    }
    const TFont* GridFont = FGrid->Font();
    const TNotifyEvent Saved = FFont->OnChange;
    // Each of the three setters below can fire the change event, and the first one would already
    // clear ParentFont. The scope guard puts the handler back even if one of them throws.
    FFont->OnChange = nullptr;
    const TScopeExit Restore([&] { FFont->OnChange = Saved; });
    FFont->SetHeight(GridFont->Height());
    FFont->SetName(GridFont->Name());
    FFont->SetCharset(GridFont->Charset());
}

void TGridEmptyDataInfoKx::FontChanged(TObject*) {
    // Fonts read during loading don't count as a choice against the grid's font, so the flag and
    // the screen are left alone.
    if (GridLoading(FGrid)) {
        return;
    }
    FParentFont = false;
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

// ---- TGridTreeViewParamsKx

const TClassRef& TGridTreeViewParamsKx::StaticClass() {
    using P = TGridTreeViewParamsKx;
    static const TClassRef Ref =
        TClassBuilder<P>(u"TGridTreeViewParamsKx", &TPersistent::StaticClass())
            .EnumProp(u"GlyphStyle", &P::GlyphStyle, &P::SetGlyphStyle,
                      {u"tvgsDefaultKx", u"tvgsClassicKx", u"tvgsThemedKx", u"tvgsExplorerThemedKx"})
            .Default(tvgsDefaultKx)
            .BoolProp(u"ShowTreeLines", &P::ShowTreeLines, &P::SetShowTreeLines)
            .Default(true)
            .Build();
    return Ref;
}

void TGridTreeViewParamsKx::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
}

// Both settings are plain values. A glyph style left at default is copied as default and is
// resolved later for the target's grid.
void TGridTreeViewParamsKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TGridTreeViewParamsKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetGlyphStyle(Src->GlyphStyle());
    SetShowTreeLines(Src->ShowTreeLines());
}

void TGridTreeViewParamsKx::SetGlyphStyle(TTreeViewGlyphStyleKx Value) {
    if (Value == FGlyphStyle) {
        return;
    }
    FGlyphStyle = Value;
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

// Switching lines off doesn't change the width of the tree area, which depends on the node level
// alone, so a repaint is enough.
void TGridTreeViewParamsKx::SetShowTreeLines(bool Value) {
    if (Value == FShowTreeLines) {
        return;
    }
    FShowTreeLines = Value;
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

// An explicit style wins, then the grid's style object decides, and only without one do style
// services choose between themed and classic. DrawMemTreeElements asks for this once per call.
TTreeViewGlyphStyleKx TGridTreeViewParamsKx::GetActualGlyphStyle() const {
    if (FGlyphStyle != tvgsDefaultKx) {
        return FGlyphStyle;
    }
    if (FGrid != nullptr && FGrid->Style() != nullptr) {
        return FGrid->Style()->GetActualTreeGlyphStyle();
    }
    return IsStyleServicesEnabled() ? tvgsThemedKx : tvgsClassicKx;
}

// ---- TDBGridDrawTitleCellParamsKx

const TClassRef& TDBGridDrawTitleCellParamsKx::StaticClass() {
    // Registers the class without any properties, unlike the settings classes above, so only its
    // name and its base class are given.
    static const TClassRef Ref =
        MakeClassRef<TDBGridDrawTitleCellParamsKx>(u"TDBGridDrawTitleCellParamsKx", &TPersistent::StaticClass());
    return Ref;
}

// The object owns its font, so code that fills in the parameters for a title cell can change it
// without touching the title's or the grid's font.
void TDBGridDrawTitleCellParamsKx::Create() {
    TPersistent::Create();
    Font.reset(New<TFont>());
}

void TDBGridDrawTitleCellParamsKx::Destroy() {
    // The font is released before the base class finishes its own clean-up, the reverse of the
    // order in Create.
    Font.reset();
    TPersistent::Destroy();
}

} // namespace kx
