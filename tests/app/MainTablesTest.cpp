// Tests of the main window's tables and grids: the seven structures, the grids over them with
// their columns, the page buttons that add and delete rows with identifier allocation and the
// "full" refusals, and the grids' part: editing rows in place but never adding or deleting them.
#include "MainTablesTestSupport.h"

#include "dbgrid/DBGridKxParams.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>

namespace kx {
namespace {

using test::MainTablesFixture;

class MainTablesTest : public MainTablesFixture {
protected:
    // "Name:kind size" per field in order; kinds: A 8-bit text, W wide text, I integer, B boolean.
    static std::string Structure(TDataSet* Table) {
        std::string Result;
        for (int I = 0; I < Table->FieldCount(); ++I) {
            TField* Field = Table->Fields()[I];
            if (!Result.empty()) {
                Result += ' ';
            }
            Result += std::string(Utf16ToUtf8(Field->FieldName())) + ':';
            switch (Field->DataType()) {
            case ftString:
                Result += 'A' + std::to_string(Field->Size());
                break;
            case ftWideString:
                Result += 'W' + std::to_string(Field->Size());
                break;
            case ftInteger:
                Result += 'I';
                break;
            case ftBoolean:
                Result += 'B';
                break;
            default:
                Result += '?';
            }
        }
        return Result;
    }
};

TEST_F(MainTablesTest, TheSevenTablesAreOpenWithTheirFieldsInDeclarationOrder) {
    const struct {
        TMemTableKx* Table;
        const char* Name;
        const char* Fields;
    } Cases[] = {
        {Form->TelMD, "TelMD", "Number:A15 TelID:I rem:W200"},
        {Form->MessageMD, "MessageMD", "M:A15 ID:I TelIds:A255 Pattern:W130 rem:W200"},
        {Form->CommandMD, "CommandMD", "C:A15 ID:I TelIds:A255 Pattern:W130 rem:W500"},
        {Form->WeektimerMD, "WeektimerMD", "W:A1 ID:I Hrs:I Min:I Sec:I Mo:B Th:B We:B Tu:B Fr:B Sa:B su:B rem:W200"},
        {Form->LinkTelsMD, "LinkTelsMD", "Number:A15 Checked:B rem:W200 TelID:I"},
        {Form->LinkTels2MD, "LinkTels2MD", "Number:A15 Checked:B rem:W200 TelID:I"},
        {Form->LinkTels3MD, "LinkTels3MD", "Number:A15 Checked:B rem:W200 TelID:I"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_NE(Case.Table, nullptr);
        EXPECT_EQ(std::string(Utf16ToUtf8(Case.Table->Name())), Case.Name);
        EXPECT_TRUE(Case.Table->Active());
        EXPECT_EQ(Case.Table->RecordCount(), 0);
        EXPECT_EQ(Structure(Case.Table), Case.Fields);
        EXPECT_EQ(Form->FindComponent(Case.Table->Name()), Case.Table);
    }
    EXPECT_FALSE(Form->Modified());
}

TEST_F(MainTablesTest, TimeFieldsCarryTheStoresLimitsAndNamesIgnoreCase) {
    const struct {
        const char16_t* Name;
        Int64 Max;
    } Cases[] = {{u"Hrs", 23}, {u"Min", 59}, {u"Sec", 59}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Utf16ToUtf8(Case.Name)));
        auto* Field = dynamic_cast<TIntegerField*>(Form->WeektimerMD->FieldByName(Case.Name));
        ASSERT_NE(Field, nullptr);
        EXPECT_EQ(Field->MaxValue(), Case.Max);
        EXPECT_EQ(Field->MinValue(), 0);
    }
    EXPECT_EQ(Form->TelMD->FieldByName(u"telid"), Form->TelMD->FieldByName(u"TELID"));
}

// Regression: the command table kept its pattern and remark as 8-bit text, so the copy buttons'
// characters outside the 8-bit code page came back as "?" once posted.
TEST_F(MainTablesTest, CommandPatternAndRemarkKeepCharactersOutsideTheCodePage) {
    const String Text = u"Баланс ₽ Δ ≈ φ ¥ °C €";
    Form->sbCommandAddClick(nullptr);
    Form->CommandMD->FieldByName(u"Pattern")->SetAsString(Text);
    Form->CommandMD->FieldByName(u"rem")->SetAsString(Text + String(400, u'x'));
    Form->CommandMD->Post();
    EXPECT_EQ(Form->CommandMD->FieldByName(u"Pattern")->AsString(), Text);
    EXPECT_EQ(Form->CommandMD->FieldByName(u"rem")->AsString(), Text + String(400, u'x'));
}

// A column as one word: field=title:width, then its marks: f fitted to the grid (else its width is
// kept), b bold centred text, g grey text, r read-only, e ellipsis, u up-down button. Fitted columns
// show no width, as theirs follows the grid's.
std::string DescribeColumn(TColumnKx* Column) {
    std::string Text = test::Utf8(Column->FieldName() + u"=" + Column->Title()->Caption());
    if (!Column->AutoFitColWidth()) {
        Text += ":" + std::to_string(Column->Width());
    }
    std::string Marks;
    if (Column->AutoFitColWidth()) {
        Marks += "f";
    }
    if (Column->Font()->Style().Contains(fsBold) && Column->Alignment() == taCenter) {
        Marks += "b";
    }
    if (Column->Font()->Color() == clGray) {
        Marks += "g";
    }
    if (Column->ReadOnly()) {
        Marks += "r";
    }
    if (Column->EndEllipsis()) {
        Marks += "e";
    }
    if (Column->ButtonStyle() == cbsUpDown && Column->EditButton()->Style() == ebsUpDownKx &&
        Column->EditButton()->Visible()) {
        Marks += "u";
    }
    return Marks.empty() ? Text : Text + "/" + Marks;
}

std::string DescribeColumns(TDBGridKx* Grid) {
    std::string Text;
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        Text += (I ? " " : "") + DescribeColumn(Grid->Columns()->GetColumn(I));
    }
    return Text;
}

struct GridCase {
    TTabSheet* TMainD::*Page;
    TDBGridKx* TMainD::*Grid;
    TMemTableKx* TMainD::*Table;
    bool Hints;
    const char* Columns;
};

// The columns of each grid as the window's design lays them out.
const GridCase GridCases[] = {
    {&TMainD::tsTels, &TMainD::DBGridKx2, &TMainD::TelMD, false, "TelID=TelID:50 Number=Номер:123 rem=Комментарий/f"},
    {&TMainD::tsCommon, &TMainD::dbgPowerUpTels, &TMainD::LinkTelsMD, false,
     "Checked=Исп:50 Number=Номер:106/gr rem=Комментарий/fgr"},
    {&TMainD::tsCommon, &TMainD::dbgPowerDownTels, &TMainD::LinkTels2MD, false,
     "Checked=Исп:40 Number=Номер:123/gr rem=Комментарий/fgr"},
    {&TMainD::tsCommon, &TMainD::dbgLowBalanceTels, &TMainD::LinkTels3MD, false,
     "Checked=Исп:40 Number=Номер:123/gr rem=Комментарий/fgr"},
    {&TMainD::tsMessage, &TMainD::DBGridKx5, &TMainD::LinkTelsMD, true,
     "Checked=Исп:50 Number=Номер:103/gr rem=Комментарий/fgr"},
    {&TMainD::tsControl, &TMainD::DBGridKx6, &TMainD::LinkTelsMD, true,
     "Checked=Исп:37 Number=Номер:106/gr rem=Комментарий/fgr"},
    {&TMainD::tsMessage, &TMainD::dbgMessage, &TMainD::MessageMD, true,
     "M=M:17/br ID=ID:26 Pattern=Шаблон/f rem=Комментарий:191"},
    {&TMainD::tsControl, &TMainD::dbgCommand, &TMainD::CommandMD, true,
     "C=C:23/br ID=ID:32 Pattern=Шаблон/f rem=Комментарий:168/e"},
    {&TMainD::tsWeekTimer, &TMainD::DBGridKx1, &TMainD::WeektimerMD, false,
     "W=T:30/br ID=ID:30 Hrs=Час:30/u Min=Мин:30/u Sec=Сек:30/u Mo=Пн:30 Tu=Вт:30 We=Ср:30 Th=Чт:30 Fr=Пт:30 "
     "Sa=Сб:30 su=Вс:30 rem=Комментарий/f"},
};

