// The data grid's window messages: the wheel's routing through an open list or the filter editor,
// presses on the filter row, keys and cancel modes for an open title filter list, the cursor
// shapes, the focus leaving during a sort marking and the dialog code. The filter row's editor and
// list are recording stand-ins given through the grid's filter seams.
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/CustomListboxKx.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <algorithm>
#include <vector>

namespace kx::test {

namespace {

// A window that records the messages a filter editor or list would get; a wheel is handed back
// to PassWheelTo (as a child's default handling passes it to its parent) or swallowed.
class TRecordingFilterPartKx : public TCustomControl {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TRecordingFilterPartKx>(u"TRecordingFilterPartKx", &TCustomControl::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void WndProc(TMessage& Message) override {
        switch (Message.Msg) {
        case WM_MOUSEWHEEL:
            Received.push_back(Message.Msg);
            Message.Result =
                PassWheelTo != nullptr ? PassWheelTo->Perform(Message.Msg, Message.WParam, Message.LParam) : 1;
            return;
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case CM_CANCELMODE:
            Received.push_back(Message.Msg);
            Points.push_back(TPoint{LParamX(Message.LParam), LParamY(Message.LParam)});
            Message.Result = 1;
            return;
        default:
            TCustomControl::WndProc(Message);
        }
    }
    int Count(UINT Msg) const { return static_cast<int>(std::count(Received.begin(), Received.end(), Msg)); }

    TControl* PassWheelTo = nullptr;
    std::vector<UINT> Received;
    std::vector<TPoint> Points;
};

// The filter row's editor and title filter list stood in for by recording parts; starting filter
// editing is only recorded.
class TFilterSeamDBGridKx : public TTestDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TFilterSeamDBGridKx>(u"TFilterSeamDBGridKx", &TTestDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    TWinControl* FilterRowEditor() override { return Editor; }
    TWinControl* OpenTitleFilterList() override { return List; }
    void CloseTitleFilterList() override {
        ++ListCloses;
        List = nullptr;
    }
    // The data cells lay out no link texts yet; the cursor test names the one under the mouse.
    bool HotTextIsLink(int ACol, int ARow) override { return LinkCell == TGridCoord{ACol, ARow}; }
    void StartFilterEdit(int DataCol) override {
        Started.push_back(DataCol);
        if (Editor != nullptr) {
            Editor->SetVisible(true);
        }
    }

    TWinControl* Editor = nullptr;
    TWinControl* List = nullptr;
    int ListCloses = 0;
    std::vector<int> Started;
    TGridCoord LinkCell{-1, -1};
};

class DBGridMessagesTest : public DBGridMouseFixture {
protected:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Grid->SetVisible(false);
        Seams = New<TFilterSeamDBGridKx>(nullptr);
        Seams->SetParent(Form);
        Seams->SetBounds(0, 0, 360, 240);
        Grids.push_back(Seams);
        Grid = Seams;
        Bind();
        Part = New<TRecordingFilterPartKx>(Form);
        Part->SetParent(Form);
        Part->SetBounds(370, 0, 20, 20);
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Grid->Center()->SetUseExtendedScrollingForMemTable(true);
        DBGridMouseFixture::TearDown();
    }
    TPoint FilterCell(int DataCol) { return At(DataCol + Grid->IndicatorOffset(), Grid->TitleRowCount()); }
    void ShowFilterRow() {
        Grid->STFilter()->SetVisible(true);
        Application()->ProcessMessages();
        ASSERT_EQ(Grid->FilterRowCount(), 1);
    }
    TCursor CursorAt(const TPoint& P) {
        Move(P);
        SetCursor(crDefault);
        SendMessage(Grid->Handle(), WM_SETCURSOR, HandleToWParam(Grid->Handle()), HTCLIENT);
        return GetCursor();
    }

