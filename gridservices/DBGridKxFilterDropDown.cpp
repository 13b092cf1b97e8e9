// DBGridKxFilterDropDown.cpp: see the header.
#include "gridservices/DBGridKxFilterDropDown.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxMenus.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/STColumnFilterKx.h"
#include "editors/DBEditKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/SearchHighlightKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridservices/DBGridKxSimpleFilterDlg.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// The platform has no menu metrics; this is the classic desktop's menu bar height.
constexpr int SystemMenuHeight = 19;
// Height of a separator button. NewMenuButton picks it for the caption "-", while other buttons
// get MenuItemHeight().
constexpr int MenuLineHeight = 5;

// The row and command items are shared by every drop-down form. They keep no per-form state: each
// one finds its form at call time through the owner of the list box it is handed, so one instance
// can serve several forms.
struct TFilterFormsShared {
    TDDFormListboxItemKxData* Data = nullptr;
    TDDFormListboxItemKxSelectAll* SelectAll = nullptr;
    TDDFormListboxItemKxSort* SortUp = nullptr;
    TDDFormListboxItemKxSort* SortDown = nullptr;
    TDDFormListboxItemKxSpec* ClearFilter = nullptr;
    TDDFormListboxItemKxSpec* ClearColumnFilter = nullptr;
    TDDFormListboxItemKxSpec* Dialog = nullptr;
};

// Filled by InitDBGridKxFilterFormsUnit and emptied by DoneDBGridKxFilterFormsUnit. Outside that
// span the accessors at the end of the unit return null, so forms must be made after the first
// call and be gone before the items are freed.
TFilterFormsShared GShared;
// The single grid form, made on first demand by GetGlobalRef. The form's own Destroy resets this
// pointer, so a form freed from elsewhere, for example by its owner, is not handed out again.
TDBGridFilterDropDownForm* GGridFilterForm = nullptr;

// Two pixels of air are added to the box, so a 13-pixel box gives a 15-pixel column. Both kinds of
// list row use this width, which keeps their boxes and texts aligned.
int DDFormCheckBoxWidth() {
    return CheckBoxSize().cx + 2;
}

// Clears the check-box column of a row and gives back the text's rectangle beside it.
TRect DDFormCheckBoxColumn(TCustomListboxKx* ListBox, const TRect& ARect, TRect& BoxRect, TColor Fill) {
    TCanvas& C = *ListBox->Canvas();
    const bool Rtl = ListBox->UseRightToLeftAlignment();
    const int W = DDFormCheckBoxWidth();
    // The column sits at the reading start of the row. With a row from 0 to 200 and a width of 15,
    // the box takes 0 to 15 and the text 15 to 200; right to left the box takes 185 to 200 and the
    // text 0 to 185.
    BoxRect = Rtl ? TRect{ARect.Right - W, ARect.Top, ARect.Right, ARect.Bottom}
                  : TRect{ARect.Left, ARect.Top, ARect.Left + W, ARect.Bottom};
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(Fill);
    C.FillRect(BoxRect);
    return Rtl ? TRect{ARect.Left, ARect.Top, BoxRect.Left, ARect.Bottom}
               : TRect{BoxRect.Right, ARect.Top, ARect.Right, ARect.Bottom};
}

// Whether visible row Index lies in the range a mouse press is dragging over.
bool RowInDrag(const TFilterDropDownForm* Form, int Index) {
    // Down is -1 while no button is held. A press that has not left its row is not a drag either,
    // so a plain click shows no range. The range works in both directions: pressed on 5 and
    // hovering over 2 covers rows 2 to 5.
    const int Down = Form->PopupListboxDownIndex();
    const int Hover = Form->PopupListboxDragHoverIndex();
    return Down >= 0 && Down != Hover && Index >= std::min(Down, Hover) && Index <= std::max(Down, Hover);
}

// No row counts as hot while some window of this thread holds the mouse capture, so the hover look
// is off during a press or drag. The position is asked of the system at paint time, because the
// drawing methods get no mouse coordinates.
bool RowHot(TCustomListboxKx* ListBox, int Index) {
    TPoint Cursor;
    return GetCapture() == 0 && GetCursorPos(Cursor) && ListBox->ItemAtPos(ListBox->ScreenToClient(Cursor)) == Index;
}

// A search glyph of our own: a magnifier with its handle, on fuchsia for transparency.
TBitmap* NewSearchGlyph() {
    // The caller owns the bitmap that comes back; CreateNew holds it in an owning pointer until
    // the button has been given the glyph.
    constexpr int Size = 12;
    TBitmap* Bitmap = New<TBitmap>();
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Size, Size);
    TCanvas* C = Bitmap->Canvas();
    C->Brush()->SetColor(clFuchsia);
    C->FillRect(Rect(0, 0, Size, Size));
    C->Pen()->SetColor(RGB(64, 64, 64));
    C->Brush()->SetStyle(bsClear);
    C->Ellipse(1, 1, 8, 8);
    // Widened only now, so the lens keeps a thin rim and just the handle is two pixels thick.
    C->Pen()->SetWidth(2);
    C->MoveTo(7, 7);
    C->LineTo(10, 10);
    // By the usual bitmap convention the bottom-left pixel names the transparent colour, so it is
    // set to the background fuchsia explicitly and must not be drawn over.
    C->SetPixel(0, Size - 1, clFuchsia);
    return Bitmap;
}

} // namespace

// ---- the base form's items

TFilterDropDownForm* TDDFormFilterPopupListboxItemKx::ListForm(TCustomListboxKx* ListBox) {
    // The link from an item to its form is the list box's owner. A list owned by anything else
    // gives null, and the items then fall back to default drawing or do nothing.
    return ListBox != nullptr ? dynamic_cast<TFilterDropDownForm*>(ListBox->Owner()) : nullptr;
}

// Only the shown text changes for an empty value; the base list keeps the empty string. The search
// in FillFilterList compares base strings, so typing part of this caption does not find the empty
// value.
void TDDFormListboxItemKxData::GetDisplayText(TCustomListboxKx* ListBox, int Index, String& Text) {
    ListBox->DefaultItemText(Index, Text);
    if (Text.empty()) {
        Text = LoadResString(SFilterDropDownEmptyValueKx);
    }
}

