// Tests of the main window's shell: its five pages, what showing it does with and without the
// device file in the current folder, errors while showing, the notice columns on resize, the
// counters' start, the preset buttons, the edit boxes and the comment memo.
#include "app/MainF.h"

#include "AppTestSupport.h"
#include "app/AboutF.h"
#include "dbgrid/DBGridKx.h"
#include "editors/DBEditKx.h"
#include "editors/DBMemoKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ButtonGroup.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kx {
namespace {

class MainFTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartUnitsOnce();
        Folder = test::ScratchFolder("mainf");
        OldDialogHook = SetOpenDialogHook([this](TOpenDialog& Dialog) {
            ++DialogRuns;
            Dialog.SetFileName(DialogAnswer);
            return !DialogAnswer.empty();
        });
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
    }
    void TearDown() override {
        if (Form) {
            Form->Free();
        }
        SetOpenDialogHook(OldDialogHook);
        SetErrorBoxHook(nullptr);
    }

    // Makes the window with the current folder at Folder, as the program starts in it.
    void MakeForm() {
        test::TCurrentFolderScope InFolder(Folder);
        Form = New<TMainD>(nullptr);
    }

    void ShowForm() {
        test::TCurrentFolderScope InFolder(Folder);
        Form->Show();
        Application()->ProcessMessages();
    }

    TVirtualClockScope Clock;
    std::filesystem::path Folder;
    TOpenDialogHook OldDialogHook;
    int DialogRuns = 0;
    String DialogAnswer;
    std::vector<String> Errors;
    TMainD* Form = nullptr;
};

TEST_F(MainFTest, ShowsFivePagesWithTheirCaptions) {
    MakeForm();
    const char16_t* Captions[] = {u"Номера телефонов", u"Разное", u"Сообщения", u"Команды", u"Недельные таймеры"};
    const TTabSheet* Sheets[] = {Form->tsTels, Form->tsCommon, Form->tsMessage, Form->tsControl, Form->tsWeekTimer};
    ASSERT_EQ(Form->pcMode->PageCount(), 5);
    for (int I = 0; I < 5; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Form->pcMode->Pages(I), Sheets[I]);
        EXPECT_EQ(Form->pcMode->Pages(I)->Caption(), Captions[I]);
    }
    EXPECT_EQ(Form->Caption(), u"Редактор файла конфигурации Korvan Varnik-310");
    EXPECT_EQ(Form->ClientWidth(), 1039);
    EXPECT_EQ(Form->ClientHeight(), 540);
}

// The client size was set before the window existed, so it was taken as the whole form and the
// frame came out of it when the window was made: the right edge of the copy buttons and the
// counters under the message and command grids were cut off.
TEST_F(MainFTest, WindowKeepsItsDesignClientSizeOnceShown) {
    MakeForm();
    ShowForm();
    EXPECT_EQ(Form->ClientWidth(), 1039);
    EXPECT_EQ(Form->ClientHeight(), 540);
    Form->pcMode->SetActivePage(Form->tsMessage);
    Application()->ProcessMessages();
    const TPoint Counter = Form->lMessageStat->ClientToScreen({0, Form->lMessageStat->Height()});
    EXPECT_LE(Form->ScreenToClient(Counter).Y, Form->ClientHeight());
}

TEST_F(MainFTest, ShowOpensTheDeviceFileWhateverTheCaseOfItsName) {
    std::ofstream(Folder / "Sms.Ini") << "";
    MakeForm();
    EXPECT_EQ(Form->eFileName->Text(), u"Sms.Ini");
    Form->pcMode->SetActivePage(Form->tsControl);
    ShowForm();
    EXPECT_EQ(DialogRuns, 0);
    EXPECT_EQ(Form->pcMode->ActivePage(), Form->tsTels);
    EXPECT_FALSE(Form->Modified());
    test::SaveWindowPng(Form->Handle(), "MainD_tels");
}

TEST_F(MainFTest, ShowAsksForTheFileWhenItIsMissing) {
    MakeForm();
    EXPECT_EQ(Form->eFileName->Text(), u"SMS.INI");
    ShowForm();
    EXPECT_EQ(DialogRuns, 1);
    EXPECT_EQ(Form->eFileName->Text(), u"SMS.INI");
    EXPECT_TRUE(Errors.empty());
}

