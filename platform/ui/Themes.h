// Themes.h: the style services, which paint the standard elements (buttons, check boxes, tool-bar
// buttons, drop-down and spin buttons, tree glyphs, size boxes, grid cells, header items, tabs,
// list-view selections, small window frames, close buttons, month-calendar cells, pop-up menu items
// and separators) in one of two
// looks, and answer the colours of elements, edit boxes and their text.
//
// One process-wide object (StyleServices()) carries the switch of the look. Disabled (the default,
// and what tests render) it paints the classic 3-D look with the frame controls and edges of
// Gdi.h, so callers that test Enabled() and draw classic frame controls themselves get the same
// pixels. Enabled, it paints a flat look of our own. Every drawing routine works in both states.
// An element is named by an enumeration value of its kind; GetElementDetails turns it into the
// (element, state) pair that the drawing routines take.
// Flipping the switch sends WM_THEMECHANGED to every top-level window and CM_STYLECHANGED to
// every control of them, then repaints them. The style services are always the system's: no
// custom style is ever active (TStyleManager::IsCustomStyleActive answers false).
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Rect.h"

namespace kx {

using HDC = TCanvas*;

enum class TThemedElement {
    teButton,
    teToolBar,
    teComboBox,
    teSpin,
    teTreeview,
    teScrollBar,
    teGrid,
    teHeader,
    teTab,
    teListView,
    teWindow,
    teToolTip,
    teMonthCal,
    teMenu
};

enum TThemedButton {
    tbPushButtonNormal,
    tbPushButtonHot,
    tbPushButtonPressed,
    tbPushButtonDisabled,
    tbPushButtonDefaulted,
    tbCheckBoxUncheckedNormal,
    tbCheckBoxUncheckedHot,
    tbCheckBoxUncheckedPressed,
    tbCheckBoxUncheckedDisabled,
    tbCheckBoxCheckedNormal,
    tbCheckBoxCheckedHot,
    tbCheckBoxCheckedPressed,
    tbCheckBoxCheckedDisabled,
    tbCheckBoxMixedNormal,
    tbCheckBoxMixedHot,
    tbCheckBoxMixedPressed,
    tbCheckBoxMixedDisabled,
    tbRadioButtonUncheckedNormal,
    tbRadioButtonUncheckedHot,
    tbRadioButtonUncheckedPressed,
    tbRadioButtonUncheckedDisabled,
    tbRadioButtonCheckedNormal,
    tbRadioButtonCheckedHot,
    tbRadioButtonCheckedPressed,
    tbRadioButtonCheckedDisabled,
    tbGroupBoxNormal
};
enum TThemedToolBar {
    ttbButtonNormal,
    ttbButtonHot,
    ttbButtonPressed,
    ttbButtonDisabled,
    ttbButtonChecked,
    ttbButtonCheckedHot
};
enum TThemedComboBox { tcDropDownButtonNormal, tcDropDownButtonHot, tcDropDownButtonPressed, tcDropDownButtonDisabled };
enum TThemedSpin {
    tsUpNormal,
    tsUpHot,
    tsUpPressed,
    tsUpDisabled,
    tsDownNormal,
    tsDownHot,
    tsDownPressed,
    tsDownDisabled
};
enum TThemedTreeview { ttGlyphClosed, ttGlyphOpened };
// The size box in the bottom-right, bottom-left, top-left and top-right corner.
enum TThemedScrollBar { tsSizeBoxRightAlign, tsSizeBoxLeftAlign, tsSizeBoxTopLeftAlign, tsSizeBoxTopRightAlign };
enum TThemedGrid {
    tgCellNormal,
    tgCellSelected,
    tgFixedCellNormal,
    tgFixedCellHot,
    tgFixedCellPressed,
    tgClassicFixedCellNormal,
    tgClassicFixedCellHot,
    tgClassicFixedCellPressed,
    tgGradientFixedCellNormal,
    tgGradientFixedCellHot,
    tgGradientFixedCellPressed
};
// The two sort arrows are glyphs with a natural size (GetElementSize), painted centred in R.
enum TThemedHeader {
    thHeaderItemNormal,
    thHeaderItemHot,
    thHeaderItemPressed,
    thHeaderSortArrowSortedUp,
    thHeaderSortArrowSortedDown
};
enum TThemedTab { ttTabItemNormal, ttTabItemHot, ttTabItemSelected, ttTabItemDisabled, ttPane };
// The selection of a list-view row, focused or not.
enum TThemedListView { tlGroupHeaderCloseSelected, tlGroupHeaderCloseSelectedNotFocused };
// The frame of a small (tool) window and its close button.
enum TThemedWindow {
    twSmallCaptionActive,
    twSmallFrameBottomActive,
    twSmallCloseButtonNormal,
    twSmallCloseButtonHot,
    twSmallCloseButtonPushed
};
enum TThemedToolTip { tttCloseNormal, tttCloseHot, tttClosePressed };
// The month calendar's background and cell backgrounds; today's mark is drawn over the others and
// leaves the inside as it was.
enum TThemedMonthCal {
    tmcBackground,
    tmcGridCellBackgroundHot,
    tmcGridCellBackgroundSelected,
    tmcGridCellBackgroundSelectedHot,
    tmcGridCellBackgroundToday
};

// A pop-up menu's separator line (drawn over the menu's background, which it leaves as it was)
// and the background of an item, normal and under the mouse.
enum TThemedMenu { tmPopupSeparator, tmPopupItemNormal, tmPopupItemHot };

enum TElementColor { ecBorderColor, ecFillColor, ecTextColor, ecEdgeHighlightColor, ecEdgeShadowColor };
enum TStyleColor { scEdit, scEditDisabled };
enum TStyleFont { sfEditBoxTextNormal, sfEditBoxTextDisabled };

struct TThemedElementDetails {
    TThemedElement Element = TThemedElement::teButton;
    int State = 0; // the value of the element's enumeration