void TDDFormListboxItemKxData::DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect,
                                        TGridDrawState State) {
    TFilterDropDownForm* Form = ListForm(ListBox);
    if (Form == nullptr) {
        ListBox->DefaultDrawItem(Index, ARect, State);
        return;
    }
    // Ticks are stored by position in the base list, not by visible row, so the row must be
    // translated first. A row with no base value is drawn unticked instead of reading outside the
    // vector.
    const int Base = Form->BaseIndexOfRow(Index);
    const std::vector<bool>& Ticks = Form->ListValuesCheckingState();
    const bool Ticked = Base >= 0 && Base < static_cast<int>(Ticks.size()) && Ticks[Base];
    const bool InDrag = RowInDrag(Form, Index);
    TRect BoxRect;
    const TRect TextRect = DDFormCheckBoxColumn(ListBox, ARect, BoxRect, InDrag ? clHighlight : ListBox->Color());
    TCanvas& C = *ListBox->Canvas();
    PaintCheckBox(&C, AlignCheckBoxRect(BoxRect, 2, 1), Ticked ? cbChecked : cbUnchecked, true, false, InDrag,
                  RowHot(ListBox, Index));
    // Rows under a drag are drawn as selected although the list's own selection has not moved,
    // which previews the values that releasing the button will change.
    ListBox->DefaultDrawItem(Index, TextRect, InDrag ? State | TGridDrawState{gdSelected} : State);
    const String Search = Form->SearchEdit()->Text();
    if (!Search.empty()) {
        String Text;
        // The matches are looked for in the displayed text, including the caption for an empty
        // value, and are painted after the default drawing, which would otherwise cover them.
        GetDisplayText(ListBox, Index, Text);
        int Hidden = 0;
        C.SetFont(ListBox->Font());
        HighlightTextMatches(C, TextRect, 2, 0, Text, taLeftJustify, false, false, Search, true, false, false,
                             InplaceSearchHighlightColor, Hidden);
    }
}

void TDDFormListboxItemKxData::ItemMouseDown(TCustomListboxKx* ListBox, int Index, TMouseButton Button,
                                             TShiftState Shift, const TPoint& P) {
    TFilterDropDownForm* Form = ListForm(ListBox);
    // The second press of a double click is ignored, so the down index stays -1 and the release
    // that follows does nothing. A double click therefore changes the tick once, not twice.
    if (Form == nullptr || Button != mbLeft || Shift.Contains(ssDouble)) {
        return;
    }
    Form->SetPopupListboxDownIndex(Index);
    Form->SetPopupListboxDragHoverIndex(Index);
}

void TDDFormListboxItemKxData::ItemMouseMove(TCustomListboxKx* ListBox, int Index, TShiftState Shift, const TPoint& P) {
    TFilterDropDownForm* Form = ListForm(ListBox);
    // Moves matter only during a press, and the list is repainted only when the pointer reaches
    // another row, not for each pixel travelled.
    if (Form == nullptr || Form->PopupListboxDownIndex() < 0 || Form->PopupListboxDragHoverIndex() == Index) {
        return;
    }
    Form->SetPopupListboxDragHoverIndex(Index);
    ListBox->Invalidate();
}

void TDDFormListboxItemKxData::ItemMouseUp(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                                           const TPoint& P) {
    TFilterDropDownForm* Form = ListForm(ListBox);
    if (Form == nullptr) {
        return;
    }
    const int Down = Form->PopupListboxDownIndex();
    // Runs on every way out below, so no return can leave a press pending; a stale down index
    // would make later mouse moves look like a drag. The pressed row is copied into Down before
    // this, since the form's value is lost here.
    const TScopeExit Release([Form, ListBox] {
        Form->SetPopupListboxDownIndex(-1);
        ListBox->Invalidate();
    });
    if (Down < 0 || Button != mbLeft) {
        return;
    }
    if (Down == Index) {
        // Press and release on one row is a click. The flag tells Execute to keep the other ticks
        // and turn only this one; without it Execute would first clear them all.
        Form->SetEnterNotClearData(true);
        Execute(ListBox, Index, P, Shift);
        ListBox->SetItemIndex(Index);
        return;
    }
    // After a drag every value between the two rows takes the opposite of the pressed row's tick.
    const int DownBase = Form->BaseIndexOfRow(Down);
    std::vector<bool>& Ticks = Form->ListValuesCheckingState();
    // The select-all row maps to -1, so a drag that began there and ends on a value changes
    // nothing.
    if (DownBase < 0 || DownBase >= static_cast<int>(Ticks.size())) {
        return;
    }
    // Read once before the loop, because the loop overwrites the pressed row too. If rows 2 to 4
    // are unticked, ticked, unticked and the drag starts at row 2, all three end up ticked;
    // started at row 3, all three end up unticked.
    const bool NewTick = !Ticks[DownBase];
    for (int Row = std::min(Down, Index); Row <= std::max(Down, Index); ++Row) {
        const int Base = Form->BaseIndexOfRow(Row);
        if (Base >= 0 && Base < static_cast<int>(Ticks.size())) {
            Ticks[Base] = NewTick;
        }
    }
    // The ticks were written directly, so the select-all box must be worked out again from them.
    Form->UpdateSelectAllState();
}

// Works in one of two ways, chosen by EnterNotClearData. When it is set, only this value's tick is
// turned and the rest stay. When it is not set, this value becomes the only ticked one. Callers
// set the flag just before the call, and it is lowered again on the way out, so it holds for one
// call.
void TDDFormListboxItemKxData::Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos,
                                       TShiftState Shift) {
    TFilterDropDownForm* Form = ListForm(Sender);
    if (Form == nullptr) {
        return;
    }
    const int Base = Form->BaseIndexOfRow(ItemIndex);
    std::vector<bool>& Ticks = Form->ListValuesCheckingState();
    if (Base < 0 || Base >= static_cast<int>(Ticks.size())) {
        return;
    }
    Form->SetInFilterListBox(true);
    const TScopeExit Lower([Form] {
        Form->SetInFilterListBox(false);
        Form->SetEnterNotClearData(false);
    });
    if (!Form->EnterNotClearData()) {
        // This clears the whole base list, including values the search is hiding. The pressed
        // value is false by then, so the negation below always ticks it in this mode.
        std::fill(Ticks.begin(), Ticks.end(), false);
    }
    Ticks[Base] = !Ticks[Base];
    Form->UpdateSelectAllState();
    Sender->Invalidate();
}

