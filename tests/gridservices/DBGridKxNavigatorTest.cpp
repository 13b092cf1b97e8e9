// DBGridKxNavigatorTest.cpp: the record navigator of a data grid's horizontal scroll-bar panel on a
// headless form over a table: the record count, the selection's aggregates and their copy menu,
// the buttons' states and actions, the delete question, the repeat on the virtual clock, hints,
// focus among the buttons and the width cap.
#include "gridservices/DBGridKxNavigator.h"

#include "gridservices/SearchPanelControlKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxToolImages.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Themes.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/gridservices/GridServicesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kx::test {
namespace {

// Drives the record navigator of a grid's horizontal scroll bar with simulated keys, mouse and
// time, and compares its texts, layout, button states, pixels and the table's current record with
// expected values. A test calls Fill before it touches Nav(), because Fill loads the table, adds
// the columns, binds the grid and shows the extra panel. ProcessMessages runs between an action
// and its check wherever input or layout has to settle. Menus and questions block the click that
// opens them, so their answers come from the OnWait hook, which acts from inside that wait.
// TearDown removes this hook, since it refers to a test's locals.
class NavigatorFixture : public DBGridFixture {
protected:
    void SetUp() override {
        // The units are initialised before the base SetUp, so that the grid it prepares already
        // finds the navigator and search panel registered.
        InitPlatform();
        InitDBGridsKxUnit();
        InitSearchPanelsKxUnit();
        InitDBGridKxNavigatorUnit();
        DBGridFixture::SetUp();
        Form->SetBounds(20, 20, 600, 300);
        Grid->SetBounds(0, 0, 580, 250);
    }
    void TearDown() override {
        // The hooks go first, so that nothing during the teardown can call back into a test that
        // has ended. The base then drops its objects while the navigator and search units are
        // still up, and those two close in reverse order of their start.
        SetMessageBoxHook(nullptr);
        HeadlessBackend().OnWait = nullptr;
        DBGridFixture::TearDown();
        DoneDBGridKxNavigatorUnit();
        DoneSearchPanelsKxUnit();
    }
    // Rows get Ids 1 to Count and Names N1, N2 and so on. Code comes from Codes while it lasts and
    // is ten times the Id after that: Fill(3, {2, 4, 6}) stores 2, 4, 6, and Fill(3) stores 10,
    // 20, 30. A Count of 0 still adds the columns and binds the grid.
    void Fill(int Count, const std::vector<int>& Codes = {}) {
        Table->Open();
        for (int I = 1; I <= Count; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Table->FieldByName(u"Code")->SetAsInteger(I - 1 < int(Codes.size()) ? Codes[I - 1] : 10 * I);
            Table->Post();
        }
        // Appending leaves the cursor on the last row; the tests count their moves from record 1.
        Table->First();
        // The order fixes the column indexes used by the rectangle selections: 0 is Id, 1 is Name,
        // 2 is Code.
        for (const char16_t* Name : {u"Id", u"Name", u"Code"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        // Options() is edited as a local copy, so the change takes effect only through SetOptions.
        // Multi-selection is switched on for the tests that select several rows.
        TDBGridOptions Options = Grid->Options();
        Options.Include(dgMultiSelect);
        Grid->SetOptions(Options);
        Bind();
        Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
        Application()->ProcessMessages();
    }
    TDBGridKxNavigatorPanel* Nav() const { return GridNavigator(Grid); }
    // Finds a record's bookmark by moving the cursor there and back, so the caller's current
    // record is unchanged. The result of Locate is not checked, so Id must be one the table holds.
    TBookmark BM(int Id) {
        const TBookmark Saved = Table->GetBookmark();
        Table->Locate(u"Id", Variant(Id), TLocateOptions{});
        const TBookmark Result = Table->GetBookmark();
        Table->GotoBookmark(Saved);
        return Result;
    }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }
    // The pixels of a button as the navigator paints it, row by row.
    std::vector<TColor> Shot(TNavButtonKx* B) {
        TDBGridKxNavigatorPanel* N = Nav();
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetPixelFormat(pf24bit);
        Bmp->SetSize(N->Width(), N->Height());
        N->PaintTo(Bmp->Canvas(), 0, 0);
        const TRect R = B->BoundsRect();
        std::vector<TColor> Pixels;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            for (int X = R.Left; X < R.Right; ++X) {
                Pixels.push_back(Bmp->Canvas()->Pixel(X, Y));
            }
        }
        return Pixels;
    }
    // In one look: the keyboard focus shows as a dotted rectangle 3 pixels inside the focused button
    // and nowhere else, it follows the arrow keys, and the mouse over a button and a disabled
    // button paint differently from a plain one.
    void CheckFocusRectangleAndButtonLooks(bool Themed) {
        // The style scope opens before Fill, so the navigator is set up under the look being
        // tested; the next assertion checks that the picture list followed it.
        const TStyleServicesScope Look(Themed);
        Fill(3);
        TDBGridKxNavigatorPanel* N = Nav();
        ASSERT_EQ(N->Images(), Themed ? DBGridKxRes()->IMList10 : DBGridKxRes()->IMList10Bmp);
        TNavButtonKx* Next = N->NavButton(nbNextKx);
        const int W = Next->Width();
        const int H = Next->Height();
        // A rectangle 3 pixels inside a button of width W is W - 6 wide. More than 8 leaves at
        // least 3 columns, so its left and right sides stay apart.
        ASSERT_GT(W, 8);
        // Both reference pictures are taken before the navigator has the focus and with the mouse
        // away, so each later difference comes from the one state changed in between.
        const std::vector<TColor> Plain = Shot(Next);
        const std::vector<TColor> PriorPlain = Shot(N->NavButton(nbPriorKx));

        N->SetFocus();
        Application()->ProcessMessages();
        ASSERT_TRUE(N->Focused());
        // The focus starts on First, so two steps to the right pass Prior and reach Next.
        HeadlessBackend().KeyStroke(VK_RIGHT);
        HeadlessBackend().KeyStroke(VK_RIGHT);
        Application()->ProcessMessages();
        ASSERT_EQ(N->FocusedButton(), nbNextKx);
        const std::vector<TColor> Focused = Shot(Next);
        int OnOutline = 0;
        int Elsewhere = 0;
        for (int Y = 0; Y < H; ++Y) {
            for (int X = 0; X < W; ++X) {
                if (Focused[Y * W + X] == Plain[Y * W + X]) {
                    continue;
                }
                // Edge alone would also accept pixels of the outer border, such as X = 3 with Y =
                // 0, because it tests one coordinate at a time. Inside restricts it to the inset
                // rectangle, whose last column is W - 4 and last row H - 4.
                const bool Inside = X >= 3 && X < W - 3 && Y >= 3 && Y < H - 3;
                const bool Edge = X == 3 || X == W - 4 || Y == 3 || Y == H - 4;
                (Inside && Edge ? OnOutline : Elsewhere) += 1;
            }
        }
        EXPECT_EQ(Elsewhere, 0);
        // An outline of W - 6 by H - 6 pixels, dotted at every other pixel, changes about half its
        // perimeter. For a 16 by 16 button the perimeter is 36, so about 18 pixels change, and the
        // bound is (10 + 10) * 2 / 3 = 13. The slack covers corners and dots that match the
        // background.
        EXPECT_GE(OnOutline, (W - 6 + H - 6) * 2 / 3) << "a dotted outline";

        HeadlessBackend().KeyStroke(VK_LEFT);
        Application()->ProcessMessages();
        EXPECT_EQ(N->FocusedButton(), nbPriorKx);
        EXPECT_EQ(Shot(Next), Plain) << "the rectangle moved to Prior";
        EXPECT_NE(Shot(N->NavButton(nbPriorKx)), PriorPlain);

        HeadlessBackend().MouseMove(Next->ClientToScreen(TPoint{W / 2, H / 2}));
        Application()->ProcessMessages();
        EXPECT_NE(Shot(Next), Plain) << "the mouse over a button";
        // Moving the mouse onto the grid ends the hover look, which would otherwise also colour
        // the comparison of the disabled button below.
        HeadlessBackend().MouseMove(Grid->ClientToScreen(TPoint{5, 5}));
        Application()->ProcessMessages();
        EXPECT_EQ(Shot(Next), Plain);

        // On the last record there is nothing to move to, so Next becomes disabled. The focus is
        // on Prior and the mouse is away, so only the disabled look can change the picture.
        Table->Last();
        Application()->ProcessMessages();
        ASSERT_FALSE(Next->Enabled());
        EXPECT_NE(Shot(Next), Plain) << "the disabled picture";
    }
    // Measures with the grid's font on a separate bitmap, which gives pixel positions that do not
    // come from the navigator's own calculation.
    int TextWidth(const String& Text) {
        TOwnedPtr<TBitmap> Probe(New<TBitmap>());
        Probe->Canvas()->Font()->Assign(Grid->Font());
        return Probe->Canvas()->TextWidth(Text);
    }
};

TEST_F(NavigatorFixture, TheUnitGivesTheGridTheNavigatorWithTheSharedPictures) {
    Fill(3);
    ASSERT_NE(Nav(), nullptr);
    EXPECT_TRUE(Nav()->Visible());
    EXPECT_GT(Nav()->Width(), 0);
    ASSERT_NE(DBGridKxRes(), nullptr);
    EXPECT_EQ(DBGridKxRes()->IMList10, DBGridKxToolImages10()) << "the data grid's list, not a copy";
    EXPECT_EQ(Nav()->NavButton(nbLastKx)->Images(), DBGridKxToolImages10());
    // Picture 3 has the same number as the button: Last is value 3 of the button enumeration, as
    // the click test shows with "nav3".
    EXPECT_EQ(Nav()->NavButton(nbLastKx)->ImageIndex(), 3);
    EXPECT_EQ(DBGridKxRes()->IMList10D->Count(), DBGridKxToolImageCount);
    EXPECT_EQ(DBGridKxRes()->Copy1->Caption(), u"Copy");
    auto* Vert = dynamic_cast<TDBGridKxScrollBarPanelControl*>(Grid->VertScrollBarPanel());
    ASSERT_NE(Vert, nullptr);
    EXPECT_FALSE(Vert->Navigator()->Visible()) << "made but never shown on the vertical bar";
}

TEST_F(NavigatorFixture, RecordsTextCountsRecordsAndSelectedRows) {
    Fill(125);
    EXPECT_EQ(Nav()->RecordsInfoText(), u"125");
    for (int Id : {3, 7, 9}) {
        // SetCurrentRowSelected acts on the record under the cursor, so each row has to be located
        // before it is selected.
        Table->Locate(u"Id", Variant(Id), TLocateOptions{});
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    EXPECT_EQ(Nav()->RecordsInfoText(), u"125 (3)");
    // The count box is never narrower than the grid's indicator column, even when its text would
    // need less.
    EXPECT_GE(Nav()->RecordsInfoPanel()->Width(), Grid->CalcIndicatorColWidth());
    Table->Close();
    // A closed table gives an empty text, not "0", which would read as an open table without
    // records.
    EXPECT_EQ(Nav()->RecordsInfoText(), u"");
}

// A rectangle over a column holding 2, 4 and 6: the five aggregates in order, each value's text
// with the pixels it spans; a row selection shows none.
TEST_F(NavigatorFixture, SelectionAggregatesOfARectangle) {
    Fill(3, {2, 4, 6});
    // The call with false starts a new rectangle at the first row of the Code column; the one with
    // true stretches it to the third row.
    Grid->Selection()->Rect()->Select(2, BM(1), false);
    Grid->Selection()->Rect()->Select(2, BM(3), true);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    // From 2, 4 and 6 come the sum 12, the count 3, the average 12 / 3 = 4, the minimum 2 and the
    // maximum 6. The spaces are part of the expected text, because the pixel positions below are
    // measured over them.
    const String Expected = u" Sum: 12    Count: 3    Average: 4    Min: 2    Max: 6 ";
    EXPECT_EQ(Nav()->SelectionInfoPanelText(), Expected);
    EXPECT_TRUE(Nav()->SelectionInfoPanel()->Visible());
    const auto& Items = Nav()->SelectionInfoPanelData();
    ASSERT_EQ(Items.size(), 5u);
    const char16_t* Values[] = {u"12", u"3", u"4", u"2", u"6"};
    for (int I = 0; I < 5; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Items[I].Text, Values[I]);
        const std::size_t At = Expected.find(String(u": ") + Values[I], I == 0 ? 0 : Items[I - 1].Finish > 0 ? 1 : 0);
        ASSERT_NE(At, String::npos);
    }
    // Start is the width of all text before the value and Finish adds the value itself, so a span
    // covers "12" without its label. The start of the second item includes the first item and the
    // gap between them.
    EXPECT_EQ(Items[0].Start, TextWidth(u" Sum: "));
    EXPECT_EQ(Items[0].Finish, TextWidth(u" Sum: 12"));
    EXPECT_EQ(Items[1].Start, TextWidth(u" Sum: 12    Count: "));
    // The rectangle is cleared first, so the row selected next is the only selection and the
    // aggregate box has to disappear.
    Grid->Selection()->Clear();
    Table->Locate(u"Id", Variant(2), TLocateOptions{});
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    EXPECT_EQ(Nav()->SelectionInfoPanelText(), u"");
    EXPECT_FALSE(Nav()->SelectionInfoPanel()->Visible());
    Grid->SetTryUseMemTableInt(false);
    // Taking the data source away and binding it again makes the grid attach anew with the
    // in-memory table switched off. The assertion on IntMemTable confirms that before the same
    // rectangle is selected again.
    Grid->SetDataSourceProp(nullptr);
    Bind();
    ASSERT_EQ(Grid->IntMemTable(), nullptr);
    Grid->Selection()->Rect()->Select(2, BM(1), false);
    Grid->Selection()->Rect()->Select(2, BM(3), true);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    EXPECT_EQ(Nav()->SelectionInfoPanelText(), u"") << "only the in-memory table aggregates";
}

// Releasing the mouse over a value offers "Copy", which puts exactly that value on the clipboard;
// over a label nothing pops up.
TEST_F(NavigatorFixture, CopyPutsTheValueUnderTheMouseOnTheClipboard) {
    Fill(3, {2, 4, 6});
    Grid->Selection()->Rect()->Select(2, BM(1), false);
    Grid->Selection()->Rect()->Select(2, BM(3), true);
    Application()->ProcessMessages();
    TNavButtonKx* Box = Nav()->SelectionInfoPanel();
    const auto& Items = Nav()->SelectionInfoPanelData();
    ASSERT_EQ(Items.size(), 5u);
    // A known text on the clipboard means that finding "12" there later can only come from the
    // copy.
    Clipboard()->SetAsText(u"before");
    int Waits = 0;
    // The popup menu waits for input inside the click, so its keys are sent from here. The first
    // wait presses Down to highlight the first item, and later waits press Enter to choose it.
    HeadlessBackend().OnWait = [&] {
        ++Waits;
        HeadlessBackend().KeyStroke(Waits == 1 ? VK_DOWN : VK_RETURN);
    };
    // Ten pixels before the first value is still within the " Sum: " label, so this click must
    // leave Waits at 0.
    const TPoint OverLabel = Box->ClientToScreen(TPoint{Items[0].Start - 10, Box->Height() / 2});
    HeadlessBackend().Click(OverLabel);
    Application()->ProcessMessages();
    EXPECT_EQ(Waits, 0) << "no menu over a label";
    // The middle of the span from Start to Finish lies on the digits of "12" whatever the font's
    // width.
    const TPoint OverValue = Box->ClientToScreen(TPoint{(Items[0].Start + Items[0].Finish) / 2, Box->Height() / 2});
    HeadlessBackend().Click(OverValue);
    Application()->ProcessMessages();
    HeadlessBackend().OnWait = nullptr;
    EXPECT_GT(Waits, 0);
    EXPECT_EQ(Clipboard()->AsText(), u"12");
}

// One row of the button table. Enabled has a character for each of the ten buttons, 1 for enabled
// and 0 for disabled. "0011111001", for the first of three records, means First and Prior off,
// Next to Edit on, Post and Cancel off, Refresh on.
struct ButtonStateCase {
    const char* What;
    int Rows;
    bool ReadOnly;
    bool Editing;
    const char* Enabled; // First Prior Next Last Insert Delete Edit Post Cancel Refresh
};

// An empty table leaves just Insert and Refresh. A read-only grid keeps the moves and Refresh but
// loses Insert, Delete and Edit. While editing, Edit goes off and Post and Cancel come on.
const ButtonStateCase ButtonStateCases[] = {
    {"on the first of three records", 3, false, false, "0011111001"},
    {"an empty table", 0, false, false, "0000100001"},
    {"a read-only grid", 3, true, false, "0011000001"},
    {"editing", 3, false, true, "0011110111"},
};

TEST_F(NavigatorFixture, ButtonStatesFollowTheDataAndTheGrid) {
    // With no rows this only opens the table, adds the columns and binds the grid; each case then
    // puts in its own rows.
    Fill(0);
    for (const ButtonStateCase& Case : ButtonStateCases) {
        SCOPED_TRACE(Case.What);
        Table->Cancel();
        Table->Close();
        Table->Open();
        for (int I = 1; I <= Case.Rows; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I);
            Table->Post();
        }
        Table->First();
        // No dataset event: the grid's layout rebuild brings the buttons along.
        Grid->SetReadOnly(Case.ReadOnly);
        if (Case.Editing) {
            Table->Edit();
        }
        Application()->ProcessMessages();
        std::string Enabled;
        for (int I = 0; I < 10; ++I) {
            // The loop index is cast to the button enumeration, so the string follows the
            // enumeration's order, from First at 0 to Refresh at 9.
            Enabled += Nav()->NavButton(TNavigateBtnKx(I))->Enabled() ? '1' : '0';
        }
        EXPECT_EQ(Enabled, Case.Enabled);
        // An edit left open by the case is dropped before the rows are deleted. Emptying the table
        // lets the next case start from no rows, which the empty-table case depends on.
        Table->Cancel();
        while (!Table->IsEmpty()) {
            Table->Delete();
        }
    }
    Grid->SetReadOnly(false);
}

