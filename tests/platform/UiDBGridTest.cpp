// Tests of the plain data grid over an array-backed dataset: columns from fields and from the
// Columns collection, key and mouse navigation, in-place editing that posts on leaving the row
// (and keeps the typed text when the post is refused), Esc, boolean cells, and a rendering.
#include "platform/ui/DBGrid.h"

#include "ArrayDataSet.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace kx {
namespace {

using test::TArrayDataSet;

class UiDBGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Table = New<TArrayDataSet>(nullptr);
        Table->FieldDefs().Add(u"ID", ftInteger);
        Table->FieldDefs().Add(u"Name", ftString, 12);
        Table->FieldDefs().Add(u"Done", ftBoolean);
        for (int I = 1; I <= 20; ++I) {
            Table->AddRow({Variant(I), Variant(u"Row " + IntToStr(I)), Variant(I % 2 == 0)});
        }
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Table->Open();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(40, 40, 360, 240);
        Grid = New<TDBGrid>(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(8, 8, 340, 200);
        Grid->SetDataSource(Source);
        Form->Show();
        Focus();
    }
    void TearDown() override {
        Form->Free();
        Source->Free();
        Table->Free();
        SetErrorBoxHook(nullptr);
    }

    void Focus() {
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void Key(Word K, bool Shift = false, bool Ctrl = false) {
        HeadlessBackend().KeyStroke(K, Shift, Ctrl);
        Application()->ProcessMessages();
    }
    void Type(const String& Text) {
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }
    void ClickCell(int Col, int Row) {
        const TRect R = Grid->CellRect(Col, Row);
        HeadlessBackend().ClickWindow(Grid->Handle(), {R.Left + R.Width() / 2, R.Top + R.Height() / 2});
        Application()->ProcessMessages();
        Clock.Advance(1000);
    }
    int Id() { return Table->FieldByName(u"ID")->AsInteger(); }

    TVirtualClockScope Clock;
    std::vector<String> Errors;
    TArrayDataSet* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBGrid* Grid = nullptr;
};

TEST_F(UiDBGridTest, ColumnsComeFromFieldsOrFromTheCollection) {
    EXPECT_EQ(Grid->ColumnCount(), 3);
    EXPECT_EQ(Grid->SelectedField(), Table->FieldByName(u"ID"));

    TColumn* Name = Grid->Columns()->Add();
    Name->SetFieldName(u"Name");
    Name->Title()->SetCaption(u"Title");
    Name->SetWidth(90);
    TColumn* Hidden = Grid->Columns()->Add();
    Hidden->SetFieldName(u"ID");
    Hidden->SetVisible(false);
    EXPECT_EQ(Grid->ColumnCount(), 1);
    EXPECT_EQ(Grid->SelectedField(), Table->FieldByName(u"Name"));
    EXPECT_EQ(Grid->CellRect(0, 0).Width(), 90);
    Grid->Canvas()->StartRecording();
    Grid->Repaint();
    bool TitleDrawn = false;
    for (const TCanvasCall& Call : Grid->Canvas()->StopRecording()) {
        TitleDrawn = TitleDrawn || Call.Text == u"Title";
    }
    EXPECT_TRUE(TitleDrawn);
}

// A column without a width of its own is as wide as its field's display width in digits or its title,
// whichever is wider; a column with a width keeps it. Columns added in an update bracket are resolved
// when it closes.
TEST_F(UiDBGridTest, AColumnWithoutAWidthTakesItsFieldsOrItsTitlesWidth) {
    TCanvas* C = Grid->Canvas();
    TField* Name = Table->FieldByName(u"Name");
    auto Natural = [&](const String& Title) {
        return std::max(Name->DisplayWidth() * C->TextWidth(u"0"), C->TextWidth(Title)) + 4;
    };
    EXPECT_EQ(Grid->CellRect(1, 0).Width(), Natural(Name->DisplayLabel()));

    const String LongTitle = u"A title wider than twelve digits";
    ASSERT_GT(C->TextWidth(LongTitle), Name->DisplayWidth() * C->TextWidth(u"0"));
    {
        TCollectionUpdate Bracket(*Grid->Columns());
        TColumn* Titled = Grid->Columns()->Add();
        Titled->SetFieldName(u"Name");
        Titled->Title()->SetCaption(LongTitle);
        TColumn* Sized = Grid->Columns()->Add();
        Sized->SetFieldName(u"ID");
        Sized->SetWidth(33);
        EXPECT_EQ(Grid->ColumnCount(), 3);
    }
    ASSERT_EQ(Grid->ColumnCount(), 2);
    EXPECT_EQ(Grid->CellRect(0, 0).Width(), std::min(Natural(LongTitle), 300));
    EXPECT_EQ(Grid->CellRect(1, 0).Width(), 33);
}

TEST_F(UiDBGridTest, KeysMoveTheCurrentRowAndColumn) {
    struct Case {
        Word Key;
        bool Shift;
        bool Ctrl;
        int Id;
        int Col;
        const char* What;
    };
    const Case Cases[] = {
        {VK_DOWN, false, false, 2, 0, "down"},
        {VK_DOWN, false, false, 3, 0, "down again"},
        {VK_UP, false, false, 2, 0, "up"},
        {VK_RIGHT, false, false, 2, 1, "right"},
        {VK_TAB, false, false, 2, 2, "tab"},
        {VK_TAB, false, false, 3, 0, "tab past the last column wraps to the next row"},
        {VK_TAB, true, false, 2, 2, "shift+tab wraps back"},
        {VK_END, false, true, 20, 2, "ctrl+end"},
        {VK_HOME, false, true, 1, 0, "ctrl+home"},
        {VK_NEXT, false, false, 1 + 0, 0, "page down"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const int Before = Id();
        Key(C.Key, C.Shift, C.Ctrl);
        if (C.Key == VK_NEXT) {
            EXPECT_GT(Id(), Before + 5);
        } else {
            EXPECT_EQ(Id(), C.Id);
        }
        EXPECT_EQ(Grid->SelectedIndex(), C.Col);
    }
}

TEST_F(UiDBGridTest, MouseClickSelectsACellAndTheWheelScrolls) {
    ClickCell(1, 3);
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    const TPoint Inside = HeadlessBackend().ScreenPoint(Grid->Handle(), {50, 50});
    HeadlessBackend().Wheel(Inside, -WHEEL_DELTA);
    Application()->ProcessMessages();
    EXPECT_EQ(Id(), 5);
    // A click on the current cell starts editing.
    ClickCell(1, 4);
    EXPECT_TRUE(Grid->EditorMode());
}

TEST_F(UiDBGridTest, TypingEditsTheCellAndLeavingTheRowPosts) {
    Key(VK_RIGHT);
    Type(u"Zed");
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"Zed");
    EXPECT_EQ(Table->State(), dsEdit);
    Key(VK_DOWN);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"Zed");
    EXPECT_EQ(Id(), 2);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(UiDBGridTest, F2EditsAndMovingToAnotherColumnWritesTheField) {
    Key(VK_RIGHT);
    Key(VK_F2);
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"Row 1");
    Key(VK_END);
    Type(u"!");
    Key(VK_TAB);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Row 1!");
    EXPECT_EQ(Table->State(), dsEdit); // the row is still being edited
    EXPECT_EQ(Grid->SelectedIndex(), 2);
}

