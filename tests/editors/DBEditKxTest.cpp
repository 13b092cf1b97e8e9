// Tests of the edit box's data path: what the configuration editor counts on (Text from code, Clear,
// ReadOnly), typing, writing and validation on a bound box, focus and exit, Esc, pasting, the
// field's maximum length, the unit's text conversion and the dialog codes.
#include "CodePageCasesSupport.h"
#include "EditorsTestSupport.h"

#include "gridbase/EditButtonsKx.h"

#include "platform/db/FieldTypes.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx::test {
namespace {

class DBEditKxTest : public EditorsFixture {
protected:
    // A table whose wide Title holds Size units, with one row, and a source on it.
    void OpenWide(const String& Title = String(), int Size = 10) {
        Wide.reset(MakeWideEditorsTable(Size));
        Wide->Open();
        Wide->Append();
        if (!Title.empty()) {
            Wide->FieldByName(u"Title")->SetAsString(Title);
        }
        Wide->Post();
        WideSource.reset(New<TDataSource>(nullptr));
        WideSource->SetDataSet(Wide.get());
    }

    TOwnedPtr<TMemTableKx> Wide;
    TOwnedPtr<TDataSource> WideSource;
};

TEST_F(DBEditKxTest, UnboundTextFromCodeFiresOnChangeOnceAndKeepsTheValueInTheLink) {
    TDBEditKx* Box = PutBox(10);
    TCounter Changes;
    Box->OnChange = Changes.Event();
    Box->SetText(u"abc");
    EXPECT_EQ(Changes.Count, 1);
    EXPECT_EQ(Box->Text(), u"abc");
    EXPECT_EQ(Box->DataLink()->DataIndependentValue.AsString(), u"abc");
    EXPECT_FALSE(Box->Modified());
    EXPECT_EQ(Box->Value().AsString(), u"abc");
    // The platform reports real changes only; the same text again changes nothing.
    Box->SetText(u"abc");
    EXPECT_EQ(Changes.Count, 1);
    Box->Clear();
    EXPECT_EQ(Changes.Count, 2);
    EXPECT_EQ(Box->Text(), u"");
    EXPECT_EQ(Box->DataLink()->DataIndependentValue.AsString(), u"");
}

TEST_F(DBEditKxTest, ReadOnlyBoxTakesTextFromCodeButRefusesTheUser) {
    TDBEditKx* Box = PutBox(10);
    Box->SetReadOnly(true);
    Box->SetText(u"code");
    EXPECT_EQ(Box->Text(), u"code");
    EXPECT_EQ(Box->DataLink()->DataIndependentValue.AsString(), u"code");

    Focus(Box);
    Box->SelectAll();
    Type(u"x");
    Clipboard()->SetAsText(u"pasted");
    Box->SelectAll();
    Box->PasteFromClipboard();
    Box->CutToClipboard();
    Box->Undo();
    EXPECT_EQ(Box->Text(), u"code");
    EXPECT_EQ(Clipboard()->AsText(), u"pasted"); // the cut copied nothing away either
}

TEST_F(DBEditKxTest, ReadOnlyAlsoRefusesUndoingEarlierTyping) {
    TDBEditKx* Box = PutBox(10);
    Focus(Box);
    Type(u"ab");
    ASSERT_TRUE(Box->CanUndo());
    Box->SetReadOnly(true);
    Box->Undo();
    EXPECT_EQ(Box->Text(), u"ab");
    Box->SetReadOnly(false);
    Box->Undo();
    EXPECT_EQ(Box->Text(), u"");
}

TEST_F(DBEditKxTest, UnboundTypingReachesTheLinkOnExit) {
    TDBEditKx* Box = PutBox(10);
    TDBEditKx* Other = PutBox(40);
    Focus(Box);
    Type(u"typed");
    EXPECT_TRUE(VarIsNull(Box->DataLink()->DataIndependentValue));
    Focus(Other);
    EXPECT_EQ(Box->DataLink()->DataIndependentValue.AsString(), u"typed");
    EXPECT_FALSE(Box->DataLink()->Editing()); // the write request ended the link's editing
    Focus(Box);                               // entry selects all
    Type(u"!");
    EXPECT_EQ(Box->Text(), u"!"); // and typing starts it again
    EXPECT_TRUE(Box->DataLink()->Editing());
}

TEST_F(DBEditKxTest, TypingIntoABoundBoxEditsAndNeverPosts) {
    TDBEditKx* Box = PutBox(10, u"Name");
    TDBEditKx* Other = PutBox(40);
    EXPECT_EQ(Box->Text(), u"one");
    Focus(Box);
    Box->SelectAll();
    Type(u"uno");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"one"); // written on exit
    Focus(Other);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"uno");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBEditKxTest, TextTheFieldRejectsRaisesAndTheBoxShowsTheFieldAgain) {
    TDBEditKx* Box = PutBox(10, u"ID");
    EXPECT_NE(MessageOf([&] { Box->SetText(u"1-2"); }), u"(nothing raised)");
    EXPECT_EQ(Box->Text(), u"1");
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 1);
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_FALSE(Box->Modified());
}

