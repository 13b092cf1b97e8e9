/*
 * Supplies what an axis grid falls back on when nothing more specific is set, and the default
 * behaviour of its edit buttons. The settings objects for titles, lines and borders pair many
 * values with a flag: once set, the own value counts, until then the grid or a computed default
 * does, and setters tell the grid to repaint or lay out again. Default button actions go from the
 * grid to one shared center object, which picks the picture or the text branch by the bar's type
 * and field. InitDBAxisGridUnitKx has to create that object first; DoneDBAxisGridUnitKx frees it
 * with the cursors.
 */
#include "axisgrid/DBAxisGridDefaultsKx.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "editors/FieldTextKx.h"
#include "editors/MemoEditFormsKx.h"
#include "editors/PictureEditProcKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/GraphicProvidersKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Field.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Themes.h"

#include <memory>

namespace kx {

// ---- title defaults

const TClassRef& TAxisBarCaptionDefValuesKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAxisBarCaptionDefValuesKx>(u"TAxisBarCaptionDefValuesKx", &TPersistent::StaticClass());
    return Ref;
}

void TAxisBarCaptionDefValuesKx::Create(TAxisBarDefValuesKx* ABarDefValues) {
    TPersistent::Create();
    FColumnDefValues = ABarDefValues;
}

TPersistent* TAxisBarCaptionDefValuesKx::GetOwner() const {
    return FColumnDefValues;
}

TCustomDBAxisGridKx* TAxisBarCaptionDefValuesKx::Grid() const {
    // A title object without its parent object, or whose parent has no grid, still works: the
    // getters then return the stored fields and the setters skip the notice.
    return FColumnDefValues != nullptr ? FColumnDefValues->Grid() : nullptr;
}

void TAxisBarCaptionDefValuesKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TAxisBarCaptionDefValuesKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Only values the source has really been given are copied. Copying what its getter returns for
    // an unset one would pin the source grid's default in this object.
    if (Src->FAssignedValues.Contains(cvdpTitleAlignmentKx)) {
        SetAlignment(Src->Alignment());
    }
    if (Src->FAssignedValues.Contains(cvdpTitleColorKx)) {
        SetColor(Src->Color());
    }
    SetEndEllipsis(Src->FEndEllipsis);
    // These two are written without telling the grid, unlike the values that go through setters.
    FTitleButton = Src->FTitleButton;
    FToolTips = Src->FToolTips;
    SetOrientation(Src->FOrientation);
}

TAlignment TAxisBarCaptionDefValuesKx::Alignment() const {
    // An unset alignment is asked from the grid on each call, so it follows a later change of the
    // grid's default. Without a grid the field is the only answer left.
    if (FAssignedValues.Contains(cvdpTitleAlignmentKx) || Grid() == nullptr) {
        return FAlignment;
    }
    return Grid()->DefaultTitleAlignment();
}

void TAxisBarCaptionDefValuesKx::SetAlignment(TAlignment Value) {
    // The flag is tested as well as the value: an unset field may happen to hold the same
    // alignment, and the call must still mark it as assigned.
    if (FAssignedValues.Contains(cvdpTitleAlignmentKx) && FAlignment == Value) {
        return;
    }
    FAlignment = Value;
    FAssignedValues.Include(cvdpTitleAlignmentKx);
    // Alignment and orientation have the grid laid out again, while colour and end ellipsis only
    // need a repaint.
    if (Grid() != nullptr) {
        Grid()->LayoutChangedNotify();
    }
}

bool TAxisBarCaptionDefValuesKx::IsAlignmentStored() const {
    // A value set to exactly the grid's default stays assigned but is not reported as stored. With
    // a default of left, an assigned left gives false and an assigned right gives true.
    return FAssignedValues.Contains(cvdpTitleAlignmentKx) &&
           (Grid() == nullptr || FAlignment != Grid()->DefaultTitleAlignment());
}

TColor TAxisBarCaptionDefValuesKx::Color() const {
    if (FAssignedValues.Contains(cvdpTitleColorKx) || Grid() == nullptr) {
        // As with the alignment, an unset colour follows the grid's default title colour at the
        // moment of the call.
        return FColor;
    }
    return Grid()->DefaultTitleColor();
}

void TAxisBarCaptionDefValuesKx::SetColor(TColor Value) {
    if (FAssignedValues.Contains(cvdpTitleColorKx) && FColor == Value) {
        return;
    }
    FColor = Value;
    FAssignedValues.Include(cvdpTitleColorKx);
    if (Grid() != nullptr) {
        Grid()->Invalidate();
    }
}

