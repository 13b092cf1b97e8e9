// ThemesInternal.h: the themed look's palette, shared by the painters (Themes.cpp) and the colour
// answers (ThemesColors.cpp) so the two never disagree. TColor values, 0x00BBGGRR.
#pragma once

#include "platform/graphics/Color.h"

namespace kx::themes {

constexpr TColor ThFace = 0xF0F0F0;
constexpr TColor ThButton = 0xE1E1E1;
constexpr TColor ThBorder = 0xADADAD;
constexpr TColor ThHotFill = 0xFBF1E5;
constexpr TColor ThHotBorder = 0xD77800;
constexpr TColor ThPressedFill = 0xF7E4CC;
constexpr TColor ThPressedBorder = 0x995400;
constexpr TColor ThDisabledFill = 0xF4F4F4;
constexpr TColor ThDisabledBorder = 0xBFBFBF;
constexpr TColor ThDisabledText = 0x838383;
constexpr TColor ThGlyph = 0x333333;
constexpr TColor ThLine = 0xD9D9D9;
constexpr TColor ThSelection = 0xFFD8B0;
constexpr TColor ThListSelection = 0xFFE8CC;
constexpr TColor ThListSelectionBorder = 0xFFD199;
constexpr TColor ThCloseHot = 0x2311E8;
constexpr TColor ThClosePushed = 0x7A70F1;
constexpr TColor ThGripDark = 0xA0A0A0;

// Normal, hot, pressed, disabled: the order of the four-state enumerations.
enum TFourState { fsNormal4, fsHot4, fsPressed4, fsDisabled4 };
inline TFourState FourOf(int State) {
    return static_cast<TFourState>(State % 4);
}

struct TThemedColors {
    TColor Fill;
    TColor Border;
};

inline TThemedColors ButtonColors(TFourState State) {
    switch (State) {
    case fsHot4:
        return {ThHotFill, ThHotBorder};
    case fsPressed4:
        return {ThPressedFill, ThPressedBorder};
    case fsDisabled4:
        return {ThDisabledFill, ThDisabledBorder};
    default:
        return {ThButton, ThBorder};
    }
}

} // namespace kx::themes
