// FieldDataLinkKx.cpp: see the header.
#include "editors/FieldDataLinkKx.h"

#include "editors/FieldTextKx.h"
#include "editors/NumberTextKx.h"
#include "gridbase/LibManagerKx.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

// Connects one edit control to the fields of a dataset, or to a value of its own when neither
// source nor name is set. Dataset notifications and property changes lead to BindFields(), which
// refills the field list and then refreshes the editing state and the control's display. Edits
// travel back when UpdateData() fires OnUpdateData, whose handler can write through SetText() or
// SetValue(). The editing and modified flags are shared by both modes.
const TClassRef& TFieldDataLinkKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TFieldDataLinkKx>(u"TFieldDataLinkKx", &TDataLink::StaticClass());
    return Ref;
}

void TFieldDataLinkKx::Create() {
    TDataLink::Create();
    FDataIndepended = true;
    DataIndependentValue = Null();
}

// The control is being torn down with its link: no notification may reach it any more.
void TFieldDataLinkKx::Destroy() {
    OnDataChange = nullptr;
    OnEditingChange = nullptr;
    OnUpdateData = nullptr;
    OnActiveChange = nullptr;
    TDataLink::Destroy();
}

bool TFieldDataLinkKx::Active() const {
    return FDataIndepended || (TDataLink::Active() && Field() != nullptr);
}

bool TFieldDataLinkKx::DataSetActive() const {
    return DataSource() && DataSource()->DataSet() && DataSource()->DataSet()->Active();
}

// A bound link whose field was not found cannot modify.
bool TFieldDataLinkKx::CanModify() const {
    if (TField* F = Field()) {
        return F->CanModify();
    }
    return FDataIndepended;
}

TField* TFieldDataLinkKx::GetFieldsField(int Index) const {
    if (FFields.empty()) {
        return nullptr;
    }
    // An index past the end of a non-empty list throws; only an empty list yields nullptr.
    return FFields.at(Index);
}

void TFieldDataLinkKx::SetDataSource(TDataSource* Value) {
    if (Value == DataSource()) {
        return;
    }
    TDataLink::SetDataSource(Value);
    UpdateDataIndependent();
}

void TFieldDataLinkKx::SetFieldName(const String& Value) {
    if (Value == FFieldName) {
        return;
    }
    FFieldName = Value;
    BindFields();
    UpdateDataIndependent();
}

void TFieldDataLinkKx::SetMultiFields(bool Value) {
    if (Value == FMultiFields) {
        return;
    }
    FMultiFields = Value;
    BindFields();
}

bool TFieldDataLinkKx::IsDataIndepended() const {
    // A field name alone already makes the link bound, even though it then has no fields.
    return DataSource() == nullptr && FFieldName.empty();
}

void TFieldDataLinkKx::UpdateDataIndependent() {
    const bool Value = IsDataIndepended();
    if (Value == FDataIndepended) {
        return;
    }
    // The new mode and the Null value are in place before LayoutChanged(), because that rebinds
    // and fires OnDataChange, whose handler may read both.
    FDataIndepended = Value;
    DataIndependentValue = Null();
    LayoutChanged();
    if (FDataIndepended) {
        RecordChanged(nullptr);
    }
}

bool TFieldDataLinkKx::Edit() {
    if (FDataIndepended) {
        if (!FEditing && !ReadOnly()) {
            FEditing = true;
            FModified = false;
            if (OnEditingChange) {
                OnEditingChange(this);
            }
        }
        return FEditing;
    }
    if (CanModify()) {
        TDataLink::Edit();
    }
    // In bound mode the flag is set by EditingChanged(), not here, so the result tells whether
    // editing really began.
    return FEditing;
}

void TFieldDataLinkKx::SetText(const String& Text) {
    if (FDataIndepended) {
        DataIndependentValue = Variant(Text);
        RecordChanged(nullptr);
        return;
    }
    // Without a bound field this does nothing, as the routine returns on nullptr.
    WriteFieldTextKx(Field(), Text);
}

void TFieldDataLinkKx::SetValue(const Variant& Value) {
    if (FDataIndepended) {
        DataIndependentValue = Value;
        RecordChanged(nullptr);
        return;
    }
    // Every element is checked before the first field is written, so a refused one leaves all the
    // fields as they were.
    WriteFieldsValueKx(FFields, Value);
}

void TFieldDataLinkKx::BindFields() {
    // The new list is built aside, so a lookup that throws leaves FFields unchanged. It stays
    // empty when the dataset is inactive or no name is set.
    TFieldsArrKx Collected;
    if (TDataLink::Active() && !FFieldName.empty()) {
        TDataSet* Set = DataSource()->DataSet();
        if (FMultiFields && FControl) {
            Collected = FieldsArrayByNames(*Set, FControl, FFieldName);
        } else if (FMultiFields) {
            Set->GetFieldList(Collected, FFieldName);
        } else if (FControl) {
            Collected.push_back(GetFieldProperty(Set, FControl, FFieldName));
        } else {
            Collected.push_back(Set->FieldByName(FFieldName));
        }
    }
    FFields = std::move(Collected);
    // This must follow the new list, since CanModify() looks at its first field; the display is
    // refreshed once the editing state is right.
    EditingChanged();
    RecordChanged(nullptr);
    UpdateRightToLeft();
}

void TFieldDataLinkKx::UpdateRightToLeft() {
    auto* Control = dynamic_cast<TWinControl*>(FControl);
    if (!Control || !Control->IsRightToLeft() || !Control->HandleAllocated()) {
        return;
    }
    const bool IsRight = (GetWindowLong(Control->WindowHandle(), GWL_EXSTYLE) & WS_EX_RIGHT) != 0;
    // The window is recreated only when its present alignment differs from the one the field calls
    // for, so rebinding does not rebuild it each time.
    if (IsRight != DBUseRightToLeftAlignment(Control, Field())) {
        Control->Perform(CM_RECREATEWND, 0, 0);
    }
}

bool TFieldDataLinkKx::IsBoundField(const TField* F) const {
    return std::find(FFields.begin(), FFields.end(), F) != FFields.end();
}

void TFieldDataLinkKx::ActiveChanged() {
    BindFields();
    if (OnActiveChange) {
        OnActiveChange(this);
    }
}

void TFieldDataLinkKx::LayoutChanged() {
    BindFields();
}

void TFieldDataLinkKx::DataEvent(TDataEvent Event, NativeInt Info) {
    TDataLink::DataEvent(Event, Info);
    if (Event != deDisabledStateChange) {
        return;
    }
    // No field is referenced while the dataset's controls are disabled.
    if (Info != 0) {
        // Once controls are enabled again the fields are looked up by name anew, as the old
        // pointers may no longer be valid.
        BindFields();
    } else {
        FFields.clear();
    }
}

void TFieldDataLinkKx::EditingChanged() {
    // The dataset may be in edit mode while the bound field is read-only; the link then counts as
    // not editing.
    const bool Value = TDataLink::Editing() && CanModify();
    if (Value == FEditing) {
        return;
    }
    FEditing = Value;
    FModified = false;
    if (OnEditingChange) {
        OnEditingChange(this);
    }
}

void TFieldDataLinkKx::RecordChanged(TField* F) {
    // A nullptr stands for the whole record and always passes; a change to a field outside the
    // list is ignored.
    if (F && !IsBoundField(F)) {
        return;
    }
    if (OnDataChange) {
        OnDataChange(this);
    }
    // Cleared after the handler, so a Modified() call made while the control loads its value does
    // not count as a user's edit.
    FModified = false;
}

void TFieldDataLinkKx::UpdateData() {
    if (FDataIndepended) {
        if (FModified && OnUpdateData) {
            OnUpdateData(this);
        }
        // An independent link leaves editing here without firing OnEditingChange; the next Edit()
        // starts it again.
        FEditing = false;
        FModified = false;
        return;
    }
    if (!FModified) {
        return;
    }
    if (Field() && OnUpdateData) {
        OnUpdateData(this);
    }
    // Reached only if the handler returns: when a refused write aborts, the flag stays set and the
    // edit is still pending.
    FModified = false;
}

void TFieldDataLinkKx::FocusControl(TField*& F) {
    auto* Control = dynamic_cast<TWinControl*>(FControl);
    if (!F || !IsBoundField(F) || !Control || !Control->CanFocus()) {
        return;
    }
    // Clearing the caller's reference marks the request as handled; it stays set when this control
    // cannot take the focus.
    F = nullptr;
    Control->SetFocus();
}

Char LibraryAltDecimalSeparator() {
    return GlobalKxLibManager() ? GlobalKxLibManager()->AltDecimalSeparator() : Char(u'.');
}

TNumberReadingKx ReadBoxNumberText(const TField& Field, const String& Text) {
    return ReadFieldNumberText(Field, Text, FormatSettings(), LibraryAltDecimalSeparator());
}

} // namespace kx
