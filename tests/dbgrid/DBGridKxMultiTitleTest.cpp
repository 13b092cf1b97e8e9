// Multi-level titles: the tree built from "|"-separated captions, the union of sibling runs, the
// measured heights (wrapped, turned and without a window) and the title row height they give.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kx::test {
namespace {

using TMTNode = TDBGridMultiTitleNodeKx;

class DBGridKxMultiTitleTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        OpenWithRows();
    }
    // Custom columns over Name, one per caption, multi-level titles on.
    void Titles(TTestDBGridKx* G, const std::vector<String>& Captions, int Width = 60) {
        G->Columns()->BeginUpdate();
        G->Columns()->Clear();
        for (const String& Caption : Captions) {
            auto* Column = static_cast<TColumnKx*>(G->Columns()->Add());
            Column->SetFieldName(u"Name");
            Column->Title()->SetCaption(Caption);
        }
        G->Columns()->EndUpdate();
        G->SetUseMultiTitle(true);
        Bind(G);
        for (int I = 0; I < G->Columns()->Count(); ++I) {
            G->Columns()->GetColumn(I)->SetWidth(Width);
        }
        Application()->ProcessMessages();
    }
    TMTNode* Root(TTestDBGridKx* G = nullptr) { return (G != nullptr ? G : Grid)->HeadTree()->TitleRoot(); }
    TMTNode* Leaf(int I, TTestDBGridKx* G = nullptr) {
        return (G != nullptr ? G : Grid)->LeafFieldArr().at(static_cast<size_t>(I)).FLeaf;
    }
    // The caption height of a title in the title font: its wrapped text plus the title margin.
    int LineHeight() {
        TOwnedPtr<TCanvas> C(New<TCanvas>());
        C->SetFont(Grid->TitleParams()->Font());
        return C->TextHeight(u"Wg") + Grid->VTitleMargin();
    }
};

// The tree as text: each node's text, [children], "/" after a node when the walk goes up.
String MultiTitleShape(TMTNode* Node) {
    String S;
    for (int I = 0; I < Node->Count(); ++I) {
        TMTNode* Child = Node->Item(I);
        S += u"'" + Child->Text() + u"'";
        if (Child->Count() > 0) {
            S += u"[" + MultiTitleShape(Child) + u"]";
        }
        if (I + 1 < Node->Count()) {
            S += u" ";
        }
    }
    return S;
}

// Every node's height and width in walk order.
std::vector<std::pair<int, int>> MultiTitleSizes(TDBGridMultiTitleTreeListKx* Tree) {
    std::vector<std::pair<int, int>> Sizes;
    for (TBaseTreeNodeKx* N = Tree->GetFirst(); N != nullptr; N = Tree->GetNext(N)) {
        Sizes.emplace_back(static_cast<TMTNode*>(N)->Height, static_cast<TMTNode*>(N)->Width);
    }
    return Sizes;
}

TEST(DBGridKxMultiTitleWords, WordsSplitByRunsOfDelimiters) {
    const struct {
        const char16_t* Text;
        int N;
        int Pos;
        const char16_t* Word;
    } Cases[] = {
        {u"Address|City", 1, 1, u"Address"},
        {u"Address|City", 2, 9, u"City"},
        {u"Address|City", 3, 0, u""},
        {u"A||B", 2, 4, u"B"},
        {u"|A|B", 1, 2, u"A"},
        {u"|A|B", 2, 4, u"B"},
        {u"A|B|", 3, 0, u""},
        {u"||", 1, 0, u""},
        {u"", 1, 0, u""},
        {u"\u0100|x", 1, 1, u"\u0100"},
        {u"A B|C", 1, 1, u"A B"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf8(String(C.Text)) + " #" + std::to_string(C.N));
        int Pos = -1;
        EXPECT_EQ(TitleExtractWordPosKx(C.N, C.Text, u"|", Pos), String(C.Word));
        EXPECT_EQ(Pos, C.Pos);
        EXPECT_EQ(TitleWordPositionKx(C.N, C.Text, u"|"), C.Pos);
    }
}

