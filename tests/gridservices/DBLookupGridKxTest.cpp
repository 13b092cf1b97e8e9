// Tests of the lookup grid over an in-memory list (Id, Name): the key and the special row, whole
// rows, type-ahead on the virtual clock, the keys, lookup mode and the list's errors.
#include "gridservices/DBLookupGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "gridbase/SpecRowKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/platform/ArrayDataSet.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

const char16_t* const ListNames[] = {u"Alpha",   u"Abacus", u"Beta", u"Gamma", u"Delta",
                                     u"Epsilon", u"Zeta",   u"Eta",  u"Theta", u"Iota"};

class LookupGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 400);
        List = MakeTable(u"List");
        AddInteger(List, u"Id");
        AddString(List, u"Name", 40, true);
        List->Open();
        for (int I = 0; I < 10; ++I) {
            List->Append();
            List->FieldByName(u"Id")->SetAsInteger(I + 1);
            List->FieldByName(u"Name")->SetAsString(ListNames[I]);
            List->Post();
        }
        List->First();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(List);
        Grid = New<TDBLookupGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 200, 100);
        Grid->SetListSource(Source);
        Grid->SetKeyField(u"Id");
        Grid->SetListField(u"Name");
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Grid->Free();
        Source->Free();
        List->Free();
        Form->Free();
    }
    void ShowSpecRow(bool ForMissingKeys) {
        Grid->SpecRow()->SetCellsText(u"(none)");
        Grid->SpecRow()->SetValue(Variant(-1));
        Grid->SpecRow()->SetShowIfNotInKeyList(ForMissingKeys);
        Grid->SpecRow()->SetVisible(true);
    }
    void Key(Word K) {
        Grid->SetFocus();
        HeadlessBackend().KeyStroke(K);
        Application()->ProcessMessages();
    }
    String Current() { return List->FieldByName(u"Name")->AsString(); }

    TForm* Form = nullptr;
    TMemTableKx* List = nullptr;
    TDataSource* Source = nullptr;
    TDBLookupGridKx* Grid = nullptr;
};

