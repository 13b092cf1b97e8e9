// DBGridKxNavigator.cpp: the record navigator, its buttons and data link, the scroll-bar panel
// control that hosts it, the resource module and the unit's start-up.
#include "gridservices/DBGridKxNavigator.h"

#include "gridservices/DBGridKxClipboardActions.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxToolImages.h"

#include "axisgrid/DBGridKxGrouping.h"
#include "gridbase/ImageDrawKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Themes.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// Created by CreateDBGridKxResModule, freed and set back to null by DoneDBGridKxNavigatorUnit.
// Code in this unit reads it through DBGridKxRes() and has to cope with null outside that span.
TDBGridKxRes* GDBGridKxRes = nullptr;

constexpr const char16_t* NavDefaultHints[10] = {
    u"Первая запись",           u"Предыдущая запись", u"Следующая запись",     u"Последняя запись",
    u"Вставить запись",         u"Удалить запись",    u"Редактировать запись", u"Подтвердить редактирование",
    u"Отменить редактирование", u"Обновить данные"};
// Indexed by the position of a result in the aggregate array, so the order has to match the one in
// which GetAggregatedValuesForRange fills it.
constexpr const char16_t* AggregateLabels[5] = {u"Sum", u"Count", u"Average", u"Min", u"Max"};

// Milliseconds from pressing a repeating button to its first timer tick; the ticks after that come
// at NavRepeatPause.
constexpr Cardinal NavInitRepeatPause = 400;
constexpr Cardinal NavRepeatPause = 100;

// Size x Size images of the shared 10-pixel list, centred, drawn enabled or greyed.
TImageList* NewToolImagesCopy(TComponent* Owner, TImageList* Source, int Size, bool Enabled) {
    // The strip is flooded with this colour first and AddMasked then turns it transparent, so a
    // source pixel of exactly this colour would vanish as well.
    constexpr TColor Mask = clFuchsia;
    TImageList* List = New<TImageList>(Owner);
    List->SetWidth(Size);
    List->SetHeight(Size);
    // A missing or empty source still gives a usable list of the requested cell size, just with no
    // images in it.
    if (Source == nullptr || Source->Count() == 0) {
        return List;
    }
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    Strip->SetSize(Size * Source->Count(), Size);
    TCanvas& C = *Strip->Canvas();
    C.Brush()->SetColor(Mask);
    C.FillRect(TRect{0, 0, Strip->Width(), Strip->Height()});
    // Centres the smaller image in its cell. A 10-pixel source in a 12-pixel cell gives (12 - 10)
    // / 2 = 1, so image 3 is drawn at x = 3 * 12 + 1 = 37, y = 1.
    const int Offset = (Size - Source->Width()) / 2;
    for (int I = 0; I < Source->Count(); ++I) {
        Source->Draw(&C, I * Size + Offset, Offset, I, Enabled);
    }
    List->AddMasked(Strip.get(), Mask);
    return List;
}

} // namespace

// ---- TNavButtonKx

const TClassRef& TNavButtonKx::StaticClass() {
    // The static is built on the first call and reused afterwards. Passing the base class's
    // reference links this class to its parent; the other StaticClass methods here follow the same
    // pattern.
    static const TClassRef Ref = MakeClassRef<TNavButtonKx>(u"TNavButtonKx", &TSpeedButton::StaticClass());
    return Ref;
}

void TNavButtonKx::Create(TComponent* AOwner) {
    TSpeedButton::Create(AOwner);
    // PaintClassic fills a flat, opaque button at rest with this colour.
    SetColor(clMenu);
}

void TNavButtonKx::Destroy() {
    FRepeatTimer = nullptr; // owned by the button: freed with its components
    TSpeedButton::Destroy();
}

// Yields null when the button has no parent or sits on some other control, so callers have to test
// the result.
TDBGridKxNavigatorPanel* TNavButtonKx::Navigator() const {
    return dynamic_cast<TDBGridKxNavigatorPanel*>(Parent());
}

void TNavButtonKx::SetImageIndex(int Value) {
    FImageIndex = Value;
    Invalidate();
}

// Starts auto-repeat. The button itself handles the press first; the timer is then armed only for
// a left press on a button whose style includes nsAllowTimer, and is created the first time it is
// needed.
void TNavButtonKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    if (!FNavStyle.Contains(nsAllowTimer) || Button != mbLeft) {
        return;
    }
    if (FRepeatTimer == nullptr) {
        FRepeatTimer = New<TTimer>(this);
        FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TNavButtonKx::TimerExpired));
    }
    // Stopping before setting the interval restarts the countdown, so a new press waits the full
    // 400 ms even if the previous one left the interval at 100 ms.
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(NavInitRepeatPause);
    FRepeatTimer->SetEnabled(true);
}

void TNavButtonKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseUp(Button, Shift, X, Y);
    // The timer exists only after a repeating press, hence the test. Stopping it here is what ends
    // the repeat in the normal case.
    if (FRepeatTimer != nullptr) {
        FRepeatTimer->SetEnabled(false);
    }
}