// A super-title over two leaves; the third column's title reaches from the top of the title row
// to its bottom, which the row's height follows.
TEST_F(DBGridKxMultiTitleTest, SharedFirstWordMakesOneSuperTitle) {
    Titles(Grid, {u"Address|City", u"Address|Street", u"Name"});
    EXPECT_EQ(MultiTitleShape(Root()), u"'Address'['City' 'Street'] 'Name'");
    TMTNode* Address = Root()->Item(0);
    EXPECT_EQ(Address->NodeType(), gmtnSuperTitleKx);
    EXPECT_EQ(Address->Column(), nullptr);
    EXPECT_EQ(Leaf(0)->Parent(), Address);
    EXPECT_EQ(Leaf(1)->Parent(), Address);
    EXPECT_EQ(Leaf(2)->Column(), Grid->Columns()->GetColumn(2));
    const int H = LineHeight();
    EXPECT_EQ(Address->Height, H);
    EXPECT_EQ(Leaf(0)->Height, H);
    EXPECT_EQ(Leaf(2)->Height, 2 * H) << "Name spans the full height";
    EXPECT_EQ(Root()->Height, 2 * H);
    // Vertical title lines: each cell loses the line the grid's column line gives it.
    EXPECT_EQ(Leaf(0)->VLineWidth, 1);
    EXPECT_EQ(Leaf(0)->Width, 60);
    EXPECT_EQ(Address->Width, 60 + 1 + 60);
    // dgRowLines with the title's horizontal lines: the root's height less one.
    EXPECT_EQ(Grid->RowHeightWithoutLine(0), 2 * H - 1);
}

// X's leaves 1 and 2 reach the bottom; Y beside X is as tall as X and its tallest leaf together.
TEST_F(DBGridKxMultiTitleTest, ShorterBranchTakesTheHeightOfTheTallerOne) {
    Titles(Grid, {u"A|X|one two three four", u"A|X|2", u"A|Y"}, 40);
    EXPECT_EQ(MultiTitleShape(Root()), u"'A'['X'['one two three four' '2'] 'Y']");
    TMTNode* X = Root()->Item(0)->Item(0);
    TMTNode* Y = Leaf(2);
    const int H = LineHeight();
    EXPECT_EQ(X->Height, H);
    EXPECT_GT(Leaf(0)->Height, H) << "the long caption wraps";
    EXPECT_EQ(Leaf(1)->Height, Leaf(0)->Height);
    EXPECT_EQ(Y->Height, X->Height + std::max(Leaf(0)->Height, Leaf(1)->Height));
    EXPECT_EQ(Root()->Height, Root()->Item(0)->Height + Y->Height);
}

// Runs need the same first word, case and all, at the same depth; delimiters at the start or
// doubled make no empty words, and a caption of delimiters alone stays as it is.
TEST_F(DBGridKxMultiTitleTest, CaptionsAndTheTreesTheyGive) {
    const struct {
        std::vector<String> Captions;
        const char16_t* Shape;
    } Cases[] = {
        {{u"A|B", u"C|B"}, u"'A'['B'] 'C'['B']"},
        {{u"A|B", u"a|B"}, u"'A'['B'] 'a'['B']"},
        {{u"A||B", u"|A|B"}, u"'A'['B' 'B']"},
        {{u"||", u"A"}, u"'||' 'A'"},
        {{u"A|X", u"B", u"A|Y"}, u"'A'['X'] 'B' 'A'['Y']"},
        {{u"A|X|1", u"A|Y", u"A|X|2"}, u"'A'['X'['1'] 'Y' 'X'['2']]"},
        {{u"P|A|X", u"Q|A|Y"}, u"'P'['A'['X']] 'Q'['A'['Y']]"},
        // A caption without a path joins a run of its first word and keeps what is left after
        // the run's first leaf's word: nothing.
        {{u"A|X", u"A", u"B"}, u"'A'['X' ''] 'B'"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf8(C.Shape));
        Titles(Grid, C.Captions);
        EXPECT_EQ(MultiTitleShape(Root()), String(C.Shape));
        ASSERT_EQ(Grid->LeafFieldArr().size(), C.Captions.size());
        for (size_t I = 0; I < C.Captions.size(); ++I) {
            EXPECT_EQ(Leaf(static_cast<int>(I))->Column(), Grid->Columns()->GetColumn(static_cast<int>(I)));
            EXPECT_EQ(Leaf(static_cast<int>(I))->NodeType(), gmtnColumnTitleKx);
        }
    }
}

