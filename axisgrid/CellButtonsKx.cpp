// CellButtonsKx.cpp: the buttons drawn inside data cells: their presses, auto-repeat and the
// wait after a drop-down menu closed.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/PicturesKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Timer.h"

namespace kx {

namespace {
// A held button steps once on the press, again after 400 ms and then about every 100 ms, so
// holding it for one second gives eight steps: the press, then 400, 500 and on to 1000 ms.
constexpr Cardinal FirstRepeatDelay = 400;
constexpr Cardinal RepeatInterval = 100;
constexpr Cardinal RepressWait = 100;

bool IsUpDownStyle(TEditButtonStyleKx Style) {
    return Style == ebsUpDownKx || Style == ebsAltUpDownKx;
}

// Only the top left corner is converted; the size is carried over, so a rectangle 80 x 20 in the
// grid is 80 x 20 on the screen.
TRect ScreenRectOf(TCustomDBAxisGridKx* Grid, const TRect& R) {
    const TPoint TopLeft = Grid->ClientToScreen(TPoint{R.Left, R.Top});
    return TRect{TopLeft.X, TopLeft.Y, TopLeft.X + R.Width(), TopLeft.Y + R.Height()};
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
    // The timer goes before the base part is torn down, so no tick can call back into a button
    // that is being destroyed.
    FTimer.reset();
    TAxisBarVisibleEditButtonKx::Destroy();
}

void TCellButtonKx::Assign(const TPersistent* Source) {
    TAxisBarVisibleEditButtonKx::Assign(Source);
    if (const auto* Src = dynamic_cast<const TCellButtonKx*>(Source)) {
        // Both fields are written directly and then announced by one Changed call.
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
    // The result is null for a button outside a collection, or in a collection that something
    // other than a bar owns; callers have to allow for that.
    return Collection() != nullptr ? dynamic_cast<TAxisBarKx*>(Collection()->GetOwner()) : nullptr;
}

TTimer* TCellButtonKx::Timer() {
    // The timer is made on first need, so a button that is never held costs none. It starts
    // disabled because both its interval and its handler are set later. One timer serves the
    // auto-repeat and the wait after a menu, and its handler tells which of the two is running.
    if (FTimer == nullptr) {
        FTimer.reset(New<TTimer>(nullptr));
        FTimer->SetEnabled(false);
    }
    return FTimer.get();
}

bool TCellButtonKx::GetEnabledState() {
    TAxisBarKx* Bar = OwnerBar();
    TCustomDBAxisGridKx* Grid = Bar != nullptr ? Bar->Grid() : nullptr;
    // The default answer needs a grid with an active data link. The handler receives it by
    // reference and may turn it either way; without a grid it is still called, with a null Grid.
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
    // The first step happens on the press itself, after the half is chosen, since the step reads
    // FUpDownButtonNum for its direction.
    StepValueByButton();
    StartAutoRepeatTimer(FirstRepeatDelay);
    Handled = true;
}

void TCellButtonKx::StartAutoRepeatTimer(Cardinal Interval) {
    TTimer* T = Timer();
    // A timer already running at this interval is left alone, so that asking again does not push
    // the next tick back.
    if (T->Enabled() && T->Interval() == Interval) {
        return;
    }
    T->SetEnabled(false);
    T->SetOnTimer(TNotifyEvent(this, &TCellButtonKx::AutoRepeatTick));
    T->SetInterval(Interval);
    T->SetEnabled(true);
}

void TCellButtonKx::AutoRepeatTick(TObject* Sender) {
    // The first tick arrives after the long delay and switches the timer to the short interval;
    // later ticks find the short interval and only step.
    if (Timer()->Interval() == FirstRepeatDelay) {
        StartAutoRepeatTimer(RepeatInterval);
    }
    StepValueByButton();
    // The style may have changed while the button was held; the repeat ends after this step when
    // it is no longer an up-down style.
    if (!IsUpDownStyle(Style())) {
        Timer()->SetEnabled(false);
        Timer()->SetOnTimer(nullptr);
    }
}

// The bar's one step, as every other way steps a cell: a number adds in its field's own arithmetic
// (through a double, 1,2345 + 1 in a currency cell was 2,2344999999999997 and refused).
void TCellButtonKx::StepValueByButton() {
    if (TAxisBarKx* Bar = OwnerBar()) {
        // With an increment of 5, half number 1 adds 5 and any other number subtracts 5, including
        // 0. The timer therefore has to be stopped before the number is reset.
        Bar->StepCellValue(FUpDownButtonNum == 1 ? Bar->Increment() : -Bar->Increment());
    }
}

void TCellButtonKx::StartWaitForRepress(TInCellPlaceBoxKx* Box) {
    TTimer* T = Timer();
    // A timer that is already enabled, for a repeat or an earlier wait, keeps its job, and no new
    // wait begins.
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
    // FPressedPlaceBox keeps its value; it is this flag that ends the wait.
    FWaitingForRepress = false;
}

void TCellButtonKx::InCellMouseDown(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift,
                                    int X, int Y) {
    if (!GetEnabledState()) {
        return;
    }
    TAxisBarKx* Bar = OwnerBar();
    TCustomDBAxisGridKx* Grid = Bar->Grid();
    // The drop-down and the menu go where the cell editor would, which descendants narrow (tree
    // lines, grouping indent).
    const TRect CellRect = Grid->CellEditRect(ACol, ARow, Bar);
    const TRect ScreenRect = ScreenRectOf(Grid, CellRect);
    // The pressed box and cell are recorded before any handler runs, because DrawInCell compares
    // with them to draw the button down and InCellMouseUp to recognize its own press.
    Grid->SetMouseDownInCellPlaceBox(Box, TGridCoord{ACol, ARow});
    Grid->InvalidateCellAt(ACol, ARow);
    bool Handled = false;
    bool AutoRepeat = false;
    if (OnDown()) {
        OnDown()(this, true, AutoRepeat, Handled);
    }
    if (!Handled && OnMouseDown) {
        TCellButtonMouseParamsKx P{TGridCoord{ACol, ARow}, CellRect, AutoRepeat, true, Box->CtrlClientRect()};
        OnMouseDown(Grid, Bar, this, Button, Shift, TPoint{X, Y}, P, Handled);
    }
    // The click that closed this box's drop-down form does not open it again.
    if (!Handled && !Grid->IsCloseUpMessageQueued(Box) &&
        Grid->FillCellButtonDropDownParams(Box, this, Bar, ScreenRect, Handled)) {
        // The button stays drawn down after this method returns, as the form is still open then;
        // nothing in this method lets it up again on this path.
        SetPersistentDown(true);
        Grid->InvalidateCellAt(ACol, ARow);
    }
    if (!Handled && DropdownMenu() != nullptr && !IsWaitingForRepress(Box)) {
        // The platform's pop-up menus open left-aligned only.
        const TPoint P = Grid->ClientToScreen(TPoint{CellRect.Left + Box->CtrlClientRect().Left, CellRect.Bottom});
        // Popup returns only when the menu has closed, so the button is shown down around the call
        // and let up straight after it.
        SetPersistentDown(true);
        Grid->InvalidateCellAt(ACol, ARow);
        DropdownMenu()->Popup(P.X, P.Y);
        SetPersistentDown(false);
        Grid->InvalidateCellAt(ACol, ARow);
        // The menu swallowed the real release of the mouse button, so the grid is sent one to end
        // the press it recorded above.
        SendMessage(Grid->Handle(), WM_LBUTTONUP, 0, 0);
        Handled = true;
        // The click that closes the menu may land on this same button; during the short wait the
        // test above keeps it from opening the menu again.
        StartWaitForRepress(Box);
    }
    // The up-down step comes after the events, the form and the menu, so each of those can replace
    // it by setting Handled. For an up-down style it sets Handled itself, and the call below is
    // skipped.
    if (!Handled && DefaultAction()) {
        HandleUpDownPress(Box, Y, Handled);
    }
    if (!Handled && DefaultAction() && !Grid->IsCloseUpMessageQueued(Box)) {
        Grid->EditButtonDefaultAction(Bar, nullptr, Box, this, nullptr, ScreenRect, true, Handled);
        if (Handled) {
            Grid->InvalidateCellAt(ACol, ARow);
        }
    }
}

void TCellButtonKx::StopAutoRepeat() {
    // Comparing the handler keeps a running wait for a repress alive: the release that follows a
    // closed menu passes through here too and must stop only the repeat.
    if (FTimer != nullptr && FTimer->OnTimer() == TNotifyEvent(this, &TCellButtonKx::AutoRepeatTick)) {
        FTimer->SetEnabled(false);
        FTimer->SetOnTimer(nullptr);
    }
}

void TCellButtonKx::CancelInCellMode(TInCellPlaceBoxKx* Box) {
    // The repeat stops before the half number is cleared, as a tick that found 0 would step the
    // value downward.
    StopAutoRepeat();
    FUpDownButtonNum = 0;
}

void TCellButtonKx::InCellMouseUp(int ACol, int ARow, TInCellPlaceBoxKx* Box, TMouseButton Button, TShiftState Shift,
                                  int X, int Y) {
    StopAutoRepeat();
    TAxisBarKx* Bar = OwnerBar();
    TCustomDBAxisGridKx* Grid = Bar != nullptr ? Bar->Grid() : nullptr;
    bool Handled = false;
    // A release counts as a click only in the box where the press began.
    if (Grid != nullptr && Box == Grid->MouseDownInCellPlaceBox()) {
        const TRect& R = Box->CtrlClientRect();
        // X and Y count from the button's own corner, and the right and bottom edges are outside:
        // a button 17 wide takes X from 0 to 16.
        if (X >= 0 && Y >= 0 && X < R.Width() && Y < R.Height()) {
            Click(this, Handled);
        }
        if (!Handled && OnMouseClick) {
            TCellButtonMouseParamsKx P{TGridCoord{ACol, ARow}, Grid->CellRectAbs(ACol, ARow, false), false, true, R};
            OnMouseClick(Grid, Bar, this, Button, Shift, TPoint{X, Y}, P, Handled);
        }
    }
    // A release away from the button still runs the default click, as a release over it does.
    if (Grid != nullptr && !Handled && DefaultAction() && !Grid->IsCloseUpMessageQueued(Box)) {
        const TRect ScreenRect = ScreenRectOf(Grid, Grid->CellRectAbs(ACol, ARow, false));
        Grid->EditButtonDefaultAction(Bar, nullptr, Box, this, nullptr, ScreenRect, false, Handled);
        if (Handled) {
            Grid->InvalidateCellAt(ACol, ARow);
        }
    }
    // The number is cleared last, so the click handlers above can still tell which half was
    // pressed.
    FUpDownButtonNum = 0;
}

// ---- drawing

void TCellButtonKx::DrawInCell(TCanvas& ACanvas, const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                               const TRect& CellRect, TGridDrawState State, TInCellPlaceBoxKx* Box) {
    TCustomDBAxisGridKx* Grid = Bar != nullptr ? Bar->Grid() : nullptr;
    if (Grid == nullptr) {
        return;
    }
    TCellButtonDrawParamsKx P;
    TRect R = Box->CtrlClientRect();
    // The box keeps its rectangle relative to the cell; adding the cell's corner puts it on the
    // canvas. A button at 60 in a cell that starts at 200 is drawn at 260.
    OffsetRect(R, CellRect.Left, CellRect.Top);
    P.MasterRect = CellRect;
    InCellFaceState(Grid, Cell, Bar, R, P.HotTrack, P.Transparency, P.DrawButtonBack);
    const int DownNum = IsUpDownStyle(Style()) ? FUpDownButtonNum : 1;
    // Boxes are reused for other cells as the grid scrolls, so both the box and the cell must
    // match the press.
    P.DownButton = Grid->MouseDownInCellPlaceBox() == Box && Grid->MouseDownCell() == Cell ? DownNum : 0;
    // A button held down by its form or menu is shown so in the current row only. It is drawn
    // opaque, and with its back unless the style never draws one, whatever the hot tracking gave
    // above.
    if (FPersistentDown && Grid->Row() == Cell.Y) {
        P.DownButton = DownNum;
        P.DrawButtonBack = DrawBackTime() != edbtNeverKx;
        P.Transparency = 0;
    }
    // Pressed is taken before DownButton is cleared, so a draw handler still learns of the press
    // on a button that does not show it.
    P.Pressed = P.DownButton > 0;
    if (!FPressable) {
        P.DownButton = 0;
    }
    P.Enabled = GetEnabledState();
    const TEditButtonStateKx ImageState = P.Enabled ? ebstNormalKx : ebstDisabledKx;
    P.ImageList = Images()->GetStateImages(ImageState);
    P.ImageIndex = Images()->GetStateIndex(ImageState);
    bool Handled = false;
    // The handler gets the finished parameters and may change them; unless it sets Handled, the
    // default drawing uses the changed values.
    if (OnDraw) {
        OnDraw(Grid, Bar, this, ACanvas, Cell, AreaCell, R, P, Handled);
    }
    if (!Handled) {
        DefaultDrawEditButton(Bar, ACanvas, Cell, AreaCell, R, P);
    }
}

void TCellButtonKx::DefaultDrawEditButton(TAxisBarKx* Bar, TCanvas& ACanvas, const TGridCoord& Cell,
                                          const TGridCoord& AreaCell, const TRect& ARect,
                                          const TCellButtonDrawParamsKx& Params) {
    TCustomDBAxisGridKx* Grid = Bar->Grid();
    Grid->PaintInCellButton(Bar, ACanvas, Style(), ARect, Params.MasterRect, Params.DownButton, Params.HotTrack,
                            Grid->Flat(), Params.Enabled, clNone, nullptr, Params.Transparency, Params.ImageList,
                            Params.ImageIndex, Params.DrawButtonBack);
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
