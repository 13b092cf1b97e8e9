// SearchHighlightKx.cpp: see the header.
#include "gridbase/SearchHighlightKx.h"

#include "gridbase/KxLibVCL.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"

#include <algorithm>

namespace kx {

namespace {

TTextPosFuncKx& HookSlot() {
    static TTextPosFuncKx Hook = &FindTextPos;
    return Hook;
}

struct TTextLineKx {
    int First = 0;
    int Length = 0;
    int Width = 0;
};

struct THighlightSegmentKx {
    int X = 0;
    int Y = 0;
    int Pos = 0;
    int LineWidth = 0;
    int AlignOffset = 0;
};

int SumWidths(const std::vector<int>& Widths, int From, int To) {
    From = std::clamp(From, 0, static_cast<int>(Widths.size()));
    To = std::clamp(To, From, static_cast<int>(Widths.size()));
    int Sum = 0;
    for (int I = From; I < To; ++I) {
        Sum += Widths[I];
    }
    return Sum;
}

// The wrapped line starting at First: its length, the breaking space included, and its width
// without that space, which the cell painter leaves out when it aligns the line.
TTextLineKx BreakLine(const String& Text, const std::vector<int>& Widths, int First, int Available) {
    const int N = static_cast<int>(Text.size());
    int Sum = 0;
    int Space = -1;
    int SpaceWidth = 0;
    for (int I = First; I < N; ++I) {
        const Char Ch = Text[I];
        if (Ch == u'\r' || Ch == u'\n') {
            const int Last = Ch == u'\r' && I + 1 < N && Text[I + 1] == u'\n' ? I + 1 : I;
            return {First, Last - First + 1, Sum};
        }
        if (Ch == u' ') {
            Space = I;
            SpaceWidth = Sum;
        }
        Sum += Widths[I];
        if (Sum > Available && Space >= 0) {
            return TTextLineKx{First, Space - First + 1, SpaceWidth};
        }
    }
    return {First, N - First, Sum};
}

// Without WordWrap the cell painter writes the whole text on one line, aligned by its full width;
// the hits past the cell's edges are found hidden when they are placed.
std::vector<TTextLineKx> LayOutLines(const String& Text, const std::vector<int>& Widths, int Available, bool WordWrap) {
    const int N = static_cast<int>(Text.size());
    if (!WordWrap) {
        return {TTextLineKx{0, N, SumWidths(Widths, 0, N)}};
    }
    std::vector<TTextLineKx> Lines;
    int First = 0;
    do {
        Lines.push_back(BreakLine(Text, Widths, First, Available));
        First = Lines.back().First + Lines.back().Length;
    } while (First < N);
    return Lines;
}

// Per-character widths from the cumulative extents of the whole text, so kerning and clusters
// count as the text painter drew them.
std::vector<int> CharWidths(TCanvas& Canvas, const String& Text) {
    std::vector<int> Dx;
    TSize Size;
    GetTextExtentExPoint(&Canvas, Text, -1, 0, nullptr, &Dx, Size);
    Dx.resize(Text.size(), Dx.empty() ? 0 : Dx.back());
    std::vector<int> Widths(Text.size());
    for (std::size_t I = 0; I < Dx.size(); ++I) {
        Widths[I] = Dx[I] - (I ? Dx[I - 1] : 0);
    }
    return Widths;
}

// Right alignment: a single line goes out at right - width - margin - 1, a wrapped text through the
// formatted drawing, which ends its lines at right - margin.
int AlignOffset(TAlignment Alignment, int CellWidth, int LineWidth, int Margin, bool WordWrap) {
    if (Alignment == taRightJustify) {
        return CellWidth - LineWidth - Margin - (WordWrap ? 0 : 1);
    }
    if (Alignment == taCenter) {
        return (CellWidth - LineWidth) / 2;
    }
    return Margin;
}

} // namespace

TTextPosFuncKx CaseInsensitiveTextPosHook() {
    return HookSlot();
}

void SetCaseInsensitiveTextPosHook(TTextPosFuncKx Hook) {
    HookSlot() = Hook ? Hook : &FindTextPos;
}

bool FindAllTextPositions(const String& Text, const String& SubText, std::vector<int>& Positions, bool BeginsWith,
                          bool WholeWord, bool CaseInsensitive) {
    Positions.clear();
    // An empty search text would match everywhere without advancing.
    if (SubText.empty()) {
        return false;
    }
    const String T = CaseInsensitive ? UpperCaseLocale(Text) : Text;
    const String S = CaseInsensitive ? UpperCaseLocale(SubText) : SubText;
    int From = 1;
    for (;;) {
        const int Hit =
            CaseInsensitive ? HookSlot()(S, T, true, From, WholeWord) : FindTextPos(S, T, false, From, WholeWord);
        if (Hit <= 0) {
            break;
        }
        Positions.push_back(Hit - 1);
        if (BeginsWith) {
            return Hit == 1;
        }
        From = Hit + 1;
    }
    return !Positions.empty();
}

void HighlightTextMatches(TCanvas& Canvas, const TRect& ARect, int Margin, int TopOffset, const String& Text,
                          TAlignment Alignment, bool VCenter, bool WordWrap, const String& SearchText,
                          bool CaseInsensitive, bool WholeWord, bool BeginsWith, TColor HighlightColor,
                          int& HiddenCount) {
    HiddenCount = 0;
    std::vector<int> Hits;
    if (!FindAllTextPositions(Text, SearchText, Hits, BeginsWith, WholeWord, CaseInsensitive)) {
        return;
    }
    const bool RightToLeft = TextStartsRightToLeft(Text);
    const int CellWidth = ARect.Right - ARect.Left;
    int VertOffset = TopOffset;
    if (VCenter) {
        // Measured as the cell painter wrapped it: a single-line text wider than the cell must not
        // count as several lines, or the hits land above the text.
        TRect Measure{0, 0, CellWidth, 0};
        const unsigned Wrapping = WordWrap ? DT_WORDBREAK : DT_SINGLELINE;
        const int TextHeight = DrawText(&Canvas, Text, Measure, DT_CALCRECT | DT_NOPREFIX | Wrapping);
        VertOffset = (ARect.Bottom - ARect.Top) / 2 - TextHeight / 2;
    }
    const std::vector<int> Widths = CharWidths(Canvas, Text);
    const int LineHeight = Canvas.TextHeight(u"Wg");
    const std::vector<TTextLineKx> Lines = LayOutLines(Text, Widths, CellWidth - 2 * Margin, WordWrap);

    std::vector<THighlightSegmentKx> Segments;
    for (const int Hit : Hits) {
        bool OnLine = false;
        for (std::size_t L = 0; L < Lines.size(); ++L) {
            const TTextLineKx& Line = Lines[L];
            if (Hit < Line.First || Hit >= Line.First + Line.Length) {
                continue;
            }
            OnLine = true;
            Segments.push_back({SumWidths(Widths, Line.First, Hit), static_cast<int>(L) * LineHeight, Hit, Line.Width,
                                AlignOffset(Alignment, CellWidth, Line.Width, Margin, WordWrap)});
        }
        HiddenCount += OnLine ? 0 : 1;
    }

    const TColor SavedBrush = Canvas.Brush()->Color();
    const TBrushStyle SavedStyle = Canvas.Brush()->Style();
    const TColor SavedFont = Canvas.Font()->Color();
    Canvas.Brush()->SetColor(HighlightColor);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Font()->SetColor(clWindowText);
    const int HitLength = static_cast<int>(SearchText.size());
    for (const THighlightSegmentKx& S : Segments) {
        const int HitWidth = SumWidths(Widths, S.Pos, S.Pos + HitLength);
        TRect R;
        R.Left = S.X + ARect.Left + S.AlignOffset;
        R.Top = S.Y + ARect.Top + VertOffset;
        R.Right = R.Left + HitWidth;
        R.Bottom = R.Top + LineHeight;
        if (RightToLeft) {
            R.Right = S.AlignOffset + ARect.Left + S.LineWidth - S.X;
            R.Left = R.Right - HitWidth;
        }
        // A hit the cell cannot show is counted, not painted outside the cell.
        TRect Visible;
        if (!IntersectRect(Visible, R, ARect)) {
            ++HiddenCount;
            continue;
        }
        Canvas.TextRect(Visible, R.Left, R.Top, Text.substr(S.Pos, HitLength));
    }
    Canvas.Brush()->SetColor(SavedBrush);
    Canvas.Brush()->SetStyle(SavedStyle);
    Canvas.Font()->SetColor(SavedFont);
}

} // namespace kx
