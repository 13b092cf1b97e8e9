// Themes.h: the style services, which paint the standard elements (buttons, check boxes, tool-bar
// buttons, drop-down and spin buttons, tree glyphs, size grips, grid cells, header items, tabs) in
// one of two looks.
//
// One process-wide object (StyleServices()) carries the switch of the look. Disabled (the default,
// and what tests render) it paints the classic 3-D look with the frame controls and edges of
// Gdi.h, so callers that test Enabled() and draw classic frame controls themselves get the same
// pixels. Enabled, it paints a flat look of our own. Every drawing routine works in both states.
// An element is named by an enumeration value of its kind; GetElementDetails turns it into the
// (element, state) pair that the drawing routines take.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Rect.h"

namespace kx {

using HDC = TCanvas*;

enum class TThemedElement { teButton, teToolBar, teComboBox, teSpin, teTreeview, teScrollBar, teGrid, teHeader, teTab };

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
enum TThemedScrollBar { tsSizeBoxRightAlign, tsSizeBoxLeftAlign };
enum TThemedGrid { tgCellNormal, tgCellSelected, tgFixedCellNormal, tgFixedCellHot, tgFixedCellPressed };
enum TThemedHeader { thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed };
enum TThemedTab { ttTabItemNormal, ttTabItemHot, ttTabItemSelected, ttTabItemDisabled, ttPane };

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
    void SetEnabled(bool Value) { FEnabled = Value; }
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

private:
    bool FEnabled = false;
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
