// StdCtrls.h: the standard controls drawn by the platform itself: TLabel, TButton, TCheckBox,
// TRadioButton, TGroupBox and TScrollBar.
//
// All paint through the style services (classic look unless they are switched on). Buttons and
// check boxes take their accelerator ('&' in the caption) through CM_DIALOGCHAR, which a form
// broadcasts when the focused control does not want the character; a label hands its accelerator
// to FocusControl. Enter and Escape reach TButton as CM_DIALOGKEY: the focused button answers
// Enter, otherwise the Default one; the Cancel button answers Escape. A button with a ModalResult
// sets it on its form when clicked, which ends the form's modal loop.
// Invariant: at most one TRadioButton of one parent is checked, as far as they were checked
// through SetChecked or clicks.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollBarGeometry.h"

namespace kx {

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// Whether Str marks the key's letter with '&' ("&&" is a literal '&'); case-insensitive.
bool IsAccel(Char Key, const String& Str);
// The caption without its accelerator marks ("&Yes" gives "Yes", "a&&b" gives "a&b").
String StripHotkey(const String& Str);

class TCustomLabel : public TGraphicControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    void SetAutoSize(bool Value) override;
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);

protected:
    void Paint() override;
    void AdjustSize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Dispatch(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    virtual void CMDialogChar(TMessage& Message);
    // DT_* flags of the caption; CalcOnly leaves out the vertical layout.
    unsigned TextFlags() const;

private:
    // The caption's extent for WrapWidth (0: one line per paragraph), measured again only when the
    // text, the flags, the width or the font changed since the last time.
    TRect MeasureCaption(int WrapWidth);

    struct TMeasured {
        String Text;
        unsigned Flags = 0;
        int WrapWidth = -1;
        TRect Extent;
    };
    TMeasured FMeasured;
    TOwnedPtr<TFont> FMeasuredFont; // the font of FMeasured; null: none yet
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr; // cleared on free notification
};

class TLabel : public TCustomLabel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// The common part of the push button, the check box and the radio button: pressed state with
// mouse capture, the space bar, the accelerator and the focus rectangle.
class TButtonControl : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

protected:
    bool Pressed() const { return FPressed; }
    bool Hot() const { return FHot; }
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void CMDialogChar(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    // What a press released over the control does (a click, a toggle).
    virtual void Activate() { Click(); }
    void SetPressed(bool Value);

private:
    bool FPressed = false;
    bool FSpaceDown = false;
    bool FHot = false;
};

class TButton : public TButtonControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }

    void Click() override;

protected:
    void Paint() override;
    void WMGetDlgCode(TMessage& Message) override;
    void CMDialogKey(TMessage& Message) override;
    void CMFocusChanged(TMessage& Message) override;

private:
    // The default frame shows on the focused button, or on the Default one when focus is elsewhere.
    bool ShowsDefaultFrame() const;

    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

class TCustomCheckBox : public TButtonControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    // taRightJustify (default): the box at the left and the text to its right.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // Advances the state as a click does: unchecked, (grayed,) checked, unchecked.
    virtual void Toggle();

protected:
    void Paint() override;
    // A click tells the parent (BN_CLICKED), which reflects it back as CN_COMMAND, as a native
    // check box does; the reflected notification toggles.
    void Activate() override;
    void Dispatch(TMessage& Message) override;
    virtual void CNCommand(TMessage& Message);
    // The box and text rectangles inside the client area.
    void Layout(TRect& Box, TRect& Text) const;
    virtual void PaintBox(const TRect& Box);

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
    bool FWordWrap = false;
};

class TCheckBox : public TCustomCheckBox {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

class TRadioButton : public TCustomCheckBox {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void SetChecked(bool Value);

protected:
    void Activate() override;
    void PaintBox(const TRect& Box) override;
};

class TGroupBox : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CMTextChanged(TMessage& Message) override { Invalidate(); }
};

class TScrollBar : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    int Min() const { return FMin; }
    void SetMin(int Value) { SetParams(FPosition, Value, FMax); }
    int Max() const { return FMax; }
    void SetMax(int Value) { SetParams(FPosition, FMin, Value); }
    int Position() const { return FPosition; }
    void SetPosition(int Value) { SetParams(Value, FMin, FMax); }
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value);
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int Value) { FSmallChange = Value; }
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int Value) { FLargeChange = Value; }
    // EInvalidOperation when Min > Max; the position is kept inside the range.
    void SetParams(int APosition, int AMin, int AMax);

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);
    virtual void Change();

private:
    TScrollBarGeometry Geometry() const;
    void DoScroll(TScrollCode Code, int NewPos);

    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FPageSize = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
    int FDragOffset = -1;                           // where the thumb was grabbed, along the bar; -1 when not dragging
    TScrollBarPart FPressed = TScrollBarPart::None; // the arrow held down, shown pushed
};

} // namespace kx
