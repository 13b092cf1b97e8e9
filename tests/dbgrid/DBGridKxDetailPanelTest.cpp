// The row detail panel: its limits, opening and closing with their permission, the control's
// place and size under the current row, the sign and its hit test, the keys and clicks that open
// it, its sizing bar driven by injected mouse messages, and the record moves that close it.
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace kx::test {

namespace {

class DetailPanelFixture : public DBGridMouseFixture {
public:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Panel()->SetActive(true);
        Application()->ProcessMessages();
    }
    TRowDetailPanelKx* Panel() { return Grid->RowDetailPanel(); }
    TRowDetailPanelControlKx* Control() { return Grid->RowDetailPanelControl(); }
    int DataRow(int Index) { return Grid->TopDataOffset() + Index; }
    // The middle of the sign in data row Index's first cell.
    TPoint SignAt(int Index) {
        const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), DataRow(Index));
        return TPoint{R.Left + 9, R.Top + 5};
    }
    TEdit* AddEdit() {
        auto* Edit = New<TEdit>(Form);
        Edit->SetParent(Control());
        Edit->SetBounds(10, 10, 80, 21);
        return Edit;
    }
    LRESULT HitTest(const TPoint& ControlPoint) {
        const TPoint S = Control()->ClientToScreen(ControlPoint);
        return SendMessage(Control()->WindowHandle(), WM_NCHITTEST, 0, MakeLParam(S.X, S.Y));
    }
    void MoveScreen(const TPoint& S) {
        InputMouseMove(S);
        Application()->ProcessMessages();
    }
};

// The grid's window image read at client points (the image has the window's border around them).
class TGridPixels {
public:
    explicit TGridPixels(TWinControl* Grid) : FImage(GetWindowImage(Grid->Handle())) {
        TRect Window;
        GetWindowRect(Grid->Handle(), Window);
        const TPoint Origin = Grid->ClientOrigin();
        FDX = Origin.X - Window.Left;
        FDY = Origin.Y - Window.Top;
    }
    Integer operator()(int X, int Y) const { return FImage.PixelColor(X + FDX, Y + FDY); }

private:
    TWindowImage FImage;
    int FDX = 0;
    int FDY = 0;
};

class TRecordingCenter : public TDBGridKxCenter {
public:
    void RowDetailPanelShow(TObject*, bool&) override { Calls->push_back("center show"); }
    void RowDetailPanelHide(TObject*, bool&) override { Calls->push_back("center hide"); }
    std::vector<std::string>* Calls = nullptr;
};

} // namespace

TEST_F(DetailPanelFixture, HeightStaysWithinItsLimits) {
    Panel()->SetMinHeight(50);
    Panel()->SetMaxHeight(100);
    const struct { int Set, Want; } Cases[] = {{20, 50}, {500, 100}, {70, 70}, {50, 50}, {101, 100}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Set);
        Panel()->SetHeight(C.Set);
        EXPECT_EQ(Panel()->Height(), C.Want);
    }
    // A higher minimum lifts the height; switching sizing on brings it under a lowered maximum.
    Panel()->SetHeight(60);
    Panel()->SetMinHeight(80);
    EXPECT_EQ(Panel()->Height(), 80);
    Panel()->SetMinHeight(1);
    Panel()->SetMaxHeight(0);
    Panel()->SetHeight(150);
    Panel()->SetMaxHeight(90);
    EXPECT_EQ(Panel()->Height(), 150) << "a new maximum alone leaves the height";
    Panel()->SetVertSizing(true);
    EXPECT_EQ(Panel()->Height(), 90);
}

