// DBGridKxExportRTFTest.cpp: the RTF export: the document's bytes, escaping of cell texts, the
// title matrix of multi-level titles, and what a failing document export leaves behind (RTF and XML
// alike). What other programs read from the documents is the export interop test's.
#include "gridservices/DBGridKxExportRTF.h"

#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridservices/DBGridKxExportXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "tests/gridservices/DBGridKxExportTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace kx {
namespace {

struct TRtfEscapeCase {
    String Text;
    AnsiString Escaped;
    const char* What;
};

// A raw brace would open or end a group, a raw line break or TAB is blank space to readers, and \u
// takes a signed 16-bit number.
TEST(RtfEscapeTest, CellTextsCannotChangeTheDocumentsStructure) {
    const TRtfEscapeCase Cases[] = {
        {u"plain text;\"q\"", "plain text;\"q\"", "ASCII as it is"},
        {u"a\\b", "a\\\\b", "backslash doubled"},
        {u"x{y}z", "x\\{y\\}z", "braces escaped"},
        {u"a\r\nb\rc\nd", "a\\par b\\par c\\par d", "CR LF, CR and LF each one line break"},
        {u"a\tb\t", "a\\tab b\\tab ", "a TAB as the control word, which readers keep as a TAB"},
        {u"\u0401\u043b", "\\u1025?\\u1083?", "Cyrillic as \\u"},
        {u"\u20ac\uFFFD", "\\u8364?\\u-3?", "units above 32767 negative"},
        {u"\U0001F600", "\\u-10179?\\u-8704?", "a surrogate pair as two units"},
        {u"", "", "empty"},
    };
    for (const TRtfEscapeCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(EscapeRtfText(Case.Text), Case.Escaped);
    }
}

// A tree of titles over the columns A, B, C, D:
//   A (whole height) | G over B and C | H over D, D's parent P of a different height.
class TitleMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tree.reset(New<TDBGridMultiTitleTreeListKx>());
        TDBGridMultiTitleNodeKx* Root = Tree->TitleRoot();
        A = Tree->AddChild(Root, u"A", 40, 64, naAddChildKx);
        G = Tree->AddChild(Root, u"G", 20, 129, naAddChildKx);
        B = Tree->AddChild(G, u"B", 20, 64, naAddChildKx);
        C = Tree->AddChild(G, u"C", 20, 64, naAddChildKx);
        P = Tree->AddChild(Root, u"P", 10, 64, naAddChildKx);
        D = Tree->AddChild(P, u"D", 30, 64, naAddChildKx);
    }

    TOwnedPtr<TDBGridMultiTitleTreeListKx> Tree;
    TDBGridMultiTitleNodeKx* A = nullptr;
    TDBGridMultiTitleNodeKx* G = nullptr;
    TDBGridMultiTitleNodeKx* B = nullptr;
    TDBGridMultiTitleNodeKx* C = nullptr;
    TDBGridMultiTitleNodeKx* P = nullptr;
    TDBGridMultiTitleNodeKx* D = nullptr;
};

TEST_F(TitleMatrixTest, RowsClimbByHeightAndStopBelowTheRoot) {
    const TTitleMatrixKx Matrix = BuildTitleRows({A, B, C, D});
    const TTitleMatrixKx Expected = {
        {A, B, C, D}, // leaves
        {A, G, G, D}, // B and C at 20 climb to G (40)
        {A, G, G, P}, // D at 30 climbs to P (40); then nothing climbs past the root
    };
    EXPECT_EQ(Matrix, Expected);
}

TEST_F(TitleMatrixTest, FlatTitlesMakeOneRow) {
    TOwnedPtr<TDBGridMultiTitleTreeListKx> Flat(New<TDBGridMultiTitleTreeListKx>());
    TDBGridMultiTitleNodeKx* X = Flat->AddChild(Flat->TitleRoot(), u"X", 20, 64, naAddChildKx);
    TDBGridMultiTitleNodeKx* Y = Flat->AddChild(Flat->TitleRoot(), u"Y", 20, 64, naAddChildKx);
    EXPECT_EQ(BuildTitleRows({X, Y}), (TTitleMatrixKx{{X, Y}}));
    EXPECT_TRUE(BuildTitleRows({}).empty());
}

