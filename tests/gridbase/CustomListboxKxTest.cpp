// Tests of the list boxes: counts and virtual mode, the selected-row flag, whole-row heights of
// the pop-up list, its grip corner, incremental search on the virtual clock, row objects that
// veto the close, and a pop-up list driven below an edit that keeps the focus.
#include "gridbase/CustomListboxKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Themes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::test {
namespace {

// Runs list boxes in real windows on the headless backend, feeds them items, mouse and key input,
// and checks their state or the pixels they painted. Input and repaints are followed by
// ProcessMessages before the outcome is read, because they take effect through the message queue.
// This fixture puts a plain list on a form, and two further ones hold a pop-up list alone and a
// pop-up list below an edit. In the last, the edit keeps the focus and its handlers pass
// characters and wheel turns on to the list.
class ListboxTest : public ::testing::Test {
protected:
    // Neither the form nor the list has a border, so the client coordinates used for clicks and
    // pixels start at the list's corner. Showing the form and pumping messages gets the first
    // paint done.
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(40, 40, 400, 300);
        List = New<TCustomListboxKx>(Form);
        List->SetBorderStyle(bsNone);
        List->SetBounds(0, 0, 150, 200);
        List->SetParent(Form);
        Form->Show();
        Application()->ProcessMessages();
    }
    // The form owns the list, so freeing the form is enough and the list must not be freed as
    // well.
    void TearDown() override { Form->Free(); }

    TForm* Form = nullptr;
    TCustomListboxKx* List = nullptr;
};

// The grid keeps at least one rolling row, so an empty list still has a row to paint. Count and
// ItemIndex must therefore not be read off the grid's row count.
TEST_F(ListboxTest, AnEmptyListHasOneBlankRowAndCountZero) {
    EXPECT_EQ(List->Count(), 0);
    EXPECT_EQ(List->FixedRolRowCount(), 1);
    EXPECT_EQ(List->ItemIndex(), -1);
    // The point lies in the top row near its left end, where a text would leave its ink.
    const TWindowImage Image = GetWindowImage(List->Handle());
    EXPECT_EQ(Image.PixelColor(20, 8), static_cast<Integer>(ColorToRGB(clWindow))) << "no placeholder text";

    List->Items()->Add(u"one");
    List->Items()->Add(u"two");
    EXPECT_EQ(List->Count(), 2);
    EXPECT_EQ(List->FixedRolRowCount(), 2);
    EXPECT_EQ(List->GetColWidthAt(0), List->GridClientWidth()) << "the column fills the list";
}

TEST_F(ListboxTest, VirtualCountSetsTheRowsAndIsRefusedOtherwise) {
    List->Items()->Add(u"kept");
    try {
        List->SetCount(7);
        // FAIL leaves the test at once, unlike ADD_FAILURE, as the checks below make no sense if
        // the count was accepted.
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"Can't assign Count when list is not virtual");
    }
    EXPECT_EQ(List->Count(), 1);

    List->SetVirtualItems(true);
    // The string added before no longer counts: in virtual mode the count comes from SetCount
    // alone.
    EXPECT_EQ(List->Count(), 0);
    EXPECT_EQ(List->FixedRolRowCount(), 1) << "still one grid row";
    List->SetCount(5);
    EXPECT_EQ(List->FixedRolRowCount(), 5);
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(List->GetRowHeightAt(I), List->GetRowDefaultHeight());
    }
    // A new item height also reaches rows that already exist, checked here on the last of the
    // five.
    List->SetItemHeight(17);
    EXPECT_EQ(List->GetRowHeightAt(4), 17);
}

// ItemIndex and the grid's Row part company here: the row stays at 2 while the list reports no
// selection and paints none.
TEST_F(ListboxTest, ANegativeItemIndexOnlyClearsTheSelection) {
    for (const char16_t* S : {u"a", u"b", u"c"}) {
        List->Items()->Add(S);
    }
    List->SetItemIndex(2);
    EXPECT_EQ(List->ItemIndex(), 2);
    List->SetItemIndex(-1);
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_EQ(List->Row(), 2) << "the grid's row stays";
    List->Invalidate();
    Application()->ProcessMessages();
    const TWindowImage Image = GetWindowImage(List->Handle());
    // The point is well to the right of the one-letter texts, so it shows the row's background and
    // not ink.
    EXPECT_EQ(Image.PixelColor(100, 45), static_cast<Integer>(ColorToRGB(clWindow))) << "no highlight";
}

