// DBGridKxHeldEditActionsTest.cpp: a value typed into a cell and held in its editor, against what
// the grid and its add-ons do next.
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DbUtilsKx.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdEdit.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"
#include "tests/dbgrid/DBGridKxSearchPanelStub.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace kx::test {
namespace {

class HeldEditFixture : public DBGridMouseFixture {
public:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Application()->OnException = [this](TObject*, const Exception& E) { Messages.push_back(Utf8(E.Message())); };
    }
    void TearDown() override {
        Application()->OnException = nullptr;
        DBGridMouseFixture::TearDown();
    }
    TEdit* ShowFindBox() {
        InitDbUtilsKxUnit();
        Grid->SearchPanel()->SetEnabled(true);
        Grid->SearchPanel()->SetPersistentShowing(true);
        Grid->SetFocus();
        Settle();
        auto* Stub = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
        return Stub != nullptr && Stub->Showing() ? Stub->FindEdit() : nullptr;
    }
    void PressOn(TControl* Control) {
        Click(Grid->ScreenToClient(Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2})));
        Settle();
    }
    void Key(Word VirtualKey, TShiftState Shift = {}) {
        Keys(Shift, true);
        InputKey(VirtualKey, true);
        InputKey(VirtualKey, false);
        Keys(Shift, false);
        Settle();
    }
    void Type(const String& Text) {
        for (const Char C : Text) {
            InputChar(C);
        }
        Settle();
    }

    void GroupUnderTheDetailPanel();

    std::vector<std::string> Messages;
};

void DragGroupBox(HeldEditFixture& F, int DataCol, bool Out);

// The wheel scrolled the row of a held Code out of view, which hides its editor. A press on the
// find box wrote the value, was refused and said so, then gave the focus back to the editor only
// if it could take it: the hidden editor could not, the find box kept the focus, and what was
// typed there next searched, left the edit and dropped the refused value without a word. The
// focus now goes back to the grid, and the refused value stays on its record.
TEST_F(HeldEditFixture, ARefusedValueWhoseRowIsOutOfViewOutlivesAPressOnTheFindBox) {
    TEdit* Find = ShowFindBox();
    ASSERT_NE(Find, nullptr);
    Grid->SetSelectedIndex(2);
    Key(VK_F2);
    Grid->InplaceEditor()->SelectAll();
    Type(u"12345");
    ASSERT_EQ(Table->State(), dsEdit);
    for (int I = 0; I < 6; ++I) {
        Wheel(-120);
    }
    Settle();
    ASSERT_LT(Grid->Row(), Grid->GetTopRolRow()) << "the edited row is out of view";
    ASSERT_FALSE(EditorShown());
    Grid->ThrowOnUpdate = true;
    PressOn(Find);
    Grid->ThrowOnUpdate = false;
    EXPECT_EQ(Messages, std::vector<std::string>{"write failed"});
    EXPECT_FALSE(Find->Focused());
    EXPECT_TRUE(Grid->Focused() || (EditorShown() && Grid->InplaceEditor()->Focused()));
    // A letter the number cell cannot take, typed as for the find box.
    Type(u"N");
    EXPECT_EQ(Grid->SearchPanel()->SearchingText(), u"");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(CurrentId(), 1);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"12345");
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 10);
}

