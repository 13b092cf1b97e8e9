// ThemesColors.cpp: the colours of the style services: system colours in the current look, the
// colours each element paints (fill, border, text, edge lines), which of its pixels it leaves as
// they were, and the colours of edit boxes. The answers follow the painters of Themes.cpp, which
// take their themed colours from the same palette (ThemesInternal.h).
#include "platform/ui/Themes.h"

#include "platform/ui/ThemesInternal.h"

namespace kx {

namespace {

using namespace themes;

// What an element paints; clNone where it has no such colour. System colours are resolved by
// the caller.
struct TElementColors {
    // For a glyph element, such as the header's sort arrows, this is the colour of the glyph
    // itself, since there is no face behind it.
    TColor Fill = clNone;
    // A one-pixel outline in a single colour. It is independent of the edge pair below: a
    // defaulted classic push button has both.
    TColor Border = clNone;
    // The two edge colours are set as a pair or left clNone together. Swapping them turns a raised
    // edge into a sunken one, as ThemedGridColors does for the pressed classic cell.
    TColor EdgeHighlight = clNone;
    TColor EdgeShadow = clNone;
};

// The classic 3-D look: faces with light and dark edge lines.
constexpr TElementColors ClassicRaised{clBtnFace, clNone, clBtnHighlight, clBtnShadow};

// Looks up the colours for the look used when the services are disabled. Most entries are symbolic
// system colours, so a result must go through Rgb before it leaves this unit; GetElementColor does
// that.
TElementColors ClassicColors(const TThemedElementDetails& D) {
    const int S = D.State;
    switch (D.Element) {
    case TThemedElement::teButton:
        // Taken before the range test below, which also covers this state, because only the
        // defaulted button has a window-frame outline around its edges.
        if (S == tbPushButtonDefaulted) {
            return {clBtnFace, clWindowFrame, clBtnHighlight, clBtnShadow};
        }
        // Relies on the order of TThemedButton: the push buttons come first (0 to 4) and the group
        // box last (25). The group box is edges only, so its fill stays clNone.
        if (S <= tbPushButtonDefaulted || S == tbGroupBoxNormal) {
            return {S == tbGroupBoxNormal ? clNone : clBtnFace, clNone, clBtnHighlight, clBtnShadow};
        }
        // What remains is the check boxes and radio buttons, values 5 to 24. All of their states
        // share the same colours in this look.
        return {clWindow, clNone, clBtnHighlight, clBtnShadow};
    case TThemedElement::teToolBar:
        return {clNone, clNone, clBtnHighlight, clBtnShadow};
    case TThemedElement::teTreeview:
        return {clWindow, clGray, clNone, clNone};
    case TThemedElement::teGrid:
        if (S == tgCellNormal || S == tgCellSelected) {
            return {S == tgCellNormal ? clWindow : clHighlight, clNone, clNone, clNone};
        }
        // The gradient cells must stay last in TThemedGrid for this comparison to hold. A gradient
        // has no single fill to report, so only the border is given; the fixed cells in between,
        // values 2 to 7, fall through to the raised face.
        if (S >= tgGradientFixedCellNormal) {
            return {clNone, clBtnShadow, clNone, clNone};
        }
        return ClassicRaised;
    case TThemedElement::teListView:
        return {S == tlGroupHeaderCloseSelected ? clHighlight : clBtnFace, clNone, clNone, clNone};
    case TThemedElement::teWindow:
        if (S == twSmallCaptionActive) {
            return {}; // a gradient
        }
        return {clBtnFace, clNone, clBtnHighlight, clBtnShadow};
    case TThemedElement::teToolTip:
        return {clNone, clNone, clBtnHighlight, clBtnShadow};
    case TThemedElement::teMonthCal:
        switch (S) {
        case tmcBackground:
            return {clWindow, clNone, clNone, clNone};
        case tmcGridCellBackgroundHot:
            return {clNone, clHotLight, clNone, clNone};
        case tmcGridCellBackgroundSelected:
            return {clHighlight, clNone, clNone, clNone};
        case tmcGridCellBackgroundSelectedHot:
            return {clHighlight, clHotLight, clNone, clNone};
        // Today's mark is an outline over whatever the cell already shows, so it has a border and
        // no fill.
        default:
            return {clNone, clMaroon, clNone, clNone};
        }
    case TThemedElement::teHeader:
        // Depends on the two sort arrows being the last values of TThemedHeader.
        if (S >= thHeaderSortArrowSortedUp) {
            return {clBtnShadow, clNone, clNone, clNone};
        }
        return ClassicRaised;
    case TThemedElement::teMenu:
        if (S == tmPopupSeparator) {
            return {clNone, clNone, clBtnHighlight, clBtnShadow};
        }
        return {S == tmPopupItemHot ? clHighlight : clMenu, clNone, clNone, clNone};
    default: // combo and spin buttons, size boxes, tabs
        return ClassicRaised;
    }
}

// The grid part of ThemedColors. The plain fixed cells have a one-colour border, while the classic
// ones have a light and dark edge pair instead.
TElementColors ThemedGridColors(int S) {
    switch (S) {
    case tgCellNormal:
        return {clWhite, clNone, clNone, clNone};
    case tgCellSelected:
        return {ThSelection, clNone, clNone, clNone};
    case tgFixedCellNormal:
    case tgFixedCellHot:
    case tgFixedCellPressed:
        return {S == tgFixedCellHot ? ThHotFill : (S == tgFixedCellPressed ? ThPressedFill : ThFace), ThLine, clNone,
                clNone};
    case tgClassicFixedCellNormal:
    case tgClassicFixedCellHot:
        return {S == tgClassicFixedCellHot ? ThHotFill : ThFace, clNone, clWhite, ThBorder};
    // Same edge colours as the normal classic cell but exchanged, dark where the light line was,
    // so the cell reads as pushed in.
    case tgClassicFixedCellPressed:
        return {ThPressedFill, clNone, ThBorder, clWhite};
    default:
        return {clNone, ThLine, clNone, clNone}; // gradients
    }
}

// The counterpart of ClassicColors for the enabled look, with the same meaning of clNone. Changes
// here must keep agreeing with HasTransparentParts, which tells callers whether to fill the
// background first.
TElementColors ThemedColors(const TThemedElementDetails& D) {
    const int S = D.State;
    switch (D.Element) {
    case TThemedElement::teButton: {
        if (S <= tbPushButtonDefaulted) {
            // The defaulted state has value 4, one past the group of normal, hot, pressed and
            // disabled, so it is mapped to normal by hand rather than passed to FourOf.
            const TThemedColors C = ButtonColors(S == tbPushButtonDefaulted ? fsNormal4 : FourOf(S));
            return {C.Fill, C.Border, clNone, clNone};
        }
        if (S == tbGroupBoxNormal) {
            return {clNone, ThLine, clNone, clNone};
        }
        // Makes the state relative to the first check box (5) or first radio button (17), so that
        // each run of four starts at a multiple of four. For example, tbCheckBoxMixedPressed is
        // 15, and 15 - 5 = 10 is the third entry of the third run, the pressed one.
        const int Index =
            S - (S >= tbRadioButtonUncheckedNormal ? tbRadioButtonUncheckedNormal : tbCheckBoxUncheckedNormal);
        const TFourState F = FourOf(Index);
        // Hot has no fill of its own: it keeps the white inside and differs from normal only by
        // its border. Pressed changes both the fill and the border.
        return {F == fsDisabled4 ? ThDisabledFill : (F == fsPressed4 ? ThPressedFill : clWhite),
                F == fsDisabled4 ? ThDisabledBorder : (F == fsNormal4 ? ThGlyph : ThHotBorder), clNone, clNone};
    }
    case TThemedElement::teToolBar:
        if (S == ttbButtonHot || S == ttbButtonCheckedHot) {
            return {ThHotFill, ThHotBorder, clNone, clNone};
        }
        if (S == ttbButtonPressed || S == ttbButtonChecked) {
            return {ThPressedFill, ThPressedBorder, clNone, clNone};
        }
        // Normal and disabled tool-bar buttons have no face, which matches HasTransparentParts
        // answering true for these two states.
        return {};
    case TThemedElement::teComboBox:
    case TThemedElement::teSpin: {
        // Both enumerations are runs of four in the same order, so no offset is needed. tsDownHot
        // is 5, the second entry of the second run, and is coloured like tsUpHot.
        const TThemedColors C = ButtonColors(FourOf(S));
        return {C.Fill, C.Border, clNone, clNone};
    }
    case TThemedElement::teTreeview:
        return {};
    case TThemedElement::teScrollBar:
        return {ThFace, clNone, clWhite, ThGripDark};
    case TThemedElement::teGrid:
        return ThemedGridColors(S);
    case TThemedElement::teHeader:
        if (S >= thHeaderSortArrowSortedUp) {
            return {ThGlyph, clNone, clNone, clNone};
        }
        return {S == thHeaderItemHot ? ThHotFill : (S == thHeaderItemPressed ? ThPressedFill : clWhite), ThLine, clNone,
                clNone};
    case TThemedElement::teTab:
        if (S == ttPane || S == ttTabItemSelected) {
            return {clWhite, ThLine, clNone, clNone};
        }
        return {S == ttTabItemHot ? ThHotFill : ThFace, S == ttTabItemHot ? ThHotBorder : ThLine, clNone, clNone};
    case TThemedElement::teListView:
        if (S == tlGroupHeaderCloseSelected) {
            return {ThListSelection, ThListSelectionBorder, clNone, clNone};
        }
        return {ThLine, clNone, clNone, clNone};
    case TThemedElement::teWindow:
        switch (S) {
        case twSmallCaptionActive:
            return {ThHotBorder, clNone, clNone, clNone};
        case twSmallFrameBottomActive:
            return {ThFace, ThHotBorder, clNone, clNone};
        case twSmallCloseButtonHot:
            return {ThCloseHot, clNone, clNone, clNone};
        case twSmallCloseButtonPushed:
            return {ThClosePushed, clNone, clNone, clNone};
        default:
            return {};
        }
    case TThemedElement::teToolTip:
        if (S == tttCloseHot) {
            return {ThHotFill, ThHotBorder, clNone, clNone};
        }
        if (S == tttClosePressed) {
            return {ThPressedFill, ThPressedBorder, clNone, clNone};
        }
        return {};
    case TThemedElement::teMonthCal:
        switch (S) {
        case tmcBackground:
            return {clWhite, clNone, clNone, clNone};
        case tmcGridCellBackgroundHot:
            return {ThHotFill, clNone, clNone, clNone};
        case tmcGridCellBackgroundSelected:
            return {ThPressedFill, clNone, clNone, clNone};
        case tmcGridCellBackgroundSelectedHot:
            return {ThSelection, clNone, clNone, clNone};
        default:
            return {clNone, ThHotBorder, clNone, clNone};
        }
    case TThemedElement::teMenu:
        if (S == tmPopupSeparator) {
            return {clNone, ThLine, clNone, clNone};
        }
        if (S == tmPopupItemHot) {
            return {ThListSelection, ThListSelectionBorder, clNone, clNone};
        }
        return {ThFace, clNone, clNone, clNone};
    }
    // Reached only with an Element value outside the enumeration, since every case above returns.
    return {};
}

// Tells GetElementTextColor which states need the highlight text colour in the classic look. A new
// state with a clHighlight fill in ClassicColors belongs here too, or its text would get the
// button text colour.
bool IsSelectedState(const TThemedElementDetails& D) {
    switch (D.Element) {
    case TThemedElement::teGrid:
        return D.State == tgCellSelected;
    case TThemedElement::teListView:
        return D.State == tlGroupHeaderCloseSelected;
    case TThemedElement::teMonthCal:
        return D.State == tmcGridCellBackgroundSelected || D.State == tmcGridCellBackgroundSelectedHot;
    case TThemedElement::teMenu:
        return D.State == tmPopupItemHot;
    default:
        return false;
    }
}

bool IsDisabledState(const TThemedElementDetails& D) {
    const int S = D.State;
    switch (D.Element) {
    case TThemedElement::teButton:
        // Push buttons are compared directly. Check boxes and radio buttons use the same offset as
        // ThemedColors: tbRadioButtonCheckedDisabled is 24, and 24 - 17 = 7 is the last entry of
        // the second run. The group box is kept out because it belongs to no run of four.
        return S == tbPushButtonDisabled ||
               (S > tbPushButtonDefaulted && S != tbGroupBoxNormal &&
                FourOf(S - (S >= tbRadioButtonUncheckedNormal ? tbRadioButtonUncheckedNormal
                                                              : tbCheckBoxUncheckedNormal)) == fsDisabled4);
    case TThemedElement::teToolBar:
        return S == ttbButtonDisabled;
    case TThemedElement::teTab:
        return S == ttTabItemDisabled;
    default:
        return false;
    }
}

TColor Rgb(TColor Color) {
    return static_cast<TColor>(ColorToRGB(Color));
}

} // namespace

// The tests go from special to general: disabled, then the caption, then selection, then the
// default. Selection matters only in the classic look; themed selected text stays black like
// normal text.
TColor TCustomStyleServices::GetElementTextColor(const TThemedElementDetails& Details) const {
    if (IsDisabledState(Details)) {
        return FEnabled ? ThDisabledText : Rgb(clGrayText);
    }
    if (Details.Element == TThemedElement::teWindow && Details.State == twSmallCaptionActive) {
        return FEnabled ? clWhite : Rgb(clCaptionText);
    }
    if (IsSelectedState(Details) && !FEnabled) {
        return Rgb(clHighlightText);
    }
    return FEnabled ? clBlack : Rgb(clBtnText);
}

bool TCustomStyleServices::GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor,
                                           TColor& Color) const {
    // The look is chosen on each call, so an answer kept by a caller goes stale when SetEnabled
    // changes the switch.
    const TElementColors C = FEnabled ? ThemedColors(Details) : ClassicColors(Details);
    switch (ElementColor) {
    case ecFillColor:
        Color = C.Fill;
        break;
    case ecBorderColor:
        Color = C.Border;
        break;
    case ecEdgeHighlightColor:
        Color = C.EdgeHighlight;
        break;
    case ecEdgeShadowColor:
        Color = C.EdgeShadow;
        break;
    case ecTextColor:
        // Returns early because every element has a text colour and GetElementTextColor has
        // already resolved it.
        Color = GetElementTextColor(Details);
        return true;
    }
    // Must come before the conversion, since clNone is a marker and not a colour to resolve. Color
    // has already been overwritten with clNone here, so a caller's earlier value is lost on false.
    if (Color == clNone) {
        return false;
    }
    Color = Rgb(Color);
    return true;
}

