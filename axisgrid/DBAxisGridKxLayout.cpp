// The axis grid's layout: the update and layout brackets, the deferred layout message, scaling,
// and the rebuild that makes the bars follow the dataset's fields or rebinds customized ones.
#include "axisgrid/DBAxisGridKx.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/GridAxisKx.h"
#include "platform/classes/List.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx {

// ---- layout brackets

void TCustomDBAxisGridKx::BeginUpdateLock() {
    if (FUpdateLock == 0) {
        FLayoutChangedInUpdateLock = false;
    }
    ++FUpdateLock;
}

void TCustomDBAxisGridKx::EndUpdateLock() {
    if (FUpdateLock > 0) {
        --FUpdateLock;
    }
    if (FUpdateLock == 0 && FLayoutChangedInUpdateLock && !Destroying()) {
        FLayoutChangedInUpdateLock = false;
        LayoutChangedNotify();
    }
    if (FUpdateLock == 0 && !Destroying()) {
        UpdateLockReleased();
    }
}

void TCustomDBAxisGridKx::BeginLayout() {
    BeginUpdateLock();
    if (FLayoutLock == 0) {
        FAxisBars->BeginUpdate();
    }
    ++FLayoutLock;
}

void TCustomDBAxisGridKx::EndLayout() {
    if (FLayoutLock == 0) {
        return;
    }
    auto Release = [this] {
        if (FLayoutLock == 1) {
            try {
                FAxisBars->EndUpdate();
            } catch (...) {
                FLayoutChangedInUpdateLock = false;
                DropLayoutLock();
                throw;
            }
            FLayoutChangedInUpdateLock = false;
        }
        DropLayoutLock();
        if (!Destroying()) {
            RecalcAxesLayout();
        }
    };
    try {
        if (FLayoutLock == 1) {
            RebuildLayout();
        }
    } catch (...) {
        Release();
        throw;
    }
    Release();
}

void TCustomDBAxisGridKx::CancelLayout() {
    if (FLayoutLock == 0) {
        return;
    }
    if (FLayoutLock == 1) {
        try {
            FAxisBars->EndUpdate();
        } catch (...) {
            DropLayoutLock();
            throw;
        }
    }
    DropLayoutLock();
}

// The bars' update ends first, and its change may raise (a value held in the cell editor, written
// as the selection leaves a column the layout hid, refused by its field); the locks go all the
// same: left behind, they would hold back every later layout while the bars changed with no update
// around them.
void TCustomDBAxisGridKx::DropLayoutLock() {
    if (FLayoutLock > 0) {
        --FLayoutLock;
    }
    EndUpdateLock();
}

bool TCustomDBAxisGridKx::TryBeginLayout() {
    if (FUpdateLock != 0 || FLayoutLock != 0) {
        return false;
    }
    BeginLayout();
    return true;
}

// A layout can change the window's size (scroll bars coming and going, columns fitted to the new
// width), and the release of its locks asks for the layout again. Such requests are taken here,
// one pass after the other, and stop after a few passes: sizes that keep changing each other never
// settle on their own. Requests made while the locks are held are the running layout's own.
void TCustomDBAxisGridKx::LayoutChangedNotify() {
    if (FUpdateLock != 0 || FLayoutLock != 0) {
        if (FUpdateLock > 0) {
            FLayoutChangedInUpdateLock = true;
        }
        return;
    }
    if (FLayoutSettling) {
        FLayoutAgain = true;
        return;
    }
    BeginLayout();
    FLayoutSettling = true;
    const TScopeExit Settled([this] {
        FLayoutSettling = false;
        FLayoutAgain = false;
    });
    constexpr int MaxLayoutPasses = 3;
    for (int Pass = 1;; ++Pass) {
        FLayoutAgain = false;
        EndLayout();
        if (!FLayoutAgain || Pass == MaxLayoutPasses || Destroying() || !TryBeginLayout()) {
            break;
        }
    }
}

void TCustomDBAxisGridKx::PostDeferredLayout() {
    if (HandleAllocated()) {
        TMsg Waiting;
        if (!PeekMessage(Waiting, Handle(), WM_DEFERRED_LAYOUT_KX, WM_DEFERRED_LAYOUT_KX, PM_NOREMOVE)) {
            PostMessage(Handle(), WM_DEFERRED_LAYOUT_KX, static_cast<WPARAM>(DeferredLayoutMessageParam()), 0);
        }
    }
    CancelLayout();
    EndUpdateLock();
}

