// ExtCtrls.cpp: panels, bevels, splitters, images and shapes.
#include "platform/ui/ExtCtrls.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"

#include <algorithm>

namespace kx {
namespace {

// Draws and sizes simple visual controls: framed panels with captions, bevels, draggable
// splitters, pictures and geometric shapes. Setters that affect the look store the value and ask
// for a repaint, and those for a panel's frame also realign its children; the Paint methods then
// work from the stored fields. Panels and bevels share Frame3D. A splitter carries its drag state
// from MouseDown through MouseMove to MouseUp, with a non-null FControl marking a drag in
// progress. Images and shapes own their picture, pen and brush, which Create allocates and hooks
// to change events, so Create must run before they are used.
constexpr int CaptionMargin = 2; // between a panel's frame and a caption against a side

// One bevel: a one-pixel frame in two colours, repeated Width times inward; only the given edges.
void Frame3D(HDC DC, TRect& R, TColor TopColor, TColor BottomColor, int Width, TBevelEdges Edges) {
    for (int I = 0; I < Width; ++I) {
        if (Edges.Contains(TBevelEdge::beTop)) {
            FillRect(DC, Rect(R.Left, R.Top, R.Right, R.Top + 1), TopColor);
        }
        if (Edges.Contains(TBevelEdge::beLeft)) {
            FillRect(DC, Rect(R.Left, R.Top, R.Left + 1, R.Bottom), TopColor);
        }
        // Bottom and right are filled after top and left, so with all edges given the bottom-left
        // and top-right corner pixels take BottomColor.
        if (Edges.Contains(TBevelEdge::beBottom)) {
            FillRect(DC, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), BottomColor);
        }
        if (Edges.Contains(TBevelEdge::beRight)) {
            FillRect(DC, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), BottomColor);
        }
        // The caller's R shrinks with each pass, so the next frame starts inside this one; a side
        // without its edge stays put. With Width 2 and all edges, 0,0,10,10 becomes 2,2,8,8.
        R.Left += Edges.Contains(TBevelEdge::beLeft) ? 1 : 0;
        R.Top += Edges.Contains(TBevelEdge::beTop) ? 1 : 0;
        R.Right -= Edges.Contains(TBevelEdge::beRight) ? 1 : 0;
        R.Bottom -= Edges.Contains(TBevelEdge::beBottom) ? 1 : 0;
    }
}

// Light is taken to fall from the top left: a lowered bevel is dark there and a raised one bright.
// bvSpace uses up its width in the face colour, while bvNone leaves R as it was.
void PaintBevel(HDC DC, TRect& R, TBevelCut Cut, int Width, TBevelEdges Edges) {
    switch (Cut) {
    case bvLowered:
        Frame3D(DC, R, clBtnShadow, clBtnHighlight, Width, Edges);
        return;
    case bvRaised:
        Frame3D(DC, R, clBtnHighlight, clBtnShadow, Width, Edges);
        return;
    case bvSpace:
        Frame3D(DC, R, clBtnFace, clBtnFace, Width, Edges);
        return;
    case bvNone:
        return;
    }
}

} // namespace

// --- TCustomPanel ---

const TClassRef& TCustomPanel::StaticClass() {
    // Built once, on the first call. The ancestor's reference is evaluated as an argument, so it
    // exists before this one whichever class is asked for first.
    static const TClassRef Ref = MakeClassRef<TCustomPanel>(u"TCustomPanel", &TCustomControl::StaticClass());
    return Ref;
}

const TClassRef& TPanel::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPanel>(u"TPanel", &TCustomPanel::StaticClass());
    return Ref;
}

void TCustomPanel::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    // This assignment replaces the whole style set left by the inherited Create, so a style the
    // panel needs must be listed here. csOpaque relies on Paint filling the entire client area.
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents,  csSetCaption,
                                  csOpaque,          csDoubleClicks, csReplicatable, csParentBackground};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

