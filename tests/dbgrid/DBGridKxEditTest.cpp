// Tests of the data grid's cell editor: when a cell may be edited and the editor shown, the
// character path into the editor and the copy of a value from the previous record.
#include "dbgrid/DBGridKxEdit.h"
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/editors/CodePageCasesSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace kx::test {
namespace {

// Records what the character path asks of the in-place search.
class TEditSearchGridKx : public TTestDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TEditSearchGridKx>(u"TEditSearchGridKx", &TTestDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void StartInplaceSearch(const String& Text, int TimeOut, TLocateTextDirectionKx Direction) override {
        SearchTexts.push_back(Text);
        TTestDBGridKx::StartInplaceSearch(Text, TimeOut, Direction);
    }
    std::vector<String> SearchTexts;
};

// People with Price (float) and Done (boolean) besides Id, Name and Code; the grid shows one
// column per field and has the focus.
class EditFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        auto* Price = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Price->SetFieldName(u"Price");
        Price->SetNumericDataType(fdtFloatKx);
        AddBoolean(Table, u"Done");
        OldSeparator = FormatSettings().DecimalSeparator;
    }
    void TearDown() override {
        FormatSettings().DecimalSeparator = OldSeparator;
        DBGridFixture::TearDown();
    }
    void Open(TTestDBGridKx* G = nullptr) {
        G = G != nullptr ? G : Grid;
        OpenWithRows();
        Bind(G);
        G->SetFocus();
        Application()->ProcessMessages();
    }
    void Type(const String& Text, TTestDBGridKx* G = nullptr) {
        G = G != nullptr ? G : Grid;
        for (Char C : Text) {
            PostMessage(G->Handle(), WM_CHAR, C, 0);
        }
        Application()->ProcessMessages();
    }
    // The grid column of the field's column.
    int ColOf(const String& FieldName, TTestDBGridKx* G = nullptr) {
        G = G != nullptr ? G : Grid;
        return G->DataToRawColumn(G->GetFieldColumns(FieldName)->Index());
    }
    void GoTo(const String& FieldName, TTestDBGridKx* G = nullptr) {
        G = G != nullptr ? G : Grid;
        G->SetCol(ColOf(FieldName, G));
    }
    String EditorText(TTestDBGridKx* G = nullptr) {
        G = G != nullptr ? G : Grid;
        TInplaceEdit* E = G->InplaceEditor();
        return E != nullptr && E->Visible() ? E->Text() : String(u"<hidden>");
    }
    Char OldSeparator = u',';
};

TEST_F(EditFixture, TypedTextOpensTheEditorAndReachesTheFieldWhenTheRowChanges) {
    Open();
    GoTo(u"Name");
    Type(u"Zed");
    ASSERT_NE(dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor()), nullptr);
    EXPECT_EQ(Utf8(EditorText()), "Zed");
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann") << "not before the row changes";
    Grid->MoveBy(1);
    Application()->ProcessMessages();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Bob");
    Table->First();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Zed");
}

// Fault: code changed the table's sort while a cell edit was in progress; the table stayed in edit
// and the next post wrote the typed text into the record that the re-sorted rows showed at the
// edited row. The sort change posts the cell's edit into its own record first.
TEST_F(EditFixture, ASortChangeDuringACellEditPostsTheTypedTextToItsOwnRecord) {
    Open();
    GoTo(u"Name");
    Type(u"Zed");
    ASSERT_EQ(Utf8(EditorText()), "Zed");
    Table->SetSortOrder(u"Code DESC");
    Table->CheckBrowseMode();
    std::vector<std::string> Rows;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        Rows.push_back(Utf8(Table->FieldByName(u"Name")->AsString()) + ":" +
                       Utf8(Table->FieldByName(u"Code")->AsString()));
    }
    EXPECT_EQ(Rows, (std::vector<std::string>{"Cid:30", "Bob:20", "Zed:10"}));
}

// Shift+Down selected a rectangle, which keeps the editor hidden; the characters typed then put the
// record into edit state with no editor to take them, and they were lost. They clear the rectangle
// and open the editor, as a click in the cell does.
TEST_F(EditFixture, CharactersTypedOverARectangleClearItAndOpenTheEditor) {
    Open();
    Grid->SetOptions(Grid->Options() | dgMultiSelect);
    GoTo(u"Code");
    HeadlessBackend().KeyStroke(VK_DOWN, true);
    Application()->ProcessMessages();
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    Type(u"74");
    EXPECT_EQ(Utf8(EditorText()), "74");
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    HeadlessBackend().KeyStroke(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 74);
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Bob") << "on the record Shift+Down went to";
}