    TFilterSeamDBGridKx* Seams = nullptr;
    TRecordingFilterPartKx* Part = nullptr;
};

} // namespace

// Without a child the grid moves by the wheel; an open title filter list takes it first, and its
// passing the message back moves the grid once instead of sending it round again.
TEST_F(DBGridMessagesTest, MessagesTheWheelGoesThroughAnOpenFilterListOnce) {
    Grid->Center()->SetUseExtendedScrollingForMemTable(false);
    struct Case {
        const char* What;
        bool List, PassBack;
        int Moved, ListGot;
    };
    const Case Cases[] = {
        {"no list", false, false, 1, 0},
        {"a list that passes the wheel back", true, true, 1, 1},
        {"a list that keeps the wheel", true, false, 0, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Part->Received.clear();
        Part->PassWheelTo = C.PassBack ? Grid : nullptr;
        Seams->List = C.List ? Part : nullptr;
        Table->First();
        Wheel(-120);
        EXPECT_EQ(CurrentId(), 1 + C.Moved);
        EXPECT_EQ(Part->Count(WM_MOUSEWHEEL), C.ListGot);
        EXPECT_FALSE(Grid->WheelEventChildWheelControl());
    }
}

// An open drop-down list of the cell editor scrolls by the wheel; the grid stays on its record.
TEST_F(DBGridMessagesTest, MessagesTheWheelScrollsTheCellEditorsOpenListNotTheGrid) {
    Grid->Center()->SetUseExtendedScrollingForMemTable(false);
    TColumnKx* Name = Column(1);
    for (int I = 0; I < 20; ++I) {
        Name->PickList()->Add(u"Pick " + IntToStr(I));
    }
    ClickAt(1, 0);
    Settle();
    Grid->ShowCellEditor();
    auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
    ASSERT_NE(Editor, nullptr);
    Editor->ShowActiveList();
    ASSERT_TRUE(Editor->ListVisible());
    TPopupListboxKx* List = Editor->PickList();
    const int TopBefore = List->GetTopRolRow();
    const TPoint P = Screen(At(2, Grid->TopDataOffset()));
    EXPECT_NE(Grid->Perform(WM_MOUSEWHEEL, MakeWParam(0, -120), MakeLParam(P.X, P.Y)), 0);
    EXPECT_EQ(List->GetTopRolRow(), TopBefore + 1);
    EXPECT_EQ(CurrentId(), 1);
    Editor->CloseUp(false);
}

// A left or right press on an editable filter cell under the titles starts filter editing there
// and goes no further; a left one reaches the filter editor at the same place. Other cells and a
// filter row in the titles leave the press to the grid.
TEST_F(DBGridMessagesTest, MessagesAPressOnAnEditableFilterCellStartsFilterEditing) {
    ShowFilterRow();
    Column(2)->STFilter()->SetVisible(false);
    Part->SetVisible(false);
    Seams->Editor = Part;
    struct Case {
        const char* What;
        int DataCol;
        TMouseButton Button;
        bool Starts, EditorPressed;
    };
    const Case Cases[] = {
        {"left on the editable cell", 1, mbLeft, true, true},
        {"right on the editable cell", 1, mbRight, true, false},
        {"left on a cell that takes no editing", 2, mbLeft, false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Seams->Started.clear();
        Part->Received.clear();
        Part->SetVisible(false);
        Part->SetBounds(Grid->CellRect(C.DataCol + 1, 1).Left, Grid->CellRect(C.DataCol + 1, 1).Top, 40, 16);
        Settle();
        Click(FilterCell(C.DataCol), {}, C.Button);
        EXPECT_EQ(Seams->Started, C.Starts ? std::vector<int>{C.DataCol} : std::vector<int>{});
        EXPECT_EQ(Part->Count(WM_LBUTTONDOWN), C.EditorPressed ? 1 : 0);
        if (C.EditorPressed) {
            const TPoint Expected{FilterCell(C.DataCol).X - Part->Left(), FilterCell(C.DataCol).Y - Part->Top()};
            EXPECT_EQ(Part->Points.back(), Expected);
        }
    }
    Grid->STFilter()->SetLocation(stflInTitleFilterKx);
    Application()->ProcessMessages();
    Seams->Started.clear();
    Settle();
    Click(At(2, 0));
    EXPECT_TRUE(Seams->Started.empty()) << "no filter row under the titles";
}

// An open title filter list takes the keys; the grid's cancel modes and a cancel from a control
// that is not the list close it without accepting.
TEST_F(DBGridMessagesTest, MessagesAnOpenTitleFilterListTakesKeysAndClosesOnCancel) {
    Seams->List = Part;
    Grid->Perform(WM_KEYDOWN, VK_DOWN, 0);
    Grid->Perform(WM_CHAR, u'a', 0);
    EXPECT_EQ(Part->Count(WM_KEYDOWN), 1);
    EXPECT_EQ(Part->Count(WM_CHAR), 1);
    EXPECT_EQ(CurrentId(), 1) << "the grid did not move";

    Grid->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Part));
    EXPECT_EQ(Seams->ListCloses, 0) << "the list's own cancel";
    Grid->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Grids.front()));
    EXPECT_EQ(Seams->ListCloses, 1) << "another control's cancel";
    Seams->List = Part;
    Grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Seams->ListCloses, 2);
    Grid->Perform(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Part->Count(WM_KEYDOWN), 1) << "closed, the keys are the grid's again";
}

// The cursor over a multi-select grid: the split on a column edge, the row-select arrow on the
// indicator, the column-select arrow in the lowest 7 pixels of a title, the hand over a link.
TEST_F(DBGridMessagesTest, MessagesTheCursorShowsSplitRowSelectColumnSelectAndHand) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Grid->SetAllowedSelections(TDBGridKxAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
    InitDBAxisGridUnitKx();
    ASSERT_NE(CursorHandle(crRightCursorKx), 0);
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghHotTrack});
    Seams->LinkCell = TGridCoord{2, Grid->TopDataOffset() + 2};
    Application()->ProcessMessages();
    const TRect Title = Grid->CellRect(2, 0);
    const TRect Data = Grid->CellRect(2, Grid->TopDataOffset() + 1);
    const TRect Link = Grid->CellRect(2, Grid->TopDataOffset() + 2);
    struct Case {
        const char* What;
        TPoint P;
        TCursor Cursor;
    };
    const Case Cases[] = {
        {"a title's edge", TitleEdge(2), crHSplit},
        {"the indicator of a data row", At(0, Grid->TopDataOffset() + 1), CursorHandle(crRightCursorKx)},
        {"the lowest pixel of a title", TPoint{Title.Left + 10, Title.Bottom - 1}, CursorHandle(crDownCursorKx)},
        {"7 pixels up in a title", TPoint{Title.Left + 10, Title.Bottom - 7}, CursorHandle(crDownCursorKx)},
        {"8 pixels up in a title", TPoint{Title.Left + 10, Title.Bottom - 8}, crArrow},
        {"a plain data cell", TPoint{Data.Right - 3, (Data.Top + Data.Bottom) / 2}, crArrow},
        {"the link text", TPoint{Link.Left + 4, (Link.Top + Link.Bottom) / 2}, crHandPoint},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(CursorAt(C.P), C.Cursor);
    }
    // A title's filter button is no part of the column-selection zone: a press there opens the
    // column's filter list.
    Grid->STFilter()->SetVisible(true);
    Grid->STFilter()->SetLocation(stflInTitleFilterKx);
    Application()->ProcessMessages();
    TRect Button;
    Grid->PointInTitleFilterButton(TPoint{}, Title, Button);
    const int ZoneY = Button.Bottom - 1;
    ASSERT_GE(ZoneY, Title.Bottom - 7) << "the button reaches into the zone";
    EXPECT_EQ(CursorAt(TPoint{Button.Left + 1, ZoneY}), crArrow) << "on the filter button";
    EXPECT_EQ(CursorAt(TPoint{Button.Left - 2, ZoneY}), CursorHandle(crDownCursorKx)) << "beside it";
    Grid->STFilter()->SetVisible(false);
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgMultiSelect});
    EXPECT_EQ(CursorAt(At(0, Grid->TopDataOffset() + 1)), crArrow) << "no row selection";
    EXPECT_EQ(CursorAt(TPoint{Title.Left + 10, Title.Bottom - 1}), crArrow) << "no column selection";
}

// A Ctrl title click marks a sorting that the Ctrl release applies; when the focus leaves first
// the sorting is applied then, unless the focus only went to the grid's cell editor.
TEST_F(DBGridMessagesTest, MessagesLosingTheFocusAppliesTheMarkedSorting) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghAutoSortMarking, dghMultiSortMarking});
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        Column(I)->Title()->SetTitleButton(true);
    }
    int Sorts = 0;
    Grid->OnSortMarkingChanged = [&](TObject*) { ++Sorts; };
    auto MarkTwoColumns = [&] {
        Grid->SetFocus();
        ClickTitle(0, TShiftState{ssCtrl});
        Clock.Advance(2000);
        ASSERT_TRUE(Grid->SortMarking());
        Column(2)->Title()->SetSortMarker(Column(0)->Title()->SortMarker());
    };
    MarkTwoColumns();
    ASSERT_EQ(Sorts, 1);
    Grids.front()->SetVisible(true);
    Grids.front()->SetFocus();
    Application()->ProcessMessages();
    EXPECT_FALSE(Grid->SortMarking());
    EXPECT_EQ(Sorts, 2);

    MarkTwoColumns();
    ASSERT_EQ(Sorts, 3);
    Grid->ShowCellEditor();
    ASSERT_TRUE(Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Focused());
    EXPECT_TRUE(Grid->SortMarking()) << "the cell editor took the focus";
    EXPECT_EQ(Sorts, 3);
}

// The grid asks for typed characters when it prefers the incremental search, even without editing.
TEST_F(DBGridMessagesTest, MessagesTheDialogCodeWantsCharactersForTheIncrementalSearch) {
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgEditing});
    EXPECT_EQ(Grid->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, 0);
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghPreferIncSearch});
    EXPECT_NE(Grid->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, 0);
}

// A new grid font reaches every part that follows it: the titles, the footers, the filter row and
// the empty-data text.
TEST_F(DBGridMessagesTest, MessagesAFontChangeReachesEveryPartThatFollowsTheGrid) {
    Grid->Font()->SetSize(15);
    Grid->Font()->SetName(u"DejaVu Serif");
    Application()->ProcessMessages();
    struct Part {
        const char* What;
        TFont* Font;
    };
    const Part Parts[] = {
        {"titles", Grid->TitleParams()->Font()},
        {"footers", Grid->FooterParams()->Font()},
        {"filter row", Grid->STFilter()->Font()},
        {"empty-data text", Grid->EmptyDataInfo()->Font()},
    };
    for (const Part& P : Parts) {
        SCOPED_TRACE(P.What);
        EXPECT_EQ(P.Font->Size(), 15);
        EXPECT_EQ(P.Font->Name(), u"DejaVu Serif");
    }
}

// With hot tracking, the mouse leaving the grid leaves no hot cell behind and repaints its row.
TEST_F(DBGridMessagesTest, MessagesTheMouseLeavingClearsTheHotCellAndRepaintsItsRow) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghHotTrack});
    const TGridCoord Hot{2, Grid->TopDataOffset() + 1};
    Move(At(Hot.X, Hot.Y));
    ASSERT_EQ(Grid->HotTrackCell(), Hot);
    Seams->InvalidatedRects.clear();
    Move(TPoint{Grid->Width() + 5, 5});
    EXPECT_EQ(Grid->HotTrackCell(), (TGridCoord{-1, -1}));
    const bool RowRepainted =
        std::any_of(Seams->InvalidatedRects.begin(), Seams->InvalidatedRects.end(), [&](const TGridRect& R) {
            return R.Top <= Hot.Y && R.Bottom >= Hot.Y && R.Left == 0 && R.Right > Hot.X;
        });
    EXPECT_TRUE(RowRepainted);
}

// Under row selection the focus arriving or leaving repaints the current row whole, so that its
// selected look follows the focus.
TEST_F(DBGridMessagesTest, MessagesTheFocusMovingRepaintsTheRowSelectedRow) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgRowSelect});
    ClickAt(0, 2);
    Settle();
    const int Row = Grid->Row();
    auto RowRepainted = [&] {
        return std::any_of(Seams->InvalidatedRects.begin(), Seams->InvalidatedRects.end(),
                           [&](const TGridRect& R) { return R.Top <= Row && R.Bottom >= Row && R.Left == 0; });
    };
    TTestDBGridKx* Other = Grids.front();
    Other->SetVisible(true);
    for (const bool Leaving : {true, false}) {
        SCOPED_TRACE(Leaving ? "the focus leaves" : "the focus comes back");
        Seams->InvalidatedRects.clear();
        (Leaving ? static_cast<TWinControl*>(Other) : Grid)->SetFocus();
        Application()->ProcessMessages();
        EXPECT_TRUE(RowRepainted());
    }
}

} // namespace kx::test