void TDDFormListboxItemKxSelectAll::DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect,
                                             TGridDrawState State) {
    TFilterDropDownForm* Form = ListForm(ListBox);
    if (Form == nullptr) {
        ListBox->DefaultDrawItem(Index, ARect, State);
        return;
    }
    const bool InDrag = RowInDrag(Form, Index);
    TRect BoxRect;
    const TRect TextRect = DDFormCheckBoxColumn(ListBox, ARect, BoxRect, InDrag ? clHighlight : ListBox->Color());
    // The box has three states, taken from the form's cached SelectAllState. Whoever changes ticks
    // must refresh that state through UpdateSelectAllState, or this row shows an old one.
    PaintCheckBox(ListBox->Canvas(), AlignCheckBoxRect(BoxRect, 2, 1), Form->SelectAllState(), true, false, InDrag,
                  RowHot(ListBox, Index));
    ListBox->DefaultDrawItem(Index, TextRect, InDrag ? State | TGridDrawState{gdSelected} : State);
}

void TDDFormListboxItemKxSelectAll::ItemMouseDown(TCustomListboxKx* ListBox, int Index, TMouseButton Button,
                                                  TShiftState Shift, const TPoint& P) {
    TFilterDropDownForm* Form = ListForm(ListBox);
    if (Form == nullptr || Button != mbLeft || Shift.Contains(ssDouble)) {
        return;
    }
    Form->SetPopupListboxDownIndex(Index);
    Form->SetPopupListboxDragHoverIndex(Index);
}

void TDDFormListboxItemKxSelectAll::ItemMouseUp(TCustomListboxKx* ListBox, int Index, TMouseButton Button,
                                                TShiftState Shift, const TPoint& P) {
    TFilterDropDownForm* Form = ListForm(ListBox);
    if (Form == nullptr) {
        return;
    }
    const int Down = Form->PopupListboxDownIndex();
    Form->SetPopupListboxDownIndex(-1);
    // Only a click that starts and ends on this row counts. A drag from a value that is released
    // here is dropped: the down index has been reset above and no ticks change.
    if (Down == Index && Button == mbLeft) {
        Form->SetEnterNotClearData(true);
        Execute(ListBox, Index, P, Shift);
        ListBox->SetItemIndex(Index);
    }
    ListBox->Invalidate();
}

void TDDFormListboxItemKxSelectAll::Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos,
                                            TShiftState Shift) {
    TFilterDropDownForm* Form = ListForm(Sender);
    if (Form == nullptr) {
        return;
    }
    // A grayed box goes to unchecked, the same as a checked one, so from a partly ticked list the
    // first click clears and the second ticks everything shown.
    const TCheckBoxState NewState = Form->SelectAllState() == cbUnchecked ? cbChecked : cbUnchecked;
    Form->SetSelectAllState(NewState);
    std::vector<bool>& Ticks = Form->ListValuesCheckingState();
    // Walks the visible rows only, so with a search active the hidden values keep their ticks. The
    // first entry is the select-all row's own -1 and is skipped by the range check.
    for (int Base : Form->ListRefCheckingState()) {
        if (Base >= 0 && Base < static_cast<int>(Ticks.size())) {
            Ticks[Base] = NewState == cbChecked;
        }
    }
    Form->SetEnterNotClearData(false);
    Sender->Invalidate();
}

// ---- the base form

const TClassRef& TFilterDropDownForm::StaticClass() {
    // Built once, on the first call, and linked to the parent's class reference; the other
    // StaticClass methods here follow the same pattern.
    static const TClassRef Ref =
        MakeClassRef<TFilterDropDownForm>(u"TFilterDropDownForm", &TCustomDropDownFormKx::StaticClass());
    return Ref;
}

void TFilterDropDownForm::CreateNew(TComponent* AOwner) {
    TCustomDropDownFormKx::CreateNew(AOwner);
    SetCaption(u"FilterDropDownForm");
    SetBorderIcons({});
    SetClientWidth(273);
    SetClientHeight(320);
    // The form sees keys before the focused control does, which lets its key handler take Escape
    // while the search box or the list has the focus.
    SetKeyPreview(true);
    SetFormElements({ddfeLeftGripKx, ddfeRightGripKx});
    SetDropDownMode(true);
    FPanel1 = New<TPanel>(this);
    FPanel1->SetParent(this);
    FPanel1->SetAlign(alBottom);
    FPanel1->SetHeight(41);
    FPanel1->SetBevelOuter(bvNone);
    FPanel1->SetShowCaption(false);
    FbOk = New<TButton>(this);
    FbOk->SetParent(FPanel1);
    FbOk->SetBounds(110, 8, 75, 25);
    FbOk->SetDefault(true);
    FbOk->SetModalResult(mrOk);
    FbOk->OnClick = TNotifyEvent(this, &TFilterDropDownForm::bOkClick);
    FbCancel = New<TButton>(this);
    FbCancel->SetParent(FPanel1);
    FbCancel->SetBounds(191, 8, 75, 25);
    FbCancel->SetModalResult(mrCancel);
    FbCancel->OnClick = TNotifyEvent(this, &TFilterDropDownForm::bCancelClick);
    OnKeyDown = TKeyEvent(this, &TFilterDropDownForm::CustomDropDownFormKxKeyDown);
    OnInitForm = TInitDropDownFormEventKx(this, &TFilterDropDownForm::CustomDropDownFormKxInitForm);

    // What the form's creation handler does.
    FMenuItemHeight = SystemMenuHeight + 2;
    // With the menu height of 19 this gives 21 pixels. Menu captions and the left edge of the
    // search box and list share this margin, so they line up under each other.
    FLeftMargin = SystemMenuHeight + 2;
    FSearchEdit = New<TDBEditKx>(this);
    FSearchEdit->SetParent(this);
    FSearchEdit->SetFlat(true);
    FSearchEdit->OnChange = TNotifyEvent(this, &TFilterDropDownForm::SearchEditChange);
    TEditButtonKx* Button = FSearchEdit->EditButtons()->Add();
    TOwnedPtr<TBitmap> Glyph(NewSearchGlyph());
    Button->SetStyle(TEditButtonStyleKx::ebsGlyphKx);
    Button->SetGlyph(Glyph.get());
    Button->SetOnClick(TButtonClickEventKx(this, &TFilterDropDownForm::SearchEditButtonClick));
    // The button clears the search, so it starts disabled with the empty box; SearchEditChange
    // turns it on once there is text.
    Button->SetEnabled(false);
    FFilterList = New<TCustomListboxKx>(this);
    FFilterList->SetParent(this);
    // Each row's drawing, mouse handling and command then come from the item object stored with
    // its string, which is why FillFilterList must add an object with every row.
    FFilterList->SetUseItemObjects(true);
    FFilterList->SetSizeGripAlwaysShow(false);
    FFilterList->SelectionDrawParams()->SetSelectionStyle(TGridSelectionDrawStyleKx::gsdsClassicKx);
    FFilterList->OnKeyPress = TKeyPressEvent(this, &TFilterDropDownForm::FilterListKeyPress);
    FbOk->SetCaption(LoadResString(SFilterDropDownOkKx));
    FbCancel->SetCaption(LoadResString(SFilterDropDownCancelKx));
    FBaseList.reset(New<TStringList>());
    // Placing comes last because it uses the panel, both buttons, the search box and the list. A
    // descendant's override can already be reached from here, before that descendant has made its
    // own controls.
    RealignControls();
}

