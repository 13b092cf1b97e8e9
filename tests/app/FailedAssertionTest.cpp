// The editor and a failed assertion: a programmer error inside a window procedure once ended the
// process with every unsaved change. It reaches the error box now, and the editor goes on.
#include "SmsIniTestSupport.h"
#include "dbgrid/DBGridKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "tests/support/CaughtAssertions.h"

namespace kx {
namespace {

class FailedAssertionTest : public test::EditorWindowTest {
protected:
    void SetUp() override {
        test::EditorWindowTest::SetUp();
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
    }
    void TearDown() override {
        SetErrorBoxHook(nullptr);
        test::EditorWindowTest::TearDown();
    }
    void ClickCentre(TWinControl* Parent, const TRect& R) {
        HeadlessBackend().ClickWindow(Parent->Handle(), TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        Application()->ProcessMessages();
        Clock.Advance(1000); // no double click with the next one
    }

    std::vector<String> Errors;
};

// The fault is injected into the telephone grid's press handler: a string list's own check fails
// there (EndUpdate without BeginUpdate), as any assertion of the library would.
TEST_F(FailedAssertionTest, TheEditorSurvivesAFailedAssertionInAHandlerAndStillSaves) {
    std::filesystem::copy_file(test::ProjectFile("examples/SMS.INI"), DeviceFile,
                               std::filesystem::copy_options::overwrite_existing);
    Form->Show(); // the editor starts on the device file
    Application()->ProcessMessages();
    ASSERT_TRUE(Errors.empty()) << Utf16ToUtf8(Errors.front());
    const String Edited = u"Питание восстановлено, проверка";
    Form->ePowerUp->SetText(Edited);
    ASSERT_TRUE(Form->Modified());

    const test::TExpectCaughtAssertions Caught;
    Form->DBGridKx2->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        TOwnedPtr<TStringList> List(New<TStringList>());
        List->EndUpdate();
    };
    ClickCentre(Form->DBGridKx2, Form->DBGridKx2->ClientRect());
    ASSERT_EQ(Caught.Messages().size(), 1u);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].rfind(u"EndUpdate without BeginUpdate (classes/Strings.cpp, line ", 0), 0u)
        << Utf16ToUtf8(Errors[0]);
    EXPECT_TRUE(Form->Showing());
    EXPECT_EQ(Form->ePowerUp->Text(), Edited) << "the unsaved work is still there";

    // The loop goes on: the save button, clicked like the operator does, saves.
    Form->DBGridKx2->OnMouseDown = nullptr;
    ClickCentre(Form->TopBarP, Form->sbSave->BoundsRect());
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_FALSE(Form->Modified());
    Form->ePowerUp->SetText(String());
    Form->LoadIniFile();
    EXPECT_EQ(Form->ePowerUp->Text(), Edited) << "read back from the saved file";
}

} // namespace
} // namespace kx
