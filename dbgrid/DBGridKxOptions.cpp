// DBGridKxOptions.cpp: the grid's option sets and their coupling with one another, with the base
// grid's options and with the line parameters.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/DBAxisGridDefaultsKx.h"

namespace kx {

namespace {

// Keeps four option sets in step: FOptions, FOptionsKx, FIndicatorOptions and the set held by the
// base grid. A setter drops out on an equal value; otherwise it stores the new one, carries the
// coupled flags over to the other sets and asks for a new layout. SetOptions works through
// ApplyOptions, and both that method and SetOptionsKx call SyncColumnResizeOptions before they
// store their value, because it finds out what changed by comparing with the stored fields. While
// the grid is loading, that column sizing coupling is skipped.
const TDBGridKxOptions ColumnSizingKx{dghColumnResize, dghColumnMove};

// Both flags are needed: a set with dghColumnResize but without dghColumnMove counts as not
// holding column sizing.
bool HoldsColumnSizing(TDBGridKxOptions Options) {
    return ColumnSizingKx.SubsetOf(Options);
}

// Whether Member differs between two sets.
template <class S, class E> bool Toggled(S A, S B, E Member) {
    return A.Contains(Member) != B.Contains(Member);
}

template <class S, class E> void Follow(S& Set, E Member, bool On) {
    if (On) {
        Set.Include(Member);
    } else {
        Set.Exclude(Member);
    }
}

} // namespace

bool TCustomDBGridKx::IndicatorShown() const {
    return FOptions.Contains(dgIndicator) || FOptionsKx.Contains(dghShowRecNo) ||
           FIndicatorOptions.Contains(gioShowRowselCheckboxesKx);
}

void TCustomDBGridKx::SetOptions(TDBGridOptions Value) {
    if (Value == FOptions) {
        return;
    }
    ApplyOptions(Value);
}

void TCustomDBGridKx::ApplyOptions(TDBGridOptions NewOptions) {
    // The line parameters may be missing; the boundary lines then depend on dgRowLines and
    // dgColLines alone.
    const TDBAxisGridLineParamsKx* Lines = TCustomDBAxisGridKx::GridLineParams();
    const bool Boundaries = Lines != nullptr && Lines->GridBoundaries();
    TGridOptionsKx GridOptions{goThumbTrackingKx};
    if (NewOptions.Contains(dgRowLines) || Boundaries) {
        GridOptions.Include(goContraHorzBoundaryLineKx);
    }
    if (NewOptions.Contains(dgColLines) || Boundaries) {
        GridOptions.Include(goContraVertBoundaryLineKx);
    }
    if (FRowSizingAllowed) {
        GridOptions.Include(goRowSizingKx);
    }
    if (FOptionsKx.Contains(dghExtendVertLines)) {
        GridOptions.Include(goExtendVertLinesKx);
    }
    if (NewOptions.Contains(dgTabs)) {
        GridOptions.Include(goTabsKx);
    }
    // Has to come before the two editing tests below: it takes both editor options out of
    // NewOptions, so {dgRowSelect, dgEditing} is stored as {dgRowSelect} and goEditingKx is not
    // set.
    if (NewOptions.Contains(dgRowSelect)) {
        GridOptions.Include(goRowSelectKx);
        NewOptions.Exclude(dgEditing).Exclude(dgAlwaysShowEditor);
    }
    if (NewOptions.Contains(dgEditing)) {
        GridOptions.Include(goEditingKx);
    }
    if (NewOptions.Contains(dgAlwaysShowEditor)) {
        GridOptions.Include(goAlwaysShowEditorKx);
    }
    // Sizing and moving are the coupling's; keep them until it runs.
    for (TGridOptionKx Kept : {goColSizingKx, goColMovingKx}) {
        if (TCustomGridKx::Options().Contains(Kept)) {
            GridOptions.Include(Kept);
        }
    }
    TCustomGridKx::SetOptions(GridOptions);

    const TDBGridOptions OldOptions = FOptions;
    if (OldOptions.Contains(dgMultiSelect) && !NewOptions.Contains(dgMultiSelect)) {
        ResetAllSelection();
    }
    // Has to run before FOptions is stored: a newly set dgColumnResize is told from an old one by
    // comparing NewOptions with FOptions.
    if (!Loading()) {
        SyncColumnResizeOptions(NewOptions, FOptionsKx);
    }
    FOptions = NewOptions;
    Follow(FIndicatorOptions, gioShowRowIndicatorKx, NewOptions.Contains(dgIndicator));

    // Read before the layout rebuild, so that the selected column can be put back if the rebuild
    // moves it.
    const int OldSelected = GetSelectedIndex();
    const TDBGridOptions Shaping{dgEditing,  dgAlwaysShowEditor, dgTitles,    dgIndicator,
                                 dgColLines, dgRowLines,         dgRowSelect, dgAlwaysShowSelection};
    // An option counts as changed whether it was added or removed: going from {dgTitles, dgTabs}
    // to {dgTitles, dgEditing} gives {dgTabs, dgEditing}, and dgEditing, being in Shaping, causes
    // the rebuild.
    const TDBGridOptions Changed = (OldOptions - NewOptions) | (NewOptions - OldOptions);
    if (!(Changed & Shaping).Empty()) {
        LayoutChangedNotify();
    }
    // Only a change of row selection or row lines jumps the current column; a write that merely
    // kept dgRowLines (a default) must leave it where it is.
    if (Changed.Contains(dgRowSelect) || Changed.Contains(dgRowLines)) {
        const int First = FirstDataRawColumn();
        if (First < FixedRolColCount()) {
            SetCol(First);
        }
    } else if (GetSelectedIndex() != OldSelected && OldSelected >= 0) {
        SetSelectedIndex(OldSelected);
    }
    if (Changed.Contains(dgRowLines)) {
        UpdateAllDataRowHeights();
    }
    if (EditorMode()) {
        ResetInplaceEditor();
    }
}

// Ties dgColumnResize to the pair in ColumnSizingKx. ApplyOptions passes FOptionsKx as it stands,
// so only the first two branches can apply to its call; SetOptionsKx passes FOptions as it stands,
// so only the last two can apply to that one. Whichever side was written therefore decides about
// the other.
void TCustomDBGridKx::SyncColumnResizeOptions(TDBGridOptions NewOptions, TDBGridKxOptions NewOptionsKx) {
    const bool Resize = NewOptions.Contains(dgColumnResize);
    const bool WasResize = FOptions.Contains(dgColumnResize);
    bool KxWritten = false;
    if (Resize && !WasResize) {
        FOptionsKx |= ColumnSizingKx;
        KxWritten = true;
    } else if (!Resize && WasResize) {
        FOptionsKx -= ColumnSizingKx;
        KxWritten = true;
    } else if (HoldsColumnSizing(NewOptionsKx) && !HoldsColumnSizing(FOptionsKx)) {
        FOptions.Include(dgColumnResize);
    } else if (!HoldsColumnSizing(NewOptionsKx) && HoldsColumnSizing(FOptionsKx)) {
        FOptions.Exclude(dgColumnResize);
    }
    // Applying unchanged sets with dgColumnResize on puts both flags of the pair back, even if
    // FOptionsKx held only one of them.
    if (NewOptions == FOptions && NewOptionsKx == FOptionsKx && Resize) {
        FOptionsKx |= ColumnSizingKx;
        KxWritten = true;
    }
    // An OptionsKx write stores its own set next: the base follows that one.
    const TDBGridKxOptions Standing = KxWritten || NewOptionsKx == FOptionsKx ? FOptionsKx : NewOptionsKx;
    TGridOptionsKx GridOptions = TCustomGridKx::Options();
    // The base follows each flag by itself, not the pair: when OptionsKx loses dghColumnMove
    // alone, goColMovingKx goes and goColSizingKx stays.
    Follow(GridOptions, goColSizingKx, Standing.Contains(dghColumnResize));
    Follow(GridOptions, goColMovingKx, Standing.Contains(dghColumnMove));
    TCustomGridKx::SetOptions(GridOptions);
}

void TCustomDBGridKx::SetOptionsKx(TDBGridKxOptions Value) {
    if (Value == FOptionsKx) {
        return;
    }
    const TDBGridKxOptions Old = FOptionsKx;
    if (Old.Contains(dghMultiSortMarking) && !Value.Contains(dghMultiSortMarking)) {
        KeepFirstSortMarker();
    }
    if (!Loading()) {
        SyncColumnResizeOptions(FOptions, Value);
    }
    FOptionsKx = Value;
    Follow(FIndicatorOptions, gioShowRecNoKx, Value.Contains(dghShowRecNo));
    TGridOptionsKx GridOptions = TCustomGridKx::Options();
    Follow(GridOptions, goExtendVertLinesKx, Value.Contains(dghExtendVertLines));
    TCustomGridKx::SetOptions(GridOptions);
    // Called after the store, because it compares Old with FOptionsKx as the new set.
    SyncVertEmptySpaceStyle(Old);
    if (Toggled(Old, Value, dghAutoFitRowHeight)) {
        UpdateAllDataRowHeights();
    }
    LayoutChangedNotify();
}

void TCustomDBGridKx::SyncVertEmptySpaceStyle(TDBGridKxOptions Old) {
    TDBAxisGridLineParamsKx* Lines = TCustomDBAxisGridKx::GridLineParams();
    if (Lines == nullptr || !Toggled(Old, FOptionsKx, dghExtendVertLines)) {
        return;
    }
    const bool Added = FOptionsKx.Contains(dghExtendVertLines);
    const TDrawEmptySpaceStyle Style = Lines->VertEmptySpaceStyle();
    // During loading only a gradient without its option is taken back; no gradient is added and
    // other styles are left alone.
    if (Loading()) {
        if (!Added && Style == dessGradiendKx) {
            Lines->PutVertEmptySpaceStyle(dessNonKx);
        }
        return;
    }
    // Adding the option brings the gradient only where no style was set, while removing it resets
    // whichever style there is.
    if (Added && Style == dessNonKx) {
        Lines->PutVertEmptySpaceStyle(dessGradiendKx);
    } else if (!Added && Style != dessNonKx) {
        Lines->PutVertEmptySpaceStyle(dessNonKx);
    }
}

void TCustomDBGridKx::SetIndicatorOptions(TDBGridKxIndicatorOptions Value) {
    if (Value == FIndicatorOptions) {
        return;
    }
    const TDBGridOptions OldOptions = FOptions;
    FIndicatorOptions = Value;
    // The mirrored flags go straight into the fields. SetOptions and SetOptionsKx would write back
    // into FIndicatorOptions and start rebuilds of their own.
    Follow(FOptions, dgIndicator, Value.Contains(gioShowRowIndicatorKx));
    Follow(FOptionsKx, dghShowRecNo, Value.Contains(gioShowRecNoKx));
    // Measured now: a rebuild held back by an update lock would leave the old width until it ends.
    CheckIndicatorColWidthChanged();
    LayoutChangedNotify();
    if (Toggled(OldOptions, FOptions, dgIndicator)) {
        KeepColumnOnIndicatorChange(OldOptions);
    }
}

// Moves the current column by one so that it stays on the same data column: 2 becomes 3 when
// dgIndicator appears, and 3 becomes 2 when it goes. The bounds keep the step from running into
// the contra columns or the fixed ones.
void TCustomDBGridKx::KeepColumnOnIndicatorChange(TDBGridOptions OldOptions) {
    const bool Appeared = FOptions.Contains(dgIndicator) && !OldOptions.Contains(dgIndicator);
    const int LastScrollable = FixedRolColCount() - FContraColCount - 1;
    if (Appeared && Col() < LastScrollable) {
        SetCol(Col() + 1);
    } else if (!Appeared && Col() > GetFixedColCount()) {
        SetCol(Col() - 1);
    }
}

void TCustomDBGridKx::SetEditButtonsShowOptions(TEditButtonsShowOptionsKx Value) {
    if (Value == FEditButtonsShowOptions) {
        return;
    }
    FEditButtonsShowOptions = Value;
    Invalidate();
}

TGridOptionsKx TCustomDBGridKx::EffectiveGridOptions() {
    // At run time the stored set counts. In the designer it is replaced whole, so editing, tabs
    // and row selection are off there, and columns can be moved only once they are customized.
    if (!ComponentState().Contains(csDesigning)) {
        return TCustomGridKx::Options();
    }
    if (Columns()->State() != csCustomized) {
        return TGridOptionsKx{goColSizingKx};
    }
    if (FGridRowPanel->Active()) {
        return TGridOptionsKx{goRowSizingKx, goColSizingKx, goColMovingKx};
    }
    return TGridOptionsKx{goColSizingKx, goColMovingKx};
}

} // namespace kx
