// AxisGridInplaceEditKxLists.cpp: the cell editor's drop-down lists: the pick list, the column's
// pop-up data grid, the calendar picker and the calculator; dropping them down, closing them
// with or without taking their value, and the keys the editor passes on to them.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "editors/CalculatorKx.h"
#include "editors/DBEditKxInternal.h"
#include "editors/EditButtonsBoxKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/LibManagerKx.h"
#include "gridbase/SpecRowKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/TreeElementKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

// The list grid reaches this interface by a cast across classes, so the result is null both when
// the column has no data list and when its grid does not implement the interface. ShowActiveList
// refuses to open a list without it, which is why code that runs only while the data list is shown
// can use the result directly.
IPopupDataListKx* TDBAxisGridInplaceEdit::DataListIntf() const {
    return dynamic_cast<IPopupDataListKx*>(FDataList);
}

// The box is made hidden on first use with the editor as its owner and is then kept for later
// cells. Its items, font, colour and size are set again at each opening by ShowActiveList, so
// nothing set here about its look has to last.
TPopupListboxKx* TDBAxisGridInplaceEdit::PickListBox() {
    if (FPickList == nullptr) {
        FPickList = New<TPopupListboxKx>(this);
        FPickList->SetVisible(false);
        FPickList->SetCtl3D(true);
        FPickList->OnMouseUp = TMouseEvent(this, &TDBAxisGridInplaceEdit::PickListMouseUp);
        FPickList->OnGetImageIndex = [](TObject*, int, int&) {};
        FPickList->SetItemHeight(FPickList->GetTextHeight());
    }
    return FPickList;
}

// The picker class comes from the library manager, so this can return null: no manager, no class
// registered, or a class that is not a window control with the picker interface. Nothing is kept
// after a failure, and the next call tries again.
TWinControl* TDBAxisGridInplaceEdit::CalendarControl() {
    if (FPopupMonthCalendar == nullptr) {
        const TClassRef* Class = GlobalKxLibManager() ? GlobalKxLibManager()->PopupDateTimePickerClass() : nullptr;
        if (Class == nullptr) {
            return nullptr;
        }
        // The instance is type-checked before it is constructed with the editor as owner. Until
        // then nobody owns it, so a rejected one has to be deleted here.
        TObject* Instance = Class->NewInstance();
        auto* Calendar = dynamic_cast<TWinControl*>(Instance);
        if (Calendar == nullptr || dynamic_cast<IPopupDateTimePickerKx*>(Calendar) == nullptr) {
            delete Instance;
            return nullptr;
        }
        FPopupMonthCalendar = detail::Construct(Calendar, static_cast<TComponent*>(this));
    }
    return FPopupMonthCalendar;
}

TWinControl* TDBAxisGridInplaceEdit::PopupCalculatorControl() {
    if (FPopupCalculator == nullptr) {
        auto* Calc = New<TPopupCalculatorKx>(this);
        Calc->SetVisible(false);
        // The calculator is parented to the application's window rather than to the editor, so it
        // is not clipped to the cell.
        Calc->SetParentWindow(Application()->Handle());
        if (HandleAllocated()) {
            Calc->HandleNeeded();
        }
        FPopupCalculator = Calc;
    }
    return FPopupCalculator;
}

