// AxisGridInplaceEditKx.cpp: the axis grid's cell editor: loading a cell (style, read-only state,
// text), the layout of its edit buttons and text, the buttons' reactions, mouse, focus and
// painting; and the grid's side (its editor factory and the editor's read-only answer).
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "editors/DBEditKxInternal.h"
#include "editors/EditButtonsBoxKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ImageDrawKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

// The style predicates pair each ordinary style with its Alt counterpart, so callers need not test
// both. CreateActiveList picks the popup by them, and data lists count as lookup styles here
// because both show the grid returned by the axis bar's DataList().
bool IsLookupStyle(TEditStyle Style) {
    return Style == esLookupDataList || Style == esAltLookupDataList || Style == esDataList || Style == esAltDataList;
}

bool IsPickListStyle(TEditStyle Style) {
    return Style == esPickList || Style == esAltPickList;
}

bool IsCalendarStyle(TEditStyle Style) {
    return Style == esDateCalendar || Style == esAltCalendar;
}

bool IsUpDownStyle(TEditStyle Style) {
    return Style == esUpDown || Style == esAltUpDown;
}

bool IsDropDownStyle(TEditStyle Style) {
    return Style == esDropDown || Style == esAltDropDown;
}

const TClassRef& TDBAxisGridInplaceEdit::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBAxisGridInplaceEdit>(u"TDBAxisGridInplaceEdit", &TInplaceEdit::StaticClass());
    return Ref;
}

// Builds the buttons box hidden and with zero bounds; LayOutButtonsBox sizes and shows it once a
// cell is known. The box reports presses, clicks and mouse moves back through the handlers bound
// here, and it obtains its button controls from NewEditButtonControl.
void TDBAxisGridInplaceEdit::Create(TComponent* AOwner) {
    TInplaceEdit::Create(AOwner);
    FLookupSource = New<TDataSource>(this);
    FEditStyle = esSimple;
    FEditButtonStyle = esSimple;
    SetDoubleBuffered(false);
    FButtonsBox = New<TEditButtonsBoxKx>(this);
    FButtonsBox->SetBounds(0, 0, 0, 0);
    FButtonsBox->SetVisible(false);
    FButtonsBox->SetParent(this);
    FButtonsBox->OnDown = TButtonDownEventKx(this, &TDBAxisGridInplaceEdit::EditButtonPressed);
    FButtonsBox->OnClick = TNotifyEvent(this, &TDBAxisGridInplaceEdit::EditButtonClicked);
    FButtonsBox->OnMouseMove = TMouseMoveEvent(this, &TDBAxisGridInplaceEdit::EditButtonMouseMove);
    FButtonsBox->OnMouseUp = TMouseEvent(this, &TDBAxisGridInplaceEdit::EditButtonMouseUp);
    FButtonsBox->OnCreateEditButtonControl =
        TCreateEditButtonControlEvent(this, &TDBAxisGridInplaceEdit::NewEditButtonControl);
}

// The data list belongs to the axis bar's side, so it is let go and not freed; withdrawing the
// free notification keeps it from calling an editor that is gone. The box pointer is nulled as it
// is freed, which is what the null test in ReleaseEditButton relies on.
void TDBAxisGridInplaceEdit::Destroy() {
    if (FDataList != nullptr) {
        FDataList->RemoveFreeNotification(this);
        FDataList = nullptr;
    }
    FreeAndNil(FButtonsBox);
    TInplaceEdit::Destroy();
}

TCustomDBAxisGridKx* TDBAxisGridInplaceEdit::InplaceEditGridOf() const {
    return static_cast<TCustomDBAxisGridKx*>(Grid());
}

// Returns nullptr without a grid or when the selected index lies outside the axis bars. Callers
// that can run in such a moment test the result before using it.
TAxisBarKx* TDBAxisGridInplaceEdit::CurrentAxisBar() const {
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (G == nullptr) {
        return nullptr;
    }
    const int I = G->SelectedIndex();
    return I >= 0 && I < G->AxisBars()->Count() ? G->AxisBars()->GetAxisBar(I) : nullptr;
}

