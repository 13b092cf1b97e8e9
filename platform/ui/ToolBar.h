// ToolBar.h: TToolBar and its TToolButton, and TStatusBar with its panels.
//
// A tool bar lays its buttons out left to right in the order they joined it (SetToolBar, or
// SetParent with the bar), each ButtonWidth wide unless a separator. A check button toggles Down
// on a click; grouped check buttons next to one another (no separator or other button between)
// form a group in which at most one is down, and clicking the down one leaves it down unless
// AllowAllUp. Flat bars show button frames only when hot, down or pressed.
// A status bar sits at the bottom of its parent; each panel is Width pixels wide, the last one
// takes what is left.
#pragma once

#include "platform/ui/Controls.h"

#include <memory>
#include <vector>

namespace kx {

class TImageList;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsSeparator };

class TToolButton : public TGraphicControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TToolBar* ToolBar() const { return FToolBar; }
    void SetToolBar(TToolBar* Value);
    void SetParent(TWinControl* AParent) override;
    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool Down() const { return FDown; }
    // Putting a grouped button down puts the rest of its group up.
    void SetDown(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);

    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    // The grouped check buttons adjacent to this one, itself included.
    std::vector<TToolButton*> Group() const;

    TToolBar* FToolBar = nullptr;
    TToolButtonStyle FStyle = tbsButton;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FPressed = false;
    bool FHot = false;
    int FImageIndex = -1;
};

class TToolBar : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    TToolButton* Buttons(int Index) const { return FButtons[Index]; }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value);

protected:
    friend class TToolButton;

    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void InsertButton(TToolButton* Button);
    void RemoveButton(TToolButton* Button);
    void ArrangeButtons();

private:
    std::vector<TToolButton*> FButtons; // in order; not owned
    TImageList* FImages = nullptr;      // cleared on free notification
    bool FFlat = true;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
};

class TStatusPanel {
public:
    const String& Text() const { return FText; }
    void SetText(const String& Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);

private:
    friend class TStatusBar;
    class TStatusBar* FBar = nullptr;
    String FText;
    int FWidth = 50;
};

class TStatusBar : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    TStatusPanel* Panels(int Index) const { return FPanels[Index].get(); }
    TStatusPanel* AddPanel();
    void ClearPanels();
    // The panel's rectangle in client coordinates.
    TRect PanelRect(int Index) const;

protected:
    void Paint() override;

private:
    std::vector<std::unique_ptr<TStatusPanel>> FPanels;
};

} // namespace kx
