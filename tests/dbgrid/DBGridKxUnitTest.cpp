// The data grid unit's process-wide objects and the shared style's grid list.
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

namespace kx::test {
namespace {

using DBGridKxUnitTest = DBGridFixture;

// What start-up makes, and that shut-down leaves nothing behind and a second start-up makes it all
// again.
TEST_F(DBGridKxUnitTest, StartUpMakesTheSharedObjectsAndShutDownClearsThem) {
    auto ExpectStarted = [] {
        ASSERT_NE(GlobalDBGridStyle(), nullptr);
        ASSERT_NE(GlobalDBGridCenter(), nullptr);
        EXPECT_NE(GetClass(u"TRowDetailPanelControlKx"), nullptr);
        ASSERT_NE(SortMarkerFontKx(), nullptr);
        EXPECT_EQ(SortMarkerFontKx()->Name(), u"Arial");
        EXPECT_EQ(SortMarkerFontKx()->Height(), 1 - SortMarkerGlyphHeightKx);
        EXPECT_NE(RowHeightColCellParamsKx(), nullptr);
        EXPECT_NE(TextValueColCellParamsKx(), nullptr);
        EXPECT_NE(RowHeightColCellParamsKx(), TextValueColCellParamsKx());
        EXPECT_EQ(IncSearchShortCut, ShortCut('F', TShiftState{ssCtrl}));
        EXPECT_EQ(FindDialogShortCut, IncSearchShortCut);
        EXPECT_EQ(IncSearchNextShortCut, ShortCut(VK_RETURN, TShiftState{ssCtrl}));
        EXPECT_EQ(IncSearchPriorShortCut, ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift}));
        EXPECT_EQ(CopyFromPrevRecordShortCut, ShortCut(222, TShiftState{ssCtrl}));
        EXPECT_EQ(TitleFilterDropDownShortCut, ShortCut('T', TShiftState{ssCtrl}));
        EXPECT_EQ(DefaultIncSearchTimeOut, 1500);
        EXPECT_EQ(InplaceSearchHighlightColor, static_cast<TColor>(65535));
        EXPECT_EQ(InplaceSearchHighlightTextColor, static_cast<TColor>(0));
        ASSERT_NE(DBGridKxIndicatorImages(), nullptr);
        EXPECT_EQ(DBGridKxIndicatorImages()->Count(), 7);
        EXPECT_EQ(DBGridKxIndicatorImages()->Width(), IndicatorGlyphWidthKx);
        EXPECT_EQ(DBGridKxIndicatorImages()->Height(), IndicatorGlyphHeightKx);
        ASSERT_NE(DBGridKxSortMarkerImages(), nullptr);
        EXPECT_EQ(DBGridKxSortMarkerImages()->Count(), 5);
        // The sort index's font is sized from the marker glyph: both follow the one constant.
        EXPECT_EQ(DBGridKxSortMarkerImages()->Width(), SortMarkerGlyphWidthKx);
        EXPECT_EQ(DBGridKxSortMarkerImages()->Height(), SortMarkerGlyphHeightKx);
    };
    ExpectStarted();
    TDBGridKxStyle* FirstStyle = GlobalDBGridStyle();
    InitDBGridsKxUnit();
    EXPECT_EQ(GlobalDBGridStyle(), FirstStyle) << "a second start-up makes nothing new";

    DoneDBGridsKxUnit();
    EXPECT_EQ(GlobalDBGridStyle(), nullptr);
    EXPECT_EQ(GlobalDBGridCenter(), nullptr);
    EXPECT_EQ(GetClass(u"TRowDetailPanelControlKx"), nullptr);
    EXPECT_EQ(SortMarkerFontKx(), nullptr);
    EXPECT_EQ(DBGridKxIndicatorImages(), nullptr);
    EXPECT_EQ(FilterPopupLineItemKx(), nullptr);
    EXPECT_EQ(FilterPopupSortItemKx(smUpKx), nullptr);
    EXPECT_EQ(FilterPopupSortItemKx(smDownKx), nullptr);
    EXPECT_EQ(FilterPopupSpecItemKx(ptFilterApply), nullptr);
    EXPECT_EQ(FilterPopupDataItemKx(), nullptr);
    EXPECT_EQ(DBGridKxSortMarkerImages(), nullptr);
    EXPECT_EQ(RowHeightColCellParamsKx(), nullptr);
    EXPECT_EQ(TextValueColCellParamsKx(), nullptr);
    EXPECT_EQ(IncSearchShortCut, 0);
    EXPECT_EQ(DefaultIncSearchTimeOut, 0);
    DoneDBGridsKxUnit(); // a second shut-down does nothing