TEST_F(MainTablesTest, EveryGridHasTheDesignsSettingsAndColumns) {
    const TDBGridOptions Options{dgEditing,     dgTitles, dgColumnResize,        dgColLines,
                                 dgRowLines,    dgTabs,   dgAlwaysShowSelection, dgConfirmDelete,
                                 dgCancelOnExit};
    const TDBGridKxOptions OptionsKx{dghFixed3D,    dghHighlightFocus, dghClearSelection, dghRowHighlight,
                                     dghDialogFind, dghColumnResize,   dghColumnMove};
    for (const GridCase& Case : GridCases) {
        TDBGridKx* Grid = Form->*Case.Grid;
        SCOPED_TRACE(test::Utf8(Grid->Name()));
        ASSERT_NE(Grid->DataSource(), nullptr);
        EXPECT_EQ(Grid->DataSource()->DataSet(), Form->*Case.Table);
        EXPECT_EQ(DescribeColumns(Grid), Case.Columns);
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            EXPECT_EQ(Grid->Columns()->GetColumn(I)->Title()->Alignment(), taCenter);
        }
        EXPECT_EQ(Grid->AllowedOperations(), TDBGridKxAllowedOperations{alopUpdateKx});
        EXPECT_EQ(Grid->EditActions(), TGridEditActionsKx{geaCopyKx});
        EXPECT_TRUE(Grid->AutoFitColWidths());
        EXPECT_TRUE(Grid->Flat());
        EXPECT_EQ(Grid->IndicatorOptions(), TDBGridKxIndicatorOptions{});
        EXPECT_EQ(Grid->IndicatorOffset(), 0);
        EXPECT_EQ(Grid->Options(), Options);
        // The senders' list alone draws nothing below its last row.
        const bool Extends = Grid != Form->DBGridKx6;
        EXPECT_EQ(Grid->OptionsKx(), Extends ? (OptionsKx | TDBGridKxOptions{dghExtendVertLines}) : OptionsKx);
        EXPECT_EQ(Grid->GridLineParams()->VertEmptySpaceStyle() == dessNonKx, !Extends);
        EXPECT_EQ(Grid->ShowHint(), Case.Hints);
    }
}

// The fitted columns take what the others leave; a wider window widens them alone, and only in the
// grids that widen with it (the right-hand columns of the pages keep their widths).
TEST_F(MainTablesTest, WideningTheWindowWidensOnlyTheFittedColumns) {
    struct Layout {
        int ClientWidth;
        std::vector<int> Widths;
    };
    auto Measure = [&] {
        std::vector<Layout> Result;
        for (const GridCase& Case : GridCases) {
            ShowPage(Form->*Case.Page);
            TDBGridKx* Grid = Form->*Case.Grid;
            Layout L{Grid->ClientWidth(), {}};
            for (int I = 0; I < Grid->Columns()->Count(); ++I) {
                L.Widths.push_back(Grid->Columns()->GetColumn(I)->Width());
            }
            Result.push_back(L);
        }
        return Result;
    };
    const std::vector<Layout> Before = Measure();
    Form->SetWidth(Form->Width() + 100);
    Application()->ProcessMessages();
    const std::vector<Layout> After = Measure();
    int Widened = 0;
    for (std::size_t G = 0; G < std::size(GridCases); ++G) {
        TDBGridKx* Grid = Form->*GridCases[G].Grid;
        SCOPED_TRACE(test::Utf8(Grid->Name()));
        const int Growth = After[G].ClientWidth - Before[G].ClientWidth;
        int FittedGrowth = 0;
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            const int Delta = After[G].Widths[I] - Before[G].Widths[I];
            if (Grid->Columns()->GetColumn(I)->AutoFitColWidth()) {
                FittedGrowth += Delta;
                continue;
            }
            EXPECT_EQ(Delta, 0) << "column " << I;
        }
        EXPECT_EQ(FittedGrowth, Growth);
        Widened += Growth > 0 ? 1 : 0;
    }
    EXPECT_EQ(Widened, 6); // the telephones, two notice checklists, messages, commands, timers
}

// What the grids paint, read from the window's image: a cell's or title's text by its pixels.
class GridPaintTest : public test::MainTablesFixture {
protected:
    struct Box {
        int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
        int Darkest = 255; // the lowest channel of any pixel that is not the background
        bool Empty() const { return Left > Right; }
        int CentreX2() const { return Left + Right; } // twice the centre, to stay whole
    };

    void Snap() {
        Form->Invalidate();
        Application()->ProcessMessages();
        Image = GetWindowImage(Form->Handle());
        GetWindowRect(Form->Handle(), Window);
    }
    TPoint At(TControl* Control, int X, int Y) const {
        const TPoint P = Control->ClientToScreen(TPoint{X, Y});
        return TPoint{P.X - Window.Left, P.Y - Window.Top};
    }
    static int Lowest(Integer C) { return std::min({GetRValue(C), GetGValue(C), GetBValue(C)}); }
    // The grid's cell of data column Col and grid row Row (0 the title), without its lines.
    static TRect Cell(TDBGridKx* Grid, int Col, int Row) { return Grid->CellRect(Grid->IndicatorOffset() + Col, Row); }
    // The pixels of R in Grid that differ from the colour at its top-left corner (the cell's face).
    Box Ink(TDBGridKx* Grid, const TRect& R) const {
        Box B;
        const TPoint Origin = At(Grid, R.Left, R.Top);
        const Integer Face = Image.PixelColor(Origin.X + 1, Origin.Y + 1);
        for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
            for (int X = R.Left + 1; X < R.Right - 1; ++X) {
                const TPoint P = At(Grid, X, Y);
                const Integer C = Image.PixelColor(P.X, P.Y);
                if (C == Face) {
                    continue;
                }
                B.Left = std::min(B.Left, X);
                B.Right = std::max(B.Right, X);
                B.Top = std::min(B.Top, Y);
                B.Bottom = std::max(B.Bottom, Y);
                B.Darkest = std::min(B.Darkest, Lowest(C));
            }
        }
        return B;
    }

    TWindowImage Image;
    TRect Window;
};

