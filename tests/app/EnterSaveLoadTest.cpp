// EnterSaveLoadTest.cpp: values entered as the operator enters them, typed and pasted into the
// editor's own cells and boxes, survive a save and a load: the tables and boxes show after the load
// what they showed before the save, or the entry was refused with a beep when it was made.
//
// The oracle is the test's own: the field sizes as the window's design gives them, what a cell of
// one line makes of several pasted lines, and how typing stops at a size, written here apart from
// the product's code.
#include "MainTablesTestSupport.h"

#include "app/SmsIniFormat.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kx::test {
namespace {

// Blanks at either end of a value or of a remark line: the file's reading trims its lines.
constexpr bool WithBlanksAtTheEnds = false;

// A cell the operator types into: its page, grid, table and column, the column of the row's number
// (clicked to leave the cell), the field's size in UTF-16 units, whether it holds several lines, and
// whether it is 8-bit text.
struct TCell {
    TTabSheet* TMainD::*Page;
    TDBGridKx* TMainD::*Grid;
    TMemTableKx* TMainD::*Table;
    int Col;
    int IdCol;
    const char16_t* Field;
    int Size;
    bool Lines;
    bool EightBit;
};

const TCell Cells[] = {
    {&TMainD::tsTels, &TMainD::DBGridKx2, &TMainD::TelMD, 1, 0, u"Number", 15, false, true},
    {&TMainD::tsTels, &TMainD::DBGridKx2, &TMainD::TelMD, 2, 0, u"rem", 200, true, false},
    {&TMainD::tsMessage, &TMainD::dbgMessage, &TMainD::MessageMD, 2, 1, u"Pattern", 130, false, false},
    {&TMainD::tsMessage, &TMainD::dbgMessage, &TMainD::MessageMD, 3, 1, u"rem", 200, true, false},
    {&TMainD::tsControl, &TMainD::dbgCommand, &TMainD::CommandMD, 2, 1, u"Pattern", 130, false, false},
    {&TMainD::tsControl, &TMainD::dbgCommand, &TMainD::CommandMD, 3, 1, u"rem", 500, true, false},
    {&TMainD::tsWeekTimer, &TMainD::DBGridKx1, &TMainD::WeektimerMD, 12, 1, u"rem", 200, true, false},
};

struct TBox {
    TTabSheet* TMainD::*Page;
    TDBEditKx* TMainD::*Box;
};

const TBox Boxes[] = {
    {&TMainD::tsCommon, &TMainD::eNumber},           {&TMainD::tsCommon, &TMainD::eSend},
    {&TMainD::tsCommon, &TMainD::eAnswer},           {&TMainD::tsCommon, &TMainD::eDebtAnswer},
    {&TMainD::tsCommon, &TMainD::ePowerUp},          {&TMainD::tsCommon, &TMainD::ePowerDown},
    {&TMainD::tsCommon, &TMainD::eLowBalance},       {&TMainD::tsControl, &TMainD::eCommandConfirm},
    {&TMainD::tsControl, &TMainD::eCommandRejected},
};
constexpr int BoxSize = 255; // what the file keeps of a value

bool IsLineBreak(char16_t C) {
    return C == u'\r' || C == u'\n';
}

// A text's characters, a surrogate pair as one.
std::vector<String> Characters(const String& Text) {
    std::vector<String> Result;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const bool Pair = Text[I] >= 0xD800 && Text[I] <= 0xDBFF && I + 1 < Text.size();
        Result.push_back(Text.substr(I, Pair ? 2 : 1));
        I += Pair ? 1 : 0;
    }
    return Result;
}

// Text with each line break ("\r\n", "\n" or "\r") replaced by Break.
String EachBreakAs(const String& Text, const String& Break) {
    String Result;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (!IsLineBreak(Text[I])) {
            Result += Text[I];
            continue;
        }
        Result += Break;
        if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
            ++I;
        }
    }
    return Result;
}

// What a cell or box of one line shows of a pasted text: the breaks at its end dropped, each other
// break one blank.
String OneLine(String Text) {
    while (!Text.empty() && IsLineBreak(Text.back())) {
        Text.pop_back();
    }
    return EachBreakAs(Text, u" ");
}

// A pasted remark's lines as the cell keeps them: each break as "\r\n", the break Enter types.
String TypedBreaks(const String& Text) {
    return EachBreakAs(Text, u"\r\n");
}

// The lines a remark shows, whichever break separates them.
String RemarkLines(const String& Text) {
    return EachBreakAs(Text, u"\n");
}

