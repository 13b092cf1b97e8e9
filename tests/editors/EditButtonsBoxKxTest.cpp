// The edit buttons of a box: the buttons box layout, the routing of presses and clicks, and the
// drop-down forms and memo window that the buttons open.
#include "EditorsTestSupport.h"

#include "editors/DropDownFormKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

// Drives the button boxes through the headless backend: a press is a simulated click on a button
// control followed by a message pump, and the result is read back from the box, the table field
// and the one memo window that the boxes share. Single tests replace two hooks that outlive the
// fixture, DefaultEditTextProcKx and the backend's OnWait, so every test ends with both put back.
class EditButtonsBoxKxTest : public EditorsFixture {
public:
    // An OnWait left in place would hold references to the locals of a finished test, so the hooks
    // are reset before the base class takes the form and the table down.
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        DefaultEditTextProcKx = &MemoEditText;
        EditorsFixture::TearDown();
    }

    // Slot 0 is the box's own EditButton, even while that button is not shown; buttons added
    // through EditButtons() follow from slot 1. The index is not checked, so the slot must exist.
    TEditButtonControlKx* ControlOf(TDBEditKx* Box, int Slot) {
        return Box->ButtonsBox()->BtnCtlList()[Slot].EditButtonControl;
    }
    // The click point is in the buttons box's own coordinates, 3 pixels inside the control's left
    // edge. For a modal dialog this call returns only after the dialog has closed; a drop-down
    // form is still open when it returns.
    void Press(TDBEditKx* Box, int Slot) {
        TEditButtonControlKx* Control = ControlOf(Box, Slot);
        HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Control->Left() + 3, 5});
        Application()->ProcessMessages();
        Clock.Advance(1000); // no double click with the next press
    }
    TEditButtonKx* AddButton(TDBEditKx* Box, TEditButtonStyleKx Style) {
        TEditButtonKx* Button = Box->EditButtons()->Add();
        Button->SetStyle(Style);
        return Button;
    }
    // There is one global memo window for all boxes, so a test that drops it down also closes it,
    // or the next user would find it open.
    TMemoEditWinKx* Memo() { return TMemoEditWinKx::GetGlobalRef(); }
};

TEST_F(EditButtonsBoxKxTest, LayoutTable) {
    struct Case {
        const char* Name;
        bool Flat;
        bool RightToLeft;
        int Height;
        int ButtonWidth; // 0: automatic
    };
    const Case Cases[] = {
        {"flat, automatic widths", true, false, 21, 0}, {"3-D, automatic widths", false, false, 21, 0},
        {"flat, right to left", true, true, 21, 0},     {"3-D 60 high, 16 wide", false, false, 60, 16},
        {"flat 60 high, 16 wide", true, false, 60, 16},
    };
    // The sizes below are expected for drawing without style services, so the test stops here if
    // they are on.
    ASSERT_FALSE(IsStyleServicesEnabled());
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDBEditKx* Box = PutBox(10, String(), 200);
        Box->SetFlat(C.Flat);
        if (C.RightToLeft) {
            Box->SetBiDiMode(bdRightToLeft);
        }
        Box->SetHeight(C.Height);
        // The main button has to be switched on, while added buttons count without it; together
        // they fill the three slots checked below.
        Box->EditButton()->SetVisible(true);
        Box->EditButton()->SetWidth(C.ButtonWidth);
        AddButton(Box, ebsEllipsisKx)->SetWidth(C.ButtonWidth);
        AddButton(Box, ebsGlyphKx)->SetWidth(C.ButtonWidth);
        Box->HandleNeeded();
        TEditButtonsBoxKx* Buttons = Box->ButtonsBox();
        // A width of 0 falls back to a default that depends on the look: the flat button width for
        // flat boxes, the system's scroll bar width for 3-D ones.
        const int W = C.ButtonWidth > 0 ? C.ButtonWidth
                      : C.Flat          ? DefaultEditButtonWidth()
                                        : GetSystemMetrics(SM_CXVSCROLL);
        const int Line = C.Flat ? 1 : 0;
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(ControlOf(Box, I)->Width(), W);
            EXPECT_EQ(Buttons->BtnCtlList()[I].ButtonLine->Width(), Line);
        }
        // Each flat button has a line one pixel wide, but one line is left out of the total. At 16
        // wide, flat gives 3 * 17 - 1 = 50 and 3-D gives 3 * 16 = 48.
        EXPECT_EQ(Buttons->ButtonsWidth(), 3 * (W + Line) - Line);
        EXPECT_TRUE(Buttons->Visible());
        if (C.RightToLeft) {
            EXPECT_GT(ControlOf(Box, 0)->Left(), ControlOf(Box, 2)->Left()) << "main button rightmost";
        } else {
            EXPECT_EQ(ControlOf(Box, 0)->Left(), 0);
        }
        // Buttons in a tall box do not stretch over its 60 pixels: they stay 21 high when flat and
        // 16 high in 3-D.
        if (C.Height == 60) {
            EXPECT_EQ(Buttons->ButtonHeight(), C.Flat ? 21 : 16);
        }
        Box->Free();
    }
}