TEST_F(DetailPanelFixture, OpenRowIsTallerByThePanelAndTheControlSitsUnderIt) {
    const int Plain = Grid->GetRowHeightAt(DataRow(0));
    Panel()->SetHeight(60);
    Panel()->SetVisible(true);
    ASSERT_TRUE(Panel()->Visible());
    EXPECT_EQ(Grid->GetRowHeightAt(DataRow(0)), Plain + 60);
    EXPECT_EQ(Grid->GetRowHeightAt(DataRow(1)), Plain);
    const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), DataRow(0));
    EXPECT_TRUE(Control()->Visible());
    EXPECT_EQ(Control()->Top(), R.Top + Grid->GetDataRowHeight(0));
    EXPECT_EQ(Control()->Left(), R.Left + 18);
    EXPECT_EQ(Control()->Height(), 60);
    EXPECT_EQ(Control()->Left() + Control()->Width(), Grid->HorzAxis()->RolInClientBoundary() - Grid->GridLineWidth());
    // A new height moves the row's bottom with it.
    Panel()->SetHeight(80);
    EXPECT_EQ(Grid->GetRowHeightAt(DataRow(0)), Plain + 80);
    EXPECT_EQ(Control()->Height(), 80);
    Panel()->SetVisible(false);
    EXPECT_FALSE(Control()->Visible());
    EXPECT_EQ(Grid->GetRowHeightAt(DataRow(0)), Plain);
    // Switching the panel off closes it.
    Panel()->SetVisible(true);
    Panel()->SetActive(false);
    EXPECT_FALSE(Panel()->Visible());
    EXPECT_FALSE(Control()->Visible());
    EXPECT_EQ(Grid->GetRowHeightAt(DataRow(0)), Plain);
}

TEST_F(DetailPanelFixture, OpeningOnTheLastVisibleRowScrollsButKeepsTheRowTop) {
    const int Last = Grid->LastFullVisibleRow();
    Grid->MoveBy(Last - Grid->Row());
    ASSERT_EQ(Grid->Row(), Last);
    const Int64 Before = Grid->GetVertScrollPos();
    Panel()->SetHeight(100);
    Panel()->SetVisible(true);
    ASSERT_TRUE(Panel()->Visible());
    EXPECT_GT(Grid->GetVertScrollPos(), Before);
    const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->Row());
    EXPECT_GE(R.Top, Grid->VertAxis()->FixedBoundary()) << "the row's top stays in view";
    EXPECT_TRUE(Control()->Visible());
    EXPECT_LE(Control()->Top() + Control()->Height(), Grid->VertAxis()->ContraStart());

    // A panel taller than the whole data area scrolls no further than the row's top.
    Panel()->SetVisible(false);
    Grid->MoveBy(3);
    Panel()->SetMaxHeight(0);
    Panel()->SetHeight(1000);
    Panel()->SetVisible(true);
    const TRect Top = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->Row());
    EXPECT_EQ(Top.Top, Grid->VertAxis()->FixedBoundary());
}

TEST_F(DetailPanelFixture, PanelGetsOnlyTheRoomLeftAboveTheFooter) {
    const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), DataRow(0));
    const int RowBottom = R.Top + Grid->GetDataRowHeight(0);
    const int Room = Grid->VertAxis()->ContraStart() - RowBottom;
    Grid->SetBounds(0, 0, Grid->Width(), Grid->Height() - Room + 80);
    Application()->ProcessMessages();
    ASSERT_EQ(Grid->VertAxis()->ContraStart() - RowBottom, 80);
    Panel()->SetHeight(120);
    Panel()->SetVisible(true);
    ASSERT_TRUE(Panel()->Visible());
    EXPECT_EQ(Control()->Height(), 80);
    EXPECT_EQ(Panel()->Height(), 120) << "the setting keeps its value";
}

// A stored form may hold any height. At 10,000,000 the open row was that tall and the first paint
// walked the pixels of its lines down the whole row (still painting after a minute). The row now
// takes at most the tallest window a surface can paint, the control the room left, and the paint
// costs what any paint of the window costs.
TEST_F(DetailPanelFixture, AHugePanelHeightKeepsTheRowBoundedAndPaints) {
    const int Plain = Grid->GetRowHeightAt(DataRow(0));
    Panel()->SetHeight(10000000);
    Panel()->SetVisible(true);
    ASSERT_TRUE(Panel()->Visible());
    EXPECT_EQ(Panel()->Height(), 10000000) << "the setting keeps its value";
    ASSERT_EQ(Grid->GetRowHeightAt(DataRow(0)), Plain + 32767);
    EXPECT_TRUE(Control()->Visible());
    EXPECT_EQ(Control()->Top() + Control()->Height(), Grid->VertAxis()->ContraStart());
    const int Paints = Grid->PaintCount;
    Grid->Invalidate();
    Application()->ProcessMessages();
    EXPECT_GT(Grid->PaintCount, Paints);
    // The indicator's edge beside the open row is drawn down to the bottom of the data area.
    const auto Image = GetWindowImage(Grid->Handle());
    TRect Window;
    ASSERT_TRUE(GetWindowRect(Grid->Handle(), Window));
    const TPoint Origin = Grid->ClientOrigin();
    const TRect Cell = Grid->CalcCellRect(0, DataRow(0));
    const int EdgeX = Cell.Right - 1 + Origin.X - Window.Left;
    const Integer Edge = Image.PixelColor(EdgeX, Cell.Top + 2 + Origin.Y - Window.Top);
    EXPECT_NE(Edge, static_cast<Integer>(ColorToRGB(clWhite)));
    EXPECT_EQ(Image.PixelColor(EdgeX, Grid->VertAxis()->ContraStart() - 1 + Origin.Y - Window.Top), Edge);
}