// The themed selection styles paint the style's element over the selected row; the classic one
// paints the highlight colour.
// ItemIndex stayed 0 when the list emptied: a selection of an item that is gone.
TEST_F(ListboxTest, ItemIndexBecomesMinusOneWhenTheListEmpties) {
    List->Items()->Add(u"one");
    List->Items()->Add(u"two");
    List->SetItemIndex(1);
    // The selected item is the last one, so the selection falls back to the item before it.
    List->Items()->Delete(1);
    EXPECT_EQ(List->ItemIndex(), 0) << "the row still exists";
    // The grid still has its one blank row 0 afterwards, so ItemIndex has to look at the item
    // count to come out as -1.
    List->Items()->Clear();
    EXPECT_EQ(List->ItemIndex(), -1);

    List->SetVirtualItems(true);
    List->SetCount(3);
    List->SetItemIndex(2);
    // Emptying through SetCount takes another path than clearing the strings and must end the same
    // way.
    List->SetCount(0);
    EXPECT_EQ(List->ItemIndex(), -1) << "virtual mode";
}

// A border style and the form size expected after the grip is dragged by 60 and 40 pixels,
// starting from 400 x 300.
struct TListGripCase {
    TFormBorderStyle Border;
    int Width, Height; // the form afterwards
    const char* What;
};

// The corner grip of a plain list box (always shown) resized whatever form it sat on: a dialog of
// 400 x 300 became 460 x 340. It is active only where its window can be sized.
TEST_F(ListboxTest, ThePlainListGripSizesOnlyAFormThatCanBeSized) {
    const TListGripCase Cases[] = {
        {bsDialog, 400, 300, "a fixed dialog keeps its size"},
        {bsSingle, 400, 300, "a fixed single border keeps its size"},
        {bsSizeable, 460, 340, "a sizeable form follows the grip"},
    };
    for (const TListGripCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The form and list are shared by the cases, so border and bounds are set anew; otherwise
        // a resized form would carry its size into the next case.
        Form->SetFormBorderStyle(Case.Border);
        Form->SetBounds(40, 40, 400, 300);
        List->SetBounds(0, 0, 150, 200);
        Application()->ProcessMessages();
        const TSizeGripPanelKx* Grip = List->CornerScrollBarPanelControl();
        // The grip shows even on a form that can't be sized. Without a visible grip of some width
        // the drag would start nowhere and the fixed cases would pass for nothing.
        ASSERT_TRUE(Grip->Visible());
        ASSERT_GT(Grip->Width(), 0);
        // Three pixels in from the lower right corner, in screen coordinates as the backend
        // expects.
        const TPoint From = Grip->ClientToScreen(TPoint{Grip->Width() - 3, Grip->Height() - 3});
        HeadlessBackend().MouseMove(From);
        HeadlessBackend().MouseDown(From);
        // The press is handled before the pointer moves on, so the grip has its starting point
        // when the drag arrives.
        Application()->ProcessMessages();
        HeadlessBackend().MouseMove(TPoint{From.X + 60, From.Y + 40});
        Application()->ProcessMessages();
        HeadlessBackend().MouseUp(TPoint{From.X + 60, From.Y + 40});
        Application()->ProcessMessages();
        EXPECT_EQ(Form->Width(), Case.Width);
        EXPECT_EQ(Form->Height(), Case.Height);
    }
}

