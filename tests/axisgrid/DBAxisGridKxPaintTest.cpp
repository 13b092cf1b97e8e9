// The axis grid's cell painting: the highlight decision, blank cells, the data area's text and
// the pure rules of pictures, graphic blob headers and button blending.
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellPaintKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace kx::test {

class AxisGridPaintTest : public AxisGridFixture {
protected:
    void SetUp() override {
        AxisGridFixture::SetUp();
        OpenWithRows();
        Bind();
        Grid->SetBounds(0, 0, 300, 150);
        LayOutBarsAndRows();
        StyleServices()->SetEnabled(false);
    }
    void TearDown() override {
        StyleServices()->SetEnabled(false);
        AxisGridFixture::TearDown();
    }
    void Repaint() {
        Grid->Invalidate();
        Application()->ProcessMessages();
    }
    // Client coordinates; the window image starts with the frame.
    Integer Pixel(int X, int Y) {
        const int Frame = (Grid->Width() - Grid->ClientWidth()) / 2;
        return GetWindowImage(Grid->Handle()).PixelColor(X + Frame, Y + Frame);
    }
    static Integer Rgb(TColor C) { return static_cast<Integer>(ColorToRGB(StyleServices()->GetSystemColor(C))); }
};

TEST_F(AxisGridPaintTest, HighlightDecisionTable) {
    struct {
        const char* Name;
        bool Focus;
        bool Selected;
        bool Themed;
        bool ExpectHighlight;
        TColor ExpectColor;
        TColor ExpectFont;
    } const Cases[] = {
        {"focused and selected", true, true, false, true, clHighlight, clHighlightText},
        {"focused, not selected", true, false, false, false, clWindow, clWindowText},
        {"not focused", false, true, false, false, clWindow, clWindowText},
        {"themed selection", true, true, true, true, clBtnFace, clWindowText},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        StyleServices()->SetEnabled(C.Themed);
        Grid->SelectionDrawParams()->SetSelectionStyle(C.Themed ? gsdsGridThemedKx : gsdsClassicKx);
        if (C.Focus) {
            Grid->SetFocus();
        } else {
            NewGrid()->SetFocus();
        }
        ASSERT_EQ(Grid->Focused(), C.Focus);
        TColor Color = clWindow;
        TFont* Font = New<TFont>();
        Font->SetColor(clWindowText);
        TGridDrawState State{gdFocused};
        if (C.Selected) {
            State.Include(gdSelected);
        }
        EXPECT_EQ(Grid->HighlightDataCellColor(1, 1, u"", State, Color, Font), C.ExpectHighlight);
        EXPECT_EQ(Color, C.ExpectColor);
        EXPECT_EQ(Font->Color(), C.ExpectFont);
        Font->Free();
    }
}

TEST_F(AxisGridPaintTest, SuppressActiveCellColorKeepsTheCurrentCellOrRowPlain) {
    Grid->SetFocus();
    Grid->SetCol(1);
    Grid->SetRow(1);
    struct {
        const char* Name;
        bool Suppress;
        bool RowSelect;
        int Col;
        bool ExpectHighlight;
    } const Cases[] = {
        {"current cell highlighted", false, false, 1, true},
        {"current cell suppressed", true, false, 1, false},
        {"other cell of the row still highlighted", true, false, 2, true},
        {"with row select the whole row is plain", true, true, 2, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TGridOptionsKx Options = Grid->Options();
        C.RowSelect ? Options.Include(goRowSelectKx) : Options.Exclude(goRowSelectKx);
        Grid->SetOptions(Options);
        TAxisColCellParamsKx& P = *Grid->CellParams();
        P.Background = clWindow;
        P.BlankCell = false;
        P.SuppressActiveCellColor = C.Suppress;
        P.State = TGridDrawState{gdSelected, gdFocused};
        Grid->ResolveDataCellHighlight(TGridCoord{C.Col, 1}, TGridCoord{C.Col - 1, 1}, P, nullptr);
        EXPECT_EQ(P.Highlight, C.ExpectHighlight);
    }
}

TEST_F(AxisGridPaintTest, BlankCellGetsTheFixedColourAndA3DFrame) {
    Grid->PaintDataCells = true;
    Grid->BlankCells = true;
    Grid->Fixed3DCells = true;
    Grid->SetFixedColor(clYellow);
    Repaint();
    const TRect R = Grid->CellRect(2, 2);
    EXPECT_EQ(Pixel(R.Left + R.Width() / 2, R.Top + R.Height() / 2), Rgb(clYellow));
    EXPECT_EQ(Pixel(R.Left, R.Top + R.Height() / 2), Rgb(clBtnHighlight)); // the raised left edge
    EXPECT_EQ(Pixel(R.Right - 1 - Grid->VertLineWidth(), R.Top + R.Height() / 2), Rgb(clBtnShadow));
    Grid->BlankCells = false;
    Grid->Fixed3DCells = false;
    Repaint();
    EXPECT_EQ(Pixel(R.Left + R.Width() - 4, R.Top + R.Height() / 2), Rgb(clWindow));
}

namespace {

// Frames cells by the draw state with the base's answer and paints every data cell as fixed when
// asked; any other fill style than the base's can be chosen.
class TStateFramedGrid : public TTestAxisGrid {
public:
    bool IsCell3DFramed(int ACol, int ARow, TGridDrawState State) override {
        return TCustomDBAxisGridKx::IsCell3DFramed(ACol, ARow, State);
    }
    bool Fixed3D() override { return TCustomDBAxisGridKx::Fixed3D(); }
    TGridCellFillStyleKx DefaultCellFillStyle() override {
        return Gradient ? cfstGradientKx : TCustomDBAxisGridKx::DefaultCellFillStyle();
    }
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        if (PaintAsFixed && ARow >= VertAxis()->FixedCelCount() && ACol >= HorzAxis()->FixedCelCount()) {
            State.Include(gdFixed);
        }
        TTestAxisGrid::PaintCell(ACol, ARow, State, ARect);
    }
    bool PaintAsFixed = false;
    bool Gradient = false;
};

} // namespace

class StateFramedPaintTest : public AxisGridPaintTest {
protected:
    void SetUp() override {
        AxisGridPaintTest::SetUp();
        G = New<TStateFramedGrid>(nullptr);
        G->SetParent(Form);
        G->HandleNeeded();
        Grids.push_back(G);
        Grid = G;
        Bind();
        Grid->SetBounds(0, 0, 300, 150);
        LayOutBarsAndRows();
        Grid->PaintDataCells = true;
        Grids.front()->SetVisible(false);
    }
    TStateFramedGrid* G = nullptr;
};

// DefaultDrawDataCell asked IsCell3DFramed with an empty state, so a descendant that frames its
// fixed-looking data cells never saw gdFixed; the base answered no frame for any state.
TEST_F(StateFramedPaintTest, DataCellDrawnAsFixedGetsTheRaisedFrame) {
    EXPECT_TRUE(Grid->Fixed3D());
    EXPECT_TRUE(Grid->IsCell3DFramed(2, 2, TGridDrawState{gdFixed}));
    EXPECT_FALSE(Grid->IsCell3DFramed(2, 2, TGridDrawState{gdSelected, gdFocused}));
    const TRect R = Grid->CellRect(2, 2);
    const int MidY = R.Top + R.Height() / 2;
    Repaint();
    EXPECT_EQ(Pixel(R.Left, MidY), Rgb(clWindow)) << "a plain data cell has no frame";
    G->PaintAsFixed = true;
    Repaint();
    EXPECT_EQ(Pixel(R.Left, MidY), Rgb(clBtnHighlight)); // the raised left edge
    EXPECT_EQ(Pixel(R.Right - 1 - Grid->VertLineWidth(), MidY), Rgb(clBtnShadow));
}

// A framed cell of a flat grid with style services is filled in the grid's fill style (here a
// gradient) instead of the plain brush; an unframed or selected cell keeps the plain fill.
TEST_F(StateFramedPaintTest, FramedCellOfAFlatStyledGridTakesTheFillStyle) {
    Grid->SetFlat(true);
    Grid->SetColor(clRed);
    G->Gradient = true;
    StyleServices()->SetEnabled(true);
    const TRect R = Grid->CellRect(2, 2);
    const int X = R.Left + 3;
    const int Y = R.Bottom - 1 - Grid->HorzLineWidth() - 2;
    Repaint();
    EXPECT_EQ(Pixel(X, Y), Rgb(clWindow)) << "not framed: the plain brush";
    G->PaintAsFixed = true;
    Repaint();
    EXPECT_NE(Pixel(X, Y), Rgb(clWindow)) << "framed: the gradient starts from the grid's colour";
    StyleServices()->SetEnabled(false);
    Repaint();
    EXPECT_EQ(Pixel(X, Y), Rgb(clWindow)) << "without style services the flat cell keeps the brush";
}

// A button face with transparency 30 is blended over the cell with alpha 178.
TEST_F(AxisGridPaintTest, TransparentCellButtonBlendsWithAlpha178) {
    Grid->PaintDataCells = true;
    TAxisBarKx* Bar = Grid->AxisBars()->GetAxisBar(1);
    Bar->SetInplaceEditorButtonHeight(18);
    auto* Button = static_cast<TCellButtonKx*>(Bar->CellButtons()->Add());
    Button->SetStyle(ebsEllipsisKx);
    Button->SetWidth(16);
    const TRect R = Grid->CellRect(2, 2);
    // A face pixel away from the frame and the glyph: the button's right part, one line down.
    const int X = R.Right - 1 - Grid->VertLineWidth() - 3;
    const int Y = R.Top + 3;
    Repaint();
    const Integer Opaque = Pixel(X, Y);
    ASSERT_EQ(Opaque, Rgb(clBtnFace));
    Grid->ButtonTransparency = 30;
    Repaint();
    const auto Blend = [](int Face, int Back) { return Back + (Face - Back) * 178 / 255; };
    const Integer Back = Rgb(clWindow);
    const Integer Got = Pixel(X, Y);
    for (int Shift : {0, 8, 16}) {
        SCOPED_TRACE(Shift);
        const int Expected = Blend((Opaque >> Shift) & 0xFF, (Back >> Shift) & 0xFF);
        EXPECT_NEAR((Got >> Shift) & 0xFF, Expected, 1);
    }
    Grid->ButtonTransparency = 0;
    Repaint();
    EXPECT_EQ(Pixel(X, Y), Opaque);
}

TEST(CellPaintRules, PictureKeepsItsAspectAndIsCentred) {
    struct {
        int W, H;
        TRect Cell, Expected;
    } const Cases[] = {
        {200, 100, TRect{0, 0, 100, 100}, TRect{0, 25, 100, 75}},   // wider: fitted to the width
        {50, 200, TRect{10, 10, 110, 110}, TRect{47, 10, 72, 110}}, // taller: fitted to the height
        {20, 10, TRect{0, 0, 100, 50}, TRect{40, 20, 60, 30}},      // smaller: its own size
        {30, 30, TRect{0, 0, 31, 31}, TRect{0, 0, 30, 30}},         // odd free space truncates
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.W << "x" << C.H);
        const TRect R = FitPictureRect(C.W, C.H, C.Cell);
        EXPECT_EQ(R, C.Expected);
    }
}

