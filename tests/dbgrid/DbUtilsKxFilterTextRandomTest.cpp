// DbUtilsKxFilterTextRandomTest.cpp: random texts of the column filter language (comparisons,
// lists with and without Null, LIKE, two conditions, negations, NOW), typed into one or two columns
// of a grid over a few thousand random rows with about 10 % empty values, must keep exactly the
// rows a predicate keeps that follows the table engine's documented rules for the condition each
// text was written from; malformed texts must raise the parse error (a text column may search for
// the whole text instead), never be taken as another filter. Both decimal settings; fixed seed.
#include "tests/dbgrid/DbUtilsKxFilterOracle.h"
#include "tests/dbgrid/DbUtilsKxFilterRowsSupport.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ResStrings.h"
#include "tests/support/PropertySeeds.h"

#include <random>

namespace kx::test {
namespace {

// The rows carry the Ids 1 to 3000. Their values come from small ranges, so a value drawn for a
// filter usually occurs in many rows.
constexpr int RandomRowCount = 3000;
constexpr int RandomFilterCount = 300; // per decimal setting

// Day 0 of the rows' dates: RandomRow adds 0 to 19 days, so they run from 1 to 20 January 2020, at
// midnight or at noon.
TDateTime RandomFirstDay() {
    return EncodeDate(2020, 1, 1);
}

// "Now" lies on one of the rows' times.
TDateTime RandomNow() {
    // 4 days and a half after 1 January is 5 January 2020, 12:00, a time RandomRow can draw, so
    // "=NOW" has rows to find.
    return RandomFirstDay() + 4 + 0.5;
}

// A condition as written and as meant.
struct TRandomCondition {
    String Text;
    TSTFilterOperatorKx Operator = foNon;
    // What the text stands for, not what was typed: for NOW it holds the date the clock will show,
    // for a Null test it stays Null.
    Variant Operand = Null();
};

// A text of the language with the expression it stands for, or a malformed text with the message
// it must raise (0 for none) and whether a text column may search for it as a whole instead.
struct TRandomFilter {
    // Store may rewrite Meant when a text column takes a malformed text as a search, so Meant is
    // final only after Store returned true.
    String Text;
    TSTFilterExpressionKx Meant;
    int Refusal = 0;
    bool TextSearchAllowed = false;
};

// Any column other than fcName and fcQty reads Born, fcFlag too, so callers must pass one of the
// first three columns, as Run does with Below(3).
Variant RandomRowValue(const TFilterRow& Row, FilterRowsFixture::TFilterColumn Column) {
    return Column == FilterRowsFixture::fcName ? Row.Name : Column == FilterRowsFixture::fcQty ? Row.Qty : Row.Born;
}

// Draws rows and filters from one generator it only refers to, so the sequence of calls decides
// every value and the generator must outlive the maker. The private methods read the column and
// rows that Make stores; RandomRow needs neither and works before the first Make.
class TRandomFilterMaker {
public:
    explicit TRandomFilterMaker(std::mt19937& Random) : FRandom(Random) {}

    // 0 to N - 1; N must be at least 1, since the distribution needs a range that is not empty.
    int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
    bool Chance(int Percent) { return Below(100) < Percent; }
    // The result refers into the caller's braced list, which lives only to the end of the calling
    // expression: copy or convert it there and never keep the reference.
    template <typename T> const T& Pick(std::initializer_list<T> Items) {
        return Items.begin()[Below(static_cast<int>(Items.size()))];
    }

    String RandomName() {
        static const Char Letters[] = {u'a', u'b', u'A', u'*', u'%', u'_', u'я', u' ', u'\''};
        String Result;
        for (int I = Below(4); I > 0; --I) {
            // 85 % of the characters come from the first seven, the rest from all nine, so the
            // blank and the quote, which force quoting, stay rare. A length of 0 to 3 makes about
            // a quarter of the names empty texts, which filters must treat as blank like Null.
            Result += Letters[Below(Chance(85) ? 7 : 9)];
        }
        return Result;
    }
    // Flag stays Null, as no random filter uses that column.
    TFilterRow RandomRow(int Id) {
        TFilterRow Row{Id, Null(), Null(), Null(), Null()};
        if (!Chance(10)) {
            Row.Name = Variant(RandomName());
        }
        if (!Chance(10)) {
            // -5 to 15, a fifth of them with a half added. Halves are exact in a double, so "="
            // can be tested without rounding trouble.
            Row.Qty = Variant(Below(21) - 5 + (Chance(20) ? 0.5 : 0.0));
        }
        if (!Chance(10)) {
            Row.Born = VarFromDateTime(RandomFirstDay() + Below(20) + (Chance(30) ? 0.5 : 0.0));
        }
        return Row;
    }