// For properties that change the frame's thickness: the children's area moves with it, so they are
// realigned as well as the panel repainted.
void TCustomPanel::Changed() {
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) {
        return;
    }
    FAlignment = Value;
    // The caption takes no room from the children, so a repaint is enough.
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
    if (Value == FBevelInner) {
        return;
    }
    FBevelInner = Value;
    Changed();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
    if (Value == FBevelOuter) {
        return;
    }
    FBevelOuter = Value;
    Changed();
}

void TCustomPanel::SetBevelWidth(int Value) {
    // A width below 1 is ignored, not clamped; bvNone is the way to have no bevel.
    if (Value == FBevelWidth || Value < 1) {
        return;
    }
    FBevelWidth = Value;
    Changed();
}

void TCustomPanel::SetBevelEdges(TBevelEdges Value) {
    if (Value == FBevelEdges) {
        return;
    }
    FBevelEdges = Value;
    Changed();
}

void TCustomPanel::SetBorderWidth(int Value) {
    // Unlike the bevel width, zero is valid here; negative values are ignored.
    if (Value == FBorderWidth || Value < 0) {
        return;
    }
    FBorderWidth = Value;
    Changed();
}

void TCustomPanel::SetShowCaption(bool Value) {
    if (Value == FShowCaption) {
        return;
    }
    FShowCaption = Value;
    Invalidate();
}

// With both bevels on, BevelWidth 2 and BorderWidth 3, this is 2 + 3 + 2 = 7.
int TCustomPanel::FrameWidth() const {
    return (FBevelOuter != bvNone ? FBevelWidth : 0) + FBorderWidth + (FBevelInner != bvNone ? FBevelWidth : 0);
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    const int W = FrameWidth();
    // A side without a bevel edge still keeps the border: where FrameWidth gives 7 with a border
    // of 3, that side moves in by 3.
    Rect.Left += FBevelEdges.Contains(TBevelEdge::beLeft) ? W : FBorderWidth;
    Rect.Top += FBevelEdges.Contains(TBevelEdge::beTop) ? W : FBorderWidth;
    Rect.Right -= FBevelEdges.Contains(TBevelEdge::beRight) ? W : FBorderWidth;
    Rect.Bottom -= FBevelEdges.Contains(TBevelEdge::beBottom) ? W : FBorderWidth;
}

void TCustomPanel::Paint() {
    TCanvas* C = Canvas();
    HDC DC = C->Handle();
    TRect R = ClientRect();
    FillRect(DC, R, Color());
    // Each of these three calls shrinks R, so their order sets the layers from the outside in, and
    // what remains is the caption's area.
    PaintBevel(DC, R, FBevelOuter, FBevelWidth, FBevelEdges);
    Frame3D(DC, R, Color(), Color(), FBorderWidth, FBevelEdges);
    PaintBevel(DC, R, FBevelInner, FBevelWidth, FBevelEdges);
    if (!FShowCaption || Caption().empty()) {
        return;
    }
    C->SetFont(Font());
    // A caption against a side keeps clear of the bevel, also where a glyph has no side bearing.
    InflateRect(R, -CaptionMargin, 0);
    // DT_VCENTER takes effect only together with DT_SINGLELINE. Left alignment needs no flag,
    // being DrawText's default.
    unsigned Flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    if (FAlignment == taCenter) {
        Flags |= DT_CENTER;
    } else if (FAlignment == taRightJustify) {
        Flags |= DT_RIGHT;
    }
    // Without this the text would be drawn on boxes of the DC's background colour.
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, Enabled() ? Font()->Color() : clGrayText);
    DrawText(DC, Caption(), R, Flags);
}

// --- TBevel ---

const TClassRef& TBevel::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBevel>(u"TBevel", &TGraphicControl::StaticClass());
    return Ref;
}

void TBevel::Create(TComponent* AOwner) {
    TGraphicControl::Create(AOwner);
    FControlStyle.Include(csReplicatable);
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    if (Value == FShape) {
        return;
    }
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (Value == FStyle) {
        return;
    }
    FStyle = Value;
    Invalidate();
}

