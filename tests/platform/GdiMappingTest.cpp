// Tests of the mapping modes and PolyPolyline: every drawing call goes through the mapping, a
// mirrored canvas puts rectangles, pictures and text at the mirrored pixels and lines at the
// mirrored points, and the changes are recorded.
#include "GraphicsTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <functional>

namespace kx::test {
namespace {

constexpr int W = 100;
constexpr int H = 60;

// The mirroring that right-to-left grids use: logical x runs from the right edge leftwards.
void Mirror(HDC DC) {
    SetMapMode(DC, MM_ANISOTROPIC);
    SetWindowOrgEx(DC, W, 0, nullptr);
    SetWindowExtEx(DC, -W, H, nullptr);
    SetViewportExtEx(DC, W, H, nullptr);
}

// Upside down, as a top-corner size grip copies its picture.
void Flip(HDC DC) {
    SetMapMode(DC, MM_ANISOTROPIC);
    SetWindowOrgEx(DC, 0, H, nullptr);
    SetWindowExtEx(DC, W, -H, nullptr);
    SetViewportExtEx(DC, W, H, nullptr);
}

class GdiMappingTest : public GraphicsTest {
protected:
    void SetUp() override {
        Plain = MakeBitmap(W, H);
        Mapped = MakeBitmap(W, H);
    }

    // Pixels of the device, whatever mapping the canvas has now.
    static TColorRef PixelRef(TBitmap& Bmp, int X, int Y) {
        const std::uint32_t P = Bmp.ScanLine(Y)[X];
        return ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16);
    }

    // Pixels that differ between Plain at (X, Y) and Mapped at the mirror image of (X + Shift, Y).
    int MirrorMismatches(int Shift) {
        int N = 0;
        for (int Y = 0; Y < H; ++Y) {
            for (int X = 0; X < W; ++X) {
                const int MX = W - 1 - X + Shift;
                const TColorRef Expected = (MX >= 0 && MX < W) ? PixelRef(*Plain, X, Y) : ColorToRGB(clWhite);
                if (MX >= 0 && MX < W && PixelRef(*Mapped, MX, Y) != Expected) {
                    ++N;
                }
            }
        }
        return N;
    }