TEST(CellPaintRules, ButtonTransparencyGivesTheBlendAlpha) {
    EXPECT_EQ(InCellButtonAlpha(30), 178);
    EXPECT_EQ(InCellButtonAlpha(0), 255);
    EXPECT_EQ(InCellButtonAlpha(100), 0);
}

} // namespace kx::test

namespace kx::test {

// A cell button's glyph is black while enabled and greyed while its state says disabled.
TEST_F(AxisGridPaintTest, CellButtonDrawsDisabledWhenItsStateSaysSo) {
    Grid->PaintDataCells = true;
    TAxisBarKx* Bar = Grid->AxisBars()->GetAxisBar(1);
    Bar->SetInplaceEditorButtonHeight(18);
    auto* Button = static_cast<TCellButtonKx*>(Bar->CellButtons()->Add());
    Button->SetStyle(ebsUpDownKx);
    Button->SetWidth(16);
    const TRect R = Grid->CellRect(2, 2);
    const auto BlackPixels = [&] {
        int Count = 0;
        for (int X = R.Right - 17; X < R.Right; ++X) {
            for (int Y = R.Top; Y < R.Bottom; ++Y) {
                Count += Pixel(X, Y) == 0 ? 1 : 0;
            }
        }
        return Count;
    };
    Repaint();
    EXPECT_GT(BlackPixels(), 0);
    Button->OnGetEnabledState = [](TCustomDBAxisGridKx*, TAxisBarKx*, TCellButtonKx*, bool& Enabled) {
        Enabled = false;
    };
    Repaint();
    EXPECT_EQ(BlackPixels(), 0);
}

} // namespace kx::test

