// ExprParser.cpp: the expression lexer and the recursive-descent compiler.
// The compiler types every node as it makes it and refuses a text at the first fault, so checks
// happen where the context is known (a literal becomes a date only next to a date). The tree is
// built in the compiler and handed over only when the whole text compiled, so a refused text
// leaves nothing half-made.
#include "platform/db/ExprParser.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <utility>

namespace kx {

// Turns the text of a filter or aggregate expression into a flat tree of typed nodes that refer to
// one another by index. TExprLexer cuts tokens on demand, and TExprCompiler keeps one current
// token and descends through the Parse methods. These pass operand indexes to the Make methods,
// which check types, convert literals and append nodes. Facts needed only while compiling, a
// node's scope and origin, sit in a list parallel to the tree. The grammar methods from ParseOr to
// ParsePrimary start with their first token current and finish with the token after their text
// current.
int TExprData::Add(TExprNode Node) {
    FNodes.push_back(std::move(Node));
    return Size() - 1;
}

namespace {

// ---- Lexer ----

enum class TTokenKind {
    End,
    Symbol,
    Name,
    Text,
    Number,
    LParen,
    RParen,
    Comma,
    EQ,
    NE,
    LT,
    GT,
    LE,
    GE,
    Plus,
    Minus,
    Star,
    Slash
};

// Operators, brackets and the end of the text are told by Kind alone and leave Text empty. Error
// messages take the source range instead of Text, so a literal is shown with its quotes and a
// bracketed name with its brackets.
struct TToken {
    TTokenKind Kind = TTokenKind::End;
    String Text; // a symbol, a bracketed name without brackets, a literal with quotes resolved
    int Start = 0;
    int Finish = 0; // source offsets [Start, Finish), for messages
};

// NULL, True and False are not listed, because they stand as operands: after one of them the lexer
// must read "-" as an operator, while after a word listed here it may begin a negative number.
bool IsReservedWord(const String& S) {
    for (const Char* Word : {u"AND", u"OR", u"NOT", u"LIKE", u"IN", u"IS"}) {
        if (SameText(S, Word)) {
            return true;
        }
    }
    return false;
}

bool IsDigit(Char C) {
    return C >= u'0' && C <= u'9';
}

// Field names may be Cyrillic, so every non-ASCII code unit counts as a letter.
bool IsWordStart(Char C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_' || C >= 0x80;
}

// Dots and brackets continue a word but do not start one here, so "T.[Amount]" arrives as one
// symbol. A blank still ends the word, even inside such inner brackets.
bool IsWordChar(Char C) {
    return IsWordStart(C) || IsDigit(C) || C == u'.' || C == u'[' || C == u']';
}

// Keeps a reference to the text, not a copy, so the string must outlive the lexer. Reading is
// strictly forward except through State and Restore.
class TExprLexer {
public:
    explicit TExprLexer(const String& Text) : FText(Text) {}

    TToken Next();
    String SourceOf(const TToken& Token) const { return FText.substr(Token.Start, Token.Finish - Token.Start); }

    // Both members are needed to go back: with the position alone restored, a "-" could be read as
    // a sign where the first reading took it as an operator.
    struct TState {
        int Pos;
        bool OperandExpected;
    };
    TState State() const { return {FPos, FOperandExpected}; }
    void Restore(const TState& Value) {
        FPos = Value.Pos;
        FOperandExpected = Value.OperandExpected;
    }

private:
    // Reading past the end gives a zero character, which is no digit, word character, quote or
    // operator. This lets the scanning loops look one or two places ahead without a bounds check
    // of their own.
    Char At(int Index) const { return Index < static_cast<int>(FText.size()) ? FText[Index] : Char(0); }
    bool AtEnd(int Index) const { return Index >= static_cast<int>(FText.size()); }
    void SkipBlanksAndComments();
    void ReadText(TToken& Token);
    void ReadBracketName(TToken& Token);
    void ReadNumber(TToken& Token);
    bool ReadOperator(TToken& Token);

