// DBGridKxSearchPanelStub.cpp: the tests' search strip and its installation for every test.
#include "tests/dbgrid/DBGridKxSearchPanelStub.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kx::test {

// The reference is a function-local static: the first call builds it, with the parent's reference
// passed in as its base, and later calls return the same object.
const TClassRef& TDBGridSearchPanelStubControlKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridSearchPanelStubControlKx>(
        u"TDBGridSearchPanelStubControlKx", &TCustomSearchPanelControlKx::StaticClass());
    return Ref;
}

// The inherited Create runs while FFindEdit is still null, so any sizing it causes relies on the
// null test in PlaceFindEdit. The handlers go on last, after the box has its parent and bounds, so
// this setup cannot reach them.
void TDBGridSearchPanelStubControlKx::Create(TComponent* AOwner) {
    TCustomSearchPanelControlKx::Create(AOwner);
    FFindEdit = New<TEdit>(this);
    FFindEdit->SetParent(this);
    FFindEdit->SetBounds(3, 3, 100, 17);
    FFindEdit->OnChange = TNotifyEvent(this, &TDBGridSearchPanelStubControlKx::FindEditChange);
    FFindEdit->OnKeyDown = TKeyEvent(this, &TDBGridSearchPanelStubControlKx::FindEditKeyDown);
}

// Null when the owner is not a grid; FindEditChange, FindEditKeyDown and CancelSearchEditorMode
// test for that before using the result.
TCustomDBGridKx* TDBGridSearchPanelStubControlKx::Grid() const {
    return dynamic_cast<TCustomDBGridKx*>(Owner());
}

String TDBGridSearchPanelStubControlKx::FindEditorText() {
    return FFindEdit->Text();
}

void TDBGridSearchPanelStubControlKx::SetFindEditorText(const String& Value) {
    // While the flag is up FindEditChange returns at once, so a text set by the program neither
    // searches nor filters. The scope guard lowers the flag even if SetText throws.
    FInternalChanging = true;
    const TScopeExit Done([this] { FInternalChanging = false; });
    FFindEdit->SetText(Value);
}

bool TDBGridSearchPanelStubControlKx::FindEditorFocused() {
    return FFindEdit->Focused();
}

void TDBGridSearchPanelStubControlKx::FocusFindEditor() {
    if (FFindEdit->CanFocus()) {
        FFindEdit->SetFocus();
    }
}

void TDBGridSearchPanelStubControlKx::SetFindEditorFont(TFont* Value) {
    FFindEdit->Font()->Assign(Value);
}

// The 6 is the margin of 3 above and below the box that PlaceFindEdit keeps: a box 17 high gives a
// strip of 23.
int TDBGridSearchPanelStubControlKx::CalcAutoHeight() {
    return FFindEdit->Height() + 6;
}

void TDBGridSearchPanelStubControlKx::ResetVisibleControls() {
    PlaceFindEdit();
}

void TDBGridSearchPanelStubControlKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomSearchPanelControlKx::SetBounds(ALeft, ATop, AWidth, AHeight);
    PlaceFindEdit();
}

void TDBGridSearchPanelStubControlKx::Resize() {
    TCustomSearchPanelControlKx::Resize();
    PlaceFindEdit();
}

void TDBGridSearchPanelStubControlKx::PlaceFindEdit() {
    if (FFindEdit != nullptr) {
        // A strip 250 wide gives a box of 244; one narrower than 6 gives 0 instead of a negative
        // width.
        FFindEdit->SetBounds(3, 3, std::max(0, Width() - 6), FFindEdit->Height());
    }
}

void TDBGridSearchPanelStubControlKx::BuildOptionsPopupMenu(TPopupMenu* Menu) {
    TMenuItem* Items = Menu->Items();
    // Entries leave from the last to the first, so no remaining index shifts. They are only taken
    // out of the menu here, not freed.
    while (Items->Count() > 0) {
        Items->Remove(Items->Items(Items->Count() - 1));
    }
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->Center() != nullptr) {
        G->Center()->BuildSearchPanelOptionsPopupMenu(G, Menu);
    }
}

// The operator's change: the grid searches, and filters while typing when asked to.
void TDBGridSearchPanelStubControlKx::FindEditChange(TObject*) {
    TCustomDBGridKx* G = Grid();
    if (FInternalChanging || G == nullptr) {
        return;
    }
    TDBGridSearchPanelKx* Panel = G->SearchPanel();
    const String Text = FindEditorText();
    Panel->AssignSearchingText(Text);
    SetIsEmptyState(Text.empty());
    G->Invalidate();
    const bool FilterWhileTyping = Panel->FilterEnabled() && Panel->FilterOnTyping();
    // An empty text has nothing to find, so the only work left is to drop a filter that typing may
    // have set.
    if (Text.empty()) {
        if (FilterWhileTyping) {
            G->RemoveSearchPanelFilter();
        }
        return;
    }
    // Filtering comes before the find, so that RestartFind looks through the rows the new filter
    // leaves.
    if (FilterWhileTyping) {
        G->ApplySearchPanelFilter(Text);
    }
    Panel->RestartFind(0);
}

// SetFindEditorText keeps the change handler silent, so the empty state, the grid's searching text
// and the filter must each be reset here.
void TDBGridSearchPanelStubControlKx::CancelSearchEditorMode() {
    SetFindEditorText(String());
    SetIsEmptyState(true);
    if (TCustomDBGridKx* G = Grid()) {
        G->SearchPanel()->AssignSearchingText(String());
        G->SetSearchEditorMode(false);
        G->RemoveSearchPanelFilter();
    }
}

// An empty box cancels; otherwise an enabled filter wins over finding, and Shift then has no
// effect. The grid is used untested because FindEditKeyDown has already returned on null.
void TDBGridSearchPanelStubControlKx::FindEditorEnter(bool Shift) {
    TCustomDBGridKx* G = Grid();
    if (FindEditorText().empty()) {
        CancelSearchEditorMode();
    } else if (G->SearchPanel()->FilterEnabled()) {
        G->ApplySearchPanelFilter(FindEditorText());
    } else if (Shift) {
        G->SearchPanel()->FindPrev();
    } else {
        G->SearchPanel()->FindNext();
    }
}

void TDBGridSearchPanelStubControlKx::FindEditKeyDown(TObject*, Word& Key, TShiftState Shift) {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) {
        return;
    }
    switch (Key) {
    case VK_DOWN:
        G->SearchPanel()->FindNext();
        break;
    case VK_UP:
        G->SearchPanel()->FindPrev();
        break;
    case VK_TAB:
        G->SetSearchEditorMode(false);
        break;
    case VK_ESCAPE:
        CancelSearchEditorMode();
        break;
    case VK_RETURN:
        FindEditorEnter(Shift.Contains(ssShift));
        break;
    default:
        return;
    }
    // A zeroed key tells the edit box that the stroke is used up. Other keys returned earlier with
    // Key intact, so letters still reach the box.
    Key = 0;
}

namespace {

// Every grid of the data grid's tests gets the stub strip.
class SearchPanelStubEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The grid is passed as the strip's owner, which is where Grid() looks for it.
        SetDBGridSearchPanelControlFactoryKx(
            [](TCustomDBGridKx* Grid) { return New<TDBGridSearchPanelStubControlKx>(Grid); });
    }
    void TearDown() override { SetDBGridSearchPanelControlFactoryKx(nullptr); }
};

// Initialising this variable registers the environment before the tests run. GoogleTest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const SearchPanelStubEnv =
    ::testing::AddGlobalTestEnvironment(new SearchPanelStubEnvironment);

} // namespace

} // namespace kx::test