TEST_F(GridPaintTest, BoldGreyAndCentredTextAsTheDesignHasIt) {
    AddTels(2);
    for (int I = 0; I < 2; ++I) {
        Form->sbMessageAddClick(nullptr);
        Form->MessageMD->Post();
    }
    ShowPage(Form->tsMessage);
    Snap();
    // Row 1 (grid row 1) is not current in either grid, so it shows on the window's colour.
    TDBGridKx* Messages = Form->dbgMessage;
    const TRect LetterCell = Cell(Messages, 0, 1);
    const Box Letter = Ink(Messages, LetterCell);
    const Box LetterTitle = Ink(Messages, Cell(Messages, 0, 0));
    ASSERT_FALSE(Letter.Empty());
    ASSERT_FALSE(LetterTitle.Empty());
    EXPECT_GT(Letter.Right - Letter.Left, LetterTitle.Right - LetterTitle.Left) << "the kind letter is bold";
    EXPECT_NEAR(Letter.CentreX2(), LetterCell.Left + LetterCell.Right - 1, 2) << "and centred";
    EXPECT_LT(Letter.Darkest, 0x40);

    TDBGridKx* Recipients = Form->DBGridKx5;
    const Box Number = Ink(Recipients, Cell(Recipients, 1, 2));
    ASSERT_FALSE(Number.Empty());
    EXPECT_GE(Number.Darkest, 0x60) << "the number is grey, not black";
    EXPECT_LE(Number.Darkest, 0xA0);
    const Box Id = Ink(Messages, Cell(Messages, 1, 1));
    EXPECT_LT(Id.Darkest, 0x40) << "a plain column is black";

    for (TDBGridKx* Grid : {Messages, Recipients}) {
        for (int Col = 0; Col < Grid->Columns()->Count(); ++Col) {
            SCOPED_TRACE(test::Utf8(Grid->Name()) + " title " + std::to_string(Col));
            const TRect Title = Cell(Grid, Col, 0);
            const Box Caption = Ink(Grid, Title);
            ASSERT_FALSE(Caption.Empty());
            // Within 3 pixels of the middle: the title's 3-D edge and the glyphs' bearings move it.
            EXPECT_NEAR(Caption.CentreX2(), Title.Left + Title.Right - 1, 6);
        }
    }
}

// Columns that fit leave no horizontal scroll bar; the senders' checklist draws no column lines
// below its last row while the recipients' one extends them.
TEST_F(GridPaintTest, NoHorizontalBarAndTheSendersLinesStopAtTheLastRow) {
    AddTels(2);
    struct Case {
        TTabSheet* Page;
        TDBGridKx* Grid;
        bool Extends;
    };
    for (const Case& C :
         {Case{Form->tsMessage, Form->DBGridKx5, true}, Case{Form->tsControl, Form->DBGridKx6, false}}) {
        SCOPED_TRACE(test::Utf8(C.Grid->Name()));
        ShowPage(C.Page);
        Snap();
        TDBGridKx* Grid = C.Grid;
        // The last pixel rows of the grid are the empty space's window colour, not a bar.
        const TPoint Low = At(Grid, 3, Grid->ClientHeight() - 3);
        EXPECT_EQ(Image.PixelColor(Low.X, Low.Y), static_cast<Integer>(ColorToRGB(clWindow)));
        const TRect LastRow = Cell(Grid, 0, Grid->TopDataOffset() + 1);
        int LinePixels = 0;
        for (int X = LastRow.Right - 1; X <= LastRow.Right + 1; ++X) {
            const TPoint P = At(Grid, X, LastRow.Bottom + 20);
            LinePixels += Image.PixelColor(P.X, P.Y) != static_cast<Integer>(ColorToRGB(clWindow)) ? 1 : 0;
        }
        EXPECT_EQ(LinePixels > 0, C.Extends);
    }
}

// One page's add and delete buttons and what a new row of it needs to be posted.
struct PageCase {
    const char* What;
    TTabSheet* TMainD::*Page;
    TSpeedButton* TMainD::*Add;
    TSpeedButton* TMainD::*Del;
    TMemTableKx* TMainD::*Table;
    const char16_t* IdField;
    int Max;
    const char16_t* Full;
    const char16_t* KindField; // the field the new row gets filled ("M", "C", "W"), or nullptr
    const char* Kind;
};

const PageCase PageCases[] = {
    {"telephones", &TMainD::tsTels, &TMainD::sbTelAdd, &TMainD::sbTelDel, &TMainD::TelMD, u"TelID", 20,
     u"The maximum possible amount has been filled in!", nullptr, ""},
    {"messages", &TMainD::tsMessage, &TMainD::sbMessageAdd, &TMainD::sbMessageDel, &TMainD::MessageMD, u"ID", 50,
     u"The maximum possible number of messages has been filled in!", u"M", "M"},
    {"commands", &TMainD::tsControl, &TMainD::sbCommandAdd, &TMainD::sbCommandDel, &TMainD::CommandMD, u"ID", 20,
     u"The maximum possible number of commands has been filled in!", u"C", "C"},
    {"timers", &TMainD::tsWeekTimer, &TMainD::sbWTimerAdd, &TMainD::sbWTimerDel, &TMainD::WeektimerMD, u"ID", 10,
     u"The maximum possible amount has been filled in!", u"W", "T"},
};

TEST_F(MainTablesTest, AddAndDeleteButtonsOnEveryPageHandOutAndFreeNumbers) {
    for (const PageCase& Case : PageCases) {
        SCOPED_TRACE(Case.What);
        TMemTableKx* Table = Form->*Case.Table;
        ShowPage(Form->*Case.Page);
        // A telephone cannot be posted without a number; the others need nothing.
        auto FillNew = [&] {
            if (Table == Form->TelMD) {
                Table->FieldByName(u"Number")->SetAsString(u"+7");
            }
        };
        for (int I = 0; I < 3; ++I) {
            Press(Form->*Case.Add);
            FillNew();
        }
        ASSERT_TRUE(Errors.empty()) << std::string(Utf16ToUtf8(Errors.front()));
        EXPECT_EQ(Table->State(), dsInsert); // the last one waits for the operator
        Table->Post();
        EXPECT_EQ(Column(Table, Case.IdField), (std::vector<std::string>{"1", "2", "3"}));
        if (Case.KindField) {
            EXPECT_EQ(Column(Table, Case.KindField), (std::vector<std::string>{Case.Kind, Case.Kind, Case.Kind}));
        }
        EXPECT_TRUE(Form->Modified());

        Form->SetModified(false);
        Table->First();
        Press(Form->*Case.Del); // no question asked
        EXPECT_EQ(Column(Table, Case.IdField), (std::vector<std::string>{"2", "3"}));
        EXPECT_TRUE(Form->Modified());
        Press(Form->*Case.Add);
        EXPECT_EQ(Table->FieldByName(Case.IdField)->AsInteger(), 1);
        FillNew();
        while (Table->RecordCount() < Case.Max - 1) {
            Press(Form->*Case.Add);
            FillNew();
        }
        Table->Post();
        ASSERT_EQ(Table->RecordCount(), Case.Max);
        ASSERT_TRUE(Errors.empty());
        Press(Form->*Case.Add);
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors.front(), Case.Full);
        EXPECT_EQ(Table->RecordCount(), Case.Max);
        EXPECT_EQ(Table->State(), dsBrowse);
        Errors.clear();
    }
}

