// Tests of the pop-up data grid: close-up by the mouse, the operator's key changes, the size grip's
// corner, the minimum size, the first-column highlight and the focus it never takes.
#include "gridservices/PopupDataGridKx.h"
#include "gridbase/SpecRowKx.h"

#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "editors/EditButtonsBoxKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/StdEdit.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace kx::test {
namespace {

class PopupDataGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 300, 200);
        Edit = New<TEdit>(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 21);
        List = MakeTable(u"List");
        AddInteger(List, u"Id");
        AddString(List, u"Name", 40, true);
        AddString(List, u"Note", 40, true);
        List->Open();
        const char16_t* Names[] = {u"Cab", u"Abba", u"Crab", u"Dove", u"Eel", u"Fox"};
        for (int I = 0; I < 6; ++I) {
            List->Append();
            List->FieldByName(u"Id")->SetAsInteger(I + 1);
            List->FieldByName(u"Name")->SetAsString(Names[I]);
            List->FieldByName(u"Note")->SetAsString(u"ab");
            List->Post();
        }
        List->First();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(List);
        Popup = New<TPopupDataGridKx>(nullptr);
        Popup->SetListBinding(Source, u"Id", u"Name;Note", 0);
        Popup->SetBounds(40, 300, 220, 100);
        Popup->SetRowCount(4);
        Popup->OnMouseCloseUp = [this](TObject*, bool Accept) { CloseUps.push_back(Accept); };
        Popup->OnUserKeyValueChange = [this](TObject*) { ++UserChanges; };
        Form->Show();
        Edit->SetFocus();
        Popup->SetVisible(true);
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Popup->Free();
        Source->Free();
        List->Free();
        Form->Free();
    }
    TPoint RowPoint(int DataRow) {
        const TRect R = Popup->CellRect(Popup->IndicatorOffset(), Popup->TopDataOffset() + DataRow);
        return Popup->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }

    TForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TMemTableKx* List = nullptr;
    TDataSource* Source = nullptr;
    TPopupDataGridKx* Popup = nullptr;
    std::vector<bool> CloseUps;
    int UserChanges = 0;
};

// A click on a row picks it and closes with Accept; a press dragged out of the list and released
// there closes without. The edit box keeps the focus throughout.
TEST_F(PopupDataGridTest, AClickOnARowAcceptsAndAReleaseOutsideCancels) {
    HeadlessBackend().Click(RowPoint(2));
    Application()->ProcessMessages();
    EXPECT_EQ(CloseUps, std::vector<bool>{true});
    EXPECT_EQ(Popup->KeyValue(), Variant(3));
    EXPECT_EQ(Popup->SelectedDisplayText(), u"Crab");
    EXPECT_EQ(GetFocus(), Edit->Handle());

    CloseUps.clear();
    HeadlessBackend().MouseDown(RowPoint(1));
    HeadlessBackend().MouseMove(TPoint{5, 5});
    HeadlessBackend().MouseUp(TPoint{5, 5});
    Application()->ProcessMessages();
    EXPECT_EQ(CloseUps, std::vector<bool>{false});
    EXPECT_EQ(GetFocus(), Edit->Handle());
}

