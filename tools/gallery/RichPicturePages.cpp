// RichPicturePages.cpp: see the header. The windows are shown as a user meets them: the rich
// window dropped down from a rich-text box and run as a dialog, the picture dialog with a
// picture, and image boxes empty, zoomed and focused.
#include "RichPicturePages.h"

#include "DropDownPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "editors/DBCtrlsKx.h"
#include "editors/DBImageKx.h"
#include "editors/DBRichEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/PictureEditFormsKx.h"
#include "editors/RichEditFormsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

namespace kx {
namespace {

// Takes pictures of the image box, the rich-text box with its drop-down window, and two modal
// dialogs. The first pages build a form, let messages run and save it. The modal pages cannot do
// that, because the call that opens the dialog does not return until it closes; they hang a
// handler on the backend's wait, which takes the picture and ends the dialog. The drop-down and
// the rich dialog use the same global window, so the drop-down is cancelled before the dialog page
// runs.
const char16_t* const SampleRtf =
    u"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Tahoma;}{\\f1 Courier New;}}{\\colortbl;\\red192\\green0\\blue0;}"
    u"\\f0\\fs20 {\\b \\'c1\\'e0\\'eb\\'e0\\'ed\\'f1:} 125,00 \\'f0\\'f3\\'e1.\\par"
    u"{\\i \\'d1\\'eb\\'e5\\'e4\\'f3\\'fe\\'f9\\'e8\\'e9 \\'ef\\'eb\\'e0\\'f2\\'b8\\'e6} {\\cf1\\ul 01.05}\\par"
    u"\\li360{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}\\'c4\\'e0\\'f7\\'e0, \\'e2\\'ee\\'f0\\'ee\\'f2\\'e0}";

// A small picture of our own: a sky, a sun and a hill.
TBitmap* NewSamplePicture() {
    TBitmap* Bmp = New<TBitmap>();
    Bmp->SetSize(120, 80);
    TCanvas& C = *Bmp->Canvas();
    C.Brush()->SetColor(TColor(0xF0C080));
    C.FillRect(TRect{0, 0, 120, 80});
    C.Pen()->SetColor(TColor(0x00A0F0));
    C.Brush()->SetColor(TColor(0x00D0FF));
    C.Ellipse(78, 8, 104, 34);
    C.Pen()->SetColor(TColor(0x208020));
    C.Brush()->SetColor(TColor(0x30A030));
    // The ellipse is larger than the bitmap on purpose: it spans -30 to 90 across and 46 to 130
    // down, so just the part inside the 120 x 80 picture shows, as a hill.
    C.Ellipse(-30, 46, 90, 130);
    return Bmp;
}

// The caption stands at Y and the box 16 pixels below it, so Y is the top of the pair.
TDBImageKx* PutImage(TForm* Form, int X, int Y, const String& Caption) {
    PageLabel(Form, X, Y, Caption);
    auto* Box = New<TDBImageKx>(Form);
    Box->SetParent(Form);
    Box->SetBounds(X, Y + 16, 150, 110);
    return Box;
}

// Shows three boxes side by side. Sample is held by this function until after the form is freed,
// so it outlives the boxes that were given it.
void ImageBoxPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"TDBImageKx", 510, 160);
    TOwnedPtr<TBitmap> Sample(NewSamplePicture());
    TDBImageKx* Empty = PutImage(Form, 10, 10, u"empty, placeholder");
    Empty->SetName(u"Photo");
    Empty->Picture()->SetGraphic(nullptr);
    Empty->EmptyDataInfo()->SetText(u"Нет фото");
    TDBImageKx* Zoomed = PutImage(Form, 175, 10, u"zoomed 150, ellipsis button");
    Zoomed->Picture()->SetGraphic(Sample.get());
    Zoomed->SetPicturePlacement(ipCenterCenterKx);
    Zoomed->TemporaryZoomTo(150);
    Zoomed->EditButton()->SetStyle(ebsEllipsisKx);
    Zoomed->EditButton()->SetVisible(true);
    TDBImageKx* Focused = PutImage(Form, 340, 10, u"focused, framed");
    Focused->Picture()->SetGraphic(Sample.get());
    Form->Show();
    Focused->SetFocus();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbimage", Look).c_str());
    Form->Free();
}

