// AppPictures.cpp: simple flat drawings with the canvas; nothing here depends on fonts except the
// logo's and the hint picture's letters.
#include "app/AppPictures.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kx {
namespace {

// Paints small pictures onto new in-memory bitmaps and hands each to the caller. The opaque ones
// start from NewBitmap's filled background, while the window icon sets up its own bitmap to keep
// the transparency. Brush, pen and font settings stay on the canvas between calls, so a shape
// takes whatever the previous step left unless it sets its own, and the order of the steps
// matters.
constexpr TColor GlyphBack = clFuchsia;

TBitmap* NewBitmap(int Width, int Height, TColor Back) {
    TBitmap* Bitmap = New<TBitmap>();
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Width, Height);
    TCanvas* C = Bitmap->Canvas();
    C->Brush()->SetColor(Back);
    C->FillRect(Rect(0, 0, Width, Height));
    return Bitmap;
}

// The right and bottom edges lie outside the shape: Rect(6, 2, 11, 15) covers columns 6 to 10 and
// rows 2 to 14, outline included.
void Box(TCanvas* C, const TRect& R, TColor Fill, TColor Line) {
    C->Brush()->SetColor(Fill);
    C->Pen()->SetColor(Line);
    C->Pen()->SetWidth(1);
    C->Rectangle(R);
}

void DrawAdd(TCanvas* C) {
    Box(C, Rect(6, 2, 11, 15), RGB(60, 170, 60), RGB(20, 100, 20));
    Box(C, Rect(2, 6, 15, 11), RGB(60, 170, 60), RGB(20, 100, 20));
    C->Brush()->SetColor(RGB(60, 170, 60));
    C->FillRect(Rect(7, 7, 10, 10));
}

void DrawDelete(TCanvas* C) {
    C->Pen()->SetColor(RGB(200, 30, 30));
    C->Pen()->SetWidth(3);
    C->MoveTo(4, 3);
    C->LineTo(13, 12);
    C->MoveTo(13, 3);
    C->LineTo(4, 12);
}

void DrawOpen(TCanvas* C) {
    Box(C, Rect(1, 4, 14, 14), RGB(240, 200, 80), RGB(150, 110, 20));
    // The tab's bottom line falls on row 4, which is also the body's top line, so the two shapes
    // share one outline.
    Box(C, Rect(1, 2, 7, 5), RGB(240, 200, 80), RGB(150, 110, 20));
    C->Brush()->SetColor(RGB(255, 230, 140));
    C->FillRect(Rect(2, 7, 13, 13));
}

void DrawSave(TCanvas* C) {
    Box(C, Rect(1, 1, 15, 15), RGB(50, 90, 170), RGB(20, 40, 100));
    Box(C, Rect(4, 2, 12, 7), clWhite, RGB(20, 40, 100));
    C->Brush()->SetColor(RGB(200, 200, 200));
    C->FillRect(Rect(5, 10, 11, 14));
}

void DrawAbout(TCanvas* C) {
    C->Brush()->SetColor(RGB(40, 110, 200));
    C->Pen()->SetColor(RGB(20, 60, 130));
    C->Ellipse(1, 1, 15, 15);
    C->Brush()->SetColor(clWhite);
    // FillRect uses the brush alone, so the dot and the stem get no outline from the dark pen.
    C->FillRect(Rect(7, 4, 9, 6));
    C->FillRect(Rect(7, 7, 9, 12));
}

// A letter centred in R, in the given colour and pixel height.
void Letter(TCanvas* C, const TRect& R, const String& Text, TColor Color, int Height) {
    // A clear brush keeps the text from painting a background block over the shape beneath.
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetName(u"Tahoma");
    // A negative height asks for the height of the characters, not of the whole line cell.
    C->Font()->SetHeight(-Height);
    C->Font()->SetStyle(TFontStyles{fsBold});
    C->Font()->SetColor(Color);
    const int W = C->TextWidth(Text);
    const int H = C->TextHeight(Text);
    // Half the spare space goes on each side: text 17 wide in Rect(1, 2, 38, 38) starts at 1 + (37
    // - 17) / 2 = 11.
    C->TextOut(R.Left + (R.Width() - W) / 2, R.Top + (R.Height() - H) / 2, Text);
    C->Brush()->SetStyle(bsSolid);
}

} // namespace

