// EditCore.cpp: the native edit window (see the header for its message conventions).
#include "platform/ui/EditCore.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WinApi.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Region.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kx {

namespace {

// Handles the messages of an edit window: it holds the text, caret, selection and scroll position,
// breaks the text into visual lines, and paints them. WndProc binds to the first window it serves
// and passes what it does not handle itself to LineMessage, then StateMessage, then DefWindowProc.
// Editing goes through ReplaceSel, which saves undo, changes the text and calls Changed to lay
// out, scroll and notify the parent. Line geometry is computed lazily by Layout, so whatever
// alters text, font, width or password character has to invalidate it through Relayout or
// ResetRect. When an external layout is set, line and point queries go to it instead.
constexpr NativeUInt CaretTimerId = 0xED17;
constexpr UINT CaretBlinkMs = 530;
constexpr int WheelLines = 3;

// The line break units count as blank here, so word scans stop at a hard line's end as well as at
// spaces and tabs.
bool IsBlank(Char Ch) {
    return Ch == u' ' || Ch == u'\t' || Ch == u'\r' || Ch == u'\n';
}

bool KeyIsDown(Word Key) {
    // GetKeyState reports a pressed key in the sign bit, hence the test for a negative value.
    return GetKeyState(Key) < 0;
}

} // namespace

TEditCore::TEditCore() : FMeasure(New<TCanvas>()) {}

TEditCore::~TEditCore() {
    // WM_NCDESTROY sets FWnd back to 0, so this runs only when the object goes before its window;
    // the caret timer must not keep firing for it.
    if (FWnd != 0 && IsWindow(FWnd)) {
        KillTimer(FWnd, CaretTimerId);
    }
}

void TEditCore::SetFont(const TFont& Font) {
    FMeasure->SetFont(&Font);
    // The cached line breaks are keyed by text alone, so breaks measured with the old font would
    // be found again and reused if they stayed.
    FWraps.clear();
    Relayout();
}

void TEditCore::SetLayout(TEditLayout* Layout) {
    // A null layout returns the window to its own line breaking. Relayout then repaints in either
    // mode, but touches scroll position and scroll bars only when no external layout is set.
    FOwnLayout = Layout;
    Relayout();
}

void TEditCore::SetColor(TColor Value) {
    FColor = Value;
    if (FWnd != 0) {
        InvalidateRect(FWnd, nullptr, true);
    }
}

// --- state queries ---

Cardinal TEditCore::Style() const {
    // Before a window is bound there are no style bits, so tests such as the case conversion in
    // Filtered come out as unset.
    return FWnd != 0 ? static_cast<Cardinal>(GetWindowLong(FWnd, GWL_STYLE)) : 0;
}

TRect TEditCore::ClientArea() const {
    TRect R;
    if (FWnd != 0) {
        ::kx::GetClientRect(FWnd, R);
    }
    return R;
}

int TEditCore::VisibleLines() const {
    Layout();
    // Counts whole lines only: a rectangle 50 high with lines of 16 gives 3. The result is at
    // least 1, so paging and caret scrolling still work in a window lower than one line.
    return std::max(1, FRect.Height() / std::max(1, FLineHeight));
}

// --- text changes ---

// What the window accepts of inserted text: a single-line window stops at the first line break,
// and the case styles convert.
String TEditCore::Filtered(const String& Text, bool Typed) const {
    String S = Text;
    // Typed skips the cut at the first line break. SetText and the first binding in WndProc pass
    // true as well, so text set as a whole keeps its breaks even in a single-line window, while
    // pasted text is cut.
    if (!MultiLine() && !Typed) {
        const auto Stop = S.find_first_of(u"\r\n");
        if (Stop != String::npos) {
            S.resize(Stop);
        }
    }
    if (Style() & ES_UPPERCASE) {
        S = AnsiUpperCase(S);
    } else if (Style() & ES_LOWERCASE) {
        S = AnsiLowerCase(S);
    }
    return S;
}

// Replaces the selection within the text limit; false when nothing changed.
bool TEditCore::ReplaceSel(const String& Text, bool CanUndo, bool Typing) {
    String Ins = Filtered(Text, Typing);
    const int From = SelMin();
    const int To = SelMax();
    // The selection is about to go, so its length counts as free space: with a limit of 10, 9
    // units of text and 2 of them selected, Room is 10 - (9 - 2) = 3. Text already above the limit
    // makes Room negative, which the later max turns into 0.
    const int Room = FLimit - (static_cast<int>(FText.size()) - (To - From));
    if (static_cast<int>(Ins.size()) > std::max(0, Room)) {
        Ins.resize(std::max(0, Room));
        // Never keep half a line break or half a character.
        if ((Ins.size() >= 2 && Ins.back() == u'\r') || (!Ins.empty() && IsHighSurrogate(Ins.back()))) {
            Ins.pop_back();
        }
        Notify(EN_MAXTEXT);
    }
    // Only an empty insertion at a bare caret is a no-op; an empty insertion over a selection goes
    // on and deletes it.
    if (Ins.empty() && From == To) {
        return false;
    }
    // The undo copy has to be taken before FText changes. A change made without undo drops the
    // older copy, since its text and positions no longer lead back from the current text.
    if (CanUndo) {
        SaveUndo(Typing);
    } else {
        FCanUndo = false;
    }
    FText.replace(From, To - From, Ins);
    FAnchor = FCaret = From + static_cast<int>(Ins.size());
    // Remembers where typing stopped, so that SaveUndo can tell whether the next typed character
    // continues the run. Any other kind of edit ends the run with -1.
    FTypingEnd = Typing ? FCaret : -1;
    FModified = true;
    Changed();
    return true;
}

// Replaces everything and resets caret, undo, modified flag and scroll position. It does not go
// through Changed, so no EN_CHANGE is sent from here; the WM_SETTEXT handler decides about that.
// The text limit is not applied either.
void TEditCore::SetText(const String& Text) {
    FText = Filtered(Text, true);
    FAnchor = FCaret = 0;
    FCanUndo = false;
    FTypingEnd = -1;
    FModified = false;
    FTopLine = 0;
    FScrollX = 0;
    Relayout();
    // The window record keeps the text too, for GetWindowText.
    DefWindowProc(FWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&FText));
}

void TEditCore::DeleteRange(int From, int To) {
    // Selecting the range first makes the undo copy record it as the selection, so undoing brings
    // the text back selected. SetSel also ends a typing run and widens positions that would split
    // a character pair.
    SetSel(From, To);
    ReplaceSel(String(), true, false);
}