TEST_F(DetailPanelFixture, OpeningIsRefusedWithoutALinkOrPermission) {
    std::vector<std::string> Calls;
    TRecordingCenter* Center = New<TRecordingCenter>();
    TOwnedPtr<TRecordingCenter> Own(Center);
    Center->Calls = &Calls;
    TDBGridKxCenter* Shared = Grid->Center();
    Grid->SetCenter(Center);
    bool Allow = true;
    Grid->OnRowDetailPanelShow = [&](TCustomDBGridKx*, bool& CanShow) {
        Calls.push_back("grid show " + std::string(CanShow ? "yes" : "no"));
        CanShow = CanShow && Allow;
    };
    Grid->OnRowDetailPanelHide = [&](TCustomDBGridKx*, bool& CanHide) {
        Calls.push_back("grid hide");
        CanHide = Allow;
    };
    Allow = false;
    Panel()->SetVisible(true);
    EXPECT_FALSE(Panel()->Visible());
    EXPECT_FALSE(Control()->Visible());
    EXPECT_EQ(Calls, (std::vector<std::string>{"center show", "grid show yes"}));

    Calls.clear();
    Allow = true;
    Panel()->SetVisible(true);
    EXPECT_TRUE(Panel()->Visible());
    // A handler that keeps the panel open keeps the record too.
    Allow = false;
    const int Id = CurrentId();
    EXPECT_EQ(Grid->MoveBy(2), 0);
    EXPECT_EQ(CurrentId(), Id);
    EXPECT_TRUE(Panel()->Visible());
    Allow = true;
    Panel()->SetVisible(false);
    EXPECT_FALSE(Panel()->Visible());

    // A closed or empty dataset is asked too, but starts from a refusal.
    const struct {
        const char* Name;
        std::function<void()> Make;
    } Refusing[] = {
        {"empty", [&] { Table->EmptyTable(); }},
        {"closed", [&] { Table->Close(); }},
    };
    for (const auto& R : Refusing) {
        SCOPED_TRACE(R.Name);
        R.Make();
        Application()->ProcessMessages();
        Calls.clear();
        Panel()->SetVisible(true);
        EXPECT_FALSE(Panel()->Visible());
        EXPECT_EQ(Calls, (std::vector<std::string>{"center show", "grid show no"}));
    }
    Grid->OnRowDetailPanelShow = nullptr;
    Grid->OnRowDetailPanelHide = nullptr;
    Grid->SetCenter(Shared);
}

TEST_F(DetailPanelFixture, RightToLeftPlacesTheControlAsFarFromTheRightEdge) {
    Panel()->SetWidth(150);
    Panel()->SetVisible(true);
    const int LeftToRight = Control()->Left();
    const int Top = Control()->Top();
    Grid->SetBiDiMode(bdRightToLeft);
    Application()->ProcessMessages();
    Grid->PlaceRowDetailControl();
    EXPECT_EQ(Grid->ClientWidth() - (Control()->Left() + Control()->Width()), LeftToRight);
    EXPECT_EQ(Control()->Width(), 150);
    EXPECT_EQ(Control()->Top(), Top);
}

