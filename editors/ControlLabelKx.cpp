// ControlLabelKx.cpp: see the header.
#include "editors/ControlLabelKx.h"

#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKx.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"

namespace kx {

// --- label ---

const TClassRef& TControlLabelKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TControlLabelKx>(u"TControlLabelKx", &TCustomLabel::StaticClass());
    return Ref;
}

// The label starts hidden twice over: FVisible holds whether a label is wanted, while the
// inherited Visible flag holds whether it shows right now. The inherited flag is later set from
// FVisible and the box's own visibility in UpdateVisibility, so code that wants the label must go
// through SetLabelVisible.
void TControlLabelKx::Create(TComponent* AOwner) {
    TCustomLabel::Create(AOwner);
    SetName(u"SubLabel");
    TCustomLabel::SetVisible(false);
    FVisible = false;
}

// The owner is whichever control FocusControl names, if it implements the owner interface. The
// result is null when no box is attached or when it is another kind of control, so callers test
// it.
IControlLabelOwnerKx* TControlLabelKx::Owner() const {
    return dynamic_cast<IControlLabelOwnerKx*>(FocusControl());
}

void TControlLabelKx::SetCaption(const String& Value) {
    // An empty value means "go back to the default", not "show nothing". The stored flag must drop
    // first, because UpdateCaption returns at once while it is set.
    if (Value.empty()) {
        FCaptionStored = false;
        UpdateCaption();
        return;
    }
    FCaptionStored = true;
    SetText(Value);
    Invalidate();
}

void TControlLabelKx::SetLabelVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    UpdateParent();
    UpdateVisibility();
    Invalidate();
}

// The label sits beside the box, on the box's own parent, and an unwanted label has no parent at
// all. During loading it stays unparented, and Loaded makes the call again.
void TControlLabelKx::UpdateParent() {
    TWinControl* Box = FocusControl();
    if (FVisible && Box && !ComponentState().Contains(csLoading)) {
        SetParent(Box->Parent());
    } else {
        SetParent(nullptr);
    }
}

void TControlLabelKx::UpdateVisibility() {
    TWinControl* Box = FocusControl();
    const bool Shown = FVisible && Box && Box->Visible();
    // The inherited flag already has the right value, so the visibility message is sent directly
    // instead of through the setter.
    if (Shown == TCustomLabel::Visible()) {
        Perform(CM_VISIBLECHANGED, Shown ? 1 : 0, 0);
        return;
    }
    TCustomLabel::SetVisible(Shown);
}

void TControlLabelKx::UpdateCaption() {
    if (FCaptionStored) {
        return;
    }
    if (IControlLabelOwnerKx* Intf = Owner()) {
        SetText(Intf->DefaultLabelCaption());
    }
}

void TControlLabelKx::AdjustSize() {
    // The inherited call settles the label's size first. The owner then places the label again,
    // because positions above or to the left of the box depend on that size.
    TCustomLabel::AdjustSize();
    if (IControlLabelOwnerKx* Intf = Owner()) {
        Intf->PlaceControlLabel();
    }
}

void TControlLabelKx::Loaded() {
    TCustomLabel::Loaded();
    UpdateParent();
}

// --- label location ---

const TClassRef& TControlLabelLocationKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TControlLabelLocationKx>(u"TControlLabelLocationKx", &TPersistent::StaticClass());
    return Ref;
}

void TControlLabelLocationKx::Create(TControl* EditControl) {
    FEditControl = EditControl;
}

// The four settings are written straight to the fields so that the owner hears of one change, not
// one per setting. FEditControl is not copied: the target stays bound to its own box. A source of
// another class, or null, goes to the inherited Assign.
void TControlLabelLocationKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TControlLabelLocationKx*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    FSpacing = Src->FSpacing;
    FOffset = Src->FOffset;
    FPosition = Src->FPosition;
    FLabelSpacingBound = Src->FLabelSpacingBound;
    Changed();
}

