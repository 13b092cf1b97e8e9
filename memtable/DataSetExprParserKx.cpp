// DataSetExprParserKx.cpp: compiling through the platform's compiler, and the evaluator that walks
// the compiled tree. The evaluator is a short-lived object made for one call, so the record under
// test, an aggregate's rows and the row it reads live in the call and never in the process.
#include "memtable/DataSetExprParserKx.h"

#include "memtable/MemTableKxInternal.h"
#include "memtable/MemoryRecordKx.h"

#include "gridbase/KxLibVCL.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/ExprParser.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <climits>
#include <cmath>

namespace kx {

namespace {

// Compiles a filter or aggregate expression into a node tree and evaluates it over records of the
// store. ParseExpression copies the platform parser's tree and, for a filter made only of AND-ed
// comparisons of a field with a number, also builds a flat list of terms. IsCurRecordInFilter
// tries that list first and walks the tree when the list gives no answer. CalcAggregateValue walks
// the same tree with a list of rows in place of one record. Create must set the expression kind
// before ParseExpression, which reads it.
constexpr const Char* SOperatorNotSupported = u"Operator <%d:%d> not supported.";
constexpr const Char* SUnsupportedDataType = u"Unsupported data type: [%d].";
constexpr const Char* SUnsupportedFunction = u"Unsupported function: %s";

// '%' is any run of characters and '_' exactly one. On a mismatch the latest '%' takes one more
// character and matching resumes after it, which is enough for a pattern of literals and both
// wildcards and never lets "a%a" match "a".
bool LikeMatch(const String& Value, const String& Pattern, bool IgnoreCase) {
    const String V = IgnoreCase ? UpperCaseLocale(Value) : Value;
    const String P = IgnoreCase ? UpperCaseLocale(Pattern) : Pattern;
    constexpr std::size_t None = String::npos;
    std::size_t I = 0;
    std::size_t J = 0;
    std::size_t StarJ = None;
    std::size_t StarI = 0;
    while (I < V.size()) {
        // The wildcard is tested before the literal, or a '%' in the value would match it as plain
        // text and use it up. For "abcb" LIKE "%b" the first 'b' matches but leaves "cb" over, so
        // matching resumes after the '%' one character further on until the last 'b' ends both
        // strings.
        if (J < P.size() && P[J] == u'%') {
            StarJ = J++;
            StarI = I;
            continue;
        }
        if (J < P.size() && (P[J] == u'_' || P[J] == V[I])) {
            ++I;
            ++J;
            continue;
        }
        if (StarJ == None) {
            return false;
        }
        J = StarJ + 1;
        I = ++StarI;
    }
    // Trailing '%' signs match nothing at all, so an empty value passes "%" but fails "_".
    while (J < P.size() && P[J] == u'%') {
        ++J;
    }
    return J == P.size();
}

// An empty text is blank here but not missing for IsMissing, so ISBLANK holds for it while UPPER,
// NOT and the aggregates still treat it as a value.
bool IsBlank(const Variant& V) {
    if (VarIsStr(V)) {
        return VarToStr(V).empty();
    }
    return V.IsNull() || V.IsEmpty();
}

bool IsMissing(const Variant& V) {
    return V.IsNull() || V.IsEmpty();
}

bool RelationHolds(TCANOperator Op, int Sign) {
    switch (Op) {
    case coEQ:
        return Sign == 0;
    case coNE:
        return Sign != 0;
    case coLT:
        return Sign < 0;
    case coGT:
        return Sign > 0;
    case coLE:
        return Sign <= 0;
    case coGE:
        return Sign >= 0;
    default:
        return false;
    }
}

// Date-times equal to the second, as a user types them; every other pair by Variant equality.
bool ValuesEqual(const Variant& A, const Variant& B) {
    // Both sides must be date-times for this: 10:00:00.250 and 10:00:00.900 count as equal.
    if (A.VarType() == varDate && B.VarType() == varDate) {
        return DropMilliseconds(A.AsDateTime()) == DropMilliseconds(B.AsDateTime());
    }
    return VariantsEqual(A, B);
}

// A relationship that is neither less, equal nor greater fails all four operators, so values that
// cannot be ordered pass no range test.
bool OrderHolds(TCANOperator Op, const Variant& A, const Variant& B) {
    const TVariantRelationship R = CompareVariants(A, B);
    switch (Op) {
    case coLT:
        return R == TVariantRelationship::vrLessThan;
    case coGT:
        return R == TVariantRelationship::vrGreaterThan;
    case coLE:
        return R == TVariantRelationship::vrLessThan || R == TVariantRelationship::vrEqual;
    case coGE:
        return R == TVariantRelationship::vrGreaterThan || R == TVariantRelationship::vrEqual;
    default:
        return false;
    }
}

// -1, 0 or 1 for the order MIN and MAX keep: 8-bit texts by the locale, case-sensitively; every
// other pair, UTF-16 texts included, by the Variant ordering, which is the order a sort by the
// column gives, so a column's minimum is the first row of its own sorted column.
int AggregateOrder(const Variant& A, const Variant& B) {
    if (A.VarType() == varString || B.VarType() == varString) {
        return CompareUnicodeStrLocale(VarToStr(A), VarToStr(B), 0, false);
    }
    return CompareValuesOrder(A, B);
}

// A BCD constant that is no number counts as no value rather than failing every row.
Variant BcdConstant(const Variant& V) {
    try {
        return Variant(V.AsCurrency());
    } catch (const EVariantError&) {
        return Null();
    } catch (const EConvertError&) {
        return Null();
    }
}

bool IsSummable(const Variant& V) {
    return VarIsNumeric(V) || V.VarType() == varDate || V.VarType() == varBoolean;
}

// An aggregate's result is a floating value: numbers are summed as such, so a sum of 64-bit
// integers or currencies beyond their range is a large number, not an overflow.
Variant SumTerm(const Variant& V) {
    // Dates, booleans and doubles go into the sum unchanged; integers, currencies and other
    // numbers become doubles first.
    if (VarIsNumeric(V) && V.VarType() != varBoolean && V.VarType() != varDouble) {
        return Variant(V.AsDouble());
    }
    return V;
}

String TrimBy(const String& Text, const std::vector<Variant>& Args, bool Left, bool Right) {
    Char Strip = u' ';
    if (Args.size() > 1) {
        const String Chars = VarToStr(Args[1]);
        // A strip argument that is not exactly one character leaves the text untrimmed. With 'x',
        // "xxaxx" gives First 2 and Last 3, hence "a".
        if (Chars.size() != 1) {
            return Text;
        }
        Strip = Chars[0];
    }
    std::size_t First = 0;
    std::size_t Last = Text.size();
    // First < Last keeps the two scans from crossing: a text made only of the strip character ends
    // with First equal to Last and gives an empty string.
    while (Left && First < Last && Text[First] == Strip) {
        ++First;
    }
    while (Right && Last > First && Text[Last - 1] == Strip) {
        --Last;
    }
    return Text.substr(First, Last - First);
}

// Holds only references and plain pointers, so the tree, dataset, record and rows must outlive it.
// A filter passes a record and no rows, an aggregate rows and no record. Evaluate recurses through
// child indexes into FData and leaves each node class to its own method.
class TExprEvaluator {
public:
    TExprEvaluator(const TExprData& Data, TDataSet* DataSet, TMemoryRecordKx* Rec,
                   const std::vector<TMemoryRecordKx*>* Rows)
        : FData(Data), FDataSet(DataSet), FRec(Rec), FRows(Rows) {}

