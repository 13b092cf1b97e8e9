// ExpressionTarget.cpp: the filter and aggregate expression compiler of the in-memory table, fed
// the bytes as UTF-8 expression text, compiled against a table with a field of each common kind
// and evaluated over its records.
// Invariant: no crash; a refused text leaves the compiled expression as it was (same tree size,
// same results).
#include "fuzz/FuzzSupport.h"
#include "memtable/DataSetExprParserKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace kx;
using kx::fuzz::Require;

template <class T> T* AddField(TMemTableKx& Table, const String& Name) {
    auto* Field = Table.MemTableData()->DataStruct()->CreateField<T>();
    Field->SetFieldName(Name);
    return Field;
}

TMemTableKx* MakeTable() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    AddField<TMTNumericDataFieldKx>(*Table, u"ID")->SetNumericDataType(fdtIntegerKx);
    AddField<TMTStringDataFieldKx>(*Table, u"Name")->SetSize(20);
    AddField<TMTStringDataFieldKx>(*Table, u"WName")->SetStringDataType(fdtWideStringKx);
    AddField<TMTDateTimeDataFieldKx>(*Table, u"Born")->SetDateTimeDataType(fdtDateTimeKx);
    AddField<TMTNumericDataFieldKx>(*Table, u"Amount")->SetNumericDataType(fdtFloatKx);
    AddField<TMTBooleanDataFieldKx>(*Table, u"Flag");
    Table->Open();
    const char16_t* Names[] = {u"Alpha", u"beta", u""};
    for (int I = 0; I < 3; ++I) {
        Table->Append();
        Table->FieldByName(u"ID")->SetAsInteger(I + 1);
        if (I < 2) {
            Table->FieldByName(u"Name")->SetAsString(Names[I]);
            Table->FieldByName(u"WName")->SetAsString(u"Ёлка");
            Table->FieldByName(u"Born")->SetAsDateTime(EncodeDate(2020, 2, 1 + I));
            Table->FieldByName(u"Amount")->SetAsFloat(10.5 - 4 * I);
        }
        Table->FieldByName(u"Flag")->SetAsBoolean(I == 1);
        Table->Post();
    }
    return Table;
}

std::vector<TMemoryRecordKx*> Records(TMemTableKx& Table) {
    std::vector<TMemoryRecordKx*> Result;
    const TRecordsListKx* List = Table.MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) {
        Result.push_back(List->GetRec(I));
    }
    return Result;
}

// What the compiled expression gives: which records pass, or the aggregate's value as text.
String Outcome(const TDataSetExprParserKx& Parser, const std::vector<TMemoryRecordKx*>& Rows) {
    try {
        if (Parser.ExprParserType() == dsptFilterKx) {
            String Passed;
            for (TMemoryRecordKx* Rec : Rows) {
                Passed += Parser.IsCurRecordInFilter(Rec) ? u'1' : u'0';
            }
            return Passed;
        }
        Variant Value;
        Parser.CalcAggregateValue(Rows, Value);
        return Value.IsNull() ? String(u"Null") : Value.AsString();
    } catch (const Exception& E) {
        return u"raised: " + E.Message();
    }
}

void Check(TMemTableKx& Table, TDataSetExprParserTypeKx Kind, const String& Known, const String& Text) {
    TOwnedPtr<TDataSetExprParserKx> Parser(New<TDataSetExprParserKx>(&Table, Kind));
    Parser->ParseExpression(Known);
    const std::vector<TMemoryRecordKx*> Rows = Records(Table);
    const int Size = Parser->ExprDataSize();
    const String Before = Outcome(*Parser, Rows);
    try {
        Parser->ParseExpression(Text);
    } catch (const Exception&) {
        Require(Parser->ExprDataSize() == Size, "a refused expression changed the compiled one");
        Require(Outcome(*Parser, Rows) == Before, "a refused expression changed the results");
        return;
    }
    (void)Outcome(*Parser, Rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    // Freed at exit, so the leak check sees the table's records go.
    static const TOwnedPtr<TMemTableKx> Table(MakeTable());
    const String Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    Check(*Table, dsptFilterKx, u"ID > 1", Text);
    Check(*Table, dsptAggregateKx, u"SUM(Amount)", Text);
    return 0;
}