bool TAxisBarCaptionDefValuesKx::IsColorStored() const {
    // An assigned colour equal to the grid's default is not stored either; without a grid to
    // compare with, any assigned colour is.
    return FAssignedValues.Contains(cvdpTitleColorKx) && (Grid() == nullptr || FColor != Grid()->DefaultTitleColor());
}

void TAxisBarCaptionDefValuesKx::SetEndEllipsis(bool Value) {
    if (FEndEllipsis != Value) {
        FEndEllipsis = Value;
        if (Grid() != nullptr) {
            Grid()->Invalidate();
        }
    }
}

void TAxisBarCaptionDefValuesKx::SetOrientation(TTextOrientationKx Value) {
    if (FOrientation != Value) {
        FOrientation = Value;
        if (Grid() != nullptr) {
            // The orientation can change the room a title needs, so a repaint alone would not do.
            Grid()->LayoutChangedNotify();
        }
    }
}

// ---- footer defaults

const TClassRef& TColumnFooterDefValuesKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TColumnFooterDefValuesKx>(u"TColumnFooterDefValuesKx", &TPersistent::StaticClass())
            .BoolProp(u"ToolTips", &TColumnFooterDefValuesKx::ToolTips, &TColumnFooterDefValuesKx::SetToolTips)
            .Default(false)
            .Build();
    return Ref;
}

void TColumnFooterDefValuesKx::Assign(const TPersistent* Source) {
    if (const auto* Src = dynamic_cast<const TColumnFooterDefValuesKx*>(Source)) {
        FToolTips = Src->FToolTips;
        return;
    }
    // A source of another class is left to the base class to deal with.
    TPersistent::Assign(Source);
}

// ---- line parameters

const TClassRef& TDBAxisGridLineParamsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBAxisGridLineParamsKx>(u"TDBAxisGridLineParamsKx", &TGridLineColorsKx::StaticClass());
    return Ref;
}

void TDBAxisGridLineParamsKx::Create(TCustomDBAxisGridKx* AGrid) {
    TGridLineColorsKx::Create(AGrid);
    // The typed pointer is kept beside the base class's own, so grid calls here need no cast. It
    // may be null, and each use tests it.
    FAxisGrid = AGrid;
}

bool TDBAxisGridLineParamsKx::DefaultDataHorzLines() const {
    // The three getters from here on have no usable answer in this class and throw. A descendant
    // must override the two line defaults before the line properties are read unset or their
    // stored flags changed, and the colour scheme before an unset bright or dark colour is asked
    // for.
    throw Exception(u"Realize DefaultDataHorzLines in an inherited class");
}

bool TDBAxisGridLineParamsKx::DefaultDataVertLines() const {
    throw Exception(u"Realize DefaultDataVertLines in an inherited class");
}

TDBGridLinesColorSchemeKx TDBAxisGridLineParamsKx::GetActualColorScheme() const {
    throw Exception(u"Realize GetActualColorScheme in an inherited class");
}

void TDBAxisGridLineParamsKx::Repaint() {
    if (FAxisGrid != nullptr) {
        FAxisGrid->Invalidate();
    }
}

bool TDBAxisGridLineParamsKx::DataHorzLines() const {
    // The field counts only while its stored flag is set; otherwise the default is computed anew
    // on each call.
    return FDataHorzLinesStored ? FDataHorzLines : DefaultDataHorzLines();
}

// Horizontal lines change the row heights, so the layout is rebuilt; vertical ones only repaint.
void TDBAxisGridLineParamsKx::SetDataHorzLines(bool Value) {
    if (FDataHorzLinesStored && FDataHorzLines == Value) {
        return;
    }
    // The flag goes first because its setter overwrites the field with the default. With a default
    // of true and a Value of false, the field becomes true here and false on the next line; in the
    // other order the new value would be lost.
    SetDataHorzLinesStored(true);
    FDataHorzLines = Value;
    if (FAxisGrid != nullptr) {
        // On a first assignment the flag's setter has already sent a notice, but with the default
        // still in the field, so the grid is told again now that the final value is in place.
        FAxisGrid->LayoutChangedNotify();
    }
}

void TDBAxisGridLineParamsKx::SetDataHorzLinesStored(bool Value) {
    if (Value == FDataHorzLinesStored) {
        return;
    }
    FDataHorzLinesStored = Value;
    // The field restarts from the default whichever way the flag turns, so setting the flag alone
    // does not change which lines are shown.
    FDataHorzLines = DefaultDataHorzLines();
    if (FAxisGrid != nullptr) {
        FAxisGrid->LayoutChangedNotify();
    }
}

