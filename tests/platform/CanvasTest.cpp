#include "GraphicsTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {
namespace {

class CanvasTest : public GraphicsTest {
protected:
    void SetUp() override {
        Bmp = MakeBitmap(40, 30);
        C = Bmp->Canvas();
    }
    TOwned<TBitmap> Bmp;
    TCanvas* C = nullptr;
};

TEST_F(CanvasTest, RectangleExcludesRightAndBottomEdges) {
    C->Brush()->SetColor(clRed);
    C->Pen()->SetColor(clBlue);
    C->Rectangle(5, 5, 15, 10);
    EXPECT_EQ(Px(*Bmp, 5, 5), ColorToRGB(clBlue));
    EXPECT_EQ(Px(*Bmp, 14, 9), ColorToRGB(clBlue));
    EXPECT_EQ(Px(*Bmp, 15, 9), ColorToRGB(clWhite));
    EXPECT_EQ(Px(*Bmp, 14, 10), ColorToRGB(clWhite));
    EXPECT_EQ(Px(*Bmp, 6, 6), ColorToRGB(clRed));
    EXPECT_EQ(CountOther(*Bmp, TRect{6, 6, 14, 9}, clRed), 0);
}

TEST_F(CanvasTest, LineToLeavesOutTheEndPointAndMovesThePen) {
    C->Pen()->SetColor(clBlack);
    C->MoveTo(2, 3);
    C->LineTo(12, 3);
    EXPECT_EQ(Px(*Bmp, 2, 3), ColorToRGB(clBlack));
    EXPECT_EQ(Px(*Bmp, 11, 3), ColorToRGB(clBlack));
    EXPECT_EQ(Px(*Bmp, 12, 3), ColorToRGB(clWhite));
    EXPECT_EQ(C->PenPos(), (TPoint{12, 3}));
    C->LineTo(12, 13); // a diagonal-free vertical continues from the pen position
    EXPECT_EQ(Px(*Bmp, 12, 3), ColorToRGB(clBlack));
    EXPECT_EQ(Px(*Bmp, 12, 12), ColorToRGB(clBlack));
    EXPECT_EQ(Px(*Bmp, 12, 13), ColorToRGB(clWhite));
}

// The pixels of a 1-pixel polyline as Bresenham's walk visits them, step by step, each with its
// index from the first point (the dash phase); the end point is left out.
std::vector<std::pair<TPoint, long long>> WalkedPixels(const std::vector<TPoint>& Points) {
    std::vector<std::pair<TPoint, long long>> Result;
    long long Index = 0;
    for (std::size_t I = 0; I + 1 < Points.size(); ++I) {
        const long long X2 = Points[I + 1].X, Y2 = Points[I + 1].Y;
        const long long DX = std::llabs(X2 - Points[I].X), DY = -std::llabs(Y2 - Points[I].Y);
        const int SX = Points[I].X < X2 ? 1 : -1, SY = Points[I].Y < Y2 ? 1 : -1;
        long long Err = DX + DY, X = Points[I].X, Y = Points[I].Y;
        while (X != X2 || Y != Y2) {
            Result.push_back({TPoint{int(X), int(Y)}, Index++});
            const long long E2 = 2 * Err;
            if (E2 >= DY) {
                Err += DY;
                X += SX;
            }
            if (E2 <= DX) {
                Err += DX;
                Y += SY;
            }
        }
    }
    return Result;
}

// Whether pixel Index of a line is a dash (not a gap) of the pen style: the platform's patterns of
// pixels on, off, on, off... repeated from the line's first pixel.
bool DashOn(TPenStyle Style, long long Index) {
    const std::vector<int> Dashes = Style == psDot          ? std::vector<int>{3, 3}
                                    : Style == psDash       ? std::vector<int>{18, 6}
                                    : Style == psDashDot    ? std::vector<int>{9, 6, 3, 6}
                                    : Style == psDashDotDot ? std::vector<int>{9, 3, 3, 3, 3, 3}
                                    : Style == psAlternate  ? std::vector<int>{1, 1}
                                                            : std::vector<int>{};
    long long Period = 0;
    for (int D : Dashes) {
        Period += D;
    }
    long long Rest = Period > 0 ? Index % Period : 0;
    for (std::size_t I = 0; I < Dashes.size(); ++I) {
        if (Rest < Dashes[I]) {
            return I % 2 == 0;
        }
        Rest -= Dashes[I];
    }
    return true;
}

struct StyledLineCase {
    const char* What;
    std::vector<TPoint> Points;
};

// Lines and polylines reaching far out of a clipped canvas, in every octant and both directions,
// with every dash pattern: inside the clip each pixel is what the whole line's walk gives it (dash
// or gap by its index from the first point), outside nothing is touched.
TEST_F(CanvasTest, ClippedStyledLinesDrawWhatTheWholeLineDrawsInsideTheClip) {
    const std::vector<StyledLineCase> Cases = {
        {"horizontal, rightwards", {{-1003, 12}, {2000, 12}}},
        {"horizontal, leftwards", {{997, 13}, {-5, 13}}},
        {"vertical, down", {{17, -100001}, {17, 100000}}},
        {"vertical, up", {{18, 50000}, {18, -7}}},
        {"shallow", {{-2000, -300}, {2000, 400}}},
        {"shallow, leftwards and up", {{3001, 500}, {-1000, -200}}},
        {"steep", {{-300, -2000}, {400, 2000}}},
        {"steep, leftwards", {{420, -1999}, {-310, 2001}}},
        {"diagonal", {{-500, -500}, {500, 500}}},
        {"polyline in and out", {{-400, 5}, {20, 5}, {20, 900}, {-30, -40}, {60, 20}}},
        {"short, inside", {{12, 12}, {30, 20}}},
    };
    const TRect Clip{10, 8, 34, 26};
    for (const TPenStyle Style : {psSolid, psDot, psDash, psDashDot, psDashDotDot, psAlternate}) {
        for (const StyledLineCase& Case : Cases) {
            SCOPED_TRACE(std::string(Case.What) + ", style " + std::to_string(int(Style)));
            Bmp = MakeBitmap(40, 30);
            C = Bmp->Canvas();
            C->Pen()->SetColor(clBlack);
            C->Pen()->SetStyle(Style);
            SetBkMode(C->Handle(), OPAQUE);
            SetBkColor(C->Handle(), clYellow);
            IntersectClipRect(C->Handle(), Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
            C->Polyline(Case.Points);
            SelectClipRgn(C->Handle(), nullptr);
            auto Want = MakeBitmap(40, 30);
            for (const auto& [P, Index] : WalkedPixels(Case.Points)) {
                if (PtInRect(Clip, P)) {
                    Want->Canvas()->SetPixel(P.X, P.Y, DashOn(Style, Index) ? clBlack : clYellow);
                }
            }
            int Wrong = 0;
            for (int Y = 0; Y < 30; ++Y) {
                for (int X = 0; X < 40; ++X) {
                    Wrong += Px(*Bmp, X, Y) != Px(*Want, X, Y) ? 1 : 0;
                }
            }
            EXPECT_EQ(Wrong, 0);
        }
    }
}

// A line as long as 32-bit coordinates allow costs what its visible part costs, and its dashes
// still count from its first point.
TEST_F(CanvasTest, ALineAcrossTheWholeCoordinateRangeDrawsItsVisiblePart) {
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetStyle(psDot);
    SetBkMode(C->Handle(), TRANSPARENT);
    const int Top = -2000000000;
    C->MoveTo(5, Top);
    C->LineTo(5, 2000000000);
    int Wrong = 0;
    for (int Y = 0; Y < 30; ++Y) {
        const long long Index = static_cast<long long>(Y) - Top;
        const TColor Want = DashOn(psDot, Index) ? clBlack : clWhite;
        Wrong += Px(*Bmp, 5, Y) != ColorToRGB(Want) ? 1 : 0;
    }
    EXPECT_EQ(Wrong, 0);
    EXPECT_EQ(CountOther(*Bmp, TRect{6, 0, 40, 30}, clWhite), 0);
}

// Regression: a line was walked pixel by pixel from end to end with a 32-bit error term, so a line
// between points far beyond the canvas (a grid's stored title height of a thousand million pixels)
// overflowed and asked for gigabytes of pixels. What shows is drawn, the dash pattern keeping its
// phase, and the rest costs nothing.
TEST_F(CanvasTest, ALineFarBeyondTheCanvasDrawsWhatShowsAsAShortOneDoes) {
    struct LineCase {
        const char* What;
        TPenStyle Style;
        TPoint Far;  // the start far away
        TPoint Near; // a start near the canvas whose pattern is in the same phase where it shows
        TPoint End;
    };
    const LineCase Cases[] = {
        {"solid, left to right", psSolid, {-2000000000, 5}, {-3, 5}, {2000000000, 5}},
        {"dotted, bottom to top", psDot, {7, 1200000004}, {7, 34}, {7, -1}},
        {"dash-dot, right to left", psDashDot, {2099999996, 9}, {44, 9}, {-2100000000, 9}},
    };
    for (const LineCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TOwned<TBitmap> Far = MakeBitmap(40, 30);
        TOwned<TBitmap> Near = MakeBitmap(40, 30);
        for (auto [Bitmap, From] : {std::pair{Far.get(), Case.Far}, std::pair{Near.get(), Case.Near}}) {
            TCanvas* Canvas = Bitmap->Canvas();
            Canvas->Pen()->SetStyle(Case.Style);
            Canvas->Pen()->SetColor(clBlack);
            Canvas->MoveTo(From.X, From.Y);
            Canvas->LineTo(Case.End.X, Case.End.Y);
        }
        int Black = 0;
        for (int Y = 0; Y < 30; ++Y) {
            for (int X = 0; X < 40; ++X) {
                ASSERT_EQ(Px(*Far, X, Y), Px(*Near, X, Y)) << X << "," << Y;
                Black += Px(*Far, X, Y) == 0 ? 1 : 0;
            }
        }
        EXPECT_GT(Black, 0);
    }
}

TEST_F(CanvasTest, NotXorPenAndFocusRectRestoreWhatTheyCoverWhenRepeated) {
    C->Brush()->SetColor(clTeal);
    C->FillRect(TRect{0, 0, 20, 30});
    auto DrawFeedback = [&] {
        C->Pen()->SetMode(pmNotXor);
        C->Pen()->SetColor(clBlack);
        C->MoveTo(0, 10);
        C->LineTo(40, 10);
        C->DrawFocusRect(TRect{3, 3, 30, 25});
        PatBlt(C->Handle(), 30, 0, 5, 5, DSTINVERT);
    };
    DrawFeedback();
    EXPECT_EQ(Px(*Bmp, 5, 10), ColorToRGB(clTeal) ^ 0xFFFFFF);
    EXPECT_EQ(Px(*Bmp, 32, 2), 0u);
    DrawFeedback();
    EXPECT_EQ(CountOther(*Bmp, TRect{0, 0, 20, 30}, clTeal), 0);
    EXPECT_EQ(CountOther(*Bmp, TRect{20, 0, 40, 30}, clWhite), 0);
}

TEST_F(CanvasTest, ClipRegionKeepsOutsidePixelsUntouched) {
    // An L-shaped clip: everything painted afterwards stays inside it.
    TRegion L = TRegion::Combine(TRegion(TRect{0, 0, 10, 30}), TRegion(TRect{0, 20, 40, 30}), RGN_OR);
    C->SelectClipRegion(&L);
    C->Brush()->SetColor(clNavy);
    C->FillRect(TRect{0, 0, 40, 30});
    C->Font()->SetColor(clRed);
    C->TextOut(12, 5, u"Clipped text");
    C->Pen()->SetColor(clRed);
    C->MoveTo(0, 0);
    C->LineTo(40, 30);
    PatBlt(C->Handle(), 0, 0, 40, 30, DSTINVERT);
    HRGN Saved = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(C->Handle(), Saved), 1);
    EXPECT_EQ(*Saved, L);
    SelectClipRgn(C->Handle(), nullptr);
    EXPECT_EQ(GetClipRgn(C->Handle(), Saved), 0);
    DeleteObject(Saved);
    EXPECT_EQ(CountOther(*Bmp, TRect{10, 0, 40, 20}, clWhite), 0);
    EXPECT_EQ(Px(*Bmp, 5, 5), ColorToRGB(clNavy) ^ 0xFFFFFF);
}

TEST_F(CanvasTest, ClipGuardIntersectsAndRestores) {
    IntersectClipRect(C->Handle(), 0, 0, 20, 30);
    {
        TClipGuard Guard(*C, TRect{10, 0, 40, 10});
        EXPECT_EQ(C->ClipRect(), (TRect{10, 0, 20, 10}));
    }
    EXPECT_EQ(C->ClipRect(), (TRect{0, 0, 20, 30}));
    ExcludeClipRect(C->Handle(), 0, 0, 5, 5);
    EXPECT_EQ(C->Pixel(2, 2), static_cast<TColor>(CLR_INVALID));
}

TEST_F(CanvasTest, CyrillicTextMeasuresAndDrawsInDefaultFont) {
    EXPECT_EQ(C->Font()->Name(), u"Tahoma");
    EXPECT_EQ(C->Font()->Size(), 8);
    const String Text = u"Сохранить";
    EXPECT_GT(C->TextWidth(Text), 20);
    EXPECT_GT(C->TextHeight(Text), 8);
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(clBlack);
    C->TextOut(1, 1, Text);
    EXPECT_GT(CountOther(*Bmp, TRect{0, 0, 40, 30}, clWhite), 10);
    EXPECT_EQ(C->PenPos().X, 1 + C->TextWidth(Text));
}

// The application's own fonts are added to fontconfig in the background at start-up; the first
// font map must not be made before they are there, or "Tahoma" would fall back for the whole run.
TEST_F(CanvasTest, TheApplicationFontsAreInTheFirstFontMap) {
    if (!std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf")) {
        GTEST_SKIP() << "the application font folder holds no Tahoma on this machine";
    }
    const String Text = u"Редактор файла конфигурации";
    C->Font()->SetName(u"Tahoma");
    const int Tahoma = C->TextWidth(Text);
    C->Font()->SetName(u"No Such Font Anywhere"); // falls back like a missing Tahoma would
    EXPECT_NE(C->TextWidth(Text), Tahoma);
}

TEST_F(CanvasTest, BoldAndLargerFontsMeasureWider) {
    const String Text = u"Varnik";
    const int Plain = C->TextWidth(Text);
    C->Font()->SetStyle({fsBold});
    EXPECT_GE(C->TextWidth(Text), Plain);
    C->Font()->SetSize(16);
    EXPECT_GT(C->TextWidth(Text), Plain * 3 / 2);
    TTextMetric M;
    GetTextMetrics(C->Handle(), M);
    EXPECT_EQ(M.tmHeight, M.tmAscent + M.tmDescent);
    EXPECT_GT(M.tmAveCharWidth, 0);
}

TEST_F(CanvasTest, OpaqueTextFillsItsCellTransparentTextDoesNot) {
    C->Brush()->SetColor(clYellow);
    C->TextRect(TRect{0, 0, 40, 15}, 2, 1, u"x");
    EXPECT_EQ(Px(*Bmp, 39, 14), ColorToRGB(clYellow));
    SetBkMode(C->Handle(), TRANSPARENT);
    C->TextOut(2, 16, u"x");
    EXPECT_EQ(Px(*Bmp, 1, 16), ColorToRGB(clWhite));
}

// The GDI-style routines used to draw with the device context's state of the last Handle() call,
// so a font colour or clear brush chosen just before a direct call did not show: the text came out
// black on a white box. Every entry point now brings the state up to date itself.
TEST_F(CanvasTest, DirectDrawingCallsUseTheFontAndBrushJustChosen) {
    struct EntryCase {
        std::function<void(HDC)> Draw;
        const char* What;
    };
    const EntryCase Cases[] = {
        {[](HDC DC) {
             TRect R{0, 0, 40, 30};
             DrawText(DC, u"Wm", R, DT_SINGLELINE);
         },
         "DrawText"},
        {[](HDC DC) {
             TRect R{0, 0, 40, 30};
             TDrawTextParams Params;
             DrawTextEx(DC, u"Wm", -1, R, DT_SINGLELINE, &Params);
         },
         "DrawTextEx"},
        {[](HDC DC) { ExtTextOut(DC, 0, 0, 0, nullptr, u"Wm"); }, "ExtTextOut"},
        {[](HDC DC) { TextOut(DC, 0, 0, u"Wm"); }, "TextOut"},
    };
    for (const EntryCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        C->Brush()->SetColor(clBlue);
        C->FillRect(TRect{0, 0, 40, 30});
        C->Handle(); // the state now says: opaque, on blue, black text
        C->Font()->SetColor(clRed);
        C->Brush()->SetStyle(bsClear);
        Case.Draw(C);
        EXPECT_GT(CountOther(*Bmp, TRect{0, 0, 40, 30}, clBlue), 0);
        int Red = 0, Other = 0;
        for (int Y = 0; Y < 30; ++Y) {
            for (int X = 0; X < 40; ++X) {
                const TColorRef P = Px(*Bmp, X, Y);
                Red += P == ColorToRGB(clRed) ? 1 : 0;
                // Anti-aliased edges mix red into blue; black text or a box would show other colours.
                Other += P != ColorToRGB(clBlue) && GetGValue(P) != 0 ? 1 : 0;
            }
        }
        EXPECT_GT(Red, 0);
        EXPECT_EQ(Other, 0);
        C->Brush()->SetStyle(bsSolid);
    }
}

TEST_F(CanvasTest, RecordingLogsTextAndFillCalls) {
    C->StartRecording();
    C->Brush()->SetColor(clRed);
    C->FillRect(TRect{1, 2, 3, 4});
    C->TextOut(5, 6, u"abc");
    TRect R{0, 0, 40, 20};
    String Text = u"def";
    C->TextRect(R, Text, {TTextFormats::tfCenter});
    const std::vector<TCanvasCall> Calls = C->StopRecording();
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_EQ(Calls[0].ToString(), u"FillRect(1,2,3,4)");
    EXPECT_EQ(Calls[0].Color, clRed);
    EXPECT_EQ(Calls[1].ToString(), u"TextOut(5,6,\"abc\")");
    EXPECT_EQ(Calls[2].Name, u"TextRect");
    EXPECT_EQ(Calls[2].Text, u"def");
    EXPECT_FALSE(C->Recording());
}

TEST_F(CanvasTest, BlitRasterOperationsCombineBitwise) {
    auto Src = MakeBitmap(4, 4);
    Src->Canvas()->Brush()->SetColor(static_cast<TColor>(0x0F0F0F));
    Src->Canvas()->FillRect(TRect{0, 0, 4, 4});
    C->Brush()->SetColor(static_cast<TColor>(0x3C3C3C));
    C->FillRect(TRect{0, 0, 40, 30});
    struct RopCase {
        Cardinal Rop;
        TColorRef Expected;
        const char* What;
    };
    const RopCase Cases[] = {
        {SRCCOPY, 0x0F0F0F, "copy"},
        {SRCAND, 0x0C0C0C, "and"},
        {SRCPAINT, 0x3F3F3F, "or"},
        {SRCINVERT, 0x333333, "xor"},
        {NOTSRCCOPY, 0xF0F0F0, "not source"},
        {DSTINVERT, 0xC3C3C3, "not destination"},
        {PATINVERT, 0x000000, "pattern xor destination (brush is the destination colour)"},
    };
    int X = 0;
    for (const RopCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        BitBlt(C->Handle(), X, 0, 4, 4, Src->Canvas()->Handle(), 0, 0, Case.Rop);
        EXPECT_EQ(Px(*Bmp, X + 1, 1), Case.Expected);
        EXPECT_EQ(Px(*Bmp, X + 4, 4), 0x3C3C3Cu);
        X += 5;
    }
}

TEST_F(CanvasTest, TransparentAndAlphaBlitsKeepKeyedAndBlendPixels) {
    auto Src = MakeBitmap(4, 4);
    Src->Canvas()->Brush()->SetColor(clLime);
    Src->Canvas()->FillRect(TRect{0, 0, 2, 4});
    C->Brush()->SetColor(clBlack);
    C->FillRect(TRect{0, 0, 40, 30});
    TransparentBlt(C->Handle(), 0, 0, 8, 8, Src->Canvas()->Handle(), 0, 0, 4, 4, ColorToRGB(clWhite));
    EXPECT_EQ(Px(*Bmp, 1, 1), ColorToRGB(clLime));
    EXPECT_EQ(Px(*Bmp, 6, 6), ColorToRGB(clBlack));
    TBlendFunction Half;
    Half.SourceConstantAlpha = 128;
    AlphaBlend(C->Handle(), 10, 0, 4, 4, Src->Canvas()->Handle(), 0, 0, 4, 4, Half);
    const TColorRef Mixed = Px(*Bmp, 13, 1);
    EXPECT_NEAR(GetRValue(Mixed), 128, 2);
    EXPECT_NEAR(GetGValue(Mixed), 128, 2);
}

TEST_F(CanvasTest, HatchAndPatternBrushesTile) {
    C->Brush()->SetBitmap(AllocPatternBitmap(clWhite, clBlack));
    C->FillRect(TRect{0, 0, 8, 8});
    EXPECT_EQ(Px(*Bmp, 0, 0), ColorToRGB(clWhite));
    EXPECT_EQ(Px(*Bmp, 1, 0), ColorToRGB(clBlack));
    EXPECT_EQ(Px(*Bmp, 1, 1), ColorToRGB(clWhite));
    C->Brush()->SetBitmap(nullptr);
    C->Brush()->SetColor(clRed);
    C->Brush()->SetStyle(bsHorizontal);
    SetBkMode(C->Handle(), TRANSPARENT);
    C->FillRect(TRect{10, 0, 18, 8});
    EXPECT_EQ(Px(*Bmp, 12, 7), ColorToRGB(clRed));
    EXPECT_EQ(Px(*Bmp, 12, 3), ColorToRGB(clWhite));
}

} // namespace
} // namespace kx::test
