// Tests of the data-aware memo: its line view over the window (counting, inserting, out-of-range
// changes), the field writes around a change made through Lines, the caret position, Enter and
// Tab, long lines and a text the window refuses.
#include "EditorsTestSupport.h"

#include "editors/DBMemoKx.h"

#include "platform/classes/Strings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

// A memo whose window refuses every text set from outside, as a full window does.
class TRefusingMemo : public TDBMemoKx {
protected:
    // Answers 0, the failure result of WM_SETTEXT, without calling the base class, so the window
    // keeps its old text. All other messages pass through.
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_SETTEXT && Refuse) {
            Message.Result = 0;
            return;
        }
        TDBMemoKx::WndProc(Message);
    }

public:
    // Off at first, so the memo can still load its record; a test turns it on afterwards.
    bool Refuse = false;
};

// Bound as the memo's update event, it makes a field write fail from inside, before the field gets
// the new text.
struct TFailingWrite {
    void Write(TObject*, bool&) { throw Exception(u"refused"); }
};

class DBMemoKxTest : public EditorsFixture {
protected:
    // Without a field name the memo is unbound and holds its own text, so the line tests involve
    // no dataset. T lets a test put a subclass through the same steps.
    template <class T = TDBMemoKx> T* PutMemo(const String& FieldName = String()) {
        auto* Memo = New<T>(Form);
        Memo->SetName(String(u"Memo") + IntToStr(++BoxCount));
        Memo->SetParent(Form);
        Memo->SetBounds(10, 10, 280, 120);
        if (!FieldName.empty()) {
            Memo->SetDataSource(Source);
            Memo->SetDataField(FieldName);
        }
        return Memo;
    }
};

TEST_F(DBMemoKxTest, DefaultsAndNoWindowForAnEmptyCount) {
    auto* Memo = New<TDBMemoKx>(Form);
    EXPECT_EQ(Memo->Width(), 185);
    EXPECT_EQ(Memo->Height(), 89);
    EXPECT_FALSE(Memo->AutoSize());
    EXPECT_TRUE(Memo->WordWrap());
    EXPECT_TRUE(Memo->WantReturns());
    EXPECT_FALSE(Memo->WantTabs());
    // The memo has no parent here, so the count must be answered without a window. The handle
    // check comes last to prove that asking created none.
    EXPECT_EQ(Memo->Lines()->Count(), 0);
    EXPECT_FALSE(Memo->HandleAllocated());
}

TEST_F(DBMemoKxTest, CountLeavesOutTheEmptyLineAfterAFinalBreak) {
    TDBMemoKx* Memo = PutMemo();
    // A final break ends the last line and starts no new one, so "a\r\nb\r\n" counts 2, while an
    // empty line between two others does count and gives 3.
    const struct {
        const char16_t* Text;
        int Count;
    } Cases[] = {{u"", 0}, {u"a", 1}, {u"a\r\nb", 2}, {u"a\r\nb\r\n", 2}, {u"a\r\n\r\nb", 3}, {u"a\nb\n", 2}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Text));
        Memo->Lines()->SetText(Case.Text);
        EXPECT_EQ(Memo->Lines()->Count(), Case.Count);
    }
    EXPECT_EQ(Memo->Text(), u"a\r\nb\r\n"); // every break is CR LF in the window
}

TEST_F(DBMemoKxTest, InsertAtCountAppendsWithOrWithoutAFinalBreak) {
    TDBMemoKx* Memo = PutMemo();
    Memo->Lines()->SetText(u"a\r\nb\r\n");
    // Count is 2, the position of the empty line after the final break. The new line goes there
    // and gets a break of its own, so the text still ends in one.
    Memo->Lines()->Insert(Memo->Lines()->Count(), u"c");
    EXPECT_EQ(Memo->Text(), u"a\r\nb\r\nc\r\n");
    Memo->Lines()->SetText(u"a\r\nb");
    // Here the last line has no break, so one is put before "c" and none after it: the text keeps
    // ending without a break.
    Memo->Lines()->Insert(Memo->Lines()->Count(), u"c");
    EXPECT_EQ(Memo->Text(), u"a\r\nb\r\nc");
    Memo->Lines()->Insert(0, u"z");
    EXPECT_EQ(Memo->Text(), u"z\r\na\r\nb\r\nc");
    EXPECT_EQ(Memo->Lines()->Get(3), u"c");
    EXPECT_EQ(Memo->Lines()->Get(9), u""); // beyond the last line: empty, nothing raised
}