bool TDBAxisGridLineParamsKx::DataVertLines() const {
    return FDataVertLinesStored ? FDataVertLines : DefaultDataVertLines();
}

void TDBAxisGridLineParamsKx::SetDataVertLines(bool Value) {
    if (FDataVertLinesStored && FDataVertLines == Value) {
        return;
    }
    // The order matters as it does for the horizontal lines: the flag's setter puts the default
    // into the field, and the value follows.
    SetDataVertLinesStored(true);
    FDataVertLines = Value;
    Repaint();
}

void TDBAxisGridLineParamsKx::SetDataVertLinesStored(bool Value) {
    if (Value == FDataVertLinesStored) {
        return;
    }
    FDataVertLinesStored = Value;
    FDataVertLines = DefaultDataVertLines();
    Repaint();
}

void TDBAxisGridLineParamsKx::PutGridBoundaries(bool Value) {
    if (FGridBoundaries != Value) {
        FGridBoundaries = Value;
        Repaint();
    }
}

void TDBAxisGridLineParamsKx::SetColorScheme(TDBGridLinesColorSchemeKx Value) {
    if (FColorScheme != Value) {
        FColorScheme = Value;
        Repaint();
    }
}

void TDBAxisGridLineParamsKx::PutVertEmptySpaceStyle(TDrawEmptySpaceStyle Value) {
    if (FVertEmptySpaceStyle != Value) {
        FVertEmptySpaceStyle = Value;
        Repaint();
    }
}

void TDBAxisGridLineParamsKx::SetDataBoundaryColor(TColor Value) {
    if (FDataBoundaryColor != Value) {
        FDataBoundaryColor = Value;
        Repaint();
    }
}

TColor TDBAxisGridLineParamsKx::GetDataBoundaryColor() const {
    // An explicit colour wins. Otherwise the boundary is derived from the two data line colours,
    // so it follows a change of either.
    if (FDataBoundaryColor != clDefault) {
        return FDataBoundaryColor;
    }
    const TColor Vert = ActualDataVertColor();
    const TColor Horz = ActualDataHorzColor();
    // Equal line colours give no contrast to pick from, so the boundary takes the dark line
    // colour; different ones give the darker of the two. When both are clNone the second rule
    // applies.
    if (Vert == Horz && Vert != clNone) {
        return GetDarkColor();
    }
    return DarkerColor(Vert, Horz);
}

namespace {

// The custom style's border colour of a grid element per colour scheme; false without one.
bool CustomStyleColor(const TThemedGrid (&Elements)[4], TDBGridLinesColorSchemeKx Scheme, TColor& Color) {
    if (!IsVclCustomStyleActive()) {
        return false;
    }
    // The scheme is used directly as an index, so its values must stay within 0 to 3 and each
    // table must list its elements in the order of the schemes.
    const TThemedElementDetails Details = StyleServices()->GetElementDetails(Elements[Scheme]);
    return StyleServices()->GetElementColor(Details, ecBorderColor, Color);
}

// The themed scheme uses this when style services are off or the header element yields no border
// colour.
constexpr TColor ThemedDarkLineColor = RGB(203, 199, 184);

} // namespace

TColor TDBAxisGridLineParamsKx::GetBrightColor() const {
    // The colour is looked for in a fixed order: one set explicitly, the custom style's, the
    // button face for the themed scheme, and last the base class's own choice.
    if (BrightColor() != clDefault) {
        return TGridLineColorsKx::GetBrightColor();
    }
    // The platform's styles have one kind of data cell, so every scheme asks the same element.
    static constexpr TThemedGrid Elements[4] = {tgCellNormal, tgCellNormal, tgCellNormal, tgCellNormal};
    const TDBGridLinesColorSchemeKx Scheme = GetActualColorScheme();
    TColor Color = clNone;
    if (CustomStyleColor(Elements, Scheme, Color)) {
        return Color;
    }
    if (IsStyleServicesEnabled() && Scheme == glcsThemedKx) {
        return clBtnFace;
    }
    return TGridLineColorsKx::GetBrightColor();
}