TEST_F(DBEditKxTest, ACharacterTheFieldRefusesBeepsAndStartsNoEditing) {
    TDBEditKx* Box = PutBox(10, u"ID");
    Focus(Box);
    const int Beeps = HeadlessBackend().BeepCount();
    Type(u"a");
    EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
    EXPECT_EQ(Box->Text(), u"1");
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBEditKxTest, ClearOnABoundBoxEmptiesItsField) {
    TDBEditKx* Box = PutBox(10, u"Name");
    Box->Clear();
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"");
}

TEST_F(DBEditKxTest, FocusSwapsDisplayTextAndEditText) {
    TDBEditKx* Box = PutBox(10, u"Amount");
    TDBEditKx* Other = PutBox(40);
    auto* Amount = static_cast<TNumericField*>(Table->FieldByName(u"Amount"));
    Amount->SetEditFormat(u"0.##");
    ASSERT_NE(Amount->DisplayText(), Amount->Text()); // "1,234.50" against "1234.5"
    EXPECT_EQ(Box->Text(), Amount->DisplayText());
    Focus(Box);
    EXPECT_EQ(Box->Text(), Amount->Text());
    Focus(Other);
    EXPECT_EQ(Box->Text(), Amount->DisplayText());
}

TEST_F(DBEditKxTest, ExitRunsOnExitBeforeTheWriteAndAFailedWriteKeepsTheFocus) {
    TDBEditKx* Box = PutBox(10, u"ID");
    TDBEditKx* Other = PutBox(40);
    std::vector<String> SeenOnExit;
    Box->OnExit = TNotifyEvent([&](TObject*) { SeenOnExit.push_back(Table->FieldByName(u"ID")->AsString()); });
    Focus(Box);
    Box->SelectAll();
    Type(u"7");
    Focus(Other);
    ASSERT_EQ(SeenOnExit.size(), 1u);
    EXPECT_EQ(SeenOnExit[0], u"1"); // not yet written when OnExit ran
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 7);

    // A number the field refuses beeps, as a refused paste does.
    Focus(Box);
    Box->SelectAll();
    Type(u"1-2");
    const int Beeps = HeadlessBackend().BeepCount();
    Focus(Other);
    EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(GetFocus(), Box->Handle());
    EXPECT_EQ(Box->Text(), u"1-2"); // the user's text is kept to be corrected
    EXPECT_EQ(Box->SelLength(), 3);
    EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 7);
}

TEST_F(DBEditKxTest, EscRevertsTypingInBothModes) {
    TDBEditKx* Unbound = PutBox(10);
    TDBEditKx* Bound = PutBox(40, u"Name");
    Unbound->SetText(u"abc");
    struct Case {
        TDBEditKx* Box;
        const char16_t* Shown;
        const char* What;
    };
    const Case Cases[] = {{Unbound, u"abc", "unbound"}, {Bound, u"one", "bound"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Focus(C.Box);
        C.Box->SelectAll();
        Type(u"xyz");
        EXPECT_EQ(C.Box->Text(), u"xyz");
        Stroke(VK_ESCAPE);
        EXPECT_EQ(C.Box->Text(), C.Shown);
        EXPECT_EQ(C.Box->SelLength(), static_cast<int>(String(C.Shown).size()));
    }
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"one");
}