    InitDBGridsKxUnit();
    ExpectStarted();
}

// Drawn on white, each glyph leaves its corner white and marks its middle, except the in-place
// search arrow, whose corner shows the search colour.
TEST_F(DBGridKxUnitTest, GlyphsAreTransparentAroundTheirDrawings) {
    auto Sample = [](TImageList* List, int Index, TPoint At) {
        TOwnedPtr<TBitmap> Paper(New<TBitmap>());
        Paper->SetSize(List->Width(), List->Height());
        Paper->Canvas()->Brush()->SetColor(clWhite);
        Paper->Canvas()->FillRect(TRect{0, 0, List->Width(), List->Height()});
        List->Draw(Paper->Canvas(), 0, 0, Index);
        return Paper->Canvas()->Pixel(At.X, At.Y);
    };
    struct Case {
        TImageList* List;
        int Count;
    };
    for (const Case& C : {Case{DBGridKxIndicatorImages(), 6}, Case{DBGridKxSortMarkerImages(), 5}}) {
        ASSERT_NE(C.List, nullptr);
        const TPoint Middle{C.List->Width() / 2, C.List->Height() / 2};
        for (int I = 0; I < C.Count; ++I) {
            EXPECT_EQ(Sample(C.List, I, TPoint{0, 0}), clWhite) << "glyph " << I;
            EXPECT_NE(Sample(C.List, I, Middle), clWhite) << "glyph " << I;
        }
    }
    EXPECT_EQ(Sample(DBGridKxIndicatorImages(), 6, TPoint{0, 0}), InplaceSearchHighlightColor);
}

// The shared filter-list rows: one of each kind, the sort rows carrying their direction and the
// special rows their type; only the data row is data, and none is offered as a pickable value.
TEST_F(DBGridKxUnitTest, StartUpMakesOneSharedFilterListRowOfEachKind) {
    std::vector<TDBGridFilterPopupListboxItemKx*> Rows{FilterPopupLineItemKx(), FilterPopupSortItemKx(smUpKx),
                                                       FilterPopupSortItemKx(smDownKx)};
    ASSERT_NE(FilterPopupSortItemKx(smUpKx), nullptr);
    ASSERT_NE(FilterPopupSortItemKx(smDownKx), nullptr);
    EXPECT_EQ(FilterPopupSortItemKx(smUpKx)->SortState(), smUpKx);
    EXPECT_EQ(FilterPopupSortItemKx(smDownKx)->SortState(), smDownKx);
    EXPECT_EQ(FilterPopupSortItemKx(smNoneKx), nullptr);
    for (TPopupListboxItemKxSpecType Type : {ptFilterSpecItemClearFilter, ptFilterSpecItemAll, ptFilterSpecItemEmpties,
                                             ptFilterSpecItemNotEmties, ptFilterSpecItemDialog, ptFilterApply}) {
        TPopupListboxItemKxSpec* Spec = FilterPopupSpecItemKx(Type);
        ASSERT_NE(Spec, nullptr);
        EXPECT_EQ(Spec->Type(), Type);
        Rows.push_back(Spec);
    }
    Rows.push_back(FilterPopupDataItemKx());
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        ASSERT_NE(Rows[I], nullptr) << "row " << I;
        EXPECT_EQ(Rows[I]->IsDataItem(), Rows[I] == FilterPopupDataItemKx()) << "row " << I;
        EXPECT_FALSE(Rows[I]->ItemAvailable(nullptr, 0)) << "row " << I;
        for (std::size_t J = 0; J < I; ++J) {
            EXPECT_NE(Rows[I], Rows[J]) << "rows " << J << " and " << I;
        }
    }
}

