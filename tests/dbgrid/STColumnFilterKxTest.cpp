// STColumnFilterKxTest.cpp: a column's simple filter over a grid of towns: texts parsed with the
// column's type and the center's default operator, displayed texts recoded to keys, the title's
// bold, and the filter value lists.
#include "dbgrid/STColumnFilterKx.h"
#include "DbUtilsKxTestSupport.h"

#include "dbgrid/DBGridKxFilterItems.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"

namespace kx::test {
namespace {

using ColumnFilterTest = ColumnFilterFixture;

// The tests read the title's bold as the visible sign that a column has a filter: it has to follow
// the expression both when one is set and when it is cleared.
bool ColumnFilterTitleBold(TColumnKx* Column) {
    return Column->Title()->Font()->Style().Contains(fsBold);
}

// A value list as a filter drop-down fills it: command rows first, then one data row per value.
TOwnedPtr<TStringList> ColumnFilterValueList(std::initializer_list<const char16_t*> Values) {
    // The "(All)" row takes index 0, so the first value sits at row 1. Any vector of ticks passed
    // along with this list therefore needs one entry more than there are values: three values go
    // with four flags.
    TOwnedPtr<TStringList> Items(New<TStringList>());
    Items->AddObject(u"(All)", FilterPopupSpecItemKx(ptFilterSpecItemAll));
    for (const char16_t* Value : Values) {
        // The attached object, not the text, marks a row as data, so a value that happened to read
        // "(All)" would still be told apart from the command row.
        Items->AddObject(Value, FilterPopupDataItemKx());
    }
    return Items;
}

// Setting a text runs it through the parser, which fills in an operator when none was typed. The
// test checks the three results together: the text, the parsed expression and the title.
TEST_F(ColumnFilterTest, TextIsStoredAsTypedParsedWithTheCentersOperatorAndBoldensTheTitle) {
    TDBGridKxCenter* Center = Grid->Center();
    ASSERT_NE(Center, nullptr);
    const TSTFilterDefaultOperatorKx Saved = Center->STFilterDefaultStringOperator();
    Center->SetSTFilterDefaultStringOperator(fdoContains);
    Filter(City())->SetExpressionStr(u"abc");
    // The default goes back before the checks, which also shows that the operator was fixed while
    // parsing: the expression stays foLike although the center's setting has changed again.
    Center->SetSTFilterDefaultStringOperator(Saved);

    EXPECT_EQ(Filter(City())->ExpressionStr(), u"abc");
    const TSTFilterExpressionKx& E = Filter(City())->Expression();
    EXPECT_EQ(E.ExpressionType, botString);
    EXPECT_EQ(E.Operator1, foLike);
    // The contains default turns the bare abc into a Like pattern with a wildcard on both sides,
    // while ExpressionStr still gives the text without them.
    EXPECT_EQ(VarToStr(E.Operand1), u"%abc%");
    EXPECT_TRUE(ColumnFilterTitleBold(City()));
    EXPECT_FALSE(ColumnFilterTitleBold(Qty()));

    Filter(City())->Clear();
    EXPECT_EQ(Filter(City())->ExpressionStr(), u"");
    EXPECT_EQ(Filter(City())->Expression().Operator1, foNon);
    EXPECT_FALSE(ColumnFilterTitleBold(City()));
}

TEST_F(ColumnFilterTest, ColumnsGiveTheirValueType) {
    // The comma is read as the decimal separator here, so the operand is the number 2.5 and not a
    // list of 2 and 5.
    Filter(Qty())->SetExpressionStr(u">2,5");
    EXPECT_EQ(Filter(Qty())->Expression().ExpressionType, botNumber);
    EXPECT_EQ(Filter(Qty())->Expression().Operand1.AsDouble(), 2.5);
    Filter(Born())->SetExpressionStr(u"=NOW");
    EXPECT_EQ(Filter(Born())->Expression().ExpressionType, botDateTime);
    // NOW stays a word in the operand and is not replaced by the moment of parsing.
    EXPECT_EQ(VarToStr(Filter(Born())->Expression().Operand1), u"NOW");
}

// Parsing fails on the second condition; the half-parsed first one must not replace the filter.
TEST_F(ColumnFilterTest, ABadTextKeepsTheOldTextAndExpression) {
    // A valid filter is set first, so that the checks after the two failures have something to
    // compare with.
    Filter(Qty())->SetExpressionStr(u"=5");
    EXPECT_THROW(Filter(Qty())->SetExpressionStr(u">1 =2"), Exception);
    // The first condition, >1, parses well and the failure comes only at x, which is no number.
    // Had the parser written straight into the live expression, Operator1 and Relation would now
    // hold the parts of this text.
    EXPECT_THROW(Filter(Qty())->SetExpressionStr(u">1 AND <x"), EConvertError);
    EXPECT_EQ(Filter(Qty())->ExpressionStr(), u"=5");
    const TSTFilterExpressionKx& E = Filter(Qty())->Expression();
    EXPECT_EQ(E.Operator1, foEqual);
    EXPECT_EQ(E.Operand1.AsDouble(), 5.0);
    EXPECT_EQ(E.Relation, foNon);
    EXPECT_TRUE(ColumnFilterTitleBold(Qty()));
}

TEST_F(ColumnFilterTest, KeyPickListColumnFiltersOnTheKeyOfTheShownText) {
    // The shown text Yes is swapped for its key while parsing. The key looks like a number but
    // stays a string operand, which the VarType check pins down.
    Filter(Kind())->SetExpressionStr(u"=Yes");
    const TSTFilterExpressionKx& E = Filter(Kind())->Expression();
    EXPECT_EQ(E.ExpressionType, botString) << "a key/pick-list column filters texts";
    EXPECT_EQ(E.Operator1, foEqual);
    EXPECT_EQ(E.Operand1.VarType(), varUString);
    EXPECT_EQ(VarToStr(E.Operand1), u"1");
    Filter(Kind())->SetExpressionStr(u"in (No,Maybe)");
    EXPECT_EQ(VarToStr(VarArrayGet(Filter(Kind())->Expression().Operand1, 0)), u"2");
    EXPECT_EQ(VarToStr(VarArrayGet(Filter(Kind())->Expression().Operand1, 1)), u"Maybe") << "no key: kept";

    // Recoding changes the expression passed in, so a copy is used and the filter keeps its keys.
    // With false the direction is from key to text: "2" turns back into "No".
    TSTFilterExpressionKx Shown = Filter(Kind())->Expression();
    Filter(Kind())->CheckRecodeKeyList(Shown, false);
    EXPECT_EQ(VarToStr(VarArrayGet(Shown.Operand1, 0)), u"No");
}

// The lookup column's filter holds the keys of the typed names; GetOperand1 used to read the
// never-filled KeyValues and gave Null for every such filter.
TEST_F(ColumnFilterTest, LookupColumnFiltersOnTheKeysAndGetOperandGivesThem) {
    TSTColumnFilterKx* F = Filter(Country());
    EXPECT_TRUE(F->ListIsLookup());
    EXPECT_EQ(F->CurrentDataField(), u"CountryId");
    EXPECT_EQ(F->CurrentKeyField(), u"CountryId");
    EXPECT_EQ(F->CurrentListField(), u"Name");
    EXPECT_EQ(F->CurrentListDataSet(), Countries);

    // A bare name is resolved through the lookup list: Ireland becomes key 2, and
    // GetOperandAsString makes the way back from 2 to the name.
    F->SetExpressionStr(u"Ireland");
    EXPECT_EQ(F->Expression().Operator1, foEqual) << "the center's operator for a lookup column";
    EXPECT_EQ(F->Expression().Operand1.AsInteger(), 2);
    EXPECT_EQ(F->GetOperand1().AsInteger(), 2);
    EXPECT_EQ(F->GetOperandAsString(foEqual, F->GetOperand1()), u"Ireland");

    F->SetExpressionStr(u"in (Russia,Atlantis)");
    const Variant Keys = F->GetOperand1();
    ASSERT_TRUE(Keys.IsArray());
    EXPECT_EQ(VarArrayGet(Keys, 0).AsInteger(), 1);
    // An unknown name gives Null in a lookup column, unlike the key/pick-list column, where an
    // unknown text is kept as typed.
    EXPECT_TRUE(VarArrayGet(Keys, 1).IsNull()) << "a name no record shows";
}

// This is the reverse of typing: the expression is given and the text is built from it, with each
// string quoted and the operator written as "In".
TEST_F(ColumnFilterTest, AssignedExpressionWritesItsCanonicalText) {
    TSTFilterExpressionKx E;
    E.ExpressionType = botString;
    E.Operator1 = foIn;
    E.Operand1 = VarArrayOf({Variant(u"a"), Variant(u"b")});
    Filter(City())->SetExpression(E);
    EXPECT_EQ(Filter(City())->ExpressionStr(), u"In ('a','b')");
    EXPECT_EQ(Filter(City())->Expression().Operator1, foIn);
    EXPECT_TRUE(ColumnFilterTitleBold(City()));
}

TEST_F(ColumnFilterTest, TickedValuesBecomeTheFilter) {
    TOwnedPtr<TStringList> Items = ColumnFilterValueList({u"Moscow", u"O'Neil", u"Oslo"});
    // The flags run parallel to the rows: "(All)", Moscow, O'Neil, Oslo. The apostrophe is doubled
    // in the text and comes back single in the parsed operand.
    Filter(City())->SetExpressionFromCheckedItems(Items.get(), {true, true, true, false});
    EXPECT_EQ(Filter(City())->ExpressionStr(), u"in ('Moscow','O''Neil')") << "the command row does not count";
    EXPECT_EQ(VarToStr(VarArrayGet(Filter(City())->Expression().Operand1, 1)), u"O'Neil");

    TOwnedPtr<TStringList> Dates = ColumnFilterValueList({u"", u"01.02.2020"});
    // The ticked row is the empty value, which as a filter means Null and not an empty text.
    Filter(Born())->SetExpressionFromCheckedItems(Dates.get(), {false, true, false});
    EXPECT_EQ(Filter(Born())->ExpressionStr(), u"=Null");
    EXPECT_EQ(Filter(Born())->Expression().Operator1, foNull);

    // With no row ticked the filter is removed altogether, rather than becoming an empty list that
    // matches no record.
    Filter(City())->SetExpressionFromCheckedItems(Items.get(), {false, false, false, false});
    EXPECT_EQ(Filter(City())->ExpressionStr(), u"");
    EXPECT_FALSE(ColumnFilterTitleBold(City()));
}

TEST_F(ColumnFilterTest, TickedValuesApplyAtOnceWhileInstantApplyFollowsLocal) {
    int Applied = 0;
    Grid->OnApplyFilter = [&Applied](TObject*) { ++Applied; };
    TOwnedPtr<TStringList> Items = ColumnFilterValueList({u"Moscow"});
    // Local has not been switched on yet, so the filter is set but the apply event does not fire.
    Filter(City())->SetExpressionFromCheckedItems(Items.get(), {false, true});
    EXPECT_EQ(Applied, 0);
    Grid->STFilter()->SetLocal(true);
    Filter(City())->SetExpressionFromCheckedItems(Items.get(), {false, true});
    EXPECT_EQ(Applied, 1);
    Grid->STFilter()->SetInstantApply(false);
    Filter(City())->SetExpressionFromCheckedItems(Items.get(), {false, true});
    EXPECT_EQ(Applied, 1) << "assigned once, InstantApply no longer follows Local";
}

// This is the opposite of building a filter from ticks: the current expression decides which rows
// are ticked. The order inside the list does not matter, and row 0, the command row, stays
// unticked.
TEST_F(ColumnFilterTest, FilterTicksTheValuesItSelects) {
    TOwnedPtr<TStringList> Items = ColumnFilterValueList({u"Moscow", u"O'Neil", u"Oslo"});
    std::vector<bool> States(4, false);
    Filter(City())->SetExpressionStr(u"in ('Oslo','Moscow')");
    Filter(City())->CheckListValuesFromExpression(Items.get(), States);
    EXPECT_EQ(States, (std::vector<bool>{false, true, false, true}));

    // Two equalities joined by OR tick both values, just as a list of the two would.
    Filter(City())->SetExpressionStr(u"='O''Neil' OR =Oslo");
    std::vector<bool> Second(4, false);
    Filter(City())->CheckListValuesFromExpression(Items.get(), Second);
    EXPECT_EQ(Second, (std::vector<bool>{false, false, true, true}));

    // A lookup filter holds keys; its list shows the names.
    TOwnedPtr<TStringList> Names = ColumnFilterValueList({u"Russia", u"Ireland", u"Norway"});
    Filter(Country())->SetExpressionStr(u"in (Norway,Russia)");
    std::vector<bool> Ticked(4, false);
    Filter(Country())->CheckListValuesFromExpression(Names.get(), Ticked);
    EXPECT_EQ(Ticked, (std::vector<bool>{false, true, false, true}));
}

struct ColumnFilterOperandTextCase {
    const char16_t* Text;
    TSTFilterOperatorKx Operator;
    const char16_t* Shown;
};

// Quoted only where the dialog's text would not read back as the one value.
const ColumnFilterOperandTextCase ColumnFilterOperandTextCases[] = {
    {u"Moscow", foEqual, u"Moscow"},
    {u"a,b", foIn, u"'a,b'"},
    {u"a,b", foEqual, u"a,b"},
    {u" lead", foEqual, u"' lead'"},
    {u"trail ", foEqual, u"'trail '"},
    {u"O'Neil", foEqual, u"O'Neil"},
    {u"'q", foEqual, u"'''q'"},
    {u"black or", foEqual, u"'black or'"},
    {u"rock and", foLike, u"'rock and'"},
    {u"or", foEqual, u"'or'"},
    {u"Oregon", foEqual, u"Oregon"},
};

// A comma forces quotes only under foIn, where it would split the value. Blanks at either end, a
// leading apostrophe and a final word "or" or "and" force them under any operator tried here; an
// apostrophe inside, or "Or" as the start of Oregon, does not.
TEST_F(ColumnFilterTest, OperandTextsAreQuotedWhereTheyWouldNotReadBack) {
    for (const ColumnFilterOperandTextCase& Case : ColumnFilterOperandTextCases) {
        SCOPED_TRACE(Utf8(Case.Text));
        EXPECT_EQ(Filter(City())->GetOperandAsString(Case.Operator, Variant(Case.Text)), Case.Shown);
    }
    // Each element of a list is judged by itself: a stays bare, while b,c is quoted so that the
    // list still reads as two values.
    EXPECT_EQ(Filter(City())->GetOperandAsString(foIn, VarArrayOf({Variant(u"a"), Variant(u"b,c")})), u"a,'b,c'");
}

TEST_F(ColumnFilterTest, ListSourceFillsTheListsAndIsLetGoWhenFreed) {
    auto* ListSource = New<TDataSource>(nullptr);
    ListSource->SetDataSet(Countries);
    TSTColumnFilterKx* F = Filter(City());
    F->SetKeyField(u"CountryId");
    F->SetListField(u"Name");
    F->SetListSource(ListSource);
    // List and Keys run parallel in record order, so the same index gives a name and its key.
    EXPECT_EQ(F->List()->CommaText(), u"Russia,Ireland,Norway");
    EXPECT_EQ(F->Keys()->CommaText(), u"1,2,3");
    EXPECT_TRUE(F->HasListSource());
    EXPECT_TRUE(F->ListIsLookup());
    EXPECT_NE(F->GetFieldValueList(), nullptr);

    F->SetExpressionStr(u"in (Norway,Ireland)");
    // The keys keep the order of the typed names, Norway then Ireland, and are written as quoted
    // strings.
    EXPECT_EQ(F->ExpressionToStr(), u"'3','2'") << "with a list source only the keys are written";

    // The filter still refers to the source at this point and must drop the pointer when it is
    // freed, or the calls below would reach a dead object.
    ListSource->Free();
    EXPECT_EQ(F->ListSource(), nullptr);
    EXPECT_FALSE(F->HasListSource());
    EXPECT_EQ(F->GetFieldValueList(), nullptr);
}

TEST_F(ColumnFilterTest, AssignCopiesTheSettingsButNotTheFilter) {
    TSTColumnFilterKx* From = Filter(City());
    From->SetDataField(u"Other");
    From->SetVisible(false);
    From->SetKeyField(u"K");
    From->SetListField(u"L");
    From->SetExpressionStr(u"abc");
    Qty()->SetSTFilter(From);
    EXPECT_EQ(Filter(Qty())->DataField(), u"Other");
    EXPECT_FALSE(Filter(Qty())->Visible());
    EXPECT_EQ(Filter(Qty())->KeyField(), u"K");
    EXPECT_EQ(Filter(Qty())->ListField(), u"L");
    EXPECT_EQ(Filter(Qty())->ExpressionStr(), u"");
    // The field to filter on follows the copied DataField, not the field of the column that
    // received the settings.
    EXPECT_EQ(Filter(Qty())->GetFilterFieldName(), u"Other");
}

// A Null key of several fields is looked up as one Null per field, and a key list as keys.
TEST_F(ColumnFilterTest, AMultiFieldKeyShowsItsListTexts) {
    auto* ListSource = New<TDataSource>(nullptr);
    ListSource->SetDataSet(Countries);
    TSTColumnFilterKx* F = Filter(City());
    F->SetKeyField(u"CountryId;Name");
    F->SetListField(u"Name");
    F->SetListSource(ListSource);
    EXPECT_EQ(F->GetOperandAsString(foEqual, Null()), u"");
    // A key of two fields is an array with one value per field, in the order of KeyField.
    const Variant Ireland = VarArrayOf({Variant(2), Variant(u"Ireland")});
    EXPECT_EQ(F->GetOperandAsString(foEqual, Ireland), u"Ireland");
    const Variant Norway = VarArrayOf({Variant(3), Variant(u"Norway")});
    // Here the outer array is the list and each inner array is one key, so the operator decides
    // how an array operand is read: under foEqual it is a single key.
    EXPECT_EQ(F->GetOperandAsString(foIn, VarArrayOf({Ireland, Norway})), u"Ireland,Norway");
    ListSource->Free();
}

// The settings stream with the column; the filter text is the operator's and is not stored.
TEST_F(ColumnFilterTest, SettingsStreamWithTheColumn) {
    TSTColumnFilterKx* F = Filter(Qty());
    F->SetDataField(u"Amount");
    F->SetVisible(false);
    F->SetMultiValues(true);
    F->SetKeyField(u"K");
    F->SetExpressionStr(u">1");
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Grid);
    // Writing leaves the position at the end of the stream, so it is rewound before reading.
    Stream->SetPosition(0);
    TOwnedPtr<TDBGridKx> Copy(New<TDBGridKx>(nullptr));
    ReadComponentFromStream(*Stream, Copy.get());
    TSTColumnFilterKx* Read = Copy->Columns()->GetColumn(1)->STFilter();
    EXPECT_EQ(Read->DataField(), u"Amount");
    EXPECT_FALSE(Read->Visible());
    EXPECT_TRUE(Read->MultiValues());
    EXPECT_EQ(Read->KeyField(), u"K");
    EXPECT_EQ(Read->ExpressionStr(), u"");
    // The first column was left alone and must still be visible, which shows that each setting is
    // read back into its own column.
    EXPECT_TRUE(Copy->Columns()->GetColumn(0)->STFilter()->Visible());
}

} // namespace
} // namespace kx::test
