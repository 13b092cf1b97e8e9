// GridFramePages.cpp: see the header. Each grid shows its placeholder cells, its frame, its
// bars (scrolled a little, so the thumbs stand away from the ends) and its grips. The drag box and
// the move line are top-most windows of their own; the page lays them over the form's image the
// way the desktop would (the box half transparent, the line without its key colour).
#include "GridFramePages.h"

#include "FoundationPages.h"
#include "PageHelpers.h"

#include "gridbase/CustomGridKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

#include <string>

namespace kx {

namespace {

// Shows a window of eight grids, four per reading direction, scrolls them and writes one composed
// picture as a PNG. GridFramePage drives the work: PutGrid makes each labelled grid, Overlay mixes
// the pixels of a separate top-most window into the form's captured image, and SaveImage writes
// the result. The page pumps messages before it reads pixels, so pending painting gets done first.
// The drag box and the move line are shared objects, which the page hides at the end and does not
// free.
constexpr int GridW = 190;
constexpr int GridH = 130;

// The label takes the 14 pixels from Y and the grid starts 16 below Y, so one call fills Y to Y +
// 146. Both get Form as owner and go when it is freed.
TCustomGridKx* PutGrid(TForm* Form, int X, int Y, TSizeGripPosition Grip, bool Rtl, const char16_t* Caption) {
    auto* Label = New<TLabel>(Form);
    Label->SetBounds(X, Y, GridW, 14);
    Label->SetCaption(Caption);
    Label->SetParent(Form);
    auto* Grid = New<TCustomGridKx>(Form);
    Grid->SetRolColCount(50);
    Grid->SetRolRowCount(20);
    Grid->SetBounds(X, Y + 16, GridW, GridH);
    Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
    Grid->ChangeSizeGripPosition(Grip);
    Grid->SetSizeGripAlwaysShow(true);
    Grid->SetParent(Form);
    return Grid;
}

// Pixels 0xAARRGGBB; the window's own pixels over the form's at Origin (form coordinates).
void Overlay(TWindowImage& Target, const TWindowImage& Window, const TPoint& Origin, Byte Alpha, bool KeyWhite) {
    for (int Y = 0; Y < Window.Height; ++Y) {
        for (int X = 0; X < Window.Width; ++X) {
            const int TX = Origin.X + X;
            const int TY = Origin.Y + Y;
            // A window may hang over the form's edge. Its outside pixels are skipped, because the
            // index below would otherwise land in a neighbouring row or outside the buffer.
            if (TX < 0 || TY < 0 || TX >= Target.Width || TY >= Target.Height) {
                continue;
            }
            const Cardinal Src = Window.Pixels[Y * Window.Width + X];
            // The mask drops the alpha byte, so only the colour decides: 0x00FFFFFF and 0xFFFFFFFF
            // are both skipped, 0xFFFFFFFE is drawn.
            if (KeyWhite && (Src & 0xFFFFFFu) == 0xFFFFFFu) {
                continue;
            }
            Cardinal& Dst = Target.Pixels[TY * Target.Width + TX];
            Cardinal Mixed = 0xFF000000u;
            for (int Shift : {0, 8, 16}) {
                const Cardinal S = (Src >> Shift) & 0xFF;
                const Cardinal D = (Dst >> Shift) & 0xFF;
                // Each channel is weighted by Alpha out of 255: 200 over 100 at Alpha 128 gives
                // (25600 + 12700) / 255 = 150. Alpha 255 yields the source value exactly.
                Mixed |= ((S * Alpha + D * (255 - Alpha)) / 255) << Shift;
            }
            Dst = Mixed;
        }
    }
}

} // namespace

void SaveImage(const TWindowImage& Image, const std::string& Name) {
    TBitmap* Bmp = NewImageBitmap(Image);
    // SaveWindow writes a window; this image is composed, so it goes through a scratch form.
    TForm* Sheet = New<TForm>(nullptr);
    // Without a border the window is exactly as large as the image, so no frame gets into the
    // saved file.
    Sheet->SetFormBorderStyle(bsNone);
    Sheet->SetBounds(0, 0, Image.Width, Image.Height);
    Sheet->Show();
    // The form's own first painting must be over before the image is drawn, or it could wipe the
    // image out. For the same reason no messages are pumped between the drawing and SaveWindow.
    Application()->ProcessMessages();
    TCanvas* DC = GetDC(Sheet->Handle());
    DC->Draw(0, 0, Bmp);
    ReleaseDC(Sheet->Handle(), DC);
    SaveWindow(Sheet->Handle(), Name.c_str());
    Sheet->Free();
    Bmp->Free();
}

void GridFramePage(const char* Look) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"Grid frame");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 4 * (GridW + 12) + 16, 2 * (GridH + 26) + 110);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    const struct {
        TSizeGripPosition Grip;
        const char16_t* Name;
    } Corners[] = {{sgpBottomRight, u"bottom-right"},
                   {sgpBottomLeft, u"bottom-left"},
                   {sgpTopRight, u"top-right"},
                   {sgpTopLeft, u"top-left"}};
    TCustomGridKx* First = nullptr;
    for (int Row = 0; Row < 2; ++Row) {
        for (int I = 0; I < 4; ++I) {
            const String Caption = String(Corners[I].Name) + (Row == 0 ? u", left to right" : u", right to left");
            // A step of 202 by 156 puts the columns at 10, 212, 414 and 616 and the rows at 8 and
            // 164.
            TCustomGridKx* Grid = PutGrid(Form, 10 + I * (GridW + 12), 8 + Row * (GridH + 26), Corners[I].Grip,
                                          Row == 1, Caption.c_str());
            First = First ? First : Grid;
        }
    }
    auto* Note = New<TLabel>(Form);
    Note->SetBounds(10, 2 * (GridH + 26) + 12, 400, 14);
    Note->SetCaption(u"Drag box and move line (over the form):");
    Note->SetParent(Form);
    Form->Show();
    Application()->ProcessMessages();
    for (int I = 0; I < Form->ControlCount(); ++I) {
        // The form's controls include the labels as well, so the cast picks out the grids.
        if (auto* Grid = dynamic_cast<TCustomGridKx*>(Form->Controls(I))) {
            Grid->HandleScrollCommand(0, scLineDown, 0, 0);
            Grid->HandleScrollCommand(1, scLineDown, 0, 0);
        }
    }
    Application()->ProcessMessages();

    const int BaseY = 2 * (GridH + 26) + 34;
    TGridDragBoxKx* Box = SharedGridDragBox();
    Box->StartShow(Form, TPoint{20, BaseY}, 90, 20);
    TGridMoveLineKx* Vert = SharedGridMoveLine();
    Vert->StartShow(Form, TPoint{140, BaseY}, true, 40, nullptr);
    Application()->ProcessMessages();

    TWindowImage Page = GetWindowImage(Form->Handle());
    TRect FormRect;
    GetWindowRect(Form->Handle(), FormRect);
    auto Lay = [&](TWinControl* Win, Byte Alpha, bool KeyWhite) {
        TRect R;
        GetWindowRect(Win->Handle(), R);
        // Both rectangles are in screen coordinates; their difference is the place in the form's
        // image. A window at left 260 over a form at left 40 starts at column 220.
        Overlay(Page, GetWindowImage(Win->Handle()), TPoint{R.Left - FormRect.Left, R.Top - FormRect.Top}, Alpha,
                KeyWhite);
    };
    Lay(Box, Box->AlphaBlendValue(), false);
    Lay(Vert, 255, true);
    // The one shared line is shown a second time elsewhere, so its first appearance has to be laid
    // into Page before this call moves it.
    Vert->StartShow(Form, TPoint{180, BaseY + 20}, false, 60, nullptr);
    Application()->ProcessMessages();
    Lay(Vert, 255, true);
    Box->Hide();
    Vert->Hide();
    SaveImage(Page, std::string("gridframe-") + Look + ".png");
    Form->Free();
}

} // namespace kx
