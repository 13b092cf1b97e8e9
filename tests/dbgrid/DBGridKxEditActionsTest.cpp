// The five edit operations: their checks over the link, the read-only settings, the allowed
// operations, the selection kind and the clipboard's formats; the actions told apart by kind (a
// grid offering copy leaves paste, cut and delete actions to other controls); without the exchange
// feature's hooks nothing but select all is offered.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxEdit.h"
#include "dbgrid/DBGridKxSelection.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdActns.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <functional>
#include <string>

namespace kx::test {
namespace {

// Drives a focused grid over a small three-person table and compares what it offers with what it
// runs. The fixture replaces the global operation hooks with recorders that append to a shared
// call log, so a test sees which operation was reached while no data changes. One table of cases
// puts grid, table, selection and clipboard into a state and reads the five checks as a short
// string; another creates standard edit actions and sends them to the grid. Hooks have to be
// recorded before copy, cut, paste or delete can be offered, and focus changes need the message
// queue run before they are tested.
const TDBGridKxAllowedSelections EveryEditSelection{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};

// Columns Id, Name, Code over the three people; the grid has the focus and every operation hook
// records its call.
class EditActionsFixture : public DBGridFixture {
protected:
    // The base set-up comes first because it supplies the grid and table used here. The clipboard
    // is emptied at the end so that text left by an earlier test cannot make paste available.
    void SetUp() override {
        DBGridFixture::SetUp();
        for (const char16_t* Name : {u"Id", u"Name", u"Code"}) {
            static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(Name);
        }
        OpenWithRows();
        Bind();
        Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
        Grid->SetAllowedSelections(EveryEditSelection);
        Grid->SetFocus();
        Application()->ProcessMessages();
        Clipboard()->Clear();
    }
    // The recorders capture this fixture and sit in global variables that outlive it. They are
    // cleared before the fixture goes, or a later test could call into a destroyed object.
    void TearDown() override {
        ClearGridClipboardHooks();
        Clipboard()->Clear();
        DBGridFixture::TearDown();
    }
    // Each recorder only appends its name and a semicolon, so the log shows both order and
    // repetition: two copies would read "copy;copy;". Select all has no recorder, as its effect
    // shows in the selection itself.
    void RecordHooks() {
        GridCopyToClipboardProc = [this](TCustomDBGridKx*, bool) { Calls += "copy;"; };
        GridCutToClipboardProc = [this](TCustomDBGridKx*, bool) { Calls += "cut;"; };
        GridPasteFromClipboardProc = [this](TCustomDBGridKx*, bool) { Calls += "paste;"; };
        GridDeleteSelectionProc = [this](TCustomDBGridKx*, bool) { Calls += "delete;"; };
    }
    void Go(int Id) { ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), TLocateOptions{})); }
    // Reading a bookmark requires moving to the record, so the position is saved and restored. A
    // caller such as Select can therefore build a rectangle without changing the current record.
    TBookmark BM(int Id) {
        const TBookmark Saved = Table->GetBookmark();
        Go(Id);
        const TBookmark Result = Table->GetBookmark();
        Table->GotoBookmark(Saved);
        return Result;
    }
    TColumnKx* Col(int Index) { return Grid->Columns()->GetColumn(Index); }
    void Select(TDBGridKxSelectionType Kind) {
        switch (Kind) {
        case gstRecordBookmarks:
            Grid->SelectedRows()->SetCurrentRowSelected(true);
            break;
        // The first call sets one corner at column 0 of record 1 and the second extends to column
        // 1 of record 2, giving a block of two columns by two records.
        case gstRectangle:
            Grid->Selection()->Rect()->Select(0, BM(1), false);
            Grid->Selection()->Rect()->Select(1, BM(2), true);
            break;
        case gstColumns:
            Grid->Selection()->Columns()->Select(Col(1), false);
            break;
        case gstAll:
            Grid->Selection()->SelectAll();
            break;
        case gstNon:
            Grid->Selection()->Clear();
            break;
        }
        // Confirms that the grid accepted the requested kind; otherwise the checks would be judged
        // against another selection. A failure here leaves only this helper, and the calling test
        // goes on.
        ASSERT_EQ(Grid->Selection()->SelectionType(), Kind);
    }
    // Gives one character per operation in the order copy, cut, paste, delete, select all, with a
    // dash for a refusal. "C---A" means that only copy and select all are offered.
    std::string Checks() {
        std::string Result;
        Result += Grid->CheckCopyAction() ? "C" : "-";
        Result += Grid->CheckCutAction() ? "X" : "-";
        Result += Grid->CheckPasteAction() ? "V" : "-";
        Result += Grid->CheckDeleteAction() ? "D" : "-";
        Result += Grid->CheckSelectAllAction() ? "A" : "-";
        return Result;
    }
    int Id() { return Table->FieldByName(u"Id")->AsInteger(); }

    std::string Calls;
};