namespace {

// Shows the list at its present size: SWP_NOSIZE makes the zero width and height count for
// nothing. Both calls ask for no activation, so the keyboard focus stays with the editor, which
// passes keys on. SetVisible comes last, to bring the control's own state in line with the window.
void ShowPopupAt(TWinControl* List, const TPoint& Pos) {
    List->SetBounds(Pos.X, Pos.Y, List->Width(), List->Height());
    SetWindowPos(List->Handle(), HWND_TOPMOST, Pos.X, Pos.Y, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ShowWindow(List->Handle(), SW_SHOWNOACTIVATE);
    List->SetVisible(true);
}

} // namespace

// Works in a fixed order: fill and size the list, place it by that size, show it, then record its
// state. It does nothing when a list is already shown or when there is no list or column.
// FListVisible is set only near the end, so an early return or an exception while filling leaves
// the list counted as closed.
void TDBAxisGridInplaceEdit::ShowActiveList() {
    TAxisBarKx* Bar = CurrentAxisBar();
    if (FListVisible || FActiveList == nullptr || Bar == nullptr) {
        return;
    }
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (FActiveList == FDataList) {
        TDataSet* ListData = Bar->ColumnLookupListDataSet();
        IPopupDataListKx* List = DataListIntf();
        if (ListData == nullptr || List == nullptr) {
            return;
        }
        FDataList->HandleNeeded();
        FDataList->SetWidth(Width());
        FDataList->SetColor(Color());
        FDataList->SetFont(Font());
        int Rows = Bar->DropDownRows();
        // The record count limits the rows only for a sequenced dataset that has records. With
        // DropDownRows 7, a list of 3 records gets 3 rows, while an empty or unsequenced one keeps
        // 7.
        if (ListData->IsSequenced() && ListData->RecordCount() > 0) {
            Rows = std::min(ListData->RecordCount(), Rows);
        }
        List->SetRowCount(Rows);
        List->SetShowTitles(Bar->DropDownShowTitles());
        List->SetSpecRow(Bar->DropDownSpecRow());
        // Off while the list is sized: the width that fits the columns is their own widths'.
        List->SetAutoFitColWidths(false);
        List->SetUseMultiTitle(Bar->DropDownBox()->UseMultiTitle());
        FLookupSource->SetDataSet(ListData);
        // The lookup styles bind the list by the lookup key fields, so its key value is the
        // record's key. The other data list styles use the list field itself as the key, and show
        // that field alone when the drop-down box names no fields.
        if (FEditStyle == esLookupDataList || FEditStyle == esAltLookupDataList) {
            List->SetListBinding(FLookupSource, Bar->LookupParams()->LookupKeyFieldNames(), Bar->LookupDisplayFields(),
                                 0);
        } else {
            const String ListField = Bar->GetDropDownBoxListField();
            const String Names = Bar->DropDownBox()->ListFieldNames();
            List->SetListBinding(FLookupSource, ListField, Names.empty() ? ListField : Names, 0);
        }
        // A width of -1 fits the columns, any other value below 1 takes the editor's width, and a
        // positive value is used as it is. The list is then widened to at least the editor: a
        // DropDownWidth of 80 under an editor 120 wide gives 120.
        if (Bar->DropDownWidth() == -1) {
            FDataList->SetClientWidth(List->FitColumnsWidth());
        } else if (Bar->DropDownWidth() < 1) {
            FDataList->SetWidth(Width());
        } else {
            FDataList->SetWidth(Bar->DropDownWidth());
        }
        FDataList->SetWidth(std::max(FDataList->Width(), Width()));
        List->SetKeyValue(ListKeyNamedBy(Text(), G->EditKeyValue()));
        // Cleared before each opening, so CloseUp copies the cell texts of the special row back to
        // the column only when a column was moved during this showing.
        FListColumnMoved = false;
        List->SetColumnMovedHandler([this](TObject*) { FListColumnMoved = true; });
        List->SetSortMarkerStyle(G->DefaultSortMarkerStyle());
    } else if (FActiveList == FPopupCalculator) {
        const String T = Text();
        // A text that is not a number refuses the calculator with the conversion error.
        const Variant Start = T.empty() ? Variant(0) : Variant(StrToFloat(T));
        auto* Calc = dynamic_cast<IPopupCalculatorKx*>(FPopupCalculator);
        Calc->SetValue(Start);
        Calc->SetFlat(G->Flat());
        SetSelLength(0);
    } else if (FActiveList == FPickList) {
        TPopupListboxKx& List = *FPickList;
        List.SetInternalResizing(true);
        List.SetColor(Color());
        List.SetFont(Font());
        List.SetItemHeight(List.GetTextHeight());
        if (Bar->HasKeyList()) {
            // Only entries having both a key and a text are shown, so that a row's index is valid
            // in the key list as well: 5 texts with 3 keys give 3 rows. CloseUp relies on this
            // when it reads the key by ItemIndex.
            const int N = std::min(Bar->KeyList()->Count(), Bar->PickList()->Count());
            TOwnedPtr<TStringList> Items(New<TStringList>());
            for (int I = 0; I < N; ++I) {
                Items->AddObject(Bar->PickList()->Get(I), Bar->PickList()->Objects(I));
            }
            List.Items()->Assign(Items.get());
        } else {
            List.Items()->Assign(Bar->PickList());
        }
        List.HandleNeeded();
        const int Count = List.Items()->Count();
        // At least one row is shown even for an empty list. 20 items with DropDownRows 7 give 7
        // item heights plus the border, and 4 items give 4.
        List.SetHeight(std::max(1, std::min(Count, Bar->DropDownRows())) * List.ItemHeight() + List.GetBorderSize());
        List.SetWidth(Bar->DropDownWidth() > 0 ? Bar->DropDownWidth() : Width());
        // With no field or a null value the index stays -1, so the list opens with no row
        // selected.
        int Index = -1;
        TField* F = Bar->Field();
        if (F != nullptr && !F->IsNull()) {
            Index = Bar->HasKeyList() ? Bar->KeyList()->IndexOf(VarToStr(ListKeyNamedBy(Text(), G->EditKeyValue())))
                                      : List.Items()->IndexOf(Text());
        }
        List.SetItemIndex(Index);
        // The box only ever grows here: the longest item plus 4 pixels widens the client area when
        // it does not fit. A positive DropDownWidth is therefore a minimum for the pick list, not
        // an exact width.
        int Widest = List.ClientWidth();
        for (int I = 0; I < Count; ++I) {
            Widest = std::max(Widest, List.Canvas()->TextWidth(List.Items()->Get(I)) + 4);
        }
        if (Widest > List.ClientWidth()) {
            List.SetClientWidth(Widest);
        }
        List.SetInternalResizing(false);
    }
    CloseMRUList(false);
    TPoint Pos;
    if (FActiveList == FPopupMonthCalendar) {
        FPopupMonthCalendar->HandleNeeded();
    }
    PlacePopupNearEdit(this, FActiveList, UseRightToLeftAlignment() ? 1 : 0, Pos);
    // The picker shows itself and reports its end through PickerCloseUp, unlike the other lists,
    // which ShowPopupAt shows. A null field starts it at today's date.
    if (FActiveList == FPopupMonthCalendar) {
        auto* Picker = dynamic_cast<IPopupDateTimePickerKx*>(FPopupMonthCalendar);
        Picker->SetTimeUnits(CalendarTimeUnits(Bar));
        Picker->SetOwnerFont(Font(), 1);
        TField* F = Bar->Field();
        const TDateTime Start = F == nullptr || F->IsNull() ? Date() : F->AsDateTime();
        Picker->ShowAtPoint(Pos, TCloseWinCallbackProcKx(this, &TDBAxisGridInplaceEdit::PickerCloseUp), Start);
    } else {
        ShowPopupAt(FActiveList, Pos);
        if (FActiveList == FPickList) {
            FPickList->SetSizeGripAlwaysShow(Bar->DropDownSizing());
        } else if (FActiveList == FDataList) {
            DataListIntf()->SetSizeGripAlwaysShow(Bar->DropDownSizing());
            // The columns fit the shown list as the drop-down box says.
            DataListIntf()->SetAutoFitColWidths(Bar->DropDownBox()->AutoFitColWidths());
        }
    }
    // The resized mark is cleared after the editor has done its own sizing. What CloseUp later
    // finds set is then the operator's resizing, and only that is stored in the column.
    if (FActiveList == FDataList) {
        DataListIntf()->SetSizeGripResized(false);
    } else if (FActiveList == FPickList) {
        FPickList->SetSizeGripResized(false);
    }
    FListVisible = true;
    // This has to follow the filling and positioning above, since it remembers the list's present
    // row as the one the editor chose. Taken earlier, it would make the editor's own positioning
    // look like a choice of the user.
    NoteListRowPlaced();
    Invalidate();
    ::kx::SetFocus(Handle());
    // The first visible button stays drawn as pressed for as long as the list is open; CloseUp
    // releases it.
    const int First = FirstVisibleButtonIndex();
    if (First >= 0) {
        ButtonsBox()->BtnCtlList()[First].EditButtonControl->SetAlwaysDown(true);
    }
    FDroppedDown = true;
}

void TDBAxisGridInplaceEdit::HideListWindow(TWinControl* List) {
    if (List->HandleAllocated()) {
        SetWindowPos(List->WindowHandle(), 0, 0, 0, 0, 0,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    List->SetVisible(false);
}

// Reads the key, the text and any new size from the list first, then hides it, and only then
// writes the value to the grid. The order matters because the data list loses its dataset once
// hidden. Without a shown list the call does nothing, so callers need not check first.
void TDBAxisGridInplaceEdit::CloseUp(bool Accept) {
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    TAxisBarKx* Bar = CurrentAxisBar();
    if (Bar == nullptr || !FListVisible || FActiveList == nullptr) {
        return;
    }
    // If the list or one of its child windows holds the focus, it goes back to the editor before
    // the window disappears.
    if (FActiveList->HandleAllocated()) {
        const HWND Focus = GetFocus();
        if (Focus == FActiveList->WindowHandle() || IsChild(FActiveList->WindowHandle(), Focus)) {
            SetFocus();
        }
    }
    const int First = FirstVisibleButtonIndex();
    if (First >= 0) {
        ButtonsBox()->BtnCtlList()[First].EditButtonControl->SetAlwaysDown(false);
    }
    // With closing locked, the focus and the button have already been reset, but the list stays
    // open and no value is taken.
    if (FLockCloseList) {
        return;
    }
    // A window still holding the mouse capture is told to give up its drag before the list is
    // hidden.
    if (const HWND Capture = GetCapture()) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    }
    Variant Key = Null();
    bool Selected = false;
    // A row the editor put the list on is no choice: its text is left to the column, which reads
    // a text that several entries show as the record's own entry among them.
    const bool Chosen = ListRowChosen();
    String ListText;
    IPopupDataListKx* DataList = FActiveList == FDataList ? DataListIntf() : nullptr;
    if (DataList != nullptr) {
        Key = DataList->KeyValue();
        Selected = DataList->LocateKey() || DataList->SpecRowSelected();
        ListText = DataList->SelectedDisplayText();
        if (DataList->SizeGripResized()) {
            Bar->SetDropDownRows(DataList->RowCount());
            Bar->SetDropDownWidth(FDataList->Width());
        }
        if (FListColumnMoved && DataList->ListSpecRow() != nullptr) {
            Bar->DropDownSpecRow()->SetCellsText(DataList->ListSpecRow()->CellsText());
        }
        FListColumnMoved = false;
    } else if (FActiveList == FPopupMonthCalendar) {
        dynamic_cast<IPopupDateTimePickerKx*>(FPopupMonthCalendar)->HidePicker();
    } else if (FActiveList == FPickList) {
        const int Index = FPickList->ItemIndex();
        // With a key list the key comes from the entry of the same index, otherwise the item's
        // text is the value. No selected row leaves Key null, and accepting then writes nothing.
        if (Index >= 0) {
            Key = Bar->HasKeyList() ? Variant(Bar->KeyList()->Get(Index)) : Variant(FPickList->Items()->Get(Index));
        }
        if (FPickList->SizeGripResized()) {
            // The operator's new height is stored as whole rows: a client height of 100 with items
            // 16 high gives 6. The lower bound of 1 avoids a division by zero.
            Bar->SetDropDownRows(FPickList->ClientHeight() / std::max(1, FPickList->ItemHeight()));
            Bar->SetDropDownWidth(FPickList->Width());
        }
    }
    HideListWindow(FActiveList);
    // The state is cleared before any value is written. Writing and moving the focus below can
    // lead to another CloseUp, which then returns at its first test instead of taking the value
    // twice.
    FDroppedDown = false;
    FListVisible = false;
    if (DataList != nullptr) {
        FLookupSource->SetDataSet(nullptr);
    }
    Invalidate();
    if (Accept) {
        if (DataList != nullptr) {
            TDataSet* DS = G->DataLink()->DataSet();
            const TFieldsArrKx Keys = FieldsArrayByNames(*DS, G, Bar->LookupParams()->KeyFieldNames());
            if (FieldsArrayCanModify(Keys) && G->CanEditCurrentCell() && Bar->CanModify(true)) {
                try {
                    G->DataLink()->Edit();
                    if (G->DataLink()->Editing()) {
                        G->DataLink()->Modified();
                        // A row the user chose hands over key and text together. A row only placed
                        // by the editor hands over the text, leaving the column to find the key.
                        // When no row matches the list's key, just that key is passed.
                        if (Selected && Chosen) {
                            G->SetEditChoice(Key, ListText);
                        } else if (Selected) {
                            G->SetEditText(Text());
                        } else {
                            G->SetEditKeyValue(Key);
                        }
                    }
                } catch (...) {
                    SetText((Bar->Field() != nullptr ? Bar->Field()->Text() : String()) + u" ");
                    throw;
                }
            }
            if (Selected && Chosen) {
                SetText(ListText);
            }
            SelectAll();
            // A text the column refuses (it beeped) stays in the editor for correcting.
            try {
                G->UpdateData();
            } catch (const EAbort&) {
            }
            ClearListTextFilter();
        } else if (FActiveList == FPopupMonthCalendar) {
            if (Bar->CanModify(true) && G->CanEditCurrentCell()) {
                G->DataLink()->Edit();
                const TDateTime Value = dynamic_cast<IPopupDateTimePickerKx*>(FPopupMonthCalendar)->GetDateTime();
                // The date is stored both as text and as value, and the editor's text is then read
                // back from the column, so it shows the column's form of the date rather than the
                // one made here.
                Bar->StoreCellValue(DateTimeToStr(Value), VarFromDateTime(Value), false);
                SetText(Bar->LookupEditText());
                G->SetEditText(Text());
            }
        } else if (FActiveList == FPopupCalculator) {
            const Variant Result = dynamic_cast<IPopupCalculatorKx*>(FPopupCalculator)->GetValue();
            // A result that is not one of these numeric types, null for instance, leaves the cell
            // as it was.
            if (Bar->CanModify(true) && G->CanEditCurrentCell() &&
                VarIsType(Result, {varSmallint, varInteger, varSingle, varDouble, varCurrency})) {
                SetText(FloatToStr(Result.AsDouble()));
                G->SetEditText(Text());
                SelectAll();
                G->UpdateData();
            }
        } else if (FActiveList == FPickList) {
            if (!VarIsNull(Key) && G->CanEditCurrentCell()) {
                // The grid's text and key are kept before the write, because a refusal can come
                // after they were already replaced. EAbort ends quietly after restoring them;
                // other exceptions are passed on.
                const String HeldText = G->EditText();
                const Variant HeldKey = G->EditKeyValue();
                // An item its field refuses (the write beeped) leaves the cell as it was.
                const auto Restore = [&] {
                    G->SetEditKeyValue(HeldKey);
                    G->SetEditText(HeldText);
                    SetText(HeldText);
                    UpdateCurrentImage();
                };
                try {
                    if (Bar->HasKeyList() && Chosen) {
                        SetText(FPickList->Items()->Get(FPickList->ItemIndex()));
                        G->SetEditChoice(Key, Text());
                    } else if (Bar->HasKeyList()) {
                        G->SetEditText(Text());
                    } else {
                        SetText(VarToStr(Key));
                        G->SetEditText(Text());
                    }
                    UpdateCurrentImage();
                    G->UpdateData();
                } catch (const EAbort&) {
                    Restore();
                } catch (...) {
                    Restore();
                    throw;
                }
            }
        }
    } else if (DataList != nullptr || FActiveList == FPickList) {
        SetText(G->EditText());
        if (DataList != nullptr) {
            ClearListTextFilter();
        }
    }
    if (G->Visible() && !G->ComponentState().Contains(csDestroying) && G->HandleAllocated() && G->CanFocus()) {
        G->SetFocus();
    }
}

void TDBAxisGridInplaceEdit::PickListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft) {
        return;
    }
    const TRect Client = FPickList->ClientRect();
    const bool OnItems = X >= Client.Left && X < Client.Right && Y >= Client.Top && Y < Client.Bottom;
    // A click on the row that was already selected does not change ListRow, so the choice has to
    // be noted by hand. A release outside the items, including at X equal to Client.Right, closes
    // the list without taking a value.
    FListRowChosen = FListRowChosen || OnItems;
    CloseUp(OnItems);
}

