// CalculatorKxTest.cpp: the calculator's key table, its errors and limits, the mended "=" caption,
// and the control's buttons, wheel and clipboard.
#include "editors/CalculatorKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kx::test {
namespace {

TFormatSettings PointSettings() {
    TFormatSettings S;
    S.DecimalSeparator = u'.';
    S.ThousandSeparator = u',';
    return S;
}

TFormatSettings CommaSettings() {
    TFormatSettings S;
    S.DecimalSeparator = u',';
    S.ThousandSeparator = u' ';
    return S;
}

// Runs Keys (Enter as '\r', back space as '\b') on a fresh engine.
TCalcEngineKx Keys(const String& Typed, const TFormatSettings& S = PointSettings()) {
    TCalcEngineKx E;
    for (const Char K : Typed) {
        E.ProcessKey(K, S);
    }
    return E;
}

struct KeyCase {
    const char16_t* Keys;
    const char16_t* Shown;
};

TEST(CalcEngineKx, KeyTable) {
    const KeyCase Cases[] = {
        {u"12+3=", u"15"},
        {u"200+10%", u"220"},
        {u"200-10%", u"180"},
        {u"200*10%", u"20"},
        {u"200/10%", u"2000"},
        {u"9S", u"3"},
        {u"4IS", u"Error"},
        {u"0R", u"Error"},
        {u"4R", u"0.25"},
        {u"5/0=", u"Error"},
        {u"5/0=7", u"Error"},
        {u"5/0=C", u"0"},
        {u"5/0=\x1b", u"Error"}, // Esc is no C: only C recovers
        {u"12\b", u"1"},
        {u"7\b", u"0"},
        {u"5I\b", u"0"},
        {u"2+3=\b", u"0"},
        {u"1.5.2", u"1.52"},
        {u"2*3+4=", u"10"},
        {u"0-5=", u"-5"},
        {u"5+.=", u"5"},
        {u"1234567890123456", u"123456789012345"},
        {u"12345678901234I56", u"-123456789012345"},
        {u"5c", u"0"},
    };
    for (const KeyCase& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Keys));
        EXPECT_EQ(Keys(C.Keys).Text(), C.Shown);
    }
}

TEST(CalcEngineKx, EqualCaptionFollowsPendingOperation) {
    TCalcEngineKx E = Keys(u"12+");
    EXPECT_FALSE(E.OperationPending());
    E.ProcessKey(u'3', PointSettings());
    EXPECT_TRUE(E.OperationPending());
    E.ProcessKey(u'=', PointSettings());
    EXPECT_FALSE(E.OperationPending());
    // A zero first operand still waits for its second one.
    EXPECT_TRUE(Keys(u"0-5").OperationPending());
    // The separator alone makes a second operand.
    EXPECT_TRUE(Keys(u"5+.").OperationPending());
}

TEST(CalcEngineKx, ErrorBlocksEveryKeyButC) {
    TCalcEngineKx E = Keys(u"5/0=");
    for (const Char K : String(u"7+.\bIRS%=")) {
        E.ProcessKey(K, PointSettings());
        EXPECT_EQ(E.Status(), csErrorKx);
    }
    EXPECT_EQ(E.DisplayValue(PointSettings()), 0);
    E.ProcessKey(u'C', PointSettings());
    EXPECT_EQ(E.Status(), csFirstKx);
    EXPECT_EQ(E.Text(), u"0");
}

TEST(CalcEngineKx, CommaLocaleSeparators) {
    const TFormatSettings S = CommaSettings();
    EXPECT_EQ(Keys(u"1.5", S).Text(), u"1,5");
    EXPECT_EQ(Keys(u"1,5", S).Text(), u"1,5");
    EXPECT_EQ(Keys(u"1,5.2,", S).Text(), u"1,52");
    EXPECT_EQ(Keys(u"1,5+1,5=", S).Text(), u"3");
}

TEST(CalcEngineKx, PasteIgnoresNonNumbers) {
    TCalcEngineKx E = Keys(u"42");
    EXPECT_FALSE(E.PasteText(u"abc", PointSettings()));
    EXPECT_EQ(E.Text(), u"42");
    EXPECT_TRUE(E.PasteText(u" 2.5 ", PointSettings()));
    EXPECT_EQ(E.Text(), u"2.5");
}

// 1e300 x 999999999999999 showed "INF" as an ordinary value and a further "*0=" showed "NAN", both
// taken back by the number box. A result beyond a double is the error state, like a division by zero.
TEST(CalcEngineKx, OverflowIsTheErrorState) {
    const struct {
        const char16_t* Pasted;
        const char16_t* Keys;
        const char16_t* Shown;
    } Cases[] = {
        {u"1e300", u"*999999999999999=", u"Error"},
        {u"1e300", u"*999999999999999=*0=", u"Error"},
        {u"-1e300", u"*999999999999999=", u"Error"},
        {u"1e-320", u"R", u"Error"},
        {u"1e300", u"*9=", u"9E300"},
        {u"1e300", u"*999999999999999=C", u"0"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Pasted) + u" " + C.Keys));
        TCalcEngineKx E;
        ASSERT_TRUE(E.PasteText(C.Pasted, PointSettings()));
        for (const Char K : String(C.Keys)) {
            E.ProcessKey(K, PointSettings());
        }
        EXPECT_EQ(E.Text(), C.Shown);
        EXPECT_EQ(E.Status() == csErrorKx, String(C.Shown) == u"Error");
    }
    TCalcEngineKx E;
    E.SetDisplayValue(std::numeric_limits<long double>::infinity(), PointSettings());
    EXPECT_EQ(E.Status(), csErrorKx);
    // Pasted infinities and NaNs are no numbers either.
    for (const char16_t* Text : {u"INF", u"-INF", u"NAN", u"1e400"}) {
        SCOPED_TRACE(Utf16ToUtf8(Text));
        TCalcEngineKx P = Keys(u"42");
        EXPECT_FALSE(P.PasteText(Text, PointSettings()));
        EXPECT_EQ(P.Text(), u"42");
    }
}