void TControlLabelLocationKx::Changed() {
    if (auto* Owner = dynamic_cast<IControlLabelOwnerKx*>(FEditControl)) {
        Owner->ControlLabelLocationChanged();
    }
}

void TControlLabelLocationKx::SetSpacing(int Value) {
    if (Value != FSpacing) {
        FSpacing = Value;
        Changed();
    }
}

void TControlLabelLocationKx::SetOffset(int Value) {
    if (Value != FOffset) {
        FOffset = Value;
        Changed();
    }
}

void TControlLabelLocationKx::SetPosition(TLabelPositionKx Value) {
    if (Value != FPosition) {
        FPosition = Value;
        Changed();
    }
}

void TControlLabelLocationKx::SetLabelSpacingBound(TSpacingBoundKx Value) {
    if (Value != FLabelSpacingBound) {
        FLabelSpacingBound = Value;
        Changed();
    }
}

// Computes the label's top-left corner from the box's bounds. FEditControl must be set and must
// implement the owner interface: the reference cast throws std::bad_cast otherwise, even for
// positions that never ask for the text height.
TPoint TControlLabelLocationKx::CalcLabelPosForControl(int LW, int LH) {
    auto& Owner = dynamic_cast<IControlLabelOwnerKx&>(*FEditControl);
    const int L = FEditControl->Left();
    const int T = FEditControl->Top();
    const int W = FEditControl->Width();
    const int H = FEditControl->Height();
    const int S = FSpacing;
    const int O = FOffset;
    // This relies on the enum's order: the values from lpLeftTopKx on lie beside the box, the ones
    // before it above or below.
    const bool Sideways = FPosition >= lpLeftTopKx;
    const int D = FLabelSpacingBound == sbNearBoundKx ? 0 : Sideways ? LW : LH;
    // With the near bound D is 0 and S is the gap between the facing edges. For T = 100, LH = 13
    // and S = 3 the label's top is 84, its bottom 97, three pixels above the box.
    const int Above = T - LH - S + D;
    const int Below = T + H + S + D;
    const int LeftX = L - LW - S + D;
    const int RightX = L + W + S + D;
    switch (FPosition) {
    case lpAboveLeftKx:
        return {L + O, Above};
    case lpAboveCenterKx:
        // Centers the label over the box, then shifts it by the offset: L = 10, W = 100, LW = 40
        // and O = 0 give 40. The offset runs along the box's edge, the spacing away from it.
        return {L + (W - LW) / 2 + O, Above};
    case lpAboveRightKx:
        return {L + W - LW + O, Above};
    case lpBelowLeftKx:
        return {L + O, Below};
    case lpBelowCenterKx:
        return {L + (W - LW) / 2 + O, Below};
    case lpBelowRightKx:
        return {L + W - LW + O, Below};
    case lpLeftTopKx:
        return {LeftX, T + O};
    case lpLeftTextBaselineKx:
        // Lines up the label's bottom with the bottom of the box's text line: T = 100, a text
        // height of 17 and LH = 13 give 104, so both end at 117.
        return {LeftX, T + Owner.CalcTextHeight() - LH + O};
    case lpLeftCenterKx:
        return {LeftX, T + (H - LH) / 2 + O};
    case lpLeftBottomKx:
        return {LeftX, T + H - LH + O};
    case lpRightTopKx:
        return {RightX, T + O};
    case lpRightTextBaselineKx:
        return {RightX, T + Owner.CalcTextHeight() - LH + O};
    case lpRightCenterKx:
        return {RightX, T + (H - LH) / 2 + O};
    case lpRightBottomKx:
        return {RightX, T + H - LH + O};
    }
    // Reached only when FPosition holds a value outside the enum.
    return {L, T};
}

// --- placeholder ---

String DefaultControlLabelCaption(const TField* Field, const TComponent& Control) {
    return Field ? Field->DisplayName() : Control.Name();
}

