/*
 * Drives edit-field buttons and speed buttons with mouse input injected through the headless
 * backend, and checks their callbacks, states and painted pixels. Time comes from a virtual clock:
 * a test advances it and then pumps messages, so repeat moments are exact numbers and no real
 * waiting is needed. The fixtures build a form with one button and record its callbacks in vectors
 * and counters, and the painting fixture adds bitmap snapshots to that. The bitmap cache tests
 * need no form; they work on a local cache or on the process-wide one, which exists only between
 * its init and done calls.
 */
#include "gridbase/SpeedButtonsKx.h"

#include "gridbase/EditButtonsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Themes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx::test {
namespace {

// A form with one edit-button control, driven by injected mouse input on the virtual clock.
class EditButtonControlKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 200, 100);
        Button = New<TEditButtonControlKx>(Form);
        Button->SetParent(Form);
        // At 21 rows high the upper half is rows 0 to 9 and the lower half rows 11 to 20. The
        // tests therefore press at 5 for the upper part and at 15 for the lower.
        Button->SetBounds(50, 20, 17, 21);
        Button->SetStyle(ebsUpDownKx);
        Button->OnDown = [this](TObject*, bool TopButton, bool& AutoRepeat, bool&) {
            Downs.push_back(PlatformClock().TickCount64());
            Tops.push_back(TopButton);
            // StopAfter = 0 leaves the repetition alone. With 3, the third call clears AutoRepeat,
            // which is passed by reference so that the button sees the change.
            if (StopAfter > 0 && static_cast<int>(Downs.size()) >= StopAfter) {
                AutoRepeat = false;
            }
        };
        Button->OnClick = [this](TObject*) { ++Clicks; };
        Form->Show();
        Pump();
    }
    void TearDown() override {
        // Some tests end with the button still pressed. The release must come before the form is
        // freed, because the button is needed to work out the point and to handle the message.
        HeadlessBackend().MouseUp(Button->ClientToScreen({1, 1}));
        Pump();
        Form->Free();
    }

    void Pump() { Application()->ProcessMessages(); }
    void Press(int Y) {
        // Column 8 is the middle of the 17-pixel width, so only the row decides which part is hit.
        HeadlessBackend().MouseDown(Button->ClientToScreen({8, Y}));
        Pump();
    }
    void Move(int Y) {
        HeadlessBackend().MouseMove(Button->ClientToScreen({8, Y}));
        Pump();
    }
    void Release(int Y) {
        HeadlessBackend().MouseUp(Button->ClientToScreen({8, Y}));
        Pump();
    }
    void Wait(UInt64 Ms) {
        // Handlers run by the pump read the clock after the whole advance. A test that checks
        // repeat moments therefore has to advance to each due moment in turn.
        Clock.Advance(Ms);
        Pump();
    }

    // As a member, the virtual clock is in place before SetUp runs and lasts until after TearDown,
    // so no timer of the button ever sees real time.
    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TEditButtonControlKx* Button = nullptr;
    std::vector<UInt64> Downs;
    std::vector<bool> Tops;
    int Clicks = 0;
    int StopAfter = 0;
};

struct PartCase {
    int Height;
    int Y;
    // 0 for neither part, 1 for the upper and 2 for the lower.
    int Part;
    const char* What;
};

// The halves as the painting splits them: the upper one from the top to Height / 2, the lower one
// from Height - Height / 2; an odd height leaves its middle row to neither.
constexpr PartCase PartCases[] = {
    {21, 0, 1, "top row"},
    {21, 9, 1, "last upper row"},
    {21, 10, 0, "middle row of 21"},
    {21, 11, 2, "first lower row"},
    {21, 20, 2, "bottom row"},
    {20, 9, 1, "last upper row of 20"},
    {20, 10, 2, "first lower of 20"},
};

// The live control and the free function UpDownPressedPart must agree on each row. At height 21
// the half is 21 / 2 = 10, so the lower part starts at 21 - 10 = 11 and row 10 belongs to no part.
// At height 20 it starts at 20 - 10 = 10 and no row is left over.
TEST_F(EditButtonControlKxTest, UpDownPressedPartFollowsTheHalves) {
    for (const PartCase& Case : PartCases) {
        SCOPED_TRACE(Case.What);
        Button->SetHeight(Case.Height);
        Press(Case.Y);
        EXPECT_EQ(Button->ButtonNum(), Case.Part);
        EXPECT_EQ(UpDownPressedPart(Case.Height, Case.Y), Case.Part);
        Release(Case.Y);
        EXPECT_EQ(Button->ButtonNum(), 0) << "released";
    }
}

