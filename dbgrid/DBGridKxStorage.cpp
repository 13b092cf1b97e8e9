// DBGridKxStorage.cpp: what the grid does around streaming and the component's life: loading,
// legacy properties, component removal, leaving the grid, the delete confirmation and the
// process-wide busy cursor.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"

#include "platform/classes/Filer.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <algorithm>

namespace kx {

namespace {

// The code here puts the grid through loading, rescaling, the removal of components it refers to,
// focus exit and deletion prompts. While streaming, ReadState maps the row detail panel onto the
// grid's existing control and DefineProperties accepts legacy names; AfterLoading then limits the
// counts, sizes the layout and resolves the grouping. ComponentRemoved drops references to freed
// components so later painting and events don't reach them. The busy cursor is separate from any
// grid: its nesting count and saved cursor are process-wide, so each begin needs a matching end.
int GBusyCursorCount = 0;
TCursor GSavedBusyCursor = crDefault;

} // namespace

// Calls nest: only the step from 0 to 1 saves the cursor and shows the hourglass. For two nested
// begins the count goes 1, 2, and the second must not save, or it would store the hourglass as the
// cursor to return to.
void BeginGridBusyCursor() {
    if (GBusyCursorCount == 0 && Screen() != nullptr) {
        GSavedBusyCursor = Screen()->Cursor();
        Screen()->SetCursor(crHourGlass);
    }
    ++GBusyCursorCount;
}

void EndGridBusyCursor() {
    // A surplus end is ignored; a negative count would make the next begin miss its test for 0.
    if (GBusyCursorCount == 0) {
        return;
    }
    --GBusyCursorCount;
    if (GBusyCursorCount == 0 && Screen() != nullptr) {
        Screen()->SetCursor(GSavedBusyCursor);
    }
}

int GridBusyCursorCount() {
    return GBusyCursorCount;
}

// ---- loading

void TCustomDBGridKx::AfterLoading() {
    SyncColumnResizeOptions(FOptions, FOptionsKx);
    // Must precede the layout calls below, which would otherwise work from the raw streamed
    // counts.
    BringCountsIntoRange();
    // Loading may end a grid whose stream left the columns and options apart.
    TDBGridColumnsKx* Cols = Columns();
    if (Cols->Count() > 0) {
        SetFixedRolColCount(GetFixedColCount() + Cols->Count());
        // With auto-fit in force the streamed widths are kept as initial widths before the base
        // class finishes loading.
        if (AutoFitInForce()) {
            InColumnsUpdate([Cols] {
                for (int I = 0; I < Cols->Count(); ++I) {
                    Cols->GetColumn(I)->SetInitWidth(Cols->GetColumn(I)->Width());
                }
            });
        }
        Cols->RebuildSortMarkedColumns();
    }
    TCustomDBAxisGridKx::Loaded();
    // Grouping levels are resolved after the base class has finished loading.
    if (FDataGrouping != nullptr) {
        FDataGrouping->ResolveLevelColumns();
    }
    if (DataSource() != nullptr && FSumList != nullptr && FSumList->DataSet() != nullptr && FSumList->Active()) {
        FSumList->ActivateIfAssigned();
    }
    const int First = FirstDataRawColumn();
    // The current column moves to the first data column only if the grid has one: with a first
    // data column of 1 and a column count of 1 there is nothing to select.
    if (First < FixedRolColCount()) {
        SetCol(First);
    }
}

// A stream is read without the run-time checks; counts no column layout could hold are cut back
// here, so the layout never sees them.
void TCustomDBGridKx::BringCountsIntoRange() {
    const int Count = AxisBars()->Count();
    FFrozenCols = std::max(0, FFrozenCols);
    FContraColCount = std::max(0, FContraColCount);
    // Without columns there is no upper bound to apply, and Count - 1 would make the frozen count
    // -1; only negative counts have been corrected by then.
    if (Count == 0) {
        return;
    }
    // Frozen columns leave one to scroll, as the run-time write demands.
    FFrozenCols = std::min(FFrozenCols, Count - 1);
    // At least one scrollable column stays between the frozen and the contra ones.
    FContraColCount = std::min(FContraColCount, std::max(0, Count - FFrozenCols - 1));
}

// These names have a reader but no writer and report no data, so old streams still load while new
// ones never contain them. Values pass through the normal setters.
void TCustomDBGridKx::DefineProperties(TFiler* Filer) {
    TCustomDBAxisGridKx::DefineProperties(Filer);
    Filer->DefineProperty(
        u"VTitleMargin", [this](TReader& R) { SetVTitleMargin(R.ReadInteger()); }, nullptr, false);
    Filer->DefineProperty(
        u"UseMultiTitle", [this](TReader& R) { SetUseMultiTitle(R.ReadBoolean()); }, nullptr, false);
    Filer->DefineProperty(
        u"TitleHeight", [this](TReader& R) { SetTitleHeight(R.ReadInteger()); }, nullptr, false);
    Filer->DefineProperty(
        u"TitleLines", [this](TReader& R) { SetTitleLines(R.ReadInteger()); }, nullptr, false);
    Filer->DefineProperty(
        u"FooterColor", [this](TReader& R) { ReadFooterColor(R); }, nullptr, false);
}

// Offers the row detail control as a child, so that it is streamed inside the grid; ReadState is
// the counterpart that finds it again.
void TCustomDBGridKx::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    if (FRowDetailControl != nullptr) {
        Proc(FRowDetailControl);
    }
}