// The result is a position in the box's control list, which is also what a button control carries
// in its Tag, so EditButtonClicked can compare the two. It is -1 when no control is visible.
int TDBAxisGridInplaceEdit::FirstVisibleButtonIndex() const {
    const TEditButtonControlList& List = FButtonsBox->BtnCtlList();
    for (size_t I = 0; I < List.size(); ++I) {
        if (List[I].EditButtonControl != nullptr && List[I].EditButtonControl->Visible()) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

bool TDBAxisGridInplaceEdit::FirstButtonPressed() const {
    const TEditButtonControlList& List = FButtonsBox->BtnCtlList();
    return !List.empty() && List[0].EditButtonControl != nullptr && List[0].EditButtonControl->AlwaysDown();
}

void TDBAxisGridInplaceEdit::SetFirstButtonPressed(bool Value) {
    TEditButtonControlList& List = FButtonsBox->BtnCtlList();
    if (!List.empty() && List[0].EditButtonControl != nullptr) {
        List[0].EditButtonControl->SetAlwaysDown(Value);
    }
}

// Drops the box's pointers to a button without removing its control from the list. The control may
// stay on screen until the next LayOutButtonsBox, so code reading EditButton from the list has to
// accept nullptr, as EditButtonPressed and UpdateEditStyle do.
void TDBAxisGridInplaceEdit::ReleaseEditButton(const TEditButtonKx* Button) {
    if (Button == nullptr || FButtonsBox == nullptr) {
        return;
    }
    for (TEditButtonControlLineRec& Rec : FButtonsBox->BtnCtlList()) {
        if (Rec.EditButton == Button) {
            Rec.EditButton = nullptr;
        }
    }
}

// Stores the style and repaints, but does not choose the popup. A caller that needs FActiveList to
// match must go through UpdateEditStyle, which ends in CreateActiveList.
void TDBAxisGridInplaceEdit::SetEditStyle(TEditStyle Value) {
    FEditStyle = Value;
    Invalidate();
}

// Takes the style resolved from the axis bar. esSimple is not final here: UpdateEditStyle then
// derives the style from the first visible button.
void TDBAxisGridInplaceEdit::SetEditButtonStyle(TEditStyle Value) {
    FEditButtonStyle = Value;
    UpdateEditStyle();
    Invalidate();
}

void TDBAxisGridInplaceEdit::SetWordWrap(bool Value) {
    if (Value == FWordWrap) {
        return;
    }
    FWordWrap = Value;
    // Wrapping depends on window styles that CreateParams sets, so the change needs a new window.
    // The early return above spares that cost when neighbouring cells wrap alike.
    RecreateWnd();
}

// The null test matters: before any calculator or list exists both pointers are null, and
// comparing them alone would answer true.
bool TDBAxisGridInplaceEdit::UsesCalculator() const {
    return FActiveList != nullptr && FActiveList == FPopupCalculator;
}

Variant TDBAxisGridInplaceEdit::EditorValue() {
    return Variant(Text());
}

void TDBAxisGridInplaceEdit::PutEditorValue(const Variant& Value) {
    SetText(VarToStr(Value));
    if (TAxisBarKx* Bar = CurrentAxisBar()) {
        Bar->SetValueAsText(Text());
    }
}

// ---- loading a cell

namespace {

// WithTime decides whether a pure time field counts. ResolveButtonStyle passes false for cbsAuto,
// so a time field gets no calendar by itself, and true for cbsAltDropDown, where a button was
// asked for.
bool IsDateField(TField* F, bool WithTime) {
    if (F == nullptr) {
        return false;
    }
    const TFieldType T = F->DataType();
    return T == ftDate || T == ftDateTime || T == ftTimeStamp || (WithTime && T == ftTime);
}

bool HasDropDownForm(TAxisBarKx* Bar) {
    const TDropDownFormCallParamsKx* P = Bar->EditButton()->DropDownFormParams();
    return P->DropDownForm() != nullptr || !P->DropDownFormClassName().empty();
}

} // namespace

// Maps the axis bar's button style to an editor style. Where several contents are possible the
// order is lookup, pick list, data list, then calendar or drop-down. A read-only pick list does
// not count as one: with cbsDropDown, Pick and Data are both false and the result is esDropDown.
// Bar must not be null.
TEditStyle TDBAxisGridInplaceEdit::ResolveButtonStyle(TAxisBarKx* Bar) {
    const TAxisBarKxType Type = Bar->GetBarType();
    const bool Lookup = Bar->LookupParams()->LookupActive();
    const bool Pick = (Type == ctPickList || Type == ctKeyPickList) && !Bar->ReadOnly();
    const bool Data = Type == ctDataList;
    TField* F = Bar->Field();
    switch (Bar->ButtonStyle()) {
    case cbsAuto:
        if (Lookup) {
            return esLookupDataList;
        }
        if (Pick) {
            return esPickList;
        }
        if (Data) {
            return esDataList;
        }
        if (IsDateField(F, false) && !Bar->ReadOnly()) {
            return esDateCalendar;
        }
        return HasDropDownForm(Bar) ? esDropDown : esSimple;
    case cbsEllipsis:
        return esEllipsis;
    case cbsNone:
        return esSimple;
    case cbsUpDown:
        return esUpDown;
    case cbsDropDown:
        return Lookup ? esLookupDataList : Pick ? esPickList : Data ? esDataList : esDropDown;
    case cbsAltUpDown:
        return esAltUpDown;
    case cbsAltDropDown:
        if (Lookup) {
            return esAltLookupDataList;
        }
        if (Pick) {
            return esAltPickList;
        }
        if (Data) {
            return esAltDataList;
        }
        return IsDateField(F, true) ? esAltCalendar : esAltDropDown;
    }
    return esSimple;
}

// Moves the editor to the selected cell: buttons and style first, then font, colours and read-only
// state, then mask and text, and last the key being edited. Without an axis bar the base class
// loads the cell instead.
void TDBAxisGridInplaceEdit::LoadCellContents() {
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    TAxisBarKx* Bar = CurrentAxisBar();
    if (Bar == nullptr) {
        TInplaceEdit::LoadCellContents();
        return;
    }
    // The cell loaded again for the record still being edited (a relayout, a resync, a program's
    // change of the view) keeps what was typed into it, with the key a list cell found for it.
    const bool KeepTyped = G->EditorHoldsTypedText();
    // The typed text and its key are copied now because the steps below overwrite both the
    // editor's text and the grid's edit key.
    const String Typed = Text();
    const Variant TypedKey = G->EditKeyValue();
    ++FLoadCount;
    FLoadedFieldName = Bar->Field() != nullptr ? Bar->Field()->FieldName() : String();
    TDataSet* DS = G->DataLink()->Active() ? G->DataLink()->DataSet() : nullptr;
    G->ForgetEditStartRefusal();
    // An empty bookmark stands for a cell with no stored record behind it: no active dataset, an
    // empty one, or a record still being inserted.
    FLoadedRecord = DS == nullptr || DS->IsEmpty() || DS->State() == dsInsert ? TBookmark() : DS->GetBookmark();
    // The style reads the box's buttons: they are to be this cell's, not the cell's shown before.
    LayOutButtonsBox();
    SetEditButtonStyle(ResolveButtonStyle(Bar));
    Font()->Assign(Bar->Font());
    // The handlers' answer is the editor's read-only state, so that the editor and the grid's
    // CanEditCurrentCell agree on whether the cell may change.
    const bool DefaultReadOnly = !Bar->CanModify(false);
    // The cell parameters start from the axis bar's defaults, then pass through the grid's event
    // and after it the axis bar's own, so the axis bar has the last word. The event takes the
    // background by reference, hence the local copy that is written back before the axis bar sees
    // it.
    TAxisColCellParamsKx* P = G->CellParams();
    Bar->FillColCellParams(P);
    P->Background = Bar->Color();
    P->Font = Font();
    P->State = TGridDrawState{gdFocused, gdSelected};
    P->Text = Bar->LookupEditText();
    P->ReadOnly = DefaultReadOnly;
    TColor Background = P->Background;
    G->FireGetCellParams(Bar, Font(), Background, 0);
    P->Background = Background;
    if (!G->ComponentState().Contains(csLoading)) {
        Bar->GetColCellParams(true, P);
    }
    SetColor(P->Background);
    FImageIndex = P->ImageIndex;
    SetReadOnly(P->ReadOnly);
    // From here on EditorReadOnlyStored reports this editor's answer to the grid.
    FReadOnlyStored = true;
    SetWordWrap(Bar->WordWrap());
    SetText(u"");
    // The mask is set before the cell's text, so the text is taken in under its own cell's mask
    // and not under the one of the cell shown before.
    SetEditMask(Bar->EffectiveEditMask());
    SetText(P->Text);
    // The typed text replaces the record's text just loaded, and the modified flag is set again so
    // that it still counts as an edit waiting to be stored.
    if (KeepTyped) {
        SetText(Typed);
        SetModified(true);
    }
    SetMaxLength(G->CellEditMaxLength());
    CloseMRUList(false);
    FMRUList = Bar->MRUList();
    SetFirstButtonPressed(false);
    // The grid gets the text read back from the editor, so it holds what the editor really shows
    // after the mask and any restored typing.
    G->SetEditText(Text());
    // The key being edited starts as the record's: the key fields of a lookup, the field of a key list.
    Variant Key = Null();
    // A kept text keeps the key found for it; reading the record's key here would pair the typed
    // text with the old key. With neither a lookup nor a key list the key stays Null.
    if (KeepTyped) {
        Key = TypedKey;
    } else if (Bar->LookupParams()->LookupActive() && DS != nullptr) {
        Key = DS->FieldValues(Bar->LookupParams()->KeyFieldNames());
    } else if (Bar->HasKeyList() && Bar->Field() != nullptr) {
        Key = Bar->Field()->Value();
    }
    G->SetEditKeyValue(Key);
}

// A style other than esSimple wins outright. Otherwise the kind of the first visible button
// decides, and for a drop-down button the content of the axis bar: lookup, pick list, calendar, or
// nothing to open. CreateActiveList runs last because it reads the style chosen here.
void TDBAxisGridInplaceEdit::UpdateEditStyle() {
    if (FEditButtonStyle != esSimple) {
        SetEditStyle(FEditButtonStyle);
    } else if (FirstVisibleButtonIndex() < 0) {
        SetEditStyle(esSimple);
    } else {
        TEditButtonKx* Button = FButtonsBox->BtnCtlList()[FirstVisibleButtonIndex()].EditButton;
        TAxisBarKx* Bar = CurrentAxisBar();
        switch (Button != nullptr ? Button->Style() : ebsGlyphKx) {
        case ebsEllipsisKx:
            SetEditStyle(esEllipsis);
            break;
        case ebsUpDownKx:
            SetEditStyle(esUpDown);
            break;
        case ebsAltUpDownKx:
            SetEditStyle(esAltUpDown);
            break;
        case ebsDropDownKx:
        case ebsAltDropDownKx:
            if (Bar == nullptr || Bar->Field() == nullptr) {
                break;
            }
            if (Bar->LookupParams()->LookupIsSetUp()) {
                TCustomDBAxisGridKx* G = InplaceEditGridOf();
                const TFieldsArrKx Keys =
                    FieldsArrayByNames(*Bar->Field()->DataSet(), G, Bar->LookupParams()->KeyFieldNames());
                // A lookup changes its key fields, not the displayed field, so it is the key
                // fields that must be modifiable. The axis bar's ReadOnly blocks the list only
                // when IsReadOnlyStored holds as well; a read-only grid, an inactive link or a
                // read-only link blocks it in any case.
                if (!Keys.empty() && FieldsArrayCanModify(Keys) && !(Bar->IsReadOnlyStored() && Bar->ReadOnly()) &&
                    !G->ReadOnly() && G->DataLink()->Active() && !G->DataLink()->ReadOnly()) {
                    SetEditStyle(esLookupDataList);
                }
            } else if (Bar->HasPickList() && !Bar->ReadOnly()) {
                SetEditStyle(esPickList);
            } else if (IsDateField(Bar->Field(), true) && !Bar->ReadOnly()) {
                SetEditStyle(esDateCalendar);
            } else {
                SetEditStyle(esSimple);
            }
            break;
        default:
            break;
        }
    }
    CreateActiveList();
}

// Points FActiveList at the popup that suits FEditStyle, or at nullptr when the style has none. A
// drop-down style gets the calculator for a numeric field only. A lookup style can also end with
// nullptr, when the axis bar has no data list.
void TDBAxisGridInplaceEdit::CreateActiveList() {
    TAxisBarKx* Bar = CurrentAxisBar();
    if (IsPickListStyle(FEditStyle)) {
        FActiveList = PickListBox();
        FPickList->SetImageList(Bar != nullptr ? Bar->ImageList() : nullptr);
    } else if (IsLookupStyle(FEditStyle) && Bar != nullptr) {
        TCustomDBAxisGridKx* List = Bar->DataList();
        // The hookup is done only when the list changes. The old list's notification is withdrawn
        // and the new one's requested, so Notification hears of the one list that FDataList points
        // to.
        if (List != FDataList) {
            if (FDataList != nullptr) {
                FDataList->RemoveFreeNotification(this);
            }
            FDataList = List;
            if (List != nullptr) {
                List->SetVisible(false);
                List->FreeNotification(this);
                List->SetDrawMemoText(InplaceEditGridOf()->DrawMemoText());
                if (IPopupDataListKx* Intf = dynamic_cast<IPopupDataListKx*>(List)) {
                    Intf->SetMouseCloseUpHandler(
                        TEvent<void(TObject*, bool)>(this, &TDBAxisGridInplaceEdit::DataListMouseCloseUp));
                }
            }
        }
        FActiveList = FDataList;
    } else if (IsCalendarStyle(FEditStyle)) {
        FActiveList = CalendarControl();
    } else if (IsDropDownStyle(FEditStyle) && Bar != nullptr && dynamic_cast<TNumericField*>(Bar->Field())) {
        FActiveList = PopupCalculatorControl();
    } else {
        FActiveList = nullptr;
    }
}

// Reacts when the data list is freed elsewhere. The drop-down state is reset directly, without
// CloseUp, since the list is already going away. FActiveList is cleared only if it was that list;
// another popup stays in use.
void TDBAxisGridInplaceEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TInplaceEdit::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == nullptr || AComponent != FDataList) {
        return;
    }
    if (FActiveList == FDataList) {
        FActiveList = nullptr;
        FListVisible = false;
        FDroppedDown = false;
    }
    FDataList = nullptr;
    // During the editor's own destruction there is no style left to keep up, and SetEditStyle
    // would ask for a repaint.
    if (!ComponentState().Contains(csDestroying)) {
        SetEditStyle(esSimple);
    }
}

