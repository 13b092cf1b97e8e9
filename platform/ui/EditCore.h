// EditCore.h: the platform's native edit window, the procedure behind every TCustomEdit window.
//
// TCustomEdit installs TEditCore::WndProc as its window's default procedure, so the control's own
// handlers run first and pass what they do not finish on to it, as controls do with the classic
// edit window. The core keeps what the native window keeps: text, selection, text limit, undo
// buffer, formatting rectangle, margins and scroll position; the window's style holds ES_READONLY,
// ES_MULTILINE, alignment and case. It paints itself on WM_PAINT (into the DC of WParam when one
// is given) and tells its parent about changes with WM_COMMAND (EN_CHANGE, EN_MAXTEXT...).
// Message conventions of this platform: WM_SETTEXT and EM_REPLACESEL carry a `const String*` in
// LParam; WM_GETTEXT and EM_GETLINE fill a Char buffer (for EM_GETLINE its first Char holds the
// buffer size); EM_GETSEL also stores into two `Cardinal*` when given; rectangles travel as TRect*.
// Positions are UTF-16 indexes from 0. A multi-line window breaks lines at CR LF and, without
// ES_AUTOHSCROLL, wraps them at word boundaries; line numbers count these visual lines.
// The owner may lay the text out itself (SetLayout, the rich edit's formatted lines): the core then
// takes lines and positions from that layout for keys, mouse and line messages, and leaves painting
// and scrolling to the owner.
// Invariants: 0 <= FAnchor, FCaret <= text length; a caret never sits between CR and LF.
#pragma once

#include "platform/classes/Object.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kx {

class TCanvas;
class TFont;

struct TEditLine {
    int Start = 0;
    int Length = 0; // without the line break
    int Break = 0;  // 2 after a CR LF, 0 after a wrap or on the last line
};

// Lines of the window's text as its owner lays them out; positions and points in the window's
// client coordinates. Not const: a layout may be made lazily, as far as a question needs.
class TEditLayout {
public:
    virtual ~TEditLayout() = default;
    virtual int LineCount() = 0;
    virtual TEditLine Line(int Index) = 0;
    virtual int LineOfChar(int Pos) = 0;
    virtual int LineTop(int Line) = 0;
    virtual int CharFromPoint(const TPoint& P) = 0;
    // The top of the caret before Pos.
    virtual TPoint PointOfChar(int Pos) = 0;
    // Line held within the lines, laying out no further than it needs.
    virtual int ClampLine(int Line) = 0;
};

class TEditCore {
public:
    TEditCore();
    ~TEditCore();
    TEditCore(const TEditCore&) = delete;
    TEditCore& operator=(const TEditCore&) = delete;

    // The font and background the owning control paints with (what the classic edit learns from
    // WM_SETFONT and the parent's colour message).
    void SetFont(const TFont& Font);
    void SetColor(TColor Value);
    // Lays the text out by Layout (owned by the caller, which clears it before it goes); nullptr
    // returns to the core's own lines.
    void SetLayout(TEditLayout* Layout);
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

private:
    using TLine = TEditLine;

    // --- state queries ---
    Cardinal Style() const;
    bool MultiLine() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool WordWrap() const { return MultiLine() && (Style() & ES_AUTOHSCROLL) == 0; }
    int SelMin() const { return std::min(FAnchor, FCaret); }
    int SelMax() const { return std::max(FAnchor, FCaret); }
    TRect ClientArea() const;
    int VisibleLines() const;

    // --- text changes ---
    String Filtered(const String& Text, bool Typed) const;
    bool ReplaceSel(const String& Text, bool CanUndo, bool Typing);
    void SetText(const String& Text);
    void DeleteRange(int From, int To);
    void SaveUndo(bool Typing);
    void Undo();
    void Changed();
    void Notify(Word Code);

    // --- layout and geometry ---
    void Layout() const;
    void WrapLine(int From, int To, int Break) const;
    std::vector<int> Breaks(const String& Text, int Width) const;
    TLine LineAt(int Index) const;
    int LineCount() const;
    int LineOfChar(int Pos) const;
    String DisplayText(int From, int Count) const;
    int PrefixWidth(int Line, int Offset) const;
    int LineWidth(int Line) const { return PrefixWidth(Line, LineAt(Line).Length); }
    int LineLeft(int Line) const;
    int LineTop(int Line) const;
    int LineEnd(int Line) const;
    int CharFromPoint(const TPoint& P) const;
    TPoint PointOfChar(int Pos) const;
    void ResetRect();
    void Relayout();

    // --- caret, selection and scrolling ---
    void SetSel(int Anchor, int Caret);
    int WholeCharPos(int Pos) const;
    void MoveCaret(int Pos, bool Extend);
    int NextPos(int Pos) const;
    int PriorPos(int Pos) const;
    int WordRight(int Pos) const;
    int WordLeft(int Pos) const;
    void SelectWordAt(int Pos);
    void ScrollCaret();
    void ScrollTo(int TopLine, int ScrollX);
    void UpdateScrollBars();
    void ShowCaret(bool On);

    // --- message handlers ---
    LRESULT KeyDown(Word Key);
    LRESULT CharTyped(Char Ch);
    LRESULT MouseDown(LPARAM LParam, WPARAM Keys, bool Double);
    LRESULT MouseMove(LPARAM LParam);
    LRESULT MouseUp();
    LRESULT Scroll(bool Vert, WPARAM Code);
    LRESULT Clipboard(UINT Msg);
    LRESULT LineMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT StateMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    void Paint(TCanvas& Canvas) const;
    void PaintLine(TCanvas& Canvas, int Line) const;
    LRESULT PaintMessage(WPARAM WParam);

    HWND FWnd = 0;
    String FText;
    int FAnchor = 0; // the fixed end of the selection
    int FCaret = 0;  // the moving end, where the caret shows
    int FLimit = 0x7FFFFFFE;
    Char FPasswordChar = 0;
    bool FModified = false;
    bool FCanUndo = false;
    String FUndoText;
    int FUndoAnchor = 0;
    int FUndoCaret = 0;
    int FTypingEnd = -1;   // caret after the last typed character while typing merges into one undo step
    Char FPendingHigh = 0; // a typed high surrogate waiting for its low half; 0 when none
    mutable TRect FRect;   // formatting rectangle, client coordinates; follows the client area until set
    bool FRectSet = false;
    int FLeftMargin = 1;
    int FRightMargin = 1;
    int FTopLine = 0;   // first visible line of a multi-line window
    int FScrollX = 0;   // pixels scrolled to the left
    int FDesiredX = -1; // caret x that Up and Down keep; -1 when taken afresh
    bool FFocused = false;
    bool FCaretOn = false;
    bool FSelecting = false;
    bool FRedraw = true;
    bool FHasVBar = false; // the window was made with its scroll bars
    bool FHasHBar = false;
    TColor FColor = clWindow;
    TEditLayout* FOwnLayout = nullptr;                           // the owner's layout; not owned
    TOwnedPtr<TCanvas> FMeasure;                                 // holds the font; measures without a surface
    mutable std::vector<TLine> FLines;                           // cache: the visual lines
    mutable std::vector<std::vector<int>> FPrefix;               // cache: caret x offsets per line
    mutable std::unordered_map<String, std::vector<int>> FWraps; // cache: a hard line's breaks by its text
    mutable int FWrapWidth = -1;                                 // the width FWraps were made at
    mutable bool FLayoutValid = false;
    mutable int FLineHeight = 13;
};

} // namespace kx