// The program moved a column while a value was held in a cell: the current cell kept its place,
// the editor there was loaded with the field the move brought under it, and the typed value was
// dropped without a word, the record still edited. It now goes to its field before the columns
// move, whichever column moves.
TEST_F(HeldEditFixture, AColumnTheProgramMovesKeepsAHeldValue) {
    struct TCase {
        const char* What;
        int Col;   // the column typed into
        int Moved; // the column the program moves
        int To;    // to this place
        const char16_t* Typed;
    };
    const TCase Cases[] = {
        {"Id moved behind Name, a name held", 1, 0, 2, u"Tq"},
        {"Name moved behind Code, a code held", 2, 1, 3, u"4711"},
        {"the held column itself moved", 1, 1, 3, u"Tq"},
    };
    for (const char16_t* Name : {u"Id", u"Name", u"Code", u"Done"}) {
        Grid->Columns()->Add()->SetFieldName(Name);
    }
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Table->Locate(u"Id", 4, {});
        Grid->SetSelectedIndex(Case.Col);
        const String Field = Column(Case.Col)->FieldName();
        const String Old = Table->FieldByName(Field)->AsString();
        Grid->SetFocus();
        Key(VK_F2);
        Grid->InplaceEditor()->SelectAll();
        Type(Case.Typed);
        ASSERT_EQ(Grid->InplaceEditor()->Text(), Case.Typed);
        Column(Case.Moved)->SetIndex(Case.To);
        Settle();
        EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? std::string() : Messages.front());
        EXPECT_EQ(Table->FieldByName(Field)->AsString(), Case.Typed);
        Table->CheckBrowseMode();
        ASSERT_TRUE(Table->Locate(u"Id", 4, {}));
        EXPECT_EQ(Table->FieldByName(Field)->AsString(), Case.Typed);
        Table->Edit();
        Table->FieldByName(Field)->SetAsString(Old);
        Table->Post();
        Column(Case.To)->SetIndex(Case.Moved);
        Settle();
    }
}

// Drags the title of data column DataCol into the group-by panel, or the panel's first box onto
// the titles.
void DragGroupBox(HeldEditFixture& F, int DataCol, bool Out) {
    TDBGridKxDataGroupsKx* Groups = F.Grid->DataGrouping();
    TPoint From = F.TitleAt(DataCol);
    TPoint To{20, Groups->Top() + 4};
    if (Out) {
        const TRect R = Groups->GetActiveGroupLevels(0)->GroupPanelRect;
        From = TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2 + Groups->Top()};
        To = F.TitleAt(DataCol);
    }
    F.Press(From);
    F.Move(TPoint{From.X + 6, From.Y});
    F.Move(TPoint{To.X, To.Y + 1});
    F.Move(To);
    F.Release(To);
}

// Grouped by Done through the group-by panel, automatic heights over a wrapped Name, the detail
// panel active, rows inserted, appended and deleted.
void HeldEditFixture::GroupUnderTheDetailPanel() {
    for (const char16_t* Name : {u"Id", u"Name", u"Code", u"Done"}) {
        Grid->Columns()->Add()->SetFieldName(Name);
    }
    Form->SetBounds(20, 20, 400, 460);
    Grid->SetBounds(0, 0, 360, 420);
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
    Groups->SetGroupPanelVisible(true);
    Groups->SetDefaultStateExpanded(true);
    Grid->SetOptionsKx(DefOptionsKx | dghAutoFitRowHeight);
    Column(1)->SetWordWrap(true);
    Column(1)->SetWidth(48);
    Grid->RowDetailPanel()->SetActive(true);
    Grid->RowDetailPanel()->SetHeight(50);
    Grid->SetFocus();
    Settle();
    DragGroupBox(*this, 3, false);
    Settle();
}

// A grouped view emptied by a filter, a new row begun there by a typed digit under the shown
// detail panel, and Ctrl+Del: the delete dropped the new row, and the grid, putting its editor back
// on the current row before its rows followed the view, measured that row in a view of none (an
// internal check's box). A row past the view's rows is no longer read for its height.
TEST_F(HeldEditFixture, CtrlDelOfANewRowInAnEmptiedGroupedViewReadsNoRowOfTheView) {
    const TMessageBoxHook OldHook = SetMessageBoxHook([](const String&, const String&, UINT) { return IDOK; });
    const TScopeExit Reset([&OldHook] { SetMessageBoxHook(OldHook); });
    GroupUnderTheDetailPanel();
    ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 1);
    Table->SetFilter(u"Id > 100");
    Table->SetFiltered(true);
    Settle();
    ASSERT_TRUE(Table->IsEmpty());
    Type(u"7");
    ASSERT_EQ(Table->State(), dsInsert);
    Grid->RowDetailPanel()->SetVisible(true);
    Settle();
    Key(VK_DELETE, TShiftState{ssCtrl});
    Grid->Repaint();
    EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? std::string() : Messages.front());
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_TRUE(Table->IsEmpty());
}

