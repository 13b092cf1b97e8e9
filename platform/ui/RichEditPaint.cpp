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
#include "platform/ui/EditCore.h"
#include "platform/ui/ExtDialogs.h"
#include "platform/ui/Messages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

namespace kx {

namespace {

constexpr int PixelsPerInch = 96;
constexpr int TabWidth = 48; // pixels between tab stops
// The classic rich edit keeps its text this far inside its formatting rectangle on either side,
// so text never touches the edge of a rectangle set flush with the client area.
constexpr int TextInset = 1;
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

// Text widths and line heights by format, measured once: a long document repeats its words.
struct TCustomRichEdit::TMeasures {
    // The format of an empty text, whose characters have no formats.
    static constexpr Word DefaultFormat = 0xFFFF;

    TMeasures(TCanvas& ACanvas, const std::vector<TRtfCharFormat>& AFormats, const TRtfCharFormat& ADefault)
        : Canvas(ACanvas), Formats(AFormats), Default(ADefault) {}
    int Width(Word Format, const String& Text) { return Measure(Format, Text, false); }
    int Height(Word Format) { return Measure(Format, String(), true); }

    TCanvas& Canvas;
    const std::vector<TRtfCharFormat>& Formats;
    const TRtfCharFormat& Default;
    std::unordered_map<String, int> Known; // the format, a kind mark and the text

private:
    int Measure(Word Format, const String& Text, bool IsHeight) {
        String Key(1, static_cast<Char>(Format));
        Key += IsHeight ? u'h' : u'w';
        Key += Text;
        const auto Found = Known.find(Key);
        if (Found != Known.end()) {
            return Found->second;
        }
        SelectFormat(Canvas, Format == DefaultFormat ? Default : Formats[Format]);
        const int Value = IsHeight ? Canvas.TextHeight(u"Ag") : Canvas.TextWidth(Text);
        Known.emplace(std::move(Key), Value);
        return Value;
    }
};

// The lines the window's edit works by, laid out in the formatting rectangle as far as asked.
struct TCustomRichEdit::TLayout : TEditLayout {
    explicit TLayout(TCustomRichEdit& AEdit)
        : Edit(AEdit), Measure(New<TCanvas>()), Measures(*Measure, AEdit.FFormats, AEdit.FDefault) {}

    bool Complete() const { return NextPara >= static_cast<int>(Edit.FParas.size()); }
    // Lays out until line Index is there or the text ends.
    void Reach(int Index) {
        Edit.EnsureLayout(-1, -1);
        while (static_cast<int>(Lines.size()) <= Index && !Complete()) {
            Edit.LayoutParagraph(Measures, Width, NextPara, NextPos, NextY, Lines);
            ++NextPara;
        }
    }
    int LineCount() override {
        Edit.EnsureLayout(INT_MAX, INT_MAX);
        return static_cast<int>(Lines.size());
    }
    TEditLine Line(int Index) override {
        Reach(Index + 1);
        Index = std::clamp(Index, 0, static_cast<int>(Lines.size()) - 1);
        const TLayoutLine& L = Lines[Index];
        const bool Wrapped = Index + 1 < static_cast<int>(Lines.size()) && Lines[Index + 1].Paragraph == L.Paragraph;
        if (Wrapped) {
            return {L.Start, Lines[Index + 1].Start - L.Start, 0};
        }
        const std::size_t Break = Edit.FShadow.find(u"\r\n", L.Start);
        const int End = Break == String::npos ? static_cast<int>(Edit.FShadow.size()) : static_cast<int>(Break);
        return {L.Start, End - L.Start, Break == String::npos ? 0 : 2};
    }
    int LineOfChar(int Pos) override {
        Edit.EnsureLayout(-1, Pos);
        const auto After =
            std::upper_bound(Lines.begin(), Lines.end(), Pos, [](int P, const TLayoutLine& L) { return P < L.Start; });
        return std::max(0, static_cast<int>(After - Lines.begin()) - 1);
    }
    int LineTop(int Index) override {
        Reach(Index);
        if (Lines.empty()) {
            return Area.Top;
        }
        return Area.Top + Lines[std::clamp(Index, 0, static_cast<int>(Lines.size()) - 1)].Y - Edit.FScrollY;
    }
    int ClampLine(int Index) override {
        Reach(Index);
        return std::clamp(Index, 0, std::max(0, static_cast<int>(Lines.size()) - 1));
    }
    int CharFromPoint(const TPoint& P) override;
    TPoint PointOfChar(int Pos) override;

