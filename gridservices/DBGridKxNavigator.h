// DBGridKxNavigator.h: the data grid's scroll-bar panel control with the record navigator left of
// the horizontal bar: the record count, ten record buttons, the search strip when it is placed
// there, and the aggregates of the selected cells with a "Copy" menu.
//
// The grid is always the navigator's parent's parent (navigator -> panel control -> grid). The
// grid keeps the navigator in step (visibility, data source, border colour, search strip); the
// navigator's data link keeps the buttons in step with the dataset. TDBGridKxRes hands out the
// data grid's shared 10-pixel tool pictures (not a copy) and the copy menu; the unit start-up makes
// it and installs the grid's panel factory.
#pragma once

#include "dbgrid/DBGridKxParts.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

#include <array>
#include <vector>

namespace kx {

class TImageList;
class TMenuItem;
class TPopupMenu;
class TStringList;
class TStrings;
class TTimer;
class TDBGridKxNavigatorPanel;

enum class TNavButtonStyleItem : Byte { nsAllowTimer };
using enum TNavButtonStyleItem;
using TNavButtonStyle = TSet<TNavButtonStyleItem, 8>;
using TNavClickKx = TEvent<void(TObject* Sender, TNavigateBtnKx Button)>;

// One aggregate value as shown and where its text begins and ends (pixels from the start of the
// selection text).
struct TSelectionInfoPanelDataItemKx {
    String Text;
    int Start = 0;
    int Finish = 0;
};

// A record button, a divider or an information box of the navigator; with OnPaint set only that
// handler paints it.
class TNavButtonKx : public TSpeedButton {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TImageList* Value) { FDisabledImages = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value) { FImages = Value; }
    TNavigateBtnKx Index() const { return FIndex; }
    void SetIndex(TNavigateBtnKx Value) { FIndex = Value; }
    TNavButtonStyle NavStyle() const { return FNavStyle; }
    void SetNavStyle(TNavButtonStyle Value) { FNavStyle = Value; }
    TTimer* RepeatTimer() const { return FRepeatTimer; }
    TDBGridKxNavigatorPanel* Navigator() const;

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void TimerExpired(TObject* Sender);
    void PaintThemed(TCanvas& C, TRect& R);
    void PaintClassic(TCanvas& C, TRect& R);

    TImageList* FDisabledImages = nullptr; // not owned
    int FImageIndex = -1;
    TImageList* FImages = nullptr; // not owned
    TNavigateBtnKx FIndex{};
    TNavButtonStyle FNavStyle;
    TTimer* FRepeatTimer = nullptr; // owned by the button; made on the first repeating press
};

class TNavDataLinkKx : public TDataLink {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void SetNavigator(TDBGridKxNavigatorPanel* Value) { FNavigator = Value; }

protected:
    void EditingChanged() override;
    void DataSetChanged() override;
    void ActiveChanged() override;

private:
    TDBGridKxNavigatorPanel* FNavigator = nullptr;
};

class TDBGridKxNavigatorPanel : public TCustomDBGridKxNavigatorPanel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // The grid: the parent's parent; nullptr outside a grid.
    TCustomDBGridKx* Grid() const;
    TNavDataLinkKx* DataLink() const { return FDataLink.get(); }
    TNavButtonKx* NavButton(TNavigateBtnKx Index) const { return FNavButtons[int(Index)]; }
    TNavButtonKx* RecordsInfoPanel() const { return FRecordsInfoPanel; }
    TNavButtonKx* NavButtonsDivider() const { return FNavButtonsDivider; }
    TNavButtonKx* FindEditDivider() const { return FFindEditDivider; }
    TNavButtonKx* SelectionInfoDivider() const { return FSelectionInfoDivider; }
    TNavButtonKx* SelectionInfoPanel() const { return FSelectionInfoPanel; }
    const std::vector<TSelectionInfoPanelDataItemKx>& SelectionInfoPanelData() const { return FSelectionData; }
    const String& SelectionInfoPanelText() const { return FSelectionInfoPanelText; }
    TNavigateBtnKx FocusedButton() const { return FFocusedButton; }
    int ButtonWidth() const { return FButtonWidth; }

    void SetDataSource(TDataSource* Value) override;
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    TImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TImageList* Value);
    void SetVisibleButtons(TNavButtonSetKx Value) override;
    void SetVisibleItems(TGridSBItemsKx Value) override;
    void SetBorderColor(TColor Value) override;
    void SetSearchPanelControl(TCustomSearchPanelControlKx* Value) override;
    // At design time an empty list reads as the default hints.
    TStrings* Hints() const;
    // The default hints' own text clears the list; any other list is copied.
    void SetHints(const TStrings* Value);
    TStrings* DefaultHints();

    void UpdateInfoPanels() override;
    void UpdateButtonStates() override;
    void ResetButtonStates();
    void ResetWidth() override;
    int OptimalWidth();
    String RecordsInfoText() const;
    int RecordsInfoWidth();
    int SelectionInfoWidth();
    String GetSelectionInfoPanelText();
    bool CheckConfirmDelete() const;
    virtual int DividerWidth() { return 7; }
    virtual void NavBtnClick(TNavigateBtnKx Index);
    // Lays the items out from the left (right to left: from the right); Width becomes the width used.
    void ArrangeItems(int& AWidth, int AHeight);

    TNavClickKx BeforeAction;
    TNavClickKx OnNavClick;

