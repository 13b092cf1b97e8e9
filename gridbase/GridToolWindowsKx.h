// GridToolWindowsKx.h: the small windows a grid places around or over itself: the panels that
// carry its scroll bars, the size-grip panel of the corner between them, and the two floating
// windows of a row or column drag (the header image box and the drop-position indicator).
//
// A scroll-bar panel belongs to its grid (its Owner) and never moves its bar on its own: a scroll
// command goes to the grid, which sets the bar back through SetParams. The drag box and the
// indicator are process-wide, one each, owned by the application and made on first use; they are
// top-most pop-ups that never take activation.
// A size grip resizes the top-level (or MDI child) window it sits in; while a drag is going on
// FMouseMousePos holds the screen point where it started, else (-1, -1).
#pragma once

#include "gridbase/Forward.h"
#include "gridbase/GridTypesKx.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace kx {

class TShape;

enum class TGripActiveStatusKx : Byte { gasNeverKx, gasAutoKx, gasAlwaysKx };
using enum TGripActiveStatusKx;

// The platform's scroll bar, made to leave the activation alone and to let its grid take the
// focus before a click scrolls.
class TControlScrollBarKx : public TScrollBar {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Dispatch(TMessage& Message) override;

protected:
    void WMLButtonDown(TMessage& Message) override;
    void WMRButtonDown(TMessage& Message) override;
    void WMMButtonDown(TMessage& Message) override;
    void WMMouseActivate(TMessage& Message) override;

private:
    // Whether the press goes on to the bar: the panel's FocusOwnerGrid answers.
    bool PressAllowed();
};

class TGridScrollBarPanelControlKx : public TCustomPanel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AOwner is the grid; AKind that of the bar.
    virtual void Create(TComponent* AOwner, TScrollBarKind AKind);
    void Create(TComponent* AOwner) override { Create(AOwner, sbHorizontal); }

    TControlScrollBarKx* ScrollBar() const { return FScrollBar; }
    TScrollBarKind Kind() const { return FKind; }
    bool KeepMaxSizeInDefault() const { return FKeepMaxSizeInDefault; }
    void SetKeepMaxSizeInDefault(bool Value);
    TScrollEvent OnScroll() const;
    void SetOnScroll(const TScrollEvent& Value);

    // Enables the bar, sets its range and page, and disables it again when the page covers the
    // whole range. A page larger than the range is held to range + 1, as the window system does.
    void SetParams(int APosition, int AMin, int APageSize, int AMax);
    // The panel and then every child control.
    void Invalidate() override;

    virtual bool FocusOwnerGrid(TControl* Control);

protected:
    void CreateWnd() override;
    void Resize() override;
    virtual void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    // The grid that owns the panel; nullptr when the owner is no grid.
    TCustomGridKx* OwnerGrid() const;

private:
    // The bar along the panel's far edge, as thick as the grid's setting says.
    void PlaceScrollBar();

    TControlScrollBarKx* FScrollBar = nullptr; // child; owned by the panel (its owner)
    bool FKeepMaxSizeInDefault = true;
    TScrollBarKind FKind = sbHorizontal;
};

class TSizeGripPanelKx : public TCustomPanel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    bool TriangleWindow() const { return FTriangleWindow; }
    void SetTriangleWindow(bool Value);
    TGripActiveStatusKx GripActiveStatus() const { return FGripActiveStatus; }
    void SetGripActiveStatus(TGripActiveStatusKx Value);
    TSizeGripPosition Position() const { return FPosition; }
    void SetPosition(TSizeGripPosition Value);

    // Whether a drag resizes the form now (the status, and for gasAutoKx the corner test).
    bool GripActive();
    // The top-level or MDI child window the grip resizes; nullptr when there is none or it is
    // minimized or maximized.
    TWinControl* ResizableForm() const;
    // The triangle of the region for a W x H window with its right angle at Position.
    static std::array<TPoint, 3> TrianglePoints(TSizeGripPosition APosition, int W, int H);

protected:
    void CreateWnd() override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void WMWindowPosChanged(TMessage& Message) override;

private:
    void UpdateCursor();
    void UpdateRegion();
    void PaintGrip(TCanvas& ACanvas, const TRect& R);
    void PaintFlippedGrip(const TRect& R);

    bool FTriangleWindow = false;
    TGripActiveStatusKx FGripActiveStatus = gasNeverKx;
    TSizeGripPosition FPosition = sgpBottomRight;
    TPoint FInitFormSize;             // width and height of the form when the drag started
    TPoint FInitFormPos;              // left and top of the form then
    TPoint FMouseMousePos = {-1, -1}; // screen point of the drag's start; (-1, -1) at rest
};

// A top-most layered pop-up that follows the mouse over a control without taking activation.
class TGridDragWinKx : public TWinControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // NewPos is in the client coordinates of Control.
    virtual void MoveToFor(TControl* Control, const TPoint& NewPos);
    virtual void MoveToFor(TControl* Control, const TPoint& NewPos, int NewWidth, int NewHeight);
    virtual void StartShow(TControl* Control, const TPoint& Pos, int AWidth, int AHeight);
    virtual void StartShow(TControl* Control, const TPoint& Pos, int AHeight);

    bool Visible() const { return TControl::Visible(); }
    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    TColor TransparentColorValue() const { return FTransparentColorValue; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;

    Byte FAlphaBlendValue = 200;
    TColor FTransparentColorValue = 0; // 0: no colour key
};

class TGridDragBoxKx : public TGridDragWinKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

class TGridMoveLineKx : public TGridDragWinKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    using TGridDragWinKx::MoveToFor;
    using TGridDragWinKx::StartShow;
    void MoveToFor(TControl* Control, const TPoint& NewPos) override;
    // Pos is where the line starts; Size its length. ACaptureControl is not used.
    virtual void StartShow(TControl* Control, const TPoint& Pos, bool AIsVert, int Size, TControl* ACaptureControl);

    bool IsVert() const { return FIsVert; }
    // Shows the seven shapes of the current orientation and hides the other seven.
    void UpdateOrientationData();

    TShape* sHigh7 = nullptr;
    TShape* sHigh5 = nullptr;
    TShape* sHigh3 = nullptr;
    TShape* sLine = nullptr;
    TShape* sLow3 = nullptr;
    TShape* sLow5 = nullptr;
    TShape* sLow7 = nullptr;
    TShape* hLeft7 = nullptr;
    TShape* hLeft5 = nullptr;
    TShape* hLeft3 = nullptr;
    TShape* hLine = nullptr;
    TShape* hRight3 = nullptr;
    TShape* hRight5 = nullptr;
    TShape* hRight7 = nullptr;

private:
    TShape* NewShape(int ALeft, int ATop, int AWidth, int AHeight, TAnchors AAnchors);

    bool FIsVert = true;
};

// The process-wide drag box and drop-position indicator, made on the first call with the
// application as owner and its window as parent window.
TGridDragBoxKx* SharedGridDragBox();
TGridMoveLineKx* SharedGridMoveLine();

} // namespace kx
