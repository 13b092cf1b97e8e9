// MemTableKxTestSupport.h: fixtures of the in-memory dataset tests (test code only): tables
// declared in code as the editor declares its telephone table, and helpers that fill and read them.
#pragma once

#include "DriverTestSupport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kx::test {

inline std::string Utf8(const String& S) {
    return std::string(Utf16ToUtf8(S));
}

inline TMemTableKx* MakeTable(const String& Name) {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetName(Name);
    Table->SetOptions({mtoPersistentStructKx});
    return Table;
}

inline void AddString(TCustomMemTableKx* Table, const String& Name, int Size, bool Wide) {
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
    Field->SetFieldName(Name);
    if (Wide) {
        Field->SetStringDataType(fdtWideStringKx);
    }
    Field->SetSize(Size);
}

inline TMTNumericDataFieldKx* AddInteger(TCustomMemTableKx* Table, const String& Name) {
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetNumericDataType(fdtIntegerKx);
    return Field;
}

inline void AddBoolean(TCustomMemTableKx* Table, const String& Name) {
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTBooleanDataFieldKx>();
    Field->SetFieldName(Name);
}

// An active aggregate field of Table computing Expression.
inline TAggregateField* AddAggregateField(TDataSet* Table, const String& Name, const String& Expression) {
    auto* Field = New<TAggregateField>(Table);
    Field->SetFieldName(Name);
    Field->SetExpression(Expression);
    Field->SetActive(true);
    Field->SetDataSet(Table);
    return Field;
}

// A listener that raises on the adds, changes and deletions it hears of while it is armed.
class TArmedListenerKx : public TRecordsListNotificatorKx {
public:
    void DataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) override {
        TRecordsListNotificatorKx::DataEvent(MemRec, Index, Action);
        if (Armed && (Action == rlnRecAddedKx || Action == rlnRecChangedKx || Action == rlnRecDeletedKx ||
                      Action == rlnRecMarkedForDelKx)) {
            throw Exception(u"listener refuses");
        }
    }
    bool Armed = false;
};

// A closed table "Tree" of the fields Id, ParentId (integers) and Name (8-bit, 20).
inline TMemTableKx* MakeTreeTable() {
    TMemTableKx* Table = MakeTable(u"Tree");
    AddInteger(Table, u"Id");
    AddInteger(Table, u"ParentId");
    AddString(Table, u"Name", 20, false);
    return Table;
}

// A row of a tree table with the fields Id, ParentId (Null for Parent 0) and Name.
inline void AppendTreeRow(TDataSet* Table, int Id, int Parent, const String& Name) {
    Table->Append();
    Table->FieldByName(u"Id")->SetAsInteger(Id);
    if (Parent != 0) {
        Table->FieldByName(u"ParentId")->SetAsInteger(Parent);
    }
    Table->FieldByName(u"Name")->SetAsString(Name);
    Table->Post();
}

// The telephone table of the editor with a limited hour field and a check box: Number 8-bit 15,
// TelID integer, rem wide 200, Hrs integer (maximum 23, minimum -0.01), Checked boolean.
class TelTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"T");
        AddString(Table, u"Number", 15, false);
        AddInteger(Table, u"TelID");
        AddString(Table, u"rem", 200, true);
        TMTNumericDataFieldKx* Hrs = AddInteger(Table, u"Hrs");
        Hrs->SetMaxValue(23);
        Hrs->SetMinValue(-0.01);
        AddBoolean(Table, u"Checked");
        Table->Open();
    }
    void TearDown() override { Table->Free(); }

    void AppendTel(const String& Number, int TelID, const String& Rem) {
        Table->Append();
        Table->FieldByName(u"Number")->SetAsString(Number);
        Table->FieldByName(u"TelID")->SetAsInteger(TelID);
        Table->FieldByName(u"rem")->SetAsString(Rem);
        Table->Post();
    }

    // The field's text in every row, first to last (leaves the cursor at the end).
    std::vector<std::string> Column(const String& FieldName) {
        std::vector<std::string> Result;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Result.push_back(Utf8(Table->FieldByName(FieldName)->AsString()));
        }
        return Result;
    }

    void RecordEvents(std::vector<std::string>& Log) {
        auto Note = [&Log](const char* Name) { return [&Log, Name](TDataSet*) { Log.push_back(Name); }; };
        Table->BeforeInsert = Note("BeforeInsert");
        Table->AfterInsert = Note("AfterInsert");
        Table->BeforeEdit = Note("BeforeEdit");
        Table->AfterEdit = Note("AfterEdit");
        Table->BeforePost = Note("BeforePost");
        Table->AfterPost = Note("AfterPost");
        Table->BeforeCancel = Note("BeforeCancel");
        Table->AfterCancel = Note("AfterCancel");
        Table->BeforeDelete = Note("BeforeDelete");
        Table->AfterDelete = Note("AfterDelete");
        Table->BeforeScroll = Note("BeforeScroll");
        Table->AfterScroll = Note("AfterScroll");
    }

    TMemTableKx* Table = nullptr;
};

} // namespace kx::test