    const String& FText;
    int FPos = 0;
    // A "-" starts a number only where an operand may stand: not after a name, a literal or ")".
    bool FOperandExpected = true;
};

// Loops because blanks and comments may alternate. It returns at the first character that starts
// neither, or at the end of the text; control characters count as blanks.
void TExprLexer::SkipBlanksAndComments() {
    for (;;) {
        while (!AtEnd(FPos) && FText[FPos] <= u' ') {
            ++FPos;
        }
        if (At(FPos) != u'/' || At(FPos + 1) != u'*') {
            return;
        }
        const std::size_t Close = FText.find(u"*/", FPos + 2);
        if (Close == String::npos) {
            DatabaseErrorFmt(dbconsts::SExprInvalidChar, {String(u"/*")});
        }
        FPos = static_cast<int>(Close) + 2;
    }
}

// Starts on the opening quote and stops behind the closing one. A doubled quote stands for one: in
// 'it''s' the first quote of the pair sees another after it, P steps onto the second, and that one
// is added, giving it's.
void TExprLexer::ReadText(TToken& Token) {
    int P = FPos + 1;
    for (;;) {
        if (AtEnd(P)) {
            DatabaseError(dbconsts::SExprStringError);
        }
        if (FText[P] == u'\'') {
            if (At(P + 1) != u'\'') {
                break;
            }
            ++P;
        }
        Token.Text += FText[P];
        ++P;
    }
    FPos = P + 1;
    Token.Kind = TTokenKind::Text;
}

// The first closing bracket ends the name, so a name in this form cannot contain one. The token
// kind is Name, not Symbol, which keeps the content from being taken for a keyword or function:
// [AND] is looked up as a field.
void TExprLexer::ReadBracketName(TToken& Token) {
    const std::size_t Close = FText.find(u']', FPos + 1);
    if (Close == String::npos) {
        DatabaseError(dbconsts::SExprNameError);
    }
    Token.Text = FText.substr(FPos + 1, Close - FPos - 1);
    FPos = static_cast<int>(Close) + 1;
    Token.Kind = TTokenKind::Name;
}

void TExprLexer::ReadNumber(TToken& Token) {
    const Char Separator = FormatSettings().DecimalSeparator;
    // Next lets a "-" through to here only when a digit follows it, so the sign is skipped without
    // another test and stays part of the token's text.
    int P = FPos + (FText[FPos] == u'-' ? 1 : 0);
    while (IsDigit(At(P))) {
        ++P;
    }
    // The separator belongs to the number only with a digit behind it; otherwise the number ends
    // before it and the separator is left for the next token.
    if (At(P) == Separator && IsDigit(At(P + 1))) {
        for (++P; IsDigit(At(P)); ++P) {
        }
    }
    // An exponent needs at least one digit. "2E-3" is one number, but in "2E" the number is "2"
    // and the letter is read next as a symbol.
    if (At(P) == u'E' || At(P) == u'e') {
        const int Sign = (At(P + 1) == u'+' || At(P + 1) == u'-') ? 1 : 0;
        if (IsDigit(At(P + 1 + Sign))) {
            for (P += 1 + Sign; IsDigit(At(P)); ++P) {
            }
        }
    }
    Token.Text = FText.substr(FPos, P - FPos);
    FPos = P;
    Token.Kind = TTokenKind::Number;
}

// "<" and ">" are not in this table because they may be the first half of a longer operator;
// ReadOperator settles them before it searches here.
constexpr std::pair<Char, TTokenKind> SingleCharTokens[] = {
    {u'(', TTokenKind::LParen}, {u')', TTokenKind::RParen}, {u',', TTokenKind::Comma}, {u'=', TTokenKind::EQ},
    {u'+', TTokenKind::Plus},   {u'-', TTokenKind::Minus},  {u'*', TTokenKind::Star},  {u'/', TTokenKind::Slash},
};

bool TExprLexer::ReadOperator(TToken& Token) {
    const Char C = FText[FPos];
    const Char N = At(FPos + 1);
    if (C == u'<' || C == u'>') {
        // The pairs are "<=", "<>" and ">=". The longer form has to be tried first, or "<=" would
        // come out as "<" followed by "=".
        const bool Pair = N == u'=' || (C == u'<' && N == u'>');
        if (C == u'<') {
            Token.Kind = !Pair ? TTokenKind::LT : (N == u'=' ? TTokenKind::LE : TTokenKind::NE);
        } else {
            Token.Kind = Pair ? TTokenKind::GE : TTokenKind::GT;
        }
        FPos += Pair ? 2 : 1;
        return true;
    }
    for (const auto& [Symbol, Kind] : SingleCharTokens) {
        if (C == Symbol) {
            Token.Kind = Kind;
            ++FPos;
            return true;
        }
    }
    return false;
}

// Gives the next token and moves past it. At the end of the text it yields End, however often it
// is called. The order of the tests matters: a signed number must be tried before ReadOperator,
// which would otherwise take the "-" for itself.
TToken TExprLexer::Next() {
    SkipBlanksAndComments();
    TToken Token;
    Token.Start = FPos;
    if (AtEnd(FPos)) {
        Token.Finish = FPos;
        return Token;
    }
    const Char C = FText[FPos];
    if (C == u'\'') {
        ReadText(Token);
    } else if (C == u'[') {
        ReadBracketName(Token);
    } else if (IsDigit(C) || (C == u'-' && FOperandExpected && IsDigit(At(FPos + 1)))) {
        ReadNumber(Token);
    } else if (IsWordStart(C)) {
        int P = FPos;
        while (IsWordChar(At(P))) {
            ++P;
        }
        Token.Text = FText.substr(FPos, P - FPos);
        Token.Kind = TTokenKind::Symbol;
        FPos = P;
    } else if (!ReadOperator(Token)) {
        DatabaseErrorFmt(dbconsts::SExprInvalidChar, {String(1, C)});
    }
    Token.Finish = FPos;
    // Must run after the token is complete, since it prepares the reading of the next "-". A
    // closing parenthesis ends a value as a literal does, so "(A)-1" is a subtraction.
    const bool IsValue = Token.Kind == TTokenKind::Name || Token.Kind == TTokenKind::Text ||
                         Token.Kind == TTokenKind::Number || Token.Kind == TTokenKind::RParen ||
                         (Token.Kind == TTokenKind::Symbol && !IsReservedWord(Token.Text));
    FOperandExpected = !IsValue;
    return Token;
}

// ---- Types ----

bool IsTextType(TFieldType T) {
    return T == ftString || T == ftFixedChar || T == ftWideString || T == ftFixedWideChar || T == ftGuid;
}

bool IsWideTextType(TFieldType T) {
    return T == ftWideString || T == ftFixedWideChar;
}

// ftBoolean is left out on purpose of typing: arithmetic on a boolean is refused, and SUM and AVG
// have to admit it by a test of their own.
bool IsNumericType(TFieldType T) {
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
        return true;
    default:
        return false;
    }
}

bool IsDateTimeType(TFieldType T) {
    return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp || T == ftTimeStampOffset;
}

// Types whose values take part only in LIKE and in the null tests.
bool IsBlobLikeType(TFieldType T) {
    return IsBlobFieldType(T) || T == ftBytes || T == ftVarBytes;
}

// The platform's time reader takes digits after the seconds as whole milliseconds ("5" = 5 ms);
// a literal means a decimal fraction of a second, so the fraction is cut off and read here.
// Answers the text without the fraction; MSec gets the fraction in milliseconds (truncated).
String SplitSecondFraction(const String& Text, int& MSec) {
    MSec = 0;
    const TFormatSettings& Settings = FormatSettings();
    const std::size_t First = Text.find(Settings.TimeSeparator);
    const std::size_t Last = Text.rfind(Settings.TimeSeparator);
    // Two time separators are required, so there must be a seconds part. Without this test, the
    // dot of a date such as "01.02.2020 10:20" could be mistaken for the start of a fraction.
    if (First == String::npos || First == Last) {
        return Text;
    }
    std::size_t P = Last + 1;
    while (P < Text.size() && IsDigit(Text[P])) {
        ++P;
    }
    const std::size_t Dot = P;
    if (Dot == Last + 1 || Dot >= Text.size() || (Text[Dot] != u'.' && Text[Dot] != Settings.DecimalSeparator)) {
        return Text;
    }
    std::size_t End = Dot + 1;
    // The first digit is worth 100 ms, the next 10, then 1, and further digits 0 because the
    // integer division reaches zero. "10:20:30.5" gives 500 and "10:20:30.1239" gives 123.
    int Scale = 100;
    for (; End < Text.size() && IsDigit(Text[End]); ++End) {
        MSec += (Text[End] - u'0') * Scale;
        Scale /= 10;
    }
    if (End == Dot + 1) {
        return Text;
    }
    // What follows the fraction is kept, so a trailing part such as " PM" still reaches the time
    // reader.
    return Text.substr(0, Dot) + Text.substr(End);
}

// The locale's date, time or date-and-time text as a value of the date/time type To.
Variant TextToDateTimeValue(const String& Text, TFieldType To) {
    int MSec = 0;
    const String Main = SplitSecondFraction(Trim(Text), MSec);
    TDateTime Value = 0;
    bool Ok = false;
    const Char* What = u"date and time";
    if (To == ftDate) {
        Ok = TryStrToDate(Main, Value);
        What = u"date";
    } else if (To == ftTime) {
        Ok = TryStrToTime(Main, Value);
        What = u"time";
    } else {
        Ok = TryStrToDateTime(Main, Value);
    }
    if (!Ok) {
        DatabaseError(u"'" + Text + u"' is not a valid " + What);
    }
    // The fraction is added to the whole milliseconds of the day rather than to the floating-point
    // date. It is at most 999, so even 23:59:59 stays within the same day.
    if (MSec != 0) {
        TTimeStamp Stamp = DateTimeToTimeStamp(Value);
        Stamp.Time += MSec;
        Value = TimeStampToDateTime(Stamp);
    }
    if (To == ftTimeStamp) {
        return VarSQLTimeStampCreate(Value);
    }
    if (To == ftTimeStampOffset) {
        return VarSQLTimeStampOffsetCreate(Value);
    }
    return VarFromDateTime(Value);
}

// Gives the operator for exchanged operands, not the negated one: "5 < A" becomes "A > 5", not "A
// >= 5". Equality and inequality read the same both ways and pass through unchanged.
TCANOperator Mirrored(TCANOperator Op) {
    switch (Op) {
    case coLT:
        return coGT;
    case coGT:
        return coLT;
    case coLE:
        return coGE;
    case coGE:
        return coLE;
    default:
        return Op;
    }
}

// ---- Compiler ----

// What a node's value varies with; an aggregate expression may not combine the last two.
enum class TScope : Byte { Constant, Record, Aggregate };
// Where a node came from; literals still written as text may change type to fit their partner.
enum class TOrigin : Byte { Other, Field, TextLiteral, Literal };

struct TNodeInfo {
    TScope Scope = TScope::Constant;
    TOrigin Origin = TOrigin::Other;
};

// Stands for the keyword NULL, which becomes no node of its own.
constexpr int NullOperand = -2;

// Compiles one text and is then spent, since Compile moves the finished tree out. Operands travel
// between methods as node indexes, or as NullOperand, which has no node and must be ruled out
// before TypeOf or Info is called with it.
class TExprCompiler {
public:
    TExprCompiler(TDataSet* DataSet, const String& Text, TFilterOptions FilterOptions, TParserOptions ParserOptions)
        : FDataSet(DataSet), FLexer(Text), FFilterOptions(FilterOptions),
          FAggregate(ParserOptions.Contains(poAggregate)) {}

