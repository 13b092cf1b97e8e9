// Tests of the page control: user changes ask OnChanging, which can refuse them; the sheets'
// OnHide/OnShow and OnChange follow in that order; hidden tabs are skipped.
#include "platform/ui/ComCtrls.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

// Drives a page control with three sheets on a borderless form and records every callback as a
// short string in one shared log, so a test can compare which events fired and in what order.
// SetUp shows the form, pumps the queue and then empties the log, so a test sees only the events
// it causes itself, starting with the first sheet active. Clicks and keys enter through the
// headless backend and take effect when messages are processed. The AllowChange flag is what the
// OnChanging handler answers, so a test refuses a change by clearing it before the input.
class UiPageControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(50, 50, 400, 300);
        Pages = New<TPageControl>(Form);
        Pages->SetBounds(0, 0, 400, 300);
        Pages->SetParent(Form);
        const char16_t* Captions[] = {u"One", u"Two", u"Three"};
        for (int I = 0; I < 3; ++I) {
            Sheets[I] = New<TTabSheet>(Form);
            Sheets[I]->SetCaption(Captions[I]);
            Sheets[I]->SetPageControl(Pages);
            // Tags count from one while the array counts from zero: "show1" and "hide1" belong to
            // Sheets[0]. The handlers capture the string by copy because it dies with this pass of
            // the loop.
            const std::string Tag(1, static_cast<char>('1' + I));
            Sheets[I]->OnShow = [this, Tag](TObject*) { Log.push_back("show" + Tag); };
            Sheets[I]->OnHide = [this, Tag](TObject*) { Log.push_back("hide" + Tag); };
        }
        Pages->OnChanging = [this](TObject*, bool& Allow) {
            Log.push_back("changing");
            Allow = AllowChange;
        };
        Pages->OnChange = [this](TObject*) { Log.push_back("change"); };
        Form->Show();
        Application()->ProcessMessages();
        // Must come after the pump, or events from the first showing would stand in front of the
        // ones a test expects.
        Log.clear();
    }
    void TearDown() override { Form->Free(); }

    void ClickTab(int Index) {
        const TRect R = Pages->TabRect(Index);
        // The backend takes screen coordinates, so the middle of the tab is converted from the
        // control's client area first.
        HeadlessBackend().Click(Pages->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
        Application()->ProcessMessages();
        // Moves virtual time on after the click, so that a second ClickTab on the same tab is not
        // taken together with the first as a double click.
        Clock.Advance(1000);
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so the virtual clock
    // covers the form's whole life.
    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TPageControl* Pages = nullptr;
    TTabSheet* Sheets[3] = {};
    std::vector<std::string> Log;
    bool AllowChange = true;
};

TEST_F(UiPageControlTest, FirstPageIsActiveAndOnlyItShows) {
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
    EXPECT_TRUE(Sheets[0]->Visible());
    EXPECT_FALSE(Sheets[1]->Visible());
    EXPECT_EQ(Sheets[0]->BoundsRect(), Pages->DisplayRect());
}

// The focused control's rectangle filled the active tab, three pixels inside its edges; the
// classic one rings the caption. Recorded: the caption's drawing and the focus rectangle.
TEST_F(UiPageControlTest, TheFocusRectangleRingsTheActiveCaption) {
    for (const bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        Pages->SetActivePage(Sheets[2]);
        Pages->SetFocus();
        Application()->ProcessMessages();
        Pages->Canvas()->StartRecording();
        Pages->Repaint();
        const std::vector<TCanvasCall> Calls = Pages->Canvas()->StopRecording();
        // Both pointers refer into Calls, so they are valid only while that vector lives. The last
        // matching call wins.
        const TCanvasCall* Focus = nullptr;
        const TCanvasCall* Caption = nullptr;
        for (const TCanvasCall& Call : Calls) {
            if (Call.Name == u"DrawFocusRect") {
                Focus = &Call;
            }
            if (Call.Text == u"Three") {
                Caption = &Call;
            }
        }
        ASSERT_NE(Focus, nullptr);
        ASSERT_NE(Caption, nullptr);
        // Text is measured in the canvas's current font, so the control's own font goes in first;
        // otherwise the width might not be that of the painted caption.
        Pages->Canvas()->SetFont(Pages->Font());
        const int TextLeft = Caption->Args[0];
        const int TextRight = TextLeft + Pages->Canvas()->TextWidth(u"Three");
        const TRect Tab = Pages->TabRect(2); // the tab's place before the active one grows by 2 each side
        const TRect Ring = Rect(Focus->Args[0], Focus->Args[1], Focus->Args[2], Focus->Args[3]);
        // The ring stands two pixels outside the text on either side: a caption from 200 to 230
        // gives a ring from 198 to 232.
        EXPECT_EQ(Ring.Left, TextLeft - 2);
        EXPECT_EQ(Ring.Right, TextRight + 2);
        EXPECT_EQ(Ring.Height(), Pages->Canvas()->TextHeight(u"Three") + 2);
        EXPECT_EQ(TextLeft - Tab.Left, Tab.Right - TextRight) << "the caption is centred in its tab";
        // With the ring two pixels left of the text and the grown tab two pixels left of Tab, this
        // amounts to at least six pixels between Tab.Left and the caption.
        EXPECT_GE(Ring.Left - (Tab.Left - 2), 6) << "the grown tab's edges stay clear";
        EXPECT_GE(Tab.Right + 2 - Ring.Right, 6);
    }
}

TEST_F(UiPageControlTest, OnChangingCanVetoATabClick) {
    AllowChange = false;
    ClickTab(1);
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
    // A refusal ends the sequence at the question: no sheet is hidden or shown and OnChange stays
    // silent.
    EXPECT_EQ(Log, (std::vector<std::string>{"changing"}));
    AllowChange = true;
    Log.clear();
    ClickTab(1);
    EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
    EXPECT_TRUE(Sheets[1]->Visible());
    EXPECT_FALSE(Sheets[0]->Visible());
    EXPECT_EQ(Log, (std::vector<std::string>{"changing", "hide1", "show2", "change"}));
}

TEST_F(UiPageControlTest, SettingThePageInCodeAsksNobody) {
    Pages->SetActivePageIndex(2);
    EXPECT_EQ(Pages->ActivePageIndex(), 2);
    // The sheets still hear of the change, but neither OnChanging nor OnChange is called.
    EXPECT_EQ(Log, (std::vector<std::string>{"hide1", "show3"}));
    // Owned by the form but never given to the page control, so it is not one of its pages; the
    // failed call must leave the active page alone.
    auto* Stranger = New<TTabSheet>(Form);
    EXPECT_THROW(Pages->SetActivePage(Stranger), EInvalidOperation);
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
}

TEST_F(UiPageControlTest, CtrlTabCyclesOverVisibleTabs) {
    auto* Edit = New<TButton>(Form);
    Edit->SetParent(Sheets[0]);
    // Focus sits on a control inside the sheet, so the key starts at a child of the page and not
    // at the page control itself.
    Edit->SetFocus();
    Sheets[1]->SetTabVisible(false);
    struct Case {
        bool Shift;
        int Expected;
        const char* What;
    };
    // The cases run in order, each from the page the last one reached: 0 to 2 past the hidden 1, 2
    // round to 0, then 0 back round to 2.
    const Case Cases[] = {
        {false, 2, "Ctrl+Tab skips the hidden tab"},
        {false, 0, "and wraps round"},
        {true, 2, "Ctrl+Shift+Tab goes back"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        HeadlessBackend().KeyStroke(VK_TAB, C.Shift, true);
        Application()->ProcessMessages();
        EXPECT_EQ(Pages->ActivePageIndex(), C.Expected);
    }
    // The keyboard asks OnChanging too. Another step forward from 2 would reach 0, so staying at 2
    // shows the refusal.
    AllowChange = false;
    HeadlessBackend().KeyStroke(VK_TAB, false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(Pages->ActivePageIndex(), 2);
}

TEST_F(UiPageControlTest, HidingOrFreeingTheActiveSheetMovesOn) {
    Sheets[0]->SetTabVisible(false);
    EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
    // TabIndex counts visible tabs only: the hidden sheet has -1 and the third one moves from 2 to
    // 1.
    EXPECT_EQ(Sheets[0]->TabIndex(), -1);
    EXPECT_EQ(Sheets[2]->TabIndex(), 1);
    Sheets[1]->Free();
    // The hidden first sheet still counts as a page, so two remain, but it cannot become active;
    // the third is the only candidate.
    EXPECT_EQ(Pages->PageCount(), 2);
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
}

} // namespace
} // namespace kx