TEST_F(ListboxTest, TheSelectedRowTakesTheSelectionStyle) {
    // Switches themed drawing on for as long as the object lives, that is, to the end of the test.
    const TStyleServicesScope Themed(true);
    for (const char16_t* S : {u"a", u"b", u"c"}) {
        List->Items()->Add(S);
    }
    List->SetFocus();
    List->SetItemIndex(1);
    TCustomStyleServices& Styles = *StyleServices();
    // The expected fills are asked of the active style instead of being written down, so the test
    // holds for whatever colours it has. A failed lookup stops the test, since clNone would be no
    // valid expectation.
    TColor GridFill = clNone;
    ASSERT_TRUE(Styles.GetElementColor(Styles.GetElementDetails(tgCellSelected), ecFillColor, GridFill));
    TColor ListFill = clNone;
    ASSERT_TRUE(Styles.GetElementColor(Styles.GetElementDetails(tlGroupHeaderCloseSelected), ecFillColor, ListFill));
    const struct {
        TGridSelectionDrawStyleKx Style;
        TColor Fill;
        const char* What;
    } Cases[] = {{gsdsClassicKx, Styles.GetSystemColor(clHighlight), "classic"},
                 {gsdsGridThemedKx, GridFill, "grid themed"},
                 {gsdsListViewThemedKx, ListFill, "list-view themed"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        List->SelectionDrawParams()->SetSelectionStyle(Case.Style);
        List->Invalidate();
        Application()->ProcessMessages();
        const TWindowImage Image = GetWindowImage(List->Handle());
        // This point falls on the selected row 1, clear of its one-letter text, so it shows the
        // selection fill alone.
        EXPECT_EQ(Image.PixelColor(100, 30), static_cast<Integer>(ColorToRGB(Case.Fill)));
    }
}

// With an image list the text was written at the row's top while the image sat centred on it: in a
// row taller than the text, each text rode above its icon.
TEST_F(ListboxTest, TextsOfAnImageListSitOnTheRowsCentreLikeTheirImages) {
    TImageList* Images = New<TImageList>(Form);
    List->SetImageList(Images);
    // The row is made clearly taller than the text, so that text at the top and text in the middle
    // can be told apart.
    List->SetItemHeight(32);
    for (const char16_t* S : {u"HHHH", u"HHHH"}) {
        List->Items()->Add(S);
    }
    List->Invalidate();
    Application()->ProcessMessages();
    const TWindowImage Image = GetWindowImage(List->Handle());
    const Integer Back = static_cast<Integer>(ColorToRGB(List->Color()));
    const int RowTop = 32; // the second row, not selected
    int InkTop = -1;
    int InkBottom = -1;
    // Looks for pixels that differ from the background in the second row, Y 32 to 63. The scan
    // starts to the right of the image column, so an image can't be taken for text.
    for (int Y = RowTop; Y < RowTop + 32; ++Y) {
        for (int X = Images->Width() + 4; X < 140; ++X) {
            if (Image.PixelColor(X, Y) == Back) {
                continue;
            }
            // The first hit fixes the top and the latest one the bottom, which works because Y
            // only grows.
            InkTop = InkTop < 0 ? Y : InkTop;
            InkBottom = Y;
        }
    }
    ASSERT_GE(InkTop, 0) << "the text shows";
    // The middle of pixel rows 32 to 63 is 47.5, or RowTop + 15.5. Capitals have no descenders, so
    // their ink need not be centred exactly; hence the tolerance of 3.
    const double InkCentre = (InkTop + InkBottom) / 2.0;
    EXPECT_NEAR(InkCentre, RowTop + 15.5, 3.0) << "ink from " << InkTop << " to " << InkBottom;
}

// A row object that supplies its own text and records the input it is told about.
class TNamedItem : public TCustomListboxItemKx {
public:
    std::vector<int> Downs;
    int KeyPresses = 0;

    // The text differs from the row's string, so the result shows which of the two the list used.
    void GetDisplayText(TCustomListboxKx* /*ListBox*/, int /*Index*/, String& Text) override { Text = u"zulu"; }
    void ItemMouseDown(TCustomListboxKx* /*ListBox*/, int Index, TMouseButton /*Button*/, TShiftState /*Shift*/,
                       const TPoint& /*P*/) override {
        Downs.push_back(Index);
    }
    void ItemKeyPress(TCustomListboxKx* /*ListBox*/, int /*Index*/, Char& /*Key*/, TShiftState /*Shift*/) override {
        ++KeyPresses;
    }
};

// Attaching an object changes nothing by itself; the list consults it once UseItemObjects is on.
TEST_F(ListboxTest, RowObjectsNameTheirRowsAndHearItsInput) {
    TNamedItem Item;
    for (const char16_t* S : {u"a", u"b", u"c"}) {
        List->Items()->Add(S);
    }
    List->Items()->SetObjects(1, &Item);
    String Text;
    List->ItemDisplayText(1, Text);
    EXPECT_EQ(Text, u"b") << "row objects are off";
    List->SetUseItemObjects(true);
    List->ItemDisplayText(1, Text);
    EXPECT_EQ(Text, u"zulu");

    // The click selects row 1 and gives the list the focus, which the typed key below depends on.
    HeadlessBackend().ClickWindow(List->Handle(), TPoint{30, 30});
    Application()->ProcessMessages();
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_EQ(Item.Downs, std::vector<int>{1});
    HeadlessBackend().TypeText(u"x");
    Application()->ProcessMessages();
    EXPECT_EQ(Item.KeyPresses, 1) << "the selected row's object hears the key";
    // Item lives on the stack and is gone before TearDown frees the list, so the list must let go
    // of the pointer here.
    List->Items()->SetObjects(1, nullptr);
}

// ---- pop-up list

class PopupListboxTest : public ::testing::Test {
protected:
    // The pop-up has no owner here, so the fixture frees it. Rows of 16 pixels are the basis for
    // the heights in these tests.
    void SetUp() override {
        InitPlatform();
        Popup = New<TPopupListboxKx>(nullptr);
        Popup->SetItemHeight(16);
    }
    void TearDown() override { Popup->Free(); }

    TPopupListboxKx* Popup = nullptr;
};

// The row count is (height - border) div row height, so a list never grows past the room it was
// given (the pop-up placement shrinks it to that room).
TEST_F(PopupListboxTest, HeightSnapsToWholeRows) {
    ASSERT_EQ(Popup->GetBorderSize(), 4) << "two 2-pixel edges";
    // For 50: 50 - 4 leaves 46, which holds 2 rows of 16, so the height becomes 2 * 16 + 4 = 36.
    // For 10 no row fits, but one is kept, giving 20.
    const struct { int Asked, Height, Rows; } Cases[] = {{50, 36, 2}, {52, 52, 3}, {10, 20, 1}, {100, 100, 6}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Asked);
        Popup->SetBounds(0, 0, 120, Case.Asked);
        EXPECT_EQ(Popup->Height(), Case.Height);
        EXPECT_EQ(Popup->RowCount(), Case.Rows);
    }
    // A count of 0 is raised to one row as well: 16 + 4 = 20.
    Popup->SetRowCount(0);
    EXPECT_EQ(Popup->Height(), 20);
    // Creates the window, so the border computed earlier without one can be compared with the
    // border after.
    Popup->HandleNeeded();
    EXPECT_EQ(Popup->GetBorderSize(), 4) << "the window's frame agrees";
    Popup->SetRowCount(4);
    // The client area leaves out the border: 4 rows of 16 make 64.
    EXPECT_EQ(Popup->ClientHeight(), 64);
}

