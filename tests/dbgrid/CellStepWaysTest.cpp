// CellStepWaysTest.cpp: a number cell of either grid, the axis grid's and the data grid's, stepped
// every way a cell steps (its up-down cell button, the up-down button of its editor, a double click
// in its editor) adds in its field's own arithmetic: a Currency or BCD field's four places as whole
// numbers, an FMTBcd field's decimals, a single's single, a whole number's 64 bits. The sum is
// stored as that arithmetic gives it, or the step beeps and the value stays.
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/support/FieldWaysOracle.h"
#include "tests/support/PropertySeeds.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace kx::test {
namespace {

enum class TStepWay { CellButton, EditorButton, DoubleClick };

const char* StepWayName(TStepWay Way) {
    constexpr const char* Names[] = {"the up-down cell button", "the editor's up-down button",
                                     "a double click in the editor"};
    return Names[static_cast<int>(Way)];
}

// The fields, in the order of the bars of both grids.
constexpr const char16_t* FieldNames[] = {u"Money", u"Bcd", u"Fmt", u"Ratio", u"Count", u"Big"};

class CellStepWaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        OwnCenter = GlobalAxisGridCenter() == nullptr;
        if (OwnCenter) {
            InitDBAxisGridUnitKx();
        }
        Settings = NumberLocales()[0].Settings; // ',' and no-break spaces
        Scope.emplace(Settings);
        MakeTableOfKinds();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(20, 20, 900, 300);
        MakeAxisGrid();
        MakeDataGrid();
        Form->Show();
        Application()->ProcessMessages();
        Box = New<TInCellPlaceBoxKx>();
        Box->SetCtrlClientRect(TRect{0, 0, 16, 16});
    }
    void TearDown() override {
        Box->Free();
        Form->Free();
        Source->Free();
        Table->Free();
        Scope.reset();
        if (OwnCenter) {
            DoneDBAxisGridUnitKx();
        }
        DrainMessageQueue();
    }

    void AddNumber(const String& Name, TNumericDataFieldTypesKx Type, int Precision = 0, int Scale = -1) {
        auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(Type);
        if (Scale >= 0) {
            Field->SetPrecision(Precision);
            Field->SetSize(Scale);
        }
    }
    void MakeTableOfKinds() {
        Table = MakeTable(u"Steps");
        AddNumber(u"Money", fdtCurrencyKx);
        AddNumber(u"Bcd", fdtBCDKx, 19, 4);
        AddNumber(u"Fmt", fdtFMTBcdKx, 24, 8);
        AddNumber(u"Ratio", fdtSingleKx);
        AddNumber(u"Count", fdtIntegerKx);
        AddNumber(u"Big", fdtLargeintKx);
        Table->Open();
        Table->Append();
        Table->Post();
    }
    // Each bar has an up-down cell button, an up-down editor button and steps on a double click.
    static void SetUpBar(TAxisBarKx* Bar, const String& FieldName) {
        Bar->SetFieldName(FieldName);
        Bar->SetButtonStyle(cbsUpDown);
        Bar->SetDblClickNextVal(true);
        auto* Button = static_cast<TCellButtonKx*>(Bar->CellButtons()->Add());
        Button->SetStyle(ebsUpDownKx);
        Button->SetDefaultAction(true);
    }
    void MakeAxisGrid() {
        AxisGrid = New<TEditAxisGrid>(Form);
        AxisGrid->SetParent(Form);
        AxisGrid->SetBounds(0, 0, 900, 60);
        AxisGrid->SetDataSourceProp(Source);
        MakeEditableBars(AxisGrid, static_cast<int>(std::size(FieldNames)), 2,
                         [](TAxisBarKx* Bar, int I) { SetUpBar(Bar, FieldNames[I]); });
    }
    void MakeDataGrid() {
        DataGrid = New<TTestDBGridKx>(Form);
        DataGrid->SetParent(Form);
        DataGrid->SetBounds(0, 100, 900, 60);
        for (const char16_t* Name : FieldNames) {
            SetUpBar(static_cast<TColumnKx*>(DataGrid->Columns()->Add()), Name);
        }
        DataGrid->SetDataSourceProp(Source);
    }

    TCustomDBAxisGridKx* GridOf(bool Axis) {
        return Axis ? static_cast<TCustomDBAxisGridKx*>(AxisGrid) : static_cast<TCustomDBAxisGridKx*>(DataGrid);
    }
    TAxisBarKx* BarOf(bool Axis, int I) {
        return Axis ? AxisGrid->AxisBars()->GetAxisBar(I) : static_cast<TAxisBarKx*>(DataGrid->Columns()->GetColumn(I));
    }
    int IndexOf(const String& FieldName) {
        for (int I = 0; I < static_cast<int>(std::size(FieldNames)); ++I) {
            if (FieldName == FieldNames[I]) {
                return I;
            }
        }
        return -1;
    }

    // Puts the record's field at Start, as posted, and the focus on its cell with the editor shown.
    TDBAxisGridInplaceEdit* OpenCell(bool Axis, int I, const String& Start) {
        SetStart(*Table, *Table->FieldByName(FieldNames[I]), Start);
        TCustomDBAxisGridKx* Grid = GridOf(Axis);
        Grid->SetFocus();
        Grid->SetCol(Axis ? I + 1 : DataGrid->DataToRawColumn(I));
        Grid->SetRow(1);
        Grid->ShowCellEditor();
        Application()->ProcessMessages();
        auto* Editor = static_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
        EXPECT_TRUE(Editor != nullptr && Editor->Visible() && Editor->EditStyle() == esUpDown);
        return Editor;
    }

    // Steps bar I's cell up (Up) or down one Increment of the bar the way given.
    void Step(bool Axis, int I, TStepWay Way, bool Up) {
        TAxisBarKx* Bar = BarOf(Axis, I);
        TDBAxisGridInplaceEdit* Editor = static_cast<TDBAxisGridInplaceEdit*>(GridOf(Axis)->InplaceEditor());
        switch (Way) {
        case TStepWay::CellButton: {
            auto* Button = static_cast<TCellButtonKx*>(Bar->CellButtons()->Items(0));
            // As the grid's mouse handling passes a press on; a refusal's silent abort ends there.
            const int Y = Up ? 2 : 14;
            try {
                Button->InCellMouseDown(1, 1, Box, mbLeft, TShiftState(), 4, Y);
            } catch (const EAbort&) {
            }
            Button->InCellMouseUp(1, 1, Box, mbLeft, TShiftState(), 4, Y);
            break;
        }
        case TStepWay::EditorButton: {
            TEditButtonControlKx* Control = Editor->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
            const int X = Control->Left() + Control->Width() / 2;
            const int Y = Up ? Control->Top() + 2 : Control->Top() + Control->Height() - 2;
            HeadlessBackend().ClickWindow(Editor->ButtonsBox()->Handle(), TPoint{X, Y});
            break;
        }
        case TStepWay::DoubleClick: {
            // Shift steps back.
            if (!Up) {
                HeadlessBackend().KeyDown(VK_SHIFT);
            }
            const TPoint P = HeadlessBackend().ScreenPoint(Editor->Handle(), TPoint{8, 4});
            HeadlessBackend().Click(P);
            HeadlessBackend().Click(P);
            Application()->ProcessMessages();
            if (!Up) {
                HeadlessBackend().KeyUp(VK_SHIFT);
            }
            break;
        }
        }
        Application()->ProcessMessages();
        Clock.Advance(1000); // no auto-repeat, no double click with the next
    }

    // What the field holds, as every digit of it.
    std::string Held(int I) { return Utf16ToUtf8(Snapshot(*Table->FieldByName(FieldNames[I]), TValueKind::Number)); }
    // What Text means, written as Held writes it.
    static std::string Meant(const String& Text) {
        const std::optional<TDecimal> D = DecimalOf(Text);
        return D ? (D->Negative ? "-" : "") + D->Digits + "e" + std::to_string(D->Exponent) : "?";
    }
    void Finish(bool Axis) {
        GridOf(Axis)->HideCellEditor();
        if (Table->State() != dsBrowse) {
            Table->Cancel();
        }
    }

    TVirtualClockScope Clock;
    bool OwnCenter = false;
    TFormatSettings Settings;
    std::optional<TFormatSettingsScope> Scope;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TEditAxisGrid* AxisGrid = nullptr;
    TTestDBGridKx* DataGrid = nullptr;
    TInCellPlaceBoxKx* Box = nullptr;
};

