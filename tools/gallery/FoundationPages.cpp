// FoundationPages.cpp: see the header. Every sample is painted by the foundation's routines onto
// one bitmap, labelled, so that a look at the PNG shows each kind in each state.
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "gridbase/ControlPaintKx.h"
#include "gridbase/PicturesKx.h"
#include "gridbase/SearchHighlightKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <cstdio>
#include <string>

namespace kx {

namespace {

// Paints samples of the drawing routines straight onto one off-screen bitmap and saves it whole
// and in three enlarged parts; only the hint needs a real window. FoundationPages creates the
// sheet and passes it to one function for each group of samples, and these share its canvas, so
// font, brush and pen settings carry over from one to the next. Each group has its own fixed area
// of the 760 x 600 bitmap, and the enlarged parts are cut by the same coordinates.
// TFoundationSheet owns the bitmap, and Save must come after the groups are drawn.
class TFoundationSheet {
public:
    TFoundationSheet() : FBmp(New<TBitmap>()) {
        FBmp->SetPixelFormat(pf24bit);
        FBmp->SetSize(760, 600);
        FC = FBmp->Canvas();
        // The colour is asked of the style in force, so the same code gives a classic or a themed
        // background.
        FC->Brush()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
        FC->FillRect(TRect{0, 0, 760, 600});
        FC->Font()->SetName(u"Tahoma");
        FC->Font()->SetHeight(-11);
    }
    ~TFoundationSheet() { FBmp->Free(); }
    // The destructor frees FBmp, so a copied sheet would free the same bitmap twice.
    TFoundationSheet(const TFoundationSheet&) = delete;
    TFoundationSheet& operator=(const TFoundationSheet&) = delete;