    Variant Evaluate(int Index);

private:
    [[noreturn]] void Unsupported(const TExprNode& Node) const;
    // Read from the dataset at each evaluation, so a change of its filter options affects binary
    // text comparisons and LIKE without a new parse. EvalCompare uses the flag stored in its node
    // instead.
    bool CaseInsensitive() const { return FDataSet && FDataSet->FilterOptions().Contains(foCaseInsensitive); }
    Variant EvalField(const TExprNode& Node);
    Variant EvalConstant(const TExprNode& Node) const;
    Variant EvalUnary(const TExprNode& Node);
    Variant EvalBinary(const TExprNode& Node);
    Variant EvalCompare(const TExprNode& Node);
    Variant EvalComparison(TCANOperator Op, const Variant& A, const Variant& B) const;
    Variant EvalAdd(const Variant& A, const Variant& B) const;
    Variant EvalIn(const Variant& Value, int First);
    Variant EvalFunction(const TExprNode& Node);
    Variant EvalScalarFunction(const String& Name, const std::vector<Variant>& Args) const;
    Variant EvalAggregate(const String& Name, int Arg);
    std::vector<Variant> EvalList(int First);
    int ListLength(int First) const;

    // Keeps the reading position of an aggregate walk for the walk's duration; fields read the
    // walked row, not the record under test.
    class TRowScope {
    public:
        // The old positions are saved by the initialisers before FRec is cleared. It has to be
        // cleared because EvalField prefers FRec to the walked row.
        explicit TRowScope(TExprEvaluator& Owner)
            : FOwner(Owner), FSavedRow(Owner.FAggregateRow), FSavedRec(Owner.FRec) {
            Owner.FRec = nullptr;
        }
        ~TRowScope() {
            FOwner.FAggregateRow = FSavedRow;
            FOwner.FRec = FSavedRec;
        }
        TRowScope(const TRowScope&) = delete;
        TRowScope& operator=(const TRowScope&) = delete;

