// Tests of the identifier and number rules: the first free number, every refusal of a post, the
// uniqueness decided from the rows the table holds (so edits, deletes and re-posts never refuse a
// good number or hide a free one), and the delete buttons on new and on empty tables.
#include "MainTablesTestSupport.h"

#include "app/MainFInternal.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/classes/Strings.h"

#include <gtest/gtest.h>

#include <utility>

namespace kx {
namespace {

using test::MainTablesFixture;
using test::MessageOf;

class IdentifierRulesTest : public MainTablesFixture {};

TEST_F(IdentifierRulesTest, FirstFreeIdIsTheSmallestNumberNotInTheList) {
    const struct {
        const char16_t* List;
        int Max;
        int Expected;
    } Cases[] = {
        {u"1,2,4", 20, 3}, {u"", 20, 1}, {u"2,3", 20, 1},           {u"1,2", 2, 0},
        {u"", 0, 0},       {u"", -1, 0}, {u"5,7,1,2,3,4,6", 10, 8},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Utf16ToUtf8(Case.List)) + " up to " + std::to_string(Case.Max));
        TStringList* List = New<TStringList>();
        List->SetCommaText(Case.List);
        EXPECT_EQ(TMainD::FirstFreeId(List, Case.Max), Case.Expected);
        List->Free();
    }
    TStringList* Full = New<TStringList>();
    for (int I = 1; I <= 20; ++I) {
        Full->Add(IntToStr(I));
    }
    EXPECT_EQ(TMainD::FirstFreeId(Full, 20), 0);
    Full->Free();
}

// Fault: the editor reads every stored identifier of a table row by row in instant-read mode; a
// field-value handler that left that mode itself made the row's own leave fail in a clean-up that let
// nothing pass, and the editor ended with its unsaved work. The failure reaches the caller instead.
TEST(IdsInTableTest, AHandlerLeavingTheRowReadRaisesToTheCaller) {
    TMemTableKx* Table = test::MakeTable(u"T");
    test::AddInteger(Table, u"Id");
    Table->Open();
    for (int Id : {3, 1}) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id);
        Table->Post();
    }
    bool Armed = true;
    Table->OnGetFieldValue = [&](TCustomMemTableKx* MemTable, TField*, Variant&) {
        if (std::exchange(Armed, false)) {
            MemTable->InstantReadLeave();
        }
    };
    EXPECT_EQ(MessageOf([&] { IdsInTable(Table, u"Id"); }), u"TCustomMemTableKx not in instant read mode.");
    Table->OnGetFieldValue = nullptr;
    EXPECT_FALSE(Table->InstantReadMode());
    EXPECT_EQ(IdsInTable(Table, u"Id")->CommaText(), u"3,1");
    Table->Free();
}

TEST_F(IdentifierRulesTest, WithTelephonesOneTwoAndFourTheButtonAddsThree) {
    for (int Id : {1, 2, 4}) {
        AppendTel(Id);
    }
    Form->sbTelAddClick(nullptr);
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 3);
}