// The cell editor always opened left-aligned, so the number of a right-aligned column jumped to the
// cell's left edge when F2 opened it. It keeps the side the cell painted it on, and moving to a
// left-aligned column brings the left side back.
TEST_F(UiDBGridTest, TheCellEditorKeepsTheColumnsAlignment) {
    Table->Edit();
    Table->FieldByName(u"ID")->SetAsInteger(7);
    Table->FieldByName(u"Name")->SetAsString(u"W");
    Table->Post();
    const struct {
        int Moves; // right-arrow presses from the first column
        bool Right;
        const char* What;
    } Cases[] = {{0, true, "the integer column"}, {1, false, "the string column"}, {-1, true, "back to the integer"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->SetEditorMode(false);
        for (int I = 0; I < Case.Moves; ++I) {
            Key(VK_RIGHT);
        }
        if (Case.Moves < 0) {
            Key(VK_LEFT);
        }
        Key(VK_F2);
        ASSERT_TRUE(Grid->EditorMode());
        TCustomEdit* Editor = Grid->InplaceEditor();
        EXPECT_TRUE(Editor->Focused());
        Editor->SetSelStart(0);
        Editor->SetSelLength(0);
        Editor->Repaint();
        Application()->ProcessMessages();
        const TWindowImage Image = GetWindowImage(Editor->Handle());
        int First = Image.Width, Last = -1;
        for (int Y = 0; Y < Image.Height; ++Y) {
            for (int X = 0; X < Image.Width; ++X) {
                if (Image.PixelColor(X, Y) == 0) {
                    First = std::min(First, X);
                    Last = std::max(Last, X);
                }
            }
        }
        ASSERT_GE(Last, 0);
        if (Case.Right) {
            EXPECT_GT(First, Image.Width / 2);
            EXPECT_GT(Last, Image.Width - 8);
        } else {
            EXPECT_LT(Last, Image.Width / 2);
        }
    }
}

// Regression: F2 toggled the editor. After a click had opened it, F2 closed it, End then moved to
// the last column and typing replaced that cell's text.
TEST_F(UiDBGridTest, F2OpensTheEditorAndNeverClosesIt) {
    ClickCell(1, 0);
    ClickCell(1, 0); // a click on the current cell opens the editor
    ASSERT_TRUE(Grid->EditorMode());
    Key(VK_F2);
    EXPECT_TRUE(Grid->EditorMode());
    Key(VK_END);
    Type(u"x");
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"Row 1x");
    Key(VK_F2);
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"Row 1x") << "a second F2 keeps what was typed";
    Key(VK_DOWN);
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"Row 1x");
    EXPECT_EQ(Table->Rows()[0].Values[0].AsInteger(), 1);
}

