// ButtonGroup.h: TButtonGroup, a panel of equal buttons laid out in rows, each an item of a
// collection with a caption and an image index into the group's image list.
//
// The buttons flow left to right and wrap at the client width (gboFullSize: one per row, as wide
// as the client). A click on a button makes it the ItemIndex, runs the item's OnClick, then the
// group's OnButtonClicked and OnItemClick (or OnClick when neither is set). Items tell the group of
// every change through the collection, which repaints it.
// Invariant: -1 <= ItemIndex() < Items()->Count().
#pragma once

#include "platform/classes/Collection.h"
#include "platform/ui/Controls.h"

#include <memory>

namespace kx {

class TImageList;
class TButtonGroup;

enum class TGrpButtonOption { gboAllowReorder, gboFullSize, gboGroupStyle, gboShowCaptions };
using TGrpButtonOptions = TSet<TGrpButtonOption, 4>;
constexpr TGrpButtonOption gboAllowReorder = TGrpButtonOption::gboAllowReorder;
constexpr TGrpButtonOption gboFullSize = TGrpButtonOption::gboFullSize;
constexpr TGrpButtonOption gboGroupStyle = TGrpButtonOption::gboGroupStyle;
constexpr TGrpButtonOption gboShowCaptions = TGrpButtonOption::gboShowCaptions;

enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };

using TGrpButtonEvent = TEvent<void(TObject* Sender, int Index)>;

class TGrpButtonItem : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    TButtonGroup* ButtonGroup() const;
    void Assign(const TPersistent* Source) override;

    TNotifyEvent OnClick;

protected:
    String GetDisplayName() const override { return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption; }

private:
    String FCaption;
    int FImageIndex = -1;
    String FHint;
};

class TGrpButtonItems : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGrpButtonItem* Add() { return static_cast<TGrpButtonItem*>(TCollection::Add()); }
    TGrpButtonItem* Items(int Index) const { return static_cast<TGrpButtonItem*>(TCollection::Items(Index)); }

protected:
    void Update(TCollectionItem* Item) override;
};

class TButtonGroup : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TButtonGroup();
    ~TButtonGroup() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TGrpButtonItems* Items() const { return FItems.get(); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value);
    TGrpButtonOptions ButtonOptions() const { return FButtonOptions; }
    void SetButtonOptions(TGrpButtonOptions Value);
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind Value);
    // -1 selects nothing; EListError outside -1..Count-1.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    // The button of an item in client coordinates; empty when it lies past the client area.
    TRect ButtonRect(int Index) const;
    // The item under a client point; -1 for none.
    int IndexOfButtonAt(int X, int Y) const;
    // Acts as a click on the item.
    void ClickButton(int Index);

    TGrpButtonEvent OnButtonClicked;
    TGrpButtonEvent OnItemClick;

protected:
    friend class TGrpButtonItems;

    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMMouseLeave(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override { Message.Result = DLGC_WANTARROWS; }
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    virtual void DrawButton(int Index, const TRect& R);

private:
    int ColumnCount() const;
    TRect InnerRect() const;

    TOwnedPtr<TGrpButtonItems> FItems;
    TImageList* FImages = nullptr; // cleared on free notification
    int FButtonWidth = 24;
    int FButtonHeight = 24;
    TGrpButtonOptions FButtonOptions{gboShowCaptions};
    TBevelKind FBevelKind = bkNone;
    int FItemIndex = -1;
    int FHotIndex = -1;
    int FDownIndex = -1; // the button the left press went down on; -1 when none
};

} // namespace kx