void TEditCore::SaveUndo(bool Typing) {
    // Typing "ab" into an empty window saves "" before the "a" and leaves FTypingEnd at 1. The "b"
    // then finds the caret at 1 with no selection and returns here, so one undo removes both
    // letters. Moving the caret sets FTypingEnd to -1 and so starts a new step.
    if (Typing && FTypingEnd >= 0 && FTypingEnd == FCaret && FAnchor == FCaret) {
        return; // one undo step takes back a whole run of typing
    }
    FUndoText = FText;
    FUndoAnchor = FAnchor;
    FUndoCaret = FCaret;
    FCanUndo = true;
}

// One level: undoing again takes the undo back, as the native edit does.
void TEditCore::Undo() {
    if (!FCanUndo) {
        return;
    }
    // Current and saved states trade places and FCanUndo stays set, which is what makes a second
    // call redo the change. The anchor and caret are exchanged along with the text.
    std::swap(FText, FUndoText);
    const int OldAnchor = FAnchor;
    const int OldCaret = FCaret;
    FAnchor = std::min(FUndoAnchor, static_cast<int>(FText.size()));
    FCaret = std::min(FUndoCaret, static_cast<int>(FText.size()));
    FUndoAnchor = OldAnchor;
    FUndoCaret = OldCaret;
    // Ends the typing run, so the next character saves a fresh copy instead of being merged into a
    // run that was just taken back.
    FTypingEnd = -1;
    FModified = true;
    Changed();
}

void TEditCore::Changed() {
    // An edit cancels the column remembered for Up and Down.
    FDesiredX = -1;
    Relayout();
    // Calls DefWindowProc directly to update the window record's copy; sending WM_SETTEXT to the
    // window would come back into SetText and reset caret and undo.
    DefWindowProc(FWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&FText));
    ScrollCaret();
    // Sent last, because the parent may query or change the window from its handler and should
    // find layout and scroll position already updated.
    Notify(EN_CHANGE);
}

void TEditCore::Notify(Word Code) {
    const HWND Parent = GetParent(FWnd);
    // Only a child window reports to its parent. The message carries the control's id in the low
    // word and the notification code in the high word.
    if (Parent == 0 || !(Style() & WS_CHILD)) {
        return;
    }
    const int Id = static_cast<int>(GetWindowLong(FWnd, GWL_ID));
    SendMessage(Parent, WM_COMMAND, MakeWParam(Id, Code), static_cast<LPARAM>(FWnd));
}

// --- layout and geometry ---

void TEditCore::Layout() const {
    if (FLayoutValid) {
        return;
    }
    FLayoutValid = true;
    if (!FRectSet) {
        const TRect C = ClientArea();
        // A single-line window leaves one pixel above the text. A rectangle set by EM_SETRECT
        // skips this and stays until ResetRect.
        FRect = Rect(C.Left + FLeftMargin, C.Top + (MultiLine() ? 0 : 1), C.Right - FRightMargin, C.Bottom);
    }
    // FLines still holds the previous layout here, so this test must come before it is cleared.
    // With 100 visual lines, the cache is dropped once it holds more than 264 texts.
    if (FRect.Width() != FWrapWidth || FWraps.size() > 2 * FLines.size() + 64) {
        // other breaks at another width; and lines edited away are not kept for ever
        FWraps.clear();
        FWrapWidth = FRect.Width();
    }
    FLines.clear();
    FPrefix.clear();
    TTextMetric Tm;
    GetTextMetrics(FMeasure.get(), Tm);
    // Kept at 1 or more because VisibleLines and CharFromPoint divide by it.
    FLineHeight = std::max(1, Tm.tmHeight);
    const int Len = static_cast<int>(FText.size());
    // A single-line window, or one with an external layout, gets one entry that covers the whole
    // text, so FLines is not empty and the clamps on its last index stay valid.
    if (!MultiLine() || FOwnLayout) {
        FLines.push_back({0, Len, 0});
        FPrefix.resize(1);
        return;
    }
    int From = 0;
    while (true) {
        // Only a CR LF pair ends a hard line, and it is recorded as a Break of 2 rather than as
        // part of the length. "ab\r\ncd" gives {0, 2, 2} and {4, 2, 0}. Text ending in a pair
        // yields a last line of length 0, where the caret can stand.
        const auto Br = FText.find(u"\r\n", From);
        if (Br == String::npos) {
            WrapLine(From, Len, 0);
            break;
        }
        WrapLine(From, static_cast<int>(Br), 2);
        From = static_cast<int>(Br) + 2;
    }
    // One empty width list per visual line; PrefixWidth fills a list when that line is first asked
    // for.
    FPrefix.resize(FLines.size());
}

// Adds the visual lines of the hard line [From, To): with word wrap each line takes as many whole
// words as fit, a word wider than the rectangle is cut, and blanks stay at the end of a line.
// The breaks of a line are kept by its text, so laying out again after an edit measures only the
// lines that changed.
void TEditCore::WrapLine(int From, int To, int Break) const {
    const int Width = FRect.Width();
    if (!WordWrap() || Width <= 0) {
        FLines.push_back({From, To - From, Break});
        return;
    }
    const String Text = FText.substr(From, To - From);
    auto Known = FWraps.find(Text);
    // The key is the text alone, so equal hard lines share one entry. This holds only while width,
    // font and password character are unchanged, and each of those changes clears FWraps.
    if (Known == FWraps.end()) {
        Known = FWraps.emplace(Text, Breaks(Text, Width)).first;
    }
    int Start = 0;
    // The stored values are offsets within the hard line, which lets the same entry serve wherever
    // that text stands. Soft-wrapped pieces get Break 0 and only the last piece carries the hard
    // break.
    for (const int End : Known->second) {
        FLines.push_back({From + Start, End - Start, 0});
        Start = End;
    }
    FLines.push_back({From + Start, To - From - Start, Break});
}

// Where the visual lines of a hard line after the first start, measured in one pass.
std::vector<int> TEditCore::Breaks(const String& Text, int Width) const {
    std::vector<int> Result;
    const int Len = static_cast<int>(Text.size());
    std::vector<int> Dx; // Dx[i]: the width of units 0..i
    TSize Size;
    GetTextExtentExPoint(FMeasure.get(), FPasswordChar != 0 ? StringOfChar(FPasswordChar, Len) : Text, -1, 0, nullptr,
                         &Dx, Size);
    int Start = 0;
    while (true) {
        // Dx counts from the start of the hard line, so the width used up by earlier visual lines
        // is subtracted.
        const int Base = Start == 0 ? 0 : Dx[Start - 1];
        if (Dx.empty() || Dx.back() - Base <= Width) {
            return Result;
        }
        // the units that fit, never fewer than one
        const auto Fits = std::upper_bound(Dx.begin() + Start, Dx.end(), Base + Width);
        // With units 10 wide, width 45 and "ab cd ef", the first search gives End 4, inside "cd".
        // Cutting back to the blank gives 3. The next line starts with Base 30, reaches 7 and is
        // cut back to 6. The rest, 20 wide, fits, so the result is {3, 6}. Taking at least one
        // unit keeps the loop advancing when even one character is too wide.
        int End = std::max(Start + 1, static_cast<int>(Fits - Dx.begin()));
        int Cut = End;
        while (Cut > Start && !IsBlank(Text[Cut - 1])) {
            --Cut;
        }
        // Without a blank in the part that fits, Cut runs back to Start and the word is split at
        // End instead.
        if (Cut > Start) {
            End = Cut;
        }
        while (End < Len && Text[End] == u' ') {
            ++End; // blanks after the last word hang at the line's end
        }
        Result.push_back(End);
        Start = End;
        if (Start >= Len) {
            return Result;
        }
    }
}