// Whether the 8-bit fields' code page (Windows-1251) holds the character.
bool InCodePage(const String& C) {
    static const String UpperHalf = u"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї";
    return C.size() == 1 && (C[0] < 0x80 || (C[0] >= u'А' && C[0] <= u'я') || UpperHalf.find(C[0]) != String::npos);
}

// What the operator's entry leaves in a cell or box of Size units that held Old: typing takes each
// character that still fits and refuses (beeps) the others; a paste fits whole or is refused. An
// 8-bit field refuses a character its code page lacks.
String Entered(const String& Old, const String& Text, int Size, bool Lines, bool EightBit, bool Typed, bool& Refused) {
    Refused = false;
    if (Typed) {
        String Result;
        for (const String& C : Characters(Text)) {
            if (static_cast<int>(Result.size() + C.size()) <= Size && (!EightBit || InCodePage(C))) {
                Result += C;
            } else {
                Refused = true;
            }
        }
        return Result;
    }
    const String Pasted = Lines ? TypedBreaks(Text) : OneLine(Text);
    const std::vector<String> Chars = Characters(Pasted);
    if (static_cast<int>(Pasted.size()) > Size ||
        (EightBit && !std::all_of(Chars.begin(), Chars.end(), [](const String& C) { return InCodePage(C); }))) {
        Refused = true;
        return Old;
    }
    return Pasted;
}

class EnterSaveLoadTest : public MainTablesFixture {
protected:
    void SetUp() override {
        MainTablesFixture::SetUp();
        OldBoxHook = SetMessageBoxHook([this](const String& Text, const String&, UINT) {
            Messages.push_back(Text);
            return IDYES;
        });
        File = Folder / "SMS.INI";
        AddTels(2);
        for (int I = 0; I < 2; ++I) {
            for (auto Add : {&TMainD::sbMessageAddClick, &TMainD::sbCommandAddClick, &TMainD::sbWTimerAddClick}) {
                (Form->*Add)(nullptr);
            }
            for (TMemTableKx* Table : {Form->MessageMD, Form->CommandMD, Form->WeektimerMD}) {
                if (Table->State() != dsBrowse) {
                    Table->Post();
                }
            }
        }
        for (const TBox& Box : Boxes) {
            (Form->*Box.Box)->SetText(u"start");
        }
    }
    void TearDown() override {
        MainTablesFixture::TearDown();
        SetMessageBoxHook(OldBoxHook);
    }

    void ShowPageOnce(TTabSheet* Page) {
        if (Form->pcMode->ActivePage() != Page) {
            ShowPage(Page);
        }
    }

    // A text of about Length units of the classes the generator is asked for; never empty (a blank
    // value saves as its default) and, typed, of one line.
    String RandomText(std::mt19937& Random, int Length, bool Lines, bool Typed) {
        static const String Plain = u"abcXYZ0123456789+-#*()=;[]!?.,:/@_\"'";
        static const String Cyrillic = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЁЖЯ№";
        static const std::vector<String> Wide = {u"°C", u"₽", u"Δ", u"≈",  u"φ",
                                                 u"€",  u"¥",   u"ü", u"中", u"\U0001F600"};
        if (Lines && Random() % 6 == 0) {
            // A standard comment as the remark, or as a line among others (the empty one too).
            const String Line = SmsIniStandardComment(static_cast<int>(Random() % SmsIniStandardCommentCount));
            if (Typed || (!Line.empty() && Random() % 2 == 0)) {
                return Line.empty() ? String(u"x") : Line;
            }
            return u"x\r\n" + Line + u"\r\ny";
        }
        String Result;
        while (static_cast<int>(Result.size()) < Length) {
            const unsigned Kind = Random() % 10;
            if (Kind < 4) {
                Result += Plain[Random() % Plain.size()];
            } else if (Kind < 7) {
                Result += Cyrillic[Random() % Cyrillic.size()];
            } else if (Kind < 8) {
                Result += Wide[Random() % Wide.size()];
            } else if (Kind < 9 && !Typed && !Result.empty() && !IsLineBreak(Result.back())) {
                const String Break = Random() % 3 == 0 ? u"\n" : u"\r\n";
                Result += Break;
                if (Lines && Random() % 4 == 0) {
                    Result += Break; // an empty line between two: the standard comment line ";"
                }
            } else if (!Result.empty() && Result.back() != u' ' && !IsLineBreak(Result.back())) {
                Result += u' ';
            }
        }
        if (!WithBlanksAtTheEnds) {
            Result = WithoutBlanksAtTheEnds(Result);
        }
        return Result.empty() ? String(u"x") : Result;
    }