TColor TDBAxisGridLineParamsKx::GetDarkColor() const {
    // The order is the one for the bright colour, with one more step: the themed scheme tries the
    // header element before the fixed colours.
    if (DarkColor() != clDefault) {
        return TGridLineColorsKx::GetDarkColor();
    }
    // Unlike the bright table, this one names a different fixed cell element for the classic and
    // the gradient scheme.
    static constexpr TThemedGrid Elements[4] = {tgFixedCellNormal, tgClassicFixedCellNormal, tgGradientFixedCellNormal,
                                                tgFixedCellNormal};
    const TDBGridLinesColorSchemeKx Scheme = GetActualColorScheme();
    TColor Color = clNone;
    if (CustomStyleColor(Elements, Scheme, Color)) {
        return Color;
    }
    // The themed header's line stands in for the visual style's edge fill colour.
    if (IsStyleServicesEnabled() && Scheme == glcsThemedKx) {
        const TThemedElementDetails Header = StyleServices()->GetElementDetails(thHeaderItemNormal);
        if (StyleServices()->GetElementColor(Header, ecBorderColor, Color)) {
            return Color;
        }
    }
    // Reached when no style supplied a colour. The classic scheme uses the system's dark shadow
    // while style services are on and plain black otherwise; a scheme not named here gets black.
    switch (Scheme) {
    case glcsFlatKx:
        return clGray;
    case glcsThemedKx:
        return ThemedDarkLineColor;
    case glcsClassicKx:
        return IsStyleServicesEnabled() ? cl3DDkShadow : clBlack;
    default:
        return clBlack;
    }
}

// ---- border

const TClassRef& TControlBorderKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TControlBorderKx>(u"TControlBorderKx", &TPersistent::StaticClass());
    return Ref;
}

void TControlBorderKx::Create(TCustomDBAxisGridKx* AGrid) {
    TPersistent::Create();
    // The grid pointer may be null; the border then keeps its own values and every step that would
    // touch the grid is skipped.
    FGrid = AGrid;
}

void TControlBorderKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TControlBorderKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Colour and edges come before the drawing flag, because the default of that flag is computed
    // from them.
    SetColor(Src->FColor);
    SetEdgeBorders(Src->FEdgeBorders);
    // A source that relies on the default makes this border rely on its default too, which is
    // worked out against this border's own grid.
    if (Src->FExtendedDrawStored) {
        SetExtendedDraw(Src->FExtendedDraw);
    } else {
        SetExtendedDrawStored(false);
    }
}

bool TControlBorderKx::DefaultExtendedDraw() const {
    // Only a flat grid draws its border itself by default, and only when something differs from a
    // plain frame. Flat, without Ctl3D, in the default colour and with all four edges gives false;
    // taking away the top edge gives true.
    return FGrid != nullptr && FGrid->Flat() &&
           (FGrid->Ctl3D() || FColor != clDefault || FEdgeBorders != TEdgeBorders{ebLeft, ebTop, ebRight, ebBottom});
}

bool TControlBorderKx::ExtendedDraw() const {
    return FExtendedDrawStored ? FExtendedDraw : DefaultExtendedDraw();
}

void TControlBorderKx::SetExtendedDraw(bool Value) {
    if (FExtendedDrawStored && FExtendedDraw == Value) {
        return;
    }
    // The flag's setter resets the field to the default, so the value has to be written after it.
    SetExtendedDrawStored(true);
    FExtendedDraw = Value;
    // The new setting is applied by making the window again; without a handle there is no window
    // to replace.
    if (FGrid != nullptr && FGrid->HandleAllocated()) {
        FGrid->RecreateWnd();
    }
}

