// The edit image of a box (its width and the index that follows a number) and the MRU list that
// drops down while the user types.
#include "EditorsTestSupport.h"

#include "editors/EditImageKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/MRUListKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

// A number kind: its value is the number it shows.
class TNumberBox : public TDBEditKx {
public:
    // Kept apart from the text, and set before it, because the text change is what makes the box
    // read the value. The test's texts start with "x", so an index cannot come from parsing them.
    Variant Number;

protected:
    // Returning the variant unchanged lets a test offer a float, an integer or a string and see
    // how the value's type decides the index.
    Variant TextAsVariant() const override { return Number; }
};

// Adds one list of 20 by 16 images that the boxes of a test share. The list has no owner, so the
// fixture frees it.
class EditImageKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Images = New<TImageList>(nullptr);
        Images->SetWidth(20);
        Images->SetHeight(16);
    }
    void TearDown() override {
        // The base class frees the form and with it the boxes that still point at the list, so the
        // list must go after them.
        EditorsFixture::TearDown();
        Images->Free();
    }
    TImageList* Images = nullptr;
};

TEST_F(EditImageKxTest, DrawWidthTable) {
    struct Case {
        const char* Name;
        bool Visible;
        bool WithImages;
        int Width;
        int Expected;
    };
    // The drawn width is the image's own width, or the list's when that is 0, plus 4: 20 + 4 = 24
    // and 16 + 4 = 20. Without images or while invisible it is 0, whatever width is set.
    const Case Cases[] = {
        {"image list width", true, true, 0, 24},
        {"own width", true, true, 16, 20},
        {"invisible", false, true, 16, 0},
        {"no images", true, false, 16, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDBEditKx* Box = PutBox(10);
        Box->EditImage()->SetImages(C.WithImages ? Images : nullptr);
        Box->EditImage()->SetWidth(C.Width);
        Box->EditImage()->SetVisible(C.Visible);
        EXPECT_EQ(Box->EditImage()->DrawWidth(), C.Expected);
        // The image width is read from the box once its window exists, to check that the window's
        // layout agrees with DrawWidth.
        Box->HandleNeeded();
        EXPECT_EQ(Box->ImageWidth(), C.Expected); // the window was rebuilt with it
        Box->Free();
    }
}

TEST_F(EditImageKxTest, ImageIndexFollowsANumberRoundedHalfToEven) {
    struct Case {
        Variant Value;
        int Expected;
    };
    // 2.5 and 3.5 both lie halfway and go to the even neighbours 2 and 4; rounding halves up would
    // give 3 for the first. The string "3" gives -1, because only a numeric value selects an
    // image, not a text that looks like one.
    const Case Cases[] = {{Variant(2.5), 2}, {Variant(3.5), 4}, {Variant(7), 7}, {Variant(u"3"), -1}};
    // Created directly, because PutBox makes plain TDBEditKx boxes that lack the Number override.
    auto* Box = New<TNumberBox>(Form);
    Box->SetParent(Form);
    Box->SetImages(Images);
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(VarToStr(C.Value)));
        Box->Number = C.Value;
        Box->SetText(u"x" + VarToStr(C.Value)); // a text change runs the update
        EXPECT_EQ(Box->EditImage()->ImageIndex(), C.Expected);
    }
    // Number still holds the string "3", which gives -1 on its own, so the 5 can only come from
    // the handler.
    Box->OnGetImageIndex = [](TObject*, int& Index) { Index = 5; };
    Box->SetText(u"y");
    EXPECT_EQ(Box->EditImage()->ImageIndex(), 5);
}

// The index follows the box's value, so only the settings are compared.
TEST_F(EditImageKxTest, AssignCopiesTheSettingsButUseImageHeight) {
    TDBEditKx* Box = PutBox(10);
    TDBEditKx* Other = PutBox(40);
    Other->EditImage()->SetImages(Images);
    Other->EditImage()->SetWidth(12);
    Other->EditImage()->SetVisible(true);
    // The one setting that Assign leaves alone: Box must still have its own true afterwards, while
    // the other three arrive.
    Other->EditImage()->SetUseImageHeight(false);
    Box->EditImage()->Assign(Other->EditImage());
    EXPECT_EQ(Box->EditImage()->Images(), Images);
    EXPECT_EQ(Box->EditImage()->Width(), 12);
    EXPECT_TRUE(Box->EditImage()->Visible());
    EXPECT_TRUE(Box->EditImage()->UseImageHeight());
}

