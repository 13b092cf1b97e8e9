// DBGridColumnsKxTestSupport.h: the fixture of the column model tests (test code only): a data
// grid over an in-memory table of five fields on a shown form, and a column collection of its own.
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "platform/classes/Collection.h"
#include "platform/db/DataLink.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace kx::test {

// An open table Id, Name, Code (integers but Name), Active (Boolean), City with three rows, shown by
// a data grid on a form; the data grid unit runs.
class ColumnsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 600, 300);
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
        Grid = New<TDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 580, 200);
        Form->Show();
        Grid->HandleNeeded();
    }
    void TearDown() override {
        Grid->Free();
        Source->Free();
        Table->Free();
        Form->Free();
        // The form is never painted: what it and its grid posted goes unread.
        TMsg M;
        for (int I = 0; I < 10000 && PeekMessage(M, 0, 0, 0, PM_REMOVE); ++I) {
        }
    }
    // Stored columns for the named fields, bound to the table, one grid column each after the
    // indicator, and the three rows under one title row.
    void AddColumns(std::initializer_list<const char16_t*> Names) {
        for (const char16_t* Name : Names) {
            Cols()->Add()->SetFieldName(Name);
        }
        Grid->SetDataSourceProp(Source);
        LayOut();
    }
    void LayOut() {
        Grid->SetFixedColCount(1);
        Grid->SetRolColCount(Cols()->Count());
        Grid->SetFixedRowCount(1);
        Grid->SetRolRowCount(3);
    }
    TDBGridColumnsKx* Cols() { return Grid->Columns(); }
    TColumnKx* Col(int Index) { return Cols()->GetColumn(Index); }
    TColumnTitleKx* Title(int Index) { return Col(Index)->Title(); }
    void SetMultiSortMarking(bool Multi) {
        TDBGridKxOptions Options = Grid->OptionsKx();
        if (Multi) {
            Options.Include(dghMultiSortMarking);
        } else {
            Options.Exclude(dghMultiSortMarking);
        }
        Grid->SetOptionsKx(Options);
    }
    std::vector<int> SortIndexes() {
        std::vector<int> Result;
        for (int I = 0; I < Cols()->Count(); ++I) {
            Result.push_back(Title(I)->SortIndex());
        }
        return Result;
    }
    // The columns of SortMarkedColumns by index; -1 for an empty place.
    std::vector<int> MarkedColumns() {
        std::vector<int> Result;
        TColumnsKxList* Marked = Grid->SortMarkedColumns();
        for (int I = 0; Marked != nullptr && I < Marked->Count(); ++I) {
            Result.push_back(Marked->GetColumn(I) != nullptr ? Marked->GetColumn(I)->Index() : -1);
        }
        return Result;
    }
    // Width of Text in Font on the grid's canvas.
    int TextWidthIn(TFont* Font, const String& Text) {
        TOwnedPtr<TFont> Saved(New<TFont>());
        Saved->Assign(Grid->Canvas()->Font());
        Grid->Canvas()->Font()->Assign(Font);
        const int Width = Grid->Canvas()->TextWidth(Text);
        Grid->Canvas()->Font()->Assign(Saved.get());
        return Width;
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
    TDBGridColumnsKx* Columns() const { return FColumns.get(); }

private:
    TOwnedPtr<TDBGridColumnsKx> FColumns;
};

} // namespace kx::test