// An error in the show step used to leave the show half done, with the window hidden; now it goes
// to the error box and the window shows.
TEST_F(MainFTest, ErrorWhileShowingReachesTheErrorBoxAndTheWindowStaysOpen) {
    std::ofstream(Folder / "other.ini") << "";
    DialogAnswer = test::ToString(Folder / "other.ini");
    MakeForm();
    ShowForm();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], u"The device can only work with the SMS.INI file.");
    EXPECT_TRUE(Form->Showing());
    EXPECT_EQ(Form->eFileName->Text(), u"SMS.INI");
}

// Regression: the notice columns were laid out by the first resize only, so a window shown at its
// design size kept the widths they were made with.
TEST_F(MainFTest, NoticeColumnsAreLaidOutWhenTheWindowIsFirstShown) {
    MakeForm();
    ShowForm();
    Form->pcMode->SetActivePage(Form->tsCommon);
    Application()->ProcessMessages();
    EXPECT_EQ(Form->Panel4->Width(), (Form->ClientWidth() - 8) / 3);
    EXPECT_EQ(Form->Panel1->Width(), Form->tsCommon->ClientWidth() - Form->Panel4->Width() - Form->Panel18->Width());
}

// Regression: the windows had no picture of their own on the desktop.
TEST_F(MainFTest, TheMainWindowAndTheAboutBoxCarryTheEditorsIcon) {
    MakeForm();
    TAboutD* About = New<TAboutD>(nullptr);
    const TWindowImage Main = GetWindowIcon(Form->Handle());
    ASSERT_EQ(Main.Width, 32);
    ASSERT_EQ(Main.Height, 32);
    EXPECT_EQ(Main.Pixels[0] >> 24, 0u) << "the corner shows the desktop through";
    EXPECT_EQ(Main.Pixels[16 * 32 + 4] >> 24, 0xFFu) << "the bubble is opaque";
    EXPECT_EQ(GetWindowIcon(About->Handle()).Pixels, Main.Pixels);
    About->Free();
    test::SaveImagePng(Main, "MainD_icon");
}

TEST_F(MainFTest, ResizeSharesTheWidthBetweenTheLeftAndMiddleNoticeColumns) {
    MakeForm();
    ShowForm();
    Form->pcMode->SetActivePage(Form->tsCommon);
    Form->SetClientWidth(1000);
    const int Left = Form->Panel4->Width(), Middle = Form->Panel1->Width();
    EXPECT_EQ(Left, (1000 - 8) / 3);
    EXPECT_EQ(Form->Panel18->Width(), 342);
    Form->SetClientWidth(1003);
    EXPECT_EQ(Form->Panel4->Width(), Left + 1);
    EXPECT_EQ(Form->Panel1->Width(), Middle + 2);
    Application()->ProcessMessages();
    test::SaveWindowPng(Form->Handle(), "MainD_common");
}

TEST_F(MainFTest, CountersStartGreenAndPresetsFillTheButtonGroup) {
    MakeForm();
    for (const TLabel* Counter : {Form->lCPowerUpStat, Form->lCPowerDownStat, Form->lCLowBalanceStat,
                                  Form->lMessageStat, Form->lCConfirmStat, Form->lCRejectedStat, Form->lCommandStat}) {
        SCOPED_TRACE(Utf16ToUtf8(Counter->Name()));
        EXPECT_EQ(Counter->Caption(), u"0 символов, 1 SMS");
        EXPECT_EQ(Counter->Font()->Color(), clGreen);
    }
    ASSERT_EQ(Form->bgPresets->Items()->Count(), 6);
    EXPECT_EQ(Form->bgPresets->Items()->Items(0)->Caption(), u"МТС USSD");
    EXPECT_EQ(Form->bgPresets->Items()->Items(5)->Caption(), u"Megafon SMS");
    EXPECT_EQ(Form->bgPresets->ButtonRect(1).Top, Form->bgPresets->ButtonRect(0).Top); // two a row
}

