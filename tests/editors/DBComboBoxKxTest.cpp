// Tests of the combo box: the typed search limited to list values (case-sensitive pass first), the
// selected remainder and Backspace, key-based values, stepping with the arrows, the default of
// LimitTextToListValues, Delete, free-text completion, and its drop-down list opened, searched
// and closed the ways a user does.
#include "EditorsTestSupport.h"

#include "editors/DBComboBoxKx.h"

#include "gridbase/CustomListboxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <vector>

namespace kx::test {
namespace {

class DBComboBoxKxTest : public EditorsFixture {
protected:
    TDBComboBoxKx* PutCombo(std::initializer_list<const char16_t*> Items, const String& FieldName = String()) {
        auto* Combo = New<TDBComboBoxKx>(Form);
        Combo->SetName(String(u"Combo") + IntToStr(++BoxCount));
        Combo->SetParent(Form);
        Combo->SetBounds(10, 10 + 30 * (BoxCount - 1), 150, 21);
        for (const char16_t* Item : Items) {
            Combo->Items()->Add(Item);
        }
        if (!FieldName.empty()) {
            Combo->SetDataSource(Source);
            Combo->SetDataField(FieldName);
        }
        return Combo;
    }
    static void SetKeys(TDBComboBoxKx* Combo, std::initializer_list<const char16_t*> Keys) {
        for (const char16_t* Key : Keys) {
            Combo->KeyItems()->Add(Key);
        }
    }
    static int SelStart(TDBComboBoxKx* Combo) { return Combo->SelStart(); }
    static int SelLength(TDBComboBoxKx* Combo) { return Combo->SelLength(); }
};

TEST_F(DBComboBoxKxTest, LimitedTypingSearchesCaseSensitivelyFirst) {
    const struct {
        const char16_t* Typed;
        bool CaseInsensitive;
        const char16_t* Text;
        int Index;
    } Cases[] = {
        {u"a", true, u"apricot", 1},  // found before the case-insensitive pass could find Apple
        {u"A", true, u"Apple", 0},    //
        {u"b", true, u"Banana", 2},   // only the case-insensitive pass finds it
        {u"b", false, u"", -1},       // without that pass nothing is found and the text stays
        {u"x", true, u"", -1},        //
        {u"ap", true, u"apricot", 1}, //
        {u"Ap", false, u"Apple", 0},  //
        {u"bA", true, u"Banana", 2},  // the second character searches "ba" with the first kept
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Typed));
        TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
        Combo->SetLimitTextToListValues(true);
        Combo->SetCaseInsensitiveTextSearch(Case.CaseInsensitive);
        Focus(Combo);
        Type(Case.Typed);
        EXPECT_EQ(Combo->Text(), Case.Text);
        EXPECT_EQ(Combo->ItemIndex(), Case.Index);
        Combo->Free();
    }
}

