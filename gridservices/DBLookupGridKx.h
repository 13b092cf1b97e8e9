// DBLookupGridKx.h: TDBLookupGridKx, a data grid that shows the records of a list dataset and
// selects one of them by its key.
//
// The list dataset is the grid's own data source (ListSource); KeyField names the key fields,
// ListField the shown ones, KeyValue is the selected key. Bound to a field of another dataset
// (BoundDataSource, DataField) the grid reads the key from that field and writes the chosen key
// back; a lookup field gives the list, key and result fields itself (lookup mode). A special row
// (SpecRow) offers one value outside the list. The height is always a whole number of data rows
// (RowCount, 1..100). Typed characters passed to ProcessSearchKey find the list field's text
// (2000 ms between keys, 32 characters at most); the key row is drawn selected.
//
// Invariants: FListActive implies the grid's link is active and FKeyFields resolve; FLockPosition
// is set only while the grid itself selects a row, so that the key change it causes does not move
// the list again. FInternalListDataChanging counts the list moves the grid makes itself, so an
// owner can tell them from the operator's.
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "gridbase/ValueRoutinesKx.h"

namespace kx {

class TDBLookupGridKx;
class TDBLookupGridColumnKx;
class TSpecRowKx;

// A column's cell in the special row: its own text, colour and font once set, else the special
// row's (the text is the special row's cell at the column's index).
class TGridColumnSpecCellKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGridColumnSpecCellKx();
    ~TGridColumnSpecCellKx() override;
    void Create(TDBLookupGridColumnKx* AOwner);
    void Destroy() override;

    String Text() const;
    void SetText(const String& Value);
    TColor Color() const;
    void SetColor(TColor Value);
    // The own font once changed, else (refreshed on reading) a copy of the special row's.
    TFont* Font();
    void SetFont(const TFont* Value);
    bool TextAssigned() const { return FTextAssigned; }
    bool ColorAssigned() const { return FColorAssigned; }
    bool FontAssigned() const { return FFontAssigned; }
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;

private:
    TSpecRowKx* OwnerSpecRow() const;
    void FontChanged(TObject* Sender);
    void Changed();
    TFont* StoredFont() const { return FFont.get(); }

    TDBLookupGridColumnKx* FOwner = nullptr; // not owned
    TOwnedPtr<TFont> FFont;
    TColor FColor = clWindow;
    String FText;
    int FImageIndex = -1;
    bool FColorAssigned = false;
    bool FFontAssigned = false;
    bool FTextAssigned = false;
    bool FRefreshingFont = false; // the font is being refreshed from the special row's: no change
};

// The lookup grid's column: a data grid column with its cell in the special row.
class TDBLookupGridColumnKx : public TDBGridColumnKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBLookupGridColumnKx();
    ~TDBLookupGridColumnKx() override;
    void Create(TCollection* Collection) override;
    void Destroy() override;

    TGridColumnSpecCellKx* SpecCell() const { return FSpecCell.get(); }
    void SetSpecCell(const TGridColumnSpecCellKx* Value);
    // The owning lookup grid; nil outside one.
    TDBLookupGridKx* Grid() const;

private:
    TOwnedPtr<TGridColumnSpecCellKx> FSpecCell;
};

// The link to the edited field's dataset.
class TLookupGridDataLinkKx : public TDataLink {
public:
    explicit TLookupGridDataLinkKx(TDBLookupGridKx* Grid) : FDBLookupGrid(Grid) {}

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;

private:
    TDBLookupGridKx* FDBLookupGrid;
};