// ---- layout

void TDBAxisGridInplaceEdit::CreateParams(TCreateParams& Params) {
    TInplaceEdit::CreateParams(Params);
    if (FWordWrap) {
        // A multiline edit control wraps its lines only without ES_AUTOHSCROLL, so one style goes
        // as the other comes.
        Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_MULTILINE;
    }
    // The buttons box is a child window; clipping children keeps the edit's own painting from
    // running over it.
    Params.Style |= WS_CLIPCHILDREN;
}

// Fills the box for the current axis bar and docks it at the trailing edge. Slot 0 is the axis
// bar's own button and slot I + 1 its extra button I, so two extra buttons make three slots; other
// methods rely on slot 0 being the main one. In an editor 100 wide, buttons 17 wide start at 83,
// or at 0 in right-to-left layout.
void TDBAxisGridInplaceEdit::LayOutButtonsBox() {
    TAxisBarKx* Bar = CurrentAxisBar();
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    FButtonsBox->BeginLayout();
    if (Bar != nullptr) {
        FButtonsBox->SetButtonsCount(1 + Bar->EditButtons()->Count());
        FButtonsBox->SetFlat(G->Flat());
        FButtonsBox->SetMaxButtonHeight(Height());
        FButtonsBox->BtnCtlList()[0].EditButton = Bar->EditButton();
        for (int I = 0; I < Bar->EditButtons()->Count(); ++I) {
            FButtonsBox->BtnCtlList()[I + 1].EditButton = Bar->EditButtons()->Items(I);
        }
    } else {
        FButtonsBox->SetButtonsCount(0);
    }
    FButtonsBox->EndLayout();
    // The width is read after EndLayout, when the slots have their new buttons. When it is below 1
    // the box is hidden but keeps its old bounds, so CalcEditRect must look at Visible before
    // using the width.
    const int W = FButtonsBox->ButtonsWidth();
    if (W < 1) {
        FButtonsBox->SetVisible(false);
        return;
    }
    const int Left = UseRightToLeftAlignment() ? 0 : Width() - W;
    FButtonsBox->SetBounds(Left, 0, W, Height());
    FButtonsBox->SetVisible(true);
}

