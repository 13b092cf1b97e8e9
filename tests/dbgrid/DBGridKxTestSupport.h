// DBGridKxTestSupport.h: a data grid that counts what the tests look at, and a fixture that shows
// it on a form over an in-memory table (test code only).
#pragma once

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/memtable/MemTableKxTestSupport.h"
#include "tests/support/PropertySeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <vector>

namespace kx::test {

// These two sets are what a new grid is expected to hold. They also fill the settings image below,
// so a change in the grid's defaults has to be made here too.
const TDBGridOptions DefOptions{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                                dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
const TDBGridKxOptions DefOptionsKx{dghFixed3D,      dghHighlightFocus, dghClearSelection, dghDialogFind,
                                    dghColumnResize, dghColumnMove,     dghExtendVertLines};
// Stands in for a grid in a stream: its option sets and counts are written as they are, so the
// tests can give a grid a stream that no grid at run time would write.
class TGridSettingsImage : public TComponent {
public:
    // The property names must be those the grid reads, since the stream written from this class is
    // loaded into a grid. The set elements are listed by name without values, so their order is
    // what ties each name to its element; keep it in step with the option types.
    static const TClassRef& StaticClass() {
        using I = TGridSettingsImage;
        // The class description is built on the first call and shared by later ones.
        static const TClassRef Ref =
            TClassBuilder<I>(u"TGridSettingsImage", &TComponent::StaticClass())
                .SetProp(u"Options", &I::GetOptions, &I::SetOptions,
                         {u"dgEditing", u"dgAlwaysShowEditor", u"dgTitles", u"dgIndicator", u"dgColumnResize",
                          u"dgColLines", u"dgRowLines", u"dgTabs", u"dgRowSelect", u"dgAlwaysShowSelection",
                          u"dgConfirmDelete", u"dgCancelOnExit", u"dgMultiSelect"})
                .SetProp(u"OptionsKx", &I::GetOptionsKx, &I::SetOptionsKx,
                         {u"dghFixed3D",
                          u"dghFrozen3D",
                          u"dghFooter3D",
                          u"dghData3D",
                          u"dghResizeWholeRightPart",
                          u"dghHighlightFocus",
                          u"dghClearSelection",
                          u"dghFitRowHeightToText",
                          u"dghAutoSortMarking",
                          u"dghMultiSortMarking",
                          u"dghEnterAsTab",
                          u"dghTraceColSizing",
                          u"dghIncSearch",
                          u"dghPreferIncSearch",
                          u"dghRowHighlight",
                          u"dghDblClickOptimizeColWidth",
                          u"dghDialogFind",
                          u"dghRecordMoving",
                          u"dghShowRecNo",
                          u"dghColumnResize",
                          u"dghColumnMove",
                          u"dghAutoFitRowHeight",
                          u"dghHotTrack",
                          u"dghExtendVertLines"})
                .IntProp(u"ContraColCount", &I::GetContra, &I::SetContra)
                .IntProp(u"FrozenCols", &I::GetFrozen, &I::SetFrozen)
                .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    // With Legacy, the settings that only old streams hold.
    void DefineProperties(TFiler* Filer) override {
        TComponent::DefineProperties(Filer);
        if (!Legacy) {
            return;
        }
        // These entries have a writer and no reader, because the image is written to a stream and
        // not loaded from one. The last argument makes them written regardless of their value.
        Filer->DefineProperty(
            u"VTitleMargin", nullptr, [](TWriter& W) { W.WriteInteger(7); }, true);
        Filer->DefineProperty(
            u"UseMultiTitle", nullptr, [](TWriter& W) { W.WriteBoolean(true); }, true);
        Filer->DefineProperty(
            u"TitleHeight", nullptr, [this](TWriter& W) { W.WriteInteger(LegacyTitleHeight); }, true);
        Filer->DefineProperty(
            u"TitleLines", nullptr, [this](TWriter& W) { W.WriteInteger(LegacyTitleLines); }, true);
        // The writer is a replaceable function rather than a value, so a test can choose the form
        // in which the colour is stored as well as the colour; by default it is an identifier.
        Filer->DefineProperty(
            u"FooterColor", nullptr, [this](TWriter& W) { LegacyFooterColorWriter(W); }, true);
    }

    TDBGridOptions GetOptions() const { return Options; }
    void SetOptions(TDBGridOptions V) { Options = V; }
    TDBGridKxOptions GetOptionsKx() const { return OptionsKx; }
    void SetOptionsKx(TDBGridKxOptions V) { OptionsKx = V; }
    int GetContra() const { return Contra; }
    void SetContra(int V) { Contra = V; }
    int GetFrozen() const { return Frozen; }
    void SetFrozen(int V) { Frozen = V; }

    // The image starts with a new grid's options, so a test changes just the settings it is about.
    TDBGridOptions Options = DefOptions;
    TDBGridKxOptions OptionsKx = DefOptionsKx;
    int Contra = 0;
    int Frozen = 0;
    bool Legacy = false;
    int LegacyTitleHeight = 30;
    int LegacyTitleLines = 2;
    std::function<void(TWriter&)> LegacyFooterColorWriter = [](TWriter& W) { W.WriteIdent(u"clRed"); };
};

// The grid reads the image's stream.
inline void LoadSettingsImage(TCustomDBGridKx* Target, TGridSettingsImage* Image) {
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Image);
    // Writing leaves the position at the end of the stream; without going back to 0 the read would
    // find nothing.
    Stream->SetPosition(0);
    // The properties are read into the existing Target, so what the stream does not mention keeps
    // the value Target had.
    ReadComponentFromStream(*Stream, Target);
}

// A data grid that records calls and can be told to fail. The overrides note the call and pass it
// on to the base, so it behaves as an ordinary grid until QuietSelectionChanges, ThrowOnUpdate or
// FailingLayouts is set. The using declarations make inherited members callable from the tests.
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
    using TDBGridKx::HandleVertScrollCommand;
    void UpdateAllDataRowHeights() override {
        ++RowHeightUpdates;
        TDBGridKx::UpdateAllDataRowHeights();
    }
    void Paint() override {
        ++PaintCount;
        // The clip rectangle is taken before the base paints, so it is the area asked for,
        // whatever the painting does to the canvas.
        PaintedClips.push_back(Canvas()->ClipRect());
        TDBGridKx::Paint();
    }
    // The counters and lists grow for as long as the grid lives; a test that wants the effect of
    // one step resets them just before it.
    int PaintCount = 0;
    // The clip rectangle of every paint: what the window had left to paint.
    std::vector<TRect> PaintedClips;
    // The base grid repaints everything when the selection changes; off, what a handler repaints
    // itself shows.
    void SelectionChanged(const TGridRect& OldSelection) override {
        if (!QuietSelectionChanges) {
            TDBGridKx::SelectionChanged(OldSelection);
        }
    }
    bool QuietSelectionChanges = false;
    // Every grid rectangle the grid invalidates.
    void InvalidateRect(const TGridRect& ARect) override {
        InvalidatedRects.push_back(ARect);
        TDBGridKx::InvalidateRect(ARect);
    }
    std::vector<TGridRect> InvalidatedRects;

    using TComponent::SetDesigning;
    using TCustomDBGridKx::ApplyOptions;
    using TCustomDBGridKx::DoExit;
    using TCustomDBGridKx::FetchRecordsForView;
    void UpdateData() override {
        // The exception comes before the base call, so a failed update does none of the base's
        // work.
        if (ThrowOnUpdate) {
            throw Exception(u"write failed");
        }
        TDBGridKx::UpdateData();
    }
    bool ThrowOnUpdate = false;
    // The next so many ends of a layout fail after their work, as a read of a record gone from
    // the view fails there.
    void RebuildLayout() override {
        TDBGridKx::RebuildLayout();
        // The count goes down before the throw, so the failures run out: with 2, two layouts fail
        // and the third returns normally.
        if (FailingLayouts > 0) {
            --FailingLayouts;
            throw EDatabaseError(u"People: Record not found");
        }
    }
    int FailingLayouts = 0;

    int StyleChanges = 0;
    int RowHeightUpdates = 0;
};

// An open table Id (integer), Name (string 20), Code (integer) with three rows, and grids on a
// shown form; the data grid unit runs.
class DBGridFixture : public ::testing::Test {
protected:
    // The platform and the grid unit are started before the first form or grid is made. The table
    // gets its fields but stays closed, and the grid has no data source: a test that needs rows
    // calls OpenWithRows and Bind.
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
        // Grids go first because they use both the source and the form, then the source before its
        // table, and the form last. The grids are created without an owner, so this loop is what
        // frees them; a test must not free one and leave it in the list.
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
        // Listing the grid hands it to TearDown, so the caller does not free it. Grid itself is
        // made here too and is freed through the list.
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
        // Appending leaves the table on the last row; tests start from Ann, the first one.
        Table->First();
    }
    // Without an argument the fixture's own Grid is bound; another grid from NewGrid can share the
    // same source.
    void Bind(TCustomDBGridKx* G = nullptr) { (G != nullptr ? G : Grid)->SetDataSourceProp(Source); }

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TTestDBGridKx* Grid = nullptr;
    std::vector<TTestDBGridKx*> Grids;
};

} // namespace kx::test
