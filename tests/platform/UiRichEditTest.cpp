// Tests of the rich edit on the headless backend: typing and styling, undo, refused changes,
// paragraph formats, streams, clipboard, the event mask and messages, printing and painting.
#include "platform/ui/RichEdit.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ExtDialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace kx {
namespace {

// Exercises a rich edit by injecting keys, mouse events and window messages, then reading back its
// text, formats, line numbers or painted pixels. The fixture gives each case an empty, focused
// edit on a borderless form, and input takes effect once the message queue has been pumped.
// Positions are offsets into the text, where a paragraph break takes two characters; many expected
// numbers below depend on that. Layout cases compare the control's answers with positions it
// reports for single characters or with a second, freshly loaded control.
const TFontStyles BoldStyle = TFontStyles().Include(TFontStyle::fsBold);

// A descendant that refuses formatting and pasting by not passing the messages on.
class TRefusingRichEdit : public TRichEdit {
protected:
    // Answering 0 without calling the inherited handler stops the change before it reaches the
    // document, so nothing becomes modified or undoable.
    void EMSetCharFormat(TMessage& Message) override { Message.Result = 0; }
    void EMSetParaFormat(TMessage& Message) override { Message.Result = 0; }
    void WMPaste(TMessage& Message) override { Message.Result = 0; }
};

// Pumps the queue after the injected keys, so the caller can read the control's new state at once.
void RichType(const char16_t* Text) {
    HeadlessBackend().TypeText(Text);
    Application()->ProcessMessages();
}

void Stroke(Word Key, bool Shift = false, bool Ctrl = false) {
    HeadlessBackend().KeyStroke(Key, Shift, Ctrl);
    Application()->ProcessMessages();
}

class UiRichEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 360, 240);
        Edit = Add(New<TRichEdit>(Form));
        Form->Show();
        Application()->ProcessMessages();
        // Keys from the backend go to the focused window, so the edit must have the focus before a
        // case types anything.
        Edit->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }

    // Controls added later get the same bounds and therefore lie over the fixture's edit. They are
    // created with the form as owner, which is why TearDown frees only the form.
    template <class T> T* Add(T* Control) {
        Control->SetBounds(10, 10, 330, 200);
        Control->SetParent(Form);
        return Control;
    }
    // The start goes first because the length is counted from it. A length of 0 just places the
    // caret.
    void Select(int Start, int Length) {
        Edit->SetSelStart(Start);
        Edit->SetSelLength(Length);
    }
    TForm* Form = nullptr;
    TRichEdit* Edit = nullptr;
};

TEST_F(UiRichEditTest, TypingAndMakingBoldAndTheSelectionReportsMixedStyles) {
    RichType(u"hello world");
    Select(0, 5);
    Edit->SelAttributes()->SetStyle(BoldStyle);
    EXPECT_EQ(Edit->Text(), u"hello world");
    EXPECT_TRUE(Edit->CharFormatAt(4).Style.Contains(TFontStyle::fsBold));
    EXPECT_FALSE(Edit->CharFormatAt(5).Style.Contains(TFontStyle::fsBold));

    Select(3, 5); // "lo wo": bold and plain
    // Bold differs within the selection, so it is not consistent, while the face is the same
    // throughout. Style() then leaves bold out, although the selection begins in bold text.
    EXPECT_FALSE(Edit->SelAttributes()->ConsistentAttributes().Contains(TConsistentAttribute::caBold));
    EXPECT_TRUE(Edit->SelAttributes()->ConsistentAttributes().Contains(TConsistentAttribute::caFace));
    EXPECT_FALSE(Edit->SelAttributes()->Style().Contains(TFontStyle::fsBold));
    Select(0, 5);
    EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(TFontStyle::fsBold));

    // Typing goes on in the format before the caret; a format set at the caret holds for typing.
    Select(5, 0);
    RichType(u"!");
    EXPECT_TRUE(Edit->CharFormatAt(5).Style.Contains(TFontStyle::fsBold));
    // The inserted "!" made the text 12 characters long, so 12 is its end. The colour and size set
    // there change no existing character: the "d" at 11 keeps the default and only the "X" typed
    // next takes them.
    Select(12, 0);
    Edit->SelAttributes()->SetColor(clRed);
    Edit->SelAttributes()->SetSize(20);
    RichType(u"X");
    EXPECT_EQ(Edit->CharFormatAt(12).Color, clRed);
    EXPECT_EQ(Edit->CharFormatAt(12).Size, 20);
    EXPECT_EQ(Edit->CharFormatAt(11).Color, Edit->DefAttributes()->Color());
    Edit->CheckInvariants();
}

