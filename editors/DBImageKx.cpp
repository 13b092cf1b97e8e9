// DBImageKx.cpp: see the header.
#include "editors/DBImageKx.h"

#include "editors/EditButtonsBoxKx.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/FieldTextKx.h"
#include "editors/PictureEditFormsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/GraphicProvidersKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ExtDialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

namespace kx {

// Fills the box's own context menu. FormPopupMenu tests it before calling, so null leaves that
// menu empty.
TImagePopupMenuProcKx DefaultImagePopupMenuProcKx = nullptr;
// Runs for an edit button whose press or click nothing else has handled. The last argument of the
// call tells a press (true) from a click (false), and null means no default action.
TImageEditButtonActionProcKx DefaultImageEditButtonActionProcKx = nullptr;

namespace {

bool IsBlobField(const TField* Field) {
    return Field && Field->IsBlob();
}

} // namespace

// ---- TDBImageEmptyDataInfoKx

const TClassRef& TDBImageEmptyDataInfoKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBImageEmptyDataInfoKx>(u"TDBImageEmptyDataInfoKx",
                                                                       &TCustomControlEmptyDataInfoKx::StaticClass());
    return Ref;
}

// Gives null when the control is not an image box. The default font, the default colour and the
// empty test allow for that; measuring and painting need a real box.
TCustomDBImageKx* TDBImageEmptyDataInfoKx::ImageControl() const {
    return dynamic_cast<TCustomDBImageKx*>(Control());
}

const TFont* TDBImageEmptyDataInfoKx::DefaultFont() const {
    TCustomDBImageKx* Box = ImageControl();
    return Box ? Box->Font() : Font();
}

TColor TDBImageEmptyDataInfoKx::DefaultColor() const {
    TCustomDBImageKx* Box = ImageControl();
    return Box ? Box->Color() : clWindow;
}

bool TDBImageEmptyDataInfoKx::ControlIsEmpty() const {
    TCustomDBImageKx* Box = ImageControl();
    return Box && Box->IsEmpty();
}

// Centres the text in the client area. In a 100 by 100 box, a text of 40 by 13 gets a height of 15
// and the rectangle {30, 43, 70, 58}. It also leaves the info's font on the canvas, which the
// painting then uses.
TRect TDBImageEmptyDataInfoKx::CalcTextRect(TCanvas& Canvas) const {
    TCustomDBImageKx& Box = *ImageControl();
    Canvas.Font()->Assign(Font());
    const int W = Canvas.TextWidth(Text());
    const int H = Canvas.TextHeight(Text()) + 2;
    const int Left = Box.ClientWidth() / 2 - W / 2;
    const int Top = Box.ClientHeight() / 2 - H / 2;
    return TRect{Left, Top, Left + W, Top + H};
}

void TDBImageEmptyDataInfoKx::PaintEmptyDataInfo(TCanvas& Canvas) {
    TCustomDBImageKx& Box = *ImageControl();
    TRect R = CalcTextRect(Canvas);
    // Five pixels of padding are filled around the text, and the frame further down goes one pixel
    // outside that: {30, 43, 70, 58} is filled as {25, 38, 75, 63} and framed as {24, 37, 76, 64}.
    InflateRect(R, 5, 5);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(ActualColor());
    Canvas.FillRect(R);
    WriteTextInRect(Canvas, R, false, 0, 0, Text(), taCenter, tlCenter, false, false, 6, 6, false, true);
    InflateRect(R, 1, 1);
    Canvas.Brush()->SetColor(MixColors(Canvas.Font()->Color(), Box.Color(), 192));
    Canvas.FrameRect(R);
}

// ---- TCustomDBImageKx

const TClassRef& TCustomDBImageKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomDBImageKx>(u"TCustomDBImageKx", &TCustomControlKx::StaticClass());
    return Ref;
}

TCustomDBImageKx::TCustomDBImageKx() = default;
TCustomDBImageKx::~TCustomDBImageKx() = default;

