// Title cells: sort markers and indexes as the column narrows, the pressed shift, vertical
// captions, the filter button's visibility and the title events.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"

#include "gridbase/ToolCtrlsKx.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

namespace kx::test {
namespace {

class DBGridKxTitleCellTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        OpenWithRows();
        Bind();
        Application()->ProcessMessages();
    }
    std::vector<TCanvasCall> TitleCalls(int DataCol) {
        const int Col = Grid->DataToRawColumn(DataCol);
        TCanvas* C = Grid->Canvas();
        C->StartRecording();
        Grid->PaintCell(Col, 0, {gdFixed}, Grid->CellRect(Col, 0));
        return C->StopRecording();
    }
    TColumnKx* Column(int I) { return Grid->Columns()->GetColumn(I); }
};

// What a title cell wrote: its caption's rectangle and the sort index, if any.
struct TTitleCellWritten {
    const TCanvasCall* Caption = nullptr;
    const TCanvasCall* Index = nullptr;
};

TTitleCellWritten TitleCellFind(const std::vector<TCanvasCall>& Calls, const String& Caption) {
    TTitleCellWritten W;
    for (const TCanvasCall& Call : Calls) {
        if (Call.Text == Caption) {
            W.Caption = &Call;
        } else if (Call.Name == u"TextOut" && !Call.Text.empty()) {
            W.Index = &Call;
        }
    }
    return W;
}
// The answer points into Calls, which must outlive it.
TTitleCellWritten TitleCellFind(std::vector<TCanvasCall>&& Calls, const String& Caption) = delete;

// Where a caption call puts its text: the origin of TextRect, the rectangle's corner of DrawText.
TPoint TitleCellOrigin(const TCanvasCall& Call) {
    return Call.Name == u"TextRect" ? TPoint{Call.Args[4], Call.Args[5]} : TPoint{Call.Args[0], Call.Args[1]};
}

void TitleCellMarkTwo(TCustomDBGridKx* G) {
    G->SetOptionsKx(G->OptionsKx() | TDBGridKxOptions{dghMultiSortMarking});
    G->Columns()->GetColumn(0)->Title()->SetSortMarker(smDownKx);
    G->Columns()->GetColumn(1)->Title()->SetSortMarker(smUpKx);
}

// As the column narrows the caption first makes room for marker and index, then the marker drops
// out (the caption regains 14 pixels), then the index.
TEST_F(DBGridKxTitleCellTest, SortMarkerThenIndexDropOutAsTheColumnNarrows) {
    TitleCellMarkTwo(Grid);
    const struct {
        int Width;
        bool Marker;
        bool Index;
    } Cases[] = {{60, true, true}, {18, false, true}, {6, false, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Width);
        Column(0)->SetWidth(Case.Width);
        Application()->ProcessMessages();
        const std::vector<TCanvasCall> Calls = TitleCalls(0);
        const TTitleCellWritten W = TitleCellFind(Calls, u"Id");
        ASSERT_NE(W.Caption, nullptr);
        ASSERT_GE(W.Caption->Args.size(), 4u);
        EXPECT_EQ(W.Index != nullptr, Case.Index);
        const TRect Cell = Grid->CellRect(Grid->DataToRawColumn(0), 0);
        // Room kept right of the caption: 16 + the index (marker and index), 2 + the index
        // (index only), nothing.
        const int Room = Cell.Right - 1 - W.Caption->Args[2];
        if (Case.Marker) {
            EXPECT_GE(Room, 16 + 3) << Utf8(W.Caption->ToString());
        } else if (Case.Index) {
            EXPECT_GE(Room, 2);
            EXPECT_LT(Room, 16);
        } else {
            EXPECT_LE(Room, 1);
        }
    }
}

// One marked column shows no index; two show theirs.
TEST_F(DBGridKxTitleCellTest, SortIndexOnlyWithTwoMarkedColumns) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghMultiSortMarking});
    Column(0)->Title()->SetSortMarker(smDownKx);
    const std::vector<TCanvasCall> Unmarked = TitleCalls(0);
    EXPECT_EQ(TitleCellFind(Unmarked, u"Id").Index, nullptr);
    Column(1)->Title()->SetSortMarker(smUpKx);
    for (int I : {0, 1}) {
        const std::vector<TCanvasCall> Calls = TitleCalls(I);
        const TTitleCellWritten W = TitleCellFind(Calls, Column(I)->Title()->Caption());
        ASSERT_NE(W.Index, nullptr) << I;
        EXPECT_EQ(W.Index->Text, IntToStr(I + 1));
    }
}