// Regression: a Currency cell added through a double, so 1,2345 stepped up by 1 handed the one
// writer 2,2344999999999997, which it refused with a beep (about 1 amount in 400), and 0,1 + 0,2
// likewise; the up-down cell button stepped any field through a double, so a Single's 0,1 + 0,2 was
// refused, an FMTBcd's sixteen digits beeped, and a Largeint's 9007199254740993 stepped up stored
// 9007199254740992. Each way of both grids now adds in the field's own arithmetic.
TEST_F(CellStepWaysTest, EveryWayOfBothGridsStepsInTheFieldsOwnArithmetic) {
    const struct {
        const char16_t* Field;
        const char16_t* Start;
        double Increment;
        bool Up;
        const char16_t* Stepped; // nullptr: refused with a beep, the start kept
    } Cases[] = {
        {u"Money", u"1,2345", 1, true, u"2,2345"},
        {u"Money", u"0,1", 0.2, true, u"0,3"},
        {u"Money", u"-1,2345", 1, false, u"-2,2345"},
        {u"Money", u"922337203685477", 1, true, nullptr},
        {u"Money", u"5", 0.00001, true, nullptr},
        {u"Bcd", u"900000000000000,1234", 1, true, u"900000000000001,1234"},
        {u"Bcd", u"1,2345", 0.0001, false, u"1,2344"},
        {u"Fmt", u"1234567890123456,12345678", 1, true, u"1234567890123457,12345678"},
        {u"Fmt", u"0,1", 0.2, true, u"0,3"},
        {u"Ratio", u"0,1", 0.2, true, u"0,3"},
        {u"Ratio", u"16777215", 1, true, u"16777216"},
        {u"Ratio", u"16777216", 1, true, nullptr},
        {u"Count", u"5", 2, false, u"3"},
        {u"Count", u"5", 0.5, true, nullptr},
        {u"Big", u"9007199254740993", 1, true, u"9007199254740994"},
        {u"Big", u"-9007199254740993", 1, false, u"-9007199254740994"},
        {u"Big", u"9223372036854775807", 1, true, nullptr},
    };
    for (const bool Axis : {true, false}) {
        for (const TStepWay Way : {TStepWay::CellButton, TStepWay::EditorButton, TStepWay::DoubleClick}) {
            for (const auto& C : Cases) {
                // A double click steps by 1 whatever the increment.
                if (Way == TStepWay::DoubleClick && C.Increment != 1) {
                    continue;
                }
                SCOPED_TRACE(std::string(Axis ? "axis grid, " : "data grid, ") + StepWayName(Way) + ", " +
                             Utf16ToUtf8(String(C.Field) + u" " + C.Start));
                const int I = IndexOf(C.Field);
                BarOf(Axis, I)->SetIncrement(C.Increment);
                OpenCell(Axis, I, C.Start);
                const int Beeps = HeadlessBackend().BeepCount();
                Step(Axis, I, Way, C.Up);
                EXPECT_EQ(Held(I), Meant(C.Stepped != nullptr ? C.Stepped : C.Start));
                EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stepped != nullptr ? 0 : 1);
                Finish(Axis);
            }
        }
    }
}