// The picture is made before the data link, whose change handler works on it, and the edit button
// before the layout that puts it in the buttons box. The label caption and the button layout come
// last because they use the objects built above them.
void TCustomDBImageKx::Create(TComponent* AOwner) {
    TCustomControlKx::Create(AOwner);
    // Lets the box hold the mouse during a press; MouseMove drags the picture just while it has
    // the capture.
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csOpaque);
    FControlStyle.Include(csReplicatable);
    SetBounds(Left(), Top(), 100, 100);
    SetTabStop(true);
    SetParentColor(false);
    FPicture.reset(New<TPictureKx>());
    FPicture->OnChange = TNotifyEvent(this, &TCustomDBImageKx::PictureChanged);
    SetBorderStyle(bsSingle);
    FDataLink.reset(New<TFieldDataLinkKx>());
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = TNotifyEvent(this, &TCustomDBImageKx::DataChanged);
    FDataLink->OnUpdateData = TNotifyEvent(this, &TCustomDBImageKx::UpdateFieldData);
    FDynProps.reset(New<TDynVarsKx>(static_cast<TPersistent*>(this)));
    SetDoubleBuffered(true);
    FEditButton.reset(NewEditButton());
    FEditButton->OnChanged = TNotifyEvent(this, &TCustomDBImageKx::EditButtonChanged);
    FButtonsBox = New<TEditButtonsBoxKx>(this);
    FButtonsBox->SetBounds(0, 0, 0, 0);
    FButtonsBox->SetVisible(false);
    FButtonsBox->OnCreateEditButtonControl =
        TCreateEditButtonControlEvent(this, &TCustomDBImageKx::NewEditButtonControl);
    FButtonsBox->OnDown = TButtonDownEventKx(this, &TCustomDBImageKx::EditButtonPressed);
    FButtonsBox->OnClick = TNotifyEvent(this, &TCustomDBImageKx::EditButtonClicked);
    FButtonsBox->OnMouseUp = TMouseEvent(this, &TCustomDBImageKx::ButtonMouseUp);
    FButtonsBox->SetParent(this);
    FControlLabel = New<TControlLabelKx>(nullptr);
    // The label is created without an owner, so it could be freed elsewhere; the notice lets
    // Notification clear the pointer.
    FControlLabel->FreeNotification(this);
    FControlLabelLocation.reset(New<TControlLabelLocationKx>(static_cast<TControl*>(this)));
    FControlLabel->SetFocusControl(this);
    FEmptyDataInfo.reset(New<TDBImageEmptyDataInfoKx>(static_cast<TWinControl*>(this)));
    FControlLabel->UpdateCaption();
    LayoutEditButton();
}

// The parts go before the inherited Destroy, so methods that can still run during it must cope
// with null members. That is why Notification tests the data link and LayoutEditButton tests the
// buttons box.
void TCustomDBImageKx::Destroy() {
    FPicture.reset();
    FDataLink.reset();
    FDynProps.reset();
    FEditButton.reset();
    FreeAndNil(FButtonsBox);
    FreeAndNil(FControlLabel);
    FControlLabelLocation.reset();
    FEmptyDataInfo.reset();
    TCustomControlKx::Destroy();
}

TEditButtonKx* TCustomDBImageKx::NewEditButton() {
    return New<TEditButtonKx>(static_cast<TWinControl*>(this));
}

void TCustomDBImageKx::NewEditButtonControl(TEditButtonControlKx*& Control) {
    Control = NewBoxEditButtonControl(this);
}

// --- properties ---

void TCustomDBImageKx::SetAutoDisplay(bool Value) {
    if (Value == FAutoDisplay) {
        return;
    }
    FAutoDisplay = Value;
    // Turning the option on shows the current record's picture at once; turning it off leaves a
    // loaded picture in place.
    if (Value) {
        LoadPicture();
    }
}

void TCustomDBImageKx::SetControlLabelLocation(const TControlLabelLocationKx* Value) {
    FControlLabelLocation->Assign(Value);
}

String TCustomDBImageKx::DataField() const {
    return FDataLink->FieldName();
}

void TCustomDBImageKx::SetDataField(const String& Value) {
    FDataLink->SetFieldName(Value);
}

TDataSource* TCustomDBImageKx::DataSource() const {
    return FDataLink->DataSource();
}

void TCustomDBImageKx::SetDataSource(TDataSource* Value) {
    // While a form loads, a link with a fixed data source keeps it and the incoming value is
    // ignored.
    if (FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading)) {
        return;
    }
    FDataLink->SetDataSource(Value);
    if (Value) {
        // Asks to be told when the data source is freed, so that Notification can detach the link
        // from it.
        Value->FreeNotification(this);
    }
}

// Null when there is no buttons box or it has no button yet; callers that use the control have to
// check.
TEditButtonControlKx* TCustomDBImageKx::EditButtonControl() const {
    return FButtonsBox && FButtonsBox->ButtonsCount() > 0 ? FButtonsBox->BtnCtlList()[0].EditButtonControl : nullptr;
}

void TCustomDBImageKx::SetEmptyDataInfo(const TDBImageEmptyDataInfoKx* Value) {
    FEmptyDataInfo->Assign(Value);
}

TField* TCustomDBImageKx::Field() const {
    return FDataLink->Field();
}

void TCustomDBImageKx::SetPicture(const TPicture* Value) {
    FPicture->Assign(Value);
}

void TCustomDBImageKx::SetPicturePlacement(TImagePlacementKx Value) {
    if (Value != FPicturePlacement) {
        FPicturePlacement = Value;
        Invalidate();
    }
}

bool TCustomDBImageKx::ReadOnly() const {
    return FDataLink->ReadOnly();
}

void TCustomDBImageKx::SetReadOnly(bool Value) {
    FDataLink->SetReadOnly(Value);
}

void TCustomDBImageKx::SetSelectionDrawStyle(TSelectionDrawStyleKx Value) {
    if (Value != FSelectionDrawStyle) {
        FSelectionDrawStyle = Value;
        Invalidate();
    }
}

void TCustomDBImageKx::SetZoom(int Value) {
    // Negative zooms become 0, so a wheel step down from 5 asks for -5 and ends at 0. The value is
    // a percentage, and 100 means no scaling.
    Value = std::max(Value, 0);
    if (Value != FZoom) {
        FZoom = Value;
        Invalidate();
    }
}

// --- state ---

