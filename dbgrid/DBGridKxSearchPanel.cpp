// DBGridKxSearchPanel.cpp: the search panel's settings object, the highlight requests, the search
// panel control's seam (its unimplemented operations raise) with the data grid's binding, and the
// stand-in control with a plain edit box that the grid gets when no add-on installed one.
//
// Visible follows the settings (Enabled, PersistentShowing, a searching text, activation) and each
// change places the control again; Active is the grid's SearchEditorMode unless the panel is placed
// by the application (splExternal), where the panel keeps its own flag.
#include "dbgrid/DBGridKxParts.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DbUtilsKx.h"

#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdEdit.h"

#include <algorithm>

namespace kx {

namespace {

[[noreturn]] void RaiseSearchPanelStub(const char16_t* Operation) {
    throw Exception(String(u"Method TSearchPanelControlKx.") + Operation + u" is not implemented.");
}

TDBGridSearchPanelControlFactoryKx& SearchPanelControlFactory() {
    static TDBGridSearchPanelControlFactoryKx Factory;
    return Factory;
}

} // namespace

// ---- TDBGridSearchPanelKx

void TDBGridSearchPanelKx::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    FGrid = dynamic_cast<TCustomDBGridKx*>(AOwner);
    SetSubComponent(true);
}

void TDBGridSearchPanelKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBGridSearchPanelKx*>(Source);
    if (Src == nullptr) {
        TComponent::Assign(Source);
        return;
    }
    SetEnabled(Src->FEnabled);
    SetCaseSensitive(Src->FCaseSensitive);
    SetFilterEnabled(Src->FFilterEnabled);
    SetFilterOnTyping(Src->FFilterOnTyping);
    SetLocation(Src->FLocation);
    SetOptionsPopupMenuItems(Src->FOptionsPopupMenuItems);
    SetPersistentShowing(Src->FPersistentShowing);
    SetSearchScope(Src->FSearchScope);
    SetShortCut(Src->FShortCut);
    SetCellBeginsWithMode(Src->FCellBeginsWithMode);
    SetWholeWords(Src->FWholeWords);
    OnCheckCellHitSearch = Src->OnCheckCellHitSearch;
    OnGetHighlightStrings = Src->OnGetHighlightStrings;
    OnSearchEditChange = Src->OnSearchEditChange;
    OnSearchEditKeyDown = Src->OnSearchEditKeyDown;
    OnSearchEditKeyUp = Src->OnSearchEditKeyUp;
    OnSearchEditKeyPress = Src->OnSearchEditKeyPress;
}

TSearchPanelControlKx* TDBGridSearchPanelKx::Control() const {
    return FGrid != nullptr ? FGrid->SearchPanelControl() : nullptr;
}

void TDBGridSearchPanelKx::Repaint() {
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

void TDBGridSearchPanelKx::PlaceInGrid() {
    if (FGrid != nullptr && !FGrid->ComponentState().Contains(csDestroying)) {
        FGrid->PlaceSearchPanel();
    }
}

void TDBGridSearchPanelKx::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    SetVisible((FPersistentShowing || !FSearchingText.empty()) && Value);
}

void TDBGridSearchPanelKx::SetCaseSensitive(bool Value) {
    if (Value == FCaseSensitive) {
        return;
    }
    FCaseSensitive = Value;
    Repaint();
}

void TDBGridSearchPanelKx::SetCellBeginsWithMode(bool Value) {
    if (Value == FCellBeginsWithMode) {
        return;
    }
    FCellBeginsWithMode = Value;
    Repaint();
}

void TDBGridSearchPanelKx::SetFilterEnabled(bool Value) {
    if (Value == FFilterEnabled) {
        return;
    }
    FFilterEnabled = Value;
    PlaceInGrid();
}

void TDBGridSearchPanelKx::SetLocation(TSearchPanelLocationKx Value) {
    if (Value == FLocation) {
        return;
    }
    FLocation = Value;
    PlaceInGrid();
}

