// DBRichEditKx.h: TCustomDBRichEditKx, the rich-text box that edits the formatted text (RTF) of a
// field of the current record, or its own text when bound to nothing, and TDBRichEditKx.
//
// A blob field holds the document as RTF (a blob that does not start with "{\rtf" shows as plain
// text); any other field shows its display text, or its edit text while the box has the focus,
// and takes the plain text back. Loaded: the editor shows the field's current data; an unloaded
// box (AutoDisplay off) shows "(" + the field's label + ")" until Enter or a double click.
// The editor is writable only while the link edits a loaded document (bound) or while the box is
// not ReadOnly (unbound); every editing key and message first asks the link to edit, and is
// dropped when it cannot. Edit buttons at the right edge open the rich-text window as a drop-down
// or as a dialog. The document survives a re-creation of the window.
// A document holding what the RTF reader does not keep (pictures, objects, fields, tables, notes,
// headers, footers) would lose it on the first edit, so such a box is read-only: every editing
// attempt is refused with a beep, the first after each load also with a notice, its drop-down
// and dialog editors open read-only, and RtfText gives back the document exactly as it came.
#pragma once

#include "editors/ControlLabelKx.h"
#include "editors/Forward.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "platform/ui/RichEdit.h"

namespace kx {

class TDataSource;
class TField;

class TCustomDBRichEditKx : public TCustomRichEdit, public IControlLabelOwnerKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBRichEditKx();
    ~TCustomDBRichEditKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    TControlLabelKx* ControlLabel() const { return FControlLabel; }
    TControlLabelLocationKx* ControlLabelLocation() const { return FControlLabelLocation.get(); }
    String DataField() const;
    void SetDataField(const String& Value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    TFieldDataLinkKx* DataLink() const { return FDataLink.get(); }
    TDynVarsKx* DynProps() const { return FDynProps.get(); }
    TEditButtonsKx* EditButtons() const { return FEditButtons.get(); }
    TEditButtonsBoxKx* ButtonsBox() const { return FButtonsBox; }
    TField* Field() const;
    bool MemoLoaded() const { return FMemoLoaded; }
    // The link's flag; the editor's own read-only state follows it (EditingChanged).
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    String RtfText() const;
    void SetRtfText(const String& Value);
    // The shown document holds content the box cannot keep; the box is read-only while it does.
    bool HoldsForeignContent() const { return !FForeignRtf.empty(); }
    // Whether a drop-down or dialog editor of the box opens read-only.
    bool DropDownDataReadOnly() const;
    bool DroppedDown() const { return FDroppedDown; }

    virtual TRect CalcEditButtonsRect();
    virtual TRect CalcEditTextRect();
    virtual void ShowButtonDropDownForm(TEditButtonKx* Button, TEditButtonControlKx* Control, bool UseDefaultForm,
                                        bool& Handled);
    virtual void CloseUp(bool Accept);
    virtual void DefaultDropDownForm(TCustomForm*& Form, bool& FreeFormOnClose);
    virtual void SetChangeNotify(bool On);
    virtual bool DataIndepended() const;
    virtual void LoadMemo();
    // Puts the link into editing without reloading an unchanged document; whether it edits.
    bool BeginFieldEdit();

    // --- IControlLabelOwnerKx ---
    String DefaultLabelCaption() override;
    int CalcTextHeight() override;
    void PlaceControlLabel() override;
    void ControlLabelLocationChanged() override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetName(const String& NewName) override;
    void SetParent(TWinControl* AParent) override;

    TEditControlCloseDropDownFormEventKx OnCloseDropDownForm;
    TEditControlShowDropDownFormEventKx OnOpenDropDownForm;

protected:
    virtual TEditButtonsKx* NewEditButtons();
    virtual void NewEditButtonControl(TEditButtonControlKx*& Control);
    virtual void EditButtonClicked(TObject* Sender);
    virtual void EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    virtual void ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // "RtfText": the unbound box's document in the form's stream.
    void DefineProperties(TFiler* Filer) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void DblClick() override;
    void WMCut(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void EMSetCharFormat(TMessage& Message) override;
    void EMSetParaFormat(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void WMSize(TMessage& Message) override;

private:
    friend void DefaultRichEditButtonAction(TCustomDBRichEditKx* Box, TEditButtonKx* Button,
                                            TEditButtonControlKx* Control, bool& Handled, bool IsMouseDown);
    void DataChanged(TObject* Sender);
    void EditingChanged(TObject* Sender);
    void UpdateFieldData(TObject* Sender);
    void EditButtonsChanged(TObject* Sender);
    void LayoutEditButtons();
    void SetEditRect();
    void SetFocused(bool Value);
    void SetUnloadedText(const String& Text, bool Loaded);
    void LoadDocument(const String& Text);
    void GetVarValue(Variant& Value);
    void SetVarValue(const Variant& Value);
    void DropDownFormClosed(TWinControl* EditControl, TEditButtonKx* Button, bool Accept, TCustomForm* DropDownForm,
                            TDynVarsKx* DynParams);
    void MouseWithoutChangeNotify(TMessage& Message);
    void RefuseForeignEdit();

    TOwnedPtr<TFieldDataLinkKx> FDataLink;
    bool FAutoDisplay = true;
    bool FFocused = false;
    bool FMemoLoaded = false;
    String FDataSave; // the blob's text while the link enters editing
    int FCreatingWnd = 0;
    TOwnedPtr<TDynVarsKx> FDynProps;
    TControlLabelKx* FControlLabel = nullptr; // made with no owner; cleared when the label is freed
    TOwnedPtr<TControlLabelLocationKx> FControlLabelLocation;
    TEditButtonsBoxKx* FButtonsBox = nullptr; // child window of the box
    bool FDroppedDown = false;
    TOwnedPtr<TEditButtonsKx> FEditButtons;
    String FInternalRtfText; // the document while the box has no window
    String FForeignRtf;      // the document as loaded while it holds content the box cannot keep
    bool FForeignNoticeShown = false;
    bool FNoClickCloseUp = false;
};

class TDBRichEditKx : public TCustomDBRichEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// The default action of the box's edit buttons; IsMouseDown: the press, else the click.
using TRichEditButtonActionProcKx = void (*)(TCustomDBRichEditKx* Box, TEditButtonKx* Button,
                                             TEditButtonControlKx* Control, bool& Handled, bool IsMouseDown);
extern TRichEditButtonActionProcKx DefaultRichEditButtonActionProcKx;
// Drop-down styles open the default rich window as a drop-down on the press; the ellipsis runs it
// as a dialog on the click.
void DefaultRichEditButtonAction(TCustomDBRichEditKx* Box, TEditButtonKx* Button, TEditButtonControlKx* Control,
                                 bool& Handled, bool IsMouseDown);

} // namespace kx