// A key the owner sets fires nothing; one Down by the operator fires once.
TEST_F(PopupDataGridTest, OnlyTheOperatorsKeyChangesAreReported) {
    Popup->SetKeyValue(Variant(2));
    EXPECT_EQ(UserChanges, 0);
    SendMessage(Popup->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(UserChanges, 1);
    EXPECT_EQ(Popup->KeyValue(), Variant(3));
}

// The placement's notice moves the grip only between the corners it names.
TEST_F(PopupDataGridTest, TheGripNoticeMovesTheGripBetweenNamedCornersOnly) {
    const struct {
        TSizeGripPosition From;
        TSizeGripChangePosition Change;
        TSizeGripPosition To;
    } Cases[] = {
        {sgpTopRight, sgcpToLeft, sgpTopLeft},        {sgpBottomRight, sgcpToLeft, sgpBottomLeft},
        {sgpTopLeft, sgcpToLeft, sgpTopLeft},         {sgpTopLeft, sgcpToRight, sgpTopRight},
        {sgpBottomLeft, sgcpToRight, sgpBottomRight}, {sgpBottomRight, sgcpToRight, sgpBottomRight},
        {sgpBottomRight, sgcpToTop, sgpTopRight},     {sgpBottomLeft, sgcpToTop, sgpTopLeft},
        {sgpTopRight, sgcpToTop, sgpTopRight},        {sgpTopRight, sgcpToBottom, sgpBottomRight},
        {sgpTopLeft, sgcpToBottom, sgpBottomLeft},    {sgpBottomLeft, sgcpToBottom, sgpBottomLeft},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << int(Case.From) << " by " << int(Case.Change));
        Popup->ChangeSizeGripPosition(Case.From);
        SendMessage(Popup->Handle(), WM_SIZEGRIPCHANGEPOSITION_KX, static_cast<WPARAM>(Case.Change), 0);
        EXPECT_EQ(Popup->SizeGripPostion(), Case.To);
    }
    Popup->ChangeSizeGripPosition(sgpTopRight);
    SendMessage(Popup->Handle(), WM_SIZEGRIPCHANGEPOSITION_KX, 7, 0);
    EXPECT_EQ(Popup->SizeGripPostion(), sgpTopRight) << "an unknown code is ignored";
}