// Typing without a break is one undo step. The formatting between "abc" and "de" splits the typing
// into two runs, so three undos, newest first, lead back to the empty text.
TEST_F(UiRichEditTest, UndoTakesBackFormattingAndRunsOfTypingStepByStep) {
    RichType(u"abc");
    Select(0, 3);
    Edit->SelAttributes()->SetStyle(BoldStyle);
    Select(3, 0);
    RichType(u"de");
    EXPECT_EQ(Edit->Text(), u"abcde");
    Stroke('Z', false, true); // the run "de"
    EXPECT_EQ(Edit->Text(), u"abc");
    EXPECT_TRUE(Edit->CharFormatAt(0).Style.Contains(TFontStyle::fsBold));
    Edit->Undo(); // the bold
    EXPECT_EQ(Edit->Text(), u"abc");
    EXPECT_FALSE(Edit->CharFormatAt(0).Style.Contains(TFontStyle::fsBold));
    Edit->Undo(); // the typing of "abc"
    EXPECT_EQ(Edit->Text(), u"");
    EXPECT_FALSE(Edit->CanUndo());
    Edit->CheckInvariants();
}

TEST_F(UiRichEditTest, ARefusedFormattingChangeLeavesTheTextAsItWas) {
    auto* Refusing = Add(New<TRefusingRichEdit>(Form));
    Refusing->SetDocument(PlainTextDocument(u"one\r\ntwo", TRtfCharFormat()));
    Refusing->SetSelStart(0);
    // Seven characters reach from "one" across the break into "two", so both paragraphs would
    // change if the messages were passed on. The whole text is 3 + 2 + 3 = 8 characters, hence
    // Document(0, 8).
    Refusing->SetSelLength(7);
    const TRtfDocument Before = Refusing->Document(0, 8);
    Refusing->SelAttributes()->SetStyle(BoldStyle);
    Refusing->SelAttributes()->SetColor(clRed);
    Refusing->Paragraph()->SetAlignment(taCenter);
    Clipboard()->SetAsText(u"pasted");
    Refusing->PasteFromClipboard();
    EXPECT_EQ(Refusing->Document(0, 8), Before);
    EXPECT_EQ(Refusing->Text(), u"one\r\ntwo");
    // Loading the document does not count as a change, so these two checks would catch a refused
    // call that still left a trace.
    EXPECT_FALSE(Refusing->Modified());
    EXPECT_FALSE(Refusing->CanUndo());
}

TEST_F(UiRichEditTest, ParagraphFormatsApplyToTheTouchedParagraphsAndFollowABreak) {
    Edit->Lines()->SetText(u"first\r\nsecond\r\nthird");
    // "first" takes 0 to 4, its break 5 and 6, and "second" starts at 7. The selection from 2 up
    // to 8 holds just one letter of it, yet the whole paragraph is formatted.
    Select(2, 6); // from "first" into "second"
    Edit->Paragraph()->SetAlignment(taCenter);
    Edit->Paragraph()->SetNumbering(TNumberingStyle::nsBullet);
    Edit->Paragraph()->SetLeftIndent(20);
    Edit->Paragraph()->SetFirstIndent(-10);
    Edit->Paragraph()->SetRightIndent(5);
    // The order of values is alignment, bullet, first indent, left indent, right indent, so -10
    // stands before 20.
    const TRtfParaFormat Expected{taCenter, true, -10, 20, 5};
    EXPECT_EQ(Edit->ParaFormatAt(0), Expected);
    EXPECT_EQ(Edit->ParaFormatAt(1), Expected);
    EXPECT_EQ(Edit->ParaFormatAt(2), TRtfParaFormat());
    EXPECT_EQ(Edit->Paragraph()->Numbering(), TNumberingStyle::nsBullet);
    // Return at the end of "first" makes an empty paragraph 1 that inherits the format, and pushes
    // "third" from index 2 to 3 with its default format intact.
    Select(5, 0);
    Stroke(VK_RETURN);
    EXPECT_EQ(Edit->Lines()->Count(), 4);
    EXPECT_EQ(Edit->ParaFormatAt(1), Expected);
    EXPECT_EQ(Edit->ParaFormatAt(3), TRtfParaFormat());
    Edit->CheckInvariants();
}

