// Tests of the axis grid's unit routines and of the seams later libraries fill: the
// dataset-features registry and the pop-up data grid factory.
#include "axisgrid/AxisGridRoutinesKx.h"

#include "gridbase/DataSetFeaturesKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/GraphicsObjects.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

namespace kx::test {
namespace {

// Exercises the free helper functions of the axis grid (colour blending, font snapshots, reading a
// field as an integer, the read-only test) and two global hooks: a registry that maps dataset
// classes to a features object, and the factory for pop-up grids. The helpers are called directly
// on small inputs, while the hooks are reached through a grid's bars as well. Both hooks hold
// process-wide state, so each test that installs something also takes it out again.
TEST(AxisGridRoutines, BlendHighlightColorMixesAndStaysInRange) {
    EXPECT_EQ(BlendHighlightColor(clBlack, clWhite, false), static_cast<TColor>(RGB(186, 186, 186)));
    EXPECT_EQ(BlendHighlightColor(clBlack, clWhite, true), static_cast<TColor>(RGB(202, 202, 202)));
    const TColor Bright = BlendHighlightColor(clWhite, clWhite, true);
    EXPECT_EQ(GetRValue(static_cast<TColorRef>(Bright)), 255) << "clamped";
    EXPECT_EQ(BlendHighlightColor(clRed, clRed, false), static_cast<TColor>(RGB(237, 135, 135)));
}

TEST(AxisGridRoutines, RestoringFontDataChangesNothingWhenItIsTheSame) {
    InitPlatform();
    TOwnedPtr<TFont> Font(New<TFont>());
    Font->SetName(u"DejaVu Sans");
    Font->SetStyle(TFontStyles{fsBold});
    TFontDataKx Data;
    SaveFontData(*Font, Data);
    int Changes = 0;
    // Hooked up after the snapshot, so the setup above is not counted and the restore alone can
    // raise the counter.
    Font->OnChange = [&](TObject*) { ++Changes; };
    RestoreFontData(Data, *Font);
    EXPECT_EQ(Changes, 0);
    Font->SetSize(20);
    Font->SetColor(clRed);
    // SetSize and SetColor raise the event themselves, so the count starts again before the
    // restore.
    Changes = 0;
    RestoreFontData(Data, *Font);
    // Height and colour differ from the snapshot, while name and style still match it: two
    // differences, two notices.
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Font->Height(), Data.Height);
    EXPECT_EQ(Font->Color(), Data.Color);
    EXPECT_TRUE(FontsEqualButColor(*Font, *Font));
}

// One table with a field of each kind the integer conversion tells apart; the fields are created
// before Open.
class FieldRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Table = MakeTable(u"Numbers");
        AddInteger(Table, u"Int");
        AddNumeric(u"Float", fdtFloatKx);
        AddNumeric(u"Money", fdtCurrencyKx);
        AddNumeric(u"Big", fdtLargeintKx);
        AddString(Table, u"Text", 10, false);
        Table->Open();
    }
    void TearDown() override { Table->Free(); }
    void AddNumeric(const String& Name, TNumericDataFieldTypesKx Type) {
        // Float, currency and large integer share this one field class and differ only in the data
        // type set below.
        auto* F = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        F->SetFieldName(Name);
        F->SetNumericDataType(Type);
    }

    TMemTableKx* Table = nullptr;
};

