// Tests of the rich-text window: the text exchange through the parameter bag, read-only mode,
// saving under an .rtf name behind the overwrite prompt, dropped files, the font dialog in a
// drop-down, the tool bar following the selection, the ruler and the status bar.
#include "EditorsTestSupport.h"

#include "editors/RichEditFormsKx.h"

#include "gridbase/DynVarsKx.h"
#include "gridbase/SizeGripKx.h"
#include "platform/classes/Stream.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ExtDialogs.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WinApi.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kx::test {
namespace {

namespace fs = std::filesystem;

// The tests drive one shared window from outside and read its editor, buttons and bars back. Text
// goes in through Load; a test then calls the window's handlers directly, runs it as a dialog
// through RunModal, or opens it as a drop-down with ExecuteNomodal. Hooks answer in place of the
// file, font, print and message dialogs, and the headless backend supplies mouse, keys and dropped
// files. The window and the hooks outlive a test, so SetUp and TearDown put them back, except for
// the print hook, which its tests clear themselves.
const char16_t* const BoldRtfText = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 plain {\\b bold} end}";

class RichEditWinTest : public EditorsFixture {
protected:
    // The window outlives the test, so a read-only flag left by an earlier one is taken off both
    // the form and the editor. The process id in the folder's name keeps test processes running
    // side by side out of each other's files.
    void SetUp() override {
        EditorsFixture::SetUp();
        Win = TRichEditWinKx::GetGlobalRef();
        Win->SetReadOnly(false);
        Win->Editor()->SetReadOnly(false);
        Dir = fs::temp_directory_path() / ("kx_richwin_test_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
    }
    // The hooks hold references to locals of the test body, so they go before anything else can
    // open a dialog. A window still showing after a failed assertion is closed, and the messages
    // pumped, while the base fixture is still up.
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        SetOpenDialogHook(nullptr);
        SetMessageBoxHook(nullptr);
        SetFontDialogHook(nullptr);
        Win->SetDynParams(nullptr);
        if (Win->Visible()) {
            Win->Close();
            Application()->ProcessMessages();
        }
        std::error_code Error;
        fs::remove_all(Dir, Error);
        EditorsFixture::TearDown();
    }

    String PathOf(const char* Name) const { return Utf8ToUtf16((Dir / Name).string()); }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on return. Binary mode writes the bytes unchanged, which the size checks rely on: "old"
    // stays 3 bytes.
    static void WriteFile(const String& Path, const std::string& Bytes) {
        std::ofstream(Utf16ToUtf8(Path), std::ios::binary) << Bytes;
    }
    // Loads Text through a bag as the window's callers do.
    void Load(const String& Text) {
        TOwnedPtr<TDynVarsKx> Bag(New<TDynVarsKx>(static_cast<TPersistent*>(nullptr)));
        Bag->CreateDynVar(String(), Variant(Text));
        Win->SetDynParams(Bag.get());
        // The bag is freed when this method returns, so the window has to let go of it first. The
        // text already loaded stays in the editor.
        Win->SetDynParams(nullptr);
    }
    // Runs the window as a dialog; While runs once inside, then the window closes with Result.
    TModalResult RunModal(std::function<void()> While, TModalResult Result = mrCancel) {
        // ShowModal blocks its caller, so the steps run from the backend's wait callback, inside
        // the dialog's own loop.
        HeadlessBackend().OnWait = [=, this] {
            // Cleared before While runs, because While may pump messages itself and a further wait
            // would start the steps a second time.
            HeadlessBackend().OnWait = nullptr;
            if (While) {
                While();
            }
            // A result While has already caused, by a click on Cancel or by Escape, is kept;
            // Result only fills in for a missing one.
            if (Win->ModalResult() == mrNone) {
                Win->SetModalResult(Result);
            }
            // An empty message wakes the loop, so that it looks at the modal result instead of
            // waiting on.
            PostMessage(Win->Handle(), WM_NULL, 0, 0);
        };
        return Win->ShowModal();
    }