    // Writes to its parameters only once the text is accepted, or when there is nothing to
    // compile.
    void Compile(TExprData& Data, TFieldType& ResultType);

private:
    void Advance() { FToken = FLexer.Next(); }
    TTokenKind PeekKind();
    bool IsKeyword(const Char* Word) const { return FToken.Kind == TTokenKind::Symbol && SameText(FToken.Text, Word); }
    String TokenName() const;
    [[noreturn]] void Error(const Char* Fmt) const { DatabaseErrorFmt(Fmt, {TokenName()}); }
    void Expect(TTokenKind Kind, const Char* Fmt);

    // Binding grows stronger from method to method in this order. "A OR NOT B = 1 + 2 * 3" is
    // therefore read as "A OR (NOT (B = (1 + (2 * 3))))".
    int ParseOr();
    int ParseAnd();
    int ParseNot();
    int ParseComparison();
    int ParseInList(int Left);
    int ParseAdditive();
    int ParseMultiplicative();
    int ParsePrimary();
    int ParseField(const String& Name);
    int ParseFunction(const TExprFunctionInfo& Function);
    std::vector<int> ParseArguments();

    const TExprNode& Node(int Index) const { return FData.Node(Index); }
    TFieldType TypeOf(int Index) const { return Node(Index).DataType; }
    const TNodeInfo& Info(int Index) const { return FInfo[static_cast<std::size_t>(Index)]; }
    bool IsTextLiteral(int Index) const { return Info(Index).Origin == TOrigin::TextLiteral; }
    bool IsConstant(int Index) const { return Node(Index).NodeClass == nodeCONST; }
    bool IsField(int Index) const { return Node(Index).NodeClass == nodeFIELD; }

    int AddNode(TExprNode Node, TScope Scope, TOrigin Origin = TOrigin::Other);
    int MakeConstant(TFieldType Type, Variant Value, TOrigin Origin);
    int MakeEmptyPrefixCompare(TCANOperator Op, int Field);
    int MakeUnary(TCANOperator Op, int Operand, TFieldType Type);
    int MakeBinary(TNodeClass Class, TCANOperator Op, int Left, int Right, TFieldType Type);
    int MakeList(const std::vector<int>& Items);
    int MakeLogical(TCANOperator Op, int Left, int Right);
    int MakeComparison(TCANOperator Op, int Left, int Right);
    int MakeLike(int Left, int Right);
    int MakeArithmetic(TCANOperator Op, int Left, int Right);
    int AsCondition(int Index);
    int MakeTextCompare(TCANOperator Op, int Left, int Right);
    bool NeedsTextCompare(int Left, int Right) const;

