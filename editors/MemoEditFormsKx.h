// MemoEditFormsKx.h: TMemoEditWinKx, the drop-down window that edits a longer plain text, and the
// process-wide text-edit procedure that runs it as a dialog.
//
// The text travels in item 0 of the parameter bag: read when the window opens (a bag without items
// leaves the memo as it was) and written back on OK (added when the bag has no item). A read-only
// window disables OK and makes the memo read-only. One window serves the whole process.
#pragma once

#include "editors/DropDownFormKx.h"

namespace kx {

class TBevel;
class TMemo;
class TPanel;
class TSpeedButton;

class TMemoEditWinKx : public TCustomDropDownFormKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void CreateNew(TComponent* AOwner) override;
    void Destroy() override;

    TMemo* Memo1() const { return FMemo1; }
    TSpeedButton* sbOk() const { return FsbOk; }
    TSpeedButton* sbCancel() const { return FsbCancel; }

    // The process-wide window, made on first use with the application as owner.
    static TMemoEditWinKx* GetGlobalRef();

private:
    void CustomDropDownFormKxInitForm(TCustomDropDownFormKx* Sender, TDynVarsKx* DynParams);
    void CustomDropDownFormKxReturnParams(TCustomDropDownFormKx* Sender, TDynVarsKx* DynParams);
    void sbOkClick(TObject* Sender);
    void sbCancelClick(TObject* Sender);
    void Finish(TModalResult Result);

    TMemo* FMemo1 = nullptr;
    TBevel* FBevel1 = nullptr;
    TPanel* FPanel1 = nullptr;
    TSpeedButton* FsbOk = nullptr;
    TSpeedButton* FsbCancel = nullptr;
};

// Edits Text in the memo window as a dialog; true and the new text on OK. The rectangle is unused.
using TEditTextProcKx = bool (*)(String& Text, const TRect& Rect, bool ReadOnly);
extern TEditTextProcKx DefaultEditTextProcKx;
bool MemoEditText(String& Text, const TRect& Rect, bool ReadOnly);

// Registers the window class and sets DefaultEditTextProcKx; runs once.
void InitMemoEditFormsKxUnit();
void DoneMemoEditFormsKxUnit();

} // namespace kx