void TDBAxisGridInplaceEdit::PickerCloseUp(TWinControl*, bool Accept) {
    CloseUp(Accept);
}

void TDBAxisGridInplaceEdit::DataListMouseCloseUp(TObject*, bool Accept) {
    // As in the pick list, a click on the row already selected counts as a choice only through
    // this flag.
    FListRowChosen = FListRowChosen || Accept;
    CloseUp(Accept);
}

// A press on the drop-down button dragged into the open list picks the row it is released on.
void TDBAxisGridInplaceEdit::ForwardButtonDragToList(TEditButtonControlKx* ButtonControl, int X, int Y) {
    if (!FListVisible || FActiveList == nullptr) {
        return;
    }
    TRect Area{};
    // The data list supplies the area of its rows, so titles and scroll bars are left out; for the
    // other lists the rectangle stays empty.
    if (IPopupDataListKx* DataList = FActiveList == FDataList ? DataListIntf() : nullptr) {
        Area = DataList->DataRect();
    }
    PassDragIntoPopupKx(ButtonControl, TPoint{X, Y}, FActiveList, Area);
}

// Also serves as the test for automatic filtering: null means the box does not filter, or has no
// source or dataset, and callers then leave the filter alone.
TDataSet* TDBAxisGridInplaceEdit::AutoFilteredListDataSet() const {
    TAxisBarKx* Bar = CurrentAxisBar();
    if (Bar == nullptr || !Bar->DropDownBox()->ListSourceAutoFilter()) {
        return nullptr;
    }
    TDataSource* Source = Bar->DropDownBox()->ListSource();
    return Source != nullptr ? Source->DataSet() : nullptr;
}

