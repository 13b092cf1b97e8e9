// DBGridKxFilterItems.cpp: the filter drop-down row objects: how each kind draws, what it does when
// executed, and the value rows' mouse handling.
#include "dbgrid/DBGridKxFilterItems.h"

#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/CustomListboxKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

TExecuteGridSimpleFilterDialogProcKx ExecuteGridSimpleFilterDialog = nullptr;
TTitleFilterFormProcKx TitleFilterFormProc = nullptr;

namespace {

// A null column gives a null grid, so the Execute methods can test the grid alone and then use the
// column as well.
TCustomDBGridKx* FilterItemGrid(TColumnKx* Column) {
    return Column != nullptr ? Column->DBGrid() : nullptr;
}

// Two pixels more than the check box: a 13 pixel box gives a 15 pixel column. Every row that draws
// through ClearCheckBoxColumn uses this width, so their texts start at the same place.
int FilterItemCheckBoxWidth() {
    return CheckBoxSize().cx + 2;
}

// Runs Body with the column filter's value-row flag raised, lowered again whatever Body throws.
template <class F> void InFilterListBoxDo(TSTColumnFilterKx* Filter, F&& Body) {
    // While the flag is up, the grid's PlaceFilterEditor only moves the editor and returns.
    // Without it a placement caused by the new expression could reload the editor and empty the
    // list whose rows Body is still reading.
    Filter->SetInFilterListBox(true);
    TScopeExit Lower([Filter] { Filter->SetInFilterListBox(false); });
    Body();
}

} // namespace

// ---- the base

TColumnKx* TDBGridFilterPopupListboxItemKx::ListColumn(TCustomListboxKx* ListBox) {
    if (ListBox == nullptr) {
        return nullptr;
    }
    // The title filter list is owned by the grid itself, which knows the column the list was
    // opened for.
    if (auto* Grid = dynamic_cast<TCustomDBGridKx*>(ListBox->Owner())) {
        return Grid->InTitleFilterListboxColumn();
    }
    // The filter row's list is owned by the editor. Its column is nullptr once the editor is
    // hidden, so a matching owner can still give nullptr and callers have to test the result.
    if (auto* Edit = dynamic_cast<TInplaceFilterEditKx*>(ListBox->Owner())) {
        return Edit->Column();
    }
    return nullptr;
}

TRect TDBGridFilterPopupListboxItemKx::ClearCheckBoxColumn(TCustomListboxKx* ListBox, const TRect& ARect,
                                                           TRect& BoxRect) {
    TCanvas& C = *ListBox->Canvas();
    const bool Rtl = ListBox->UseRightToLeftAlignment();
    const int W = FilterItemCheckBoxWidth();
    // With a row from 0 to 100 and a 15 pixel column, the box takes 0 to 15 and the text 15 to
    // 100; right to left, the box takes 85 to 100 and the text 0 to 85.
    BoxRect = Rtl ? TRect{ARect.Right - W, ARect.Top, ARect.Right, ARect.Bottom}
                  : TRect{ARect.Left, ARect.Top, ARect.Left + W, ARect.Bottom};
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(ListBox->Color());
    C.FillRect(BoxRect);
    return Rtl ? TRect{ARect.Left, ARect.Top, BoxRect.Left, ARect.Bottom}
               : TRect{BoxRect.Right, ARect.Top, ARect.Right, ARect.Bottom};
}

// ---- line

void TPopupListboxItemKxLine::DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) {
    TCanvas& C = *ListBox->Canvas();
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(ListBox->Color());
    C.FillRect(ARect);
    const int Y = (ARect.Top + ARect.Bottom) / 2;
    C.Pen()->SetColor(clBtnShadow);
    C.MoveTo(ARect.Left, Y);
    C.LineTo(ARect.Right, Y);
}

// ---- sort

void TPopupListboxItemKxSort::Create(TSortMarkerKx State) {
    TDBGridFilterPopupListboxItemKx::Create();
    FSortState = State;
}

void TPopupListboxItemKxSort::DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) {
    TRect BoxRect;
    const TRect TextRect = ClearCheckBoxColumn(ListBox, ARect, BoxRect);
    TColumnKx* Column = ListColumn(ListBox);
    TCustomDBGridKx* Grid = FilterItemGrid(Column);
    // A grid without a style, or a list without a column, still gets the row's text, only with no
    // marker in the box column.
    if (Grid != nullptr && Grid->Style() != nullptr && FSortState != smNoneKx) {
        Grid->Style()->DrawSortMarker(Grid, *ListBox->Canvas(), Grid->TitleParams()->SortMarkerStyle(), Column,
                                      FSortState, false, BoxRect);
    }
    ListBox->DefaultDrawItem(Index, TextRect, State);
}