// Asking whether the cell may be edited puts the record into edit state; when the editor then cannot
// show, no record may stay in that state without it (it would wear the edit glyph and post itself on
// the next move, with nothing typed).
TEST_F(EditFixture, NoTypedCharacterLeavesAnEditThatNoEditorShows) {
    struct Case {
        const char* What;
        std::function<void(TTestDBGridKx*)> Setup;
    };
    const std::vector<Case> Cases = {
        {"whole rows selected", [](TTestDBGridKx* G) { G->SetOptions(G->Options() | dgRowSelect); }},
        {"the focus elsewhere",
         [this](TTestDBGridKx*) {
             TTestDBGridKx* Other = NewGrid();
             Other->SetFocus();
         }},
    };
    Open();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Grid->SetDataSourceProp(nullptr);
        Grid = NewGrid();
        Bind(Grid);
        Grid->SetFocus();
        GoTo(u"Name");
        Application()->ProcessMessages();
        C.Setup(Grid);
        Application()->ProcessMessages();
        Type(u"7");
        EXPECT_EQ(Utf8(EditorText()), "<hidden>");
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann");
    }
}

TEST_F(EditFixture, EscapeInTheEditorRestoresTheField) {
    Open();
    GoTo(u"Name");
    Type(u"Zed");
    ASSERT_EQ(Utf8(EditorText()), "Zed");
    PostMessage(Grid->InplaceEditor()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann") << "the first Esc reads the record again";
    EXPECT_EQ(Utf8(EditorText()), "<hidden>");
    Grid->SetFocus();
    PostMessage(Grid->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(Table->State(), dsBrowse) << "the second cancels the editing";
    Grid->MoveBy(1);
    Table->First();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann");
}

// A "." typed in a numeric column is the locale's separator; other columns keep it.
TEST_F(EditFixture, APointTypedInANumericColumnIsTheLocalesDecimalSeparator) {
    FormatSettings().DecimalSeparator = u',';
    Open();
    GoTo(u"Price");
    Type(u"1.5");
    EXPECT_EQ(Utf8(EditorText()), "1,5");
    Grid->MoveBy(1);
    Table->First();
    EXPECT_DOUBLE_EQ(Table->FieldByName(u"Price")->AsFloat(), 1.5);
    GoTo(u"Name");
    Type(u"a.b");
    EXPECT_EQ(Utf8(EditorText()), "a.b");
}

// A currency cell took 1E20 at Enter without a word: the field checked only its own MinValue and
// MaxValue, and the table refused the value at the post, with the raw conversion message and the
// row left in edit. It is refused at Enter with a beep, as a paste of it is; the cell stays open
// with what was typed, and the record keeps its value.
TEST_F(EditFixture, ACurrencyCellRefusesAValueBeyondTheCurrencyRangeAtEnter) {
    auto* Amount = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Amount->SetFieldName(u"Amount");
    Amount->SetNumericDataType(fdtCurrencyKx);
    Open();
    ASSERT_EQ(Table->FieldByName(u"Amount")->DataType(), ftCurrency);
    std::vector<String> Errors;
    SetErrorBoxHook([&](const String&, const String& Text) { Errors.push_back(Text); });
    TScopeExit Unhook([] { SetErrorBoxHook(nullptr); });
    GoTo(u"Amount");
    Type(u"1E20");
    ASSERT_EQ(Utf8(EditorText()), "1E20");
    const int Beeps = HeadlessBackend().BeepCount();
    PostMessage(Grid->InplaceEditor()->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Utf8(EditorText()), "1E20") << "the cell stays open with what was typed";
    EXPECT_TRUE(Table->FieldByName(u"Amount")->IsNull());
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann");
}

TEST_F(EditFixture, EditingAndShowingTheEditorFollowTheCellAndTheGrid) {
    struct Case {
        const char* Name;
        std::function<void(TTestDBGridKx*)> Setup;
        bool EditAllowed;
        bool CanBeShown;
    };
    const std::vector<Case> Cases = {
        {"a text column", [](TTestDBGridKx*) {}, true, true},
        {"a check-box column",
         [](TTestDBGridKx* G) { G->SetCol(G->DataToRawColumn(G->GetFieldColumns(u"Done")->Index())); }, false, false},
        {"a read-only grid", [](TTestDBGridKx* G) { G->SetReadOnly(true); }, false, true},
        {"no update allowed", [](TTestDBGridKx* G) { G->SetAllowedOperations({alopInsertKx}); }, false, true},
        {"editing off",
         [](TTestDBGridKx* G) {
             TDBGridOptions O = G->Options();
             O.Exclude(dgEditing);
             G->SetOptions(O);
         },
         true, false},
        {"a rectangle selection to clear",
         [](TTestDBGridKx* G) {
             TDBGridOptions O = G->Options();
             O.Include(dgMultiSelect);
             G->SetOptions(O);
             G->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
             G->Selection()->SelectAll();
         },
         true, false},
        // Last: the column's read-only setting goes to the field, which every grid shares.
        {"a read-only column", [](TTestDBGridKx* G) { G->GetFieldColumns(u"Name")->SetReadOnly(true); }, false, true},
    };
    OpenWithRows();
    for (const Case& C : Cases) {
        // Asking whether a cell may be edited puts the dataset into edit state.
        Table->Cancel();
        Grid->SetDataSourceProp(nullptr);
        Grid = NewGrid();
        Bind(Grid);
        Grid->SetFocus();
        Application()->ProcessMessages();
        C.Setup(Grid);
        if (Grid->SelectedField() == nullptr || Grid->SelectedField()->FieldName() != u"Done") {
            GoTo(u"Name");
        }
        Grid->ShowCellEditor();
        EXPECT_EQ(Grid->CellEditAllowed(), C.EditAllowed) << C.Name;
        EXPECT_EQ(Grid->EditorCanBeShown(), C.CanBeShown) << C.Name;
    }
}

TEST_F(EditFixture, AllowedOperationsPermitEditingByOperationAndDatasetState) {
    struct Case {
        const char* Name;
        TDBGridKxAllowedOperations Ops;
        bool Inserting;
        bool Expected;
    };
    const Case Cases[] = {
        {"update", {alopUpdateKx}, false, true},       {"insert only, browsing", {alopInsertKx}, false, false},
        {"nothing, inserting", {}, true, true},        {"append only, inserting", {alopAppendKx}, true, true},
        {"delete only", {alopDeleteKx}, false, false},
    };
    Open();
    for (const Case& C : Cases) {
        Table->Cancel();
        Grid->SetAllowedOperations(C.Ops);
        if (C.Inserting) {
            Table->Insert();
        }
        EXPECT_EQ(Grid->AllowedOperationsPermitEdit(), C.Expected) << C.Name;
        // The columns consult the same answer.
        EXPECT_EQ(Grid->GetFieldColumns(u"Name")->CanModify(false), C.Expected) << C.Name;
    }
    Table->Cancel();
    Grid->SetDataSourceProp(nullptr);
    Grid->SetAllowedOperations({alopUpdateKx});
    EXPECT_FALSE(Grid->AllowedOperationsPermitEdit()) << "an inactive link permits nothing";
}

// Ctrl+' on a record copies the previous record's value of the current column into the editor.
TEST_F(EditFixture, CtrlQuoteCopiesThePreviousRecordsValueAndNothingOnTheFirst) {
    Open();
    GoTo(u"Name");
    HeadlessBackend().KeyStroke(222, false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(Table->State(), dsBrowse) << "nothing on the first record";
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann");
    Table->Next();
    Application()->ProcessMessages();
    HeadlessBackend().KeyStroke(222, false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann");
    EXPECT_EQ(Utf8(EditorText()), "Ann") << "the editor shows the copied value";
    Table->Post();
    Table->Last();
    GoTo(u"Code");
    Grid->SetValueFromPrevRecord();
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 20);
}

// A lookup column copies the key of the previous record and shows its text.
TEST_F(EditFixture, TheCopyOfALookupColumnTakesTheKeyValues) {
    TMemTableKx* Kinds = MakeTable(u"Kinds");
    AddInteger(Kinds, u"Code");
    AddString(Kinds, u"Text", 20, true);
    Kinds->Open();
    for (int C : {10, 20, 30}) {
        Kinds->Append();
        Kinds->FieldByName(u"Code")->SetAsInteger(C);
        Kinds->FieldByName(u"Text")->SetAsString(u"K" + IntToStr(C));
        Kinds->Post();
    }
    OpenWithRows();
    Grid->Columns()->Add()->SetFieldName(u"Name");
    auto* Column = static_cast<TColumnKx*>(Grid->Columns()->Add());
    Column->SetFieldName(u"Code");
    TDBLookupDataKx* Lookup = Column->LookupParams();
    Lookup->SetKeyFieldNames(u"Code");
    Lookup->SetLookupDataSet(Kinds);
    Lookup->SetLookupKeyFieldNames(u"Code");
    Lookup->SetLookupDisplayFieldName(u"Text");
    Bind();
    Grid->SetFocus();
    Application()->ProcessMessages();
    Table->Next();
    Application()->ProcessMessages();
    Grid->SetSelectedIndex(1);
    Grid->SetValueFromPrevRecord();
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 10);
    EXPECT_EQ(Utf8(EditorText()), "K10");
    Table->Post();
    Application()->ProcessMessages();
    EXPECT_EQ(Utf8(Column->DisplayText()), "K10");
    Grid->Free();
    Grids.clear();
    Kinds->Free();
}

// In record-buffer mode the previous record must lie in the buffer's window: on its top row the
// copy does nothing, as the grid has no record above to read.
TEST_F(EditFixture, InRecordBufferModeTheCopyDoesNothingOnTheWindowsTopRow) {
    Grid->SetTryUseMemTableInt(false);
    Open();
    ASSERT_FALSE(Grid->UsesMemTable());
    GoTo(u"Name");
    Table->Next();
    Application()->ProcessMessages();
    ASSERT_EQ(Grid->DataLink()->ActiveRecord(), 1);
    Grid->SetValueFromPrevRecord();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann");
    Table->Cancel();
    Grid->DataLink()->SetActiveRecord(0);
    ASSERT_EQ(Grid->DataLink()->ActiveRecord(), 0);
    Grid->SetValueFromPrevRecord();
    EXPECT_EQ(Table->State(), dsBrowse);
}

// A character outside the basic plane comes as two messages; the grid takes them as one.
TEST_F(EditFixture, ASurrogatePairIsTypedAndSearchedWhole) {
    const String Pair = String(1, Char(0xD83D)) + String(1, Char(0xDE00));
    Open();
    GoTo(u"Name");
    Type(Pair);
    EXPECT_EQ(EditorText(), Pair) << "typed into the editor whole";
    TMsg Left;
    EXPECT_FALSE(PeekMessage(Left, Grid->Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE));

    auto* Search = New<TEditSearchGridKx>(nullptr);
    Search->SetParent(Form);
    Search->SetBounds(0, 0, 300, 200);
    Grids.push_back(Search);
    TDBGridKxOptions SearchOptions = Search->OptionsKx();
    SearchOptions.Include(dghIncSearch);
    Search->SetOptionsKx(SearchOptions);
    Table->Cancel();
    Bind(Search);
    Search->GetFieldColumns(u"Name")->SetReadOnly(true);
    Search->SetFocus();
    Application()->ProcessMessages();
    GoTo(u"Name", Search);
    Type(Pair, Search);
    ASSERT_EQ(Search->SearchTexts.size(), 1u) << "one search step for the pair";
    EXPECT_EQ(Search->SearchTexts[0], Pair);
    EXPECT_EQ(Search->InplaceSearchTimeOut(), DefaultIncSearchTimeOut) << "a typed search's time-out";
    Search->StartInplaceSearch(String(), 700, ltdAllKx);
    Type(u"b", Search);
    EXPECT_EQ(Search->InplaceSearchTimeOut(), 700) << "a running search keeps its own";
    EXPECT_FALSE(PeekMessage(Left, Search->Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE));
}

TEST_F(EditFixture, SpaceStepsACheckBoxCellAndNoTextEditorOpens) {
    Open();
    GoTo(u"Done");
    Type(u" ");
    EXPECT_TRUE(Table->FieldByName(u"Done")->AsBoolean());
    EXPECT_EQ(Utf8(EditorText()), "<hidden>");
    HeadlessBackend().KeyStroke(VK_SPACE, true, false);
    Application()->ProcessMessages();
    EXPECT_FALSE(Table->FieldByName(u"Done")->AsBoolean()) << "Shift+Space steps too";
    Type(u"x");
    EXPECT_EQ(Utf8(EditorText()), "<hidden>") << "a typed character opens no editor";
}

// Ctrl+F in the editor opens the find dialog with the editor's selected text.
TEST_F(EditFixture, CtrlFInTheEditorOpensTheFindDialogWithTheSelectedText) {
    std::vector<std::string> Calls;
    GridFindDialogProc = [&](TCustomDBGridKx* G, const String& Text, const String& FieldName,
                             const TColumnFieldsArrKx& Fields,
                             bool Modal) { Calls.push_back(Utf8(Text) + (Modal ? " modal" : "")); };
    TScopeExit Reset([] { GridFindDialogProc = nullptr; });
    Open();
    GoTo(u"Name");
    Grid->SetEditorMode(true);
    Application()->ProcessMessages();
    Grid->InplaceEditor()->SelectAll();
    Grid->InplaceEditor()->SetFocus();
    HeadlessBackend().KeyStroke(u'F', false, true);
    Application()->ProcessMessages();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0], "Ann modal");
}