TEST_F(DBMemoKxTest, ChangesOutOfRangeChangeNothingAndLeaveTheDatasetAlone) {
    TDBMemoKx* Memo = PutMemo(u"Note");
    ASSERT_EQ(Memo->Text(), u"first\r\nline");
    // Attached after the record has loaded, so the count covers only the calls below.
    TCounter Changes;
    Memo->OnChange = Changes.Event();
    // The list has two lines, so 0 and 1 can be put or deleted and 0 to 2 inserted at. All four
    // calls fall outside and are ignored without an exception.
    Memo->Lines()->Put(5, u"x");
    Memo->Lines()->Delete(5);
    Memo->Lines()->Insert(-1, u"x");
    Memo->Lines()->Insert(7, u"x");
    EXPECT_EQ(Memo->Text(), u"first\r\nline");
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Changes.Count, 0);

    // The empty line after a final break is no line of the list either.
    Table->Edit();
    Table->FieldByName(u"Note")->SetAsString(u"first\r\n");
    Table->Post();
    Memo->Lines()->Delete(1);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Memo->Text(), u"first\r\n");
}

TEST_F(DBMemoKxTest, ChangesThroughLinesEditTheDatasetAndWriteTheField) {
    TDBMemoKx* Memo = PutMemo(u"Note");
    TField* Note = Table->FieldByName(u"Note");
    // A change through Lines writes the field at once; it does not wait for the memo to be left,
    // as typing would.
    Memo->Lines()->Put(1, u"LINE");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Note->AsString(), u"first\r\nLINE");
    // The break goes with the line, so no empty first line is left behind.
    Memo->Lines()->Delete(0);
    EXPECT_EQ(Note->AsString(), u"LINE");
    Memo->Lines()->Add(u"more");
    EXPECT_EQ(Note->AsString(), u"LINE\r\nmore");
    Memo->Lines()->SetText(u"new\ntext");
    EXPECT_EQ(Note->AsString(), u"new\r\ntext");
    // Back in browse state, so that Clear has to open the edit itself.
    Table->Post();
    Memo->Lines()->Clear();
    EXPECT_EQ(Note->AsString(), u"");
}

TEST_F(DBMemoKxTest, WritingTheShownTextEntersNoEdit) {
    TDBMemoKx* Memo = PutMemo(u"Note");
    TCounter Changes;
    Memo->OnChange = Changes.Event();
    // The lone line feed is turned into CR LF before the comparison, so this equals the text shown
    // and counts as no change.
    Memo->Lines()->SetText(u"first\nline");
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Changes.Count, 0);
}

TEST_F(DBMemoKxTest, TheMemoFollowsTheCurrentRow) {
    TDBMemoKx* Memo = PutMemo(u"Note");
    // Read-only stops changes to the text, not the loading of another row.
    Memo->SetReadOnly(true);
    Table->Next();
    EXPECT_EQ(Memo->Text(), u"");
    Table->First();
    EXPECT_EQ(Memo->Lines()->Count(), 2);
    EXPECT_EQ(Memo->Lines()->Get(1), u"line");
}

TEST_F(DBMemoKxTest, AFailedFieldWriteShowsTheFieldAgainAndRaises) {
    TDBMemoKx* Memo = PutMemo(u"Note");
    TFailingWrite Failing;
    Memo->OnUpdateData = TUpdateDataEventKx(&Failing, &TFailingWrite::Write);
    // The exception reaches the caller of Put, and by then the memo has gone back to the field's
    // text, so the two never disagree afterwards.
    EXPECT_EQ(MessageOf([&] { Memo->Lines()->Put(0, u"changed"); }), u"refused");
    EXPECT_EQ(Memo->Text(), u"first\r\nline");
    EXPECT_EQ(Table->FieldByName(u"Note")->AsString(), u"first\r\nline");
}

