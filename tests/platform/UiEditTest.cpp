// Tests of the edit controls on the headless backend: typing, selecting, deleting and pasting by
// injected keys and mouse, ReadOnly and MaxLength, the EM_* answers of the native edit, memo
// lines, and what an edit and a memo paint.
#include "platform/ui/StdEdit.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/RichEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kx {
namespace {

// One input step: a key stroke with modifiers, or text typed as characters.
struct Step {
    // Looked at only when Text is null: Play tests Text first, so a step holding both would send
    // the characters and drop the key.
    Word Key = 0;
    bool Shift = false;
    bool Ctrl = false;
    const char16_t* Text = nullptr;
};

// Leaves Text null, which is the mark by which Play sends a key stroke instead of characters.
Step Key(Word K, bool Shift = false, bool Ctrl = false) {
    return {K, Shift, Ctrl, nullptr};
}
// Keeps the pointer and copies nothing, so the characters must live until Play has run. String
// literals do; the buffer of a temporary string would not.
Step Type(const char16_t* Text) {
    return {0, false, false, Text};
}

// Messages are pumped after each step, so a step finds the text, selection and focus that the one
// before it left. A text step goes in as one TypeText call, however many characters it has.
void Play(const std::vector<Step>& Steps) {
    for (const Step& S : Steps) {
        if (S.Text) {
            HeadlessBackend().TypeText(S.Text);
        } else {
            HeadlessBackend().KeyStroke(S.Key, S.Shift, S.Ctrl);
        }
        Application()->ProcessMessages();
    }
}

// Saves a window's image as a PNG for a person to look at.
void SaveWindowPng(HWND Wnd, const String& FileName) {
    // The pixels lie in one array without gaps between the rows: row Y starts at Y * Width. In an
    // image 320 wide, row 2 starts at pixel 640 and 1280 bytes are copied. Going through ScanLine
    // keeps the copy independent of how the bitmap orders its own rows, but the bitmap must hold 4
    // bytes a pixel.
    const TWindowImage Image = GetWindowImage(Wnd);
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(Image.Width, Image.Height);
    for (int Y = 0; Y < Image.Height; ++Y) {
        std::memcpy(Bmp->ScanLine(Y), &Image.Pixels[static_cast<size_t>(Y) * Image.Width],
                    static_cast<size_t>(Image.Width) * 4);
    }
    SaveSurfacePng(*Bmp, FileName);
}

// Gives each test a fresh form with one edit and one memo, already shown. googletest builds a new
// fixture object per test, so text, limits and the change count never carry over; the clipboard is
// not part of the fixture, so tests that paste fill it themselves.
class UiEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, not once per program, so it has to bear repeated calls.
        InitPlatform();
        Form = New<TForm>(nullptr);
        // Without a border the form's window image starts at its client corner, so Memo->Left()
        // and Memo->Top() can be used directly as pixel coordinates in the painting test.
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 320, 220);
        Form->SetColor(clBtnFace);
        Edit = New<TEdit>(Form);
        Edit->SetBounds(10, 10, 150, 21);
        Edit->SetParent(Form);
        // Counts the edit's changes only; the memo has no handler until a test sets one.
        Edit->OnChange = [this](TObject*) { ++Changes; };
        Memo = New<TMemo>(Form);
        Memo->SetBounds(10, 50, 200, 100);
        Memo->SetParent(Form);
        // Showing the form and pumping once gets the first messages out of the way, so that a
        // test's own input starts from a settled window.
        Form->Show();
        Application()->ProcessMessages();
    }
    // The edit, the memo and the controls that tests add are created with the form as owner, so
    // freeing the form frees them too. A test must not free them itself.
    void TearDown() override { Form->Free(); }

    // Key strokes go to the focused window, so this has to come before Play. The pump lets the
    // focus messages arrive first.
    void Focus(TWinControl* Control) {
        Control->SetFocus();
        Application()->ProcessMessages();
    }
    // A sent message is answered before the call returns, so no pump is needed, unlike with
    // injected input.
    LRESULT Send(TWinControl* Control, UINT Msg, WPARAM W = 0, LPARAM L = 0) {
        return SendMessage(Control->Handle(), Msg, W, L);
    }
    // EM_POSFROMCHAR packs the client position into one value, x in the low word and y in the high
    // word. An index past the text is answered with -1, which would unpack to a useless point, so
    // callers pass an index inside the text.
    TPoint PosOf(TWinControl* Control, int Index) {
        const LRESULT P = Send(Control, EM_POSFROMCHAR, Index);
        return {LParamX(P), LParamY(P)};
    }

    // Time moves only when a test calls Advance, which makes double clicks and caret blinking
    // repeatable. As a member it exists before SetUp runs, so the form is already created under
    // this clock.
    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TMemo* Memo = nullptr;
    int Changes = 0;
};

// One row of a key table: the steps start with the caret behind Initial, and Text, SelStart and
// SelLength are what must be left after them. SelStart is the lower end of the selection,
// whichever way it was made.
struct KeyCase {
    const char16_t* Initial;
    std::vector<Step> Steps;
    const char16_t* Text;
    int SelStart;
    int SelLength;
    const char* What;
};