bool TCustomStyleServices::HasTransparentParts(const TThemedElementDetails& Details) const {
    const int S = Details.State;
    switch (Details.Element) {
    case TThemedElement::teToolBar:
        return S == ttbButtonNormal || S == ttbButtonDisabled;
    case TThemedElement::teTreeview:
        return true;
    case TThemedElement::teButton:
        // Radio circles and the group frame leave their surroundings.
        return S >= tbRadioButtonUncheckedNormal;
    case TThemedElement::teTab:
        // In the classic look only the pane covers its whole rectangle; themed tabs do so in every
        // state.
        return !FEnabled && S != ttPane;
    case TThemedElement::teWindow:
        return FEnabled && S == twSmallCloseButtonNormal;
    case TThemedElement::teToolTip:
        return S == tttCloseNormal || !FEnabled; // the classic one is edges and a cross only
    case TThemedElement::teHeader:
        return S >= thHeaderSortArrowSortedUp; // a glyph
    case TThemedElement::teMonthCal:
        // The hot cell is only an outline in the classic look but has a fill in the themed one, so
        // its answer depends on the switch. Today's mark is an outline in both.
        return S == tmcGridCellBackgroundToday || (!FEnabled && S == tmcGridCellBackgroundHot);
    case TThemedElement::teMenu:
        return S == tmPopupSeparator; // a line over the menu's background
    default:
        return false;
    }
}

