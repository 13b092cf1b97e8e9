// Tests of what a bar shows and writes for the current record: texts of each kind of bar, the
// stepper, the check-box state, the one value writer and the editability decisions.
#include "axisgrid/AxisGridDataLinkKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/MRUListKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include <memory>

namespace kx::test {
namespace {

// The fixture's table plus Hour (integer 0 to 23), Note (memo), Flag (string), Money (BCD of four
// places) and Ratio (single), one bar each of the kinds the editor uses.
class ValuesFixture : public AxisGridFixture {
protected:
    // The new fields are declared before OpenWithRows opens the table, and the record is filled
    // before Bind joins the grid to it. Each test therefore starts on a posted record with Hour 5,
    // Flag Y and a memo of two lines.
    void SetUp() override {
        AxisGridFixture::SetUp();
        AddInteger(Table, u"Hour");
        auto* Note = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
        Note->SetFieldName(u"Note");
        Note->SetBlobType(ftMemo);
        AddString(Table, u"Flag", 10, true);
        auto* Money = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Money->SetFieldName(u"Money");
        Money->SetNumericDataType(fdtBCDKx);
        Money->SetPrecision(19);
        Money->SetSize(4);
        auto* Ratio = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Ratio->SetFieldName(u"Ratio");
        Ratio->SetNumericDataType(fdtSingleKx);
        OpenWithRows();
        // The cast relies on AddInteger having made an integer field. The range gives the stepper
        // tests their upper stop at 23 and makes a write of 99 fail in the field.
        auto* Hour = static_cast<TIntegerField*>(Table->FieldByName(u"Hour"));
        Hour->SetMinValue(0);
        Hour->SetMaxValue(23);
        Table->Edit();
        Hour->SetAsInteger(5);
        Table->FieldByName(u"Note")->SetAsString(u"line one\nline two");
        Table->FieldByName(u"Flag")->SetAsString(u"Y");
        Table->Post();
        Bind();
        // Clear drops whatever bars Bind left, so the grid holds just the seven added here, in
        // this order, with the whole exchange inside one layout bracket.
        Grid->BeginLayout();
        Grid->AxisBars()->Clear();
        Name = AddBar(u"Name");
        HourBar = AddBar(u"Hour");
        NoteBar = AddBar(u"Note");
        Active = AddBar(u"Active");
        Active->SetCheckboxes(true);
        // Keys and shown entries pair by position: 20 is key 1 and shows Twenty. The pick list has
        // one entry more than the key list, so Other at index 3 belongs to no key and is reached
        // only through NotInKeyListIndex.
        KeyPick = AddBar(u"Code");
        for (const char16_t* S : {u"10", u"20", u"30"}) {
            KeyPick->KeyList()->Add(S);
        }
        for (const char16_t* S : {u"Ten", u"Twenty", u"Thirty", u"Other"}) {
            KeyPick->PickList()->Add(S);
        }
        // With a pick list and no key list, the listed text is itself the value stored in the
        // field.
        Pick = AddBar(u"City");
        for (const char16_t* S : {u"Oslo", u"Rome", u"Lima"}) {
            Pick->PickList()->Add(S);
        }
        FlagBar = AddBar(u"Flag");
        FlagBar->SetCheckboxes(true);
        // Entry 0 holds the values that mean checked and entry 1 those that mean unchecked, with
        // semicolons between the alternatives. The semicolon after N adds an empty alternative, so
        // an empty Flag reads as unchecked and not as grayed.
        FlagBar->KeyList()->Add(u"Y; Yes; 1");
        FlagBar->KeyList()->Add(u"N;");
        Grid->EndLayout();
    }
    TAxisBarKx* AddBar(const String& FieldName) {
        TAxisBarKx* Bar = Grid->AxisBars()->Add();
        Bar->SetFieldName(FieldName);
        return Bar;
    }
    TField* F(const String& Name) { return Table->FieldByName(Name); }
    // Posts at once, so the dataset is back in browse state and a StepCellValue that follows has
    // to open the edit itself.
    void SetValue(const String& Name, const Variant& V) {
        Table->Edit();
        F(Name)->SetAsVariant(V);
        Table->Post();
    }

