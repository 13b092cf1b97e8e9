// DBGridKxImportTest.cpp: the import run over the selection kinds, the text readers (TAB and line
// rules, terminators, code pages), inserting, the error question, number texts the fields would
// read as other numbers, and broken text files.
#include "gridservices/DBGridKxImport.h"

#include "gridservices/DBGridKxExport.h"
#include "gridservices/DBGridKxImportKXDBIF.h"

#include "axisgrid/DBLookupDataKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/gridservices/GridServicesTestSupport.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/platform/SpecialFilesSupport.h"

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace kx::test {
namespace {

using namespace std::string_literals;

struct TextPasteCase {
    const char* What;
    int StartId;
    int StartCol;
    bool Unicode;
    TBytes Source;
    const char* Expected;
    int ExpectedId; // the record the grid is on afterwards; 0: a new record without an id
};

struct NumberTextCase {
    const char16_t* Text;
    const char* Expected; // Count Rate Price of GoodsGrid
    std::size_t Questions;
};

class GridImportTest : public GridServicesFixture {
protected:
    void Paste(const TBytes& Bytes, bool Unicode, bool IsImportAll = false) {
        TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(Bytes));
        ImportGridFromStream(Unicode ? TDBGridKxImportAsUnicodeText::StaticClass()
                                     : TDBGridKxImportAsText::StaticClass(),
                             Grid, *Stream, IsImportAll);
    }
    void PasteText(const std::string& Text) { Paste(AnsiBytes(Text), false); }
    // The columns Id, Name and Code anew: Code's cell a lookup of Keys' Name by KeyId when Keys is
    // given. Code's column.
    TColumnKx* PeopleColumns(TMemTableKx* Keys) {
        Grid->Columns()->Clear();
        for (const char16_t* Name : {u"Id", u"Name", u"Code"}) {
            static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(Name);
        }
        TColumnKx* Code = Col(2);
        if (Keys != nullptr) {
            Code->LookupParams()->SetKeyFieldNames(u"Code");
            Code->LookupParams()->SetLookupDataSet(Keys);
            Code->LookupParams()->SetLookupKeyFieldNames(u"KeyId");
            Code->LookupParams()->SetLookupDisplayFieldName(u"Name");
        }
        return Code;
    }
    // Record Id's cell of column Col given Clip by Ctrl+V with no editor open, the questions asked
    // answered by Answers, and the cell left by Down; the beeps it gave.
    int PasteOverCell(int Id, int Col, const String& Clip, const std::vector<Word>& Answers) {
        Go(Id);
        Grid->SetSelectedIndex(Col);
        Application()->ProcessMessages();
        Clipboard()->SetAsText(Clip);
        AnswerBoxes(Answers);
        const int Beeps = HeadlessBackend().BeepCount();
        HeadlessBackend().KeyStroke(u'V', false, true);
        Application()->ProcessMessages();
        HeadlessBackend().KeyStroke(VK_DOWN);
        Application()->ProcessMessages();
        return HeadlessBackend().BeepCount() - Beeps;
    }
    // A grid allowing every operation over a new open table of the integer Id and Value, a number
    // of the type given; the test unbinds the grid and frees the table.
    TTestDBGridKx* NumberGrid(TMemTableKx*& Numbers, TNumericDataFieldTypesKx Type) {
        Numbers = MakeTable(u"Numbers");
        AddInteger(Numbers, u"Id");
        AddInteger(Numbers, u"Value")->SetNumericDataType(Type);
        Numbers->Open();
        return GridOver(Numbers);
    }
    // The same over the text Name and the numbers Id and Count (integers), Rate (float) and Price
    // (currency), holding one record "z 9 9 9 9", the grid on its first cell.
    TTestDBGridKx* GoodsGrid(TMemTableKx*& Goods) {
        Goods = MakeTable(u"Goods");
        AddString(Goods, u"Name", 20, true);
        AddInteger(Goods, u"Id");
        AddInteger(Goods, u"Count");
        AddInteger(Goods, u"Rate")->SetNumericDataType(fdtFloatKx);
        AddInteger(Goods, u"Price")->SetNumericDataType(fdtCurrencyKx);
        Goods->Open();
        TTestDBGridKx* G = GridOver(Goods);
        ResetGoods(Goods);
        return G;
    }
    static void ResetGoods(TMemTableKx* Goods) {
        if (Goods->State() != dsBrowse) {
            Goods->Cancel();
        }
        while (!Goods->IsEmpty()) {
            Goods->Delete();
        }
        Goods->Append();
        Goods->FieldByName(u"Name")->SetAsString(u"z");
        for (const char16_t* Name : {u"Id", u"Count", u"Rate", u"Price"}) {
            Goods->FieldByName(Name)->SetAsInteger(9);
        }
        Goods->Post();
    }
    // A grid with a column for each field of the open table T, allowing every operation.
    TTestDBGridKx* GridOver(TMemTableKx* T) {
        NumberSource.reset(New<TDataSource>(nullptr));
        NumberSource->SetDataSet(T);
        TTestDBGridKx* G = NewGrid();
        for (int I = 0; I < T->FieldCount(); ++I) {
            static_cast<TColumnKx*>(G->Columns()->Add())->SetFieldName(T->Fields()[I]->FieldName());
        }
        G->SetDataSourceProp(NumberSource.get());
        G->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
        return G;
    }
    void StartAt(int Id, int ColIndex) {
        Go(Id);
        Grid->SetSelectedIndex(ColIndex);
    }
    // Each case pasted onto the five people: the table and the record the grid is on afterwards.
    template <std::size_t N> void ExpectPastes(const TextPasteCase (&Cases)[N]) {
        for (const TextPasteCase& Case : Cases) {
            SCOPED_TRACE(Case.What);
            FillPeople();
            StartAt(Case.StartId, Case.StartCol);
            Paste(Case.Source, Case.Unicode);
            EXPECT_EQ(Table->State(), dsBrowse);
            if (Case.ExpectedId == 0) {
                EXPECT_TRUE(Table->FieldByName(u"Id")->IsNull());
            } else {
                EXPECT_EQ(CurrentId(), Case.ExpectedId);
            }
            EXPECT_EQ(Dump(), Case.Expected);
        }
    }

    // Each case's text pasted into Count, Rate and Price of GoodsGrid, every question answered Yes.
    template <std::size_t N>
    void ExpectNumberTexts(TTestDBGridKx* G, TMemTableKx* Goods, const NumberTextCase (&Cases)[N]) {
        for (const NumberTextCase& Case : Cases) {
            SCOPED_TRACE(Utf8(Case.Text));
            ResetGoods(Goods);
            Goods->First();
            G->SetSelectedIndex(2);
            AnswerBoxes(std::vector<Word>(Case.Questions, 'Y'));
            const String Text = Case.Text;
            TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(Utf16Bytes(Text + u"\t" + Text + u"\t" + Text)));
            ImportGridFromStream(TDBGridKxImportAsUnicodeText::StaticClass(), G, *Stream, false);
            EXPECT_EQ(BoxTexts.size(), Case.Questions);
            EXPECT_EQ(Dump(Goods), "z 9 "s + Case.Expected);
        }
    }

    TOwnedPtr<TDataSource> NumberSource; // GridOver's
};

