// STFilterTarget.cpp: the data grid's column filter language, fed the bytes as UTF-8 filter text,
// from the typed text through the dataset filter text builder to the table's expression compiler.
// The text is parsed for a text, a number and a date column with a default operator the first byte
// picks; then typed into each column of a grid over a small table with empty values in every
// column kind, written as the grid's filter text and applied to the table.
// Invariant: no crash; a refused text raises the parse error (a message-table text followed by the
// trimmed text) or, for numbers and dates, the conversion error, and leaves the expression and the
// column's filter as they were; the canonical text of a text column's expression reads back to the
// same canonical text; the table accepts every filter text the builder writes, and keeps exactly
// the rows the engine's documented rules keep for the parsed expression.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "fuzz/FuzzSupport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/dbgrid/DbUtilsKxFilterOracle.h"

#include <string_view>
#include <vector>

namespace {

using namespace kx;
using kx::fuzz::Require;

bool IsParseError(const String& Message, const String& Text) {
    const int Idents[] = {SSTFilterMissingParenthesisKx,   SSTFilterExpressionErrorKx, SSTFilterMissingBeforeNullKx,
                          SSTFilterMissingAfterOperatorKx, SSTFilterWrongExpressionKx, SSTFilterMissingRelationKx,
                          SSTFilterMissingQuoteKx};
    for (int Ident : Idents) {
        if (Message == LoadResString(Ident) + Trim(Text)) {
            return true;
        }
    }
    return false;
}

bool SameExpression(const TSTFilterExpressionKx& A, const TSTFilterExpressionKx& B) {
    return A.ExpressionType == B.ExpressionType && A.Operator1 == B.Operator1 && A.Relation == B.Relation &&
           A.Operator2 == B.Operator2 && VarToStrDef(A.Operand1, u"?") == VarToStrDef(B.Operand1, u"?") &&
           VarToStrDef(A.Operand2, u"?") == VarToStrDef(B.Operand2, u"?");
}

// A record that a refused text must leave as it is.
TSTFilterExpressionKx Known(TSTOperandTypeKx Type) {
    TSTFilterExpressionKx E;
    E.ExpressionType = Type;
    E.Operator1 = foGreaterThan;
    E.Operand1 = Variant(u"known");
    E.Relation = foOR;
    E.Operator2 = foNull;
    return E;
}

void Check(const String& Text, TSTOperandTypeKx Type, TSTFilterDefaultOperatorKx Default) {
    TSTFilterExpressionKx E = Known(Type);
    try {
        ParseSTFilterExpression(Text, E, Default);
    } catch (const EConvertError&) {
        Require(Type == botNumber || Type == botDateTime, "a conversion error in a text column");
        Require(SameExpression(E, Known(Type)), "a refused number or date changed the expression");
        return;
    } catch (const Exception& Error) {
        Require(IsParseError(Error.Message(), Text), "a failure other than the parse error");
        Require(SameExpression(E, Known(Type)), "a refused text changed the expression");
        return;
    }
    Require(E.ExpressionType == Type, "parsing changed the value type");
    const bool Array1 = E.Operand1.IsArray();
    Require(!Array1 || E.Operator1 == foIn || E.Operator1 == foNotIn, "a list outside IN");
    if (Type != botString) {
        return;
    }
    const String Canonical = STFilterExpressionToStr(E);
    TSTFilterExpressionKx Again;
    Again.ExpressionType = Type;
    ParseSTFilterExpression(Canonical, Again, fdoAuto);
    Require(STFilterExpressionToStr(Again) == Canonical, "the canonical text reads back otherwise");
}

// ---- the grid over a table

struct TSTFilterScene {
    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;
};

const char16_t* const SceneFields[] = {u"Name", u"Qty", u"Born", u"Flag"};

TDateTime SceneNow() {
    return EncodeDateTime(2020, 2, 1, 12, 0, 0, 0);
}

void AddSceneFields(TMemTableKx* Table) {
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"Id");
    Id->SetNumericDataType(fdtIntegerKx);
    auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetStringDataType(fdtWideStringKx);
    Name->SetSize(12);
    auto* Qty = Struct->CreateField<TMTNumericDataFieldKx>();
    Qty->SetFieldName(u"Qty");
    Qty->SetNumericDataType(fdtFloatKx);
    auto* Born = Struct->CreateField<TMTDateTimeDataFieldKx>();
    Born->SetFieldName(u"Born");
    Born->SetDateTimeDataType(fdtDateTimeKx);
    Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(u"Flag");
}

