// DBGridKxFilterRowTest.cpp: the filter row under the titles (typing, storing, applying, leaving,
// clearing), its value list, and the title filter button with its drop-down form.
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/Themes.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <algorithm>
#include <vector>

namespace kx::test {
namespace {

constexpr int NameCol = 1;
constexpr int CodeCol = 2;

// The filter row shown over twenty rows; applications and reported errors are recorded. The value
// list of the Name column holds V1..V6 and an empty value, after the command rows.
class FilterRowFixture : public DBGridMouseFixture {
public:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        InitDbUtilsKxUnit(); // the parser's messages
        Grid->STFilter()->SetVisible(true);
        Grid->OnApplyFilter = TNotifyEvent([this](TObject*) {
            Applied.push_back(Column(CodeCol)->STFilter()->ExpressionStr() + u"|" +
                              Column(NameCol)->STFilter()->ExpressionStr());
        });
        Grid->OnFillSTFilterListValues = TDBGridKxFillSTFilterListValuesEvent(
            [this](TCustomDBGridKx*, TColumnKx* Col, TStrings* Items, bool& Processed) {
                Grid->DefaultFillSTFilterListCommandValues(Col, Items);
                for (const char16_t* V : {u"V1", u"V2", u"V3", u"V4", u"V5", u"V6", u""}) {
                    Items->Add(V);
                }
                Processed = !WithCommands;
                if (!WithCommands) {
                    for (int I = Items->Count() - 1; I >= 0; --I) {
                        if (Items->Objects(I) != nullptr) {
                            Items->Delete(I);
                        }
                    }
                }
            });
        Application()->OnException = [this](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        ExecuteGridSimpleFilterDialog = nullptr;
        TitleFilterFormProc = nullptr;
        DBGridMouseFixture::TearDown();
    }
    void StartEdit(int DataCol) {
        Grid->StartFilterEdit(DataCol);
        Application()->ProcessMessages();
    }
    void Type(const String& Text) {
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }
    void Stroke(Word Key, bool Ctrl = false) {
        HeadlessBackend().KeyStroke(Key, false, Ctrl);
        Application()->ProcessMessages();
    }
    TInplaceFilterEditKx* Edit() { return Grid->FilterEdit(); }
    TSTColumnFilterKx* Filter(int DataCol) { return Column(DataCol)->STFilter(); }
    TPopupListboxKx* OpenList() {
        Edit()->DropDown();
        Application()->ProcessMessages();
        return Edit()->PopupListbox();
    }
    int RowOf(const String& Text) { return Edit()->Items()->IndexOf(Text); }
    TPoint ListRow(TPopupListboxKx* List, int Row) {
        const TRect R = List->CalcCellRect(0, Row);
        return List->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }

    bool WithCommands = true;
    std::vector<String> Applied;
    std::vector<String> Errors;
};

// ---- typing, storing, applying

TEST_F(FilterRowFixture, TypedTextIsStoredAtOnceAndAppliedOnlyOnEnter) {
    StartEdit(CodeCol);
    ASSERT_TRUE(Edit()->Visible());
    Type(u">5");
    EXPECT_EQ(Filter(CodeCol)->ExpressionStr(), u">5");
    EXPECT_EQ(Filter(CodeCol)->Expression().Operator1, foGreaterThan);
    EXPECT_TRUE(Applied.empty());
    Stroke(VK_RETURN);
    EXPECT_EQ(Applied, std::vector<String>{u">5|"});
    EXPECT_TRUE(Errors.empty());
}

// With FilterOnKeyPress every change applies, Enter no longer does.
TEST_F(FilterRowFixture, FilterOnKeyPressAppliesEachChange) {
    Filter(CodeCol)->SetFilterOnKeyPress(true);
    StartEdit(CodeCol);
    Type(u"5");
    Type(u"0");
    EXPECT_EQ(Applied, (std::vector<String>{u"5|", u"50|"}));
    Stroke(VK_RETURN);
    EXPECT_EQ(Applied.size(), 2u);
}

// The parse error used to come from every change: typing «>» on the way to «>5» put up an error
// box. Now a half-typed text is kept silently; applying it reports the error.
TEST_F(FilterRowFixture, HalfTypedTextShowsNoErrorUntilApplied) {
    Filter(CodeCol)->SetExpressionStr(u"<3");
    StartEdit(CodeCol);
    Type(u">");
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Filter(CodeCol)->ExpressionStr(), u"<3");
    EXPECT_EQ(Filter(CodeCol)->Expression().Operator1, foLessThan);
    Stroke(VK_RETURN);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], u"Пропущено выражение после оператора: >");
    EXPECT_TRUE(Applied.empty());
}

TEST_F(FilterRowFixture, TextThatNeverParsedIsTakenBackWhenTheEditorHides) {
    Filter(CodeCol)->SetExpressionStr(u">1");
    StartEdit(CodeCol);
    Type(u"=(");
    EXPECT_EQ(Edit()->Text(), u"=(");
    Grid->StopFilterEdit();
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_EQ(Edit()->Text(), u">1");
    EXPECT_EQ(Filter(CodeCol)->ExpressionStr(), u">1");
    EXPECT_TRUE(Errors.empty());
}