TEST_F(EditImageKxTest, AnAutoSizedBoxGrowsToImagesTallerThanItsFontWhileUseImageHeight) {
    TDBEditKx* Box = PutBox(10);
    Box->SetAutoSize(false);
    Box->SetAutoSize(true);                  // the automatic height again, after PutBox's 21
    const int FontBoxHeight = Box->Height(); // the border and the font's height
    const int Border = 8;                    // 8 x SM_CYBORDER: Ctl3D, not flat
    struct Case {
        const char* Name;
        int ImageHeight;
        bool UseImageHeight;
        int Expected;
    };
    // The border is added to the image height, while FontBoxHeight already contains it. Images 10
    // pixels taller than the whole font box therefore give FontBoxHeight + 18; images of 4 change
    // nothing, as the font's height wins.
    const Case Cases[] = {
        {"taller images", FontBoxHeight + 10, true, FontBoxHeight + 10 + Border},
        {"taller images, not used", FontBoxHeight + 10, false, FontBoxHeight},
        {"lower images", 4, true, FontBoxHeight},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Images->SetHeight(C.ImageHeight);
        Box->SetImages(Images);
        Box->EditImage()->SetUseImageHeight(C.UseImageHeight);
        Box->HandleNeeded();
        EXPECT_EQ(Box->Height(), C.Expected);
        // Taking the images away must shrink the box again, which also gives the next case the
        // same starting height.
        Box->SetImages(nullptr);
        Box->HandleNeeded();
        EXPECT_EQ(Box->Height(), FontBoxHeight);
    }
}

// Gives a focused, unbound box an active MRU list of three entries. Two share the prefix "al" in
// different case and one does not match it, so a filter's result shows both the prefix and the
// case rule. The focus comes last because the typed keys go to the focused window.
class MRUListTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Box = PutBox(10);
        Box->MRUList()->SetActive(true);
        for (const char16_t* Item : {u"Alpha", u"alphabet", u"Beta"}) {
            Box->MRUList()->Items()->Add(Item);
        }
        Focus(Box);
    }
    // Returns the rows shown, in list order. A closed list gives an empty result, so tests that
    // must tell closed from empty ask DroppedDown as well.
    std::vector<String> Listed() {
        std::vector<String> Result;
        if (Box->MRUList()->DroppedDown()) {
            for (int I = 0; I < Box->MRUListBox()->Count(); ++I) {
                Result.push_back(Box->MRUListBox()->Items()->Strings(I));
            }
        }
        return Result;
    }
    TDBEditKx* Box = nullptr;
};

TEST_F(MRUListTest, TypingFiltersByThePrefixWithAndWithoutCase) {
    Type(u"al");
    EXPECT_EQ(Listed(), (std::vector<String>{u"Alpha", u"alphabet"}));
    EXPECT_TRUE(Box->MRUListBox()->Visible());
    EXPECT_EQ(GetFocus(), Box->Handle()); // shown without taking the focus
    Stroke(VK_ESCAPE);
    // Typing adds to the text already there, so the box is emptied before the prefix is typed
    // again.
    Box->SetText(u"");
    Box->MRUList()->SetCaseSensitive(true);
    Type(u"al");
    EXPECT_EQ(Listed(), std::vector<String>{u"alphabet"});
}

// The text goes "al", "alz", "al", "a", then empty. Deleting the last character closes the list;
// only a further Backspace, with nothing left to delete, opens it with all entries.
TEST_F(MRUListTest, NoMatchOrNoTextClosesAndBackspaceOnAnEmptyBoxListsEverything) {
    Type(u"al");
    ASSERT_TRUE(Box->MRUList()->DroppedDown());
    Type(u"z");
    EXPECT_FALSE(Box->MRUList()->DroppedDown());
    Stroke(VK_BACK);
    EXPECT_EQ(Listed().size(), 2u); // "al" again
    Stroke(VK_BACK);
    Stroke(VK_BACK);
    EXPECT_EQ(Box->Text(), u"");
    EXPECT_FALSE(Box->MRUList()->DroppedDown());
    Stroke(VK_BACK);
    EXPECT_EQ(Listed(), (std::vector<String>{u"Alpha", u"alphabet", u"Beta"}));
}

// The first Down chooses row 0 and the second row 1, so Enter takes "alphabet" and selects its 8
// characters. After Esc the chosen "Beta" is dropped and "Be" stays.
TEST_F(MRUListTest, EnterAcceptsAndSelectsAllEscKeepsTheTypedText) {
    Type(u"al");
    Stroke(VK_DOWN);
    Stroke(VK_DOWN);
    EXPECT_EQ(Box->MRUListBox()->ItemIndex(), 1);
    Stroke(VK_RETURN);
    EXPECT_FALSE(Box->MRUList()->DroppedDown());
    EXPECT_EQ(Box->Text(), u"alphabet");
    EXPECT_EQ(Box->SelLength(), 8);
    Box->SetText(u"");
    Type(u"Be");
    Stroke(VK_DOWN);
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(Box->MRUList()->DroppedDown());
    EXPECT_EQ(Box->Text(), u"Be");
}

// Characters whose codes equal navigation keys went to the list instead of the box.
TEST_F(MRUListTest, PunctuationTypedWhileTheListIsOpenReachesTheBox) {
    // The four characters have the codes 33, 34, 38 and 40, which as virtual keys are Page Up,
    // Page Down, Up and Down. The entry matches at every step, so the list stays open for each of
    // them.
    Box->MRUList()->Items()->Add(u"a!\"&(");
    Type(u"a");
    ASSERT_TRUE(Box->MRUList()->DroppedDown());
    Type(u"!\"&(");
    EXPECT_EQ(Box->Text(), u"a!\"&(");
    EXPECT_EQ(Listed(), std::vector<String>{u"a!\"&("});
    // No row is chosen, so none of the characters acted as a navigation key.
    EXPECT_EQ(Box->MRUListBox()->ItemIndex(), -1);
}