// At most one button answers the default action: the first one without handlers of its own.
void TDBAxisGridInplaceEdit::UpdateButtonsDefaultAction() {
    TAxisBarKx* Bar = CurrentAxisBar();
    FButtonsBox->SetBorderActive(true);
    FButtonsBox->UpdateEditButtonControlsState();
    if (Bar == nullptr) {
        return;
    }
    TAxisBarMainEditButtonKx* Main = Bar->EditButton();
    // The main button comes first, if it is visible and the axis bar has neither handler. Taken
    // then passes down the row. Say the main button and extra 0 have handlers while extras 1 and 2
    // have none: the flags become false, false, true, false. Each button is written, so a flag
    // from an earlier call does not linger.
    bool Taken = Main->Visible() && !Bar->OnEditButtonClick && !Bar->OnEditButtonDown;
    Main->SetParentDefinedDefaultAction(Taken);
    for (int I = 0; I < Bar->EditButtons()->Count(); ++I) {
        TEditButtonKx* B = Bar->EditButtons()->Items(I);
        const bool Gets = !Taken && !B->OnClick() && !B->OnDown();
        B->SetParentDefinedDefaultAction(Gets);
        Taken = Taken || Gets;
    }
}

// The order counts: the box is laid out first because CalcEditRect subtracts its width from the
// text area. EM_SETRECTNP sets the area without redrawing the text.
void TDBAxisGridInplaceEdit::ApplyTextMargins() {
    LayOutButtonsBox();
    UpdateButtonsDefaultAction();
    UpdateEditStyle();
    TRect R;
    CalcEditRect(R);
    SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
    // A text of several lines selected whole, as a cell's text is when its editor opens, shows its
    // first line: scrolled to the caret at its end, a one-line cell would show only the last line,
    // and the lines above would look lost.
    const int Len = static_cast<int>(Text().size());
    if (FWordWrap && Len > 0 && SelStart() == 0 && SelLength() == Len) {
        // The selection runs backwards, from Len to 0. The whole text stays selected, but the
        // caret is at the start, so the EM_SCROLLCARET below brings the first line into view.
        SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(Len), 0);
    }
    SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