    TRichEditWinKx* Win = nullptr;
    fs::path Dir;
};

TEST_F(RichEditWinTest, BagExchangesRtfAndAnEmptyBagKeepsTheText) {
    Load(BoldRtfText);
    EXPECT_EQ(Win->Editor()->Text(), u"plain bold end");
    // In "plain bold end" the bold run covers offsets 6 to 9, so 7 falls inside it and 1 in the
    // plain part.
    EXPECT_TRUE(Win->Editor()->CharFormatAt(7).Style.Contains(fsBold));
    EXPECT_FALSE(Win->Editor()->CharFormatAt(1).Style.Contains(fsBold));
    // Without the {\rtf header the markup is ordinary text: braces and \b stay visible and nothing
    // turns bold.
    Load(u"a {\\b b} plain");
    EXPECT_EQ(Win->Editor()->Text(), u"a {\\b b} plain");
    EXPECT_FALSE(Win->Editor()->CharFormatAt(5).Style.Contains(fsBold));

    TOwnedPtr<TDynVarsKx> Empty(New<TDynVarsKx>(static_cast<TPersistent*>(nullptr)));
    Win->SetDynParams(Empty.get());
    EXPECT_EQ(Win->Editor()->Text(), u"a {\\b b} plain");
    // Accepting with an empty bag adds the item rather than failing on it.
    TDynVarsKx* Back = Win->GetDynParams();
    ASSERT_EQ(Back->Count(), 1);
    const String Rtf = VarToStrSafe(Back->GetItem(0)->Value());
    EXPECT_EQ(Rtf.rfind(u"{\\rtf", 0), 0u);
    // The round trip shows that the braces and the backslash were escaped when the text was
    // written as RTF. Load also detaches the window from Empty before that bag is freed.
    Load(Rtf);
    EXPECT_EQ(Win->Editor()->Text(), u"a {\\b b} plain");
}

TEST_F(RichEditWinTest, ReadOnlyDisablesOkAndTheEditorWhileCancelCloses) {
    Load(u"fixed");
    Win->SetReadOnly(true);
    // Both flags start at the opposite of what is expected, so the test fails if the steps inside
    // the dialog never run.
    bool OkEnabled = true;
    bool EditorReadOnly = false;
    const TModalResult Result = RunModal([&] {
        OkEnabled = Win->OKButton()->Enabled();
        EditorReadOnly = Win->Editor()->ReadOnly();
        HeadlessBackend().ClickWindow(Win->CancelButton()->Handle(), TPoint{5, 5});
        Application()->ProcessMessages();
    });
    EXPECT_EQ(Result, mrCancel);
    EXPECT_FALSE(OkEnabled);
    EXPECT_TRUE(EditorReadOnly);
    EXPECT_FALSE(Win->Visible());
}

TEST_F(RichEditWinTest, SaveAppendsRtfUnlessTheNameEndsInItAndAsksBeforeOverwriting) {
    Load(BoldRtfText);
    String Chosen;
    SetOpenDialogHook([&](TOpenDialog& Dialog) {
        Dialog.SetFileName(Chosen);
        return true;
    });
    int Asked = 0;
    int Answer = IDNO;
    SetMessageBoxHook([&](const String& Text, const String&, UINT) {
        ++Asked;
        EXPECT_EQ(Text.rfind(u"OK to overwrite ", 0), 0u);
        return Answer;
    });
    // The ending is matched whatever its case: "y.RTF" is written as given, while "x.txt" keeps
    // its old ending inside the new name.
    const struct {
        const char* Given;
        const char* Written;
    } Cases[] = {{"x.txt", "x.txt.rtf"}, {"y.RTF", "y.RTF"}, {"z.rtf", "z.rtf"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Given);
        Chosen = PathOf(Case.Given);
        Win->FileSaveAs(nullptr);
        EXPECT_TRUE(fs::exists(Dir / Case.Written));
        // Where the ending was added, the name as given must not exist as well. For the other two
        // cases both names are equal, so the file is not looked up.
        EXPECT_FALSE(std::string(Case.Given) != Case.Written && fs::exists(Dir / Case.Given));
    }
    EXPECT_EQ(Asked, 0);
    // Over an existing file: No keeps it, Yes replaces it.
    WriteFile(PathOf("z.rtf"), "old");
    Chosen = PathOf("z.rtf");
    Win->FileSave(nullptr);
    EXPECT_EQ(fs::file_size(Dir / "z.rtf"), 3u);
    Answer = IDYES;
    Win->FileSave(nullptr);
    EXPECT_EQ(Asked, 2);
    std::ifstream In(Dir / "z.rtf");
    std::string Head(5, '\0');
    In.read(Head.data(), 5);
    EXPECT_EQ(Head, "{\\rtf");
}

