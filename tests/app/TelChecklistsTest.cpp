// Tests of the telephone checklists and the TELIDS lists: ticks in the checklist grids rewrite the
// list of the current message, command or notice in telephone order; moving between messages
// posts pending ticks and shows the next message's; re-ticking from a list writes nothing back;
// deleting a telephone or a message.
#include "MainTablesTestSupport.h"

#include "platform/ui/Clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace kx {
namespace {

using test::MainTablesFixture;

class TelChecklistsTest : public MainTablesFixture {
protected:
    void SetUp() override {
        MainTablesFixture::SetUp();
        OldBoxHook = SetMessageBoxHook([this](const String& Text, const String&, UINT) {
            Boxes.push_back(Text);
            return Answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(OldBoxHook);
        MainTablesFixture::TearDown();
    }

    void AppendTels(std::initializer_list<int> Ids) {
        for (int Id : Ids) {
            AppendTel(Id);
        }
    }
    void AppendTelRange(int First, int Last) {
        for (int Id = First; Id <= Last; ++Id) {
            AppendTel(Id);
        }
    }
    // "First,First+1,...,Last".
    static String IdRange(int First, int Last) {
        String List;
        for (int Id = First; Id <= Last; ++Id) {
            List += (List.empty() ? u"" : u",") + IntToStr(Id);
        }
        return List;
    }

    // A tick as the grid makes one, through the checklist's table: the row edited and posted.
    static void Tick(TMemTableKx* Checklist, int Row, bool Ticked = true) {
        Checklist->SetRecNo(Row + 1);
        Checklist->Edit();
        Checklist->FieldByName(u"Checked")->SetAsBoolean(Ticked);
        Checklist->Post();
    }

    // The TELIDS line of each section header in the saved file, "?" for a section it lacks.
    std::map<String, String> SavedLists() {
        const std::vector<String> Lines = SavedLines();
        std::map<String, String> Lists;
        for (std::size_t I = 0; I + 2 < Lines.size(); ++I) {
            if (Lines[I].starts_with(u"[") && Lines[I + 2].starts_with(u"TELIDS=")) {
                Lists[Lines[I]] = Lines[I + 2].substr(7);
            }
        }
        return Lists;
    }

    std::vector<String> Boxes;
    int Answer = IDOK; // to every box
    TMessageBoxHook OldBoxHook;
};

String TooLongBox(const String& Header, int Length, const String& Undone) {
    return u"В списке TELIDS раздела " + Header +
           u" может быть не больше 255 символов, а после этого изменения было бы " + IntToStr(Length) + u". " + Undone;
}

struct TickPage {
    const char* What;
    TTabSheet* TMainD::*Page;
    TDBGridKx* TMainD::*Grid;
    TMemTableKx* TMainD::*Table;
};

const TickPage TickPages[] = {
    {"message recipients", &TMainD::tsMessage, &TMainD::DBGridKx5, &TMainD::MessageMD},
    {"command senders", &TMainD::tsControl, &TMainD::DBGridKx6, &TMainD::CommandMD},
};

// Each checklist row carries its telephone's number, identifier and remark (a long one of two
// lines, one blank and one letters outside ASCII among them), unticked, in telephone order, and
// every checklist gets them alike.
TEST_F(TelChecklistsTest, RebuiltChecklistsCarryEveryTelephonesValuesUnticked) {
    const String Long = String(199, u'р') + u"ь";
    const struct {
        int Id;
        String Remark;
    } Tels[] = {{4, Long}, {2, u""}, {9, u"первая\r\nsecond"}};
    for (const auto& Tel : Tels) {
        AppendTel(Tel.Id);
        Form->TelMD->Edit();
        Form->TelMD->FieldByName(u"rem")->SetAsString(Tel.Remark);
        Form->TelMD->Post();
    }
    Form->RebuildLinkTables();
    for (TMemTableKx* Checklist : {Form->LinkTelsMD, Form->LinkTels2MD, Form->LinkTels3MD}) {
        SCOPED_TRACE(std::string(Utf16ToUtf8(Checklist->Name())));
        EXPECT_EQ(Column(Checklist, u"TelID"), (std::vector<std::string>{"4", "2", "9"}));
        EXPECT_EQ(Column(Checklist, u"Number"), (std::vector<std::string>{"+79114", "+79112", "+79119"}));
        EXPECT_EQ(Column(Checklist, u"rem"),
                  (std::vector<std::string>{Utf16ToUtf8(Long), "", Utf16ToUtf8(u"первая\r\nsecond")}));
        EXPECT_EQ(Column(Checklist, u"Checked"), (std::vector<std::string>{"False", "False", "False"}));
    }
}

TEST_F(TelChecklistsTest, TicksWriteTheListInTelephoneOrderNotClickOrder) {
    AppendTels({1, 2, 4});
    for (const TickPage& Case : TickPages) {
        SCOPED_TRACE(Case.What);
        TMemTableKx* Table = Form->*Case.Table;
        AppendWithList(Table, 1, u"");
        Form->SetModified(false);
        ShowPage(Form->*Case.Page);
        ClickCell(Form->*Case.Grid, 0, 2); // telephone 4
        ClickCell(Form->*Case.Grid, 0, 0); // telephone 1
        EXPECT_EQ(Form->LinkTelsMD->State(), dsEdit);
        ClickCell(Form->*Case.Grid, 1, 1); // leaving the row posts the tick
        EXPECT_EQ(Form->LinkTelsMD->State(), dsBrowse);
        EXPECT_EQ(Table->FieldByName(u"TelIds")->AsString(), u"1,4");
        EXPECT_EQ(Table->State(), dsEdit); // posted with the row, which sets Modified
        Table->Post();
        EXPECT_TRUE(Form->Modified());
        EXPECT_EQ(Column(Table, u"TelIds"), std::vector<std::string>{"1,4"});
    }
}

TEST_F(TelChecklistsTest, MovingToAnotherMessagePostsPendingTicksAndShowsItsOwn) {
    AppendTels({1, 2, 3});
    AppendWithList(Form->MessageMD, 1, u"1,3");
    AppendWithList(Form->MessageMD, 2, u"2");
    Form->MessageMD->First();
    ShowPage(Form->tsMessage);
    EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), (std::vector<std::string>{"True", "False", "True"}));
    ClickCell(Form->DBGridKx5, 0, 1);
    Form->MessageMD->Next();
    EXPECT_EQ(Column(Form->MessageMD, u"TelIds"), (std::vector<std::string>{"1,2,3", "2"}));
    EXPECT_EQ(Form->MessageMD->State(), dsBrowse);
    EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), (std::vector<std::string>{"False", "True", "False"}));
    EXPECT_TRUE(Form->Modified());
}