    private:
        TExprEvaluator& FOwner;
        TMemoryRecordKx* FSavedRow;
        TMemoryRecordKx* FSavedRec;
    };

    const TExprData& FData;
    TDataSet* FDataSet;
    TMemoryRecordKx* FRec;                      // the record under test; null for aggregates
    const std::vector<TMemoryRecordKx*>* FRows; // an aggregate's rows; null for filters
    TMemoryRecordKx* FAggregateRow = nullptr;   // the row an aggregate is reading
};

Variant TExprEvaluator::Evaluate(int Index) {
    const TExprNode& Node = FData.Node(Index);
    switch (Node.NodeClass) {
    case nodeFIELD:
        return EvalField(Node);
    case nodeCONST:
        return EvalConstant(Node);
    case nodeUNARY:
        return EvalUnary(Node);
    case nodeBINARY:
        return EvalBinary(Node);
    case nodeCOMPARE:
        return EvalCompare(Node);
    case nodeFUNC:
        return EvalFunction(Node);
    default:
        Unsupported(Node);
    }
}

void TExprEvaluator::Unsupported(const TExprNode& Node) const {
    throw Exception(Format(SOperatorNotSupported, {static_cast<int>(Node.NodeClass), static_cast<int>(Node.Operator)}));
}

Variant TExprEvaluator::EvalField(const TExprNode& Node) {
    // FieldNo counts from one and record columns from zero, so FieldNo 3 reads column 2. Without a
    // row or a positive FieldNo the value comes from the dataset's field object, and so depends on
    // where the dataset stands rather than on the record passed in.
    TMemoryRecordKx* Rec = FRec ? FRec : FAggregateRow;
    if (Rec && Node.FieldNo > 0) {
        return Rec->GetDataValue(Node.FieldNo - 1, dvvValueKx);
    }
    TField* Field = FDataSet ? FDataSet->FindField(Node.Name) : nullptr;
    if (!Field) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {Node.Name});
    }
    return Field->Value();
}