// Characters with nothing to act on change nothing and raise nothing.
TEST_F(EditFixture, CharactersWithoutDataOrColumnsChangeNothing) {
    auto TypeAll = [&] {
        for (Char C : String(u"a .\b")) {
            EXPECT_NO_THROW({
                PostMessage(Grid->Handle(), WM_CHAR, C, 0);
                Application()->ProcessMessages();
            });
        }
    };
    Bind();
    Grid->SetFocus();
    Application()->ProcessMessages();
    TypeAll();
    EXPECT_FALSE(Table->Active()) << "a closed dataset";
    OpenWithRows();
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        Grid->Columns()->GetColumn(I)->SetWidth(0);
    }
    TypeAll();
    Table->Cancel();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann") << "zero-width columns";
    Grid->SetDataSourceProp(nullptr);
    TypeAll();
    EXPECT_EQ(Table->RecordCount(), 3) << "no data source";
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann");
}

// A field whose validation refuses the typed text: the row change raises, and the grid, the
// editor and the dataset stay together on the record being edited.
TEST_F(EditFixture, AFieldRefusingTheTypedTextLeavesGridEditorAndRecordTogether) {
    Open();
    Table->FieldByName(u"Name")->OnValidate = [](TField* F) {
        if (F->AsString() == u"Bad") {
            throw Exception(u"refused");
        }
    };
    GoTo(u"Name");
    Type(u"Bad");
    ASSERT_EQ(Utf8(EditorText()), "Bad");
    EXPECT_THROW(Grid->MoveBy(1), Exception);
    Application()->ProcessMessages();
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 1) << "the record stays";
    EXPECT_EQ(Grid->Row() - Grid->TopDataOffset(), Grid->IntMemTable()->CurrentViewRow());
    EXPECT_EQ(Table->State(), dsEdit);
    Table->FieldByName(u"Name")->OnValidate = nullptr;
    Table->Cancel();
    Grid->MoveBy(1);
    EXPECT_EQ(Table->FieldByName(u"Id")->AsInteger(), 2);
    Table->First();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Ann");
}