    TScope CombinedScope(TScope A, TScope B) const;
    void CheckNotNull(int Index) const;
    void CheckNotBlob(int Index) const;
    void CheckBoolean(int Index) const;
    void ConvertLiteral(int Index, TFieldType To);
    void MatchLiteral(int A, int B);
    TFieldType ArithmeticType(TCANOperator Op, int Left, int Right);
    TFieldType FunctionType(const String& Name, const std::vector<int>& Args);

    TDataSet* FDataSet;
    TExprLexer FLexer;
    TToken FToken;
    TExprData FData;
    // AddNode appends to both lists, which keeps the indexes equal. A node put into FData by
    // another route would shift the scope and origin of those after it.
    std::vector<TNodeInfo> FInfo; // parallel to the nodes of FData
    TFilterOptions FFilterOptions;
    bool FAggregate;
};

void TExprCompiler::Compile(TExprData& Data, TFieldType& ResultType) {
    Advance();
    // A text of nothing but blanks and comments is no error: the caller gets an empty tree and the
    // type ftUnknown.
    if (FToken.Kind == TTokenKind::End) {
        Data = TExprData();
        ResultType = ftUnknown;
        return;
    }
    int Root = ParseOr();
    // Catches text left over after a complete expression. A chain such as "A < B < C" ends here as
    // well, since a comparison takes one operator and leaves the second "<" unread.
    if (FToken.Kind != TTokenKind::End) {
        DatabaseError(dbconsts::SExprTermination);
    }
    // The whole text may be just NULL. This has to be refused before Info is called, because
    // NullOperand is not a valid index.
    CheckNotNull(Root);
    // A filter must end as a boolean, so a lone boolean field is turned into a test first. An
    // aggregate may have another type, but its value must not depend on a single record; a
    // constant is accepted.
    if (!FAggregate) {
        Root = AsCondition(Root);
        if (TypeOf(Root) != ftBoolean) {
            DatabaseError(dbconsts::SExprIncorrect);
        }
    } else if (Info(Root).Scope == TScope::Record) {
        DatabaseError(dbconsts::SExprNotAgg);
    }
    FData.SetRoot(Root);
    ResultType = TypeOf(Root);
    Data = std::move(FData);
}

// Reads one token ahead and then puts the lexer back; FToken is not touched. A fault in the token
// ahead is raised already here.
TTokenKind TExprCompiler::PeekKind() {
    const TExprLexer::TState Saved = FLexer.State();
    const TTokenKind Kind = FLexer.Next().Kind;
    FLexer.Restore(Saved);
    return Kind;
}

String TExprCompiler::TokenName() const {
    if (FToken.Kind == TTokenKind::End) {
        return dbconsts::SExprNothing;
    }
    return u"'" + FLexer.SourceOf(FToken) + u"'";
}

void TExprCompiler::Expect(TTokenKind Kind, const Char* Fmt) {
    if (FToken.Kind != Kind) {
        Error(Fmt);
    }
    Advance();
}

int TExprCompiler::ParseOr() {
    int Left = ParseAnd();
    while (IsKeyword(u"OR")) {
        Advance();
        Left = MakeLogical(coOR, Left, ParseAnd());
    }
    return Left;
}

int TExprCompiler::ParseAnd() {
    int Left = ParseNot();
    while (IsKeyword(u"AND")) {
        Advance();
        Left = MakeLogical(coAND, Left, ParseNot());
    }
    return Left;
}

// The operand is a full comparison, so "NOT A = B" negates the comparison and not A. AND and OR
// are left to the callers: "NOT A AND B" means "(NOT A) AND B".
int TExprCompiler::ParseNot() {
    if (!IsKeyword(u"NOT")) {
        return ParseComparison();
    }
    Advance();
    const int Operand = AsCondition(ParseComparison());
    CheckBoolean(Operand);
    return MakeUnary(coNOT, Operand, ftBoolean);
}

int TExprCompiler::ParseComparison() {
    const int Left = ParseAdditive();
    TCANOperator Op = coNOTDEFINED;
    switch (FToken.Kind) {
    case TTokenKind::EQ:
        Op = coEQ;
        break;
    case TTokenKind::NE:
        Op = coNE;
        break;
    case TTokenKind::LT:
        Op = coLT;
        break;
    case TTokenKind::GT:
        Op = coGT;
        break;
    case TTokenKind::LE:
        Op = coLE;
        break;
    case TTokenKind::GE:
        Op = coGE;
        break;
    default:
        break;
    }
    if (Op != coNOTDEFINED) {
        Advance();
        return MakeComparison(Op, Left, ParseAdditive());
    }
    if (IsKeyword(u"LIKE")) {
        Advance();
        return MakeLike(Left, ParseAdditive());
    }
    if (IsKeyword(u"IN")) {
        Advance();
        return ParseInList(Left);
    }
    if (!IsKeyword(u"IS")) {
        return Left;
    }
    Advance();
    // The answer must be kept before Advance replaces the current token, because it decides later
    // between the two blank tests.
    const bool Negated = IsKeyword(u"NOT");
    if (Negated) {
        Advance();
    }
    if (!IsKeyword(u"NULL")) {
        DatabaseError(dbconsts::SExprBadKeyword);
    }
    Advance();
    // Refuses "NULL IS NULL", which has no operand node to test. Blobs are not refused here, as a
    // null test does not look at their content.
    CheckNotNull(Left);
    return MakeUnary(Negated ? coNOTBLANK : coISBLANK, Left, ftBoolean);
}

int TExprCompiler::ParseInList(int Left) {
    Expect(TTokenKind::LParen, dbconsts::SExprNoLParen);
    if (FToken.Kind == TTokenKind::RParen) {
        DatabaseError(dbconsts::SExprEmptyInList);
    }
    CheckNotNull(Left);
    CheckNotBlob(Left);
    std::vector<int> Items;
    for (;;) {
        const int Item = ParseAdditive();
        CheckNotNull(Item);
        CheckNotBlob(Item);
        // Left is matched with one item after another, so text items next to a date field become
        // dates one by one. This has to happen before MakeList, which copies the type of the item
        // into its list element.
        MatchLiteral(Left, Item);
        Items.push_back(Item);
        if (FToken.Kind == TTokenKind::Comma) {
            Advance();
            continue;
        }
        Expect(TTokenKind::RParen, dbconsts::SExprNoRParenOrComma);
        break;
    }
    return MakeBinary(nodeBINARY, coIN, Left, MakeList(Items), ftBoolean);
}

int TExprCompiler::ParseAdditive() {
    int Left = ParseMultiplicative();
    while (FToken.Kind == TTokenKind::Plus || FToken.Kind == TTokenKind::Minus) {
        const TCANOperator Op = FToken.Kind == TTokenKind::Plus ? coADD : coSUB;
        Advance();
        // The result becomes the left operand of the next round, so equal operators group from the
        // left: "10 - 3 - 2" is "(10 - 3) - 2", which gives 5.
        Left = MakeArithmetic(Op, Left, ParseMultiplicative());
    }
    return Left;
}

int TExprCompiler::ParseMultiplicative() {
    int Left = ParsePrimary();
    while (FToken.Kind == TTokenKind::Star || FToken.Kind == TTokenKind::Slash) {
        const TCANOperator Op = FToken.Kind == TTokenKind::Star ? coMUL : coDIV;
        Advance();
        Left = MakeArithmetic(Op, Left, ParsePrimary());
    }
    return Left;
}

int TExprCompiler::ParsePrimary() {
    // A copy is needed, because Advance overwrites FToken while the text of the token is still
    // used afterwards.
    const TToken Token = FToken;
    switch (Token.Kind) {
    case TTokenKind::LParen: {
        Advance();
        // Starts again at the weakest operator, so parentheses can hold a whole condition as well
        // as a sum. The inner index is returned as it is; parentheses leave no node.
        const int Inner = ParseOr();
        Expect(TTokenKind::RParen, dbconsts::SExprNoRParen);
        return Inner;
    }
    case TTokenKind::Text:
        Advance();
        return MakeConstant(ftString, Variant(Token.Text), TOrigin::TextLiteral);
    case TTokenKind::Number: {
        double Value = 0;
        if (!TryStrToFloat(Token.Text, Value)) {
            DatabaseErrorFmt(u"'%s' is not a valid floating point value", {Token.Text});
        }
        Advance();
        return MakeConstant(ftFloat, Variant(Value), TOrigin::Literal);
    }
    case TTokenKind::Name:
        Advance();
        return ParseField(Token.Text);
    case TTokenKind::Symbol:
        break;
    default:
        Error(dbconsts::SExprExpected);
    }
    if (IsKeyword(u"NULL")) {
        Advance();
        return NullOperand;
    }
    if (AnsiSameText(Token.Text, dbconsts::STextTrue) || AnsiSameText(Token.Text, dbconsts::STextFalse)) {
        Advance();
        return MakeConstant(ftBoolean, Variant(AnsiSameText(Token.Text, dbconsts::STextTrue)), TOrigin::Literal);
    }
    // A function name counts as a function only with "(" behind it. A field called Date or Year
    // can thus still be used without brackets. The test must come before Advance, since
    // ParseFunction reads the name from the current token.
    if (const TExprFunctionInfo* Function = FindExprFunction(Token.Text);
        Function && PeekKind() == TTokenKind::LParen) {
        return ParseFunction(*Function);
    }
    // Reached when a word such as AND stands where an operand belongs, as in "A = AND". Without
    // the test it would be looked up as a field and reported as not found.
    if (IsReservedWord(Token.Text)) {
        Error(dbconsts::SExprExpected);
    }
    Advance();
    return ParseField(Token.Text);
}

int TExprCompiler::ParseField(const String& Name) {
    // Without a dataset no name can be resolved, so an expression with a field in it is refused,
    // while one made of constants still compiles.
    TField* Field = FDataSet ? FDataSet->FindField(Name) : nullptr;
    if (!Field) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {Name});
    }
    // Aggregates walk stored values; a calculated value exists only for the row a dataset shows.
    if (FAggregate && (Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup)) {
        DatabaseErrorFmt(dbconsts::SNotAggregateCalcField, {Field->FieldName()});
    }
    TExprNode Node;
    Node.NodeClass = nodeFIELD;
    Node.Operator = coFIELD2;
    Node.DataType = Field->DataType();
    Node.FieldNo = Field->FieldNo();
    Node.Name = Field->FieldName();
    return AddNode(std::move(Node), TScope::Record, TOrigin::Field);
}

