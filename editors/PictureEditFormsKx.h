// PictureEditFormsKx.h: the picture editor dialog, in which the user views and changes one picture
// (load, save, clear, cut, copy, paste, zoom, reset), and the process-wide picture-edit procedure
// through which the image box and the grid's picture cells open it.
//
// The dialog shows the picture in an unbound image box, so viewing, zooming and the clipboard work
// as in that control. Edit works on a copy: the caller's picture changes only on OK. One dialog
// serves the process, made on first use with the application as owner.
#pragma once

#include "editors/PictureEditProcKx.h"
#include "platform/rtl/Set.h"
#include "platform/ui/Forms.h"

namespace kx {

class TButton;
class TCustomDBImageKx;
class TDBImageKx;
class TGroupBox;
class TOpenPictureDialog;
class TPicture;
class TSavePictureDialog;
class TShape;

enum class TDialogAllowedEditOperationKx : Byte {
    dealopCutKx,
    dealopCopyKx,
    dealopPasteKx,
    dealopLoadKx,
    dealopSaveKx,
    dealopClearKx,
    dealopZoomingKx,
    dealopShiftKx
};
using enum TDialogAllowedEditOperationKx;
using TDialogAllowedEditOperationsKx = TSet<TDialogAllowedEditOperationKx, 8>;

class TCustomPictureEditorDialog : public TForm {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // True when the user accepted; Picture then holds the edited picture. The base does nothing.
    virtual bool Edit(TPicture* Picture, TDialogAllowedEditOperationsKx AllowsOperations);
};

class TPictureEditorDialog : public TCustomPictureEditorDialog {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void CreateNew(TComponent* AOwner) override;
    void Destroy() override;
    bool Edit(TPicture* Picture, TDialogAllowedEditOperationsKx AllowsOperations) override;

    TDBImageKx* Image() const { return FImage; }
    TButton* OKButton() const { return FOKButton; }
    TButton* CancelButton() const { return FCancelButton; }
    TButton* Load() const { return FLoad; }
    TButton* Save() const { return FSave; }
    TButton* Clear() const { return FClear; }
    TButton* bCut() const { return FbCut; }
    TButton* bCopy() const { return FbCopy; }
    TButton* bPaste() const { return FbPaste; }
    TButton* bZoomIn() const { return FbZoomIn; }
    TButton* bZoomOut() const { return FbZoomOut; }
    TButton* bReset() const { return FbReset; }

private:
    TButton* PutButton(TWinControl* Parent, const String& Caption, int X, int Y, int W, int H, TAnchors Anchors,
                       void (TPictureEditorDialog::*Click)(TObject*));
    void UpdateSaveClear();
    void LoadClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void ClearClick(TObject* Sender);
    void bCutClick(TObject* Sender);
    void bCopyClick(TObject* Sender);
    void bPasteClick(TObject* Sender);
    void bZoomInClick(TObject* Sender);
    void bZoomOutClick(TObject* Sender);
    void bResetClick(TObject* Sender);

    TDBImageKx* FImage = nullptr; // owned by the dialog
    TButton* FOKButton = nullptr;
    TButton* FCancelButton = nullptr;
    TGroupBox* FGroupBox1 = nullptr;
    TShape* FImageShape = nullptr;
    TButton* FLoad = nullptr;
    TButton* FSave = nullptr;
    TButton* FClear = nullptr;
    TButton* FbCut = nullptr;
    TButton* FbCopy = nullptr;
    TButton* FbPaste = nullptr;
    TButton* FbZoomIn = nullptr;
    TButton* FbZoomOut = nullptr;
    TButton* FbReset = nullptr;
    TOpenPictureDialog* FOpenDialog = nullptr;
    TSavePictureDialog* FSaveDialog = nullptr;
};

// DefaultEditPictureProcKx (PictureEditProcKx.h) edits a picture in the shared dialog with every
// operation allowed, true on OK, once this unit's start-up has run.
// The class of the shared dialog; a descendant of TCustomPictureEditorDialog.
extern const TClassRef* DefaultPictureEditorDialogClassKx;
bool DefaultEditPicture(TPicture* Picture);
// The shared dialog; nullptr before the first DefaultEditPicture.
TCustomPictureEditorDialog* PictureEditorDialog();

// Sets the two variables above and the image box's default menu and button action; runs once.
void InitPictureEditFormsKxUnit();
void DonePictureEditFormsKxUnit();

} // namespace kx
