// RichEditPaint.cpp: the rich edit's layout, painting and printing.
// Layout breaks each paragraph into pieces of one format at spaces, fills lines between the
// paragraph's indents and aligns them; a bullet hangs at the first line's indent and moves the
// text by a bullet width. Points are 96/72 pixels. Printing lays out the same lines at the page's
// width and paints them page by page into bitmaps placed on the pages of a Cairo PDF.
#include "platform/ui/RichEdit.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Messages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace kx {

namespace {

constexpr int PixelsPerInch = 96;
constexpr int TabWidth = 48; // pixels between tab stops
constexpr Char Bullet = 0x2022;

int PointsToPixels(int Points) {
    return Points * PixelsPerInch / 72;
}

void SelectFormat(TCanvas& Canvas, const TRtfCharFormat& Format) {
    TFont& Font = *Canvas.Font();
    Font.SetName(Format.Name);
    Font.SetSize(Format.Size);
    Font.SetStyle(Format.Style);
    Font.SetColor(Format.Color);
}

} // namespace

struct TCustomRichEdit::TLayoutLine {
    struct TPiece {
        int Start = 0;
        int End = 0;
        Word Format = 0;
        int X = 0;
        int Width = 0;
    };
    int Paragraph = 0;
    int Start = 0; // the text position the line starts at
    int Y = 0;
    int Height = 0;
    int BulletX = -1; // where the paragraph's bullet goes; -1 on lines without one
    int EndX = 0;     // where the line's text ends (starts, on an empty line)
    std::vector<TPiece> Pieces;
};

struct TCustomRichEdit::TLayout {
    std::vector<TLayoutLine> Lines;
    TRect Area; // the formatting rectangle they were painted in
};

TCustomRichEdit::TCustomRichEdit() : FLayout(std::make_unique<TLayout>()) {}
TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::Layout(TCanvas& Canvas, int Width, std::vector<TLayoutLine>& Lines, int StopY,
                             int StopPos) const {
    Lines.clear();
    int Y = 0;
    int Pos = 0;
    const int Size = static_cast<int>(FShadow.size());
    for (int P = 0; P < static_cast<int>(FParas.size()); ++P) {
        const TRtfParaFormat& Para = FParas[P];
        int End = Pos;
        while (End < Size && FShadow[End] != u'\r') {
            ++End;
        }
        const int Left = PointsToPixels(Para.LeftIndent);
        const int Right = Width - PointsToPixels(Para.RightIndent);
        SelectFormat(Canvas, CharFormatAt(Pos));
        const int BulletWidth = Para.Bullet ? Canvas.TextWidth(String(1, Bullet) + u"  ") : 0;
        TLayoutLine Line{P, Pos, Y, Canvas.TextHeight(u"Ag"), -1, 0, {}};
        int X = Left + PointsToPixels(Para.FirstIndent);
        if (Para.Bullet) {
            Line.BulletX = X;
            X += BulletWidth;
        }
        auto FinishLine = [&] {
            const int Used = Line.Pieces.empty() ? X : Line.Pieces.back().X + Line.Pieces.back().Width;
            const int Shift = Para.Alignment == taCenter         ? std::max(0, (Right - Used) / 2)
                              : Para.Alignment == taRightJustify ? std::max(0, Right - Used)
                                                                 : 0;
            for (TLayoutLine::TPiece& Piece : Line.Pieces) {
                Piece.X += Shift;
            }
            if (Line.BulletX >= 0) {
                Line.BulletX += Shift;
            }
            Line.EndX = Used + Shift;
            Lines.push_back(Line);
            Y += Line.Height;
            Line = TLayoutLine{P, Line.Pieces.empty() ? Line.Start : Line.Pieces.back().End, Y, 0, -1, 0, {}};
            X = Left + (Para.Bullet ? PointsToPixels(Para.FirstIndent) + BulletWidth : 0);
        };
        int I = Pos;
        while (I < End) {
            // a piece: one format, up to and with the next space, or one tab or line break
            const Word Format = FChars[I];
            int J = I;
            if (FShadow[J] == u'\t' || FShadow[J] == 0x000B) {
                ++J;
            } else {
                while (J < End && FChars[J] == Format && FShadow[J] != u' ' && FShadow[J] != u'\t' &&
                       FShadow[J] != 0x000B) {
                    ++J;
                }
                while (J < End && FChars[J] == Format && FShadow[J] == u' ') {
                    ++J;
                }
            }
            SelectFormat(Canvas, FFormats[Format]);
            int PieceWidth = Canvas.TextWidth(FShadow.substr(I, J - I));
            if (FShadow[I] == u'\t') {
                PieceWidth = TabWidth - (X % TabWidth);
            }
            if (X + PieceWidth > Right && !Line.Pieces.empty()) {
                FinishLine();
            }
            Line.Height = std::max(Line.Height, Canvas.TextHeight(u"Ag"));
            Line.Pieces.push_back({I, J, Format, X, PieceWidth});
            X += PieceWidth;
            if (FShadow[I] == 0x000B) {
                FinishLine();
            }
            I = J;
        }
        if (Line.Height == 0) {
            SelectFormat(Canvas, CharFormatAt(End > Pos ? End - 1 : Pos - 1));
            Line.Height = Canvas.TextHeight(u"Ag");
        }
        FinishLine();
        if (Y >= StopY && End >= StopPos) {
            return;
        }
        Pos = End + 2;
    }
}