// Each code moves the grip to one side and keeps the other direction: to the left from bottom
// right gives bottom left. A grip already on that side stays.
TEST_F(PopupListboxTest, TheGripMovesToTheOuterCornerForEachCode) {
    // Start indexes both this array and the columns of the table below, so the two orders must
    // stay the same.
    const TSizeGripPosition All[] = {sgpTopLeft, sgpTopRight, sgpBottomRight, sgpBottomLeft};
    // Expected[code][start corner], in the order of All.
    const TSizeGripPosition Expected[4][4] = {
        {sgpTopLeft, sgpTopLeft, sgpBottomLeft, sgpBottomLeft},         // sgcpToLeft
        {sgpTopRight, sgpTopRight, sgpBottomRight, sgpBottomRight},     // sgcpToRight
        {sgpTopLeft, sgpTopRight, sgpTopRight, sgpTopLeft},             // sgcpToTop
        {sgpBottomLeft, sgpBottomRight, sgpBottomRight, sgpBottomLeft}, // sgcpToBottom
    };
    for (int Code = 0; Code < 4; ++Code) {
        for (int Start = 0; Start < 4; ++Start) {
            SCOPED_TRACE(testing::Message() << "code " << Code << " from corner " << Start);
            // The corner is set again for each pair, because the message before may have moved it.
            Popup->ChangeSizeGripPosition(All[Start]);
            Popup->Perform(WM_SIZEGRIPCHANGEPOSITION_KX, static_cast<WPARAM>(Code), 0);
            EXPECT_EQ(Popup->SizeGripPostion(), Expected[Code][Start]);
        }
    }
    Popup->ChangeSizeGripPosition(sgpTopRight);
    Popup->Perform(WM_SIZEGRIPCHANGEPOSITION_KX, 7, 0);
    EXPECT_EQ(Popup->SizeGripPostion(), sgpTopRight) << "other codes do nothing";
}

