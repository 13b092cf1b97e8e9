// Buttons.cpp: speed buttons, bitmap buttons and the glyph-and-caption layout they share.
#include "platform/ui/Buttons.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {
namespace {

// The index of the glyph part for a state; a missing part is -1 (the disabled one is embossed,
// the others fall back to the up part).
int GlyphPart(int NumGlyphs, TButtonState State) {
    // The enum order doubles as the part order: bsUp 0, bsDisabled 1, bsDown 2, bsExclusive 3.
    // With two parts, bsDown (2) is out of range and gives part 0; with one part, bsDisabled gives
    // -1. Reordering TButtonState would change which part is drawn.
    const int Part = static_cast<int>(State);
    if (Part < NumGlyphs) {
        return Part;
    }
    return State == bsDisabled ? -1 : 0;
}

// Copies one part of the strip to At. The source column is Part * Width, so part 2 of a glyph with
// 16-pixel parts starts at column 32.
void DrawGlyphPart(TCanvas* Canvas, TBitmap* Glyph, int Part, int Width, const TPoint& At) {
    const int H = Glyph->Height();
    // A 32-bit glyph that carries alpha is blended pixel by pixel; the others are cut out by their
    // single transparent colour.
    if (Glyph->PixelFormat() == pf32bit && Glyph->AlphaFormat() != afIgnored) {
        TBlendFunction Blend;
        Blend.AlphaFormat = AC_SRC_ALPHA;
        AlphaBlend(Canvas, At.X, At.Y, Width, H, Glyph->Canvas(), Part * Width, 0, Width, H, Blend);
        return;
    }
    TransparentBlt(Canvas, At.X, At.Y, Width, H, Glyph->Canvas(), Part * Width, 0, Width, H,
                   ColorToRGB(Glyph->TransparentColor()));
}

// The up part's shape, drawn once in the highlight colour one pixel down-right and once in the
// shadow colour, as the classic look shows a disabled glyph.
void DrawEmbossedGlyph(TCanvas* Canvas, TBitmap* Glyph, int Width, const TPoint& At) {
    const int H = Glyph->Height();
    const TColorRef Key = ColorToRGB(Glyph->TransparentColor());
    TCanvas* Src = Glyph->Canvas();
    // The highlight pass has to come first: the unshifted shadow pass then overwrites it where the
    // two overlap, leaving the highlight only along the lower right edges.
    for (int Pass = 0; Pass < 2; ++Pass) {
        const TColor Ink = Pass == 0 ? clBtnHighlight : clBtnShadow;
        const int D = Pass == 0 ? 1 : 0;
        for (int Y = 0; Y < H; ++Y) {
            // X stays below one part's width, so only the up part is read even when the strip
            // holds more parts.
            for (int X = 0; X < Width; ++X) {
                const TColorRef Pixel = static_cast<TColorRef>(Src->Pixel(X, Y));
                if (Pixel == Key || !IsEmbossedInk(Pixel)) {
                    continue;
                }
                Canvas->SetPixel(At.X + X + D, At.Y + Y + D, Ink);
            }
        }
    }
}

} // namespace

