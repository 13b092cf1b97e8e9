// DBCtrls.h: the plain data-aware controls, TDBEdit, TDBMemo and TDBCheckBox, and the field data
// link they share.
//
// A control shows one field of its data source's current record and follows the record. It is
// read-only unless the link is editing (so a browsing dataset refuses typing until the link's
// Edit, which typing calls, puts it into edit state through the source's AutoEdit). The control
// marks the link modified on each change; the link hands the text to the field when the dataset
// asks for pending edits (post, scroll) and when the control loses the focus. A refused write
// keeps the focus in the control with its text selected, so the user's text is not lost.
#pragma once

#include "platform/db/DataLink.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"

namespace kx {

class TDataSet;
class TField;

class TFieldDataLink : public TDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TField* Field() const { return FField; }
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    // The control the link serves; errors name it, and FocusControl focuses it.
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* Value) { FControl = Value; }
    bool Editing() const { return FEditing; }
    bool CanModify() const;
    // Puts the dataset into edit state when the field may be modified; the answer is Editing().
    bool Edit();
    void Modified() { FModified = true; }
    // Shows the field's value again, dropping what the control holds.
    void Reset() { RecordChanged(nullptr); }

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField*& Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void SetEditing(bool Value);
    void SetField(TField* Value);
    void UpdateField();

    TField* FField = nullptr; // belongs to the dataset; refreshed on every layout change
    String FFieldName;
    TComponent* FControl = nullptr;
    bool FEditing = false;
    bool FModified = false;
};

class TDBEdit : public TCustomEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBEdit();
    ~TDBEdit() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const String& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
    TField* Field() const { return FDataLink->Field(); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void WMCut(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMUndo(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

private:
    void DataChange(TObject* Sender);
    void EditingChange(TObject* Sender);
    void UpdateData(TObject* Sender);
    void SetFocused(bool Value);

    TOwnedPtr<TFieldDataLink> FDataLink;
    bool FFocused = false; // the control shows the editable text rather than the display text
};

class TDBMemo : public TCustomMemo {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBMemo();
    ~TDBMemo() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const String& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
    TField* Field() const { return FDataLink->Field(); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void CMExit(TMessage& Message) override;
    void WMCut(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMUndo(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

private:
    void DataChange(TObject* Sender);
    void EditingChange(TObject* Sender);
    void UpdateData(TObject* Sender);

    TOwnedPtr<TFieldDataLink> FDataLink;
};

// A check box over a boolean field, or over a text field whose value is one of ValueChecked or
// ValueUnchecked (each a ";"-separated list; the first item is what a write stores). A Null value,
// or one that matches neither, shows grayed.
class TDBCheckBox : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBCheckBox();
    ~TDBCheckBox() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    const String& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
    TField* Field() const { return FDataLink->Field(); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    const String& ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const String& Value);
    const String& ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const String& Value);

    TNotifyEvent OnChange;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void Click() override;
    void KeyPress(Char& Key) override;
    void CMExit(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override { Invalidate(); }
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override { Message.Result = DLGC_WANTCHARS; }
    virtual void Toggle();

private:
    void DataChange(TObject* Sender);
    void UpdateData(TObject* Sender);
    TCheckBoxState FieldState() const;

    TOwnedPtr<TFieldDataLink> FDataLink;
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    String FValueChecked = u"True";
    String FValueUnchecked = u"False";
};

// The field of that name in DataSet; raises EDatabaseError "Field '%s' not found", named after
// Control, when the dataset has none.
TField* GetFieldProperty(TDataSet* DataSet, TComponent* Control, const String& FieldName);
// Whether a data-aware control mirrors its alignment: only a right-to-left control, and only
// while the field leaves the alignment at its default (left), so a field's own right or centre
// alignment is kept.
bool DBUseRightToLeftAlignment(const TControl* Control, const TField* Field);
// Whether right-to-left display may mirror the field's alignment (it is the default, left).
bool FieldAlignmentMayMirror(const TField* Field);

} // namespace kx
