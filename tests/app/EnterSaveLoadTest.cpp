// EnterSaveLoadTest.cpp: values entered as the operator enters them, typed and pasted into the
// editor's own cells and boxes, survive a save and a load: the tables and boxes show after the load
// what they showed before the save, or the entry was refused with a beep when it was made.
//
// The oracle is the test's own: the field sizes as the window's design gives them, what a cell of
// one line makes of several pasted lines, and how typing stops at a size, written here apart from
// the product's code. A second walk adds every other action on the tables (ticks, renumbering, added
// and deleted rows) against a model of every TELIDS list.
#include "MainTablesTestSupport.h"
#include "tests/support/PropertySeeds.h"

#include "app/SmsIniFormat.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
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
            return Answer;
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

    // Makes data row Row of a grid's table current and brings it into view, as the operator scrolls
    // to it; gives the grid's data row.
    static int ScrollTo(TDBGridKx* Grid, TMemTableKx* Table, int Row) {
        Table->SetRecNo(Row + 1);
        return ScrollToCurrent(Grid);
    }
    static int ScrollToCurrent(TDBGridKx* Grid) {
        Application()->ProcessMessages();
        Grid->MakeCellVisible(TGridCoord{Grid->Col(), Grid->Row()}, false, true);
        Application()->ProcessMessages();
        return Grid->Row() - Grid->TopDataOffset();
    }

    // What an entry left where it was made: the row (-1 for a box) and the text.
    struct TEntered {
        int Row = -1;
        String Value;
    };

    // Enters a text into a cell of a random row, leaves the cell and posts the row; checks what the
    // cell holds then against the oracle.
    TEntered EnterIntoCell(std::mt19937& Random, const TCell& Cell) {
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
        const int Shown = ScrollTo(Grid, Table, Row);
        ClickCell(Grid, Cell.Col, Shown);
        Keys({VK_F2});
        if (!Grid->EditorMode()) {
            ADD_FAILURE() << "F2 opened no editor";
            return {Row, Old};
        }
        EXPECT_EQ(Enter(Text, Typed), Refused) << "a beep exactly when something was refused";
        ClickCell(Grid, Cell.IdCol, Shown);
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(Cell.Field)->AsString()), Utf16ToUtf8(Expected));
        return {Row, Expected};
    }

    TEntered EnterIntoBox(std::mt19937& Random, const TBox& Entry) {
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
        return {-1, Expected};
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
    int Answer = IDYES; // to every box
    std::filesystem::path File;
};

