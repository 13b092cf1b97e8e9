// DBGridKxFilterRowTitle.cpp: the filter buttons inside the title cells and the title filter form
// they open.
//
// The form lives above this library and comes from TitleFilterFormProc; without one the button
// does nothing. When the form closes the grid posts itself WM_USER (its own handle, the column):
// the press that closed the form is still on its way, and while that message waits a second
// drop-down for the same column is refused, so the click closes the form without reopening it.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/KxLibVCL.h"
#include "platform/classes/Strings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// HitTestTitleFilterButton returns this for a press on the button and 0 for all else, so it must
// stay different from 0.
constexpr int TitleFilterButtonHit = 8;

// The address serves as an identity tag. TitleFilterFormClosed posts it and
// DropDownTitleFilterForm builds it again to compare, so neither casts it back to a column that
// may be gone by then.
LPARAM TitleFilterColumnParam(const TColumnKx* Column) {
    return reinterpret_cast<LPARAM>(Column);
}

} // namespace

// ButtonRect is filled in whether or not P lies inside it, so a caller can use the rectangle even
// when the result is false.
bool TCustomDBGridKx::PointInTitleFilterButton(const TPoint& P, const TRect& CellRect, TRect& ButtonRect) {
    TRect R = CellRect;
    if (FOptionsKx.Contains(dghFixed3D)) {
        InflateRect(R, -1, -1);
    }
    // The button may take at most half of a narrow cell: with a button width of 17, a cell 20 wide
    // gets 10.
    const int Width = std::min(InTitleFilterButtonWidth(), R.Width() / 2);
    ButtonRect = UseRightToLeftAlignment() ? TRect{R.Left, R.Top, R.Left + Width, R.Bottom}
                                           : TRect{R.Right - Width, R.Top, R.Right, R.Bottom};
    const int Height = InplaceEditorButtonHeight();
    // In a cell taller than the button, the button is centred. With height 17 in a cell from 0 to
    // 40, Top moves down by 23 / 2 = 11 and Bottom becomes 28. A lower cell keeps its full height
    // as the button's height.
    if (Height < ButtonRect.Height()) {
        ButtonRect.Top += (ButtonRect.Height() - Height) / 2;
        ButtonRect.Bottom = ButtonRect.Top + Height;
    }
    return PtInRect(ButtonRect, P);
}

// Column tells whether the cell has a button at all, the result whether P is on it: Column can be
// set while the result is 0. CellRect and ButtonRect are written only when Column is set, so test
// it before reading them.
int TCustomDBGridKx::HitTestTitleFilterButton(const TGridCoord& Cell, const TPoint& P, TRect& ButtonRect,
                                              TColumnKx*& Column, TRect& CellRect) {
    Column = nullptr;
    const int DataCol = RawToDataColumn(Cell.X);
    if (!FOptions.Contains(dgTitles) || Cell.Y != 0 || DataCol < 0 || DataCol >= Columns()->Count() ||
        !FSTFilter->Visible() || FSTFilter->Location() != stflInTitleFilterKx) {
        return 0;
    }
    TColumnKx* Candidate = Columns()->GetColumn(DataCol);
    if (!Candidate->STFilter()->Visible()) {
        return 0;
    }
    Column = Candidate;
    // The class name is needed here because the parameter CellRect hides the method of the same
    // name.
    CellRect = TCustomGridKx::CellRect(Cell.X, Cell.Y);
    // Under multi-level titles only the column's own title, the bottom of the cell, has the button.
    if (IsUseMultiTitle()) {
        if (const TDBGridMultiTitleNodeKx* Leaf = MultiTitleLeaf(Candidate)) {
            // For a cell from 0 to 60 and a leaf 20 high, Top becomes 40. The max keeps a leaf
            // taller than the cell from pushing Top above it.
            CellRect.Top = std::max(CellRect.Top, CellRect.Bottom - Leaf->Height);
        }
    }
    return PointInTitleFilterButton(P, CellRect, ButtonRect) ? TitleFilterButtonHit : 0;
}

void TCustomDBGridKx::ShowTitleFilterDropDown(TColumnKx* Column) {
    if (FInTitleFilterListboxVisible) {
        CloseTitleFilterListbox(false);
    }
    const int RawCol = DataToRawColumn(Column->Index());
    const TRect R = CellRect(RawCol, 0);
    FTitleFilterGroupLevelIdx = -1;
    DropDownTitleFilterForm(Column, R);
    InvalidateVisibleRow(0);
}