// In a wrapping editor whose text has a line break, the caret goes to the end of the first line
// with nothing selected: for "ab", a break and "cd" it stands at 2. Other texts are left to
// Deselect.
void TDBAxisGridInplaceEdit::PlaceCaretOnOpen() {
    const std::size_t FirstLineEnd = Text().find_first_of(u"\r\n");
    if (!FWordWrap || FirstLineEnd == String::npos) {
        Deselect();
        return;
    }
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(FirstLineEnd), static_cast<LPARAM>(FirstLineEnd));
    SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

// Computes the text area inside the editor: the cell's margins, less the buttons on the trailing
// side and the image on the leading side. Both swap sides in right-to-left layout.
void TDBAxisGridInplaceEdit::CalcEditRect(TRect& Rect) {
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    TAxisBarKx* Bar = CurrentAxisBar();
    Rect.Left = G->EditorTextLeftMargin(Bar);
    if (G->Flat()) {
        Rect.Top = 1;
        Rect.Bottom = Height() - 1;
    } else {
        Rect.Top = 2;
        Rect.Bottom = Height();
    }
    Rect.Right = Width() - 2;
    TOwnedPtr<TCanvas> Measure(New<TCanvas>());
    Measure->SetFont(Font());
    const int H = Measure->TextHeight(u"Wg");
    // A tight row gives its margins to the text, one pixel at the top and then one at the bottom.
    // Flat, with height 17 and a text height of 17, the area starts as 1 to 16; 16 >= 15 moves the
    // top to 0, and 16 < 17 moves the bottom to 17.
    if (H - 1 >= Rect.Height()) {
        --Rect.Top;
    }
    if (Rect.Height() < H && Rect.Bottom < Height()) {
        ++Rect.Bottom;
    }
    const int ButtonsWidth = FButtonsBox->Visible() ? FButtonsBox->Width() : 0;
    const bool RightToLeft = UseRightToLeftAlignment();
    if (RightToLeft) {
        Rect.Left += ButtonsWidth;
    } else {
        Rect.Right -= ButtonsWidth;
    }
    if (Bar != nullptr && Bar->ImageList() != nullptr && Bar->ShowImageAndText()) {
        // The extra 5 covers the 2 pixels PaintCellImage leaves before the image and a gap after
        // it: an image 16 wide is drawn from 2 to 18, and the text moves in by 21.
        const int ImageWidth = Bar->ImageList()->Width() + 5;
        if (RightToLeft) {
            Rect.Right -= ImageWidth;
        } else {
            Rect.Left += ImageWidth;
        }
    }
}

