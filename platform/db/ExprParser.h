// ExprParser.h: TExprParser, the dataset framework's compiler of filter and aggregate expression
// texts, and TExprData, the expression tree it produces.
//
// A dataset that filters or totals its records compiles the text once and evaluates the tree per
// record (a filter) or over its records (an aggregate); the compiler only reads the dataset's field
// objects to resolve names and types and keeps no reference to the dataset afterwards.
//
// The tree is a flat array of nodes that refer to one another by index, root last known by Root();
// that keeps it a value (copyable, no ownership cycles) and lets evaluators walk it without pointers.
// Node classes and operators keep the platform's numbering, because evaluators report an unknown
// pair by its numbers. Invariants of a compiled tree:
//  - every operand index lies in [0, Size()) and names a node made before the node that uses it;
//  - no node stands for NULL: "x = NULL" and "x IS NULL" are stored as coISBLANK, "<> NULL" and
//    "IS NOT NULL" as coNOTBLANK;
//  - a comparison written with the constant first is stored with the field first and the operator
//    mirrored;
//  - a field node carries the field's FieldNo, which is 0 or less for calculated and lookup fields
//    (an evaluator reads those through the field object, never by position).
//
// The language: OR; AND; one NOT; one comparison (=, <>, <, >, <=, >=, LIKE, IN (list), IS [NOT]
// NULL); + and -; * and /; primaries (function call, NULL, True/False, field, 'text', number,
// parenthesised expression). A number runs over digits, the locale's decimal separator (only when a
// digit follows, so "IN (1, 2)" reads as a list under a comma locale) and an exponent with its sign;
// "-" starts a number only where an operand is expected and a digit follows.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/Forward.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace kx {

namespace dbconsts {
inline constexpr const Char* SExprStringError = u"Unterminated string constant";
inline constexpr const Char* SExprInvalidChar = u"Invalid filter expression character: '%s'";
inline constexpr const Char* SExprNameError = u"Unterminated field name";
inline constexpr const Char* SExprNoLParen = u"'(' expected but %s found";
inline constexpr const Char* SExprNoRParen = u"')' expected but %s found";
inline constexpr const Char* SExprNoRParenOrComma = u"')' or ',' expected but %s found";
inline constexpr const Char* SExprExpected = u"Expression expected but %s found";
inline constexpr const Char* SExprEmptyInList = u"IN predicate list may not be empty";
inline constexpr const Char* SExprBadKeyword = u"Invalid use of keyword";
inline constexpr const Char* SExprBadNullTest = u"NULL only allowed with '=' and '<>'";
inline constexpr const Char* SExprTypeMis = u"Type mismatch in expression";
inline constexpr const Char* SExprTermination = u"Filter expression incorrectly terminated";
inline constexpr const Char* SExprIncorrect = u"Incorrectly formed filter expression";
inline constexpr const Char* SExprNoAggFilter = u"Aggregate expressions not allowed in filters";
inline constexpr const Char* SExprNotAgg = u"Expression is not an aggregate expression";
inline constexpr const Char* SExprAggMix = u"Operation cannot mix aggregate value with record-varying value";
inline constexpr const Char* SExprArgCount = u"Incorrect number of arguments in function <%s>";
inline constexpr const Char* SExprNothing = u"nothing";
} // namespace dbconsts

enum class TNodeClass : Byte {
    nodeNULL,
    nodeUNARY,
    nodeBINARY,
    nodeCOMPARE,
    nodeFIELD,
    nodeCONST,
    nodeTUPLE,
    nodeCONTINUE,
    nodeUDF,
    nodeLIST,
    nodeFUNC,
    nodeLISTELEM
};
using enum TNodeClass;

