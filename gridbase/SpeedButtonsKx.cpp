// SpeedButtonsKx.cpp: see the header.
#include "gridbase/SpeedButtonsKx.h"

#include "gridbase/ControlPaintKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/PicturesKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Themes.h"
#include "platform/ui/Timer.h"

#include <algorithm>
#include <memory>

namespace kx {
namespace {

// Drives and paints two kinds of push button and keeps a cache of painted button bitmaps. Both
// buttons build on the platform speed button's mouse handling, can repeat while held through a
// timer made on first need, and derive the state of their image from FState, Down and
// FMouseInControl. In the edit button the mouse handlers turn the press and the pointer's height
// into FButtonNum (0 for none, 1 for the whole button or its upper part, 2 for the lower part),
// which the OnDown call and the painting then read. The cache exists only from
// InitButtonBitmapCacheKx to DoneButtonBitmapCacheKx.
constexpr Cardinal FirstRepeatDelayMs = 400;
constexpr Cardinal RepeatIntervalMs = 100;

// Null outside Init and Done, so callers of ButtonsBitmapCache must expect a null pointer.
std::unique_ptr<TButtonsBitmapCache> GButtonsBitmapCache;

TOwnedPtr<TTimer> NewRepeatTimer() {
    // Made without an owner, since the returned pointer owns it, and disabled so that it can't
    // tick before the caller has set its handler and interval.
    TOwnedPtr<TTimer> Timer(New<TTimer>(nullptr));
    Timer->SetEnabled(false);
    return Timer;
}

// The image of State centred in R, moved by Offset.
void DrawStateImage(TCanvas* Canvas, const TButtonImagesKx* Images, TEditButtonStateKx State, const TRect& R,
                    const TPoint& Offset, bool Enabled) {
    if (!Images) {
        return;
    }
    TImageList* List = Images->GetStateImages(State);
    const int Index = Images->GetStateIndex(State);
    if (!List || Index < 0) {
        return;
    }
    // In a rectangle 20 wide a 16 wide image starts 2 pixels in; a 24 wide one starts at -2 and
    // hangs over on both sides.
    const int X = R.Left + (R.Width() - List->Width()) / 2 + Offset.X;
    const int Y = R.Top + (R.Height() - List->Height()) / 2 + Offset.Y;
    List->Draw(Canvas, X, Y, Index, Enabled);
}

} // namespace

// ---- bitmap cache

bool ButtonBitmapInfoEqual(const TButtonBitmapInfoKx& A, const TButtonBitmapInfoKx& B) {
    // Whatever influences the painting has to be compared here, or the cache would hand out a
    // bitmap painted for another state.
    return A.Size.X == B.Size.X && A.Size.Y == B.Size.Y && A.BitmapType == B.BitmapType && A.Flat == B.Flat &&
           A.Pressed == B.Pressed && A.Active == B.Active && A.Enabled == B.Enabled && A.DownDirect == B.DownDirect &&
           A.CheckState == B.CheckState && A.DrawBack == B.DrawBack;
}

TBitmap* TButtonsBitmapCache::GetButtonBitmap(const TButtonBitmapInfoKx& Info) {
    // Negative sizes become 0 before the search, so a request for -3 by 10 shares the entry of 0
    // by 10 and the bitmap gets a valid size.
    TButtonBitmapInfoKx Key = Info;
    Key.Size.X = std::max(Key.Size.X, 0);
    Key.Size.Y = std::max(Key.Size.Y, 0);
    // The cache keeps ownership of the bitmap it returns; the pointer is good until Clear or the
    // end of the cache.
    for (const TButtonBitmapInfoBitmapKx& Item : FItems) {
        if (ButtonBitmapInfoEqual(Item.BitmapInfo, Key)) {
            return Item.Bitmap.get();
        }
    }
    TOwnedPtr<TBitmap> Bitmap(New<TBitmap>());
    Bitmap->SetSize(Key.Size.X, Key.Size.Y);
    const TRect R{0, 0, Key.Size.X, Key.Size.Y};
    // A kind past bcsAltUpDownKx that is no check box is painted by neither branch; its bitmap has
    // the right size but no drawing.
    if (Key.BitmapType == bcsCheckboxKx) {
        PaintCheckBox(Bitmap->Canvas(), R, Key.CheckState, Key.Enabled, Key.Flat, Key.Pressed, Key.Active);
    } else if (Key.BitmapType <= bcsAltUpDownKx) {
        PaintButtonControlContent(*Bitmap->Canvas(), Key.BitmapType, R, Key.DrawBack, Key.DownDirect, Key.Pressed,
                                  Key.Active, Key.Flat, Key.Enabled);
    }
    // Taken before the move, which leaves Bitmap empty.
    TBitmap* Result = Bitmap.get();
    FItems.push_back({Key, std::move(Bitmap)});
    return Result;
}

void TButtonsBitmapCache::Clear() {
    FItems.clear();
}

TButtonsBitmapCache* ButtonsBitmapCache() {
    return GButtonsBitmapCache.get();
}

void ClearButtonsBitmapCache() {
    if (GButtonsBitmapCache) {
        GButtonsBitmapCache->Clear();
    }
}

// Further calls do nothing and are not counted, so one DoneButtonBitmapCacheKx ends the cache
// however often this ran.
void InitButtonBitmapCacheKx() {
    if (!GButtonsBitmapCache) {
        GButtonsBitmapCache = std::make_unique<TButtonsBitmapCache>();
    }
}

void DoneButtonBitmapCacheKx() {
    GButtonsBitmapCache.reset();
}

TDrawButtonControlStyleKx EditButtonDrawStyle(TEditButtonStyleKx Style) {
    // Indexed by the style's number, so the entries must keep the order of TEditButtonStyleKx. Two
    // neighbouring styles share the up-down drawing.
    constexpr TDrawButtonControlStyleKx Map[] = {bcsDropDownKx, bcsEllipsisKx, bcsUpDownKx,      bcsUpDownKx,
                                                 bcsPlusKx,     bcsMinusKx,    bcsAltDropDownKx, bcsAltUpDownKx};
    return Map[static_cast<int>(Style)];
}

int UpDownPressedPart(int Height, int Y) {
    // With an odd height the middle row belongs to neither part: at height 21, Y 0 to 9 gives 1, Y
    // 10 gives 0 and Y from 11 gives 2. Y is not bounded, so a captured mouse above the button
    // still gives 1 and one below it gives 2.
    const int Half = Height / 2;
    if (Y < Half) {
        return 1;
    }
    // The lower part runs from Height - Half to the bottom, as the painting splits it.
    if (Y >= Height - Half) {
        return 2;
    }
    return 0;
}

// ---- TCustomSpeedButtonKx

const TClassRef& TCustomSpeedButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomSpeedButtonKx>(u"TCustomSpeedButtonKx", &TSpeedButton::StaticClass());
    return Ref;
}