// Fault: a box limited to its list dropped a typed character or a paste that no item starts with
// and said nothing, so a user typing on past a match or pasting an unknown text saw the keys go
// nowhere. Each such key or paste now beeps once and leaves the text and the item as they were.
TEST_F(DBComboBoxKxTest, ALimitedBoxBeepsOnceForEachKeyOrPasteNoItemTakes) {
    const struct {
        const char* What;
        const char16_t* Typed;
        const char16_t* Pasted;
        std::vector<int> Beeps; // after each typed character, then after the paste
        const char16_t* Text;
        int Index;
    } Cases[] = {
        {"a known prefix", u"Ap", nullptr, {0, 0}, u"Apple", 0},
        {"a key past the match", u"Apx", nullptr, {0, 0, 1}, u"Apple", 0},
        {"keys no item starts with", u"xy", nullptr, {1, 2}, u"", -1},
        {"a paste no item starts with", u"B", u"zz", {0, 1}, u"Banana", 2},
        {"a paste of a known prefix", nullptr, u"apr", {0}, u"apricot", 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
        Combo->SetLimitTextToListValues(true);
        Focus(Combo);
        const int Before = HeadlessBackend().BeepCount();
        std::vector<int> Beeps;
        for (const Char C : String(Case.Typed != nullptr ? Case.Typed : u"")) {
            Type(String(1, C));
            Beeps.push_back(HeadlessBackend().BeepCount() - Before);
        }
        if (Case.Pasted != nullptr) {
            Clipboard()->SetAsText(Case.Pasted);
            SendMessage(Combo->Handle(), WM_PASTE, 0, 0);
            Application()->ProcessMessages();
            Beeps.push_back(HeadlessBackend().BeepCount() - Before);
        }
        EXPECT_EQ(Beeps, Case.Beeps);
        EXPECT_EQ(Utf16ToUtf8(Combo->Text()), Utf16ToUtf8(Case.Text));
        EXPECT_EQ(Combo->ItemIndex(), Case.Index);
        Combo->Free();
    }
}

TEST_F(DBComboBoxKxTest, TheRemainderIsSelectedAndBackspaceGivesBackOneLetter) {
    TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
    Combo->SetLimitTextToListValues(true);
    Focus(Combo);
    Type(u"Ap");
    EXPECT_EQ(Combo->Text(), u"Apple");
    EXPECT_EQ(SelStart(Combo), 2);
    EXPECT_EQ(SelLength(Combo), 3);
    Stroke(VK_BACK);
    EXPECT_EQ(Combo->Text(), u"Apple");
    EXPECT_EQ(SelStart(Combo), 1);
    EXPECT_EQ(SelLength(Combo), 4);
    EXPECT_EQ(Combo->ItemIndex(), 0);
}

TEST_F(DBComboBoxKxTest, AnItemWithoutAKeyGivesNullAndAnEmptyText) {
    TDBComboBoxKx* Combo = PutCombo({u"One", u"Two", u"Three"});
    SetKeys(Combo, {u"1", u"2"});
    EXPECT_TRUE(Combo->KeyBased());
    EXPECT_EQ(Combo->ItemsCount(), 2);
    Combo->SetItemIndex(1);
    EXPECT_EQ(Combo->Text(), u"Two");
    EXPECT_EQ(Combo->Value().AsString(), u"2");
    Combo->SetItemIndex(2);
    EXPECT_EQ(Combo->Text(), u"");
    EXPECT_TRUE(VarIsNull(Combo->Value()));
    EXPECT_EQ(Combo->ItemIndex(), -1);
    // The list still shows all three.
    Focus(Combo);
    Combo->DropDown();
    EXPECT_EQ(Combo->PopupListbox()->Count(), 3);
    Combo->CloseUp(false);
}

TEST_F(DBComboBoxKxTest, AKeyBasedBoxShowsTheTextOfTheFieldsKeyAndWritesTheKey) {
    TDBComboBoxKx* Combo = PutCombo({u"One", u"Two"}, u"ID");
    SetKeys(Combo, {u"1", u"2"});
    EXPECT_EQ(Combo->Text(), u"One");
    Table->Next();
    EXPECT_EQ(Combo->Text(), u"Two");
    Combo->SetItemIndex(0);
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 1);
    EXPECT_EQ(Table->State(), dsEdit);
}

TEST_F(DBComboBoxKxTest, UpAndDownStopAtTheEnds) {
    TDBComboBoxKx* Combo = PutCombo({u"A", u"B", u"C"});
    Focus(Combo);
    Stroke(VK_DOWN); // no item: the first
    EXPECT_EQ(Combo->ItemIndex(), 0);
    Stroke(VK_UP); // the first stays
    EXPECT_EQ(Combo->ItemIndex(), 0);
    Stroke(VK_DOWN);
    Stroke(VK_DOWN);
    Stroke(VK_DOWN); // the last stays
    EXPECT_EQ(Combo->Text(), u"C");
    Combo->SetText(u"not an item");
    EXPECT_EQ(Combo->ItemIndex(), -1);
    Stroke(VK_UP); // no item: the last
    EXPECT_EQ(Combo->Text(), u"C");
}

TEST_F(DBComboBoxKxTest, LimitToListValuesDefaultsToKeyItemsWithoutANotInListHandler) {
    TDBComboBoxKx* Combo = PutCombo({u"One", u"Two"});
    EXPECT_FALSE(Combo->LimitTextToListValues());
    SetKeys(Combo, {u"1", u"2"});
    EXPECT_TRUE(Combo->LimitTextToListValues());
    Combo->OnNotInList = [](TObject*, const String&, bool&) {};
    EXPECT_FALSE(Combo->LimitTextToListValues()); // assigning the handler later changes the default
    Combo->SetLimitTextToListValues(true);
    EXPECT_TRUE(Combo->LimitTextToListValuesStored());
    EXPECT_TRUE(Combo->LimitTextToListValues());
    Combo->SetLimitTextToListValuesStored(false);
    EXPECT_FALSE(Combo->LimitTextToListValues());
}

