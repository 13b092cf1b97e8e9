// Forms.h: TApplication, TScreen, TCustomForm/TForm, TDataModule and THintWindow.
//
// One application and one screen object live from InitFormsUnit() to DoneFormsUnit(). The
// application owns the forms made with CreateForm; it runs the message loop (HandleMessage,
// ProcessMessages, Run) on the one user-interface thread. An exception that leaves a window
// procedure or a loop step goes to HandleException: EAbort is dropped, otherwise OnException, the
// error-box hook (SetErrorBoxHook) or by default an error message box shows it, and the loop goes on.
// A failed assertion (EAssertionFailed) goes to the error box after the caught-assertion hook hears
// of it. While the application lives it is the clean-up hook (ScopeExit.h) too: what a clean-up
// raises while another exception unwinds goes to HandleException.
// A form keeps its focused control (ActiveControl); when the form is activated the focus goes back
// to it. ShowModal disables the other top-level windows and pumps messages until ModalResult is
// set (by a control, Close or the application's termination), then puts everything back.
// Hints: a mouse move over a control with ShowHint starts the hint pause, which the control may
// change in CM_HINTSHOWPAUSE (0 shows at once); when it ends the control gets CM_HINTSHOW (a
// non-zero answer cancels) and the hint window of the answer's class shows without taking focus,
// in the answer's colour and with its HintData. The answer holds while the mouse stays in its
// CursorRect; a move out of it hides the hint and starts the pause again. A ReshowTimeout asks
// the control again after that many ms, a HideTimeout hides the hint.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Controls.h"

#include <functional>
#include <map>
#include <vector>

namespace kx {

class TBitmap;
class TCustomForm;
class TDataModule;
class THintWindow;
class TStrings;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon, 4>;
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem, 8>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = TEvent<void(TObject* Sender, const Exception& E)>;
using TMessageEvent = TEvent<void(TMsg& Msg, bool& Handled)>;

// What the error box would show; tests replace it to record the texts.
using TErrorBoxHook = std::function<void(const String& Title, const String& Text)>;
void SetErrorBoxHook(TErrorBoxHook Hook); // an empty hook restores the default (an error message box)

// The message box of Dialogs.h (MB_* flags, ID* answers).
int MessageBox(const String& Text, const String& Caption, UINT Flags);

struct THintInfo {
    TControl* HintControl = nullptr;
    // The window class the hint shows in (a THintWindow descendant); nullptr for THintWindow.
    const TClassRef* HintWindowClass = nullptr;
    TPoint HintPos; // screen
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect; // client coordinates of HintControl
    TPoint CursorPos; // client coordinates of HintControl
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    String HintStr;
    void* HintData = nullptr;
};

class TCustomForm : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    virtual void CreateNew(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Destroy() override;

    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    bool Active() const { return FActive; }
    TFormBorderStyle FormBorderStyle() const { return FFormBorderStyle; }
    void SetFormBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TFormState FormState() const { return FFormState; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TWindowState WindowState() const { return FWindowState; }
    // Maximised fills the work area of the form's monitor, minimised hides the window, normal puts
    // the restored bounds back; the desktop window follows.
    void SetWindowState(TWindowState Value);
    // The bounds a maximised or minimised form returns to; a normal form's own bounds.
    TRect RestoredBounds() const;
    void SetRestoredBounds(const TRect& Value);
    // The density the form was designed at (96 unless set; positive, else EInvalidOperation).
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value);
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool Value);
    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(Byte Value);
    TWinControl* FocusedControl() const { return FFocusedControl; }
    // The window's picture on the desktop: a copy of Image's pixels (nullptr or empty: none).
    const TWindowImage& Icon() const { return FIcon; }
    void SetIcon(TBitmap* Image);

    void Show();
    void Hide();
    void Close();
    virtual bool CloseQuery();
    virtual TModalResult ShowModal();
    void Release();
    void FocusControl(TWinControl* Control);
    bool SetFocusedControl(TWinControl* Control);
    void DefocusControl(TWinControl* Control, bool Removing);
    void SendCancelMode(TControl* Sender);
    bool CanFocus() const override { return Visible() && Enabled(); }
    bool Showing() const override { return TWinControl::Showing(); }
    void SetFocus() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    friend class TWinControl;
    friend class TApplication;

    void CreateParams(TCreateParams& Params) override;
    TRect NonClientInsets() const override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void UpdateShowing() override;
    void PaintWindow(HDC DC) override {}
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    void SetWindowFocus();

