// NumberTextWaysTest.cpp: a number text typed or pasted into any cell or box over a number field
// (the data grid's and the axis grid's cell editors, the edit box, the masked box, the combo box,
// the number box) is the number it means, or refused with a beep, in both locales and for every
// kind of number field; checked against the reference reading of the shared number-text tables.
// Typing sends the text's characters as key presses and then posts: Enter in a cell, the focus
// moving on from a box.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "editors/DBComboBoxKx.h"
#include "editors/DBNumberEditKx.h"
#include "gridbase/LibManagerKx.h"
#include "memtable/MemTableKx.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"
#include "tests/support/NumberTextCases.h"

#include <map>
#include <regex>
#include <string>

namespace kx::test {
namespace {

// A typed line break is the Enter key, which posts what came before it, and a typed tab the Tab key,
// which leaves the box or cell: a text with one inside is two entries, not one number typed.
std::vector<String> Typeable(const std::vector<String>& Texts) {
    std::vector<String> Result;
    for (const String& Text : Texts) {
        if (Text.find_first_of(u"\r\n\t") == String::npos) {
            Result.push_back(Text);
        }
    }
    return Result;
}

// Typed into a cell or the number box over a number field, "," and "." are both the decimal key.
String AsTypedWithDecimalKeys(const String& Text, const TFormatSettings& Settings) {
    String Result = Text;
    for (Char& C : Result) {
        if (C == u',' || C == u'.') {
            C = Settings.DecimalSeparator;
        }
    }
    return Result;
}

// A mask takes no tab or line break, typed or pasted.
bool NoControlCharacter(const String& Text) {
    return std::none_of(Text.begin(), Text.end(), [](Char C) { return C < u' '; });
}

// The ways in, by their index in Ways: each a suite of its own, so that they run side by side.
enum TWayKx { DataGridCellWay, AxisGridCellWay, EditBoxWay, MaskedBoxWay, ComboBoxWay, NumberBoxWay };

class NumberTextWaysTest : public ::testing::TestWithParam<TWayKx> {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBCtrlsKxUnit();
        InitToolCtrlsKxUnit();
        InitPopupDateTimePickerKxUnit();
        InitDBGridsKxUnit();
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Numbers = MakeNumberKindsTable();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Numbers);
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(20, 20, 320, 150);
        Elsewhere = New<TDBEditKx>(Form);
        Elsewhere->SetParent(Form);
        Elsewhere->SetBounds(0, 125, 40, 21);
        MakeDataGrid();
        MakeAxisGrid();
        // A grid the way does not go through would only repaint at every change of the record.
        DataGrid->SetVisible(GetParam() == DataGridCellWay);
        AxisGrid->SetVisible(GetParam() == AxisGridCellWay);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        Source->Free();
        Numbers->Free();
        SetErrorBoxHook(nullptr);
        DrainMessageQueue();
    }

    void MakeDataGrid() {
        DataGrid = New<TDBGridKx>(Form);
        DataGrid->SetParent(Form);
        DataGrid->SetBounds(0, 0, 320, 44);
        for (const TNumberColumn& Column : NumberColumns()) {
            static_cast<TColumnKx*>(DataGrid->Columns()->Add())->SetFieldName(Column.Name);
        }
        DataGrid->SetDataSourceProp(Source);
        DataGrid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    }
    void MakeAxisGrid() {
        AxisGrid = New<TEditAxisGrid>(Form);
        AxisGrid->SetParent(Form);
        AxisGrid->SetBounds(0, 50, 320, 44);
        AxisGrid->SetDataSourceProp(Source);
        AxisGrid->BeginLayout();
        AxisGrid->AxisBars()->Clear();
        for (const TNumberColumn& Column : NumberColumns()) {
            AxisGrid->AxisBars()->Add()->SetFieldName(Column.Name);
        }
        AxisGrid->EndLayout();
        AxisGrid->SetFixedColCount(1);
        AxisGrid->SetFixedRowCount(1);
        AxisGrid->SetFixedRolColCount(static_cast<int>(NumberColumns().size()) + 1);
        AxisGrid->SetRowCount(2);
        TGridOptionsKx Options = AxisGrid->Options();
        Options.Include(goEditingKx);
        AxisGrid->SetOptions(Options);
    }

    int Beeps() { return HeadlessBackend().BeepCount(); }
    TField* FieldOf(const TNumberColumn& Kind) { return Numbers->FieldByName(Kind.Name); }