// Does not look at the automatic filter switch itself; the list code here asks
// AutoFilteredListDataSet first. Matching text is marked in the cells only for the "contains"
// filter, and any other type clears the marking.
void TDBAxisGridInplaceEdit::ApplyListTextFilter(const String& Text) {
    TAxisBarKx* Bar = CurrentAxisBar();
    if (Bar == nullptr) {
        return;
    }
    TColumnDropDownBoxKx* Box = Bar->DropDownBox();
    TDataSet* DataSet = Box->ListSource() != nullptr ? Box->ListSource()->DataSet() : nullptr;
    IPopupDataListKx* DataList = DataListIntf();
    const String FieldName = DataList != nullptr ? DataList->ListFieldName() : String();
    Bar->DropDownBoxApplyTextFilter(DataSet, FieldName, Box->ListSourceAutoFilterType(), Text);
    if (DataList != nullptr) {
        DataList->SetHighlightText(Box->ListSourceAutoFilterType() == lsftContainsKx ? Text : String());
    }
}

void TDBAxisGridInplaceEdit::ClearListTextFilter() {
    if (AutoFilteredListDataSet() != nullptr) {
        ApplyListTextFilter(String());
    }
}

Variant TDBAxisGridInplaceEdit::ListRow() {
    if (FActiveList == nullptr) {
        return Variant();
    }
    if (FActiveList == FDataList) {
        IPopupDataListKx* List = DataListIntf();
        return List != nullptr ? List->KeyValue() : Variant();
    }
    // The calendar and the calculator have no rows, so they give an empty value each time, and
    // ListRowChosen then depends on the flag alone.
    return FActiveList == FPickList ? Variant(FPickList->ItemIndex()) : Variant();
}