TEST_F(DetailPanelFixture, SignHitTestCoversEighteenPixelsFromItsStart) {
    const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), DataRow(0));
    const int W = R.Width();
    bool Has = true;
    Grid->OnCheckRowHaveDetailPanel = [&](TCustomDBGridKx*, bool& Value) { Value = Value && Has; };
    const struct {
        bool Rtl;
        int X;
        int Column;
        bool Has, Want;
    } Cases[] = {
        {false, 0, 0, true, true},    {false, 17, 0, true, true},    {false, 18, 0, true, false},
        {false, -1, 0, true, false},  {false, 5, 1, true, false},    {false, 5, 0, false, false},
        {true, W - 1, 0, true, true}, {true, W - 18, 0, true, true}, {true, W - 19, 0, true, false},
        {true, 0, 0, true, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Rtl << " x " << C.X << " column " << C.Column);
        Grid->SetBiDiMode(C.Rtl ? bdRightToLeft : bdLeftToRight);
        Has = C.Has;
        EXPECT_EQ(Grid->RowDetailPanelSignHitTest(TPoint{C.X, 3}, R, Column(C.Column)), C.Want);
    }
    Grid->SetBiDiMode(bdLeftToRight);
    Panel()->SetActive(false);
    EXPECT_FALSE(Grid->RowDetailPanelSignHitTest(TPoint{5, 3}, R, Column(0)));
    Grid->OnCheckRowHaveDetailPanel = nullptr;
}

TEST_F(DetailPanelFixture, ClickingThePlusSignOpensThePanelOnThatRow) {
    TEdit* Edit = AddEdit();
    Grid->SetFocus();
    Click(SignAt(2));
    EXPECT_EQ(CurrentId(), 3);
    ASSERT_TRUE(Panel()->Visible());
    ASSERT_TRUE(Control()->Visible());
    EXPECT_TRUE(Grid->Focused()) << "a click only opens";
    // The child edit box takes the focus as any control does.
    Settle();
    Click(Grid->ScreenToClient(Control()->ClientToScreen(TPoint{20, 15})));
    EXPECT_TRUE(Edit->Focused());

    // The sign of another row moves the panel there; the minus sign closes it.
    Settle();
    Grid->SetFocus();
    Click(SignAt(0));
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_TRUE(Panel()->Visible());
    Settle();
    Click(SignAt(0));
    EXPECT_FALSE(Panel()->Visible());
    // A click beside the sign only moves.
    Settle();
    ClickAt(1, 1);
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_FALSE(Panel()->Visible());
}

TEST_F(DetailPanelFixture, KeysOpenCloseAndLeaveThePanel) {
    TEdit* Edit = AddEdit();
    Grid->SetFocus();
    // Ctrl+Down opens and enters the panel; Ctrl+Up in the child hands the focus back.
    Keys(TShiftState{ssCtrl}, true);
    InputKey(VK_DOWN, true);
    InputKey(VK_DOWN, false);
    Application()->ProcessMessages();
    EXPECT_TRUE(Panel()->Visible());
    EXPECT_TRUE(Edit->Focused());
    InputKey(VK_UP, true);
    InputKey(VK_UP, false);
    Keys(TShiftState{ssCtrl}, false);
    Application()->ProcessMessages();
    EXPECT_TRUE(Grid->Focused());
    EXPECT_TRUE(Panel()->Visible());
    // A plain Down goes into the open panel instead of to the next record.
    const int Id = CurrentId();
    InputKey(VK_DOWN, true);
    InputKey(VK_DOWN, false);
    Application()->ProcessMessages();
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(CurrentId(), Id);

    // The numeric pad: - closes, + opens, * toggles; a row without a panel ignores them.
    Grid->SetFocus();
    const struct {
        Word Key;
        bool Has, Want;
    } Cases[] = {{VK_SUBTRACT, true, false},
                 {VK_ADD, true, true},
                 {VK_MULTIPLY, true, false},
                 {VK_MULTIPLY, true, true},
                 {VK_SUBTRACT, false, true}};
    bool Has = true;
    Grid->OnCheckRowHaveDetailPanel = [&](TCustomDBGridKx*, bool& Value) { Value = Value && Has; };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Key);
        Has = C.Has;
        InputKey(C.Key, true);
        InputKey(C.Key, false);
        Application()->ProcessMessages();
        EXPECT_EQ(Panel()->Visible(), C.Want);
    }
    Grid->OnCheckRowHaveDetailPanel = nullptr;
}

