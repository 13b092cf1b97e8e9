// DBGridKxClipboardActionsTest.cpp: delete and clear of the selection with their questions, paste
// from the clipboard's formats, copy's six blocks and the road from one grid to another.
#include "gridservices/DBGridKxClipboardActions.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "gridbase/InplaceEditKx.h"
#include "gridservices/DBGridKxExport.h"
#include "gridservices/DBGridKxExportRTF.h"
#include "gridservices/DBGridKxExportXML.h"
#include "gridservices/DBGridKxImport.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Unicode.h"
#include "tests/gridservices/GridServicesTestSupport.h"

namespace kx::test {
namespace {

using namespace std::string_literals;

class GridClipboardTest : public GridServicesFixture {
protected:
    void SelectRows(std::initializer_list<int> Ids) {
        for (int Id : Ids) {
            Go(Id);
            Grid->SelectedRows()->SetCurrentRowSelected(true);
        }
    }
    void SelectRect(int Col1, int Id1, int Col2, int Id2) {
        Grid->Selection()->Rect()->Select(Col1, BM(Id1), false);
        Grid->Selection()->Rect()->Select(Col2, BM(Id2), true);
        ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    }
    // A table of Id, a memo Memo and a formatted memo Fmt (and, WithLine, a text Line of 40
    // characters), with records of Id 1 to Count.
    static TMemTableKx* MakeNotes(int Count, bool WithLine = false) {
        TMemTableKx* Notes = MakeTable(u"Notes");
        AddInteger(Notes, u"Id");
        TMTDataStructKx* Struct = Notes->MemTableData()->DataStruct();
        for (const auto& [Name, Type] : {std::pair{u"Memo", ftMemo}, std::pair{u"Fmt", ftFmtMemo}}) {
            auto* Blob = Struct->CreateField<TMTBlobDataFieldKx>();
            Blob->SetFieldName(Name);
            Blob->SetBlobType(Type);
        }
        if (WithLine) {
            auto* Line = Struct->CreateField<TMTStringDataFieldKx>();
            Line->SetFieldName(u"Line");
            Line->SetSize(40);
        }
        Notes->Open();
        for (int Id = 1; Id <= Count; ++Id) {
            Notes->Append();
            Notes->FieldByName(u"Id")->SetAsInteger(Id);
            Notes->Post();
        }
        return Notes;
    }
    // Shift+Insert or Ctrl+V, then Down, which leaves the record as the user would.
    static void PasteKeyThenDown(bool ShiftInsert) {
        if (ShiftInsert) {
            HeadlessBackend().KeyStroke(VK_INSERT, true);
        } else {
            HeadlessBackend().KeyStroke(u'V', false, true);
        }
        Application()->ProcessMessages();
        HeadlessBackend().KeyStroke(VK_DOWN);
        Application()->ProcessMessages();
    }
    // A grid showing the memos of Source's table as their text, with the grid's paste on.
    TTestDBGridKx* NotesGrid(TDataSource* Source) {
        TTestDBGridKx* G = NewGrid();
        G->SetDrawMemoText(true);
        G->SetEditActions({geaPasteKx});
        G->SetDataSourceProp(Source);
        return G;
    }
};

struct DeleteCase {
    const char* What;
    TDBGridKxSelectionType Kind;
    std::vector<Word> Keys; // the answers to the questions asked
    const char* Question;   // nullptr: none asked
    const char* Expected;
};

// The question follows the selection kind; OK goes on, Cancel leaves everything. Records are
// deleted, a rectangle or columns cleared.
TEST_F(GridClipboardTest, DeleteAsksByKindAndDeletesOrClears) {
    const DeleteCase Cases[] = {
        {"one selected row", gstRecordBookmarks, {VK_RETURN}, "Delete record?", "1 Ann 10|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"two selected rows",
         gstRecordBookmarks,
         {VK_RETURN},
         "Удалить 2 выбранных записей?",
         "1 Ann 10|3 Cid 30|5 Eve 50"},
        {"two selected rows, cancelled",
         gstRecordBookmarks,
         {VK_ESCAPE},
         "Удалить 2 выбранных записей?",
         FivePeople.c_str()},
        {"everything", gstAll, {VK_RETURN}, "Удалить все записи?", ""},
        {"a rectangle",
         gstRectangle,
         {VK_RETURN},
         "Очистить выделенные ячейки?",
         "1 Ann 10|2 ~ ~|3 ~ ~|4 Dan 40|5 Eve 50"},
        {"a rectangle, cancelled", gstRectangle, {VK_ESCAPE}, "Очистить выделенные ячейки?", FivePeople.c_str()},
        {"columns: no question", gstColumns, {}, nullptr, "1 ~ 10|2 ~ 20|3 ~ 30|4 ~ 40|5 ~ 50"},
    };
    for (const DeleteCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        switch (Case.Kind) {
        case gstRecordBookmarks:
            SelectRows(std::string(Case.What).starts_with("one") ? std::initializer_list<int>{2}
                                                                 : std::initializer_list<int>{2, 4});
            break;
        case gstRectangle:
            SelectRect(1, 2, 2, 3);
            break;
        case gstColumns:
            Grid->Selection()->Columns()->Select(Col(1), false);
            break;
        default:
            Grid->Selection()->SelectAll();
            break;
        }
        Go(1);
        AnswerBoxes(Case.Keys);
        DeleteGridSelection(Grid, false);
        EXPECT_EQ(BoxTexts.size(), Case.Question != nullptr ? 1u : 0u);
        if (Case.Question != nullptr && !BoxTexts.empty()) {
            EXPECT_EQ(Utf8(BoxTexts.front()), Case.Question);
        }
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Dump(), Case.Expected);
    }
}

TEST_F(GridClipboardTest, DeleteWithoutConfirmationOrSelection) {
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgConfirmDelete});
    AnswerBoxes({});
    SelectRows({1, 5});
    DeleteGridSelection(Grid, false);
    EXPECT_EQ(Dump(), "2 Bob 20|3 Cid 30|4 Dan 40");
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    DeleteGridSelection(Grid, false);
    EXPECT_EQ(Dump(), "2 Bob 20|3 Cid 30|4 Dan 40") << "nothing selected: nothing deleted";
    DeleteGridSelection(Grid, true);
    EXPECT_EQ(Dump(), "") << "ForceAll deletes every record";
    EXPECT_TRUE(BoxTexts.empty());
}