// Regression: ticking a checklist from a list posted each changed row through the handler that
// writes the list back, so merely showing a page or moving between messages rewrote lists in
// telephone order, dropped unknown telephones, set Modified and left the message in edit.
TEST_F(TelChecklistsTest, ShowingPagesAndMovingThroughRowsWritesNoList) {
    AppendTels({1, 2, 4});
    AppendWithList(Form->MessageMD, 1, u"4,1");
    AppendWithList(Form->MessageMD, 2, u"9");
    AppendWithList(Form->MessageMD, 3, u"");
    AppendWithList(Form->CommandMD, 1, u"2 1");
    Form->ePowerUp->SetHint(u"4,1");
    Form->ePowerDown->SetHint(u"9");
    Form->SetModified(false);

    ShowPage(Form->tsMessage);
    Form->MessageMD->First();
    EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), (std::vector<std::string>{"True", "False", "True"}));
    Form->MessageMD->Next();
    Form->MessageMD->Next();
    Form->MessageMD->First();
    ShowPage(Form->tsControl);
    ShowPage(Form->tsCommon);
    EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), (std::vector<std::string>{"True", "False", "True"}));
    ShowPage(Form->tsMessage);

    EXPECT_EQ(Column(Form->MessageMD, u"TelIds"), (std::vector<std::string>{"4,1", "9", ""}));
    EXPECT_EQ(Column(Form->CommandMD, u"TelIds"), std::vector<std::string>{"2 1"});
    EXPECT_EQ(Form->ePowerUp->Hint(), u"4,1");
    EXPECT_EQ(Form->ePowerDown->Hint(), u"9");
    EXPECT_FALSE(Form->Modified());
    for (TMemTableKx* Table : {Form->MessageMD, Form->CommandMD, Form->LinkTelsMD, Form->LinkTels2MD}) {
        EXPECT_EQ(Table->State(), dsBrowse);
    }
}

// Regression: the first tick on a list rewrote it from the ticked rows, so entries naming no
// telephone of the file, which the load had said were kept, were dropped without a word; and "01" named
// no telephone though "[TEL 001]" is telephone 1. An entry is read as a section's number is, and one
// the editor shows no row for keeps its text and its place (after the ticked entry it followed),
// through ticks and unticks; a ticked telephone keeps the text the list named it by.
TEST_F(TelChecklistsTest, EntriesNamingNoShownTelephoneKeepTheirPlaceThroughTicks) {
    AppendTels({1, 2, 5});
    const struct {
        const char16_t* List;
        std::vector<std::string> Shown; // the ticks of telephones 1, 2 and 5
        int Row;                        // the row whose tick the operator turns
        const char16_t* After;
    } Cases[] = {
        {u"9,2", {"False", "True", "False"}, 0, u"9,1,2"},
        {u"01,+2", {"True", "True", "False"}, 2, u"01,+2,5"},
        {u"01,+2", {"True", "True", "False"}, 0, u"+2"},
        {u"2,,5", {"False", "True", "True"}, 0, u"1,2,,5"},
        {u"2,,5", {"False", "True", "True"}, 2, u"2,"},
        {u"4294967297,2", {"False", "True", "False"}, 0, u"4294967297,1,2"},
        {u"7,1,x,2", {"True", "True", "False"}, 0, u"7,x,2"},
        {u"5,\"a b\",1", {"True", "False", "True"}, 1, u"1,2,5,\"a b\""},
    };
    int ID = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.List));
        AppendWithList(Form->MessageMD, ++ID, Case.List);
        ShowPage(Form->tsMessage);
        ASSERT_EQ(Form->MessageMD->FieldByName(u"ID")->AsInteger(), ID);
        EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), Case.Shown);
        Tick(Form->LinkTelsMD, Case.Row, Case.Shown[static_cast<std::size_t>(Case.Row)] == "False");
        EXPECT_EQ(Form->MessageMD->FieldByName(u"TelIds")->AsString(), Case.After);
        ShowPage(Form->tsTels);
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Errors.empty());
}