// Each refusal: the post does not happen, the row stays in its editing state with what was typed.
TEST_F(IdentifierRulesTest, EveryRefusalLeavesTheRowInEditWithItsMessage) {
    AppendTel(1);
    AppendWithList(Form->MessageMD, 7, u"");
    AppendWithList(Form->CommandMD, 7, u"");
    Form->sbWTimerAddClick(nullptr);
    Form->WeektimerMD->Post();
    const struct {
        const char* What;
        TMemTableKx* Table;
        std::function<void()> Fill;
        const char16_t* Message;
    } Cases[] = {
        {"telephone without a number", Form->TelMD, [&] { Form->TelMD->FieldByName(u"TelID")->SetAsInteger(2); },
         u"The number must be in the international format: start with +"},
        {"telephone in national format", Form->TelMD,
         [&] {
             Form->TelMD->FieldByName(u"TelID")->SetAsInteger(2);
             Form->TelMD->FieldByName(u"Number")->SetAsString(u"89001234567");
         },
         u"The number must be in the international format: start with +"},
        {"telephone with a taken identifier", Form->TelMD,
         [&] {
             Form->TelMD->FieldByName(u"TelID")->SetAsInteger(1);
             Form->TelMD->FieldByName(u"Number")->SetAsString(u"+79001234567");
         },
         u"Such ID already exists!"},
        {"message with a taken number", Form->MessageMD, [&] { Form->MessageMD->FieldByName(u"ID")->SetAsInteger(7); },
         u"This number already exists"},
        {"command with a taken number", Form->CommandMD, [&] { Form->CommandMD->FieldByName(u"ID")->SetAsInteger(7); },
         u"This number already exists"},
        {"timer with a taken number", Form->WeektimerMD,
         [&] { Form->WeektimerMD->FieldByName(u"ID")->SetAsInteger(1); }, u"This number already exists"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Case.Table->Append();
        Case.Fill();
        EXPECT_EQ(MessageOf([&] { Case.Table->Post(); }), Case.Message);
        EXPECT_EQ(Case.Table->State(), dsInsert);
        EXPECT_EQ(Case.Table->RecordCount(), 1);
        Case.Table->Cancel();
    }
    // Typing a taken number into a row already posted is refused the same way.
    AppendWithList(Form->MessageMD, 8, u"");
    Form->MessageMD->Edit();
    Form->MessageMD->FieldByName(u"ID")->SetAsInteger(7);
    EXPECT_EQ(MessageOf([&] { Form->MessageMD->Post(); }), u"This number already exists");
    EXPECT_EQ(Form->MessageMD->State(), dsEdit);
}

// Regression: a number outside what the device knows (a message numbered 60) was posted and kept
// in the grid, and the next save left the row out without a word.
TEST_F(IdentifierRulesTest, ANumberTheDeviceDoesNotKnowIsRefusedWithTheRange) {
    const struct {
        TMemTableKx* Table;
        Variant Id;
        const char16_t* Message;
    } Cases[] = {
        {Form->MessageMD, Variant(60), u"The number must be from 1 to 50"},
        {Form->MessageMD, Variant(0), u"The number must be from 1 to 50"},
        {Form->MessageMD, Variant(-1), u"The number must be from 1 to 50"},
        {Form->MessageMD, Null(), u"The number must be from 1 to 50"},
        {Form->CommandMD, Variant(21), u"The number must be from 1 to 20"},
        {Form->WeektimerMD, Variant(11), u"The number must be from 1 to 10"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(test::Utf8(Case.Table->Name() + u" " + VarToStr(Case.Id)));
        Case.Table->Append();
        Case.Table->FieldByName(u"ID")->SetAsInteger(5);
        Case.Table->Post();
        Case.Table->Edit();
        Case.Table->FieldByName(u"ID")->SetValue(Case.Id);
        EXPECT_EQ(MessageOf([&] { Case.Table->Post(); }), Case.Message) << "a posted row edited";
        Case.Table->Cancel();
        Case.Table->Append();
        Case.Table->FieldByName(u"ID")->SetValue(Case.Id);
        EXPECT_EQ(MessageOf([&] { Case.Table->Post(); }), Case.Message) << "a new row";
        EXPECT_EQ(Case.Table->State(), dsInsert);
        Case.Table->Cancel();
        Case.Table->Edit();
        Case.Table->FieldByName(u"ID")->SetAsInteger(Case.Table == Form->MessageMD ? 50 : 1);
        EXPECT_EQ(MessageOf([&] { Case.Table->Post(); }), u"(nothing raised)") << "the last or first number";
        Case.Table->Delete();
    }
}

// Typed into the grid, the number is refused through the error box and stays for correcting.
TEST_F(IdentifierRulesTest, ANumberTypedIntoTheGridOutsideTheRangeIsRefused) {
    ShowPage(Form->tsMessage);
    Form->sbMessageAddClick(nullptr);
    Form->MessageMD->Post();
    ClickCell(Form->dbgMessage, 1, 0);
    HeadlessBackend().TypeText(u"60");
    HeadlessBackend().KeyStroke(VK_RETURN, false, false);
    Application()->ProcessMessages();
    Press(Form->sbMessageAdd);
    ASSERT_FALSE(Errors.empty());
    EXPECT_EQ(Errors.back(), u"The number must be from 1 to 50.");
    EXPECT_EQ(Form->MessageMD->RecordCount(), 1);
    EXPECT_EQ(Form->MessageMD->State(), dsEdit);
    EXPECT_EQ(Form->MessageMD->FieldByName(u"ID")->AsString(), u"60");
    Form->MessageMD->Cancel();
    EXPECT_EQ(Form->MessageMD->FieldByName(u"ID")->AsString(), u"1") << "nothing was posted";
}

TEST_F(IdentifierRulesTest, ARefusedPostReachesTheOperatorThroughTheErrorBox) {
    Press(Form->sbTelAdd); // a row with no number yet
    Press(Form->sbTelAdd); // posts it first: refused, nothing added
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors.front(), u"The number must be in the international format: start with +");
    EXPECT_EQ(Form->TelMD->State(), dsInsert);
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 1);
}