// In record-buffer mode the current cell goes back to the active record's row, and an open editor
// whose field changed underneath loads the new text.
TEST_F(EditFixture, FollowingTheActiveRecordMovesTheCellAndReloadsTheEditor) {
    Grid->SetTryUseMemTableInt(false);
    Open();
    GoTo(u"Name");
    Grid->SetRow(Grid->TopDataOffset() + 2);
    ASSERT_EQ(Grid->DataLink()->ActiveRecord(), 0);
    Grid->FollowActiveRecord();
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset());
    Grid->SetEditorMode(true);
    Application()->ProcessMessages();
    ASSERT_EQ(Utf8(EditorText()), "Ann");
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"Amy");
    Grid->FollowActiveRecord();
    EXPECT_EQ(Utf8(EditorText()), "Amy");
    Table->Cancel();
}

// A required field left empty while editing gets a dotted red line under the editor's text.
TEST_F(EditFixture, ARequiredFieldLeftEmptyIsMarkedUnderTheEditorsText) {
    Open();
    TField* Name = Table->FieldByName(u"Name");
    Name->SetRequired(true);
    Grid->GetFieldColumns(u"Name")->SetHighlightRequired(true);
    GoTo(u"Name");
    Grid->SetEditorMode(true);
    Application()->ProcessMessages();
    auto* Editor = dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor());
    ASSERT_NE(Editor, nullptr);
    auto RedPixels = [&] {
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetSize(Editor->ClientWidth(), Editor->ClientHeight());
        Bmp->Canvas()->Brush()->SetColor(clWhite);
        Bmp->Canvas()->FillRect(TRect{0, 0, Editor->ClientWidth(), Editor->ClientHeight()});
        Editor->DrawRequiredStateMark(*Bmp->Canvas());
        int Red = 0;
        for (int X = 0; X < Editor->ClientWidth(); ++X) {
            Red += Bmp->Canvas()->Pixel(X, Editor->ClientHeight() - 1) == TColor(255) ? 1 : 0;
        }
        return Red;
    };
    EXPECT_EQ(RedPixels(), 0) << "a field with a value";
    Table->Edit();
    Name->Clear();
    EXPECT_GT(RedPixels(), 0) << "empty while editing";
    // The column's handler has the last word, as it has over the cell's mark.
    TColumnKx* Column = Grid->GetFieldColumns(u"Name");
    std::vector<std::string> Asked;
    bool Answer = false;
    Column->OnCheckDrawRequiredState = [&](TObject* Sender, const String& Text, bool& DrawState) {
        Asked.push_back((Sender == Editor ? "editor " : "other ") + Utf8(Text) + (DrawState ? " wanted" : ""));
        DrawState = Answer;
    };
    EXPECT_EQ(RedPixels(), 0) << "the handler cleared the mark";
    Table->Cancel();
    Answer = true;
    EXPECT_GT(RedPixels(), 0) << "the handler asked for the mark over a value";
    EXPECT_EQ(Asked, (std::vector<std::string>{"editor  wanted", "editor Ann"})) << "the emptied text, then the value";
    Column->OnCheckDrawRequiredState = nullptr;
    EXPECT_EQ(RedPixels(), 0) << "browsing";
    Name->SetRequired(false);
}

