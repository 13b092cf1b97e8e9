// A user at the keyboard and mouse, through the headless backend's injected input: click into a
// bound box, type and Tab out; and where a right-aligned box's text shows with and without focus.
#include "EditorsTestSupport.h"

#include "editors/DBComboBoxKx.h"
#include "editors/DBMemoKx.h"
#include "editors/DBNumberEditKx.h"
#include "editors/DBRichEditKx.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <functional>

namespace kx::test {
namespace {

class DBEditKxInteractionTest : public EditorsFixture {
protected:
    // A box of class T on the form, bound to FieldName.
    template <class T> TWinControl* Put(const String& FieldName) {
        auto* Box = New<T>(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 160, 40);
        Box->SetDataSource(Source);
        Box->SetDataField(FieldName);
        return Box;
    }
    // The first and last window columns holding text ink (dark pixels) inside the client area.
    std::pair<int, int> InkColumns(TDBEditKx* Box) {
        Box->Repaint();
        Application()->ProcessMessages();
        const TWindowImage Img = GetWindowImage(Box->Handle());
        int First = Img.Width;
        int Last = -1;
        for (int Y = 3; Y < Img.Height - 3; ++Y) {
            for (int X = 3; X < Img.Width - 3; ++X) {
                const Integer C = Img.PixelColor(X, Y);
                if ((C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60) {
                    First = std::min(First, X);
                    Last = std::max(Last, X);
                }
            }
        }
        return {First, Last};
    }
};

TEST_F(DBEditKxInteractionTest, ClickTypeAndTabOutLeavesTheTextInTheFieldUnposted) {
    TDBEditKx* Box = PutBox(10, u"Name");
    TDBEditKx* Next = PutBox(40);
    Box->SetTabOrder(0);
    Next->SetTabOrder(1);
    HeadlessBackend().ClickWindow(Box->Handle(), TPoint{Box->ClientWidth() - 4, 8});
    Application()->ProcessMessages();
    ASSERT_EQ(GetFocus(), Box->Handle());
    EXPECT_EQ(Box->SelStart(), 3); // the click put the caret after "one"
    Type(u"s!");
    EXPECT_EQ(Table->State(), dsEdit);
    Stroke(VK_TAB);
    EXPECT_EQ(GetFocus(), Next->Handle());
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"ones!");
    EXPECT_EQ(Table->State(), dsEdit); // the box never posts
    EXPECT_EQ(Box->Text(), u"ones!");
    EXPECT_TRUE(Errors.empty());
}

// Regression: a tab character that came without the Tab key (as a program typing a text sends it)
// vanished from the text without a word: "12<tab>34" typed showed and stored 1234. It is dropped
// with a beep; the Tab key itself moves the focus and beeps at nothing.
TEST_F(DBEditKxInteractionTest, ATabCharacterTheBoxDropsBeeps) {
    const struct {
        const char16_t* Field;
        const char16_t* Typed;
        const char16_t* Shown;
    } Cases[] = {{u"Name", u"ab\tc", u"abc"}, {u"Amount", u"12\t34", u"1234"}};
    TDBEditKx* Next = PutBox(40);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Field));
        TDBEditKx* Box = PutBox(10, C.Field);
        Focus(Box);
        Box->SelectAll();
        const int Beeps = HeadlessBackend().BeepCount();
        Type(C.Typed);
        EXPECT_EQ(Utf16ToUtf8(Box->Text()), Utf16ToUtf8(C.Shown));
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        Box->SetTabOrder(0);
        Next->SetTabOrder(1);
        Stroke(VK_TAB);
        EXPECT_EQ(GetFocus(), Next->Handle());
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        Table->Cancel();
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a line feed is no key's character (Enter gives a return), so one that came typed, as a
// program typing a text sends it, could only be dropped, and every box dropped it without a word:
// "763<LF>2" typed showed and stored 7632, in a memo and the rich-text box too. It is dropped with
// a beep.
TEST_F(DBEditKxInteractionTest, ALineFeedTheBoxDropsBeeps) {
    const struct {
        const char* Box;
        std::function<TWinControl*()> Make;
        const char16_t* Field;
        const char16_t* Shown;
    } Cases[] = {
        {"edit box", [this] { return static_cast<TWinControl*>(PutBox(10, u"Amount")); }, u"Amount", u"7632"},
        {"number box", [this] { return Put<TDBNumberEditKx>(u"Amount"); }, u"Amount", u"7\u00A0632"},
        {"combo box", [this] { return Put<TDBComboBoxKx>(u"Name"); }, u"Name", u"7632"},
        {"memo", [this] { return Put<TDBMemoKx>(u"Note"); }, u"Note", u"7632"},
        {"rich-text box", [this] { return Put<TDBRichEditKx>(u"Amount"); }, u"Amount", u"7632"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Box);
        TWinControl* Box = C.Make();
        Focus(Box);
        static_cast<TCustomEdit*>(Box)->SelectAll();
        Stroke(VK_DELETE);
        const int Beeps = HeadlessBackend().BeepCount();
        Type(u"763\n2");
        EXPECT_EQ(Utf16ToUtf8(static_cast<TCustomEdit*>(Box)->Text()), Utf16ToUtf8(C.Shown));
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        Table->Cancel();
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// A program's walk over the records with the controls held (a search) left the record the box was
// typing into without asking the box for its text: the edit was cancelled as unmodified and the
// text lost.
TEST_F(DBEditKxInteractionTest, AWalkWithTheControlsHeldWritesTheTypedTextBeforeLeavingTheRecord) {
    TDBEditKx* Box = PutBox(10, u"Name");
    HeadlessBackend().ClickWindow(Box->Handle(), TPoint{Box->ClientWidth() - 4, 8});
    Application()->ProcessMessages();
    Type(u"s!");
    ASSERT_EQ(Table->State(), dsEdit);
    Table->DisableControls();
    Table->Next();
    Table->First();
    Table->EnableControls();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"ones!");
    EXPECT_EQ(Box->Text(), u"ones!");
    EXPECT_TRUE(Errors.empty());
}

// The window used to draw the text at the left while the box was edited; it now keeps it at the
// right as the box paints it unfocused.
TEST_F(DBEditKxInteractionTest, RightAlignedTextIsPaintedByTheBoxUnfocusedAndByTheWindowFocused) {
    TDBEditKx* Box = PutBox(10);
    TDBEditKx* Other = PutBox(40);
    Box->SetAlignment(taRightJustify);
    Box->SetText(u"42");
    const int Middle = Box->Width() / 2;

    const auto Unfocused = InkColumns(Box);
    ASSERT_GE(Unfocused.second, 0);
    EXPECT_GT(Unfocused.first, Middle); // the box paints it at the right
    EXPECT_GT(Unfocused.second, Box->Width() - 12);

    Focus(Box);
    const auto Focused = InkColumns(Box);
    ASSERT_GE(Focused.second, 0);
    EXPECT_GT(Focused.first, Middle); // the window draws it at the right too while it is edited
    EXPECT_NEAR(Focused.second, Unfocused.second, 2);

    Focus(Other);
    EXPECT_GT(InkColumns(Box).first, Middle);
}

} // namespace
} // namespace kx::test
