// The grid's option sets: their defaults, how they follow one another, the base grid's options
// they make, the line parameters' empty-space style, loading, and where the current column goes.
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <functional>

namespace kx::test {
namespace {

const TDBGridKxOptions SizingKx{dghColumnResize, dghColumnMove};

class DBGridKxOptionsTest : public DBGridFixture {
protected:
    // One fixed column (the indicator) and row, a column per field, the three rows.
    void LayOut() {
        OpenWithRows();
        Bind();
        Grid->SetFixedColCount(1);
        Grid->SetFixedRowCount(1);
        Grid->SetRolColCount(3);
        Grid->SetRolRowCount(3);
    }
    TGridOptionsKx BaseOptions() const { return Grid->TCustomGridKx::Options(); }
};

TEST_F(DBGridKxOptionsTest, ANewGridStartsWithTheDefaultSetsAndTheBaseOptionsTheyMake) {
    EXPECT_TRUE(Grid->Options() == DefOptions);
    EXPECT_TRUE(Grid->OptionsKx() == DefOptionsKx);
    EXPECT_TRUE(Grid->IndicatorOptions() == TDBGridKxIndicatorOptions{gioShowRowIndicatorKx});
    EXPECT_TRUE(Grid->AllowedSelections() ==
                (TDBGridKxAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll}));
    EXPECT_TRUE(Grid->EditButtonsShowOptions().Empty());
    EXPECT_TRUE(BaseOptions() ==
                (TGridOptionsKx{goColSizingKx, goColMovingKx, goEditingKx, goTabsKx, goThumbTrackingKx,
                                goExtendVertLinesKx, goContraVertBoundaryLineKx, goContraHorzBoundaryLineKx}));
    EXPECT_TRUE(Grid->IndicatorShown());
}

struct CouplingCase {
    const char* What;
    std::function<void(TCustomDBGridKx*)> Writes;
    TDBGridOptions Options;
    TDBGridKxOptions OptionsKx;
    TDBGridKxIndicatorOptions Indicator;
    bool IndicatorShown;
    TGridOptionsKx BaseIn;  // base options that must be set
    TGridOptionsKx BaseOut; // and those that must not
};

// Each case starts from a new grid; the expected sets are whole sets.
TEST_F(DBGridKxOptionsTest, OptionSetsFollowEachOther) {
    const TDBGridKxIndicatorOptions Ind{gioShowRowIndicatorKx};
    const CouplingCase Cases[] = {
        {"row selection strips editing and the open editor",
         [](TCustomDBGridKx* G) { G->SetOptions(DefOptions | dgRowSelect | dgAlwaysShowEditor); },
         (DefOptions - dgEditing) | dgRowSelect, DefOptionsKx, Ind, true, TGridOptionsKx{goRowSelectKx},
         TGridOptionsKx{goEditingKx, goAlwaysShowEditorKx}},
        {"column resizing off takes sizing and moving",
         [](TCustomDBGridKx* G) { G->SetOptions(DefOptions - dgColumnResize); }, DefOptions - dgColumnResize,
         DefOptionsKx - SizingKx, Ind, true, TGridOptionsKx{}, TGridOptionsKx{goColSizingKx, goColMovingKx}},
        {"column resizing back on gives both back",
         [](TCustomDBGridKx* G) {
             G->SetOptions(DefOptions - dgColumnResize);
             G->SetOptions(DefOptions);
         },
         DefOptions, DefOptionsKx, Ind, true, TGridOptionsKx{goColSizingKx, goColMovingKx}, TGridOptionsKx{}},
        {"moving off drops column resizing, sizing stays",
         [](TCustomDBGridKx* G) { G->SetOptionsKx(DefOptionsKx - dghColumnMove); }, DefOptions - dgColumnResize,
         DefOptionsKx - dghColumnMove, Ind, true, TGridOptionsKx{goColSizingKx}, TGridOptionsKx{goColMovingKx}},
        {"sizing and moving back on bring column resizing back",
         [](TCustomDBGridKx* G) {
             G->SetOptionsKx(DefOptionsKx - dghColumnMove);
             G->SetOptionsKx(DefOptionsKx);
         },
         DefOptions, DefOptionsKx, Ind, true, TGridOptionsKx{goColSizingKx, goColMovingKx}, TGridOptionsKx{}},
        {"record numbers alone keep the indicator column",
         [](TCustomDBGridKx* G) { G->SetIndicatorOptions(TDBGridKxIndicatorOptions{gioShowRecNoKx}); },
         DefOptions - dgIndicator, DefOptionsKx | dghShowRecNo, TDBGridKxIndicatorOptions{gioShowRecNoKx}, true,
         TGridOptionsKx{}, TGridOptionsKx{}},
        {"row check boxes alone keep the indicator column",
         [](TCustomDBGridKx* G) { G->SetIndicatorOptions(TDBGridKxIndicatorOptions{gioShowRowselCheckboxesKx}); },
         DefOptions - dgIndicator, DefOptionsKx, TDBGridKxIndicatorOptions{gioShowRowselCheckboxesKx}, true,
         TGridOptionsKx{}, TGridOptionsKx{}},
        {"no indicator in Options clears it from IndicatorOptions",
         [](TCustomDBGridKx* G) { G->SetOptions(DefOptions - dgIndicator); }, DefOptions - dgIndicator, DefOptionsKx,
         TDBGridKxIndicatorOptions{}, false, TGridOptionsKx{}, TGridOptionsKx{}},
        {"record numbers in OptionsKx show in IndicatorOptions",
         [](TCustomDBGridKx* G) { G->SetOptionsKx(DefOptionsKx | dghShowRecNo); }, DefOptions,
         DefOptionsKx | dghShowRecNo, TDBGridKxIndicatorOptions{gioShowRowIndicatorKx, gioShowRecNoKx}, true,
         TGridOptionsKx{}, TGridOptionsKx{}},
        {"extending lines off takes the base option",
         [](TCustomDBGridKx* G) { G->SetOptionsKx(DefOptionsKx - dghExtendVertLines); }, DefOptions,
         DefOptionsKx - dghExtendVertLines, Ind, true, TGridOptionsKx{}, TGridOptionsKx{goExtendVertLinesKx}},
        {"row sizing allowed makes the base option",
         [](TCustomDBGridKx* G) {
             G->SetRowSizingAllowed(true);
             G->SetOptions(DefOptions - dgTabs);
         },
         DefOptions - dgTabs, DefOptionsKx, Ind, true, TGridOptionsKx{goRowSizingKx}, TGridOptionsKx{goTabsKx}},
    };
    for (const CouplingCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TTestDBGridKx* G = NewGrid();
        Case.Writes(G);
        EXPECT_TRUE(G->Options() == Case.Options);
        EXPECT_TRUE(G->OptionsKx() == Case.OptionsKx);
        EXPECT_TRUE(G->IndicatorOptions() == Case.Indicator);
        EXPECT_EQ(G->IndicatorShown(), Case.IndicatorShown);
        const TGridOptionsKx Base = G->TCustomGridKx::Options();
        EXPECT_TRUE(Case.BaseIn.SubsetOf(Base));
        EXPECT_TRUE((Case.BaseOut & Base).Empty());
    }
}

// The base grid's options are built from the new set alone: nothing of a former set stays.
TEST_F(DBGridKxOptionsTest, TheBaseOptionsComeFromTheWrittenSet) {
    // A column of its own: an unbound grid's placeholder column is made anew on every rebuild,
    // while the open cell editor still refers to the old one's lists.
    Grid->Columns()->Add();
    Grid->SetOptions(TDBGridOptions{dgTabs, dgRowLines});
    EXPECT_TRUE(BaseOptions() ==
                (TGridOptionsKx{goThumbTrackingKx, goContraHorzBoundaryLineKx, goTabsKx, goExtendVertLinesKx}));
    Grid->SetOptions(TDBGridOptions{dgColLines, dgEditing, dgAlwaysShowEditor, dgColumnResize});
    EXPECT_TRUE(BaseOptions() ==
                (TGridOptionsKx{goThumbTrackingKx, goContraVertBoundaryLineKx, goEditingKx, goAlwaysShowEditorKx,
                                goExtendVertLinesKx, goColSizingKx, goColMovingKx}));
    // Grid boundaries draw both outer lines whatever the line options.
    Grid->GridLineParams()->PutGridBoundaries(true);
    Grid->SetOptions(TDBGridOptions{dgTabs});
    EXPECT_TRUE(BaseOptions().Contains(goContraHorzBoundaryLineKx));
    EXPECT_TRUE(BaseOptions().Contains(goContraVertBoundaryLineKx));
    EXPECT_TRUE(Grid->HasGridLines(true));
    EXPECT_TRUE(Grid->HasGridLines(false));
}

// dghExtendVertLines and the empty-space style of the line parameters follow each other.
TEST_F(DBGridKxOptionsTest, ExtendedLinesFollowTheEmptySpaceStyle) {
    TDBAxisGridLineParamsKx* Lines = static_cast<TCustomDBAxisGridKx*>(Grid)->GridLineParams();
    ASSERT_EQ(Lines->VertEmptySpaceStyle(), dessGradiendKx);
    const struct {
        const char* What;
        TDrawEmptySpaceStyle Before;
        bool Extend;
        TDrawEmptySpaceStyle After;
    } Steps[] = {
        {"switched off", dessGradiendKx, false, dessNonKx},
        {"switched on from none", dessNonKx, true, dessGradiendKx},
        {"switched off from solid", dessSolidKx, false, dessNonKx},
        {"switched on keeps solid", dessSolidKx, true, dessSolidKx},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.What);
        Lines->PutVertEmptySpaceStyle(S.Before);
        Grid->SetOptionsKx(S.Extend ? DefOptionsKx : DefOptionsKx - dghExtendVertLines);
        EXPECT_EQ(Lines->VertEmptySpaceStyle(), S.After);
    }