Variant TExprEvaluator::EvalConstant(const TExprNode& Node) const {
    const Variant& V = Node.Value;
    // The constant is converted to the Variant type that suits its declared type, because later
    // steps choose their comparison by that type. An 8-bit text thus stays distinct from a UTF-16
    // one, which AggregateOrder depends on.
    switch (Node.DataType) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
        return Variant(StringToAnsi(VarToStr(V)));
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return Variant(VarToStr(V));
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return Variant(V.AsInteger());
    case ftLargeint:
        return Variant(V.AsInt64());
    case ftBoolean:
        return Variant(V.AsBoolean());
    case ftFloat:
    case ftCurrency:
        return Variant(V.AsDouble());
    case ftBCD:
        return BcdConstant(V);
    case ftDate:
    case ftTime:
    case ftDateTime:
        return VarFromDateTime(V.AsDateTime());
    case ftTimeStamp:
    case ftTimeStampOffset:
        return V;
    default:
        throw Exception(Format(SUnsupportedDataType, {static_cast<int>(Node.DataType)}));
    }
}

Variant TExprEvaluator::EvalUnary(const TExprNode& Node) {
    const Variant Operand = Evaluate(Node.Left);
    switch (Node.Operator) {
    case coISBLANK:
        return Variant(IsBlank(Operand));
    case coNOTBLANK:
        return Variant(!IsBlank(Operand));
    case coNOT:
        // NOT of a missing value is null rather than true, and IsCurRecordInFilter turns a null
        // answer into a rejection. A row with a null flag therefore passes neither the flag nor
        // its NOT.
        return IsMissing(Operand) ? Null() : Variant(!Operand.AsBoolean());
    case coUPPER:
        return IsMissing(Operand) ? Null() : Variant(UpperCaseLocale(VarToStr(Operand)));
    case coLOWER:
        return IsMissing(Operand) ? Null() : Variant(LowerCaseLocale(VarToStr(Operand)));
    default:
        Unsupported(Node);
    }
}

Variant TExprEvaluator::EvalBinary(const TExprNode& Node) {
    const Variant Left = Evaluate(Node.Left);
    // The right side of IN is the first node of a list, not an expression, so it must be handled
    // before the right operand is evaluated.
    if (Node.Operator == coIN) {
        return EvalIn(Left, Node.Right);
    }
    const Variant Right = Evaluate(Node.Right);
    switch (Node.Operator) {
    case coEQ:
    case coNE:
    case coLT:
    case coGT:
    case coLE:
    case coGE:
        return EvalComparison(Node.Operator, Left, Right);
    // Both operands are evaluated by now, so an error raised by the right one reaches the caller
    // even when the left is already false.
    case coAND:
        return VarAnd(Left, Right);
    case coOR:
        return VarOr(Left, Right);
    case coADD:
        return EvalAdd(Left, Right);
    case coSUB:
        return Left - Right;
    case coMUL:
        return Left * Right;
    case coDIV:
        return Left / Right;
    case coLIKE:
        return Variant(LikeMatch(VarToStr(Left), VarToStr(Right), CaseInsensitive()));
    default:
        Unsupported(Node);
    }
}

Variant TExprEvaluator::EvalComparison(TCANOperator Op, const Variant& A, const Variant& B) const {
    // One text operand makes the whole comparison textual: the number 10 against '9' compares "10"
    // with "9", and 10 sorts first.
    if (VarIsStr(A) || VarIsStr(B)) {
        return Variant(RelationHolds(Op, CompareUnicodeStrLocale(VarToStr(A), VarToStr(B), 0, CaseInsensitive())));
    }
    if (Op == coEQ || Op == coNE) {
        // Serves both operators: for coNE the right-hand test is false, so unequal values give
        // false == false, which is true.
        return Variant(ValuesEqual(A, B) == (Op == coEQ));
    }
    return Variant(OrderHolds(Op, A, B));
}

Variant TExprEvaluator::EvalAdd(const Variant& A, const Variant& B) const {
    if (A.IsNull() && B.IsNull()) {
        return Null();
    }
    // One text operand turns + into joining, with the other side converted to text, so 'No. ' + 5
    // gives "No. 5". Two nulls have already returned null.
    if (VarIsStr(A) || VarIsStr(B)) {
        return Variant(VarToStr(A) + VarToStr(B));
    }
    return A + B;
}

