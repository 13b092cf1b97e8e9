// DbUtilsKxFilterTextRowsTest.cpp: column filters followed from the typed text to the rows the
// table keeps, over a small table with empty values in every column kind: the text is parsed by
// the column filter, written by the filter text builder and read by the table engine, and the rows
// it keeps are compared with a predicate written here. Texts the language refuses raise the parse
// error at once. In the Russian settings (the process default).
#include "tests/dbgrid/DbUtilsKxFilterRowsSupport.h"

#include "dbgrid/DBGridKxFilterItems.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

namespace kx::test {
namespace {

String RowText(const Variant& Value) {
    return VarToStr(Value); // Null reads as the empty text, as the table engine reads it
}

bool RowBlank(const Variant& Value) {
    return Value.IsNull() || (VarIsStr(Value) && VarToStr(Value).empty());
}

bool RowQtyIs(const TFilterRow& Row, double Value) {
    return !Row.Qty.IsNull() && Row.Qty.AsDouble() == Value;
}

bool RowBornOn(const TFilterRow& Row, TDateTime Value) {
    return !Row.Born.IsNull() && Row.Born.AsDateTime() == Value;
}

TDateTime Feb1() {
    return EncodeDate(2020, 2, 1);
}

TDateTime Feb1Noon() {
    return EncodeDateTime(2020, 2, 1, 12, 0, 0, 0);
}

// Blank and filled values in every column kind, and texts that look like the language's own words.
std::vector<TFilterRow> FilterRowsSample() {
    return {
        {1, Variant(u"Moscow"), Variant(1.0), VarFromDateTime(Feb1()), Variant(true)},
        {2, Variant(u""), Variant(2.5), Null(), Variant(false)},
        {3, Null(), Null(), VarFromDateTime(EncodeDate(2021, 3, 4)), Null()},
        {4, Variant(u"*"), Variant(10.0), VarFromDateTime(Feb1Noon()), Variant(true)},
        {5, Variant(u"ab*"), Variant(0.0), VarFromDateTime(EncodeDate(2019, 12, 31)), Variant(false)},
        {6, Variant(u"abc"), Variant(20.0), Null(), Null()},
        {7, Variant(u"Null"), Variant(5.0), VarFromDateTime(Feb1()), Variant(true)},
    };
}

struct RowsCase {
    const char* What;
    FilterRowsFixture::TFilterColumn Column;
    const char16_t* Text;
    TFilterRowPredicate Keeps;
};

class FilterTextRowsTest : public FilterRowsFixture {
protected:
    void SetUp() override {
        FilterRowsFixture::SetUp();
        Fill(FilterRowsSample());
    }
    void Check(const RowsCase& Case) {
        SCOPED_TRACE(Case.What);
        ClearFilters();
        try {
            Filter(Case.Column)->SetExpressionStr(Case.Text);
            const String Text = GridFilterText();
            SCOPED_TRACE(Utf8(Text));
            EXPECT_EQ(Applied(), Kept(Case.Keeps));
        } catch (const Exception& Error) {
            ADD_FAILURE() << Utf8(Error.Message());
        }
    }
    // The parse error Message, raised when Text is stored; the column keeps its previous filter.
    void CheckRefused(TFilterColumn Column, const String& Text, const String& Message) {
        SCOPED_TRACE(Utf8(Text));
        Filter(Column)->SetExpressionStr(u"=Null");
        try {
            Filter(Column)->SetExpressionStr(Text);
            ADD_FAILURE() << "accepted as " << Utf8(STFilterExpressionToStr(Filter(Column)->Expression()));
        } catch (const EConvertError& Error) {
            ADD_FAILURE() << "a conversion error: " << Utf8(Error.Message());
        } catch (const Exception& Error) {
            EXPECT_EQ(Utf8(Error.Message()), Utf8(Message));
        }
        EXPECT_EQ(Filter(Column)->ExpressionStr(), u"=Null");
        EXPECT_EQ(Filter(Column)->Expression().Operator1, foNull);
    }
};

// «not in (Null,Null)» lost its NOT: a list of nothing but Nulls was written as the bare null test.
TEST_F(FilterTextRowsTest, AListOfOnlyNullsKeepsItsNegation) {
    const RowsCase Cases[] = {
        {"number, not in", fcQty, u"not in (Null,Null)", [](const TFilterRow& R) { return !R.Qty.IsNull(); }},
        {"number, in", fcQty, u"in (Null,Null)", [](const TFilterRow& R) { return R.Qty.IsNull(); }},
        {"date, !in", fcBorn, u"!in (Null,Null)", [](const TFilterRow& R) { return !R.Born.IsNull(); }},
        {"text, not in", fcName, u"not in (Null,Null)", [](const TFilterRow& R) { return !RowBlank(R.Name); }},
        {"boolean, not in", fcFlag, u"not in (Null,Null)", [](const TFilterRow& R) { return !R.Flag.IsNull(); }},
    };
    for (const RowsCase& Case : Cases) {
        Check(Case);
    }
}

// A text that reads as no complete filter was searched for as a whole in every column: in a number
// column that emptied the grid, in a date column the table refused it only when applied.
TEST_F(FilterTextRowsTest, AnIncompleteTextInAColumnOfNoTextsIsRefusedAtOnce) {
    for (const TFilterColumn Column : {fcQty, fcBorn, fcFlag}) {
        SCOPED_TRACE(Column);
        for (const char16_t* Text : {u"in (1,2", u">Null", u"=1 (2)", u"<= Null"}) {
            CheckRefused(Column, Text, u"Ошибка в выражении: " + String(Text));
        }
    }
    // A text column still searches for such a text as it stands.
    Filter(fcName)->SetExpressionStr(u"in (1,2");
    EXPECT_EQ(Filter(fcName)->Expression().Operator1, foLike);
    EXPECT_EQ(VarToStr(Filter(fcName)->Expression().Operand1), u"in (1,2");
}

// Text after the second condition, a list comma with nothing after it and an empty list were
// dropped without a word: «>=10 AND <20 OR >30» filtered as «>=10 AND <20», «in ()» as "is empty".
TEST_F(FilterTextRowsTest, TextTheLanguageCannotReadAfterAConditionIsRefused) {
    struct RefusedCase {
        TFilterColumn Column;
        const char16_t* Text;
    };
    const RefusedCase Cases[] = {
        {fcQty, u">=10 AND <20 OR >30"},
        {fcName, u"=a OR =b OR =c"},
        {fcQty, u"=1 OR in (2,3) 4"},
        {fcQty, u"=1 OR in (2,3"},
        {fcBorn, u"=01.02.2020 AND <>Null x"},
        {fcQty, u"5,"},
        {fcQty, u">5,"},
        {fcQty, u"in (1,)"},
        {fcName, u"in ('a',,'b')"},
        {fcQty, u"in ()"},
        {fcName, u"not in ( )"},
        {fcBorn, u"=Null OR in ()"},
    };
    for (const RefusedCase& Case : Cases) {
        CheckRefused(Case.Column, Case.Text, u"Неверное выражение: " + String(Case.Text));
    }
}

// The builder wrote «=NOW» as the text 'NOW', which the table cannot read as a date.
TEST_F(FilterTextRowsTest, NowIsTheCurrentDateAndTime) {
    TVirtualClockScope Clock(0, Feb1Noon());
    const RowsCase Cases[] = {
        {"equal", fcBorn, u"=NOW", [](const TFilterRow& R) { return RowBornOn(R, Feb1Noon()); }},
        {"any case", fcBorn, u">= now",
         [](const TFilterRow& R) { return !R.Born.IsNull() && R.Born.AsDateTime() >= Feb1Noon(); }},
        {"less, Null ordering first", fcBorn, u"<NOW",
         [](const TFilterRow& R) { return R.Born.IsNull() || R.Born.AsDateTime() < Feb1Noon(); }},
        {"in a list", fcBorn, u"in (NOW,31.12.2019)",
         [](const TFilterRow& R) { return RowBornOn(R, Feb1Noon()) || RowBornOn(R, EncodeDate(2019, 12, 31)); }},
        {"a text column's NOW is a text", fcName, u"=NOW", [](const TFilterRow&) { return false; }},
    };
    for (const RowsCase& Case : Cases) {
        Check(Case);
    }
}

// A list holding only Null was converted as a number or date ("Null" is neither), and in a text
// column an unquoted Null was the text "Null".
TEST_F(FilterTextRowsTest, ANullListElementIsTheEmptyValueInEveryColumnAndListLength) {
    const RowsCase Cases[] = {
        {"number, in", fcQty, u"in (Null)", [](const TFilterRow& R) { return R.Qty.IsNull(); }},
        {"number, !in", fcQty, u"!in (Null)", [](const TFilterRow& R) { return !R.Qty.IsNull(); }},
        {"date, in", fcBorn, u"in ( null )", [](const TFilterRow& R) { return R.Born.IsNull(); }},
        {"date, not in", fcBorn, u"not in (NULL)", [](const TFilterRow& R) { return !R.Born.IsNull(); }},
        {"boolean, in", fcFlag, u"in (Null)", [](const TFilterRow& R) { return R.Flag.IsNull(); }},
        {"text, in", fcName, u"in (Null)", [](const TFilterRow& R) { return RowBlank(R.Name); }},
        {"text, one of these or empty", fcName, u"in ('abc',Null)",
         [](const TFilterRow& R) { return RowBlank(R.Name) || RowText(R.Name) == u"abc"; }},
        {"text, second condition", fcName, u"=Moscow OR in (Null,abc)",
         [](const TFilterRow& R) {
             return RowBlank(R.Name) || RowText(R.Name) == u"abc" || RowText(R.Name) == u"Moscow";
         }},
        {"text, a quoted Null is the text", fcName, u"in ('Null')",
         [](const TFilterRow& R) { return RowText(R.Name) == u"Null"; }},
        {"number with a value", fcQty, u"in (Null,5)",
         [](const TFilterRow& R) { return R.Qty.IsNull() || RowQtyIs(R, 5); }},
    };
    for (const RowsCase& Case : Cases) {
        Check(Case);
    }
}

// The builder wrote a date without its milliseconds, so «>=» kept the moment before.
TEST_F(FilterTextRowsTest, ADatesMillisecondsAreWritten) {
    const TDateTime HalfPastNoon = Feb1Noon() + 0.5 / 86400;
    const RowsCase Cases[] = {
        {"not before", fcBorn, u">=01.02.2020 12:00:00,5",
         [&](const TFilterRow& R) { return !R.Born.IsNull() && R.Born.AsDateTime() >= HalfPastNoon; }},
        {"before", fcBorn, u"<01.02.2020 12:00:00,5",
         [&](const TFilterRow& R) { return R.Born.IsNull() || R.Born.AsDateTime() < HalfPastNoon; }},
        {"equal drops them", fcBorn, u"=01.02.2020 12:00:00,5",
         [](const TFilterRow& R) { return RowBornOn(R, Feb1Noon()); }},
    };
    for (const RowsCase& Case : Cases) {
        Check(Case);
    }
}

// «=NaN» and «>INF» became numbers the table's filter cannot spell, and it refused the text.
TEST_F(FilterTextRowsTest, ANumberTheTableCannotSpellIsRefused) {
    for (const char16_t* Text : {u"=NaN", u">INF", u"in (1,-inf)", u"=1 OR <>nan"}) {
        SCOPED_TRACE(Utf8(Text));
        Filter(fcQty)->SetExpressionStr(u">1");
        EXPECT_THROW(Filter(fcQty)->SetExpressionStr(Text), EConvertError);
        EXPECT_EQ(Filter(fcQty)->ExpressionStr(), u">1");
    }
}

TOwnedPtr<TStringList> FilterRowsValueList(std::initializer_list<const char16_t*> Values) {
    TOwnedPtr<TStringList> Items(New<TStringList>());
    for (const char16_t* Value : Values) {
        Items->AddObject(Value, FilterPopupDataItemKx());
    }
    return Items;
}

// The value list wrote a ticked empty text as '': alone, «=''» also kept the Null texts; with
// another value, «in ('','abc')» did not.
TEST_F(FilterTextRowsTest, ATickedEmptyTextKeepsTheSameRowsAloneAndWithOtherValues) {
    TOwnedPtr<TStringList> Items = FilterRowsValueList({u"", u"abc", u"Moscow"});
    const auto Ticked = [&](std::vector<bool> States) {
        Filter(fcName)->SetExpressionFromCheckedItems(Items.get(), States);
        SCOPED_TRACE(Utf8(Filter(fcName)->ExpressionStr()));
        return Applied();
    };
    const std::vector<int> Empties = Kept([](const TFilterRow& R) { return RowBlank(R.Name); });
    EXPECT_EQ(Ticked({true, false, false}), Empties);
    EXPECT_EQ(Ticked({true, true, false}),
              Kept([](const TFilterRow& R) { return RowBlank(R.Name) || RowText(R.Name) == u"abc"; }));
    Filter(fcName)->SetExpressionStr(u"!in ('','abc')");
    EXPECT_EQ(Applied(), Kept([](const TFilterRow& R) { return !RowBlank(R.Name) && RowText(R.Name) != u"abc"; }));
}

// The table read a text ending in "*" as a prefix, and a lone "*" as "the whole empty text", so
// «=*» kept the empty texts; an "=" of the filter language compares whole texts.
TEST_F(FilterTextRowsTest, AValueEndingInAStarIsComparedWhole) {
    const auto Named = [](const char16_t* Text) {
        return [Text](const TFilterRow& R) { return !R.Name.IsNull() && RowText(R.Name) == Text; };
    };
    const RowsCase Cases[] = {
        {"a lone star", fcName, u"=*", Named(u"*")},
        {"a quoted star", fcName, u"='*'", Named(u"*")},
        {"a text ending in a star", fcName, u"='ab*'", Named(u"ab*")},
        {"not equal", fcName, u"<>*", [](const TFilterRow& R) { return RowText(R.Name) != u"*"; }},
        {"LIKE's star is no wildcard", fcName, u"~ab*", Named(u"ab*")},
        {"a bare value", fcName, u"ab*", Named(u"ab*")},
        {"not like", fcName, u"!~*", [](const TFilterRow& R) { return RowText(R.Name) != u"*"; }},
        {"a second condition's list", fcName, u"=abc OR in (*,Moscow)",
         [](const TFilterRow& R) {
             return RowText(R.Name) == u"abc" || RowText(R.Name) == u"*" || RowText(R.Name) == u"Moscow";
         }},
    };
    for (const RowsCase& Case : Cases) {
        Check(Case);
    }
    // A program's own filter text keeps the table's partial compare.
    EXPECT_EQ(Passing(u"Name = 'ab*'"), (std::vector<int>{5, 6}));
    EXPECT_EQ(Passing(u"Name = '*'"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

// A filter the table refused stayed the column's, so every later application failed with it,
// whichever column it was for, until the filter was cleared.
TEST_F(FilterTextRowsTest, AFilterThatFailsWhenAppliedIsNotKept) {
    Grid->OnApplyFilter = TNotifyEvent([this](TObject*) {
        Table->SetFilter(GridFilterText());
        Table->SetFiltered(true);
    });
    Filter(fcQty)->SetExpressionStr(u">=2,5");
    Grid->ApplyFilter();
    const String InForce = Table->Filter();
    // The table has no field of this name: its filter parser refuses the text.
    Filter(fcName)->SetDataField(u"Nowhere");
    Filter(fcName)->SetExpressionStr(u"=abc");
    EXPECT_THROW(Grid->ApplyFilter(), EDatabaseError);
    EXPECT_EQ(Table->Filter(), InForce);
    EXPECT_EQ(Filter(fcName)->ExpressionStr(), u"");
    EXPECT_EQ(Filter(fcName)->Expression().Operator1, foNon);
    EXPECT_EQ(Filter(fcQty)->ExpressionStr(), u">=2,5") << "the filter in force stays";

    Filter(fcBorn)->SetExpressionStr(u"<>Null");
    Grid->ApplyFilter();
    std::vector<int> Ids;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        Ids.push_back(Table->FieldByName(u"Id")->AsInteger());
    }
    EXPECT_EQ(Ids,
              Kept([](const TFilterRow& R) { return !R.Qty.IsNull() && R.Qty.AsDouble() >= 2.5 && !R.Born.IsNull(); }));
}

} // namespace
} // namespace kx::test