TEST_F(GridImportTest, TextPasteFromTheCurrentCell) {
    const TextPasteCase Cases[] = {
        {"two lines of two fields overwrite two cells of two records", 3, 1, false, AnsiBytes("x\t7\r\ny\t8\0"s),
         "1 Ann 10|2 Bob 20|3 x 7|4 y 8|5 Eve 50", 3},
        {"on the last record the second line is appended and the grid stays on it", 5, 1, false,
         AnsiBytes("x\t7\r\ny\t8\0"s), "1 Ann 10|2 Bob 20|3 Cid 30|4 Dan 40|5 x 7|~ y 8", 0},
        {"two TABs in a row give an empty middle cell", 2, 0, false, AnsiBytes("9\t\t5\0"s),
         "1 Ann 10|9  5|3 Cid 30|4 Dan 40|5 Eve 50", 9},
        {"an empty line gives an empty first cell", 1, 1, false, AnsiBytes("\r\nZed\0"s),
         "1  10|2 Zed 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"fields beyond the last column are dropped", 1, 2, false, AnsiBytes("9\tsurplus\r\n8\tmore\0"s),
         "1 Ann 9|2 Bob 8|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"a number keeps its digits, the blanks around them dropped", 1, 2, false, AnsiBytes(" 12 \0"s),
         "1 Ann 12|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"LF alone ends a line and the last byte without terminator stays", 1, 1, false, AnsiBytes("p\t1\nq\t2"),
         "1 p 1|2 q 2|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"a closing line break adds no row", 4, 1, false, AnsiBytes("p\r\nq\r\n\0"s),
         "1 Ann 10|2 Bob 20|3 Cid 30|4 p 40|5 q 50", 4},
        {"8-bit text is read in the 8-bit code page", 1, 1, false, AnsiBytes("\xB8\xEB\xEA\xE0\0"s),
         "1 ёлка 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"a NUL ends the text", 1, 1, false, AnsiBytes("p\r\nq\0r\r\ns"s), "1 p 10|2 q 20|3 Cid 30|4 Dan 40|5 Eve 50",
         1},
        {"Unicode text with LF and no terminator", 1, 1, true, Utf16Bytes(u"Ёлка\t3\nщётка\t4"),
         "1 Ёлка 3|2 щётка 4|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"Unicode text with CR LF and its terminator", 2, 1, true, Utf16Bytes(std::u16string(u"a\r\nb\0", 5)),
         "1 Ann 10|2 a 20|3 b 30|4 Dan 40|5 Eve 50", 2},
        {"an odd last byte of Unicode text is no character", 1, 1, true,
         [] {
             TBytes B = Utf16Bytes(u"ab");
             B.push_back('c');
             return B;
         }(),
         "1 ab 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"an empty source changes nothing", 2, 1, false, AnsiBytes(std::string(1, '\0')), FivePeople.c_str(), 2},
    };
    ExpectPastes(Cases);
}

// Quoted cells as spreadsheets write tab-separated text (Calc, Python's csv module, our own export):
// a cell that begins with a double quote runs to its closing quote, TAB and line breaks included,
// and "" inside stands for one quote. Cells that do not begin with a quote are read as they always
// were. A leading byte-order mark is no character of the first cell.
TEST_F(GridImportTest, QuotedCellsAndAByteOrderMark) {
    auto WithBytes = [](std::initializer_list<Byte> Head, TBytes Rest) {
        TBytes Bytes(Head);
        Bytes.insert(Bytes.end(), Rest.begin(), Rest.end());
        return Bytes;
    };
    const TextPasteCase Cases[] = {
        {"a quoted TAB and line break stay in their cells", 1, 1, true,
         Utf16Bytes(std::u16string(u"\"x\ty\"\t7\r\n\"l1\r\nl2\"\t8\0", 20)),
         "1 x\ty 7|2 l1\r\nl2 8|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"doubled quotes inside a quoted cell", 1, 1, false, AnsiBytes("\"say \"\"hi\"\"\"\t7\0"s),
         "1 say \"hi\" 7|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"quotes inside an unquoted cell are characters", 1, 1, false, AnsiBytes("say \"hi\"\t7\0"s),
         "1 say \"hi\" 7|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"what follows the closing quote is added", 1, 1, false, AnsiBytes("\"ab\"cd\t7\0"s),
         "1 abcd 7|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"an empty quoted cell and a quoted last cell of the text", 1, 1, false, AnsiBytes("\"\"\t\"7\""s),
         "1  7|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"a quote that never closes is read as plain text", 1, 1, false, AnsiBytes("\"open\t7\r\nz\0"s),
         "1 \"open 7|2 z 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"a NUL ends an open quote too", 1, 1, false, AnsiBytes("\"a\t5\0c\"\t9"s),
         "1 \"a 5|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"the UTF-16 byte-order mark is skipped", 1, 1, true, WithBytes({0xFF, 0xFE}, Utf16Bytes(u"Ёлка\t3")),
         "1 Ёлка 3|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"a byte-order mark only counts at the start", 1, 1, true, Utf16Bytes(u"a\t3\r\n\uFEFFb"),
         "1 a 3|2 \uFEFFb 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"8-bit text after a UTF-8 byte-order mark is UTF-8", 1, 1, false,
         WithBytes({0xEF, 0xBB, 0xBF}, AnsiBytes("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xCE\xB1\t3")),
         "1 Ёлка α 3|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
    };
    ExpectPastes(Cases);
}

// The text forms carry every cell through an export and an import back: TABs, line breaks, leading
// and inner quotes, Cyrillic, Greek and emoji (8-bit text: what the code page holds).
TEST_F(GridImportTest, TextFormsRoundTripAwkwardCells) {
    const std::vector<String> Unicode = {u"x\ty", u"l1\r\nl2", u"\"lead", u"say \"hi\" \"", u"Ελλάδα 😀\n"};
    const std::vector<String> Ansi = {u"x\ty", u"l1\r\nl2", u"\"lead", u"say \"hi\" \"", u"ёлка\r"};
    for (const bool Wide : {false, true}) {
        SCOPED_TRACE(Wide ? "Unicode text" : "8-bit text");
        FillPeople();
        const std::vector<String>& Names = Wide ? Unicode : Ansi;
        for (std::size_t I = 0; I < Names.size(); ++I) {
            Go(static_cast<int>(I) + 1);
            Table->Edit();
            Table->FieldByName(u"Name")->SetAsString(Names[I]);
            Table->Post();
        }
        const std::string Before = Dump();
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        const TClassRef& Export =
            Wide ? TDBGridKxExportAsUnicodeText::StaticClass() : TDBGridKxExportAsText::StaticClass();
        Grid->SetOptions(Grid->Options() - TDBGridOptions{dgTitles});
        ExportGridToStream(Export, Grid, *Stream, true);
        Grid->SetOptions(Grid->Options() | TDBGridOptions{dgTitles});
        FillPeople();
        Stream->SetPosition(0);
        ImportGridFromStream(Wide ? TDBGridKxImportAsUnicodeText::StaticClass() : TDBGridKxImportAsText::StaticClass(),
                             Grid, *Stream, true);
        EXPECT_EQ(Dump(), Before);
    }
}

TEST_F(GridImportTest, WithoutAppendTheRowsPastTheEndAreNotRead) {
    Grid->SetAllowedOperations({alopUpdateKx});
    StartAt(4, 1);
    PasteText("x\r\ny\r\nz\0"s);
    EXPECT_EQ(Dump(), "1 Ann 10|2 Bob 20|3 Cid 30|4 x 40|5 y 50");
}

// While a record is being inserted every source row is inserted; one row stays unposted, more rows
// are all posted.
TEST_F(GridImportTest, InsertingInsertsEveryRowAndLeavesASingleOneUnposted) {
    Go(2);
    Grid->SetSelectedIndex(0);
    Table->Insert();
    PasteText("7\tNew\t70\0"s);
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "New");
    Table->Post();
    EXPECT_EQ(Dump(), "1 Ann 10|7 New 70|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50");

    FillPeople();
    Go(2);
    Grid->SetSelectedIndex(0);
    Table->Insert();
    PasteText("7\tG\t70\r\n8\tH\t80\0"s);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Dump(), "1 Ann 10|7 G 70|8 H 80|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50");
}