// Renumbering and deleting a telephone change only the entries that name it, read as numbers: an
// entry naming no telephone keeps its text and place; the add button hands out no number an entry
// names in another form; the load names as missing only the entries that name no telephone.
TEST_F(TelChecklistsTest, RenumberingDeletingAddingAndLoadingReadEntriesAsSectionNumbers) {
    const struct {
        const char* What;
        const char16_t* NewId; // for telephone 2; empty: it is deleted
        const char16_t* After;
    } Cases[] = {
        {"renumbered", u"8", u"01,8,,x,8589934594"},
        {"renumbered to a number the list names (the operator says Yes)", u"1", u"01,,x,8589934594"},
        {"deleted", u"", u"01,,x,8589934594"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Form->TelMD->EmptyTable();
        AppendTels({2, 3});
        Form->ePowerUp->SetHint(u"01,+2,,x,8589934594"); // 2^33 + 2: no telephone, not telephone 2
        ASSERT_TRUE(Form->TelMD->Locate(u"TelID", Variant(2), {}));
        Answer = IDYES;
        if (*Case.NewId) {
            Form->TelMD->Edit();
            Form->TelMD->FieldByName(u"TelID")->SetAsString(Case.NewId);
            Form->TelMD->Post();
        } else {
            Form->TelMD->Delete();
        }
        EXPECT_EQ(Form->ePowerUp->Hint(), Case.After);
    }

    Form->TelMD->EmptyTable();
    AppendTels({1, 2});
    Form->ePowerDown->SetHint(u"+3,04");
    Form->eLowBalance->SetHint(u"");
    Press(Form->sbTelAdd);
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 5);
    Form->TelMD->Cancel();

    const std::filesystem::path File = Folder / "SMS.INI";
    std::ofstream(File, std::ios::binary) << "\xEF\xBB\xBF[TEL 001]\r\nNUMBER=+71\r\n[TEL 2]\r\nNUMBER=+72\r\n"
                                             "[MESSAGE M01]\r\nPATTERN=Hi\r\nTELIDS=01,+2,9\r\n";
    Form->eFileName->SetText(test::ToString(File));
    Boxes.clear();
    Form->LoadIniFile();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find(u"нет:\n9: [MESSAGE M01]\nСписки"), String::npos) << Utf16ToUtf8(Boxes[0]);
    ShowPage(Form->tsMessage);
    EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), (std::vector<std::string>{"True", "True"}));
    EXPECT_TRUE(Errors.empty());
}

// Regression: with no message, a tick put the empty message table in edit, which appended a row.
TEST_F(TelChecklistsTest, ATickWithNoCurrentMessageOrCommandAddsNoRow) {
    AppendTels({1, 2});
    for (const TickPage& Case : TickPages) {
        SCOPED_TRACE(Case.What);
        ShowPage(Form->*Case.Page);
        ClickCell(Form->*Case.Grid, 0, 0);
        ClickCell(Form->*Case.Grid, 1, 1);
        EXPECT_EQ((Form->*Case.Table)->RecordCount(), 0);
        EXPECT_EQ((Form->*Case.Table)->State(), dsBrowse);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TelChecklistsTest, NoticeTicksGoToTheirBoxesHints) {
    AppendTels({1, 2, 3});
    Form->SetModified(false);
    ShowPage(Form->tsCommon);
    const struct {
        TDBGridKx* Grid;
        TDBEditKx* Box;
        std::vector<int> Rows; // ticked, in click order
        const char16_t* List;
    } Cases[] = {{Form->dbgPowerUpTels, Form->ePowerUp, {2}, u"3"},
                 {Form->dbgPowerDownTels, Form->ePowerDown, {2, 0}, u"1,3"},
                 {Form->dbgLowBalanceTels, Form->eLowBalance, {1}, u"2"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Utf16ToUtf8(Case.Box->Name())));
        for (int Row : Case.Rows) {
            ClickCell(Case.Grid, 0, Row);
        }
        ClickCell(Case.Grid, 1, Case.Rows.back() == 1 ? 0 : 1); // leaving the row posts the tick
        EXPECT_EQ(Case.Box->Hint(), Case.List);
    }
    EXPECT_TRUE(Form->Modified());
}

