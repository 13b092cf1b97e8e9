// Tests of the combo box, the up-down, the tool bar, the status bar and the main menu.
#include "platform/ui/ComboBox.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MainMenu.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/UpDown.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kx {
namespace {

// Drives controls on a 400 by 300 form through the headless backend and checks what they report
// and which events they fire. Input is put into the backend, ProcessMessages hands it to the
// controls, and their handlers append to Log, which the tests compare with the expected order.
// Time is virtual, so repeat delays pass when a test advances Clock. Controls are put on the form
// first, then ShowForm gives them a window to receive input. The menu tests build on the same
// fixture and answer the menu's own loop through the backend's OnWait hook, which has to be in
// place before the key or click that opens the menu.
class UiComCtrlsTest : public ::testing::Test {
protected:
    // The platform is started before the first control is made. The form gets no owner, so
    // TearDown has to free it, and it has no border, so its bounds leave no room for a frame
    // around the client area.
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 400, 300);
    }
    // The hook goes first: it lives in the backend, outside the fixture, and the menu tests give
    // it lambdas that refer to their local variables. Log and Clock are members, so they still
    // exist while the form is being freed.
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        Form->Free();
    }
    // The form is passed as owner as well as parent, and TearDown frees nothing but the form, so
    // tests use the returned pointer without freeing it. The bounds are set before the parent, so
    // the control joins the form at its final place.
    template <class T> T* Put(int X, int Y, int W, int H) {
        T* C = New<T>(Form);
        C->SetBounds(X, Y, W, H);
        C->SetParent(Form);
        return C;
    }
    // Called after the controls are in place and before input is sent. Processing messages here
    // gets the show and focus work done, so it doesn't mix with the events a test counts.
    void ShowForm() {
        Form->Show();
        Form->SetFocus();
        Application()->ProcessMessages();
    }
    // Sends one whole stroke and handles it before returning. When the key starts the menu, this
    // call comes back after the menu loop has ended, so OnWait must already be set to feed that
    // loop.
    void Key(Word VirtualKey, bool Shift = false, bool Ctrl = false, bool Alt = false) {
        HeadlessBackend().KeyStroke(VirtualKey, Shift, Ctrl, Alt);
        Application()->ProcessMessages();
    }
    // X and Y are relative to C, and the backend wants screen coordinates. The clock moves on
    // afterwards so that a second click on the same spot, as on the combo in ComboChoosesByMouse,
    // is well apart in time from the first.
    void ClickAt(TControl* C, int X, int Y) {
        HeadlessBackend().Click(C->ClientToScreen({X, Y}));
        Application()->ProcessMessages();
        Clock.Advance(1000);
    }
    // The handlers are attached after the items are added, so filling the list can't log anything.
    // The combo starts with no choice, index -1. Two items start with M and they stand out of
    // alphabetical order, which the letter search and the sorting test rely on.
    TComboBox* NewCombo(TComboBoxStyle Style) {
        auto* Combo = Put<TComboBox>(10, 10, 120, 21);
        Combo->SetStyle(Style);
        for (const char16_t* S : {u"Berlin", u"Moscow", u"Madrid", u"Oslo"}) {
            Combo->Items()->Add(S);
        }
        Combo->OnChange = [this](TObject*) { Log.push_back("change"); };
        Combo->OnClick = [this](TObject*) { Log.push_back("click"); };
        return Combo;
    }

    // Declared before the other members, so it is made first and destroyed last; the form, made in
    // SetUp and freed in TearDown, lives wholly under virtual time.
    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    // Holds the events in the order they fired. Tests clear it just before the action they
    // examine, since it otherwise keeps growing through the whole test.
    std::vector<std::string> Log;
};