// ---- edit buttons

void TDBAxisGridInplaceEdit::NewEditButtonControl(TEditButtonControlKx*& Control) {
    Control = New<TEditButtonControlKx>(this);
    TControlStyle Style = Control->ControlStyle();
    Style.Include(csReplicatable);
    Control->SetControlStyle(Style);
    Control->SetWidth(10);
    Control->SetHeight(17);
    Control->SetVisible(true);
    Control->SetTransparent(false);
}

// Looks in the message queue, without removing anything, for a WM_USER message to this window that
// names the given button, or the editor itself when Button is nullptr. While one waits,
// EditButtonPressed opens neither the button's form nor the default list. A first button already
// held down, or a missing window handle, answers false at once.
bool TDBAxisGridInplaceEdit::DropDownClosePending(TEditButtonControlKx* ButtonControl, TEditButtonKx* Button) {
    if ((ButtonControl != nullptr && ButtonControl->AlwaysDown()) || !HandleAllocated()) {
        return false;
    }
    const HWND Wnd = WindowHandle();
    TMsg Msg;
    if (!PeekMessage(Msg, Wnd, WM_USER, WM_USER, PM_NOREMOVE)) {
        return false;
    }
    const LPARAM Expected = Button != nullptr ? ObjectToMessageParam(Button) : ObjectToMessageParam(this);
    return Msg.WParam == HandleToWParam(Wnd) && Msg.LParam == Expected;
}

// Describes this call in the button's own parameter object: the button, its control, the data
// link, the field and this editor. Handled comes back by reference and decides whether
// EditButtonPressed goes on to the menu and the default action.
void TDBAxisGridInplaceEdit::ShowButtonDropDownForm(TEditButtonKx* Button, TEditButtonControlKx* ButtonControl,
                                                    bool& Handled) {
    TAxisBarKx* Bar = CurrentAxisBar();
    TDropDownFormCallParamsKx* P = Button->DropDownFormParams();
    P->FEditButton = Button;
    P->FEditButtonControl = ButtonControl;
    P->FDataLink = InplaceEditGridOf()->DataLink();
    P->FField = Bar != nullptr ? Bar->Field() : nullptr;
    P->FEditControl = this;
    P->FEditControlScreenRect = TRect{0, 0, 0, 0};
    P->CheckShowDropDownForm(Handled);
}

// Offers the press to one responder after another: the event handler, the drop-down form, the
// menu, and last the default action. Each later step runs only while Handled is false. The
// control's Tag is its slot in the box, checked against the count before it is used as an index.
void TDBAxisGridInplaceEdit::EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    auto* Control = dynamic_cast<TEditButtonControlKx*>(Sender);
    SetFocus();
    Handled = false;
    if (Control == nullptr || Control->Tag() >= FButtonsBox->ButtonsCount()) {
        return;
    }
    TEditButtonKx* Button = FButtonsBox->BtnCtlList()[Control->Tag()].EditButton;
    TAxisBarKx* Bar = CurrentAxisBar();
    if (Button == nullptr) {
        return;
    }
    // The axis bar's own button reports through the axis bar's event, the extra buttons through
    // their own.
    if (Bar != nullptr && Button == Bar->EditButton()) {
        if (Bar->OnEditButtonDown) {
            Bar->OnEditButtonDown(Sender, TopButton, AutoRepeat, Handled);
        }
    } else if (Button->OnDown()) {
        Button->OnDown()(Sender, TopButton, AutoRepeat, Handled);
    }
    TEditButtonControlKx* First = FButtonsBox->BtnCtlList()[0].EditButtonControl;
    if (!Handled && !DropDownClosePending(First, Button)) {
        ShowButtonDropDownForm(Button, Control, Handled);
    }
    if (!Handled && Button->DropdownMenu() != nullptr) {
        const TPoint P = Control->ClientToScreen(TPoint{0, Control->Height()});
        Button->DropdownMenu()->Popup(P.X, P.Y);
        if (PeekMouseDownOnControl(Control)) {
            Control->Perform(WM_LBUTTONUP, 0, 0);
        }
        Handled = true;
    }
    // With nullptr the pending message looked for is the one naming the editor, not the button.
    // The top half of an up-down button steps up, hence Down is the negation of TopButton.
    if (!Handled && Button->DefaultAction() && !DropDownClosePending(First, nullptr)) {
        OpenDropDown(!TopButton, Handled);
        // An up-down button repeats while held.
        AutoRepeat = IsUpDownStyle(FEditStyle);
    }
}