TEST_F(MRUListTest, AListResizedByTheUserKeepsItsRowsAndWidth) {
    Type(u"al");
    TMRUListboxKx* List = Box->MRUListBox();
    ASSERT_EQ(List->RowCount(), 2);
    // Two rows plus three item heights make the 5 rows that are stored, together with the width of
    // 250, when Esc closes the list.
    List->SetBounds(List->Left(), List->Top(), 250, List->Height() + 3 * List->ItemHeight());
    EXPECT_TRUE(List->SizeGripResized());
    Stroke(VK_ESCAPE);
    EXPECT_EQ(Box->MRUList()->Rows(), 5);
    EXPECT_EQ(Box->MRUList()->Width(), 250);
    Box->SetText(u"");
    Stroke(VK_BACK);
    EXPECT_EQ(List->Width(), 250);
    EXPECT_EQ(List->RowCount(), 3); // all three entries, fewer than the rows kept
}

// The list's current row is its first while nothing is chosen: its own Down skipped that entry.
TEST_F(MRUListTest, TheFirstArrowChoosesAnEndAndLaterOnesMoveByOne) {
    const struct {
        Word First;
        // Down from nothing chooses the first row and then moves to 1. Up from nothing chooses the
        // last row, 2, where a further Down stays instead of wrapping round.
        int Chosen, AfterDown;
    } Cases[] = {{VK_DOWN, 0, 1}, {VK_UP, 2, 2}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.First);
        Box->SetText(u"");
        Stroke(VK_BACK); // every entry
        ASSERT_EQ(Listed().size(), 3u);
        Stroke(Case.First);
        EXPECT_EQ(Box->MRUListBox()->ItemIndex(), Case.Chosen);
        Stroke(VK_DOWN);
        EXPECT_EQ(Box->MRUListBox()->ItemIndex(), Case.AfterDown);
        Stroke(VK_UP);
        EXPECT_EQ(Box->MRUListBox()->ItemIndex(), Case.AfterDown - 1);
        // Closing the list drops the choice, so the next pass starts with nothing chosen again.
        Stroke(VK_ESCAPE);
    }
}

TEST_F(MRUListTest, AClickOnAnEntryPutsItIntoTheBoxAndKeepsTheFocusThere) {
    Type(u"al");
    TMRUListboxKx* List = Box->MRUListBox();
    ASSERT_TRUE(List->Visible());
    // One item height plus 2 pixels down lies in the second row, "alphabet".
    HeadlessBackend().ClickWindow(List->Handle(), TPoint{10, List->ItemHeight() + 2});
    Application()->ProcessMessages();
    EXPECT_FALSE(Box->MRUList()->DroppedDown());
    EXPECT_FALSE(List->Visible());
    EXPECT_EQ(Box->Text(), u"alphabet");
    EXPECT_EQ(GetFocus(), Box->Handle());
}

TEST_F(MRUListTest, TheWheelOverTheFocusedBoxScrollsTheOpenList) {
    for (int I = 0; I < 20; ++I) {
        Box->MRUList()->Items()->Add(u"bay " + IntToStr(I));
    }
    Type(u"ba");
    ASSERT_TRUE(Box->MRUList()->DroppedDown());
    TMRUListboxKx* List = Box->MRUListBox();
    // Twenty entries match "ba" but only 7 rows are shown, which leaves something to scroll;
    // "Beta" does not match.
    ASSERT_EQ(List->RowCount(), 7);
    HeadlessBackend().Wheel(Box->ClientToScreen(TPoint{5, 5}), -WHEEL_DELTA);
    Application()->ProcessMessages();
    EXPECT_EQ(List->GetTopRolRow(), 1);
    // Sent directly this time so that the result can be read; the opposite delta takes the top row
    // from 1 back to 0.
    EXPECT_EQ(Box->Perform(CM_MOUSEWHEEL, MakeWParam(0, WHEEL_DELTA), 0), 1) << "the list's answer";
    EXPECT_EQ(List->GetTopRolRow(), 0);
    EXPECT_TRUE(Box->MRUList()->DroppedDown());
    EXPECT_EQ(Box->Text(), u"ba");
}

TEST_F(MRUListTest, LosingTheFocusClosesTheListAndUpdateDataAddsTheText) {
    TDBEditKx* Other = PutBox(60);
    Type(u"al");
    ASSERT_TRUE(Box->MRUList()->DroppedDown());
    Focus(Other);
    EXPECT_FALSE(Box->MRUList()->DroppedDown());
    EXPECT_FALSE(Box->MRUListBox()->Visible());
    // Called by hand here: this is the step that appends the text as the last entry.
    Box->UpdateData();
    EXPECT_EQ(Box->MRUList()->Items()->Strings(Box->MRUList()->Items()->Count() - 1), u"al");
}

} // namespace
} // namespace kx::test