// Regression: a step the field refused (16777216 + 1 is lost in a single) still marked the cell as
// changed, so the record's post wrote the cell's text, the one its editor showed last: a program's
// 35727970 written while the editor was hidden, stepped up and refused, was posted as 16777216
// after the beep.
TEST_F(CellStepWaysTest, ARefusedStepLeavesTheFieldToTheRecordsPost) {
    const int I = IndexOf(u"Ratio");
    for (const bool Axis : {true, false}) {
        SCOPED_TRACE(Axis ? "axis grid" : "data grid");
        OpenCell(Axis, I, u"16777216");
        GridOf(Axis)->HideCellEditor();
        SetStart(*Table, *Table->FieldByName(u"Ratio"), u"35727970");
        const int Beeps = HeadlessBackend().BeepCount();
        Step(Axis, I, TStepWay::CellButton, true);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, 1);
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        EXPECT_EQ(Held(I), Meant(u"35727970"));
    }
}

// Random amounts of four places stepped up by 1 and down again in a Currency cell of either grid,
// by its up-down cell button: each step is the amount's sum in four places (KX_PROPERTY_SEED draws
// other amounts).
TEST_F(CellStepWaysTest, RandomAmountsStepInFourPlacesInACurrencyCell) {
    std::uint64_t State = PropertySeed(20261216);
    const int I = IndexOf(u"Money");
    for (int Run = 0; Run < 200; ++Run) {
        const bool Axis = Run % 2 == 0;
        const String Amount = RandomAmountText(State);
        std::string Wrong;
        const TField* F = Table->FieldByName(FieldNames[I]);
        if (!HoldsAsGiven(*F, TValueKind::Number, Amount)) {
            continue;
        }
        BarOf(Axis, I)->SetIncrement(1);
        OpenCell(Axis, I, Amount);
        const Int64 Scaled = F->AsCurrency().Scaled;
        const String Up = BcdToStr(CurrToBcd(Currency::FromScaled(Scaled + 10000)));
        Step(Axis, I, TStepWay::CellButton, true);
        if (Held(I) != Meant(Up)) {
            Wrong = "up to " + Held(I) + " for " + Utf16ToUtf8(Up);
        }
        Step(Axis, I, TStepWay::CellButton, false);
        if (Wrong.empty() && Held(I) != Meant(Amount)) {
            Wrong = "back to " + Held(I);
        }
        Finish(Axis);
        EXPECT_EQ(Wrong, "") << (Axis ? "axis grid, " : "data grid, ") << Utf16ToUtf8(Amount);
    }
}

} // namespace
} // namespace kx::test