    // These point at bars in the grid's own collection, so the fixture does not free them.
    TAxisBarKx* Name = nullptr;
    TAxisBarKx* HourBar = nullptr;
    TAxisBarKx* NoteBar = nullptr;
    TAxisBarKx* Active = nullptr;
    TAxisBarKx* KeyPick = nullptr;
    TAxisBarKx* Pick = nullptr;
    TAxisBarKx* FlagBar = nullptr;
};

TEST_F(ValuesFixture, DisplayAndEditTextsFollowTheKindOfBar) {
    ASSERT_EQ(KeyPick->GetBarType(), ctKeyPickList);
    ASSERT_EQ(Pick->GetBarType(), ctPickList);
    EXPECT_EQ(KeyPick->DisplayText(), u"Ten");
    EXPECT_EQ(KeyPick->EditText(), u"Ten") << "a key list edits the shown entry";
    EXPECT_EQ(Name->DisplayText(), u"Ann");
    EXPECT_EQ(HourBar->EditText(), u"5");
    EXPECT_EQ(HourBar->EditValue().AsInteger(), 5) << "the field's own value, not its text";
    EXPECT_EQ(KeyPick->EditValue().AsString(), u"Ten");

    struct Case {
        const char* Name;
        int Code;
        int NotInKeyListIndex;
        const char16_t* Expected;
    };
    // Keys 10, 20 and 30 do not include 99, so the last three rows depend on the fallback index
    // alone: -1 means none, 3 is the last of the four pick entries, and 7 lies past the end and
    // gives an empty text, not an error.
    const Case Cases[] = {
        {"listed key", 20, -1, u"Twenty"},
        {"unknown, no fallback", 99, -1, u""},
        {"unknown, fallback entry", 99, 3, u"Other"},
        {"unknown, fallback beyond the pick list", 99, 7, u""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetValue(u"Code", Variant(C.Code));
        // Set in each row, so no fallback carries over from the row before.
        KeyPick->SetNotInKeyListIndex(C.NotInKeyListIndex);
        EXPECT_EQ(KeyPick->DisplayText(), C.Expected);
    }

    EXPECT_EQ(NoteBar->DisplayText(), F(u"Note")->DisplayText()) << "memo text only when the grid draws it";
    Grid->SetDrawMemoText(true);
    EXPECT_EQ(NoteBar->DisplayText(), u"line one\nline two");
    EXPECT_EQ(NoteBar->EditText(), u"line one\nline two");
    // The field keeps its bare LF; the conversion happens only on the way to the editor, which is
    // why EditText above still shows LF.
    EXPECT_EQ(NoteBar->LookupEditText(), u"line one\r\nline two") << "the editor gets CR LF";
    EXPECT_EQ(Grid->EditText(), u"line one\r\nline two");

    // The format pads 5 to 05. Null must bypass it, or an empty cell would look like a stored
    // zero.
    HourBar->SetDisplayFormat(u"00");
    EXPECT_EQ(HourBar->DisplayText(), u"05");
    SetValue(u"Hour", Null());
    EXPECT_EQ(HourBar->DisplayText(), u"") << "a formatted Null shows nothing";
}

// For a bar with a list the step is a direction, not an amount: exactly 1.0 moves forward and any
// other value tried here moves back, so 2.0 takes 20 to 10. The walk covers the three keys, not
// the four pick entries, so 30 wraps to 10 without stopping at Other. From a value outside the
// list, forward enters at the first key and backward at the last.
TEST_F(ValuesFixture, KeyListsStepAndWrapBothWaysAndOnlyOneMeansForward) {
    struct Case {
        const char* Name;
        int From;
        long double Step;
        int Expected;
    };
    const Case Cases[] = {
        {"next", 10, 1.0L, 20},
        {"previous", 20, -1.0L, 10},
        {"wrap forward", 30, 1.0L, 10},
        {"wrap backward", 10, -1.0L, 30},
        {"unknown forward", 99, 1.0L, 10},
        {"unknown backward", 99, -1.0L, 30},
        {"2.0 goes backward", 20, 2.0L, 10},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetValue(u"Code", Variant(C.From));
        KeyPick->StepCellValue(C.Step);
        EXPECT_EQ(F(u"Code")->AsInteger(), C.Expected);
        // The step leaves its value in an open edit; posting it lets the next row start from
        // browse state.
        Table->Post();
    }
}

TEST_F(ValuesFixture, PickListsStepThroughTheOneWriter) {
    int Writes = 0;
    // The handler leaves its flags as they came, so the write goes ahead and is only counted.
    // SetValue writes to the field directly and is not counted, which makes four rows come to four
    // writes.
    Pick->OnUpdateData = [&](TObject*, String&, Variant&, bool&, bool&) { ++Writes; };
    struct Case {
        const char* From;
        long double Step;
        const char16_t* Expected;
    };
    const Case Cases[] = {
        {"Oslo", 1.0L, u"Rome"},
        {"Lima", 1.0L, u"Oslo"},
        {"Oslo", -1.0L, u"Lima"},
        {"Rome", 2.0L, u"Oslo"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.From);
        // From is a narrow string so that SCOPED_TRACE can take it. It is widened here character
        // by character, which is right only while the names are plain ASCII.
        SetValue(u"City", Variant(String(C.From, C.From + strlen(C.From))));
        Pick->StepCellValue(C.Step);
        EXPECT_EQ(F(u"City")->AsString(), C.Expected);
        Table->Post();
    }
    EXPECT_EQ(Writes, 4) << "wraps too go through OnUpdateData";
}

// Regression: a step went through a double, so a Currency cell holding 900000000000000,1234 stepped
// up stored 900000000000001,125, and a Single holding 16777216 kept it, both without a word. A step
// adds in the field's own arithmetic, or beeps and writes nothing.
TEST_F(ValuesFixture, AStepAddsInTheFieldsArithmeticOrBeeps) {
    // Currency counts in ten-thousandths, so a step of 1 adds 10000 to the scaled number:
    // 9000000000000001234 becomes 9000000000000011234. The second row holds the largest 64-bit
    // integer, where that addition would overflow. A single has 24 significant bits: 16777215 + 1
    // gives exactly 16777216, but 16777217 cannot be held, so a step from 16777216 must be refused
    // instead of rounding back to the same value.
    const struct {
        const char16_t* Field;
        Variant Held;
        long double Step;
        Variant Stored; // Null: refused with a beep, the field as held
    } Cases[] = {
        {u"Money", Variant(Currency::FromScaled(9000000000000001234)), 1.0L,
         Variant(Currency::FromScaled(9000000000000011234))},
        {u"Money", Variant(Currency::FromScaled(9223372036854775807)), 1.0L, Null()},
        {u"Money", Variant(Currency::FromScaled(-9000000000000001234)), -1.0L,
         Variant(Currency::FromScaled(-9000000000000011234))},
        {u"Ratio", Variant(16777216.0), 1.0L, Null()},
        {u"Ratio", Variant(16777215.0), 1.0L, Variant(16777216.0)},
    };
    // The fixture makes the Money and Ratio fields but gives them no bars, so this test adds its
    // own.
    Grid->BeginLayout();
    TAxisBarKx* Money = AddBar(u"Money");
    TAxisBarKx* Ratio = AddBar(u"Ratio");
    Grid->EndLayout();
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Held.AsString()));
        SetValue(C.Field, C.Held);
        // The backend's count runs on across rows, so each row compares against its own starting
        // count.
        const int Beeps = HeadlessBackend().BeepCount();
        (String(C.Field) == u"Money" ? Money : Ratio)->StepCellValue(C.Step);
        // A Null in Stored stands for a refusal, and the field must then still show what it held.
        const Variant Expected = VarIsNull(C.Stored) ? C.Held : C.Stored;
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, VarIsNull(C.Stored) ? 1 : 0);
        EXPECT_EQ(Utf16ToUtf8(F(C.Field)->AsString()), Utf16ToUtf8(Expected.AsString()));
        // Drops an accepted step; the held value was already posted by SetValue, and the next row
        // posts its own.
        Table->Cancel();
    }
}

