// The objects the data grid makes for its features: a new one streams nothing (its declared
// defaults are its values), settings stream out and back, values that follow the grid until set,
// the search panel control's stand-in and factory, and the default-behaviour object's dispatch.
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/AxisBarKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxSearchPanelStub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx::test {
namespace {

// A component that streams the settings objects a grid publishes, made for its grid.
class TPartsHost : public TComponent {
public:
    // Builds the class description once, in a function-local static, on top of TComponent's. Each
    // ClassProp names a getter and no setter, so a reader cannot put a new object into the host;
    // it has to fill the one the getter returns.
    static const TClassRef& StaticClass() {
        using H = TPartsHost;
        static const TClassRef Ref = TClassBuilder<H>(u"TPartsHost", &TComponent::StaticClass())
                                         .ClassProp<TSTDBGridKxFilter>(u"STFilter", &H::Filter)
                                         .ClassProp<TGridRowPanelKx>(u"RowPanel", &H::RowPanel)
                                         .ClassProp<TRowDetailPanelKx>(u"RowDetailPanel", &H::Detail)
                                         .ClassProp<TDBGridKxIndicatorTitle>(u"IndicatorTitle", &H::IndTitle)
                                         .ClassProp<TDBGridKxPopupMenuParams>(u"PopupMenuParams", &H::MenuParams)
                                         .ClassProp<TDBGridKxSumList>(u"SumList", &H::SumList)
                                         .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Has to run before the host is written or read, as the getters return null until then. A
    // second call would free the first set of parts and make new ones for the given grid.
    void MakeParts(TDBGridKx* AGrid) {
        FFilter.reset(New<TSTDBGridKxFilter>(AGrid));
        FRowPanel.reset(New<TGridRowPanelKx>(AGrid));
        FDetail.reset(New<TRowDetailPanelKx>(AGrid));
        FIndTitle.reset(New<TDBGridKxIndicatorTitle>(AGrid));
        FMenuParams.reset(New<TDBGridKxPopupMenuParams>(AGrid));
        FSumList.reset(New<TDBGridKxSumList>(AGrid));
    }
    // The parts go before TComponent's own teardown, and reset leaves each pointer null, so the
    // later destruction of the members has nothing left to free.
    void Destroy() override {
        FFilter.reset();
        FRowPanel.reset();
        FDetail.reset();
        FIndTitle.reset();
        FMenuParams.reset();
        FSumList.reset();
        TComponent::Destroy();
    }
    TSTDBGridKxFilter* Filter() const { return FFilter.get(); }
    TGridRowPanelKx* RowPanel() const { return FRowPanel.get(); }
    TRowDetailPanelKx* Detail() const { return FDetail.get(); }
    TDBGridKxIndicatorTitle* IndTitle() const { return FIndTitle.get(); }
    TDBGridKxPopupMenuParams* MenuParams() const { return FMenuParams.get(); }
    TDBGridKxSumList* SumList() const { return FSumList.get(); }

private:
    // The host owns the parts; they are null from construction until MakeParts, and again after
    // Destroy.
    TOwnedPtr<TSTDBGridKxFilter> FFilter;
    TOwnedPtr<TGridRowPanelKx> FRowPanel;
    TOwnedPtr<TRowDetailPanelKx> FDetail;
    TOwnedPtr<TDBGridKxIndicatorTitle> FIndTitle;
    TOwnedPtr<TDBGridKxPopupMenuParams> FMenuParams;
    TOwnedPtr<TDBGridKxSumList> FSumList;
};

// The published properties of Obj that a writer would put into a stream: stored and away from
// their declared default. A new object with none has declared its real initial values.
std::vector<std::string> StreamedProperties(const TObject& Obj) {
    // Walks the class's property table and returns "Class.Property" for each value a stream would
    // carry. An empty result is what the tests want; otherwise the names show which declared
    // default disagrees with the object.
    std::vector<std::string> Names;
    for (const TPropInfo* Prop : Obj.ClassType().Properties()) {
        // The stored check comes first: a value that merely follows the grid is skipped here, even
        // when what it reads at the moment differs from the declared default.
        if (!Prop->IsStored(&Obj)) {
            continue;
        }
        bool IsDefault = false;
        if (Prop->IsOrdinal()) {
            // An ordinal with no declared default has nothing to compare with, so it counts as
            // streamed whenever it is stored.
            IsDefault = Prop->OrdDefault && Prop->GetOrd(&Obj) == *Prop->OrdDefault;
        } else if (Prop->Kind == TTypeKind::tkString) {
            IsDefault = Prop->GetStr(&Obj) == Prop->StrDefault;
        } else if (Prop->Kind == TTypeKind::tkClass && !Prop->SetObj) {
            // An owned sub-object: streamed as its own properties.
            const std::vector<std::string> Inner = StreamedProperties(*Prop->GetObj(&Obj));
            // The inner names already carry the sub-object's own class name, so they are appended
            // unchanged. The recursion dereferences the getter's result, so a property without a
            // setter must have its object by now.
            Names.insert(Names.end(), Inner.begin(), Inner.end());
            // Skips the check below, where IsDefault is still false and would report the
            // sub-object itself even when nothing inside it is streamed.
            continue;
        } else if (Prop->Kind == TTypeKind::tkClass) {
            IsDefault = Prop->GetObj(&Obj) == nullptr; // a reference to nothing
        }
        // A property of a kind not handled above arrives with IsDefault false and is therefore
        // listed whenever it is stored.
        if (!IsDefault) {
            Names.push_back(Utf16ToUtf8(Obj.ClassName() + u"." + Prop->Name));
        }
    }
    return Names;
}

// A grid with the data grid's scroll-bar settings.
class TScrollBarsTestGrid : public TDBGridKx {
public:
    // Supplies the data grid's own bar classes, vertical for sbVertical and horizontal for any
    // other kind. The tests that cast HorzScrollBar() to THorzDBGridKxScrollBar rely on this. The
    // cast of this hands the bar the grid's appearance interface instead of the grid class.
    TGridScrollBarKx* NewScrollBar(TScrollBarKind Kind) override {
        if (Kind == sbVertical) {
            return New<TVertDBGridKxScrollBar>(static_cast<IGridAppearanceOwnerKx*>(this), Kind);
        }
        return New<THorzDBGridKxScrollBar>(static_cast<IGridAppearanceOwnerKx*>(this), Kind);
    }
};

class DBGridKxPartsTest : public ::testing::Test {
protected:
    // The platform is initialised before the first grid is made. Each test gets a fresh grid, so
    // settings made on it do not reach the next test.
    void SetUp() override {
        InitPlatform();
        Grid = New<TDBGridKx>(nullptr);
    }
    // Runs after the test body has returned, so parts held there in a TOwnedPtr are gone before
    // the grid they were made for.
    void TearDown() override { Grid->Free(); }

    TDBGridKx* Grid = nullptr;
};

TEST_F(DBGridKxPartsTest, NewObjectsStreamNothing) {
    std::vector<TOwnedPtr<TObject>> Objects;
    Objects.emplace_back(New<TSTDBGridKxFilter>(Grid));
    Objects.emplace_back(New<TGridRowPanelKx>(Grid));
    Objects.emplace_back(New<TRowDetailPanelKx>(Grid));
    Objects.emplace_back(New<TDBGridKxIndicatorTitle>(Grid));
    Objects.emplace_back(New<TDBGridKxPopupMenuParams>(Grid));
    Objects.emplace_back(New<TDBGridKxSumList>(Grid));
    Objects.emplace_back(New<TDBGridTitleParamsKx>(Grid));
    Objects.emplace_back(New<TDBGridIndicatorParamsKx>(Grid));
    Objects.emplace_back(New<TDBGridFooterParamsKx>(Grid));
    Objects.emplace_back(New<TGridEmptyDataInfoKx>(Grid));
    Objects.emplace_back(New<TGridTreeViewParamsKx>(Grid));
    TDBGridSearchPanelKx* Search = New<TDBGridSearchPanelKx>(Grid);
    // The bars need this grid class, because they come from its NewScrollBar. They are looked at
    // through the grid and not kept in Objects, so the checks on them have to come before BarsGrid
    // is freed.
    TScrollBarsTestGrid* BarsGrid = New<TScrollBarsTestGrid>(nullptr);
    EXPECT_EQ(StreamedProperties(*BarsGrid->HorzScrollBar()), std::vector<std::string>{});
    EXPECT_EQ(StreamedProperties(*BarsGrid->VertScrollBar()), std::vector<std::string>{});
    // The two bars start with opposite SmoothStep values and still stream nothing, so each class
    // must declare its own default; with one shared default, one of the bars would show up in the
    // lists above.
    EXPECT_TRUE(BarsGrid->HorzScrollBar()->SmoothStep());
    EXPECT_FALSE(BarsGrid->VertScrollBar()->SmoothStep());
    BarsGrid->Free();
    for (const TOwnedPtr<TObject>& Obj : Objects) {
        // Comparing with an empty list, instead of asking whether it is empty, makes a failure
        // print the offending property names.
        EXPECT_EQ(StreamedProperties(*Obj), std::vector<std::string>{});
    }
    EXPECT_EQ(StreamedProperties(*Search), std::vector<std::string>{});
    EXPECT_TRUE(Search->FilterEnabled());
    EXPECT_TRUE(Search->PersistentShowing());
    EXPECT_EQ(Search->ShortCut(), 16454);
    EXPECT_EQ(Search->Grid(), Grid);
}

TEST_F(DBGridKxPartsTest, SettingsStreamOutAndBack) {
    TPartsHost* Host = New<TPartsHost>(nullptr);
    Host->MakeParts(Grid);
    Host->Filter()->SetVisible(true);
    Host->Filter()->SetLocation(stflInTitleFilterKx);
    // False is also what InstantApply reads while Local is off, so this write changes only the
    // stored state. It checks that the state reaches the stream and not just the value.
    Host->Filter()->SetInstantApply(false);
    Host->Filter()->SetFilterButtonDrawBackTime(edbtWhenHotKx);
    Host->RowPanel()->SetActive(true);
    Host->RowPanel()->SetTabNavigationType(rpntLeftToRightPriorityKx);
    Host->Detail()->SetHeight(200);
    Host->Detail()->SetBevelInner(bvNone);
    Host->Detail()->SetColor(clAqua);
    Host->IndTitle()->SetUseGlobalMenu(false);
    Host->IndTitle()->SetShowDropDownSign(true);
    Host->MenuParams()->SetBuildMenuOnPopup(true);
    Host->SumList()->SetVirtualRecords(true);

    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Host);
    // The copy gets a grid of its own, so a setting made on the first grid cannot make a value
    // look as if it had come through the stream.
    TDBGridKx* OtherGrid = New<TDBGridKx>(nullptr);
    TPartsHost* Copy = New<TPartsHost>(nullptr);
    // The parts must exist before reading, since the stream fills them in place.
    Copy->MakeParts(OtherGrid);
    // Writing leaves the position behind the data; without the rewind the reader would start at
    // the end.
    Stream->SetPosition(0);
    ReadComponentFromStream(*Stream, Copy);

    EXPECT_TRUE(Copy->Filter()->Visible());
    EXPECT_EQ(Copy->Filter()->Location(), stflInTitleFilterKx);
    EXPECT_TRUE(Copy->Filter()->InstantApplyStored()) << "an InstantApply equal to Local is still the filter's own";
    EXPECT_FALSE(Copy->Filter()->InstantApply());
    EXPECT_EQ(Copy->Filter()->FilterButtonDrawBackTime(), edbtWhenHotKx);
    EXPECT_TRUE(Copy->RowPanel()->Active());
    EXPECT_EQ(Copy->RowPanel()->TabNavigationType(), rpntLeftToRightPriorityKx);
    EXPECT_EQ(Copy->Detail()->Height(), 200);
    EXPECT_EQ(Copy->Detail()->BevelInner(), bvNone);
    EXPECT_EQ(Copy->Detail()->Color(), clAqua);
    EXPECT_FALSE(Copy->IndTitle()->UseGlobalMenu());
    EXPECT_TRUE(Copy->IndTitle()->ShowDropDownSign());
    EXPECT_TRUE(Copy->MenuParams()->BuildMenuOnPopup());
    EXPECT_TRUE(Copy->SumList()->VirtualRecords());
    // Each host is freed before the grid its parts were made for; the first grid follows in
    // TearDown.
    Copy->Free();
    OtherGrid->Free();
    Host->Free();
}

// Values with a grid-side default: the filter row applies at once when local until InstantApply is
// written; its button background follows the grid's column defaults until stored; its font is
// the grid's in blue; the detail panel's colour is the grid's with ParentColor.
TEST_F(DBGridKxPartsTest, ValuesFollowTheGridUntilSet) {
    TOwnedPtr<TSTDBGridKxFilter> Filter(New<TSTDBGridKxFilter>(Grid));
    EXPECT_FALSE(Filter->InstantApply());
    Filter->SetLocal(true);
    EXPECT_TRUE(Filter->InstantApply());
    Filter->SetInstantApply(false);
    // Local goes off and on again to show that the written false survives: before the write the
    // same switch to true turned InstantApply on, now it no longer does.
    Filter->SetLocal(false);
    Filter->SetLocal(true);
    EXPECT_FALSE(Filter->InstantApply());

    Grid->AxisBarDefValues()->SetEditButtonDrawBackTime(edbtNeverKx);
    EXPECT_EQ(Filter->FilterButtonDrawBackTime(), edbtNeverKx);
    // Marking the value as stored without writing one takes over what it reads at that moment,
    // edbtNeverKx, so the grid's change to edbtWhenHotKx on the next line passes it by.
    Filter->SetFilterButtonDrawBackTimeStored(true);
    Grid->AxisBarDefValues()->SetEditButtonDrawBackTime(edbtWhenHotKx);
    EXPECT_EQ(Filter->FilterButtonDrawBackTime(), edbtNeverKx) << "frozen at the default it had";

    // White (FFFFFF) moved 8/255 of the way toward the face colour D4D0C8: one step on each channel.
    EXPECT_EQ(ColorToRGB(Filter->GetColor()), ColorToRGB(static_cast<TColor>(0xFEFEFE)));
    Filter->SetColor(clRed);
    EXPECT_EQ(Filter->GetColor(), clRed);
    // Only the fill colour has been written so far; the line colours are separate settings and
    // still take the grid's dark line colour.
    EXPECT_EQ(Filter->GetHorzLineColor(), Grid->GridLineParams()->GetDarkColor());
    Filter->SetVertLineColor(clLime);
    EXPECT_EQ(Filter->GetVertLineColor(), clLime);

    EXPECT_EQ(Filter->Font()->Color(), clBlue);
    EXPECT_EQ(Filter->Font()->Name(), Grid->Font()->Name());
    EXPECT_TRUE(Filter->ParentFont());
    // A change made directly on the font object is enough to end ParentFont; no separate call is
    // needed.
    Filter->Font()->SetHeight(-20);
    EXPECT_FALSE(Filter->ParentFont());

    TOwnedPtr<TRowDetailPanelKx> Detail(New<TRowDetailPanelKx>(Grid));
    EXPECT_EQ(Detail->Color(), Grid->FixedColor());
    EXPECT_FALSE(Detail->IsColorStored());
    // ParentColor switches the source from the grid's fixed colour to its own colour. Both are
    // derived, so the colour counts as not stored before and after.
    Detail->SetParentColor(true);
    Grid->SetColor(clCream);
    EXPECT_EQ(Detail->Color(), clCream);
    EXPECT_FALSE(Detail->IsColorStored());
}

// The grid's search strip comes from the installed factory (the tests' stub here); without a
// factory the grid has none.
TEST_F(DBGridKxPartsTest, SearchPanelControlComesFromTheInstalledFactory) {
    auto* Stub = dynamic_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
    // Stops the test here on null, since the next lines dereference Stub. The global factory has
    // not been touched yet, so leaving early does not affect later tests.
    ASSERT_NE(Stub, nullptr);
    EXPECT_EQ(Stub->Owner(), Grid);
    EXPECT_EQ(Stub->Grid(), Grid);
    EXPECT_EQ(Stub->Parent(), Grid);

    int Made = 0;
    // The factory is global while the lambda refers to the local Made, so it has to be replaced
    // before this test returns.
    SetDBGridSearchPanelControlFactoryKx([&](TCustomDBGridKx* G) {
        ++Made;
        return New<TDBGridSearchPanelStubControlKx>(G);
    });
    NewDBGridSearchPanelControlKx(Grid)->Free();
    SetDBGridSearchPanelControlFactoryKx(nullptr);
    EXPECT_EQ(NewDBGridSearchPanelControlKx(Grid), nullptr);
    // Made while no factory is installed, so the grid has no strip. Enabling the search and giving
    // it a text must then still work and take no height from the grid.
    TDBGridKx* Bare = New<TDBGridKx>(nullptr);
    EXPECT_EQ(Bare->SearchPanelControl(), nullptr);
    Bare->SearchPanel()->SetEnabled(true);
    Bare->SearchPanel()->SetSearchingText(u"x");
    EXPECT_EQ(Bare->SearchPanel()->InGridVertCaptureSize(), 0);
    Bare->Free();
    // Puts a stub factory back for the tests that follow, whose grids would otherwise have no
    // search strip. This one does not count, so Made stays at 1, from the single direct call
    // above.
    SetDBGridSearchPanelControlFactoryKx([](TCustomDBGridKx* G) { return New<TDBGridSearchPanelStubControlKx>(G); });
    EXPECT_EQ(Made, 1);

    TCustomDBGridKxScrollBarPanelControl* Panel = NewDBGridKxScrollBarPanelControl(Grid, sbVertical);
    EXPECT_EQ(Panel->Kind(), sbVertical);
    Panel->Free();
}

struct SortOrderCase {
    TSortMarkerKx Marker;
    TSortOrderKx Order;
};

TEST_F(DBGridKxPartsTest, CenterDispatchesToItsEventsOrDefaults) {
    TOwnedPtr<TDBGridKxCenter> Center(New<TDBGridKxCenter>());
    for (const SortOrderCase& Case : {SortOrderCase{smDownKx, soDescKx}, SortOrderCase{smUpKx, soAscKx}}) {
        EXPECT_EQ(Center->GetSortOrderForSortMarker(Grid, nullptr, Case.Marker), Case.Order);
    }
    // No marker has no matching order, so the call throws instead of picking one; callers have to
    // rule out smNoneKx first.
    EXPECT_THROW(Center->GetSortOrderForSortMarker(Grid, nullptr, smNoneKx), Exception);

    std::vector<TCustomDBGridKx*> Sorted;
    // Called with no handler set, to show that this is allowed. Sorted then holds the grid once,
    // from the second call only.
    Center->ApplySorting(Grid); // the default does nothing yet
    Center->OnApplySorting = [&](TCustomDBGridKx* G) { Sorted.push_back(G); };
    Center->ApplySorting(Grid);
    EXPECT_EQ(Sorted, std::vector<TCustomDBGridKx*>{Grid});

    Center->AddChangeNotification(Grid);
    Center->AddChangeNotification(Grid);
    EXPECT_TRUE(Center->GridInChangeNotification(Grid));
    Center->RemoveChangeNotification(Grid);
    EXPECT_FALSE(Center->GridInChangeNotification(Grid)) << "added once, so gone after one removal";
    EXPECT_TRUE(Center->UseExtendedScrollingForMemTable());
    EXPECT_EQ(Center->ColWidthsOptimizationMaxWaitingTime(), 2000);
}

// A selection without a grid keeps its rows itself; the title tree's root is of the root type.
TEST_F(DBGridKxPartsTest, SelectionAndTitleTreeStartEmpty) {
    // The cast gives the null a pointer type, which a bare nullptr passed through New would not
    // have.
    TOwnedPtr<TDBGridKxSelection> Free(New<TDBGridKxSelection>(static_cast<TCustomDBGridKx*>(nullptr)));
    EXPECT_EQ(Free->SelectionType(), gstNon);
    ASSERT_NE(Free->Rows(), nullptr);
    EXPECT_EQ(Free->Rows()->Count(), 0);

    TOwnedPtr<TDBGridMultiTitleTreeListKx> Tree(New<TDBGridMultiTitleTreeListKx>());
    EXPECT_EQ(Tree->TitleRoot()->NodeType(), gmtnRootKx);
}

// A group level names its column as the column collection does ("Column_<index>_<field>") and binds
// the column of a name it is given; a name the grid lacks binds none.
TEST_F(DBGridKxPartsTest, GroupLevelsBindColumnsByName) {
    Grid->Columns()->Add()->SetFieldName(u"Code");
    TAxisBarKx* NameColumn = Grid->Columns()->Add();
    NameColumn->SetFieldName(u"Name");
    TOwnedPtr<TDBGridKxDataGroupsKx> Groups(New<TDBGridKxDataGroupsKx>(Grid));
    // Add returns the general level type; the cast checks that the data grid's groups create
    // levels of their own class, the one with ColumnName.
    auto* Level = dynamic_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add());
    ASSERT_NE(Level, nullptr) << "the levels are the data grid's";
    EXPECT_EQ(Level->ColumnName(), u"");
    // Index 1 and field "Name" belong to the second column added, as indexes start at 0.
    Level->SetColumnName(u"Column_1_Name");
    EXPECT_EQ(Level->Column(), NameColumn);
    EXPECT_EQ(Level->ColumnName(), u"Column_1_Name");
    // An unknown name clears the binding to NameColumn instead of leaving the old column in place.
    Level->SetColumnName(u"Column_7_Missing");
    EXPECT_EQ(Level->Column(), nullptr);
}

// The extra panel shows the horizontal bar whatever the grid's width, and keeps it no thicker than
// the system's bar, or than the vertical bar's own width when that is set.
TEST_F(DBGridKxPartsTest, HorizontalBarWithItsExtraPanel) {
    TScrollBarsTestGrid* BarsGrid = New<TScrollBarsTestGrid>(nullptr);
    auto* Horz = static_cast<THorzDBGridKxScrollBar*>(BarsGrid->HorzScrollBar());
    TGridScrollBarKx* Vert = BarsGrid->VertScrollBar();
    Horz->SetVisibleMode(sbNeverShowKx);
    EXPECT_FALSE(Horz->ScrollBarNeeded());
    EXPECT_FALSE(Horz->ScrollBarPanel());
    // Without the extra panel the height is used as written, 30, with no upper limit.
    Horz->SetHeight(30);
    EXPECT_EQ(Horz->ActualScrollBarBoxSize(), 30);

    Horz->ExtraPanel()->SetVisible(true);
    EXPECT_TRUE(Horz->ScrollBarNeeded());
    EXPECT_TRUE(Horz->ScrollBarPanel());
    EXPECT_TRUE(Horz->IsKeepMaxSizeInDefault());
    // The bar's height is still 30, but the panel now caps it at the system's bar height. The
    // check expects that height to be no more than 30.
    EXPECT_EQ(Horz->ActualScrollBarBoxSize(), GetSystemMetrics(SM_CYHSCROLL));
    // A set vertical size replaces the system's height as the cap: the smaller of 30 and 12 gives
    // 12, and IsKeepMaxSizeInDefault turns false.
    Vert->SetSize(12);
    EXPECT_FALSE(Horz->IsKeepMaxSizeInDefault());
    EXPECT_EQ(Horz->ActualScrollBarBoxSize(), 12);
    BarsGrid->Free();
}

} // namespace
} // namespace kx::test