// Works along one axis at a time: measures both items, turns a Margin or Spacing of -1 into
// pixels, places the items relative to Client and only then adds Client's corner and Offset. The
// caption is measured with the font the canvas has at that moment, so callers set the font first.
TRect DrawButtonFace(TCanvas* Canvas, const TRect& Client, TBitmap* Glyph, int NumGlyphs, TButtonState State,
                     const String& Caption, TButtonLayout Layout, int Margin, int Spacing, const TPoint& Offset,
                     TColor TextColor) {
    HDC DC = Canvas->Handle();
    const bool HasGlyph = Glyph && !Glyph->Empty();
    // At least one part, which keeps the division below from dividing by zero. A 64x16 strip with
    // four parts gives a 16x16 glyph.
    const int Parts = std::max(1, NumGlyphs);
    const TSize GlyphSize = HasGlyph ? TSize{Glyph->Width() / Parts, Glyph->Height()} : TSize{0, 0};
    TRect TextBounds = Rect(0, 0, Client.Width(), 0);
    if (!Caption.empty()) {
        // DT_CALCRECT draws nothing; it writes the size of the text into TextBounds.
        DrawText(DC, Caption, TextBounds, DT_CALCRECT | DT_SINGLELINE);
    } else {
        TextBounds = Rect(0, 0, 0, 0);
    }
    const TSize TextSize{TextBounds.Width(), TextBounds.Height()};
    const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    const int Total = Horizontal ? Client.Width() : Client.Height();
    const int GlyphLen = Horizontal ? GlyphSize.cx : GlyphSize.cy;
    const int TextLen = Horizontal ? TextSize.cx : TextSize.cy;
    // With only one of the two present there is no gap to keep. This also replaces a Spacing of
    // -1, so the lone item is simply centred when Margin is -1.
    if (!HasGlyph || Caption.empty()) {
        Spacing = 0;
    }
    if (Margin == -1) {
        // Both automatic: the free length is split into three equal gaps. In a width of 100 with a
        // 16-pixel glyph and a 30-pixel caption each gap is 54 / 3 = 18, so the glyph starts at 18
        // and the caption at 52.
        if (Spacing == -1) {
            const int Space = (Total - GlyphLen - TextLen) / 3;
            Margin = Space;
            Spacing = Space;
        } else {
            // Fixed spacing, centred pair: with the same sizes and Spacing 4, Margin is 51 / 2 =
            // 25, so the glyph starts at 25 and the caption covers 45 to 75.
            Margin = (Total - GlyphLen - TextLen - Spacing + 1) / 2;
        }
    } else if (Spacing == -1) {
        // Fixed margin: the caption is centred in what remains beyond the glyph. With Margin 10
        // and the same sizes, Spacing is 44 / 2 = 22, leaving 22 pixels after the caption too.
        Spacing = (Total - Margin - GlyphLen - TextLen) / 2;
    }
    // Both items start out centred on both axes, and the switch below replaces only the coordinate
    // along the layout's axis. The + 1 rounds an odd remainder up: a 16-pixel glyph in a width of
    // 23 starts at 4.
    TPoint GlyphPos{(Client.Width() - GlyphSize.cx + 1) / 2, (Client.Height() - GlyphSize.cy + 1) / 2};
    TPoint TextPos{(Client.Width() - TextSize.cx + 1) / 2, (Client.Height() - TextSize.cy + 1) / 2};
    switch (Layout) {
    case blGlyphLeft:
        GlyphPos.X = Margin;
        TextPos.X = GlyphPos.X + GlyphSize.cx + Spacing;
        break;
    case blGlyphRight:
        // Right and bottom layouts count back from the far edge. With width 100, Margin 25 and
        // Spacing 4, the 16-pixel glyph starts at 59 and the 30-pixel caption at 25.
        GlyphPos.X = Client.Width() - Margin - GlyphSize.cx;
        TextPos.X = GlyphPos.X - Spacing - TextSize.cx;
        break;
    case blGlyphTop:
        GlyphPos.Y = Margin;
        TextPos.Y = GlyphPos.Y + GlyphSize.cy + Spacing;
        break;
    case blGlyphBottom:
        GlyphPos.Y = Client.Height() - Margin - GlyphSize.cy;
        TextPos.Y = GlyphPos.Y - Spacing - TextSize.cy;
        break;
    }
    const TPoint Origin{Client.Left + Offset.X, Client.Top + Offset.Y};
    if (HasGlyph) {
        const TPoint At{Origin.X + GlyphPos.X, Origin.Y + GlyphPos.Y};
        const int Part = GlyphPart(Parts, State);
        if (Part < 0) {
            DrawEmbossedGlyph(Canvas, Glyph, GlyphSize.cx, At);
        } else {
            DrawGlyphPart(Canvas, Glyph, Part, GlyphSize.cx, At);
        }
    }
    TRect TextRect = Bounds(Origin.X + TextPos.X, Origin.Y + TextPos.Y, TextSize.cx, TextSize.cy);
    // Without a caption the result is a zero-sized rectangle, and the text mode and colour of the
    // DC stay untouched.
    if (Caption.empty()) {
        return TextRect;
    }
    SetBkMode(DC, TRANSPARENT);
    const unsigned Flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // A disabled caption is embossed like a disabled glyph: a highlight copy one pixel down-right,
    // then the shadow copy over it from the common DrawText below. TextColor plays no part in this
    // state.
    if (State == bsDisabled) {
        TRect Shifted = TextRect;
        OffsetRect(Shifted, 1, 1);
        SetTextColor(DC, clBtnHighlight);
        DrawText(DC, Caption, Shifted, Flags);
        SetTextColor(DC, clBtnShadow);
    } else {
        SetTextColor(DC, TextColor);
    }
    // The text is drawn through a copy, so the rectangle handed back stays as computed.
    TRect R = TextRect;
    DrawText(DC, Caption, R, Flags);
    return TextRect;
}