// A grid takes the default style and leaves its list when it goes; another style's list takes it
// over, and clearing the style brings the default one back.
TEST_F(DBGridKxUnitTest, GridsFollowTheStyleTheyUse) {
    TDBGridKxStyle* Default = GlobalDBGridStyle();
    EXPECT_EQ(Grid->Style(), Default);
    EXPECT_TRUE(Default->GridInChangeNotification(Grid));

    TOwnedPtr<TDBGridKxStyle> Own(New<TDBGridKxStyle>(nullptr));
    Grid->StyleChanges = 0;
    Grid->SetStyle(Own.get());
    EXPECT_EQ(Grid->Style(), Own.get());
    EXPECT_FALSE(Default->GridInChangeNotification(Grid));
    EXPECT_TRUE(Own->GridInChangeNotification(Grid));
    EXPECT_EQ(Grid->StyleChanges, 1);

    Grid->SetStyle(nullptr);
    EXPECT_EQ(Grid->Style(), Default);
    EXPECT_TRUE(Default->GridInChangeNotification(Grid));
    EXPECT_FALSE(Own->GridInChangeNotification(Grid));

    TTestDBGridKx* Second = NewGrid();
    EXPECT_EQ(Default->ChangeNotificationCount(), 2);
    Second->Free();
    Grids.pop_back();
    EXPECT_EQ(Default->ChangeNotificationCount(), 1);
    EXPECT_TRUE(Default->GridInChangeNotification(Grid));
}

// A style that goes sends its grids back to the default style; when the default style goes (the
// unit shuts down), its grids keep no reference to it and can still be destroyed.
TEST_F(DBGridKxUnitTest, GridsLetGoOfADestroyedStyle) {
    TDBGridKxStyle* Own = New<TDBGridKxStyle>(nullptr);
    TTestDBGridKx* Second = NewGrid();
    Grid->SetStyle(Own);
    Second->SetStyle(Own);
    Own->Free();
    EXPECT_EQ(Grid->Style(), GlobalDBGridStyle());
    EXPECT_EQ(Second->Style(), GlobalDBGridStyle());
    EXPECT_EQ(GlobalDBGridStyle()->ChangeNotificationCount(), 2);

    Grid->StyleChanges = 0;
    EXPECT_EQ(Grid->Center(), GlobalDBGridCenter());
    EXPECT_NE(Grid->Center(), nullptr);
    DoneDBGridsKxUnit();
    EXPECT_EQ(Grid->Center(), nullptr);
    EXPECT_EQ(Grid->Style(), nullptr);
    EXPECT_EQ(Second->Style(), nullptr);
    EXPECT_EQ(Grid->StyleChanges, 1) << "without a default style the grid reports the change";
    InitDBGridsKxUnit();
    // The grids made before the new start-up stay without a style until told to use the default.
    Grid->UseDefaultStyle();
    EXPECT_EQ(Grid->Style(), GlobalDBGridStyle());
}

TEST_F(DBGridKxUnitTest, AStyleChangeReachesEveryGridOnceAndOnlyWhenItChanges) {
    TTestDBGridKx* Second = NewGrid();
    Grid->StyleChanges = 0;
    Second->StyleChanges = 0;
    TDBGridKxStyle* Style = GlobalDBGridStyle();
    Style->SetGradientEnabledInClassicTheme(true);
    EXPECT_TRUE(Style->GradientEnabledInClassicTheme());
    Style->SetGradientEnabledInClassicTheme(true);
    EXPECT_EQ(Grid->StyleChanges, 1);
    EXPECT_EQ(Second->StyleChanges, 1);
    Style->SetGradientEnabledInClassicTheme(false);
    EXPECT_EQ(Grid->StyleChanges, 2);
}

} // namespace
} // namespace kx::test