// Loading a column's text into the editor used to fire its change, which stored the previous
// column's text into the new column; and a column without a list source kept the old text.
TEST_F(FilterRowFixture, EachColumnShowsAndKeepsItsOwnText) {
    Filter(NameCol)->SetExpressionStr(u"a");
    Filter(CodeCol)->SetExpressionStr(u">5");
    const struct {
        int Col;
        const char16_t* Shown;
    } Steps[] = {{NameCol, u"a"}, {CodeCol, u">5"}, {0, u""}, {NameCol, u"a"}};
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Col);
        StartEdit(Step.Col);
        EXPECT_EQ(Edit()->Column(), Column(Step.Col));
        EXPECT_EQ(Edit()->Text(), Step.Shown);
    }
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"a");
    EXPECT_EQ(Filter(CodeCol)->ExpressionStr(), u">5");
    EXPECT_EQ(Filter(0)->ExpressionStr(), u"");
    EXPECT_TRUE(Applied.empty());
}

TEST_F(FilterRowFixture, ClearFilterEmptiesEveryFilterWithoutApplying) {
    Filter(NameCol)->SetExpressionStr(u"a");
    Filter(CodeCol)->SetExpressionStr(u">5");
    StartEdit(CodeCol);
    Grid->ClearFilter();
    EXPECT_FALSE(Grid->FilterEditMode());
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        EXPECT_EQ(Filter(I)->ExpressionStr(), u"") << I;
        EXPECT_EQ(Filter(I)->Expression().Operator1, foNon) << I;
    }
    EXPECT_TRUE(Applied.empty());
}

// While the filter row is edited the cell editor stays away; leaving gives it back.
TEST_F(FilterRowFixture, FilterEditModeKeepsTheCellEditorAway) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgAlwaysShowEditor});
    Application()->ProcessMessages();
    ASSERT_TRUE(EditorShown());
    Grid->InplaceEditor()->SetFocus();
    Application()->ProcessMessages();
    Grid->SetFilterEditMode(true);
    Application()->ProcessMessages();
    EXPECT_EQ(GetFocus(), Edit()->Handle());
    EXPECT_EQ(Grid->FilterCol(), Grid->SelectedIndex());
    EXPECT_FALSE(Grid->EditorModeAllowed());
    EXPECT_FALSE(EditorShown());
    Grid->SetFilterEditMode(false);
    EXPECT_TRUE(Grid->EditorModeAllowed());
    EXPECT_TRUE(EditorShown());
}

// Showing the cell editor ends the filter row's editing first.
TEST_F(FilterRowFixture, ShowingTheCellEditorEndsFilterEditing) {
    StartEdit(CodeCol);
    ASSERT_TRUE(Grid->FilterEditMode());
    Grid->ShowCellEditor();
    Application()->ProcessMessages();
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_FALSE(Edit()->Visible());
    EXPECT_TRUE(EditorShown());
}

// A failing application reaches the caller after the grid has put its editor and scroll back; the
// column's filter is the one in force again (none here), while the editor keeps the refused text.
TEST_F(FilterRowFixture, FailingApplicationLeavesTheGridRestored) {
    Grid->OnApplyFilter = TNotifyEvent([](TObject*) { throw Exception(u"refused"); });
    StartEdit(CodeCol);
    Type(u">5");
    const Int64 Scroll = Grid->GetHorzScrollPos();
    EXPECT_THROW(Grid->ApplyFilter(), Exception);
    EXPECT_EQ(Grid->GetHorzScrollPos(), Scroll);
    EXPECT_TRUE(Grid->FilterEditMode());
    EXPECT_TRUE(Edit()->Visible());
    EXPECT_EQ(Edit()->Text(), u">5");
    EXPECT_EQ(Filter(CodeCol)->ExpressionStr(), u"");
}

// The editor freed from outside leaves the grid without it; the next edit makes a new one.
TEST_F(FilterRowFixture, FreedEditorIsMadeAgain) {
    StartEdit(CodeCol);
    Edit()->Free();
    EXPECT_EQ(Grid->FilterEdit(), nullptr);
    EXPECT_FALSE(Grid->FilterEditMode());
    StartEdit(NameCol);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_TRUE(Edit()->Visible());
    EXPECT_EQ(Edit()->Column(), Column(NameCol));
}

// Hiding the filter row ends its editing; a half-typed text goes back.
TEST_F(FilterRowFixture, HidingTheFilterRowEndsEditing) {
    StartEdit(CodeCol);
    Type(u"=(");
    Grid->STFilter()->SetVisible(false);
    Application()->ProcessMessages();
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_FALSE(Edit()->Visible());
    EXPECT_EQ(Edit()->Text(), u"");
    EXPECT_EQ(Grid->FilterRowCount(), 0);
}

// Assigning the grid's filter settings copies what they share.
TEST_F(FilterRowFixture, AssigningTheFilterSettingsCopiesThem) {
    TTestDBGridKx* Other = NewGrid();
    Other->STFilter()->SetVisible(false);
    Other->STFilter()->SetLocal(true);
    StartEdit(CodeCol);
    Grid->SetSTFilter(Other->STFilter());
    EXPECT_FALSE(Grid->STFilter()->Visible());
    EXPECT_TRUE(Grid->STFilter()->Local());
    EXPECT_TRUE(Grid->STFilter()->InstantApply());
    EXPECT_FALSE(Grid->FilterEditMode());
}

