// PictureEditFormsKx.cpp: see the header.
#include "editors/PictureEditFormsKx.h"

#include "editors/DBImageKx.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ExtDialogs.h"
#include "platform/ui/StdCtrls.h"

namespace kx {

// Lets the user change one picture in a modal dialog and hands the result back on OK. The unit's
// start-up installs DefaultEditPicture as the process-wide procedure; its first call makes the
// shared dialog from the class named here, and later calls reuse it. Edit loads the picture into
// the image box, sets the buttons from the allowed operations and runs the dialog. The button
// handlers work on the image box, and the caller's picture is assigned after an accepted run.
const TClassRef* DefaultPictureEditorDialogClassKx = nullptr;

namespace {

TCustomPictureEditorDialog* SharedDialog = nullptr; // owned by the application
bool PictureUnitStarted = false;

const TAnchors TopRight{akTop, akRight};
const TAnchors LeftBottom{akLeft, akBottom};

} // namespace

const TClassRef& TCustomPictureEditorDialog::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomPictureEditorDialog>(u"TCustomPictureEditorDialog", &TForm::StaticClass());
    return Ref;
}

bool TCustomPictureEditorDialog::Edit(TPicture*, TDialogAllowedEditOperationsKx) {
    return false;
}

const TClassRef& TPictureEditorDialog::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TPictureEditorDialog>(u"TPictureEditorDialog", &TCustomPictureEditorDialog::StaticClass());
    return Ref;
}

// The dialog owns the button whatever Parent shows it, so the ones inside the group box are freed
// with the dialog too. Click may be null: OK and Cancel act through their modal result alone.
TButton* TPictureEditorDialog::PutButton(TWinControl* Parent, const String& Caption, int X, int Y, int W, int H,
                                         TAnchors Anchors, void (TPictureEditorDialog::*Click)(TObject*)) {
    auto* Button = New<TButton>(this);
    Button->SetParent(Parent);
    Button->SetBounds(X, Y, W, H);
    Button->SetCaption(Caption);
    Button->SetAnchors(Anchors);
    if (Click) {
        Button->OnClick = TNotifyEvent(this, Click);
    }
    return Button;
}

void TPictureEditorDialog::CreateNew(TComponent* AOwner) {
    TCustomPictureEditorDialog::CreateNew(AOwner);
    SetCaption(u"Редактор изображений");
    SetClientWidth(392);
    SetClientHeight(338);
    SetPosition(poScreenCenter);
    SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu});
    FOKButton = PutButton(this, u"Сохранить", 308, 12, 75, 25, TopRight, nullptr);
    FOKButton->SetDefault(true);
    FOKButton->SetModalResult(mrOk);
    FCancelButton = PutButton(this, u"Отмена", 308, 41, 75, 25, TopRight, nullptr);
    FCancelButton->SetCancel(true);
    FCancelButton->SetModalResult(mrCancel);
    FGroupBox1 = New<TGroupBox>(this);
    FGroupBox1->SetParent(this);
    FGroupBox1->SetBounds(7, 7, 289, 324);
    FGroupBox1->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    // This shape stays invisible and just marks a place. The image box made below copies its
    // parent, bounds and anchors, so a change of the picture area belongs here.
    FImageShape = New<TShape>(this);
    FImageShape->SetParent(FGroupBox1);
    FImageShape->SetBounds(8, 8, 274, 275);
    FImageShape->SetAnchors(TAnchors{akLeft, akTop, akRight});
    FImageShape->SetVisible(false);
    FLoad = PutButton(FGroupBox1, u"&Из файла", 8, 290, 80, 23, LeftBottom, &TPictureEditorDialog::LoadClick);
    FSave = PutButton(FGroupBox1, u"&В файл", 105, 290, 80, 23, LeftBottom, &TPictureEditorDialog::SaveClick);
    FClear = PutButton(FGroupBox1, u"&Очистить", 202, 290, 80, 23, LeftBottom, &TPictureEditorDialog::ClearClick);
    FbCut = PutButton(this, u"Вырезать", 308, 86, 75, 23, TopRight, &TPictureEditorDialog::bCutClick);
    FbCopy = PutButton(this, u"Скопировать", 308, 113, 75, 23, TopRight, &TPictureEditorDialog::bCopyClick);
    FbPaste = PutButton(this, u"Вставить", 308, 140, 75, 23, TopRight, &TPictureEditorDialog::bPasteClick);
    FbZoomIn = PutButton(this, u"Увеличить", 308, 182, 75, 23, TopRight, &TPictureEditorDialog::bZoomInClick);
    FbZoomOut = PutButton(this, u"Усеньшить", 308, 209, 75, 23, TopRight, &TPictureEditorDialog::bZoomOutClick);
    FbReset = PutButton(this, u"Исх. разм.", 308, 236, 75, 23, TopRight, &TPictureEditorDialog::bResetClick);
    FOpenDialog = New<TOpenPictureDialog>(this);
    FSaveDialog = New<TSavePictureDialog>(this);
    FSaveDialog->SetOptions(FSaveDialog->Options() | TOpenOptions{ofOverwritePrompt, ofEnableSizing});
    // FormCreate: the image box takes the place holder's place.
    FSave->SetEnabled(false);
    FImage = New<TDBImageKx>(this);
    FImage->SetParent(FImageShape->Parent());
    FImage->SetBoundsRect(FImageShape->BoundsRect());
    FImage->SetAnchors(FImageShape->Anchors());
    FImage->SetColor(TColor(0xC0DCC0));
}