void TCustomDBGridKx::ReadState(TReader& Reader) {
    const auto SavedCreate = Reader.OnCreateComponent;
    const auto SavedAncestorNotFound = Reader.OnAncestorNotFound;
    // The detail control already exists when the grid is read, so the reader is given that
    // instance instead of making a second one. Other classes leave Component untouched.
    Reader.OnCreateComponent = [this](TReader*, const TClassRef* ComponentClass, TComponent*& Component) {
        if (ComponentClass != nullptr && ComponentClass->InheritsFrom(TRowDetailPanelControlKx::StaticClass())) {
            Component = FRowDetailControl;
        }
    };
    // Supplies the same control when an inherited form's stream looks up its ancestor by name.
    Reader.OnAncestorNotFound = [this](TReader*, const String& ComponentName, const TClassRef*,
                                       TComponent*& Component) {
        if (SameIdentText(ComponentName, u"RowDetailData")) {
            Component = FRowDetailControl;
        }
    };
    // The handlers capture this grid, and the reader goes on to other components. The scope exit
    // puts the former handlers back even when reading throws.
    const TScopeExit Restore([&] {
        Reader.OnCreateComponent = SavedCreate;
        Reader.OnAncestorNotFound = SavedAncestorNotFound;
    });
    TCustomDBAxisGridKx::ReadState(Reader);
}

void TCustomDBGridKx::ReadFooterColor(TReader& Reader) {
    // A colour may be streamed as an identifier or as a number. NextValue only peeks, so the
    // matching read still finds the value; an unknown identifier raises an error before the footer
    // colour changes.
    if (Reader.NextValue() != vaIdent) {
        SetFooterColor(static_cast<TColor>(Reader.ReadInteger()));
        return;
    }
    const String Ident = Reader.ReadIdent();
    TColor Value = clDefault;
    if (!IdentToColor(Ident, Value)) {
        throw EReadError(u"FooterColor: '" + Ident + u"' is no colour");
    }
    SetFooterColor(Value);
}

void TCustomDBGridKx::SetFooterColor(TColor Value) {
    if (Value == FFooterColor) {
        return;
    }
    FFooterColor = Value;
    Invalidate();
}

// ---- the component's life

void TCustomDBGridKx::ComponentRemoved(TComponent* AComponent, TOperation Operation) {
    TCustomDBAxisGridKx::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // There is no return in this block: the same dataset may also feed the totals or the memory
    // table, which are handled further down.
    if (AComponent != nullptr && AComponent == FLastDataSet) {
        // A dataset being freed needs no handler back.
        FLastDataSet = nullptr;
        FLastFilterPanelEvent = TFilterRecordEvent();
        FLastFilterText.clear();
    }
    if (AComponent == FTitleImages) {
        SetTitleImages(nullptr);
        return;
    }
    // The null test matters because a null AComponent would otherwise match an unset pointer.
    if (FInTitleFilterListbox != nullptr && AComponent == FInTitleFilterListbox) {
        FInTitleFilterListbox = nullptr;
        FInTitleFilterListboxVisible = false;
        return;
    }
    if (FFilterEdit != nullptr && AComponent == FFilterEdit) {
        FFilterEdit = nullptr;
        FFilterEditMode = false;
        return;
    }
    if (auto* Menu = dynamic_cast<TPopupMenu*>(AComponent)) {
        if (FIndicatorTitle != nullptr) {
            FIndicatorTitle->MenuRemoved(Menu);
        }
        return;
    }
    auto* DS = dynamic_cast<TDataSet*>(AComponent);
    // A grid being destroyed skips the relinking and layout work, which would act on parts already
    // being torn down.
    if (DS == nullptr || Destroying()) {
        return;
    }
    // A table going away must not stay the grid's row source.
    UpdateMemTableLink();
    if (FSumList == nullptr || DS != FSumList->DataSet()) {
        return;
    }
    // The totals would otherwise keep the freed dataset.
    FSumList->SetDataSet(nullptr);
    if (UsesMemTable()) {
        RecalcDataRows();
        HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
    }
    LayoutChangedNotify();
}

