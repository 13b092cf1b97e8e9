// FieldTextWaysTest.cpp: every way a text reaches a text field (the edit, masked, memo and combo
// boxes; the axis grid's and the data grid's cell editors, with a mask and without) over every kind
// of text field (short wide string, longer wide string, short 8-bit string, 8-bit memo, wide memo),
// typed and pasted, then posted, cancelled or undone. Whatever the way, the field stores what the
// box or cell showed, or the entry beeped and the field kept its value: nothing is cut or changed
// without a word.
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "editors/DBComboBoxKx.h"
#include "editors/DBMemoKx.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/WinApi.h"
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/support/PropertySeeds.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <string>

namespace kx::test {
namespace {

constexpr int ShortSize = 6;
// One place more than the short fields hold, as a mask made for a wider field would have.
constexpr const char16_t* Mask = u"ccccccc;0;_";
constexpr const char16_t* Old = u"old";

// The wide ones hold any character, the 8-bit ones Windows-1251's; the memos have no size.
constexpr const char16_t* FieldNames[] = {u"Short", u"Wide", u"Ansi", u"Memo", u"WideMemo"};

// Over the short size by one, a pair across the short size and one ending at it, characters
// Windows-1251 lacks (é, 中, a pair), Cyrillic it has, and line breaks.
constexpr const char16_t* Texts[] = {
    u"abcdefg",  u"abcde\U0001F600", u"abcd\U0001F600",     u"\U0001F600\U0001F600\U0001F600\U0001F600",
    u"a\u4E2Db", u"\u00E9t\u00E9",   u"\u0401\u0436\u2116", u"ab\r\ncd",
};

enum class TFinish { Post, Cancel, Undo };

enum class TWayKind { EditBox, MaskedBox, MemoBox, ComboBox, AxisCell, MaskedAxisCell, DataCell, MaskedDataCell };

// One way into the fields: Open puts its editor on the field with the whole text selected and the
// focus in it, Shown reads what it shows, Close takes it away again.
struct TWay {
    std::string Name;
    std::function<TWinControl*(const String& FieldName)> Open;
    std::function<String()> Shown;
    std::function<void()> Close;
};

class FieldTextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Table = MakeTable(u"Texts");
        AddString(Table, u"Short", ShortSize, true);
        AddString(Table, u"Wide", 40, true);
        AddString(Table, u"Ansi", ShortSize, false);
        AddMemo(u"Memo", ftMemo);
        AddMemo(u"WideMemo", ftWideMemo);
        Table->Open();
        Table->Append();
        for (const char16_t* Name : FieldNames) {
            Table->FieldByName(Name)->SetAsString(Old);
        }
        Table->Post();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(20, 20, 900, 500);
        Form->Show();
        MakeAxisGrid();
        MakeDataGrid();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        Source->Free();
        Table->Free();
        DrainMessageQueue();
    }

    void AddMemo(const String& Name, TFieldType Type) {
        auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetBlobType(Type);
    }

    // Bars 0-4 show the fields, bars 5-9 the same fields through the mask.
    void MakeAxisGrid() {
        AxisGrid = New<TEditAxisGrid>(Form);
        AxisGrid->SetParent(Form);
        AxisGrid->SetBounds(0, 0, 880, 120);
        AxisGrid->SetDataSourceProp(Source);
        AxisGrid->SetDrawMemoText(true);
        AxisGrid->BeginLayout();
        AxisGrid->AxisBars()->Clear();
        for (const bool Masked : {false, true}) {
            for (const char16_t* Name : FieldNames) {
                TAxisBarKx* Bar = AxisGrid->AxisBars()->Add();
                Bar->SetFieldName(Name);
                Bar->SetEditMask(Masked ? Mask : u"");
            }
        }
        AxisGrid->EndLayout();
        AxisGrid->SetFixedColCount(1);
        AxisGrid->SetFixedRowCount(1);
        AxisGrid->SetFixedRolColCount(2 * static_cast<int>(std::size(FieldNames)) + 1);
        AxisGrid->SetRowCount(2);
        TGridOptionsKx Options = AxisGrid->Options();
        Options.Include(goEditingKx);
        AxisGrid->SetOptions(Options);
    }

    // Columns 0-4 show the fields, columns 5-9 the same fields through the mask.
    void MakeDataGrid() {
        DataGrid = New<TTestDBGridKx>(Form);
        DataGrid->SetParent(Form);
        DataGrid->SetBounds(0, 130, 880, 120);
        DataGrid->SetDrawMemoText(true);
        for (const bool Masked : {false, true}) {
            for (const char16_t* Name : FieldNames) {
                auto* Column = static_cast<TColumnKx*>(DataGrid->Columns()->Add());
                Column->SetFieldName(Name);
                Column->SetEditMask(Masked ? Mask : u"");
            }
        }
        DataGrid->SetDataSourceProp(Source);
    }