void TPictureEditorDialog::Destroy() {
    // The shared pointer is cleared when the application frees the dialog, so PictureEditorDialog
    // returns null and the next DefaultEditPicture makes a new one.
    if (SharedDialog == this) {
        SharedDialog = nullptr;
    }
    FreeAndNil(FImage);
    TCustomPictureEditorDialog::Destroy();
}

bool TPictureEditorDialog::Edit(TPicture* Picture, TDialogAllowedEditOperationsKx AllowsOperations) {
    FImage->SetPicture(Picture);
    // The dialog is reused between calls, so the zoom and the position left by the previous
    // picture are put back before this one shows.
    FImage->ResetZoom();
    FImage->ResetPos();
    FbCut->SetEnabled(AllowsOperations.Contains(dealopCutKx));
    FbCopy->SetEnabled(AllowsOperations.Contains(dealopCopyKx));
    FbPaste->SetEnabled(AllowsOperations.Contains(dealopPasteKx));
    FLoad->SetEnabled(AllowsOperations.Contains(dealopLoadKx));
    FSave->SetEnabled(AllowsOperations.Contains(dealopSaveKx));
    FClear->SetEnabled(AllowsOperations.Contains(dealopClearKx));
    FbZoomIn->SetEnabled(AllowsOperations.Contains(dealopZoomingKx));
    FbZoomOut->SetEnabled(AllowsOperations.Contains(dealopZoomingKx));
    // Reset undoes both a zoom and a shift, so either permission is enough to enable it.
    FbReset->SetEnabled(AllowsOperations.Contains(dealopShiftKx) || AllowsOperations.Contains(dealopZoomingKx));
    if (ShowModal() != mrOk) {
        return false;
    }
    // Reached on OK alone; any other way of closing leaves the caller's picture as it was.
    Picture->Assign(FImage->Picture());
    return true;
}

void TPictureEditorDialog::UpdateSaveClear() {
    const TGraphic* Graphic = FImage->Picture()->Graphic();
    // A graphic object can exist and still hold no image, so both the pointer and Empty are
    // checked.
    const bool HasPicture = Graphic && !Graphic->Empty();
    FSave->SetEnabled(HasPicture);
    FClear->SetEnabled(HasPicture);
}

void TPictureEditorDialog::LoadClick(TObject*) {
    if (!FOpenDialog->Execute()) {
        return;
    }
    FImage->Picture()->LoadFromFile(FOpenDialog->FileName());
    UpdateSaveClear();
}