TEditCore::TLine TEditCore::LineAt(int Index) const {
    if (FOwnLayout) {
        return FOwnLayout->Line(Index);
    }
    Layout();
    // An index outside the range is answered with the nearest line, so callers that must refuse a
    // bad index check it themselves, as EM_LINEINDEX does.
    return FLines[std::clamp(Index, 0, static_cast<int>(FLines.size()) - 1)];
}

int TEditCore::LineCount() const {
    if (FOwnLayout) {
        return FOwnLayout->LineCount();
    }
    Layout();
    return static_cast<int>(FLines.size());
}

int TEditCore::LineOfChar(int Pos) const {
    if (FOwnLayout) {
        return FOwnLayout->LineOfChar(Pos);
    }
    Layout();
    for (int I = 0; I < static_cast<int>(FLines.size()); ++I) {
        const TLine& L = FLines[I];
        if (Pos < L.Start + L.Length + L.Break ||
            (Pos == L.Start + L.Length && L.Break == 0 &&
             (I + 1 == static_cast<int>(FLines.size()) || FLines[I + 1].Start != Pos))) {
            return I;
        }
    }
    return static_cast<int>(FLines.size()) - 1;
}

String TEditCore::DisplayText(int From, int Count) const {
    if (FPasswordChar != 0) {
        // One password character stands for each text unit, so offsets into the shown text and
        // into FText stay the same.
        return StringOfChar(FPasswordChar, Count);
    }
    return FText.substr(From, Count);
}

int TEditCore::PrefixWidth(int Line, int Offset) const {
    Layout();
    const TLine L = LineAt(Line);
    std::vector<int>& X = FPrefix[std::clamp(Line, 0, static_cast<int>(FPrefix.size()) - 1)];
    if (X.empty()) {
        // every caret offset of the line from one measurement
        std::vector<int> Dx;
        TSize Size;
        GetTextExtentExPoint(FMeasure.get(), DisplayText(L.Start, L.Length), -1, 0, nullptr, &Dx, Size);
        // The leading 0 is the caret position before the first unit, so a line of n units has n +
        // 1 entries: widths 7, 14, 21 become 0, 7, 14, 21.
        X.assign(1, 0);
        X.insert(X.end(), Dx.begin(), Dx.end());
    }
    return X[std::clamp(Offset, 0, L.Length)];
}

int TEditCore::LineLeft(int Line) const {
    // The extra pixel leaves room for the caret after the last character. In a rectangle 100 wide,
    // a right-aligned line of 40 shifts by 59 and its end caret stands at 99. A line too wide to
    // leave slack starts at the left edge and relies on FScrollX.
    const int Slack = FRect.Width() - LineWidth(Line) - 1;
    int Shift = 0;
    if (Slack > 0 && (Style() & ES_RIGHT)) {
        Shift = Slack;
    } else if (Slack > 0 && (Style() & ES_CENTER)) {
        Shift = Slack / 2;
    }
    return FRect.Left - FScrollX + Shift;
}

int TEditCore::LineTop(int Line) const {
    if (FOwnLayout) {
        return FOwnLayout->LineTop(Line);
    }
    return FRect.Top + (Line - FTopLine) * FLineHeight;
}

int TEditCore::CharFromPoint(const TPoint& P) const {
    if (FOwnLayout) {
        return FOwnLayout->CharFromPoint(P);
    }
    Layout();
    int Line = FTopLine + (P.Y - FRect.Top) / FLineHeight;
    // Integer division rounds toward zero, so a point slightly above the rectangle would still
    // give the top line. Taking the line before it lets a drag above the text scroll upward
    // through MoveCaret.
    if (P.Y < FRect.Top) {
        Line = FTopLine - 1;
    }
    Line = std::clamp(Line, 0, LineCount() - 1);
    const TLine L = LineAt(Line);
    const int X = P.X - LineLeft(Line);
    int Best = 0;
    for (int I = 1; I <= L.Length; ++I) {
        // The caret goes to the nearer side of a character. Between offsets 0 and 7 the middle is
        // 4, so X = 3 stays before the character and X = 4 goes behind it.
        if (X < (PrefixWidth(Line, I - 1) + PrefixWidth(Line, I) + 1) / 2) {
            break;
        }
        Best = I;
    }
    // A click past the end of a wrapped line stays on that line, before its hanging blank.
    if (Best == L.Length && L.Break == 0 && Best > 0 && Line + 1 < LineCount()) {
        --Best;
    }
    return L.Start + Best;
}

// Where End puts the caret: a wrapped line ends before its hanging blank, since the position after
// it is the next line's start.
int TEditCore::LineEnd(int Line) const {
    const TLine L = LineAt(Line);
    const int End = L.Start + L.Length;
    if (L.Break == 0 && L.Length > 0 && End < static_cast<int>(FText.size()) && IsBlank(FText[End - 1])) {
        return End - 1;
    }
    return End;
}

TPoint TEditCore::PointOfChar(int Pos) const {
    if (FOwnLayout) {
        return FOwnLayout->PointOfChar(Pos);
    }
    const int Line = LineOfChar(Pos);
    const TLine L = LineAt(Line);
    return {LineLeft(Line) + PrefixWidth(Line, Pos - L.Start), LineTop(Line)};
}

// The formatting rectangle the window takes by itself: its client area less the margins.
void TEditCore::ResetRect() {
    // Also discards a rectangle set through EM_SETRECT; the next Layout derives a new one from the
    // client area and margins.
    FRectSet = false;
    FLayoutValid = false;
}

void TEditCore::Relayout() {
    FLayoutValid = false;
    if (FWnd == 0) {
        return;
    }
    if (FOwnLayout) {
        // the owner scrolls and paints what it laid out
        if (FRedraw) {
            InvalidateRect(FWnd, nullptr, true);
        }
        return;
    }
    // Shorter text can leave the old top line beyond the end, so it is clamped before the scroll
    // bars are given its value.
    FTopLine = std::clamp(FTopLine, 0, std::max(0, LineCount() - 1));
    UpdateScrollBars();
    if (FRedraw) {
        InvalidateRect(FWnd, nullptr, true);
    }
}

// --- caret, selection and scrolling ---