TCustomSpeedButtonKx::TCustomSpeedButtonKx() = default;
TCustomSpeedButtonKx::~TCustomSpeedButtonKx() = default;

void TCustomSpeedButtonKx::Create(TComponent* AOwner) {
    TSpeedButton::Create(AOwner);
    SetColor(clMenu);
    FInternalEditButtonImages.reset(New<TButtonImagesKx>());
}

void TCustomSpeedButtonKx::Destroy() {
    // The timer goes first, so that no tick reaches a button being taken down.
    FRepeatTimer.reset();
    FInternalEditButtonImages.reset();
    TSpeedButton::Destroy();
}

void TCustomSpeedButtonKx::SetExternalEditButtonImages(TEditButtonImagesKx* Value) {
    if (Value == FExternalEditButtonImages) {
        return;
    }
    FExternalEditButtonImages = Value;
    Invalidate();
}

TButtonImagesKx* TCustomSpeedButtonKx::ButtonImages() const {
    if (FExternalEditButtonImages) {
        return FExternalEditButtonImages;
    }
    // The internal set lives from Create to Destroy, so setting the external one back to null
    // brings it into use again.
    return FInternalEditButtonImages.get();
}

TEditButtonStateKx TCustomSpeedButtonKx::GetState() const {
    if (!Enabled()) {
        return ebstDisabledKx;
    }
    // A button that is held down by its group is pressed even if FState says up, hence the test of
    // Down() beside it.
    if (FState == bsUp && !Down()) {
        return FMouseInControl ? ebstHotKx : ebstNormalKx;
    }
    if (FState == bsDown || FState == bsExclusive || Down()) {
        return ebstPressedKx;
    }
    // Reached, for example, when the button was enabled again but FState is still bsDisabled;
    // PaintBackground puts that right at the next painting.
    return ebstNormalKx;
}

void TCustomSpeedButtonKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    if (!FAutoRepeat) {
        return;
    }
    if (!FRepeatTimer) {
        FRepeatTimer = NewRepeatTimer();
        FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TCustomSpeedButtonKx::RepeatTimerTick));
    }
    // Stopping and starting gives each press the full first delay instead of the rest of an
    // earlier interval.
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(FirstRepeatDelayMs);
    FRepeatTimer->SetEnabled(true);
}

void TCustomSpeedButtonKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseUp(Button, Shift, X, Y);
    if (FRepeatTimer) {
        FRepeatTimer->SetEnabled(false);
    }
}

void TCustomSpeedButtonKx::RepeatTimerTick(TObject* /*Sender*/) {
    // The first tick comes after 400 ms and the next ones 100 ms apart: a press held for 650 ms
    // clicks at about 400, 500 and 600 ms.
    FRepeatTimer->SetInterval(RepeatIntervalMs);
    // The tick is skipped but the timer runs on, so repeating resumes if the button is down again
    // before the release.
    if (FState != bsDown || !MouseCapture()) {
        return;
    }
    try {
        Click();
    } catch (...) {
        // Without this stop a failing click handler would raise its error again at every tick.
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

void TCustomSpeedButtonKx::Paint() {
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    DefaultPaint();
}

void TCustomSpeedButtonKx::DefaultPaint() {
    TRect PaintRect = ClientRect();
    TPoint PressOffset;
    // Has to come first: it brings FState in line with Enabled, and it fills in the content
    // rectangle and the press offset that the foreground uses.
    PaintBackground(PaintRect, PressOffset);
    PaintForeground(PaintRect, PressOffset);
}

void TCustomSpeedButtonKx::PaintBackground(TRect& PaintRect, TPoint& PressOffset) {
    // Enabled() is the authority and FState follows it here. Disabling ends a press under way; on
    // enabling, a grouped button that is down returns to bsExclusive and any other to bsUp.
    if (!Enabled()) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = Down() && GroupIndex() != 0 ? bsExclusive : bsUp;
    }
    TCanvas* C = Canvas();
    // Starts from the button's own font each time, which also undoes the highlight colour that a
    // pressed flat button sets on the canvas font below.
    C->SetFont(Font());
    HDC DC = C->Handle();
    const bool Pushed = FState == bsDown || FState == bsExclusive;
    TCustomStyleServices* Styles = StyleServices();
    PaintRect = ClientRect();
    PressOffset = {0, 0};
    if (Styles->Enabled()) {
        const TThemedElementDetails Details = Flat()
                                                  ? Styles->GetElementDetails(!Enabled()        ? ttbButtonDisabled
                                                                              : Pushed          ? ttbButtonPressed
                                                                              : FMouseInControl ? ttbButtonHot
                                                                                                : ttbButtonNormal)
                                                  : Styles->GetElementDetails(!Enabled()        ? tbPushButtonDisabled
                                                                              : Pushed          ? tbPushButtonPressed
                                                                              : FMouseInControl ? tbPushButtonHot
                                                                                                : tbPushButtonNormal);
        // The theme leaves such parts unpainted, and without the fill they would show old pixels.
        if (Styles->HasTransparentParts(Details)) {
            FillRect(DC, PaintRect, Color());
        }
        Styles->DrawElement(DC, Details, PaintRect);
        // From here on the rectangle is the inside of the face, so the image is centred between
        // the borders.
        PaintRect = Styles->GetElementContentRect(DC, Details, PaintRect);
        if (Pushed) {
            if (Flat()) {
                C->Font()->SetColor(Styles->GetSystemColor(clHighlightText));
            }
            // A themed press moves the image right only; the classic one below moves it right and
            // down.
            PressOffset = {1, 0};
        }
        return;
    }
    if (Flat()) {
        const bool Designing = ComponentState().Contains(csDesigning);
        // At design time the edge is drawn even at rest, so that a flat button can be seen on its
        // form.
        if (Pushed || (FMouseInControl && FState != bsDisabled) || Designing) {
            DrawEdge(DC, PaintRect, Pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                     BF_RECT | (Transparent() ? 0 : BF_MIDDLE));
        } else if (!Transparent()) {
            FillRect(DC, PaintRect, Color());
        }
        // Done with or without an edge, so that the image does not jump when the edge appears.
        InflateRect(PaintRect, -1, -1);
    } else {
        // DFCS_ADJUSTRECT shrinks PaintRect to the inside of the frame, as the inset does for the
        // flat button.
        DrawFrameControl(DC, PaintRect, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (Pushed ? DFCS_PUSHED : 0));
    }
    if (!Pushed) {
        return;
    }
    PressOffset = {1, 1};
    // The pattern marks a button that stays down, as opposed to one being pressed. A flat one
    // under the mouse goes without it.
    if (FState == bsExclusive && !(Flat() && FMouseInControl)) {
        C->Brush()->SetBitmap(AllocPatternBitmap(clBtnFace, clBtnHighlight));
        C->FillRect(PaintRect);
        // Detaches the pattern so that later fills with this brush are plain again.
        C->Brush()->SetBitmap(nullptr);
    }
}

void TCustomSpeedButtonKx::PaintForeground(const TRect& PaintRect, const TPoint& PressOffset) {
    // Drawn as enabled in every state: the disabled look comes from the image that GetState
    // selects.
    DrawStateImage(Canvas(), ButtonImages(), GetState(), PaintRect, PressOffset, true);
}

// ---- TEditButtonControlKx

const TClassRef& TEditButtonControlKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TEditButtonControlKx>(u"TEditButtonControlKx", &TSpeedButton::StaticClass());
    return Ref;
}