void TCustomDBAxisGridKx::RemoveDeferredLayoutMessage() {
    if (HandleAllocated()) {
        RemovePendingMessage(Handle(), WM_DEFERRED_LAYOUT_KX);
    }
}

void TCustomDBAxisGridKx::WndProc(TMessage& Message) {
    if (Message.Msg == WM_DEFERRED_LAYOUT_KX) {
        if (TryBeginLayout()) {
            EndLayout();
        } else {
            PostDeferredLayout();
        }
        return;
    }
    TCustomGridKx::WndProc(Message);
    if (Message.Msg == WM_MOUSEMOVE) {
        TrackHotInCellButton(static_cast<SmallInt>(Message.LParam & 0xFFFF),
                             static_cast<SmallInt>((Message.LParam >> 16) & 0xFFFF), true);
    } else if (Message.Msg == CM_MOUSELEAVE) {
        TrackHotInCellButton(0, 0, false);
    }
}

void TCustomDBAxisGridKx::CreateWnd() {
    BeginUpdateLock();
    try {
        TCustomGridKx::CreateWnd();
    } catch (...) {
        EndUpdateLock();
        throw;
    }
    EndUpdateLock();
    FInplaceEditorButtonWidth = Flat() ? FlatEditButtonFaceWidth() : GetSystemMetrics(SM_CXVSCROLL);
    UpdateEditorButtonHeights();
}

// A button as tall as a row while one that wide may be that tall (1.5 x its width), else as tall
// as it is wide (a third more when flat); each bar then keeps the height its buttons take.
void TCustomDBAxisGridKx::UpdateEditorButtonHeights() {
    const int RowHeight = VertAxis()->DefaultCelLen();
    const int Width = FInplaceEditorButtonWidth;
    FInplaceEditorButtonHeight =
        static_cast<int>(std::nearbyint(1.5 * Width)) >= RowHeight ? RowHeight : FlatButtonExtent(Width, Flat());
    if (FAxisBars == nullptr) {
        return;
    }
    for (int I = 0; I < FAxisBars->Count(); ++I) {
        TAxisBarKx* Bar = FAxisBars->GetAxisBar(I);
        Bar->SetInplaceEditorButtonHeight(Bar->CalcEditorButtonHeight());
    }
}

void TCustomDBAxisGridKx::Loaded() {
    TCustomGridKx::Loaded();
    LayoutChangedNotify();
    PostDeferredLayout();
}

void TCustomDBAxisGridKx::CMFontChanged(TMessage& Message) {
    TCustomGridKx::CMFontChanged(Message);
    if (FAxisBars == nullptr) {
        return;
    }
    InLayout([this] {
        for (int I = 0; I < FAxisBars->Count(); ++I) {
            FAxisBars->GetAxisBar(I)->RefreshDefaultFont();
            FAxisBars->GetAxisBar(I)->Title()->RefreshDefaultFont();
        }
    });
}

namespace {

// Each font from its own size, by integer multiply-then-divide.
void ScaleFontSize(TFont* Font, int M, int D) {
    Font->SetSize(Font->Size() * M / D);
}

} // namespace

void TCustomDBAxisGridKx::ChangeScale(int M, int D) {
    if (M != D && D != 0) {
        if (!ParentFont()) {
            ScaleFontSize(GetTitleFont(), M, D);
        }
        FAxisBars->BeginUpdate();
        try {
            for (int I = 0; I < FAxisBars->Count(); ++I) {
                TAxisBarKx* Bar = FAxisBars->GetAxisBar(I);
                if (Bar->AssignedValues().Contains(cvFont)) {
                    ScaleFontSize(Bar->Font(), M, D);
                }
                if (Bar->AssignedValues().Contains(cvTitleFont)) {
                    ScaleFontSize(Bar->Title()->Font(), M, D);
                }
            }
        } catch (...) {
            FAxisBars->EndUpdate();
            throw;
        }
        FAxisBars->EndUpdate();
    }
    TCustomGridKx::ChangeScale(M, D);
}

// ---- rebuilding the bars