namespace kx::test {

// A picture column over a blob of a 200 x 100 red bitmap: wider than its cell, so fitted with its
// aspect kept and centred, leaving the cell's ends plain.
class GraphicPaintTest : public AxisGridFixture {
protected:
    void SetUp() override {
        AxisGridFixture::SetUp();
        auto* Photo = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
        Photo->SetFieldName(u"Photo");
        Photo->SetBlobType(ftGraphic);
        OpenWithRows();
        TBitmap* Bmp = New<TBitmap>();
        Bmp->SetSize(200, 100);
        Bmp->Canvas()->Brush()->SetColor(clRed);
        Bmp->Canvas()->FillRect(TRect{0, 0, 200, 100});
        TBytesStream* Stream = New<TBytesStream>();
        Bmp->SaveToStream(*Stream);
        Table->Edit();
        Table->FieldByName(u"Photo")->SetAsBytes(Stream->Bytes());
        Table->Post();
        Stream->Free();
        Bmp->Free();
        Grid->SetDrawGraphicData(true);
        Bind();
        Grid->SetBounds(0, 0, 500, 150);
        LayOutBarsAndRows();
        Grid->SetColWidthAt(6, 80);
        Grid->PaintDataCells = true;
        StyleServices()->SetEnabled(false);
    }
    Integer Pixel(int X, int Y) {
        const int Frame = (Grid->Width() - Grid->ClientWidth()) / 2;
        return GetWindowImage(Grid->Handle()).PixelColor(X + Frame, Y + Frame);
    }
};

TEST_F(GraphicPaintTest, LargerPictureKeepsItsAspectAndIsCentred) {
    ASSERT_EQ(Grid->AxisBars()->GetAxisBar(5)->GetBarType(), ctGraphicData);
    Grid->Invalidate();
    Application()->ProcessMessages();
    const TRect R = Grid->CellRect(6, 1); // the current record holds the picture
    const int MidY = (R.Top + R.Bottom) / 2;
    const Integer Red = static_cast<Integer>(ColorToRGB(clRed));
    EXPECT_EQ(Pixel((R.Left + R.Right) / 2, MidY), Red);
    EXPECT_NE(Pixel(R.Left + 2, MidY), Red);
    EXPECT_NE(Pixel(R.Right - 4, MidY), Red);
}

} // namespace kx::test