// For a plain number the step is an amount, so -2.0 takes 23 to 21. Null has nothing to add to,
// and the first step in either direction gives 0, not 1 or -1.
TEST_F(ValuesFixture, NumbersStepFromNullToZeroAndStopAtTheFieldsMaximum) {
    SetValue(u"Hour", Null());
    HourBar->StepCellValue(1.0L);
    EXPECT_EQ(F(u"Hour")->AsInteger(), 0);
    Table->Post();
    SetValue(u"Hour", Null());
    HourBar->StepCellValue(-1.0L);
    EXPECT_EQ(F(u"Hour")->AsInteger(), 0);
    Table->Post();

    SetValue(u"Hour", Variant(23));
    // 24 is over the field's maximum. The stepper keeps the field's error to itself, unlike
    // SetValueAsText, which lets it through to the caller.
    EXPECT_NO_THROW(HourBar->StepCellValue(1.0L));
    EXPECT_EQ(F(u"Hour")->AsInteger(), 23) << "past the maximum the value stays";
    EXPECT_FALSE(Grid->DataLink()->InUpdateData()) << "the write guard is reset after the field error";
    HourBar->StepCellValue(-2.0L);
    EXPECT_EQ(F(u"Hour")->AsInteger(), 21);
}

TEST_F(ValuesFixture, CheckBoxesReadAndWriteTheirState) {
    // Null is the grayed state of a Boolean field. The two steps that follow are both 1.0, so the
    // box changes by its present state: grayed to checked, then checked to unchecked.
    SetValue(u"Active", Null());
    EXPECT_EQ(Active->CheckboxState(), cbGrayed);
    Active->StepCellValue(1.0L);
    EXPECT_EQ(Active->CheckboxState(), cbChecked) << "a grayed box becomes checked";
    Active->StepCellValue(1.0L);
    EXPECT_EQ(Active->CheckboxState(), cbUnchecked);
    Table->Post();

    struct Case {
        const char16_t* Text;
        TCheckBoxState Expected;
    };
    // Matching ignores case and the blanks round each part: yes finds Yes in "Y; Yes; 1". The
    // empty text matches the empty part after "N;", and maybe is in neither entry, which leaves
    // the box gray.
    const Case Cases[] = {{u"Y", cbChecked},   {u"yes", cbChecked}, {u"1", cbChecked},
                          {u"N", cbUnchecked}, {u"", cbUnchecked},  {u"maybe", cbGrayed}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf8(C.Text));
        SetValue(u"Flag", Variant(String(C.Text)));
        EXPECT_EQ(FlagBar->CheckboxState(), C.Expected);
    }
    // SetCheckboxState is called inside an edit opened here, and both writes are posted together
    // below.
    Table->Edit();
    FlagBar->SetCheckboxState(cbChecked);
    EXPECT_EQ(F(u"Flag")->AsString(), u"Y") << "the first part of the entry, trimmed";
    FlagBar->SetCheckboxState(cbUnchecked);
    EXPECT_EQ(F(u"Flag")->AsString(), u"N");
    Table->Post();

    // A number with a key list is matched against the list, not read as 1 or 0.
    EXPECT_EQ(KeyPick->CheckboxState(), cbChecked);
    // Code held 10 until now, which is entry 0 and so read as checked. 1 is neither entry 0 (10)
    // nor entry 1 (20), and being the start of 10 does not count as a match.
    SetValue(u"Code", Variant(1));
    EXPECT_EQ(KeyPick->CheckboxState(), cbGrayed) << "neither entry matches 1";
}

