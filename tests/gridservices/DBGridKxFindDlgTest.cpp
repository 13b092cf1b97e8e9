// Tests of the data grid's find dialog, driven by injected clicks and keys on a shown grid: the
// direction each press asks for, the column box, the options that reach the grid's LocateText, the
// tree-range row, and what a closed dataset or a miss leaves behind.
#include "gridservices/DBGridKxFindDlg.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "editors/DBCheckBoxKx.h"
#include "editors/DBComboBoxKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

struct TLocateCall {
    String FieldName;
    String Text;
    TLocateTextOptionsKx Options;
    TLocateTextDirectionKx Direction;
    TLocateTextMatchingKx Matching;
    TLocateTextTreeFindRangeKx Range;
};

// Records every LocateText the dialog asks for, then searches as the grid does.
class TSpyDBGridKx : public test::TTestDBGridKx {
public:
    bool LocateText(TCustomDBGridKx* AGrid, const String& FieldName, const String& Text, TLocateTextOptionsKx Options,
                    TLocateTextDirectionKx Direction, TLocateTextMatchingKx Matching,
                    TLocateTextTreeFindRangeKx TreeFindRange, Cardinal TimeOut,
                    const TCheckColumnValueAcceptEventKx& CheckValueEvent) override {
        Calls.push_back({FieldName, Text, Options, Direction, Matching, TreeFindRange});
        return test::TTestDBGridKx::LocateText(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange,
                                               TimeOut, CheckValueEvent);
    }
    std::vector<TLocateCall> Calls;
};

class FindDlgTest : public test::DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        InitDBGridKxFindDlgUnit();
        SetMessageBoxHook([this](const String&, const String&, UINT) {
            ++MessageBoxes;
            return 0;
        });
        Spy = New<TSpyDBGridKx>(nullptr);
        Spy->SetParent(Form);
        Spy->SetBounds(0, 0, 300, 200);
        Spy->SetOptionsKx(test::DefOptionsKx);
        Spy->SetDataSourceProp(Source);
        OpenWithRows();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        DoneDBGridKxFindDlgUnit();
        SetMessageBoxHook(nullptr);
        Spy->Free();
        DBGridFixture::TearDown();
    }
    // Opens the dialog modeless, as a grid's find shortcut would with the modal flag off.
    TDBGridKxFindDlg* Open(const String& Text) {
        Spy->SetFocus();
        Application()->ProcessMessages();
        ShowGridFindDialog(Spy, Text, String(), TColumnFieldsArrKx(), false);
        Application()->ProcessMessages();
        return DBGridKxFindDlg();
    }
    void ClickFind(bool Ctrl = false) {
        TButton* Button = DBGridKxFindDlg()->bFind();
        if (Ctrl) {
            HeadlessBackend().KeyDown(VK_CONTROL);
        }
        HeadlessBackend().ClickWindow(Button->Handle(), {Button->Width() / 2, Button->Height() / 2});
        if (Ctrl) {
            HeadlessBackend().KeyUp(VK_CONTROL);
        }
        Application()->ProcessMessages();
    }
    String CurrentName() { return Table->FieldByName(u"Name")->AsString(); }

    TSpyDBGridKx* Spy = nullptr;
    int MessageBoxes = 0;
};

// "Все" searches from the top the first time and downwards after a hit; Ctrl turns up into down
// and the other two into up; a change of the text starts from the top again.
TEST_F(FindDlgTest, EachPressAsksForTheDirectionOfTheBoxCtrlAndTheFirstTry) {
    Spy->SetSelectedIndex(1);
    TDBGridKxFindDlg* D = Open(u"b");
    struct {
        const char16_t* Direction;
        bool Ctrl;
        TLocateTextDirectionKx Expected;
        const char* What;
    } const Steps[] = {
        {u"Все", false, ltdAllKx, "first press of all starts at the top"},
        {u"Все", false, ltdDownKx, "after the hit it goes on downwards"},
        {u"Все", true, ltdUpKx, "Ctrl with all goes up"},
        {u"Вверх", false, ltdUpKx, "up"},
        {u"Вверх", true, ltdDownKx, "Ctrl with up goes down"},
        {u"Вниз", false, ltdDownKx, "down"},
        {u"Вниз", true, ltdUpKx, "Ctrl with down goes up"},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.What);
        if (D->cbFindDirection()->Text() != Step.Direction) {
            D->cbFindDirection()->SetText(Step.Direction);
        }
        Spy->Calls.clear();
        ClickFind(Step.Ctrl);
        ASSERT_EQ(Spy->Calls.size(), 1u);
        EXPECT_EQ(Spy->Calls[0].Direction, Step.Expected);
    }
}