    TWay BoxWay(const std::string& Name, TCustomDBEditKx* Box, bool Masked) {
        Box->SetParent(Form);
        Box->SetBounds(10, 260, 300, Box->Height());
        if (Masked) {
            Box->SetEditMask(Mask);
        }
        Box->SetDataSource(Source);
        return {Name,
                [this, Box](const String& FieldName) {
                    Box->SetDataField(FieldName);
                    Box->SetFocus();
                    Application()->ProcessMessages();
                    Box->SelectAll();
                    return static_cast<TWinControl*>(Box);
                },
                [Box] { return Box->Text(); },
                [this, Box] {
                    Box->SetDataField(u"");
                    Form->SetFocusedControl(nullptr);
                    Application()->ProcessMessages();
                }};
    }

    // Col gives the grid column of a bar or column index: the field's, past the plain ones when masked.
    TWay CellWay(const std::string& Name, TCustomDBAxisGridKx* Grid, bool Masked, std::function<int(int)> Col) {
        const int Offset = Masked ? static_cast<int>(std::size(FieldNames)) : 0;
        return {Name,
                [this, Grid, Offset, Col](const String& FieldName) {
                    Grid->SetFocus();
                    Grid->SetCol(Col(FieldIndex(FieldName) + Offset));
                    Grid->SetRow(1);
                    Grid->ShowCellEditor();
                    Application()->ProcessMessages();
                    TInplaceEdit* E = Grid->InplaceEditor();
                    E->SelectAll();
                    return static_cast<TWinControl*>(E);
                },
                [Grid] { return CellShown(Grid); }, [Grid] { Grid->HideCellEditor(); }};
    }
    TWay AxisCellWay(const std::string& Name, bool Masked) {
        return CellWay(Name, AxisGrid, Masked, [](int Bar) { return Bar + 1; });
    }
    TWay DataCellWay(const std::string& Name, bool Masked) {
        return CellWay(Name, DataGrid, Masked, [this](int Column) { return DataGrid->DataToRawColumn(Column); });
    }

    TWay Way(TWayKind Kind) {
        switch (Kind) {
        case TWayKind::EditBox:
            return BoxWay("edit box", New<TDBEditKx>(Form), false);
        case TWayKind::MaskedBox:
            return BoxWay("masked box", New<TDBEditKx>(Form), true);
        case TWayKind::MemoBox:
            return BoxWay("memo box", New<TDBMemoKx>(Form), false);
        case TWayKind::ComboBox:
            return BoxWay("combo box", New<TDBComboBoxKx>(Form), false);
        case TWayKind::AxisCell:
            return AxisCellWay("axis grid cell", false);
        case TWayKind::MaskedAxisCell:
            return AxisCellWay("masked axis grid cell", true);
        case TWayKind::DataCell:
            return DataCellWay("data grid cell", false);
        case TWayKind::MaskedDataCell:
            return DataCellWay("masked data grid cell", true);
        }
        return {};
    }

    static int FieldIndex(const String& FieldName) {
        for (int I = 0; I < static_cast<int>(std::size(FieldNames)); ++I) {
            if (FieldName == FieldNames[I]) {
                return I;
            }
        }
        return -1;
    }

    // What the cell shows: the editor's text while it is open, the field's once it closed.
    static String CellShown(TCustomDBAxisGridKx* Grid) {
        TInplaceEdit* E = Grid->InplaceEditor();
        return E != nullptr && E->Visible() ? E->Text() : Grid->SelectedField()->AsString();
    }

    void ResetField(const String& FieldName) {
        if (Table->State() != dsBrowse) {
            Table->Cancel();
        }
        Table->Edit();
        Table->FieldByName(FieldName)->SetAsString(Old);
        Table->Post();
    }