TEST_F(TelChecklistsTest, DeletingATelephoneRemovesItsIdentifierFromEveryList) {
    AppendTels({1, 3, 5});
    Form->ePowerUp->SetHint(u"3");
    Form->ePowerDown->SetHint(u"1,3,5");
    Form->eLowBalance->SetHint(u"1,5");
    AppendWithList(Form->MessageMD, 1, u"3,1");
    AppendWithList(Form->MessageMD, 2, u"5");
    AppendWithList(Form->CommandMD, 1, u"3");
    ShowPage(Form->tsCommon);
    ShowPage(Form->tsTels);
    Form->SetModified(false);
    ASSERT_TRUE(Form->TelMD->Locate(u"TelID", Variant(3), {}));
    Press(Form->sbTelDel);
    ASSERT_TRUE(Errors.empty());

    EXPECT_EQ(Column(Form->TelMD, u"TelID"), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(Form->ePowerUp->Hint(), u"");
    EXPECT_EQ(Form->ePowerDown->Hint(), u"1,5");
    EXPECT_EQ(Form->eLowBalance->Hint(), u"1,5");
    EXPECT_EQ(Column(Form->MessageMD, u"TelIds"), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(Column(Form->CommandMD, u"TelIds"), std::vector<std::string>{""});
    for (TMemTableKx* Checklist : {Form->LinkTelsMD, Form->LinkTels2MD, Form->LinkTels3MD}) {
        SCOPED_TRACE(std::string(Utf16ToUtf8(Checklist->Name())));
        EXPECT_EQ(Column(Checklist, u"TelID"), (std::vector<std::string>{"1", "5"}));
    }
    EXPECT_EQ(Form->MessageMD->State(), dsBrowse);
    EXPECT_EQ(Form->MessageMD->RecNo(), 1);
    EXPECT_TRUE(Form->Modified());
}

// Regression: a telephone renumbered in the grid kept its old number in every list, so it lost its
// notices and its right to send commands, and the next telephone added got the freed number and
// with it everything the lists gave the old one. Every list now follows the new number, in the
// same place (a list that already named the new number keeps it once).
TEST_F(TelChecklistsTest, RenumberingATelephoneRenumbersItInEveryListAndTheSavedFile) {
    AppendTels({1, 2, 5});
    Form->ePowerUp->SetHint(u"1,2");
    Form->ePowerDown->SetHint(u"1,2,5");
    Form->eLowBalance->SetHint(u"5");
    AppendWithList(Form->MessageMD, 7, u"2,5");
    AppendWithList(Form->MessageMD, 8, u"7,2");
    AppendWithList(Form->CommandMD, 2, u"1,2");
    AppendWithList(Form->CommandMD, 12, u"1,2,5");
    Form->SetModified(false);

    DoubleClickCell(Form->DBGridKx2, 0, 1); // TelID of telephone 2
    ASSERT_TRUE(Form->DBGridKx2->EditorMode());
    HeadlessBackend().KeyStroke(u'A', false, true);
    HeadlessBackend().TypeText(u"7");
    HeadlessBackend().KeyStroke(VK_RETURN);
    Application()->ProcessMessages();
    ClickCell(Form->DBGridKx2, 1, 0); // leaving the row posts it
    ASSERT_TRUE(Errors.empty());
    ASSERT_EQ(Column(Form->TelMD, u"TelID"), (std::vector<std::string>{"1", "7", "5"}));

    EXPECT_EQ(Form->ePowerUp->Hint(), u"1,7");
    EXPECT_EQ(Form->ePowerDown->Hint(), u"1,7,5");
    EXPECT_EQ(Form->eLowBalance->Hint(), u"5");
    EXPECT_EQ(Column(Form->MessageMD, u"TelIds"), (std::vector<std::string>{"7,5", "7"}));
    EXPECT_EQ(Column(Form->CommandMD, u"TelIds"), (std::vector<std::string>{"1,7", "1,7,5"}));
    EXPECT_TRUE(Form->Modified());
    for (TMemTableKx* Table : {Form->TelMD, Form->MessageMD, Form->CommandMD}) {
        EXPECT_EQ(Table->State(), dsBrowse);
    }

    const std::vector<String> Lines = SavedLines();
    auto ListAfter = [&Lines](const String& Header) {
        const auto At = std::find(Lines.begin(), Lines.end(), Header);
        return At == Lines.end() || At + 2 >= Lines.end() ? String(u"?") : *(At + 2);
    };
    const struct {
        const char16_t* Header;
        const char16_t* List;
    } Saved[] = {{u"[POWERUP]", u"TELIDS=1,7"},      {u"[POWERDOWN]", u"TELIDS=1,7,5"},
                 {u"[LOW BALANCE]", u"TELIDS=5"},    {u"[MESSAGE M07]", u"TELIDS=7,5"},
                 {u"[MESSAGE M08]", u"TELIDS=7"},    {u"[COMMAND C02]", u"TELIDS=1,7"},
                 {u"[COMMAND C12]", u"TELIDS=1,7,5"}};
    for (const auto& Case : Saved) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Header));
        EXPECT_EQ(ListAfter(Case.Header), Case.List);
    }

    // The freed number now goes to a new telephone that no list names.
    ShowPage(Form->tsTels);
    Press(Form->sbTelAdd);
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 2);
    Form->TelMD->FieldByName(u"Number")->SetAsString(u"+79990");
    Form->TelMD->Post();
    ShowPage(Form->tsCommon);
    for (TMemTableKx* Checklist : {Form->LinkTelsMD, Form->LinkTels2MD, Form->LinkTels3MD}) {
        SCOPED_TRACE(Utf16ToUtf8(Checklist->Name()));
        EXPECT_EQ(Column(Checklist, u"TelID").back(), "2");
        EXPECT_EQ(Column(Checklist, u"Checked").back(), "False");
    }
    EXPECT_TRUE(Errors.empty());
}

// The add button hands out no number that a list names, whether a telephone's or one no telephone
// has: a new telephone would silently receive that list's notices or commands.
TEST_F(TelChecklistsTest, AddHandsOutNoNumberThatAListNames) {
    AppendTels({1, 3});
    Form->ePowerDown->SetHint(u"1,2");
    AppendWithList(Form->MessageMD, 1, u"4");
    AppendWithList(Form->CommandMD, 1, u"3,5");
    Press(Form->sbTelAdd);
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 6);
    EXPECT_TRUE(Errors.empty());
}