// Regression: a paste longer than the room MaxLength left was cut (with a beep), so the box held a
// text nobody had pasted. It is refused whole with a beep; one that fits is taken as it is.
TEST_F(DBEditKxTest, PasteIntoAnAutoSizedBoxFlattensLineBreaksAndIsRefusedWhenItDoesNotFit) {
    struct Case {
        int MaxLength;
        int Selected; // from the caret at 1
        const char16_t* Clip;
        const char16_t* Result; // "ab" with the caret at 1 unchanged: refused with a beep
        int Caret;
        const char* What;
    };
    const Case Cases[] = {
        {0, 0, u"12\r\n34\n\n", u"a12 34b", 6, "breaks become spaces, trailing ones vanish"},
        {7, 0, u"12\n\r34", u"a12 34b", 6, "the joined text fits exactly"},
        {6, 0, u"12\n\r34", u"ab", 1, "one unit too long"},
        {6, 1, u"12\n\r34", u"a12 34", 6, "the selection makes room"},
        {3, 0, u"\U0001F600", u"ab", 1, "a character of two units with room for one"},
        {2, 0, u"123", u"ab", 1, "no room at all"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TDBEditKx* Box = PutBox(10 + 30 * BoxCount);
        Box->SetMaxLength(C.MaxLength);
        Box->SetText(u"ab");
        Focus(Box);
        Box->SetSelStart(1);
        Box->SetSelLength(C.Selected);
        Clipboard()->SetAsText(C.Clip);
        const int Beeps = HeadlessBackend().BeepCount();
        Box->PasteFromClipboard();
        const bool Refused = String(C.Result) == u"ab";
        EXPECT_EQ(Box->Text(), C.Result);
        EXPECT_EQ(Box->SelStart(), C.Caret);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        Box->Free();
    }
}

TEST_F(DBEditKxTest, PasteWithoutAutoSizeKeepsLineBreaks) {
    TDBEditKx* Box = PutBox(10);
    Box->SetAutoSize(false);
    Focus(Box);
    Clipboard()->SetAsText(u"1\r\n2");
    Box->PasteFromClipboard();
    EXPECT_EQ(Box->Text(), u"1\r\n2");
}

TEST_F(DBEditKxTest, MaxLengthOfTheStringFieldIsDroppedAndTakenAgain) {
    TDBEditKx* Box = PutBox(10, u"Name");
    EXPECT_EQ(Box->MaxLength(), 10);
    Box->ResetFieldMaxLength();
    EXPECT_EQ(Box->MaxLength(), 0);
    Box->DataLink()->Reset();
    EXPECT_EQ(Box->MaxLength(), 10);
    Box->SetMaxLength(4); // an own limit stays
    Box->ResetFieldMaxLength();
    EXPECT_EQ(Box->MaxLength(), 4);
}

// A DataField changed at run time kept the old field's size as MaxLength, so typing into a longer
// field was refused without a word (the data grid re-points its in-cell boxes this way).
TEST_F(DBEditKxTest, ChangingDataFieldTakesTheNewFieldsMaxLength) {
    TOwnedPtr<TMemTableKx> Texts(New<TMemTableKx>(nullptr));
    Texts->SetOptions({mtoPersistentStructKx});
    const struct {
        const char16_t* Name;
        int Size;
    } Fields[] = {{u"Short", 10}, {u"Long", 30}};
    for (const auto& F : Fields) {
        auto* Field = Texts->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
        Field->SetFieldName(F.Name);
        Field->SetSize(F.Size);
    }
    auto* Note = Texts->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
    Note->SetFieldName(u"Note");
    Note->SetBlobType(ftMemo);
    Texts->Open();
    Texts->Append();
    Texts->Post();
    TOwnedPtr<TDataSource> TextSource(New<TDataSource>(nullptr));
    TextSource->SetDataSet(Texts.get());

    const struct {
        const char16_t* From;
        const char16_t* To;
        int OwnLimit; // 0: the box takes the field's size
        int Expected;
    } Cases[] = {
        {u"Short", u"Long", 0, 30},
        {u"Long", u"Short", 0, 10},
        {u"Short", u"Note", 0, 0},
        {u"Short", u"Long", 4, 4},
    };
    const String Typed(25, u'x');
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.From) + u" to " + C.To));
        TDBEditKx* Box = PutBox(10);
        Box->SetDataSource(TextSource.get());
        Box->SetDataField(C.From);
        if (C.OwnLimit > 0) {
            Box->SetMaxLength(C.OwnLimit);
        }
        Box->SetDataField(C.To);
        EXPECT_EQ(Box->MaxLength(), C.Expected);
        Focus(Box);
        Box->SelectAll();
        Type(Typed);
        EXPECT_EQ(static_cast<int>(Box->Text().size()), C.Expected == 0 ? 25 : std::min(25, C.Expected));
        Texts->Cancel();
        Box->Free();
    }
    TextSource->SetDataSet(nullptr);
}

