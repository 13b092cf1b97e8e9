// The data grid's columns: widths and their limits, the default width from the field, the field's
// DisplayWidth written back, sort markers and their ranks, the sort-marking width, aggregate
// checks, navigation among columns, the collection's change handling, the storage interceptors
// and the drop-down events of a column's cell button.
#include "dbgrid/DBGridColumnsKx.h"

#include "dbgrid/DBGridKx.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include "axisgrid/CellBoxesKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/DynVarsKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {

namespace {

// An open table Id, Name, Code, Active, City with three rows, shown by a data grid on a form.
class ColumnsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 500, 300);
        Table = MakeTable(u"People");
        AddInteger(Table, u"Id");
        AddString(Table, u"Name", 20, true);
        AddInteger(Table, u"Code");
        AddBoolean(Table, u"Active");
        AddString(Table, u"City", 20, true);
        Table->Open();
        for (int I = 0; I < 3; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I + 1);
            Table->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Table->FieldByName(u"Code")->SetAsInteger(10 * I);
            Table->FieldByName(u"Active")->SetAsBoolean(I % 2 == 0);
            Table->FieldByName(u"City")->SetAsString(u"Oslo");
            Table->Post();
        }
        Table->First();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = New<TDBGridKx>(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 480, 200);
        Form->Show();
    }
    void TearDown() override {
        Form->Free();
        Source->Free();
        Table->Free();
    }
    // Stored columns for the named fields, bound to the table.
    void AddColumns(std::initializer_list<const char16_t*> Names) {
        for (const char16_t* Name : Names) {
            Cols()->Add()->SetFieldName(Name);
        }
        Grid->SetDataSource(Source);
    }
    TDBGridColumnsKx* Cols() { return Grid->Columns(); }
    TColumnKx* Col(int Index) { return Cols()->GetColumn(Index); }
    TColumnTitleKx* Title(int Index) { return Col(Index)->Title(); }
    std::vector<int> SortIndexes() {
        std::vector<int> Result;
        for (int I = 0; I < Cols()->Count(); ++I) {
            Result.push_back(Title(I)->SortIndex());
        }
        return Result;
    }
    std::vector<int> MarkedColumnIndexes() {
        std::vector<int> Result;
        for (int I = 0; I < Grid->SortMarkedColumns()->Count(); ++I) {
            TColumnKx* C = Grid->SortMarkedColumns()->GetColumn(I);
            Result.push_back(C != nullptr ? C->Index() : -1);
        }
        return Result;
    }

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;
};

// A collection of its own, as a column outside any grid sees it.
class TLooseColumns {
public:
    TLooseColumns() : FColumns(New<TDBGridColumnsKx>(nullptr, TDBGridColumnKx::StaticClass())) {}
    TColumnKx* Add() { return static_cast<TColumnKx*>(FColumns->Add()); }

private:
    TOwnedPtr<TDBGridColumnsKx> FColumns;
};

} // namespace

// ---- widths

struct WidthCase {
    const char* What;
    std::function<void(TColumnKx*)> Act;
    int Width;
    bool Assigned;
};

TEST(ColumnWidthTest, WritesRespectTheLimitsAndIgnoreMinusOne) {
    const WidthCase Cases[] = {
        {"-1 stores nothing", [](TColumnKx* C) { C->SetWidth(-1); }, 64, false},
        {"-1 keeps an assigned width",
         [](TColumnKx* C) {
             C->SetWidth(30);
             C->SetWidth(-1);
         },
         30, true},
        {"the default width itself is not stored", [](TColumnKx* C) { C->SetWidth(64); }, 64, false},
        {"above MaxWidth takes MaxWidth",
         [](TColumnKx* C) {
             C->SetMaxWidth(50);
             C->SetWidth(80);
         },
         50, true},
        {"MinWidth widens a narrower column",
         [](TColumnKx* C) {
             C->SetWidth(30);
             C->SetMinWidth(40);
         },
         40, true},
        {"below MinWidth takes MinWidth",
         [](TColumnKx* C) {
             C->SetMinWidth(20);
             C->SetWidth(10);
         },
         20, true},
        {"MaxWidth narrows a wider column",
         [](TColumnKx* C) {
             C->SetWidth(90);
             C->SetMaxWidth(70);
         },
         70, true},
        {"a zero limit binds nothing",
         [](TColumnKx* C) {
             C->SetMaxWidth(0);
             C->SetWidth(500);
         },
         500, true},
        {"the minimum wins when both bind",
         [](TColumnKx* C) {
             C->SetMaxWidth(50);
             C->SetMinWidth(60);
             C->SetWidth(100);
         },
         60, true},
    };
    for (const WidthCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TLooseColumns Columns;
        TColumnKx* C = Columns.Add();
        Case.Act(C);
        EXPECT_EQ(C->Width(), Case.Width);
        EXPECT_EQ(C->AssignedValues().Contains(cvWidth), Case.Assigned);
    }
}

TEST(ColumnWidthTest, ClampWidthLetsTheMinimumWin) {
    TLooseColumns Columns;
    TColumnKx* C = Columns.Add();
    EXPECT_EQ(C->ClampWidth(500), 500) << "no limits";
    C->SetMaxWidth(50);
    EXPECT_EQ(C->ClampWidth(80), 50);
    EXPECT_EQ(C->ClampWidth(-3), -3) << "no minimum";
    C->SetMinWidth(60);
    EXPECT_EQ(C->ClampWidth(80), 60);
    EXPECT_EQ(C->ClampWidth(10), 60);
}

} // namespace kx::test