TEST_F(UiRichEditTest, LinesEditParagraphsAndLeaveTheOthersFormatted) {
    Edit->Lines()->Add(u"one");
    Edit->Lines()->Add(u"two");
    Edit->Lines()->Insert(0, u"zero");
    EXPECT_EQ(Edit->Text(), u"zero\r\none\r\ntwo");
    Select(5, 3);
    Edit->SelAttributes()->SetStyle(BoldStyle);
    Edit->Paragraph()->SetAlignment(taCenter);
    Edit->Lines()->Put(2, u"TWO");
    Edit->Lines()->Delete(0);
    EXPECT_EQ(Edit->Text(), u"one\r\nTWO");
    EXPECT_EQ(Edit->Lines()->Count(), 2);
    EXPECT_TRUE(Edit->CharFormatAt(0).Style.Contains(TFontStyle::fsBold));
    EXPECT_EQ(Edit->ParaFormatAt(0).Alignment, taCenter);
    EXPECT_EQ(Edit->ParaFormatAt(1).Alignment, taLeftJustify);
    Select(0, 5); // "one" and its break, replaced by a new paragraph
    // The inserted break takes the place of the removed one, so "TWO" stays a paragraph of its own
    // and keeps its left alignment, while "new" takes over the centring.
    Edit->SetSelText(u"new\r\n");
    EXPECT_EQ(Edit->ParaFormatAt(0).Alignment, taCenter);
    EXPECT_EQ(Edit->ParaFormatAt(1).Alignment, taLeftJustify);
    // Removing the last line also removes the break before it, or the text would be left as "new"
    // with an empty line after it.
    Edit->Lines()->Delete(1);
    EXPECT_EQ(Edit->Text(), u"new");
    Edit->Lines()->Clear();
    // An empty text counts as no lines, not as one empty line.
    EXPECT_EQ(Edit->Lines()->Count(), 0);
    Edit->CheckInvariants();
}

TEST_F(UiRichEditTest, StreamsCarryRtfOrPlainText) {
    // The second run differs from the first in font, size, style and colour, and holds a Chinese
    // character after Cyrillic letters, so the round trip covers run borders as well as characters
    // beyond one code page.
    TRtfCharFormat Red{u"Courier New", 14, BoldStyle, clRed};
    const TRtfDocument Document{
        {TRtfParagraph{{{u"Привет ", TRtfCharFormat()}, {u"мир\u4e2d", Red}}, {taRightJustify, true, 0, 10, 0}},
         TRtfParagraph{{{u"second", TRtfCharFormat()}}, {}}}};
    Edit->SetDocument(Document);
    TBytesStream Stream;
    Edit->Lines()->SaveToStream(Stream);
    auto* Other = Add(New<TRichEdit>(Form));
    // Saving leaves the stream at its end, so it is rewound before each load.
    Stream.SetPosition(0);
    Other->Lines()->LoadFromStream(Stream);
    // The length may exceed the text; the range is cut at the end, so 1000 asks for the whole
    // document.
    EXPECT_EQ(Other->Document(0, 1000), Document);
    EXPECT_FALSE(Other->Modified());
    EXPECT_EQ(Other->Lines()->Count(), 2);
    EXPECT_EQ(Other->Lines()->Get(1), u"second");

    // Plain text: the RTF itself loads as text in the default style, and saves as text.
    Other->SetPlainText(true);
    // Set before loading, because plain text takes the default format at that point. Positions 3
    // and 40 lie far enough apart to show that it is not just the beginning that gets it.
    Other->DefAttributes()->SetName(u"Courier New");
    Stream.SetPosition(0);
    Other->Lines()->LoadFromStream(Stream);
    EXPECT_EQ(Other->Text().substr(0, 6), u"{\\rtf1");
    EXPECT_EQ(Other->CharFormatAt(3).Name, u"Courier New");
    EXPECT_EQ(Other->CharFormatAt(40).Name, u"Courier New");
    TBytesStream Text;
    Edit->SetPlainText(true);
    Edit->SaveToStream(Text);
    // The text has a character outside the code page, so it goes out as UTF-8 with its mark.
    const TBytes Saved = Text.Bytes();
    // Guards the step over the three bytes of the UTF-8 mark below, which would run past the end
    // of a shorter result.
    ASSERT_GT(Saved.size(), 3u);
    EXPECT_EQ(Saved[0], 0xEF);
    EXPECT_EQ(Utf8ToUtf16(std::string(Saved.begin() + 3, Saved.end())), u"Привет мир\u4e2d\r\nsecond");
}