    // Rows must not be empty, as Value picks one of them, and must stay alive during the call, as
    // only its address is kept.
    TRandomFilter Make(FilterRowsFixture::TFilterColumn Column, const std::vector<TFilterRow>& Rows) {
        FColumn = Column;
        FRows = &Rows;
        return Chance(20) ? Malformed() : WellFormed();
    }

private:
    TSTOperandTypeKx Type() const {
        return FColumn == FilterRowsFixture::fcName  ? botString
               : FColumn == FilterRowsFixture::fcQty ? botNumber
                                                     : botDateTime;
    }
    bool IsText() const { return FColumn == FilterRowsFixture::fcName; }

    // A value of the column, mostly one some row holds.
    Variant Value() {
        // About 63 % of the values are held by a row (90 % not Null, 70 % of those taken). The
        // others are drawn afresh, so they may match no row, or be Null.
        const TFilterRow& Row = (*FRows)[Below(static_cast<int>(FRows->size()))];
        const Variant Held = RandomRowValue(Row, FColumn);
        if (!Held.IsNull() && Chance(70)) {
            return Held;
        }
        return RandomRowValue(RandomRow(0), FColumn);
    }
    // Comparisons need an operand. A draw is Null in about 4 % of the cases, so the loop ends
    // soon.
    Variant SomeValue() {
        for (;;) {
            const Variant V = Value();
            if (!V.IsNull()) {
                return V;
            }
        }
    }
    static bool IsKeyword(const String& Text) {
        const String Upper = UpperCase(Text);
        return Upper == u"NOT" || Upper == u"AND" || Upper == u"OR" || Upper == u"LIKE" || Upper == u"IN" ||
               Upper == u"NULL" || Upper == u"NOW";
    }
    // A text written bare reads back whole only without blanks, quotes and list commas.
    String ValueText(const Variant& V, bool InList) {
        // Dates and numbers are written in the current format settings, so a text must be made and
        // parsed under the same settings.
        if (V.VarType() == varDate) {
            return DateTimeToStr(V.AsDateTime());
        }
        if (!VarIsStr(V)) {
            return FloatToStr(V.AsDouble());
        }
        const String Text = VarToStr(V);
        // An empty text has to be quoted, or nothing would follow the operator. Half of the texts
        // that could stand bare are quoted all the same, so both spellings are tried.
        const bool Bare = !Text.empty() && Text.find_first_of(u" '") == String::npos && !IsKeyword(Text) &&
                          (!InList || Text.find(u',') == String::npos) && Chance(50);
        return Bare ? Text : QuotedStr(Text);
    }
    // A number in a list is whole: a "," decimal separator would part the list.
    Variant ListValue() {
        Variant V = SomeValue();
        if (V.VarType() == varDouble && FormatSettings().DecimalSeparator == u',') {
            // With a decimal comma 2.5 becomes 2 and -4.5 becomes -5. The changed value goes into
            // the operand as well as the text, so both mean the same.
            V = Variant(std::floor(V.AsDouble()));
        }
        return V;
    }