void TControlBorderKx::SetExtendedDrawStored(bool Value) {
    if (Value == FExtendedDrawStored) {
        return;
    }
    FExtendedDrawStored = Value;
    FExtendedDraw = DefaultExtendedDraw();
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

void TControlBorderKx::SetColor(TColor Value) {
    if (FColor != Value) {
        // The old default must be taken before the colour changes, since UpdateExtendedDraw
        // compares it with the new one to see whether the window has to be made again.
        FOldExtendedDraw = DefaultExtendedDraw();
        FColor = Value;
        BorderChanged();
    }
}

void TControlBorderKx::SetEdgeBorders(TEdgeBorders Value) {
    if (FEdgeBorders != Value) {
        // As for the colour, the default is noted while the old edges are still in place.
        FOldExtendedDraw = DefaultExtendedDraw();
        FEdgeBorders = Value;
        BorderChanged();
    }
}

void TControlBorderKx::BorderChanged() {
    if (FGrid != nullptr) {
        // The frame lies outside the client area, so a repaint alone would not refresh it; the
        // grid is told of the frame change first.
        FGrid->NotifyFrameChanged();
        FGrid->Invalidate();
    }
    UpdateExtendedDraw();
}

void TControlBorderKx::UpdateExtendedDraw() {
    // On a flat grid without Ctl3D and with all edges, going from clDefault to clRed turns the
    // default from false to true, and the window is made again. Going on to clBlue leaves it true,
    // and the repaint in BorderChanged is enough.
    if (FGrid != nullptr && DefaultExtendedDraw() != FOldExtendedDraw && FGrid->HandleAllocated()) {
        FGrid->RecreateWnd();
    }
}

bool TControlBorderKx::Ctl3D() const {
    // Ctl3D and the border style are kept by the grid and only passed through here. Without a grid
    // they read as false and bsNone, and setting them does nothing.
    return FGrid != nullptr && FGrid->Ctl3D();
}

void TControlBorderKx::SetCtl3D(bool Value) {
    if (FGrid != nullptr) {
        FGrid->SetCtl3D(Value);
    }
}

TBorderStyle TControlBorderKx::Style() const {
    return FGrid != nullptr ? FGrid->BorderStyle() : bsNone;
}

void TControlBorderKx::SetStyle(TBorderStyle Value) {
    if (FGrid != nullptr) {
        FGrid->SetBorderStyle(Value);
    }
}

// ---- the shared default-behaviour object

const TClassRef& TAxisBarKxMenuItem::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TAxisBarKxMenuItem>(u"TAxisBarKxMenuItem", &TMenuItemKx::StaticClass());
    return Ref;
}

const TClassRef& TDBAxisGridKxCenter::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBAxisGridKxCenter>(u"TDBAxisGridKxCenter", &TPersistent::StaticClass());
    return Ref;
}

namespace {

TAxisBarKx* ItemBar(TObject* Sender) {
    // Each menu item carries the bar it was built for, so one set of handlers serves all bars.
    // Another kind of sender gives null, and the handlers then do nothing.
    auto* Item = dynamic_cast<TAxisBarKxMenuItem*>(Sender);
    return Item != nullptr ? Item->AxisBar : nullptr;
}

void AddItem(TPopupMenu* Menu, TAxisBarKx* Bar, const String& Caption, TNotifyEvent OnClick) {
    // The menu owns the item and frees it. The bar is only referred to, so it has to live as long
    // as the menu can be used.
    auto* Item = New<TAxisBarKxMenuItem>(Menu);
    Item->AxisBar = Bar;
    Item->SetCaption(Caption);
    Item->OnClick = std::move(OnClick);
    Menu->Items()->Add(Item);
}

} // namespace

namespace {

bool IsTextFieldType(TFieldType T) {
    // These field types get the text form or dialog by default; for other types the text branch is
    // never entered.
    return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftFixedChar || T == ftWideString || T == ftOraClob ||
           T == ftGuid || T == ftFixedWideChar || T == ftWideMemo;
}

bool IsDropDownStyle(const TEditButtonKx* Button) {
    return Button->Style() == ebsDropDownKx || Button->Style() == ebsAltDropDownKx;
}

} // namespace

void TCustomDBAxisGridKx::EditButtonDefaultAction(TAxisBarKx* AxisBar, TWinControl* EditControl,
                                                  TInCellPlaceBoxKx* PlaceBox, TEditButtonKx* EditButton,
                                                  TEditButtonControlKx* EditButtonControl,
                                                  const TRect& EditControlScreenRect, bool IsMouseDown, bool& Handled) {
    // Before start-up and after shut-down there is no center; the call then does nothing and
    // leaves Handled as it was.
    if (TDBAxisGridKxCenter* Center = GlobalAxisGridCenter()) {
        Center->EditButtonDefaultAction(this, AxisBar, EditControl, PlaceBox, EditButton, EditButtonControl,
                                        EditControlScreenRect, IsMouseDown, Handled);
    }
}

void TDBAxisGridKxCenter::EditButtonDefaultAction(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar,
                                                  TWinControl* EditControl, TInCellPlaceBoxKx* PlaceBox,
                                                  TEditButtonKx* EditButton, TEditButtonControlKx* EditButtonControl,
                                                  const TRect& EditControlScreenRect, bool IsMouseDown, bool& Handled) {
    const TAxisBarKxType BarType = AxisBar->GetBarType();
    // A picture bar without text editing takes the picture branch whatever its field. A picture
    // bar with text editing is not a common bar either, so it falls through both tests and gets no
    // default action.
    if (BarType == ctGraphicData && !AxisBar->TextEditing()) {
        EditButtonDefaultActionForImage(Grid, AxisBar, EditControl, EditButton, EditButtonControl, IsMouseDown,
                                        Handled);
        return;
    }
    TField* F = AxisBar->Field();
    // The text branch is entered only with a field present, which the code there relies on when it
    // writes without an editor.
    if (BarType == ctCommon && F != nullptr && IsTextFieldType(F->DataType())) {
        EditButtonDefaultActionText(Grid, AxisBar, EditControl, PlaceBox, EditButton, EditButtonControl,
                                    EditControlScreenRect, IsMouseDown, Handled);
    }
}

