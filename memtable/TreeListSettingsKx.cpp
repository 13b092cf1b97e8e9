// TreeListSettingsKx.cpp: TMemTableTreeListKx.
#include "memtable/TreeListSettingsKx.h"

#include "memtable/MemTableKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordTreeKx.h"
#include "memtable/RecordsViewKx.h"

#include "gridbase/KxLibVCL.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace kx {

namespace {

// Controls come back on every path, so a failing rebuild never leaves the grids frozen.
class TControlsDisabledGuard {
public:
    // If DisableControls throws, construction fails and the destructor does not run, so no
    // unmatched EnableControls follows.
    explicit TControlsDisabledGuard(TDataSet& DataSet) : FDataSet(DataSet) { DataSet.DisableControls(); }
    // A destructor is noexcept unless told otherwise, so without noexcept(false) an exception let
    // out of EnableControls would end the program.
    ~TControlsDisabledGuard() noexcept(false) {
        RunCleanup(FUncaught, [this] { FDataSet.EnableControls(); });
    }
    // A copy would run EnableControls a second time for a single DisableControls.
    TControlsDisabledGuard(const TControlsDisabledGuard&) = delete;
    TControlsDisabledGuard& operator=(const TControlsDisabledGuard&) = delete;

private:
    TDataSet& FDataSet;
    // Taken when the guard is made, so the cleanup can tell an exception that began inside the
    // guarded block from one already in flight before it.
    int FUncaught = std::uncaught_exceptions();
};

// With loPartialKey a longer record text is cut to the key's length before comparing: key "Ab"
// against "abacus" compares "ab", which matches only if loCaseInsensitive is set too. A shorter
// text is not cut, so "A" does not match "Ab", while an empty key cuts every text to nothing and
// matches any record.
bool TextMatches(const String& RecordText, const String& KeyText, TLocateOptions Options) {
    String Text = RecordText;
    if (Options.Contains(loPartialKey) && Text.size() > KeyText.size()) {
        Text.resize(KeyText.size());
    }
    if (Options.Contains(loCaseInsensitive)) {
        return CompareTextLocale(Text, KeyText) == 0;
    }
    return CompareStrLocale(Text, KeyText) == 0;
}

} // namespace

// The class description is built on the first call and shared by later ones.
const TClassRef& TMemTableTreeListKx::StaticClass() {
    using T = TMemTableTreeListKx;
    static const TClassRef Ref =
        TClassBuilder<T>(u"TMemTableTreeListKx", &TPersistent::StaticClass())
            .BoolProp(u"Active", &T::Active, &T::SetActive)
            .Default(false)
            .StrProp(u"KeyFieldName", &T::KeyFieldName, &T::SetKeyFieldName)
            .StrProp(u"RefParentFieldName", &T::RefParentFieldName, &T::SetRefParentFieldName)
            .BoolProp(u"DefaultNodeExpanded", &T::DefaultNodeExpanded, &T::SetDefaultNodeExpanded)
            .Default(false)
            .BoolProp(u"DefaultNodeHasChildren", &T::DefaultNodeHasChildren, &T::SetDefaultNodeHasChildren)
            .Default(false)
            .BoolProp(u"FullBuildCheck", &T::FullBuildCheck, &T::SetFullBuildCheck)
            .Default(true)
            .BoolProp(u"FilterNodeIfParentVisible", &T::FilterNodeIfParentVisible, &T::SetFilterNodeIfParentVisible)
            .Default(true)
            .Build();
    return Ref;
}

// AMemTable must not be null and must already have its records view, because Tree() goes through
// both.
void TMemTableTreeListKx::Create(TCustomMemTableKx* AMemTable) {
    TPersistent::Create();
    FMemTable = AMemTable;
    // Agrees with the default declared for FullBuildCheck in StaticClass.
    Tree()->SetFullBuildCheck(true);
}

TPersistent* TMemTableTreeListKx::GetOwner() const {
    return FMemTable;
}

// Asked of the view at each call rather than kept, so this object holds no tree pointer that could
// go stale.
TMemoryTreeListKx* TMemTableTreeListKx::Tree() const {
    return FMemTable->RecordsView()->MemoryTreeList();
}

// --- Properties ---

bool TMemTableTreeListKx::Active() const {
    if (FMemTable->ComponentState().Contains(csLoading)) {
        return FLoadingActive;
    }
    return FMemTable->RecordsView()->ViewAsTreeList();
}

void TMemTableTreeListKx::SetActive(bool Value) {
    if (FMemTable->ComponentState().Contains(csLoading)) {
        FLoadingActive = Value;
        return;
    }
    // The check guards a real switch only; setting the present value skips it but still goes
    // through the view and the resync below.
    if (Value != Active()) {
        FMemTable->CheckViewSteady(u"The tree view");
    }
    {
        TControlsDisabledGuard Guard(*FMemTable);
        FMemTable->RecordsView()->SetViewAsTreeList(Value);
        if (FMemTable->Active()) {
            // The switch can change which rows exist and their order, so the cursor is put back on
            // its record before Resync refills the row buffers around it.
            FMemTable->SyncCursorToActiveRecord();
            FMemTable->Resync({});
        }
    }
}

const String& TMemTableTreeListKx::KeyFieldName() const {
    return FMemTable->RecordsView()->TreeViewKeyFieldName();
}