// The grid itself moves: "Все" finds the first match from the top even below it, the next press
// goes on downwards; a new text starts from the top again, and a miss stays put and keeps it so.
TEST_F(FindDlgTest, AllSearchesFromTheTopThenDownAndANewTextStartsAgain) {
    Table->Append();
    Table->FieldByName(u"Name")->SetAsString(u"Nab");
    Table->Post();
    Table->Last();
    Spy->SetSelectedIndex(1);
    TDBGridKxFindDlg* D = Open(u"A");
    ASSERT_EQ(D->cbFindIn()->Text(), u"Name");
    const struct {
        const char16_t* Text;
        const char16_t* Lands;
        TLocateTextDirectionKx Direction;
    } Steps[] = {
        {u"A", u"Ann", ltdAllKx}, {u"A", u"Nab", ltdDownKx}, {u"zz", u"Nab", ltdAllKx},
        {u"i", u"Cid", ltdAllKx}, {u"i", u"Cid", ltdDownKx},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(test::Utf8(String(Step.Text) + u" -> " + Step.Lands));
        if (D->cbText()->Text() != Step.Text) {
            D->cbText()->SetText(Step.Text);
        }
        Spy->Calls.clear();
        ClickFind();
        ASSERT_EQ(Spy->Calls.size(), 1u);
        EXPECT_EQ(Spy->Calls[0].Direction, Step.Direction);
        EXPECT_EQ(CurrentName(), Step.Lands);
    }
    EXPECT_EQ(MessageBoxes, 0) << "a miss shows nothing";
    EXPECT_EQ(D->cbText()->Items()->Count(), 3) << "each new text once in the history";
}

// The column box lists the visible columns and "<Все>", preselecting the grid's current column;
// a current column that no item names leaves "<Все>" selected.
TEST_F(FindDlgTest, ColumnBoxPreselectsTheCurrentColumnElseAll) {
    Spy->SetSelectedIndex(1);
    TDBGridKxFindDlg* D = Open(u"");
    TStrings* Items = D->cbFindIn()->Items();
    ASSERT_EQ(Items->Count(), 4);
    EXPECT_EQ(Items->Strings(3), u"<Все>");
    EXPECT_EQ(D->cbFindIn()->Text(), u"Name");
    EXPECT_EQ(D->FindColumnsList()->Count(), 1);
    D->Close();

    Spy->Columns()->GetColumn(2)->SetVisible(false);
    Spy->SetSelectedIndex(1);
    ShowGridFindDialog(Spy, u"", String(), TColumnFieldsArrKx{Table->FieldByName(u"Code")}, false);
    EXPECT_EQ(Items->Count(), 2);
    EXPECT_EQ(D->cbFindIn()->Text(), u"<Все>");
    EXPECT_EQ(D->FindColumnsList()->Count(), 1) << "all stands for the offered column only";
}

// What the boxes say reaches the grid's search: case, format, all fields, the column's field and
// the matching.
TEST_F(FindDlgTest, TheBoxesReachLocateText) {
    TDBGridKxFindDlg* D = Open(u"o");
    const struct {
        bool CharCase, UseFormat;
        const char16_t* FindIn;
        const char16_t* Matching;
        TLocateTextOptionsKx Options;
        const char16_t* FieldName;
        TLocateTextMatchingKx Expected;
    } Cases[] = {
        {false, true, u"<Все>", u"С любой части поля",
         TLocateTextOptionsKx{ltoCaseInsensitiveKx, ltoMatchFormatKx, ltoAllFieldsKx}, u"", ltmAnyPartKx},
        {true, false, u"Name", u"Поля целиком", TLocateTextOptionsKx{}, u"Name", ltmWholeKx},
        {false, false, u"Code", u"С начала поля", TLocateTextOptionsKx{ltoCaseInsensitiveKx}, u"Code", ltmFromBegingKx},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(test::Utf8(Case.FindIn));
        D->cbCharCase()->SetChecked(Case.CharCase);
        D->cbUseFormat()->SetChecked(Case.UseFormat);
        D->cbFindIn()->SetText(Case.FindIn);
        D->cbMatchinType()->SetText(Case.Matching);
        Spy->Calls.clear();
        ClickFind();
        ASSERT_EQ(Spy->Calls.size(), 1u);
        EXPECT_EQ(Spy->Calls[0].Options, Case.Options);
        EXPECT_EQ(Spy->Calls[0].FieldName, Case.FieldName);
        EXPECT_EQ(Spy->Calls[0].Matching, Case.Expected);
        EXPECT_EQ(Spy->Calls[0].Text, u"o");
        EXPECT_EQ(Spy->Calls[0].Range, lttInAllNodesKx);
    }
}

