// EditImageKx.cpp: see the header.
#include "editors/EditImageKx.h"

#include "editors/DBEditKx.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

// Holds the settings of an edit box's picture strip and tells the box when they change. The
// setters ignore an equal value; a new one is stored first, then passed on through Changed(), or
// by a plain repaint for the picture index. Without an edit control they only store.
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
    // Before the window exists there is nothing to rebuild, and asking for its handle could create
    // it too early.
    if (FEditControl && FEditControl->HandleAllocated()) {
        FEditControl->Perform(WM_EDITIMAGECHANGEDKx, reinterpret_cast<WPARAM>(this), 0);
    }
}

void TEditImageKx::SetImageIndex(int Value) {
    if (Value == FImageIndex) {
        return;
    }
    FImageIndex = Value;
    // DrawWidth() does not depend on the index, so a repaint is enough.
    if (FEditControl) {
        FEditControl->Invalidate();
    }
}

void TEditImageKx::SetImages(TImageList* Value) {
    if (Value == FImages) {
        return;
    }
    FImages = Value;
    // The list is not owned, so the edit control asks to be told when it is freed.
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
    // With a 16-pixel list, width 0 gives 20; a set width of 24 gives 28.
    return (FWidth > 0 ? FWidth : FImages->Width()) + 4;
}

} // namespace kx