// The window's button handlers start filter editing through StartFilterEditingAt.
TEST_F(FilterRowFixture, PressOnAFilterCellStartsEditingThere) {
    const int FilterRow = Grid->TopDataOffset() - 1;
    const struct {
        int GridCol, GridRow;
        bool Starts;
        const char* What;
    } Cases[] = {
        {CodeCol + 1, FilterRow, true, "the Code filter cell"},
        {0, FilterRow, false, "the indicator"},
        {CodeCol + 1, 0, false, "a title"},
        {CodeCol + 1, FilterRow + 1, false, "a data cell"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->StopFilterEdit();
        const TPoint P = At(Case.GridCol, Case.GridRow);
        EXPECT_EQ(Grid->StartFilterEditingAt(P.X, P.Y), Case.Starts);
        EXPECT_EQ(Grid->FilterEditMode(), Case.Starts);
    }
}

// A press on a filter cell gave its editor the current record's value of the column (Code on
// record 5 showed '50', and a typed 1 made the filter '150'; a filter's own text was emptied): the
// grid forwarded the press that showed the editor to it as if a second one, a double click. The
// press now starts from the column's filter text, as the program's start does.
TEST_F(FilterRowFixture, APressOnAFilterCellStartsWithTheColumnsFilterText) {
    const struct {
        const char16_t* Filter; // the Code column's filter before the press
        const char* What;
    } Cases[] = {
        {u"", "no filter"},
        {u">30", "a filter"},
    };
    Table->Locate(u"Id", 5, {});
    Application()->ProcessMessages();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->StopFilterEdit();
        Grid->SetFocus();
        Filter(CodeCol)->SetExpressionStr(Case.Filter);
        Settle();
        Click(At(CodeCol + Grid->IndicatorOffset(), Grid->TopDataOffset() - 1));
        Settle();
        ASSERT_TRUE(Grid->FilterEditMode());
        ASSERT_EQ(Edit()->Column(), Column(CodeCol));
        EXPECT_EQ(Edit()->Text(), Case.Filter);
        if (*Case.Filter == 0) {
            Type(u"1");
            EXPECT_EQ(Filter(CodeCol)->ExpressionStr(), u"1");
        }
        EXPECT_EQ(CurrentId(), 5);
    }
    // A double click still takes the record's value into an empty filter cell.
    Grid->StopFilterEdit();
    Grid->SetFocus();
    Filter(CodeCol)->SetExpressionStr(u"");
    Settle();
    const TPoint Cell = At(CodeCol + Grid->IndicatorOffset(), Grid->TopDataOffset() - 1);
    Click(Cell);
    Click(Cell);
    EXPECT_EQ(Edit()->Text(), u"50");
}

// ---- the value list

// The command rows: sorting only with auto sort marking on a title button, applying only while
// changes are not applied at once.
TEST_F(FilterRowFixture, CommandRowsFollowTheSettings) {
    const struct {
        bool AutoSort, InstantApply;
        std::vector<String> Rows;
    } Cases[] = {
        {false, false, {u"(Очистить фильтр)", u"(Применить фильтр)", u"(Условие...)", u"(Все)", u"(Не пустые)"}},
        {false, true, {u"(Очистить фильтр)", u"(Условие...)", u"(Все)", u"(Не пустые)"}},
        {true,
         false,
         {u"(Сортировка по возрастанию)", u"(Сортировка по убыванию)", u"-", u"(Очистить фильтр)",
          u"(Применить фильтр)", u"(Условие...)", u"(Все)", u"(Не пустые)"}},
    };
    Column(NameCol)->Title()->SetTitleButton(true);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Rows.size());
        TDBGridKxOptions Kx = Grid->OptionsKx();
        Case.AutoSort ? Kx.Include(dghAutoSortMarking) : Kx.Exclude(dghAutoSortMarking);
        Grid->SetOptionsKx(Kx);
        Grid->STFilter()->SetInstantApply(Case.InstantApply);
        TOwnedPtr<TStringList> Items(New<TStringList>());
        Grid->DefaultFillSTFilterListCommandValues(Column(NameCol), Items.get());
        std::vector<String> Rows;
        for (int I = 0; I < Items->Count(); ++I) {
            Rows.push_back(Items->Strings(I));
            EXPECT_NE(Items->Objects(I), nullptr);
        }
        EXPECT_EQ(Rows, Case.Rows);
    }
}

// The empty value reads "(Пустые)"; its row still means the empty value.
TEST_F(FilterRowFixture, ListShowsTheValuesWithTheirCurrentTicks) {
    Filter(NameCol)->SetMultiValues(true);
    Filter(NameCol)->SetExpressionStr(u"in ('V2','V4')");
    StartEdit(NameCol);
    TPopupListboxKx* List = OpenList();
    ASSERT_NE(List, nullptr);
    ASSERT_TRUE(Edit()->ListVisible());
    EXPECT_TRUE(List->UseItemObjects());
    const std::vector<bool>& Ticks = Filter(NameCol)->ListValuesCheckingState();
    ASSERT_EQ(Ticks.size(), static_cast<std::size_t>(Edit()->Items()->Count()));
    for (int I = 0; I < Edit()->Items()->Count(); ++I) {
        const String V = Edit()->Items()->Strings(I);
        EXPECT_EQ(Ticks[I], V == u"V2" || V == u"V4") << I;
    }
    String Shown;
    List->ItemDisplayText(RowOf(u""), Shown);
    EXPECT_EQ(Shown, u"(Пустые)");
}

