// Controls.h: TControl, TWinControl, TGraphicControl and TCustomControl, the control model.
//
// A control lives in its Parent's control list (Parent owns nothing: the Owner frees components).
// A TWinControl has a window (Handle(), made on demand by HandleNeeded) whose procedure calls
// WindowProc, which is WndProc unless replaced (subclassing keeps the old one and calls it).
// WndProc does the common mouse bookkeeping and calls Dispatch, the one switch over message
// numbers, which calls the protected virtual handler of the message or DefaultHandler (for a
// windowed control: the window's default procedure). Exceptions leaving a handler reach
// Application()->HandleException, so the message loop keeps running.
// Graphic controls have no window: their parent paints them after itself and passes them the
// mouse messages over their rectangle (or all of them while one has the capture).
// Showing() is Visible() here and in every parent up to a shown top-level window.
// Parent properties (ParentFont, ParentColor, ParentShowHint, ParentBiDiMode, ParentCtl3D) follow
// the parent through CM_PARENT*CHANGED until the control's own value is set.
#pragma once

#include "platform/classes/Component.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Set.h"
#include "platform/ui/Forward.h"
#include "platform/ui/WinApi.h"

#include <memory>
#include <vector>

namespace kx {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind, 4>;
constexpr TAnchorKind akLeft = TAnchorKind::akLeft;
constexpr TAnchorKind akTop = TAnchorKind::akTop;
constexpr TAnchorKind akRight = TAnchorKind::akRight;
constexpr TAnchorKind akBottom = TAnchorKind::akBottom;

enum TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground,
    csPannable,
    csAlignWithMargins,
    csGestures,
    csPaintBlackOpaqueOnGlass,
    csOverrideStylePaint
};
using TControlStyle = TSet<TControlStyleItem, 32>;

enum TControlStateItem {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking,
    csDesignerHide,
    csPanning,
    csRecreating,
    csAligning
};
using TControlState = TSet<TControlStateItem, 32>;

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen };
using TShiftState = TSet<TShiftStateItem, 16>;
constexpr TShiftStateItem ssShift = TShiftStateItem::ssShift;
constexpr TShiftStateItem ssAlt = TShiftStateItem::ssAlt;
constexpr TShiftStateItem ssCtrl = TShiftStateItem::ssCtrl;
constexpr TShiftStateItem ssLeft = TShiftStateItem::ssLeft;
constexpr TShiftStateItem ssRight = TShiftStateItem::ssRight;
constexpr TShiftStateItem ssMiddle = TShiftStateItem::ssMiddle;
constexpr TShiftStateItem ssDouble = TShiftStateItem::ssDouble;

// The border styles of controls (bsNone, bsSingle) and forms share one enumeration.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrAll = mrClose + 1;

using TWndMethod = TEvent<void(TMessage& Message)>;
using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, Char& Key)>;
using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, int WheelDelta, const TPoint& MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = TEvent<void(TObject* Sender, TShiftState Shift, const TPoint& MousePos, bool& Handled)>;
using TContextPopupEvent = TEvent<void(TObject* Sender, const TPoint& MousePos, bool& Handled)>;

// The creation parameters a control passes to CreateWindowEx; descendants adjust them.
struct TCreateParams {
    String Caption;
    Cardinal Style = 0;
    Cardinal ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = 0;
    Cardinal WindowClassStyle = 0;
    TCursor WindowClassCursor = crArrow;
    String WinClassName;
};

// The shift state from the key-state flags of a mouse message, and from the keyboard now.
TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState KeyboardStateToShiftState();

class TControl : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TControl();
    ~TControl() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    int Left() const { return FLeft; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    int Top() const { return FTop; }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect ClientRect() const { return GetClientRect(); }
    int ClientWidth() const { return ClientRect().Width(); }
    void SetClientWidth(int Value);
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientHeight(int Value);
    virtual TPoint ClientOrigin() const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    // With AutoSize on, the control takes the size CanAutoSize proposes whenever AdjustSize runs.
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    virtual bool Showing() const;
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    bool UseRightToLeftAlignment() const;
    bool UseRightToLeftReading() const;
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    const String& Caption() const { return FText; }
    void SetCaption(const String& Value) { SetText(Value); }
    String Text() const { return GetText(); }
    void SetText(const String& Value);

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }

    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    // A control takes on the actions that know how to work on it (HandlesTarget), such as the
    // standard edit actions on a focused edit box.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    // The context menu: shown on a right click or the context-menu key when it AutoPopups.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& Message);
    // Calls the handler of the message, or DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();
    TPoint ClientToScreen(const TPoint& P) const;
    TPoint ScreenToClient(const TPoint& P) const;
    TPoint ClientToParent(const TPoint& P, const TWinControl* AParent = nullptr) const;
    virtual bool Focused() const { return false; }
    bool IsRightToLeft() const { return UseRightToLeftAlignment(); }
    virtual bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TContextPopupEvent OnContextPopup;

