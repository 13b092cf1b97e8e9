// DBEditKxInternal.h: helpers shared by the edit box's source files and the axis grid's cell editor.
#pragma once

#include "platform/db/Field.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"

#include <cstdint>

namespace kx {

// A field whose size limits the length of its text.
inline bool IsStringFieldKx(const TField* Field) {
    const TFieldType Type = Field->DataType();
    return Type == ftString || Type == ftWideString || Type == ftFixedChar || Type == ftFixedWideChar || Type == ftGuid;
}

// The client point a mouse message carries (two signed 16-bit coordinates).
inline TPoint MessagePointKx(const TMessage& Message) {
    return TPoint{static_cast<int16_t>(Message.LParam & 0xFFFF), static_cast<int16_t>((Message.LParam >> 16) & 0xFFFF)};
}

inline bool IsMouseButtonMessageKx(UINT Msg) {
    return Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONUP || Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDOWN ||
           Msg == WM_RBUTTONUP || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONUP ||
           Msg == WM_MBUTTONDBLCLK;
}

// Passes a press dragged from Source (which holds the mouse capture) into an open pop-up: once the
// point, given in Source's client coordinates, lies in Area of the pop-up's client (its whole
// client when Area is empty), Source gives up the capture and the pop-up is pressed there, so the
// release there picks what lies under it. Whether the press was passed.
inline bool PassDragIntoPopupKx(TControl* Source, const TPoint& Point, TWinControl* Popup, const TRect& Area = {}) {
    if (!Source || !Popup || GetCaptureControl() != Source) {
        return false;
    }
    const TPoint P = Popup->ScreenToClient(Source->ClientToScreen(Point));
    if (!PtInRect(IsRectEmpty(Area) ? Popup->ClientRect() : Area, P)) {
        return false;
    }
    Source->Perform(WM_CANCELMODE, 0, 0);
    Popup->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.X, P.Y));
    return true;
}

} // namespace kx