// The sign key on an exponent display ("-4E-9") kept the status "typing", so the separator or
// Backspace made a text that the next key could not read: EConvertError out of the key. Both now
// leave the shown exponent as it is (both inputs are kept in the NumberText fuzz corpus).
TEST(CalcEngineKx, SeparatorAndBackspaceLeaveAnExponentDisplay) {
    const KeyCase Cases[] = {
        {u"0.000000004I", u"-4E-9"},
        {u"0.000000004I.", u"-4E-9"},
        {u"0.000000004I\b", u"-4E-9"},
        {u"0.000000004I.=", u"-4E-9"},
        {u"0.000000004I\b5", u"-4E-9"},
        {u"5+0.000000004I.=", u"4.999999996"},
        {u"5+0.000000004I\b=", u"4.999999996"},
        {u"4R.", u"0."}, // a finished result starts a new number
        {u"4R\b", u"0"}, //
    };
    for (const KeyCase& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Keys));
        TCalcEngineKx E;
        for (const Char K : String(C.Keys)) {
            ASSERT_NO_THROW(E.ProcessKey(K, PointSettings()));
        }
        EXPECT_EQ(E.Text(), C.Shown);
        EXPECT_NO_THROW(E.DisplayValue(PointSettings()));
    }
}

class CalculatorKxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Calc = New<TCalculatorKx>(nullptr);
    }
    void TearDown() override { Calc->Free(); }
    void Click(int Tag) { Calc->ButtonByTag(Tag)->Click(); }

    TCalculatorKx* Calc = nullptr;
};

TEST_F(CalculatorKxFixture, ButtonsSendTheirKeys) {
    EXPECT_EQ(Calc->DisplayText(), u"0");
    EXPECT_EQ(Calc->spEqual()->Caption(), u"Ok");
    Click(13); // 1
    Click(14); // 2
    Click(22); // +
    Click(15); // 3
    EXPECT_EQ(Calc->spEqual()->Caption(), u"=");
    Click(23);
    EXPECT_EQ(Calc->DisplayText(), u"15");
    EXPECT_EQ(Calc->spEqual()->Caption(), u"Ok");
    Click(6); // C
    EXPECT_EQ(Calc->DisplayText(), u"0");
}

TEST_F(CalculatorKxFixture, LayoutFollowsTheTable) {
    EXPECT_EQ(Calc->ButtonByTag(6)->Caption(), u"C");
    EXPECT_EQ(Calc->ButtonByTag(23)->Caption(), u"Ok");
    // "C" covers "Cancel" and was made after it.
    const TRect C = Calc->ButtonByTag(6)->BoundsRect();
    const TRect Cancel = Calc->ButtonByTag(12)->BoundsRect();
    EXPECT_TRUE(C.Left <= Cancel.Left && C.Right >= Cancel.Right && C.Top <= Cancel.Top && C.Bottom >= Cancel.Bottom);
    EXPECT_GT(Calc->ButtonByTag(6)->ComponentIndex(), Calc->ButtonByTag(12)->ComponentIndex());
    // Designed for a text height of 13: the whole layout follows the height of "0" in its font.
    const int H = Calc->Canvas()->TextHeight(u"0");
    const auto Scaled = [H](int V) { return (V * H + 13 / 2) / 13; };
    EXPECT_EQ(Calc->LayoutClientWidth(), Scaled(233));
    EXPECT_EQ(Calc->LayoutClientHeight(), Scaled(154));
    EXPECT_EQ(Calc->spEqual()->Width(), Scaled(72));
    EXPECT_EQ(Calc->ButtonByTag(19)->Top(), Scaled(122));
    EXPECT_EQ(Calc->ClientWidth(), Calc->LayoutClientWidth());
    EXPECT_EQ(Calc->ClientHeight(), Calc->LayoutClientHeight());
    // As a form scales what it reads: the buttons' own fonts follow, the calculator's font stays.
    EXPECT_EQ(Calc->Font()->Height(), -11);
    EXPECT_EQ(Calc->ButtonByTag(1)->Font()->Height(), static_cast<int>(std::lround(-11.0 * H / 13)));
}

TEST_F(CalculatorKxFixture, KeysWheelAndClipboard) {
    Calc->Perform(WM_CHAR, u'8', 0);
    Calc->Perform(WM_CHAR, u'*', 0);
    Calc->Perform(WM_CHAR, u'2', 0);
    Calc->Perform(WM_CHAR, u'=', 0);
    EXPECT_EQ(Calc->DisplayText(), u"16");
    Calc->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
    EXPECT_EQ(Calc->DisplayText(), u"17");
    Calc->Perform(WM_CHAR, 3, 0);
    EXPECT_EQ(Clipboard()->AsText(), u"17");
    Clipboard()->SetAsText(u"not a number");
    Calc->Perform(WM_CHAR, 22, 0);
    EXPECT_EQ(Calc->DisplayText(), u"17");
    Clipboard()->SetAsText(u"2,5");
    Calc->Perform(WM_CHAR, 22, 0);
    EXPECT_EQ(Calc->DisplayText(), u"2,5");
    Calc->Perform(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Calc->DisplayText(), u"0");
}

TEST_F(CalculatorKxFixture, WheelDoesNothingInError) {
    for (const Char K : String(u"1/0=")) {
        Calc->ProcessKey(K);
    }
    Calc->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
    EXPECT_EQ(Calc->DisplayText(), u"Error");
}

} // namespace
} // namespace kx::test