    // And the other way: the style switches the option.
    const struct {
        const char* What;
        TDrawEmptySpaceStyle Style;
        bool Extend;
    } Styles[] = {
        {"no empty-space style", dessNonKx, false},
        {"solid", dessSolidKx, true},
        {"none again", dessNonKx, false},
        {"gradient", dessGradiendKx, true},
    };
    for (const auto& S : Styles) {
        SCOPED_TRACE(S.What);
        Lines->PutVertEmptySpaceStyle(S.Style);
        EXPECT_EQ(Grid->OptionsKx().Contains(dghExtendVertLines), S.Extend);
        EXPECT_EQ(BaseOptions().Contains(goExtendVertLinesKx), S.Extend);
        EXPECT_EQ(Lines->VertEmptySpaceStyle(), S.Style);
    }
}

// While a stream is read the couplings wait; loading then brings the sets into line: a stream
// holding dgColumnResize gets both Kx members, and extended lines that were switched off leave no
// gradient below the rows.
TEST_F(DBGridKxOptionsTest, LoadingBringsTheSetsIntoLine) {
    TOwnedPtr<TGridSettingsImage> Image(New<TGridSettingsImage>(nullptr));
    Image->OptionsKx = DefOptionsKx - SizingKx - dghExtendVertLines;
    LoadSettingsImage(Grid, Image.get());
    EXPECT_TRUE(Grid->Options() == DefOptions);
    EXPECT_TRUE(Grid->OptionsKx() == DefOptionsKx - dghExtendVertLines);
    EXPECT_TRUE(BaseOptions().Contains(goColSizingKx));
    EXPECT_TRUE(BaseOptions().Contains(goColMovingKx));
    EXPECT_EQ(static_cast<TCustomDBAxisGridKx*>(Grid)->GridLineParams()->VertEmptySpaceStyle(), dessNonKx);

    // Without dgColumnResize in the stream nothing is added.
    TTestDBGridKx* Other = NewGrid();
    Image->Options = DefOptions - dgColumnResize;
    Image->OptionsKx = DefOptionsKx - dghColumnMove;
    LoadSettingsImage(Other, Image.get());
    EXPECT_TRUE(Other->Options() == DefOptions - dgColumnResize);
    EXPECT_TRUE(Other->OptionsKx() == DefOptionsKx - dghColumnMove);
}