// Regression: a telephone given a number that lists named while no telephone had it (a loaded
// file's "[COMMAND C01] TELIDS=5" without "[TEL 5]") joined those lists without a word, whether the
// number was typed over its own, pasted into its cell, or typed over the one "Добавить" gave a new
// row: it then received their messages and notices and might send their commands. It now takes the
// number only on a Yes to a question naming every list it would join; No keeps the number it had (a
// new row's, the one the button gave it), and every list and tick stays as it was.
TEST_F(TelChecklistsTest, ANumberOnlyListsNameIsGivenToATelephoneOnlyOnAYesToAQuestionNamingThem) {
    enum class TWay { Typed, Pasted, NewRow };
    const struct {
        const char* What;
        TWay Way;
        int Answer;
    } Cases[] = {
        {"typed over telephone 3's, Yes", TWay::Typed, IDYES},   {"typed over telephone 3's, No", TWay::Typed, IDNO},
        {"pasted over telephone 3's, Yes", TWay::Pasted, IDYES}, {"pasted over telephone 3's, No", TWay::Pasted, IDNO},
        {"typed over a new row's, Yes", TWay::NewRow, IDYES},    {"typed over a new row's, No", TWay::NewRow, IDNO},
    };
    // A new telephone joins the list that names 5 beside 3 too.
    const auto Question = [](bool New) {
        return u"Списки TELIDS разделов [POWERUP], " + String(New ? u"[LOW BALANCE], " : u"") +
               u"[MESSAGE M01], [COMMAND C01] называют номер 5, а телефона с этим номером нет. Телефон +79113 с этим "
               u"номером войдёт в эти списки. Дать ему номер 5?";
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        ShowPage(Form->tsCommon);
        for (TMemTableKx* Table : {Form->TelMD, Form->MessageMD, Form->CommandMD}) {
            Table->EmptyTable();
        }
        for (TDBEditKx* Notice : {Form->ePowerUp, Form->ePowerDown, Form->eLowBalance}) {
            Notice->SetHint(u"");
        }
        AppendTels({1, 3});
        AppendWithList(Form->MessageMD, 1, u"1,5");
        AppendWithList(Form->CommandMD, 1, u"5");
        Form->ePowerUp->SetHint(u"+5");
        Form->ePowerDown->SetHint(u"3");
        Form->eLowBalance->SetHint(u"05,3"); // names telephone 3 already: it joins nothing
        ShowPage(Form->tsTels);
        Boxes.clear();
        Answer = Case.Answer;
        int Row = 1;
        if (Case.Way == TWay::NewRow) {
            Press(Form->sbTelAdd);
            ASSERT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 2);
            HeadlessBackend().TypeText(u"+79113");
            Row = 2;
        }
        DoubleClickCell(Form->DBGridKx2, 0, Row);
        ASSERT_TRUE(Form->DBGridKx2->EditorMode());
        HeadlessBackend().KeyStroke(u'A', false, true);
        if (Case.Way == TWay::Pasted) {
            Clipboard()->SetAsText(u"5");
            HeadlessBackend().KeyStroke(u'V', false, true);
        } else {
            HeadlessBackend().TypeText(u"5");
        }
        HeadlessBackend().KeyStroke(VK_RETURN);
        Application()->ProcessMessages();
        ClickCell(Form->DBGridKx2, 1, 0); // leaving the row posts it
        const bool Yes = Case.Answer == IDYES;
        const bool New = Case.Way == TWay::NewRow;
        EXPECT_EQ(Boxes, std::vector<String>{Question(New)});
        EXPECT_EQ(Form->TelMD->State(), dsBrowse);
        const std::vector<std::string> Ids =
            New ? std::vector<std::string>{"1", "3", Yes ? "5" : "2"} : std::vector<std::string>{"1", Yes ? "5" : "3"};
        EXPECT_EQ(Column(Form->TelMD, u"TelID"), Ids);
        // Given 5, telephone 3 is named by 5 in every list that named it, once.
        EXPECT_EQ(Form->ePowerUp->Hint(), u"+5");
        EXPECT_EQ(Form->ePowerDown->Hint(), Yes && !New ? u"5" : u"3");
        EXPECT_EQ(Form->eLowBalance->Hint(), Yes && !New ? u"05" : u"05,3");
        EXPECT_EQ(Column(Form->MessageMD, u"TelIds"), std::vector<std::string>{"1,5"});
        EXPECT_EQ(Column(Form->CommandMD, u"TelIds"), std::vector<std::string>{"5"});

        // The telephone that took 5 shows ticked wherever a list names 5, and only then.
        ShowPage(Form->tsMessage);
        const std::vector<std::string> Ticks = Column(Form->LinkTelsMD, u"Checked");
        ASSERT_EQ(Ticks.size(), Ids.size());
        EXPECT_EQ(Ticks.back(), Yes ? "True" : "False");
        const std::map<String, String> Saved = SavedLists();
        EXPECT_EQ(Saved.at(u"[COMMAND C01]"), u"5");
        const std::vector<String> Lines = SavedLines();
        EXPECT_EQ(std::count(Lines.begin(), Lines.end(), u"[TEL 5]"), Yes ? 1 : 0);
    }
    EXPECT_TRUE(Errors.empty());
}