// A deferred layout queued beside the notice runs and leaves the grip where the notice put it
// (with one number for both, the queued layout read as "to the left").
TEST_F(PopupDataGridTest, AQueuedLayoutLeavesTheGripWhereTheNoticePutIt) {
    Popup->ChangeSizeGripPosition(sgpBottomRight);
    PostMessage(Popup->Handle(), WM_DEFERRED_LAYOUT_KX, 0, 0);
    SendMessage(Popup->Handle(), WM_SIZEGRIPCHANGEPOSITION_KX, static_cast<WPARAM>(sgcpToTop), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(Popup->SizeGripPostion(), sgpTopRight);
    TMsg M;
    EXPECT_FALSE(PeekMessage(M, Popup->Handle(), WM_DEFERRED_LAYOUT_KX, WM_DEFERRED_LAYOUT_KX, PM_NOREMOVE));
}

// Finds a node's button by asking the grid where one is.
class TTreePopupDataGridKx : public TPopupDataGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TTreePopupDataGridKx>(u"TTreePopupDataGridKx", &TPopupDataGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    using TPopupDataGridKx::TreeNodeButtonClick;
};

// A press on a tree node's button opens or closes the node and closes no drop-down.
TEST_F(PopupDataGridTest, APressOnATreeNodeButtonClosesNothing) {
    TMemTableKx* Tree = MakeTreeTable();
    TScopeExit FreeTree([Tree] { Tree->Free(); });
    Tree->TreeList()->SetKeyFieldName(u"Id");
    Tree->TreeList()->SetRefParentFieldName(u"ParentId");
    Tree->TreeList()->SetActive(true);
    Tree->Open();
    AppendTreeRow(Tree, 1, 0, u"Root");
    AppendTreeRow(Tree, 2, 1, u"Child");
    AppendTreeRow(Tree, 3, 0, u"Other");
    Tree->First();
    TOwnedPtr<TDataSource> TreeSource(New<TDataSource>(nullptr));
    TreeSource->SetDataSet(Tree);
    auto* P = New<TTreePopupDataGridKx>(nullptr);
    TScopeExit FreePopup([P] { P->Free(); });
    P->SetListBinding(TreeSource.get(), u"Id", u"Name", 0);
    P->SetBounds(40, 300, 220, 100);
    P->SetRowCount(4);
    std::vector<bool> Closes;
    P->OnMouseCloseUp = [&](TObject*, bool Accept) { Closes.push_back(Accept); };
    P->SetVisible(true);
    Application()->ProcessMessages();
    ASSERT_TRUE(P->UsesMemTable());
    const TRect R = P->CellRect(P->IndicatorOffset(), P->TopDataOffset());
    const int Y = (R.Top + R.Bottom) / 2;
    int X = R.Left;
    while (X < R.Right && !P->TreeNodeButtonClick(X, Y, true)) {
        ++X;
    }
    ASSERT_LT(X, R.Right) << "no node button in the first row";
    HeadlessBackend().Click(P->ClientToScreen(TPoint{X, Y}));
    Application()->ProcessMessages();
    EXPECT_TRUE(Closes.empty());
    HeadlessBackend().Click(P->ClientToScreen(TPoint{R.Right - 5, Y}));
    Application()->ProcessMessages();
    EXPECT_EQ(Closes, std::vector<bool>{true}) << "a press beside the button picks the row";
}

TEST_F(PopupDataGridTest, ASizeBelowTheMinimumKeepsTheMinimum) {
    Popup->SetBounds(40, 300, 3, 3);
    EXPECT_EQ(Popup->Width(), 2 * GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_GE(Popup->Height(), Popup->GetFrameHeight() + Popup->GetDataRowHeight());
    EXPECT_EQ(Popup->RowCount(), 1);
}

// The highlight marks the typed text in the first column only, in any case; an empty text clears.
TEST_F(PopupDataGridTest, HighlightMarksTheFirstColumnOnlyAndEmptyClears) {
    Popup->ResetHighlightSubstr(u"AB");
    ASSERT_EQ(Popup->HighlightTextParamsCount(), 1);
    TGridHighlightTextParamsKx* Params = Popup->HighlightTextParams();
    EXPECT_TRUE(Params->CaseInsensitivity());
    EXPECT_EQ(Params->Text(), u"AB");
    EXPECT_EQ(Params->Color(), TColor(0x0096FFFF));
    ASSERT_EQ(Params->ColumnsList()->Count(), 1);
    EXPECT_EQ(Params->ColumnsList()->GetColumn(0), Popup->Columns()->GetColumn(0));
    Popup->ResetHighlightSubstr(u"ab");
    EXPECT_EQ(Popup->HighlightTextParamsCount(), 1) << "the grid's own highlight is replaced, not added";
    Popup->ResetHighlightSubstr(u"");
    EXPECT_EQ(Popup->HighlightTextParamsCount(), 0);
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// The data grid's cell editor with the pop-up data grid as the drop-down list of a lookup column:
// Code of the people table shows the animals' Name by Key.
class PopupInCellEditorTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        InitPopupDataGridKxUnit();
        Animals = MakeTable(u"Animals");
        AddInteger(Animals, u"Key");
        AddString(Animals, u"Name", 20, true);
        Animals->Open();
        const char16_t* Names[] = {u"Dog", u"Cat", u"Owl"};
        for (int I = 0; I < 3; ++I) {
            Animals->Append();
            Animals->FieldByName(u"Key")->SetAsInteger(I + 1);
            Animals->FieldByName(u"Name")->SetAsString(Names[I]);
            Animals->Post();
        }
        OpenWithRows();
        Table->Edit();
        Table->FieldByName(u"Code")->SetAsInteger(1);
        Table->Post();
        Bind();
        TColumnKx* Code = Grid->Columns()->GetColumn(2);
        TDBLookupDataKx* L = Code->LookupParams();
        L->SetKeyFieldNames(u"Code");
        L->SetLookupDataSet(Animals);
        L->SetLookupKeyFieldNames(u"Key");
        L->SetLookupDisplayFieldName(u"Name");
        Application()->ProcessMessages();
    }
    void TearDown() override {
        DonePopupDataGridKxUnit();
        DBGridFixture::TearDown();
        Animals->Free();
    }
    TDBAxisGridInplaceEdit* OpenEditor() {
        Grid->SetFocus();
        Grid->SetSelectedIndex(2);
        Grid->SetEditorMode(true);
        Application()->ProcessMessages();
        return dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
    }
    void Stroke(Word Key, bool Alt = false) {
        HeadlessBackend().KeyStroke(Key, false, false, Alt);
        Application()->ProcessMessages();
    }

    TMemTableKx* Animals = nullptr;
};

TEST_F(PopupInCellEditorTest, DownAndEnterStoreTheRowsKeyAndAClickStoresAndCloses) {
    TDBAxisGridInplaceEdit* E = OpenEditor();
    ASSERT_NE(E, nullptr);
    Stroke(VK_DOWN, true);
    ASSERT_TRUE(E->ListVisible());
    auto* List = dynamic_cast<TPopupDataGridKx*>(E->ActiveList());
    ASSERT_NE(List, nullptr) << "the drop-down is the pop-up data grid";
    EXPECT_TRUE(List->Visible());
    EXPECT_EQ(List->KeyValue(), Variant(1));
    Stroke(VK_DOWN);
    EXPECT_EQ(List->KeyValue(), Variant(2));
    Stroke(VK_RETURN);
    EXPECT_FALSE(E->ListVisible());
    Grid->SetEditorMode(false);
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 2);

    E = OpenEditor();
    Stroke(VK_DOWN, true);
    ASSERT_TRUE(E->ListVisible());
    const TRect R = List->CellRect(List->IndicatorOffset(), List->TopDataOffset() + 2);
    HeadlessBackend().Click(List->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
    Application()->ProcessMessages();
    EXPECT_FALSE(E->ListVisible()) << "the click closes the list";
    EXPECT_EQ(GetFocus(), E->Handle());
    Grid->SetEditorMode(false);
    if (Table->State() != dsBrowse) {
        Table->Post();
    }
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 3);
}

