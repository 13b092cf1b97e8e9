// DBEditKx.h: TCustomDBEditKx, the data-aware edit box every edit box of the library stands on, and
// TDBEditKx, its published form.
//
// The box shows one field of the current record through its TFieldDataLinkKx, or, bound to
// nothing, a value of its own kept in the link. It never posts: a write puts the dataset into edit
// state and stores the field; a failed write reloads the data's value (Reset) and raises again.
// Focused with a modifiable link the box shows the field's edit text, otherwise its display text.
// The window is a multi-line edit control (single-line for a password box), so the text rectangle
// can leave room for the buttons box and the image; while unfocused, a box whose alignment the
// window cannot draw paints its text itself (DBEditKxWindow.cpp).
// A host offering IInplaceEditHolderKx can take the box in place of a cell editor: it sees the
// box's messages and keys first and decides its read-only state.
// Owned parts are made in Create() in the order: data link, main edit button, edit buttons, edit
// image, MRU list, parameter bag, placeholder, buttons box, label, label location; they are freed
// in Destroy() in the order: edit image, main button, edit buttons, data link, canvas, MRU list,
// placeholder, buttons box, parameter bag, label, label location.
#pragma once

#include "editors/ControlLabelKx.h"
#include "editors/Forward.h"
#include "editors/InplaceEditKx.h"
#include "gridbase/Forward.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Mask.h"

#include <memory>

namespace kx {

class TControlCanvas;
class TCustomForm;
class TImageList;
class TField;
class TDataSource;

enum class TDBEditKxValue { evAlignmentKx, evEditMaskKx };
using TDBEditKxValues = TSet<TDBEditKxValue, 8>;
constexpr TDBEditKxValue evAlignmentKx = TDBEditKxValue::evAlignmentKx;
constexpr TDBEditKxValue evEditMaskKx = TDBEditKxValue::evEditMaskKx;

using TOnCheckDrawRequiredStateEventKx = TEvent<void(TObject* Sender, bool& DrawState)>;
using TGetFieldDataEventKx = TEvent<void(TObject* Sender, Variant& Value, bool& Handled)>;
using TUpdateDataEventKx = TEvent<void(TObject* Sender, bool& Handled)>;
using TGetImageIndexEventKx = TEvent<void(TObject* Sender, int& ImageIndex)>;
using TEditButtonClickEventKx = TEvent<void(TObject* Sender, bool& Handled)>;
using TEditButtonDownEventKx = TEvent<void(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)>;
using TEditControlOpenDropDownFormEventKx =
    TEvent<void(TWinControl* EditControl, TEditButtonKx* Button, TCustomForm*& DropDownForm, TDynVarsKx* DynParams)>;
using TEditControlClosedDropDownFormEventKx = TEvent<void(TWinControl* EditControl, TEditButtonKx* Button, bool Accept,
                                                          TCustomForm* DropDownForm, TDynVarsKx* DynParams)>;

// The private message an edit image sends its box when its settings change: recreate the window.
constexpr UINT WM_EDITIMAGECHANGEDKx = 0x0465;

class TCustomDBEditKx : public TCustomMaskEdit,
                        public IInplaceEditKx,
                        public IComboEditKx,
                        public IControlLabelOwnerKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBEditKx();
    ~TCustomDBEditKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // --- data ---
    TDataSource* DataSource() const;
    virtual void SetDataSource(TDataSource* Value);
    const String& DataField() const;
    virtual void SetDataField(const String& Value);
    TField* Field() const;
    TFieldDataLinkKx* DataLink() const { return FDataLink.get(); }
    bool DataIndependent() const;

    // Text written from code goes through the write path: a bound box writes its field at once.
    String Text() const { return TCustomMaskEdit::GetText(); }
    void SetText(const String& Value);
    Variant Value() const { return TextAsVariant(); }
    void SetValue(const Variant& Value) { WriteValue(Value); }
    // Empties the text through the write path.
    void Clear();
    bool IsEmpty() const { return Text().empty(); }
    // Writes the box's value into the data (or the link's own value).
    virtual void UpdateData();