void TNavButtonKx::TimerExpired(TObject*) {
    // The first tick arrives after the long pause; from here on the timer runs at the short one.
    // Holding the button for 650 ms therefore gives ticks at about 400, 500 and 600 ms.
    FRepeatTimer->SetInterval(NavRepeatPause);
    // A tick is passed over while the button is not drawn down or has lost the mouse, but the
    // timer keeps running, so the repeat resumes if the button goes down again before MouseUp.
    if (FState != bsDown || !MouseCapture()) {
        return;
    }
    // Click can run dataset code that throws. Without stopping the timer first, the same failing
    // action would be tried again at the next tick, while the user is still looking at the error.
    try {
        Click();
    } catch (...) {
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

void TNavButtonKx::Paint() {
    // A handler replaces the whole drawing. The record box, the selection box and the dividers are
    // buttons of this class that rely on it; the ten navigation buttons leave OnPaint empty and
    // are drawn below.
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    // Brings FState in line with Enabled before it is used for drawing. A button leaving the
    // disabled state goes back to bsExclusive if it is a pressed member of a group, otherwise to
    // bsUp.
    if (!Enabled()) {
        FState = bsDisabled;
    } else if (FState == bsDisabled) {
        FState = Down() && GroupIndex() != 0 ? bsExclusive : bsUp;
    }
    TCanvas& C = *Canvas();
    TRect R = ClientRect();
    // Both painters take R by reference and may shrink it to the area inside the frame, which is
    // then where the image is centred.
    if (IsStyleServicesEnabled()) {
        PaintThemed(C, R);
    } else {
        PaintClassic(C, R);
    }
    const bool Pressed = FState == bsDown || FState == bsExclusive;
    TImageList* List = Enabled() ? FImages : FDisabledImages;
    if (List != nullptr && FImageIndex >= 0) {
        DrawImageInRect(List, nullptr, C, R, FImageIndex, Pressed ? 1 : 0, 0, taCenter, R, 1.0, true);
    }
    TDBGridKxNavigatorPanel* Nav = Navigator();
    // The focus frame needs the navigator itself to hold the keyboard focus, as the buttons do not
    // take it. The last test makes sure this object really is the navigator's button for its
    // index.
    if (Nav != nullptr && Nav->Focused() && Nav->FocusedButton() == FIndex && Nav->NavButton(FIndex) == this) {
        TRect F = ClientRect();
        InflateRect(F, -3, -3);
        // Moves the frame one pixel down and right, along with the pressed look.
        if (FState == bsDown) {
            OffsetRect(F, 1, 1);
        }
        C.DrawFocusRect(F);
    }
}

void TNavButtonKx::PaintThemed(TCanvas& C, TRect& R) {
    TCustomStyleServices* Style = StyleServices();
    const bool Pressed = FState == bsDown || FState == bsExclusive;
    TThemedElementDetails Details;
    if (Flat()) {
        // Disabled outranks pressed, and pressed outranks hot, so a disabled button under the
        // mouse does not light up.
        Details = Style->GetElementDetails(!Enabled()         ? ttbButtonDisabled
                                           : Pressed          ? ttbButtonPressed
                                           : MouseInControl() ? ttbButtonHot
                                                              : ttbButtonNormal);
    } else {
        Details = Style->GetElementDetails(!Enabled()         ? tbPushButtonDisabled
                                           : Pressed          ? tbPushButtonPressed
                                           : MouseInControl() ? tbPushButtonHot
                                                              : tbPushButtonNormal);
    }
    // The theme leaves such parts unpainted, so the parent's colour goes underneath first;
    // otherwise the previous state would show through the corners.
    if (Style->HasTransparentParts(Details) && Parent() != nullptr) {
        C.Brush()->SetColor(Parent()->Color());
        C.FillRect(R);
    }
    Style->DrawElement(&C, Details, R);
    R = Style->GetElementContentRect(&C, Details, R);
}

void TNavButtonKx::PaintClassic(TCanvas& C, TRect& R) {
    const bool Pressed = FState == bsDown || FState == bsExclusive;
    if (!Flat()) {
        // A raised button gets the standard push-button frame and leaves R at its full size; the
        // flat branches below end by taking one pixel off each side.
        DrawFrameControl(&C, R, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? DFCS_PUSHED : 0));
        return;
    }
    const bool Designing = ComponentState().Contains(csDesigning);
    // At rest a flat button has no edge. It appears when the button is pressed or is enabled and
    // under the mouse, and permanently at design time so that the button can be seen on the form.
    if (Pressed || (MouseInControl() && Enabled()) || Designing) {
        TRect E = R;
        // BF_MIDDLE also fills the inside; a transparent button leaves it out to keep what lies
        // behind it.
        DrawEdge(&C, E, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | (Transparent() ? 0 : BF_MIDDLE));
    } else if (!Transparent()) {
        C.Brush()->SetColor(Color());
        C.FillRect(R);
    }
    InflateRect(R, -1, -1);
}

// ---- TNavDataLinkKx

const TClassRef& TNavDataLinkKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TNavDataLinkKx>(u"TNavDataLinkKx", &TDataLink::StaticClass());
    return Ref;
}

void TNavDataLinkKx::EditingChanged() {
    // The link can outlive its navigator for a moment: the panel's Destroy clears this pointer
    // before freeing the link, and notifications arriving in between are dropped here.
    if (FNavigator != nullptr) {
        FNavigator->UpdateButtonStates();
    }
}

void TNavDataLinkKx::DataSetChanged() {
    if (FNavigator != nullptr) {
        FNavigator->UpdateButtonStates();
    }
}

// Opening or closing goes through ResetButtonStates, because on a closed dataset the buttons have
// to be switched off, not worked out from the record position.
void TNavDataLinkKx::ActiveChanged() {
    if (FNavigator != nullptr) {
        FNavigator->ResetButtonStates();
    }
}

// ---- TDBGridKxNavigatorPanel

const TClassRef& TDBGridKxNavigatorPanel::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxNavigatorPanel>(u"TDBGridKxNavigatorPanel",
                                                                       &TCustomDBGridKxNavigatorPanel::StaticClass());
    return Ref;
}

// The order matters: ApplyButtonHints needs both the hint list and the ten buttons, and automatic
// sizing comes last because CanAutoSize lays out the children.
void TDBGridKxNavigatorPanel::Create(TComponent* AOwner) {
    TCustomDBGridKxNavigatorPanel::Create(AOwner);
    // The panel does not accept dropped controls or take its name as caption. csOpaque says that
    // it paints its whole area, so the parent need not be drawn behind it.
    TControlStyle Style = ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption};
    Style.Include(csOpaque);
    SetControlStyle(Style);
    FDataLink.reset(New<TNavDataLinkKx>());
    FDataLink->SetNavigator(this);
    FHints.reset(New<TStringList>());
    FHints->OnChange = TNotifyEvent(this, &TDBGridKxNavigatorPanel::HintsChanged);
    CreateChildren();
    ApplyButtonHints();
    FFocusedButton = nbFirstKx;
    SetAutoSize(true);
}

void TDBGridKxNavigatorPanel::Destroy() {
    // Detaching the link first keeps notifications sent while it is being freed from reaching a
    // half-destroyed panel.
    if (FDataLink != nullptr) {
        FDataLink->SetNavigator(nullptr);
    }
    FDefHints.reset();
    FDataLink.reset();
    FHints.reset();
    TCustomDBGridKxNavigatorPanel::Destroy();
}

// The grid is the grandparent: this panel sits in a scroll-bar panel, which sits in the grid. The
// result is null until both parents are set, and callers check for that.
TCustomDBGridKx* TDBGridKxNavigatorPanel::Grid() const {
    return Parent() != nullptr ? dynamic_cast<TCustomDBGridKx*>(Parent()->Parent()) : nullptr;
}