void TDBAxisGridInplaceEdit::NoteListRowPlaced() {
    FListRowChosen = false;
    FListRowPlaced = ListRow();
}

// A row other than the one the editor put the list on was moved to, whichever way (a key, the
// mouse hovering, a press dragged in from the button).
bool TDBAxisGridInplaceEdit::ListRowChosen() {
    // With the list placed on row 2, hovering to row 4 counts as chosen because the rows differ.
    // Clicking row 2 itself counts only through the flag.
    return FListRowChosen || !VariantsEqual(ListRow(), FListRowPlaced);
}

// A dataset returned here must be handed to EndListFilterChange, or its controls stay disabled.
// Null makes that call do nothing, so callers can pair the two without a test.
TDataSet* TDBAxisGridInplaceEdit::BeginListFilterChange() {
    TDataSet* DataSet = FListVisible ? AutoFilteredListDataSet() : nullptr;
    if (DataSet != nullptr) {
        DataSet->DisableControls();
        ApplyListTextFilter(String());
    }
    return DataSet;
}

void TDBAxisGridInplaceEdit::EndListFilterChange(TDataSet* Held) {
    if (Held != nullptr) {
        // Filters by the text before the selection, which leaves out a completed tail: "Berlin"
        // with "lin" selected has SelStart 3 and filters by "Ber".
        ApplyListTextFilter(Text().substr(0, std::min<size_t>(SelStart(), Text().size())));
        Held->EnableControls();
    }
}