// --- TSpeedButton ---

const TClassRef& TSpeedButton::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSpeedButton>(u"TSpeedButton", &TGraphicControl::StaticClass());
    return Ref;
}

TSpeedButton::TSpeedButton() = default;
TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::Create(TComponent* AOwner) {
    TGraphicControl::Create(AOwner);
    // The bitmap is made once and kept until Destroy; the setters and Paint use FGlyph without a
    // null check, so they need Create to have run.
    FGlyph.reset(New<TBitmap>());
    FGlyph->OnChange = TNotifyEvent(this, &TSpeedButton::GlyphChanged);
    // This replaces the inherited style set instead of adding to it. csOpaque is left out to agree
    // with FTransparent, which starts as true. csCaptureMouse keeps mouse moves coming after the
    // pointer leaves the button, which MouseMove and MouseUp rely on.
    FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
    SetBounds(0, 0, 23, 22);
    SetParentFont(true);
}

void TSpeedButton::Destroy() {
    FGlyph.reset();
    TGraphicControl::Destroy();
}

void TSpeedButton::GlyphChanged(TObject* Sender) {
    // A glyph of several equal squares tells its part count, as the platform's loader does.
    if (FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
        // A 64x16 bitmap gives 4 parts. An 80x16 one would give 5, which is out of range, so the
        // previous count stays; so it does when the width is no multiple of the height.
        const int Count = FGlyph->Width() / FGlyph->Height();
        if (Count >= 1 && Count <= 4) {
            FNumGlyphs = Count;
        }
    }
    Invalidate();
}

// Assigns into the button's own bitmap instead of replacing it, so the OnChange hook from Create
// and pointers obtained from Glyph() keep working.
void TSpeedButton::SetGlyph(const TBitmap* Value) {
    FGlyph->Assign(Value);
    FGlyph->SetTransparent(true);
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // Out-of-range counts are pulled in rather than refused: 0 becomes 1 and 9 becomes 4, one part
    // for each TButtonState at most.
    Value = std::clamp(Value, 1, 4);
    if (Value == FNumGlyphs) {
        return;
    }
    FNumGlyphs = Value;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int Value) {
    if (Value == FGroupIndex) {
        return;
    }
    FGroupIndex = Value;
    // Joining a group while Down releases a button that is already down there. The broadcast also
    // hands this button's AllowAllUp to the group, whether it is down or not.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
    // Outside a group a button can't stay down, so a request for true is treated as false.
    if (FGroupIndex == 0) {
        Value = false;
    }
    if (Value == FDown) {
        return;
    }
    // Reached only when a down button is asked to go up. Without AllowAllUp that is refused; such
    // a button is released by a sibling through CMButtonPressed, which sets FDown directly.
    if (FDown && !FAllowAllUp) {
        return;
    }
    FDown = Value;
    if (Value) {
        // From bsUp the new look has to be requested here. After a mouse press the state is
        // bsDown, and MouseUp repaints once this call returns.
        if (FState == bsUp) {
            Invalidate();
        }
        FState = bsExclusive;
    } else {
        FState = bsUp;
        Repaint();
    }
    // Sent only after FDown is set, because the receivers ask the sender for Down() to decide
    // whether to release.
    if (Value) {
        UpdateExclusive();
    }
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp) {
        return;
    }
    FAllowAllUp = Value;
    // AllowAllUp is a setting of the whole group. Siblings copy it straight into their field, not
    // through this setter, so the broadcast doesn't start another one.
    UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
    if (Value == FFlat) {
        return;
    }
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
    if (Value == FTransparent) {
        return;
    }
    FTransparent = Value;
    // csOpaque has to follow the flag: an opaque control promises to cover its whole area, which a
    // transparent one does not.
    if (Value) {
        FControlStyle.Exclude(csOpaque);
    } else {
        FControlStyle.Include(csOpaque);
    }
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (Value == FLayout) {
        return;
    }
    FLayout = Value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
    if (Value == FSpacing) {
        return;
    }
    FSpacing = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
    // -1 is the automatic value, so it is the lowest one accepted; anything below is ignored and
    // the old margin stays.
    if (Value == FMargin || Value < -1) {
        return;
    }
    FMargin = Value;
    Invalidate();
}

void TSpeedButton::Loaded() {
    TGraphicControl::Loaded();
    FState = Enabled() ? bsUp : bsDisabled;
}

void TSpeedButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !Parent()) {
        return;
    }
    // The group travels in WParam and the sender in LParam. Receivers cast LParam back to
    // TSpeedButton, so whoever sends CM_BUTTONPRESSED has to put a speed button there.
    TMessage Msg{CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
    Parent()->Broadcast(Msg);
}

void TSpeedButton::Click() {
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    // A button already down in its group keeps its bsExclusive look while pressed, but FDragging
    // is still set so that its release is handled.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) {
        return;
    }
    // While the mouse is held, sliding off the button shows its resting state and sliding back
    // shows it pressed again. For a button that is Down both are bsExclusive, so nothing is
    // repainted.
    TButtonState NewState = FDown ? bsExclusive : bsUp;
    if (ClientRect().Contains({X, Y})) {
        NewState = FDown ? bsExclusive : bsDown;
    }
    if (NewState != FState) {
        FState = NewState;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging || Button != mbLeft) {
        return;
    }
    // Cleared before any repaint or click, so a mouse move arriving during those no longer counts
    // as part of the press.
    FDragging = false;
    const bool Inside = ClientRect().Contains({X, Y});
    if (FGroupIndex == 0) {
        // A plain button repaints up before its click runs.
        FState = bsUp;
        // Releasing outside ends the hot look; releasing inside keeps it only if it was already
        // on.
        FMouseInControl = FMouseInControl && Inside;
        Invalidate();
    } else if (Inside) {
        // In a group the click toggles. If the button is down and AllowAllUp is off,
        // SetDown(false) changes nothing, FDown stays true and the button is just repainted.
        SetDown(!FDown);
        if (FDown) {
            Repaint();
        }
    } else {
        // A release outside cancels the press: the resting look returns, Down is unchanged and no
        // click follows.
        FState = FDown ? bsExclusive : bsUp;
        Repaint();
    }
    // The click comes last, so its handler already sees the new Down and State.
    if (Inside) {
        Click();
    }
}

void TSpeedButton::Dispatch(TMessage& Message) {
    // The two messages handled here don't reach the inherited Dispatch; everything else is passed
    // on.
    switch (Message.Msg) {
    case CM_BUTTONPRESSED:
        CMButtonPressed(Message);
        return;
    case CM_DIALOGCHAR:
        CMDialogChar(Message);
        return;
    default:
        TGraphicControl::Dispatch(Message);
    }
}

void TSpeedButton::CMButtonPressed(TMessage& Message) {
    auto* Sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
    // The sender's own copy of the broadcast and those for other groups are dropped before Sender
    // is dereferenced.
    if (static_cast<int>(Message.WParam) != FGroupIndex || Sender == this) {
        return;
    }
    // Writes FDown directly because SetDown would refuse to release the button without AllowAllUp.
    // With A down, pressing B sets B's FDown, B broadcasts, and A releases here. If A is disabled,
    // Paint turns the bsUp back into bsDisabled.
    if (Sender->Down() && FDown) {
        FDown = false;
        FState = bsUp;
        Invalidate();
    }
    // Runs for each matching sibling, down or not, so the group ends up sharing the sender's
    // value.
    FAllowAllUp = Sender->AllowAllUp();
}

void TSpeedButton::CMDialogChar(TMessage& Message) {
    // A caption without the matching accelerator, or a button that can't be used at the moment,
    // leaves Result alone, so the key stays unclaimed.
    if (!IsAccel(static_cast<Char>(Message.WParam), Caption()) || !Enabled() || !Visible() || !Parent() ||
        !Parent()->Showing()) {
        return;
    }
    // Only the click runs; the accelerator doesn't toggle Down or show the pressed look. Result 1
    // then reports the key as used.
    Click();
    Message.Result = 1;
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    if (!FMouseInControl && Enabled()) {
        FMouseInControl = true;
        // The hot look exists only for flat or themed buttons; a classic raised one looks the same
        // with and without the mouse, so its repaint is skipped.
        if (FFlat || StyleServices()->Enabled()) {
            Invalidate();
        }
    }
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    if (FMouseInControl) {
        FMouseInControl = false;
        if (FFlat || StyleServices()->Enabled()) {
            Invalidate();
        }
    }
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
    FState = Enabled() ? (FDown ? bsExclusive : bsUp) : bsDisabled;
    // Forgets the mouse as well, so a button that is enabled again doesn't look hot until the
    // mouse next enters.
    if (!Enabled()) {
        FMouseInControl = false;
    }
    TGraphicControl::CMEnabledChanged(Message);
}