// Completes the press that EditButtonPressed began. The press opens a list and sets
// FNoClickCloseUp; the click ending that press finds the flag, leaves the list open and clears it.
// On the next press the list is already down, so OpenDropDown does nothing, and its click closes
// the list unaccepted.
void TDBAxisGridInplaceEdit::EditButtonClicked(TObject* Sender) {
    auto* Control = dynamic_cast<TEditButtonControlKx*>(Sender);
    if (Control == nullptr || Control->Tag() >= FButtonsBox->ButtonsCount()) {
        return;
    }
    TEditButtonControlKx* First = FButtonsBox->BtnCtlList()[0].EditButtonControl;
    if ((FEditStyle == esEllipsis || IsDropDownStyle(FEditStyle)) && Control == First) {
        InplaceEditGridOf()->DoEditButtonClick();
    }
    bool Handled = false;
    TEditButtonKx* Button = FButtonsBox->BtnCtlList()[Control->Tag()].EditButton;
    if (Button != nullptr) {
        Button->Click(Sender, Handled);
    }
    const int FirstVisible = FirstVisibleButtonIndex();
    const bool OnFirst = Control == First || (FirstVisible >= 0 && Control->Tag() == FirstVisible);
    if (!Handled && FDroppedDown && !FNoClickCloseUp && OnFirst) {
        CloseUp(false);
    }
    FNoClickCloseUp = false;
}

// The text area as the edit control reports it, stretched to the full height, so that a press just
// above or below the line still counts as on the text. Left and right still leave out the image
// and the buttons.
TRect TDBAxisGridInplaceEdit::MouseTextRect() {
    TRect R;
    SendMessage(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
    R.Top = 0;
    R.Bottom = Height();
    return R;
}

// The image and the margins around the text are no text: a press there neither moves the caret
// nor selects.
void TDBAxisGridInplaceEdit::DefaultHandler(TMessage& Message) {
    // While the mouse is captured the messages pass through, so that a selection dragged out of
    // the text goes on and its button release still arrives.
    if (IsMouseButtonMessageKx(Message.Msg) && !MouseCapture() && !PtInRect(MouseTextRect(), MessagePointKx(Message))) {
        return;
    }
    TInplaceEdit::DefaultHandler(Message);
}

// The edit window fills its whole client area, so the image goes over it afterwards.
void TDBAxisGridInplaceEdit::PaintWindow(HDC DC) {
    TInplaceEdit::PaintWindow(DC);
    TAxisBarKx* Bar = CurrentAxisBar();
    if (Bar != nullptr && Bar->ImageList() != nullptr && Bar->ShowImageAndText()) {
        PaintCellImage(DC);
    }
}

// Draws nothing for a negative image index. The image sits where CalcEditRect kept room for it: 2
// pixels from the left, or against the right edge in right-to-left layout.
void TDBAxisGridInplaceEdit::PaintCellImage(HDC DC) {
    TAxisBarKx* Bar = CurrentAxisBar();
    if (!Visible() || Bar == nullptr || Bar->ImageList() == nullptr || FImageIndex < 0) {
        return;
    }
    const int ImageWidth = Bar->ImageList()->Width();
    TRect R{2, 0, ImageWidth + 2, Height()};
    if (UseRightToLeftAlignment()) {
        R = TRect{ClientWidth() - ImageWidth, 0, ClientWidth(), Height()};
    }
    DrawCenteredImage(DC, R, Bar->ImageList(), FImageIndex, false);
}

void TDBAxisGridInplaceEdit::WMSetCursor(TMessage& Message) {
    TPoint P;
    GetCursorPos(P);
    P = ScreenToClient(P);
    const TRect R = MouseTextRect();
    if (P.X >= R.Left && P.X < R.Right && P.Y >= 0 && P.Y < Height()) {
        TInplaceEdit::WMSetCursor(Message);
        return;
    }
    ::kx::SetCursor(crArrow);
    // A nonzero result tells Windows the cursor has been set, so default handling does not replace
    // the arrow.
    Message.Result = 1;
}

void TDBAxisGridInplaceEdit::EditButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    TEditButtonControlKx* First =
        FButtonsBox->ButtonsCount() > 0 ? FButtonsBox->BtnCtlList()[0].EditButtonControl : nullptr;
    // A drag that starts on the first button can run on into the open list. The second test is
    // needed because with no buttons First is null, and a null Sender would match it.
    if (Sender == First && First != nullptr) {
        ForwardButtonDragToList(First, X, Y);
    }
}

void TDBAxisGridInplaceEdit::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
    auto* Control = dynamic_cast<TControl*>(Sender);
    if (Control != nullptr && (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y > Control->ClientHeight())) {
        // A release outside the button brings no click to clear the flag, so it is cleared here;
        // otherwise the next click would leave the list open.
        FNoClickCloseUp = false;
    }
}

void TDBAxisGridInplaceEdit::OpenDropDown(bool Down, bool& Handled) {
    if (IsUpDownStyle(FEditStyle)) {
        StepValue(Down);
        Handled = true;
        return;
    }
    if (!FDroppedDown) {
        ShowActiveList();
        // ShowActiveList may open nothing, so the press counts as handled only if a list is really
        // down. When one was already down, Handled is left as it came in.
        Handled = FDroppedDown;
        FNoClickCloseUp = true;
    }
}

