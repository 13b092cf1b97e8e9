// DropDownFormKx.h: TCustomDropDownFormKx, the base of every form that drops down from an edit
// button, with its close button and sizing bar.
//
// A drop-down form runs three ways: non-modal (ExecuteNomodal: placed next to a screen rectangle,
// closes itself when it loses activation and reports through a callback that runs exactly once),
// pumped modal (Execute: same placement, the caller waits while the form pumps messages) and as a
// centred dialog (ShowModal). Values travel in a TDynVarsKx bag: InitForm reads it on opening,
// ReturnParams writes the result into it on OK.
// In drop-down mode the form draws its own frame of BorderWidth pixels; a sizing bar stretches it
// away from the control and two size grips sit in the corners away from the control.
// The form never frees itself on close: a caller that made the form for one call (FreeFormOnClose)
// releases it from its close callback, after the form's own close handling has returned.
#pragma once

#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/Forward.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/rtl/Set.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

namespace kx {

class TSizeGripKx;
class TSpeedButtonKx;

enum class TDropLayoutKx : Byte { dlAboveControlKx, dlUnderControlKx };
using enum TDropLayoutKx;
enum class TDropDownFormElementKx : Byte { ddfeLeftGripKx, ddfeRightGripKx, ddfeCloseButtonKx, ddfeSizingBarKx };
using enum TDropDownFormElementKx;
using TDropDownFormElementsKx = TSet<TDropDownFormElementKx, 4>;

class TCustomDropDownFormKx;
using TInitDropDownFormEventKx = TEvent<void(TCustomDropDownFormKx* Sender, TDynVarsKx* DynParams)>;
using TPutBackFormParamsEventKx = TEvent<void(TCustomDropDownFormKx* Sender, TDynVarsKx* DynParams)>;

// Where a form of the given size goes next to ControlRect inside WorkArea. Bounds gets the form's
// screen rectangle (its size may shrink to fit); true: under the control, false: above it.
bool PlaceDropDownFormNearRect(const TRect& ControlRect, TDropDownAlign Align, const TRect& WorkArea, int FormWidth,
                               int FormHeight, TRect& Bounds);

// A small button that closes its parent form.
class TDDFCloseButtonKx : public TWinControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    TSpeedButtonKx* ButtonControl() const { return FButtonControl; }

private:
    void ButtonClick(TObject* Sender);
    void ButtonPaint(TObject* Sender);

    TSpeedButtonKx* FButtonControl = nullptr; // child, owned as a component
};

// A strip along the form's edge away from the control; dragging its outer zone resizes the form.
class TDDFSizingBarKx : public TCustomPanel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    TWinControl* HostControl() const { return FHostControl; }
    void SetHostControl(TWinControl* Value) { FHostControl = Value; }
    int SizingArea() const { return FSizingArea; }
    bool InSizingArea(int Y) const;

protected:
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMSetCursor(TMessage& Message) override;

private:
    TWinControl* FHostControl = nullptr;
    TPoint FMouseDownPos{-1, -1};
    int FSizingArea = 10;
};

class TCustomDropDownFormKx : public TForm,
                              public IDropDownFormKx,
                              public IDropDownFormKeepVisibleKx,
                              public IDynParamsInteractableKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void CreateNew(TComponent* AOwner) override;
    void Destroy() override;

    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { FBorderWidth = Value; }
    const TDropDownFormCallbackProcKx& CallbackProc() const { return FCallbackProc; }
    bool KeepFormVisible() const override { return FKeepFormVisible; }
    void SetKeepFormVisible(bool Value) override { FKeepFormVisible = Value; }
    bool ReadOnly() const { return FReadOnly; }
    TDropDownFormElementsKx FormElements() const { return FFormElements; }
    void SetFormElements(TDropDownFormElementsKx Value) { FFormElements = Value; }
    bool DropDownMode() const { return FDropDownMode; }
    void SetDropDownMode(bool Value);
    TDropLayoutKx DropLayout() const { return FDropLayout; }
    bool ModalMode() const { return FModalMode; }
    TDDFCloseButtonKx* CloseButton() const { return FCloseButton; }
    TDDFSizingBarKx* SizingBar() const { return FSizingBar; }
    TSizeGripKx* SizeGrip() const { return FSizeGrip; }
    TSizeGripKx* SizeGrip2() const { return FSizeGrip2; }

    // --- IDropDownFormKx ---
    bool Execute(TControl* RelativePosControl, TControl* DownStateControl, TDropDownAlign Align,
                 TDynVarsKx* DynParams) override;
    bool GetReadOnly() override { return FReadOnly; }
    void ExecuteNomodal(const TRect& RelativePosRect, TControl* DownStateControl, TDropDownAlign Align,
                        TDynVarsKx* DynParams, TDropDownFormSysParams* SysParams,
                        const TDropDownFormCallbackProcKx& CallbackProc) override;
    void Close() override { TForm::Close(); }
    void SetReadOnly(bool Value) override { FReadOnly = Value; }

    // --- IDynParamsInteractableKx ---
    void SetDynParams(TDynVarsKx* Value) override { FDynParams = Value; }
    TDynVarsKx* GetDynParams() override { return FDynParams; }

    TModalResult ShowModal() override;
    virtual void InitElements();
    virtual void InitForm(TComponent* Host, TDynVarsKx* DynParams);
    virtual void ReturnParams(TComponent* Host, TDynVarsKx* DynParams);
    // The class's shared instance; the base keeps none.
    static TCustomDropDownFormKx* GetGlobalRef() { return nullptr; }

    TInitDropDownFormEventKx OnInitForm;
    TPutBackFormParamsEventKx OnReturnParams;

protected:
    virtual void PaintNonClientFrame();
    TRect NonClientInsets() const override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void DoClose(TCloseAction& Action) override;
    void Deactivate() override;
    void WMNCPaint(TMessage& Message) override;
    void WMNCCalcSize(TMessage& Message) override;
    void WMSize(TMessage& Message) override;

private:
    void ConstructElements();
    bool PlaceNear(const TRect& Rect, TDropDownAlign Align);
    void UpdateGrips(int ReferenceTop);

    int FBorderWidth = 3;
    TDropDownFormCallbackProcKx FCallbackProc;
    bool FDropDownMode = false;
    TDropDownFormElementsKx FFormElements;
    bool FKeepFormVisible = false;
    bool FReadOnly = false;
    TSizeGripKx* FSizeGrip = nullptr;
    TSizeGripKx* FSizeGrip2 = nullptr;
    bool FActivateClosing = false;
    TDDFCloseButtonKx* FCloseButton = nullptr;
    TDropLayoutKx FDropLayout = dlUnderControlKx;
    TDynVarsKx* FDynParams = nullptr; // the caller's
    TWinControl* FMasterFocusControl = nullptr;
    TCustomForm* FMasterForm = nullptr;
    bool FModalMode = false;
    TDDFSizingBarKx* FSizingBar = nullptr;
    TDropDownFormSysParams* FSysParams = nullptr; // the caller's
};

// Registers the base with the class registry and its (empty) shared-instance answer.
void InitDropDownFormKxUnit();
void DoneDropDownFormKxUnit();

} // namespace kx
