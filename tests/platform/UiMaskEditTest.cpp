// Tests of the masked edit on the headless backend: typing, deleting and pasting through injected
// keys against a table of masks, Text against EditText, FormatMaskText, validation and Reset.
// The process settings are Russian, so "/" shows as "." and ":" as ":".
#include "platform/ui/Mask.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx {
namespace {

// Values are compared in UTF-8 so that a failed check prints readable text, and so that expected
// values can also be written as plain narrow literals.
std::string MaskU8(const String& Text) {
    return Utf16ToUtf8(Text);
}

// The masks a date/time edit box builds from its edit formats ("!" + body + ";1; ").
constexpr const Char* DateMask = u"!99/99/9999;1; ";
// The field after the first semicolon decides whether Text keeps the literals, and the one after
// the second gives the character shown in a blank place. With "1" and a space, as here, EditText
// and Text read the same.
constexpr const Char* TimeMask = u"!99:99:99;1; ";
// The backslashes make the parentheses literals. With "0" the literals stay out of Text: after
// typing 555 the box shows "(555)___-____" and Text is "555".
constexpr const Char* PhoneMask = u"!\\(999\\)000-0000;0;_";

// One input step: a key stroke with modifiers, text typed as characters, or a paste of Clip.
struct MaskStep {
    // Counts only when Text is null, because Play looks at Text first.
    Word MaskKey = 0;
    bool Shift = false;
    bool Ctrl = false;
    const Char* Text = nullptr;
    // Put on the clipboard before the step's key is sent. It does not paste by itself, so Paste
    // combines it with Ctrl+V.
    const Char* Clip = nullptr;
};

// The helpers fill MaskStep by position, so a change in the order of its fields must be made in
// all three of them.
MaskStep MaskKey(Word K, bool Shift = false, bool Ctrl = false) {
    return {K, Shift, Ctrl, nullptr, nullptr};
}
// The whole text is one step: Play hands it over in one call and only then processes the messages.
MaskStep MaskType(const Char* Text) {
    return {0, false, false, Text, nullptr};
}
MaskStep Paste(const Char* Clip) {
    return {'V', false, true, nullptr, Clip};
}

// With Allow left at true this behaves as a plain TMaskEdit. A test sets Allow to false to see
// that no way of editing gets past EditCanModify.
class RefusingMaskEdit : public TMaskEdit {
public:
    bool Allow = true;

protected:
    bool EditCanModify() override { return Allow; }
};

// Declared ahead because Check takes a case by reference inside the fixture, while the struct
// itself is defined after it.
struct MaskKeyCase;

// Each test gets a visible form with one focused edit, since injected keys go to the window that
// has the focus. Tests set a mask and a value, send input through Play and read the edit
// afterwards.
class UiMaskEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 320, 120);
        // The form owns the edit, so TearDown frees only the form and must not free the edit as
        // well.
        Edit = New<RefusingMaskEdit>(Form);
        Edit->SetBounds(10, 10, 150, 21);
        Edit->SetParent(Form);
        // Counts every notification, including any that a test's own assignments cause, so a test
        // that checks the count sets it to zero just before its steps.
        Edit->OnChange = [this](TObject*) { ++Changes; };
        Form->Show();
        // Comes after Show, because a window that is not visible yet cannot take the focus.
        Edit->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }

    // Sends the steps in order and returns with the message queue processed, so the caller can
    // check text, caret and counters at once.
    void Play(const std::vector<MaskStep>& Steps) {
        for (const MaskStep& S : Steps) {
            // The clipboard must hold the text before Ctrl+V is sent below. It keeps that text for
            // later steps too.
            if (S.Clip) {
                Clipboard()->SetAsText(S.Clip);
            }
            if (S.Text) {
                HeadlessBackend().TypeText(S.Text);
            } else {
                HeadlessBackend().KeyStroke(S.MaskKey, S.Shift, S.Ctrl);
            }
            // Messages are processed after each step, not once at the end, so each step acts on
            // the text, caret and selection the one before it left.
            Application()->ProcessMessages();
        }
    }

    // Plays a case's steps from its mask, text and caret and checks what they give.
    void Check(const MaskKeyCase& Case);

    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    RefusingMaskEdit* Edit = nullptr;
    int Changes = 0;
};

