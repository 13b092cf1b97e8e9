// Tests of the save dialog's overwrite prompt, the picture dialogs' filters, the font and print
// dialogs' hooks and own forms, and the PDF printer.
#include "platform/ui/ExtDialogs.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;

// Lets the dialogs run with nobody at the screen. Hooks answer in place of the dialogs and message
// boxes, or, where a test sets none, OnWait plays the user on the platform's own form. Files go to
// a scratch folder that is made anew for each test.
class UiExtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Dir = fs::temp_directory_path() / "kx_ext_dialogs_test";
        // Clears what an interrupted run may have left; a stray new.ini would bring up a prompt
        // where none is expected.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk before a dialog looks for it.
        std::ofstream(Dir / "sms.ini") << "[TEL]\n";
        // Notes each box's text and checks that it offers Yes, No and Cancel. BoxAnswer is read
        // when the box comes up, so a test may change it between two boxes.
        SetMessageBoxHook([this](const String& Text, const String&, UINT Flags) {
            Boxes.push_back(Text);
            EXPECT_EQ(Flags & MB_TYPEMASK, MB_YESNOCANCEL);
            return BoxAnswer;
        });
    }
    // The hooks outlive the test, while their lambdas hold references to the fixture and to test
    // locals. Left in place, a later test would call into objects that are gone.
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        SetOpenDialogHook(nullptr);
        SetFontDialogHook(nullptr);
        SetPrintDialogHook(nullptr);
        SetPrintJobHook(nullptr);
        HeadlessBackend().OnWait = nullptr;
        fs::remove_all(Dir);
    }
    String InDir(const char* Name) const { return Utf8ToUtf16((Dir / Name).string()); }
    static std::string ReadFile(const fs::path& P) {
        // Binary mode keeps the bytes as they are, so the page count is not upset by translated
        // line ends.
        std::ifstream In(P, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    }
    static int Count(const std::string& Text, const std::string& What) {
        int N = 0;
        for (auto Pos = Text.find(What); Pos != std::string::npos; Pos = Text.find(What, Pos + 1)) {
            ++N;
        }
        return N;
    }

    fs::path Dir;
    std::vector<String> Boxes;
    int BoxAnswer = IDYES;
};