// Without a handler the list takes the table's distinct values through the center, the current
// filter's values ticked.
TEST_F(FilterRowFixture, ListTakesTheTablesValuesThroughTheCenter) {
    Grid->OnFillSTFilterListValues = TDBGridKxFillSTFilterListValuesEvent();
    Filter(NameCol)->SetMultiValues(true);
    Filter(NameCol)->SetExpressionStr(u"='Bob'");
    StartEdit(NameCol);
    OpenList();
    ASSERT_GE(RowOf(u"(Очистить фильтр)"), 0);
    for (const char16_t* Name : {u"Ann", u"Bob", u"Cid", u"N20"}) {
        EXPECT_GE(RowOf(Name), 0) << String(Name).size();
    }
    const std::vector<bool>& Ticks = Filter(NameCol)->ListValuesCheckingState();
    EXPECT_TRUE(Ticks[RowOf(u"Bob")]);
    EXPECT_FALSE(Ticks[RowOf(u"Ann")]);
}

// With InstantApply the filter-row list has no command rows at all, so no "(Применить фильтр)";
// a click on a value ticks it and applies the filter at once, and the list stays open.
TEST_F(FilterRowFixture, InstantApplyTicksAndAppliesAtOnce) {
    Grid->STFilter()->SetInstantApply(true);
    Filter(NameCol)->SetMultiValues(true);
    WithCommands = false;
    StartEdit(NameCol);
    TPopupListboxKx* List = OpenList();
    EXPECT_EQ(RowOf(u"(Применить фильтр)"), -1);
    const TPoint P = ListRow(List, RowOf(u"V3"));
    InputMouseMove(P);
    InputMouseButton(mbLeft, true, P);
    InputMouseButton(mbLeft, false, P);
    Application()->ProcessMessages();
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"='V3'");
    EXPECT_EQ(Edit()->Text(), u"='V3'");
    EXPECT_EQ(Applied, std::vector<String>{u"|='V3'"});
    EXPECT_TRUE(Edit()->ListVisible());
}

// A press on an unticked row dragged over five rows gives all five a tick.
TEST_F(FilterRowFixture, DragOverFiveRowsTicksThemAll) {
    Filter(NameCol)->SetMultiValues(true);
    Filter(NameCol)->SetExpressionStr(u"='V1'");
    StartEdit(NameCol);
    TPopupListboxKx* List = OpenList();
    List->SetRowCount(Edit()->Items()->Count());
    const int From = RowOf(u"V2");
    InputMouseMove(ListRow(List, From));
    InputMouseButton(mbLeft, true, ListRow(List, From));
    Application()->ProcessMessages();
    for (int Row = From + 1; Row <= From + 4; ++Row) {
        InputMouseMove(ListRow(List, Row));
        Application()->ProcessMessages();
    }
    InputMouseButton(mbLeft, false, ListRow(List, From + 4));
    Application()->ProcessMessages();
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"in ('V1','V2','V3','V4','V5','V6')");
    EXPECT_EQ(Filter(NameCol)->PopupListboxDownIndex(), -1);
    EXPECT_FALSE(Filter(NameCol)->InFilterListBox());
    EXPECT_TRUE(Edit()->ListVisible());
    EXPECT_TRUE(Applied.empty());
}

// Enter picks one value and nothing else; Ctrl+Space adds the row's value or takes it away.
TEST_F(FilterRowFixture, EnterSelectsOneValueCtrlSpaceToggles) {
    Filter(NameCol)->SetMultiValues(true);
    Filter(NameCol)->SetExpressionStr(u"in ('V1','V2')");
    StartEdit(NameCol);
    TPopupListboxKx* List = OpenList();
    List->SetItemIndex(RowOf(u"V3"));
    Stroke(VK_SPACE, true);
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"in ('V1','V2','V3')");
    EXPECT_TRUE(Edit()->ListVisible());
    Stroke(VK_SPACE, true);
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"in ('V1','V2')");
    List->SetItemIndex(RowOf(u"V5"));
    Stroke(VK_RETURN);
    EXPECT_FALSE(Edit()->ListVisible());
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"='V5'");
    EXPECT_EQ(Edit()->Text(), u"='V5'");
    EXPECT_TRUE(Applied.empty());
    EXPECT_TRUE(Errors.empty());
}

// The special rows set the column's filter; each applies only as the settings ask.
TEST_F(FilterRowFixture, SpecialRowsSetTheirFilters) {
    const struct {
        const char16_t* Row;
        const char16_t* Expression;
    } Cases[] = {{u"(Все)", u""}, {u"(Не пустые)", u"<>Null"}};
    Filter(NameCol)->SetMultiValues(true);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(String(Case.Row).size());
        Filter(NameCol)->SetExpressionStr(u"='V1'");
        StartEdit(NameCol);
        TPopupListboxKx* List = OpenList();
        List->SetItemIndex(RowOf(Case.Row));
        Stroke(VK_RETURN);
        EXPECT_EQ(Filter(NameCol)->ExpressionStr(), Case.Expression);
    }
    // No list offers "empties"; its row object sets «=Null» all the same.
    StartEdit(NameCol);
    TPopupListboxKx* List = OpenList();
    FilterPopupSpecItemKx(ptFilterSpecItemEmpties)->Execute(List, 0, TPoint{-1, -1}, TShiftState());
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"=Null");
    EXPECT_TRUE(Applied.empty());
    // Clearing applies the emptied filter.
    List = OpenList();
    List->SetItemIndex(RowOf(u"(Очистить фильтр)"));
    Stroke(VK_RETURN);
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"");
    EXPECT_EQ(Applied, std::vector<String>{u"|"});
}

