// The axis grid's cell painting: the highlight decision, blank cells, the data area's text and
// the pure rules of pictures, graphic blob headers and button blending.
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellPaintKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

namespace kx::test {

class AxisGridPaintTest : public AxisGridFixture {
protected:
    void SetUp() override {
        AxisGridFixture::SetUp();
        OpenWithRows();
        Bind();
        Grid->SetBounds(0, 0, 300, 150);
        Grid->SetFixedColCount(1);
        Grid->SetFixedRowCount(1);
        Grid->SetRolColCount(Grid->AxisBars()->Count());
        Grid->SetRolRowCount(3);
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
        {200, 100, TRect(0, 0, 100, 100), TRect(0, 25, 100, 75)},   // wider: fitted to the width
        {50, 200, TRect(10, 10, 110, 110), TRect(47, 10, 72, 110)}, // taller: fitted to the height
        {20, 10, TRect(0, 0, 100, 50), TRect(40, 20, 60, 30)},      // smaller: its own size
        {30, 30, TRect(0, 0, 31, 31), TRect(0, 0, 30, 30)},         // odd free space truncates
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
        Bmp->Canvas()->FillRect(TRect(0, 0, 200, 100));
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
        Grid->SetFixedColCount(1);
        Grid->SetFixedRowCount(1);
        Grid->SetRolColCount(Grid->AxisBars()->Count());
        Grid->SetRolRowCount(3);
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