TEST_F(DetailPanelFixture, SizingBarIsDraggedWithinTheLimits) {
    Panel()->SetMinHeight(50);
    Panel()->SetMaxHeight(140);
    Panel()->SetHeight(80);
    Panel()->SetVertSizing(true);
    Panel()->SetVisible(true);
    Application()->ProcessMessages();
    ASSERT_TRUE(Control()->Visible());
    ASSERT_EQ(Control()->Height(), 80);
    // The client ends above the bar.
    const int ClientBottom = Control()->ClientHeight();
    EXPECT_EQ(Control()->ClientHeight() + 8 + 2 * 2, Control()->Height());
    const TPoint OnBar{20, ClientBottom + 3};
    EXPECT_EQ(HitTest(OnBar), HTBORDER);
    EXPECT_EQ(HitTest(TPoint{20, ClientBottom - 2}), HTCLIENT);

    const TPoint Screen = Control()->ClientToScreen(OnBar);
    MoveScreen(Screen);
    EXPECT_EQ(GetCursor(), crVSplit);
    InputMouseButton(mbLeft, true, Screen);
    Application()->ProcessMessages();
    EXPECT_TRUE(Control()->MouseCapture());
    const struct { int DY, Want; } Steps[] = {{20, 100}, {-10, 70}, {200, 140}, {-200, 50}, {5, 85}};
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.DY);
        MoveScreen(TPoint{Screen.X, Screen.Y + S.DY});
        EXPECT_EQ(Panel()->Height(), S.Want);
    }
    InputMouseButton(mbLeft, false, TPoint{Screen.X, Screen.Y + 5});
    Application()->ProcessMessages();
    EXPECT_FALSE(Control()->MouseCapture());
    MoveScreen(TPoint{Screen.X, Screen.Y + 40});
    EXPECT_EQ(Panel()->Height(), 85) << "moves after the release do not size";

    // Without sizing there is no bar: the frame is asked again, the window stays.
    const HWND Wnd = Control()->WindowHandle();
    Panel()->SetVertSizing(false);
    EXPECT_EQ(Control()->WindowHandle(), Wnd);
    EXPECT_EQ(Control()->ClientHeight() + 2 * 2, Control()->Height());
    Panel()->SetBorderStyle(bsNone);
    EXPECT_EQ(Control()->WindowHandle(), Wnd);
    EXPECT_EQ(Control()->ClientHeight(), Control()->Height());
}

// The control follows the row when the grid scrolls or changes its size, and hides while the
// row is out of view.
TEST_F(DetailPanelFixture, ControlFollowsScrollingAndSize) {
    Panel()->SetHeight(60);
    Grid->MoveBy(2);
    Panel()->SetVisible(true);
    ASSERT_TRUE(Control()->Visible());
    const auto Expected = [&] {
        const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->Row());
        return R.Top + Grid->GetDataRowHeight(Grid->Row() - Grid->TopDataOffset());
    };
    EXPECT_EQ(Control()->Top(), Expected());
    const Int64 RowPitch = Grid->GetRowHeightAt(DataRow(0));
    Grid->SetVertScrollPos(RowPitch);
    EXPECT_TRUE(Control()->Visible());
    EXPECT_EQ(Control()->Top(), Expected());
    // The next row starts at the top: the open one lies above.
    Grid->SetVertScrollPos(Grid->VertAxis()->GetRolLocCelPosArr(Grid->Row() + 1 - Grid->GetFixedRowCount()));
    EXPECT_FALSE(Control()->Visible()) << "its row scrolled out above";
    Grid->SetVertScrollPos(0);
    EXPECT_TRUE(Control()->Visible());
    EXPECT_EQ(Control()->Top(), Expected());

    const int Right = Control()->Left() + Control()->Width();
    Grid->SetBounds(0, 0, Grid->Width() - 40, Grid->Height());
    Application()->ProcessMessages();
    EXPECT_EQ(Control()->Left() + Control()->Width(),
              std::min(Right, Grid->HorzAxis()->RolInClientBoundary() - Grid->GridLineWidth()));
}

// A context menu asked for over the panel reaches the grid only while ParentPopupMenu is set.
TEST_F(DetailPanelFixture, ContextMenuGoesToTheGridOnlyWithParentPopupMenu) {
    Panel()->SetVisible(true);
    int GridAsked = 0;
    Grid->OnContextPopup = [&](TObject*, const TPoint&, bool& Handled) {
        ++GridAsked;
        Handled = true;
    };
    for (bool Parent : {true, false}) {
        SCOPED_TRACE(Parent);
        Panel()->SetParentPopupMenu(Parent);
        EXPECT_EQ(Control()->ParentPopupMenu(), Parent);
        GridAsked = 0;
        const TPoint S = Control()->ClientToScreen(TPoint{30, 30});
        SendMessage(Control()->WindowHandle(), WM_CONTEXTMENU, static_cast<WPARAM>(Control()->WindowHandle()),
                    MakeLParam(S.X, S.Y));
        EXPECT_EQ(GridAsked, Parent ? 1 : 0);
    }
    Grid->OnContextPopup = nullptr;
}

