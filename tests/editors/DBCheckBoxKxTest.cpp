// DBCheckBoxKxTest.cpp: the data-aware check box over the Boolean Flag and the text Name of the
// editors' table, and bound to nothing.
#include "editors/DBCheckBoxKx.h"

#include "EditorsTestSupport.h"
#include "memtable/MemTableKx.h"
#include "platform/ui/WinApi.h"

#include <tuple>

namespace kx::test {
namespace {

// The tests go through the whole chain: a click or key changes the box, the box puts its data link
// and the table into edit, and leaving the box or posting carries the value to the field. In the
// other direction, a change of the field comes back as a new state of the box.
class DBCheckBoxKxTest : public EditorsFixture {
protected:
    // Without a field name the box stays unbound and keeps its own value. The running number gives
    // each box its own name, since two components of one owner can't share a name. OnClick is
    // attached last, so state changes caused by binding are not counted as clicks. The form owns
    // the box.
    TDBCheckBoxKx* PutCheck(const String& FieldName = String()) {
        auto* Box = New<TDBCheckBoxKx>(Form);
        Box->SetName(u"Check" + IntToStr(++BoxCount));
        Box->SetParent(Form);
        Box->SetBounds(10, 60, 120, 17);
        Box->SetCaption(u"Flag");
        if (!FieldName.empty()) {
            Box->SetDataSource(Source);
            Box->SetDataField(FieldName);
        }
        Box->OnClick = Clicks.Event();
        return Box;
    }
    // The control passed in must be a window control, as the cast is unchecked. The point (6, 8)
    // is near the left edge and at half the height of the 17-pixel box.
    void ClickBox(TControl* Box) {
        HeadlessBackend().ClickWindow(static_cast<TWinControl*>(Box)->Handle(), TPoint{6, 8});
        Application()->ProcessMessages();
    }
    // Writing through Edit and Post changes the current record as other code would, so a bound box
    // learns of it from the data source and not from the test.
    void SetField(const String& Name, const Variant& Value) {
        Table->Edit();
        Table->FieldByName(Name)->SetValue(Value);
        Table->Post();
    }