TEST_F(UiRichEditTest, CopyAndPasteKeepTheFormatsAndPlainTextTakesTheCaretFormat) {
    Edit->SetDocument(
        {{TRtfParagraph{{{u"ab", TRtfCharFormat{u"Arial", 10, BoldStyle, clRed}}, {u"cd", TRtfCharFormat()}}, {}}}});
    // Takes "b" from the red run and "c" from the default one, so the pasted pair must show a
    // format border between positions 4 and 5.
    Select(1, 2);
    Edit->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), u"bc");
    Select(4, 0);
    Stroke('V', false, true);
    EXPECT_EQ(Edit->Text(), u"abcdbc");
    EXPECT_EQ(Edit->CharFormatAt(4).Color, clRed);
    EXPECT_EQ(Edit->CharFormatAt(5), TRtfCharFormat());
    Select(0, 1);
    Edit->CutToClipboard();
    EXPECT_EQ(Edit->Text(), u"bcdbc");
    Clipboard()->SetAsText(u"xy");
    // The caret follows the pasted "c" in the default format, so the plain "xy" takes that format
    // and not the red one.
    Select(5, 0);
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->Text(), u"bcdbcxy");
    EXPECT_EQ(Edit->CharFormatAt(6), TRtfCharFormat());
    Edit->CheckInvariants();
}

TEST_F(UiRichEditTest, TheEventMaskGatesOnChangeAndSelectionChangesAreReported) {
    int Changes = 0;
    int SelectionChanges = 0;
    Edit->OnChange = [&](TObject*) { ++Changes; };
    Edit->OnSelectionChange = [&](TObject*) { ++SelectionChanges; };
    RichType(u"a");
    EXPECT_EQ(Changes, 1);
    EXPECT_GE(SelectionChanges, 1);
    EXPECT_EQ(Edit->Perform(EM_GETEVENTMASK, 0, 0), ENM_CHANGE | ENM_SELCHANGE);
    // With an empty mask the edit still changes, but the events are not raised: "b" is typed and
    // Changes stays at 1.
    Edit->Perform(EM_SETEVENTMASK, 0, 0);
    RichType(u"b");
    Stroke(VK_LEFT);
    EXPECT_EQ(Changes, 1);
    Edit->Perform(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
    SelectionChanges = 0;
    // The first Left moved the caret from 2 to 1 under the empty mask, so this one still has room
    // to go from 1 to 0 and is a real change of selection.
    Stroke(VK_LEFT);
    EXPECT_EQ(SelectionChanges, 1);
    EXPECT_EQ(Edit->Text(), u"ab");
}

TEST_F(UiRichEditTest, LineRectangleAndMarginMessagesAnswer) {
    Edit->Lines()->SetText(u"one\r\ntwo\r\nthree");
    EXPECT_EQ(Edit->Perform(EM_EXLINEFROMCHAR, 0, 0), 0);
    // "two" starts at 5 and "three" at 10, so 6 and 11 each fall on the second letter of their
    // line.
    EXPECT_EQ(Edit->Perform(EM_EXLINEFROMCHAR, 0, 6), 1);
    EXPECT_EQ(Edit->Perform(EM_EXLINEFROMCHAR, 0, 11), 2);
    TRect Area = Rect(20, 10, 200, 150);
    Edit->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&Area));
    TRect Back;
    Edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Back));
    EXPECT_EQ(Back, Area);
    // Both margins travel in one value, the left in the low word and the right in the high word: 3
    // and 4 here.
    Edit->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, (4 << 16) | 3);
    const LRESULT Margins = Edit->Perform(EM_GETMARGINS, 0, 0);
    EXPECT_EQ(Margins & 0xFFFF, 3);
    EXPECT_EQ((Margins >> 16) & 0xFFFF, 4);
}

// The window lays its text out in one font; a click must land where this control painted the text.
TEST_F(UiRichEditTest, ClicksAndDragsSelectWhatIsPaintedUnderTheMouse) {
    Edit->SetDocument(
        {{TRtfParagraph{{{u"BIG", TRtfCharFormat{u"Arial", 36, {}, clWindowText}}}, {}},
          TRtfParagraph{{{u"small text", TRtfCharFormat()}}, {}}, TRtfParagraph{{{u"last", TRtfCharFormat()}}, {}}}});
    Application()->ProcessMessages();
    Form->Update();
    TRect Area;
    Edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Area));
    const HWND Wnd = Edit->Handle();
    const int SecondLineY = Area.Top + 60; // below the 36-point line, inside the 10-point one
    HeadlessBackend().MouseDown(HeadlessBackend().ScreenPoint(Wnd, {Area.Left + 1, SecondLineY}));
    // The drag ends near the right edge, well past the last letter. That selects up to the end of
    // the line but not its break, so SelText has no line end.
    HeadlessBackend().MouseMove(HeadlessBackend().ScreenPoint(Wnd, {Area.Right - 2, SecondLineY}));
    HeadlessBackend().MouseUp(HeadlessBackend().ScreenPoint(Wnd, {Area.Right - 2, SecondLineY}));
    Application()->ProcessMessages();
    // "BIG" and its break take five characters, so the second paragraph starts at 5.
    EXPECT_EQ(Edit->SelStart(), 5);
    EXPECT_EQ(Edit->SelText(), u"small text");
}