TEST_F(FilterRowFixture, SortRowsSetTheTitleMarker) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghAutoSortMarking});
    Column(NameCol)->Title()->SetTitleButton(true);
    int Sorted = 0;
    Grid->OnSortMarkingChanged = TNotifyEvent([&Sorted](TObject*) { ++Sorted; });
    Filter(NameCol)->SetMultiValues(true);
    for (TSortMarkerKx Marker : {smDownKx, smUpKx}) {
        StartEdit(NameCol);
        TPopupListboxKx* List = OpenList();
        List->SetItemIndex(RowOf(Marker == smUpKx ? u"(Сортировка по возрастанию)" : u"(Сортировка по убыванию)"));
        Stroke(VK_RETURN);
        EXPECT_EQ(Column(NameCol)->Title()->SortMarker(), Marker);
    }
    EXPECT_EQ(Sorted, 2);
}

// Unassigned, the condition dialog does nothing; assigned, it runs for the column and, with OK and
// InstantApply, the filter is applied.
TEST_F(FilterRowFixture, ConditionRowRunsTheDialogSeam) {
    Filter(NameCol)->SetMultiValues(true);
    StartEdit(NameCol);
    Type(u"V1");
    TPopupListboxKx* List = OpenList();
    FilterPopupSpecItemKx(ptFilterSpecItemDialog)->Execute(List, 0, TPoint{-1, -1}, TShiftState());
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"V1");
    EXPECT_TRUE(Applied.empty());
    static TColumnKx* Asked = nullptr;
    ExecuteGridSimpleFilterDialog = [](TColumnKx* Column) {
        Asked = Column;
        Column->STFilter()->SetExpressionStr(u"V2");
        return true;
    };
    Grid->STFilter()->SetInstantApply(true);
    FilterPopupSpecItemKx(ptFilterSpecItemDialog)->Execute(List, 0, TPoint{-1, -1}, TShiftState());
    EXPECT_EQ(Asked, Column(NameCol));
    EXPECT_EQ(Applied, std::vector<String>{u"|V2"});
}

// Stepping with the arrows goes over the command rows to the values only.
TEST_F(FilterRowFixture, ValueSteppingSkipsCommandRows) {
    Filter(NameCol)->SetMultiValues(true);
    StartEdit(NameCol);
    Edit()->SelectNextValue(false);
    EXPECT_EQ(Edit()->Text(), u"V1");
    Edit()->SelectNextValue(false);
    EXPECT_EQ(Edit()->Text(), u"V2");
    Edit()->SelectNextValue(true);
    Edit()->SelectNextValue(true);
    EXPECT_EQ(Edit()->Text(), u"V1");
    // Without command rows the first row is a value, and stepping back reaches it.
    WithCommands = false;
    StartEdit(CodeCol);
    Edit()->SelectNextValue(false);
    Edit()->SelectNextValue(false);
    EXPECT_EQ(Edit()->ItemIndex(), 1);
    Edit()->SelectNextValue(true);
    EXPECT_EQ(Edit()->ItemIndex(), 0);
    EXPECT_EQ(Edit()->Text(), u"V1");
    Edit()->SelectNextValue(true);
    EXPECT_EQ(Edit()->ItemIndex(), 0);
}

// Records whether a filter counted as inside its list while the grid rebuilt its layout.
class TLayoutWatchGridKx : public TTestDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TLayoutWatchGridKx>(u"TLayoutWatchGridKx", &TTestDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void RebuildLayout() override {
        if (Watched != nullptr) {
            Seen.push_back(Watched->InFilterListBox());
        }
        TTestDBGridKx::RebuildLayout();
    }
    TSTColumnFilterKx* Watched = nullptr;
    std::vector<bool> Seen;
};

