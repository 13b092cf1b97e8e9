#include "GraphicsTestSupport.h"

#include "platform/rtl/Unicode.h"

#include <vector>

namespace kx::test {
namespace {

class CanvasDrawTextTest : public GraphicsTest {
protected:
    void SetUp() override {
        Bmp = MakeBitmap(200, 100);
        C = Bmp->Canvas();
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetColor(clBlack);
    }

    // The columns and rows that hold ink inside R.
    TRect InkBox(const TRect& R) {
        TRect Box{R.Right, R.Bottom, R.Left, R.Top};
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            for (int X = R.Left; X < R.Right; ++X) {
                if (Px(*Bmp, X, Y) != ColorToRGB(clWhite)) {
                    Box = {std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X + 1),
                           std::max(Box.Bottom, Y + 1)};
                }
            }
        }
        return Box;
    }

    TOwned<TBitmap> Bmp;
    TCanvas* C = nullptr;
};

struct PlaceCase {
    unsigned Format;
    const char* What;
    int Where; // 0 left third, 1 middle, 2 right third (horizontal); for vertical cases rows
    bool Vertical;
};

constexpr PlaceCase PlaceCases[] = {
    {DT_LEFT | DT_SINGLELINE, "left", 0, false},
    {DT_CENTER | DT_SINGLELINE, "centre", 1, false},
    {DT_RIGHT | DT_SINGLELINE, "right", 2, false},
    {DT_SINGLELINE | DT_TOP, "top", 0, true},
    {DT_SINGLELINE | DT_VCENTER, "vertical centre", 1, true},
    {DT_SINGLELINE | DT_BOTTOM, "bottom", 2, true},
};

// A font height past 46,340 overflowed the text layout's whole-number products (the height times
// itself, the height in layout units), from 2,097,152 text measured a negative height, and a size
// whose height passed the int range became a height of 1. A height set or sized past the tallest
// font a glyph image can show is taken as it, of its sign, and text lays out and draws.
TEST_F(CanvasDrawTextTest, AFontHeightPastTheTallestIsTakenAsTheTallest) {
    const struct {
        const char* What;
        bool BySize;
        int Value;
        int Height;
    } Cases[] = {
        {"46,341", false, 46341, MaxFontHeight},
        {"2,097,152", false, 2097152, MaxFontHeight},
        {"2^31-1", false, 2147483647, MaxFontHeight},
        {"-100,000", false, -100000, -MaxFontHeight},
        {"-2^31", false, -2147483647 - 1, -MaxFontHeight},
        {"the tallest", false, -MaxFontHeight, -MaxFontHeight},
        {"size 1,000,000", true, 1000000, -MaxFontHeight},
        {"size 2^31-1", true, 2147483647, -MaxFontHeight},
        {"size -2^31", true, -2147483647 - 1, MaxFontHeight},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        C->Font()->SetHeight(-11);
        if (Case.BySize) {
            C->Font()->SetSize(Case.Value);
        } else {
            C->Font()->SetHeight(Case.Value);
        }
        EXPECT_EQ(C->Font()->Height(), Case.Height);
        // A cell height is the text's height; an em height gives a taller text.
        const int Text = C->TextHeight(u"Wg");
        EXPECT_GE(Text, MaxFontHeight * 9 / 10);
        EXPECT_LE(Text, MaxFontHeight * 3 / 2);
        EXPECT_GT(C->TextWidth(u"Wg"), MaxFontHeight / 2);
        EXPECT_NO_THROW(C->TextOut(0, -Text / 2, u"Wg"));
    }
}

TEST_F(CanvasDrawTextTest, AlignmentFlagsPlaceTheTextInTheRectangle) {
    const TRect Cell{0, 0, 180, 90};
    for (const PlaceCase& Case : PlaceCases) {
        SCOPED_TRACE(Case.What);
        C->Brush()->SetColor(clWhite);
        C->FillRect(TRect{0, 0, 200, 100});
        C->Brush()->SetStyle(bsClear);
        TRect R = Cell;
        DrawText(C->Handle(), u"Text", R, Case.Format);
        const TRect Ink = InkBox(Cell);
        ASSERT_FALSE(Ink.IsEmpty());
        const int Centre = Case.Vertical ? (Ink.Top + Ink.Bottom) / 2 : (Ink.Left + Ink.Right) / 2;
        const int Third = (Case.Vertical ? Cell.Height() : Cell.Width()) / 3;
        EXPECT_GE(Centre, Case.Where * Third);
        EXPECT_LT(Centre, (Case.Where + 1) * Third);
    }
}

