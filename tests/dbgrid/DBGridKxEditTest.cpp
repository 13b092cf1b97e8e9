// Tests of the data grid's cell editor: when a cell may be edited and the editor shown, the
// character path into the editor and the copy of a value from the previous record.
#include "dbgrid/DBGridKxEdit.h"
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {
namespace {

// The in-place search is a later feature: the double records what the character path asks of it.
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

} // namespace
} // namespace kx::test