// A deferred layout marked by its first parameter (a grid's DeferredLayoutMessageParam) has the
// filter being edited count as inside its list for the layout's length; an unmarked one does not.
TEST_F(FilterRowFixture, AMarkedDeferredLayoutCountsTheEditedFilterAsInsideItsList) {
    auto* G = New<TLayoutWatchGridKx>(nullptr);
    G->SetParent(Form);
    G->SetBounds(0, 0, 360, 240);
    Grids.push_back(G);
    Bind(G);
    G->STFilter()->SetVisible(true);
    G->SetFocus();
    G->StartFilterEdit(CodeCol);
    Application()->ProcessMessages();
    ASSERT_TRUE(G->FilterEditMode());
    G->Watched = G->Columns()->GetColumn(CodeCol)->STFilter();
    for (const WPARAM Mark : {WPARAM(0), WPARAM(1)}) {
        PostMessage(G->Handle(), WM_DEFERRED_LAYOUT_KX, Mark, 0);
        Application()->ProcessMessages();
    }
    EXPECT_EQ(G->Seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(G->Watched->InFilterListBox()) << "only for the layout's length";
}

// ---- the title filter button

class TitleFilterFixture : public FilterRowFixture {
public:
    void SetUp() override {
        FilterRowFixture::SetUp();
        Grid->STFilter()->SetLocation(stflInTitleFilterKx);
        Application()->ProcessMessages();
    }
};

struct TitleButtonCase {
    bool Flat, Fixed3D;
    int CellWidth;
    const char* What;
};

// The button is the right end of the cell: the flat edit-button width (one more without styles)
// or a scroll bar's width, inside the 3-D frame, at most half the cell, as high as the editor's
// button and centred.
TEST_F(TitleFilterFixture, ButtonHitTestByLook) {
    const TitleButtonCase Cases[] = {
        {false, false, 120, "raised, no frame"}, {false, true, 120, "raised, framed"},
        {true, false, 120, "flat, no frame"},    {true, true, 120, "flat, framed"},
        {false, true, 20, "narrow cell"},        {true, false, 8, "very narrow cell"},
    };
    for (const TitleButtonCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->SetFlat(Case.Flat);
        TDBGridKxOptions Kx = Grid->OptionsKx();
        Case.Fixed3D ? Kx.Include(dghFixed3D) : Kx.Exclude(dghFixed3D);
        Grid->SetOptionsKx(Kx);
        const TRect Cell{10, 0, 10 + Case.CellWidth, 40};
        const int Inset = Case.Fixed3D ? 1 : 0;
        int Width = Case.Flat ? DefaultEditButtonWidth() + (IsStyleServicesEnabled() ? 0 : 1) : 17;
        Width = std::min(Width, (Case.CellWidth - 2 * Inset) / 2);
        const int Height = std::min(Grid->InplaceEditorButtonHeight(), 40 - 2 * Inset);
        const int Top = Inset + (40 - 2 * Inset - Height) / 2;
        TRect Button;
        EXPECT_TRUE(Grid->PointInTitleFilterButton(TPoint{Cell.Right - Inset - 1, Top}, Cell, Button));
        EXPECT_EQ(Button, (TRect{Cell.Right - Inset - Width, Top, Cell.Right - Inset, Top + Height}));
        EXPECT_FALSE(Grid->PointInTitleFilterButton(TPoint{Cell.Right - Inset - Width - 1, Top}, Cell, Button));
        EXPECT_FALSE(Grid->PointInTitleFilterButton(TPoint{Cell.Right - Inset - 1, Top + Height}, Cell, Button));
    }
}

TEST_F(TitleFilterFixture, HitTestOnlyOnDataTitlesWithAVisibleFilter) {
    const TRect R = Grid->CalcCellRect(NameCol + 1, 0);
    TRect Button;
    TRect Cell;
    TColumnKx* Col = nullptr;
    Grid->PointInTitleFilterButton(TPoint{}, R, Button);
    const TPoint OnButton{Button.Left + 1, Button.Top + 1};
    EXPECT_EQ(Grid->HitTestTitleFilterButton(TGridCoord{NameCol + 1, 0}, OnButton, Button, Col, Cell), 8);
    EXPECT_EQ(Col, Column(NameCol));
    EXPECT_EQ(Cell, R);
    EXPECT_EQ(
        Grid->HitTestTitleFilterButton(TGridCoord{NameCol + 1, 0}, TPoint{R.Left + 1, R.Top + 1}, Button, Col, Cell),
        0);
    EXPECT_EQ(Grid->HitTestTitleFilterButton(TGridCoord{0, 0}, OnButton, Button, Col, Cell), 0);
    Filter(NameCol)->SetVisible(false);
    EXPECT_EQ(Grid->HitTestTitleFilterButton(TGridCoord{NameCol + 1, 0}, OnButton, Button, Col, Cell), 0);
    Filter(NameCol)->SetVisible(true);
    Grid->STFilter()->SetLocation(stflUnderTitleFilterKx);
    EXPECT_EQ(Grid->HitTestTitleFilterButton(TGridCoord{NameCol + 1, 0}, OnButton, Button, Col, Cell), 0);
}

// A stand-in for the title filter form: it records its showing and hands back its close callback.
class TRecordingTitleFilterForm : public TForm, public IDropDownFormKx, public ITitleFilterFormKx {
public:
    bool Execute(TControl*, TControl*, TDropDownAlign, TDynVarsKx*) override { return false; }
    bool GetReadOnly() override { return ReadOnlyFlag; }
    void ExecuteNomodal(const TRect& RelativePosRect, TControl*, TDropDownAlign, TDynVarsKx* DynParams,
                        TDropDownFormSysParams* SysParams, const TDropDownFormCallbackProcKx& CallbackProc) override {
        ++Shown;
        Under = RelativePosRect;
        Dyn = DynParams;
        Sys = SysParams;
        Callback = CallbackProc;
    }
    void Close() override {}
    void SetReadOnly(bool Value) override { ReadOnlyFlag = Value; }
    void SetColumn(TColumnKx* Value) override { FormColumn = Value; }
    TStrings* BaseList() override { return List.get(); }
    void InitDataForBaseList() override {
        for (int I = 0; I < List->Count(); ++I) {
            if (List->Objects(I) == nullptr) {
                List->SetObjects(I, FilterPopupDataItemKx());
            }
        }
        Ticks.assign(List->Count(), false);
    }
    std::vector<bool>& ListValuesCheckingState() override { return Ticks; }
    void CloseWith(bool Accept) { Callback(this, Accept, Dyn, Sys); }

    TOwnedPtr<TStringList> List{New<TStringList>()};
    std::vector<bool> Ticks;
    TColumnKx* FormColumn = nullptr;
    bool ReadOnlyFlag = true;
    int Shown = 0;
    TRect Under;
    TDynVarsKx* Dyn = nullptr;
    TDropDownFormSysParams* Sys = nullptr;
    TDropDownFormCallbackProcKx Callback;
};

TRecordingTitleFilterForm* TheTitleForm = nullptr;

// Without a form procedure the button does nothing.
TEST_F(TitleFilterFixture, NoFormProcedureNoDropDown) {
    Grid->ShowTitleFilterDropDown(Column(NameCol));
    EXPECT_FALSE(Grid->InTitleFilterListboxVisible());
    EXPECT_EQ(Grid->STFilter()->TitleFilterListColumn(), nullptr);
}

// The click that closes the form leaves WM_USER for the grid and that column queued: the drop-down
// it would start again is refused until the message has gone.
TEST_F(TitleFilterFixture, ClosingClickDoesNotReopenTheForm) {
    TOwnedPtr<TRecordingTitleFilterForm> Form(New<TRecordingTitleFilterForm>(nullptr));
    TheTitleForm = Form.get();
    TitleFilterFormProc = []() -> TCustomForm* { return TheTitleForm; };
    Filter(NameCol)->SetExpressionStr(u"='V2'");
    Grid->ShowTitleFilterDropDown(Column(NameCol));
    ASSERT_EQ(Form->Shown, 1);
    const TRect Title = Grid->CalcCellRect(NameCol + 1, 0);
    const TPoint TopLeft = Grid->ClientToScreen(Title.TopLeft());
    EXPECT_EQ(Form->Under, (TRect{TopLeft.X, TopLeft.Y, TopLeft.X + Title.Width(), TopLeft.Y + Title.Height()}));
    EXPECT_FALSE(Form->ReadOnlyFlag);
    EXPECT_EQ(Form->FormColumn, Column(NameCol));
    EXPECT_EQ(Grid->STFilter()->TitleFilterListColumn(), Column(NameCol));
    EXPECT_EQ(Grid->InTitleFilterListbox(), Form.get());
    ASSERT_GE(Form->List->IndexOf(u"V2"), 0);
    EXPECT_TRUE(Form->Ticks[Form->List->IndexOf(u"V2")]);
    Form->CloseWith(false);
    EXPECT_FALSE(Grid->InTitleFilterListboxVisible());
    EXPECT_EQ(Grid->InTitleFilterListbox(), nullptr);
    Grid->ShowTitleFilterDropDown(Column(NameCol));
    EXPECT_EQ(Form->Shown, 1) << "reopened by the closing click";
    Grid->ShowTitleFilterDropDown(Column(CodeCol));
    EXPECT_EQ(Form->Shown, 2) << "another column is not guarded";
    Form->CloseWith(false);
    Application()->ProcessMessages();
    Grid->ShowTitleFilterDropDown(Column(NameCol));
    EXPECT_EQ(Form->Shown, 3);
    // OK builds the filter from the form's ticks and applies it.
    Form->Ticks.assign(Form->List->Count(), false);
    Form->Ticks[Form->List->IndexOf(u"V4")] = true;
    Form->Ticks[Form->List->IndexOf(u"V5")] = true;
    Form->CloseWith(true);
    EXPECT_EQ(Filter(NameCol)->ExpressionStr(), u"in ('V4','V5')");
    EXPECT_EQ(Applied, std::vector<String>{u"|in ('V4','V5')"});
    TheTitleForm = nullptr;
}

// A title filter form freed while shown leaves no reference in the grid.
TEST_F(TitleFilterFixture, FreedFormLeavesNoReference) {
    auto* Form = New<TRecordingTitleFilterForm>(nullptr);
    TheTitleForm = Form;
    TitleFilterFormProc = []() -> TCustomForm* { return TheTitleForm; };
    Grid->ShowTitleFilterDropDown(Column(NameCol));
    ASSERT_EQ(Grid->InTitleFilterListbox(), Form);
    // What the form would have handed back through its callback is freed here instead.
    TDynVarsKx* Dyn = Form->Dyn;
    TDropDownFormSysParams* Sys = Form->Sys;
    Form->Free();
    TheTitleForm = nullptr;
    EXPECT_EQ(Grid->InTitleFilterListbox(), nullptr);
    EXPECT_FALSE(Grid->InTitleFilterListboxVisible());
    Dyn->Free();
    Sys->Free();
}

// The grid's reference to the column of its open title form goes with that column.
TEST_F(TitleFilterFixture, FreedColumnLeavesNoReference) {
    TOwnedPtr<TRecordingTitleFilterForm> Form(New<TRecordingTitleFilterForm>(nullptr));
    TheTitleForm = Form.get();
    TitleFilterFormProc = []() -> TCustomForm* { return TheTitleForm; };
    Grid->ShowTitleFilterDropDown(Column(NameCol));
    ASSERT_EQ(Grid->InTitleFilterListboxColumn(), Column(NameCol));
    Column(NameCol)->Free();
    EXPECT_EQ(Grid->InTitleFilterListboxColumn(), nullptr);
    EXPECT_FALSE(Grid->InTitleFilterListboxVisible());
    Form->CloseWith(false);
    TheTitleForm = nullptr;
}

// A press on the button opens the form; a press while it is open opens no second one.
TEST_F(TitleFilterFixture, PressOnTheButtonDropsTheFormDown) {
    TOwnedPtr<TRecordingTitleFilterForm> Form(New<TRecordingTitleFilterForm>(nullptr));
    TheTitleForm = Form.get();
    TitleFilterFormProc = []() -> TCustomForm* { return TheTitleForm; };
    TRect Button;
    Grid->PointInTitleFilterButton(TPoint{}, Grid->CalcCellRect(NameCol + 1, 0), Button);
    const TPoint OnButton{Button.Left + 2, (Button.Top + Button.Bottom) / 2};
    Click(OnButton);
    EXPECT_EQ(Form->Shown, 1);
    EXPECT_EQ(Grid->InTitleFilterListboxColumn(), Column(NameCol));
    Settle();
    Click(OnButton);
    EXPECT_EQ(Form->Shown, 1);
    Form->CloseWith(false);
    TheTitleForm = nullptr;
}

TEST_F(FilterRowFixture, PressOnADataCellEndsFilterEditing) {
    StartEdit(CodeCol);
    ASSERT_TRUE(Grid->FilterEditMode());
    ClickAt(NameCol, 2);
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_FALSE(Edit()->Visible());
}

// Keys in an empty filter cell, whose caret is both at the start and at the end; the Name column's
// filter is hidden, so the steps pass over it; the row wraps once.
TEST_F(FilterRowFixture, KeysStepBetweenEditableFilterCells) {
    const struct {
        int From;
        Word Key;
        bool Shift, Ctrl;
        int To;
        const char* What;
    } Cases[] = {
        {0, VK_RIGHT, false, false, CodeCol, "right skips the hidden filter"},
        {CodeCol, VK_LEFT, false, false, 0, "left skips it back"},
        {0, VK_LEFT, false, false, 3, "left of the first wraps to the last"},
        {3, VK_RIGHT, false, false, 0, "right of the last wraps to the first"},
        {0, VK_TAB, false, false, CodeCol, "tab"},
        {CodeCol, VK_TAB, true, false, 0, "shift tab"},
        {0, VK_END, false, false, 3, "end"},
        {3, VK_HOME, false, false, 0, "home"},
        {CodeCol, VK_LEFT, false, true, 0, "ctrl left: the first"},
        {CodeCol, VK_RIGHT, false, true, 3, "ctrl right: the last"},
        {CodeCol, VK_UP, false, false, CodeCol, "up stays"},
    };
    Filter(NameCol)->SetVisible(false);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        StartEdit(Case.From);
        HeadlessBackend().KeyStroke(Case.Key, Case.Shift, Case.Ctrl);
        Application()->ProcessMessages();
        EXPECT_TRUE(Grid->FilterEditMode());
        EXPECT_EQ(Grid->FilterCol(), Case.To);
        EXPECT_EQ(Edit()->Column(), Column(Case.To));
    }
}