TEST_F(UiComCtrlsTest, ComboListChoosesByKeys) {
    auto* Combo = NewCombo(csDropDownList);
    auto* Other = Put<TButton>(10, 200, 75, 25);
    ShowForm();
    Combo->SetFocus();
    struct Step {
        Word Key;
        bool Alt;
        int Index;
        const char* What;
    };
    // The rows run in order and each starts from the index the one before left, beginning at -1,
    // so moving a row changes what the later ones mean. The letter search starts after the current
    // item: from 0 it finds Moscow at 1, from 1 Madrid at 2, and from 2 it passes Oslo and Berlin
    // and comes back to 1.
    const Step Steps[] = {
        {VK_DOWN, false, 0, "Down from no choice takes the first"},
        {VK_DOWN, false, 1, "Down moves on"},
        {VK_END, false, 3, "End takes the last"},
        {VK_DOWN, false, 3, "Down at the last stays"},
        {VK_HOME, false, 0, "Home takes the first"},
        {'M', false, 1, "a letter takes the next item starting with it"},
        {'M', false, 2, "the same letter again takes the one after"},
        {'M', false, 1, "and wraps round"},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        Log.clear();
        // Read before the key, because the expected events depend on it: a key that leaves the
        // index where it was, such as Down at 3, must fire nothing, while a change fires OnChange
        // and then OnClick.
        const int Before = Combo->ItemIndex();
        Key(S.Key, false, false, S.Alt);
        EXPECT_EQ(Combo->ItemIndex(), S.Index);
        EXPECT_EQ(Combo->Text(), Combo->Items()->Strings(S.Index));
        const std::vector<std::string> Expected =
            Before == S.Index ? std::vector<std::string>{} : std::vector<std::string>{"change", "click"};
        EXPECT_EQ(Log, Expected);
    }
    // The list opened by Alt+Down: arrows move the highlight only, Escape drops it, Enter takes it.
    Key(VK_DOWN, false, false, true);
    // Stops the test if the list isn't open, since the same arrow keys on a closed list change the
    // choice at once and the checks below would mislead.
    ASSERT_TRUE(Combo->DroppedDown());
    Log.clear();
    Key(VK_DOWN);
    // The highlight has moved on to 2, but the choice remains 1 until Enter takes it, so there is
    // nothing for Escape to undo.
    EXPECT_EQ(Combo->ItemIndex(), 1);
    Key(VK_ESCAPE);
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_TRUE(Log.empty());
    // F4 opens the list as Alt+Down does. The highlight starts again from the choice, 1, so one
    // Down and Enter give 2; had it stayed on the 2 that Escape dropped, the result would be 3.
    Key(VK_F4);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->ItemIndex(), 2);
    EXPECT_EQ(Log, (std::vector<std::string>{"change", "click"}));
    // Leaving the combo closes its list and tells OnExit.
    int Exits = 0;
    // Set late, so the count covers just the focus change below and not the focus moves before it.
    Combo->OnExit = [&](TObject*) { ++Exits; };
    Key(VK_F4);
    Other->SetFocus();
    Application()->ProcessMessages();
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Exits, 1);
}

TEST_F(UiComCtrlsTest, ComboChoosesByMouse) {
    auto* Combo = NewCombo(csDropDownList);
    ShowForm();
    ClickAt(Combo, 10, 10);
    ASSERT_TRUE(Combo->DroppedDown());
    TCustomControl* List = Combo->DropList();
    // The 2 added to the rows is a border of one pixel above and one below.
    EXPECT_EQ(List->Height(), 4 * Combo->ItemHeight() + 2) << "four items, fewer than DropDownCount";
    // Aims at the third row: 1 for the border, two full rows to skip indexes 0 and 1, then 3
    // pixels into the row of index 2, Madrid.
    ClickAt(List, 10, 1 + 2 * Combo->ItemHeight() + 3);
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->ItemIndex(), 2);
    EXPECT_EQ(Combo->Text(), u"Madrid");
    EXPECT_EQ(Log, (std::vector<std::string>{"change", "click"}));
    // DropDownCount limits the rows.
    Combo->SetDropDownCount(2);
    ClickAt(Combo, 10, 10);
    ASSERT_TRUE(Combo->DroppedDown());
    EXPECT_EQ(Combo->DropList()->Height(), 2 * Combo->ItemHeight() + 2);
    // A press on the combo while its list is open must close it and leave it closed, not close it
    // and open it again with the same click.
    ClickAt(Combo, 10, 10);
    EXPECT_FALSE(Combo->DroppedDown());
}