// The buttons act on the dataset; a handler that sets Processed takes the action over, and the
// navigator's own click handler runs in every case.
TEST_F(NavigatorFixture, ButtonsMoveAndProcessedSuppressesTheAction) {
    Fill(5);
    std::vector<std::string> Clicks;
    Nav()->OnNavClick = [&](TObject*, TNavigateBtnKx B) { Clicks.push_back("nav" + std::to_string(int(B))); };
    Nav()->NavButton(nbLastKx)->Click();
    EXPECT_EQ(CurrentId(), 5);
    Nav()->NavButton(nbPriorKx)->Click();
    EXPECT_EQ(CurrentId(), 4);
    bool Take = true;
    // Take is captured by reference, so the same handler first claims the click and later lets it
    // through, without being assigned again.
    Grid->OnNavigatorPanelButtonClick = [&](TCustomDBGridKx*, TNavigateBtnKx, bool& Processed) { Processed = Take; };
    Nav()->NavButton(nbFirstKx)->Click();
    EXPECT_EQ(CurrentId(), 4) << "processed by the grid's handler";
    Take = false;
    Nav()->NavButton(nbFirstKx)->Click();
    EXPECT_EQ(CurrentId(), 1);
    // Last, Prior and First twice give 3, 1, 0, 0. The first of the two zeros is the click the
    // grid's handler claimed, so claiming it does not silence OnNavClick.
    EXPECT_EQ(Clicks, (std::vector<std::string>{"nav3", "nav1", "nav0", "nav0"}));
    Table->Close();
    // NavBtnClick is called directly, without going through a button. On the closed table no
    // record can move, yet the list grows from 4 entries to 5.
    Nav()->NavBtnClick(nbNextKx);
    EXPECT_EQ(Clicks.size(), 5u) << "no dataset action, but the handler still runs";
}