TEST_F(DBEditKxTest, WriteWithoutADatasetIsRefusedAndChangesNothing) {
    // A box given a field name but no data source is bound with nothing to write to: the write
    // once reached for the missing dataset.
    TDBEditKx* Box = PutBox(10);
    Box->SetDataField(u"Name");
    ASSERT_FALSE(Box->DataIndependent());
    const String Expected = u"Box1: Cannot write the value: the box has no data source with a dataset";
    EXPECT_EQ(MessageOf([&] { Box->SetText(u"abc"); }), Expected);
    EXPECT_EQ(MessageOf([&] { Box->SetValue(Variant(5)); }), Expected);
    EXPECT_EQ(Box->Text(), u"");
    Box->SetDataSource(Source);
    Source->SetDataSet(nullptr);
    EXPECT_EQ(MessageOf([&] { Box->SetText(u"abc"); }), Expected);
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBEditKxTest, OnUpdateDataCanTakeOverTheWrite) {
    TDBEditKx* Box = PutBox(10, u"Name");
    String Seen;
    Box->OnUpdateData = TUpdateDataEventKx([&](TObject*, bool& Handled) {
        Seen = Box->Text();
        Handled = true;
    });
    Box->SetText(u"mine");
    EXPECT_EQ(Seen, u"mine");
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"one");
}

TEST_F(DBEditKxTest, CompleteKeyPressHoldsASurrogatePairWhole) {
    TDBEditKx* Box = PutBox(10);
    const String Smile = u"\U0001F600";
    std::vector<String> Seen;
    bool Refuse = false;
    Box->OnKeyPress = TKeyPressEvent([&](TObject*, Char& Key) {
        Seen.push_back(Box->GetCompleteKeyPress());
        if (Refuse) {
            Key = 0;
        }
    });
    Focus(Box);
    Type(Smile);
    EXPECT_EQ(Box->Text(), Smile);
    ASSERT_FALSE(Seen.empty());
    EXPECT_EQ(Seen[0], Smile);
    // A refused character takes its second half with it: no lone half reaches the text.
    Refuse = true;
    Type(Smile);
    EXPECT_EQ(Box->Text(), Smile);
    EXPECT_EQ(Box->GetCompleteKeyPress(), u"");
}

TEST(DBCtrlsKxTest, VarToStrSafeNeverRaises) {
    struct Case {
        Variant Value;
        const char16_t* Text;
        const char* What;
    };
    const Case Cases[] = {
        {VarArrayOf({Variant(1), Variant(2)}), u"", "an array"},
        {Null(), u"", "Null"},
        {Variant(), u"", "Empty"},
        {Variant(12), u"12", "an integer"},
        {Variant(u"abc"), u"abc", "a text"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(VarToStrSafe(C.Value), C.Text);
    }
}

TEST_F(DBEditKxTest, DialogCodeFollowsWantTabsAndWantReturns) {
    struct Case {
        bool WantTabs;
        bool WantReturns;
        LRESULT Code;
    };
    const Case Cases[] = {
        {false, false, 0x89},
        {true, false, 0x89 | DLGC_WANTTAB},
        {false, true, 0x89 | DLGC_WANTALLKEYS},
        {true, true, 0x89 | DLGC_WANTTAB | DLGC_WANTALLKEYS},
    };
    TDBEditKx* Box = PutBox(10);
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.WantTabs << C.WantReturns);
        Box->SetWantTabs(C.WantTabs);
        Box->SetWantReturns(C.WantReturns);
        EXPECT_EQ(Box->Perform(WM_GETDLGCODE, 0, 0), C.Code);
    }
}

TEST_F(DBEditKxTest, CtrlASelectsAll) {
    TDBEditKx* Box = PutBox(10);
    Box->SetText(u"hello");
    Focus(Box);
    Box->SetSelStart(2);
    Box->SetSelLength(0);
    Stroke('A', false, true);
    EXPECT_EQ(Box->SelStart(), 0);
    EXPECT_EQ(Box->SelLength(), 5);
}

TEST_F(DBEditKxTest, FirstDefaultActionButtonPrefersAVisibleMainButton) {
    TDBEditKx* Box = PutBox(10);
    EXPECT_EQ(Box->GetFirstDefaultActionEditButton(), nullptr);
    TEditButtonKx* Extra = Box->EditButtons()->Add(); // visible from the start
    // A further button without handlers, form or menu takes the default action from the box.
    EXPECT_EQ(Box->GetFirstDefaultActionEditButton(), Extra);
    Extra->SetDefaultAction(false);
    EXPECT_EQ(Box->GetFirstDefaultActionEditButton(), nullptr);
    Extra->SetDefaultAction(true);
    EXPECT_EQ(Box->GetFirstDefaultActionEditButton(), Extra);
    Box->EditButton()->SetDefaultAction(true);
    EXPECT_EQ(Box->GetFirstDefaultActionEditButton(), Extra); // the main button is hidden
    Box->EditButton()->SetVisible(true);
    EXPECT_EQ(Box->GetFirstDefaultActionEditButton(), Box->EditButton());
}

