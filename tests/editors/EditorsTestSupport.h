// EditorsTestSupport.h: the fixture of the edit-box tests (test code only): a small table of the
// table engine with one field of each kind a box meets (integer ID, required; string(10) Name;
// float Amount shown as "#,##0.00"; date-time Stamp; Boolean Flag; memo Note; blob Data), two rows,
// a data source, and a shown form to put boxes on. Errors that reach the message loop are recorded.
#pragma once

#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKx.h"
#include "editors/FieldDataLinkKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/memtable/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kx::test {

inline TMemTableKx* MakeEditorsTable() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetName(u"Items");
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"ID");
    Id->SetNumericDataType(fdtIntegerKx);
    Id->SetRequired(true);
    auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetSize(10);
    auto* Amount = Struct->CreateField<TMTNumericDataFieldKx>();
    Amount->SetFieldName(u"Amount");
    Amount->SetNumericDataType(fdtFloatKx);
    Amount->SetDisplayFormat(u"#,##0.00");
    auto* Stamp = Struct->CreateField<TMTDateTimeDataFieldKx>();
    Stamp->SetFieldName(u"Stamp");
    Stamp->SetDateTimeDataType(TDateTimeDataFieldTypesKx::fdtDateTimeKx);
    Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(u"Flag");
    auto* Note = Struct->CreateField<TMTBlobDataFieldKx>();
    Note->SetFieldName(u"Note");
    Note->SetBlobType(ftMemo);
    auto* Data = Struct->CreateField<TMTBlobDataFieldKx>();
    Data->SetFieldName(u"Data");
    Data->SetBlobType(ftBlob);
    return Table;
}

// The locale's settings with day, month and four-digit year joined by dots, and ':' in times.
inline TFormatSettings DottedDateSettings() {
    TFormatSettings S = FormatSettings();
    S.ShortDateFormat = u"dd.mm.yyyy";
    S.DateSeparator = u'.';
    S.TimeSeparator = u':';
    return S;
}

// A table whose texts hold any character: integer ID, wide string Title of TitleSize, wide memo
// Note, date-time Stamp, Boolean Flag; no rows.
inline TMemTableKx* MakeWideEditorsTable(int TitleSize) {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"ID");
    Id->SetNumericDataType(fdtIntegerKx);
    auto* Title = Struct->CreateField<TMTStringDataFieldKx>();
    Title->SetFieldName(u"Title");
    Title->SetStringDataType(fdtWideStringKx);
    Title->SetSize(TitleSize);
    auto* Note = Struct->CreateField<TMTBlobDataFieldKx>();
    Note->SetFieldName(u"Note");
    Note->SetBlobType(ftWideMemo);
    auto* Stamp = Struct->CreateField<TMTDateTimeDataFieldKx>();
    Stamp->SetFieldName(u"Stamp");
    Stamp->SetDateTimeDataType(TDateTimeDataFieldTypesKx::fdtDateTimeKx);
    Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(u"Flag");
    return Table;
}

class EditorsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBCtrlsKxUnit();
        SetErrorBoxHook([this](const String&, const String& Text) { Errors.push_back(Text); });
        Table = MakeEditorsTable();
        Table->Open();
        AppendRow(1, u"one", 1234.5, u"first\r\nline");
        AppendRow(2, u"two", 7, u"");
        Table->First();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(40, 40, 320, 200);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        Source->Free();
        Table->Free();
        SetErrorBoxHook(nullptr);
    }

    void AppendRow(int Id, const String& Name, double Amount, const String& Note) {
        Table->Append();
        Table->FieldByName(u"ID")->SetAsInteger(Id);
        Table->FieldByName(u"Name")->SetAsString(Name);
        Table->FieldByName(u"Amount")->SetAsFloat(Amount);
        Table->FieldByName(u"Stamp")->SetAsDateTime(EncodeDate(2024, 3, Id));
        Table->FieldByName(u"Flag")->SetAsBoolean(Id == 1);
        Table->FieldByName(u"Note")->SetAsString(Note);
        Table->Post();
    }

    // A box on the form at (10, Y); bound when Field is not empty.
    TDBEditKx* PutBox(int Y, const String& FieldName = String(), int Width = 120) {
        auto* Box = New<TDBEditKx>(Form);
        Box->SetName(String(u"Box") + IntToStr(++BoxCount));
        Box->SetParent(Form);
        Box->SetBounds(10, Y, Width, 21);
        if (!FieldName.empty()) {
            Box->SetDataSource(Source);
            Box->SetDataField(FieldName);
        }
        return Box;
    }

    void Focus(TWinControl* Control) {
        Control->SetFocus();
        Application()->ProcessMessages();
    }
    void Type(const String& Text) {
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }
    void Stroke(Word Key, bool Shift = false, bool Ctrl = false) {
        HeadlessBackend().KeyStroke(Key, Shift, Ctrl);
        Application()->ProcessMessages();
    }

    TVirtualClockScope Clock;
    std::vector<String> Errors;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    int BoxCount = 0;
};

// Counts calls of a notify event.
struct TCounter {
    int Count = 0;
    void Hit(TObject*) { ++Count; }
    TNotifyEvent Event() { return TNotifyEvent(this, &TCounter::Hit); }
};

} // namespace kx::test