TEST_F(CanvasDrawTextTest, CalcRectMeasuresWithoutDrawing) {
    const int LineHeight = C->TextHeight(u"A");
    TRect One{10, 10, 60, 20};
    const int H = DrawText(C->Handle(), u"A fairly long line of words", One, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(H, LineHeight);
    EXPECT_EQ(One.Right - One.Left, C->TextWidth(u"A fairly long line of words"));
    EXPECT_EQ(One.Bottom, 10 + LineHeight);
    EXPECT_EQ(CountOther(*Bmp, TRect{0, 0, 200, 100}, clWhite), 0);

    // Word breaking in a narrow rectangle gives several lines, each no wider than the rectangle.
    TRect Narrow{0, 0, 60, 0};
    const int Lines =
        DrawText(C->Handle(), u"one two three four five six", Narrow, DT_CALCRECT | DT_WORDBREAK) / LineHeight;
    EXPECT_GE(Lines, 3);
    EXPECT_LE(Narrow.Right, 60);
    TRect Breaks{0, 0, 200, 0};
    EXPECT_EQ(DrawText(C->Handle(), u"a\r\nb\nc", Breaks, DT_CALCRECT), 3 * LineHeight);
    TRect Single{0, 0, 200, 0};
    EXPECT_EQ(DrawText(C->Handle(), u"a\r\nb\nc", Single, DT_CALCRECT | DT_SINGLELINE), LineHeight);
}

TEST_F(CanvasDrawTextTest, WordBreakDrawsTheLinesItMeasured) {
    const TRect Cell{0, 0, 60, 100};
    TRect Calc = Cell;
    const int Height = DrawText(C->Handle(), u"one two three four five six", Calc, DT_CALCRECT | DT_WORDBREAK);
    TRect R = Cell;
    DrawText(C->Handle(), u"one two three four five six", R, DT_WORDBREAK);
    const TRect Ink = InkBox(Cell);
    EXPECT_LE(Ink.Bottom, Height);
    EXPECT_GT(Ink.Bottom, Height - C->TextHeight(u"A"));
    EXPECT_LE(Ink.Right, 60);
}

// A hint or a cell sized by DT_CALCRECT is drawn in that size: the text must wrap the same way
// there, with every line inside the width it was wrapped to.
TEST_F(CanvasDrawTextTest, AWrappedTextFitsTheRectangleItWasMeasuredFor) {
    const String Text = u"Hint of a data cell: the whole text of a cell too narrow for it, wrapped to the "
                        u"width of the hint window; Подсказка ячейки данных переносится по словам.";
    for (int Width = 80; Width <= 320; Width += 7) {
        SCOPED_TRACE(Width);
        TRect Calc{0, 0, Width, 0};
        const int Height = DrawText(C->Handle(), Text, Calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_LE(Calc.Width(), Width);
        TRect Again{0, 0, Calc.Width(), 0};
        EXPECT_EQ(DrawText(C->Handle(), Text, Again, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX), Height);
        EXPECT_EQ(Again.Width(), Calc.Width());
    }
}

TEST_F(CanvasDrawTextTest, EllipsisShortensToTheRectangle) {
    const String Long = u"A rather long caption that cannot fit";
    struct EllipsisCase {
        unsigned Flag;
        const char* What;
    };
    const EllipsisCase Cases[] = {{DT_END_ELLIPSIS, "end"}, {DT_WORD_ELLIPSIS, "word"}, {DT_PATH_ELLIPSIS, "path"}};
    for (const EllipsisCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        C->StartRecording();
        TRect R{0, 0, 80, 20};
        DrawText(C->Handle(), Long, R, DT_SINGLELINE | Case.Flag);
        C->StopRecording();
        TRect Measure{0, 0, 80, 20};
        DrawText(C->Handle(), Long, Measure, DT_SINGLELINE | DT_CALCRECT | Case.Flag);
        EXPECT_LE(Measure.Width(), 80);
        EXPECT_LT(Measure.Width(), C->TextWidth(Long));
    }
    TRect Path{0, 0, 120, 20};
    DrawText(C->Handle(), u"C:\\Program Files\\Kestrix\\Data\\SMS.INI", Path,
             DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(Path.Width(), 120);
}

TEST_F(CanvasDrawTextTest, PrefixMarksAreRemovedUnlessNoPrefix) {
    TRect A{0, 0, 200, 20}, B{0, 0, 200, 20}, Plain{0, 0, 200, 20};
    DrawText(C->Handle(), u"&Save", A, DT_CALCRECT | DT_SINGLELINE);
    DrawText(C->Handle(), u"Save", Plain, DT_CALCRECT | DT_SINGLELINE);
    DrawText(C->Handle(), u"&Save", B, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(A.Width(), Plain.Width());
    EXPECT_GT(B.Width(), Plain.Width());
    TRect Amp{0, 0, 200, 20}, One{0, 0, 200, 20};
    DrawText(C->Handle(), u"a&&b", Amp, DT_CALCRECT | DT_SINGLELINE);
    DrawText(C->Handle(), u"a&b", One, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(Amp.Width(), One.Width());
}

TEST_F(CanvasDrawTextTest, MarginsAndClippingKeepTextInside) {
    TDrawTextParams Params;
    Params.iLeftMargin = 30;
    TRect R{0, 0, 100, 20};
    DrawTextEx(C->Handle(), u"Margin", -1, R, DT_SINGLELINE, &Params);
    const TRect Ink = InkBox(TRect{0, 0, 200, 100});
    EXPECT_GE(Ink.Left, 30);
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect{0, 0, 200, 100});
    C->Brush()->SetStyle(bsClear);
    TRect Small{0, 0, 15, 8};
    DrawText(C->Handle(), u"Clipped away", Small, DT_SINGLELINE);
    EXPECT_EQ(CountOther(*Bmp, TRect{15, 0, 200, 100}, clWhite), 0);
    EXPECT_EQ(CountOther(*Bmp, TRect{0, 8, 200, 100}, clWhite), 0);
}

// Text used to be hinted only slightly, so a glyph's advance could end between pixels and a line
// of text was not the sum of its letters ("Normal" showed a gap after the "m"). With full hinting
// each advance is a whole number of pixels, so a string repeated N times is exactly N times wider.
TEST_F(CanvasDrawTextTest, AdvancesFallOnWholePixels) {
    struct FontCase {
        int Size;
        bool Bold;
    };
    const char16_t* const Strings[] = {u"m", u"Normal", u"W.i", u"Сохранить"};
    for (const FontCase Font : {FontCase{8, false}, FontCase{8, true}, FontCase{11, false}}) {
        C->Font()->SetSize(Font.Size);
        C->Font()->SetStyle(Font.Bold ? TFontStyles{fsBold} : TFontStyles{});
        for (const char16_t* Text : Strings) {
            SCOPED_TRACE(testing::Message() << Font.Size << (Font.Bold ? " bold " : " ") << Utf16ToUtf8(Text));
            String Repeated;
            for (int I = 0; I < 10; ++I) {
                Repeated += Text;
            }
            EXPECT_EQ(C->TextWidth(Repeated), 10 * C->TextWidth(Text));
        }
    }
}

// A mnemonic underline used to be Pango's own, which can fall between two pixel rows and show as
// two grey rows; it is one whole row in the text colour, across the marked letter only.
TEST_F(CanvasDrawTextTest, MnemonicUnderlineIsOneWholeRowInTheTextColour) {
    for (const int Size : {8, 10, 12}) {
        SCOPED_TRACE(Size);
        C->Brush()->SetColor(clWhite);
        C->FillRect(TRect{0, 0, 200, 100});
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetSize(Size);
        TRect R{10, 10, 190, 90};
        DrawText(C->Handle(), u"&Hit", R, DT_SINGLELINE);
        const int Letter = C->TextWidth(u"H");
        const TRect Cell{10, 10, 10 + C->TextWidth(u"Hit"), 10 + C->TextHeight(u"Hit")};
        // Glyphs keep a side bearing inside their advance; only the underline spans all of it.
        std::vector<int> FullRows;
        for (int Y = Cell.Top; Y < Cell.Bottom; ++Y) {
            bool Full = true;
            for (int X = Cell.Left; X < Cell.Left + Letter; ++X) {
                Full = Full && Px(*Bmp, X, Y) == ColorToRGB(clBlack);
            }
            if (Full) {
                FullRows.push_back(Y);
            }
        }
        ASSERT_EQ(FullRows.size(), 1u);
        const int Row = FullRows.front();
        EXPECT_EQ(CountOther(*Bmp, TRect{0, Row + 1, 200, 100}, clWhite), 0) << "nothing under the underline";
        EXPECT_EQ(CountOther(*Bmp, TRect{Cell.Left + Letter, Row, 200, Row + 1}, clWhite), 0)
            << "the other letters are not underlined";
    }
}

struct ExtentCase {
    const char* What;
    String Text;
    std::size_t PairAt; // first unit of a surrogate pair, or npos
};

bool SecondOfPair(const ExtentCase& Case, std::size_t I) {
    return Case.PairAt != String::npos && I == Case.PairAt + 1;
}

TEST_F(CanvasDrawTextTest, TextExtentExPointGivesCumulativeExtentsAndFitsInUtf16Units) {
    const ExtentCase Cases[] = {
        {"ASCII", u"Fit this", String::npos},
        {"Cyrillic", u"Ёлка и ж", String::npos},
        {"surrogate pair", u"a\U0001D400bc", 1},
    };
    C->Font()->SetHeight(-13);
    for (const ExtentCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        std::vector<int> Dx;
        int Fit = -1;
        TSize Size;
        ASSERT_TRUE(GetTextExtentExPoint(C->Handle(), Case.Text, -1, 10000, &Fit, &Dx, Size));
        ASSERT_EQ(Dx.size(), Case.Text.size());
        EXPECT_EQ(Fit, static_cast<int>(Case.Text.size()));
        EXPECT_EQ(Size, C->TextExtent(Case.Text));
        EXPECT_EQ(Dx.back(), Size.cx);
        for (std::size_t I = 0; I < Dx.size(); ++I) {
            if (SecondOfPair(Case, I)) {
                EXPECT_EQ(Dx[I], Dx[I - 1]) << "the pair's width counts at its first unit";
            } else {
                EXPECT_GT(Dx[I], I > 0 ? Dx[I - 1] : 0) << "unit " << I;
            }
        }
        // A limit just below a unit's extent fits the units before it; reaching it fits that
        // unit (and the second half of a pair with the first).
        for (std::size_t I = 0; I < Dx.size(); ++I) {
            if (SecondOfPair(Case, I)) {
                continue;
            }
            const std::size_t Whole = I == Case.PairAt ? I + 2 : I + 1;
            GetTextExtentExPoint(C->Handle(), Case.Text, -1, Dx[I] - 1, &Fit, nullptr, Size);
            EXPECT_EQ(Fit, static_cast<int>(I)) << "limit below unit " << I;
            GetTextExtentExPoint(C->Handle(), Case.Text, -1, Dx[I], &Fit, nullptr, Size);
            EXPECT_EQ(Fit, static_cast<int>(Whole)) << "limit at unit " << I;
        }
    }
}

TEST_F(CanvasDrawTextTest, TextExtentExPointMeasuresOnlyCountUnits) {
    std::vector<int> All, Two;
    TSize Size;
    GetTextExtentExPoint(C->Handle(), u"Hello", -1, 0, nullptr, &All, Size);
    GetTextExtentExPoint(C->Handle(), u"Hello", 2, 0, nullptr, &Two, Size);
    ASSERT_EQ(Two.size(), 2u);
    EXPECT_EQ(Two[1], All[1]);
    EXPECT_EQ(Size.cx, All[1]);
    int Fit = -1;
    GetTextExtentExPoint(C->Handle(), u"", -1, 100, &Fit, &All, Size);
    EXPECT_EQ(Fit, 0);
    EXPECT_TRUE(All.empty());
    EXPECT_EQ(Size.cx, 0);
}

} // namespace
} // namespace kx::test
