// Tests of PaintTo, ScaleBy and AutoSize: a panel holding an edit, a label and a scroll-bar memo
// paints off screen exactly as the screen shows it, also while hidden and at an offset.
#include "platform/ui/Controls.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/ControlCanvas.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"

#include <gtest/gtest.h>

#include <memory>

namespace kx {
namespace {

using TBitmapPtr = TOwnedPtr<TBitmap>;

class ControlPaintToTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 320, 220);
        Panel = New<TPanel>(Form);
        Panel->SetBounds(10, 10, 240, 150);
        Panel->SetColor(clInfoBk);
        Panel->SetParent(Form);
        Edit = New<TEdit>(Form);
        Edit->SetBounds(20, 15, 150, 21);
        Edit->SetText(u"Пример text");
        Edit->SetParent(Panel);
        Label = New<TLabel>(Form);
        Label->SetBounds(20, 45, 80, 17);
        Label->SetCaption(u"Label");
        Label->SetParent(Panel);
        Memo = New<TMemo>(Form);
        Memo->SetBounds(20, 70, 120, 60);
        Memo->SetScrollBars(ssVertical);
        Memo->SetText(u"one\r\ntwo\r\nthree\r\nfour\r\nfive");
        Memo->SetParent(Panel);
        // The focus stays outside the panel, so hiding the panel changes none of its pixels.
        Outside = New<TEdit>(Form);
        Outside->SetBounds(10, 180, 100, 21);
        Outside->SetParent(Form);
        Form->Show();
        Outside->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }

    // The count of pixels where Bmp at (X, Y) differs from the panel's image on screen.
    int Differences(const TWindowImage& Screen, TBitmap& Bmp, int X, int Y) {
        int Count = 0;
        for (int Row = 0; Row < Screen.Height; ++Row) {
            for (int Col = 0; Col < Screen.Width; ++Col) {
                if (Bmp.Canvas()->Pixel(X + Col, Y + Row) != Screen.PixelColor(Col, Row)) {
                    ++Count;
                }
            }
        }
        return Count;
    }

    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TPanel* Panel = nullptr;
    TEdit* Edit = nullptr;
    TLabel* Label = nullptr;
    TMemo* Memo = nullptr;
    TEdit* Outside = nullptr;
};

TEST_F(ControlPaintToTest, PaintToGivesThePixelsThePanelShowsOnScreen) {
    const TWindowImage Screen = GetWindowImage(Panel->Handle());
    ASSERT_EQ(Screen.Width, 240);

    TBitmapPtr Bmp(New<TBitmap>());
    Bmp->SetSize(300, 200);
    Bmp->Canvas()->Brush()->SetColor(clBlack);
    Bmp->Canvas()->FillRect(Rect(0, 0, 300, 200));
    Panel->PaintTo(Bmp->Canvas(), 30, 20);
    EXPECT_EQ(Differences(Screen, *Bmp, 30, 20), 0);
    // Nothing beyond the panel's rectangle is touched.
    EXPECT_EQ(Bmp->Canvas()->Pixel(29, 19), clBlack);
    EXPECT_EQ(Bmp->Canvas()->Pixel(30 + 240, 20 + 150), clBlack);

    // A hidden panel paints the same.
    Panel->Hide();
    Application()->ProcessMessages();
    TBitmapPtr Hidden(New<TBitmap>());
    Hidden->SetSize(240, 150);
    Panel->PaintTo(Hidden->Canvas(), 0, 0);
    EXPECT_EQ(Differences(Screen, *Hidden, 0, 0), 0);
}

TEST_F(ControlPaintToTest, ScaleByScalesSizeFontAndChildrenButNotThePosition) {
    Panel->Font()->SetHeight(-12);
    Edit->Font()->SetHeight(-11);
    Panel->ScaleBy(3, 2);
    EXPECT_EQ(Panel->BoundsRect(), Rect(10, 10, 10 + 360, 10 + 225));
    EXPECT_EQ(Panel->Font()->Height(), -18);
    EXPECT_EQ(Edit->Left(), 30);
    EXPECT_EQ(Edit->Top(), 23); // 22.5 rounds away from zero
    EXPECT_EQ(Edit->Width(), 225);
    EXPECT_EQ(Edit->Font()->Height(), -17);
    // A label that follows its parent's font takes the scaled one rather than scaling twice.
    EXPECT_TRUE(Label->ParentFont());
    EXPECT_EQ(Label->Font()->Height(), -18);
    EXPECT_EQ(Memo->BoundsRect(), Rect(30, 105, 30 + 180, 105 + 90));

    // Scaling back restores what was there.
    Panel->ScaleBy(2, 3);
    EXPECT_EQ(Panel->BoundsRect(), Rect(10, 10, 250, 160));
    EXPECT_EQ(Panel->Font()->Height(), -12);
    EXPECT_EQ(Memo->BoundsRect(), Rect(20, 70, 140, 130));
}

class TSizedControl : public TCustomControl {
public:
    bool Agree = true;

protected:
    bool CanAutoSize(int& NewWidth, int& NewHeight) override {
        NewWidth = 64;
        NewHeight = 24;
        return Agree;
    }
};

TEST_F(ControlPaintToTest, AutoSizeTakesTheSizeCanAutoSizeProposes) {
    auto* Control = New<TSizedControl>(Form);
    Control->SetBounds(5, 5, 10, 10);
    Control->Agree = false;
    Control->SetAutoSize(true);
    EXPECT_EQ(Control->Width(), 10);
    Control->SetAutoSize(false);
    Control->Agree = true;
    Control->SetAutoSize(true);
    EXPECT_EQ(Control->BoundsRect(), Rect(5, 5, 69, 29));
}

TEST_F(ControlPaintToTest, ControlCanvasDrawsOnAWindowedAndAGraphicControl) {
    TOwnedPtr<TControlCanvas> Canvas(New<TControlCanvas>());
    struct Case {
        TControl* Control;
        const char* What;
    };
    const Case Cases[] = {{Panel, "the panel's window"}, {Label, "the label's rectangle in the panel"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Canvas->SetControl(C.Control);
        Canvas->CreateHandle();
        Canvas->Brush()->SetColor(clRed);
        Canvas->FillRect(Rect(0, 0, 3, 3));
        Canvas->FreeHandle();
        const TPoint Origin = C.Control == Panel ? TPoint{0, 0} : TPoint{Label->Left(), Label->Top()};
        const TWindowImage Image = GetWindowImage(Panel->Handle());
        EXPECT_EQ(Image.PixelColor(Origin.X + 1, Origin.Y + 1), static_cast<Integer>(ColorToRGB(clRed)));
        EXPECT_NE(Image.PixelColor(Origin.X + 4, Origin.Y + 4), static_cast<Integer>(ColorToRGB(clRed)));
    }
    // Without a control there is nothing to draw on, and no failure.
    Canvas->SetControl(nullptr);
    Canvas->CreateHandle();
    EXPECT_FALSE(Canvas->HandleAllocated());
}

} // namespace
} // namespace kx
