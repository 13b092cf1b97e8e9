// FieldDataLinkKx.h: TFieldDataLinkKx, the link between one data-aware edit control and one field,
// several fields (FieldName a ";"-separated list with MultiFields on, the value a Variant array),
// or nothing at all.
//
// Modes: data-independent while the link has neither a data source nor a field name; the control
// then keeps its value in DataIndependentValue, Null after creation and after every switch of the
// mode. Setting a data source or a field name makes the link bound.
// Editing: an independent link edits from Edit() until the next write request; a bound link
// follows the dataset's editing state and the fields' CanModify.
// Modified: set by Modified(), cleared by every record change, every change of the editing state
// and every write request.
// Invariant: Field() is Fields()[0] (nullptr when empty); the fields belong to their dataset and
// are refilled only by BindFields().
#pragma once

#include "editors/Forward.h"
#include "editors/NumberTextKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DataLink.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TFieldDataLinkKx : public TDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    void Destroy() override;

    // Independent, or the platform link is active and a field is bound.
    bool Active() const;
    bool CanModify() const;
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* Value) { FControl = Value; }
    bool DataIndepended() const { return FDataIndepended; }
    bool DataSetActive() const;
    void SetDataSource(TDataSource* Value);
    bool Editing() const { return FEditing; }
    TField* Field() const { return FFields.empty() ? nullptr : FFields.front(); }
    const TFieldsArrKx& Fields() const { return FFields; }
    int FieldsCount() const { return static_cast<int>(FFields.size()); }
    TField* GetFieldsField(int Index) const;
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    bool MultiFields() const { return FMultiFields; }
    void SetMultiFields(bool Value);
    bool IsModified() const { return FModified; }

    bool Edit();
    void Modified() { FModified = true; }
    // The control reloads its value from the data; what it held is dropped.
    void Reset() { RecordChanged(nullptr); }
    // Every way a box writes its field passes here, into the one routine (WriteFieldTextKx,
    // WriteFieldValueKx): a text or value the field would cut or change is refused with a beep and
    // a silent abort.
    void SetText(const String& Text);
    void SetValue(const Variant& Value);

    virtual bool IsDataIndepended() const;

    Variant DataIndependentValue = Null();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    virtual void BindFields();

    void ActiveChanged() override;
    void DataEvent(TDataEvent Event, NativeInt Info) override;
    void EditingChanged() override;
    void FocusControl(TField*& Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void UpdateDataIndependent();
    void UpdateRightToLeft();
    bool IsBoundField(const TField* Field) const;

    TFieldsArrKx FFields; // references into the dataset; emptied while its controls are disabled
    String FFieldName;
    TComponent* FControl = nullptr; // the owning control; names it in errors, focused on request
    bool FMultiFields = false;
    bool FDataIndepended = true;
    bool FEditing = false;
    bool FModified = false;
};

// The library's alternative decimal separator, "." without a library manager.
Char LibraryAltDecimalSeparator();
// A box's reading of a number text for Field, typed or pasted: the process's format settings and
// the library's alternative decimal separator, refusing a number the field cannot hold exactly.
TNumberReadingKx ReadBoxNumberText(const TField& Field, const String& Text);

} // namespace kx