TEST_F(MainTablesTest, ANewTimerStartsAtMidnightWithNoDays) {
    Form->sbWTimerAddClick(nullptr);
    Form->WeektimerMD->Post();
    for (const char* Name : {"Hrs", "Min", "Sec"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(Column(Form->WeektimerMD, Utf8ToUtf16(Name)), std::vector<std::string>{"0"});
    }
    for (const char16_t* Day : {u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa", u"su"}) {
        EXPECT_FALSE(Form->WeektimerMD->FieldByName(Day)->AsBoolean());
        EXPECT_FALSE(Form->WeektimerMD->FieldByName(Day)->IsNull());
    }
}

TEST_F(MainTablesTest, AClickOnADayCellTogglesThatDayAndLeavingTheRowPostsIt) {
    ShowPage(Form->tsWeekTimer);
    Form->sbWTimerAddClick(nullptr);
    Form->sbWTimerAddClick(nullptr);
    Form->WeektimerMD->Post();
    Form->WeektimerMD->First();
    Form->SetModified(false);
    const struct {
        int Col;
        const char16_t* Field;
    } Cases[] = {{8, u"Th"}, {9, u"Fr"}, {5, u"Mo"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Utf16ToUtf8(Case.Field)));
        ClickCell(Form->DBGridKx1, Case.Col, 0);
        EXPECT_EQ(Form->WeektimerMD->State(), dsEdit);
        EXPECT_TRUE(Form->WeektimerMD->FieldByName(Case.Field)->AsBoolean());
    }
    EXPECT_FALSE(Form->WeektimerMD->FieldByName(u"Tu")->AsBoolean());
    ClickCell(Form->DBGridKx1, 12, 1); // another row's remark
    EXPECT_EQ(Form->WeektimerMD->State(), dsBrowse);
    EXPECT_EQ(Column(Form->WeektimerMD, u"Th"), (std::vector<std::string>{"True", "False"}));
    EXPECT_TRUE(Form->Modified());
}

TEST_F(MainTablesTest, TheGridsAddAndDeleteNoRows) {
    AddTels(2);
    Form->DBGridKx2->SetFocus();
    Application()->ProcessMessages();
    Form->TelMD->Last();
    const struct {
        Word Key;
        bool Ctrl;
        const char* What;
    } Cases[] = {{VK_DOWN, false, "down past the last row"},
                 {VK_INSERT, false, "insert"},
                 {VK_DELETE, true, "ctrl+delete"},
                 {VK_TAB, false, "tab past the last cell"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        HeadlessBackend().KeyStroke(Case.Key, false, Case.Ctrl);
        Application()->ProcessMessages();
        EXPECT_EQ(Form->TelMD->RecordCount(), 2);
        EXPECT_EQ(Form->TelMD->State(), dsBrowse);
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: an edit of an empty table turns into an insert, so typing into a page's empty grid (or
// Space in an empty checklist) added a row that the page's "Добавить" never handed an identifier;
// the next save dropped it without a word.
TEST_F(MainTablesTest, KeysInAnEmptyGridAddNoRow) {
    struct Case {
        const char* What;
        TTabSheet* TMainD::*Page;
        TDBGridKx* TMainD::*Grid;
        TMemTableKx* TMainD::*Table;
    };
    const Case Cases[] = {
        {"telephones", &TMainD::tsTels, &TMainD::DBGridKx2, &TMainD::TelMD},
        {"messages", &TMainD::tsMessage, &TMainD::dbgMessage, &TMainD::MessageMD},
        {"message recipients", &TMainD::tsMessage, &TMainD::DBGridKx5, &TMainD::LinkTelsMD},
        {"commands", &TMainD::tsControl, &TMainD::dbgCommand, &TMainD::CommandMD},
        {"week timers", &TMainD::tsWeekTimer, &TMainD::DBGridKx1, &TMainD::WeektimerMD},
        {"power-up checklist", &TMainD::tsCommon, &TMainD::dbgPowerUpTels, &TMainD::LinkTelsMD},
    };
    Clipboard()->SetAsText(u"pasted");
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        ShowPage(Form->*C.Page);
        (Form->*C.Grid)->SetFocus();
        Application()->ProcessMessages();
        for (const Word Key : {Word(VK_SPACE), Word(u'5'), Word(VK_RETURN), Word(VK_F2), Word(VK_RIGHT), Word(u'5')}) {
            HeadlessBackend().KeyStroke(Key);
            Application()->ProcessMessages();
        }
        HeadlessBackend().KeyStroke(VK_F2);
        HeadlessBackend().KeyStroke(u'V', false, true); // a paste
        Application()->ProcessMessages();
        EXPECT_EQ((Form->*C.Table)->RecordCount(), 0);
        EXPECT_EQ((Form->*C.Table)->State(), dsBrowse);
    }
    EXPECT_FALSE(Form->Modified());
    EXPECT_TRUE(Errors.empty());
}

// The key strokes of the operator into the focused control.
void Keys(std::initializer_list<Word> Strokes, bool Shift = false, bool Ctrl = false) {
    for (const Word Key : Strokes) {
        HeadlessBackend().KeyStroke(Key, Shift, Ctrl);
        Application()->ProcessMessages();
    }
}

// Regression: the cell editor took any length and the field cut the text when the row was posted;
// then a paste longer than the room left was cut without a word, and typing past the size was
// dropped without one. Each character typed past the field's size beeps, and a paste that does not
// fit whole is refused with a beep, the cell keeping its text.
TEST_F(MainTablesTest, TheCellEditorHoldsNoMoreThanTheFieldTakes) {
    AddTels(2);
    Form->TelMD->First();
    ClickCell(Form->DBGridKx2, 1, 0); // Number, 15 characters
    int Beeps = HeadlessBackend().BeepCount();
    HeadlessBackend().TypeText(u"+12345678901234567");
    Application()->ProcessMessages();
    ASSERT_TRUE(Form->DBGridKx2->EditorMode());
    TInplaceEdit* Editor = Form->DBGridKx2->InplaceEditor();
    EXPECT_EQ(Editor->Text(), u"+12345678901234");
    EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 3) << "one beep per character typed past the size";
    Keys({VK_BACK});
    Clipboard()->SetAsText(u"987");
    Beeps = HeadlessBackend().BeepCount();
    Keys({u'V'}, false, true);
    EXPECT_EQ(Editor->Text(), u"+1234567890123") << "refused whole";
    EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1);
    Clipboard()->SetAsText(u"9");
    Keys({u'V'}, false, true);
    EXPECT_EQ(Editor->Text(), u"+12345678901239");
    Keys({VK_RETURN, VK_DOWN}); // the cell written, then the row left and posted
    EXPECT_EQ(Column(Form->TelMD, u"Number"), (std::vector<std::string>{"+12345678901239", "+79001"}));
    const struct {
        int Col;
        int MaxLength;
    } Limits[] = {{0, 0}, {2, 200}}; // a number column has no text limit; the remark is wide text
    for (const auto& Limit : Limits) {
        SCOPED_TRACE(Limit.Col);
        ClickCell(Form->DBGridKx2, Limit.Col, 1);
        Keys({VK_F2});
        ASSERT_TRUE(Form->DBGridKx2->EditorMode());
        EXPECT_EQ(Editor->MaxLength(), Limit.MaxLength);
        Keys({VK_ESCAPE});
    }
}

// Regression: a paste longer than a cell's field was cut without a beep, and the save wrote the rest:
// a telephone number pasted over Номер (15) became another number, a template of 140 characters kept
// 130, a remark of 280 kept 200, cut mid-word. Such a paste is refused with a beep, the cell and the
// saved file keeping the value they had; one as long as the field is taken whole.
TEST_F(MainTablesTest, APasteLongerThanTheCellsFieldIsRefusedAndTheFileKeepsTheValue) {
    String Words;
    while (Words.size() < 280) {
        Words += u"слово ";
    }
    struct Case {
        const PageCase& Page;
        TDBGridKx* TMainD::*Grid;
        int Col;
        const char16_t* Field;
        String TooLong;
        String Whole;    // exactly as long as the field
        String SavedOld; // the saved line of the value the cell keeps
        String SavedWhole;
    };
    const String Template(130, u'x');
    const String Remark = Words.substr(0, 200);
    const Case Cases[] = {
        {PageCases[0], &TMainD::DBGridKx2, 1, u"Number", u"+7903111223344556677", u"+79031112233445", u"NUMBER=+7",
         u"NUMBER=+79031112233445"},
        {PageCases[1], &TMainD::dbgMessage, 2, u"Pattern", String(140, u'x'), Template, u"PATTERN=",
         u"PATTERN=" + Template},
        {PageCases[3], &TMainD::DBGridKx1, 12, u"rem", Words.substr(0, 280), Remark, u"", u"; " + Trim(Remark)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Page.What) + " " + std::string(Utf16ToUtf8(C.Field)));
        TMemTableKx* Table = Form->*C.Page.Table;
        TDBGridKx* Grid = Form->*C.Grid;
        ShowPage(Form->*C.Page.Page);
        Press(Form->*C.Page.Add);
        if (Table == Form->TelMD) {
            Table->FieldByName(u"Number")->SetAsString(u"+7");
        }
        Table->Post();
        const String Old = Table->FieldByName(C.Field)->AsString();
        ClickCell(Grid, C.Col, 0);
        Keys({VK_F2});
        ASSERT_TRUE(Grid->EditorMode());
        Keys({u'A'}, false, true);
        Clipboard()->SetAsText(C.TooLong);
        const int Beeps = HeadlessBackend().BeepCount();
        Keys({u'V'}, false, true);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1);
        EXPECT_EQ(Grid->InplaceEditor()->Text(), Old);
        ClickCell(Grid, C.Col - 1, 0);
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        EXPECT_EQ(Table->FieldByName(C.Field)->AsString(), Old);
        if (!C.SavedOld.empty()) {
            const std::vector<String> Lines = SavedLines();
            EXPECT_NE(std::find(Lines.begin(), Lines.end(), C.SavedOld), Lines.end());
        }
        ClickCell(Grid, C.Col, 0);
        Keys({VK_F2});
        Keys({u'A'}, false, true);
        Clipboard()->SetAsText(C.Whole);
        Keys({u'V'}, false, true);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1) << "no beep for a paste that fits";
        ClickCell(Grid, C.Col - 1, 0);
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        EXPECT_EQ(Table->FieldByName(C.Field)->AsString(), C.Whole);
        const std::vector<String> Lines = SavedLines();
        EXPECT_NE(std::find(Lines.begin(), Lines.end(), C.SavedWhole), Lines.end());
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a remark pasted with lines broken by "\n" alone was kept so, and came back from the file
// with each break as "\r\n": a remark of 200 characters so pasted made a file that the next load
// refused whole (a remark longer than the field). Pasted lines are kept and counted with the break
// Enter types, so that paste is refused with a beep, and one that fits loads as it was shown.
TEST_F(MainTablesTest, APastedRemarkKeepsItsLinesAsTypedOnesAndLoadsAgain) {
    AddTels(1);
    const String Refused = String(99, u'x') + u"\n" + String(100, u'y'); // 200 units, 201 with "\r\n"
    const String Taken = String(99, u'x') + u"\n" + String(99, u'y');
    int Beeps = HeadlessBackend().BeepCount();
    for (const String& Pasted : {Refused, Taken}) {
        ClickCell(Form->DBGridKx2, 2, 0);
        Keys({VK_F2});
        ASSERT_TRUE(Form->DBGridKx2->EditorMode());
        Keys({u'A'}, false, true);
        Clipboard()->SetAsText(Pasted);
        Keys({u'V'}, false, true);
        ClickCell(Form->DBGridKx2, 0, 0);
        if (Form->TelMD->State() != dsBrowse) {
            Form->TelMD->Post();
        }
    }
    EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1);
    const String Shown = String(99, u'x') + u"\r\n" + String(99, u'y');
    EXPECT_EQ(Form->TelMD->FieldByName(u"rem")->AsString(), Shown);
    SavedLines();
    Form->LoadIniFile();
    EXPECT_EQ(Form->TelMD->FieldByName(u"rem")->AsString(), Shown);
    EXPECT_TRUE(Errors.empty());
}

