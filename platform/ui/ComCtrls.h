// ComCtrls.h: TPageControl and its pages, TTabSheet.
//
// The page control owns no pages: its owner does. A sheet joins a control through
// SetPageControl (which also parents it) and leaves it when freed. The sheets fill the display
// rectangle below the row of tabs (AdjustClientRect gives it and the sheets are client-aligned);
// only the active sheet is visible. A change the user makes (tab click, arrow keys on the focused
// control, Ctrl+Tab and Ctrl+Shift+Tab anywhere in the form) first asks OnChanging, which may
// refuse it; then the old sheet's OnHide, the new sheet's OnShow and OnChange run. Setting
// ActivePage in code asks nobody and fires OnShow/OnHide only.
// Invariant: ActivePage() is nullptr or one of Pages(), and when set it is TabVisible.
#pragma once

#include "platform/ui/Controls.h"

#include <vector>

namespace kx {

class TPageControl;
class TImageList;

using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

class TTabSheet : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);
    // The position among the control's pages; -1 without a control.
    int PageIndex() const;
    void SetPageIndex(int Value);
    // The position among the visible tabs; -1 for a hidden tab.
    int TabIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    friend class TPageControl;

    void Paint() override;
    void CMTextChanged(TMessage& Message) override;
    virtual void DoShow();
    virtual void DoHide();

private:
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    int FImageIndex = -1;
};

class TPageControl : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Pages(int Index) const { return FPages[Index]; }
    TTabSheet* ActivePage() const { return FActivePage; }
    // EInvalidOperation for a sheet of another control; a hidden tab's sheet is refused too.
    void SetActivePage(TTabSheet* Page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Value);
    // The active page's position among the visible tabs; -1 without one.
    int TabIndex() const { return FActivePage ? FActivePage->TabIndex() : -1; }
    // The next (or previous) visible page after the active one, wrapping round; nullptr when none.
    TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
    // Moves as the user would: OnChanging may refuse.
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    int TabHeight() const;
    // The tab of the visible tab index, in client coordinates.
    TRect TabRect(int Index) const;
    // The visible tab index at a client point; -1 outside the tabs.
    int IndexOfTabAt(int X, int Y) const;
    // Where the sheets go.
    TRect DisplayRect() const;

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    friend class TTabSheet;

    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WMGetDlgCode(TMessage& Message) override { Message.Result = DLGC_WANTARROWS; }
    void CMDialogKey(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    virtual bool CanChange();
    virtual void Change();
    // The user's change: asks, switches, reports; false when refused.
    bool ChangeActivePage(TTabSheet* Page);

private:
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void MovePage(TTabSheet* Page, int NewIndex);
    void ShowPage(TTabSheet* Page);
    std::vector<TTabSheet*> VisibleTabs() const;
    void PaintTab(TTabSheet* Page, const TRect& R, bool Active);

    std::vector<TTabSheet*> FPages; // in tab order; not owned
    TTabSheet* FActivePage = nullptr;
    TImageList* FImages = nullptr; // cleared on free notification
};

} // namespace kx
