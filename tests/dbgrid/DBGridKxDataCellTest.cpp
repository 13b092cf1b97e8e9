// Tests of the data grid's data cells: alternating rows, hidden duplicates, the required-field
// mark, the draw events and the edit-button rule. Pixels are read from the headless window image.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxStyle.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridAxisKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <algorithm>

namespace kx::test {
namespace {

class DBGridKxDataCellTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        OpenWithRows();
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
    TColor Pixel(int X, int Y) { return static_cast<TColor>(GetWindowImage(Grid->Handle()).PixelColor(X, Y)); }
    static TColor Rgb(TColor C) { return static_cast<TColor>(ColorToRGB(StyleServices()->GetSystemColor(C))); }
    // A grid cell of data column DataCol in data row DataRow.
    TRect Cell(int DataCol, int DataRow) {
        return Grid->CellRect(DataCol + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
    }
    // The pixels of a cell's inside that differ from Back (its text, image or mark).
    int InkIn(const TRect& R, TColor Back) {
        const TWindowImage Image = GetWindowImage(Grid->Handle());
        int Count = 0;
        for (int Y = R.Top + 2; Y < R.Bottom - 2; ++Y) {
            for (int X = R.Left + 2; X < R.Right - 3; ++X) {
                Count += static_cast<TColor>(Image.PixelColor(X, Y)) != Rgb(Back) ? 1 : 0;
            }
        }
        return Count;
    }
    void SetCodes(std::initializer_list<int> Codes) {
        Table->First();
        for (const int Code : Codes) {
            Table->Edit();
            Table->FieldByName(u"Code")->SetAsInteger(Code);
            Table->Post();
            Table->Next();
        }
        Table->First();
    }
};

TEST_F(DBGridKxDataCellTest, AlternatingRowsAndTheirSuppression) {
    Grid->SetOddRowColor(clYellow);
    Grid->SetEvenRowColor(clAqua);
    Repaint();
    // Records 2 and 3 (not the current one), right of their short text.
    const TRect R2 = Cell(2, 1);
    const TRect R3 = Cell(2, 2);
    EXPECT_EQ(Pixel(R2.Right - 4, R2.Top + 3), Rgb(clAqua)) << "record 2 is even";
    EXPECT_EQ(Pixel(R3.Right - 4, R3.Top + 3), Rgb(clYellow)) << "record 3 is odd";
    // A column with its own colour keeps it.
    Grid->Columns()->GetColumn(2)->SetColor(clInfoBk);
    Repaint();
    EXPECT_EQ(Pixel(R2.Right - 4, R2.Top + 3), Rgb(clInfoBk));
    EXPECT_EQ(Pixel(R3.Right - 4, R3.Top + 3), Rgb(clInfoBk));
    // Equal colours: no alternation, the column's colour.
    Grid->SetEvenRowColor(clYellow);
    Repaint();
    EXPECT_EQ(Pixel(Cell(1, 1).Right - 4, R2.Top + 3), Rgb(clWindow));
    EXPECT_EQ(Pixel(Cell(1, 2).Right - 4, R3.Top + 3), Rgb(clWindow));
}

TEST_F(DBGridKxDataCellTest, HideDuplicatesShowsTheFirstOfARunAndCoversTheLines) {
    SetCodes({7, 7, 7});
    TColumnKx* Code = Grid->Columns()->GetColumn(2);
    Repaint();
    const int Shown = InkIn(Cell(2, 1), clWindow);
    ASSERT_GT(Shown, 0);
    Code->SetHideDuplicates(true);
    Repaint();
    EXPECT_GT(InkIn(Cell(2, 0), clWindow), 0) << "the first of the run";
    EXPECT_EQ(InkIn(Cell(2, 1), clWindow), 0);
    EXPECT_EQ(InkIn(Cell(2, 2), clWindow), 0);
    // The line between two equal rows is painted in the column's colour.
    const TRect R1 = Cell(2, 1);
    EXPECT_EQ(Pixel(R1.Left + 20, R1.Top - 1), Rgb(Code->Color()));
    EXPECT_EQ(Pixel(R1.Left + 20, R1.Bottom), Rgb(Code->Color()));
    // A different value in the middle breaks the run; each run's first shows.
    SetCodes({7, 8, 8});
    Repaint();
    EXPECT_GT(InkIn(Cell(2, 1), clWindow), 0);
    EXPECT_EQ(InkIn(Cell(2, 2), clWindow), 0);
    // The event's values decide: all equal by their parity.
    Code->OnGetHideDuplicatesValue = [](TCustomDBGridKx*, TColumnKx*, Variant& V) {
        V = Variant(StrToInt(V.AsString()) % 2);
    };
    SetCodes({7, 9, 8});
    Repaint();
    EXPECT_EQ(InkIn(Cell(2, 1), clWindow), 0) << "7 and 9 are both odd";
    EXPECT_GT(InkIn(Cell(2, 2), clWindow), 0);
}

// Scrolled to the end of a run, the top visible row shows its value, whether the grid reads the
// table in place or through the data link's record window.
TEST_F(DBGridKxDataCellTest, HideDuplicatesShowsTheTopVisibleRow) {
    Table->Last();
    for (int I = 0; I < 40; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(100 + I);
        Table->FieldByName(u"Code")->SetAsInteger(5);
        Table->Post();
    }
    for (const bool InPlace : {true, false}) {
        SCOPED_TRACE(InPlace ? "table read in place" : "record window");
        Grid->SetDataSourceProp(nullptr);
        Grid->SetTryUseMemTableInt(InPlace);
        Bind();
        ASSERT_EQ(Grid->UsesMemTable(), InPlace);
        Grid->Columns()->GetColumn(2)->SetWidth(60);
        Grid->Columns()->GetColumn(2)->SetHideDuplicates(true);
        Table->First();
        Table->Last();
        Repaint();
        // In place the grid scrolls its rows; through the record window the window moves and its
        // first record is the top row.
        const int Top = Grid->VertAxis()->StartVisCel();
        ASSERT_EQ(Top > Grid->TopDataOffset() + 3, InPlace) << "scrolled";
        ASSERT_EQ(Table->FieldByName(u"Id")->AsInteger(), 139);
        ASSERT_EQ(Grid->Row() > Grid->TopDataOffset() + 3, true);
        const TRect First = Grid->CellRect(2 + Grid->IndicatorOffset(), Top);
        const TRect Second = Grid->CellRect(2 + Grid->IndicatorOffset(), Top + 1);
        EXPECT_GT(InkIn(First, clWindow), 0);
        EXPECT_EQ(InkIn(Second, clWindow), 0);
        // Back at the start the first of the run (the fourth record) shows, the rest of it not.
        Table->First();
        Repaint();
        EXPECT_GT(InkIn(Cell(2, 3), clWindow), 0);
        EXPECT_EQ(InkIn(Cell(2, 4), clWindow), 0);
        EXPECT_EQ(InkIn(Cell(2, 5), clWindow), 0);
    }
}

TEST_F(DBGridKxDataCellTest, RequiredMarkUnderAnEmptyRequiredFieldBeingEdited) {
    TColumnKx* Name = Grid->Columns()->GetColumn(1);
    Name->SetHighlightRequired(true);
    Table->FieldByName(u"Name")->SetRequired(true);
    const auto RedPixels = [&] {
        const TRect R = Cell(1, Grid->Row() - Grid->TopDataOffset());
        const TWindowImage Image = GetWindowImage(Grid->Handle());
        int Count = 0;
        for (int Y = R.Top; Y <= R.Bottom; ++Y) {
            for (int X = R.Left; X < R.Right; ++X) {
                Count += static_cast<TColor>(Image.PixelColor(X, Y)) == Rgb(clRed) ? 1 : 0;
            }
        }
        return Count;
    };
    Repaint();
    EXPECT_EQ(RedPixels(), 0) << "browsing";
    Table->Edit();
    Table->FieldByName(u"Name")->Clear();
    Repaint();
    const int Dotted = RedPixels();
    EXPECT_GT(Dotted, 10);
    EXPECT_LT(Dotted, Cell(1, 0).Width() - 8) << "dotted";
    Name->OnCheckDrawRequiredState = [](TObject*, const String&, bool& DrawState) { DrawState = false; };
    Repaint();
    EXPECT_EQ(RedPixels(), 0);
    Name->OnCheckDrawRequiredState = nullptr;
    Table->Cancel();
    Table->Insert();
    Repaint();
    EXPECT_GT(RedPixels(), 10) << "inserted";
    Table->Cancel();
}

TEST_F(DBGridKxDataCellTest, EventsRunInOrderAndProcessedSkipsTheDefaultDrawing) {
    std::vector<std::string> Calls;
    TColumnKx* Name = Grid->Columns()->GetColumn(1);
    Grid->OnGetCellParams = [&](TObject*, TColumnKx* C, TFont*, TColor&, TGridDrawState) {
        if (C == Name) {
            Calls.push_back("grid params");
        }
    };
    Name->SetOnGetCellParams([&](TObject*, bool, TAxisColCellParamsKx*) { Calls.push_back("column params"); });
    Grid->OnAdvDrawDataCell = [&](TCustomDBGridKx*, TGridCoord, TGridCoord, TColumnKx* C, const TRect&,
                                  TColCellParamsKx*, bool&) {
        if (C == Name) {
            Calls.push_back("grid adv");
        }
    };
    Name->OnAdvDrawDataCell = [&](TCustomDBGridKx*, TGridCoord, TGridCoord, TColumnKx*, const TRect&, TColCellParamsKx*,
                                  bool&) { Calls.push_back("column adv"); };
    Grid->OnDrawDataCell = [&](TObject*, const TRect&, TField* F, TGridDrawState) {
        if (F == Name->Field()) {
            Calls.push_back("draw data");
        }
    };
    Grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumnKx* C, TGridDrawState) {
        if (C == Name) {
            Calls.push_back("draw column");
        }
    };
    Repaint();
    // One cell's run (other callers may ask the column's parameters before the paint).
    const auto First = std::find(Calls.begin(), Calls.end(), "grid params");
    ASSERT_GE(Calls.end() - First, 6);
    const std::vector<std::string> One(First, First + 6);
    EXPECT_EQ(One, (std::vector<std::string>{"grid params", "column params", "grid adv", "column adv", "draw data",
                                             "draw column"}));
    // The grid's handler processes: neither the column's handler nor the default drawing runs,
    // and the focused cell keeps its focus rectangle.
    Grid->OnAdvDrawDataCell = [&](TCustomDBGridKx*, TGridCoord, TGridCoord, TColumnKx* C, const TRect& R,
                                  TColCellParamsKx*, bool& Processed) {
        Grid->Canvas()->Brush()->SetColor(clLime);
        Grid->Canvas()->FillRect(R);
        Processed = true;
    };
    Grid->SetFocus();
    Calls.clear();
    Repaint();
    for (const std::string& C : Calls) {
        EXPECT_TRUE(C == "grid params" || C == "column params") << C;
    }
    const TRect Current = Grid->CellRect(Grid->Col(), Grid->Row());
    EXPECT_EQ(Pixel(Current.Left + 10, Current.Top + 5), Rgb(clLime));
    EXPECT_NE(Pixel(Current.Left, Current.Top + 5), Rgb(clLime)) << "the focus rectangle";
    EXPECT_EQ(Pixel(Cell(1, 2).Left, Cell(1, 2).Top + 5), Rgb(clLime)) << "no focus rectangle elsewhere";
}

TEST_F(DBGridKxDataCellTest, EditButtonShowOptionsNarrowTheColumnsSetting) {
    TColumnKx* Name = Grid->Columns()->GetColumn(1);
    const int Current = Grid->Row();
    const int Other = Current + 1;
    Grid->SetSelectedIndex(1);
    struct Case {
        TEditButtonsShowOptionsKx Show;
        bool Always, Focused, Editing;
        bool CurCell, CurRowOtherCol, OtherRow;
    };
    const Case Cases[] = {
        {{}, false, true, false, false, false, false},
        {{}, true, false, false, true, true, true},
        {{sebShowOnlyForCurCellKx}, true, false, false, true, false, false},
        {{sebShowOnlyForCurRowKx}, true, false, false, true, true, false},
        {{sebShowOnlyWhenGridActiveKx}, true, false, false, false, false, false},
        {{sebShowOnlyWhenGridActiveKx}, true, true, false, true, true, true},
        {{sebShowOnlyWhenDataEditingKx}, true, true, false, false, false, false},
        {{sebShowOnlyWhenDataEditingKx}, true, true, true, true, true, true},
        {{sebShowOnlyForCurCellKx, sebShowOnlyWhenDataEditingKx}, true, true, true, true, false, false},
    };
    TColumnKx* Code = Grid->Columns()->GetColumn(2);
    TButton* Elsewhere = New<TButton>(Form);
    Elsewhere->SetParent(Form);
    Elsewhere->SetBounds(310, 0, 40, 20);
    for (const Case& T : Cases) {
        Grid->SetEditButtonsShowOptions(T.Show);
        Name->SetAlwaysShowEditButton(T.Always);
        Code->SetAlwaysShowEditButton(T.Always);
        if (T.Focused) {
            Grid->SetFocus();
        } else {
            Elsewhere->SetFocus();
        }
        if (T.Editing) {
            Table->Edit();
        }
        EXPECT_EQ(Grid->IsDrawEditButton(Name, Current), T.CurCell);
        EXPECT_EQ(Grid->IsDrawEditButton(Code, Current), T.CurRowOtherCol);
        EXPECT_EQ(Grid->IsDrawEditButton(Name, Other), T.OtherRow);
        Table->Cancel();
    }
}

// The editor's option set: titles, column and row lines, no indicator, always-shown selection,
// focus and row highlight, 3-D titles and lines continued past the rows, over five records.
TEST_F(DBGridKxDataCellTest, EditorOptionSetPixels) {
    TStyleServicesScope Look(false);
    for (int I = 0; I < 2; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(4 + I);
        Table->FieldByName(u"Name")->SetAsString(u"Row");
        Table->Post();
    }
    Table->First();
    Grid->SetOptions(TDBGridOptions{dgTitles, dgColLines, dgRowLines, dgAlwaysShowSelection, dgEditing, dgTabs});
    Grid->SetOptionsKx(TDBGridKxOptions{dghHighlightFocus, dghRowHighlight, dghFixed3D, dghExtendVertLines});
    TButton* Elsewhere = New<TButton>(Form);
    Elsewhere->SetParent(Form);
    Elsewhere->SetBounds(310, 0, 40, 20);
    Grid->SetFocus();
    Grid->SetSelectedIndex(1);
    Repaint();
    ASSERT_EQ(Grid->IndicatorOffset(), 0);
    // The titles' raised edges.
    const TRect Title = Grid->CellRect(1, 0);
    // The titles' raised edges (the cell's inner edge two pixels in; the outer edges in the
    // darker shadows).
    EXPECT_EQ(Pixel(Title.Left + 2, Title.Top + 4), Rgb(clBtnHighlight));
    EXPECT_EQ(Pixel(Title.Left + 4, Title.Top + 2), Rgb(clBtnHighlight));
    EXPECT_EQ(Pixel(Title.Right, Title.Top + 4), Rgb(clBtnShadow));
    EXPECT_EQ(Pixel(Title.Left + 4, Title.Bottom), Rgb(clBtnShadow));
    // The current row, focused: the current cell in the selection colour, the row's other cells
    // lightened toward it; the next row plain.
    TDBGridKxStyle* Style = GlobalDBGridStyle();
    const TRect Current = Cell(1, 0);
    const TRect Other = Cell(2, 0);
    const TRect Below = Cell(2, 1);
    EXPECT_EQ(Pixel(Current.Right - 4, Current.Top + 3), Rgb(clHighlight));
    EXPECT_EQ(Pixel(Other.Right - 4, Other.Top + 3), Rgb(Style->LightenColor(clWindow, clHighlight, true)));
    EXPECT_EQ(Pixel(Below.Right - 4, Below.Top + 3), Rgb(clWindow));
    // Without the focus: the current cell in the inactive selection colour, the row's other cells
    // lightened toward the button shadow.
    Elsewhere->SetFocus();
    Repaint();
    EXPECT_EQ(Pixel(Current.Right - 4, Current.Top + 3), Rgb(Style->GetSelectionInactiveColor()));
    EXPECT_EQ(Pixel(Other.Right - 4, Other.Top + 3), Rgb(Style->LightenColor(clWindow, clBtnShadow, false)));
    EXPECT_EQ(Pixel(Below.Right - 4, Below.Top + 3), Rgb(clWindow));
    // The column lines run on past the fifth record to the bottom.
    const TRect Last = Cell(1, 4);
    ASSERT_LT(Last.Bottom + 10, Grid->ClientHeight());
    const TColor Line = Rgb(Grid->GridLineParams()->ActualDataVertColor());
    int X = Last.Right - 2;
    while (X < Last.Right + 3 && Pixel(X, Last.Top + 3) != Line) {
        ++X;
    }
    ASSERT_EQ(Pixel(X, Last.Top + 3), Line);
    // Below the rows the line continues in the empty area's own shade of it.
    const TColor Continued = Pixel(X, Last.Bottom + 10);
    EXPECT_NE(Continued, Rgb(clWindow));
    EXPECT_EQ(Pixel(X - 4, Last.Bottom + 10), Rgb(clWindow));
    for (int Y = Last.Bottom + 1; Y < Grid->ClientHeight() - 4; ++Y) {
        // (the empty rows' lines cross it in the line colour)
        ASSERT_NE(Pixel(X, Y), Rgb(clWindow)) << "down to the bottom, at " << Y;
    }
}

} // namespace
} // namespace kx::test
