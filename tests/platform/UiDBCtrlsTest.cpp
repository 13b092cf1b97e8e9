// Tests of the plain data-aware controls over an array-backed dataset: showing and following the
// current row, editing through AutoEdit, writing the field on exit and post, read-only rules and
// the check box's states.
#include "platform/ui/DBCtrls.h"

#include "ArrayDataSet.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/Field.h"
#include "platform/db/FieldWriteHook.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using test::TArrayDataSet;

// Gives each test a three-row table held in memory, a data source and a form with two bound edits,
// then compares what the controls show with the dataset's state and its stored rows. Typed keys
// pass through the backend to the focused control, which puts the dataset into edit state. The
// text reaches the field when the focus leaves or at Post, and the row when Post is called. Tests
// start on the first row in browse state. Messages meant for an error box are collected in Errors.
class UiDBCtrlsTest : public ::testing::Test {
protected:
    // The hook is set early, so an error raised later in the setup is recorded too. Fields are
    // defined before rows are added, and their order gives the indexes used on Values: ID 0, Name
    // 1, Flag 2, Answer 3. The third row has no Flag and an Answer that is neither yes nor no, for
    // the check boxes' third state.
    void SetUp() override {
        InitPlatform();
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Table = New<TArrayDataSet>(nullptr);
        Table->FieldDefs().Add(u"ID", ftInteger);
        Table->FieldDefs().Add(u"Name", ftString, 20);
        Table->FieldDefs().Add(u"Flag", ftBoolean);
        Table->FieldDefs().Add(u"Answer", ftString, 5);
        Table->AddRow({Variant(1), Variant(u"one"), Variant(true), Variant(u"Yes")});
        Table->AddRow({Variant(2), Variant(u"two"), Variant(false), Variant(u"n")});
        Table->AddRow({Variant(3), Variant(u"three"), Variant(), Variant(u"?")});
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Table->Open();

        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(50, 50, 300, 200);
        Edit = New<TDBEdit>(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 21);
        Edit->SetDataSource(Source);
        Edit->SetDataField(u"Name");
        Other = New<TDBEdit>(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 40, 120, 21);
        Other->SetDataSource(Source);
        Other->SetDataField(u"ID");
        Form->Show();
        Application()->ProcessMessages();
    }
    // None of the three has an owner, so each is freed here, users before what they use: the
    // controls refer to the source and the source to the table. The hook refers to this fixture
    // and is removed last, after anything that freeing might report.
    void TearDown() override {
        Form->Free();
        Source->Free();
        Table->Free();
        SetErrorBoxHook(nullptr);
    }

    // Also the way tests make a control write its field: moving the focus runs the exit of the
    // control that had it, and messages are handled before this returns.
    void Focus(TWinControl* Control) {
        Control->SetFocus();
        Application()->ProcessMessages();
    }
    // The text goes to whichever control has the focus, at its caret or over its selection, so
    // tests call Focus and usually SelectAll first.
    void Type(const String& Text) {
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }

    TVirtualClockScope Clock;
    std::vector<String> Errors;
    TArrayDataSet* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBEdit* Edit = nullptr;
    TDBEdit* Other = nullptr;
};

