// SearchPanelControlKx.h: the search strip (a find box and four small buttons) that a data grid
// shows across its top or inside the navigator of its horizontal scroll bar, and its resources.
//
// TSearchPanelControlKx is written against an abstract master control: every search action is a
// virtual operation that this base leaves unimplemented (it raises "Method
// TSearchPanelControlKx.<op> is not implemented."). TDBGridSearchPanelControlKx binds them to the
// grid that owns it and to the grid's search panel settings. The find box routes every key to the
// panel first and handles it itself only when the panel did not consume it (set it to 0).
// The unit start-up makes the one TSearchPanelRes and installs the data grid's factory.
#pragma once

#include "dbgrid/DBGridKxParts.h"
#include "editors/DBComboBoxKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/ui/Forms.h"

#include <array>

namespace kx {

class TImageList;
class TMenuItemKx;
class TPopupMenuKx;
class TSearchPanelControlKx;

enum class TDBGridKxNavigatorFindBtn : Byte { gnfbCancelSearchFilterKx, gnfbFindNextKx, gnfbFindPrevKx, gnfbOptionsKx };
using enum TDBGridKxNavigatorFindBtn;

// The find box. Empty state: the grey prompt shows; TextAppliedAsFilter: the text is the one the
// filter was built from, or there is nothing to apply.
class TSearchPanelTextEditKx : public TDBComboBoxKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    bool IsEmptyState() const { return FIsEmptyState; }
    void SetIsEmptyState(bool Value) { FIsEmptyState = Value; }
    bool MiniHeight() const { return FMiniHeight; }
    void SetMiniHeight(bool Value) { FMiniHeight = Value; }
    bool TextAppliedAsFilter() const { return FTextAppliedAsFilter; }
    void SetTextAppliedAsFilter(bool Value) { FTextAppliedAsFilter = Value; }
    TSearchPanelControlKx* SearchPanelControl() const;

    void ApplySearchFilter();
    void CancelSearchEditorMode();
    // Sets the text without counting it as the operator's change.
    void SetTextInternal(const String& Value);
    void UpdateModified();
    // Font height + 2 (0 with MiniHeight) + 3.
    int GetPreferredHeight();

    virtual TColor GetFrameColor();
    virtual void DoUserChanged();
    virtual void PaintFrame();

    TNotifyEvent OnUpdateModified;

protected:
    void CreateWnd() override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void CalcEditTextRect(TRect& Rect) override;
    void CMWantSpecialKey(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void WMLButtonDown(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;

private:
    // The parent's colour moved toward the window colour (weight 170 of 255).
    TColor InactiveColor() const;

    bool FInternalChanging = false;
    bool FIsEmptyState = false;
    bool FMiniHeight = false;
    bool FTextAppliedAsFilter = true;
};

class TDBGridSearchPanelTextEditKx : public TSearchPanelTextEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// A flat button of the strip; OnPostMouseDown fires after the button's own press handling.
class TNavFindButtonKx : public TCustomSpeedButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBGridKxNavigatorFindBtn Index() const { return FIndex; }
    void SetIndex(TDBGridKxNavigatorFindBtn Value) { FIndex = Value; }
    // All four image states show image Value.
    void SetImageIndex(int Value);
    int ImageIndex() const;

    TMouseEvent OnPostMouseDown;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TDBGridKxNavigatorFindBtn FIndex = gnfbCancelSearchFilterKx;
};

class TSearchPanelControlKx : public TCustomSearchPanelControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TSearchPanelTextEditKx* FindEditor() const { return FFindEditor; }
    TNavFindButtonKx* FindButton(TDBGridKxNavigatorFindBtn Index) const { return FFindButtons[int(Index)]; }
    int ButtonWidth() const { return FButtonWidth; }
    void SetLocation(TSearchPanelLocationKx Value) override;
    bool MasterControlSearchEditMode() { return GetMasterControlSearchEditMode(); }

    void InitItems();
    void ResetVisibleControls() override;
    void UpdateButtonsState(TObject* Sender);
    int CalcAutoHeight() override;
    int CalcAutoWidthForHeight(int ANewHeight) override;
    void ArrangeFindButtons(int AWidth, int AHeight);
    void ArrangeFindButtons() { ArrangeFindButtons(Width(), Height()); }
    void DoFindNext();
    void DoFindPrev();

    // The seam the grid sees: the find box's text, focus, font and empty state.
    String FindEditorText() override;
    void SetFindEditorText(const String& Value) override;
    bool FindEditorFocused() override;
    void FocusFindEditor() override;
    void SetFindEditorFont(TFont* Value) override;
    void SetIsEmptyState(bool Value) override;

