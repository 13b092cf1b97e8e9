// PopupDataGridKx.cpp: see the header.
#include "gridservices/PopupDataGridKx.h"

#include "axisgrid/AxisGridTypesKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/SpecRowKx.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

constexpr TColor PopupHighlightColor = TColor(0x0096FFFF);

// The corner the grip moves to on a notice; the corners a notice does not name stay.
TSizeGripPosition PopupGridGripCorner(TSizeGripPosition Grip, TSizeGripChangePosition Change) {
    // Left and right notices swap only the horizontal half of the corner, top and bottom notices
    // only the vertical half. A grip at sgpBottomRight that gets sgcpToLeft and then sgcpToTop
    // goes to sgpBottomLeft and then sgpTopLeft; repeating either notice changes nothing.
    switch (Change) {
    case sgcpToLeft:
        return Grip == sgpTopRight ? sgpTopLeft : Grip == sgpBottomRight ? sgpBottomLeft : Grip;
    case sgcpToRight:
        return Grip == sgpTopLeft ? sgpTopRight : Grip == sgpBottomLeft ? sgpBottomRight : Grip;
    case sgcpToTop:
        return Grip == sgpBottomRight ? sgpTopRight : Grip == sgpBottomLeft ? sgpTopLeft : Grip;
    case sgcpToBottom:
        return Grip == sgpTopRight ? sgpBottomRight : Grip == sgpTopLeft ? sgpBottomLeft : Grip;
    }
    return Grip;
}

} // namespace

const TClassRef& TPopupDataGridKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPopupDataGridKx>(u"TPopupDataGridKx", &TDBLookupGridKx::StaticClass());
    return Ref;
}

void TPopupDataGridKx::Create(TComponent* AOwner) {
    TDBLookupGridKx::Create(AOwner);
    FPopup = true;
    FHighlightTextParams.reset(New<TGridHighlightTextParamsKx>());
    SetShowHint(true);
    TDBLookupGridKx::SetSizeGripAlwaysShow(true);
    // Shown by its owner through Visible, as a window of its own over the desktop.
    SetVisible(false);
    // The grid has no parent control, so the application's window stands in as the parent for
    // making the handle; CreateParams then turns the result into a parentless pop-up.
    SetParentWindow(Application()->Handle());
}

void TPopupDataGridKx::CreateParams(TCreateParams& Params) {
    TDBLookupGridKx::CreateParams(Params);
    // WS_CHILD and WS_POPUP exclude each other, so the child bit is cleared before the pop-up bit
    // is set.
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_CLIPCHILDREN;
    if (!Ctl3D()) {
        Params.Style |= WS_BORDER;
    }
    // Assigned, not or-ed: extended styles set by the base class are dropped. WS_EX_NOACTIVATE
    // keeps a click from activating the list, and WS_EX_TOOLWINDOW keeps it off the taskbar.
    Params.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    Params.WindowClassStyle = CS_SAVEBITS | CS_HREDRAW;
    Params.WndParent = 0;
}

void TPopupDataGridKx::CreateWnd() {
    TDBLookupGridKx::CreateWnd();
    SetRowCount(TDBLookupGridKx::RowCount());
}

void TPopupDataGridKx::WMMouseActivate(TMessage& Message) {
    // The press is still delivered as a mouse message, but the window that was active stays so.
    Message.Result = MA_NOACTIVATE;
}

void TPopupDataGridKx::Dispatch(TMessage& Message) {
    // The notice is consumed here; the low byte of WParam carries the direction.
    if (Message.Msg == WM_SIZEGRIPCHANGEPOSITION_KX) {
        MoveSizeGrip(static_cast<TSizeGripChangePosition>(Message.WParam & 0xFF));
        return;
    }
    TDBLookupGridKx::Dispatch(Message);
}