// The texts of the modal form on screen.
std::vector<String> ActiveFormTexts() {
    std::vector<String> Texts;
    TCustomForm* Form = Screen()->ActiveForm();
    for (int I = 0; Form != nullptr && I < Form->ComponentCount(); ++I) {
        if (auto* C = dynamic_cast<TControl*>(Form->Components(I))) {
            Texts.push_back(C->Text());
        }
    }
    return Texts;
}

// Delete asks "Delete record?" when dgConfirmDelete is set (Escape cancels and keeps the record,
// Enter is OK) and deletes only the current record of a rectangle selection.
TEST_F(NavigatorFixture, DeleteAsksAndCancelKeepsTheRecord) {
    Fill(3);
    int Asked = 0;
    Word Answer = VK_ESCAPE;
    // Runs while the question waits for input. It counts the question only if its text is on
    // screen and then sends the key currently in Answer, which the test changes between clicks.
    HeadlessBackend().OnWait = [&] {
        const std::vector<String> Texts = ActiveFormTexts();
        if (std::find(Texts.begin(), Texts.end(), u"Delete record?") != Texts.end()) {
            ++Asked;
        }
        HeadlessBackend().KeyStroke(Answer);
    };
    Grid->Selection()->Rect()->Select(1, BM(1), false);
    Grid->Selection()->Rect()->Select(2, BM(3), true);
    // The cursor goes to the middle row of a rectangle covering rows 1 to 3. If record 2 alone
    // disappears, the deletion followed the cursor and not the rectangle.
    Table->Locate(u"Id", Variant(2), TLocateOptions{});
    Nav()->NavButton(nbDeleteKx)->Click();
    EXPECT_EQ(Table->RecordCount(), 3);
    EXPECT_EQ(Asked, 1);
    Answer = VK_RETURN;
    Nav()->NavButton(nbDeleteKx)->Click();
    EXPECT_EQ(Table->RecordCount(), 2);
    EXPECT_EQ(Asked, 2);
    EXPECT_FALSE(Table->Locate(u"Id", Variant(2), TLocateOptions{}));
    TDBGridOptions Options = Grid->Options();
    Options.Exclude(dgConfirmDelete);
    Grid->SetOptions(Options);
    Nav()->NavButton(nbDeleteKx)->Click();
    EXPECT_EQ(Table->RecordCount(), 1);
    EXPECT_EQ(Asked, 2) << "no question without dgConfirmDelete";
}