// The window knew only CR LF as a two-unit character: Left and Right stopped between the halves of
// a character outside the Basic Multilingual Plane, Backspace and Delete removed one half, and a
// paste or a typed character at the size limit kept the first half. Every step here keeps whole
// characters, in a bound and an unbound box, and what is cut at the limit beeps.
TEST_F(DBEditKxTest, CharactersOutsideThePlaneAreNeverSplit) {
    const String Smile = u"\U0001F600";
    OpenWide();
    for (const bool Bound : {true, false}) {
        for (const bool AutoSized : {true, false}) {
            SCOPED_TRACE(std::string(Bound ? "bound" : "unbound") + (AutoSized ? ", auto-sized" : ", fixed height"));
            TDBEditKx* Box = PutBox(10);
            Box->SetAutoSize(AutoSized);
            if (Bound) {
                Box->SetDataSource(WideSource.get());
                Box->SetDataField(u"Title"); // ten units
            } else {
                Box->SetMaxLength(10);
            }
            Focus(Box);
            Box->SelectAll();
            Type(u"a" + Smile + u"b");
            EXPECT_EQ(Box->Text(), u"a" + Smile + u"b");
            Stroke(VK_LEFT);
            Stroke(VK_LEFT);
            EXPECT_EQ(Box->SelStart(), 1) << "left steps over the whole character";
            Stroke(VK_RIGHT);
            EXPECT_EQ(Box->SelStart(), 3);
            Stroke(VK_BACK);
            EXPECT_EQ(Box->Text(), u"ab");
            Type(Smile);
            Stroke(VK_LEFT);
            Stroke(VK_DELETE);
            EXPECT_EQ(Box->Text(), u"ab");
            Box->SetSelStart(0);
            Type(Smile + Smile);
            Box->SetSelStart(1); // inside the first pair: the caret goes behind it
            Type(u"x");
            EXPECT_EQ(Box->Text(), Smile + u"x" + Smile + u"ab");

            // At the size limit (10 units) a pair that does not fit whole is left out, with a beep; an
            // auto-sized box refuses the whole paste, the window of another keeps what fits.
            Box->SelectAll();
            Type(u"12345678");
            Box->SetSelStart(8);
            Clipboard()->SetAsText(u"9" + Smile + u"z");
            int Beeps = HeadlessBackend().BeepCount();
            Stroke('V', false, true);
            EXPECT_EQ(Box->Text(), AutoSized ? u"12345678" : u"123456789");
            EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1) << "the paste that does not fit beeps";
            if (AutoSized) {
                Type(u"9");
            }
            Beeps = HeadlessBackend().BeepCount();
            Type(Smile);
            EXPECT_EQ(Box->Text(), u"123456789");
            Type(u"0!");
            EXPECT_EQ(Box->Text(), u"1234567890");
            EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 2) << "each character refused at the limit beeps";
            Box->SelectAll();
            Type(u"ab" + Smile);
            TDBEditKx* Away = PutBox(80);
            Focus(Away);
            if (Bound) {
                EXPECT_EQ(Wide->FieldByName(u"Title")->AsString(), u"ab" + Smile);
                Wide->Cancel();
            } else {
                EXPECT_EQ(Box->DataLink()->DataIndependentValue.AsString(), u"ab" + Smile);
            }
            EXPECT_TRUE(Errors.empty());
            Box->Free();
            Away->Free();
        }
    }
}

// An auto-sized box writes a paste through its text path at once; a paste of which nothing fit
// under the size limit still did, so what was being typed reached the field (and every other box
// on it) before the user left the box, as if a paste had taken place.
TEST_F(DBEditKxTest, APasteOfWhichNothingFitsWritesNothing) {
    OpenWide(u"old");
    TDBEditKx* Box = PutBox(10);
    Box->SetDataSource(WideSource.get());
    Box->SetDataField(u"Title"); // ten units
    ASSERT_TRUE(Box->AutoSize());
    Focus(Box);
    Box->SelectAll();
    Type(u"1234567890");
    const int Beeps = HeadlessBackend().BeepCount();
    Clipboard()->SetAsText(u"x");
    Stroke('V', false, true);
    EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
    EXPECT_EQ(Box->Text(), u"1234567890");
    EXPECT_EQ(Wide->FieldByName(u"Title")->AsString(), u"old") << "written before leaving the box";
    Stroke(VK_ESCAPE);
    EXPECT_EQ(Box->Text(), u"old");
}