// The cases are filled by position: the first four fields set up and drive the edit, the rest are
// the expected results and a label.
struct MaskKeyCase {
    const Char* Mask;
    const Char* Initial; // assigned to Text before the steps
    int Caret;           // caret before the steps
    std::vector<MaskStep> Steps;
    // What the box shows, with blank places drawn in the mask's own blank character. Text has
    // spaces there instead: for "#9;1;_" a minus and a space give "-_" here and "- " in Text.
    const Char* EditText;
    const Char* Text;
    int SelStart;
    int Changes; // OnChange calls the steps cause
    // Beeps during the steps alone, taken as a difference because the backend's count runs on from
    // case to case.
    int Beeps;
    const char* What;
};

// All cases of a table run on the same edit, so everything a case depends on is set again here
// before the counters are started.
void UiMaskEditTest::Check(const MaskKeyCase& Case) {
    SCOPED_TRACE(Case.What);
    Edit->SetEditMask(Case.Mask);
    // Assigned even when it is empty: changing the mask keeps the old value, so the text of the
    // previous case would otherwise carry over.
    Edit->SetText(Case.Initial);
    Edit->SetSelStart(Case.Caret);
    // Drops the undo state left by the assignments above and by the case before.
    Edit->ClearUndo();
    const int BeepsBefore = HeadlessBackend().BeepCount();
    // Set to zero only after the mask and text are assigned, so their own notifications are not
    // counted as the steps' changes.
    Changes = 0;
    Play(Case.Steps);
    EXPECT_EQ(MaskU8(Edit->EditText()), MaskU8(Case.EditText));
    EXPECT_EQ(MaskU8(Edit->Text()), MaskU8(Case.Text));
    // Checked for every case, so a place that loses half of a surrogate pair fails even where the
    // expected text was written wrongly.
    EXPECT_FALSE(HasLoneSurrogate(Edit->EditText()));
    EXPECT_EQ(Edit->SelStart(), Case.SelStart);
    EXPECT_EQ(Changes, Case.Changes);
    EXPECT_EQ(HeadlessBackend().BeepCount() - BeepsBefore, Case.Beeps);
}