TEST_F(EnterSaveLoadTest, WhatWasEnteredIsShownAfterASaveAndALoadOrWasRefusedWithABeep) {
    std::mt19937 Random(1061);
    const int Rounds = PropertyStepsOr(10), EntriesPerRound = 6;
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

// Every action the operator takes on the tables, not only entries: ticks and unticks on every
// checklist, renumbered telephones, messages, commands and timers, added and deleted rows, over files
// with many telephones of one, two and three digits. The model is the test's own: a TELIDS list is
// its entries as the file or the ticks gave them, an entry names the telephone its number names
// (read as a section's number is read, so "01", "+1" and " 1" name telephone 1), and entries naming
// no telephone keep their place. A list keeps at most what the file keeps of a value; a change that
// would make one longer is refused with a beep or a box when it is made, and leaves every list and
// tick as it was. A telephone renumbered or added with a number lists name while no telephone has it
// joins those lists only on a Yes to a question naming them; after No every list is as it was.

constexpr int ListLimit = 255;     // what the file keeps of a value
constexpr int FirstAddedTels = 20; // the telephone page's add button hands out 1 to 20
// Numbers no telephone of a generated file has: the entries of a list that name no telephone. A
// telephone renumbered or added takes one only on a Yes to the question that names the lists naming it.
constexpr int FirstUnusedTel = 230;

using TList = std::vector<String>;

// The number an entry names, read as a section's number is read (blanks around it, a plus sign and
// leading zeros allowed); -1 for an entry that is no number or names no telephone.
int EntryNumber(const String& Entry) {
    const std::size_t First = Entry.find_first_not_of(u' ');
    if (First == String::npos) {
        return -1;
    }
    String Bare = Entry.substr(First, Entry.find_last_not_of(u' ') + 1 - First);
    if (Bare[0] == u'+') {
        Bare.erase(0, 1);
    }
    if (Bare.empty() || Bare.size() > 6) {
        return -1;
    }
    int Value = 0;
    for (const char16_t C : Bare) {
        if (C < u'0' || C > u'9') {
            return -1;
        }
        Value = Value * 10 + (C - u'0');
    }
    return Value;
}

// A list's entries as its text holds them, by the comma-list rules: commas and blanks separate,
// double quotes group (a doubled one inside stands for one).
TList ListEntries(const String& Text) {
    TList Entries;
    std::size_t I = 0;
    const auto SkipBlanks = [&Text, &I] {
        while (I < Text.size() && Text[I] <= u' ') {
            ++I;
        }
    };
    SkipBlanks();
    while (I < Text.size()) {
        String Entry;
        if (Text[I] == u'"') {
            for (++I; I < Text.size(); ++I) {
                if (Text[I] == u'"' && (I + 1 == Text.size() || Text[I + 1] != u'"')) {
                    ++I;
                    break;
                }
                I += Text[I] == u'"' ? 1 : 0;
                Entry += Text[I];
            }
        } else {
            for (; I < Text.size() && Text[I] > u' ' && Text[I] != u','; ++I) {
                Entry += Text[I];
            }
        }
        Entries.push_back(Entry);
        SkipBlanks();
        if (I < Text.size() && Text[I] == u',') {
            ++I;
            if (I == Text.size()) {
                Entries.emplace_back();
            }
            SkipBlanks();
        }
    }
    return Entries;
}

// An entry as a list's text holds it: in double quotes when it has a blank, a comma or a quote, or
// is the list's only entry and empty.
String EntryText(const String& Entry, bool Alone) {
    const bool Quoted = (Alone && Entry.empty()) || std::any_of(Entry.begin(), Entry.end(), [](char16_t C) {
                            return C <= u' ' || C == u',' || C == u'"';
                        });
    if (!Quoted) {
        return Entry;
    }
    String Text = u"\"";
    for (const char16_t C : Entry) {
        Text += C == u'"' ? String(u"\"\"") : String(1, C);
    }
    return Text + u"\"";
}

int JoinedLength(const TList& List, bool Canonical) {
    int Length = List.empty() ? 0 : static_cast<int>(List.size()) - 1;
    for (const String& Entry : List) {
        const int Number = EntryNumber(Entry);
        Length += static_cast<int>(Canonical && Number >= 0 ? IntToStr(Number).size()
                                                            : EntryText(Entry, List.size() == 1).size());
    }
    return Length;
}

std::string ListText(const TList& List) {
    std::string Text;
    for (std::size_t I = 0; I < List.size(); ++I) {
        Text += (I == 0 ? "" : ",") + Utf16ToUtf8(EntryText(List[I], List.size() == 1));
    }
    return Text;
}

std::string Joined(const std::vector<int>& Numbers) {
    std::string Text;
    for (const int Number : Numbers) {
        Text += (Text.empty() ? "" : ",") + std::to_string(Number);
    }
    return Text;
}

// A row of a table as the model keeps it.
struct TRowModel {
    int Id = 0;
    std::map<String, String> Values;
    TList List; // a message's or command's TELIDS
};

enum TKindIndex { KTel, KMessage, KCommand, KTimer, KindCount };

// A table the operator edits: its page, grid, table, number field and column, the largest number
// the device knows, its add and delete buttons, the grid of ticks of its current row's list (none),
// and the values compared.
struct TKind {
    const char* What;
    TTabSheet* TMainD::*Page;
    TDBGridKx* TMainD::*Grid;
    TMemTableKx* TMainD::*Table;
    const char16_t* IdField;
    int IdCol;
    int Max;
    TSpeedButton* TMainD::*Add;
    TSpeedButton* TMainD::*Del;
    TDBGridKx* TMainD::*Checklist;
    std::vector<const char16_t*> Fields;
};

const TKind Kinds[KindCount] = {
    {"telephone",
     &TMainD::tsTels,
     &TMainD::DBGridKx2,
     &TMainD::TelMD,
     u"TelID",
     0,
     255,
     &TMainD::sbTelAdd,
     &TMainD::sbTelDel,
     nullptr,
     {u"Number", u"rem"}},
    {"message",
     &TMainD::tsMessage,
     &TMainD::dbgMessage,
     &TMainD::MessageMD,
     u"ID",
     1,
     50,
     &TMainD::sbMessageAdd,
     &TMainD::sbMessageDel,
     &TMainD::DBGridKx5,
     {u"Pattern", u"rem"}},
    {"command",
     &TMainD::tsControl,
     &TMainD::dbgCommand,
     &TMainD::CommandMD,
     u"ID",
     1,
     20,
     &TMainD::sbCommandAdd,
     &TMainD::sbCommandDel,
     &TMainD::DBGridKx6,
     {u"Pattern", u"rem"}},
    {"timer",
     &TMainD::tsWeekTimer,
     &TMainD::DBGridKx1,
     &TMainD::WeektimerMD,
     u"ID",
     1,
     10,
     &TMainD::sbWTimerAdd,
     &TMainD::sbWTimerDel,
     nullptr,
     {u"rem"}},
};

// A notice's list: its box (the list in its hint) and its checklist on the miscellaneous page.
struct TNotice {
    const char* What;
    TDBEditKx* TMainD::*Box;
    TDBGridKx* TMainD::*Grid;
    TMemTableKx* TMainD::*Checklist;
};

const TNotice Notices[] = {
    {"[POWERUP]", &TMainD::ePowerUp, &TMainD::dbgPowerUpTels, &TMainD::LinkTelsMD},
    {"[POWERDOWN]", &TMainD::ePowerDown, &TMainD::dbgPowerDownTels, &TMainD::LinkTels2MD},
    {"[LOW BALANCE]", &TMainD::eLowBalance, &TMainD::dbgLowBalanceTels, &TMainD::LinkTels3MD},
};
constexpr int NoticeCount = static_cast<int>(std::size(Notices));

// What the tables, lists and boxes should hold.
struct TModel {
    std::vector<TRowModel> Rows[KindCount];
    TList NoticeLists[NoticeCount];
    std::vector<String> BoxTexts; // by Boxes' order

    bool IsTel(int Id) const {
        const auto& Tels = Rows[KTel];
        return std::any_of(Tels.begin(), Tels.end(), [Id](const TRowModel& Tel) { return Tel.Id == Id; });
    }
    bool Names(const String& Entry, int Tel) const { return EntryNumber(Entry) == Tel && IsTel(Tel); }

    // Every list, each with the header of its section.
    std::vector<std::pair<std::string, TList*>> Lists() {
        std::vector<std::pair<std::string, TList*>> Result;
        for (int I = 0; I < NoticeCount; ++I) {
            Result.emplace_back(Notices[I].What, &NoticeLists[I]);
        }
        for (const int Kind : {KMessage, KCommand}) {
            for (TRowModel& Row : Rows[Kind]) {
                char Header[24];
                std::snprintf(Header, sizeof Header, Kind == KMessage ? "[MESSAGE M%02d]" : "[COMMAND C%02d]", Row.Id);
                Result.emplace_back(Header, &Row.List);
            }
        }
        return Result;
    }

    // The numbers lists name that no telephone has, each once.
    std::vector<int> NamedByNoTelephone() {
        std::vector<int> Numbers;
        for (const auto& [Name, List] : Lists()) {
            for (const String& Entry : *List) {
                const int Number = EntryNumber(Entry);
                if (Number >= 1 && Number <= 255 && !IsTel(Number) &&
                    std::find(Numbers.begin(), Numbers.end(), Number) == Numbers.end()) {
                    Numbers.push_back(Number);
                }
            }
        }
        return Numbers;
    }

    // The lists a telephone numbered Old (0: a new one) would join, given New: those naming New and
    // not Old.
    std::vector<std::string> Joining(int Old, int New) {
        std::vector<std::string> Names;
        for (const auto& Named : Lists()) {
            const auto& List = Named.second;
            const auto NamesNumber = [&List](int Id) {
                return std::any_of(List->begin(), List->end(), [Id](const String& E) { return EntryNumber(E) == Id; });
            };
            if (NamesNumber(New) && !(Old > 0 && NamesNumber(Old))) {
                Names.push_back(Named.first);
            }
        }
        return Names;
    }

    // The telephones a list names, in number order.
    std::vector<int> Named(const TList& List) const {
        std::vector<int> Tels;
        for (const String& Entry : List) {
            if (IsTel(EntryNumber(Entry))) {
                Tels.push_back(EntryNumber(Entry));
            }
        }
        std::sort(Tels.begin(), Tels.end());
        return Tels;
    }

    // A list as compared: the telephones it names (each as often as named) and its entries that name
    // none, each in its place: after the telephone entry it follows (0: first in the list), in order.
    // A tick writes the telephones in the telephone table's order, and such an entry goes along with
    // the telephone before it.
    std::string Describe(const TList& List) const {
        std::map<int, TList> Others;
        int After = 0;
        for (const String& Entry : List) {
            if (IsTel(EntryNumber(Entry))) {
                After = EntryNumber(Entry);
                continue;
            }
            Others[After].push_back(Entry);
        }
        std::string Text = "telephones " + Joined(Named(List)) + "; others";
        for (const auto& [Tel, Entries] : Others) {
            Text += " after " + std::to_string(Tel) + ": [" + ListText(Entries) + "];";
        }
        return Text;
    }

    bool HasEntriesNamingNoTelephone() {
        for (const auto& [Name, List] : Lists()) {
            if (std::any_of(List->begin(), List->end(), [this](const String& E) { return !IsTel(EntryNumber(E)); })) {
                return true;
            }
        }
        return false;
    }
};

// The list a tick or an untick of telephone Tel makes: the ticked telephones in the telephone table's
// order, each followed by the entries naming no telephone that followed it (those that followed an
// unticked one follow the ticked one before it), the entries before any ticked telephone first.
TList Ticked(const TModel& Model, const TList& List, int Tel, bool On) {
    TList Leading;
    std::map<int, TList> Groups; // a ticked telephone's entry and the entries that follow it
    TList* Following = &Leading;
    for (const String& Entry : List) {
        const int Named = EntryNumber(Entry);
        if (!Model.IsTel(Named)) {
            Following->push_back(Entry);
        } else if (Named != Tel || On) {
            const bool First = Groups.count(Named) == 0;
            Following = &Groups[Named];
            if (First) {
                Following->push_back(Entry);
            }
        }
    }
    if (On && Groups.count(Tel) == 0) {
        Groups[Tel].push_back(IntToStr(Tel));
    }
    TList Result = Leading;
    for (const TRowModel& Row : Model.Rows[KTel]) {
        const auto Group = Groups.find(Row.Id);
        if (Group != Groups.end()) {
            Result.insert(Result.end(), Group->second.begin(), Group->second.end());
        }
    }
    return Result;
}

// The list without telephone Tel, the rest in place.
TList Without(const TModel& Model, TList List, int Tel) {
    List.erase(std::remove_if(List.begin(), List.end(), [&](const String& E) { return Model.Names(E, Tel); }),
               List.end());
    return List;
}

// The list with telephone From named To: its first entry naming From becomes To and the others go,
// or all go when the list names To already.
TList Renumbered(const TModel& Model, const TList& List, int From, int To) {
    if (From == To) {
        return List;
    }
    const bool NamesTo = std::any_of(List.begin(), List.end(), [To](const String& E) { return EntryNumber(E) == To; });
    TList Result;
    bool Found = false;
    for (const String& Entry : List) {
        if (!Model.Names(Entry, From)) {
            Result.push_back(Entry);
            continue;
        }
        if (!Found && !NamesTo) {
            Result.push_back(IntToStr(To));
        }
        Found = true;
    }
    return Result;
}

// What a change that leaves these lists must do: be made, be refused, or either (when the editor's
// spelling of an entry read with leading zeros decides the length); Why names a list too long.
enum class TVerdict { Made, Refused, Either };

TVerdict VerdictFor(const std::vector<std::pair<std::string, TList>>& Changed, std::string& Why) {
    TVerdict Verdict = TVerdict::Made;
    for (const auto& [Name, List] : Changed) {
        const int Shortest = std::min(JoinedLength(List, true), JoinedLength(List, false));
        const int Longest = std::max(JoinedLength(List, true), JoinedLength(List, false));
        if (Longest > ListLimit) {
            Why = "the list of " + Name + " would be " + std::to_string(Longest) + " characters long";
        }
        if (Shortest > ListLimit) {
            return TVerdict::Refused;
        }
        if (Longest > ListLimit) {
            Verdict = TVerdict::Either;
        }
    }
    return Verdict;
}

// The runs of the random walk: one file each, from a fixed seed. KX_PROPERTY_RUNS asks for more and
// KX_PROPERTY_SEED names the first seed (a failure names its seed); a fuzzing build makes more.
int PropertyRuns() {
    if (const char* Runs = std::getenv("KX_PROPERTY_RUNS")) {
        return std::max(1, std::atoi(Runs));
    }
#if defined(KX_FUZZING_BUILD)
    return 50;
#else
    return PropertyStepsOr(5);
#endif
}

unsigned FirstPropertySeed() {
    const char* Seed = std::getenv("KX_PROPERTY_SEED");
    return Seed ? static_cast<unsigned>(std::strtoul(Seed, nullptr, 10)) : 1121u;
}

class TableActionsSaveLoadTest : public EnterSaveLoadTest {
protected:
    // Whether the operator was told anything (a beep, a box, the error box) since it was made.
    struct TWatch {
        TableActionsSaveLoadTest* Test;
        int Beeps = HeadlessBackend().BeepCount();
        std::size_t Boxes = Test->Messages.size();
        std::size_t ErrorBoxes = Test->Errors.size();
        bool Told() const {
            return HeadlessBackend().BeepCount() != Beeps || Test->Messages.size() != Boxes ||
                   Test->Errors.size() != ErrorBoxes;
        }
    };
    TWatch Watch() { return TWatch{this}; }

    TMemTableKx* TableOf(int Kind) const { return Form->*Kinds[Kind].Table; }
    TDBGridKx* GridOf(int Kind) const { return Form->*Kinds[Kind].Grid; }

    // Whether the action's outcome is what the verdict allows (Why: what makes it refused); true when
    // the model is to follow it.
    bool Judged(TVerdict Verdict, const TWatch& Before, const std::string& Why) {
        const bool Told = Before.Told();
        if (Verdict == TVerdict::Refused && !Told) {
            ADD_FAILURE() << "made without a beep or a box, though " << Why;
        }
        if (Verdict == TVerdict::Made && Told) {
            std::string Said = Messages.size() > Before.Boxes ? Utf16ToUtf8(Messages.back()) : "";
            Said += Errors.size() > Before.ErrorBoxes ? Utf16ToUtf8(Errors.back()) : "";
            ADD_FAILURE() << "refused (" << (Said.empty() ? "a beep" : Said) << "), though every list stays within "
                          << ListLimit << " characters and every number rule holds";
        }
        return !Told;
    }

    // An action that gives a telephone a number lists name while no telephone has it (Joins: those
    // lists): unless a rule refuses it first, it is asked in a box that names every one of them, and is
    // made on Yes; true when the model is to follow it. A telephone that takes such a number without the
    // question fails the run.
    bool JudgedJoining(TVerdict Verdict, const TWatch& Before, const std::string& Why,
                       const std::vector<std::string>& Joins, bool Yes) {
        const String* Question = nullptr;
        bool TooLong = false;
        for (std::size_t I = Before.Boxes; I < Messages.size(); ++I) {
            Question = Messages[I].find(u"Дать ему номер") != String::npos ? &Messages[I] : Question;
            TooLong = TooLong || Messages[I].find(u"может быть не больше") != String::npos;
        }
        if (TooLong || Errors.size() != Before.ErrorBoxes) {
            if (Verdict == TVerdict::Made) {
                ADD_FAILURE() << "refused, though every list stays within " << ListLimit
                              << " characters and every number rule holds";
            }
            return false;
        }
        if (Verdict == TVerdict::Refused) {
            ADD_FAILURE() << "made without a beep or a box, though " << Why;
        }
        std::string Names;
        for (const std::string& Name : Joins) {
            Names += " " + Name;
        }
        if (Question == nullptr) {
            ADD_FAILURE() << "a telephone took a number that" << Names << " name without a question";
            return true;
        }
        for (const std::string& Name : Joins) {
            EXPECT_NE(Question->find(Utf8ToUtf16(Name)), String::npos) << "the question names " << Name;
        }
        EXPECT_EQ(static_cast<std::size_t>(std::count(Question->begin(), Question->end(), u'[')), Joins.size())
            << "the question names only the lists joined:" << Names << "; it said " << Utf16ToUtf8(*Question);
        return Yes;
    }

    // Writes a device file of many telephones of one, two and three digits and lists naming many
    // of them (some naming numbers no telephone has, and in an odd file some spelled otherwise), and gives
    // the model what it holds. The lists of messages and commands keep to 100 characters, the notices'
    // to the value limit.
    void WriteFile(std::mt19937& Random, bool Odd) {
        Model = TModel();
        std::vector<int> Tels;
        const struct {
            int First, Last, Fewest, Most;
        } Ranges[] = {{1, 9, 3, 5}, {10, 99, 4, 8}, {100, FirstUnusedTel - 1, 55, 90}};
        for (const auto& Range : Ranges) {
            std::vector<int> All;
            for (int Id = Range.First; Id <= Range.Last; ++Id) {
                All.push_back(Id);
            }
            std::shuffle(All.begin(), All.end(), Random);
            const int Count = Range.Fewest + static_cast<int>(Random() % (Range.Most - Range.Fewest + 1));
            Tels.insert(Tels.end(), All.begin(), All.begin() + Count);
        }
        std::shuffle(Tels.begin(), Tels.end(), Random);
        std::string Text;
        for (const int Id : Tels) {
            const String Number = u"+7911" + IntToStr(Id * 7);
            Text += "[TEL " + std::to_string(Id) + "]\r\nNUMBER=" + Utf16ToUtf8(Number) + "\r\n\r\n";
            Model.Rows[KTel].push_back({Id, {{u"Number", Number}, {u"rem", u""}}, {}});
        }
        Model.BoxTexts = {u"+70001112233", u"balance", u"Balance #v", u"Debt #v", u"Up",
                          u"Down",         u"Low #v",  u"Done #v",    u"Unknown"};
        Text += "[BALANCE]\r\nNUMBER=+70001112233\r\nSEND=balance\r\nANSWER=Balance #v\r\nDEBTANSWER=Debt #v\r\n\r\n";
        const char* NoticeHeads[NoticeCount] = {"[POWERUP]\r\nPATTERN=Up", "[POWERDOWN]\r\nPATTERN=Down",
                                                "[LOW BALANCE]\r\nPATTERN=Low #v"};
        for (int I = 0; I < NoticeCount; ++I) {
            const int Length =
                Random() % 3 != 0 ? 240 + static_cast<int>(Random() % 16) : static_cast<int>(Random() % 256);
            Model.NoticeLists[I] = RandomList(Random, Tels, Length, Odd);
            Text += std::string(NoticeHeads[I]) + "\r\nTELIDS=" + ListText(Model.NoticeLists[I]) + "\r\n\r\n";
        }
        Text += RowSections(Random, KMessage, Tels, Odd);
        Text += "[UNKNOWN COMMAND]\r\nPATTERN=Unknown\r\n\r\n[CONFIRM COMMAND]\r\nPATTERN=Done #v\r\n\r\n";
        Text += RowSections(Random, KCommand, Tels, Odd);
        Text += RowSections(Random, KTimer, Tels, Odd);
        std::ofstream(File, std::ios::binary) << Text;
    }

    // Entries for a list of about Length characters: telephones in no order, some numbers no telephone
    // has, and in an odd file some telephones spelled with a leading zero, a sign or a blank and some
    // entries that name none (an empty entry, a word).
    static TList RandomList(std::mt19937& Random, std::vector<int> Tels, int Length, bool Odd) {
        std::shuffle(Tels.begin(), Tels.end(), Random);
        TList List;
        for (const int Tel : Tels) {
            String Entry = IntToStr(Tel);
            if (Odd && Random() % 5 == 0) {
                const String Spelled[] = {u"0" + Entry, u"+" + Entry, u" " + Entry};
                Entry = Spelled[Random() % std::size(Spelled)];
            }
            if (Random() % 12 == 0) {
                const String NoTelephone[] = {
                    IntToStr(FirstUnusedTel + static_cast<int>(Random() % (256 - FirstUnusedTel))), u"", u"x"};
                Entry = NoTelephone[Odd ? Random() % std::size(NoTelephone) : 0];
            }
            List.push_back(Entry);
            if (JoinedLength(List, false) > Length) {
                List.pop_back();
                break;
            }
        }
        return List;
    }

    std::string RowSections(std::mt19937& Random, int Kind, const std::vector<int>& Tels, bool Odd) {
        std::vector<int> Ids;
        for (int Id = 1; Id <= Kinds[Kind].Max; ++Id) {
            Ids.push_back(Id);
        }
        std::shuffle(Ids.begin(), Ids.end(), Random);
        Ids.resize(2 + Random() % 3);
        std::string Text;
        for (const int Id : Ids) {
            char Header[40];
            TRowModel Row{Id, {{u"rem", u""}}, {}};
            if (Kind == KTimer) {
                std::snprintf(Header, sizeof Header, "[WEEKTIMER T%02d]", Id);
                Text += std::string(Header) + "\r\nTIME=07:05\r\nDAYS=135\r\n\r\n";
            } else {
                std::snprintf(Header, sizeof Header, Kind == KMessage ? "[MESSAGE M%02d]" : "[COMMAND C%02d]", Id);
                const int Length =
                    Random() % 3 != 0 ? 88 + static_cast<int>(Random() % 13) : static_cast<int>(Random() % 101);
                Row.List = RandomList(Random, Tels, Length, Odd);
                Row.Values[u"Pattern"] = u"p" + IntToStr(Id);
                Text += std::string(Header) + "\r\nPATTERN=p" + std::to_string(Id) +
                        "\r\nTELIDS=" + ListText(Row.List) + "\r\n\r\n";
            }
            Model.Rows[Kind].push_back(Row);
        }
        return Text;
    }

    void Load() {
        Form->eFileName->SetText(ToString(File));
        const TWatch Before = Watch();
        Form->LoadIniFile();
        ExpectLoadWarnings(Before);
    }

    // A load names the entries of lists that name no telephone; nothing else.
    void ExpectLoadWarnings(const TWatch& Before) {
        const bool Dangling = Model.HasEntriesNamingNoTelephone();
        for (std::size_t I = Before.Boxes; I < Messages.size(); ++I) {
            const bool Named = Dangling && Messages[I].find(u"TELIDS") != String::npos;
            EXPECT_TRUE(Named) << "the load warned: " << Utf16ToUtf8(Messages[I]);
        }
        EXPECT_EQ(Errors.size(), Before.ErrorBoxes) << "the load showed an error";
    }

    void SaveAndLoadModel() {
        SCOPED_TRACE("save and load");
        Form->eFileName->SetText(ToString(File));
        const std::size_t Boxes = Messages.size();
        Form->sbSaveClick(nullptr);
        EXPECT_EQ(Messages.size(), Boxes) << "the save asked nothing";
        Load();
        CheckTables();
        CheckEveryChecklist();
    }

    // The tables' rows, in their order, each list and each box, against the model.
    void CheckTables() {
        for (int Kind = 0; Kind < KindCount; ++Kind) {
            TMemTableKx* Table = TableOf(Kind);
            const TKind& K = Kinds[Kind];
            std::vector<std::string> Shown, Expected;
            const std::vector<std::string> Ids = Column(Table, K.IdField);
            std::vector<std::vector<std::string>> Values;
            for (const char16_t* Field : K.Fields) {
                Values.push_back(Column(Table, Field));
            }
            const std::vector<std::string> Lists = K.Checklist ? Column(Table, u"TelIds") : std::vector<std::string>();
            for (std::size_t Row = 0; Row < Ids.size(); ++Row) {
                std::string Line = K.What + (" " + Ids[Row]);
                for (std::size_t F = 0; F < K.Fields.size(); ++F) {
                    Line += " | " + Utf16ToUtf8(RemarkLines(Utf8ToUtf16(Values[F][Row])));
                }
                if (K.Checklist) {
                    ExpectNoSilentJoin(ListEntries(Utf8ToUtf16(Lists[Row])), Kind, Ids[Row]);
                    Line += " | " + Model.Describe(ListEntries(Utf8ToUtf16(Lists[Row])));
                    EXPECT_LE(static_cast<int>(Utf8ToUtf16(Lists[Row]).size()), ListLimit)
                        << Line << " has a longer list: " << Lists[Row];
                }
                Shown.push_back(Line);
            }
            for (const TRowModel& Row : Model.Rows[Kind]) {
                std::string Line = K.What + (" " + std::to_string(Row.Id));
                for (const char16_t* Field : K.Fields) {
                    Line += " | " + Utf16ToUtf8(RemarkLines(Row.Values.at(Field)));
                }
                if (K.Checklist) {
                    Line += " | " + Model.Describe(Row.List);
                }
                Expected.push_back(Line);
            }
            ExpectSameRows(Shown, Expected);
        }
        for (int I = 0; I < NoticeCount; ++I) {
            const String List = (Form->*Notices[I].Box)->Hint();
            ExpectNoSilentJoin(ListEntries(List), Model.NoticeLists[I], Notices[I].What);
            EXPECT_EQ(Model.Describe(ListEntries(List)), Model.Describe(Model.NoticeLists[I])) << Notices[I].What;
            EXPECT_LE(static_cast<int>(List.size()), ListLimit) << Notices[I].What << " list: " << Utf16ToUtf8(List);
        }
        for (std::size_t I = 0; I < std::size(Boxes); ++I) {
            EXPECT_EQ(Utf16ToUtf8((Form->*Boxes[I].Box)->Text()), Utf16ToUtf8(Model.BoxTexts[I]));
        }
    }

    // A telephone a list names that the model's does not joined it with no tick and no question.
    void ExpectNoSilentJoin(const TList& Shown, const TList& Expected, const std::string& Name) {
        const std::vector<int> Named = Model.Named(Shown);
        const std::vector<int> Allowed = Model.Named(Expected);
        for (const int Tel : Named) {
            EXPECT_TRUE(std::binary_search(Allowed.begin(), Allowed.end(), Tel))
                << "telephone " << Tel << " joined the list of " << Name << " unticked and unasked";
        }
    }
    void ExpectNoSilentJoin(const TList& Shown, int Kind, const std::string& Id) {
        const std::vector<TRowModel>& Rows = Model.Rows[Kind];
        const auto Same =
            std::find_if(Rows.begin(), Rows.end(), [&Id](const TRowModel& R) { return std::to_string(R.Id) == Id; });
        if (Same != Rows.end()) {
            ExpectNoSilentJoin(Shown, Same->List, std::string(Kinds[Kind].What) + " " + std::to_string(Same->Id));
        }
    }

    // The rows that differ, each as shown and as expected.
    static void ExpectSameRows(const std::vector<std::string>& Shown, const std::vector<std::string>& Expected) {
        EXPECT_EQ(Shown.size(), Expected.size()) << "rows";
        for (std::size_t I = 0; I < std::min(Shown.size(), Expected.size()); ++I) {
            EXPECT_EQ(Shown[I], Expected[I]) << "row " << I;
        }
    }

    // A checklist shows every telephone and ticks those the list names.
    void CheckTicks(TMemTableKx* Checklist, const TList& List, const std::string& What) {
        const std::vector<std::string> Ids = Column(Checklist, u"TelID");
        const std::vector<std::string> Checked = Column(Checklist, u"Checked");
        std::vector<int> Rows, Ticked, Tels;
        for (std::size_t I = 0; I < Ids.size(); ++I) {
            Rows.push_back(std::stoi(Ids[I]));
            if (Checked[I] == "True") {
                Ticked.push_back(Rows.back());
            }
        }
        for (const TRowModel& Tel : Model.Rows[KTel]) {
            Tels.push_back(Tel.Id);
        }
        std::sort(Rows.begin(), Rows.end());
        std::sort(Ticked.begin(), Ticked.end());
        std::sort(Tels.begin(), Tels.end());
        EXPECT_EQ(Joined(Rows), Joined(Tels)) << "the rows of the checklist of " << What;
        std::vector<int> Named = Model.Named(List); // a file's list may name a number twice
        Named.erase(std::unique(Named.begin(), Named.end()), Named.end());
        EXPECT_EQ(Joined(Ticked), Joined(Named)) << "the ticks of " << What;
    }

    // Makes row Row of a message or command current, as the operator clicks it.
    void SelectRow(int Kind, int Row) {
        ShowPageOnce(Form->*Kinds[Kind].Page);
        if (!Form->LinkTelsMD->Active()) {
            // Emptied by a deleted row until its page is shown again.
            ShowPage(Form->tsTels);
            ShowPage(Form->*Kinds[Kind].Page);
        }
        ClickCell(GridOf(Kind), Kinds[Kind].IdCol, ScrollTo(GridOf(Kind), TableOf(Kind), Row));
    }

    void CheckEveryChecklist() {
        for (const int Kind : {KMessage, KCommand}) {
            for (std::size_t Row = 0; Row < Model.Rows[Kind].size(); ++Row) {
                SelectRow(Kind, static_cast<int>(Row));
                const TRowModel& R = Model.Rows[Kind][Row];
                CheckTicks(Form->LinkTelsMD, R.List, std::string(Kinds[Kind].What) + " " + std::to_string(R.Id));
            }
        }
        ShowPageOnce(Form->tsCommon);
        for (int I = 0; I < NoticeCount; ++I) {
            CheckTicks(Form->*Notices[I].Checklist, Model.NoticeLists[I], Notices[I].What);
        }
    }

    // Leaves the current row of a grid, data row Shown of its table, by a click in column Col of a
    // neighbour shown.
    void LeaveRow(TDBGridKx* Grid, TDataSet* Table, int Col, int Shown) {
        if (Table->RecordCount() < 2) {
            // No other row: the operator goes to another page, which posts the row.
            TTabSheet* Other = Form->pcMode->ActivePage() == Form->tsCommon ? Form->tsTels : Form->tsCommon;
            const TRect Tab = Form->pcMode->TabRect(Other->TabIndex());
            HeadlessBackend().ClickWindow(Form->pcMode->Handle(),
                                          {Tab.Left + Tab.Width() / 2, Tab.Top + Tab.Height() / 2});
            Application()->ProcessMessages();
            return;
        }
        const int Above = Grid->TopDataOffset() + Shown - 1;
        const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Above);
        const TRect Title = Grid->CellRect(Grid->IndicatorOffset() + Col, 0);
        const bool AboveShown = Shown > 0 && R.Bottom > R.Top && R.Top >= Title.Bottom;
        ClickCell(Grid, Col, AboveShown ? Shown - 1 : Shown + 1);
    }

    // Back to browsing, as the operator does after a refusal: Esc out of the cell and the row.
    void EscapeEdits(TMemTableKx* Table, TDBGridKx* Grid) {
        for (int I = 0; I < 3 && Table->State() != dsBrowse; ++I) {
            Grid->SetFocus();
            Keys({VK_ESCAPE});
        }
        ASSERT_EQ(Table->State(), dsBrowse) << "Esc left the row in edit";
    }

    // A tick or untick of one telephone on a message's, a command's or a notice's checklist.
    void TickAction(std::mt19937& Random, std::string& What) {
        const int Target = static_cast<int>(Random() % 5);
        int Kind = Target < 2 ? KMessage + Target : -1;
        if (Kind >= 0 && Model.Rows[Kind].empty()) {
            Kind = -1;
        }
        TList* List = nullptr;
        TMemTableKx* Checklist = nullptr;
        TDBGridKx* Grid = nullptr;
        if (Kind >= 0) {
            const int Row = static_cast<int>(Random() % Model.Rows[Kind].size());
            SelectRow(Kind, Row);
            List = &Model.Rows[Kind][static_cast<std::size_t>(Row)].List;
            What = std::string(Kinds[Kind].What) + " " +
                   std::to_string(Model.Rows[Kind][static_cast<std::size_t>(Row)].Id);
            Checklist = Form->LinkTelsMD;
            Grid = Form->*Kinds[Kind].Checklist;
        } else {
            const int I = static_cast<int>(Random() % NoticeCount);
            ShowPageOnce(Form->tsCommon);
            List = &Model.NoticeLists[I];
            What = Notices[I].What;
            Checklist = Form->*Notices[I].Checklist;
            Grid = Form->*Notices[I].Grid;
        }
        const std::string ListName = What;
        CheckTicks(Checklist, *List, What + " before the tick");
        const std::vector<int> Named = Model.Named(*List);
        std::vector<int> Unticked;
        for (const TRowModel& Tel : Model.Rows[KTel]) {
            if (!std::binary_search(Named.begin(), Named.end(), Tel.Id)) {
                Unticked.push_back(Tel.Id);
            }
        }
        const bool On = !Unticked.empty() && (Named.empty() || Random() % 5 != 0);
        const std::vector<int>& From = On ? Unticked : Named;
        const int Tel = From[Random() % From.size()];
        What = (On ? "tick telephone " : "untick telephone ") + std::to_string(Tel) + " on " + What;
        SCOPED_TRACE(What);
        ASSERT_TRUE(Checklist->Locate(u"TelID", Variant(Tel), {}));
        const int Shown = ScrollToCurrent(Grid);
        const bool BySpace = Random() % 2 == 0;
        const unsigned After = Random() % 6; // 0: Esc, 1: Ctrl+Z
        What += std::string(BySpace ? " by Space" : " by a click") + (After == 0   ? ", Esc"
                                                                      : After == 1 ? ", Ctrl+Z"
                                                                                   : "");
        ++Tally[BySpace ? "tick by Space" : "tick by a click"];
        ++Tally[After == 0 ? "tick, then Esc" : After == 1 ? "tick, then Ctrl+Z" : "tick, then leaving the row"];
        const TWatch Before = Watch();
        if (BySpace) {
            // The row is current: the operator goes to its tick with the arrows.
            Grid->SetFocus();
            Keys({VK_LEFT, VK_LEFT});
            HeadlessBackend().TypeText(u" ");
            Application()->ProcessMessages();
        } else {
            ClickCell(Grid, 0, Shown);
        }
        EXPECT_EQ(Checklist->FieldByName(u"Checked")->AsBoolean(), On) << "the row shows the tick";
        if (After == 0) {
            Keys({VK_ESCAPE});
            EXPECT_EQ(Checklist->FieldByName(u"Checked")->AsBoolean(), !On) << "Esc took the tick back";
        } else if (After == 1) {
            Keys({u'Z'}, false, true); // undoes typing in a cell's editor; a tick stays
        }
        LeaveRow(Grid, Checklist, 1, Shown);
        // Esc takes the tick back before it reaches the list.
        const TList Changed = After == 0 ? *List : Ticked(Model, *List, Tel, On);
        std::string Why;
        const TVerdict Verdict = VerdictFor({{ListName, Changed}}, Why);
        if (Judged(Verdict, Before, Why)) {
            *List = Changed;
        }
        if (Kind >= 0 && TableOf(Kind)->State() != dsBrowse) {
            TableOf(Kind)->Post(); // as the operator's next move elsewhere does
        }
        CheckTicks(Checklist, *List, What);
    }

    // A number typed or pasted over the one in the identifier cell of the current row, shown as data
    // row Shown, and the editor closed with Return.
    void EnterNumber(std::mt19937& Random, TDBGridKx* Grid, int Col, int Shown, int Number, std::string& What) {
        DoubleClickCell(Grid, Col, Shown);
        ASSERT_TRUE(Grid->EditorMode());
        Keys({u'A'}, false, true);
        if (Random() % 3 == 0) {
            What += ", pasted";
            ++Tally["a number pasted"];
            Clipboard()->SetAsText(IntToStr(Number));
            Keys({u'V'}, false, true);
        } else {
            HeadlessBackend().TypeText(IntToStr(Number));
        }
        Keys({VK_RETURN});
    }

    // A telephone, message, command or timer given another number in its grid; now and then one
    // another row has or one the device does not know, and a telephone often one that lists name
    // while no telephone has it.
    void RenumberAction(std::mt19937& Random, int Kind, std::string& What) {
        auto& Rows = Model.Rows[Kind];
        int Row = static_cast<int>(Random() % Rows.size());
        for (int Try = 0; Kind == KTel && Try < 3 && Rows[static_cast<std::size_t>(Row)].Id >= 100; ++Try) {
            Row = static_cast<int>(Random() % Rows.size()); // a short number, which the renumbering lengthens
        }
        const int Old = Rows[static_cast<std::size_t>(Row)].Id;
        const int Max = Kinds[Kind].Max;
        auto Taken = [&Rows](int Id) {
            return std::any_of(Rows.begin(), Rows.end(), [Id](const TRowModel& R) { return R.Id == Id; });
        };
        const std::vector<int> Unknown = Kind == KTel ? Model.NamedByNoTelephone() : std::vector<int>();
        int New = 0;
        const unsigned Pick = Random() % 20;
        if (Pick == 0) {
            New = Max + 1 + static_cast<int>(Random() % 100);
        } else if (Pick < 3) {
            New = Rows[Random() % Rows.size()].Id;
        } else if (Pick < 12 && !Unknown.empty()) {
            New = Unknown[Random() % Unknown.size()];
        } else {
            // A telephone mostly takes three digits, which lengthens every list naming it.
            const int Last = Kind == KTel ? FirstUnusedTel - 1 : Max;
            const int First = Kind == KTel && Random() % 3 != 0 ? 100 : 1;
            std::vector<int> Free;
            for (int Id = First; Id <= Last; ++Id) {
                if (!Taken(Id)) {
                    Free.push_back(Id);
                }
            }
            if (Free.empty()) {
                return;
            }
            New = Free[Random() % Free.size()];
        }
        What = std::string("renumber ") + Kinds[Kind].What + " " + std::to_string(Old) + " to " + std::to_string(New);
        TVerdict Verdict = TVerdict::Made;
        std::string Why;
        std::vector<std::pair<TList*, TList>> Changed;
        std::vector<std::string> Joins;
        if (New > Max || (New != Old && Taken(New))) {
            Verdict = TVerdict::Refused;
            Why = New > Max ? "the device knows no such number" : "another row has that number";
        } else if (Kind == KTel) {
            std::vector<std::pair<std::string, TList>> Lists;
            for (const auto& [Name, List] : Model.Lists()) {
                Changed.emplace_back(List, Renumbered(Model, *List, Old, New));
                Lists.emplace_back(Name, Changed.back().second);
            }
            Verdict = VerdictFor(Lists, Why);
            Joins = New != Old ? Model.Joining(Old, New) : std::vector<std::string>();
        }
        const bool Yes = Random() % 2 == 0;
        if (!Joins.empty()) {
            What += Yes ? ", which lists name, Yes" : ", which lists name, No";
            ++Tally[Yes ? "renumbered to a number lists name, Yes" : "renumbered to a number lists name, No"];
        }
        ++Tally[std::string("renumber a ") + Kinds[Kind].What];
        ShowPageOnce(Form->*Kinds[Kind].Page);
        TDBGridKx* Grid = GridOf(Kind);
        const int Shown = ScrollTo(Grid, TableOf(Kind), Row);
        const TWatch Before = Watch();
        Answer = Yes ? IDYES : IDNO;
        EnterNumber(Random, Grid, Kinds[Kind].IdCol, Shown, New, What);
        SCOPED_TRACE(What);
        LeaveRow(Grid, TableOf(Kind), Kinds[Kind].IdCol + 1, Shown);
        Answer = IDYES;
        const bool Made =
            Joins.empty() ? Judged(Verdict, Before, Why) : JudgedJoining(Verdict, Before, Why, Joins, Yes);
        EscapeEdits(TableOf(Kind), Grid);
        if (!Made) {
            return;
        }
        Rows[static_cast<std::size_t>(Row)].Id = New;
        for (auto& [List, NewList] : Changed) {
            *List = NewList;
        }
    }

    // A row added by the page's button, given a value (a telephone its number), posted. A new
    // telephone's number is often typed over the one the button gave: mostly one that lists name
    // while no telephone has it, now and then one another telephone has.
    void AddAction(std::mt19937& Random, int Kind, std::string& What) {
        auto& Rows = Model.Rows[Kind];
        std::vector<int> Free; // the numbers the button may hand out
        const int Last = Kind == KTel ? FirstAddedTels : Kinds[Kind].Max;
        for (int Id = 1; Id <= Last; ++Id) {
            const bool Taken = std::any_of(Rows.begin(), Rows.end(), [Id](const TRowModel& R) { return R.Id == Id; });
            bool Named = false;
            for (const auto& [Name, List] : Model.Lists()) {
                Named = Named ||
                        std::any_of(List->begin(), List->end(), [Id](const String& E) { return EntryNumber(E) == Id; });
            }
            if (!Taken && !(Kind == KTel && Named)) {
                Free.push_back(Id);
            }
        }
        What = std::string("add a ") + Kinds[Kind].What;
        ++Tally[What];
        SCOPED_TRACE(What);
        TMemTableKx* Table = TableOf(Kind);
        TDBGridKx* Grid = GridOf(Kind);
        ShowPageOnce(Form->*Kinds[Kind].Page);
        const TWatch Before = Watch();
        Press(Form->*Kinds[Kind].Add);
        const TVerdict Verdict = Free.empty() ? TVerdict::Refused : TVerdict::Made;
        if (!Judged(Verdict, Before, "every number the button hands out is taken") || Table->State() != dsInsert) {
            EscapeEdits(Table, Grid);
            return;
        }
        const int Id = Table->FieldByName(Kinds[Kind].IdField)->AsInteger();
        EXPECT_TRUE(std::find(Free.begin(), Free.end(), Id) != Free.end())
            << "the button handed out " << Id << ", which a row has or a list names";
        const String Value = (Kind == KTel ? u"+7922" : u"n") + IntToStr(static_cast<int>(Random() % 100000));
        HeadlessBackend().TypeText(Value);
        int Typed = 0;
        if (Kind == KTel && Random() % 4 != 0) {
            const std::vector<int> Unknown = Model.NamedByNoTelephone();
            const unsigned Pick = Random() % 6;
            Typed = Pick == 0                      ? Rows[Random() % Rows.size()].Id
                    : Pick > 1 && !Unknown.empty() ? Unknown[Random() % Unknown.size()]
                                                   : 100 + static_cast<int>(Random() % (FirstUnusedTel - 100));
            What += ", numbered " + std::to_string(Typed);
            EnterNumber(Random, Grid, Kinds[Kind].IdCol, ScrollToCurrent(Grid), Typed, What);
        }
        const bool TakenTyped =
            std::any_of(Rows.begin(), Rows.end(), [Typed](const TRowModel& R) { return R.Id == Typed; });
        const std::vector<std::string> Joins =
            Typed > 0 && !TakenTyped ? Model.Joining(0, Typed) : std::vector<std::string>();
        const bool Yes = Random() % 2 == 0;
        if (!Joins.empty()) {
            What += Yes ? ", which lists name, Yes" : ", which lists name, No";
            ++Tally[Yes ? "a new telephone numbered as lists name, Yes" : "a new telephone numbered as lists name, No"];
        }
        SCOPED_TRACE(What);
        const TWatch Entered = Watch();
        Answer = Yes ? IDYES : IDNO;
        LeaveRow(Grid, Table, Kinds[Kind].IdCol, ScrollToCurrent(Grid));
        Answer = IDYES;
        if (TakenTyped) {
            Judged(TVerdict::Refused, Entered, "another telephone has that number");
            EscapeEdits(Table, Grid);
            return;
        }
        const bool Joined = Joins.empty() ? Judged(TVerdict::Made, Entered, "")
                                          : JudgedJoining(TVerdict::Made, Entered, "", Joins, Yes);
        EXPECT_EQ(Table->State(), dsBrowse) << "leaving the new row posted it";
        EscapeEdits(Table, Grid);
        // No keeps the number the button gave.
        TRowModel Row{Typed > 0 && Joined ? Typed : Id, {}, {}};
        for (const char16_t* Field : Kinds[Kind].Fields) {
            Row.Values[Field] = u"";
        }
        Row.Values[Kind == KTel ? u"Number" : Kind == KTimer ? u"rem" : u"Pattern"] = Value;
        Rows.push_back(Row);
    }

    // A row deleted by the page's button; a telephone leaves every list with it.
    void DeleteAction(std::mt19937& Random, int Kind, std::string& What) {
        auto& Rows = Model.Rows[Kind];
        const int Row = static_cast<int>(Random() % Rows.size());
        const int Id = Rows[static_cast<std::size_t>(Row)].Id;
        What = std::string("delete ") + Kinds[Kind].What + " " + std::to_string(Id);
        SCOPED_TRACE(What);
        ShowPageOnce(Form->*Kinds[Kind].Page);
        ClickCell(GridOf(Kind), Kinds[Kind].IdCol, ScrollTo(GridOf(Kind), TableOf(Kind), Row));
        const TWatch Before = Watch();
        Press(Form->*Kinds[Kind].Del);
        if (!Judged(TVerdict::Made, Before, "")) {
            return;
        }
        if (Kind == KTel) {
            for (const auto& [Name, List] : Model.Lists()) {
                *List = Without(Model, *List, Id);
            }
        }
        Rows.erase(Rows.begin() + Row);
    }

    // A value typed or pasted into a cell or a box.
    void EnterAction(std::mt19937& Random, std::string& What) {
        const unsigned Pick = Random() % (std::size(Cells) + std::size(Boxes));
        if (Pick >= std::size(Cells)) {
            What = "enter into a box";
            const TEntered Entered = EnterIntoBox(Random, Boxes[Pick - std::size(Cells)]);
            Model.BoxTexts[Pick - std::size(Cells)] = Entered.Value;
            return;
        }
        const TCell& Cell = Cells[Pick];
        What = "enter into a cell";
        const TEntered Entered = EnterIntoCell(Random, Cell);
        for (int Kind = 0; Kind < KindCount; ++Kind) {
            if (Kinds[Kind].Table == Cell.Table) {
                Model.Rows[Kind][static_cast<std::size_t>(Entered.Row)].Values[Cell.Field] = Entered.Value;
            }
        }
    }

    void Act(std::mt19937& Random, std::string& What) {
        const unsigned Pick = Random() % 100;
        const int Kind = static_cast<int>(Random() % KindCount);
        const std::size_t Fewest = Kind == KTel ? 4 : 1;
        if (Pick < 40) {
            TickAction(Random, What);
        } else if (Pick < 62) {
            RenumberAction(Random, Pick < 56 ? KTel : Kind, What);
        } else if (Pick < 78) {
            AddAction(Random, Pick < 72 ? KTel : Kind, What);
        } else if (Pick < 84 && Model.Rows[Kind].size() > Fewest) {
            ++Tally[std::string("delete a ") + Kinds[Kind].What];
            DeleteAction(Random, Kind, What);
        } else {
            ++Tally["enter a value"];
            EnterAction(Random, What);
        }
    }

    void Run(unsigned Seed) {
        std::mt19937 Random(Seed);
        WriteFile(Random, Seed % 3 == 0);
        SCOPED_TRACE(testing::Message() << "seed " << Seed);
        {
            SCOPED_TRACE("the generated file");
            Load();
            CheckTables();
            CheckEveryChecklist();
        }
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << Seed << ": the generated file";
            return;
        }
        const int Rounds = PropertyStepsOr(4), ActionsPerRound = 12;
        for (int Step = 0; Step < Rounds * ActionsPerRound && !HasFailure(); ++Step) {
            std::string What = "?";
            Act(Random, What);
            if (HasFailure()) {
                ADD_FAILURE() << "seed " << Seed << ", step " << Step << ": " << What;
                return;
            }
            CheckTables();
            if (HasFailure()) {
                ADD_FAILURE() << "seed " << Seed << ", step " << Step << ": " << What;
                return;
            }
            if (Step % ActionsPerRound == ActionsPerRound - 1) {
                SaveAndLoadModel();
                if (HasFailure()) {
                    ADD_FAILURE() << "seed " << Seed << ", the save and load after step " << Step;
                }
            }
        }
    }

    TModel Model;
    std::map<std::string, int> Tally; // how often each kind of action was taken
};