// A masked box passed the two halves of a character outside the Basic Multilingual Plane to its
// mask one by one, which put each half in a place of its own: a box bound to a wide field stored
// "a\ud83d-b" for "a", the character and "b" typed into "cc-c". Every edit here keeps whole
// characters, and the field gets what the box shows.
TEST_F(DBEditKxTest, AMaskedBoxOnAWideFieldStoresWholeCharacters) {
    const String Smile = u"\U0001F600";
    OpenWide();
    TDBEditKx* Other = PutBox(80);
    enum class TStep { Typed, Delete, Backspace, Paste };
    const struct {
        TStep Step;
        String Before;
        int Caret;    // in units
        String Input; // typed or pasted
        String Stored;
        const char* What;
    } Cases[] = {
        {TStep::Typed, u"", 0, u"a" + Smile + u"b", u"a" + Smile + u"-b", "typed"},
        {TStep::Typed, u"xy-z", 1, Smile + Smile, u"x" + Smile + u"-" + Smile, "typed up to the last place"},
        {TStep::Delete, u"a" + Smile + u"-b", 1, u"", u"a -b", "Delete at a pair"},
        {TStep::Backspace, u"a" + Smile + u"-b", 3, u"", u"a -b", "Backspace behind a pair"},
        {TStep::Paste, u"", 0, Smile + u"z" + Smile, Smile + u"z-" + Smile, "pasted"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Wide->Edit();
        Wide->FieldByName(u"Title")->SetAsString(Case.Before);
        Wide->Post();
        TDBEditKx* Box = PutBox(10);
        Box->SetDataSource(WideSource.get());
        Box->SetDataField(u"Title");
        Box->SetEditMask(u"cc-c;1;_");
        Focus(Box);
        Box->SetSelStart(Case.Caret);
        Box->SetSelLength(0);
        switch (Case.Step) {
        case TStep::Typed:
            Type(Case.Input);
            break;
        case TStep::Delete:
            Stroke(VK_DELETE);
            break;
        case TStep::Backspace:
            Stroke(VK_BACK);
            break;
        case TStep::Paste:
            Clipboard()->SetAsText(Case.Input);
            Stroke('V', false, true);
            break;
        }
        EXPECT_FALSE(HasLoneSurrogate(Box->EditText()));
        Focus(Other);
        if (Wide->State() != dsBrowse) {
            Wide->Post();
        }
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Title")->AsString()), Utf16ToUtf8(Case.Stored));
        Box->Free();
    }
}

// A masked box sized its text by its places, whole characters each, not by its field: "cc-cc" on a
// wide field of six units let four characters outside the plane in, and the field cut the text
// inside the third one. A character that makes the value longer than the field is refused with a
// beep, as a plain box refuses one at its size, and a paste that would is refused whole (it kept
// what fitted); blank places at the end may fall to the cut.
TEST_F(DBEditKxTest, AMaskedBoxOnAShortWideFieldBeepsAtACharacterThatNoLongerFits) {
    const String S = u"\U0001F600";
    const struct {
        const Char* Mask;
        int Size;
        bool Paste;
        String Input;
        String EditText; // the box's, before it is left
        String Stored;
        int Beeps;
    } Cases[] = {
        {u"cc-cc;1;_", 6, false, S + S + S + S, S + S + u"-__", S + S + u"- ", 2},
        {u"cc-cc;1;_", 6, true, S + S + S + S, u"__-__", u"", 1},
        {u"cc-cc;1;_", 6, true, S + S + u"a", S + S + u"-a_", S + S + u"-a", 0},
        {u"cc-cc;1;_", 6, false, u"a" + S + u"b" + S, u"a" + S + u"-b_", u"a" + S + u"-b ", 1},
        {u"cccccccc;1;_", 10, false, S + S + S + S + S + S + S + S, S + S + S + S + S + u"___", S + S + S + S + S, 3},
        {u"cccccccc;1;_", 10, true, S + S + S + S + S + S + S + S, u"________", u"", 1},
        {u"cccccccc;1;_", 10, true, S + S + S + S + S, S + S + S + S + S + u"___", S + S + S + S + S, 0},
        {u"cccc;1;_", 3, false, u"abcd", u"abc_", u"abc", 1},
        {u"cc-cc;0;_", 4, false, u"ab" + S + u"c", u"ab-" + S + u"_", u"ab" + S, 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(Case.Mask) + (Case.Paste ? u" pasted " : u" typed ") + Case.Input));
        OpenWide(String(), Case.Size);
        TDBEditKx* Box = PutBox(10);
        TDBEditKx* Other = PutBox(80);
        Box->SetDataSource(WideSource.get());
        Box->SetDataField(u"Title");
        Box->SetEditMask(Case.Mask);
        Focus(Box);
        Box->SetSelStart(0);
        const int Beeps = HeadlessBackend().BeepCount();
        if (Case.Paste) {
            Clipboard()->SetAsText(Case.Input);
            Stroke('V', false, true);
        } else {
            Type(Case.Input);
        }
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Case.Beeps);
        EXPECT_EQ(Utf16ToUtf8(Box->EditText()), Utf16ToUtf8(Case.EditText));
        Focus(Other);
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Title")->AsString()), Utf16ToUtf8(Case.Stored));
        Box->Free();
        Other->Free();
    }
}

