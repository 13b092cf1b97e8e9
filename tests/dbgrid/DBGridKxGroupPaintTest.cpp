// DBGridKxGroupPaintTest.cpp: the grouping view painted on the headless backend: the stripes of
// nested group rows, one band per group row and paint, the image of the row parameters, footer
// values in the group row, and the bottom line of a record's first cell by the row below it.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {

namespace {

// Twelve rows in two cities, Code 1..12; grouped by City and then by Kind (A or B), all open.
class DBGridGroupPaintFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        AddString(Table, u"City", 20, true);
        AddString(Table, u"Kind", 5, true);
        Table->Open();
        for (int I = 0; I < 12; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I + 1);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I + 1));
            Table->FieldByName(u"Code")->SetAsInteger(I + 1);
            Table->FieldByName(u"City")->SetAsString(I < 7 ? u"Berlin" : u"Paris");
            Table->FieldByName(u"Kind")->SetAsString(I % 3 == 0 ? u"A" : u"B");
            Table->Post();
        }
        Table->First();
        Grid->SetBounds(0, 0, 400, 600);
        Form->SetBounds(0, 0, 420, 640);
        for (const char16_t* Name : {u"Id", u"Name", u"Code", u"City", u"Kind"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
            Grid->Columns()->GetColumn(Grid->Columns()->Count() - 1)->SetWidth(70);
        }
        Bind();
        Grid->DataGrouping()->SetDefaultStateExpanded(true);
    }
    TGridDataGroupLevelKx* GroupBy(const String& FieldName, TColor Color) {
        TGridDataGroupLevelKx* Level = Grid->DataGrouping()->GroupLevels()->Add();
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            if (Grid->Columns()->GetColumn(I)->FieldName() == FieldName) {
                Level->SetColumn(Grid->Columns()->GetColumn(I));
            }
        }
        Level->SetColor(Color);
        return Level;
    }
    TGridGroupDataTreeKx* Tree() { return Grid->DataGrouping()->GroupDataTree(); }
    TGroupDataTreeNodeKx* Node(int FlatIndex) { return Tree()->GetFlatVisibleItem(FlatIndex); }
    // The flat index of the first node of Type at Level (0 for any level), -1 for none.
    int Find(TGroupDataTreeNodeTypeKx Type, int Level = 0) {
        for (int I = 0; I < Tree()->FlatVisibleCount(); ++I) {
            if (Node(I)->NodeType() == Type && (Level == 0 || Node(I)->Level() == Level)) {
                return I;
            }
        }
        return -1;
    }
    TRect RowRect(int FlatIndex, int DataCol = 0) {
        return Grid->CellRect(DataCol + Grid->IndicatorOffset(), Grid->TopDataOffset() + FlatIndex);
    }
    void Repaint() {
        Grid->Invalidate();
        Application()->ProcessMessages();
    }
    // A pixel at a client point (the window image has the border around the client area).
    TColor Pixel(int X, int Y) {
        const int Border = (Grid->Width() - Grid->ClientWidth()) / 2;
        return static_cast<TColor>(GetWindowImage(Grid->Handle()).PixelColor(X + Border, Y + Border));
    }
    static TColor Rgb(TColor C) { return static_cast<TColor>(ColorToRGB(StyleServices()->GetSystemColor(C))); }
    // The text calls of one full paint.
    std::vector<TCanvasCall> TextCalls() {
        Grid->Canvas()->StartRecording();
        Repaint();
        std::vector<TCanvasCall> Texts;
        for (const TCanvasCall& Call : Grid->Canvas()->StopRecording()) {
            if (Call.Name.find(u"Text") != String::npos && !Call.Text.empty()) {
                Texts.push_back(Call);
            }
        }
        return Texts;
    }
    const TCanvasCall* TextCall(const std::vector<TCanvasCall>& Calls, const String& Text) {
        for (const TCanvasCall& Call : Calls) {
            if (Call.Text == Text) {
                return &Call;
            }
        }
        return nullptr;
    }
    int CountText(const std::vector<TCanvasCall>& Calls, const String& Text) {
        int N = 0;
        for (const TCanvasCall& Call : Calls) {
            N += Call.Text == Text ? 1 : 0;
        }
        return N;
    }
};

} // namespace