void TBevel::Paint() {
    HDC DC = Canvas()->Handle();
    // The names fit bsLowered. For bsRaised the two colours swap, which turns every shape below
    // from sunken to raised.
    const TColor Dark = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor Light = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int W = Width();
    const int H = Height();
    TRect R = ClientRect();
    const TBevelEdges All{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight, TBevelEdge::beBottom};
    switch (FShape) {
    case bsBox:
        Frame3D(DC, R, Dark, Light, 1, All);
        return;
    case bsFrame: {
        // Two offset frames make an etched groove.
        TRect Outer = Rect(0, 0, W - 1, H - 1);
        Frame3D(DC, Outer, Dark, Dark, 1, All);
        // One pixel right and down of Outer: on a side of 50, Outer covers pixels 0 to 48 and
        // Inner 1 to 49.
        TRect Inner = Rect(1, 1, W, H);
        Frame3D(DC, Inner, Light, Light, 1, All);
        return;
    }
    case bsTopLine:
        FillRect(DC, Rect(0, 0, W, 1), Dark);
        FillRect(DC, Rect(0, 1, W, 2), Light);
        return;
    case bsBottomLine:
        // The two lines lie against the far edge: for H = 50 they are rows 48 and 49.
        FillRect(DC, Rect(0, H - 2, W, H - 1), Dark);
        FillRect(DC, Rect(0, H - 1, W, H), Light);
        return;
    case bsLeftLine:
        FillRect(DC, Rect(0, 0, 1, H), Dark);
        FillRect(DC, Rect(1, 0, 2, H), Light);
        return;
    case bsRightLine:
        FillRect(DC, Rect(W - 2, 0, W - 1, H), Dark);
        FillRect(DC, Rect(W - 1, 0, W, H), Light);
        return;
    // Draws nothing; the control only takes up room.
    case bsSpacer:
        return;
    }
}

// --- TSplitter ---

const TClassRef& TSplitter::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSplitter>(u"TSplitter", &TGraphicControl::StaticClass());
    return Ref;
}