// The load's notice says numbers its lists name without a telephone are given to no new telephone:
// one typed over a telephone's and saved at once (the save posts it) is given only on a Yes, and the
// file says so; after No the file keeps the telephone's number and every list as loaded.
TEST_F(TelChecklistsTest, ANumberTheLoadNamedAsMissingIsSavedForATelephoneOnlyOnAYes) {
    const std::filesystem::path File = Folder / "SMS.INI";
    for (const int Reply : {IDYES, IDNO}) {
        SCOPED_TRACE(Reply == IDYES ? "Yes" : "No");
        std::ofstream(File, std::ios::binary | std::ios::trunc)
            << "\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+79161234567\r\n[TEL 2]\r\nNUMBER=+79031112233\r\n[TEL 5]\r\n"
               "NUMBER=+79267654321\r\n[POWERUP]\r\nPATTERN=Up\r\nTELIDS=2,2,01,77\r\n[COMMAND C02]\r\nPATTERN=Open\r\n"
               "TELIDS=1,2,77\r\n";
        Form->eFileName->SetText(test::ToString(File));
        ShowPage(Form->tsCommon);
        Boxes.clear();
        Answer = Reply;
        Form->LoadIniFile();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_NE(Boxes[0].find(u"77: [POWERUP], [COMMAND C02]"), String::npos) << Utf16ToUtf8(Boxes[0]);
        ShowPage(Form->tsTels);
        DoubleClickCell(Form->DBGridKx2, 0, 2); // telephone 5
        HeadlessBackend().KeyStroke(u'A', false, true);
        HeadlessBackend().TypeText(u"77");
        HeadlessBackend().KeyStroke(VK_RETURN);
        Application()->ProcessMessages();
        Press(Form->sbSave);
        ASSERT_EQ(Boxes.size(), 2u);
        EXPECT_EQ(Boxes[1],
                  u"Списки TELIDS разделов [POWERUP], [COMMAND C02] называют номер 77, а телефона с этим "
                  u"номером нет. Телефон +79267654321 с этим номером войдёт в эти списки. Дать ему номер 77?");
        const std::vector<String> Lines = SavedLines();
        const bool Yes = Reply == IDYES;
        EXPECT_EQ(std::count(Lines.begin(), Lines.end(), u"[TEL 77]"), Yes ? 1 : 0);
        EXPECT_EQ(std::count(Lines.begin(), Lines.end(), u"[TEL 5]"), Yes ? 0 : 1);
        EXPECT_EQ(SavedLists().at(u"[COMMAND C02]"), u"1,2,77");
        EXPECT_EQ(SavedLists().at(u"[POWERUP]"), u"2,2,01,77");
        EXPECT_EQ(Boxes.size(), 2u) << "nothing else was asked";
    }
    EXPECT_TRUE(Errors.empty());
}

// A number no list names, or one the lists name only beside the telephone's own, is given without a
// question; so is a file's telephone that its lists name.
TEST_F(TelChecklistsTest, ANumberThatMakesNoListNameTheTelephoneAnewIsGivenWithoutAQuestion) {
    AppendTels({1, 3});
    AppendWithList(Form->MessageMD, 1, u"3,5");
    Form->ePowerUp->SetHint(u"7");
    for (const char16_t* NewId : {u"4", u"5"}) {
        SCOPED_TRACE(Utf16ToUtf8(NewId));
        ASSERT_TRUE(Form->TelMD->Locate(u"TelID", Variant(3), {}) || Form->TelMD->Locate(u"TelID", Variant(4), {}));
        Form->TelMD->Edit();
        Form->TelMD->FieldByName(u"TelID")->SetAsString(NewId);
        Form->TelMD->Post();
    }
    EXPECT_EQ(Column(Form->TelMD, u"TelID"), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(Column(Form->MessageMD, u"TelIds"), std::vector<std::string>{"5"});

    const std::filesystem::path File = Folder / "SMS.INI";
    std::ofstream(File, std::ios::binary) << "\xEF\xBB\xBF[POWERUP]\r\nTELIDS=7\r\n[TEL 7]\r\nNUMBER=+77\r\n";
    Form->eFileName->SetText(test::ToString(File));
    Form->LoadIniFile();
    EXPECT_EQ(Column(Form->TelMD, u"TelID"), std::vector<std::string>{"7"});
    EXPECT_TRUE(Boxes.empty()) << Utf16ToUtf8(Boxes.front());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TelChecklistsTest, AfterAMessageIsDeletedItsChecklistIsEmptyUntilThePageIsShownAgain) {
    AppendTels({1, 2});
    AppendWithList(Form->MessageMD, 1, u"1");
    AppendWithList(Form->MessageMD, 2, u"2");
    ShowPage(Form->tsMessage);
    ClickCell(Form->DBGridKx5, 0, 0); // a pending tick is dropped with the message
    Press(Form->sbMessageDel);
    EXPECT_TRUE(Errors.empty());
    EXPECT_FALSE(Form->LinkTelsMD->Active());
    EXPECT_EQ(Column(Form->MessageMD, u"ID"), std::vector<std::string>{"1"});
    ShowPage(Form->tsControl);
    ShowPage(Form->tsMessage);
    ASSERT_TRUE(Form->LinkTelsMD->Active());
    EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), (std::vector<std::string>{"True", "False"}));
}

