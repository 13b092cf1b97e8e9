// AxisBarKx.h: TAxisBarKx, one column (or row) of an axis grid bound to a field of the grid's
// dataset, TBaseColumnKx, the column base of the data grid, and their collections
// TGridAxisBarsKx and TBaseColumnsKx.
//
// Most visual settings are held twice: the bar's own value and a default taken from the grid,
// the grid's bar default values or the field. AssignedValues records which settings the bar
// holds; a read answers the own value only while its flag is set, so a bar follows later grid
// changes until it is given a value of its own.
// Stored bars are the user's or the form's; the grid makes unstored bars for the dataset's fields.
// The collection's State is derived, never kept: customized exactly when its first bar is stored.
// The bar owns everything it creates (title, buttons, lists, lookup binding, drop-down box, pop-up
// grid); it never owns its field, image list or pop-up menu.
#pragma once

#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridTypesKx.h"
#include "axisgrid/Forward.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Collection.h"
#include "platform/classes/List.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

#include <memory>
#include <vector>

namespace kx {

class TCustomForm;
class TDynVarsKx;
class TEditButtonsBoxKx;
class TField;
class TMRUListKx;
class TFont;
class TImageList;
class TPopupMenu;
class TSpecRowKx;
class TStringList;
class TStrings;

using TNotInListEventKx = TEvent<void(TObject* Sender, const String& NewText, bool& RecheckInList)>;
using TColCellUpdateDataEventKx =
    TEvent<void(TObject* Sender, String& Text, Variant& Value, bool& UseText, bool& Handled)>;
// Before a bar's drop-down form opens; the handler may put another form in its place.
using TDBAxisGridShowDropDownFormEventKx =
    TEvent<void(TCustomDBAxisGridKx* Grid, TAxisBarKx* Column, TEditButtonKx* Button, TCustomForm*& DropDownForm,
                TDynVarsKx* DynParams)>;
using TDBAxisGridCloseDropDownFormEventKx =
    TEvent<void(TCustomDBAxisGridKx* Grid, TAxisBarKx* Column, TEditButtonKx* Button, bool Accept,
                TCustomForm* DropDownForm, TDynVarsKx* DynParams)>;
using TAxisBarNotifyEventKx = TEvent<void(TCustomDBAxisGridKx* Grid, TAxisBarKx* AxisBar)>;

// What a text given a key pick list or a lookup cell names: one entry, none, or several entries
// that show it, none of them the record's.
enum class TListTextNamesKx { One, None, Several };

class TAxisBarKx : public TCollectionItem, public IEditButtonsOwnerKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TAxisBarKx();
    ~TAxisBarKx() override;
    using TCollectionItem::Create;
    void Create(TCollection* Collection) override;
    void Destroy() override;
    // From a bar: its field name, flagged settings and list settings (effective values of the
    // ones named in the class's docs become flagged here). Anything else raises the platform's
    // assign error.
    void Assign(const TPersistent* Source) override;

    TCustomDBAxisGridKx* Grid() const;
    // "Column_" + index + "_" + field name.
    String Name() const;
    TAxisBarKxValues AssignedValues() const { return FAssignedValues; }
    void SetAssignedValues(TAxisBarKxValues Value) { FAssignedValues = Value; }
    bool Stored() const { return FStored; }