// A typed text is stored first, so that the step starts from what the user sees.
void TDBAxisGridInplaceEdit::StepValue(bool Down) {
    TAxisBarKx* Bar = CurrentAxisBar();
    if (Bar == nullptr || !Bar->CanModify(true)) {
        return;
    }
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    // Only a text that differs from the record's is stored; UpdateData writes the edit text handed
    // over just before it.
    if (Bar->LookupEditText() != Text()) {
        G->SetEditText(Text());
        G->UpdateData();
    }
    long double Step = Down ? -Bar->Increment() : Bar->Increment();
    // The sign is turned for axis bars other than ctCommon. With an increment of 1, Down passes -1
    // for a common axis bar and +1 for the others.
    if (Bar->GetBarType() != ctCommon) {
        Step = -Step;
    }
    Bar->StepCellValue(Step);
}

// ---- image, mouse and focus

void TDBAxisGridInplaceEdit::UpdateCurrentImage() {
    TAxisBarKx* Bar = CurrentAxisBar();
    int Index = FImageIndex;
    if (Bar != nullptr && Bar->ImageList() != nullptr) {
        TField* F = Bar->Field();
        if (!Bar->HasPickList() && F != nullptr && FieldTypeCanBeImageIndex(F->DataType())) {
            Index = FieldAsIntegerDef(F, -1);
        } else if (Bar->HasPickList()) {
            Index = Bar->PickList()->IndexOf(Text());
        }
        if (Index == -1) {
            Index = Bar->NotInKeyListIndex();
        }
    }
    if (Index != FImageIndex) {
        FImageIndex = Index;
        Invalidate();
    }
}

void TDBAxisGridInplaceEdit::UserTextChanged() {
    FUserTextChanged = true;
    UpdateCurrentImage();
}

void TDBAxisGridInplaceEdit::Change() {
    TInplaceEdit::Change();
    UpdateCurrentImage();
}

void TDBAxisGridInplaceEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TInplaceEdit::MouseDown(Button, Shift, X, Y);
    TAxisBarKx* Bar = CurrentAxisBar();
    // The double click steps by one entry, backwards with Shift, whatever the axis bar's Increment
    // is.
    if (Button == mbLeft && Shift.Contains(ssDouble) && Bar != nullptr && Bar->DblClickNextVal()) {
        Bar->StepCellValue(Shift.Contains(ssShift) ? -1 : 1);
    }
}

bool TDBAxisGridInplaceEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    if (FListVisible) {
        // Reporting the wheel as handled keeps it from scrolling the grid under an open list.
        return true;
    }
    return TInplaceEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TDBAxisGridInplaceEdit::WMSetFocus(TMessage& Message) {
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    // The grid is told only when its idea of the focus is out of date, so moving the focus between
    // the grid and its editor causes no extra change of state.
    if (G != nullptr && G->FocusInsideGrid() != G->SelectionActive()) {
        G->FocusStateChanged();
    }
    TInplaceEdit::WMSetFocus(Message);
}

// A list keeps open while the focus goes into it; anywhere else it closes unaccepted.
void TDBAxisGridInplaceEdit::WMKillFocus(TMessage& Message) {
    TInplaceEdit::WMKillFocus(Message);
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (G != nullptr && G->FocusInsideGrid() != G->SelectionActive()) {
        G->FocusStateChanged();
    }
    // For this message WParam is the window receiving the focus. It is null when no window does,
    // which matches no list and so closes both.
    const HWND To = reinterpret_cast<HWND>(Message.WParam);
    if (FMRUListControl == nullptr || !FMRUListControl->HandleAllocated() || To != FMRUListControl->WindowHandle()) {
        CloseMRUList(false);
    }
    if (FListVisible && FActiveList != nullptr &&
        !(FActiveList->HandleAllocated() &&
          (To == FActiveList->WindowHandle() || IsChild(FActiveList->WindowHandle(), To)))) {
        CloseUp(false);
    }
}

void TDBAxisGridInplaceEdit::CMCancelMode(TMessage& Message) {
    TInplaceEdit::CMCancelMode(Message);
    auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
    // A press within the editor, its buttons included, closes nothing here. If it did, the press
    // on the button of an open list would close the list and EditButtonPressed would open it
    // again; EditButtonClicked does the closing instead.
    if (Sender == nullptr || Sender == this || ContainsControl(Sender)) {
        return;
    }
    if (FListVisible && Sender != FActiveList && !(FActiveList != nullptr && FActiveList->ContainsControl(Sender))) {
        CloseUp(false);
    }
}

// ---- the grid's side

TInplaceEdit* TCustomDBAxisGridKx::NewInplaceEditor() {
    return New<TDBAxisGridInplaceEdit>(this);
}

// Returns false and leaves EditorReadOnly untouched until LoadCellContents has stored an answer,
// so the caller must have its own rule for that case.
bool TCustomDBAxisGridKx::EditorReadOnlyStored(bool& EditorReadOnly) {
    auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(InplaceEditor());
    if (Editor == nullptr || !Editor->ReadOnlyStored()) {
        return false;
    }
    EditorReadOnly = Editor->ReadOnly();
    return true;
}

} // namespace kx