// «A||B» and «|A|B» give the same cells of the same sizes.
TEST_F(DBGridKxMultiTitleTest, DoubledAndLeadingDelimitersReadTheSame) {
    Titles(Grid, {u"A||B", u"Other"});
    TTestDBGridKx* Second = NewGrid();
    Titles(Second, {u"|A|B", u"Other"});
    EXPECT_EQ(MultiTitleShape(Root()), MultiTitleShape(Root(Second)));
    EXPECT_EQ(MultiTitleSizes(Grid->HeadTree()), MultiTitleSizes(Second->HeadTree()));
    EXPECT_EQ(Grid->RowHeightWithoutLine(0), Second->RowHeightWithoutLine(0));
    // The emptied leaf of a run is measured as one blank: as tall as one line.
    Titles(Grid, {u"A|X", u"A"});
    EXPECT_EQ(Leaf(1)->Text(), u"");
    EXPECT_EQ(Leaf(1)->Height, LineHeight());
}

// A hidden column shares its neighbours' super-title and adds nothing to its width, whatever
// lines the grid and the titles draw.
TEST_F(DBGridKxMultiTitleTest, HiddenColumnInARunAddsNoWidth) {
    for (bool ColLines : {false, true}) {
        for (bool VertLines : {false, true}) {
            SCOPED_TRACE(std::to_string(ColLines) + std::to_string(VertLines));
            TDBGridOptions Options = Grid->Options();
            if (ColLines) {
                Options.Include(dgColLines);
            } else {
                Options.Exclude(dgColLines);
            }
            Grid->SetOptions(Options);
            Grid->TitleParams()->SetVertLines(VertLines);
            Titles(Grid, {u"G|a", u"G|b", u"G|c"}, 50);
            const int Line = VertLines ? 1 : 0;
            const int Cell = 50 + (!VertLines && ColLines ? 1 : 0) - (VertLines && !ColLines ? 1 : 0);
            TMTNode* G = Root()->Item(0);
            EXPECT_EQ(Grid->Columns()->GetColumn(0)->Width(), 50);
            EXPECT_EQ(G->Width, 3 * (Cell + Line) - Line);
            Grid->Columns()->GetColumn(1)->SetVisible(false);
            Application()->ProcessMessages();
            G = Root()->Item(0);
            EXPECT_EQ(MultiTitleShape(Root()), u"'G'['a' 'b' 'c']");
            EXPECT_EQ(Leaf(1)->Width + Leaf(1)->VLineWidth, 0);
            EXPECT_EQ(G->Width, 2 * (Cell + Line) - Line);
        }
    }
}

// Union takes a run of siblings under a new node after it; a last node that does not follow the
// first among its siblings is refused and nothing changes.
TEST_F(DBGridKxMultiTitleTest, UnionOfSiblingRuns) {
    TOwnedPtr<TDBGridMultiTitleTreeListKx> Tree(New<TDBGridMultiTitleTreeListKx>());
    TMTNode* R = Tree->TitleRoot();
    std::vector<TMTNode*> N;
    for (const char16_t* Text : {u"a", u"b", u"c", u"d"}) {
        N.push_back(Tree->AddChild(R, Text, 50, 30, naAddChildKx));
        N.back()->VLineWidth = 1;
    }
    TMTNode* Other = Tree->AddChild(N[3], u"deep", 10, 5, naAddChildKx);
    for (auto [From, To] : {std::pair{N[2], N[1]}, std::pair{N[0], Other}, std::pair{Other, N[3]},
                            std::pair<TMTNode*, TMTNode*>{N[0], nullptr}}) {
        EXPECT_THROW(
            {
                try {
                    Tree->Union(From, To, u"S", 20);
                } catch (const Exception& E) {
                    EXPECT_EQ(E.Message(), u"ATo not in level");
                    throw;
                }
            },
            Exception);
    }
    EXPECT_EQ(MultiTitleShape(R), u"'a' 'b' 'c' 'd'['deep']");

    TMTNode* S = Tree->Union(N[1], N[2], u"S", 20);
    EXPECT_EQ(MultiTitleShape(R), u"'a' 'S'['b' 'c'] 'd'['deep']");
    EXPECT_EQ(S->Height, 20);
    EXPECT_EQ(N[1]->Height, 30);
    EXPECT_EQ(S->Width, 30 + 1 + 30);
    EXPECT_EQ(S->VLineWidth, 1);
    EXPECT_EQ(Tree->GetDepth(N[1]), 2);
    EXPECT_EQ(S->Index(), 1);
    TMTNode* One = Tree->Union(N[0], N[0], u"T", 5);
    EXPECT_EQ(MultiTitleShape(R), u"'T'['a'] 'S'['b' 'c'] 'd'['deep']");
    EXPECT_EQ(One->Width, 30);
    // The sibling walk comes back to the first child after the last.
    EXPECT_EQ(N[2]->NextSibling(), N[1]);
    EXPECT_EQ(S->FirstChild(), N[1]);
    EXPECT_EQ(N[0]->FirstChild(), nullptr);
}