void TFilterDropDownForm::Destroy() {
    // The list is not a component and has no owner to free it, so it is released here by hand.
    FBaseList.reset();
    TCustomDropDownFormKx::Destroy();
}

TStrings* TFilterDropDownForm::BaseList() {
    return FBaseList.get();
}

// Translates a visible row to a position in the base list, or -1 for the select-all row and for
// rows outside the list. With the values Apple, Banana, Cherry and the search "an", the map is
// {-1, 1}, so row 1 gives 1, Banana.
int TFilterDropDownForm::BaseIndexOfRow(int Row) const {
    return Row >= 0 && Row < static_cast<int>(FListRefCheckingState.size()) ? FListRefCheckingState[Row] : -1;
}

// Must be called after the base list is filled or changed and before ticks are set: it makes one
// tick per value and clears them all. Values with an object of their own keep it; the rest get the
// shared data item, without which their rows would have no check box.
void TFilterDropDownForm::InitDataForBaseList() {
    for (int I = 0; I < FBaseList->Count(); ++I) {
        if (FBaseList->Objects(I) == nullptr) {
            FBaseList->SetObjects(I, DDFormDataItemKx());
        }
    }
    FListValuesCheckingState.assign(FBaseList->Count(), false);
    FListRefCheckingState.assign(FBaseList->Count() + 1, -1);
}

// Rebuilds the visible rows and the map from row to base index together, so that entry N always
// describes row N. The ticks are left alone, so a value hidden by one search is still ticked when
// it shows again.
void TFilterDropDownForm::FillFilterList() {
    TStrings* Items = FFilterList->Items();
    TStringsUpdate Update(*Items);
    Items->Clear();
    // Sized for the longest case, the select-all row plus every value, and cut to the real number
    // at the end. Entry 0 stays -1 for the select-all row.
    FListRefCheckingState.assign(FBaseList->Count() + 1, -1);
    Items->AddObject(LoadResString(SFilterDropDownSelectAllKx), DDFormSelectAllItemKx());
    int Rows = 1;
    const String Search = AnsiUpperCase(FSearchEdit->Text());
    for (int I = 0; I < FBaseList->Count(); ++I) {
        // A key already on its way to the search box will change the search and fill again.
        TMsg Pending;
        // The handle is tested first so that peeking does not create the window. The message range
        // covers key down, key up and character messages, and PM_NOREMOVE leaves the key in the
        // queue for normal handling.
        if (FSearchEdit->HandleAllocated() &&
            PeekMessage(Pending, FSearchEdit->WindowHandle(), WM_KEYDOWN, WM_CHAR, PM_NOREMOVE)) {
            // The list stays partly filled until the next fill, but the resize below still matches
            // the rows added so far, so the lookups remain valid.
            break;
        }
        // A match anywhere in the value counts, and case is ignored because both sides are
        // upper-cased. An empty search lets everything through.
        if (!Search.empty() && AnsiUpperCase(FBaseList->Strings(I)).find(Search) == String::npos) {
            continue;
        }
        Items->AddObject(FBaseList->Strings(I), FBaseList->Objects(I));
        FListRefCheckingState[Rows++] = I;
    }
    FListRefCheckingState.resize(Rows);
}

void TFilterDropDownForm::SearchEditChange(TObject*) {
    // Set while the form empties the box itself. The code that does so fills the list or sets the
    // button's state on its own, so reacting here would be wasted work.
    if (FInternalChanging) {
        return;
    }
    FillFilterList();
    UpdateSelectAllState();
    if (FSearchEdit->EditButtons()->Count() > 0) {
        FSearchEdit->EditButtons()->Items(0)->SetEnabled(!FSearchEdit->Text().empty());
    }
    FFilterList->Invalidate();
}

void TFilterDropDownForm::SearchEditButtonClick(TObject*, bool& Handled) {
    // Clearing the text is enough: the box's change handler refills the list and disables this
    // button.
    FSearchEdit->SetText(String());
    Handled = true;
}

// Derives the select-all box from the visible values only, so a search can change it without any
// tick changing. With three values shown, none ticked gives unchecked, two give grayed and three
// give checked. When nothing is shown both counts are 0, and the first test makes it unchecked.
void TFilterDropDownForm::UpdateSelectAllState() {
    int Ticked = 0;
    int Values = 0;
    for (int Base : FListRefCheckingState) {
        if (Base < 0 || Base >= static_cast<int>(FListValuesCheckingState.size())) {
            continue;
        }
        ++Values;
        Ticked += FListValuesCheckingState[Base] ? 1 : 0;
    }
    FSelectAllState = Ticked == 0 ? cbUnchecked : (Ticked == Values ? cbChecked : cbGrayed);
    FFilterList->InvalidateIndex(0);
}

void TFilterDropDownForm::FilterListKeyPress(TObject*, Char& Key) {
    // Space works the current row like a click: on a value it turns that tick and keeps the
    // others, on the select-all row it turns everything shown.
    if (Key != u' ') {
        return;
    }
    const int Row = FFilterList->ItemIndex();
    if (Row >= 0 && Row < FFilterList->Items()->Count()) {
        if (auto* Item = dynamic_cast<TCustomListboxItemKx*>(FFilterList->Items()->Objects(Row))) {
            FEnterNotClearData = true;
            Item->Execute(FFilterList, Row, TPoint{}, ReadKeyboardShiftState());
        }
    }
    // The space is swallowed even when no row is current, so the list box does not act on it as
    // well.
    Key = 0;
}