bool TCustomDBImageKx::LinkActiveAndEnabled() const {
    return Enabled() && FDataLink->Active();
}

bool TCustomDBImageKx::IsEmpty() {
    // A paint copy stands for another record, so the picture held by the box says nothing about it
    // and the field's own data is examined. A missing or non-blob field counts as empty.
    if (ControlState().Contains(csPaintCopy)) {
        if (!IsBlobField(Field())) {
            return true;
        }
        TOwnedPtr<TGraphic> Graphic(GraphicFromBlobField(Field()));
        return !Graphic || Graphic->Empty();
    }
    return !FPicture->Graphic() || FPicture->Graphic()->Empty();
}

TSelectionDrawStyleKx TCustomDBImageKx::ActualSelectionDrawStyle() const {
    // The default style resolves to the framed one.
    return FSelectionDrawStyle == sdsDefaultKx ? sdsFramedKx : FSelectionDrawStyle;
}

TRect TCustomDBImageKx::ScaleRect(const TRect& ARect, int ZoomPercent) const {
    // The top left corner stays put and the right and bottom coordinates are scaled, with
    // fractions dropped: {0, 0, 80, 60} at 150 percent becomes {0, 0, 120, 90}.
    return TRect{ARect.Left, ARect.Top, ARect.Right * ZoomPercent / 100, ARect.Bottom * ZoomPercent / 100};
}

bool TCustomDBImageKx::CanModify() const {
    return !ReadOnly() && FDataLink->CanModify();
}

// Brings the current record's picture into the box once; later calls return at once until
// DataChanged clears FPictureLoaded. It is reached from automatic display, a double click and the
// Enter key.
void TCustomDBImageKx::LoadPicture() {
    if (FPictureLoaded) {
        return;
    }
    TField* F = Field();
    // A bound field that is no blob leaves the flag unset, so Paint goes on showing the caption in
    // place of a picture.
    if (F && !F->IsBlob()) {
        return;
    }
    if (F) {
        // This runs while FPictureLoaded is still false, which tells PictureChanged that the
        // change is a load and not an edit. Setting the flag earlier would mark the record as
        // modified merely by showing it.
        AssignBlobFieldToPicture(F, *FPicture);
    } else if (!FDataLink->DataIndepended()) {
        FPicture->SetGraphic(nullptr);
    }
    // A bound box with no field still counts as showing the current data.
    FPictureLoaded = true;
    // A new picture starts at the default zoom and position, not at those left from the previous
    // record.
    ResetZoom();
    ResetPos();
}

void TCustomDBImageKx::ResetPos() {
    FImagePos = TPoint{0, 0};
    Invalidate();
}

void TCustomDBImageKx::TemporaryZoomTo(int ZoomPercent) {
    SetZoom(ZoomPercent);
    FZoomIsTemporary = true;
}

void TCustomDBImageKx::TemporaryMoveImageTo(const TPoint& AImagePos) {
    FImagePos = AImagePos;
    Invalidate();
}

// --- clipboard ---

void TCustomDBImageKx::CopyToClipboard() {
    if (FPicture->Graphic()) {
        Clipboard()->Assign(FPicture.get());
    }
}

void TCustomDBImageKx::CutToClipboard() {
    // Edit puts the record into edit state and may refuse, in which case neither the clipboard nor
    // the picture is touched. The copy has to come before the picture is cleared.
    if (FPicture->Graphic() && FDataLink->Edit()) {
        CopyToClipboard();
        FPicture->SetGraphic(nullptr);
    }
}

void TCustomDBImageKx::PasteFromClipboard() {
    // The format is tested first, so a clipboard without a bitmap does not put the record into
    // edit state for nothing.
    if (Clipboard()->HasFormat(CF_BITMAP) && FDataLink->Edit()) {
        FPicture->LoadFromClipboardFormat(CF_BITMAP, Clipboard()->AsData(CF_BITMAP));
    }
}

// --- data flow ---

void TCustomDBImageKx::DataChanged(TObject*) {
    // Unbound, the picture is the box's own data: a reset has nothing else to show.
    if (!FDataLink->DataIndepended()) {
        FPicture->SetGraphic(nullptr);
        // Cleared after the picture, not before: dropping the graphic can run PictureChanged,
        // which sets the flag to true, and LoadPicture would then return without loading.
        FPictureLoaded = false;
        // Without automatic display the box shows its caption until the user asks for the picture.
        if (FAutoDisplay) {
            LoadPicture();
        }
    }
    // The label can be gone while the box still receives data, as Notification clears the pointer
    // when it is freed.
    if (FControlLabel) {
        FControlLabel->UpdateCaption();
    }
    Invalidate();
}

void TCustomDBImageKx::PictureChanged(TObject*) {
    // A change to a picture already loaded is an edit and is reported to the link. The first
    // change after a reset is the load itself and just sets the flag.
    if (FPictureLoaded) {
        FDataLink->Modified();
    }
    FPictureLoaded = true;
    Invalidate();
}

