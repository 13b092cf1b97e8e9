// MainFHeldEditTest.cpp: a value typed into a cell of the editor's grids and not confirmed with
// Return outlives every command of the main window: after the command it is on its record (or one
// box said why not), and Сохранить writes it. The commands are taken from the window itself: every
// button it shows, every tab, and Ctrl+F with a search that lands on another row, on the same row,
// or finds nothing.
#include "MainTablesTestSupport.h"

#include "app/AboutF.h"
#include "editors/DBComboBoxKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridservices/DBGridKxFindDlg.h"
#include "platform/ui/ButtonGroup.h"
#include "tests/support/PropertySeeds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kx::test {
namespace {

// A cell the operator types into, on the first row of its grid: its page, grid, table, data column
// and field, and whether it takes a telephone number.
struct THeldCell {
    const char* What;
    TTabSheet* TMainD::*Page;
    TDBGridKx* TMainD::*Grid;
    TMemTableKx* TMainD::*Table;
    int Col;
    const char16_t* Field;
    bool Number;
};

const THeldCell HeldCells[] = {
    {"telephone's number", &TMainD::tsTels, &TMainD::DBGridKx2, &TMainD::TelMD, 1, u"Number", true},
    {"telephone's remark", &TMainD::tsTels, &TMainD::DBGridKx2, &TMainD::TelMD, 2, u"rem", false},
    {"message pattern", &TMainD::tsMessage, &TMainD::dbgMessage, &TMainD::MessageMD, 2, u"Pattern", false},
    {"message remark", &TMainD::tsMessage, &TMainD::dbgMessage, &TMainD::MessageMD, 3, u"rem", false},
    {"command pattern", &TMainD::tsControl, &TMainD::dbgCommand, &TMainD::CommandMD, 2, u"Pattern", false},
    {"command remark", &TMainD::tsControl, &TMainD::dbgCommand, &TMainD::CommandMD, 3, u"rem", false},
    {"timer's remark", &TMainD::tsWeekTimer, &TMainD::DBGridKx1, &TMainD::WeektimerMD, 12, u"rem", false},
};

// Found on the second row of every table: the sample's second telephone's remark, put into the
// other tables' second rows by the fixture.
const String OtherRowText = u"Охрана";

class MainFHeldEditTest : public MainTablesFixture {
protected:
    void SetUp() override {
        MainTablesFixture::SetUp();
        OldBoxHook = SetMessageBoxHook([this](const String& Text, const String&, UINT) {
            Messages.push_back(Text);
            return IDYES;
        });
        // The About box, the one window a button opens, closes by its button.
        HeadlessBackend().OnWait = [] {
            if (AboutD != nullptr && AboutD->Visible()) {
                HeadlessBackend().ClickWindow(AboutD->BitBtn1->Handle(), {5, 5});
            }
        };
        Source = Folder / "source.ini";
        Output = Folder / "SMS.INI";
    }
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        // The About box lives as long as the application; the next test expects to make it anew.
        FreeAndNil(AboutD);
        MainTablesFixture::TearDown();
        SetMessageBoxHook(OldBoxHook);
    }

    // The sample file, with Change applied to its text, shown as read; saves go to another file.
    void Load(const std::function<void(std::string&)>& Change = {}) {
        std::ifstream In(ProjectFile("examples/SMS.INI"), std::ios::binary);
        std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        std::string Text = Utf16ToUtf8(Utf16FromBytes(Bytes));
        if (Change) {
            Change(Text);
        }
        std::ofstream(Source, std::ios::binary) << "\xEF\xBB\xBF" << Text;
        Form->eFileName->SetText(ToString(Source));
        Form->LoadIniFile();
        Form->eFileName->SetText(ToString(Output));
        std::filesystem::remove(Output);
        Application()->ProcessMessages();
    }

    static String Utf16FromBytes(const std::string& Bytes) {
        String Text;
        for (std::size_t I = 2; I + 1 < Bytes.size(); I += 2) {
            Text += static_cast<char16_t>(static_cast<unsigned char>(Bytes[I]) |
                                          static_cast<unsigned char>(Bytes[I + 1]) << 8);
        }
        return Text;
    }

    // Gives the second row of each table the text the searches for another row find.
    void MarkSecondRows() {
        for (TMemTableKx* Table : {Form->MessageMD, Form->CommandMD, Form->WeektimerMD}) {
            Table->SetRecNo(2);
            Table->Edit();
            Table->FieldByName(u"rem")->SetAsString(OtherRowText);
            Table->Post();
            Table->First();
        }
        Form->TelMD->First();
        Messages.clear();
        Errors.clear();
    }