TEST_F(DetailPanelFixture, AnotherRecordClosesThePanel) {
    // Editing the current record keeps it open.
    Panel()->SetVisible(true);
    Table->Edit();
    Table->FieldByName(u"Code")->SetAsInteger(77);
    Table->Post();
    Application()->ProcessMessages();
    EXPECT_TRUE(Panel()->Visible());
    const struct {
        const char* Name;
        std::function<void()> Move;
    } Cases[] = {
        {"next", [&] { Table->Next(); }},
        {"grid move", [&] { Grid->MoveBy(3); }},
        {"last", [&] { Table->Last(); }},
        {"close", [&] { Table->Close(); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->First();
        Application()->ProcessMessages();
        Panel()->SetVisible(true);
        ASSERT_TRUE(Panel()->Visible());
        C.Move();
        Application()->ProcessMessages();
        EXPECT_FALSE(Panel()->Visible());
        EXPECT_FALSE(Control()->Visible());
    }
}

// The control's sunken frame, the bar's bevel lines under the client and the minus sign in the
// open row's first cell, in both looks.
TEST_F(DetailPanelFixture, FrameBarAndSignArePainted) {
    AddEdit();
    Panel()->SetVertSizing(true);
    Panel()->SetHeight(120);
    Panel()->SetVisible(true);
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        Grid->Invalidate();
        Control()->Invalidate();
        Application()->ProcessMessages();
        const auto Image = GetWindowImage(Control()->WindowHandle());
        ASSERT_EQ(Image.Width, Control()->Width());
        const auto Rgb = [](TColor C) { return static_cast<Integer>(ColorToRGB(C)); };
        const int W = Control()->Width();
        const int H = Control()->Height();
        EXPECT_EQ(Image.PixelColor(W / 2, 0), Rgb(clBtnShadow)) << "the frame's top";
        EXPECT_EQ(Image.PixelColor(0, H / 2), Rgb(clBtnShadow)) << "the frame's left";
        EXPECT_EQ(Image.PixelColor(W / 2, H - 1), Rgb(clBtnHighlight)) << "the frame's bottom";
        const int BarTop = H - 2 - 8;
        EXPECT_EQ(BarTop, Control()->ClientHeight() + 2) << "the bar starts under the client";
        EXPECT_EQ(Image.PixelColor(W / 2, BarTop), Rgb(clBtnShadow));
        EXPECT_EQ(Image.PixelColor(W / 2, BarTop + 1), Rgb(clBtnHighlight));
        EXPECT_EQ(Image.PixelColor(W / 2, BarTop + 4), Rgb(clBtnFace));
        EXPECT_EQ(Image.PixelColor(2, BarTop), Rgb(clBtnFace)) << "the bevel line stops short of the side";

        const auto GridImage = GetWindowImage(Grid->Handle());
        TRect Window;
        ASSERT_TRUE(GetWindowRect(Grid->Handle(), Window));
        const TPoint Origin = Grid->ClientOrigin();
        const TRect Cell = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->Row());
        const int Own = Grid->GetDataRowHeight(Grid->Row() - Grid->TopDataOffset());
        int Ink = 0;
        for (int X = Cell.Left; X < Cell.Left + 18; ++X) {
            for (int Y = Cell.Top; Y < Cell.Top + Own; ++Y) {
                const Integer P = GridImage.PixelColor(X + Origin.X - Window.Left, Y + Origin.Y - Window.Top);
                Ink +=
                    P != GridImage.PixelColor(Cell.Left + Origin.X - Window.Left, Cell.Top + 1 + Origin.Y - Window.Top);
            }
        }
        EXPECT_GT(Ink, 10) << "a sign is drawn in the strip";
        // Under the row's own part, beside the control, the strip takes the grid's colour.
        EXPECT_EQ(
            GridImage.PixelColor(Cell.Left + 5 + Origin.X - Window.Left, Cell.Top + Own + 10 + Origin.Y - Window.Top),
            Rgb(Grid->Color()));
    }
}