TEST_F(IdentifierRulesTest, PostingARowAgainUnchangedPasses) {
    AddTels(3);
    Form->TelMD->First();
    Form->TelMD->Next();
    Form->TelMD->Edit();
    Form->TelMD->Post();
    Form->TelMD->Edit();
    Form->TelMD->FieldByName(u"rem")->SetAsString(u"office");
    EXPECT_NO_THROW(Form->TelMD->Post());
    EXPECT_EQ(Column(Form->TelMD, u"TelID"), (std::vector<std::string>{"1", "2", "3"}));
}

// Regression: uniqueness was decided from a list of (identifier, record number) kept at each
// post. A delete moves the rows behind it up, so re-posting one of them unchanged was refused as a
// duplicate of its own stale entry.
TEST_F(IdentifierRulesTest, RePostingARowThatMovedUpAfterADeletePasses) {
    for (int Id : {1, 2, 3}) {
        AppendWithList(Form->MessageMD, Id, u"");
    }
    Form->MessageMD->First();
    Form->sbMessageDelClick(nullptr);
    Form->MessageMD->Last(); // message 3, now row 2
    Form->MessageMD->Edit();
    Form->MessageMD->FieldByName(u"Pattern")->SetAsString(u"Свет #v");
    EXPECT_NO_THROW(Form->MessageMD->Post());
    EXPECT_EQ(Column(Form->MessageMD, u"ID"), (std::vector<std::string>{"2", "3"}));
}

// Regression: changing an identifier left its old number in the kept list, so the number was
// neither handed out again nor accepted when typed into another row.
TEST_F(IdentifierRulesTest, AChangedIdentifierFreesItsOldNumber) {
    AddTels(2);
    Form->TelMD->First();
    Form->TelMD->Edit();
    Form->TelMD->FieldByName(u"TelID")->SetAsInteger(30); // beyond the handed-out range, kept
    Form->TelMD->Post();
    Form->sbTelAddClick(nullptr);
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 1);
    Form->TelMD->FieldByName(u"Number")->SetAsString(u"+7");
    EXPECT_NO_THROW(Form->TelMD->Post());
    EXPECT_EQ(Column(Form->TelMD, u"TelID"), (std::vector<std::string>{"30", "2", "1"}));
    // And the new number is taken now.
    Form->TelMD->First();
    Form->TelMD->Next();
    Form->TelMD->Edit();
    Form->TelMD->FieldByName(u"TelID")->SetAsInteger(30);
    EXPECT_EQ(MessageOf([&] { Form->TelMD->Post(); }), u"Such ID already exists!");
}