// A pressed title moves caption and index right and down by 1, by 2 with multi-line titles.
TEST_F(DBGridKxTitleCellTest, PressedTitleShiftsItsContents) {
    TitleCellMarkTwo(Grid);
    for (int Lines : {0, 2}) {
        SCOPED_TRACE(Lines);
        Grid->TitleParams()->SetRowLines(Lines);
        Application()->ProcessMessages();
        Grid->SetTitlePressed(-1, false);
        const std::vector<TCanvasCall> Up = TitleCalls(0);
        Grid->SetTitlePressed(0, true);
        const std::vector<TCanvasCall> Down = TitleCalls(0);
        Grid->SetTitlePressed(-1, false);
        const int N = Lines == 0 ? 1 : 2;
        const TTitleCellWritten U = TitleCellFind(Up, u"Id");
        const TTitleCellWritten D = TitleCellFind(Down, u"Id");
        ASSERT_TRUE(U.Caption && D.Caption && U.Index && D.Index);
        const TPoint Shifted{TitleCellOrigin(*U.Caption).X + N, TitleCellOrigin(*U.Caption).Y + N};
        EXPECT_EQ(TitleCellOrigin(*D.Caption), Shifted) << Utf8(D.Caption->ToString()) << Utf8(U.Caption->ToString());
        EXPECT_EQ(D.Index->Args[0], U.Index->Args[0] + N);
        EXPECT_EQ(D.Index->Args[1], U.Index->Args[1] + N);
    }
    // Another column's press leaves this title alone.
    Grid->SetTitlePressed(1, true);
    const std::vector<TCanvasCall> OtherCalls = TitleCalls(0);
    const TTitleCellWritten Other = TitleCellFind(OtherCalls, u"Id");
    Grid->SetTitlePressed(-1, false);
    const std::vector<TCanvasCall> PlainCalls = TitleCalls(0);
    const TTitleCellWritten Plain = TitleCellFind(PlainCalls, u"Id");
    ASSERT_TRUE(Other.Caption && Plain.Caption);
    EXPECT_EQ(Other.Caption->Args, Plain.Caption->Args);
}