void TPopupDataGridKx::MoveSizeGrip(TSizeGripChangePosition Change) {
    // Dispatch can pass anything from 0 to 255, so values above the last handled direction are
    // dropped and the grip stays put.
    if (static_cast<int>(Change) > static_cast<int>(sgcpToBottom)) {
        return;
    }
    ChangeSizeGripPosition(PopupGridGripCorner(SizeGripPostion(), Change));
}

void TPopupDataGridKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The minimum size is not enforced while properties are being read or the grid is being
    // destroyed. Otherwise the width is at least two scroll bars, and the height fits the frame,
    // one data row and a visible special row: with a frame of 4 and rows of 18 each, at least 40.
    if (!ComponentState().Contains(csReading) && !ComponentState().Contains(csDestroying)) {
        AWidth = std::max(AWidth, 2 * GetSystemMetrics(SM_CXVSCROLL));
        const int Spec = SpecRow() != nullptr && SpecRow()->Visible() ? GetSpecRowHeight() : 0;
        AHeight = std::max(AHeight, GetFrameHeight() + GetDataRowHeight() + Spec);
    }
    TDBLookupGridKx::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TPopupDataGridKx::WMSize(TMessage& Message) {
    TDBLookupGridKx::WMSize(Message);
    // Only a size the grid did not set for its row count is the operator's.
    if (!InternalHeightSetting()) {
        FSizeGripResized = true;
    }
    Invalidate();
}

// ---- the operator's changes

void TPopupDataGridKx::KeyDown(Word& Key, TShiftState Shift) {
    // KeyValueChanged runs inside the base call and reads this flag to tell the operator's change
    // from one made by code. The scope exit clears it even if the base call throws.
    FUserKeyValueChanged = true;
    TScopeExit Done([this] { FUserKeyValueChanged = false; });
    TDBLookupGridKx::KeyDown(Key, Shift);
}

void TPopupDataGridKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FUserKeyValueChanged = true;
    TScopeExit Done([this] { FUserKeyValueChanged = false; });
    // Remembered until MouseUp, which reports a choice only for a press that could select a row. A
    // press on a tree node's button is not such a press, so it must not close the list.
    FKeySelection = true;
    if (IntMemTable() != nullptr && TreeNodeButtonClick(X, Y, true)) {
        FKeySelection = false;
    }
    TDBLookupGridKx::MouseDown(Button, Shift, X, Y);
}

void TPopupDataGridKx::MouseMove(TShiftState Shift, int X, int Y) {
    {
        // The flag has to cover SelectItemAt as well, since hot tracking changes the key too.
        FUserKeyValueChanged = true;
        TScopeExit Done([this] { FUserKeyValueChanged = false; });
        TDBLookupGridKx::MouseMove(Shift, X, Y);
        // Hot tracking: with no button held the selection follows the mouse.
        const bool Held = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
        if (!Held && !ReadOnly()) {
            SelectItemAt(X, Y);
        }
    }
}

void TPopupDataGridKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Read before the base call, which may end the current state. A release that finishes another
    // grid operation is thereby not taken for a choice.
    const TGridStateKx StateBefore = GridState();
    TDBLookupGridKx::MouseUp(Button, Shift, X, Y);
    if (StateBefore != gsNormalKx || !FKeySelection) {
        return;
    }
    FKeySelection = false;
    if (!OnMouseCloseUp) {
        return;
    }
    // A release outside the window reports false. One inside reports true only over the data or
    // special row; elsewhere, as on the titles, nothing is reported.
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) {
        OnMouseCloseUp(this, false);
        return;
    }
    const TRect Data = DataRect();
    const bool InData = X >= Data.Left && X < Data.Right && Y >= Data.Top && Y < Data.Bottom;
    // The special row is the band directly above the data: with Data.Top at 40 and a height of 18,
    // Y from 22 to 39.
    const bool OnSpec = SpecRow()->Visible() && Y < Data.Top && Y >= Data.Top - GetSpecRowHeight();
    if (InData || OnSpec) {
        OnMouseCloseUp(this, true);
    }
}