void TDBAxisGridKxCenter::EditButtonDefaultActionForImage(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar,
                                                          TWinControl* EditControl, TEditButtonKx* EditButton,
                                                          TEditButtonControlKx* EditButtonControl, bool IsMouseDown,
                                                          bool& Handled) {
    // Drop-down styles act on the press and the ellipsis on the release, so callers may report
    // both and each style reacts once.
    if (IsDropDownStyle(EditButton) && IsMouseDown) {
        TPopupMenu* Menu = AxisBar->GetPopupMenu();
        // A button drawn inside a cell passes no control, so there is nothing to place the menu
        // under and the action stays unhandled.
        if (Menu == nullptr || EditButtonControl == nullptr) {
            return;
        }
        // The platform's menus open to the right of the point only.
        const TPoint At = EditButtonControl->ClientToScreen(TPoint{0, EditButtonControl->Height()});
        Menu->Popup(At.X, At.Y);
        // The press that closed the menu is removed from the queue so that it does not open the
        // menu again, and the release message lets the button up.
        PeekMouseDownOnControl(EditButtonControl);
        EditButtonControl->Perform(WM_LBUTTONUP, 0, 0);
        Handled = true;
        return;
    }
    if (EditButton->Style() != ebsEllipsisKx || IsMouseDown || DefaultEditPictureProcKx == nullptr) {
        return;
    }
    TField* F = AxisBar->Field();
    if (F == nullptr) {
        return;
    }
    // The dialog works on a copy of the picture, freed on every way out, so cancelling leaves the
    // field untouched.
    const std::unique_ptr<TPicture> Picture(New<TPicture>());
    AssignBlobFieldToPicture(F, *Picture);
    if (!DefaultEditPictureProcKx(Picture.get())) {
        return;
    }
    // The record enters its edit only after the dialog was confirmed; if the data link refuses,
    // the edited picture is dropped and the field keeps its old one.
    if (Grid != nullptr && !Grid->DataLink()->Edit()) {
        return;
    }
    AssignGraphicToField(F, Picture->Graphic());
}

void TDBAxisGridKxCenter::EditButtonDefaultActionText(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar,
                                                      TWinControl* EditControl, TInCellPlaceBoxKx* PlaceBox,
                                                      TEditButtonKx* EditButton,
                                                      TEditButtonControlKx* EditButtonControl,
                                                      const TRect& EditControlScreenRect, bool IsMouseDown,
                                                      bool& Handled) {
    if (IsDropDownStyle(EditButton) && IsMouseDown) {
        // The parameters belong to the button and outlive this call, so each value is filled in
        // anew; one left out would still point at the cell of an earlier opening.
        TDropDownFormCallParamsKx* Params = EditButton->DropDownFormParams();
        Params->FEditButton = EditButton;
        Params->FEditButtonControl = EditButtonControl;
        Params->FDataLink = Grid != nullptr ? Grid->DataLink() : nullptr;
        Params->FField = AxisBar->Field();
        Params->FEditControl = EditControl;
        Params->FEditControlScreenRect = EditControlScreenRect;
        // The bar is asked for the form when it is needed, which lets it choose its default form
        // at that moment.
        Params->FOnGetActualDropDownFormProc = TGetDropDownFormEventKx(AxisBar, &TAxisBarKx::DefaultDropDownForm);
        // The box keeps its cell button drawn down while the form is shown.
        if (auto* BarParams = dynamic_cast<TAxisBarDropDownFormCallParamsKx*>(Params)) {
            BarParams->SetPlaceBox(PlaceBox);
        }
        // Handled is set by this call, so when no form is shown the caller can still see the press
        // as unhandled.
        Params->CheckShowDropDownForm(Handled);
        return;
    }
    if (EditButton->Style() != ebsEllipsisKx || IsMouseDown || DefaultEditTextProcKx == nullptr) {
        return;
    }
    // An open editor may hold text that has not been written yet, so its text is preferred over
    // what the bar displays.
    String Text = EditControl != nullptr ? EditControl->Text() : AxisBar->DisplayText();
    // The last argument is true when the bar cannot be modified. A false result leaves editor,
    // field and record as they were.
    if (!DefaultEditTextProcKx(Text, EditControlScreenRect, !AxisBar->CanModify(false))) {
        return;
    }
    // Without an editor the text goes straight into the field: the grid's edit text is stale then
    // and writing it back would undo the edit. A text the field would cut or change is refused
    // before the record enters its edit; a list cell's text gives the key of the entry it names.
    if (EditControl == nullptr && AxisBar->StoresListKeys() && AxisBar->Field() != nullptr) {
        // A cell that stores list keys must not receive the shown text itself, so the write goes
        // through the bar, as a pasted text does.
        AxisBar->PasteListText(Text);
        Handled = true;
        return;
    }
    // With an editor the field stays null here and the check is skipped; the text then goes
    // through the editor further down.
    TField* F = EditControl == nullptr ? AxisBar->Field() : nullptr;
    if (F != nullptr) {
        CheckFieldStoresTextKx(F, Text);
    }
    if (Grid != nullptr && !Grid->DataLink()->Edit()) {
        return;
    }
    if (EditControl == nullptr) {
        // The field cannot be null at this point when called through EditButtonDefaultAction,
        // which comes here only for a bar with a text field.
        WriteFieldTextKx(F, Text);
        Handled = true;
        return;
    }
    EditControl->SetText(Text);
    if (Grid != nullptr) {
        // The new text is taken over from the editor first and then written to the record; the
        // other way round the record would still get the old text.
        Grid->FlushEditorText(false);
        Grid->UpdateData();
    }
    Handled = true;
}

