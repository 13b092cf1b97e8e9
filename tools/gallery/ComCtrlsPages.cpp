// ComCtrlsPages.cpp: see the header.
#include "ComCtrlsPages.h"

#include "FoundationPages.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ExtDialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MainMenu.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/UpDown.h"

#include <functional>
#include <string>

namespace kx {
namespace {

// Builds small forms, menus and dialogs, brings each into a state worth showing and saves it as a
// PNG. Plain pages build, show, handle messages, save and free in a straight line. Menus and
// dialogs keep control until they close, so their pages first install an OnWait hook that takes
// the picture during the wait and then sends Escape. An open list or menu is a window of its own,
// and SaveFormWithPopup merges its image with the form's. The hooks hold references to locals and
// are cleared before those go away.
std::string FileName(const char* Stem, const char* Look) {
    return std::string(Stem) + "-" + Look + ".png";
}

// The form has no owner, so each page must free it; controls made with the form as owner go with
// it. The negative font height asks for a character height of 11 pixels rather than a cell height.
TForm* NewPageForm(const char16_t* Caption, int W, int H) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(Caption);
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, W, H);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    Form->SetColor(clBtnFace);
    return Form;
}

// The form is both owner and parent: the owner frees the control, the parent shows it. T needs a
// constructor taking an owner, plus SetBounds and SetParent.
template <class T> T* Put(TForm* Form, int X, int Y, int W, int H) {
    T* C = New<T>(Form);
    C->SetBounds(X, Y, W, H);
    C->SetParent(Form);
    return C;
}

TComboBox* PutCombo(TForm* Form, int X, int Y, TComboBoxStyle Style, int Index) {
    auto* Combo = Put<TComboBox>(Form, X, Y, 140, 21);
    Combo->SetStyle(Style);
    for (const char16_t* S : {u"9600 бод", u"19200 бод", u"38400 бод", u"57600 бод", u"115200 бод"}) {
        Combo->Items()->Add(S);
    }
    // Index counts into the items, so it is set after they are added. An Index of 1 picks the
    // second entry, 19200.
    Combo->SetItemIndex(Index);
    return Combo;
}

// Four 16 x 16 glyphs: filled squares, a circle, a triangle and a bar, in plain colours.
TImageList* MakeGlyphs(TForm* Form) {
    auto* Images = New<TImageList>(Form);
    Images->SetWidth(16);
    Images->SetHeight(16);
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    // One strip holds all four glyphs side by side, 4 x 16 = 64 pixels wide, and the image list
    // cuts it into 16-pixel pieces. Glyph N therefore has to stay between 16 * N and 16 * N + 16:
    // the circle at 18 to 30 is 2 to 14 within the second piece.
    Strip->SetSize(64, 16);
    TCanvas* C = Strip->Canvas();
    C->Brush()->SetColor(clFuchsia);
    C->FillRect(TRect{0, 0, 64, 16});
    C->Brush()->SetColor(clNavy);
    C->FillRect(TRect{2, 2, 14, 14});
    C->Brush()->SetColor(clGreen);
    C->Ellipse(18, 2, 30, 14);
    C->Brush()->SetColor(clMaroon);
    C->FillRect(TRect{34, 6, 46, 10});
    C->Brush()->SetColor(clOlive);
    C->FillRect(TRect{54, 2, 58, 14});
    // Fuchsia, which fills the background, is the mask colour and turns transparent, so no glyph
    // may be drawn in it.
    Images->AddMasked(Strip.get(), clFuchsia);
    return Images;
}