// The open row's indicator cell and its data cells stretch over the panel; the row glyph and the
// focus rectangle belong to the record's own line above it (the glyph was once centred on the row
// and panel together, halfway down beside the panel).
TEST_F(DetailPanelFixture, IndicatorGlyphAndFocusKeepToTheRecordsOwnLine) {
    Panel()->SetHeight(120);
    Panel()->SetVisible(true);
    Grid->SetFocus();
    Application()->ProcessMessages();
    const int Own = Grid->GetDataRowHeight(Grid->Row() - Grid->TopDataOffset());
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        Grid->Invalidate();
        Application()->ProcessMessages();
        const TGridPixels At(Grid);
        const TRect Cell = Grid->CalcCellRect(0, Grid->Row());
        ASSERT_GT(Cell.Height(), Own + 100);
        const Integer Face = At(Cell.Left + 2, Cell.Bottom - 3);
        int InkAbove = 0;
        int InkBelow = 0;
        for (int X = Cell.Left + 2; X < Cell.Right - 2; ++X) {
            for (int Y = Cell.Top + 2; Y < Cell.Bottom - 2; ++Y) {
                (Y < Cell.Top + Own ? InkAbove : InkBelow) += At(X, Y) != Face;
            }
        }
        EXPECT_GT(InkAbove, 5) << "the glyph on the record's line";
        EXPECT_EQ(InkBelow, 0) << "nothing beside the panel";
    }
    const int Col = Grid->IndicatorOffset();
    TCanvas* C = Grid->Canvas();
    C->StartRecording();
    Grid->PaintCell(Col, Grid->Row(), {gdFocused, gdSelected}, Grid->CellRect(Col, Grid->Row()));
    std::vector<TRect> Focus;
    for (const TCanvasCall& Call : C->StopRecording()) {
        if (Call.Name == u"DrawFocusRect") {
            Focus.push_back(TRect{Call.Args[0], Call.Args[1], Call.Args[2], Call.Args[3]});
        }
    }
    ASSERT_EQ(Focus.size(), 1u);
    EXPECT_EQ(Focus[0].Top, Grid->CellRect(Col, Grid->Row()).Top);
    EXPECT_LE(Focus[0].Bottom, Focus[0].Top + Own);
}

} // namespace kx::test

namespace kx::test {

// In a tree table the strip under the open row's own part continues the row's tree lines: an
// ancestor's line goes on while the ancestor has a sibling below, and the row's own line while
// the row has one; a row without a next sibling leaves its own box empty.
TEST_F(DetailPanelFixture, TreeLinesGoOnUnderTheOpenPanel) {
    TMemTableKx* Tree = MakeTreeTable();
    TDataSource* TreeSource = New<TDataSource>(nullptr);
    TScopeExit Free([&] {
        Grid->SetDataSourceProp(nullptr);
        TreeSource->Free();
        Tree->Free();
    });
    Tree->Open();
    AppendTreeRow(Tree, 1, 0, u"a");
    AppendTreeRow(Tree, 2, 1, u"b");
    AppendTreeRow(Tree, 4, 1, u"d");
    AppendTreeRow(Tree, 3, 0, u"c");
    Tree->TreeList()->SetKeyFieldName(u"Id");
    Tree->TreeList()->SetRefParentFieldName(u"ParentId");
    Tree->TreeList()->SetActive(true);
    TreeSource->SetDataSet(Tree);
    Grid->SetDataSourceProp(TreeSource);
    Tree->First();
    ASSERT_TRUE(Grid->UsesMemTable() && Grid->IntMemTable()->ViewIsTree());
    Grid->IntMemTable()->SetNodeExpandedAt(0, true);
    Application()->ProcessMessages();
    const struct {
        int Id;
        bool AncestorLine;
        bool OwnLine;
    } Cases[] = {{2, true, true}, {4, true, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Id);
        ASSERT_TRUE(Tree->Locate(u"Id", Case.Id, {}));
        Panel()->SetVisible(true);
        ASSERT_TRUE(Panel()->Visible());
        Grid->Invalidate();
        Application()->ProcessMessages();
        const TGridPixels At(Grid);
        const TRect Cell = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->Row());
        const int Own = Grid->GetDataRowHeight(Grid->Row() - Grid->TopDataOffset());
        const Integer Back = static_cast<Integer>(ColorToRGB(Grid->Color()));
        const auto InkIn = [&](int Box) {
            int Ink = 0;
            for (int X = Cell.Left + 18 * Box; X < Cell.Left + 18 * (Box + 1); ++X) {
                for (int Y = Cell.Top + Own + 2; Y < Cell.Top + Own + 40; ++Y) {
                    Ink += At(X, Y) != Back;
                }
            }
            return Ink;
        };
        EXPECT_EQ(InkIn(0) > 10, Case.AncestorLine) << "a dotted line every other pixel";
        EXPECT_EQ(InkIn(1) > 10, Case.OwnLine);
        Panel()->SetVisible(false);
    }
}

} // namespace kx::test