TEST_F(EditButtonControlKxTest, OtherKindsPressAsOnePart) {
    Button->SetStyle(ebsEllipsisKx);
    // Row 15 would be the lower part of an up-down button. Here it still gives part 1 and
    // TopButton true.
    Press(15);
    EXPECT_EQ(Button->ButtonNum(), 1);
    EXPECT_EQ(Tops, std::vector<bool>{true});
    Release(15);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(EditButtonControlKxTest, HoldingRepeatsAfter400MsThenEvery100Ms) {
    Press(5);
    // One millisecond short of the first repeat, so only the press at time 0 has been recorded.
    Wait(399);
    EXPECT_EQ(Downs, std::vector<UInt64>{0}) << "the first repeat waits 400 ms";
    Wait(1);
    Wait(100);
    Wait(100);
    EXPECT_EQ(Downs, (std::vector<UInt64>{0, 400, 500, 600}));
    EXPECT_EQ(Tops, (std::vector<bool>{true, true, true, true}));
    Release(5);
    Wait(1000);
    EXPECT_EQ(Downs.size(), 4u) << "releasing stops the repetition";
    // OnDown ran four times, but OnClick comes once, with the release.
    EXPECT_EQ(Clicks, 1);
}

TEST_F(EditButtonControlKxTest, OnDownThatClearsAutoRepeatStopsIt) {
    // The calls come at 0, 400 and 500, and the third clears AutoRepeat. The waits that reach 600
    // and 1100 then add nothing.
    StopAfter = 3;
    Press(15);
    Wait(400);
    Wait(100);
    Wait(100);
    Wait(500);
    EXPECT_EQ(Downs, (std::vector<UInt64>{0, 400, 500}));
    EXPECT_EQ(Tops, (std::vector<bool>{false, false, false})) << "the lower part";

    // Cleared on the press itself: no timer at all.
    Release(15);
    // Emptied because the handler compares its size with StopAfter, and because the check below
    // counts only the new press.
    Downs.clear();
    StopAfter = 1;
    Press(5);
    Wait(1000);
    EXPECT_EQ(Downs.size(), 1u);
}

TEST_F(EditButtonControlKxTest, DragFromUpperToLowerHalfReleasesTheLookAndClicksNothing) {
    Press(5);
    EXPECT_EQ(Button->State(), ebstPressedKx);
    Move(15);
    EXPECT_NE(Button->State(), ebstPressedKx) << "shown released in the other half";
    const size_t DownsBefore = Downs.size();
    // 600 ms would be long enough for the first repeat at 400 ms and more, had the button still
    // looked pressed.
    Wait(600);
    EXPECT_EQ(Downs.size(), DownsBefore) << "a released look does not repeat";
    // The release falls in the other half than the press, so it gives no click.
    Release(15);
    EXPECT_EQ(Clicks, 0);

    // The same press released where it started clicks.
    Press(5);
    Release(5);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(EditButtonControlKxTest, DragBackIntoThePressedHalfPressesAgain) {
    Press(15);
    Move(3);
    EXPECT_NE(Button->State(), ebstPressedKx);
    // Row 16 is not the row of the press, but it is in the same half, and that is enough to press
    // again and to click on release.
    Move(16);
    EXPECT_EQ(Button->State(), ebstPressedKx);
    Release(16);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(EditButtonControlKxTest, AlwaysDownKeepsTheUpperPartDownUntilSwitchedOff) {
    Button->SetAlwaysDown(true);
    EXPECT_TRUE(Button->Down());
    EXPECT_EQ(Button->GroupIndex(), 1);
    // Part 1 is down although no mouse button was pressed.
    EXPECT_EQ(Button->ButtonNum(), 1);
    EXPECT_EQ(Button->State(), ebstPressedKx);
    Move(5);
    // Row 90 is far below the 21-row button, so the mouse enters at row 5 and then leaves, and
    // neither changes the state.
    Move(90);
    EXPECT_EQ(Button->State(), ebstPressedKx) << "the mouse does not lift it";

    Button->SetAlwaysDown(false);
    EXPECT_FALSE(Button->Down());
    EXPECT_EQ(Button->GroupIndex(), 0);
    EXPECT_EQ(Button->ButtonNum(), 0);
    EXPECT_NE(Button->State(), ebstPressedKx);
}

TEST_F(EditButtonControlKxTest, StateFollowsEnabledMouseAndPress) {
    EXPECT_EQ(Button->State(), ebstNormalKx);
    Move(5);
    EXPECT_EQ(Button->State(), ebstHotKx);
    EXPECT_TRUE(Button->MouseInControl());
    Press(5);
    EXPECT_EQ(Button->State(), ebstPressedKx);
    Release(5);
    // The mouse is still over the button after the release, so this also shows that disabled wins
    // over hot.
    Button->SetEnabled(false);
    EXPECT_EQ(Button->State(), ebstDisabledKx);
}

TEST_F(EditButtonControlKxTest, ShowsActiveIsActiveClassicAndTheMouseThemed) {
    Button->SetActive(true);
    EXPECT_TRUE(Button->ShowsActive());
    // The themed look lasts for the rest of the test. Active is still true, yet the button no
    // longer shows it until the mouse is over it.
    TStyleServicesScope Themed(true);
    EXPECT_FALSE(Button->ShowsActive()) << "themed: the mouse is elsewhere";
    Move(5);
    EXPECT_TRUE(Button->ShowsActive());
}

// ---- painting

class EditButtonPaintTest : public EditButtonControlKxTest {
protected:
    // The button as painted into a bitmap, top-left at (0, 0).
    TOwnedPtr<TBitmap> Shot() {
        // The whole form is painted and the button cut out of it, so whatever the button leaves
        // unpainted shows the form behind it, as on screen. The form has no border, so the
        // button's BoundsRect fits the form's bitmap without an offset.
        Form->Repaint();
        Pump();
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetPixelFormat(pf24bit);
        Bmp->SetSize(Form->Width(), Form->Height());
        Form->PaintTo(Bmp->Canvas(), 0, 0);
        TOwnedPtr<TBitmap> Part(New<TBitmap>());
        Part->SetPixelFormat(pf24bit);
        Part->SetSize(Button->Width(), Button->Height());
        Part->Canvas()->CopyRect(TRect{0, 0, Button->Width(), Button->Height()}, Bmp->Canvas(), Button->BoundsRect());
        return Part;
    }
    // The loops run over A's size, so both bitmaps must be equally large. Shots of a button whose
    // bounds have not changed are.
    static bool Same(TBitmap& A, TBitmap& B) {
        for (int Y = 0; Y < A.Height(); ++Y) {
            for (int X = 0; X < A.Width(); ++X) {
                if (A.Canvas()->Pixel(X, Y) != B.Canvas()->Pixel(X, Y)) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST_F(EditButtonPaintTest, PressedLowerPartPaintsOnlyTheLowerHalfPressed) {
    const TOwnedPtr<TBitmap> Up = Shot();
    Press(15);
    const TOwnedPtr<TBitmap> Down = Shot();
    int UpperChanges = 0;
    int LowerChanges = 0;
    for (int Y = 0; Y < 21; ++Y) {
        for (int X = 0; X < 17; ++X) {
            if (Up->Canvas()->Pixel(X, Y) == Down->Canvas()->Pixel(X, Y)) {
                continue;
            }
            (Y < 10 ? UpperChanges : LowerChanges) += 1;
        }
    }
    EXPECT_EQ(UpperChanges, 0);
    EXPECT_GT(LowerChanges, 0);
}

TEST_F(EditButtonPaintTest, OnPaintReplacesTheDefaultPainting) {
    int Paints = 0;
    Button->OnPaint = [&](TObject* Sender) {
        ++Paints;
        auto* B = static_cast<TEditButtonControlKx*>(Sender);
        B->Canvas()->Brush()->SetColor(clRed);
        B->Canvas()->FillRect(B->ClientRect());
    };
    const TOwnedPtr<TBitmap> Bmp = Shot();
    EXPECT_GT(Paints, 0);
    // The centre of the 17 by 21 button. The named colour is turned into an RGB value first, since
    // that is what Pixel returns.
    EXPECT_EQ(Bmp->Canvas()->Pixel(8, 10), ColorToRGB(clRed));
    Button->OnPaint = nullptr; // the handler counts in this function's frame; TearDown paints again
}

TEST_F(EditButtonPaintTest, WhenHotPaintsTheBackgroundOnlyUnderTheMouse) {
    Button->SetStyle(ebsEllipsisKx);
    Button->SetDrawBackTime(edbtNeverKx);
    // The shot without any background is the baseline for the other two: the one with the mouse
    // away must equal it and the hot one must differ.
    const TOwnedPtr<TBitmap> Never = Shot();
    Button->SetDrawBackTime(edbtWhenHotKx);
    const TOwnedPtr<TBitmap> Away = Shot();
    EXPECT_TRUE(Same(*Never, *Away)) << "not hot: no background";
    Move(5);
    const TOwnedPtr<TBitmap> Hot = Shot();
    EXPECT_FALSE(Same(*Never, *Hot));
}

// A glyph button with images and no background used to fill clBtnFace: a grey square inside a
// white edit box. It fills its own colour, in both looks.
TEST_F(EditButtonPaintTest, AGlyphButtonWithoutBackgroundFillsItsOwnColour) {
    // Nothing is added to the list, so no picture can cover the sampled pixels. The form owns the
    // list and frees it.
    TImageList* Images = New<TImageList>(Form);
    Button->SetStyle(ebsGlyphKx);
    Button->ButtonImages()->SetNormalImages(Images);
    Button->SetDrawBackTime(edbtNeverKx);
    for (const bool Styled : {false, true}) {
        SCOPED_TRACE(Styled ? "themed" : "classic");
        const TStyleServicesScope Look(Styled);
        // A fill that was always white could pass with clWindow alone; yellow shows that the
        // colour really follows the parent.
        for (const TColor Colour : {clWindow, clYellow}) {
            Form->SetColor(Colour); // the button takes its parent's colour
            const TOwnedPtr<TBitmap> Bmp = Shot();
            // The two samples lie one pixel in from opposite corners, (1, 1) and (15, 19) of 17 by
            // 21. The expected colour goes through the style services because a look may replace
            // system colours.
            EXPECT_EQ(Bmp->Canvas()->Pixel(1, 1), ColorToRGB(StyleServices()->GetSystemColor(Colour)));
            EXPECT_EQ(Bmp->Canvas()->Pixel(15, 19), ColorToRGB(StyleServices()->GetSystemColor(Colour)));
        }
    }
}

// ---- the bitmap cache

TEST(ButtonsBitmapCacheTest, OneBitmapPerDescriptionWithTheBackgroundCounting) {
    InitPlatform();
    TButtonsBitmapCache Cache;
    TButtonBitmapInfoKx Info;
    Info.Size = {17, 21};
    Info.BitmapType = bcsEllipsisKx;
    Info.Enabled = true;
    Info.DrawBack = true;
    TBitmap* WithBack = Cache.GetButtonBitmap(Info);
    // Only DrawBack changes, so a second bitmap can come from that field alone.
    Info.DrawBack = false;
    TBitmap* WithoutBack = Cache.GetButtonBitmap(Info);
    EXPECT_NE(WithBack, WithoutBack);
    EXPECT_EQ(Cache.Count(), 2);
    EXPECT_EQ(Cache.GetButtonBitmap(Info), WithoutBack) << "the same description again";
    // WithBack is read after another bitmap was added, so a pointer handed out earlier must stay
    // valid while the cache grows.
    EXPECT_EQ(WithBack->Width(), 17);
    EXPECT_EQ(WithBack->Height(), 21);

    Info.Size = {-5, 4};
    TBitmap* Negative = Cache.GetButtonBitmap(Info);
    Info.Size = {0, 4};
    EXPECT_EQ(Cache.GetButtonBitmap(Info), Negative) << "a negative width counts as 0";
    // The descriptions with widths -5 and 0 share one entry, so the count rises from 2 to 3 and
    // not to 4.
    EXPECT_EQ(Cache.Count(), 3);

    Cache.Clear();
    EXPECT_EQ(Cache.Count(), 0);
}

TEST(ButtonsBitmapCacheTest, EqualityComparesEveryField) {
    TButtonBitmapInfoKx A;
    A.Size = {10, 10};
    TButtonBitmapInfoKx B = A;
    EXPECT_TRUE(ButtonBitmapInfoEqual(A, B));
    B.CheckState = cbGrayed;
    EXPECT_FALSE(ButtonBitmapInfoEqual(A, B));
    // B is made equal to A again, so that the next difference comes from DownDirect alone and not
    // from the CheckState set before.
    B = A;
    B.DownDirect = true;
    EXPECT_FALSE(ButtonBitmapInfoEqual(A, B));
}

TEST(ButtonsBitmapCacheTest, ProcessWideCacheLivesFromInitToDone) {
    InitPlatform();
    // Done comes first, so the test starts without a cache whatever ran earlier in the process.
    DoneButtonBitmapCacheKx();
    EXPECT_EQ(ButtonsBitmapCache(), nullptr);
    ClearButtonsBitmapCache(); // harmless without a cache
    InitButtonBitmapCacheKx();
    ASSERT_NE(ButtonsBitmapCache(), nullptr);
    TButtonBitmapInfoKx Info;
    Info.Size = {13, 13};
    Info.BitmapType = bcsCheckboxKx;
    ButtonsBitmapCache()->GetButtonBitmap(Info);
    EXPECT_EQ(ButtonsBitmapCache()->Count(), 1);
    ClearButtonsBitmapCache();
    EXPECT_EQ(ButtonsBitmapCache()->Count(), 0);
    DoneButtonBitmapCacheKx();
    EXPECT_EQ(ButtonsBitmapCache(), nullptr);
}

// ---- TCustomSpeedButtonKx

class CustomSpeedButtonKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 200, 100);
        Button = New<TCustomSpeedButtonKx>(Form);
        Button->SetParent(Form);
        Button->SetBounds(20, 20, 24, 22);
        Button->OnClick = [this](TObject*) {
            // The time is recorded before the throw, so a click that fails is counted too.
            Clicks.push_back(PlatformClock().TickCount64());
            if (Fail) {
                throw Exception(u"click failed");
            }
        };
        // The hook is process-wide and captures this fixture, so TearDown must take it away before
        // the fixture is gone.
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        SetErrorBoxHook(nullptr);
        Form->Free();
    }
    void Wait(UInt64 Ms) {
        Clock.Advance(Ms);
        Application()->ProcessMessages();
    }
    TPoint At() const { return Button->ClientToScreen({5, 5}); }

    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TCustomSpeedButtonKx* Button = nullptr;
    std::vector<UInt64> Clicks;
    std::vector<String> Errors;
    bool Fail = false;
};

TEST_F(CustomSpeedButtonKxTest, AutoRepeatClicksWhileHeldThenOnceOnRelease) {
    Button->SetAutoRepeat(true);
    HeadlessBackend().MouseDown(At());
    // Advances nothing and only pumps, so that the press is handled at time 0 and the repeat
    // counts from there.
    Wait(0);
    Wait(400);
    Wait(100);
    EXPECT_EQ(Clicks, (std::vector<UInt64>{400, 500}));
    HeadlessBackend().MouseUp(At());
    Wait(0);
    Wait(500);
    // Holding clicks at 400 and 500, and the release clicks once more while the clock still shows
    // 500. The further 500 ms add nothing.
    EXPECT_EQ(Clicks, (std::vector<UInt64>{400, 500, 500})) << "the release clicks; the repeat stops";
}

TEST_F(CustomSpeedButtonKxTest, WithoutAutoRepeatHoldingClicksNothing) {
    HeadlessBackend().MouseDown(At());
    // Long enough for several repeats, so the empty list shows that none was started.
    Wait(1000);
    EXPECT_TRUE(Clicks.empty());
    HeadlessBackend().MouseUp(At());
    Wait(0);
    EXPECT_EQ(Clicks.size(), 1u);
}

TEST_F(CustomSpeedButtonKxTest, FailingRepeatedClickStopsTheRepeatAndIsReported) {
    Button->SetAutoRepeat(true);
    Fail = true;
    HeadlessBackend().MouseDown(At());
    Wait(400);
    // The click at 400 threw and ended the repeat, so this wait, which would have covered more
    // clicks, leaves the count at 1.
    Wait(500);
    EXPECT_EQ(Clicks.size(), 1u);
    EXPECT_EQ(Errors, std::vector<String>{u"click failed."});
    // Cleared before the release, because a release clicks as well and the handler would throw
    // again.
    Fail = false;
    HeadlessBackend().MouseUp(At());
    Wait(0);
}

TEST_F(CustomSpeedButtonKxTest, StateAndImagesFollowTheButton) {
    EXPECT_EQ(Button->GetState(), ebstNormalKx);
    EXPECT_EQ(Button->Color(), clMenu);
    EXPECT_NE(Button->ButtonImages(), nullptr);
    HeadlessBackend().MouseMove(At());
    Wait(0);
    EXPECT_EQ(Button->GetState(), ebstHotKx);
    // The mouse is still over the button, so disabled takes precedence over hot here too.
    Button->SetEnabled(false);
    EXPECT_EQ(Button->GetState(), ebstDisabledKx);
    EXPECT_EQ(Button->GetButtonTheme(), 4);
}

} // namespace
} // namespace kx::test