void TEditCore::SetSel(int Anchor, int Caret) {
    const int Len = static_cast<int>(FText.size());
    Anchor = std::clamp(Anchor, 0, Len);
    Caret = std::clamp(Caret, 0, Len);
    // Both ends are moved off the middle of a CR LF or surrogate pair, so replacing the selection
    // cannot leave half a pair behind.
    Anchor = WholeCharPos(Anchor);
    Caret = WholeCharPos(Caret);
    // Setting the same selection again neither repaints nor ends a typing run.
    if (Anchor == FAnchor && Caret == FCaret) {
        return;
    }
    FAnchor = Anchor;
    FCaret = Caret;
    FTypingEnd = -1;
    if (FWnd != 0 && FRedraw) {
        InvalidateRect(FWnd, nullptr, false);
    }
}

void TEditCore::MoveCaret(int Pos, bool Extend) {
    // Extending keeps the anchor and moves only the caret; otherwise both go to Pos and the
    // selection collapses.
    SetSel(Extend ? FAnchor : Pos, Pos);
    ShowCaret(true);
    ScrollCaret();
}

// A position inside a CR LF pair or a surrogate pair moves behind the pair.
int TEditCore::WholeCharPos(int Pos) const {
    const int Len = static_cast<int>(FText.size());
    if (Pos > 0 && Pos < Len && FText[Pos - 1] == u'\r' && FText[Pos] == u'\n') {
        return Pos + 1;
    }
    return SplitsSurrogatePair(FText, static_cast<std::size_t>(std::max(0, Pos))) ? Pos + 1 : Pos;
}

// CR LF and a surrogate pair are each stepped over as one character.
int TEditCore::NextPos(int Pos) const {
    const int Len = static_cast<int>(FText.size());
    if (Pos >= Len) {
        return Len;
    }
    if (FText.compare(Pos, 2, u"\r\n") == 0 || SplitsSurrogatePair(FText, static_cast<std::size_t>(Pos) + 1)) {
        return Pos + 2;
    }
    return Pos + 1;
}

int TEditCore::PriorPos(int Pos) const {
    if (Pos <= 0) {
        return 0;
    }
    if (Pos >= 2 && (FText.compare(Pos - 2, 2, u"\r\n") == 0 || SplitsSurrogatePair(FText, Pos - 1))) {
        return Pos - 2;
    }
    return Pos - 1;
}

// The start of the next word; a line break counts as a word of its own.
int TEditCore::WordRight(int Pos) const {
    const int Len = static_cast<int>(FText.size());
    if (Pos < Len && (FText[Pos] == u'\r' || FText[Pos] == u'\n')) {
        return NextPos(Pos);
    }
    // From the start of "ab  cd" this passes the word and then the blanks to reach 4. It stops at
    // a line break, which takes a step of its own.
    while (Pos < Len && !IsBlank(FText[Pos])) {
        ++Pos;
    }
    while (Pos < Len && (FText[Pos] == u' ' || FText[Pos] == u'\t')) {
        ++Pos;
    }
    return Pos;
}

int TEditCore::WordLeft(int Pos) const {
    if (Pos > 0 && (FText[Pos - 1] == u'\n' || FText[Pos - 1] == u'\r')) {
        return PriorPos(Pos);
    }
    // Skips blanks first and then the word, the reverse of WordRight: in "ab  cd", 6 goes to 4 and
    // 4 goes to 0.
    while (Pos > 0 && (FText[Pos - 1] == u' ' || FText[Pos - 1] == u'\t')) {
        --Pos;
    }
    while (Pos > 0 && !IsBlank(FText[Pos - 1])) {
        --Pos;
    }
    return Pos;
}

void TEditCore::SelectWordAt(int Pos) {
    const int Len = static_cast<int>(FText.size());
    int From = Pos;
    int To = Pos;
    // The unit at Pos decides whether a run of blanks or of non-blanks is selected; at the end of
    // the text the unit before it decides. The loops stop after LF and before CR, so the selection
    // stays within one hard line.
    const bool Blank = Pos < Len ? IsBlank(FText[Pos]) : (Pos > 0 && IsBlank(FText[Pos - 1]));
    while (From > 0 && IsBlank(FText[From - 1]) == Blank && FText[From - 1] != u'\n') {
        --From;
    }
    while (To < Len && IsBlank(FText[To]) == Blank && FText[To] != u'\r') {
        ++To;
    }
    SetSel(From, To);
    ScrollCaret();
}

void TEditCore::ScrollCaret() {
    if (FWnd == 0 || FOwnLayout) {
        return;
    }
    Layout();
    int Top = FTopLine;
    const int Line = LineOfChar(FCaret);
    // Scrolls by the least number of lines that brings the caret's line into view, and leaves the
    // top line alone when it is already visible.
    if (Line < Top) {
        Top = Line;
    } else if (Line >= Top + VisibleLines()) {
        Top = Line - VisibleLines() + 1;
    }
    int X = FScrollX;
    const TLine L = LineAt(Line);
    const int CaretX = PrefixWidth(Line, FCaret - L.Start);
    const int Width = std::max(1, FRect.Width());
    if (WordWrap()) {
        X = 0;
    } else if (CaretX < X) {
        // Sideways scrolling goes a third of the width further than needed, so that not every
        // typed character scrolls. With width 300 and no scroll, a caret at 350 sets X to 150 and
        // appears at 200.
        X = std::max(0, CaretX - Width / 3);
    } else if (CaretX >= X + Width) {
        X = CaretX - Width + Width / 3;
    }
    ScrollTo(Top, X);
}

void TEditCore::ScrollTo(int TopLine, int ScrollX) {
    // Allows the last line to stand at the top. Scroll and the wheel handler apply the tighter
    // limit that keeps the last page full.
    TopLine = std::clamp(TopLine, 0, std::max(0, LineCount() - 1));
    ScrollX = std::max(0, ScrollX);
    if (TopLine == FTopLine && ScrollX == FScrollX) {
        return;
    }
    FTopLine = TopLine;
    FScrollX = ScrollX;
    UpdateScrollBars();
    if (FRedraw) {
        InvalidateRect(FWnd, nullptr, true);
    }
}

void TEditCore::UpdateScrollBars() {
    if (FHasVBar) {
        TScrollInfo Si;
        Si.Mask = SIF_ALL | SIF_DISABLENOSCROLL;
        // The range ends at the last line's index, not at the count: 20 lines give 0 to 19.
        Si.Max = LineCount() - 1;
        Si.Page = static_cast<UINT>(VisibleLines());
        Si.Pos = FTopLine;
        SetScrollInfo(FWnd, SB_VERT, Si, true);
    }
    if (FHasHBar) {
        // The widest line is found by measuring every line, so a window with a horizontal bar
        // loses the benefit of measuring lines only when they are needed.
        int Widest = 0;
        for (int I = 0; I < LineCount(); ++I) {
            Widest = std::max(Widest, LineWidth(I));
        }
        TScrollInfo Si;
        Si.Mask = SIF_ALL | SIF_DISABLENOSCROLL;
        Si.Max = Widest;
        Si.Page = static_cast<UINT>(std::max(1, FRect.Width()));
        Si.Pos = FScrollX;
        SetScrollInfo(FWnd, SB_HORZ, Si, true);
    }
}