// The tree-range row shows only over a tree-view in-memory table; otherwise the form is cut above it.
TEST_F(FindDlgTest, TreeRangeRowShowsOnlyForATreeView) {
    TDBGridKxFindDlg* D = Open(u"");
    EXPECT_FALSE(D->dbcTreeFindRange()->Visible());
    EXPECT_FALSE(D->Label4()->Visible());
    EXPECT_EQ(D->ClientHeight(), D->dbcTreeFindRange()->Top());
    D->Close();

    TMemTableKx* Tree = test::MakeTreeTable();
    TScopeExit FreeTree([&] {
        Source->SetDataSet(Table);
        Tree->Free();
    });
    Tree->TreeList()->SetKeyFieldName(u"Id");
    Tree->TreeList()->SetRefParentFieldName(u"ParentId");
    Tree->TreeList()->SetActive(true);
    Tree->Open();
    test::AppendTreeRow(Tree, 1, 0, u"Root");
    test::AppendTreeRow(Tree, 2, 1, u"Child");
    Source->SetDataSet(Tree);
    Application()->ProcessMessages();
    ShowGridFindDialog(Spy, u"Child", String(), TColumnFieldsArrKx(), false);
    EXPECT_TRUE(D->dbcTreeFindRange()->Visible());
    EXPECT_TRUE(D->Label4()->Visible());
    EXPECT_EQ(D->Height(), D->SourceHeight());
    D->dbcTreeFindRange()->SetText(u"В текущем уровне");
    Spy->Calls.clear();
    ClickFind();
    ASSERT_EQ(Spy->Calls.size(), 1u);
    EXPECT_EQ(Spy->Calls[0].Range, lttInCurrentLevelKx);
    D->Close();
}

// Over a closed dataset the button only records the text.
TEST_F(FindDlgTest, AClosedDatasetOnlyRecordsTheText) {
    TDBGridKxFindDlg* D = Open(u"zz");
    Table->Close();
    ClickFind();
    EXPECT_TRUE(Spy->Calls.empty());
    EXPECT_EQ(D->cbText()->Items()->IndexOf(u"zz"), 0);
    EXPECT_EQ(MessageBoxes, 0);
}

// Enter in the text box finds; Escape closes a modeless dialog, which stays on top.
TEST_F(FindDlgTest, EnterFindsAndEscapeClosesTheModelessDialog) {
    TDBGridKxFindDlg* D = Open(u"Cid");
    D->cbFindIn()->SetText(u"<Все>");
    EXPECT_EQ(D->FormStyle(), fsStayOnTop);
    ASSERT_TRUE(D->Visible());
    HeadlessBackend().KeyStroke(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(Spy->Calls.size(), 1u);
    EXPECT_EQ(CurrentName(), u"Cid");
    EXPECT_TRUE(D->Visible());
    HeadlessBackend().KeyStroke(VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_FALSE(D->Visible());
}

// The grid's find shortcut opens the dialog modally with the grid's settings.
TEST_F(FindDlgTest, CtrlFOpensItModallyAndFinds) {
    Spy->SetFocus();
    Application()->ProcessMessages();
    bool WasModal = false;
    HeadlessBackend().OnWait = [&] {
        HeadlessBackend().OnWait = nullptr;
        TDBGridKxFindDlg* D = DBGridKxFindDlg();
        WasModal = D->FormState().Contains(fsModal);
        D->cbText()->SetText(u"Bob");
        D->cbFindIn()->SetText(u"Name");
        ClickFind();
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    HeadlessBackend().KeyStroke('F', false, true);
    Application()->ProcessMessages();
    HeadlessBackend().OnWait = nullptr;
    ASSERT_NE(DBGridKxFindDlg(), nullptr);
    EXPECT_TRUE(WasModal);
    EXPECT_FALSE(DBGridKxFindDlg()->Visible());
    EXPECT_EQ(CurrentName(), u"Bob");
}

} // namespace
} // namespace kx