void TDBGridKxNavigatorPanel::CreateChildren() {
    FMinBtnSize = TPoint{10, 10};
    // Boxes, dividers and buttons are all TNavButtonKx objects owned by the panel. They start with
    // empty bounds, and ArrangeItems gives them their place later.
    const auto Make = [this](TNotifyEvent Painter) {
        TNavButtonKx* B = New<TNavButtonKx>(this);
        B->SetFlat(FFlat);
        B->SetEnabled(true);
        B->SetBounds(0, 0, 0, 0);
        B->OnPaint = Painter;
        B->SetParent(this);
        return B;
    };
    const TNotifyEvent InfoPainter(this, &TDBGridKxNavigatorPanel::InfoPanelPaint);
    const TNotifyEvent DividerPainter(this, &TDBGridKxNavigatorPanel::DividerPaint);
    FRecordsInfoPanel = Make(InfoPainter);
    FNavButtonsDivider = Make(DividerPainter);
    for (int I = 0; I < 10; ++I) {
        TNavButtonKx* B = Make(TNotifyEvent());
        B->SetIndex(TNavigateBtnKx(I));
        B->SetImageIndex(I);
        B->SetVisible(VisibleButtons().Contains(TNavigateBtnKx(I)));
        B->OnClick = TNotifyEvent(this, &TDBGridKxNavigatorPanel::NavButtonClick);
        B->OnMouseDown = TMouseEvent(this, &TDBGridKxNavigatorPanel::NavButtonMouseDown);
        FNavButtons[I] = B;
    }
    // Only moving by one record makes sense as a repeated action, so the other eight buttons fire
    // once per press.
    for (TNavigateBtnKx Index : {nbPriorKx, nbNextKx}) {
        TNavButtonStyle Style = NavButton(Index)->NavStyle();
        Style.Include(nsAllowTimer);
        NavButton(Index)->SetNavStyle(Style);
    }
    FFindEditDivider = Make(DividerPainter);
    FSelectionInfoDivider = Make(DividerPainter);
    FSelectionInfoPanel = Make(InfoPainter);
    FSelectionInfoPanel->OnMouseUp = TMouseEvent(this, &TDBGridKxNavigatorPanel::SelectionPanelMouseUp);
}

// Built on first use and kept until Destroy, so the returned list belongs to the panel and must
// not be freed by the caller.
TStrings* TDBGridKxNavigatorPanel::DefaultHints() {
    if (FDefHints == nullptr) {
        FDefHints.reset(New<TStringList>());
        for (const char16_t* Hint : NavDefaultHints) {
            FDefHints->Add(Hint);
        }
    }
    return FDefHints.get();
}

void TDBGridKxNavigatorPanel::ApplyButtonHints() {
    TStrings* Defaults = DefaultHints();
    for (int I = 0; I < 10; ++I) {
        FNavButtons[I]->SetHint(Defaults->Strings(I));
    }
    // Custom hints are laid over the defaults. Missing or empty entries keep the default, and
    // entries past the tenth are ignored: with the list "A", "", "C", buttons 0 and 2 change and
    // button 1 does not.
    const int Count = std::min(FHints->Count(), 10);
    for (int I = 0; I < Count; ++I) {
        if (!FHints->Strings(I).empty()) {
            FNavButtons[I]->SetHint(FHints->Strings(I));
        }
    }
}

void TDBGridKxNavigatorPanel::HintsChanged(TObject*) {
    ApplyButtonHints();
}

TStrings* TDBGridKxNavigatorPanel::Hints() const {
    // In the designer an empty list is shown as the default texts, as a starting point for
    // editing. While a form is being read the real list is returned, so that loaded strings land
    // in FHints and not in the defaults.
    const bool Designing = ComponentState().Contains(csDesigning) && !ComponentState().Contains(csReading);
    if (Designing && FHints->Count() == 0) {
        return const_cast<TDBGridKxNavigatorPanel*>(this)->DefaultHints();
    }
    return FHints.get();
}

void TDBGridKxNavigatorPanel::SetHints(const TStrings* Value) {
    // Text equal to the defaults is stored as an empty list, which keeps "not customised"
    // distinguishable from custom hints. Clearing fires HintsChanged, which puts the defaults back
    // on the buttons.
    if (Value != nullptr && Value->Text() == DefaultHints()->Text()) {
        FHints->Clear();
        return;
    }
    FHints->Assign(Value);
}

void TDBGridKxNavigatorPanel::SetDataSource(TDataSource* Value) {
    if (Value == DataSource()) {
        return;
    }
    TCustomDBGridKxNavigatorPanel::SetDataSource(Value);
    // The base class keeps the property value, while the link is what delivers the dataset's
    // notifications; both have to point to the same source.
    FDataLink->SetDataSource(Value);
    // During loading the refresh is left to Loaded, which calls ResetButtonStates once the
    // properties are in.
    if (!ComponentState().Contains(csLoading)) {
        ResetButtonStates();
    }
}

void TDBGridKxNavigatorPanel::SetFlat(bool Value) {
    if (Value == FFlat) {
        return;
    }
    FFlat = Value;
    // The boxes and dividers are left out, since their own painters do not look at Flat.
    for (TNavButtonKx* B : FNavButtons) {
        B->SetFlat(Value);
    }
}

void TDBGridKxNavigatorPanel::SetImages(TImageList* Value) {
    FImages = Value;
    // RebuildItems is what passes the list on to the buttons; storing the field alone would change
    // nothing on screen.
    RebuildItems();
}

void TDBGridKxNavigatorPanel::SetDisabledImages(TImageList* Value) {
    FDisabledImages = Value;
    RebuildItems();
}

void TDBGridKxNavigatorPanel::SetVisibleButtons(TNavButtonSetKx Value) {
    if (Value == VisibleButtons()) {
        return;
    }
    TCustomDBGridKxNavigatorPanel::SetVisibleButtons(Value);
    RebuildItems();
}

void TDBGridKxNavigatorPanel::SetVisibleItems(TGridSBItemsKx Value) {
    if (Value == VisibleItems()) {
        return;
    }
    TCustomDBGridKxNavigatorPanel::SetVisibleItems(Value);
    RebuildItems();
    if (TCustomDBGridKx* G = Grid()) {
        G->Invalidate();
    }
}

void TDBGridKxNavigatorPanel::SetBorderColor(TColor Value) {
    if (Value == BorderColor()) {
        return;
    }
    TCustomDBGridKxNavigatorPanel::SetBorderColor(Value);
    if (HandleAllocated()) {
        Invalidate();
    }
}

void TDBGridKxNavigatorPanel::CMVisibleChanged(TMessage& Message) {
    // Showing or hiding the navigator changes the room left for the scroll bar, so the host has to
    // lay itself out again.
    TCustomDBGridKxNavigatorPanel::CMVisibleChanged(Message);
    OwnerResize();
}

void TDBGridKxNavigatorPanel::SetSearchPanelControl(TCustomSearchPanelControlKx* Value) {
    if (Value == SearchPanelControl()) {
        return;
    }
    TCustomDBGridKxNavigatorPanel::SetSearchPanelControl(Value);
    RebuildItems();
}

// Asks the hosting scroll-bar panel for a new layout. Nothing happens under another parent or
// before the host has a window.
void TDBGridKxNavigatorPanel::OwnerResize() {
    if (auto* Panel = dynamic_cast<TDBGridKxScrollBarPanelControl*>(Parent())) {
        if (Panel->HandleAllocated()) {
            Panel->Rearrange();
        }
    }
}