void TFilterDropDownForm::Init() {
    // A control cannot take the focus while its form is still hidden. In that case the wish is
    // remembered and DoShow carries it out once the form is visible.
    FListActiveOnShow = !FFilterList->CanFocus();
    if (!FListActiveOnShow) {
        SetActiveControl(FFilterList);
    }
    FInternalChanging = true;
    const TScopeExit Restore([this] { FInternalChanging = false; });
    FSearchEdit->SetText(String());
    if (FSearchEdit->EditButtons()->Count() > 0) {
        // Done by hand, because the change handler returns early while the internal flag is up.
        FSearchEdit->EditButtons()->Items(0)->SetEnabled(false);
    }
}

void TFilterDropDownForm::DoShow() {
    TCustomDropDownFormKx::DoShow();
    if (FListActiveOnShow && FFilterList->CanFocus()) {
        // Lowered before the focus is set, so it is served once for each Init that asked for it.
        FListActiveOnShow = false;
        SetActiveControl(FFilterList);
    }
}

// Prepares the form for each opening. The order matters: the search is emptied before the fill, so
// that no value is filtered out, and the select-all state is worked out after the fill, because it
// counts the rows just mapped. Ticks are not reset here.
void TFilterDropDownForm::CustomDropDownFormKxInitForm(TCustomDropDownFormKx*, TDynVarsKx*) {
    FFilterList->SetItemHeight(FFilterList->GetTextHeight() + 1);
    // The search of an earlier opening goes first, so every value shows.
    FInternalChanging = true;
    FSearchEdit->SetText(String());
    FInternalChanging = false;
    FillFilterList();
    // Drops a press left over from an earlier opening, which would otherwise turn the first mouse
    // move into a drag.
    FPopupListboxDownIndex = -1;
    UpdateSelectAllState();
    RealignControls();
    Init();
}

// Stacks the search box at Top and gives the list what is left down to the button panel. At a
// client width of 273 and a margin of 21 both run from 21 to 268; right to left the margin changes
// sides and they run from 5 to 252. Sizes are held at zero or more, so a very small form gives no
// negative width or height.
void TFilterDropDownForm::PlaceSearchAndList(int Top) {
    const bool Rtl = UseRightToLeftAlignment();
    const int W = ClientWidth();
    const int Left = Rtl ? 5 : FLeftMargin;
    const int Right = Rtl ? W - FLeftMargin : W - 5;
    FSearchEdit->SetBounds(Left, Top, std::max(0, Right - Left), FSearchEdit->Height());
    FSearchEdit->SetAnchors({akLeft, akTop, akRight});
    const int ListTop = FSearchEdit->Top() + FSearchEdit->Height() + 5;
    const int Bottom = FPanel1->Top();
    FFilterList->SetBounds(Left, ListTop, std::max(0, Right - Left), std::max(0, Bottom - ListTop));
    FFilterList->SetAnchors({akLeft, akTop, akRight, akBottom});
}

void TFilterDropDownForm::RealignControls() {
    const bool Rtl = UseRightToLeftAlignment();
    const int W = FPanel1->ClientWidth();
    // Right to left the buttons change places and hold on to the left edge.
    TButton* First = Rtl ? FbCancel : FbOk;
    TButton* Second = Rtl ? FbOk : FbCancel;
    if (Rtl) {
        First->SetBounds(7, 8, 75, 25);
        Second->SetBounds(88, 8, 75, 25);
        First->SetAnchors({akLeft, akTop});
        Second->SetAnchors({akLeft, akTop});
    } else {
        // At the width of 273 set in CreateNew this gives 110 and 191, the positions the buttons
        // were created with. The right anchors then keep them at that edge when the form is
        // resized.
        First->SetBounds(W - 163, 8, 75, 25);
        Second->SetBounds(W - 82, 8, 75, 25);
        First->SetAnchors({akTop, akRight});
        Second->SetAnchors({akTop, akRight});
    }
    PlaceSearchAndList(5);
}

void TFilterDropDownForm::CustomDropDownFormKxKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // Escape together with Shift, Ctrl or Alt is left alone. The key is set to zero so that the
    // focused control does not handle it too.
    if (Key == VK_ESCAPE && (Shift & TShiftState{ssShift, ssCtrl, ssAlt}).Empty()) {
        Key = 0;
        bCancelClick(this);
    }
}

void TFilterDropDownForm::bOkClick(TObject*) {
    // The result is stored before closing, so it is already in place for whatever runs as part of
    // Close.
    SetModalResult(mrOk);
    Close();
}

void TFilterDropDownForm::bCancelClick(TObject*) {
    SetModalResult(mrCancel);
    Close();
}

// ---- the menu buttons

const TClassRef& TMenuButtonKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMenuButtonKx>(u"TMenuButtonKx", &TBitBtn::StaticClass());
    return Ref;
}

// The caption "-" marks a separator, as in ordinary menus. Such a button is painted as a line and
// has no hover or focus look.
bool TMenuButtonKx::IsLine() const {
    return Caption() == u"-";
}

void TMenuButtonKx::CMMouseEnter(TMessage& Message) {
    TBitBtn::CMMouseEnter(Message);
    // Hover is tracked only with themes on, and not in the designer. Without themes the classic
    // highlight in Paint normally comes from the keyboard focus alone.
    if (StyleServices()->Enabled() && !ComponentState().Contains(csDesigning) && !FMouseInControl) {
        FMouseInControl = true;
        Invalidate();
    }
}

void TMenuButtonKx::CMMouseLeave(TMessage& Message) {
    TBitBtn::CMMouseLeave(Message);
    if (FMouseInControl) {
        FMouseInControl = false;
        Invalidate();
    }
}