// The About box is not made before the main window shows; the button makes it, owned by the
// application, and opens the same box every time.
TEST_F(MainFTest, TheAboutButtonMakesTheAboutBoxOnFirstUseAndReusesIt) {
    ASSERT_EQ(AboutD, nullptr);
    MakeForm();
    ShowForm();
    int ShownModally = 0;
    HeadlessBackend().OnWait = [&ShownModally] {
        if (AboutD && AboutD->Visible()) {
            ++ShownModally;
            HeadlessBackend().ClickWindow(AboutD->BitBtn1->Handle(), {5, 5});
        }
    };
    // The test program carries no version block, which the box reports when it shows.
    EXPECT_THROW(Form->sbAbout->Click(), Exception);
    TAboutD* First = AboutD;
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->Owner(), Application());
    First->SetProgramFile(Utf8ToUtf16(test::KestrixProgramFile()));
    EXPECT_NO_THROW(Form->sbAbout->Click());
    HeadlessBackend().OnWait = nullptr;
    EXPECT_EQ(AboutD, First);
    EXPECT_EQ(ShownModally, 1);
    EXPECT_FALSE(First->Visible());
    EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
    FreeAndNil(AboutD);
}

// At the design's smallest window, 715 wide, the hint text ran into "Скопировать символ:", the
// middle notice column cut its heading at both ends and the answer boxes ran past the window's
// edge. The window now allows no width at which any of that happens.
TEST_F(MainFTest, AtItsSmallestTheWindowOverlapsAndCutsNothing) {
    MakeForm();
    ShowForm();
    TMinMaxInfo Limits{};
    Form->Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Limits));
    EXPECT_GE(Limits.MinTrackSize.X, 715);
    EXPECT_EQ(Limits.MinTrackSize.Y, 500);
    Form->SetBounds(Form->Left(), Form->Top(), Limits.MinTrackSize.X, Limits.MinTrackSize.Y);
    Form->pcMode->SetActivePage(Form->tsCommon);
    Form->Invalidate();
    Application()->ProcessMessages();
    const TWindowImage Image = GetWindowImage(Form->Handle());
    TRect Window;
    GetWindowRect(Form->Handle(), Window);
    // Where a control's client point lands in the window's image.
    auto At = [&](const TControl* Control, int X, int Y) {
        const TPoint P = Control->ClientToScreen(TPoint{X, Y});
        return TPoint{P.X - Window.Left, P.Y - Window.Top};
    };
    auto IsInk = [&](const TPoint& P) {
        const Integer C = Image.PixelColor(P.X, P.Y);
        return GetRValue(C) + GetGValue(C) + GetBValue(C) < 3 * 128;
    };

    EXPECT_LT(Form->Label7->BoundsRect().Right, Form->Label15->Left());
    for (int Y = 0; Y < Form->Label15->Height(); ++Y) {
        EXPECT_FALSE(IsInk(At(Form->Label15, -2, Y))) << "the hint text reaches the label, row " << Y;
    }

    auto* Heading = dynamic_cast<TLabel*>(Form->FindComponent(u"Panel1Heading"));
    ASSERT_NE(Heading, nullptr);
    for (int Y = 0; Y < Heading->Height(); ++Y) {
        for (const int X : {0, 1, Heading->Width() - 2, Heading->Width() - 1}) {
            EXPECT_FALSE(IsInk(At(Heading, X, Y))) << "the heading is cut, column " << X << " row " << Y;
        }
    }

    for (TDBEditKx* Answer : {Form->eAnswer, Form->eDebtAnswer}) {
        // The page's face shows right of the box, before the page's edge.
        const TPoint Beyond = At(Answer, Answer->Width() + 1, Answer->Height() / 2);
        EXPECT_EQ(Image.PixelColor(Beyond.X, Beyond.Y), static_cast<Integer>(ColorToRGB(clBtnFace)));
        EXPECT_LE(Beyond.X, At(Form->tsCommon, Form->tsCommon->ClientWidth(), 0).X);
    }
}

// Regression: a size below the window's minimum was taken as asked, so a desktop that kept the
// window at its minimum (one without a window manager) showed the controls laid out for the smaller
// size: a grey band, the About button in the middle and the hint text running into "Скопировать
// символ:". The window keeps its minimum, whoever asks for less, and is laid out for it.
TEST_F(MainFTest, AResizeBelowTheMinimumKeepsTheMinimumAndLaysOutForIt) {
    MakeForm();
    ShowForm();
    TMinMaxInfo Limits{};
    Form->Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Limits));
    SetWindowPos(Form->Handle(), 0, Form->Left(), Form->Top(), 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    Application()->ProcessMessages();
    EXPECT_EQ(Form->Width(), Limits.MinTrackSize.X);
    EXPECT_EQ(Form->Height(), Limits.MinTrackSize.Y);
    EXPECT_EQ(Form->sbAbout->BoundsRect().Right, Form->ClientWidth() - 4);
    EXPECT_EQ(Form->CopyCharP->BoundsRect().Right, Form->ClientWidth() - 4);
    EXPECT_LT(Form->Label7->BoundsRect().Right, Form->Label15->Left());
    EXPECT_EQ(Form->pcMode->Width(), Form->ClientWidth());
    EXPECT_EQ(Form->pcMode->BoundsRect().Bottom, Form->ClientHeight());
}