class TDBLookupGridKx : public TCustomDBGridKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    String KeyField() const { return FLookupMode ? String() : FKeyFieldName; }
    void SetKeyField(const String& Value);
    const String& ListField() const { return FListFieldName; }
    void SetListField(const String& Value);
    int ListFieldIndex() const { return FListFieldIndex; }
    void SetListFieldIndex(int Value) { FListFieldIndex = Value; }
    const std::vector<TField*>& ListFields() const { return FListFields; }
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* Value);
    bool ListActive() const { return FListActive; }
    const Variant& KeyValue() const { return FKeyValue; }
    void SetKeyValue(const Variant& Value);
    // The source and field the chosen key is written to (the edited record's).
    TDataSource* BoundDataSource() const;
    void SetBoundDataSource(TDataSource* Value);
    const String& DataField() const { return FDataFieldName; }
    void SetDataField(const String& Value);
    TField* Field() const { return FDataFields.empty() ? nullptr : FDataFields.front(); }
    bool LookupMode() const { return FLookupMode; }
    const String& SearchText() const { return FSearchText; }
    void SetSearchText(const String& Value) { FSearchText = Value; }
    const String& SelectedItem() const { return FSelectedItem; }
    TSpecRowKx* SpecRow() const { return FSpecRow.get(); }
    void SetSpecRow(const TSpecRowKx* Value);
    bool ShowTitles() const;
    void SetShowTitles(bool Value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    TDBLookupGridKxOptions LookupOptions() const { return FOptions; }
    void SetLookupOptions(TDBLookupGridKxOptions Value);
    bool KeyRowVisible() const { return FKeyRowVisible; }
    int RecordIndex() const { return FRecordIndex; }
    int ListRecordCount() const { return FRecordCount; }

    virtual bool CanSelectKey();
    virtual bool IsKeyValueAcceptable(const TFieldsArrKx& KeyFields, const Variant& Value) { return true; }
    virtual int GetFrameHeight();
    virtual int GetDataRowHeight();
    virtual int GetSpecRowHeight();
    int GetTitlesHeight();
    virtual void KeyValueChanged();
    virtual void UpdateListPosition();
    virtual void ProcessSearchKey(Char Key);
    virtual void SelectKeyValue(const Variant& Value);
    virtual void SpecRowChanged(TObject* Sender);
    virtual void UpdateDataFields();
    virtual void UpdateListFields();
    virtual void UpdateSelectedItem(bool Found);
    bool InternalListDataChanging() const { return FInternalListDataChanging > 0; }
    virtual bool LocateKey();
    // The data cells' area in client coordinates: below the titles (and a visible special row).
    TRect DataRect();
    int GetColumnsWidthToFit();
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void DataLinkRecordChanged(TField* Field);
    void SelectItemAt(int X, int Y);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    void HandleVertScrollCommand(TScrollCode Code, int Pos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void CreateWnd() override;
    TGridAxisBarsKx* NewAxisBars() override;
    void DataLinkActiveChanged(bool Active) override;
    void HandleDataSetChanged() override;
    void HandleDataSetScrolled(int Distance) override;
    bool HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState, TColor& AColor,
                                TFont* AFont) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AutoScrollWhileDragging(TObject* Sender) override;
    void CollectDataSetFields(TList* List) override;
    void MapBarFields() override;
    void HandleColMoved(int FromIndex, int ToIndex) override;
    // The special row takes the filter row's place, directly above the data rows.
    int FilterRowCount() const override;
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    bool IsCurrentRowSelected() override;
    void SyncKeyRow();
    void UpdateScrollBars() override;
    void HandleColWidthsChanged() override;
    // True while the grid sets its own height for its row count.
    bool InternalHeightSetting() const { return FInternalHeightSetting; }
    // Set by the pop-up subclass: a press does not try to take the focus.
    bool FPopup = false;

private:
    void CheckNotCircular();
    void CheckNotFixed();
    void SetLookupModeOn(bool Value);
    void SelectCurrentRecord();
    void SelectSpecRow();
    bool SpecRowShown() const;
    bool ListAtBeginning();
    bool MoveToKeyRecordOfBuffer();
    int SpecRowTop();
    void DragScrollStep();
    void PaintSpecRowCell(int ACol, const TRect& ARect);
    void RecalcRowCountFromHeight(int& AHeight);
    TDataSet* ListDataSet() const;
    Variant ListKeyValue() const;

    struct TListChanging;

    String FDataFieldName;
    TFieldsArrKx FDataFields;
    std::unique_ptr<TLookupGridDataLinkKx> FDataLink;
    bool FHasFocus = false;
    String FKeyFieldName;
    TFieldsArrKx FKeyFields;
    bool FKeyRowVisible = false;
    bool FKeySelected = false;
    Variant FKeyValue;
    bool FListActive = false;
    TField* FListField = nullptr;
    int FListFieldIndex = 0;
    String FListFieldName;
    std::vector<TField*> FListFields;
    bool FLockPosition = false;
    bool FLookupMode = false;
    TOwnedPtr<TDataSource> FLookupSource;
    String FMasterFieldNames;
    TFieldsArrKx FMasterFields;
    int FMousePos = 0;
    bool FTracking = false;
    TDBLookupGridKxOptions FOptions{dlgColLinesKx};
    int FRecordCount = 0;
    int FRecordIndex = 0;
    int FRowCount = 7;
    String FSearchText;
    String FSelectedItem;
    TOwnedPtr<TSpecRowKx> FSpecRow;
    int FInternalListDataChanging = 0;
    bool FInternalHeightSetting = false;
    bool FInternalWidthSetting = false;
    int FSpecRowHeight = 0;
    int FAppliedFrameHeight = 0; // the frame the height was last worked out with
};

} // namespace kx