namespace kx::test {

// The extended border of a flat grid: the window keeps one pixel only on the sides EdgeBorders
// names, and paints them: a sunken edge by default, plain lines in a colour of the border's own.
TEST_F(AxisGridPaintTest, ExtendedBorderShrinksTheClientOnlyOnItsSides) {
    Grid->SetFlat(true);
    Grid->SetCtl3D(true);
    Grid->SetBorderStyle(bsSingle);
    struct {
        const char* Name;
        TEdgeBorders Sides;
        int Left, Top, Right, Bottom;
    } const Cases[] = {
        {"all sides", {ebLeft, ebTop, ebRight, ebBottom}, 1, 1, 1, 1},
        {"left and bottom", {ebLeft, ebBottom}, 1, 0, 0, 1},
        {"top only", {ebTop}, 0, 1, 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Grid->Border()->SetEdgeBorders(Case.Sides);
        Application()->ProcessMessages();
        ASSERT_TRUE(Grid->Border()->ExtendedDraw());
        TRect Client;
        GetClientRect(Grid->Handle(), Client);
        const TPoint Origin = ClientToScreen(Grid->Handle(), TPoint{0, 0});
        TRect Window;
        GetWindowRect(Grid->Handle(), Window);
        EXPECT_EQ(Origin.X - Window.Left, Case.Left);
        EXPECT_EQ(Origin.Y - Window.Top, Case.Top);
        EXPECT_EQ(Window.Width() - Client.Width(), Case.Left + Case.Right);
        EXPECT_EQ(Window.Height() - Client.Height(), Case.Top + Case.Bottom);
    }
}

TEST_F(AxisGridPaintTest, ExtendedBorderPaintsAnEdgeOrLinesOfItsColour) {
    Grid->SetFlat(true);
    Grid->SetCtl3D(true);
    Grid->SetBorderStyle(bsSingle);
    Grid->Border()->SetEdgeBorders({ebLeft, ebTop});
    Repaint();
    const auto WindowPixel = [&](int X, int Y) { return GetWindowImage(Grid->Handle()).PixelColor(X, Y); };
    const int Mid = Grid->Height() / 2;
    EXPECT_EQ(WindowPixel(0, Mid), Rgb(clBtnShadow)); // a sunken outer edge: shadow at the left
    EXPECT_EQ(WindowPixel(Grid->Width() / 2, 0), Rgb(clBtnShadow));
    Grid->Border()->SetColor(clRed);
    Grid->Border()->SetEdgeBorders({ebRight, ebBottom});
    Repaint();
    EXPECT_EQ(WindowPixel(Grid->Width() - 1, Mid), Rgb(clRed));
    EXPECT_EQ(WindowPixel(Grid->Width() / 2, Grid->Height() - 1), Rgb(clRed));
    EXPECT_NE(WindowPixel(0, Mid), Rgb(clRed)); // the left side is client area now
}

// A grid that is not flat keeps the window's own frame; the border draws nothing of its own.
TEST_F(AxisGridPaintTest, GridThatIsNotFlatKeepsTheWindowFrame) {
    Grid->SetFlat(false);
    Grid->SetCtl3D(true);
    Grid->SetBorderStyle(bsSingle);
    Application()->ProcessMessages();
    EXPECT_FALSE(Grid->Border()->ExtendedDraw());
    EXPECT_EQ(Grid->BorderWidth(), 0);
    EXPECT_EQ(Grid->Width() - Grid->ClientWidth(), 4); // the sunken client edge
}

} // namespace kx::test

namespace kx::test {

class InCellButtonPaintTest : public AxisGridPaintTest {
protected:
    void SetUp() override {
        AxisGridPaintTest::SetUp();
        Grid->PaintDataCells = true;
        Bar = Grid->AxisBars()->GetAxisBar(1);
        Bar->SetInplaceEditorButtonHeight(18);
        Button = static_cast<TCellButtonKx*>(Bar->CellButtons()->Add());
        Button->SetStyle(ebsEllipsisKx);
        Button->SetWidth(16);
        Cell = Grid->CellRect(2, 2);
    }
    // A face pixel of the right-placed button, away from its frame and glyph, in logical x.
    int FaceX() const { return Cell.Right - 1 - Grid->VertLineWidth() - 3; }
    int DeviceX(int LogicalX) const { return Grid->ClientWidth() - 1 - LogicalX; }
    // Pixels of the columns Left..Right-1 of the cell's rows that are not the cell's background.
    int InkPixels(int Left, int Right) {
        int Count = 0;
        for (int X = Left; X < Right; ++X) {
            for (int Y = Cell.Top; Y < Cell.Bottom - Grid->HorzLineWidth(); ++Y) {
                Count += Pixel(X, Y) != Rgb(clWindow) ? 1 : 0;
            }
        }
        return Count;
    }
    TAxisBarKx* Bar = nullptr;
    TCellButtonKx* Button = nullptr;
    TRect Cell;
};

// Right to left, a right-placed button shows at the cell's left edge; the default (left to right)
// grid is not mirrored.
TEST_F(InCellButtonPaintTest, RightToLeftGridMirrorsItsButtons) {
    Repaint();
    EXPECT_EQ(Pixel(FaceX(), Cell.Top + 3), Rgb(clBtnFace));
    Grid->SetBiDiMode(bdRightToLeft);
    Repaint();
    EXPECT_EQ(Pixel(DeviceX(FaceX()), Cell.Top + 3), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(FaceX(), Cell.Top + 3), Rgb(clWindow)) << "no button left at the cell's logical right";
    // The whole button lies in the cell's visual left end, mirrored column for column.
    const int VisualLeft = DeviceX(Cell.Right - 1);
    EXPECT_GT(InkPixels(VisualLeft, VisualLeft + 17), 0);
    EXPECT_EQ(InkPixels(VisualLeft + 18, DeviceX(Cell.Left) + 1), 0);
}

// A flat grid without style services separates each button from the data by one column of the
// cell's background; a bar reading right to left keeps the column too.
TEST_F(InCellButtonPaintTest, FlatButtonLosesItsFirstColumn) {
    Grid->SetFlat(true);
    Repaint();
    TInCellPlaceBoxKx* Box = Grid->PlaceBoxAtCell(2, 2);
    ASSERT_EQ(Box->ChildCount(), 2);
    const TRect B = Box->GetChildItem(1)->CtrlClientRect();
    const int Left = Cell.Left + B.Left;
    // The first column is the cell's, the next the flat button's undrawn frame, then the face.
    EXPECT_EQ(Pixel(Left, Cell.Top + 6), Rgb(clWindow));
    EXPECT_EQ(Pixel(Left + 2, Cell.Top + 6), Rgb(clBtnFace));
    EXPECT_EQ(Pixel(Left + B.Width() - 2, Cell.Top + 6), Rgb(clBtnFace)) << "the face ends one column early";
}

// A flat grid's buttons were 7 px wide by default, narrower than the 8 px ellipsis the flat painter
// draws for them, so its first dot showed 1 px wide. Each of the three dots is whole now, inside the
// button's face, for the grid's default width.
TEST_F(InCellButtonPaintTest, FlatEllipsisButtonShowsItsWholeGlyph) {
    Grid->SetFlat(true);
    Grid->RecreateWnd(); // the default button width is taken when the window is made
    Grid->HandleNeeded();
    Button->SetWidth(0);
    Repaint();
    TInCellPlaceBoxKx* Box = Grid->PlaceBoxAtCell(2, 2);
    ASSERT_EQ(Box->ChildCount(), 2);
    const TRect B = Box->GetChildItem(1)->CtrlClientRect();
    const int Left = Cell.Left + B.Left;
    const int Right = Cell.Left + B.Right;
    const Integer Ink = Rgb(clBtnText);
    // The glyph's row is the one with the most ink across the button.
    std::vector<std::pair<int, int>> Dots; // [start, end) of each run of ink
    for (int Y = Cell.Top + B.Top; Y < Cell.Top + B.Bottom; ++Y) {
        std::vector<std::pair<int, int>> Runs;
        for (int X = Left - 2; X < Right + 2; ++X) {
            if (Pixel(X, Y) != Ink) {
                continue;
            }
            if (!Runs.empty() && Runs.back().second == X) {
                ++Runs.back().second;
            } else {
                Runs.push_back({X, X + 1});
            }
        }
        if (Runs.size() > Dots.size()) {
            Dots = Runs;
        }
    }
    SCOPED_TRACE(testing::Message() << "button " << Left << ".." << Right << ", width " << B.Width());
    ASSERT_EQ(Dots.size(), 3u);
    for (const auto& [Start, End] : Dots) {
        EXPECT_EQ(End - Start, Dots[1].second - Dots[1].first) << "a dot cut at " << Start;
        EXPECT_GT(Start, Left) << "the first column is the cell's";
        EXPECT_LE(End, Right);
    }
}

// The face under the mouse is drawn hot and opaque; the cell is repainted as the mouse comes and
// goes, with no paint asked for by the caller.
TEST_F(InCellButtonPaintTest, HotButtonIsOpaqueAndFollowsTheMouse) {
    Grid->ButtonTransparency = 60;
    Repaint();
    const int Y = Cell.Top + 3;
    const Integer SeeThrough = Pixel(FaceX(), Y);
    ASSERT_NE(SeeThrough, Rgb(clBtnFace));
    const TPoint Over = Grid->ClientToScreen(TPoint{FaceX(), Y});
    HeadlessBackend().MouseMove(Over);
    Application()->ProcessMessages();
    EXPECT_NE(Pixel(FaceX(), Y), SeeThrough) << "hot: drawn opaque";
    const TPoint Away = Grid->ClientToScreen(TPoint{Cell.Left + 3, Y});
    HeadlessBackend().MouseMove(Away);
    Application()->ProcessMessages();
    EXPECT_EQ(Pixel(FaceX(), Y), SeeThrough);
}

// Every control in a box is reached through the in-cell interface; a cell button keeps its presses
// from the cell editor, a bar's edit button hands them on.
TEST_F(InCellButtonPaintTest, ButtonsAnswerTheInCellInterface) {
    auto* Control = dynamic_cast<IInCellControlKx*>(static_cast<TEditButtonKx*>(Button));
    ASSERT_NE(Control, nullptr);
    EXPECT_FALSE(Control->PassMouseDownToEditor(2, 2, nullptr, mbLeft, TShiftState(), 0, 0));
    auto* Main = dynamic_cast<IInCellControlKx*>(static_cast<TEditButtonKx*>(Bar->EditButton()));
    ASSERT_NE(Main, nullptr);
    EXPECT_TRUE(Main->PassMouseDownToEditor(2, 2, nullptr, mbLeft, TShiftState(), 0, 0));
    EXPECT_EQ(Bar->EditButton()->AxisBar(), Bar);
    EXPECT_EQ(Button->AxisBar(), Bar);
}

} // namespace kx::test

namespace kx::test {

// A button reaching out of its cell is drawn inside the cell only, opaque or blended, and the
// canvas keeps the clip region it had.
TEST_F(AxisGridPaintTest, InCellButtonIsClippedToItsCellAndTheClipIsRestored) {
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetPixelFormat(pf24bit);
    Bmp->SetSize(80, 40);
    TCanvas& C = *Bmp->Canvas();
    const TRect Cell{10, 5, 50, 30};
    const TRect Button{40, 5, 60, 30}; // 10 pixels out of the cell
    for (int Transparency : {0, 30}) {
        SCOPED_TRACE(Transparency);
        C.Brush()->SetColor(clWhite);
        C.FillRect(TRect{0, 0, 80, 40});
        IntersectClipRect(C.Handle(), 0, 0, 70, 40);
        TRect Before;
        GetClipBox(C.Handle(), Before);
        Grid->PaintInCellButton(nullptr, C, ebsEllipsisKx, Button, Cell, 0, false, false, true, clNone, nullptr,
                                Transparency, nullptr, -1, true);
        TRect After;
        GetClipBox(C.Handle(), After);
        EXPECT_EQ(After, Before);
        EXPECT_NE(Bmp->Canvas()->Pixel(45, 15), clWhite) << "inside the cell";
        EXPECT_EQ(Bmp->Canvas()->Pixel(55, 15), clWhite) << "outside the cell";
        SelectClipRgn(C.Handle(), nullptr);
    }
}

} // namespace kx::test

namespace kx::test {

// The current cell of a picture column without text editing shows the bar's buttons in the grid's
// edit-buttons box, at the cell's right end; moving to a text column hides it.
TEST_F(GraphicPaintTest, PictureColumnShowsItsButtonsInTheCurrentCell) {
    TAxisBarKx* Photo = Grid->GetFieldAxisBars(u"Photo");
    Photo->SetTextEditing(false);
    Photo->SetButtonStyle(cbsEllipsis);
    const int PhotoCol = 1 + Photo->Index();
    Grid->Selected = Photo->Index();
    Grid->MoveCurrentCell(PhotoCol, 1, true);
    Application()->ProcessMessages();
    ASSERT_TRUE(Grid->EditButtonsBoxVisible());
    TEditButtonsBoxKx* Box = Grid->CellEditButtonsBox();
    const TRect Cell = Grid->CellRect(PhotoCol, 1);
    EXPECT_EQ(Box->Left() + Box->Width(), Cell.Right);
    EXPECT_EQ(Box->Top(), Cell.Top);
    EXPECT_EQ(Box->ButtonsCount(), 1);
    EXPECT_TRUE(Photo->EditButton()->DefaultAction()) << "the only visible button takes the default action";
    Grid->Selected = 0;
    Grid->MoveCurrentCell(1, 1, true);
    EXPECT_FALSE(Grid->EditButtonsBoxVisible());
}

} // namespace kx::test

namespace kx::test {

class GraphicCellTest : public GraphicPaintTest {
protected:
    TAxisBarKx* Photo() { return Grid->GetFieldAxisBars(u"Photo"); }
    void StoreBytes(const TBytes& Bytes) {
        Table->Edit();
        Table->FieldByName(u"Photo")->SetAsBytes(Bytes);
        Table->Post();
    }
    static TBytes BitmapBytes(int W, int H) {
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetSize(W, H);
        Bmp->Canvas()->Brush()->SetColor(clRed);
        Bmp->Canvas()->FillRect(TRect{0, 0, W, H});
        TOwnedPtr<TBytesStream> Stream(New<TBytesStream>());
        Bmp->SaveToStream(*Stream);
        return Stream->Bytes();
    }
    // The cell painted onto a white 80 x 20 bitmap.
    TOwnedPtr<TBitmap> PaintCell() {
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetSize(80, 20);
        Bmp->Canvas()->Brush()->SetColor(clWhite);
        Grid->PaintGraphicCell(*Bmp->Canvas(), Photo(), TRect{0, 0, 80, 20}, true, 1.0);
        return Bmp;
    }
};

TEST_F(GraphicCellTest, SmallerPictureIsDrawnAtItsSizeCentred) {
    StoreBytes(BitmapBytes(10, 6));
    TOwnedPtr<TBitmap> Bmp = PaintCell();
    int Red = 0;
    for (int Y = 0; Y < 20; ++Y) {
        for (int X = 0; X < 80; ++X) {
            Red += Bmp->Canvas()->Pixel(X, Y) == clRed ? 1 : 0;
        }
    }
    EXPECT_EQ(Red, 60);
    EXPECT_EQ(Bmp->Canvas()->Pixel(35, 7), clRed); // from (35, 7) to (45, 13)
    EXPECT_EQ(Bmp->Canvas()->Pixel(44, 12), clRed);
    EXPECT_NE(Bmp->Canvas()->Pixel(34, 7), clRed);
}

// Eight bytes of a count 1, a type 0x0100 and the size of the rest, then the picture.
TEST_F(GraphicCellTest, BlobWithTheGraphicHeaderIsReadPastIt) {
    const TBytes Picture = BitmapBytes(30, 20);
    const auto Size = static_cast<std::uint32_t>(Picture.size());
    TBytes Bytes(8 + Picture.size());
    const Byte Header[8] = {1, 0, 0, 1, Byte(Size), Byte(Size >> 8), Byte(Size >> 16), Byte(Size >> 24)};
    std::copy(std::begin(Header), std::end(Header), Bytes.begin());
    std::copy(Picture.begin(), Picture.end(), Bytes.begin() + 8);
    StoreBytes(Bytes);
    TOwnedPtr<TPicture> Read(Grid->PictureFromBlob(Photo()));
    EXPECT_EQ(Read->Width(), 30);
    EXPECT_EQ(Read->Height(), 20);
}

// Data a picture format claims but cannot read: the cell shows the reader's error followed by
// " - Incorrect image format." centred, exactly as that text written alone.
TEST_F(GraphicCellTest, InvalidDataShowsItsErrorText) {
    TBytes Broken = BitmapBytes(30, 20); // a bitmap cut short: its format is known, its data broken
    Broken.resize(40);
    StoreBytes(Broken);
    String Error;
    try {
        TOwnedPtr<TPicture> Read(Grid->PictureFromBlob(Photo()));
    } catch (const EInvalidGraphic& E) {
        Error = E.Message();
    }
    ASSERT_FALSE(Error.empty());
    TOwnedPtr<TBitmap> Got = PaintCell();
    TOwnedPtr<TBitmap> Expected(New<TBitmap>());
    Expected->SetSize(80, 20);
    Expected->Canvas()->Brush()->SetColor(clWhite);
    Expected->Canvas()->Font()->Assign(Grid->Font());
    WriteTextInRect(*Expected->Canvas(), TRect{0, 0, 80, 20}, true, 0, 0, Error + u" - Incorrect image format.",
                    taCenter, tlCenter, false, false, 0, 0, false, true);
    int Ink = 0;
    for (int Y = 0; Y < 20; ++Y) {
        for (int X = 0; X < 80; ++X) {
            ASSERT_EQ(Got->Canvas()->Pixel(X, Y), Expected->Canvas()->Pixel(X, Y)) << X << "," << Y;
            Ink += Got->Canvas()->Pixel(X, Y) != clWhite ? 1 : 0;
        }
    }
    EXPECT_GT(Ink, 0);
}

} // namespace kx::test

namespace kx::test {

namespace {

// Fills every data cell in the themed style over a yellow brush.
class TThemedFillGrid : public TTestAxisGrid {
protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        Canvas()->Brush()->SetColor(clYellow);
        FillCellBackground(cfstThemedKx, ARect, false, false, nullptr, clDefault);
    }
};

} // namespace

// The themed fill draws the look's header item over the brush; the classic look keeps the brush.
TEST_F(AxisGridPaintTest, ThemedFillDrawsTheHeaderItemOnlyInTheThemedLook) {
    auto* G = New<TThemedFillGrid>(nullptr);
    G->SetParent(Form);
    Grids.push_back(G);
    G->SetBounds(0, 0, 200, 100);
    const auto Middle = [&] {
        G->Invalidate();
        Application()->ProcessMessages();
        const TRect R = G->CellRect(1, 1);
        const int Frame = (G->Width() - G->ClientWidth()) / 2;
        return GetWindowImage(G->Handle()).PixelColor((R.Left + R.Right) / 2 + Frame, (R.Top + R.Bottom) / 2 + Frame);
    };
    EXPECT_EQ(Middle(), static_cast<Integer>(ColorToRGB(clYellow)));
    StyleServices()->SetEnabled(true);
    EXPECT_NE(Middle(), static_cast<Integer>(ColorToRGB(clYellow)));
}

} // namespace kx::test