    // ---- settings with defaults
    TColor Color() const;
    void SetColor(TColor Value);
    TFont* Font();
    void SetFont(const TFont* Value);
    TAlignment Alignment() const;
    virtual void SetAlignment(TAlignment Value);
    bool ReadOnly() const;
    virtual void SetReadOnly(bool Value);
    TImeMode ImeMode() const;
    virtual void SetImeMode(TImeMode Value);
    TImeName ImeName() const;
    virtual void SetImeName(const TImeName& Value);
    bool WordWrap() const;
    virtual void SetWordWrap(bool Value);
    String LookupDisplayFields() const;
    virtual void SetLookupDisplayFields(const String& Value);
    bool Checkboxes() const;
    void SetCheckboxes(bool Value);
    bool AlwaysShowEditButton() const;
    void SetAlwaysShowEditButton(bool Value);
    bool EndEllipsis() const;
    void SetEndEllipsis(bool Value);
    TTextLayout Layout() const;
    void SetLayout(TTextLayout Value);
    bool HighlightRequired() const;
    virtual void SetHighlightRequired(bool Value);
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode Value);
    bool AutoDropDown() const;
    void SetAutoDropDown(bool Value);
    bool DblClickNextVal() const;
    void SetDblClickNextVal(bool Value);
    bool ToolTips() const;
    void SetToolTips(bool Value);
    bool DropDownSizing() const;
    void SetDropDownSizing(bool Value);
    bool DropDownShowTitles() const;
    void SetDropDownShowTitles(bool Value);
    bool TextEditing() const;
    void SetTextEditing(bool Value);
    bool LimitTextToListValues() const;
    void SetLimitTextToListValues(bool Value);
    bool LimitTextToListValuesStored() const { return FLimitTextToListValuesStored; }
    void SetLimitTextToListValuesStored(bool Value);

    // ---- binding
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    // Binds lazily by name on the first read after the dataset opened.
    virtual TField* Field();
    virtual void SetField(TField* Value);
    virtual void BindField();
    // The field the bar holds now, without binding.
    TField* BoundField() const { return FField; }
    // Drops the field reference without a change notice (the field is being destroyed).
    void ForgetField() { FField = nullptr; }
    void SetIndex(int Value) override;

    // ---- lists and plain settings
    // Made empty on first read.
    TStrings* PickList();
    void SetPickList(TStrings* Value);
    TStrings* KeyList();
    void SetKeyList(TStrings* Value);
    bool HasPickList() const { return FPickList != nullptr && FPickListCount() > 0; }
    bool HasKeyList() const { return FKeyList != nullptr && FKeyListCount() > 0; }
    bool PickListMade() const { return FPickList != nullptr; }
    bool KeyListMade() const { return FKeyList != nullptr; }
    int NotInKeyListIndex() const { return FNotInKeyListIndex; }
    void SetNotInKeyListIndex(int Value);
    TImageList* ImageList() const { return FImageList; }
    void SetImageList(TImageList* Value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool ShowImageAndText() const { return FShowImageAndText; }
    void SetShowImageAndText(bool Value);
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int Value);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    const String& EditMask() const { return FEditMask; }
    void SetEditMask(const String& Value);
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value) { FIncrement = Value; }
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int Value) { FDropDownRows = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    bool CaseInsensitiveTextSearch() const { return FCaseInsensitiveTextSearch; }
    void SetCaseInsensitiveTextSearch(bool Value) { FCaseInsensitiveTextSearch = Value; }
    bool CellDataIsLink() const { return FCellDataIsLink; }
    void SetCellDataIsLink(bool Value) { FCellDataIsLink = Value; }
    TCellButtonStyleKx ButtonStyle() const;
    void SetButtonStyle(TCellButtonStyleKx Value);

    // ---- owned parts
    TAxisBarTitleKx* Title() const { return FTitle.get(); }
    void SetTitle(const TAxisBarTitleKx* Value);
    TDBLookupDataKx* LookupParams() const { return FLookupParams.get(); }
    void SetLookupParams(const TDBLookupDataKx* Value);
    TColumnDropDownBoxKx* DropDownBox() const { return FDropDownBox.get(); }
    void SetDropDownBox(const TColumnDropDownBoxKx* Value);
    TSpecRowKx* DropDownSpecRow() const { return FDropDownSpecRow.get(); }
    TAxisBarMainEditButtonKx* EditButton() const { return FEditButton.get(); }
    TAxisBarEditButtonsKx* EditButtons() const { return FEditButtons.get(); }
    void SetEditButtons(const TAxisBarEditButtonsKx* Value);
    TCellButtonsKx* CellButtons() const { return FCellButtons.get(); }
    TDynVarsKx* DynProps() const { return FDynProps.get(); }
    // Texts written while the cell editor shows are added when AutoAdd and Active are on; the cell
    // editor drops them down while typing.
    TMRUListKx* MRUList() const { return FMRUList.get(); }
    void SetMRUList(const TMRUListKx* Value);
    // The pop-up data grid of the drop-down list, made on first use by the installed factory
    // (nullptr while none is installed).
    TCustomDBAxisGridKx* DataList();
    TCustomDBAxisGridKx* DataListIfMade() const { return FDataList.get(); }
    // ---- the pop-up data grid's events (made on first use; empty and unset without it)
    TCheckTitleKxBtnEvent OnDropDownBoxCheckButton();
    void SetOnDropDownBoxCheckButton(const TCheckTitleKxBtnEvent& Value);
    TDrawColumnKxCellEvent OnDropDownBoxDrawColumnCell();
    void SetOnDropDownBoxDrawColumnCell(const TDrawColumnKxCellEvent& Value);
    TGetCellKxParamsEvent OnDropDownBoxGetCellParams();
    void SetOnDropDownBoxGetCellParams(const TGetCellKxParamsEvent& Value);
    TNotifyEvent OnDropDownBoxSortMarkingChanged();
    void SetOnDropDownBoxSortMarkingChanged(const TNotifyEvent& Value);
    TTitleKxClickEvent OnDropDownBoxTitleBtnClick();
    void SetOnDropDownBoxTitleBtnClick(const TTitleKxClickEvent& Value);
    TAxisColCellParamsKx* CheckModifyColCellParams() const { return FCheckModifyColCellParams.get(); }

    // ---- edit buttons in cells (AxisBarButtonsKx.cpp)
    virtual int EditButtonWidth(TEditButtonKx* Button);
    virtual int EditButtonsWidth();
    virtual int InplaceEditorButtonWidth();
    virtual int CalcEditorButtonHeight();
    // The data grid stores CalcEditorButtonHeight here.
    int InplaceEditorButtonHeight() const { return FInplaceEditorButtonHeight; }
    void SetInplaceEditorButtonHeight(int Value) { FInplaceEditorButtonHeight = Value; }
    virtual bool AlwaysShowEditButtonInCell(int ACol, int ARow) { return AlwaysShowEditButton(); }
    // The form a drop-down button shows when it names none: the process-wide default drop-down
    // editor's shared instance, kept open after closing; none for a picture bar.
    virtual void DefaultDropDownForm(TCustomForm*& DropDownForm, bool& FreeFormOnClose);
    // Gives the parent-defined default action to at most one button: the main one when it is
    // visible and the bar handles none of its clicks or presses, else the first further button
    // without handlers of its own.
    void UpdateEditButtonsDefaultActions();
    TButtonClickEventKx OnEditButtonClick;
    TButtonDownEventKx OnEditButtonDown;
    // Room the visible cell buttons placed left (right) of the data take from the cell editor.
    virtual int GetCellEditorLeftMargin();
    virtual int GetCellEditorRightMargin();
    int CellButtonsWidth(TEditButtonHorzPlacementKx Placement);
    // A further edit button of the bar, made without an edit control.
    virtual TAxisBarEditButtonKx* NewAxisBarEditButton();
    // Fire OnOpenDropDownForm and OnCloseDropDownForm; the close-up notice of a form opened from
    // a cell is posted by the button's call parameters.
    virtual void DoOpenDropDownForm(TEditButtonKx* Button, TCustomForm*& DropDownForm, TDynVarsKx* DynParams);
    virtual void DoCloseDropDownForm(TEditButtonKx* Button, bool Accept, TCustomForm* DropDownForm,
                                     TDynVarsKx* DynParams);
    // The main button's drop-down form treats the data as read-only when the bar cannot change it.
    virtual void CheckDataIsReadOnly(TObject* Sender, bool& ReadOnly);
    TDBAxisGridShowDropDownFormEventKx OnOpenDropDownForm;
    TDBAxisGridCloseDropDownFormEventKx OnCloseDropDownForm;

    // ---- the grid's edit-buttons box in the current cell (CellEditButtonsBoxKx.cpp)
    // A picture column without text editing shows its buttons in the box.
    virtual bool UsesCellEditButtonsBox();
    virtual void AdjustEditButtonsBoxRect(TRect& ARect) {}
    // Hooks the box's events, lays the buttons out at the right end of ARect and refreshes them.
    virtual void AttachEditButtonsBox(TEditButtonsBoxKx* Box, const TRect& ARect);
    virtual void LayOutEditButtonsBox(TEditButtonsBoxKx* Box, const TRect& ARect);
    virtual void RefreshEditButtonsBox(TEditButtonsBoxKx* Box, const TRect& ARect);
    virtual void EditButtonsBoxClick(TObject* Sender);
    virtual void EditButtonsBoxDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    virtual void EditButtonsBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {}
    virtual void EditButtonsBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {}

    // ---- values of the current record (AxisBarKxValues.cpp)
    virtual TAxisBarKxType GetBarType();
    virtual String DisplayText();
    // True when DisplayText is the field's own DisplayText for every record: the bar has a field and
    // no lookup, key list, key image list, memo text or display format of its own. Decided from the
    // bar's settings alone, so a walk over many records asks once.
    bool DisplaysFieldText();
    virtual String EditText();
    virtual Variant EditValue();
    virtual String GetTextValue(bool IsDisplayText) { return IsDisplayText ? DisplayText() : EditText(); }
    // The field's value (Null without a field); PutBarValue writes a value as its text.
    virtual void BarValue(Variant& Value);
    virtual void PutBarValue(const Variant& Value);
    // The height a row needs for this bar; the base asks for none.
    virtual int CalcRowHeight() { return 0; }
    // Pixels between a data cell's left edge and its text.
    virtual int GetDataCellHorzOffset() { return 3; }
    // A click on a cell whose data looks like a link.
    virtual void DoCellDataLinkClick();
    TAxisBarNotifyEventKx OnCellDataLinkClick;
    // The start text of the cell editor; also sets the grid's edit text and edit key.
    String LookupEditText();
    String EffectiveEditMask();
    bool CanEditAcceptKey(Char Key);
    String GetAcceptableEditText(const String& InputEditText);
    // A pasted text as the cell takes it, into Text; false when the field would have to drop a
    // character that counts, so that a paste never becomes another value without a word. A number
    // field takes the number the text means (ReadFieldNumberText: none its double cannot hold), in
    // the locale's notation, and reads either "," or "." as its decimal separator, as typing does.
    bool GetPastedEditText(const String& Pasted, String& Text);
    // Whether the cell's value may hold line breaks: a memo the grid shows as its text. Pasted there,
    // a text's lines are the value's.
    bool HoldsLineBreaks();
    // A clipboard text as a paste gives it to the cell, its editor's or the bar's own: a memo, or a
    // cell that Wraps, keeps the lines; any other cell takes them as one line (PasteTextKx.h).
    String PastedCellText(const String& Clip, bool Wraps);
    // Whether the cell may be changed; with TryEdit the dataset is put into edit state. A bar
    // outside a grid answers without the grid's veto. A blob the grid shows no text of has no editor
    // and so cannot be changed in the cell; with Written, whether a value may be written to its field
    // all the same (a paste or an import of the value the blob held).
    bool CanModify(bool TryEdit, bool Written = false);
    bool CellTextEditable();
    bool CanEditCell();
    // The one value writer: OnUpdateData may take it over; else the lookup key fields or the
    // field get the value. A text Typed into a number cell is read as a pasted one is; one the
    // field cannot hold beeps and aborts, the text left in the cell.
    void StoreCellValue(const String& Text, const Variant& Value, bool UseText, bool Typed = false);
    void SetValueAsText(const String& Text);
    void SetValueAsVariant(const Variant& Value);
    // Only 1.0 means "next" on lists and lookups; numbers add Step. Refused steps do nothing.
    void StepCellValue(long double Step);
    TCheckBoxState CheckboxState();
    void SetCheckboxState(TCheckBoxState Value);
    // Whether the box can show a checked or unchecked state: a Boolean or number field, or a key
    // list to give the states' texts. A box that can show only grey takes no tick.
    bool CheckboxShowsStates();
    virtual int GetImageIndex();
    void FillColCellParams(TAxisColCellParamsKx* Params);
    virtual void GetColCellParams(bool EditMode, TAxisColCellParamsKx* Params);
    virtual bool GetCellDataIsLink();
    virtual bool GetCellImageIsLink();
    // Index of Text in the pick list: case-sensitive first, then ignoring case when
    // CaseInsensitiveTextSearch; PartialKey compares only Text's length. -1 when absent.
    int LocatePickList(const String& Text, bool PartialKey = false);
    // The key of the entry of a key pick list or a lookup that Text names, into Key: the entry whose
    // shown text Text is (case-sensitive first, then ignoring case when CaseInsensitiveTextSearch). A
    // text that only begins an entry's text names none, and so does a key's own text. A text several
    // entries show names the one whose key the record holds, else none of them (Several). For a text
    // no entry shows OnNotInList is asked, and the entry its handler added (RecheckInList) is taken.
    // Key is untouched unless One is answered. The one routine that turns a list cell's text into its
    // key, however the text came.
    TListTextNamesKx FindListKey(const String& Text, Variant& Key);
    // FindListKey without asking OnNotInList: what a text names now, nothing added to the list.
    TListTextNamesKx LocateListKey(const String& Text, Variant& Key);
    // Whether the cell stores the key of the list entry its text names (a lookup, a key pick list)
    // rather than the text.
    bool StoresListKeys();
    // A text given a list cell whole (pasted, handed back by a dialog): the key of the entry it names
    // is stored, found before the record enters its edit; an empty text clears, any other beeps.
    void PasteListText(const String& Text);
    // The drop-down list's dataset: the drop-down box's list source, else the lookup binding's.
    TDataSet* ColumnLookupListDataSet();
    virtual String GetDropDownBoxListField();
    virtual void DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, TLSAutoFilterTypeKx Operation,
                                            const String& FilterText);
    void DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, TLSAutoFilterTypeKx Operation,
                                           const String& FilterText);
    // Whether text wraps in a row of RowHeight: WordWrap is on and the row is taller than one line
    // of the bar's font with the grid's interlinear space.
    virtual bool CurLineWordWrap(int RowHeight);
    // The platform has no system locale to test, so these follow BiDiMode alone, as its controls do.
    virtual bool UseRightToLeftAlignment();
    virtual bool UseRightToLeftReading();
    virtual bool UseRightToLeftScrollBar();
    // The grid's height of Row; 0 outside a grid.
    int GetCellHeight(int Row) const;
    // ---- clipboard and pop-up menus (AxisBarKxClipboard.cpp); a picture bar copies its picture
    virtual void CopyValueToClipboard();
    virtual void CutValueToClipboard();
    virtual void PasteValueFromClipboard();
    // Whether the cell takes what the clipboard holds: a picture bar a bitmap, any other cell that
    // may be changed a text. The menu offers Paste only then.
    bool TakesClipboardContent();
    virtual void ClearValue();
    // A picture bar loads a picture file chosen in an open dialog titled "Load Picture".
    virtual void LoadFromFileDialog();
    virtual void SaveToFileDialog() {}
    virtual TPopupMenu* GetPopupMenu();
    virtual TPopupMenu* GetSystemPopupMenu();
    virtual void FormSystemPopupMenu(TPopupMenu* APopupMenu);

    // Empty Format: the field's display text; numbers and dates formatted; else empty.
    static String FormatFieldText(TField* Field, const String& Format);
    // "Y; Yes; 1" matches "y", "yes" and "1"; an entry ending in ";" also matches "".
    static bool MatchesKeyListEntry(const String& Entry, const String& Text);

    // Copies the default font in, unless the bar holds its own (cvFont).
    void RefreshDefaultFont();
    virtual void RestoreDefaults();
    // The generated items of the bar's recently-used list: the field's values from the
    // dataset-features object registered for the dataset's class; nothing without one.
    virtual void FillMRUAutogenItems(TObject* Sender, TStrings* Items);
    virtual void FieldValueChanged(TField* Field) {}
    virtual bool IsNotStored() const { return !FStored; }
    virtual void NotifyChanged(bool AllItems);
    virtual TEditButtonDrawBackTimeKx EditButtonDrawBackTime();
    TEditButtonDrawBackTimeKx DefaultDrawBackTime() override { return EditButtonDrawBackTime(); }
    virtual void SetTextArea(const TRect& Value);

    // ---- defaults while a setting is not flagged
    virtual TAlignment DefaultAlignment() const;
    virtual TColor DefaultColor() const;
    virtual TFont* DefaultFont();
    virtual bool DefaultReadOnly() const;
    virtual TImeMode DefaultImeMode() const;
    virtual TImeName DefaultImeName() const;

    // ---- stored tests of the published settings
    bool IsColorStored() const;
    bool IsFontStored() const { return FAssignedValues.Contains(cvFont); }
    bool IsAlignmentStored() const;
    bool IsReadOnlyStored() const;
    bool IsWordWrapStored() const { return FAssignedValues.Contains(cvWordWrap); }
    bool IsCheckboxesStored() const { return FAssignedValues.Contains(cvCheckboxes); }
    bool IsEndEllipsisStored() const;
    bool IsToolTipsStored() const;
    bool IsLayoutStored() const;
    bool IsTextEditingStored() const;
    bool IsPickListStored() const { return FPickList != nullptr && FPickListCount() > 0; }
    bool IsKeyListStored() const { return FKeyList != nullptr && FKeyListCount() > 0; }

    TNotInListEventKx OnNotInList;
    TColCellUpdateDataEventKx OnUpdateData;

