// AxisGridInplaceEditTestSupport.h: a shown axis grid whose columns are its bars, over a table of
// every kind of column the cell editor treats differently, with injected keys and mouse (test
// code only).
#pragma once

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "editors/DBCtrlsKx.h"
#include "editors/PopupDateTimePickerKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/LibManagerKx.h"
#include "memtable/MTDataStructKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/axisgrid/AxisGridTestSupport.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <functional>

#include <gtest/gtest.h>

namespace kx::test {

// Column I + 1 shows bar I; the cell may change when the grid's editing rules allow it.
class TEditAxisGrid : public TTestAxisGrid {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TEditAxisGrid>(u"TEditAxisGrid", &TTestAxisGrid::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    int GetSelectedIndex() override { return Col() - HorzAxis()->FixedCelCount(); }
    void SetSelectedIndex(int Value) override { SetCol(Value + HorzAxis()->FixedCelCount()); }
    bool CellEditAllowed() override { return CanEditCurrentCell(); }
    void DoEditButtonClick() override {
        ++EditButtonClicks;
        TTestAxisGrid::DoEditButtonClick();
    }
    TDBAxisGridInplaceEdit* Editor() { return static_cast<TDBAxisGridInplaceEdit*>(InplaceEditor()); }

    int EditButtonClicks = 0;
};

// Gives Grid Count bars, each set up by SetUpBar (the bar and its place), a column each after a
// fixed one, a title row above RowCount - 1 rows of records, and cells that may be edited.
inline void MakeEditableBars(TEditAxisGrid* Grid, int Count, int RowCount,
                             const std::function<void(TAxisBarKx* Bar, int I)>& SetUpBar) {
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    for (int I = 0; I < Count; ++I) {
        SetUpBar(Grid->AxisBars()->Add(), I);
    }
    Grid->EndLayout();
    Grid->SetFixedColCount(1);
    Grid->SetFixedRowCount(1);
    Grid->SetFixedRolColCount(Count + 1);
    Grid->SetRowCount(RowCount);
    TGridOptionsKx Options = Grid->Options();
    Options.Include(goEditingKx);
    Grid->SetOptions(Options);
}

// People: Id, Name (20), Code (integer), Active (Boolean), City (20), Born (date), At (time),
// Amount (float), Price (currency), Ansi (8-bit, 20); Animals: Key (integer), Name (20) for
// lookups. The grid's bars follow the names given to MakeBars.
class InplaceEditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBCtrlsKxUnit();
        InitToolCtrlsKxUnit();
        InitPopupDateTimePickerKxUnit();
        Table = MakeTable(u"People");
        AddInteger(Table, u"Id");
        AddString(Table, u"Name", 20, true);
        AddInteger(Table, u"Code");
        AddBoolean(Table, u"Active");
        AddString(Table, u"City", 20, true);
        TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
        auto* Born = Struct->CreateField<TMTDateTimeDataFieldKx>();
        Born->SetFieldName(u"Born");
        Born->SetDateTimeDataType(TDateTimeDataFieldTypesKx::fdtDateKx);
        auto* At = Struct->CreateField<TMTDateTimeDataFieldKx>();
        At->SetFieldName(u"At");
        At->SetDateTimeDataType(TDateTimeDataFieldTypesKx::fdtTimeKx);
        auto* Amount = Struct->CreateField<TMTNumericDataFieldKx>();
        Amount->SetFieldName(u"Amount");
        Amount->SetNumericDataType(fdtFloatKx);
        auto* Price = Struct->CreateField<TMTNumericDataFieldKx>();
        Price->SetFieldName(u"Price");
        Price->SetNumericDataType(fdtCurrencyKx);
        AddString(Table, u"Ansi", 20, false);
        Table->Open();
        const char16_t* Names[] = {u"Ann", u"Bob", u"Cid"};
        for (int I = 0; I < 3; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I + 1);
            Table->FieldByName(u"Name")->SetAsString(Names[I]);
            Table->FieldByName(u"Code")->SetAsInteger(I + 1);
            Table->FieldByName(u"Active")->SetAsBoolean(I % 2 == 0);
            Table->FieldByName(u"City")->SetAsString(u"Oslo");
            Table->FieldByName(u"Born")->SetAsDateTime(EncodeDate(2000, 1, I + 1));
            Table->FieldByName(u"Amount")->SetAsFloat(1.5);
            Table->Post();
        }
        Table->First();
        Animals = MakeTable(u"Animals");
        AddInteger(Animals, u"Key");
        AddString(Animals, u"Name", 20, true);
        Animals->Open();
        const char16_t* Kinds[] = {u"Dog", u"Cat", u"Cow"};
        for (int I = 0; I < 3; ++I) {
            Animals->Append();
            Animals->FieldByName(u"Key")->SetAsInteger(I + 1);
            Animals->FieldByName(u"Name")->SetAsString(Kinds[I]);
            Animals->Post();
        }
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(20, 20, 640, 300);
        Grid = New<TEditAxisGrid>(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 640, 300);
        Grid->SetDataSourceProp(Source);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        Source->Free();
        Animals->Free();
        Table->Free();
        DrainMessageQueue();
    }

    // One bar per field name, in order; the grid gets a column per bar and a fixed one.
    void MakeBars(std::initializer_list<const char16_t*> Fields) { MakeBars(std::vector<const char16_t*>(Fields)); }
    void MakeBars(const std::vector<const char16_t*>& Fields) {
        MakeEditableBars(Grid, static_cast<int>(Fields.size()), 4,
                         [&](TAxisBarKx* Bar, int I) { Bar->SetFieldName(Fields[static_cast<size_t>(I)]); });
    }
    TAxisBarKx* Bar(int I) { return Grid->AxisBars()->GetAxisBar(I); }
    // A lookup of Code in Animals, shown by its Name.
    void MakeLookup(TAxisBarKx* B) {
        TDBLookupDataKx* L = B->LookupParams();
        L->SetKeyFieldNames(u"Code");
        L->SetLookupDataSet(Animals);
        L->SetLookupKeyFieldNames(u"Key");
        L->SetLookupDisplayFieldName(u"Name");
    }
    // Puts the editor on bar I of the first data row, with the focus in it.
    TDBAxisGridInplaceEdit* Edit(int I) {
        Grid->SetFocus();
        Grid->SetCol(I + 1);
        Grid->SetRow(1);
        Grid->ShowCellEditor();
        Application()->ProcessMessages();
        TDBAxisGridInplaceEdit* E = Grid->Editor();
        EXPECT_NE(E, nullptr);
        EXPECT_TRUE(E != nullptr && E->Visible());
        return E;
    }
    void Type(const String& Text) {
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }
    void Stroke(Word Key, bool Shift = false, bool Ctrl = false, bool Alt = false) {
        HeadlessBackend().KeyStroke(Key, Shift, Ctrl, Alt);
        Application()->ProcessMessages();
    }
    String Selected(TDBAxisGridInplaceEdit* E) { return E->SelText(); }

    TVirtualClockScope Clock;
    TMemTableKx* Table = nullptr;
    TMemTableKx* Animals = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TEditAxisGrid* Grid = nullptr;
};

} // namespace kx::test