    // Opens the editor of the cell on the grid's first row and types Text over what it shows,
    // without Return.
    void HoldEdit(const THeldCell& Cell, const String& Text) {
        ShowPage(Form->*Cell.Page);
        TDBGridKx* Grid = Form->*Cell.Grid;
        (Form->*Cell.Table)->First();
        Application()->ProcessMessages();
        ClickCell(Grid, Cell.Col, 0);
        Keys({VK_F2});
        Keys({u'A'}, false, true);
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
        ASSERT_TRUE(Grid->EditorMode());
        ASSERT_EQ(Utf16ToUtf8(Grid->InplaceEditor()->Text()), Utf16ToUtf8(Text));
    }

    static void Keys(std::initializer_list<Word> Strokes, bool Shift = false, bool Ctrl = false) {
        for (const Word Key : Strokes) {
            HeadlessBackend().KeyStroke(Key, Shift, Ctrl);
            Application()->ProcessMessages();
        }
    }

    // Types Id over the first telephone's number (TelID), without Return.
    void HoldTelId(const String& Id) {
        ShowPage(Form->tsTels);
        ClickCell(Form->DBGridKx2, 0, 0);
        Keys({VK_F2});
        Keys({u'A'}, false, true);
        HeadlessBackend().TypeText(Id);
        Application()->ProcessMessages();
        ASSERT_EQ(Utf16ToUtf8(Form->DBGridKx2->InplaceEditor()->Text()), Utf16ToUtf8(Id));
    }

    // Ctrl+F in the focused grid: the dialog searches all columns for Text and closes.
    void FindWithDialog(const String& Text) {
        HeadlessBackend().OnWait = [Text] {
            TDBGridKxFindDlg* Dialog = DBGridKxFindDlg();
            if (Dialog == nullptr || !Dialog->Visible() || Dialog->ModalResult() != mrNone) {
                return;
            }
            Dialog->cbFindIn()->SetText(u"<Все>");
            Dialog->cbText()->SetText(Text);
            HeadlessBackend().KeyStroke(VK_RETURN);
            Application()->ProcessMessages();
            Dialog->SetModalResult(mrCancel);
        };
        Keys({u'F'}, false, true);
        ASSERT_NE(DBGridKxFindDlg(), nullptr) << "Ctrl+F opened no dialog";
        ASSERT_FALSE(DBGridKxFindDlg()->Visible());
    }

    // The field's text on the table's first row, as stored or as the edit of that row holds it.
    static String FirstRowValue(TMemTableKx* Table, const String& Field) {
        if (Table->State() != dsBrowse && Table->RecNo() == 1) {
            return Table->FieldByName(Field)->AsString();
        }
        return Utf8ToUtf16(Column(Table, Field).at(0));
    }

    // Whether the saved file holds Text.
    bool SavedFileHolds(const String& Text) {
        if (!std::filesystem::exists(Output)) {
            return false;
        }
        TOwnedPtr<TStringList> Saved(New<TStringList>());
        Saved->LoadFromFile(ToString(Output));
        for (int I = 0; I < Saved->Count(); ++I) {
            if (Saved->Strings(I).find(Text) != String::npos) {
                return true;
            }
        }
        return false;
    }

    // Whether the grid's editor still shows Text over the table's first row, in edit.
    static bool HeldInEditor(TDBGridKx* Grid, TMemTableKx* Table, const String& Text) {
        return Grid->EditorMode() && Grid->InplaceEditor()->Text() == Text && Table->State() != dsBrowse &&
               Table->RecNo() == 1;
    }

    // Whether the control is on the page the window shows, or on no page.
    bool OnShownPage(TControl* Control) const {
        for (TControl* Parent = Control->Parent(); Parent != nullptr; Parent = Parent->Parent()) {
            if (auto* Page = dynamic_cast<TTabSheet*>(Parent)) {
                return Page == Form->pcMode->ActivePage();
            }
        }
        return true;
    }

    String NextTyped(bool Number) {
        ++Typed;
        if (Number) {
            return u"+7999" + IntToStr(1000000 + Typed);
        }
        return String(u"ZQ") + static_cast<Char>(u'A' + Typed / 26 % 26) + static_cast<Char>(u'A' + Typed % 26);
    }

    String Boxes() const {
        String Said;
        for (const String& Text : Messages) {
            Said += Text + u"\n";
        }
        for (const String& Text : Errors) {
            Said += Text + u"\n";
        }
        return Said;
    }