void TCustomRichEdit::PaintLine(TCanvas& Canvas, const TLayoutLine& Line, const TPoint& Origin, int SelFrom,
                                int SelTo) const {
    const int Bottom = Origin.Y + Line.Y + Line.Height;
    for (const TLayoutLine::TPiece& Piece : Line.Pieces) {
        SelectFormat(Canvas, FFormats[Piece.Format]);
        const int Top = Bottom - Canvas.TextHeight(u"Ag");
        String Text = FShadow.substr(Piece.Start, Piece.End - Piece.Start);
        if (Text[0] == u'\t' || Text[0] == 0x000B) {
            Text.clear();
        }
        const bool Selected = Piece.Start < SelTo && Piece.End > SelFrom;
        Canvas.Brush()->SetStyle(bsClear);
        if (Selected) {
            const int From = std::max(Piece.Start, SelFrom) - Piece.Start;
            const int To = std::min(Piece.End, SelTo) - Piece.Start;
            const int X1 = Origin.X + Piece.X + Canvas.TextWidth(Text.substr(0, From));
            const int X2 = Text.empty() ? Origin.X + Piece.X + Piece.Width
                                        : Origin.X + Piece.X + Canvas.TextWidth(Text.substr(0, To));
            Canvas.Brush()->SetColor(clHighlight);
            Canvas.FillRect(Rect(X1, Origin.Y + Line.Y, X2, Bottom));
            Canvas.Brush()->SetStyle(bsClear);
        }
        Canvas.TextOut(Origin.X + Piece.X, Top, Text);
        if (Selected) {
            const int From = std::max(Piece.Start, SelFrom) - Piece.Start;
            const int To = std::min(Piece.End, SelTo) - Piece.Start;
            Canvas.Font()->SetColor(clHighlightText);
            Canvas.TextOut(Origin.X + Piece.X + Canvas.TextWidth(Text.substr(0, From)), Top,
                           Text.substr(From, To - From));
        }
    }
    if (Line.BulletX >= 0) {
        int Start = 0;
        for (int P = 0; P < Line.Paragraph; ++P) {
            Start = static_cast<int>(FShadow.find(u"\r\n", Start)) + 2;
        }
        SelectFormat(Canvas, CharFormatAt(Start));
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.TextOut(Origin.X + Line.BulletX, Bottom - Canvas.TextHeight(u"Ag"), String(1, Bullet));
    }
}