// Keys close together add up to one search text, and the first row beginning with it is selected.
// The virtual clock makes the pauses exact without any waiting.
TEST_F(PopupListboxTest, IncrementalSearchFollowsTheVirtualClock) {
    TVirtualClockScope Clock;
    Clock.Advance(10000);
    for (const char16_t* S : {u"Apple", u"abacus", u"Abba", u"cherry", u"Cab"}) {
        Popup->Items()->Add(S);
    }
    // Sends the character straight to the list, with no focus or message pump involved.
    auto Type = [this](Char C) {
        Char Key = C;
        Popup->Perform(WM_CHAR, Key, 0);
    };
    Type(u'a');
    EXPECT_EQ(Popup->ItemIndex(), 0);
    // Half a second is short enough for the next key to extend the search. "ab" skips Apple and
    // finds abacus in row 1 before Abba in row 2.
    Clock.Advance(500);
    Type(u'B');
    EXPECT_EQ(Popup->ItemIndex(), 1) << "\"ab\" without regard to case";
    // Three seconds end the search. Had \"ab\" been kept, \"abc\" would match nothing and the
    // selection would stay at 1.
    Clock.Advance(3000);
    Type(u'c');
    EXPECT_EQ(Popup->ItemIndex(), 3) << "after the pause \"c\" alone";
    Type(u'x');
    EXPECT_EQ(Popup->ItemIndex(), 3) << "no match keeps the selection";
    // Character 8 drops the failed \"cx\", so the next two keys form \"ca\" and find Cab in row 4.
    Type(8);
    Type(u'c');
    Type(u'a');
    EXPECT_EQ(Popup->ItemIndex(), 4) << "Backspace started a new search";

    // A 32-character row is found by 32 characters; the 33rd is dropped, so it is still found.
    const String Long(32, u'z');
    Popup->Items()->Add(Long);
    // Escape, character 27, clears the \"ca\" typed before, which would otherwise stand in front
    // of the z's.
    Type(27);
    // The clock stands still in this loop, so no pause can split the 32 characters into several
    // searches.
    for (int I = 0; I < 32; ++I) {
        Type(u'z');
    }
    EXPECT_EQ(Popup->ItemIndex(), 5);
    Type(u'q');
    EXPECT_EQ(Popup->ItemIndex(), 5) << "\"zzz...q\" would match nothing";
}

// Stands for a row that is clicked without the list closing, by answering false when asked.
class TNoCloseItem : public TPopupListboxItemKx {
public:
    bool CloseOnExecute(TCustomListboxKx* /*Sender*/, int /*ItemIndex*/) override { return false; }
};

// ---- a pop-up list below an edit that keeps the focus

class PopupBelowEditTest : public ::testing::Test {
protected:
    // The pop-up is owned by the form but gets no parent, and it is placed in screen coordinates.
    // Size comes first, then the position, and only then is it made visible.
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
        Edit = New<TEdit>(Form);
        Edit->SetBounds(10, 10, 150, 22);
        Edit->SetParent(Form);
        Form->Show();
        Edit->SetFocus();
        Popup = New<TPopupListboxKx>(Form);
        Popup->SetItemHeight(16);
        // These take indexes 0 to 29, so zebra below gets 30, far outside the 8 visible rows.
        for (int I = 0; I < 30; ++I) {
            Popup->Items()->Add(u"item " + IntToStr(I));
        }
        Popup->Items()->Add(u"zebra");
        Popup->SetBounds(0, 0, 150, 0);
        // Sets the height from the rows, replacing the 0 given above. The placement needs the
        // final size, so this comes before it.
        Popup->SetRowCount(8);
        TPoint Pos;
        PlacePopupNearEdit(Edit, Popup, 0, Pos);
        Popup->SetBounds(Pos.X, Pos.Y, Popup->Width(), Popup->Height());
        Popup->SetVisible(true);
        Application()->ProcessMessages();
        // The edit forwards its characters to the list, as a combo box does.
        Edit->OnKeyPress = [this](TObject*, Char& Key) {
            // The key is zeroed after it is passed on, so the edit does not also insert the
            // character.
            Popup->Perform(WM_CHAR, Key, 0);
            Key = 0;
        };
        // And its wheel, which goes to the focused window.
        Edit->OnMouseWheel = [this](TObject*, TShiftState, int Delta, const TPoint& MousePos, bool& Handled) {
            // The wheel distance travels in the high word of the first parameter and the pointer
            // position in the second.
            Popup->Perform(CM_MOUSEWHEEL, MakeWParam(0, Delta), MakeLParam(MousePos.X, MousePos.Y));
            Handled = true;
        };
    }
    void TearDown() override { Form->Free(); }

    // Middle of a visible row in screen coordinates: row 3 gives Y = 3 * 16 + 8 = 56. It counts
    // from the top visible row, so it matches the item index only while the list is unscrolled.
    TPoint RowPoint(int VisibleRow) const { return Popup->ClientToScreen(TPoint{30, VisibleRow * 16 + 8}); }

    TForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TPopupListboxKx* Popup = nullptr;
};