void TMenuButtonKx::Paint() {
    TCanvas& C = *Canvas();
    TCustomStyleServices* S = StyleServices();
    const TRect R = ClientRect();
    C.Brush()->SetStyle(bsSolid);
    // The parent's background, as the parent itself paints it, so the button does not show.
    C.Brush()->SetColor(Parent() != nullptr ? Parent()->Color() : Color());
    C.FillRect(R);
    if (IsLine()) {
        S->DrawElement(C.Handle(), S->GetElementDetails(tmPopupSeparator), R);
        return;
    }
    C.SetFont(Font());
    TColor TextColor = Font()->Color();
    if (FMouseInControl || Focused()) {
        if (S->Enabled()) {
            const TThemedElementDetails Hot = S->GetElementDetails(tmPopupItemHot);
            S->DrawElement(C.Handle(), Hot, R);
            TextColor = S->GetElementTextColor(Hot);
        } else {
            C.Brush()->SetColor(clHighlight);
            C.FillRect(R);
            TextColor = clHighlightText;
        }
    }
    // Comes after the hover colours on purpose, so a disabled button has gray text even under the
    // mouse.
    if (!Enabled()) {
        TextColor = clGrayText;
    }
    const bool Rtl = Parent() != nullptr && Parent()->UseRightToLeftAlignment();
    TRect TextRect = R;
    if (Rtl) {
        TextRect.Right -= FCaptionMargin;
    } else {
        TextRect.Left += FCaptionMargin;
    }
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetColor(TextColor);
    // DT_NOPREFIX shows an ampersand in a caption as itself instead of underlining the next
    // letter.
    DrawText(&C, Caption(), -1, TextRect,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (Rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
    C.Brush()->SetStyle(bsSolid);
}

const TClassRef& TDBGridMenuButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridMenuButtonKx>(u"TDBGridMenuButtonKx", &TMenuButtonKx::StaticClass());
    return Ref;
}

void TDBGridMenuButtonKx::Paint() {
    TMenuButtonKx::Paint();
    if (FSortState == smNoneKx) {
        return;
    }
    const TRect R = ClientRect();
    // The marker gets a square as high as the button at its reading start, which is the space the
    // caption margin leaves free: both are 21 pixels with the sizes set at creation.
    const int Side = R.Height();
    const bool Rtl = Parent() != nullptr && Parent()->UseRightToLeftAlignment();
    DrawSortMarket(Rtl ? TRect{R.Right - Side, R.Top, R.Right, R.Bottom}
                       : TRect{R.Left, R.Top, R.Left + Side, R.Bottom});
}

void TDBGridMenuButtonKx::DrawSortMarket(const TRect& ARect) {
    auto* Form = dynamic_cast<TDBGridFilterDropDownForm*>(DropDownForm());
    TColumnKx* Column = Form != nullptr ? Form->Column() : nullptr;
    TCustomDBGridKx* Grid = Column != nullptr ? Column->DBGrid() : nullptr;
    // Without a live column and a grid style there is nothing to take the marker's look from, so
    // the button keeps just its caption.
    if (Grid == nullptr || Grid->Style() == nullptr) {
        return;
    }
    // Centred at its own size, as the title draws it.
    const TSortMarkerStyleKx Style = Grid->TitleParams()->SortMarkerStyle();
    const TSize Size = Grid->Style()->GetSortMarkerSize(Canvas(), Style);
    // In a 21-pixel square a marker 8 wide starts at (0 + 21 - 8) / 2 = 6. The rectangle passed on
    // ends at 6 + 8 - 1 = 13, so its right and bottom name the last pixel of the marker, not the
    // one after it.
    const int Left = (ARect.Left + ARect.Right - Size.cx) / 2;
    const int Top = (ARect.Top + ARect.Bottom - Size.cy) / 2;
    Grid->Style()->DrawSortMarker(Grid, *Canvas(), Style, Column, FSortState, false,
                                  TRect{Left, Top, Left + Size.cx - 1, Top + Size.cy - 1});
}

// ---- the data grid form's items

TDBGridFilterDropDownForm* TDBGridDDFormFilterPopupListboxItemKx::ListForm(TCustomListboxKx* ListBox) {
    return ListBox != nullptr ? dynamic_cast<TDBGridFilterDropDownForm*>(ListBox->Owner()) : nullptr;
}

void TDDFormListboxItemKxSort::Create(TSortMarkerKx State) {
    TDBGridDDFormFilterPopupListboxItemKx::Create();
    FSortState = State;
}

void TDDFormListboxItemKxSort::Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos,
                                       TShiftState Shift) {
    TDBGridFilterDropDownForm* Form = ListForm(Sender);
    TColumnKx* Column = Form != nullptr ? Form->Column() : nullptr;
    TCustomDBGridKx* Grid = Column != nullptr ? Column->DBGrid() : nullptr;
    if (Grid == nullptr) {
        return;
    }
    // The marker is set on the title first, since the grid is then told that the marking has
    // changed and has to find the new state.
    Column->Title()->SetSortMarker(FSortState);
    Grid->SortMarkingChanged();
}

void TDDFormListboxItemKxSpec::Create(TDDFormSpecItemTypeKx Type) {
    TDBGridDDFormFilterPopupListboxItemKx::Create();
    FType = Type;
}

// The commands go through Form->Column(), so a column that has left its grid makes them do
// nothing.
void TDDFormListboxItemKxSpec::Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos,
                                       TShiftState Shift) {
    TDBGridFilterDropDownForm* Form = ListForm(Sender);
    TColumnKx* Column = Form != nullptr ? Form->Column() : nullptr;
    TCustomDBGridKx* Grid = Column != nullptr ? Column->DBGrid() : nullptr;
    if (Grid == nullptr) {
        return;
    }
    switch (FType) {
    case TDDFormSpecItemTypeKx::ptFilterSpecItemClearFilter:
        // Clears the filter of the grid as a whole, while the next case empties the expression of
        // this column only. In both the change reaches the data through ApplyFilter.
        Grid->ClearFilter();
        Grid->ApplyFilter();
        break;
    case TDDFormSpecItemTypeKx::ptFilterSpecItemClearColumnFilter:
        Column->STFilter()->SetExpressionStr(String());
        Grid->ApplyFilter();
        break;
    case TDDFormSpecItemTypeKx::ptFilterSpecItemDialog:
        // The dialog is reached through a hook that may be null. The filter is applied only when
        // the dialog reports success and the grid is set to apply at once; otherwise the new
        // expression waits for a later apply.
        if (ExecuteGridSimpleFilterDialog != nullptr && ExecuteGridSimpleFilterDialog(Column) &&
            Grid->STFilter()->InstantApply()) {
            Grid->ApplyFilter();
        }
        // The focus goes back to the grid whatever the dialog answered.
        if (Grid->CanFocus()) {
            Grid->SetFocus();
        }
        break;
    case TDDFormSpecItemTypeKx::ptFilterApply:
        // The base list and the ticks are passed side by side and must match by index, which
        // InitDataForBaseList sets up. Values hidden by the search are included with their ticks.
        Column->STFilter()->SetExpressionFromCheckedItems(Form->BaseList(), Form->ListValuesCheckingState());
        Grid->ApplyFilter();
        break;
    }
}