    // Text without blanks at either end of it or of a line in it, and without empty lines at its ends.
    static String WithoutBlanksAtTheEnds(const String& Text) {
        String Result;
        bool LineStart = true;
        for (const char16_t C : Text) {
            if (IsLineBreak(C)) {
                while (!Result.empty() && Result.back() == u' ') {
                    Result.pop_back();
                }
                LineStart = true;
            } else if (C == u' ' && LineStart) {
                continue;
            } else {
                LineStart = false;
            }
            Result += C;
        }
        while (!Result.empty() && (Result.back() == u' ' || IsLineBreak(Result.back()))) {
            Result.pop_back();
        }
        const std::size_t First = Result.find_first_not_of(u"\r\n");
        return First == String::npos ? String() : Result.substr(First);
    }

    // The length a generated text aims at: short, about the size, or well over it.
    static int RandomLength(std::mt19937& Random, int Size) {
        switch (Random() % 4) {
        case 0:
            return 1 + static_cast<int>(Random() % 12);
        case 1:
            return Size - 2 + static_cast<int>(Random() % 5);
        case 2:
            return Size + Size / 2 + static_cast<int>(Random() % (Size / 2 + 1));
        default:
            return 1 + static_cast<int>(Random() % Size);
        }
    }

    // Types or pastes Text over the whole of what is shown, and gives whether a beep was heard.
    bool Enter(const String& Text, bool Typed) {
        Keys({u'A'}, false, true);
        const int Beeps = HeadlessBackend().BeepCount();
        if (Typed) {
            HeadlessBackend().TypeText(Text);
            Application()->ProcessMessages();
        } else {
            Clipboard()->SetAsText(Text);
            Keys({u'V'}, false, true);
        }
        return HeadlessBackend().BeepCount() != Beeps;
    }

    static void Keys(std::initializer_list<Word> Strokes, bool Shift = false, bool Ctrl = false) {
        for (const Word Key : Strokes) {
            HeadlessBackend().KeyStroke(Key, Shift, Ctrl);
            Application()->ProcessMessages();
        }
    }

    // A text to enter over Old into a place of Size units, with what the entry leaves there and
    // whether a part of it is refused. A telephone number starts with "+" (the row's post checks the
    // international format) and a request does not start a USSD one (which empties the telephone
    // box on purpose).
    String TextToEnter(std::mt19937& Random, const String& Field, int Size, bool Lines, bool EightBit, bool Typed,
                       const String& Old, String& Expected, bool& Refused) {
        for (;;) {
            String Text = RandomText(Random, RandomLength(Random, Size), Lines, Typed);
            if (Field == u"Number") {
                Text = u"+" + Text;
            } else if (Field == u"eSend" && (Text[0] == u'*' || Text[0] == u'#')) {
                Text[0] = u'x';
            }
            Expected = Entered(Old, Text, Size, Lines, EightBit, Typed, Refused);
            // Typing stopped at the size may leave a blank at the end.
            if (WithBlanksAtTheEnds || WithoutBlanksAtTheEnds(Expected) == Expected) {
                return Text;
            }
        }
    }