// The taken number is looked up through the table's index, which must follow every post and
// delete, and find a holder standing before or after the row being edited.
TEST_F(IdentifierRulesTest, ATakenNumberIsFoundOnEitherSideOfTheEditedRowUntilItsRowIsDeleted) {
    for (int Id : {1, 2, 3}) {
        AppendWithList(Form->MessageMD, Id, u"");
    }
    const auto EditRowTo = [&](int Row, int Id) {
        Form->MessageMD->First();
        Form->MessageMD->MoveBy(Row - 1);
        Form->MessageMD->Edit();
        Form->MessageMD->FieldByName(u"ID")->SetAsInteger(Id);
        return MessageOf([&] { Form->MessageMD->Post(); });
    };
    EXPECT_EQ(EditRowTo(1, 3), u"This number already exists") << "holder after the row";
    Form->MessageMD->Cancel();
    EXPECT_EQ(EditRowTo(3, 1), u"This number already exists") << "holder before the row";
    Form->MessageMD->Cancel();
    Form->MessageMD->Last();
    Form->sbMessageDelClick(nullptr);
    EXPECT_EQ(EditRowTo(1, 3), u"(nothing raised)") << "the deleted row's number is free";
    EXPECT_EQ(Column(Form->MessageMD, u"ID"), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(EditRowTo(2, 1), u"(nothing raised)") << "the edited row's old number is free";
}

TEST_F(IdentifierRulesTest, DeletingATimerFreesItsNumberForTheNextAdd) {
    for (int I = 0; I < 3; ++I) {
        Form->sbWTimerAddClick(nullptr);
    }
    Form->WeektimerMD->Post();
    Form->SetModified(false);
    Form->WeektimerMD->First();
    Form->WeektimerMD->Next();
    Form->sbWTimerDelClick(nullptr);
    EXPECT_TRUE(Form->Modified());
    Form->sbWTimerAddClick(nullptr);
    EXPECT_EQ(Form->WeektimerMD->FieldByName(u"ID")->AsInteger(), 2);
}

// Regression: "Удалить" on a row added but not posted deleted nothing on an empty table (it is
// counted empty) or the posted row the new one was appended after.
TEST_F(IdentifierRulesTest, DeleteOnANewUnpostedRowDropsOnlyThatRow) {
    const struct {
        const char* What;
        int Posted;
    } Cases[] = {{"on an empty table", 0}, {"after posted rows", 2}};
    ShowPage(Form->tsMessage);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Form->MessageMD->EmptyTable();
        for (int I = 0; I < Case.Posted; ++I) {
            AppendWithList(Form->MessageMD, I + 1, u"");
        }
        Press(Form->sbMessageAdd);
        ASSERT_EQ(Form->MessageMD->State(), dsInsert);
        Press(Form->sbMessageDel);
        EXPECT_EQ(Form->MessageMD->State(), dsBrowse);
        EXPECT_EQ(Form->MessageMD->RecordCount(), Case.Posted);
        EXPECT_EQ(Column(Form->MessageMD, u"ID").size(), static_cast<std::size_t>(Case.Posted));
        EXPECT_TRUE(Errors.empty());
    }
}

TEST_F(IdentifierRulesTest, DeleteButtonsOnEmptyTablesDoNothingAndShowNothing) {
    ShowPage(Form->tsWeekTimer);
    for (TSpeedButton* Del : {Form->sbTelDel, Form->sbMessageDel, Form->sbCommandDel, Form->sbWTimerDel}) {
        SCOPED_TRACE(std::string(Utf16ToUtf8(Del->Name())));
        EXPECT_THROW(Del->Click(), EAbort);
    }
    Press(Form->sbWTimerDel);
    EXPECT_TRUE(Errors.empty());
    EXPECT_FALSE(Form->Modified());
}

// A page with its add button, grid and table, and the columns of a new row the operator types into.
struct NewRowCase {
    const char* What;
    TTabSheet* TMainD::*Page;
    TSpeedButton* TMainD::*Add;
    TDBGridKx* TMainD::*Grid;
    TMemTableKx* TMainD::*Table;
    int FirstToFill;       // the first column the operator can type into that the button left empty
    int TypedInto;         // a column the operator types into after the number
    const char16_t* Field; // FirstToFill's field
};

const NewRowCase NewRowCases[] = {
    {"telephones", &TMainD::tsTels, &TMainD::sbTelAdd, &TMainD::DBGridKx2, &TMainD::TelMD, 1, 1, u"Number"},
    {"messages", &TMainD::tsMessage, &TMainD::sbMessageAdd, &TMainD::dbgMessage, &TMainD::MessageMD, 2, 2, u"Pattern"},
    {"commands", &TMainD::tsControl, &TMainD::sbCommandAdd, &TMainD::dbgCommand, &TMainD::CommandMD, 2, 2, u"Pattern"},
    {"week timers", &TMainD::tsWeekTimer, &TMainD::sbWTimerAdd, &TMainD::DBGridKx1, &TMainD::WeektimerMD, 12, 12,
     u"rem"},
};