void TDBAxisGridKxCenter::FormSystemPopupMenuForColumn(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar,
                                                       TPopupMenu* APopupMenu) {
    TField* F = AxisBar->Field();
    // The field, the bar and the grid each have a say, and one refusal is enough to leave out the
    // entries that change the value.
    const bool Modifiable =
        F != nullptr && !AxisBar->ReadOnly() && (Grid == nullptr || !Grid->ReadOnly()) && F->CanModify();
    if (Modifiable) {
        // The handlers keep a pointer to this object, so it has to outlive the menus it filled.
        AddItem(APopupMenu, AxisBar, u"Cut", [this](TObject* S) { MenuItemCut(S); });
    }
    // Copying changes nothing, so it is offered in every case. A read-only cell with a picture
    // gets Copy, the separator and Save; an empty one that can be modified gets Cut, Copy, Delete,
    // the separator and Load, with Paste if the clipboard content fits.
    AddItem(APopupMenu, AxisBar, u"Copy", [this](TObject* S) { MenuItemCopy(S); });
    if (Modifiable && AxisBar->TakesClipboardContent()) {
        AddItem(APopupMenu, AxisBar, u"Paste", [this](TObject* S) { MenuItemPaste(S); });
    }
    if (Modifiable) {
        AddItem(APopupMenu, AxisBar, u"Delete", [this](TObject* S) { MenuItemDelete(S); });
    }
    // The separator needs no handler and is added whether or not an entry follows it.
    AddItem(APopupMenu, AxisBar, u"-", nullptr);
    if (Modifiable) {
        AddItem(APopupMenu, AxisBar, u"Load...", [this](TObject* S) { MenuItemLoad(S); });
    }
    // There is nothing to save from a missing field or a null value.
    if (F != nullptr && !F->IsNull()) {
        AddItem(APopupMenu, AxisBar, u"Save...", [this](TObject* S) { MenuItemSave(S); });
    }
}

void TDBAxisGridKxCenter::MenuItemCopy(TObject* Sender) {
    if (TAxisBarKx* Bar = ItemBar(Sender)) {
        Bar->CopyValueToClipboard();
    }
}

void TDBAxisGridKxCenter::MenuItemCut(TObject* Sender) {
    if (TAxisBarKx* Bar = ItemBar(Sender)) {
        Bar->CutValueToClipboard();
    }
}

void TDBAxisGridKxCenter::MenuItemPaste(TObject* Sender) {
    if (TAxisBarKx* Bar = ItemBar(Sender)) {
        Bar->PasteValueFromClipboard();
    }
}

void TDBAxisGridKxCenter::MenuItemDelete(TObject* Sender) {
    if (TAxisBarKx* Bar = ItemBar(Sender)) {
        Bar->ClearValue();
    }
}

void TDBAxisGridKxCenter::MenuItemLoad(TObject* Sender) {
    if (TAxisBarKx* Bar = ItemBar(Sender)) {
        Bar->LoadFromFileDialog();
    }
}