// A second-level group row carries one 18-pixel stripe in the first level's colour and its own
// colour after it; a first-level row has its own colour from the band's left edge on.
TEST_F(DBGridGroupPaintFixture, NestedGroupRowsCarryTheOuterLevelsStripe) {
    GroupBy(u"City", clYellow);
    GroupBy(u"Kind", clAqua);
    Grid->DataGrouping()->SetActive(true);
    Repaint();
    const int Outer = Find(dntDataGroupKx, 1);
    const int Inner = Find(dntDataGroupKx, 2);
    ASSERT_EQ(Outer, 0);
    ASSERT_EQ(Inner, 1);
    const TRect O = RowRect(Outer);
    const TRect I = RowRect(Inner);
    const int Right = RowRect(Inner, 4).Right - 4;
    EXPECT_EQ(Pixel(O.Left + 1, O.Top + 2), Rgb(clYellow));
    EXPECT_EQ(Pixel(Right, O.Top + 2), Rgb(clYellow));
    for (int X : {I.Left + 1, I.Left + 9, I.Left + 16}) {
        EXPECT_EQ(Pixel(X, I.Top + 2), Rgb(clYellow)) << "stripe at " << X - I.Left;
    }
    EXPECT_EQ(Pixel(I.Left + 19, I.Top + 2), Rgb(clAqua)) << "past the stripe";
    EXPECT_EQ(Pixel(Right, I.Top + 2), Rgb(clAqua)) << "the band reaches the last column";
    // Record rows under the second level: both outer levels' stripes in the indent.
    const int Record = Find(dntDataSetRecordKx);
    ASSERT_EQ(Record, 2);
    const TRect R = RowRect(Record);
    ASSERT_EQ(Grid->ExtraFirstColumnWidth(), 36);
    EXPECT_EQ(Pixel(R.Left + 3, R.Top + 2), Rgb(clYellow));
    EXPECT_EQ(Pixel(R.Left + 21, R.Top + 2), Rgb(clAqua));
}

// Every group row's expand box is drawn in the same colours, the sign in the window text colour,
// whatever was painted before it; boxes of groups off the current record's path were once left
// with another cell's pale pen and looked disabled.
TEST_F(DBGridGroupPaintFixture, ExpandBoxesLookAlikeOnAndOffTheCurrentPath) {
    GroupBy(u"City", clYellow);
    Grid->DataGrouping()->SetActive(true);
    Grid->SetFocus();
    Repaint();
    const int First = Find(dntDataGroupKx, 1);
    int Second = -1;
    for (int I = First + 1; I < Tree()->FlatVisibleCount() && Second < 0; ++I) {
        Second = Node(I)->NodeType() == dntDataGroupKx ? I : -1;
    }
    ASSERT_GE(Second, 0);
    const TRect A = RowRect(First);
    const TRect B = RowRect(Second);
    ASSERT_EQ(A.Height(), B.Height());
    int Sign = 0;
    for (int Y = 0; Y < A.Height(); ++Y) {
        for (int X = 0; X < 18; ++X) {
            EXPECT_EQ(Pixel(A.Left + X, A.Top + Y), Pixel(B.Left + X, B.Top + Y)) << X << ", " << Y;
            Sign += Pixel(A.Left + X, A.Top + Y) == Rgb(clWindowText) ? 1 : 0;
        }
    }
    EXPECT_GE(Sign, 5) << "the minus sign";
}

