// CellTextBench.cpp: WriteTextInRect over a screen of 2,000 cells (40 rows of 50 cells, mixed
// alignments, every fourth cell with an end ellipsis) next to plain DrawText of the same texts
// in the same rectangles, in one run. One canvas and one font serve every cell, as a grid paints.
// The result is checked once: each cell must cost one drawing call (no extra measuring or
// clipping calls) and the two painters must put ink in the same number of cells.
#include "gridbase/ToolCtrlsKx.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kx {
namespace {

// Times two text painters that walk one fixed list of cells and draw on the same bitmap canvas.
// Both benchmarks fetch the screen through a function whose first call builds it and runs the
// check, before the timed loop starts, so a failed check throws instead of yielding a time. The
// font and brush colours are set once, at construction, and the painters and the ink count all
// depend on them.
constexpr int Cols = 50;
constexpr int Rows = 40;
constexpr int CellW = 38;
constexpr int CellH = 18;

struct TCellKx {
    TRect R;
    String Text;
    TAlignment Alignment;
    bool Ellipsis;
};

std::vector<TCellKx> MakeCells() {
    std::vector<TCellKx> Cells;
    const TAlignment Alignments[] = {taLeftJustify, taRightJustify, taCenter};
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Col = 0; Col < Cols; ++Col) {
            // The running index picks both text and alignment. Index 51 is row 1, column 1:
            // rectangle 38,18 to 76,36, left-aligned (51 % 3 = 0), with the long caption and
            // ellipsis (51 % 4 = 3). As 3 and 4 share no factor, every alignment meets both kinds
            // of text within 12 cells.
            const int I = Row * Cols + Col;
            const TRect R{Col * CellW, Row * CellH, Col * CellW + CellW, Row * CellH + CellH};
            const String Text = I % 4 == 3 ? u"Заголовок ячейки " + IntToStr(I) : IntToStr(I * 37);
            Cells.push_back({R, Text, Alignments[I % 3], I % 4 == 3});
        }
    }
    return Cells;
}

unsigned DrawTextFlags(const TCellKx& Cell) {
    const unsigned Align = Cell.Alignment == taRightJustify ? DT_RIGHT
                           : Cell.Alignment == taCenter     ? DT_CENTER
                                                            : DT_LEFT;
    // DT_VCENTER works only together with DT_SINGLELINE, so the two must stay paired.
    return Align | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | (Cell.Ellipsis ? DT_END_ELLIPSIS : 0);
}

struct TScreenKx {
    TOwnedPtr<TBitmap> Bitmap;
    std::vector<TCellKx> Cells = MakeCells();

    TScreenKx() : Bitmap(New<TBitmap>()) {
        InitGraphicsUnit();
        Bitmap->SetPixelFormat(pf24bit);
        Bitmap->SetSize(Cols * CellW, Rows * CellH);
        Bitmap->Canvas()->Font()->SetColor(clWindowText);
        // Must stay the colour that CellsWithInk takes as background; with another brush, filled
        // but textless cells would count as inked.
        Bitmap->Canvas()->Brush()->SetColor(clWindow);
    }

    void PaintWriteText() {
        TCanvas& C = *Bitmap->Canvas();
        for (const TCellKx& Cell : Cells) {
            WriteTextInRect(C, Cell.R, true, 2, 0, Cell.Text, Cell.Alignment, tlCenter, false, Cell.Ellipsis, 0, 0,
                            false, true);
        }
    }

    void PaintDrawText() {
        TCanvas& C = *Bitmap->Canvas();
        for (const TCellKx& Cell : Cells) {
            // DrawText puts down only the glyphs, so the fill is what removes ink left by the
            // painter before it; Check relies on this when it counts the second time.
            C.FillRect(Cell.R);
            TRect R = Cell.R;
            DrawText(&C, Cell.Text, R, DrawTextFlags(Cell));
        }
    }

    int CellsWithInk() {
        int N = 0;
        for (const TCellKx& Cell : Cells) {
            bool Ink = false;
            for (int Y = Cell.R.Top; Y < Cell.R.Bottom && !Ink; ++Y) {
                for (int X = Cell.R.Left; X < Cell.R.Right && !Ink; ++X) {
                    // Pixels hold real RGB values while clWindow is a system colour, hence the
                    // conversion. Both loops stop at the first differing pixel.
                    Ink = Bitmap->Canvas()->Pixel(X, Y) != static_cast<TColor>(ColorToRGB(clWindow));
                }
            }
            N += Ink ? 1 : 0;
        }
        return N;
    }

    void Check() {
        TCanvas& C = *Bitmap->Canvas();
        C.StartRecording();
        PaintWriteText();
        int TextCalls = 0;
        for (const TCanvasCall& Call : C.StopRecording()) {
            // With DT_CALCRECT, DrawText only computes a rectangle and draws nothing, so such
            // calls stay out of the count. The flags are read as the call's last argument.
            const bool Measuring = Call.Name == u"DrawText" && (Call.Args.back() & DT_CALCRECT);
            TextCalls += (Call.Name == u"TextRect" || Call.Name == u"DrawText") && !Measuring ? 1 : 0;
        }
        if (TextCalls != static_cast<int>(Cells.size())) {
            throw std::runtime_error("WriteTextInRect: not one text call per cell");
        }
        const int WriteInk = CellsWithInk();
        PaintDrawText();
        // Equal counts alone would let two blank screens pass as 0 and 0, so the count must also
        // reach all 2,000 cells.
        if (WriteInk != CellsWithInk() || WriteInk != static_cast<int>(Cells.size())) {
            throw std::runtime_error("the two painters disagree on the cells they wrote");
        }
    }
};

TScreenKx& Screen() {
    static TScreenKx S;
    // The static initializer runs the check once; if it throws, the static stays uninitialized and
    // the next call checks again.
    static const bool Checked = (S.Check(), true);
    (void)Checked;
    return S;
}

void BM_WriteTextInRectScreen(benchmark::State& State) {
    TScreenKx& S = Screen();
    for (auto _ : State) {
        S.PaintWriteText();
    }
    // Counts cells, not screens: 2,000 items per iteration.
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(S.Cells.size()));
}
BENCHMARK(BM_WriteTextInRectScreen)->Unit(benchmark::kMillisecond);

void BM_PlainDrawTextScreen(benchmark::State& State) {
    TScreenKx& S = Screen();
    for (auto _ : State) {
        S.PaintDrawText();
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(S.Cells.size()));
}
BENCHMARK(BM_PlainDrawTextScreen)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