TEST_F(UiMaskEditTest, KeysAndPastesGiveEditTextTextAndCaret) {
    // Each accepted character is one change, while a whole paste is one. Typing 12052024 gives 8
    // changes and a caret at 10, as two literals are skipped. Typing "12.05" gives only 4, because
    // the separator alters no text; the caret ends at 6, already past the second literal. A
    // refused character gives a beep and no change, so "a-" beeps twice.
    const MaskKeyCase Cases[] = {
        {DateMask,
         u"",
         0,
         {MaskType(u"12052024")},
         u"12.05.2024",
         u"12.05.2024",
         10,
         8,
         0,
         "digits fill the date and skip its literals"},
        {DateMask, u"", 0, {MaskType(u"1")}, u"1 .  .    ", u"1 .  .    ", 1, 1, 0, "one digit leaves blanks"},
        {DateMask,
         u"",
         0,
         {MaskType(u"12.05")},
         u"12.05.    ",
         u"12.05.    ",
         6,
         4,
         0,
         "typing the separator steps over it"},
        {DateMask,
         u"",
         0,
         {MaskType(u"a-")},
         u"  .  .    ",
         u"  .  .    ",
         0,
         0,
         2,
         "letters and signs are refused with a beep"},
        {DateMask,
         u"12.05.2024",
         3,
         {MaskType(u"7")},
         u"12.75.2024",
         u"12.75.2024",
         4,
         1,
         0,
         "typing overwrites the place at the caret"},
        {DateMask,
         u"12.05.2024",
         2,
         {MaskType(u"9")},
         u"12.95.2024",
         u"12.95.2024",
         4,
         1,
         0,
         "typing on a literal goes to the next place"},
        {DateMask,
         u"12.05.2024",
         0,
         {MaskKey(VK_DELETE)},
         u" 2.05.2024",
         u" 2.05.2024",
         0,
         1,
         0,
         "delete blanks the place and keeps the caret"},
        {DateMask,
         u"12.05.2024",
         3,
         {MaskKey(VK_BACK)},
         u"1 .05.2024",
         u"1 .05.2024",
         1,
         1,
         0,
         "backspace blanks the place before the literal"},
        {DateMask,
         u"12.05.2024",
         0,
         {MaskKey(VK_BACK)},
         u"12.05.2024",
         u"12.05.2024",
         0,
         0,
         0,
         "backspace at the start changes nothing"},
        {DateMask,
         u"12.05.2024",
         10,
         {MaskKey(VK_LEFT, true), MaskKey(VK_LEFT, true), MaskKey(VK_LEFT, true), MaskKey(VK_BACK)},
         u"12.05.2   ",
         u"12.05.2   ",
         7,
         1,
         0,
         "a selection is blanked as one change"},
        {DateMask,
         u"12.05.2024",
         10,
         {MaskKey('A', false, true), MaskType(u"3")},
         u"3 .  .    ",
         u"3 .  .    ",
         1,
         1,
         0,
         "typing over everything blanks the rest"},
        {TimeMask, u"", 0, {MaskType(u"0930")}, u"09:30:  ", u"09:30:  ", 6, 4, 0, "time mask"},
        {DateMask,
         u"",
         0,
         {Paste(u"12.05.2024")},
         u"12.05.2024",
         u"12.05.2024",
         10,
         1,
         0,
         "a pasted date with its separators"},
        {DateMask,
         u"",
         0,
         {Paste(u"12052024")},
         u"12.05.2024",
         u"12.05.2024",
         10,
         1,
         0,
         "a pasted date without separators"},
        {DateMask,
         u"01.01.2000",
         0,
         {Paste(u"12x")},
         u"01.01.2000",
         u"01.01.2000",
         0,
         0,
         1,
         "a paste with a refused character changes nothing"},
        {PhoneMask,
         u"",
         0,
         {Paste(u"555123456789")},
         u"(___)___-____",
         u"",
         0,
         0,
         1,
         "a paste longer than the mask changes nothing"},
        {PhoneMask,
         u"",
         0,
         {MaskType(u"555")},
         u"(555)___-____",
         u"555",
         5,
         3,
         0,
         "literals are left out of a ;0 text and its free blanks trimmed"},
        {u">LL<ll<>c;1;_", u"", 0, {MaskType(u"abCDe")}, u"ABcde", u"ABcde", 5, 5, 0, "case sections"},
        {u"#9;1;_",
         u"",
         0,
         {MaskType(u"-"), MaskType(u" ")},
         u"-_",
         u"- ",
         2,
         1,
         0,
         "a sign place and a space for an optional place"},
        {u"L0;1;_", u"", 0, {MaskType(u"1")}, u"__", u"  ", 0, 0, 1, "a digit refused by a letter place"},
    };
    for (const MaskKeyCase& Case : Cases) {
        Check(Case);
    }
}