    // Enters a text into a cell of a random row, leaves the cell and posts the row; checks what the
    // cell holds then against the oracle.
    void EnterIntoCell(std::mt19937& Random, const TCell& Cell) {
        TMemTableKx* Table = Form->*Cell.Table;
        TDBGridKx* Grid = Form->*Cell.Grid;
        const int Row = static_cast<int>(Random() % static_cast<unsigned>(Table->RecordCount()));
        const bool Typed = Random() % 2 == 0;
        const String Old = Utf8ToUtf16(Column(Table, Cell.Field)[static_cast<std::size_t>(Row)]);
        String Expected;
        bool Refused = false;
        const String Text =
            TextToEnter(Random, Cell.Field, Cell.Size, Cell.Lines, Cell.EightBit, Typed, Old, Expected, Refused);
        SCOPED_TRACE(Utf16ToUtf8(String(Typed ? u"typed " : u"pasted ") + Cell.Field + u" in row " + IntToStr(Row) +
                                 u": " + Text));
        ShowPageOnce(Form->*Cell.Page);
        ClickCell(Grid, Cell.Col, Row);
        Keys({VK_F2});
        ASSERT_TRUE(Grid->EditorMode());
        EXPECT_EQ(Enter(Text, Typed), Refused) << "a beep exactly when something was refused";
        ClickCell(Grid, Cell.IdCol, Row);
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(Cell.Field)->AsString()), Utf16ToUtf8(Expected));
    }

    void EnterIntoBox(std::mt19937& Random, const TBox& Entry) {
        TDBEditKx* Box = Form->*Entry.Box;
        const bool Typed = Random() % 2 == 0;
        String Expected;
        bool Refused = false;
        const String Text =
            TextToEnter(Random, Box->Name(), BoxSize, false, false, Typed, Box->Text(), Expected, Refused);
        SCOPED_TRACE(Utf16ToUtf8(String(Typed ? u"typed " : u"pasted ") + Box->Name() + u": " + Text));
        ShowPageOnce(Form->*Entry.Page);
        Box->SetFocus();
        EXPECT_EQ(Enter(Text, Typed), Refused) << "a beep exactly when something was refused";
        EXPECT_EQ(Utf16ToUtf8(Box->Text()), Utf16ToUtf8(Expected));
    }

    // What the tables and boxes show: each row as its number and texts (a remark as its lines), in
    // the order of the numbers, and each box's text.
    std::vector<std::string> Shown() {
        std::vector<std::string> Result;
        const struct {
            TMemTableKx* Table;
            std::vector<const char16_t*> Fields;
        } Tables[] = {{Form->TelMD, {u"TelID", u"Number", u"rem"}},
                      {Form->MessageMD, {u"ID", u"Pattern", u"rem"}},
                      {Form->CommandMD, {u"ID", u"Pattern", u"rem"}},
                      {Form->WeektimerMD, {u"ID", u"rem"}}};
        for (const auto& T : Tables) {
            std::vector<std::string> Rows(static_cast<std::size_t>(T.Table->RecordCount()),
                                          Utf16ToUtf8(T.Table->Name()));
            for (const char16_t* Field : T.Fields) {
                const std::vector<std::string> Values = Column(T.Table, Field);
                for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
                    Rows[Row] += " | " + Utf16ToUtf8(RemarkLines(Utf8ToUtf16(Values[Row])));
                }
            }
            std::sort(Rows.begin(), Rows.end());
            Result.insert(Result.end(), Rows.begin(), Rows.end());
        }
        for (const TBox& Box : Boxes) {
            Result.push_back(Utf16ToUtf8((Form->*Box.Box)->Name() + u" = " + (Form->*Box.Box)->Text()));
        }
        return Result;
    }

    void SaveAndLoad() {
        const std::vector<std::string> Before = Shown();
        Form->eFileName->SetText(ToString(File));
        Form->sbSaveClick(nullptr);
        EXPECT_TRUE(Messages.empty()) << "the save asked nothing";
        Form->LoadIniFile();
        for (const String& Message : Messages) {
            ADD_FAILURE() << "the load warned: " << Utf16ToUtf8(Message);
        }
        Messages.clear();
        const std::vector<std::string> After = Shown();
        ASSERT_EQ(After.size(), Before.size());
        for (std::size_t I = 0; I < After.size(); ++I) {
            EXPECT_EQ(After[I], Before[I]);
        }
    }

    TMessageBoxHook OldBoxHook;
    std::vector<String> Messages;
    std::filesystem::path File;
};

TEST_F(EnterSaveLoadTest, WhatWasEnteredIsShownAfterASaveAndALoadOrWasRefusedWithABeep) {
    std::mt19937 Random(1061);
    constexpr int Rounds = 10, EntriesPerRound = 6;
    for (int Round = 0; Round < Rounds; ++Round) {
        for (int I = 0; I < EntriesPerRound; ++I) {
            const unsigned Pick = Random() % (std::size(Cells) + std::size(Boxes));
            if (Pick < std::size(Cells)) {
                EnterIntoCell(Random, Cells[Pick]);
            } else {
                EnterIntoBox(Random, Boxes[Pick - std::size(Cells)]);
            }
        }
        SaveAndLoad();
        if (HasFailure()) {
            return; // the first round that fails shows the fault; the later ones only repeat it
        }
    }
    EXPECT_TRUE(Errors.empty());
}