TBitmap* MakeAppGlyph(TAppGlyph Kind) {
    TBitmap* Bitmap = NewBitmap(AppGlyphSize, AppGlyphSize, GlyphBack);
    TCanvas* C = Bitmap->Canvas();
    // There is no default case, so a kind added without one here yields a plain background square.
    switch (Kind) {
    case TAppGlyph::Add:
        DrawAdd(C);
        break;
    case TAppGlyph::Delete:
        DrawDelete(C);
        break;
    case TAppGlyph::Open:
        DrawOpen(C);
        break;
    case TAppGlyph::Save:
        DrawSave(C);
        break;
    case TAppGlyph::About:
        DrawAbout(C);
        break;
    }
    // Set after the drawing, so the corner holds the background colour whatever a glyph painted
    // there.
    C->SetPixel(0, AppGlyphSize - 1, GlyphBack);
    return Bitmap;
}

TBitmap* MakeLogoPicture() {
    TBitmap* Bitmap = NewBitmap(39, 40, clBtnFace);
    TCanvas* C = Bitmap->Canvas();
    C->Brush()->SetColor(RGB(30, 80, 160));
    C->Pen()->SetColor(RGB(15, 40, 90));
    C->RoundRect(1, 2, 38, 38, 10, 10);
    Letter(C, Rect(1, 2, 38, 38), u"L", clWhite, 26);
    return Bitmap;
}

TBitmap* MakeWindowIcon() {
    TBitmap* Bitmap = New<TBitmap>();
    Bitmap->SetPixelFormat(pf32bit); // starts fully transparent
    Bitmap->SetSize(32, 32);
    TCanvas* C = Bitmap->Canvas();
    C->Brush()->SetColor(RGB(30, 80, 160));
    C->Pen()->SetColor(RGB(15, 40, 90));
    // The tail comes first because the bubble, which reaches down to row 23, must cover its top
    // edge at row 22.
    C->Polygon({{7, 22}, {7, 30}, {16, 22}});
    C->RoundRect(1, 3, 31, 24, 10, 10);
    C->FillRect(Rect(8, 21, 15, 24)); // the tail joins the bubble without a seam
    C->Brush()->SetColor(clWhite);
    C->Pen()->SetColor(clWhite);
    // Dots 5 wide at a step of 7 leave gaps of 2.
    for (const int X : {7, 14, 21}) {
        C->Ellipse(X, 11, X + 5, 16);
    }
    return Bitmap;
}

TBitmap* MakeHintPicture() {
    TBitmap* Bitmap = NewBitmap(32, 32, clBtnFace);
    TCanvas* C = Bitmap->Canvas();
    C->Brush()->SetColor(RGB(255, 240, 150));
    C->Pen()->SetColor(RGB(170, 130, 20));
    C->Ellipse(2, 2, 30, 30);
    Letter(C, Rect(2, 2, 30, 30), u"#v", RGB(120, 60, 0), 12);
    return Bitmap;
}

// Image N, counted from 0, owns columns 13 * N to 13 * N + 12, and each shape's coordinates
// include that offset: the parameter's cell starts at 39, so its column 3 is 42.
TBitmap* MakeSmallImageStrip() {
    TBitmap* Bitmap = NewBitmap(4 * 13, 13, GlyphBack);
    TCanvas* C = Bitmap->Canvas();
    Box(C, Rect(1, 2, 12, 11), RGB(120, 160, 220), RGB(40, 70, 130));  // component
    Box(C, Rect(14, 1, 25, 12), RGB(150, 210, 150), RGB(40, 110, 40)); // image
    C->Brush()->SetColor(RGB(230, 180, 60));
    C->Pen()->SetColor(RGB(140, 100, 20));
    C->Ellipse(28, 2, 37, 11); // primitive
    C->Pen()->SetColor(RGB(140, 40, 140));
    C->Pen()->SetWidth(2);
    C->MoveTo(42, 3); // parameter: a bracket pair
    C->LineTo(40, 6);
    C->LineTo(42, 10);
    C->MoveTo(49, 3);
    C->LineTo(51, 6);
    C->LineTo(49, 10);
    C->SetPixel(0, 12, GlyphBack);
    return Bitmap;
}

} // namespace kx