// The buttons box object exists even with no button to show; it is hidden and takes no width from
// the text.
TEST_F(EditButtonsBoxKxTest, APlainBoxShowsNoButtonsBox) {
    TDBEditKx* Box = PutBox(10);
    Box->HandleNeeded();
    EXPECT_FALSE(Box->ButtonsBox()->Visible());
    EXPECT_EQ(Box->ButtonsBox()->ButtonsWidth(), 0);
    EXPECT_FALSE(Box->EditButton()->DefaultAction());
}

TEST_F(EditButtonsBoxKxTest, AnOnClickThatSetsHandledStopsTheDefaultAction) {
    int Edits = 0;
    // A static can be used in a lambda without a capture, so the hook reaches this run's local
    // counter through it.
    static int* EditsRef;
    EditsRef = &Edits;
    DefaultEditTextProcKx = [](String&, const TRect&, bool) {
        ++*EditsRef;
        return false;
    };
    TDBEditKx* Box = PutBox(10);
    TEditButtonKx* Button = AddButton(Box, ebsEllipsisKx);
    Button->SetDefaultAction(true);
    Press(Box, 1);
    EXPECT_EQ(Edits, 1);
    // The first press counted one edit. With this handler the second press must leave the count at
    // 1, since Handled is set before the default action would run.
    Button->SetOnClick([](TObject*, bool& Handled) { Handled = true; });
    Press(Box, 1);
    EXPECT_EQ(Edits, 1);
}

// The memo dialog's text, handed back by OK, was stored cut to the field's size and with "?" for
// what the 8-bit code page lacks, while typing or pasting it beeps. It is refused with a beep and
// the box and the field keep what they had; a text the field keeps goes in whole.
TEST_F(EditButtonsBoxKxTest, TheMemoDialogsTextIsStoredAsGivenOrRefusedWithABeep) {
    static String Returned;
    DefaultEditTextProcKx = [](String& Text, const TRect&, bool) {
        Text = Returned;
        // True reports the text as accepted, as OK does in the real window, so the caller goes on
        // to store it.
        return true;
    };
    // The first text holds a character the code page lacks, the second has 11 characters for a
    // field of 10, and the third has three characters that the code page does hold.
    const struct {
        const char16_t* Returned;
        bool Stored;
    } Cases[] = {
        {u"a\u4E2Db", false},
        {u"abcdefghijk", false},
        {u"\u0401\u0436\u2116", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Returned));
        Returned = C.Returned;
        TDBEditKx* Box = PutBox(10, u"Name"); // an 8-bit string of 10
        AddButton(Box, ebsEllipsisKx);
        // BeepCount is a running total, so the test compares the difference across the press.
        const int Beeps = HeadlessBackend().BeepCount();
        try {
            Press(Box, 1);
        } catch (const EAbort&) {
            Application()->ProcessMessages();
        }
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored ? 0 : 1);
        EXPECT_EQ(Utf16ToUtf8(Box->Text()), Utf16ToUtf8(C.Stored ? C.Returned : u"one"));
        EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(u"Name")->AsString()), Utf16ToUtf8(C.Stored ? C.Returned : u"one"));
        // A stored text leaves the record in edit; cancelling brings back "one" for the next case.
        Table->Cancel();
        Box->Free();
    }
}

TEST_F(EditButtonsBoxKxTest, EllipsisDefaultActionRoundTripsTheTextThroughTheMemoWindow) {
    TDBEditKx* Box = PutBox(10);
    Box->SetText(u"short");
    AddButton(Box, ebsEllipsisKx);
    // The dialog waits for messages inside Press, so the test acts as the user from OnWait. The
    // click on OK is what ends the wait and lets Press return.
    HeadlessBackend().OnWait = [&] {
        EXPECT_EQ(Memo()->Memo1()->Text(), u"short");
        EXPECT_FALSE(Memo()->DropDownMode()); // a dialog
        Memo()->Memo1()->SetText(u"a longer text");
        Memo()->sbOk()->Click();
    };
    Press(Box, 1);
    EXPECT_EQ(Box->Text(), u"a longer text");
}

