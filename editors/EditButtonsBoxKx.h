// EditButtonsBoxKx.h: TEditButtonsBoxKx, the child window that shows an edit box's (or a grid
// cell's) edit buttons side by side, each followed by a separator line in flat mode.
//
// The owner sets ButtonsCount (new controls come from OnCreateEditButtonControl and belong to the
// owner; the lines belong to the box), puts a button model in each slot's EditButton, sets Flat and
// MaxButtonHeight, and lays out between BeginLayout and EndLayout. ButtonsWidth and ButtonHeight are
// the result. A control's Tag is its slot number.
#pragma once

#include "gridbase/Forward.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/ui/Controls.h"

#include <vector>

namespace kx {

class TShape;

struct TEditButtonControlLineRec {
    TShape* ButtonLine = nullptr;                      // the box's component; the box frees it
    TEditButtonControlKx* EditButtonControl = nullptr; // owned by whoever made it
    TEditButtonKx* EditButton = nullptr;               // the model shown in the slot
};
using TEditButtonControlList = std::vector<TEditButtonControlLineRec>;
using TCreateEditButtonControlEvent = TEvent<void(TEditButtonControlKx*& EditButtonControl)>;

// A button control as the edit controls make them for their box: owned by Owner, replicatable,
// 10 x 17, visible and opaque.
TEditButtonControlKx* NewBoxEditButtonControl(TComponent* Owner);

class TEditButtonsBoxKx : public TWinControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    void BeginLayout() { ++FLayoutCount; }
    void EndLayout();
    virtual void LayoutChanged() { UpdateEditButtonControlList(); }
    void UpdateEditButtonControlList();
    void UpdateEditButtonControlsState();

    bool BorderActive() const { return FBorderActive; }
    void SetBorderActive(bool Value);
    TEditButtonControlList& BtnCtlList() { return FBtnCtlList; }
    int ButtonHeight() const { return FButtonHeight; }
    int ButtonsCount() const { return static_cast<int>(FBtnCtlList.size()); }
    void SetButtonsCount(int Value);
    int ButtonsWidth() const { return FButtonsWidth; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { FFlat = Value; }
    int MaxButtonHeight() const { return FMaxButtonHeight; }
    void SetMaxButtonHeight(int Value) { FMaxButtonHeight = Value; }

    TButtonDownEventKx OnDown;
    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TCreateEditButtonControlEvent OnCreateEditButtonControl;

private:
    int FLayoutCount = 0;
    TEditButtonControlList FBtnCtlList;
    bool FFlat = false;
    int FButtonsWidth = 0;
    int FButtonHeight = 0;
    int FMaxButtonHeight = 0;
    bool FBorderActive = false;
};

} // namespace kx