// A 3-D title's caption starts one pixel below the frame's top edge, as a framed data cell's text
// does; it was drawn against the edge, its first line one pixel under the light line. Without the
// frame (or drawn by themes) the caption keeps to the cell's top.
TEST_F(DBGridKxTitleCellTest, CaptionKeepsOffTheTopOfA3DFrame) {
    const struct {
        bool Fixed3D, Themed;
        int Top;
        const char* What;
    } Cases[] = {
        {true, false, 2, "a 3-D frame: its top edge, then one pixel"},
        {false, false, 0, "no frame"},
        {true, true, 1, "drawn by themes: inside the element's one-pixel border"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TStyleServicesScope Look(Case.Themed);
        Grid->SetOptionsKx(Case.Fixed3D ? Grid->OptionsKx() | TDBGridKxOptions{dghFixed3D}
                                        : Grid->OptionsKx() - TDBGridKxOptions{dghFixed3D});
        Application()->ProcessMessages();
        const std::vector<TCanvasCall> Calls = TitleCalls(1);
        const TTitleCellWritten W = TitleCellFind(Calls, Column(1)->Title()->Caption());
        ASSERT_NE(W.Caption, nullptr);
        const TRect Cell = Grid->CellRect(Grid->DataToRawColumn(1), 0);
        EXPECT_EQ(TitleCellOrigin(*W.Caption).Y, Cell.Top + Case.Top) << Utf8(W.Caption->ToString());
    }
}

// A vertical title writes its caption through the rotated writer, not the cell text writer.
TEST_F(DBGridKxTitleCellTest, VerticalTitleWritesRotatedText) {
    Grid->TitleParams()->SetRowHeight(60);
    Column(1)->Title()->SetOrientation(tohVertical);
    Application()->ProcessMessages();
    const std::vector<TCanvasCall> Vertical = TitleCalls(1);
    const std::vector<TCanvasCall> Horizontal = TitleCalls(0);
    const TTitleCellWritten V = TitleCellFind(Vertical, u"Name");
    const TTitleCellWritten H = TitleCellFind(Horizontal, u"Id");
    ASSERT_TRUE(V.Caption && H.Caption);
    EXPECT_NE(V.Caption->Name, H.Caption->Name) << Utf8(V.Caption->ToString());
}

// The filter button in the titles: always, never, or with the cell hot or its list open; design
// time always shows it.
TEST(TitleFilterButtonShownKxTest, ByDrawTime) {
    const struct {
        TDBGridFilterButtonDrawTimeKx Time;
        bool Designing, ListOpen, Hot, Idle, Shown;
    } Cases[] = {
        {fbdtAlwaysKx, false, false, false, true, true},  {fbdtNeverKx, false, false, true, true, false},
        {fbdtNeverKx, true, false, false, true, true},    {fbdtWhenHotKx, false, false, false, true, false},
        {fbdtWhenHotKx, false, false, true, true, true},  {fbdtWhenHotKx, false, false, true, false, false},
        {fbdtWhenHotKx, false, true, false, false, true},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(TitleFilterButtonShownKx(C.Time, C.Designing, C.ListOpen, C.Hot, C.Idle), C.Shown)
            << static_cast<int>(C.Time) << C.Designing << C.ListOpen << C.Hot << C.Idle;
    }
}

// The grid hands the filter button's decision to the title events, and the events run in order:
// the button parameters, the title parameters, the drawing; a processed drawing writes nothing.
TEST_F(DBGridKxTitleCellTest, TitleEventsInOrderAndTheFilterButton) {
    std::vector<String> Order;
    bool FilterButton = false;
    Grid->OnGetBtnParams = [&](TObject*, TColumnKx*, TFont*, TColor&, TSortMarkerKx&, bool) {
        Order.push_back(u"btn");
    };
    Grid->OnGetTitleParams = [&](TCustomDBGridKx*, TDBGridDrawTitleCellParamsKx* P) {
        Order.push_back(u"params");
        FilterButton = P->DrawFilterButton;
    };
    Grid->OnDrawTitleCell = [&](TCustomDBGridKx*, TCanvas*, const TRect&, TDBGridDrawTitleCellParamsKx*,
                                bool& Processed) {
        Order.push_back(u"draw");
        Processed = true;
    };
    const std::vector<TCanvasCall> Calls = TitleCalls(0);
    EXPECT_EQ(Order, (std::vector<String>{u"btn", u"params", u"draw"}));
    EXPECT_EQ(TitleCellFind(Calls, u"Id").Caption, nullptr);
    EXPECT_FALSE(FilterButton) << "no filter in the titles";
    Grid->STFilter()->SetLocation(stflInTitleFilterKx);
    Grid->STFilter()->SetVisible(true);
    for (auto [Time, Shown] :
         {std::pair{fbdtAlwaysKx, true}, std::pair{fbdtNeverKx, false}, std::pair{fbdtWhenHotKx, false}}) {
        Grid->STFilter()->SetFilterButtonDrawTime(Time);
        TitleCalls(0);
        EXPECT_EQ(FilterButton, Shown) << static_cast<int>(Time);
    }
}

// Two columns under one super-title: each leaf writes its caption in its own lower part, the
// parent's caption is written once per paint over both, and again in the next paint.
TEST_F(DBGridKxTitleCellTest, MultiTitleParentDrawnOncePerPaint) {
    Column(0)->Title()->SetCaption(u"Person|Id");
    Column(1)->Title()->SetCaption(u"Person|Name");
    Grid->SetUseMultiTitle(true);
    Application()->ProcessMessages();
    const TRect Cell0 = Grid->CellRect(Grid->DataToRawColumn(0), 0);
    for (int Paint = 0; Paint < 2; ++Paint) {
        SCOPED_TRACE(Paint);
        TCanvas* C = Grid->Canvas();
        C->StartRecording();
        Grid->Invalidate();
        Application()->ProcessMessages();
        const std::vector<TCanvasCall> Calls = C->StopRecording();
        int Parents = 0;
        const TCanvasCall* Leaf = nullptr;
        for (const TCanvasCall& Call : Calls) {
            // A wrapped caption is measured first (DT_CALCRECT); that writes nothing.
            const bool Measure = Call.Name == u"DrawText" && (Call.Args.back() & DT_CALCRECT) != 0;
            Parents += Call.Text == u"Person" && !Measure ? 1 : 0;
            Leaf = Call.Text == u"Id" ? &Call : Leaf;
        }
        EXPECT_EQ(Parents, 1);
        ASSERT_NE(Leaf, nullptr);
        EXPECT_GE(TitleCellOrigin(*Leaf).Y, Cell0.Bottom - Grid->MultiTitleLeaf(Column(0))->Height)
            << Utf8(Leaf->ToString());
    }
}

// The filter row under the titles fills its data cells in the filter's colour; the indicator's
// cell of that row keeps the indicator's.
TEST_F(DBGridKxTitleCellTest, FilterRowCellsInTheFiltersColour) {
    Grid->STFilter()->SetColor(clYellow);
    Grid->STFilter()->SetVisible(true);
    Application()->ProcessMessages();
    ASSERT_EQ(Grid->TopDataOffset(), 2);
    Grid->Invalidate();
    Application()->ProcessMessages();
    const auto Image = GetWindowImage(Grid->Handle());
    const TRect Cell = Grid->CellRect(Grid->DataToRawColumn(1), 1);
    EXPECT_EQ(static_cast<TColor>(Image.PixelColor(Cell.Left + Cell.Width() / 2, Cell.Top + Cell.Height() / 2)),
              static_cast<TColor>(ColorToRGB(clYellow)));
    const TRect Indicator = Grid->CellRect(0, 1);
    EXPECT_NE(static_cast<TColor>(Image.PixelColor(Indicator.Left + 3, Indicator.Top + 3)),
              static_cast<TColor>(ColorToRGB(clYellow)));
}

// Away from the mouse the filter buttons, in the titles and in the filter row, are a little faded
// but keep a dark glyph; faded to 80 percent their glyph was the pale grey of a disabled button.
TEST_F(DBGridKxTitleCellTest, FilterButtonsAwayFromTheMouseKeepADarkGlyph) {
    Column(1)->SetWidth(90);
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghFixed3D});
    for (const TSTFilterLocationKx Location : {stflInTitleFilterKx, stflUnderTitleFilterKx}) {
        const bool InTitle = Location == stflInTitleFilterKx;
        Grid->STFilter()->SetLocation(Location);
        Grid->STFilter()->SetVisible(true);
        for (const bool Themed : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (InTitle ? "in the titles, " : "in the filter row, ") << (Themed ? "themed" : "classic"));
            TStyleServicesScope Look(Themed);
            Grid->Invalidate();
            Application()->ProcessMessages();
            const auto Image = GetWindowImage(Grid->Handle());
            const TRect Cell = Grid->CellRect(Grid->DataToRawColumn(1), InTitle ? 0 : 1);
            int Darkest = 255;
            for (int X = Cell.Right - 18; X < Cell.Right - 2; ++X) {
                for (int Y = Cell.Top + 2; Y < Cell.Bottom - 2; ++Y) {
                    Darkest = std::min(Darkest, ColorLuminance(static_cast<TColor>(Image.PixelColor(X, Y))));
                }
            }
            EXPECT_LT(Darkest, 128);
        }
    }
}