// A row chosen from the lookup cell's list while its record is edited stays chosen over the
// program's changes of the columns, which load the cell's editor again.
TEST_F(PopupInCellEditorTest, ARowChosenFromTheListOutlivesAChangeOfTheColumns) {
    const struct {
        const char* What;
        std::function<void(TDBGridColumnsKx*)> Do;
    } Cases[] = {
        {"a width", [](TDBGridColumnsKx* C) { C->GetColumn(1)->SetWidth(C->GetColumn(1)->Width() + 7); }},
        {"a caption", [](TDBGridColumnsKx* C) { C->GetColumn(1)->Title()->SetCaption(u"Nm"); }},
        {"a column hidden and shown",
         [](TDBGridColumnsKx* C) {
             C->GetColumn(1)->SetVisible(false);
             C->GetColumn(1)->SetVisible(true);
         }},
        {"a column moved", [](TDBGridColumnsKx* C) { C->GetColumn(0)->SetIndex(C->Count() - 1); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->First();
        Table->Edit();
        Table->FieldByName(u"Code")->SetAsInteger(1);
        Table->Post();
        TDBAxisGridInplaceEdit* E = OpenEditor();
        ASSERT_NE(E, nullptr);
        Stroke(VK_DOWN, true);
        ASSERT_TRUE(E->ListVisible());
        Stroke(VK_DOWN);
        Stroke(VK_RETURN);
        ASSERT_FALSE(E->ListVisible());
        ASSERT_EQ(E->Text(), u"Cat");
        Case.Do(Grid->Columns());
        Application()->ProcessMessages();
        if (E->Visible() && Grid->SelectedField() == Table->FieldByName(u"Code")) {
            EXPECT_EQ(E->Text(), u"Cat");
        }
        Table->CheckBrowseMode();
        Table->First();
        EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 2);
        Grid->SetEditorMode(false);
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            if (Grid->Columns()->GetColumn(I)->FieldName() == u"Id") {
                Grid->Columns()->GetColumn(I)->SetIndex(0);
            }
        }
    }
}

// Two rows of the list show `Cat` (the keys 2 and 4): the row chosen from the drop-down is stored,
// whichever of the two the record held, and no other key is found again from the text it shows.
TEST_F(PopupInCellEditorTest, ARowChosenFromTheListIsStoredWhereAnotherShowsItsText) {
    Animals->Append();
    Animals->FieldByName(u"Key")->SetAsInteger(4);
    Animals->FieldByName(u"Name")->SetAsString(u"Cat");
    Animals->Post();
    const struct {
        int Held;
        int Downs; // from the held row to the chosen one
        int Chosen;
    } Cases[] = {{2, 2, 4}, {4, -2, 2}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Chosen);
        Table->First();
        Table->Edit();
        Table->FieldByName(u"Code")->SetAsInteger(Case.Held);
        Table->Post();
        TDBAxisGridInplaceEdit* E = OpenEditor();
        ASSERT_NE(E, nullptr);
        Stroke(VK_DOWN, true);
        ASSERT_TRUE(E->ListVisible());
        for (int I = 0; I < std::abs(Case.Downs); ++I) {
            Stroke(Case.Downs > 0 ? VK_DOWN : VK_UP);
        }
        ASSERT_EQ(dynamic_cast<TPopupDataGridKx*>(E->ActiveList())->KeyValue(), Variant(Case.Chosen));
        Stroke(VK_RETURN);
        ASSERT_EQ(E->Text(), u"Cat");
        Grid->SetEditorMode(false);
        Table->CheckBrowseMode();
        Table->First();
        EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), Case.Chosen);
    }
}