// One paragraph in a large font that wraps into several lines of the control's width, and a
// short paragraph in the default format.
TRtfDocument WrappedDocument() {
    const TRtfCharFormat Large{u"Arial", 24, {}, clWindowText};
    // The large text has 45 characters and the break two, so "next" starts at 47 and the whole
    // text is 51 long.
    return {{TRtfParagraph{{{u"alpha beta gamma delta epsilon zeta eta theta", Large}}, {}},
             TRtfParagraph{{{u"next", TRtfCharFormat()}}, {}}}};
}

// The message packs x and y into one result, which is unpacked here. Callers also pass the text's
// length as the index, asking for the place after the last character.
TPoint PosOf(TRichEdit* Edit, int Index) {
    const LRESULT P = Edit->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(Index), 0);
    return {LParamX(P), LParamY(P)};
}

// The window's edit used to answer line messages by its own lines in the control's font, which
// neither wrap nor stand where the formatted text is painted.
TEST_F(UiRichEditTest, LineMessagesCountTheWrappedFormattedLines) {
    Edit->SetDocument(WrappedDocument());
    Application()->ProcessMessages();
    const int Size = static_cast<int>(Edit->Text().size());
    // The painted lines, from where each character stands: a line starts where y grows.
    std::vector<int> Starts{0};
    for (int I = 1; I <= Size; ++I) {
        if (PosOf(Edit, I).Y > PosOf(Edit, I - 1).Y) {
            Starts.push_back(I);
        }
    }
    // One start belongs to "next", so four mean that the large paragraph fills at least three
    // lines.
    ASSERT_GE(Starts.size(), 4u) << "the large paragraph wraps";
    TRect Area;
    Edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Area));
    EXPECT_GE(PosOf(Edit, Starts[1]).Y - Area.Top, 24) << "a line of 24 points is taller than the edit's font";
    EXPECT_EQ(Edit->Perform(EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(Starts.size()));
    for (int Line = 0; Line < static_cast<int>(Starts.size()); ++Line) {
        SCOPED_TRACE(Line);
        EXPECT_EQ(Edit->Perform(EM_LINEINDEX, static_cast<WPARAM>(Line), 0), Starts[Line]);
        EXPECT_EQ(Edit->Perform(EM_EXLINEFROMCHAR, 0, Starts[Line]), Line);
        // The last line gets an end two past the text, as if a break followed it; min() brings it
        // back to the real size. For "next" that gives 53 cut to 51, and 50 as its last character.
        const int End = Line + 1 < static_cast<int>(Starts.size()) ? Starts[Line + 1] : Size + 2;
        EXPECT_EQ(Edit->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(std::min(End, Size) - 1), 0), Line);
        // This is the line before the last one, the only line followed by a real break. Its length
        // leaves those two characters out, while a wrapped line's length includes the blank it
        // wrapped at.
        const bool LastOfParagraph = Line + 1 == static_cast<int>(Starts.size()) - 1;
        EXPECT_EQ(Edit->Perform(EM_LINELENGTH, static_cast<WPARAM>(Starts[Line]), 0),
                  (LastOfParagraph ? End - 2 : std::min(End, Size)) - Starts[Line]);
    }
}

// Asking for the count and then for each line's first index makes the control lay its text out,
// which is why one caller ignores the result.
std::vector<LRESULT> LineStarts(TRichEdit* Edit) {
    std::vector<LRESULT> Starts;
    const LRESULT Count = Edit->Perform(EM_GETLINECOUNT, 0, 0);
    for (LRESULT Line = 0; Line < Count; ++Line) {
        Starts.push_back(Edit->Perform(EM_LINEINDEX, static_cast<WPARAM>(Line), 0));
    }
    return Starts;
}