// A BeforePost that raises leaves the dataset in edit state; the grid must keep the row, the
// field and the editor with what the user typed instead of showing the stored value again.
TEST_F(UiDBGridTest, RefusedPostKeepsTheRowInEditWithTheTypedText) {
    Table->BeforePost = [](TDataSet*) { throw EDatabaseError(u"Name must be unique"); };
    Key(VK_RIGHT);
    Type(u"Dup");
    Key(VK_DOWN);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], u"Name must be unique.");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Dup");
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"Dup");
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"Row 1");
}

// After a refused post the row stays in edit; a click on another cell of that row must take the
// editor, and what is typed next, to the clicked column. The real modal error box runs here (its
// nested loop disables the form and swallows the click's button-up), as it does in the program.
TEST_F(UiDBGridTest, ClickAfterRefusedPostMovesTheEditorToTheClickedColumn) {
    struct Case {
        bool LeaveByKey;
        int LeaveCol;
        const char* What;
    };
    const Case Cases[] = {
        {false, 0, "left by a click on another row's first column"},
        {false, 1, "left by a click on another row's edited column"},
        {true, 0, "left by the down key"},
    };
    SetErrorBoxHook(nullptr);
    int Boxes = 0;
    HeadlessBackend().OnWait = [&] {
        ++Boxes;
        HeadlessBackend().KeyStroke(VK_RETURN);
    };
    Table->BeforePost = [](TDataSet* DataSet) {
        if (DataSet->FieldByName(u"Name")->AsString().rfind(u"+", 0) != 0) {
            throw EDatabaseError(u"The name must start with +");
        }
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Boxes = 0;
        ClickCell(1, 0);
        Type(u"7");
        if (C.LeaveByKey) {
            Key(VK_DOWN);
        } else {
            ClickCell(C.LeaveCol, 3);
        }
        ASSERT_EQ(Boxes, 1);
        ASSERT_EQ(Table->State(), dsEdit);
        ClickCell(0, 0);
        ClickCell(1, 0);
        Type(u"+5");
        EXPECT_EQ(Grid->SelectedIndex(), 1);
        ASSERT_TRUE(Grid->EditorMode());
        EXPECT_EQ(Grid->InplaceEditor()->Left(), Grid->CellRect(1, 0).Left + 1);
        EXPECT_EQ(Grid->InplaceEditor()->Text(), u"+5");
        Key(VK_DOWN);
        EXPECT_EQ(Boxes, 1);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Table->Rows()[0].Values[0].AsInteger(), 1);
        EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"+5");
    }
    HeadlessBackend().OnWait = nullptr;
}

