// RichEdit.h: the rich-text edit, TCustomRichEdit/TRichEdit.
//
// The window is the memo's native edit, which keeps text, selection, caret, mouse and keys; the
// control keeps the formatting beside it: a character format per text position and a paragraph
// format per paragraph (paragraphs are the CR LF separated lines of the window's text). After
// every change of the window's text the control lines its formats up with the new text by the
// changed middle (common prefix and suffix), and the inserted text takes the format typed at the
// caret, so typing, pasting and deleting in the window need no notice of their own.
// Formatting goes through EM_SETCHARFORMAT/EM_SETPARAFORMAT and clipboard editing through
// WM_CUT/WM_COPY/WM_PASTE/WM_CLEAR, so a descendant refuses a change by not passing it on.
// Message conventions here: EM_SETCHARFORMAT carries SCF_* in WParam and a TRichCharFormat* in
// LParam; EM_SETPARAFORMAT a TRichParaFormat* in LParam; both answer 1 when done. Undo restores
// text and formatting together, many steps deep; a run of typing is one step.
// The control paints its own runs (fonts, colours, alignment, indents, bullets) in the window's
// formatting rectangle (EM_SETRECT), scrolled to keep the caret in view. The window's edit takes its
// lines from that layout, so the mouse, the arrow keys and the line messages (EM_LINEFROMCHAR,
// EM_LINEINDEX, EM_LINELENGTH...) follow the wrapped, formatted lines that are painted. The layout
// is made lazily, a paragraph at a time as far as painting or a question needs, and a change drops
// only the lines from its paragraph on. Print renders pages into a PDF file (see Print).
// Invariant: FChars.size() == window text length, FParas.size() == CR LF count + 1.
#pragma once

#include "platform/classes/Strings.h"
#include "platform/ui/RichTextFormat.h"
#include "platform/ui/StdEdit.h"

#include <climits>
#include <vector>

namespace kx {

class TCustomRichEdit;
class TStream;
class TCanvas;

constexpr LPARAM ENM_CHANGE = 0x00000001;
constexpr LPARAM ENM_SELCHANGE = 0x00080000;

constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr Cardinal CFM_BOLD = 0x00000001;
constexpr Cardinal CFM_ITALIC = 0x00000002;
constexpr Cardinal CFM_UNDERLINE = 0x00000004;
constexpr Cardinal CFM_STRIKEOUT = 0x00000008;
constexpr Cardinal CFM_SIZE = 0x80000000;
constexpr Cardinal CFM_COLOR = 0x40000000;
constexpr Cardinal CFM_FACE = 0x20000000;
constexpr Cardinal CFM_STYLES = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;

constexpr Cardinal PFM_ALIGNMENT = 0x00000008;
constexpr Cardinal PFM_NUMBERING = 0x00000020;
constexpr Cardinal PFM_FIRSTINDENT = 0x00000001;
constexpr Cardinal PFM_LEFTINDENT = 0x00010000;
constexpr Cardinal PFM_RIGHTINDENT = 0x00000002;

struct TRichCharFormat {
    Cardinal Mask = 0; // the CFM_* members of Format to apply
    TRtfCharFormat Format;
};

struct TRichParaFormat {
    Cardinal Mask = 0; // the PFM_* members of Format to apply
    TRtfParaFormat Format;
};

enum class TConsistentAttribute { caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline };
using TConsistentAttributes = TSet<TConsistentAttribute, 7>;
enum class TAttributeType { atSelected, atDefaultText };
enum class TNumberingStyle { nsNone, nsBullet };

// The character format of the selection or the default; a mixed selection answers with its first
// character and leaves the mixed attributes out of ConsistentAttributes (Style holds the styles
// every character has).
class TTextAttributes : public TPersistent {
public:
    using TPersistent::Create;
    void Create(TCustomRichEdit* AOwner, TAttributeType AType) {
        TPersistent::Create();
        FOwner = AOwner;
        FType = AType;
    }

    TConsistentAttributes ConsistentAttributes() const;
    String Name() const { return Get().Name; }
    void SetName(const String& Value);
    int Size() const { return Get().Size; }
    void SetSize(int Value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles Value);
    TColor Color() const { return Get().Color; }
    void SetColor(TColor Value);
    void Assign(const TPersistent* Source) override;

private:
    TRtfCharFormat Get() const;
    void Apply(Cardinal Mask, const TRtfCharFormat& Format);

    TCustomRichEdit* FOwner = nullptr;
    TAttributeType FType = TAttributeType::atSelected;
};

// The paragraph format of the paragraph holding the selection's start; setting applies to every
// paragraph the selection touches. Indents are points.
class TParaAttributes : public TPersistent {
public:
    using TPersistent::Create;
    void Create(TCustomRichEdit* AOwner) {
        TPersistent::Create();
        FOwner = AOwner;
    }

    TAlignment Alignment() const { return Get().Alignment; }
    void SetAlignment(TAlignment Value);
    TNumberingStyle Numbering() const { return Get().Bullet ? TNumberingStyle::nsBullet : TNumberingStyle::nsNone; }
    void SetNumbering(TNumberingStyle Value);
    int FirstIndent() const { return Get().FirstIndent; }
    void SetFirstIndent(int Value);
    int LeftIndent() const { return Get().LeftIndent; }
    void SetLeftIndent(int Value);
    int RightIndent() const { return Get().RightIndent; }
    void SetRightIndent(int Value);

private:
    TRtfParaFormat Get() const;
    void Apply(Cardinal Mask, const TRtfParaFormat& Format);