// The lines are kept between questions and only those from a changed paragraph on are laid out
// again: after each change they must be the lines a fresh load of the same document makes.
TEST_F(UiRichEditTest, LinesAfterAChangeAreTheLinesOfAFreshLayout) {
    TRtfDocument Document = WrappedDocument();
    // With the large paragraph doubled, the second copy starts at 47 and "next" at 94. A change at
    // 50 or later leaves the first paragraph alone, so its lines can be reused.
    Document.Paragraphs.insert(Document.Paragraphs.begin(), Document.Paragraphs[0]);
    Edit->SetDocument(Document);
    LineStarts(Edit); // laid out whole
    // The steps run in this order on the same document, so each starts from lines kept after the
    // one before. The last takes back the step just made.
    const std::function<void()> Changes[] = {
        [&] {
            Select(50, 0); // the second paragraph: the first one's lines are kept
            RichType(u"inserted words ");
        },
        [&] {
            Select(52, 0);
            Edit->Paragraph()->SetLeftIndent(40);
        },
        [&] {
            Select(60, 20);
            Edit->SelAttributes()->SetSize(8);
        },
        [&] {
            Select(55, 45); // into the last paragraph
            Edit->SetSelText(String());
        },
        [&] { Edit->Undo(); },
    };
    for (const std::function<void()>& Change : Changes) {
        Change();
        const std::vector<LRESULT> Kept = LineStarts(Edit);
        const TRtfDocument Now = Edit->Document(0, static_cast<int>(Edit->Text().size()));
        TOwnedPtr<TRichEdit> Fresh(New<TRichEdit>(Form));
        // Wrapping depends on the width, so the fresh control needs the same bounds for its lines
        // to be comparable. It is freed at the end of each pass.
        Fresh->SetBounds(Edit->Left(), Edit->Top(), Edit->Width(), Edit->Height());
        Fresh->SetParent(Form);
        Fresh->SetDocument(Now);
        EXPECT_EQ(Kept, LineStarts(Fresh.get()));
    }
}

TEST_F(UiRichEditTest, ArrowKeysMoveAlongTheWrappedFormattedLines) {
    Edit->SetDocument(WrappedDocument());
    Application()->ProcessMessages();
    auto LineIndex = [&](int Line) { return static_cast<int>(Edit->Perform(EM_LINEINDEX, Line, 0)); };
    Select(0, 0);
    Stroke(VK_DOWN);
    EXPECT_GE(Edit->SelStart(), LineIndex(1)) << "Down goes to the second painted line";
    EXPECT_LT(Edit->SelStart(), LineIndex(2));
    Stroke(VK_END);
    // The position after the blank is already the first one of the next line, so the caret has to
    // stop one earlier to remain on this line.
    EXPECT_EQ(Edit->SelStart(), LineIndex(2) - 1) << "End stops before the wrapped line's hanging blank";
    // An index of -1 asks for the line of the caret, or of the selection's start, instead of that
    // of a given character.
    EXPECT_EQ(Edit->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    Stroke(VK_HOME);
    EXPECT_EQ(Edit->SelStart(), LineIndex(1));
    Stroke(VK_DOWN, true);
    EXPECT_EQ(Edit->SelStart(), LineIndex(1)) << "Shift+Down keeps the anchor";
    EXPECT_GE(Edit->SelLength(), LineIndex(2) - LineIndex(1));
    const int Count = static_cast<int>(Edit->Perform(EM_GETLINECOUNT, 0, 0));
    // As many presses as there are lines are more than needed from here; the surplus ones must
    // leave the caret on the last line.
    for (int I = 0; I < Count; ++I) {
        Stroke(VK_DOWN);
    }
    EXPECT_EQ(Edit->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), Count - 1);
    EXPECT_GE(Edit->SelStart(), LineIndex(Count - 1)) << "the last line is the short paragraph";
    Stroke(VK_UP);
    EXPECT_EQ(Edit->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), Count - 2);
}

TEST_F(UiRichEditTest, ADoubleClickSelectsTheWordPaintedUnderTheMouse) {
    Edit->SetDocument(WrappedDocument());
    Application()->ProcessMessages();
    const int Line = 2; // a wrapped line: the window's own lines would hold other words there
    const int Start = static_cast<int>(Edit->Perform(EM_LINEINDEX, Line, 0));
    // Aims at the second character of the line and eight pixels below its top, so the point lies
    // inside the word and not on its edge.
    const TPoint P = PosOf(Edit, Start + 1);
    HeadlessBackend().ClickWindow(Edit->Handle(), {P.X, P.Y + 8});
    // The second click at the same point, with no time let pass between them, makes the pair a
    // double click.
    HeadlessBackend().ClickWindow(Edit->Handle(), {P.X, P.Y + 8});
    Application()->ProcessMessages();
    const String Text = Edit->Text();
    // The line begins with a word, so the next blank marks its end. The expected selection leaves
    // that blank out.
    const std::size_t WordEnd = Text.find(u' ', Start);
    EXPECT_EQ(Edit->SelStart(), Start);
    EXPECT_EQ(Edit->SelText(), Text.substr(Start, WordEnd - Start));
}

