// AxisGridTestSupport.h: the small concrete axis grid of the axis grid tests (test code only) and
// a fixture that binds it through a data source to an in-memory table on a shown form.
#pragma once

#include "axisgrid/AxisGridTypesKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/GridAxisKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataLink.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kx::test {

// Empties the thread's message queue without dispatching, as a fixture's tear-down does. A message
// that keeps coming back (a window left invalid, a timer left running, a form a test left open)
// fails the test within the bound instead of spinning for ever.
inline void DrainMessageQueue() {
    constexpr int Bound = 10000;
    TMsg M;
    for (int I = 0; I < Bound; ++I) {
        if (!PeekMessage(M, 0, 0, 0, PM_REMOVE)) {
            return;
        }
    }
    ADD_FAILURE() << "the message queue does not empty: message " << M.Message << " keeps coming";
}

// Installs a pop-up data grid factory for a scope and puts back the one before, also when a failed
// assertion leaves the test early, so no later test finds it installed.
class TPopupDataGridFactoryScope {
public:
    explicit TPopupDataGridFactoryScope(TPopupDataGridFactoryKx Factory) : FSaved(PopupDataGridFactoryKx()) {
        SetPopupDataGridFactoryKx(std::move(Factory));
    }
    ~TPopupDataGridFactoryScope() { SetPopupDataGridFactoryKx(FSaved); }
    TPopupDataGridFactoryScope(const TPopupDataGridFactoryScope&) = delete;
    TPopupDataGridFactoryScope& operator=(const TPopupDataGridFactoryScope&) = delete;

private:
    TPopupDataGridFactoryKx FSaved;
};

// Supplies the line defaults the data grid would: data lines on, the flat scheme, whose dark grey
// is the base grid's too, so pictures look as without line parameters.
class TTestAxisGridLineParams : public TDBAxisGridLineParamsKx {
public:
    bool DefaultDataHorzLines() const override { return true; }
    bool DefaultDataVertLines() const override { return true; }
    TDBGridLinesColorSchemeKx GetActualColorScheme() const override { return glcsFlatKx; }
};

// Supplies what the data grid would (the selected bar, the line defaults) and counts what the
// tests look at.
class TTestAxisGrid : public TCustomDBAxisGridKx {
public:
    TGridLineColorsKx* NewGridLineColors() override { return New<TTestAxisGridLineParams>(this); }
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TTestAxisGrid>(u"TTestAxisGrid", &TCustomDBAxisGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    int GetSelectedIndex() override { return Selected; }
    void SetSelectedIndex(int Value) override { Selected = Value; }
    void RebuildLayout() override {
        ++Rebuilds;
        TCustomDBAxisGridKx::RebuildLayout();
    }
    void MapBarFields() override {
        if (ThrowWhileMapping) {
            throw Exception(u"mapping failed");
        }
        TCustomDBAxisGridKx::MapBarFields();
    }
    void DataLinkActiveChanged(bool Active) override {
        FilterWhileActivating = IsFilter();
        if (ThrowOnNotice) {
            throw Exception(u"notice failed");
        }
        TCustomDBAxisGridKx::DataLinkActiveChanged(Active);
    }
    void LayoutChangedNotify() override {
        FromDataSetWhileNotified = LayoutFromDataset();
        if (ThrowOnNotice) {
            throw Exception(u"notice failed");
        }
        TCustomDBAxisGridKx::LayoutChangedNotify();
    }
    void CancelEditing() override { ++Cancels; }
    void FieldDataChanged(TField* Field) override {
        ++FieldChanges;
        TCustomDBAxisGridKx::FieldDataChanged(Field);
    }
    void UpdateData() override {
        ++Updates;
        if (ThrowOnUpdate) {
            throw Exception(u"write failed");
        }
        TCustomDBAxisGridKx::UpdateData();
    }

    // Data columns follow the fixed ones, one per bar; fixed cells have no bar.
    void UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) override {
        ++PlaceBoxUpdates;
        const int Index = ACol - HorzAxis()->FixedCelCount();
        const bool Data = Index >= 0 && Index < AxisBars()->Count() && ARow >= VertAxis()->FixedCelCount();
        UpdateCellPlaceBox(ACol, ARow, Data ? AxisBars()->GetAxisBar(Index) : nullptr, Box);
    }