    // --- behaviour ---
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment Value);
    void SetEditMask(const String& Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    void SetPasswordChar(Char Value);
    void SetAutoSize(bool Value) override;

    // --- look ---
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
    void SetAlwaysShowBorder(bool Value);
    bool BorderActive() const { return FBorderActive; }
    bool HighlightRequired() const { return FHighlightRequired; }
    void SetHighlightRequired(bool Value);
    bool Tooltips() const { return FTooltips; }
    void SetTooltips(bool Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    int ImageWidth() const { return FImageWidth; }
    int ButtonsWidth() const;
    TColor BackColor() const { return ActualBackColor(); }

    // --- owned parts ---
    TEditButtonKx* EditButton() const { return FEditButton.get(); }
    TEditButtonsKx* EditButtons() const { return FEditButtons.get(); }
    TEditImageKx* EditImage() const { return FEditImage.get(); }
    TMRUListKx* MRUList() const { return FMRUList.get(); }
    // The MRU list's drop-down, made on first use.
    TMRUListboxKx* MRUListBox() const { return FMRUListBox; }
    TImageList* Images() const;
    void SetImages(TImageList* Value);
    // Whether Item begins with the text typed so far (case by the MRU list), then the list's filter.
    virtual void FilterMRUItem(const String& Item, bool& Accept);
    // The MRU list's generated items: the field's values, from the features object registered for
    // its dataset's class while that dataset is active.
    virtual void FillMRUAutogenItems(TObject* Sender, TStrings* AutogenItems);
    TDynVarsKx* DynProps() const { return FDynProps.get(); }
    void SetDynProps(const TDynVarsKx* Value);
    TControlEmptyDataInfoKx* EmptyDataInfo() const { return FEmptyDataInfo.get(); }
    TEditButtonsBoxKx* ButtonsBox() const { return FButtonsBox; }
    TControlLabelKx* ControlLabel() const { return FControlLabel; }
    TControlLabelLocationKx* ControlLabelLocation() const { return FControlLabelLocation.get(); }
    // The main button when its default action is on and it is visible, else the first such button
    // of EditButtons; nullptr when none.
    TEditButtonKx* GetFirstDefaultActionEditButton() const;

    // --- drop-downs (the kinds open them) ---
    bool DroppedDown() const { return FDroppedDown; }
    TEditButtonKx* DroppedDownButton() const { return FDroppedDownButton; }
    // IComboEditKx: the base has no drop-down of its own.
    void CloseUp(bool Accept) override {}
    // Opens Button's drop-down form (its own, its class's, or with UseDefaultForm the default editor
    // window) next to the box; Handled when a form opened or a just-closed one must not reopen.
    void ExecuteEditButtonDropDownForm(TEditButtonKx* Button, TEditButtonControlKx* Control, bool UseDefaultForm,
                                       bool& Handled);
    // The shared instance of the default drop-down editor form class; nullptr without one.
    virtual TCustomForm* DefaultDropDownForm();
    TEditButtonControlKx* GetEditButtonControlByEditButton(TEditButtonKx* Button) const;
    // Whether the box's data may be changed from a drop-down (box, link and field agree).
    bool DropDownDataReadOnly() const;
    // The value a drop-down form's parameters read and write.
    virtual void GetVarValue(Variant& Value) { Value = TextAsVariant(); }
    virtual void SetVarValue(const Variant& Value) { WriteValue(Value); }

    // --- in place and focus ---
    bool InplaceMode() const { return FInplaceMode; }
    TWinControl* InplaceEditHolder() const { return FInplaceEditHolder; }
    bool Visible() const;
    void SetVisible(bool Value);
    void Hide();
    void Move(const TRect& Rect);
    void SetFocus() override;
    bool BoxFocused() const { return FFocused; }

    // The whole character of the character message being handled (a surrogate pair together);
    // empty outside that handling.
    const String& GetCompleteKeyPress() const { return FCompleteKeyPress; }
    // The rectangle the box paints its own text in while unfocused.
    TRect PaintedTextRect();
    // The text area of the window's client rectangle (less the buttons box and the image).
    virtual void CalcEditTextRect(TRect& Rect);
    // The top of the text line in the client area: 0 without a border, 1 with a single border
    // and Ctl3D, 2 with a single border without it.
    int TextTopOffset() const;
    // Whether the text does not fit the text area (the tool tip then shows it whole).
    bool TextDoesNotFit();
    virtual String FlattenLineBreaks(const String& Text) const;
    virtual void ResetFieldMaxLength();
    // Reloads the data's value (drops the typing) and selects all.
    void Reset() override;

    // --- the attached label ---
    void SetControlLabelLocation(const TControlLabelLocationKx* Value);
    void SetEmptyDataInfo(const TControlEmptyDataInfoKx* Value);
    String DefaultLabelCaption() override;
    void PlaceControlLabel() override;
    void ControlLabelLocationChanged() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetName(const String& NewName) override;
    void SetParent(TWinControl* AParent) override;

    // --- IInplaceEditKx ---
    TFont* GetInplaceFont() override { return Font(); }
    void SetInplaceEditHolder(TWinControl* Holder) override;
    void SetInplaceBorderStyle(TBorderStyle Value) override { SetBorderStyle(Value); }
    void SetInplaceFont(const TFont* Value) override { SetFont(Value); }
    void SetInplaceColor(TColor Value) override { SetColor(Value); }
    void SetInplaceOnKeyPress(const TKeyPressEvent& Handler) override { OnKeyPress = Handler; }
    void SetInplaceOnExit(const TNotifyEvent& Handler) override { OnExit = Handler; }

    TGetImageIndexEventKx OnGetImageIndex;
    TEditButtonClickEventKx OnButtonClick;
    TEditButtonDownEventKx OnButtonDown;
    TEditControlOpenDropDownFormEventKx OnOpenDropDownForm;
    TEditControlClosedDropDownFormEventKx OnCloseDropDownForm;
    TOnCheckDrawRequiredStateEventKx OnCheckDrawRequiredState;
    TGetFieldDataEventKx OnGetFieldData;
    TUpdateDataEventKx OnUpdateData;

protected:
    // True while OnUpdateData runs (the box is writing its own value).
    bool DataPosting() const { return FDataPosting; }
    // --- factories and virtual operations ---
    virtual bool LinkActiveAndEnabled() const;
    virtual TFieldDataLinkKx* NewDataLink();
    virtual TEditButtonKx* NewEditButton();
    virtual TEditButtonsKx* NewEditButtons();
    virtual TEditImageKx* NewEditImage();
    virtual TAlignment FieldAlignment() const;
    virtual String FieldEditMask() const;
    int CalcTextHeight() override;
    virtual String DisplayTextForPaintCopy() const;
    virtual TColor ActualBackColor() const;
    virtual TColor ActualFontColor() const;
    virtual Variant TextAsVariant() const;
    virtual bool AcceptsChar(Char Key) const;
    virtual void DataLinkActiveChanged();
    virtual void AdjustAutoHeight();
    virtual void LoadFieldValue();
    virtual void ReadOnlyChanged() { UpdateReadOnlyState(); }
    virtual void PutEditText(const String& Text);
    virtual void ApplyVariantValue(const Variant& Value);
    // Whether the box shows a text given it from code or a dialog as given (a mask drops what has
    // no place in it); a box that reads the text as a value says yes.
    virtual bool ShowsGivenText(const String& Given) const;
    // Whether the box's text of a value given it from code or a drop-down gives the value back: a
    // date or time shown and written as its text must read back as the same moment (no millisecond
    // the text omits, no negative time shown as a positive one); a box that keeps the value itself
    // says yes.
    virtual bool ShowsGivenValue(const Variant& Given) const;
    // Whether the masked box has a place for every character of its field's value.
    virtual bool ShowsFieldWhole() const;
    virtual void PushValueToLink();
    virtual void PaintRequiredState(TCanvas& Canvas);
    virtual void FocusedChanged(bool Value);
    virtual void WriteValue(const Variant& Value);
    virtual void UpdateReadOnlyState();
    virtual void UpdateFixedHeight();
    virtual void UpdateShowHint();
    virtual void UpdateImageIndex();
    virtual int DefaultImageIndex() const { return -1; }
    virtual void UserTextChanged();
    virtual TMRUListboxKx* NewMRUListBox();
    void MRUListDropDown(TObject* Sender);
    void MRUListCloseUp(TObject* Sender, bool Accept);
    void MRUListBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Routes the keys of an open MRU list; true when the message was consumed.
    bool MRUListWindowMessage(TMessage& Message);
    void PaintEditImage(TCanvas& Canvas);
    // Holds Control down while Button's drop-down is open; Clear releases it.
    virtual void SetDroppedDownState(TEditButtonKx* Button, TEditButtonControlKx* Control);
    virtual void ClearDroppedDownState();
    // Keeps the click that ends a press which dropped something down from closing it again.
    void SetNoClickCloseUp(bool Value) { FNoClickCloseUp = Value; }
    // --- edit buttons ---
    virtual void NewEditButtonControl(TEditButtonControlKx*& Control);
    virtual bool EditButtonUseful(TEditButtonKx* Button) const;
    void UpdateEditButtonsBox();
    void RefreshEditButtons();
    void EditButtonChanged(TObject* Sender);
    void EditButtonClicked(TObject* Sender);
    // Presses and clicks the first shown button with this short cut (the main button first) when
    // it is enabled;
    // false when none has it.
    bool PressButtonByShortCut(Word Key);
    // The first shown button with this short cut, the main button first; null when none has it.
    TEditButtonKx* EditButtonByShortCut(Word Key) const;
    void EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DefaultButtonClickAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled);
    virtual void DefaultButtonDownAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool TopButton,
                                         bool& AutoRepeat, bool& Handled);
    // Set while a press opened a drop-down, so the click that follows does not close it again.
    bool NoClickCloseUp() const { return FNoClickCloseUp; }

    // --- platform overrides ---
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    bool EditCanModify() override;
    bool HoldsValue(const String& Value) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void Change() override;

    // --- message handlers ---
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMCtl3DChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;
    void CMCancelMode(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void CMRecreateWnd(TMessage& Message) override;
    void CMSysColorChange(TMessage& Message) override;
    void CMParentShowHintChanged(TMessage& Message) override;
    void CNCommand(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMLButtonDown(TMessage& Message) override;
    void WMChar(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void CMWantSpecialKey(TMessage& Message) override;
    void WMCut(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMUndo(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;
    void WMSetCursor(TMessage& Message) override;

private:
    void DataChange(TObject* Sender);
    void EditingChange(TObject* Sender);
    void UpdateDataFromLink(TObject* Sender);
    void ActiveChange(TObject* Sender);
    // Bound boxes need a data source with a dataset to write; refuses before anything changes.
    void CheckCanWrite() const;
    void CheckShowsGiven(bool Shows);
    bool ClosedDropDownNoticeWaiting(TObject* Button) const;
    void OpenDropDownFormEvent(TWinControl* EditControl, TEditButtonKx* Button, TCustomForm*& DropDownForm,
                               TDynVarsKx* DynParams);
    void ParamsCloseDropDownForm(TWinControl* EditControl, TEditButtonKx* Button, bool Accept,
                                 TCustomForm* DropDownForm, TDynVarsKx* DynParams);
    void GetVarValueProc(Variant& Value) { GetVarValue(Value); }
    void SetVarValueProc(const Variant& Value) { SetVarValue(Value); }
    void CaretStep();
    void PasteFlattened(const String& Pasted);
    void UpdateTextRect();
    void UpdateBorderActive();
    void PaintFlatFrame();
    void PaintOwnText(TCanvas& Canvas);
    bool WantsFlatFrame() const;
    bool IsOverButtonsOrImage(const TPoint& Client) const;
    TRect ButtonsBoxRect() const;
    TRect ImageRect() const;
    int FontHeight(const TFont& AFont) const;
    void InplacePlace(const TRect& Rect, bool Redraw);
    bool InplaceWindowMessage(TMessage& Message);
    TControlCanvas& BoxCanvas();

    // Owned parts, in the order Destroy() frees them.
    TOwnedPtr<TEditImageKx> FEditImage;
    TOwnedPtr<TEditButtonKx> FEditButton;
    TOwnedPtr<TEditButtonsKx> FEditButtons;
    TOwnedPtr<TFieldDataLinkKx> FDataLink;
    TOwnedPtr<TControlCanvas> FCanvas; // made on first use
    TOwnedPtr<TMRUListKx> FMRUList;
    TMRUListboxKx* FMRUListBox = nullptr; // owned by the box as a component
    Word FMRUClosingChar = 0;             // Enter or Esc closed the list; its character follows
    TOwnedPtr<TControlEmptyDataInfoKx> FEmptyDataInfo;
    TEditButtonsBoxKx* FButtonsBox = nullptr; // owned by the box as a component child
    TOwnedPtr<TDynVarsKx> FDynProps;
    TControlLabelKx* FControlLabel = nullptr; // made with no owner; cleared when the label is freed
    TOwnedPtr<TControlLabelLocationKx> FControlLabelLocation;

    TDBEditKxValues FAssignedValues;
    TAlignment FAlignment = taLeftJustify; // meaningful with evAlignmentKx
    String FCompleteKeyPress;
    TDataSource* FInternalDataSourceRef = nullptr; // for removal notification
    TEditButtonKx* FDroppedDownButton = nullptr;
    TEditButtonControlKx* FDroppedDownButtonControl = nullptr;
    TWinControl* FInplaceEditHolder = nullptr;
    IInplaceEditHolderKx* FIntfInplaceEditHolder = nullptr;
    int FImageWidth = 0;
    bool FAlwaysShowBorder = false;
    bool FBorderActive = false;
    bool FDataPosting = false; // OnUpdateData runs
    bool FDroppedDown = false;
    bool FFlat = false;
    bool FFocused = false;
    bool FHighlightRequired = false;
    bool FInplaceMode = false;
    bool FMouseAboveControl = false;
    bool FNoClickCloseUp = false;
    bool FReadOnly = false;
    bool FShowHint = false;
    bool FTooltips = false;
    bool FUserTextChanged = false;
    bool FWindowFocused = false; // between WM_SETFOCUS and WM_KILLFOCUS
    bool FWantReturns = false;
    bool FWantTabs = false;
    bool FWordWrap = false;
};

class TDBEditKx : public TCustomDBEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