    TCanvas& Canvas() { return *FC; }
    void Text(int X, int Y, const String& Text, bool Bold = false) {
        // A clear brush lets the text keep the background it is written on instead of filling a
        // box behind the letters.
        FC->Brush()->SetStyle(bsClear);
        FC->Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
        FC->Font()->SetStyle(Bold ? TFontStyles{TFontStyle::fsBold} : TFontStyles{});
        FC->TextOut(X, Y, Text);
        FC->Font()->SetStyle({});
        // The clear brush must not leak out, since the samples drawn next may fill with the
        // current brush.
        FC->Brush()->SetStyle(bsSolid);
    }
    void Window(const TRect& R) {
        FC->Brush()->SetStyle(bsSolid);
        FC->Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
        FC->FillRect(R);
    }
    void Save(const String& Path) { SavePng(FBmp, Path); }
    // Part of the sheet magnified three times, pixel for pixel, for looking at glyphs.
    void SaveZoomed(const TRect& Part, const String& Path) {
        TBitmap* Zoomed = New<TBitmap>();
        Zoomed->SetPixelFormat(pf24bit);
        Zoomed->SetSize(Part.Width() * 3, Part.Height() * 3);
        // This mode copies pixels without blending, so the enlargement shows hard 3 x 3 blocks. It
        // belongs to the target canvas and has to be set before StretchBlt.
        SetStretchBltMode(Zoomed->Canvas(), COLORONCOLOR);
        StretchBlt(Zoomed->Canvas(), 0, 0, Part.Width() * 3, Part.Height() * 3, FC, Part.Left, Part.Top, Part.Width(),
                   Part.Height(), SRCCOPY);
        SavePng(Zoomed, Path);
        Zoomed->Free();
    }

private:
    TBitmap* FBmp;
    // Canvas of FBmp, valid only as long as the bitmap and not freed separately.
    TCanvas* FC;
};

// Edit buttons: one row per kind, columns normal, active, pressed, disabled, in 3-D and flat, each
// beside the edge of an edit box (window colour) as the edit controls show them.
void EditButtons(TFoundationSheet& S) {
    S.Text(10, 8, u"Edit buttons", true);
    const char16_t* Columns[] = {u"normal", u"active", u"pressed", u"disabled"};
    for (int F = 0; F < 2; ++F) {
        S.Text(110 + F * 190, 24, F ? u"flat" : u"3-D");
        for (int I = 0; I < 4; ++I) {
            S.Text(110 + F * 190 + I * 45, 38, Columns[I]);
        }
    }
    struct TKind {
        TDrawButtonControlStyleKx Style;
        const char16_t* Name;
    };
    const TKind Kinds[] = {{bcsDropDownKx, u"drop-down"},   {bcsEllipsisKx, u"ellipsis"},
                           {bcsUpDownKx, u"up-down"},       {bcsPlusKx, u"plus"},
                           {bcsMinusKx, u"minus"},          {bcsAltDropDownKx, u"alt drop-down"},
                           {bcsAltUpDownKx, u"alt up-down"}};
    TCanvas& C = S.Canvas();
    for (int K = 0; K < 7; ++K) {
        const int Y = 56 + K * 26;
        S.Text(10, Y + 4, Kinds[K].Name);
        for (int F = 0; F < 2; ++F) {
            for (int I = 0; I < 4; ++I) {
                const int X = 110 + F * 190 + I * 45;
                S.Window(TRect{X, Y, X + 40, Y + 21});
                // Sits one pixel inside the right end of the 40 x 21 box and is 17 x 19. For the
                // flat pressed sample X is 110 + 190 + 90 = 390, so the button spans 412 to 429.
                const TRect Button{X + 22, Y + 1, X + 39, Y + 20};
                C.Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
                // The column number picks the state arguments: column 1 turns on active, column 2
                // passes 2 for the pressed part instead of 0, and column 3 turns off enabled.
                PaintButtonControl(C, Button, clNone, Kinds[K].Style, I == 2 ? 2 : 0, F == 1, I == 1, I != 3,
                                   cbUnchecked, true);
            }
        }
    }
}

void CheckBoxes(TFoundationSheet& S) {
    S.Text(500, 8, u"Check boxes", true);
    S.Text(560, 24, u"3-D");
    S.Text(640, 24, u"flat");
    const char16_t* States[] = {u"normal", u"hot", u"pressed", u"disabled"};
    const TCheckBoxState Checks[] = {cbUnchecked, cbChecked, cbGrayed};
    for (int I = 0; I < 4; ++I) {
        const int Y = 40 + I * 22;
        S.Text(500, Y + 2, States[I]);
        for (int F = 0; F < 2; ++F) {
            for (int K = 0; K < 3; ++K) {
                // Three check states stand side by side for each look: flat and grayed gives 560 +
                // 80 + 40 = 680, so the cell ends at 697, inside the enlarged part's limit of 720.
                const int X = 560 + F * 80 + K * 20;
                const TRect Cell{X, Y, X + 17, Y + 17};
                S.Window(Cell);
                PaintCheckBox(&S.Canvas(), Cell, Checks[K], I != 3, F == 1, I == 2, I == 1);
            }
        }
    }
}

void TreeElements(TFoundationSheet& S) {
    S.Text(10, 248, u"Tree elements 0-14", true);
    const char16_t* Styles[] = {u"default", u"classic", u"themed", u"explorer"};
    TCanvas& C = S.Canvas();
    for (int G = 0; G < 4; ++G) {
        const int Y = 266 + G * 40;
        S.Text(10, Y + 10, Styles[G]);
        S.Window(TRect{80, Y, 80 + 15 * 20, Y + 36});
        for (int E = 0; E < 15; ++E) {
            C.Pen()->SetColor(StyleServices()->GetSystemColor(clBtnShadow));
            // Draws the element twice in touching 18-pixel rows, so that one can see whether lines
            // running up and down join between neighbouring rows.
            for (int Row = 0; Row < 2; ++Row) {
                // G is cast to the glyph style, so the names in Styles must stand in the order of
                // that enum.
                PaintTreeElement(C, TRect{80 + E * 20, Y + Row * 18, 80 + E * 20 + 20, Y + Row * 18 + 18}, E,
                                 TTreeViewGlyphStyleKx(G), true, false, 1.0, 1.0, 0);
            }
        }
    }
}

void Gradients(TFoundationSheet& S) {
    S.Text(500, 140, u"Gradients", true);
    TCanvas& C = S.Canvas();
    FillGradientRect(C, TRect{500, 158, 560, 218}, clWhite, clBtnFace);
    FillGradientRect(C, TRect{570, 158, 630, 218}, static_cast<TColor>(0x6A240A), static_cast<TColor>(0xF0CAA6));
    // A strip one pixel wide, the narrowest case for the fill.
    FillGradientRect(C, TRect{640, 158, 641, 218}, clRed, clBlue);
    std::vector<TPoint> Lines;
    // Each pair of points is one horizontal line, shorter by 2 than the one above: the first runs
    // from 0 to 80, the twentieth from 0 to 42.
    for (int I = 0; I < 20; ++I) {
        Lines.push_back({0, I});
        Lines.push_back({80 - I * 2, I});
    }
    DrawGradientHorzLines(C, TPoint{650, 158}, Lines, cl3DDkShadow, MixColorsByPercent(cl3DDkShadow, clWhite, 70));
}

void TextSamples(TFoundationSheet& S) {
    S.Text(420, 236, u"Texts in cells", true);
    TCanvas& C = S.Canvas();
    // Cells and Samples go together by index; the fifth cell is 50 high instead of 20 to give the
    // wrapped text room.
    const TRect Cells[] = {
        {420, 254, 580, 274}, {420, 276, 580, 296}, {420, 298, 580, 318}, {420, 320, 580, 340}, {420, 342, 580, 392}};
    C.Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    const struct {
        const char16_t* Text;
        TAlignment A;
        bool Ellipsis, Wrap;
    } Samples[] = {
        {u"Left, centred vertically", taLeftJustify, false, false},
        {u"Правый край", taRightJustify, false, false},
        {u"Centre", taCenter, false, false},
        {u"A long text shortened with an ellipsis at its end", taLeftJustify, true, false},
        {u"Word-wrapped text: СМС-шлюз отправляет сообщение при событии на шине.", taLeftJustify, false, true}};
    for (int I = 0; I < 5; ++I) {
        C.Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
        WriteTextInRect(C, Cells[I], true, 2, 0, Samples[I].Text, Samples[I].A, tlCenter, Samples[I].Wrap,
                        Samples[I].Ellipsis, 0, 0, false, true);
    }
    int Hidden = 0;
    // The matches are placed from the text anew, so cell, margin, alignment and wrapping have to
    // repeat what WriteTextInRect was given, or the marks would miss the letters.
    HighlightTextMatches(C, Cells[4], 2, 0, Samples[4].Text, taLeftJustify, true, true, u"со", true, false, false,
                         static_cast<TColor>(0x80FFFF), Hidden);
    // This text was centred vertically in a cell 20 high, so the top offset is worked out to
    // match: a text height of 14 gives 3. The hit is the start of the word centred.
    HighlightTextMatches(C, Cells[0], 2, (20 - C.TextHeight(u"Wg")) / 2, Samples[0].Text, taLeftJustify, false, false,
                         u"centre", true, false, false, static_cast<TColor>(0x80FFFF), Hidden);
    const TRect Vertical{590, 254, 612, 392};
    S.Window(Vertical);
    WriteVerticalText(C, Vertical, false, 3, 4, u"Vertical title", taLeftJustify, tlBottom, false);
    S.Text(420, 396, u"search hits of \"centre\" and \"со\" on yellow");
}

void HintPage(const char* Look) {
    THintWindowKx* Hint = New<THintWindowKx>(nullptr);
    TFont* Font = New<TFont>();
    Font->SetName(u"Tahoma");
    Font->SetHeight(-11);
    Hint->SetColor(clInfoBk);
    const String Text = u"Hint of a data cell: the whole text of a cell too narrow for it, wrapped to the width.";
    TRect R = Hint->CalcHintRect(220, Text, Font);
    // Only the size of the calculated rectangle is kept and moved to (100, 100): one of 200 x 40
    // becomes 100, 100, 300, 140.
    R = {100, 100, 100 + R.Right - R.Left, 100 + R.Bottom - R.Top};
    Hint->ActivateHintData(R, Text, Font);
    Application()->ProcessMessages();
    SaveWindow(Hint->Handle(), (std::string("hint-") + Look + ".png").c_str());
    Font->Free();
    Hint->Free();
}

} // namespace

void FoundationPages(const String& Folder, const char* Look) {
    TFoundationSheet Sheet;
    EditButtons(Sheet);
    CheckBoxes(Sheet);
    TreeElements(Sheet);
    Gradients(Sheet);
    TextSamples(Sheet);
    Sheet.Save(Folder + u"/foundation-" + Utf8ToUtf16(Look) + u".png");
    // These rectangles follow the layout constants of the drawing functions. The edit buttons
    // reach from 110 to 475 across and from 56 to 233 down, so moving or adding samples means
    // adjusting the cut as well.
    Sheet.SaveZoomed(TRect{100, 50, 480, 240}, Folder + u"/foundation-" + Utf8ToUtf16(Look) + u"-buttons-x3.png");
    Sheet.SaveZoomed(TRect{500, 36, 720, 130}, Folder + u"/foundation-" + Utf8ToUtf16(Look) + u"-checks-x3.png");
    Sheet.SaveZoomed(TRect{80, 266, 380, 422}, Folder + u"/foundation-" + Utf8ToUtf16(Look) + u"-tree-x3.png");
    std::printf("wrote foundation-%s.png\n", Look);
    HintPage(Look);
}

} // namespace kx