TEST_F(GridImportTest, SelectionKindsDecideRecordsAndColumns) {
    // A rectangle from Name of 2 to Code of 4, both ends included; the hidden Name column is left
    // out, so each line's first field goes to Code.
    Grid->Selection()->Rect()->Select(1, BM(2), false);
    Grid->Selection()->Rect()->Select(2, BM(4), true);
    Go(1);
    Col(1)->SetVisible(false);
    PasteText("7\r\n8\r\n9\r\n6\0"s);
    Col(1)->SetVisible(true);
    EXPECT_EQ(Dump(), "1 Ann 10|2 Bob 7|3 Cid 8|4 Dan 9|5 Eve 50");
    EXPECT_EQ(CurrentId(), 1) << "the position comes back";

    // Selected rows take the lines in the list's order, rows between them keep theirs.
    FillPeople();
    Go(4);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    Go(2);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    PasteText("40\tD\r\n20\tB\0"s);
    EXPECT_EQ(Dump(), "1 Ann 10|40 D 20|3 Cid 30|20 B 40|5 Eve 50");

    // A column selection starts at the first record; records beyond the source keep their values.
    FillPeople();
    Go(3);
    Grid->Selection()->Columns()->Select(Col(2), false);
    PasteText("1\r\n2\0"s);
    EXPECT_EQ(Dump(), "1 Ann 1|2 Bob 2|3 Cid 30|4 Dan 40|5 Eve 50");
    EXPECT_EQ(CurrentId(), 3);

    // Import-all clears the selection and starts at the first record's first column.
    FillPeople();
    Go(3);
    Grid->Selection()->Columns()->Select(Col(2), false);
    Paste(AnsiBytes("6\tF\0"s), false, true);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    EXPECT_EQ(Dump(), "6 F 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50");
}

// A value the dataset refuses asks "Ignore?": Yes goes on, All goes on without asking again, No ends
// the import with the silent abort.
TEST_F(GridImportTest, RefusedValueAsksYesNoAll) {
    Table->FieldByName(u"Name")->OnValidate = [](TField* Field) {
        if (Field->AsString() == u"bad") {
            throw Exception(u"no bad names");
        }
    };
    const std::string Source = "bad\r\nbad\r\nok\r\nbad\r\nok\0"s;
    const String Question = u"Ошибка при вставке значения:\nno bad names\n\nИгнорировать ошибку?";
    struct AnswerCase {
        const char* What;
        std::vector<Word> Keys;
        bool Aborts;
        const char* Expected;
    };
    const AnswerCase Cases[] = {
        {"Yes to each", {'Y', 'Y', 'Y'}, false, "1 Ann 10|2 Bob 20|3 ok 30|4 Dan 40|5 ok 50"},
        {"All once", {'A'}, false, "1 Ann 10|2 Bob 20|3 ok 30|4 Dan 40|5 ok 50"},
        {"No ends it", {'Y', 'N'}, true, "1 Ann 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50"},
    };
    for (const AnswerCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        StartAt(1, 1);
        AnswerBoxes(Case.Keys);
        if (Case.Aborts) {
            EXPECT_THROW(PasteText(Source), EAbort);
        } else {
            EXPECT_NO_THROW(PasteText(Source));
        }
        ASSERT_EQ(BoxTexts.size(), Case.Keys.size());
        EXPECT_EQ(BoxTexts.front(), Question);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(CurrentId(), 1);
        EXPECT_EQ(Dump(), Case.Expected);
    }
}

// A text longer than its string field is asked about on every way in: the text and Unicode text
// imports, and the grid's paste of text and of another grid's copy (its interchange block), into
// plain columns and columns that take their texts their own way. Yes stores the text cut to the
// field's size, before a surrogate pair rather than inside it; a text that fits goes in without a
// word. So is a text holding a character an 8-bit field's code page lacks.
TEST_F(GridImportTest, ATextLongerThanItsStringFieldOrOutsideItsCodePageIsAskedAboutAndYesStoresWhatItHolds) {
    TMemTableKx* Texts = MakeTable(u"Texts");
    AddString(Texts, u"Short", 3, true);
    AddString(Texts, u"Long", 8000, true);
    AddString(Texts, u"Ansi", 3, false);
    Texts->Open();
    TTestDBGridKx* G = GridOver(Texts);
    // The grid a copy is made from: one text long enough for every case.
    TMemTableKx* Copied = MakeTable(u"Copied");
    AddString(Copied, u"Text", 9000, true);
    Copied->Open();
    Copied->Append();
    Copied->Post();
    TOwnedPtr<TDataSource> CopiedSource(New<TDataSource>(nullptr));
    CopiedSource->SetDataSet(Copied);
    TTestDBGridKx* From = NewGrid();
    static_cast<TColumnKx*>(From->Columns()->Add())->SetFieldName(u"Text");
    From->SetDataSourceProp(CopiedSource.get());

    const auto Import = [&](const TClassRef& Class, const TBytes& Bytes) {
        TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(Bytes));
        ImportGridFromStream(Class, G, *Stream, false);
    };
    const std::pair<const char*, std::function<void(const String&)>> Paths[] = {
        {"text import",
         [&](const String& Text) {
             Import(TDBGridKxImportAsText::StaticClass(), AnsiBytes("\xEF\xBB\xBF" + Utf8(Text)));
         }},
        {"Unicode text import",
         [&](const String& Text) { Import(TDBGridKxImportAsUnicodeText::StaticClass(), Utf16Bytes(Text)); }},
        {"paste of text",
         [&](const String& Text) {
             Clipboard()->SetAsText(Text);
             PasteClipboardToGrid(G, false);
         }},
        {"paste of a grid's copy",
         [&](const String& Text) {
             Copied->Edit();
             Copied->Fields()[0]->SetAsString(Text);
             Copied->Post();
             CopyGridSelectionToClipboard(From, false);
             ASSERT_TRUE(Clipboard()->HasFormat(CF_KXDBIF));
             PasteClipboardToGrid(G, false);
         }},
    };
    const String Smile = u"\U0001F600";
    struct LongTextCase {
        int Column;
        String Text;
        String Kept;
        String Question; // empty: none
    };
    const String Cut = u"The text of %d characters is longer than field '%s' holds (%d); ignoring the error stores "
                       u"its first %d";
    const String OutsideCodePage =
        u"The text holds characters the code page of field '%s' lacks; ignoring the error stores each as \"?\"";
    const LongTextCase Cases[] = {
        {0, u"ab" + Smile, u"ab", Format(Cut, {4, u"Short", 3, 2})},
        {0, u"abc", u"abc", u""},
        {0, u"a" + Smile, u"a" + Smile, u""},
        {1, String(8000, u'x') + u"END", String(8000, u'x'), Format(Cut, {8003, u"Long", 8000, 8000})},
        {1, String(7999, u'a') + Smile, String(7999, u'a'), Format(Cut, {8001, u"Long", 8000, 7999})},
        {2, u"abcd", u"abc", Format(Cut, {4, u"Ansi", 3, 3})},
        // An 8-bit field asks about a character its code page lacks, and not about one it has.
        {2, u"中x", u"?x", Format(OutsideCodePage, {u"Ansi"})},
        {2, u"€ё", u"€ё", u""},
    };
    for (const bool OwnWay : {false, true}) {
        SCOPED_TRACE(OwnWay ? "columns with a cell-parameter event" : "plain columns");
        for (int I = 0; I < 3; ++I) {
            G->Columns()->GetColumn(I)->SetOnGetCellParams(
                OwnWay ? TColGetCellParamsEventKx([](TObject*, bool, TAxisColCellParamsKx*) {}) : nullptr);
        }
        for (const auto& [Path, Paste] : Paths) {
            SCOPED_TRACE(Path);
            for (const LongTextCase& Case : Cases) {
                SCOPED_TRACE(Utf8(Case.Text.substr(0, 8)) + " of " + std::to_string(Case.Text.size()));
                while (!Texts->IsEmpty()) {
                    Texts->Delete();
                }
                Texts->Append();
                for (int I = 0; I < 3; ++I) {
                    Texts->Fields()[I]->SetAsString(u"z");
                }
                Texts->Post();
                G->SetSelectedIndex(Case.Column);
                AnswerBoxes(Case.Question.empty() ? std::vector<Word>{} : std::vector<Word>{'Y'});
                Paste(Case.Text);
                ASSERT_EQ(BoxTexts.size(), Case.Question.empty() ? 0u : 1u);
                if (!Case.Question.empty()) {
                    EXPECT_EQ(BoxTexts[0],
                              u"Ошибка при вставке значения:\n" + Case.Question + u"\n\nИгнорировать ошибку?");
                }
                EXPECT_EQ(Texts->State(), dsBrowse);
                for (int I = 0; I < 3; ++I) {
                    EXPECT_EQ(Texts->Fields()[I]->AsString(), I == Case.Column ? Case.Kept : u"z") << I;
                }
            }
        }
    }
    From->SetDataSourceProp(nullptr);
    Copied->Free();
    G->SetDataSourceProp(nullptr);
    Texts->Free();
}