void ControlsPage(const char* Look) {
    TForm* Form = NewPageForm(u"Controls", 380, 230);
    auto* Bar = Put<TToolBar>(Form, 0, 0, 380, 29);
    Bar->SetImages(MakeGlyphs(Form));
    // One row per tool button, in bar order. Separators carry image -1, meaning none. The two
    // grouped check buttons stand together between separators, and the first of them is the one
    // that is down.
    const struct {
        TToolButtonStyle Style;
        int Image;
        bool Grouped;
        bool Down;
    } Buttons[] = {{tbsButton, 0, false, false}, {tbsButton, 1, false, false}, {tbsSeparator, -1, false, false},
                   {tbsCheck, 2, true, true},    {tbsCheck, 3, true, false},   {tbsSeparator, -1, false, false},
                   {tbsCheck, 0, false, false}};
    for (const auto& B : Buttons) {
        auto* Button = New<TToolButton>(Form);
        Button->SetStyle(B.Style);
        Button->SetImageIndex(B.Image);
        Button->SetGrouped(B.Grouped);
        Button->SetToolBar(Bar);
        // Comes last, when the button already has its style, its group and its bar.
        Button->SetDown(B.Down);
    }
    auto* ListLabel = Put<TLabel>(Form, 10, 44, 140, 13);
    ListLabel->SetCaption(u"Drop-down list:");
    TComboBox* Focused = PutCombo(Form, 10, 60, csDropDownList, 1);
    auto* EditLabel = Put<TLabel>(Form, 170, 44, 140, 13);
    EditLabel->SetCaption(u"Drop-down with an edit:");
    PutCombo(Form, 170, 60, csDropDown, 3);
    auto* Edit = Put<TEdit>(Form, 10, 110, 60, 21);
    auto* UpDown = New<TUpDown>(Form);
    UpDown->SetAssociate(Edit);
    // The position is set after the edit is attached, so that the up-down writes 42 into it.
    UpDown->SetPosition(42);
    auto* Status = New<TStatusBar>(Form);
    Status->SetParent(Form);
    Status->AddPanel()->SetText(u"Готово");
    Status->Panels(0)->SetWidth(120);
    Status->AddPanel()->SetText(u"COM1");
    Status->Panels(1)->SetWidth(70);
    // The last panel gets no width, as it takes whatever the bar has left.
    Status->AddPanel()->SetText(u"SMS.INI");
    Form->Show();
    Focused->SetFocus();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), FileName("comctrls", Look).c_str());
    Form->Free();
}

// Declared ahead because ComboOpenPage uses it before its definition.
void SaveFormWithPopup(HWND FormWnd, HWND PopupWnd, const std::string& Path);

void ComboOpenPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"Combo", 220, 200);
    TComboBox* Combo = PutCombo(Form, 10, 10, csDropDownList, 2);
    // One fewer than the five items, so the open list has to scroll. It must be set before the
    // list drops.
    Combo->SetDropDownCount(4);
    Form->Show();
    Combo->SetFocus();
    // Unlike a menu, the list stays open after this call returns, so no OnWait hook is needed
    // here.
    Combo->SetDroppedDown(true);
    Application()->ProcessMessages();
    SaveFormWithPopup(Form->Handle(), Combo->DropList()->Handle(),
                      Utf16ToUtf8(Folder) + "/" + FileName("combo-open", Look));
    Form->Free();
}

// The form's image with a pop-up window (an open menu, a combo's list) laid over it where it is on
// the screen.
void SaveFormWithPopup(HWND FormWnd, HWND PopupWnd, const std::string& Path) {
    const TWindowImage Back = GetWindowImage(FormWnd);
    const TWindowImage Over = GetWindowImage(PopupWnd);
    TRect FormRect;
    TRect MenuRect;
    GetWindowRect(FormWnd, FormRect);
    GetWindowRect(PopupWnd, MenuRect);
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetPixelFormat(pf24bit);
    // The result has the form's size, so any part of the pop-up that reaches beyond the form is
    // cut off.
    Bmp->SetSize(Back.Width, Back.Height);
    for (int Y = 0; Y < Back.Height; ++Y) {
        std::uint32_t* Row = Bmp->ScanLine(Y);
        for (int X = 0; X < Back.Width; ++X) {
            // Goes from a form pixel to the screen and from there into the pop-up. With the form's
            // left edge at 40 and the pop-up's at 50, form column 15 is screen column 55 and
            // pop-up column 5; form column 5 gives -5, which is outside, so the form's own pixel
            // is kept.
            const int MX = X + FormRect.Left - MenuRect.Left;
            const int MY = Y + FormRect.Top - MenuRect.Top;
            const bool InMenu = MX >= 0 && MY >= 0 && MX < Over.Width && MY < Over.Height;
            // Rows are written as 32-bit values, and the OR fills the top byte whatever the
            // captured pixel held there.
            Row[X] = (InMenu ? Over.Pixels[MY * Over.Width + MX] : Back.Pixels[Y * Back.Width + X]) | 0xFF000000u;
        }
    }
    TOwnedPtr<TPngImage> Png(New<TPngImage>());
    Png->Assign(Bmp.get());
    Png->SaveToFile(Utf8ToUtf16(Path));
}

void MainMenuPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"Main menu", 320, 200);
    auto* Menu = New<TMainMenu>(Form);
    // Returns the new item, so calls can be nested to hang an entry under a menu made in the same
    // expression. The form owns the items.
    auto Add = [&](TMenuItem* Parent, const char16_t* Caption) {
        auto* Item = New<TMenuItem>(Form);
        Item->SetCaption(Caption);
        Parent->Add(Item);
        return Item;
    };
    TMenuItem* File = Add(Menu->Items(), u"&Файл");
    Add(File, u"&Открыть...")->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    Add(File, u"&Сохранить")->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    // A caption of a single dash makes a separator line.
    Add(File, u"-");
    Add(File, u"&Выход");
    Add(Add(Menu->Items(), u"&Правка"), u"&Копировать");
    Add(Add(Menu->Items(), u"&Справка"), u"&О программе");
    auto* Memo = Put<TMemo>(Form, 0, 0, 100, 100);
    Memo->SetAlign(alClient);
    Form->Show();
    Application()->ProcessMessages();
    bool Shot = false;
    HeadlessBackend().OnWait = [&] {
        // A wait can come before the menu is tracking, so the picture is held back until it is.
        // The list opened last is the front window at that moment.
        if (!Shot && MenuTracking()) {
            Shot = true;
            SaveFormWithPopup(Form->Handle(), GetTopLevelWindows().front(),
                              Utf16ToUtf8(Folder) + "/" + FileName("mainmenu", Look));
        }
        // Sent on every wait, not just after the shot: one Escape may close only the list and
        // leave the bar active, and OpenEntry returns once the menu has let go.
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    Menu->Bar()->OpenEntry(0, true); // as Alt with its letter opens it: the first item selected
    // F10 or a lone Alt: the bar in keyboard mode, the first entry highlighted and no list open.
    Shot = false;
    // Replaces the first hook, with Shot cleared so that it can fire again. No list is open this
    // time, so the form's window alone is enough.
    HeadlessBackend().OnWait = [&] {
        if (!Shot && MenuTracking()) {
            Shot = true;
            SaveWindow(Form->Handle(), FileName("mainmenu-keys", Look).c_str());
        }
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    Menu->Bar()->SelectEntries();
    // Cleared before the form is freed, since the hook refers to both Form and Shot.
    HeadlessBackend().OnWait = nullptr;
    Form->Free();
}

// Shoots the first modal form the call shows, then closes it with Escape.
void ShootDialog(const std::string& File, const std::function<void()>& Modal) {
    bool Shot = false;
    HeadlessBackend().OnWait = [&] {
        // Shot is set before the messages are handled, so a nested wait cannot take a second
        // picture. If Modal never waits, no file is written.
        if (!Shot) {
            Shot = true;
            Application()->ProcessMessages();
            SaveWindow(Screen()->ActiveForm()->Handle(), File.c_str());
        }
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    Modal();
    HeadlessBackend().OnWait = nullptr;
}

// Each dialog is made inside its lambda and destroyed when that returns. The result of Execute is
// ignored, because Escape always cancels; the file names are there only to be seen.
void DialogPages(const char* Look) {
    ShootDialog(FileName("savedialog", Look), [] {
        TOwnedPtr<TSaveDialog> Dialog(New<TSaveDialog>(nullptr));
        Dialog->SetFilter(u"Settings (*.ini)|*.ini|All|*");
        Dialog->SetFileName(u"sms.ini");
        Dialog->Execute();
    });
    ShootDialog(FileName("overwriteprompt", Look), [] {
        // The Cancel button matters: a message box with just Yes and No does not close on Escape,
        // and the hook has no other way to end it.
        MessageBox(u"sms.ini already exists.\nDo you want to replace it?", u"Save As", MB_YESNOCANCEL | MB_ICONWARNING);
    });
    ShootDialog(FileName("openpicturedialog", Look), [] {
        TOwnedPtr<TOpenPictureDialog> Dialog(New<TOpenPictureDialog>(nullptr));
        Dialog->Execute();
    });
    ShootDialog(FileName("savepicturedialog", Look), [] {
        TOwnedPtr<TSavePictureDialog> Dialog(New<TSavePictureDialog>(nullptr));
        Dialog->SetFileName(u"picture");
        Dialog->Execute();
    });
    ShootDialog(FileName("fontdialog", Look), [] {
        TOwnedPtr<TFontDialog> Dialog(New<TFontDialog>(nullptr));
        Dialog->Font()->SetName(u"Tahoma");
        Dialog->Font()->SetSize(12);
        Dialog->Execute();
    });
    ShootDialog(FileName("printdialog", Look), [] {
        TOwnedPtr<TPrintDialog> Dialog(New<TPrintDialog>(nullptr));
        Dialog->SetFileName(u"/home/user/sms.pdf");
        Dialog->Execute();
    });
}

} // namespace

// Pages that save a single window pass a bare file name; the two that merge windows write the PNG
// themselves and so need Folder.
void ComCtrlsPages(const String& Folder, const char* Look) {
    ControlsPage(Look);
    ComboOpenPage(Folder, Look);
    MainMenuPage(Folder, Look);
    DialogPages(Look);
}

} // namespace kx