// With selected rows the selection's own deletion runs: its question names the count, and every
// selected record goes.
TEST_F(NavigatorFixture, DeleteWithSelectedRowsDeletesTheSelection) {
    Fill(5);
    for (int Id : {2, 4}) {
        Table->Locate(u"Id", Variant(Id), TLocateOptions{});
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    std::vector<String> Seen;
    Word Answer = VK_ESCAPE;
    HeadlessBackend().OnWait = [&] {
        for (const String& Text : ActiveFormTexts()) {
            // Only texts containing the digit 2 are kept, since the question being looked for
            // names the number of selected rows.
            if (Text.find(u"2") != String::npos) {
                Seen.push_back(Text);
            }
        }
        HeadlessBackend().KeyStroke(Answer);
    };
    Nav()->NavButton(nbDeleteKx)->Click();
    EXPECT_EQ(Table->RecordCount(), 5) << "cancelled";
    EXPECT_NE(std::find(Seen.begin(), Seen.end(), u"Удалить 2 выбранных записей?"), Seen.end());
    // The cancelled question has left both rows selected, so the second click deletes the same
    // two: 5 - 2 = 3.
    Answer = VK_RETURN;
    Nav()->NavButton(nbDeleteKx)->Click();
    EXPECT_EQ(Table->RecordCount(), 3);
    for (int Id : {2, 4}) {
        EXPECT_FALSE(Table->Locate(u"Id", Variant(Id), TLocateOptions{})) << Id;
    }
}

// Holding Next repeats after 400 ms and then every 100 ms; releasing stops it.
TEST_F(NavigatorFixture, HoldingNextRepeatsOnTheVirtualClock) {
    // The clock scope opens before Fill, so the repeat timer runs on virtual time and moves only
    // when the test calls Advance.
    TVirtualClockScope Clock;
    Fill(20);
    TNavButtonKx* Next = Nav()->NavButton(nbNextKx);
    const TPoint At = Next->ClientToScreen(TPoint{Next->Width() / 2, Next->Height() / 2});
    HeadlessBackend().MouseDown(At);
    Application()->ProcessMessages();
    EXPECT_EQ(CurrentId(), 1) << "the click comes on release";
    // One millisecond short of the delay nothing may have happened; the next single millisecond
    // reaches 400 and gives the first repeat.
    Clock.Advance(399);
    Application()->ProcessMessages();
    EXPECT_EQ(CurrentId(), 1);
    Clock.Advance(1);
    Application()->ProcessMessages();
    EXPECT_EQ(CurrentId(), 2);
    // Three intervals of 100 ms give three more clicks, from record 2 to record 5.
    for (int Step = 0; Step < 3; ++Step) {
        Clock.Advance(100);
        Application()->ProcessMessages();
    }
    EXPECT_EQ(CurrentId(), 5);
    HeadlessBackend().MouseUp(At);
    Application()->ProcessMessages();
    EXPECT_EQ(CurrentId(), 6) << "the release clicks once more";
    // A timer still running would click up to ten more times in this second and move away from
    // record 6.
    Clock.Advance(1000);
    Application()->ProcessMessages();
    EXPECT_EQ(CurrentId(), 6);
}

// A repeated click that fails stops the repetition; the error goes on to the message loop.
TEST_F(NavigatorFixture, AFailingRepeatStopsTheTimer) {
    TVirtualClockScope Clock;
    Fill(20);
    std::vector<String> Errors;
    SetErrorBoxHook([&](const String&, const String& Text) { Errors.push_back(Text); });
    int Clicks = 0;
    Nav()->OnNavClick = [&](TObject*, TNavigateBtnKx) {
        // The first click comes at 400 ms and the second, 100 ms later, throws. Only the second
        // throws, so a timer that kept running would show up as a higher count and not as more
        // errors.
        if (++Clicks == 2) {
            throw Exception(u"no further");
        }
    };
    TNavButtonKx* Next = Nav()->NavButton(nbNextKx);
    const TPoint At = Next->ClientToScreen(TPoint{Next->Width() / 2, Next->Height() / 2});
    HeadlessBackend().MouseDown(At);
    Application()->ProcessMessages();
    Clock.Advance(400);
    Application()->ProcessMessages();
    Clock.Advance(100);
    Application()->ProcessMessages();
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Errors, std::vector<String>{u"no further."}) << "the error box ends the message with a full stop";
    EXPECT_FALSE(Next->RepeatTimer()->Enabled());
    Clock.Advance(500);
    Application()->ProcessMessages();
    EXPECT_EQ(Clicks, 2);
    // TearDown does not remove the error box hook, so it is taken off here, before the local
    // Errors it refers to goes away. OnNavClick is cleared before the mouse is released, because
    // the release clicks once more.
    SetErrorBoxHook(nullptr);
    Nav()->OnNavClick = nullptr;
    HeadlessBackend().MouseUp(At);
    Application()->ProcessMessages();
}

TEST_F(NavigatorFixture, HintsKeepTheDefaultsForEmptyLines) {
    Fill(1);
    EXPECT_EQ(Nav()->NavButton(nbPriorKx)->Hint(), u"Предыдущая запись");
    EXPECT_EQ(Nav()->NavButton(nbRefreshKx)->Hint(), u"Обновить данные");
    TOwnedPtr<TStringList> Hints(New<TStringList>());
    // Lines match the buttons by position: the first is for First, and the empty second one leaves
    // Prior with its default hint.
    Hints->Add(u"Go first");
    Hints->Add(u"");
    Nav()->SetHints(Hints.get());
    EXPECT_EQ(Nav()->NavButton(nbFirstKx)->Hint(), u"Go first");
    EXPECT_EQ(Nav()->NavButton(nbPriorKx)->Hint(), u"Предыдущая запись");
    Nav()->SetHints(Nav()->DefaultHints());
    EXPECT_EQ(Nav()->Hints()->Count(), 0) << "the defaults' own text leaves the list empty";
    EXPECT_EQ(Nav()->NavButton(nbFirstKx)->Hint(), u"Первая запись");
}

// Left and Right move the focus among the visible buttons and stop at the ends; Space clicks.
TEST_F(NavigatorFixture, KeysMoveTheFocusAmongVisibleButtons) {
    Fill(5);
    // Only First, Next and Last stay visible, which puts the hidden Prior between the first two
    // for the arrow keys to step over.
    Grid->HorzScrollBar()->ExtraPanel()->SetNavigatorButtons({nbFirstKx, nbNextKx, nbLastKx});
    Application()->ProcessMessages();
    Nav()->SetTabStop(true);
    Nav()->SetFocus();
    Application()->ProcessMessages();
    ASSERT_TRUE(Nav()->Focused());
    HeadlessBackend().KeyStroke(VK_LEFT);
    EXPECT_EQ(Nav()->FocusedButton(), nbFirstKx) << "no button before the first";
    HeadlessBackend().KeyStroke(VK_RIGHT);
    Application()->ProcessMessages();
    EXPECT_EQ(Nav()->FocusedButton(), nbNextKx) << "the hidden Prior is skipped";
    // Space clicks the focused Next button, which moves from record 1 to record 2.
    HeadlessBackend().KeyStroke(VK_SPACE);
    Application()->ProcessMessages();
    EXPECT_EQ(CurrentId(), 2);
    // The first step goes from Next to Last; the second has no visible button left and must keep
    // the focus there.
    HeadlessBackend().KeyStroke(VK_RIGHT);
    HeadlessBackend().KeyStroke(VK_RIGHT);
    Application()->ProcessMessages();
    EXPECT_EQ(Nav()->FocusedButton(), nbLastKx);
}