// The current column jumped to the first data column on every Options write, because the old set
// held dgRowLines (a default); only a change of row selection or row lines moves it now.
TEST_F(DBGridKxOptionsTest, AnOptionsWriteKeepingRowLinesLeavesTheCurrentColumn) {
    LayOut();
    const struct {
        const char* What;
        TDBGridOptions Options;
        bool Jumps;
    } Writes[] = {
        {"multi-select on", DefOptions | dgMultiSelect, false}, {"titles off", DefOptions - dgTitles, false},
        {"row selection on", DefOptions | dgRowSelect, true},   {"row selection off", DefOptions, true},
        {"row lines off", DefOptions - dgRowLines, true},
    };
    for (const auto& W : Writes) {
        SCOPED_TRACE(W.What);
        Grid->SetCol(3);
        ASSERT_EQ(Grid->Col(), 3);
        Grid->SetOptions(W.Options);
        EXPECT_EQ(Grid->Col(), W.Jumps ? Grid->GetFixedColCount() : 3);
    }
}

TEST_F(DBGridKxOptionsTest, RowLineChangesRecomputeRowHeights) {
    Grid->RowHeightUpdates = 0;
    Grid->SetOptions(DefOptions | dgMultiSelect);
    EXPECT_EQ(Grid->RowHeightUpdates, 0);
    Grid->SetOptions(DefOptions - dgRowLines);
    EXPECT_EQ(Grid->RowHeightUpdates, 1);
    Grid->SetOptionsKx(DefOptionsKx | dghAutoFitRowHeight);
    EXPECT_EQ(Grid->RowHeightUpdates, 2);
}

// Hiding or showing the indicator keeps the same data column current.
TEST_F(DBGridKxOptionsTest, TheIndicatorKeepsTheCurrentDataColumn) {
    LayOut();
    Grid->SetCol(2);
    Grid->SetIndicatorOptions(TDBGridKxIndicatorOptions{});
    EXPECT_EQ(Grid->Col(), 1);
    Grid->SetIndicatorOptions(TDBGridKxIndicatorOptions{gioShowRowIndicatorKx});
    EXPECT_EQ(Grid->Col(), 2);
}

} // namespace
} // namespace kx::test
