// The data grid's hints: the data hint of a cut cell and the events that may fill it, the row a
// handler reads, title hints and tool tips, footer tool tips and the hint pause.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "gridbase/PicturesKx.h"
#include "platform/ui/Forms.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

namespace kx::test {

namespace {

constexpr const char16_t* HintsLongName = u"Bartholomew Fitzroy";

class DBGridHintsTest : public DBGridMouseFixture {
protected:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Table->First();
        Table->MoveBy(1);
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(HintsLongName);
        Table->Post();
        Table->First();
        Column(1)->SetWidth(60);
        Grid->SetShowHint(true);
        Application()->ProcessMessages();
    }
    void TearDown() override {
        InputKey(VK_CONTROL, false);
        Grid->SetMouseCapture(false);
        DBGridMouseFixture::TearDown();
    }
    TPoint DataCell(int DataCol, int DataRow) {
        return At(DataCol + Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow);
    }
    TPoint TitleCell(int DataCol) { return At(DataCol + Grid->IndicatorOffset(), 0); }
    TPoint FooterCell(int DataCol) { return At(DataCol + Grid->IndicatorOffset(), Grid->FullRowCount() - 1); }
    // What the application asks of the grid with the mouse at P.
    THintInfo Ask(const TPoint& P) {
        Move(P);
        return AskHere(P);
    }
    // The same with the mouse already there (a captured mouse moves no hit test).
    THintInfo AskHere(const TPoint& P) {
        THintInfo Info;
        Info.HintControl = Grid;
        Info.HintStr = Grid->Hint();
        Info.HintPos = Screen(TPoint{P.X, P.Y + 20});
        Info.HintMaxWidth = 1000;
        Info.HintColor = clInfoBk;
        Info.CursorRect = Grid->ClientRect();
        Info.CursorPos = P;
        Info.HideTimeout = 2500;
        EXPECT_EQ(Grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)), 0);
        return Info;
    }
    int Pause(const TPoint& P) {
        Move(P);
        int Value = -1;
        Grid->Perform(CM_HINTSHOWPAUSE, 1, reinterpret_cast<LPARAM>(&Value));
        return Value;
    }
    bool InHintWindowKx(const THintInfo& Info) {
        return Info.HintWindowClass == &THintWindowKx::StaticClass() && Info.HintData != nullptr;
    }
};

} // namespace

// Only a cut text gives a hint, shown at the cell in the hint font's window; the platform is told
// that the hint holds only while the mouse stays in that cell.
TEST_F(DBGridHintsTest, HintsACutCellShowsItsTextAndAFittingOneNone) {
    struct Case {
        const char* What;
        int DataCol, DataRow;
        const char16_t* Text;
    };
    const Case Cases[] = {
        {"a short name fits", 1, 0, u""},
        {"a long name is cut", 1, 1, HintsLongName},
        {"a number fits", 0, 1, u""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const TPoint P = DataCell(C.DataCol, C.DataRow);
        const THintInfo Info = Ask(P);
        EXPECT_EQ(Info.HintStr, String(C.Text));
        EXPECT_TRUE(InHintWindowKx(Info));
        if (!Info.HintStr.empty()) {
            const TRect Cell = Grid->CellRect(C.DataCol + Grid->IndicatorOffset(), Grid->TopDataOffset() + C.DataRow);
            EXPECT_TRUE(Info.CursorRect.Contains(P));
            EXPECT_GE(Info.CursorRect.Left, Cell.Left);
            EXPECT_LE(Info.CursorRect.Right, Cell.Right);
            EXPECT_EQ(Info.HintPos.Y, Screen(TPoint{0, Cell.Top}).Y - 1);
        }
    }
}

// The grid's event comes first; only when it leaves Processed false is the column's asked, and
// only when both leave it is the default fill used.
TEST_F(DBGridHintsTest, HintsTheGridsProcessedEventWinsOverTheColumnsAndTheDefault) {
    struct Case {
        const char* What;
        bool GridProcesses, ColumnProcesses;
        const char16_t* Text;
        bool ColumnAsked;
    };
    const Case Cases[] = {
        {"the grid processes", true, true, u"from the grid", false},
        {"the column processes", false, true, u"from the column", true},
        {"nobody processes: the default fill", false, false, HintsLongName, true},
    };
    const TRect Own{1, 2, 3, 4};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        bool ColumnAsked = false;
        Grid->OnDataHintShow = [&](TCustomDBGridKx*, TPoint, TGridCoord, TPoint, TColumnKx*,
                                   TDBGridKxDataHintParams* Params, bool& Processed) {
            if (C.GridProcesses) {
                Params->HintStr = u"from the grid";
                Params->CursorRect = Own;
                Params->HintColor = clRed;
                Processed = true;
            }
        };
        Column(1)->OnDataHintShow = [&](TCustomDBGridKx*, TPoint, TGridCoord, TPoint, TColumnKx*,
                                        TDBGridKxDataHintParams* Params, bool& Processed) {
            ColumnAsked = true;
            if (C.ColumnProcesses) {
                Params->HintStr = u"from the column";
                Processed = true;
            }
        };
        const THintInfo Info = Ask(DataCell(1, 1));
        EXPECT_EQ(Info.HintStr, String(C.Text));
        EXPECT_EQ(ColumnAsked, C.ColumnAsked);
        if (C.GridProcesses) {
            EXPECT_EQ(Info.CursorRect, Own);
            EXPECT_EQ(Info.HintColor, clRed);
        }
    }
}