// Every page in both looks, at the design size and at the smallest size the window allows.
TEST_F(MainFTest, PagesRenderWithoutErrors) {
    MakeForm();
    ShowForm();
    const struct {
        TTabSheet* Sheet;
        const char* Name;
    } Pages[] = {{Form->tsTels, "MainD_tels"},
                 {Form->tsCommon, "MainD_common"},
                 {Form->tsMessage, "MainD_message"},
                 {Form->tsControl, "MainD_control"},
                 {Form->tsWeekTimer, "MainD_weektimer"}};
    const TRect Design = Form->BoundsRect();
    TMinMaxInfo Limits{};
    Form->Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Limits));
    Form->pcMode->SetFocus(); // the active tab shows its focus rectangle
    for (const bool Themed : {false, true}) {
        TStyleServicesScope Look(Themed);
        for (const bool Smallest : {false, true}) {
            if (Smallest) {
                Form->SetBounds(Design.Left, Design.Top, Limits.MinTrackSize.X, Limits.MinTrackSize.Y);
            } else {
                Form->SetBoundsRect(Design);
            }
            for (const auto& Page : Pages) {
                Form->pcMode->SetActivePage(Page.Sheet);
                Form->Invalidate();
                Application()->ProcessMessages();
                test::SaveWindowPng(Form->Handle(), std::string(Page.Name) + (Smallest ? "-min" : "") +
                                                        (Themed ? "-themed" : "-classic"));
            }
        }
    }
    EXPECT_TRUE(Errors.empty());
}

// The image of a window with a hint window laid over it where the two show on the screen.
TWindowImage WithHintWindow(HWND Wnd, HWND HintWnd) {
    TWindowImage Image = GetWindowImage(Wnd);
    const TWindowImage Hint = GetWindowImage(HintWnd);
    TRect Under;
    TRect Over;
    GetWindowRect(Wnd, Under);
    GetWindowRect(HintWnd, Over);
    for (int Y = 0; Y < Hint.Height; ++Y) {
        for (int X = 0; X < Hint.Width; ++X) {
            const int ToX = Over.Left - Under.Left + X;
            const int ToY = Over.Top - Under.Top + Y;
            if (ToX >= 0 && ToX < Image.Width && ToY >= 0 && ToY < Image.Height) {
                Image.Pixels[static_cast<std::size_t>(ToY) * Image.Width + ToX] =
                    Hint.Pixels[static_cast<std::size_t>(Y) * Hint.Width + X];
            }
        }
    }
    return Image;
}