class IdentifierRulesNewRowTest : public IdentifierRulesTest {
protected:
    // One posted row on the page's table, made as the loader makes rows.
    void PostOneRow(const NewRowCase& Case) {
        TMemTableKx* Table = Form->*Case.Table;
        if (Table == Form->TelMD) {
            AppendTel(1);
        } else if (Table == Form->WeektimerMD) {
            Form->sbWTimerAddClick(nullptr);
            Table->Post();
        } else {
            AppendWithList(Table, 1, u"");
        }
    }
    void Keys(std::initializer_list<Word> Strokes) {
        for (const Word Key : Strokes) {
            HeadlessBackend().KeyStroke(Key);
            Application()->ProcessMessages();
        }
    }
};

// Regression: "Добавить" left the keyboard focus where it was (the read-only file box at start), so
// what the operator typed next went nowhere and Esc could not drop the new row. Then it went into
// the identifier the button had just filled in: a telephone number typed there was refused with the
// identifier's range, a template left letters in the ID. It goes into the first cell still to fill.
TEST_F(IdentifierRulesNewRowTest, AddPutsTheFocusIntoTheNewRowsFirstCellToFill) {
    for (const NewRowCase& Case : NewRowCases) {
        SCOPED_TRACE(Case.What);
        ShowPage(Form->*Case.Page);
        PostOneRow(Case);
        Form->eFileName->SetFocus();
        Press(Form->*Case.Add);
        TDBGridKx* Grid = Form->*Case.Grid;
        TMemTableKx* Table = Form->*Case.Table;
        ASSERT_EQ(Table->State(), dsInsert);
        const Integer Id = Table->FieldByName(Table == Form->TelMD ? u"TelID" : u"ID")->AsInteger();
        EXPECT_TRUE(Grid->Focused());
        EXPECT_EQ(Grid->SelectedIndex(), Case.FirstToFill);
        EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + 1) << "the new row";
        HeadlessBackend().TypeText(u"+7ee");
        Application()->ProcessMessages();
        ASSERT_TRUE(Grid->EditorMode());
        EXPECT_EQ(Grid->InplaceEditor()->Text(), u"+7ee");
        Keys({VK_RETURN});
        EXPECT_EQ(Table->FieldByName(Case.Field)->AsString(), u"+7ee");
        EXPECT_EQ(Table->FieldByName(Table == Form->TelMD ? u"TelID" : u"ID")->AsInteger(), Id);
        Keys({VK_ESCAPE, VK_ESCAPE});
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Table->RecordCount(), 1) << "Esc, Esc dropped the new row";
        EXPECT_TRUE(Errors.empty());
    }
}

// Regression: an integer cell took "e", "E" and the decimal separator, so a letter typed into an
// identifier stayed there and ended in a conversion message.
TEST_F(IdentifierRulesNewRowTest, AnIdentifierCellTakesDigitsAndASignOnly) {
    for (const NewRowCase& Case : NewRowCases) {
        SCOPED_TRACE(Case.What);
        ShowPage(Form->*Case.Page);
        PostOneRow(Case);
        TDBGridKx* Grid = Form->*Case.Grid;
        const int IdColumn = Case.Table == &TMainD::TelMD ? 0 : 1;
        DoubleClickCell(Grid, IdColumn, 0);
        ASSERT_TRUE(Grid->EditorMode());
        HeadlessBackend().KeyStroke(u'A', false, true);
        HeadlessBackend().TypeText(u"1e.E,5");
        Application()->ProcessMessages();
        EXPECT_EQ(Grid->InplaceEditor()->Text(), u"15");
        Keys({VK_ESCAPE, VK_ESCAPE});
        EXPECT_EQ((Form->*Case.Table)->State(), dsBrowse);
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a press on the new row, on the cell where the operator starts typing, moved the table
// by no rows, and that move posted the row first: the telephone page refused it with the number
// rule before anything could be typed, and the other pages posted it silently, so that Esc no longer
// dropped it.
TEST_F(IdentifierRulesNewRowTest, APressIntoTheNewRowLeavesItNewAndEscDropsIt) {
    for (const NewRowCase& Case : NewRowCases) {
        SCOPED_TRACE(Case.What);
        ShowPage(Form->*Case.Page);
        PostOneRow(Case);
        Press(Form->*Case.Add);
        TMemTableKx* Table = Form->*Case.Table;
        ClickCell(Form->*Case.Grid, Case.TypedInto, 1);
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Table->State(), dsInsert);
        EXPECT_EQ((Form->*Case.Grid)->SelectedIndex(), Case.TypedInto);
        Keys({VK_ESCAPE, VK_ESCAPE});
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Table->RecordCount(), 1);
        Errors.clear();
    }
}