int TExprCompiler::ParseFunction(const TExprFunctionInfo& Function) {
    // FunctionType compares names exactly, so the name is brought to upper case once here. This
    // also gives the stored node one spelling.
    const String Name = UpperCase(FToken.Text);
    if (Function.Aggregate && !FAggregate) {
        DatabaseError(dbconsts::SExprNoAggFilter);
    }
    // Two steps: past the name and past the "(" that ParsePrimary has already seen by peeking.
    Advance();
    Advance();
    TExprNode Node;
    Node.NodeClass = nodeFUNC;
    Node.Operator = coFUNC2;
    Node.Name = Name;
    // The star cannot pass ParseArguments, where it would be a missing operand, so this form is
    // settled first. It gets a name of its own and has no argument list.
    if (Name == u"COUNT" && FToken.Kind == TTokenKind::Star && PeekKind() == TTokenKind::RParen) {
        Advance();
        Advance();
        Node.Name = u"COUNT(*)";
        Node.DataType = ftInteger;
        return AddNode(std::move(Node), TScope::Aggregate);
    }
    const std::vector<int> Args = ParseArguments();
    const int Count = static_cast<int>(Args.size());
    // Must precede FunctionType, which reads the first argument without asking whether there is
    // one.
    if (Count < Function.MinArgs || Count > Function.MaxArgs) {
        DatabaseErrorFmt(dbconsts::SExprArgCount, {Name});
    }
    TScope Scope = TScope::Constant;
    for (int Arg : Args) {
        // An aggregate of an aggregate has no row to vary over.
        if (Function.Aggregate && Info(Arg).Scope == TScope::Aggregate) {
            DatabaseError(dbconsts::SExprAggMix);
        }
        // A plain function varies as its arguments do: UPPER of a constant is constant, UPPER of a
        // field varies with the record. For an aggregate function this result is dropped and the
        // node gets the aggregate scope.
        Scope = CombinedScope(Scope, Info(Arg).Scope);
    }
    // The type is worked out before the list is built, since it may turn a text argument into a
    // date. In the other order the list element would keep the old text type.
    Node.DataType = FunctionType(Name, Args);
    Node.Left = Args.empty() ? -1 : MakeList(Args);
    return AddNode(std::move(Node), Function.Aggregate ? TScope::Aggregate : Scope);
}