TEST_F(DBComboBoxKxTest, DeleteClearsAnOptionalFieldOnly) {
    TDBComboBoxKx* Required = PutCombo({u"One", u"Two"}, u"ID");
    SetKeys(Required, {u"1", u"2"});
    Focus(Required);
    Stroke(VK_DELETE);
    EXPECT_EQ(Required->Text(), u"One");
    EXPECT_EQ(Required->Value().AsString(), u"1");

    TDBComboBoxKx* Optional = PutCombo({u"First", u"Second"}, u"Name");
    SetKeys(Optional, {u"one", u"two"});
    ASSERT_EQ(Optional->Text(), u"First");
    Focus(Optional);
    Stroke(VK_DELETE);
    EXPECT_EQ(Optional->Text(), u"");
    EXPECT_TRUE(VarIsNull(Optional->Value()));
}

// A key that is not in the list shows an empty text already, so Delete changed no text, the
// window reported no change and the field kept its key although the box showed Null. The key goes
// as the platform writes an empty text: a number field becomes Null, a string field empty.
TEST_F(DBComboBoxKxTest, DeleteWritesNullWhetherOrNotTheKeyIsInTheList) {
    TDBEditKx* Other = PutBox(150);
    const struct {
        const char16_t* Field;
        const char16_t* Key;
        const char16_t* Shown;
    } Cases[] = {
        {u"Amount", u"7", u""},
        {u"Name", u"7", u""},
        {u"Name", u"2", u"Second"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Key));
        Table->Edit();
        Table->FieldByName(C.Field)->SetAsString(C.Key);
        Table->Post();
        TDBComboBoxKx* Combo = PutCombo({u"First", u"Second"}, C.Field);
        SetKeys(Combo, {u"1", u"2"});
        ASSERT_EQ(Combo->Text(), C.Shown);
        Focus(Combo);
        Stroke(VK_DELETE);
        EXPECT_TRUE(VarIsNull(Combo->Value()));
        Focus(Other);
        TField* F = Table->FieldByName(C.Field);
        EXPECT_TRUE(String(C.Field) == u"Amount" ? F->IsNull() : F->AsString().empty()) << Utf16ToUtf8(F->AsString());
        Table->Cancel();
        Combo->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// A chosen item longer than the string field was written cut to the field's size without a word.
// Choosing it is refused with the field's size error and the box keeps its item, whichever way it
// is chosen; what fits is written whole.
TEST_F(DBComboBoxKxTest, AnItemLongerThanTheStringFieldIsRefused) {
    const String TooLarge = u"Field 'Name' is too large for its size 10";
    const struct {
        const char* What;
        bool KeyBased;
        std::function<void(TDBComboBoxKx*)> Choose;
    } Cases[] = {
        {"Down", false, [&](TDBComboBoxKx*) { Stroke(VK_DOWN); }},
        {"the list and Enter", false,
         [&](TDBComboBoxKx* Combo) {
             Combo->DropDown();
             Stroke(VK_DOWN);
             Stroke(VK_RETURN);
         }},
        {"ItemIndex from code", false, [&](TDBComboBoxKx* Combo) { Combo->SetItemIndex(1); }},
        {"a key longer than the field", true, [&](TDBComboBoxKx*) { Stroke(VK_DOWN); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Errors.clear();
        TDBComboBoxKx* Combo = PutCombo({u"fits", u"far longer than ten"}, u"Name");
        if (C.KeyBased) {
            Combo->Items()->SetStrings(1, u"long key");
            SetKeys(Combo, {u"fits", u"a key longer than ten"});
        }
        Focus(Combo);
        Combo->SetItemIndex(0);
        try {
            C.Choose(Combo);
        } catch (const Exception& E) {
            Errors.push_back(E.Message());
        }
        Application()->ProcessMessages();
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0].rfind(TooLarge, 0), 0u) << Utf16ToUtf8(Errors[0]); // the error box adds a stop
        EXPECT_EQ(Combo->ItemIndex(), 0);
        EXPECT_EQ(Combo->Text(), u"fits");
        EXPECT_FALSE(Combo->ListVisible());
        EXPECT_FALSE(Combo->DroppedDown());
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"fits");
        Table->Cancel();
        Combo->Free();
    }
}