// Regression: the boxes of single values took any length, so 300 characters pasted into the power-up
// notice were saved whole and the next load named the value as cut at 255. Each box takes no more
// than the file keeps: a longer paste is refused with a beep, and typing stops there with a beep.
TEST_F(MainTablesTest, TheBoxesOfSingleValuesTakeNoMoreThanTheFileKeeps) {
    TDBEditKx* TMainD::*const Boxes[] = {&TMainD::eNumber,     &TMainD::eSend,           &TMainD::eAnswer,
                                         &TMainD::eDebtAnswer, &TMainD::ePowerUp,        &TMainD::ePowerDown,
                                         &TMainD::eLowBalance, &TMainD::eCommandConfirm, &TMainD::eCommandRejected};
    const String Whole = String(253, u'ж') + u"\U0001F600"; // 255 units
    for (TDBEditKx* TMainD::*const Member : Boxes) {
        TDBEditKx* Box = Form->*Member;
        SCOPED_TRACE(Utf16ToUtf8(Box->Name()));
        ShowPage(Member == &TMainD::eCommandConfirm || Member == &TMainD::eCommandRejected ? Form->tsControl
                                                                                           : Form->tsCommon);
        Box->SetFocus();
        Box->SetText(u"old");
        Keys({u'A'}, false, true);
        const int Beeps = HeadlessBackend().BeepCount();
        Clipboard()->SetAsText(String(300, u'x'));
        Keys({u'V'}, false, true);
        EXPECT_EQ(Box->Text(), u"old");
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1) << "the paste of 300 refused";
        Clipboard()->SetAsText(Whole);
        Keys({u'V'}, false, true);
        EXPECT_EQ(Box->Text(), Whole);
        HeadlessBackend().TypeText(u"z");
        Application()->ProcessMessages();
        EXPECT_EQ(Box->Text(), Whole);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 2) << "the character typed past 255";
    }
    const std::vector<String> Lines = SavedLines();
    const auto Ending = [&Whole](const String& Line) {
        return Line.size() > Whole.size() && Line.substr(Line.size() - Whole.size() - 1) == u"=" + Whole;
    };
    EXPECT_EQ(std::count_if(Lines.begin(), Lines.end(), Ending), 9);
    EXPECT_TRUE(Errors.empty());
}