void TMemTableTreeListKx::SetKeyFieldName(const String& Value) {
    FMemTable->RecordsView()->SetTreeViewKeyFieldName(Value);
}

const String& TMemTableTreeListKx::RefParentFieldName() const {
    return FMemTable->RecordsView()->TreeViewRefParentFieldName();
}

void TMemTableTreeListKx::SetRefParentFieldName(const String& Value) {
    FMemTable->RecordsView()->SetTreeViewRefParentFieldName(Value);
}

bool TMemTableTreeListKx::DefaultNodeExpanded() const {
    return Tree()->DefaultNodeExpanded();
}

void TMemTableTreeListKx::SetDefaultNodeExpanded(bool Value) {
    Tree()->SetDefaultNodeExpanded(Value);
}

bool TMemTableTreeListKx::DefaultNodeHasChildren() const {
    return Tree()->DefaultNodeHasChildren();
}

void TMemTableTreeListKx::SetDefaultNodeHasChildren(bool Value) {
    Tree()->SetDefaultNodeHasChildren(Value);
}

bool TMemTableTreeListKx::FullBuildCheck() const {
    return Tree()->FullBuildCheck();
}

void TMemTableTreeListKx::SetFullBuildCheck(bool Value) {
    Tree()->SetFullBuildCheck(Value);
}

bool TMemTableTreeListKx::FilterNodeIfParentVisible() const {
    return Tree()->FilterNodeIfParentVisible();
}

void TMemTableTreeListKx::SetFilterNodeIfParentVisible(bool Value) {
    Tree()->SetFilterNodeIfParentVisible(Value);
}

// --- Whole-tree operations ---

void TMemTableTreeListKx::SetAllExpanded(bool Expanded) {
    TMemoryTreeListKx* TreeList = Tree();
    TBaseTreeNodeKx* Root = TreeList->Root();
    // Only the root's direct children are visited; the true argument carries the change into the
    // branches below them.
    for (int I = 0; I < Root->Count(); ++I) {
        if (Expanded) {
            TreeList->Expand(Root->Items(I), true);
        } else {
            TreeList->Collapse(Root->Items(I), true);
        }
    }
    // Runs after the loop, so the list of visible rows reflects the final state of every branch.
    TreeList->BuildVisibleItems();
}

void TMemTableTreeListKx::FullCollapse() {
    {
        TControlsDisabledGuard Guard(*FMemTable);
        SetAllExpanded(false);
        if (FMemTable->Active()) {
            FMemTable->SyncCursorToActiveRecord();
            FMemTable->Resync({});
        }
    }
    // Raised after the guard's block has closed, so the handler runs once the guard has enabled
    // the controls again. FullExpand raises no such event.
    if (FMemTable->Active() && FMemTable->AfterScroll) {
        FMemTable->AfterScroll(FMemTable);
    }
}

void TMemTableTreeListKx::FullExpand() {
    TControlsDisabledGuard Guard(*FMemTable);
    SetAllExpanded(true);
    if (FMemTable->Active()) {
        FMemTable->SyncCursorToActiveRecord();
        FMemTable->Resync({});
    }
}

// --- Locate ---

TMemRecViewKx* TMemTableTreeListKx::FindNode(const String& KeyFields, const Variant& KeyValues,
                                             TLocateOptions Options) {
    std::vector<TField*> Keys;
    FMemTable->GetFieldList(Keys, KeyFields);
    // Options count only for a single key field. With "Name;City" the search goes by values and
    // loPartialKey or loCaseInsensitive has no effect.
    const bool ByText = !Options.Empty() && KeyFields.find(u';') == String::npos && Keys.size() == 1;
    const String KeyText = ByText ? VarToStr(KeyValues) : String();
    for (TMemRecViewKx* Node : Tree()->AccountableItems()) {
        TMemoryRecordKx* MemRec = Node->Rec();
        if (!ByText) {
            if (FMemTable->RecordMatchesByValues(MemRec, Keys, KeyValues)) {
                return Node;
            }
            continue;
        }
        // The field takes no record argument, so the guard points its reads at MemRec instead of
        // the cursor's record; it must live until the comparison is done.
        const TCustomMemTableKx::TInstantReadGuard Guard(*FMemTable, MemRec);
        if (TextMatches(Keys.front()->AsString(), KeyText, Options)) {
            return Node;
        }
    }
    return nullptr;
}

bool TMemTableTreeListKx::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    // Comes before the search, so an edit in progress is settled before records are compared.
    FMemTable->CheckBrowseMode();
    if (FMemTable->IsEmpty()) {
        return false;
    }
    TMemRecViewKx* Found = FindNode(KeyFields, KeyValues, Options);
    if (!Found) {
        return false;
    }
    // The walk starts at the found node, so that node is opened as well as its ancestors, and it
    // ends at level 0 or where there is no parent.
    for (TMemRecViewKx* Node = Found; Node && Node->Level() > 0; Node = Node->NodeParent()) {
        Node->SetNodeExpanded(true);
    }
    // The opened branches must enter the visible rows before GotoRecord looks for the record
    // there.
    Tree()->BuildVisibleItems();
    return FMemTable->GotoRecord(Found->Rec());
}

} // namespace kx