Variant TExprEvaluator::EvalCompare(const TExprNode& Node) {
    const String Left = VarToStr(Evaluate(Node.Left));
    const String Right = VarToStr(Evaluate(Node.Right));
    switch (Node.Operator) {
    case coEQ:
    case coNE: {
        // The partial length and case flag were fixed in the node by the parser, so here they come
        // from the expression's compile and not from the dataset's present options.
        const int Sign = CompareUnicodeStrLocale(Left, Right, Node.PartialLength, Node.CaseInsensitive);
        return Variant(RelationHolds(Node.Operator, Sign));
    }
    case coLIKE:
        return Variant(LikeMatch(Left, Right, Node.CaseInsensitive));
    default:
        Unsupported(Node);
    }
}

Variant TExprEvaluator::EvalIn(const Variant& Value, int First) {
    // A list is a chain of nodes: Left holds the element's expression, Right the index of the next
    // node, and a negative index ends it. The search stops at the first match, so later elements
    // are not evaluated; an empty list gives false.
    for (int Element = First; Element >= 0; Element = FData.Node(Element).Right) {
        if (ValuesEqual(Value, Evaluate(FData.Node(Element).Left))) {
            return Variant(true);
        }
    }
    return Variant(false);
}

std::vector<Variant> TExprEvaluator::EvalList(int First) {
    std::vector<Variant> Values;
    for (int Element = First; Element >= 0; Element = FData.Node(Element).Right) {
        Values.push_back(Evaluate(FData.Node(Element).Left));
    }
    return Values;
}

// Counts the arguments without evaluating them, so a wrong count is reported before an argument
// can raise an error of its own.
int TExprEvaluator::ListLength(int First) const {
    int Count = 0;
    for (int Element = First; Element >= 0; Element = FData.Node(Element).Right) {
        ++Count;
    }
    return Count;
}

Variant TExprEvaluator::EvalFunction(const TExprNode& Node) {
    const TExprFunctionInfo* Function = FindExprFunction(Node.Name);
    if (!Function) {
        throw Exception(Format(SUnsupportedFunction, {Node.Name}));
    }
    const int Count = ListLength(Node.Left);
    // EvalScalarFunction indexes its arguments without checking them, so it relies on this range
    // check and on correct limits in the function table.
    if (Count < Function->MinArgs || Count > Function->MaxArgs) {
        throw Exception(Format(dbconsts::SExprArgCount, {Node.Name}));
    }
    // The name is taken from the function table, not from the node, because the later comparisons
    // match one exact spelling.
    const String Name = Function->Name;
    if (Function->Aggregate) {
        // An aggregate gets the index of its argument's node instead of a value, since the
        // argument has to be evaluated anew for each row. The -1 stands for no argument, as in
        // COUNT(*), which returns before using it.
        return EvalAggregate(Name, Count > 0 ? FData.Node(Node.Left).Left : -1);
    }
    return EvalScalarFunction(Name, EvalList(Node.Left));
}