// Regression: after the number rule refused a press on another row, the press's column was lost
// and the number typed next went into TelID, which then refused it with the range of a 32-bit
// integer. The press's column becomes current in the row that stays, as the grid shows it.
TEST_F(IdentifierRulesTest, ARefusedPressSendsTheTypedNumberToThePressedColumnNotTelId) {
    AppendTel(1);
    Press(Form->sbTelAdd);
    ClickCell(Form->DBGridKx2, 1, 0); // the number of telephone 1
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors.front(), u"The number must be in the international format: start with +");
    EXPECT_EQ(Form->TelMD->State(), dsInsert);
    EXPECT_EQ(Form->DBGridKx2->SelectedIndex(), 1);
    HeadlessBackend().TypeText(u"+79001112233");
    HeadlessBackend().KeyStroke(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(Form->TelMD->FieldByName(u"Number")->AsString(), u"+79001112233");
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 2);
    ClickCell(Form->DBGridKx2, 1, 0); // leaving the row posts it now
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Form->TelMD->State(), dsBrowse);
    EXPECT_EQ(Column(Form->TelMD, u"Number"), (std::vector<std::string>{"+79111", "+79001112233"}));
}

// A telephone identifier the device does not know (its telephone book numbers entries 1 to 255) is
// refused with the device's range, as message, command and timer numbers are; one too large for the
// field's integer is refused the same way when it is typed, not with the integer's range.
TEST_F(IdentifierRulesTest, ATelephoneIdentifierOutsideTheDevicesRangeIsRefusedWithTheRange) {
    for (const Variant& Id : {Variant(256), Variant(0), Variant(-3), Null()}) {
        SCOPED_TRACE(test::Utf8(VarToStr(Id)));
        Form->TelMD->Append();
        Form->TelMD->FieldByName(u"Number")->SetAsString(u"+7900");
        Form->TelMD->FieldByName(u"TelID")->SetValue(Id);
        EXPECT_EQ(MessageOf([&] { Form->TelMD->Post(); }), u"The number must be from 1 to 255");
        EXPECT_EQ(Form->TelMD->State(), dsInsert);
        Form->TelMD->FieldByName(u"TelID")->SetAsInteger(255);
        EXPECT_EQ(MessageOf([&] { Form->TelMD->Post(); }), u"(nothing raised)");
        Form->TelMD->Delete();
    }
    const struct {
        TMemTableKx* Table;
        const char16_t* Field;
        const char16_t* Message;
    } Typed[] = {
        {Form->TelMD, u"TelID", u"The number must be from 1 to 255"},
        {Form->MessageMD, u"ID", u"The number must be from 1 to 50"},
        {Form->CommandMD, u"ID", u"The number must be from 1 to 20"},
        {Form->WeektimerMD, u"ID", u"The number must be from 1 to 10"},
    };
    for (const auto& Case : Typed) {
        SCOPED_TRACE(test::Utf8(Case.Table->Name()));
        Case.Table->Append();
        TField* Id = Case.Table->FieldByName(Case.Field);
        Id->SetAsInteger(1);
        for (const char16_t* Text : {u"790011122445100", u"-2147483649", u"99999999999999999999999"}) {
            EXPECT_EQ(MessageOf([&] { Id->SetText(Text); }), Case.Message) << test::Utf8(Text);
            EXPECT_EQ(Id->AsInteger(), 1);
        }
        Id->SetText(u"7");
        EXPECT_EQ(Id->AsInteger(), 7);
        Case.Table->Cancel();
    }
}

// Typed into the grid, the identifier too large for an integer reaches the operator with the range.
TEST_F(IdentifierRulesTest, ATooLargeTelIdTypedIntoTheGridIsRefusedWithTheRange) {
    Press(Form->sbTelAdd);
    Form->DBGridKx2->SetSelectedIndex(0);
    HeadlessBackend().TypeText(u"790011122445100");
    HeadlessBackend().KeyStroke(VK_RETURN);
    Application()->ProcessMessages();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors.front(), u"The number must be from 1 to 255.");
    EXPECT_EQ(Form->TelMD->FieldByName(u"TelID")->AsInteger(), 1);
}

} // namespace
} // namespace kx
