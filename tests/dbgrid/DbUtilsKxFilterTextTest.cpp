// DbUtilsKxFilterTextTest.cpp: the column filters of a grid as one filter text of the dataset
// filter syntax, written character for character as the drop-down value list asks for it, then
// read back by the table engine's filter parser, which must keep exactly the rows a hand-written
// predicate keeps. In the Russian settings (the process default) and the invariant ones.
#include "DbUtilsKxTestSupport.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <functional>

namespace kx::test {
namespace {

using TFilterTextTownPredicate = std::function<bool(const TTownRow&)>;

// One filter scenario, checked two ways: Expected pins the text the builder writes, and Keeps
// restates the same condition in C++, so a text that looks right but selects the wrong rows still
// fails.
struct FilterTextCase {
    const char* What;
    // Columns not listed here carry no filter; with two entries the builder joins the column
    // conditions with AND.
    std::vector<std::pair<int, const char16_t*>> Filters; // column index, typed text
    const char16_t* Expected;
    TFilterTextTownPredicate Keeps;
};

// Null becomes -1, so it fails tests such as >= 10 or == 1 without a separate check. It passes !=
// 1, and would pass a bare "less than", so a case where Null matters must ask Qty.IsNull() itself.
double FilterTextQtyOf(const TTownRow& Row) {
    return Row.Qty.IsNull() ? -1 : Row.Qty.AsDouble();
}

// The table engine compares a Null text as the empty text.
String FilterTextCityOf(const TTownRow& Row) {
    // A Null city therefore satisfies the "not like" case, since the empty text does not start
    // with "Mos". A predicate that must tell Null from an empty city has to test City.IsNull().
    return VarToStr(Row.City);
}

// Matches the whole value, so a date carrying a time of day does not count as that day. Null is
// ruled out first, before the value is read as a date.
bool FilterTextBornOn(const TTownRow& Row, int Year, int Month, int Day) {
    return !Row.Born.IsNull() && Row.Born.AsDateTime() == EncodeDate(Year, Month, Day);
}

class FilterTextTest : public ColumnFilterFixture {
protected:
    // The text the filter drop-down's value list builds.
    String DropDownText() {
        String Result;
        // These settings give Like for patterns, IS NULL for null tests and In( ) for lists; the
        // expected texts below depend on all three.
        BuildGridFilterText(Grid, STFilterExpressionToFilterText, nullptr, false, true, false, true, Result);
        return Result;
    }
    void SetFilters(const FilterTextCase& Case) {
        // Cases of one test share the same grid, so a filter left by the previous case would add
        // its own condition to the next text.
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Filter(Col(I))->Clear();
        }
        for (const auto& [Index, Text] : Case.Filters) {
            Filter(Col(Index))->SetExpressionStr(Text);
        }
    }
    // The Ids the table shows with Text as its filter.
    std::vector<int> Passing(const String& Text) { return FilteredIds(Table, Text); }
    // Ids come out in TownRows() order and are compared as vectors, so the table has to show its
    // rows in that order too.
    static std::vector<int> Kept(const TFilterTextTownPredicate& Keeps) {
        std::vector<int> Ids;
        for (const TTownRow& Row : TownRows()) {
            if (Keeps(Row)) {
                Ids.push_back(Row.Id);
            }
        }
        return Ids;
    }
    // Runs one case from typed text to surviving rows. The engine is given the text just built,
    // not Expected, and as both checks are non-fatal a wrong text still reports which rows it
    // would keep.
    void Check(const FilterTextCase& Case) {
        SCOPED_TRACE(Case.What);
        SetFilters(Case);
        const String Text = DropDownText();
        EXPECT_EQ(Utf8(Text), Utf8(Case.Expected));
        EXPECT_EQ(Passing(Text), Kept(Case.Keeps));
    }
};

// Blanks are part of the expected texts: " [City] Like 'Mos%' " is followed by "AND " and then by
// the next column's text with its own leading blank, hence the two blanks after AND. Conditions
// joined by OR stand in parentheses, as in "( [Qty] = 1 OR [Qty] IS NULL) ", so that another
// column's AND cannot bind to just one half.
const FilterTextCase FilterTextRussianCases[] = {
    {"two columns, the second with two conditions",
     {{0, u"~Mos%"}, {1, u">=10 AND <20"}},
     u" [City] Like 'Mos%' AND  [Qty] >= 10 AND [Qty] < 20 ",
     [](const TTownRow& R) {
         return FilterTextCityOf(R).starts_with(u"Mos") && FilterTextQtyOf(R) >= 10 && FilterTextQtyOf(R) < 20;
     }},
    {"a list",
     {{1, u"in (1,2)"}},
     u" ([Qty] In(1 ,  2) ) ",
     [](const TTownRow& R) { return FilterTextQtyOf(R) == 1 || FilterTextQtyOf(R) == 2; }},
    {"a relation OR with a null test",
     {{1, u"=1 OR =Null"}},
     u"( [Qty] = 1 OR [Qty] IS NULL) ",
     [](const TTownRow& R) { return FilterTextQtyOf(R) == 1 || R.Qty.IsNull(); }},
    {"a float operand", {{1, u">2,5"}}, u" [Qty] > 2,5 ", [](const TTownRow& R) { return FilterTextQtyOf(R) > 2.5; }},
    {"a quote in a value",
     {{0, u"='O''Neil'"}},
     u" [City] = 'O''Neil' ",
     [](const TTownRow& R) { return FilterTextCityOf(R) == u"O'Neil"; }},
    {"a single list value",
     {{1, u"in (10)"}},
     u" ([Qty] In(10) ) ",
     [](const TTownRow& R) { return FilterTextQtyOf(R) == 10; }},
    {"a list with Null",
     {{1, u"in (1,Null)"}},
     u" ([Qty] In(1)  OR [Qty] Is Null ) ",
     [](const TTownRow& R) { return FilterTextQtyOf(R) == 1 || R.Qty.IsNull(); }},
    // Nothing but Nulls would leave an empty "In()" that no parser reads.
    {"a list of Nulls only",
     {{1, u"in (Null,Null)"}},
     u" ([Qty] Is Null ) ",
     [](const TTownRow& R) { return R.Qty.IsNull(); }},
    {"a date",
     {{2, u"=01.02.2020"}},
     u" [Born] = '01.02.2020' ",
     [](const TTownRow& R) { return FilterTextBornOn(R, 2020, 2, 1); }},
    {"a key/pick-list column filters its keys",
     {{3, u"=Yes"}},
     u" [Kind] = '1' ",
     [](const TTownRow& R) { return String(R.Kind) == u"1"; }},
    {"a lookup column filters its key field",
     {{4, u"Ireland"}},
     u" [CountryId] = '2' ",
     [](const TTownRow& R) { return !R.CountryId.IsNull() && R.CountryId.AsInteger() == 2; }},
    {"not like",
     {{0, u"!~Mos%"}},
     u" Not ( [City] Like 'Mos%') ",
     [](const TTownRow& R) { return !FilterTextCityOf(R).starts_with(u"Mos"); }},
    {"a second condition's list is written without the list syntax",
     {{1, u"=1 OR in (10,15)"}},
     u"( [Qty] = 1 OR ([Qty] = 10 OR [Qty] = 15)) ",
     [](const TTownRow& R) { return FilterTextQtyOf(R) == 1 || FilterTextQtyOf(R) == 10 || FilterTextQtyOf(R) == 15; }},
    {"not null and not in",
     {{0, u"<>Null"}, {1, u"!in (1,20)"}},
     u" [City] IS NOT NULL AND  NOT ([Qty] In(1 ,  20) ) ",
     [](const TTownRow& R) { return !R.City.IsNull() && FilterTextQtyOf(R) != 1 && FilterTextQtyOf(R) != 20; }},
};

TEST_F(FilterTextTest, ColumnFiltersBecomeTheTextTheTableEngineReads) {
    for (const FilterTextCase& Case : FilterTextRussianCases) {
        Check(Case);
    }
}

// A "," decimal separator cannot be typed in a list, but an assigned list of fractions is written
// with it, and " ,  " keeps the elements apart for the engine.
TEST_F(FilterTextTest, AFractionInAListIsReadBackInTheRussianSettings) {
    TSTFilterExpressionKx E;
    E.ExpressionType = botNumber;
    E.Operator1 = foIn;
    E.Operand1 = VarArrayOf({Variant(2.5), Variant(10.0)});
    Filter(Qty())->SetExpression(E);
    const String Text = DropDownText();
    EXPECT_EQ(Text, u" ([Qty] In(2,5 ,  10) ) ");
    // Read as the two elements 2 and 5, the fraction would no longer match a quantity of 2.5.
    EXPECT_EQ(Passing(Text), (std::vector<int>{1, 2}));
}

// Here the point separates decimals, leaving the comma free for lists, and the month comes first:
// 02/01/2020 is 1 February, as the predicate confirms.
const FilterTextCase FilterTextInvariantCases[] = {
    {"a float operand", {{1, u">2.5"}}, u" [Qty] > 2.5 ", [](const TTownRow& R) { return FilterTextQtyOf(R) > 2.5; }},
    {"fractions in a list",
     {{1, u"in (2.5,10)"}},
     u" ([Qty] In(2.5 ,  10) ) ",
     [](const TTownRow& R) { return FilterTextQtyOf(R) == 2.5 || FilterTextQtyOf(R) == 10; }},
    {"a date",
     {{2, u"=02/01/2020"}},
     u" [Born] = '02/01/2020' ",
     [](const TTownRow& R) { return FilterTextBornOn(R, 2020, 2, 1); }},
};

TEST_F(FilterTextTest, NumbersAndDatesFollowTheInvariantSettings) {
    // Must be in place before Check, because typing, building and reading back all have to agree
    // on the separators and the date order.
    TFormatSettingsScope Invariant{TFormatSettings::Invariant()};
    for (const FilterTextCase& Case : FilterTextInvariantCases) {
        Check(Case);
    }
}

// With the last argument false each element becomes its own comparison, joined by OR, and Null
// becomes Is Null. A negated list keeps the same group behind NOT, so !in (1,2) excludes both
// values.
TEST_F(FilterTextTest, ASingleListValueWithoutTheListSyntaxIsAComparison) {
    Filter(Qty())->SetExpressionStr(u"in (10)");
    EXPECT_EQ(BuildColumnFilterText(Qty(), STFilterExpressionToFilterText, nullptr, false, true, false, false),
              u" ([Qty] = 10)");
    Filter(Qty())->SetExpressionStr(u"in (1,Null)");
    const String Text =
        BuildColumnFilterText(Qty(), STFilterExpressionToFilterText, nullptr, false, true, false, false);
    EXPECT_EQ(Text, u" ([Qty] = 1 OR [Qty] Is Null)");
    EXPECT_EQ(Passing(Text), (std::vector<int>{4, 6}));
    Filter(Qty())->SetExpressionStr(u"!in (1,2)");
    EXPECT_EQ(BuildColumnFilterText(Qty(), STFilterExpressionToFilterText, nullptr, false, true, false, false),
              u" NOT ([Qty] = 1 OR [Qty] = 2)");
}

TEST_F(FilterTextTest, SettingsOfTheTextChangeItsOperators) {
    Filter(City())->SetExpressionStr(u"~Mos%");
    // Turning LIKE off changes just the operator: the % stays in the value and is now part of an
    // equality.
    EXPECT_EQ(BuildColumnFilterText(City(), STFilterExpressionToFilterText, nullptr, false, false, false, true),
              u" [City] = 'Mos%'")
        << "without LIKE";
    Filter(City())->SetExpressionStr(u"=Null");
    EXPECT_EQ(BuildColumnFilterText(City(), STFilterExpressionToFilterText, nullptr, false, true, true, true),
              u" [City] = NULL");
    Filter(Born())->SetExpressionStr(u"=01.02.2020");
    // The callback supplies the complete literal, quotes included; the builder puts it after the
    // operator as it stands.
    const auto IsoDate = [](TDataSet*, const Variant& Value, String& Result) {
        Result = u"'" + FormatDateTime(u"yyyy-mm-dd", Value.AsDateTime()) + u"'";
    };
    EXPECT_EQ(BuildColumnFilterText(Born(), STFilterExpressionToFilterText, IsoDate, false, true, false, true),
              u" [Born] = '2020-02-01'");
}

// Field names split at ";" pair by position with the elements of the operand array, and the
// comparisons are joined by AND, so a row must match both keys.
TEST_F(FilterTextTest, AMultiFieldKeyComparesEachField) {
    TSTFilterExpressionKx E;
    E.ExpressionType = botNumber;
    E.Operator1 = foEqual;
    E.Operand1 = VarArrayOf({Variant(2.0), Variant(2.0)});
    Filter(Col(5))->SetDataField(u"Id;CountryId");
    Filter(Col(5))->SetExpression(E);
    const String Text = DropDownText();
    EXPECT_EQ(Text, u"(  [Id] = 2 AND  [CountryId] = 2 ) ");
    EXPECT_EQ(Passing(Text), (std::vector<int>{2}));
    // A null test takes no array: the single Null operand serves both fields.
    EXPECT_EQ(BuildMultiFieldCondition(u"Id;CountryId", foNull, Null(), nullptr, nullptr),
              u"(  [Id] IS NULL AND  [CountryId] IS NULL )");
}

TEST_F(FilterTextTest, NoFilterGivesAnEmptyText) {
    EXPECT_EQ(DropDownText(), u"");
    // A filter is set first, so the empty text that follows can come only from the detached data
    // source.
    Filter(Qty())->SetExpressionStr(u">1");
    Grid->SetDataSourceProp(nullptr);
    EXPECT_EQ(DropDownText(), u"") << "a grid without data source";
}

} // namespace
} // namespace kx::test