// A value entered in a grid, then a click on the empty part of the grid below its last row (the
// tables hold a few rows in a tall grid, so a hand goes there), then Сохранить: the file holds the
// value. The click used to hide the cell's editor and show it again filled from the field, and the
// save wrote the old value without a word.
TEST_F(EnterSaveLoadTest, AValueEnteredBeforeAClickBelowTheLastRowIsSaved) {
    struct TGridEntry {
        const char* What;
        TTabSheet* TMainD::*Page;
        TDBGridKx* TMainD::*Grid;
        int Col;
        const char16_t* Typed;                      // typed at the end of the cell; null: the cell is ticked
        std::function<String(TMainD&)> TickSection; // the section whose list names the ticked telephone
    };
    const auto Notice = [](const char16_t* Header) { return [Header](TMainD&) { return String(Header); }; };
    const TGridEntry Entries[] = {
        {"telephones", &TMainD::tsTels, &TMainD::DBGridKx2, 2, u"ZZZ", nullptr},
        {"power-up notice", &TMainD::tsCommon, &TMainD::dbgPowerUpTels, 0, nullptr, Notice(u"[POWERUP]")},
        {"power-down notice", &TMainD::tsCommon, &TMainD::dbgPowerDownTels, 0, nullptr, Notice(u"[POWERDOWN]")},
        {"low-balance notice", &TMainD::tsCommon, &TMainD::dbgLowBalanceTels, 0, nullptr, Notice(u"[LOW BALANCE]")},
        {"messages", &TMainD::tsMessage, &TMainD::dbgMessage, 2, u"QQM", nullptr},
        {"message recipients", &TMainD::tsMessage, &TMainD::DBGridKx5, 0, nullptr,
         [](TMainD& F) {
             return SmsIniNumberedHeader(u"MESSAGE", u'M', F.MessageMD->FieldByName(u"ID")->AsInteger());
         }},
        {"commands", &TMainD::tsControl, &TMainD::dbgCommand, 3, u"QQC", nullptr},
        {"command senders", &TMainD::tsControl, &TMainD::DBGridKx6, 0, nullptr,
         [](TMainD& F) {
             return SmsIniNumberedHeader(u"COMMAND", u'C', F.CommandMD->FieldByName(u"ID")->AsInteger());
         }},
        {"week timers", &TMainD::tsWeekTimer, &TMainD::DBGridKx1, 12, u"QQW", nullptr},
    };
    Form->TelMD->First();
    Form->TelMD->Edit();
    Form->TelMD->FieldByName(u"rem")->SetAsString(u"Директор");
    Form->TelMD->Post();
    Form->eFileName->SetText(ToString(File));
    // The lines of the file's section that starts with Header.
    const auto Section = [](const std::vector<String>& Lines, const String& Header) {
        auto It = std::find(Lines.begin(), Lines.end(), Header);
        std::vector<String> Result;
        for (It = It == Lines.end() ? It : It + 1; It != Lines.end() && (It->empty() || (*It)[0] != u'['); ++It) {
            Result.push_back(*It);
        }
        return Result;
    };
    for (const TGridEntry& Entry : Entries) {
        SCOPED_TRACE(Entry.What);
        TDBGridKx* Grid = Form->*Entry.Grid;
        ShowPage(Form->*Entry.Page);
        String Expected;
        String Header;
        ClickCell(Grid, Entry.Col, 0);
        if (Entry.Typed != nullptr) {
            Keys({VK_F2, VK_END});
            ASSERT_TRUE(Grid->EditorMode());
            HeadlessBackend().TypeText(Entry.Typed);
            Application()->ProcessMessages();
            Expected = Grid->InplaceEditor()->Text();
            ASSERT_EQ(Expected.substr(Expected.size() - 3), Entry.Typed);
        } else {
            TDataSet* Checklist = Grid->DataSource()->DataSet();
            ASSERT_EQ(Checklist->FieldByName(u"Checked")->AsBoolean(), true) << "the click ticked";
            Expected = u"TELIDS=" + Checklist->FieldByName(u"TelID")->AsString();
            Header = Entry.TickSection(*Form);
        }
        const TRect Last = Grid->CellRect(Grid->IndicatorOffset() + Entry.Col, Grid->RowCount() - 1);
        const TPoint Below{(Last.Left + Last.Right) / 2, Last.Bottom + 10};
        ASSERT_LT(Below.Y, Grid->ClientHeight());
        HeadlessBackend().ClickWindow(Grid->Handle(), Below);
        Application()->ProcessMessages();
        Clock.Advance(1000);
        Press(Form->sbSave);
        TOwnedPtr<TStringList> Saved(New<TStringList>());
        Saved->LoadFromFile(ToString(File));
        std::vector<String> Lines;
        for (int I = 0; I < Saved->Count(); ++I) {
            Lines.push_back(Saved->Strings(I));
        }
        if (Entry.Typed != nullptr) {
            EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(), [&](const String& Line) {
                return Line.find(Expected) != String::npos;
            })) << Utf16ToUtf8(Expected);
        } else {
            const std::vector<String> Found = Section(Lines, Header);
            EXPECT_NE(std::find(Found.begin(), Found.end(), Expected), Found.end())
                << Utf16ToUtf8(Header + u" " + Expected);
        }
    }
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx::test
