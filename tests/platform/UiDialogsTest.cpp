// Tests of the message boxes (answers by keyboard) and the open dialog (hook and own form).
#include "platform/ui/Dialogs.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace kx {
namespace {

// Drives modal message boxes and the open dialog with no user present. While a box or dialog runs
// its modal loop, the headless backend calls OnWait, and the callback a test installed there sends
// the next keys or clicks. Tests that need no window install a hook instead, which receives the
// request and returns the answer. A derived fixture adds a scratch folder and a dialog, and sends
// message boxes to a recording hook so that OnWait is left to the dialog. Callbacks must be
// installed before the modal call, because that call returns only once the window has closed.
class UiDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { InitPlatform(); }
    void TearDown() override {
        // The callbacks capture the fixture or locals of a test and would outlive both, so they
        // are dropped here before another test can trigger them.
        HeadlessBackend().OnWait = nullptr;
        SetMessageBoxHook(nullptr);
        SetOpenDialogHook(nullptr);
    }
    // Presses the keys, one per wait of the modal loop.
    void ScriptKeys(const std::vector<Word>& Keys) {
        // Restarting at zero lets one test play several scripts in turn.
        Next = 0;
        Script = Keys;
        HeadlessBackend().OnWait = [this] {
            // Checked before indexing, so a box that outlasts its script is reported instead of
            // reading past the end of the vector.
            ASSERT_LT(Next, Script.size()) << "the box is still open after every key";
            HeadlessBackend().KeyStroke(Script[Next++]);
        };
    }

    TVirtualClockScope Clock;
    std::vector<Word> Script;
    std::size_t Next = 0;
};

// One message box run: the flags it opens with, the keys played one per wait, and the button id it
// must return.
struct BoxCase {
    UINT Flags;
    std::vector<Word> Keys;
    int Expected;
    const char* What;
};

TEST_F(UiDialogsTest, MessageBoxAnswersByKeyboard) {
    // Focus starts on the default button and Tab moves it on by one. Tab, Tab, Space on
    // Yes/No/Cancel therefore goes from Yes to No to Cancel and returns IDCANCEL after three
    // waits.
    const BoxCase Cases[] = {
        {MB_YESNOCANCEL, {VK_RETURN}, IDYES, "Enter presses the first button"},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO, "MB_DEFBUTTON2 makes No the default"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL, "MB_DEFBUTTON3 makes Cancel the default"},
        {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL, "Escape presses Cancel"},
        {MB_YESNO, {VK_ESCAPE}, IDNO, "without Cancel Escape presses No"},
        {MB_YESNOCANCEL, {'N'}, IDNO, "N presses No"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {'Y'}, IDYES, "Y presses Yes"},
        {MB_YESNOCANCEL, {VK_TAB, VK_RETURN}, IDNO, "Tab moves to No"},
        {MB_YESNOCANCEL, {VK_TAB, VK_TAB, VK_SPACE}, IDCANCEL, "Space presses the focused button"},
        {MB_OKCANCEL | MB_ICONQUESTION, {VK_RETURN}, IDOK, "OK is the default"},
        {MB_OK | MB_ICONERROR, {VK_ESCAPE}, IDOK, "a lone OK answers Escape"},
    };
    for (const BoxCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        ScriptKeys(Case.Keys);
        EXPECT_EQ(MessageBox(u"Были сделаны изменения. Сохранить?", u"Внимание", Case.Flags), Case.Expected);
        // Catches a box that closed too early: if Tab alone closed it in the Tab, Enter case, Next
        // would be 1 instead of 2.
        EXPECT_EQ(Next, Case.Keys.size());
    }
    ScriptKeys({VK_RETURN});
    EXPECT_EQ(Application()->MessageBox(u"Text", u"Caption", MB_YESNO), IDYES);
}