TEST_F(UiRichEditTest, PrintWritesAPdf) {
    Edit->Lines()->SetText(u"Printed text");
    const String FileName = Utf8ToUtf16(::testing::TempDir()) + u"kx_rich_print.pdf";
    Edit->SetPrintFileName(FileName);
    EXPECT_EQ(Edit->Print(u"Title"), FileName);
    std::ifstream In(Utf16ToUtf8(FileName), std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // A PDF file begins with these five bytes. Only this header is checked, not the printed text.
    EXPECT_EQ(Bytes.substr(0, 5), "%PDF-");
}

TEST_F(UiRichEditTest, PrintGoesWhereThePrintDialogChoseAndOnToThePrintJob) {
    Edit->Lines()->SetText(u"Printed text");
    const String FileName = Utf8ToUtf16(::testing::TempDir()) + u"kx_rich_dialog_print.pdf";
    // Stands in for the user: it picks the file and returns true as if the dialog had been
    // accepted.
    SetPrintDialogHook([&](TPrintDialog& Dialog) {
        Dialog.SetFileName(FileName);
        return true;
    });
    std::vector<String> Jobs;
    SetPrintJobHook([&](const String& File, const String& Title) { Jobs.push_back(File + u"|" + Title); });
    TOwnedPtr<TPrintDialog> Dialog(New<TPrintDialog>(nullptr));
    ASSERT_TRUE(Dialog->Execute());
    EXPECT_EQ(Edit->Print(u"Title"), FileName);
    // Both hooks refer to local variables of this test and are kept outside it, so they are
    // cleared before it returns. The printer's file name is shared too and would otherwise
    // redirect later printing.
    SetPrintDialogHook(nullptr);
    SetPrintJobHook(nullptr);
    Printer()->SetFileName(u"");
    EXPECT_EQ(Jobs, std::vector<String>{FileName + u"|Title"});
    std::ifstream In(Utf16ToUtf8(FileName), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()).substr(0, 5), "%PDF-");
}

// Text set flush against a formatting rectangle on the client's edge touched the border: the
// layout keeps a one-pixel inset inside whatever rectangle the window has. The selection's band
// starts where the first character does.
TEST_F(UiRichEditTest, TextKeepsAOnePixelInsetInsideTheFormattingRectangle) {
    Edit->SetDocument({{TRtfParagraph{{{u"WWW", TRtfCharFormat{u"Arial", 14, {}, clBlack}}}, {}}}});
    const struct {
        const char* What;
        int RectLeft; // -1: the window's own rectangle
        int BandLeft;
    } Cases[] = {
        {"the window's own rectangle", -1, 1},
        {"a rectangle flush with the client", 0, 1},
        {"a rectangle with a 6-pixel gutter", 6, 7},
    };
    // The image covers the whole window with its border, while the expected positions count from
    // the client area. Half the difference in width is the border on one side.
    const int Border = (Edit->Width() - Edit->ClientWidth()) / 2;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TRect Area = Rect(Case.RectLeft, 0, Edit->ClientWidth() - std::max(0, Case.RectLeft), Edit->ClientHeight());
        // A null rectangle tells the control to go back to its own one, which is the -1 case.
        Edit->Perform(EM_SETRECT, 0, Case.RectLeft < 0 ? 0 : reinterpret_cast<LPARAM>(&Area));
        Select(0, 1);
        Edit->Invalidate();
        Application()->ProcessMessages();
        Form->Update();
        const TWindowImage Image = GetWindowImage(Edit->Handle());
        const int Y = Border + 1; // above the glyphs, inside the band
        const Integer Band = static_cast<Integer>(ColorToRGB(clHighlight));
        // The pixel before the band and its first pixel are checked together, which fixes the edge
        // exactly; a band that starts too early fails here, one too late fails on the next line.
        EXPECT_NE(Image.PixelColor(Border + Case.BandLeft - 1, Y), Band);
        EXPECT_EQ(Image.PixelColor(Border + Case.BandLeft, Y), Band);
    }
}