TEditButtonControlKx::TEditButtonControlKx() = default;
TEditButtonControlKx::~TEditButtonControlKx() = default;

void TEditButtonControlKx::Create(TComponent* AOwner) {
    TSpeedButton::Create(AOwner);
    FInternalEditButtonImages.reset(New<TButtonImagesKx>());
    SetParentColor(true);
    // Lets PaintGlyphKind give a flat themed button at rest its hot face.
    FAdvancedPaint = true;
}

void TEditButtonControlKx::Destroy() {
    FTimer.reset();
    FInternalEditButtonImages.reset();
    TSpeedButton::Destroy();
}

void TEditButtonControlKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    Invalidate();
}

void TEditButtonControlKx::SetStyle(TEditButtonStyleKx Value) {
    if (Value == FStyle) {
        return;
    }
    FStyle = Value;
    Invalidate();
}

void TEditButtonControlKx::SetDrawBackTime(TEditButtonDrawBackTimeKx Value) {
    if (Value == FDrawBackTime) {
        return;
    }
    FDrawBackTime = Value;
    Invalidate();
}

void TEditButtonControlKx::SetExternalEditButtonImages(TEditButtonImagesKx* Value) {
    if (Value == FExternalEditButtonImages) {
        return;
    }
    FExternalEditButtonImages = Value;
    Invalidate();
}

void TEditButtonControlKx::SetAlwaysDown(bool Value) {
    if (Value == FAlwaysDown) {
        return;
    }
    FAlwaysDown = Value;
    if (Value) {
        // The group comes first, because a speed button outside a group can't be down.
        SetGroupIndex(1);
        SetDown(true);
        SetAllowAllUp(false);
        FButtonNum = 1;
    } else {
        // The way back runs in the opposite order: while AllowAllUp is off, a grouped button that
        // is down refuses to go up, and the group may be left only after that.
        SetAllowAllUp(true);
        SetDown(false);
        SetGroupIndex(0);
        FButtonNum = 0;
    }
    Invalidate();
}

TButtonImagesKx* TEditButtonControlKx::ButtonImages() const {
    if (FExternalEditButtonImages) {
        return FExternalEditButtonImages;
    }
    return FInternalEditButtonImages.get();
}

bool TEditButtonControlKx::ShowsActive() const {
    // With themes the look follows the mouse and FActive has no effect; without them it follows
    // FActive alone.
    if (IsStyleServicesEnabled()) {
        return FMouseInControl;
    }
    return FActive;
}

TEditButtonStateKx TEditButtonControlKx::GetState() const {
    if (!Enabled()) {
        return ebstDisabledKx;
    }
    if (FState == bsUp && !Down()) {
        return FMouseInControl ? ebstHotKx : ebstNormalKx;
    }
    if (ShownPressed() || Down()) {
        return ebstPressedKx;
    }
    return ebstNormalKx;
}

void TEditButtonControlKx::Click() {
    // Set by MouseUp while the base class handles the release of a cancelled press.
    if (FNoDoClick) {
        return;
    }
    TSpeedButton::Click();
}

void TEditButtonControlKx::EditButtonDown(int ButtonNum, bool& AutoRepeat) {
    if (!OnDown) {
        return;
    }
    bool Handled = false;
    // The flag is true for part 1, the upper half or the whole of a plain button. AutoRepeat goes
    // in with the style's default and the handler may change it, so it can make a plain button
    // repeat or stop an up-down one.
    OnDown(this, ButtonNum == 1, AutoRepeat, Handled);
}