// Right to left the items run from the right edge; the moving buttons still read First to Last
// from left to right, with Insert to Refresh on their left.
TEST_F(NavigatorFixture, RightToLeftLayoutKeepsTheMovingButtonsInReadingOrder) {
    Fill(3);
    Nav()->SetBiDiMode(bdRightToLeft);
    ASSERT_TRUE(Nav()->UseRightToLeftAlignment());
    // Lays the items out again after the direction changed, so the rectangles read below belong to
    // the right-to-left layout.
    Nav()->ResetWidth();
    const auto Box = [&](TControl* C) { return C->BoundsRect(); };
    EXPECT_EQ(Box(Nav()->RecordsInfoPanel()).Right, Nav()->ClientWidth());
    EXPECT_EQ(Box(Nav()->NavButtonsDivider()).Right, Box(Nav()->RecordsInfoPanel()).Left);
    EXPECT_EQ(Box(Nav()->NavButton(nbLastKx)).Right, Box(Nav()->NavButtonsDivider()).Left);
    // Each button's right edge must touch the left edge of the one with the next number: First to
    // Prior, Prior to Next, Next to Last, with no gap or overlap.
    for (TNavigateBtnKx Left : {nbFirstKx, nbPriorKx, nbNextKx}) {
        const TNavigateBtnKx Right = TNavigateBtnKx(int(Left) + 1);
        EXPECT_EQ(Box(Nav()->NavButton(Left)).Right, Box(Nav()->NavButton(Right)).Left) << int(Left);
    }
    EXPECT_EQ(Box(Nav()->NavButton(nbInsertKx)).Right, Box(Nav()->NavButton(nbFirstKx)).Left);
    // Refresh is the leftmost item. When the client width equals the optimal width its left edge
    // is 1, which leaves one pixel free at the navigator's edge.
    EXPECT_EQ(Box(Nav()->NavButton(nbRefreshKx)).Left, Nav()->ClientWidth() - Nav()->OptimalWidth() + 1);
}

