// Tests of actions without handlers: the way they travel to the focused control and the form,
// and the standard edit actions working on a focused edit box.
#include "platform/ui/ActnList.h"

#include "platform/rtl/Clock.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdActns.h"
#include "platform/ui/StdEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kx {
namespace {

// Records what it is offered and answers as told; Update answers also set the action's state.
class TActionTakingControl : public TCustomControl {
public:
    // The answer to both questions: true stops the action here, false passes it on to the form.
    bool Takes = false;
    // Matters only while Takes is true. False makes the control claim the update and yet disable
    // the action.
    bool EnablesOnUpdate = true;
    // Points at the fixture's string, which the form writes to as well, so one text shows the
    // order of calls across both. It must be set before an action arrives, as it is used without a
    // check.
    std::string* Log = nullptr;

    bool ExecuteAction(TBasicAction* Action) override {
        *Log += "control execute;";
        return Takes;
    }
    bool UpdateAction(TBasicAction* Action) override {
        *Log += "control update;";
        if (Takes) {
            static_cast<TCustomAction*>(Action)->SetEnabled(EnablesOnUpdate);
        }
        return Takes;
    }
};

// The form's counterpart of the control above. It answers both questions with Takes but leaves the
// action's state alone, so an action it takes keeps the enabled state it came with.
class TActionTakingForm : public TForm {
public:
    bool Takes = false;
    std::string* Log = nullptr;

    bool ExecuteAction(TBasicAction* Action) override {
        *Log += "form execute;";
        return Takes;
    }
    bool UpdateAction(TBasicAction* Action) override {
        *Log += "form update;";
        return Takes;
    }
};

// Shows a form with an edit box and a recording control, so that a test only has to choose which
// of them has the focus. The form owns both, and freeing it in TearDown frees them too.
class ActnListTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TActionTakingForm>(nullptr);
        // Set before the form is shown, since both overrides write through the pointer.
        Form->Log = &Log;
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 320, 200);
        Edit = New<TEdit>(Form);
        Edit->SetBounds(10, 10, 150, 21);
        Edit->SetParent(Form);
        Control = New<TActionTakingControl>(Form);
        Control->Log = &Log;
        Control->SetBounds(10, 50, 150, 60);
        Control->SetParent(Form);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }

    void Focus(TWinControl* Target) {
        Target->SetFocus();
        // Lets the messages caused by the focus change run before the test goes on.
        Application()->ProcessMessages();
    }

    // As a member it is built before SetUp runs, so the window is created and its messages are
    // handled under virtual time already.
    TVirtualClockScope Clock;
    std::string Log;
    TActionTakingForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TActionTakingControl* Control = nullptr;
};

TEST_F(ActnListTest, ActionWithoutHandlerGoesToTheFocusedControlThenTheForm) {
    struct Case {
        bool ControlTakes, FormTakes, Handler, Done;
        const char* Log;
    };
    // The state is asked for all the way along the chain before the execution starts along the
    // same chain, so the updates stand together in front. In the second row the control refuses
    // both times and the form takes both.
    const Case Cases[] = {
        {true, true, false, true, "control update;control execute;"},
        {false, true, false, true, "control update;form update;control execute;form execute;"},
        {false, false, false, false, "control update;form update;control execute;form execute;"},
        // A handler of the action's own keeps the execution from everybody else (its state is
        // still asked for, there being no OnUpdate).
        {true, true, true, true, "control update;"},
    };
    Focus(Control);
    // One action serves all rows, so each row has to set or clear its handler.
    TOwnedPtr<TEditCopy> Copy(New<TEditCopy>(nullptr));
    int Handled = 0;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Log);
        Log.clear();
        Control->Takes = C.ControlTakes;
        Form->Takes = C.FormTakes;
        Copy->OnExecute = C.Handler ? TNotifyEvent([&](TObject*) { ++Handled; }) : TNotifyEvent();
        // The result tells whether anybody took the action: in the third row both are asked, both
        // refuse, and it is false.
        EXPECT_EQ(Copy->Execute(), C.Done);
        EXPECT_EQ(Log, C.Log);
    }
    // Only the last row installs a handler, and it must run once, not once for each stage.
    EXPECT_EQ(Handled, 1);
}

TEST_F(ActnListTest, ActionDisabledByTheFocusedControlsUpdateIsNotExecuted) {
    Focus(Control);
    Control->Takes = true;
    // The control claims the update, so the form is not asked. The action is disabled by then, so
    // the execution never starts and the log ends after one entry.
    Control->EnablesOnUpdate = false;
    TOwnedPtr<TEditCopy> Copy(New<TEditCopy>(nullptr));
    EXPECT_FALSE(Copy->Execute());
    EXPECT_EQ(Log, "control update;");
    EXPECT_FALSE(Copy->Enabled());
    // The focus moves on: the same action now follows the edit box, which the control never hears of.
    Log.clear();
    Edit->SetText(u"abc");
    Focus(Edit);
    // Copy is enabled only with a selection, so without this the call below would be refused.
    Edit->SelectAll();
    // The action was left disabled by the control. Success here shows that Execute asks for the
    // state anew and does not rely on the old one.
    EXPECT_TRUE(Copy->Execute());
    EXPECT_EQ(Log, "");
    EXPECT_EQ(Clipboard()->AsText(), u"abc");
}