Variant TExprEvaluator::EvalScalarFunction(const String& Name, const std::vector<Variant>& Args) const {
    // Handled before Args[0] is read further down. The clock is read at each evaluation, so the
    // value can move on between two records of one pass.
    if (Name == u"GETDATE") {
        return VarFromDateTime(Now());
    }
    // One missing argument makes the whole result null, an optional one included.
    for (const Variant& Arg : Args) {
        if (IsMissing(Arg)) {
            return Null();
        }
    }
    if (Name == u"SUBSTRING") {
        // Without a length the rest of the text is taken. Positions count from one:
        // SUBSTRING('abcdef', 3) gives 'cdef', and with a length of 2 it gives 'cd'.
        const int Length = Args.size() > 2 ? Args[2].AsInteger() : INT_MAX;
        return Variant(Copy(VarToStr(Args[0]), Args[1].AsInteger(), Length));
    }
    if (Name == u"UPPER" || Name == u"LOWER") {
        const String Text = VarToStr(Args[0]);
        return Variant(Name == u"UPPER" ? UpperCaseLocale(Text) : LowerCaseLocale(Text));
    }
    if (Name == u"TRIM" || Name == u"TRIMLEFT" || Name == u"TRIMRIGHT") {
        // Each side is trimmed unless the name asks for the other one only: TRIMLEFT gives Left
        // true and Right false, TRIM gives both true.
        return Variant(TrimBy(VarToStr(Args[0]), Args, Name != u"TRIMRIGHT", Name != u"TRIMLEFT"));
    }
    // The functions from here on take a date-time first, so the argument is converted before the
    // name is looked up.
    const TDateTime Value = Args[0].AsDateTime();
    if (Name == u"DATE") {
        return VarFromDateTime(DateOf(Value));
    }
    if (Name == u"TIME") {
        return VarFromDateTime(TimeOf(Value));
    }
    Word Parts[7];
    DecodeDateTime(Value, Parts[0], Parts[1], Parts[2], Parts[3], Parts[4], Parts[5], Parts[6]);
    // The order must match that of Parts: MONTH is found at index 1 and returns Parts[1]. The
    // seventh part, the milliseconds, has no name here.
    const Char* Names[] = {u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND"};
    for (int I = 0; I < 6; ++I) {
        if (Name == Names[I]) {
            return Variant(Parts[I]);
        }
    }
    throw Exception(Format(SUnsupportedFunction, {Name}));
}

// Walks the rows with the argument reading each in turn; the row is restored afterwards so an
// aggregate inside another aggregate's argument leaves the outer walk where it was.
Variant TExprEvaluator::EvalAggregate(const String& Name, int Arg) {
    static const std::vector<TMemoryRecordKx*> NoRows;
    // An aggregate evaluated without rows, as inside a filter, sees an empty set: COUNT(*) gives 0
    // and the others null.
    const std::vector<TMemoryRecordKx*>& Rows = FRows ? *FRows : NoRows;
    if (Name == u"COUNT(*)") {
        return Variant(static_cast<int>(Rows.size()));
    }
    // With no rows COUNT and SUM give null too; the zeros further down are for rows whose values
    // were all skipped.
    if (Rows.empty()) {
        return Null();
    }
    const TRowScope Scope(*this);
    const bool Sums = Name == u"SUM" || Name == u"AVG";
    Variant Result;
    int Count = 0;
    for (TMemoryRecordKx* Row : Rows) {
        FAggregateRow = Row;
        const Variant V = Evaluate(Arg);
        // Skipped values do not enter Count, so they do not lower an average: 10, null and 20 give
        // 30 / 2 = 15.
        if (IsMissing(V) || (Sums && !IsSummable(V))) {
            continue;
        }
        ++Count;
        if (Sums) {
            // The first term is assigned rather than added because Result starts as an empty
            // Variant.
            Result = Count == 1 ? SumTerm(V) : Result + SumTerm(V);
            continue;
        }
        // The first counted value is taken without a comparison, as Result is still empty. Later
        // ones replace it only when strictly smaller or greater, so among equals the earliest
        // row's value stays.
        const int Order = Count == 1 ? 0 : AggregateOrder(V, Result);
        if (Count == 1 || (Name == u"MIN" && Order < 0) || (Name == u"MAX" && Order > 0)) {
            Result = V;
        }
    }
    if (Name == u"COUNT") {
        return Variant(Count);
    }
    if (Name == u"SUM") {
        return Count == 0 ? Variant(0) : Result;
    }
    if (Name == u"AVG") {
        return Count == 0 ? Null() : Result / Variant(Count);
    }
    return Count == 0 ? Null() : Result;
}

// One comparison of a stored field with a number.
struct TTypedTermKx {
    int Column = 0;
    TCANOperator Op = coEQ;
    // Tells which of the two values below is set. Integers keep their own 64-bit field because a
    // double cannot hold all of them exactly beyond 2^53.
    bool IntConstant = false;
    Int64 IntValue = 0;
    double FloatValue = 0;
};

// A NaN on either side gives 0 and would pass as equal, so callers must rule it out first.
int Sign(double A, double B) {
    return (A > B) - (A < B);
}

bool IsIntegerConstant(TFieldType Type) {
    return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftAutoInc || Type == ftLargeint;
}

// BCD constants are left out: the tree reads them as currency, possibly as null, which a term
// cannot express.
bool IsNumberConstant(TFieldType Type) {
    return IsIntegerConstant(Type) || Type == ftFloat || Type == ftCurrency;
}

// The node's AND-ed comparisons into Terms; false when the node is anything else.
bool CollectTypedTerms(const TExprData& Data, int Index, std::vector<TTypedTermKx>& Terms) {
    const TExprNode& Node = Data.Node(Index);
    if (Node.NodeClass != nodeBINARY) {
        return false;
    }
    // Both halves must qualify, so "A > 5 AND B <= 2.5" gives two terms while an OR anywhere gives
    // false. Terms may already hold the left half by then, so the caller must discard it on false.
    if (Node.Operator == coAND) {
        return CollectTypedTerms(Data, Node.Left, Terms) && CollectTypedTerms(Data, Node.Right, Terms);
    }
    if (Node.Operator != coEQ && Node.Operator != coNE && Node.Operator != coLT && Node.Operator != coGT &&
        Node.Operator != coLE && Node.Operator != coGE) {
        return false;
    }
    const TExprNode& Field = Data.Node(Node.Left);
    const TExprNode& Constant = Data.Node(Node.Right);
    // The field must be on the left, with a column in the record, and the constant on the right
    // must have a value. Other shapes are left to the tree.
    if (Field.NodeClass != nodeFIELD || Field.FieldNo <= 0 || Constant.NodeClass != nodeCONST ||
        !IsNumberConstant(Constant.DataType) || Constant.Value.IsNull() || Constant.Value.IsEmpty()) {
        return false;
    }
    TTypedTermKx Term;
    Term.Column = Field.FieldNo - 1;
    Term.Op = Node.Operator;
    try {
        // As the tree's constant node reads it.
        Term.IntConstant = IsIntegerConstant(Constant.DataType);
        if (Term.IntConstant) {
            Term.IntValue = Constant.DataType == ftLargeint ? Constant.Value.AsInt64() : Constant.Value.AsInteger();
        } else {
            Term.FloatValue = Constant.Value.AsDouble();
        }
    } catch (const Exception&) {
        // A constant that does not convert is no error here; the tree meets it again when it is
        // evaluated.
        return false;
    }
    if (!Term.IntConstant && std::isnan(Term.FloatValue)) {
        return false;
    }
    Terms.push_back(Term);
    return true;
}

} // namespace

