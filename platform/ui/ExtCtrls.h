// ExtCtrls.h: TPanel, TBevel, TSplitter, TImage and TShape.
//
// A panel draws an outer and an inner bevel of BevelWidth pixels with BorderWidth pixels of its
// colour between them; its children align inside both (AdjustClientRect).
// A splitter sits between an aligned control and the rest: dragging it resizes that control (the
// neighbour aligned to the same side whose edge touches the splitter), keeping the neighbour and
// the space left on the other side at least MinSize pixels. Without a neighbour a drag does nothing.
// An image paints its picture at the top-left, centred, stretched or proportionally scaled; the
// picture's changes repaint it.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/ui/Controls.h"

#include <memory>

namespace kx {

class TPicture;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge, 4>;
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

using TCanResizeEvent = TEvent<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TCustomPanel : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    TBevelEdges BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdges Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool Value) { FParentBackground = Value; }

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CMTextChanged(TMessage& Message) override { Invalidate(); }

private:
    // The width of the frame on each bevelled side.
    int FrameWidth() const;
    void Changed();

    TAlignment FAlignment = taCenter;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    TBevelEdges FBevelEdges{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight, TBevelEdge::beBottom};
    int FBorderWidth = 0;
    bool FShowCaption = true;
    bool FParentBackground = true;
};

class TPanel : public TCustomPanel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

class TBevel : public TGraphicControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

class TSplitter : public TGraphicControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    int MinSize() const { return FMinSize; }
    void SetMinSize(int Value);
    TResizeStyle ResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
    bool AutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool Value) { FAutoSnap = Value; }

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual bool CanResize(int& NewSize);
    virtual void StopSizing();

private:
    TControl* FindNeighbour() const;
    // The neighbour's size for a drag of Delta pixels, limited by MinSize on both sides.
    int SizeFor(int Delta) const;
    void ApplySize(int NewSize);
    bool Horizontal() const { return Align() == alLeft || Align() == alRight; }

    int FMinSize = 30;
    TResizeStyle FResizeStyle = rsPattern;
    bool FAutoSnap = true;
    TControl* FControl = nullptr; // the neighbour while dragging
    TPoint FDownPos;              // parent client coordinates of the press
    int FStartSize = 0;
    int FNewSize = 0;
    int FMaxSize = 0;
};

class TImage : public TGraphicControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TImage();
    ~TImage() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(const TPicture* Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    void SetAutoSize(bool Value) override;
    // Where the picture lands in the client area.
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void PictureChanged(TObject* Sender);
    void Changed();

    TOwnedPtr<TPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FTransparent = false;
};

class TShape : public TGraphicControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TShape();
    ~TShape() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType Value);
    TPen* Pen() const { return FPen.get(); }
    void SetPen(const TPen* Value);
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush* Value);

protected:
    void Paint() override;

private:
    void StyleChanged(TObject* Sender) { Invalidate(); }

    TShapeType FShape = stRectangle;
    TOwnedPtr<TPen> FPen;
    TOwnedPtr<TBrush> FBrush;
};

} // namespace kx