// All stores every later text that is too long cut without asking again; No ends the paste, the
// record it was on keeping none of the paste.
TEST_F(GridImportTest, AllCutsEveryLongerTextAndNoEndsThePaste) {
    const std::string Long(25, 'n'); // Name holds 20
    const std::string Kept(20, 'n');
    struct AnswerCase {
        const char* What;
        std::vector<Word> Keys;
        bool Aborts;
        std::string Expected;
    };
    const AnswerCase Cases[] = {
        {"All once", {'A'}, false, "1 " + Kept + " 7|2 " + Kept + " 8|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"No at once", {'N'}, true, FivePeople},
        {"Yes, then No", {'Y', 'N'}, true, "1 " + Kept + " 7|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50"},
    };
    for (const AnswerCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        StartAt(1, 1);
        AnswerBoxes(Case.Keys);
        const std::string Source = Long + "\t7\r\n" + Long + "\t8";
        if (Case.Aborts) {
            EXPECT_THROW(PasteText(Source), EAbort);
        } else {
            EXPECT_NO_THROW(PasteText(Source));
        }
        EXPECT_EQ(BoxTexts.size(), Case.Keys.size());
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Dump(), Case.Expected);
    }
}

// A text goes into a string field as it is given, blanks, digit groups and signs included, whether
// its column takes texts through the field or its own way (here, for a cell-parameter event).
TEST_F(GridImportTest, ATextIntoAStringColumnIsStoredAsGiven) {
    for (const bool OwnWay : {false, true}) {
        SCOPED_TRACE(OwnWay ? "a column with a cell-parameter event" : "a plain column");
        Col(1)->SetOnGetCellParams(OwnWay ? TColGetCellParamsEventKx([](TObject*, bool, TAxisColCellParamsKx*) {})
                                          : nullptr);
        for (const String Text : {u" abc ", u"1 234", u"-1 234,5 ₽", u"$5", u"(5)",
                                  u"\u2212"
                                  u"5"}) {
            SCOPED_TRACE(Utf8(Text));
            FillPeople();
            StartAt(1, 1);
            Paste(Utf16Bytes(Text), true);
            Go(1);
            EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), Text);
        }
    }
    Col(1)->SetOnGetCellParams(nullptr);
}

// Whether a cell may take its text is asked once a run for a column whose cells cannot differ,
// but again as the dataset goes from overwriting to appending; a column whose cell parameters come
// from an event is asked for every record.
TEST_F(GridImportTest, WhetherACellTakesItsTextFollowsTheStateAndTheRecord) {
    // Appending allowed, overwriting not: the last record keeps its name, the new one takes it.
    Grid->SetAllowedOperations({alopAppendKx});
    StartAt(5, 1);
    PasteText("x\r\ny\0"s);
    EXPECT_EQ(Dump(), "1 Ann 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50|~ y ~");
    Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});

    // Records with an odd id are read-only in the Name column.
    FillPeople();
    Col(1)->SetOnGetCellParams([this](TObject*, bool, TAxisColCellParamsKx* Params) {
        Params->ReadOnly = Params->ReadOnly || CurrentId() % 2 == 1;
    });
    StartAt(1, 1);
    PasteText("a\r\nb\r\nc\r\nd\0"s);
    Col(1)->SetOnGetCellParams(nullptr);
    EXPECT_EQ(Dump(), "1 Ann 10|2 b 20|3 Cid 30|4 d 40|5 Eve 50");
}

// A value beyond Currency's range is asked about with the field's range message, as the field
// refuses it at once: Yes and All leave the cell empty and go on, No drops the record's changes and
// ends the import with the dataset browsing. The refusal once came only at the post, outside the
// question, and the first such value ended the whole import with the raw message. A run of one new
// row, which stays unposted, is asked about alike (its value was once left for the user's next move
// to fail on with the raw message).
TEST_F(GridImportTest, AValueRefusedAtThePostIsAskedAbout) {
    TMemTableKx* Money = nullptr;
    TTestDBGridKx* G = NumberGrid(Money, fdtCurrencyKx);
    auto Huge = [] {
        TBytes Bytes{4};
        const double Value = 1e300;
        const auto* Raw = reinterpret_cast<const Byte*>(&Value);
        Bytes.insert(Bytes.end(), Raw, Raw + sizeof Value);
        return Bytes;
    };
    auto Interchange = [&] {
        TBytes Bytes{'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 2, 0, 0, 0, 1, 0, 1, 0,
                     3,   1,   0,   0,   0,   3,   5, 0, 0, 0, 3, 2, 0, 0, 0};
        const TBytes H = Huge();
        Bytes.insert(Bytes.end(), H.begin(), H.end());
        Bytes.insert(Bytes.end(), {3, 3, 0, 0, 0, 3, 7, 0, 0, 0, 0});
        return Bytes;
    };
    auto OneInterchangeRow = [&] {
        TBytes Bytes{'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 2, 0, 0, 0, 1, 0, 1, 0, 3, 2, 0, 0, 0};
        const TBytes H = Huge();
        Bytes.insert(Bytes.end(), H.begin(), H.end());
        Bytes.push_back(0);
        return Bytes;
    };
    struct PostCase {
        const char* What;
        int Existing; // records 1 10, 2 20, ... before the paste
        int StartCol;
        TBytes Source;
        bool Interchange;
        std::vector<Word> Keys;
        bool Aborts;
        const char* Expected;
        TDataSetState State = dsBrowse; // a single new row stays unposted
    };
    const PostCase Cases[] = {
        {"appended rows, Yes", 0, 0, AnsiBytes("1\t5\r\n2\t1e300\r\n3\t7\0"s), false, {'Y'}, false, "1 5|2 ~|3 7"},
        {"appended rows, No", 0, 0, AnsiBytes("1\t5\r\n2\t1e300\r\n3\t7\0"s), false, {'N'}, true, "1 5"},
        {"appended rows, All", 0, 0, AnsiBytes("1\t1e300\r\n2\t1e300\r\n3\t7\0"s), false, {'A'}, false, "1 ~|2 ~|3 7"},
        {"overwritten records, Yes", 3, 1, AnsiBytes("5\r\n1e300\r\n7\0"s), false, {'Y'}, false, "1 5|2 20|3 7"},
        {"overwritten records, No", 3, 1, AnsiBytes("5\r\n1e300\r\n7\0"s), false, {'N'}, true, "1 5|2 20|3 30"},
        {"the interchange stream, Yes", 0, 0, Interchange(), true, {'Y'}, false, "1 5|2 ~|3 7"},
        {"one appended row, Yes", 0, 0, AnsiBytes("2\t1e300\0"s), false, {'Y'}, false, "2 ~", dsInsert},
        {"one appended row, No", 0, 0, AnsiBytes("2\t1e300\0"s), false, {'N'}, true, ""},
        {"one interchange row, All", 0, 0, OneInterchangeRow(), true, {'A'}, false, "2 ~", dsInsert},
    };
    const String Question = u"Ошибка при вставке значения:\n1E300 is not a valid value for field 'Value'. The allowed "
                            u"range is -922337203685478 to 922337203685478\n\nИгнорировать ошибку?";
    for (const PostCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        while (!Money->IsEmpty()) {
            Money->Delete();
        }
        for (int I = 1; I <= Case.Existing; ++I) {
            Money->Append();
            Money->FieldByName(u"Id")->SetAsInteger(I);
            Money->FieldByName(u"Value")->SetAsInteger(I * 10);
            Money->Post();
        }
        Money->First();
        G->SetSelectedIndex(Case.StartCol);
        AnswerBoxes(Case.Keys);
        TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(Case.Source));
        const TClassRef& Reader =
            Case.Interchange ? TDBGridKxImportAsKXDBIF::StaticClass() : TDBGridKxImportAsText::StaticClass();
        if (Case.Aborts) {
            EXPECT_THROW(ImportGridFromStream(Reader, G, *Stream, false), EAbort);
        } else {
            EXPECT_NO_THROW(ImportGridFromStream(Reader, G, *Stream, false));
        }
        ASSERT_EQ(BoxTexts.size(), Case.Keys.size());
        EXPECT_EQ(BoxTexts.front(), Question);
        EXPECT_EQ(Money->State(), Case.State);
        EXPECT_FALSE(Money->ControlsDisabled());
        EXPECT_EQ(Dump(Money), Case.Expected);
        if (Money->State() != dsBrowse) {
            Money->Cancel();
        }
        EXPECT_EQ(G->DataRowCount(), std::max(1, Money->RecordCount()));
        Money->CheckInvariants();
    }
    G->SetDataSourceProp(nullptr);
    Money->Free();
}