// Applies the visibility settings to the children after a property change. The info boxes are
// updated before OwnerResize because their widths go into the layout.
void TDBGridKxNavigatorPanel::RebuildItems() {
    const TGridSBItemsKx Items = VisibleItems();
    FRecordsInfoPanel->SetVisible(Items.Contains(gsbiRecordsInfoKx));
    FNavButtonsDivider->SetVisible(false);
    bool AnyButton = false;
    for (int I = 0; I < 10; ++I) {
        // A button needs both its own flag and the navigator item, so removing gsbiNavigator hides
        // all ten without losing the chosen button set.
        const bool Shown = VisibleButtons().Contains(TNavigateBtnKx(I)) && Items.Contains(gsbiNavigator);
        FNavButtons[I]->SetVisible(Shown);
        FNavButtons[I]->SetImages(FImages);
        FNavButtons[I]->SetDisabledImages(FDisabledImages);
        AnyButton = AnyButton || Shown;
    }
    // A divider is shown only between two neighbours: this one needs both the record box and a
    // button, the next one a search control with something in front of it.
    FNavButtonsDivider->SetVisible(FRecordsInfoPanel->Visible() && AnyButton);
    FFindEditDivider->SetVisible(SearchPanelControl() != nullptr && (FRecordsInfoPanel->Visible() || AnyButton));
    UpdateInfoPanels();
    OwnerResize();
    Invalidate();
}

// ---- button states

void TDBGridKxNavigatorPanel::UpdateButtonStates() {
    // Works out each button's state from the dataset, the grid's permissions and the current row.
    // With no grid, or a grid without a window, the present states stay as they are.
    if (ComponentState().Contains(csDestroying)) {
        return;
    }
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || !G->HandleAllocated()) {
        return;
    }
    TDataSet* DS = FDataLink->DataSet();
    const bool Live = Enabled() && FDataLink->Active() && DS != nullptr;
    const bool Modifiable = Live && DS->CanModify() && !G->ReadOnly();
    // When grouping is in effect the current row can be a group row with no record behind it;
    // insert, delete and edit are then switched off, while moving stays possible.
    bool RecordRow = true;
    if (G->GroupingWorks() && G->CurGroupDataNode() != nullptr) {
        RecordRow = G->CurGroupDataNode()->NodeType() == dntDataSetRecordKx;
    }
    const TDBGridKxAllowedOperations Allowed = G->AllowedOperations();
    const bool Bof = Live && DS->Bof();
    const bool Eof = Live && DS->Eof();
    NavButton(nbFirstKx)->SetEnabled(Live && !Bof);
    NavButton(nbPriorKx)->SetEnabled(Live && !Bof);
    NavButton(nbNextKx)->SetEnabled(Live && !Eof);
    NavButton(nbLastKx)->SetEnabled(Live && !Eof);
    // Either permission is enough, because NavBtnClick falls back to appending when inserting is
    // not allowed.
    const bool CanInsert =
        Modifiable && (Allowed.Contains(alopInsertKx) || Allowed.Contains(alopAppendKx)) && RecordRow;
    NavButton(nbInsertKx)->SetEnabled(CanInsert);
    // Bof and Eof together mean an empty dataset, where there is nothing to delete.
    NavButton(nbDeleteKx)->SetEnabled(Modifiable && Allowed.Contains(alopDeleteKx) && !(Bof && Eof) && RecordRow);
    // Without a buffered record there is nothing to edit, whether or not Insert is enabled.
    const bool CanEdit = Modifiable && !FDataLink->Editing() && Allowed.Contains(alopUpdateKx) && RecordRow &&
                         FDataLink->ActiveRecord() < FDataLink->RecordCount();
    NavButton(nbEditKx)->SetEnabled(CanEdit);
    // Post and Cancel are the counterpart of Edit: they need an edit in progress, Edit needs that
    // there is none.
    NavButton(nbPostKx)->SetEnabled(Modifiable && FDataLink->Editing());
    NavButton(nbCancelKx)->SetEnabled(Modifiable && FDataLink->Editing());
    NavButton(nbRefreshKx)->SetEnabled(true);
    UpdateInfoPanels();
}

void TDBGridKxNavigatorPanel::ResetButtonStates() {
    if (Enabled() && FDataLink->Active()) {
        UpdateButtonStates();
        UpdateButtonStates();
        return;
    }
    for (TNavButtonKx* B : FNavButtons) {
        B->SetEnabled(false);
    }
}

void TDBGridKxNavigatorPanel::CMEnabledChanged(TMessage& Message) {
    TCustomDBGridKxNavigatorPanel::CMEnabledChanged(Message);
    if (!ComponentState().Contains(csLoading)) {
        ResetButtonStates();
    }
}

void TDBGridKxNavigatorPanel::CMParentFontChanged(TMessage& Message) {
    TCustomDBGridKxNavigatorPanel::CMParentFontChanged(Message);
    TCustomDBGridKx* G = Grid();
    // The search editor follows the grid's font, not that of this panel or its direct parent.
    if (G != nullptr && SearchPanelControl() != nullptr) {
        SearchPanelControl()->SetFindEditorFont(G->Font());
    }
}

// ---- clicks

bool TDBGridKxNavigatorPanel::CheckConfirmDelete() const {
    TCustomDBGridKx* G = Grid();
    // Without a grid there is no option to read, so the answer is false and DeleteRecord does not
    // ask.
    return G != nullptr && G->Options().Contains(dgConfirmDelete);
}

void TDBGridKxNavigatorPanel::NavButtonClick(TObject* Sender) {
    if (auto* B = dynamic_cast<TNavButtonKx*>(Sender)) {
        NavBtnClick(B->Index());
    }
}