// The rows share one edit and one clipboard. Text, caret and undo are reset per row, the clipboard
// is not, so a row that pastes first cuts what it needs.
TEST_F(UiEditTest, KeySequencesGiveTextAndSelection) {
    // In the "help!" row the caret starts at 5, two shift+left select "lo" from 3 to 5, and "p!"
    // takes its place, leaving the caret at 5. In the shift+del row "c" is cut from "abc" and
    // pasted at 0, giving "cab" with the caret at 1. In the row with two ups the caret goes from 3
    // to 2, then shift moves it to 1, which selects one character.
    const KeyCase Cases[] = {
        {u"", {Type(u"abc")}, u"abc", 3, 0, "typing appends at the caret"},
        {u"abc", {Key(VK_BACK)}, u"ab", 2, 0, "backspace deletes before the caret"},
        {u"hello",
         {Key(VK_LEFT, true), Key(VK_LEFT, true), Type(u"p!")},
         u"help!",
         5,
         0,
         "shift+left selects and typing replaces the selection"},
        {u"hello", {Key(VK_HOME), Key(VK_DELETE)}, u"ello", 0, 0, "home then delete"},
        {u"hello world", {Key(VK_LEFT, false, true)}, u"hello world", 6, 0, "ctrl+left goes to the word start"},
        {u"hello world",
         {Key(VK_HOME), Key(VK_RIGHT, false, true)},
         u"hello world",
         6,
         0,
         "ctrl+right goes to the next word"},
        {u"hello world",
         {Key(VK_LEFT, true, true), Key(VK_DELETE)},
         u"hello ",
         6,
         0,
         "ctrl+shift+left selects a word, delete removes it"},
        {u"ab",
         {Key(VK_HOME, true), Key('X', false, true), Key('V', false, true), Key('V', false, true)},
         u"abab",
         4,
         0,
         "ctrl+x cuts, ctrl+v pastes twice"},
        {u"abc",
         {Key(VK_LEFT, true), Key(VK_DELETE, true), Key(VK_HOME), Key(VK_INSERT, true)},
         u"cab",
         1,
         0,
         "shift+del cuts, shift+ins pastes"},
        {u"x", {Type(u"yz"), Key('Z', false, true)}, u"x", 1, 0, "ctrl+z takes back a whole run of typing"},
        {u"x", {Type(u"yz"), Key('Z', false, true), Key('Z', false, true)}, u"xyz", 3, 0, "a second undo redoes"},
        {u"abc", {Key(VK_HOME, true), Key(VK_LEFT)}, u"abc", 0, 0, "left collapses a selection to its start"},
        {u"abc", {Key(VK_UP), Key(VK_UP, true)}, u"abc", 1, 1, "up moves left in a one-line edit"},
        {u"abc", {Key(VK_HOME), Key(VK_END, true), Key(VK_BACK)}, u"", 0, 0, "shift+end then backspace clears"},
        {u"one two", {Key('A', false, true), Type(u"z")}, u"z", 1, 0, "ctrl+a selects everything"},
    };
    Focus(Edit);
    for (const KeyCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Edit->SetText(Case.Initial);
        // The caret is put behind the text explicitly, so the rows do not depend on where SetText
        // leaves it.
        Edit->SetSelStart(static_cast<int>(String(Case.Initial).size()));
        // Without this, ctrl+z in a row could reach back to an earlier row. Now undo knows only
        // what the row's own steps did, so "x" plus "yz" goes back to "x".
        Edit->ClearUndo();
        Play(Case.Steps);
        EXPECT_EQ(Edit->Text(), String(Case.Text));
        EXPECT_EQ(Edit->SelStart(), Case.SelStart);
        EXPECT_EQ(Edit->SelLength(), Case.SelLength);
    }
}

// Positions count CR and LF as two characters, so "ab\r\ncd" is 6 long and its second line starts
// at 4.
TEST_F(UiEditTest, MemoKeysMoveByLinesAndEnterBreaksTheLine) {
    // In the shift+down row the caret starts at 6, behind "d". Up keeps column 1, right makes it
    // 2, and shift+down wants column 2 of a line with one character, so it stops at the end, 6:
    // the selection is 2 to 6, start 2 and length 4. In the last row left goes 6, 5, 4 and then 2,
    // never 3, which lies between CR and LF.
    const KeyCase Cases[] = {
        {u"ab", {Key(VK_RETURN), Type(u"cd")}, u"ab\r\ncd", 6, 0, "enter inserts a line break"},
        {u"ab\r\ncd", {Key(VK_UP), Type(u"X")}, u"abX\r\ncd", 3, 0, "up keeps the column"},
        {u"abc\r\nd",
         {Key(VK_UP), Key(VK_RIGHT), Key(VK_DOWN, true)},
         u"abc\r\nd",
         2,
         4,
         "shift+down selects across the break to the end of a short line"},
        {u"ab\r\ncd", {Key(VK_HOME), Key(VK_BACK)}, u"abcd", 2, 0, "backspace at a line start joins the lines"},
        {u"ab\r\ncd",
         {Key(VK_HOME, false, true), Key(VK_END, true, true)},
         u"ab\r\ncd",
         0,
         6,
         "ctrl+home and ctrl+shift+end select all"},
        {u"ab\r\ncd",
         {Key(VK_LEFT), Key(VK_LEFT), Key(VK_LEFT)},
         u"ab\r\ncd",
         2,
         0,
         "left steps over CR LF as one character"},
    };
    Focus(Memo);
    for (const KeyCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Memo->SetText(Case.Initial);
        Memo->SetSelStart(static_cast<int>(String(Case.Initial).size()));
        // The undo buffer is not cleared here as it is for the edit, because no row of this table
        // undoes. A row with ctrl+z would need that first.
        Play(Case.Steps);
        EXPECT_EQ(Memo->Text(), String(Case.Text));
        EXPECT_EQ(Memo->SelStart(), Case.SelStart);
        EXPECT_EQ(Memo->SelLength(), Case.SelLength);
    }
}