// Each node is taken once, at its block's top-left cell, and the block's inner sides lose their
// borders while its outer sides keep them.
TEST_F(TitleMatrixTest, SpansEmptyTheirBlockAndDropInnerBorders) {
    TTitleMatrixKx Matrix = BuildTitleRows({A, B, C, D});
    TTitleInnerBordersKx Borders;
    struct TSpanCase {
        int Row, Col, Rows, Cols;
    };
    // Written from the top row down, left to right, as the export does.
    const TSpanCase Expected[] = {
        {2, 0, 3, 1}, {2, 1, 2, 2}, {2, 2, 0, 0}, {2, 3, 1, 1}, {1, 0, 0, 0}, {1, 1, 0, 0},
        {1, 2, 0, 0}, {1, 3, 2, 1}, {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 0, 0},
    };
    for (const TSpanCase& Case : Expected) {
        SCOPED_TRACE(std::to_string(Case.Row) + "," + std::to_string(Case.Col));
        const TTitleCellSpanKx Span = TakeTitleCellSpan(Matrix, Case.Row, Case.Col);
        EXPECT_EQ(Span.Rows, Case.Rows);
        EXPECT_EQ(Span.Cols, Case.Cols);
        if (Span.Rows > 0) {
            Borders.NoteInnerBorders(Case.Row, Case.Col, Span);
        }
    }
    EXPECT_EQ(Matrix, (TTitleMatrixKx{{nullptr, B, C, nullptr}, {nullptr, nullptr, nullptr, D}, {A, G, nullptr, P}}));

    using TFlags = TTitleInnerBordersKx::TBorderFlags;
    auto Same = [](const TFlags& F, bool L, bool T, bool R, bool Bt) {
        return F.Left == L && F.Top == T && F.Right == R && F.Bottom == Bt;
    };
    EXPECT_TRUE(Same(Borders.GetCellBorderFlags(2, 0), true, true, true, false)) << "A's top";
    EXPECT_TRUE(Same(Borders.GetCellBorderFlags(1, 0), true, false, true, false)) << "A's middle";
    EXPECT_TRUE(Same(Borders.GetCellBorderFlags(0, 0), true, false, true, true)) << "A's bottom";
    EXPECT_TRUE(Same(Borders.GetCellBorderFlags(2, 1), true, true, false, false)) << "G's top left";
    EXPECT_TRUE(Same(Borders.GetCellBorderFlags(1, 2), false, false, true, true)) << "G's bottom right";
    EXPECT_TRUE(Same(Borders.GetCellBorderFlags(0, 1), true, true, true, true)) << "B";
    EXPECT_TRUE(Same(Borders.GetCellBorderFlags(1, 3), true, true, true, false)) << "D's top";
}

} // namespace
} // namespace kx

