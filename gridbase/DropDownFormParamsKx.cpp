// DropDownFormParamsKx.cpp: see the header.
#include "gridbase/DropDownFormParamsKx.h"

#include "gridbase/DynVarsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldWriteHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"

#include <map>
#include <vector>

namespace kx {
namespace {

// Runs a drop-down form for an edit control, from choosing the form to writing its result back.
// CheckShowDropDownForm gets or makes the form, fills the bag of values, lets the open callback
// adjust them and shows the form without waiting. DropDownFormCallbackProc takes over when the
// form closes: it writes accepted values back, restores the form's size, notifies the edit control
// and frees what the call made. The old form size is kept in the object between these two calls,
// so the opening one has to come first. A map from form class to getter function supplies shared
// forms.
std::map<const TClassRef*, TDropDownFormGlobalRefKx>& GlobalRefs() {
    static std::map<const TClassRef*, TDropDownFormGlobalRefKx> Refs;
    return Refs;
}

// Keeps a form shown while an error of its close step is reported; no-op for other forms.
class TKeepFormVisibleScope {
public:
    // The cast gives null for a null form as well, which makes the whole scope do nothing.
    explicit TKeepFormVisibleScope(TCustomForm* Form) : FForm(dynamic_cast<IDropDownFormKeepVisibleKx*>(Form)) {
        if (FForm) {
            FForm->SetKeepFormVisible(true);
        }
    }
    ~TKeepFormVisibleScope() noexcept(false) {
        if (FForm) {
            RunCleanup(FUncaught, [this] { FForm->SetKeepFormVisible(false); });
        }
    }
    TKeepFormVisibleScope(const TKeepFormVisibleScope&) = delete;
    TKeepFormVisibleScope& operator=(const TKeepFormVisibleScope&) = delete;

private:
    IDropDownFormKeepVisibleKx* FForm;
    int FUncaught = std::uncaught_exceptions();
};

// A form this call made is freed once its close has run to the end, so the form's own code that
// called back never runs on a freed object.
void ReleaseForm(TCustomForm* Form) {
    // Release works by posting a message to the form's window, so the window handle must exist
    // before it is called.
    Form->HandleNeeded();
    Form->Release();
}

} // namespace

void RegisterDropDownFormGlobalRef(const TClassRef& FormClass, TDropDownFormGlobalRefKx GetGlobalRef) {
    // Registering a class again replaces its getter.
    GlobalRefs()[&FormClass] = GetGlobalRef;
}

void UnRegisterDropDownFormGlobalRef(const TClassRef& FormClass) {
    GlobalRefs().erase(&FormClass);
}

// The nearest registered class decides, starting with the form's own. A null getter, or one that
// returns null, ends the search there, so a derived class can opt out of a form shared through its
// ancestor.
TCustomForm* DropDownFormGlobalRef(const TClassRef& FormClass) {
    for (const TClassRef* Class = &FormClass; Class; Class = Class->ClassParent()) {
        const auto It = GlobalRefs().find(Class);
        if (It != GlobalRefs().end()) {
            return It->second ? It->second() : nullptr;
        }
    }
    return nullptr;
}

const TClassRef& TDropDownFormSysParams::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDropDownFormSysParams>(u"TDropDownFormSysParams", &TPersistent::StaticClass());
    return Ref;
}

const TClassRef& TEditControlDropDownFormSysParams::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditControlDropDownFormSysParams>(
        u"TEditControlDropDownFormSysParams", &TDropDownFormSysParams::StaticClass());
    return Ref;
}

const TClassRef& TDropDownFormCallParamsKx::StaticClass() {
    using P = TDropDownFormCallParamsKx;
    static const TClassRef Ref =
        TClassBuilder<P>(u"TDropDownFormCallParamsKx", &TPersistent::StaticClass())
            .EnumProp(u"Align", &P::Align, &P::SetAlign, {u"daLeft", u"daRight", u"daCenter"})
            .Default(daCenter)
            .StrProp(u"AssignBackFieldNames", &P::AssignBackFieldNames, &P::SetAssignBackFieldNames)
            .ClassProp<TCustomForm>(u"DropDownForm", &P::DropDownForm, &P::SetDropDownForm)
            .StrProp(u"DropDownFormClassName", &P::DropDownFormClassName, &P::SetDropDownFormClassName)
            .IntProp(u"FormHeight", &P::FormHeight, &P::SetFormHeight)
            .Default(-1)
            .IntProp(u"FormWidth", &P::FormWidth, &P::SetFormWidth)
            .Default(-1)
            .StrProp(u"PassFieldNames", &P::PassFieldNames, &P::SetPassFieldNames)
            .EnumProp(u"PassParams", &P::PassParams, &P::SetPassParams,
                      {u"pspByFieldNamesKx", u"pspFieldValueKx", u"pspRecordValuesKx", u"pspCustomValuesKx"})
            .Default(pspFieldValueKx)
            .BoolProp(u"SaveFormSize", &P::SaveFormSize, &P::SetSaveFormSize)
            .Default(true)
            .Build();
    return Ref;
}

// The form and the class name go through their setters, so OnChanged fires once for each of the
// two that differs; the other settings are copied without a notice. Event handlers and the
// remembered old form size are not copied.
void TDropDownFormCallParamsKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDropDownFormCallParamsKx*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    FAlign = Src->FAlign;
    FAssignBackFieldNames = Src->FAssignBackFieldNames;
    SetDropDownForm(Src->FDropDownForm);
    SetDropDownFormClassName(Src->FDropDownFormClassName);
    FFormHeight = Src->FFormHeight;
    FFormWidth = Src->FFormWidth;
    FPassFieldNames = Src->FPassFieldNames;
    FPassParams = Src->FPassParams;
    FSaveFormSize = Src->FSaveFormSize;
}

void TDropDownFormCallParamsKx::SetDropDownForm(TCustomForm* Value) {
    if (Value == FDropDownForm) {
        return;
    }
    FDropDownForm = Value;
    Changed();
}

void TDropDownFormCallParamsKx::SetDropDownFormClassName(const String& Value) {
    if (Value == FDropDownFormClassName) {
        return;
    }
    FDropDownFormClassName = Value;
    Changed();
}

void TDropDownFormCallParamsKx::Changed() {
    if (OnChanged) {
        OnChanged(this);
    }
}

TDataSet* TDropDownFormCallParamsKx::DataLinkDataSet() const {
    TDataLink* Link = GetDataLink();
    return Link ? Link->DataSet() : nullptr;
}

// Tries the sources in a fixed order: the callback, the form set directly, the shared form of the
// named class, and last a new instance of that class. Apart from what the callback decides, only
// the new instance sets FreeFormOnClose. Null means there is nothing to show.
TCustomForm* TDropDownFormCallParamsKx::GetActualDropDownForm(bool& FreeFormOnClose) {
    TCustomForm* Form = nullptr;
    if (FOnGetActualDropDownFormProc) {
        // The callback has the final word: even a null form from it does not fall through to the
        // other sources, and the flag keeps the caller's value unless the callback changes it.
        FOnGetActualDropDownFormProc(Form, FreeFormOnClose);
        return Form;
    }
    FreeFormOnClose = false;
    if (FDropDownForm) {
        return FDropDownForm;
    }
    if (FDropDownFormClassName.empty()) {
        return nullptr;
    }
    const TClassRef* Class = GetClass(FDropDownFormClassName);
    if (!Class) {
        throw Exception(u"Class '" + FDropDownFormClassName + u"' is not registered");
    }
    if (TCustomForm* Shared = DropDownFormGlobalRef(*Class)) {
        return Shared;
    }
    // The instance is checked for being a form before its construction is run, as the class name
    // may belong to any registered class.
    auto* Instance = dynamic_cast<TCustomForm*>(Class->NewInstance());
    if (!Instance) {
        throw Exception(u"Class '" + FDropDownFormClassName + u"' is not a form class");
    }
    // The edit control is handed to the construction as the form's owner; it is null when there is
    // no edit control.
    Form = detail::Construct(Instance, static_cast<TComponent*>(GetEditControl()));
    FreeFormOnClose = true;
    return Form;
}

// Without a callback the result is an empty Variant, so the caller's previous value does not
// survive.
void TDropDownFormCallParamsKx::GetVarValue(Variant& Value) {
    if (FOnGetVarValueProc) {
        FOnGetVarValueProc(Value);
        return;
    }
    Value = Variant();
}

void TDropDownFormCallParamsKx::SetVarValue(const Variant& Value) {
    if (FOnSetVarValueProc) {
        FOnSetVarValueProc(Value);
    }
}

// The handler receives the answer worked out from the edit control and the field and may turn it
// either way, so it can open a read-only field for writing or lock a writable one.
bool TDropDownFormCallParamsKx::IsDataReadOnly() {
    TField* Field = GetField();
    bool ReadOnly = FEditControlReadOnly || (Field && Field->ReadOnly());
    if (OnCheckDataIsReadOnly) {
        OnCheckDataIsReadOnly(this, ReadOnly);
    }
    return ReadOnly;
}

// The stored rectangle serves callers that have no edit control; with a control, its present place
// on the screen wins.
void TDropDownFormCallParamsKx::GetEditControlScreenRect(TRect& Rect) {
    if (TWinControl* Control = GetEditControl()) {
        Rect = ControlScreenRect(*Control);
        return;
    }
    Rect = FEditControlScreenRect;
}

TDropDownFormSysParams* TDropDownFormCallParamsKx::CreateSysParams() {
    return New<TEditControlDropDownFormSysParams>();
}

void TDropDownFormCallParamsKx::BeforeShowDropDownForm(TCustomForm* DropDownForm, TDynVarsKx* /*DynParams*/,
                                                       TDropDownFormSysParams* /*SysParams*/) {
    if (TEditButtonControlKx* ButtonControl = GetEditButtonControl()) {
        // The button stays pressed while the form is open; nothing here lets it up again, that
        // belongs to the closing steps.
        ButtonControl->SetAlwaysDown(true);
    }
    if (auto* Intf = dynamic_cast<IDropDownFormKx*>(DropDownForm)) {
        Intf->SetReadOnly(IsDataReadOnly());
    }
}

void TDropDownFormCallParamsKx::FillSysParams(TDropDownFormSysParams* SysParams) {
    // Parameters of another type are left as they are, so a different CreateSysParams result does
    // not fail here.
    auto* Params = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams);
    if (!Params) {
        return;
    }
    Params->FEditControl = GetEditControl();
    Params->FEditButton = GetEditButton();
}

// Field names win over the PassParams mode, but only with a dataset; without one they are ignored
// and the mode decides. With PassFieldNames "Id;Name" the bag gets the two variables Id and Name,
// whatever the mode. If no branch applies the bag stays empty, and the open callback can fill it.
void TDropDownFormCallParamsKx::FillPassParams(TDynVarsKx* DynParams) {
    TDataSet* DataSet = DataLinkDataSet();
    if (!FPassFieldNames.empty() && DataSet) {
        std::vector<TField*> Fields;
        DataSet->GetFieldList(Fields, FPassFieldNames);
        for (TField* Field : Fields) {
            DynParams->CreateDynVar(Field->FieldName(), Field->Value());
        }
        return;
    }
    if (FPassParams == pspFieldValueKx) {
        Variant Value;
        GetVarValue(Value);
        TField* Field = GetField();
        // Without a field the variable has an empty name. AssignBackParams can still use it,
        // because it takes a single value back by position.
        DynParams->CreateDynVar(Field ? Field->FieldName() : String(), Value);
        return;
    }
    if (FPassParams == pspRecordValuesKx && DataSet) {
        for (int I = 0; I < DataSet->Fields().Count(); ++I) {
            TField* Field = DataSet->Fields()[I];
            DynParams->CreateDynVar(Field->FieldName(), Field->Value());
        }
    }
}

// Writes the bag back either to the named fields or, when no names are given, as one value through
// SetVarValue. The two custom modes without names write nothing, since only the caller knows what
// its variables mean. Checking comes first, then editing, then writing.
void TDropDownFormCallParamsKx::AssignBackParams(TDynVarsKx* DynParams) {
    const bool CustomPass = FPassParams == pspByFieldNamesKx || FPassParams == pspCustomValuesKx;
    if (CustomPass && FAssignBackFieldNames.empty()) {
        return;
    }
    TDataSet* DataSet = DataLinkDataSet();
    std::vector<TField*> Fields;
    if (!FAssignBackFieldNames.empty()) {
        // Callers that name fields to write back give a data link with a dataset.
        if (!DataSet) {
            throw Exception(u"TDropDownFormCallParamsKx.AssignBackParams: no dataset to assign '" +
                            FAssignBackFieldNames + u"' to");
        }
        DataSet->GetFieldList(Fields, FAssignBackFieldNames);
        // A value handed back that its field would cut or change is refused before the record is
        // touched, as a value typed is.
        for (TField* Field : Fields) {
            if (!UserFieldHoldsValue(Field, DynParams->GetDynVar(Field->FieldName())->Value())) {
                MessageBeep(0);
                // Abort leaves by an exception. When called from DropDownFormCallbackProc, the
                // step around this method catches it and the form still closes, with no field
                // written.
                Abort();
            }
        }
    }
    // Remembers whether this call started the edit. A record the user was already editing or
    // inserting stays in that state for the user to post or cancel; a record that was only being
    // browsed is edited and posted here in one go.
    bool PutInEdit = false;
    if (DataSet && DataSet->State() != dsEdit && DataSet->State() != dsInsert) {
        DataSet->Edit();
        PutInEdit = true;
    }
    if (!FAssignBackFieldNames.empty()) {
        for (TField* Field : Fields) {
            WriteUserFieldValue(Field, DynParams->GetDynVar(Field->FieldName())->Value());
        }
    } else if (DynParams->Count() > 0) {
        // Only the first variable counts here, whatever its name and however many follow.
        SetVarValue(DynParams->GetItem(0)->Value());
    } else {
        // An emptied bag clears the value instead of leaving it unchanged.
        SetVarValue(Variant());
    }
    if (PutInEdit) {
        DataSet->Post();
    }
}

// The form is passed by reference, so the callback can put another one in its place;
// CheckShowDropDownForm compares the two afterwards.
void TDropDownFormCallParamsKx::CallOpenDropDownFormProc(TCustomForm*& DropDownForm, TDynVarsKx* DynParams,
                                                         TDropDownFormSysParams* /*SysParams*/) {
    if (FOnOpenDropDownFormProc) {
        FOnOpenDropDownFormProc(GetEditControl(), GetEditButton(), DropDownForm, DynParams);
    }
}

// Handled is set only after the form has been shown. If there is no form, or it lacks the
// drop-down interface, the method returns with Handled as the caller left it.
void TDropDownFormCallParamsKx::CheckShowDropDownForm(bool& Handled) {
    TWinControl* EditControl = GetEditControl();
    bool FreeFormOnClose = false;
    TCustomForm* Form = GetActualDropDownForm(FreeFormOnClose);
    TOwnedPtr<TDynVarsKx> DynParams(New<TDynVarsKx>(static_cast<TPersistent*>(EditControl)));
    TOwnedPtr<TDropDownFormSysParams> SysParams(CreateSysParams());
    // The form closes after this method has returned and its locals are gone, so the flag travels
    // in the system parameters to the closing callback.
    SysParams->FreeFormOnClose = FreeFormOnClose;
    // A form made here for this call goes with the call when it cannot be shown.
    TCustomForm* MadeForm = FreeFormOnClose ? Form : nullptr;
    try {
        FillSysParams(SysParams.get());
        FillPassParams(DynParams.get());
        CallOpenDropDownFormProc(Form, DynParams.get(), SysParams.get());
    } catch (...) {
        // The closing callback will not run for a form that was never shown, so the form made here
        // has to be freed here.
        if (MadeForm) {
            MadeForm->Free();
        }
        throw;
    }
    if (MadeForm && Form != MadeForm) {
        // The open callback put another form in its place: the made one is nobody's, and the other
        // one is the caller's to keep.
        MadeForm->Free();
        MadeForm = nullptr;
        SysParams->FreeFormOnClose = false;
    }
    // A null form gives a null interface too, so this one test covers both a missing form and an
    // unsuitable one.
    auto* Intf = dynamic_cast<IDropDownFormKx*>(Form);
    if (!Intf) {
        if (MadeForm) {
            MadeForm->Free();
        }
        return;
    }
    // The form's own size is noted before the saved one is applied, and a saved size of zero or
    // less leaves the form as it is. Example: the form is 300 wide and FFormWidth is -1, so it
    // opens at 300. The user widens it to 420; closing stores 420 in FFormWidth and sets the form
    // back to 300, and the next opening shows it at 420.
    if (FSaveFormSize) {
        FOldFormWidth = Form->Width();
        if (FFormWidth > 0) {
            Form->SetWidth(FFormWidth);
        }
        FOldFormHeight = Form->Height();
        if (FFormHeight > 0) {
            Form->SetHeight(FFormHeight);
        }
    }
    // Runs before the form appears, so its read-only state is already set when the user first sees
    // it.
    BeforeShowDropDownForm(Form, DynParams.get(), SysParams.get());
    TRect Rect;
    GetEditControlScreenRect(Rect);
    // From here the form holds the bag and the system parameters until its callback.
    Intf->ExecuteNomodal(Rect, nullptr, FAlign, DynParams.release(), SysParams.release(),
                         TDropDownFormCallbackProcKx(this, &TDropDownFormCallParamsKx::DropDownFormCallbackProc));
    Handled = true;
}