// An existing key selects its row; a missing one selects the special row when it shows for missing
// keys, else the list goes to its first record with nothing selected.
TEST_F(LookupGridTest, KeyValueSelectsItsRowTheSpecialRowOrNothing) {
    const struct {
        Variant Key;
        int SpecRow; // 0 none, 1 shown, 2 shown for missing keys
        const char16_t* Selected;
        bool SpecSelected;
        const char16_t* ListAt;
        const char* What;
    } Cases[] = {
        {Variant(4), 0, u"Gamma", false, u"Gamma", "an existing key"},
        {Variant(99), 0, u"", false, u"Alpha", "a missing key without the special row"},
        {Variant(99), 1, u"", false, u"Alpha", "the special row not shown for missing keys"},
        {Variant(99), 2, u"(none)", true, nullptr, "the special row shown for missing keys"},
        {Variant(-1), 1, u"(none)", true, nullptr, "the special row's own value"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->SpecRow()->SetVisible(false);
        Grid->SetKeyValue(Variant(3));
        List->Last();
        if (Case.SpecRow > 0) {
            ShowSpecRow(Case.SpecRow == 2);
        }
        Grid->SetKeyValue(Case.Key);
        EXPECT_EQ(Grid->SelectedItem(), Case.Selected);
        EXPECT_EQ(Grid->SpecRow()->Selected(), Case.SpecSelected);
        if (Case.ListAt != nullptr) {
            EXPECT_EQ(Current(), Case.ListAt);
        }
    }
}

// The row count stays within 1..100 and the height is always a whole number of rows.
TEST_F(LookupGridTest, RowCountIsClampedAndTheHeightSnapsToWholeRows) {
    Grid->SetRowCount(0);
    EXPECT_EQ(Grid->RowCount(), 1);
    Grid->SetRowCount(150);
    EXPECT_EQ(Grid->RowCount(), 100);
    Grid->SetRowCount(3);
    const int ThreeRows = Grid->Height();
    for (const int Asked : {ThreeRows + 1, ThreeRows + Grid->GetDataRowHeight() - 1}) {
        SCOPED_TRACE(Asked);
        Grid->SetHeight(Asked);
        EXPECT_EQ(Grid->RowCount(), 3);
        EXPECT_EQ(Grid->Height(), ThreeRows);
    }
    Grid->SetHeight(ThreeRows + Grid->GetDataRowHeight());
    EXPECT_EQ(Grid->RowCount(), 4);
    Grid->SetHeight(1);
    EXPECT_EQ(Grid->RowCount(), 1);
}

// Typed letters within 2000 ms build one text; a pause starts a new one; the 33rd is ignored.
TEST_F(LookupGridTest, TypeAheadJoinsKeysWithinTwoSecondsAndStopsAtThirtyTwo) {
    TVirtualClockScope Clock;
    Grid->ProcessSearchKey(u'a');
    EXPECT_EQ(Grid->SelectedItem(), u"Alpha");
    Clock.Advance(1999);
    Grid->ProcessSearchKey(u'B');
    EXPECT_EQ(Grid->SearchText(), u"aB");
    EXPECT_EQ(Grid->SelectedItem(), u"Abacus");
    EXPECT_EQ(Grid->KeyValue(), Variant(2));
    Clock.Advance(2001);
    Grid->ProcessSearchKey(u'e');
    EXPECT_EQ(Grid->SearchText(), u"e") << "a pause restarts the text";
    EXPECT_EQ(Grid->SelectedItem(), u"Epsilon");

    List->Append();
    List->FieldByName(u"Id")->SetAsInteger(50);
    List->FieldByName(u"Name")->SetAsString(String(33, u'q'));
    List->Post();
    Clock.Advance(3000);
    for (int I = 0; I < 33; ++I) {
        Grid->ProcessSearchKey(u'q');
    }
    EXPECT_EQ(Grid->SearchText(), String(32, u'q'));
    EXPECT_EQ(Grid->KeyValue(), Variant(50));
    Grid->ProcessSearchKey(VK_BACK);
    EXPECT_EQ(Grid->SearchText(), u"");
}

// Up from the first record selects the special row; Down leaves it for the first record; the page
// keys move by the visible data rows.
TEST_F(LookupGridTest, KeysMoveThroughTheSpecialRowAndByPages) {
    ShowSpecRow(false);
    Grid->SetRowCount(4);
    Grid->SetKeyValue(Variant(2));
    Key(VK_UP);
    EXPECT_EQ(Grid->KeyValue(), Variant(1));
    Key(VK_UP);
    EXPECT_TRUE(Grid->SpecRow()->Selected());
    EXPECT_EQ(Grid->KeyValue(), Variant(-1));
    EXPECT_EQ(Grid->SelectedItem(), u"(none)");
    Key(VK_DOWN);
    EXPECT_FALSE(Grid->SpecRow()->Selected());
    EXPECT_EQ(Grid->KeyValue(), Variant(1));
    const int Page = Grid->FullVisibleRolRowCount();
    ASSERT_GT(Page, 1);
    Key(VK_NEXT);
    EXPECT_EQ(Grid->KeyValue(), Variant(1 + Page));
    Key(VK_PRIOR);
    EXPECT_EQ(Grid->KeyValue(), Variant(1));
    Key(VK_END);
    EXPECT_EQ(Grid->KeyValue(), Variant(10));
    Key(VK_HOME);
    EXPECT_EQ(Grid->KeyValue(), Variant(1));
}

// A press selects the row under it; dragged above the list, the grid timer steps the list up,
// faster the farther the mouse is; the release ends it.
TEST_F(LookupGridTest, APressDraggedAboveTheListScrollsItUpOnTheTimer) {
    TVirtualClockScope Clock;
    Grid->SetRowCount(4);
    Grid->SetKeyValue(Variant(6));
    const TRect R = Grid->CellRect(Grid->IndicatorOffset(), Grid->Row());
    HeadlessBackend().MouseDown(Grid->ClientToScreen(TPoint{R.Left + 5, (R.Top + R.Bottom) / 2}));
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->KeyValue(), Variant(6)) << "the press stays on the key row";
    HeadlessBackend().MouseMove(Grid->ClientToScreen(TPoint{R.Left + 5, -10}));
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->KeyValue(), Variant(5)) << "leaving the list steps once";
    HeadlessBackend().AdvanceClock(200 - 15 * 10);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->KeyValue(), Variant(4)) << "the timer steps again after 200 - 15 x 10 ms";
    HeadlessBackend().MouseUp(Grid->ClientToScreen(TPoint{R.Left + 5, -10}));
    Application()->ProcessMessages();
    HeadlessBackend().AdvanceClock(1000);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->KeyValue(), Variant(4)) << "the release stops the scrolling";
}