// The list was a child of the form: a press on the form's background reached no control that
// closed it, and the form cut off the rows below its bottom edge.
TEST_F(UiComCtrlsTest, ComboListIsAPopupThatAPressOutsideCloses) {
    auto* Combo = NewCombo(csDropDownList);
    // Leaves 4 pixels between the combo and the form's bottom edge, far less than four rows need,
    // so a list clipped by the form would show in the height checked below.
    Combo->SetTop(Form->ClientHeight() - Combo->Height() - 4); // the list reaches past the form
    int Clicks = 0;
    auto* Other = Put<TButton>(200, 10, 75, 25);
    Other->OnClick = [&](TObject*) { ++Clicks; };
    ShowForm();
    // Both rounds start with a closed list and no choice. The first press lands on the form
    // itself, where no child control takes it; the second lands on a button that has a handler of
    // its own.
    for (TControl* Outside : std::initializer_list<TControl*>{Form, Other}) {
        SCOPED_TRACE(Outside == Form ? "the form's background" : "another control");
        ClickAt(Combo, 10, 10);
        ASSERT_TRUE(Combo->DroppedDown());
        // The handle is kept as a value while the list is open, so that after the closing press
        // the test can ask whether that window still exists.
        const HWND List = Combo->DropList()->Handle();
        EXPECT_EQ(GetParent(List), HWND(0)) << "a top-level pop-up";
        EXPECT_TRUE(IsWindowVisible(List));
        TRect Bounds;
        GetWindowRect(List, Bounds);
        // The combo's lower left corner in screen coordinates, since GetWindowRect reports the
        // list in screen coordinates too. The list must begin right there.
        const TPoint Below = Combo->ClientToScreen({0, Combo->Height()});
        EXPECT_EQ(Bounds.Top, Below.Y);
        EXPECT_EQ(Bounds.Height(), 4 * Combo->ItemHeight() + 2) << "every row, past the form's bottom";
        EXPECT_GT(Bounds.Bottom, Form->ClientToScreen({0, Form->ClientHeight()}).Y);
        // The point 300, 150 is clear of the button, which spans 200 to 275 across and 10 to 35
        // down, and of the combo near the bottom. For the button, 10, 10 is a point inside it.
        ClickAt(Outside == Form ? static_cast<TControl*>(Form) : Other, Outside == Form ? 300 : 10,
                Outside == Form ? 150 : 10);
        EXPECT_FALSE(Combo->DroppedDown());
        EXPECT_EQ(Combo->ItemIndex(), -1) << "closed unchanged";
        EXPECT_FALSE(IsWindow(List));
    }
    // One click from two rounds: the first press hit the background, and the second both closed
    // the list and pressed the button.
    EXPECT_EQ(Clicks, 1) << "the press that closes the list still reaches its control";
    EXPECT_TRUE(Log.empty());
}