// Regression: the display texts of numbers at the ends of the double range did not read back. The
// field filter cut "-INF" to "-", and the largest double's 15-digit text (1.79769313486232E308) lies
// past the range, so both were refused where the text export had written them.
TEST_F(GridImportTest, TheDisplayTextsOfExtremeNumbersReadBack) {
    TMemTableKx* Numbers = nullptr;
    TTestDBGridKx* G = NumberGrid(Numbers, fdtFloatKx);
    const double Values[] = {-HUGE_VAL, HUGE_VAL, DBL_MAX, -DBL_MAX, 1.5};
    std::string Source;
    for (std::size_t I = 0; I < std::size(Values); ++I) {
        // What the text export writes for the value: its display text.
        Source += (I > 0 ? "\r\n" : "") + std::to_string(I + 1) + "\t" + Utf8(FloatToStr(Values[I]));
    }
    AnswerBoxes({});
    TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(AnsiBytes(Source + "\0"s)));
    ImportGridFromStream(TDBGridKxImportAsText::StaticClass(), G, *Stream, false);
    EXPECT_TRUE(BoxTexts.empty());
    ASSERT_EQ(Numbers->RecordCount(), static_cast<int>(std::size(Values)));
    Numbers->First();
    for (const double Value : Values) {
        SCOPED_TRACE(Value);
        EXPECT_EQ(Numbers->FieldByName(u"Value")->AsFloat(), Value);
        Numbers->Next();
    }
    G->SetDataSourceProp(nullptr);
    Numbers->Free();
}

// A text of which a number field takes no character ("abc") is not stored as Null: the field's
// conversion refuses it and the question comes. A blank text still empties the cell, and a letter
// touching the digits ("x9") is asked about too.
TEST_F(GridImportTest, ATextThatIsNoNumberIsAskedAbout) {
    StartAt(1, 2);
    AnswerBoxes({'Y', 'Y'});
    PasteText("abc\r\n  \r\nx9\0"s);
    ASSERT_EQ(BoxTexts.size(), 2u);
    EXPECT_EQ(
        BoxTexts.front(),
        u"Ошибка при вставке значения:\n'abc' is not a valid integer value for field 'Code'\n\nИгнорировать ошибку?");
    EXPECT_EQ(Dump(), "1 Ann 10|2 Bob ~|3 Cid 30|4 Dan 40|5 Eve 50");
}

// Regression: where the decimal separator is ',', "1.5" pasted into a float was stored as 15 and
// "2.5" into a currency as 25 without a word: the field filter dropped the '.' the field does not
// accept, and the digits left read as another number. Such a text goes whole to the field now, whose
// refusal asks Yes/No/All; in the notation of the settings both are stored.
TEST_F(GridImportTest, ANumberWithTheOtherDecimalSeparatorIsAskedAbout) {
    TMemTableKx* Goods = nullptr;
    TTestDBGridKx* G = GoodsGrid(Goods);
    struct SeparatorCase {
        const char* What;
        Char Separator;
        const char* Line;
        std::vector<Word> Keys;
        bool Aborts;
        const char* Expected;
    };
    const SeparatorCase Cases[] = {
        {"',', Yes to each", u',', "a\t1\t2\t1.5\t2.5", {'Y', 'Y'}, false, "a 1 2 9 9"},
        {"',', All once", u',', "a\t1\t2\t1.5\t2.5", {'A'}, false, "a 1 2 9 9"},
        {"',', No ends it", u',', "a\t1\t2\t1.5\t2.5", {'N'}, true, "z 9 9 9 9"},
        {"',' in its own notation", u',', "a\t1\t2\t1,5\t2,5", {}, false, "a 1 2 1,5 2,5"},
        {"'.', no question", u'.', "a\t1\t2\t1.5\t2.5", {}, false, "a 1 2 1.5 2.5"},
    };
    const String Questions[] = {
        u"Ошибка при вставке значения:\n'1.5' is not a valid floating point value for field 'Rate'\n\n"
        u"Игнорировать ошибку?",
        u"Ошибка при вставке значения:\n'2.5' is not a valid floating point value for field 'Price'\n\n"
        u"Игнорировать ошибку?",
    };
    for (const SeparatorCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TFormatSettings Settings = FormatSettings();
        Settings.DecimalSeparator = Case.Separator;
        TFormatSettingsScope Scope(Settings);
        ResetGoods(Goods);
        Goods->First();
        G->SetSelectedIndex(0);
        AnswerBoxes(Case.Keys);
        TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(AnsiBytes(Case.Line + "\0"s)));
        if (Case.Aborts) {
            EXPECT_THROW(ImportGridFromStream(TDBGridKxImportAsText::StaticClass(), G, *Stream, false), EAbort);
        } else {
            EXPECT_NO_THROW(ImportGridFromStream(TDBGridKxImportAsText::StaticClass(), G, *Stream, false));
        }
        ASSERT_EQ(BoxTexts.size(), Case.Keys.size());
        for (std::size_t I = 0; I < BoxTexts.size(); ++I) {
            EXPECT_EQ(BoxTexts[I], Questions[I]);
        }
        EXPECT_EQ(Goods->State(), dsBrowse);
        EXPECT_EQ(Dump(Goods), Case.Expected);
    }
    G->SetDataSourceProp(nullptr);
    Goods->Free();
}

// Regression: the largest currency value in the notation of another locale lost its '.' to the
// field filter and became 9223372036854775807, refused as beyond the range; the question now names
// the text as it was given. In the settings' notation it is stored exactly.
TEST_F(GridImportTest, TheLargestCurrencyInTheOtherNotationIsAskedAboutAsGiven) {
    TMemTableKx* Money = nullptr;
    TTestDBGridKx* G = NumberGrid(Money, fdtCurrencyKx);
    struct CurrencyCase {
        Char Separator;
        const char* Text;
        const char16_t* Question; // nullptr: stored
    };
    const CurrencyCase Cases[] = {
        {u',', "922337203685477.5807",
         u"Ошибка при вставке значения:\n'922337203685477.5807' is not a valid floating point value for field "
         u"'Value'\n\nИгнорировать ошибку?"},
        {u',', "922337203685477,5807", nullptr},
        {u'.', "922337203685477.5807", nullptr},
    };
    for (const CurrencyCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        TFormatSettings Settings = FormatSettings();
        Settings.DecimalSeparator = Case.Separator;
        TFormatSettingsScope Scope(Settings);
        while (!Money->IsEmpty()) {
            Money->Delete();
        }
        G->SetSelectedIndex(0);
        AnswerBoxes(Case.Question != nullptr ? std::vector<Word>{'Y'} : std::vector<Word>{});
        TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(AnsiBytes("1\t"s + Case.Text + "\r\n2\t7\0"s)));
        ImportGridFromStream(TDBGridKxImportAsText::StaticClass(), G, *Stream, false);
        ASSERT_EQ(BoxTexts.size(), Case.Question != nullptr ? 1u : 0u);
        Money->First();
        TField* Value = Money->FieldByName(u"Value");
        if (Case.Question != nullptr) {
            EXPECT_EQ(BoxTexts.front(), Case.Question);
            EXPECT_TRUE(Value->IsNull());
        } else {
            EXPECT_EQ(Value->AsCurrency().Scaled, INT64_MAX);
        }
        Money->Next();
        EXPECT_EQ(Value->AsInteger(), 7) << "the next row is read";
    }
    G->SetDataSourceProp(nullptr);
    Money->Free();
}

