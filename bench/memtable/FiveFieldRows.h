// FiveFieldRows.h: the five fields (Id, Name, Price, Day, Flag) of the record-store benchmarks.
#pragma once

#include "memtable/MTDataStructKx.h"

namespace kx {

inline void DefineFiveFields(TMTDataStructKx* Struct) {
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"Id");
    Id->SetNumericDataType(fdtIntegerKx);
    auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetSize(40);
    auto* Price = Struct->CreateField<TMTNumericDataFieldKx>();
    Price->SetFieldName(u"Price");
    Price->SetNumericDataType(fdtFloatKx);
    auto* Day = Struct->CreateField<TMTDateTimeDataFieldKx>();
    Day->SetFieldName(u"Day");
    Day->SetDateTimeDataType(fdtDateTimeKx);
    Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(u"Flag");
}

} // namespace kx