    bool operator==(const TThemedElementDetails&) const = default;
};

enum TElementSize { esMinimum, esActual, esStretch };

class TCustomStyleServices {
public:
    // Whether the themed look is in force (DESIGN 5.8: off unless switched on).
    bool Enabled() const { return FEnabled; }
    // A change notifies the windows and controls (see the header).
    void SetEnabled(bool Value);
    bool Available() const { return true; }
    bool IsSystemStyle() const { return true; }

    TThemedElementDetails GetElementDetails(TThemedButton Detail) const { return {TThemedElement::teButton, Detail}; }
    TThemedElementDetails GetElementDetails(TThemedToolBar Detail) const { return {TThemedElement::teToolBar, Detail}; }
    TThemedElementDetails GetElementDetails(TThemedComboBox Detail) const {
        return {TThemedElement::teComboBox, Detail};
    }
    TThemedElementDetails GetElementDetails(TThemedSpin Detail) const { return {TThemedElement::teSpin, Detail}; }
    TThemedElementDetails GetElementDetails(TThemedTreeview Detail) const {
        return {TThemedElement::teTreeview, Detail};
    }
    TThemedElementDetails GetElementDetails(TThemedScrollBar Detail) const {
        return {TThemedElement::teScrollBar, Detail};
    }
    TThemedElementDetails GetElementDetails(TThemedGrid Detail) const { return {TThemedElement::teGrid, Detail}; }
    TThemedElementDetails GetElementDetails(TThemedHeader Detail) const { return {TThemedElement::teHeader, Detail}; }
    TThemedElementDetails GetElementDetails(TThemedTab Detail) const { return {TThemedElement::teTab, Detail}; }
    TThemedElementDetails GetElementDetails(TThemedListView Detail) const {
        return {TThemedElement::teListView, Detail};
    }
    TThemedElementDetails GetElementDetails(TThemedWindow Detail) const { return {TThemedElement::teWindow, Detail}; }
    TThemedElementDetails GetElementDetails(TThemedToolTip Detail) const { return {TThemedElement::teToolTip, Detail}; }
    TThemedElementDetails GetElementDetails(TThemedMonthCal Detail) const {
        return {TThemedElement::teMonthCal, Detail};
    }
    TThemedElementDetails GetElementDetails(TThemedMenu Detail) const { return {TThemedElement::teMenu, Detail}; }

    // Paints the element over R; with ClipRect, nothing outside it changes.
    void DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R, const TRect* ClipRect = nullptr);
    // Text in the element's text colour (Color overrides it unless clNone); Flags are DT_* flags.
    void DrawText(HDC DC, const TThemedElementDetails& Details, const String& Text, const TRect& R, unsigned Flags,
                  TColor Color = clNone);
    // The natural size of elements that have one (check and radio boxes, glyphs, grips).
    bool GetElementSize(HDC DC, const TThemedElementDetails& Details, TElementSize ElementSize, TSize& Result) const;
    // The part of Bounds inside the element's border, where its content goes.
    TRect GetElementContentRect(HDC DC, const TThemedElementDetails& Details, const TRect& Bounds) const;
    // Whether DrawElement leaves some pixels of R as they were (the caller fills them first).
    bool HasTransparentParts(const TThemedElementDetails& Details) const;
    // The RGB of a colour in the current look: system colours take the look's palette.
    TColor GetSystemColor(TColor Color) const;
    // The colour of the element's text in the current look.
    TColor GetElementTextColor(const TThemedElementDetails& Details) const;
    // An RGB colour the element paints in the current look: its fill, its one-pixel border, its
    // text, or the light and dark lines of its edges. False (Color clNone) for a colour the
    // element does not have, such as the fill of a frame that leaves its inside as it was.
    bool GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor, TColor& Color) const;
    // The background of edit boxes and the colour of their text in the current look.
    TColor GetStyleColor(TStyleColor Color) const;
    TColor GetStyleFontColor(TStyleFont Font) const;

private:
    bool FEnabled = false;
};

// The platform's style manager: only the system's styles exist here.
class TStyleManager {
public:
    static bool IsCustomStyleActive() { return false; }
};

// The process's style services; never null.
TCustomStyleServices* StyleServices();
// The older name of the same object.
inline TCustomStyleServices* ThemeServices() {
    return StyleServices();
}

// Switches the look for its lifetime and restores the previous one (tests, the gallery).
class TStyleServicesScope {
public:
    explicit TStyleServicesScope(bool Enabled);
    ~TStyleServicesScope();
    TStyleServicesScope(const TStyleServicesScope&) = delete;
    TStyleServicesScope& operator=(const TStyleServicesScope&) = delete;

private:
    bool FWasEnabled;
};

} // namespace kx