TEST_F(UiEditTest, MouseDragSelectsAndDoubleClickSelectsAWord) {
    Edit->SetText(u"alpha beta gamma");
    Application()->ProcessMessages();
    const HWND Wnd = Edit->Handle();
    // In this text "beta" takes the positions 6 to 9, and 10 is the blank behind it. The drag goes
    // from one pixel right of the left edge of 6 to one pixel right of that of 10, so both ends
    // round to the wanted caret position; 5 pixels down lands within the text line.
    const TPoint From = PosOf(Edit, 6);
    const TPoint To = PosOf(Edit, 10);
    HeadlessBackend().MouseDown(HeadlessBackend().ScreenPoint(Wnd, {From.X + 1, From.Y + 5}));
    HeadlessBackend().MouseMove(HeadlessBackend().ScreenPoint(Wnd, {To.X + 1, To.Y + 5}));
    HeadlessBackend().MouseUp(HeadlessBackend().ScreenPoint(Wnd, {To.X + 1, To.Y + 5}));
    Application()->ProcessMessages();
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Edit->SelText(), u"beta");

    // Lets time pass after the drag, so its button press cannot pair with the next click. The two
    // clicks that follow have no time between them and count as a double click.
    Clock.Advance(1000);
    // Position 13 is the first "m" of "gamma", which starts at 11, so the double click has to find
    // the word's start to the left as well as its end.
    const TPoint Mid = PosOf(Edit, 13);
    HeadlessBackend().ClickWindow(Wnd, {Mid.X, Mid.Y + 5});
    HeadlessBackend().ClickWindow(Wnd, {Mid.X, Mid.Y + 5});
    Application()->ProcessMessages();
    EXPECT_EQ(Edit->SelText(), u"gamma");
}

TEST_F(UiEditTest, ReadOnlyRefusesChangesButCopies) {
    Edit->SetText(u"fixed");
    // Setting the text has already raised OnChange, so the count starts again here, before the
    // refused input.
    Changes = 0;
    Edit->SetReadOnly(true);
    Focus(Edit);
    Edit->SelectAll();
    // Differs from the edit's text, so a paste that got through would show, and the last check
    // cannot pass on what lay on the clipboard from the start.
    Clipboard()->SetAsText(u"other");
    Play({Type(u"abc"), Key(VK_BACK), Key(VK_DELETE), Key('X', false, true), Key('V', false, true),
          Key(VK_INSERT, true)});
    EXPECT_EQ(Edit->Text(), u"fixed");
    EXPECT_EQ(Changes, 0);
    // Nothing is selected anew: the copy works because the refused keys left the selection made by
    // SelectAll in place.
    Play({Key('C', false, true)});
    EXPECT_EQ(Clipboard()->AsText(), u"fixed");
    // The style follows the property, as EM_SETREADONLY sets it.
    EXPECT_NE(GetWindowLong(Edit->Handle(), GWL_STYLE) & ES_READONLY, 0);
    Edit->SetReadOnly(false);
    EXPECT_EQ(GetWindowLong(Edit->Handle(), GWL_STYLE) & ES_READONLY, 0);
}