protected:
    friend class TWinControl;
    friend class TControlActionLink;

    virtual TRect GetClientRect() const { return Rect(0, 0, FWidth, FHeight); }
    virtual String GetText() const { return FText; }
    virtual void SetTextValue(const String& Value);
    virtual void Click();
    virtual void DblClick();
    virtual void Resize();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos);
    virtual void DoContextPopup(const TPoint& MousePos, bool& Handled);
    virtual void Loaded() override;
    virtual void RequestAlign();
    // Multiplies bounds and font height by M / D (rounded), as for a change of screen density.
    virtual void ChangeScale(int M, int D);
    virtual void VisibleChanging() {}
    // Applies AutoSize: the size CanAutoSize proposes, when it agrees.
    virtual void AdjustSize();
    // NewWidth and NewHeight come in as the current size and leave as the size the control
    // wants; false keeps the current size.
    virtual bool CanAutoSize(int& NewWidth, int& NewHeight) { return true; }
    virtual TActionLink* CreateActionLink();
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    void UpdateAnchorRules();
    void SendCancelMode(TControl* Sender);

    // Message handlers.
    virtual void WMLButtonDown(TMessage& Message);
    virtual void WMLButtonDblClk(TMessage& Message);
    virtual void WMLButtonUp(TMessage& Message);
    virtual void WMRButtonDown(TMessage& Message);
    virtual void WMRButtonDblClk(TMessage& Message);
    virtual void WMRButtonUp(TMessage& Message);
    virtual void WMMButtonDown(TMessage& Message);
    virtual void WMMButtonUp(TMessage& Message);
    virtual void WMMouseMove(TMessage& Message);
    virtual void WMMouseWheel(TMessage& Message);
    virtual void WMCancelMode(TMessage& Message);
    virtual void WMWindowPosChanged(TMessage& Message);
    virtual void WMContextMenu(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMParentFontChanged(TMessage& Message);
    virtual void CMParentColorChanged(TMessage& Message);
    virtual void CMParentShowHintChanged(TMessage& Message);
    virtual void CMParentBiDiModeChanged(TMessage& Message);
    virtual void CMBiDiModeChanged(TMessage& Message);
    virtual void CMHitTest(TMessage& Message);
    virtual void CMMouseEnter(TMessage& Message);
    virtual void CMMouseLeave(TMessage& Message);
    virtual void CMHintShow(TMessage& Message) {}
    // WParam: 1 while a hint shows; LParam: the int pause in ms, which the control may change.
    virtual void CMHintShowPause(TMessage& Message) {}
    virtual void CMCancelMode(TMessage& Message) {}
    virtual void CMTextChanged(TMessage& Message) {}
    virtual void CMMouseWheel(TMessage& Message);

    TControlStyle FControlStyle;
    TControlState FControlState;
    bool FAutoSize = false;
    bool FParentFontChanging = false; // the font changes because the parent's did

private:
    void FontChanged(TObject* Sender);
    void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TMessage& Message, TMouseButton Button);
    void SetParentValue(TWinControl* AParent);

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TRect FAnchorRules;  // bounds when the anchors were last taken
    TSize FAnchorParent; // the parent's client size then
    bool FAnchorRulesValid = false;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor;
    bool FParentColor = true;
    TOwnedPtr<TFont> FFont;
    bool FParentFont = true;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    TCursor FCursor = crDefault;
    String FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    String FText;
    std::unique_ptr<TActionLink> FActionLink;
    TPopupMenu* FPopupMenu = nullptr; // cleared on free notification
    int FWheelAccumulator = 0;        // wheel movement short of a whole notch (WHEEL_DELTA), signed
};

class TWinControl : public TControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;
    // A control with no parent control that lives in a foreign window (pop-ups, embedded editors).
    static TWinControl* CreateParented(HWND ParentWindow);

    HWND Handle();
    HWND WindowHandle() const { return FHandle; }
    bool HandleAllocated() const { return FHandle != 0; }
    void HandleNeeded();
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls[Index]; }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(const TControl* Control) const;
    TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false,
                           bool AllLevels = false) const;
    void Broadcast(TMessage& Message);
    void NotifyControls(UINT Msg);
    void GetTabOrderList(std::vector<TWinControl*>& List) const;
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    void Realign();
    // Scales the control's size and font and its children's bounds and fonts by M / D; the
    // control keeps its position.
    void ScaleBy(int M, int D);
    // Paints the control, its frame and all its children, shown or hidden, onto Canvas with the
    // control's top-left corner at (X, Y), within Canvas's clip region.
    void PaintTo(TCanvas* Canvas, int X, int Y);

    TPoint ClientOrigin() const override;
    bool Showing() const override { return FShowing; }
    bool Focused() const override;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    int TabOrder() const;
    void SetTabOrder(int Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }

    void RecreateWnd();
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void PaintControls(HDC DC, TControl* First);
    void UpdateControlState();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