// The column's drop-down special row and multi-level titles reach the list: Up from the first row
// selects the special row and Enter stores its value.
TEST_F(PopupInCellEditorTest, TheColumnsSpecialRowIsPickedByTheKeys) {
    TColumnKx* Code = Grid->Columns()->GetColumn(2);
    Code->DropDownSpecRow()->SetCellsText(u"(none)");
    Code->DropDownSpecRow()->SetValue(Variant(9));
    Code->DropDownSpecRow()->SetVisible(true);
    Code->DropDownBox()->SetUseMultiTitle(true);
    TDBAxisGridInplaceEdit* E = OpenEditor();
    ASSERT_NE(E, nullptr);
    Stroke(VK_DOWN, true);
    auto* List = dynamic_cast<TPopupDataGridKx*>(E->ActiveList());
    ASSERT_NE(List, nullptr);
    EXPECT_TRUE(List->SpecRow()->Visible());
    EXPECT_TRUE(List->UseMultiTitle());
    Stroke(VK_UP);
    EXPECT_TRUE(List->SpecRowSelected());
    EXPECT_EQ(List->SelectedDisplayText(), u"(none)");
    Stroke(VK_RETURN);
    EXPECT_FALSE(E->ListVisible());
    Grid->SetEditorMode(false);
    if (Table->State() != dsBrowse) {
        Table->Post();
    }
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 9);
}

// The column's drop-down box keeps its options, local sort and events in the pop-up grid; a column the
// operator moves in the open list reorders the column's special row, and the list's sort markers
// are drawn as the grid's.
TEST_F(PopupInCellEditorTest, TheDropDownBoxAndAMovedListColumnReachTheColumn) {
    TColumnKx* Code = Grid->Columns()->GetColumn(2);
    Code->DropDownBox()->SetOptions({dlgRowLinesKx, dlgMultiSortMarkingKx});
    Code->DropDownBox()->SetSortLocal(true);
    auto* List = dynamic_cast<TPopupDataGridKx*>(Code->DataList());
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->LookupOptions(), (TDBLookupGridKxOptions{dlgRowLinesKx, dlgMultiSortMarkingKx}));
    EXPECT_TRUE(List->TDBLookupGridKx::SortLocal());
    int Clicks = 0;
    Code->SetOnDropDownBoxTitleBtnClick([&](TObject*, int, TColumnKx*) { ++Clicks; });
    ASSERT_TRUE(List->OnTitleBtnClick) << "the bar's event is the list's";
    List->OnTitleBtnClick(List, 0, nullptr);
    EXPECT_EQ(Clicks, 1);
    // Own columns: default ones would reorder the list dataset's fields, which the grid's lookup
    // column hears as a new layout.
    for (const char16_t* Name : {u"Name", u"Key"}) {
        Code->DropDownBox()->Columns()->Add()->SetFieldName(Name);
    }
    Code->DropDownSpecRow()->SetCellsText(u"(none);9");
    Code->DropDownSpecRow()->SetVisible(true);
    TDBAxisGridInplaceEdit* E = OpenEditor();
    ASSERT_NE(E, nullptr);
    Stroke(VK_DOWN, true);
    ASSERT_EQ(E->ActiveList(), List);
    ASSERT_TRUE(E->ListVisible());
    EXPECT_EQ(List->TitleParams()->SortMarkerStyle(), Grid->DefaultSortMarkerStyle());
    ASSERT_EQ(List->Columns()->Count(), 2);
    List->MoveColCell(List->IndicatorOffset(), List->IndicatorOffset() + 1);
    EXPECT_EQ(List->SpecRow()->CellsText(), u"9;(none)");
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(E->ListVisible());
    EXPECT_EQ(Code->DropDownSpecRow()->CellsText(), u"9;(none)");
}