protected:
    virtual TAxisBarTitleKx* NewTitle();
    virtual TAxisBarMainEditButtonKx* NewMainEditButton();
    virtual TAxisBarEditButtonsKx* NewEditButtons();
    TEditButtonKx* EditButtonsBoxButtonOf(TObject* Sender);
    virtual TCellButtonsKx* NewCellButtons();
    virtual TDBLookupDataKx* NewLookupParams();
    virtual void FontChanged(TObject* Sender);
    virtual void NotifyGridBarChanged();
    virtual void DropDownSpecRowChanged(TObject* Sender);
    String GetDisplayName() const override;

private:
    friend class TGridAxisBarsKx;

    void CreateParts(TCollection* Collection);
    bool Flagged(TAxisBarKxValue Value) const { return FAssignedValues.Contains(Value); }
    TAxisBarDefValuesKx* DefValues() const;
    // The bool settings that store and flag, signalling only when Signal is set.
    void StoreFlagged(bool& Own, bool Value, TAxisBarKxValue Flag, bool CurrentValue, bool Signal);
    void SubPartChanged(TObject* Sender) { NotifyChanged(false); }
    // The grid shows a memo field's whole text rather than its display text.
    bool ShowsMemoText(TField* F) const;
    void RepaintGrid();
    void BindTo(TField* Value);
    int FPickListCount() const;
    int FKeyListCount() const;
    void WriteFieldValue(const String& Text, const Variant& Value, bool UseText, bool Typed);
    // The keys of the entries whose shown text Text is, in the list's order.
    std::vector<Variant> ListKeysShowing(const String& Text, bool IgnoreCase);
    // The key the record holds, compared as the list's keys are; Unassigned without one.
    Variant RecordListKey();

    TAxisBarKxValues FAssignedValues;
    TAlignment FAlignment = taLeftJustify;
    TBiDiMode FBiDiMode = bdLeftToRight;
    TCellButtonStyleKx FButtonStyle = cbsAuto;
    bool FCaseInsensitiveTextSearch = true;
    bool FCheckboxes = false;
    TColor FColor = clWindow;
    bool FDblClickNextVal = false;
    String FDisplayFormat;
    TOwnedPtr<TColumnDropDownBoxKx> FDropDownBox;
    int FDropDownRows = 7;
    bool FDropDownShowTitles = false;
    bool FDropDownSizing = false;
    TOwnedPtr<TSpecRowKx> FDropDownSpecRow;
    TOwnedPtr<TDynVarsKx> FDynProps;
    TOwnedPtr<TMRUListKx> FMRUList;
    TOwnedPtr<TAxisBarMainEditButtonKx> FEditButton;
    TOwnedPtr<TAxisBarEditButtonsKx> FEditButtons;
    TOwnedPtr<TCellButtonsKx> FCellButtons;
    String FEditMask;
    String FFieldName;
    TOwnedPtr<TFont> FFont;
    bool FHighlightRequired = false;
    TImageList* FImageList = nullptr; // not owned; free-notified through the grid
    double FIncrement = 1.0;
    int FInplaceEditorButtonHeight = 0;
    TImeMode FImeMode = imDontCare;
    TImeName FImeName;
    TOwnedPtr<TStringList> FKeyList; // made on first read
    TTextLayout FLayout = tlTop;
    bool FLimitTextToListValues = false;
    bool FLimitTextToListValuesStored = false;
    TOwnedPtr<TDBLookupDataKx> FLookupParams;
    int FNotInKeyListIndex = -1;
    TOwnedPtr<TStringList> FPickList; // made on first read
    TPopupMenu* FPopupMenu = nullptr; // not owned
    bool FReadonly = false;
    bool FShowImageAndText = false;
    bool FStored = true;
    int FTag = 0;
    bool FTextEditing = true;
    TOwnedPtr<TAxisBarTitleKx> FTitle;
    bool FToolTips = false;
    bool FVisible = true;
    bool FCellDataIsLink = false;
    bool FAlwaysShowEditButton = false;
    bool FAutoDropDown = false;
    TOwnedPtr<TAxisColCellParamsKx> FCheckModifyColCellParams; // only inside a grid
    TOwnedPtr<TCustomDBAxisGridKx> FDataList;                  // made on first use
    int FDropDownWidth = 0;
    bool FEndEllipsis = false;
    String FLookupDisplayFields;
    bool FWordWrap = false;
    TField* FField = nullptr;               // not owned; cleared by the grid when the field goes
    TOwnedPtr<TPopupMenu> FSystemPopupMenu; // made on first use
};

