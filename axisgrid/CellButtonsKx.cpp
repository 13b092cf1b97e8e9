// CellButtonsKx.cpp: the buttons drawn inside data cells: their presses, auto-repeat and the
// wait after a drop-down menu closed.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Timer.h"

namespace kx {

namespace {
constexpr Cardinal FirstRepeatDelay = 400;
constexpr Cardinal RepeatInterval = 100;
constexpr Cardinal RepressWait = 100;

bool IsUpDownStyle(TEditButtonStyleKx Style) {
    return Style == ebsUpDownKx || Style == ebsAltUpDownKx;
}
} // namespace

const TClassRef& TCellButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCellButtonKx>(u"TCellButtonKx", &TAxisBarVisibleEditButtonKx::StaticClass());
    return Ref;
}

TCellButtonKx::TCellButtonKx() = default;
TCellButtonKx::~TCellButtonKx() = default;

void TCellButtonKx::Create(TCollection* Collection) {
    TAxisBarVisibleEditButtonKx::Create(Collection);
    FHorzPlacement = ebhpRightKx;
    FPressable = true;
}

void TCellButtonKx::Destroy() {
    FreeAndNil(FTimer);
    TAxisBarVisibleEditButtonKx::Destroy();
}

void TCellButtonKx::Assign(const TPersistent* Source) {
    TAxisBarVisibleEditButtonKx::Assign(Source);
    if (const auto* Src = dynamic_cast<const TCellButtonKx*>(Source)) {
        FHorzPlacement = Src->FHorzPlacement;
        FPressable = Src->FPressable;
        Changed(false);
    }
}

void TCellButtonKx::SetHorzPlacement(TEditButtonHorzPlacementKx Value) {
    if (FHorzPlacement != Value) {
        FHorzPlacement = Value;
        Changed(false);
    }
}

TAxisBarKx* TCellButtonKx::OwnerBar() const {
    return Collection() != nullptr ? dynamic_cast<TAxisBarKx*>(Collection()->GetOwner()) : nullptr;
}

TTimer* TCellButtonKx::Timer() {
    if (FTimer == nullptr) {
        FTimer = New<TTimer>(nullptr);
        FTimer->SetEnabled(false);
    }
    return FTimer;
}

bool TCellButtonKx::GetEnabledState() {
    TAxisBarKx* Bar = OwnerBar();
    TCustomDBAxisGridKx* Grid = Bar != nullptr ? Bar->Grid() : nullptr;
    bool Enabled = Grid != nullptr && Grid->DataLink()->Active();
    if (OnGetEnabledState) {
        OnGetEnabledState(Grid, Bar, this, Enabled);
    }
    return Enabled;
}

void TCellButtonKx::HandleUpDownPress(TInCellPlaceBoxKx* Box, int Y, bool& Handled) {
    if (!IsUpDownStyle(Style())) {
        return;
    }
    const int H = Box->CtrlClientRect().Height();
    const int Half = H / 2;
    // The middle line of an odd height belongs to neither half; it steps downward.
    FUpDownButtonNum = Y < Half ? 1 : (Y > H - Half ? 2 : 0);
    StepValueByButton();
    StartAutoRepeatTimer(FirstRepeatDelay);
    Handled = true;
}

void TCellButtonKx::StartAutoRepeatTimer(Cardinal Interval) {
    TTimer* T = Timer();
    if (T->Enabled() && T->Interval() == Interval) {
        return;
    }
    T->SetEnabled(false);
    T->SetOnTimer(TNotifyEvent(this, &TCellButtonKx::AutoRepeatTick));
    T->SetInterval(Interval);
    T->SetEnabled(true);
}

void TCellButtonKx::AutoRepeatTick(TObject* Sender) {
    if (Timer()->Interval() == FirstRepeatDelay) {
        StartAutoRepeatTimer(RepeatInterval);
    }
    StepValueByButton();
    if (!IsUpDownStyle(Style())) {
        Timer()->SetEnabled(false);
        Timer()->SetOnTimer(nullptr);
    }
}

