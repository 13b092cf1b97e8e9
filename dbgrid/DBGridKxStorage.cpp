// DBGridKxStorage.cpp: what the grid does around streaming and the component's life: loading,
// legacy properties, component removal, leaving the grid, the delete confirmation and the
// process-wide busy cursor.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"

#include "platform/classes/Filer.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <algorithm>

namespace kx {

namespace {

int GBusyCursorCount = 0;
TCursor GSavedBusyCursor = crDefault;

} // namespace

void BeginGridBusyCursor() {
    if (GBusyCursorCount == 0 && Screen() != nullptr) {
        GSavedBusyCursor = Screen()->Cursor();
        Screen()->SetCursor(crHourGlass);
    }
    ++GBusyCursorCount;
}

void EndGridBusyCursor() {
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
    BringCountsIntoRange();
    TDBGridColumnsKx* Cols = Columns();
    if (Cols->Count() > 0) {
        SetFixedRolColCount(GetFixedColCount() + Cols->Count());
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
    const int First = FirstDataRawColumn();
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
    if (Count == 0) {
        return;
    }
    FFrozenCols = std::min(FFrozenCols, Count);
    // At least one scrollable column stays between the frozen and the contra ones.
    FContraColCount = std::min(FContraColCount, std::max(0, Count - FFrozenCols - 1));
}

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

void TCustomDBGridKx::ReadFooterColor(TReader& Reader) {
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
    if (AComponent == FTitleImages) {
        SetTitleImages(nullptr);
    }
}

// Widths scale by running sums, so that no rounding error accumulates along the row of columns:
// 10, 10, 10 at 120/96 become 13, 12, 13 (sums 13, 25, 38), not 13, 13, 13.
void TCustomDBGridKx::ChangeScale(int M, int D) {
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
            Sum += Column->Width();
            const int Scaled = MulDiv(Sum, M, D);
            Column->SetWidth(Scaled - ScaledBefore);
            ScaledBefore = Scaled;
        }
    });
    HandleNeeded();
    TCustomDBAxisGridKx::ChangeScale(M, D);
}

void TCustomDBGridKx::DoExit() {
    TAxisGridDataLinkKx* Link = TCustomDBAxisGridKx::DataLink();
    if (Link->Active()) {
        try {
            TDataSet* DS = Link->DataSet();
            if (FOptions.Contains(dgCancelOnExit) && DS->State() == dsInsert && !DS->Modified() &&
                !Link->IsModified()) {
                DS->Cancel();
            } else {
                Link->UpdateData();
            }
        } catch (...) {
            SetFocus();
            throw;
        }
    }
    TCustomDBAxisGridKx::DoExit();
}

bool TCustomDBGridKx::ConfirmDeleteRecords() {
    if (!FOptions.Contains(dgConfirmDelete)) {
        return true;
    }
    const String Text = SelectedRowCount() < 2 ? u"Delete record?" : u"Delete all selected records?";
    const HWND Focused = GetFocus();
    const int Answer = MessageBox(Text, u"Confirm", MB_OKCANCEL | MB_ICONQUESTION);
    if (GetFocus() != Focused && Focused != 0) {
        kx::SetFocus(Focused);
    }
    return Answer != IDCANCEL;
}

int TCustomDBGridKx::SelectedRowCount() const {
    return 0;
}

} // namespace kx