void TSplitter::Create(TComponent* AOwner) {
    TGraphicControl::Create(AOwner);
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

void TSplitter::SetMinSize(int Value) {
    // Values below 1 are raised to 1, so the limit used in a drag is at least one pixel.
    if (Value < 1) {
        Value = 1;
    }
    FMinSize = Value;
}

// Probes one point just outside the splitter, on the side it is aligned to, and returns the first
// visible sibling with the same alignment that spans it. Only the axis of resizing is compared.
// The result is null without a parent, without a match, or when the splitter is not aligned to a
// side.
TControl* TSplitter::FindNeighbour() const {
    if (!Parent()) {
        return nullptr;
    }
    // The edge of the splitter that its neighbour touches.
    TPoint Edge;
    switch (Align()) {
    case alLeft:
        // Right and bottom bounds are exclusive, hence the -1: a splitter at Left 100 probes 99,
        // which lies in a neighbour spanning 50 to 100.
        Edge = {Left() - 1, Top()};
        break;
    case alRight:
        Edge = {Left() + Width(), Top()};
        break;
    case alTop:
        Edge = {Left(), Top() - 1};
        break;
    case alBottom:
        Edge = {Left(), Top() + Height()};
        break;
    default:
        return nullptr;
    }
    for (int I = 0; I < Parent()->ControlCount(); ++I) {
        TControl* C = Parent()->Controls(I);
        if (C == this || !C->Visible() || C->Align() != Align()) {
            continue;
        }
        const TRect B = C->BoundsRect();
        const bool Touches =
            Horizontal() ? (Edge.X >= B.Left && Edge.X < B.Right) : (Edge.Y >= B.Top && Edge.Y < B.Bottom);
        if (Touches) {
            return C;
        }
    }
    return nullptr;
}

int TSplitter::SizeFor(int Delta) const {
    // A neighbour on the right or bottom grows as the mouse moves left or up, so the sign turns.
    int NewSize = FStartSize + ((Align() == alLeft || Align() == alTop) ? Delta : -Delta);
    NewSize = std::min(NewSize, FMaxSize);
    // The lower limit is itself capped by FMaxSize, so in a tight parent the maximum wins. From a
    // start of 100, Delta -90 gives 10, raised to 30 when the limits are 30 and 200, but to 20
    // when FMaxSize is 20.
    return std::max(NewSize, std::min(FMinSize, FMaxSize));
}

// The handler can refuse the size or change it through the reference. A changed size is used as it
// stands, without another pass through SizeFor. With no handler each size is accepted.
bool TSplitter::CanResize(int& NewSize) {
    bool Accept = true;
    if (OnCanResize) {
        OnCanResize(this, NewSize, Accept);
    }
    return Accept;
}

void TSplitter::ApplySize(int NewSize) {
    if (!FControl) {
        return;
    }
    switch (Align()) {
    case alLeft:
    case alRight:
        FControl->SetWidth(NewSize);
        break;
    case alTop:
    case alBottom:
        FControl->SetHeight(NewSize);
        break;
    default:
        break;
    }
    if (Parent()) {
        Parent()->Update();
    }
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    // Stays null when there is no neighbour, and the move and release handlers then do nothing for
    // the drag.
    FControl = FindNeighbour();
    if (!FControl) {
        return;
    }
    // Kept in the parent's coordinates because the splitter itself moves as the neighbour is
    // resized, which would shift positions measured from the splitter.
    FDownPos = ClientToParent({X, Y});
    FStartSize = Horizontal() ? FControl->Width() : FControl->Height();
    FNewSize = FStartSize;
    // The neighbour may grow until the other side keeps MinSize pixels of the parent's client area.
    const TRect Client = Parent()->ClientRect();
    int Used = 0;
    for (int I = 0; I < Parent()->ControlCount(); ++I) {
        TControl* C = Parent()->Controls(I);
        // The neighbour's own size is what is being worked out, alClient controls take whatever is
        // left, and alNone controls take no part in the alignment.
        if (!C->Visible() || C == FControl || C->Align() == alNone || C->Align() == alClient) {
            continue;
        }
        if (Horizontal() && (C->Align() == alLeft || C->Align() == alRight)) {
            Used += C->Width();
        } else if (!Horizontal() && (C->Align() == alTop || C->Align() == alBottom)) {
            Used += C->Height();
        }
    }
    // The loop does not skip the splitter, so its own width is in Used. In a client width of 400
    // with a splitter of 3, a right-hand panel of 97 and MinSize 30, the maximum is 400 - 100 - 30
    // = 270.
    FMaxSize = (Horizontal() ? Client.Width() : Client.Height()) - Used - FMinSize;
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FControl || !MouseCapture()) {
        return;
    }
    const TPoint P = ClientToParent({X, Y});
    int NewSize = SizeFor(Horizontal() ? P.X - FDownPos.X : P.Y - FDownPos.Y);
    // An unchanged size does not bother the handler again. A refused one leaves FNewSize at the
    // last accepted size, which is what the release applies.
    if (NewSize == FNewSize || !CanResize(NewSize)) {
        return;
    }
    FNewSize = NewSize;
    // Only rsUpdate resizes during the drag; the other styles that resize wait for StopSizing.
    if (FResizeStyle == rsUpdate) {
        ApplySize(FNewSize);
    }
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft && FControl) {
        StopSizing();
    }
}

void TSplitter::StopSizing() {
    // With rsNone the neighbour keeps its size, yet OnMoved is still raised.
    if (FResizeStyle != rsNone) {
        ApplySize(FNewSize);
    }
    // Cleared after ApplySize, which needs it, and before OnMoved, so the handler runs with the
    // drag already over.
    FControl = nullptr;
    if (OnMoved) {
        OnMoved(this);
    }
}