// Carries out a button's action in a fixed order: BeforeAction, then the grid, then the dataset,
// then OnNavClick. An exception at any stage skips those after it.
void TDBGridKxNavigatorPanel::NavBtnClick(TNavigateBtnKx Index) {
    const bool Designing = ComponentState().Contains(csDesigning);
    TDataSource* Source = DataSource();
    if (Source != nullptr && Source->State() != dsInactive) {
        if (BeforeAction && !Designing) {
            BeforeAction(this, Index);
        }
        // The grid may take over the action by setting this flag; the dataset call below is then
        // skipped, but OnNavClick still fires.
        bool Processed = false;
        TCustomDBGridKx* G = Grid();
        if (G != nullptr) {
            G->NavigatorPanelButtonClick(Index, Processed);
        }
        TDataSet* DS = Source->DataSet();
        if (!Processed && DS != nullptr) {
            switch (Index) {
            case nbFirstKx:
                DS->First();
                break;
            case nbPriorKx:
                DS->Prior();
                break;
            case nbNextKx:
                DS->Next();
                break;
            case nbLastKx:
                DS->Last();
                break;
            case nbInsertKx:
                // Inserting goes through the grid, so a navigator without one does nothing here.
                // If only appending is permitted, the new record goes to the end.
                if (G != nullptr && G->AllowedOperations().Contains(alopInsertKx)) {
                    G->DataInsert();
                } else if (G != nullptr) {
                    G->DataAppend();
                }
                break;
            case nbDeleteKx:
                DeleteRecord();
                break;
            case nbEditKx:
                DS->Edit();
                break;
            case nbPostKx:
                DS->Post();
                break;
            case nbCancelKx:
                DS->Cancel();
                break;
            case nbRefreshKx:
                DS->Refresh();
                break;
            }
        }
    }
    // This stands outside the state test, so the event is raised even with no source or an
    // inactive one; only design time suppresses it.
    if (OnNavClick && !Designing) {
        OnNavClick(this, Index);
    }
}

// Deletes the grid's selection if it consists of marked records or everything, otherwise the
// current record. The data source must not be null, which NavBtnClick has checked before calling.
void TDBGridKxNavigatorPanel::DeleteRecord() {
    TCustomDBGridKx* G = Grid();
    TDataSet* DS = DataSource()->DataSet();
    const TDBGridKxSelectionType Kind = G != nullptr ? G->Selection()->SelectionType() : gstNon;
    if (Kind == gstRecordBookmarks || Kind == gstAll) {
        DeleteGridSelection(G, false);
        return;
    }
    // The dialog opens only if confirmation is switched on, because && stops at the first false
    // operand.
    if (CheckConfirmDelete() &&
        MessageDlg(u"Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrCancel) {
        return;
    }
    DS->Delete();
}

// ---- keys and focus

void TDBGridKxNavigatorPanel::WMGetDlgCode(TMessage& Message) {
    // Without this the dialog keyboard handling would use the arrow keys to move between controls
    // and KeyDown would not see them.
    Message.Result = DLGC_WANTARROWS;
}

// Both buttons are repainted: the old one to lose its focus frame, the new one to gain it.
void TDBGridKxNavigatorPanel::MoveFocus(TNavigateBtnKx Index) {
    const TNavigateBtnKx Old = FFocusedButton;
    FFocusedButton = Index;
    NavButton(Old)->Invalidate();
    NavButton(Index)->Invalidate();
}

void TDBGridKxNavigatorPanel::KeyDown(Word& Key, TShiftState Shift) {
    const int Focused = int(FFocusedButton);
    switch (Key) {
    case VK_SPACE:
        // The arrows can stop on a disabled button, so Space has to check before clicking.
        if (NavButton(FFocusedButton)->Enabled()) {
            NavButton(FFocusedButton)->Click();
        }
        break;
    case VK_LEFT:
        // Hidden buttons are skipped and the ends do not wrap round. With button 4 focused and 2
        // and 3 hidden, Left goes to 1; if 0 and 1 are hidden too, the focus stays on 4.
        for (int I = Focused - 1; I >= 0; --I) {
            if (FNavButtons[I]->Visible()) {
                MoveFocus(TNavigateBtnKx(I));
                break;
            }
        }
        break;
    case VK_RIGHT:
        for (int I = Focused + 1; I < 10; ++I) {
            if (FNavButtons[I]->Visible()) {
                MoveFocus(TNavigateBtnKx(I));
                break;
            }
        }
        break;
    default:
        TCustomDBGridKxNavigatorPanel::KeyDown(Key, Shift);
    }
}

// Paint draws the focus frame only while the panel is focused, so the button has to be redrawn on
// entering and, in CMExit, on leaving.
void TDBGridKxNavigatorPanel::CMEnter(TMessage& Message) {
    TCustomDBGridKxNavigatorPanel::CMEnter(Message);
    NavButton(FFocusedButton)->Invalidate();
}

void TDBGridKxNavigatorPanel::CMExit(TMessage& Message) {
    TCustomDBGridKxNavigatorPanel::CMExit(Message);
    NavButton(FFocusedButton)->Invalidate();
}

void TDBGridKxNavigatorPanel::NavButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
    auto* B = dynamic_cast<TNavButtonKx*>(Sender);
    if (B == nullptr) {
        return;
    }
    if (TCustomDBGridKx* G = Grid()) {
        G->GridOrEditorFocused();
    }
    const TNavigateBtnKx Old = FFocusedButton;
    // Set before SetFocus, so that CMEnter repaints the button just pressed. It is remembered even
    // when TabStop is off and the panel does not take the focus.
    FFocusedButton = B->Index();
    if (!TabStop()) {
        return;
    }
    if (!Focused() && CanFocus()) {
        SetFocus();
    } else if (Focused() && Old != FFocusedButton) {
        NavButton(Old)->Invalidate();
        B->Invalidate();
    }
}

// ---- information boxes

int TDBGridKxNavigatorPanel::GridTextWidth(const String& Text, int SizeDelta) {
    // Measures on a temporary bitmap, so no window of the panel is needed. SizeDelta adjusts the
    // grid's font size: -1 for the record box, 0 for the selection box.
    TCustomDBGridKx* G = Grid();
    TOwnedPtr<TBitmap> Probe(New<TBitmap>());
    if (G != nullptr) {
        Probe->Canvas()->Font()->Assign(G->Font());
    }
    Probe->Canvas()->Font()->SetSize(Probe->Canvas()->Font()->Size() + SizeDelta);
    return Probe->Canvas()->TextWidth(Text);
}

String TDBGridKxNavigatorPanel::RecordsInfoText() const {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || G->DataLink()->DataSet() == nullptr || !G->DataLink()->DataSet()->Active()) {
        return String();
    }
    // With 120 records this gives "120", and with 3 of them selected "120 (3)".
    String Text = IntToStr(G->SumList()->RecordCount());
    const int Selected = G->SelectedRows()->Count();
    if (Selected > 0) {
        Text += u" (" + IntToStr(Selected) + u")";
    }
    return Text;
}

int TDBGridKxNavigatorPanel::RecordsInfoWidth() {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || !G->DataLink()->Active() || G->DataLink()->DataSet() == nullptr ||
        !G->DataLink()->DataSet()->Active()) {
        return 0;
    }
    int W = GridTextWidth(u" " + RecordsInfoText() + u" ", -1);
    // With the indicator column showing, the box is at least as wide as that column. Longer text
    // makes it wider.
    if (G->IndicatorShown()) {
        W = std::max(W, G->CalcIndicatorColWidth());
    }
    return W;
}