// Runs that differ only in colour sit where the same text in one run does: no gap opens or closes
// where the colour changes.
TEST_F(UiRichEditTest, AColourChangeMovesNoCharacter) {
    const String Text = u"; красный и зелёный, blue.";
    auto Positions = [&](std::vector<TRtfRun> Runs) {
        Edit->SetDocument({{TRtfParagraph{std::move(Runs), {}}}});
        Application()->ProcessMessages();
        std::vector<int> X;
        for (int I = 0; I < static_cast<int>(Text.size()); ++I) {
            // The x coordinate is in the low word; y is dropped, since only shifts along the line
            // matter here.
            X.push_back(static_cast<int>(Edit->Perform(EM_POSFROMCHAR, I, 0) & 0xFFFF));
        }
        return X;
    };
    for (const char16_t* Font : {u"Arial", u"Tahoma", u"Courier New"}) {
        SCOPED_TRACE(Utf16ToUtf8(Font));
        const std::vector<int> Whole = Positions({{Text, TRtfCharFormat{Font, 10, {}, clBlack}}});
        // The cuts fall at 9 and 19, after each of the two colour words, so the second run starts
        // with a blank and the third with a comma. If run widths were rounded separately, the
        // later characters would drift.
        const std::vector<int> Split = Positions({{Text.substr(0, 9), TRtfCharFormat{Font, 10, {}, clRed}},
                                                  {Text.substr(9, 10), TRtfCharFormat{Font, 10, {}, clGreen}},
                                                  {Text.substr(19), TRtfCharFormat{Font, 10, {}, clBlue}}});
        EXPECT_EQ(Split, Whole);
    }
}

TEST_F(UiRichEditTest, PaintsRunsInTheirColours) {
    Edit->SetDocument({{TRtfParagraph{
        {{u"Red bold text ", TRtfCharFormat{u"Arial", 14, BoldStyle, clRed}}, {u"and plain", TRtfCharFormat()}}, {}}}});
    Application()->ProcessMessages();
    Form->Update();
    // The image is the form's, and the form has no border, so the edit's Left and Top can be used
    // directly as pixel coordinates.
    const TWindowImage Image = GetWindowImage(Form->Handle());
    int Red = 0;
    for (int Y = Edit->Top(); Y < Edit->Top() + 40; ++Y) {
        for (int X = Edit->Left(); X < Edit->Left() + 200; ++X) {
            // Only the exact red counts, so pixels blended at the glyphs' edges are left out; more
            // than 20 is a low bar that does not depend on the exact shapes.
            Red += Image.PixelColor(X, Y) == static_cast<Integer>(ColorToRGB(clRed)) ? 1 : 0;
        }
    }
    EXPECT_GT(Red, 20);
}

// Right and Bottom are exclusive, and the rectangle is in the image's own coordinates, so the
// caller has to pass one that fits the window it captured.
int CountRedPixels(const TWindowImage& Image, const TRect& R) {
    int Red = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        for (int X = R.Left; X < R.Right; ++X) {
            Red += Image.PixelColor(X, Y) == static_cast<Integer>(ColorToRGB(clRed)) ? 1 : 0;
        }
    }
    return Red;
}

TEST_F(UiRichEditTest, TheViewScrollsToKeepTheCaretInSight) {
    TRtfDocument Document;
    // Forty lines do not fit into the control's 200 pixels, so the red paragraph after them starts
    // out of sight.
    for (int I = 0; I < 40; ++I) {
        Document.Paragraphs.push_back({{{u"line", TRtfCharFormat()}}, {}});
    }
    Document.Paragraphs.push_back({{{u"RED END", TRtfCharFormat{u"Arial", 14, BoldStyle, clRed}}}, {}});
    Edit->SetDocument(Document);
    const TRect Window = Bounds(Edit->Left(), Edit->Top(), Edit->Width(), Edit->Height());
    Application()->ProcessMessages();
    Form->Update();
    // No red at first proves that loading leaves the view at the top; without this check the later
    // count could pass with no scrolling at all.
    EXPECT_EQ(CountRedPixels(GetWindowImage(Form->Handle()), Window), 0);
    // Only the caret is moved, to the end of the text. The red line can appear only if the view
    // follows it.
    Select(static_cast<int>(Edit->Text().size()), 0);
    Application()->ProcessMessages();
    Edit->Invalidate();
    Form->Update();
    EXPECT_GT(CountRedPixels(GetWindowImage(Form->Handle()), Window), 20);
}

} // namespace
} // namespace kx