// Without a list field the key fields are shown; a list field that names nothing is reported.
TEST_F(LookupGridTest, EmptyListFieldShowsTheKeyFieldsAndAWrongOneIsReported) {
    Grid->SetListField(u"");
    ASSERT_EQ(Grid->ListFields().size(), 1u);
    EXPECT_EQ(Grid->ListFields().front()->FieldName(), u"Id");
    ASSERT_EQ(Grid->Columns()->Count(), 1);
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->FieldName(), u"Id");
    try {
        Grid->SetListField(u"Nope");
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Field 'Nope' not found");
    }
}

// A moved column takes its special-row cell along (quoted cells and missing cells included); with
// default columns the list fields follow the new order and the text stays the Name field.
TEST_F(LookupGridTest, AMovedColumnTakesItsSpecialRowCellAndListFieldAlong) {
    const struct {
        const char16_t* CellsText;
        int From, To;
        const char16_t* Expected;
    } Cases[] = {
        {u"(none);\"a;b\"", 0, 1, u"\"a;b\";(none)"},
        {u"x", 0, 1, u";x"},
        {u"\"say \"\"hi\"\"\";y", 1, 0, u"y;\"say \"\"hi\"\"\""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.CellsText));
        Grid->SetListFieldIndex(1);
        Grid->SetListField(u"Id;Name");
        Grid->SpecRow()->SetCellsText(C.CellsText);
        ASSERT_EQ(Grid->Columns()->Count(), 2);
        Grid->MoveColCell(Grid->IndicatorOffset() + C.From, Grid->IndicatorOffset() + C.To);
        EXPECT_EQ(Grid->SpecRow()->CellsText(), C.Expected);
        EXPECT_EQ(Grid->Columns()->GetColumn(0)->FieldName(), u"Name");
        EXPECT_EQ(Grid->ListField(), u"Name;Id");
        EXPECT_EQ(Grid->ListFieldIndex(), 0) << "the text stays the Name field";
        Grid->SetKeyValue(Variant(3));
        EXPECT_EQ(Grid->SelectedItem(), u"Beta");
    }
    // An empty special row stays empty.
    Grid->SetListField(u"Id;Name");
    Grid->SpecRow()->SetCellsText(u"");
    Grid->MoveColCell(Grid->IndicatorOffset(), Grid->IndicatorOffset() + 1);
    EXPECT_EQ(Grid->SpecRow()->CellsText(), u"");
}

// A column's special-row cell follows the special row (its cell at the column's index, its colour
// and font) until the cell is given its own; copying a cell takes the values as read, the font
// only when the source had its own.
TEST_F(LookupGridTest, AColumnsSpecialCellFollowsTheSpecialRowUntilSetItself) {
    Grid->SetListField(u"Id;Name");
    Grid->SpecRow()->SetCellsText(u"-;(none)");
    Grid->SpecRow()->SetColor(clYellow);
    auto* First = dynamic_cast<TDBLookupGridColumnKx*>(Grid->Columns()->GetColumn(0));
    auto* Second = dynamic_cast<TDBLookupGridColumnKx*>(Grid->Columns()->GetColumn(1));
    ASSERT_NE(First, nullptr) << "the lookup grid makes lookup columns";
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(First->Grid(), Grid);
    EXPECT_EQ(First->SpecCell()->Text(), u"-");
    EXPECT_EQ(Second->SpecCell()->Text(), u"(none)");
    EXPECT_EQ(Second->SpecCell()->Color(), clYellow);
    Grid->SpecRow()->Font()->SetSize(17);
    EXPECT_EQ(Second->SpecCell()->Font()->Size(), 17);
    EXPECT_FALSE(Second->SpecCell()->FontAssigned()) << "refreshing from the special row is no change";

    Second->SpecCell()->SetText(u"nothing");
    Second->SpecCell()->SetColor(clAqua);
    Second->SpecCell()->Font()->SetSize(9);
    Grid->SpecRow()->SetCellsText(u"x;y");
    Grid->SpecRow()->SetColor(clLime);
    Grid->SpecRow()->Font()->SetSize(20);
    EXPECT_EQ(Second->SpecCell()->Text(), u"nothing");
    EXPECT_EQ(Second->SpecCell()->Color(), clAqua);
    EXPECT_EQ(Second->SpecCell()->Font()->Size(), 9);
    EXPECT_EQ(First->SpecCell()->Text(), u"x");

    First->SetSpecCell(Second->SpecCell());
    EXPECT_EQ(First->SpecCell()->Text(), u"nothing");
    EXPECT_EQ(First->SpecCell()->Font()->Size(), 9);
    Second->SetSpecCell(First->SpecCell());
    auto* Fresh = New<TGridColumnSpecCellKx>(static_cast<TDBLookupGridColumnKx*>(nullptr));
    TScopeExit FreeFresh([Fresh] { Fresh->Free(); });
    Fresh->Assign(First->SpecCell());
    EXPECT_TRUE(Fresh->TextAssigned());
    EXPECT_TRUE(Fresh->ColorAssigned());
    EXPECT_TRUE(Fresh->FontAssigned());
    // Defaults read from the special row become the copy's own; an unassigned font is not copied.
    auto* Third = New<TGridColumnSpecCellKx>(static_cast<TDBLookupGridColumnKx*>(nullptr));
    TScopeExit FreeThird([Third] { Third->Free(); });
    Grid->SpecRow()->SetCellsText(u"p;q");
    auto* Plain = dynamic_cast<TDBLookupGridColumnKx*>(Grid->Columns()->Add());
    ASSERT_NE(Plain, nullptr);
    Third->Assign(Plain->SpecCell());
    EXPECT_TRUE(Third->TextAssigned());
    EXPECT_EQ(Third->Color(), clLime);
    EXPECT_TRUE(Third->ColorAssigned());
    EXPECT_FALSE(Third->FontAssigned());
}

