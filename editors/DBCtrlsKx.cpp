// DBCtrlsKx.cpp: see the header.
#include "editors/DBCtrlsKx.h"

#include "editors/DBCheckBoxKx.h"
#include "editors/DBComboBoxKx.h"
#include "editors/DBDateTimeEditKx.h"
#include "editors/DBEditKx.h"
#include "editors/DBImageKx.h"
#include "editors/DBMemoKx.h"
#include "editors/DBNumberEditKx.h"
#include "editors/DBRichEditKx.h"
#include "editors/FieldTextKx.h"
#include "editors/MemoEditFormsKx.h"
#include "editors/PictureEditFormsKx.h"
#include "editors/RichEditFormsKx.h"

#include "gridbase/ControlPaintKx.h"
#include "platform/db/FieldWriteHook.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

// Holds the process-wide defaults of the edit boxes and fills them in at start-up, next to two
// small helpers for text conversion and text placement. The pointers begin as null by constant
// initialisation, so code that runs before InitDBCtrlsKxUnit() sees no default rather than
// garbage. InitDBCtrlsKxUnit() also installs the field writers, starts the memo, picture and rich
// edit form units and registers the box classes.
TDefaultEditButtonActionProcKx DefaultEditButtonActionProcKx = nullptr;
const TClassRef* DefaultDropDownEditorFormClassKx = nullptr;
const TClassRef* DefaultRichEditorFormClassKx = nullptr;
bool FlatEditFrameUnderStylesKx = false;

namespace {

bool UnitStarted = false;

} // namespace

String VarToStrSafe(const Variant& Value) {
    if (Value.IsArray()) {
        return String();
    }
    try {
        return VarToStr(Value);
    } catch (const Exception&) {
        return String();
    }
}

TPoint CalcEditTextOrigin(TCustomDBEditKx& Box) {
    // Right-aligned, the margin is measured from the right edge: a client width of 100 with
    // R.Right at 97 gives 3. X can turn negative, as a margin of 3 less an image width of 16 gives
    // -13.
    TPoint Result;
    Result.Y = Box.TextTopOffset();
    TRect R;
    SendMessage(Box.Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
    const int Left = Box.UseRightToLeftAlignment() ? Box.ClientWidth() - R.Right : R.Left;
    Result.X = Left - Box.ImageWidth();
    return Result;
}

void InitDBCtrlsKxUnit() {
    if (UnitStarted) {
        return;
    }
    // Set before the steps below, so a call made from within one of them returns at once.
    UnitStarted = true;
    RefreshDefaultEditButtonWidth();
    // The platform's own data-aware controls and the drop-down forms' values handed back write a
    // user's value through the one routine too.
    SetUserFieldWriters({&WriteFieldTextKx, &WriteFieldValueKx, &FieldHoldsValueKx});
    InitMemoEditFormsKxUnit();
    DefaultEditButtonActionProcKx = &DefaultEditControlButtonAction;
    DefaultDropDownEditorFormClassKx = &TMemoEditWinKx::StaticClass();
    FlatEditFrameUnderStylesKx = false;
    InitPictureEditFormsKxUnit();
    InitRichEditFormsKxUnit();
    DefaultRichEditorFormClassKx = &TRichEditWinKx::StaticClass();
    DefaultRichEditButtonActionProcKx = &DefaultRichEditButtonAction;
    // The data-aware boxes, found by name when a form is read.
    for (const TClassRef* Box :
         {&TDBEditKx::StaticClass(), &TDBMemoKx::StaticClass(), &TDBComboBoxKx::StaticClass(),
          &TDBNumberEditKx::StaticClass(), &TDBDateTimeEditKx::StaticClass(), &TDBRichEditKx::StaticClass(),
          &TDBCheckBoxKx::StaticClass(), &TDBImageKx::StaticClass()}) {
        // A new box class has to join the list above to be registered here.
        RegisterClass(*Box);
    }
}

} // namespace kx