// Only CR LF was stepped over whole: caret moves, deletes and a cut at the limit split a surrogate
// pair. Each case runs in the edit and in the memo, with the caret at the end of the first text.
TEST_F(UiEditTest, SurrogatePairsAreNeverSplit) {
    // One character but two UTF-16 units. Positions, lengths and the limit below count units, so
    // "a" + S has length 3.
    const String S = u"\U0001F600";
    // The texts are held as String because they are joined at run time; the bare pointers of
    // KeyCase would dangle. With the limit of 4, "x" has room for 3 units: the first pair fills
    // two, and the second stays out although one unit is left. The paste into "123" has room for
    // one unit, half a pair, so nothing goes in, and the "z" behind the pair does not slip in
    // either.
    const struct {
        String Initial;
        std::vector<Step> Steps;
        String Text;
        int SelStart;
        int SelLength;
        const char* What;
    } Cases[] = {
        {u"a" + S + u"b", {Key(VK_LEFT), Key(VK_LEFT)}, u"a" + S + u"b", 1, 0, "left steps over the pair"},
        {u"a" + S + u"b", {Key(VK_HOME), Key(VK_RIGHT), Key(VK_RIGHT)}, u"a" + S + u"b", 3, 0, "right too"},
        {u"a" + S, {Key(VK_BACK)}, u"a", 1, 0, "backspace removes the whole character"},
        {S + u"b", {Key(VK_HOME), Key(VK_DELETE)}, u"b", 0, 0, "delete too"},
        {u"a" + S, {Key(VK_HOME), Key(VK_RIGHT), Key(VK_RIGHT, true)}, u"a" + S, 1, 2, "shift+right selects it"},
        {u"a" + S,
         {Key(VK_HOME), Key(VK_END, true), Key(VK_LEFT, true), Key(VK_DELETE)},
         S,
         0,
         0,
         "shift+left gives back the whole pair"},
        {u"x", {Type(u"\U0001F600\U0001F601")}, u"x" + S, 3, 0, "a pair goes in whole, the next stays out whole"},
        {u"x", {Type(u"\xD83D"), Type(u"y")}, u"xy", 2, 0, "a high half without its partner is dropped"},
        {u"x", {Type(u"\xDE00")}, u"x", 1, 0, "and a lone low half"},
        {u"123", {Key('V', false, true)}, u"123", 3, 0, "a paste cut at the limit drops the half"},
    };
    // Set once for both controls: no step in the table cuts or copies, so the clipboard keeps this
    // text to the end.
    Clipboard()->SetAsText(u"\U0001F600z");
    for (TCustomEdit* Box : {static_cast<TCustomEdit*>(Edit), static_cast<TCustomEdit*>(Memo)}) {
        // The longest starting text, "a" + S + "b", has exactly 4 units, so the limit affects only
        // what the steps add.
        Box->SetMaxLength(4);
        Focus(Box);
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Box == Edit ? "edit: " : "memo: ") + Case.What);
            Box->SetText(Case.Initial);
            Box->SetSelStart(static_cast<int>(Case.Initial.size()));
            Play(Case.Steps);
            EXPECT_EQ(Box->Text(), Case.Text);
            EXPECT_EQ(Box->SelStart(), Case.SelStart);
            EXPECT_EQ(Box->SelLength(), Case.SelLength);
        }
        // A position set from code inside a pair moves behind it.
        Box->SetText(u"a" + S);
        // In "a" + S the pair takes the units 1 and 2, so position 2 lies between its halves and
        // becomes 3, the end of the text.
        Box->SetSelStart(2);
        EXPECT_EQ(Box->SelStart(), 3);
    }
}

TEST_F(UiEditTest, MaxLengthHoldsForTypingPastingAndReplacing) {
    Edit->SetMaxLength(5);
    Focus(Edit);
    Play({Type(u"abcdefg")});
    EXPECT_EQ(Edit->Text(), u"abcde");
    // The text is already full and nothing is selected, so the paste has no room at all, even in
    // the middle of the text.
    Edit->SetSelStart(2);
    Clipboard()->SetAsText(u"XYZ");
    Play({Key('V', false, true)});
    EXPECT_EQ(Edit->Text(), u"abcde");
    // Replacing "bc" frees two places: 5 less the 3 characters that stay leaves room for 2, so of
    // "1234" only "12" goes in and "abcde" becomes "a12de".
    Edit->SetSelStart(1);
    Edit->SetSelLength(2);
    Edit->SetSelText(u"1234");
    EXPECT_EQ(Edit->Text(), u"a12de");
    // The limit survives a new window.
    Edit->SetAlignment(taRightJustify);
    EXPECT_EQ(Send(Edit, EM_GETLIMITTEXT), 5);
    EXPECT_EQ(Edit->Text(), u"a12de");
}

TEST_F(UiEditTest, OnChangeFiresOncePerChangeInEditAndMemo) {
    int MemoChanges = 0;
    Memo->OnChange = [&](TObject*) { ++MemoChanges; };
    Focus(Edit);
    // Three changes: one for each typed character, although both came in one step, and one for the
    // backspace.
    Play({Type(u"ab"), Key(VK_BACK)});
    EXPECT_EQ(Changes, 3);
    EXPECT_TRUE(Edit->Modified());
    // Setting the text from code raises OnChange once too, but clears the Modified flag that
    // typing had set, as the last check shows.
    Edit->SetText(u"new");
    EXPECT_EQ(Changes, 4);
    Memo->SetText(u"one");
    // Adding a line counts as one change, the same as setting the whole text, which makes two for
    // the memo.
    Memo->Lines()->Add(u"two");
    EXPECT_EQ(MemoChanges, 2);
    EXPECT_FALSE(Edit->Modified());
}

// One message with its parameters and the exact answer wanted.
struct EmCase {
    UINT Msg;
    WPARAM W;
    LPARAM L;
    LRESULT Expected;
    const char* What;
};