// Moves the box's picture into the field. The data link calls it to collect pending changes, and
// loading a file or editing through the button calls it directly.
void TCustomDBImageKx::UpdateFieldData(TObject*) {
    if (FDataLink->DataIndepended() || !Field()) {
        return;
    }
    TGraphic* Graphic = FPicture->Graphic();
    if (!Graphic || Graphic->Empty()) {
        // No graphic and an empty one both end up as null in the field, not as a blob of zero
        // length.
        WriteFieldValueKx(Field(), Null());
        return;
    }
    TOwnedPtr<TBytesStream> Stream(New<TBytesStream>());
    // The bytes are those the graphic writes for itself, so the stored format follows the class of
    // the current graphic.
    Graphic->SaveToStream(*Stream);
    Field()->SetAsBytes(Stream->Bytes());
}

// --- painting ---

TRect TCustomDBImageKx::PictureDestRect() const {
    TRect R = ClientRect();
    if (FZoom != 100) {
        R = ScaleRect(FPicture->GetDestRect(R, FPicturePlacement), FZoom);
    }
    return TRect{R.Left + FImagePos.X, R.Top + FImagePos.Y, R.Right + FImagePos.X, R.Bottom + FImagePos.Y};
}

void TCustomDBImageKx::PaintPicture(TCanvas& Canvas, const TRect& Client) {
    const bool PaintCopy = ControlState().Contains(csPaintCopy);
    // Painting works on a separate picture. Loading another record's data for a paint copy
    // therefore leaves FPicture alone and does not run its change handler.
    TOwnedPtr<TPictureKx> Shown(New<TPictureKx>());
    if (PaintCopy && IsBlobField(Field())) {
        AssignBlobFieldToPicture(Field(), *Shown);
    } else {
        Shown->Assign(FPicture.get());
    }
    TRect Dest = Client;
    TImagePlacementKx Placement = FPicturePlacement;
    if (FZoom != 100) {
        Dest = ScaleRect(Shown->GetDestRect(Client, Placement), FZoom);
        // The scaled rectangle already has the placement worked into it, so the picture just has
        // to fit it; applying the placement twice would move it again.
        Placement = ipFitKx;
    }
    Shown->PaintTo(Canvas, Dest, Placement, FImagePos);
}

void TCustomDBImageKx::Paint() {
    TCanvas& C = *Canvas();
    const TRect Client = ClientRect();
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(Color());
    const bool PaintCopy = ControlState().Contains(csPaintCopy);
    if (Focused()) {
        if (FSelectionDrawStyle == sdsThemedKx) {
            StyleServices()->DrawElement(C.Handle(), StyleServices()->GetElementDetails(tlGroupHeaderCloseSelected),
                                         Client);
        } else if (FSelectionDrawStyle == sdsClassicKx) {
            C.Brush()->SetColor(clHighlight);
            C.FillRect(Client);
            // The brush goes back to the box colour, so what is drawn next does not get the
            // highlight as its background.
            C.Brush()->SetColor(Color());
        }
    }
    // FPictureLoaded speaks of the box's own record, so a paint copy draws its picture whatever
    // the flag says.
    if (FPictureLoaded || PaintCopy) {
        PaintPicture(C, Client);
    } else {
        C.Font()->Assign(Font());
        const String S = u"(" + (Field() ? Field()->DisplayLabel() : Name()) + u")";
        C.TextOut((Client.Width() - C.TextWidth(S)) / 2, (Client.Height() - C.TextHeight(S)) / 2, S);
    }
    TCustomForm* Form = GetParentForm(this);
    // The test is the form's active control, not the focus, so the frame stays while another
    // window is in front. The designer and paint copies get none.
    if (ActualSelectionDrawStyle() == sdsFramedKx && Form && Form->ActiveControl() == this &&
        !ComponentState().Contains(csDesigning) && !PaintCopy) {
        C.Brush()->SetColor(clWindowFrame);
        C.FrameRect(Client);
    }
    if (FEmptyDataInfo->Showing()) {
        FEmptyDataInfo->PaintEmptyDataInfo(C);
    }
}

// --- edit button ---

bool TCustomDBImageKx::EditButtonHasDefaultAction() const {
    const TDropDownFormCallParamsKx* Params = FEditButton->DropDownFormParams();
    return !FEditButton->OnClick() && !FEditButton->OnDown() && !Params->DropDownForm() &&
           Params->DropDownFormClassName().empty();
}

// Puts the button in the upper right corner and brings its state up to date. It runs again after
// resizing, a change of the button, enabling, disabling and window creation, since each of these
// can alter the position or the state.
void TCustomDBImageKx::LayoutEditButton() {
    if (!FButtonsBox) {
        return;
    }
    FButtonsBox->BeginLayout();
    // The count must be set before entry 0 of the control list is used below.
    FButtonsBox->SetButtonsCount(1);
    FButtonsBox->SetFlat(false);
    FButtonsBox->SetMaxButtonHeight(16);
    FButtonsBox->BtnCtlList()[0].EditButton = FEditButton.get();
    FButtonsBox->EndLayout();
    FButtonsBox->SetEnabled(Enabled());
    FButtonsBox->UpdateEditButtonControlsState();
    FEditButton->SetParentDefinedDefaultAction(EditButtonHasDefaultAction());
    // The box reports its size once the layout has ended, and a height of zero hides it. In a
    // client area 100 wide, a 16-pixel button starts at 82 and keeps two pixels to the right edge
    // and the top.
    if (FButtonsBox->ButtonHeight() > 0) {
        const int W = FButtonsBox->ButtonsWidth();
        FButtonsBox->SetBounds(ClientWidth() - W - 2, 2, W, FButtonsBox->ButtonHeight());
        FButtonsBox->SetVisible(true);
    } else {
        FButtonsBox->SetVisible(false);
    }
}