// ---- the data grid form

const TClassRef& TDBGridFilterDropDownForm::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridFilterDropDownForm>(u"TDBGridFilterDropDownForm", &TFilterDropDownForm::StaticClass());
    return Ref;
}

// Makes one line of the menu, owned by the form. The action item is only referred to, since it is
// shared, and may be null for a separator. Separators are disabled, so they can be neither clicked
// nor focused.
TDBGridMenuButtonKx* TDBGridFilterDropDownForm::NewMenuButton(const String& Caption, TCustomListboxItemKx* Item,
                                                              TSortMarkerKx Sort) {
    auto* Button = New<TDBGridMenuButtonKx>(this);
    Button->SetParent(this);
    Button->SetCaption(Caption);
    Button->SetHeight(Caption == u"-" ? MenuLineHeight : MenuItemHeight());
    Button->SetCaptionMargin(LeftMargin());
    Button->SetDropDownForm(this);
    Button->SetActionItem(Item);
    Button->SetSortState(Sort);
    Button->SetEnabled(Caption != u"-");
    Button->OnClick = TNotifyEvent(this, &TDBGridFilterDropDownForm::MenuButtonClick);
    return Button;
}

void TDBGridFilterDropDownForm::CreateNew(TComponent* AOwner) {
    TFilterDropDownForm::CreateNew(AOwner);
    SetCaption(u"DBGridFilterDropDownForm");
    FSortButton1 = NewMenuButton(LoadResString(SDBGridKxFilterSortUpKx), DDFormSortItemKx(smUpKx), smUpKx);
    FSortButton2 = NewMenuButton(LoadResString(SDBGridKxFilterSortDownKx), DDFormSortItemKx(smDownKx), smDownKx);
    FLineMenuButton1 = NewMenuButton(u"-", nullptr, smNoneKx);
    FClearFilterButton = NewMenuButton(LoadResString(SFilterDropDownClearFilterKx),
                                       DDFormSpecItemKx(TDDFormSpecItemTypeKx::ptFilterSpecItemClearFilter), smNoneKx);
    FClearColumnFilterButton =
        NewMenuButton(LoadResString(SFilterDropDownClearColumnFilterKx),
                      DDFormSpecItemKx(TDDFormSpecItemTypeKx::ptFilterSpecItemClearColumnFilter), smNoneKx);
    FCustomFilterButton = NewMenuButton(LoadResString(SDBGridKxFilterDialogKx),
                                        DDFormSpecItemKx(TDDFormSpecItemTypeKx::ptFilterSpecItemDialog), smNoneKx);
    FLineMenuButton2 = NewMenuButton(u"-", nullptr, smNoneKx);
    // The call made from the inherited CreateNew came before the buttons existed and left them
    // unplaced, so the layout is done again here.
    RealignControls();
}

// Only the grid is watched for being freed, so a column deleted from a living grid leaves FColumn
// stale. The pointer is therefore compared by address with the grid's present columns before it is
// given out, and is not dereferenced. Use this method rather than the field.
TColumnKx* TDBGridFilterDropDownForm::Column() const {
    if (FColumn == nullptr || FGrid == nullptr) {
        return nullptr;
    }
    TDBGridColumnsKx* Columns = FGrid->Columns();
    for (int I = 0; I < Columns->Count(); ++I) {
        if (Columns->GetColumn(I) == FColumn) {
            return FColumn;
        }
    }
    return nullptr;
}

// Moves the free notification when the column belongs to another grid; a second column of the same
// grid only replaces the pointer. Null drops both column and grid.
void TDBGridFilterDropDownForm::SetColumn(TColumnKx* Value) {
    TCustomDBGridKx* Grid = Value != nullptr ? Value->DBGrid() : nullptr;
    if (FGrid != Grid) {
        if (FGrid != nullptr) {
            FGrid->RemoveFreeNotification(this);
        }
        FGrid = Grid;
        if (FGrid != nullptr) {
            FGrid->FreeNotification(this);
        }
    }
    FColumn = Value;
}

void TDBGridFilterDropDownForm::Notification(TComponent* AComponent, TOperation Operation) {
    TFilterDropDownForm::Notification(AComponent, Operation);
    // Both are cleared together, because a grid being freed takes its columns with it.
    if (Operation == opRemove && AComponent == FGrid) {
        FGrid = nullptr;
        FColumn = nullptr;
    }
}

void TDBGridFilterDropDownForm::DoClose(TCloseAction& Action) {
    TFilterDropDownForm::DoClose(Action);
    // The grid's close report ends its watch of this form, and a free notification is one link for
    // both sides: watch the column's grid again, or a grid freed later leaves a dangling reference.
    if (FGrid != nullptr) {
        FGrid->FreeNotification(this);
    }
}

void TDBGridFilterDropDownForm::Destroy() {
    // Ends the watch on the grid while this form is still whole, so the grid is not left with a
    // reference to a freed form.
    SetColumn(nullptr);
    if (GGridFilterForm == this) {
        GGridFilterForm = nullptr;
    }
    TFilterDropDownForm::Destroy();
}