int TDBGridKxNavigatorPanel::SelectionInfoWidth() {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || !G->DataLink()->Active()) {
        return 0;
    }
    int W = GridTextWidth(u" " + FSelectionInfoPanelText + u" ", 0);
    if (G->IndicatorShown()) {
        W = std::max(W, G->CalcIndicatorColWidth());
    }
    return W;
}

String TDBGridKxNavigatorPanel::GetSelectionInfoPanelText() {
    // Text and click areas are built together, so the old areas go first; on an early return none
    // remain for values that are no longer displayed.
    FSelectionData.clear();
    String Result;
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || G->IntMemTable() == nullptr || !G->DataLink()->Active()) {
        return Result;
    }
    TDBGridKxSelection* Sel = G->Selection();
    TBookmark From;
    TBookmark To;
    String FieldName;
    // A rectangle is evaluated for its leftmost column between its top and bottom rows. A column
    // selection uses its first column and leaves both bookmarks at their default.
    if (Sel->SelectionType() == gstRectangle) {
        From = Sel->Rect()->TopRow();
        To = Sel->Rect()->BottomRow();
        const int Col = Sel->Rect()->LeftCol();
        if (Col >= 0 && Col < G->VisibleAxisBars().Count()) {
            FieldName = static_cast<TColumnKx*>(G->VisibleAxisBars().Items(Col))->FieldName();
        }
    } else if (Sel->SelectionType() == gstColumns) {
        if (Sel->Columns()->Count() > 0) {
            FieldName = Sel->Columns()->GetColumn(0)->FieldName();
        }
    } else {
        return Result;
    }
    if (FieldName.empty()) {
        return Result;
    }
    TAggrResultArr Results;
    G->IntMemTable()->GetAggregatedValuesForRange(From, To, FieldName, Results,
                                                  TAggrFunctionsKx{agfSumKx, agfCountKx, agfAvg, agfMin, agfMax});
    for (int I = 0; I < AggrFunctionCountKx; ++I) {
        // A function without a result leaves no label behind, so the text may hold fewer than five
        // entries or be empty.
        if (VarIsNull(Results[I]) || VarIsEmpty(Results[I])) {
            continue;
        }
        if (!Result.empty()) {
            Result += u"   ";
        }
        Result += String(u" ") + AggregateLabels[I] + u": ";
        TSelectionInfoPanelDataItemKx Item;
        Item.Text = VarToStr(Results[I]);
        // Start and Finish are the text's pixel widths just before and just after the value, so
        // the label is not part of the click area. For Sum 30 and Count 3 the text becomes " Sum:
        // 30    Count: 3 ", with one area over "30" and one over "3".
        Item.Start = GridTextWidth(Result, 0);
        Result += Item.Text;
        Item.Finish = GridTextWidth(Result, 0);
        FSelectionData.push_back(Item);
    }
    if (!Result.empty()) {
        Result += u" ";
    }
    return Result;
}

void TDBGridKxNavigatorPanel::UpdateInfoPanels() {
    if (FRecordsInfoPanel->Visible() && HandleAllocated()) {
        const int Old = FRecordsInfoPanel->Width();
        FRecordsInfoPanel->SetWidth(RecordsInfoWidth());
        FRecordsInfoPanel->Invalidate();
        // This method runs on every dataset notification that updates the buttons, so the host is
        // laid out again only when the width has really changed.
        if (FRecordsInfoPanel->Width() != Old) {
            OwnerResize();
        }
    }
    if (!VisibleItems().Contains(gsbiSelAggregationInfoKx) || !HandleAllocated()) {
        FSelectionInfoPanel->SetVisible(false);
        FSelectionInfoDivider->SetVisible(false);
        FSelectionInfoPanel->Invalidate();
        return;
    }
    // The text is kept in a field because SelectionInfoWidth below and InfoPanelPaint later both
    // use it; it must be set before the width is measured.
    FSelectionInfoPanelText = GetSelectionInfoPanelText();
    FSelectionInfoPanel->SetVisible(!FSelectionInfoPanelText.empty());
    FSelectionInfoDivider->SetVisible(FSelectionInfoPanel->Visible());
    FSelectionInfoPanel->SetWidth(SelectionInfoWidth());
    FSelectionInfoPanel->Invalidate();
    // The selection box may have appeared, vanished or changed width, so the panel's own width is
    // worked out afresh and the items are placed again.
    ResetWidth();
}

// Offers the value under the mouse for copying, whichever button was released. A click on a label
// or between two values does nothing.
void TDBGridKxNavigatorPanel::SelectionPanelMouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    TDBGridKxRes* Res = DBGridKxRes();
    if (Res == nullptr) {
        return;
    }
    for (const TSelectionInfoPanelDataItemKx& Item : FSelectionData) {
        if (Item.Start <= X && X <= Item.Finish) {
            // The menu item's hint carries the value over to Copy1Click, so it has to be set
            // before the menu opens.
            Res->Copy1->SetHint(Item.Text);
            const TPoint At = FSelectionInfoPanel->ClientToScreen(TPoint{X, Y});
            Res->PopupMenu1->Popup(At.X, At.Y);
            return;
        }
    }
}

// ---- layout