// A grid freed while its strip sits in the navigator frees the strip once (the navigator lets go of
// it before its own children go).
TEST_F(NavigatorFixture, FreeingTheGridWithTheStripInTheNavigator) {
    Fill(2);
    TTestDBGridKx* Other = NewGrid();
    // The test frees this grid itself, so its entry leaves the fixture's list and the teardown
    // does not free it a second time.
    Grids.pop_back();
    Other->SetDataSourceProp(Source);
    Other->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    Other->SearchPanel()->SetLocation(splHorzScrollBarExtraPanelKx);
    Other->SearchPanel()->SetEnabled(true);
    Application()->ProcessMessages();
    TCustomSearchPanelControlKx* Strip = Other->SearchPanelControl();
    auto* Panel = dynamic_cast<TDBGridKxScrollBarPanelControl*>(Other->HorzScrollBarPanel());
    // Confirms that the strip really is a child of the navigator; otherwise freeing the grid would
    // not exercise the shared ownership.
    ASSERT_EQ(Strip->Parent(), Panel->Navigator());
    Other->Free();
    Application()->ProcessMessages();
    EXPECT_EQ(Table->RecordCount(), 2);
}

// The navigator never takes more than the panel's width less two scroll-bar heights.
// The navigator sizes itself: switching AutoSize on lays the items out at the size it has, and
// loading it from a stream lays them out, takes their width, applies the hints and the states.
TEST_F(NavigatorFixture, AutoSizeAndLoadingLayTheItemsOut) {
    Fill(3);
    TDBGridKxNavigatorPanel* N = Nav();
    EXPECT_TRUE(N->AutoSize());
    TNavButtonKx* Next = N->NavButton(nbNextKx);
    const TRect NextAt = Next->BoundsRect();
    const int Used = N->NavButton(nbRefreshKx)->BoundsRect().Right;
    const int H = N->Height();
    ASSERT_GT(Used, 0);

    // Collapsing the button to nothing makes a new layout visible: only laying the items out again
    // can bring back the rectangle in NextAt.
    Next->SetBounds(0, 0, 0, 0);
    const TRect Size = N->BoundsRect();
    N->SetAutoSize(false);
    N->SetAutoSize(true);
    EXPECT_EQ(Next->BoundsRect(), NextAt);
    EXPECT_EQ(N->BoundsRect(), Size) << "the proposed size is kept";

    // Width, bounds, hint and enabled state are all set wrong before the navigator is written, so
    // correct values afterwards must come from the loading step.
    N->SetBounds(N->Left(), N->Top(), Used + 40, H);
    Next->SetBounds(0, 0, 0, 0);
    Next->SetHint(u"stale");
    Next->SetEnabled(false);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, N);
    // Writing leaves the position at the end of the stream, so it has to go back to the start
    // before reading.
    Stream->SetPosition(0);
    ReadComponentFromStream(*Stream, N);
    EXPECT_FALSE(N->ComponentState().Contains(csLoading));
    EXPECT_EQ(N->Width(), N->OptimalWidth()) << "the width the items use, not the stale one";
    // Loading makes the navigator one pixel lower, and a button is as wide as that height less
    // one. With H = 17 the navigator becomes 16 high and Next 15 wide.
    EXPECT_EQ(N->Height(), H - 1);
    EXPECT_EQ(Next->Left(), N->NavButton(nbPriorKx)->BoundsRect().Right);
    EXPECT_EQ(Next->Width(), H - 2);
    EXPECT_EQ(Next->Hint(), u"Следующая запись");
    // The cursor is on the first of three records, so the recalculated state of Next is enabled.
    EXPECT_TRUE(Next->Enabled());
}

TEST_F(NavigatorFixture, FocusRectangleAndButtonLooksClassic) {
    CheckFocusRectangleAndButtonLooks(false);
}