void TSplitter::Paint() {
    FillRect(Canvas()->Handle(), ClientRect(), Color());
    // Create sets the cursor for a left-aligned splitter; setting it here follows a later change
    // of Align.
    SetCursor(Horizontal() ? crHSplit : crVSplit);
}

// --- TImage ---

const TClassRef& TImage::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TImage>(u"TImage", &TGraphicControl::StaticClass());
    return Ref;
}

// The header only forward-declares TPicture, so the constructor and destructor, which deal with
// its owning pointer, are defined here, where the graphics headers are included.
TImage::TImage() = default;
TImage::~TImage() = default;

void TImage::Create(TComponent* AOwner) {
    TGraphicControl::Create(AOwner);
    FControlStyle.Include(csReplicatable);
    FPicture.reset(New<TPicture>());
    // Changes made directly through Picture() also arrive here, without going through a setter of
    // the image.
    FPicture->OnChange = TNotifyEvent(this, &TImage::PictureChanged);
    SetBounds(0, 0, 105, 105);
}

void TImage::Destroy() {
    FPicture.reset();
    TGraphicControl::Destroy();
}

void TImage::SetPicture(const TPicture* Value) {
    // The image keeps its own picture object rather than adopting Value, so the OnChange hook set
    // in Create stays in place.
    FPicture->Assign(Value);
}

void TImage::Changed() {
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    if (Value == FStretch) {
        return;
    }
    FStretch = Value;
    Changed();
}

void TImage::SetCenter(bool Value) {
    if (Value == FCenter) {
        return;
    }
    FCenter = Value;
    Changed();
}

void TImage::SetProportional(bool Value) {
    if (Value == FProportional) {
        return;
    }
    FProportional = Value;
    Changed();
}

void TImage::SetTransparent(bool Value) {
    if (Value == FTransparent) {
        return;
    }
    FTransparent = Value;
    // Without a graphic only the flag is stored; PictureChanged passes it on once a non-empty
    // graphic arrives.
    if (FPicture->Graphic()) {
        FPicture->Graphic()->SetTransparent(Value);
    }
    Changed();
}

void TImage::SetAutoSize(bool Value) {
    if (Value == FAutoSize) {
        return;
    }
    FAutoSize = Value;
    // Reuses the sizing done for a new picture. The sender is not looked at, so null will do.
    // Turning the option off leaves the current size alone.
    PictureChanged(nullptr);
}

void TImage::PictureChanged(TObject* Sender) {
    TGraphic* G = FPicture->Graphic();
    // The comparison also ends the recursion should SetTransparent raise OnChange again: by then
    // the two flags agree.
    if (G && FTransparent != G->Transparent() && !G->Empty()) {
        G->SetTransparent(FTransparent);
    }
    if (FAutoSize && G && !G->Empty()) {
        SetBounds(Left(), Top(), G->Width(), G->Height());
    }
    Invalidate();
}

// Without options the picture keeps its own size at the top left. Proportional alone only shrinks
// a picture that does not fit, while together with Stretch it also enlarges a small one.
TRect TImage::DestRect() const {
    const int W = FPicture->Width();
    const int H = FPicture->Height();
    const int CW = ClientWidth();
    const int CH = ClientHeight();
    // Besides covering the missing picture, this keeps the divisions below from dividing by zero.
    if (W <= 0 || H <= 0) {
        return Rect(0, 0, 0, 0);
    }
    int DW = W;
    int DH = H;
    if (FStretch || (FProportional && (W > CW || H > CH))) {
        if (FProportional) {
            // Scale to the limiting side, keeping the aspect ratio.
            if (static_cast<Int64>(CW) * H > static_cast<Int64>(CH) * W) {
                // Reached when the client area is relatively wider than the picture, so height is
                // the limit. A 200 by 100 picture in a 100 by 100 area compares 10000 with 20000,
                // takes the other branch and becomes 100 by 50. The 64-bit products keep large
                // sizes from overflowing.
                DH = CH;
                DW = static_cast<int>(static_cast<Int64>(W) * CH / H);
            } else {
                DW = CW;
                DH = static_cast<int>(static_cast<Int64>(H) * CW / W);
            }
        } else {
            DW = CW;
            DH = CH;
        }
    }
    if (FCenter) {
        // A picture larger than the area gets a negative offset, so its middle shows: 200 wide in
        // 100 starts at -50.
        return Bounds((CW - DW) / 2, (CH - DH) / 2, DW, DH);
    }
    return Bounds(0, 0, DW, DH);
}