    TMessageBoxHook OldBoxHook;
    std::vector<String> Messages;
    std::filesystem::path Source;
    std::filesystem::path Output;
    int Typed = 0;
};

// The find dialog's walk over the records held the data set's controls, and the data set then told
// its links nothing: the grid's typed text was never asked for, the record was left as unmodified
// and the text was lost without a bell or a box, wherever the search ended.
TEST_F(MainFHeldEditTest, AFindLeavesATypedValueOnItsRecordAndTheSaveWritesIt) {
    Load();
    MarkSecondRows();
    struct TSearch {
        const char* What;
        bool ForTyped; // the text searched for is the typed one
        const char16_t* Text;
        int RecNo; // where the search leaves the table
    };
    const TSearch Searches[] = {
        {"lands on another row", false, u"Охрана", 2},
        {"lands on the same row", true, nullptr, 1},
        {"finds nothing", false, u"Нигде такого нет", 1},
    };
    for (const THeldCell& Cell : HeldCells) {
        for (const TSearch& Search : Searches) {
            SCOPED_TRACE(std::string(Cell.What) + ", the search " + Search.What);
            TMemTableKx* Table = Form->*Cell.Table;
            const String Text = NextTyped(Cell.Number);
            HoldEdit(Cell, Text);
            FindWithDialog(Search.ForTyped ? Text : String(Search.Text));
            EXPECT_EQ(Utf16ToUtf8(Boxes()), "");
            EXPECT_EQ(Utf16ToUtf8(FirstRowValue(Table, Cell.Field)), Utf16ToUtf8(Text));
            EXPECT_EQ(Table->RecNo(), Search.RecNo);
            Press(Form->sbSave);
            EXPECT_TRUE(SavedFileHolds(Text)) << Utf16ToUtf8(Text);
            Messages.clear();
            Errors.clear();
        }
    }
}

// The operator's steps of the report: telephone 1's remark typed over, then Ctrl+F for the second
// telephone's remark.
TEST_F(MainFHeldEditTest, TheFirstTelephonesTypedRemarkOutlivesAFindOfTheSecond) {
    Load();
    HoldEdit(HeldCells[1], u"ZQX1");
    FindWithDialog(u"Охрана");
    EXPECT_EQ(Utf16ToUtf8(Boxes()), "");
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 2);
    EXPECT_EQ(Utf16ToUtf8(FirstRowValue(Form->TelMD, u"rem")), "ZQX1");
    Press(Form->sbSave);
    EXPECT_TRUE(SavedFileHolds(u"; ZQX1"));
    EXPECT_FALSE(SavedFileHolds(u"Дежурный инженер"));
}

// A renumbering held in the cell asks, before the search leaves its row, whether the telephone
// joins the list that names its new number; a new telephone's typed number is its number.
TEST_F(MainFHeldEditTest, AHeldRenumberingAsksItsQuestionAndANewTelephonesNumberIsKeptByAFind) {
    Load([](std::string& Text) {
        const std::string From = "TELIDS=2,5\r\n";
        Text.replace(Text.find(From), From.size(), "TELIDS=2,5,7\r\n");
    });
    Messages.clear();
    Errors.clear();
    HoldTelId(u"7");
    FindWithDialog(u"Охрана");
    ASSERT_EQ(Messages.size(), 1u) << Utf16ToUtf8(Boxes());
    EXPECT_NE(Messages[0].find(u"[MESSAGE M07] называет номер 7"), String::npos) << Utf16ToUtf8(Messages[0]);
    EXPECT_TRUE(Errors.empty()) << Utf16ToUtf8(Boxes());
    EXPECT_EQ(Column(Form->TelMD, u"TelID"), (std::vector<std::string>{"7", "2", "5"}));
    Messages.clear();

    Press(Form->sbTelAdd);
    ASSERT_EQ(Form->TelMD->State(), dsInsert);
    Form->DBGridKx2->SetSelectedIndex(1);
    Keys({VK_F2});
    HeadlessBackend().TypeText(u"+79995550001");
    Application()->ProcessMessages();
    FindWithDialog(u"Охрана");
    EXPECT_EQ(Utf16ToUtf8(Boxes()), "");
    EXPECT_EQ(Form->TelMD->State(), dsBrowse);
    EXPECT_EQ(Column(Form->TelMD, u"Number").back(), "+79995550001");
    Press(Form->sbSave);
    EXPECT_TRUE(SavedFileHolds(u"[TEL 7]"));
    EXPECT_TRUE(SavedFileHolds(u"NUMBER=+79995550001"));
}