    TRandomCondition Comparison() {
        static const std::pair<const char16_t*, TSTFilterOperatorKx> Operators[] = {
            {u"=", foEqual},      {u"<>", foNotEqual},       {u"!=", foNotEqual},    {u">", foGreaterThan},
            {u"<", foLessThan},   {u">=", foGreaterOrEqual}, {u"<=", foLessOrEqual}, {u"= ", foEqual},
            {u"<> ", foNotEqual}, {u"< ", foLessThan}};
        const auto& [Text, Operator] = Operators[Below(static_cast<int>(std::size(Operators)))];
        if (FColumn == FilterRowsFixture::fcBorn && Chance(10)) {
            // The operand is the moment Run sets the clock to, so the predicate compares with the
            // same time the table's NOW gives.
            return {String(Text) + Pick({u"NOW", u"now"}), Operator, VarFromDateTime(RandomNow())};
        }
        const Variant V = SomeValue();
        return {String(Text) + ValueText(V, false), Operator, V};
    }
    TRandomCondition NullTest() {
        const bool Not = Chance(50);
        // Written like a comparison but meant as a blank test: "=Null" also keeps rows with an
        // empty text, which foEqual with a Null operand would not express.
        return {Not ? Pick({u"<>Null", u"<> NULL", u"!= null"}) : Pick({u"=Null", u"= null", u"=NULL"}),
                Not ? foNotNull : foNull, Null()};
    }
    TRandomCondition Like() {
        const bool Not = Chance(30);
        Variant V = SomeValue();
        if (IsText() && Chance(50)) {
            String Pattern = VarToStr(V);
            // The wildcard goes anywhere from before the first character to after the last: "ab"
            // with "%" at 1 gives "a%b". The name may already hold wildcards of its own.
            Pattern.insert(static_cast<std::size_t>(Below(static_cast<int>(Pattern.size()) + 1)),
                           Chance(70) ? u"%" : u"_");
            V = Variant(Pattern);
        }
        const String Operator = Not ? Pick({u"!~", u"not like ", u"NOT LIKE "}) : Pick({u"~", u"like ", u"Like "});
        return {Operator + ValueText(V, false), Not ? foNotLike : foLike, V};
    }
    TRandomCondition List() {
        const bool Not = Chance(40);
        std::vector<Variant> Elements;
        String Text = Not ? Pick({u"!in (", u"not in (", u"NOT IN("}) : Pick({u"in (", u"IN (", u"in("});
        // Counting down to 0 inclusive gives one to four elements.
        for (int I = Below(4); I >= 0; --I) {
            String Element;
            if (Chance(20)) {
                Elements.push_back(Null());
                Element = Pick({u"Null", u"null", u" Null "});
            } else if (FColumn == FilterRowsFixture::fcBorn && Chance(10)) {
                Elements.push_back(VarFromDateTime(RandomNow()));
                Element = u"NOW";
            } else {
                Elements.push_back(ListValue());
                Element = ValueText(Elements.back(), true);
            }
            // The element is already in Elements here, so a size above 1 means it is not the first
            // and needs a comma before it.
            Text += (Elements.size() > 1 ? Pick({u",", u", "}) : u"") + Element;
        }
        // A list of one is a plain value, not an array: "in (5)" means the operand 5, "in
        // (5,Null)" an array of two.
        const Variant Operand = Elements.size() == 1 ? Elements.front() : VarArrayOf(Elements);
        return {Text + u")", Not ? foNotIn : foIn, Operand};
    }
    TRandomCondition Bare() {
        const Variant V = SomeValue();
        // Without an operator a text column searches with LIKE, so a bare a% keeps the names
        // beginning with a; numbers and dates compare with "=".
        return {ValueText(V, false), IsText() ? foLike : foEqual, V};
    }
    TRandomCondition Condition(bool First) {
        // Only a first condition can draw 4, the bare value; SecondCondition adds bare values
        // itself at its own rate.
        const int Kind = Below(First ? 5 : 4);
        switch (Kind) {
        case 0:
            return Comparison();
        case 1:
            return NullTest();
        case 2:
            // LIKE on numbers and dates matches their text form, so it is tried in only a fifth of
            // these draws.
            return IsText() || Chance(20) ? Like() : Comparison();
        case 3:
            return List();
        default:
            return Bare();
        }
    }
    // A bare second value reads as a condition of its own only after a blank.
    TRandomCondition SecondCondition() { return Chance(15) ? Bare() : Condition(false); }

    TRandomFilter WellFormed() {
        TRandomFilter Result;
        Result.Meant.ExpressionType = Type();
        const TRandomCondition First = Condition(true);
        Result.Text = First.Text;
        // The sides must not be swapped: the predicate compares texts in the first condition's
        // list exactly, and in the second's by the locale.
        Result.Meant.Operator1 = First.Operator;
        Result.Meant.Operand1 = First.Operand;
        if (Chance(60)) {
            return Result;
        }
        const bool And = Chance(50);
        const TRandomCondition Second = SecondCondition();
        Result.Text += (And ? Pick({u" AND ", u" and ", u" & "}) : Pick({u" OR ", u" or ", u" | "})) + Second.Text;
        Result.Meant.Relation = And ? foAND : foOR;
        Result.Meant.Operator2 = Second.Operator;
        Result.Meant.Operand2 = Second.Operand;
        return Result;
    }