enum class ClipKind { None, Text, Interchange };

// The rows fill these members by position, so reordering the four flags would still compile but
// change what the cases mean. The "read-only grid" row reads true, true, false, false: active
// link, read-only grid, writable table, no insert.
struct CheckCase {
    const char* What;
    bool Active = true;
    bool GridReadOnly = false;
    bool TableReadOnly = false;
    bool Inserting = false;
    TDBGridKxAllowedOperations Allowed;
    TDBGridKxSelectionType Kind = gstNon;
    ClipKind Clip = ClipKind::Text;
    const char* Expected; // copy, cut, paste, delete, select all
};

const TDBGridKxAllowedOperations AllOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx};
// This set and the next each lack a single operation, which shows what a check depends on. With
// records selected, lacking update gives "CX-DA" and lacking delete gives "C-V-A".
const TDBGridKxAllowedOperations NoUpdate{alopInsertKx, alopDeleteKx, alopAppendKx};
const TDBGridKxAllowedOperations NoDelete{alopInsertKx, alopUpdateKx, alopAppendKx};

const CheckCase CheckCases[] = {
    {"inactive link: nothing", false, false, false, false, AllOperations, gstNon, ClipKind::Text, "-----"},
    {"no selection: nothing to delete or cut", true, false, false, false, AllOperations, gstNon, ClipKind::Text,
     "C-V-A"},
    {"read-only grid", true, true, false, false, AllOperations, gstAll, ClipKind::Text, "C---A"},
    {"read-only table", true, false, true, false, AllOperations, gstAll, ClipKind::Text, "C---A"},
    {"records need delete", true, false, false, false, NoDelete, gstRecordBookmarks, ClipKind::Text, "C-V-A"},
    {"records with delete", true, false, false, false, NoUpdate, gstRecordBookmarks, ClipKind::Text, "CX-DA"},
    {"all needs delete", true, false, false, false, NoDelete, gstAll, ClipKind::Text, "C-V-A"},
    {"a rectangle is cleared: update, not delete", true, false, false, false, NoDelete, gstRectangle, ClipKind::Text,
     "CXVDA"},
    {"a rectangle without update", true, false, false, false, NoUpdate, gstRectangle, ClipKind::Text, "C---A"},
    {"columns are cleared: update", true, false, false, false, NoDelete, gstColumns, ClipKind::Text, "CXVDA"},
    {"columns without update", true, false, false, false, NoUpdate, gstColumns, ClipKind::Text, "C---A"},
    {"paste takes the interchange format", true, false, false, false, AllOperations, gstNon, ClipKind::Interchange,
     "C-V-A"},
    {"paste needs text or the interchange format", true, false, false, false, AllOperations, gstNon, ClipKind::None,
     "C---A"},
    {"paste while inserting needs no update", true, false, false, true, NoUpdate, gstNon, ClipKind::Text, "C-V-A"},
};

