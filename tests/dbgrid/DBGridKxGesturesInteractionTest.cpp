// A whole session with the mouse on a 30-row, 6-column grid: rows selected, a cell edited and
// posted, a column sized by the line and moved, a record moved by the indicator; then the table's
// contents and the column order.
#include "platform/rtl/Unicode.h"
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {

class DBGridMouseSessionTest : public DBGridMouseFixture {
protected:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
        Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghRecordMoving});
        Table->Close();
        AddInteger(Table, u"Extra");
        AddString(Table, u"Note", 20, true);
        Table->Open();
        Table->EmptyTable();
        Table->DisableControls();
        for (int I = 1; I <= 30; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Table->FieldByName(u"Code")->SetAsInteger(10 * I);
            Table->FieldByName(u"Done")->SetAsBoolean(false);
            Table->FieldByName(u"Extra")->SetAsInteger(I);
            Table->FieldByName(u"Note")->SetAsString(u"note");
            Table->Post();
        }
        Table->First();
        Table->EnableControls();
        Application()->ProcessMessages();
    }
    std::vector<int> Ids(int Count) {
        std::vector<int> Result;
        const TBookmark Mark = Table->GetBookmark();
        Table->DisableControls();
        Table->First();
        for (int I = 0; I < Count && !Table->Eof(); ++I, Table->Next()) {
            Result.push_back(Table->FieldByName(u"Id")->AsInteger());
        }
        Table->GotoBookmark(Mark);
        Table->EnableControls();
        return Result;
    }
    std::string Order() {
        std::string Result;
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Result += (I ? "," : "") + Utf16ToUtf8(Column(I)->FieldName());
        }
        return Result;
    }
};

TEST_F(DBGridMouseSessionTest, GestureSessionOnThirtyRowsAndSixColumns) {
    ASSERT_EQ(Table->RecordCount(), 30);
    ASSERT_EQ(Grid->Columns()->Count(), 6);
    const int Top = Grid->TopDataOffset();
    const int Ind = Grid->IndicatorOffset();

    // Rows 2 to 4 by dragging over the indicator, row 6 by Ctrl.
    Press(At(0, Top + 1));
    Move(At(0, Top + 2));
    Move(At(0, Top + 3));
    Release(At(0, Top + 3));
    Settle();
    Click(At(0, Top + 5), TShiftState{ssCtrl});
    Settle();
    EXPECT_EQ(Grid->SelectedRows()->Count(), 4);
    Click(At(Ind + 1, Top));
    Settle();
    EXPECT_EQ(Grid->SelectedRows()->Count(), 0) << "a plain click clears the selection";

    // The editor opened by a second click, a text typed and posted by a click on another row.
    Click(At(Ind + 1, Top));
    Settle();
    ASSERT_TRUE(EditorShown());
    for (Char Ch : String(u"Zed")) {
        InputChar(Ch);
    }
    Application()->ProcessMessages();
    Click(At(Ind + 1, Top + 6));
    Settle();
    EXPECT_EQ(CurrentId(), 7);
    EXPECT_EQ(Table->State(), dsBrowse);

    // Name sized by the line to 90 pixels, then moved after Code.
    const TRect NameRect = Grid->CalcCellRect(Ind + 1, 0);
    const TPoint Edge = TitleEdge(Ind + 1);
    Press(Edge);
    const int X = NameRect.Left + 90 - (Grid->SizingPos() - Edge.X);
    Move(TPoint{X, Edge.Y});
    Release(TPoint{X, Edge.Y});
    Settle();
    EXPECT_EQ(Grid->GetColWidthAt(Ind + 1), 90);
    Press(TitleAt(1));
    Move(TitleAt(2));
    const TRect CodeRect = Grid->CalcCellRect(Ind + 2, 0);
    const TPoint Right{CodeRect.Right - 8, Edge.Y};
    Move(Right);
    Release(Right);
    Settle();

    // Record 3 moved by the indicator to the place of record 6.
    Click(At(0, Top + 2), TShiftState{ssCtrl});
    Settle();
    ASSERT_EQ(Grid->SelectedRows()->Count(), 1);
    Press(At(0, Top + 2));
    EXPECT_EQ(Grid->DBGridKxState(), dgsRowMoving);
    Move(At(0, Top + 4));
    Move(At(0, Top + 5));
    Release(At(0, Top + 5));
    Settle();

    EXPECT_EQ(Order(), "Id,Code,Name,Done,Extra,Note");
    EXPECT_EQ(Ids(8), (std::vector<int>{1, 2, 4, 5, 6, 3, 7, 8}));
    Table->First();
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Zed");
    EXPECT_EQ(Table->RecordCount(), 30);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
}

} // namespace kx::test