void TEditCore::ShowCaret(bool On) {
    // The timer below depends on focus and not on On, so a handler that loses focus must clear
    // FFocused before calling this.
    FCaretOn = On && FFocused;
    if (FWnd != 0 && FFocused) {
        // Restarting the timer keeps the caret steady while the user types or moves it.
        SetCosmeticTimer(FWnd, CaretTimerId, CaretBlinkMs);
    }
    if (FWnd != 0 && FRedraw) {
        InvalidateRect(FWnd, nullptr, false);
    }
}

// --- message handlers ---

LRESULT TEditCore::KeyDown(Word Key) {
    const bool Shift = KeyIsDown(VK_SHIFT);
    const bool Ctrl = KeyIsDown(VK_CONTROL);
    const TLine L = LineAt(LineOfChar(FCaret));
    const bool HasSel = FAnchor != FCaret;
    const bool Multi = MultiLine();
    switch (Key) {
    case VK_LEFT:
        FDesiredX = -1;
        // Without Shift, Left and Right first collapse a selection to its near end; with Ctrl they
        // move by a word from the caret instead.
        MoveCaret(Ctrl ? WordLeft(FCaret) : (HasSel && !Shift ? SelMin() : PriorPos(FCaret)), Shift);
        return 0;
    case VK_RIGHT:
        FDesiredX = -1;
        MoveCaret(Ctrl ? WordRight(FCaret) : (HasSel && !Shift ? SelMax() : NextPos(FCaret)), Shift);
        return 0;
    case VK_HOME:
        FDesiredX = -1;
        MoveCaret(Ctrl || !Multi ? 0 : L.Start, Shift);
        return 0;
    case VK_END:
        FDesiredX = -1;
        MoveCaret(Ctrl || !Multi ? static_cast<int>(FText.size()) : LineEnd(LineOfChar(FCaret)), Shift);
        return 0;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!Multi) {
            // A single-line window takes Up and Down as Left and Right.
            if (Key == VK_UP || Key == VK_DOWN) {
                return KeyDown(Key == VK_UP ? VK_LEFT : VK_RIGHT);
            }
            return 0;
        }
        const TPoint P = PointOfChar(FCaret);
        if (FDesiredX < 0) {
            // The column is stored without the scroll offset and kept over successive vertical
            // moves, so passing through a short line does not lose it. Horizontal moves, clicks
            // and edits reset it to -1.
            FDesiredX = P.X + FScrollX;
        }
        // A page is one line less than what is visible, so one line of context remains.
        const int Step = (Key == VK_UP || Key == VK_DOWN) ? 1 : std::max(1, VisibleLines() - 1);
        const int Dir = (Key == VK_UP || Key == VK_PRIOR) ? -1 : 1;
        const int Wanted = LineOfChar(FCaret) + Dir * Step;
        const int Line = FOwnLayout ? FOwnLayout->ClampLine(Wanted) : std::clamp(Wanted, 0, LineCount() - 1);
        if (Key == VK_PRIOR || Key == VK_NEXT) {
            // The view moves by the same step as the caret, which keeps the caret at about the
            // same height on screen. LineTop below is then computed from the new top line, the one
            // CharFromPoint also uses.
            ScrollTo(FTopLine + Dir * Step, FScrollX);
        }
        const int Desired = FDesiredX;
        MoveCaret(CharFromPoint({Desired - FScrollX, LineTop(Line)}), Shift);
        FDesiredX = Desired;
        return 0;
    }
    case VK_DELETE:
        // Tested before the read-only check, because cutting in a read-only window still copies
        // the selection.
        if (Shift) {
            return Clipboard(WM_CUT);
        }
        if (ReadOnly()) {
            return 0;
        }
        if (HasSel) {
            ReplaceSel(String(), true, false);
        } else if (FCaret < static_cast<int>(FText.size())) {
            DeleteRange(FCaret, Ctrl ? WordRight(FCaret) : NextPos(FCaret));
        }
        return 0;
    case VK_INSERT:
        if (Shift) {
            return Clipboard(WM_PASTE);
        }
        if (Ctrl) {
            return Clipboard(WM_COPY);
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT TEditCore::CharTyped(Char Ch) {
    // A character outside the Basic Multilingual Plane comes as two character messages; it goes in
    // whole or not at all, and a half without its partner is dropped.
    const Char High = std::exchange(FPendingHigh, 0);
    // Clipboard commands come before the read-only check so that selecting and copying work there;
    // Clipboard itself refuses the changes.
    switch (Ch) {
    case 1: // Ctrl+A
        SetSel(0, static_cast<int>(FText.size()));
        return 0;
    case 3: // Ctrl+C
        return Clipboard(WM_COPY);
    case 22: // Ctrl+V
        return Clipboard(WM_PASTE);
    case 24: // Ctrl+X
        return Clipboard(WM_CUT);
    case 26: // Ctrl+Z
        return Clipboard(WM_UNDO);
    default:
        break;
    }
    if (ReadOnly()) {
        return 0;
    }
    // Backspace removes one character, 0x7F everything back to the start of the word. Either
    // removes only the selection if there is one.
    if (Ch == VK_BACK || Ch == 0x7F) {
        if (FAnchor != FCaret) {
            ReplaceSel(String(), true, false);
        } else if (FCaret > 0) {
            DeleteRange(Ch == 0x7F ? WordLeft(FCaret) : PriorPos(FCaret), FCaret);
        }
        ShowCaret(true);
        return 0;
    }
    if (IsHighSurrogate(Ch)) {
        FPendingHigh = Ch;
        return 0;
    }
    String Ins(1, Ch);
    if (IsLowSurrogate(Ch)) {
        if (High == 0) {
            return 0;
        }
        Ins.insert(Ins.begin(), High);
    }
    if (Ch == u'\r') {
        if (!MultiLine()) {
            return 0;
        }
        // Enter is stored as the CR LF pair that Layout looks for. Other control characters are
        // dropped, except Tab in a multi-line window.
        Ins = u"\r\n";
    } else if (Ch < 0x20 && !(Ch == u'\t' && MultiLine())) {
        return 0;
    }
    ReplaceSel(Ins, true, true);
    ShowCaret(true);
    return 0;
}

LRESULT TEditCore::MouseDown(LPARAM LParam, WPARAM Keys, bool Double) {
    if (GetFocus() != FWnd) {
        ::kx::SetFocus(FWnd);
    }
    // Taking focus sends EN_SETFOCUS to the parent, whose handler may destroy this window, so it
    // is checked again before use.
    if (FWnd == 0 || !IsWindow(FWnd)) {
        return 0;
    }
    const int Pos = CharFromPoint({LParamX(LParam), LParamY(LParam)});
    FDesiredX = -1;
    // A double click selects without starting a drag, so moving the mouse afterwards leaves the
    // word selected.
    if (Double) {
        SelectWordAt(Pos);
        return 0;
    }
    MoveCaret(Pos, (Keys & MK_SHIFT) != 0);
    FSelecting = true;
    SetCapture(FWnd);
    return 0;
}

LRESULT TEditCore::MouseMove(LPARAM LParam) {
    if (!FSelecting) {
        return 0;
    }
    MoveCaret(CharFromPoint({LParamX(LParam), LParamY(LParam)}), true);
    return 0;
}

LRESULT TEditCore::MouseUp() {
    if (!FSelecting) {
        return 0;
    }
    FSelecting = false;
    if (GetCapture() == FWnd) {
        ReleaseCapture();
    }
    return 0;
}

LRESULT TEditCore::Scroll(bool Vert, WPARAM Code) {
    // Vertical positions count lines and horizontal ones pixels, so a page is the visible lines
    // less one or two thirds of the width, and a line step is 1 or the width of an "x".
    const int Page = Vert ? std::max(1, VisibleLines() - 1) : std::max(1, FRect.Width() * 2 / 3);
    const int Line = Vert ? 1 : std::max(1, FMeasure->TextWidth(u"x"));
    int Pos = Vert ? FTopLine : FScrollX;
    switch (Code & 0xFFFF) {
    case SB_LINEUP:
        Pos -= Line;
        break;
    case SB_LINEDOWN:
        Pos += Line;
        break;
    case SB_PAGEUP:
        Pos -= Page;
        break;
    case SB_PAGEDOWN:
        Pos += Page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb messages carry the position in the high word of the code.
        Pos = static_cast<int>((Code >> 16) & 0xFFFF);
        break;
    case SB_TOP:
        Pos = 0;
        break;
    case SB_BOTTOM:
        Pos = Vert ? LineCount() - VisibleLines() : 0x7FFF;
        break;
    default:
        return 0;
    }
    if (Vert) {
        ScrollTo(std::min(Pos, std::max(0, LineCount() - VisibleLines())), FScrollX);
    } else if (!WordWrap()) {
        ScrollTo(FTopLine, Pos);
    }
    return 0;
}

LRESULT TEditCore::Clipboard(UINT Msg) {
    const bool HasSel = FAnchor != FCaret;
    if (Msg == WM_COPY || Msg == WM_CUT) {
        // A password is never copied out of the window.
        if (HasSel && FPasswordChar == 0) {
            ::kx::Clipboard()->SetAsText(FText.substr(SelMin(), SelMax() - SelMin()));
        }
        // A copy ends here, and so does a cut that may not delete: in a read-only window it has
        // only copied, in a password window it does nothing.
        if (Msg == WM_COPY || ReadOnly() || FPasswordChar != 0) {
            return 0;
        }
    }
    if (ReadOnly()) {
        return 0;
    }
    switch (Msg) {
    case WM_CUT:
    case WM_CLEAR:
        if (HasSel) {
            ReplaceSel(String(), true, false);
        }
        return 0;
    case WM_PASTE: {
        // A clipboard without text (a picture alone, no owner, another format only) or with an
        // empty one would paste nothing over the selection: the selected text would go unasked.
        const String Pasted = ::kx::Clipboard()->AsText();
        if (Pasted.empty()) {
            MessageBeep(0);
            return 0;
        }
        ReplaceSel(Pasted, true, false);
        return 0;
    }
    case WM_UNDO:
        Undo();
        return FCanUndo ? 1 : 0;
    default:
        return 0;
    }
}

// The selection, line and position queries of the classic edit.
LRESULT TEditCore::LineMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    const int Len = static_cast<int>(FText.size());
    switch (Msg) {
    case EM_GETSEL: {
        if (WParam != 0) {
            *reinterpret_cast<Cardinal*>(WParam) = static_cast<Cardinal>(SelMin());
        }
        if (LParam != 0) {
            *reinterpret_cast<Cardinal*>(LParam) = static_cast<Cardinal>(SelMax());
        }
        // The result packs both ends into 16-bit words, so 3 and 7 give 0x00070003. A selection
        // ending beyond 65535 does not fit and answers -1; the pointers above still receive the
        // full values.
        if (SelMax() > 0xFFFF) {
            return -1;
        }
        return static_cast<LRESULT>(MakeLParam(SelMin(), SelMax()) & 0xFFFFFFFF);
    }
    case EM_SETSEL: {
        const int Start = static_cast<int>(static_cast<NativeInt>(WParam));
        const int End = static_cast<int>(LParam);
        // A start of -1 drops the selection at the caret, and a negative end means the end of the
        // text, so 0 and -1 select everything. Start becomes the anchor and End the caret.
        if (Start == -1) {
            SetSel(FCaret, FCaret);
        } else {
            SetSel(Start, End < 0 ? Len : End);
        }
        return 0;
    }
    case EM_LINEINDEX: {
        const int Line = static_cast<int>(static_cast<NativeInt>(WParam));
        if (Line == -1) {
            return LineAt(LineOfChar(FCaret)).Start;
        }
        return Line >= 0 && Line < LineCount() ? LineAt(Line).Start : -1;
    }
    case EM_LINEFROMCHAR: {
        if (!MultiLine()) {
            return 0;
        }
        const int Pos = static_cast<int>(static_cast<NativeInt>(WParam));
        return LineOfChar(Pos < 0 ? SelMin() : std::min(Pos, Len));
    }
    case EM_LINELENGTH: {
        const int Pos = static_cast<int>(static_cast<NativeInt>(WParam));
        if (!MultiLine()) {
            return Len;
        }
        if (Pos < 0) {
            // The unselected characters of the lines the selection touches.
            const TLine First = LineAt(LineOfChar(SelMin()));
            const TLine Last = LineAt(LineOfChar(SelMax()));
            // With "hello" as the line and units 1 to 3 selected, this is 1 before plus 2 after,
            // so 3.
            return (SelMin() - First.Start) + (Last.Start + Last.Length - SelMax());
        }
        return Pos > Len ? 0 : LineAt(LineOfChar(Pos)).Length;
    }
    case EM_GETLINECOUNT:
        return MultiLine() ? LineCount() : 1;
    case EM_GETLINE: {
        auto* Buffer = reinterpret_cast<Char*>(LParam);
        const int Line = MultiLine() ? static_cast<int>(WParam) : 0;
        if (!Buffer || Line < 0 || Line >= LineCount()) {
            return 0;
        }
        const TLine L = LineAt(Line);
        // The caller puts the buffer's capacity into its first unit, which has to be read before
        // the copy overwrites it. No terminator is written; the returned count is the length.
        const int Count = std::min(L.Length, static_cast<int>(Buffer[0]));
        std::memcpy(Buffer, FText.data() + L.Start, Count * sizeof(Char));
        return Count;
    }
    case EM_CHARFROMPOS: {
        const int Pos = CharFromPoint({LParamX(LParam), LParamY(LParam)});
        return static_cast<LRESULT>((Pos & 0xFFFF) | (MultiLine() ? (LineOfChar(Pos) & 0xFFFF) << 16 : 0));
    }
    case EM_POSFROMCHAR: {
        const int Pos = static_cast<int>(WParam);
        // The position after the last character is refused in a single-line window unless the text
        // is empty; a multi-line window accepts it.
        if (Pos < 0 || Pos > Len || (Pos == Len && !MultiLine() && Len > 0)) {
            return -1;
        }
        const TPoint P = PointOfChar(Pos);
        return MakeLParam(P.X, P.Y);
    }
    case EM_GETCARETINDEX:
        return FCaret;
    case EM_GETFIRSTVISIBLELINE:
        if (FOwnLayout) {
            Layout();
            return LineOfChar(CharFromPoint({FRect.Left, FRect.Top}));
        }
        if (MultiLine()) {
            return FTopLine;
        }
        // A single-line window answers with the index of the first visible character instead of a
        // line number.
        return CharFromPoint({FRect.Left, FRect.Top});
    default:
        return StateMessage(Msg, WParam, LParam);
    }
}