// The grid pages with rows, in both looks: the telephones, the messages, and the week timers with
// the hour's up-down editor open.
TEST_F(MainFTest, GridPagesRenderWithTheirRows) {
    std::ofstream(Folder / "sms.ini", std::ios::binary)
        << "\xEF\xBB\xBF; Office, the front desk\r\n[TEL 1]\r\nNUMBER=+79001234567\r\n; Night guard\r\n[TEL 2]\r\n"
           "NUMBER=+79007654321\r\n[MESSAGE M01]\r\nPATTERN=Door opened #v\r\nTELIDS=1,2\r\n"
           "[MESSAGE M02]\r\nPATTERN=\xD0\x9F\xD0\xBE\xD0\xB6\xD0\xB0\xD1\x80\r\nTELIDS=2\r\n"
           "[WEEKTIMER T01]\r\nTIME=07:30\r\nDAYS=12345\r\n";
    MakeForm();
    ShowForm();
    ASSERT_TRUE(Errors.empty()) << test::Utf8(Errors.front());
    auto ClickCell = [](TDBGridKx* Grid, int Col, int Row) {
        const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->TopDataOffset() + Row);
        HeadlessBackend().ClickWindow(Grid->Handle(), {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        Application()->ProcessMessages();
    };
    for (const bool Themed : {false, true}) {
        TStyleServicesScope Look(Themed);
        const std::string Suffix = Themed ? "-themed" : "-classic";
        Form->pcMode->SetActivePage(Form->tsTels);
        Form->Invalidate();
        Application()->ProcessMessages();
        test::SaveWindowPng(Form->Handle(), "MainD_grid_tels" + Suffix);
        Form->pcMode->SetActivePage(Form->tsMessage);
        Form->Invalidate();
        Application()->ProcessMessages();
        // The second message's counter as a data hint, laid over the window where it shows.
        const TRect Pattern = Form->dbgMessage->CellRect(2, Form->dbgMessage->TopDataOffset() + 1);
        HeadlessBackend().MoveToWindow(Form->dbgMessage->Handle(), {Pattern.Left + 40, Pattern.Top + 5});
        Application()->ProcessMessages();
        Clock.Advance(Application()->HintPause() + 50);
        Application()->ProcessMessages();
        THintWindow* Hint = Application()->HintWindow();
        ASSERT_TRUE(Hint && Hint->HandleAllocated() && IsWindowVisible(Hint->Handle()));
        EXPECT_EQ(Hint->Caption(), u"5 characters, 1 SMS");
        test::SaveImagePng(WithHintWindow(Form->Handle(), Hint->Handle()), "MainD_grid_message" + Suffix);
        Application()->CancelHint();
        Form->pcMode->SetActivePage(Form->tsWeekTimer);
        ClickCell(Form->DBGridKx1, 2, 0);
        Clock.Advance(1000);
        ClickCell(Form->DBGridKx1, 2, 0);
        EXPECT_TRUE(Form->DBGridKx1->EditorMode());
        Form->Invalidate();
        Application()->ProcessMessages();
        test::SaveWindowPng(Form->Handle(), "MainD_grid_weektimer" + Suffix);
        Form->DBGridKx1->SetEditorMode(false);
        Clock.Advance(1000);
    }
    EXPECT_TRUE(Errors.empty());
}

// What the editor relies on of the library's edit box, on a box made as the window makes them.
class EditorBoxContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartUnitsOnce();
        Form = New<TForm>(nullptr);
        Edit = New<TDBEditKx>(Form);
        Edit->SetParent(Form);
        Edit->SetFlat(true);
        Edit->SetAlwaysShowBorder(true);
        Edit->OnChange = [this](TObject*) { ++Changes; };
    }
    void TearDown() override { Form->Free(); }

    TForm* Form = nullptr;
    TDBEditKx* Edit = nullptr;
    int Changes = 0;
};

TEST_F(EditorBoxContractTest, TextWritesRaiseOnChangeEvenWhenReadOnly) {
    Edit->SetReadOnly(true);
    Edit->SetText(u"abc");
    EXPECT_EQ(Edit->Text(), u"abc");
    EXPECT_EQ(Changes, 1);
    Edit->Clear();
    EXPECT_EQ(Edit->Text(), u"");
    EXPECT_EQ(Changes, 2);
    Edit->SetHint(u"1,3,4");
    EXPECT_EQ(Edit->Hint(), u"1,3,4");
    EXPECT_FALSE(Edit->ShowHint());
}

// A read-only box refuses typing; its Text is still set from code.
TEST_F(EditorBoxContractTest, AReadOnlyBoxRefusesTypingOnly) {
    Form->Show();
    Edit->SetFocus();
    Application()->ProcessMessages();
    Edit->SetReadOnly(true);
    HeadlessBackend().TypeText(u"typed");
    Application()->ProcessMessages();
    EXPECT_EQ(Edit->Text(), u"");
    EXPECT_EQ(Changes, 0);
    Edit->SetReadOnly(false);
    HeadlessBackend().TypeText(u"ok");
    Application()->ProcessMessages();
    EXPECT_EQ(Edit->Text(), u"ok");
}

// An edit button's click event gets Handled false on entry.
TEST_F(EditorBoxContractTest, AnEditButtonsClickGetsHandledFalse) {
    TEditButtonKx* Button = Edit->EditButtons()->Add();
    Button->SetStyle(ebsGlyphKx);
    Button->SetWidth(20);
    std::vector<bool> Seen;
    Button->SetOnClick([&](TObject*, bool& Handled) { Seen.push_back(Handled); });
    Form->Show();
    Application()->ProcessMessages();
    TEditButtonControlKx* Control = Edit->GetEditButtonControlByEditButton(Button);
    ASSERT_NE(Control, nullptr);
    HeadlessBackend().Click(Control->ClientToScreen({Control->Width() / 2, Control->Height() / 2}));
    Application()->ProcessMessages();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_FALSE(Seen[0]);
}