TEST_F(RichEditWinTest, OnlyTheFirstDroppedFileOpens) {
    WriteFile(PathOf("first.txt"), "first text");
    WriteFile(PathOf("second.txt"), "second text");
    Load(u"before");
    RunModal([&] {
        // The point lies over the editor, yet the handle expected back is the window's: the form
        // takes the drop, not the control under the pointer.
        const TPoint At = Win->Editor()->ClientToScreen(TPoint{20, 20});
        EXPECT_EQ(HeadlessBackend().DropFiles(At, {PathOf("first.txt"), PathOf("second.txt")}), Win->Handle());
        Application()->ProcessMessages();
    });
    EXPECT_EQ(Win->Editor()->Text(), u"first text");
    EXPECT_EQ(PendingDropCount(), 0);
}

TEST_F(RichEditWinTest, FontDialogKeepsTheDropDownOpen) {
    TDBEditKx* Box = PutBox(10);
    Focus(Box);
    TOwnedPtr<TDynVarsKx> Bag(New<TDynVarsKx>(static_cast<TPersistent*>(nullptr)));
    Bag->CreateDynVar(String(), Variant(String(u"word")));
    bool Closed = false;
    // The window uses the bag, and the callback writes to Closed, until the drop-down closes. The
    // test therefore closes it before either goes out of scope.
    Win->ExecuteNomodal(ControlScreenRect(*Box), nullptr, daLeft, Bag.get(), nullptr,
                        [&](TCustomForm*, bool, TDynVarsKx*, TDropDownFormSysParams*) { Closed = true; });
    Application()->ProcessMessages();
    ASSERT_TRUE(Win->Visible());
    bool KeptDuring = false;
    SetFontDialogHook([&](TFontDialog& Dialog) {
        KeptDuring = Win->KeepFormVisible();
        // The dialog takes the activation, as a real one does.
        Box->SetFocus();
        Application()->ProcessMessages();
        Dialog.Font()->SetStyle(TFontStyles{fsItalic});
        return true;
    });
    Win->Editor()->SetSelStart(0);
    Win->Editor()->SetSelLength(4);
    Win->SelectFont(nullptr);
    Application()->ProcessMessages();
    EXPECT_TRUE(KeptDuring);
    // The flag holds only while the dialog is up; left on, it would keep the drop-down open when
    // the focus really moves away.
    EXPECT_FALSE(Win->KeepFormVisible());
    EXPECT_TRUE(Win->Editor()->CharFormatAt(1).Style.Contains(fsItalic));
    EXPECT_TRUE(Win->ItalicButton()->Down());
    Win->CancelButton()->Click();
    Application()->ProcessMessages();
    EXPECT_TRUE(Closed);
}