// Empty values in every column, texts the language spells with its own characters, and "now".
void FillScene(TMemTableKx* Table) {
    const Variant Names[] = {Variant(u"Moscow"), Variant(u""),     Null(),          Variant(u"*"),
                             Variant(u"ab*"),    Variant(u"Null"), Variant(u"a'b"), Variant(u"%_ я")};
    const Variant Qtys[] = {Variant(1.0), Variant(2.5),  Null(),       Variant(-3.0),
                            Variant(0.0), Variant(10.0), Variant(5.0), Null()};
    const Variant Borns[] = {VarFromDateTime(EncodeDate(2020, 2, 1)),
                             Null(),
                             VarFromDateTime(SceneNow()),
                             VarFromDateTime(EncodeDate(2019, 12, 31)),
                             Null(),
                             VarFromDateTime(EncodeDate(2021, 3, 4)),
                             VarFromDateTime(EncodeDate(2020, 2, 1)),
                             VarFromDateTime(SceneNow())};
    const Variant Flags[] = {Variant(true), Variant(false), Null(),        Variant(true),
                             Null(),        Variant(false), Variant(true), Variant(false)};
    for (int I = 0; I < 8; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I);
        Table->FieldByName(u"Name")->SetValue(Names[I]);
        Table->FieldByName(u"Qty")->SetValue(Qtys[I]);
        Table->FieldByName(u"Born")->SetValue(Borns[I]);
        Table->FieldByName(u"Flag")->SetValue(Flags[I]);
        Table->Post();
    }
}

TSTFilterScene& Scene() {
    static TSTFilterScene S = [] {
        InitPlatform();
        InitDBGridsKxUnit();
        InitDbUtilsKxUnit();
        // NOW is a fixed moment, so the builder's text and the rules agree on it.
        static TVirtualClockScope Clock(0, SceneNow());
        TSTFilterScene Made;
        Made.Form = New<TForm>(nullptr);
        Made.Form->SetBounds(0, 0, 400, 300);
        Made.Table = New<TMemTableKx>(nullptr);
        Made.Table->SetOptions({mtoPersistentStructKx});
        AddSceneFields(Made.Table);
        Made.Table->Open();
        FillScene(Made.Table);
        Made.Source = New<TDataSource>(nullptr);
        Made.Source->SetDataSet(Made.Table);
        Made.Grid = New<TDBGridKx>(nullptr);
        Made.Grid->SetParent(Made.Form);
        Made.Grid->SetBounds(0, 0, 380, 280);
        for (const char16_t* Name : SceneFields) {
            static_cast<TColumnKx*>(Made.Grid->Columns()->Add())->SetFieldName(Name);
        }
        Made.Grid->SetDataSourceProp(Made.Source);
        Made.Form->Show();
        return Made;
    }();
    return S;
}

// The Ids the table keeps with the builder's text of the grid's filter.
std::vector<int> Applied(TSTFilterScene& S) {
    String Text;
    BuildGridFilterText(S.Grid, STFilterExpressionToFilterText, nullptr, false, true, false, true, Text);
    // The grid need not lay its rows out for every filter.
    S.Table->DisableControls();
    const TScopeExit Enable([&S] { S.Table->EnableControls(); });
    std::vector<int> Ids;
    try {
        S.Table->SetFilter(Text);
        S.Table->SetFiltered(true);
    } catch (const Exception&) {
        Require(false, "the table refused the builder's text");
    }
    for (S.Table->First(); !S.Table->Eof(); S.Table->Next()) {
        Ids.push_back(S.Table->FieldByName(u"Id")->AsInteger());
    }
    S.Table->SetFiltered(false);
    return Ids;
}

// The Ids the documented rules keep for the column's parsed expression. The boolean column is only
// applied: the table compares a boolean with a text through the Variant's own conversions, which
// the predicate does not model.
std::vector<int> Meant(TSTFilterScene& S, const char16_t* FieldName, const TSTFilterExpressionKx& Expression) {
    std::vector<int> Ids;
    for (S.Table->First(); !S.Table->Eof(); S.Table->Next()) {
        if (kx::test::STFilterOracleKeeps(Expression, S.Table->FieldByName(FieldName)->Value())) {
            Ids.push_back(S.Table->FieldByName(u"Id")->AsInteger());
        }
    }
    return Ids;
}

void CheckInGrid(const String& Text, TSTFilterDefaultOperatorKx Default) {
    TSTFilterScene& S = Scene();
    TDBGridKxCenter* Center = S.Grid->Center();
    Center->SetSTFilterDefaultStringOperator(Default);
    Center->SetSTFilterDefaultNumberOperator(Default);
    for (int I = 0; I < 4; ++I) {
        TSTColumnFilterKx* Filter = S.Grid->Columns()->GetColumn(I)->STFilter();
        Filter->SetExpressionStr(u"<>Null");
        try {
            Filter->SetExpressionStr(Text);
        } catch (const Exception&) {
            Require(Filter->ExpressionStr() == u"<>Null" && Filter->Expression().Operator1 == foNotNull,
                    "a refused text changed the column's filter");
            Filter->Clear();
            continue;
        }
        const std::vector<int> Ids = Applied(S);
        Require(I == 3 || Ids == Meant(S, SceneFields[I], Filter->Expression()),
                "the table keeps other rows than the rules");
        Filter->Clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = (InitDbUtilsKxUnit(), true);
    (void)Started;
    const auto Default = static_cast<TSTFilterDefaultOperatorKx>(Size > 0 ? Data[0] % 17 : 0);
    const String Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    Check(Text, botString, Default);
    Check(Text, botNumber, Default);
    Check(Text, botDateTime, fdoAuto);
    CheckInGrid(Text, Default);
    return 0;
}
