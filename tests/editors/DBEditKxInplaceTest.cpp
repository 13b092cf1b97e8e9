// Tests of an edit box hosted in place by a fake host: the interface check, the host's hooks,
// placement and hiding, the read-only decision and the double click begun on the host.
#include "EditorsTestSupport.h"

#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

// A host that records what the box asks and answers as the test sets it.
class TFakeHost : public TCustomControl, public IInplaceEditHolderKx {
public:
    bool AcceptsEditor = true;
    bool ConsumeChars = false;
    // The default 0 swallows nothing: a key that is already 0 would only be set to 0 again.
    Word SwallowKey = 0;
    TPoint LastPressPos;
    int LastPressTime = 0;
    std::vector<Char> CharsSeen;

    bool EditHolderAcceptsEditor(TWinControl*) override { return AcceptsEditor; }
    // Hands a press over once: reading it zeroes the time, so a second call before the test sets a
    // new press gets time 0 with the old position.
    void TakeMouseDownInfo(TPoint& ScreenPos, int& MessageTime) override {
        ScreenPos = LastPressPos;
        MessageTime = LastPressTime;
        LastPressTime = 0;
    }
    // Marks a consumed WM_CHAR by setting Result to 1 and leaves Message.Msg alone; the key test
    // relies on this result ending the box's own handling of the character.
    void EditHolderWindowMessageHook(TWinControl*, TMessage& Message) override {
        if (ConsumeChars && Message.Msg == WM_CHAR) {
            Message.Result = 1;
        }
    }
    // Key comes by reference, so zeroing it is how the host tells the box that the stroke is used
    // up.
    void EditHolderKeyDownHook(TWinControl*, Word& Key, TShiftState) override {
        if (Key == SwallowKey) {
            Key = 0;
        }
    }
    void EditHolderKeyPressHook(TWinControl*, Char& Key) override { CharsSeen.push_back(Key); }
    void EditHolderKeyUpHook(TWinControl*, Word&, TShiftState) override {}

protected:
    void WMGetDlgCode(TMessage& Message) override { Message.Result = DLGC_WANTTAB | DLGC_WANTARROWS; }
};

class DBEditKxInplaceTest : public EditorsFixture {
protected:
    // Box is a child of Host as well as hosted by it, so the rectangles the tests give to Move are
    // in Host's client coordinates.
    void SetUp() override {
        EditorsFixture::SetUp();
        Host = New<TFakeHost>(Form);
        Host->SetParent(Form);
        Host->SetBounds(0, 0, 300, 150);
        Host->SetTabStop(true);
        Box = New<TDBEditKx>(Form);
        Box->SetParent(Host);
        Box->SetBounds(10, 10, 100, 21);
        Box->SetInplaceEditHolder(Host);
        Application()->ProcessMessages();
    }

    TFakeHost* Host = nullptr;
    TDBEditKx* Box = nullptr;
};

TEST_F(DBEditKxInplaceTest, AHostWithoutTheInterfaceIsRefusedAndTheBoxStaysAsItWas) {
    auto* Plain = New<TCustomControl>(Form);
    EXPECT_EQ(MessageOf([&] { Box->SetInplaceEditHolder(Plain); }),
              u"InplaceEditHolder have to support IInplaceEditHolderKx interface");
    EXPECT_EQ(Box->InplaceEditHolder(), Host);
    EXPECT_TRUE(Box->InplaceMode());
    // Drops the host so that the second refusal starts from no host; a failed call must leave
    // either starting state unchanged.
    Box->SetInplaceEditHolder(nullptr);
    EXPECT_EQ(MessageOf([&] { Box->SetInplaceEditHolder(Plain); }),
              u"InplaceEditHolder have to support IInplaceEditHolderKx interface");
    EXPECT_FALSE(Box->InplaceMode());
    EXPECT_EQ(Box->InplaceEditHolder(), nullptr);
}

TEST_F(DBEditKxInplaceTest, MoveShowsTheBoxAndAnEmptyRectangleHidesItAndReturnsTheFocus) {
    Focus(Host);
    Box->Move(TRect{20, 30, 120, 51});
    Application()->ProcessMessages();
    EXPECT_TRUE(Box->Visible());
    EXPECT_EQ(GetFocus(), Box->Handle()); // the host had the focus, so the box takes it
    TRect R;
    GetWindowRect(Box->Handle(), R);
    EXPECT_EQ(R.TopLeft(), Host->ClientToScreen(TPoint{20, 30}));

    Box->Move(TRect{});
    Application()->ProcessMessages();
    EXPECT_FALSE(Box->Visible());
    EXPECT_EQ(GetFocus(), Host->Handle());
}