void TCustomDBAxisGridKx::RebuildLayout() {
    if (Loading() || Destroying()) {
        return;
    }
    RemoveDeferredLayoutMessage();
    BeginPaintLock();
    try {
        FreeUnstoredAfterStored();
        FDataLink->ClearMapping();
        if (FDataLink->Active()) {
            MapBarFields();
        }
        if (FAxisBars->State() != csDefault) {
            BindBarsToFields();
        } else {
            FollowDataSetFields();
        }
        FVisibleAxisBars.Clear();
        UpdateEditorButtonHeights();
    } catch (...) {
        EndPaintLock();
        throw;
    }
    EndPaintLock();
}

// Bars the grid made for fields never sit behind a stored bar: once one does, all of them go.
void TCustomDBAxisGridKx::FreeUnstoredAfterStored() {
    for (int I = 1; I < FAxisBars->Count(); ++I) {
        if (!FAxisBars->GetAxisBar(I)->Stored() || FAxisBars->GetAxisBar(I - 1)->Stored()) {
            continue;
        }
        for (int J = FAxisBars->Count() - 1; J >= 0; --J) {
            if (!FAxisBars->GetAxisBar(J)->Stored()) {
                FAxisBars->Delete(J);
            }
        }
        return;
    }
}

void TCustomDBAxisGridKx::FollowDataSetFields() {
    if (FDataLink->Active() || !FDataLink->DefaultFields()) {
        std::vector<TField*> Mapped;
        for (int I = 0; I < FDataLink->FieldCount(); ++I) {
            Mapped.push_back(FDataLink->GetFields(I));
        }
        for (int I = FAxisBars->Count() - 1; I >= 0; --I) {
            TField* F = FAxisBars->GetAxisBar(I)->Field();
            if (F == nullptr || std::find(Mapped.begin(), Mapped.end(), F) == Mapped.end()) {
                FAxisBars->Delete(I);
            }
        }
    } else {
        FAxisBars->Clear();
    }
    if (FAxisBars->FollowsDataSetFields()) {
        int N = FDataLink->FieldCount();
        if (N == 0 && FAxisBars->Count() == 0) {
            N = 1;
        }
        for (int I = 0; I < N; ++I) {
            TField* F = FDataLink->GetFields(I);
            TAxisBarKx* Bar = nullptr;
            if (F != nullptr) {
                for (int J = I; J < FAxisBars->Count() && Bar == nullptr; ++J) {
                    if (FAxisBars->GetAxisBar(J)->Field() == F) {
                        Bar = FAxisBars->GetAxisBar(J);
                    }
                }
                if (Bar == nullptr) {
                    Bar = FAxisBars->AddUnstored();
                    Bar->SetField(F);
                }
            } else {
                Bar = FAxisBars->AddUnstored();
            }
            Bar->SetIndex(I);
        }
    } else if (!FAxisBars->KeepsOneBar()) {
        FAxisBars->Clear();
        for (int I = 0; I < FDataLink->FieldCount(); ++I) {
            FAxisBars->AddUnstored()->SetField(FDataLink->GetFields(I));
        }
    } else if (FAxisBars->Count() == 0) {
        FAxisBars->AddUnstored();
    }
}

void TCustomDBAxisGridKx::MapBarFields() {
    if (FAxisBars->State() == csCustomized) {
        FDataLink->SetSparseMap(true);
        for (int I = 0; I < FAxisBars->Count(); ++I) {
            FDataLink->AddMapping(FAxisBars->GetAxisBar(I)->FieldName());
        }
        return;
    }
    FDataLink->SetSparseMap(false);
    for (TField* F : FDataLink->DataSet()->Fields().Items()) {
        if (F->Visible()) {
            FDataLink->AddMapping(F->FieldName());
        }
    }
}

void TCustomDBAxisGridKx::BindBarsToFields() {
    const bool Bind = FDataLink->Active() || !FDataLink->DefaultFields();
    for (int I = 0; I < FAxisBars->Count(); ++I) {
        if (Bind) {
            FAxisBars->GetAxisBar(I)->BindField();
        } else {
            FAxisBars->GetAxisBar(I)->SetField(nullptr);
        }
    }
}

void TCustomDBAxisGridKx::CollectDataSetFields(TList* List) {
    TDataSet* DS = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    if (DS == nullptr) {
        return;
    }
    for (TField* F : DS->Fields().Items()) {
        List->Add(F);
    }
}

} // namespace kx
