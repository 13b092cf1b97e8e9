// Tests of the close prompt and of the posting that a page change forces.
#include "SmsIniTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComCtrls.h"

namespace kx {
namespace {

// Calls the form's close, file choice and page change handlers directly and checks what each does
// with unsaved work. A table of answers drives the two prompt tests: each pass loads the sample,
// edits a box, sets the reply, then compares the questions recorded, the bytes of the device file
// and the form's modified state. The remaining tests cover when no question may come, and that
// rows still in edit are posted first.
class ClosingTest : public test::EditorWindowTest {};

struct AnswerCase {
    int Answer;
    // Also read as "the other file gets loaded" by the file choice test, since Yes and No go on
    // and Cancel stops there too.
    bool CanClose;
    bool Saved;
    const char* What;
};

constexpr AnswerCase AnswerCases[] = {
    {IDYES, true, true, "Yes saves and closes"},
    {IDNO, true, false, "No closes without saving"},
    {IDCANCEL, false, false, "Cancel keeps the window"},
};

TEST_F(ClosingTest, AsksBeforeClosingWithChanges) {
    for (const AnswerCase& Case : AnswerCases) {
        SCOPED_TRACE(Case.What);
        // Each pass needs a fresh load: No and Cancel leave the form modified, and Yes leaves it
        // with the new text saved.
        Load(test::DataFile("sample-utf8.ini"));
        const std::string Before = test::ReadBytes(DeviceFile);
        Form->ePowerUp->SetText(u"Новый текст");
        Questions.clear();
        Answer = Case.Answer;
        // Starts as true, so the Cancel case passes only if the handler itself sets it to false.
        bool CanClose = true;
        Form->FormCloseQuery(Form, CanClose);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0], u"Были сделаны изменения. Сохранить?");
        EXPECT_EQ(QuestionCaption, u"Внимание");
        EXPECT_EQ(QuestionFlags, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        EXPECT_EQ(CanClose, Case.CanClose);
        EXPECT_EQ(test::ReadBytes(DeviceFile) != Before, Case.Saved);
        // No allows the close but saves nothing, so the form still counts as modified although
        // CanClose is true.
        EXPECT_EQ(Form->Modified(), !Case.Saved);
        EXPECT_EQ(Form->ePowerUp->Text(), u"Новый текст");
    }
}

// Regression: choosing another file dropped the unsaved edits without a word. It asks as the close
// prompt does: Yes saves first, No discards, Cancel keeps the file shown.
TEST_F(ClosingTest, ChoosingAnotherFileAsksFirst) {
    // Same file name in another folder, so only the full path in the box tells which file is
    // shown.
    const auto Other = Folder / "other" / "SMS.INI";
    std::filesystem::create_directories(Other.parent_path());
    std::filesystem::copy_file(test::DataFile("sample-utf8.ini"), Other);
    const TOpenDialogHook OldDialogHook = SetOpenDialogHook([&Other](TOpenDialog& Dialog) {
        Dialog.SetFileName(test::ToString(Other));
        return true;
    });
    for (const AnswerCase& Case : AnswerCases) {
        SCOPED_TRACE(Case.What);
        // Yes and No leave the other path in the box. Without this reset the Cancel pass would
        // find that path and look like a switch.
        Form->eFileName->SetText(test::ToString(DeviceFile));
        Load(test::DataFile("sample-utf8.ini"));
        const std::string Before = test::ReadBytes(DeviceFile);
        Form->ePowerUp->SetText(u"Новый текст");
        Questions.clear();
        Answer = Case.Answer;
        bool Handled = false;
        Form->DBEditKx2EditButtons0Click(Form->eFileName, Handled);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0], u"Были сделаны изменения. Сохранить?");
        EXPECT_EQ(QuestionFlags, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        EXPECT_EQ(test::ReadBytes(DeviceFile) != Before, Case.Saved);
        const bool Switched = Form->eFileName->Text() == test::ToString(Other);
        EXPECT_EQ(Switched, Case.CanClose);
        EXPECT_EQ(Form->Modified(), !Switched);
        EXPECT_EQ(Form->ePowerUp->Text() == u"Новый текст", !Switched);
    }
    SetOpenDialogHook(OldDialogHook);
}

TEST_F(ClosingTest, ClosesWithoutAQuestionAfterALoadOrASave) {
    Load(test::DataFile("sample-utf8.ini"));
    bool CanClose = true;
    Form->FormCloseQuery(Form, CanClose);
    Form->eSend->SetText(u"11");
    Form->sbSaveClick(nullptr);
    Form->FormCloseQuery(Form, CanClose);
    EXPECT_TRUE(CanClose);
    // The list is not cleared between the two queries, so this covers both the one after the load
    // and the one after the save.
    EXPECT_TRUE(Questions.empty());
}

TEST_F(ClosingTest, PendingRowIsPostedBeforeTheQuestion) {
    Load(test::DataFile("sample-utf8.ini"));
    Form->TelMD->Append();
    Form->TelMD->FieldByName(u"TelID")->SetAsInteger(9);
    // No leading plus, so the post that the close query forces is refused with an exception.
    Form->TelMD->FieldByName(u"Number")->SetAsString(u"8900");
    bool CanClose = true;
    try {
        Form->FormCloseQuery(Form, CanClose);
        ADD_FAILURE() << "the post was not refused";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), u"The number must be in the international format: start with +");
    }
    EXPECT_TRUE(Questions.empty());
    // The refused row is still open for editing, so the number is corrected in place and the
    // second query can post it.
    Form->TelMD->FieldByName(u"Number")->SetAsString(u"+7900");
    Form->FormCloseQuery(Form, CanClose);
    EXPECT_EQ(Form->TelMD->State(), dsBrowse);
    EXPECT_EQ(Questions.size(), 1u) << "the posted row is a change";
}

TEST_F(ClosingTest, LeavingAPagePostsItsTableAndTheChecklists) {
    Load(test::DataFile("sample-utf8.ini"));
    Form->pcMode->SetActivePage(Form->tsMessage);
    Form->MessageMD->First();
    Form->MessageMD->Edit();
    Form->MessageMD->FieldByName(u"Pattern")->SetAsString(u"new");
    ASSERT_TRUE(Form->LinkTelsMD->Locate(u"TelID", Variant(String(u"4")), {}));
    Form->LinkTelsMD->Edit();
    Form->LinkTelsMD->FieldByName(u"Checked")->SetAsBoolean(true);
    bool AllowChange = true;
    Form->pcModeChanging(Form->pcMode, AllowChange);
    EXPECT_TRUE(AllowChange);
    EXPECT_TRUE(AllBrowsing());
    // One handler call must finish two open edits: the message's own row, and the tick on
    // telephone 4, which has to reach that row's list.
    EXPECT_EQ(Text(Form->MessageMD, u"TelIds"), u"1,4");
    EXPECT_EQ(Text(Form->MessageMD, u"Pattern"), u"new");
}

} // namespace
} // namespace kx