// The width that fits the columns is that of their own widths, also while fitted columns share a
// wider grid.
TEST_F(LookupGridTest, TheWidthToFitTheColumnsIgnoresTheirFittedShares) {
    Grid->SetListField(u"Id;Name");
    ASSERT_EQ(Grid->Columns()->Count(), 2);
    const int Line = Grid->Options().Contains(dgColLines) ? Grid->GridLineWidth() : 0;
    const int Natural = Grid->Columns()->GetColumn(0)->Width() + Grid->Columns()->GetColumn(1)->Width() + 2 * Line;
    EXPECT_EQ(Grid->GetColumnsWidthToFit(), Natural);
    Grid->SetWidth(Natural + 300);
    Grid->SetAutoFitColWidths(true);
    Application()->ProcessMessages();
    ASSERT_GT(Grid->Columns()->GetColumn(0)->Width() + Grid->Columns()->GetColumn(1)->Width() + 2 * Line, Natural + 100)
        << "the fitted columns fill the grid";
    EXPECT_EQ(Grid->GetColumnsWidthToFit(), Natural);
}

// Sizing a fitted column by its title edge widens the grid by as much and leaves its neighbour
// alone; the widths shown become the columns' own, so the width that fits them is theirs.
TEST_F(LookupGridTest, SizingAFittedColumnWidensTheGridNotItsNeighbour) {
    Grid->SetListField(u"Id;Name");
    Grid->SetLookupOptions(TDBLookupGridKxOptions{dlgColLinesKx, dlgColumnResizeKx});
    Grid->SetShowTitles(true);
    Grid->SetAutoFitColWidths(true);
    Application()->ProcessMessages();
    const int First = Grid->IndicatorOffset();
    const int FirstWidth = Grid->ColWidthWithoutLine(First);
    const int SecondWidth = Grid->ColWidthWithoutLine(First + 1);
    const int Client = Grid->ClientWidth();
    const TRect R = Grid->CellRect(First, 0);
    const TPoint Edge{R.Right - 1, (R.Top + R.Bottom) / 2};
    HeadlessBackend().MouseDown(Grid->ClientToScreen(Edge));
    Application()->ProcessMessages();
    ASSERT_EQ(Grid->GridState(), gsColSizingKx);
    HeadlessBackend().MouseMove(Grid->ClientToScreen(TPoint{Edge.X + 15, Edge.Y}));
    Application()->ProcessMessages();
    HeadlessBackend().MouseUp(Grid->ClientToScreen(TPoint{Edge.X + 15, Edge.Y}));
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->ColWidthWithoutLine(First), FirstWidth + 15);
    EXPECT_EQ(Grid->ColWidthWithoutLine(First + 1), SecondWidth) << "the neighbour keeps its width";
    EXPECT_EQ(Grid->ClientWidth(), Client + 15);
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->InitWidth(), FirstWidth + 15);
    const int Line = Grid->Options().Contains(dgColLines) ? Grid->GridLineWidth() : 0;
    EXPECT_EQ(Grid->GetColumnsWidthToFit(), FirstWidth + 15 + SecondWidth + 2 * Line);
}