// Fault: a check box on a text or memo field without a key list, grey whatever the text, took a
// tick as the text of a key-list entry it lacks and erased the text. Such a box has no state to tick
// to: it beeps and the text stays.
TEST_F(ValuesFixture, ABoxThatCanShowOnlyGreyTakesNoTick) {
    Grid->SetDrawMemoText(true);
    for (TAxisBarKx* Bar : {Name, NoteBar}) {
        SCOPED_TRACE(Utf8(Bar->FieldName()));
        Bar->SetCheckboxes(true);
        ASSERT_EQ(Bar->GetBarType(), ctCheckboxes);
        ASSERT_EQ(Bar->CheckboxState(), cbGrayed);
        const String Held = Bar->Field()->AsString();
        // With an empty text to begin with, an erased field could not be told from one left alone.
        ASSERT_FALSE(Held.empty());
        // Both ways into the box are tried, first the stepper and then SetCheckboxState, and each
        // attempt has to beep exactly once.
        for (const long double Step : {1.0L, -1.0L}) {
            const int Beeps = HeadlessBackend().BeepCount();
            Bar->StepCellValue(Step);
            EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
            EXPECT_EQ(Bar->Field()->AsString(), Held);
        }
        // The dataset is put into edit state first, so a refusal below comes from the box and not
        // from a dataset that is not being edited.
        Table->Edit();
        for (const TCheckBoxState State : {cbChecked, cbUnchecked}) {
            const int Beeps = HeadlessBackend().BeepCount();
            Bar->SetCheckboxState(State);
            EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
            EXPECT_EQ(Bar->Field()->AsString(), Held);
        }
        Table->Cancel();
    }
}