void TImage::Paint() {
    TGraphic* G = FPicture->Graphic();
    if (!G || G->Empty()) {
        // An empty image would be invisible in the designer, so a dashed outline marks it there;
        // at run time nothing is drawn.
        if (ComponentState().Contains(csDesigning)) {
            Canvas()->Pen()->SetStyle(psDash);
            Canvas()->Brush()->SetStyle(bsClear);
            Canvas()->Rectangle(ClientRect());
        }
        return;
    }
    Canvas()->StretchDraw(DestRect(), G);
}

// --- TShape ---

const TClassRef& TShape::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TShape>(u"TShape", &TGraphicControl::StaticClass());
    return Ref;
}

TShape::TShape() = default;
TShape::~TShape() = default;

void TShape::Create(TComponent* AOwner) {
    TGraphicControl::Create(AOwner);
    FControlStyle.Include(csReplicatable);
    FPen.reset(New<TPen>());
    FPen->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
    FBrush.reset(New<TBrush>());
    FBrush->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
    SetBounds(0, 0, 65, 65);
}

void TShape::Destroy() {
    FPen.reset();
    FBrush.reset();
    TGraphicControl::Destroy();
}

void TShape::SetShape(TShapeType Value) {
    if (Value == FShape) {
        return;
    }
    FShape = Value;
    Invalidate();
}

void TShape::SetPen(const TPen* Value) {
    // No Invalidate is needed here: a change to the owned pen raises OnChange, and StyleChanged
    // repaints. The brush works the same way.
    FPen->Assign(Value);
}

void TShape::SetBrush(const TBrush* Value) {
    FBrush->Assign(Value);
}

void TShape::Paint() {
    TCanvas* C = Canvas();
    C->SetPen(FPen.get());
    C->SetBrush(FBrush.get());
    const int PW = FPen->Width();
    // The pen stays inside the control: its half width is taken off every side.
    int X = PW / 2;
    int Y = X;
    // The + 1 allows for the exclusive right and bottom edges. With a control 65 wide and a pen of
    // 3, X is 1 and W is 63, so the outline is centred on pixels 1 to 63 and inks 0 to 64.
    int W = Width() - PW + 1;
    int H = Height() - PW + 1;
    // A pen of width 0 still draws one pixel wide, so it needs the same rectangle as width 1: 65 -
    // 0 + 1 is 66, less 1 gives 65.
    if (PW == 0) {
        --W;
        --H;
    }
    // These shapes use the shorter side and are centred along the longer: 65 by 45 with a pen of 1
    // gives a side of 45 starting at X = 10.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        const int S = std::min(W, H);
        X += (W - S) / 2;
        Y += (H - S) / 2;
        W = S;
        H = S;
    }
    switch (FShape) {
    case stRectangle:
    case stSquare:
        C->Rectangle(X, Y, X + W, Y + H);
        break;
    case stRoundRect:
    case stRoundSquare:
        // The corner ellipse measures a quarter of the shorter side, so rounding scales with the
        // shape: a side of 65 gives 16.
        C->RoundRect(X, Y, X + W, Y + H, std::min(W, H) / 4, std::min(W, H) / 4);
        break;
    case stEllipse:
    case stCircle:
        C->Ellipse(X, Y, X + W, Y + H);
        break;
    }
}

} // namespace kx