// A place held one UTF-16 unit, so a character outside the Basic Multilingual Plane typed into
// an any-character place kept its high half there and sent the low half to the next place (or
// dropped it at the last one), Delete and Backspace blanked one half, and a paste split it too.
// A place holds a whole character: caret and selection positions count a pair's two units.
TEST_F(UiMaskEditTest, ACharacterOutsideThePlaneTakesOnePlaceWhole) {
    // Caret values are in UTF-16 units. In "cc-cc", typing a, a pair and b puts a at 0, the pair
    // at 1 and 2, the literal at 3 and b at 4, so the caret ends at 5 after 3 changes. U+1F600 and
    // U+1F601 differ only in their low half, so a comparison of first units would miss that
    // change. In "\xDE00x" the x is no hex digit and so ends the escape, leaving a lone half
    // followed by a letter.
    const MaskKeyCase Cases[] = {
        {u"c;1;_", u"", 0, {MaskType(u"\U0001F600")}, u"\U0001F600", u"\U0001F600", 2, 1, 0, "optional place"},
        {u"C;1;_", u"", 0, {MaskType(u"\U0001F600")}, u"\U0001F600", u"\U0001F600", 2, 1, 0, "required place"},
        {u"cc-cc;1;_",
         u"",
         0,
         {MaskType(u"a\U0001F600b")},
         u"a\U0001F600-b_",
         u"a\U0001F600-b ",
         5,
         3,
         0,
         "before a literal, then over it"},
        {u"cc;1;_", u"ab", 1, {MaskType(u"\U0001F600")}, u"a\U0001F600", u"a\U0001F600", 3, 1, 0, "the last place"},
        {u">cc<cc;1;_",
         u"",
         0,
         {MaskType(u"a\U0001F600\U0001F600A")},
         u"A\U0001F600\U0001F600a",
         u"A\U0001F600\U0001F600a",
         6,
         4,
         0,
         "upper- and lower-case sections"},
        {u"cc;1;_",
         u"\U0001F600b",
         0,
         {MaskType(u"\U0001F601")},
         u"\U0001F601b",
         u"\U0001F601b",
         2,
         1,
         0,
         "a pair over a pair that shares its high half"},
        {u"cc;1;_", u"", 0, {MaskType(u"\xDE00x")}, u"x_", u"x ", 1, 1, 0, "a lone low half is no character"},
        {u"cc;1;_", u"", 0, {MaskType(u"\xD83Dx")}, u"x_", u"x ", 1, 1, 0, "a lone high half is no character"},
        {u"LL;1;_", u"", 0, {MaskType(u"\U0001F600")}, u"__", u"  ", 0, 0, 1, "a letter place refuses it"},
        {u"aa;1;_", u"", 0, {MaskType(u"\U0001F600")}, u"__", u"  ", 0, 0, 1, "a letter-or-digit place refuses it"},
        {u"99;1;_", u"", 0, {MaskType(u"\U0001F600")}, u"__", u"  ", 0, 0, 1, "a digit place refuses it"},
        {u"cc-cc;1;_", u"a\U0001F600-bc", 1, {MaskKey(VK_DELETE)}, u"a_-bc", u"a -bc", 1, 1, 0, "Delete at a pair"},
        {u"cc-cc;1;_",
         u"a\U0001F600-bc",
         3,
         {MaskKey(VK_BACK)},
         u"a_-bc",
         u"a -bc",
         1,
         1,
         0,
         "Backspace behind a pair"},
        {u"cc-cc;1;_",
         u"a\U0001F600-bc",
         4,
         {MaskKey(VK_BACK)},
         u"a_-bc",
         u"a -bc",
         1,
         1,
         0,
         "Backspace behind the literal after a pair"},
        {u"cc-cc;1;_",
         u"\U0001F600\U0001F600-\U0001F600\U0001F600",
         0,
         {MaskKey(VK_RIGHT, true), MaskKey(VK_RIGHT, true), MaskKey(VK_RIGHT, true), MaskKey(VK_DELETE)},
         u"__-\U0001F600\U0001F600",
         u"  -\U0001F600\U0001F600",
         0,
         1,
         0,
         "a selection over pairs deleted"},
        {u"cc-cc;1;_",
         u"\U0001F600\U0001F600-\U0001F600\U0001F600",
         0,
         {MaskKey(VK_RIGHT), MaskKey(VK_RIGHT), MaskKey(VK_RIGHT), MaskType(u"z")},
         u"\U0001F600\U0001F600-z\U0001F600",
         u"\U0001F600\U0001F600-z\U0001F600",
         6,
         1,
         0,
         "the caret steps over pairs place by place"},
        {u"cc-cc;1;_",
         u"\U0001F600\U0001F600-\U0001F600\U0001F600",
         0,
         {MaskKey('A', false, true), MaskType(u"\U0001F389")},
         u"\U0001F389_-__",
         u"\U0001F389 -  ",
         2,
         1,
         0,
         "a pair typed over everything"},
        {u"cc-cc;1;_",
         u"",
         0,
         {Paste(u"\U0001F600x\U0001F600")},
         u"\U0001F600x-\U0001F600_",
         u"\U0001F600x-\U0001F600 ",
         6,
         1,
         0,
         "a paste"},
        {u"cc;1;_",
         u"",
         0,
         {Paste(u"\U0001F600\U0001F601\U0001F602")},
         u"__",
         u"  ",
         0,
         0,
         1,
         "three pairs into two places change nothing"},
        {u"cc;1;_",
         u"",
         0,
         {Paste(u"\U0001F600\U0001F601")},
         u"\U0001F600\U0001F601",
         u"\U0001F600\U0001F601",
         4,
         1,
         0,
         "two pairs into two places"},
        {u"cc;1;_", u"ab", 0, {Paste(u"x\xD83D")}, u"ab", u"ab", 0, 0, 1, "a paste with a lone half is refused"},
        {u"Lc;1;_", u"", 0, {Paste(u"\U0001F600")}, u"__", u"  ", 0, 0, 1, "a paste refused by a letter place"},
        {u"cc-cc;0;_",
         u"",
         0,
         {MaskType(u"\U0001F600\U0001F600\U0001F600")},
         u"\U0001F600\U0001F600-\U0001F600_",
         u"\U0001F600\U0001F600\U0001F600",
         7,
         3,
         0,
         "a ;0 text"},
    };
    for (const MaskKeyCase& Case : Cases) {
        Check(Case);
    }
}