void TDBGridSearchPanelKx::SetOptionsPopupMenuItems(TDBGridSearchPanelOptionsMenuItemsKx Value) {
    if (Value == FOptionsPopupMenuItems) {
        return;
    }
    FOptionsPopupMenuItems = Value;
    if (TSearchPanelControlKx* C = Control()) {
        C->ResetVisibleControls();
    }
}

void TDBGridSearchPanelKx::SetPersistentShowing(bool Value) {
    if (Value == FPersistentShowing) {
        return;
    }
    FPersistentShowing = Value;
    if ((Value || !FSearchingText.empty()) && FEnabled) {
        SetVisible(true);
    }
    if (!Value && !Active()) {
        SetVisible(false);
    }
}

void TDBGridSearchPanelKx::SetSearchScope(TDBGridSearchPanelScopeKx Value) {
    if (Value == FSearchScope) {
        return;
    }
    FSearchScope = Value;
    Repaint();
}

void TDBGridSearchPanelKx::SetWholeWords(bool Value) {
    if (Value == FWholeWords) {
        return;
    }
    FWholeWords = Value;
    Repaint();
}

bool TDBGridSearchPanelKx::Active() const {
    if (FLocation == splExternal || FGrid == nullptr) {
        return FActive;
    }
    return FGrid->SearchEditorMode();
}

void TDBGridSearchPanelKx::SetActive(bool Value) {
    if (FLocation == splExternal || FGrid == nullptr) {
        SwitchSearchActive(Value);
        return;
    }
    FGrid->SetSearchEditorMode(Value);
}

void TDBGridSearchPanelKx::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    PlaceInGrid();
}

void TDBGridSearchPanelKx::SetSearchingText(const String& Value) {
    if (Value == FSearchingText) {
        return;
    }
    FSearchingText = Value;
    if (FLocation != splExternal) {
        if (TSearchPanelControlKx* C = Control()) {
            C->SetFindEditorText(Value);
            C->SetIsEmptyState(Value.empty());
        }
    }
    if (FPersistentShowing || !Value.empty()) {
        SetVisible(true);
    }
    Repaint();
}

void TDBGridSearchPanelKx::SetFoundColumnIndex(int Value) {
    if (Value == FFoundColumnIndex) {
        return;
    }
    if (FGrid != nullptr) {
        if (!FGrid->Options().Contains(dgRowSelect)) {
            FGrid->SetSelectedIndex(Value);
        } else if (Value >= 0) {
            FGrid->MakeCellVisible(TGridCoord{FGrid->DataToRawColumn(Value), FGrid->Row()}, true, false);
        }
    }
    FFoundColumnIndex = Value;
    if (FGrid != nullptr) {
        FGrid->InvalidateVisibleRow(FGrid->Row());
    }
}

bool TDBGridSearchPanelKx::Find(TLocateTextDirectionKx Direction, Cardinal TimeOut, TLocateTextOptionsKx Extra) {
    if (FGrid == nullptr) {
        return false;
    }
    TLocateTextOptionsKx Options{ltoCaseInsensitiveKx, ltoIgnoteCurrentPosKx, ltoStopOnEscapeKx,
                                 ltoRestartAfterLastHitKx, ltoStopKeyMessageKx};
    if (FSearchScope == gssEntireGridKx) {
        Options.Include(ltoAllFieldsKx);
    }
    Options = Options | Extra;
    const TLocateTextMatchingKx Matching = FSearchingText.empty() ? ltmWholeKx : ltmAnyPartKx;
    TCustomDBGridKx* G = FGrid;
    return G->LocateText(G, String(), FSearchingText, Options, Direction, Matching, lttInAllNodesKx, TimeOut,
                         TCheckColumnValueAcceptEventKx(
                             [G](TColumnKx* Column, bool& Accept) { G->CheckCellHitSearchPanelData(Column, Accept); }));
}

void TDBGridSearchPanelKx::FindNext() {
    TLocateTextOptionsKx Extra;
    if (FWholeWords) {
        Extra.Include(ltoWholeWordsKx);
    }
    Find(ltdDownKx, 0, Extra);
}

void TDBGridSearchPanelKx::FindPrev() {
    Find(ltdUpKx, 0, TLocateTextOptionsKx{});
}