// ARect is in the grid's client coordinates. The form opens without blocking, so this method
// returns while it is still up, and the work ends in TitleFilterFormClosed.
void TCustomDBGridKx::DropDownTitleFilterForm(TColumnKx* Column, const TRect& ARect) {
    TMsg Waiting;
    // PM_NOREMOVE leaves the message in the queue, so the refusal holds until the message loop
    // delivers it. Both parameters are compared, which lets a press on another column's button
    // through.
    if (HandleAllocated() && PeekMessage(Waiting, WindowHandle(), WM_USER, WM_USER, PM_NOREMOVE) &&
        Waiting.WParam == HandleToWParam(WindowHandle()) && Waiting.LParam == TitleFilterColumnParam(Column)) {
        return;
    }
    TCustomForm* Form = TitleFilterFormProc != nullptr ? TitleFilterFormProc() : nullptr;
    // The cast gives null for a null form too, so the one test below covers a missing provider, a
    // provider without a form and a form that lacks the interface.
    auto* DropDown = dynamic_cast<IDropDownFormKx*>(Form);
    if (DropDown == nullptr) {
        return;
    }
    const TPoint TopLeft = ClientToScreen(ARect.TopLeft());
    const TPoint BottomRight = ClientToScreen(ARect.BottomRight());
    const TRect ScreenRect{TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y};
    TSTColumnFilterKx* F = Column->STFilter();
    Form->SetBiDiMode(BiDiMode());
    // This interface is optional. A form without it still drops down, but gets no value list, and
    // accepting it changes no filter.
    if (auto* Filter = dynamic_cast<ITitleFilterFormKx*>(Form)) {
        Filter->SetColumn(Column);
        Filter->BaseList()->Clear();
        FillSTFilterListValues(F, Filter->BaseList());
        Filter->InitDataForBaseList();
        // The check marks are worked out from the column's present expression, so the list must
        // already hold its values.
        F->CheckListValuesFromExpression(Filter->BaseList(), Filter->ListValuesCheckingState());
    }
    // Both parameter objects are freed in TitleFilterFormClosed, not here.
    auto* DynParams = New<TDynVarsKx>(this);
    DynParams->CreateDynVar(u"Column", Variant())->SetAsRefObject(Column);
    auto* SysParams = New<TEditControlDropDownFormSysParams>();
    SysParams->FEditControl = this;
    SysParams->FEditButton = nullptr;
    SysParams->FEditButtonObj = Column;
    SysParams->FreeFormOnClose = false;
    DropDown->SetReadOnly(false);
    const TDropDownFormCallParamsKx* Params = F->DropDownFormParams();
    if (Params->SaveFormSize()) {
        // A size of 0 or less leaves the form's own size in place.
        if (Params->FormWidth() > 0) {
            Form->SetWidth(Params->FormWidth());
        }
        if (Params->FormHeight() > 0) {
            Form->SetHeight(Params->FormHeight());
        }
    }
    // This state must be complete before ExecuteNomodal, because TitleFilterFormClosed compares
    // the column and releases the form through it.
    FInTitleFilterListboxColumn = Column;
    FInTitleFilterListbox = Form;
    Form->FreeNotification(this);
    FInTitleFilterListboxVisible = true;
    DropDown->ExecuteNomodal(ScreenRect, nullptr, UseRightToLeftAlignment() ? daRight : daLeft, DynParams, SysParams,
                             TDropDownFormCallbackProcKx(this, &TCustomDBGridKx::TitleFilterFormClosed));
}

void TCustomDBGridKx::TitleFilterFormClosed(TCustomForm* Form, bool Accept, TDynVarsKx* DynParams,
                                            TDropDownFormSysParams* SysParams) {
    // The parameters may name a column freed while the form was open: only the column the grid
    // still knows counts, and it is compared, never followed.
    auto* EditParams = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams);
    TColumnKx* Column = FInTitleFilterListboxColumn;
    if (EditParams == nullptr || EditParams->FEditButtonObj != Column) {
        Column = nullptr;
    }
    if (Column != nullptr && HandleAllocated()) {
        PostMessage(WindowHandle(), WM_USER, HandleToWParam(WindowHandle()), TitleFilterColumnParam(Column));
    }
    // EditParams points to this same object, so its last use has to come before the Free.
    if (SysParams != nullptr) {
        SysParams->Free();
    }
    if (DynParams != nullptr) {
        DynParams->Free();
    }
    FInTitleFilterListboxVisible = false;
    FTitleFilterGroupLevelIdx = -1;
    if (FInTitleFilterListbox != nullptr) {
        FInTitleFilterListbox->RemoveFreeNotification(this);
        FInTitleFilterListbox = nullptr;
    }
    auto* Filter = dynamic_cast<ITitleFilterFormKx*>(Form);
    // A cancelled form, or one whose column was freed meanwhile, leaves the filter expression as
    // it was.
    if (Accept && Column != nullptr && Filter != nullptr) {
        Column->STFilter()->SetExpressionFromCheckedItems(Filter->BaseList(), Filter->ListValuesCheckingState());
        ApplyFilter();
    }
    Invalidate();
}

// Must run for a column about to go away. Clearing the pointer makes the comparison in
// TitleFilterFormClosed fail, so a form still open for the column closes without posting or
// filtering.
void TCustomDBGridKx::FilterRowColumnFreed(TColumnKx* Column) {
    if (FInTitleFilterListboxColumn == Column) {
        FInTitleFilterListboxColumn = nullptr;
        FInTitleFilterListboxVisible = false;
    }
    if (FFilterEdit != nullptr && FFilterEdit->Column() == Column) {
        FFilterEdit->SetColumn(nullptr);
    }
}

} // namespace kx