TEST_F(UiComCtrlsTest, ComboEditStyleTypesAndChooses) {
    auto* Combo = NewCombo(csDropDown);
    std::u16string Pressed;
    // Ch comes by reference, so a handler could change the character; this one just records it.
    // The comparison with Oslo comes before the later keys add to Pressed.
    Combo->OnKeyPress = [&](TObject*, Char& Ch) { Pressed += Ch; };
    ShowForm();
    Combo->SetFocus();
    Application()->ProcessMessages();
    HeadlessBackend().TypeText(u"Oslo");
    Application()->ProcessMessages();
    EXPECT_EQ(Combo->Text(), u"Oslo");
    EXPECT_EQ(Combo->ItemIndex(), 3) << "typed text that names an item selects it";
    EXPECT_EQ(Pressed, u"Oslo");
    // Four letters give four changes. The fourth also completes an item's name and moves the index
    // to 3, yet no click is logged, because the user typed and didn't choose.
    EXPECT_EQ(Log, (std::vector<std::string>(4, "change"))) << "typing fires OnChange only";
    Log.clear();
    // Up goes from 3 to 2, which is a choice and so fires both events. It also leaves the new text
    // selected, which is why the typing that follows replaces Madrid and isn't added to it.
    Key(VK_UP);
    EXPECT_EQ(Combo->Text(), u"Madrid");
    EXPECT_EQ(Log, (std::vector<std::string>{"change", "click"}));
    HeadlessBackend().TypeText(u"Rome");
    Application()->ProcessMessages();
    EXPECT_EQ(Combo->Text(), u"Rome") << "the typed text replaced the selected one";
    EXPECT_EQ(Combo->ItemIndex(), -1);
}

TEST_F(UiComCtrlsTest, ComboSortedKeepsTheChoice) {
    auto* Combo = NewCombo(csDropDownList);
    // Index 1 is Moscow in the order the items were added. Sorting gives Berlin, Madrid, Moscow,
    // Oslo, so the same item moves to index 2: the choice follows the text and not the number.
    Combo->SetItemIndex(1);
    Combo->SetSorted(true);
    EXPECT_EQ(Combo->Items()->Strings(0), u"Berlin");
    EXPECT_EQ(Combo->Items()->Strings(1), u"Madrid");
    EXPECT_EQ(Combo->Text(), u"Moscow");
    EXPECT_EQ(Combo->ItemIndex(), 2);
    Combo->SetText(u"Nowhere");
    EXPECT_EQ(Combo->ItemIndex(), -1) << "the list style shows only its items";
    EXPECT_EQ(Combo->Text(), u"");
    // Once Sorted is set, Add puts an item in its sorted place, so Athens becomes index 0 and
    // doesn't go to the end.
    Combo->Items()->Add(u"Athens");
    EXPECT_EQ(Combo->Items()->Strings(0), u"Athens");
    EXPECT_TRUE(Log.empty()) << "changes in code fire nothing";
}