    TRandomFilter Malformed() {
        TRandomFilter Result;
        Result.Meant.ExpressionType = Type();
        const String One = ValueText(ListValue(), true);
        switch (Below(7)) {
        case 0:
            // The list is never closed. A text column may take the whole text as a LIKE search
            // instead.
            Result.Text = u"in (" + One + u"," + ValueText(ListValue(), true);
            Result.Refusal = SSTFilterExpressionErrorKx;
            Result.TextSearchAllowed = true;
            break;
        case 1:
            // Null has no order and no pattern, so these operators cannot take it.
            Result.Text = Pick({u">", u"<", u">=", u"~"}) + String(u"Null");
            Result.Refusal = SSTFilterExpressionErrorKx;
            Result.TextSearchAllowed = true;
            break;
        case 2:
            // A third condition is one too many, however well each is written.
            Result.Text = Condition(true).Text + u" AND " + Condition(false).Text + Pick({u" OR ", u" | "}) +
                          Condition(false).Text;
            Result.Refusal = SSTFilterWrongExpressionKx;
            break;
        case 3:
            Result.Text =
                Pick({u"in ()", u"not in ( )", u"in (,", u"!in (,"}) + (Chance(50) ? One + u")" : String(u")"));
            Result.Refusal = SSTFilterWrongExpressionKx;
            break;
        case 4:
            // The empty element decides the message, whether or not the list is closed afterwards:
            // "in (1,," and "in (1,,1)" raise the same one.
            Result.Text = u"in (" + One + Pick({u",)", u",,", u", ,"}) + (Chance(50) ? One + u")" : String());
            Result.Refusal = SSTFilterWrongExpressionKx;
            break;
        case 5:
            Result.Text = Condition(true).Text + Pick({u" AND", u" OR", u" &"});
            Result.Refusal = SSTFilterExpressionErrorKx;
            break;
        default:
            // An open list in the second condition, unlike one in the first, raises the
            // wrong-expression message and allows no text search.
            Result.Text = Pick({u"=1 OR in (2,3", u"=1 AND in (2"});
            Result.Refusal = SSTFilterWrongExpressionKx;
            break;
        }
        return Result;
    }

    std::mt19937& FRandom;
    FilterRowsFixture::TFilterColumn FColumn = FilterRowsFixture::fcName;
    const std::vector<TFilterRow>* FRows = nullptr;
};

class FilterTextRandomTest : public FilterRowsFixture {
protected:
    void SetUp() override {
        FilterRowsFixture::SetUp();
        // The rows go in as values before the test body switches the format settings, so both
        // tests fill the same table.
        std::vector<TFilterRow> Rows;
        for (int Id = 1; Id <= RandomRowCount; ++Id) {
            Rows.push_back(Maker.RandomRow(Id));
        }
        Fill(Rows);
    }

    // False when the text was refused: then it must raise the message its maker wrote it for. A text
    // column may search for a malformed text as a whole instead: Meant says so then.
    bool Store(TFilterColumn Column, TRandomFilter& Filter) {
        try {
            // The conversion error must be caught before its base class Exception, or it would
            // pass for an ordinary refusal of a malformed text.
            this->Filter(Column)->SetExpressionStr(Filter.Text);
        } catch (const EConvertError& Error) {
            ADD_FAILURE() << Utf8(Filter.Text) << ": a conversion error: " << Utf8(Error.Message());
            return false;
        } catch (const Exception& Error) {
            EXPECT_NE(Filter.Refusal, 0) << Utf8(Filter.Text) << ": refused: " << Utf8(Error.Message());
            if (Filter.Refusal != 0) {
                // The message ends with the typed text, trimmed of outer blanks.
                EXPECT_EQ(Utf8(Error.Message()), Utf8(LoadResString(Filter.Refusal) + Trim(Filter.Text)));
            }
            return false;
        }
        const TSTFilterExpressionKx& Parsed = this->Filter(Column)->Expression();
        if (Filter.Refusal == 0) {
            return true;
        }
        // Accepting a malformed text is right only as one LIKE condition for the whole trimmed
        // text: ">Null" typed for Name searches names for ">Null".
        const bool Searched = Column == fcName && Filter.TextSearchAllowed && Parsed.Operator1 == foLike &&
                              VarToStr(Parsed.Operand1) == Trim(Filter.Text) && Parsed.Relation == foNon;
        EXPECT_TRUE(Searched) << Utf8(Filter.Text) << ": accepted as " << Utf8(STFilterExpressionToStr(Parsed));
        Filter.Meant.Operator1 = foLike;
        Filter.Meant.Operand1 = Variant(Trim(Filter.Text));
        return Searched;
    }