    TCounter Clicks;
};

TEST_F(DBCheckBoxKxTest, ABooleanNullShowsGreyAndClicksCycle) {
    SetField(u"Flag", Null());
    TDBCheckBoxKx* Box = PutCheck(u"Flag");
    EXPECT_EQ(Box->State(), cbGrayed);
    ClickBox(Box);
    // While AllowGrayed is off, grey can come from the data but not from a click, so the box
    // leaves it for checked and doesn't return to it.
    EXPECT_EQ(Box->State(), cbChecked) << "a click on grey checks";
    EXPECT_EQ(Clicks.Count, 1);

    Box->SetAllowGrayed(true);
    const TCheckBoxState Cycle[] = {cbUnchecked, cbGrayed, cbChecked};
    for (TCheckBoxState Expected : Cycle) {
        ClickBox(Box);
        EXPECT_EQ(Box->State(), Expected);
    }
    // UpdateData moves the box's state into the field and Post then stores the record. The cycle
    // ended on checked, so the field holds True.
    Box->UpdateData();
    Table->Post();
    EXPECT_TRUE(Table->FieldByName(u"Flag")->AsBoolean());
}

TEST_F(DBCheckBoxKxTest, ValueListsMatchWithoutCase) {
    struct Case {
        const char16_t* List;
        const char16_t* Text;
        bool Matches;
    };
    // The text has to equal a whole element between semicolons. "N;No;" ends with an empty element
    // and so matches an empty text, which "N;No" doesn't. An empty list counts as one empty
    // element.
    const Case Cases[] = {
        {u"Y;Yes", u"yes", true}, {u"Y;Yes", u"Y", true}, {u"Y;Yes", u"maybe", false},
        {u"N;No", u"", false},    {u"N;No;", u"", true},  {u"", u"", true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "list " << Utf16ToUtf8(C.List) << ", text " << Utf16ToUtf8(C.Text));
        EXPECT_EQ(TCustomDBCheckBoxKx::ValueMatches(C.List, C.Text), C.Matches);
    }
}

TEST_F(DBCheckBoxKxTest, ATextFieldIsShownAndWrittenThroughTheValueLists) {
    SetField(u"Name", Variant(String(u"yes")));
    TDBCheckBoxKx* Box = PutCheck(u"Name");
    Box->SetValueChecked(u"Y;Yes");
    Box->SetValueUnchecked(u"N;No");
    EXPECT_EQ(Box->State(), cbChecked);
    SetField(u"Name", Variant(String(u"maybe")));
    // A text found in neither list shows grey, and so does an empty text as long as no list has an
    // empty element.
    EXPECT_EQ(Box->State(), cbGrayed);
    SetField(u"Name", Variant(String(u"")));
    EXPECT_EQ(Box->State(), cbGrayed);
    // Changing the list evaluates the current text again at once, without a move in the table.
    Box->SetValueUnchecked(u"N;No;");
    EXPECT_EQ(Box->State(), cbUnchecked) << "a trailing ';' makes an empty text unchecked";

    Box->SetChecked(true);
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Y") << "checking writes the first element";
    Box->SetChecked(false);
    Table->Post();
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"N");
}

// Regression: on a string field the box wrote its checked text with the field's own SetAsString,
// which cuts it to the field's size and turns a character an 8-bit field lacks into "?": "True" in
// a string of 3 stored "Tru", "Checked" in a wide string of 6 "Checke", "✓ yes" in an 8-bit string
// "? yes", and the box then showed grey. A tick whose text the field would change beeps: the box
// keeps its state, the field its value and the record is not put in edit.
TEST_F(DBCheckBoxKxTest, ATickWhoseTextTheFieldWouldChangeIsRefused) {
    // The limit applies to the first element, which is the text that gets written: "Chosen;C" has
    // eight characters, but "Chosen" has six and fits Wide6. "Yes" fills Ansi3 exactly and is
    // accepted.
    const struct {
        const char16_t* Field;
        const char16_t* Checked;
        bool Refused;
    } Cases[] = {
        {u"Ansi3", u"True", true},      {u"Wide6", u"Checked", true}, {u"Ansi10", u"✓ yes", true},
        {u"Ansi3", u"Yes", false},      {u"Wide6", u"✓ yes", false},  {u"Ansi10", u"yes", false},
        {u"Wide6", u"Chosen;C", false},
    };
    TMemTableKx* Texts = New<TMemTableKx>(nullptr);
    TMTDataStructKx* Struct = Texts->MemTableData()->DataStruct();
    // The fields are described in the table's structure before Open, so the opened table has them.
    for (const auto& [Name, Type, Size] :
         {std::tuple{u"Ansi3", fdtStringKx, 3}, std::tuple{u"Wide6", fdtWideStringKx, 6},
          std::tuple{u"Ansi10", fdtStringKx, 10}}) {
        auto* Field = Struct->CreateField<TMTStringDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetStringDataType(Type);
        Field->SetSize(Size);
    }
    Texts->Open();
    Texts->Append();
    for (const char16_t* Name : {u"Ansi3", u"Wide6", u"Ansi10"}) {
        // "no" fits all three fields and is the unchecked text below, so each case starts from a
        // clear, unchecked state.
        Texts->FieldByName(Name)->SetAsString(u"no");
    }
    Texts->Post();
    Source->SetDataSet(Texts);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Checked));
        TDBCheckBoxKx* Box = PutCheck(C.Field);
        Box->SetValueChecked(C.Checked);
        Box->SetValueUnchecked(u"no");
        ASSERT_EQ(Box->State(), cbUnchecked);
        Focus(Box);
        // The backend's beep count keeps running, so the test compares it before and after the
        // click.
        const int Beeps = HeadlessBackend().BeepCount();
        ClickBox(Box);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Refused ? 1 : 0);
        EXPECT_EQ(Box->State(), C.Refused ? cbUnchecked : cbChecked);
        // A refused tick leaves the table browsing, while an accepted one leaves it in edit until
        // the Post below.
        EXPECT_EQ(Texts->State(), C.Refused ? dsBrowse : dsEdit);
        if (!C.Refused) {
            Texts->Post();
        }
        // Without a semicolon, find returns npos and substr takes the whole text.
        const String First = String(C.Checked).substr(0, String(C.Checked).find(u';'));
        EXPECT_EQ(Utf16ToUtf8(Texts->FieldByName(C.Field)->AsString()), Utf16ToUtf8(C.Refused ? u"no" : First));
        // The field gets its "no" back for the next case, and the box is freed so that no earlier
        // box remains bound to the table.
        Texts->Edit();
        Texts->FieldByName(C.Field)->SetAsString(u"no");
        Texts->Post();
        Box->Free();
    }
    // The source goes back to the fixture's table before Texts is freed, so it never refers to a
    // destroyed data set.
    Source->SetDataSet(Table);
    Texts->Free();
    EXPECT_TRUE(Errors.empty());
}