// Handles the keys that open and close a list and returns true when the key was used, also setting
// it to 0. Enter and Escape on an open calculator are left out, as DispatchListKey sends those to
// the calculator itself.
bool TDBAxisGridInplaceEdit::HandleListKey(Word& Key, TShiftState Shift) {
    TAxisBarKx* Bar = CurrentAxisBar();
    const bool Alt = Shift.Contains(ssAlt);
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && FListVisible && !Alt && !UsesCalculator()) {
        // When the column has an OnNotInList handler, Enter on a text that no list row matches,
        // ignoring case, closes the list as a cancel instead of accepting it.
        if (FActiveList == FDataList && Key == VK_RETURN && Bar != nullptr && Bar->OnNotInList) {
            TDataSet* List = Bar->ColumnLookupListDataSet();
            if (List != nullptr && !List->Locate(Bar->LookupParams()->LookupDisplayFieldName(), Variant(Text()),
                                                 TLocateOptions{TLocateOption::loCaseInsensitive})) {
                CloseUp(false);
                Key = 0;
                return true;
            }
        }
        CloseUp(Key == VK_RETURN);
        Key = 0;
        return true;
    }
    if (Key == VK_RETURN && Shift == TShiftState{ssCtrl} && !FListVisible) {
        ShowActiveList();
        Key = 0;
        return true;
    }
    // Alt with Up or Down opens the list or closes it again, and closing this way takes the value.
    if ((Key == VK_UP || Key == VK_DOWN) && Alt) {
        if (FListVisible) {
            CloseUp(true);
        } else {
            ShowActiveList();
        }
        Key = 0;
        return true;
    }
    return false;
}