void TCustomDBImageKx::EditButtonChanged(TObject*) {
    LayoutEditButton();
    Invalidate();
}

void TCustomDBImageKx::SetDroppedDownState() {
    // The click that ends this press must not close what it just opened.
    FDroppedDown = true;
    FNoClickCloseUp = true;
    if (TEditButtonControlKx* Control = EditButtonControl()) {
        Control->SetAlwaysDown(true);
    }
}

void TCustomDBImageKx::CloseUp(bool) {
    FDroppedDown = false;
    if (TEditButtonControlKx* Control = EditButtonControl()) {
        Control->SetAlwaysDown(false);
    }
}

void TCustomDBImageKx::GetVarValue(Variant& Value) {
    Value = Variant(Text());
}

// Nothing is stored, so a value handed back by the drop-down form through this callback leaves the
// picture unchanged.
void TCustomDBImageKx::SetVarValue(const Variant&) {}

void TCustomDBImageKx::DropDownFormClosed(TWinControl* EditControl, TEditButtonKx*, bool Accept,
                                          TCustomForm* DropDownForm, TDynVarsKx* DynParams) {
    // The box leaves its dropped-down state first, so the handler already finds it closed. The
    // handler receives null in place of the button.
    CloseUp(Accept);
    if (OnCloseDropDownForm) {
        OnCloseDropDownForm(EditControl, nullptr, Accept, DropDownForm, DynParams);
    }
}

// A press is offered in turn to OnButtonDown, the drop-down form and the default action, each just
// when the one before left Handled false. A press on a disabled button goes no further than taking
// the focus.
void TCustomDBImageKx::EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    SetFocus();
    Handled = false;
    TEditButtonControlKx* Control = EditButtonControl();
    if (Sender != Control || !Control->Enabled()) {
        return;
    }
    if (OnButtonDown) {
        OnButtonDown(Sender, TopButton, AutoRepeat, Handled);
    }
    // A button held down means the form is already open, so this press does not open it again; the
    // click that follows closes it.
    if (!Handled && !Control->AlwaysDown()) {
        TDropDownFormCallParamsKx* Params = FEditButton->DropDownFormParams();
        // The parameters are filled in at each press because the field and the right to modify can
        // change between presses.
        Params->FDataLink = FDataLink.get();
        Params->FEditButton = FEditButton.get();
        Params->FEditButtonControl = Control;
        Params->FEditControl = this;
        Params->FField = Field();
        Params->FEditControlReadOnly = !CanModify();
        Params->FOnGetVarValueProc = TGetVarValueProcKx(this, &TCustomDBImageKx::GetVarValue);
        Params->FOnSetVarValueProc = TSetVarValueProcKx(this, &TCustomDBImageKx::SetVarValue);
        Params->FOnOpenDropDownFormProc = OnOpenDropDownForm;
        // The box's own method is put in front of the user's close event, so CloseUp runs however
        // the form ends; it passes the call on to OnCloseDropDownForm.
        Params->FOnCloseDropDownFormProc =
            TEditControlCloseDropDownFormEventKx(this, &TCustomDBImageKx::DropDownFormClosed);
        Params->FOnGetActualDropDownFormProc = nullptr;
        Params->CheckShowDropDownForm(Handled);
        // Handled coming back true is taken to mean that the form is open.
        if (Handled) {
            SetDroppedDownState();
        }
    }
    if (!Handled && FEditButton->DefaultAction() && DefaultImageEditButtonActionProcKx) {
        DefaultImageEditButtonActionProcKx(this, FEditButton.get(), Control, Handled, true);
    }
}

// The button's own action goes first, then OnButtonClick, then closing an open form, then the
// default action; whichever handles the click ends the chain.
void TCustomDBImageKx::EditButtonClicked(TObject* Sender) {
    bool Handled = false;
    FEditButton->Click(Sender, Handled);
    if (!Handled && OnButtonClick) {
        OnButtonClick(Sender, Handled);
    }
    // The press that opens the form sets FNoClickCloseUp, so the click ending it passes by and the
    // flag is cleared below. The next click finds the flag false and closes the form.
    if (!Handled && FDroppedDown && !FNoClickCloseUp) {
        CloseUp(false);
        Handled = true;
    }
    if (!Handled && FEditButton->DefaultAction() && DefaultImageEditButtonActionProcKx) {
        DefaultImageEditButtonActionProcKx(this, FEditButton.get(), EditButtonControl(), Handled, false);
    }
    FNoClickCloseUp = false;
}

void TCustomDBImageKx::ButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
    auto* Control = dynamic_cast<TControl*>(Sender);
    // A release outside the button brings no click to clear the flag, and the next real click
    // would then fail to close the form. Valid positions end one short of the size: on a button 16
    // wide, X = 16 is outside.
    if (Control && (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y >= Control->ClientHeight())) {
        FNoClickCloseUp = false;
    }
}