namespace kx::test {
namespace {

const std::string RtfHead =
    "{\\rtf0\\ansi\r\n"
    "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red212\\green208\\blue200;}\r\n"
    "{\\fonttbl\\f0\\fnil Tahoma;}\r\n";

std::string AllBorders() {
    return "\\clbrdrl\\brdrs\\brdrcf0\r\n\\clbrdrt\\brdrs\\brdrcf0\r\n\\clbrdrb\\brdrs\\brdrcf0\r\n"
           "\\clbrdrr\\brdrs\\brdrcf0\r\n";
}

class DBGridKxExportRTFTest : public ExportGridFixture {
protected:
    void SetTitles(bool Show) {
        TDBGridOptions Options = Grid->Options();
        if (Show) {
            Options.Include(dgTitles);
        } else {
            Options.Exclude(dgTitles);
        }
        Grid->SetOptions(Options);
    }
    std::string Rtf(bool IsExportAll = false) { return Export<TDBGridKxExportAsRTF>(IsExportAll); }
};

// Two columns of 64 pixels are 960 twips each at 96 pixels per inch; a flat grid spaces by 12;
// black text on white takes the colour table's first two entries.
TEST_F(DBGridKxExportRTFTest, FlatGridRowIsExactBytes) {
    AddThreeRows();
    SetTitles(false);
    Grid->SetFlat(true);
    Col(0)->SetWidth(64);
    Col(1)->SetWidth(64);
    Grid->Selection()->Rect()->Select(0, BM(1), false);
    Grid->Selection()->Rect()->Select(1, BM(1), true);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    const std::string Expected = RtfHead + "\\trowd\\trgaph40\r\n" + AllBorders() +
                                 "\\clshdng10000\\clcfpat1\\cellx960\r\n" + AllBorders() +
                                 "\\clshdng10000\\clcfpat1\\cellx1920\r\n"
                                 "{\\trrh0\r\n"
                                 "\\pard\\intbl{\\qr\\sb12\\sa12\\fs16\\f0\\cf0\\cb1 1\\cell}\r\n"
                                 "\\pard\\intbl{\\qr\\sb12\\sa12\\fs16\\f0\\cf0\\cb1 1,50\\cell}\r\n"
                                 "\\pard\\intbl\\row}\r\n"
                                 "}";
    EXPECT_EQ(Rtf(), Expected);
}

// With no current record nothing is walked; the document used to end without closing its outer
// group, which readers refuse.
TEST_F(DBGridKxExportRTFTest, OneCellOfAnEmptyTableIsAWholeEmptyDocument) {
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstNon);
    const std::string Expected =
        "{\\rtf0\\ansi\r\n"
        "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red212\\green208\\blue200;}\r\n"
        "{\\fonttbl}\r\n"
        "}";
    EXPECT_EQ(Rtf(), Expected);
}

// Colours join the table in the order met (the row's shading first, then the text colour); a
// cell's braces, backslash and line break stay inside its group; the footer row takes its footer's
// colour and text.
TEST_F(DBGridKxExportRTFTest, CellColoursTextsAndFooterRow) {
    AddRow({1, Variant(1.5), 2, EncodeDate(2024, 1, 2), u"x{y}z\\w\r\nb", 1});
    SetTitles(false);
    Grid->SetFooterRowCount(1);
    Col(5)->Footer()->SetValueType(fvtStaticText);
    Col(5)->Footer()->SetValue(u"}f{");
    Col(5)->Footer()->SetColor(clAqua);
    Grid->OnGetCellParams = [this](TObject*, TColumnKx* Column, TFont* AFont, TColor& Background, TGridDrawState) {
        if (Column == Col(5)) {
            AFont->SetColor(clRed);
            Background = clYellow;
        }
    };
    Grid->Selection()->Columns()->Select(Col(5), false);
    const std::string Doc = Rtf();
    EXPECT_NE(Doc.find("{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red212\\green208\\blue200;"
                       "\\red255\\green255\\blue0;\\red255\\green0\\blue0;\\red0\\green255\\blue255;}"),
              std::string::npos)
        << Doc;
    EXPECT_NE(Doc.find("\\clshdng10000\\clcfpat3\\cellx"), std::string::npos) << "yellow shading of the record";
    EXPECT_NE(Doc.find("\\cf4\\cb3 x\\{y\\}z\\\\w\\par b\\cell}"), std::string::npos) << Doc;
    EXPECT_NE(Doc.find("\\clshdng10000\\clcfpat5\\cellx"), std::string::npos) << "aqua shading of the footer";
    EXPECT_NE(Doc.find(" \\}f\\{\\cell}"), std::string::npos) << Doc;
    // The only unescaped braces are the document's own, and they balance.
    int Depth = 0;
    for (std::size_t I = 0; I < Doc.size(); ++I) {
        if (Doc[I] == '\\') {
            ++I;
            continue;
        }
        Depth += Doc[I] == '{' ? 1 : Doc[I] == '}' ? -1 : 0;
        ASSERT_GE(Depth, 1 - static_cast<int>(I + 1 == Doc.size())) << "closed early at " << I;
    }
    EXPECT_EQ(Depth, 0);
}

// Group G over Id and Price: its text once, in the first cell, with no border between its two
// cells; Amount spans both title rows, so the row below has an empty cell under it.
TEST_F(DBGridKxExportRTFTest, TwoLevelTitleWritesTheGroupOnceWithoutInnerBorders) {
    AddThreeRows();
    Col(0)->Title()->SetCaption(u"G|Id");
    Col(1)->Title()->SetCaption(u"G|Price");
    Grid->SetUseMultiTitle(true);
    Grid->SetVTitleMargin(10);
    for (int I = 0; I < 3; ++I) {
        Col(I)->SetWidth(64);
    }
    Grid->Selection()->Rect()->Select(0, BM(1), false);
    Grid->Selection()->Rect()->Select(3, BM(1), true);
    const std::string Doc = Rtf();
    const std::string B = "\\brdrs\\brdrcf0\r\n";
    const std::string TopRow = "\\trowd\\trgaph40\r\n"
                               "\\clbrdrl" +
                               B + "\\clbrdrt" + B + "\\clbrdrb" + B +
                               "\\clshdng10000\\clcfpat2\\cellx960\r\n"
                               "\\clbrdrt" +
                               B + "\\clbrdrb" + B + "\\clbrdrr" + B +
                               "\\clshdng10000\\clcfpat2\\cellx1920\r\n"
                               "\\clbrdrl" +
                               B + "\\clbrdrt" + B + "\\clbrdrr" + B + "\\clshdng10000\\clcfpat2\\cellx2880\r\n";
    const std::string TopCells = "{\\trrh0\r\n"
                                 "\\pard\\intbl{\\qc\\sb55\\sa55\\fs16\\f0\\cf0\\cb2 G\\cell}\r\n"
                                 "\\pard\\intbl{\\qc\\fs16\\f0\\cf0\\cb2 \\cell}\r\n"
                                 "\\pard\\intbl{\\qc\\sb55\\sa55\\fs16\\f0\\cf0\\cb2 Amount\\cell}\r\n";
    const std::string LeafCells = "\\pard\\intbl{\\qc\\sb55\\sa55\\fs16\\f0\\cf0\\cb2 Id\\cell}\r\n"
                                  "\\pard\\intbl{\\qc\\sb55\\sa55\\fs16\\f0\\cf0\\cb2 Price\\cell}\r\n"
                                  "\\pard\\intbl{\\qc\\fs16\\f0\\cf0\\cb2 \\cell}\r\n";
    const std::size_t Top = Doc.find(TopRow);
    ASSERT_NE(Top, std::string::npos) << Doc;
    EXPECT_EQ(Top, RtfHead.size());
    const std::size_t Cells = Doc.find(TopCells);
    EXPECT_NE(Cells, std::string::npos) << Doc;
    EXPECT_GT(Doc.find(LeafCells), Cells) << Doc;
    EXPECT_EQ(std::count(Doc.begin(), Doc.end(), 'G'), 1);
}

// Without a selection the current cell alone is exported, by a path of the walk of its own (no
// titles, no footers).
TEST_F(DBGridKxExportRTFTest, OneCellMakesADocumentOfOneCell) {
    AddThreeRows();
    Grid->SetFooterRowCount(1);
    Go(2);
    Grid->SetSelectedIndex(5);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstNon);
    const std::string Doc = Rtf();
    EXPECT_EQ(Doc.find("\\cellx", Doc.find("\\cellx") + 1), std::string::npos) << Doc;
    EXPECT_NE(Doc.find("\\u1097?\\u1105?\\u1090?\\u1082?\\u1072?\\cell}\r\n\\pard\\intbl\\row}\r\n}"),
              std::string::npos)
        << Doc;
    const std::string Xml = Export<TDBGridKxExportAsXMLSpreadsheet>();
    EXPECT_NE(Xml.find("ss:ExpandedColumnCount=\"1\" ss:ExpandedRowCount=\"1\""), std::string::npos) << Xml;
    EXPECT_NE(Xml.find("<Data ss:Type=\"String\">щётка</Data>"), std::string::npos) << Xml;
}

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

