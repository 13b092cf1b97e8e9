// ExchangeWindow.h: the table the exchange benchmarks read and write (Id integer, Price float, Day
// date, Name and City wide texts of 40, or fields of a benchmark's own), shown by a grid with a
// column for each field on a form.
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

namespace kx {

// The five fields above in a table's structure.
inline void MakeExchangeFields(TMTDataStructKx& Struct) {
    auto* Id = Struct.CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"Id");
    Id->SetNumericDataType(fdtIntegerKx);
    auto* Price = Struct.CreateField<TMTNumericDataFieldKx>();
    Price->SetFieldName(u"Price");
    Price->SetNumericDataType(fdtFloatKx);
    Struct.CreateField<TMTDateTimeDataFieldKx>()->SetFieldName(u"Day");
    for (const char16_t* Name : {u"Name", u"City"}) {
        auto* Text = Struct.CreateField<TMTStringDataFieldKx>();
        Text->SetFieldName(Name);
        Text->SetStringDataType(fdtWideStringKx);
        Text->SetSize(40);
    }
}

struct TExchangeWindowKx {
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBGridKx* Grid = nullptr;

    // The table is open and empty; Show puts the grid on the screen. MakeFields makes the table's
    // fields, each shown by a column.
    explicit TExchangeWindowKx(void (*MakeFields)(TMTDataStructKx&) = MakeExchangeFields) {
        InitPlatform();
        InitDBGridsKxUnit();
        Table = New<TMemTableKx>(nullptr);
        Table->SetOptions({mtoPersistentStructKx});
        MakeFields(*Table->MemTableData()->DataStruct());
        Table->Open();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Form = New<TForm>(nullptr);
        Form->SetBounds(0, 0, 640, 480);
        Grid = New<TDBGridKx>(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(alClient);
        for (int I = 0; I < Table->FieldCount(); ++I) {
            Grid->Columns()->Add()->SetFieldName(Table->Fields().Fields(I)->FieldName());
        }
    }
    ~TExchangeWindowKx() {
        Form->Free();
        Source->Free();
        Table->Free();
    }
    TExchangeWindowKx(const TExchangeWindowKx&) = delete;
    TExchangeWindowKx& operator=(const TExchangeWindowKx&) = delete;

    void Show() {
        Grid->SetDataSourceProp(Source);
        Form->Show();
    }
};

} // namespace kx