// Down leaves the filter row for the first record shown, in the filter's column.
TEST_F(FilterRowFixture, DownLeavesTheFilterRow) {
    Table->MoveBy(5);
    Application()->ProcessMessages();
    const int FirstShown = CurrentId() - Grid->DataLink()->ActiveRecord();
    StartEdit(CodeCol);
    Stroke(VK_DOWN);
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_EQ(Grid->SelectedIndex(), CodeCol);
    EXPECT_EQ(CurrentId(), FirstShown);
}

// A character typed at the grid while its filter row is edited goes to the filter editor only.
TEST_F(FilterRowFixture, CharacterAtTheGridGoesToTheFilterEditor) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghIncSearch});
    StartEdit(CodeCol);
    Grid->SetFocus();
    Application()->ProcessMessages();
    ASSERT_EQ(GetFocus(), Grid->Handle());
    Type(u"7");
    EXPECT_EQ(GetFocus(), Edit()->Handle());
    EXPECT_EQ(Edit()->Text(), u"7");
    EXPECT_EQ(Filter(CodeCol)->ExpressionStr(), u"7");
    EXPECT_FALSE(Grid->InplaceSearching());
}

// Under multi-level titles the button belongs to the column's own title at the bottom of the
// cell; the super-title above it has none.
TEST_F(TitleFilterFixture, MultiLevelTitleHasTheButtonInTheLeafOnly) {
    Column(NameCol)->Title()->SetCaption(u"Person|Name");
    Column(CodeCol)->Title()->SetCaption(u"Person|Code");
    Grid->SetUseMultiTitle(true);
    Application()->ProcessMessages();
    const TRect R = Grid->CalcCellRect(NameCol + 1, 0);
    const TDBGridMultiTitleNodeKx* Leaf = Grid->MultiTitleLeaf(Column(NameCol));
    ASSERT_NE(Leaf, nullptr);
    ASSERT_LT(Leaf->Height, R.Height());
    TRect Button;
    TRect Cell;
    TColumnKx* Col = nullptr;
    Grid->PointInTitleFilterButton(TPoint{}, TRect{R.Left, R.Bottom - Leaf->Height, R.Right, R.Bottom}, Button);
    const int X = Button.Left + 1;
    const int Y = (Button.Top + Button.Bottom) / 2;
    EXPECT_EQ(Grid->HitTestTitleFilterButton(TGridCoord{NameCol + 1, 0}, TPoint{X, Y}, Button, Col, Cell), 8);
    EXPECT_EQ(Cell.Top, R.Bottom - Leaf->Height);
    EXPECT_EQ(Grid->HitTestTitleFilterButton(TGridCoord{NameCol + 1, 0}, TPoint{X, R.Top + 1}, Button, Col, Cell), 0);
}

} // namespace
} // namespace kx::test