    // ---- the master control's operations (the base raises or does nothing)
    virtual bool GetMasterControlSearchEditMode();
    virtual bool CancelSearchFilterEnable();
    virtual bool IsOptionsButtonVisible() { return false; }
    virtual bool MasterControlFilterEnabled();
    virtual TSearchPanelTextEditKx* CreateFindEditor();
    virtual void AcquireMasterControlFocus();
    virtual void FindButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void BuildOptionsPopupMenu();
    virtual void CancelSearchEditorMode();
    virtual void FindButtonClick(TObject* Sender);
    virtual void PaintNonClientFrame();
    virtual void PerformFindButtonAction(TDBGridKxNavigatorFindBtn Index);
    virtual void ProcessFindEditorKeyDown(Word& Key, TShiftState Shift);
    virtual void ProcessFindEditorKeyPress(Char& Key);
    virtual void ProcessFindEditorKeyUp(Word& Key, TShiftState Shift);
    virtual void FindEditorUserChanged() {}
    virtual void MasterControlApplySearchFilter();
    virtual void MasterControlCancelSearchEditorMode();
    virtual void MasterControlFindNext();
    virtual void MasterControlFindPrev();
    virtual void MasterControlRestartFind() {}
    virtual void MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift);
    virtual void ProcessMasterControlSearchPanelFindEditorKeyPress(Char& Key);
    virtual void MasterControlProcessFindEditorKeyUp(Word& /*Key*/, TShiftState /*Shift*/) {}
    virtual void ShowOptionsMenu(TNavFindButtonKx* Button, TMouseButton MouseButton);
    virtual void SetMasterControlSearchEditMode(bool Value);
    virtual bool CanPerformSearchActionInMasterControl();
    virtual TColor GetFindEditorBorderColor();
    virtual TColor GetBorderColor();
    virtual bool FilterOnTyping();
    virtual bool FilterEnabled();
    virtual void ClearSearchFilter() {}
    virtual void ApplySearchFilter();
    virtual void GetPaintColors(TColor& FromColor, TColor& ToColor, TColor& HighlightColor);
    virtual void RealignControls();

    // The process-wide options menu (made on first use, emptied by each build).
    static TPopupMenuKx* OptionsPopupMenu();
    static void FreeOptionsPopupMenu();

protected:
    void Paint() override;
    void Resize() override;
    void Loaded() override;
    void CreateWnd() override;

private:
    TSearchPanelTextEditKx* FFindEditor = nullptr;   // owned (child)
    std::array<TNavFindButtonKx*, 4> FFindButtons{}; // owned (children)
    TOwnedPtr<TMenuItemKx> FTestMenuItem;            // made on first use
    TPoint FMinBtnSize{10, 10};
    int FButtonWidth = 0;
};

// The strip bound to the data grid that owns it (its master control) and to its search settings.
class TDBGridSearchPanelControlKx : public TSearchPanelControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBGridKx* Grid() const;

    bool GetMasterControlSearchEditMode() override;
    bool CancelSearchFilterEnable() override;
    bool IsOptionsButtonVisible() override;
    bool MasterControlFilterEnabled() override;
    TSearchPanelTextEditKx* CreateFindEditor() override;
    void AcquireMasterControlFocus() override;
    void BuildOptionsPopupMenu() override;
    void FindEditorUserChanged() override;
    void MasterControlApplySearchFilter() override;
    void MasterControlCancelSearchEditorMode() override;
    void MasterControlFindNext() override;
    void MasterControlFindPrev() override;
    void MasterControlRestartFind() override;
    void MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift) override;
    void ProcessMasterControlSearchPanelFindEditorKeyPress(Char& Key) override;
    void MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift) override;
    void SetMasterControlSearchEditMode(bool Value) override;
    bool CanPerformSearchActionInMasterControl() override;
    TColor GetFindEditorBorderColor() override;
    TColor GetBorderColor() override;
    bool FilterOnTyping() override;
    bool FilterEnabled() override;
    void ClearSearchFilter() override;
    void GetPaintColors(TColor& FromColor, TColor& ToColor, TColor& HighlightColor) override;

private:
    TDBGridSearchPanelTextEditKx* GridFindEditor() const;
};

// The strip's pictures: 10 x 10 (themed and classic, normal and disabled) and 12 x 12. The buttons
// use images 10 cancel filter, 11 find next, 12 find previous, 13 options, 14 apply filter.
class TSearchPanelRes : public TDataModule {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    TImageList* IMList10 = nullptr;     // owned by the module
    TImageList* IMList10D = nullptr;    // owned by the module
    TImageList* IMList12_D = nullptr;   // owned by the module
    TImageList* IMList12 = nullptr;     // owned by the module
    TImageList* IMList10Bmp = nullptr;  // owned by the module
    TImageList* IMList10DBmp = nullptr; // owned by the module
};

// The one instance of the unit; nullptr before the unit start-up and after its end.
TSearchPanelRes* SearchPanelRes();
void CreateSearchPanelResModule();

// Makes the resources and installs the data grid's search panel factory; the end undoes both and
// frees the shared options menu.
void InitSearchPanelsKxUnit();
void DoneSearchPanelsKxUnit();

} // namespace kx
