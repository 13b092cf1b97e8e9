// Tests of the picker's draw style: the colour table in the classic look, the hot brush, the font
// sizes and the one theme-changed message for a new holiday colour.
#include "editors/CalendarDrawStyleKx.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Themes.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// Every test here starts in the classic look with a style object of its own. The enabled flag and
// the message queue outlive a test, so TearDown puts the flag back and empties the queue of theme
// messages.
class CalendarDrawStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        WasThemed = StyleServices()->Enabled();
        StyleServices()->SetEnabled(false);
        // A WM_THEMECHANGED still queued from before would be counted by the test that expects an
        // exact number of them.
        DrainThemeChanged();
        Style = New<TDateTimeCalendarPickerDrawStyleKx>();
    }
    void TearDown() override {
        Style->Free();
        StyleServices()->SetEnabled(WasThemed);
        DrainThemeChanged();
    }
    // Takes only WM_THEMECHANGED out, since the filter's lower and upper bounds are the same, and
    // leaves other messages queued. PM_REMOVE makes the loop end, and a second call counts only
    // what was posted after the first.
    static int DrainThemeChanged() {
        int Count = 0;
        TMsg Msg;
        while (PeekMessage(Msg, 0, WM_THEMECHANGED, WM_THEMECHANGED, PM_REMOVE)) {
            ++Count;
        }
        return Count;
    }

    bool WasThemed = false;
    TDateTimeCalendarPickerDrawStyleKx* Style = nullptr;
};

// The mixed colours are expected through the same helper functions, so this pins which two colours
// are mixed and by what percentage, not the arithmetic of mixing.
TEST_F(CalendarDrawStyleTest, ClassicColourTable) {
    // The classic palette: white window, navy highlight, black text, white highlight text.
    const TColor Navy = static_cast<TColor>(ColorToRGB(clHighlight));
    // The literal colours below hold only for this palette, so another one stops the test here
    // instead of failing line after line.
    ASSERT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
    ASSERT_EQ(ColorToRGB(clWindowText), 0u);
    // Below 60 the gap to white's 255 is over 195, or more than 76 percent, which puts the hot
    // brush in the 15 percent case.
    ASSERT_LT(ColorLuminance(Navy), 60) << "a dark blue highlight";
    EXPECT_FALSE(Style->CanDrawSelectionByStyle());
    EXPECT_EQ(Style->NormalCellBrushColor(), 0xFFFFFF);
    EXPECT_EQ(Style->NormalCellFontColor(), 0x000000);
    EXPECT_EQ(Style->SelectedCellBrushColor(), Navy);
    EXPECT_EQ(Style->SelectedCellFontColor(), 0xFFFFFF);
    EXPECT_EQ(Style->OutsidePeriodCellFontColor(), MixColorsByPercent(0xFFFFFF, 0, 50));
    EXPECT_EQ(Style->InsideHorzFrameColor(), MixColorsByPercent(0xFFFFFF, 0, 8));
    EXPECT_EQ(Style->TodayCellFrameColor(), MixColorsByPercent(Navy, 0, 66));
    // The luminance gap between white and navy is far above 32 percent: 15 percent toward navy.
    EXPECT_EQ(Style->HotTrackCellBrushColor(), MixColorsByPercent(0xFFFFFF, Navy, 15));
    // Black text is dark, so holidays take the red at lightness 100; white selected text is light.
    EXPECT_EQ(Style->HolidayFontColor(), ColorWithLightness(clRed, 100));
    EXPECT_EQ(Style->HolidaySelectedFontColor(), ColorWithLightness(clRed, 180));
    EXPECT_EQ(Style->HolidayOutsidePeriodFontColor(),
              MixColorsByPercent(ColorWithLightness(clRed, 100), Style->OutsidePeriodCellFontColor(), 66));
}

TEST_F(CalendarDrawStyleTest, ThemedSelectionKeepsTheWindowColours) {
    StyleServices()->SetEnabled(true);
    EXPECT_TRUE(Style->CanDrawSelectionByStyle());
    EXPECT_EQ(Style->SelectedCellBrushColor(), StyleServices()->GetSystemColor(clWindow));
    EXPECT_EQ(Style->SelectedCellFontColor(), StyleServices()->GetSystemColor(clWindowText));
    EXPECT_EQ(Style->HotTrackCellBrushColor(), StyleServices()->GetSystemColor(clWindow));
}