void TCustomRichEdit::PaintWindow(HDC DC) {
    TCanvas& Canvas = *DC;
    TRect Area;
    Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Area));
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(Color());
    Canvas.FillRect(ClientRect());
    std::vector<TLayoutLine>& Lines = FLayout->Lines;
    const int Caret = SelStart() + SelLength();
    Layout(Canvas, Area.Width(), Lines, FScrollY + Area.Height(), Caret);
    FLayout->Area = Area;
    const TLayoutLine* CaretLine = nullptr;
    for (const TLayoutLine& Line : Lines) {
        if (Line.Start <= Caret) {
            CaretLine = &Line;
        }
    }
    if (CaretLine != nullptr) {
        FScrollY = std::min(FScrollY, CaretLine->Y);
        FScrollY = std::max(FScrollY, CaretLine->Y + CaretLine->Height - Area.Height());
    }
    const bool ShowSelection = Focused() || !HideSelection();
    const int SelFrom = ShowSelection ? SelStart() : 0;
    const int SelTo = ShowSelection ? SelFrom + SelLength() : 0;
    const bool HadClip = Canvas.HasClipRegion();
    const TRegion OldClip = HadClip ? Canvas.ClipRegion() : TRegion();
    IntersectClipRect(DC, Area.Left, Area.Top, Area.Right, Area.Bottom);
    const TPoint Origin{Area.Left, Area.Top - FScrollY};
    for (const TLayoutLine& Line : Lines) {
        if (Line.Y + Line.Height <= FScrollY) {
            continue;
        }
        if (Line.Y >= FScrollY + Area.Height()) {
            break;
        }
        PaintLine(Canvas, Line, Origin, SelFrom, SelTo);
    }
    if (Focused() && SelLength() == 0 && CaretLine != nullptr) {
        int X = Origin.X + CaretLine->EndX;
        for (const TLayoutLine::TPiece& Piece : CaretLine->Pieces) {
            if (Caret >= Piece.Start && Caret < Piece.End) {
                SelectFormat(Canvas, FFormats[Piece.Format]);
                X = Origin.X + Piece.X + Canvas.TextWidth(FShadow.substr(Piece.Start, Caret - Piece.Start));
                break;
            }
        }
        Canvas.Pen()->SetColor(clWindowText);
        Canvas.MoveTo(X, Origin.Y + CaretLine->Y);
        Canvas.LineTo(X, Origin.Y + CaretLine->Y + CaretLine->Height);
    }
    Canvas.SelectClipRegion(HadClip ? &OldClip : nullptr);
}

void TCustomRichEdit::DefaultHandler(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        // a descendant that hands painting to the window's own procedure still gets the runs painted
        PaintFormatted(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 0;
        return;
    }
    if (Message.Msg != WM_LBUTTONDOWN && Message.Msg != WM_LBUTTONDBLCLK && Message.Msg != WM_MOUSEMOVE) {
        TCustomMemo::DefaultHandler(Message);
        return;
    }
    const int Index = CharFromPoint({LParamX(Message.LParam), LParamY(Message.LParam)});
    const LRESULT Mapped = Index < 0 ? -1 : Perform(EM_POSFROMCHAR, static_cast<WPARAM>(Index), 0);
    if (Mapped == -1) {
        TCustomMemo::DefaultHandler(Message);
        return;
    }
    TMessage Moved = Message;
    Moved.LParam = Mapped;
    TCustomMemo::DefaultHandler(Moved);
    Message.Result = Moved.Result;
}

void TCustomRichEdit::PaintFormatted(HDC DC) {
    if (DC != nullptr) {
        TCanvasLock Lock(*DC);
        PaintWindow(DC);
        return;
    }
    TPaintStruct Ps;
    HDC PaintDC = BeginPaint(Handle(), Ps);
    try {
        PaintWindow(PaintDC);
    } catch (...) {
        EndPaint(Handle(), Ps);
        throw;
    }
    EndPaint(Handle(), Ps);
}

