// DBImageKx.h: TCustomDBImageKx, the box that shows the picture of a blob field (or a picture of
// its own when bound to nothing), and TDBImageKx, its published form.
//
// The box pans its picture by dragging, zooms it by the wheel, copies, cuts and pastes it through
// the clipboard, loads and saves it from a context menu, and opens the picture editor dialog or a
// drop-down form from its one edit button (a one-slot buttons box at the top-right corner).
// Loaded: the picture reflects the current record; a data change unloads it and, with AutoDisplay,
// loads it again; an unloaded box shows "(" + the field's label + ")". Every change of a loaded
// picture tells the link the data was modified, and the link's update writes the graphic back.
// Zoom and offset are reset by each load; the wheel and the dialog change them temporarily.
#pragma once

#include "editors/ControlLabelKx.h"
#include "editors/Forward.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/PicturesKx.h"

namespace kx {

class TDataSource;
class TField;
class TMenuItem;
class TPopupMenu;

enum class TSelectionDrawStyleKx : Byte { sdsDefaultKx, sdsClassicKx, sdsFramedKx, sdsThemedKx };
using enum TSelectionDrawStyleKx;

class TCustomDBImageKx;

// The placeholder of an empty image box: centred in the client area, framed.
class TDBImageEmptyDataInfoKx : public TCustomControlEmptyDataInfoKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBImageKx* ImageControl() const;
    TAlignment DefaultAlignment() const override { return taCenter; }
    const TFont* DefaultFont() const override;
    TColor DefaultColor() const override;
    bool ControlIsEmpty() const override;
    // The text's rectangle, 2 pixels higher than the text, centred in the client area.
    TRect CalcTextRect(TCanvas& Canvas) const;
    void PaintEmptyDataInfo(TCanvas& Canvas) override;
};