// Columns made anew under auto-fit (another list field, the list reopened) keep their own widths
// as the widths that fit them, not the shares of the grid they were given.
TEST_F(LookupGridTest, ColumnsRemadeUnderAutoFitKeepTheirOwnWidthsToFit) {
    Grid->SetListField(u"Id;Name");
    const int Natural = Grid->GetColumnsWidthToFit();
    Grid->SetListField(u"Name");
    Grid->SetWidth(Natural + 300);
    Grid->SetAutoFitColWidths(true);
    Application()->ProcessMessages();
    Grid->SetListField(u"Id;Name");
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->GetColumnsWidthToFit(), Natural) << "another list field";
    List->Close();
    List->Open();
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->GetColumnsWidthToFit(), Natural) << "the list reopened";
}

// On a plain dataset the scroll bar moves the list dataset by the records its buffer holds: a line
// brings one record into view, a page all but one; the thumb puts its position's record on top.
TEST_F(LookupGridTest, ScrollCommandsMoveAPlainListByItsBuffer) {
    auto* Plain = New<TArrayDataSet>(nullptr);
    TScopeExit FreePlain([Plain] { Plain->Free(); });
    Plain->FieldDefs().Add(u"Id", ftInteger);
    for (int I = 1; I <= 20; ++I) {
        Plain->AddRow({Variant(I)});
    }
    Plain->Open();
    TOwnedPtr<TDataSource> PlainSource(New<TDataSource>(nullptr));
    TDBLookupGridKx* G = New<TDBLookupGridKx>(nullptr);
    TScopeExit FreeGrid([G] { G->Free(); });
    G->SetParent(Form);
    G->SetBounds(0, 0, 200, 100);
    G->SetRowCount(5);
    G->SetKeyField(u"Id");
    G->SetListSource(PlainSource.get());
    // Inactive: nothing moves, nothing fails.
    G->HandleScrollCommand(1, scLineDown, 0, 0);
    PlainSource->SetDataSet(Plain);
    Application()->ProcessMessages();
    ASSERT_TRUE(G->ListActive());
    ASSERT_EQ(G->DataLink()->RecordCount(), 5);
    const struct {
        const char* What;
        TScrollCode Code;
        int Pos;
        int Current, Top;
    } Steps[] = {
        {"line down", scLineDown, 0, 6, 2},
        {"line up", scLineUp, 0, 1, 1},
        {"page down", scPageDown, 0, 9, 5},
        {"page up", scPageUp, 0, 1, 1},
        {"thumb track to 10", scTrack, 10, 15, 11},
        {"thumb track where it is", scTrack, 10, 15, 11},
        {"thumb position 1: a page up", scPosition, 1, 7, 7},
        {"thumb position 3: a page down", scPosition, 3, 15, 11},
        {"thumb position 0: first", scPosition, 0, 1, 1},
        {"thumb position 4: last", scPosition, 4, 20, 16},
        {"top", scTop, 0, 1, 1},
        {"bottom", scBottom, 0, 20, 16},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.What);
        G->SetSearchText(u"x");
        G->HandleScrollCommand(1, Step.Code, 0, Step.Pos);
        Application()->ProcessMessages();
        const int Current = Plain->FieldByName(u"Id")->AsInteger();
        EXPECT_EQ(Current, Step.Current);
        EXPECT_EQ(Current - G->DataLink()->ActiveRecord(), Step.Top);
        EXPECT_EQ(G->SearchText(), u"") << "scrolling ends the typed search";
    }
}