TEST_F(UiComCtrlsTest, UpDownRepeatsWhileHeld) {
    auto* Edit = Put<TEdit>(10, 10, 60, 21);
    auto* UpDown = New<TUpDown>(Form);
    UpDown->SetMax(20);
    UpDown->SetIncrement(2);
    // No bounds are set on the up-down here: associating it puts it against the edit's right edge,
    // 10 + 60 = 70, and writes its position, 0, into the edit.
    UpDown->SetAssociate(Edit);
    EXPECT_EQ(UpDown->Left(), 70);
    EXPECT_EQ(Edit->Text(), u"0");
    std::vector<TUDBtnType> Clicks;
    UpDown->OnClick = [&](TObject*, TUDBtnType B) { Clicks.push_back(B); };
    ShowForm();
    // Three pixels below the top edge, so inside the up arrow. The point is worked out once and
    // used for the press, the release and the last click, as the control doesn't move.
    const TPoint Up = UpDown->ClientToScreen({8, 3});
    HeadlessBackend().MouseDown(Up);
    Application()->ProcessMessages();
    EXPECT_EQ(UpDown->Position(), 2) << "the press steps at once";
    // Stops one unit short of the delay, and the next advance supplies that unit, so the two
    // checks pin the first repeat to exactly RepeatDelay.
    Clock.Advance(TUpDown::RepeatDelay - 1);
    Application()->ProcessMessages();
    EXPECT_EQ(UpDown->Position(), 2) << "no repeat before the delay";
    Clock.Advance(1);
    Application()->ProcessMessages();
    EXPECT_EQ(UpDown->Position(), 4);
    // Messages are handled after each interval, so each pass gives one step: 4, then 6, 8 and 10.
    for (int I = 0; I < 3; ++I) {
        Clock.Advance(TUpDown::RepeatInterval);
        Application()->ProcessMessages();
    }
    EXPECT_EQ(UpDown->Position(), 10);
    EXPECT_EQ(Edit->Text(), u"10");
    HeadlessBackend().MouseUp(Up);
    Application()->ProcessMessages();
    Clock.Advance(10 * TUpDown::RepeatInterval);
    Application()->ProcessMessages();
    EXPECT_EQ(UpDown->Position(), 10) << "released: no more steps";
    // Five steps of 2 make the 10: one at the press, one after the delay and three at the
    // intervals. Each reports btNext once, so the count also shows that the release added none.
    EXPECT_EQ(Clicks, std::vector<TUDBtnType>(5, btNext));
    // Held on the down arrow past Min: steps stop at Min and fire nothing more.
    Clicks.clear();
    // One step of 2 above the lower limit, so the press itself reaches 0 and every repeat after it
    // finds no room.
    UpDown->SetPosition(2);
    const TPoint Down = UpDown->ClientToScreen({8, UpDown->Height() - 3});
    HeadlessBackend().MouseDown(Down);
    Application()->ProcessMessages();
    Clock.Advance(TUpDown::RepeatDelay + 5 * TUpDown::RepeatInterval);
    Application()->ProcessMessages();
    HeadlessBackend().MouseUp(Down);
    Application()->ProcessMessages();
    EXPECT_EQ(UpDown->Position(), 0);
    // A single entry, though the button was held for several intervals: a step that can't move the
    // position doesn't fire OnClick.
    EXPECT_EQ(Clicks, std::vector<TUDBtnType>{btPrev});
    // A number typed into the edit is where the next step starts.
    Edit->SetText(u"7");
    // The step takes the 7 from the edit and gives 9. Starting from the stored position, 0, it
    // would have given 2.
    HeadlessBackend().Click(Up);
    Application()->ProcessMessages();
    EXPECT_EQ(UpDown->Position(), 9);
    EXPECT_EQ(Edit->Text(), u"9");
}

TEST_F(UiComCtrlsTest, UpDownKeepsPositionInRange) {
    auto* UpDown = Put<TUpDown>(10, 10, 17, 21);
    // No limits have been set yet, so this shows the default upper limit, 100. Values outside the
    // range are pulled to the nearer end and not refused.
    UpDown->SetPosition(150);
    EXPECT_EQ(UpDown->Position(), 100);
    UpDown->SetMin(10);
    UpDown->SetPosition(-5);
    EXPECT_EQ(UpDown->Position(), 10);
    // The upper limit is now below the lower one. Setting it must not move Min to make the range
    // fit.
    UpDown->SetMax(5);
    EXPECT_EQ(UpDown->Min(), 10) << "a range turned round is kept as given";
}