enum class TCANOperator : Byte {
    coNOTDEFINED,
    coISBLANK,
    coNOTBLANK,
    coEQ,
    coNE,
    coGT,
    coLT,
    coGE,
    coLE,
    coNOT,
    coAND,
    coOR,
    coTUPLE2,
    coFIELD2,
    coCONST2,
    coMINUS,
    coADD,
    coSUB,
    coMUL,
    coDIV,
    coMOD,
    coREM,
    coSUM,
    coCOUNT,
    coMIN,
    coMAX,
    coAVG,
    coCONT,
    coUDF2,
    coCONTINUE2,
    coLIKE,
    coIN,
    coLIST2,
    coUPPER,
    coLOWER,
    coFUNC2,
    coLISTELEM2,
    coASSIGN
};
using enum TCANOperator;

// poExtSyntax is what every caller passes; the compiler always accepts the whole language.
// poAggregate compiles an aggregate expression instead of a filter condition.
enum class TParserOption : Byte { poExtSyntax, poAggregate };
using enum TParserOption;
using TParserOptions = TSet<TParserOption>;

// One node. Which members count depends on the class:
//  unary (coISBLANK, coNOTBLANK, coNOT, coUPPER, coLOWER): Left;
//  binary: Left, Right (coIN: Right is the first list element);
//  compare (coEQ, coNE, coLIKE of a text field with a text constant): CaseInsensitive,
//    PartialLength, Left, Right;
//  field: FieldNo, Name; constant: DataType, Value;
//  function (coFUNC2): Name in upper case ("COUNT(*)" for the row count), Left = first list
//    element or -1 for no arguments;
//  list element (coLISTELEM2): Left = value, Right = next element or -1.
// DataType is every node's result type as the compiler worked it out.
struct TExprNode {
    TNodeClass NodeClass = nodeNULL;
    TCANOperator Operator = coNOTDEFINED;
    TFieldType DataType = ftUnknown;
    int Left = -1;
    int Right = -1;
    int FieldNo = 0;
    int PartialLength = 0; // leading characters compared; 0 compares whole texts
    bool CaseInsensitive = false;
    String Name;
    Variant Value;
};

class TExprData {
public:
    bool Empty() const { return FNodes.empty(); }
    int Size() const { return static_cast<int>(FNodes.size()); }
    int Root() const { return FRoot; }
    const TExprNode& Node(int Index) const { return FNodes.at(static_cast<std::size_t>(Index)); }
    const std::vector<TExprNode>& Nodes() const { return FNodes; }

    // For the compiler and for tests that build a tree by hand.
    int Add(TExprNode Node);
    TExprNode& MutableNode(int Index) { return FNodes.at(static_cast<std::size_t>(Index)); }
    void SetRoot(int Value) { FRoot = Value; }

private:
    std::vector<TExprNode> FNodes;
    int FRoot = -1; // -1 while empty
};

// A function of the language: its upper-case name ("COUNT(*)" is the row count), how many
// arguments it takes and whether it totals rows.
struct TExprFunctionInfo {
    const Char* Name;
    int MinArgs;
    int MaxArgs;
    bool Aggregate;
};
// nullptr for a name the language does not know; names compare without regard to case.
const TExprFunctionInfo* FindExprFunction(const String& Name);

// Compiles Text at construction and raises EDatabaseError (one of the dbconsts::SExpr* texts, or
// "Field '%s' not found") for text it refuses. An empty text (blanks and comments only) gives an
// empty tree. FilterOptions decide case-insensitive and partial ("abc*") text comparisons; "= '*'"
// compares the empty prefix, which every text has.
class TExprParser {
public:
    TExprParser(TDataSet* DataSet, const String& Text, TFilterOptions FilterOptions, TParserOptions ParserOptions);

    const TExprData& FilterData() const { return FData; }
    int DataSize() const { return FData.Size(); }
    // The type of the whole expression; ftUnknown for an empty text.
    TFieldType ResultType() const { return FResultType; }

private:
    TExprData FData;
    TFieldType FResultType = ftUnknown;
};

} // namespace kx