// Draws the background and border, then hands back two results: PaintRect shrunk to the area
// inside the border, and Offset, the shift for the contents of a pushed button.
void TSpeedButton::PaintFrame(TRect& PaintRect, TPoint& Offset) {
    HDC DC = Canvas()->Handle();
    const bool Pushed = FState == bsDown || FState == bsExclusive;
    TCustomStyleServices* Styles = StyleServices();
    if (Styles->Enabled()) {
        TThemedElementDetails Details;
        if (FFlat) {
            Details = Styles->GetElementDetails(!Enabled()        ? ttbButtonDisabled
                                                : Pushed          ? ttbButtonPressed
                                                : FMouseInControl ? ttbButtonHot
                                                                  : ttbButtonNormal);
        } else {
            Details = Styles->GetElementDetails(!Enabled()        ? tbPushButtonDisabled
                                                : Pushed          ? tbPushButtonPressed
                                                : FMouseInControl ? tbPushButtonHot
                                                                  : tbPushButtonNormal);
        }
        // Only a flat, transparent button lets what lies beneath show through; the others get
        // their own colour under the themed part.
        if (!FTransparent || !FFlat) {
            FillRect(DC, PaintRect, Color());
        }
        Styles->DrawElement(DC, Details, PaintRect);
        // Taken after DrawElement, since the border needs the full rectangle and the contents only
        // the inner one.
        PaintRect = Styles->GetElementContentRect(DC, Details, PaintRect);
        Offset = Pushed ? TPoint{1, 0} : TPoint{0, 0};
        return;
    }
    if (FFlat) {
        // Flat buttons show an edge only when pushed or under the mouse. BF_MIDDLE makes DrawEdge
        // fill the inside too, so no separate FillRect is needed here.
        if (Pushed || (FMouseInControl && FState != bsDisabled)) {
            DrawEdge(DC, PaintRect, Pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                     BF_RECT | (FTransparent ? 0 : BF_MIDDLE));
        } else if (!FTransparent) {
            FillRect(DC, PaintRect, Color());
        }
        // Shrinks the rectangle even when no edge was drawn, so glyph and caption don't jump when
        // the mouse brings the edge up.
        InflateRect(PaintRect, -1, -1);
    } else {
        // DFCS_ADJUSTRECT makes the call shrink PaintRect to the inside of the frame it drew.
        DrawFrameControl(DC, PaintRect, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (Pushed ? DFCS_PUSHED : 0));
    }
    if (!Pushed) {
        Offset = {0, 0};
        return;
    }
    Offset = {1, 1};
    if (FState == bsExclusive && !(FFlat && FMouseInControl)) {
        // The checkered face of a button held down in its group.
        const TColorRef Face = ColorToRGB(clBtnFace);
        const TColorRef Light = ColorToRGB(clBtnHighlight);
        // Works on the already shrunk rectangle, so the border survives. Neighbouring pixels
        // alternate by the parity of X + Y: (2, 2) is light and (3, 2) is face colour.
        for (int Y = PaintRect.Top; Y < PaintRect.Bottom; ++Y) {
            for (int X = PaintRect.Left; X < PaintRect.Right; ++X) {
                Canvas()->SetPixel(X, Y, static_cast<TColor>(((X + Y) & 1) ? Face : Light));
            }
        }
    }
}

void TSpeedButton::Paint() {
    // Brings FState into line with Enabled before anything is drawn, since other paths may have
    // left it stale. Disabling also ends a press in progress, so the later mouse release does
    // nothing.
    if (!Enabled()) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    TCanvas* C = Canvas();
    // Has to precede DrawButtonFace, which measures the caption with the canvas font.
    C->SetFont(Font());
    TRect PaintRect = ClientRect();
    TPoint Offset;
    PaintFrame(PaintRect, Offset);
    DrawButtonFace(C, PaintRect, FGlyph.get(), FNumGlyphs, FState, Caption(), FLayout, FMargin, FSpacing, Offset,
                   Font()->Color());
}

// --- TBitBtn ---

namespace {

// What SetKind applies for a standard kind; an ampersand in the caption marks the accelerator key.
struct TKindInfo {
    const char16_t* Caption;
    TModalResult Result;
};

// Indexed directly by TBitBtnKind, so the rows must keep the enum's order and a new kind needs its
// row at the same position. Help and Close carry mrNone, so they set no modal result.
constexpr TKindInfo KindInfo[] = {
    {u"", mrNone},        {u"OK", mrOk},          {u"Cancel", mrCancel}, {u"&Help", mrNone},
    {u"&Yes", mrYes},     {u"&No", mrNo},         {u"&Close", mrNone},   {u"Abort", mrAbort},
    {u"&Retry", mrRetry}, {u"&Ignore", mrIgnore}, {u"&All", mrAll},
};

} // namespace