// Answers of the classic multi-line edit for "one two three\r\nfour\r\n\r\nlast": lines start at
// 0, 15, 21 and 23; EM_LINELENGTH takes a character index, EM_LINEINDEX a line number.
TEST_F(UiEditTest, EmMessagesAnswerAsTheNativeEdit) {
    // With wrapping off only CR LF ends a line, so the expected numbers do not depend on the font
    // or the memo's width.
    Memo->SetWordWrap(false);
    // The line starts add up from the lengths plus 2 for each CR LF: 13 + 2 = 15, 15 + 4 + 2 = 21,
    // 21 + 0 + 2 = 23, and the last 4 characters bring the text length to 27.
    Memo->SetText(u"one two three\r\nfour\r\n\r\nlast");
    const EmCase Cases[] = {
        {EM_GETLINECOUNT, 0, 0, 4, "line count"},
        {EM_LINEINDEX, 0, 0, 0, "first line"},
        {EM_LINEINDEX, 1, 0, 15, "second line"},
        {EM_LINEINDEX, 2, 0, 21, "empty line"},
        {EM_LINEINDEX, 3, 0, 23, "last line"},
        {EM_LINEINDEX, 4, 0, -1, "past the last line"},
        {EM_LINELENGTH, 16, 0, 4, "length of the line holding a character"},
        {EM_LINELENGTH, 21, 0, 0, "length of an empty line"},
        {EM_LINEFROMCHAR, 16, 0, 1, "line of a character"},
        {EM_LINEFROMCHAR, 23, 0, 3, "line of the last line's start"},
        {EM_LINEFROMCHAR, 27, 0, 3, "line of the end of the text"},
        {EM_GETMODIFY, 0, 0, 0, "text set from outside is not a modification"},
        {WM_GETTEXTLENGTH, 0, 0, 27, "text length"},
        {EM_GETFIRSTVISIBLELINE, 0, 0, 0, "first visible line"},
    };
    // The messages in the table only ask and change nothing, so the rows may stand in any order.
    for (const EmCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Send(Memo, Case.Msg, Case.W, Case.L), Case.Expected);
    }
}

// The range can come in either order and beyond the text; what EM_GETSEL gives back is ordered and
// lies within it.
TEST_F(UiEditTest, EmSelectionMessagesOrderAndClampTheRange) {
    Edit->SetText(u"abcdefgh");
    struct SelCase {
        WPARAM Start;
        LPARAM End;
        int Min, Max;
        const char* What;
    };
    const SelCase Cases[] = {
        {2, 5, 2, 5, "a plain range"},
        {5, 2, 2, 5, "a reversed range is ordered"},
        {0, -1, 0, 8, "0 and -1 select all"},
        {3, 100, 3, 8, "the end is clamped to the text"},
    };
    for (const SelCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Send(Edit, EM_SETSEL, Case.Start, Case.End);
        Cardinal Start = 0;
        Cardinal End = 0;
        // EM_GETSEL answers twice, through the two pointers and packed in the result with the
        // start in the low word. For 2 to 5 the packed value is 5 * 65536 + 2 = 327682.
        const LRESULT Packed = Send(Edit, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
        EXPECT_EQ(static_cast<int>(Start), Case.Min);
        EXPECT_EQ(static_cast<int>(End), Case.Max);
        EXPECT_EQ(Packed, MakeLParam(Case.Min, Case.Max));
    }
    // -1 as the start drops the selection and keeps the caret where it was.
    Send(Edit, EM_SETSEL, 2, 5);
    Send(Edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(Edit->SelStart(), 5);
    EXPECT_EQ(Edit->SelLength(), 0);
    // EM_REPLACESEL marks the text modified and may be undone when asked to.
    Send(Edit, EM_SETSEL, 0, 3);
    // The message takes the address of a String here, not a pointer to characters as on Windows,
    // so the object must live until the call returns.
    const String Ins = u"XY";
    Send(Edit, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(&Ins));
    EXPECT_EQ(Edit->Text(), u"XYdefgh");
    EXPECT_EQ(Send(Edit, EM_GETMODIFY), 1);
    EXPECT_EQ(Send(Edit, EM_CANUNDO), 1);
    // One undo takes back the whole replacement: "XY" goes and "abc" returns.
    Send(Edit, EM_UNDO);
    EXPECT_EQ(Edit->Text(), u"abcdefgh");
}

// Turns an index into a point and back again. The first line takes the positions 0 to 9, CR and LF
// are 10 and 11, and the second line starts at 12; 10 and 18, the ends of the two lines, have a
// position as well.
TEST_F(UiEditTest, PositionMessagesRoundTrip) {
    Memo->SetText(u"first line\r\nsecond");
    for (int Index : {0, 3, 10, 12, 15, 18}) {
        SCOPED_TRACE(Index);
        const LRESULT P = Send(Memo, EM_POSFROMCHAR, Index);
        // Stops the test here, because the next message would otherwise be sent with coordinates
        // made out of -1.
        ASSERT_NE(P, -1);
        // One pixel right and two down moves the point off the corner into the character's cell,
        // where it still belongs to the same index.
        const LRESULT C = Send(Memo, EM_CHARFROMPOS, 0, MakeLParam(LParamX(P) + 1, LParamY(P) + 2));
        EXPECT_EQ(C & 0xFFFF, Index);
        EXPECT_EQ((C >> 16) & 0xFFFF, Index < 12 ? 0 : 1);
    }
    EXPECT_EQ(Send(Memo, EM_POSFROMCHAR, 99), -1);
    // Later characters of one line lie further right; the second line lies lower.
    EXPECT_LT(LParamX(Send(Memo, EM_POSFROMCHAR, 1)), LParamX(Send(Memo, EM_POSFROMCHAR, 5)));
    EXPECT_GT(LParamY(Send(Memo, EM_POSFROMCHAR, 12)), LParamY(Send(Memo, EM_POSFROMCHAR, 0)));
}

TEST_F(UiEditTest, FormattingRectangleAndMarginsOfAMultiLineWindow) {
    const TRect Wanted = Rect(5, 4, 120, 60);
    Send(Memo, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&Wanted));
    TRect Got;
    Send(Memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Got));
    EXPECT_EQ(Got, Wanted);
    // The text starts at the top of the rectangle just set, so the rectangle moves the text and is
    // not merely stored.
    EXPECT_EQ(LParamY(Send(Memo, EM_POSFROMCHAR, 0)), 4);

    // A one-line window keeps its own rectangle, as the classic edit does.
    TRect Before;
    Send(Edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Before));
    Send(Edit, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&Wanted));
    Send(Edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Got));
    EXPECT_EQ(Got, Before);

    // The left margin goes in the low word and the right one in the high word. The rectangle then
    // runs from 7 to the client width less 3; a client width of 146 would give 143.
    Send(Edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MakeLParam(7, 3));
    EXPECT_EQ(Send(Edit, EM_GETMARGINS), MakeLParam(7, 3));
    Send(Edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Got));
    EXPECT_EQ(Got.Left, 7);
    EXPECT_EQ(Got.Right, Edit->ClientWidth() - 3);
}

