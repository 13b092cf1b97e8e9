// MemoEditFormsKx.cpp: see the header.
#include "editors/MemoEditFormsKx.h"

#include "editors/DBCtrlsKx.h"
#include "gridbase/DynVarsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdEdit.h"

namespace kx {

// Edits plain text in one shared memo window that carries its text in a parameter bag.
// MemoEditText puts the text in item 0 of a temporary bag, attaches the bag to the window, runs it
// modally and reads item 0 back on OK. Inside the window the init handler moves the item into the
// memo, and the return handler moves the memo back into the item. InitMemoEditFormsKxUnit must run
// before DefaultEditTextProcKx can be called, because until then, and again after
// DoneMemoEditFormsKxUnit, the pointer is null.
TEditTextProcKx DefaultEditTextProcKx = nullptr;

namespace {

// Does not own the window: the application does, and Destroy resets this pointer.
TMemoEditWinKx* GlobalMemoEditWin = nullptr;

enum class TMemoGlyph { Ok, Cancel };

// 16 by 16 on fuchsia, which the bottom-left pixel keeps so the button takes it as transparent:
// a green tick for OK, a red cross for Cancel.
TBitmap* NewMemoGlyph(TMemoGlyph Kind) {
    constexpr int Size = 16;
    // The caller owns the returned bitmap.
    TBitmap* Bitmap = New<TBitmap>();
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Size, Size);
    TCanvas* C = Bitmap->Canvas();
    C->Brush()->SetColor(clFuchsia);
    C->FillRect(Rect(0, 0, Size, Size));
    C->Pen()->SetWidth(2);
    if (Kind == TMemoGlyph::Ok) {
        C->Pen()->SetColor(RGB(0, 128, 0));
        C->MoveTo(3, 8);
        C->LineTo(6, 11);
        C->LineTo(13, 4);
    } else {
        C->Pen()->SetColor(RGB(192, 0, 0));
        C->MoveTo(4, 4);
        C->LineTo(12, 12);
        C->MoveTo(12, 4);
        C->LineTo(4, 12);
    }
    C->SetPixel(0, Size - 1, clFuchsia);
    return Bitmap;
}

void SetMemoGlyph(TSpeedButton* Button, TMemoGlyph Kind) {
    // The bitmap is freed when this function returns, so the button is only lent it for the call.
    TOwnedPtr<TBitmap> Glyph(NewMemoGlyph(Kind));
    Button->SetGlyph(Glyph.get());
}

} // namespace

const TClassRef& TMemoEditWinKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemoEditWinKx>(u"TMemoEditWinKx", &TCustomDropDownFormKx::StaticClass());
    return Ref;
}

void TMemoEditWinKx::CreateNew(TComponent* AOwner) {
    TCustomDropDownFormKx::CreateNew(AOwner);
    SetCaption(u"MemoEditWinKx");
    SetClientWidth(447);
    SetClientHeight(324);
    SetColor(clBtnFace);
    SetParentFont(true);
    FPanel1 = New<TPanel>(this);
    FPanel1->SetParent(this);
    FPanel1->SetAlign(alRight);
    FPanel1->SetWidth(80);
    FPanel1->SetBevelOuter(bvNone);
    FPanel1->SetShowCaption(false);
    FBevel1 = New<TBevel>(this);
    FBevel1->SetParent(this);
    FBevel1->SetAlign(alRight);
    FBevel1->SetWidth(2);
    FBevel1->SetShape(bsLeftLine);
    // Aligned to the client area, the memo takes the width the panel and bevel leave: 447 - 80 - 2
    // = 365.
    FMemo1 = New<TMemo>(this);
    FMemo1->SetParent(this);
    FMemo1->SetAlign(alClient);
    FMemo1->SetBorderStyle(bsNone);
    FMemo1->SetScrollBars(ssVertical);
    FsbOk = New<TSpeedButton>(this);
    FsbOk->SetParent(FPanel1);
    // Coordinates are relative to the panel: 6 + 68 leaves a margin of 6 on its right, and the
    // next button starts at 15 + 22 + 3 = 40.
    FsbOk->SetBounds(6, 15, 68, 22);
    FsbOk->SetCaption(u"OK");
    SetMemoGlyph(FsbOk, TMemoGlyph::Ok);
    FsbOk->OnClick = TNotifyEvent(this, &TMemoEditWinKx::sbOkClick);
    FsbCancel = New<TSpeedButton>(this);
    FsbCancel->SetParent(FPanel1);
    FsbCancel->SetBounds(6, 40, 68, 22);
    FsbCancel->SetCaption(u"Отмена");
    SetMemoGlyph(FsbCancel, TMemoGlyph::Cancel);
    FsbCancel->OnClick = TNotifyEvent(this, &TMemoEditWinKx::sbCancelClick);
    // Both handlers use FMemo1 unchecked, and the first also FsbOk, so they are attached once
    // those controls exist.
    OnInitForm = TInitDropDownFormEventKx(this, &TMemoEditWinKx::CustomDropDownFormKxInitForm);
    OnReturnParams = TPutBackFormParamsEventKx(this, &TMemoEditWinKx::CustomDropDownFormKxReturnParams);
}