// Starting the edit reloads a bound box; a masked box whose value was not its text to the unit (a
// Null, or a value without the blanks at its end) wrote the same edit text into its window again,
// which put the caret before the first place: the first character typed or pasted went there.
TEST_F(DBEditKxTest, TheFirstCharacterIntoABoundMaskedBoxGoesWhereTheCaretIs) {
    const struct {
        const Char* Before;
        const Char* Stored;
    } Cases[] = {{u"", u"  -  7"}, {u"ab-c", u"ab-c 7"}, {u"ab-cde", u"ab-cd7"}};
    for (const auto& Case : Cases) {
        for (const bool Paste : {false, true}) {
            SCOPED_TRACE(Utf16ToUtf8(String(Case.Before) + (Paste ? u" pasted" : u" typed")));
            OpenWide(Case.Before);
            TDBEditKx* Box = PutBox(10);
            TDBEditKx* Other = PutBox(80);
            Box->SetDataSource(WideSource.get());
            Box->SetDataField(u"Title");
            Box->SetEditMask(u"cc-ccc;1;_");
            Focus(Box);
            Box->SetSelStart(5);
            Box->SetSelLength(0);
            if (Paste) {
                Clipboard()->SetAsText(u"7");
                Stroke('V', false, true);
            } else {
                Type(u"7");
            }
            Focus(Other);
            EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Title")->AsString()), Utf16ToUtf8(Case.Stored));
            Box->Free();
            Other->Free();
        }
    }
}

// An 8-bit string or memo field stored "?" for a character its code page lacks, typed or pasted,
// without a beep. Such a character is refused with a beep, as a letter in a digit place; a paste
// holding one is refused whole, the box keeping what it had. Cyrillic is in the code page and goes in.
TEST_F(DBEditKxTest, ACharacterOutsideTheCodePageOfAn8BitFieldIsRefusedWithABeep) {
    Table->Edit();
    Table->FieldByName(u"Note")->SetAsString(u"one");
    Table->Post();
    for (const Char* FieldName : {u"Name", u"Note"}) { // 8-bit string of ten characters, 8-bit memo
        for (const Char* Mask : {u"", u"cccccc;0;_"}) {
            for (const bool Paste : {false, true}) {
                for (const TCodePageCase& Case : CodePageCases) {
                    SCOPED_TRACE(
                        Utf16ToUtf8(String(FieldName) + u" " + Mask + (Paste ? u" pasted " : u" typed ") + Case.Input));
                    TDBEditKx* Box = PutBox(10, FieldName);
                    TDBEditKx* Other = PutBox(80);
                    Box->SetEditMask(Mask);
                    Focus(Box);
                    Box->SelectAll();
                    const int Beeps = HeadlessBackend().BeepCount();
                    const bool Whole = String(Case.Typed) == Case.Input;
                    if (Paste) {
                        Clipboard()->SetAsText(Case.Input);
                        Stroke('V', false, true);
                        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Whole ? 0 : 1);
                        EXPECT_EQ(Utf16ToUtf8(Box->Text()), Utf16ToUtf8(Whole ? Case.Input : u"one"));
                    } else {
                        Type(Case.Input);
                        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Case.TypedBeeps);
                    }
                    Focus(Other);
                    EXPECT_TRUE(Errors.empty());
                    const String Stored = Paste && !Whole ? u"one" : Case.Typed;
                    EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(FieldName)->AsString()), Utf16ToUtf8(Stored));
                    Table->Cancel();
                    Box->Free();
                    Other->Free();
                }
            }
        }
    }
}