// One form serves two pictures: the box by itself, then the same box with the rich window dropped
// down from its button.
void RichBoxAndDropDownPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"TDBRichEditKx", 330, 150);
    PageLabel(Form, 10, 10, u"reply:");
    auto* Box = New<TDBRichEditKx>(Form);
    Box->SetParent(Form);
    Box->SetBounds(10, 26, 300, 100);
    Box->EditButtons()->Add();
    Form->Show();
    Application()->ProcessMessages();
    Box->SetRtfText(SampleRtf);
    Box->Repaint();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbrichedit", Look).c_str());
    // The box got its button from EditButtons()->Add() above, and entry 0 of the list is the
    // control to click.
    TEditButtonControlKx* Control = Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
    HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Control->Left() + 3, 5});
    Application()->ProcessMessages();
    TRichEditWinKx* Win = TRichEditWinKx::GetGlobalRef();
    Win->Editor()->SetSelStart(0);
    Win->Editor()->SetSelLength(6);
    // The selection was set from code, so the window's handler is called directly to bring it up
    // to date before it is repainted.
    Win->SelectionChange(nullptr);
    Win->Repaint();
    Application()->ProcessMessages();
    SaveComposed({Form->Handle(), Win->Handle()}, Folder + u"/" + Utf8ToUtf16(PageFileName("richwin-dropdown", Look)));
    // Closes the drop-down before its box is freed, and leaves the shared window free for
    // RichDialogPage.
    Win->CancelButton()->Click();
    Application()->ProcessMessages();
    Form->Free();
}

// Run must open Window modally and come back when it closes. While the modal loop waits for input,
// the handler repaints the window, saves it to Path and sets a cancel result, which lets Run
// return.
template <class F> void ShootModalWindow(TCustomForm* Window, const std::string& Path, F&& Run) {
    HeadlessBackend().OnWait = [=] {
        HeadlessBackend().OnWait = nullptr;
        Window->Repaint();
        Application()->ProcessMessages();
        SaveWindow(Window->Handle(), Path.c_str());
        Window->SetModalResult(mrCancel);
        // The empty message wakes the waiting loop, so that it notices the modal result.
        PostMessage(Window->Handle(), WM_NULL, 0, 0);
    };
    Run();
    HeadlessBackend().OnWait = nullptr;
}

void RichDialogPage(const String& Folder, const char* Look) {
    TRichEditWinKx* Win = TRichEditWinKx::GetGlobalRef();
    Win->SetRtfText(SampleRtf);
    // Places the caret inside the text, without a selection, unlike the drop-down page.
    Win->Editor()->SetSelStart(2);
    ShootModalWindow(Win, PageFileName("richwin-dialog", Look), [Win] { Win->ShowModal(); });
}

void PictureDialogPage(const String& Folder, const char* Look) {
    TOwnedPtr<TBitmap> Sample(NewSamplePicture());
    TOwnedPtr<TPicture> Picture(New<TPicture>());
    Picture->SetGraphic(Sample.get());
    const std::string Path = PageFileName("picturedialog", Look);
    HeadlessBackend().OnWait = [Path] {
        HeadlessBackend().OnWait = nullptr;
        // The dialog is fetched here, while it is running, because DefaultEditPictureProcKx opens
        // it itself and gives this function no window beforehand. That is why the page has a
        // handler of its own instead of using ShootModalWindow.
        TCustomPictureEditorDialog* Dialog = PictureEditorDialog();
        Application()->ProcessMessages();
        SaveWindow(Dialog->Handle(), Path.c_str());
        Dialog->SetModalResult(mrCancel);
        PostMessage(Dialog->Handle(), WM_NULL, 0, 0);
    };
    DefaultEditPictureProcKx(Picture.get());
    HeadlessBackend().OnWait = nullptr;
}

} // namespace

void RichPicturePages(const String& Folder, const char* Look) {
    InitDBCtrlsKxUnit();
    ImageBoxPage(Folder, Look);
    RichBoxAndDropDownPage(Folder, Look);
    RichDialogPage(Folder, Look);
    PictureDialogPage(Folder, Look);
}

} // namespace kx