    // Enters Text into the field by Way, finishes as told and checks the field against what was
    // shown and heard.
    void Check(const TWay& Way, const String& FieldName, const String& Text, bool Paste, TFinish Finish) {
        SCOPED_TRACE(Way.Name + ", " + Utf8(FieldName) + (Paste ? ", pasted " : ", typed ") + Utf8(Text) +
                     (Finish == TFinish::Post     ? ", posted"
                      : Finish == TFinish::Cancel ? ", cancelled"
                                                  : ", undone"));
        ResetField(FieldName);
        TField* Field = Table->FieldByName(FieldName);
        TWinControl* Editor = Way.Open(FieldName);
        const int Beeps = HeadlessBackend().BeepCount();
        if (Paste) {
            Clipboard()->SetAsText(Text);
            SendMessage(Editor->Handle(), WM_PASTE, 0, 0);
        } else {
            HeadlessBackend().TypeText(Text);
        }
        Application()->ProcessMessages();
        const bool Beeped = HeadlessBackend().BeepCount() != Beeps;
        if (Finish == TFinish::Undo && Editor->HandleAllocated()) {
            SendMessage(Editor->Handle(), WM_UNDO, 0, 0);
            Application()->ProcessMessages();
        }
        const String Shown = Way.Shown();
        if (Finish == TFinish::Cancel) {
            Table->Cancel();
        } else if (Table->State() != dsBrowse) {
            Table->Post();
        }
        const String Stored = Field->AsString();
        Way.Close();
        if (Finish == TFinish::Cancel) {
            EXPECT_EQ(Utf8(Stored), Utf8(Old));
            return;
        }
        if (Stored == Shown) {
            return;
        }
        EXPECT_TRUE(Beeped && Stored == Old) << "shown \"" << Utf8(Shown) << "\", stored \"" << Utf8(Stored) << "\", "
                                             << (Beeped ? "with" : "without") << " a beep";
    }

    TVirtualClockScope Clock;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TEditAxisGrid* AxisGrid = nullptr;
    TTestDBGridKx* DataGrid = nullptr;
};

class FieldTextWaysTest : public FieldTextFixture, public ::testing::WithParamInterface<TWayKind> {};

// Faults this found: a masked cell on a short field stored its text cut, without a beep; an 8-bit
// memo stored "?" for every character its code page lacks, without a beep, in every box and cell.
TEST_P(FieldTextWaysTest, TheFieldStoresWhatWasShownOrTheEntryBeepedAndChangedNothing) {
    const TWay W = Way(GetParam());
    // The sanitizer pass gives each field a third of the texts, a different third for each field and
    // way, so that each way still gives every text to some field and every field some texts.
    for (std::size_t F = 0; F < std::size(FieldNames); ++F) {
        const char16_t* FieldName = FieldNames[F];
        for (std::size_t T = 0; T < std::size(Texts); ++T) {
            const char16_t* Text = Texts[T];
            if (!InSanitizerShare(F + T + static_cast<std::size_t>(GetParam()))) {
                continue;
            }
            for (const bool Paste : {false, true}) {
                for (const TFinish Finish : {TFinish::Post, TFinish::Cancel, TFinish::Undo}) {
                    Check(W, FieldName, Text, Paste, Finish);
                }
            }
        }
    }
}