bool TDBAxisGridInplaceEdit::DispatchListKey(TMessage& Message) {
    const bool Styled =
        IsPickListStyle(FEditStyle) || IsLookupStyle(FEditStyle) || IsCalendarStyle(FEditStyle) || UsesCalculator();
    if (!Styled || FActiveList == nullptr) {
        return false;
    }
    // Remembered before the message can open the list. A letter that drops the list down through
    // AutoDropDown finds WasShown false, so it still goes on to the editor and is typed.
    const bool WasShown = FListVisible;
    const TShiftState Shift = ReadKeyboardShiftState();
    Word Key = static_cast<Word>(Message.WParam);
    if (Message.Msg == WM_CHAR) {
        // Enter and Escape arrive as characters too: the key message already handled them.
        if (Key == VK_RETURN || Key == VK_ESCAPE) {
            if (WasShown && !UsesCalculator()) {
                return true;
            }
        } else if (Key >= 32 && !FListVisible && CurrentAxisBar() != nullptr && CurrentAxisBar()->AutoDropDown()) {
            ShowActiveList();
        }
    } else if (HandleListKey(Key, Shift)) {
        return true;
    }
    if (!WasShown) {
        return false;
    }
    const int Code = static_cast<int>(Message.WParam);
    if (UsesCalculator()) {
        // Printable codes are sent on only as characters, because key codes overlap them: the Left
        // key is 37, the same number as "%". Key presses go to the calculator only for Backspace,
        // Enter and Escape.
        if (Code == VK_BACK || Code == VK_RETURN || Code == VK_ESCAPE || (Code >= 32 && Code <= 126)) {
            const bool Char = Message.Msg == WM_CHAR;
            if (Char || Code == VK_BACK || Code == VK_RETURN || Code == VK_ESCAPE) {
                Message.Result = SendMessage(FPopupCalculator->Handle(), Message.Msg, Message.WParam, Message.LParam);
                return true;
            }
        }
        return false;
    }
    if (Message.Msg != WM_KEYDOWN) {
        return false;
    }
    const bool ShiftHeld = Shift.Contains(ssShift);
    const bool Ctrl = Shift.Contains(ssCtrl);
    // Shift with the arrow or page keys stays with the editor for selecting text, as do Home and
    // End without Ctrl. Left and Right move the caret unless a calendar is open.
    const bool ForList = ((Code == VK_PRIOR || Code == VK_NEXT || Code == VK_UP || Code == VK_DOWN) && !ShiftHeld) ||
                         ((Code == VK_HOME || Code == VK_END) && Ctrl) ||
                         ((Code == VK_LEFT || Code == VK_RIGHT) && IsCalendarStyle(FEditStyle));
    if (!ForList) {
        return false;
    }
    SendMessage(FActiveList->Handle(), Message.Msg, Message.WParam, Message.LParam);
    FListRowChosen = true;
    // The editor shows the highlighted row; the grid keeps the text Escape goes back to.
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    const String Held = G->EditText();
    if (FActiveList == FDataList) {
        SetText(DataListIntf()->SelectedDisplayText());
    } else if (FActiveList == FPickList && FPickList->ItemIndex() >= 0) {
        const String Item = FPickList->Items()->Get(FPickList->ItemIndex());
        if (Item != Text()) {
            SetText(Item);
        }
    }
    G->SetEditText(Held);
    return true;
}