// A handler reads the hovered row through the dataset's fields, in table mode (instant reads)
// and in record-buffer mode (the link's active record); afterwards the current record and what
// the fields read are as before, also when the handler throws.
class DBGridHintsRowTest : public DBGridHintsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DBGridHintsRowTest, HintsTheHandlerReadsTheHoveredRowAndTheCurrentOneStays) {
    Grid->SetTryUseMemTableInt(GetParam());
    Grid->SetDataSourceProp(nullptr);
    Bind();
    Application()->ProcessMessages();
    ClickAt(0, 4);
    Settle();
    ASSERT_EQ(CurrentId(), 5);
    ASSERT_EQ(Grid->IntMemTable() != nullptr, GetParam());
    for (const bool Throws : {false, true}) {
        SCOPED_TRACE(Throws ? "the handler throws" : "the handler returns");
        std::vector<String> Read;
        Grid->OnDataHintShow = [&](TCustomDBGridKx*, TPoint, TGridCoord Cell, TPoint, TColumnKx*,
                                   TDBGridKxDataHintParams* Params, bool& Processed) {
            Read.push_back(Table->FieldByName(u"Name")->AsString() + u"/" + Table->FieldByName(u"Id")->AsString());
            Params->HintStr = u"row " + IntToStr(Cell.Y);
            Processed = true;
            if (Throws) {
                throw Exception(u"handler failed");
            }
        };
        if (Throws) {
            EXPECT_THROW(Ask(DataCell(1, 1)), Exception);
        } else {
            EXPECT_EQ(Ask(DataCell(1, 1)).HintStr, u"row " + IntToStr(Grid->TopDataOffset() + 1));
        }
        EXPECT_EQ(Read, (std::vector<String>{String(HintsLongName) + u"/2"}));
        EXPECT_EQ(CurrentId(), 5);
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"N5");
        EXPECT_EQ(Table->RecNo(), 5);
    }
    // The grid still reads every row of its own after the failure.
    Grid->OnDataHintShow = nullptr;
    EXPECT_EQ(Ask(DataCell(1, 1)).HintStr, String(HintsLongName));
}

INSTANTIATE_TEST_SUITE_P(Modes, DBGridHintsRowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "Table" : "RecordBuffer"; });

