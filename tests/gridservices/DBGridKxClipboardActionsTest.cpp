// DBGridKxClipboardActionsTest.cpp: delete and clear of the selection with their questions, paste
// from the clipboard's formats, copy's six blocks and the road from one grid to another.
#include "gridservices/DBGridKxClipboardActions.h"

#include "gridservices/DBGridKxImport.h"
#include "tests/gridservices/GridServicesTestSupport.h"

namespace kx::test {
namespace {

using namespace std::string_literals;

class GridClipboardTest : public GridServicesFixture {
protected:
    void SelectRows(std::initializer_list<int> Ids) {
        for (int Id : Ids) {
            Go(Id);
            Grid->SelectedRows()->SetCurrentRowSelected(true);
        }
    }
    void SelectRect(int Col1, int Id1, int Col2, int Id2) {
        Grid->Selection()->Rect()->Select(Col1, BM(Id1), false);
        Grid->Selection()->Rect()->Select(Col2, BM(Id2), true);
        ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    }
};

struct DeleteCase {
    const char* What;
    TDBGridKxSelectionType Kind;
    std::vector<Word> Keys; // the answers to the questions asked
    const char* Question;   // nullptr: none asked
    const char* Expected;
};

// The question follows the selection kind; OK goes on, Cancel leaves everything. Records are
// deleted, a rectangle or columns cleared.
TEST_F(GridClipboardTest, DeleteAsksByKindAndDeletesOrClears) {
    const DeleteCase Cases[] = {
        {"one selected row", gstRecordBookmarks, {VK_RETURN}, "Delete record?", "1 Ann 10|3 Cid 30|4 Dan 40|5 Eve 50"},
        {"two selected rows",
         gstRecordBookmarks,
         {VK_RETURN},
         "Удалить 2 выбранных записей?",
         "1 Ann 10|3 Cid 30|5 Eve 50"},
        {"two selected rows, cancelled",
         gstRecordBookmarks,
         {VK_ESCAPE},
         "Удалить 2 выбранных записей?",
         FivePeople.c_str()},
        {"everything", gstAll, {VK_RETURN}, "Удалить все записи?", ""},
        {"a rectangle",
         gstRectangle,
         {VK_RETURN},
         "Очистить выделенные ячейки?",
         "1 Ann 10|2 ~ ~|3 ~ ~|4 Dan 40|5 Eve 50"},
        {"a rectangle, cancelled", gstRectangle, {VK_ESCAPE}, "Очистить выделенные ячейки?", FivePeople.c_str()},
        {"columns: no question", gstColumns, {}, nullptr, "1 ~ 10|2 ~ 20|3 ~ 30|4 ~ 40|5 ~ 50"},
    };
    for (const DeleteCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        switch (Case.Kind) {
        case gstRecordBookmarks:
            SelectRows(std::string(Case.What).starts_with("one") ? std::initializer_list<int>{2}
                                                                 : std::initializer_list<int>{2, 4});
            break;
        case gstRectangle:
            SelectRect(1, 2, 2, 3);
            break;
        case gstColumns:
            Grid->Selection()->Columns()->Select(Col(1), false);
            break;
        default:
            Grid->Selection()->SelectAll();
            break;
        }
        Go(1);
        AnswerBoxes(Case.Keys);
        DeleteGridSelection(Grid, false);
        EXPECT_EQ(BoxTexts.size(), Case.Question != nullptr ? 1u : 0u);
        if (Case.Question != nullptr && !BoxTexts.empty()) {
            EXPECT_EQ(Utf8(BoxTexts.front()), Case.Question);
        }
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Dump(), Case.Expected);
    }
}

TEST_F(GridClipboardTest, DeleteWithoutConfirmationOrSelection) {
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgConfirmDelete});
    AnswerBoxes({});
    SelectRows({1, 5});
    DeleteGridSelection(Grid, false);
    EXPECT_EQ(Dump(), "2 Bob 20|3 Cid 30|4 Dan 40");
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    DeleteGridSelection(Grid, false);
    EXPECT_EQ(Dump(), "2 Bob 20|3 Cid 30|4 Dan 40") << "nothing selected: nothing deleted";
    DeleteGridSelection(Grid, true);
    EXPECT_EQ(Dump(), "") << "ForceAll deletes every record";
    EXPECT_TRUE(BoxTexts.empty());
}