// Regression: the cell editor stays read-only while the table browses and only a typed character put
// the table in edit, so the first paste, cut or delete in a cell did nothing.
TEST_F(MainTablesTest, PasteCutAndDeleteChangeTheCellAtTheFirstStroke) {
    struct Case {
        const char* What;
        std::function<void(TInplaceEdit*)> Action;
        const char16_t* Text;
        const char16_t* Clip; // on the clipboard afterwards
    };
    const Case Cases[] = {
        {"Ctrl+V", [](TInplaceEdit*) { Keys({u'V'}, false, true); }, u"pasted", u"pasted"},
        {"Shift+Insert", [](TInplaceEdit*) { Keys({VK_INSERT}, true); }, u"pasted", u"pasted"},
        {"paste message", [](TInplaceEdit* E) { SendMessage(E->Handle(), WM_PASTE, 0, 0); }, u"pasted", u"pasted"},
        {"Ctrl+X", [](TInplaceEdit*) { Keys({u'X'}, false, true); }, u"", u"first"},
        {"Shift+Delete", [](TInplaceEdit*) { Keys({VK_DELETE}, true); }, u"", u"first"},
        {"Delete", [](TInplaceEdit*) { Keys({VK_DELETE}); }, u"", u"pasted"},
        {"clear message", [](TInplaceEdit* E) { SendMessage(E->Handle(), WM_CLEAR, 0, 0); }, u"", u"pasted"},
    };
    AddTels(1);
    Form->TelMD->Edit();
    Form->TelMD->FieldByName(u"rem")->SetAsString(u"first");
    Form->TelMD->Post();
    ClickCell(Form->DBGridKx2, 2, 0);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Clipboard()->SetAsText(u"pasted");
        Keys({VK_F2});
        Keys({u'A'}, false, true); // the cell's whole text selected
        ASSERT_TRUE(Form->DBGridKx2->EditorMode());
        ASSERT_EQ(Form->TelMD->State(), dsBrowse);
        C.Action(Form->DBGridKx2->InplaceEditor());
        EXPECT_EQ(Form->TelMD->State(), dsEdit);
        EXPECT_EQ(Form->DBGridKx2->InplaceEditor()->Text(), C.Text);
        EXPECT_EQ(Clipboard()->AsText(), C.Clip);
        Keys({VK_ESCAPE, VK_ESCAPE});
        ASSERT_EQ(Form->TelMD->State(), dsBrowse);
        ASSERT_EQ(Form->TelMD->FieldByName(u"rem")->AsString(), u"first");
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a double click on a cell only ran the library's DblClick, which opens no editor, so
// a double click, End and a typed character replaced the text of the row's last column instead of
// adding to the cell's. The editor's grids open the cell editor on a double click, on a cell that
// was current already and on one that was not.
TEST_F(MainTablesTest, ADoubleClickOpensTheCellsEditor) {
    AddTels(2);
    Form->TelMD->First();
    Form->TelMD->Edit();
    Form->TelMD->FieldByName(u"rem")->SetAsString(u"office");
    Form->TelMD->Post();
    const struct {
        int Col;
        int Row;
        const char16_t* Field;
        const char16_t* Text;
    } Cases[] = {{1, 0, u"Number", u"+790005"}, {1, 0, u"Number", u"+7900055"}, {2, 1, u"rem", u"5"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Col);
        DoubleClickCell(Form->DBGridKx2, Case.Col, Case.Row);
        ASSERT_TRUE(Form->DBGridKx2->EditorMode());
        Keys({VK_END, u'5', VK_RETURN});
        EXPECT_EQ(Form->TelMD->FieldByName(Case.Field)->AsString(), Case.Text);
    }
    ClickCell(Form->DBGridKx2, 1, 0);
    EXPECT_EQ(Column(Form->TelMD, u"rem"), (std::vector<std::string>{"office", "5"}));
    EXPECT_TRUE(Errors.empty());
}

// Regression: Ctrl+V of a text of several lines into an open remark cell kept only its first line,
// silently: the editor's grids paste over no cells, and the cell editor then took the text's first
// cell alone. A remark holds several lines, so it takes them all, and the save writes each line as a
// comment line.
TEST_F(MainTablesTest, APasteOfSeveralLinesIntoAnOpenRemarkKeepsThemAll) {
    AddTels(1);
    ClickCell(Form->DBGridKx2, 2, 0);
    Keys({VK_F2});
    ASSERT_TRUE(Form->DBGridKx2->EditorMode());
    Clipboard()->SetAsText(u"a\r\n\r\nb");
    Keys({u'V'}, false, true);
    EXPECT_TRUE(Form->DBGridKx2->EditorMode());
    EXPECT_EQ(Form->DBGridKx2->InplaceEditor()->Text(), u"a\r\n\r\nb");
    ClickCell(Form->DBGridKx2, 1, 0);
    EXPECT_EQ(Form->TelMD->FieldByName(u"rem")->AsString(), u"a\r\n\r\nb");
    const std::vector<String> Lines = SavedLines();
    const auto Tel = std::find(Lines.begin(), Lines.end(), u"[TEL 1]");
    ASSERT_GE(Tel - Lines.begin(), 3);
    EXPECT_EQ(std::vector<String>(Tel - 3, Tel), (std::vector<String>{u"; a", u"; ", u"; b"}));
    EXPECT_TRUE(Errors.empty());
}

// Regression: every text column's cell editor held several lines, so a paste of two lines put a line
// break into a telephone number or a template, and the save wrote it into the key's line: the device
// read the rest as a line of its own. Only a remark holds several lines (written one comment line
// each); any other cell takes one line, and Ctrl+Enter adds none. A paste of several lines into such
// a cell once kept its first line and dropped the rest without a word; its lines are joined by spaces,
// as an edit box on the notices page joins them.
TEST_F(MainTablesTest, OnlyARemarkCellTakesSeveralLines) {
    struct Case {
        const PageCase& Page;
        TDBGridKx* TMainD::*Grid;
        int Col;
        const char16_t* Field;
        bool Lines; // the column holds several lines
    };
    const Case Cases[] = {
        {PageCases[0], &TMainD::DBGridKx2, 1, u"Number", false},   {PageCases[0], &TMainD::DBGridKx2, 2, u"rem", true},
        {PageCases[1], &TMainD::dbgMessage, 2, u"Pattern", false}, {PageCases[1], &TMainD::dbgMessage, 3, u"rem", true},
        {PageCases[2], &TMainD::dbgCommand, 2, u"Pattern", false}, {PageCases[2], &TMainD::dbgCommand, 3, u"rem", true},
        {PageCases[3], &TMainD::DBGridKx1, 12, u"rem", true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Page.What) + " " + std::string(Utf16ToUtf8(C.Field)));
        TMemTableKx* Table = Form->*C.Page.Table;
        TDBGridKx* Grid = Form->*C.Grid;
        ShowPage(Form->*C.Page.Page);
        if (Table->IsEmpty()) {
            Press(Form->*C.Page.Add);
            if (Table == Form->TelMD) {
                Table->FieldByName(u"Number")->SetAsString(u"+7");
            }
            Table->Post();
        }
        ClickCell(Grid, C.Col, 0);
        Keys({VK_F2});
        ASSERT_TRUE(Grid->EditorMode());
        TInplaceEdit* Editor = Grid->InplaceEditor();
        Keys({u'A'}, false, true);
        if (!C.Lines) {
            HeadlessBackend().TypeText(u"+1");
            Keys({VK_RETURN}, false, true);
            HeadlessBackend().TypeText(u"2");
            Application()->ProcessMessages();
            EXPECT_EQ(Editor->Text(), u"+12") << "Ctrl+Enter";
            Keys({u'A'}, false, true);
        }
        Clipboard()->SetAsText(u"+3\r\n4");
        Keys({u'V'}, false, true);
        EXPECT_EQ(Editor->Text(), C.Lines ? u"+3\r\n4" : u"+3 4") << "a paste";
        ClickCell(Grid, C.Col - 1, 0);
        EXPECT_EQ(Table->FieldByName(C.Field)->AsString(), C.Lines ? u"+3\r\n4" : u"+3 4");
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
    }
    ShowPage(Form->tsCommon);
    Form->ePowerUp->SetFocus();
    Keys({u'A', u'V'}, false, true);
    EXPECT_EQ(Form->ePowerUp->Text(), u"+3 4") << "the same paste into an edit box";
    const std::vector<String> Lines = SavedLines();
    const auto Count = [&Lines](const String& Line) { return std::count(Lines.begin(), Lines.end(), Line); };
    EXPECT_EQ(Count(u"NUMBER=+3 4"), 1);
    EXPECT_EQ(Count(u"PATTERN=+3 4"), 3);
    EXPECT_EQ(Count(u"; +3"), 4);
    EXPECT_EQ(Count(u"; 4"), 4);
    EXPECT_EQ(Count(u"4"), 0) << "no key line broken in two";
    EXPECT_TRUE(Errors.empty());
}