std::vector<int> TExprCompiler::ParseArguments() {
    std::vector<int> Args;
    if (FToken.Kind == TTokenKind::RParen) {
        Advance();
        return Args;
    }
    for (;;) {
        // An argument may be a full condition, not just a sum. The comma is no operator, so the
        // descent stops there and the loop sees it.
        const int Arg = ParseOr();
        CheckNotNull(Arg);
        Args.push_back(Arg);
        if (FToken.Kind == TTokenKind::Comma) {
            Advance();
            continue;
        }
        Expect(TTokenKind::RParen, dbconsts::SExprNoRParenOrComma);
        return Args;
    }
}

int TExprCompiler::AddNode(TExprNode Node, TScope Scope, TOrigin Origin) {
    FInfo.push_back({Scope, Origin});
    return FData.Add(std::move(Node));
}

int TExprCompiler::MakeConstant(TFieldType Type, Variant Value, TOrigin Origin) {
    TExprNode Node;
    Node.NodeClass = nodeCONST;
    Node.Operator = coCONST2;
    Node.DataType = Type;
    Node.Value = std::move(Value);
    return AddNode(std::move(Node), TScope::Constant, Origin);
}

int TExprCompiler::MakeUnary(TCANOperator Op, int Operand, TFieldType Type) {
    TExprNode Node;
    Node.NodeClass = nodeUNARY;
    Node.Operator = Op;
    Node.DataType = Type;
    Node.Left = Operand;
    return AddNode(std::move(Node), Info(Operand).Scope);
}

int TExprCompiler::MakeBinary(TNodeClass Class, TCANOperator Op, int Left, int Right, TFieldType Type) {
    const TScope Scope = CombinedScope(Info(Left).Scope, Info(Right).Scope);
    TExprNode Node;
    Node.NodeClass = Class;
    Node.Operator = Op;
    Node.DataType = Type;
    Node.Left = Left;
    Node.Right = Right;
    return AddNode(std::move(Node), Scope);
}

// Elements are made last first so that every element refers to one made before it.
int TExprCompiler::MakeList(const std::vector<int>& Items) {
    int Next = -1;
    TScope Scope = TScope::Constant;
    for (auto It = Items.rbegin(); It != Items.rend(); ++It) {
        TExprNode Node;
        Node.NodeClass = nodeLISTELEM;
        Node.Operator = coLISTELEM2;
        Node.DataType = TypeOf(*It);
        Node.Left = *It;
        Node.Right = Next;
        Scope = CombinedScope(Scope, Info(*It).Scope);
        Next = AddNode(std::move(Node), Scope);
    }
    return Next;
}

// Boolean fields become tests before the type check. A number or a text on either side is refused,
// as there is no implied conversion to a condition.
int TExprCompiler::MakeLogical(TCANOperator Op, int Left, int Right) {
    Left = AsCondition(Left);
    Right = AsCondition(Right);
    CheckBoolean(Left);
    CheckBoolean(Right);
    return MakeBinary(nodeBINARY, Op, Left, Right, ftBoolean);
}

int TExprCompiler::MakeComparison(TCANOperator Op, int Left, int Right) {
    if (Left == NullOperand || Right == NullOperand) {
        // NULL has no order, so just "=" and "<>" make sense with it. They become the same blank
        // tests that IS NULL and IS NOT NULL produce.
        if (Op != coEQ && Op != coNE) {
            DatabaseError(dbconsts::SExprBadNullTest);
        }
        const int Other = Left == NullOperand ? Right : Left;
        // If both sides are NULL, Other is NULL too, and the comparison is refused here.
        CheckNotNull(Other);
        return MakeUnary(Op == coEQ ? coISBLANK : coNOTBLANK, Other, ftBoolean);
    }
    // Puts the field on the left, where NeedsTextCompare looks for it. "'AB*' = Name" is thereby
    // treated as "Name = 'AB*'".
    if (IsConstant(Left) && IsField(Right)) {
        std::swap(Left, Right);
        Op = Mirrored(Op);
    }
    CheckNotBlob(Left);
    CheckNotBlob(Right);
    MatchLiteral(Left, Right);
    // Order comparisons keep the plain node even with a trailing star, because a prefix match is
    // defined here just for equality, inequality and LIKE.
    if ((Op == coEQ || Op == coNE) && NeedsTextCompare(Left, Right)) {
        return MakeTextCompare(Op, Left, Right);
    }
    return MakeBinary(nodeBINARY, Op, Left, Right, ftBoolean);
}

// There is no blob check, unlike in MakeComparison, since LIKE is the one comparison that blobs
// may take part in.
int TExprCompiler::MakeLike(int Left, int Right) {
    if (Left == NullOperand || Right == NullOperand) {
        DatabaseError(dbconsts::SExprBadNullTest);
    }
    MatchLiteral(Left, Right);
    if (NeedsTextCompare(Left, Right)) {
        return MakeTextCompare(coLIKE, Left, Right);
    }
    return MakeBinary(nodeBINARY, coLIKE, Left, Right, ftBoolean);
}