    TCustomRichEdit& Edit;
    TOwnedPtr<TCanvas> Measure; // holds the fonts; measures without a surface
    TMeasures Measures;
    std::vector<TLayoutLine> Lines;
    TRect Area;       // the formatting rectangle they were laid out in
    int Width = -1;   // its width, when laid out
    int NextPara = 0; // the first paragraph not laid out, at text position NextPos and height NextY
    int NextPos = 0;
    int NextY = 0;
};

TCustomRichEdit::TCustomRichEdit() : FLayout(std::make_unique<TLayout>(*this)) {}
TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::EnsureLayout(int StopY, int StopPos) {
    TLayout& L = *FLayout;
    if (HandleAllocated()) {
        TRect Area;
        Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Area));
        L.Area =
            Rect(Area.Left + TextInset, Area.Top, std::max(Area.Left + TextInset, Area.Right - TextInset), Area.Bottom);
    }
    if (L.Area.Width() != L.Width) {
        L.Width = L.Area.Width();
        Reformat(0);
    }
    while (!L.Complete() && (L.NextY <= StopY || L.NextPos <= StopPos)) {
        LayoutParagraph(L.Measures, L.Width, L.NextPara, L.NextPos, L.NextY, L.Lines);
        ++L.NextPara;
    }
}

void TCustomRichEdit::Reformat(int FromPos) {
    TLayout& L = *FLayout;
    int Start = std::clamp(FromPos, 0, static_cast<int>(FShadow.size()));
    while (Start > 0 && FShadow[Start - 1] != u'\n') {
        --Start;
    }
    if (Start >= L.NextPos) {
        return; // not laid out yet
    }
    const int Paragraph = ParagraphOf(Start);
    const auto Cut = std::lower_bound(L.Lines.begin(), L.Lines.end(), Paragraph,
                                      [](const TLayoutLine& Line, int P) { return Line.Paragraph < P; });
    L.Lines.erase(Cut, L.Lines.end());
    L.NextPara = Paragraph;
    L.NextPos = Start;
    L.NextY = L.Lines.empty() ? 0 : L.Lines.back().Y + L.Lines.back().Height;
}

void TCustomRichEdit::AttachLayout() {
    EditCore()->SetLayout(FLayout.get());
}

void TCustomRichEdit::Remeasure() {
    FLayout->Measures.Known.clear();
    Reformat(0);
}

void TCustomRichEdit::LayoutParagraph(TMeasures& Measures, int Width, int P, int& Pos, int& Y,
                                      std::vector<TLayoutLine>& Lines) const {
    const int Size = static_cast<int>(FShadow.size());
    const TRtfParaFormat& Para = FParas[P];
    int End = Pos;
    while (End < Size && FShadow[End] != u'\r') {
        ++End;
    }
    const int Left = PointsToPixels(Para.LeftIndent);
    const int Right = Width - PointsToPixels(Para.RightIndent);
    auto FormatAt = [&](int Index) {
        return FChars.empty() ? TMeasures::DefaultFormat : FChars[std::clamp(Index, 0, Size - 1)];
    };
    const Word First = FormatAt(Pos);
    const int BulletWidth = Para.Bullet ? Measures.Width(First, String(1, Bullet) + u"  ") : 0;
    TLayoutLine Line{P, Pos, Y, Measures.Height(First), -1, 0, {}};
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
        int PieceWidth = Measures.Width(Format, FShadow.substr(I, J - I));
        if (FShadow[I] == u'\t') {
            PieceWidth = TabWidth - (X % TabWidth);
        }
        if (X + PieceWidth > Right && !Line.Pieces.empty()) {
            FinishLine();
        }
        Line.Height = std::max(Line.Height, Measures.Height(Format));
        Line.Pieces.push_back({I, J, Format, X, PieceWidth});
        X += PieceWidth;
        if (FShadow[I] == 0x000B) {
            FinishLine();
        }
        I = J;
    }
    if (Line.Height == 0) {
        Line.Height = Measures.Height(FormatAt(End > Pos ? End - 1 : Pos - 1));
    }
    FinishLine();
    Pos = End + 2;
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
        // only a paragraph's first line has a bullet, so the line starts the paragraph
        SelectFormat(Canvas, CharFormatAt(Line.Start));
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.TextOut(Origin.X + Line.BulletX, Bottom - Canvas.TextHeight(u"Ag"), String(1, Bullet));
    }
}

