// SpeedButtonsKx.h: the visible buttons of the library and the cache of pre-painted button faces.
//
// TEditButtonControlKx is the small button inside an edit box or a cell editor: it paints one of
// the edit-button kinds, splits the up-down kinds into an upper part (1) and a lower part (2) with
// an odd middle row belonging to neither, repeats OnDown while held (first after 400 ms, then every
// 100 ms, on the platform timer and so on the platform clock) and reports presses through OnDown.
// TCustomSpeedButtonKx is a plain speed button with per-state image lists, a paint event and the
// same auto-repeat of its click (the search panel's buttons).
// TButtonsBitmapCache keeps one bitmap per full button description and never evicts; the
// process-wide instance lives from InitButtonBitmapCacheKx to DoneButtonBitmapCacheKx, which the
// control-tools unit runs first in its start-up and shut-down.
// Image lists referenced by the buttons' images are not owned.
#pragma once

#include "gridbase/GridTypesKx.h"
#include "platform/rtl/Event.h"
#include "platform/ui/Buttons.h"

#include <vector>

namespace kx {

class TButtonImagesKx;
class TEditButtonImagesKx;
class TTimer;

// The cache key: every field counts, DrawBack included.
struct TButtonBitmapInfoKx {
    TPoint Size;
    TDrawButtonControlStyleKx BitmapType = bcsDropDownKx;
    bool Flat = false;
    bool Pressed = false;
    bool Active = false;
    bool Enabled = false;
    bool DownDirect = false;
    TCheckBoxState CheckState = cbUnchecked;
    bool DrawBack = false;
};

bool ButtonBitmapInfoEqual(const TButtonBitmapInfoKx& A, const TButtonBitmapInfoKx& B);

struct TButtonBitmapInfoBitmapKx {
    TButtonBitmapInfoKx BitmapInfo;
    TOwnedPtr<TBitmap> Bitmap;
};

class TButtonsBitmapCache {
public:
    TButtonsBitmapCache() = default;
    TButtonsBitmapCache(const TButtonsBitmapCache&) = delete;
    TButtonsBitmapCache& operator=(const TButtonsBitmapCache&) = delete;

    // The bitmap painted for Info, made on the first request; owned by the cache until Clear.
    TBitmap* GetButtonBitmap(const TButtonBitmapInfoKx& Info);
    const TButtonBitmapInfoBitmapKx& Get(int Index) const { return FItems[Index]; }
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear();

private:
    std::vector<TButtonBitmapInfoBitmapKx> FItems;
};

// The process-wide cache; nullptr outside start-up and shutdown.
TButtonsBitmapCache* ButtonsBitmapCache();
// Grids and edit boxes call it when the system colours or the look change.
void ClearButtonsBitmapCache();
void InitButtonBitmapCacheKx();
void DoneButtonBitmapCacheKx();

// TopButton: the press is on the upper (or only) part. AutoRepeat may be switched off or on.
using TButtonDownEventKx = TEvent<void(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)>;

class TCustomSpeedButtonKx : public TSpeedButton {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomSpeedButtonKx();
    ~TCustomSpeedButtonKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    bool AutoRepeat() const { return FAutoRepeat; }
    void SetAutoRepeat(bool Value) { FAutoRepeat = Value; }
    TEditButtonImagesKx* ExternalEditButtonImages() const { return FExternalEditButtonImages; }
    void SetExternalEditButtonImages(TEditButtonImagesKx* Value);
    // The external images when set, else the button's own.
    virtual TButtonImagesKx* ButtonImages() const;
    virtual TEditButtonStateKx GetState() const;
    virtual int GetButtonTheme() const { return 4; }

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual void DefaultPaint();
    virtual void PaintBackground(TRect& PaintRect, TPoint& PressOffset);
    virtual void PaintForeground(const TRect& PaintRect, const TPoint& PressOffset);

private:
    void RepeatTimerTick(TObject* Sender);

    TEditButtonImagesKx* FExternalEditButtonImages = nullptr; // not owned
    TOwnedPtr<TButtonImagesKx> FInternalEditButtonImages;
    bool FAutoRepeat = false;
    TOwnedPtr<TTimer> FRepeatTimer; // made on the first auto-repeating press
};

class TEditButtonControlKx : public TSpeedButton {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TEditButtonControlKx();
    ~TEditButtonControlKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TEditButtonStateKx State() const { return GetState(); }
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool AdvancedPaint() const { return FAdvancedPaint; }
    void SetAdvancedPaint(bool Value) { FAdvancedPaint = Value; }
    // Down in a group of its own, with the upper part pressed, until switched off.
    bool AlwaysDown() const { return FAlwaysDown; }
    void SetAlwaysDown(bool Value);
    TEditButtonStyleKx Style() const { return FStyle; }
    void SetStyle(TEditButtonStyleKx Value);
    TEditButtonDrawBackTimeKx DrawBackTime() const { return FDrawBackTime; }
    void SetDrawBackTime(TEditButtonDrawBackTimeKx Value);
    TEditButtonImagesKx* ExternalEditButtonImages() const { return FExternalEditButtonImages; }
    void SetExternalEditButtonImages(TEditButtonImagesKx* Value);
    // 0 none, 1 the upper (or only) part, 2 the lower part.
    int ButtonNum() const { return FButtonNum; }

    virtual TButtonImagesKx* ButtonImages() const;
    // With the themed look whether the mouse is over the button, else Active.
    virtual bool ShowsActive() const;
    virtual TEditButtonStateKx GetState() const;

    void Click() override;
    // The press of part ButtonNum (1 the upper or only part, 0 none). Public because the edit box
    // presses a button this way when the button's short cut is typed.
    virtual void EditButtonDown(int ButtonNum, bool& AutoRepeat);

    TButtonDownEventKx OnDown;
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    virtual void DrawImages(const TRect& ARect);
    virtual void DefaultPaint();

private:
    bool IsUpDown() const { return FStyle == ebsUpDownKx || FStyle == ebsAltUpDownKx; }
    bool ShownPressed() const { return FState == bsDown || FState == bsExclusive; }
    void UpdateButtonNum(int Y);
    void StartRepeatTimer(Cardinal Interval);
    void StopRepeatTimer();
    void RepeatTimerTick(TObject* Sender);
    bool DrawsBackground() const;
    void PaintGlyphKind(bool DrawBack);

    bool FActive = false;
    bool FAlwaysDown = false;
    int FButtonNum = 0;
    bool FNoDoClick = false;
    TEditButtonStyleKx FStyle = ebsDropDownKx;
    TOwnedPtr<TTimer> FTimer; // made on the first repeat
    TOwnedPtr<TButtonImagesKx> FInternalEditButtonImages;
    TEditButtonDrawBackTimeKx FDrawBackTime = edbtAlwaysKx;
    bool FAdvancedPaint = true;
    TEditButtonImagesKx* FExternalEditButtonImages = nullptr; // not owned
};

class TSpeedButtonKx : public TEditButtonControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// The drawing kind of an edit-button style (the glyph kind maps to up-down, which it never uses).
TDrawButtonControlStyleKx EditButtonDrawStyle(TEditButtonStyleKx Style);
// Which part a press at Y falls on in an up-down button Height pixels high: 1 upper, 2 lower, 0 the
// middle row of an odd height.
int UpDownPressedPart(int Height, int Y);

} // namespace kx