TEST_F(ActnListTest, PlainActionIsNotTakenByAnEditBox) {
    Focus(Edit);
    TOwnedPtr<TAction> Plain(New<TAction>(nullptr));
    EXPECT_FALSE(Plain->Execute());
    // The edit box writes no log, so only the form's refusals appear. They show that the edit box
    // passed on both the update and the execution.
    EXPECT_EQ(Log, "form update;form execute;");
}

TEST_F(ActnListTest, StandardEditActionsWorkOnTheFocusedEditBox) {
    struct Case {
        const char* What;
        // Makes a fresh action for each row, as the rows use different classes and no enabled
        // state should carry over.
        std::function<TCustomAction*()> Make;
        bool ReadOnly;
        const char16_t* Text;
        int SelStart, SelLength;
        // Expected both as the action's state after Update and as the result of Execute.
        bool Enabled;
        const char16_t* TextAfter;
        const char16_t* ClipboardAfter;
        const char16_t* SelTextAfter;
    };
    // "old" is what the clipboard holds before each row, so it marks the rows that must not write
    // there. In "alpha beta", start 6 with length 4 selects "beta", and start 0 with length 6
    // selects "alpha " including the space. A read-only box still allows copying but refuses cut,
    // paste and delete.
    const Case Cases[] = {
        {"copy", [] { return New<TEditCopy>(nullptr); }, false, u"alpha beta", 6, 4, true, u"alpha beta", u"beta",
         u"beta"},
        {"copy, nothing selected", [] { return New<TEditCopy>(nullptr); }, false, u"alpha beta", 3, 0, false,
         u"alpha beta", u"old", u""},
        {"copy from a read-only box", [] { return New<TEditCopy>(nullptr); }, true, u"alpha beta", 0, 5, true,
         u"alpha beta", u"alpha", u"alpha"},
        {"cut", [] { return New<TEditCut>(nullptr); }, false, u"alpha beta", 6, 4, true, u"alpha ", u"beta", u""},
        {"cut from a read-only box", [] { return New<TEditCut>(nullptr); }, true, u"alpha beta", 6, 4, false,
         u"alpha beta", u"old", u"beta"},
        {"paste over the selection", [] { return New<TEditPaste>(nullptr); }, false, u"alpha beta", 6, 4, true,
         u"alpha old", u"old", u""},
        {"paste into a read-only box", [] { return New<TEditPaste>(nullptr); }, true, u"alpha beta", 6, 4, false,
         u"alpha beta", u"old", u"beta"},
        {"select all", [] { return New<TEditSelectAll>(nullptr); }, false, u"alpha beta", 2, 1, true, u"alpha beta",
         u"old", u"alpha beta"},
        {"select all of nothing", [] { return New<TEditSelectAll>(nullptr); }, false, u"", 0, 0, false, u"", u"old",
         u""},
        {"delete", [] { return New<TEditDelete>(nullptr); }, false, u"alpha beta", 0, 6, true, u"beta", u"old", u""},
        {"delete, nothing selected", [] { return New<TEditDelete>(nullptr); }, false, u"alpha beta", 2, 0, false,
         u"alpha beta", u"old", u""},
        {"delete in a read-only box", [] { return New<TEditDelete>(nullptr); }, true, u"alpha beta", 0, 6, false,
         u"alpha beta", u"old", u"alpha "},
    };
    Focus(Edit);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // Earlier rows may have copied something, so the clipboard is set back each time.
        Clipboard()->SetAsText(u"old");
        Edit->SetReadOnly(C.ReadOnly);
        // The text goes in before the selection, whose start and length count characters of this
        // text.
        Edit->SetText(C.Text);
        Edit->SetSelStart(C.SelStart);
        Edit->SetSelLength(C.SelLength);
        TOwnedPtr<TCustomAction> Action(C.Make());
        // True means that the edit box answered, not that the action is enabled: the rows
        // expecting a disabled action get true here as well.
        EXPECT_TRUE(Action->Update());
        EXPECT_EQ(Action->Enabled(), C.Enabled);
        EXPECT_EQ(Action->Execute(), C.Enabled);
        EXPECT_EQ(Edit->Text(), C.TextAfter);
        EXPECT_EQ(Clipboard()->AsText(), C.ClipboardAfter);
        EXPECT_EQ(Edit->SelText(), C.SelTextAfter);
    }
    // The form and the other control were never asked: the edit box took every one.
    EXPECT_EQ(Log, "");
}

TEST_F(ActnListTest, EditActionLeavesAnUnfocusedEditBoxAlone) {
    Edit->SetText(u"alpha");
    // With text selected, the missing focus is the only thing that keeps Delete from working.
    Edit->SelectAll();
    TOwnedPtr<TEditDelete> Delete(New<TEditDelete>(nullptr));
    Focus(Control);
    EXPECT_FALSE(Delete->HandlesTarget(Edit));
    // The focused control is asked instead and refuses, as does the form, both having Takes at
    // false.
    EXPECT_FALSE(Delete->Execute());
    EXPECT_EQ(Edit->Text(), u"alpha");
    Focus(Edit);
    // The same box with the same text was refused above, so the focus alone makes the difference.
    EXPECT_TRUE(Delete->HandlesTarget(Edit));
    EXPECT_FALSE(Delete->HandlesTarget(Control));
}

} // namespace
} // namespace kx
