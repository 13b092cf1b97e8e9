// Tests of the transition animator: frame geometry of slides and zooms, the cross-fade fallback
// for an empty zoom rectangle, and a loop that ends by time on a clock that moves on every reading.
#include "editors/CalendarAnimatorKx.h"

#include "CalendarTestSupport.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::test {
namespace {

class TRecordingAnimator : public TImageTransformatorKx {
public:
    std::vector<int> Frames;

protected:
    void DrawFrame(int P) override {
        Frames.push_back(P);
        TImageTransformatorKx::DrawFrame(P);
    }
};

class CalendarAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetBounds(10, 10, 300, 200);
        Anim = New<TRecordingAnimator>(Form);
        Anim->SetBounds(0, 0, 200, 100);
        Anim->SetParent(Form);
        Form->Show();
        Anim->Reset(nullptr, nullptr);
    }
    void TearDown() override { Form->Free(); }

    TForm* Form = nullptr;
    TRecordingAnimator* Anim = nullptr;
};

TEST_F(CalendarAnimatorTest, SlideOffsets) {
    Anim->SetTransformTime(250);
    const struct {
        TImageTransformStyleKx Style;
        int P, Left1, Left2;
    } Cases[] = {
        {itsRightToLeftTransformKx, 125, -100, 100}, // old page out to the left, new in from the right
        {itsLeftToRightTransformKx, 125, 100, -100},
        {itsRightToLeftTransformKx, 1, -1, 199}, // 0.8 px rounds to 1
        {itsLeftToRightTransformKx, 249, 199, -1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.P);
        Anim->SetTransformStyle(Case.Style);
        const TImageTransformFrameKx F = Anim->CalcFrame(Case.P);
        EXPECT_EQ(F.Rect1, (TRect{Case.Left1, 0, Case.Left1 + 200, 100}));
        EXPECT_EQ(F.Rect2, (TRect{Case.Left2, 0, Case.Left2 + 200, 100}));
        EXPECT_EQ(F.Alpha1, 255);
        EXPECT_EQ(F.Alpha2, 255);
    }
}

TEST_F(CalendarAnimatorTest, ZoomFromTheTopLeftCellGrowsOnlyRightAndDown) {
    Anim->SetTransformTime(300);
    Anim->SetZoomWinRect(TRect{0, 0, 50, 25});
    Anim->SetTransformStyle(itsZoomInTransformKx);
    TImageTransformFrameKx F = Anim->CalcFrame(150);
    EXPECT_TRUE(F.FirstIsBitmap1);
    EXPECT_EQ(F.Rect1, (TRect{0, 0, 500, 250})) << "the old page magnified about the cell";
    EXPECT_EQ(F.Rect2, (TRect{0, 0, 125, 62})) << "the new page grows out of the cell (62.5 to even)";
    EXPECT_EQ(F.Alpha2, 128) << "127.5 to even";
    EXPECT_EQ(F.Alpha1, 127);

    // Zoom out plays the movement backwards: early on the new page is still magnified.
    Anim->SetTransformStyle(itsZoomOutTransformKx);
    F = Anim->CalcFrame(60);
    EXPECT_FALSE(F.FirstIsBitmap1);
    EXPECT_EQ(F.Rect1, (TRect{0, 0, 680, 340}));
    EXPECT_EQ(F.Rect2, (TRect{0, 0, 170, 85}));
    EXPECT_EQ(F.Alpha2, 255 - 51) << "the old page fades out as it shrinks into the cell";

    // A cell in the middle: the old page moves out on all sides.
    Anim->SetTransformStyle(itsZoomInTransformKx);
    Anim->SetZoomWinRect(TRect{50, 25, 100, 50});
    F = Anim->CalcFrame(300);
    EXPECT_EQ(F.Rect1, (TRect{-200, -100, 600, 300}));
    EXPECT_EQ(F.Rect2, (TRect{0, 0, 200, 100}));
}

TEST_F(CalendarAnimatorTest, EmptyZoomRectangleCrossFades) {
    Anim->SetTransformTime(300);
    for (const TRect& Z : {TRect{10, 10, 10, 40}, TRect{10, 10, 40, 10}, TRect{}}) {
        SCOPED_TRACE(Z.Right);
        Anim->SetZoomWinRect(Z);
        Anim->SetTransformStyle(itsZoomInTransformKx);
        const TImageTransformFrameKx F = Anim->CalcFrame(100);
        EXPECT_TRUE(F.FirstIsBitmap1);
        EXPECT_EQ(F.Rect1, (TRect{0, 0, 200, 100}));
        EXPECT_EQ(F.Rect2, (TRect{0, 0, 200, 100}));
        EXPECT_EQ(F.Alpha2, 85);
        EXPECT_EQ(F.Alpha1, 170);
    }
    // The whole animation runs without dividing by the empty size.
    TSteppingClock Clock(50);
    TClockScope Scope(Clock);
    Anim->AnimatedTransform();
    EXPECT_EQ(Anim->Frames.size(), 6u);
}

TEST_F(CalendarAnimatorTest, LoopEndsByTimeNotFrameCount) {
    TSteppingClock Clock(40);
    TClockScope Scope(Clock);
    Anim->SetTransformStyle(itsRightToLeftTransformKx);
    Anim->SetTransformTime(250);
    Anim->AnimatedTransform();
    EXPECT_EQ(Anim->Frames, (std::vector<int>{1, 40, 80, 120, 160, 200, 240}));

    // A slow machine draws few frames and still stops once the time has passed.
    Anim->Frames.clear();
    Clock.SetStep(200);
    Anim->AnimatedTransform();
    EXPECT_EQ(Anim->Frames, (std::vector<int>{1, 200}));

    for (int T : {1, 0, -5}) {
        SCOPED_TRACE(T);
        Anim->Frames.clear();
        Anim->SetTransformTime(T);
        Anim->AnimatedTransform();
        EXPECT_TRUE(Anim->Frames.empty()) << "no frame for a time of 1 ms or less";
    }
}

// The edit-box tests freeze the clock, and a loop that ended by time alone spun forever there. Each
// frame moves on by a millisecond at least, so a frozen clock ends it after T - 1 frames.
TEST_F(CalendarAnimatorTest, LoopEndsByStepsOnAFrozenClock) {
    TVirtualClockScope Frozen;
    for (const auto Style : {itsRightToLeftTransformKx, itsZoomInTransformKx, itsTransparentTransformKx}) {
        SCOPED_TRACE(static_cast<int>(Style));
        Anim->Frames.clear();
        Anim->SetTransformStyle(Style);
        Anim->SetZoomWinRect(TRect{10, 10, 60, 40});
        Anim->SetTransformTime(30);
        Anim->AnimatedTransform();
        ASSERT_EQ(Anim->Frames.size(), 29u);
        EXPECT_EQ(Anim->Frames.front(), 1);
        EXPECT_EQ(Anim->Frames.back(), 29);
    }
}

} // namespace
} // namespace kx::test