// A turned title is as tall as its text is long, plus 6; horizontal titles wrap instead.
TEST_F(DBGridKxMultiTitleTest, VerticalTitleMeasuresItsTurnedText) {
    Titles(Grid, {u"Population of the town", u"Id"}, 40);
    Grid->Columns()->GetColumn(0)->Title()->SetOrientation(tohVertical);
    Application()->ProcessMessages();
    TOwnedPtr<TCanvas> C(New<TCanvas>());
    C->SetFont(Grid->Columns()->GetColumn(0)->Title()->Font());
    const int Turned =
        WriteVerticalText(*C, TRect{0, 0, 36, 0}, false, 0, 0, u"Population of the town", taLeftJustify, tlTop, true);
    ASSERT_GT(Turned + 6, 2 * LineHeight());
    EXPECT_EQ(Root()->Height, Turned + 6);
    EXPECT_EQ(Leaf(1)->Height, Turned + 6);
}

// A grid that has no window yet measures on a canvas of its own: the same heights as a shown one.
TEST_F(DBGridKxMultiTitleTest, GridWithoutWindowMeasuresTheSameHeights) {
    const std::vector<String> Captions{u"Address|City of the region", u"Address|Street", u"Name"};
    Titles(Grid, Captions, 45);
    auto* Loose = New<TTestDBGridKx>(nullptr);
    Grids.push_back(Loose);
    Titles(Loose, Captions, 45);
    ASSERT_FALSE(Loose->HandleAllocated());
    EXPECT_EQ(MultiTitleShape(Root(Loose)), MultiTitleShape(Root()));
    EXPECT_EQ(MultiTitleSizes(Loose->HeadTree()), MultiTitleSizes(Grid->HeadTree()));
    EXPECT_GT(Root(Loose)->Height, 2 * LineHeight()) << "the long caption wraps without a window too";
    EXPECT_EQ(Loose->CalcMultiTitleNodeHeight(Root(Loose)), Root()->Height);
}

// The title row follows the root's height, corrected by the grid's and the titles' lines.
TEST_F(DBGridKxMultiTitleTest, TitleRowHeightFromTheRoot) {
    const struct {
        bool RowLines;
        bool HorzLines;
        bool Border;
        int Less;
    } Cases[] = {
        {true, true, false, 1},  {false, false, false, 1}, {false, true, false, 0},
        {true, false, false, 2}, {true, true, true, 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.RowLines) + std::to_string(C.HorzLines) + std::to_string(C.Border));
        TDBGridOptions Options = Grid->Options();
        if (C.RowLines) {
            Options.Include(dgRowLines);
        } else {
            Options.Exclude(dgRowLines);
        }
        Grid->SetOptions(Options);
        Grid->TitleParams()->SetHorzLines(C.HorzLines);
        Grid->TitleParams()->SetBorderInFillStyle(C.Border);
        Titles(Grid, {u"A|B", u"C"});
        // With a border in the fill the root's children are one pixel taller.
        EXPECT_EQ(Root()->Height, 2 * LineHeight() + (C.Border ? 1 : 0));
        EXPECT_EQ(Grid->RowHeightWithoutLine(0), Root()->Height - C.Less);
    }
    Grid->SetUseMultiTitle(false);
    Application()->ProcessMessages();
    EXPECT_TRUE(Grid->LeafFieldArr().empty());
    EXPECT_EQ(Root()->Count(), 0);
}