TEST_F(UiExtDialogsTest, OverwritePromptYesNoCancel) {
    struct Case {
        std::vector<const char*> Chosen; // what the hook answers, one per ask
        TOpenOptions Options;
        int Answer;
        bool Expected;
        const char* Name; // nullptr: unchanged
        std::size_t Asks;
        std::size_t Boxes;
        const char* What;
    };
    // In the second row the hook first names sms.ini, which exists, so a box comes up; No makes
    // the dialog ask again, and new.ini does not exist, so no second box follows: two asks, one
    // box.
    const Case Cases[] = {
        {{"sms.ini"}, {ofOverwritePrompt}, IDYES, true, "sms.ini", 1, 1, "Yes replaces the file"},
        {{"sms.ini", "new.ini"}, {ofOverwritePrompt}, IDNO, true, "new.ini", 2, 1, "No asks for another name"},
        {{"sms.ini"}, {ofOverwritePrompt}, IDCANCEL, false, nullptr, 1, 1, "Cancel ends the dialog"},
        {{"sms"}, {ofOverwritePrompt}, IDYES, true, "sms.ini", 1, 1, "the default extension is added first"},
        {{"new.ini"}, {ofOverwritePrompt}, IDCANCEL, true, "new.ini", 1, 0, "a new file is not asked about"},
        {{"sms.ini"}, {}, IDCANCEL, true, "sms.ini", 1, 0, "no prompt without the option"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TOwnedPtr<TSaveDialog> Dialog(New<TSaveDialog>(nullptr));
        Dialog->SetDefaultExt(u"ini");
        Dialog->SetOptions(C.Options);
        // A name from before the dialog, to show that Cancel leaves it untouched.
        Dialog->SetFileName(u"before.ini");
        Boxes.clear();
        BoxAnswer = C.Answer;
        std::size_t Asks = 0;
        SetOpenDialogHook([&](TOpenDialog& D) {
            EXPECT_EQ(dynamic_cast<TSaveDialog*>(&D), Dialog.get());
            // The index stops at the last name, so a dialog that asks too often gets that name
            // again instead of reading past the list. Asks still counts on, and the check below
            // reports it.
            D.SetFileName(InDir(C.Chosen[std::min(Asks++, C.Chosen.size() - 1)]));
            return true;
        });
        EXPECT_EQ(Dialog->Execute(), C.Expected);
        EXPECT_EQ(Dialog->FileName(), C.Name ? InDir(C.Name) : String(u"before.ini"));
        EXPECT_EQ(Asks, C.Asks);
        EXPECT_EQ(Boxes.size(), C.Boxes);
    }
}

TEST_F(UiExtDialogsTest, OwnSaveFormStaysOpenOnNoAndClosesOnCancel) {
    TOwnedPtr<TSaveDialog> Dialog(New<TSaveDialog>(nullptr));
    Dialog->SetInitialDir(Utf8ToUtf16(Dir.string()));
    Dialog->SetOptions({ofOverwritePrompt});
    std::vector<String> Captions;
    int Step = 0;
    // Called while the form waits for input. The first call answers No and types the name, the
    // second answers Cancel and presses only Enter.
    HeadlessBackend().OnWait = [&] {
        Captions.push_back(Screen()->ActiveForm()->Caption());
        // First try: No keeps the form; second: Cancel ends the dialog.
        BoxAnswer = Step == 0 ? IDNO : IDCANCEL;
        if (Step++ < 2) {
            if (Step == 1) {
                HeadlessBackend().TypeText(u"sms.ini"); // the name stays in the box for the second try
            }
            HeadlessBackend().KeyStroke(VK_RETURN);
            return;
        }
        // Reached only if the form is still open after Cancel. It ends the wait, and Step becomes
        // 3, so the check for 2 fails instead of the test hanging.
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    EXPECT_FALSE(Dialog->Execute());
    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Step, 2);
    ASSERT_FALSE(Captions.empty());
    EXPECT_EQ(Captions.front(), u"Save As");
}

TEST_F(UiExtDialogsTest, PictureDialogsListTheRegisteredFormats) {
    TOwnedPtr<TOpenPictureDialog> Open(New<TOpenPictureDialog>(nullptr));
    TOwnedPtr<TSavePictureDialog> Save(New<TSavePictureDialog>(nullptr));
    const String Masks = TPicture::GraphicFileMask(TGraphic::StaticClass());
    ASSERT_NE(Masks.find(u"*.bmp"), String::npos);
    ASSERT_NE(Masks.find(u"*.png"), String::npos);
    for (TOpenDialog* Dialog : {static_cast<TOpenDialog*>(Open.get()), static_cast<TOpenDialog*>(Save.get())}) {
        const std::vector<TFileFilter> Filters = Dialog->Filters();
        // At least the filter for everything plus one each for bmp and png.
        ASSERT_GE(Filters.size(), 3u);
        EXPECT_EQ(Filters[0].Masks, Masks) << "the first filter takes every format";
        String Each;
        for (std::size_t I = 1; I < Filters.size(); ++I) {
            // Joins the single filters with semicolons in their own order, so a format left out,
            // repeated or out of order differs from the full list.
            Each += (I > 1 ? u";" : u"") + Filters[I].Masks;
        }
        EXPECT_EQ(Each, Masks) << "then one filter per format";
    }
    // The save dialog's default is the first registered format: with a list that starts "*.bmp;"
    // it would be "bmp".
    EXPECT_EQ(u"*." + Save->DefaultExt(), Masks.substr(0, Masks.find(u';')));
    EXPECT_TRUE(Open->DefaultExt().empty());
}

TEST_F(UiExtDialogsTest, FontDialogHookChangesTheFontOnlyOnOk) {
    TOwnedPtr<TFontDialog> Dialog(New<TFontDialog>(nullptr));
    Dialog->Font()->SetName(u"Tahoma");
    Dialog->Font()->SetSize(10);
    // Cancel has to come first: after OK the dialog holds Courier New, and the check for Tahoma
    // could no longer pass.
    for (const bool Ok : {false, true}) {
        SCOPED_TRACE(Ok ? "OK" : "Cancel");
        // Changes the font in both rounds, so on Cancel the dialog itself has to put the old one
        // back.
        SetFontDialogHook([&](TFontDialog& D) {
            D.Font()->SetName(u"Courier New");
            D.Font()->SetStyle({fsBold});
            return Ok;
        });
        EXPECT_EQ(Dialog->Execute(), Ok);
        EXPECT_EQ(Dialog->Font()->Name(), Ok ? u"Courier New" : u"Tahoma");
        EXPECT_EQ(Dialog->Font()->Style().Contains(fsBold), Ok);
    }
}

TEST_F(UiExtDialogsTest, OwnFontFormTakesTheChoice) {
    TOwnedPtr<TFontDialog> Dialog(New<TFontDialog>(nullptr));
    Dialog->Font()->SetName(u"Tahoma");
    Dialog->Font()->SetSize(10);
    HeadlessBackend().OnWait = [&] {
        TCustomForm* Form = Screen()->ActiveForm();
        auto* Size = dynamic_cast<TWinControl*>(Form->FindComponent(u"FontSizeBox"));
        auto* Bold = dynamic_cast<TWinControl*>(Form->FindComponent(u"BoldBox"));
        ASSERT_TRUE(Size && Bold);
        Size->SetText(u"14");
        Bold->SetFocus();
        // Space ticks the focused box and Enter accepts the form.
        HeadlessBackend().KeyStroke(VK_SPACE);
        HeadlessBackend().KeyStroke(VK_RETURN);
        // From now on a wait presses Escape, so a form that Enter did not close is cancelled, and
        // the test fails instead of waiting for ever.
        HeadlessBackend().OnWait = [] { HeadlessBackend().KeyStroke(VK_ESCAPE); };
    };
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_EQ(Dialog->Font()->Name(), u"Tahoma");
    EXPECT_EQ(Dialog->Font()->Size(), 14);
    EXPECT_TRUE(Dialog->Font()->Style().Contains(fsBold));
}

TEST_F(UiExtDialogsTest, PrintGoesToAPdfFile) {
    const String Target = InDir("out.pdf");
    TOwnedPtr<TPrintDialog> Dialog(New<TPrintDialog>(nullptr));
    SetPrintDialogHook([&](TPrintDialog& D) {
        EXPECT_FALSE(D.FileName().empty()) << "a target is proposed";
        D.SetFileName(Target);
        D.SetCopies(2);
        return true;
    });
    ASSERT_TRUE(Dialog->Execute());
    TPrinter* P = Printer();
    EXPECT_EQ(P->TargetFileName(), Target);
    P->SetTitle(u"SMS");
    P->BeginDoc();
    P->Canvas()->TextOut(100, 100, u"Страница 1");
    P->NewPage();
    P->Canvas()->TextOut(100, 100, u"Page 2");
    EXPECT_EQ(P->PageNumber(), 2);
    std::vector<String> Jobs;
    // Set only now, so the one entry shows that the file is handed on by EndDoc.
    SetPrintJobHook([&](const String& File, const String& Title) { Jobs.push_back(File + u"|" + Title); });
    P->EndDoc();
    EXPECT_EQ(Jobs, std::vector<String>{Target + u"|SMS"}) << "the finished file goes to the print job";
    EXPECT_FALSE(P->Printing());
    // There is a canvas only between BeginDoc and EndDoc.
    EXPECT_THROW(P->Canvas(), EPrinter);
    const std::string Pdf = ReadFile(Dir / "out.pdf");
    EXPECT_EQ(Pdf.substr(0, 5), "%PDF-");
    // The character behind the name is part of each search, so the "/Type /Pages" node is not
    // counted. Two pages in two copies make 4.
    EXPECT_EQ(Count(Pdf, "/Type /Page\n") + Count(Pdf, "/Type /Page ") + Count(Pdf, "/Type /Page>"), 4)
        << "two pages, two copies";
    // Printer() gives one shared object, so the target and the copies are set back for the tests
    // that follow.
    P->SetFileName(u"");
    P->SetCopies(1);
}

TEST_F(UiExtDialogsTest, PrinterReportsAnUnwritableTarget) {
    TPrinter* P = Printer();
    // The folder is not there, yet BeginDoc passes: the error comes from EndDoc. The printer must
    // not be left in the printing state after it.
    P->SetFileName(InDir("no-such-folder/out.pdf"));
    P->BeginDoc();
    EXPECT_THROW(P->EndDoc(), EPrinter);
    EXPECT_FALSE(P->Printing());
    P->SetFileName(u"");
}

TEST_F(UiExtDialogsTest, OwnPrintFormTakesFileAndCopies) {
    TOwnedPtr<TPrintDialog> Dialog(New<TPrintDialog>(nullptr));
    Dialog->SetFileName(InDir("a.pdf"));
    HeadlessBackend().OnWait = [&] {
        TCustomForm* Form = Screen()->ActiveForm();
        auto* Copies = dynamic_cast<TWinControl*>(Form->FindComponent(u"CopiesBox"));
        ASSERT_TRUE(Copies);
        // Only the copies are typed in; the file name set before Execute has to come through the
        // form unchanged.
        Copies->SetText(u"3");
        HeadlessBackend().KeyStroke(VK_RETURN);
        HeadlessBackend().OnWait = [] { HeadlessBackend().KeyStroke(VK_ESCAPE); };
    };
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_EQ(Dialog->Copies(), 3);
    EXPECT_EQ(Printer()->TargetFileName(), InDir("a.pdf"));
    Printer()->SetFileName(u"");
    Printer()->SetCopies(1);
}

} // namespace
} // namespace kx