void TMemoEditWinKx::Destroy() {
    // Another instance of the class may be destroyed without disturbing the shared one; after the
    // shared one goes, GetGlobalRef makes a new window.
    if (GlobalMemoEditWin == this) {
        GlobalMemoEditWin = nullptr;
    }
    TCustomDropDownFormKx::Destroy();
}

TMemoEditWinKx* TMemoEditWinKx::GetGlobalRef() {
    if (!GlobalMemoEditWin) {
        GlobalMemoEditWin = New<TMemoEditWinKx>(Application());
    }
    return GlobalMemoEditWin;
}

void TMemoEditWinKx::CustomDropDownFormKxInitForm(TCustomDropDownFormKx*, TDynVarsKx* DynParams) {
    if (DynParams && DynParams->Count() > 0) {
        FMemo1->SetText(VarToStrSafe(DynParams->GetItem(0)->Value()));
    }
    // Set both ways at each opening, since the reused window may still carry the previous caller's
    // read-only state.
    FsbOk->SetEnabled(!ReadOnly());
    FMemo1->SetReadOnly(ReadOnly());
}

void TMemoEditWinKx::CustomDropDownFormKxReturnParams(TCustomDropDownFormKx*, TDynVarsKx* DynParams) {
    if (!DynParams) {
        return;
    }
    // A bag that came without an item gets one, so an accepted edit is never lost.
    if (DynParams->Count() == 0) {
        DynParams->CreateDynVar(String(), Variant(FMemo1->Text()));
        return;
    }
    DynParams->GetItem(0)->SetValue(Variant(FMemo1->Text()));
}

// Storing the result ends a modal run; a drop-down has no modal loop waiting for it, so it is
// closed explicitly, after the result is set.
void TMemoEditWinKx::Finish(TModalResult Result) {
    SetModalResult(Result);
    if (DropDownMode()) {
        Close();
    }
}

void TMemoEditWinKx::sbOkClick(TObject*) {
    Finish(mrOk);
}

void TMemoEditWinKx::sbCancelClick(TObject*) {
    Finish(mrCancel);
}

bool MemoEditText(String& Text, const TRect& /*Rect*/, bool ReadOnly) {
    TMemoEditWinKx* Win = TMemoEditWinKx::GetGlobalRef();
    auto* Intf = dynamic_cast<IDynParamsInteractableKx*>(Win);
    if (!Intf) {
        return false;
    }
    TOwnedPtr<TDynVarsKx> Bag(New<TDynVarsKx>(static_cast<TPersistent*>(nullptr)));
    Bag->CreateDynVar(String(), Variant(Text));
    Intf->SetDynParams(Bag.get());
    // Declared after Bag, so it is destroyed first: the shared window drops its pointer before the
    // bag is freed, on every way out, exceptions included.
    const TScopeExit Detach([&] { Intf->SetDynParams(nullptr); });
    // Must precede ShowModal, because the init handler reads it while setting up the controls.
    Win->SetReadOnly(ReadOnly);
    if (Win->ShowModal() != mrOk) {
        return false;
    }
    Text = VarToStrSafe(Intf->GetDynParams()->GetItem(0)->Value());
    return true;
}

namespace {
bool MemoUnitStarted = false;
} // namespace

void InitMemoEditFormsKxUnit() {
    if (MemoUnitStarted) {
        return;
    }
    MemoUnitStarted = true;
    InitDropDownFormKxUnit();
    RegisterClass(TMemoEditWinKx::StaticClass());
    // Registers a function, not a window, so the window is created only when the reference is
    // first asked for.
    RegisterDropDownFormGlobalRef(TMemoEditWinKx::StaticClass(),
                                  [] { return static_cast<TCustomForm*>(TMemoEditWinKx::GetGlobalRef()); });
    DefaultEditTextProcKx = &MemoEditText;
}

void DoneMemoEditFormsKxUnit() {
    if (!MemoUnitStarted) {
        return;
    }
    // Clearing the flag lets the unit be initialised again. The window itself is not destroyed
    // here.
    MemoUnitStarted = false;
    DefaultEditTextProcKx = nullptr;
    UnRegisterDropDownFormGlobalRef(TMemoEditWinKx::StaticClass());
    UnRegisterClass(TMemoEditWinKx::StaticClass());
}

} // namespace kx
