// Tests of what a data cell shows by its column's kind: check boxes, key images, pictures and
// word-wrapped text. Pixels come from the headless window image, text from a recording canvas.
#include "dbgrid/DBGridColumnsKx.h"

#include "gridbase/ControlPaintKx.h"
#include "gridbase/GridAxisKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <algorithm>
#include <vector>

namespace kx::test {
namespace {

// Data columns Id, Name, Code, Done (Boolean), Photo (picture blob) over four records; the first
// record is the current one, so the cases stand in records 2 to 4.
class DBGridKxCellContentTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        AddBoolean(Table, u"Done");
        auto* Photo = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
        Photo->SetFieldName(u"Photo");
        Photo->SetBlobType(ftGraphic);
        OpenWithRows();
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(4);
        Table->FieldByName(u"Name")->SetAsString(u"Dee");
        Table->FieldByName(u"Code")->SetAsInteger(40);
        Table->Post();
        Table->First();
        Grid->SetBounds(0, 0, 380, 200);
        Grid->SetDrawGraphicData(true);
        Bind();
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Grid->Columns()->GetColumn(I)->SetWidth(60);
        }
        Repaint();
    }
    void Repaint() {
        Grid->Invalidate();
        Application()->ProcessMessages();
    }
    static TColor Rgb(TColor C) { return static_cast<TColor>(ColorToRGB(StyleServices()->GetSystemColor(C))); }
    // A data cell's inside: the grid's rectangle holds the lines at its right and bottom.
    TRect Cell(int DataCol, int DataRow) {
        const TRect R = Grid->CellRect(DataCol + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
        return TRect{R.Left, R.Top, R.Right - 1, R.Bottom - 1};
    }
    void SetField(int Record, const String& Name, const std::function<void(TField*)>& Set) {
        Table->First();
        Table->MoveBy(Record);
        Table->Edit();
        Set(Table->FieldByName(Name));
        Table->Post();
        Table->First();
    }
    // A cell (client coordinates) as the window shows it, row by row; the window's image holds its
    // border too.
    std::vector<TColor> CellPixels(const TRect& R) {
        const TWindowImage Image = GetWindowImage(Grid->Handle());
        const int Frame = (Grid->Width() - Grid->ClientWidth()) / 2;
        std::vector<TColor> Pixels;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            for (int X = R.Left; X < R.Right; ++X) {
                Pixels.push_back(static_cast<TColor>(Image.PixelColor(X + Frame, Y + Frame)));
            }
        }
        return Pixels;
    }
    // The calls that painting one data cell makes.
    std::vector<TCanvasCall> CellCalls(int DataCol, int DataRow) {
        TCanvas* C = Grid->Canvas();
        C->StartRecording();
        const int Col = DataCol + Grid->IndicatorOffset();
        const int Row = DataRow + Grid->TopDataOffset();
        Grid->PaintCell(Col, Row, {}, Grid->CellRect(Col, Row));
        return C->StopRecording();
    }
    static TBytes BitmapBytes(int W, int H, TColor Color) {
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetSize(W, H);
        Bmp->Canvas()->Brush()->SetColor(Color);
        Bmp->Canvas()->FillRect(TRect{0, 0, W, H});
        TOwnedPtr<TBytesStream> Stream(New<TBytesStream>());
        Bmp->SaveToStream(*Stream);
        return Stream->Bytes();
    }
};

// The smallest rectangle holding every pixel unlike Back.
TRect CellContentInkBox(const std::vector<TColor>& Pixels, int Width, TColor Back) {
    TRect Box{Width, 1 << 20, -1, -1};
    for (int I = 0; I < static_cast<int>(Pixels.size()); ++I) {
        if (Pixels[I] != Back) {
            const int X = I % Width;
            const int Y = I / Width;
            Box = TRect{std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X + 1),
                        std::max(Box.Bottom, Y + 1)};
        }
    }
    return Box;
}

