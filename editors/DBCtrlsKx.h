// DBCtrlsKx.h: the services of the data-aware editors' unit: its process-wide variables, through
// which start-up connects the edit boxes to the default editor windows and actions, the safe
// Variant-to-text conversion, the edit window's text origin, and the unit's start-up.
// The variables are set once by InitDBCtrlsKxUnit() and read wherever an edit box or an edit
// button falls back to a default; those whose targets do not exist yet stay null, which every
// reader treats as "no default".
#pragma once

#include "editors/Forward.h"
#include "gridbase/Forward.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TClassRef;

// The default action of an edit button of an edit box, in its press form (IsMouseDown) or its
// click form.
using TDefaultEditButtonActionProcKx = void (*)(TCustomDBEditKx* EditControl, TEditButtonKx* Button,
                                                TEditButtonControlKx* ButtonControl, bool IsMouseDown, bool& AutoRepeat,
                                                bool& Handled);

extern TDefaultEditButtonActionProcKx DefaultEditButtonActionProcKx;
// The unit's default action: a drop-down style button's press opens its form (the default editor
// window when it names none); an ellipsis or glyph button's click edits the text in the memo window.
void DefaultEditControlButtonAction(TCustomDBEditKx* EditControl, TEditButtonKx* Button,
                                    TEditButtonControlKx* ButtonControl, bool IsMouseDown, bool& AutoRepeat,
                                    bool& Handled);
// The drop-down form class whose shared instance edits a box's text by default.
extern const TClassRef* DefaultDropDownEditorFormClassKx;
extern const TClassRef* DefaultRichEditorFormClassKx;
// With visual styles in force a flat box draws its own frame only when this is on.
extern bool FlatEditFrameUnderStylesKx;

// Empty for a Variant array, Null and anything that cannot be converted; never raises.
String VarToStrSafe(const Variant& Value);
// Where the edit window starts its text: X the horizontal margin (less the box's image width),
// Y the top of the text line.
TPoint CalcEditTextOrigin(TCustomDBEditKx& Box);

// Runs once; a second call does nothing. The unit has no clean-up of its own.
void InitDBCtrlsKxUnit();

} // namespace kx