void TDBAxisGridInplaceEdit::WndProc(TMessage& Message) {
    // WM_SYSKEYDOWN is included because keys pressed with Alt, such as Alt+Down, arrive that way.
    // An open list gets the key before the recently-used list does, and a message either one ends
    // never reaches the edit box.
    const bool KeyMessage = Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN;
    if (KeyMessage && (DispatchListKey(Message) || DispatchMRUListKey(Message))) {
        return;
    }
    // What the user does to the text by keys and the clipboard counts as the user's change.
    const bool UserMessage = KeyMessage || Message.Msg == WM_PASTE || Message.Msg == WM_CUT || Message.Msg == WM_CLEAR;
    const String Before = UserMessage && HandleAllocated() ? Text() : String();
    const int Loads = FLoadCount;
    TInplaceEdit::WndProc(Message);
    // The text is compared before and after the message, which catches any way it changed. The
    // handle is tested again because handling the message may have destroyed the window.
    if (UserMessage && HandleAllocated() && Text() != Before) {
        // A list completes a typed text, and takes a key or a paste, by setting the whole text,
        // which leaves the editor unmodified: it is typed all the same, unless the cell was loaded
        // again meanwhile (a move to another record, Escape).
        if (Loads == FLoadCount) {
            SetModified(true);
        }
        // The text typed over a row moved to replaces it: the list's row follows the text now.
        if (FListVisible) {
            NoteListRowPlaced();
        }
        UserTextChanged();
    }
    FollowUserTextInMRUList();
}

void TDBAxisGridInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
    TInplaceEdit::KeyUp(Key, Shift);
    // The list never has the focus and would miss the release of Ctrl, so the editor passes it on
    // for the lookup styles.
    if (Key == VK_CONTROL && FListVisible && FActiveList == FDataList && IsLookupStyle(FEditStyle)) {
        SendMessage(FDataList->Handle(), WM_KEYUP, Key, 0);
    }
}

} // namespace kx