// What the editor relies on of the library's memo: bound read-only to the "rem" field, it shows the
// field of the current row, follows the row and refuses typing.
TEST_F(EditorBoxContractTest, AReadOnlyBoundMemoFollowsTheRow) {
    auto* Table = New<TMemTableKx>(Form);
    Table->SetOptions({mtoPersistentStructKx});
    auto* Rem = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
    Rem->SetFieldName(u"rem");
    Rem->SetSize(200);
    Table->Open();
    for (const char16_t* Text : {u"first", u"second\r\nline"}) {
        Table->Append();
        Table->FieldByName(u"rem")->SetAsString(Text);
        Table->Post();
    }
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    auto* Memo = New<TDBMemoKx>(Form);
    Memo->SetParent(Form);
    Memo->SetBounds(0, 30, 150, 60);
    Memo->SetReadOnly(true);
    Memo->SetWantReturns(true);
    Memo->SetAutoSize(false);
    Memo->SetFlat(true);
    Memo->SetAlwaysShowBorder(true);
    Memo->SetDataSource(Source);
    Memo->SetDataField(u"rem");
    Form->Show();
    Application()->ProcessMessages();
    Table->First();
    EXPECT_EQ(Memo->Text(), u"first");
    Table->Next();
    EXPECT_EQ(Memo->Text(), u"second\r\nline");
    Memo->SetFocus();
    HeadlessBackend().TypeText(u"x\r");
    Application()->ProcessMessages();
    EXPECT_EQ(Memo->Text(), u"second\r\nline");
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(MainFTest, TheEditBoxesAreTheLibrarysFlatBoxes) {
    MakeForm();
    for (const TDBEditKx* Box :
         {Form->eFileName, Form->eNumber, Form->eSend, Form->eAnswer, Form->eDebtAnswer, Form->ePowerUp,
          Form->ePowerDown, Form->eLowBalance, Form->eCommandConfirm, Form->eCommandRejected}) {
        SCOPED_TRACE(Utf16ToUtf8(Box->Name()));
        EXPECT_TRUE(Box->Flat());
        EXPECT_TRUE(Box->AlwaysShowBorder());
        EXPECT_TRUE(Box->DataIndependent());
        EXPECT_TRUE(Box->OnChange || Box == Form->eFileName);
    }
    EXPECT_TRUE(Form->eFileName->ReadOnly());
    EXPECT_EQ(Form->eFileName->Alignment(), taCenter);
    EXPECT_EQ(Form->eFileName->Color(), clBtnFace);
}

// The one glyph button of the file box runs the open step, which leaves Handled as it came.
TEST_F(MainFTest, TheFileBoxsButtonOpensTheDialog) {
    MakeForm();
    ShowForm();
    ASSERT_EQ(Form->eFileName->EditButtons()->Count(), 1);
    TEditButtonKx* Button = Form->eFileName->EditButtons()->Items(0);
    EXPECT_EQ(Button->Style(), ebsGlyphKx);
    EXPECT_EQ(Button->Width(), 20);
    TEditButtonControlKx* Control = Form->eFileName->GetEditButtonControlByEditButton(Button);
    ASSERT_NE(Control, nullptr);
    const int Before = DialogRuns;
    HeadlessBackend().Click(Control->ClientToScreen({Control->Width() / 2, Control->Height() / 2}));
    Application()->ProcessMessages();
    EXPECT_EQ(DialogRuns, Before + 1);
    EXPECT_EQ(Form->eFileName->Text(), u"SMS.INI"); // the dialog was cancelled
    for (const bool Came : {false, true}) {
        bool Handled = Came;
        Form->DBEditKx2EditButtons0Click(Form->eFileName, Handled);
        EXPECT_EQ(Handled, Came);
    }
    EXPECT_EQ(DialogRuns, Before + 3);
    EXPECT_TRUE(Errors.empty());
}

// Typing into the real boxes runs the same rules as writes from code.
TEST_F(MainFTest, TypingRunsTheCountersAndTheUssdRule) {
    MakeForm();
    ShowForm();
    Form->pcMode->SetActivePage(Form->tsCommon);
    Application()->ProcessMessages();
    Form->SetModified(false);
    Form->ePowerUp->SetFocus();
    HeadlessBackend().TypeText(u"Свет");
    Application()->ProcessMessages();
    EXPECT_EQ(Form->ePowerUp->Text(), u"Свет");
    EXPECT_EQ(Form->lCPowerUpStat->Caption(), u"4 characters, 1 SMS");
    EXPECT_TRUE(Form->Modified());
    Form->eNumber->SetFocus();
    HeadlessBackend().TypeText(u"06745");
    Application()->ProcessMessages();
    EXPECT_EQ(Form->eNumber->Text(), u"06745");
    Form->eSend->SetFocus();
    HeadlessBackend().TypeText(u"#");
    Application()->ProcessMessages();
    EXPECT_EQ(Form->eSend->Text(), u"#");
    EXPECT_EQ(Form->eNumber->Text(), u"");
    EXPECT_TRUE(Form->eNumber->ReadOnly());
    Form->eNumber->SetFocus();
    HeadlessBackend().TypeText(u"1");
    Application()->ProcessMessages();
    EXPECT_EQ(Form->eNumber->Text(), u"");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(MainFTest, TheCommentMemoFollowsTheChecklistsCurrentRow) {
    MakeForm();
    TDBMemoKx* Memo = Form->DBMemoKx3;
    EXPECT_TRUE(Memo->ReadOnly());
    EXPECT_TRUE(Memo->WantReturns());
    EXPECT_FALSE(Memo->AutoSize());
    EXPECT_TRUE(Memo->Flat());
    EXPECT_TRUE(Memo->AlwaysShowBorder());
    EXPECT_EQ(Memo->Font()->Color(), clGray);
    EXPECT_EQ(Memo->DataSource(), Form->LinkTelsDS);
    EXPECT_EQ(Memo->DataField(), u"rem");
    ShowForm();
    Form->pcMode->SetActivePage(Form->tsMessage);
    Application()->ProcessMessages();
    for (int Id = 1; Id <= 2; ++Id) {
        Form->LinkTelsMD->Append();
        Form->LinkTelsMD->FieldByName(u"Number")->SetAsString(u"+7" + IntToStr(Id));
        Form->LinkTelsMD->FieldByName(u"TelID")->SetAsInteger(Id);
        Form->LinkTelsMD->FieldByName(u"rem")->SetAsString(u"comment " + IntToStr(Id));
        Form->LinkTelsMD->Post();
    }
    Form->LinkTelsMD->First();
    EXPECT_EQ(Memo->Text(), u"comment 1");
    Form->LinkTelsMD->Next();
    EXPECT_EQ(Memo->Text(), u"comment 2");
    // Read-only: typing changes neither the memo nor the row.
    Memo->SetFocus();
    HeadlessBackend().TypeText(u"x");
    Application()->ProcessMessages();
    EXPECT_EQ(Memo->Text(), u"comment 2");
    EXPECT_EQ(Form->LinkTelsMD->State(), dsBrowse);
}

// Regression: a grid takes Tab for moving between its cells, and it took Ctrl+Tab and Ctrl+Shift+Tab
// the same way, so the pages could not be changed from the keyboard while a grid had the focus.
TEST_F(MainFTest, CtrlTabChangesThePageWhileAGridHasTheFocus) {
    MakeForm();
    ShowForm();
    const auto Stroke = [](bool Shift) {
        HeadlessBackend().KeyStroke(VK_TAB, Shift, true);
        Application()->ProcessMessages();
    };
    Form->DBGridKx2->SetFocus();
    Application()->ProcessMessages();
    Stroke(false);
    EXPECT_EQ(Form->pcMode->ActivePage(), Form->tsCommon);

    Form->pcMode->SetActivePage(Form->tsMessage);
    Form->sbMessageAddClick(nullptr);
    Form->MessageMD->Post();
    Form->dbgMessage->SetFocus();
    Application()->ProcessMessages();
    for (Word Key : {VK_RIGHT, VK_RIGHT, VK_F2}) { // the pattern's cell editor has the focus then
        HeadlessBackend().KeyStroke(Key, false, false);
        Application()->ProcessMessages();
    }
    ASSERT_TRUE(Form->dbgMessage->EditorMode());
    Stroke(true);
    EXPECT_EQ(Form->pcMode->ActivePage(), Form->tsCommon);
    Form->pcMode->SetActivePage(Form->tsMessage);
    Form->dbgMessage->SetFocus();
    Application()->ProcessMessages();
    Stroke(false);
    EXPECT_EQ(Form->pcMode->ActivePage(), Form->tsControl);
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx
