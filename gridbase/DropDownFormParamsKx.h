// DropDownFormParamsKx.h: the call parameters of a drop-down form and the protocol that runs it.
//
// An edit button can open a drop-down form shown next to its edit control. The parameters hold the
// design-time settings (which form or registered form class, alignment, remembered size, which
// values go to the form and which come back) and, filled by the edit control or grid column before
// each call, the run-time links (data link, field, edit control, button, callbacks).
// CheckShowDropDownForm finds the form, fills a new parameter bag, shows the form without a modal
// loop and hands it the bag and the system parameters; the form gives both back through
// DropDownFormCallbackProc when it closes, which writes accepted values back, restores the form's
// size, posts WM_USER to the edit control (so that the click that closed the drop-down does not
// reopen it) and frees the bag and the system parameters, also after a failure.
// A form made here from its class name (a class without a shared instance) is freed on close.
//
// The drop-down forms live in a later library; they reach this one through IDropDownFormKx
// (MemTableIntfKx.h), IDropDownFormKeepVisibleKx and the class-side registry below.
#pragma once

#include "gridbase/GridTypesKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TDataLink;
class TField;
class TWinControl;
class TCustomForm;

// The drop-down form base answers it: while KeepFormVisible is true the form stays shown although
// it lost the focus (an error of its close step is being reported).
class IDropDownFormKeepVisibleKx {
public:
    virtual bool KeepFormVisible() const = 0;
    virtual void SetKeepFormVisible(bool Value) = 0;

protected:
    ~IDropDownFormKeepVisibleKx() = default;
};

// The class side of drop-down form classes: a class's shared instance, or nullptr when the class
// keeps none. A class answers as its nearest registered ancestor does; unregistered: nullptr.
using TDropDownFormGlobalRefKx = TCustomForm* (*)();
void RegisterDropDownFormGlobalRef(const TClassRef& FormClass, TDropDownFormGlobalRefKx GetGlobalRef);
void UnRegisterDropDownFormGlobalRef(const TClassRef& FormClass);
TCustomForm* DropDownFormGlobalRef(const TClassRef& FormClass);

enum class TDropDownPassParamsKx : Byte { pspByFieldNamesKx, pspFieldValueKx, pspRecordValuesKx, pspCustomValuesKx };
using enum TDropDownPassParamsKx;

using TCheckDataIsReadOnlyEventKx = TEvent<void(TObject* Sender, bool& ReadOnly)>;
using TEditControlCloseDropDownFormEventKx = TEvent<void(TWinControl* EditControl, TEditButtonKx* Button, bool Accept,
                                                         TCustomForm* DropDownForm, TDynVarsKx* DynParams)>;
using TGetDropDownFormEventKx = TEvent<void(TCustomForm*& DropDownForm, bool& FreeFormOnClose)>;
using TGetVarValueProcKx = TEvent<void(Variant& VarValue)>;
using TEditControlShowDropDownFormEventKx =
    TEvent<void(TWinControl* EditControl, TEditButtonKx* Button, TCustomForm*& DropDownForm, TDynVarsKx* DynParams)>;
using TSetVarValueProcKx = TEvent<void(const Variant& VarValue)>;

class TDropDownFormSysParams : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool FreeFormOnClose = false;
};

class TEditControlDropDownFormSysParams : public TDropDownFormSysParams {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TWinControl* FEditControl = nullptr;
    TEditButtonKx* FEditButton = nullptr;
    TObject* FEditButtonObj = nullptr; // anything the caller wants to carry
};

class TDropDownFormCallParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    TDropDownAlign Align() const { return FAlign; }
    void SetAlign(TDropDownAlign Value) { FAlign = Value; }
    const String& AssignBackFieldNames() const { return FAssignBackFieldNames; }
    void SetAssignBackFieldNames(const String& Value) { FAssignBackFieldNames = Value; }
    TCustomForm* DropDownForm() const { return FDropDownForm; }
    void SetDropDownForm(TCustomForm* Value);
    const String& DropDownFormClassName() const { return FDropDownFormClassName; }
    void SetDropDownFormClassName(const String& Value);
    // -1 (or 0): the form keeps its own size; updated from the form on close with SaveFormSize.
    int FormHeight() const { return FFormHeight; }
    void SetFormHeight(int Value) { FFormHeight = Value; }
    int FormWidth() const { return FFormWidth; }
    void SetFormWidth(int Value) { FFormWidth = Value; }
    int OldFormHeight() const { return FOldFormHeight; }
    int OldFormWidth() const { return FOldFormWidth; }
    const String& PassFieldNames() const { return FPassFieldNames; }
    void SetPassFieldNames(const String& Value) { FPassFieldNames = Value; }
    TDropDownPassParamsKx PassParams() const { return FPassParams; }
    void SetPassParams(TDropDownPassParamsKx Value) { FPassParams = Value; }
    bool SaveFormSize() const { return FSaveFormSize; }
    void SetSaveFormSize(bool Value) { FSaveFormSize = Value; }

    TNotifyEvent OnChanged;
    TCheckDataIsReadOnlyEventKx OnCheckDataIsReadOnly;

    // Run-time links, filled by the edit control or grid column before each call.
    TDataLink* FDataLink = nullptr;
    TEditButtonKx* FEditButton = nullptr;
    TEditButtonControlKx* FEditButtonControl = nullptr;
    TWinControl* FEditControl = nullptr; // nullptr for a grid cell without an editor
    TRect FEditControlScreenRect;        // aligned to when there is no edit control
    TField* FField = nullptr;
    TEditControlCloseDropDownFormEventKx FOnCloseDropDownFormProc;
    TGetDropDownFormEventKx FOnGetActualDropDownFormProc;
    TGetVarValueProcKx FOnGetVarValueProc;
    TEditControlShowDropDownFormEventKx FOnOpenDropDownFormProc;
    TSetVarValueProcKx FOnSetVarValueProc;
    bool FEditControlReadOnly = false; // the edit control itself refuses changes

    virtual TWinControl* GetEditControl() const { return FEditControl; }
    virtual TEditButtonKx* GetEditButton() const { return FEditButton; }
    virtual TEditButtonControlKx* GetEditButtonControl() const { return FEditButtonControl; }
    // Raises "Class 'X' is not registered" for an unknown class name, before creating anything.
    virtual TCustomForm* GetActualDropDownForm(bool& FreeFormOnClose);
    virtual TDataLink* GetDataLink() const { return FDataLink; }
    virtual TField* GetField() const { return FField; }
    // The edit control's value; Unassigned without a get-value callback.
    virtual void GetVarValue(Variant& Value);
    // The edit control's own refusal or the field's read-only flag, then OnCheckDataIsReadOnly.
    virtual bool IsDataReadOnly();
    virtual void GetEditControlScreenRect(TRect& Rect);
    virtual TDropDownFormSysParams* CreateSysParams();
    virtual void AfterCloseDropDownForm(bool Accept, TCustomForm* DropDownForm, TDynVarsKx* DynParams,
                                        TDropDownFormSysParams* SysParams) {}
    virtual void BeforeShowDropDownForm(TCustomForm* DropDownForm, TDynVarsKx* DynParams,
                                        TDropDownFormSysParams* SysParams);
    virtual void Changed();
    // The form's report on closing; the bag and the system parameters are freed here.
    virtual void DropDownFormCallbackProc(TCustomForm* DropDownForm, bool Accept, TDynVarsKx* DynParams,
                                          TDropDownFormSysParams* SysParams);
    virtual void FillPassParams(TDynVarsKx* DynParams);
    virtual void AssignBackParams(TDynVarsKx* DynParams);
    virtual void CallOpenDropDownFormProc(TCustomForm*& DropDownForm, TDynVarsKx* DynParams,
                                          TDropDownFormSysParams* SysParams);
    virtual void FillSysParams(TDropDownFormSysParams* SysParams);
    virtual void SetVarValue(const Variant& Value);
    // Handled becomes true when a drop-down form was shown, and stays as it was otherwise.
    virtual void CheckShowDropDownForm(bool& Handled);

private:
    TDataSet* DataLinkDataSet() const;
    void PostClosedNotice(TDropDownFormSysParams* SysParams);

    TDropDownAlign FAlign = daCenter;
    String FAssignBackFieldNames;
    TCustomForm* FDropDownForm = nullptr; // not owned
    String FDropDownFormClassName;
    int FFormHeight = -1;
    int FFormWidth = -1;
    int FOldFormHeight = 0;
    int FOldFormWidth = 0;
    String FPassFieldNames;
    TDropDownPassParamsKx FPassParams = pspFieldValueKx;
    bool FSaveFormSize = true;
};

} // namespace kx