const TClassRef& TBitBtn::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBitBtn>(u"TBitBtn", &TButton::StaticClass());
    return Ref;
}

TBitBtn::TBitBtn() = default;
TBitBtn::~TBitBtn() = default;

void TBitBtn::Create(TComponent* AOwner) {
    TButton::Create(AOwner);
    FGlyph.reset(New<TBitmap>());
    // Unlike the speed button's handler, this one only repaints. A 32x16 glyph is drawn as one
    // wide picture until SetNumGlyphs(2) says otherwise.
    FGlyph->OnChange = TNotifyEvent(this, &TBitBtn::GlyphChanged);
}

void TBitBtn::Destroy() {
    FGlyph.reset();
    TButton::Destroy();
}

void TBitBtn::SetGlyph(const TBitmap* Value) {
    FGlyph->Assign(Value);
    FGlyph->SetTransparent(true);
}

void TBitBtn::SetNumGlyphs(int Value) {
    Value = std::clamp(Value, 1, 4);
    if (Value == FNumGlyphs) {
        return;
    }
    FNumGlyphs = Value;
    Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind Value) {
    // Setting the same kind again does nothing, so a caption changed since then is kept.
    if (Value == FKind) {
        return;
    }
    FKind = Value;
    // bkCustom leaves the caption, modal result and Default/Cancel as they are.
    if (Value == bkCustom) {
        return;
    }
    SetCaption(KindInfo[Value].Caption);
    SetModalResult(KindInfo[Value].Result);
    if (Value == bkOK || Value == bkYes) {
        SetDefault(true);
    }
    if (Value == bkCancel || Value == bkNo) {
        SetCancel(true);
    }
}

void TBitBtn::SetLayout(TButtonLayout Value) {
    if (Value == FLayout) {
        return;
    }
    FLayout = Value;
    Invalidate();
}

void TBitBtn::SetSpacing(int Value) {
    if (Value == FSpacing) {
        return;
    }
    FSpacing = Value;
    Invalidate();
}

void TBitBtn::SetMargin(int Value) {
    if (Value == FMargin || Value < -1) {
        return;
    }
    FMargin = Value;
    Invalidate();
}

void TBitBtn::Paint() {
    // Without a glyph the button is painted entirely by TButton.
    if (FGlyph->Empty()) {
        TButton::Paint();
        return;
    }
    TCanvas* C = Canvas();
    C->SetFont(Font());
    HDC DC = C->Handle();
    TRect R = ClientRect();
    // Laid down first, so whatever the themed part leaves uncovered shows the button face colour.
    FillRect(DC, R, clBtnFace);
    TCustomStyleServices* Styles = StyleServices();
    // The first match wins: disabled, then pressed, then focused or default. A pressed default
    // button therefore looks pressed.
    const TThemedElementDetails Details = Styles->GetElementDetails(!Enabled()               ? tbPushButtonDisabled
                                                                    : Pressed()              ? tbPushButtonPressed
                                                                    : Focused() || Default() ? tbPushButtonDefaulted
                                                                                             : tbPushButtonNormal);
    Styles->DrawElement(DC, Details, R);
    const TRect Content = Styles->GetElementContentRect(DC, Details, R);
    // The contents move only in the classic look; a themed button shows the press through its
    // background alone.
    const TPoint Offset = Pressed() && !Styles->Enabled() ? TPoint{1, 1} : TPoint{0, 0};
    // A push button doesn't stay down, so bsExclusive is never passed and a fourth glyph part goes
    // unused.
    const TButtonState State = !Enabled() ? bsDisabled : (Pressed() ? bsDown : bsUp);
    DrawButtonFace(C, Content, FGlyph.get(), FNumGlyphs, State, Caption(), FLayout, FMargin, FSpacing, Offset,
                   Styles->GetElementTextColor(Details));
    if (Focused()) {
        TRect Focus = R;
        // The focus rectangle sits 4 pixels inside the client area: 67x17 for a 75x25 button.
        InflateRect(Focus, -4, -4);
        C->DrawFocusRect(Focus);
    }
}

} // namespace kx