// Enter writes the editor's text to the field and closes the editor; the next Enter opens it.
TEST_F(EditFixture, EnterWritesTheTextToTheFieldAndTogglesTheEditor) {
    Open();
    GoTo(u"Name");
    Type(u"Zed");
    HeadlessBackend().KeyStroke(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Zed") << "before the row changes";
    EXPECT_FALSE(Grid->EditorMode());
    HeadlessBackend().KeyStroke(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Utf8(EditorText()), "Zed");
}

TEST_F(EditFixture, TheEditorShowsByItselfOnlyWithAlwaysShowEditor) {
    Open();
    GoTo(u"Name");
    Grid->SetEditorMode(true);
    Application()->ProcessMessages();
    Grid->UpdateEditorShowing();
    EXPECT_EQ(Utf8(EditorText()), "<hidden>");
    TDBGridOptions O = Grid->Options();
    O.Include(dgAlwaysShowEditor);
    Grid->SetOptions(O);
    Grid->UpdateEditorShowing();
    Application()->ProcessMessages();
    EXPECT_EQ(Utf8(EditorText()), "Ann");
}

// The cell editor stored "?" in an 8-bit field for a character its code page lacks, typed or
// pasted, without a beep. It refuses such a character with a beep; a paste holding one is refused
// whole, the cell keeping its text.
TEST_F(EditFixture, ACharacterOutsideTheCodePageOfAn8BitFieldIsRefusedByTheCell) {
    AddString(Table, u"Ansi", 20, false);
    Open();
    for (const bool Paste : {false, true}) {
        for (const TCodePageCase& Case : CodePageCases) {
            SCOPED_TRACE(Utf8(String(Paste ? u"pasted " : u"typed ") + Case.Input));
            Table->Edit();
            Table->FieldByName(u"Ansi")->SetAsString(u"old");
            Table->Post();
            GoTo(u"Ansi");
            const bool Whole = String(Case.Typed) == Case.Input;
            const int Beeps = HeadlessBackend().BeepCount();
            String Kept;
            if (Paste) {
                Grid->ShowCellEditor();
                Application()->ProcessMessages();
                Grid->InplaceEditor()->SelectAll();
                Clipboard()->SetAsText(Case.Input);
                SendMessage(Grid->InplaceEditor()->Handle(), WM_PASTE, 0, 0);
                EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Whole ? 0 : 1);
                Kept = Whole ? Case.Input : u"old";
            } else {
                Type(Case.Input); // over the text, which a typed character opening the editor selects
                EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Case.TypedBeeps);
                Kept = Case.Typed;
            }
            EXPECT_EQ(Utf8(EditorText()), Utf8(Kept));
            if (Table->State() != dsBrowse) {
                Table->Post();
            }
            EXPECT_EQ(Utf8(Table->FieldByName(u"Ansi")->AsString()), Utf8(Kept));
            Grid->HideCellEditor();
        }
    }
}

} // namespace
} // namespace kx::test