void TDBGridSearchPanelKx::RestartFind(Cardinal TimeOut) {
    Find(ltdAllKx, TimeOut, TLocateTextOptionsKx{});
}

int TDBGridSearchPanelKx::InGridVertCaptureSize() const {
    TSearchPanelControlKx* C = Control();
    if (!FVisible || FLocation != splGridTopKx || C == nullptr) {
        return 0;
    }
    return C->Height();
}

bool TDBGridSearchPanelKx::SearchEditorFocused() const {
    if (FLocation == splExternal) {
        return FActive;
    }
    TSearchPanelControlKx* C = Control();
    return C != nullptr && C->Visible() && C->FindEditorFocused();
}

void TDBGridSearchPanelKx::SwitchSearchActive(bool Flag) {
    const bool Focused = SearchEditorFocused();
    if (Flag && !Focused) {
        if (FLocation != splExternal) {
            SetVisible(true);
            TSearchPanelControlKx* C = Control();
            if (C != nullptr && C->Showing()) {
                C->FocusFindEditor();
            }
        }
        FActive = true;
        Repaint();
        return;
    }
    if (!Flag && Focused) {
        if (FLocation != splExternal) {
            if (FGrid != nullptr && !FGrid->ComponentState().Contains(csDestroying) && FGrid->HandleAllocated() &&
                FGrid->CanFocus()) {
                FGrid->SetFocus();
            }
            if (!FPersistentShowing && FSearchingText.empty()) {
                SetVisible(false);
            }
        }
        FActive = false;
        Repaint();
    }
}

// ---- TGridHighlightTextParamsKx

const TClassRef& TGridHighlightTextParamsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridHighlightTextParamsKx>(u"TGridHighlightTextParamsKx", &TPersistent::StaticClass());
    return Ref;
}

TGridHighlightTextParamsKx::TGridHighlightTextParamsKx() : FColumnsList(std::make_unique<TColumnsKxList>()) {}

TGridHighlightTextParamsKx::~TGridHighlightTextParamsKx() = default;

void TGridHighlightTextParamsKx::SetColumnsList(const TColumnsKxList* Value) {
    FColumnsList->Clear();
    if (Value == nullptr) {
        return;
    }
    for (int I = 0; I < Value->Count(); ++I) {
        FColumnsList->Add(Value->GetColumn(I));
    }
}

// ---- the search panel control's seam

const TClassRef& TSearchPanelControlKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSearchPanelControlKx>(u"TSearchPanelControlKx", &TCustomControl::StaticClass());
    return Ref;
}

bool TSearchPanelControlKx::GetMasterControlSearchEditMode() {
    RaiseSearchPanelStub(u"GetMasterControlSearchEditMode");
}

void TSearchPanelControlKx::SetMasterControlSearchEditMode(bool) {
    RaiseSearchPanelStub(u"SetMasterControlSearchEditMode");
}

bool TSearchPanelControlKx::CancelSearchFilterEnable() {
    RaiseSearchPanelStub(u"CancelSearchFilterEnable");
}

bool TSearchPanelControlKx::MasterControlFilterEnabled() {
    RaiseSearchPanelStub(u"MasterControlFilterEnabled");
}

void TSearchPanelControlKx::AcquireMasterControlFocus() {
    RaiseSearchPanelStub(u"AcquireMasterControlFocus");
}

void TSearchPanelControlKx::MasterControlApplySearchFilter() {
    RaiseSearchPanelStub(u"MasterControlApplySearchFilter");
}

void TSearchPanelControlKx::MasterControlCancelSearchEditorMode() {
    RaiseSearchPanelStub(u"MasterControlCancelSearchEditorMode");
}

void TSearchPanelControlKx::MasterControlFindNext() {
    RaiseSearchPanelStub(u"MasterControlFindNext");
}

void TSearchPanelControlKx::MasterControlFindPrev() {
    RaiseSearchPanelStub(u"MasterControlFindPrev");
}

String TSearchPanelControlKx::FindEditorText() {
    RaiseSearchPanelStub(u"FindEditorText");
}

void TSearchPanelControlKx::SetFindEditorText(const String&) {
    RaiseSearchPanelStub(u"SetFindEditorText");
}