TEST_F(DBMemoKxTest, ATextTheWindowRefusesRaisesAndChangesNothing) {
    auto* Memo = PutMemo<TRefusingMemo>(u"Note");
    // Set only after the memo has shown its record, since that text goes through the same message.
    Memo->Refuse = true;
    EXPECT_EQ(MessageOf([&] { Memo->Lines()->SetText(u"too much"); }), u"Text exceeds memo capacity");
    EXPECT_EQ(Memo->Text(), u"first\r\nline");
    EXPECT_EQ(Table->FieldByName(u"Note")->AsString(), u"first\r\nline");
    // The failed change must not leave an edit open on the record.
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBMemoKxTest, CaretPosRoundTrips) {
    TDBMemoKx* Memo = PutMemo();
    Memo->Lines()->SetText(u"ab\r\ncdef\r\ng");
    // X is the column and Y the line, both from 0. The lines are 2, 4 and 1 characters long, so
    // {4, 1} and {1, 2} stand just behind a line's last character, the largest column allowed
    // there.
    for (const TPoint P : {TPoint{0, 0}, TPoint{2, 1}, TPoint{4, 1}, TPoint{1, 2}}) {
        SCOPED_TRACE(testing::Message() << P.X << "," << P.Y);
        Memo->SetCaretPos(P);
        EXPECT_EQ(Memo->CaretPos().X, P.X);
        EXPECT_EQ(Memo->CaretPos().Y, P.Y);
    }
}

TEST_F(DBMemoKxTest, EnterBreaksTheLineOnlyWithWantReturns) {
    TDBMemoKx* Memo = PutMemo();
    Focus(Memo);
    Type(u"a");
    Stroke(VK_RETURN);
    Type(u"b");
    EXPECT_EQ(Memo->Text(), u"a\r\nb");
    // This answer tells the form to leave Enter to the memo. It has to follow WantReturns, as the
    // opposite check below shows.
    EXPECT_NE(Memo->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);

    Memo->SetWantReturns(false);
    Memo->Lines()->Clear();
    Type(u"a");
    Stroke(VK_RETURN);
    Type(u"b");
    EXPECT_EQ(Memo->Text(), u"ab");
    EXPECT_EQ(Memo->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

TEST_F(DBMemoKxTest, TabIsTheMemosOwnRule) {
    TDBMemoKx* Memo = PutMemo();
    EXPECT_EQ(Memo->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
    Memo->SetWantTabs(true);
    EXPECT_NE(Memo->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
    // The base class has a WantTabs of its own that the memo's setting does not change, so the
    // answer depends on the type of the pointer it is asked through.
    EXPECT_FALSE(static_cast<TCustomDBEditKx*>(Memo)->WantTabs());
}

TEST_F(DBMemoKxTest, LongLinesReadBackWhole) {
    TDBMemoKx* Memo = PutMemo();
    // With wrapping on, the window would split the long text into several lines and Get(0) would
    // return only the first.
    Memo->SetWordWrap(false);
    // 70000 is more than 16 bits can hold, and the edit control's message for reading a line takes
    // its buffer size as a 16-bit word. The length must not be cut to that.
    for (const size_t Length : {size_t{10000}, size_t{70000}}) {
        SCOPED_TRACE(Length);
        const String Long(Length, u'x');
        Memo->Lines()->SetText(Long + u"\r\nend");
        EXPECT_EQ(Memo->Lines()->Get(0), Long);
        EXPECT_EQ(Memo->Lines()->Get(1), u"end");
    }
}

TEST_F(DBMemoKxTest, ScrollBarsReachTheWindowStyle) {
    TDBMemoKx* Memo = PutMemo();
    Memo->SetScrollBars(ssBoth);
    // Read from the window itself, not from the property, so the test shows that the setting
    // reached it and that the multi-line style is still there.
    const NativeInt Style = GetWindowLong(Memo->Handle(), GWL_STYLE);
    EXPECT_NE(Style & WS_VSCROLL, 0);
    EXPECT_NE(Style & WS_HSCROLL, 0);
    EXPECT_NE(Style & ES_MULTILINE, 0);
}

} // namespace
} // namespace kx::test
