// PopupDataGridKx.h: TPopupDataGridKx, the lookup grid made into a drop-down list, and the unit
// that installs it as the axis grid's pop-up data grid.
//
// A top-level tool window that never takes the activation (WS_EX_NOACTIVATE, MA_NOACTIVATE): the
// cell editor keeps the focus while the operator clicks and types. A press on a row and its
// release inside the data cells close the drop-down with Accept true, a release outside the list
// with Accept false. Key changes made by the operator (keys, mouse) fire OnUserKeyValueChange;
// those set by the owner through SetKeyValue do not. The size grip stays in the corner facing away
// from the edit box: the placement routine's WM_SIZEGRIPCHANGEPOSITION_KX moves it.
#pragma once

#include "axisgrid/AxisGridInplaceEditKx.h"
#include "gridservices/DBLookupGridKx.h"

namespace kx {

using TCloseUpEventKx = TEvent<void(TObject* Sender, bool Accept)>;

class TPopupDataGridKx : public TDBLookupGridKx, public IPopupDataListKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    // Removes the grid's own highlight; a non-empty Text marks it, in any case, in the first column.
    void ResetHighlightSubstr(const String& Text);
    TGridHighlightTextParamsKx* HighlightTextParams() const { return FHighlightTextParams.get(); }
    bool Focused() const override { return true; }
    bool CanFocus() const override { return false; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // ---- IPopupDataListKx
    void SetListBinding(TDataSource* Source, const String& KeyFieldNames, const String& ListFieldNames,
                        int ListFieldIndex) override;
    Variant KeyValue() override { return TDBLookupGridKx::KeyValue(); }
    void SetKeyValue(const Variant& Value) override { TDBLookupGridKx::SetKeyValue(Value); }
    bool LocateKey() override { return TDBLookupGridKx::LocateKey(); }
    bool SpecRowSelected() override;
    String SelectedDisplayText() override { return SelectedItem(); }
    void SetRowCount(int Value) override { TDBLookupGridKx::SetRowCount(Value); }
    int RowCount() override { return TDBLookupGridKx::RowCount(); }
    void SetShowTitles(bool Value) override { TDBLookupGridKx::SetShowTitles(Value); }
    int FitColumnsWidth() override { return GetColumnsWidthToFit(); }
    bool SizeGripResized() override { return FSizeGripResized; }
    void SetSizeGripResized(bool Value) override { FSizeGripResized = Value; }
    void SetSizeGripAlwaysShow(bool Value) override { TDBLookupGridKx::SetSizeGripAlwaysShow(Value); }
    TRect DataRect() override { return TDBLookupGridKx::DataRect(); }
    String ListFieldName() override;
    void SetHighlightText(const String& Value) override { ResetHighlightSubstr(Value); }
    void SetMouseCloseUpHandler(const TCloseUpEventKx& Handler) override { OnMouseCloseUp = Handler; }
    void SetSpecRow(const TSpecRowKx* Value) override { TDBLookupGridKx::SetSpecRow(Value); }
    void SetAutoFitColWidths(bool Value) override;
    void SetUseMultiTitle(bool Value) override;
    TDBLookupGridKxOptions LookupOptions() override { return TDBLookupGridKx::LookupOptions(); }
    void SetLookupOptions(TDBLookupGridKxOptions Value) override { TDBLookupGridKx::SetLookupOptions(Value); }
    bool SortLocal() override { return TDBLookupGridKx::SortLocal(); }
    void SetSortLocal(bool Value) override { TDBLookupGridKx::SetSortLocal(Value); }
    void SetSortMarkerStyle(TSortMarkerStyleKx Value) override;
    void SetColumnMovedHandler(const TNotifyEvent& Handler) override { FColumnMovedHandler = Handler; }
    const TSpecRowKx* ListSpecRow() override { return SpecRow(); }
    TPopupDataListEventsKx ListEvents() override {
        return {&OnCheckButton, &OnDrawColumnCell, &OnGetCellParams, &OnSortMarkingChanged, &OnTitleBtnClick};
    }

    TCloseUpEventKx OnMouseCloseUp;
    TNotifyEvent OnUserKeyValueChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void WMMouseActivate(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyValueChanged() override;
    void HandleColMoved(int FromIndex, int ToIndex) override;

private:
    void MoveSizeGrip(TSizeGripChangePosition Change);

    TOwnedPtr<TGridHighlightTextParamsKx> FHighlightTextParams;
    TNotifyEvent FColumnMovedHandler; // the hosting cell editor's
    bool FSizeGripResized = false;
    bool FUserKeyValueChanged = false; // a key or mouse handler runs
    bool FKeySelection = false;        // the last press selected a row
};

// Installs TPopupDataGridKx as the axis grid's pop-up data grid, and removes it.
void InitPopupDataGridKxUnit();
void DonePopupDataGridKxUnit();

} // namespace kx
