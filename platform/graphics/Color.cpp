// Color.cpp: the classic system palette and colour names.
#include "platform/graphics/Color.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <array>
#include <cstdlib>
#include <string>

namespace kx {

namespace {

// The classic palette of the later classic desktop scheme (DESIGN 5.8): warm grey faces with
// white highlights, mid-grey shadows and a darker 3-D shadow, so that raised and sunken edges are
// told apart at every pixel; navy selection and caption gradients. Everything that paints the
// classic look (system colours, the style services, the non-client area) reads this one table.
constexpr std::array<TColorRef, COLOR_ENDCOLORS + 1> ClassicPalette = {
    RGB(212, 208, 200), // scroll bar
    RGB(58, 110, 165),  // desktop
    RGB(10, 36, 106),   // active caption (the gradient's left end)
    RGB(128, 128, 128), // inactive caption (the gradient's left end)
    RGB(212, 208, 200), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(212, 208, 200), // active border
    RGB(212, 208, 200), // inactive border
    RGB(128, 128, 128), // application work space
    RGB(10, 36, 106),   // highlight (the selection)
    RGB(255, 255, 255), // highlight text
    RGB(212, 208, 200), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // gray text
    RGB(0, 0, 0),       // button text
    RGB(255, 255, 255), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(64, 64, 64),    // 3-D dark shadow
    RGB(212, 208, 200), // 3-D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(212, 208, 200), // (unused index 25)
    RGB(0, 0, 128),     // hot light
    RGB(166, 202, 240), // gradient active caption (the right end)
    RGB(192, 192, 192), // gradient inactive caption (the right end)
    RGB(10, 36, 106),   // menu highlight
    RGB(212, 208, 200), // menu bar
};

struct ColorName {
    TColor Color;
    const char16_t* Name;
};

constexpr ColorName ColorNames[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};

bool SameTextAscii(const String& A, const char16_t* B) {
    std::size_t I = 0;
    for (; I < A.size() && B[I] != 0; ++I) {
        char16_t X = A[I], Y = B[I];
        if (X >= u'A' && X <= u'Z') {
            X = static_cast<char16_t>(X - u'A' + u'a');
        }
        if (Y >= u'A' && Y <= u'Z') {
            Y = static_cast<char16_t>(Y - u'A' + u'a');
        }
        if (X != Y) {
            return false;
        }
    }
    return I == A.size() && B[I] == 0;
}

} // namespace

TColorRef GetSysColor(int Index) {
    if (Index < 0 || Index > COLOR_ENDCOLORS) {
        return 0;
    }
    return ClassicPalette[static_cast<std::size_t>(Index)];
}

TColorRef ColorToRGB(TColor Color) {
    if (Color < 0) {
        return GetSysColor(Color & 0xFF);
    }
    return static_cast<TColorRef>(Color);
}

bool ColorToIdent(TColor Color, String& Ident) {
    for (const ColorName& N : ColorNames) {
        if (N.Color == Color) {
            Ident = N.Name;
            return true;
        }
    }
    return false;
}

bool IdentToColor(const String& Ident, TColor& Color) {
    for (const ColorName& N : ColorNames) {
        if (SameTextAscii(Ident, N.Name)) {
            Color = N.Color;
            return true;
        }
    }
    return false;
}

String ColorToString(TColor Color) {
    String Ident;
    if (ColorToIdent(Color, Ident)) {
        return Ident;
    }
    static const char Hex[] = "0123456789ABCDEF";
    String S = u"$";
    const auto Bits = static_cast<Cardinal>(Color);
    for (int Shift = 28; Shift >= 0; Shift -= 4) {
        S += static_cast<char16_t>(Hex[(Bits >> Shift) & 0xF]);
    }
    return S;
}

TColor StringToColor(const String& S) {
    TColor Color = 0;
    if (IdentToColor(S, Color)) {
        return Color;
    }
    const std::string U = Utf16ToUtf8(S);
    const bool IsHex = !U.empty() && (U[0] == '$');
    const char* Start = U.c_str() + (IsHex ? 1 : 0);
    char* End = nullptr;
    const long long Value = std::strtoll(Start, &End, IsHex ? 16 : 10);
    if (U.empty() || *Start == 0 || *End != 0 || Value < -2147483648LL || Value > 0xFFFFFFFFLL) {
        throw EConvertError(u"'" + S + u"' is not a valid integer value");
    }
    return static_cast<TColor>(static_cast<Cardinal>(Value));
}

} // namespace kx