// --- context menu ---

void TCustomDBImageKx::FormPopupMenu(TPopupMenu* APopupMenu) {
    // The menu is emptied and filled again each time it is asked for, since its entries depend on
    // the record state and the clipboard at that moment.
    APopupMenu->Items()->Clear();
    if (DefaultImagePopupMenuProcKx) {
        DefaultImagePopupMenuProcKx(this, APopupMenu);
    }
}

TPopupMenu* TCustomDBImageKx::SystemPopupMenu() {
    if (!FSystemPopupMenu) {
        // Created on first use and owned by the box; Notification clears the pointer if the menu
        // is freed earlier.
        FSystemPopupMenu = New<TPopupMenu>(this);
    }
    FormPopupMenu(FSystemPopupMenu);
    return FSystemPopupMenu;
}

void TCustomDBImageKx::MenuItemCopy(TObject*) {
    CopyToClipboard();
}

void TCustomDBImageKx::MenuItemCut(TObject*) {
    CutToClipboard();
}

void TCustomDBImageKx::MenuItemPaste(TObject*) {
    PasteFromClipboard();
}

void TCustomDBImageKx::MenuItemDelete(TObject*) {
    // As Cut does: a picture removed while the record is browsing would show but never be written.
    if (FDataLink->Edit()) {
        FPicture->SetGraphic(nullptr);
    }
}

void TCustomDBImageKx::MenuItemDefaultZoom(TObject*) {
    ResetZoom();
    ResetPos();
}

void TCustomDBImageKx::MenuItemLoad(TObject*) {
    TOwnedPtr<TOpenPictureDialog> Dialog(New<TOpenPictureDialog>(static_cast<TComponent*>(nullptr)));
    Dialog->SetTitle(u"Load Picture");
    // The dialog comes first, so cancelling it does not put the record into edit state.
    if (!Dialog->Execute() || !FDataLink->Edit()) {
        return;
    }
    FPicture->LoadFromFile(Dialog->FileName());
    // Writes the new picture to the field right away instead of waiting until the link collects
    // changes.
    UpdateFieldData(this);
}

void TCustomDBImageKx::MenuItemSave(TObject*) {
    TGraphic* Graphic = FPicture->Graphic();
    if (!Graphic) {
        return;
    }
    TOwnedPtr<TSavePictureDialog> Dialog(New<TSavePictureDialog>(static_cast<TComponent*>(nullptr)));
    Dialog->SetTitle(u"Save Picture As");
    // The extension and the filter follow the class of the graphic, as the file is written in the
    // graphic's own format and not converted.
    Dialog->SetDefaultExt(TPicture::GraphicExtension(Graphic->ClassType()));
    Dialog->SetFilter(TPicture::GraphicFilter(Graphic->ClassType()));
    if (Dialog->Execute()) {
        FPicture->SaveToFile(Dialog->FileName());
    }
}

void TCustomDBImageKx::WMContextMenu(TMessage& Message) {
    // A menu assigned by the user is left to the inherited handler; the box's own menu is used
    // just in its absence.
    if (PopupMenu() || ComponentState().Contains(csDestroying)) {
        TCustomControlKx::WMContextMenu(Message);
        return;
    }
    TPoint Pos{LParamX(Message.LParam), LParamY(Message.LParam)};
    // Windows sends -1, -1 when the menu is called from the keyboard. That pair is passed on
    // unconverted, and the menu then opens at the middle of the box instead of at the mouse.
    const bool ByKey = Pos.X == -1 && Pos.Y == -1;
    bool Handled = false;
    DoContextPopup(ByKey ? Pos : ScreenToClient(Pos), Handled);
    Message.Result = 1;
    // A handler that has dealt with the request keeps the box's own menu from opening.
    if (Handled) {
        return;
    }
    TPopupMenu* Menu = SystemPopupMenu();
    const TPoint At = ByKey ? ClientToScreen(TPoint{Width() / 2, Height() / 2}) : Pos;
    Menu->SetPopupComponent(this);
    Menu->Popup(At.X, At.Y);
}

// --- window, mouse and keys ---

void TCustomDBImageKx::CreateWnd() {
    TCustomControlKx::CreateWnd();
    LayoutEditButton();
}

// The clipboard messages end here and are not passed to the base class, so other controls can send
// them to the box as they would to an edit. CM_GETDATALINK answers with the data link itself,
// packed into the result.
void TCustomDBImageKx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CUT:
        CutToClipboard();
        return;
    case WM_COPY:
        CopyToClipboard();
        return;
    case WM_PASTE:
        PasteFromClipboard();
        return;
    case CM_GETDATALINK:
        Message.Result = ObjectToMessageParam(FDataLink.get());
        return;
    default:
        TCustomControlKx::Dispatch(Message);
    }
}

void TCustomDBImageKx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControlKx::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // DataSource reads through the data link, so the link is tested first: Destroy releases it
    // before the inherited part, which can still send notices.
    if (FDataLink && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
    if (AComponent == FControlLabel) {
        FControlLabel = nullptr;
    }
    if (AComponent == FSystemPopupMenu) {
        FSystemPopupMenu = nullptr;
    }
}

void TCustomDBImageKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && TabStop() && CanFocus()) {
        SetFocus();
    }
    TCustomControlKx::MouseDown(Button, Shift, X, Y);
    // Remembers where the press and the picture were, as the starting point for the dragging in
    // MouseMove.
    FMouseDownPos = TPoint{X, Y};
    FImageMouseDownPos = FImagePos;
}

void TCustomDBImageKx::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControlKx::MouseMove(Shift, X, Y);
    if (MouseCapture()) {
        // The position is worked out from the start of the drag and not step by step, so no error
        // builds up. A press at (10, 10) with the picture at (0, 0), moved to (25, 5), puts the
        // picture at (15, -5).
        TemporaryMoveImageTo(
            TPoint{FImageMouseDownPos.X + X - FMouseDownPos.X, FImageMouseDownPos.Y + Y - FMouseDownPos.Y});
    }
}

void TCustomDBImageKx::DblClick() {
    // Lets the user load the picture by hand when automatic display is off; for a loaded one it
    // does nothing.
    LoadPicture();
    TCustomControlKx::DblClick();
}

bool TCustomDBImageKx::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    if (TCustomControlKx::DoMouseWheel(Shift, WheelDelta, MousePos) || !FZoomAllowed) {
        return true;
    }
    // Each wheel message changes the zoom by ten points whatever the size of the delta: from 100
    // to 110 or 90. SetZoom stops the way down at 0.
    TemporaryZoomTo(WheelDelta < 1 ? FZoom - 10 : FZoom + 10);
    return true;
}

void TCustomDBImageKx::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControlKx::KeyDown(Key, Shift);
    // The shift state must match exactly, so Ctrl+Shift+Insert neither copies nor pastes.
    const bool ShiftOnly = Shift == TShiftState{ssShift};
    const bool CtrlOnly = Shift == TShiftState{ssCtrl};
    if (Key == VK_INSERT && ShiftOnly) {
        PasteFromClipboard();
    } else if (Key == VK_INSERT && CtrlOnly) {
        CopyToClipboard();
    } else if (Key == VK_DELETE && ShiftOnly) {
        CutToClipboard();
    }
}

void TCustomDBImageKx::KeyPress(Char& Key) {
    TCustomControlKx::KeyPress(Key);
    // These are the control characters that Windows delivers for keys: 3, 22 and 24 for Ctrl+C,
    // Ctrl+V and Ctrl+X, 13 for Enter and 27 for Esc.
    switch (Key) {
    case 3:
        CopyToClipboard();
        break;
    case 22:
        PasteFromClipboard();
        break;
    case 24:
        CutToClipboard();
        break;
    case 13:
        LoadPicture();
        break;
    case 27:
        // Esc has the link reset itself rather than touching the picture here.
        FDataLink->Reset();
        break;
    default:
        break;
    }
}

void TCustomDBImageKx::WMSize(TMessage& Message) {
    TCustomControlKx::WMSize(Message);
    LayoutEditButton();
    Invalidate();
}

void TCustomDBImageKx::CMEnter(TMessage& Message) {
    TCustomControlKx::CMEnter(Message);
    Invalidate();
}

void TCustomDBImageKx::CMExit(TMessage& Message) {
    TDataSet* DataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    // There is something to write just while the record is being edited or inserted.
    if (DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert)) {
        try {
            FDataLink->UpdateRecord();
        } catch (...) {
            // When the update fails, the focus returns to the box and the exception goes on. The
            // inherited exit handling is skipped, so the user stays with the value that was
            // refused.
            SetFocus();
            throw;
        }
    }
    TCustomControlKx::CMExit(Message);
    Invalidate();
}

void TCustomDBImageKx::CMTextChanged(TMessage& Message) {
    TCustomControlKx::CMTextChanged(Message);
    if (!FPictureLoaded) {
        Invalidate();
    }
}

void TCustomDBImageKx::CMEnabledChanged(TMessage& Message) {
    TCustomControlKx::CMEnabledChanged(Message);
    // The layout passes the box's enabled state on to the button.
    LayoutEditButton();
}

void TCustomDBImageKx::CMVisibleChanged(TMessage& Message) {
    TCustomControlKx::CMVisibleChanged(Message);
    if (FControlLabel) {
        FControlLabel->UpdateVisibility();
    }
}

// --- label ---

String TCustomDBImageKx::DefaultLabelCaption() {
    return DefaultControlLabelCaption(Field(), *this);
}

int TCustomDBImageKx::CalcTextHeight() {
    return Canvas()->TextHeight(u"W");
}

void TCustomDBImageKx::PlaceControlLabel() {
    // The label pointer can be null here once Notification has cleared it.
    PlaceControlLabelByLocation(FControlLabel, FControlLabelLocation.get());
}

void TCustomDBImageKx::ControlLabelLocationChanged() {
    // During loading the location is still being read piece by piece, so placing the label waits.
    if (!ComponentState().Contains(csLoading)) {
        PlaceControlLabel();
    }
}

void TCustomDBImageKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomControlKx::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The label is a control of its own beside the box, so it has to be moved along with it.
    PlaceControlLabel();
}