// Clearing a rectangle passes over read-only columns and comes back to the record it started on.
TEST_F(GridClipboardTest, ClearingARectangleSkipsReadOnlyColumnsAndRestoresThePosition) {
    Col(2)->SetReadOnly(true);
    SelectRect(0, 2, 2, 4);
    Go(5);
    AnswerBoxes({VK_RETURN});
    DeleteGridSelection(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|~ ~ 20|~ ~ 30|~ ~ 40|5 Eve 50");
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Eve");

    // A dataset that cannot be modified keeps every value.
    FillPeople();
    Col(2)->SetReadOnly(false);
    SelectRect(0, 2, 2, 4);
    Table->SetReadOnly(true);
    AnswerBoxes({VK_RETURN});
    DeleteGridSelection(Grid, false);
    Table->SetReadOnly(false);
    EXPECT_EQ(Dump(), FivePeople);
}

// A rectangle whose top record was deleted since it was selected: clearing it or pasting onto it
// used to go to the deleted record's bookmark and fail.
TEST_F(GridClipboardTest, RectangleWithADeletedCornerRecordIsLeftAlone) {
    SelectRect(1, 2, 2, 3);
    Go(2);
    Table->Delete();
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    Go(1);
    AnswerBoxes({VK_RETURN});
    EXPECT_NO_THROW(DeleteGridSelection(Grid, false));
    Clipboard()->SetAsText(u"x");
    EXPECT_NO_THROW(PasteClipboardToGrid(Grid, false));
    EXPECT_EQ(Dump(), "1 Ann 10|3 Cid 30|4 Dan 40|5 Eve 50");
    EXPECT_EQ(CurrentId(), 1);
}

// The interchange format wins over text that says otherwise; an empty interchange block (a copy of
// an empty table) carries nothing, and the text is taken.
TEST_F(GridClipboardTest, PasteTakesTheInterchangeFormatFirstUnlessItIsEmpty) {
    const TBytes OneCell{'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 1, 0, 0, 0, 1, 0, 7, 2, 0, 0, 0, 'k', 0, 0};
    Go(2);
    Grid->SetSelectedIndex(1);
    Clipboard()->Open();
    Clipboard()->SetAsText(u"text");
    Clipboard()->SetAsData(CF_KXDBIF, OneCell);
    Clipboard()->Close();
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 k 20|3 Cid 30|4 Dan 40|5 Eve 50");

    Clipboard()->Open();
    Clipboard()->SetAsText(u"text");
    Clipboard()->SetAsData(CF_KXDBIF, TBytes());
    Clipboard()->Close();
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 text 20|3 Cid 30|4 Dan 40|5 Eve 50");
}

// Paste takes the Unicode text before the 8-bit text, and the whole block (terminator included)
// goes to the reader.
TEST_F(GridClipboardTest, PasteTakesUnicodeTextBeforeAnsiText) {
    Go(2);
    Grid->SetSelectedIndex(1);
    Clipboard()->Open();
    Clipboard()->SetAsData(CF_TEXT, AnsiBytes("ansi\0"s));
    Clipboard()->SetAsData(CF_UNICODETEXT, Utf16Bytes(std::u16string(u"щётка\0", 6)));
    Clipboard()->Close();
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 щётка 20|3 Cid 30|4 Dan 40|5 Eve 50");

    Clipboard()->Clear();
    Clipboard()->SetAsData(CF_TEXT, AnsiBytes("ansi\0"s));
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 ansi 20|3 Cid 30|4 Dan 40|5 Eve 50");

    Clipboard()->Clear();
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 ansi 20|3 Cid 30|4 Dan 40|5 Eve 50") << "an empty clipboard changes nothing";
}

// Regression: a number pasted in the notation of another locale ("1.5" where the decimal separator
// is ',') lost its '.' to the field filter and was stored in the integer column as 15 without a
// word; the import behind the paste now asks, and Yes keeps the cell.
TEST_F(GridClipboardTest, APastedNumberInTheOtherNotationIsAskedAbout) {
    Go(2);
    Grid->SetSelectedIndex(2);
    Clipboard()->SetAsData(CF_UNICODETEXT, Utf16Bytes(std::u16string(u"1.5\r\n1 234\0", 11)));
    AnswerBoxes({VK_RETURN, 'Y'});
    PasteClipboardToGrid(Grid, false);
    ASSERT_EQ(BoxTexts.size(), 2u);
    EXPECT_EQ(BoxTexts.front(), PasteFurtherRowsQuestion);
    EXPECT_EQ(
        BoxTexts.back(),
        u"Ошибка при вставке значения:\n'1.5' is not a valid integer value for field 'Code'\n\nИгнорировать ошибку?");
    EXPECT_EQ(Dump(), "1 Ann 10|2 Bob 20|3 Cid 1234|4 Dan 40|5 Eve 50");
}

// A one-row paste into an empty grid leaves the new record inserted, with the controls enabled again
// during the insert; its post once failed with "DeleteRowAt: row N is not a rolling row" and the
// row was lost. Every format a paste reads.
TEST_F(GridClipboardTest, AOneRowPasteIntoAnEmptyGridPosts) {
    struct PasteCase {
        const char* What;
        UINT Format;
        TBytes Block;
    };
    const PasteCase Cases[] = {
        {"8-bit text", CF_TEXT, AnsiBytes("9\tZoe\t90\0"s)},
        {"Unicode text", CF_UNICODETEXT, Utf16Bytes(std::u16string(u"9\tZoe\t90\0", 9))},
        {"interchange", CF_KXDBIF,
         TBytes{'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 3,   0, 0,   0, 1,   0, 1, 0,  1, 0, 3, 9,
                0,   0,   0,   7,   6,   0,   0, 0, 'Z', 0, 'o', 0, 'e', 0, 3, 90, 0, 0, 0, 0}},
    };
    for (const PasteCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        while (!Table->IsEmpty()) {
            Table->Delete();
        }
        Grid->SetSelectedIndex(0);
        Clipboard()->Clear();
        Clipboard()->SetAsData(Case.Format, Case.Block);
        PasteClipboardToGrid(Grid, false);
        EXPECT_EQ(Table->State(), dsInsert) << "a single pasted row stays unposted";
        ASSERT_NO_THROW(Table->Post());
        EXPECT_EQ(Dump(), "9 Zoe 90");
        EXPECT_EQ(Grid->DataRowCount(), 1);
    }
}

// The editor's setting, copy only: Ctrl+C copies the current cell in the six formats, while Ctrl+V
// and Ctrl+X leave the table as it was.
TEST_F(GridClipboardTest, WithCopyOnlyTheKeysCopyAndNothingElse) {
    Grid->SetEditActions({geaCopyKx});
    Go(3);
    Grid->SetSelectedIndex(1);
    HeadlessBackend().KeyStroke(u'C', false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(Clipboard()->AsText(), u"Cid");
    EXPECT_EQ(Clipboard()->FormatCount(), 6);
    Clipboard()->SetAsText(u"Zoe");
    SelectRect(1, 1, 2, 2);
    AnswerBoxes({});
    for (Word Key : {Word(u'V'), Word(u'X')}) {
        HeadlessBackend().KeyStroke(Key, false, true);
        Application()->ProcessMessages();
    }
    EXPECT_EQ(Dump(), FivePeople);
    EXPECT_TRUE(BoxTexts.empty());
}

// The unit's start-up gives the grid its paste and delete: Ctrl+V pastes the clipboard's text, and
// Ctrl+Delete on a rectangle clears it after the question.
TEST_F(GridClipboardTest, KeysReachPasteAndDeleteThroughTheHooks) {
    Grid->SetEditActions({geaPasteKx, geaDeleteKx});
    Go(2);
    Grid->SetSelectedIndex(1);
    Clipboard()->SetAsText(u"Zoe\t7");
    HeadlessBackend().KeyStroke(u'V', false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(Dump(), "1 Ann 10|2 Zoe 7|3 Cid 30|4 Dan 40|5 Eve 50");

    SelectRect(1, 3, 1, 4);
    AnswerBoxes({VK_RETURN});
    HeadlessBackend().KeyStroke(VK_DELETE, false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(BoxTexts.size(), 1u);
    EXPECT_EQ(Dump(), "1 Ann 10|2 Zoe 7|3 ~ 30|4 ~ 40|5 Eve 50");
}

struct EditorPasteCase {
    const char* What;
    TGridEditActionsKx Actions;
    int Col;              // 1 Name, a text column of several lines; 2 Code, a number of one line
    const char16_t* Clip; // nullptr: the grid's own copy of records 4 and 5's Name and Code
    const char* Table;
    const char16_t* EditorText; // nullptr: the editor is closed afterwards
};

// Ctrl+V in the open cell editor with a text of several cells (a TAB or a line break in it) once put
// all of it, TABs and line breaks included, into the one cell. Then a grid that offered the paste
// took any such text for cells and pasted it over them, so a text's quotes, tabs or lines cost the
// cell its value and another record its own. Only the grid's own block goes over the cells now
// (asked about when it goes on into the records below). A text alone is the editor's, which takes
// it as a text box does: whole in a column of several lines, its lines joined by spaces in a column
// of one line, where a number column refuses two numbers on two lines with a beep and keeps its text.
TEST_F(GridClipboardTest, CtrlVInTheCellEditorPastesOnlyTheGridsOwnBlockOverTheCells) {
    const EditorPasteCase Cases[] = {
        {"several cells, paste offered", {geaPasteKx}, 1, u"Zoe\t7\r\nYan\t8", FivePeople.c_str(), u"Zoe\t7\r\nYan\t8"},
        {"a closing line break, paste offered", {geaPasteKx}, 1, u"Zoe\r\n", FivePeople.c_str(), u"Zoe\r\n"},
        {"a quoted cell with a TAB, paste offered", {geaPasteKx}, 1, u"\"Z\to\"", FivePeople.c_str(), u"\"Z\to\""},
        {"the grid's own copy, paste offered",
         {geaPasteKx},
         1,
         nullptr,
         "1 Ann 10|2 Dan 40|3 Eve 50|4 Dan 40|5 Eve 50",
         nullptr},
        // The copy's text, its titles included, is longer than a name: refused whole.
        {"the grid's own copy, copy only", {geaCopyKx}, 1, nullptr, FivePeople.c_str(), u"Bob"},
        {"several lines, copy only", {geaCopyKx}, 1, u"a\r\n\r\nb", FivePeople.c_str(), u"a\r\n\r\nb"},
        {"several cells, copy only", {geaCopyKx}, 1, u"Zoe\t7\r\nYan\t8", FivePeople.c_str(), u"Zoe\t7\r\nYan\t8"},
        {"quotes, copy only", {geaCopyKx}, 1, u"\"Z\"\"o\"e\tx", FivePeople.c_str(), u"\"Z\"\"o\"e\tx"},
        {"several lines into a column of one line, copy only", {geaCopyKx}, 2, u"12\r\n8", FivePeople.c_str(), u"20"},
        {"a closing line break into a column of one line, copy only",
         {geaCopyKx},
         2,
         u"12\r\n",
         FivePeople.c_str(),
         u"12"},
        {"one cell, paste offered", {geaPasteKx}, 1, u"Zed", FivePeople.c_str(), u"Zed"},
    };
    for (const EditorPasteCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        Grid->SetEditActions(Case.Actions);
        if (Case.Clip == nullptr) {
            SelectRect(1, 4, 2, 5);
            CopyGridSelectionToClipboard(Grid, false);
            Grid->Selection()->Clear();
        } else {
            Clipboard()->SetAsText(Case.Clip);
        }
        Go(2);
        Grid->SetSelectedIndex(Case.Col);
        Grid->SetEditorMode(true);
        ASSERT_TRUE(Grid->EditorMode());
        Grid->InplaceEditor()->SelectAll();
        AnswerBoxes({VK_RETURN});
        HeadlessBackend().KeyStroke(u'V', false, true);
        Application()->ProcessMessages();
        EXPECT_EQ(BoxTexts.size(), Case.EditorText == nullptr ? 1u : 0u);
        EXPECT_EQ(Grid->EditorMode(), Case.EditorText != nullptr);
        if (Case.EditorText != nullptr) {
            EXPECT_EQ(Utf8(Grid->InplaceEditor()->Text()), Utf8(Case.EditorText));
        }
        EXPECT_EQ(StoredDump(), Case.Table);
        Grid->SetEditorMode(false);
        if (Table->State() != dsBrowse) {
            Table->Cancel();
        }
    }
}

struct CopyBlockCase {
    const char* What;
    UINT Format;
    const TClassRef* ExportClass;
    int Terminator;
};

// Each format's export over the grid, with the terminator its block gets.
std::vector<TBytes> ExportedBlocks(TCustomDBGridKx* Grid);

// Each block of the clipboard is Expected's, in the order of the cases.
void ExpectBlocks(const std::vector<TBytes>& Expected);

// Each block of the clipboard is its export's bytes and the terminator.
void ExpectEachBlockIsItsExport(TCustomDBGridKx* Grid) {
    ExpectBlocks(ExportedBlocks(Grid));
}

const std::vector<CopyBlockCase>& CopyBlockCases() {
    static const std::vector<CopyBlockCase> Cases = {
        {"8-bit text", CF_TEXT, &TDBGridKxExportAsText::StaticClass(), 1},
        {"Unicode text", CF_UNICODETEXT, &TDBGridKxExportAsUnicodeText::StaticClass(), 2},
        {"CSV", CF_CSV, &TDBGridKxExportAsCSV::StaticClass(), 1},
        {"RTF", CF_RICH_TEXT_FORMAT, &TDBGridKxExportAsRTF::StaticClass(), 1},
        {"KXDBIF", CF_KXDBIF, &TDBGridKxExportAsKXDBIF::StaticClass(), 0},
        {"XML", RegisterClipboardFormat(u"XML Spreadsheet"), &TDBGridKxExportAsXMLSpreadsheet::StaticClass(), 0},
    };
    return Cases;
}

std::vector<TBytes> ExportedBlocks(TCustomDBGridKx* Grid) {
    std::vector<TBytes> Result;
    for (const CopyBlockCase& Case : CopyBlockCases()) {
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        ExportGridToStream(*Case.ExportClass, Grid, *Stream, false);
        const Byte* Bytes = static_cast<const Byte*>(Stream->Memory());
        TBytes Block(Bytes, Bytes + Stream->Size());
        EXPECT_FALSE(Block.empty()) << Case.What;
        Block.insert(Block.end(), static_cast<std::size_t>(Case.Terminator), 0);
        Result.push_back(std::move(Block));
    }
    return Result;
}

void ExpectBlocks(const std::vector<TBytes>& Expected) {
    const std::vector<CopyBlockCase>& Cases = CopyBlockCases();
    ASSERT_EQ(Expected.size(), Cases.size());
    for (std::size_t I = 0; I < Cases.size(); ++I) {
        SCOPED_TRACE(Cases[I].What);
        EXPECT_EQ(Clipboard()->AsData(Cases[I].Format), Expected[I]);
    }
}

// A copy holds exactly the six formats, each its export's bytes and the terminator.
TEST_F(GridClipboardTest, CopyPutsSixFormatsEachItsExportAndTerminator) {
    SelectRect(0, 2, 1, 3);
    Go(1);
    Clipboard()->SetAsText(u"before");
    CopyGridSelectionToClipboard(Grid, false);
    EXPECT_EQ(Clipboard()->FormatCount(), 6);
    ExpectEachBlockIsItsExport(Grid);
    EXPECT_EQ(Clipboard()->AsText(), u"Id\tName\r\n2\tBob\r\n3\tCid");
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_FALSE(Table->ControlsDisabled());
}

// A text block ends at its first zero for the programs that read it (and for a paste of it): a cell
// holding a NUL is written with a blank in its place in every text form of the copy, so the rows
// after it arrive. The interchange block keeps the cell as it is.
TEST_F(GridClipboardTest, ACellHoldingANulCutsNoTextOfTheCopy) {
    const String Nul = u"nul\0inside"s;
    Go(3);
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(Nul);
    Table->Post();
    Grid->Selection()->SelectAll();
    CopyGridSelectionToClipboard(Grid, false);
    EXPECT_EQ(Clipboard()->AsText(),
              u"Id\tName\tCode\r\n1\tAnn\t10\r\n2\tBob\t20\r\n3\tnul inside\t30\r\n4\tDan\t40\r\n5\tEve\t50");
    const auto ZeroUnitsBeforeTheEnd = [](const TBytes& Block, std::size_t Unit) {
        int Zeros = 0;
        for (std::size_t I = 0; I + Unit < Block.size(); I += Unit) {
            Zeros += std::all_of(Block.begin() + I, Block.begin() + I + Unit, [](Byte B) { return B == 0; });
        }
        return Zeros;
    };
    EXPECT_EQ(ZeroUnitsBeforeTheEnd(Clipboard()->AsData(CF_UNICODETEXT), 2), 0);
    for (const UINT Format : {CF_TEXT, CF_CSV, CF_RICH_TEXT_FORMAT}) {
        EXPECT_EQ(ZeroUnitsBeforeTheEnd(Clipboard()->AsData(Format), 1), 0) << Format;
    }
    const TBytes Csv = Clipboard()->DesktopRendering(CF_CSV, "text/csv");
    EXPECT_EQ(std::count(Csv.begin(), Csv.end(), Byte(0)), 0);
    EXPECT_NE(std::search(Csv.begin(), Csv.end(), "nul inside", "nul inside" + 10), Csv.end());
    ExpectEachBlockIsItsExport(Grid);

    // Pasted back over the table, the interchange block gives the cell as it was.
    FillPeople();
    Grid->Selection()->SelectAll();
    PasteClipboardToGrid(Grid, false);
    Go(3);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), Nul);
    EXPECT_EQ(Dump(), "1 Ann 10|2 Bob 20|3 nul" + std::string(1, '\0') + "inside 30|4 Dan 40|5 Eve 50");
}

// The blocks are made when read, from what the copy took: whatever happens to the table, its order and
// the columns afterwards, and though the table is gone, each block is what the grid showed at the
// copy.
TEST_F(GridClipboardTest, ABlockReadAfterChangesHoldsWhatTheGridShowedAtTheCopy) {
    SelectRect(0, 2, 1, 4);
    Go(1);
    const std::vector<TBytes> Expected = ExportedBlocks(Grid);
    CopyGridSelectionToClipboard(Grid, false);
    Go(3);
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"Zed");
    Table->Post();
    Go(2);
    Table->Delete();
    Col(1)->Title()->SetCaption(u"Other");
    Col(0)->SetWidth(3);
    EXPECT_EQ(Clipboard()->FormatCount(), 6);
    Grid->SetDataSourceProp(nullptr);
    Source->SetDataSet(nullptr);
    Table->Close();
    ExpectBlocks(Expected);
    EXPECT_EQ(Clipboard()->AsText(), u"Id\tName\r\n2\tBob\r\n3\tCid\r\n4\tDan");
    Source->SetDataSet(Table);
    Table->Open();
    Bind();
}

// A copy's blocks that wait to be made stand on a tape of the grid units. When the clipboard unit is
// done, the text and the interchange block are made and stay, for a clipboard manager to take at the
// desktop backend's end, also when that comes after; the other blocks go. Blocks another program put
// there stay as they are.
TEST_F(GridClipboardTest, TheClipboardUnitsEndMakesACopysTextAndInterchangeBlockAndKeepsThem) {
    Grid->Selection()->SelectAll();
    const std::vector<TBytes> Expected = ExportedBlocks(Grid);
    CopyGridSelectionToClipboard(Grid, false);
    ASSERT_EQ(Clipboard()->FormatCount(), 6);
    DoneDBGridKxClipboardActionsUnit();
    Grid->SetDataSourceProp(nullptr);
    Source->SetDataSet(nullptr);
    Table->Close();
    EXPECT_EQ(Clipboard()->FormatCount(), 3);
    const std::vector<CopyBlockCase>& Cases = CopyBlockCases();
    for (std::size_t I = 0; I < Cases.size(); ++I) {
        SCOPED_TRACE(Cases[I].What);
        if (ClipboardFormatKeptAtExit(Cases[I].Format)) {
            EXPECT_EQ(Clipboard()->AsData(Cases[I].Format), Expected[I]);
        } else {
            EXPECT_FALSE(Clipboard()->HasFormat(Cases[I].Format));
        }
    }
    EXPECT_TRUE(Clipboard()->DesktopRendering(CF_CSV, "text/csv").empty());
    EXPECT_EQ(Clipboard()->AsText(),
              u"Id\tName\tCode\r\n1\tAnn\t10\r\n2\tBob\t20\r\n3\tCid\t30\r\n4\tDan\t40\r\n5\tEve\t50");
    Source->SetDataSet(Table);
    Table->Open();
    Bind();
    InitDBGridKxClipboardActionsUnit();
    Clipboard()->SetAsText(u"theirs");
    DoneDBGridKxClipboardActionsUnit();
    EXPECT_EQ(Clipboard()->AsText(), u"theirs");
    InitDBGridKxClipboardActionsUnit();
}

// At the program's end a clipboard manager is offered the text and the interchange block, what a
// paste reads; every block was offered, so the end made the RTF, CSV and XML of a large copy too.
TEST_F(GridClipboardTest, TheTextAndTheInterchangeFormatAreKeptAtTheEnd) {
    for (const UINT Format : {CF_TEXT, CF_UNICODETEXT, CF_KXDBIF}) {
        EXPECT_TRUE(ClipboardFormatKeptAtExit(Format)) << Format;
    }
    for (const UINT Format : {CF_CSV, CF_RICH_TEXT_FORMAT, RegisterClipboardFormat(u"XML Spreadsheet")}) {
        EXPECT_FALSE(ClipboardFormatKeptAtExit(Format)) << Format;
    }
}

// The desktop's text/csv was the 8-bit "Csv" block converted to UTF-8, so what the code page lacks
// (Greek, emoji) arrived as "?". It is now the CSV's cells and quoting in UTF-8 of their own,
// while every block stays its export's bytes, whatever the cells hold.
TEST_F(GridClipboardTest, CopyGivesTheDesktopItsCsvInUtf8) {
    const String Awkward = String(u"\u03b1\u03b2\u03b3 \U0001F600 \"q\";\t\u0401\r\n") + Char(0xD800) + u"x";
    Go(2);
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(Awkward);
    Table->Post();
    SelectRect(0, 1, 1, 2);
    CopyGridSelectionToClipboard(Grid, false);
    EXPECT_EQ(Clipboard()->FormatCount(), 6) << "the UTF-8 CSV is no format of its own";
    ExpectEachBlockIsItsExport(Grid);
    const TBytes Csv = Clipboard()->DesktopRendering(CF_CSV, "text/csv");
    const std::string Utf8 = "\"Id\";\"Name\"\r\n\"1\";\"Ann\"\r\n\"2\";\"" +
                             Utf16ToUtf8(u"\u03b1\u03b2\u03b3 \U0001F600 \"\"q\"\";\t\u0401\r\n\uFFFDx") + "\"";
    EXPECT_EQ(std::string(Csv.begin(), Csv.end()), Utf8);
    const TBytes Ansi = Clipboard()->AsData(CF_CSV);
    EXPECT_EQ(std::string(Ansi.begin(), Ansi.end()),
              std::string("\"Id\";\"Name\"\r\n\"1\";\"Ann\"\r\n\"2\";\"??? ? \"\"q\"\";\t\xA8\r\n?x\"") + '\0');
}

// One cell of an empty table: the texts hold their terminators alone, and the interchange and XML
// blocks, which would be empty, are left off; a paste then takes the text.
TEST_F(GridClipboardTest, CopyOfAnEmptyTableLeavesOffTheEmptyBlocks) {
    while (!Table->IsEmpty()) {
        Table->Delete();
    }
    CopyGridSelectionToClipboard(Grid, false);
    EXPECT_EQ(Clipboard()->FormatCount(), 4);
    EXPECT_EQ(Clipboard()->AsData(CF_TEXT), TBytes{0});
    EXPECT_EQ(Clipboard()->AsData(CF_UNICODETEXT), (TBytes{0, 0}));
    EXPECT_EQ(Clipboard()->AsData(CF_CSV), TBytes{0});
    EXPECT_FALSE(Clipboard()->HasFormat(CF_KXDBIF));
    EXPECT_FALSE(Clipboard()->HasFormat(RegisterClipboardFormat(u"XML Spreadsheet")));
}

// Copy from one grid and paste into another of the same structure: values keep their types, Null
// stays Null, a lookup column's keys (with commas and quotes) travel as keys, and a column without
// a field leaves the target cell as it was.
TEST_F(GridClipboardTest, CopyAndPasteBetweenGridsKeepsValuesNullAndLookupKeys) {
    TMemTableKx* Tags = MakeTable(u"Tags");
    AddString(Tags, u"Key", 20, true);
    AddString(Tags, u"Label", 20, true);
    Tags->Open();
    const char16_t* TagRows[][2] = {{u"a,b", u"comma"}, {u"say \"hi\"", u"quotes"}, {u"plain", u"plain"}};
    for (const auto& Row : TagRows) {
        Tags->Append();
        Tags->FieldByName(u"Key")->SetAsString(Row[0]);
        Tags->FieldByName(u"Label")->SetAsString(Row[1]);
        Tags->Post();
    }
    auto MakeGoods = [&](const String& Name) {
        TMemTableKx* T = MakeTable(Name);
        AddInteger(T, u"Id");
        AddString(T, u"Name", 20, true);
        AddString(T, u"Tag", 20, true);
        T->Open();
        return T;
    };
    TMemTableKx* From = MakeGoods(u"From");
    TMemTableKx* To = MakeGoods(u"To");
    const std::pair<int, const char16_t*> Goods[] = {{1, u"a,b"}, {2, u"say \"hi\""}};
    for (const auto& [Id, Tag] : Goods) {
        From->Append();
        From->FieldByName(u"Id")->SetAsInteger(Id);
        From->FieldByName(u"Tag")->SetAsString(Tag);
        From->Post();
        To->Append();
        To->FieldByName(u"Id")->SetAsInteger(Id + 10);
        To->FieldByName(u"Name")->SetAsString(u"kept");
        To->FieldByName(u"Tag")->SetAsString(u"plain");
        To->Post();
    }
    TOwnedPtr<TDataSource> FromSource(New<TDataSource>(nullptr));
    FromSource->SetDataSet(From);
    TOwnedPtr<TDataSource> ToSource(New<TDataSource>(nullptr));
    ToSource->SetDataSet(To);
    auto Bind = [&](TTestDBGridKx* G, TDataSource* S, const char16_t* SecondField) {
        G->Columns()->Clear();
        for (const char16_t* Name : {u"Id", SecondField, u"Tag"}) {
            static_cast<TColumnKx*>(G->Columns()->Add())->SetFieldName(Name);
        }
        TDBLookupDataKx* Lookup = G->Columns()->GetColumn(2)->LookupParams();
        Lookup->SetKeyFieldNames(u"Tag");
        Lookup->SetLookupDataSet(Tags);
        Lookup->SetLookupKeyFieldNames(u"Key");
        Lookup->SetLookupDisplayFieldName(u"Label");
        G->SetDataSourceProp(S);
        G->SetOptions(G->Options() | TDBGridOptions{dgMultiSelect});
        G->SetAllowedSelections({gstAll});
        ASSERT_TRUE(G->Columns()->GetColumn(2)->LookupParams()->LookupActive());
    };
    TTestDBGridKx* A = NewGrid();
    TTestDBGridKx* B = NewGrid();
    Bind(A, FromSource.get(), u"Nothing"); // the source's middle column has no field
    Bind(B, ToSource.get(), u"Name");
    A->Selection()->SelectAll();
    CopyGridSelectionToClipboard(A, false);
    ASSERT_TRUE(Clipboard()->HasFormat(CF_KXDBIF));
    To->First();
    B->SetSelectedIndex(0);
    AnswerBoxes({VK_RETURN});
    PasteClipboardToGrid(B, false);
    EXPECT_EQ(Dump(To), "1 kept a,b|2 kept say \"hi\"");

    // Null travels as Null, not as an empty text.
    From->First();
    From->Edit();
    From->FieldByName(u"Id")->Clear();
    From->Post();
    Bind(A, FromSource.get(), u"Name");
    A->Selection()->SelectAll();
    CopyGridSelectionToClipboard(A, false);
    To->First();
    AnswerBoxes({VK_RETURN});
    PasteClipboardToGrid(B, false);
    EXPECT_EQ(Dump(To), "~ ~ a,b|2 ~ say \"hi\"");

    A->SetDataSourceProp(nullptr);
    B->SetDataSourceProp(nullptr);
    From->Free();
    To->Free();
    Tags->Free();
}

// The grid's copy of key pick list and lookup cells puts the texts they show in its text forms (and
// their keys in the interchange block): the texts pasted back name the same keys, so a paste of the
// copy's text stores the keys the records held, and no key's own text needs reading as its key.
TEST_F(GridClipboardTest, AKeyCellsCopiedTextPastedBackStoresTheSameKeys) {
    TMemTableKx* Keys = MakeTable(u"Keys");
    AddInteger(Keys, u"KeyId");
    AddString(Keys, u"Name", 10, true);
    Keys->Open();
    for (int I = 1; I <= 5; ++I) {
        Keys->Append();
        Keys->FieldByName(u"KeyId")->SetAsInteger(10 * I);
        Keys->FieldByName(u"Name")->SetAsString(u"K" + IntToStr(10 * I));
        Keys->Post();
    }
    for (const bool Lookup : {false, true}) {
        SCOPED_TRACE(Lookup ? "a lookup" : "a key pick list");
        FillPeople();
        if (Lookup) {
            Col(2)->KeyList()->Clear();
            Col(2)->PickList()->Clear();
            TDBLookupDataKx* Params = Col(2)->LookupParams();
            Params->SetKeyFieldNames(u"Code");
            Params->SetLookupDataSet(Keys);
            Params->SetLookupKeyFieldNames(u"KeyId");
            Params->SetLookupDisplayFieldName(u"Name");
        } else {
            Col(2)->KeyList()->SetCommaText(u"10,20,30,40,50");
            Col(2)->PickList()->SetCommaText(u"ten,twenty,thirty,forty,fifty");
        }
        SelectRect(2, 1, 2, 5);
        Go(1);
        CopyGridSelectionToClipboard(Grid, false);
        const String Copied = Clipboard()->AsText();
        const String Texts = Copied.substr(Copied.find(u"\r\n") + 2);
        EXPECT_EQ(Utf8(Texts),
                  Lookup ? "K10\r\nK20\r\nK30\r\nK40\r\nK50" : "ten\r\ntwenty\r\nthirty\r\nforty\r\nfifty");
        Table->First();
        while (!Table->Eof()) {
            Table->Edit();
            Table->FieldByName(u"Code")->Clear();
            Table->Post();
            Table->Next();
        }
        Grid->Selection()->Clear();
        Go(1);
        Grid->SetSelectedIndex(2);
        Clipboard()->SetAsText(Texts);
        AnswerBoxes({VK_RETURN});
        PasteClipboardToGrid(Grid, false);
        EXPECT_EQ(BoxTexts, std::vector<String>{PasteFurtherRowsQuestion});
        EXPECT_EQ(Dump(), FivePeople);
    }
    Col(2)->LookupParams()->SetLookupDataSet(nullptr);
    Keys->Free();
}

// Fault: a text pasted onto a cell of a formatted memo, which takes no plain text, by the grid's
// Ctrl+V or Shift+Insert with no editor open, or by Ctrl+V in the cell's read-only editor, was
// dropped without a beep, where a key typed there beeps. Each paste now beeps and the field keeps
// its value; a plain memo cell stores the text without a beep.
TEST_F(GridClipboardTest, APasteOntoAFormattedMemoCellBeepsAndAMemoCellStoresIt) {
    TMemTableKx* Notes = MakeNotes(1);
    TOwnedPtr<TDataSource> NotesSource(New<TDataSource>(nullptr));
    NotesSource->SetDataSet(Notes);
    TTestDBGridKx* G = NotesGrid(NotesSource.get());
    struct TCase {
        const char* What;
        int Col; // 1 Memo, 2 Fmt
        bool Editor;
        bool ShiftInsert; // else Ctrl+V
        const char16_t* Stored;
        int Beeps;
    };
    const TCase Cases[] = {
        {"Ctrl+V on a memo cell", 1, false, false, u"pasted", 0},
        {"Ctrl+V on a formatted memo cell", 2, false, false, u"held", 1},
        {"Shift+Insert on a formatted memo cell", 2, false, true, u"held", 1},
        {"Ctrl+V in a formatted memo cell's editor", 2, true, false, u"held", 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Notes->Edit();
        Notes->FieldByName(u"Memo")->SetAsString(u"held");
        Notes->FieldByName(u"Fmt")->SetAsString(u"held");
        Notes->Post();
        G->SetFocus();
        G->SetSelectedIndex(Case.Col);
        Application()->ProcessMessages();
        if (Case.Editor) {
            HeadlessBackend().KeyStroke(VK_F2);
            Application()->ProcessMessages();
            ASSERT_TRUE(G->EditorMode());
            ASSERT_TRUE(G->InplaceEditor()->ReadOnly());
        }
        Clipboard()->SetAsText(u"pasted");
        const int Beeps = HeadlessBackend().BeepCount();
        if (Case.ShiftInsert) {
            HeadlessBackend().KeyStroke(VK_INSERT, true);
        } else {
            HeadlessBackend().KeyStroke(u'V', false, true);
        }
        Application()->ProcessMessages();
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Case.Beeps);
        G->SetEditorMode(false);
        Notes->CheckBrowseMode();
        EXPECT_EQ(Utf8(Notes->FieldByName(Case.Col == 1 ? u"Memo" : u"Fmt")->AsString()), Utf8(Case.Stored));
    }
    G->SetDataSourceProp(nullptr);
    Notes->Free();
}

// Faults: a memo's own two lines, pasted by the grid's Ctrl+V or Shift+Insert onto a memo cell or by
// Ctrl+V into its editor, were taken as two rows: the cell kept the first line and the next
// record's memo was overwritten with the second. A two-line text pasted onto a formatted memo, which
// takes no text, was dropped without a beep, both of its cells passed over. A clipboard holding a
// picture alone pasted nothing without a word. In a memo a text without a tab is now the value, as
// it is given, quotes included; a text with a tab is rows and cells, asked about first when its rows
// go on into the records below; a paste of which no cell was stored beeps once.
TEST_F(GridClipboardTest, AMemoCellTakesPastedLinesAsItsValueAndAPasteNoCellTakesBeeps) {
    TMemTableKx* Notes = MakeNotes(3);
    TOwnedPtr<TDataSource> NotesSource(New<TDataSource>(nullptr));
    NotesSource->SetDataSet(Notes);
    TTestDBGridKx* G = NotesGrid(NotesSource.get());
    enum TWay { CtrlV, ShiftInsert, EditorCtrlV };
    const String Held = u"1 m1 f1|2 m2 f2|3 m3 f3";
    struct TCase {
        const char* What;
        int Col; // 1 Memo, 2 Fmt
        TWay Way;
        const char16_t* Clip; // nullptr: a picture alone
        const char16_t* Stored;
        int Beeps;
        bool Asks = false; // whether the rows are asked about (and answered OK)
    };
    const TCase Cases[] = {
        {"two lines, Ctrl+V on a memo", 1, CtrlV, u"first line\r\nsecond line",
         u"1 m1 f1|2 first line\r\nsecond line f2|3 m3 f3", 0},
        {"two lines, Shift+Insert on a memo", 1, ShiftInsert, u"first line\nsecond line",
         u"1 m1 f1|2 first line\nsecond line f2|3 m3 f3", 0},
        {"two lines, Ctrl+V in a memo's editor", 1, EditorCtrlV, u"first line\r\nsecond line",
         u"1 m1 f1|2 first line\r\nsecond line f2|3 m3 f3", 0},
        {"two lines and the row's end on a memo", 1, CtrlV, u"first\r\nsecond\r\n",
         u"1 m1 f1|2 first\r\nsecond f2|3 m3 f3", 0},
        {"a text quoted as the grid quotes, on a memo", 1, CtrlV, u"\"x\"\"\r\ny\"\r\n",
         u"1 m1 f1|2 \"x\"\"\r\ny\" f2|3 m3 f3", 0},
        {"a text quoted as the grid quotes, in a memo's editor", 1, EditorCtrlV, u"\"x\r\ny\"\r\n",
         u"1 m1 f1|2 \"x\r\ny\"\r\n f2|3 m3 f3", 0},
        {"cells with tabs on a memo", 1, CtrlV, u"a\tb\r\nc\td", u"1 m1 f1|2 a f2|3 c f3", 0, true},
        {"two lines, Ctrl+V on a formatted memo", 2, CtrlV, u"line one\r\nline two", Held.c_str(), 1, true},
        {"two lines, Shift+Insert on a formatted memo", 2, ShiftInsert, u"line one\r\nline two", Held.c_str(), 1, true},
        {"two lines, Ctrl+V in a formatted memo's editor", 2, EditorCtrlV, u"line one\r\nline two", Held.c_str(), 1},
        {"a picture alone, Ctrl+V on a memo", 1, CtrlV, nullptr, Held.c_str(), 1},
        {"a picture alone, Shift+Insert on a memo", 1, ShiftInsert, nullptr, Held.c_str(), 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        for (int Id = 1; Id <= 3; ++Id) {
            ASSERT_TRUE(Notes->Locate(u"Id", Variant(Id), TLocateOptions{}));
            Notes->Edit();
            Notes->FieldByName(u"Memo")->SetAsString(u"m" + IntToStr(Id));
            Notes->FieldByName(u"Fmt")->SetAsString(u"f" + IntToStr(Id));
            Notes->Post();
        }
        ASSERT_TRUE(Notes->Locate(u"Id", Variant(2), TLocateOptions{}));
        G->SetFocus();
        G->SetSelectedIndex(Case.Col);
        Application()->ProcessMessages();
        if (Case.Way == EditorCtrlV) {
            HeadlessBackend().KeyStroke(VK_F2);
            Application()->ProcessMessages();
            ASSERT_TRUE(G->EditorMode());
            G->InplaceEditor()->SelectAll();
        }
        if (Case.Clip != nullptr) {
            Clipboard()->SetAsText(Case.Clip);
        } else {
            TOwnedPtr<TBitmap> Picture(New<TBitmap>());
            Picture->SetSize(4, 4);
            Clipboard()->Assign(Picture.get());
        }
        const int Beeps = HeadlessBackend().BeepCount();
        AnswerBoxes({VK_RETURN});
        PasteKeyThenDown(Case.Way == ShiftInsert);
        EXPECT_EQ(BoxTexts.size(), Case.Asks ? 1u : 0u);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Case.Beeps);
        G->SetEditorMode(false);
        Notes->CheckBrowseMode();
        EXPECT_EQ(Dump(Notes), Utf8(Case.Stored));
    }
    G->SetDataSourceProp(nullptr);
    Notes->Free();
}

// A clipboard of the table below, as given to one cell: what a memo's and a one-line cell's editor
// take over all of their text, what the column's Paste gives them, and what the grid's paste gives
// them (nullptr: its rows would go on into the records below, so it asks first).
struct TGivenClip {
    const char* What;
    const char16_t* Clip; // nullptr: the grid's own copy of record 3's cell
    const char16_t* MemoEditor;
    const char16_t* LineEditor;
    const char16_t* MemoBar;
    const char16_t* LineBar;
    const char16_t* MemoGrid;
    const char16_t* LineGrid;
};

// Faults: a memo cell editor's paste of a text in quotes (`"Hello⏎World"`, as a text editor copies a
// quotation) was taken for the grid's own copy and replaced the whole memo, unquoted; a tab in it
// made it a block that emptied the memo and overwrote the next record's; `abc⏎` pasted at the caret
// of a one-line cell replaced the cell; the column's Paste after the grid's own copy stored the
// copy's quoted text. Each way now reads the clipboard one way: the grid's own block when it is there
// (the value it carries), else the text as given. An editor inserts a text at its caret or over its
// text whole (a one-line cell joins the lines); the column's Paste takes it without the row's end;
// the grid's paste reads a text as rows and cells (on a memo, a text without a tab is the value) and
// asks before its rows go on into the records below. A formatted memo takes no text: every way
// beeps, Shift+Insert in its editor as Ctrl+V does; the grid's own block gives it the value it
// carries, as the block's paste gives a memo or blob field, but by the column's Paste, which reads
// a block only for a cell that takes text.
TEST_F(GridClipboardTest, EveryPasteWayGivesTheCellAimedAtWhatWasGivenAndNoOtherRecordChanges) {
    const TGivenClip Clips[] = {
        {"quotes at both ends", u"\"Hello\r\nWorld\"", u"\"Hello\r\nWorld\"", u"\"Hello World\"", u"\"Hello\r\nWorld\"",
         u"\"Hello World\"", u"\"Hello\r\nWorld\"", u"Hello\r\nWorld"},
        {"doubled quotes", u"\"a \"\"b\"\"\r\nc\"", u"\"a \"\"b\"\"\r\nc\"", u"\"a \"\"b\"\" c\"",
         u"\"a \"\"b\"\"\r\nc\"", u"\"a \"\"b\"\" c\"", u"\"a \"\"b\"\"\r\nc\"", u"a \"b\"\r\nc"},
        {"a leading quote", u"\"quoted\" start", u"\"quoted\" start", u"\"quoted\" start", u"\"quoted\" start",
         u"\"quoted\" start", u"\"quoted\" start", u"quoted start"},
        {"a tab", u"if x:\r\n\treturn 1", u"if x:\r\n\treturn 1", u"if x: \treturn 1", u"if x:\r\n\treturn 1",
         u"if x: \treturn 1", nullptr, nullptr},
        {"line ends inside and at the end", u"Hello\r\nWorld\r\n", u"Hello\r\nWorld\r\n", u"Hello World",
         u"Hello\r\nWorld", u"Hello World", u"Hello\r\nWorld", nullptr},
        {"the grid's own copy", nullptr, u"first\r\n\"second\"", u"\"quoted\" start", u"first\r\n\"second\"",
         u"\"quoted\" start", u"first\r\n\"second\"", u"\"quoted\" start"},
    };
    enum TWay { EditorCaret, EditorAll, EditorShiftInsert, GridCtrlV, ColumnPaste };
    const char* WayNames[] = {"the editor's Ctrl+V at the caret", "the editor's Ctrl+V over all",
                              "the editor's Shift+Insert over all", "the grid's Ctrl+V", "the column's Paste"};
    TMemTableKx* Notes = MakeNotes(3, true);
    TOwnedPtr<TDataSource> NotesSource(New<TDataSource>(nullptr));
    NotesSource->SetDataSet(Notes);
    TTestDBGridKx* G = NotesGrid(NotesSource.get());
    G->Columns()->GetColumn(3)->SetWordWrap(false);
    ASSERT_FALSE(G->Columns()->GetColumn(3)->HoldsLineBreaks());
    const char16_t* Names[] = {u"Memo", u"Fmt", u"Line"};
    const char16_t* Copied[] = {u"first\r\n\"second\"", u"f3", u"\"quoted\" start"};
    for (const TGivenClip& Given : Clips) {
        for (int Col = 1; Col <= 3; ++Col) {
            for (int Way = EditorCaret; Way <= ColumnPaste; ++Way) {
                SCOPED_TRACE(std::string(Given.What) + " on " + Utf8(Names[Col - 1]) + " by " + WayNames[Way]);
                G->SetEditorMode(false);
                Notes->CheckBrowseMode();
                std::string Rows[3];
                for (int Id = 1; Id <= 3; ++Id) {
                    ASSERT_TRUE(Notes->Locate(u"Id", Variant(Id), TLocateOptions{}));
                    Notes->Edit();
                    const String N = IntToStr(Id);
                    Notes->FieldByName(u"Memo")->SetAsString(Id == 3 ? String(Copied[0]) : u"m" + N);
                    Notes->FieldByName(u"Fmt")->SetAsString(u"f" + N);
                    Notes->FieldByName(u"Line")->SetAsString(Id == 3 ? String(Copied[2]) : u"l" + N);
                    Notes->Post();
                    Rows[Id - 1] = RowDump(Notes);
                }
                G->SetFocus();
                G->SetSelectedIndex(Col);
                if (Given.Clip == nullptr) {
                    ASSERT_TRUE(Notes->Locate(u"Id", Variant(3), TLocateOptions{}));
                    Application()->ProcessMessages();
                    CopyGridSelectionToClipboard(G, false);
                    ASSERT_TRUE(GridBlockOnClipboard());
                } else {
                    Clipboard()->SetAsText(Given.Clip);
                }
                ASSERT_TRUE(Notes->Locate(u"Id", Variant(2), TLocateOptions{}));
                Application()->ProcessMessages();
                const String Held = Notes->FieldByName(Names[Col - 1])->AsString();
                // The answer Cancel: nothing may change below the record aimed at.
                AnswerBoxes({VK_ESCAPE});
                const int Beeps = HeadlessBackend().BeepCount();
                if (Way == GridCtrlV) {
                    PasteKeyThenDown(false);
                } else if (Way == ColumnPaste) {
                    G->Columns()->GetColumn(Col)->PasteValueFromClipboard();
                    HeadlessBackend().KeyStroke(VK_DOWN);
                    Application()->ProcessMessages();
                } else {
                    HeadlessBackend().KeyStroke(VK_F2);
                    Application()->ProcessMessages();
                    ASSERT_TRUE(G->EditorMode());
                    TInplaceEdit* Editor = G->InplaceEditor();
                    if (Way == EditorCaret) {
                        Editor->SetSelStart(static_cast<int>(Editor->Text().size()));
                        Editor->SetSelLength(0);
                    } else {
                        Editor->SelectAll();
                    }
                    PasteKeyThenDown(Way == EditorShiftInsert);
                }
                G->SetEditorMode(false);
                Notes->CheckBrowseMode();
                const bool Beeped = HeadlessBackend().BeepCount() != Beeps;
                const bool Memo = Col == 1;
                const bool Editor = Way == EditorCaret || Way == EditorAll || Way == EditorShiftInsert;
                const char16_t* Value = nullptr; // nullptr: the cell keeps its value
                const bool BlockOnFormatted = Col == 2 && Given.Clip == nullptr && Way != ColumnPaste;
                if (BlockOnFormatted) {
                    Value = Copied[1];
                } else if (Col != 2 && Given.Clip == nullptr) {
                    Value = Memo ? Given.MemoGrid : Given.LineGrid; // the copy's value, whichever way
                } else if (Col != 2 && Editor) {
                    Value = Memo ? Given.MemoEditor : Given.LineEditor;
                } else if (Col != 2 && Way == ColumnPaste) {
                    Value = Memo ? Given.MemoBar : Given.LineBar;
                } else if (Col != 2) {
                    Value = Memo ? Given.MemoGrid : Given.LineGrid;
                }
                // The formatted memo's paste reads the text as rows as the one-line cell's does.
                const bool Asks = Way == GridCtrlV && (Memo ? Given.MemoGrid : Given.LineGrid) == nullptr;
                String Stored = Value == nullptr ? Held : String(Value);
                if (Value != nullptr && Way == EditorCaret && Given.Clip != nullptr) {
                    Stored = Held + Value;
                }
                std::string Expected = Rows[0] + "|";
                ASSERT_TRUE(Notes->Locate(u"Id", Variant(2), TLocateOptions{}));
                Notes->Edit();
                Notes->FieldByName(Names[Col - 1])->SetAsString(Stored);
                Expected += RowDump(Notes) + "|" + Rows[2];
                Notes->Cancel();
                EXPECT_EQ(Dump(Notes), Expected);
                EXPECT_EQ(BoxTexts.size(), Asks ? 1u : 0u);
                // A paste that keeps the cell's value says so: a beep, or the question.
                EXPECT_EQ(Beeped, Col == 2 && !Asks && !BlockOnFormatted);
            }
        }
    }
    G->SetDataSourceProp(nullptr);
    Notes->Free();
}

// Cut copies first: a cancelled question leaves the data as it was and the clipboard filled.
TEST_F(GridClipboardTest, CutWithTheQuestionCancelledStillFillsTheClipboard) {
    SelectRows({2, 3});
    Go(1);
    Clipboard()->SetAsText(u"before");
    AnswerBoxes({VK_ESCAPE});
    CutGridSelectionToClipboard(Grid, false);
    EXPECT_EQ(BoxTexts.size(), 1u);
    EXPECT_EQ(Dump(), FivePeople);
    EXPECT_EQ(Clipboard()->AsText(), u"Id\tName\tCode\r\n2\tBob\t20\r\n3\tCid\t30");
    EXPECT_EQ(Clipboard()->FormatCount(), 6);
}

// An export that fails stops the copy at its format, and the clipboard is closed and the dataset's
// controls enabled again: a later write replaces the whole clipboard.
TEST_F(GridClipboardTest, AFailingExportLeavesTheClipboardClosedAndTheControlsEnabled) {
    Grid->OnGetCellParams = [](TObject*, TColumnKx*, TFont*, TColor&, TGridDrawState) {
        throw Exception(u"no parameters");
    };
    Clipboard()->Clear();
    EXPECT_THROW(CopyGridSelectionToClipboard(Grid, false), Exception);
    EXPECT_FALSE(Table->ControlsDisabled());
    Grid->OnGetCellParams = nullptr;
    Clipboard()->SetAsData(CF_CSV, TBytes{'x', 0});
    EXPECT_EQ(Clipboard()->FormatCount(), 1) << "outside an open clipboard a write replaces everything";
}

} // namespace
} // namespace kx::test