void TDBGridKxNavigatorPanel::ArrangeItems(int& AWidth, int AHeight) {
    // A size change can arrive while the form is loading or before CreateChildren has made the
    // buttons; there is nothing to place then, and AWidth stays as passed in.
    if (ComponentState().Contains(csLoading) || FNavButtons[0] == nullptr) {
        return;
    }
    FButtonWidth = AHeight;
    const bool Rtl = UseRightToLeftAlignment();
    const int ClientW = ClientWidth();
    // Lays the items out in one pass, from the left edge rightwards or, for right-to-left, from
    // the right edge leftwards. With a height of 16 and only two buttons showing, they land at x =
    // 0 and 16, and AWidth returns 32.
    int Cursor = Rtl ? ClientW : 0;
    const auto Place = [&](TControl* C, int W) {
        if (Rtl) {
            Cursor -= W;
            // The top is 1 because Paint draws the border line in row 0; callers pass a height
            // reduced by one to match.
            C->SetBounds(Cursor, 1, W, AHeight);
        } else {
            C->SetBounds(Cursor, 1, W, AHeight);
            Cursor += W;
        }
    };
    const auto PlaceOrHide = [&](TControl* C, bool Shown, int W) {
        if (Shown) {
            Place(C, W);
        } else {
            C->SetBounds(0, 0, 0, 0);
        }
    };
    PlaceOrHide(FRecordsInfoPanel, FRecordsInfoPanel->Visible(), FRecordsInfoPanel->Width());
    PlaceOrHide(FNavButtonsDivider, FNavButtonsDivider->Visible(), DividerWidth());
    static constexpr TNavigateBtnKx MoveLtr[4] = {nbFirstKx, nbPriorKx, nbNextKx, nbLastKx};
    // Items are placed from the right here, so the reversed list puts First leftmost again: the
    // four arrows look the same in both directions and keep pointing the right way.
    static constexpr TNavigateBtnKx MoveRtl[4] = {nbLastKx, nbNextKx, nbPriorKx, nbFirstKx};
    const auto PlaceButton = [&](TNavigateBtnKx Index) {
        TNavButtonKx* B = NavButton(Index);
        if (B->Visible()) {
            Place(B, FButtonWidth);
        } else {
            // A hidden button is parked just past the right edge instead of being given an empty
            // size.
            B->SetBounds(Width() + 1, 0, FButtonWidth, Height());
        }
    };
    for (TNavigateBtnKx Index : Rtl ? MoveRtl : MoveLtr) {
        PlaceButton(Index);
    }
    // Relies on the ordinals from nbInsertKx to nbRefreshKx being consecutive; these buttons
    // simply follow the reading direction.
    for (int I = int(nbInsertKx); I <= int(nbRefreshKx); ++I) {
        PlaceButton(TNavigateBtnKx(I));
    }
    PlaceOrHide(FFindEditDivider, FFindEditDivider->Visible(), DividerWidth());
    if (TCustomSearchPanelControlKx* S = SearchPanelControl()) {
        PlaceOrHide(S, S->Visible(), S->CalcAutoWidthForHeight(AHeight));
    }
    PlaceOrHide(FSelectionInfoDivider, FSelectionInfoDivider->Visible(), DividerWidth());
    PlaceOrHide(FSelectionInfoPanel, FSelectionInfoDivider->Visible(), FSelectionInfoPanel->Width());
    // The result is the distance covered by the cursor, whichever side it started from.
    AWidth = Rtl ? ClientW - Cursor : Cursor;
}

// Adds up the widths of what is showing, without placing anything. It has to be kept in step with
// ArrangeItems: an item counted in one and not in the other leaves a gap or gets cut off.
int TDBGridKxNavigatorPanel::OptimalWidth() {
    if (!HandleAllocated()) {
        return 0;
    }
    const int H = Height() - 1;
    int W = 0;
    if (FRecordsInfoPanel->Visible()) {
        W += FRecordsInfoPanel->Width();
    }
    if (FNavButtonsDivider->Visible()) {
        W += DividerWidth();
    }
    for (TNavButtonKx* B : FNavButtons) {
        if (B->Visible()) {
            // Buttons are square, with the side equal to the height less the top line. At a height
            // of 17, four visible buttons take 4 * 16 = 64, and the panel 65 with its border.
            W += H;
        }
    }
    if (FFindEditDivider->Visible()) {
        W += DividerWidth();
    }
    if (FSelectionInfoPanel->Visible()) {
        W += DividerWidth() + FSelectionInfoPanel->Width();
    }
    TCustomSearchPanelControlKx* S = SearchPanelControl();
    if (S != nullptr && S->Visible()) {
        W += S->CalcAutoWidthForHeight(H);
    }
    return W + 1; // the border line down the right edge
}

void TDBGridKxNavigatorPanel::ResetWidth() {
    int W = OptimalWidth();
    if (auto* Panel = dynamic_cast<TDBGridKxScrollBarPanelControl*>(Parent())) {
        // The host sets an upper limit so that the scroll bar stays usable. In a narrow grid that
        // limit can be negative, which the next step raises to 0.
        W = std::min(W, Panel->MaxSizeForExtraPanel());
    }
    W = std::max(W, 0);
    if (W != Width()) {
        SetWidth(W);
    }
    // Laid out even if the width is unchanged, since items may have swapped room among themselves,
    // and SetWidth was then not called to trigger it.
    int Used = W;
    ArrangeItems(Used, std::max(0, Height() - 1));
}

void TDBGridKxNavigatorPanel::Resize() {
    TCustomDBGridKxNavigatorPanel::Resize();
    int Used = Width();
    ArrangeItems(Used, std::max(0, Height() - 1));
}

// Accepts the proposed size unchanged and uses the occasion to place the items in it; the width
// they use is not passed back.
bool TDBGridKxNavigatorPanel::CanAutoSize(int& NewWidth, int& NewHeight) {
    int Used = NewWidth;
    ArrangeItems(Used, std::max(0, NewHeight - 1));
    return true;
}

// Nothing was laid out while loading: the items go in place now, and the panel takes the width
// they use.
void TDBGridKxNavigatorPanel::Loaded() {
    TCustomDBGridKxNavigatorPanel::Loaded();
    int Used = Width();
    const int H = std::max(0, Height() - 1);
    ArrangeItems(Used, H);
    if (Used != Width() || H != Height()) {
        SetBounds(Left(), Top(), Used, H);
    }
    // Catches up on what was held back during loading: SetDataSource and CMEnabledChanged skip
    // their refresh until now.
    ApplyButtonHints();
    ResetButtonStates();
}

void TDBGridKxNavigatorPanel::CreateWnd() {
    TCustomDBGridKxNavigatorPanel::CreateWnd();
    // Text boxes and OptimalWidth need a window handle, so their first real measurement can take
    // place only here, before the items are placed.
    UpdateInfoPanels();
    int Used = Width();
    ArrangeItems(Used, std::max(0, Height() - 1));
    OwnerResize();
}

// ---- painting

void TDBGridKxNavigatorPanel::Paint() {
    TCanvas& C = *Canvas();
    const TRect R = ClientRect();
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->Flat()) {
        // The colours read in the next line come from the grid's style cache, so it is refreshed
        // first.
        G->FetchStyleColors();
        FillGradientRect(C, R, G->InternalColor(), G->InternalFixedColor());
    } else {
        C.Brush()->SetColor(IsVclCustomStyleActive() && G != nullptr ? G->InternalColor() : Color());
        C.FillRect(R);
    }
    // The frame in place of a bevel: along the top and down the right edge.
    C.Pen()->SetColor(StyleServices()->GetSystemColor(BorderColor()));
    // The vertical line is on the side facing the scroll bar, which for right-to-left is the left
    // one.
    const int Right = UseRightToLeftAlignment() ? 0 : R.Right - 1;
    C.MoveTo(R.Left, 0);
    C.LineTo(R.Right, 0);
    C.MoveTo(Right, 0);
    C.LineTo(Right, R.Bottom);
}