// Regression: dropping a new row (its page's "Удалить", or Esc in its grid) moved the cursor back
// to a stored row without the after-scroll step, so the checklist kept the dropped row's empty
// ticks and the next tick rewrote the stored row's list from them.
TEST_F(TelChecklistsTest, DroppingANewRowShowsTheTicksOfTheRowTheCursorLandsOn) {
    struct DropCase {
        const char* What;
        TSpeedButton* TMainD::*Add;
        TSpeedButton* TMainD::*Del;
        TDBGridKx* TMainD::*RowGrid;
    };
    const DropCase Drops[] = {
        {"message, Удалить", &TMainD::sbMessageAdd, &TMainD::sbMessageDel, nullptr},
        {"message, Esc", &TMainD::sbMessageAdd, nullptr, &TMainD::dbgMessage},
        {"command, Удалить", &TMainD::sbCommandAdd, &TMainD::sbCommandDel, nullptr},
        {"command, Esc", &TMainD::sbCommandAdd, nullptr, &TMainD::dbgCommand},
    };
    AppendTels({1, 2});
    AppendWithList(Form->MessageMD, 1, u"1,2");
    AppendWithList(Form->CommandMD, 1, u"1,2");
    for (const DropCase& Case : Drops) {
        SCOPED_TRACE(Case.What);
        const bool Message = Case.Add == &TMainD::sbMessageAdd;
        TMemTableKx* Table = Message ? Form->MessageMD : Form->CommandMD;
        TDBGridKx* Checklist = Message ? Form->DBGridKx5 : Form->DBGridKx6;
        ShowPage(Message ? Form->tsMessage : Form->tsControl);
        Press(Form->*Case.Add);
        ASSERT_EQ(Table->State(), dsInsert);
        EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), (std::vector<std::string>{"False", "False"}));
        if (Case.Del) {
            Press(Form->*Case.Del);
        } else {
            (Form->*Case.RowGrid)->SetFocus();
            HeadlessBackend().KeyStroke(VK_ESCAPE);
            Application()->ProcessMessages();
        }
        ASSERT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), (std::vector<std::string>{"True", "True"}));
        ClickCell(Checklist, 0, 0); // untick telephone 1
        ClickCell(Checklist, 1, 1); // leaving the row posts the tick
        EXPECT_EQ(Table->FieldByName(u"TelIds")->AsString(), u"2");
        Table->Cancel();
        EXPECT_TRUE(Errors.empty());
    }
}

// Regression: a message's or command's list was a field of 100 characters and a notice's had no
// limit, so ticking telephones 100-129 saved "100,...,124," without a word, a cut inside a number
// could hand a message to telephone 12 whom nobody ticked, and 70 power-up ticks saved a list the
// device file cannot keep. A list now keeps what the file keeps of a value, 255 characters: 64
// telephones of three digits; the 65th tick and every one after it is undone with a beep and a box
// naming the list, and the list is saved whole.
TEST_F(TelChecklistsTest, ATickIsUndoneWithABoxWhenItsListWouldNotFitTheFile) {
    AppendTelRange(100, 169);
    AppendWithList(Form->MessageMD, 1, u"100");
    AppendWithList(Form->CommandMD, 1, u"100");
    for (TDBEditKx* Notice : {Form->ePowerUp, Form->ePowerDown, Form->eLowBalance}) {
        Notice->SetHint(u"100");
    }
    const struct {
        TTabSheet* Page;
        TMemTableKx* Checklist;
        const char16_t* Header;
        std::function<String()> List;
    } Cases[] = {
        {Form->tsMessage, Form->LinkTelsMD, u"[MESSAGE M01]",
         [this] { return Form->MessageMD->FieldByName(u"TelIds")->AsString(); }},
        {Form->tsControl, Form->LinkTelsMD, u"[COMMAND C01]",
         [this] { return Form->CommandMD->FieldByName(u"TelIds")->AsString(); }},
        {Form->tsCommon, Form->LinkTelsMD, u"[POWERUP]", [this] { return Form->ePowerUp->Hint(); }},
        {Form->tsCommon, Form->LinkTels2MD, u"[POWERDOWN]", [this] { return Form->ePowerDown->Hint(); }},
        {Form->tsCommon, Form->LinkTels3MD, u"[LOW BALANCE]", [this] { return Form->eLowBalance->Hint(); }},
    };
    const String Fits = IdRange(100, 163);
    ASSERT_EQ(Fits.size(), 255u);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Header));
        if (Form->pcMode->ActivePage() != Case.Page) {
            ShowPage(Case.Page);
        }
        Boxes.clear();
        const int Beeps = HeadlessBackend().BeepCount();
        for (int Row = 1; Row < 70; ++Row) {
            Tick(Case.Checklist, Row);
        }
        EXPECT_EQ(Case.List(), Fits);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 6);
        EXPECT_EQ(Boxes, std::vector<String>(6, TooLongBox(Case.Header, 259, u"Отметка отменена.")));
        const std::vector<std::string> Ticks = Column(Case.Checklist, u"Checked");
        EXPECT_EQ(std::count(Ticks.begin(), Ticks.begin() + 64, "True"), 64);
        EXPECT_EQ(std::count(Ticks.begin() + 64, Ticks.end(), "False"), 6);
        EXPECT_EQ(Case.Checklist->State(), dsBrowse);
    }
    const std::map<String, String> Saved = SavedLists();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Header));
        ASSERT_TRUE(Saved.count(Case.Header));
        EXPECT_EQ(Saved.at(Case.Header), Fits);
    }
    EXPECT_TRUE(Errors.empty());
}