    // Types Text into the focused control a key at a time, stopping at the first beep, then posts
    // unless a key was refused; true when anything beeped or an error was shown.
    bool TypeAndPost(const String& Text, const std::function<void()>& Post) {
        const int Before = Beeps();
        const std::size_t ErrorsBefore = Errors.size();
        HeadlessBackend().KeyStroke(VK_DELETE); // the whole text is selected
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
        if (Beeps() != Before) {
            return true; // a refused key: what was typed is not posted
        }
        return Posted(Post) || Beeps() != Before || Errors.size() != ErrorsBefore;
    }
    // Posts; true when the post raised, as the message loop would show an error box for it.
    bool Posted(const std::function<void()>& Post) {
        try {
            Post();
            Application()->ProcessMessages();
        } catch (const Exception& E) {
            Errors.push_back(E.Message());
            return true;
        }
        return false;
    }
    bool PasteAndPost(HWND Target, const String& Text, const std::function<void()>& Post) {
        const int Before = Beeps();
        const std::size_t ErrorsBefore = Errors.size();
        Clipboard()->SetAsText(Text);
        SendMessage(Target, WM_PASTE, 0, 0);
        Application()->ProcessMessages();
        return (Beeps() == Before && Posted(Post)) || Beeps() != Before || Errors.size() != ErrorsBefore;
    }

    // A refused entry must leave the field as it was; then the entry is given up (Esc in the cell
    // or box, the record's edit cancelled) so that the next text starts afresh.
    void AfterRefusal(const TNumberColumn& Kind, const String& Text, const char* Way) {
        TField* Field = FieldOf(Kind);
        EXPECT_TRUE(!Field->IsNull() && Field->AsFloat() == 5)
            << Way << ", " << Utf8(Kind.Name) << ": refused \"" << Utf8(Text) << "\", yet the field holds "
            << Utf8(Field->IsNull() ? String(u"Null") : Field->AsString());
        HeadlessBackend().KeyStroke(VK_ESCAPE);
        HeadlessBackend().KeyStroke(VK_ESCAPE);
        Application()->ProcessMessages();
        if (Numbers->State() != dsBrowse) {
            Numbers->Cancel();
        }
    }

    // The data grid's cell of the kind, its editor shown with the whole text selected.
    HWND DataCell(const TNumberColumn& Kind) {
        Numbers->First();
        DataGrid->SetFocus();
        DataGrid->SetSelectedIndex(Kind.Index);
        DataGrid->SetEditorMode(true);
        Application()->ProcessMessages();
        TInplaceEdit* Editor = DataGrid->InplaceEditor();
        EXPECT_TRUE(Editor != nullptr && Editor->Visible());
        Editor->SelectAll();
        return Editor->Handle();
    }
    HWND AxisCell(const TNumberColumn& Kind) {
        AxisGrid->SetFocus();
        AxisGrid->SetCol(Kind.Index + 1);
        AxisGrid->SetRow(1);
        AxisGrid->SetEditorMode(true);
        Application()->ProcessMessages();
        TInplaceEdit* Editor = AxisGrid->InplaceEditor();
        EXPECT_TRUE(Editor != nullptr && Editor->Visible());
        Editor->SelectAll();
        return Editor->Handle();
    }
    // The cell's editor is left by Enter; the grid writes the cell, then the record is posted.
    void PostCell(TCustomGridKx* Grid) {
        HeadlessBackend().KeyStroke(VK_RETURN);
        Application()->ProcessMessages();
        if (Grid->EditorMode()) {
            return; // the cell kept its text: a refusal, which the beep tells
        }
        if (Numbers->State() != dsBrowse) {
            Numbers->Post();
        }
    }
    // A box leaves its value in the record when the focus moves on.
    void PostBox() {
        Elsewhere->SetFocus();
        Application()->ProcessMessages();
    }

    template <class TBox> TBox* PutBox(const TNumberColumn& Kind) {
        auto* Box = New<TBox>(Form);
        Box->SetParent(Form);
        Box->SetBounds(0, 100, 200, 21);
        Box->SetDataSource(Source);
        Box->SetDataField(Kind.Name);
        return Box;
    }

    // Runs one entry into a box made by Make: typed or pasted over its whole text, then posted.
    bool IntoBox(const std::function<TCustomDBEditKx*(const TNumberColumn&)>& Make, bool Typed, const String& Text,
                 const TNumberColumn& Kind, const char* Way) {
        Numbers->First();
        TCustomDBEditKx*& Box = Boxes[{std::string(Way) + (Typed ? " typed" : " pasted"), Kind.Index}];
        if (Box == nullptr) {
            Box = Make(Kind);
        }
        Box->SetFocus();
        Application()->ProcessMessages();
        Box->SelectAll();
        const bool Refused =
            Typed ? TypeAndPost(Text, [this] { PostBox(); }) : PasteAndPost(Box->Handle(), Text, [this] { PostBox(); });
        if (Refused) {
            AfterRefusal(Kind, Text, Way);
        }
        return Refused;
    }
    bool IntoCell(TCustomGridKx* Grid, const std::function<HWND(const TNumberColumn&)>& Cell, bool Typed,
                  const String& Text, const TNumberColumn& Kind, const char* Way) {
        const HWND Editor = Cell(Kind);
        const auto Post = [this, Grid] { PostCell(Grid); };
        const bool Refused = Typed ? TypeAndPost(Text, Post) : PasteAndPost(Editor, Text, Post);
        if (Refused) {
            AfterRefusal(Kind, Text, Way);
        }
        Grid->SetEditorMode(false);
        Application()->ProcessMessages();
        return Refused;
    }

