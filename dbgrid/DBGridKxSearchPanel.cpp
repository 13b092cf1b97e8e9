// DBGridKxSearchPanel.cpp: the search panel's settings object, the highlight requests and the
// factory of the search panel control that the add-ons install.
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

// The factory lives in a function-local static, so it is built on the first call and can already
// take an installation from another unit's static initialisation.
TDBGridSearchPanelControlFactoryKx& SearchPanelControlFactory() {
    static TDBGridSearchPanelControlFactoryKx Factory;
    return Factory;
}

} // namespace

// ---- TDBGridSearchPanelKx

void TDBGridSearchPanelKx::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    // An owner that is not a grid leaves FGrid null; the methods below therefore test it and fall
    // back to the panel's own state.
    FGrid = dynamic_cast<TCustomDBGridKx*>(AOwner);
    SetSubComponent(true);
}

// Copies the settings and the events, but not the searching text, the active flag or the
// visibility. The visibility follows from the setters: with Enabled and PersistentShowing going
// from false to true and no text, SetEnabled leaves the panel hidden and SetPersistentShowing then
// shows it.
void TDBGridSearchPanelKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBGridSearchPanelKx*>(Source);
    // A source of another class is left to the base class.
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

// Null without a grid and also while the grid has no panel control, so callers test the result.
TCustomSearchPanelControlKx* TDBGridSearchPanelKx::Control() const {
    return FGrid != nullptr ? FGrid->SearchPanelControl() : nullptr;
}

void TDBGridSearchPanelKx::Repaint() {
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

void TDBGridSearchPanelKx::PlaceInGrid() {
    // A grid being destroyed is not asked to lay out its panel again.
    if (FGrid != nullptr && !FGrid->ComponentState().Contains(csDestroying)) {
        FGrid->PlaceSearchPanel();
    }
}

void TDBGridSearchPanelKx::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    // Enabling shows the panel only if it is persistent or has a text to show; disabling hides it
    // in both cases.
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
    // The menu items concern the control's own parts, so the control is told directly and the
    // panel is not placed again.
    if (TCustomSearchPanelControlKx* C = Control()) {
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
    // An active panel stays visible when persistence is switched off. SwitchSearchActive hides it
    // later, when the editor loses its activation and the searching text is empty.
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

// Inside a grid the request goes through the grid's search editor mode, which Active reads back;
// an external panel, or one without a grid, switches its own flag.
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
    // The text is stored before the control gets it, so a control that reports the same text back
    // ends at the comparison above instead of going round again.
    FSearchingText = Value;
    // An external panel's editor belongs to the application and is not written to.
    if (FLocation != splExternal) {
        if (TCustomSearchPanelControlKx* C = Control()) {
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
        // Without row selection the hit becomes the selected column. With dgRowSelect the cell is
        // only scrolled into view, and an index below 0 scrolls nowhere.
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

// Runs the grid's LocateText over the grid itself with a fixed set of options. Extra can add
// options to that set but cannot take one out.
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
    // An empty text is a part of any other text, so it is compared with the whole value instead.
    const TLocateTextMatchingKx Matching = FSearchingText.empty() ? ltmWholeKx : ltmAnyPartKx;
    TCustomDBGridKx* G = FGrid;
    // The callback hands each column to CheckCellHitSearchPanelData, the test the search filter
    // also uses to accept records, so a find and the filter agree on what a hit is.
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

// Searches in the ltdAllKx direction and passes on the caller's time limit, where FindNext and
// FindPrev pass 0.
void TDBGridSearchPanelKx::RestartFind(Cardinal TimeOut) {
    Find(ltdAllKx, TimeOut, TLocateTextOptionsKx{});
}

// The height the panel takes from the grid's own area: the control's height while it is visible at
// the grid's top, otherwise 0.
int TDBGridSearchPanelKx::InGridVertCaptureSize() const {
    TCustomSearchPanelControlKx* C = Control();
    if (!FVisible || FLocation != splGridTopKx || C == nullptr) {
        return 0;
    }
    return C->Height();
}

// For an external panel the flag FActive stands in for the focus, as its editor is not known here.
bool TDBGridSearchPanelKx::SearchEditorFocused() const {
    if (FLocation == splExternal) {
        return FActive;
    }
    TCustomSearchPanelControlKx* C = Control();
    return C != nullptr && C->Visible() && C->FindEditorFocused();
}

// Acts only when the wanted state differs from the present one. Switching on shows the panel first
// and focuses the editor afterwards, because a control that is not showing cannot take the focus.
void TDBGridSearchPanelKx::SwitchSearchActive(bool Flag) {
    const bool Focused = SearchEditorFocused();
    if (Flag && !Focused) {
        if (FLocation != splExternal) {
            SetVisible(true);
            TCustomSearchPanelControlKx* C = Control();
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
            // The focus goes back to the grid before the panel is hidden, so it does not stay in a
            // control that disappears. A grid that is being destroyed, has no window handle or
            // cannot take the focus is passed over.
            if (FGrid != nullptr && !FGrid->ComponentState().Contains(csDestroying) && FGrid->HandleAllocated() &&
                FGrid->CanFocus()) {
                FGrid->SetFocus();
            }
            // A panel that still has a searching text stays visible, so the user can see what is
            // being searched.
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

// Copies the column pointers into the object's own list. Value must be a different list, since the
// own list is emptied before the copying starts; null just empties it.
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

const TClassRef& TCustomSearchPanelControlKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomSearchPanelControlKx>(u"TCustomSearchPanelControlKx", &TCustomControl::StaticClass());
    return Ref;
}

// Replaces the factory for later calls; controls made before are not touched.
void SetDBGridSearchPanelControlFactoryKx(TDBGridSearchPanelControlFactoryKx Factory) {
    SearchPanelControlFactory() = std::move(Factory);
}

TCustomSearchPanelControlKx* NewDBGridSearchPanelControlKx(TCustomDBGridKx* Grid) {
    const TDBGridSearchPanelControlFactoryKx& Factory = SearchPanelControlFactory();
    // Without an installed factory there is no control, and the panel's methods then work on the
    // settings alone.
    return Factory ? Factory(Grid) : nullptr;
}

} // namespace kx
