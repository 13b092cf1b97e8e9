// DropDownPages.cpp: see the header. Real boxes on a form; a page with a pop-up (the MRU list, the
// memo window) is composed from the form's and the pop-up's images at their screen places.
#include "DropDownPages.h"

#include "FoundationPages.h"
#include "PageHelpers.h"

#include "editors/ControlLabelKx.h"
#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/EditImageKx.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/WinApi.h"

#include <string>
#include <vector>

namespace kx {

namespace {

// Renders four pages: the parts of an edit box, its MRU list, its memo window and its tool tip.
// Each page builds a form, shows it, brings its controls into the wanted state through properties,
// messages or the headless backend's keys and mouse, and passes window handles to SaveComposed,
// which lays the windows' images over one another and writes one PNG. Messages are handled between
// the steps, since a pop-up has to exist and be painted before its image is taken. Pop-ups are
// dismissed before their form is freed.
void Note(TForm* Form, int X, int Y, const String& Text) {
    TLabel* L = New<TLabel>(Form);
    L->SetParent(Form);
    L->SetLeft(X);
    L->SetTop(Y + 4);
    L->SetCaption(Text);
}

TDBEditKx* PutBox(TForm* Form, int X, int Y, int Width, bool Flat, const String& Text) {
    TDBEditKx* Box = New<TDBEditKx>(Form);
    Box->SetParent(Form);
    Box->SetBounds(X, Y, Width, 21);
    Box->SetFlat(Flat);
    Box->SetAutoSelect(false);
    Box->SetText(Text);
    return Box;
}

// Three Size x Size pictures: a green, an amber and a red disc.
TImageList* MakeStateImages(TComponent* Owner, int Size = 16) {
    TImageList* Images = New<TImageList>(Owner);
    Images->SetWidth(Size);
    Images->SetHeight(Size);
    // TColor keeps blue in the high byte and red in the low one: 0x00A0F0 is red F0, green A0 and
    // no blue, the amber disc. The order of the colours fixes the image indexes 0, 1 and 2.
    for (TColor Color : {TColor(0x00A000), TColor(0x00A0F0), TColor(0x0000C0)}) {
        TBitmap* Bmp = New<TBitmap>();
        Bmp->SetSize(Size, Size);
        TCanvas* C = Bmp->Canvas();
        C->Brush()->SetColor(clFuchsia);
        C->FillRect(TRect{0, 0, Size, Size});
        C->Brush()->SetColor(Color);
        C->Pen()->SetColor(clBlack);
        C->Ellipse(2, 2, Size - 2, Size - 2);
        // Fuchsia is the mask colour, so the corners around the disc come out transparent; no disc
        // may use it.
        Images->AddMasked(Bmp, clFuchsia);
        Bmp->Free();
    }
    return Images;
}

// A 12 x 12 green arrow on a fuchsia (transparent) ground, the picture of a glyph button.
TBitmap* MakeArrowGlyph() {
    TBitmap* Bmp = New<TBitmap>();
    Bmp->SetSize(12, 12);
    TCanvas* C = Bmp->Canvas();
    C->Brush()->SetColor(clFuchsia);
    C->FillRect(TRect{0, 0, 12, 12});
    C->Brush()->SetColor(TColor(0x008000));
    C->Pen()->SetColor(TColor(0x008000));
    // The shaft runs from x = 2 to 6 between y = 5 and 7, and the head widens to y = 2 and 10
    // before meeting at (10, 6), so the arrow is symmetric about y = 6.
    C->Polygon({{2, 5}, {6, 5}, {6, 2}, {10, 6}, {6, 10}, {6, 7}, {2, 7}});
    return Bmp;
}

void PartsPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"Edit box buttons, label, placeholder, image", 560, 365);
    // Buttons in each state, 3-D on the left and flat on the right.
    Note(Form, 10, 10, u"buttons:");
    TBitmap* GlyphBmp = MakeArrowGlyph();
    std::vector<TDBEditKx*> Held;
    TDBEditKx* Hot = nullptr;
    for (int Col = 0; Col < 2; ++Col) {
        const bool Flat = Col == 1;
        // The columns start at 100 and 320; boxes 200 wide end at 300 and 520, inside the 560 of
        // the form.
        const int X = 100 + Col * 220;
        const char16_t* States[] = {u"normal", u"hot", u"held down", u"disabled"};
        for (int Row = 0; Row < 4; ++Row) {
            TDBEditKx* Box = PutBox(Form, X, 10 + Row * 28, 200, Flat, States[Row]);
            Box->EditButton()->SetVisible(true);
            Box->EditButtons()->Add()->SetStyle(ebsEllipsisKx);
            TEditButtonKx* Glyph = Box->EditButtons()->Add();
            Glyph->SetStyle(ebsGlyphKx);
            Glyph->SetWidth(20);
            Glyph->SetGlyph(GlyphBmp);
            // Only the flat box is made hot, later and by a message. Its 3-D neighbour in the same
            // row shows the border that is always visible.
            if (Row == 1 && Col == 1) {
                Hot = Box;
            } else if (Row == 1) {
                Box->SetAlwaysShowBorder(true);
            }
            if (Row == 2) {
                Held.push_back(Box);
            }
            if (Row == 3) {
                // Item 0 is the ellipsis button, the first one added. The glyph button stays
                // enabled, so this row shows both looks side by side.
                Box->EditButtons()->Items(0)->SetEnabled(false);
                Box->EditButton()->SetEnabled(false);
            }
        }
    }
    // Freed only after the loop, because all eight glyph buttons are given this one bitmap.
    GlyphBmp->Free();
    // Label positions around one box.
    TDBEditKx* Labelled = PutBox(Form, 150, 170, 120, false, u"+79001234567");
    Labelled->SetName(u"Phone");
    Labelled->ControlLabel()->SetLabelVisible(true);
    Labelled->ControlLabel()->SetCaption(u"Телефон:");
    Labelled->ControlLabelLocation()->SetPosition(lpLeftCenterKx);
    // No position is set here, so this box shows the default place of a label. It stands 15 pixels
    // lower than its neighbours to leave room above.
    TDBEditKx* Above = PutBox(Form, 300, 185, 120, false, u"*100#");
    Above->ControlLabel()->SetLabelVisible(true);
    Above->ControlLabel()->SetCaption(u"above, left");
    TDBEditKx* Below = PutBox(Form, 430, 170, 110, false, u"OK");
    Below->ControlLabel()->SetLabelVisible(true);
    Below->ControlLabel()->SetCaption(u"below, right");
    Below->ControlLabelLocation()->SetPosition(lpBelowRightKx);
    // Placeholder on an empty box and the edit image.
    Note(Form, 10, 230, u"placeholder:");
    TDBEditKx* Empty = PutBox(Form, 100, 230, 200, false, String());
    Empty->EmptyDataInfo()->SetText(u"Введите номер");
    Note(Form, 10, 262, u"image:");
    TImageList* Images = MakeStateImages(Form);
    for (int I = 0; I < 2; ++I) {
        TDBEditKx* Box = PutBox(Form, 100 + I * 220, 262, 200, I == 1, I == 0 ? u"ready" : u"error");
        Box->SetImages(Images);
        Box->OnGetImageIndex = [I](TObject*, int& Index) { Index = I == 0 ? 0 : 2; };
        Box->SetText(Box->Text()); // runs the index update
    }
    // An auto-sized box grows to images taller than its font.
    Note(Form, 10, 294, u"tall image:");
    // The images are 24 pixels high while PutBox makes the box 21, so the box has to grow to hold
    // them.
    TImageList* TallImages = MakeStateImages(Form, 24);
    TDBEditKx* Tall = PutBox(Form, 100, 294, 200, false, u"ready");
    Tall->SetImages(TallImages);
    Tall->OnGetImageIndex = [](TObject*, int& Index) { Index = 0; };
    Tall->SetText(Tall->Text());
    Form->Show();
    Application()->ProcessMessages();
    for (TDBEditKx* Box : Held) {
        // Only the first button control of each box is held down; those after it stay up. Both the
        // 3-D and the flat box of the row are in Held.
        TEditButtonControlKx* Control = Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
        Control->SetAlwaysDown(true);
        Control->Repaint();
    }
    Hot->Perform(CM_MOUSEENTER, 0, 0);
    Empty->Invalidate();
    Form->Repaint();
    Application()->ProcessMessages();
    SaveComposed({Form->Handle()}, Folder + u"/" + Utf8ToUtf16(PageFileName("editbox-parts", Look)));
    Form->Free();
}

void MRUPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"MRU list", 260, 150);
    Note(Form, 10, 10, u"city:");
    TDBEditKx* Box = PutBox(Form, 60, 10, 180, false, String());
    Box->MRUList()->SetActive(true);
    // Three of the five cities begin with Ber, the text typed below; Paris and Москва do not, so
    // the picture shows how the list treats entries that do not match.
    for (const char16_t* City : {u"Berlin", u"Bern", u"Bergen", u"Paris", u"Москва"}) {
        Box->MRUList()->Items()->Add(City);
    }
    Form->Show();
    Application()->ProcessMessages();
    // The focus has to be set before TypeText, since typed keys go to the focused window.
    Box->SetFocus();
    Application()->ProcessMessages();
    HeadlessBackend().TypeText(u"Ber");
    Application()->ProcessMessages();
    // Sent only after the typed text has been handled, so that the list is there to take the two
    // steps down.
    HeadlessBackend().KeyStroke(VK_DOWN);
    HeadlessBackend().KeyStroke(VK_DOWN);
    Application()->ProcessMessages();
    Box->MRUListBox()->Repaint();
    Application()->ProcessMessages();
    SaveComposed({Form->Handle(), Box->MRUListBox()->Handle()},
                 Folder + u"/" + Utf8ToUtf16(PageFileName("mru-open", Look)));
    // Dismisses the list while its box still exists.
    HeadlessBackend().KeyStroke(VK_ESCAPE);
    Application()->ProcessMessages();
    Form->Free();
}

void MemoDropDownPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"Memo drop-down", 300, 120);
    Note(Form, 10, 10, u"reply:");
    TDBEditKx* Box = PutBox(Form, 60, 10, 220, false, u"Баланс: 125,00 руб.");
    Box->EditButton()->SetVisible(true);
    Form->Show();
    Application()->ProcessMessages();
    TEditButtonControlKx* Control = Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
    // The point is counted from the corner of the buttons box, not of the form, so the control's
    // own Left is added; 3 pixels further in lands on the button.
    HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Control->Left() + 3, 5});
    Application()->ProcessMessages();
    // The memo window is a shared object fetched from its class, not from the box, and is used
    // only after the click that opens it has been handled.
    TMemoEditWinKx* Memo = TMemoEditWinKx::GetGlobalRef();
    Memo->Memo1()->SetText(u"Баланс: 125,00 руб.\r\nСледующий платёж 01.05");
    Memo->Repaint();
    Application()->ProcessMessages();
    SaveComposed({Form->Handle(), Memo->Handle()}, Folder + u"/" + Utf8ToUtf16(PageFileName("memo-dropdown", Look)));
    Memo->sbCancel()->Click();
    Application()->ProcessMessages();
    Form->Free();
}

void TooltipPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"Tool tip", 260, 90);
    Note(Form, 10, 10, u"text:");
    // The text is far wider than the 120-pixel box, so part of it is cut off and there is
    // something for a tip to show.
    TDBEditKx* Box = PutBox(Form, 60, 10, 120, false, u"Баланс: 125,00 руб., следующий платёж 01.05");
    Box->SetTooltips(true);
    Form->Show();
    Application()->ProcessMessages();
    HeadlessBackend().MoveToWindow(Box->Handle(), TPoint{5, 5});
    Application()->ProcessMessages();
    TPoint Cursor;
    // The hint is asked for at the pointer's screen position, which the move above has placed over
    // the box.
    GetCursorPos(Cursor);
    Application()->ActivateHint(Cursor); // the pause is over
    Application()->ProcessMessages();
    // The tip may not have come up; then no picture is written for this page, and the clean-up
    // below still runs.
    if (THintWindow* Tip = Application()->HintWindow(); Tip && Tip->HandleAllocated()) {
        SaveComposed({Form->Handle(), Tip->Handle()},
                     Folder + u"/" + Utf8ToUtf16(PageFileName("editbox-tooltip", Look)));
    }
    Application()->CancelHint();
    Form->Free();
}

} // namespace

// The windows' images laid over each other at their screen places, the first at the bottom.
void SaveComposed(const std::vector<HWND>& Windows, const String& Path) {
    TRect All;
    for (size_t I = 0; I < Windows.size(); ++I) {
        TRect R;
        GetWindowRect(Windows[I], R);
        // The first window sets the rectangle and the others only widen it. Starting the union
        // from an empty rectangle at (0, 0) would drag the screen's corner into the picture.
        All = I == 0 ? R
                     : TRect{std::min(All.Left, R.Left), std::min(All.Top, R.Top), std::max(All.Right, R.Right),
                             std::max(All.Bottom, R.Bottom)};
    }
    TBitmap* Bmp = New<TBitmap>();
    Bmp->SetPixelFormat(pf24bit);
    Bmp->SetSize(All.Width(), All.Height());
    for (int Y = 0; Y < Bmp->Height(); ++Y) {
        std::uint32_t* Row = Bmp->ScanLine(Y);
        for (int X = 0; X < Bmp->Width(); ++X) {
            // Opaque mid-grey, which stays visible wherever no window covers the common rectangle.
            Row[X] = 0xFF808080u;
        }
    }
    for (HWND Wnd : Windows) {
        TRect R;
        GetWindowRect(Wnd, R);
        const TWindowImage Image = GetWindowImage(Wnd);
        for (int Y = 0; Y < Image.Height; ++Y) {
            // Screen places become bitmap places by taking off the corner of the common rectangle:
            // with that corner at (100, 100), a pop-up at (130, 160) starts at column 30, row 60.
            // The rectangle covers every window, so neither difference is negative.
            std::uint32_t* Row = Bmp->ScanLine(R.Top - All.Top + Y);
            for (int X = 0; X < Image.Width; ++X) {
                // Later windows overwrite earlier ones, which is why callers list the form first.
                // The top byte is forced to FF so that each copied pixel is opaque, whatever the
                // window image holds there.
                Row[R.Left - All.Left + X] = Image.Pixels[Y * Image.Width + X] | 0xFF000000u;
            }
        }
    }
    SavePng(Bmp, Path);
    Bmp->Free();
}

void DropDownPages(const String& Folder, const char* Look) {
    // Runs before any page creates an edit box.
    InitDBCtrlsKxUnit();
    PartsPage(Folder, Look);
    MRUPage(Folder, Look);
    MemoDropDownPage(Folder, Look);
    TooltipPage(Folder, Look);
}

} // namespace kx