// The lists of the reproductions, which fit the file: every telephone ticked is saved, none is cut
// into another, and the next load ticks exactly the telephones that were ticked.
TEST_F(TelChecklistsTest, TickedListsAreSavedWholeAndLoadAsTicked) {
    const struct {
        const char* What;
        std::vector<int> Tels;
        int Unticked; // the one row left unticked, -1 for none
        String Saved;
    } Cases[] = {
        {"telephones 100-129, all ticked", {}, -1, IdRange(100, 129)},
        {"1, 12, 100-123 and 125, all but 12", {1, 12}, 1, u"1," + IdRange(100, 123) + u",125"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Form->TelMD->EmptyTable();
        Form->MessageMD->EmptyTable();
        Form->CommandMD->EmptyTable();
        for (int Id : Case.Tels) {
            AppendTel(Id);
        }
        if (Case.Tels.empty()) {
            AppendTelRange(100, 129);
        } else {
            AppendTelRange(100, 123);
            AppendTel(125);
        }
        const String First = IntToStr(Case.Tels.empty() ? 100 : Case.Tels[0]);
        AppendWithList(Form->MessageMD, 1, First);
        AppendWithList(Form->CommandMD, 1, First);
        for (const TickPage& Page : TickPages) {
            ShowPage(Form->*Page.Page);
            for (int Row = 1; Row < Form->LinkTelsMD->RecordCount(); ++Row) {
                Tick(Form->LinkTelsMD, Row, Row != Case.Unticked);
            }
        }
        const std::map<String, String> Saved = SavedLists();
        EXPECT_EQ(Saved.at(u"[MESSAGE M01]"), Case.Saved);
        EXPECT_EQ(Saved.at(u"[COMMAND C01]"), Case.Saved);

        Form->LoadIniFile();
        ShowPage(Form->tsMessage);
        std::vector<std::string> Ticked(static_cast<std::size_t>(Form->LinkTelsMD->RecordCount()), "True");
        if (Case.Unticked >= 0) {
            Ticked[static_cast<std::size_t>(Case.Unticked)] = "False";
        }
        EXPECT_EQ(Column(Form->LinkTelsMD, u"Checked"), Ticked);
        EXPECT_TRUE(Boxes.empty());
        ShowPage(Form->tsTels);
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: renumbering cut the lists that named the telephone to 100 characters, so that
// telephone 123 became 12 in them. A list keeps the new number whole; a renumbering, or a delete,
// that would make a list longer than the file keeps is refused with a beep and a box naming the list,
// and the telephone and every list stay as they were.
TEST_F(TelChecklistsTest, RenumberingOrDeletingKeepsEveryListWholeOrIsRefused) {
    const String Full = u"1,2," + IdRange(100, 162); // 255 characters
    const struct {
        const char* What;
        String PowerDown;
        const char16_t* NewId; // empty: the telephone is deleted
        String After;          // the lists after the change; empty: refused
        const char16_t* Box;
    } Cases[] = {
        {"renumbered, list fits", u"1,2," + IdRange(100, 123), u"200", u"200,2," + IdRange(100, 123), nullptr},
        {"renumbered, list would not fit", Full, u"200", u"", u"Номер телефона не изменён."},
        // The entry no telephone has is written back quoted, one character longer than it came.
        {"deleted, list would not fit", u"a\"b,1,2," + IdRange(100, 161), u"", u"", u"Телефон не удалён."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Form->TelMD->EmptyTable();
        Form->CommandMD->EmptyTable();
        Form->ePowerDown->SetHint(u"");
        AppendTels({1, 2, 12});
        AppendTelRange(100, 162);
        Form->ePowerDown->SetHint(Case.PowerDown);
        AppendWithList(Form->CommandMD, 3, Case.PowerDown);
        Boxes.clear();
        const int Beeps = HeadlessBackend().BeepCount();
        ASSERT_TRUE(Form->TelMD->Locate(u"TelID", Variant(1), {}));
        const bool Refused = Case.After.empty();
        if (*Case.NewId) {
            Form->TelMD->Edit();
            Form->TelMD->FieldByName(u"TelID")->SetAsString(Case.NewId);
        }
        try {
            if (*Case.NewId) {
                Form->TelMD->Post();
            } else {
                Form->TelMD->Delete();
            }
            EXPECT_FALSE(Refused);
        } catch (const EAbort&) {
            EXPECT_TRUE(Refused);
            if (Form->TelMD->State() == dsEdit) {
                Form->TelMD->Cancel();
            }
        }
        EXPECT_EQ(Form->TelMD->RecordCount(), Refused || *Case.NewId ? 66 : 65);
        EXPECT_EQ(Column(Form->TelMD, u"TelID")[0], Refused ? "1" : Utf16ToUtf8(Case.NewId));
        EXPECT_EQ(Form->ePowerDown->Hint(), Refused ? Case.PowerDown : Case.After);
        EXPECT_EQ(Column(Form->CommandMD, u"TelIds"),
                  std::vector<std::string>{Utf16ToUtf8(Refused ? Case.PowerDown : Case.After)});
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        if (Refused) {
            const int Length = static_cast<int>(Case.PowerDown.size()) + (*Case.NewId ? 2 : 1);
            EXPECT_EQ(Boxes, std::vector<String>{TooLongBox(u"[POWERDOWN]", Length, Case.Box)});
        } else {
            EXPECT_TRUE(Boxes.empty());
        }
    }
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx
