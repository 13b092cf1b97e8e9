// DBGridKxScrollBarsTest.cpp: the data grid's scroll bars on a shown grid: the extra panel that
// forces the horizontal bar and its thickness, the navigator settings it keeps and passes on, the
// panels told of a selection change, and what a change of focus repaints.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <string>

namespace kx::test {
namespace {

// Records in a shared log when the grid tells it of a selection change.
class TRecordingScrollBarPanel : public TCustomDBGridKxScrollBarPanelControl {
public:
    void GridSelectionChanged() override {
        Log->push_back(Kind() == sbHorizontal ? "horizontal panel" : "vertical panel");
        TCustomDBGridKxScrollBarPanelControl::GridSelectionChanged();
    }
    std::vector<std::string>* Log = nullptr;
};

// A panel control that comes without a navigator.
class TBareScrollBarPanel : public TCustomDBGridKxScrollBarPanelControl {
protected:
    TCustomDBGridKxNavigatorPanel* NewNavigatorPanel() override { return nullptr; }
};

// Counts the grid's whole repaints.
class TRepaintCountingGrid : public TTestDBGridKx {
public:
    void Invalidate() override {
        ++WholeRepaints;
        TTestDBGridKx::Invalidate();
    }
    int WholeRepaints = 0;
};

class ScrollBarsFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        OpenWithRows();
    }
    void TearDown() override {
        SetDBGridKxScrollBarPanelFactoryKx(nullptr);
        DBGridFixture::TearDown();
    }
    template <class G> G* NewGridOf() {
        auto* Made = New<G>(nullptr);
        Made->SetParent(Form);
        Made->SetBounds(0, 0, 300, 200);
        Grids.push_back(Made);
        return Made;
    }
};

// Three narrow rows fit: no horizontal bar until the extra panel shows, which brings it whatever
// the columns' width.
TEST_F(ScrollBarsFixture, AVisibleExtraPanelForcesTheHorizontalBar) {
    Grid->SetAutoFitColWidths(true);
    Bind();
    const int Client = Grid->GridClientHeight();
    EXPECT_FALSE(Grid->HorzScrollBar()->IsScrollBarShowing());
    EXPECT_FALSE(Grid->HorzScrollBar()->ScrollBarPanel());

    Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    EXPECT_TRUE(Grid->HorzScrollBar()->IsScrollBarShowing());
    EXPECT_TRUE(Grid->ScrollBarPanel());
    EXPECT_EQ(Grid->GridClientHeight(), Client - GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(Grid->HorzScrollBarPanel()->Height(), GetSystemMetrics(SM_CYHSCROLL));

    Grid->HorzScrollBar()->ExtraPanel()->SetVisible(false);
    EXPECT_FALSE(Grid->HorzScrollBar()->IsScrollBarShowing());
    EXPECT_EQ(Grid->GridClientHeight(), Client);
}

// With the extra panel the bar itself keeps to the system's height, or to the vertical bar's own
// width when that is set; the panel takes the horizontal bar's Height.
TEST_F(ScrollBarsFixture, TheBarBesideTheExtraPanelKeepsToTheSystemOrTheVerticalWidth) {
    Bind();
    Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    const int System = GetSystemMetrics(SM_CYHSCROLL);
    const struct {
        int Height, VertWidth, Panel, Bar;
    } Cases[] = {
        {0, 0, System, System},                   // 0 is the system's size
        {30, 0, 30, System},                      // a taller panel, the bar still the system's
        {30, 12, 30, 12},                         // the vertical Width caps it
        {0, 12, System, 12},    {10, 12, 10, 10}, // below the cap: the bar's own size
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Height) + " / " + std::to_string(Case.VertWidth));
        Grid->HorzScrollBar()->SetHeight(Case.Height);
        Grid->VertScrollBar()->SetWidth(Case.VertWidth);
        TCustomDBGridKxScrollBarPanelControl* Panel = Grid->HorzScrollBarPanel();
        EXPECT_EQ(Panel->Height(), Case.Panel);
        EXPECT_EQ(Panel->ScrollBar()->Height(), Case.Bar);
        EXPECT_EQ(Panel->ScrollBar()->Top() + Panel->ScrollBar()->Height(), Panel->Height()) << "along the bottom";
    }
}

// The panels that show are told first, the hidden one not at all; then OnSelectionChanged.
TEST_F(ScrollBarsFixture, ASelectionChangeRefreshesTheVisiblePanelsThenTellsTheGrid) {
    std::vector<std::string> Log;
    SetDBGridKxScrollBarPanelFactoryKx([&Log](TCustomDBGridKx* G, TScrollBarKind Kind) {
        auto* Panel = New<TRecordingScrollBarPanel>(G, Kind);
        Panel->Log = &Log;
        return Panel;
    });
    TTestDBGridKx* G = NewGrid();
    Bind(G);
    G->OnSelectionChanged = [&Log](TObject*) { Log.push_back("OnSelectionChanged"); };
    G->Selection()->SelectAll();
    EXPECT_EQ(Log, (std::vector<std::string>{"vertical panel", "horizontal panel", "OnSelectionChanged"}));

    Log.clear();
    G->HorzScrollBarPanel()->SetVisible(false);
    G->Selection()->Clear();
    EXPECT_EQ(Log, (std::vector<std::string>{"vertical panel", "OnSelectionChanged"}));
}

// The navigator settings hold on the panel settings, stream when changed, and reach the navigator
// when there is one; the layout gives it the panel's visibility, the grid's source and line colour.
TEST_F(ScrollBarsFixture, NavigatorSettingsAreKeptAndPassedOn) {
    Bind();
    TDBGridKxScrollBarPanel* Extra = Grid->HorzScrollBar()->ExtraPanel();
    TCustomDBGridKxNavigatorPanel* Nav = Grid->HorzScrollBarPanel()->ExtraPanel();
    ASSERT_NE(Nav, nullptr);
    EXPECT_EQ(Extra->Grid(), Grid);
    EXPECT_EQ(Extra->Navigator(), Nav);
    EXPECT_EQ(Nav->VisibleButtons(), AllNavButtonsKx);
    EXPECT_EQ(Nav->VisibleItems(), AllGridSBItemsKx);

    Extra->SetNavigatorButtons({nbFirstKx, nbLastKx});
    Extra->SetVisibleItems({gsbiNavigator});
    EXPECT_EQ(Nav->VisibleButtons(), (TNavButtonSetKx{nbFirstKx, nbLastKx}));
    EXPECT_EQ(Nav->VisibleItems(), TGridSBItemsKx{gsbiNavigator});
    EXPECT_EQ(Nav->DataSource(), Source);
    EXPECT_EQ(Nav->BorderColor(), Grid->GridLineParams()->GetBrightColor());
    EXPECT_FALSE(Nav->Visible());
    Extra->SetVisible(true);
    EXPECT_TRUE(Nav->Visible());
    EXPECT_FALSE(Grid->VertScrollBarPanel()->ExtraPanel()->Visible()) << "the vertical panel's is never shown";

    // Streamed: only what differs from the defaults.
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Grid);
    auto* Copy = New<TDBGridKx>(nullptr);
    Stream->SetPosition(0);
    ReadComponentFromStream(*Stream, Copy);
    const TDBGridKxScrollBarPanel* Read = Copy->HorzScrollBar()->ExtraPanel();
    EXPECT_EQ(Read->NavigatorButtons(), (TNavButtonSetKx{nbFirstKx, nbLastKx}));
    EXPECT_EQ(Read->VisibleItems(), TGridSBItemsKx{gsbiNavigator});
    EXPECT_TRUE(Read->Visible());
    EXPECT_EQ(Copy->HorzScrollBarPanel()->ExtraPanel()->VisibleButtons(), (TNavButtonSetKx{nbFirstKx, nbLastKx}));
    Copy->Free();

    // A panel control without a navigator: the settings still hold.
    SetDBGridKxScrollBarPanelFactoryKx(
        [](TCustomDBGridKx* G, TScrollBarKind Kind) { return New<TBareScrollBarPanel>(G, Kind); });
    TTestDBGridKx* Bare = NewGrid();
    Bind(Bare);
    TDBGridKxScrollBarPanel* BareExtra = Bare->HorzScrollBar()->ExtraPanel();
    EXPECT_EQ(BareExtra->Navigator(), nullptr);
    BareExtra->SetNavigatorButtons({nbPostKx});
    BareExtra->SetVisible(true);
    EXPECT_EQ(BareExtra->NavigatorButtons(), TNavButtonSetKx{nbPostKx});
    EXPECT_TRUE(Bare->HorzScrollBar()->IsScrollBarShowing());
}

// Entering and leaving repaint the selection's cells and the current row, the whole grid only for
// a selection of everything or for edit buttons shown only while the grid is active.
TEST_F(ScrollBarsFixture, AFocusChangeRepaintsWhatShowsTheFocus) {
    auto* G = NewGridOf<TRepaintCountingGrid>();
    G->SetOptions(G->Options() | TDBGridOptions{dgMultiSelect});
    Bind(G);
    const TBookmark First = Table->GetBookmark();
    Table->Next();
    G->Selection()->Rect()->Select(0, First, false);
    G->Selection()->Rect()->Select(1, Table->GetBookmark(), true);
    ASSERT_EQ(G->Selection()->SelectionType(), gstRectangle);
    const TGridRect Selected = G->Selection()->SelectionToGridRect();
    const TGridRect CurrentRow{0, G->Row(), G->FullColCount() - 1, G->Row()};
    const struct {
        const char* What;
        bool All;
        TEditButtonsShowOptionsKx Shown;
        bool Whole;
    } Cases[] = {
        {"a rectangle", false, {}, false},
        {"buttons of the current cell while active",
         false,
         {sebShowOnlyWhenGridActiveKx, sebShowOnlyForCurCellKx},
         false},
        {"buttons of every row while active", false, {sebShowOnlyWhenGridActiveKx}, true},
        {"everything selected", true, {}, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        if (Case.All) {
            G->Selection()->SelectAll();
        }
        G->SetEditButtonsShowOptions(Case.Shown);
        G->WholeRepaints = 0;
        G->InvalidatedRects.clear();
        G->FocusStateChanged();
        EXPECT_EQ(G->WholeRepaints > 0, Case.Whole);
        if (!Case.All) {
            ASSERT_EQ(G->InvalidatedRects.size(), 2u);
            EXPECT_EQ(G->InvalidatedRects[0], Selected);
            EXPECT_EQ(G->InvalidatedRects[1], CurrentRow);
        }
    }
    G->SetEditButtonsShowOptions({sebShowOnlyWhenGridActiveKx});
    G->WholeRepaints = 0;
    G->SetEditButtonsShowOptions({sebShowOnlyWhenGridActiveKx});
    EXPECT_EQ(G->WholeRepaints, 0) << "the same options repaint nothing";
    G->SetEditButtonsShowOptions({});
    EXPECT_GT(G->WholeRepaints, 0);
}

} // namespace
} // namespace kx::test