TEST_F(ValuesFixture, AHandledUpdateWritesNothingAndAFieldErrorResetsTheGuard) {
    // Handled tells the writer that the handler has dealt with the value, so the field must not be
    // touched.
    Name->OnUpdateData = [](TObject*, String&, Variant&, bool&, bool& Handled) { Handled = true; };
    Table->Edit();
    Name->SetValueAsText(u"Zed");
    EXPECT_EQ(F(u"Name")->AsString(), u"Ann");
    Name->OnUpdateData = nullptr;
    // 99 is over the maximum of 23, so the field raises in the middle of the write, while the
    // guard is set.
    EXPECT_THROW(HourBar->SetValueAsText(u"99"), EDatabaseError);
    EXPECT_FALSE(Grid->DataLink()->InUpdateData());
    // The writer must put the guard back to what it found, not simply clear it; otherwise a write
    // nested in a guarded update would lift the caller's protection early. The guard does not stop
    // SetValueAsText itself, as Zed is still stored.
    Grid->DataLink()->SetInUpdateData(true);
    Name->SetValueAsText(u"Zed");
    EXPECT_TRUE(Grid->DataLink()->InUpdateData()) << "a guard set by the caller stays";
    EXPECT_EQ(F(u"Name")->AsString(), u"Zed");
    Grid->DataLink()->SetInUpdateData(false);
    Table->Post();
}

// An entry is added only when the editor is showing, the write was not taken by a handler and
// AutoAdd is on. Each part of the test breaks one of these conditions while the MRU list stays
// active throughout.
TEST_F(ValuesFixture, OnlyWritesMadeWhileTheEditorShowsReachTheMRUList) {
    Name->MRUList()->SetActive(true);
    Name->MRUList()->SetAutoAdd(true);
    // The cell editor needs the editing option and the bar selected before SetEditorMode can show
    // it.
    Grid->SetOptions(Grid->Options() | goEditingKx);
    Grid->Selected = Name->Index();
    Table->Edit();
    Name->SetValueAsText(u"Hidden");
    EXPECT_EQ(Name->MRUList()->Items()->Count(), 0) << "no editor shown";

    Grid->SetEditorMode(true);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    ASSERT_TRUE(Grid->InplaceEditor()->Showing());
    Name->OnUpdateData = [](TObject*, String&, Variant&, bool&, bool& Handled) { Handled = true; };
    Name->SetValueAsText(u"Taken");
    EXPECT_EQ(Name->MRUList()->Items()->Count(), 0) << "a handled write adds nothing";
    Name->OnUpdateData = nullptr;
    Name->SetValueAsText(u"Zed");
    ASSERT_EQ(Name->MRUList()->Items()->Count(), 1);
    EXPECT_EQ(Name->MRUList()->Items()->Strings(0), u"Zed");
    Name->MRUList()->SetAutoAdd(false);
    Name->SetValueAsText(u"Kim");
    EXPECT_EQ(Name->MRUList()->Items()->Count(), 1) << "AutoAdd off";
    Table->Cancel();
}