// Each state draws the check-box face of that state, of the check box's size, centred in the cell.
TEST_F(DBGridKxCellContentTest, CheckBoxCellDrawsItsState) {
    TStyleServicesScope Look(false);
    SetField(1, u"Done", [](TField* F) { F->SetAsBoolean(true); });
    SetField(2, u"Done", [](TField* F) { F->SetAsBoolean(false); });
    ASSERT_EQ(Grid->Columns()->GetColumn(3)->GetBarType(), ctCheckboxes);
    Repaint();
    const TSize Size = CheckBoxSize();
    struct Case {
        const char* Name;
        int Row;
        TCheckBoxState State;
    };
    const Case Cases[] = {{"checked", 1, cbChecked}, {"unchecked", 2, cbUnchecked}, {"null", 3, cbGrayed}};
    std::vector<std::vector<TColor>> Faces;
    for (const Case& T : Cases) {
        SCOPED_TRACE(T.Name);
        // The face drawn alone on the window colour.
        TOwnedPtr<TBitmap> Ref(New<TBitmap>());
        Ref->SetSize(Size.cx, Size.cy);
        Ref->Canvas()->Brush()->SetColor(clWindow);
        Ref->Canvas()->FillRect(TRect{0, 0, Size.cx, Size.cy});
        PaintButtonControl(*Ref->Canvas(), TRect{0, 0, Size.cx, Size.cy}, clWindow, bcsCheckboxKx, 0, Grid->Flat(),
                           false, true, T.State, true);
        std::vector<TColor> Face;
        for (int Y = 0; Y < Size.cy; ++Y) {
            for (int X = 0; X < Size.cx; ++X) {
                Face.push_back(static_cast<TColor>(ColorToRGB(Ref->Canvas()->Pixel(X, Y))));
            }
        }
        Faces.push_back(Face);
        // The cell's inside, its lines left out.
        const TRect R = Cell(3, T.Row);
        const std::vector<TColor> Pixels = CellPixels(R);
        const TRect Ink = CellContentInkBox(Pixels, R.Width(), Rgb(clWindow));
        const TRect RefInk = CellContentInkBox(Face, Size.cx, Rgb(clWindow));
        ASSERT_EQ(Ink.Width(), RefInk.Width());
        ASSERT_EQ(Ink.Height(), RefInk.Height());
        for (int Y = 0; Y < Ink.Height(); ++Y) {
            for (int X = 0; X < Ink.Width(); ++X) {
                ASSERT_EQ(Pixels[(Ink.Top + Y) * R.Width() + Ink.Left + X],
                          Face[(RefInk.Top + Y) * Size.cx + RefInk.Left + X])
                    << X << "," << Y;
            }
        }
        // Centred (to a pixel).
        EXPECT_LE(std::abs((Ink.Left - RefInk.Left) * 2 + Size.cx - R.Width()), 2);
        EXPECT_LE(std::abs((Ink.Top - RefInk.Top) * 2 + Size.cy - R.Height()), 2);
    }
    EXPECT_NE(Faces[0], Faces[1]);
    EXPECT_NE(Faces[0], Faces[2]);
    EXPECT_NE(Faces[1], Faces[2]);
}

// A key-image column shows the image of the key list's entry that the value matches, nothing for a
// value outside the list.
TEST_F(DBGridKxCellContentTest, KeyImageCellDrawsItsImage) {
    TStyleServicesScope Look(false);
    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    Images->SetWidth(8);
    Images->SetHeight(8);
    for (const TColor Color : {clRed, clBlue}) {
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetSize(8, 8);
        Bmp->Canvas()->Brush()->SetColor(Color);
        Bmp->Canvas()->FillRect(TRect{0, 0, 8, 8});
        Images->Add(Bmp.get(), nullptr);
    }
    TColumnKx* Code = Grid->Columns()->GetColumn(2);
    Code->KeyList()->Add(u"20");
    Code->KeyList()->Add(u"30");
    Code->SetImageList(Images.get());
    ASSERT_EQ(Code->GetBarType(), ctKeyImageList);
    Repaint();
    struct Case {
        int Row;
        TColor Shown;
    };
    for (const Case& T : {Case{1, clRed}, Case{2, clBlue}, Case{3, clNone}}) {
        SCOPED_TRACE(T.Row);
        const TRect R = Cell(2, T.Row);
        const std::vector<TColor> Pixels = CellPixels(R);
        const int Ink =
            static_cast<int>(std::count_if(Pixels.begin(), Pixels.end(), [&](TColor C) { return C != Rgb(clWindow); }));
        if (T.Shown == clNone) {
            EXPECT_EQ(Ink, 0);
            continue;
        }
        const int Shown =
            static_cast<int>(std::count(Pixels.begin(), Pixels.end(), static_cast<TColor>(ColorToRGB(T.Shown))));
        EXPECT_EQ(Shown, 64) << "the whole image";
        EXPECT_EQ(Ink, 64) << "and nothing else";
        const TRect Box = CellContentInkBox(Pixels, R.Width(), Rgb(clWindow));
        EXPECT_LE(std::abs(Box.Left + Box.Right - R.Width()), 1) << "centred";
    }
}