TEST_F(UiDBCtrlsTest, EditShowsTheFieldAndFollowsTheRow) {
    EXPECT_EQ(Edit->Text(), u"one");
    EXPECT_EQ(Edit->Field(), Table->FieldByName(u"Name"));
    // No messages are processed between the move and the check, so the edit must take up the new
    // row within the call itself.
    Table->Next();
    EXPECT_EQ(Edit->Text(), u"two");
    Table->Last();
    EXPECT_EQ(Edit->Text(), u"three");
    // Browsing, the window refuses typing until the link puts the dataset into edit state.
    EXPECT_NE(GetWindowLong(Edit->Handle(), GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(UiDBCtrlsTest, TypingEditsThroughAutoEditAndExitWritesTheField) {
    Focus(Edit);
    Edit->SelectAll();
    Type(u"uno");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Edit->Text(), u"uno");
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"one"); // not written while typing
    // Leaving the edit copies its text to the field. The row in the table is reached by Post,
    // which is why the stored value is checked after that.
    Focus(Other);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"uno");
    Table->Post();
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"uno");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(UiDBCtrlsTest, PostTakesTheTextOfTheFocusedControl) {
    Focus(Edit);
    Edit->SelectAll();
    Type(u"neu");
    // The focus is still in the edit, so no exit has written the text; Post itself must collect it
    // from the control before storing the row.
    Table->Post();
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"neu");
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(UiDBCtrlsTest, NoTypingWithoutAutoEditOrWithAReadOnlyField) {
    struct Case {
        bool AutoEdit;
        bool FieldReadOnly;
        bool ControlReadOnly;
        const char* What;
    };
    // Each row blocks typing in one way and leaves the other two open, so a failure points to the
    // one rule named.
    const Case Cases[] = {
        {false, false, false, "the source does not edit by itself"},
        {true, true, false, "the field is read-only"},
        {true, false, true, "the control is read-only"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Source->SetAutoEdit(C.AutoEdit);
        Table->FieldByName(u"Name")->SetReadOnly(C.FieldReadOnly);
        Edit->SetReadOnly(C.ControlReadOnly);
        Focus(Edit);
        Edit->SelectAll();
        Type(u"x");
        EXPECT_EQ(Edit->Text(), u"one");
        EXPECT_EQ(Table->State(), dsBrowse);
        // Puts all three settings back, so that the next row starts with nothing blocked but what
        // it sets itself.
        Source->SetAutoEdit(true);
        Table->FieldByName(u"Name")->SetReadOnly(false);
        Edit->SetReadOnly(false);
    }
}

TEST_F(UiDBCtrlsTest, EscapeShowsTheFieldAgain) {
    Focus(Edit);
    Edit->SelectAll();
    Type(u"abc");
    HeadlessBackend().KeyStroke(VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_EQ(Edit->Text(), u"one");
    // Leaving after Escape must not write the dropped text: the field still holds one.
    Focus(Other);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"one");
}

TEST_F(UiDBCtrlsTest, AnInvalidValueKeepsTheFocusAndTheText) {
    Focus(Other);
    Other->SelectAll();
    Type(u"12");
    // Puts the caret after the two digits. The letter is then inserted by code, so it doesn't go
    // through the handling of typed keys.
    Other->SetSelStart(2);
    Other->SetSelText(u"z"); // "12z" is no integer
    Focus(Edit);
    // Exactly one message: the failed write is reported once, and handing the focus back to the
    // edit doesn't report it again.
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Other->Focused());
    EXPECT_EQ(Other->Text(), u"12z");
}

TEST_F(UiDBCtrlsTest, MemoShowsAndWritesItsField) {
    auto* Memo = New<TDBMemo>(Form);
    Memo->SetParent(Form);
    Memo->SetBounds(140, 10, 150, 80);
    Memo->SetDataSource(Source);
    Memo->SetDataField(u"Name");
    EXPECT_EQ(Memo->Text(), u"one");
    Focus(Memo);
    // Position 3 is the end of one, so the typed character is added and replaces nothing. Post
    // then takes it while the memo still has the focus.
    Memo->SetSelStart(3);
    Type(u"!");
    Table->Post();
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"one!");
    Table->Next();
    EXPECT_EQ(Memo->Text(), u"two");
}

TEST_F(UiDBCtrlsTest, CheckBoxShowsBooleanAndTextFieldsAndToggles) {
    auto* Box = New<TDBCheckBox>(Form);
    Box->SetParent(Form);
    Box->SetBounds(10, 70, 120, 17);
    Box->SetCaption(u"Flag");
    Box->SetDataSource(Source);
    Box->SetDataField(u"Flag");
    auto* Text = New<TDBCheckBox>(Form);
    Text->SetParent(Form);
    Text->SetBounds(10, 90, 120, 17);
    // Each string lists accepted values parted by semicolons. The second row's n matches N, so
    // case doesn't count, and the ? of the third matches neither list and shows as grayed.
    Text->SetValueChecked(u"Yes;Y");
    Text->SetValueUnchecked(u"No;N");
    Text->SetDataSource(Source);
    Text->SetDataField(u"Answer");
    struct Row {
        TCheckBoxState Flag;
        TCheckBoxState Answer;
    };
    // In the order of the table's rows. The third is grayed for two different reasons: Flag is
    // null there, and Answer holds a text in neither list.
    const Row Rows[] = {{cbChecked, cbChecked}, {cbUnchecked, cbUnchecked}, {cbGrayed, cbGrayed}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(Table->RecNo());
        EXPECT_EQ(Box->State(), R.Flag);
        EXPECT_EQ(Text->State(), R.Answer);
        Table->Next();
    }
    // The loop has moved to the end, so the toggling below needs the first row again, where both
    // boxes are checked.
    Table->First();
    Application()->ProcessMessages();
    HeadlessBackend().ClickWindow(Box->Handle(), {5, 8});
    Application()->ProcessMessages();
    EXPECT_EQ(Box->State(), cbUnchecked);
    Focus(Text);
    HeadlessBackend().KeyStroke(VK_SPACE);
    Application()->ProcessMessages();
    EXPECT_EQ(Text->State(), cbUnchecked);
    Table->Post();
    EXPECT_FALSE(Table->Rows()[0].Values[2].AsBoolean());
    // Unchecking writes the first value of the list, No, and not the N that is also accepted when
    // reading.
    EXPECT_EQ(Table->Rows()[0].Values[3].AsString(), u"No");
}

