// The drop-down form base: where it goes next to a control, its non-modal run and how it closes,
// its sizing bar, and the memo window that stands on it.
#include "EditorsTestSupport.h"

#include "editors/DropDownFormKx.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/SizeGripKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

// Checks the placement arithmetic alone, with no window involved. The function fills in the bounds
// and returns true when the form goes under the control.
TEST(DropDownFormPlacementTest, PlacesTheFormNextToTheControlInsideTheWorkArea) {
    struct Case {
        const char* Name;
        TRect Control;
        TDropDownAlign Align;
        TRect WorkArea;
        int Width, Height;
        TRect Expected;
        bool Under;
    };
    const TRect Work{0, 0, 1280, 984};
    // Below, the form starts one pixel under the control (121 gives 122); above, its bottom
    // touches the control's top. It moves above only if it does not fit below and there is more
    // room above. With 490 pixels on both sides it stays below and is cut to 511..1000. Sideways
    // it is shifted before it is cut: a left edge of 1200 with width 200 moves to 1080, while a
    // width of 1500 shrinks to 1280.
    const Case Cases[] = {
        {"room below", {100, 100, 220, 121}, daLeft, Work, 200, 150, {100, 122, 300, 272}, true},
        {"more room above: flush above", {100, 900, 220, 921}, daLeft, Work, 200, 150, {100, 750, 300, 900}, false},
        {"equal room stays below, shrunk",
         {100, 490, 220, 510},
         daLeft,
         {0, 0, 1000, 1000},
         200,
         600,
         {100, 511, 300, 1000},
         true},
        {"taller than the room above", {100, 900, 220, 921}, daLeft, Work, 200, 1000, {100, 0, 300, 900}, false},
        {"wider than the work area", {100, 100, 220, 121}, daLeft, Work, 1500, 100, {0, 122, 1280, 222}, true},
        {"right edge kept inside", {1200, 100, 1260, 121}, daLeft, Work, 200, 100, {1080, 122, 1280, 222}, true},
        {"right aligned", {300, 100, 420, 121}, daRight, Work, 200, 100, {220, 122, 420, 222}, true},
        {"centred 3 px wider starts 1 px left",
         {100, 100, 220, 121},
         daCenter,
         Work,
         123,
         100,
         {99, 122, 222, 222},
         true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect Bounds;
        EXPECT_EQ(PlaceDropDownFormNearRect(C.Control, C.Align, C.WorkArea, C.Width, C.Height, Bounds), C.Under);
        EXPECT_EQ(Bounds, C.Expected);
    }
}

class DropDownFormKxTest : public EditorsFixture {
public:
    void SetUp() override {
        EditorsFixture::SetUp();
        InitMemoEditFormsKxUnit();
        // Created without an owner, so TearDown has to free it.
        DropDown = New<TCustomDropDownFormKx>(nullptr);
        DropDown->SetBounds(0, 0, 200, 150);
        Edit = PutBox(10);
        Other = PutBox(60, String(), 50);
        Other->SetLeft(260); // clear of a form dropped under Edit
        // The box has the focus before any form opens, which is what lets the tests tell focus
        // that returned from focus that moved elsewhere.
        Focus(Edit);
        Bag = New<TDynVarsKx>(static_cast<TPersistent*>(nullptr));
    }
    // The form goes before the bag because it holds the bag during a run, and a failed ASSERT can
    // end a test with the form still open. The base fixture is torn down last, after the objects
    // that were built on it.
    void TearDown() override {
        DropDown->Free();
        Bag->Free();
        EditorsFixture::TearDown();
    }

    // The run returns at once and reports later through the callback. Pumping the messages lets
    // the form finish opening and activating before a test looks at it.
    void Open(const TRect& Rect) {
        DropDown->ExecuteNomodal(Rect, nullptr, daLeft, Bag, nullptr,
                                 TDropDownFormCallbackProcKx(this, &DropDownFormKxTest::Callback));
        Application()->ProcessMessages();
    }
    void OpenUnderEdit() { Open(ControlScreenRect(*Edit)); }
    // Records each report in order, so tests can check both how often the form called back and
    // whether it accepted. The form and bag must be the very ones the run was started with.
    void Callback(TCustomForm* Form, bool Accept, TDynVarsKx* DynParams, TDropDownFormSysParams*) {
        Calls.push_back(Accept);
        EXPECT_EQ(Form, DropDown);
        EXPECT_EQ(DynParams, Bag);
    }

    // For runs of the shared memo window, where the check against DropDown in the other callback
    // would fail. It counts accepted closes only; a cancel adds 0.
    void MemoCallback(TCustomForm*, bool Accept, TDynVarsKx*, TDropDownFormSysParams*) { MemoAccepts += Accept; }

    TCustomDropDownFormKx* DropDown = nullptr;
    int MemoAccepts = 0;
    TDBEditKx* Edit = nullptr;
    TDBEditKx* Other = nullptr;
    TDynVarsKx* Bag = nullptr;
    std::vector<bool> Calls;
};

TEST_F(DropDownFormKxTest, TheBaseKeepsNoSharedInstanceAndIsRegistered) {
    EXPECT_EQ(TCustomDropDownFormKx::GetGlobalRef(), nullptr);
    EXPECT_EQ(DropDownFormGlobalRef(TCustomDropDownFormKx::StaticClass()), nullptr);
    EXPECT_EQ(GetClass(u"TCustomDropDownFormKx"), &TCustomDropDownFormKx::StaticClass());
    // Looking up the shared instance by class must give the same window as the class's own
    // accessor.
    EXPECT_EQ(DropDownFormGlobalRef(TMemoEditWinKx::StaticClass()), TMemoEditWinKx::GetGlobalRef());
}

TEST_F(DropDownFormKxTest, NonModalRunCallsBackOnceOnCloseAcceptingOnlyOk) {
    OpenUnderEdit();
    ASSERT_TRUE(DropDown->Visible());
    EXPECT_TRUE(Calls.empty()); // nothing before the close
    EXPECT_EQ(DropDown->Top(), ControlScreenRect(*Edit).Bottom + 1);
    // The result must be set before the close, since acceptance is worked out from it at that
    // moment.
    DropDown->SetModalResult(mrOk);
    DropDown->Close();
    DropDown->Close(); // a later close without a held callback reports nothing
    // Stops here if the callback never came, because reading the first entry of an empty vector is
    // undefined.
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(Calls[0]);
    EXPECT_FALSE(DropDown->Visible());
    EXPECT_EQ(DropDown->GetDynParams(), nullptr); // the bag went back to the caller
}

TEST_F(DropDownFormKxTest, ClickOutsideClosesWithoutAcceptingAndLeavesTheFocusThere) {
    OpenUnderEdit();
    // The click closes the form by deactivating it, so the form has to be active first or the test
    // would prove nothing.
    ASSERT_TRUE(DropDown->Active());
    HeadlessBackend().ClickWindow(Other->Handle(), TPoint{5, 5});
    Application()->ProcessMessages();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_FALSE(Calls[0]);
    EXPECT_FALSE(DropDown->Visible());
    // The focus stays where the user clicked. The close button, by contrast, hands it back to the
    // box.
    EXPECT_EQ(GetFocus(), Other->Handle());
}

TEST_F(DropDownFormKxTest, TheCloseButtonGivesTheFocusBack) {
    OpenUnderEdit();
    TDDFCloseButtonKx* Close = DropDown->CloseButton();
    ASSERT_TRUE(Close->Visible());
    HeadlessBackend().ClickWindow(Close->Handle(), TPoint{4, 4});
    Application()->ProcessMessages();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_FALSE(Calls[0]);
    EXPECT_EQ(GetFocus(), Edit->Handle());
}

TEST_F(DropDownFormKxTest, KeepFormVisibleBlocksClosingOnDeactivation) {
    OpenUnderEdit();
    DropDown->SetKeepFormVisible(true);
    HeadlessBackend().ClickWindow(Other->Handle(), TPoint{5, 5});
    Application()->ProcessMessages();
    EXPECT_TRUE(DropDown->Visible());
    EXPECT_TRUE(Calls.empty());
    DropDown->SetKeepFormVisible(false);
    // One call after the flag is cleared shows that the blocked deactivation did not use up the
    // held callback.
    DropDown->Close();
    EXPECT_EQ(Calls.size(), 1u);
}

TEST_F(DropDownFormKxTest, AboveTheControlTheGripsAndTheBarsAreOnTop) {
    const TRect Work = MonitorFromRect(ControlScreenRect(*Edit)).WorkArea;
    // Only 9 pixels are left under this rectangle, far fewer than the form's 150, which forces the
    // layout above.
    const TRect NearBottom{100, Work.Bottom - 30, 220, Work.Bottom - 9};
    Open(NearBottom);
    EXPECT_EQ(DropDown->DropLayout(), dlAboveControlKx);
    EXPECT_EQ(DropDown->BoundsRect().Bottom, NearBottom.Top);
    EXPECT_EQ(DropDown->SizeGrip()->Position(), sgpTopRight);
    EXPECT_EQ(DropDown->SizeGrip2()->Position(), sgpTopLeft);
    EXPECT_EQ(DropDown->SizingBar()->Align(), alTop);
    EXPECT_EQ(DropDown->CloseButton()->Top(), 1);
    // The button keeps 17 pixels from the right edge here, and the same distance from the left
    // edge when the form is under the control.
    EXPECT_EQ(DropDown->CloseButton()->Left(), DropDown->ClientWidth() - DropDown->CloseButton()->Width() - 17);
    // Closes while the bag and the test object still exist, as the callback uses both.
    DropDown->Close();
}

TEST_F(DropDownFormKxTest, UnderTheControlTheCloseButtonSitsInTheBottomBar) {
    OpenUnderEdit();
    EXPECT_EQ(DropDown->DropLayout(), dlUnderControlKx);
    EXPECT_EQ(DropDown->SizeGrip()->Position(), sgpBottomRight);
    EXPECT_EQ(DropDown->SizingBar()->Align(), alBottom);
    EXPECT_EQ(DropDown->CloseButton()->Left(), 17);
    EXPECT_EQ(DropDown->CloseButton()->Top(), DropDown->ClientHeight() - DropDown->CloseButton()->Height() - 1);
    DropDown->Close();
}

TEST_F(DropDownFormKxTest, SizingBarZoneAndTopEdgeDrag) {
    TDDFSizingBarKx* Bar = DropDown->SizingBar();
    Bar->HandleNeeded();
    // Takes the bar out of alignment so the test can set its height. Opening the form later aligns
    // it again, which the ASSERT on alTop confirms.
    Bar->SetAlign(alNone);
    Bar->SetHeight(8);
    // The zone is half the bar's height at both sizes: 4 of 8, then 10 of 20.
    EXPECT_EQ(Bar->SizingArea(), 4);
    Bar->SetHeight(20);
    EXPECT_EQ(Bar->SizingArea(), 10);

    const TRect Work = MonitorFromRect(ControlScreenRect(*Edit)).WorkArea;
    Open(TRect{100, Work.Bottom - 30, 220, Work.Bottom - 9});
    ASSERT_EQ(Bar->Align(), alTop);
    const TRect Before = DropDown->BoundsRect();
    // Converted to screen coordinates once, before the drag. The bar moves with the form's top
    // edge, so converting again on the way would give a different point.
    const TPoint Start = Bar->ClientToScreen(TPoint{30, 3});
    HeadlessBackend().MouseDown(Start);
    HeadlessBackend().MouseMove(TPoint{Start.X, Start.Y - 15});
    HeadlessBackend().MouseUp(TPoint{Start.X, Start.Y - 15});
    Application()->ProcessMessages();
    // Dragging up by 15 moves the top and adds 15 to the height, so the bottom edge stays against
    // the control.
    EXPECT_EQ(DropDown->Top(), Before.Top - 15);
    EXPECT_EQ(DropDown->Height(), Before.Height() + 15);
    EXPECT_EQ(DropDown->BoundsRect().Bottom, Before.Bottom);
    DropDown->Close();
}

TEST_F(DropDownFormKxTest, MemoWindowEditsTextAsADialogAnsweredByScript) {
    TMemoEditWinKx* Win = TMemoEditWinKx::GetGlobalRef();
    // The dialog call does not return until it is answered, so the script is installed beforehand
    // and runs when the dialog's loop waits for input.
    HeadlessBackend().OnWait = [&] {
        Win->Memo1()->SetText(u"two\r\nlines");
        Win->sbOk()->Click();
    };
    String Text = u"one";
    EXPECT_TRUE(DefaultEditTextProcKx(Text, TRect{}, false));
    EXPECT_EQ(Text, u"two\r\nlines");

    HeadlessBackend().OnWait = [&] {
        EXPECT_FALSE(Win->sbOk()->Enabled()); // read-only: only Cancel
        EXPECT_TRUE(Win->Memo1()->ReadOnly());
        Win->sbCancel()->Click();
    };
    // Cancel returns false and leaves the caller's text as it was.
    EXPECT_FALSE(DefaultEditTextProcKx(Text, TRect{}, true));
    EXPECT_EQ(Text, u"two\r\nlines");
    // The script captures locals by reference, so it must not outlive this test.
    HeadlessBackend().OnWait = nullptr;
}

TEST_F(DropDownFormKxTest, MemoWindowKeepsItsTextForAnEmptyBagAndAddsTheItemOnOk) {
    TMemoEditWinKx* Win = TMemoEditWinKx::GetGlobalRef();
    Win->Memo1()->SetText(u"kept");
    Win->ExecuteNomodal(ControlScreenRect(*Edit), nullptr, daLeft, Bag, nullptr,
                        TDropDownFormCallbackProcKx(this, &DropDownFormKxTest::MemoCallback));
    // The bag has no item to load from, so the memo keeps the text set before the run. OK then
    // creates the item that was missing.
    EXPECT_EQ(Win->Memo1()->Text(), u"kept");
    Win->sbOk()->Click();
    ASSERT_EQ(Bag->Count(), 1);
    EXPECT_EQ(Bag->GetItem(0)->Value().AsString(), u"kept");
    EXPECT_EQ(MemoAccepts, 1);
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// A dialog run left the shared window centring itself, so its next drop-down opened mid-screen.
TEST_F(DropDownFormKxTest, AfterADialogRunTheDropDownOpensNextToTheControlAgain) {
    TMemoEditWinKx* Win = TMemoEditWinKx::GetGlobalRef();
    HeadlessBackend().OnWait = [&] { Win->sbCancel()->Click(); };
    String Text = u"x";
    DefaultEditTextProcKx(Text, TRect{}, false);
    HeadlessBackend().OnWait = nullptr;
    // The dialog and the drop-down share one window, so the state left by the first run is what
    // this second run has to undo.
    Win->ExecuteNomodal(ControlScreenRect(*Edit), nullptr, daLeft, Bag, nullptr,
                        TDropDownFormCallbackProcKx(this, &DropDownFormKxTest::MemoCallback));
    Application()->ProcessMessages();
    EXPECT_EQ(Win->Top(), ControlScreenRect(*Edit).Bottom + 1);
    EXPECT_EQ(Win->Left(), ControlScreenRect(*Edit).Left);
    Win->sbCancel()->Click();
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

TEST_F(DropDownFormKxTest, PumpedRunWaitsForTheResultAndReturnsTheParamsOnOk) {
    TMemoEditWinKx* Win = TMemoEditWinKx::GetGlobalRef();
    Bag->CreateDynVar(String(), Variant(u"before"));
    HeadlessBackend().OnWait = [&] {
        Win->Memo1()->SetText(u"after");
        // Setting the result is enough to end the pumped run; no button has to be clicked.
        Win->SetModalResult(mrOk);
    };
    EXPECT_TRUE(Win->Execute(Edit, nullptr, daLeft, Bag));
    HeadlessBackend().OnWait = nullptr;
    EXPECT_FALSE(Win->Visible());
    EXPECT_TRUE(Win->ModalMode());
    // The existing item is overwritten with the memo's text, so the caller reads the answer where
    // it put the question.
    EXPECT_EQ(Bag->GetItem(0)->Value().AsString(), u"after");
    EXPECT_EQ(Win->Top(), ControlScreenRect(*Edit).Bottom + 1);
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// Pixels of the button's rectangle in its parent's window image that pass Test (colour 0x00BBGGRR).
template <class TTest> int ButtonPixels(TControl* Button, TTest Test) {
    // The button is drawn in its parent's window, so the parent's image is read and the button's
    // Left and Top serve directly as pixel coordinates.
    const TWindowImage Img = GetWindowImage(Button->Parent()->Handle());
    int Count = 0;
    for (int Y = Button->Top(); Y < Button->Top() + Button->Height(); ++Y) {
        for (int X = Button->Left(); X < Button->Left() + Button->Width(); ++X) {
            const Integer C = Img.PixelColor(X, Y);
            // Red is the low byte, then green, then blue: 0x0000C800 is passed on as 0, 200, 0.
            Count += Test(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF) ? 1 : 0;
        }
    }
    return Count;
}

TEST_F(DropDownFormKxTest, MemoWindowButtonsShowAGreenTickAndARedCross) {
    TMemoEditWinKx* Win = TMemoEditWinKx::GetGlobalRef();
    EXPECT_FALSE(Win->sbOk()->Glyph()->Empty());
    EXPECT_FALSE(Win->sbCancel()->Glyph()->Empty());
    Win->ExecuteNomodal(ControlScreenRect(*Edit), nullptr, daLeft, Bag, nullptr,
                        TDropDownFormCallbackProcKx(this, &DropDownFormKxTest::MemoCallback));
    // The window has to be painted before its image is read.
    Application()->ProcessMessages();
    // A grey pixel passes neither test, since equal channels cannot be above 100 and below 80 at
    // once. Button face and text therefore do not count, and no pixel can be both green and red.
    auto Green = [](int R, int G, int B) { return G > 100 && R < 80 && B < 80; };
    auto Red = [](int R, int G, int B) { return R > 150 && G < 80 && B < 80; };
    EXPECT_GT(ButtonPixels(Win->sbOk(), Green), 10);
    EXPECT_EQ(ButtonPixels(Win->sbOk(), Red), 0);
    EXPECT_GT(ButtonPixels(Win->sbCancel(), Red), 10);
    EXPECT_EQ(ButtonPixels(Win->sbCancel(), Green), 0);
    // Closes the shared window so that it is not left open for the next test.
    Win->sbCancel()->Click();
}

} // namespace
} // namespace kx::test