// A text handed back by the memo dialog (given the box's Text) or by a drop-down form (its value)
// was stored cut to the field's size, with "?" for what the 8-bit code page lacks, or through a
// mask that had no place for a line break, while typing or pasting the same text beeps. It is
// refused with a beep, the box showing the field again and the field keeping what it had.
TEST_F(DBEditKxTest, ATextHandedBackByADialogIsStoredAsGivenOrRefusedWithABeep) {
    const struct {
        bool Wide; // the wide Title of 6 units, else the 8-bit Name of 10
        const char16_t* Mask;
        const char16_t* Given;
        bool Stored;
    } Cases[] = {
        {true, u"", u"abcdef", true},
        {true, u"", u"abcdefgh", false},
        {false, u"", u"a\u4E2Db", false},
        {false, u"", u"\u0401\u0436\u2116", true},
        {true, u"cccccc;0;_", u"ab\r\ncd", false},
        {true, u"cccccc;0;_", u"abcd", true},
    };
    for (const bool FromForm : {false, true}) {
        for (const auto& C : Cases) {
            SCOPED_TRACE(Utf16ToUtf8(String(C.Mask) + (FromForm ? u" form " : u" dialog ") + C.Given));
            OpenWide(u"before", 6);
            TDataSet* Set = C.Wide ? static_cast<TDataSet*>(Wide.get()) : Table;
            TDBEditKx* Box = PutBox(10);
            Box->SetDataSource(C.Wide ? WideSource.get() : Source);
            Box->SetDataField(C.Wide ? u"Title" : u"Name");
            Box->SetEditMask(C.Mask);
            TField* F = Box->Field();
            const String Before = F->AsString();
            const int Beeps = HeadlessBackend().BeepCount();
            const String Raised = MessageOf([&] {
                if (FromForm) {
                    Box->SetVarValue(Variant(String(C.Given)));
                } else {
                    Box->SetText(C.Given);
                }
            });
            EXPECT_EQ(Raised, C.Stored ? u"(nothing raised)" : u"Operation aborted");
            EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored ? 0 : 1);
            EXPECT_EQ(Utf16ToUtf8(F->AsString()), Utf16ToUtf8(C.Stored ? String(C.Given) : Before));
            if (!C.Stored) {
                EXPECT_EQ(Utf16ToUtf8(Box->Text()), Utf16ToUtf8(Before));
            }
            Set->Cancel();
            Box->Free();
        }
    }
}

// A masked box whose mask has fewer places than the field's value showed part of it, and the
// first key stored only that part ("abcdefghij" under "ccccccc" became "Xbcdefg"). Such a box
// beeps at a key or a paste and the field keeps its value; a value the mask shows whole is edited.
TEST_F(DBEditKxTest, AMaskedBoxShowingPartOfItsValueRefusesAnEditWithABeep) {
    const struct {
        const char16_t* Before;
        bool Paste;
        const char16_t* Stored;
    } Cases[] = {
        {u"abcdefghij", false, u"abcdefghij"},
        {u"abcdefghij", true, u"abcdefghij"},
        {u"abcdefg", false, u"Xbcdefg"},
        {u"abc", true, u"Xbc"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Before) + (C.Paste ? u" pasted" : u" typed")));
        OpenWide(C.Before, 10);
        TDBEditKx* Box = PutBox(10);
        TDBEditKx* Other = PutBox(80);
        Box->SetDataSource(WideSource.get());
        Box->SetDataField(u"Title");
        Box->SetEditMask(u"ccccccc;0;_");
        Focus(Box);
        Box->SetSelStart(0);
        Box->SetSelLength(1);
        const int Beeps = HeadlessBackend().BeepCount();
        if (C.Paste) {
            Clipboard()->SetAsText(u"X");
            Stroke('V', false, true);
        } else {
            Type(u"X");
        }
        Focus(Other);
        const bool Refused = String(C.Before) == C.Stored;
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Title")->AsString()), Utf16ToUtf8(C.Stored));
        Wide->Cancel();
        Box->Free();
        Other->Free();
    }
}

} // namespace
} // namespace kx::test