void PlaceControlLabelByLocation(TControlLabelKx* Label, TControlLabelLocationKx* Location) {
    if (!Label || !Location) {
        return;
    }
    // The current size is read and handed back unchanged, so this moves the label without resizing
    // it.
    const int W = Label->Width();
    const int H = Label->Height();
    const TPoint P = Location->CalcLabelPosForControl(W, H);
    Label->SetBounds(P.X, P.Y, W, H);
}

// A caption that was set explicitly survives the move, because UpdateCaption leaves stored
// captions alone.
void ControlLabelFollowParent(TControlLabelKx* Label) {
    if (!Label) {
        return;
    }
    Label->UpdateParent();
    Label->UpdateVisibility();
    Label->UpdateCaption();
}

const TClassRef& TCustomControlEmptyDataInfoKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomControlEmptyDataInfoKx>(u"TCustomControlEmptyDataInfoKx", &TPersistent::StaticClass());
    return Ref;
}

TCustomControlEmptyDataInfoKx::TCustomControlEmptyDataInfoKx() = default;
// Defined here because the header only forward-declares TFont, and destroying FFont needs the full
// type.
TCustomControlEmptyDataInfoKx::~TCustomControlEmptyDataInfoKx() = default;

void TCustomControlEmptyDataInfoKx::Create(TWinControl* AControl) {
    // FControl comes first, since the overrides of DefaultFont and DefaultAlignment find the edit
    // box through it. The font must exist before DefaultFont is asked too, as that may fall back
    // to Font().
    FControl = AControl;
    FFont.reset(New<TFont>());
    if (const TFont* Default = DefaultFont()) {
        FFont->Assign(Default);
    }
    FFont->SetColor(clSilver);
    TFontStyles Style = FFont->Style();
    Style.Include(fsItalic);
    FFont->SetStyle(Style);
    // The handler is attached after the silver italic setup. Attached earlier, those changes would
    // run FontChanged and switch FParentFont off before anyone had chosen a font.
    FFont->OnChange = TNotifyEvent(this, &TCustomControlEmptyDataInfoKx::FontChanged);
    FAlignment = DefaultAlignment();
}

void TCustomControlEmptyDataInfoKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TCustomControlEmptyDataInfoKx*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    FColor = Src->FColor;
    FText = Src->FText;
    FAlignment = Src->FAlignment;
    FAlignmentIsStored = Src->FAlignmentIsStored;
    // Assigning the font can run FontChanged, which clears FParentFont, so the flag is copied
    // afterwards. RefreshDefaultFont then takes size and face from this object's own box rather
    // than the source's.
    SetFont(Src->FFont.get());
    FParentFont = Src->FParentFont;
    RefreshDefaultFont();
    RepaintControl();
}

void TCustomControlEmptyDataInfoKx::RepaintControl() {
    if (FControl) {
        FControl->Invalidate();
    }
}

void TCustomControlEmptyDataInfoKx::FontChanged(TObject*) {
    // Changes made by RefreshDefaultFont are not a user's choice and must leave FParentFont on.
    // Any other font change ends the link to the box's font.
    if (FFontUpdating) {
        return;
    }
    FParentFont = false;
    RepaintControl();
}

void TCustomControlEmptyDataInfoKx::SetText(const String& Value) {
    if (Value != FText) {
        FText = Value;
        RepaintControl();
    }
}

void TCustomControlEmptyDataInfoKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
}

void TCustomControlEmptyDataInfoKx::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    RefreshDefaultFont();
    RepaintControl();
}

// Copies only size, name and character set, so the placeholder's color and italic style survive.
// Turning ParentFont off keeps the font as it was last.
void TCustomControlEmptyDataInfoKx::RefreshDefaultFont() {
    const TFont* Default = DefaultFont();
    if (!FParentFont || !Default) {
        return;
    }
    FFontUpdating = true;
    FFont->SetSize(Default->Size());
    FFont->SetName(Default->Name());
    FFont->SetCharset(Default->Charset());
    FFontUpdating = false;
}