// In the row panel a group row is painted whole as a band, with the outer level's stripe, and a
// record row gets its indent with the stripes before the panel's cells.
TEST_F(DBGridGroupPaintFixture, TheRowPanelPaintsGroupRowsAndIndents) {
    GroupBy(u"City", clYellow);
    GroupBy(u"Kind", clAqua);
    Grid->DataGrouping()->SetActive(true);
    Grid->RowPanel()->SetActive(true);
    Repaint();
    const int Record = Find(dntDataSetRecordKx);
    ASSERT_EQ(Record, 2);
    ASSERT_EQ(Grid->ExtraFirstColumnWidth(), 36);
    const TRect O = RowRect(0);
    const TRect I = RowRect(1);
    const TRect R = RowRect(Record);
    const struct {
        int X, Y;
        TColor Want;
        const char* What;
    } Cases[] = {
        {O.Left + 1, O.Top + 2, clYellow, "the outer group row's band"},
        {O.Left + 200, O.Top + 2, clYellow, "the band runs on over the panel"},
        {I.Left + 3, I.Top + 2, clYellow, "the inner row's stripe"},
        {I.Left + 200, I.Top + 2, clAqua, "the inner row's band"},
        {R.Left + 3, R.Top + 2, clYellow, "the record's first stripe"},
        {R.Left + 21, R.Top + 2, clAqua, "the record's second stripe"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(Pixel(C.X, C.Y), Rgb(C.Want)) << C.What;
    }
    const std::vector<TCanvasCall> Calls = TextCalls();
    EXPECT_EQ(CountText(Calls, u"City: Berlin (2)"), 1);
    EXPECT_EQ(CountText(Calls, u"Kind: A (3)"), 1);
    Grid->RowPanel()->SetActive(false);
}

// Under an open row detail panel the record's indent and its stripes run on down the panel's part
// of the row.
TEST_F(DBGridGroupPaintFixture, TheIndentRunsOnUnderAnOpenDetailPanel) {
    GroupBy(u"City", clYellow);
    GroupBy(u"Kind", clAqua);
    Grid->DataGrouping()->SetActive(true);
    Grid->RowDetailPanel()->SetActive(true);
    Grid->RowDetailPanel()->SetHeight(80);
    const int Record = Find(dntDataSetRecordKx);
    ASSERT_EQ(Record, 2);
    ASSERT_EQ(Grid->CurGroupDataNode(), Node(Record));
    Grid->RowDetailPanel()->SetVisible(true);
    Application()->ProcessMessages();
    ASSERT_TRUE(Grid->RowDetailPanel()->Visible());
    Repaint();
    const TRect R = RowRect(Record);
    ASSERT_GT(R.Height(), 80);
    for (const int Y : {R.Top + 2, R.Bottom - 40, R.Bottom - 4}) {
        EXPECT_EQ(Pixel(R.Left + 3, Y), Rgb(clYellow)) << "the first stripe at " << Y - R.Top;
        EXPECT_EQ(Pixel(R.Left + 21, Y), Rgb(clAqua)) << "the second stripe at " << Y - R.Top;
    }
}

// Under right-to-left reading the indent, the stripes, the expand box and the image start at the
// row's right edge: each pixel is looked for that far from the reading order's starting edge.
TEST_F(DBGridGroupPaintFixture, GroupRowsAndIndentsMirrorUnderRightToLeft) {
    GroupBy(u"City", clYellow);
    GroupBy(u"Kind", clAqua);
    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    Images->SetWidth(16);
    Images->SetHeight(16);
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(16, 16);
    Bmp->Canvas()->Brush()->SetColor(clRed);
    Bmp->Canvas()->FillRect(TRect{0, 0, 16, 16});
    Images->Add(Bmp.get(), nullptr);
    Grid->OnDataGroupGetRowParams = [&](TCustomDBGridKx*, TGroupDataTreeNodeKx* Node, TGroupRowParamsKx* P) {
        if (Node->Level() == 1) {
            P->Images = Images.get();
            P->ImageIndex = 0;
        }
    };
    Grid->DataGrouping()->SetActive(true);
    const int Record = Find(dntDataSetRecordKx);
    ASSERT_EQ(Record, 2);
    for (bool Rtl : {false, true}) {
        SCOPED_TRACE(Rtl ? "right to left" : "left to right");
        Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        Repaint();
        // The first data column's rectangle on the client, and a point Offset pixels in from its
        // starting edge.
        const auto At = [&](int FlatIndex, int Offset) {
            const TRect R = RowRect(FlatIndex);
            return Rtl ? R.Right - 1 - Offset : R.Left + Offset;
        };
        const int OuterTop = RowRect(0).Top + 2;
        const int InnerTop = RowRect(1).Top + 2;
        const int RecordTop = RowRect(Record).Top + 2;
        const struct {
            int Row, Offset, Y;
            TColor Want;
            const char* What;
        } Cases[] = {
            {0, 18 + 2 + 8, OuterTop + 8, clRed, "the image after the expand box"},
            {0, 18 + 2 + 16 + 6, OuterTop, clYellow, "the band after the image"},
            {1, 1, InnerTop, clYellow, "the outer level's stripe"},
            {1, 16, InnerTop, clYellow, "the stripe's last filled pixel"},
            {1, 19, InnerTop, clAqua, "the band past the stripe"},
            {Record, 3, RecordTop, clYellow, "the record's first stripe"},
            {Record, 21, RecordTop, clAqua, "the record's second stripe"},
        };
        for (const auto& C : Cases) {
            EXPECT_EQ(Pixel(At(C.Row, C.Offset), C.Y), Rgb(C.Want)) << C.What;
        }
        // The text reads the right way round from the band's starting edge, past the stripe and the box.
        const std::vector<TCanvasCall> Calls = TextCalls();
        const TCanvasCall* Text = TextCall(Calls, u"Kind: A (3)");
        ASSERT_NE(Text, nullptr);
        const int Width = Grid->Canvas()->TextWidth(u"Kind: A (3)");
        const TRect R = RowRect(1);
        const int FromStart = Rtl ? R.Right - (Text->Args[4] + Width) : Text->Args[4] - R.Left;
        EXPECT_GE(FromStart, 2 * 18 + 2) << "past the stripe and the expand box";
        EXPECT_LE(FromStart, 2 * 18 + 3);
    }
    Grid->SetBiDiMode(bdLeftToRight);
    Grid->OnDataGroupGetRowParams = nullptr;
}

// Scrolled sideways, the band still starts at the data's left edge: at the first scrolling
// column's place, or after the indicator when columns are frozen.
TEST_F(DBGridGroupPaintFixture, AScrolledGridKeepsTheBandAtTheDataEdge) {
    GroupBy(u"City", clYellow);
    GroupBy(u"Kind", clAqua);
    Grid->SetBounds(0, 0, 200, 600);
    Grid->DataGrouping()->SetActive(true);
    for (int Frozen : {0, 1}) {
        Grid->SetFrozenCols(Frozen);
        Grid->SetHorzScrollPos(0);
        Repaint();
        const int DataLeft = RowRect(1).Left;
        Grid->SetHorzScrollPos(60);
        Repaint();
        ASSERT_GT(Grid->GetHorzScrollPos(), 0);
        const int Right = Grid->ClientWidth() - 2;
        if (Frozen > 0) {
            EXPECT_EQ(Pixel(DataLeft + 3, RowRect(1, 0).Top + 2), Rgb(clYellow)) << "the stripe stays";
        }
        EXPECT_EQ(Pixel(Right, RowRect(1, 0).Top + 2), Rgb(clAqua)) << Frozen;
        EXPECT_EQ(Pixel(Right, RowRect(0, 0).Top + 2), Rgb(clYellow)) << Frozen;
    }
}

// With a frozen column the group text over it stays put, clipped at the fixed boundary, while its
// part past the boundary scrolls with the columns there.
TEST_F(DBGridGroupPaintFixture, TheGroupTextOverFrozenColumnsIsClippedApartFromTheScrollingPart) {
    GroupBy(u"City", clYellow);
    Grid->SetBounds(0, 0, 200, 600);
    Grid->DataGrouping()->SetActive(true);
    Grid->SetFrozenCols(1);
    Grid->SetHorzScrollPos(0);
    const std::vector<TCanvasCall> Before = TextCalls();
    const TCanvasCall* Plain = TextCall(Before, u"City: Berlin (7)");
    ASSERT_NE(Plain, nullptr);
    EXPECT_EQ(CountText(Before, u"City: Berlin (7)"), 1) << "unscrolled, one text";
    const int X = Plain->Args[4];
    Grid->SetHorzScrollPos(60);
    const std::vector<TCanvasCall> Calls = TextCalls();
    ASSERT_GT(Grid->GetHorzScrollPos(), 0);
    std::vector<int> Xs;
    for (const TCanvasCall& Call : Calls) {
        if (Call.Text == u"City: Berlin (7)") {
            Xs.push_back(Call.Args[4]);
        }
    }
    ASSERT_EQ(Xs.size(), 2u) << "the frozen part and the scrolling part";
    EXPECT_EQ(Xs[0], X) << "over the frozen column the text stays";
    EXPECT_EQ(X - Xs[1], Grid->GetHorzScrollPos()) << "past the boundary it scrolls with the columns";
}

// A group row's band is painted once a paint, by its first cell; the text goes out once.
TEST_F(DBGridGroupPaintFixture, AGroupRowIsPaintedOncePerPaint) {
    GroupBy(u"City", clYellow);
    Grid->DataGrouping()->SetActive(true);
    const std::vector<TCanvasCall> Calls = TextCalls();
    EXPECT_EQ(CountText(Calls, u"City: Berlin (7)"), 1);
    EXPECT_EQ(CountText(Calls, u"City: Paris (5)"), 1);
    EXPECT_EQ(CountText(Calls, u"Berlin"), 7) << "the records' cells as ever";
    const std::vector<TCanvasCall> Again = TextCalls();
    EXPECT_EQ(CountText(Again, u"City: Berlin (7)"), 1) << "the next paint paints it again";
}

// An image from the row parameters stands before the text, which moves right by the image's
// width + 4; the handler's text and colour are used.
TEST_F(DBGridGroupPaintFixture, TheRowParametersImageShiftsTheText) {
    GroupBy(u"City", clYellow);
    Grid->DataGrouping()->SetActive(true);
    const std::vector<TCanvasCall> Before = TextCalls();
    const TCanvasCall* Plain = TextCall(Before, u"City: Berlin (7)");
    ASSERT_NE(Plain, nullptr);
    const int PlainX = Plain->Args[0];
    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    Images->SetWidth(16);
    Images->SetHeight(16);
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(16, 16);
    Bmp->Canvas()->Brush()->SetColor(clRed);
    Bmp->Canvas()->FillRect(TRect{0, 0, 16, 16});
    Images->Add(Bmp.get(), nullptr);
    Grid->OnDataGroupGetRowParams = [&](TCustomDBGridKx*, TGroupDataTreeNodeKx*, TGroupRowParamsKx* P) {
        P->Images = Images.get();
        P->ImageIndex = 0;
        P->Color = clLime;
        P->GroupRowText += u"!";
    };
    const std::vector<TCanvasCall> Calls = TextCalls();
    const TCanvasCall* Shifted = TextCall(Calls, u"City: Berlin (7)!");
    ASSERT_NE(Shifted, nullptr);
    EXPECT_EQ(Shifted->Args[0] - PlainX, 16 + 4);
    const TRect Row = RowRect(0);
    EXPECT_EQ(Pixel(Row.Left + 18 + 2 + 8, Row.Top + 2 + 8), Rgb(clRed)) << "the image before the text";
    EXPECT_EQ(Pixel(RowRect(0, 4).Right - 4, Row.Top + 2), Rgb(clLime));
}

// A level of its own height grows to an image of the row parameters + 2; the handler reads the
// group's first record.
TEST_F(DBGridGroupPaintFixture, AnImageOfTheRowParametersRaisesAGroupRowOfItsOwnHeight) {
    TGridDataGroupLevelKx* Level = GroupBy(u"City", clYellow);
    Level->SetRowHeight(5);
    Grid->DataGrouping()->SetActive(true);
    ASSERT_EQ(Grid->CalcGroupNodeRowHeight(Node(0)), 5);
    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    Images->SetWidth(16);
    Images->SetHeight(24);
    std::vector<std::string> Seen;
    Grid->OnDataGroupGetRowParams = [&](TCustomDBGridKx*, TGroupDataTreeNodeKx*, TGroupRowParamsKx* P) {
        Seen.push_back(Utf16ToUtf8(Table->FieldByName(u"City")->AsString()));
        P->Images = Images.get();
    };
    const int Paris = 8; // after Berlin's group row and its seven records
    ASSERT_EQ(Node(Paris)->DisplayValue(), u"Paris");
    EXPECT_EQ(Grid->CalcGroupNodeRowHeight(Node(0)), 26);
    EXPECT_EQ(Grid->CalcGroupNodeRowHeight(Node(Paris)), 26);
    EXPECT_EQ(Seen, (std::vector<std::string>{"Berlin", "Paris"}));
    EXPECT_EQ(Table->FieldByName(u"City")->AsString(), u"Berlin") << "the table is where it was";
}

// With the footer in the group row the sums stand under their columns and the group text stops
// before the first column with a sum.
TEST_F(DBGridGroupPaintFixture, FooterValuesInTheGroupRowStandUnderTheirColumns) {
    TGridDataGroupLevelKx* Level = GroupBy(u"City", clYellow);
    Grid->DataGrouping()->ColumnsLoaded();
    TGridDataGroupFooterKx* Footer = Grid->DataGrouping()->Footers()->Add();
    Footer->SetVisible(true);
    TGridDataGroupFooterColumnItemsKx* Items = Footer->ColumnItems();
    ASSERT_EQ(Items->Count(), 5);
    Items->GetItem(Items->ItemIndexByColumn(Grid->Columns()->GetColumn(2)))->SetValueType(gfvSumKx);
    Level->SetFooterInGroupRow(true);
    Grid->DataGrouping()->SetActive(true);
    ASSERT_EQ(Node(0)->NodeType(), dntDataGroupKx);
    const std::vector<TCanvasCall> Calls = TextCalls();
    const TCanvasCall* Sum = TextCall(Calls, u"28"); // 1 + 2 + ... + 7
    ASSERT_NE(Sum, nullptr);
    const TRect Code = RowRect(0, 2);
    EXPECT_GE(Sum->Args[0], Code.Left);
    EXPECT_LE(Sum->Args[0], Code.Right);
    EXPECT_NE(TextCall(Calls, u"50"), nullptr) << "Paris: 8 + ... + 12";
    const TCanvasCall* Text = TextCall(Calls, u"City: Berlin (7)");
    ASSERT_NE(Text, nullptr);
    ASSERT_EQ(Text->Name, u"TextRect");
    EXPECT_LE(Text->Args[2], Code.Left) << "the text's rectangle ends before the sum's column";
    EXPECT_EQ(Find(dntDataGroupFooterKx), -1) << "no footer rows of their own";
}

// With a frozen column and the grid scrolled sideways, the footer values in a group row move with
// their columns: one under a scrolling column scrolls, one under the frozen column stays, and the
// group text's scrolling part stops before the first column with a value.
TEST_F(DBGridGroupPaintFixture, FooterValuesInTheGroupRowFollowTheirColumnsWhenScrolled) {
    TGridDataGroupLevelKx* Level = GroupBy(u"City", clYellow);
    Grid->DataGrouping()->ColumnsLoaded();
    TGridDataGroupFooterKx* Footer = Grid->DataGrouping()->Footers()->Add();
    Footer->SetVisible(true);
    TGridDataGroupFooterColumnItemsKx* Items = Footer->ColumnItems();
    Items->GetItem(Items->ItemIndexByColumn(Grid->Columns()->GetColumn(1)))->SetValueType(gfvCountKx);
    Items->GetItem(Items->ItemIndexByColumn(Grid->Columns()->GetColumn(2)))->SetValueType(gfvSumKx);
    Level->SetFooterInGroupRow(true);
    Grid->SetBounds(0, 0, 260, 600);
    Grid->DataGrouping()->SetActive(true);
    Grid->SetFrozenCols(2);
    ASSERT_EQ(Node(0)->NodeType(), dntDataGroupKx);
    for (const int Scroll : {0, 40}) {
        Grid->SetHorzScrollPos(Scroll);
        const std::vector<TCanvasCall> Calls = TextCalls();
        SCOPED_TRACE(Grid->GetHorzScrollPos());
        const TCanvasCall* Count = TextCall(Calls, u"7");
        const TCanvasCall* Sum = TextCall(Calls, u"28"); // 1 + 2 + ... + 7
        ASSERT_NE(Count, nullptr);
        ASSERT_NE(Sum, nullptr);
        const TRect Frozen = RowRect(0, 1);
        const TRect Code = RowRect(0, 2);
        // A cell partly scrolled off is cut at the fixed boundary: compare right edges.
        EXPECT_EQ(Count->Args[2], Frozen.Right) << "under the frozen column";
        EXPECT_EQ(Sum->Args[2], Code.Right) << "under its scrolled column";
    }
    ASSERT_GT(Grid->GetHorzScrollPos(), 0);
    // With the first value under a scrolling column, the text's scrolling part stops where it starts.
    Items->GetItem(Items->ItemIndexByColumn(Grid->Columns()->GetColumn(1)))->SetValueType(gfvNonKx);
    const std::vector<TCanvasCall> Calls = TextCalls();
    const TCanvasCall* Sum = TextCall(Calls, u"28");
    ASSERT_NE(Sum, nullptr);
    std::vector<int> Rights;
    for (const TCanvasCall& Call : Calls) {
        if (Call.Text == u"City: Berlin (7)") {
            Rights.push_back(Call.Args[2]);
        }
    }
    ASSERT_EQ(Rights.size(), 2u) << "the frozen part and the scrolling part";
    EXPECT_EQ(Rights[1], Sum->Args[0]);
}

// The grand totals of a group footer fill a footer row below the data, under their columns, and a
// cut total shows in a hint.
TEST_F(DBGridGroupPaintFixture, TheGrandTotalsStandInTheFooterRowAndHintWhenCut) {
    GroupBy(u"City", clYellow);
    Grid->DataGrouping()->ColumnsLoaded();
    TGridDataGroupFooterKx* Footer = Grid->DataGrouping()->Footers()->Add();
    Footer->SetVisible(true);
    TGridDataGroupFooterColumnItemsKx* Items = Footer->ColumnItems();
    Items->GetItem(Items->ItemIndexByColumn(Grid->Columns()->GetColumn(2)))->SetValueType(gfvSumKx);
    Grid->DataGrouping()->SetActive(true);
    ASSERT_EQ(Grid->FooterRowCount(), 0);
    const int TotalRow = Grid->FullRowCount() - 1;
    ASSERT_GT(TotalRow, Grid->RowCount() - 1) << "a footer row below the data";
    const std::vector<TCanvasCall> Calls = TextCalls();
    const TCanvasCall* Total = TextCall(Calls, u"78"); // 1 + ... + 12
    ASSERT_NE(Total, nullptr);
    const TRect Cell = Grid->CellRect(2 + Grid->IndicatorOffset(), TotalRow);
    EXPECT_GE(Total->Args[0], Cell.Left);
    EXPECT_LE(Total->Args[0], Cell.Right);

    Grid->Columns()->GetColumn(2)->SetWidth(8);
    Grid->SetShowHint(true);
    Application()->ProcessMessages();
    const TRect Cut = Grid->CellRect(2 + Grid->IndicatorOffset(), TotalRow);
    const TPoint P{(Cut.Left + Cut.Right) / 2, (Cut.Top + Cut.Bottom) / 2};
    InputMouseMove(Grid->ClientToScreen(P));
    Application()->ProcessMessages();
    THintInfo Info;
    Info.HintControl = Grid;
    Info.HintPos = Grid->ClientToScreen(P);
    Info.HintMaxWidth = 1000;
    Info.CursorRect = Grid->ClientRect();
    Info.CursorPos = P;
    Grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
    EXPECT_EQ(Info.HintStr, u"78");
    EXPECT_EQ(Info.CursorRect, Cut);
}

// The bottom line of a record's first cell follows the row below: a group row, a footer row, a
// record or none; with data lines on, it is drawn whatever follows.
TEST_F(DBGridGroupPaintFixture, ARecordsFirstCellBottomLineFollowsTheNextRow) {
    GroupBy(u"City", clYellow);
    Grid->DataGrouping()->ColumnsLoaded();
    Grid->DataGrouping()->Footers()->Add()->SetVisible(true);
    TDBGridLineParamsKx* L = Grid->GridLineParams();
    L->SetDataHorzColor(clRed);
    L->SetDataVertColor(clBlue);
    Grid->FooterParams()->SetHorzLineColor(clLime);
    Grid->DataGrouping()->SetActive(true);
    // Rows of each kind below a record: a footer after Berlin's last, a group after Berlin's
    // footer, a record inside Paris; Paris's last record ends the list once footers are hidden.
    int BeforeFooter = -1;
    int BeforeRecord = -1;
    for (int I = 0; I + 1 < Tree()->FlatVisibleCount(); ++I) {
        if (Node(I)->NodeType() != dntDataSetRecordKx) {
            continue;
        }
        if (Node(I + 1)->NodeType() == dntDataGroupFooterKx && BeforeFooter < 0) {
            BeforeFooter = I;
        }
        if (Node(I + 1)->NodeType() == dntDataSetRecordKx) {
            BeforeRecord = I;
        }
    }
    ASSERT_GE(BeforeFooter, 0) << "footer rows follow the groups";
    ASSERT_GE(BeforeRecord, 0);
    const TColor None = clNone; // no line: the cell's own colour
    const struct {
        const char* What;
        bool DataLines;
        bool FooterLines;
        int Row;
        TColor Line;
    } Cases[] = {
        {"a record below: the ordinary rule, no data lines", false, true, BeforeRecord, None},
        {"a record below, data lines on", true, true, BeforeRecord, clRed},
        {"a footer below, footer lines on: the footer's line", false, true, BeforeFooter, clLime},
        {"a footer below, footer lines off", false, false, BeforeFooter, None},
        {"a footer below, data lines on", true, false, BeforeFooter, clRed},
    };
    for (const auto& C : Cases) {
        L->SetDataHorzLines(C.DataLines);
        Grid->FooterParams()->SetHorzLines(C.FooterLines);
        Repaint();
        const TRect R = RowRect(C.Row);
        const TColor Below = Pixel(R.Right - 6, R.Bottom - 1);
        EXPECT_EQ(Below, C.Line == None ? Rgb(Grid->Color()) : Rgb(C.Line)) << C.What;
    }
    // The footer row takes the footer colour, the grid's while it is not set.
    const TRect F = RowRect(BeforeFooter + 1, 1);
    EXPECT_EQ(Pixel(F.Right - 3, F.Top + 2), Rgb(Grid->FooterParams()->GetColor()));

    L->SetDataHorzLines(false);
    Grid->DataGrouping()->Footers()->GetFooter(0)->SetVisible(false);
    Repaint();
    int BeforeGroup = -1;
    for (int I = 0; I + 1 < Tree()->FlatVisibleCount(); ++I) {
        if (Node(I)->NodeType() == dntDataSetRecordKx && Node(I + 1)->NodeType() == dntDataGroupKx) {
            BeforeGroup = I;
        }
    }
    ASSERT_GE(BeforeGroup, 0);
    const TRect G = RowRect(BeforeGroup);
    EXPECT_EQ(Pixel(G.Right - 6, G.Bottom - 1), Rgb(clRed)) << "a group below: the data line";
    const int Last = Tree()->FlatVisibleCount() - 1;
    ASSERT_EQ(Node(Last)->NodeType(), dntDataSetRecordKx);
    const TRect R = RowRect(Last);
    EXPECT_EQ(Pixel(R.Right - 6, R.Bottom - 1), Rgb(DarkerColor(clBlue, clRed))) << "none below";
}

} // namespace kx::test