TEST_F(UiDBCtrlsTest, GetFieldPropertyFindsTheFieldOrNamesTheControl) {
    Edit->SetName(u"NameEdit");
    // The lookup ignores case, so name finds Name. The control's name is set beforehand because
    // the message for a missing field begins with it.
    EXPECT_EQ(GetFieldProperty(Table, Edit, u"name"), Table->FieldByName(u"Name"));
    try {
        GetFieldProperty(Table, Edit, u"Missing");
        FAIL() << "a missing field was found";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(Utf16ToUtf8(E.Message()), "NameEdit: Field 'Missing' not found");
    }
}

TEST_F(UiDBCtrlsTest, RightToLeftAlignmentOnlyWhereTheFieldKeepsTheDefault) {
    TField* Name = Table->FieldByName(u"Name");
    TField* Id = Table->FieldByName(u"ID");
    // Both alignments are set here, so the cases don't depend on what a field type starts with.
    // Left counts as the default that a right-to-left control may turn round; right is kept as the
    // field's own.
    Name->SetAlignment(taLeftJustify);
    Id->SetAlignment(taRightJustify);
    struct Case {
        TBiDiMode Mode;
        TField* Field;
        bool Expected;
        const char* What;
    };
    const Case Cases[] = {
        {bdLeftToRight, Name, false, "left-to-right control"},
        {bdRightToLeft, Name, true, "right-to-left control, default alignment"},
        {bdRightToLeft, Id, false, "the field's own right alignment stays"},
        {bdRightToLeft, nullptr, true, "no field"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Edit->SetBiDiMode(C.Mode);
        EXPECT_EQ(DBUseRightToLeftAlignment(Edit, C.Field), C.Expected);
    }
}

// What the installed writers were handed, in order.
struct WriterCalls {
    // Static because the writers are plain functions with no object to write to. It therefore
    // outlasts a test and has to be cleared before use.
    static inline std::vector<std::string> Seen;
    // Records the call first, then does the field's own write, so the dataset ends up as it would
    // without the writer. Value does the same for values that aren't text.
    static void Text(TField* Field, const String& Text) {
        Seen.push_back(Utf16ToUtf8(Field->FieldName() + u" text " + Text));
        Field->SetText(Text);
    }
    static void Value(TField* Field, const Variant& Value) {
        Seen.push_back(Utf16ToUtf8(Field->FieldName() + u" value " + (Value.IsNull() ? u"Null" : VarToStr(Value))));
        Field->SetValue(Value);
    }
    static bool Holds(const TField*, const Variant&) { return true; }
};

// The edit, the memo and the check box write a user's value through the writers an application
// installs, so that its one check of such values holds for them too; without any, the field's own.
TEST_F(UiDBCtrlsTest, TheControlsWriteThroughTheInstalledWriters) {
    auto* Memo = New<TDBMemo>(Form);
    Memo->SetParent(Form);
    Memo->SetBounds(140, 10, 150, 80);
    Memo->SetDataSource(Source);
    Memo->SetDataField(u"Answer");
    auto* Box = New<TDBCheckBox>(Form);
    Box->SetParent(Form);
    Box->SetBounds(10, 70, 120, 17);
    Box->SetDataSource(Source);
    Box->SetDataField(u"Flag");
    WriterCalls::Seen.clear();
    // The writers are set for the whole process and not for this form, so the earlier ones are
    // kept and put back at the end; otherwise later tests would write through these.
    const TFieldWritersKx Previous =
        SetUserFieldWriters({&WriterCalls::Text, &WriterCalls::Value, &WriterCalls::Holds});
    Focus(Edit);
    Edit->SelectAll();
    Type(u"uno");
    // This focus change writes the edit's text, and the next one the memo's, which gives the order
    // expected in Seen.
    Focus(Memo);
    Memo->SelectAll();
    Type(u"Si");
    Focus(Box);
    HeadlessBackend().KeyStroke(VK_SPACE);
    Application()->ProcessMessages();
    // Comes before the earlier writers are restored, so whatever Post still has to write goes
    // through the installed ones too.
    Table->Post();
    SetUserFieldWriters(Previous);
    // Edit and memo hand over text, the check box a value. Flag is true in the first row, so one
    // Space gives False.
    const std::vector<std::string> Expected = {"Name text uno", "Answer text Si", "Flag value False"};
    EXPECT_EQ(WriterCalls::Seen, Expected);
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"uno");
    EXPECT_EQ(Table->Rows()[0].Values[3].AsString(), u"Si");
}

} // namespace
} // namespace kx
