// Tests of the style services: both looks paint the elements the system asks for, classic by
// default, and what they leave transparent stays as it was.
#include "platform/ui/Themes.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

constexpr TColor Background = 0x0000FF; // pure red: no element paints it

class UiThemesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Bmp = New<TBitmap>();
        Bmp->SetPixelFormat(pf24bit);
        Bmp->SetSize(40, 40);
    }
    void TearDown() override { Bmp->Free(); }

    // Fills the bitmap with the background and draws the element over (0, 0, W, H).
    void Draw(const TThemedElementDetails& Details, int W, int H) {
        TCanvas* C = Bmp->Canvas();
        C->Brush()->SetColor(Background);
        C->FillRect(Rect(0, 0, 40, 40));
        StyleServices()->DrawElement(C->Handle(), Details, Rect(0, 0, W, H));
    }
    TColor Pixel(int X, int Y) { return Bmp->Canvas()->Pixel(X, Y); }

    TBitmap* Bmp = nullptr;
};

TEST_F(UiThemesTest, ClassicIsTheDefault) {
    EXPECT_FALSE(StyleServices()->Enabled());
    EXPECT_EQ(ThemeServices(), StyleServices());
}

struct PixelCase {
    bool Themed;
    TThemedElementDetails Details;
    int W, H, X, Y;
    TColor Expected;
    const char* What;
};

TEST_F(UiThemesTest, BothLooksPaintTheirElements) {
    TCustomStyleServices* S = StyleServices();
    const TColor Face = static_cast<TColor>(ColorToRGB(clBtnFace));
    const TColor Highlight = static_cast<TColor>(ColorToRGB(clHighlight));
    const PixelCase Cases[] = {
        {false, S->GetElementDetails(tbPushButtonNormal), 30, 20, 15, 10, Face, "classic button face"},
        {true, S->GetElementDetails(tbPushButtonNormal), 30, 20, 15, 10, 0xE1E1E1, "themed button face"},
        {true, S->GetElementDetails(tbPushButtonNormal), 30, 20, 0, 0, 0xADADAD, "themed button border"},
        {true, S->GetElementDetails(tbPushButtonHot), 30, 20, 0, 0, 0xD77800, "themed hot border"},
        {false, S->GetElementDetails(tbCheckBoxUncheckedNormal), 13, 13, 6, 6,
         static_cast<TColor>(ColorToRGB(clWindow)), "classic empty check box"},
        {true, S->GetElementDetails(tbCheckBoxUncheckedNormal), 13, 13, 0, 0, 0x333333, "themed check box frame"},
        {true, S->GetElementDetails(tbCheckBoxUncheckedDisabled), 13, 13, 6, 6, 0xF4F4F4, "themed disabled inside"},
        {false, S->GetElementDetails(tgCellSelected), 20, 10, 5, 5, Highlight, "classic selected cell"},
        {true, S->GetElementDetails(tgCellSelected), 20, 10, 5, 5, 0xFFD8B0, "themed selected cell"},
        {true, S->GetElementDetails(tgFixedCellNormal), 20, 10, 19, 5, 0xD9D9D9, "themed fixed cell line"},
        {false, S->GetElementDetails(ttbButtonNormal), 20, 20, 10, 10, Background, "classic tool button shows through"},
        {true, S->GetElementDetails(ttbButtonNormal), 20, 20, 10, 10, Background, "themed tool button shows through"},
        {true, S->GetElementDetails(ttbButtonPressed), 20, 20, 10, 10, 0xF7E4CC, "themed pressed tool button"},
        {true, S->GetElementDetails(ttPane), 30, 30, 15, 15, clWhite, "themed tab pane"},
    };
    for (const PixelCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TStyleServicesScope Look(Case.Themed);
        Draw(Case.Details, Case.W, Case.H);
        EXPECT_EQ(Pixel(Case.X, Case.Y), Case.Expected);
        EXPECT_EQ(Pixel(39, 39), Background); // nothing outside the rectangle
    }
}

TEST_F(UiThemesTest, CheckedBoxesShowAMarkInBothLooks) {
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        int Dark = 0;
        Draw(StyleServices()->GetElementDetails(tbCheckBoxCheckedNormal), 13, 13);
        for (int Y = 3; Y < 10; ++Y) {
            for (int X = 3; X < 10; ++X) {
                const TColorRef P = static_cast<TColorRef>(Pixel(X, Y));
                Dark += GetRValue(P) < 0x60 && GetGValue(P) < 0x60 ? 1 : 0;
            }
        }
        EXPECT_GT(Dark, 5);
    }
}

TEST_F(UiThemesTest, ClipRectKeepsTheRestUntouched) {
    TStyleServicesScope Look(true);
    TCanvas* C = Bmp->Canvas();
    C->Brush()->SetColor(Background);
    C->FillRect(Rect(0, 0, 40, 40));
    const TRect Clip = Rect(0, 0, 10, 40);
    StyleServices()->DrawElement(C->Handle(), StyleServices()->GetElementDetails(tbPushButtonNormal),
                                 Rect(0, 0, 30, 20), &Clip);
    EXPECT_EQ(Pixel(5, 10), 0xE1E1E1);
    EXPECT_EQ(Pixel(20, 10), Background);
    EXPECT_FALSE(C->HasClipRegion());
}

TEST_F(UiThemesTest, SizesTransparencyAndColours) {
    TCustomStyleServices* S = StyleServices();
    TSize Size;
    ASSERT_TRUE(S->GetElementSize(nullptr, S->GetElementDetails(tbCheckBoxCheckedNormal), esActual, Size));
    EXPECT_EQ(Size, (TSize{13, 13}));
    EXPECT_FALSE(S->GetElementSize(nullptr, S->GetElementDetails(tbPushButtonNormal), esActual, Size));
    EXPECT_TRUE(S->HasTransparentParts(S->GetElementDetails(ttbButtonNormal)));
    EXPECT_FALSE(S->HasTransparentParts(S->GetElementDetails(tbPushButtonNormal)));
    EXPECT_EQ(S->GetSystemColor(clBtnFace), static_cast<TColor>(ColorToRGB(clBtnFace)));
    TStyleServicesScope Look(true);
    EXPECT_EQ(S->GetSystemColor(clBtnFace), 0xF0F0F0);
    EXPECT_EQ(S->GetSystemColor(clRed), clRed);
}

} // namespace
} // namespace kx