bool TSearchPanelControlKx::FindEditorFocused() {
    RaiseSearchPanelStub(u"FindEditorFocused");
}

void TSearchPanelControlKx::FocusFindEditor() {
    RaiseSearchPanelStub(u"FocusFindEditor");
}

void TSearchPanelControlKx::SetFindEditorFont(TFont*) {
    RaiseSearchPanelStub(u"SetFindEditorFont");
}

void TSearchPanelControlKx::SetIsEmptyState(bool) {
    RaiseSearchPanelStub(u"IsEmptyState");
}

int TSearchPanelControlKx::CalcAutoHeight() {
    RaiseSearchPanelStub(u"CalcAutoHeight");
}

void TSearchPanelControlKx::ResetVisibleControls() {
    RaiseSearchPanelStub(u"ResetVisibleControls");
}

// ---- the data grid's binding

const TClassRef& TDBGridSearchPanelControlKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridSearchPanelControlKx>(u"TDBGridSearchPanelControlKx",
                                                                           &TSearchPanelControlKx::StaticClass());
    return Ref;
}

TCustomDBGridKx* TDBGridSearchPanelControlKx::Grid() const {
    return dynamic_cast<TCustomDBGridKx*>(Owner());
}

bool TDBGridSearchPanelControlKx::GetMasterControlSearchEditMode() {
    return Grid() != nullptr && Grid()->SearchEditorMode();
}

void TDBGridSearchPanelControlKx::SetMasterControlSearchEditMode(bool Value) {
    if (Grid() != nullptr) {
        Grid()->SetSearchEditorMode(Value);
    }
}

bool TDBGridSearchPanelControlKx::CancelSearchFilterEnable() {
    return GetMasterControlSearchEditMode();
}

bool TDBGridSearchPanelControlKx::IsOptionsButtonVisible() {
    return Grid() != nullptr && !Grid()->SearchPanel()->OptionsPopupMenuItems().Empty();
}

bool TDBGridSearchPanelControlKx::MasterControlFilterEnabled() {
    return Grid() != nullptr && Grid()->SearchPanel()->FilterEnabled();
}

void TDBGridSearchPanelControlKx::AcquireMasterControlFocus() {
    if (Grid() != nullptr && Grid()->CanFocus()) {
        Grid()->SetFocus();
    }
}

void TDBGridSearchPanelControlKx::MasterControlApplySearchFilter() {
    if (Grid() != nullptr) {
        Grid()->ApplySearchPanelFilter(FindEditorText());
    }
}

void TDBGridSearchPanelControlKx::MasterControlCancelSearchEditorMode() {
    if (Grid() == nullptr) {
        return;
    }
    Grid()->SearchPanel()->AssignSearchingText(FindEditorText());
    SetMasterControlSearchEditMode(false);
    Grid()->RemoveSearchPanelFilter();
}

void TDBGridSearchPanelControlKx::MasterControlFindNext() {
    if (Grid() != nullptr) {
        Grid()->SearchPanel()->FindNext();
    }
}

void TDBGridSearchPanelControlKx::MasterControlFindPrev() {
    if (Grid() != nullptr) {
        Grid()->SearchPanel()->FindPrev();
    }
}

void TDBGridSearchPanelControlKx::FindEditorUserChanged() {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr) {
        return;
    }
    TDBGridSearchPanelKx* Panel = G->SearchPanel();
    if (Panel->OnSearchEditChange) {
        Panel->OnSearchEditChange(G, nullptr);
    }
    const String Text = FindEditorText();
    Panel->AssignSearchingText(Text);
    SetIsEmptyState(Text.empty());
    G->Invalidate();
    const bool FilterWhileTyping = Panel->FilterEnabled() && Panel->FilterOnTyping();
    if (Text.empty()) {
        if (FilterWhileTyping) {
            G->RemoveSearchPanelFilter();
        }
        return;
    }
    if (FilterWhileTyping) {
        MasterControlApplySearchFilter();
    }
    Panel->RestartFind(0);
}