// A grouped view with the detail panel shown, emptied by Ctrl+Del and filled again by Ins: the
// grid's paint, row heights and detail panel read rows of the view as it was before a delete or a
// regrouping, and a column's new width then raised an internal check's box. A random run of
// drags into and out of the group-by panel, Ctrl+Del (answered yes), Ins, presses below the last
// row, column widths and the detail panel shown; nothing may reach the error handler.
TEST_F(HeldEditFixture, AGroupedViewEmptiedAndFilledUnderItsDetailPanelShowsNoInternalBox) {
    TMessageBoxHook OldHook = SetMessageBoxHook([this](const String& Text, const String& Caption, UINT) {
        if (Caption == u"Confirm") {
            return IDOK;
        }
        Messages.push_back(Utf8(Text));
        return IDOK;
    });
    const TScopeExit Reset([&OldHook] { SetMessageBoxHook(OldHook); });
    GroupUnderTheDetailPanel();
    TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
    for (const unsigned Seed : PropertySeedsOr({8u})) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        std::mt19937 Rng(Seed);
        auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
        for (int Step = 0; Step < 300 && Messages.empty(); ++Step) {
            std::string What;
            switch (Pick(11)) {
            case 0: {
                const bool Out = Groups->ActiveGroupLevelsCount() > 0 && Pick(2) == 0;
                const int DataCol = Pick(Grid->Columns()->Count());
                if (!Column(DataCol)->Visible()) {
                    continue;
                }
                What = Out ? "a drag out of the group-by panel" : "a drag into the group-by panel";
                DragGroupBox(*this, DataCol, Out);
                break;
            }
            case 1:
            case 2:
                What = "Ctrl+Del";
                Key(VK_DELETE, TShiftState{ssCtrl});
                break;
            case 3:
                What = "Ins";
                Key(VK_INSERT);
                break;
            case 4: {
                What = "a press below the last row";
                const TRect Last = Grid->CalcCellRect(Grid->FixedRolColCount() - 1, Grid->RowCount() - 1);
                if (Last.Bottom < Grid->ClientHeight() - 4) {
                    Click(TPoint{Last.Left + 2, (Last.Bottom + Grid->ClientHeight()) / 2});
                }
                break;
            }
            case 5: {
                const int DataCol = Pick(Grid->Columns()->Count());
                if (!Column(DataCol)->Visible()) {
                    continue;
                }
                What = "a title edge dragged, column " + std::to_string(DataCol);
                const TPoint From = TitleEdge(DataCol + Grid->IndicatorOffset());
                const TPoint To{From.X + (Pick(2) == 0 ? -12 : 12), From.Y};
                Press(From);
                Move(To);
                Release(To);
                break;
            }
            case 6:
                What = "the detail panel shown";
                Grid->RowDetailPanel()->SetVisible(true);
                break;
            case 7:
                What = "7 typed";
                Type(u"7");
                break;
            case 8:
                What = Pick(2) == 0 ? "Up" : "Down";
                Key(What == "Up" ? VK_UP : VK_DOWN);
                break;
            case 9:
                // A view the records typed leave, or all of them.
                What = "a filter";
                Table->SetFilter(Pick(2) == 0 ? u"Id > 100" : u"Id < 15");
                Table->SetFiltered(Pick(3) != 0);
                break;
            default:
                What = "Esc";
                Key(VK_ESCAPE);
                break;
            }
            Settle();
            Grid->Repaint();
            if (std::getenv("KX_WALK_TRACE") != nullptr) {
                std::fprintf(stderr, "step %d, %s: %d records, %d levels\n", Step, What.c_str(), Table->RecordCount(),
                             Groups->ActiveGroupLevelsCount());
            }
            ASSERT_TRUE(Messages.empty()) << "step " << Step << ", " << What << ": " << Messages.front();
            if (!Grid->Focused() && !EditorShown()) {
                Grid->SetFocus();
            }
        }
    }
}

} // namespace
} // namespace kx::test
