// GripMenuPages.cpp: see the header.
#include "GripMenuPages.h"

#include "FoundationPages.h"
#include "PageHelpers.h"
#include "gridbase/PopupMenusKx.h"
#include "gridbase/SizeGripKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kx {
namespace {

// The 26 x 26 pixels around each grip (in the form's image), enlarged Zoom times side by side.
void SaveGripCorners(HWND FormWnd, const std::vector<TSizeGripKx*>& Grips, const String& Path) {
    // Each grip gets a square of Cell x Cell source pixels, drawn as Cell * Zoom pixels on a side.
    constexpr int Cell = 26;
    constexpr int Zoom = 8;
    const TWindowImage Image = GetWindowImage(FormWnd);
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetPixelFormat(pf24bit);
    // The squares stand in one row, so four grips give a strip of 26 * 8 * 4 = 832 by 208 pixels.
    Bmp->SetSize(Cell * Zoom * static_cast<int>(Grips.size()), Cell * Zoom);
    TRect FormRect;
    GetWindowRect(FormWnd, FormRect);
    for (std::size_t I = 0; I < Grips.size(); ++I) {
        // The grip's centre goes through screen coordinates because the grip is a child of a
        // panel, while the image is indexed from the form window's top-left corner. Taking off the
        // window's origin and half a cell gives the top-left source pixel of the square, with the
        // grip in its middle.
        const TPoint Corner = Grips[I]->ClientToScreen({Grips[I]->Width() / 2, Grips[I]->Height() / 2});
        const int X0 = Corner.X - FormRect.Left - Cell / 2;
        const int Y0 = Corner.Y - FormRect.Top - Cell / 2;
        for (int Y = 0; Y < Cell * Zoom; ++Y) {
            std::uint32_t* Row = Bmp->ScanLine(Y);
            for (int X = 0; X < Cell * Zoom; ++X) {
                // The integer division repeats each source pixel over an 8 x 8 block: X from 0 to
                // 7 reads column X0, X from 8 to 15 reads X0 + 1.
                const int SX = X0 + X / Zoom;
                const int SY = Y0 + Y / Zoom;
                // A square may reach past the image's edge; those pixels come out black instead of
                // being read from outside Pixels.
                const bool Inside = SX >= 0 && SY >= 0 && SX < Image.Width && SY < Image.Height;
                Row[I * Cell * Zoom + X] = (Inside ? Image.Pixels[SY * Image.Width + SX] : 0u) | 0xFF000000u;
            }
        }
    }
    TOwnedPtr<TPngImage> Png(New<TPngImage>());
    Png->Assign(Bmp.get());
    Png->SaveToFile(Path);
}

// Puts a grip into each of four bordered panels, shows the form, and takes both pictures from the
// same live window. The form owns the panels and grips, so the pointers in Grips are borrowed and
// end with Form->Free().
void SizeGripPage(const String& Folder, const char* Look) {
    TForm* Form = NewPageForm(u"Size grips", 400, 280);
    const struct {
        TSizeGripPosition Position;
        const char16_t* Name;
    } Corners[] = {{sgpTopLeft, u"top left"},
                   {sgpTopRight, u"top right"},
                   {sgpBottomLeft, u"bottom left"},
                   {sgpBottomRight, u"bottom right"}};
    std::vector<TSizeGripKx*> Grips;
    for (int I = 0; I < 4; ++I) {
        auto* Host = New<TPanel>(Form);
        Host->SetParent(Form);
        // I % 2 picks the column and I / 2 the row: I = 3 gives 10 + 190 = 200 across and 10 + 120
        // = 130 down.
        Host->SetBounds(10 + (I % 2) * 190, 10 + (I / 2) * 120, 180, 110);
        Host->SetBevelOuter(bvNone);
        Host->SetBorderStyle(bsSingle);
        Host->SetColor(clWindow);
        Host->SetCaption(Corners[I].Name);
        auto* Grip = New<TSizeGripKx>(Form);
        Grip->SetParent(Host);
        Grip->SetPosition(Corners[I].Position);
        Grips.push_back(Grip);
    }
    Form->Show();
    // Pending messages, painting among them, are handled before the window is pictured.
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("sizegrip", Look).c_str());
    SaveGripCorners(Form->Handle(), Grips, Folder + u"/sizegrip-" + Utf8ToUtf16(Look) + u"-x8.png");
    Form->Free();
}

// The menu is shot after an option was ticked by mouse, while it stays open.
void KeepOpenMenuPage(const char* Look) {
    TForm* Form = NewPageForm(u"Menu", 300, 200);
    Form->Show();
    auto* Menu = New<TPopupMenuKx>(Form);
    // KeepOpen sets two things together: a click leaves the menu up, and the same click toggles
    // the tick.
    auto Add = [&](const char16_t* Caption, bool KeepOpen, bool Checked) {
        auto* Item = New<TMenuItemKx>(Menu);
        Item->SetCaption(Caption);
        Item->SetCloseMenuOnClick(!KeepOpen);
        Item->SetAutoCheck(KeepOpen);
        Item->SetChecked(Checked);
        Menu->Items()->Add(Item);
    };
    Add(u"Show &grid lines", true, true);
    Add(u"Show &footer", true, false);
    Add(u"Show &title", true, true);
    Add(u"-", false, false);
    Add(u"&Close", false, false);
    int Step = 0;
    // The handler has to be in place before Popup, because the menu is driven from inside that
    // call. Step counts the waits: the first clicks an item, the second takes the picture and
    // sends Escape.
    HeadlessBackend().OnWait = [&] {
        const HWND MenuWnd = GetTopLevelWindows().front();
        if (Step == 0) {
            // The second item: 3 pixels of frame, then rows of the menu font's height + 6.
            TCanvas Scratch;
            Scratch.SetFont(Screen()->HintFont());
            const int Row = Scratch.TextHeight(u"Wg") + 6;
            // Aims at the middle of the second row. With a row of 20 pixels, Y is 3 + 20 + 10 =
            // 33, inside the rows 23 to 42. That item starts unticked, so the click ticks it.
            HeadlessBackend().ClickWindow(MenuWnd, {40, 3 + Row + Row / 2});
        } else if (Step == 1) {
            SaveWindow(MenuWnd, PageFileName("keepopen-menu", Look).c_str());
            HeadlessBackend().KeyStroke(VK_ESCAPE);
        } else {
            // If the menu still waits after the first Escape, a further one is sent, so that Popup
            // can return.
            HeadlessBackend().KeyStroke(VK_ESCAPE);
        }
        ++Step;
    };
    Menu->Popup(Form->Left() + 60, Form->Top() + 40);
    // The handler refers to this function's locals by reference, so it is removed before they go
    // out of scope.
    HeadlessBackend().OnWait = nullptr;
    Form->Free();
}

} // namespace

void GripMenuPages(const String& Folder, const char* Look) {
    // The global pop-up list is created here, and later freed, just when none exists yet. A list
    // made by the caller stays in place.
    const bool OwnList = GlobalPopupListKx() == nullptr;
    if (OwnList) {
        CreateGlobalPopupListKx();
    }
    SizeGripPage(Folder, Look);
    KeepOpenMenuPage(Look);
    if (OwnList) {
        FreeGlobalPopupListKx();
    }
}

} // namespace kx