// A value the row's rules refuse stops the search on its row: one box says why, and the telephone
// stays in edit with the typed number in the cell's editor.
TEST_F(MainFHeldEditTest, ARefusedHeldValueStopsAFindWithOneBoxAndStaysInItsCell) {
    Load();
    HoldTelId(u"2");
    FindWithDialog(u"Охрана");
    EXPECT_EQ(Utf16ToUtf8(Boxes()), "Such ID already exists!\n");
    EXPECT_EQ(Form->TelMD->State(), dsEdit);
    EXPECT_EQ(Form->TelMD->RecNo(), 1);
    EXPECT_TRUE(Form->DBGridKx2->EditorMode());
    EXPECT_EQ(Utf16ToUtf8(Form->DBGridKx2->InplaceEditor()->Text()), "2");
    // The first row shows its edit; the others are as read.
    EXPECT_EQ(Column(Form->TelMD, u"TelID"), (std::vector<std::string>{"2", "2", "5"}));
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->OldValue().AsInteger(), 1);
}

// Every button the window shows and every tab, pressed while a value is held in a cell of the shown
// page: the value is on its record afterwards or still in the cell's editor (unless the button
// deleted that record), no box is shown, and the save writes it.
TEST_F(MainFHeldEditTest, EveryButtonAndTabOfTheWindowKeepsATypedValue) {
    Load();
    // The About box reads the program's version block; the test program has none.
    Press(Form->sbAbout);
    ASSERT_NE(AboutD, nullptr);
    AboutD->SetProgramFile(Utf8ToUtf16(KestrixProgramFile()));
    Errors.clear();
    struct TCommand {
        std::string What;
        std::function<void()> Press;
    };
    for (const THeldCell& Cell : HeldCells) {
        Load();
        ShowPage(Form->*Cell.Page);
        std::vector<TCommand> Commands;
        for (int I = 0; I < Form->ComponentCount(); ++I) {
            auto* Button = dynamic_cast<TSpeedButton*>(Form->Components(I));
            if (Button != nullptr && Button->Visible() && Button->Enabled() && OnShownPage(Button)) {
                Commands.push_back({Utf16ToUtf8(Button->Name()), [this, Button] { Press(Button); }});
            }
            auto* Group = dynamic_cast<TButtonGroup*>(Form->Components(I));
            const bool GroupShown = Group != nullptr && Group->Visible() && OnShownPage(Group);
            for (int B = 0; GroupShown && B < Group->Items()->Count(); ++B) {
                Commands.push_back({Utf16ToUtf8(Group->Name()) + " " + std::to_string(B), [Group, B] {
                                        const TRect R = Group->ButtonRect(B);
                                        HeadlessBackend().ClickWindow(Group->Handle(),
                                                                      {R.Left + R.Width() / 2, R.Top + R.Height() / 2});
                                        Application()->ProcessMessages();
                                    }});
            }
        }
        for (int I = 0; I < Form->pcMode->PageCount(); ++I) {
            TTabSheet* Page = Form->pcMode->Pages(I);
            Commands.push_back({"tab " + Utf16ToUtf8(Page->Name()), [this, Page] { ShowPage(Page); }});
        }
        ASSERT_GT(Commands.size(), 8u);
        // The sanitizer pass presses every third command, the next cell's one further on.
        std::size_t Pressed = static_cast<std::size_t>(&Cell - HeldCells);
        for (const TCommand& Command : Commands) {
            if (!InSanitizerShare(Pressed++)) {
                continue;
            }
            SCOPED_TRACE(std::string(Cell.What) + ", " + Command.What);
            Load();
            TMemTableKx* Table = Form->*Cell.Table;
            const int Count = Table->RecordCount();
            const String Text = NextTyped(Cell.Number);
            HoldEdit(Cell, Text);
            Command.Press();
            EXPECT_EQ(Utf16ToUtf8(Boxes()), "");
            if (Table->State() == dsInsert) {
                Table->Cancel(); // a row the command added
            }
            if (Table->RecordCount() < Count) {
                continue; // the command deleted the row with the value
            }
            if (!HeldInEditor(Form->*Cell.Grid, Table, Text)) {
                EXPECT_EQ(Utf16ToUtf8(FirstRowValue(Table, Cell.Field)), Utf16ToUtf8(Text));
            }
            Press(Form->sbSave);
            EXPECT_TRUE(SavedFileHolds(Text)) << Utf16ToUtf8(Text);
            EXPECT_EQ(Utf16ToUtf8(Boxes()), "");
            Messages.clear();
            Errors.clear();
        }
    }
}

} // namespace
} // namespace kx::test
