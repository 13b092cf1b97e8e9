// DBEditKxWindow.cpp: the edit box's window: creation style, text rectangle, automatic height,
// border-active state and flat frame, its own painting of aligned text while unfocused, the
// required-field line, the tool tip of a text that does not fit, and the cursor.
// Metrics are the platform's fixed ones (one-pixel borders); text heights come from the font.
#include "editors/DBEditKx.h"

#include "editors/DBCtrlsKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/EditImageKx.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/ToolTipsWindow.h"
#include "gridbase/MRUListKx.h"

#include "gridbase/ToolCtrlsKx.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ControlCanvas.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <utility>

namespace kx {

namespace {

// A TColor keeps red in its lowest byte, so this value is pure red.
constexpr TColor RequiredLineColor = static_cast<TColor>(0x0000FF);

// The window draws the box's alignment, mirrored in right-to-left mode, so a centred or
// right-aligned box keeps its text in place when it takes the focus; while unfocused the box paints
// its text itself at the same place.
Cardinal AlignmentStyleFor(TAlignment Alignment, bool RightToLeft) {
    switch (Alignment) {
    case taCenter:
        return ES_CENTER;
    case taRightJustify:
        return RightToLeft ? ES_LEFT : ES_RIGHT;
    // taLeftJustify is the case that lands here. Together with the one above, left and right swap
    // in right-to-left mode while centre stays: a right-justified box there gets ES_LEFT.
    default:
        return RightToLeft ? ES_RIGHT : ES_LEFT;
    }
}

} // namespace

// --- creation and the text area ---

void TCustomDBEditKx::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    if (FWordWrap) {
        // A multi-line edit breaks lines at its right edge once ES_AUTOHSCROLL is gone; with the
        // style set it would scroll sideways instead of wrapping.
        Params.Style &= ~ES_AUTOHSCROLL;
    }
    // ES_LEFT is zero, so or-ing it in cannot undo a centre or right bit left by the inherited
    // call. Both bits have to be cleared first.
    Params.Style &= ~(ES_CENTER | ES_RIGHT);
    Params.Style |= AlignmentStyleFor(Alignment(), UseRightToLeftAlignment());
    // The Windows edit masks its characters only in single-line mode, so a box with a password
    // character must stay single-line.
    if (PasswordChar() == 0) {
        Params.Style |= ES_MULTILINE;
    }
    // Keeps the edit's own painting out of the area covered by child windows.
    Params.Style |= WS_CLIPCHILDREN;
}

// The order matters. The image width and the buttons box have to be settled before UpdateTextRect,
// because CalcEditTextRect subtracts both from the client area. The height comes first, since
// changing it resizes the window that everything else is measured against.
void TCustomDBEditKx::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    UpdateFixedHeight();
    UpdateBorderActive();
    FImageWidth = FEditImage->DrawWidth();
    UpdateImageIndex();
    UpdateEditButtonsBox();
    RefreshEditButtons();
    UpdateTextRect();
    UpdateReadOnlyState();
}

// Runs after the inherited handler because a multi-line edit works out its formatting rectangle
// anew when it is resized, which discards the one set here. The buttons box goes first, as the
// text rectangle depends on its width.
void TCustomDBEditKx::WMSize(TMessage& Message) {
    TCustomMaskEdit::WMSize(Message);
    UpdateEditButtonsBox();
    UpdateTextRect();
}