struct DocumentFailCase {
    const char* What;
    std::function<TDBGridKxExport*()> Make;
};

// A document is written only when its walk completed: the target stream keeps what it held, an
// existing file keeps its bytes, the grid's position, its dataset's controls and the decimal separator are
// as before, and the object serves another run.
TEST_F(DBGridKxExportRTFTest, AFailedDocumentExportLeavesStreamGridAndSeparatorAlone) {
    AddThreeRows();
    const DocumentFailCase Cases[] = {
        {"RTF", [] { return New<TDBGridKxExportAsRTF>(); }},
        {"XML", [] { return New<TDBGridKxExportAsXMLSpreadsheet>(); }},
    };
    ASSERT_EQ(FormatSettings().DecimalSeparator, u',');
    const fs::path Dir = fs::temp_directory_path() / ("kx-doc-export-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    const fs::path File = Dir / "grid.doc";
    std::ofstream(File, std::ios::binary) << "old contents";
    for (const DocumentFailCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->Selection()->SelectAll();
        Go(3);
        Grid->OnGetCellParams = [this](TObject*, TColumnKx*, TFont*, TColor&, TGridDrawState) {
            if (CurrentId() == 2) {
                throw Exception(u"event failed");
            }
        };
        TOwnedPtr<TDBGridKxExport> E(Case.Make());
        E->SetDBGridKx(Grid);
        // The RTF export writes into a memory stream at its end and cuts it back when it fails.
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        Stream->WriteBuffer("kept", 4);
        EXPECT_THROW(E->ExportToStream(Stream.get(), false), Exception);
        EXPECT_EQ(Stream->Size(), 4);
        EXPECT_EQ(Stream->Position(), 4);
        EXPECT_EQ(std::string(static_cast<const char*>(Stream->Memory()), 4), "kept");
        EXPECT_EQ(CurrentId(), 3);
        EXPECT_FALSE(Table->ControlsDisabled());
        EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
        EXPECT_THROW(E->ExportToFile(Utf8ToUtf16(File.string()), false), Exception);
        EXPECT_EQ(FileBytes(File), "old contents");
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1) << "no partial file";
        EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
        Grid->OnGetCellParams = nullptr;
        E->ExportToStream(Stream.get(), false);
        EXPECT_GT(Stream->Size(), 500);
        EXPECT_EQ(Stream->Position(), Stream->Size());
        EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
        E->ExportToFile(Utf8ToUtf16(File.string()), false);
        const std::string Written(static_cast<const char*>(Stream->Memory()), Stream->Size());
        EXPECT_EQ("kept" + FileBytes(File), Written) << "the document after what the stream held";
        std::ofstream(File, std::ios::binary) << "old contents";
    }
    fs::remove_all(Dir);
}

} // namespace
} // namespace kx::test