// A paste longer than the places left kept what fitted and lost its tail. A paste is taken whole
// or not at all: one that does not fit beeps once and leaves text, caret and selection as they
// were; one that fits exactly, literals matched or stepped over, goes in without a beep.
TEST_F(UiMaskEditTest, APasteLongerThanThePlacesLeftBeepsAndChangesNothing) {
    // The room is counted from the caret, not from the start of the mask. At caret 2 of "cccc" two
    // places are left, so "ab" fits and "abc" is refused. In "ab-cd-" the first dash matches the
    // literal, but the last one comes when no place is left, so the whole paste is refused.
    const MaskKeyCase Cases[] = {
        {u"cccc;1;_", u"", 0, {Paste(u"abcdef")}, u"____", u"    ", 0, 0, 1, "letters past the last place"},
        {u"cccc;1;_", u"", 0, {Paste(u"abcd")}, u"abcd", u"abcd", 4, 1, 0, "an exact fit"},
        {u"cccc;1;_", u"wxyz", 2, {Paste(u"abc")}, u"wxyz", u"wxyz", 2, 0, 1, "from the middle"},
        {u"cccc;1;_", u"wxyz", 2, {Paste(u"ab")}, u"wxab", u"wxab", 4, 1, 0, "from the middle, an exact fit"},
        {u"cc-cc;1;_", u"", 0, {Paste(u"ab-cd")}, u"ab-cd", u"ab-cd", 5, 1, 0, "a literal matched"},
        {u"cc-cc;1;_", u"", 0, {Paste(u"abcd")}, u"ab-cd", u"ab-cd", 5, 1, 0, "a literal stepped over"},
        {u"cc-cc;1;_", u"", 0, {Paste(u"ab-cd-")}, u"__-__", u"  -  ", 0, 0, 1, "a literal left over"},
        {u"cc-cc;1;_", u"", 0, {Paste(u"😀😀😀😀😀")}, u"__-__", u"  -  ", 0, 0, 1, "five pairs into four places"},
        {u"cc-cc;1;_", u"ab-cd", 3, {Paste(u"xyz")}, u"ab-cd", u"ab-cd", 3, 0, 1, "over the last two places"},
    };
    for (const MaskKeyCase& Case : Cases) {
        Check(Case);
    }
    // A selection stays as it was.
    Edit->SetEditMask(u"cccc;1;_");
    Edit->SetText(u"wxyz");
    // The selection covers "xy", and from position 1 the mask has three places up to its end. The
    // four pasted letters cannot fit, even with the selected places counted as free.
    Edit->SetSelStart(1);
    Edit->SetSelLength(2);
    // Read anew here, since the cases above have already beeped several times.
    const int Beeps = HeadlessBackend().BeepCount();
    Play({Paste(u"abcd")});
    EXPECT_EQ(MaskU8(Edit->EditText()), "wxyz");
    // Start and length are both checked, because a refused paste must neither move the caret nor
    // collapse the selection.
    EXPECT_EQ(Edit->SelStart(), 1);
    EXPECT_EQ(Edit->SelLength(), 2);
    EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1);
}