// Regression: a paste into a telephone's identifier cell kept only the characters an integer field
// takes, so 7e1 became 71 and was saved as [TEL 71], and 1.5 became 15, without a word, whichever
// decimal separator the program had. A text that is no whole number is refused with a beep and the
// identifier stays; blanks and digit groups go; a number the rules refuse is named by their message.
TEST_F(MainTablesTest, APasteIntoTheIdentifierCellIsTheSameNumberOrRefused) {
    const String Range = u"The number must be from 1 to 255.";
    const struct {
        const char16_t* Pasted;
        int Id;          // 0: refused with a beep
        bool OutOfRange; // the rules' message when the row is left
    } Cases[] = {
        {u"7e1", 0, false},  {u"1.5", 0, false}, {u"1,5", 0, false},   {u" 12 ", 12, false},
        {u"1 234", 0, true}, {u"-5", 0, true},   {u"12abc", 0, false}, {u"1 0", 0, false},
    };
    AddTels(2);
    for (const bool Comma : {true, false}) {
        const TFormatSettingsScope Locale(Comma ? TFormatSettings::Russian() : TFormatSettings::Invariant());
        for (const auto& C : Cases) {
            SCOPED_TRACE(Utf16ToUtf8(String(C.Pasted) + (Comma ? u" with ," : u" with .")));
            Form->TelMD->First();
            Form->TelMD->Edit();
            Form->TelMD->FieldByName(u"TelID")->SetAsInteger(1);
            Form->TelMD->Post();
            ClickCell(Form->DBGridKx2, 1, 0);
            ClickCell(Form->DBGridKx2, 0, 0);
            Keys({VK_F2});
            ASSERT_TRUE(Form->DBGridKx2->EditorMode());
            Keys({u'A'}, false, true);
            Clipboard()->SetAsText(C.Pasted);
            const int Beeps = HeadlessBackend().BeepCount();
            Keys({u'V'}, false, true);
            const bool Refused = C.Id == 0 && !C.OutOfRange;
            EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
            if (Refused) {
                EXPECT_EQ(Form->DBGridKx2->InplaceEditor()->Text(), u"1");
            }
            Keys({VK_RETURN, VK_DOWN}); // the cell written, then the row left and posted
            if (C.OutOfRange) {
                EXPECT_EQ(Errors, std::vector<String>{Range});
                Errors.clear();
                Keys({VK_ESCAPE, VK_ESCAPE});
                Form->TelMD->Cancel();
            }
            const std::vector<String> Lines = SavedLines();
            const String Header = u"[TEL " + IntToStr(C.Id != 0 ? C.Id : 1) + u"]";
            EXPECT_NE(std::find(Lines.begin(), Lines.end(), Header), Lines.end()) << Utf16ToUtf8(Header);
        }
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a character the 8-bit telephone number cannot hold was stored as "?" without a beep
// and saved (NUMBER=+7916?1), a number the editor's own load refuses. The cell refuses it with a
// beep, typed or pasted (the paste whole), and the saved file holds what the cell showed.
TEST_F(MainTablesTest, TheNumberCellRefusesACharacterOutsideTheCodePage) {
    AddTels(2);
    for (const bool Paste : {false, true}) {
        for (const char16_t* Outside : {u"\u00FC", u"\u4E2D", u"\U0001F600"}) {
            const String Entered = u"+7916" + String(Outside) + u"1";
            SCOPED_TRACE(Utf16ToUtf8((Paste ? u"pasted " : u"typed ") + Entered));
            Form->TelMD->First();
            const String Before = Form->TelMD->FieldByName(u"Number")->AsString();
            ClickCell(Form->DBGridKx2, 0, 0);
            ClickCell(Form->DBGridKx2, 1, 0);
            Keys({VK_F2});
            ASSERT_TRUE(Form->DBGridKx2->EditorMode());
            Keys({u'A'}, false, true);
            const int Beeps = HeadlessBackend().BeepCount();
            if (Paste) {
                Clipboard()->SetAsText(Entered);
                Keys({u'V'}, false, true);
            } else {
                HeadlessBackend().TypeText(Entered);
                Application()->ProcessMessages();
            }
            EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1);
            const String Shown = Paste ? Before : String(u"+79161");
            EXPECT_EQ(Utf16ToUtf8(Form->DBGridKx2->InplaceEditor()->Text()), Utf16ToUtf8(Shown));
            Keys({VK_RETURN, VK_DOWN}); // the cell written, then the row left and posted
            const std::vector<String> Lines = SavedLines();
            EXPECT_EQ(std::count(Lines.begin(), Lines.end(), u"NUMBER=" + Shown), 1);
            for (const String& Line : Lines) {
                EXPECT_EQ(Line.find(u'?'), String::npos) << Utf16ToUtf8(Line);
            }
        }
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: the editor of a remark of two lines opened scrolled to its last line (the caret at the
// text's end, the cell one line high), so the operator saw only the second line and could think the
// first was gone. It opens at the first line, with the caret at that line's end, whether by F2 or by
// a double click.
TEST_F(MainTablesTest, TheEditorOfARemarkOfTwoLinesOpensAtItsFirstLine) {
    AddTels(1);
    Form->TelMD->Edit();
    Form->TelMD->FieldByName(u"rem")->SetAsString(u"first\r\nsecond");
    Form->TelMD->Post();
    const struct {
        const char* What;
        std::function<void()> Open;
    } Openers[] = {
        {"F2",
         [this] {
             ClickCell(Form->DBGridKx2, 2, 0);
             Keys({VK_F2});
         }},
        {"double click", [this] { DoubleClickCell(Form->DBGridKx2, 2, 0); }},
    };
    for (const auto& [What, Open] : Openers) {
        SCOPED_TRACE(What);
        ClickCell(Form->DBGridKx2, 1, 0);
        Open();
        ASSERT_TRUE(Form->DBGridKx2->EditorMode());
        TInplaceEdit* Editor = Form->DBGridKx2->InplaceEditor();
        EXPECT_EQ(Editor->Text(), u"first\r\nsecond");
        EXPECT_EQ(SendMessage(Editor->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        EXPECT_EQ(Editor->SelLength(), 0);
        EXPECT_EQ(Editor->SelStart(), 5) << "at the end of the first line";
        Keys({VK_ESCAPE});
    }
    EXPECT_TRUE(Errors.empty());
}

// Ctrl+C copies the current cell through the grid's copy action and leaves the record as it was
// (Ctrl+F and its find dialog: MainFFindTest).
TEST_F(MainTablesTest, CtrlCCopiesTheCurrentCell) {
    AddTels(2);
    Form->TelMD->First();
    ClickCell(Form->DBGridKx2, 1, 1);
    Clipboard()->SetAsText(u"before");
    Keys({u'C'}, false, true);
    EXPECT_EQ(Clipboard()->AsText(), u"+79001");
    EXPECT_TRUE(Clipboard()->HasFormat(RegisterClipboardFormat(u"KXDBIF"))) << "the grids' own copy, six formats";
    EXPECT_EQ(Clipboard()->FormatCount(), 6);
    EXPECT_EQ(Form->TelMD->State(), dsBrowse);
    EXPECT_EQ(Form->TelMD->RecNo(), 2);
    EXPECT_TRUE(Errors.empty());
}

// Columns moved and resized by the mouse are the operator's view only: the file saved after it is
// the file saved before.
TEST_F(MainTablesTest, MovingAndResizingColumnsChangesNothingInTheSavedFile) {
    AddTels(2);
    const std::filesystem::path File = Folder / "SMS.INI";
    Form->eFileName->SetText(test::ToString(File));
    auto Saved = [&] {
        Form->sbSaveClick(nullptr);
        std::ifstream In(File, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    };
    const std::string Before = Saved();
    TDBGridKx* Grid = Form->DBGridKx2;
    auto Drag = [&](TPoint From, TPoint To) {
        HeadlessBackend().MouseDown(Grid->ClientToScreen(From));
        for (int Step = 1; Step <= 4; ++Step) {
            HeadlessBackend().MouseMove(
                Grid->ClientToScreen(TPoint{From.X + (To.X - From.X) * Step / 4, From.Y + (To.Y - From.Y) * Step / 4}));
            Application()->ProcessMessages();
        }
        HeadlessBackend().MouseUp(Grid->ClientToScreen(To));
        Application()->ProcessMessages();
        Clock.Advance(1000);
    };
    const TRect Number = Grid->CellRect(1, 0);
    Drag({Number.Right - 1, Number.Top + 5}, {Number.Right + 40, Number.Top + 5});
    EXPECT_GE(Grid->Columns()->GetColumn(1)->Width(), 123 + 39) << "the number column was widened";
    const TRect Id = Grid->CellRect(0, 0);
    const TRect Rem = Grid->CellRect(2, 0);
    Drag({(Id.Left + Id.Right) / 2, Id.Top + 5}, {Rem.Left + 20, Rem.Top + 5});
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->FieldName(), u"Number") << "the identifier column was moved";
    EXPECT_EQ(Saved(), Before);
    EXPECT_TRUE(Errors.empty());
}

// The time columns step by the up-down button of the cell editor and stop at the record store's
// limits (Hrs 0 to 23, Min and Sec 0 to 59): a step past them is refused by the field and the value
// stays, with nothing shown to the operator.
TEST_F(MainTablesTest, TheTimeColumnsStepByTheirButtonWithinTheStoresLimits) {
    const struct {
        int Col;
        const char16_t* Field;
        int From;
        bool Up;
        int Once, Twice;
    } Cases[] = {
        {2, u"Hrs", 22, true, 23, 23}, {2, u"Hrs", 1, false, 0, 0},   {3, u"Min", 58, true, 59, 59},
        {3, u"Min", 1, false, 0, 0},   {4, u"Sec", 58, true, 59, 59}, {4, u"Sec", 1, false, 0, 0},
    };
    ShowPage(Form->tsWeekTimer);
    Form->sbWTimerAddClick(nullptr);
    Form->sbWTimerAddClick(nullptr);
    Form->WeektimerMD->Post();
    TDBGridKx* Grid = Form->DBGridKx1;
    TField* Field = nullptr;
    auto Press = [&](int Col, bool Up) {
        const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->TopDataOffset());
        HeadlessBackend().ClickWindow(Grid->Handle(), {R.Right - 4, Up ? R.Top + 3 : R.Bottom - 3});
        Application()->ProcessMessages();
        Clock.Advance(1000);
        return Field->AsInteger();
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(test::Utf8(Case.Field) + (Case.Up ? " up" : " down"));
        Form->WeektimerMD->First();
        Form->WeektimerMD->Edit();
        Field = Form->WeektimerMD->FieldByName(Case.Field);
        Field->SetAsInteger(Case.From);
        Form->WeektimerMD->Post();
        ClickCell(Grid, Case.Col, 0);
        ClickCell(Grid, Case.Col, 0); // a click on the current cell opens its editor
        ASSERT_TRUE(Grid->EditorMode());
        EXPECT_EQ(Press(Case.Col, Case.Up), Case.Once);
        EXPECT_EQ(Press(Case.Col, Case.Up), Case.Twice);
        EXPECT_EQ(Form->WeektimerMD->State(), dsEdit);
        // Up and Down move the row; leaving it posts the stepped value.
        HeadlessBackend().KeyStroke(VK_DOWN);
        Application()->ProcessMessages();
        EXPECT_EQ(Form->WeektimerMD->RecNo(), 2);
        EXPECT_EQ(Column(Form->WeektimerMD, Case.Field), (std::vector<std::string>{std::to_string(Case.Twice), "0"}));
        HeadlessBackend().KeyStroke(VK_UP);
        Application()->ProcessMessages();
        EXPECT_EQ(Form->WeektimerMD->RecNo(), 1);
    }
    EXPECT_TRUE(Errors.empty());
}

// A time stepped in the grid is what a save writes.
TEST_F(MainTablesTest, ASteppedTimeIsSavedAsTheTimersTimeLine) {
    ShowPage(Form->tsWeekTimer);
    Form->sbWTimerAddClick(nullptr);
    Form->sbWTimerAddClick(nullptr);
    Form->WeektimerMD->Post();
    Form->WeektimerMD->First();
    ClickCell(Form->DBGridKx1, 2, 0);
    ClickCell(Form->DBGridKx1, 2, 0);
    const TRect R = Form->DBGridKx1->CellRect(2, Form->DBGridKx1->TopDataOffset());
    for (int I = 0; I < 2; ++I) {
        HeadlessBackend().ClickWindow(Form->DBGridKx1->Handle(), {R.Right - 4, R.Top + 3});
        Application()->ProcessMessages();
        Clock.Advance(1000);
    }
    ClickCell(Form->DBGridKx1, 12, 1);
    EXPECT_EQ(Form->WeektimerMD->State(), dsBrowse);
    const std::filesystem::path File = Folder / "SMS.INI";
    Form->eFileName->SetText(test::ToString(File));
    Form->sbSaveClick(nullptr);
    std::ifstream In(File, std::ios::binary);
    const std::string Saved{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    // A new file is written in UTF-16 LE: the line's characters each with a zero byte.
    std::string Line;
    for (const char C : std::string("[WEEKTIMER T01]\r\nTIME=02:00\r\n")) {
        Line += {C, '\0'};
    }
    EXPECT_NE(Saved.find(Line), std::string::npos);
}

} // namespace
} // namespace kx