    void Run() {
        TVirtualClockScope Clock(0, RandomNow());
        int Failures = 0;
        const int Filters = PropertyStepsOr(RandomFilterCount);
        // Five mismatches or table errors end the run, to keep a broken build's output short.
        for (int I = 0; I < Filters && Failures < 5; ++I) {
            // A filter left from the previous round would narrow the table but be missing from the
            // predicate.
            ClearFilters();
            const TFilterColumn First = static_cast<TFilterColumn>(Maker.Below(3));
            std::vector<std::pair<TFilterColumn, TSTFilterExpressionKx>> Applied;
            std::string Texts;
            // The second column is 1 or 2 places further round, never the first again: from 2 with
            // a draw of 1, (2 + 1 + 1) % 3 gives 1.
            for (const TFilterColumn Column : {First, static_cast<TFilterColumn>((First + 1 + Maker.Below(2)) % 3)}) {
                TRandomFilter Filter = Maker.Make(Column, Rows());
                Texts += Utf8(Filter.Text) + " | ";
                if (Store(Column, Filter)) {
                    Applied.emplace_back(Column, Filter.Meant);
                }
                if (Maker.Chance(60)) {
                    break;
                }
            }
            // With every text refused there is no filter to compare, so the round does not count
            // as Compared.
            if (Applied.empty()) {
                continue;
            }
            const String Text = GridFilterText();
            std::vector<int> Got;
            try {
                Got = Passing(Text);
            } catch (const Exception& Error) {
                ADD_FAILURE() << Texts << "the table refused " << Utf8(Text) << ": " << Utf8(Error.Message());
                ++Failures;
                continue;
            }
            // Filters of different columns are joined by AND: a row stays only if each column's
            // expression keeps it.
            const std::vector<int> Meant = Kept([&](const TFilterRow& Row) {
                for (const auto& [Column, Expression] : Applied) {
                    if (!STFilterOracleKeeps(Expression, RandomRowValue(Row, Column))) {
                        return false;
                    }
                }
                return true;
            });
            // The order counts too: Kept lists the Ids as they were filled, ascending.
            if (Got != Meant) {
                ADD_FAILURE() << Texts << "written " << Utf8(Text) << ": the table keeps " << Got.size()
                              << " rows, the predicate " << Meant.size();
                ++Failures;
            }
            ++Compared;
            Narrowed += Meant.size() > 0 && Meant.size() < Rows().size() ? 1 : 0;
        }
        // The run compared filters that keep some rows and drop others.
        EXPECT_GT(Compared, Filters / 2);
        // For 300 filters this asks for at least 151 comparisons and 76 that narrow the rows, so a
        // run in which nearly everything was refused or kept cannot pass.
        EXPECT_GT(Narrowed, Filters / 4);
    }

    int Compared = 0;
    int Narrowed = 0;

    // Rows and filters share this sequence, so one more draw or another row count changes every
    // later filter. Each test has its own fixture and starts from the seed again.
    std::mt19937 Random{20240615};
    TRandomFilterMaker Maker{Random};
};

TEST_F(FilterTextRandomTest, RandomFiltersKeepThePredicatesRowsInTheRussianSettings) {
    // The scope must enclose Run, as writing, parsing and ListValue's rounding all depend on the
    // decimal comma.
    TFormatSettingsScope Russian{TFormatSettings::Russian()};
    Run();
}

TEST_F(FilterTextRandomTest, RandomFiltersKeepThePredicatesRowsInTheInvariantSettings) {
    // With a decimal point, fractions stay in lists, as in "in (2.5,3)".
    TFormatSettingsScope Invariant{TFormatSettings::Invariant()};
    Run();
}

} // namespace
} // namespace kx::test