void TPopupListboxItemKxSort::Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos,
                                      TShiftState Shift) {
    TColumnKx* Column = ListColumn(Sender);
    TCustomDBGridKx* Grid = FilterItemGrid(Column);
    if (Grid == nullptr || FSortState == smNoneKx) {
        return;
    }
    // Opened from a grouping panel box: the group's order.
    if (TGridDataGroupLevelKx* Level = Grid->TitleFilterGroupLevel()) {
        // smNoneKx has already returned above, so whatever is not smUpKx here is the descending
        // row. The column's own title marker stays as it was.
        Level->SetSortOrder(FSortState == smUpKx ? soAscKx : soDescKx);
        return;
    }
    Column->Title()->SetSortMarker(FSortState);
    Grid->SortMarkingChanged();
}

// ---- special commands

void TPopupListboxItemKxSpec::Create(TPopupListboxItemKxSpecType Type) {
    TDBGridFilterPopupListboxItemKx::Create();
    FType = Type;
}

void TPopupListboxItemKxSpec::DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) {
    TRect BoxRect;
    const TRect TextRect = ClearCheckBoxColumn(ListBox, ARect, BoxRect);
    ListBox->DefaultDrawItem(Index, TextRect, State);
}

void TPopupListboxItemKxSpec::Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos,
                                      TShiftState Shift) {
    TColumnKx* Column = ListColumn(Sender);
    TCustomDBGridKx* Grid = FilterItemGrid(Column);
    if (Grid == nullptr) {
        return;
    }
    TSTColumnFilterKx* F = Column->STFilter();
    switch (FType) {
    case ptFilterSpecItemClearFilter:
        // ClearFilter also ends filter editing, which takes the column away from the editor;
        // ListColumn could give nullptr afterwards, so Column and Grid have to be read before this
        // call.
        Grid->ClearFilter();
        break;
    case ptFilterSpecItemAll:
        F->SetExpressionStr(String());
        break;
    case ptFilterSpecItemEmpties:
        F->SetExpressionStr(u"=Null");
        break;
    case ptFilterSpecItemNotEmties:
        F->SetExpressionStr(u"<>Null");
        break;
    case ptFilterSpecItemDialog:
        // Text still in the editor goes into the column's filter before the dialog opens on that
        // column. If the text does not parse, the store throws and the dialog is not shown.
        if (Grid->FilterEdit() != nullptr && Grid->FilterEdit()->Visible() && Grid->FilterCol() >= 0) {
            Grid->StoreFilterEditText(Grid->FilterCol());
        }
        if (ExecuteGridSimpleFilterDialog != nullptr && ExecuteGridSimpleFilterDialog(Column) &&
            Grid->STFilter()->InstantApply()) {
            Grid->ApplyFilter();
        }
        // Leaves before the common apply below: after the dialog only OK together with
        // InstantApply filters the data, and the close-up setting of the center plays no part.
        return;
    case ptFilterApply:
        Grid->ApplyFilter();
        break;
    }
    const TDBGridKxCenter* Center = Grid->Center();
    // Clearing is applied whatever the settings say. The other kinds have only changed the
    // column's expression so far, and without either setting it waits for a later ApplyFilter.
    if (FType == ptFilterSpecItemClearFilter || (Center != nullptr && Center->FilterEditCloseUpApplyFilter()) ||
        Grid->STFilter()->InstantApply()) {
        Grid->ApplyFilter();
    }
}

// ---- values

void TPopupListboxItemKxData::GetDisplayText(TCustomListboxKx* ListBox, int Index, String& Text) {
    // Only the shown text is replaced. The list's item stays empty, and the filter expression is
    // built from the items, not from this text.
    ListBox->DefaultItemText(Index, Text);
    if (Text.empty()) {
        Text = u"(Пустые)";
    }
}

void TPopupListboxItemKxData::DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) {
    TColumnKx* Column = ListColumn(ListBox);
    if (Column == nullptr) {
        ListBox->DefaultDrawItem(Index, ARect, State);
        return;
    }
    TSTColumnFilterKx* F = Column->STFilter();
    const std::vector<bool>& Ticks = F->ListValuesCheckingState();
    // A row beyond the end of the ticks is drawn unticked instead of being read out of range.
    const bool Ticked = Index >= 0 && Index < static_cast<int>(Ticks.size()) && Ticks[Index];
    const int Down = F->PopupListboxDownIndex();
    const int Hover = F->PopupListboxDragHoverIndex();
    // A press on row 5 dragged up to row 2 marks rows 2 to 5; min and max make the direction
    // irrelevant. Down is -1 while no row is pressed, and then no row is marked.
    const bool InDrag = Down >= 0 && Index >= std::min(Down, Hover) && Index <= std::max(Down, Hover);
    TRect BoxRect;
    const TRect TextRect = ClearCheckBoxColumn(ListBox, ARect, BoxRect);
    TCanvas& C = *ListBox->Canvas();
    // ClearCheckBoxColumn has just painted the box column in the list's colour, so the highlight
    // is laid over it to run across the whole row, matching the gdSelected text below.
    if (InDrag) {
        C.Brush()->SetColor(clHighlight);
        C.FillRect(BoxRect);
    }
    TPoint Cursor;
    const bool Hot =
        GetCapture() == 0 && GetCursorPos(Cursor) && ListBox->ItemAtPos(ListBox->ScreenToClient(Cursor)) == Index;
    PaintCheckBox(&C, AlignCheckBoxRect(BoxRect, 2, 1), Ticked ? cbChecked : cbUnchecked, true, false, InDrag, Hot);
    ListBox->DefaultDrawItem(Index, TextRect, InDrag ? State | TGridDrawState{gdSelected} : State);
}