// No text becomes another number without a word: pasted into an integer, a float and a currency
// field, each is stored as the number it reads as, or asked about (answered Yes, the cell keeps
// its 9). Dropped are only characters that change nothing: those around the number (blanks, a
// currency string) and separators between groups of three digits of one kind; letters touching
// the number are asked about, and a typeset minus is a minus. The decimal
// separator is ','. Alike for columns whose cells take their texts the column's own way (here, for
// a cell-parameter event).
TEST_F(GridImportTest, NoPastedTextBecomesAnotherNumberWithoutAWord) {
    TMemTableKx* Goods = nullptr;
    TTestDBGridKx* G = GoodsGrid(Goods);
    const NumberTextCase Cases[] = {
        {u"1.5", "9 9 9", 3},
        {u"1,5", "9 1,5 1,5", 1},
        {u"7e1", "9 70 70", 1},
        {u"1,5e3", "9 1500 1500", 1},
        {u"a1b2", "9 9 9", 3},
        {u"12 34", "9 9 9", 3},
        {u"1 2345", "9 9 9", 3},
        {u"1 234,5 6", "9 9 9", 3},
        {u"1,234 5", "9 9 9", 3},
        {u"\u22125", "-5 -5 -5", 0},
        {u"\u20135 ₽", "9 9 9", 3},
        {u" 12 ", "12 12 12", 0},
        {u"-5", "-5 -5 -5", 0},
        {u"12abc", "9 9 9", 3},
        {u"x8", "9 9 9", 3},
        {u"1 234", "1234 1234 1234", 0},
        {u"1\u00A0234\u00A0567", "1234567 1234567 1234567", 0},
        {u"-1\u00A0234,5 ₽", "9 -1234,5 -1234,5", 1},
        {u"", "~ ~ ~", 0},
    };
    for (const bool OwnWay : {false, true}) {
        SCOPED_TRACE(OwnWay ? "columns with a cell-parameter event" : "plain columns");
        for (int I = 2; I <= 4; ++I) {
            G->Columns()->GetColumn(I)->SetOnGetCellParams(
                OwnWay ? TColGetCellParamsEventKx([](TObject*, bool, TAxisColCellParamsKx*) {}) : nullptr);
        }
        ExpectNumberTexts(G, Goods, Cases);
    }
    G->SetDataSourceProp(nullptr);
    Goods->Free();
}

// A text pasted into a column of a lookup field picks the key of the list entry it names, letter
// case ignored; a text that only begins an entry's text ("bos") names none. A key pick list stores
// the key of the text's place in the pick list. A text naming no entry is asked about, and Yes
// leaves the record's key as it was.
TEST_F(GridImportTest, LookupAndKeyPickListColumnsStoreKeys) {
    TMemTableKx* Cities = MakeTable(u"Cities");
    AddInteger(Cities, u"CityID");
    AddString(Cities, u"CityName", 30, true);
    Cities->Open();
    const char16_t* Names[] = {u"Anna", u"Ann", u"Boston"};
    for (int I = 0; I < 3; ++I) {
        Cities->Append();
        Cities->FieldByName(u"CityID")->SetAsInteger(I + 1);
        Cities->FieldByName(u"CityName")->SetAsString(Names[I]);
        Cities->Post();
    }
    auto* Folk = New<TArrayDataSet>(nullptr);
    Folk->FieldDefs().Add(u"CityID", ftInteger);
    Folk->FieldDefs().Add(u"Rank", ftInteger);
    Folk->AddRow({Variant(1), Variant(1)});
    Folk->AddRow({Variant(1), Variant(1)});
    Folk->AddRow({Variant(1), Variant(1)});
    for (const char16_t* Name : {u"CityID", u"Rank"}) {
        auto* Field = New<TIntegerField>(Folk);
        Field->SetFieldName(Name);
        Field->SetDataSet(Folk);
    }
    auto* City = New<TStringField>(Folk);
    City->SetFieldName(u"City");
    City->SetFieldKind(fkLookup);
    City->SetLookupDataSet(Cities);
    City->SetKeyFields(u"CityID");
    City->SetLookupKeyFields(u"CityID");
    City->SetLookupResultField(u"CityName");
    City->SetDataSet(Folk);
    Folk->Open();
    auto* FolkSource = New<TDataSource>(nullptr);
    FolkSource->SetDataSet(Folk);
    TTestDBGridKx* G = NewGrid();
    G->Columns()->Clear();
    static_cast<TColumnKx*>(G->Columns()->Add())->SetFieldName(u"City");
    auto* Rank = static_cast<TColumnKx*>(G->Columns()->Add());
    Rank->SetFieldName(u"Rank");
    Rank->PickList()->SetCommaText(u"low,high");
    Rank->KeyList()->SetCommaText(u"1,9");
    G->SetDataSourceProp(FolkSource);
    ASSERT_EQ(Rank->GetBarType(), ctKeyPickList);

    TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(AnsiBytes("ann\thigh\r\nbos\tlow\r\nzzz\tnone\0"s)));
    AnswerBoxes({'Y', 'Y', 'Y'});
    ImportGridFromStream(TDBGridKxImportAsText::StaticClass(), G, *Stream, true);
    std::string Keys;
    for (Folk->First(); !Folk->Eof(); Folk->Next()) {
        Keys += Utf8(Folk->FieldByName(u"CityID")->AsString() + u"/" + Folk->FieldByName(u"Rank")->AsString() + u" ");
    }
    EXPECT_EQ(Keys, "2/9 1/1 1/1 ");
    const std::vector<String> Refused = {u"'bos' is not in the list of field 'City'",
                                         u"'zzz' is not in the list of field 'City'",
                                         u"'none' is not in the list of field 'Rank'"};
    ASSERT_EQ(BoxTexts.size(), Refused.size());
    for (std::size_t I = 0; I < Refused.size(); ++I) {
        EXPECT_EQ(BoxTexts[I], u"Ошибка при вставке значения:\n" + Refused[I] + u"\n\nИгнорировать ошибку?");
    }
    G->SetDataSourceProp(nullptr);
    FolkSource->Free();
    Folk->Free();
    Cities->Free();
}

enum class TNotInListHandler { None, AddsNothing, AddsTheEntry };

struct ListPasteCase {
    const char* What;
    bool Lookup; // else a key pick list
    TNotInListHandler Handler;
    const char16_t* Clip;      // pasted on record 2's Code with no editor open
    std::vector<Word> Answers; // to the questions asked
    int Beeps;
    const char* Codes; // the Code of each record afterwards
};

