// SumListTestSupport.h: datasets for the summary list producer tests (test code only): an
// in-memory table (the producer's in-memory path) and a plain dataset that is not sequenced and
// offers no IMemTableKx (the walk path and the virtual records), both with the fields Id (integer)
// and Amount (currency, or float when asked; Null where a row has none).
#pragma once

#include "memtable/MemTableKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Variant.h"
#include "tests/memtable/MemTableKxTestSupport.h"
#include "tests/platform/ArrayDataSet.h"

#include <optional>
#include <vector>

namespace kx::test {

// Not sequenced and without record numbers, as a server query would be; publishes "MasterSource".
class TPlainDataSet : public TArrayDataSet {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            TClassBuilder<TPlainDataSet>(u"TPlainDataSet", &TArrayDataSet::StaticClass())
                .ClassProp<TDataSource>(u"MasterSource", &TPlainDataSet::MasterSource, &TPlainDataSet::SetMasterSource)
                .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    int RecordCount() const override { return -1; }
    int RecNo() const override { return -1; }
    bool IsSequenced() const override { return false; }

    TDataSource* MasterSource() const { return FMasterSource; }
    void SetMasterSource(TDataSource* Value) { FMasterSource = Value; }

private:
    TDataSource* FMasterSource = nullptr;
};

enum class TDataSetKind { MemTable, Plain };

inline const char* KindName(TDataSetKind Kind) {
    return Kind == TDataSetKind::MemTable ? "MemTable" : "Plain";
}

using TAmounts = std::vector<std::optional<double>>;

inline Variant AmountValue(const std::optional<double>& Amount) {
    return Amount ? Variant(Currency::FromScaled(static_cast<Int64>(*Amount * 10000.0 + (*Amount < 0 ? -0.5 : 0.5))))
                  : Null();
}

// A float column's amount as the float it is, also past Currency's range.
inline Variant FloatAmountValue(const std::optional<double>& Amount) {
    return Amount ? Variant(*Amount) : Null();
}

// An open dataset of the kind with rows Id 1, 2, ... and the given amounts.
inline TDataSet* MakeAmountsDataSet(TDataSetKind Kind, const TAmounts& Amounts, bool FloatAmounts = false) {
    auto Value = [FloatAmounts](const std::optional<double>& Amount) {
        return FloatAmounts ? FloatAmountValue(Amount) : AmountValue(Amount);
    };
    if (Kind == TDataSetKind::Plain) {
        auto* Plain = New<TPlainDataSet>(nullptr);
        Plain->FieldDefs().Add(u"Id", ftInteger);
        Plain->FieldDefs().Add(u"Amount", FloatAmounts ? ftFloat : ftCurrency);
        for (size_t I = 0; I < Amounts.size(); ++I) {
            Plain->AddRow({Variant(static_cast<int>(I) + 1), Value(Amounts[I])});
        }
        Plain->Open();
        return Plain;
    }
    TMemTableKx* Table = MakeTable(u"Amounts");
    AddInteger(Table, u"Id");
    auto* Amount = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Amount->SetFieldName(u"Amount");
    Amount->SetNumericDataType(FloatAmounts ? fdtFloatKx : fdtCurrencyKx);
    Table->Open();
    for (size_t I = 0; I < Amounts.size(); ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(static_cast<int>(I) + 1);
        Table->FieldByName(u"Amount")->SetValue(Value(Amounts[I]));
        Table->Post();
    }
    Table->First();
    return Table;
}

} // namespace kx::test
