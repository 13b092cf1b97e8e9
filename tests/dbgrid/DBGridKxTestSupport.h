// DBGridKxTestSupport.h: a data grid that counts what the tests look at, and a fixture that shows
// it on a form over an in-memory table (test code only).
#pragma once

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "platform/db/DataLink.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::test {

class TTestDBGridKx : public TDBGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TTestDBGridKx>(u"TTestDBGridKx", &TDBGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    void DrawStyleChanged() override {
        ++StyleChanges;
        TDBGridKx::DrawStyleChanged();
    }
    void UpdateAllDataRowHeights() override { ++RowHeightUpdates; }

    using TCustomDBGridKx::ApplyOptions;

    int StyleChanges = 0;
    int RowHeightUpdates = 0;
};

// An open table Id (integer), Name (string 20), Code (integer) with three rows, and grids on a
// shown form; the data grid unit runs.
class DBGridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 300);
        Table = MakeTable(u"People");
        AddInteger(Table, u"Id");
        AddString(Table, u"Name", 20, true);
        AddInteger(Table, u"Code");
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = NewGrid();
        Form->Show();
    }
    void TearDown() override {
        for (TTestDBGridKx* G : Grids) {
            G->Free();
        }
        Source->Free();
        Table->Free();
        Form->Free();
    }
    TTestDBGridKx* NewGrid() {
        auto* G = New<TTestDBGridKx>(nullptr);
        G->SetParent(Form);
        G->SetBounds(0, 0, 300, 200);
        Grids.push_back(G);
        return G;
    }
    void OpenWithRows() {
        Table->Open();
        const char16_t* Names[] = {u"Ann", u"Bob", u"Cid"};
        for (int I = 0; I < 3; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I + 1);
            Table->FieldByName(u"Name")->SetAsString(Names[I]);
            Table->FieldByName(u"Code")->SetAsInteger(10 * (I + 1));
            Table->Post();
        }
        Table->First();
    }
    void Bind(TCustomDBGridKx* G = nullptr) { (G != nullptr ? G : Grid)->SetDataSourceProp(Source); }

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TTestDBGridKx* Grid = nullptr;
    std::vector<TTestDBGridKx*> Grids;
};

} // namespace kx::test