// Fault: the grid's paste of a text that names no entry of a key pick list stored an empty text,
// so the record's key became Null without a word; on a lookup column (the list K10..K50 of the
// keys 10..50) the text went to the key field, whose conversion refused it, and on a lookup field a
// text that only began an entry's text took that entry. A pasted text now stores the key of the
// entry it names, letter case ignored; a text that names none (a key itself, a beginning, another
// text) is refused: a single cell beeps, a cell among several asks the question, and the record
// keeps its key. A handler of texts not in the list is asked first, and the entry it added is taken.
TEST_F(GridImportTest, APastedListTextStoresTheKeyItNamesOrIsRefusedKeepingTheKey) {
    TMemTableKx* Keys = MakeTable(u"Keys");
    AddInteger(Keys, u"KeyId");
    AddString(Keys, u"Name", 10, true);
    Keys->Open();
    const auto AddKey = [Keys](int Key, const String& Name) {
        Keys->Append();
        Keys->FieldByName(u"KeyId")->SetAsInteger(Key);
        Keys->FieldByName(u"Name")->SetAsString(Name);
        Keys->Post();
    };
    const std::vector<String> Names = {u"ten", u"twenty", u"thirty", u"forty", u"fifty"};
    const std::vector<ListPasteCase> Cases = {
        {"an entry's text", false, TNotInListHandler::None, u"thirty", {}, 0, "10 30 30 40 50"},
        {"an entry's text in capitals", false, TNotInListHandler::None, u"THIRTY", {}, 0, "10 30 30 40 50"},
        {"a key itself", false, TNotInListHandler::None, u"30", {}, 1, "10 20 30 40 50"},
        {"a text in no entry", false, TNotInListHandler::None, u"six", {}, 1, "10 20 30 40 50"},
        {"the beginning of an entry's text", false, TNotInListHandler::None, u"th", {}, 1, "10 20 30 40 50"},
        {"a closing line break", false, TNotInListHandler::None, u"six\r\n", {}, 1, "10 20 30 40 50"},
        {"two cells, Yes", false, TNotInListHandler::None, u"six\r\nforty", {VK_RETURN, 'Y'}, 0, "10 20 40 40 50"},
        {"two cells, No", false, TNotInListHandler::None, u"six\r\nforty", {VK_RETURN, 'N'}, 0, "10 20 30 40 50"},
        {"an empty cell clears", false, TNotInListHandler::None, u"\r\nforty", {VK_RETURN}, 0, "10 ~ 40 40 50"},
        {"a handler adding nothing", false, TNotInListHandler::AddsNothing, u"six", {}, 1, "10 20 30 40 50"},
        {"a handler adding the entry", false, TNotInListHandler::AddsTheEntry, u"sixty", {}, 0, "10 60 30 40 50"},
        {"a lookup entry's text", true, TNotInListHandler::None, u"K30", {}, 0, "10 30 30 40 50"},
        {"a lookup entry's text in small letters", true, TNotInListHandler::None, u"k30", {}, 0, "10 30 30 40 50"},
        {"a lookup key itself", true, TNotInListHandler::None, u"30", {}, 1, "10 20 30 40 50"},
        {"the beginning of a lookup entry's text", true, TNotInListHandler::None, u"K3", {}, 1, "10 20 30 40 50"},
        {"a text in no lookup entry", true, TNotInListHandler::None, u"K9", {}, 1, "10 20 30 40 50"},
        {"two lookup cells, Yes", true, TNotInListHandler::None, u"K9\r\nK40", {VK_RETURN, 'Y'}, 0, "10 20 40 40 50"},
        {"a lookup handler adding nothing", true, TNotInListHandler::AddsNothing, u"K9", {}, 1, "10 20 30 40 50"},
        {"a lookup handler adding the entry", true, TNotInListHandler::AddsTheEntry, u"K60", {}, 0, "10 60 30 40 50"},
    };
    Grid->SetEditActions({geaPasteKx});
    for (const ListPasteCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        while (!Keys->IsEmpty()) {
            Keys->Delete();
        }
        for (int I = 1; I <= 5; ++I) {
            AddKey(10 * I, u"K" + IntToStr(10 * I));
        }
        TColumnKx* Code = PeopleColumns(Case.Lookup ? Keys : nullptr);
        if (!Case.Lookup) {
            for (int I = 0; I < 5; ++I) {
                Code->KeyList()->Add(IntToStr(10 * (I + 1)));
                Code->PickList()->Add(Names[static_cast<size_t>(I)]);
            }
        }
        std::vector<String> Asked;
        if (Case.Handler != TNotInListHandler::None) {
            Code->OnNotInList = [&, Code](TObject*, const String& Text, bool& Recheck) {
                Asked.push_back(Text);
                if (Case.Handler == TNotInListHandler::AddsNothing) {
                    return;
                }
                if (Case.Lookup) {
                    AddKey(60, Text);
                } else {
                    Code->KeyList()->Add(u"60");
                    Code->PickList()->Add(Text);
                }
                Recheck = true;
            };
        }
        ASSERT_EQ(Code->GetBarType(), Case.Lookup ? ctLookupField : ctKeyPickList);
        EXPECT_EQ(PasteOverCell(2, 2, Case.Clip, Case.Answers), Case.Beeps);
        ASSERT_EQ(BoxTexts.size(), Case.Answers.size());
        // Two rows from the current record are asked about first.
        if (!BoxTexts.empty()) {
            EXPECT_EQ(BoxTexts.front(), String(PasteFurtherRowsQuestion));
        }
        if (BoxTexts.size() > 1) {
            EXPECT_EQ(BoxTexts.back(), u"Ошибка при вставке значения:\n'" + String(Case.Lookup ? u"K9" : u"six") +
                                           u"' is not in the list of field 'Code'\n\nИгнорировать ошибку?");
        }
        EXPECT_EQ(Asked.size(), Case.Handler == TNotInListHandler::None ? 0u : 1u);
        std::string Codes;
        Table->CheckBrowseMode();
        for (Table->First(); !Table->Eof(); Table->Next()) {
            const TField* F = Table->FieldByName(u"Code");
            Codes += (Codes.empty() ? "" : " ") + (F->IsNull() ? std::string("~") : Utf8(F->AsString()));
        }
        EXPECT_EQ(Codes, Case.Codes);
    }
    Grid->Columns()->Clear();
    Keys->Free();
}

struct RepeatedListTextCase {
    const char* What;
    bool Lookup;               // else a key pick list
    int Record;                // the record the paste starts on
    const char16_t* Clip;      // pasted with no editor open
    std::vector<Word> Answers; // to the questions asked
    int Beeps;
};

// Fault: a text two entries of a list show (a key pick list's `twenty` for the keys 20 and 50, a
// lookup's `K20` for 20 and 50) pasted over the grid stored the first entry's key, 20, whichever
// record it reached: a cell copied from record 5, which showed `twenty` for 50, and pasted onto
// record 3 gave it 20. Such a text now names neither entry: a record holding one of their keys keeps
// it, any other refuses the text (one cell beeps, a cell among several asks the question), and
// every record keeps its key.
TEST_F(GridImportTest, APastedTextTwoListEntriesShowKeepsTheRecordsKeyOrIsRefused) {
    // The keys 10..50 named K10, K20, K30, K40 and K20 again.
    TMemTableKx* Keys = MakeTable(u"Keys");
    AddInteger(Keys, u"KeyId");
    AddString(Keys, u"Name", 10, true);
    Keys->Open();
    const std::pair<int, const char16_t*> Rows[] = {
        {10, u"K10"}, {20, u"K20"}, {30, u"K30"}, {40, u"K40"}, {50, u"K20"}};
    for (const auto& [Key, Name] : Rows) {
        Keys->Append();
        Keys->Fields()[0]->SetAsInteger(Key);
        Keys->Fields()[1]->SetAsString(Name);
        Keys->Post();
    }
    const std::vector<RepeatedListTextCase> Cases = {
        {"a key pick list, the record holding the second key", false, 5, u"twenty", {}, 0},
        {"a key pick list, the record holding the first key", false, 2, u"twenty", {}, 0},
        {"a key pick list, the record holding neither", false, 3, u"twenty", {}, 1},
        {"a key pick list, two cells, Yes", false, 2, u"twenty\r\ntwenty", {VK_RETURN, 'Y'}, 0},
        {"a lookup, the record holding the second key", true, 5, u"K20", {}, 0},
        {"a lookup, the record holding neither", true, 3, u"K20", {}, 1},
        {"a lookup, the record holding neither, in small letters", true, 3, u"k20", {}, 1},
        {"a lookup, two cells, Yes", true, 4, u"K20\r\nK20", {VK_RETURN, 'Y'}, 0},
    };
    Grid->SetEditActions({geaPasteKx});
    for (const RepeatedListTextCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        TColumnKx* Code = PeopleColumns(Case.Lookup ? Keys : nullptr);
        if (Case.Lookup) {
            Code->SetCaseInsensitiveTextSearch(true);
        } else {
            Code->KeyList()->SetCommaText(u"10,20,30,40,50");
            Code->PickList()->SetCommaText(u"ten,twenty,thirty,forty,twenty");
        }
        EXPECT_EQ(PasteOverCell(Case.Record, 2, Case.Clip, Case.Answers), Case.Beeps);
        ASSERT_EQ(BoxTexts.size(), Case.Answers.size());
        if (!BoxTexts.empty()) {
            EXPECT_EQ(BoxTexts.front(), String(PasteFurtherRowsQuestion));
        }
        if (BoxTexts.size() > 1) {
            EXPECT_EQ(BoxTexts.back(), u"Ошибка при вставке значения:\n'" + String(Case.Lookup ? u"K20" : u"twenty") +
                                           u"' is shown by several entries of the list of field 'Code', none of "
                                           u"them the record's\n\nИгнорировать ошибку?");
        }
        Table->CheckBrowseMode();
        EXPECT_EQ(Dump(), "1 Ann 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50");
    }
    Grid->Columns()->Clear();
    Keys->Free();
}