    // The hot cell's text bounds, for data cells only.
    void UpdateCellTextBoundsAtPos(int ACol, int ARow) override {
        const int Index = ACol - HorzAxis()->FixedCelCount();
        FMouseCellTextBounds.clear();
        FHotTrackAxisBar = nullptr;
        if (Index >= 0 && Index < AxisBars()->Count() && ARow >= VertAxis()->FixedCelCount()) {
            FHotTrackAxisBar = AxisBars()->GetAxisBar(Index);
            CalcCellTextBounds(ACol, ARow, FHotTrackAxisBar);
        }
    }
    // Moves the editor rectangle's left edge right, as a tree or grouping indent does.
    TRect CellEditRect(int ACol, int ARow, TAxisBarKx* Bar) override {
        TRect R = TCustomDBAxisGridKx::CellEditRect(ACol, ARow, Bar);
        R.Left += EditRectIndent;
        return R;
    }
    bool IsCell3DFramed(int ACol, int ARow, TGridDrawState State) override { return Cells3D; }
    bool Fixed3D() override { return Fixed3DCells; }
    int InCellButtonTransparency(const TGridCoord& Cell, TEditButtonKx* Button, TAxisBarKx* Bar) override {
        return ButtonTransparency;
    }
    // With PaintDataCells, data cells paint through DefaultDrawDataCell with the texts below.
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        const int Index = ACol - HorzAxis()->FixedCelCount();
        if (!PaintDataCells || Index < 0 || Index >= AxisBars()->Count() || ARow < VertAxis()->FixedCelCount()) {
            TCustomDBAxisGridKx::PaintCell(ACol, ARow, State, ARect);
            return;
        }
        TAxisColCellParamsKx& P = *CellParams();
        P.Background = clWindow;
        P.Highlight = false;
        P.DrawCellByThemes = false;
        P.State = State;
        P.Col = Index;
        P.Row = ARow;
        P.Text = u"Cell";
        P.BlankCell = BlankCells;
        P.SuppressActiveCellColor = SuppressActive;
        DefaultDrawDataCell(TGridCoord{ACol, ARow}, TGridCoord{Index, ARow}, AxisBars()->GetAxisBar(Index), ARect, P);
    }

    int Selected = -1;
    int EditRectIndent = 0;
    bool Cells3D = false;
    bool Fixed3DCells = false;
    int ButtonTransparency = 0;
    bool PaintDataCells = false;
    bool BlankCells = false;
    bool SuppressActive = false;
    int PlaceBoxUpdates = 0;
    int Rebuilds = 0;
    int Cancels = 0;
    int FieldChanges = 0;
    int Updates = 0;
    bool ThrowWhileMapping = false;
    bool ThrowOnUpdate = false;
    bool ThrowOnNotice = false;
    bool FilterWhileActivating = false;
    bool FromDataSetWhileNotified = false;
};

// Bar names and field names of the grid, in bar order.
inline std::vector<std::string> BarFieldNames(TCustomDBAxisGridKx* Grid) {
    std::vector<std::string> Names;
    for (int I = 0; I < Grid->AxisBars()->Count(); ++I) {
        TAxisBarKx* Bar = Grid->AxisBars()->GetAxisBar(I);
        Names.push_back(Utf8(Bar->BoundField() != nullptr ? Bar->BoundField()->FieldName() : u"-"));
    }
    return Names;
}

// An open table Id (integer), Name (string 20), Code (integer), Active (boolean), City (string 20)
// with three rows, shown by a grid on a form.
class AxisGridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 300);
        Table = MakeTable(u"People");
        AddInteger(Table, u"Id");
        AddString(Table, u"Name", 20, true);
        AddInteger(Table, u"Code");
        AddBoolean(Table, u"Active");
        AddString(Table, u"City", 20, true);
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = NewGrid();
        Form->Show();
    }
    void TearDown() override {
        for (TTestAxisGrid* G : Grids) {
            G->Free();
        }
        Source->Free();
        Table->Free();
        Form->Free();
        DrainMessageQueue();
    }
    TTestAxisGrid* NewGrid() {
        auto* G = New<TTestAxisGrid>(nullptr);
        G->SetParent(Form);
        G->HandleNeeded();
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
            Table->FieldByName(u"Active")->SetAsBoolean(I % 2 == 0);
            Table->FieldByName(u"City")->SetAsString(u"Oslo");
            Table->Post();
        }
        Table->First();
    }
    void Bind(TCustomDBAxisGridKx* G = nullptr) { (G != nullptr ? G : Grid)->SetDataSourceProp(Source); }
    // A new grid bound to the same source that read the grid's stream back.
    TTestAxisGrid* StreamedCopy() {
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        WriteComponentToStream(*Stream, Grid);
        TTestAxisGrid* Copy = NewGrid();
        Bind(Copy);
        Stream->SetPosition(0);
        ReadComponentFromStream(*Stream, Copy);
        return Copy;
    }
    // One fixed column and row, then a column for each bar and the three rows OpenWithRows adds.
    void LayOutBarsAndRows() {
        Grid->SetFixedColCount(1);
        Grid->SetFixedRowCount(1);
        Grid->SetRolColCount(Grid->AxisBars()->Count());
        Grid->SetRolRowCount(3);
    }
    int QueuedDeferredLayouts(TCustomDBAxisGridKx* G) {
        int Count = 0;
        TMsg M;
        while (PeekMessage(M, G->Handle(), WM_DEFERRED_LAYOUT_KX, WM_DEFERRED_LAYOUT_KX, PM_REMOVE)) {
            ++Count;
        }
        return Count;
    }

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TTestAxisGrid* Grid = nullptr;
    std::vector<TTestAxisGrid*> Grids;
};

} // namespace kx::test