TEST_F(FieldRoutinesTest, FieldAsIntegerDefAnswersTheDefaultOutsideTheIntegerRange) {
    struct Case {
        const char* Name;
        const char16_t* Field;
        Variant Value;
        int Expected;
    };
    // Values out of range have to miss 2147483647: 3e9 and 2 to the power 40 do. A currency is
    // scaled by 10000, so 120000 is 12. The text "3" still answers the default, as strings are not
    // parsed.
    const Case Cases[] = {
        {"integer", u"Int", Variant(42), 42},
        {"float in range", u"Float", Variant(7.0), 7},
        {"float above the range", u"Float", Variant(3e9), -1},
        {"currency", u"Money", Variant(Currency::FromScaled(120000)), 12},
        {"large integer in range", u"Big", Variant(static_cast<Int64>(-5)), -5},
        {"large integer above the range", u"Big", Variant(static_cast<Int64>(1) << 40), -1},
        {"a string field", u"Text", Variant(u"3"), -1},
        // A Null float or currency has no integer view; it answers the default as a Null BCD does.
        {"Null float", u"Float", Null(), -1},
        {"Null currency", u"Money", Null(), -1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->Append();
        Table->FieldByName(C.Field)->SetValue(C.Value);
        EXPECT_EQ(FieldAsIntegerDef(Table->FieldByName(C.Field), -1), C.Expected);
        // Drops the unposted row, so the next case starts on a fresh one.
        Table->Cancel();
    }
    EXPECT_EQ(FieldAsIntegerDef(nullptr, 9), 9);
}

TEST_F(FieldRoutinesTest, AReadOnlyFieldIsReadOnlyForEdit) {
    TField* Int = Table->FieldByName(u"Int");
    EXPECT_FALSE(IsFieldReadOnlyForEdit(Int));
    Int->SetReadOnly(true);
    EXPECT_TRUE(IsFieldReadOnlyForEdit(Int));
}

// A features object that fills every field's values with a fixed text.
class TFeaturesDouble : public TDataSetFeaturesKx {
public:
    // Ignores the rows and names the field, which proves both who answered and for which field.
    void FillFieldUniqueValues(TField* Field, TStrings* Items) override { Items->Add(u"from " + Field->FieldName()); }
};

TEST_F(AxisGridFixture, TheFeaturesRegistryAnswersForTheNearestRegisteredClass) {
    OpenWithRows();
    Bind();
    TFeaturesDouble Features;
    TAxisBarKx* Bar = Grid->AxisBars()->GetAxisBar(1);
    TOwnedPtr<TStringList> Items(New<TStringList>());
    EXPECT_EQ(FindDataSetFeatures(Table), nullptr);
    Bar->FillMRUAutogenItems(nullptr, Items.get());
    EXPECT_EQ(Items->Count(), 0) << "nothing registered, nothing filled";

    RegisterDataSetFeatures(TDataSet::StaticClass(), &Features);
    EXPECT_EQ(FindDataSetFeatures(Table), &Features) << "an ancestor class matches";
    Bar->FillMRUAutogenItems(nullptr, Items.get());
    EXPECT_EQ(Items->Text(), u"from Name\r\n");
    // The registry holds the address of a local object, so the entry has to go before the test
    // returns.
    UnregisterDataSetFeatures(TDataSet::StaticClass());
    EXPECT_EQ(FindDataSetFeatures(Table), nullptr);
    EXPECT_EQ(FindDataSetFeatures(nullptr), nullptr);
}

TEST_F(AxisGridFixture, ABarsDataListComesFromTheInstalledFactory) {
    TAxisBarKx* Bar = Grid->AxisBars()->Add();
    // The empty answer is not remembered: the same bar gets its grid below once a factory exists.
    EXPECT_EQ(Bar->DataList(), nullptr) << "no factory installed";

    int Made = 0;
    TCustomDBAxisGridKx* List = nullptr;
    {
        const TPopupDataGridFactoryScope Factory([&]() -> TCustomDBAxisGridKx* {
            ++Made;
            return New<TTestAxisGrid>(nullptr);
        });
        List = Bar->DataList();
    }
    ASSERT_NE(List, nullptr);
    // The factory scope has ended by now, so the same pointer can only come from the bar's own
    // store.
    EXPECT_EQ(Bar->DataList(), List) << "made once";
    EXPECT_EQ(Made, 1);
    EXPECT_EQ(List->Name(), u"DropDownBox");
    EXPECT_EQ(List->Owner(), nullptr);
    EXPECT_EQ(List->AxisBarOwner(), Bar->DropDownBox());
    EXPECT_EQ(List->AxisBars()->GetOwner(), Bar->DropDownBox());
    Grid->AxisBars()->Clear(); // the bar frees its pop-up grid
}

} // namespace
} // namespace kx::test