protected:
    TRect GetClientRect() const override;
    // The frame the window will get from its style; only consulted while there is no window.
    virtual TRect NonClientInsets() const;
    String GetText() const override;
    void SetTextValue(const String& Value) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    virtual void CreateHandle();
    virtual void DestroyHandle();
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect) {}
    virtual void PaintWindow(HDC DC);
    virtual void PaintHandler(TMessage& Message);
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(Char& Key);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void ShowControl(TControl* AControl) {}
    virtual void UpdateShowing();
    bool DoKeyDown(TMessage& Message);
    bool DoKeyUp(TMessage& Message);
    bool DoKeyPress(TMessage& Message);
    void UpdateBounds();
    void DefaultWindowProc(TMessage& Message);
    void RequestAlign() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Message handlers.
    virtual void WMPaint(TMessage& Message);
    virtual void WMEraseBkgnd(TMessage& Message);
    virtual void WMNCPaint(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMNCCalcSize(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMNCHitTest(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMSize(TMessage& Message);
    virtual void WMMove(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message) override;
    virtual void WMSetFocus(TMessage& Message);
    virtual void WMKillFocus(TMessage& Message);
    virtual void WMSetCursor(TMessage& Message);
    virtual void WMKeyDown(TMessage& Message);
    virtual void WMSysKeyDown(TMessage& Message);
    virtual void WMKeyUp(TMessage& Message);
    virtual void WMSysKeyUp(TMessage& Message);
    virtual void WMChar(TMessage& Message);
    virtual void WMGetDlgCode(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMCommand(TMessage& Message);
    virtual void WMHScroll(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMVScroll(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMTimer(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMDestroy(TMessage& Message) { DefaultHandler(Message); }
    virtual void WMNCDestroy(TMessage& Message);
    virtual void WMMouseActivate(TMessage& Message) { DefaultHandler(Message); }
    virtual void CNKeyDown(TMessage& Message);
    virtual void CNKeyUp(TMessage& Message);
    virtual void CNChar(TMessage& Message);
    virtual void CMDialogKey(TMessage& Message);
    virtual void CMDialogChar(TMessage& Message);
    virtual void CMChildKey(TMessage& Message) {}
    virtual void CMWantSpecialKey(TMessage& Message) {}
    virtual void CMEnter(TMessage& Message) { DoEnter(); }
    virtual void CMExit(TMessage& Message) { DoExit(); }
    virtual void CMShowingChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    virtual void CMCtl3DChanged(TMessage& Message);
    virtual void CMParentCtl3DChanged(TMessage& Message);
    virtual void CMRecreateWnd(TMessage& Message);
    virtual void CMInvalidate(TMessage& Message);
    virtual void CMFocusChanged(TMessage& Message);
    virtual void CMSysColorChange(TMessage& Message) { Broadcast(Message); }
    void CMCancelMode(TMessage& Message) override;
    void CMBiDiModeChanged(TMessage& Message) override;
    void ChangeScale(int M, int D) override;
    // The children part of ScaleBy: each child's bounds and font by M / D, this control untouched,
    // as a form scales the controls it reads when its text height changed.
    void ScaleControls(int M, int D);

    TWndProc FDefWndProc; // the window's procedure before ours, for DefaultHandler

private:
    friend class TControl;
    friend class TCustomForm;

    bool IsControlMouseMsg(TMessage& Message);
    void PaintClientTo(TCanvas& Target, const TPoint& Origin);
    void AlignOne(TControl* Control, TRect& Rect);
    void PaintGraphicChildren(const TRegion& Update);
    void UpdateTabStopStyle();

    HWND FHandle = 0;
    HWND FParentWindow = 0;
    std::vector<TControl*> FControls;   // graphic and windowed children, in z-order back to front
    std::vector<TWinControl*> FTabList; // windowed children in tab order
    bool FShowing = false;
    bool FTabStop = false;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    TBorderStyle FBorderStyle = bsNone;
    bool FDoubleBuffered = false;
    int FAlignLevel = 0;
    bool FRealignPending = false;
};

class TGraphicControl : public TControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGraphicControl();
    ~TGraphicControl() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;
    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void Dispatch(TMessage& Message) override;
    virtual void WMPaint(TMessage& Message);

private:
    TOwnedPtr<TCanvas> FCanvas;
};

class TCustomControl : public TWinControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomControl();
    ~TCustomControl() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;
    // Draws into the window only while the control paints (or when a DC was lent to it); outside
    // painting it still measures text with its font.
    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;

private:
    TOwnedPtr<TCanvas> FCanvas;
};

// Lends a control's canvas to a device context for one Paint(): the canvas draws on the DC's
// surface within its clip and lets go of both (and of its lock) however Paint() ends.
class TCanvasOnDc {
public:
    TCanvasOnDc(TCanvas& Canvas, HDC DC);
    ~TCanvasOnDc();
    TCanvasOnDc(const TCanvasOnDc&) = delete;
    TCanvasOnDc& operator=(const TCanvasOnDc&) = delete;

private:
    TCanvas& FCanvas;
};

// The windowed control whose window is Wnd; nullptr for windows of no control.
TWinControl* FindControl(HWND Wnd);
// The control (graphic children included) under a screen point.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// The control holding the mouse capture, a graphic control included.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The form that holds the control (its top parent when that is a form).
TCustomForm* GetParentForm(const TControl* Control, bool TopForm = true);
TCustomForm* ValidParentForm(const TControl* Control);

} // namespace kx