TEST_F(UiComCtrlsTest, GroupedToolButtonsKeepOneDown) {
    auto* Bar = Put<TToolBar>(0, 0, 400, 29);
    // Buttons line up in the order they are added, so the calls below fix both the places and the
    // groups. The handler reads Left when the click comes, which gives each button a distinct mark
    // in Log without needing a name.
    auto Add = [&](TToolButtonStyle Style, bool Grouped) {
        auto* B = New<TToolButton>(Form);
        B->SetStyle(Style);
        B->SetGrouped(Grouped);
        B->SetToolBar(Bar);
        B->OnClick = [this, B](TObject*) { Log.push_back(std::to_string(B->Left())); };
        return B;
    };
    auto* Left = Add(tbsCheck, true);
    auto* Center = Add(tbsCheck, true);
    auto* Right = Add(tbsCheck, true);
    auto* Sep = Add(tbsSeparator, false);
    auto* Bold = Add(tbsCheck, true); // a group of its own past the separator
    auto* Plain = Add(tbsButton, false);
    // A button takes 23 pixels and a separator 8, so each one starts where the one before it ends.
    EXPECT_EQ(Center->Left(), Left->Left() + 23);
    EXPECT_EQ(Bold->Left(), Sep->Left() + 8);
    ShowForm();
    struct Case {
        TToolButton* Clicked;
        std::vector<bool> Down; // Left, Center, Right, Bold, Plain
        const char* What;
    };
    // Each row starts from the state the one before left. Right stays down through the last three
    // rows, which shows that neither Bold, past the separator, nor the ungrouped Plain touches its
    // group.
    const Case Cases[] = {
        {Left, {true, false, false, false, false}, "a grouped button goes down"},
        {Right, {false, false, true, false, false}, "another of the group takes its place"},
        {Right, {false, false, true, false, false}, "the down one stays down"},
        {Bold, {false, false, true, true, false}, "a separator ends the group"},
        {Plain, {false, false, true, true, false}, "a plain button never stays down"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Log.clear();
        ClickAt(C.Clicked, 5, 5);
        // OnClick is expected on every row, even where Right is pressed again and no button
        // changes its state.
        EXPECT_EQ(Log, std::vector<std::string>{std::to_string(C.Clicked->Left())});
        const std::vector<bool> Down{Left->Down(), Center->Down(), Right->Down(), Bold->Down(), Plain->Down()};
        EXPECT_EQ(Down, C.Down);
    }
    Right->SetAllowAllUp(true);
    ClickAt(Right, 5, 5);
    EXPECT_FALSE(Right->Down()) << "AllowAllUp lets the last one up";
    // Center goes down and Left then replaces it, so the rule of one down button holds for SetDown
    // as it does for the mouse.
    Center->SetDown(true);
    Left->SetDown(true);
    EXPECT_FALSE(Center->Down()) << "Down set in code keeps the group too";
    Sep->Free();
    Left->SetDown(false);
    Bold->SetDown(true);
    EXPECT_FALSE(Right->Down());
    EXPECT_EQ(Plain->Left(), Bold->Left() + 23) << "a freed button leaves the bar";
}

TEST_F(UiComCtrlsTest, StatusBarPanels) {
    // Made without bounds, as the bar finds its own place along the bottom of its parent.
    auto* Status = New<TStatusBar>(Form);
    Status->SetParent(Form);
    EXPECT_EQ(Status->Top() + Status->Height(), Form->ClientHeight()) << "at the bottom";
    TStatusPanel* First = Status->AddPanel();
    First->SetWidth(120);
    First->SetText(u"Ready");
    TStatusPanel* Second = Status->AddPanel();
    Second->SetWidth(80);
    Status->AddPanel()->SetText(u"Строка 1");
    EXPECT_EQ(Status->PanelCount(), 3);
    // Panels are counted from 0 and each starts at the sum of the widths before it: 120 for the
    // second, 120 + 80 = 200 for the third. The third has no width set, because the last one runs
    // on to the bar's right edge.
    EXPECT_EQ(Status->PanelRect(1).Left, 120);
    EXPECT_EQ(Status->PanelRect(2).Left, 200);
    EXPECT_EQ(Status->PanelRect(2).Right, Status->Width()) << "the last panel takes the rest";
    EXPECT_EQ(Status->Panels(2)->Text(), u"Строка 1");
    Status->ClearPanels();
    EXPECT_EQ(Status->PanelCount(), 0);
}

// Adds a menu with two entries to the form, File holding Save and Exit, and Edit holding Copy,
// plus a button that has the focus before the menu is used. Items write their captions to the
// inherited Log, so a test can tell which one ran.
class UiMainMenuTest : public UiComCtrlsTest {
protected:
    // The base comes first because it makes the form that owns everything here. The button is
    // focused last, after the form is shown, so that tests can check that the focus is back on it
    // when the menu closes.
    void SetUp() override {
        UiComCtrlsTest::SetUp();
        Menu = New<TMainMenu>(Form);
        File = AddItem(u"&File", Menu->Items());
        Save = AddItem(u"&Save", File);
        Save->SetShortCut(ShortCut('S', {ssCtrl}));
        AddItem(u"E&xit", File);
        Edit = AddItem(u"&Edit", Menu->Items());
        AddItem(u"&Copy", Edit);
        Focus = Put<TButton>(10, 100, 75, 25);
        ShowForm();
        Focus->SetFocus();
        Application()->ProcessMessages();
    }
    // File and Edit get a handler as well as the items below them, so an expected log that holds
    // just Save also shows that opening File ran nothing. The lambda keeps the pointer Caption and
    // not a copy, so callers must pass text that outlives the item, such as a literal.
    TMenuItem* AddItem(const char16_t* Caption, TMenuItem* Parent) {
        auto* Item = New<TMenuItem>(Form);
        Item->SetCaption(Caption);
        Parent->Add(Item);
        Item->OnClick = [this, Caption](TObject*) { Log.push_back(ToUtf8(StripHotkey(Caption))); };
        return Item;
    }
    // Copies each UTF-16 unit into one char, which gives UTF-8 for ASCII text; the captions passed
    // to AddItem have to stay within that.
    static std::string ToUtf8(const String& S) { return std::string(S.begin(), S.end()); }
    // Runs the key or click, then answers the menu loop's waits with Keys, one each, then
    // Escape, and reports the entry that was open.
    int OpenAndPress(const std::function<void()>& Open, std::vector<Word> Keys) {
        // Overwritten at each wait, so the result is the list open when the last key was sent, or
        // -1 if none was. For Down, Right, Return after F10 the waits see -1, then 0, then 1, and
        // 1 is returned.
        int Opened = -1;
        std::size_t Next = 0;
        // Waits outside the menu loop return early, so they don't use up a key meant for the menu.
        HeadlessBackend().OnWait = [&] {
            if (!MenuTracking()) {
                return;
            }
            Opened = Menu->Bar()->OpenIndex();
            // Sends one key per wait, so the menu has dealt with a key before the next arrives.
            // Escape after the last one lets the loop end even if the keys didn't close the menu.
            HeadlessBackend().KeyStroke(Next < Keys.size() ? Keys[Next++] : VK_ESCAPE);
        };
        Open();
        // Cleared before the locals it refers to go out of scope, and before the remaining
        // messages are handled.
        HeadlessBackend().OnWait = nullptr;
        Application()->ProcessMessages();
        return Opened;
    }

    TMainMenu* Menu = nullptr;
    TMenuItem* File = nullptr;
    TMenuItem* Save = nullptr;
    TMenuItem* Edit = nullptr;
    TButton* Focus = nullptr;
};

TEST_F(UiMainMenuTest, ShortCutRunsItsItem) {
    ASSERT_NE(Menu->Bar(), nullptr);
    EXPECT_EQ(Menu->Bar()->Top(), 0);
    // In effect the button's top may be at most 100 plus the bar's height: the bar may push the
    // controls down by its own height and no further.
    EXPECT_LT(Focus->Top(), 100 + Menu->Bar()->Height() + 1);
    Key('S', false, true);
    EXPECT_EQ(Log, std::vector<std::string>{"Save"});
    // Log isn't cleared, so a second run of the item would show up as a second Save.
    Save->SetEnabled(false);
    Key('S', false, true);
    EXPECT_EQ(Log, std::vector<std::string>{"Save"}) << "a disabled item's short cut does nothing";
}

TEST_F(UiMainMenuTest, OpensByMouseF10AndAlt) {
    const std::vector<Word> Choose{VK_DOWN, VK_RETURN}; // the first item of a list opened by mouse
    // Entry is the value OpenAndPress must return, and Log here is the expected content of the
    // fixture's Log. The fixture pointer is captured in Open, so nothing is sent until the loop
    // below calls it.
    struct Case {
        std::function<void()> Open;
        std::vector<Word> Keys;
        int Entry;
        std::vector<std::string> Log;
        const char* What;
    };
    // A list opened by mouse has no item highlighted, so Down is needed before Return; one opened
    // by key has its first item highlighted, so Return is enough. In the wrapping row, Left goes
    // from 0 to 1 and again to 0, the first Down opens File and the second moves from Save to
    // Exit.
    const Case Cases[] = {
        {[this] { ClickAt(Menu->Bar(), Menu->Bar()->EntryRect(1).Left + 3, 5); }, Choose, 1, {"Copy"}, "click"},
        {[this] { Key(VK_F10); }, {VK_RETURN, VK_RETURN}, 0, {"Save"}, "F10, Enter opens, Enter takes the first item"},
        {[this] { Key(VK_MENU); }, {'F', 'X'}, 0, {"Exit"}, "a lone Alt, then the entry's letter and the item's"},
        {[this] { Key('E', false, false, true); }, {VK_RETURN}, 1, {"Copy"}, "Alt with the entry's letter"},
        {[this] { Key(VK_F10); }, {VK_ESCAPE}, -1, {}, "Escape leaves the bar without a list"},
        {[this] { Key(VK_MENU); }, {VK_MENU}, -1, {}, "a second Alt leaves the bar"},
        {[this] { Key(VK_F10); }, {VK_RIGHT, VK_DOWN, VK_RETURN}, 1, {"Copy"}, "Right moves along the bar"},
        {[this] { Key(VK_F10); }, {VK_LEFT, VK_LEFT, VK_DOWN, VK_DOWN, VK_RETURN}, 0, {"Exit"}, "Left wraps round"},
        {[this] { Key(VK_F10); }, {VK_DOWN, VK_RIGHT, VK_RETURN}, 1, {"Copy"}, "Right opens the next entry's list"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Log.clear();
        EXPECT_EQ(OpenAndPress(C.Open, C.Keys), C.Entry);
        EXPECT_EQ(Log, C.Log);
        // Whatever way the menu was left, by choosing or by Escape, no list is open, no entry is
        // highlighted and the focus is back on the button.
        EXPECT_EQ(Menu->Bar()->OpenIndex(), -1);
        EXPECT_EQ(Menu->Bar()->HotIndex(), -1);
        EXPECT_TRUE(Focus->Focused());
    }
}

// A lone Alt used to drop the first entry's list down at once; a classic desktop only highlights
// the entry and waits for a key.
TEST_F(UiMainMenuTest, ALoneAltOrF10HighlightsTheFirstEntryWithoutOpeningItsList) {
    for (const Word Opener : {static_cast<Word>(VK_MENU), static_cast<Word>(VK_F10)}) {
        SCOPED_TRACE(Opener == VK_MENU ? "Alt" : "F10");
        // -2 is no index and differs from the -1 that means none, so it marks that the hook hasn't
        // run. If the key failed to start the menu, both values would stay -2 and the checks would
        // fail.
        int Hot = -2;
        int Open = -2;
        HeadlessBackend().OnWait = [&] {
            // The test for -2 makes this act on the first wait alone, so the values show the bar
            // as the opening key left it, before Escape changes it.
            if (MenuTracking() && Hot == -2) {
                Hot = Menu->Bar()->HotIndex();
                Open = Menu->Bar()->OpenIndex();
                HeadlessBackend().KeyStroke(VK_ESCAPE);
            }
        };
        Key(Opener);
        HeadlessBackend().OnWait = nullptr;
        EXPECT_EQ(Hot, 0);
        EXPECT_EQ(Open, -1);
        EXPECT_FALSE(MenuTracking());
        EXPECT_TRUE(Log.empty());
    }
    // Alt with another key between its press and release is no lone Alt.
    HeadlessBackend().KeyDown(VK_MENU);
    // Down and up are sent separately, because a whole stroke couldn't place Shift between Alt's
    // press and its release.
    HeadlessBackend().KeyDown(VK_SHIFT);
    HeadlessBackend().KeyUp(VK_SHIFT);
    HeadlessBackend().KeyUp(VK_MENU);
    Application()->ProcessMessages();
    EXPECT_FALSE(MenuTracking());
    EXPECT_EQ(Menu->Bar()->HotIndex(), -1);
}

} // namespace
} // namespace kx