TEST_F(PopupBelowEditTest, FollowsTheMouseScrollsSearchesAndResizesWhileTheEditKeepsTheFocus) {
    const TPoint EditBottom = Form->ClientToScreen(TPoint{0, Edit->BoundsRect().Bottom});
    EXPECT_EQ(Popup->BoundsRect().Top, EditBottom.Y) << "opened below the edit";
    EXPECT_EQ(Popup->SizeGripPostion(), sgpBottomRight);

    // No button is pressed: moving over a row is enough to select it.
    HeadlessBackend().MouseMove(RowPoint(3));
    Application()->ProcessMessages();
    EXPECT_EQ(Popup->ItemIndex(), 3) << "the selection follows the mouse";
    HeadlessBackend().MouseMove(RowPoint(5));
    Application()->ProcessMessages();
    EXPECT_EQ(Popup->ItemIndex(), 5);

    // A negative distance turns the wheel towards the user, so the list moves on to later rows.
    HeadlessBackend().Wheel(RowPoint(5), -120);
    Application()->ProcessMessages();
    EXPECT_GT(Popup->GetTopRolRow(), 0) << "the wheel scrolled the list";

    // The text is typed into the focused edit, whose handler passes it on. No item other than
    // zebra begins with z.
    HeadlessBackend().TypeText(u"ze");
    Application()->ProcessMessages();
    EXPECT_EQ(Popup->ItemIndex(), 30) << "the keys reached the list's search";
    EXPECT_EQ(GetFocus(), Edit->Handle());

    const int OldHeight = Popup->Height();
    const TSizeGripPanelKx* Grip = Popup->CornerScrollBarPanelControl();
    ASSERT_TRUE(Grip->Visible());
    const TPoint From = Grip->ClientToScreen(TPoint{Grip->Width() - 3, Grip->Height() - 3});
    HeadlessBackend().MouseMove(From);
    HeadlessBackend().MouseDown(From);
    Application()->ProcessMessages();
    // 40 pixels are two and a half rows of 16, so the drag does not end on a row boundary and the
    // height has to be snapped.
    HeadlessBackend().MouseMove(TPoint{From.X + 30, From.Y + 40});
    Application()->ProcessMessages();
    HeadlessBackend().MouseUp(TPoint{From.X + 30, From.Y + 40});
    Application()->ProcessMessages();
    EXPECT_GT(Popup->Height(), OldHeight);
    EXPECT_EQ((Popup->Height() - Popup->GetBorderSize()) % 16, 0) << "whole rows";
    EXPECT_TRUE(Popup->SizeGripResized());
    // The row count reached by dragging is kept separately and must agree with the current one.
    EXPECT_EQ(Popup->ResizedRowCount(), Popup->RowCount());
    EXPECT_EQ(GetFocus(), Edit->Handle()) << "the edit kept the focus throughout";
}

TEST_F(PopupBelowEditTest, ARowObjectCanVetoTheCloseOnMouseUp) {
    TNoCloseItem Item;
    Popup->SetUseItemObjects(true);
    Popup->Items()->SetObjects(2, &Item);
    // Starts at the value opposite to the one expected first, so a handler that never ran can't
    // pass as a veto.
    bool CloseAtMouseUp = true;
    int MouseUps = 0;
    // The question is put from inside the mouse-up handler, the moment at which a host would
    // decide whether to close.
    Popup->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++MouseUps;
        CloseAtMouseUp = Popup->IsMouseUpCloseListbox();
    };
    // The list has not been scrolled, so visible row 2 is item 2, the one with the object.
    HeadlessBackend().Click(RowPoint(2));
    Application()->ProcessMessages();
    EXPECT_EQ(MouseUps, 1);
    EXPECT_FALSE(CloseAtMouseUp);

    HeadlessBackend().Click(RowPoint(4));
    Application()->ProcessMessages();
    EXPECT_EQ(MouseUps, 2);
    EXPECT_TRUE(CloseAtMouseUp) << "a plain row closes";
    // The list outlives Item, which ends with this function, so the pointer is taken out first.
    Popup->Items()->SetObjects(2, nullptr);
}

} // namespace
} // namespace kx::test