void TCustomDBEditKx::UpdateTextRect() {
    // The rectangle lives in the window, so without a handle there is nothing to set; CreateWnd
    // calls this again once the window exists.
    if (!HandleAllocated()) {
        return;
    }
    TRect R = ClientRect();
    CalcEditTextRect(R);
    // The platform's edit takes the formatting rectangle as the text's exact box; the classic edit
    // keeps its margins and the first line's offset inside it, which the box's own painting
    // (CalcEditTextOrigin) counts on, so the text does not move when the box takes the focus.
    const LRESULT Margins = SendMessage(WindowHandle(), EM_GETMARGINS, 0, 0);
    // The low word of the result is the left margin and the high word the right one. Take a 3D box
    // with a border, a client area of 100 by 20, a 16-pixel button, no image and margins of 1 and
    // 2: {0, 0, 84, 20} becomes {1, 1, 82, 20}, the top moving by TextTopOffset.
    R.Left += static_cast<int>(Margins & 0xFFFF);
    R.Right -= static_cast<int>((Margins >> 16) & 0xFFFF);
    R.Top += TextTopOffset();
    // EM_SETRECTNP sets the rectangle without redrawing the text, unlike EM_SETRECT.
    SendMessage(WindowHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
}

int TCustomDBEditKx::TextTopOffset() const {
    if (BorderStyle() == bsNone) {
        return 0;
    }
    // Without Ctl3D the single border is drawn inside the client area, as PaintOwnText does, so
    // the first line starts one pixel lower than in a 3D box.
    return Ctl3D() ? 1 : 2;
}

// Overwrites Rect with the client area less the buttons and the image strip; the value passed in
// is not used. The formatting rectangle, the required-field line and the tool tip test all build
// on it, so a change here moves all three.
void TCustomDBEditKx::CalcEditTextRect(TRect& Rect) {
    const int ButtonsWidth = FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
    const TRect Client = ClientRect();
    const bool RightToLeft = UseRightToLeftAlignment();
    if (RightToLeft) {
        Rect = TRect{ButtonsWidth, 0, Client.Width(), Client.Height()};
    } else {
        Rect = TRect{0, 0, Client.Width() - ButtonsWidth, Client.Height()};
    }
    // The strip is taken off just when the image is visible and has an image list. FImageWidth is
    // a stored width, which CreateWnd takes from the image's DrawWidth.
    if (FEditImage->Visible() && FEditImage->Images()) {
        if (RightToLeft) {
            Rect.Right -= FImageWidth;
        } else {
            Rect.Left += FImageWidth;
        }
    }
    if (IsStyleServicesEnabled() && !Ctl3D() && BorderStyle() == bsSingle && HandleAllocated()) {
        const LRESULT Margins = SendMessage(WindowHandle(), EM_GETMARGINS, 0, 0);
        // Each side gives up its margin less one pixel: margins of 3 and 3 move the left edge in
        // by 2 and the right edge in by 2.
        Rect.Left += static_cast<int>(Margins & 0xFFFF) - 1;
        Rect.Right += 1 - static_cast<int>((Margins >> 16) & 0xFFFF);
    }
}

TRect TCustomDBEditKx::ButtonsBoxRect() const {
    const int ButtonsWidth = FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
    const TRect Client = ClientRect();
    TRect R{Client.Width() - ButtonsWidth, 0, Client.Width(), Client.Height()};
    if (!Ctl3D() && BorderStyle() == bsSingle) {
        // Without Ctl3D the border lies in the client area, so the box keeps one pixel clear of it
        // at the top, bottom and outer side.
        R = TRect{Client.Width() - ButtonsWidth - 1, 1, Client.Width() - 1, Client.Height() - 1};
    }
    if (UseRightToLeftAlignment()) {
        // Moves the rectangle to the left side. With a client width of 100, a 16-pixel box and no
        // inset, 84..100 shifts by -84 to 0..16.
        OffsetRect(R, ButtonsWidth - Client.Width(), 0);
    }
    return R;
}

TRect TCustomDBEditKx::ImageRect() const {
    const TRect Client = ClientRect();
    // With no image width the rectangle is empty, and PtInRect then reports no point as inside it.
    TRect R{0, 0, FImageWidth, Client.Height()};
    if (UseRightToLeftAlignment()) {
        OffsetRect(R, Client.Width() - FImageWidth, 0);
    }
    return R;
}

// The area between image and buttons for the box's own painting, one pixel shorter on the right
// than CalcEditTextRect leaves it. PaintOwnText takes its right edge as the limit for
// right-aligned and centred text.
TRect TCustomDBEditKx::PaintedTextRect() {
    const int ButtonsWidth = FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
    const TRect Client = ClientRect();
    TRect R{FImageWidth, 0, Client.Width() - ButtonsWidth - 1, Client.Height()};
    if (!Ctl3D() && BorderStyle() == bsSingle) {
        R = TRect{FImageWidth + 1, 1, Client.Width() - ButtonsWidth - 2, Client.Height() - 1};
    }
    if (UseRightToLeftAlignment()) {
        // With a client width of 100, a 20-pixel image and 16-pixel buttons, 20..83 shifts by -3
        // to 17..80, so the text ends where the mirrored image begins.
        OffsetRect(R, ButtonsWidth - FImageWidth + 1, 0);
    }
    return R;
}

bool TCustomDBEditKx::IsOverButtonsOrImage(const TPoint& Client) const {
    return PtInRect(ButtonsBoxRect(), Client) || PtInRect(ImageRect(), Client);
}

// --- properties that change the window ---

void TCustomDBEditKx::SetFlat(bool Value) {
    if (Value == FFlat) {
        return;
    }
    FFlat = Value;
    // A flat box has two border units less in AdjustAutoHeight, so the height is settled before
    // the window is made again.
    UpdateFixedHeight();
    RecreateWnd();
}

void TCustomDBEditKx::SetWordWrap(bool Value) {
    if (Value == FWordWrap) {
        return;
    }
    FWordWrap = Value;
    // Wrapping is a creation style chosen in CreateParams, so an existing window has to be built
    // anew to take it.
    RecreateWnd();
}

void TCustomDBEditKx::SetPasswordChar(Char Value) {
    if (Value == PasswordChar()) {
        return;
    }
    TCustomMaskEdit::SetPasswordChar(Value);
    // CreateParams picks single-line or multi-line from the password character, which again needs
    // a new window.
    RecreateWnd();
}

void TCustomDBEditKx::SetHighlightRequired(bool Value) {
    if (Value == FHighlightRequired) {
        return;
    }
    FHighlightRequired = Value;
    Invalidate();
}

// --- height ---

void TCustomDBEditKx::SetAutoSize(bool Value) {
    TCustomMaskEdit::SetAutoSize(Value);
    UpdateFixedHeight();
}

// csFixedHeight records that the font dictates the height, and CMFontChanged relies on that flag.
// When auto size or the single border is absent the flag is dropped and the present height stays
// as it is.
void TCustomDBEditKx::UpdateFixedHeight() {
    if (AutoSize() && BorderStyle() == bsSingle) {
        FControlStyle.Include(csFixedHeight);
        AdjustAutoHeight();
        return;
    }
    FControlStyle.Exclude(csFixedHeight);
}

// Measures on a canvas of its own rather than the window's, so the height can be worked out before
// the box has a handle.
int TCustomDBEditKx::FontHeight(const TFont& AFont) const {
    TOwnedPtr<TCanvas> Measure(New<TCanvas>());
    Measure->SetFont(&AFont);
    TTextMetric Metric;
    GetTextMetrics(Measure.get(), Metric);
    return Metric.tmHeight;
}

void TCustomDBEditKx::AdjustAutoHeight() {
    // With one-pixel borders and a 13-pixel font, a 3D box is 8 + 13 = 21 high and a flat 3D one
    // 19; without Ctl3D the figures are 19 and 17.
    const int Border = GetSystemMetrics(SM_CYBORDER) * ((Ctl3D() ? 8 : 6) - (FFlat ? 2 : 0));
    int Content = FontHeight(*Font());
    const TImageList* Images = FEditImage->Images();
    // An image list can raise the height but not lower it below that of the font.
    if (Images && FEditImage->UseImageHeight() && Images->Height() > Content) {
        Content = Images->Height();
    }
    SetHeight(Border + Content);
}

int TCustomDBEditKx::CalcTextHeight() {
    // For a 13-pixel font and one-pixel borders this gives 16 in a 3D box that is not flat, and 15
    // otherwise.
    return 2 * GetSystemMetrics(SM_CYBORDER) + (Ctl3D() && !FFlat ? 1 : 0) + FontHeight(*Font());
}

void TCustomDBEditKx::CMFontChanged(TMessage& Message) {
    TCustomMaskEdit::CMFontChanged(Message);
    const TComponentState State = ComponentState();
    // The height is left alone just while a form is being loaded in the designer; loading at run
    // time still adjusts it.
    if (FControlStyle.Contains(csFixedHeight) && !(State.Contains(csDesigning) && State.Contains(csLoading))) {
        AdjustAutoHeight();
    }
    // Follows the height change, so that the text rectangle and the label are worked out from the
    // new size.
    UpdateTextRect();
    FEmptyDataInfo->RefreshDefaultFont();
    PlaceControlLabel();
}

void TCustomDBEditKx::CMCtl3DChanged(TMessage& Message) {
    TCustomMaskEdit::CMCtl3DChanged(Message);
    UpdateFixedHeight();
}

// --- border-active state and the flat frame ---

void TCustomDBEditKx::SetAlwaysShowBorder(bool Value) {
    if (Value == FAlwaysShowBorder) {
        return;
    }
    FAlwaysShowBorder = Value;
    UpdateBorderActive();
}

// Gathers the reasons for a highlighted border into FBorderActive and repaints just when the
// result changes. Whoever changes one of the inputs has to call this afterwards. While loading,
// the state stays as it was.
void TCustomDBEditKx::UpdateBorderActive() {
    const TComponentState State = ComponentState();
    if (State.Contains(csLoading)) {
        return;
    }
    const bool Value = State.Contains(csDesigning) || FWindowFocused || FMouseAboveControl || FAlwaysShowBorder;
    if (Value == FBorderActive) {
        return;
    }
    FBorderActive = Value;
    if (WantsFlatFrame()) {
        PaintFlatFrame();
    }
    RefreshEditButtons();
}

bool TCustomDBEditKx::WantsFlatFrame() const {
    // The flat frame takes the place of the 3D border, so it needs both Ctl3D and a single border.
    // With style services enabled it also depends on FlatEditFrameUnderStylesKx.
    return FFlat && Ctl3D() && BorderStyle() == bsSingle && HandleAllocated() &&
           (!IsStyleServicesEnabled() || FlatEditFrameUnderStylesKx);
}

void TCustomDBEditKx::PaintFlatFrame() {
    const HWND Wnd = WindowHandle();
    TRect Bounds;
    GetWindowRect(Wnd, Bounds);
    // GetWindowRect answers in screen coordinates, whereas a window DC starts at the window's own
    // corner, so just the size is kept.
    TRect R{0, 0, Bounds.Width(), Bounds.Height()};
    const TColor Face = StyleServices()->GetSystemColor(clBtnFace);
    HDC DC = GetWindowDC(Wnd);
    if (FBorderActive) {
        TRect Edge = R;
        // The frame is two rings of one pixel. The outer one is sunken when active and
        // face-coloured when not; the inner one is face-coloured either way, so the size does not
        // change with the state.
        DrawEdge(DC, Edge, BDR_SUNKENOUTER, BF_RECT);
    } else {
        FrameRect(DC, R, Face);
    }
    InflateRect(R, -1, -1);
    FrameRect(DC, R, Face);
    ReleaseDC(Wnd, DC);
}

void TCustomDBEditKx::WMNCPaint(TMessage& Message) {
    if (!WantsFlatFrame()) {
        TCustomMaskEdit::WMNCPaint(Message);
        return;
    }
    // The inherited handler is skipped, since it would draw the standard border over the flat one.
    PaintFlatFrame();
    Message.Result = 1;
}

void TCustomDBEditKx::CMMouseEnter(TMessage& Message) {
    TCustomMaskEdit::CMMouseEnter(Message);
    FMouseAboveControl = true;
    UpdateBorderActive();
}

void TCustomDBEditKx::CMMouseLeave(TMessage& Message) {
    TCustomMaskEdit::CMMouseLeave(Message);
    FMouseAboveControl = false;
    UpdateBorderActive();
}

void TCustomDBEditKx::CMRecreateWnd(TMessage& Message) {
    // Read before the inherited call, because rebuilding the window can change the focus flag on
    // the way.
    const bool WasFocused = FWindowFocused;
    TCustomMaskEdit::CMRecreateWnd(Message);
    if (WasFocused) {
        UpdateBorderActive();
    }
}

// --- painting ---

String TCustomDBEditKx::DisplayTextForPaintCopy() const {
    if (ComponentState().Contains(csDesigning) && !FDataLink->Active()) {
        return Name();
    }
    const TField* F = Field();
    // A paint copy shows a record other than the one in the edit, so the text comes from the
    // field. It has not passed through the edit, which is why the letter case is applied here.
    if (FControlState.Contains(csPaintCopy) && F) {
        const String Shown = F->DisplayText();
        switch (CharCase()) {
        case ecUpperCase:
            return AnsiUpperCase(Shown);
        case ecLowerCase:
            return AnsiLowerCase(Shown);
        default:
            return Shown;
        }
    }
    return EditText();
}

TColor TCustomDBEditKx::ActualBackColor() const {
    return StyleServices()->GetSystemColor(Color());
}

TColor TCustomDBEditKx::ActualFontColor() const {
    return StyleServices()->GetSystemColor(Font()->Color());
}

void TCustomDBEditKx::PaintWindow(HDC DC) {
    TAlignment Effective = Alignment();
    if (UseRightToLeftAlignment() && Effective != taCenter) {
        Effective = Effective == taLeftJustify ? taRightJustify : taLeftJustify;
    }
    const bool PaintCopy = FControlState.Contains(csPaintCopy);
    const bool DesignInactive = ComponentState().Contains(csDesigning) && !FDataLink->Active();
    // The window can paint for itself when the text is effectively left-aligned, focused or
    // wrapped. A paint copy or an unbound box in the designer shows text the window does not hold,
    // so those go to PaintOwnText. A right-justified box in right-to-left mode counts as
    // left-aligned here.
    if ((Effective == taLeftJustify || FFocused || FWordWrap) && !PaintCopy && !DesignInactive) {
        TCustomMaskEdit::PaintWindow(DC);
        // After the window, which fills its whole client area.
        PaintRequiredState(*DC);
    } else {
        PaintOwnText(*DC);
    }
    // The window fills its whole client area, so the image strip is drawn over it.
    PaintEditImage(*DC);
    if (FEmptyDataInfo->Showing()) {
        FEmptyDataInfo->PaintEmptyDataInfo(*DC);
    }
}

void TCustomDBEditKx::PaintOwnText(TCanvas& Canvas) {
    Canvas.Font()->Assign(Font());
    Canvas.Font()->SetColor(ActualFontColor());
    TRect R = ClientRect();
    if (!Ctl3D() && BorderStyle() == bsSingle) {
        Canvas.Brush()->SetColor(StyleServices()->GetSystemColor(clWindowFrame));
        Canvas.FrameRect(R);
        // Steps inside the border just drawn, so the background fill of TextRect below does not
        // wipe it out.
        InflateRect(R, -1, -1);
    }
    const TRect T = PaintedTextRect();
    Canvas.Brush()->SetColor(ActualBackColor());
    String Shown = DisplayTextForPaintCopy();
    if (PasswordChar() != 0) {
        // One mask character stands for each character of the text, so the width is measured on
        // what is really drawn.
        Shown = String(Shown.size(), PasswordChar());
    }
    const TPoint Origin = CalcEditTextOrigin(*this);
    const int TextWidth = Canvas.TextWidth(Shown);
    TAlignment Effective = Alignment();
    if (UseRightToLeftAlignment() && Effective != taCenter) {
        Effective = Effective == taLeftJustify ? taRightJustify : taLeftJustify;
    }
    int X = Origin.X;
    if (Effective == taRightJustify) {
        // With a right limit of 83, a text 40 wide and an origin of 2, the text starts at 41;
        // centred it would start at (83 - 40) / 2 = 21.
        X = T.Right - TextWidth - Origin.X;
    } else if (Effective == taCenter) {
        X = (T.Right - TextWidth) / 2;
    }
    // The fill covers the whole inner area, not just the text's part, so the strip beneath the
    // image gets the background too; PaintWindow draws the image afterwards.
    Canvas.TextRect(R, X, Origin.Y, Shown);
    PaintRequiredState(Canvas);
}

void TCustomDBEditKx::PaintRequiredState(TCanvas& Canvas) {
    bool Draw = false;
    if (FHighlightRequired && FDataLink->Active()) {
        if (DataIndependent()) {
            // An unbound box has no dataset state to go by, so a null value or an empty text is
            // enough. A bound one needs a record in insert or edit state and a required field that
            // is null.
            Draw = VarIsNull(FDataLink->DataIndependentValue) || Text().empty();
        } else {
            const TDataSet* Set = DataSource() ? DataSource()->DataSet() : nullptr;
            const TField* F = Field();
            Draw = Set && (Set->State() == dsInsert || Set->State() == dsEdit) && F && F->Required() && F->IsNull();
        }
    }
    // The handler runs even when the checks above say no, and has the last word either way.
    if (OnCheckDrawRequiredState) {
        OnCheckDrawRequiredState(this, Draw);
    }
    if (!Draw) {
        return;
    }
    TRect R = ClientRect();
    CalcEditTextRect(R);
    // The last row of the client area. For a text area of 0..84 the line runs from 2 up to, but
    // not including, 81.
    const int Y = ClientHeight() - 1;
    Canvas.Pen()->SetColor(RequiredLineColor);
    Canvas.Pen()->SetStyle(psDot);
    Canvas.Pen()->SetWidth(1);
    Canvas.MoveTo(R.Left + 2, Y);
    Canvas.LineTo(R.Right - 3, Y);
}

TControlCanvas& TCustomDBEditKx::BoxCanvas() {
    if (!FCanvas) {
        FCanvas.reset(New<TControlCanvas>());
        FCanvas->SetControl(this);
    }
    return *FCanvas;
}

// --- hints and the cursor ---

void TCustomDBEditKx::SetTooltips(bool Value) {
    if (Value == FTooltips) {
        return;
    }
    FTooltips = Value;
    UpdateShowHint();
}

void TCustomDBEditKx::SetShowHint(bool Value) {
    if (Value == FShowHint) {
        return;
    }
    FShowHint = Value;
    UpdateShowHint();
}

void TCustomDBEditKx::UpdateShowHint() {
    // The tool tip of a clipped text travels through the hint mechanism, so inherited hints must
    // be on if either wish is set. FShowHint keeps the plain setting apart, and CMHintShow uses it
    // to tell the two cases apart.
    TCustomMaskEdit::SetShowHint(FTooltips || FShowHint);
}

void TCustomDBEditKx::CMParentShowHintChanged(TMessage& Message) {
    TCustomMaskEdit::CMParentShowHintChanged(Message);
    if (ParentShowHint() && Parent()) {
        FShowHint = Parent()->ShowHint();
    }
    UpdateShowHint();
}

bool TCustomDBEditKx::TextDoesNotFit() {
    TRect Area = ClientRect();
    CalcEditTextRect(Area);
    TControlCanvas& Canvas = BoxCanvas();
    Canvas.Font()->Assign(Font());
    // The width is the limit for wrapping and is kept at 1 or more, even when buttons and image
    // leave no room.
    TRect Measured{0, 0, std::max(1, Area.Width()), 0};
    // DT_CALCRECT measures without drawing, and DT_NOPREFIX makes an ampersand count as an
    // ordinary character.
    unsigned Flags = DT_CALCRECT | DT_NOPREFIX;
    if (UseRightToLeftReading()) {
        Flags |= DT_RTLREADING;
    }
    if (FWordWrap) {
        Flags |= DT_WORDBREAK;
    }
    DrawText(&Canvas, Text(), Measured, Flags);
    // Two pixels of width are held back: in an area 84 wide, a text of 82 fits and one of 83 does
    // not. Wrapped text overflows mainly by its height.
    return Area.Width() - 2 < Measured.Width() || Area.Height() < Measured.Height();
}

void TCustomDBEditKx::CMHintShow(TMessage& Message) {
    auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (FTooltips && TextDoesNotFit()) {
        Info->HintStr = Text();
        // Places the tip at the box's lower left corner, in screen coordinates.
        Info->HintPos = ClientToScreen(TPoint{0, Height()});
        Info->HintWindowClass = &TToolTipsWindow::StaticClass();
        Info->HintData = Font();
        Message.Result = 0;
        return;
    }
    // A non-zero result cancels the hint. It is needed when hints are on merely for tool tips and
    // the text fits.
    Message.Result = FShowHint ? 0 : 1;
}

void TCustomDBEditKx::WMSetCursor(TMessage& Message) {
    TPoint P;
    GetCursorPos(P);
    // Over the buttons and the image the arrow replaces the edit's text cursor, and the result of
    // 1 ends the cursor handling there.
    if (IsOverButtonsOrImage(ScreenToClient(P))) {
        ::kx::SetCursor(crArrow);
        Message.Result = 1;
        return;
    }
    TCustomMaskEdit::WMSetCursor(Message);
}

} // namespace kx