    // Every way in, typed and pasted.
    std::vector<TNumberWay> Ways(bool Typed) {
        const auto LibraryAlt = [](const TFormatSettings&) {
            return GlobalKxLibManager() != nullptr ? GlobalKxLibManager()->AltDecimalSeparator() : Char(u'.');
        };
        const auto CellAlt = [](const TFormatSettings& S) { return S.DecimalSeparator == u'.' ? u',' : u'.'; };
        const auto Box = [this, Typed](const char* Name,
                                       const std::function<TCustomDBEditKx*(const TNumberColumn&)>& Make) {
            return [this, Typed, Name, Make](const String& Text, const TNumberColumn& Kind) {
                return IntoBox(Make, Typed, Text, Kind, Name);
            };
        };
        const auto FieldKeys = Typed ? MayRefuseKeysTheBoxRefuses : nullptr;
        std::vector<TNumberWay> Result = {
            {Typed ? "data grid cell, typed" : "data grid cell, pasted", CellAlt,
             [this, Typed](const String& Text, const TNumberColumn& Kind) {
                 return IntoCell(
                     DataGrid, [this](const TNumberColumn& K) { return DataCell(K); }, Typed, Text, Kind,
                     "data grid cell");
             },
             Typed ? MayRefuseKeysTheFieldRefuses : nullptr, Typed ? AsTypedWithDecimalKeys : nullptr},
            {Typed ? "axis grid cell, typed" : "axis grid cell, pasted", CellAlt,
             [this, Typed](const String& Text, const TNumberColumn& Kind) {
                 return IntoCell(
                     AxisGrid, [this](const TNumberColumn& K) { return AxisCell(K); }, Typed, Text, Kind,
                     "axis grid cell");
             },
             Typed ? MayRefuseKeysTheFieldRefuses : nullptr, Typed ? AsTypedWithDecimalKeys : nullptr},
            {Typed ? "edit box, typed" : "edit box, pasted", LibraryAlt,
             Box("edit box", [this](const TNumberColumn& Kind) { return PutBox<TDBEditKx>(Kind); }), FieldKeys},
            {Typed ? "masked box, typed" : "masked box, pasted", LibraryAlt,
             Box("masked box",
                 [this](const TNumberColumn& Kind) {
                     TDBEditKx* Masked = PutBox<TDBEditKx>(Kind);
                     Masked->SetEditMask(String(40, u'c') + u";0; ");
                     return Masked;
                 }),
             FieldKeys, nullptr, Typed ? nullptr : NoControlCharacter},
            {Typed ? "combo box, typed" : "combo box, pasted", LibraryAlt,
             Box("combo box", [this](const TNumberColumn& Kind) { return PutBox<TDBComboBoxKx>(Kind); }), FieldKeys},
        };
        TNumberWay Number{Typed ? "number box, typed" : "number box, pasted", LibraryAlt,
                          Box("number box",
                              [this, Typed](const TNumberColumn& Kind) {
                                  auto* NumberBox = PutBox<TDBNumberEditKx>(Kind);
                                  // Pasted: no rounding to the places; typed: room for 13 whole digits and
                                  // four decimals.
                                  NumberBox->SetDecimalPlaces(Typed ? 4 : 38);
                                  return NumberBox;
                              }),
                          Typed ? MayRefuseTypedIntoNumberBox : BeyondTheNumberBox};
        if (Typed) {
            Number.AsRead = AsTypedWithDecimalKeys;
        }
        Result.push_back(Number);
        return Result;
    }