int TExprCompiler::MakeArithmetic(TCANOperator Op, int Left, int Right) {
    CheckNotNull(Left);
    CheckNotNull(Right);
    CheckNotBlob(Left);
    CheckNotBlob(Right);
    // Comes before MakeBinary because it may also convert a literal operand in place, besides
    // giving the type of the result.
    const TFieldType Type = ArithmeticType(Op, Left, Right);
    return MakeBinary(nodeBINARY, Op, Left, Right, Type);
}

// A boolean field standing as a condition is stored as the test "field <> False".
int TExprCompiler::AsCondition(int Index) {
    CheckNotNull(Index);
    if (!IsField(Index) || TypeOf(Index) != ftBoolean) {
        return Index;
    }
    const int False = MakeConstant(ftBoolean, Variant(false), TOrigin::Literal);
    return MakeBinary(nodeBINARY, coNE, Index, False, ftBoolean);
}

// A plain compare is enough unless case is to be ignored or the literal ends in a star that stands
// for a prefix. An empty literal is turned away first, which also makes the call of back() valid
// both here and in MakeTextCompare.
bool TExprCompiler::NeedsTextCompare(int Left, int Right) const {
    if (!IsField(Left) || !IsTextType(TypeOf(Left)) || !IsTextLiteral(Right)) {
        return false;
    }
    const String& Text = Node(Right).Value.AsString();
    if (Text.empty()) {
        return false;
    }
    const bool Partial = Text.back() == u'*' && !FFilterOptions.Contains(foNoPartialCompare);
    return FFilterOptions.Contains(foCaseInsensitive) || Partial;
}

// Expects operands that passed NeedsTextCompare: a text field on the left and a non-empty text
// literal on the right. For "Name = 'AB*'" the literal node is rewritten to "AB" and PartialLength
// becomes 2. Without a trailing star, or with foNoPartialCompare set, the length stays 0.
int TExprCompiler::MakeTextCompare(TCANOperator Op, int Left, int Right) {
    String Text = Node(Right).Value.AsString();
    int PartialLength = 0;
    if (Text.back() == u'*' && !FFilterOptions.Contains(foNoPartialCompare)) {
        Text.pop_back();
        if (Text.empty() && Op != coLIKE) {
            return MakeEmptyPrefixCompare(Op, Left);
        }
        PartialLength = static_cast<int>(Text.size());
        FData.MutableNode(Right).Value = Variant(Text);
    }
    const int Result = MakeBinary(nodeCOMPARE, Op, Left, Right, ftBoolean);
    // The reference is taken after MakeBinary has added its node, because adding may move the
    // stored nodes and leave an earlier reference dangling.
    TExprNode& Node = FData.MutableNode(Result);
    Node.CaseInsensitive = FFilterOptions.Contains(foCaseInsensitive);
    Node.PartialLength = PartialLength;
    return Result;
}

// Every text begins with the empty prefix, so "= '*'" holds for every record (a Null text reads as
// the empty one) and "<> '*'" for none. A compare node cannot say so: its partial length 0 compares
// whole texts. The answer keeps the field's scope, so an aggregate still refuses it.
int TExprCompiler::MakeEmptyPrefixCompare(TCANOperator Op, int Field) {
    TExprNode Node;
    Node.NodeClass = nodeCONST;
    Node.Operator = coCONST2;
    Node.DataType = ftBoolean;
    Node.Value = Variant(Op == coEQ);
    return AddNode(std::move(Node), Info(Field).Scope);
}

TScope TExprCompiler::CombinedScope(TScope A, TScope B) const {
    if ((A == TScope::Aggregate && B == TScope::Record) || (A == TScope::Record && B == TScope::Aggregate)) {
        DatabaseError(dbconsts::SExprAggMix);
    }
    // Relies on the order in which TScope is declared: Constant gives way to Record or Aggregate.
    // Inserting or moving a value there changes the results here.
    return std::max(A, B);
}

void TExprCompiler::CheckNotNull(int Index) const {
    if (Index == NullOperand) {
        DatabaseError(dbconsts::SExprBadNullTest);
    }
}

void TExprCompiler::CheckNotBlob(int Index) const {
    if (IsBlobLikeType(TypeOf(Index))) {
        DatabaseError(dbconsts::SExprTypeMis);
    }
}

void TExprCompiler::CheckBoolean(int Index) const {
    if (TypeOf(Index) != ftBoolean) {
        DatabaseError(dbconsts::SExprTypeMis);
    }
}

// A literal written as text takes the type its partner needs; once converted it stays.
void TExprCompiler::ConvertLiteral(int Index, TFieldType To) {
    TExprNode& Node = FData.MutableNode(Index);
    if (IsDateTimeType(To)) {
        Node.Value = TextToDateTimeValue(Node.Value.AsString(), To);
        Node.DataType = To;
        // From here on the node no longer counts as a text literal, so a later match cannot parse
        // it a second time. A literal that is merely widened keeps its origin and can still be
        // used for a prefix compare.
        FInfo[static_cast<std::size_t>(Index)].Origin = TOrigin::Literal;
        return;
    }
    Node.DataType = To;
}

// The order of the arguments does not matter: the second pass repeats the test with the sides
// exchanged. Two text literals leave each other as they are unless one has already been widened.
void TExprCompiler::MatchLiteral(int A, int B) {
    for (int Pass = 0; Pass < 2; ++Pass) {
        if (IsTextLiteral(B)) {
            if (IsDateTimeType(TypeOf(A))) {
                ConvertLiteral(B, TypeOf(A));
            } else if (IsWideTextType(TypeOf(A))) {
                ConvertLiteral(B, ftWideString);
            }
        }
        std::swap(A, B);
    }
}