TEST_F(UiDBGridTest, EscapeDropsTheTextThenCancelsTheRow) {
    Key(VK_RIGHT);
    Type(u"abc");
    Key(VK_TAB); // the text is now in the field, the row still in edit
    Key(VK_LEFT, true);
    Key(VK_F2);
    Type(u"x");
    Key(VK_ESCAPE);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"abc");
    EXPECT_EQ(Table->State(), dsEdit);
    Key(VK_ESCAPE);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Row 1");
}

TEST_F(UiDBGridTest, BooleanCellsToggleBySpaceAndClick) {
    Key(VK_END);
    EXPECT_EQ(Grid->SelectedField(), Table->FieldByName(u"Done"));
    Key(VK_SPACE);
    EXPECT_TRUE(Table->FieldByName(u"Done")->AsBoolean());
    EXPECT_FALSE(Grid->EditorMode());
    Key(VK_DOWN);
    EXPECT_TRUE(Table->Rows()[0].Values[2].AsBoolean());
    ClickCell(2, 1); // row 2 (ID 2) was true
    EXPECT_EQ(Id(), 2);
    EXPECT_FALSE(Table->FieldByName(u"Done")->AsBoolean());
}

TEST_F(UiDBGridTest, ReadOnlyColumnsAndGridsRefuseEditing) {
    TColumn* Id = Grid->Columns()->Add();
    Id->SetFieldName(u"ID");
    Id->SetReadOnly(true);
    Grid->Columns()->Add()->SetFieldName(u"Name");
    Type(u"7");
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Table->State(), dsBrowse);
    Grid->SetReadOnly(true);
    Key(VK_RIGHT);
    Type(u"7");
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Table->State(), dsBrowse);
}

// Regression: on an empty dataset an edit becomes an insert, so typing into the empty grid of a
// page that adds rows only by its buttons created a row behind their back.
TEST_F(UiDBGridTest, AGridThatMayNotInsertLeavesAnEmptyDatasetAlone) {
    struct Case {
        const char* What;
        std::function<void()> Action;
    };
    const Case Cases[] = {
        {"typing", [this] { Type(u"x"); }},
        {"Enter, then typing", [this] { Key(VK_RETURN), Type(u"x"); }},
        {"F2, then typing", [this] { Key(VK_F2), Type(u"x"); }},
        {"Space in a check-box column", [this] { Key(VK_END), Key(VK_SPACE); }},
        {"paste", [this] { Key(VK_F2), Key(u'V', false, true); }},
    };
    Clipboard()->SetAsText(u"pasted");
    TArrayDataSet* Empty = New<TArrayDataSet>(nullptr);
    Empty->FieldDefs().Assign(&Table->FieldDefs());
    Empty->Open();
    Source->SetDataSet(Empty);
    Grid->SetAllowedOperations(TDBGridAllowedOperations{alopUpdate});
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Key(VK_HOME);
        C.Action();
        EXPECT_EQ(Empty->State(), dsBrowse);
        EXPECT_FALSE(Grid->EditorMode());
        EXPECT_EQ(Empty->RecordCount(), 0);
    }
    // A grid that may insert still does: the setting, not the emptiness, holds the edit back.
    Grid->SetAllowedOperations(TDBGridAllowedOperations{alopUpdate, alopInsert});
    Key(VK_HOME);
    Type(u"x");
    EXPECT_EQ(Empty->State(), dsInsert);
    Empty->Cancel();
    Source->SetDataSet(Table);
    Empty->Free();
    EXPECT_TRUE(Errors.empty());
}