// A leaf keeps room at its right for the sort marker and an always shown title filter button; its
// caption wraps in what is left. The title margin is the title parameters'.
TEST_F(DBGridKxMultiTitleTest, LeafCaptionLeavesRoomForMarkerAndFilterButton) {
    TOwnedPtr<TCanvas> C(New<TCanvas>());
    C->SetFont(Grid->TitleParams()->Font());
    const String Caption = u"Two words";
    const int Width = C->TextWidth(Caption) + 4 + 2;
    const struct {
        bool Marker;
        bool Filter;
        TDBGridFilterButtonDrawTimeKx Time;
        int Lines;
    } Cases[] = {
        {false, false, fbdtAlwaysKx, 1},
        {true, false, fbdtAlwaysKx, 2},
        {false, true, fbdtAlwaysKx, 2},
        {false, true, fbdtWhenHotKx, 1},
    };
    for (const auto& K : Cases) {
        SCOPED_TRACE(std::to_string(K.Marker) + std::to_string(K.Filter) + std::to_string(static_cast<int>(K.Time)));
        Grid->STFilter()->SetLocation(stflInTitleFilterKx);
        Grid->STFilter()->SetVisible(K.Filter);
        Grid->STFilter()->SetFilterButtonDrawTime(K.Time);
        Titles(Grid, {u"G|" + Caption, u"G|x"}, Width);
        Grid->Columns()->GetColumn(0)->Title()->SetSortMarker(K.Marker ? smUpKx : smNoneKx);
        Application()->ProcessMessages();
        EXPECT_EQ(Leaf(0)->WIndent > 0, K.Marker || (K.Filter && K.Time == fbdtAlwaysKx));
        EXPECT_EQ(Leaf(0)->Height, K.Lines * C->TextHeight(u"Wg") + Grid->VTitleMargin());
    }
    Grid->SetVTitleMargin(3);
    EXPECT_EQ(Grid->TitleParams()->VTitleMargin(), 3);
    Application()->ProcessMessages();
    EXPECT_EQ(Root()->Item(0)->Height, C->TextHeight(u"Wg") + 3);
}

// A title showing only its image is measured as a blank when it is its parent's first child; a
// further child is measured with its caption beside the image's area.
TEST_F(DBGridKxMultiTitleTest, ImageOnlyTitleMeasuredBlankAsFirstChild) {
    TOwnedPtr<TImageList> Images(New<TImageList>(nullptr));
    Images->SetWidth(20);
    Grid->SetTitleImages(Images.get());
    const String Long = u"G|one two three four";
    for (const bool First : {true, false}) {
        SCOPED_TRACE(First ? "first" : "second");
        Titles(Grid, First ? std::vector<String>{Long, u"G|x"} : std::vector<String>{u"G|x", Long}, 50);
        Grid->Columns()->GetColumn(First ? 0 : 1)->Title()->SetImageIndex(0);
        Application()->ProcessMessages();
        if (First) {
            EXPECT_EQ(Leaf(0)->Height, LineHeight());
        } else {
            EXPECT_GT(Leaf(1)->Height, 2 * LineHeight());
        }
    }
    Grid->SetTitleImages(nullptr);
}

// The optimal title width measures what the leaf shows, not the whole path.
TEST_F(DBGridKxMultiTitleTest, OptimalTitleWidthMeasuresTheLeaf) {
    Titles(Grid, {u"Somewhere quite long|Town", u"Town"}, 40);
    EXPECT_EQ(Grid->OptimalTitleWidth(Grid->Columns()->GetColumn(0)),
              Grid->OptimalTitleWidth(Grid->Columns()->GetColumn(1)));
}