TEST_F(UiEditTest, WordWrapBreaksAfterBlanksAndScrollingMovesTheFirstLine) {
    Memo->SetText(u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu");
    const int Lines = static_cast<int>(Send(Memo, EM_GETLINECOUNT));
    // With a single line the loop below would check nothing and the test would pass without having
    // seen a wrap.
    ASSERT_GT(Lines, 1);
    for (int I = 1; I < Lines; ++I) {
        SCOPED_TRACE(I);
        // The character before a wrapped line's start must be the blank at which the text broke:
        // blanks stay at the end of the upper line.
        const LRESULT Start = Send(Memo, EM_LINEINDEX, I);
        EXPECT_EQ(Memo->Text()[Start - 1], u' ');
    }
    // The lines are what Lines() lists, and they put the text back together.
    String Joined;
    for (int I = 0; I < Memo->Lines()->Count(); ++I) {
        // Joined without a separator: a wrapped line keeps its trailing blank, so the parts give
        // exactly the text. Had the text real line breaks, they would be lacking here.
        Joined += Memo->Lines()->Strings(I);
    }
    EXPECT_EQ(Joined, Memo->Text());

    Memo->SetWordWrap(false);
    Memo->SetText(u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10");
    EXPECT_EQ(Send(Memo, EM_LINESCROLL, 0, 3), 1);
    EXPECT_EQ(Send(Memo, EM_GETFIRSTVISIBLELINE), 3);
    // Moves the caret to the first line, which is scrolled out of view, so that EM_SCROLLCARET has
    // to scroll back to 0.
    Memo->SetSelStart(0);
    Send(Memo, EM_SCROLLCARET);
    EXPECT_EQ(Send(Memo, EM_GETFIRSTVISIBLELINE), 0);
}

// End on a wrapped line put the caret after the hanging blank, which is the next line's start.
TEST_F(UiEditTest, WrappedLinesFitTheWidthFollowItAndEndStaysOnTheLine) {
    Memo->SetText(u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi");
    TRect Area;
    Send(Memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Area));
    const int Lines = static_cast<int>(Send(Memo, EM_GETLINECOUNT));
    ASSERT_GT(Lines, 2);
    // Stops one short of the last line, which has no following line from whose start the break
    // could be found.
    for (int I = 0; I + 1 < Lines; ++I) {
        SCOPED_TRACE(I);
        // The blank itself may hang over the right edge. Its left edge is where the last word
        // ends, so that is what must not pass the rectangle.
        const int LastBlank = static_cast<int>(Send(Memo, EM_LINEINDEX, I + 1)) - 1;
        EXPECT_LE(LParamX(Send(Memo, EM_POSFROMCHAR, LastBlank)), Area.Right) << "the words before the blank fit";
    }
    Memo->SetSelStart(static_cast<int>(Send(Memo, EM_LINEINDEX, 1)));
    Memo->SetFocus();
    HeadlessBackend().KeyStroke(VK_END);
    Application()->ProcessMessages();
    EXPECT_EQ(Memo->SelStart(), Send(Memo, EM_LINEINDEX, 2) - 1);
    EXPECT_EQ(Send(Memo, EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
    // The breaks follow the width.
    Memo->SetWidth(Memo->Width() / 2);
    EXPECT_GT(Send(Memo, EM_GETLINECOUNT), Lines);
    // The memo is 200 wide, so halving to 100 and doubling gives exactly the old width, and with
    // it the old number of lines.
    Memo->SetWidth(Memo->Width() * 2);
    EXPECT_EQ(Send(Memo, EM_GETLINECOUNT), Lines);
}

TEST_F(UiEditTest, MemoLinesEditTheWindowText) {
    Memo->Lines()->Add(u"one");
    Memo->Lines()->Add(u"two");
    // Each added line gets its own CR LF, and the break at the end does not count as a third,
    // empty line.
    EXPECT_EQ(Memo->Text(), u"one\r\ntwo\r\n");
    EXPECT_EQ(Memo->Lines()->Count(), 2);
    // The steps build on each other: one, two becomes one, mid, two; the first is replaced by ONE;
    // then index 2, which is now "two", is deleted.
    Memo->Lines()->Insert(1, u"mid");
    Memo->Lines()->Strings(0);
    Memo->Lines()->Put(0, u"ONE");
    Memo->Lines()->Delete(2);
    EXPECT_EQ(Memo->Text(), u"ONE\r\nmid\r\n");
    // A bare LF in the given text becomes CR LF in the window.
    Memo->Lines()->SetText(u"a\nb");
    EXPECT_EQ(Memo->Text(), u"a\r\nb");
    EXPECT_EQ(Memo->Lines()->Strings(1), u"b");
    Memo->SetCaretPos({1, 1});
    EXPECT_EQ(Memo->SelStart(), 4);
    EXPECT_EQ(Memo->CaretPos(), (TPoint{1, 1}));
}

TEST_F(UiEditTest, PasswordCharHidesTheTextAndIsNeverCopied) {
    Edit->SetPasswordChar(u'*');
    Edit->SetText(u"secret");
    Focus(Edit);
    // Known content that must survive: it shows that ctrl+c put neither the secret nor the row of
    // stars on the clipboard.
    Clipboard()->SetAsText(u"before");
    Play({Key('A', false, true), Key('C', false, true)});
    EXPECT_EQ(Clipboard()->AsText(), u"before");
    EXPECT_EQ(Send(Edit, EM_GETPASSWORDCHAR), u'*');
}

TEST_F(UiEditTest, CharCaseConvertsTypedText) {
    Edit->SetCharCase(ecUpperCase);
    Focus(Edit);
    Play({Type(u"abc")});
    // The stored text itself is in capitals, not only what is painted.
    EXPECT_EQ(Edit->Text(), u"ABC");
}

TEST_F(UiEditTest, CaretBlinksWithTheTimerAndSelectionShowsInHighlight) {
    Edit->SetText(u"WWWW WWWW");
    Focus(Edit);
    Edit->SetSelStart(0);
    Edit->SetSelLength(4);
    Application()->ProcessMessages();
    Form->Update();
    // Position 1 is the left edge of the second "W", well inside the selection from 0 to 4.
    const TPoint P = PosOf(Edit, 1);
    TWindowImage Image = GetWindowImage(Edit->Handle());
    bool Highlight = false;
    const int Y = P.Y + 2 + 6; // client edge of 2, then the middle of the text line
    // Some of these pixels may be letter strokes, so a run of six is searched and one pixel of the
    // highlight colour is enough.
    for (int X = P.X; X < P.X + 6; ++X) {
        Highlight = Highlight || Image.PixelColor(X + 2, Y) == static_cast<Integer>(ColorToRGB(clHighlight));
    }
    EXPECT_TRUE(Highlight);

    // The caret bar is drawn in the caret's column and disappears with the next tick.
    Edit->SetSelStart(4);
    Application()->ProcessMessages();
    Form->Update();
    const TPoint C = PosOf(Edit, 4);
    const Integer Black = static_cast<Integer>(ColorToRGB(clWindowText));
    EXPECT_EQ(GetWindowImage(Edit->Handle()).PixelColor(C.X + 2, C.Y + 2 + 4), Black);
    // Enough for the timer to fall due once. A second tick would turn the caret on again, and the
    // check below needs it off.
    Clock.Advance(600);
    Application()->ProcessMessages();
    Form->Update();
    EXPECT_NE(GetWindowImage(Edit->Handle()).PixelColor(C.X + 2, C.Y + 2 + 4), Black);
}

TEST_F(UiEditTest, AHiddenCaretIsNotDrawnUntilEveryHideIsMatched) {
    Edit->SetText(u"WWWW");
    Focus(Edit);
    Edit->SetSelStart(2);
    const TPoint C = PosOf(Edit, 2);
    const Integer Black = static_cast<Integer>(ColorToRGB(clWindowText));
    // Pumps and repaints before it looks, so it judges the current state and not an older picture.
    // The clock is not advanced in this test, so blinking cannot take the caret away between two
    // calls.
    auto CaretDrawn = [&] {
        Application()->ProcessMessages();
        Form->Update();
        return GetWindowImage(Edit->Handle()).PixelColor(C.X + 2, C.Y + 2 + 4) == Black;
    };
    ASSERT_TRUE(CaretDrawn());
    // Hides are counted: after two, the first ShowCaret leaves one open and the caret stays
    // hidden, and the second brings it back.
    EXPECT_TRUE(HideCaret(Edit->Handle()));
    EXPECT_TRUE(HideCaret(Edit->Handle()));
    EXPECT_FALSE(CaretDrawn());
    EXPECT_TRUE(ShowCaret(Edit->Handle()));
    EXPECT_TRUE(IsCaretHidden(Edit->Handle()));
    EXPECT_FALSE(CaretDrawn());
    EXPECT_TRUE(ShowCaret(Edit->Handle()));
    EXPECT_FALSE(IsCaretHidden(Edit->Handle()));
    EXPECT_TRUE(CaretDrawn());
    EXPECT_FALSE(ShowCaret(Edit->Handle())) << "a caret that is not hidden cannot be shown";
    EXPECT_FALSE(HideCaret(0));
}

TEST_F(UiEditTest, RendersAnEditAndAMemo) {
    Edit->SetText(u"Edit with a selection");
    Memo->SetScrollBars(ssVertical);
    Memo->Lines()->SetText(u"First line of the memo\nsecond line that is long enough to wrap around\nthird");
    Focus(Edit);
    Edit->SetSelStart(5);
    Edit->SetSelLength(4);
    auto* Right = New<TEdit>(Form);
    Right->SetBounds(170, 10, 130, 21);
    Right->SetAlignment(taRightJustify);
    Right->SetText(u"1234,56");
    Right->SetParent(Form);
    Application()->ProcessMessages();
    Form->Update();
    // The file is for looking at only; the checks below read the pixels from the window's image.
    SaveWindowPng(Form->Handle(), Utf8ToUtf16(::testing::TempDir() + "kx_ui_edit.png"));
    // The memo's frame is sunken: its top-left corner shows the shadow colour.
    const TWindowImage Image = GetWindowImage(Form->Handle());
    EXPECT_EQ(Image.PixelColor(Memo->Left(), Memo->Top()), static_cast<Integer>(ColorToRGB(clBtnShadow)));
    // Five pixels in from the left and up from the bottom is inside the frame and below the text,
    // so the plain window colour must show.
    EXPECT_EQ(Image.PixelColor(Memo->Left() + 5, Memo->Top() + Memo->Height() - 5),
              static_cast<Integer>(ColorToRGB(clWindow)));
}

// Regression: the edit window's paste put the clipboard's text over the selection, and a clipboard
// without text (a picture alone, no owner, text/html alone) or with an empty one gives an empty
// text: the selection went without a word. The masked edit did the same with an empty text or its
// own blank picture, the rich edit with any of them. Such a paste beeps once and changes nothing.
TEST_F(UiEditTest, APasteThatBringsNoTextBeepsAndChangesNothing) {
    auto* Masked = New<TMaskEdit>(Form);
    Masked->SetBounds(170, 10, 130, 21);
    Masked->SetParent(Form);
    // The slashes stand for the date separator, which is why the date held below can be compared
    // with dots in those places.
    Masked->SetEditMask(u"!99/99/9999;1; ");
    auto* Rich = New<TRichEdit>(Form);
    Rich->SetBounds(10, 160, 200, 40);
    Rich->SetParent(Form);
    // The trace prints the value as a number, 0 for PictureAlone up to 4 for BlankPicture.
    enum TClip { PictureAlone, NoOwner, HtmlOnly, EmptyText, BlankPicture };
    const struct {
        TWinControl* Control;
        const char* What;
    } Controls[] = {{Edit, "edit"}, {Memo, "memo"}, {Masked, "masked edit"}, {Rich, "rich edit"}};
    for (const auto& C : Controls) {
        // The masked edit gets a date that fills every place of its mask, so a lost character
        // would show.
        const String Held = C.Control == Masked ? String(u"15.03.2024") : String(u"abc def");
        for (const TClip Clip : {PictureAlone, NoOwner, HtmlOnly, EmptyText, BlankPicture}) {
            // Selected lengths: -1 stands for the whole text, 2 for two characters from position
            // 1, and 0 for a bare caret at 1.
            for (const int SelLength : {-1, 2, 0}) {
                SCOPED_TRACE(std::string(C.What) + ", clipboard " + std::to_string(Clip) + ", selected " +
                             std::to_string(SelLength));
                // Set again in every round, so text lost in one round cannot spoil the next.
                C.Control->SetText(Held);
                Focus(C.Control);
                SendMessage(C.Control->Handle(), EM_SETSEL, 1, SelLength < 0 ? -1 : 1 + SelLength);
                if (SelLength < 0) {
                    // The message above selected from position 1 to the end; this widens it to the
                    // whole text.
                    SendMessage(C.Control->Handle(), EM_SETSEL, 0, -1);
                }
                // NoOwner has no branch below, because a cleared clipboard is already that case.
                Clipboard()->Clear();
                if (Clip == PictureAlone) {
                    TOwnedPtr<TBitmap> Picture(New<TBitmap>());
                    Picture->SetSize(4, 4);
                    Clipboard()->Assign(Picture.get());
                } else if (Clip == HtmlOnly) {
                    Clipboard()->SetAsData(RegisterClipboardFormat(u"text/html"), TBytes{'<', 'b', '>', 'x'});
                } else if (Clip == EmptyText) {
                    Clipboard()->SetAsText(String());
                } else if (Clip == BlankPicture) {
                    // Only the masked edit has a blank picture, the mask filled in with an empty
                    // text. For the others this is the same as EmptyText.
                    Clipboard()->SetAsText(C.Control == Masked ? FormatMaskText(Masked->EditMask(), String()) : u"");
                }
                // The backend's count keeps running, so the paste is judged by the difference.
                const int Beeps = HeadlessBackend().BeepCount();
                Play({Key('V', false, true)});
                EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
                // For the masked edit, EditText is compared, the text as shown in the mask.
                const String Shown = C.Control == Masked ? Masked->EditText() : C.Control->Text();
                // Compared as UTF-8 so that a failure prints readable text.
                EXPECT_EQ(Utf16ToUtf8(Shown), Utf16ToUtf8(Held));
            }
        }
    }
}

} // namespace
} // namespace kx
