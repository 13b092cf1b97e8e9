// RichEditPages.cpp: the rich edit with formatted text, focused with a selection.
#include "RichEditPages.h"

#include "FoundationPages.h"

#include "platform/ui/Forms.h"
#include "platform/ui/RichEdit.h"

#include <string>

namespace kx {

namespace {

// Fills a rich edit with a document built in code and saves a picture of its window.
// SampleDocument assembles the paragraphs from runs, each with its own character format, and
// RichEditPages loads them into an edit on a shown form. The selection is set after the document,
// since its positions count through that text.
TRtfCharFormat CharFormat(const char16_t* Name, int Size, TFontStyles Style = {}, TColor Color = clWindowText) {
    return TRtfCharFormat{Name, Size, Style, Color};
}

// Each paragraph is a list of runs followed by its layout. The second paragraph changes format
// between runs on the same line, while the others hold one run each and vary the alignment, bullet
// or indents.
TRtfDocument SampleDocument() {
    const TFontStyles Bold = TFontStyles().Include(TFontStyle::fsBold);
    const TFontStyles Italic = TFontStyles().Include(TFontStyle::fsItalic);
    const TFontStyles Underline = TFontStyles().Include(TFontStyle::fsUnderline);
    const TFontStyles Strike = TFontStyles().Include(TFontStyle::fsStrikeOut);
    TRtfDocument Document;
    Document.Paragraphs.push_back(
        {{{u"Настройки шлюза", CharFormat(u"Arial", 16, Bold, static_cast<TColor>(RGB(0, 0, 128)))}}, {taCenter}});
    Document.Paragraphs.push_back(
        {{{u"Текст ", CharFormat(u"Arial", 10)},
          {u"жирный", CharFormat(u"Arial", 10, Bold)},
          {u", ", CharFormat(u"Arial", 10)},
          {u"курсив", CharFormat(u"Times New Roman", 12, Italic)},
          {u", ", CharFormat(u"Arial", 10)},
          {u"подчёркнутый", CharFormat(u"Arial", 10, Underline)},
          {u" и ", CharFormat(u"Arial", 10)},
          {u"зачёркнутый", CharFormat(u"Arial", 10, Strike)},
          {u"; красный", CharFormat(u"Arial", 10, {}, clRed)},
          {u" и зелёный.", CharFormat(u"Courier New", 10, {}, static_cast<TColor>(RGB(0, 128, 0)))}},
         {}});
    Document.Paragraphs.push_back(
        {{{u"Первый пункт списка", CharFormat(u"Arial", 10)}}, {taLeftJustify, true, 0, 18, 0}});
    Document.Paragraphs.push_back(
        {{{u"Второй пункт списка", CharFormat(u"Arial", 10)}}, {taLeftJustify, true, 0, 18, 0}});
    // The 24 is the first-line indent that the text speaks of. The sentence is long so that it
    // wraps and the later lines show without the indent.
    Document.Paragraphs.push_back({{{u"Абзац с отступом первой строки, который переносится по словам в пределах окна.",
                                     CharFormat(u"Arial", 10)}},
                                   {taLeftJustify, false, 24, 0, 0}});
    Document.Paragraphs.push_back(
        {{{u"По правому краю", CharFormat(u"Arial", 9, Italic)}}, {taRightJustify, false, 0, 0, 12}});
    return Document;
}

} // namespace

void RichEditPages(const char* Look) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"TRichEdit");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 440, 280);
    Form->SetColor(clBtnFace);
    auto* Edit = New<TRichEdit>(Form);
    Edit->SetBounds(10, 10, 410, 225);
    Edit->SetParent(Form);
    Form->Show();
    Edit->SetDocument(SampleDocument());
    Edit->SetFocus();
    // The heading has 15 characters. With its paragraph break counted as one position, the next
    // text starts at 16 and its bold word at 22, so 24 to 36 runs from inside the bold word to the
    // end of the italic one. The selection thus crosses a change of font.
    Edit->SetSelStart(24);
    Edit->SetSelLength(12);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), ("richedit-" + std::string(Look) + ".png").c_str());
    Form->Free();
}

} // namespace kx