// The state and command messages of the classic edit.
LRESULT TEditCore::StateMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case EM_REPLACESEL: {
        const auto* Text = reinterpret_cast<const String*>(LParam);
        // LParam points to a String, not to raw characters; a null pointer replaces the selection
        // with nothing.
        ReplaceSel(Text ? *Text : String(), WParam != 0, false);
        return 0;
    }
    case EM_GETRECT:
        // FRect may be stale after ResetRect, so the layout is brought up to date before it is
        // copied out.
        Layout();
        if (LParam != 0) {
            *reinterpret_cast<TRect*>(LParam) = FRect;
        }
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // The classic edit takes a formatting rectangle only in a multi-line window.
        if (!MultiLine()) {
            return 0;
        }
        if (LParam == 0) {
            ResetRect();
        } else {
            FRect = *reinterpret_cast<const TRect*>(LParam);
            FRectSet = true;
        }
        Relayout();
        return 0;
    case EM_SETMARGINS: {
        if (WParam & EC_LEFTMARGIN) {
            // EC_USEFONTINFO has both margin bits set, so it passes both tests and gives each
            // margin one pixel. Otherwise the left margin is in the low word and the right one in
            // the high word.
            FLeftMargin = WParam == EC_USEFONTINFO ? 1 : static_cast<int>(LParam & 0xFFFF);
        }
        if (WParam & EC_RIGHTMARGIN) {
            FRightMargin = WParam == EC_USEFONTINFO ? 1 : static_cast<int>((LParam >> 16) & 0xFFFF);
        }
        ResetRect();
        Relayout();
        return 0;
    }
    case EM_GETMARGINS:
        return MakeLParam(FLeftMargin, FRightMargin);
    case EM_SCROLLCARET:
        ScrollCaret();
        return 1;
    case EM_LINESCROLL:
        if (!MultiLine()) {
            return 0;
        }
        ScrollTo(FTopLine + static_cast<int>(LParam),
                 WordWrap() ? 0
                            : FScrollX + static_cast<int>(static_cast<NativeInt>(WParam)) * FMeasure->TextWidth(u"x"));
        return 1;
    case EM_SCROLL: {
        const int Before = FTopLine;
        Scroll(true, WParam);
        return MakeLParam(FTopLine - Before, 1);
    }
    case EM_GETMODIFY:
        return FModified ? 1 : 0;
    case EM_SETMODIFY:
        FModified = WParam != 0;
        return 0;
    case EM_CANUNDO:
        return FCanUndo ? 1 : 0;
    case EM_UNDO:
        Undo();
        return 1;
    case EM_EMPTYUNDOBUFFER:
        FCanUndo = false;
        FTypingEnd = -1;
        return 0;
    case EM_SETREADONLY: {
        const Cardinal S = Style();
        SetWindowLong(FWnd, GWL_STYLE, WParam != 0 ? (S | ES_READONLY) : (S & ~ES_READONLY));
        InvalidateRect(FWnd, nullptr, true);
        return 1;
    }
    case EM_LIMITTEXT:
        // Zero means the largest limit, and the cap keeps larger values inside an int. Existing
        // text is not shortened; the limit acts on later insertions in ReplaceSel.
        FLimit = WParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(WParam, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return FLimit;
    case EM_SETPASSWORDCHAR:
        FPasswordChar = static_cast<Char>(WParam);
        // Wrapping measures the password characters in place of the text, so breaks cached for the
        // other display no longer fit.
        FWraps.clear();
        Relayout();
        return 0;
    case EM_GETPASSWORDCHAR:
        return FPasswordChar;
    default:
        return DefWindowProc(FWnd, Msg, WParam, LParam);
    }
}