TEST_F(EditActionsFixture, ChecksFollowLinkReadOnlyAllowedOperationsSelectionAndClipboard) {
    RecordHooks();
    for (const CheckCase& Case : CheckCases) {
        SCOPED_TRACE(Case.What);
        // The table is made writable before the case is prepared, and its read-only setting is
        // applied only once the record and selection are in place.
        Table->SetReadOnly(false);
        Grid->SetReadOnly(Case.GridReadOnly);
        Grid->SetAllowedOperations(Case.Allowed);
        Go(2);
        Select(Case.Kind);
        Table->SetReadOnly(Case.TableReadOnly);
        Clipboard()->Clear();
        if (Case.Clip == ClipKind::Text) {
            Clipboard()->SetAsText(u"x");
        } else if (Case.Clip == ClipKind::Interchange) {
            // Two arbitrary bytes are enough for paste to be offered, since the check goes by the
            // presence of the format.
            Clipboard()->SetAsData(RegisterClipboardFormat(GridInterchangeClipboardFormatName), TBytes{1, 2});
        }
        if (Case.Inserting) {
            Table->Insert();
        }
        // Disabling the source makes the link inactive just for the checks. It is enabled again
        // before the insert is cancelled and the selection cleared, so the next case starts from a
        // live link.
        Source->SetEnabled(Case.Active);
        EXPECT_EQ(Checks(), Case.Expected);
        Source->SetEnabled(true);
        // Cancelling drops the unposted record, so the following cases see the same three people.
        if (Case.Inserting) {
            Table->Cancel();
        }
        Table->SetReadOnly(false);
        Grid->Selection()->Clear();
    }
}

TEST_F(EditActionsFixture, WithoutTheExchangeFeatureOnlySelectAllIsOffered) {
    // The exchange feature sets the four hooks at its start-up; the data grid's own start-up leaves
    // them empty, and the checks then answer False even where everything else allows them.
    EXPECT_TRUE(GridCopyToClipboardProc == nullptr);
    EXPECT_TRUE(GridCutToClipboardProc == nullptr);
    EXPECT_TRUE(GridPasteFromClipboardProc == nullptr);
    EXPECT_TRUE(GridDeleteSelectionProc == nullptr);
    EXPECT_FALSE(GridFindDialogProc) << "no find dialog either";
    Grid->SetAllowedOperations(AllOperations);
    Select(gstAll);
    Clipboard()->SetAsText(u"x");
    EXPECT_EQ(Checks(), "----A");
    // Nothing but the hooks changes between the two readings, so the step from "----A" to "CXVDA"
    // is due to them alone.
    RecordHooks();
    EXPECT_EQ(Checks(), "CXVDA") << "every operation once its hook is set";
}

struct ActionCase {
    const char* What;
    // A factory rather than a ready action, so each use gets a fresh object. It is created without
    // an owner, and the caller must take ownership, as the tests do with an owning pointer.
    std::function<TBasicAction*()> Make;
    const char* Calls;
};

// Select all has to stay last: the test that runs these on the focused grid looks at the selection
// after the loop, and another case following it would select a rectangle again.
const ActionCase ActionCases[] = {
    {"copy", [] { return New<TEditCopy>(nullptr); }, "copy;"},
    {"cut", [] { return New<TEditCut>(nullptr); }, "cut;"},
    {"paste", [] { return New<TEditPaste>(nullptr); }, "paste;"},
    {"delete", [] { return New<TEditDelete>(nullptr); }, "delete;"},
    {"select all", [] { return New<TEditSelectAll>(nullptr); }, ""},
};

TEST_F(EditActionsFixture, EachStandardActionRunsItsOwnOperationOnTheFocusedGrid) {
    RecordHooks();
    Grid->SetAllowedOperations(AllOperations);
    Grid->SetEditActions({geaCutKx, geaCopyKx, geaPasteKx, geaDeleteKx, geaSelectAllKx});
    Clipboard()->SetAsText(u"x");
    for (const ActionCase& Case : ActionCases) {
        SCOPED_TRACE(Case.What);
        // The rectangle is selected anew for each case because cut and delete are refused without
        // a selection.
        Select(gstRectangle);
        Calls.clear();
        TOwnedPtr<TBasicAction> Action(Case.Make());
        EXPECT_TRUE(Action->Execute()) << "no handler: the focused grid takes it";
        EXPECT_EQ(Calls, Case.Calls);
    }
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll) << "select all ran the selection's SelectAll";
}

