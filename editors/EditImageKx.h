// EditImageKx.h: the edit box's image strip (TEditImageKx).
//
// The image shows one picture of an image list at the box's left (right in right-to-left
// alignment); a change of its settings sends the box WM_EDITIMAGECHANGEDKx so it rebuilds its
// window.
#pragma once

#include "editors/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/ui/Controls.h"

namespace kx {

class TImageList;

class TEditImageKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TWinControl* EditControl);
    void Assign(const TPersistent* Source) override;

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    bool UseImageHeight() const { return FUseImageHeight; }
    void SetUseImageHeight(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    // Width of the strip: 0 while hidden or without images, else the picture width plus 4.
    int DrawWidth() const;

private:
    void Changed();

    TWinControl* FEditControl = nullptr;
    int FImageIndex = -1;
    TImageList* FImages = nullptr; // not owned
    bool FUseImageHeight = true;
    bool FVisible = false;
    int FWidth = 0;
};

} // namespace kx