// A chosen item, or the key it writes, holding a character the 8-bit field's code page lacks was
// shown whole while the field stored "?" in its place. Choosing it is refused with a beep, the box
// keeping its item and the field its value, whichever way it is chosen.
TEST_F(DBComboBoxKxTest, AnItemTheCodePageLacksIsRefusedWithABeep) {
    const struct {
        const char* What;
        std::function<void(TDBComboBoxKx*)> Choose;
    } Ways[] = {
        {"Down", [&](TDBComboBoxKx*) { Stroke(VK_DOWN); }},
        {"the list and Enter",
         [&](TDBComboBoxKx* Combo) {
             Combo->DropDown();
             Stroke(VK_DOWN);
             Stroke(VK_RETURN);
         }},
        {"ItemIndex from code", [&](TDBComboBoxKx* Combo) { Combo->SetItemIndex(1); }},
    };
    const struct {
        const char16_t* Item;
        const char16_t* Key; // nullptr: no keys
        bool Stored;
    } Items[] = {
        {u"a\u4E2Db", nullptr, false},  {u"\u00E9t\u00E9", nullptr, false}, {u"\u0401\u0436\u2116", nullptr, true},
        {u"shown", u"a\u4E2Db", false}, {u"shown", u"\u0401\u0436", true},
    };
    for (const auto& Way : Ways) {
        for (const auto& Item : Items) {
            SCOPED_TRACE(Utf16ToUtf8(String(Item.Item) + u" " + (Item.Key ? Item.Key : u"")) + " " + Way.What);
            TDBComboBoxKx* Combo = PutCombo({u"one", Item.Item}, u"Name");
            if (Item.Key != nullptr) {
                SetKeys(Combo, {u"one", Item.Key});
            }
            Focus(Combo);
            Combo->SetItemIndex(0);
            const int Beeps = HeadlessBackend().BeepCount();
            try {
                Way.Choose(Combo);
            } catch (const EAbort&) {
            }
            Application()->ProcessMessages();
            Focus(PutBox(120));
            EXPECT_TRUE(Errors.empty());
            const String Written = Item.Key ? Item.Key : Item.Item;
            EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Item.Stored ? 0 : 1);
            EXPECT_EQ(Combo->ItemIndex(), Item.Stored ? 1 : 0);
            EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(u"Name")->AsString()),
                      Utf16ToUtf8(Item.Stored ? Written : String(u"one")));
            Table->Cancel();
            Combo->Free();
        }
    }
}

TEST_F(DBComboBoxKxTest, FreeTextCompletesAtTheEndButNeverOnAFullStop) {
    TDBComboBoxKx* Combo = PutCombo({u"Apple", u"1.5"});
    Focus(Combo);
    Type(u"Ap");
    EXPECT_EQ(Combo->Text(), u"Apple");
    EXPECT_EQ(SelStart(Combo), 2);
    EXPECT_EQ(SelLength(Combo), 3);
    Combo->SetText(String());
    Type(u"1");
    EXPECT_EQ(Combo->Text(), u"1.5");
    Type(u".");
    EXPECT_EQ(Combo->Text(), u"1.");
    EXPECT_EQ(Combo->ItemIndex(), -1);
    Type(u"7");
    EXPECT_EQ(Combo->Text(), u"1.7");
}

TEST_F(DBComboBoxKxTest, TheListOpensByAltDownAndByItsButtonAndClosesByEnterEscAndOutside) {
    TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
    TDBEditKx* Other = PutBox(100);
    Focus(Combo);

    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true);
    Application()->ProcessMessages();
    ASSERT_TRUE(Combo->ListVisible());
    EXPECT_TRUE(Combo->DroppedDown());
    Stroke(VK_DOWN);
    const int Chosen = Combo->PopupListbox()->ItemIndex();
    ASSERT_GE(Chosen, 0);
    const String ChosenText = Combo->Items()->Get(Chosen);
    EXPECT_EQ(Combo->Text(), u""); // the list moves, the box waits for Enter
    Stroke(VK_RETURN);
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), ChosenText);
    EXPECT_TRUE(Combo->BoxFocused());

    TEditButtonControlKx* Button = Combo->GetEditButtonControlByEditButton(Combo->EditButton());
    ASSERT_NE(Button, nullptr);
    HeadlessBackend().Click(Button->ClientToScreen({Button->Width() / 2, Button->Height() / 2}));
    Application()->ProcessMessages();
    ASSERT_TRUE(Combo->ListVisible());
    Stroke(VK_DOWN);
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), ChosenText);

    Combo->DropDown();
    ASSERT_TRUE(Combo->ListVisible());
    HeadlessBackend().ClickWindow(Other->Handle(), {5, 5});
    Application()->ProcessMessages();
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->Text(), ChosenText);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBComboBoxKxTest, ATypedSearchWithTheListOpenMovesTheList) {
    TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
    Combo->SetLimitTextToListValues(true);
    Focus(Combo);
    Combo->DropDown();
    Type(u"b");
    EXPECT_EQ(Combo->PopupListbox()->ItemIndex(), 2);
    Stroke(VK_RETURN);
    EXPECT_EQ(Combo->Text(), u"Banana");
}