// Bound to a lookup field, the grid takes the list, key and result fields from it, reads the key
// from the record and writes the chosen key back.
TEST_F(LookupGridTest, LookupModeTakesItsListFromTheLookupField) {
    auto* Folk = New<TArrayDataSet>(nullptr);
    TScopeExit FreeFolk([Folk] { Folk->Free(); });
    Folk->FieldDefs().Add(u"CityID", ftInteger);
    Folk->AddRow({Variant(3)});
    auto* Key = New<TIntegerField>(Folk);
    Key->SetFieldName(u"CityID");
    Key->SetDataSet(Folk);
    auto* City = New<TStringField>(Folk);
    City->SetFieldName(u"City");
    City->SetFieldKind(fkLookup);
    City->SetLookupDataSet(List);
    City->SetKeyFields(u"CityID");
    City->SetLookupKeyFields(u"Id");
    City->SetLookupResultField(u"Name");
    City->SetDataSet(Folk);
    Folk->Open();
    TOwnedPtr<TDataSource> FolkSource(New<TDataSource>(nullptr));
    FolkSource->SetDataSet(Folk);
    TDBLookupGridKx* G = New<TDBLookupGridKx>(nullptr);
    TScopeExit FreeGrid([G] { G->Free(); });
    G->SetParent(Form);
    G->SetBoundDataSource(FolkSource.get());
    G->SetDataField(u"City");
    EXPECT_TRUE(G->LookupMode());
    EXPECT_EQ(G->ListSource(), nullptr);
    EXPECT_EQ(G->KeyField(), u"");
    EXPECT_TRUE(G->ListActive());
    EXPECT_EQ(G->KeyValue(), Variant(3));
    EXPECT_EQ(G->SelectedItem(), u"Beta");
    EXPECT_THROW(G->SetKeyField(u"Id"), EDatabaseError);
    G->SetFocus();
    Application()->ProcessMessages();
    HeadlessBackend().KeyStroke(VK_DOWN);
    Application()->ProcessMessages();
    EXPECT_EQ(Folk->FieldByName(u"CityID")->AsInteger(), 4);
    EXPECT_EQ(G->SelectedItem(), u"Gamma");
}

// Regression: a key chosen in the grid went into its data field through the field's own SetValue,
// which cuts a text to its size: "Theta" chosen stored "Thet" in a code of 4. A key the field would
// cut is refused with a beep: the field keeps its key, the record is not put in edit and the list
// goes back to the key kept.
TEST_F(LookupGridTest, AKeyItsDataFieldWouldCutIsRefused) {
    TMemTableKx* Chosen = MakeTable(u"Chosen");
    TScopeExit FreeChosen([Chosen] { Chosen->Free(); });
    AddString(Chosen, u"Code", 4, false);
    Chosen->Open();
    Chosen->Append();
    Chosen->FieldByName(u"Code")->SetAsString(u"Zeta");
    Chosen->Post();
    TOwnedPtr<TDataSource> ChosenSource(New<TDataSource>(nullptr));
    ChosenSource->SetDataSet(Chosen);
    Grid->SetKeyField(u"Name");
    Grid->SetBoundDataSource(ChosenSource.get());
    Grid->SetDataField(u"Code");
    ASSERT_EQ(Grid->SelectedItem(), u"Zeta");
    // The list goes on Zeta, Eta, Theta, Iota, in a code of 4.
    const struct {
        Word Key;
        const char16_t* Stored;
        bool Refused;
    } Steps[] = {{VK_DOWN, u"Eta", false},
                 {VK_DOWN, u"Eta", true},
                 {VK_UP, u"Zeta", false},
                 {VK_END, u"Iota", false},
                 {VK_UP, u"Iota", true}};
    for (const auto& S : Steps) {
        SCOPED_TRACE(Utf16ToUtf8(S.Stored) + (S.Refused ? " kept" : " chosen"));
        const int Beeps = HeadlessBackend().BeepCount();
        Key(S.Key);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, S.Refused ? 1 : 0);
        EXPECT_EQ(Utf16ToUtf8(Chosen->FieldByName(u"Code")->AsString()), Utf16ToUtf8(S.Stored));
        EXPECT_EQ(Chosen->State(), S.Refused ? dsBrowse : dsEdit);
        EXPECT_EQ(Utf16ToUtf8(Grid->SelectedItem()), Utf16ToUtf8(S.Stored));
        if (!S.Refused) {
            Chosen->Post();
        }
    }
    Grid->SetBoundDataSource(nullptr);
}

// A list dataset linked to the bound source makes a circle.
TEST_F(LookupGridTest, ACircularLinkIsRefused) {
    TOwnedPtr<TDataSource> Bound(New<TDataSource>(nullptr));
    Bound->SetDataSet(List);
    TMemTableKx* Detail = MakeTable(u"Detail");
    TScopeExit FreeDetail([Detail] { Detail->Free(); });
    AddInteger(Detail, u"Id");
    AddString(Detail, u"Name", 40, true);
    Detail->SetMasterSource(Bound.get());
    Detail->Open();
    TOwnedPtr<TDataSource> DetailSource(New<TDataSource>(nullptr));
    DetailSource->SetDataSet(Detail);
    Grid->SetListSource(DetailSource.get());
    Grid->SetDataField(u"Id");
    try {
        Grid->SetBoundDataSource(Bound.get());
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Circular datalinks are not allowed");
    }
    Grid->SetBoundDataSource(nullptr);
    Grid->SetListSource(Source);
}

} // namespace
} // namespace kx::test