void TEditCore::Paint(TCanvas& Canvas) const {
    Layout();
    const TRect Client = ClientArea();
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(FColor);
    Canvas.FillRect(Client);
    Canvas.SetFont(FMeasure->Font());
    // The caller's clip region is saved and narrowed, not replaced, and put back at the end,
    // because the canvas may belong to someone else.
    const bool HadClip = Canvas.HasClipRegion();
    const TRegion OldClip = HadClip ? Canvas.ClipRegion() : TRegion();
    TRegion Clip(Rect(std::max(Client.Left, FRect.Left - FLeftMargin), std::max(Client.Top, FRect.Top),
                      std::min(Client.Right, FRect.Right + FRightMargin), std::min(Client.Bottom, FRect.Bottom)));
    Canvas.CombineClipRegion(Clip, RGN_AND);
    // Goes one line past the whole visible ones, so a line partly visible at the bottom is drawn
    // too.
    const int Last = std::min(LineCount() - 1, FTopLine + VisibleLines());
    for (int I = FTopLine; I <= Last; ++I) {
        PaintLine(Canvas, I);
    }
    if (FCaretOn && FFocused && !IsCaretHidden(FWnd)) {
        const TPoint P = PointOfChar(FCaret);
        Canvas.Brush()->SetColor(clWindowText);
        Canvas.FillRect(Rect(P.X, P.Y, P.X + 1, P.Y + FLineHeight));
    }
    Canvas.SelectClipRegion(HadClip ? &OldClip : nullptr);
}