    TCustomRichEdit* FOwner = nullptr;
};

// The paragraphs; loading and saving go through the control (RTF, or text when PlainText).
class TRichEditStrings : public TStrings {
public:
    using TStrings::Create;
    void Create(TCustomRichEdit* AOwner) {
        TStrings::Create();
        FOwner = AOwner;
    }

    Integer Count() const override;
    String Get(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;
    String Text() const override;
    void SetText(const String& Value) override;
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;

private:
    TCustomRichEdit* FOwner = nullptr;
};

class TCustomRichEdit : public TCustomMemo {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomRichEdit();
    ~TCustomRichEdit() override;
    void Create(TComponent* AOwner) override;

    TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
    TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
    TParaAttributes* Paragraph() const { return FParagraph.get(); }
    TRichEditStrings* Lines() const { return FRichLines.get(); }
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool Value) { FPlainText = Value; }

    // The document as RTF, or as text when PlainText; loading clears undo and Modified.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);
    TRtfDocument Document(int Start, int Length);
    void SetDocument(const TRtfDocument& Document);
    bool CanUndo() const { return !FUndo.empty(); }
    void Undo();
    // Renders the text into pages of a PDF and returns the file's name: PrintFileName when set,
    // else the printer's file (the print dialog's choice), else Title (made a file name) with ".pdf"
    // in the temporary folder. The finished file goes to the print job hook (a desktop printer).
    String Print(const String& Title);
    String PrintFileName() const { return FPrintFileName; }
    void SetPrintFileName(const String& Value) { FPrintFileName = Value; }

    TRtfCharFormat CharFormatAt(int Index) const;
    TRtfParaFormat ParaFormatAt(int Paragraph) const;
    int ParagraphOf(int Index) const;
    void CheckInvariants() const;

    TNotifyEvent OnSelectionChange;

protected:
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    // WM_PAINT that reaches the window's own procedure paints the runs.
    void DefaultHandler(TMessage& Message) override;
    void Change() override;
    // The default character format follows the control's font.
    void CMFontChanged(TMessage& Message) override;
    virtual void SelectionChange();
    void WMCut(TMessage& Message) override;
    void WMCopy(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMUndo(TMessage& Message) override;
    virtual void EMSetCharFormat(TMessage& Message);
    virtual void EMSetParaFormat(TMessage& Message);

private:
    friend class TTextAttributes;
    friend class TParaAttributes;
    friend class TRichEditStrings;

    struct TSnapshot {
        String Text;
        std::vector<Word> Chars;
        std::vector<TRtfParaFormat> Paras;
        int SelStart = 0;
        int SelLength = 0;
    };

    struct TLayoutLine;
    struct TLayout;
    struct TMeasures;
    // Lays paragraph P out at Width pixels from text position Pos and height Y, and moves both past it.
    void LayoutParagraph(TMeasures& Measures, int Width, int P, int& Pos, int& Y,
                         std::vector<TLayoutLine>& Lines) const;
    // Extends the cached layout in the formatting rectangle until it holds layout y StopY and
    // text position StopPos.
    void EnsureLayout(int StopY, int StopPos);
    // Drops the cached lines from the paragraph holding FromPos on (its text or format changed).
    void Reformat(int FromPos);
    // Drops every cached line and measure (the formats were renumbered or the default changed).
    void Remeasure();
    // Has the window's edit work by the cached lines.
    void AttachLayout();
    void PaintLine(TCanvas& Canvas, const TLayoutLine& Line, const TPoint& Origin, int SelFrom, int SelTo) const;
    // WM_PAINT as the window's own procedure answers it: into DC, or into the window when null.
    void PaintFormatted(HDC DC);
    void TakeFontAsDefault();
    void SyncWithWindow();
    void PushUndo();
    void Restore(const TSnapshot& Snapshot);
    void SetWindowTextQuietly(const String& Text);
    Word FormatIndex(const TRtfCharFormat& Format);
    void ApplyCharFormat(int Start, int End, Cardinal Mask, const TRtfCharFormat& Format);
    void CheckSelectionChange();
    void CopySelection();
    void PasteDocument(const TRtfDocument& Document);

    TOwnedPtr<TTextAttributes> FSelAttributes;
    TOwnedPtr<TTextAttributes> FDefAttributes;
    TOwnedPtr<TParaAttributes> FParagraph;
    TOwnedPtr<TRichEditStrings> FRichLines;
    String FShadow;                       // the window's text as the formats know it
    std::vector<TRtfCharFormat> FFormats; // the distinct character formats; FChars index it
    std::vector<Word> FChars;
    std::vector<TRtfParaFormat> FParas;
    TRtfCharFormat FDefault;
    bool FHasTyping = false; // FTyping is the format the next insertion takes
    TRtfCharFormat FTyping;
    std::vector<TSnapshot> FUndo;
    std::unique_ptr<TLayout> FLayout; // the cached lines, which the window's edit works by; made with the control
    int FScrollY = 0;                 // pixels of the layout above the formatting rectangle
    int FTypingEnd = -1;              // where the current run of typing ends; -1 when none runs
    bool FQuiet = false;              // the control sets the window's text itself
    LPARAM FEventMask = ENM_CHANGE | ENM_SELCHANGE;
    bool FCheckingSelection = false; // asking the window for the selection sends messages too
    int FLastSelStart = -1;
    int FLastSelLength = -1;
    bool FPlainText = false;
    String FPrintFileName;
};

class TRichEdit : public TCustomRichEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
