#include "gridbase/SearchHighlightKx.h"

#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/GraphicsTestSupport.h"

#include <algorithm>
#include <vector>

namespace kx::test {
namespace {

int HookCalls = 0;
int CountingHook(const String& SubText, const String& Text, bool CaseInsensitive, int Offset, bool WholeWord) {
    ++HookCalls;
    return FindTextPos(SubText, Text, CaseInsensitive, Offset, WholeWord);
}

TEST(FindAllTextPositionsTest, CollectsHitsByTheSearchRules) {
    struct Case {
        String Text, Sub;
        bool BeginsWith, WholeWord, CaseIns;
        std::vector<int> Positions;
        bool Answer;
        const char* What;
    };
    const Case Cases[] = {
        {u"abcabc", u"bc", false, false, false, {1, 4}, true, "every hit, 0-based"},
        {u"aaa", u"aa", false, false, false, {0, 1}, true, "overlapping hits resume one after"},
        {u"xab", u"ab", true, false, false, {1}, false, "begins-with: first hit only, not at the start"},
        {u"abx ab", u"ab", true, false, false, {0}, true, "begins-with at the start"},
        {u"cat concat cat", u"cat", false, true, false, {0, 11}, true, "whole words"},
        {u"ABC abc", u"abc", false, false, false, {4}, true, "case kept"},
        {u"ABC abc", u"abc", false, false, true, {0, 4}, true, "case ignored"},
        {u"abc", u"", false, false, false, {}, false, "empty search text has no hits"},
        {u"abc", u"", false, false, true, {}, false, "empty search text, case ignored"},
        {u"abc", u"z", false, false, false, {}, false, "no hit"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        std::vector<int> Positions = {99};
        EXPECT_EQ(FindAllTextPositions(C.Text, C.Sub, Positions, C.BeginsWith, C.WholeWord, C.CaseIns), C.Answer);
        EXPECT_EQ(Positions, C.Positions);
    }
}

TEST(FindAllTextPositionsTest, OnlyCaseInsensitiveSearchesGoThroughTheHook) {
    SetCaseInsensitiveTextPosHook(&CountingHook);
    std::vector<int> Positions;
    HookCalls = 0;
    FindAllTextPositions(u"Abc abc", u"ABC", Positions, false, false, false);
    EXPECT_EQ(HookCalls, 0);
    EXPECT_TRUE(Positions.empty());
    FindAllTextPositions(u"Abc abc", u"ABC", Positions, false, false, true);
    EXPECT_EQ(HookCalls, 3) << "two hits and the search that finds no more";
    EXPECT_EQ(Positions, (std::vector<int>{0, 4}));
    SetCaseInsensitiveTextPosHook(nullptr);
    EXPECT_EQ(CaseInsensitiveTextPosHook(), &FindTextPos);
}

class HighlightTextMatchesTest : public GraphicsTest {
protected:
    void SetUp() override {
        Bmp = MakeBitmap(400, 200);
        C = Bmp->Canvas();
    }

    // The rectangles (left, top, right, bottom) of the hits written again.
    std::vector<TRect> Highlight(const TRect& Cell, int Margin, const String& Text, TAlignment A, bool Wrap,
                                 const String& Search, int& Hidden, bool BeginsWith = false) {
        C->StartRecording();
        HighlightTextMatches(*C, Cell, Margin, 0, Text, A, false, Wrap, Search, false, false, BeginsWith, clYellow,
                             Hidden);
        std::vector<TRect> Rects;
        for (const TCanvasCall& Call : C->StopRecording()) {
            if (Call.Name == u"TextRect") {
                Rects.push_back({Call.Args[4], Call.Args[5], Call.Args[4] + C->TextWidth(Call.Text),
                                 Call.Args[5] + C->TextHeight(u"Wg")});
            }
        }
        return Rects;
    }

    int Extent(const String& Text, int Count) {
        TSize Size;
        GetTextExtentExPoint(C, Text, Count, 0, nullptr, nullptr, Size);
        return Count == 0 ? 0 : Size.cx;
    }

    TOwned<TBitmap> Bmp;
    TCanvas* C = nullptr;
};

TEST_F(HighlightTextMatchesTest, TwoHitsOnOneLineGiveTwoSegmentsPlacedByAlignment) {
    const TRect Cell{10, 20, 310, 50};
    const String Text = u"net and net";
    const int LineWidth = Extent(Text, -1);
    struct Case {
        TAlignment A;
        int Offset;
        const char* What;
    };
    const Case Cases[] = {
        {taLeftJustify, 3, "margin"},
        {taRightJustify, 300 - LineWidth - 3 - 1, "cell width - line width - margin - 1"},
        {taCenter, (300 - LineWidth) / 2, "centred"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.What);
        int Hidden = -1;
        const std::vector<TRect> Rects = Highlight(Cell, 3, Text, K.A, false, u"net", Hidden);
        ASSERT_EQ(Rects.size(), 2u);
        EXPECT_EQ(Hidden, 0);
        EXPECT_EQ(Rects[0].Left, 10 + K.Offset);
        EXPECT_EQ(Rects[1].Left, 10 + K.Offset + Extent(Text, 8));
        EXPECT_EQ(Rects[0].Top, 20);
    }
    // The hit is painted on the highlight colour.
    int Hidden = 0;
    HighlightTextMatches(*C, Cell, 3, 0, Text, taLeftJustify, false, false, u"net", false, false, false, clYellow,
                         Hidden);
    EXPECT_EQ(Px(*Bmp, 13, 21), ColorToRGB(clYellow));
    EXPECT_EQ(C->Brush()->Color(), clWhite) << "the brush is given back";
}

TEST_F(HighlightTextMatchesTest, HitsTheCellCannotShowAreCounted) {
    const String Text = u"key one two three four five six seven key";
    // Single line: the second hit lies past the right edge.
    const TRect Narrow{0, 0, Extent(Text, 10), 30};
    int Hidden = 0;
    EXPECT_EQ(Highlight(Narrow, 0, Text, taLeftJustify, false, u"key", Hidden).size(), 1u);
    EXPECT_EQ(Hidden, 1);
    // Word-wrapped into a tall cell every hit is visible, on different lines.
    const TRect Tall{0, 0, Extent(Text, 10), 190};
    const std::vector<TRect> Rects = Highlight(Tall, 0, Text, taLeftJustify, true, u"key", Hidden);
    ASSERT_EQ(Rects.size(), 2u);
    EXPECT_EQ(Hidden, 0);
    EXPECT_GT(Rects[1].Top, Rects[0].Top);
    EXPECT_EQ(Rects[1].Left, 0) << "the last word starts its own line";
    // A cell of one line shows only the first.
    const TRect Low{0, 0, Extent(Text, 10), 10};
    Highlight(Low, 0, Text, taLeftJustify, true, u"key", Hidden);
    EXPECT_EQ(Hidden, 1);
}

// The character widths come from the whole text, so a hit far along a long single line is placed
// by the text's real extent instead of a width cut off at some length.
TEST_F(HighlightTextMatchesTest, HitsFarAlongALongLineArePlacedByTheWholeText) {
    const String Text = String(2500, u'W') + u" key";
    ASSERT_GT(Extent(Text, 2500), 10000);
    int Hidden = -1;
    const std::vector<TRect> Rects = Highlight(TRect{0, 0, 1 << 20, 30}, 0, Text, taLeftJustify, false, u"key", Hidden);
    ASSERT_EQ(Rects.size(), 1u);
    EXPECT_EQ(Rects[0].Left, Extent(Text, 2501));
    EXPECT_EQ(Hidden, 0);
}

struct THighlightPlaceCase {
    TAlignment Alignment;
    bool WordWrap;
    const char* What;
};

constexpr THighlightPlaceCase HighlightPlaceCases[] = {
    {taLeftJustify, false, "left, single line"}, {taRightJustify, false, "right, single line"},
    {taCenter, false, "centred, single line"},   {taLeftJustify, true, "left, wrapped"},
    {taRightJustify, true, "right, wrapped"},    {taCenter, true, "centred, wrapped"},
};

// Vertical centring measured the text with word-break whatever the cell's wrapping, so a single
// line wider than its cell counted as two and its hit was drawn half a line up, above the text.
// The cell painter (WriteTextInRect) writes the text centred vertically with a margin; the
// highlight must cover the pixels of the hit. In a fixed-pitch font a copy of the text with other
// letters in the hit's place moves nothing else, so the pixels in which the two copies differ are
// the hit's.
TEST_F(HighlightTextMatchesTest, TheHighlightCoversTheHitWhereTheCellPainterWroteIt) {
    C->Font()->SetName(u"DejaVu Sans Mono");
    C->Font()->SetSize(10);
    const int Cw = C->TextWidth(u"W");
    ASSERT_EQ(C->TextWidth(u"ky m."), 5 * Cw) << "a fixed-pitch font";
    const String Text = u"aaaa bbb key ccc dddd";
    const String Other = u"aaaa bbb zzz ccc dddd";
    const int LineHeight = C->TextHeight(u"Wg");
    // Narrower than the line (21 characters), wider than "aaaa bbb key " (13): two lines wrapped.
    const TRect Cell{20, 20, 20 + 15 * Cw, 20 + 4 * LineHeight};
    const int Margin = 2;
    TOwned<TBitmap> Copy = MakeBitmap(400, 200);
    Copy->Canvas()->Font()->Assign(C->Font());
    for (const THighlightPlaceCase& Case : HighlightPlaceCases) {
        SCOPED_TRACE(Case.What);
        for (TCanvas* Canvas : {C, Copy->Canvas()}) {
            Canvas->Brush()->SetColor(clWhite);
            Canvas->FillRect(TRect{0, 0, 400, 200});
            WriteTextInRect(*Canvas, Cell, true, Margin, 0, Canvas == C ? Text : Other, Case.Alignment, tlCenter,
                            Case.WordWrap, false, 0, 0, false, !Case.WordWrap);
        }
        TRect Ink{400, 200, 0, 0};
        for (int Y = 0; Y < 200; ++Y) {
            for (int X = 0; X < 400; ++X) {
                if (Px(*Bmp, X, Y) != Px(*Copy, X, Y)) {
                    Ink = TRect{std::min(Ink.Left, X), std::min(Ink.Top, Y), std::max(Ink.Right, X + 1),
                                std::max(Ink.Bottom, Y + 1)};
                }
            }
        }
        ASSERT_LT(Ink.Left, Ink.Right) << "the hit was written";

        C->StartRecording();
        int Hidden = -1;
        HighlightTextMatches(*C, Cell, Margin, 0, Text, Case.Alignment, true, Case.WordWrap, u"key", false, false,
                             false, clYellow, Hidden);
        std::vector<TRect> Rects;
        for (const TCanvasCall& Call : C->StopRecording()) {
            if (Call.Name == u"TextRect") {
                Rects.push_back(
                    {Call.Args[4], Call.Args[5], Call.Args[4] + C->TextWidth(Call.Text), Call.Args[5] + LineHeight});
            }
        }
        ASSERT_EQ(Rects.size(), 1u);
        EXPECT_EQ(Hidden, 0);
        const TRect& R = Rects[0];
        EXPECT_LE(R.Left, Ink.Left);
        EXPECT_LE(R.Top, Ink.Top);
        EXPECT_GE(R.Right, Ink.Right);
        EXPECT_GE(R.Bottom, Ink.Bottom);
        EXPECT_GE(R.Top, Cell.Top) << "inside the cell";
        EXPECT_LE(R.Bottom, Cell.Bottom);
    }
}

TEST_F(HighlightTextMatchesTest, BeginsWithPaintsNothingForALaterHit) {
    int Hidden = -1;
    EXPECT_TRUE(Highlight(TRect{0, 0, 300, 30}, 0, u"the key", taLeftJustify, false, u"key", Hidden, true).empty());
    EXPECT_EQ(Hidden, 0);
}

TEST_F(HighlightTextMatchesTest, RightToLeftTextMirrorsSegmentsWithinTheLine) {
    const String Text = u"\u05D0\u05D1 ab \u05D2";
    const int LineWidth = Extent(Text, -1);
    int Hidden = 0;
    const std::vector<TRect> Rects = Highlight(TRect{0, 0, 300, 30}, 2, Text, taLeftJustify, false, u"ab", Hidden);
    ASSERT_EQ(Rects.size(), 1u);
    // right = alignment offset + cell left + line width - x, left = right - hit width
    const int X = Extent(Text, 3);
    const int HitWidth = Extent(Text, 5) - X;
    EXPECT_EQ(Rects[0].Left, 2 + LineWidth - X - HitWidth);
}

} // namespace
} // namespace kx::test