// Validation counted places as units, so the caret went to the wrong place behind a pair.
TEST_F(UiMaskEditTest, ValidateEditPutsTheCaretOnTheBadPlaceBehindPairs) {
    // The first place is optional and the second required, so one typed character leaves exactly
    // the second place for validation to complain about.
    Edit->SetEditMask(u"cC;1;_");
    Edit->SetSelStart(0);
    Play({MaskType(u"\U0001F600")});
    EXPECT_THROW(Edit->ValidateEdit(), EDBEditError);
    // The bad place is the second one, but it starts at unit 2, because the pair in the first
    // place takes units 0 and 1.
    EXPECT_EQ(Edit->SelStart(), 2);
    // Typed without moving the caret, so it lands in the place that validation has just pointed
    // at.
    Play({MaskType(u"\U0001F600")});
    EXPECT_NO_THROW(Edit->ValidateEdit());
    EXPECT_EQ(MaskU8(Edit->Text()), MaskU8(u"\U0001F600\U0001F600"));
    // Undo gives the whole pair back, and Escape the text on entry.
    Play({MaskKey('Z', false, true)});
    // Only the absence of a lone half is checked after the undo, not how much text one undo takes
    // back.
    EXPECT_FALSE(HasLoneSurrogate(Edit->EditText()));
    Play({MaskKey(VK_ESCAPE)});
    // No value was assigned in this test, so the text on entry is two blank places.
    EXPECT_EQ(MaskU8(Edit->EditText()), "__");
}