void TPictureEditorDialog::SaveClick(TObject*) {
    TGraphic* Graphic = FImage->Picture()->Graphic();
    if (!Graphic) {
        return;
    }
    // The extension and the filter come from the class of the graphic held, so the dialog offers
    // the file type that fits this picture. They are set again at each save because a load may
    // have changed the class.
    FSaveDialog->SetDefaultExt(TPicture::GraphicExtension(Graphic->ClassType()));
    FSaveDialog->SetFilter(TPicture::GraphicFilter(Graphic->ClassType()));
    if (FSaveDialog->Execute()) {
        FImage->Picture()->SaveToFile(FSaveDialog->FileName());
    }
}

void TPictureEditorDialog::ClearClick(TObject*) {
    FImage->Picture()->SetGraphic(nullptr);
    FSave->SetEnabled(false);
    FClear->SetEnabled(false);
}

void TPictureEditorDialog::bCutClick(TObject*) {
    FImage->CutToClipboard();
}

void TPictureEditorDialog::bCopyClick(TObject*) {
    FImage->CopyToClipboard();
}

void TPictureEditorDialog::bPasteClick(TObject*) {
    FImage->PasteFromClipboard();
}

void TPictureEditorDialog::bZoomInClick(TObject*) {
    // Each click moves the zoom by a fixed step of 10, so 100 becomes 110 and zooming out once
    // returns to 100.
    FImage->TemporaryZoomTo(FImage->Zoom() + 10);
}

void TPictureEditorDialog::bZoomOutClick(TObject*) {
    FImage->TemporaryZoomTo(FImage->Zoom() - 10);
}

void TPictureEditorDialog::bResetClick(TObject*) {
    FImage->ResetZoom();
    FImage->ResetPos();
}

TCustomPictureEditorDialog* PictureEditorDialog() {
    return SharedDialog;
}

bool DefaultEditPicture(TPicture* Picture) {
    if (!SharedDialog) {
        // The class is read just when no shared dialog exists. Naming another class later has no
        // effect while the present dialog lives.
        const TClassRef& Class = DefaultPictureEditorDialogClassKx ? *DefaultPictureEditorDialogClassKx
                                                                   : TPictureEditorDialog::StaticClass();
        auto* Instance = dynamic_cast<TCustomPictureEditorDialog*>(Class.NewInstance());
        // NewInstance gives an object of whatever class was named, and the cast yields null for a
        // wrong one. This must be checked before the instance is constructed and stored.
        Assert(Instance, "the picture editor dialog class must descend from TCustomPictureEditorDialog");
        SharedDialog = detail::Construct(Instance, static_cast<TComponent*>(Application()));
    }
    TDialogAllowedEditOperationsKx All;
    // The loop includes every operation from 0 up to dealopShiftKx, which must therefore stay the
    // last enumerator. One added after it would be left out here, and the set type in the header
    // holds 8.
    for (int I = 0; I <= static_cast<int>(dealopShiftKx); ++I) {
        All.Include(static_cast<TDialogAllowedEditOperationKx>(I));
    }
    return SharedDialog->Edit(Picture, All);
}

void InitPictureEditFormsKxUnit() {
    if (PictureUnitStarted) {
        return;
    }
    PictureUnitStarted = true;
    // Start-up overwrites the class variable, so a program that wants its own dialog class must
    // name it after this call and before the first edit.
    DefaultPictureEditorDialogClassKx = &TPictureEditorDialog::StaticClass();
    DefaultEditPictureProcKx = &DefaultEditPicture;
    DefaultImagePopupMenuProcKx = &DefaultImagePopupMenu;
    DefaultImageEditButtonActionProcKx = &DefaultImageEditButtonAction;
}

// Takes back the four variables and clears the flag, so the unit can be started again. The shared
// dialog is not freed here: the application owns it.
void DonePictureEditFormsKxUnit() {
    if (!PictureUnitStarted) {
        return;
    }
    PictureUnitStarted = false;
    DefaultEditPictureProcKx = nullptr;
    DefaultPictureEditorDialogClassKx = nullptr;
    DefaultImagePopupMenuProcKx = nullptr;
    DefaultImageEditButtonActionProcKx = nullptr;
}

} // namespace kx