struct TTypedFilterKx {
    std::vector<TTypedTermKx> Terms;

    // 1 or 0 for the filter's answer; -1 when a value is no plain number and the tree must decide.
    int Evaluate(const TMemoryRecordKx& Rec) const {
        bool Passes = true;
        for (const TTypedTermKx& Term : Terms) {
            const TRecValueRefKx Value = Rec.ValueRef(Term.Column);
            const TVarType Type = Value.Type;
            int Order = 0;
            if (VarTypeIsInteger(Type)) {
                const Int64 Int = Value.IntValue();
                // Two comparisons are used because a subtraction could overflow at the ends of the
                // 64-bit range. Integer against integer never passes through a double.
                Order = Term.IntConstant ? (Int > Term.IntValue) - (Int < Term.IntValue)
                                         : Sign(static_cast<double>(Int), Term.FloatValue);
            } else if (Type == varDouble || Type == varSingle) {
                const double Float = Value.FloatValue();
                if (std::isnan(Float)) {
                    return -1;
                }
                Order = Sign(Float, Term.IntConstant ? static_cast<double>(Term.IntValue) : Term.FloatValue);
            } else {
                // Null, text and other values have rules of their own in the tree, so one such
                // value hands over the whole record.
                return -1;
            }
            // The loop goes on after a failed term so that a later value that is no plain number
            // can still return -1. For "A > 5 AND B < 3" with A = 1 and B null the answer is -1,
            // not 0.
            Passes = RelationHolds(Term.Op, Order) && Passes;
        }
        return Passes ? 1 : 0;
    }
};

