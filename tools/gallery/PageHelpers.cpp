// PageHelpers.cpp: see the header.
#include "PageHelpers.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/PngImage.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

#include <cstdint>

namespace kx {

// Holds the steps shared by the pages: making a form with a fixed place and font, labelling it,
// naming the output and turning pixels into a PNG. The form has no owner, so the page that asks
// for it must free it, and its labels go with it.
TForm* NewPageForm(const String& Caption, int Width, int Height) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(Caption);
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, Width, Height);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    Form->SetColor(clBtnFace);
    return Form;
}

void PageLabel(TForm* Form, int X, int Y, const String& Text) {
    TLabel* L = New<TLabel>(Form);
    L->SetParent(Form);
    L->SetLeft(X);
    L->SetTop(Y);
    L->SetCaption(Text);
}

std::string PageFileName(const char* Base, const char* Look) {
    return std::string(Base) + "-" + Look + ".png";
}

// Bmp stays the caller's; just the PNG object made here is freed.
void SavePng(TBitmap* Bmp, const String& Path) {
    TPngImage* Png = New<TPngImage>();
    Png->Assign(Bmp);
    Png->SaveToFile(Path);
    Png->Free();
}

TBitmap* NewImageBitmap(const TWindowImage& Image) {
    TBitmap* Bmp = New<TBitmap>();
    Bmp->SetPixelFormat(pf24bit);
    Bmp->SetSize(Image.Width, Image.Height);
    for (int Y = 0; Y < Image.Height; ++Y) {
        std::uint32_t* Row = Bmp->ScanLine(Y);
        for (int X = 0; X < Image.Width; ++X) {
            // The high byte is set so that each copied pixel is opaque.
            Row[X] = Image.Pixels[Y * Image.Width + X] | 0xFF000000u;
        }
    }
    return Bmp;
}

} // namespace kx