    TOwned<TBitmap> Plain;
    TOwned<TBitmap> Mapped;
};

struct DrawCase {
    const char* What;
    std::function<void(TCanvas&)> Draw;
    int Shift; // device pixels the mirrored drawing lies right of the pixel mirror image
};

// A two-colour picture, so a mirrored copy is told apart from a plain one.
TOwned<TBitmap> TwoColourPicture() {
    TOwned<TBitmap> Pic(New<TBitmap>());
    Pic->SetPixelFormat(pf24bit);
    Pic->SetSize(8, 6);
    Pic->Canvas()->Brush()->SetColor(clRed);
    Pic->Canvas()->FillRect(TRect{0, 0, 3, 6});
    Pic->Canvas()->Brush()->SetColor(clBlue);
    Pic->Canvas()->FillRect(TRect{3, 0, 8, 6});
    return Pic;
}

TEST_F(GdiMappingTest, MirroredCanvasDrawsEveryCallAtTheMirroredPixels) {
    TOwned<TBitmap> Pic = TwoColourPicture();
    const DrawCase Cases[] = {
        {"FillRect",
         [](TCanvas& C) {
             C.Brush()->SetColor(clNavy);
             C.FillRect(TRect{10, 5, 30, 20});
         },
         0},
        {"Rectangle with pen and brush",
         [](TCanvas& C) {
             C.Pen()->SetColor(clRed);
             C.Brush()->SetColor(clLime);
             C.Rectangle(5, 5, 40, 25);
         },
         0},
        {"DrawEdge",
         [](TCanvas& C) {
             TRect R{20, 10, 50, 40};
             DrawEdge(C.Handle(), R, EDGE_RAISED, BF_RECT | BF_MIDDLE);
         },
         0},
        {"StretchDraw of a picture",
         [&](TCanvas& C) {
             C.StretchDraw(TRect{10, 10, 26, 22}, Pic.get());
         },
         0},
        {"PatBlt inverting", [](TCanvas& C) { PatBlt(C.Handle(), 3, 4, 17, 9, DSTINVERT); }, 0},
        {"TextOut",
         [](TCanvas& C) {
             C.Font()->SetColor(clBlack);
             C.Font()->SetHeight(-13);
             C.Brush()->SetStyle(bsClear);
             C.TextOut(8, 20, u"Mirror ЖЯ");
         },
         0},
        // Points map to the mirrored point, one pixel right of the mirror image of the pixel.
        {"Polyline",
         [](TCanvas& C) {
             C.Pen()->SetColor(clBlack);
             C.Polyline({{5, 5}, {40, 5}, {40, 30}, {60, 50}});
         },
         1},
        {"Polygon",
         [](TCanvas& C) {
             C.Pen()->SetColor(clMaroon);
             C.Brush()->SetColor(clYellow);
             C.Polygon({{10, 10}, {50, 15}, {20, 45}});
         },
         1},
    };
    for (const DrawCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        SetUp();
        Case.Draw(*Plain->Canvas());
        Mirror(Mapped->Canvas()->Handle());
        Case.Draw(*Mapped->Canvas());
        EXPECT_GT(CountOther(*Plain, TRect{0, 0, W, H}, clWhite), 0);
        EXPECT_EQ(MirrorMismatches(Case.Shift), 0);
    }
}

TEST_F(GdiMappingTest, MirroredGridLineShiftedByOneLandsOnTheMirroredCellEdge) {
    // A grid draws a cell's right line at Right - 1; mirrored it moves the line one pixel right,
    // which puts it on the mirrored cell's left column, inside the cell's fill.
    TCanvas& C = *Mapped->Canvas();
    Mirror(C.Handle());
    C.Brush()->SetColor(clAqua);
    C.FillRect(TRect{10, 0, 30, 20});
    C.Pen()->SetColor(clBlack);
    C.MoveTo(30, 0);
    C.LineTo(30, 20);
    SetMapMode(C.Handle(), MM_TEXT);
    SetWindowOrgEx(C.Handle(), 0, 0, nullptr);
    EXPECT_EQ(Px(*Mapped, W - 30, 5), ColorToRGB(clBlack));
    EXPECT_EQ(Px(*Mapped, W - 30 + 1, 5), ColorToRGB(clAqua));
    EXPECT_EQ(Px(*Mapped, W - 11, 5), ColorToRGB(clAqua));
    EXPECT_EQ(Px(*Mapped, W - 10, 5), ColorToRGB(clWhite));
    EXPECT_EQ(Px(*Mapped, W - 31, 5), ColorToRGB(clWhite));
}

TEST_F(GdiMappingTest, FlippedCanvasShowsAPictureUpsideDown) {
    TOwned<TBitmap> Pic(New<TBitmap>());
    Pic->SetPixelFormat(pf24bit);
    Pic->SetSize(W, H);
    Pic->Canvas()->Brush()->SetColor(clRed);
    Pic->Canvas()->FillRect(TRect{0, 0, W, 10});
    Pic->Canvas()->Brush()->SetColor(clBlue);
    Pic->Canvas()->FillRect(TRect{0, 10, W, H});
    TCanvas& C = *Mapped->Canvas();
    Flip(C.Handle());
    BitBlt(C.Handle(), 0, 0, W, H, Pic->Canvas()->Handle(), 0, 0, SRCCOPY);
    EXPECT_EQ(PixelRef(*Mapped, 5, H - 1), ColorToRGB(clRed));
    EXPECT_EQ(PixelRef(*Mapped, 5, H - 10), ColorToRGB(clRed));
    EXPECT_EQ(PixelRef(*Mapped, 5, H - 11), ColorToRGB(clBlue));
    EXPECT_EQ(PixelRef(*Mapped, 5, 0), ColorToRGB(clBlue));
    // A raster operation other than a copy goes pixel by pixel, flipped the same way.
    BitBlt(C.Handle(), 0, 0, W, H, Pic->Canvas()->Handle(), 0, 0, SRCINVERT);
    EXPECT_EQ(PixelRef(*Mapped, 5, H - 1), 0u);
    EXPECT_EQ(PixelRef(*Mapped, 5, 0), 0u);
}

struct MapCase {
    const char* What;
    int Mode;
    TPoint WindowOrg, ViewportOrg;
    TSize WindowExt, ViewportExt;
    TPoint Logical, Device;
};

constexpr MapCase MapCases[] = {
    {"plain", MM_TEXT, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {7, 9}, {7, 9}},
    {"window origin moves the drawing up and left", MM_TEXT, {5, 3}, {0, 0}, {1, 1}, {1, 1}, {7, 9}, {2, 6}},
    {"viewport origin moves it down and right", MM_TEXT, {0, 0}, {10, 20}, {1, 1}, {1, 1}, {7, 9}, {17, 29}},
    {"extents are ignored in MM_TEXT", MM_TEXT, {0, 0}, {0, 0}, {2, 2}, {6, 6}, {7, 9}, {7, 9}},
    {"anisotropic doubles x and triples y", MM_ANISOTROPIC, {0, 0}, {0, 0}, {1, 1}, {2, 3}, {7, 9}, {14, 27}},
    {"mirrored", MM_ANISOTROPIC, {W, 0}, {0, 0}, {-W, H}, {W, H}, {7, 9}, {W - 7, 9}},
    {"flipped", MM_ANISOTROPIC, {0, H}, {0, 0}, {W, -H}, {W, H}, {7, 9}, {7, H - 9}},
    {"halved around a moved origin", MM_ANISOTROPIC, {10, 10}, {4, 4}, {2, 2}, {1, 1}, {30, 20}, {14, 9}},
};

TEST_F(GdiMappingTest, LPtoDPAndDPtoLPFollowTheMappingBothWays) {
    for (const MapCase& Case : MapCases) {
        SCOPED_TRACE(Case.What);
        SetUp();
        HDC DC = Mapped->Canvas()->Handle();
        SetMapMode(DC, Case.Mode);
        SetWindowOrgEx(DC, Case.WindowOrg.X, Case.WindowOrg.Y, nullptr);
        SetViewportOrgEx(DC, Case.ViewportOrg.X, Case.ViewportOrg.Y, nullptr);
        SetWindowExtEx(DC, Case.WindowExt.cx, Case.WindowExt.cy, nullptr);
        SetViewportExtEx(DC, Case.ViewportExt.cx, Case.ViewportExt.cy, nullptr);
        TPoint P[1] = {Case.Logical};
        ASSERT_TRUE(LPtoDP(DC, P, 1));
        EXPECT_EQ(P[0], Case.Device);
        ASSERT_TRUE(DPtoLP(DC, P, 1));
        EXPECT_EQ(P[0], Case.Logical);
        // The pixel drawn at the logical point is the one at the device point.
        Mapped->Canvas()->SetPixel(Case.Logical.X, Case.Logical.Y, clRed);
        EXPECT_EQ(PixelRef(*Mapped, Case.Device.X, Case.Device.Y), ColorToRGB(clRed));
        EXPECT_EQ(Mapped->Canvas()->Pixel(Case.Logical.X, Case.Logical.Y), clRed);
    }
}

TEST_F(GdiMappingTest, ModeAndExtentRulesAndRefusedValues) {
    HDC DC = Mapped->Canvas()->Handle();
    EXPECT_EQ(SetMapMode(DC, 3), 0); // a mode this platform does not have
    EXPECT_EQ(SetMapMode(DC, MM_ANISOTROPIC), MM_TEXT);
    TSize Old;
    EXPECT_TRUE(SetWindowExtEx(DC, 4, 2, &Old));
    EXPECT_EQ(Old, (TSize{1, 1}));
    EXPECT_FALSE(SetViewportExtEx(DC, 0, 5, nullptr));
    EXPECT_FALSE(SetWindowExtEx(DC, 3, 0, &Old));
    EXPECT_EQ(Old, (TSize{4, 2}));
    EXPECT_EQ(Mapped->Canvas()->Mapping().WindowExt, (TSize{4, 2}));
    TPoint OldOrg;
    EXPECT_TRUE(SetViewportOrgEx(DC, 8, 9, &OldOrg));
    EXPECT_EQ(OldOrg, (TPoint{0, 0}));
    // Back to MM_TEXT: one to one again, the origins kept.
    EXPECT_EQ(SetMapMode(DC, MM_TEXT), MM_ANISOTROPIC);
    EXPECT_EQ(Mapped->Canvas()->Mapping().WindowExt, (TSize{1, 1}));
    EXPECT_TRUE(SetWindowExtEx(DC, 5, 5, nullptr));
    TPoint P[1] = {{1, 1}};
    LPtoDP(DC, P, 1);
    EXPECT_EQ(P[0], (TPoint{9, 10}));
    // A new surface starts plain.
    Mapped->SetSize(W + 1, H);
    EXPECT_TRUE(Mapped->Canvas()->Mapping().IsDefault());
}

TEST_F(GdiMappingTest, ClipRectanglesAreLogicalAndRegionsDevicePixels) {
    TCanvas& C = *Mapped->Canvas();
    Mirror(C.Handle());
    IntersectClipRect(C.Handle(), 0, 0, 20, H);
    EXPECT_EQ(C.ClipRect(), (TRect{0, 0, 20, H}));
    EXPECT_EQ(C.ClipRegion().BoundsRect(), (TRect{W - 20, 0, W, H}));
    C.Brush()->SetColor(clRed);
    C.FillRect(TRect{0, 0, W, H});
    EXPECT_EQ(PixelRef(*Mapped, W - 1, 5), ColorToRGB(clRed));
    EXPECT_EQ(PixelRef(*Mapped, W - 20, 5), ColorToRGB(clRed));
    EXPECT_EQ(PixelRef(*Mapped, W - 21, 5), ColorToRGB(clWhite));
}

TEST_F(GdiMappingTest, RecordingCanvasRecordsTheMappingCalls) {
    TCanvas& C = *Mapped->Canvas();
    C.StartRecording();
    Mirror(C.Handle());
    SetViewportOrgEx(C.Handle(), 2, 3, nullptr);
    std::vector<String> Calls;
    for (const TCanvasCall& Call : C.StopRecording()) {
        Calls.push_back(Call.ToString());
    }
    const std::vector<String> Expected = {u"SetMapMode(8)", u"SetWindowOrgEx(100,0)", u"SetWindowExtEx(-100,60)",
                                          u"SetViewportExtEx(100,60)", u"SetViewportOrgEx(2,3)"};
    EXPECT_EQ(Calls, Expected);
}

TEST_F(GdiMappingTest, PolyPolylineDrawsSeparateLinesAndRefusesBadCounts) {
    TCanvas& C = *Plain->Canvas();
    C.Pen()->SetColor(clBlack);
    C.MoveTo(50, 50);
    C.StartRecording();
    const std::vector<TPoint> Points = {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {10, 15}};
    ASSERT_TRUE(PolyPolyline(C.Handle(), Points, {2, 3}));
    EXPECT_EQ(C.StopRecording().at(0).ToString(), u"PolyPolyline(0,0,10,0,0,5,10,5,10,15,2,3)");
    EXPECT_EQ(Px(*Plain, 5, 0), ColorToRGB(clBlack));
    EXPECT_EQ(Px(*Plain, 10, 0), ColorToRGB(clWhite)); // each line leaves out its end point
    EXPECT_EQ(Px(*Plain, 5, 5), ColorToRGB(clBlack));
    EXPECT_EQ(Px(*Plain, 10, 10), ColorToRGB(clBlack));
    EXPECT_EQ(CountOther(*Plain, TRect{0, 1, 10, 5}, clWhite), 0); // no line joins the two
    EXPECT_EQ(C.PenPos(), (TPoint{50, 50}));

    TOwned<TBitmap> Other = MakeBitmap(W, H);
    HDC DC = Other->Canvas()->Handle();
    EXPECT_FALSE(PolyPolyline(DC, Points, {2, 1}));
    EXPECT_FALSE(PolyPolyline(DC, Points, {3, 3}));
    EXPECT_THROW(Other->Canvas()->PolyPolyline(Points, {4, 2}), EInvalidGraphicOperation);
    EXPECT_THROW(Other->Canvas()->PolyPolyline(Points, {0}), EInvalidGraphicOperation);
    EXPECT_EQ(CountOther(*Other, TRect{0, 0, W, H}, clWhite), 0);
}

} // namespace
} // namespace kx::test