// A title's own hint shows its short part in the platform's window; a tool-tip title or footer
// shows its text only when it is cut, in the hint font's window.
TEST_F(DBGridHintsTest, HintsTitlesAndFootersShowTheirHintOrTheirCutText) {
    const String LongCaption = u"The name of the person";
    const String LongFooter = u"A footer text far too long";
    Column(0)->Title()->SetHint(u"Record number|The number the device gives");
    Column(1)->Title()->SetCaption(LongCaption);
    Column(1)->Title()->SetToolTips(true);
    Column(2)->Title()->SetToolTips(true);
    Grid->SetFooterRowCount(1);
    for (int I = 1; I <= 2; ++I) {
        Column(I)->Footer()->SetValueType(fvtStaticText);
        Column(I)->Footer()->SetValue(LongFooter);
    }
    Column(1)->Footer()->SetToolTips(true);
    Application()->ProcessMessages();
    struct Case {
        const char* What;
        TPoint P;
        String Text;
        bool HintWindowKx;
    };
    const Case Cases[] = {
        {"a title's own hint", TitleCell(0), u"Record number", false},
        {"a cut tool-tip title", TitleCell(1), LongCaption, true},
        {"a fitting tool-tip title", TitleCell(2), u"", true},
        {"a cut tool-tip footer", FooterCell(1), LongFooter, true},
        {"a cut footer without tool tips", FooterCell(2), u"", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const THintInfo Info = Ask(C.P);
        EXPECT_EQ(Info.HintStr, C.Text);
        EXPECT_EQ(InHintWindowKx(Info), C.HintWindowKx);
        if (!C.Text.empty()) {
            EXPECT_TRUE(Info.CursorRect.Contains(C.P));
        }
    }
}

// A tool-tip title whose caption just fits is cut once the sort marker takes its room, and then
// shows its caption; the marker's room counts as it does in the painted title.
TEST_F(DBGridHintsTest, HintsASortMarkerCutsATitleThatFitsWithoutIt) {
    TColumnKx* Code = Column(2);
    Code->Title()->SetCaption(u"Postal code");
    Code->Title()->SetToolTips(true);
    Grid->Canvas()->Font()->Assign(Code->Title()->Font());
    Code->SetWidth(Grid->Canvas()->TextWidth(u"Postal code") + 8);
    Application()->ProcessMessages();
    EXPECT_EQ(Ask(TitleCell(2)).HintStr, u"");
    Code->Title()->SetSortMarker(smUpKx);
    Code->Title()->SetSortIndex(1);
    Application()->ProcessMessages();
    ASSERT_GT(Code->Title()->GetSortMarkingWidth(), 2);
    EXPECT_EQ(Ask(TitleCell(2)).HintStr, u"Postal code");
}

// A right-aligned footer text ends at its column's right edge: when that edge lies past the grid's
// visible right, the text is cut there even though it would fit the visible part.
TEST_F(DBGridHintsTest, HintsARightAlignedFooterPastTheVisibleRightShows) {
    Grid->SetFooterRowCount(1);
    TColumnFooterKx* Footer = Column(1)->Footer();
    Footer->SetValueType(fvtStaticText);
    Footer->SetValue(u"Total");
    Footer->SetAlignment(taRightJustify);
    Footer->SetToolTips(true);
    struct Case {
        const char* What;
        int Width;
        const char16_t* Text;
    };
    const Case Cases[] = {
        {"the column ends inside the grid", 120, u""},
        {"the column ends past the grid's right", 900, u"Total"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Column(1)->SetWidth(C.Width);
        Application()->ProcessMessages();
        const TRect Cell = Grid->CellRect(2, Grid->FullRowCount() - 1);
        EXPECT_EQ(Ask(TPoint{Cell.Left + 20, (Cell.Top + Cell.Bottom) / 2}).HintStr, String(C.Text));
    }
}

// A grid whose dataset is closed or gone answers every hint request quietly: no cell hint and the
// application's pause.
TEST_F(DBGridHintsTest, HintsAGridWithoutDataAnswersQuietly) {
    Application()->SetHintPause(400);
    Column(1)->SetToolTips(true);
    for (const bool Unbind : {false, true}) {
        SCOPED_TRACE(Unbind ? "no data source" : "the table closed");
        if (Unbind) {
            Grid->SetDataSourceProp(nullptr);
        } else {
            Table->Close();
        }
        Application()->ProcessMessages();
        for (int Row = 0; Row < Grid->FullRowCount(); ++Row) {
            const TPoint P = At(std::min(2, Grid->FullColCount() - 1), Row);
            EXPECT_NO_THROW(EXPECT_EQ(Ask(P).HintStr, u""));
            EXPECT_EQ(Pause(P), 400);
        }
        Table->Open();
    }
}

// While the mouse is captured or Ctrl is held a cell gives no hint of its own (the grid's own
// hint text stays); a title's hint still shows.
TEST_F(DBGridHintsTest, HintsNoCellHintWhileCapturedOrWithCtrlButTheTitleHint) {
    Column(1)->Title()->SetHint(u"Who it is");
    Grid->SetHint(u"The grid");
    struct Case {
        const char* What;
        bool Capture, Ctrl;
        const char16_t* CellText;
    };
    const Case Cases[] = {
        {"free", false, false, HintsLongName},
        {"captured", true, false, u"The grid"},
        {"Ctrl held", false, true, u"The grid"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        InputKey(VK_CONTROL, C.Ctrl);
        Application()->ProcessMessages();
        for (const TPoint& P : {DataCell(1, 1), TitleCell(1)}) {
            Move(P);
            Grid->SetMouseCapture(C.Capture);
            EXPECT_EQ(AskHere(P).HintStr, P == TitleCell(1) ? String(u"Who it is") : String(C.CellText));
            Grid->SetMouseCapture(false);
        }
    }
}

// Tool-tip cells show at once; a title with a hint of its own and every other cell wait the
// application's pause; the grid's and the column's events decide first.
TEST_F(DBGridHintsTest, HintsThePauseIsZeroOverToolTipCellsUnlessAnEventDecides) {
    Application()->SetHintPause(700);
    Column(1)->SetToolTips(true);
    Column(1)->Title()->SetToolTips(true);
    Column(2)->Title()->SetToolTips(true);
    Column(2)->Title()->SetHint(u"Code");
    Grid->SetFooterRowCount(1);
    Column(2)->Footer()->SetToolTips(true);
    Application()->ProcessMessages();
    struct Case {
        const char* What;
        TPoint P;
        int Pause;
    };
    const Case Cases[] = {
        {"a tool-tip data cell", DataCell(1, 2), 0},
        {"a plain data cell", DataCell(0, 2), 700},
        {"a tool-tip title", TitleCell(1), 0},
        {"a tool-tip title with a hint", TitleCell(2), 700},
        {"a tool-tip footer", FooterCell(2), 0},
        {"a plain footer", FooterCell(0), 700},
        {"the indicator", At(0, Grid->TopDataOffset()), 700},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(Pause(C.P), C.Pause);
    }

    int ColumnAsked = 0;
    Column(1)->OnHintShowPause = [&](TCustomDBGridKx*, TPoint, TGridCoord, TPoint, TColumnKx*, int& HintPause,
                                     bool& Processed) {
        ++ColumnAsked;
        HintPause = 300;
        Processed = true;
    };
    EXPECT_EQ(Pause(DataCell(1, 2)), 300) << "the column's event";
    Grid->OnHintShowPause = [&](TCustomDBGridKx*, TPoint, TGridCoord Cell, TPoint, TColumnKx*, int& HintPause,
                                bool& Processed) {
        HintPause = 50 + Cell.Y;
        Processed = true;
    };
    EXPECT_EQ(Pause(DataCell(1, 2)), 50 + Grid->TopDataOffset() + 2) << "the grid's event first";
    EXPECT_EQ(ColumnAsked, 1);
}

// Through the application's hint manager: each cut cell shows its own text after the pause, a
// tool-tip column's at once, a fitting cell none, and the hint goes when the mouse leaves the grid.
TEST_F(DBGridHintsTest, HintsTheApplicationShowsEachCutCellsOwnTextAndHidesItOutside) {
    Table->First();
    Table->MoveBy(2);
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"Maximilian Ostrowski");
    Table->Post();
    Table->First();
    Application()->SetHintPause(500);
    auto Beside = [](const TPoint& P) { return TPoint{P.X + 2, P.Y + 1}; };
    auto Shown = [&]() -> String {
        THintWindow* Window = Application()->HintWindow();
        if (Window == nullptr || !Window->HandleAllocated() || !IsWindowVisible(Window->Handle())) {
            return u"(none)";
        }
        EXPECT_EQ(&Window->ClassType(), &THintWindowKx::StaticClass());
        return Window->Caption();
    };
    struct Step {
        const char* What;
        TPoint P;
        int Wait;
        const char16_t* Shown;
    };
    const Step Steps[] = {
        {"the pause runs over a cut cell", DataCell(1, 1), 499, u"(none)"},
        {"the pause is over", DataCell(1, 1), 1, HintsLongName},
        {"a move over the hint, which lies over the cell", Beside(DataCell(1, 1)), 600, HintsLongName},
        {"the next cut cell: hidden at once", DataCell(1, 2), 0, u"(none)"},
        {"the next cell's own text after its pause", DataCell(1, 2), 500, u"Maximilian Ostrowski"},
        {"a fitting cell has none", DataCell(1, 0), 1000, u"(none)"},
        {"back over a cut cell", DataCell(1, 1), 500, HintsLongName},
        {"the mouse leaves the grid", TPoint{Grid->Width() + 10, 10}, 1000, u"(none)"},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        Move(S.P);
        Clock.Advance(S.Wait);
        Application()->ProcessMessages();
        EXPECT_EQ(Shown(), String(S.Shown));
    }
    Application()->CancelHint();
}

// A string column wraps by default, but a one-line row does not: its cut text once showed in a
// hint as narrow as the cell, on two lines, with the cut text beside it. The hint is one line as
// wide as its text, laid over the cell; only rows tall enough to wrap wrap their hint too.
TEST_F(DBGridHintsTest, HintsACutOneLineCellShowsOneLineOverTheWholeCell) {
    ASSERT_TRUE(Column(1)->WordWrap());
    Application()->SetHintPause(500);
    Move(DataCell(1, 1));
    Clock.Advance(501);
    Application()->ProcessMessages();
    THintWindow* Window = Application()->HintWindow();
    ASSERT_TRUE(Window != nullptr && Window->HandleAllocated() && IsWindowVisible(Window->Handle()));
    ASSERT_EQ(Window->Caption(), String(HintsLongName));
    TRect Shown;
    GetWindowRect(Window->Handle(), Shown);
    const TRect Cell = Grid->CellRect(1 + Grid->IndicatorOffset(), Grid->TopDataOffset() + 1);
    const TPoint CellTopLeft = Screen(TPoint{Cell.Left, Cell.Top});
    const TPoint CellBottomRight = Screen(TPoint{Cell.Right, Cell.Bottom});
    TCanvas* C = Window->Canvas();
    C->Font()->Assign(Column(1)->Font());
    EXPECT_LE(Shown.Left, CellTopLeft.X);
    EXPECT_GE(Shown.Right, CellBottomRight.X) << "no cut text beside it";
    EXPECT_GE(Shown.Width(), C->TextWidth(HintsLongName) + 4);
    EXPECT_LT(Shown.Height(), 2 * C->TextHeight(u"Wg")) << "one line";
    Application()->CancelHint();

    EXPECT_EQ(Ask(DataCell(1, 1)).HintMaxWidth, 1000) << "the caller's maximum: the screen's width";
    Grid->SetRowLines(2);
    Application()->ProcessMessages();
    const TRect Tall = Grid->CellRect(1 + Grid->IndicatorOffset(), Grid->TopDataOffset() + 1);
    EXPECT_EQ(Ask(DataCell(1, 1)).HintMaxWidth, Tall.Width() - 4) << "a row that wraps wraps its hint";
}

} // namespace kx::test

namespace kx::test {

// In the row panel the data hint belongs to the panel cell under the point: Name's cut text over
// Name's own data cell, nothing for the fitting Code on the second line, and no hint at all beside
// the cells. The panel scrolled across keeps the hint on the cell under the point.
TEST_F(DBGridHintsTest, HintsInTheRowPanelBelongToThePanelCellUnderThePoint) {
    Column(2)->SetInRowLinePos(1);
    Grid->RowPanel()->SetActive(true);
    Application()->ProcessMessages();
    const int Raw = Grid->FirstDataRawColumn();
    // The panel orders the columns by their places.
    const TColumnKxInRowPanelPlacement& Name = Grid->GetFieldColumns(u"Name")->RowPlacement();
    const TColumnKxInRowPanelPlacement& Code = Grid->GetFieldColumns(u"Code")->RowPlacement();
    for (const Int64 Scroll : {0, 7}) {
        SCOPED_TRACE(Scroll);
        Grid->SetHorzScrollPos(Scroll);
        ASSERT_EQ(Grid->GetHorzScrollPos(), Scroll);
        Application()->ProcessMessages();
        const TRect Panel = Grid->CellRect(Raw, Grid->TopDataOffset() + 1);
        const TRect NameCell{Panel.Left + Name.DataCellLeft, Panel.Top + Name.Top,
                             Panel.Left + Name.DataCellLeft + Name.DataCellWidth, Panel.Top + Name.Top + Name.Height};
        const TPoint OnName{NameCell.Left + 5, NameCell.Top + 3};
        THintInfo Info = Ask(OnName);
        EXPECT_EQ(Info.HintStr, String(HintsLongName));
        EXPECT_TRUE(InHintWindowKx(Info));
        EXPECT_TRUE(Info.CursorRect.Contains(OnName));
        EXPECT_GE(Info.CursorRect.Left, NameCell.Left);
        EXPECT_LE(Info.CursorRect.Right, NameCell.Right);
        EXPECT_GE(Info.CursorRect.Top, NameCell.Top);
        EXPECT_LE(Info.CursorRect.Bottom, NameCell.Bottom);

        Info = Ask(TPoint{Panel.Left + Code.DataCellLeft + 3, Panel.Top + Code.Top + 3});
        EXPECT_EQ(Info.HintStr, String());
        EXPECT_TRUE(InHintWindowKx(Info));

        const TPoint Beside{Panel.Left + Code.DataCellLeft + Code.DataCellWidth + 20, Panel.Top + Code.Top + 3};
        ASSERT_LT(Beside.X, Panel.Right);
        Info = Ask(Beside);
        EXPECT_FALSE(InHintWindowKx(Info)) << "no cell there";
    }
}

// A data hint on the row whose detail panel is open covers the data row, not the panel under it.
TEST_F(DBGridHintsTest, HintsOnTheDetailPanelsRowCoverOnlyTheDataRow) {
    Grid->RowDetailPanel()->SetActive(true);
    Table->MoveBy(1);
    Grid->RowDetailPanel()->SetHeight(80);
    Grid->RowDetailPanel()->SetVisible(true);
    Application()->ProcessMessages();
    ASSERT_TRUE(Grid->RowDetailPanel()->Visible());
    const TRect Cell = Grid->CellRect(1 + Grid->IndicatorOffset(), Grid->TopDataOffset() + 1);
    const int Own = Grid->GetDataRowHeight(1);
    ASSERT_GT(Cell.Height(), Own + 40);
    const THintInfo Info = Ask(TPoint{Cell.Left + 25, Cell.Top + 3});
    EXPECT_EQ(Info.HintStr, String(HintsLongName));
    EXPECT_LE(Info.CursorRect.Bottom, Cell.Top + Own);
}

} // namespace kx::test