namespace kx::test {

// The filter editor of the first column covers the whole filter cell, the detail sign's strip and,
// under grouping, the group indent included, although the first column's data starts after them.
TEST_F(DetailPanelFixture, TheFirstFilterCellsEditorCoversTheSignAndTheIndent) {
    Grid->STFilter()->SetVisible(true);
    Grid->SetFocus();
    Application()->ProcessMessages();
    for (const bool Grouped : {false, true}) {
        SCOPED_TRACE(Grouped ? "grouped" : "flat");
        if (Grouped) {
            auto* Level = static_cast<TDBGridKxDataGroupLevelKx*>(Grid->DataGrouping()->GroupLevels()->Add());
            Level->SetColumn(Grid->Columns()->GetColumn(1));
            Grid->DataGrouping()->SetActive(true);
            Application()->ProcessMessages();
            ASSERT_GT(Grid->ExtraFirstColumnWidth(), 0);
        }
        const int First = Grid->IndicatorOffset();
        const int FilterRow = Grid->TopDataOffset() - 1;
        const TRect Data = Grid->CellDataRect(First, FilterRow);
        const TRect Cell = Grid->CellRect(First, FilterRow, false);
        ASSERT_GE(Data.Left, Cell.Left + 18 + Grid->ExtraFirstColumnWidth());
        Grid->StopFilterEdit();
        Grid->StartFilterEdit(0);
        Application()->ProcessMessages();
        ASSERT_TRUE(Grid->FilterEditMode());
        EXPECT_EQ(Grid->FilterEdit()->Left(), Cell.Left + 1);
        EXPECT_EQ(Grid->FilterEdit()->Left() + Grid->FilterEdit()->Width(), Cell.Right);
    }
}

} // namespace kx::test

namespace kx::test {

// A row of the view got another height after a paint (the open panel made lower, a row measured
// again): the in-cell boxes stayed built for the cells shown before, the next paint worked out that
// more rows now fit and asked for boxes past the buffer, an internal check's box for every cell.
// The boxes follow the cells shown.
TEST_F(DetailPanelFixture, ARowThatGetsLowerAfterAPaintPaintsWithoutAnInternalCheck) {
    std::vector<String> Errors;
    Application()->OnException = [&](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
    TScopeExit Reset([] { Application()->OnException = nullptr; });
    const struct {
        const char* What;
        std::function<void()> Act;
    } Cases[] = {
        {"the open panel made lower", [&] { Panel()->SetHeight(20); }},
        {"a row's height set lower", [&] { Grid->SetRowHeightAt(DataRow(1), 8); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Errors.clear();
        Panel()->SetHeight(120);
        Panel()->SetVisible(true);
        Grid->SetRowHeightAt(DataRow(1), 60);
        Grid->Repaint();
        Application()->ProcessMessages();
        const int Shown = Grid->LastFullVisibleRow();
        Case.Act();
        Grid->Repaint();
        Application()->ProcessMessages();
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? std::string() : Utf8(Errors.front()));
        EXPECT_GT(Grid->LastFullVisibleRow(), Shown) << "more rows fit";
        const TInCellPlaceBoxKx* Box = Grid->PlaceBoxAtCell(Grid->IndicatorOffset() + 1, Grid->LastFullVisibleRow());
        ASSERT_NE(Box, nullptr);
        EXPECT_EQ(Box->GetChildItem(0)->CtrlClientRect().Bottom,
                  Grid->GetRowHeightAt(Grid->LastFullVisibleRow()) - Grid->GridLineWidth())
            << "the box has its cell's height";
        Panel()->SetVisible(false);
    }
}

} // namespace kx::test
