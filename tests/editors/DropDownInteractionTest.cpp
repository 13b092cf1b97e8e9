// A user with a box that has an ellipsis and a drop-down button, through the headless backend's
// injected input: the drop-down memo window below the box (above it near the bottom of the work
// area), OK writing back, a click outside closing it unaccepted, and the MRU list picked by keys.
#include "EditorsTestSupport.h"

#include "editors/EditButtonsBoxKx.h"
#include "editors/EditImageKx.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/classes/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

class DropDownInteractionTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Box = PutBox(10);
        Box->EditButton()->SetVisible(true); // main button: a drop-down
        Box->EditButtons()->Add()->SetStyle(ebsEllipsisKx);
        Box->SetText(u"first");
        Other = PutBox(150);
        Focus(Box);
    }
    void ClickButton(int Slot) {
        TEditButtonControlKx* Control = Box->ButtonsBox()->BtnCtlList()[Slot].EditButtonControl;
        HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Control->Left() + 3, 5});
        Application()->ProcessMessages();
        Clock.Advance(1000);
    }
    TMemoEditWinKx* Memo() { return TMemoEditWinKx::GetGlobalRef(); }

    TDBEditKx* Box = nullptr;
    TDBEditKx* Other = nullptr;
};

TEST_F(DropDownInteractionTest, DropDownOpensBelowAcceptsWithOkAndClosesUnacceptedOnAClickOutside) {
    ASSERT_EQ(Box->ButtonsBox()->ButtonsCount(), 2);
    ClickButton(0);
    ASSERT_TRUE(Memo()->Visible());
    const TRect BoxRect = ControlScreenRect(*Box);
    EXPECT_EQ(Memo()->Top(), BoxRect.Bottom + 1);
    EXPECT_EQ(Memo()->Memo1()->Text(), u"first");

    // OK writes back.
    HeadlessBackend().ClickWindow(Memo()->Memo1()->Handle(), TPoint{5, 5});
    Application()->ProcessMessages();
    Memo()->Memo1()->SetText(u"second");
    HeadlessBackend().ClickWindow(Memo()->sbOk()->Parent()->Handle(),
                                  TPoint{Memo()->sbOk()->Left() + 5, Memo()->sbOk()->Top() + 5});
    Application()->ProcessMessages();
    EXPECT_FALSE(Memo()->Visible());
    EXPECT_EQ(Box->Text(), u"second");
    EXPECT_EQ(GetFocus(), Box->Handle()); // closed by its own button: the focus comes back

    // Reopened, a click outside closes it without accepting and without reopening anything.
    Clock.Advance(1000);
    ClickButton(0);
    ASSERT_TRUE(Memo()->Visible());
    Memo()->Memo1()->SetText(u"dropped");
    HeadlessBackend().ClickWindow(Form->Handle(), TPoint{Form->ClientWidth() - 20, 3}); // beside the box
    Application()->ProcessMessages();
    EXPECT_FALSE(Memo()->Visible());
    EXPECT_EQ(Box->Text(), u"second");
    EXPECT_FALSE(Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl->AlwaysDown());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DropDownInteractionTest, NearTheBottomOfTheWorkAreaTheDropDownOpensAbove) {
    const TRect Work = MonitorFromRect(ControlScreenRect(*Box)).WorkArea;
    Form->SetTop(Work.Bottom - Form->Height());
    Box->SetTop(Form->ClientHeight() - Box->Height() - 2);
    Application()->ProcessMessages();
    ClickButton(0);
    ASSERT_TRUE(Memo()->Visible());
    EXPECT_EQ(Memo()->BoundsRect().Bottom, ControlScreenRect(*Box).Top);
    EXPECT_EQ(Memo()->DropLayout(), dlAboveControlKx);
    Memo()->sbCancel()->Click();
}

TEST_F(DropDownInteractionTest, AButtonsShortCutPressesItAndOnlyAShownEnabledButtonTakesIt) {
    Box->EditButton()->SetShortCut(EditButtonDropDownShortCutKx);
    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true); // Alt+Down
    Application()->ProcessMessages();
    ASSERT_TRUE(Memo()->Visible());
    EXPECT_EQ(Memo()->Memo1()->Text(), u"first");
    EXPECT_TRUE(Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl->AlwaysDown());
    Memo()->sbCancel()->Click();
    Application()->ProcessMessages();
    EXPECT_FALSE(Memo()->Visible());

    // A disabled button leaves the key to the box.
    Clock.Advance(1000);
    Box->EditButton()->SetEnabled(false);
    Focus(Box);
    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true);
    Application()->ProcessMessages();
    EXPECT_FALSE(Memo()->Visible());

    EXPECT_TRUE(Errors.empty());
}