namespace kx::test {

namespace {

// Writes each bar's field name upward into its title cell, at the cell's left and bottom.
class TVerticalTitleGrid : public TTestAxisGrid {
protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        const int Index = ACol - HorzAxis()->FixedCelCount();
        if (ARow != 0 || Index < 0 || Index >= AxisBars()->Count()) {
            TTestAxisGrid::PaintCell(ACol, ARow, State, ARect);
            return;
        }
        TAxisBarKx* Bar = AxisBars()->GetAxisBar(Index);
        Canvas()->Brush()->SetColor(clWindow);
        Canvas()->Font()->SetColor(clBlack);
        WriteSimpleText(Bar, *Canvas(), ARect, true, 2, 2, Bar->FieldName(), taLeftJustify, tlBottom);
    }
};

} // namespace

class VerticalTitleTest : public AxisGridPaintTest {
protected:
    void SetUp() override {
        AxisGridPaintTest::SetUp();
        G = New<TVerticalTitleGrid>(nullptr);
        G->SetParent(Form);
        Grids.push_back(G);
        Bind(G);
        G->SetBounds(0, 0, 300, 150);
        G->SetFixedColCount(1);
        G->SetFixedRowCount(1);
        G->SetRolColCount(G->AxisBars()->Count());
        G->SetRolRowCount(3);
        G->HorzAxis()->SetCelLens(2, 80); // the Name bar
        G->VertAxis()->SetCelLens(0, 60);
        Bar = G->AxisBars()->GetAxisBar(1);
    }
    // The black pixels' bounds within the Name title cell, x from the cell's visual left (the
    // cell rectangle is in device coordinates already).
    TRect Ink() {
        G->Invalidate();
        Application()->ProcessMessages();
        const TRect Cell = G->CellRect(2, 0);
        const int Left = Cell.Left;
        const int Frame = (G->Width() - G->ClientWidth()) / 2;
        const TWindowImage Image = GetWindowImage(G->Handle());
        TRect Bounds{INT32_MAX, INT32_MAX, -1, -1};
        for (int Y = Cell.Top; Y < Cell.Bottom; ++Y) {
            for (int X = 0; X < Cell.Width(); ++X) {
                if (Image.PixelColor(Left + X + Frame, Y + Frame) == Rgb(clBlack)) {
                    Bounds = TRect{std::min<int>(Bounds.Left, X), std::min<int>(Bounds.Top, Y),
                                   std::max<int>(Bounds.Right, X + 1), std::max<int>(Bounds.Bottom, Y + 1)};
                }
            }
        }
        return Bounds;
    }