void TDBGridFilterDropDownForm::RealignControls() {
    TFilterDropDownForm::RealignControls();
    // This button is created last, so once it exists the other six do too.
    if (FLineMenuButton2 == nullptr) {
        return; // still being made
    }
    TColumnKx* Col = Column();
    TCustomDBGridKx* Grid = Col != nullptr ? Col->DBGrid() : nullptr;
    // The sort commands are offered only when the grid marks sorting itself and this column's
    // title acts as a button. With no valid column they are hidden.
    const bool Sorting =
        Grid != nullptr && Grid->OptionsKx().Contains(dghAutoSortMarking) && Col->Title()->TitleButton();
    int Top = 0;
    for (TDBGridMenuButtonKx* Button : {FSortButton1, FSortButton2, FLineMenuButton1, FClearFilterButton,
                                        FClearColumnFilterButton, FCustomFilterButton, FLineMenuButton2}) {
        // Hides the two sort buttons together with the line below them. With heights of 21 and 5
        // the full menu takes 5 * 21 + 2 * 5 = 115 pixels and the search box starts at 120;
        // without sorting it takes 3 * 21 + 5 = 68 and the box starts at 73.
        const bool Shown = Sorting || (Button != FSortButton1 && Button != FSortButton2 && Button != FLineMenuButton1);
        Button->SetVisible(Shown);
        if (!Shown) {
            continue;
        }
        Button->SetBounds(0, Top, ClientWidth(), Button->Height());
        Button->SetAnchors({akLeft, akTop, akRight});
        Top += Button->Height();
    }
    // The inherited call placed the search box at the top of the form; it is now moved below the
    // menu, and the list shrinks to match.
    PlaceSearchAndList(Top + 5);
}

// Closes with a cancel result, so a menu command is not taken for accepting the ticks, and then
// runs the button's item. The filter list is passed as sender because the item finds the form
// through that list's owner, and -1 says that no row is involved.
void TDBGridFilterDropDownForm::MenuButtonClick(TObject* Sender) {
    auto* Button = dynamic_cast<TMenuButtonKx*>(Sender);
    TCustomListboxItemKx* Item = Button != nullptr ? Button->ActionItem() : nullptr;
    // Closed first: the dialog a command may run must not find the drop-down still open under it.
    SetModalResult(mrCancel);
    Close();
    if (Item != nullptr) {
        Item->Execute(FilterList(), -1, TPoint{}, ReadKeyboardShiftState());
    }
}

TDBGridFilterDropDownForm* TDBGridFilterDropDownForm::GetGlobalRef() {
    if (GGridFilterForm == nullptr) {
        // Owned by the application and reused for every column and grid, so SetColumn and the base
        // list must be brought up to date for each opening.
        GGridFilterForm = New<TDBGridFilterDropDownForm>(Application());
    }
    return GGridFilterForm;
}

// ---- the unit

TDDFormListboxItemKxData* DDFormDataItemKx() {
    return GShared.Data;
}

TDDFormListboxItemKxSelectAll* DDFormSelectAllItemKx() {
    return GShared.SelectAll;
}

// States other than up and down have no sort item and give null.
TDDFormListboxItemKxSort* DDFormSortItemKx(TSortMarkerKx State) {
    return State == smUpKx ? GShared.SortUp : (State == smDownKx ? GShared.SortDown : nullptr);
}

TDDFormListboxItemKxSpec* DDFormSpecItemKx(TDDFormSpecItemTypeKx Type) {
    switch (Type) {
    case TDDFormSpecItemTypeKx::ptFilterSpecItemClearFilter:
        return GShared.ClearFilter;
    case TDDFormSpecItemTypeKx::ptFilterSpecItemClearColumnFilter:
        return GShared.ClearColumnFilter;
    case TDDFormSpecItemTypeKx::ptFilterSpecItemDialog:
        return GShared.Dialog;
    // Kinds without a shared item give null, so a caller has to be ready for that.
    default:
        return nullptr;
    }
}

namespace {

// A plain function so that its address can go into TitleFilterFormProc. The form is made when the
// hook is first called, not when the unit is set up.
TCustomForm* GridTitleFilterForm() {
    return TDBGridFilterDropDownForm::GetGlobalRef();
}

} // namespace

void InitDBGridKxFilterFormsUnit() {
    // The data item doubles as the mark that the unit is ready, so a repeated call does nothing.
    // The shutdown clears it, after which the unit can be set up again.
    if (GShared.Data != nullptr) {
        return;
    }
    InitDBGridKxSimpleFilterDlgUnit();
    RegisterResStrings({
        {SFilterDropDownOkKx, u"OK"},
        {SFilterDropDownCancelKx, u"Отмена"},
        {SFilterDropDownEmptyValueKx, u"(Пустые)"},
        {SFilterDropDownSelectAllKx, u"(Выбрать все элементы)"},
        {SFilterDropDownClearFilterKx, u"(Очистить фильтр)"},
        {SFilterDropDownClearColumnFilterKx, u"(Очистить фильтр в столбце)"},
    });
    GShared.Data = New<TDDFormListboxItemKxData>();
    GShared.SelectAll = New<TDDFormListboxItemKxSelectAll>();
    GShared.SortUp = New<TDDFormListboxItemKxSort>(smUpKx);
    GShared.SortDown = New<TDDFormListboxItemKxSort>(smDownKx);
    GShared.ClearFilter = New<TDDFormListboxItemKxSpec>(TDDFormSpecItemTypeKx::ptFilterSpecItemClearFilter);
    GShared.ClearColumnFilter = New<TDDFormListboxItemKxSpec>(TDDFormSpecItemTypeKx::ptFilterSpecItemClearColumnFilter);
    GShared.Dialog = New<TDDFormListboxItemKxSpec>(TDDFormSpecItemTypeKx::ptFilterSpecItemDialog);
    TitleFilterFormProc = &GridTitleFilterForm;
}

void DoneDBGridKxFilterFormsUnit() {
    // The hook is cleared only if it still points here, so a replacement installed by other code
    // stays in force.
    if (TitleFilterFormProc == &GridTitleFilterForm) {
        TitleFilterFormProc = nullptr;
    }
    if (GGridFilterForm != nullptr) {
        // The form goes before the items, because its buttons and list rows still refer to them.
        // The global is cleared first, so nothing can fetch the form while it is being destroyed.
        TDBGridFilterDropDownForm* Form = GGridFilterForm;
        GGridFilterForm = nullptr;
        Form->Free();
    }
    // The pointers are copied and the shared record emptied before anything is freed, so the
    // accessors return null rather than an item that is already gone.
    const TFilterFormsShared Shared = GShared;
    GShared = TFilterFormsShared{};
    for (TObject* Item : std::initializer_list<TObject*>{Shared.Data, Shared.SelectAll, Shared.SortUp, Shared.SortDown,
                                                         Shared.ClearFilter, Shared.ClearColumnFilter, Shared.Dialog}) {
        if (Item != nullptr) {
            Item->Free();
        }
    }
    // Shut down last, the reverse of the setup, where the dialog unit comes first.
    DoneDBGridKxSimpleFilterDlgUnit();
}

} // namespace kx