// Further buttons are TVisibleEditButtonKx, so they have Alt+Down too: with the main button hidden
// the ellipsis takes the key and its click runs the memo window as a dialog. Unanswered, that
// dialog's loop used to spin for ever on the memo's blinking caret; now the wait reports that no
// input can come, the dialog goes away and the box keeps its text.
TEST_F(DropDownInteractionTest, AltDownWithTheMainButtonHiddenRunsTheEllipsisDialog) {
    Box->EditButton()->SetShortCut(EditButtonDropDownShortCutKx);
    Box->EditButton()->SetVisible(false);
    Focus(Box);
    HeadlessBackend().OnWait = [&] {
        Memo()->Memo1()->SetText(u"edited");
        Memo()->sbOk()->Click();
    };
    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true); // Alt+Down
    Application()->ProcessMessages();
    HeadlessBackend().OnWait = nullptr;
    EXPECT_FALSE(Memo()->Visible());
    EXPECT_EQ(Box->Text(), u"edited");
    EXPECT_FALSE(Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl->AlwaysDown()); // no drop-down
    EXPECT_TRUE(Errors.empty());

    Clock.Advance(1000);
    Focus(Box);
    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true);
    Application()->ProcessMessages();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(u"no input and no timer can come"), String::npos);
    EXPECT_FALSE(Memo()->Visible());
    EXPECT_TRUE(IsWindowEnabled(Form->Handle())); // the dialog gave the windows back
    EXPECT_EQ(Box->Text(), u"edited");
}

TEST_F(DropDownInteractionTest, AFurtherButtonsShortCutPressesIt) {
    TEditButtonKx* Further = Box->EditButtons()->Add(); // the default style: a drop-down
    Further->SetShortCut(ShortCut(VK_F4, TShiftState{}));
    Application()->ProcessMessages();
    Focus(Box);
    Stroke(VK_F4);
    ASSERT_TRUE(Memo()->Visible());
    EXPECT_EQ(Memo()->Memo1()->Text(), u"first");
    EXPECT_TRUE(Box->ButtonsBox()->BtnCtlList()[2].EditButtonControl->AlwaysDown());
    Memo()->Memo1()->SetText(u"second");
    Memo()->sbOk()->Click();
    Application()->ProcessMessages();
    EXPECT_FALSE(Memo()->Visible());
    EXPECT_EQ(Box->Text(), u"second");

    // The ellipsis button's short cut runs its click: the memo window as a dialog.
    Clock.Advance(1000);
    Box->EditButtons()->Items(0)->SetShortCut(ShortCut(VK_F2, TShiftState{}));
    HeadlessBackend().OnWait = [&] {
        Memo()->Memo1()->SetText(u"third");
        Memo()->sbOk()->Click();
    };
    Focus(Box);
    Stroke(VK_F2);
    HeadlessBackend().OnWait = nullptr;
    EXPECT_FALSE(Memo()->Visible());
    EXPECT_EQ(Box->Text(), u"third");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DropDownInteractionTest, TypingOpensTheMRUListAndArrowsAndEnterPick) {
    Box->SetText(u"");
    Box->MRUList()->SetActive(true);
    Box->MRUList()->Items()->Add(u"Berlin");
    Box->MRUList()->Items()->Add(u"Bern");
    Box->MRUList()->Items()->Add(u"Paris");
    Type(u"Ber");
    ASSERT_TRUE(Box->MRUList()->DroppedDown());
    EXPECT_EQ(Box->MRUListBox()->Count(), 2);
    Stroke(VK_DOWN);
    Stroke(VK_DOWN);
    Stroke(VK_RETURN);
    EXPECT_FALSE(Box->MRUList()->DroppedDown());
    EXPECT_EQ(Box->Text(), u"Bern");
    EXPECT_EQ(Box->SelLength(), 4);
    Type(u"x"); // the selection is replaced: the Enter's character did not reach the box
    EXPECT_EQ(Box->Text(), u"x");
}

} // namespace
} // namespace kx::test