// Numeric fields step by the bar's Increment through the bar's value writer.
void TCellButtonKx::StepValueByButton() {
    TAxisBarKx* Bar = OwnerBar();
    TField* F = Bar != nullptr ? Bar->BoundField() : nullptr;
    if (F == nullptr || !Bar->CanModify(true)) {
        return;
    }
    const double Delta = FUpDownButtonNum == 1 ? Bar->Increment() : -Bar->Increment();
    Bar->SetValueAsVariant(Variant(F->AsFloat() + Delta));
}

void TCellButtonKx::StartWaitForRepress(TInCellPlaceBoxKx* Box) {
    TTimer* T = Timer();
    if (T->Enabled()) {
        return;
    }
    FWaitingForRepress = true;
    FPressedPlaceBox = Box;
    T->SetOnTimer(TNotifyEvent(this, &TCellButtonKx::EndWaitForRepress));
    T->SetInterval(RepressWait);
    T->SetEnabled(true);
}

void TCellButtonKx::EndWaitForRepress(TObject* Sender) {
    Timer()->SetEnabled(false);
    Timer()->SetOnTimer(nullptr);
    FWaitingForRepress = false;
}

void TCellButtonKx::InCellMouseDown(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift,
                                    int X, int Y) {
    if (!GetEnabledState()) {
        return;
    }
    TAxisBarKx* Bar = OwnerBar();
    TCustomDBAxisGridKx* Grid = Bar->Grid();
    const TRect CellRect = Grid->CellRect(ACol, ARow);
    Grid->SetMouseDownInCellPlaceBox(Box, TGridCoord{ACol, ARow});
    Grid->InvalidateCellAt(ACol, ARow);
    bool Handled = false;
    if (OnDown()) {
        bool AutoRepeat = false;
        OnDown()(this, true, AutoRepeat, Handled);
    }
    if (!Handled && DropdownMenu() != nullptr && !IsWaitingForRepress(Box)) {
        // The platform's pop-up menus open left-aligned only.
        const TPoint P = Grid->ClientToScreen(TPoint(CellRect.Left + Box->CtrlClientRect().Left, CellRect.Bottom));
        SetPersistentDown(true);
        Grid->InvalidateCellAt(ACol, ARow);
        DropdownMenu()->Popup(P.X, P.Y);
        SetPersistentDown(false);
        Grid->InvalidateCellAt(ACol, ARow);
        SendMessage(Grid->Handle(), WM_LBUTTONUP, 0, 0);
        Handled = true;
        StartWaitForRepress(Box);
    }
    if (!Handled && DefaultAction()) {
        HandleUpDownPress(Box, Y, Handled);
    }
}

void TCellButtonKx::InCellMouseUp(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift,
                                  int X, int Y) {
    TTimer* T = Timer();
    if (T->Enabled() && T->OnTimer() == TNotifyEvent(this, &TCellButtonKx::AutoRepeatTick)) {
        T->SetEnabled(false);
        T->SetOnTimer(nullptr);
    }
    TAxisBarKx* Bar = OwnerBar();
    if (Bar != nullptr && Bar->Grid() != nullptr && Box == Bar->Grid()->MouseDownInCellPlaceBox()) {
        const TRect& R = Box->CtrlClientRect();
        if (X >= 0 && Y >= 0 && X < R.Width() && Y < R.Height()) {
            bool Handled = false;
            Click(this, Handled);
        }
    }
    FUpDownButtonNum = 0;
}

// ---- TCellButtonsKx

const TClassRef& TCellButtonsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCellButtonsKx>(u"TCellButtonsKx", &TEditButtonsKx::StaticClass());
    return Ref;
}

TCellButtonKx* TCellButtonsKx::Items(int Index) const {
    return static_cast<TCellButtonKx*>(TEditButtonsKx::Items(Index));
}

} // namespace kx
