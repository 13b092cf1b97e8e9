// The editor's grids open the data grid's find dialog on Ctrl+F, modally, and it moves them to
// the row found.
#include "app/MainF.h"

#include "AppTestSupport.h"
#include "dbgrid/DBGridKx.h"
#include "editors/DBComboBoxKx.h"
#include "gridservices/DBGridKxFindDlg.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ComCtrls.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kx {
namespace {

// Runs the real main window on the headless backend, from a file of three telephones to the row
// the search reaches. The modal dialog holds up the code that opened it, so the test works it from
// the backend's wait hook and checks the outcome after it closes. Error box texts gather in
// Errors, so a failure shows up in the checks.
class MainFFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartUnitsOnce();
        Folder = test::ScratchFolder("mainffind");
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
    }
    void TearDown() override {
        // The hook captures locals of the test by reference, so it must not outlive a test that
        // stopped before the hook ran.
        HeadlessBackend().OnWait = nullptr;
        if (Form) {
            Form->Free();
        }
        SetErrorBoxHook(nullptr);
    }

    TVirtualClockScope Clock;
    std::filesystem::path Folder;
    std::vector<String> Errors;
    TMainD* Form = nullptr;
};

// Ctrl+F in the telephone grid did nothing until the find dialog's unit joined the start-up.
TEST_F(MainFFindTest, CtrlFInATelephoneGridOpensTheModalFindDialogAndFinds) {
    std::ofstream(Folder / "sms.ini", std::ios::binary)
        << "\xEF\xBB\xBF; Office\r\n[TEL 1]\r\nNUMBER=+79001234567\r\n; Night guard\r\n[TEL 2]\r\n"
           "NUMBER=+79007654321\r\n; Garage\r\n[TEL 3]\r\nNUMBER=+79005550000\r\n";
    {
        // The window looks for its device file in the current folder, both when made and when
        // shown.
        test::TCurrentFolderScope InFolder(Folder);
        Form = New<TMainD>(nullptr);
        Form->Show();
        Application()->ProcessMessages();
    }
    // The message is evaluated only on failure, so front() is not reached on an empty list.
    ASSERT_TRUE(Errors.empty()) << Utf16ToUtf8(Errors.front());
    Form->pcMode->SetActivePage(Form->tsTels);
    Form->DBGridKx2->SetFocus();
    Application()->ProcessMessages();
    TDataSet* Tels = Form->DBGridKx2->DataSource()->DataSet();
    ASSERT_EQ(Tels->RecordCount(), 3);
    Tels->First();

    bool Modal = false;
    HeadlessBackend().OnWait = [&] {
        // Cleared first, so a further wait inside ProcessMessages cannot run these steps again.
        HeadlessBackend().OnWait = nullptr;
        TDBGridKxFindDlg* Dialog = DBGridKxFindDlg();
        Modal = Dialog != nullptr && Dialog->FormState().Contains(fsModal);
        if (Dialog == nullptr) {
            return;
        }
        Dialog->cbFindIn()->SetText(u"<Все>");
        // Only +79007654321 contains 7654; starting from row 1, the match must move the table to
        // row 2.
        HeadlessBackend().TypeText(u"7654");
        HeadlessBackend().KeyStroke(VK_RETURN);
        Application()->ProcessMessages();
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    HeadlessBackend().KeyStroke('F', false, true);
    Application()->ProcessMessages();
    ASSERT_NE(DBGridKxFindDlg(), nullptr) << "Ctrl+F opened no dialog";
    EXPECT_TRUE(Modal);
    EXPECT_FALSE(DBGridKxFindDlg()->Visible());
    EXPECT_EQ(Tels->FieldByName(u"Number")->AsString(), u"+79007654321");
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx
