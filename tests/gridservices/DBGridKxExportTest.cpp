// DBGridKxExportTest.cpp: the export walk over each selection kind, the text, Unicode-text and CSV
// bytes, the footer totals, and what a failing export leaves behind.
#include "gridservices/DBGridKxExport.h"

#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridservices/DBGridKxExportRTF.h"
#include "gridservices/DBGridKxExportXML.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Unicode.h"
#include "tests/gridservices/DBGridKxExportTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include <unistd.h>

namespace kx::test {
namespace {

class DBGridKxExportTest : public ExportGridFixture {
protected:
    // Decodes the little-endian UTF-16 bytes back to a string, so that tests can compare and
    // search by character instead of by byte.
    String UnicodeExport(bool IsExportAll = false) {
        return Utf16LeBytesToString(Export<TDBGridKxExportAsUnicodeText>(IsExportAll));
    }
    // Options() is read into a local set, so the change reaches the grid only through SetOptions;
    // the other options keep their values.
    void SetTitles(bool Show) {
        TDBGridOptions Options = Grid->Options();
        if (Show) {
            Options.Include(dgTitles);
        } else {
            Options.Exclude(dgTitles);
        }
        Grid->SetOptions(Options);
    }
};

// A null Expected means the text can't be written down beforehand: the test then builds it from
// the order the bookmark list really has.
struct ExportSelectionCase {
    const char* What;
    std::function<void(DBGridKxExportTest&)> Select;
    bool IsExportAll;
    const char16_t* Expected;
};

// Expected texts are the grid's display texts in the process's format settings (decimal comma,
// "dd.mm.yyyy" dates); the hidden column 2 never shows, the lookup column shows its list text.
TEST_F(DBGridKxExportTest, EachSelectionKindExportsItsRecordsAndColumns) {
    // Record 3 has a Null price, which leaves two TABs side by side, and the empty Note leaves a
    // TAB at the end of each record. The last record has no line break after it. The cases below
    // keep pointers into this string, so it must live as long as they do.
    const String AllRows = u"Id\tPrice\tAmount\tDay\tName\tKindText\tNote\r\n"
                           u"1\t1,50\t10,25\t02.01.2024\tЁлка\tone\t\r\n"
                           u"2\t2,25\t3\t03.02.2024\tщётка\ttwo\t\r\n"
                           u"3\t\t0,5\t04.03.2024\ta;\"b\"\tone\t";
    const ExportSelectionCase Cases[] = {
        {"rectangle, both ends included, hidden column left out",
         [](DBGridKxExportTest& T) {
             // The corners are given from the bottom right to the top left: columns 3 to 1 and
             // records 3 to 2. With hidden column 2 left out, Price and Amount of records 2 and 3
             // remain.
             T.Grid->Selection()->Rect()->Select(3, T.BM(3), false);
             T.Grid->Selection()->Rect()->Select(1, T.BM(2), true);
         },
         false, u"Price\tAmount\r\n2,25\t3\r\n\t0,5"},
        {"bookmarks in the list's order",
         [](DBGridKxExportTest& T) {
             for (int Id : {3, 1}) {
                 T.Go(Id);
                 T.Grid->SelectedRows()->SetCurrentRowSelected(true);
             }
             T.Go(2);
         },
         false, nullptr},
        {"columns",
         [](DBGridKxExportTest& T) {
             T.Grid->Selection()->Columns()->Select(T.Col(5), false);
             T.Grid->Selection()->Columns()->Select(T.Col(6), true);
         },
         false, u"Name\tKindText\r\nЁлка\tone\r\nщётка\ttwo\r\na;\"b\"\tone"},
        {"all", [](DBGridKxExportTest& T) { T.Grid->Selection()->SelectAll(); }, false, AllRows.c_str()},
        {"export-all whatever is selected",
         [](DBGridKxExportTest& T) { T.Grid->Selection()->Columns()->Select(T.Col(5), false); }, true, AllRows.c_str()},
        {"one cell: the current record's selected column, no titles",
         [](DBGridKxExportTest& T) { T.Grid->SetSelectedIndex(5); }, false, u"щётка"},
    };
    AddThreeRows();
    for (const ExportSelectionCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->Selection()->Clear();
        Go(2);
        Case.Select(*this);
        // Selecting may have moved the current record. Going back to 2 fixes which record the
        // one-cell case exports and gives the check after the export a known position.
        Go(2);
        String Expected;
        if (Case.Expected != nullptr) {
            Expected = Case.Expected;
        } else {
            // The list's own order, whatever it keeps.
            Expected = u"Id\tPrice\tAmount\tDay\tName\tKindText\tNote";
            // Each record is added with its line break in front, so the text ends without one, as
            // the export's does. GotoBookmark moves the grid's record, hence the return to 2
            // before the export.
            for (int I = 0; I < Grid->SelectedRows()->Count(); ++I) {
                Table->GotoBookmark(Grid->SelectedRows()->GetItem(I));
                Expected += CurrentId() == 1 ? u"\r\n1\t1,50\t10,25\t02.01.2024\tЁлка\tone\t"
                                             : u"\r\n3\t\t0,5\t04.03.2024\ta;\"b\"\tone\t";
            }
            ASSERT_EQ(Grid->SelectedRows()->Count(), 2);
            Go(2);
        }
        EXPECT_EQ(Utf8(UnicodeExport(Case.IsExportAll)), Utf8(Expected));
        EXPECT_EQ(CurrentId(), 2) << "the grid's position comes back";
        EXPECT_FALSE(Table->ControlsDisabled());
    }
}

// The bookmark list may hold its rows out of dataset order; the export follows the list.
TEST_F(DBGridKxExportTest, BookmarksFollowTheListNotTheDataSet) {
    AddThreeRows();
    SetTitles(false);
    for (int Id : {3, 1}) {
        Go(Id);
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    // The list's order is read by visiting its bookmarks. The same two records are then selected
    // again in the same sequence, so the export meets a list built in the same way.
    std::vector<int> ListOrder;
    for (int I = 0; I < Grid->SelectedRows()->Count(); ++I) {
        Table->GotoBookmark(Grid->SelectedRows()->GetItem(I));
        ListOrder.push_back(CurrentId());
    }
    Grid->Selection()->Clear();
    for (int Id : {3, 1}) {
        Go(Id);
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    const String Text = UnicodeExport();
    ASSERT_EQ(ListOrder.size(), 2U);
    // With titles off the first line is already a record, and the Ids have one digit, so the first
    // character of each line identifies its record.
    EXPECT_EQ(Text.substr(0, 1), IntToStr(ListOrder[0]));
    EXPECT_EQ(Text.substr(Text.find(u"\r\n") + 2, 1), IntToStr(ListOrder[1]));
}

TEST_F(DBGridKxExportTest, OneCellOfAnEmptyTableWritesNothing) {
    Grid->SetSelectedIndex(5);
    // With no selection the export takes the current cell, and here there is no current record.
    // The output is empty bytes: no titles, no line break and, for CSV, no pair of quotes.
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstNon);
    EXPECT_EQ(Export<TDBGridKxExportAsText>(), "");
    EXPECT_EQ(Export<TDBGridKxExportAsUnicodeText>(), "");
    EXPECT_EQ(Export<TDBGridKxExportAsCSV>(), "");
    EXPECT_FALSE(Table->ControlsDisabled());
}

// Cell texts are the painted ones: a column's cell-parameter event may rewrite them.
TEST_F(DBGridKxExportTest, CellTextsPassTheColumnsCellParameterEvent) {
    AddThreeRows();
    SetTitles(false);
    // The handler finds the display text already in Params and what it leaves there is what is
    // exported, so "2" goes out as "#2".
    Col(0)->SetOnGetCellParams(
        [](TObject*, bool, TAxisColCellParamsKx* Params) { Params->Text = u"#" + Params->Text; });
    Grid->Selection()->Columns()->Select(Col(0), false);
    EXPECT_EQ(Utf8(UnicodeExport()), "#1\r\n#2\r\n#3");
}

// The text forms write the edit text of number fields when the center prefers it; CSV keeps the
// display text.
TEST_F(DBGridKxExportTest, PreferEditFormatForNumberFieldsAppliesToTextButNotCSV) {
    AddThreeRows();
    SetTitles(false);
    Grid->Selection()->Columns()->Select(Col(1), false);
    static_cast<TFloatField*>(Table->FieldByName(u"Price"))->SetEditFormat(u"0.000");
    TDBGridKxCenter* Center = Grid->Center();
    // The setting belongs to the center and not to this grid, so the old value is kept and put
    // back once the three exports have run and before their results are checked.
    const bool Saved = Center->PreferEditFormatForNumberFields();
    Center->SetPreferEditFormatForNumberFields(true);
    const std::string Text = Export<TDBGridKxExportAsText>();
    const String Unicode = UnicodeExport();
    const std::string Csv = Export<TDBGridKxExportAsCSV>();
    Center->SetPreferEditFormatForNumberFields(Saved);
    // 1.5 is "1,500" by the edit format "0.000" and "1,50" by the display format. The Null price
    // of record 3 is an empty last line in the text forms, which is why they end in a line break,
    // while CSV still writes its two quotes.
    EXPECT_EQ(Text, "1,500\r\n2,250\r\n");
    EXPECT_EQ(Utf8(Unicode), "1,500\r\n2,250\r\n");
    EXPECT_EQ(Csv, "\"1,50\"\r\n\"2,25\"\r\n\"\"");
}

// ---- golden bytes on a two-by-two grid

class ExportLetterGridTest : public ::testing::Test {
protected:
    // The two platform init calls come before the first object is made. The grid gets its two
    // columns by name before it is joined to the data source, so their order in the exports is A,
    // then B.
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 300);
        Table = MakeTable(u"Letters");
        AddString(Table, u"A", 20, true);
        AddString(Table, u"B", 20, true);
        Table->Open();
        for (const auto& [A, B] : {std::pair{u"a", u"b"}, std::pair{u"c", u"d"}}) {
            Table->Append();
            Table->FieldByName(u"A")->SetAsString(A);
            Table->FieldByName(u"B")->SetAsString(B);
            Table->Post();
        }
        // Posting left the second record current. Tests that call Edit straight away count on
        // being at the record a, b.
        Table->First();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = New<TDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 300, 200);
        for (const char16_t* Name : {u"A", u"B"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Grid->SetDataSourceProp(Source);
        Form->Show();
    }
    // Objects go before the ones they are tied to: the grid before its source and form, the source
    // before its table. They were made with a null owner, so the fixture frees each one itself.
    void TearDown() override {
        Grid->Free();
        Source->Free();
        Table->Free();
        Form->Free();
    }
    // Runs an export of the whole grid, whatever is selected. Setup, when given, is called after
    // the grid is set and before the run, which is the time to change separators or quotes.
    template <class T> std::string Export(const std::function<void(T&)>& Setup = nullptr) {
        TOwnedPtr<T> E(New<T>());
        E->SetDBGridKx(Grid);
        if (Setup) {
            Setup(*E);
        }
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        E->ExportToStream(Stream.get(), true);
        return std::string(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size()));
    }
    // Sets both switches each time, so cases don't depend on the one before. The footers are
    // filled in even when their row count is 0; they just aren't written then. With two records
    // the Count footer gives "2", so the footer row reads "f", TAB, "2".
    void Shape(bool Titles, bool Footers) {
        TDBGridOptions Options = Grid->Options();
        if (Titles) {
            Options.Include(dgTitles);
        } else {
            Options.Exclude(dgTitles);
        }
        Grid->SetOptions(Options);
        Grid->SetFooterRowCount(Footers ? 1 : 0);
        Grid->Columns()->GetColumn(0)->Footer()->SetValueType(fvtStaticText);
        Grid->Columns()->GetColumn(0)->Footer()->SetValue(u"f");
        Grid->Columns()->GetColumn(1)->Footer()->SetValueType(fvtCount);
    }

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;
};

struct ExportGoldenCase {
    const char* What;
    bool Titles;
    bool Footers;
    const char* Text;
};

// The expected texts show that line breaks stand between rows only: whichever row comes last, a
// record or a footer, has none after it.
TEST_F(ExportLetterGridTest, TextBytesWithAndWithoutTitlesAndFooters) {
    const ExportGoldenCase Cases[] = {
        {"bare", false, false, "a\tb\r\nc\td"},
        {"titles", true, false, "A\tB\r\na\tb\r\nc\td"},
        {"footers", false, true, "a\tb\r\nc\td\r\nf\t2"},
        {"both", true, true, "A\tB\r\na\tb\r\nc\td\r\nf\t2"},
    };
    for (const ExportGoldenCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Shape(Case.Titles, Case.Footers);
        EXPECT_EQ(Export<TDBGridKxExportAsText>(), Case.Text);
        // For ASCII text, UTF-16 with the low byte first is each character followed by a zero
        // byte. The expected text must therefore stay ASCII for this widening to hold.
        std::string Wide;
        for (const char C : std::string(Case.Text)) {
            Wide += C;
            Wide += '\0';
        }
        EXPECT_EQ(Export<TDBGridKxExportAsUnicodeText>(), Wide);
    }
}

// Cell is put into column B of the first record, and Written is how that one cell must look within
// the row.
struct ExportQuotingCase {
    const char16_t* Cell;
    const char* Written; // the cell as the text forms write it
};

// A cell with a TAB or a line break, or with a leading double quote (blanks before it passed over,
// as a spreadsheet does), is quoted as spreadsheets read tab-separated text (written raw, each
// later cell of the row shifted). Other cells, inner quotes included, go out as they always did.
// Titles and footers are cells too.
TEST_F(ExportLetterGridTest, TextQuotesCellsThatHoldATabALineBreakOrALeadingQuote) {
    // Quoting doubles the inner quotes and then wraps the cell: a lone quote becomes four, and "q"
    // z becomes """q"" z". Blanks before a leading quote stay, inside the wrapping quotes. In say
    // "hi" the first character that isn't blank is an s, so nothing changes.
    const ExportQuotingCase Cases[] = {
        {u"plain", "plain"},       {u"x\ty", "\"x\ty\""},
        {u"1\r\n2", "\"1\r\n2\""}, {u"1\n2", "\"1\n2\""},
        {u"1\r2", "\"1\r2\""},     {u"\"q\" z", "\"\"\"q\"\" z\""},
        {u"\"", "\"\"\"\""},       {u"say \"hi\"", "say \"hi\""},
        {u"x\"", "x\""},           {u"  \"a\"", "\"  \"\"a\"\"\""},
        {u" a \"b\"", " a \"b\""}, {u"", ""},
    };
    Shape(true, true);
    // A title with a TAB and a footer with a leading quote stay the same for each case, so the
    // first and last rows check that they follow the cells' rule. The second record, c and d,
    // shows that a plain row after a quoted one is unaffected.
    Grid->Columns()->GetColumn(0)->Title()->SetCaption(u"A\tA");
    Grid->Columns()->GetColumn(0)->Footer()->SetValue(u"\"f\"");
    for (const ExportQuotingCase& Case : Cases) {
        SCOPED_TRACE(Case.Written);
        Table->First();
        Table->Edit();
        Table->FieldByName(u"B")->SetAsString(Case.Cell);
        Table->Post();
        const std::string Text = "\"A\tA\"\tB\r\na\t" + std::string(Case.Written) + "\r\nc\td\r\n\"\"\"f\"\"\"\t2";
        EXPECT_EQ(Export<TDBGridKxExportAsText>(), Text);
        std::string Wide;
        for (const char C : Text) {
            Wide += C;
            Wide += '\0';
        }
        EXPECT_EQ(Export<TDBGridKxExportAsUnicodeText>(), Wide);
    }
}

// Exactly four bytes for "ab" means there is no byte order mark in front and no terminating zero
// behind. The stream is run by hand because the fixture's Export always asks for the whole grid,
// and this needs the current cell alone.
TEST_F(ExportLetterGridTest, UnicodeTextOfOneCellIsItsCodeUnits) {
    Table->Edit();
    Table->FieldByName(u"A")->SetAsString(u"ab");
    Table->Post();
    Grid->SetSelectedIndex(0);
    TOwnedPtr<TDBGridKxExportAsUnicodeText> E(New<TDBGridKxExportAsUnicodeText>());
    E->SetDBGridKx(Grid);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    E->ExportToStream(Stream.get(), false);
    ASSERT_EQ(Stream->Size(), 4);
    const auto* Bytes = static_cast<const unsigned char*>(Stream->Memory());
    EXPECT_EQ(std::vector<int>(Bytes, Bytes + 4), (std::vector<int>{0x61, 0x00, 0x62, 0x00}));
}

// A zero character turns the separator or the quoting off instead of being written.
struct ExportCsvCase {
    const char* What;
    char Separator;
    char Quote;
    const char* Expected;
};

// Only the quote character in use is doubled. With the double quote, say "hi"; becomes "say
// ""hi"";"; with an apostrophe the same cell is wrapped and its double quotes stay single; with no
// quote character it goes out untouched. Titles are quoted in the same way as cells.
TEST_F(ExportLetterGridTest, CSVQuotesDoublesAndSeparates) {
    Shape(true, false);
    Table->Edit();
    Table->FieldByName(u"B")->SetAsString(u"say \"hi\";");
    Table->Post();
    const ExportCsvCase Cases[] = {
        {"default", ';', '"', "\"A\";\"B\"\r\n\"a\";\"say \"\"hi\"\";\"\r\n\"c\";\"d\""},
        {"no separator", '\0', '"', "\"A\"\"B\"\r\n\"a\"\"say \"\"hi\"\";\"\r\n\"c\"\"d\""},
        {"no quote", ',', '\0', "A,B\r\na,say \"hi\";\r\nc,d"},
        {"other quote", ';', '\'', "'A';'B'\r\n'a';'say \"hi\";'\r\n'c';'d'"},
    };
    for (const ExportCsvCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Export<TDBGridKxExportAsCSV>([&](TDBGridKxExportAsCSV& E) {
                      E.SetSeparator(Case.Separator);
                      E.SetQuoteChar(Case.Quote);
                  }),
                  Case.Expected);
    }
}

// Python's csv module reads the export back cell for cell: quotes doubled, ';' and a line break
// inside quoted cells.
TEST_F(DBGridKxExportTest, PythonCsvReadsTheCSVBack) {
    if (!HavePython()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    AddThreeRows();
    AddRow({4, Variant(4.0), 4, EncodeDate(2024, 4, 4), u"line\r\nbreak", 2});
    // The process number in the name keeps test processes that run at the same time from sharing
    // the file.
    const std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                       ("kx-export-" + std::to_string(static_cast<long>(::getpid())) + ".csv");
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before Python opens it. The script below is written in the same way.
    std::ofstream(Path, std::ios::binary) << Export<TDBGridKxExportAsCSV>(true);
    // newline='' keeps Python from changing the CR LF inside the quoted cell, and writing through
    // stdout's buffer keeps it so on the way out. Cells are joined by "/" and rows by "|",
    // characters that the test's rows don't contain.
    const std::string Script = "import csv,sys\n"
                               "rows = list(csv.reader(open(sys.argv[1], encoding='cp1251', newline=''), "
                               "delimiter=';'))\n"
                               "sys.stdout.buffer.write('|'.join('/'.join(r) for r in rows).encode('utf-8'))\n";
    std::filesystem::path ScriptPath = Path;
    ScriptPath.replace_extension(".py");
    std::ofstream(ScriptPath) << Script;
    const std::string Read = RunCaptured("python3 " + ScriptPath.string() + " " + Path.string());
    std::filesystem::remove(ScriptPath);
    std::filesystem::remove(Path);
    // Seven cells in a row make six slashes; the one at the end of each record stands before the
    // empty Note. The line break in record 4 stays inside its cell and starts no new row.
    EXPECT_EQ(Read, "Id/Price/Amount/Day/Name/KindText/Note|"
                    "1/1,50/10,25/02.01.2024/Ёлка/one/|"
                    "2/2,25/3/03.02.2024/щётка/two/|"
                    "3//0,5/04.03.2024/a;\"b\"/one/|"
                    "4/4,00/4/04.04.2024/line\r\nbreak/two/");
}

// A character Windows-1251 lacks is written "?"; with "?" as the quote character that "?" is
// doubled like any other, so the cell still reads back whole.
TEST_F(ExportLetterGridTest, CSVDoublesAQuestionMarkQuoteStandingForAMissingCharacter) {
    Shape(false, false);
    Table->Edit();
    Table->FieldByName(u"A")->SetAsString(u"x中");
    Table->Post();
    EXPECT_EQ(Export<TDBGridKxExportAsCSV>([](TDBGridKxExportAsCSV& E) { E.SetQuoteChar('?'); }),
              "?x???;?b?\r\n?c?;?d?");
}

// ---- the 8-bit code page

TEST_F(DBGridKxExportTest, EightBitFormsWriteWindows1251WithQuestionMarks) {
    AddRow({1, Variant(1.0), 1, EncodeDate(2024, 1, 2), u"Ёлка中", 1});
    SetTitles(false);
    Grid->Selection()->Columns()->Select(Col(5), false);
    // Ё л к а in Windows-1251; the CJK character has no place there.
    EXPECT_EQ(Export<TDBGridKxExportAsText>(), "\xA8\xEB\xEA\xE0?");
    EXPECT_EQ(Export<TDBGridKxExportAsCSV>(), "\"\xA8\xEB\xEA\xE0?\"");
    // The Unicode form keeps the character, so its loss above comes from the 8-bit code page and
    // not from the walk that supplies the cell texts.
    EXPECT_EQ(Utf8(UnicodeExport()), "Ёлка中");
}

// ---- footers

// Sum and Count total the exported rows; Avg shows the grid's own value over the whole table.
TEST_F(DBGridKxExportTest, SumAndCountCoverTheExportedRowsAverageTheWholeTable) {
    AddThreeRows();
    AddRow({4, Variant(100.0), 1000, EncodeDate(2024, 4, 5), u"x", 2});
    // The grid works out its own average through the sum list, and the export's average is
    // compared with that text. The check that it isn't empty keeps two blank texts from passing as
    // equal.
    Grid->SumList()->SetActive(true);
    Grid->SetFooterRowCount(2);
    // The position in a column's footer list is the footer row: Amount has its Sum in row 0 and
    // its Count in row 1. Price has the average in row 0 and nothing in row 1.
    Col(3)->Footers()->Add()->SetValueType(fvtSum);
    Col(3)->Footers()->Add()->SetValueType(fvtCount);
    Col(1)->Footers()->Add()->SetValueType(fvtAvg);
    Col(1)->Footers()->Add()->SetValueType(fvtNon);
    SetTitles(false);
    for (int Id : {1, 2}) {
        Go(Id);
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    const String Average = Grid->GetFooterValue(0, Col(1));
    ASSERT_FALSE(Average.empty());
    const String Text = UnicodeExport();
    // Rows 1 and 2, then footer rows 0 and 1; Price is column 2 of the export, Amount column 3.
    const std::size_t Footer0 = Text.find(u"\r\n", Text.find(u"\r\n") + 2) + 2;
    // The footer line is cut at TABs only; the strict setting keeps blanks from splitting a text
    // as well. Seven cells are the seven visible columns, so counting from 0 Price is at 1 and
    // Amount at 2.
    TOwnedPtr<TStringList> Cells(New<TStringList>());
    Cells->SetDelimiter(u'\t');
    Cells->SetStrictDelimiter(true);
    const String Rows = Text.substr(Footer0);
    const std::size_t Break = Rows.find(u"\r\n");
    Cells->SetDelimitedText(Rows.substr(0, Break));
    ASSERT_EQ(Cells->Count(), 7);
    EXPECT_EQ(Utf8(Cells->Strings(1)), Utf8(Average)) << "the grid's average over all four rows";
    EXPECT_EQ(Utf8(Cells->Strings(2)), "13,25") << "10.25 + 3";
    Cells->SetDelimitedText(Rows.substr(Break + 2));
    // Two is the number of bookmarked records; a count over the whole table would give 4.
    EXPECT_EQ(Utf8(Cells->Strings(2)), "2");
}

// Format is the footer's own display format; when it is empty the text follows the field.
// CurrencyFlag is set on the Amount field whichever column the case totals.
struct ExportFooterTotalCase {
    const char* What;
    int Column; // grid column, whose field the footer totals
    TFooterValueType Kind;
    const char16_t* Format;
    bool CurrencyFlag;    // the field's Currency
    const char* Expected; // rows 1..3
};

// Worked by hand from the fixture's rows in the process's format settings; Price has the field
// display format "0.00", Amount is a currency field.
TEST_F(DBGridKxExportTest, FooterTotalTextsFollowTheFieldType) {
    // The sums behind the texts: Ids 1 + 2 + 3 = 6, prices 1.5 + 2.25 = 3.75, amounts 10.25 + 3 +
    // 0.5 = 13.75, which "0.0" shows as 13,8. A footer format wins over the currency format: with
    // the flag set and "0.0" given, no currency sign appears. The Null price adds nothing to the
    // sum but is counted, so the count is 3.
    const ExportFooterTotalCase Cases[] = {
        {"integer sum, whole number", 0, fvtSum, u"", false, "6"},
        {"integer sum in the footer's format", 0, fvtSum, u"0.0", false, "6,0"},
        {"float sum in the field's format, Null left out", 1, fvtSum, u"", false, "3,75"},
        {"float sum in the footer's format", 1, fvtSum, u"0.000", false, "3,750"},
        {"currency-type sum, general format", 3, fvtSum, u"", false, "13,75"},
        {"currency-flagged sum in the currency format", 3, fvtSum, u"", true, "13,75 ₽"},
        {"currency sum in a format", 3, fvtSum, u"0.0", true, "13,8"},
        {"date sum has no text", 4, fvtSum, u"", false, ""},
        {"count counts Nulls too", 1, fvtCount, u"", false, "3"},
        {"count in a format", 1, fvtCount, u"0.00", false, "3,00"},
    };
    AddThreeRows();
    Grid->SetFooterRowCount(1);
    SetTitles(false);
    for (const ExportFooterTotalCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TColumnFooterKx* Footer = Col(Case.Column)->Footer();
        Footer->SetValueType(Case.Kind);
        Footer->SetDisplayFormat(Case.Format);
        // Set in each case, true or false, so the flag of one case doesn't stay on for the next.
        static_cast<TFloatField*>(Table->FieldByName(u"Amount"))->SetCurrency(Case.CurrencyFlag);
        Grid->Selection()->Columns()->Select(Col(Case.Column), false);
        const String Text = UnicodeExport();
        // The footer is cleared after the export, since the next case may use another column and
        // this one would otherwise keep its total.
        Footer->SetValueType(fvtNon);
        Footer->SetDisplayFormat(u"");
        // One column is selected, so the last line is the single footer cell and needs no
        // splitting. When a total has no text the line is empty, and the cut at the end of the
        // string gives "".
        EXPECT_EQ(Utf8(Text.substr(Text.rfind(u"\r\n") + 2)), Case.Expected);
    }
}

// Over every row the export's own Sum equals the grid's (its sum list), values of half a
// ten-thousandth included: both round each value to the even neighbour.
TEST_F(DBGridKxExportTest, SumOverAllRowsAgreesWithTheGridsSum) {
    // The seed is fixed, so each run sees the same prices and a failure can be repeated.
    std::mt19937 Random(73);
    for (int Id = 1; Id <= 60; ++Id) {
        // Gives prices from -1.00000 to 0.99999 in steps of 0.00001. Those with a 5 as fifth
        // decimal, such as 0.12345, lie half-way between two ten-thousandths. The remainder is
        // made a signed int before 100000 is taken off; in the generator's unsigned type the
        // negative prices would wrap round to huge numbers.
        const double Price = static_cast<double>(static_cast<int>(Random() % 200000) - 100000) / 100000.0;
        // Ids divisible by 7 get a Null price, so both sums also have to pass over missing values
        // in the same way.
        AddRow({Id, Id % 7 == 0 ? Null() : Variant(Price), 0, EncodeDate(2024, 1, 1), u"x", 1});
    }
    Table->First();
    Grid->SumList()->SetActive(true);
    Grid->SetFooterRowCount(1);
    SetTitles(false);
    Col(1)->Footer()->SetValueType(fvtSum);
    // Four decimals show the sum to the ten-thousandth, so a value that the two sides rounded
    // differently would show in the text.
    Col(1)->Footer()->SetDisplayFormat(u"0.0000");
    Grid->Selection()->Columns()->Select(Col(1), false);
    const String Text = UnicodeExport();
    EXPECT_EQ(Utf8(Text.substr(Text.rfind(u"\r\n") + 2)), Utf8(Grid->GetFooterValue(0, Col(1))));
}

// A footer naming another field totals that one.
TEST_F(DBGridKxExportTest, FooterFieldNameOverridesTheColumnsField) {
    AddThreeRows();
    Grid->SetFooterRowCount(1);
    SetTitles(false);
    // Name holds text and has nothing to add up; the 6 is the sum of the Ids 1, 2 and 3, although
    // the column shown and exported is still Name.
    Col(5)->Footer()->SetValueType(fvtSum);
    Col(5)->Footer()->SetFieldName(u"Id");
    Grid->Selection()->Columns()->Select(Col(5), false);
    const String Text = UnicodeExport();
    EXPECT_EQ(Utf8(Text.substr(Text.rfind(u"\r\n") + 2)), "6");
}

// ---- one object, two runs

// The run's column list used to outlive the run: a second run of the same object exported the
// first run's columns (from a list the first run had freed).
TEST_F(DBGridKxExportTest, SecondRunOfOneObjectExportsItsOwnColumns) {
    AddThreeRows();
    SetTitles(false);
    TOwnedPtr<TDBGridKxExportAsText> E(New<TDBGridKxExportAsText>());
    E->SetDBGridKx(Grid);
    // Uses the same export object on each call with a fresh stream, so whatever carries over
    // between runs must come from the object.
    const auto Run = [&] {
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        E->ExportToStream(Stream.get(), false);
        return std::string(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size()));
    };
    Grid->Selection()->Rect()->Select(0, BM(1), false);
    Grid->Selection()->Rect()->Select(0, BM(2), true);
    EXPECT_EQ(Run(), "1\r\n2");
    // The second selection differs in both column and records: KindText of records 2 and 3 instead
    // of Id of records 1 and 2. Output from the first run's column would be "2" and "3".
    Grid->Selection()->Rect()->Select(6, BM(2), false);
    Grid->Selection()->Rect()->Select(6, BM(3), true);
    EXPECT_EQ(Run(), "two\r\none");
}

// ---- failures

// A stream that takes Limit bytes and then fails.
class TExportFailingStream : public TMemoryStream {
public:
    Int64 Write(const void* Buffer, Int64 Count) override {
        // The check comes before the write, so a block that would pass the limit is refused whole
        // and none of it is stored. With the limit at 0 the first byte already fails.
        if (Size() + Count > Limit) {
            throw EWriteError(u"disk full");
        }
        return TMemoryStream::Write(Buffer, Count);
    }
    Int64 Limit = 0;
};

TEST_F(DBGridKxExportTest, AFailingStreamOrCellEventLeavesTheGridAsItWas) {
    AddThreeRows();
    Grid->SetFooterRowCount(1);
    Col(3)->Footer()->SetValueType(fvtSum);
    // ThrowAtId 0 matches no record, so in those cases the stream is what fails. A limit of 1 <<
    // 20 is far more than the output needs, which leaves the event as the only cause.
    struct ExportFailCase {
        const char* What;
        bool OneCell;
        Int64 Limit;
        int ThrowAtId;
    };
    // The title line takes 38 bytes and its line break 2 more. Byte 5 therefore falls inside
    // "Price", and byte 60 inside the first record, which fills bytes 40 to 72.
    const ExportFailCase Cases[] = {
        {"nothing written", false, 0, 0},
        {"inside the titles", false, 5, 0},
        {"inside a record", false, 60, 0},
        {"cell event throws on the second record", false, 1 << 20, 2},
        {"one cell, its event throws", true, 1 << 20, 3},
        {"one cell, the stream fails", true, 0, 0},
    };
    for (const ExportFailCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->Selection()->Clear();
        if (!Case.OneCell) {
            Grid->Selection()->SelectAll();
        }
        // Record 3 is where the one-cell export reads and where its event throws. For the full
        // walk it is a position away from the start, so failing to return to it would show.
        Go(3);
        Grid->OnGetCellParams = [&](TObject*, TColumnKx*, TFont*, TColor&, TGridDrawState) {
            if (CurrentId() == Case.ThrowAtId) {
                throw Exception(u"event failed");
            }
        };
        TOwnedPtr<TDBGridKxExportAsText> E(New<TDBGridKxExportAsText>());
        E->SetDBGridKx(Grid);
        TOwnedPtr<TExportFailingStream> Stream(New<TExportFailingStream>());
        Stream->Limit = Case.Limit;
        EXPECT_THROW(E->ExportToStream(Stream.get(), false), Exception);
        // Removed before the checks: the second run below must not throw, and the handler refers
        // to Case, which ends with this round of the loop.
        Grid->OnGetCellParams = nullptr;
        EXPECT_EQ(CurrentId(), 3);
        EXPECT_FALSE(Table->ControlsDisabled());
        // The object serves another run.
        TOwnedPtr<TMemoryStream> Good(New<TMemoryStream>());
        E->ExportToStream(Good.get(), false);
        // The whole grid must give more than the 60 bytes at which one case broke off, so a run
        // that resumed or stopped half-way would not pass. One cell only has to give something.
        EXPECT_GT(Good->Size(), Case.OneCell ? 0 : 60);
    }
}

// Reads in binary so that line breaks compare as they were written. A file that can't be opened
// gives an empty string, which none of the comparisons here would accept.
std::string ExportReadFileBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

TEST_F(DBGridKxExportTest, ExportToFileReplacesAFileOnlyWhenTheExportSucceeds) {
    AddThreeRows();
    const std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("kx-export-" + std::to_string(static_cast<long>(::getpid())));
    // The test works in a directory of its own, emptied first, so counting its entries shows
    // whether the export left another file beside the target.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    const std::filesystem::path Path = Dir / "grid.csv";
    {
        // The inner block closes the stream, so the old contents are on disk before the export
        // starts.
        std::ofstream Out(Path, std::ios::binary);
        Out << "old contents";
    }
    TOwnedPtr<TDBGridKxExportAsCSV> E(New<TDBGridKxExportAsCSV>());
    E->SetDBGridKx(Grid);
    Grid->OnGetCellParams = [&](TObject*, TColumnKx*, TFont*, TColor&, TGridDrawState) {
        // Record 2 fails after the titles and record 1 have already been produced, so an export
        // that wrote straight into the target would have damaged it by then.
        if (CurrentId() == 2) {
            throw Exception(u"event failed");
        }
    };
    EXPECT_THROW(E->ExportToFile(Utf8ToUtf16(Path.string()), true), Exception);
    EXPECT_EQ(ExportReadFileBytes(Path), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1)
        << "no partial file beside it";

    Grid->OnGetCellParams = nullptr;
    E->ExportToFile(Utf8ToUtf16(Path.string()), true);
    // The file must hold the same bytes as an export into a stream, so nothing is lost or added on
    // the way to the disk and none of the old contents remain.
    EXPECT_EQ(ExportReadFileBytes(Path), Export<TDBGridKxExportAsCSV>(true));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);
    std::filesystem::remove_all(Dir);
}

// Without a hook on the cells' parameters the walk decides a column's font, colour, alignment and
// text source once per run. Its output must be what the walk gives when it works everything out for
// every cell, as it does when a hook (here one that does nothing) may see the parameters: columns
// of every kind, each export format.
TEST_F(DBGridKxExportTest, ColumnsDecidedOncePerRunExportAsCellByCell) {
    AddThreeRows();
    AddRow({4, Variant(0.125), 7, EncodeDate(1899, 12, 31), u"x\ty\r\nz", 2});
    // The columns are made to differ in where their text comes from: a display format on Id,
    // checkboxes on Amount, and a key list with a pick list on column 2, which is made visible for
    // this. Font, colour and alignment are changed on others, which matters to the formats that
    // write them.
    Col(0)->SetDisplayFormat(u"000");
    Col(3)->SetCheckboxes(true);
    TOwnedPtr<TStringList> Keys(New<TStringList>());
    Keys->SetText(u"1\n2");
    TOwnedPtr<TStringList> Picks(New<TStringList>());
    Picks->SetText(u"one\ntwo");
    Col(2)->SetVisible(true);
    Col(2)->SetKeyList(Keys.get());
    Col(2)->SetPickList(Picks.get());
    Col(4)->Font()->SetStyle({fsBold});
    Col(4)->SetColor(clYellow);
    Col(5)->SetAlignment(taCenter);
    const std::function<std::string()> Exports[] = {
        [this] { return Export<TDBGridKxExportAsText>(true); },
        [this] { return Export<TDBGridKxExportAsUnicodeText>(true); },
        [this] { return Export<TDBGridKxExportAsCSV>(true); },
        [this] { return Export<TDBGridKxExportAsRTF>(true); },
        [this] { return Export<TDBGridKxExportAsXMLSpreadsheet>(true); },
        [this] { return Export<TDBGridKxExportAsKXDBIF>(true); },
    };
    for (std::size_t I = 0; I < std::size(Exports); ++I) {
        SCOPED_TRACE(I);
        // The previous round leaves its empty handler set, so it has to be cleared for the first
        // export to take the path that decides once per column.
        Grid->OnGetCellParams = nullptr;
        const std::string Decided = Exports[I]();
        Grid->OnGetCellParams = [](TObject*, TColumnKx*, TFont*, TColor&, TGridDrawState) {};
        const std::string CellByCell = Exports[I]();
        EXPECT_EQ(Decided, CellByCell);
        // Two empty outputs would also be equal; the size check makes sure that something was
        // compared.
        EXPECT_GT(Decided.size(), 20u);
    }
    Grid->OnGetCellParams = nullptr;
}

} // namespace
} // namespace kx::test
