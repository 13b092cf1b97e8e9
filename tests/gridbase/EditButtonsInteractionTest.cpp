// A user's session with edit-button controls on the headless backend: a host form with an edit box
// and a button of every style, driven only by injected mouse input and the virtual clock.
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdEdit.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kx::test {
namespace {

// The order matters: SetUp adds one button per entry, and ButtonOf uses the style's numeric value
// as the index. An entry out of enumerator order would make ButtonOf return another style's
// button.
constexpr TEditButtonStyleKx AllStyles[] = {ebsDropDownKx, ebsEllipsisKx, ebsGlyphKx,       ebsUpDownKx,
                                            ebsPlusKx,     ebsMinusKx,    ebsAltDropDownKx, ebsAltUpDownKx};

class EditButtonsInteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Host = New<TForm>(nullptr);
        Host->SetCaption(u"Edit buttons");
        Host->SetBounds(50, 50, 260, 280);
        int Y = 8;
        // Rows are 30 pixels apart, so the eight edits start at 8, 38 and so on up to 218, and the
        // last one ends at 241.
        for (TEditButtonStyleKx Style : AllStyles) {
            auto* Edit = New<TEdit>(Host);
            Edit->SetParent(Host);
            Edit->SetBounds(8, Y, 160, 23);
            auto* Description = New<TEditButtonKx>(static_cast<TWinControl*>(Edit));
            Description->SetStyle(Style);
            // The descriptions are kept apart from the controls they make, since the host does not
            // free them and TearDown has to.
            Descriptions.emplace_back(Description);
            TEditButtonControlKx* Button = Description->CreateEditButtonControl();
            Button->SetStyle(Style);
            // Top tells which part was pressed. Every call is recorded, the first press and the
            // repeats alike, so the length of the list gives the number of repeats plus one.
            Button->OnDown = [this, Style](TObject*, bool Top, bool&, bool&) { Downs[Style].push_back(Top); };
            Button->OnClick = [this, Style](TObject*) { ++Clicks[Style]; };
            Buttons.push_back(Button);
            Y += 30;
        }
        Host->Show();
        // The edit boxes know their client size once their windows exist.
        for (TEditButtonControlKx* Button : Buttons) {
            auto* Edit = static_cast<TWinControl*>(Button->Parent());
            Button->SetBounds(Edit->ClientWidth() - 17, 0, 17, Edit->ClientHeight());
        }
        Pump();
    }
    void TearDown() override {
        Host->Free();
        for (TEditButtonKx* D : Descriptions) {
            D->Free();
        }
    }
    void Pump() { Application()->ProcessMessages(); }
    void Wait(UInt64 Ms) {
        // Advancing the clock only makes timers due; their handlers run when the messages are
        // processed, so the two steps belong together in this order.
        Clock.Advance(Ms);
        Pump();
    }
    TEditButtonControlKx* ButtonOf(TEditButtonStyleKx Style) { return Buttons[static_cast<int>(Style)]; }

    // As a member the scope outlives both SetUp and TearDown, so the controls live entirely on
    // virtual time.
    TVirtualClockScope Clock;
    TForm* Host = nullptr;
    std::vector<TEditButtonKx*> Descriptions;
    std::vector<TEditButtonControlKx*> Buttons;
    std::map<TEditButtonStyleKx, std::vector<bool>> Downs;
    std::map<TEditButtonStyleKx, int> Clicks;
};

TEST_F(EditButtonsInteractionTest, HoldTheUpDownDragOffItAndRelease) {
    TEditButtonControlKx* UpDown = ButtonOf(ebsUpDownKx);
    // Three pixels below the top edge lies in the upper part, hence the true values in the list
    // below.
    const TPoint Upper = UpDown->ClientToScreen({8, 3});
    // This call takes coordinates of the host's client area, while the press, move and release
    // below take screen coordinates.
    HeadlessBackend().MoveToWindow(Host->Handle(), Host->ScreenToClient(Upper));
    Pump();
    EXPECT_EQ(UpDown->State(), ebstHotKx);

    HeadlessBackend().MouseDown(Upper);
    Pump();
    // One repeat comes by 400 ms and one more after each further 100 ms; with the press that makes
    // four entries.
    Wait(400);
    Wait(100);
    Wait(100);
    EXPECT_EQ(Downs[ebsUpDownKx], (std::vector<bool>{true, true, true, true})) << "the press and three repeats";
    EXPECT_EQ(UpDown->State(), ebstPressedKx);

    // The edits end at x 168 and y 241, so this point is on the host but clear of every button.
    const TPoint Away = Host->ClientToScreen({230, 250});
    HeadlessBackend().MouseMove(Away);
    Pump();
    EXPECT_NE(UpDown->State(), ebstPressedKx);
    Wait(500);
    EXPECT_EQ(Downs[ebsUpDownKx].size(), 4u) << "off the button it stops repeating";

    // Letting go away from the button is no click, and it must still give up the mouse capture and
    // the pressed part.
    HeadlessBackend().MouseUp(Away);
    Pump();
    EXPECT_EQ(Clicks[ebsUpDownKx], 0);
    EXPECT_EQ(UpDown->ButtonNum(), 0);
    EXPECT_EQ(GetCapture(), 0u);
    for (TEditButtonStyleKx Style : AllStyles) {
        if (Style != ebsUpDownKx) {
            EXPECT_TRUE(Downs[Style].empty()) << static_cast<int>(Style);
        }
    }
}

TEST_F(EditButtonsInteractionTest, EveryStyleClicksOnceAndOnlyUpDownKindsRepeat) {
    for (TEditButtonStyleKx Style : AllStyles) {
        SCOPED_TRACE(static_cast<int>(Style));
        TEditButtonControlKx* Button = ButtonOf(Style);
        // Three pixels above the bottom edge is the lower part of an up-down button, which reports
        // false; the other styles have one part and report true.
        const TPoint Lower = Button->ClientToScreen({8, Button->Height() - 3});
        HeadlessBackend().MouseDown(Lower);
        Pump();
        Wait(400);
        HeadlessBackend().MouseUp(Lower);
        Pump();
        const bool UpDown = Style == ebsUpDownKx || Style == ebsAltUpDownKx;
        // Holding for 400 ms gives up-down kinds the press and one repeat, but still a single
        // click.
        EXPECT_EQ(Downs[Style].size(), UpDown ? 2u : 1u);
        // Stops the test here if nothing was recorded, because front() on an empty vector is
        // undefined.
        ASSERT_FALSE(Downs[Style].empty());
        EXPECT_EQ(Downs[Style].front(), !UpDown) << "up-down kinds were pressed on their lower part";
        EXPECT_EQ(Clicks[Style], 1);
    }
}

} // namespace
} // namespace kx::test