TEST_F(EditButtonsBoxKxTest, FieldValueAcceptEditsAndPostsABrowsingDatasetButNotOneInEdit) {
    TDBEditKx* Box = PutBox(10, u"Name");
    TEditButtonKx* Button = AddButton(Box, ebsDropDownKx);
    Button->DropDownFormParams()->SetDropDownForm(Memo());
    // Both passes use the same box and row. The browsing pass comes first, because the second
    // leaves the dataset in edit.
    for (const bool AlreadyEditing : {false, true}) {
        SCOPED_TRACE(AlreadyEditing ? "already editing" : "browsing");
        if (AlreadyEditing) {
            Table->Edit();
        }
        Press(Box, 1);
        ASSERT_TRUE(Memo()->Visible());
        EXPECT_FALSE(Memo()->ReadOnly());
        EXPECT_TRUE(ControlOf(Box, 1)->AlwaysDown());
        Memo()->Memo1()->SetText(AlreadyEditing ? u"edited" : u"posted");
        Memo()->sbOk()->Click();
        Application()->ProcessMessages();
        EXPECT_FALSE(Memo()->Visible());
        EXPECT_FALSE(ControlOf(Box, 1)->AlwaysDown());
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), AlreadyEditing ? u"edited" : u"posted");
        // Accepting posts only an edit that it began itself; an edit the user had already started
        // stays open.
        EXPECT_EQ(Table->State(), AlreadyEditing ? dsEdit : dsBrowse);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(EditButtonsBoxKxTest, TheFormOpensReadOnlyForAReadOnlyBoxOrField) {
    struct Case {
        const char* Name;
        bool BoxReadOnly;
        bool FieldReadOnly;
    };
    for (const Case& C : {Case{"box", true, false}, Case{"field", false, true}, Case{"neither", false, false}}) {
        SCOPED_TRACE(C.Name);
        TDBEditKx* Box = PutBox(10, u"Name");
        Box->SetReadOnly(C.BoxReadOnly);
        Table->FieldByName(u"Name")->SetReadOnly(C.FieldReadOnly);
        AddButton(Box, ebsDropDownKx); // the default action opens the memo window as a drop-down
        Press(Box, 1);
        ASSERT_TRUE(Memo()->Visible());
        EXPECT_EQ(Memo()->ReadOnly(), C.BoxReadOnly || C.FieldReadOnly);
        EXPECT_EQ(Memo()->sbOk()->Enabled(), !(C.BoxReadOnly || C.FieldReadOnly));
        Memo()->sbCancel()->Click();
        Application()->ProcessMessages();
        // The field outlives the box, so its flag is cleared here or the "neither" case would
        // still open read-only.
        Table->FieldByName(u"Name")->SetReadOnly(false);
        Box->Free();
    }
}

TEST_F(EditButtonsBoxKxTest, AClickOnTheHeldDownButtonClosesTheFormWithoutReopeningIt) {
    TDBEditKx* Box = PutBox(10);
    Box->SetText(u"kept");
    AddButton(Box, ebsDropDownKx);
    Press(Box, 1);
    ASSERT_TRUE(Memo()->Visible());
    Memo()->Memo1()->SetText(u"dropped");
    // This one click both closes the form and lands on the button that opens it. The form must
    // stay closed, and "dropped" must not reach the box.
    Press(Box, 1);
    EXPECT_FALSE(Memo()->Visible());
    EXPECT_FALSE(ControlOf(Box, 1)->AlwaysDown());
    EXPECT_EQ(Box->Text(), u"kept");
    Press(Box, 1); // the notice is gone: the next press opens it again
    EXPECT_TRUE(Memo()->Visible());
    Memo()->sbCancel()->Click();
}

TEST_F(EditButtonsBoxKxTest, AFailedWriteBackReachesTheErrorBoxAndLeavesNoFormShowing) {
    TDBEditKx* Box = PutBox(10, u"ID");
    AddButton(Box, ebsDropDownKx);
    Press(Box, 1);
    ASSERT_TRUE(Memo()->Visible());
    // Set only after the form is open, so the exception comes from the write that OK starts.
    Table->FieldByName(u"ID")->OnValidate = TFieldNotifyEvent([](TField*) { throw EDatabaseError(u"ID taken"); });
    Memo()->Memo1()->SetText(u"12");
    bool KeptDuringError = false;
    // This replaces the fixture's hook, so it has to record the error itself. It also samples
    // KeepFormVisible while the error is being shown, since the flag is false again by the time
    // the click has been processed.
    SetErrorBoxHook([&](const String&, const String& Text) {
        Errors.push_back(Text);
        KeptDuringError = Memo()->KeepFormVisible();
    });
    Memo()->sbOk()->Click();
    Application()->ProcessMessages();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(KeptDuringError);
    EXPECT_FALSE(Memo()->KeepFormVisible());
    EXPECT_FALSE(Memo()->Visible());
    EXPECT_FALSE(ControlOf(Box, 1)->AlwaysDown());
    EXPECT_FALSE(Box->DroppedDown());
    // The first row keeps its ID of 1; the refused 12 is not stored.
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 1);
}

} // namespace
} // namespace kx::test