// The notice is posted, not sent, so the edit control handles it after the present closing code
// has returned to the message loop. It names the button recorded at opening, or the edit control
// itself when there was none. Without an edit control there is nobody to tell.
void TDropDownFormCallParamsKx::PostClosedNotice(TDropDownFormSysParams* SysParams) {
    TWinControl* EditControl = GetEditControl();
    if (!EditControl) {
        return;
    }
    auto* Params = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams);
    TObject* Button =
        Params && Params->FEditButton ? static_cast<TObject*>(Params->FEditButton) : static_cast<TObject*>(EditControl);
    const HWND Wnd = EditControl->Handle();
    PostMessage(Wnd, WM_USER, HandleToWParam(Wnd), ObjectToMessageParam(Button));
}

void TDropDownFormCallParamsKx::DropDownFormCallbackProc(TCustomForm* DropDownForm, bool Accept, TDynVarsKx* DynParams,
                                                         TDropDownFormSysParams* SysParams) {
    // Read before any step runs, so the decision to release the form does not hang on what the
    // steps do with the parameters.
    const bool FreeForm = SysParams && SysParams->FreeFormOnClose;
    // The callback owns both objects, which the opening call gave away. They are freed on every
    // way out and only after the last step, so handlers may read the bag during the call but must
    // not keep it. Null pointers are accepted.
    const TScopeExit FreeCallObjects([&] {
        FreeAndNil(DynParams);
        FreeAndNil(SysParams);
    });
    // A failing step is reported while the form is still kept shown; the steps that tell the edit
    // control the drop-down is gone (hiding, the close handler that releases its buttons, the
    // notice) run after any failure, so no form is left showing with nothing behind it.
    const auto Step = [&](const auto& Fn) {
        try {
            Fn();
        } catch (...) {
            const TKeepFormVisibleScope KeepVisible(DropDownForm);
            // The error is reported and goes no further, so a failed write-back, for example,
            // still lets the form be hidden and the close handler run.
            Application()->HandleException(GetEditControl());
        }
    };
    // A cancelled form writes nothing back, but all the later steps run for it as well.
    if (Accept) {
        Step([&] { AssignBackParams(DynParams); });
    }
    Step([&] {
        // Hiding comes first, so the user does not see the form jump back to its old size.
        DropDownForm->Hide();
        if (FSaveFormSize) {
            // The size is kept for cancelled forms too. The old size is put back only if it is
            // above zero, that is, if opening has recorded one.
            FFormWidth = DropDownForm->Width();
            if (FOldFormWidth > 0) {
                DropDownForm->SetWidth(FOldFormWidth);
            }
            FFormHeight = DropDownForm->Height();
            if (FOldFormHeight > 0) {
                DropDownForm->SetHeight(FOldFormHeight);
            }
        }
    });
    Step([&] {
        if (FOnCloseDropDownFormProc) {
            // Called for accepted and cancelled forms alike, with Accept telling them apart. The
            // write-back has already run by now, so the handler sees its result in the dataset.
            FOnCloseDropDownFormProc(GetEditControl(), nullptr, Accept, DropDownForm, DynParams);
        }
    });
    Step([&] { AfterCloseDropDownForm(Accept, DropDownForm, DynParams, SysParams); });
    Step([&] { PostClosedNotice(SysParams); });
    // Catches a form that is still showing because the hiding step failed or a later handler
    // showed it again.
    if (DropDownForm->Visible()) {
        DropDownForm->Hide();
    }
    // Comes last because all the steps above use the form. Shared forms and forms set directly are
    // only hidden and can be opened again.
    if (FreeForm) {
        ReleaseForm(DropDownForm);
    }
}

} // namespace kx