void TCustomDBImageKx::SetName(const String& NewName) {
    TCustomControlKx::SetName(NewName);
    // The caption is refreshed before the label is placed, so the placement works with the new
    // text. The repaint is needed because a box without a field shows its name.
    if (FControlLabel) {
        FControlLabel->UpdateCaption();
    }
    PlaceControlLabel();
    Invalidate();
}

void TCustomDBImageKx::SetParent(TWinControl* AParent) {
    TCustomControlKx::SetParent(AParent);
    // The label has to follow the box to its new parent, or it would stay behind on the old one.
    ControlLabelFollowParent(FControlLabel);
}

const TClassRef& TDBImageKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBImageKx>(u"TDBImageKx", &TCustomDBImageKx::StaticClass());
    return Ref;
}

// ---- the unit's default menu and button action

namespace {

// The menu owns the item. A null handler leaves the item without an action, which the separators
// with the caption "-" make use of.
void AddItem(TCustomDBImageKx* Box, TPopupMenu* Menu, const String& Caption,
             void (TCustomDBImageKx::*Handler)(TObject*)) {
    TMenuItem* Item = New<TMenuItem>(Menu);
    Item->SetCaption(Caption);
    if (Handler) {
        Item->OnClick = TNotifyEvent(Box, Handler);
    }
    Menu->Items()->Add(Item);
}

} // namespace

// The entries follow what is possible now. A read-only box with a picture offers Copy, Save and
// Default Pos; Cut, Delete and Load need the right to modify, and Paste also needs a bitmap on the
// clipboard, as PasteFromClipboard does.
void DefaultImagePopupMenu(TCustomDBImageKx* Box, TPopupMenu* Menu) {
    const bool CanModify = Box->CanModify();
    const bool HasGraphic = !Box->IsEmpty();
    if (CanModify) {
        AddItem(Box, Menu, u"Cut", &TCustomDBImageKx::MenuItemCut);
    }
    AddItem(Box, Menu, u"Copy", &TCustomDBImageKx::MenuItemCopy);
    if (CanModify && Clipboard()->HasFormat(CF_BITMAP)) {
        AddItem(Box, Menu, u"Paste", &TCustomDBImageKx::MenuItemPaste);
    }
    if (CanModify) {
        AddItem(Box, Menu, u"Delete", &TCustomDBImageKx::MenuItemDelete);
    }
    AddItem(Box, Menu, u"-", nullptr);
    if (CanModify) {
        AddItem(Box, Menu, u"Load...", &TCustomDBImageKx::MenuItemLoad);
    }
    if (HasGraphic) {
        AddItem(Box, Menu, u"Save...", &TCustomDBImageKx::MenuItemSave);
    }
    AddItem(Box, Menu, u"-", nullptr);
    AddItem(Box, Menu, u"Default Pos (Enter)", &TCustomDBImageKx::MenuItemDefaultZoom);
}

void TCustomDBImageKx::PopupAtButton(TPopupMenu* Menu, TEditButtonControlKx* Control) {
    // The platform's pop-up menu has no alignment of its own: it opens at the left corner.
    const TPoint P = Control->ClientToScreen(TPoint{0, Control->Height()});
    Menu->Popup(P.X, P.Y);
    // While the menu is open, the mouse release can go to it instead of the button. Sending the
    // release by hand keeps the button from staying pressed.
    if (PeekMouseDownOnControl(Control)) {
        Control->Perform(WM_LBUTTONUP, 0, 0);
    }
}

void DefaultImageEditButtonAction(TCustomDBImageKx* Box, TEditButtonKx* Button, TEditButtonControlKx* Control,
                                  bool& Handled, bool IsMouseDown) {
    const TEditButtonStyleKx Style = Button->Style();
    // Drop-down styles act on the press, so that the menu opens under the held button; their click
    // falls through to the style test below and does nothing.
    if ((Style == ebsDropDownKx || Style == ebsAltDropDownKx) && IsMouseDown) {
        TPopupMenu* Menu = Button->DropdownMenu();
        if (!Menu && !Button->Action()) {
            // The button's own menu has first claim, then the box's assigned one and last the
            // built-in one. A button with an Action but no menu opens none.
            Menu = Box->PopupMenu() ? Box->PopupMenu() : Box->SystemPopupMenu();
        }
        if (Menu && Control) {
            Box->PopupAtButton(Menu, Control);
            Handled = true;
        }
        return;
    }
    // The ellipsis style acts on the click and needs a picture editor to be installed.
    if (Style != ebsEllipsisKx || IsMouseDown || !DefaultEditPictureProcKx) {
        return;
    }
    TOwnedPtr<TPicture> Edited(New<TPicture>());
    Edited->SetGraphic(Box->Picture()->Graphic());
    // The order of the test matters: a cancelled editor does not put the record into edit state.
    // The box takes the result just when both succeed, and it is written to the field at once, as
    // when loading a file.
    if (DefaultEditPictureProcKx(Edited.get()) && Box->DataLink()->Edit()) {
        Box->Picture()->SetGraphic(Edited->Graphic());
        Box->UpdateFieldData(Box);
    }
}

} // namespace kx