TEST_F(UiDialogsTest, MessageDlgAndShowMessage) {
    // There is no Cancel among these buttons, so Escape falls back to No, as it does for MB_YESNO.
    ScriptKeys({VK_ESCAPE});
    EXPECT_EQ(MessageDlg(u"Delete?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
    ScriptKeys({VK_RETURN});
    EXPECT_EQ(MessageDlg(u"Failed.", mtError, {mbOK}, 0), mrOk);
    std::vector<String> Shown;
    // The hook answers in place of a box. The last script is already used up, so a real box
    // opening here would fail the check in ScriptKeys.
    SetMessageBoxHook([&](const String& Text, const String& Caption, UINT Flags) {
        Shown.push_back(Text);
        return IDOK;
    });
    ShowMessage(u"Hello");
    EXPECT_EQ(Shown, (std::vector<String>{u"Hello"}));
}

TEST_F(UiDialogsTest, MessageFormShowsTextAndButtons) {
    // The form is built but not shown, so its buttons can be inspected without a modal loop. The
    // last argument selects the default button, here No although Yes comes first. The test owns
    // the form and frees it.
    TForm* Form = CreateMessageDialog(u"Line one", mtWarning, {mbYes, mbNo, mbCancel}, mbNo);
    EXPECT_EQ(Form->Caption(), u"Warning");
    auto* No = dynamic_cast<TButton*>(Form->FindComponent(u"No"));
    auto* Cancel = dynamic_cast<TButton*>(Form->FindComponent(u"Cancel"));
    ASSERT_NE(No, nullptr);
    ASSERT_NE(Cancel, nullptr);
    EXPECT_TRUE(No->Default());
    EXPECT_TRUE(Cancel->Cancel());
    EXPECT_EQ(No->ModalResult(), mrNo);
    Form->Free();
}

class UiOpenDialogTest : public UiDialogsTest {
protected:
    void SetUp() override {
        UiDialogsTest::SetUp();
        Dir = std::filesystem::temp_directory_path() / "kx_open_dialog_test";
        // Leftovers of an aborted run must go first, because create_symlink throws when the link
        // already exists.
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        std::ofstream(Dir / "sms.ini") << "[TEL]\n";
        std::ofstream(Dir / "notes.txt") << "x";
        // The link's target is its own name, so following it never reaches a file.
        std::filesystem::create_symlink("loop.ini", Dir / "loop.ini");
        Dialog = New<TOpenDialog>(nullptr);
        Dialog->SetInitialDir(Utf8ToUtf16(Dir.string()));
        Dialog->SetFilter(u"Settings|*.ini|All|*");
        Dialog->SetDefaultExt(u"ini");
        Dialog->SetOptions({ofHideReadOnly, ofFileMustExist});
        // BoxAnswer is read when the hook is called, so a test can change the answer after SetUp.
        SetMessageBoxHook([this](const String& Text, const String& Caption, UINT Flags) {
            Boxes.push_back(Text);
            return BoxAnswer;
        });
    }
    void TearDown() override {
        Dialog->Free();
        std::filesystem::remove_all(Dir);
        UiDialogsTest::TearDown();
    }
    String InDir(const char* Name) const { return Utf8ToUtf16((Dir / Name).string()); }

    std::filesystem::path Dir;
    TOpenDialog* Dialog = nullptr;
    std::vector<String> Boxes;
    int BoxAnswer = IDOK;
};

TEST_F(UiOpenDialogTest, FiltersSplitIntoPairs) {
    Dialog->SetFilter(u"Text|*.txt|All|*");
    // The filter alternates descriptions and masks between bars, so these four parts give two
    // pairs.
    const std::vector<TFileFilter> Filters = Dialog->Filters();
    ASSERT_EQ(Filters.size(), 2u);
    EXPECT_EQ(Filters[1].Description, u"All");
    EXPECT_EQ(Filters[1].Masks, u"*");
    EXPECT_TRUE(MatchesMaskList(u"SMS.INI", u"*.txt;*.ini"));
    EXPECT_FALSE(MatchesMaskList(u"sms.ini.bak", u"*.ini"));
    EXPECT_TRUE(MatchesMaskList(u"README", u"*.*"));
}

// One run of Execute with the chooser replaced by a hook: the name the hook picks, its answer, and
// the result, file name and number of message boxes that must follow.
struct HookCase {
    const char* Chosen;
    bool HookAnswer;
    TOpenOptions Options;
    int BoxAnswer;
    bool Expected;
    const char* ExpectedName; // relative to the folder; nullptr: unchanged
    std::size_t Boxes;
    const char* What;
};

TEST_F(UiOpenDialogTest, HookAnswersAreCheckedAgainstTheOptions) {
    // Answering Yes only accepts the name and creates no file: otherwise the next case would find
    // missing.ini on disk and show no box, where one is expected.
    const HookCase Cases[] = {
        {"sms", true, {ofFileMustExist}, IDOK, true, "sms.ini", 0, "the default extension is added"},
        {"notes.txt", true, {ofFileMustExist}, IDOK, true, "notes.txt", 0, "an extension is kept"},
        {"missing.ini", true, {ofFileMustExist}, IDOK, false, nullptr, 1, "a missing file is refused"},
        {"missing.ini", true, {ofFileMustExist, ofCreatePrompt}, IDYES, true, "missing.ini", 1, "created on Yes"},
        {"missing.ini", true, {ofCreatePrompt}, IDNO, false, nullptr, 1, "not on No"},
        // Regression: a loop of links was offered to be created, which fails; the caller that opens it
        // says what it is.
        {"loop.ini", true, {ofFileMustExist, ofCreatePrompt}, IDYES, true, "loop.ini", 0, "a loop of links"},
        {"sms.ini", false, {}, IDOK, false, nullptr, 0, "Cancel in the chooser"},
    };
    for (const HookCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Boxes.clear();
        BoxAnswer = Case.BoxAnswer;
        Dialog->SetOptions(Case.Options);
        // The hook overwrites this name before it answers, so finding before.ini again after a
        // failed Execute proves that the old name was put back.
        Dialog->SetFileName(u"before.ini");
        SetOpenDialogHook([&](TOpenDialog& D) {
            EXPECT_EQ(D.Filter(), u"Settings|*.ini|All|*");
            D.SetFileName(InDir(Case.Chosen));
            return Case.HookAnswer;
        });
        EXPECT_EQ(Dialog->Execute(), Case.Expected);
        EXPECT_EQ(Dialog->FileName(), Case.ExpectedName ? InDir(Case.ExpectedName) : String(u"before.ini"));
        EXPECT_EQ(Boxes.size(), Case.Boxes);
        EXPECT_EQ(Dialog->Files()->Count(), Case.Expected ? 1 : 0);
    }
}

TEST_F(UiOpenDialogTest, OwnDialogTakesATypedName) {
    std::size_t Step = 0;
    // Text and Enter go out in the first wait. Escape in a later wait ends the loop if the name
    // was refused, and Step then exceeds 1.
    HeadlessBackend().OnWait = [&] {
        if (Step++ == 0) {
            HeadlessBackend().TypeText(u"sms");
            HeadlessBackend().KeyStroke(VK_RETURN);
            return;
        }
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_EQ(Dialog->FileName(), InDir("sms.ini"));
    EXPECT_EQ(Step, 1u);
}

// The file-type selector used to be a push button that stepped to the next type when pressed;
// it is a drop-down list: the mouse picks from the open list, the arrow keys choose directly, and
// Escape closes the open list without cancelling the dialog.
TEST_F(UiOpenDialogTest, OwnDialogChoosesTheFileTypeFromADropDownList) {
    struct PickCase {
        bool Mouse;
        const char* What;
    };
    for (const PickCase Case : {PickCase{true, "picked from the open list"}, PickCase{false, "chosen by key"}}) {
        SCOPED_TRACE(Case.What);
        // The index counts from 1, so "All" is 2. It is reset because the previous pass leaves it
        // at 2.
        Dialog->SetFilterIndex(1);
        Dialog->SetFileName(u"notes.txt");
        auto ClickOn = [](TControl* C, int X, int Y) {
            HeadlessBackend().Click(C->ClientToScreen({X, Y}));
            Application()->ProcessMessages();
        };
        std::size_t Step = 0;
        HeadlessBackend().OnWait = [&] {
            if (Step++ > 0) {
                HeadlessBackend().KeyStroke(VK_ESCAPE);
                return;
            }
            // The form exists only while Execute runs, so it has to be looked up from inside the
            // wait.
            TCustomForm* Form = Screen()->ActiveForm();
            auto* Types = dynamic_cast<TWinControl*>(Form->FindComponent(u"FileTypeBox"));
            ASSERT_NE(Types, nullptr);
            EXPECT_EQ(dynamic_cast<TButton*>(Types), nullptr);
            ClickOn(Types, 10, 10); // opens the list, which shows both types
            if (Case.Mouse) {
                // The list hangs below or above the box; its second row is "All".
                const int RowHeight = Types->Height() - 4;
                // Both points aim at the middle of the second row. With a box 24 high a row is 20,
                // giving y = 24 + 1 + 20 + 10 = 55 below the box, or -1 - 10 = -11 above it, where
                // that row lies nearest the box.
                const TPoint Below = Types->ClientToScreen({10, Types->Height() + 1 + RowHeight + RowHeight / 2});
                const TPoint Above = Types->ClientToScreen({10, -1 - RowHeight / 2});
                const bool Fits = Types->Top() + Types->Height() + 2 * RowHeight + 8 <= Form->ClientHeight();
                HeadlessBackend().Click(Fits ? Below : Above);
                Application()->ProcessMessages();
            } else {
                // If this Escape reached the dialog, Execute would return false. Down then steps
                // the type from 1 to 2 with the list closed.
                HeadlessBackend().KeyStroke(VK_ESCAPE); // closes the list only
                HeadlessBackend().KeyStroke(VK_DOWN);
                Application()->ProcessMessages();
            }
            // Sent in the same wait, so Step stays 1. The preset notes.txt exists, which lets
            // Enter accept it.
            HeadlessBackend().KeyStroke(VK_RETURN);
        };
        EXPECT_TRUE(Dialog->Execute());
        EXPECT_EQ(Dialog->FilterIndex(), 2);
        EXPECT_EQ(Dialog->FileName(), InDir("notes.txt"));
        EXPECT_EQ(Step, 1u);
    }
}

TEST_F(UiOpenDialogTest, OwnDialogCancelsOnEscape) {
    Dialog->SetFileName(u"before.ini");
    HeadlessBackend().OnWait = [&] { HeadlessBackend().KeyStroke(VK_ESCAPE); };
    EXPECT_FALSE(Dialog->Execute());
    EXPECT_EQ(Dialog->FileName(), u"before.ini");
}

} // namespace
} // namespace kx
