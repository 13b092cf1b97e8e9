// STFilterParseBench.cpp: the column filter parser over 100,000 filter texts. The comparisons
// («>=123», «<>5») are also read by a plain loop that splits off the operator and converts the
// number, the least any reader of them does; the mixed texts (lists, relations, quoted values,
// default operators) show what the rest of the language costs.
// Each benchmark checks its result once: the parser and the plain loop read the same operators
// and numbers.
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DbUtilsKx.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace kx {
namespace {

// Both text builders make this many texts and the item counts multiply by it, so the reported
// rates are per text.
constexpr int TextCount = 100000;

// The texts pick an entry by I % 6, so the length of this list and that divisor must change
// together.
const char16_t* const ComparisonOperators[] = {u"=", u"<>", u">=", u"<=", u">", u"<"};

std::vector<String> ComparisonTexts() {
    std::vector<String> Texts;
    for (int I = 0; I < TextCount; ++I) {
        // 7919 shares no factor with 100000, so each number from 0 to 99999 comes up once, in
        // scattered order: I = 1 gives "<>7919", I = 2 gives ">=15838". The largest product, 99999
        // * 7919 = 791,892,081, fits a 32-bit int; from I = 271,182 on it would overflow.
        Texts.push_back(String(ComparisonOperators[I % 6]) + IntToStr((I * 7919) % 100000));
    }
    return Texts;
}

std::vector<String> MixedTexts() {
    std::vector<String> Texts;
    for (int I = 0; I < TextCount; ++I) {
        const String N = IntToStr(I % 1000);
        switch (I % 6) {
        case 0:
            // BM_ParseMixedTexts checks the text for I = 0, ">=0 AND <10", so this form has to
            // stay first.
            Texts.push_back(u">=" + N + u" AND <" + IntToStr(I % 1000 + 10));
            break;
        case 1:
            Texts.push_back(u"in (" + N + u"," + IntToStr(I % 7) + u",3)");
            break;
        case 2:
            // The doubled quote stands for one quote inside the quoted value.
            Texts.push_back(u"='O''Brien " + N + u"'");
            break;
        case 3:
            // No operator is written here, so the default operator passed to the parser comes into
            // play.
            Texts.push_back(u"New York " + N);
            break;
        case 4:
            Texts.push_back(u"x" + N + u" or y");
            break;
        default:
            Texts.push_back(u"<>Null");
            break;
        }
    }
    return Texts;
}

struct TComparison {
    TSTFilterOperatorKx Operator = foNon;
    double Value = 0;
};

TComparison ParsedComparison(const String& Text) {
    // A new expression for each text keeps operators and operands of an earlier parse out of the
    // result; its construction is part of the timed cost.
    TSTFilterExpressionKx E;
    E.ExpressionType = botNumber;
    ParseSTFilterExpression(Text, E, fdoAuto);
    return {E.Operator1, E.Operand1.AsDouble()};
}

// The reference: the operator characters, then the number.
TComparison PlainComparison(const String& Text) {
    std::size_t End = 0;
    // For ">=123" the scan stops at End = 2, leaving ">=" as the operator and "123" as the number.
    while (End < Text.size() && (Text[End] == u'<' || Text[End] == u'>' || Text[End] == u'=')) {
        ++End;
    }
    const String Op = Text.substr(0, End);
    TComparison Result;
    // The last branch takes whatever matched none of the others, even an empty operator, so
    // callers must pass texts that start with one of the six.
    Result.Operator = Op == u"="    ? foEqual
                      : Op == u"<>" ? foNotEqual
                      : Op == u">=" ? foGreaterOrEqual
                      : Op == u"<=" ? foLessOrEqual
                      : Op == u">"  ? foGreaterThan
                                    : foLessThan;
    Result.Value = StrToFloat(Trim(Text.substr(End)));
    return Result;
}

void CheckSameComparisons(const std::vector<String>& Texts) {
    for (const String& Text : Texts) {
        const TComparison A = ParsedComparison(Text);
        const TComparison B = PlainComparison(Text);
        // Exact comparison of the doubles works because the values are whole numbers below 100000,
        // which a double holds without rounding.
        if (A.Operator != B.Operator || A.Value != B.Value) {
            throw std::runtime_error("the parser and the plain loop read a comparison differently");
        }
    }
}

void BM_ParseComparisons(benchmark::State& State) {
    InitDbUtilsKxUnit();
    const std::vector<String> Texts = ComparisonTexts();
    // Runs before the loop, so its cost stays out of the timing.
    CheckSameComparisons(Texts);
    for (auto _ : State) {
        for (const String& Text : Texts) {
            benchmark::DoNotOptimize(ParsedComparison(Text));
        }
    }
    State.SetItemsProcessed(State.iterations() * TextCount);
}
BENCHMARK(BM_ParseComparisons)->Unit(benchmark::kMillisecond);

void BM_PlainLoopComparisons(benchmark::State& State) {
    const std::vector<String> Texts = ComparisonTexts();
    for (auto _ : State) {
        for (const String& Text : Texts) {
            benchmark::DoNotOptimize(PlainComparison(Text));
        }
    }
    State.SetItemsProcessed(State.iterations() * TextCount);
}
BENCHMARK(BM_PlainLoopComparisons)->Unit(benchmark::kMillisecond);

void BM_ParseMixedTexts(benchmark::State& State) {
    InitDbUtilsKxUnit();
    const std::vector<String> Texts = MixedTexts();
    TSTFilterExpressionKx Check;
    Check.ExpressionType = botString;
    // Text 0 names both its operators, so this check can pass fdoAuto although the timed loop
    // passes fdoContains.
    ParseSTFilterExpression(Texts[0], Check, fdoAuto);
    if (Check.Operator1 != foGreaterOrEqual || Check.Relation != foAND || Check.Operator2 != foLessThan) {
        throw std::runtime_error("a mixed text parsed wrongly");
    }
    for (auto _ : State) {
        for (const String& Text : Texts) {
            TSTFilterExpressionKx E;
            E.ExpressionType = botString;
            ParseSTFilterExpression(Text, E, fdoContains);
            benchmark::DoNotOptimize(E);
        }
    }
    State.SetItemsProcessed(State.iterations() * TextCount);
}
BENCHMARK(BM_ParseMixedTexts)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
