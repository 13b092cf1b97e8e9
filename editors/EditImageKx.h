// EditImageKx.h: the edit box's image strip (TEditImageKx) and the pop-up list its MRU list drops
// down while the user types (TMRUListboxKx).
//
// The image shows one picture of an image list at the box's left (right in right-to-left
// alignment); a change of its settings sends the box WM_EDITIMAGECHANGEDKx so it rebuilds its
// window. The list box is a pop-up window shown without activation under (or above) the box; it
// never takes the focus, the box sends it the navigation keys, and a size grip lets the user make
// it longer or wider, which the MRU list keeps for the next time.
#pragma once

#include "editors/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/ui/Controls.h"

namespace kx {

class TImageList;
class TSizeGripKx;
class TStringList;
class TStrings;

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

// The MRU list's drop-down: a plain pop-up list of its own (the library's pop-up list box is not
// used here).
class TMRUListboxKx : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TMRUListboxKx();
    ~TMRUListboxKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TStrings* Items() const;
    int Count() const;
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    int GetTextHeight();
    int RowCount() const;
    void SetRowCount(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    // The user resized the list with its grip since the flag was cleared.
    bool SizeGripResized() const { return FSizeGripResized; }
    void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
    bool InternalResizing() const { return FInternalResizing; }
    void SetInternalResizing(bool Value) { FInternalResizing = Value; }
    TSizeGripKx* SizeGrip() const { return FSizeGrip; }
    // Moves the selection by a navigation key; false for any other key.
    bool NavigateByKey(Word Key);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMKeyDown(TMessage& Message) override;
    void WMMouseActivate(TMessage& Message) override;

private:
    int ItemAt(int Y) const;
    void MakeVisible(int Index);
    int BorderHeight() const;

    TOwnedPtr<TStringList> FItems;
    TSizeGripKx* FSizeGrip = nullptr; // child, freed with the list
    int FItemIndex = -1;
    int FItemHeight = 16;
    int FTopIndex = 0;
    bool FSorted = false;
    bool FSizeGripResized = false;
    bool FInternalResizing = false;
};

} // namespace kx
