// InplaceEditKx.h: the two interfaces between an edit box and a control that hosts it in place of
// a cell editor. The box offers IInplaceEditKx to its host; the host offers IInplaceEditHolderKx
// and sees the box's messages and keys before the box does. Neither side is reference counted:
// the host and the box are components that live as their owners decide.
#pragma once

#include "platform/rtl/Rect.h"
#include "platform/ui/Controls.h"

namespace kx {

class IInplaceEditKx {
public:
    virtual TFont* GetInplaceFont() = 0;
    // nullptr ends in-place mode; a host must offer IInplaceEditHolderKx.
    virtual void SetInplaceEditHolder(TWinControl* Holder) = 0;
    virtual void SetInplaceBorderStyle(TBorderStyle Value) = 0;
    virtual void SetInplaceFont(const TFont* Value) = 0;
    virtual void SetInplaceColor(TColor Value) = 0;
    virtual void SetInplaceOnKeyPress(const TKeyPressEvent& Handler) = 0;
    virtual void SetInplaceOnExit(const TNotifyEvent& Handler) = 0;

protected:
    ~IInplaceEditKx() = default;
};

class IInplaceEditHolderKx {
public:
    // Asked by a box that would be read-only; true makes it writable.
    virtual bool EditHolderAcceptsEditor(TWinControl* Editor) = 0;
    // The host's last left press (screen point and message time), for a double click that began on
    // the host; the host forgets the time once it has answered.
    virtual void TakeMouseDownInfo(TPoint& ScreenPos, int& MessageTime) = 0;
    // Sees every message of the box first; a non-zero Message.Result consumes it.
    virtual void EditHolderWindowMessageHook(TWinControl* Editor, TMessage& Message) = 0;
    // Clearing Key ends the box's own handling.
    virtual void EditHolderKeyDownHook(TWinControl* Editor, Word& Key, TShiftState Shift) = 0;
    virtual void EditHolderKeyPressHook(TWinControl* Editor, Char& Key) = 0;
    virtual void EditHolderKeyUpHook(TWinControl* Editor, Word& Key, TShiftState Shift) = 0;

protected:
    ~IInplaceEditHolderKx() = default;
};

} // namespace kx