TEST_F(NavigatorFixture, FocusRectangleAndButtonLooksThemed) {
    CheckFocusRectangleAndButtonLooks(true);
}

TEST_F(NavigatorFixture, WidthIsCappedSoTheBarKeepsTheRest) {
    Fill(3);
    auto* Panel = dynamic_cast<TDBGridKxScrollBarPanelControl*>(Grid->HorzScrollBarPanel());
    const int Optimal = Nav()->OptimalWidth();
    EXPECT_EQ(Nav()->Width(), Optimal);
    // A grid narrower than the items' optimal width forces the cap to apply; until here the
    // navigator had all the room it wanted.
    Grid->SetWidth(Optimal - 20);
    Application()->ProcessMessages();
    // With a panel 300 wide and a scroll bar height of 17 the limit is 300 - 34 = 266. The bar
    // starts where the navigator ends, so those 34 pixels remain for it.
    EXPECT_EQ(Panel->MaxSizeForExtraPanel(), Panel->Width() - 2 * GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(Nav()->Width(), Panel->MaxSizeForExtraPanel());
    EXPECT_EQ(Panel->ScrollBar()->Left(), Nav()->Width());
}

// Placed in the navigator, the search strip sits after the buttons with the small box height
// centred, widens the navigator by 4H + 100 and goes back to the grid's top when moved there;
// typing in it filters, and the navigator's buttons clicked with the mouse move and delete.
TEST_F(NavigatorFixture, SearchStripInTheNavigatorAndMouseClicks) {
    // After the edits the names are Bob, N2, N3 and Rob, so typing "ob" must leave exactly two
    // records.
    Fill(4);
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"Bob");
    Table->Post();
    Table->Last();
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"Rob");
    Table->Post();
    Table->First();
    // Taken before the strip moves in, as the base for both the widened navigator and its return
    // to the old width at the end.
    const int Before = Nav()->Width();
    TDBGridSearchPanelKx* Panel = Grid->SearchPanel();
    Panel->SetLocation(splHorzScrollBarExtraPanelKx);
    Panel->SetEnabled(true);
    Panel->SetFilterOnTyping(true);
    Application()->ProcessMessages();
    auto* Strip = dynamic_cast<TDBGridSearchPanelControlKx*>(Grid->SearchPanelControl());
    ASSERT_NE(Strip, nullptr);
    EXPECT_EQ(Strip->Parent(), Nav());
    EXPECT_TRUE(Strip->Visible());
    EXPECT_TRUE(Strip->FindEditor()->MiniHeight());
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), 0);
    // The strip's height is the navigator's less one. With H = 16 the strip is 4 * 16 + 100 = 164
    // wide, and the navigator grows by that plus one divider.
    const int H = Nav()->Height() - 1;
    EXPECT_EQ(Strip->Width(), 4 * H + 100);
    EXPECT_EQ(Nav()->Width(), Before + 4 * H + 100 + Nav()->DividerWidth());
    EXPECT_GE(Strip->Left(), Nav()->NavButton(nbRefreshKx)->BoundsRect().Right);
    const int BoxH = Strip->FindEditor()->GetPreferredHeight();
    // Centres the box with integer division. With H = 17 and a box 12 high, (17 + 12) / 2 - 12 =
    // 2, which leaves 2 pixels above and 3 below.
    EXPECT_EQ(Strip->FindEditor()->Top(), (H + BoxH) / 2 - BoxH);

    const TPoint InBox = Strip->FindEditor()->ClientToScreen(TPoint{5, 3});
    HeadlessBackend().Click(InBox);
    Application()->ProcessMessages();
    EXPECT_TRUE(Grid->SearchEditorMode()) << "a click in the box starts the search";
    HeadlessBackend().TypeText(u"ob");
    Application()->ProcessMessages();
    EXPECT_EQ(Table->RecordCount(), 2);
    // Escape ends the search and lifts the filter, so all four records are back before the buttons
    // are tried.
    HeadlessBackend().KeyStroke(VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_EQ(Table->RecordCount(), 4);

    const auto ClickButton = [&](TNavigateBtnKx Index) { ClickNavigatorButton(Nav(), Index); };
    Table->First();
    ClickButton(nbNextKx);
    EXPECT_EQ(CurrentId(), 2);
    ClickButton(nbLastKx);
    EXPECT_EQ(CurrentId(), 4);
    // Deleting asks first and blocks inside the click, so Enter is sent from the wait. The hook is
    // removed right after, and record 4 is gone, leaving three.
    HeadlessBackend().OnWait = [] { HeadlessBackend().KeyStroke(VK_RETURN); };
    ClickButton(nbDeleteKx);
    HeadlessBackend().OnWait = nullptr;
    EXPECT_EQ(Table->RecordCount(), 3);

    Panel->SetLocation(splGridTopKx);
    Application()->ProcessMessages();
    EXPECT_EQ(Strip->Parent(), Grid);
    // The navigator must also let go of its pointer to the strip; its width then returns to the
    // starting value, and the strip's height is reserved at the top of the grid again.
    EXPECT_EQ(Nav()->SearchPanelControl(), nullptr);
    EXPECT_EQ(Nav()->Width(), Before);
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Strip->Height());
}

} // namespace
} // namespace kx::test