const TClassRef& TDataSetExprParserKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDataSetExprParserKx>(u"TDataSetExprParserKx", &TObject::StaticClass());
    return Ref;
}

TDataSetExprParserKx::TDataSetExprParserKx() : FExprData(std::make_unique<TExprData>()) {}

TDataSetExprParserKx::~TDataSetExprParserKx() = default;

void TDataSetExprParserKx::Create(TDataSet* ADataSet, TDataSetExprParserTypeKx ExprParserType) {
    TObject::Create();
    FDataSet = ADataSet;
    FExprParserType = ExprParserType;
}

void TDataSetExprParserKx::ParseExpression(const String& Expr) {
    TParserOptions Options{poExtSyntax};
    if (FExprParserType == dsptAggregateKx) {
        Options.Include(poAggregate);
    }
    const TFilterOptions FilterOptions = FDataSet ? FDataSet->FilterOptions() : TFilterOptions();
    TExprParser Parser(FDataSet, Expr, FilterOptions, Options);
    bool ReadsFieldObjects = false;
    // Notes whether a field has no column in the record, since EvalField reads such a field
    // through the dataset's field object.
    for (const TExprNode& Node : Parser.FilterData().Nodes()) {
        ReadsFieldObjects = ReadsFieldObjects || (Node.NodeClass == nodeFIELD && Node.FieldNo <= 0);
    }
    *FExprData = Parser.FilterData();
    // The members change only after the parser has accepted the text, so a syntax error leaves the
    // previous expression in force.
    FExprDataSize = Parser.DataSize();
    FReadsFieldObjects = ReadsFieldObjects;
    // Dropped before the new attempt, or an expression that does not qualify would still be
    // answered by the terms of the previous one.
    FTypedFilter.reset();
    auto Typed = std::make_unique<TTypedFilterKx>();
    if (FExprParserType == dsptFilterKx && !FExprData->Empty() &&
        CollectTypedTerms(*FExprData, FExprData->Root(), Typed->Terms)) {
        FTypedFilter = std::move(Typed);
    }
}

int TDataSetExprParserKx::RangeColumn() const {
    if (!FTypedFilter || FTypedFilter->Terms.empty()) {
        return -1;
    }
    const int Column = FTypedFilter->Terms.front().Column;
    // One column is reported only when every term tests it and none is coNE, which would leave a
    // gap in the range. "A >= 5 AND A < 10" gives A's column, "A > 5 AND B < 3" gives -1.
    for (const TTypedTermKx& Term : FTypedFilter->Terms) {
        if (Term.Column != Column || Term.Op == coNE) {
            return -1;
        }
    }
    return Column;
}

bool TDataSetExprParserKx::IsCurRecordInFilter(TMemoryRecordKx* Rec) const {
    if (!HasData()) {
        return false;
    }
    // The terms read the record directly, so without one the tree is used, which then takes its
    // values from the dataset.
    if (FTypedFilter && Rec) {
        const int Typed = FTypedFilter->Evaluate(*Rec);
        if (Typed >= 0) {
            return Typed == 1;
        }
    }
    TExprEvaluator Evaluator(*FExprData, FDataSet, Rec, nullptr);
    const Variant Result = Evaluator.Evaluate(FExprData->Root());
    // A null answer, such as NOT of a null flag, rejects the record.
    return !IsMissing(Result) && Result.AsBoolean();
}

void TDataSetExprParserKx::CalcAggregateValue(const std::vector<TMemoryRecordKx*>& Records, Variant& Result) const {
    if (!HasData()) {
        // Without an expression the result is false, not null, so a caller cannot recognise this
        // case by testing for null.
        Result = Variant(false);
        return;
    }
    // No record is passed, so a field inside an aggregate reads the walked row and one outside
    // reads the dataset's field object.
    TExprEvaluator Evaluator(*FExprData, FDataSet, nullptr, &Records);
    Result = Evaluator.Evaluate(FExprData->Root());
}

} // namespace kx