void TEditCore::PaintLine(TCanvas& Canvas, int Line) const {
    const TLine L = LineAt(Line);
    const int X = LineLeft(Line);
    const int Y = LineTop(Line);
    const bool Enabled = IsWindowEnabled(FWnd);
    const TColor TextColor = Enabled ? FMeasure->Font()->Color() : clGrayText;
    const bool ShowSel = FFocused || (Style() & ES_NOHIDESEL);
    // Clamping turns the selection into offsets in this line: for a line of 5 units at 10 and a
    // selection from 3 to 12, From is 0 and To is 2. A line outside the selection gets From equal
    // to To and returns after the plain text.
    const int From = std::clamp(SelMin() - L.Start, 0, L.Length);
    // A selection that goes on past the line break marks the break too, as a blank.
    const bool SelBreak = ShowSel && SelMin() <= L.Start + L.Length && SelMax() > L.Start + L.Length;
    const int To = std::clamp(SelMax() - L.Start, 0, L.Length);
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.Font()->SetColor(TextColor);
    Canvas.TextOut(X, Y, DisplayText(L.Start, L.Length));
    if (!ShowSel || (From >= To && !SelBreak)) {
        return;
    }
    const int X1 = X + PrefixWidth(Line, From);
    // The mark for a selected break is a third of the line height, so a height of 18 gives 6
    // pixels and an empty selected line still shows.
    const int X2 = X + PrefixWidth(Line, To) + (SelBreak ? std::max(2, FLineHeight / 3) : 0);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(clHighlight);
    Canvas.FillRect(Rect(X1, Y, X2, Y + FLineHeight));
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.Font()->SetColor(clHighlightText);
    Canvas.TextOut(X1, Y, DisplayText(L.Start + From, To - From));
}

LRESULT TEditCore::PaintMessage(WPARAM WParam) {
    // A canvas passed in WParam is painted directly under its lock, without BeginPaint and
    // EndPaint.
    if (WParam != 0) {
        TCanvas* DC = reinterpret_cast<TCanvas*>(WParam);
        TCanvasLock Lock(*DC);
        Paint(*DC);
        return 0;
    }
    TPaintStruct Ps;
    HDC DC = BeginPaint(FWnd, Ps);
    try {
        Paint(*DC);
    } catch (...) {
        // BeginPaint has to be matched by EndPaint even when painting throws.
        EndPaint(FWnd, Ps);
        throw;
    }
    EndPaint(FWnd, Ps);
    return 0;
}

LRESULT TEditCore::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (FWnd == 0) {
        FWnd = Wnd;
        const Cardinal S = Style();
        // Scroll bars are served only in a multi-line window, and these flags are read once at
        // binding, so later style changes do not alter them.
        FHasVBar = (S & WS_VSCROLL) != 0 && (S & ES_MULTILINE) != 0;
        FHasHBar = (S & WS_HSCROLL) != 0 && (S & ES_MULTILINE) != 0;
        FText = Filtered(GetWindowText(Wnd), true);
        ResetRect();
    }
    switch (Msg) {
    case WM_SETTEXT: {
        const auto* Text = reinterpret_cast<const String*>(LParam);
        SetText(Text ? *Text : String());
        // A multi-line window does not report a text set from outside.
        if (!MultiLine()) {
            Notify(EN_CHANGE);
        }
        return 1;
    }
    case WM_GETTEXT: {
        auto* Buffer = reinterpret_cast<Char*>(LParam);
        // WParam counts the terminator, so a buffer of 5 receives at most 4 units. A size of 0
        // makes Count negative and copies nothing.
        const int Count = std::min(static_cast<int>(FText.size()), static_cast<int>(WParam) - 1);
        if (!Buffer || Count < 0) {
            return 0;
        }
        std::memcpy(Buffer, FText.data(), Count * sizeof(Char));
        Buffer[Count] = 0;
        return Count;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FText.size());
    case WM_PAINT:
        return PaintMessage(WParam);
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_WINDOWPOSCHANGED:
        // A scroll bar that comes or goes changes the client area without WM_SIZE.
        if (!FRectSet) {
            Relayout();
        }
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    case WM_SIZE:
        // A new size drops a rectangle set by EM_SETRECT; an owner that wants its own has to set
        // it again afterwards.
        ResetRect();
        Relayout();
        ScrollCaret();
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    case WM_SETFOCUS:
        FFocused = true;
        ShowCaret(true);
        ScrollCaret();
        Notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Cleared before ShowCaret is called, which would otherwise start the timer that was just
        // stopped.
        FFocused = false;
        FSelecting = false;
        KillTimer(Wnd, CaretTimerId);
        ShowCaret(false);
        Notify(EN_KILLFOCUS);
        return 0;
    case WM_TIMER:
        if (WParam != CaretTimerId) {
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        }
        FCaretOn = FFocused && !FCaretOn;
        InvalidateRect(Wnd, nullptr, false);
        return 0;
    case WM_GETDLGCODE:
        // A multi-line window asks for all keys, so that Enter and Tab reach it and are not taken
        // by the dialog.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (MultiLine() ? DLGC_WANTALLKEYS : 0);
    case WM_KEYDOWN:
        return KeyDown(static_cast<Word>(WParam));
    case WM_CHAR:
        return CharTyped(static_cast<Char>(WParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return MouseDown(LParam, WParam, Msg == WM_LBUTTONDBLCLK);
    case WM_MOUSEMOVE:
        return MouseMove(LParam);
    case WM_LBUTTONUP:
        return MouseUp();
    case WM_CAPTURECHANGED:
        FSelecting = false;
        return 0;
    case WM_MOUSEWHEEL:
        if (!MultiLine()) {
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        }
        // One notch of the wheel moves three lines: a delta of -120 adds 3 to the top line. The
        // high word is read as signed so that turning the wheel back scrolls the other way.
        ScrollTo(std::min(FTopLine - static_cast<SmallInt>((WParam >> 16) & 0xFFFF) / WHEEL_DELTA * WheelLines,
                          std::max(0, LineCount() - VisibleLines())),
                 FScrollX);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        return Scroll(Msg == WM_VSCROLL, WParam);
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
        return Clipboard(Msg);
    case WM_SETREDRAW:
        FRedraw = WParam != 0;
        // While redraw is off the edits skip their invalidation, so turning it on repaints the
        // whole window to catch up.
        if (FRedraw) {
            InvalidateRect(Wnd, nullptr, true);
        }
        return 0;
    case WM_ENABLE:
        InvalidateRect(Wnd, nullptr, true);
        return 0;
    case WM_NCDESTROY:
        KillTimer(Wnd, CaretTimerId);
        // Unbinds the object, so the destructor leaves the dead window alone; DefWindowProc
        // therefore gets Wnd here and not FWnd.
        FWnd = 0;
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    default:
        return LineMessage(Msg, WParam, LParam);
    }
}

} // namespace kx