std::string WayName(const ::testing::TestParamInfo<TWayKind>& Info) {
    constexpr const char* Names[] = {"EditBox",  "MaskedBox",      "MemoBox",  "ComboBox",
                                     "AxisCell", "MaskedAxisCell", "DataCell", "MaskedDataCell"};
    return Names[static_cast<int>(Info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryBoxAndCell, FieldTextWaysTest,
                         ::testing::Values(TWayKind::EditBox, TWayKind::MaskedBox, TWayKind::MemoBox,
                                           TWayKind::ComboBox, TWayKind::AxisCell, TWayKind::MaskedAxisCell,
                                           TWayKind::DataCell, TWayKind::MaskedDataCell),
                         WayName);

// A pick list's item was written as the field keeps it, cut to its size and with "?" for what an
// 8-bit field's code page lacks, in both grids, without a beep. Chosen with Alt+Down, Down and
// Enter, such an item is refused with a beep, the cell and the field keeping what they had.
TEST_F(FieldTextFixture, APickListItemIsStoredAsChosenOrRefusedWithABeepInBothGrids) {
    const struct {
        const char16_t* Field;
        const char16_t* Item;
        bool Stored;
    } Cases[] = {
        {u"Short", u"abcdefgh", false}, {u"Short", u"a\u4E2Db", true},      {u"Ansi", u"abcdefgh", false},
        {u"Ansi", u"a\u4E2Db", false},  {u"Ansi", u"\u00E9t\u00E9", false}, {u"Ansi", u"\u0401\u0436", true},
    };
    for (const TWayKind Kind : {TWayKind::AxisCell, TWayKind::DataCell}) {
        TCustomDBAxisGridKx* Grid = Kind == TWayKind::AxisCell ? static_cast<TCustomDBAxisGridKx*>(AxisGrid) : DataGrid;
        for (const char16_t* FieldName : {u"Short", u"Ansi"}) {
            const int Index = FieldIndex(FieldName);
            TAxisBarKx* Bar = Kind == TWayKind::AxisCell ? AxisGrid->AxisBars()->GetAxisBar(Index)
                                                         : DataGrid->Columns()->GetColumn(Index);
            Bar->PickList()->Add(Old);
            for (const auto& C : Cases) {
                Bar->PickList()->Add(C.Item);
            }
        }
        const TWay W = Way(Kind);
        for (const auto& C : Cases) {
            SCOPED_TRACE(W.Name + ", " + Utf8(C.Field) + ", " + Utf8(C.Item));
            ResetField(C.Field);
            W.Open(C.Field);
            auto* E = dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
            ASSERT_NE(E, nullptr);
            const int Beeps = HeadlessBackend().BeepCount();
            HeadlessBackend().KeyStroke(VK_DOWN, false, false, true);
            Application()->ProcessMessages();
            for (int Steps = 0; Steps < 8 && E->Text() != C.Item; ++Steps) {
                HeadlessBackend().KeyStroke(VK_DOWN);
                Application()->ProcessMessages();
            }
            ASSERT_EQ(Utf8(E->Text()), Utf8(C.Item));
            HeadlessBackend().KeyStroke(VK_RETURN);
            Application()->ProcessMessages();
            EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored ? 0 : 1);
            EXPECT_EQ(Utf8(W.Shown()), Utf8(C.Stored ? C.Item : Old));
            if (Table->State() != dsBrowse) {
                Table->Post();
            }
            EXPECT_EQ(Utf8(Table->FieldByName(C.Field)->AsString()), Utf8(C.Stored ? C.Item : Old));
            W.Close();
        }
    }
}

struct TMaskedCase {
    const char16_t* Field;
    const char16_t* Text;
    bool Paste;
    const char16_t* Shown;
    int Beeps;
};

// The masked places hold one character more than the short fields. The halves of a typed pair
// join in one place (the cells dropped both, without a beep); the field's size and code page stop
// typing with a beep. A paste goes in whole or, with a beep, not at all (it kept what fitted).
constexpr TMaskedCase MaskedCases[] = {
    {u"Short", u"abcd😀", false, u"abcd😀", 0},
    {u"Short", u"abcde😀", false, u"abcde", 1},
    {u"Short", u"abcdefg", false, u"abcdef", 1},
    {u"Short", u"abcdefg", true, Old, 1},
    {u"Short", u"abcdef", true, u"abcdef", 0},
    {u"Short", u"😀😀😀😀", true, Old, 1},
    {u"Short", u"abcde😀", true, Old, 1},
    {u"Short", u"ab😀", true, u"ab😀", 0},
    {u"Wide", u"ab😀cd", false, u"ab😀cd", 0},
    {u"Wide", u"abcdefgh", true, Old, 1},
    {u"Ansi", u"abcd😀", false, u"abcd", 1},
    {u"Ansi", u"abcd😀", true, Old, 1},
    {u"Ansi", u"abcdefg", false, u"abcdef", 1},
    {u"Memo", u"a中b", false, u"ab", 1},
    {u"Memo", u"a中b", true, Old, 1},
};

TEST_F(FieldTextFixture, AMaskedBoxOrCellTakesWholeCharactersAndStopsWithABeepWhereTheFieldIsFull) {
    for (const TWayKind Kind : {TWayKind::MaskedBox, TWayKind::MaskedAxisCell, TWayKind::MaskedDataCell}) {
        const TWay W = Way(Kind);
        for (const TMaskedCase& Case : MaskedCases) {
            SCOPED_TRACE(W.Name + ", " + Utf8(Case.Field) + (Case.Paste ? ", pasted " : ", typed ") + Utf8(Case.Text));
            ResetField(Case.Field);
            TWinControl* Editor = W.Open(Case.Field);
            const int Beeps = HeadlessBackend().BeepCount();
            if (Case.Paste) {
                Clipboard()->SetAsText(Case.Text);
                SendMessage(Editor->Handle(), WM_PASTE, 0, 0);
            } else {
                HeadlessBackend().TypeText(Case.Text);
            }
            Application()->ProcessMessages();
            EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Case.Beeps);
            EXPECT_EQ(Utf8(W.Shown()), Utf8(Case.Shown));
            // A cell refuses a paste before it starts the edit, as an unmasked cell does.
            if (Case.Paste && Case.Beeps > 0 && Kind != TWayKind::MaskedBox) {
                EXPECT_EQ(Table->State(), dsBrowse);
            }
            if (Table->State() != dsBrowse) {
                Table->Post();
            }
            EXPECT_EQ(Utf8(Table->FieldByName(Case.Field)->AsString()), Utf8(Case.Shown));
            W.Close();
        }
    }
}

} // namespace
} // namespace kx::test