// Widths scale by running sums, so that no rounding error accumulates along the row of columns:
// 10, 10, 10 at 120/96 become 13, 12, 13 (sums 13, 25, 38), not 13, 13, 13.
void TCustomDBGridKx::ChangeScale(int M, int D) {
    // Equal factors change nothing, and a zero divisor can't be scaled by; both go straight to the
    // base class.
    if (M == D || D == 0) {
        TCustomDBAxisGridKx::ChangeScale(M, D);
        return;
    }
    // The platform has no scaling flags: the font always scales, loading or not.
    if (!ParentFont()) {
        FooterFont()->SetSize(MulDiv(FooterFont()->Size(), M, D));
    }
    TDBGridColumnsKx* Cols = Columns();
    InColumnsUpdate([Cols, M, D] {
        int Sum = 0;
        int ScaledBefore = 0;
        for (int I = 0; I < Cols->Count(); ++I) {
            TColumnKx* Column = Cols->GetColumn(I);
            ScaleFooterFonts(*Column, M, D);
            Sum += Column->Width();
            const int Scaled = MulDiv(Sum, M, D);
            // Each width is the difference between two scaled running sums, so the widths add up
            // to the scaled total.
            Column->SetWidth(Scaled - ScaledBefore);
            ScaledBefore = Scaled;
        }
    });
    ScaleGroupingFonts(M, D);
    HandleNeeded();
    TCustomDBAxisGridKx::ChangeScale(M, D);
}

// Scales only fonts that are set on their own. A font that follows its parent takes the parent's
// scaled size, and scaling it here too would apply the factor twice.
void TCustomDBGridKx::ScaleGroupingFonts(int M, int D) {
    if (FDataGrouping == nullptr) {
        return;
    }
    const auto Scale = [M, D](TFont* Font) { Font->SetSize(MulDiv(Font->Size(), M, D)); };
    if (!FDataGrouping->ParentFont()) {
        Scale(FDataGrouping->Font());
    }
    TGridDataGroupLevelsKx* Levels = FDataGrouping->GroupLevels();
    for (int I = 0; I < Levels->Count(); ++I) {
        TGridDataGroupLevelKx* Level = Levels->GetDataGroup(I);
        if (!Level->ParentFont()) {
            Scale(Level->Font());
        }
        TGridDataGroupFootersKx* Footers = Level->Footers();
        // A level may have no footers collection, hence the null test in the loop condition.
        for (int J = 0; Footers != nullptr && J < Footers->Count(); ++J) {
            if (!Footers->GetFooter(J)->ParentFont()) {
                Scale(Footers->GetFooter(J)->Font());
            }
        }
    }
}

void TCustomDBGridKx::DoExit() {
    TAxisGridDataLinkKx* Link = TCustomDBAxisGridKx::DataLink();
    if (Link->Active()) {
        try {
            TDataSet* DS = Link->DataSet();
            // A freshly inserted record that nobody has typed into is dropped rather than saved.
            // Both flags are checked because an edit may be pending in the link before it reaches
            // the dataset.
            if (FOptions.Contains(dgCancelOnExit) && DS->State() == dsInsert && !DS->Modified() &&
                !Link->IsModified()) {
                DS->Cancel();
            } else {
                Link->UpdateData();
            }
        } catch (...) {
            // When the update fails, focus returns to the grid so the user can correct the value.
            // The exception is passed on, and the base exit handling doesn't run.
            SetFocus();
            throw;
        }
    }
    TCustomDBAxisGridKx::DoExit();
}

bool TCustomDBGridKx::ConfirmDeleteRecords() {
    // With the option off, deletion goes ahead without a question.
    if (!FOptions.Contains(dgConfirmDelete)) {
        return true;
    }
    // No selection and a single selected row both get the singular question.
    const String Text = SelectedRowCount() < 2 ? u"Delete record?" : u"Delete all selected records?";
    const HWND Focused = GetFocus();
    const int Answer = MessageBox(Text, u"Confirm", MB_OKCANCEL | MB_ICONQUESTION);
    if (GetFocus() != Focused && Focused != 0) {
        // Puts the focus back where it was before the dialog. The kx:: prefix is needed because
        // the grid's own SetFocus hides the free function.
        kx::SetFocus(Focused);
    }
    return Answer != IDCANCEL;
}

int TCustomDBGridKx::SelectedRowCount() const {
    return FBookmarks != nullptr ? FBookmarks->Count() : 0;
}

} // namespace kx