// File > Open ran its dialog without keeping the drop-down shown: the dialog's activation closed
// the form, so the user's edits never reached the caller and the file loaded into a closed window.
// Every dialog of the window keeps it shown while the dialog has the activation.
TEST_F(RichEditWinTest, EveryDialogKeepsTheDropDownOpenAndTheEditsReachTheCaller) {
    WriteFile(PathOf("opened.txt"), "opened text");
    WriteFile(PathOf("kept.rtf"), "old");
    TDBEditKx* Box = PutBox(10);
    bool KeptDuring = false;
    // The dialog takes the activation, as a real one does.
    auto During = [&] {
        // KeptDuring holds the answer of the latest dialog only, so where one action opens two,
        // the second one decides.
        KeptDuring = Win->KeepFormVisible();
        Box->SetFocus();
        Application()->ProcessMessages();
    };
    SetOpenDialogHook([&](TOpenDialog& Dialog) {
        During();
        Dialog.SetFileName(PathOf("opened.txt"));
        return true;
    });
    SetMessageBoxHook([&](const String&, const String&, UINT) {
        During();
        return IDNO;
    });
    SetPrintDialogHook([&](TPrintDialog& Dialog) {
        During();
        Dialog.SetFileName(PathOf("out.pdf"));
        return true;
    });
    const struct {
        const char* What;
        std::function<void()> Run;
        const char16_t* Text; // the editor's text afterwards
    } Cases[] = {
        {"open", [&] { Win->FileOpen(nullptr); }, u"opened text"},
        {"save over an existing file, declined",
         [&] {
             // This replaces the hook the "open" case needs, so that case has to run first. The
             // dialog now names the existing kept.rtf, which brings up the overwrite question, and
             // During runs once in each of the two dialogs.
             SetOpenDialogHook([&](TOpenDialog& Dialog) {
                 During();
                 Dialog.SetFileName(PathOf("kept.rtf"));
                 return true;
             });
             Win->FileSaveAs(nullptr);
         },
         u"word"},
        {"print", [&] { Win->FilePrint(nullptr); }, u"word"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Focus(Box);
        TOwnedPtr<TDynVarsKx> Bag(New<TDynVarsKx>(static_cast<TPersistent*>(nullptr)));
        Bag->CreateDynVar(String(), Variant(String(u"word")));
        bool Closed = false;
        bool Accepted = false;
        String Returned;
        Win->ExecuteNomodal(ControlScreenRect(*Box), nullptr, daLeft, Bag.get(), nullptr,
                            [&](TCustomForm*, bool Accept, TDynVarsKx* Params, TDropDownFormSysParams*) {
                                Closed = true;
                                Accepted = Accept;
                                Returned = VarToStrSafe(Params->GetItem(0)->Value());
                            });
        Application()->ProcessMessages();
        ASSERT_TRUE(Win->Visible());
        KeptDuring = false;
        Case.Run();
        Application()->ProcessMessages();
        EXPECT_TRUE(KeptDuring);
        EXPECT_FALSE(Win->KeepFormVisible());
        EXPECT_TRUE(Win->Visible());
        EXPECT_FALSE(Closed);
        EXPECT_EQ(Win->Editor()->Text(), Case.Text);
        Win->OKButton()->Click();
        Application()->ProcessMessages();
        EXPECT_TRUE(Closed);
        EXPECT_TRUE(Accepted);
        // The text comes back as RTF, so it is loaded again and compared as plain text.
        Load(Returned);
        EXPECT_EQ(Win->Editor()->Text(), Case.Text) << "the caller gets what the window showed";
    }
    EXPECT_EQ(fs::file_size(Dir / "kept.rtf"), 3u);
    // TearDown does not clear this hook, and it refers to locals of this test.
    SetPrintDialogHook(nullptr);
}

TEST_F(RichEditWinTest, ToolBarFollowsTheSelectionAndAppliesToIt) {
    Load(BoldRtfText);
    TRichEdit* Ed = Win->Editor();
    Ed->SetSelStart(7);
    Ed->SetSelLength(2);
    Win->SelectionChange(nullptr);
    EXPECT_TRUE(Win->BoldButton()->Down());
    EXPECT_TRUE(Win->CopyButton()->Enabled());
    Ed->SetSelStart(1);
    Ed->SetSelLength(0);
    Win->SelectionChange(nullptr);
    EXPECT_FALSE(Win->BoldButton()->Down());
    EXPECT_FALSE(Win->CutButton()->Enabled());
    EXPECT_TRUE(Win->LeftAlign()->Down());
    EXPECT_EQ(Win->FontName()->Text(), u"Arial");
    EXPECT_EQ(Win->FontSize()->Text(), u"10");

    // This selects "plain", and the checks at offset 2 look inside it. The alignment, unlike the
    // underline, belongs to the whole paragraph.
    Ed->SetSelStart(0);
    Ed->SetSelLength(5);
    Win->UnderlineButton()->Click();
    EXPECT_TRUE(Ed->CharFormatAt(2).Style.Contains(fsUnderline));
    Win->CenterAlign()->Click();
    EXPECT_EQ(Ed->Paragraph()->Alignment(), taCenter);
    // A size that is no number is ignored; a typed name the list lacks is applied as typed.
    Win->FontSize()->SetText(u"1x");
    Win->FontSize()->OnChange(Win->FontSize());
    EXPECT_EQ(Ed->CharFormatAt(2).Size, 10);
    Win->FontSize()->SetText(u"14");
    Win->FontSize()->OnChange(Win->FontSize());
    EXPECT_EQ(Ed->CharFormatAt(2).Size, 14);
    Win->FontName()->SetItemIndex(-1);
    Win->FontName()->SetText(u"No Such Face");
    Win->FontName()->OnChange(Win->FontName());
    EXPECT_EQ(Ed->CharFormatAt(2).Name, u"No Such Face");
}

TEST_F(RichEditWinTest, RulerDragsSetTheIndents) {
    Load(u"one paragraph");
    RunModal([&] {
        TRichEdit* Ed = Win->Editor();
        Ed->SetSelStart(2);
        Win->SelectionChange(nullptr);
        // Presses at the middle of the handle, 3 pixels down, moves by DX and lets go. The start
        // is worked out once in screen coordinates, so the path does not depend on where the
        // handle is during the drag.
        const auto Drag = [&](TControl* Handle, int DX) {
            const TPoint From = Handle->ClientToScreen(TPoint{Handle->Width() / 2, 3});
            HeadlessBackend().MouseDown(From);
            HeadlessBackend().MouseMove(TPoint{From.X + DX, From.Y});
            HeadlessBackend().MouseUp(TPoint{From.X + DX, From.Y});
            Application()->ProcessMessages();
        };
        // The left handle at 2 moves to 42: its centre is at 47, which is (47 - 6) * 3/4 = 30 points.
        Drag(Win->LeftInd(), 40);
        EXPECT_EQ(Ed->Paragraph()->LeftIndent(), 30);
        // The first line's indent is relative to the left one, so the sum is its real position: 30
        // + (-30) = 0.
        EXPECT_EQ(Ed->Paragraph()->LeftIndent() + Ed->Paragraph()->FirstIndent(), 0); // the first line stayed
        Drag(Win->FirstInd(), 60); // from 2 to 62: (67 - 6) * 3/4 = 45 points for the first line
        EXPECT_EQ(Ed->Paragraph()->LeftIndent() + Ed->Paragraph()->FirstIndent(), 45);
        EXPECT_EQ(Ed->Paragraph()->LeftIndent(), 30);
        const int RightLeft = Win->RightInd()->Left();
        Drag(Win->RightInd(), -30);
        const int W = Win->Ruler()->ClientWidth();
        // The distance from the handle to the ruler's right end is turned into points, cut to a
        // whole number and reduced by 12. With W = 400, RightLeft = 380 and a handle 10 wide, it
        // is 400 - 350 + 5 - 2 = 53 pixels, 39.75 points, cut to 39, which gives 27.
        EXPECT_EQ(Ed->Paragraph()->RightIndent(),
                  static_cast<int>((W - (RightLeft - 30) + Win->RightInd()->Width() / 2 - 2) * 3.0 / 4) - 12);
    });
}

TEST_F(RichEditWinTest, EscapeInTheEditorClosesAndPrintWritesThePrintDialogsFile) {
    Load(BoldRtfText);
    bool ClosedByEscape = false;
    SetPrintDialogHook([&](TPrintDialog& Dialog) {
        Dialog.SetFileName(PathOf("out.pdf"));
        return true;
    });
    const TModalResult Result = RunModal([&] {
        Win->FilePrint(nullptr);
        Win->Editor()->SetFocus();
        HeadlessBackend().KeyStroke(VK_ESCAPE);
        Application()->ProcessMessages();
        // Read before RunModal can put in its own mrCancel, which would make the result look the
        // same without Escape.
        ClosedByEscape = Win->ModalResult() == mrCancel;
    });
    SetPrintDialogHook(nullptr);
    EXPECT_EQ(Result, mrCancel);
    EXPECT_TRUE(ClosedByEscape);
    EXPECT_TRUE(fs::exists(Dir / "out.pdf"));
}

TEST_F(RichEditWinTest, StatusBarShowsLineColumnAndModified) {
    Load(u"ab\r\ncdef");
    RunModal([&] {
        TRichEdit* Ed = Win->Editor();
        // The line break counts as two characters, so the second line starts at offset 4. Offset 7
        // is three characters further, column 4 when counting from 1.
        Ed->SetSelStart(7);
        Win->SelectionChange(nullptr);
        EXPECT_EQ(Win->StatusBar()->Panels(1)->Text(), u"Line:   2   Col:   4");
        EXPECT_EQ(Win->StatusBar()->Panels(2)->Text(), u"");
        Ed->SetFocus();
        HeadlessBackend().TypeText(u"x");
        Application()->ProcessMessages();
        EXPECT_EQ(Win->StatusBar()->Panels(2)->Text(), u"Modified");
    });
    EXPECT_EQ(Win->RulerLine()->Width(), Win->Ruler()->ClientWidth() - 8);
}

// The grips a drop-down run shows stayed visible when the shared window next ran as a dialog,
// whose frame cannot be sized: they covered both ends of the status bar.
TEST_F(RichEditWinTest, ADialogRunShowsNoSizeGripsOverTheStatusBar) {
    TDBEditKx* Box = PutBox(10);
    TOwnedPtr<TDynVarsKx> Bag(New<TDynVarsKx>(static_cast<TPersistent*>(nullptr)));
    Win->ExecuteNomodal(ControlScreenRect(*Box), nullptr, daLeft, Bag.get(), nullptr, nullptr);
    Application()->ProcessMessages();
    ASSERT_TRUE(Win->SizeGrip()->Visible());
    Win->CancelButton()->Click();
    Application()->ProcessMessages();
    // Shadow-coloured pixels inside the status bar's bottom corners, clear of the panels' edges:
    // the grips' ridges.
    auto CornerShadows = [this] {
        const TWindowImage Img = GetWindowImage(Win->StatusBar()->Handle());
        const Integer Shadow = ColorToRGB(clBtnShadow);
        int Count = 0;
        // Two squares of 8 by 8 pixels are scanned together: columns 2 to 9 from the left edge and
        // their mirror image from the right. On a bar 200 wide, X = 2 pairs with 197.
        for (int Y = Img.Height - 10; Y < Img.Height - 2; ++Y) {
            for (int X = 2; X < 10; ++X) {
                Count += (Img.PixelColor(X, Y) == Shadow) + (Img.PixelColor(Img.Width - 1 - X, Y) == Shadow);
            }
        }
        return Count;
    };
    // No count gives -1, so the test also fails if the picture was never taken.
    int Shadows = -1;
    RunModal([&] {
        Win->Repaint();
        Application()->ProcessMessages();
        Shadows = CornerShadows();
    });
    EXPECT_EQ(Shadows, 0);
    // The dialog run must not switch the grips off for good: the next drop-down shows both again.
    Win->ExecuteNomodal(ControlScreenRect(*Box), nullptr, daLeft, Bag.get(), nullptr, nullptr);
    Application()->ProcessMessages();
    EXPECT_TRUE(Win->SizeGrip()->Visible());
    EXPECT_TRUE(Win->SizeGrip2()->Visible());
    Win->CancelButton()->Click();
    Application()->ProcessMessages();
}

} // namespace
} // namespace kx::test