// The column base of the data grid: the width settings come from the data grid's column.
class TBaseColumnKx : public TAxisBarKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Raise the platform's abstract error until a descendant supplies them.
    virtual bool AutoFitColWidth() const;
    virtual int Width() const;
    virtual int MinWidth() const;
    virtual int MaxWidth() const;
    virtual void SetAutoFitColWidth(bool Value);
    virtual void SetMaxWidth(int Value);
    virtual void SetMinWidth(int Value);
    virtual void SetWidth(int Value);
};

class TGridAxisBarsKx : public TCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TCollection::Create;
    virtual void Create(TCustomDBAxisGridKx* AGrid, const TClassRef& ColumnClass);

    TCustomDBAxisGridKx* Grid() const { return FGrid; }
    TAxisBarKx* Add();
    // Raises the platform's list index error out of range.
    TAxisBarKx* GetAxisBar(int Index) const;
    TAxisBarKx* AddUnstored();
    TDBGridBarsState State() const;
    void SetState(TDBGridBarsState Value);
    void RebuildBars() { AddAllBars(true); }
    // One stored bar per dataset field (hidden ones too), in field order.
    void AddAllBars(bool ClearFirst);
    // Compares Name exactly.
    TAxisBarKx* FindBarByName(const String& ColumnName) const;
    bool CheckItemInList(const TObject* AxisBar) const;
    void Assign(const TPersistent* Source) override;
    // Reads a stored bar list in place of these bars. The list is read into Spare, an empty
    // collection of the same grid, and its bars move here only once the whole list was read, so a
    // refused list leaves these bars as they were; the grid hears only of the bars replaced.
    void ReadReplacing(TReader& Reader, TGridAxisBarsKx& Spare);
    TPersistent* GetOwner() const override;

    virtual bool KeepsOneBar() { return true; }
    virtual bool FollowsDataSetFields() { return State() == csDefault; }
    // Kind: 0 added, 1 removed, 2 moved.
    virtual void BarsListChanged(TAxisBarKx* Bar, int Kind) {}
    virtual void ActiveChanged();

protected:
    // A bar's change has no effect here; the data grid's columns relayout.
    void Update(TCollectionItem* Item) override {}
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
    TCustomDBAxisGridKx* FGrid = nullptr; // the owner; may be nullptr
};

class TBaseColumnsKx : public TGridAxisBarsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TBaseColumnKx* GetColumn(int Index) const { return static_cast<TBaseColumnKx*>(GetAxisBar(Index)); }
};

// A list of bars that does not own them (the grid's visible bars).
class TAxisBarsKxList : public TObjectList {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TAxisBarsKxList() : TObjectList(false) {}
    TAxisBarKx* GetAxisBar(int Index) const { return static_cast<TAxisBarKx*>(Items(Index)); }
};

} // namespace kx