TEST_F(EditActionsFixture, WithCopyOnlyTheOtherActionsStayFreeForOtherControls) {
    // Testing every action against one class would let a paste, cut or delete action copy; each
    // kind is checked for itself, so only the copy action is the grid's.
    RecordHooks();
    Grid->SetAllowedOperations(AllOperations);
    Grid->SetEditActions({geaCopyKx});
    Select(gstRecordBookmarks);
    Clipboard()->SetAsText(u"x");
    for (const ActionCase& Case : ActionCases) {
        SCOPED_TRACE(Case.What);
        Calls.clear();
        TOwnedPtr<TBasicAction> Action(Case.Make());
        // The copy case is recognised by its label, so renaming that label in the table would turn
        // the expectation round for it.
        const bool IsCopy = std::string(Case.What) == "copy";
        EXPECT_EQ(Grid->UpdateAction(Action.get()), IsCopy);
        EXPECT_EQ(Grid->ExecuteAction(Action.get()), IsCopy);
        // Both the update and the execute call have run by now, so a single "copy;" also shows
        // that updating an action does not perform it.
        EXPECT_EQ(Calls, IsCopy ? "copy;" : "");
    }
    // Had the grid taken the select all action, the selection kind would now be gstAll.
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    bool Enabled = true;
    EXPECT_FALSE(Grid->UpdateEditAction(geaPasteKx, Enabled));
    EXPECT_TRUE(Enabled) << "an action the grid does not take keeps its state";
}

TEST_F(EditActionsFixture, AnUpdatedActionTakesTheGridsCheck) {
    RecordHooks();
    Grid->SetAllowedOperations(NoUpdate);
    Grid->SetEditActions({geaCopyKx, geaPasteKx});
    Clipboard()->SetAsText(u"x");
    TOwnedPtr<TEditPaste> Paste(New<TEditPaste>(nullptr));
    // Update returns true because the grid takes the action, even though its check fails; the
    // outcome of the check arrives separately in the action's enabled state.
    EXPECT_TRUE(Paste->Update());
    EXPECT_FALSE(Paste->Enabled()) << "paste needs alopUpdateKx outside an insert";
    EXPECT_FALSE(Paste->Execute());
    Grid->SetAllowedOperations(AllOperations);
    // The enabled state is refreshed by an update, so the action is updated again after the
    // allowed operations change.
    EXPECT_TRUE(Paste->Update());
    EXPECT_TRUE(Paste->Enabled());
    EXPECT_EQ(Calls, "");
}

TEST_F(EditActionsFixture, AnUnfocusedGridLeavesEditActionsToOtherControls) {
    RecordHooks();
    Grid->SetEditActions({geaCopyKx, geaSelectAllKx});
    TTestDBGridKx* Other = NewGrid();
    Other->SetTop(200);
    Other->SetFocus();
    Application()->ProcessMessages();
    // The remaining steps mean something only if the focus really moved, hence the fatal
    // assertion.
    ASSERT_FALSE(Grid->Focused());
    bool Enabled = true;
    EXPECT_FALSE(Grid->ExecuteEditAction(geaCopyKx));
    EXPECT_FALSE(Grid->UpdateEditAction(geaCopyKx, Enabled));
    EXPECT_EQ(Calls, "");
    // With the focus back, the same copy request succeeds, so focus alone decided the earlier
    // refusal.
    Grid->SetFocus();
    Application()->ProcessMessages();
    EXPECT_TRUE(Grid->ExecuteEditAction(geaCopyKx));
    EXPECT_EQ(Calls, "copy;");
}

} // namespace
} // namespace kx::test