int TCustomRichEdit::CharFromPoint(const TPoint& P) const {
    const std::vector<TLayoutLine>& Lines = FLayout->Lines;
    if (Lines.empty()) {
        return -1;
    }
    const int Y = P.Y - FLayout->Area.Top + FScrollY;
    const int X = P.X - FLayout->Area.Left;
    auto Line = std::find_if(Lines.begin(), Lines.end(), [Y](const TLayoutLine& L) { return Y < L.Y + L.Height; });
    if (Line == Lines.end()) {
        --Line;
    }
    if (Line->Pieces.empty()) {
        return Line->Start;
    }
    std::unique_ptr<TBitmap> Measure(new TBitmap());
    Measure->SetSize(1, 1);
    TCanvas& Canvas = *Measure->Canvas();
    for (const TLayoutLine::TPiece& Piece : Line->Pieces) {
        if (X >= Piece.X + Piece.Width) {
            continue;
        }
        SelectFormat(Canvas, FFormats[Piece.Format]);
        for (int I = Piece.Start; I < Piece.End; ++I) {
            const int Left = Piece.X + Canvas.TextWidth(FShadow.substr(Piece.Start, I - Piece.Start));
            const int Right = Piece.X + Canvas.TextWidth(FShadow.substr(Piece.Start, I + 1 - Piece.Start));
            if (X < (Left + Right) / 2) {
                return I;
            }
        }
        return Piece.End;
    }
    const TLayoutLine::TPiece& Last = Line->Pieces.back();
    const bool Wrapped = std::next(Line) != Lines.end() && std::next(Line)->Paragraph == Line->Paragraph;
    // a click past a wrapped line's end lands before its trailing blank, not on the next line
    return Wrapped && Last.End > Last.Start && FShadow[Last.End - 1] == u' ' ? Last.End - 1 : Last.End;
}

String TCustomRichEdit::Print(const String& Title) {
    SyncWithWindow();
    String FileName = FPrintFileName;
    if (FileName.empty()) {
        String Name = Title.empty() ? String(u"Document") : Title;
        std::replace_if(
            Name.begin(), Name.end(), [](Char Ch) { return Ch == u'/' || Ch < 0x20; }, u'_');
        const char* Temp = std::getenv("TMPDIR");
        FileName = Utf8ToUtf16(Temp != nullptr && *Temp != 0 ? Temp : "/tmp") + u"/" + Name + u".pdf";
    }
    constexpr int PageWidth = 794; // A4 at 96 pixels per inch
    constexpr int PageHeight = 1123;
    constexpr int Margin = 72;
    std::unique_ptr<TBitmap> Page(new TBitmap());
    Page->SetSize(PageWidth, PageHeight);
    std::vector<TLayoutLine> Lines;
    Layout(*Page->Canvas(), PageWidth - 2 * Margin, Lines);
    cairo_surface_t* Pdf = cairo_pdf_surface_create(Utf16ToUtf8(FileName).c_str(), PageWidth * 72.0 / PixelsPerInch,
                                                    PageHeight * 72.0 / PixelsPerInch);
    cairo_t* Cr = cairo_create(Pdf);
    cairo_scale(Cr, 72.0 / PixelsPerInch, 72.0 / PixelsPerInch);
    std::size_t Next = 0;
    do {
        TCanvas& Canvas = *Page->Canvas();
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(clWhite);
        Canvas.FillRect(Rect(0, 0, PageWidth, PageHeight));
        const int PageTop = Next < Lines.size() ? Lines[Next].Y : 0;
        while (Next < Lines.size() &&
               (Lines[Next].Y + Lines[Next].Height - PageTop <= PageHeight - 2 * Margin || Lines[Next].Y == PageTop)) {
            PaintLine(Canvas, Lines[Next], Point(Margin, Margin - PageTop), 0, 0);
            ++Next;
        }
        cairo_set_source_surface(Cr, Canvas.Surface(), 0, 0);
        cairo_paint(Cr);
        cairo_show_page(Cr);
    } while (Next < Lines.size());
    cairo_destroy(Cr);
    cairo_surface_finish(Pdf);
    const bool Failed = cairo_surface_status(Pdf) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(Pdf);
    if (Failed) {
        throw EFCreateError(u"Cannot create file \"" + FileName + u"\"");
    }
    return FileName;
}

} // namespace kx