void TDBGridSearchPanelControlKx::BuildOptionsPopupMenu(TPopupMenu* Menu) {
    TMenuItem* Items = Menu->Items();
    while (Items->Count() > 0) {
        Items->Remove(Items->Items(Items->Count() - 1));
    }
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->Center() != nullptr) {
        G->Center()->BuildSearchPanelOptionsPopupMenu(G, Menu);
    }
}

void TDBGridSearchPanelControlKx::CancelSearchEditorMode() {
    SetFindEditorText(String());
    SetIsEmptyState(true);
    MasterControlCancelSearchEditorMode();
}

void TDBGridSearchPanelControlKx::FindEditorEnter(bool Shift) {
    if (FindEditorText().empty()) {
        CancelSearchEditorMode();
    } else if (MasterControlFilterEnabled()) {
        MasterControlApplySearchFilter();
    } else if (Shift) {
        MasterControlFindPrev();
    } else {
        MasterControlFindNext();
    }
}

// ---- the stand-in control

const TClassRef& TDBGridSearchPanelStubControlKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridSearchPanelStubControlKx>(
        u"TDBGridSearchPanelStubControlKx", &TDBGridSearchPanelControlKx::StaticClass());
    return Ref;
}

void TDBGridSearchPanelStubControlKx::Create(TComponent* AOwner) {
    TDBGridSearchPanelControlKx::Create(AOwner);
    FFindEdit = New<TEdit>(this);
    FFindEdit->SetParent(this);
    FFindEdit->SetBounds(3, 3, 100, 17);
    FFindEdit->OnChange = TNotifyEvent(this, &TDBGridSearchPanelStubControlKx::FindEditChange);
    FFindEdit->OnKeyDown = TKeyEvent(this, &TDBGridSearchPanelStubControlKx::FindEditKeyDown);
}

String TDBGridSearchPanelStubControlKx::FindEditorText() {
    return FFindEdit->Text();
}

void TDBGridSearchPanelStubControlKx::SetFindEditorText(const String& Value) {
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

int TDBGridSearchPanelStubControlKx::CalcAutoHeight() {
    return FFindEdit->Height() + 6;
}

void TDBGridSearchPanelStubControlKx::ResetVisibleControls() {
    PlaceFindEdit();
}

void TDBGridSearchPanelStubControlKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TDBGridSearchPanelControlKx::SetBounds(ALeft, ATop, AWidth, AHeight);
    PlaceFindEdit();
}

void TDBGridSearchPanelStubControlKx::Resize() {
    TDBGridSearchPanelControlKx::Resize();
    PlaceFindEdit();
}

// The find box across the panel, 3 pixels in from its edges.
void TDBGridSearchPanelStubControlKx::PlaceFindEdit() {
    if (FFindEdit != nullptr) {
        FFindEdit->SetBounds(3, 3, std::max(0, Width() - 6), FFindEdit->Height());
    }
}

void TDBGridSearchPanelStubControlKx::FindEditChange(TObject*) {
    if (!FInternalChanging) {
        FindEditorUserChanged();
    }
}

void TDBGridSearchPanelStubControlKx::FindEditKeyDown(TObject*, Word& Key, TShiftState Shift) {
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->SearchPanel()->OnSearchEditKeyDown) {
        G->SearchPanel()->OnSearchEditKeyDown(G, nullptr, Key, Shift);
    }
    const bool Plain = !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    if (!Plain) {
        return;
    }
    switch (Key) {
    case VK_DOWN:
        MasterControlFindNext();
        break;
    case VK_UP:
        MasterControlFindPrev();
        break;
    case VK_TAB:
        SetMasterControlSearchEditMode(false);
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
    Key = 0;
}

void SetDBGridSearchPanelControlFactoryKx(TDBGridSearchPanelControlFactoryKx Factory) {
    SearchPanelControlFactory() = std::move(Factory);
}

TDBGridSearchPanelControlKx* NewDBGridSearchPanelControlKx(TCustomDBGridKx* Grid) {
    if (const TDBGridSearchPanelControlFactoryKx& Factory = SearchPanelControlFactory()) {
        return Factory(Grid);
    }
    return New<TDBGridSearchPanelStubControlKx>(Grid);
}

} // namespace kx