void TEditButtonControlKx::UpdateButtonNum(int Y) {
    int Num = 0;
    if (ShownPressed()) {
        Num = IsUpDown() ? UpDownPressedPart(Height(), Y) : 1;
    }
    // Repainting only on a change spares a redraw when the part stays the same.
    if (Num == FButtonNum) {
        return;
    }
    FButtonNum = Num;
    Invalidate();
}

void TEditButtonControlKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    bool AutoRepeat = IsUpDown();
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    // Follows the base call, which puts the button into its pressed state; asked earlier, the part
    // would be that of the button at rest.
    UpdateButtonNum(Y);
    // OnDown thus fires at the press, ahead of the click that belongs to the release.
    EditButtonDown(FButtonNum, AutoRepeat);
    if (AutoRepeat) {
        StartRepeatTimer(FirstRepeatDelayMs);
    }
}

void TEditButtonControlKx::MouseMove(TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseMove(Shift, X, Y);
    if (!MouseCapture() || !IsUpDown() || FState != bsDown) {
        return;
    }
    const int Part = UpDownPressedPart(Height(), Y);
    // A press is cancelled when the pointer reaches the opposite part: at height 20, pressed at Y
    // 5 and dragged to Y 15, part 1 meets part 2 and the state goes up. The middle row of an odd
    // height gives 0 and cancels nothing.
    const bool LeftLower = FButtonNum == 2 && Part == 1;
    const bool LeftUpper = FButtonNum == 1 && Part == 2;
    if (LeftLower || LeftUpper) {
        FState = bsUp;
        Invalidate();
    }
}

void TEditButtonControlKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (IsUpDown() && FState != bsDown) {
        // A press dragged off its part is a cancelled press: no click.
        FNoDoClick = true;
        // Runs on an exception as well; a flag left set would swallow every later click.
        const TScopeExit ClearNoDoClick([this] { FNoDoClick = false; });
        TSpeedButton::MouseUp(Button, Shift, X, Y);
    } else {
        TSpeedButton::MouseUp(Button, Shift, X, Y);
    }
    // After the release this normally returns FButtonNum to 0, so it must not move ahead of the
    // base call.
    UpdateButtonNum(Y);
    StopRepeatTimer();
}

void TEditButtonControlKx::CMMouseEnter(TMessage& Message) {
    TSpeedButton::CMMouseEnter(Message);
    // Set whatever the base call decided, because the hot state, ShowsActive and the background
    // drawn when hot depend on it.
    FMouseInControl = true;
    Invalidate();
}

void TEditButtonControlKx::CMMouseLeave(TMessage& Message) {
    TSpeedButton::CMMouseLeave(Message);
    FMouseInControl = false;
    Invalidate();
}

void TEditButtonControlKx::StartRepeatTimer(Cardinal Interval) {
    if (!FTimer) {
        FTimer = NewRepeatTimer();
        FTimer->SetOnTimer(TNotifyEvent(this, &TEditButtonControlKx::RepeatTimerTick));
    }
    // A timer already running at this interval is left alone, since a restart would put off its
    // next tick.
    if (FTimer->Enabled() && FTimer->Interval() == Interval) {
        return;
    }
    FTimer->SetEnabled(false);
    FTimer->SetInterval(Interval);
    FTimer->SetEnabled(true);
}

void TEditButtonControlKx::StopRepeatTimer() {
    if (FTimer) {
        FTimer->SetEnabled(false);
    }
}

void TEditButtonControlKx::RepeatTimerTick(TObject* /*Sender*/) {
    // The timer is not stopped here, so a press that is down again goes on repeating; MouseUp ends
    // it.
    if (FState != bsDown) {
        return;
    }
    bool AutoRepeat = IsUpDown();
    // The interval itself records that this is the first tick, so no further flag is needed.
    if (FTimer->Interval() == FirstRepeatDelayMs) {
        FTimer->SetInterval(RepeatIntervalMs);
    }
    // The handler is asked anew at each tick and can end the series by clearing AutoRepeat.
    EditButtonDown(FButtonNum, AutoRepeat);
    if (!AutoRepeat) {
        StopRepeatTimer();
    }
}

// ---- painting

bool TEditButtonControlKx::DrawsBackground() const {
    switch (FDrawBackTime) {
    case edbtAlwaysKx:
        return true;
    case edbtNeverKx:
        return false;
    case edbtWhenHotKx:
        return FMouseInControl || FState == bsDown;
    }
    // Reached only by a value outside the three cases, which is treated as edbtAlwaysKx.
    return true;
}

