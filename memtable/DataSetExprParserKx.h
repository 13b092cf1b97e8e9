// DataSetExprParserKx.h: TDataSetExprParserKx, a filter or aggregate expression of an in-memory
// table: compiled once with the platform's expression compiler (TExprParser) and evaluated for one
// record (does it pass the filter?) or over a list of records (the aggregate's value).
//
// Evaluation keeps all its state in the call (the record under test, the rows of an aggregate, the
// row an aggregate is reading), so one evaluation may run inside another.
// Field values come from the record by the field's number. Calculated and lookup fields are not in
// the record: a filter reads them through their field objects, so while ReadsFieldObjects() the
// table must show the tested record in its filter buffer; an aggregate refuses them when compiled.
// Null: a filter whose value is Null refuses the record. SUM, MIN, MAX and AVG ignore Null values:
// MIN and MAX are Null only when every value is, AVG is the mean of the non-Null values (Null when
// there are none), SUM of only Nulls is 0. Over no rows every aggregate is Null but COUNT(*) is 0.
// Date-times: "=" ignores milliseconds and "<>" is its negation; the orderings compare whole values.
// A filter that is only an AND of comparisons of stored fields with numbers is also compiled to
// typed comparisons that read the record's values without making Variants.
#pragma once

#include "memtable/Forward.h"
#include "platform/classes/Object.h"
#include "platform/db/Forward.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <vector>

namespace kx {

class Variant;
struct TTypedFilterKx;

enum class TDataSetExprParserTypeKx : Byte { dsptFilterKx, dsptAggregateKx };
using enum TDataSetExprParserTypeKx;

class TDataSetExprParserKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDataSetExprParserKx();
    ~TDataSetExprParserKx() override;

    using TObject::Create;
    virtual void Create(TDataSet* ADataSet, TDataSetExprParserTypeKx ExprParserType);

    TDataSet* DataSet() const { return FDataSet; }
    TDataSetExprParserTypeKx ExprParserType() const { return FExprParserType; }

    // Compiles Expr with the table's current filter options. A refused text raises the compiler's
    // EDatabaseError and keeps the previous tree; an empty text leaves nothing compiled.
    void ParseExpression(const String& Expr);
    bool HasData() const { return FExprDataSize > 0; }
    int ExprDataSize() const { return FExprDataSize; }
    const TExprData& ExprData() const { return *FExprData; }
    // The stored field (its index in the record) that the filter only bounds, by comparisons of it
    // with numbers other than "<>" joined by AND: the records it passes then form one run in any
    // order by that field, Null first. -1 when the filter is anything else.
    int RangeColumn() const;
    // Whether the tree reads a field through its field object (calculated and lookup fields).
    bool ReadsFieldObjects() const { return FReadsFieldObjects; }

    // False when nothing is compiled, and for a Null result.
    bool IsCurRecordInFilter(TMemoryRecordKx* Rec) const;
    // The tree's value over Records (a view's accountable records, in their order); the boolean
    // false when nothing is compiled.
    void CalcAggregateValue(const std::vector<TMemoryRecordKx*>& Records, Variant& Result) const;

private:
    TDataSet* FDataSet = nullptr;         // the table; outlives its parsers, which it owns
    std::unique_ptr<TExprData> FExprData; // never null; empty when nothing is compiled
    // The same filter resolved to typed comparisons of stored fields with numbers, when it is only
    // that (an AND of such comparisons); null otherwise. Rows whose values are not plain numbers
    // still go through the tree.
    std::unique_ptr<TTypedFilterKx> FTypedFilter;
    int FExprDataSize = 0;
    TDataSetExprParserTypeKx FExprParserType = dsptFilterKx;
    bool FReadsFieldObjects = false;
};

} // namespace kx