TEST_F(ValuesFixture, TextWrapsOnlyInRowsTallerThanOneLine) {
    // Room for two lines in the canvas font, measured before the bar gets its larger font. The
    // same height is too low for two lines at size 40, so the later check must answer false.
    const int Line = Grid->Interlinear() + 2 * Grid->Canvas()->TextHeight(u"Wg");
    Name->SetWordWrap(false);
    EXPECT_FALSE(Name->CurLineWordWrap(10 * Line)) << "WordWrap off";
    Name->SetWordWrap(true);
    EXPECT_TRUE(Name->CurLineWordWrap(10 * Line));
    EXPECT_FALSE(Name->CurLineWordWrap(Grid->Interlinear()));
    Name->Font()->SetSize(40);
    // A copy is needed because the measuring may change the canvas font in place; comparing the
    // object with itself would prove nothing.
    const std::unique_ptr<TFont> Before(New<TFont>());
    Before->Assign(Grid->Canvas()->Font());
    EXPECT_FALSE(Name->CurLineWordWrap(Line)) << "measured in the bar's larger font";
    EXPECT_TRUE(Grid->Canvas()->Font()->Equals(*Before)) << "the canvas font is put back";

    Grid->VertAxis()->SetCelLens(1, 37);
    EXPECT_EQ(Name->GetCellHeight(1), 37);
}

TEST_F(ValuesFixture, RightToLeftAnswersFollowTheBiDiMode) {
    struct Case {
        TBiDiMode Mode;
        bool Alignment, Reading, ScrollBar;
    };
    // The three answers are separate: without alignment the reading order and scroll bar still
    // turn, and in the reading-only mode the scroll bar stays where it was too.
    const Case Cases[] = {
        {bdLeftToRight, false, false, false},
        {bdRightToLeft, true, true, true},
        {bdRightToLeftNoAlign, false, true, true},
        {bdRightToLeftReadingOnly, false, true, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Mode));
        Name->SetBiDiMode(C.Mode);
        EXPECT_EQ(Name->UseRightToLeftAlignment(), C.Alignment);
        EXPECT_EQ(Name->UseRightToLeftReading(), C.Reading);
        EXPECT_EQ(Name->UseRightToLeftScrollBar(), C.ScrollBar);
    }
    Name->SetBiDiMode(bdRightToLeft);
    // Under this same mode the table above expects mirrored alignment, so the field's explicit
    // right alignment is what changes the answer.
    F(u"Name")->SetAlignment(taRightJustify);
    EXPECT_FALSE(Name->UseRightToLeftAlignment()) << "a field's own alignment is kept";
}

// Lets the tests set or clear the cell's read-only flag the way an event handler would.
class TParamsBar : public TAxisBarKx {
public:
    // The collection creates its bars from this reference, so it has to build a TParamsBar; it is
    // made once and shared.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TParamsBar>(u"TParamsBar", &TAxisBarKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    // The inherited call comes first because it fills the parameters, including the bar's own
    // read-only state; run after it, the override has the last word.
    void GetColCellParams(bool EditMode, TAxisColCellParamsKx* Params) override {
        TAxisBarKx::GetColCellParams(EditMode, Params);
        if (Force >= 0) {
            Params->ReadOnly = Force == 1;
        }
    }
    // 1 forces read-only, 0 forces editable, and -1 leaves the answer of the inherited call.
    int Force = -1;
};