// The percentage falls as the gap grows. For 0xC7 (199) on white the gap is 56 of 255, about 22
// percent, giving 40; the dark pair 0x20 and 0x59 has a gap of 57, also about 22 percent, giving
// 40 + 10 = 50.
TEST_F(CalendarDrawStyleTest, HotBrushPercentByLuminanceGap) {
    // Window and highlight greys chosen for gaps of 10, 22, 28 and 40 percent of white's 255.
    const struct {
        TColor Window, Highlight;
        int Percent;
    } Cases[] = {
        {0xFFFFFF, 0xE6E6E6, 50},
        {0xFFFFFF, 0xC7C7C7, 40},
        {0xFFFFFF, 0xB8B8B8, 30},
        {0xFFFFFF, 0x999999, 15},
        // Dark windows (luminance below 128) go 10 percent further toward the highlight.
        {0x202020, 0x3A3A3A, 60},
        {0x202020, 0x595959, 50},
        {0x202020, 0x686868, 40},
        {0x202020, 0x878787, 25},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Highlight);
        EXPECT_EQ(TDateTimeCalendarPickerDrawStyleKx::CalcHotTrackBrushColor(Case.Window, Case.Highlight),
                  MixColorsByPercent(Case.Window, Case.Highlight, Case.Percent));
    }
}

TEST_F(CalendarDrawStyleTest, FontSizes) {
    // The calendar font is one point larger than the master font.
    const struct { int Master, Calendar; } CalendarCases[] = {{8, 9}, {10, 11}, {5, 6}, {15, 16}};
    for (const auto& Case : CalendarCases) {
        SCOPED_TRACE(Case.Master);
        TOwnedPtr<TFont> Master(New<TFont>());
        TOwnedPtr<TFont> Calendar(New<TFont>());
        Master->SetSize(Case.Master);
        // Bold shows that the style is carried over from the master font.
        Master->SetStyle({fsBold});
        Style->SetCalendarFontData(nullptr, *Master, *Calendar);
        EXPECT_EQ(Calendar->Size(), Case.Calendar);
        EXPECT_EQ(Calendar->Name(), u"Segoe UI");
        EXPECT_EQ(Calendar->Style(), TFontStyles{fsBold});
    }
    // Week numbers are two points smaller, but size 2 gives 1 and not 0.
    const struct { int Calendar, WeekNo; } WeekNoCases[] = {{10, 8}, {11, 9}, {2, 1}};
    for (const auto& Case : WeekNoCases) {
        SCOPED_TRACE(Case.Calendar);
        TOwnedPtr<TFont> Calendar(New<TFont>());
        TOwnedPtr<TFont> WeekNo(New<TFont>());
        Calendar->SetSize(Case.Calendar);
        Style->SetCalendarWeekNoFontData(nullptr, *Calendar, *WeekNo);
        EXPECT_EQ(WeekNo->Size(), Case.WeekNo);
    }
}

TEST_F(CalendarDrawStyleTest, NewHolidayColourPostsOneThemeChange) {
    Style->SetHolidayBaseFontColor(clDefault);
    // This also empties the queue, so the next count covers only the blue and green changes.
    EXPECT_EQ(DrainThemeChanged(), 0) << "the same colour posts nothing";
    Style->SetHolidayBaseFontColor(clBlue);
    Style->SetHolidayBaseFontColor(clGreen);
    EXPECT_EQ(DrainThemeChanged(), 1) << "one message while one is queued";
    // The second colour is in force although it added no message of its own.
    EXPECT_EQ(Style->HolidayFontColor(), ColorWithLightness(clGreen, 100));
}

TEST_F(CalendarDrawStyleTest, InstallAsDefaultHandsBackThePrevious) {
    TDateTimeCalendarPickerDrawStyleKx* Mine = New<TDateTimeCalendarPickerDrawStyleKx>();
    TDateTimeCalendarPickerDrawStyleKx* Previous = InstallAsDefault(Mine);
    EXPECT_EQ(GlobalCalendarPickerDrawStyle(), Mine);
    // The previous default must go back before Mine is freed, or the global style would point to a
    // deleted object. Installing does not free the style it replaces, so the caller still has to
    // free Mine.
    EXPECT_EQ(InstallAsDefault(Previous), Mine);
    Mine->Free();
}

} // namespace
} // namespace kx::test