void TCustomControlEmptyDataInfoKx::SetAlignment(TAlignment Value) {
    // Marked as stored even when the value equals the current one, so that the placeholder stops
    // following the box's alignment from here on.
    FAlignmentIsStored = true;
    if (Value != FAlignment) {
        FAlignment = Value;
        RepaintControl();
    }
}

void TCustomControlEmptyDataInfoKx::SetAlignmentIsStored(bool Value) {
    if (Value == FAlignmentIsStored) {
        return;
    }
    if (Value) {
        // Storing without a given value freezes the default of this moment. Once the flag is off,
        // Alignment() asks DefaultAlignment again and ignores FAlignment.
        FAlignment = DefaultAlignment();
    }
    FAlignmentIsStored = Value;
    RepaintControl();
}

bool TCustomControlEmptyDataInfoKx::Showing() const {
    // A color of its own is enough to show the placeholder, even without text, but only in an
    // empty control.
    return (!FText.empty() || FColor != clDefault) && ControlIsEmpty();
}

const TClassRef& TControlEmptyDataInfoKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TControlEmptyDataInfoKx>(u"TControlEmptyDataInfoKx",
                                                                       &TCustomControlEmptyDataInfoKx::StaticClass());
    return Ref;
}

TCustomDBEditKx* TControlEmptyDataInfoKx::EditControl() const {
    return dynamic_cast<TCustomDBEditKx*>(Control());
}

TAlignment TControlEmptyDataInfoKx::DefaultAlignment() const {
    TCustomDBEditKx* Box = EditControl();
    return Box ? Box->Alignment() : taLeftJustify;
}

const TFont* TControlEmptyDataInfoKx::DefaultFont() const {
    TCustomDBEditKx* Box = EditControl();
    return Box ? Box->Font() : Font();
}

bool TControlEmptyDataInfoKx::ControlIsEmpty() const {
    TCustomDBEditKx* Box = EditControl();
    return Box && Box->IsEmpty();
}

// Needs a TCustomDBEditKx as its control, since the pointer is used unchecked. Showing() is false
// without one, because ControlIsEmpty is.
void TControlEmptyDataInfoKx::PaintEmptyDataInfo(TCanvas& Canvas) {
    TCustomDBEditKx& Box = *EditControl();
    Canvas.Font()->Assign(Font());
    TRect R = Box.ClientRect();
    R.Left += Box.ImageWidth();
    R.Right -= Box.ButtonsWidth();
    // A null region removes the clipping set on the device context; TextRect still keeps the text
    // inside R.
    SelectClipRgn(Canvas.Handle(), nullptr);
    const TPoint Origin = CalcEditTextOrigin(Box);
    TAlignment Align = Alignment();
    // A right-to-left box mirrors left and right; centered text stays centered.
    if (Box.UseRightToLeftAlignment() && Align != taCenter) {
        Align = Align == taLeftJustify ? taRightJustify : taLeftJustify;
    }
    const int TextWidth = Canvas.TextWidth(Text());
    int X = Box.ImageWidth() + Origin.X;
    if (Align == taRightJustify) {
        // Take a client width of 200, buttons 20, image 16, text 50 and Origin.X = 2. Left-aligned
        // text starts at 18, right-aligned at 180 - 50 - 2 = 128, centered at (16 + 180 - 50) / 2
        // = 73.
        X = R.Right - TextWidth - Origin.X;
    } else if (Align == taCenter) {
        X = (R.Left + R.Right - TextWidth) / 2;
    }
    Canvas.Brush()->SetColor(Color() == clDefault ? Box.BackColor() : Color());
    Canvas.TextRect(R, X, Origin.Y, Text());
}

} // namespace kx