    TVerticalTitleGrid* G = nullptr;
    TAxisBarKx* Bar = nullptr;
};

// The title runs upward from the cell's bottom at its left; on a right-to-left grid it is written
// unmirrored, and its left alignment turns to the cell's visual right only when the text itself
// reads right to left.
TEST_F(VerticalTitleTest, TitleTextRunsUpwardAndFollowsTheReadingOrder) {
    struct Case {
        const char* Name;
        TBiDiMode GridMode;
        TBiDiMode BarMode;
        bool AtVisualLeft;
    };
    const Case Cases[] = {
        {"left to right", bdLeftToRight, bdLeftToRight, true},
        {"right-to-left grid, left-to-right text", bdRightToLeft, bdLeftToRight, true},
        {"right-to-left grid and text", bdRightToLeft, bdRightToLeft, false},
    };
    const TRect Cell = G->CellRect(2, 0);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        G->SetBiDiMode(C.GridMode);
        Bar->SetBiDiMode(C.BarMode);
        const TRect R = Ink();
        ASSERT_GT(R.Right, R.Left) << "the title shows";
        EXPECT_GT(R.Height(), 2 * R.Width()) << "the text stands upright";
        EXPECT_GE(Cell.Bottom - R.Bottom, 2);
        EXPECT_LE(Cell.Bottom - R.Bottom, 6) << "it starts at the bottom";
        const bool AtLeft = R.Left < Cell.Width() - R.Right;
        EXPECT_EQ(AtLeft, C.AtVisualLeft);
    }
}

} // namespace kx::test