TEST_F(TableActionsSaveLoadTest, EveryActionOnTheTablesIsShownAfterASaveAndALoadOrWasRefused) {
    const unsigned First = FirstPropertySeed();
    for (int Run = 0; Run < PropertyRuns() && !HasFailure(); ++Run) {
        this->Run(First + static_cast<unsigned>(Run));
    }
    for (const auto& [Kind, Count] : Tally) {
        RecordProperty(Kind, Count);
    }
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

// A value typed at the end of a cell of each of the grids one types into, then each click or key
// that leaves the cell, then Сохранить: the file holds the value, and no box came.
TEST_F(EnterSaveLoadTest, AValueTypedInAGridIsSavedAfterEveryClickOrKeyThatLeavesItsCell) {
    struct TGridEntry {
        const char* What;
        TTabSheet* TMainD::*Page;
        TDBGridKx* TMainD::*Grid;
        int Col;
    };
    const TGridEntry Entries[] = {
        {"telephones", &TMainD::tsTels, &TMainD::DBGridKx2, 2},
        {"messages", &TMainD::tsMessage, &TMainD::dbgMessage, 2},
        {"commands", &TMainD::tsControl, &TMainD::dbgCommand, 3},
        {"week timers", &TMainD::tsWeekTimer, &TMainD::DBGridKx1, 12},
    };
    auto ClickAt = [](TDBGridKx* Grid, const TPoint& At) {
        HeadlessBackend().ClickWindow(Grid->Handle(), At);
        Application()->ProcessMessages();
    };
    struct TMove {
        const char* What;
        std::function<void(TDBGridKx*, int)> Do;
    };
    const TMove Moves[] = {
        {"a click below the last row",
         [&](TDBGridKx* Grid, int Col) {
             const TRect Last = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->RowCount() - 1);
             ClickAt(Grid, {(Last.Left + Last.Right) / 2, Last.Bottom + 10});
         }},
        {"a click on the title",
         [&](TDBGridKx* Grid, int Col) {
             const TRect Title = Grid->CellRect(Grid->IndicatorOffset() + Col, 0);
             ClickAt(Grid, {(Title.Left + Title.Right) / 2, (Title.Top + Title.Bottom) / 2});
         }},
        {"a click on the indicator",
         [&](TDBGridKx* Grid, int) {
             const TRect Cell = Grid->CellRect(0, Grid->TopDataOffset());
             ClickAt(Grid, {(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
         }},
        {"a click on another cell of the row",
         [this](TDBGridKx* Grid, int Col) { ClickCell(Grid, Col == 0 ? 1 : 0, 0); }},
        {"a click on the file name box", [this](TDBGridKx*, int) { Press(Form->eFileName); }},
        {"Tab", [](TDBGridKx*, int) { Keys({VK_TAB}); }},
        {"Shift+Tab", [](TDBGridKx*, int) { Keys({VK_TAB}, true); }},
        {"Enter", [](TDBGridKx*, int) { Keys({VK_RETURN}); }},
        {"Up", [](TDBGridKx*, int) { Keys({VK_UP}); }},
        {"Down", [](TDBGridKx*, int) { Keys({VK_DOWN}); }},
        {"Page Down", [](TDBGridKx*, int) { Keys({VK_NEXT}); }},
        {"Page Up", [](TDBGridKx*, int) { Keys({VK_PRIOR}); }},
        {"Ctrl+End", [](TDBGridKx*, int) { Keys({VK_END}, false, true); }},
        {"nothing: the save itself", [](TDBGridKx*, int) {}},
    };
    Form->eFileName->SetText(ToString(File));
    int Mark = 0;
    for (const TGridEntry& Entry : Entries) {
        for (const TMove& Move : Moves) {
            SCOPED_TRACE(std::string(Entry.What) + ", " + Move.What);
            TDBGridKx* Grid = Form->*Entry.Grid;
            ShowPage(Form->*Entry.Page);
            ClickCell(Grid, Entry.Col, 0);
            Keys({VK_F2, VK_END});
            ASSERT_TRUE(Grid->EditorMode());
            const String Typed =
                String(u"Q") + static_cast<Char>(u'A' + Mark / 26) + static_cast<Char>(u'A' + Mark % 26);
            ++Mark;
            HeadlessBackend().TypeText(Typed);
            Application()->ProcessMessages();
            const String Expected = Grid->InplaceEditor()->Text();
            ASSERT_EQ(Expected.substr(Expected.size() - Typed.size()), Typed);
            Move.Do(Grid, Entry.Col);
            Clock.Advance(1000);
            Press(Form->sbSave);
            TOwnedPtr<TStringList> Saved(New<TStringList>());
            Saved->LoadFromFile(ToString(File));
            bool Found = false;
            for (int I = 0; I < Saved->Count() && !Found; ++I) {
                Found = Saved->Strings(I).find(Expected) != String::npos;
            }
            EXPECT_TRUE(Found) << Utf16ToUtf8(Expected);
            EXPECT_TRUE(Messages.empty()) << Utf16ToUtf8(Messages.empty() ? String() : Messages.front());
            EXPECT_TRUE(Errors.empty());
            Messages.clear();
            Errors.clear();
        }
    }
}

// Regression: a picture alone on the clipboard, pasted over the whole text of a box of the Разное
// page, emptied the box without a beep, for the box's paste put the clipboard's text, empty, over
// the selection; Сохранить then wrote "SEND=". The paste beeps, and the file keeps what the box held.
TEST_F(EnterSaveLoadTest, APictureAlonePastedIntoABoxBeepsAndTheFileKeepsTheValue) {
    const struct {
        TDBEditKx* TMainD::*Box;
        const char16_t* Line; // the box's line of the saved file
        bool ShiftInsert;     // pasted by Shift+Ins, else by Ctrl+V
    } Entries[] = {
        {&TMainD::eSend, u"SEND=start", false},
        {&TMainD::eAnswer, u"ANSWER=start", true},
        {&TMainD::ePowerUp, nullptr, false},
        {&TMainD::ePowerDown, nullptr, true},
    };
    ShowPage(Form->tsCommon);
    TOwnedPtr<TBitmap> Picture(New<TBitmap>());
    Picture->SetSize(8, 8);
    for (const auto& Entry : Entries) {
        TDBEditKx* Box = Form->*Entry.Box;
        SCOPED_TRACE(Utf16ToUtf8(Box->Name()));
        Box->SetFocus();
        Application()->ProcessMessages();
        Keys({u'A'}, false, true);
        Clipboard()->Assign(Picture.get());
        ASSERT_FALSE(Clipboard()->HasFormat(CF_UNICODETEXT));
        const int Beeps = HeadlessBackend().BeepCount();
        if (Entry.ShiftInsert) {
            Keys({VK_INSERT}, true);
        } else {
            Keys({u'V'}, false, true);
        }
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        EXPECT_EQ(Utf16ToUtf8(Box->Text()), "start");
    }
    Form->eFileName->SetText(ToString(File));
    Press(Form->sbSave);
    TOwnedPtr<TStringList> Saved(New<TStringList>());
    Saved->LoadFromFile(ToString(File));
    for (const auto& Entry : Entries) {
        if (Entry.Line != nullptr) {
            EXPECT_GE(Saved->IndexOf(Entry.Line), 0) << Utf16ToUtf8(Entry.Line);
        }
    }
    Form->LoadIniFile();
    for (const auto& Entry : Entries) {
        EXPECT_EQ(Utf16ToUtf8((Form->*Entry.Box)->Text()), "start") << "after a load";
    }
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx::test
