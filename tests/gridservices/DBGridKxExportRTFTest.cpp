// DBGridKxExportRTFTest.cpp: the RTF export: escaping of cell texts and the title matrix of
// multi-level titles. What other programs read from the documents is the export interop test's.
#include "gridservices/DBGridKxExportRTF.h"

#include "dbgrid/DBGridKxParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

struct TRtfEscapeCase {
    String Text;
    AnsiString Escaped;
    const char* What;
};

// A raw brace would open or end a group, a raw line break is blank space to readers, and \u takes a
// signed 16-bit number.
TEST(RtfEscapeTest, CellTextsCannotChangeTheDocumentsStructure) {
    const TRtfEscapeCase Cases[] = {
        {u"plain text;\"q\"", "plain text;\"q\"", "ASCII as it is"},
        {u"a\\b", "a\\\\b", "backslash doubled"},
        {u"x{y}z", "x\\{y\\}z", "braces escaped"},
        {u"a\r\nb\rc\nd", "a\\par b\\par c\\par d", "CR LF, CR and LF each one line break"},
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