// The list is opened, closed and opened again, by the keys and by clicks, over lookup tables of
// around the list's seven rows: the list that fits its columns to its width settles its size, and
// the second list shows the row of the key as the first did.
TEST_F(PopupInCellEditorTest, TheListOpensAgainWhateverTheNumberOfLookupRows) {
    const char16_t* More[] = {u"Elk", u"Fox", u"Gnu", u"Hen", u"Ibis", u"Jay"};
    int Rows = 3;
    for (const int Wanted : {7, 8, 9}) {
        for (; Rows < Wanted; ++Rows) {
            Animals->Append();
            Animals->FieldByName(u"Key")->SetAsInteger(Rows + 1);
            Animals->FieldByName(u"Name")->SetAsString(More[Rows - 3]);
            Animals->Post();
        }
        Grid->Columns()->GetColumn(2)->LookupParams()->RefreshLookupListCache();
        for (const bool ByClick : {false, true}) {
            SCOPED_TRACE(testing::Message() << Wanted << " lookup rows, " << (ByClick ? "by click" : "by key"));
            Grid->SetFocus();
            Grid->SetSelectedIndex(2);
            Application()->ProcessMessages();
            auto Open = [&] {
                const TRect Cell = Grid->CellRect(Grid->Col(), Grid->Row());
                if (ByClick) {
                    HeadlessBackend().ClickWindow(Grid->Handle(),
                                                  {(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
                    Application()->ProcessMessages();
                }
                Stroke(VK_F2);
                auto* E = dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
                if (E == nullptr) {
                    return E;
                }
                if (ByClick) {
                    TEditButtonControlKx* Button = E->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
                    HeadlessBackend().ClickWindow(E->ButtonsBox()->Handle(),
                                                  {Button->Left() + Button->Width() / 2, Button->Top() + 3});
                    Application()->ProcessMessages();
                } else {
                    Stroke(VK_DOWN, true);
                }
                return E;
            };
            TDBAxisGridInplaceEdit* E = Open();
            ASSERT_NE(E, nullptr);
            ASSERT_TRUE(E->ListVisible());
            auto* List = dynamic_cast<TPopupDataGridKx*>(E->ActiveList());
            ASSERT_NE(List, nullptr);
            const TRect First = List->BoundsRect();
            EXPECT_EQ(List->KeyValue(), Variant(1));
            Stroke(VK_ESCAPE);
            EXPECT_FALSE(E->ListVisible());
            Stroke(VK_ESCAPE);
            EXPECT_FALSE(Grid->EditorMode());
            E = Open();
            ASSERT_NE(E, nullptr);
            ASSERT_TRUE(E->ListVisible());
            EXPECT_EQ(E->ActiveList(), List);
            EXPECT_EQ(List->BoundsRect(), First) << "the list settles at the size it had";
            EXPECT_EQ(List->KeyValue(), Variant(1));
            Stroke(VK_ESCAPE);
            Stroke(VK_ESCAPE);
            ASSERT_EQ(Table->State(), dsBrowse);
        }
    }
}

// The editor opened by a click on the cell and F2, as an operator does: a click on a row of the
// dropped-down list still picks it.
TEST_F(PopupInCellEditorTest, AClickOnARowPicksItAfterTheCellWasClicked) {
    Grid->SetFocus();
    const TRect Cell = Grid->CellRect(Grid->IndicatorOffset() + 2, Grid->TopDataOffset());
    HeadlessBackend().ClickWindow(Grid->Handle(), {(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
    Application()->ProcessMessages();
    Stroke(VK_F2);
    Stroke(VK_DOWN, true);
    auto* E = dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
    ASSERT_NE(E, nullptr);
    ASSERT_TRUE(E->ListVisible());
    auto* List = dynamic_cast<TPopupDataGridKx*>(E->ActiveList());
    ASSERT_NE(List, nullptr);
    const TRect R = List->CellRect(List->IndicatorOffset(), List->TopDataOffset() + 2);
    const TPoint At = List->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    HeadlessBackend().MouseMove(At);
    Application()->ProcessMessages();
    HeadlessBackend().Click(At);
    Application()->ProcessMessages();
    EXPECT_FALSE(E->ListVisible());
    Grid->SetEditorMode(false);
    if (Table->State() != dsBrowse) {
        Table->Post();
    }
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 3);
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// A random walk of the cell editors over a table with a lookup column (Code into Animals, whose
// rows change meanwhile; keys missing, shared and empty), a pick-list column (Name) and a check-box
// column (Done): keys, clicks and drop-downs of the operator mixed with inserts, deletes, sorts and
// filters from code. After every step each row's lookup cell shows the lookup of that row's key.
class CellEditorWalkTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        InitPopupDataGridKxUnit();
        AddBoolean(Table, u"Done");
        Animals = MakeTable(u"Animals");
        AddInteger(Animals, u"Key");
        AddString(Animals, u"Name", 20, true);
        Animals->Open();
        const char16_t* Names[] = {u"Alpha", u"Bravo", u"Ёж", u"Delta", u"Echo", u"Fox", u"Golf", u"Hotel"};
        for (int I = 0; I < 8; ++I) {
            AddAnimal(10 * (I + 1), Names[I]);
        }
        Table->Open();
        for (int I = 0; I < 12; ++I) {
            AppendPerson(I + 1, static_cast<int>(I * 7 % 11) * 10);
        }
        Table->First();
        for (const char16_t* Name : {u"Code", u"Name", u"Done", u"Id"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Lookup = Grid->Columns()->GetColumn(0);
        TDBLookupDataKx* L = Lookup->LookupParams();
        L->SetKeyFieldNames(u"Code");
        L->SetLookupDataSet(Animals);
        L->SetLookupKeyFieldNames(u"Key");
        L->SetLookupDisplayFieldName(u"Name");
        TColumnKx* People = Grid->Columns()->GetColumn(1);
        for (const char16_t* Name : {u"Ann", u"Bob", u"Cid", u"Dan"}) {
            People->PickList()->Add(Name);
        }
        Grid->Columns()->GetColumn(2)->SetCheckboxes(true);
        Bind();
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        DonePopupDataGridKxUnit();
        DBGridFixture::TearDown();
        Animals->Free();
    }
    void AddAnimal(int Key, const String& Name) {
        Animals->Append();
        Animals->FieldByName(u"Key")->SetAsInteger(Key);
        Animals->FieldByName(u"Name")->SetAsString(Name);
        Animals->Post();
    }
    // A Code of 0 stays empty; 90 and 100 have no animal.
    void AppendPerson(int Id, int Code) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id);
        if (Code != 0) {
            Table->FieldByName(u"Code")->SetAsInteger(Code);
        }
        Table->Post();
    }
    void Stroke(Word Key, bool Shift = false, bool Alt = false) {
        HeadlessBackend().KeyStroke(Key, Shift, false, Alt);
        Application()->ProcessMessages();
    }
    void ExpectLookupCellsShowTheirKeys(const std::string& Step) {
        const int Rows = Grid->IntMemTable()->InstantReadRowCount();
        for (int R = 0; R < Rows; ++R) {
            String Expected;
            String Shown;
            Grid->InstantReadRow(R, [&] {
                Expected = VarToStr(Lookup->LookupParams()->GetLookupValue());
                Shown = Lookup->DisplayText();
            });
            ASSERT_EQ(Utf8(Shown), Utf8(Expected)) << Step << ": row " << R;
        }
    }
    void Walk(unsigned Seed, int Steps) {
        std::mt19937 Rng(Seed);
        auto Pick = [&](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
        int NextId = 100;
        for (int Step = 0; Step < Steps; ++Step) {
            const int Op = Pick(20);
            std::string What;
            const bool Browsing = Table->State() == dsBrowse;
            if (Op < 2) {
                What = "column";
                Grid->SetSelectedIndex(Pick(3));
            } else if (Op < 4) {
                What = "F2";
                Stroke(VK_F2);
            } else if (Op < 6) {
                What = "Alt+Down";
                Stroke(VK_DOWN, false, true);
            } else if (Op < 8) {
                What = Op == 6 ? "Down" : "Up";
                Stroke(Op == 6 ? VK_DOWN : VK_UP);
            } else if (Op < 9) {
                What = "Enter";
                Stroke(VK_RETURN);
            } else if (Op < 11) {
                What = "Esc";
                Stroke(VK_ESCAPE);
            } else if (Op < 12) {
                What = "Tab";
                Stroke(VK_TAB, Pick(2) == 0);
            } else if (Op < 13) {
                What = "space";
                Stroke(VK_SPACE);
            } else if (Op < 14) {
                What = "click";
                const int Rows = std::max(1, std::min(4, Grid->RowCount() - Grid->TopDataOffset()));
                const TRect Cell =
                    Grid->CellRect(Grid->IndicatorOffset() + Pick(3), Grid->TopDataOffset() + Pick(Rows));
                HeadlessBackend().ClickWindow(Grid->Handle(), {(Cell.Left + Cell.Right) / 2, Cell.Top + 3});
                Application()->ProcessMessages();
            } else if (Op < 15 && Browsing) {
                What = "insert";
                Pick(2) == 0 ? Table->Insert() : Table->Append();
                Table->FieldByName(u"Id")->SetAsInteger(NextId++);
                const int Code = Pick(11) * 10;
                if (Code != 0) {
                    Table->FieldByName(u"Code")->SetAsInteger(Code);
                }
                if (Pick(3) != 0) {
                    Table->Post();
                }
            } else if (Op < 16 && Browsing && Table->RecordCount() > 3) {
                What = "delete";
                Table->Delete();
            } else if (Op < 17 && Browsing) {
                What = "sort";
                const char16_t* Orders[] = {u"", u"Code", u"Code DESC", u"Id DESC"};
                Table->SetSortOrder(Orders[Pick(4)]);
            } else if (Op < 18 && Browsing) {
                What = "filter";
                Table->SetFilter(u"Code > 30");
                Table->SetFiltered(!Table->Filtered());
            } else if (Op < 19) {
                What = "key from code";
                if (Browsing) {
                    Table->Edit();
                }
                Table->FieldByName(u"Code")->SetAsInteger(Pick(11) * 10);
            } else {
                What = "lookup table";
                Animals->First();
                Animals->MoveBy(Pick(Animals->RecordCount()));
                if (Pick(2) == 0) {
                    Animals->Edit();
                    Animals->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(Step));
                    Animals->Post();
                } else {
                    // A key that is already there: the lookup takes one of the two.
                    AddAnimal(10 * (Pick(10) + 1), u"D" + IntToStr(Step));
                }
                if (Pick(2) == 0) {
                    Lookup->LookupParams()->RefreshLookupListCache();
                }
            }
            auto* E = dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
            EditorSteps += E != nullptr && E->Visible() ? 1 : 0;
            ListSteps += E != nullptr && E->ListVisible() ? 1 : 0;
            ExpectLookupCellsShowTheirKeys("seed " + std::to_string(Seed) + " step " + std::to_string(Step) + " " +
                                           What);
            if (HasFailure()) {
                return;
            }
        }
    }

    TMemTableKx* Animals = nullptr;
    TColumnKx* Lookup = nullptr;
    int EditorSteps = 0; // steps that ended with the editor shown
    int ListSteps = 0;   // and with its list dropped down
};

TEST_F(CellEditorWalkTest, EveryLookupCellShowsItsRowsKeyThroughARandomWalk) {
    for (const unsigned Seed : {97u, 1097u, 2097u}) {
        Walk(Seed, 250);
        if (HasFailure()) {
            return;
        }
    }
    // The walk must have looked with the editor open and its list down often enough to mean something
    // (the sanitizer build's walk opens the list in a few steps fewer).
    EXPECT_GT(EditorSteps, 50);
    EXPECT_GT(ListSteps, 10);
}

} // namespace
} // namespace kx::test