TEST_F(ValuesFixture, CanModifyHonoursTheCellParametersHandler) {
    // A collection of its own, apart from the grid's, so that Add makes TParamsBar objects and the
    // cast below holds. The test frees it itself.
    TGridAxisBarsKx* Bars = New<TGridAxisBarsKx>(Grid, TParamsBar::StaticClass());
    auto* Bar = static_cast<TParamsBar*>(Bars->Add());
    Bar->SetFieldName(u"Name");
    EXPECT_TRUE(Bar->CanModify(false));
    Bar->Force = 1;
    EXPECT_FALSE(Bar->CanModify(false)) << "the handler forbids";
    Bar->Force = 0;
    Bar->SetReadOnly(true);
    EXPECT_TRUE(Bar->CanModify(false)) << "the handler allows a read-only bar";
    Bar->Force = -1;
    EXPECT_FALSE(Bar->CanModify(false));
    Bar->SetReadOnly(false);
    // The argument true asks for the edit to be opened as well; with false the question leaves the
    // dataset's state alone.
    EXPECT_TRUE(Bar->CanModify(true));
    EXPECT_EQ(Table->State(), dsEdit) << "TryEdit puts the dataset into edit state";
    Table->Cancel();
    Bars->Free();
}

TEST_F(ValuesFixture, ABarOutsideAGridAnswersWithoutTheGridsVeto) {
    TGridAxisBarsKx* Bars = New<TGridAxisBarsKx>(nullptr, TAxisBarKx::StaticClass());
    TAxisBarKx* Loose = Bars->Add();
    EXPECT_FALSE(Loose->CanModify(false)) << "no field: nothing to modify";
    // With no grid to supply a dataset, the bar is handed its field directly.
    Loose->SetField(F(u"Name"));
    Grid->SetReadOnly(true);
    EXPECT_TRUE(Loose->CanModify(false)) << "the grid's read-only state is not the loose bar's";
    EXPECT_TRUE(Loose->CellTextEditable());
    EXPECT_FALSE(Loose->GetCellDataIsLink());
    Loose->SetCellDataIsLink(true);
    // Nothing was set for the image, so its link state follows that of the data.
    EXPECT_TRUE(Loose->GetCellImageIsLink());
    EXPECT_EQ(Table->State(), dsBrowse);
    Bars->Free();
}

TEST_F(ValuesFixture, EachGridHasItsOwnLinkTestRecord) {
    TTestAxisGrid* Other = NewGrid();
    EXPECT_NE(Grid->LinkTestColCellParams(), Other->LinkTestColCellParams());
    // The record is kept by the grid, not made afresh on each call, so two calls must give the
    // same pointer.
    EXPECT_EQ(Grid->LinkTestColCellParams(), Grid->LinkTestColCellParams());
    EXPECT_FALSE(Name->GetCellDataIsLink());
    Name->SetCellDataIsLink(true);
    EXPECT_TRUE(Name->GetCellDataIsLink());
}

TEST_F(ValuesFixture, TheListFilterDoublesApostrophes) {
    TMemTableKx* List = MakeTable(u"List");
    AddString(List, u"NAME", 20, true);
    List->Open();
    TDataSource* ListSource = New<TDataSource>(nullptr);
    ListSource->SetDataSet(List);
    Name->DropDownBox()->SetListSource(ListSource);
    // A single apostrophe would end the quoted pattern early, so O'Neil goes in as O''Neil,
    // between the percent signs that mean contains.
    Name->DefaultDropDownBoxApplyTextFilter(List, u"NAME", lsftContainsKx, u"O'Neil");
    EXPECT_EQ(List->Filter(), u"[NAME] like '%O''Neil%'");
    EXPECT_TRUE(List->Filtered());
    Name->DefaultDropDownBoxApplyTextFilter(List, u"NAME", lsftBeginsWithKx, u"");
    EXPECT_EQ(List->Filter(), u"");
    EXPECT_TRUE(List->Filtered()) << "an empty text leaves Filtered as it was";
    // The bar lets go of the source before it is freed, and the source goes before the table it
    // points at.
    Name->DropDownBox()->SetListSource(nullptr);
    ListSource->Free();
    List->Free();
}

} // namespace
} // namespace kx::test