TEST_F(DBEditKxInplaceTest, WithoutAHostTheBoxBehavesAsAPlainControl) {
    Box->SetInplaceEditHolder(nullptr);
    EXPECT_FALSE(Box->InplaceMode());
    Box->Move(TRect{5, 6, 105, 27});
    EXPECT_EQ(Box->BoundsRect(), (TRect{5, 6, 105, 27}));
    Box->Move(TRect{});
    EXPECT_TRUE(Box->Visible()); // a plain control just takes the empty bounds
    Box->Hide();
    EXPECT_FALSE(Box->Visible());
    EXPECT_EQ(Box->Perform(WM_GETDLGCODE, 0, 0), 0x89);
}

TEST_F(DBEditKxInplaceTest, TheHostSeesKeysAndCharactersFirst) {
    Box->Move(TRect{10, 10, 110, 31});
    Box->SetFocus();
    Application()->ProcessMessages();
    Type(u"ab");
    EXPECT_EQ(Box->Text(), u"ab");
    EXPECT_EQ(Host->CharsSeen, (std::vector<Char>{u'a', u'b'}));

    // The size of CharsSeen staying at 2 shows that the message hook stops the character before
    // the key-press hook and OnKeyPress are reached.
    Host->ConsumeChars = true;
    TCounter Presses;
    Box->OnKeyPress = TKeyPressEvent([&](TObject*, Char&) { ++Presses.Count; });
    Type(u"c");
    EXPECT_EQ(Box->Text(), u"ab");
    EXPECT_EQ(Presses.Count, 0);
    EXPECT_EQ(Host->CharsSeen.size(), 2u);

    Host->ConsumeChars = false;
    // Puts the caret after "ab" so that Home has somewhere to go: swallowed, it leaves the caret
    // at 2; let through, it moves it to 0.
    Box->SetSelStart(2);
    Host->SwallowKey = VK_HOME;
    Stroke(VK_HOME);
    EXPECT_EQ(Box->SelStart(), 2);
    Host->SwallowKey = 0;
    Stroke(VK_HOME);
    EXPECT_EQ(Box->SelStart(), 0);
    // In place the box wants Tab as the host does, and Enter.
    EXPECT_EQ(Box->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, DLGC_WANTTAB);
    EXPECT_EQ(Box->Perform(CM_WANTSPECIALKEY, VK_RETURN, 0), 1);
}

TEST_F(DBEditKxInplaceTest, TheHostDecidesWhetherAReadOnlyBoxBecomesWritable) {
    // An unbound box that is not editing yet would be read-only.
    auto ReadOnlyStyle = [&] { return (GetWindowLong(Box->Handle(), GWL_STYLE) & ES_READONLY) != 0; };
    Host->AcceptsEditor = false;
    Box->SetInplaceEditHolder(nullptr);
    Box->SetInplaceEditHolder(Host);
    Box->DataLink()->Reset();
    EXPECT_TRUE(ReadOnlyStyle());
    Host->AcceptsEditor = true;
    // Changing the flag on the fake tells the box nothing, so the data link is reset to have the
    // style worked out again before it is read.
    Box->DataLink()->Reset();
    EXPECT_FALSE(ReadOnlyStyle());
    Box->SetReadOnly(true); // the user's own ReadOnly is not the host's to overrule
    EXPECT_TRUE(ReadOnlyStyle());
}

TEST_F(DBEditKxInplaceTest, AQuickSecondPressOnTheBoxMakesADoubleClick) {
    Box->Move(TRect{10, 10, 110, 31});
    Application()->ProcessMessages();
    TCounter DoubleClicks;
    Box->OnDblClick = DoubleClicks.Event();
    const TPoint Point{20, 8};
    struct Case {
        Cardinal Ago;
        // A running total over both rounds, not a count per round: 1 in the second case means that
        // the late press added nothing.
        int DoubleClicks;
        const char* What;
    };
    const Case Cases[] = {{100, 1, "within the double-click time"}, {900, 1, "too late: a plain press"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // Moves time on between the rounds, so that the click of one cannot pair with the click of
        // the next at the same point.
        Clock.Advance(1000);
        Host->LastPressPos = Box->ClientToScreen(Point);
        // Set anew in each round, because the host gives the time out once. With a tick count of
        // 5000 the cases give 4900 and 4100; the position equals the click's, so only the age
        // differs.
        Host->LastPressTime = static_cast<int>(GetTickCount() - C.Ago);
        HeadlessBackend().ClickWindow(Box->Handle(), Point);
        Application()->ProcessMessages();
        EXPECT_EQ(DoubleClicks.Count, C.DoubleClicks);
    }
}

} // namespace
} // namespace kx::test