void TPopupDataGridKx::KeyValueChanged() {
    TDBLookupGridKx::KeyValueChanged();
    if (OnUserKeyValueChange && FUserKeyValueChanged) {
        OnUserKeyValueChange(this);
    }
}

// ---- what the cell editor uses

void TPopupDataGridKx::SetListBinding(TDataSource* Source, const String& KeyFieldNames, const String& ListFieldNames,
                                      int ListFieldIndex) {
    // This setter only stores the index, so it goes first and is in place when the later setters
    // run.
    SetListFieldIndex(ListFieldIndex);
    SetListSource(Source);
    SetKeyField(KeyFieldNames);
    SetListField(ListFieldNames);
}

// Fitted columns share the list's width, so no horizontal bar shows.
void TPopupDataGridKx::SetAutoFitColWidths(bool Value) {
    TDBLookupGridKx::SetAutoFitColWidths(Value);
    HorzScrollBar()->SetVisible(!Value);
    SetRowCount(TDBLookupGridKx::RowCount());
}

// The titles' height changes with their levels: the rows keep their count.
void TPopupDataGridKx::SetUseMultiTitle(bool Value) {
    TDBLookupGridKx::SetUseMultiTitle(Value);
    SetRowCount(TDBLookupGridKx::RowCount());
}

void TPopupDataGridKx::SetSortMarkerStyle(TSortMarkerStyleKx Value) {
    TitleParams()->SetSortMarkerStyle(Value);
}

// The host hears of the operator's move after the columns (and the special row's cells) follow.
void TPopupDataGridKx::HandleColMoved(int FromIndex, int ToIndex) {
    TDBLookupGridKx::HandleColMoved(FromIndex, ToIndex);
    if (FromIndex != ToIndex && FColumnMovedHandler) {
        FColumnMovedHandler(this);
    }
}

bool TPopupDataGridKx::SpecRowSelected() {
    return SpecRow()->Visible() && SpecRow()->Selected();
}

String TPopupDataGridKx::ListFieldName() {
    // An index outside the list is pulled to the nearest end: with three fields, -1 gives the
    // first and 5 the last. The max comes before the cast because a negative int would turn into a
    // huge unsigned value and pick the last field.
    TField* Field = ListFields().empty()
                        ? nullptr
                        : ListFields()[std::clamp<std::size_t>(static_cast<std::size_t>(std::max(0, ListFieldIndex())),
                                                               0, ListFields().size() - 1)];
    return Field != nullptr ? Field->FieldName() : String();
}

void TPopupDataGridKx::ResetHighlightSubstr(const String& Text) {
    // Withdrawn before being changed, so repeated calls do not register the same object twice and
    // an empty text leaves no highlight behind.
    RemoveHighlightTextParams(FHighlightTextParams.get());
    FHighlightTextParams->ColumnsList()->Clear();
    if (Text.empty()) {
        Invalidate();
        return;
    }
    FHighlightTextParams->SetCaseInsensitivity(true);
    FHighlightTextParams->SetText(Text);
    FHighlightTextParams->SetColor(PopupHighlightColor);
    // Only the first column is listed for highlighting, and a grid without columns has none to
    // add.
    if (Columns()->Count() > 0) {
        FHighlightTextParams->ColumnsList()->Add(Columns()->GetColumn(0));
    }
    AddHighlightTextParams(FHighlightTextParams.get());
}

// ---- the unit

void InitPopupDataGridKxUnit() {
    // The grid is made without an owner, so whoever calls the factory is responsible for freeing
    // it.
    SetPopupDataGridFactoryKx([]() -> TCustomDBAxisGridKx* { return New<TPopupDataGridKx>(nullptr); });
}

void DonePopupDataGridKxUnit() {
    SetPopupDataGridFactoryKx(nullptr);
}

} // namespace kx
