// EditButtonPages.cpp: see the header. Real controls on a form, put into their states the way a
// user would (mouse enter, a press, disabling, a drop-down holding the button down), so that the
// picture shows what the controls paint and not what a drawing routine would.
#include "EditButtonPages.h"

#include "FoundationPages.h"
#include "PageHelpers.h"

#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Themes.h"

#include <cstdint>
#include <string>

namespace kx {
namespace {

// Builds one form, drives real buttons on it into their states by messages and property calls, and
// saves the window once whole and twice as enlarged cut-outs. EditButtonPages makes the two image
// lists, has SearchPanelButtons place its row while the form is still hidden, then calls
// EditButtonStates, which lays out the grid, shows the form and only then presses the buttons it
// kept back. The order of TShownState is shared by the whole page, since loop counters stand for
// states. The form owns the panels and image lists, so freeing it at the end clears the page.
enum TShownState { ssNormal, ssHot, ssPressed, ssDisabled, ssHeldDown };
// Loop counters serve both as a state and as an index into StateNames, so the enum, this count and
// the names must change together and keep one order.
constexpr int StateCount = 5;
const char16_t* const StateNames[StateCount] = {u"normal", u"hot", u"pressed", u"disabled", u"held down"};

// A 12 x 12 picture of a small calendar page, the kind of glyph an edit box shows.
TImageList* MakeGlyphImages(TComponent* Owner) {
    TImageList* Images = New<TImageList>(Owner);
    Images->SetWidth(12);
    Images->SetHeight(12);
    TBitmap* Bmp = New<TBitmap>();
    Bmp->SetSize(12, 12);
    TCanvas* C = Bmp->Canvas();
    // Fuchsia is the mask colour handed to AddMasked below: what the drawing leaves uncovered
    // turns transparent, so the picture itself must not use it.
    C->Brush()->SetColor(clFuchsia);
    C->FillRect(TRect{0, 0, 12, 12});
    C->Brush()->SetColor(clWhite);
    C->Pen()->SetColor(clNavy);
    // Right and bottom are exclusive, so the frame covers columns 1 to 10 and rows 2 to 10; the
    // red band and the dots below stay inside it.
    C->Rectangle(1, 2, 11, 11);
    C->Brush()->SetColor(clRed);
    C->FillRect(TRect{2, 3, 10, 5});
    for (int Y = 6; Y < 10; Y += 2) {
        for (int X = 3; X < 10; X += 2) {
            C->SetPixel(X, Y, clNavy);
        }
    }
    Images->AddMasked(Bmp, clFuchsia);
    Bmp->Free();
    return Images;
}

// The search panel's magnifier in four looks: normal, hot, pressed, disabled.
TImageList* MakeSearchImages(TComponent* Owner) {
    TImageList* Images = New<TImageList>(Owner);
    Images->SetWidth(16);
    Images->SetHeight(16);
    // The position of an ink becomes its image index, which SearchPanelButtons relies on: 0
    // normal, 1 hot, 2 pressed, 3 disabled.
    const TColor Inks[] = {clGray, static_cast<TColor>(0xC07000), static_cast<TColor>(0x804000), clSilver};
    for (TColor Ink : Inks) {
        TBitmap* Bmp = New<TBitmap>();
        Bmp->SetSize(16, 16);
        TCanvas* C = Bmp->Canvas();
        C->Brush()->SetColor(clFuchsia);
        C->FillRect(TRect{0, 0, 16, 16});
        C->Pen()->SetColor(Ink);
        C->Pen()->SetWidth(2);
        // Without a fill the inside of the lens keeps the mask colour and is see-through like the
        // surroundings.
        C->Brush()->SetStyle(bsClear);
        C->Ellipse(2, 2, 11, 11);
        C->MoveTo(10, 10);
        C->LineTo(14, 14);
        Images->AddMasked(Bmp, clFuchsia);
        Bmp->Free();
    }
    return Images;
}

// A window-coloured box the size of an edit box, with the button at its right edge.
TEditButtonControlKx* PutButton(TForm* Form, int X, int Y, TEditButtonStyleKx Style, bool Flat, TImageList* Glyphs) {
    TPanel* Box = New<TPanel>(Form);
    Box->SetParent(Form);
    Box->SetBounds(X, Y, 40, 21);
    Box->SetBevelOuter(Flat ? bvNone : bvLowered);
    Box->SetColor(clWindow);
    Box->SetParentBackground(false);
    TEditButtonControlKx* Button = New<TSpeedButtonKx>(Box);
    Button->SetParent(Box);
    const int Inset = Flat ? 0 : 1;
    // The inset keeps the button off the bevel line: in 3-D it is 17 x 19 at (22, 1), flat it is
    // 17 x 21 at (23, 0), flush with the box.
    Button->SetBounds(40 - 17 - Inset, Inset, 17, 21 - 2 * Inset);
    Button->SetStyle(Style);
    Button->SetFlat(Flat);
    if (Style == ebsGlyphKx) {
        Button->ButtonImages()->SetNormalImages(Glyphs);
    }
    return Button;
}

// Sends the messages a real mouse would cause, so the control's own handling sets its state. No
// button-up follows the press, which leaves the button down for the picture.
void PutIntoState(TEditButtonControlKx* Button, TShownState State) {
    switch (State) {
    case ssNormal:
        return;
    case ssHot:
        Button->SetActive(true);
        Button->Perform(CM_MOUSEENTER, 0, 0);
        return;
    case ssPressed: {
        // The lower part of the up-down kinds, the whole button of the others.
        const int Y = Button->Height() - 4;
        Button->SetActive(true);
        Button->Perform(CM_MOUSEENTER, 0, 0);
        Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(8, Y));
        return;
    }
    case ssDisabled:
        Button->SetEnabled(false);
        return;
    case ssHeldDown:
        Button->SetAlwaysDown(true);
        return;
    }
}

// Part of a window magnified three times, pixel for pixel, for looking at glyphs.
void SaveWindowZoomed(HWND Wnd, const TRect& Part, const String& Path) {
    const TWindowImage Image = GetWindowImage(Wnd);
    TBitmap* Zoomed = New<TBitmap>();
    Zoomed->SetPixelFormat(pf24bit);
    Zoomed->SetSize(Part.Width() * 3, Part.Height() * 3);
    for (int Y = 0; Y < Zoomed->Height(); ++Y) {
        std::uint32_t* Row = Zoomed->ScanLine(Y);
        for (int X = 0; X < Zoomed->Width(); ++X) {
            // Dividing by 3 repeats each source pixel in a 3 x 3 block: with Part.Left at 0, X =
            // 6, 7 and 8 read column 2.
            const int SX = Part.Left + X / 3;
            const int SY = Part.Top + Y / 3;
            // Part may reach past the window's right or bottom edge and gets black there; it must
            // not start below 0, since only the upper limits are tested.
            const bool Inside = SX < Image.Width && SY < Image.Height;
            Row[X] = (Inside ? Image.Pixels[SY * Image.Width + SX] : 0) | 0xFF000000u;
        }
    }
    SavePng(Zoomed, Path);
    Zoomed->Free();
}

void EditButtonStates(TForm* Form, TImageList* Glyphs) {
    struct TRow {
        TEditButtonStyleKx Style;
        const char16_t* Name;
    };
    const TRow Rows[] = {{ebsDropDownKx, u"drop-down"},
                         {ebsEllipsisKx, u"ellipsis"},
                         {ebsGlyphKx, u"glyph"},
                         {ebsUpDownKx, u"up-down"},
                         {ebsPlusKx, u"plus"},
                         {ebsMinusKx, u"minus"},
                         {ebsAltDropDownKx, u"alt drop"},
                         {ebsAltUpDownKx, u"alt up-down"}};
    for (int Flat = 0; Flat < 2; ++Flat) {
        const int Left = 90 + Flat * 300;
        PageLabel(Form, Left, 6, Flat ? u"flat" : u"3-D");
        for (int S = 0; S < StateCount; ++S) {
            PageLabel(Form, Left + S * 56, 22, StateNames[S]);
        }
    }
    // One pressed button for each of the 8 styles in each of the 2 looks. A ninth style needs this
    // size and the row loop's limit raised too.
    TEditButtonControlKx* Pressed[2 * 8] = {};
    int PressedCount = 0;
    for (int R = 0; R < 8; ++R) {
        const int Y = 40 + R * 28;
        PageLabel(Form, 8, Y + 4, Rows[R].Name);
        for (int Flat = 0; Flat < 2; ++Flat) {
            for (int S = 0; S < StateCount; ++S) {
                TEditButtonControlKx* Button =
                    PutButton(Form, 90 + Flat * 300 + S * 56, Y, Rows[R].Style, Flat == 1, Glyphs);
                // Pressing waits until the form is shown and its messages are handled; the other
                // states are set at once.
                if (S == ssPressed) {
                    Pressed[PressedCount++] = Button;
                    continue;
                }
                PutIntoState(Button, static_cast<TShownState>(S));
            }
        }
    }
    Form->Show();
    Application()->ProcessMessages();
    for (int I = 0; I < PressedCount; ++I) {
        PutIntoState(Pressed[I], ssPressed);
    }
}

void SearchPanelButtons(TForm* Form, TImageList* Search) {
    // Repeats the grid's start, row count and pitch and adds a gap: 40 + 224 + 10 = 274, while the
    // last grid box ends at 257.
    const int Top = 40 + 8 * 28 + 10;
    PageLabel(Form, 8, Top + 6, u"search panel");
    TPanel* Panel = New<TPanel>(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(90, Top, 380, 30);
    Panel->SetBevelOuter(bvNone);
    TEdit* Edit = New<TEdit>(Form);
    Edit->SetParent(Panel);
    Edit->SetBounds(4, 4, 140, 21);
    Edit->SetText(u"СМС");
    // Stops at disabled, because Search holds no picture for the held-down state.
    for (int S = 0; S < 4; ++S) {
        TCustomSpeedButtonKx* Button = New<TCustomSpeedButtonKx>(Form);
        Button->SetParent(Panel);
        Button->SetBounds(160 + S * 50, 3, 24, 24);
        Button->SetFlat(true);
        TButtonImagesKx* Images = Button->ButtonImages();
        Images->SetNormalImages(Search);
        Images->SetNormalIndex(0);
        Images->SetHotIndex(1);
        Images->SetPressedIndex(2);
        Images->SetDisabledIndex(3);
        Button->SetHint(StateNames[S]);
        if (S == ssHot) {
            Button->Perform(CM_MOUSEENTER, 0, 0);
        } else if (S == ssPressed) {
            Button->Perform(CM_MOUSEENTER, 0, 0);
            Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
        } else if (S == ssDisabled) {
            Button->SetEnabled(false);
        }
        // The label sits on the form but the button on the panel, so the panel's left edge of 90
        // is added: the hot label stands at X = 300.
        PageLabel(Form, 90 + 160 + S * 50, Top + 32, StateNames[S]);
    }
}

} // namespace

void EditButtonPages(const String& Folder, const char* Look) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"Edit buttons");
    Form->SetFormBorderStyle(bsSingle);
    // Tall enough for the state labels under the search panel, below its buttons.
    Form->SetBounds(40, 40, 700, 370);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    Form->SetColor(clBtnFace);
    TImageList* Glyphs = MakeGlyphImages(Form);
    TImageList* Search = MakeSearchImages(Form);
    SearchPanelButtons(Form, Search);
    EditButtonStates(Form, Glyphs);
    Form->Repaint();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), (std::string("editbuttons-") + Look + ".png").c_str());
    SaveWindowZoomed(Form->Handle(), TRect{0, 0, 400, 300}, Folder + u"/editbuttons-" + Utf8ToUtf16(Look) + u"-x3.png");
    SaveWindowZoomed(Form->Handle(), TRect{0, 290, 400, 370},
                     Folder + u"/editbuttons-" + Utf8ToUtf16(Look) + u"-search-x3.png");
    // The presses had no matching button-up, so the mouse capture is dropped by hand before the
    // form and its buttons go; otherwise it could still point to a freed control.
    SetCaptureControl(nullptr);
    Form->Free();
}

} // namespace kx
