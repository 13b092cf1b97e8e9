// EditImageKx.cpp: see the header.
#include "editors/EditImageKx.h"

#include "editors/DBEditKx.h"
#include "gridbase/SizeGripKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

// --- edit image ---

const TClassRef& TEditImageKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TEditImageKx>(u"TEditImageKx", &TPersistent::StaticClass());
    return Ref;
}

void TEditImageKx::Create(TWinControl* EditControl) {
    FEditControl = EditControl;
}

void TEditImageKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TEditImageKx*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    SetImages(Src->FImages);
    SetVisible(Src->FVisible);
    SetWidth(Src->FWidth);
    SetImageIndex(Src->FImageIndex);
}

void TEditImageKx::Changed() {
    if (FEditControl && FEditControl->HandleAllocated()) {
        FEditControl->Perform(WM_EDITIMAGECHANGEDKx, reinterpret_cast<WPARAM>(this), 0);
    }
}

void TEditImageKx::SetImageIndex(int Value) {
    if (Value == FImageIndex) {
        return;
    }
    FImageIndex = Value;
    if (FEditControl) {
        FEditControl->Invalidate();
    }
}

void TEditImageKx::SetImages(TImageList* Value) {
    if (Value == FImages) {
        return;
    }
    FImages = Value;
    if (FImages && FEditControl) {
        FImages->FreeNotification(FEditControl);
    }
    Changed();
}

void TEditImageKx::SetUseImageHeight(bool Value) {
    if (Value != FUseImageHeight) {
        FUseImageHeight = Value;
        Changed();
    }
}

void TEditImageKx::SetVisible(bool Value) {
    if (Value != FVisible) {
        FVisible = Value;
        Changed();
    }
}

void TEditImageKx::SetWidth(int Value) {
    if (Value != FWidth) {
        FWidth = Value;
        Changed();
    }
}

int TEditImageKx::DrawWidth() const {
    if (!FVisible || !FImages) {
        return 0;
    }
    return (FWidth > 0 ? FWidth : FImages->Width()) + 4;
}

// --- MRU list box ---

const TClassRef& TMRUListboxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMRUListboxKx>(u"TMRUListboxKx", &TCustomControl::StaticClass());
    return Ref;
}

TMRUListboxKx::TMRUListboxKx() = default;
TMRUListboxKx::~TMRUListboxKx() = default;

void TMRUListboxKx::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    FItems.reset(New<TStringList>());
    SetVisible(false);
    SetColor(clWindow);
    FSizeGrip = New<TSizeGripKx>(this);
    FSizeGrip->SetHostControl(this); // the grip makes its window inside its host's
}

void TMRUListboxKx::Destroy() {
    FSizeGrip = nullptr; // a child component, freed with the list
    TCustomControl::Destroy();
}

void TMRUListboxKx::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP; // the frame is painted, so the rows know its width
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
}

void TMRUListboxKx::WMMouseActivate(TMessage& Message) {
    Message.Result = MA_NOACTIVATE;
}

TStrings* TMRUListboxKx::Items() const {
    return FItems.get();
}

int TMRUListboxKx::Count() const {
    return FItems->Count();
}

void TMRUListboxKx::SetSorted(bool Value) {
    FSorted = Value;
    FItems->SetSorted(Value);
}

int TMRUListboxKx::BorderHeight() const {
    return 2;
}

int TMRUListboxKx::GetTextHeight() {
    Canvas()->Font()->Assign(Font());
    return Canvas()->TextHeight(u"Wg");
}

void TMRUListboxKx::SetItemHeight(int Value) {
    FItemHeight = std::max(Value, 1);
    Invalidate();
}

int TMRUListboxKx::RowCount() const {
    return std::max((ClientHeight() - BorderHeight()) / FItemHeight, 1);
}

void TMRUListboxKx::SetRowCount(int Value) {
    const bool Was = FInternalResizing;
    FInternalResizing = true;
    SetHeight(std::max(Value, 1) * FItemHeight + BorderHeight());
    FInternalResizing = Was;
}

void TMRUListboxKx::Resize() {
    TCustomControl::Resize();
    if (!FInternalResizing && Visible()) {
        FSizeGripResized = true;
    }
    if (FSizeGrip) {
        FSizeGrip->UpdatePosition();
    }
}

void TMRUListboxKx::SetItemIndex(int Value) {
    Value = std::clamp(Value, -1, Count() - 1);
    if (Value == FItemIndex) {
        return;
    }
    FItemIndex = Value;
    MakeVisible(Value);
    Invalidate();
}

void TMRUListboxKx::MakeVisible(int Index) {
    if (Index < 0) {
        return;
    }
    if (Index < FTopIndex) {
        FTopIndex = Index;
    } else if (Index >= FTopIndex + RowCount()) {
        FTopIndex = Index - RowCount() + 1;
    }
}

int TMRUListboxKx::ItemAt(int Y) const {
    const int Index = FTopIndex + (Y - 1) / FItemHeight;
    return Y >= 1 && Index < Count() ? Index : -1;
}

bool TMRUListboxKx::NavigateByKey(Word Key) {
    const int Page = std::max(RowCount() - 1, 1);
    switch (Key) {
    case VK_UP:
        SetItemIndex(FItemIndex < 0 ? Count() - 1 : std::max(FItemIndex - 1, 0));
        return true;
    case VK_DOWN:
        SetItemIndex(FItemIndex + 1);
        return true;
    case VK_PRIOR:
        SetItemIndex(std::max(FItemIndex - Page, 0));
        return true;
    case VK_NEXT:
        SetItemIndex(FItemIndex + Page);
        return true;
    case VK_HOME:
        SetItemIndex(0);
        return true;
    case VK_END:
        SetItemIndex(Count() - 1);
        return true;
    default:
        return false;
    }
}

void TMRUListboxKx::WMKeyDown(TMessage& Message) {
    if (!NavigateByKey(static_cast<Word>(Message.WParam))) {
        TCustomControl::WMKeyDown(Message);
    }
}

void TMRUListboxKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && ItemAt(Y) >= 0) {
        SetItemIndex(ItemAt(Y));
    }
}

void TMRUListboxKx::Paint() {
    TCanvas& C = *Canvas();
    C.Font()->Assign(Font());
    const TRect Client = ClientRect();
    C.Brush()->SetColor(Color());
    C.FillRect(Client);
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clWindowFrame));
    C.FrameRect(Client);
    for (int I = FTopIndex; I < Count(); ++I) {
        const int Top = 1 + (I - FTopIndex) * FItemHeight;
        if (Top >= Client.Bottom - 1) {
            break;
        }
        TRect R{1, Top, Client.Right - 1, std::min(Top + FItemHeight, Client.Bottom - 1)};
        const bool Selected = I == FItemIndex;
        C.Brush()->SetColor(StyleServices()->GetSystemColor(Selected ? clHighlight : Color()));
        C.Font()->SetColor(StyleServices()->GetSystemColor(Selected ? clHighlightText : Font()->Color()));
        C.TextRect(R, R.Left + 2, R.Top, FItems->Strings(I));
    }
}

} // namespace kx