    void WMActivate(TMessage& Message);
    void WMClose(TMessage& Message);
    void WMMouseActivate(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void CMDialogKey(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    virtual void CMRelease(TMessage& Message);
    virtual void CMActivate(TMessage& Message);
    virtual void CMDeactivate(TMessage& Message);

private:
    void CloseModal();
    bool ExitControl(TWinControl* Leaving, TWinControl* Control);
    void PlaceOnShow();
    void ApplyWindowState();
    static Cardinal WindowStateStyle(TWindowState State); // WS_MAXIMIZE, WS_MINIMIZE or 0

    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    // The innermost control whose enter was sent and whose exit has not ended. It differs from
    // FFocusedControl while a focus change runs: a control that an exit takes the focus from was
    // never entered, so it gets no exit.
    TWinControl* FEnteredControl = nullptr;
    std::vector<TWinControl*> FExiting; // controls whose exit is running; never sent a second one
    bool FActive = false;
    TFormBorderStyle FFormBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
    TPosition FPosition = poDesigned;
    TFormStyle FFormStyle = fsNormal;
    TFormState FFormState;
    bool FKeyPreview = false;
    TModalResult FModalResult = mrNone;
    TWindowState FWindowState = wsNormal; // follows the kind of the last WM_SIZE
    TRect FRestoredBounds;                // meaningful while FWindowState is not wsNormal
    int FPixelsPerInch = 96;
    bool FAlphaBlend = false;
    Byte FAlphaBlendValue = 255;
    TWindowImage FIcon;
};

class TForm : public TCustomForm {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

class TDataModule : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Destroy() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
};

// A pop-up that shows a hint text; it is top-most and never takes activation or focus.
class THintWindow : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    virtual void ActivateHint(const TRect& Rect, const String& AHint);
    // The application shows every hint through this, with the HintData the control answered in
    // CM_HINTSHOW (the same AData CalcHintRect measured with); the base ignores AData.
    virtual void ActivateHintData(const TRect& Rect, const String& AHint, void* AData);
    virtual TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData);
    void ReleaseHandle();

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void WMNCHitTest(TMessage& Message) override { Message.Result = HTTRANSPARENT; }
};

class TScreen : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TScreen();
    ~TScreen() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TCustomForm* ActiveForm() const { return FActiveForm; }
    TCustomForm* ActiveCustomForm() const { return FActiveForm; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // The cursor table (Cursors.h): stock numbers answer themselves, an empty custom slot crDefault.
    // Setting a custom slot (crFirstCustom..crLastCustom, else EInvalidOperation) neither takes
    // nor frees the handle; crDefault empties it.
    HCURSOR Cursors(TCursor Index) const;
    void SetCursors(TCursor Index, HCURSOR Cursor);
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms[Index]; }
    int DataModuleCount() const { return static_cast<int>(FDataModules.size()); }
    TDataModule* DataModules(int Index) const { return FDataModules[Index]; }
    int Width() const;
    int Height() const;
    TRect WorkAreaRect() const;
    int MonitorCount() const;
    TMonitorInfo Monitors(int Index) const;
    TMonitorInfo MonitorFromRect(const TRect& Rect) const { return ::kx::MonitorFromRect(Rect); }
    int PixelsPerInch() const { return 96; }
    TStrings* Fonts();
    TFont* HintFont() const { return FHintFont.get(); }

    TNotifyEvent OnActiveFormChange;
    TNotifyEvent OnActiveControlChange;

private:
    friend class TCustomForm;
    friend class TDataModule;
    friend class TApplication;

    void SetActiveForm(TCustomForm* Form);
    void SetActiveControl(TWinControl* Control);

    std::vector<TCustomForm*> FForms;
    std::vector<TDataModule*> FDataModules;
    TCustomForm* FActiveForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    TCursor FCursor = crDefault;
    std::map<TCursor, HCURSOR> FCursorSlots; // custom numbers only; handles not owned
    TOwnedPtr<TStrings> FFonts;
    TOwnedPtr<TFont> FHintFont;
};

class TApplication : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    void Initialize() {}
    // Makes a form owned by the application; the first one becomes the main form.
    template <class T> T* CreateForm() {
        T* Form = New<T>(this);
        if (!FMainForm) {
            FMainForm = Form;
        }
        return Form;
    }
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Resets the termination flag (tests run several loops in one process).
    void ResetTerminated() { FTerminated = false; }
    void ProcessMessages();
    void HandleMessage();
    void HandleException(TObject* Sender);
    void ShowException(const String& Text);
    int MessageBox(const String& Text, const String& Caption, int Flags = 0) {
        return kx::MessageBox(Text, Caption, static_cast<UINT>(Flags));
    }
    void CancelHint();
    void ActivateHint(const TPoint& CursorPos);
    void HideHint();
    // Makes the hint window one of Class, replacing one of another class.
    void UseHintWindowClass(const TClassRef& Class);
    // Called on every mouse move over a control: starts, keeps or restarts the hint pause.
    void HintMouseMessage(TControl* Control, TMessage& Message);
    void ControlDestroyed(TControl* Control);
    TControl* MouseControl() const { return FMouseControl; }

    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
    HWND Handle() const { return FHandle; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    int HintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }
    THintWindow* HintWindow() const { return FHintWindow; }
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }
    // Dispatches one message; false when the queue was empty.
    bool ProcessMessage(TMsg& Msg);

    TIdleEvent OnIdle;
    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TNotifyEvent OnHint;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool IsKeyMsg(TMsg& Msg);
    void Idle(const TMsg& Msg);
    void TrackMouseControl();
    // Asks FHintControl for its pause and starts it; HintShowing goes to the control as WParam.
    void StartHintPause(bool HintShowing);
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    HWND FHandle = 0; // a hidden window for the hint timers
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    String FTitle;
    String FHint;
    bool FShowHint = true;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    bool FHintActive = false;
    TControl* FHintControl = nullptr;
    bool FHintAsked = false;      // FHintControl answered CM_HINTSHOW for FHintCursorRect
    TRect FHintCursorRect;        // FHintControl's client coordinates
    bool FHintShowPosted = false; // a HintShowNow is on its way and still wanted
    TControl* FMouseControl = nullptr;
    THintWindow* FHintWindow = nullptr; // made on the first hint; this component's, freed as one
    bool FMainFormOnTaskBar = false;
    int FHandlingException = 0;
};

// The process's application and screen (nullptr outside InitFormsUnit/DoneFormsUnit).
TApplication* Application();
TScreen* Screen();

void InitFormsUnit();
void DoneFormsUnit();

} // namespace kx