// Regression: the cell editor took any length and the field cut the text when the row was posted.
TEST_F(UiDBGridTest, TheCellEditorHoldsNoMoreThanTheFieldTakes) {
    Key(VK_RIGHT); // Name, 12 characters
    Type(u"abcdefghijklmnop");
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"abcdefghijkl");
    Key(VK_BACK);
    Clipboard()->SetAsText(u"0123456789");
    Key(u'V', false, true);
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"abcdefghijk0"); // cut while pasting, where it shows
    Key(VK_DOWN);
    EXPECT_EQ(Table->Rows()[0].Values[1].AsString(), u"abcdefghijk0");
    Grid->SetSelectedIndex(0);
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->MaxLength(), 0); // a number column has no text limit
}

// Regression: the cell editor stays read-only while the dataset browses and only a typed character
// put the dataset in edit, so the first paste, cut or delete in a cell did nothing.
TEST_F(UiDBGridTest, PasteCutAndDeleteChangeTheCellAtTheFirstStroke) {
    struct Case {
        const char* What;
        std::function<void()> Action;
        const char16_t* Text;
        const char16_t* Clip; // on the clipboard afterwards
    };
    const Case Cases[] = {
        {"Ctrl+V", [this] { Key(u'V', false, true); }, u"pasted", u"pasted"},
        {"Shift+Insert", [this] { Key(VK_INSERT, true); }, u"pasted", u"pasted"},
        {"paste message", [this] { SendMessage(Grid->InplaceEditor()->Handle(), WM_PASTE, 0, 0); }, u"pasted",
         u"pasted"},
        {"Ctrl+X", [this] { Key(u'X', false, true); }, u"", u"Row 1"},
        {"Shift+Delete", [this] { Key(VK_DELETE, true); }, u"", u"Row 1"},
        {"Delete", [this] { Key(VK_DELETE); }, u"", u"pasted"},
        {"clear message", [this] { SendMessage(Grid->InplaceEditor()->Handle(), WM_CLEAR, 0, 0); }, u"", u"pasted"},
    };
    Key(VK_RIGHT);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Clipboard()->SetAsText(u"pasted");
        Key(VK_F2); // the editor shows the cell's text, all selected
        ASSERT_TRUE(Grid->EditorMode());
        ASSERT_EQ(Table->State(), dsBrowse);
        C.Action();
        EXPECT_EQ(Table->State(), dsEdit);
        EXPECT_EQ(Grid->InplaceEditor()->Text(), C.Text);
        EXPECT_EQ(Clipboard()->AsText(), C.Clip);
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
        ASSERT_EQ(Table->State(), dsBrowse);
        ASSERT_EQ(Table->FieldByName(u"Name")->AsString(), u"Row 1");
    }
}

TEST_F(UiDBGridTest, RendersTitlesIndicatorAndCells) {
    Key(VK_DOWN);
    Key(VK_RIGHT);
    Type(u"Editing");
    Form->Update();
    const TWindowImage Image = GetWindowImage(Form->Handle());
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(Image.Width, Image.Height);
    for (int Y = 0; Y < Image.Height; ++Y) {
        std::memcpy(Bmp->ScanLine(Y), &Image.Pixels[static_cast<size_t>(Y) * Image.Width],
                    static_cast<size_t>(Image.Width) * 4);
    }
    SaveSurfacePng(*Bmp, Utf8ToUtf16(::testing::TempDir() + "kx_ui_dbgrid.png"));
    // The title row is button face; the cell of row 1, column 0 is window colour.
    const TRect Title = Grid->CellRect(0, -1);
    const TPoint G = Grid->ClientOrigin();
    const TPoint F = Form->ClientOrigin();
    const int Ox = G.X - F.X;
    const int Oy = G.Y - F.Y;
    EXPECT_EQ(Image.PixelColor(Ox + Title.Right - 4, Oy + Title.Top + 3), static_cast<Integer>(ColorToRGB(clBtnFace)));
    const TRect Cell = Grid->CellRect(1, 2);
    EXPECT_EQ(Image.PixelColor(Ox + Cell.Right - 3, Oy + Cell.Top + 2), static_cast<Integer>(ColorToRGB(clWindow)));
}

} // namespace
} // namespace kx