void TEditButtonControlKx::Paint() {
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    DefaultPaint();
}

void TEditButtonControlKx::DefaultPaint() {
    const bool DrawBack = DrawsBackground();
    // FButtonNum can outlast the pressed look, as after a press dragged off its part, so the part
    // is taken from it only while the button shows pressed.
    const int Part = ShownPressed() ? FButtonNum : 0;
    TCanvas* C = Canvas();
    const TRect Client = ClientRect();
    if (FStyle == ebsGlyphKx) {
        const TButtonImagesKx* Images = ButtonImages();
        if (Images && Images->NormalImages()) {
            if (DrawBack) {
                PaintEditButtonControlFace(*C, Client, clWindow, Enabled(), ShowsActive(), Flat(), Part > 0);
            } else {
                // The area is filled even without a face, or the image of the previous state would
                // show through the new one.
                FillRect(C->Handle(), Client, StyleServices()->GetSystemColor(Color()));
            }
            DrawImages(Client);
            return;
        }
        PaintGlyphKind(DrawBack);
        return;
    }
    // The fill gives a control drawn without its background the button's colour to stand on.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(Client);
    PaintButtonControl(*C, Client, clWindow, EditButtonDrawStyle(FStyle), Part, Flat(), ShowsActive(), Enabled(),
                       cbUnchecked, DrawBack);
}

void TEditButtonControlKx::DrawImages(const TRect& ARect) {
    const TPoint Offset = FButtonNum > 0 ? TPoint{1, 1} : TPoint{0, 0};
    DrawStateImage(Canvas(), ButtonImages(), GetState(), ARect, Offset, Enabled());
}

// The glyph kind without images: the platform's speed button, or, flat and themed and at rest, a
// hot tool-bar face with the caption, so that a flat glyph button reads as a button.
void TEditButtonControlKx::PaintGlyphKind(bool /*DrawBack*/) {
    TCanvas* C = Canvas();
    HDC DC = C->Handle();
    const bool Styled = IsStyleServicesEnabled();
    const TRect Client = ClientRect();
    const bool ClassicFlat = !Styled && Flat();
    TSavedClipKx Saved;
    // Keeps the platform's painting off the outer pixel, where this method draws its own edge at
    // the end.
    if (ClassicFlat) {
        TRect Inner = Client;
        InflateRect(Inner, -1, -1);
        SaveAndIntersectClip(*C, Inner, Saved);
    }
    if (Styled && Flat() && !ShowsActive() && Enabled() && FState == bsUp && Glyph()->Empty() && FAdvancedPaint) {
        TCustomStyleServices* Styles = StyleServices();
        FillRect(DC, Client, Color());
        Styles->DrawElement(DC, Styles->GetElementDetails(ttbButtonHot), Client);
        C->SetFont(Font());
        // A clear brush lets the face show behind the letters; it is set back to solid after the
        // text.
        C->Brush()->SetStyle(bsClear);
        TRect TextRect = Client;
        // DT_CALCRECT only measures. The text is then placed by hand: in a client 22 high a text
        // 13 high runs from (0 + 22 - 13 + 1) / 2 = 5 to 18, the odd pixel going above it.
        DrawText(DC, Caption(), TextRect, DT_CALCRECT | DT_SINGLELINE);
        const int TextHeight = TextRect.Height();
        TextRect = Client;
        TextRect.Top = (Client.Top + Client.Bottom - TextHeight + 1) / 2;
        TextRect.Bottom = TextRect.Top + TextHeight;
        DrawText(DC, Caption(), TextRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        C->Brush()->SetStyle(bsSolid);
    } else {
        TSpeedButton::Paint();
    }
    if (!ClassicFlat) {
        return;
    }
    // The edge lies outside the inner rectangle, so the clip has to be lifted before it is drawn.
    RestoreClip(*C, Saved);
    TRect Edge = Client;
    if (ShowsActive()) {
        DrawEdge(DC, Edge, ShownPressed() ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else {
        // At rest the border takes the parent's colour and blends in, while its pixel stays
        // reserved and the content keeps its place.
        FrameRect(DC, Edge, Parent() ? Parent()->Color() : Color());
    }
}

// ---- TSpeedButtonKx

const TClassRef& TSpeedButtonKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSpeedButtonKx>(u"TSpeedButtonKx", &TEditButtonControlKx::StaticClass());
    return Ref;
}

} // namespace kx