// A bound box takes its state from the field, so storing it with the form would be pointless. An
// unbound box keeps it in DataIndependentValue, with Null for grey and True for checked, and
// unchecked is the default that needs no storing.
TEST_F(DBCheckBoxKxTest, AnUnboundStateIsStoredOnlyWhenNotUnchecked) {
    TDBCheckBoxKx* Box = PutCheck();
    EXPECT_EQ(Box->State(), cbUnchecked);
    EXPECT_FALSE(Box->IsStateStored());
    Box->SetState(cbGrayed);
    EXPECT_TRUE(Box->IsStateStored());
    EXPECT_TRUE(VarIsNull(Box->DataLink()->DataIndependentValue));
    Box->SetChecked(true);
    EXPECT_TRUE(Box->IsStateStored());
    EXPECT_TRUE(VariantsEqual(Box->DataLink()->DataIndependentValue, Variant(true)));
    TDBCheckBoxKx* Bound = PutCheck(u"Flag");
    EXPECT_FALSE(Bound->IsStateStored());
    // The message returns the link as a pointer inside the integer result, hence the cast back.
    EXPECT_EQ(reinterpret_cast<TFieldDataLinkKx*>(Bound->Perform(CM_GETDATALINK, 0, 0)), Bound->DataLink());
    EXPECT_FALSE(Box->IsValueCheckedStored());
    Box->SetValueChecked(u"Y");
    EXPECT_TRUE(Box->IsValueCheckedStored());
}

TEST_F(DBCheckBoxKxTest, APressOnABoxThatRefusesTheFocusDoesNothing) {
    TDBEditKx* Other = PutBox(120);
    TDBCheckBoxKx* Box = PutCheck(u"Flag");
    Focus(Other);
    // The press gives the box the focus, and its OnEnter hands it straight back to Other. Focus
    // must start on Other, or the box would not be entered at all. A box that has lost the focus
    // by then neither toggles nor raises OnClick.
    Box->OnEnter = [Other](TObject*) { Other->SetFocus(); };
    const TCheckBoxState Before = Box->State();
    ClickBox(Box);
    EXPECT_EQ(Box->State(), Before);
    EXPECT_EQ(Clicks.Count, 0);
}

TEST_F(DBCheckBoxKxTest, EscResetsToTheFieldsState) {
    TDBCheckBoxKx* Box = PutCheck(u"Flag");
    ASSERT_EQ(Box->State(), cbChecked); // row 1 holds True
    ClickBox(Box);
    EXPECT_EQ(Box->State(), cbUnchecked);
    EXPECT_TRUE(Box->Modified());
    // The click has focused the box, so the key reaches it. Escape drops the pending change and
    // reads the field again.
    Stroke(VK_ESCAPE);
    EXPECT_EQ(Box->State(), cbChecked);
}

TEST_F(DBCheckBoxKxTest, SpaceTogglesAndLeavingWritesTheField) {
    TDBEditKx* Other = PutBox(120);
    TDBCheckBoxKx* Box = PutCheck(u"Flag");
    Focus(Box);
    Stroke(VK_SPACE);
    EXPECT_EQ(Box->State(), cbUnchecked);
    // The table enters edit at the toggle itself, before anything is written to the field.
    EXPECT_EQ(Table->State(), dsEdit);
    // Leaving the box writes its pending state to the field, so Post stores False.
    Focus(Other);
    Table->Post();
    EXPECT_FALSE(Table->FieldByName(u"Flag")->AsBoolean());
}

TEST_F(DBCheckBoxKxTest, AReadOnlyLinkRefusesClicks) {
    TDBCheckBoxKx* Box = PutCheck(u"Flag");
    Box->SetReadOnly(true);
    ClickBox(Box);
    EXPECT_EQ(Box->State(), cbChecked);
}

// Making the link read-only while the table edits ends the link's editing, which drops its pending
// change; the box kept showing the toggle until the record moved. It shows the field again, and
// leaving or posting writes nothing.
TEST_F(DBCheckBoxKxTest, AToggleDroppedByAReadOnlySwitchShowsTheFieldAgain) {
    TDBCheckBoxKx* Box = PutCheck(u"Flag");
    ASSERT_EQ(Box->State(), cbChecked);
    // The table is put into edit by the test and stays there when the link turns read-only, so the
    // Post below would store a toggle that was still pending.
    Table->Edit();
    ClickBox(Box);
    ASSERT_EQ(Box->State(), cbUnchecked);
    ASSERT_TRUE(Box->Modified());
    Box->SetReadOnly(true);
    EXPECT_EQ(Box->State(), cbChecked);
    EXPECT_FALSE(Box->Modified());
    Table->Post();
    EXPECT_TRUE(Table->FieldByName(u"Flag")->AsBoolean());

    // Writable again, a toggle reaches the field.
    Box->SetReadOnly(false);
    Table->Edit();
    ClickBox(Box);
    EXPECT_EQ(Box->State(), cbUnchecked);
    // The box still has the focus, so it is Post that collects the pending toggle from it.
    Table->Post();
    EXPECT_FALSE(Table->FieldByName(u"Flag")->AsBoolean());
    EXPECT_EQ(Box->State(), cbUnchecked);
}

} // namespace
} // namespace kx::test