// A single-line window keeps CR LF together and cut whatever replaced its selection at a line
// break, so an edit across a line break of the mask or of the value assigned lost the rest of the
// text or a place. The edit text holds no line break: one in the mask shows as a space, one in the
// value leaves its place blank.
TEST_F(UiMaskEditTest, LineBreaksInTheMaskOrTheValueKeepTheEditTextsLength) {
    // The steps start from caret 0, and only the edit text is compared. In the second case four
    // Shift+Right steps select "12", the break and "3". The 7 then takes the first place, the
    // other selected places go blank and the break stays a space, giving "7_ _4 5".
    const struct {
        const Char* Mask;
        const Char* Initial;
        std::vector<MaskStep> Steps;
        const Char* EditText;
        const char* What;
    } Cases[] = {
        {u"99\r99\n9;1;_", u"", {Paste(u"12345")}, u"12 34 5", "a paste across both line breaks of the mask"},
        {u"99\r99\n9;1;_",
         u"",
         {Paste(u"12345"), MaskKey(VK_HOME), MaskKey(VK_RIGHT, true), MaskKey(VK_RIGHT, true), MaskKey(VK_RIGHT, true),
          MaskKey(VK_RIGHT, true), MaskType(u"7")},
         u"7_ _4 5",
         "typing over a selection across a line break of the mask"},
        {u"aaaa;1;_",
         u"1\r\n2",
         {MaskKey(VK_HOME), MaskKey(VK_RIGHT), MaskType(u"x")},
         u"1x_2",
         "typing between the line breaks of the value"},
        {u"aaaa;1;_",
         u"\r\n",
         {MaskKey(VK_HOME), MaskKey(VK_END, true), MaskKey(VK_DELETE, true)},
         u"____",
         "cutting a value of line breaks"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Edit->SetEditMask(Case.Mask);
        Edit->SetText(Case.Initial);
        // The paste cases rely on this, as they do not press Home first.
        Edit->SetSelStart(0);
        Play(Case.Steps);
        EXPECT_EQ(MaskU8(Edit->EditText()), MaskU8(Case.EditText));
    }
}

// One value is sent two ways, through FormatMaskText and through an edit, and the results are kept
// apart because they differ in how a blank place looks.
struct MaskFormatCase {
    const Char* Mask;
    const Char* Value;
    // Blank places are spaces here, whatever the mask's blank character is: "123" in "000-000;0;_"
    // gives "123-   ", where the edit shows "123-___".
    const Char* Formatted; // FormatMaskText
    const Char* EditText;  // an edit given the value as Text
    // With ";0" this gives back the value without literals; with ";1" the literals stay and blanks
    // read as spaces.
    const Char* Text;      // and what its Text reads back
};

TEST(MaskFormatTest, FormatMaskTextAndTextRoundTripBothWays) {
    // This test has no fixture, so it must set up the platform itself before it creates an edit.
    InitPlatform();
    // With "!" a short value is filled in from the right. In the date mask "5.2024" puts 2024 in
    // the last four places, matches the dot and leaves 5 in the second month place, giving "  .
    // 5.2024". In "!cccc" a single pair takes one place, so three blanks stand before it; counting
    // units would leave only two.
    const MaskFormatCase Cases[] = {
        {DateMask, u"12.05.2024", u"12.05.2024", u"12.05.2024", u"12.05.2024"},
        {DateMask, u"", u"  .  .    ", u"  .  .    ", u"  .  .    "},
        {DateMask, u"5.2024", u"  . 5.2024", u"  . 5.2024", u"  . 5.2024"}, // "!" right-aligns a short value
        {PhoneMask, u"5551234567", u"(555)123-4567", u"(555)123-4567", u"5551234567"},
        {PhoneMask, u"1234567", u"(   )123-4567", u"(___)123-4567", u"1234567"},
        {u"000-000;0;_", u"123", u"123-   ", u"123-___", u"123"},
        {u"000-000;1;_", u"123-456", u"123-456", u"123-456", u"123-456"},
        {u">LL;1;_", u"ab", u"AB", u"AB", u"AB"},
        {u"", u"as is", u"as is", u"as is", u"as is"},
        {u"99\r99;1;_", u"12\r34", u"12 34", u"12 34", u"12 34"}, // a single-line box holds no line break
        {u"aaaa;1;_", u"1\r\n2", u"1  2", u"1__2", u"1  2"},
        {u"99;1;\n", u"1", u"1 ", u"1 ", u"1 "},
        {u"cc-cc;1;_", u"\U0001F600a-b\U0001F600", u"\U0001F600a-b\U0001F600", u"\U0001F600a-b\U0001F600",
         u"\U0001F600a-b\U0001F600"},
        {u"cc-cc;0;_", u"\U0001F600a\U0001F600", u"\U0001F600a-\U0001F600 ", u"\U0001F600a-\U0001F600_",
         u"\U0001F600a\U0001F600"},
        {u"!cccc;1;_", u"\U0001F600", u"   \U0001F600", u"___\U0001F600", u"   \U0001F600"}, // "!" counts characters
        {u"c\U0001F389c;1;\U0001F33F", u"ab", u"a\U0001F389 ", u"a\U0001F389\U0001F33F", u"a\U0001F389 "},
    };
    // Created without an owner, so the owning pointer frees it. It is never given a parent, so the
    // conversions are also shown to work on an edit that is on no form.
    TOwnedPtr<TMaskEdit> Edit(New<TMaskEdit>(nullptr));
    for (const MaskFormatCase& Case : Cases) {
        SCOPED_TRACE(MaskU8(String(Case.Mask) + u" <- " + Case.Value));
        EXPECT_EQ(MaskU8(FormatMaskText(Case.Mask, Case.Value)), MaskU8(Case.Formatted));
        Edit->SetEditMask(Case.Mask);
        Edit->SetText(Case.Value);
        EXPECT_EQ(MaskU8(Edit->EditText()), MaskU8(Case.EditText));
        EXPECT_EQ(MaskU8(Edit->Text()), MaskU8(Case.Text));
    }
}

TEST_F(UiMaskEditTest, ValidateEditRefusesAnIncompleteValueAndKeepsTheText) {
    // Every place is "0", which must be filled, unlike the "9" places of DateMask.
    Edit->SetEditMask(u"00/00/0000;1;_");
    Play({MaskType(u"1205")});
    ASSERT_EQ(MaskU8(Edit->EditText()), "12.05.____");
    // Caught by hand because the message is checked too, which EXPECT_THROW cannot do.
    try {
        Edit->ValidateEdit();
        // FAIL leaves the test at once, so the checks below run only after the exception was
        // really thrown.
        FAIL() << "an incomplete required date passed";
    } catch (const EDBEditError& E) {
        EXPECT_EQ(MaskU8(E.Message()), "Invalid input value.  Use escape key to abandon changes");
    }
    EXPECT_EQ(MaskU8(Edit->EditText()), "12.05.____");
    EXPECT_EQ(Edit->SelStart(), 6); // the first unfilled required place
    // A refused validation must not count as accepting or abandoning the edit, so the text stays
    // marked as changed.
    EXPECT_TRUE(Edit->Modified());

    // Typed from where validation left the caret, so the year goes into its own places without a
    // caret move here.
    Play({MaskType(u"2024")});
    EXPECT_NO_THROW(Edit->ValidateEdit());
    // Optional places may stay blank.
    Edit->SetEditMask(DateMask);
    // Needed because a change of mask keeps the value; the full date would otherwise leave no
    // optional place blank.
    Edit->SetText(u"");
    Play({MaskType(u"1")});
    EXPECT_NO_THROW(Edit->ValidateEdit());
}

// The first half shows that Escape restores the assigned value and clears Modified, the second
// that a refusing EditCanModify blocks every step played.
TEST_F(UiMaskEditTest, EscapeResetsToTheValueOnEntryAndEditCanModifyRefusesChanges) {
    Edit->SetEditMask(DateMask);
    Edit->SetText(u"01.02.2003");
    Play({MaskType(u"99")});
    ASSERT_EQ(MaskU8(Edit->Text()), "99.02.2003");
    Play({MaskKey(VK_ESCAPE)});
    EXPECT_EQ(MaskU8(Edit->Text()), "01.02.2003");
    EXPECT_FALSE(Edit->Modified());

    Edit->Allow = false;
    // The typing and the Escape above have raised the count, so it starts again for the refused
    // steps.
    Changes = 0;
    Edit->SetSelStart(0);
    // Tries the different routes into the text: a character, both delete keys, paste, undo and
    // cut. Each has to ask EditCanModify by itself, so a route that forgets to would show up here.
    Play({MaskType(u"5"), MaskKey(VK_DELETE), MaskKey(VK_BACK), Paste(u"11"), MaskKey('Z', false, true),
          MaskKey('X', false, true)});
    EXPECT_EQ(MaskU8(Edit->Text()), "01.02.2003");
    EXPECT_EQ(Changes, 0);
}

TEST_F(UiMaskEditTest, CharCaseOfTheWindowHasTheLastWordOverTheMaskCase) {
    // The mask alone turns the typed "abcD" into "abCd": the third place is upper case and the
    // fourth lower case. With ecUpperCase the window's setting overrides both sections and gives
    // "ABCD".
    const std::pair<TEditCharCase, const char*> Cases[] = {{ecNormal, "abCd"}, {ecUpperCase, "ABCD"}};
    for (const auto& [CharCase, Expected] : Cases) {
        SCOPED_TRACE(Expected);
        Edit->SetCharCase(CharCase);
        Edit->SetEditMask(u"cc>c<c;1;_");
        // Clears the letters of the previous round, which the change of mask would keep.
        Edit->SetText(u"");
        // Focus is set again after the style and mask changes, because the typed characters reach
        // only the focused window.
        Edit->SetFocus();
        Edit->SetSelStart(0);
        Play({MaskType(u"abcD")});
        EXPECT_EQ(MaskU8(Edit->EditText()), Expected);
    }
}

TEST_F(UiMaskEditTest, ChangingTheMaskKeepsTheValue) {
    Edit->SetEditMask(PhoneMask);
    // Ten digits without literals are a full value for this ";0" mask, so they can pass from mask
    // to mask unchanged.
    Edit->SetText(u"5551234567");
    Edit->SetEditMask(u"");
    EXPECT_FALSE(Edit->IsMasked());
    // Without a mask, Text holds the bare digits and not the "(555)123-4567" that was shown
    // before.
    EXPECT_EQ(MaskU8(Edit->Text()), "5551234567");
    Edit->SetEditMask(u"000 000 0000;0;_");
    EXPECT_TRUE(Edit->IsMasked());
    // The kept digits are laid out anew, with the spaces of the new mask as literals.
    EXPECT_EQ(MaskU8(Edit->EditText()), "555 123 4567");
    EXPECT_EQ(MaskU8(Edit->Text()), "5551234567");
}

} // namespace
} // namespace kx