// A selected column's caption: white on the dark selection colour in the classic look; the themed
// look paints the selected title as its pressed header item, light, so the caption keeps the title
// font's colour there.
TEST_F(DBGridKxTitleCellTest, SelectedColumnCaptionReadableInBothLooks) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Grid->SetAllowedSelections(TDBGridKxAllowedSelections{TDBGridKxSelectionType::gstColumns});
    Grid->Selection()->Columns()->Select(Column(1), false);
    ASSERT_EQ(Grid->Selection()->SelectionType(), TDBGridKxSelectionType::gstColumns);
    const TColor TitleFont = Column(1)->Title()->Font()->Color();
    for (const bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        const std::vector<TCanvasCall> Calls = TitleCalls(1);
        const TTitleCellWritten W = TitleCellFind(Calls, Column(1)->Title()->Caption());
        ASSERT_NE(W.Caption, nullptr);
        EXPECT_EQ(W.Caption->Color, Themed ? TitleFont : clWhite);
        // An unselected title writes in the title font's colour in both.
        const std::vector<TCanvasCall> OtherCalls = TitleCalls(2);
        const TTitleCellWritten Other = TitleCellFind(OtherCalls, Column(2)->Title()->Caption());
        ASSERT_NE(Other.Caption, nullptr);
        EXPECT_EQ(Other.Caption->Color, Column(2)->Title()->Font()->Color());
    }
}

} // namespace
} // namespace kx::test