struct BrokenFileCase {
    const char* What;
    std::string Bytes;
    const char* Error; // nullptr: read without error
    const char* Expected;
    std::size_t Questions = 0; // each answered Yes
};

// Broken and hostile text files: each ends with its message or a defined result, and a line that
// breaks off leaves its record untouched.
TEST_F(GridImportTest, BrokenTextFiles) {
    const std::string LongLine(30 * 1024 * 1024, 'w');
    const BrokenFileCase Cases[] = {
        {"a lone CR is a format error after the rows before it", "p\r\nq\tx\ry\r\nz",
         "TDBGridKxImportAsText.CheckState: Неверный формат текста", "1 p 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"a CR at the very end is a format error", "p\r", "TDBGridKxImportAsText.CheckState: Неверный формат текста",
         FivePeople.c_str()},
        {"a NUL in the middle ends the text", "p\r\nq\0r\r\ns"s, nullptr, "1 p 10|2 q 20|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"0x98, undefined in the code page, is kept as the control character U+0098", "a\x98z", nullptr,
         "1 a\xC2\x98z 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"a line of 30 MB is asked about and fills the field to its size", LongLine + "\r\nq", nullptr,
         "1 wwwwwwwwwwwwwwwwwwww 10|2 q 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
        {"a quote that never closes over 30 MB is plain text again", "\"" + LongLine + "\r\nq", nullptr,
         "1 \"wwwwwwwwwwwwwwwwwww 10|2 q 20|3 Cid 30|4 Dan 40|5 Eve 50", 1},
    };
    const std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("kx-import-" + std::to_string(getpid()) + ".txt");
    for (const BrokenFileCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        StartAt(1, 1);
        {
            std::ofstream Out(Path, std::ios::binary);
            Out << Case.Bytes;
        }
        TOwnedPtr<TDBGridKxImportAsText> Import(New<TDBGridKxImportAsText>());
        Import->SetDBGridKx(Grid);
        AnswerBoxes(std::vector<Word>(Case.Questions, 'Y'));
        try {
            Import->ImportFromFile(Utf8ToUtf16(Path.string()), false);
            EXPECT_EQ(Case.Error, nullptr);
        } catch (const Exception& E) {
            ASSERT_NE(Case.Error, nullptr) << Utf8(E.Message());
            EXPECT_EQ(Utf8(E.Message()), Case.Error);
        }
        EXPECT_EQ(BoxTexts.size(), Case.Questions);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(CurrentId(), 1);
        EXPECT_EQ(Dump(), Case.Expected);
    }
    std::filesystem::remove(Path);
}

// Regression: text without a byte-order mark was read in the 8-bit code page even when it was UTF-8,
// as most programs on Linux and spreadsheets by default save it, so its Cyrillic came in as mojibake.
// A text that is valid UTF-8 beyond ASCII is read as UTF-8, anything else in the code page (the
// Windows-1251 bytes below are no valid UTF-8).
TEST_F(GridImportTest, ATextFileWithoutAMarkIsReadAsUtf8WhenItIsUtf8) {
    const std::string Utf8Rows = "1\tЁлка\t10\r\n2\tщётка αβ\t20";
    const std::string CodePageRows = "1\t\xA8\xEB\xEA\xE0\t10\r\n2\t\xF9\xB8\xF2\xEA\xE0\t20";
    // The first block read ends inside the two bytes of the "Ё" (a fourth field the columns drop
    // pads the first line).
    const std::string Head = "1\tAnn\t10\t";
    const std::string Straddling = Head + std::string(65536 - 1 - Head.size() - 4, 'x') + "\r\n3\tЁж\t30";
    struct TEncodingCase {
        const char* What;
        std::string Bytes;
        const char* Expected;
    };
    const TEncodingCase Cases[] = {
        {"UTF-8 without a mark", Utf8Rows, "1 Ёлка 10|2 щётка αβ 20|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"Windows-1251", CodePageRows, "1 Ёлка 10|2 щётка 20|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"UTF-8 with a character across the first read block", Straddling,
         "1 Ann 10|3 Ёж 30|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"UTF-8 up to a byte that is none: the code page", "1\tЁ\t10\xC0",
         "1 РЃ 10|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"a NUL ends the text that is checked", Utf8Rows + "\0\xC0"s,
         "1 Ёлка 10|2 щётка αβ 20|3 Cid 30|4 Dan 40|5 Eve 50"},
    };
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("kx-import-utf8-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    const std::filesystem::path Path = Folder / "rows.txt";
    for (const TEncodingCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        StartAt(1, 0);
        {
            std::ofstream Out(Path, std::ios::binary);
            Out << Case.Bytes;
        }
        AnswerBoxes({'Y'});
        TOwnedPtr<TDBGridKxImportAsText> Import(New<TDBGridKxImportAsText>());
        Import->SetDBGridKx(Grid);
        Import->ImportFromFile(Utf8ToUtf16(Path.string()), false);
        EXPECT_EQ(Dump(), Case.Expected);
    }
    std::filesystem::remove_all(Folder);
}

// Regression: the import opened its file as any file, so a FIFO blocked it until some program
// wrote to it and a device was read as if it were text. Only a regular file is read now; anything
// else is refused at once by name and nothing changes.
TEST_F(GridImportTest, AFileThatIsNoRegularFileIsRefusedSayingWhatItIs) {
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("kx-import-special-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    for (const TSpecialFileCase& Case : SpecialFileCases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        StartAt(1, 1);
        const std::filesystem::path Path = Folder / "import.txt";
        MakeSpecialFile(Path, Case.Kind);
        TFifoReleaser Release(Path, std::chrono::milliseconds(2000));
        TOwnedPtr<TDBGridKxImportAsText> Import(New<TDBGridKxImportAsText>());
        Import->SetDBGridKx(Grid);
        String Message;
        try {
            Import->ImportFromFile(Utf8ToUtf16(Path.string()), false);
            ADD_FAILURE() << "the import was not refused";
        } catch (const Exception& Error) {
            Message = Error.Message();
        }
        EXPECT_FALSE(Release.HadToRelease()) << "the reader waited on the FIFO";
        EXPECT_EQ(Utf8(Message), Utf8(NotRegularFileMessage(Utf8ToUtf16(Path.string()), Case)));
        EXPECT_EQ(Dump(), FivePeople);
        std::filesystem::remove_all(Path);
    }
    std::filesystem::remove_all(Folder);
}

} // namespace
} // namespace kx::test