class TCustomDBImageKx : public TCustomControlKx, public IControlLabelOwnerKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBImageKx();
    ~TCustomDBImageKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    TControlLabelKx* ControlLabel() const { return FControlLabel; }
    TControlLabelLocationKx* ControlLabelLocation() const { return FControlLabelLocation.get(); }
    void SetControlLabelLocation(const TControlLabelLocationKx* Value);
    String DataField() const;
    void SetDataField(const String& Value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    TFieldDataLinkKx* DataLink() const { return FDataLink.get(); }
    TDynVarsKx* DynProps() const { return FDynProps.get(); }
    TEditButtonKx* EditButton() const { return FEditButton.get(); }
    TEditButtonControlKx* EditButtonControl() const;
    TDBImageEmptyDataInfoKx* EmptyDataInfo() const { return FEmptyDataInfo.get(); }
    void SetEmptyDataInfo(const TDBImageEmptyDataInfoKx* Value);
    TField* Field() const;
    TPictureKx* Picture() const { return FPicture.get(); }
    void SetPicture(const TPicture* Value);
    bool PictureLoaded() const { return FPictureLoaded; }
    TImagePlacementKx PicturePlacement() const { return FPicturePlacement; }
    void SetPicturePlacement(TImagePlacementKx Value);
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    TSelectionDrawStyleKx SelectionDrawStyle() const { return FSelectionDrawStyle; }
    void SetSelectionDrawStyle(TSelectionDrawStyleKx Value);
    int Zoom() const { return FZoom; }
    // Negative values become 0.
    void SetZoom(int Value);
    bool ZoomAllowed() const { return FZoomAllowed; }
    void SetZoomAllowed(bool Value) { FZoomAllowed = Value; }
    bool ZoomIsTemporary() const { return FZoomIsTemporary; }
    TPoint ImagePos() const { return FImagePos; }
    bool DroppedDown() const { return FDroppedDown; }

    virtual bool LinkActiveAndEnabled() const;
    virtual bool IsEmpty();
    virtual TSelectionDrawStyleKx ActualSelectionDrawStyle() const;
    // Right and bottom scaled by ZoomPercent (integer division), left and top kept.
    virtual TRect ScaleRect(const TRect& ARect, int ZoomPercent) const;
    // Where the picture is painted at the current zoom and offset.
    TRect PictureDestRect() const;
    bool CanModify() const;
    virtual void LoadPicture();
    void ResetZoom() { SetZoom(100); }
    void ResetPos();
    virtual void TemporaryZoomTo(int ZoomPercent);
    virtual void TemporaryMoveImageTo(const TPoint& AImagePos);
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    virtual void FormPopupMenu(TPopupMenu* APopupMenu);
    // The built-in context menu, rebuilt on every call.
    virtual TPopupMenu* SystemPopupMenu();
    virtual void CloseUp(bool Accept);

    virtual void MenuItemCopy(TObject* Sender);
    virtual void MenuItemCut(TObject* Sender);
    virtual void MenuItemPaste(TObject* Sender);
    virtual void MenuItemDelete(TObject* Sender);
    virtual void MenuItemDefaultZoom(TObject* Sender);
    virtual void MenuItemLoad(TObject* Sender);
    virtual void MenuItemSave(TObject* Sender);

    // --- IControlLabelOwnerKx ---
    String DefaultLabelCaption() override;
    int CalcTextHeight() override;
    void PlaceControlLabel() override;
    void ControlLabelLocationChanged() override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetName(const String& NewName) override;
    void SetParent(TWinControl* AParent) override;

    TButtonClickEventKx OnButtonClick;
    TButtonDownEventKx OnButtonDown;
    TEditControlCloseDropDownFormEventKx OnCloseDropDownForm;
    TEditControlShowDropDownFormEventKx OnOpenDropDownForm;

protected:
    virtual TEditButtonKx* NewEditButton();
    virtual void NewEditButtonControl(TEditButtonControlKx*& Control);
    virtual void SetDroppedDownState();
    virtual void EditButtonClicked(TObject* Sender);
    virtual void EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    virtual void ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    void Paint() override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void WMSize(TMessage& Message) override;
    void WMContextMenu(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;

private:
    friend void DefaultImageEditButtonAction(TCustomDBImageKx* Box, TEditButtonKx* Button,
                                             TEditButtonControlKx* Control, bool& Handled, bool IsMouseDown);
    void DataChanged(TObject* Sender);
    void UpdateFieldData(TObject* Sender);
    void PictureChanged(TObject* Sender);
    void EditButtonChanged(TObject* Sender);
    void LayoutEditButton();
    bool EditButtonHasDefaultAction() const;
    void DropDownFormClosed(TWinControl* EditControl, TEditButtonKx* Button, bool Accept, TCustomForm* DropDownForm,
                            TDynVarsKx* DynParams);
    void GetVarValue(Variant& Value);
    void SetVarValue(const Variant& Value);
    void PaintPicture(TCanvas& Canvas, const TRect& Client);
    void PopupAtButton(TPopupMenu* Menu, TEditButtonControlKx* Control);

    bool FAutoDisplay = true;
    TControlLabelKx* FControlLabel = nullptr; // made with no owner; cleared when the label is freed
    TOwnedPtr<TControlLabelLocationKx> FControlLabelLocation;
    TOwnedPtr<TFieldDataLinkKx> FDataLink;
    TOwnedPtr<TDynVarsKx> FDynProps;
    TOwnedPtr<TEditButtonKx> FEditButton;
    TOwnedPtr<TDBImageEmptyDataInfoKx> FEmptyDataInfo;
    TOwnedPtr<TPictureKx> FPicture;
    bool FPictureLoaded = false;
    TImagePlacementKx FPicturePlacement = ipReduceFitKx;
    TSelectionDrawStyleKx FSelectionDrawStyle = sdsDefaultKx;
    TPopupMenu* FSystemPopupMenu = nullptr; // owned by the box as a component; made on first use
    int FZoom = 100;
    bool FZoomAllowed = true;
    TEditButtonsBoxKx* FButtonsBox = nullptr; // child holding the one button control
    bool FDroppedDown = false;
    TPoint FImageMouseDownPos;
    TPoint FImagePos;
    TPoint FMouseDownPos;
    bool FNoClickCloseUp = false;
    bool FZoomIsTemporary = false;
};

class TDBImageKx : public TCustomDBImageKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// Fills the built-in context menu of Box.
using TImagePopupMenuProcKx = void (*)(TCustomDBImageKx* Box, TPopupMenu* Menu);
// The edit button's default action; IsMouseDown: the press, else the click.
using TImageEditButtonActionProcKx = void (*)(TCustomDBImageKx* Box, TEditButtonKx* Button,
                                              TEditButtonControlKx* Control, bool& Handled, bool IsMouseDown);
extern TImagePopupMenuProcKx DefaultImagePopupMenuProcKx;
extern TImageEditButtonActionProcKx DefaultImageEditButtonActionProcKx;
void DefaultImagePopupMenu(TCustomDBImageKx* Box, TPopupMenu* Menu);
void DefaultImageEditButtonAction(TCustomDBImageKx* Box, TEditButtonKx* Button, TEditButtonControlKx* Control,
                                  bool& Handled, bool IsMouseDown);

} // namespace kx
