// RichTextFormat.h: the rich-text document (paragraphs of character runs) and its RTF reader and
// writer, for the subset the rich edit keeps: \rtf1, \ansicpg, font and colour tables, \b \i \ul
// \strike \fs \f \cf, \par \pard, \ql \qc \qr \qj, \fi \li \ri, bullets (\pn, \pntext), \uN with
// \ucN, \'hh, \tab and \line. Other control words are skipped, destinations that hold no body text
// (style sheet, info, pictures...) are skipped whole; text in other unknown groups is kept.
// The reader never throws and never recurses: truncated, unbalanced or mangled input loads as far
// as it makes sense. \'hh is read in Windows-1251 unless \ansicpg names another code page (then as
// Latin-1, the only other one the platform knows); the writer writes Windows-1251 and \uN for the
// rest. What the writer writes reads back as the same normalised document:
// font name, size in whole points, bold/italic/underline/strike-out, colour (clWindowText is the
// automatic colour); alignment, bullet, first/left/right indent in whole points. \qj reads as left
// (the platform's TAlignment has no justification). Sizes below 1 or above 1638 points are clamped.
// Text: a tab is U+0009 and \line is U+000B; paragraphs have no break characters.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <vector>

namespace kx {

struct TRtfCharFormat {
    String Name = u"Arial";
    int Size = 10; // points
    TFontStyles Style;
    TColor Color = clWindowText;
    bool operator==(const TRtfCharFormat&) const = default;
};

struct TRtfParaFormat {
    TAlignment Alignment = taLeftJustify;
    bool Bullet = false;
    int FirstIndent = 0; // points, relative to LeftIndent
    int LeftIndent = 0;  // points
    int RightIndent = 0; // points
    bool operator==(const TRtfParaFormat&) const = default;
};

struct TRtfRun {
    String Text;
    TRtfCharFormat Format;
    bool operator==(const TRtfRun&) const = default;
};

struct TRtfParagraph {
    std::vector<TRtfRun> Runs; // normalised: no empty run, no two neighbours with one format
    TRtfParaFormat Format;
    bool operator==(const TRtfParagraph&) const = default;
};

// At least one paragraph once read; an empty document is one empty paragraph.
struct TRtfDocument {
    std::vector<TRtfParagraph> Paragraphs;
    bool operator==(const TRtfDocument&) const = default;
};

// True when the bytes start (after blanks) with "{\rtf".
bool IsRtf(const Byte* Data, std::size_t Size);
// DroppedContent, when given, tells whether the text held content the document cannot keep, so that
// writing it back would lose it: pictures and objects, fields, tables, notes, headers and footers.
TRtfDocument ReadRtf(const Byte* Data, std::size_t Size, bool* DroppedContent = nullptr);
TBytes WriteRtf(const TRtfDocument& Document);
// Text in one format: CR LF, CR and LF each end a paragraph.
TRtfDocument PlainTextDocument(const String& Text, const TRtfCharFormat& Format);
// The document's text with CR LF between paragraphs.
String DocumentText(const TRtfDocument& Document);
// Drops empty runs and merges neighbours of one format; adds a paragraph to an empty document.
void NormaliseDocument(TRtfDocument& Document);

} // namespace kx