// The super-title's bottom line runs under «Address» over both of its columns and stops at «Name»;
// the line between City and Street starts below it, in both looks.
TEST_F(DBGridKxMultiTitleTest, SuperTitleLinePainted) {
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        Titles(Grid, {u"Address|City", u"Address|Street", u"Name"}, 70);
        Grid->Invalidate();
        Application()->ProcessMessages();
        const auto Image = GetWindowImage(Grid->Handle());
        TRect Window;
        ASSERT_TRUE(GetWindowRect(Grid->Handle(), Window));
        const TPoint Origin = Grid->ClientOrigin();
        // The image is in window coordinates, the cells in client ones.
        const auto Pixel = [&](int X, int Y) {
            return Image.PixelColor(X + Origin.X - Window.Left, Y + Origin.Y - Window.Top);
        };
        const TRect City = Grid->CellRect(Grid->DataToRawColumn(0), 0, false);
        const TRect Street = Grid->CellRect(Grid->DataToRawColumn(1), 0, false);
        const TRect Name = Grid->CellRect(Grid->DataToRawColumn(2), 0, false);
        const int LineY = City.Bottom - Leaf(0)->Height;
        const auto Horz = static_cast<Integer>(ColorToRGB(Grid->TitleParams()->GetHorzLineColor()));
        const auto Vert = static_cast<Integer>(ColorToRGB(Grid->TitleParams()->GetVertLineColor()));
        for (int X : {City.Left + 1, City.Left + 10, Street.Right - 10}) {
            EXPECT_EQ(Pixel(X, LineY), Horz) << X;
            EXPECT_NE(Pixel(X, LineY + 1), Horz) << "the leaf starts under the line";
        }
        EXPECT_NE(Pixel(Name.Left + 10, LineY), Horz) << "Name spans the title row";
        const int Between = City.Right - 1;
        EXPECT_EQ(Pixel(Between, City.Bottom - 2), Vert);
        EXPECT_EQ(Pixel(Between, LineY + 2), Vert);
        EXPECT_NE(Pixel(Between, City.Top + 3), Vert) << "no line inside the super-title";
        EXPECT_EQ(Pixel(Street.Right - 1, City.Top + 3), Vert) << "the super-title's right line";
    }
}

class DBGridKxMultiTitleMouseTest : public DBGridMouseFixture {};

// A title acts as a button over its own leaf only: a press or a release on the super-title above
// it neither clicks nor shows the title pressed.
TEST_F(DBGridKxMultiTitleMouseTest, TitleButtonOnlyUnderTheSuperTitle) {
    int Clicks = 0;
    Grid->OnTitleBtnClick = [&Clicks](TObject*, int, TColumnKx*) { ++Clicks; };
    Column(0)->Title()->SetCaption(u"Key|Id");
    Column(1)->Title()->SetCaption(u"Key|Name");
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        Column(I)->Title()->SetTitleButton(true);
    }
    Grid->SetUseMultiTitle(true);
    Application()->ProcessMessages();
    const int Col = Grid->DataToRawColumn(1);
    // The leaf's first pixel row, under the super-title's bottom line.
    const TRect Cell = Grid->CellRect(Col, 0, false);
    const int LeafTop = Cell.Bottom - Grid->MultiTitleLeaf(Column(1))->Height + 1;
    ASSERT_GT(LeafTop, Cell.Top + 5);
    const TPoint Upper{(Cell.Left + Cell.Right) / 2, LeafTop - 1};
    const TPoint Lower{Upper.X, LeafTop};
    const struct {
        TPoint Down;
        TPoint Up;
        bool PressedAfterDown;
        int Clicks;
    } Cases[] = {{Upper, Upper, false, 0}, {Lower, Upper, true, 0}, {Lower, Lower, true, 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Down.Y) + "-" + std::to_string(C.Up.Y));
        Clicks = 0;
        Press(C.Down);
        EXPECT_EQ(Grid->TitlePressed(), C.PressedAfterDown);
        Release(C.Up);
        Settle();
        EXPECT_EQ(Clicks, C.Clicks);
    }
    // A column whose title has no super-title is a button over its whole height.
    const TRect Plain = Grid->CalcCellRect(Grid->DataToRawColumn(2), 0);
    EXPECT_FALSE(Grid->PointAboveMultiTitleLeaf(Grid->DataToRawColumn(2), Plain.Top + 1));
    EXPECT_TRUE(Grid->PointAboveMultiTitleLeaf(Col, Upper.Y));
}

} // namespace
} // namespace kx::test