void TPopupListboxItemKxData::ItemMouseDown(TCustomListboxKx* ListBox, int Index, TMouseButton Button,
                                            TShiftState Shift, const TPoint& P) {
    TColumnKx* Column = ListColumn(ListBox);
    // The second press of a double click is not recorded, so no row counts as pressed and
    // DecideCloseOnClick leaves the ticks alone at its release.
    if (Column == nullptr || Button != mbLeft || Shift.Contains(ssDouble)) {
        return;
    }
    // Both ends of the range start on the pressed row; a release without movement is therefore a
    // click on one row.
    Column->STFilter()->SetPopupListboxDownIndex(Index);
    Column->STFilter()->SetPopupListboxDragHoverIndex(Index);
    ListBox->InvalidateIndex(Index);
}

void TPopupListboxItemKxData::ItemMouseMove(TCustomListboxKx* ListBox, int Index, TShiftState Shift, const TPoint& P) {
    TColumnKx* Column = ListColumn(ListBox);
    if (Column == nullptr || Column->STFilter()->PopupListboxDownIndex() < 0 ||
        Column->STFilter()->PopupListboxDragHoverIndex() == Index) {
        return;
    }
    Column->STFilter()->SetPopupListboxDragHoverIndex(Index);
    // A fast move can skip several rows, and turning back shrinks the range, so more rows than the
    // old and the new one may need repainting.
    ListBox->Invalidate();
}

void TPopupListboxItemKxData::DecideCloseOnClick(TCustomListboxKx* ListBox, int Index, TMouseButton Button,
                                                 TShiftState Shift, const TPoint& P, bool& IsCloseListbox) {
    // Set before the early returns, so the list stays open on each path.
    IsCloseListbox = false;
    TColumnKx* Column = ListColumn(ListBox);
    if (Column == nullptr) {
        return;
    }
    TSTColumnFilterKx* F = Column->STFilter();
    const int Down = F->PopupListboxDownIndex();
    // The press ends however the method is left, also when building the expression throws;
    // otherwise later mouse moves would go on dragging.
    TScopeExit Release([F, ListBox, Index] {
        F->SetPopupListboxDownIndex(-1);
        ListBox->InvalidateIndex(Index);
    });
    if (Down < 0) {
        return;
    }
    if (Down == Index) {
        // A click keeps the other ticks: with rows 1 and 3 ticked, a click on row 5 leaves 1, 3
        // and 5. Execute reads this flag, so it has to be set first.
        F->SetEnterNotClearData(true);
        Execute(ListBox, Index, P, Shift);
        if (Index >= 0 && Index < ListBox->Count()) {
            ListBox->SetItemIndex(Index);
        }
        return;
    }
    std::vector<bool>& Ticks = F->ListValuesCheckingState();
    const int Hover = F->PopupListboxDragHoverIndex();
    if (Down >= static_cast<int>(Ticks.size())) {
        return;
    }
    // The pressed row decides for the whole range. Pressing unticked row 4 and dragging to row 2
    // ticks rows 2, 3 and 4, even if row 3 was ticked before.
    const bool NewTick = !Ticks[Down];
    for (int I = std::min(Down, Hover); I <= std::max(Down, Hover) && I < static_cast<int>(Ticks.size()); ++I) {
        Ticks[I] = NewTick;
    }
    InFilterListBoxDo(F, [&] { F->SetExpressionFromCheckedItems(ListBox->Items(), Ticks); });
    ListBox->Invalidate();
}

void TPopupListboxItemKxData::Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos,
                                      TShiftState Shift) {
    TColumnKx* Column = ListColumn(Sender);
    if (Column == nullptr) {
        return;
    }
    TSTColumnFilterKx* F = Column->STFilter();
    std::vector<bool>& Ticks = F->ListValuesCheckingState();
    // The grid's PrepareFilterListItems sizes the ticks to one per row; an index outside them is
    // ignored.
    if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Ticks.size())) {
        return;
    }
    InFilterListBoxDo(F, [&] {
        // With rows 1 and 3 ticked, executing row 3 without the flag clears both and then turns 3
        // on, so 3 stays alone. With the flag, 3 goes off and 1 remains.
        if (!F->EnterNotClearData()) {
            std::fill(Ticks.begin(), Ticks.end(), false);
        }
        Ticks[ItemIndex] = !Ticks[ItemIndex];
        F->SetExpressionFromCheckedItems(Sender->Items(), Ticks);
    });
    Sender->InvalidateIndex(ItemIndex);
}

} // namespace kx