TFieldType TExprCompiler::ArithmeticType(TCANOperator Op, int Left, int Right) {
    // Numbers give ftFloat whatever their types, so the sum of two integer fields is typed as
    // floating point too.
    if (IsNumericType(TypeOf(Left)) && IsNumericType(TypeOf(Right))) {
        return ftFloat;
    }
    if (Op == coADD && IsTextType(TypeOf(Left)) && IsTextType(TypeOf(Right))) {
        if (!IsWideTextType(TypeOf(Left)) && !IsWideTextType(TypeOf(Right))) {
            return ftString;
        }
        MatchLiteral(Left, Right);
        return ftWideString;
    }
    if (Op != coADD && Op != coSUB) {
        DatabaseError(dbconsts::SExprTypeMis);
    }
    // A text literal beside a number is taken as a date and time, so adding 1 to a date written in
    // quotes moves it by one day. If the literal does not parse, the conversion raises the error.
    if (IsTextLiteral(Left) && IsNumericType(TypeOf(Right))) {
        ConvertLiteral(Left, ftDateTime);
    }
    if (IsDateTimeType(TypeOf(Left)) && IsTextLiteral(Right)) {
        ConvertLiteral(Right, TypeOf(Left));
    } else if (Op == coSUB && IsTextLiteral(Left) && IsDateTimeType(TypeOf(Right))) {
        ConvertLiteral(Left, TypeOf(Right));
    }
    const TFieldType L = TypeOf(Left);
    const TFieldType R = TypeOf(Right);
    // Adding may bring in a part of a day, so the result widens to ftDateTime; subtracting a
    // number keeps the type of the left side. An ftDate field plus 1 is ftDateTime, minus 1 it is
    // ftDate.
    if (IsDateTimeType(L) && IsNumericType(R)) {
        return Op == coADD ? ftDateTime : L;
    }
    // The difference of two dates is a number. The sum of two dates matches neither case and ends
    // in the type error below.
    if (Op == coSUB && IsDateTimeType(R) && (IsDateTimeType(L) || IsTextType(L))) {
        return ftFloat;
    }
    DatabaseError(dbconsts::SExprTypeMis);
}

// May change the first argument as well as answer the type. Names have to come in upper case and
// the argument count must have been checked. A function added to the table without a branch here
// would fall through to the date and time group and be typed ftWord.
TFieldType TExprCompiler::FunctionType(const String& Name, const std::vector<int>& Args) {
    if (Name == u"GETDATE") {
        return ftDateTime;
    }
    const TFieldType First = TypeOf(Args[0]);
    const TFieldType TextResult = IsWideTextType(First) ? ftWideString : ftString;
    // Stands before the blob check, so COUNT accepts a blob field; the functions after it do not.
    if (Name == u"COUNT") {
        return ftInteger;
    }
    for (int Arg : Args) {
        CheckNotBlob(Arg);
    }
    if (Name == u"SUBSTRING") {
        for (std::size_t I = 1; I < Args.size(); ++I) {
            if (!IsNumericType(TypeOf(Args[I]))) {
                DatabaseError(dbconsts::SExprTypeMis);
            }
        }
        return TextResult;
    }
    if (Name == u"UPPER" || Name == u"LOWER" || Name == u"TRIM" || Name == u"TRIMLEFT" || Name == u"TRIMRIGHT") {
        return TextResult;
    }
    if (Name == u"MIN" || Name == u"MAX") {
        return First;
    }
    if (Name == u"SUM" || Name == u"AVG") {
        if (!IsNumericType(First) && !IsDateTimeType(First) && First != ftBoolean) {
            DatabaseError(dbconsts::SExprTypeMis);
        }
        return ftFloat;
    }
    // The date and time functions.
    if (IsTextLiteral(Args[0])) {
        ConvertLiteral(Args[0], ftDateTime);
    }
    // Tested again after the conversion, so a date field and a converted literal pass by the same
    // route, while a number or a text field is refused.
    if (!IsDateTimeType(TypeOf(Args[0]))) {
        DatabaseError(dbconsts::SExprTypeMis);
    }
    if (Name == u"DATE") {
        return ftDate;
    }
    if (Name == u"TIME") {
        return ftTime;
    }
    // What remains are the parts of a date or time: YEAR, MONTH, DAY, HOUR, MINUTE and SECOND.
    return ftWord;
}

} // namespace

// Ignores case and returns nullptr for an unknown name. The pointer leads into a static table, so
// callers may keep it and must not free it. The numbers in a row are the smallest and largest
// argument count; the last value marks an aggregate.
const TExprFunctionInfo* FindExprFunction(const String& Name) {
    static constexpr TExprFunctionInfo Functions[] = {
        {u"SUBSTRING", 2, 3, false}, {u"UPPER", 1, 1, false},     {u"LOWER", 1, 1, false},  {u"TRIM", 1, 2, false},
        {u"TRIMLEFT", 1, 2, false},  {u"TRIMRIGHT", 1, 2, false}, {u"YEAR", 1, 1, false},   {u"MONTH", 1, 1, false},
        {u"DAY", 1, 1, false},       {u"HOUR", 1, 1, false},      {u"MINUTE", 1, 1, false}, {u"SECOND", 1, 1, false},
        {u"GETDATE", 0, 0, false},   {u"DATE", 1, 1, false},      {u"TIME", 1, 1, false},   {u"SUM", 1, 1, true},
        {u"MIN", 1, 1, true},        {u"MAX", 1, 1, true},        {u"AVG", 1, 1, true},     {u"COUNT", 1, 1, true},
        {u"COUNT(*)", 0, 0, true},
    };
    for (const TExprFunctionInfo& Info : Functions) {
        if (SameText(Name, Info.Name)) {
            return &Info;
        }
    }
    return nullptr;
}

// Compiles at once. A refused text raises out of the constructor, so a parser object that exists
// holds a finished tree, or an empty one for a blank text.
TExprParser::TExprParser(TDataSet* DataSet, const String& Text, TFilterOptions FilterOptions,
                         TParserOptions ParserOptions) {
    TExprCompiler Compiler(DataSet, Text, FilterOptions, ParserOptions);
    Compiler.Compile(FData, FResultType);
}

} // namespace kx
