/*
 * Checks the conversion between RTF bytes and a document of paragraphs, each a list of formatted
 * runs. Documents built with the small helpers go through the writer and back and must compare
 * equal, while hand-written RTF goes through the reader alone and is compared by text, by format
 * or by the flag for dropped content. Tables of cases drive most of this, with the name of each
 * case put into the failure trace. Damaged input has to yield what text it can, and what is read
 * from the damaged files on disk must itself survive a round trip.
 */
#include "platform/ui/RichTextFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace kx {
namespace {

// The length travels with the view, so input containing zero bytes, as a damaged file may, is
// passed on whole.
TRtfDocument Read(std::string_view Rtf) {
    return ReadRtf(reinterpret_cast<const Byte*>(Rtf.data()), Rtf.size());
}

TRtfDocument RoundTrip(const TRtfDocument& Document) {
    const TBytes Bytes = WriteRtf(Document);
    return ReadRtf(Bytes.data(), Bytes.size());
}

// The defaults give a plain run. clWindowText serves as the automatic colour, which the reader
// must give back for text without a colour of its own.
TRtfCharFormat Format(const char16_t* Name, int Size, TFontStyles Style = {}, TColor Color = clWindowText) {
    return TRtfCharFormat{Name, Size, Style, Color};
}

TRtfParagraph Paragraph(std::vector<TRtfRun> Runs, TRtfParaFormat Para = {}) {
    return TRtfParagraph{std::move(Runs), Para};
}

const TFontStyles Bold = TFontStyles().Include(TFontStyle::fsBold);
const TFontStyles AllStyles = TFontStyles()
                                  .Include(TFontStyle::fsBold)
                                  .Include(TFontStyle::fsItalic)
                                  .Include(TFontStyle::fsUnderline)
                                  .Include(TFontStyle::fsStrikeOut);

struct RoundTripCase {
    const char* What;
    TRtfDocument Document;
};

// The comparison is exact, so a case can hold only what the format keeps. An empty document is
// therefore one paragraph without runs, not a list of none: the reader gives at least one
// paragraph even for no input. Empty paragraphs still carry their alignment, "\v" is a line break
// inside a paragraph, and U+1F600 needs two UTF-16 units and so two escapes.
std::vector<RoundTripCase> RoundTripCases() {
    const TRtfCharFormat Plain = Format(u"Arial", 10);
    return {
        {"one plain run", {{Paragraph({{u"Hello", Plain}})}}},
        {"bold, italic, underline and strike-out runs",
         {{Paragraph({{u"b", Format(u"Arial", 10, Bold)},
                      {u"i", Format(u"Arial", 10, TFontStyles().Include(TFontStyle::fsItalic))},
                      {u"u", Format(u"Arial", 10, TFontStyles().Include(TFontStyle::fsUnderline))},
                      {u"s", Format(u"Arial", 10, TFontStyles().Include(TFontStyle::fsStrikeOut))},
                      {u"all", Format(u"Arial", 10, AllStyles)}})}}},
        {"fonts and sizes",
         {{Paragraph({{u"a", Format(u"Times New Roman", 24)}, {u"b", Format(u"Courier New", 8)}, {u"c", Plain}})}}},
        {"colours and the automatic colour",
         {{Paragraph({{u"red", Format(u"Arial", 10, {}, clRed)},
                      {u"blue", Format(u"Arial", 10, {}, static_cast<TColor>(RGB(1, 2, 250)))},
                      {u"auto", Plain}})}}},
        {"alignments and indents",
         {{Paragraph({{u"left", Plain}}, {taLeftJustify, false, 10, 20, 30}),
           Paragraph({{u"centre", Plain}}, {taCenter, false, -15, 30, 0}),
           Paragraph({{u"right", Plain}}, {taRightJustify, false, 0, 0, 72})}}},
        {"bullets", {{Paragraph({{u"one", Plain}}, {taLeftJustify, true, -10, 20, 0}), Paragraph({{u"two", Plain}})}}},
        {"Cyrillic in the code page", {{Paragraph({{u"Привет, Ёжик! №5 «ок»", Format(u"Таймс", 10)}})}}},
        {"characters outside the code page", {{Paragraph({{u"\u00e9\u4e2d\u20ac\U0001F600 \u0100\uffff", Plain}})}}},
        {"special characters, tabs and line breaks", {{Paragraph({{u"a\\b{c}d\te\vf", Plain}})}}},
        {"empty paragraphs between text",
         {{Paragraph({}), Paragraph({{u"x", Plain}}, {taCenter}), Paragraph({}, {taRightJustify})}}},
        {"an empty document", {{Paragraph({})}}},
    };
}

TEST(RichTextFormatTest, WhatTheWriterWritesReadsBackIdentically) {
    for (const RoundTripCase& Case : RoundTripCases()) {
        SCOPED_TRACE(Case.What);
        const TRtfDocument Back = RoundTrip(Case.Document);
        EXPECT_EQ(Back, Case.Document);
        EXPECT_EQ(DocumentText(Back), DocumentText(Case.Document));
        // and it stays so over a second trip
        EXPECT_EQ(WriteRtf(Back), WriteRtf(Case.Document));
    }
}

TEST(RichTextFormatTest, WriterUsesTheCodePageAndUnicodeEscapes) {
    const TBytes Bytes = WriteRtf({{Paragraph({{u"Жа\u4e2d", Format(u"Arial", 10)}})}});
    const std::string Text(Bytes.begin(), Bytes.end());
    EXPECT_NE(Text.find("\\ansicpg1251"), std::string::npos);
    EXPECT_NE(Text.find("\\'C6\\'E0"), std::string::npos); // Windows-1251 for Ж and а
    // 20013 is U+4E2D in decimal, and the "?" is what a reader without Unicode support shows in
    // its place.
    EXPECT_NE(Text.find("\\u20013?"), std::string::npos);
    EXPECT_TRUE(IsRtf(Bytes.data(), Bytes.size()));
}

// Text is the expected text of the whole document, with "\r\n" between paragraphs.
struct ForeignCase {
    const char* What;
    const char* Rtf;
    const char16_t* Text;
};

constexpr ForeignCase ForeignCases[] = {
    {"unknown control words", "{\\rtf1\\ansi\\viewkind4\\nouicompat Hello \\lang1049\\kerning2 world}", u"Hello world"},
    {"ignorable destinations", "{\\rtf1{\\*\\generator Foo 1.0;}{\\*\\mystery {nested} text}A{\\*\\bkmkstart x}B}",
     u"AB"},
    {"an unknown group keeps its text", "{\\rtf1 one {\\strangeword two} three}", u"one two three"},
    {"style sheet and info skipped", "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}Body}",
     u"Body"},
    {"pictures and binary data skipped", "{\\rtf1 a{\\pict\\wmetafile8 0123abcdef}b\\bin3 {}xc}", u"abc"},
    {"a field shows its result", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", u"link"},
    {"Unicode with a two-byte fallback", "{\\rtf1\\uc2 x\\u1046\\'C6\\'C6y\\uc1\\u-10179?\\u-8704?}",
     u"x\u0416y\U0001F600"},
    {"hex in the default code page", "{\\rtf1 \\'cf\\'f0\\'e8}", u"При"},
    {"hex in another code page as Latin-1", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", u"caf\u00e9"},
    {"escaped symbols", "{\\rtf1 a\\~b\\{\\}\\\\}", u"a\u00a0b{}\\"},
    {"paragraphs by \\par and by a backslash at a line end", "{\\rtf1 a\\par b\\\nc}", u"a\r\nb\r\nc"},
};

TEST(RichTextFormatTest, ForeignDocumentsKeepTheirText) {
    for (const ForeignCase& Case : ForeignCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(DocumentText(Read(Case.Rtf)), Case.Text);
    }
}

// The input uses RTF units: \li720 and \fi-360 are twentieths of a point, giving 36 and -18, and
// \fs30 is half points, giving 15. Text before any \fs has the default size of 12, and \deff1
// makes it Arial without an \f. Justified text has no counterpart and becomes left-aligned. The
// \pntext and \pn groups end up as the bullet flag and add no text.
TEST(RichTextFormatTest, ForeignFormattingMapsOntoTheSubset) {
    const TRtfDocument Document =
        Read("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss{\\*\\panose 0}Arial;}}"
             "{\\colortbl;\\red255\\green0\\blue0;}\\pard\\qj\\li720\\fi-360 plain \\b\\fs30 bold\\b0 \\cf1\\f0 red"
             "\\par\\pard\\qr{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}item}");
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end.
    ASSERT_EQ(Document.Paragraphs.size(), 2u);
    const TRtfParagraph& First = Document.Paragraphs[0];
    EXPECT_EQ(First.Format, (TRtfParaFormat{taLeftJustify, false, -18, 36, 0}));
    ASSERT_EQ(First.Runs.size(), 3u);
    EXPECT_EQ(First.Runs[0], (TRtfRun{u"plain ", Format(u"Arial", 12)}));
    EXPECT_EQ(First.Runs[1], (TRtfRun{u"bold", Format(u"Arial", 15, Bold)}));
    EXPECT_EQ(First.Runs[2], (TRtfRun{u"red", Format(u"Times", 15, {}, static_cast<TColor>(RGB(255, 0, 0)))}));
    // \pard cleared the indents of the first paragraph, so only the alignment and the bullet are
    // set here.
    EXPECT_EQ(Document.Paragraphs[1].Format, (TRtfParaFormat{taRightJustify, true, 0, 0, 0}));
    EXPECT_EQ(DocumentText(Document), u"plain boldred\r\nitem");
}

TEST(RichTextFormatTest, PlainTextLoadsInOneStyle) {
    const TRtfCharFormat Style = Format(u"Courier New", 9, Bold, clBlue);
    // "\r\n", a lone "\n" and a lone "\r" each end one line, so "\r\r" leaves an empty paragraph
    // and the total is five. The last line looks like RTF but must stay as literal text.
    const TRtfDocument Document = PlainTextDocument(u"one\r\ntwo\nthree\r\r{\\rtf}", Style);
    ASSERT_EQ(Document.Paragraphs.size(), 5u);
    EXPECT_EQ(DocumentText(Document), u"one\r\ntwo\r\nthree\r\n\r\n{\\rtf}");
    for (const TRtfParagraph& Paragraph : Document.Paragraphs) {
        for (const TRtfRun& Run : Paragraph.Runs) {
            EXPECT_EQ(Run.Format, Style);
        }
        EXPECT_EQ(Paragraph.Format, TRtfParaFormat());
    }
}

struct BrokenCase {
    const char* What;
    const char* Rtf;
    const char16_t* Text;
};

constexpr BrokenCase BrokenCases[] = {
    {"truncated in the text", "{\\rtf1 Hello wor", u"Hello wor"},
    {"truncated in a control word", "{\\rtf1 Hello\\par wor\\b", u"Hello\r\nwor"},
    {"truncated in a hex escape", "{\\rtf1 ab\\'c", u"ab"},
    {"truncated in the font table", "{\\rtf1{\\fonttbl{\\f0 Ari", u""},
    {"extra closing braces", "{\\rtf1 a}}}b}", u"ab"},
    {"unclosed groups", "{\\rtf1 a{\\b b{\\i c", u"abc"},
    {"a bad hex escape", "{\\rtf1 a\\'zzb}", u"ab"},
    {"a huge parameter", "{\\rtf1\\fs99999999999999999999 a\\u99999999 b\\bin99999999999}", u"ab"},
    {"a colour index past the table", "{\\rtf1{\\colortbl;}\\cf40 a}", u"a"},
    {"not RTF at all", "plain words", u"plain words"},
    {"nothing", "", u""},
};

TEST(RichTextFormatTest, BrokenDocumentsLoadWhatTheyCan) {
    for (const BrokenCase& Case : BrokenCases) {
        SCOPED_TRACE(Case.What);
        const TRtfDocument Document = Read(Case.Rtf);
        EXPECT_EQ(DocumentText(Document), Case.Text);
        // Holds even for the empty input, so code that uses the document may rely on a first
        // paragraph.
        EXPECT_FALSE(Document.Paragraphs.empty());
    }
}

// A reader that recursed for each brace could run out of stack at 200000 levels. Text nested too
// deep is given up, but the closing braces must still be matched, or " after" would be taken for
// part of the skipped groups.
TEST(RichTextFormatTest, DeepNestingNeitherCrashesNorLosesTheOuterText) {
    std::string Rtf = "{\\rtf1 before";
    Rtf += std::string(200000, '{') + "deep" + std::string(200000, '}') + " after}";
    EXPECT_EQ(DocumentText(Read(Rtf)), u"before after");
}

TEST(RichTextFormatTest, TheBrokenCorpusLoads) {
    int Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(KX_PLATFORM_TEST_DATA "/broken/rtf")) {
        SCOPED_TRACE(Entry.path().string());
        std::ifstream In(Entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        const TRtfDocument Document = Read(Bytes);
        // Whatever the reader makes of a damaged file must be a document the writer can store
        // without change.
        EXPECT_EQ(RoundTrip(Document), Document);
        ++Count;
    }
    // Without this an empty folder would pass with nothing tested.
    EXPECT_GT(Count, 0);
}

// A reader that drops content a write would lose says so, so that an editor can refuse to rewrite
// such a document; skipped metadata and what the document models do not count.
TEST(RichTextFormatTest, ContentTheDocumentCannotHoldIsReported) {
    // A field counts as a loss although its result stays as text, because the link behind it would
    // be gone after a rewrite. A \pict inside the skipped \info group does not count, so the words
    // in a skipped group must not set the flag.
    const struct {
        const char* What;
        std::string_view Rtf;
        bool Dropped;
    } Cases[] = {
        {"picture", R"({\rtf1 a{\pict\wmetafile8 0102}b})", true},
        {"shape picture", R"({\rtf1{\*\shppict{\pict\pngblip 00}}x})", true},
        {"embedded object", R"({\rtf1{\object\objemb{\*\objdata 00}}x})", true},
        {"table", R"({\rtf1\trowd\cellx1000 a\intbl\cell\row})", true},
        {"field", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", true},
        {"footnote", R"({\rtf1 body{\footnote note}})", true},
        {"header", R"({\rtf1{\header head}body})", true},
        {"formatting", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\f0\cf1\b\qc\li200 x\par})",
         false},
        {"metadata", R"({\rtf1{\info{\title T}{\author A}}{\*\generator G;}{\stylesheet{\s0 Normal;}}text})", false},
        {"a picture word inside skipped metadata", R"({\rtf1{\info{\title \pict}}text})", false},
        {"bullets", R"({\rtf1{\pntext *\tab}{\*\pn\pnlvlblt{\pntxtb *}}x\par})", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // Starts as the opposite of the expected answer, so a reader that never sets the flag
        // fails in the false cases as well as in the true ones.
        bool Dropped = !C.Dropped;
        ReadRtf(reinterpret_cast<const Byte*>(C.Rtf.data()), C.Rtf.size(), &Dropped);
        EXPECT_EQ(Dropped, C.Dropped);
    }
}

} // namespace
} // namespace kx