TColor TCustomStyleServices::GetSystemColor(TColor Color) const {
    // All bits of clSystemColor must be set for a value to count as symbolic. Plain RGB values,
    // and everything in the classic look, are resolved without the palette.
    if (!FEnabled || (Color & clSystemColor) != clSystemColor) {
        return Rgb(Color);
    }
    // The low byte of a symbolic colour is its system colour index, so clBtnFace arrives here as
    // COLOR_BTNFACE and becomes ThFace.
    switch (Color & 0xFF) {
    case COLOR_BTNFACE:
    case COLOR_MENU:
        return ThFace;
    case COLOR_BTNSHADOW:
        return ThBorder;
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT:
        return ThHotBorder;
    case COLOR_GRAYTEXT:
        return ThDisabledText;
    case COLOR_3DDKSHADOW:
        return ThGlyph;
    // Indexes without a palette entry, such as that of clWindow, keep the system's colour even in
    // the themed look.
    default:
        return Rgb(Color);
    }
}

// Going through GetSystemColor makes the disabled background follow the look, ThFace when themed,
// while the normal one is the system's window colour in both looks.
TColor TCustomStyleServices::GetStyleColor(TStyleColor Color) const {
    return GetSystemColor(Color == scEditDisabled ? clBtnFace : clWindow);
}

// Likewise, disabled text becomes ThDisabledText when themed, and normal text keeps the system's
// window text colour.
TColor TCustomStyleServices::GetStyleFontColor(TStyleFont Font) const {
    return GetSystemColor(Font == sfEditBoxTextDisabled ? clGrayText : clWindowText);
}

} // namespace kx