TEST_F(DBComboBoxKxTest, AGripResizedListKeepsItsSize) {
    TDBComboBoxKx* Combo = PutCombo({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"});
    Combo->DropDownBox()->SetSizable(true);
    Combo->DropDownBox()->SetRows(3);
    Focus(Combo);
    Combo->DropDown();
    TPopupListboxKx* List = Combo->PopupListbox();
    EXPECT_EQ(List->RowCount(), 3);
    // What the grip's drag does: a new size and the flag.
    List->SetBounds(List->Left(), List->Top(), 220, List->Height() + 2 * List->ItemHeight());
    List->SetSizeGripResized(true);
    Combo->CloseUp(false);
    EXPECT_EQ(Combo->DropDownBox()->Rows(), 5);
    EXPECT_EQ(Combo->DropDownBox()->Width(), 220);
    Combo->DropDown();
    EXPECT_EQ(List->RowCount(), 5);
    EXPECT_EQ(List->Width(), 220);
    Combo->CloseUp(false);
}

TEST_F(DBComboBoxKxTest, ALimitedBoxOpensItsListOnAPressAndTheWheelSteps) {
    TDBComboBoxKx* Combo = PutCombo({u"A", u"B", u"C"});
    Combo->SetLimitTextToListValues(true);
    HeadlessBackend().ClickWindow(Combo->Handle(), {5, 5});
    Application()->ProcessMessages();
    EXPECT_TRUE(Combo->ListVisible()); // the click that followed the press left it open
    EXPECT_TRUE(Combo->BoxFocused());
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(Combo->ListVisible());
    HeadlessBackend().Wheel(Combo->ClientToScreen({5, 5}), -120);
    Application()->ProcessMessages();
    EXPECT_EQ(Combo->Text(), u"A");
    HeadlessBackend().Wheel(Combo->ClientToScreen({5, 5}), -120);
    Application()->ProcessMessages();
    EXPECT_EQ(Combo->Text(), u"B");
    HeadlessBackend().Wheel(Combo->ClientToScreen({5, 5}), 120);
    Application()->ProcessMessages();
    EXPECT_EQ(Combo->Text(), u"A");
}

TEST_F(DBComboBoxKxTest, AClickOnARowOfTheListChoosesIt) {
    TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
    Focus(Combo);
    Combo->DropDown();
    TPopupListboxKx* List = Combo->PopupListbox();
    const int Y = 2 * List->ItemHeight() + List->ItemHeight() / 2;
    HeadlessBackend().ClickWindow(List->Handle(), {10, Y});
    Application()->ProcessMessages();
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), u"Banana");
    EXPECT_EQ(Combo->ItemIndex(), 2);
    EXPECT_TRUE(Combo->BoxFocused());
}

TEST_F(DBComboBoxKxTest, ImagesRaiseTheListsRowsAndItemsAskForTheirImage) {
    TDBComboBoxKx* Combo = PutCombo({u"A", u"B"});
    auto* Images = New<TImageList>(Form);
    Images->SetWidth(24);
    Images->SetHeight(24);
    Combo->SetImages(Images);
    Combo->OnGetItemImageIndex = [](TObject*, int Item, int& Image) { Image = 10 + Item; };
    Focus(Combo);
    Combo->DropDown();
    TPopupListboxKx* List = Combo->PopupListbox();
    EXPECT_EQ(List->ItemHeight(), 25);
    int Image = -1;
    List->OnGetImageIndex(List, 1, Image);
    EXPECT_EQ(Image, 11);
    Combo->CloseUp(false);
}