void TCustomRichEdit::PaintWindow(HDC DC) {
    TCanvas& Canvas = *DC;
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(Color());
    Canvas.FillRect(ClientRect());
    const int Caret = static_cast<int>(Perform(EM_GETCARETINDEX, 0, 0));
    EnsureLayout(FScrollY + FLayout->Area.Height(), Caret);
    const TRect Area = FLayout->Area;
    const std::vector<TLayoutLine>& Lines = FLayout->Lines;
    const TLayoutLine* CaretLine = Lines.empty() ? nullptr : &Lines[FLayout->LineOfChar(Caret)];
    if (CaretLine != nullptr) {
        FScrollY = std::min(FScrollY, CaretLine->Y);
        FScrollY = std::max(FScrollY, CaretLine->Y + CaretLine->Height - Area.Height());
        EnsureLayout(FScrollY + Area.Height(), Caret);
        CaretLine = &Lines[FLayout->LineOfChar(Caret)];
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
        const int X = FLayout->PointOfChar(Caret).X;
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
    TCustomMemo::DefaultHandler(Message);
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

int TCustomRichEdit::TLayout::CharFromPoint(const TPoint& P) {
    const int Y = P.Y - Area.Top + Edit.FScrollY;
    Edit.EnsureLayout(Y, -1);
    if (Lines.empty()) {
        return 0;
    }
    const int X = P.X - Area.Left;
    auto Line = std::find_if(Lines.begin(), Lines.end(), [Y](const TLayoutLine& L) { return Y < L.Y + L.Height; });
    if (Line == Lines.end()) {
        --Line;
    }
    if (Line->Pieces.empty()) {
        return Line->Start;
    }
    for (const TLayoutLine::TPiece& Piece : Line->Pieces) {
        if (X >= Piece.X + Piece.Width) {
            continue;
        }
        for (int I = Piece.Start; I < Piece.End; ++I) {
            const int Left = Piece.X + Measures.Width(Piece.Format, Edit.FShadow.substr(Piece.Start, I - Piece.Start));
            const int Right =
                Piece.X + Measures.Width(Piece.Format, Edit.FShadow.substr(Piece.Start, I + 1 - Piece.Start));
            if (X < (Left + Right) / 2) {
                return I;
            }
        }
        return Piece.End;
    }
    const TLayoutLine::TPiece& Last = Line->Pieces.back();
    const bool Wrapped = std::next(Line) != Lines.end() && std::next(Line)->Paragraph == Line->Paragraph;
    // a click past a wrapped line's end lands before its trailing blank, not on the next line
    return Wrapped && Last.End > Last.Start && Edit.FShadow[Last.End - 1] == u' ' ? Last.End - 1 : Last.End;
}

TPoint TCustomRichEdit::TLayout::PointOfChar(int Pos) {
    const int Index = LineOfChar(Pos);
    if (Lines.empty()) {
        return {Area.Left, Area.Top};
    }
    const TLayoutLine& Line = Lines[Index];
    int X = Line.EndX;
    for (const TLayoutLine::TPiece& Piece : Line.Pieces) {
        if (Pos >= Piece.Start && Pos < Piece.End) {
            X = Piece.X + (Pos == Piece.Start
                               ? 0
                               : Measures.Width(Piece.Format, Edit.FShadow.substr(Piece.Start, Pos - Piece.Start)));
            break;
        }
    }
    return {Area.Left + X, Area.Top + Line.Y - Edit.FScrollY};
}

String TCustomRichEdit::Print(const String& Title) {
    SyncWithWindow();
    String FileName = FPrintFileName.empty() ? Printer()->FileName() : FPrintFileName;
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
    TMeasures Measures(*Page->Canvas(), FFormats, FDefault);
    for (int P = 0, Pos = 0, Y = 0; P < static_cast<int>(FParas.size()); ++P) {
        LayoutParagraph(Measures, PageWidth - 2 * Margin, P, Pos, Y, Lines);
    }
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
    SubmitPrintJob(FileName, Title);
    return FileName;
}

} // namespace kx