    // A cell or box takes the keys its field calls valid, and beeps at others: digits and signs, and
    // for a fraction field the exponent letters and the decimal separators.
    static bool MayRefuseKeysTheFieldRefuses(const TNumberMeaning&, const TNumberColumn& Kind, const String& Text) {
        const bool Whole = Kind.Kind == TNumberKindKx::Integer || Kind.Kind == TNumberKindKx::Largeint;
        const String Keys = Whole ? u"0123456789+-" : u"0123456789+-eE.,";
        return Text.find_first_not_of(Keys) != String::npos;
    }
    // A box has no second decimal key: the field's valid keys hold the locale's separator alone.
    static bool MayRefuseKeysTheBoxRefuses(const TNumberMeaning& Meaning, const TNumberColumn& Kind,
                                           const String& Text) {
        const bool Whole = Kind.Kind == TNumberKindKx::Integer || Kind.Kind == TNumberKindKx::Largeint;
        const Char Other = FormatSettings().DecimalSeparator == u'.' ? u',' : u'.';
        return MayRefuseKeysTheFieldRefuses(Meaning, Kind, Text) || (!Whole && Text.find(Other) != String::npos);
    }
    // Typed, the number box also keeps its text a number at every key within its places (four
    // decimals, 17 - 4 whole digits, none after the separator of a whole-number field): a text that
    // is not one on the way ("7e1", ".5"), or that holds what the box does not type (blanks,
    // separators of groups, currency strings, parentheses), it may refuse.
    static bool MayRefuseTypedIntoNumberBox(const TNumberMeaning& Meaning, const TNumberColumn& Kind,
                                            const String& Text) {
        if (BeyondTheNumberBox(Meaning, Kind, Text)) {
            return true;
        }
        const Char Dec = FormatSettings().DecimalSeparator;
        std::string Shape;
        for (const Char C : Text) {
            Shape += C >= u'0' && C <= u'9'                     ? static_cast<char>(C)
                     : C == Dec                                 ? 'D'
                     : C == u'-' || C == u'\u2212' || C == u'+' ? '-'
                                                                : '?';
        }
        const bool Whole = Kind.Kind == TNumberKindKx::Integer || Kind.Kind == TNumberKindKx::Largeint;
        static const std::regex Prefix(R"(^-?(\d+(D\d*)?|D\d+)?$)");
        for (std::size_t Length = 1; Length <= Shape.size(); ++Length) {
            const std::string Part = Shape.substr(0, Length);
            if (!std::regex_match(Part, Prefix) || Part == "D" || Part == "-D") {
                return true;
            }
        }
        const std::size_t Point = Shape.find('D');
        const std::size_t WholeDigits = Shape.substr(0, Point).find_first_not_of('-') == std::string::npos
                                            ? 0
                                            : Shape.substr(0, Point).size() - (Shape[0] == '-' ? 1 : 0);
        const std::size_t Decimals = Point == std::string::npos ? 0 : Shape.size() - Point - 1;
        return (Whole && Point != std::string::npos) || Decimals > 4 || (!Whole && WholeDigits > 13);
    }

    std::vector<String> Errors;
    // Each way's box for each kind, made on first use and owned by the form.
    std::map<std::pair<std::string, int>, TCustomDBEditKx*> Boxes;
    TMemTableKx* Numbers = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBEditKx* Elsewhere = nullptr;
    TDBGridKx* DataGrid = nullptr;
    TEditAxisGrid* AxisGrid = nullptr;
};

// Regression: a typed text went to the field's own conversion of a double, so the same text a
// paste refuses was stored as another number when typed: "1,23456" into a Currency cell became
// 1,2346, "9007199254740993" into a float box 9007199254740992, "1e-400" 0; the number box took 17
// typed digits on a Largeint field and dropped a typed "−" without a beep; a column's paste handed
// "0x10" to the field. Each text of the table, typed and pasted, is the number it means or refused.
TEST_P(NumberTextWaysTest, EveryTextOfTheTableTypedOrPastedIsTheNumberItMeansOrRefused) {
    ExpectEveryWayReadsAsMeant(*Numbers, {Ways(true).at(GetParam())}, Typeable(NumberTableTexts()));
    ExpectEveryWayReadsAsMeant(*Numbers, {Ways(false).at(GetParam())}, NumberTableTexts());
}

TEST_P(NumberTextWaysTest, NoRandomTextTypedOrPastedBecomesAnotherNumber) {
    const std::vector<String> Texts = RandomNumberTexts(120);
    ExpectEveryWayReadsAsMeant(*Numbers, {Ways(true).at(GetParam())}, Typeable(Texts));
    ExpectEveryWayReadsAsMeant(*Numbers, {Ways(false).at(GetParam())}, Texts);
}

INSTANTIATE_TEST_SUITE_P(DataGridCell, NumberTextWaysTest, ::testing::Values(DataGridCellWay));
INSTANTIATE_TEST_SUITE_P(AxisGridCell, NumberTextWaysTest, ::testing::Values(AxisGridCellWay));
INSTANTIATE_TEST_SUITE_P(EditBox, NumberTextWaysTest, ::testing::Values(EditBoxWay));
INSTANTIATE_TEST_SUITE_P(MaskedBox, NumberTextWaysTest, ::testing::Values(MaskedBoxWay));
INSTANTIATE_TEST_SUITE_P(ComboBox, NumberTextWaysTest, ::testing::Values(ComboBoxWay));
INSTANTIATE_TEST_SUITE_P(NumberBox, NumberTextWaysTest, ::testing::Values(NumberBoxWay));

} // namespace
} // namespace kx::test