// Paints both text boxes; comparing the sender with FRecordsInfoPanel tells them apart. The cast
// is unchecked, so this handler may be attached only to TNavButtonKx objects.
void TDBGridKxNavigatorPanel::InfoPanelPaint(TObject* Sender) {
    auto* Box = static_cast<TNavButtonKx*>(Sender);
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || !G->DataLink()->Active()) {
        return;
    }
    TCanvas& C = *Box->Canvas();
    const bool Records = Box == FRecordsInfoPanel;
    C.Font()->SetName(G->Font()->Name());
    C.Font()->SetSize(Font()->Size() - (Records ? 1 : 0));
    C.Font()->SetColor(G->InternalFontColor());
    C.Brush()->SetStyle(bsClear);
    const int Margin = Records ? 1 : 0;
    // The record text is worked out anew at each painting, while the selection text is the one
    // stored by UpdateInfoPanels, which spares aggregating again.
    const String Text = Records ? RecordsInfoText() : FSelectionInfoPanelText;
    WriteTextInRect(C, Box->ClientRect(), false, 0, 0, Text, taCenter, tlCenter, false, false, Margin, Margin,
                    UseRightToLeftReading(), true);
}

void TDBGridKxNavigatorPanel::DividerPaint(TObject* Sender) {
    auto* Divider = static_cast<TNavButtonKx*>(Sender);
    TCanvas& C = *Divider->Canvas();
    C.Pen()->SetColor(BorderColor());
    C.MoveTo(0, 0);
    C.LineTo(0, Divider->Height());
}

// ---- TDBGridKxScrollBarPanelControl

const TClassRef& TDBGridKxScrollBarPanelControl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxScrollBarPanelControl>(
        u"TDBGridKxScrollBarPanelControl", &TCustomDBGridKxScrollBarPanelControl::StaticClass());
    return Ref;
}

void TDBGridKxScrollBarPanelControl::Create(TComponent* AOwner, TScrollBarKind AKind) {
    TCustomDBGridKxScrollBarPanelControl::Create(AOwner, AKind);
    SetParentBackground(false);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
}

TCustomDBGridKxNavigatorPanel* TDBGridKxScrollBarPanelControl::NewNavigatorPanel() {
    TDBGridKxNavigatorPanel* Nav = New<TDBGridKxNavigatorPanel>(this);
    Nav->SetFlat(true);
    // Without the resource module the navigator still works, but its buttons have no images.
    if (TDBGridKxRes* Res = DBGridKxRes()) {
        const bool Themed = IsStyleServicesEnabled();
        Nav->SetImages(Themed ? Res->IMList10 : Res->IMList10Bmp);
        Nav->SetDisabledImages(Themed ? Res->IMList10D : Res->IMList10DBmp);
    }
    Nav->SetParentColor(true);
    Nav->SetDoubleBuffered(true);
    return Nav;
}

int TDBGridKxScrollBarPanelControl::MaxSizeForExtraPanel() {
    // Keeps room for the scroll bar's two arrow buttons. At a width of 300 and a system metric of
    // 17 the navigator may take 300 - 34 = 266.
    return Width() - 2 * GetSystemMetrics(SM_CYHSCROLL);
}

// Divides the width between navigator and scroll bar. The navigator comes first because the bar
// gets what is left: with 300 in total and 120 for the navigator, the bar runs from 120 for 180
// pixels.
void TDBGridKxScrollBarPanelControl::Resize() {
    TCustomDBGridKxScrollBarPanelControl::Resize();
    TDBGridKxNavigatorPanel* Nav = Navigator();
    if (!HandleAllocated() || Nav == nullptr || !Nav->Visible()) {
        return;
    }
    TControl* Bar = ScrollBar();
    if (UseRightToLeftAlignment()) {
        // The height has to be set before ResetWidth, as the width of the square buttons is
        // derived from it.
        Nav->SetHeight(Height());
        Nav->ResetWidth();
        Bar->SetBounds(0, Bar->Top(), ClientWidth() - Nav->Width(), Bar->Height());
        Nav->SetBounds(Bar->Width(), 0, Nav->Width(), Height());
        return;
    }
    Nav->SetBounds(0, 0, Nav->Width(), Height());
    Nav->ResetWidth();
    Bar->SetBounds(Nav->Width(), Bar->Top(), std::max(0, Width() - Nav->Width()), Bar->Height());
}

// ---- TDBGridKxRes

const TClassRef& TDBGridKxRes::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxRes>(u"TDBGridKxRes", &TDataModule::StaticClass());
    return Ref;
}

void TDBGridKxRes::Create(TComponent* AOwner) {
    TDataModule::Create(AOwner);
    // The shared lists are taken over as they are and not created here. The greyed and 12-pixel
    // copies below are drawn from IMList10, so it has to be assigned first; they are owned by this
    // module.
    IMList10 = DBGridKxToolImages10();
    IMList10Bmp = DBGridKxToolImages10();
    IMList10D = NewToolImagesCopy(this, IMList10, DBGridKxToolImageSize, false);
    IMList10DBmp = NewToolImagesCopy(this, IMList10, DBGridKxToolImageSize, false);
    IMList12 = NewToolImagesCopy(this, IMList10, 12, true);
    IMList12_D = NewToolImagesCopy(this, IMList10, 12, false);
    PopupMenu1 = New<TPopupMenu>(this);
    Copy1 = New<TMenuItem>(PopupMenu1);
    Copy1->SetCaption(u"Copy");
    Copy1->OnClick = TNotifyEvent(this, &TDBGridKxRes::Copy1Click);
    PopupMenu1->Items()->Add(Copy1);
}

void TDBGridKxRes::Copy1Click(TObject*) {
    // The hint holds the value clicked last in the selection box, stored by SelectionPanelMouseUp.
    Clipboard()->SetAsText(Copy1->Hint());
}

TDBGridKxRes* DBGridKxRes() {
    return GDBGridKxRes;
}

void CreateDBGridKxResModule() {
    // A repeated call keeps the existing module. It has no owner, so DoneDBGridKxNavigatorUnit has
    // to free it.
    if (GDBGridKxRes == nullptr) {
        GDBGridKxRes = New<TDBGridKxRes>(nullptr);
    }
}

void InitDBGridKxNavigatorUnit() {
    // The module comes before the factory, so that panels the factory creates find their images
    // through DBGridKxRes().
    CreateDBGridKxResModule();
    SetDBGridKxScrollBarPanelFactoryKx([](TCustomDBGridKx* Grid, TScrollBarKind Kind) {
        return static_cast<TCustomDBGridKxScrollBarPanelControl*>(New<TDBGridKxScrollBarPanelControl>(Grid, Kind));
    });
}

void DoneDBGridKxNavigatorUnit() {
    // The factory is withdrawn first, so no new panel can be made from it while the images are
    // going away. Resetting the pointer afterwards makes DBGridKxRes() return null and allows a
    // later start-up to create a new module.
    SetDBGridKxScrollBarPanelFactoryKx(nullptr);
    if (GDBGridKxRes != nullptr) {
        GDBGridKxRes->Free();
        GDBGridKxRes = nullptr;
    }
}

} // namespace kx