// Clearing a rectangle passes over read-only columns and comes back to the record it started on.
TEST_F(GridClipboardTest, ClearingARectangleSkipsReadOnlyColumnsAndRestoresThePosition) {
    Col(2)->SetReadOnly(true);
    SelectRect(0, 2, 2, 4);
    Go(5);
    AnswerBoxes({VK_RETURN});
    DeleteGridSelection(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|~ ~ 20|~ ~ 30|~ ~ 40|5 Eve 50");
    EXPECT_EQ(Utf8(Table->FieldByName(u"Name")->AsString()), "Eve");

    // A dataset that cannot be modified keeps every value.
    FillPeople();
    Col(2)->SetReadOnly(false);
    SelectRect(0, 2, 2, 4);
    Table->SetReadOnly(true);
    AnswerBoxes({VK_RETURN});
    DeleteGridSelection(Grid, false);
    Table->SetReadOnly(false);
    EXPECT_EQ(Dump(), FivePeople);
}

// A rectangle whose top record was deleted since it was selected: clearing it or pasting onto it
// used to go to the deleted record's bookmark and fail.
TEST_F(GridClipboardTest, RectangleWithADeletedCornerRecordIsLeftAlone) {
    SelectRect(1, 2, 2, 3);
    Go(2);
    Table->Delete();
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    Go(1);
    AnswerBoxes({VK_RETURN});
    EXPECT_NO_THROW(DeleteGridSelection(Grid, false));
    Clipboard()->SetAsText(u"x");
    EXPECT_NO_THROW(PasteClipboardToGrid(Grid, false));
    EXPECT_EQ(Dump(), "1 Ann 10|3 Cid 30|4 Dan 40|5 Eve 50");
    EXPECT_EQ(CurrentId(), 1);
}

// The interchange format wins over text that says otherwise; an empty interchange block (a copy of
// an empty table) carries nothing, and the text is taken.
TEST_F(GridClipboardTest, PasteTakesTheInterchangeFormatFirstUnlessItIsEmpty) {
    const TBytes OneCell{'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 1, 0, 0, 0, 1, 0, 7, 2, 0, 0, 0, 'k', 0, 0};
    Go(2);
    Grid->SetSelectedIndex(1);
    Clipboard()->Open();
    Clipboard()->SetAsText(u"text");
    Clipboard()->SetAsData(CF_KXDBIF, OneCell);
    Clipboard()->Close();
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 k 20|3 Cid 30|4 Dan 40|5 Eve 50");

    Clipboard()->Open();
    Clipboard()->SetAsText(u"text");
    Clipboard()->SetAsData(CF_KXDBIF, TBytes());
    Clipboard()->Close();
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 text 20|3 Cid 30|4 Dan 40|5 Eve 50");
}

// Paste takes the Unicode text before the 8-bit text, and the whole block (terminator included)
// goes to the reader.
TEST_F(GridClipboardTest, PasteTakesUnicodeTextBeforeAnsiText) {
    Go(2);
    Grid->SetSelectedIndex(1);
    Clipboard()->Open();
    Clipboard()->SetAsData(CF_TEXT, AnsiBytes("ansi\0"s));
    Clipboard()->SetAsData(CF_UNICODETEXT, Utf16Bytes(std::u16string(u"щётка\0", 6)));
    Clipboard()->Close();
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 щётка 20|3 Cid 30|4 Dan 40|5 Eve 50");

    Clipboard()->Clear();
    Clipboard()->SetAsData(CF_TEXT, AnsiBytes("ansi\0"s));
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 ansi 20|3 Cid 30|4 Dan 40|5 Eve 50");

    Clipboard()->Clear();
    PasteClipboardToGrid(Grid, false);
    EXPECT_EQ(Dump(), "1 Ann 10|2 ansi 20|3 Cid 30|4 Dan 40|5 Eve 50") << "an empty clipboard changes nothing";
}

// The unit's start-up gives the grid its paste and delete: Ctrl+V pastes the clipboard's text, and
// Ctrl+Delete on a rectangle clears it after the question.
TEST_F(GridClipboardTest, KeysReachPasteAndDeleteThroughTheHooks) {
    Grid->SetEditActions({geaPasteKx, geaDeleteKx});
    Go(2);
    Grid->SetSelectedIndex(1);
    Clipboard()->SetAsText(u"Zoe\t7");
    HeadlessBackend().KeyStroke(u'V', false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(Dump(), "1 Ann 10|2 Zoe 7|3 Cid 30|4 Dan 40|5 Eve 50");

    SelectRect(1, 3, 1, 4);
    AnswerBoxes({VK_RETURN});
    HeadlessBackend().KeyStroke(VK_DELETE, false, true);
    Application()->ProcessMessages();
    EXPECT_EQ(BoxTexts.size(), 1u);
    EXPECT_EQ(Dump(), "1 Ann 10|2 Zoe 7|3 ~ 30|4 ~ 40|5 Eve 50");
}

} // namespace
} // namespace kx::test