protected:
    void Paint() override;
    void Resize() override;
    void CreateWnd() override;
    void Loaded() override;
    // Lays the items out at the proposed size and keeps it.
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMParentFontChanged(TMessage& Message) override;

private:
    friend class TNavButtonKx;

    void CreateChildren();
    void ApplyButtonHints();
    void HintsChanged(TObject* Sender);
    void RebuildItems();
    void OwnerResize();
    void NavButtonClick(TObject* Sender);
    void NavButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SelectionPanelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void InfoPanelPaint(TObject* Sender);
    void DividerPaint(TObject* Sender);
    void MoveFocus(TNavigateBtnKx Index);
    void DeleteRecord();
    // The grid's font (one point smaller for the records box) on a measuring canvas.
    int GridTextWidth(const String& Text, int SizeDelta);

    TOwnedPtr<TNavDataLinkKx> FDataLink;
    TOwnedPtr<TStringList> FHints;
    TOwnedPtr<TStringList> FDefHints; // made on first use
    int FButtonWidth = 0;
    TPoint FMinBtnSize{10, 10};
    TNavigateBtnKx FFocusedButton{};
    bool FFlat = false;
    TImageList* FDisabledImages = nullptr; // not owned
    TImageList* FImages = nullptr;         // not owned
    String FSelectionInfoPanelText;
    std::vector<TSelectionInfoPanelDataItemKx> FSelectionData;
    TNavButtonKx* FRecordsInfoPanel = nullptr; // children, owned by the navigator
    TNavButtonKx* FNavButtonsDivider = nullptr;
    std::array<TNavButtonKx*, 10> FNavButtons{};
    TNavButtonKx* FFindEditDivider = nullptr;
    TNavButtonKx* FSelectionInfoDivider = nullptr;
    TNavButtonKx* FSelectionInfoPanel = nullptr;
};

// The data grid's scroll-bar panel: the bar and, on the horizontal one, the navigator left of it.
class TDBGridKxScrollBarPanelControl : public TCustomDBGridKxScrollBarPanelControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner, TScrollBarKind AKind) override;
    using TCustomDBGridKxScrollBarPanelControl::Create;
    TDBGridKxNavigatorPanel* Navigator() const { return static_cast<TDBGridKxNavigatorPanel*>(ExtraPanel()); }
    // The widest the navigator may be: the width less two scroll-bar heights.
    int MaxSizeForExtraPanel();

protected:
    TCustomDBGridKxNavigatorPanel* NewNavigatorPanel() override;
    void Resize() override;
};

// The navigator's pictures and the copy menu of the aggregate values.
class TDBGridKxRes : public TDataModule {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    // Puts Copy1's hint (the value under the mouse) on the clipboard.
    void Copy1Click(TObject* Sender);

    TImageList* IMList10 = nullptr;     // the data grid's shared list (not owned)
    TImageList* IMList10D = nullptr;    // owned by the module
    TImageList* IMList10Bmp = nullptr;  // the data grid's shared list (not owned)
    TImageList* IMList10DBmp = nullptr; // owned by the module
    TImageList* IMList12 = nullptr;     // owned by the module
    TImageList* IMList12_D = nullptr;   // owned by the module
    TPopupMenu* PopupMenu1 = nullptr;   // owned by the module
    TMenuItem* Copy1 = nullptr;         // owned by the menu
};

TDBGridKxRes* DBGridKxRes();
void CreateDBGridKxResModule();

// Makes the resource module and installs the grid's scroll-bar panel factory; the end undoes both.
void InitDBGridKxNavigatorUnit();
void DoneDBGridKxNavigatorUnit();

} // namespace kx