// A picture column draws the picture; data its format cannot read shows the reader's error; an
// empty blob shows nothing.
TEST_F(DBGridKxCellContentTest, GraphicCellDrawsItsPictureOrTheError) {
    TStyleServicesScope Look(false);
    SetField(1, u"Photo", [](TField* F) { F->SetAsBytes(BitmapBytes(200, 100, clRed)); });
    TBytes Broken = BitmapBytes(30, 20, clRed);
    Broken.resize(40);
    SetField(2, u"Photo", [&](TField* F) { F->SetAsBytes(Broken); });
    ASSERT_EQ(Grid->Columns()->GetColumn(4)->GetBarType(), ctGraphicData);
    Repaint();
    const TRect Picture = Cell(4, 1);
    const std::vector<TColor> Pixels = CellPixels(Picture);
    const TColor Red = static_cast<TColor>(ColorToRGB(clRed));
    const int Mid = Picture.Height() / 2 * Picture.Width();
    EXPECT_EQ(Pixels[Mid + Picture.Width() / 2], Red);
    EXPECT_NE(Pixels[Mid + 1], Red) << "aspect kept";
    EXPECT_NE(Pixels[Mid + Picture.Width() - 2], Red);
    const auto Texts = [](const std::vector<TCanvasCall>& Calls) {
        std::vector<String> Out;
        for (const TCanvasCall& Call : Calls) {
            if (!Call.Text.empty()) {
                Out.push_back(Call.Text);
            }
        }
        return Out;
    };
    const std::vector<String> Error = Texts(CellCalls(4, 2));
    ASSERT_EQ(Error.size(), 1u);
    EXPECT_TRUE(Error[0].ends_with(u" - Incorrect image format.")) << Utf8(Error[0]);
    EXPECT_TRUE(Texts(CellCalls(4, 3)).empty());
    EXPECT_TRUE(Texts(CellCalls(4, 1)).empty());
}

// A word-wrapped column wraps where its row holds more than one line of text, also where a second
// line fits only in part, and writes one line where the row holds one; without word wrap a tall row
// writes one line.
TEST_F(DBGridKxCellContentTest, WordWrapFollowsTheRowHeight) {
    SetField(1, u"Name", [](TField* F) { F->SetAsString(u"Alpha Beta Gamma"); });
    TColumnKx* Name = Grid->Columns()->GetColumn(1);
    const int OneLine = Grid->DefaultRowHeight();
    struct Case {
        bool WordWrap;
        int RowHeight;
        bool Wrapped;
    };
    const Case Cases[] = {{true, OneLine, false},
                          {true, OneLine + 4, true},
                          {true, OneLine * 2 + 4, true},
                          {false, OneLine * 2 + 4, false}};
    for (const Case& T : Cases) {
        SCOPED_TRACE(testing::Message() << T.WordWrap << " " << T.RowHeight);
        Name->SetWordWrap(T.WordWrap);
        Grid->SetRowHeight(T.RowHeight);
        Repaint();
        ASSERT_EQ(Name->CurLineWordWrap(Cell(1, 1).Height()), T.Wrapped);
        int Written = 0;
        for (const TCanvasCall& Call : CellCalls(1, 1)) {
            if (Call.Text != u"Alpha Beta Gamma") {
                continue;
            }
            ++Written;
            const bool Breaks = Call.Name == u"DrawText" && (Call.Args[4] & DT_WORDBREAK) != 0;
            EXPECT_EQ(Breaks, T.Wrapped) << Utf8(Call.ToString());
        }
        EXPECT_EQ(Written, 1);
    }
}

} // namespace
} // namespace kx::test
