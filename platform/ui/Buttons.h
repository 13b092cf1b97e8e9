// Buttons.h: TSpeedButton, the graphic tool-bar button, and TBitBtn, the push button with a glyph.
//
// A speed button is up, disabled, down (held by the mouse, or Down in a group) or exclusive (Down
// in a group, drawn on a checkered face). Buttons with the same non-zero GroupIndex under one
// parent form a group: pressing one sends CM_BUTTONPRESSED to its siblings, which release, so at
// most one of a group is Down; with AllowAllUp a click on the down one releases it.
// The glyph is one bitmap of NumGlyphs equal parts side by side: up, disabled, clicked and down;
// a missing disabled part is drawn embossed from the up part. The glyph's bottom-left pixel colour
// is transparent. Layout places the glyph beside or above the caption; Margin -1 centres the pair,
// Spacing -1 centres the caption in the space left beside the glyph.
#pragma once

#include "platform/ui/StdCtrls.h"

#include <memory>

namespace kx {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// Paints glyph and caption of a button into Client, shifted by Offset (pressed buttons move).
// Returns the caption's rectangle.
TRect DrawButtonFace(TCanvas* Canvas, const TRect& Client, TBitmap* Glyph, int NumGlyphs, TButtonState State,
                     const String& Caption, TButtonLayout Layout, int Margin, int Spacing, const TPoint& Offset,
                     TColor TextColor);

class TSpeedButton : public TGraphicControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TSpeedButton();
    ~TSpeedButton() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap* Value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    bool MouseInControl() const { return FMouseInControl; }
    TButtonState State() const { return FState; }

    void Click() override;

protected:
    void Paint() override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override { Invalidate(); }
    virtual void CMButtonPressed(TMessage& Message);
    virtual void CMDialogChar(TMessage& Message);
    // Tells the group's other buttons that this one went down.
    void UpdateExclusive();

    TButtonState FState = bsUp;
    bool FDragging = false; // the left button went down on the control and is still held
    bool FMouseInControl = false;

private:
    void GlyphChanged(TObject* Sender);
    void PaintFrame(TRect& PaintRect, TPoint& Offset);

    TOwnedPtr<TBitmap> FGlyph;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    bool FTransparent = true;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FSpacing = 4;
    int FMargin = -1;
};

class TBitBtn : public TButton {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TBitBtn();
    ~TBitBtn() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap* Value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    // Sets the caption, modal result and Default/Cancel of the standard kinds.
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);

protected:
    void Paint() override;

private:
    void GlyphChanged(TObject* Sender) { Invalidate(); }

    TOwnedPtr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    TBitBtnKind FKind = bkCustom;
    TButtonLayout FLayout = blGlyphLeft;
    int FSpacing = 4;
    int FMargin = -1;
};

} // namespace kx
