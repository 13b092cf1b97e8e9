// The default-behaviour object's decisions: the default operator of a column filter, the sort
// order and first state of a sort marker, which columns read as text, and the dispatch of filter,
// sort and text location to the center's events, a dataset-features object or the generic path.
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DbUtilsKx.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

class CenterFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        Center = Grid->Center();
        ASSERT_NE(Center, nullptr);
    }
    void TearDown() override {
        Center->SetSTFilterDefaultBooleanOperator(fdoAuto);
        Center->SetSTFilterDefaultDateTimeOperator(fdoAuto);
        Center->SetSTFilterDefaultNumberOperator(fdoAuto);
        Center->SetSTFilterDefaultStringOperator(fdoAuto);
        DBGridFixture::TearDown();
    }
    TColumnKx* AddColumn(const String& FieldName) {
        auto* Column = static_cast<TColumnKx*>(Grid->Columns()->Add());
        Column->SetFieldName(FieldName);
        return Column;
    }

    TDBGridKxCenter* Center = nullptr;
};

struct DefaultOperatorCase {
    TSTOperandTypeKx Type;
    TSTFilterDefaultOperatorKx Expected;
    const char* What;
};

// Each setting gets its own operator, so a type that reads the wrong setting shows.
constexpr DefaultOperatorCase DefaultOperatorCases[] = {
    {botNumber, fdoGreaterThan, "number columns"},
    {botDateTime, fdoLessThan, "date-time columns"},
    {botBoolean, fdoNotEqual, "Boolean columns"},
    {botString, fdoContains, "string columns"},
    {botNon, fdoContains, "other types take the string setting"},
};

TEST_F(CenterFixture, DefaultOperatorFollowsTheSettingOfTheExpressionsType) {
    OpenWithRows();
    Bind();
    TColumnKx* Name = AddColumn(u"Name");
    Center->SetSTFilterDefaultNumberOperator(fdoGreaterThan);
    Center->SetSTFilterDefaultDateTimeOperator(fdoLessThan);
    Center->SetSTFilterDefaultBooleanOperator(fdoNotEqual);
    Center->SetSTFilterDefaultStringOperator(fdoContains);
    for (const DefaultOperatorCase& Case : DefaultOperatorCases) {
        SCOPED_TRACE(Case.What);
        TSTFilterExpressionKx Expression;
        Expression.ExpressionType = Case.Type;
        EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, Name, Expression), Case.Expected);
    }
    TSTFilterExpressionKx Fresh;
    Fresh.ExpressionType = botNumber;
    TOwnedPtr<TDBGridKxCenter> Other(New<TDBGridKxCenter>());
    EXPECT_EQ(Other->GetSTFilterDefaultOperator(Grid, Name, Fresh), fdoAuto) << "a new center leaves it to the type";
}

TEST_F(CenterFixture, DefaultOperatorOfALookupColumnIsEqualWhateverTheSettings) {
    TMemTableKx* Kinds = MakeTable(u"Kinds");
    AddInteger(Kinds, u"Code");
    AddString(Kinds, u"Text", 20, true);
    Kinds->Open();
    OpenWithRows();
    Bind();
    TColumnKx* Code = AddColumn(u"Code");
    TDBLookupDataKx* Lookup = Code->LookupParams();
    Lookup->SetKeyFieldNames(u"Code");
    Lookup->SetLookupDataSet(Kinds);
    Lookup->SetLookupKeyFieldNames(u"Code");
    Lookup->SetLookupDisplayFieldName(u"Text");
    ASSERT_TRUE(Lookup->LookupActive());
    Center->SetSTFilterDefaultNumberOperator(fdoGreaterThan);
    Center->SetSTFilterDefaultStringOperator(fdoContains);
    for (TSTOperandTypeKx Type : {botNumber, botString}) {
        TSTFilterExpressionKx Expression;
        Expression.ExpressionType = Type;
        EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, Code, Expression), fdoEqual);
    }
    Lookup->SetLookupDataSet(nullptr);
    TSTFilterExpressionKx Number;
    Number.ExpressionType = botNumber;
    EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, Code, Number), fdoGreaterThan) << "lookup no longer active";
    Grid->Columns()->Clear();
    Kinds->Free();
}

} // namespace
} // namespace kx::test