// Alt held down makes the keys WM_SYSKEYDOWN; the open list takes them as it takes the plain keys,
// except Alt+Down, the main button's short cut, which closes the list through the box.
TEST_F(DBComboBoxKxTest, TheOpenListTakesItsKeysWithAltButNotTheButtonsShortCut) {
    TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
    Focus(Combo);
    Combo->SetItemIndex(2);
    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true); // Alt+Down opens
    Application()->ProcessMessages();
    ASSERT_TRUE(Combo->ListVisible());
    ASSERT_EQ(Combo->PopupListbox()->ItemIndex(), 2);
    HeadlessBackend().KeyStroke(VK_UP, false, false, true); // Alt+Up moves the list
    Application()->ProcessMessages();
    EXPECT_TRUE(Combo->ListVisible());
    EXPECT_EQ(Combo->PopupListbox()->ItemIndex(), 1);
    EXPECT_EQ(Combo->Text(), u"Banana");                      // the box waits for the list to close
    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true); // Alt+Down closes, accepting
    Application()->ProcessMessages();
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), u"apricot");
    EXPECT_TRUE(Errors.empty());
}

// A press on the drop-down button, dragged into the list that it opened and released on a row,
// picks that row, as does a press on the text of a box limited to its list.
TEST_F(DBComboBoxKxTest, APressDraggedIntoTheOpenListPicksTheRowItIsReleasedOn) {
    TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
    Focus(Combo);
    TEditButtonControlKx* Button = Combo->GetEditButtonControlByEditButton(Combo->EditButton());
    ASSERT_NE(Button, nullptr);
    const struct {
        TControl* Pressed;
        bool Limited;
        int Row;
        const char16_t* Text;
    } Cases[] = {{Button, false, 2, u"Banana"}, {Combo, true, 0, u"Apple"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Limited ? "the text of a limited box" : "the drop-down button");
        Clock.Advance(1000); // no double click
        Combo->SetLimitTextToListValues(Case.Limited);
        HeadlessBackend().MouseDown(Case.Pressed->ClientToScreen({5, 5}));
        Application()->ProcessMessages();
        ASSERT_TRUE(Combo->ListVisible());
        ASSERT_EQ(GetCaptureControl(), Case.Pressed);
        TPopupListboxKx* List = Combo->PopupListbox();
        const TPoint Row = List->ClientToScreen({10, Case.Row * List->ItemHeight() + List->ItemHeight() / 2});
        HeadlessBackend().MouseMove(Row);
        Application()->ProcessMessages();
        EXPECT_NE(GetCaptureControl(), Case.Pressed) << "the press went to the list";
        HeadlessBackend().MouseUp(Row);
        Application()->ProcessMessages();
        EXPECT_FALSE(Combo->ListVisible());
        EXPECT_EQ(Combo->Text(), Case.Text);
        EXPECT_FALSE(Button->AlwaysDown());
        EXPECT_TRUE(Combo->BoxFocused());
    }
    EXPECT_TRUE(Errors.empty());
}

// Limited to its list the box is no text field: no mouse button reaches the edit window, and the
// right button's release still asks for the context menu at the point it was released.
TEST_F(DBComboBoxKxTest, ALimitedBoxGivesTheRightButtonItsContextMenuAndNoButtonTouchesTheText) {
    TDBComboBoxKx* Combo = PutCombo({u"Apple", u"apricot", u"Banana"});
    Combo->SetLimitTextToListValues(true);
    Focus(Combo);
    Combo->SetItemIndex(0);
    Combo->SetSelStart(1);
    Combo->SetSelLength(0);
    std::vector<TPoint> Asked;
    Combo->OnContextPopup = [&](TObject*, const TPoint& Pos, bool& Handled) {
        Asked.push_back(Pos);
        Handled = true;
    };
    HeadlessBackend().ClickWindow(Combo->Handle(), {40, 6}, mbRight);
    Application()->ProcessMessages();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], (TPoint{40, 6}));
    HeadlessBackend().ClickWindow(Combo->Handle(), {40, 6}, mbMiddle);
    Application()->ProcessMessages();
    EXPECT_EQ(Asked.size(), 1u);
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->SelStart(), 1) << "the caret stays where it was";
    EXPECT_EQ(Combo->SelLength(), 0);

    // A left press opens the list and leaves the caret alone too.
    HeadlessBackend().ClickWindow(Combo->Handle(), {40, 6});
    Application()->ProcessMessages();
    EXPECT_TRUE(Combo->ListVisible());
    EXPECT_EQ(Combo->SelStart(), 1);
    EXPECT_EQ(Combo->SelLength(), 0);
    // A click on the text while it is open closes it unaccepted.
    Clock.Advance(1000);
    Combo->PopupListbox()->SetItemIndex(2);
    HeadlessBackend().ClickWindow(Combo->Handle(), {40, 6});
    Application()->ProcessMessages();
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), u"Apple");
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx::test