void TDBAxisGridKxCenter::MenuItemSave(TObject* Sender) {
    if (TAxisBarKx* Bar = ItemBar(Sender)) {
        Bar->SaveToFileDialog();
    }
}

// ---- start-up and shut-down

namespace {

// Null before InitDBAxisGridUnitKx and after DoneDBAxisGridUnitKx, so users of
// GlobalAxisGridCenter have to test it.
TDBAxisGridKxCenter* GCenter = nullptr;
HCURSOR GCursors[3] = {};

struct TCursorSpec {
    const char16_t* Name;
    TPoint HotSpot;
};
// The position in this table, the case in MakeCursor and the slot in InitDBAxisGridUnitKx go
// together: 0 is down, 1 is right, 2 is left.
constexpr TCursorSpec CursorSpecs[3] = {{u"DOWNCURKX", {15, 19}}, {u"RIGHTCURKX", {19, 16}}, {u"LEFTCURKX", {0, 4}}};

// Our own 32 x 32 monochrome arrows: down, right and left, black with a white outline, the hot
// spot at the tip.
HCURSOR MakeCursor(int Index) {
    const std::unique_ptr<TBitmap> Image(New<TBitmap>());
    Image->SetPixelFormat(pf32bit);
    Image->SetSize(32, 32);
    // The whole image is filled with white, which is later declared transparent, so only the black
    // arrow remains visible.
    Image->Canvas()->Brush()->SetColor(clWhite);
    Image->Canvas()->FillRect(TRect{0, 0, 32, 32});
    Image->Canvas()->Pen()->SetColor(clBlack);
    Image->Canvas()->Brush()->SetColor(clBlack);
    std::vector<TPoint> Arrow;
    switch (Index) {
    case 0: // down, tip at (15, 19)
        // The hot spot from the table has to be a corner of the polygon, here the fifth point;
        // moving the tip means changing both.
        Arrow = {{12, 4}, {18, 4}, {18, 12}, {22, 12}, {15, 19}, {8, 12}, {12, 12}};
        break;
    case 1: // right, tip at (19, 16)
        Arrow = {{4, 13}, {12, 13}, {12, 9}, {19, 16}, {12, 23}, {12, 19}, {4, 19}};
        break;
    default: // left, tip at (0, 4)
        Arrow = {{0, 4}, {7, 0}, {7, 2}, {15, 2}, {15, 6}, {7, 6}, {7, 8}};
        break;
    }
    Image->Canvas()->Polygon(Arrow);
    Image->SetTransparent(true);
    Image->SetTransparentColor(clWhite);
    return CreateCursorFromBitmap(Image.get(), CursorSpecs[Index].HotSpot);
}

} // namespace

TDBAxisGridKxCenter* GlobalAxisGridCenter() {
    return GCenter;
}

HCURSOR DBAxisGridCursorKx(int Index) {
    // An index outside 0 to 2 gives 0, and so does a valid one while the cursors have not been
    // made.
    return Index >= 0 && Index < 3 ? GCursors[Index] : 0;
}

void InitDBAxisGridUnitKx() {
    // Calling this again is harmless: an existing center is kept, and so is each cursor that was
    // already made.
    if (GCenter == nullptr) {
        GCenter = New<TDBAxisGridKxCenter>();
    }
    const TCursor Slots[3] = {crDownCursorKx, crRightCursorKx, crLeftCursorKx};
    for (int I = 0; I < 3; ++I) {
        // After a failure part of the way, a second call goes on with the cursors still missing
        // and does not make the earlier ones twice.
        if (GCursors[I] != 0) {
            continue;
        }
        try {
            GCursors[I] = MakeCursor(I);
        } catch (const Exception&) {
            // Any failure while drawing or converting the image is reported as one kind of error.
            // The center and the cursors made so far stay until DoneDBAxisGridUnitKx.
            throw EOutOfResources(u"Cannot load cursor resource");
        }
        // Without a screen object the cursor is not registered, but DBAxisGridCursorKx still
        // returns it.
        if (Screen() != nullptr) {
            Screen()->SetCursors(Slots[I], GCursors[I]);
        }
    }
}

void DoneDBAxisGridUnitKx() {
    // The pointer is nulled as the object is freed, so a default action requested later finds no
    // center and does nothing.
    FreeAndNil(GCenter);
    for (HCURSOR& C : GCursors) {
        if (C != 0) {
            DestroyCursor(C);
            // Clearing the handle keeps a second call from destroying it twice and lets a later
            // start-up make the cursor anew.
            C = 0;
        }
    }
}

} // namespace kx
